/*
 * Runs the property sheet or wizard in which a rescale is inserted, edited or copied.
 * Rescale_RunSheet settles the mode and source scale, then PrepareEdit opens an edit set and hands
 * its working record to the pages, which share it along with the sheet's rows and outputs. Leaving
 * a page moves its edits into that shared state. On OK or Finish, CheckAndStore must succeed
 * before Commit writes the set to the project's list; otherwise the sheet's destructor discards
 * it. Two file-level variables carry the last rescale and page from one sheet to the next.
 */
#include "report_dialogs/rescale_sheet.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/docwnd.h"
#include "appstate/objkind.h"
#include "platform/base/runstate.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/edit_kinds.h"
#include "report/rescale.h"
#include "report/rpt_edit.h"
#include "report_dialogs/rescale_dlg.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace {

// What outlives one sheet: the rescale last edited and the page that was
// active when a sheet last closed.
int16_t gLastRescale = 0;
int16_t gLastPage = 0;
// Exists for its initializer, which registers ForgetLast during static initialization.
[[maybe_unused]] const bool gLastForgets = pbase::RunState_OnForget(CRsDlg::ForgetLast);

const SCALE_LIST* Scales() {
    QST_STORE* s = Qst_ProjectStore();
    return s ? s->scales : nullptr;
}

int ScaleCount() {
    const SCALE_LIST* l = Scales();
    return l ? l->count : 0;
}

int RescaleCount() {
    RESCALE_LIST* l = Rescale_ProjectList();
    return l ? l->count : 0;
}

} // namespace

// ==== The page protocol ====

CRsDlg_Page::CRsDlg_Page(int templateId, int helpTopic)
    : PropertyPage(templateId), help_(helpTopic) {
    SetHelpTopic(helpTopic);
}

// The page borrows both pointers. Commit attaches a null record once the working one is freed, so
// page code has to allow for rs_ being null.
void CRsDlg_Page::Attach(CRsDlg* sheet, RESCALE* work) {
    sh_ = sheet;
    rs_ = work;
}

// Finish becomes available when the outputs page is first shown and stays so for the rest of the
// sheet, even after going Back. PrepareEdit resets it.
void CRsDlg_Page::WizButtons() {
    if (!sh_ || !sh_->Wizard()) return;
    switch (PageRole()) {
    case Role::Raw:
        RptDlg_WizButtons(sh_, false, true, sh_->FinishAllowed());
        break;
    case Role::Mapping:
        // Back leads to the raw-input page of written, number and date
        // rescales; a rating range has none before this page.
        RptDlg_WizButtons(sh_, rs_ && rs_->source < 0 && rs_->source >= RESCALE_SRC_DATETIME, true,
                          sh_->FinishAllowed());
        break;
    case Role::Outputs:
        sh_->FinishAllowed() = true;
        RptDlg_WizButtons(sh_, true, false, true);
        break;
    }
}

bool CRsDlg_Page::OnSetActive() {
    if (sh_) sh_->HelpTopicNow() = help_;
    WizButtons();
    return true;
}

bool CRsDlg_Page::OnKillActive() {
    // A failed check may have asked this page to stay. TakeStay clears the request as it answers,
    // so just one attempt to leave is refused.
    if (sh_ && sh_->TakeStay(this)) return false;
    switch (PageRole()) {
    case Role::Raw:
        return Rebuild();
    case Role::Outputs:
        // The result is ignored here, so unfinished outputs do not stop the user from changing
        // pages. OnApply and OnWizardFinish pass true and do stop on failure.
        StoreOutputs(false);
        return true;
    default:
        return true;
    }
}

// The page's own edits must reach the shared rows and outputs first, because CheckAndStore
// examines those and not the controls.
bool CRsDlg_Page::OnApply() {
    if (!sh_) return true;
    if (PageRole() == Role::Raw && !Rebuild()) return false;
    if (PageRole() == Role::Outputs && !StoreOutputs(true)) return false;
    return sh_->CheckAndStore(this) == 1;
}

void CRsDlg_Page::OnOK() {
    if (sh_) sh_->Commit(this);
}

