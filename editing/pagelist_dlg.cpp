/*
 * Shows a questionnaire's pages and lets the user break, merge, move, copy, insert and delete them
 * on a working copy of the document. Prepare makes the copy and must succeed before the dialog
 * runs. Each page command changes the copy and then calls FillList, which rebuilds the rows and
 * leaves UpdateButtons to fit the buttons to the current row. Move and copy take two steps: the
 * first click stores the source page in pending_, and the insert button carries it out. The
 * project changes only in OnOK, which commits the copy after pushing an undo step.
 */
#include "editing/pagelist_dlg.h"

#include <cstdio>
#include <memory>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/pageprop_dlg.h"
#include "editing/workdoc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/newdoc.h"
#include "project/pagecmd.h"
#include "project/undo.h"
#include "tiles/tile_listops.h"

namespace {

enum : int {
    kList = 4912,
    kCopyClip = 4915,
    kProperties = 4914,
    kEditGroup = 5131,
    kBreak = 4165, // also cancels a pending move or copy
    kDelete = 3318,
    kMergeUp = 3950,
    kMergeDown = 4164,
    kInsert = 4913,
    kMove = 4166,
    kCopy = 3951,
    kCopySame = 4167,
};
constexpr int kEditButtons[] = {kBreak,  kDelete, kMergeUp, kMergeDown,
                                kInsert, kMove,   kCopy,    kCopySame};
// These index pending_, where each slot holds a source page number or 0. At most one slot is
// nonzero at a time.
enum : int { kPendingMove = 0, kPendingCopyNew = 1, kPendingCopySame = 2 };
// Rows carry their page plus 5: the automatic pages -1 to -4 give 4 to 1.
constexpr int kRowBias = 5;
constexpr const char* kDeleteCaption = "Page Delete";

const char* RoleSuffix(int role) {
    switch (role) {
    case PAGE_ROLE_FIRST:
        return " starts";
    case PAGE_ROLE_ONLY:
        return " starts and finishes";
    case PAGE_ROLE_FINAL:
        return " finishes";
    case PAGE_ROLE_CLOSING:
        return " is done-thanks";
    default:
        return "";
    }
}

// The page of the list that holds tile n, 0 when none does.
int PageHolding(const PAGE_LIST* l, int n) {
    // A page with firstTile 4 and tileCount 3 holds tiles 4 to 6; an empty page holds none. A null
    // list ends the loop at once.
    for (int p = 1; l && p <= l->pages; p++) {
        const PAGE_ENTRY* e = PageList_GetPage(l, p);
        if (e && n >= e->firstTile && n < e->firstTile + e->tileCount) return p;
    }
    return 0;
}

} // namespace

void Page_RunListDlg(pui::Wnd* parent, int docIndex) {
    CPageListDlg dlg(parent);
    if (dlg.Prepare(parent, docIndex)) Edit_RunInUpdate(dlg, parent, 1);
}

CPageListDlg::CPageListDlg(pui::Wnd* parent) : Dialog(1442, parent) {
    On(pui::Notify::SelChange, kList, [this] { UpdateButtons(); });
    On(pui::Notify::Clicked, kBreak, [this] { OnBreak(); });
    On(pui::Notify::Clicked, kDelete, [this] { OnDelete(); });
    On(pui::Notify::Clicked, kMergeUp, [this] { OnMerge(false); });
    On(pui::Notify::Clicked, kMergeDown, [this] { OnMerge(true); });
    On(pui::Notify::Clicked, kMove, [this] { OnPending(kPendingMove); });
    On(pui::Notify::Clicked, kCopy, [this] { OnPending(kPendingCopyNew); });
    On(pui::Notify::Clicked, kCopySame, [this] { OnPending(kPendingCopySame); });
    On(pui::Notify::Clicked, kInsert, [this] { OnInsert(); });
    On(pui::Notify::Clicked, kProperties, [this] { OnProperties(); });
    On(pui::Notify::Clicked, kCopyClip, [this] { App_CopyTextToClip(clip_.c_str()); });
}

CPageListDlg::~CPageListDlg() {
    // OnOK and OnCancel free the copy themselves and clear held_, so it is not freed a second time
    // here.
    if (held_) Doc_Free(&work_);
}

// Returns 1 only when the document has web settings and a page list and could be copied. A
// repeated call frees the earlier copy first.
int CPageListDlg::Prepare(pui::Wnd* parent, int docIndex) {
    parent_ = parent;
    docIndex_ = docIndex;
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = Proj_GetDoc(l, docIndex);
    if (!d || !Doc_WebSettings(d) || !Doc_GetPageList(d)) return 0;
    if (held_) Doc_Free(&work_);
    // Set before the copy is tried, so that whatever a failed copy leaves in work_ is still freed
    // by the destructor.
    held_ = true;
    if (!Edit_CopyDoc(docIndex, &work_)) return 0;
    // web_ and body_ are taken from the copy, not from the project's document, and must not be
    // used once work_ is freed.
    web_ = Doc_WebSettings(&work_);
    body_ = work_.body;
    sharedQsts_ = (l->options & DOCLIST_OPT_SHARED_QSTS) ? 1 : 0;
    return web_ ? 1 : 0;
}

