/*
 * Runs the modal question group sheet over a working group that its caller has already begun.
 * Setup gives the pages that group and chooses which of them are shown. Each page passes the
 * framework's notices to Validate, Commit or Cancel, which act for the active page alone, so a
 * notice sent to every page takes effect once. Commit takes the group away from the pages before
 * it hands the context to QGroup_SheetAccept, and the saved count decides what CGS_Run returns.
 * The label, cell and minimum-answered helpers are shared by the pages, and CGS_Install makes the
 * sheet reachable.
 */
#include "report_dialogs/qgroup_sheet.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "platform/base/runstate.h"
#include "report/edit_kinds.h"
#include "report/qgroup.h"

#include <algorithm>
#include <cstring>

namespace {

// The page an edit reopens on; it outlives the sheet.
int16_t gLastPage = 0;
[[maybe_unused]] const bool gLastPageForgets = pbase::RunState_OnForget(CGS::ForgetLast);

} // namespace

// ==== The page protocol ====

CGS_Page::CGS_Page(int templateId, int helpTopic) : PropertyPage(templateId), help_(helpTopic) {
    SetHelpTopic(helpTopic);
}

void CGS_Page::Attach(CGS* sheet, QGROUP* work) {
    sh_ = sheet;
    g_ = work;
}

bool CGS_Page::OnSetActive() {
    if (!sh_) return true;
    // A page with topic 0 leaves the topic of the page before it in place.
    if (help_) sh_->HelpTopicNow() = help_;
    if (sh_->Wizard())
        RptDlg_WizButtons(sh_, WizBack(), WizNext(), sh_->IsKindPageVisited() != 0);
    return true;
}

bool CGS_Page::OnKillActive() {
    return Store();
}

bool CGS_Page::OnApply() {
    return !sh_ || sh_->Validate(this) == 1;
}

void CGS_Page::OnOK() {
    if (sh_) sh_->Commit(this);
}

bool CGS_Page::OnWizardFinish() {
    if (!sh_) return true;
    // The page is stored first, so that the checks and the commit work on what it shows. After
    // Commit the pages have no group, so nothing may use g_ from there on.
    if (!Store() || sh_->Validate(this) != 1) return false;
    sh_->Commit(this);
    return true;
}

void CGS_Page::OnReset() {
    if (sh_) sh_->Cancel(this);
}

void CGS_Page::OnHelp() {
    const int topic = sh_ ? sh_->HelpTopicNow() : help_;
    if (topic) App_HelpTopic(topic);
}

void CGS_Page::OnDestroy() {
    // The palette was given the box's address, so the box is taken off it before the control goes.
    if (labelBox_) TextPal_Get().UnregisterEdit(&Rich(labelBox_));
    labelBox_ = 0;
}

void CGS_Page::AttachLabelBox(int id) {
    labelBox_ = id;
    Rich(id).SetLimit(kQGrpTextMax);
    TextPal_Get().RegisterEdit(&Rich(id), "", 0, 0, CTextEditDlg::kOptRptVars,
                               scaleutil::FirstLangSlot(), 0, this, true);
}

void CGS_Page::LoadLabelFromCell(const CDlgGridCntl& grid, int row, int col) {
    if (labelBox_)
        scaleutil::LoadRich(Rich(labelBox_), grid.GetCellText(row, col).substr(0, kQGrpTextMax).c_str(),
                            0);
}

// ==== The sheet ====

CGS::CGS(const std::string& caption, pui::Wnd* parent) : PropertySheet(caption, parent) {}

CGS::~CGS() {
    // The edit state belongs to QGroup_RunSheet, which ends it.
    Detach();
}

void CGS::ForgetLast() {
    gLastPage = 0;
}

// With null the pages keep their sheet but lose the group, so a page must test g_ as well as sh_.
void CGS::AttachPages(QGROUP* work) {
    CGS_Page* const pages[] = {&items, &edits, &wgts, &calc, &points, &outputs};
    for (CGS_Page* p : pages)
        p->Attach(this, work);
}

void CGS::Detach() {
    work_ = nullptr;
    AttachPages(nullptr);
}