// Finish does in one call what OK splits between OnApply and OnOK: store the page, check the whole
// sheet, then commit. Returning false keeps the wizard open.
bool CRsDlg_Page::OnWizardFinish() {
    if (!sh_) return true;
    if (PageRole() == Role::Raw) {
        if (!Rebuild()) return false;
        FreeRaw();
    }
    if (PageRole() == Role::Outputs && !StoreOutputs(true)) return false;
    if (sh_->CheckAndStore(this) != 1) return false;
    sh_->Commit(this);
    return true;
}

void CRsDlg_Page::OnReset() {
    // Only the active page acts, so the sheet is cancelled once however many pages receive the
    // reset.
    if (!sh_ || !sh_->IsActive(this)) return;
    FreeRaw();
    sh_->Cancel(this);
}

void CRsDlg_Page::OnHelp() {
    App_HelpTopic(sh_ ? sh_->HelpTopicNow() : help_);
}

void CRsDlg_Page::Note(const char* text) {
    RptDlg_Note(this, "Rescale", text);
}

// ==== The sheet ====

CRsDlg::CRsDlg(const std::string& caption, pui::Wnd* parent) : PropertySheet(caption, parent) {}

CRsDlg::~CRsDlg() {
    FreeWork();
}

// work_ points into the edit set, so the two are cleared together. After a commit set_ is already
// null and only the lists are left to empty.
void CRsDlg::FreeWork() {
    if (set_) Rescale_EndEdit(&set_);
    set_ = nullptr;
    work_ = nullptr;
    rows.clear();
    outputs.clear();
}

void CRsDlg::ForgetLast() {
    gLastRescale = 0;
    gLastPage = 0;
}

bool CRsDlg::TakeStay(const CRsDlg_Page* p) {
    if (!stay_ || stay_ != p) return false;
    stay_ = nullptr;
    return true;
}

// Returns 1 with the pages added and the edit set open, or 0 with no set left open. It must run
// before the sheet is shown, since it decides which pages exist.
int CRsDlg::PrepareEdit(int mode, int scale, int number, int wizard) {
    mode_ = mode;
    number_ = number;
    wizard_ = wizard != 0;
    finishAllowed_ = false;
    rows.clear();
    outputs.clear();
    MORVELL_UTIL* u = App_GetUtil();
    RESCALE_LIST* list = Rescale_ProjectList();
    if (!list || Rescale_BeginEdit(list, &set_, mode, scale, number) != 0 || u->ErrStat_HowMany()) {
        if (set_) Rescale_EndEdit(&set_);
        set_ = nullptr;
        return 0;
    }
    work_ = static_cast<RESCALE*>(set_->work);
    // A positive source is a scale number, and that scale may have changed since the rescale was
    // made. It must still exist, be a rating, checkbox or rank scale and have boxes; otherwise
    // source 0 marks the rescale as invalid for the test below.
    if (work_->source > 0) {
        const SCALE_RCD* s = Scale_GetRecord(Scales(), work_->source);
        const int k = Scale_Kind(s);
        if (!s || (k != SC_RATING && k != SC_CHECKBOX && k != SC_RANK) || Scale_GetBoxCount(s) <= 0)
            work_->source = 0;
    }
    if (work_->source == 0) {
        std::string text = work_->name && work_->name[0]
                               ? RptDlg_Fmt("The rescale %d: %s", int(set_->target), work_->name)
                               : RptDlg_Fmt("The rescale %d", int(set_->target));
        text += " is no longer valid due to scale edits.";
        // The sheet has no window of its own yet, so the note belongs to the parent.
        RptDlg_Note(initialParent_, "Rescale Edit", text);
        FreeWork();
        return 0;
    }
    // From here on number_ is the number the edit set will be stored under, which for an insert or
    // a copy is not the number passed in.
    number_ = set_->target;
    srcScale_ = work_->source > 0 ? Scale_GetRecord(Scales(), work_->source) : nullptr;
    multi_ = srcScale_ && Scale_Kind(srcScale_) == SC_CHECKBOX && Scale_IsMulti(srcScale_);
    // A record without a legend array uses automatic legends, and CheckAndStore then does not ask
    // for one per bin.
    autoLegends_ = work_->legends == nullptr;
    for (CRsDlg_Page* p : std::initializer_list<CRsDlg_Page*>{&writ, &dt, &num, &outs, &mapping})
        p->Attach(this, work_);
    // Date, number and written sources get a raw-input page in front, so the mapping page has
    // index 1 there and 0 otherwise. The rows are built before any page is activated, because the
    // raw pages load their list from them.
    switch (work_->source) {
    case RESCALE_SRC_DATETIME:
        BuildRescaleRows();
        AddPage(&dt);
        break;
    case RESCALE_SRC_NUMBERS:
        BuildRescaleRows();
        AddPage(&num);
        break;
    case RESCALE_SRC_WRITTEN:
        BuildRescaleRows();
        AddPage(&writ);
        break;
    default:
        BuildScaleRows();
        break;
    }
    AddPage(&mapping);
    AddPage(&outs);
    SetWizardMode(wizard_);
    return 1;
}

