/*
 * Lists the tiles or pages a route can start from, each with its present route in words, and lets
 * the user clear the route, change its kind or open its settings. Prepare must return 1 before the
 * dialog runs, because it makes the working copy that the other methods read and change. Selecting
 * a row sets the current source and record; after an edit the row text and the buttons are built
 * again from that record. New minimum answers gather in a map beside the copy, and OnOK writes
 * both back while OnCancel drops both. The free functions ahead of the class settle modes, pages
 * and usable questions for the settings dialog too.
 */
#include "editing/skips_dlg.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "editing/workdoc.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/newdoc.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/skip.h"
#include "tiles/skip_check.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

// UpdateChoice hands kNone and kGoto to CheckRadio as the two ends of the radio group, so these
// four ids must stay consecutive.
enum : int {
    kSourceLabel = 3721,
    kSourceList = 3720,
    kNone = 5264,
    kSkip = 5265,
    kBranch = 5266,
    kGoto = 5267,
    kEdit = 3723,
};
constexpr const char* kCaption = "Skip-Branch-Goto";
// Tested after an answer has been added, so a row can run past this by one answer, the dots and a
// branch's closing text.
constexpr int kRowLimit = 180;
constexpr int kRowLabel = 31;
// The problem bits of the list's flags and their lines in the closing notice.
const struct {
    uint16_t bit;
    const char* line;
} kProblems[] = {
    {SKIP_LF_QUESTION, "    * Skip/branch question missing, changed or not usable\r\n"},
    {SKIP_LF_REJOIN, "    * After branch go to missing or not usable\r\n"},
    {SKIP_LF_DEST, "    * Go to destination missing or not usable\r\n"},
    {SKIP_LF_NESTED, "    * Skip and/or branch starts from inside another branch.\r\n"},
    {SKIP_LF_GOTO, "    * Goto is only permitted in Wexform 3.1 documents\r\n"},
};

// Callers pass a null record for a source without a route. A result of 0 means "no route"
// throughout this dialog.
int TypeOf(const SKIP_RCD* r) {
    return Skip_InUse(r) ? Skip_Type(r) : 0;
}

} // namespace

