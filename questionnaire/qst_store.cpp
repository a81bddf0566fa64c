// The question store: making and freeing, lookup, insertion, deletion and
// moves with their broadcast, texts and labels, copies, the broadcast
// handlers, written-answer lists, export choices and box bit sets.
#include "questionnaire/qst_store.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "appstate/objkind.h"
#include "platform/ui/wnd.h"
#include "pmlformat/pml_uid.h"
#include "project/curqst.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docnotice.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_refs.h"
#include "util/renum.h"

namespace {

// Holds the questions of a project as an array of slots pointing to heap records, addressed by
// numbers from 1. Inserting, removing or moving a question shifts the numbers after it, so these
// operations update the array first and then broadcast the change; Qst_RenumberItems is the
// receiving side, which corrects the numbers the store itself keeps. Records are copied as raw
// bytes, so every copy must either take over the blocks behind the pointers or drop the pointers
// and duplicate the blocks. Functions that start with QErr_Enter leave at once when it gives
// nonzero, and reported errors stay pending for the caller to test.
constexpr uint16_t kSrcNewStore = 0x0321;
constexpr uint16_t kSrcFreeStore = 0x0303;
constexpr uint16_t kSrcInitQst = 0x0337;
constexpr uint16_t kSrcCheckUid = 0x036D;
constexpr uint16_t kSrcGet = 0x032E;
constexpr uint16_t kSrcRptAnsi = 0x0391;
constexpr uint16_t kSrcCatRptAnsi = 0x0392;
constexpr uint16_t kSrcRemove = 0x0322;
constexpr uint16_t kSrcInsert = 0x0323;
constexpr uint16_t kSrcDelete = 0x032F;
constexpr uint16_t kSrcAdd = 0x0330;
constexpr uint16_t kSrcCopyOut = 0x0325;
constexpr uint16_t kSrcMove = 0x0326;
constexpr uint16_t kSrcCopyStore = 0x0335;
constexpr uint16_t kSrcLangSlots = 0x033B;
constexpr uint16_t kSrcSetPwd = 0x0343;
constexpr uint16_t kSrcDupPwd = 0x0385;
constexpr uint16_t kSrcCopyPwd = 0x0356;
constexpr uint16_t kSrcCopyRcd = 0x0338;
constexpr uint16_t kSrcRenumber = 0x032C;
constexpr uint16_t kSrcInUse = 0x032D;
constexpr uint16_t kSrcItemChanged = 0x0331;
constexpr uint16_t kSrcPlainLine = 0x037E;
constexpr uint16_t kSrcBuildWrit = 0x030D;
constexpr uint16_t kSrcGetWrit = 0x030E;
constexpr uint16_t kSrcFreeWrit = 0x030A;
constexpr uint16_t kSrcRemapTile = 0x030C;
constexpr uint16_t kSrcRemapBits = 0x030F;
constexpr uint16_t kSrcClearExp = 0x0379;
constexpr uint16_t kSrcSetExp = 0x037A;
constexpr uint16_t kSrcTextSet = 0x033C;

MORVELL_UTIL* U() {
    return ScUtil();
}

// A missing table or a slot number outside 1 to kLangMax gives 1, so that a text set made from
// this count has at least slot 0.
int SlotCount() {
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->slots >= 1 && t->slots <= kLangMax ? t->slots : 1;
}

// This and the next two helpers do nothing without a project, so a store can be built or changed
// on its own.
void Changed(uint16_t bits) {
    if (Proj_Get()) Proj_SetChanged(bits);
}
void Broadcast(uint32_t kind, int from, int to) {
    if (Proj_Get()) Proj_RenumberItems(kind, from, to);
}
void Notify(uint32_t kind, int n) {
    if (Proj_Get()) Proj_NotifyItemChanged(kind, n);
}

// Also tests the record pointer, so callers may use the slot's record without a further check.
bool ValidQst(QST_STORE* s, int n) {
    return s && s->qsts && n >= 1 && n <= s->count && s->qsts[n - 1].rcd;
}
// Reports nothing and works while an error is pending, unlike Qst_Get; it suits loops that skip
// empty slots.
QST_RCD* QuietGet(QST_STORE* s, int n) {
    return ValidQst(s, n) ? s->qsts[n - 1].rcd : nullptr;
}
QST_RCD* QuietGet(const QST_STORE* s, int n) {
    return QuietGet(const_cast<QST_STORE*>(s), n);
}

void FreeWritList(QST_RCD* q) {
    if (!q->writList) return;
    ANS_VALUE_LIST* l = q->writList;
    Tally_FreeAnsList(&l);
    q->writList = l;
}

bool QstUsedByLogins(int q) {
    DOC_LIST* l = App_DocList();
    return l && Proj_IsQstUsedByLogins(l, q) != 0;
}

// Byte 0 of the block is the number of choices, and the choices follow at 1 to that number; no
// block counts as 0.
int ExpCount(const QST_RCD* q) {
    return q && q->expChoices ? q->expChoices[0] : 0;
}

} // namespace

float Grid_NoValue() {
    float f;
    uint32_t b = kGridNoValueBits;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

int Qst_DocCount() {
    const DOC_LIST* l = App_DocList();
    return l ? l->count : 0;
}
bool Qst_IsQstnrDoc(int doc) {
    return Doc_Kind(Proj_GetDoc(App_DocList(), doc)) == DOC_QSTNR;
}
TILE_LIST* Qst_DocBody(int doc) {
    const DOCUMENT* d = Proj_GetDoc(App_DocList(), doc);
    return d ? d->body : nullptr;
}
TILE_LIST* Qst_DocPageGraphics(int doc) {
    const DOCUMENT* d = Proj_GetDoc(App_DocList(), doc);
    return d ? d->pageGraphics : nullptr;
}
int Qst_ActiveDoc() {
    const DOC_LIST* l = App_DocList();
    return l && l->activeDoc > 0 ? l->activeDoc : 0;
}
int Qst_CurQstnr() {
    DOC_LIST* l = App_DocList();
    return l ? Proj_CurQstnrIndex(l) : 0;
}
void Qst_OrderByCurQstnr() {
    // Without a questionnaire there is no tile order for the store to follow.
    DOC_LIST* l = App_DocList();
    // The search starts at 0 and serves only to learn whether a questionnaire exists; without one
    // the current one is left alone.
    int first = 0;
    if (l && Proj_NextDoc(l, &first, DOC_QSTNR)) Proj_SetCurQstnr(l, 0);
}
void Qst_MarkKindsChanged(uint32_t kinds) {
    if (DOC_LIST* l = App_DocList()) Proj_MarkKindsChanged(l, kinds);
}
void Qst_ClearQGroupGridTie(int g) {
    if (QGROUP* r = QGroup_Get(QGroup_ProjectList(), g)) r->grid = 0;
}

QST_STORE* Qst_ProjectStore() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<QST_STORE*>(p->slot[PS_QST_STORE]) : nullptr;
}

// ---- Language text sets ----

int Qst_LangCount() {
    // This is the number of languages, not of slots as in SlotCount; new text sets are sized by
    // slots.
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->count >= 1 && t->count <= kLangMax ? t->count : 1;
}