bool CRsDlg::OnInitSheet() {
    if (mode_ == 2) {
        // The last page is reopened only for the rescale edited last. The page count is checked
        // because the number may now belong to a rescale with fewer pages: index 2 does not exist
        // in a sheet without a raw-input page.
        if (number_ == gLastRescale && gLastPage > 0 && gLastPage < GetPageCount())
            SetStartPage(gLastPage);
        gLastRescale = int16_t(number_);
    } else {
        gLastRescale = 0;
        gLastPage = 0;
    }
    if (wizard_)
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    return true;
}

// Returns 1 when everything is stored or when there is nothing for this page to do, and 0 after
// reporting the first problem found. Nothing is written by StoreLists until all checks pass.
// target is the page where the user can cure the problem.
int CRsDlg::CheckAndStore(CRsDlg_Page* page) {
    if (!IsActive(page) || !work_) return 1;
    std::string problem;
    CRsDlg_Page* target = &outs;
    if (!work_->name || !work_->name[0]) {
        problem = "A name is required for the rescale.";
    } else if (outputs.size() > size_t(kRescaleMaxOutputs) + 1) {
        problem = "The number of outputs must be at or less than 250.  Use Answer Mapping to "
                  "combine bins.";
        target = &mapping;
    } else {
        for (size_t i = 0; i < outputs.size() && problem.empty(); ++i) {
            if (outputs[i].label.empty())
                problem = RptDlg_Fmt("The output bin %d needs a label before saving.", int(i + 1));
            else if (!autoLegends_ && !outputs[i].legend[0])
                problem = RptDlg_Fmt("A 1 or 2 character legend is needed for output bin %d "
                                     "before saving.",
                                     int(i + 1));
        }
    }
    if (problem.empty()) {
        StoreLists();
        return 1;
    }
    // The stay request is set after the switch, and only if the switch succeeded outside the
    // wizard, so that it holds the user on the target page instead of blocking the way there.
    if (GetActivePage() != target && SetActivePage(target) && !wizard_) stay_ = target;
    RptDlg_Note(this, "Rescale Edit", problem);
    return 0;
}

void CRsDlg::Commit(CRsDlg_Page* page) {
    if (!IsActive(page) || !set_) return;
    gLastPage = int16_t(GetActiveIndex());
    // The undo step is pushed before the commit changes the project's list.
    Undo_Push(Undo_GetStack(),
              mode_ == 1 ? "Rescale Insert" : mode_ == 2 ? "Rescale Edit" : "Rescale Copy");
    // Read now, because the commit frees the set that holds it.
    const int target = set_->target;
    RESCALE_LIST* list = Rescale_ProjectList();
    // The commit frees the edit set with its working record: the pages
    // forget it.
    const int rc = Rescale_CommitEdit(list, &set_);
    set_ = nullptr;
    work_ = nullptr;
    for (CRsDlg_Page* p : std::initializer_list<CRsDlg_Page*>{&writ, &dt, &num, &outs, &mapping})
        p->Attach(this, nullptr);
    stored_ = rc == 0 ? target : 0;
    Proj_SetChanged(1);
}

// Leaves the working record alone; the destructor ends the edit set. stored_ = 0 tells the caller
// that nothing was saved.
void CRsDlg::Cancel(CRsDlg_Page* page) {
    if (!IsActive(page)) return;
    gLastPage = int16_t(GetActiveIndex());
    stored_ = 0;
}

// ==== The kind dialog ====

CRsDlg_Insert::CRsDlg_Insert(pui::Wnd* parent) : Dialog(RSDLG_KIND, parent) {
    On(pui::Notify::DblClick, 4144, [this] { OnOK(); });
}