// vsnprintf cuts the text to the buffer and still ends it with a null, so an overlong row loses
// its tail. FillRow adds question labels and answers outside this call, which keeps them clear of
// the limit.
std::string Skip_Fmt(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// A null document, or one without questionnaire settings, counts as tile mode. Either web or kiosk
// settings alone are enough to leave it.
bool Skip_IsTileMode(const DOCUMENT* d) {
    return !d || !d->qstnr || (!d->qstnr->web && !d->qstnr->kiosk);
}

int Skip_TilePage(const TILE_LIST* body, int n) {
    int page = 0;
    return Doc_BodyTilePage(body, n, &page) ? page : 0;
}

// Scans the whole body, so the page's tiles need not be consecutive. With tiles 1 to 3 on page 1
// and 4 to 6 on page 2, page 2 gives 4 and 6. The results are zeroed first because a null body or
// an empty page never sets them.
void Skip_LaidOutPage(const TILE_LIST* body, int page, int* first, int* last) {
    *first = *last = 0;
    for (int t = 1; body && t <= body->count; t++) {
        if (Skip_TilePage(body, t) != page) continue;
        if (!*first) *first = t;
        *last = t;
    }
}

// The result is never null, so callers can print it or test its first character.
const char* Skip_RoleText(int role) {
    switch (role) {
    case PAGE_ROLE_FIRST:
        return "(start-login page)";
    case PAGE_ROLE_ONLY:
        return "(one start-finish page)";
    case PAGE_ROLE_FINAL:
        return "(finish send answers page)";
    case PAGE_ROLE_CLOSING:
        return "(no questions done-thanks page)";
    default:
        return "";
    }
}

// Goes from tile to question to scale, each step checked before the next relies on it. The result
// serves callers both as a yes/no answer and as the question number.
int Skip_UsableQst(TILE_LIST* body, int tile, int type) {
    if (!body || tile < 1 || tile > body->count) return 0;
    const int kind = Tile_GetKindAt(body, tile);
    if (kind != TILE_KIND_QST && kind != TILE_KIND_QST_BOXES) return 0;
    TILE_REF ref{};
    Tile_GetRef(body, &ref, tile, nullptr);
    const int q = Tile_GetQstNum(&ref);
    QST_STORE* store = Qst_ProjectStore();
    if (q < 1 || q > Qst_Count(store)) return 0;
    const SCALE_RCD* s = Qst_GetScale(store, q);
    const int k = Scale_Kind(s);
    if (k != SC_RATING && k != SC_CHECKBOX && k != SC_RANK) return 0;
    // A respondent can tick several boxes here, and a skip needs one answer to pick one
    // destination. A branch can include a range for each ticked answer.
    if (type != SKIP_TYPE_BRANCH && k == SC_CHECKBOX && Scale_IsMulti(s)) return 0;
    return q;
}

// When Prepare fails nothing is shown, and the destructor frees whatever copy was held.
void Skip_RunDocDlg(pui::Wnd* parent, int docIndex) {
    CSkipsDoc dlg(parent);
    if (dlg.Prepare(parent, docIndex)) Edit_RunInUpdate(dlg, parent, 0);
}

CSkipsDoc::CSkipsDoc(pui::Wnd* parent) : Dialog(1346, parent) {
    On(pui::Notify::SelChange, kSourceList, [this] { OnSelChange(); });
    On(pui::Notify::Clicked, kNone, [this] { OnNone(); });
    On(pui::Notify::Clicked, kSkip, [this] { OnRadio(SKIP_TYPE_SKIP); });
    On(pui::Notify::Clicked, kBranch, [this] { OnRadio(SKIP_TYPE_BRANCH); });
    On(pui::Notify::Clicked, kGoto, [this] { OnRadio(SKIP_TYPE_GOTO); });
    // Opens the settings for the kind the record already has, so no change of kind is asked about.
    // Without a route the button does nothing.
    On(pui::Notify::Clicked, kEdit, [this] {
        if (int t = TypeOf(rcd_)) EditSkip(t);
    });
}

// OnOK and OnCancel free the copy themselves and reset held_, so this covers a dialog that ended,
// or never ran, without either.
CSkipsDoc::~CSkipsDoc() {
    if (held_) Doc_Free(&work_);
}

// Besides a missing document, one that is not a questionnaire or cannot be copied gives 0. body_
// points into work_ and is valid only as long as the copy is held.
int CSkipsDoc::Prepare(pui::Wnd* parent, int docIndex) {
    parent_ = parent;
    docIndex_ = docIndex;
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = Proj_GetDoc(l, docIndex);
    if (!d || Doc_Kind(d) != DOC_QSTNR) return 0;
    if (held_) Doc_Free(&work_);
    // Set ahead of the copy so that the destructor also frees work_ when Edit_CopyDoc fails part
    // way.
    held_ = true;
    if (!Edit_CopyDoc(docIndex, &work_)) return 0;
    body_ = work_.body;
    tileMode_ = Skip_IsTileMode(&work_) ? 1 : 0;
    paged_ = Doc_IsPagedSurvey(&work_) ? 1 : 0;
    gotos_ = paged_;
    return 1;
}

int CSkipsDoc::PageRole(int page) {
    return paged_ ? Doc_PageRole(&work_, page) : 0;
}

const char* CSkipsDoc::TypeName(const SKIP_RCD* r) const {
    switch (TypeOf(r)) {
    case SKIP_TYPE_SKIP:
        return "Skip";
    case SKIP_TYPE_BRANCH:
        return "Branch";
    case SKIP_TYPE_GOTO:
        return "Goto";
    default:
        return "";
    }
}

// The check runs before any row is built, so the rows describe records already checked against the
// present tiles. Each row's item data is its page in paged mode and its tile otherwise;
// OnSelChange depends on that.
bool CSkipsDoc::OnInitDialog() {
    Skip_Check(body_, docIndex_, 0, gotos_);
    if (body_->skipSlots > 0) body_->flags &= uint16_t(~SKIP_LF_CHANGED);
    if (!gotos_) ShowItem(kGoto, false);
    if (!tileMode_) SetItemText(kSourceLabel, "Pages to skip or branch from:");
    pui::Control& list = Item(kSourceList);
    if (paged_) {
        // The role suffixes need the page flags as the tiles now are.
        PAGE_LIST* pl = Doc_GetPageList(&work_);
        if (pl) PageList_RefreshFlags(pl, body_);
        for (int p = 1; pl && p <= pl->pages; p++)
            list.AddString(FillRow(0, p), p);
    } else if (tileMode_) {
        // The last tile gets no row, since nothing follows it to go to: five tiles give rows 1 to
        // 4. Page mode leaves out its last page in the same way.
        for (int t = 1; t < body_->count; t++)
            list.AddString(FillRow(t, 0), t);
    } else {
        for (int p = 1; p < work_.pageCount; p++) {
            int first = 0, last = 0;
            Skip_LaidOutPage(body_, p, &first, &last);
            if (last <= 0) continue;
            // A page's route starts from the page's last tile.
            SKIP_RCD* r = Skip_FindForPage(body_, p, nullptr);
            // If the page's route sits on tile 5 but the page now ends with tile 7, the record
            // moves to 7. It stays put when 7 has a route of its own, so that no tile ends up with
            // two.
            if (r && r->source != last && !Skip_GetForTile(body_, last)) {
                r->source = int16_t(last);
                Skip_NotifyOwner(body_);
            }
            list.AddString(FillRow(last, 0), last);
        }
    }
    // Nothing is selected at the start, and the direct call to OnSelChange brings the source, the
    // record and the buttons in line with that.
    list.SetCurSel(-1);
    OnSelChange();
    return true;
}

// Paged mode uses only the page and the other modes only the tile; callers pass 0 for the one not
// used. Building a row can also change the working copy, because a goto the document does not
// allow is cleared here.
std::string CSkipsDoc::FillRow(int tile, int page) {
    std::string row;
    SKIP_RCD* r = nullptr;
    int role = 0;
    if (tileMode_) {
        const int kind = Tile_GetKindAt(body_, tile);
        if (kind == TILE_KIND_INLINE) return Skip_Fmt("T%d: Graphic tile -- no skip/branch", tile);
        // A grid can still be a source: the route's question may come from an earlier tile.
        if (kind == TILE_KIND_GRID) {
            row = Skip_Fmt("T%d: Grid", tile);
        } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
            TILE_REF ref{};
            Tile_GetRef(body_, &ref, tile, nullptr);
            const int q = Tile_GetQstNum(&ref);
            char label[kRowLabel + 1] = "";
            if (const QST_RCD* qst = Qst_Get(Qst_ProjectStore(), q))
                Qst_GetRptLabelAnsi(qst, label, kRowLabel);
            row = Skip_Fmt("T%d/Q%d: ", tile, q) + label;
        } else {
            row = Skip_Fmt("T%d", tile);
        }
        r = Skip_GetForTile(body_, tile);
    } else if (paged_) {
        role = PageRole(page);
        if (const PAGE_ENTRY* e = Doc_GetPage(&work_, page)) {
            const char* text = Skip_RoleText(role);
            row = Skip_Fmt("Page %d: %s%s%s", page, e->name, *text ? " " : "", text);
        } else {
            row = Skip_Fmt("Page %d", page);
        }
        r = Skip_GetForPage(body_, page);
    } else {
        row = Skip_Fmt("Page %d", Skip_TilePage(body_, tile));
        r = Skip_GetForTile(body_, tile);
    }

    const int type = TypeOf(r);
    // A closing page cannot start a route, so its row says nothing about one.
    if (type == 0) {
        if (role != PAGE_ROLE_CLOSING)
            row += gotos_ ? " has no skip, branch or goto" : " has no skip or branch.";
        return row;
    }
    // Destinations of page mode are tiles, shown as their pages.
    auto shown = [&](int d) { return tileMode_ || paged_ || d <= 0 ? d : Skip_TilePage(body_, d); };
    if (type == SKIP_TYPE_GOTO) {
        if (!gotos_) {
            // The record must not be read after this, which is why the row is returned at once.
            Skip_Clear(body_, paged_ ? 0 : tile, paged_ ? page : 0);
            return row + " has no skips or branches (was goto, not available for this document).";
        }
        if (r->target == -1) return row + " exit survey completed";
        return row + Skip_Fmt(" always go to %d", shown(r->target));
    }
    const bool branch = type == SKIP_TYPE_BRANCH;
    const char* word = branch ? "branch" : "skip";
    QST_STORE* store = Qst_ProjectStore();
    const int q = r->question;
    const SCALE_RCD* scale =
        q >= 1 && q <= Qst_Count(store) && Qst_Get(store, q) ? Qst_GetScale(store, q) : nullptr;
    // A record can outlive its question, so the row reports the loss instead of reading a null
    // scale below.
    if (!scale) return row + Skip_Fmt(" edits have made the %s question unusable.", word);
    if (r->count <= 0 || !r->entries)
        return row + Skip_Fmt(" edits have made all the %s to %s invalid.", word,
                              tileMode_ ? "tile" : "page");
    int cursor = 0, code = 0, first = 0, last = 0;
    bool more = true;
    // Each call moves the cursor to the next answer until none is left. A rating answer is shown
    // as its step value: with rateMin 0, code 3 prints as 2. Other scales print the code itself.
    for (int i = 0; more; i++) {
        more = branch ? Skip_NextTriple(r, &cursor, &code, &first, &last)
                      : Skip_NextPair(r, &cursor, &code, &first);
        if (!more) break;
        std::string answer =
            code == 0     ? "none"
            : code == 253 ? "na"
            : code == 254
                ? "other"
                : std::to_string(Scale_Kind(scale) == SC_RATING ? scale->rateMin + code - 1 : code);
        // Only the first answer names the question. A skip on Q4 with code 1 to 7 and code 2 to 9
        // on a checkbox scale reads " skip on Q4 = 1 go to 7, 2 go to 9".
        const std::string prefix = i == 0 ? Skip_Fmt(" %s on Q%d = ", word, q) : ", ";
        if (first == -1) {
            row += prefix + answer + " exits";
        } else {
            row += prefix + answer + Skip_Fmt(" %s %d", branch ? "include" : "go to", shown(first));
            if (branch && last > first) row += Skip_Fmt("-%d", shown(last));
        }
        if (int(row.size()) > kRowLimit) {
            row += "...";
            break;
        }
    }
    // Added even when the answers were cut short, so the place where a branch rejoins stays
    // visible.
    if (branch) row += Skip_Fmt(", after go to %d", shown(r->target));
    return row;
}