bool CPageListDlg::OnInitDialog() {
    char caption[160];
    std::snprintf(caption, sizeof caption, "Page List for %d: %s", docIndex_,
                  work_.name ? work_.name : "");
    SetText(caption);
    FillList(0);
    return true;
}

int CPageListDlg::PageCount() const {
    const PAGE_LIST* l = Doc_GetPageList(&work_);
    return l ? l->pages : 0;
}

// Rebuilds the rows and the clipboard text from the working copy, then selects the row of the
// given page. Page 0 leaves the choice to the tile selection.
void CPageListDlg::FillList(int page) {
    PAGE_LIST* l = Doc_GetPageList(&work_);
    pages_ = PageCount();
    // The selection is read again on each fill, because page edits can renumber tiles and pages.
    selTile_ = Tile_GetNthSel(body_, 1, &selMode_, &selPage_);
    selTilePage_ = selTile_ > 0 ? PageHolding(l, selTile_) : 0;
    // The flags are brought up to date before the rows below ask for each page's role.
    if (l) PageList_RefreshFlags(l, body_);

    pui::Control& list = Item(kList);
    list.ResetContent();
    clip_.clear();
    char row[256];
    for (int p = 1; p <= pages_; p++) {
        const PAGE_ENTRY* e = PageList_GetPage(l, p);
        if (!e) break;
        const char* suffix = RoleSuffix(PageList_PageRole(l, p));
        if (e->tileCount == 1)
            std::snprintf(row, sizeof row, "P%d %s%s: Tile %d only", p, e->name, suffix,
                          e->firstTile);
        else if (e->tileCount <= 0)
            std::snprintf(row, sizeof row, "P%d %s%s: No tiles", p, e->name, suffix);
        else
            std::snprintf(row, sizeof row, "P%d %s%s: Tiles %d to %d", p, e->name, suffix,
                          e->firstTile, e->firstTile + e->tileCount - 1);
        // Page 1 carries 6 and automatic page -4 carries 1, so the row data stays positive.
        list.AddString(row, p + kRowBias);
        clip_ += row;
        clip_ += "\r\n";
    }
    // This row stands for the page after the last one. Choosing it makes current_ equal to pages_
    // + 1, which OnInsert accepts as the end position.
    list.AddString("<add a survey page>", pages_ + 1 + kRowBias);
    static const char* const kSpecial[] = {"Errors", "Pausing", "Resuming", "Report login page(s)"};
    for (int p = -1; p >= -4; p--) {
        // Page -1 takes index 0 and page -4 index 3, so the order of the names must match the page
        // numbers.
        std::string text = std::string("Auto Page: ") + kSpecial[-p - 1];
        if (p == -2)
            text += web_ && (web_->flagsA & WEB_A_NO_PAUSE_PAGE) ? " disabled" : " enabled";
        list.AddString(text, p + kRowBias);
    }

    int want = page;
    // The page holding the selected tile comes before the selected page, since a tile is the more
    // exact position.
    if (want == 0) want = selTilePage_ ? selTilePage_ : selPage_;
    // A page that is not found falls back to the first row.
    int at = 0;
    for (int i = 0; want != 0 && i < list.GetCount(); i++)
        if (list.GetItemData(i) == want + kRowBias) at = i;
    list.SetCurSel(at);
    UpdateButtons();
}

int CPageListDlg::CurrentPage() {
    pui::Control& list = Item(kList);
    const int i = list.GetCurSel();
    // No selection gives 0, a number no row carries. UpdateButtons then hides the edit buttons and
    // OnProperties does nothing.
    return i < 0 ? 0 : int(list.GetItemData(i)) - kRowBias;
}

// Showing a button also enables it, because an earlier state may have left it disabled. A caller
// that wants it greyed must disable it after this call.
void CPageListDlg::Show(int id, bool on) {
    ShowItem(id, on);
    if (on) EnableItem(id, true);
}

