/*
 * Runs the question grid sheet from opening an edit set to committing it. Grid_RunSheet calls
 * Begin, which opens the set or refuses; OnInitSheet then prepares the working grid, hands it to
 * the pages and lets SyncPages choose which are shown. On OK or Finish the active page stores
 * itself, CheckOnOk tests the whole grid, and CommitEdit applies the set and ends it. Sheet and
 * pages share the working grid and tile through pointers taken from the set, so these hold only
 * until it ends. A file-level record carries scope and page over to the next edit of the same
 * grids.
 */
#include "editing/grid_sheet.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/dlg_helpers.h"
#include "appstate/objkind.h"
#include "editing/qst_sheet.h"
#include "editing/grid_sheet_util.h"
#include "editing/qst_sheet_ids.h"
#include "editing/scale_util.h"
#include "platform/base/runstate.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"
#include "tiles/tile_ref.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kNote = 4924;
constexpr int kQstLimit = 2000;
constexpr int kGroupLimit = 2000;

// What the sheet keeps from one run to the next: the grids of the last
// finished edit, the document it was made in, the page active at OK and the
// scope.
struct REMEMBERED {
    // Sized from the marks' own array, so that the memcpy in CommitEdit and the memcmp in
    // OnInitSheet cover all of it.
    uint8_t grids[sizeof(QST_EDIT_MARKS::qstMarks)] = {};
    int doc = 0;
    // 0 is the General page and also means nothing to restore, since OnInitSheet tests for a page
    // above 0.
    int page = 0;
    int scope = 0;
};
REMEMBERED gLast;
// The value is not read; its initializer is there to register the reset during static
// initialization.
[[maybe_unused]] const bool gLastForgets = pbase::RunState_OnForget([] { gLast = {}; });

QST_STORE* QStore() {
    return Qst_ProjectStore();
}
int ActiveDocNum() {
    DOC_LIST* l = App_DocList();
    return l ? l->activeDoc : 0;
}
int Depth() {
    return App_GetUtil()->ErrStat_HowMany();
}

// One non-null record is enough. A record kind missing from this test would let DropSpareEntries
// pass over a spare column that holds only that kind.
bool HasRecords(const GRID_EDIT_COL& c) {
    return c.heading || c.rptLabel || c.tail || c.clean || c.expChoices;
}

} // namespace

// ==== Page protocol ====

CQGrid_Page::CQGrid_Page(int templateId, int helpTopic)
    : PropertyPage(templateId), help_(helpTopic) {
    SetHelpTopic(helpTopic);
}

// The page borrows these pointers. CommitEdit clears only the sheet's own copies, so a page must
// not use work_ or tile_ after the commit.
void CQGrid_Page::Attach(CQGrid* sheet, GRID_EDIT_WORK* work, TILE_REF* tile) {
    sh_ = sheet;
    work_ = work;
    tile_ = tile;
}

// An inactive page passes at once, having been stored when it was left. The store comes before
// CheckOnOk so that the check sees the values just entered.
bool CQGrid_Page::OnApply() {
    if (!sh_ || !sh_->IsActive(this)) return true;
    return Store(true) && sh_->CheckOnOk(this);
}

// Makes no checks of its own; those belong to OnApply. CommitEdit ignores the call from a page
// that is not active.
void CQGrid_Page::OnOK() {
    if (sh_) sh_->CommitEdit(this);
}

// Does in one call what OnApply and OnOK share between them. A failed store or check returns
// before anything is applied.
bool CQGrid_Page::OnWizardFinish() {
    if (!sh_ || !Store(true) || !sh_->CheckOnOk(this)) return false;
    sh_->CommitEdit(this);
    return true;
}

void CQGrid_Page::OnHelp() {
    if (help_) App_HelpTopic(help_);
}

bool CQGrid_Page::Has(int item) const {
    return sh_ && sh_->Has(item);
}