// Everything is reset first, so without a selection both sources are 0, which OnRadio and EditSkip
// test. rcd_ points into the working copy's routes and has to be fetched again after an edit.
void CSkipsDoc::OnSelChange() {
    pui::Control& list = Item(kSourceList);
    row_ = list.GetCurSel();
    rcd_ = nullptr;
    srcTile_ = srcPage_ = 0;
    if (row_ >= 0) {
        const int data = int(list.GetItemData(row_));
        if (paged_) {
            srcPage_ = data;
            rcd_ = Skip_GetForPage(body_, data);
        } else {
            srcTile_ = data;
            rcd_ = Skip_GetForTile(body_, data);
            srcPage_ = Skip_TilePage(body_, data);
        }
    }
    UpdateChoice();
}

// The buttons follow the record and not the last click, so calling this after a refused or
// cancelled change puts the old choice back.
void CSkipsDoc::UpdateChoice() {
    const int type = TypeOf(rcd_);
    CheckRadio(kNone, kGoto,
               type == SKIP_TYPE_SKIP     ? kSkip
               : type == SKIP_TYPE_BRANCH ? kBranch
               : type == SKIP_TYPE_GOTO   ? kGoto
                                          : kNone);
    typeName_ = TypeName(rcd_);
    bool open = true, branch = true;
    // The role depends on page flags, so these are refreshed first. A final page can still have a
    // skip or goto but no branch; a closing page can have none of them.
    if (paged_ && srcPage_ > 0) {
        if (PAGE_LIST* pl = Doc_GetPageList(&work_)) PageList_RefreshFlags(pl, body_);
        const int role = PageRole(srcPage_);
        open = role != PAGE_ROLE_CLOSING;
        branch = role == PAGE_ROLE_FIRST || role == PAGE_ROLE_MIDDLE;
    }
    for (int id : {kNone, kSkip, kGoto})
        EnableItem(id, open);
    EnableItem(kBranch, branch);
    EnableItem(kEdit, open && type != 0);
}