void Qst_TextSetNew(LANG_TEXT_SET** out, int n, int fill) {
    Lang_CreateTextSet(out, n, fill);
}

void Qst_TextSetFree(LANG_TEXT_SET** set) {
    Lang_FreeTextSet(set);
}

void Qst_TextSetCopy(const LANG_TEXT_SET* src, LANG_TEXT_SET** dst) {
    // A missing source frees the target, so that afterwards the copy has no set either. With an
    // error pending the target stays untouched.
    if (ScErr_Pending() || !dst) return;
    if (!src)
        Lang_FreeTextSet(dst);
    else
        Lang_CopyTextSet(src, dst);
}

void Qst_TextSetClear(LANG_TEXT_SET* set) {
    if (set) Lang_ClearTextSet(set);
}

const char* Qst_TextSetGet(const LANG_TEXT_SET* set, int slot, int nullFlag) {
    return Lang_GetText(set, slot, nullFlag);
}

int Qst_TextSetPut(LANG_TEXT_SET* set, int slot, const char* text) {
    return set ? Lang_SetText(set, slot, text) : 0;
}

int Qst_TextSetsEqual(const LANG_TEXT_SET* a, const LANG_TEXT_SET* b) {
    return Lang_IsSameTextInUse(Lang_ProjectTable(), a, b);
}

void Qst_TextSetFit(LANG_TEXT_SET** set) {
    if (ScErr_Pending() || !set) return;
    // A missing set is made with the full slot count. An existing one is extended only when the
    // table names an added slot, where 0 is a valid slot and a negative value means none.
    if (!*set) {
        Lang_CreateTextSet(set, SlotCount(), 0);
        return;
    }
    const LANG_TABLE* t = Lang_ProjectTable();
    if (t && t->addedSlot >= 0) Lang_ExtendTextSet(t, set);
}

// ---- Making and freeing ----

int Qst_NewStore(QST_STORE** out) {
    if (QErr_Enter(kSrcNewStore)) return 0;
    if (!out) {
        QErr_Report(kSrcNewStore, MVERR_NULL_HOLDER);
        return 0;
    }
    QST_STORE* s = QSho_Alloc<QST_STORE>(int32_t(sizeof(QST_STORE)));
    if (!s) {
        QErr_Exit(kSrcNewStore);
        return 0;
    }
    // Clearing the whole store makes the pointers null and the counts and role numbers 0, the
    // state the other functions read as empty.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->util.Initialize(U());
    PWD_QST* pwd = QSho_Alloc<PWD_QST>(int32_t(sizeof(PWD_QST)));
    if (pwd) Qst_InitPwdQst(pwd);
    // The store is handed out before the last error test. When the result is 0 because of a late
    // error, the caller still holds a store and has to release it with Qst_FreeStore.
    s->pwd = pwd;
    *out = s;
    return QErr_Exit(kSrcNewStore) ? 0 : 1;
}

void Qst_Init(QST_RCD* q) {
    if (QErr_Enter(kSrcInitQst)) return;
    if (!q) {
        QErr_Report(kSrcInitQst, MVERR_NULL_OBJECT);
        return;
    }
    // Overwrites without freeing: a record that already owns blocks must go through
    // Qst_FreeMembers first, or they are lost.
    std::memset(static_cast<void*>(q), 0, sizeof *q);
    q->util.Initialize(U());
    q->kind = kQstRcdKind;
    LANG_TEXT_SET* t = nullptr;
    Qst_TextSetNew(&t, SlotCount(), 0);
    q->text = t;
    t = nullptr;
    Qst_TextSetNew(&t, SlotCount(), 0);
    q->rptLabel = t;
    // A new record starts on scale 1 with a fresh ID; callers wanting another scale set it
    // afterwards, as the scale is not looked up here.
    q->scale = 1;
    GetMorvellUID(q->uid);
    QErr_Exit(kSrcInitQst);
}

// Frees what the record owns but not the record itself, which may be a local variable of the
// caller.
void Qst_FreeMembers(QST_RCD* q) {
    if (!q) return;
    LANG_TEXT_SET* t = q->text;
    Qst_TextSetFree(&t);
    q->text = nullptr;
    t = q->rptLabel;
    Qst_TextSetFree(&t);
    q->rptLabel = nullptr;
    q->clean = QSho_Free(q->clean);
    q->expChoices = QSho_Free(q->expChoices);
    FreeWritList(q);
}

// Drops the pointers without freeing them. This is meant for a record just copied byte for byte,
// where the source still owns the blocks; on a sole owner it would leak them.
void Qst_ClearRcdPtrs(QST_RCD* q) {
    if (!q) return;
    q->text = nullptr;
    q->rptLabel = nullptr;
    q->clean = nullptr;
    q->expChoices = nullptr;
    q->writList = nullptr;
    q->flags &= ~QST_F_RUNTIME;
}

void FldSet_Free(FLD_NAME_SET* s) {
    if (!s) return;
    s->name = QSho_Free(s->name);
    s->names = QSho_Free(s->names);
    s->keys = QSho_Free(s->keys);
    // Clearing the rest also resets the flags, so the key count kept there cannot outlive the
    // freed keys.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
}

void Qst_FreeStore(QST_STORE** holder) {
    if (!holder || !*holder) return;
    PROJECT* p = Proj_Get();
    // A holder other than the project's own slot that points to the project's store is merely a
    // second reference. It is set to null and the store stays alive; freeing it here would leave
    // the project's slot dangling.
    if (p && static_cast<void*>(holder) != static_cast<void*>(&p->slot[PS_QST_STORE]) &&
        *holder == p->slot[PS_QST_STORE]) {
        *holder = nullptr;
        return;
    }
    QST_STORE* s = *holder;
    if (s->edit) s->edit = nullptr; // the edit set belongs to its dialog
    for (int i = 0; s->qsts && i < s->count; ++i) {
        QST_RCD* q = s->qsts[i].rcd;
        if (!q) continue;
        Qst_FreeMembers(q);
        s->qsts[i].rcd = QSho_Free(q);
    }
    if (s->pwd) {
        Qst_FreePwdQst(s->pwd);
        s->pwd = QSho_Free(s->pwd);
    }
    for (int i = 0; s->grids && i < s->gridSlots; ++i)
        Grid_Free(&s->grids[i]);
    for (FLD_NAME_SET& f : s->fldSets)
        FldSet_Free(&f);
    s->qsts = QSho_Free(s->qsts);
    s->grids = QSho_Free(s->grids);
    U()->ShoFree(holder);
    *holder = nullptr;
}

namespace {
// The stored ID as a text (its last byte is the terminator), if well formed;
// else false with the failure reported.
bool WellFormedUid(const char* uid, char (&id)[kQstUidSize]) {
    std::memcpy(id, uid, sizeof id);
    id[kQstUidSize - 1] = 0;
    if (TestMorvellUID(id, 1)) return true;
    QErr_Report(kSrcCheckUid, MVERR_DATA);
    return false;
}

// The ID folded as StrCmpi compares it: equal keys for the IDs it finds equal.
QST_UID_KEY FoldUid(const char* id) {
    // The buffer starts as zeros, so the unused tail is the same for equal IDs. For example \"A1\"
    // and \"a1\" both give the bytes 0x61, 0x31 and then zeros. An ID without its terminator must
    // fit into 16 bytes.
    uint8_t b[16] = {};
    for (int i = 0; i < kQstUidSize - 1 && id[i]; ++i) {
        const uint8_t c = uint8_t(id[i]);
        b[i] = c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
    }
    QST_UID_KEY k;
    std::memcpy(&k.lo, b, 8);
    std::memcpy(&k.hi, b + 8, 8);
    return k;
}
} // namespace