// Needs an attached sheet, as sh_ is used here without a test.
void CQGrid_Page::Entered(bool next) {
    sh_->SetHelpTopicNow(help_);
    if (sh_->Flags() & CQGrid::kWizard) {
        sh_->ShowFinish(true);
        sh_->Item(pui::kIdWizNext).Show(true);
        // Finish follows kFinishOk, so once AllowFinish has run it stays enabled from page to
        // page.
        Dlg_EnableWizButtons(sh_, 1, next ? 1 : 0, (sh_->Flags() & CQGrid::kFinishOk) != 0);
    }
    sh_->PlaceButtons();
    sh_->ShowScopeNote(this);
}

DOCUMENT* CQGrid_Page::WorkDoc() const {
    return sh_ ? sh_->WorkDoc() : nullptr;
}

// ==== Sheet ====

CQGrid::CQGrid(const char* caption, pui::Wnd* parent)
    : PropertySheet(caption ? caption : "", parent) {}

// Ends a set that was not committed, as after Cancel. Spare columns are freed first, while the
// working grid still exists. The pairs outlive the commit, which reads them, and are released
// here.
CQGrid::~CQGrid() {
    if (set_) {
        DropSpareEntries();
        Qst_EditEnd(QStore(), &set_);
    }
    if (pairs_) App_GetUtil()->ShoFree(&pairs_);
}

DOCUMENT* CQGrid::WorkDoc() const {
    return workDoc_ ? Proj_GetDoc(App_DocList(), workDoc_) : nullptr;
}

bool CQGrid::Has(int item) const {
    return set_ && Edit_PropMaskTest(&set_->marks, item, 0) != 0;
}

int CQGrid::ActiveMedium() const {
    return Edit_ActiveMedium();
}

// On success the set stays open for OnInitSheet and the General page is in place; the other pages
// wait until the working grid is known. Each refusal after Qst_EditBegin succeeded has to end the
// set before returning 0.
int CQGrid::Begin(pui::Wnd* parent, int mode, int extra, int wizard) {
    insMulti_.reset();
    set_ = nullptr;
    workDoc_ = 0;
    scope_ = avail_ = 0;
    pairs_ = nullptr;
    help_ = 0;
    note_.clear();
    mode_ = mode;
    flags_ =
        uint16_t((flags_ & ~(kExtra | kWizard)) | (extra ? kExtra : 0) | (wizard ? kWizard : 0));
    QST_STORE* s = QStore();
    // The error depth is taken before the attempt, so that the cleanup after a failure starts from
    // the level the caller had.
    const int before = Depth();
    // Qst_EditBegin gets the address of a copy; mode_ and the tests below keep the caller's mode.
    int m = mode, newQst = 0;
    if (!s || !Qst_EditBegin(s, &set_, &m, extra, &newQst, QST_EDIT_KIND_GRID, &avail_, &pairs_)) {
        scaleutil::DropErrors(before);
        pui::MessageBox(parent, "Tiles selected did not have any common properties to edit.",
                        "Question Grid Edit", pui::kMbOk);
        return 0;
    }
    // Only an insert or a copy adds a tile and a report group, so an edit skips both limits. With
    // 1999 groups the grid still goes in; with 2000 it is refused.
    if (mode != 2) {
        DOCUMENT* d = Proj_GetDoc(App_DocList(), ActiveDocNum());
        if (d && App_CheckObjLimit(parent, OBJ_QSTNR_TILE, d, nullptr)) {
            Qst_EditEnd(s, &set_);
            return 0;
        }
        const QGROUP_LIST* groups = QGroup_ProjectList();
        if (groups && groups->count >= kGroupLimit) {
            pui::MessageBox(parent,
                            "Cannot insert a question grid because there is no more room for its "
                            "matching automatic report question group.",
                            "Insert Grid", pui::kMbOk | pui::kMbIconWarning);
            Qst_EditEnd(s, &set_);
            return 0;
        }
    }
    AddPage(&general);
    SetWizardMode(wizard != 0);
    return 1;
}