void CSkipsDoc::RewriteRow() {
    if (row_ < 0) return;
    Item(kSourceList).SetItemText(row_, FillRow(paged_ ? 0 : srcTile_, paged_ ? srcPage_ : 0));
}

// UpdateChoice runs on every path, so answering No moves the radio button back to the route's
// kind.
void CSkipsDoc::OnNone() {
    if (rcd_ && TypeOf(rcd_)) {
        const std::string text = Skip_Fmt("Do you want to completely clear this %s %s?",
                                          tileMode_ ? "tile's" : "page's", TypeName(rcd_));
        if (pui::MessageBox(this, text, kCaption, pui::kMbYesNo | pui::kMbIconWarning) ==
            pui::kIdYes) {
            Skip_Clear(body_, paged_ ? 0 : srcTile_, paged_ ? srcPage_ : 0);
            // The cleared record must not be used again; RewriteRow looks the source up afresh.
            rcd_ = nullptr;
            RewriteRow();
        }
    }
    UpdateChoice();
}

void CSkipsDoc::OnRadio(int type) {
    if (TypeOf(rcd_) == type || (!srcTile_ && !srcPage_)) {
        UpdateChoice();
        return;
    }
    EditSkip(type);
}

void CSkipsDoc::EditSkip(int type) {
    if (!srcTile_ && !srcPage_) return;
    const int now = TypeOf(rcd_);
    if (now && now != type) {
        // A blank record holding only the new type lets TypeName name it. The in-use bit is
        // needed, or TypeOf would give 0 and the name would be empty.
        SKIP_RCD probe{};
        probe.flags = uint32_t(type) | SKIP_IN_USE;
        const std::string text =
            Skip_Fmt("You asked to change this from %s to %s.  Do you want to proceed?",
                     TypeName(rcd_), TypeName(&probe));
        if (pui::MessageBox(this, text, kCaption, pui::kMbYesNo | pui::kMbIconWarning) !=
            pui::kIdYes) {
            UpdateChoice();
            return;
        }
    }
    // A goto must pass over at least the next page or tile, as going there happens anyway. With 8
    // pages, page 6 can go to page 8, but page 7 is refused.
    if (type == SKIP_TYPE_GOTO) {
        const PAGE_LIST* pl = Doc_GetPageList(&work_);
        const bool last =
            paged_ ? srcPage_ >= (pl ? pl->pages : 0) - 1 : srcTile_ >= body_->count - 1;
        if (last) {
            pui::MessageBox(this, "Cannot goto anywhere different from here.", kCaption,
                            pui::kMbOk | pui::kMbIconWarning);
            UpdateChoice();
            return;
        }
    }
    CSkipsTiPg dlg(this);
    if (!dlg.Prepare(srcTile_, srcPage_, &work_, type, &mins_)) {
        pui::MessageBox(this,
                        "There are no questions suitable to skip/branch on in or before this tile.",
                        kCaption, pui::kMbOk | pui::kMbIconWarning);
        UpdateChoice();
        return;
    }
    if (dlg.DoModal() == pui::kIdOk) {
        lastType_ = type;
        // Saving may have created or replaced the record, so the old pointer is not kept.
        rcd_ = paged_ ? Skip_GetForPage(body_, srcPage_) : Skip_GetForTile(body_, srcTile_);
        RewriteRow();
    }
    UpdateChoice();
}