void Qst_CheckUniqueId(QST_STORE* s, const QST_RCD* q, const GRID_RCD* g, int n) {
    if (QErr_Enter(kSrcCheckUid)) return;
    if (!s) return QErr_Report(kSrcCheckUid, MVERR_NULL_OBJECT);
    // Exactly one of the two records must be given: it decides whether the ID is searched among
    // the questions or among the grids.
    if (q && g) return QErr_Report(kSrcCheckUid, MVERR_RANGE);
    if (!q && !g) return QErr_Report(kSrcCheckUid, MVERR_NULL_ARG);
    char id[kQstUidSize];
    if (!WellFormedUid(q ? q->uid : g->uid, id)) return;
    int holder = q ? Qst_FindByUid(s, id) : Grid_FindByUid(s, id);
    // n is the record's own number, so finding itself is no clash. A record not yet in the store
    // passes 0, and then a hit on another number is reported.
    if (holder != 0 && holder != n) QErr_Report(kSrcCheckUid, 0xD014);
}

void Qst_CheckUniqueIdRead(QST_UID_SET& seen, const char* uid) {
    if (QErr_Enter(kSrcCheckUid)) return;
    if (!uid) return QErr_Report(kSrcCheckUid, MVERR_NULL_ARG);
    char id[kQstUidSize];
    if (!WellFormedUid(uid, id)) return;
    // While records are read, the set replaces the search through the store. The caller must keep
    // one set for the whole run, and a failed insertion means the ID was met before.
    if (!seen.insert(FoldUid(id)).second) QErr_Report(kSrcCheckUid, 0xD014);
}

int Qst_FindByUid(const QST_STORE* s, const char* uid) {
    if (!s || !uid) return 0;
    for (int i = 1; i <= s->count; ++i) {
        const QST_RCD* q = QuietGet(s, i);
        if (!q) continue;
        // The stored field is copied and terminated first, so the comparison cannot run past its
        // end. Case is ignored, and the first match wins.
        char id[kQstUidSize];
        std::memcpy(id, q->uid, sizeof id);
        id[kQstUidSize - 1] = 0;
        if (MORVELL_UTIL::StrCmpi(id, uid) == 0) return i;
    }
    return 0;
}

// ---- Lookup ----

QST_RCD* Qst_Get(QST_STORE* s, int n) {
    if (QErr_Enter(kSrcGet)) return nullptr;
    // A number out of range gives null without an error, so callers that need the question must
    // report that themselves, as Qst_CopyOut does.
    if (!s || n < 1 || n > s->count) return nullptr;
    if (!s->qsts || !s->qsts[n - 1].rcd) {
        QErr_Report(kSrcGet, MVERR_DATA);
        return nullptr;
    }
    QST_RCD* q = s->qsts[n - 1].rcd;
    // A record of the wrong kind is reported but still returned; a caller that tests just the
    // pointer misses the error.
    if ((q->kind & 0xFFF) != kQstRcdKind) QErr_Report(kSrcGet, MVERR_DATA);
    return q;
}

// Goes by the number of slots, not by their use: an unused slot is returned too, and callers who
// care test GRID_F_IN_USE.
GRID_RCD* Qst_GridSlot(QST_STORE* s, int n) {
    if (!s || !s->grids || n < 1 || n > s->gridSlots) return nullptr;
    return &s->grids[n - 1];
}

SCALE_RCD* Qst_GetScale(QST_STORE* s, int n) {
    QST_RCD* q = QuietGet(s, n);
    if (!q || !s->scales) return nullptr;
    return Scale_GetRecord(s->scales, q->scale);
}

SCALE_RCD* Qst_GetTileScale(QST_STORE* s, int n) {
    SCALE_RCD* sc = Qst_GetScale(s, n);
    return Scale_ShowsInTile(sc) ? sc : nullptr;
}

int Qst_GetAnsPartCount(QST_STORE* s, int n) {
    // Number 0 is answered before the lookup, because it is no question and would otherwise give
    // 0. A checkbox scale with an \"other\" box has 2 parts, the remaining scales 1.
    if (n == 0) return 4;
    SCALE_RCD* sc = Qst_GetScale(s, n);
    if (!sc) return 0;
    if (Scale_Kind(sc) == SC_CHECKBOX && sc->boxes && (sc->boxes->flags & kBoxOther)) return 2;
    return 1;
}

int Qst_GetAnsColNum(QST_STORE* s, int n) {
    // Without a store or question table the number itself is the answer; with a table, an unknown
    // question gives 0.
    if (!s || !s->qsts) return n;
    QST_RCD* q = QuietGet(s, n);
    return q ? q->ansCol : 0;
}

int Qst_GetAnsScaleNum(QST_STORE* s, int n) {
    if (!s || !s->qsts) return n;
    QST_RCD* q = QuietGet(s, n);
    return q ? q->ansScale : 0;
}

