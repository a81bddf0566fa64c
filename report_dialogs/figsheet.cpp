/*
 * Runs the modal sheet that inserts or edits one report figure, and gives its pages their common
 * behaviour. Fig_RunSheet calls Setup, which must return 1 before the sheet is shown: it opens the
 * edit set, applies a preset type and picks the pages. The pages then reach the working figure
 * through the sheet, with Load on activation and Store on leaving, and OK or Finish ends in
 * Commit. The destructor ends the edit set whether or not it was committed. The remembered page
 * index is file-wide, so it carries over from one sheet to the next.
 */
#include "report_dialogs/figsheet.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "appstate/objkind.h"
#include "platform/base/runstate.h"
#include "project/docops.h"
#include "project/undo.h"
#include "render/page_paint.h"
#include "report/banner.h"
#include "report/fig_vocab.h"
#include "report_dialogs/rptdlg_util.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_list.h"

#include <iterator>
#include <vector>

namespace {

// The page an edit reopens on; it outlives the sheet.
int gLastPage = 0;
// Initialising this constant registers ForgetPage as a callback at static initialisation; the
// value itself is not read.
[[maybe_unused]] const bool gLastPageForgets = pbase::RunState_OnForget(CFigDlg::ForgetPage);

// Rows are found by type - 1, so their order must follow the figure type numbers.
struct TYPE_PAGES {
    const char* title;
    // A full list of five has no -1, so a reader must also stop at five. A shorter list needs its
    // -1, because the elements left out become 0, which is FIGPG_GENERAL.
    int pages[5]; // after General; -1 ends
};

// Line graphs take their pages from the line mode (see PagesOf).
const TYPE_PAGES kTypePages[] = {
    {"Text Figure",
     {FIGPG_FOR_QGS, FIGPG_STAT_TBL_TXT, FIGPG_CROSSBY, FIGPG_LAYOUT_TXT, FIGPG_CAPTION}},
    {"Table Figure",
     {FIGPG_FOR_QGS, FIGPG_STAT_TBL_TXT, FIGPG_CROSSBY, FIGPG_LAYOUT_TBL, FIGPG_CAPTION}},
    {"Table+Bar Figure",
     {FIGPG_FOR_QGS, FIGPG_STAT_TBLBAR, FIGPG_CROSSBY, FIGPG_LAYOUT_TBLBAR, FIGPG_CAPTION}},
    {"Bar Graph Figure",
     {FIGPG_FOR_QGS, FIGPG_STAT_BAR, FIGPG_CROSSBY, FIGPG_LAYOUT_BAR, FIGPG_CAPTION}},
    {"Line Graph Figure", {-1}},
    {"Pie Chart Figure", {FIGPG_FOR_QGS, FIGPG_CROSSBY, FIGPG_LAYOUT_PIE, FIGPG_CAPTION, -1}},
    {"Stacked Bar Figure", {FIGPG_FOR_QGS, FIGPG_CROSSBY, FIGPG_LAYOUT_STK, FIGPG_CAPTION, -1}},
    {"Compare Groups Figure", {FIGPG_FOR_CMPGRP, FIGPG_LAYOUT_CMP, FIGPG_CAPTION, -1}},
    {"Data Table Figure", {FIGPG_FOR_INDIV, FIGPG_LAYOUT_INDIV, FIGPG_CAPTION, -1}},
};

const int kLineGroupPages[] = {FIGPG_FOR_LINECG, FIGPG_LAYOUT_LINE, FIGPG_CAPTION, -1};
// The -1 is essential in both line lists: SwitchLineMode walks them with no count limit.
const int kLineXtabPages[] = {FIGPG_FOR_LINEXTB, FIGPG_CROSSBY, FIGPG_LAYOUT_LINE, FIGPG_CAPTION,
                              -1};

// The page kinds after General of a type (null for none); at most 5.
const int* PagesOf(int type, const FIGURE* f) {
    // Without a figure, the crosstab list is the default.
    if (type == FIG_TYPE_LINE)
        return f && (f->flags & FIG_LINE_GROUPS) ? kLineGroupPages : kLineXtabPages;
    // Type 0, no type chosen yet, ends here, and the sheet then holds General alone.
    if (type < 1 || type > int(std::size(kTypePages))) return nullptr;
    return kTypePages[type - 1].pages;
}

} // namespace

// ==== The page protocol ====

CFigPage::CFigPage(int templateId) : PropertyPage(templateId) {}