// The check is repeated because edits may have broken routes that were fine at the start. Problems
// only warn: OK commits all the same, and Cancel returns to the dialog with the copy still held.
void CSkipsDoc::OnOK() {
    Skip_Check(body_, docIndex_, 0, gotos_);
    if (body_->skipSlots > 0) body_->flags &= uint16_t(~SKIP_LF_CHANGED);
    if (Skip_HasAny(body_) && (body_->flags & (SKIP_LF_ALL & ~SKIP_LF_CHANGED))) {
        std::string text = "These skip/branch definitions have one or more problems that will "
                           "prevent their use:\r\n\r\n";
        for (const auto& p : kProblems)
            if (body_->flags & p.bit) text += p.line;
        text += "\r\nOk will close this dialog anyway. Cancel will allow further edits.";
        if (pui::MessageBox(this, text, "Skips and Branches",
                            pui::kMbOkCancel | pui::kMbIconWarning) != pui::kIdOk)
            return;
    }
    // The snapshot has to come before the first write to the questions or the document.
    Undo_Push(Undo_GetStack(), "Skip-Branch edits");
    // The minimum answers set by "Require Answer to question" go into the
    // questions after the snapshot, so that undo takes them back too.
    QST_STORE* store = Qst_ProjectStore();
    bool changed = false;
    for (const auto& m : mins_) {
        QST_RCD* q = m.first <= Qst_Count(store) ? Qst_Get(store, m.first) : nullptr;
        // Questions that are gone or already have this minimum are passed over, so the project is
        // marked changed here only for a real difference.
        if (!q || q->minAns == m.second) continue;
        q->minAns = uint8_t(m.second);
        changed = true;
    }
    if (changed) Proj_SetChanged(1);
    Proj_CommitDocEdits(App_DocList(), docIndex_, &work_, 1);
    Doc_Free(&work_);
    held_ = false;
    EndDialog(pui::kIdOk);
}

// Route edits exist only in the working copy, so freeing it undoes them. The pending minimums are
// cleared as well and never reach the questions.
void CSkipsDoc::OnCancel() {
    Doc_Free(&work_);
    held_ = false;
    mins_.clear();
    EndDialog(pui::kIdCancel);
}