int CRsDlg_Insert::Run() {
    picked_ = 0;
    return DoModal() == pui::kIdOk ? picked_ : 0;
}

bool CRsDlg_Insert::OnInitDialog() {
    pui::Control& list = Item(4144);
    list.SetTabStops({20});
    const SCALE_LIST* l = Scales();
    const int n = ScaleCount();
    int written = 0, number = 0, dates = 0;
    // Finds the first scale of each of three kinds, with 0 meaning none. One line stands for every
    // scale of the kind, and the loop stops early once all three are found.
    for (int i = 1; i <= n && !(written && number && dates); ++i) {
        const int k = Scale_Kind(Scale_GetRecord(l, i));
        if (k == SC_WRITTEN && !written) written = i;
        if (k == SC_NUMBERS && !number) number = i;
        if (k == SC_DATETIME && !dates) dates = i;
    }
    if (written) list.AddString("Any\tWritten Answer Scale", written);
    if (number) list.AddString("Any\tNumber+Currency+% Scale", number);
    if (dates) list.AddString("Any\tDate/Time Scale", dates);
    std::set<std::pair<int, int>> ranges;
    for (int i = 1; i <= n; ++i) {
        const SCALE_RCD* s = Scale_GetRecord(l, i);
        if (Scale_Kind(s) != SC_RATING || ranges.size() >= 1000) continue;
        // insert reports false for a range already listed, so three scales from 1 to 5 give a
        // single line that carries the number of the first.
        if (!ranges.insert({s->rateMin, s->rateMax}).second) continue;
        list.AddString(RptDlg_Fmt("Any\t%d to %d Rating Scale", s->rateMin, s->rateMax), i);
    }
    // Checkbox and rank scales are listed one by one under their own numbers, as they are not
    // grouped by range.
    for (int i = 1; i <= n; ++i) {
        const SCALE_RCD* s = Scale_GetRecord(l, i);
        if (Scale_Kind(s) != SC_CHECKBOX && Scale_Kind(s) != SC_RANK) continue;
        list.AddString(RptDlg_Fmt("S%d:\t", i) + RptDlg_CutEllipsis(s->name ? s->name : "", 50),
                       i);
    }
    return true;
}

void CRsDlg_Insert::OnOK() {
    pui::Control& list = Item(4144);
    const int sel = list.GetCurSel();
    if (sel < 0) {
        RptDlg_Note(this, "Rescale", "No scale selected to be rescaled.");
        return;
    }
    picked_ = int(list.GetItemData(sel));
    EndDialog(pui::kIdOk);
}

void CRsDlg_Insert::OnHelp() {
    App_HelpTopic(251);
}

// ==== Running the sheet ====

int Rescale_RunSheet(pui::Wnd* parent, int mode, int n, int scale) {
    const int count = RescaleCount();
    // This comes before the limit check, so an edit or copy of a number outside the list is
    // checked as the insert it turns into.
    if (n <= 0 || n > count) mode = 1;
    if (mode != 2 && App_CheckObjLimit(parent, OBJ_RESCALE, nullptr, nullptr)) return 0;
    std::string caption;
    bool wizard = false;
    switch (mode) {
    case 1:
        if (scale <= 0) {
            CRsDlg_Insert kind(parent);
            scale = kind.Run();
            if (scale <= 0) return 0;
        }
        caption = RptDlg_Fmt("Insert New Rescale as %d", count + 1);
        wizard = true;
        break;
    case 2:
        caption = RptDlg_Fmt("Edit Rescale %d", n);
        break;
    case 5:
        caption = RptDlg_Fmt("Copy Rescale %d into ", n) + std::to_string(count + 1);
        break;
    default:
        return 0;
    }
    CRsDlg sheet(caption, parent);
    // Failure returns before Proj_BeginUpdate, which keeps the begin and end calls paired.
    if (sheet.PrepareEdit(mode, scale, n, wizard) != 1) return 0;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, parent, 1);
    return sheet.Stored();
}

namespace {
// Passes no source scale, so an insert started from the tree asks for one in the kind dialog.
int RunFromTree(pui::Wnd* parent, int mode, int n, const char*) {
    return Rescale_RunSheet(parent, mode, n, 0);
}
} // namespace

void Rescale_InstallEditor() {
    Edit_SetKindEditor(OBJ_RESCALE, RunFromTree);
}