bool CQGrid::OnInitSheet() {
    flags_ &= ~kFinishOk;
    // The last scope and page return only when the same grids are edited in the same document. The
    // mask with avail_ drops scope bits this selection does not offer. Otherwise the page is
    // cleared so that the start page below stays the default.
    if (mode_ == 2 && ActiveDocNum() == gLast.doc && gLast.page > 0 &&
        std::memcmp(set_->marks.qstMarks, gLast.grids, sizeof gLast.grids) == 0)
        scope_ = uint16_t(avail_ & gLast.scope);
    else
        gLast.page = 0;
    // The scope must be settled before this call, which also fills workDoc_; WorkDoc finds nothing
    // until then.
    Qst_EditPrepWork(QStore(), set_, mode_, &workDoc_, QST_EDIT_KIND_GRID, avail_, scope_, pairs_);
    DOCUMENT* d = WorkDoc();
    curLang_ = docLang_ = d ? d->language : 0;
    const bool web = d && d->qstnr && d->qstnr->web;
    const bool kiosk = d && d->qstnr && d->qstnr->kiosk;
    flags_ = uint16_t((flags_ & ~(kWeb | kKiosk)) | (web ? kWeb : 0) | (kiosk ? kKiosk : 0));
    work_ = set_ && set_->editKind == QST_EDIT_KIND_GRID ? static_cast<GRID_EDIT_WORK*>(set_->work)
                                                         : nullptr;
    tile_ = set_ ? set_->tile : nullptr;
    // Pages are attached before SyncPages, which asks the advanced ones whether they are offered.
    for (CQGrid_Page* p : std::initializer_list<CQGrid_Page*>{&general, &quick, &rows, &cols,
                                                              &entries, &layout, &labels, &others})
        p->Attach(this, work_, tile_);
    MarkScaleColumns();
    // A grid the Quick Set page cannot show is edited on the advanced pages
    // only (the General page disables the normal setup for it).
    if (work_ && !CanQuickSet()) work_->flags |= kAdvanced;
    SyncPages();
    // Tested after SyncPages because the page count depends on the setup; a remembered page 5 is
    // ignored when only two pages exist.
    if (gLast.page > 0 && gLast.page < GetPageCount()) SetStartPage(gLast.page);
    if (flags_ & kWizard)
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    return true;
}

// Brings the page set in line with the kAdvanced flag. It may be called again after the flag
// changes, and does nothing when the pages already fit.
void CQGrid::SyncPages() {
    if (!work_) return;
    const bool advanced = (work_->flags & kAdvanced) != 0;
    const bool transposed = tile_ && tile_->grid && (tile_->grid->gridWord & 4);
    int n = GetPageCount();
    // The normal setup has exactly two pages, General and Quick Set. More than two without the
    // flag, or exactly two with it, means the other setup is showing, so everything after General
    // is removed, last page first.
    if (!transposed && ((!advanced && n > 2) || (advanced && n == 2))) {
        while (n > 1)
            RemovePage(--n);
    }
    // Pages are added only when General stands alone; any other count means a set is already in
    // place.
    if (GetPageCount() != 1) return;
    if (!advanced) {
        AddPage(&quick);
        return;
    }
    // The Others page is offered only while the grid has Other rows.
    for (CQGrid_Page* p : {static_cast<CQGrid_Page*>(&rows), static_cast<CQGrid_Page*>(&others),
                           static_cast<CQGrid_Page*>(&cols), static_cast<CQGrid_Page*>(&entries),
                           static_cast<CQGrid_Page*>(&layout), static_cast<CQGrid_Page*>(&labels)})
        if (p->Offered()) AddPage(p);
}

// The Quick Set page can show one blank entry at the head of each axis followed by plain items. Up
// to three column entries therefore means at most two scale columns. Hidden entries, other kinds
// and labels with line breaks rule it out.
bool CQGrid::CanQuickSet() const {
    const GRID_EDIT_WORK* w = work_;
    if (!WorkDoc() || !w || w->colCount < 1 || w->colCount > 3 || w->rowCount < 1) return false;
    const LANG_TABLE* table = Lang_ProjectTable();
    for (int i = 0; i < w->rowCount; ++i) {
        const GRID_EDIT_ROW& r = w->rows[i];
        if (r.flags & GRID_WORK_HIDDEN) return false;
        if (Lang_TextHasBreaks(table, r.label) || Lang_TextHasBreaks(table, r.rptLabel))
            return false;
        const int kind = int(r.flags & GRID_WORK_KIND);
        if (kind != (i == 0 ? GRID_WORK_BLANK : GRID_WORK_ITEM)) return false;
    }
    for (int i = 0; i < w->colCount; ++i) {
        const GRID_EDIT_COL& c = w->cols[i];
        if (c.flags & GRID_WORK_HIDDEN) return false;
        if (Lang_TextHasBreaks(table, c.heading) || Lang_TextHasBreaks(table, c.rptLabel))
            return false;
        const int kind = int(c.flags & GRID_WORK_KIND);
        if (kind != (i == 0 ? GRID_WORK_BLANK : GRID_WORK_ITEM)) return false;
    }
    return true;
}