int CGS::Setup(QGROUP_SHEET_CTX* ctx) {
    ctx_ = ctx;
    state_ = 0;
    help_ = 0;
    saved_ = 0;
    work_ = ctx ? QGroup_EditWork(ctx->set) : nullptr;
    if (!work_) return 0;
    if (ctx->mode == 1) state_ |= kWizard;
    // A copy (mode 5) stays editable even when the group has a grid. A read-only sheet gets the
    // items page and no other.
    if (ctx->mode == 2 && work_->grid > 0) state_ |= kReadOnly;
    AttachPages(work_);
    AddPage(&items);
    if (!ReadOnly()) AddPage(&edits);
    if (Wizard())
        SetWizardMode(true);
    else
        SetKindPages();
    return 1;
}

// Expects items and edits as the first two pages. A weighted group turned into a spreadsheet group
// goes from 4 pages to 2, then back to 4 with calc and outputs; a kind without pages of its own
// stays at 2.
void CGS::SetKindPages() {
    if (ReadOnly()) return;
    // The pages after Edit Items follow the group's kind.
    while (GetPageCount() > 2)
        RemovePage(GetPageCount() - 1);
    CGS_Page* first = nullptr;
    switch (QGroup_Kind(work_)) {
    case QG_KIND_POINTS:
        first = &points;
        break;
    case QG_KIND_WEIGHTED:
        first = &wgts;
        break;
    case QG_KIND_SHEET:
        first = &calc;
        break;
    default:
        return;
    }
    AddPage(first);
    AddPage(&outputs);
}

int CGS::IsKindPageVisited() const {
    switch (QGroup_Kind(work_)) {
    case QG_KIND_SCALES:
        // This kind has no page of its own, so Edit Items counts as its kind page.
        return (state_ & kSeenEdits) ? 1 : 0;
    case QG_KIND_POINTS:
        return (state_ & kSeenPoints) ? 1 : 0;
    case QG_KIND_WEIGHTED:
        return (state_ & kSeenWeights) ? 1 : 0;
    default:
        return 0;
    }
}

bool CGS::OnInitSheet() {
    if (Mode() == 2) {
        // The remembered index may come from a group with more pages: 3, left by a weighted group,
        // does not fit a group with two pages, which then opens on its first.
        if (gLastPage > 0 && gLastPage < GetPageCount()) SetStartPage(gLastPage);
    } else {
        gLastPage = 0;
    }
    if (Wizard())
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    return true;
}

// Returns 1 to let the sheet close and 0 to keep it open. Inactive pages and read-only sheets pass
// at once, and the first problem found is the one reported.
int CGS::Validate(CGS_Page* page) {
    if (!IsActive(page) || ReadOnly() || !work_ || !ctx_) return 1;
    work_->options &= ~QG_CONVERTED;
    std::string problem;
    if (!work_->name || !work_->name[0]) {
        problem = "A name is needed for the question group.";
    } else if (ctx_->items.count <= 0) {
        problem = "There are no items in this question group.";
    } else if (!(ctx_->set->flags & kRptEditNew)) {
        const int n = ctx_->set->target;
        const int at = QGroup_FindSelfRef(ctx_->list, n, &ctx_->items, 0);
        if (at > 0) {
            problem = "One or more groups refer to themselves directly or indirectly.";
            // With target 4, a result of 4 gives the plain message, while 7 adds that the loop may
            // be around nested group 7.
            if (at != n) problem += RptDlg_Fmt("  This may be happening around nested group %d.", at);
        }
    }
    if (problem.empty()) return 1;
    problem += "\r\n\r\nTo return to editing the question group to correct the problems, click "
               "Yes.  To save for editing later, click No.";
    // No accepts the group with its problem, so a stored group may lack a name or items.
    if (pui::MessageBox(this, problem, "Question Groups", pui::kMbYesNo) != pui::kIdYes) return 1;
    if (GetActivePage() != &items) SetActivePage(&items);
    return 0;
}

void CGS::Commit(CGS_Page* page) {
    if (!IsActive(page) || !ctx_) return;
    gLastPage = int16_t(GetActiveIndex());
    // A read-only sheet remembers its page but saves nothing.
    if (ReadOnly() || !ctx_->set) {
        saved_ = 0;
        return;
    }
    // The commit ends the edit state with its working group.
    Detach();
    saved_ = QGroup_SheetAccept(ctx_);
}