namespace {
int RptLabelAnsi(const QST_RCD* q, char* buf, int len, uint16_t src, bool append) {
    if (QErr_Enter(src)) return 0;
    if (!q) {
        QErr_Report(src, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!buf || len <= 1) {
        QErr_Report(src, MVERR_RANGE);
        return 0;
    }
    // The label is added by concatenation in both modes, so a plain get must empty the buffer
    // first, while appending needs text that is already terminated.
    if (!append) buf[0] = 0;
    // At most 250 characters of the label take part.
    char plain[251];
    const char* label = Qst_TextSetGet(q->rptLabel, 0, 1);
    U()->PtcToAnsi(plain, label ? label : "", 250);
    plain[250] = 0;
    int r = U()->StrCatEllipsis(buf, plain, len);
    QErr_Exit(src);
    return r;
}
} // namespace

int Qst_GetRptLabelAnsi(const QST_RCD* q, char* buf, int len) {
    return RptLabelAnsi(q, buf, len, kSrcRptAnsi, false);
}
int Qst_CatRptLabelAnsi(const QST_RCD* q, char* buf, int len) {
    return RptLabelAnsi(q, buf, len, kSrcCatRptAnsi, true);
}

int Qst_IsMultiLineText(QST_STORE* s, int n) {
    QST_RCD* q = QuietGet(s, n);
    SCALE_RCD* sc = Qst_GetScale(s, n);
    if (!q || !sc || Scale_Kind(sc) != SC_WRITTEN) return 0;
    // Written sub-kind 0x180 is long unique answers; bits 4-5 of the flag
    // word are the smart input filter.
    if ((sc->flags & 0x180) != 0x180 || (sc->flags & 0x30) || (sc->pattern && sc->pattern[0]))
        return 0;
    if (!(q->options & QST_OPT_MULTILINE)) return 0;
    // The question that takes the active password stays on one line even if its multi-line option
    // is set.
    if (s->pwd && (s->pwd->flags & PWD_ACTIVE) && s->pwd->question == n) return 0;
    return 1;
}

int Qst_IsRoleQst(const QST_STORE* s, int n) {
    // Missing roles are stored as 0, so without the lower bound number 0 would match them.
    if (!s || n < 1) return 0;
    return n == s->screensQst || n == s->webPagesQst || n == s->popupQst || n == s->elapsedQst;
}

int Qst_IsItemInUse(QST_STORE* s, uint32_t type, int n) {
    if (QErr_Enter(kSrcInUse) || !s || n <= 0) return 0;
    if (type == KIND_SCALE) {
        for (int i = 1; i <= s->count; ++i) {
            QST_RCD* q = QuietGet(s, i);
            if (q && q->scale == n) return 1;
        }
    }
    // A role question counts as used although no grid may hold it, because the store itself refers
    // to it by number.
    if (type == KIND_QST && Qst_IsRoleQst(s, n)) return 1;
    for (int g = 1; g <= s->gridSlots; ++g) {
        if (Grid_HoldsItem(Qst_GridSlot(s, g), type, n)) return 1;
        // An error while asking a grid also gives 0, so the caller has to test for a pending error
        // before taking 0 as unused.
        if (QErr_Exit(kSrcInUse)) return 0;
    }
    return 0;
}

// ---- Changes ----

int Qst_Insert(QST_STORE* s, const QST_RCD* rcd, int pos, int quiet) {
    if (QErr_Enter(kSrcInsert)) return 0;
    if (!s) {
        QErr_Report(kSrcInsert, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!rcd) {
        QErr_Report(kSrcInsert, MVERR_NULL_ARG);
        return 0;
    }
    if (s->count >= kQstMax) {
        QErr_Report(kSrcInsert, 0xD009);
        return 0;
    }
    // A place outside 1 to count, such as 0, means the end.
    if (pos < 1 || pos > s->count) pos = s->count + 1;
    QST_RCD* q = QSho_Alloc<QST_RCD>(int32_t(sizeof(QST_RCD)));
    if (!q) {
        QErr_Exit(kSrcInsert);
        return 0;
    }
    // The copy shares the caller's blocks. From a nonzero result on they belong to the store, and
    // the caller must not free them.
    std::memcpy(static_cast<void*>(q), rcd, sizeof *q);
    q->util.Initialize(U());
    QST_SLOT* block = QSho_ReSize(s->qsts, int32_t((s->count + 1) * sizeof(QST_SLOT)));
    if (!block) {
        // The caller keeps the blocks the record points to.
        QSho_Free(q);
        QErr_Exit(kSrcInsert);
        return 0;
    }
    // Opens the gap: with 5 questions and place 3, the slots of 3, 4 and 5 move up by one, which
    // is 5 - 3 + 1 = 3 slots.
    std::memmove(block + pos, block + pos - 1, size_t(s->count - pos + 1) * sizeof(QST_SLOT));
    block[pos - 1].rcd = q;
    s->qsts = block;
    ++s->count;
    // From 0 to pos announces an insertion. It is sent after array and count are complete, so a
    // receiver can look up the new question. With quiet set, nobody learns of the shifted numbers.
    if (!quiet) {
        Broadcast(KIND_QST, 0, pos);
        Notify(KIND_QST, pos);
    }
    // Both ways give the place, because the record is already in the store; a 0 would lead the
    // caller to free blocks the store now owns.
    if (QErr_Exit(kSrcInsert)) return pos;
    return pos;
}

int Qst_Add(QST_STORE* s, const QST_RCD* rcd, int pos) {
    if (QErr_Enter(kSrcAdd)) return 0;
    int r = Qst_Insert(s, rcd, pos, 0);
    if (r) Changed(PROJ_CHG_CONTENT);
    QErr_Exit(kSrcAdd);
    return r;
}

void Qst_Remove(QST_STORE* s, int n) {
    if (QErr_Enter(kSrcRemove)) return;
    if (!s) return QErr_Report(kSrcRemove, MVERR_NULL_OBJECT);
    if (!ValidQst(s, n)) return QErr_Report(kSrcRemove, MVERR_RANGE);
    // Taken before the shift, which overwrites the slot holding this pointer.
    QST_RCD* q = s->qsts[n - 1].rcd;
    std::memmove(s->qsts + n - 1, s->qsts + n, size_t(s->count - n) * sizeof(QST_SLOT));
    --s->count;
    // The array keeps its size; the freed last slot is cleared so that it does not repeat the
    // pointer that moved down.
    s->qsts[s->count].rcd = nullptr;
    Qst_FreeMembers(q);
    QSho_Free(q);
    // To 0 announces a removal. Receivers run when the record is gone and the later questions have
    // their new numbers.
    Broadcast(KIND_QST, n, 0);
    QErr_Exit(kSrcRemove);
}

void Qst_Delete(QST_STORE* s, int n) {
    if (QErr_Enter(kSrcDelete)) return;
    if (!s) return QErr_Report(kSrcDelete, MVERR_NULL_OBJECT);
    if (!ValidQst(s, n)) return QErr_Report(kSrcDelete, MVERR_RANGE);
    const int docs = Qst_DocCount();
    for (int d = 1; d <= docs; ++d) {
        if (!Qst_IsQstnrDoc(d)) continue;
        TILE_LIST* list = Qst_DocBody(d);
        if (!list) continue;
        int t = 0;
        // Stops at the first tile showing the question, so one tile per questionnaire goes. This
        // has to happen before Qst_Remove, while the tiles still carry number n.
        for (int i = 1; i <= list->count && !t; ++i) {
            TILE_REF r{};
            int k = Tile_RcdKind(list->tiles[i - 1].rcd);
            if ((k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) && Tile_GetRef(list, &r, i, s) &&
                Tile_GetQstNum(&r) == n)
                t = i;
        }
        if (t > 0) Tile_Delete(list, t, Qst_DocPageGraphics(d), d, 0);
        // An error here ends the deletion with the question still in the store, though tiles
        // removed so far stay removed.
        if (QErr_Exit(kSrcDelete)) return;
    }
    Qst_Remove(s, n);
    if (QErr_Exit(kSrcDelete)) return;
    Changed(PROJ_CHG_CONTENT);
}

void Qst_Move(QST_STORE* s, int to, int from) {
    if (QErr_Enter(kSrcMove)) return;
    if (!s) return QErr_Report(kSrcMove, MVERR_NULL_OBJECT);
    if (to == from) return;
    if (!ValidQst(s, from)) return QErr_Report(kSrcMove, MVERR_RANGE);
    // The target means \"before question to\" in the old numbering; a value out of range becomes
    // count + 1, the end.
    if (to < 1 || to > s->count) to = s->count + 1;
    if (to == from) return;
    QST_RCD* q = s->qsts[from - 1].rcd;
    std::memmove(s->qsts + from - 1, s->qsts + from, size_t(s->count - from) * sizeof(QST_SLOT));
    // Taking the question out lowers the places behind it by one. With 5 questions, moving 2 to 5
    // gives at = 4 and the order 1, 3, 4, 2, 5; moving 4 to 2 gives at = 2 and 1, 4, 2, 3, 5.
    int at = from < to ? to - 1 : to; // 1-based place among count - 1 + 1
    std::memmove(s->qsts + at, s->qsts + at - 1, size_t(s->count - at) * sizeof(QST_SLOT));
    s->qsts[at - 1].rcd = q;
    Changed(PROJ_CHG_CONTENT);
    // Sends the target as the \"before\" number and not the final place, so receivers must make
    // the same correction for forward moves.
    Broadcast(KIND_QST, from, to);
    QErr_Exit(kSrcMove);
}

int Qst_SetText(QST_RCD* q, const char* text, int slot) {
    if (ScErr_Pending() || !q) return 0;
    // A record whose pointers were cleared has no set, so one is made on first use.
    if (!q->text) {
        LANG_TEXT_SET* t = nullptr;
        Qst_TextSetNew(&t, SlotCount(), 0);
        q->text = t;
    }
    return Qst_TextSetPut(q->text, slot, text);
}

void Qst_TextToPlainLine(QST_STORE*, char* target, const char* ptc, int n) {
    if (QErr_Enter(kSrcPlainLine)) return;
    if (!target) return QErr_Report(kSrcPlainLine, MVERR_NULL_ARG);
    // The target needs n + 1 bytes, since the terminator is written after up to n characters.
    int out = 0;
    bool pendingBlank = false;
    const char* p = ptc ? ptc : "";
    while (out < n) {
        U()->PtcSkipCodes(&p);
        if (ScErr_Pending()) break;
        // Taken as unsigned, because characters above 127 could otherwise be negative and pass for
        // blanks below.
        unsigned char c = static_cast<unsigned char>(*p);
        if (!c) break;
        ++p;
        if (c <= 32) {
            pendingBlank = true;
            continue;
        }
        // A run of blanks and control characters is held back until another character follows, so
        // \"  A \\t B\" becomes \"A B\" and leading blanks vanish.
        if (pendingBlank && out > 0) {
            target[out++] = ' ';
            if (out >= n) break;
        }
        pendingBlank = false;
        target[out++] = char(c);
    }
    target[out] = 0;
    QErr_Exit(kSrcPlainLine);
}

int Qst_SetRptLabel(QST_RCD* q, const char* text, int slot) {
    if (ScErr_Pending() || !q) return 0;
    char work[2001];
    const char* t = text ? text : "";
    // Only texts with a carriage return are trimmed, in a local copy cut to 2000 characters, so
    // the caller's text is not changed.
    if (std::strchr(t, '\r')) {
        std::strncpy(work, t, 2000);
        work[2000] = 0;
        U()->TrimPtcCrLf(work, 1);
        t = work;
    }
    char line[kQstRptLabelMax + 1];
    // A label within the limit is stored with its codes. A longer one loses them and is cut as a
    // plain line, so that the cut cannot fall inside a code.
    if (int(std::strlen(t)) > kQstRptLabelMax) {
        Qst_TextToPlainLine(nullptr, line, t, kQstRptLabelMax);
        t = line;
    }
    if (!q->rptLabel) {
        LANG_TEXT_SET* r = nullptr;
        Qst_TextSetNew(&r, SlotCount(), 0);
        q->rptLabel = r;
    }
    return Qst_TextSetPut(q->rptLabel, slot, t);
}

const char* Qst_GetText(const QST_RCD* q, int slot, int nullFlag) {
    return Qst_TextSetGet(q ? q->text : nullptr, slot, nullFlag);
}
const char* Qst_GetRptLabel(const QST_RCD* q, int slot, int nullFlag) {
    return Qst_TextSetGet(q ? q->rptLabel : nullptr, slot, nullFlag);
}

void Qst_CopyRcd(const QST_RCD* src, QST_RCD* dst, int exact, int withList) {
    if (QErr_Enter(kSrcCopyRcd)) return;
    if (!src || !dst) return QErr_Report(kSrcCopyRcd, MVERR_NULL_ARG);
    std::memcpy(static_cast<void*>(dst), src, sizeof *dst);
    // Must follow the raw copy at once: until then both records point to the same blocks, and
    // freeing the copy would destroy those of the source.
    Qst_ClearRcdPtrs(dst);
    dst->util.Initialize(U());
    // An inexact copy is a new question: it gets its own ID and loses its ties to answers. An
    // exact one keeps the ID and so must not enter the same store.
    if (!exact) {
        dst->ansCol = 0;
        dst->ansScale = 0;
        dst->flags &= ~(QST_F_ANS_MISFIT | QST_F_ANSWERED);
        GetMorvellUID(dst->uid);
    }
    LANG_TEXT_SET* t = nullptr;
    Qst_TextSetCopy(src->rptLabel, &t);
    dst->rptLabel = t;
    t = nullptr;
    Qst_TextSetCopy(src->text, &t);
    dst->text = t;
    dst->clean = QSho_Copy(src->clean);
    dst->expChoices = QSho_Copy(src->expChoices);
    if (withList && src->writList) {
        ANS_VALUE_LIST* l = nullptr;
        Tally_CopyAnsList(src->writList, &l);
        dst->writList = l;
    }
    QErr_Exit(kSrcCopyRcd);
}

void Qst_CopyOut(QST_STORE* s, QST_RCD* dst, int n, int exact) {
    if (QErr_Enter(kSrcCopyOut)) return;
    QST_RCD* q = Qst_Get(s, n);
    if (QErr_Exit(kSrcCopyOut)) return;
    // Qst_Get gives null without an error for a number out of range, so that case is reported
    // here.
    if (!q) return QErr_Report(kSrcCopyOut, MVERR_RANGE);
    Qst_CopyRcd(q, dst, exact, 0);
    QErr_Exit(kSrcCopyOut);
}

void Qst_DupPwdQst(const PWD_QST* src, PWD_QST* dst) {
    if (QErr_Enter(kSrcDupPwd)) return;
    if (!src || !dst) return QErr_Report(kSrcDupPwd, MVERR_NULL_ARG);
    // The settings travel; the value file is opened and its values loaded
    // again on demand.
    std::memcpy(static_cast<void*>(dst), src, sizeof *dst);
    dst->util.Initialize(U());
    dst->text = nullptr;
    dst->file = nullptr;
    dst->map = nullptr;
    dst->view = nullptr;
    dst->values = nullptr;
    dst->status = nullptr;
    dst->second = nullptr;
    dst->third = nullptr;
    dst->count = 0;
    dst->duplicates = 0;
    // Higher than the longest permitted value of 200 characters, so the first value loaded sets
    // the real minimum.
    dst->shortest = 9999;
    dst->longest = 0;
    dst->secondLongest = 0;
    dst->thirdLongest = 0;
    // Copied last, after the shared pointers have been cleared, so that both settings own their
    // text separately.
    dst->text = QSho_Copy(src->text);
    QErr_Exit(kSrcDupPwd);
}

void Qst_CopyPwdQst(const PWD_QST* src, PWD_QST* dst) {
    if (QErr_Enter(kSrcCopyPwd)) return;
    if (!src || !dst) return QErr_Report(kSrcCopyPwd, MVERR_NULL_ARG);
    // Duplicating overwrites the target without freeing, so a target that still owns blocks is
    // refused.
    if (dst->text || dst->values || dst->status || dst->second || dst->third)
        return QErr_Report(kSrcCopyPwd, MVERR_DATA);
    Qst_DupPwdQst(src, dst);
    QErr_Exit(kSrcCopyPwd);
}

void Qst_SetPwdQst(QST_STORE* s, PWD_QST* settings) {
    if (QErr_Enter(kSrcSetPwd)) return;
    if (!s) return QErr_Report(kSrcSetPwd, MVERR_NULL_OBJECT);
    if (!settings) return QErr_Report(kSrcSetPwd, MVERR_NULL_ARG);
    if (!s->pwd) {
        PWD_QST* p = QSho_Alloc<PWD_QST>(int32_t(sizeof(PWD_QST)));
        if (!p) {
            QErr_Exit(kSrcSetPwd);
            return;
        }
        Qst_InitPwdQst(p);
        s->pwd = p;
    }
    // The store's old text and tables are freed before the raw copy covers their pointers.
    Qst_FreePwdQst(s->pwd);
    if (settings->flags & PWD_ACTIVE) {
        // A value list loaded into the settings goes with them.
        Qst_DupPwdQst(settings, s->pwd);
        // Has to come after the duplication, which empties the tables and counts of its target and
        // would lose a list moved earlier. Active settings are consumed: the list moves over and
        // the rest is freed.
        Qst_TakePwdValues(s->pwd, settings);
        Qst_FreePwdQst(settings);
    } else {
        Qst_InitPwdQst(s->pwd);
    }
    QErr_Exit(kSrcSetPwd);
}

void Qst_LangSlotsChanged(QST_STORE* s) {
    if (QErr_Enter(kSrcLangSlots) || !s) return;
    // All sets are fitted before the first notice goes out, so a receiver that reads another
    // question finds its new slot too.
    for (int i = 1; i <= s->count; ++i) {
        QST_RCD* q = QuietGet(s, i);
        if (!q) continue;
        LANG_TEXT_SET* t = q->rptLabel;
        Qst_TextSetFit(&t);
        q->rptLabel = t;
        t = q->text;
        Qst_TextSetFit(&t);
        q->text = t;
        if (QErr_Exit(kSrcLangSlots)) return;
    }
    for (int i = 1; i <= s->count; ++i) {
        Notify(KIND_QST, i);
        if (QErr_Exit(kSrcLangSlots)) return;
    }
}

int Qst_CopyStore(const QST_STORE* s, QST_STORE** out, SCALE_LIST* scales) {
    if (QErr_Enter(kSrcCopyStore)) return 0;
    if (!s) {
        QErr_Report(kSrcCopyStore, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!out) {
        QErr_Report(kSrcCopyStore, MVERR_NULL_HOLDER);
        return 0;
    }
    QST_STORE* c = QSho_Alloc<QST_STORE>(int32_t(sizeof(QST_STORE)));
    if (!c) {
        QErr_Exit(kSrcCopyStore);
        return 0;
    }
    // The raw copy brings counts, flags and role numbers over; the pointers are then cut before
    // the copy is handed out, as it would otherwise free the source's blocks.
    std::memcpy(static_cast<void*>(c), s, sizeof *c);
    c->qsts = nullptr;
    c->grids = nullptr;
    c->edit = nullptr;
    c->pwd = nullptr;
    for (FLD_NAME_SET& f : c->fldSets) {
        f.name = nullptr;
        f.names = nullptr;
        f.keys = nullptr;
        f.flags &= FLD_SET_KEPT;
    }
    c->util.Initialize(U());
    // The scale list is not copied here; the caller provides the one the new store refers to, and
    // the scale numbers in the questions must fit it.
    c->scales = scales;
    *out = c;
    // From here a failure leaves a consistent partial copy for Qst_FreeStore.
    int done = c->count;
    // The count restarts at 0 and grows with each record put into its slot, so that it covers just
    // the records that exist if the loop stops early.
    c->count = 0;
    if (done > 0) {
        c->qsts = QSho_Alloc<QST_SLOT>(int32_t(done * sizeof(QST_SLOT)));
        if (!c->qsts) {
            QErr_Exit(kSrcCopyStore);
            return 0;
        }
        std::memset(static_cast<void*>(c->qsts), 0, size_t(done) * sizeof(QST_SLOT));
        for (int i = 0; i < done; ++i) {
            QST_RCD* q = QSho_Alloc<QST_RCD>(int32_t(sizeof(QST_RCD)));
            if (!q) break;
            // An exact copy with its written list: the IDs stay the same, as this is the same set
            // of questions in another store.
            Qst_CopyRcd(s->qsts[i].rcd, q, 1, 1);
            c->qsts[i].rcd = q;
            c->count = int16_t(i + 1);
            if (ScErr_Pending()) break;
        }
    }
    int slots = c->gridSlots;
    // Held at 0 until the grid block exists and is cleared; freeing a partial copy then meets
    // empty grids rather than random bytes.
    c->gridSlots = 0;
    if (!ScErr_Pending() && slots > 0 && s->grids) {
        c->grids = QSho_Alloc<GRID_RCD>(int32_t(slots * sizeof(GRID_RCD)));
        if (c->grids) {
            std::memset(static_cast<void*>(c->grids), 0, size_t(slots) * sizeof(GRID_RCD));
            c->gridSlots = int16_t(slots);
            for (int i = 0; i < slots && !ScErr_Pending(); ++i)
                Grid_Copy(&s->grids[i], &c->grids[i], 0);
        }
    }
    if (!ScErr_Pending()) {
        PWD_QST* p = QSho_Alloc<PWD_QST>(int32_t(sizeof(PWD_QST)));
        if (p) {
            // Initialized even when the source has no password settings, so that the copy gets
            // usable empty ones.
            Qst_InitPwdQst(p);
            c->pwd = p;
            if (s->pwd) Qst_DupPwdQst(s->pwd, p);
        }
    }
    for (int i = 0; i < kQstFldSets && !ScErr_Pending(); ++i) {
        c->fldSets[i].name = QSho_Copy(s->fldSets[i].name);
        c->fldSets[i].names = QSho_Copy(s->fldSets[i].names);
        c->fldSets[i].keys = QSho_Copy(s->fldSets[i].keys);
    }
    return QErr_Exit(kSrcCopyStore) ? 0 : 1;
}

// ---- Broadcast handlers ----

namespace {
int KeyCount(const FLD_NAME_SET& f) {
    if (!f.keys) return 0;
    int n = int((f.flags & FLD_SET_KEYS_MASK) >> FLD_SET_KEYS_SHIFT);
    // The count in the flags is capped by the block's size at 4 bytes per key: 10 keys claimed in
    // a block of 24 bytes give 6.
    int room = U()->ShoSize(f.keys) / 4;
    return n < room ? n : room;
}
int16_t KeyQst(const FLD_NAME_SET& f, int k) {
    int16_t v;
    // Keys sit in a byte array without guaranteed alignment, so the number in the first two bytes
    // of an entry is copied out rather than read through a pointer.
    std::memcpy(&v, f.keys + 4 * k, 2);
    return v;
}
} // namespace

int Qst_RenumberItems(QST_STORE* s, uint32_t type, int from, int to, int* changed) {
    // From 0 stands for an insertion, to 0 for a removal, and two numbers for a move.
    if (QErr_Enter(kSrcRenumber) || !s || from == to) return 0;
    if (type == KIND_SCALE) {
        for (int i = 1; i <= s->count; ++i) {
            QST_RCD* q = QuietGet(s, i);
            if (!q) continue;
            short v = q->scale;
            RenumberAnItem(&v, from, to, changed);
            q->scale = v;
        }
        // Scale numbers are followed in the questions alone; the grids below are not asked for
        // this kind.
        return 0;
    }
    if (type == KIND_QST) {
        if (s->pwd && (s->pwd->flags & PWD_ACTIVE)) {
            short v = s->pwd->question;
            RenumberAnItem(&v, from, to, changed);
            s->pwd->question = v;
        }
        for (FLD_NAME_SET& f : s->fldSets) {
            if (!(f.flags & FLD_SET_IN_USE)) continue;
            int n = KeyCount(f);
            for (int k = 0; k < n; ++k) {
                short v = KeyQst(f, k);
                RenumberAnItem(&v, from, to, changed);
                int16_t w = v;
                std::memcpy(f.keys + 4 * k, &w, 2);
            }
        }
        int16_t* roles[] = {&s->webPagesQst, &s->elapsedQst, &s->screensQst, &s->popupQst};
        for (int16_t* r : roles) {
            // 0 means no such question. As an insertion also comes with from 0, an empty role must
            // not take part in the renumbering.
            if (!*r) continue;
            short v = *r;
            RenumberAnItem(&v, from, to, changed);
            *r = v;
        }
    }
    for (int g = 1; g <= s->gridSlots; ++g)
        Grid_RenumberItems(Qst_GridSlot(s, g), type, from, to, changed);
    QErr_Exit(kSrcRenumber);
    return 0;
}

int Qst_ItemChanged(QST_STORE* s, uint32_t type, int n) {
    if (QErr_Enter(kSrcItemChanged) || !s || n <= 0) return 0;
    if (type == KIND_SCALE) {
        // A scale change is passed on as a change of the questions using it, and a question change
        // below as one of the grids holding it.
        for (int i = 1; i <= s->count; ++i) {
            QST_RCD* q = QuietGet(s, i);
            if (q && q->scale == n) Notify(KIND_QST, i);
            if (QErr_Exit(kSrcItemChanged)) return 0;
        }
        if (s->pwd && (s->pwd->flags & PWD_ACTIVE)) {
            // If the password question no longer exists, the settings are switched off.
            QST_RCD* q = QuietGet(s, s->pwd->question);
            if (!q)
                s->pwd->flags &= ~PWD_ACTIVE;
            else if (q->scale == n)
                s->pwd->flags |= 0x40;
        }
    } else if (type == KIND_QST) {
        for (int g = 1; g <= s->gridSlots; ++g) {
            GRID_RCD* gr = Qst_GridSlot(s, g);
            if (gr && (gr->flags & GRID_F_IN_USE) && Grid_HoldsItem(gr, KIND_QST, n))
                Notify(KIND_GRID, g);
            if (QErr_Exit(kSrcItemChanged)) return 0;
        }
        for (FLD_NAME_SET& f : s->fldSets) {
            // A field set already marked as changed needs no second search through its keys.
            if (!(f.flags & FLD_SET_IN_USE) || (f.flags & FLD_SET_CHANGED)) continue;
            int c = KeyCount(f);
            for (int k = 0; k < c; ++k) {
                if (KeyQst(f, k) == n) {
                    f.flags |= FLD_SET_CHANGED;
                    break;
                }
            }
        }
    }
    QErr_Exit(kSrcItemChanged);
    return 0;
}

// ---- Written answers ----

int Qst_BuildWritAnsList(QST_RCD* q) {
    if (QErr_Enter(kSrcBuildWrit) || !q) return 0;
    // Without an answer column there is nothing to collect, and a list from earlier data would be
    // stale, so it goes.
    if (q->ansCol == 0) {
        FreeWritList(q);
        return 0;
    }
    // An existing list is reused as it is; to have it collected anew, free it first.
    if (q->writList) return Tally_AnsListCount(q->writList);
    int r = Tally_CollectWritList(q);
    QErr_Exit(kSrcBuildWrit);
    return r;
}

ANS_VALUE_LIST* Qst_GetWritAnsList(QST_RCD* q, int build) {
    if (QErr_Enter(kSrcGetWrit) || !q) return nullptr;
    if (!q->writList && build) {
        // The scale is looked up in the project's store, so the record's scale number has to be
        // one of that store's list. A checkbox question qualifies only through its \"other\" box.
        QST_STORE* s = Qst_ProjectStore();
        SCALE_RCD* sc = s && s->scales ? Scale_GetRecord(s->scales, q->scale) : nullptr;
        int k = Scale_Kind(sc);
        if (k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME ||
            (k == SC_CHECKBOX && sc->boxes && (sc->boxes->flags & kBoxOther)))
            Qst_BuildWritAnsList(q);
    }
    QErr_Exit(kSrcGetWrit);
    return q->writList;
}

int Qst_AddWritAns(QST_RCD* q, const void* value) {
    if (ScErr_Pending() || !q) return 0;
    return Tally_AddWritAns(q, static_cast<const char*>(value));
}

void Qst_FreeAllWritAnsLists(QST_STORE* s) {
    if (QErr_Enter(kSrcFreeWrit) || !s) return;
    for (int i = 1; i <= s->count; ++i) {
        QST_RCD* q = QuietGet(s, i);
        if (!q || !q->writList) continue;
        // Lists marked to be kept survive this and stay valid for whoever holds them.
        if (q->writList->flags & ANSLIST_KEEP) continue;
        FreeWritList(q);
    }
}

// ---- Export choices ----

int Qst_GetExpChoice(const QST_RCD* q, int m) {
    // A choice beyond the stored count reads as 0, the same as one that was stored as 0.
    if (!q || m < 1 || m > ExpCount(q)) return 0;
    return q->expChoices[m];
}

void Qst_SetExpChoice(QST_RCD* q, int m, int value) {
    if (QErr_Enter(kSrcSetExp)) return;
    if (!q) return QErr_Report(kSrcSetExp, MVERR_NULL_OBJECT);
    if (m < 1 || m > 127 || value < 0 || value > 15) return QErr_Report(kSrcSetExp, MVERR_RANGE);
    int n = ExpCount(q);
    if (m > n) {
        // Missing choices already read as 0, so storing a 0 there needs no larger block.
        if (value == 0) return;
        uint8_t* b = QSho_ReSize(q->expChoices, m + 1);
        if (!b) {
            QErr_Exit(kSrcSetExp);
            return;
        }
        if (!q->expChoices) n = 0;
        // With 3 choices and m = 6 the block becomes 7 bytes; bytes 4 to 6 are cleared, byte 0
        // becomes 6, and byte 6 then takes the value.
        std::memset(b + n + 1, 0, size_t(m - n));
        b[0] = uint8_t(m);
        q->expChoices = b;
    }
    q->expChoices[m] = uint8_t(value);
}

void Qst_ClearExpChoice(QST_RCD* q, int m) {
    if (QErr_Enter(kSrcClearExp)) return;
    if (!q) return QErr_Report(kSrcClearExp, MVERR_NULL_OBJECT);
    if (m < 1 || m > 127) return QErr_Report(kSrcClearExp, MVERR_RANGE);
    if (!q->expChoices) return;
    int n = ExpCount(q);
    if (m <= n) q->expChoices[m] = 0;
    // Once the last nonzero choice is gone the block is freed, so a question without choices is
    // back to a null pointer.
    for (int i = 1; i <= n; ++i)
        if (q->expChoices[i]) return;
    q->expChoices = QSho_Free(q->expChoices);
}

int Qst_ExpChoicesEqual(const QST_RCD* a, const QST_RCD* b) {
    if (!a || !b) return 0;
    if (!a->expChoices || !b->expChoices) return !a->expChoices && !b->expChoices;
    int n = a->expChoices[0];
    // A different count makes the sets unequal, even where the surplus choices are 0.
    if (n != b->expChoices[0]) return 0;
    return std::memcmp(a->expChoices + 1, b->expChoices + 1, size_t(n)) == 0;
}

// ---- Box bit sets ----

void Qst_RemapBoxBits(uint8_t** holder, int oldCount, int newCount, const uint8_t* map,
                      int keepEmpty) {
    if (QErr_Enter(kSrcRemapBits)) return;
    if (!holder) {
        // No holder is accepted only when there are no boxes before or after, as then there is
        // nothing to store.
        if (oldCount > 0 || newCount > 0) QErr_Report(kSrcRemapBits, MVERR_NULL_HOLDER);
        return;
    }
    if (oldCount < 0 || newCount < 0 || (!map && newCount > 0))
        return QErr_Report(kSrcRemapBits, MVERR_RANGE);
    const uint8_t* old = *holder;
    int oldBytes = old ? U()->ShoSize(old) : 0;
    // One bit per box, rounded up: 10 boxes take (10 + 7) / 8 = 2 bytes.
    int32_t size = (newCount + 7) / 8;
    uint8_t* nb = size > 0 ? QSho_Alloc<uint8_t>(size) : nullptr;
    if (size > 0 && !nb) {
        QErr_Exit(kSrcRemapBits);
        return;
    }
    if (nb) std::memset(nb, 0, size_t(size));
    bool any = false;
    for (int k = 1; nb && old && k <= oldCount; ++k) {
        // Box k is bit (k - 1) % 8 of byte (k - 1) / 8, so box 10 is bit 1 of byte 1. Boxes beyond
        // the end of a short old block count as not set.
        if ((k - 1) / 8 >= oldBytes || !(old[(k - 1) / 8] & (1u << ((k - 1) % 8)))) continue;
        // The map is indexed by old box number from 1, so it needs oldCount + 1 entries. A target
        // outside 1 to newCount drops the box, and two old boxes may share one target.
        int to = map[k];
        if (to < 1 || to > newCount) continue;
        nb[(to - 1) / 8] |= uint8_t(1u << ((to - 1) % 8));
        any = true;
    }
    // With no bit left the set becomes a null pointer, unless the caller wants an empty block. The
    // old block is freed only after this, so a failed allocation above leaves it in place.
    if (!any && !keepEmpty) nb = QSho_Free(nb);
    *holder = QSho_Free(*holder);
    *holder = nb;
}

// ---- Object-tree captions ----

void Qst_FmtTreeCaption(QST_STORE* s, int n, char* buf, int size) {
    if (!buf || size < 2) return;
    bool automatic = Qst_IsRoleQst(s, n) || QstUsedByLogins(n);
    std::snprintf(buf, size_t(size), automatic ? "Q%d [auto]: " : "Q%d: ", n);
    // Measured from the buffer, because snprintf returns the full length even when it had to cut
    // the text.
    int len = int(std::strlen(buf));
    const char* text = Qst_GetText(QuietGet(s, n), 0, 1);
    if (text && len < size - 1) U()->PtcToAnsi(buf + len, text, size - 1 - len);
}

void Grid_FmtTreeCaption(QST_STORE* s, int g, char* buf, int size) {
    if (!buf || size < 2) return;
    const GRID_RCD* gr = Qst_GridSlot(s, g);
    // Grid 2 over questions 4 to 7 starts with \"Q4-7/G2: \".
    std::snprintf(buf, size_t(size), "Q%d-%d/G%d: ", Grid_GetFirstQstNum(gr), Grid_GetMaxQstNum(gr),
                  g);
    int len = int(std::strlen(buf));
    if (gr && gr->name && len < size - 1) U()->PtcToAnsi(buf + len, gr->name, size - 1 - len);
}

void Qst_FillObjTree(QST_STORE* s, void* tree, uint32_t parent, int) {
    constexpr uint16_t src = 0x038F;
    if (QErr_Enter(src) || !s || !tree) return;
    auto* t = static_cast<pui::TreeCtl*>(tree);
    using Item = pui::TreeCtl::Item;
    // Existing nodes are reused in order and new ones added after the last, instead of emptying
    // and rebuilding the branch.
    Item child = t->GetChildItem(parent);
    Item last = pui::TreeCtl::kFirst;
    char caption[1000];
    for (int d = 1; d <= s->count; ++d) {
        QST_RCD* q = QuietGet(s, d);
        if (!q) continue;
        uint32_t kind = KIND_QST;
        int number = d;
        if (q->grid > 0 && Qst_GridSlot(s, q->grid) &&
            (Qst_GridSlot(s, q->grid)->flags & GRID_F_IN_USE)) {
            kind = KIND_GRID;
            number = q->grid;
            Grid_FmtTreeCaption(s, number, caption, int(sizeof caption));
            int high = Grid_GetMaxQstNum(Qst_GridSlot(s, number));
            // A grid takes one node for all its questions: for questions 4 to 7 the loop goes from
            // 4 straight to 7 and continues with 8.
            if (high > d) d = high;
        } else {
            Qst_FmtTreeCaption(s, d, caption, int(sizeof caption));
        }
        if (QErr_Exit(src)) return;
        DOC_LIST* docs = App_DocList();
        int image = docs && Proj_IsItemUsedBySel(docs, kind, number) ? 6 : 4;
        intptr_t data = intptr_t(ObjTree_MakeItemData(kind, number));
        if (child) {
            // The text is set only when it differs, which spares unchanged nodes an update.
            if (t->GetItemText(child) != caption) t->SetItemText(child, caption);
            t->SetItemData(child, data);
            t->SetItemImage(child, image, image);
            last = child;
            child = t->GetNextSibling(child);
        } else {
            last = t->InsertItem(parent, caption, image, image, data, last);
        }
    }
    // What is left over after the last question goes.
    while (child) {
        // Fetched before the deletion, since the deleted node can no longer lead to its neighbour.
        Item next = t->GetNextSibling(child);
        t->DeleteItem(child);
        child = next;
    }
}