// Looked up on each call instead of being kept, so a page gets the figure the sheet holds at that
// moment.
FIGURE* CFigPage::Fig() const {
    return sh_ ? sh_->Work() : nullptr;
}

TILE_REF* CFigPage::Tile() const {
    return sh_ ? sh_->WorkTile() : nullptr;
}

int CFigPage::FigType() const {
    const FIGURE* f = Fig();
    return f ? f->type : 0;
}

bool CFigPage::OnSetActive() {
    if (!sh_) return true;
    // Must come before the wizard buttons are set, since they read this flag. It stays set until
    // the next Setup, so going Back leaves Finish available.
    if (OpensFinish()) sh_->Flags() |= CFigDlg::kCanFinish;
    sh_->HelpContext() = HelpFor(FigType());
    if (sh_->Wizard()) {
        // Where the pages that open Finish are not built, the last page after
        // General does.
        const int at = sh_->GetPageIndex(this);
        // With General and one more page, index 1 of 2 is the last. The test at > 0 stops General
        // from counting as last when it stands alone.
        const bool last = at > 0 && at == sh_->GetPageCount() - 1;
        if (last) sh_->Flags() |= CFigDlg::kCanFinish;
        RptDlg_WizButtons(sh_, WizBack(), WizNext() && !last,
                          (sh_->Flags() & CFigDlg::kCanFinish) != 0);
    }
    Load();
    return true;
}

bool CFigPage::OnKillActive() {
    return Store();
}

bool CFigPage::OnApply() {
    if (sh_) sh_->CheckTypeChosen(this);
    return true;
}

void CFigPage::OnOK() {
    if (sh_) sh_->Commit(this);
}

void CFigPage::OnReset() {
    if (sh_) sh_->RememberPage(this);
}

bool CFigPage::OnWizardFinish() {
    // Store runs first so that the last page's controls are in the working figure before the
    // commit; a refusal leaves everything uncommitted.
    if (!Store()) return false;
    if (sh_) {
        sh_->CheckTypeChosen(this);
        sh_->Commit(this);
    }
    return true;
}

void CFigPage::OnHelp() {
    const int topic = sh_ ? sh_->HelpContext() : HelpFor(FigType());
    if (topic) App_HelpTopic(topic);
}

// ==== The sheet ====

CFigDlg::CFigDlg(pui::Wnd* parent) : PropertySheet("Figure Definition", parent) {
    for (int i = 0; i < FIGPG_COUNT; ++i)
        if (kFigPageFactories[i]) {
            // All page objects are made up front and live as long as the sheet; AddPage and
            // RemovePage only change which of them are shown.
            pages_[i] = kFigPageFactories[i]();
            if (pages_[i]) pages_[i]->Attach(this);
        }
}

CFigDlg::~CFigDlg() {
    // Pages go before the edit set they point into.
    while (GetPageCount() > 0)
        RemovePage(GetPageCount() - 1);
    EndAll();
}

int CFigDlg::RememberedPage() {
    return gLastPage;
}

void CFigDlg::ForgetPage() {
    gLastPage = 0;
}

CFigPage* CFigDlg::Page(int slot) const {
    return slot >= 0 && slot < FIGPG_COUNT ? pages_[slot].get() : nullptr;
}

TILE_REF* CFigDlg::WorkTile() const {
    return set_ ? set_->tile : nullptr;
}

int CFigDlg::WorkType() const {
    const FIGURE* f = Work();
    return f ? f->type : 0;
}

void CFigDlg::AddSlot(int slot) {
    if (CFigPage* p = Page(slot)) AddPage(p);
}