// Sets the buttons for one of three states: an automatic page or no row, a pending move or copy,
// or ordinary editing. Labels name the page numbers a click will act on, so this has to run after
// every change of row, page count or pending state.
void CPageListDlg::UpdateButtons() {
    current_ = CurrentPage();
    const int c = current_, n = pages_;
    EnableItem(kProperties, c < 0 || (c >= 1 && c <= n));
    ShowItem(kEditGroup, c > 0);
    if (c <= 0) {
        for (int id : kEditButtons)
            ShowItem(id, false);
        return;
    }
    char text[160];
    // With at most one slot in use, the sum is the source page itself, and 0 means nothing is
    // pending.
    const int s = pending_[0] + pending_[1] + pending_[2];
    if (s) {
        for (int id : {kDelete, kMergeUp, kMergeDown, kMove, kCopy, kCopySame})
            ShowItem(id, false);
        Show(kBreak, true);
        SetItemText(kBreak, pending_[kPendingMove] ? "Cancel Move"
                            : pending_[kPendingCopyNew]
                                ? (sharedQsts_ ? "Cancel Copy with New Questions" : "Cancel Copy")
                                : "Cancel Copy with Same Questions");
        const bool move = pending_[kPendingMove] != 0;
        const char* word = move ? "moving" : "copied";
        Show(kInsert, true);
        // Inserting page 3 before page 3 or before page 4 would leave it where it is, so the move
        // waits for another destination. A copy is allowed at both places.
        if (move && (c == s || c == s + 1)) {
            std::snprintf(text, sizeof text, "Select destination for %s page %d", word, s);
            EnableItem(kInsert, false);
        } else if (c == 1) {
            std::snprintf(text, sizeof text, "Insert %s page %d at beginning", word, s);
        } else if (c > n) {
            std::snprintf(text, sizeof text, "Insert %s page %d at end", word, s);
        } else {
            std::snprintf(text, sizeof text, "Insert %s page %d before %d", word, s, c);
        }
        SetItemText(kInsert, text);
        return;
    }

    Show(kBreak, true);
    // Breaking needs a selected tile with selection mode 0 that lies on a known page. It follows
    // the tile, not the row chosen in the list.
    if (selTile_ > 0 && selMode_ == 0 && selTilePage_ > 0) {
        std::snprintf(text, sizeof text, "Break page %d at the selected tile %d", selTilePage_,
                      selTile_);
        SetItemText(kBreak, text);
    } else {
        SetItemText(kBreak, "No tile selected to break a page");
        EnableItem(kBreak, false);
    }
    Show(kInsert, true);
    if (c == 1)
        std::snprintf(text, sizeof text, "Insert a new page 1");
    else if (c > n)
        std::snprintf(text, sizeof text, "Insert a new page %d at end", n + 1);
    else
        std::snprintf(text, sizeof text, "Insert new page between %d and %d", c - 1, c);
    SetItemText(kInsert, text);

    // The row for adding a page has no page behind it, so delete, move and copy are hidden there.
    const bool onPage = c <= n;
    Show(kDelete, onPage);
    Show(kMove, onPage);
    Show(kCopy, onPage);
    // Reusing the same questions is offered only when the project allows questionnaires to share
    // them.
    Show(kCopySame, onPage && sharedQsts_);
    if (onPage) {
        std::snprintf(text, sizeof text, "Delete page %d and all of its tiles", c);
        SetItemText(kDelete, text);
        std::snprintf(text, sizeof text, "Move page %d and its tiles", c);
        SetItemText(kMove, text);
        std::snprintf(text, sizeof text, "Copy page %d%s", c,
                      sharedQsts_ ? " using copied questions" : " and its tiles");
        SetItemText(kCopy, text);
        std::snprintf(text, sizeof text, "Copy page %d using same questions", c);
        SetItemText(kCopySame, text);
    }
    // Both merge buttons join two neighbours. On page 3 of 5, Up brings page 4 into 3 and Down
    // brings page 2 into 3; the last page has nothing to take from below and the first nothing
    // from above.
    Show(kMergeUp, c < n);
    if (c < n) {
        std::snprintf(text, sizeof text, "Merge page %d Up into page %d", c + 1, c);
        SetItemText(kMergeUp, text);
    }
    Show(kMergeDown, c >= 2 && c <= n);
    if (c >= 2 && c <= n) {
        std::snprintf(text, sizeof text, "Merge page %d Down into page %d", c - 1, c);
        SetItemText(kMergeDown, text);
    }
}

void CPageListDlg::OnBreak() {
    if (pending_[0] || pending_[1] || pending_[2]) {
        // While a move or copy is pending, this click only cancels it and leaves the document
        // alone.
        pending_[0] = pending_[1] = pending_[2] = 0;
        UpdateButtons();
        return;
    }
    if (selTile_ <= 0 || selMode_ != 0 || selTilePage_ <= 0) return;
    const int c = current_;
    Doc_BreakPage(&work_, selTile_);
    FillList(c);
}