void CQGrid::CheckQstRoom(std::string* message) const {
    const GRID_EDIT_WORK* w = work_;
    if (!w || !message) return;
    // The balance of an axis: its new entries less the old ones no entry
    // refers to any more.
    auto balance = [](const auto* entries, int count, int old) {
        // Slot 0 is unused, so old numbers 1 to old index directly. With old = 3 and entries
        // numbered 1, 3, 0 and 0, two are new and number 2 is gone, giving a balance of 1.
        std::vector<bool> used(size_t(old > 0 ? old : 0) + 1, false);
        int added = 0;
        for (int i = 0; i < count; ++i) {
            if ((entries[i].flags & GRID_WORK_KIND) != GRID_WORK_ITEM) continue;
            const int at = entries[i].oldNum;
            if (at == 0)
                ++added;
            else if (at >= 1 && at <= old)
                used[size_t(at)] = true;
        }
        for (int k = 1; k <= old; ++k)
            if (!used[size_t(k)]) --added;
        return added;
    };
    const int r = w->gridRows, c = w->gridCols;
    const int dr = balance(w->rows, w->rowCount, r);
    const int dc = balance(w->cols, w->colCount, c);
    // This equals the new product less the old one. A 3 by 2 grid gaining one row and one column
    // gives 1 * 3 + 1 * (2 + 1) = 6, which is 4 * 3 - 3 * 2.
    const int added = dc * r + dr * (c + dc);
    // A grid that grows on neither axis is not refused, even if the project is already over the
    // limit.
    if ((dr > 0 || dc > 0) && added + Qst_Count(QStore()) > kQstLimit) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "This grid definition requires adding %d questions which will exceed the "
                      "maximum %d questions allowed",
                      added, kQstLimit);
        *message = text;
    }
}

// The note is a snapshot of the scope; ChangeScope does not refresh it.
void CQGrid::FormatScopeNote() {
    note_ = Edit_ScopeNote(avail_, scope_, "grid(s)", "General");
    if (note_.size() > 143) note_.resize(143);
}

// Pages without the note control are left alone, and an empty note hides the control.
void CQGrid::ShowScopeNote(pui::Dialog* page) {
    if (!page || !page->FindItem(kNote)) return;
    page->ShowItem(kNote, !note_.empty());
    if (!note_.empty()) page->SetItemText(kNote, note_);
}

// Returns 1 to let the commit go on, 0 after a message or a cancelled dialog. An inactive page
// gets 1, so the checks run once, for the active page.
int CQGrid::CheckOnOk(CQGrid_Page* page) {
    if (!IsActive(page)) return 1;
    // Finishing on another page: the Quick Set page's own finishing checks
    // (a labelled row, a scale for each column) still hold.
    if (page != &quick && GetPageIndex(&quick) >= 0 && quick.Exists() && !quick.Store(true)) {
        SetActivePage(&quick);
        return 0;
    }
    // Whichever pages were shown (a Finish on the General page stores none
    // of them), no grid without a question row or a scale column goes in.
    if (const int lacks = Grid_EditWorkLacks(set_)) {
        gridsheet::Warn(this, lacks == 1 ? gridsheet::kNoRowsText : gridsheet::kNoColsText);
        return 0;
    }
    if (tile_) {
        Grid_TileSetOptFlagA(tile_, 1);
        Grid_TileSetNoExtraQst(tile_, 1);
    }
    for (int i = 0; work_ && i < work_->colCount; ++i)
        if (qsheet::IsBoxWithOther(qsheet::ScaleRcd(work_->cols[i].scale))) {
            pui::MessageBox(this,
                            "Scales with other blanks are not supported in grids.\r\nUse a "
                            "separate written answer question below the grid.",
                            "Question Grid", pui::kMbOk);
            return 0;
        }
    insMulti_ = std::make_unique<CInsMultiQ>(this);
    // The dialog appears only when Prepare asks for it, and cancelling it keeps the sheet open.
    // The object is kept because CommitEdit takes its rules.
    if (insMulti_->Prepare(set_, mode_, workDoc_) && insMulti_->DoModal() != pui::kIdOk) return 0;
    return 1;
}

