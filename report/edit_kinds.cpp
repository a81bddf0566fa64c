// The registration table of the component kinds.
#include "report/edit_kinds.h"

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "project/project.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_clip.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/fillset.h"
#include "report/rescale.h"
#include "tiles/tile_clip.h"
#include "tiles/txsty.h"

namespace {

// Kind, undo word and locks are fixed by the initialiser of gKinds. The ops member starts empty
// and is filled by Edit_ResetKinds, Edit_RegisterKind and Edit_SetKindEditor.
struct KIND_ROW {
    uint32_t kind;
    const char* undoWord;
    uint8_t locks;
    EDIT_KIND_OPS ops;
};

// Looks the slot up anew on each call and gives null while there is no project, so the operations
// below follow a change of project without being registered again.
void* Slot(PROJ_SLOT s) {
    PROJECT* p = Proj_Get();
    return p ? p->slot[s] : nullptr;
}

// ---- Text styles ----

TXSTY_LIST* Styles() {
    return static_cast<TXSTY_LIST*>(Slot(PS_TXSTY));
}

// The lambdas capture nothing, so they convert to the plain function pointers of EDIT_KIND_OPS.
// Only the count and the refusals test for a missing list; the others hand Styles() on as it is.
const EDIT_KIND_OPS kTxStyOps = {
    [] { return Styles() ? int(Styles()->count) : 0; },
    [](int n) { return Styles() && n >= 1 && n <= Styles()->fixed; },
    [](int n) -> uint32_t { return Styles() && n >= 1 && n <= Styles()->fixed ? 16 : 0; },
    nullptr,
    [](int n) { return TxSty_ClipSize(Styles(), Clip_FullFormat(), n); },
    [](uint8_t** cursor, int n) { TxSty_ToClip(Styles(), Clip_FullFormat(), cursor, n); },
    [](const uint8_t** cursor, const uint8_t* end, int at, char* msg, pui::Wnd*) {
        // Goes straight to the reader and not through PasteRecord, because this reader takes the
        // message buffer itself.
        return TxSty_FromClip(Styles(), Clip_FullFormat(), cursor, end, at, 2, msg);
    },
    [](int n) { TxSty_Delete(Styles(), n); },
    [](int to, int from) { TxSty_Move(Styles(), to, from); },
    nullptr, // the text style dialog registers itself
};

// ---- Scales ----

SCALE_LIST* Scales() {
    return static_cast<SCALE_LIST*>(Slot(PS_SCALES));
}

// The built-in scales are the first entries of the list: with fixed at 3, numbers 1 to 3 answer
// true, 0 and 4 false.
bool ScaleBuiltIn(int n) {
    return Scales() && n >= 1 && n <= Scales()->fixed;
}

// Built-in and protected scales are neither edited nor deleted (reminder 16).
uint32_t ScaleKept(int n) {
    const SCALE_RCD* s = Scales() ? Scale_GetRecord(Scales(), n) : nullptr;
    // The conditional applies to the whole "or": 16 when the scale is built in or carries the
    // protected flag, else 0.
    return ScaleBuiltIn(n) || (s && (s->flags & kScProtected)) ? 16 : 0;
}

// The paste of a manager's record: the limit is asked first so that its text
// goes into the caller's message; a malformed record (the scale reader's
// data error, taken back off the stack: the list is as it was) and a record
// of another kind are -2.
template <typename LIST>
int PasteRecord(int (*fromClip)(LIST*, uint32_t, const uint8_t**, const uint8_t*, int, int,
                                pui::Wnd*),
                LIST* list, uint32_t kind, const uint8_t** cursor, const uint8_t* end, int at,
                char* msg, pui::Wnd* owner) {
    MORVELL_UTIL* u = App_GetUtil();
    if (App_CheckObjLimit(nullptr, kind, nullptr, msg)) return -1;
    pui::Wnd* window = owner ? owner : App_GetMainFrame();
    // Kept to put the cursor back after a malformed record and to see at the end whether the
    // reader took anything.
    const uint8_t* before = *cursor;
    // Errors that were on the stack before the read belong to the caller; only those above this
    // depth are judged and cleared.
    const int depth = u->ErrStat_HowMany();
    int r = fromClip(list, Clip_FullFormat(), cursor, end, at, 2, window);
    if (u->ErrStat_HowMany() > depth && u->ErrStat_GetErr(0) == MVERR_DATA) {
        // One read may push several errors. With depth 1 before and 3 after, two are cleared and
        // the caller's one stays.
        while (u->ErrStat_HowMany() > depth)
            u->ErrStat_Clear(0);
        *cursor = before;
        return -2;
    }
    // A record passed over (a scale of no kind, a rescale of no source) is
    // no object of the kind only when the cursor stayed.
    return r == 0 && *cursor == before ? -2 : r;
}

// Binds the reader, list and kind, which leaves the signature that the fromClip member needs.
int ScaleFromClip(const uint8_t** cursor, const uint8_t* end, int at, char* msg, pui::Wnd* owner) {
    return PasteRecord(Scale_FromClip, Scales(), OBJ_SCALE, cursor, end, at, msg, owner);
}

const EDIT_KIND_OPS kScaleOps = {
    [] { return Scales() ? int(Scales()->count) : 0; },
    ScaleBuiltIn,
    ScaleKept,
    ScaleKept,
    [](int n) { return Scale_SizeClip(Scales(), Clip_FullFormat(), n); },
    [](uint8_t** cursor, int n) { Scale_ToClip(Scales(), Clip_FullFormat(), cursor, n); },
    ScaleFromClip,
    [](int n) { Scale_Delete(Scales(), n); },
    [](int to, int from) { Scale_Move(Scales(), to, from); },
    nullptr, // the scale editor registers itself
};

// ---- Rescales and fill sets ----

const EDIT_KIND_OPS kRescaleOps = {
    [] { return Rescale_ProjectList() ? int(Rescale_ProjectList()->count) : 0; },
    nullptr,
    nullptr,
    nullptr,
    [](int n) { return Rescale_SizeClip(Rescale_ProjectList(), Clip_FullFormat(), n); },
    [](uint8_t** cursor, int n) {
        Rescale_ToClip(Rescale_ProjectList(), Clip_FullFormat(), cursor, n);
    },
    [](const uint8_t** cursor, const uint8_t* end, int at, char* msg, pui::Wnd* owner) {
        return PasteRecord(Rescale_FromClip, Rescale_ProjectList(), OBJ_RESCALE, cursor, end, at,
                           msg, owner);
    },
    [](int n) { Rescale_Delete(Rescale_ProjectList(), n); },
    [](int to, int from) { Rescale_Move(Rescale_ProjectList(), to, from); },
    nullptr, // the rescale sheet registers itself
};

// Fill set 1 is the built-in standard set.
const EDIT_KIND_OPS kFillSetOps = {
    [] { return Fill_ProjectList() ? int(Fill_ProjectList()->count) : 0; },
    [](int n) { return n == 1; },
    [](int n) -> uint32_t { return n == 1 ? 16 : 0; },
    nullptr,
    [](int n) { return Fill_SizeClip(Fill_ProjectList(), Clip_FullFormat(), n); },
    [](uint8_t** cursor, int n) { Fill_ToClip(Fill_ProjectList(), Clip_FullFormat(), cursor, n); },
    [](const uint8_t** cursor, const uint8_t* end, int at, char* msg, pui::Wnd* owner) {
        return PasteRecord(Fill_FromClip, Fill_ProjectList(), OBJ_FILL_SET, cursor, end, at, msg,
                           owner);
    },
    [](int n) { Fill_Delete(Fill_ProjectList(), n); },
    [](int to, int from) { Fill_Move(Fill_ProjectList(), to, from); },
    nullptr, // the fill set editor registers itself
};

// Banners, form selections and question groups get no operations from Edit_ResetKinds, yet their
// undo words and locks answer from here at once.
KIND_ROW gKinds[] = {
    {OBJ_TXSTY, "Text Style", EDIT_LOCK_QSTNR | EDIT_LOCK_RPT, {}},
    {OBJ_SCALE, "Scale", EDIT_LOCK_QSTNR, {}},
    {OBJ_BANNER, "Banner", EDIT_LOCK_RPT, {}},
    {OBJ_FORM_SEL, "Form Selection", EDIT_LOCK_RPT, {}},
    {OBJ_RESCALE, "Rescale", EDIT_LOCK_RPT, {}},
    {OBJ_QGROUP, "Question Group", EDIT_LOCK_RPT, {}},
    {OBJ_FILL_SET, "Color Fills", EDIT_LOCK_RPT, {}},
};

bool gReady = false;

KIND_ROW* Row(uint32_t kind) {
    // Filling the table before the search also protects an early registration, which a later first
    // fill would wipe out.
    if (!gReady) Edit_ResetKinds();
    for (KIND_ROW& r : gKinds)
        if (r.kind == kind) return &r;
    return nullptr;
}

} // namespace