int CFigDlg::Setup(pui::Wnd* parent, int mode, int type, int wizard) {
    flags_ &= uint16_t(~(kCanFinish | kLayoutWidths));
    // Ends an earlier edit set and frees the type caches, so Setup can run again on the same
    // object.
    EndAll();
    doc_ = nullptr;
    swapped_ = 0;
    help_ = 0;
    committed_ = false;
    mode_ = mode;
    if (wizard) flags_ |= kWizard;

    FIG_LIST* list = Fig_ProjectList();
    // mode_ is passed by address and may come back changed, so the code below tests mode_ and not
    // the argument.
    if (list) Fig_BeginEdit(list, &set_, &mode_, 0, 0, &swapped_);
    if (!set_ || !Work()) {
        // A set without a working figure still has to be ended.
        if (set_) Fig_EndEdit(list, &set_);
        pui::MessageBox(parent, "Tiles selected did not have any common properties to edit.",
                        "Figure Edit", pui::kMbOk);
        return 0;
    }
    doc_ = Proj_GetActiveDoc(App_DocList());
    // An insert adds both a figure and a tile, so both limits are checked; an edit (mode 2) adds
    // neither.
    if (mode_ != 2 && (App_CheckObjLimit(parent, kObjKindFigure, nullptr, nullptr) ||
                       App_CheckObjLimit(parent, OBJ_RPT_TILE, doc_, nullptr))) {
        Fig_EndEdit(list, &set_);
        return 0;
    }
    AddSlot(FIGPG_GENERAL);
    // Applied before WorkType is read, so that the pages follow the preset type.
    if (mode_ != 2 && type >= 1 && type <= 9) ChangeType(type);
    if (const int t = WorkType()) {
        SetPagesForType(t);
        int start = 1;
        if (mode_ == 2) {
            // A remembered page 3 opens again in a sheet of six pages, but in a sheet of three
            // (indexes 0 to 2) the start stays 1.
            if (gLastPage > 0 && gLastPage < GetPageCount()) start = gLastPage;
        } else {
            gLastPage = 0;
        }
        // If no page besides General was added, the count is 1 and the start drops to 0.
        SetStartPage(std::min(start, GetPageCount() - 1));
    }
    ConvertGroupXtab();
    SetWizardMode(Wizard());
    return 1;
}

// A Bar Graph crosstabbed by a question group is edited as a bar figure for
// that group: the group moves into the figure's own item and the banner
// keeps only its form select.
void CFigDlg::ConvertGroupXtab() {
    // Bars that show exactly the percents are left alone and keep their group in the banner.
    FIGURE* f = Work();
    if (!f || f->type != FIG_TYPE_BAR || !Fig_IsGroupAsXtab(f) ||
        f->item.stat.stats == FIG_SHOW_PERCENTS)
        return;
    BANNER* b = f->ownBanner;
    BANNER_ITEM* bi = &b->items[0];
    f->item.item = bi->part1;
    f->item.rescale = bi->rescale1;
    f->item.bins = bi->bins1;
    // The group now belongs to the figure's item, so it is cleared here; otherwise it would be
    // held twice.
    bi->part1 = ITEM_REF{};
    bi->rescale1 = 0;
    bi->bins1 = BIN_SORT{};
    const uint32_t show = (b->flags & BANNER_WHOLE_GROUP) ? 1u : 2u;
    // The old setting is cleared before the new one goes in: a whole group gives 1 << 7 = 128,
    // otherwise 2 << 7 = 256.
    f->item.flags = (f->item.flags & ~FIGITEM_GROUP_AS) | (show << 7);
    // With a form select left, the banner item becomes a filter; without one the banner has no
    // more use and is freed.
    if (bi->formSel) {
        bi->flags = (bi->flags & ~BNI_KIND) | BANNER_KIND_FILTER;
    } else {
        BANNER* own = f->ownBanner;
        Banner_Free(&own);
        f->ownBanner = nullptr;
    }
}

bool CFigDlg::OnInitSheet() {
    curNum_ = 0;
    cur_ = nullptr;
    curScale_ = 0;
    FreeSavedStubs();
    const int t = WorkType();
    if (t >= 1 && t <= int(std::size(kTypePages))) SetText(kTypePages[t - 1].title);
    if (Wizard())
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    return true;
}

void CFigDlg::SetPagesForType(int type) {
    const int* pages = PagesOf(type, Work());
    std::vector<pui::PropertyPage*> want{Page(FIGPG_GENERAL)};
    for (int i = 0; pages && i < 5 && pages[i] >= 0; ++i)
        if (CFigPage* p = Page(pages[i])) want.push_back(p);
    // The sheet that already holds these pages keeps them (and its active
    // page).
    bool same = GetPageCount() == int(want.size());
    for (int i = 0; same && i < GetPageCount(); ++i)
        same = GetPage(i) == want[size_t(i)];
    if (!same) {
        // General at index 0 is never removed, so a type change made there does not take away the
        // page that is running.
        while (GetPageCount() > 1)
            RemovePage(GetPageCount() - 1);
        for (size_t i = 1; i < want.size(); ++i)
            AddPage(want[i]);
    }
    // A non-null list also proves that type is a valid row number.
    if (pages) SetText(kTypePages[type - 1].title);
}