void CPageListDlg::OnDelete() {
    const int c = current_;
    if (c <= 0) return;
    // A survey keeps at least one page, so deleting the last remaining one is refused before any
    // question is asked.
    if (pages_ == 1) {
        pui::MessageBox(this,
                        "You asked to delete the only page in the survey which is not permitted",
                        kDeleteCaption, pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    if (c > pages_) return;
    char text[160];
    std::snprintf(text, sizeof text,
                  "You asked to delete page %d.  This will remove the page and all of its tiles.",
                  c);
    if (pui::MessageBox(this, text, kDeleteCaption, pui::kMbOkCancel | pui::kMbIconQuestion) !=
        pui::kIdOk)
        return;
    Doc_DeletePage(&work_, c);
    // The same number now belongs to the page that followed. After deleting page 5 of 5, it
    // selects the row for adding a page.
    FillList(c);
}

void CPageListDlg::OnMerge(bool down) {
    const int c = current_;
    if (down ? (c < 2 || c > pages_) : (c < 1 || c >= pages_)) return;
    Doc_MergePage(&work_, c, down ? 1 : 0);
    // Merging down removes the page above, so the joined page moves up by one: page 2 merged into
    // 3 ends as page 2.
    FillList(down ? c - 1 : c);
}

void CPageListDlg::OnPending(int which) {
    const int c = current_;
    if (c < 1 || c > pages_) return;
    // Clearing all slots first keeps the rule that only one operation can be pending.
    pending_[0] = pending_[1] = pending_[2] = 0;
    pending_[which] = c;
    UpdateButtons();
}

// Carries out the pending move or copy, or inserts an empty page when nothing is pending. The
// current page is the position to insert before, and pages_ + 1 appends at the end.
void CPageListDlg::OnInsert() {
    const int c = current_;
    if (c < 1 || c > pages_ + 1) return;
    if (const int s = pending_[kPendingMove]) {
        // The same test as in UpdateButtons: a move to its own place changes nothing.
        if (c != s && c != s + 1) Doc_MovePage(&work_, s, c);
    } else if (pending_[kPendingCopyNew] || pending_[kPendingCopySame]) {
        const int same = pending_[kPendingCopySame] ? 1 : 0;
        Doc_CopyPage(&work_, pending_[kPendingCopyNew] + pending_[kPendingCopySame], c, same);
    } else {
        Doc_InsertPage(&work_, c);
    }
    pending_[0] = pending_[1] = pending_[2] = 0;
    FillList(c);
}

void CPageListDlg::OnProperties() {
    const int c = current_;
    PAGE_LIST* l = Doc_GetPageList(&work_);
    // Page 0 and the row for adding a page have no properties; -1 to -4 are the automatic pages.
    if (!l || c == 0 || c < -4 || c > pages_) return;
    const PAGE_ENTRY* e = PageList_GetPage(l, c);
    if (!e) return;
    std::unique_ptr<CPageDlgBase> dlg;
    if (c > 0) {
        auto prop = std::make_unique<CPagePropDlg>(this);
        prop->page = c;
        prop->pageCount = pages_;
        prop->body = body_;
        dlg = std::move(prop);
    } else if (c == -1) {
        dlg = std::make_unique<CPageErrorDlg>(this);
    } else if (c == -2) {
        dlg = std::make_unique<CPagePauseDlg>(this);
    } else if (c == -3) {
        dlg = std::make_unique<CPageResumeDlg>(this);
    } else {
        dlg = std::make_unique<CPageSelRptDlg>(this);
    }
    // The page dialog edits its own copy of the entry, which goes back into the list only after
    // OK.
    dlg->entry = *e;
    dlg->doc = &work_;
    dlg->web = web_;
    if (dlg->DoModal() != pui::kIdOk) {
        // The list is refilled after a cancel too, since the page dialog was given pointers into
        // the working copy.
        FillList(c);
        return;
    }
    // The entry is looked up again instead of writing through e, in case the page list changed
    // while the dialog was open.
    if (PAGE_ENTRY* to = PageList_GetPage(Doc_GetPageList(&work_), c)) *to = dlg->entry;
    FillList(c);
}

void CPageListDlg::OnOK() {
    // The undo step is pushed before the commit so that it can hold the project as it was before
    // the page edits.
    Undo_Push(Undo_GetStack(), "Page edits");
    Proj_CommitDocEdits(App_DocList(), docIndex_, &work_, 0);
    Doc_Free(&work_);
    held_ = false;
    EndDialog(pui::kIdOk);
}

void CPageListDlg::OnCancel() {
    // The edits live only in the copy, so freeing it discards them all and the project stays as it
    // was.
    Doc_Free(&work_);
    held_ = false;
    EndDialog(pui::kIdCancel);
}

void CPageListDlg::OnHelp() {
    App_WebHelpTopic(739);
}

void CPageListDlg::OnDestroy() {
    clip_.clear();
}