// committed_ guards against a second commit of the same sheet.
void CQGrid::CommitEdit(CQGrid_Page* page) {
    if (!IsActive(page) || committed_ || !set_) return;
    committed_ = true;
    // The marks are copied now because the set that holds them ends below.
    std::memcpy(gLast.grids, set_->marks.qstMarks, sizeof gLast.grids);
    gLast.doc = ActiveDocNum();
    gLast.page = GetActiveIndex();
    gLast.scope = scope_;
    Undo_Push(Undo_GetStack(), mode_ == 1 ? "Grid Insert" : mode_ == 2 ? "Grid Edit" : "Grid Copy");
    DropSpareEntries();
    QST_INSERT_RULES none{};
    Qst_EditApply(QStore(), set_, scope_, pairs_, insMulti_ ? &insMulti_->Rules() : &none, 0, 0);
    Qst_EditEnd(QStore(), &set_);
    // Both pointed into the set just ended; a null work_ also turns later SyncPages and
    // DropSpareEntries calls into no-ops.
    work_ = nullptr;
    tile_ = nullptr;
    Proj_SetChanged(1);
}

// The new scope is stored first because the preparation reads it. Spare columns are freed before
// the grid is prepared again, and the scale flags are set again afterwards.
void CQGrid::ChangeScope(int scope) {
    if (scope == scope_ || !set_) return;
    scope_ = uint16_t(scope);
    DropSpareEntries();
    Qst_EditPrepWork(QStore(), set_, mode_, &workDoc_, QST_EDIT_KIND_GRID, avail_, scope_, pairs_);
    MarkScaleColumns();
}

// Entry 0 is skipped, and a column with no scale yet stays unmarked.
void CQGrid::MarkScaleColumns() {
    for (int i = 1; work_ && i < work_->colCount; ++i) {
        GRID_EDIT_COL& c = work_->cols[i];
        if ((c.flags & GRID_WORK_KIND) == GRID_WORK_ITEM && c.scale > 0) c.flags |= kColScaleSet;
    }
}

void CQGrid::PlaceButtons() {
    Sheet_PlaceButtons(this, (flags_ & kWizard) != 0);
}

void CQGrid::AllowFinish() {
    if (!(flags_ & kWizard)) return;
    flags_ |= kFinishOk;
    Item(pui::kIdWizFinish).Enable(true);
}

// The scan runs from the column count to the array's end, with a negative count read as 0.
// Clearing a freed entry keeps its old pointers from being freed again.
void CQGrid::DropSpareEntries() {
    if (!work_) return;
    for (int i = work_->colCount < 0 ? 0 : work_->colCount; i < kGridEditMax; ++i)
        if (HasRecords(work_->cols[i])) {
            Grid_FreeEditCol(&work_->cols[i]);
            std::memset(static_cast<void*>(&work_->cols[i]), 0, sizeof work_->cols[i]);
        }
}

// A refusal returns before the update and undo group are opened, so their begin and end calls stay
// paired. The sheet's destructor runs after both are closed.
void Grid_RunSheet(pui::Wnd* parent, const char* caption, int mode, int extra, int wizard) {
    CQGrid sheet(caption, parent);
    if (!sheet.Begin(parent, mode, extra, wizard)) return;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    // A scale or text style changed from the sheet and the sheet's OK: one
    // step to undo.
    Undo_BeginGroup(Undo_GetStack(), mode == 1   ? "Grid Insert"
                                     : mode == 2 ? "Grid Edit"
                                                 : "Grid Copy");
    sheet.DoModal();
    Undo_EndGroup(Undo_GetStack());
    Proj_EndUpdate(l, level, parent, 1);
}