void CFigDlg::SwitchLineMode() {
    if (!Wizard()) {
        SetPagesForType(FIG_TYPE_LINE);
        SetActivePage(1);
        return;
    }
    // The wizard starts again at the new mode's first page, without General.
    std::vector<CFigPage*> want;
    for (const int* k = PagesOf(FIG_TYPE_LINE, Work()); *k >= 0; ++k)
        if (CFigPage* p = Page(*k)) want.push_back(p);
    if (want.empty()) return;
    // The active page (the "For" page that asked) stays until the first new
    // page has taken over from it.
    pui::PropertyPage* keep = GetActivePage();
    for (int i = GetPageCount() - 1; i >= 0; --i)
        if (GetPage(i) != keep) RemovePage(i);
    for (CFigPage* p : want)
        if (p != keep) AddPage(p);
    // The asking page is already first, and the others were added behind it in order.
    if (keep == want[0]) return;
    if (!SetActivePage(want[0])) return;
    // From [old, A, B] this leaves [A]; B is then added again behind it, which gives the list its
    // proper order.
    while (GetPageCount() > 1)
        RemovePage(GetPage(0) == want[0] ? 1 : 0);
    for (size_t i = 1; i < want.size(); ++i)
        AddPage(want[i]);
}

// The number is kept even when it selects nothing: item 3 of 2 stubs gives curNum_ 3, a null cur_
// and scale 0.
void CFigDlg::SelectItem(int n, int stubs) {
    FIGURE* f = Work();
    cur_ = nullptr;
    if (f) {
        if (!stubs)
            cur_ = &f->item;
        else if (f->stubs && n >= 1 && n <= f->stubs->count)
            cur_ = &f->stubs->items[n - 1];
    }
    curNum_ = int16_t(n);
    curScale_ = cur_ ? int16_t(Qst_GetRefScale(cur_->item)) : 0;
}

int CFigDlg::ChangeType(int type) {
    if (!set_) return 0;
    if (!Fig_ChangeEditType(Fig_ProjectList(), set_, type, figCache_, tileCache_)) return 0;
    FreeSavedStubs();
    flags_ &= uint16_t(~kLayoutWidths);
    // cur_ points into the working figure, so it must not outlive a change of type.
    cur_ = nullptr;
    curNum_ = 0;
    curScale_ = 0;
    return 1;
}

void CFigDlg::FreeSavedStubs() {
    if (savedStubs_) Fig_FreeItemList(&savedStubs_);
    savedStubs_ = nullptr;
}

void CFigDlg::CheckTypeChosen(CFigPage* page) {
    if (!IsActive(page)) return;
    if (WorkType() == 0)
        pui::MessageBox(this, "Need to chose a figure type.", "Figure Edit", pui::kMbOk);
}

void CFigDlg::Commit(CFigPage* page) {
    // committed_ turns a repeated notice into a no-op, which keeps the edit to one undo step.
    if (!IsActive(page) || !set_ || committed_) return;
    // After a wizard the next edit opens on the first page after General.
    gLastPage = Wizard() ? 1 : GetActiveIndex();
    Undo_Push(Undo_GetStack(), mode_ == 1 ? "Figure Insert" : "Figure Edit");
    Fig_CommitEdit(Fig_ProjectList(), set_, swapped_);
    committed_ = true;
}

void CFigDlg::RememberPage(CFigPage* page) {
    if (IsActive(page)) gLastPage = GetActiveIndex();
}

void CFigDlg::EndAll() {
    // Safe to repeat: the set is ended only if there is one, and the pointers are cleared
    // afterwards.
    if (set_) Fig_EndEdit(Fig_ProjectList(), &set_);
    set_ = nullptr;
    FreeSavedStubs();
    Fig_FreeTypeFigures(figCache_);
    Fig_FreeTypeTiles(tileCache_);
    cur_ = nullptr;
}

void Fig_RunSheet(pui::Wnd* parent, int mode, int type, int wizard) {
    CFigDlg sheet(nullptr);
    if (sheet.Setup(parent, mode, type, wizard) != 1) return;
    DOC_LIST* docs = App_DocList();
    // Opened only after Setup succeeds, so a refused set-up has no update to close. The level
    // returned here must go back to Proj_EndUpdate.
    const int level = Proj_BeginUpdate(docs);
    sheet.DoModal();
    Proj_EndUpdate(docs, level, parent, 1);
}