void CGS::Cancel(CGS_Page* page) {
    if (!IsActive(page)) return;
    gLastPage = int16_t(GetActiveIndex());
    saved_ = 0;
}

// ==== Label boxes and grid cells ====

bool CGS_TypedLabel(pui::RichCtl& box, std::string* shown) {
    // Breaks are looked for in the raw text, because the shown text has them removed: "Yes", a
    // break and "No" shows as "YesNo" and returns true.
    const std::string raw = scaleutil::ReadRich(box, 0);
    if (shown) {
        shown->clear();
        for (char c : scaleutil::PlainOf(raw.c_str(), kQGrpTextMax))
            if (c != '\r' && c != '\n') *shown += c;
    }
    return raw.find_first_of("\r\n") != std::string::npos;
}

// Blanks and control characters go, at the ends and inside.
std::string CGS_CleanLabel(std::string t) {
    if (int(t.size()) > kQGrpTextMax) t.resize(kQGrpTextMax);
    App_GetUtil()->TrimPtcCrLf(t.data(), 1);
    // The trim works in place and cannot change the string's own size, so the size is taken again
    // from the terminator.
    t.resize(std::strlen(t.c_str()));
    return t;
}

void CGS_ShadeCell(pui::GridCtl* grid, int row, int col, bool shaded) {
    if (!grid) return;
    grid->SetCellKind(row, col,
                      shaded ? pui::GridCtl::CellKind::ReadOnly : pui::GridCtl::CellKind::Edit);
    if (shaded)
        grid->SetCellColours(row, col, pui::Colour(0), scaleutil::FaceColour());
    else
        grid->ClearCellColours(row, col);
}

// ==== The minimum of answered items ====

void CGS_FillMinAnswered(pui::Control& list, const QGROUP* g, int items) {
    // Entry c stands at index c - 1. Three items give "Any one", "2 or more" and "All 3"; a single
    // item gives just "Any one", since that test comes first.
    list.ResetContent();
    for (int c = 1; c <= items; ++c) {
        if (c == 1)
            list.AddString("Any one");
        else if (c == items)
            list.AddString(RptDlg_Fmt("All %d", c));
        else
            list.AddString(RptDlg_Fmt("%d or more", c));
    }
    const int m = g ? int((g->options & QG_MIN_ANSWERED) >> 11) : 0;
    // A stored 0 or 1 selects "Any one". A stored 5 with 3 items is cut to index 2, "All 3", and
    // storing the list then writes 3.
    list.SetCurSel(m > 1 ? std::min(m, items) - 1 : 0);
}

void CGS_StoreMinAnswered(pui::Control& list, QGROUP* g) {
    // An empty list leaves the stored bits as they were.
    if (!g || list.GetCount() <= 0) return;
    const int sel = std::max(list.GetCurSel(), 0);
    g->options = (g->options & ~QG_MIN_ANSWERED) | (uint32_t(sel + 1) << 11);
}

// ==== Running the sheet ====

int CGS_Run(QGROUP_SHEET_CTX* ctx) {
    if (!ctx) return pui::kIdCancel;
    CGS sheet(ctx->caption ? ctx->caption : "", ctx->parent);
    if (sheet.Setup(ctx) != 1) return pui::kIdCancel;
    sheet.DoModal();
    // The result comes from the saved count, not from DoModal, so OK on a read-only sheet still
    // reports Cancel.
    return sheet.Saved() > 0 ? pui::kIdOk : pui::kIdCancel;
}

namespace {
int RunFromTree(pui::Wnd* parent, int mode, int n, const char* caption) {
    if (!caption || !caption[0])
        caption = mode == 2 ? "Edit Group" : mode == 5 ? "Copy Group" : "Insert Group";
    // This comes back to CGS_Run through the pointer that CGS_Install sets.
    return QGroup_RunSheet(parent, caption, mode, n);
}
} // namespace

void CGS_Install() {
    QGroup_SetSheet(CGS_Run);
    Edit_SetKindEditor(OBJ_QGROUP, RunFromTree);
}