void Edit_ResetKinds() {
    // Must be set before the Row calls below, or Row would call back into this function without
    // end.
    gReady = true;
    // Editors are cleared too, and the entries put back below hold a null runEditor, so after a
    // reset each editor has to be set again.
    for (KIND_ROW& r : gKinds)
        r.ops = EDIT_KIND_OPS{};
    Row(OBJ_TXSTY)->ops = kTxStyOps;
    Row(OBJ_SCALE)->ops = kScaleOps;
    Row(OBJ_RESCALE)->ops = kRescaleOps;
    Row(OBJ_FILL_SET)->ops = kFillSetOps;
}

void Edit_RegisterKind(uint32_t kind, const EDIT_KIND_OPS& ops) {
    KIND_ROW* r = Row(kind);
    if (!r) {
        App_GetUtil()->_ErrStat_report(0x52F0, MVERR_RANGE);
        return;
    }
    // The whole entry is replaced, runEditor included. An editor set earlier is lost unless ops
    // carries it, so register first and set the editor afterwards.
    r->ops = ops;
}

void Edit_SetKindEditor(uint32_t kind,
                        int (*runEditor)(pui::Wnd* parent, int mode, int n, const char* caption)) {
    // An unknown kind is passed over without an error, unlike in Edit_RegisterKind.
    if (KIND_ROW* r = Row(kind)) r->ops.runEditor = runEditor;
}

const EDIT_KIND_OPS* Edit_KindOps(uint32_t kind) {
    KIND_ROW* r = Row(kind);
    // Points into the table itself, so a later registration or reset changes what the caller sees
    // through it.
    return r ? &r->ops : nullptr;
}

const char* Edit_KindUndoWord(uint32_t kind) {
    KIND_ROW* r = Row(kind);
    return r ? r->undoWord : nullptr;
}

uint8_t Edit_KindLocks(uint32_t kind) {
    KIND_ROW* r = Row(kind);
    return r ? r->locks : 0;
}

int Edit_KindCount(uint32_t kind) {
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    // Both tests count: ops is null for a kind outside the table, count is null for a component
    // kind not registered yet.
    return ops && ops->count ? ops->count() : 0;
}
