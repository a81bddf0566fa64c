// The Report On dialog, the step window and the Report On Print dialog
// through the interaction seam: what opening shows, the checks at OK, the
// sub-dialog buttons, the binning choices, the step controls, the shared
// place of the step windows and the steps a print asks for.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "answers_ui/formsel_dlg.h"
#include "app/docwnd.h"
#include "app/view_print.h"
#include "platform/ui/testing/script.h"
#include "project/docops.h"
#include "project/undo.h"
#include "render/fmt_driver.h"
#include "report/banner.h"
#include "report/item_lookup.h"
#include "report/rescale.h"
#include "report/rpt_mgr.h"
#include "report/rpton.h"
#include "tests/util/obj_counts.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/rpton_dlg.h"
#include "report_dialogs/rpton_print.h"
#include "report_dialogs/rpton_step.h"
#include "tally_fixture.h"

namespace {

using D = CRptOnDlg;
using Act = std::function<void(CRptOnDlg&)>;

// Fixture for the three windows of Report On. Each test queues its answers in script, then makes
// the call that opens the dialog; the queued action runs while that dialog is open, and the test
// checks the report's record afterwards.
class RptOnDlgTest : public TallyTest {
protected:
    // Picks the project's report document, starts an undo stack and installs the lookups and hooks
    // that the dialogs work through; TearDown undoes this.
    void SetUp() override {
        TallyTest::SetUp();
        int n = 0;
        ASSERT_TRUE(Proj_NextDoc(Docs(), &n, DOC_RPT));
        doc = n;
        report = Proj_GetDoc(Docs(), n);
        Undo_Init(Undo_GetStack(), 1);
        Rpt_InstallItemLookup();
        FormSel_InstallHooks();
        TestCounts_Install(nullptr);
    }
    void TearDown() override {
        TestCounts_Remove();
        Rpt_ResetItemLookup();
        // The documents let go of their windows before the windows are destroyed, so that no
        // document is left pointing at a deleted one.
        for (int n = 1; n <= Docs()->count; ++n)
            if (DOCUMENT* d = Proj_GetDoc(Docs(), n)) d->viewWnd = d->sideWnd = nullptr;
        windows.clear();
        // The settings a test left on the report are freed here and the pointer cleared before the
        // base fixture takes down the project.
        if (report && report->rpt) {
            auto* r = static_cast<REPORT_ON*>(report->rpt->reportOn);
            RptOn_Free(&r);
            report->rpt->reportOn = nullptr;
        }
        // The stack keeps the fixture's utility object, which goes with it.
        Undo_Clear(Undo_GetStack());
        *Undo_GetStack() = UNDO_STACK{};
        TallyTest::TearDown();
    }

    // Gives the report's settings record, making it on the first call, so a test can set fields
    // directly without going through the dialog. The report starts without a record.
    REPORT_ON* Own() {
        auto* r = static_cast<REPORT_ON*>(report->rpt->reportOn);
        if (!r) {
            EXPECT_EQ(RptOn_New(&r, doc), 0);
            report->rpt->reportOn = r;
        }
        return r;
    }
    // AddSel makes the select with a rule; its name is then replaced, the old string being freed
    // and the new one allocated through the same utility object. The returned number is what a
    // record's filter field holds.
    int AddNamedSel(const char* name) {
        const int n = AddSel("Q1 = 1");
        FORM_SEL* s = FormSel_Get(FormSel_ProjectList(), n);
        mu.ShoFree(reinterpret_cast<void**>(&s->name));
        s->name = projutil::DupStr(&mu, name);
        return n;
    }
    // Adds a banner with a single filter item to the project's list and returns the number that a
    // record's banner field holds.
    int AddBanner(const char* name) {
        BANNER* b = nullptr;
        EXPECT_EQ(Banner_Resize(&b, 1), 0);
        b->items[0].flags = BANNER_KIND_FILTER;
        b->flags |= 1u;
        b->name = projutil::DupStr(&mu, name);
        return BannerList_Insert(BannerList_ProjectList(), &b, 0);
    }
    // Runs the dialog for the report with the action; an action that leaves
    // the dialog open cancels it afterwards.
    int Run(Act act, int msgs = 0) {
        // The answer is queued before the dialog is run, because RptOn_RunDlg returns only when
        // the dialog has ended. Message boxes the action will raise are queued after it, msgs of
        // them, each answered with OK.
        script.Dialog(D::kTemplateId, [act](pui::TopWnd& w) {
            auto* d = dynamic_cast<CRptOnDlg*>(w.AsDialog());
            ASSERT_NE(d, nullptr);
            act(*d);
            // A refused OK, or an action that ends without a button, leaves the dialog open;
            // Cancel lets the run return.
            if (!d->IsEnded()) d->Press(pui::kIdCancel);
        });
        for (int k = 0; k < msgs; ++k)
            script.MsgBox(pui::kIdOk);
        return RptOn_RunDlg(nullptr, report);
    }
    // Selects by the entry's data, the question, select or banner number, since rows are shifted
    // by leading entries such as "<Pick One>". Choosing goes through the control, so the dialog
    // reacts as it does to a user. A missing entry fails the test.
    static void Choose(pui::Dialog& d, int id, intptr_t data) {
        pui::Control& c = d.Item(id);
        for (int i = 0; i < c.GetCount(); ++i)
            if (c.GetItemData(i) == data) {
                ASSERT_TRUE(c.Choose(i));
                return;
            }
        ADD_FAILURE() << "no entry " << data << " in " << id;
    }
    // The text of the latest request shown, or an empty string if there was none.
    std::string LastMessage() const {
        return script.Shown().empty() ? "" : script.Shown().back().text;
    }
    // A step window for report d, kept by the test.
    CRptOnStep* StepWindow(DOCUMENT* d) {
        // Creating a step window does not tie it to the document: a test that needs the link sets
        // sideWnd itself.
        pui::Wnd* w = RptOn_CreateStepWindow(nullptr, d);
        EXPECT_NE(w, nullptr);
        windows.emplace_back(w);
        return static_cast<CRptOnStep*>(w);
    }

    // The number of the report document; report is the same document as a pointer.
    int doc = 0;
    DOCUMENT* report = nullptr;
    pui::testing::Script script;
    // Owns the step windows; TearDown empties it once the documents no longer refer to them.
    std::vector<std::unique_ptr<pui::Wnd>> windows;
};

TEST_F(RptOnDlgTest, OpensEmptyAndTheApplyBoxesShowTheirControls) {
    // RptOn_RunDlg returns 0 for a cancelled dialog and 1 for accepted settings. This action
    // presses no final button, so Run cancels.
    EXPECT_EQ(Run([](CRptOnDlg& d) {
                  EXPECT_EQ(d.IsItemChecked(D::kApplyFilter), 0);
                  EXPECT_EQ(d.IsItemChecked(D::kApplyRepeat), 0);
                  EXPECT_EQ(d.IsItemChecked(D::kQuestion), 1);
                  EXPECT_EQ(d.GetItemText(D::kApplyFilter), "Apply Filter");
                  EXPECT_FALSE(d.Item(D::kFilterList).IsShown());
                  EXPECT_FALSE(d.Item(D::kQstList).IsShown());
                  EXPECT_EQ(d.Item(D::kQstList).GetItemText(0), "<Pick One>");
                  // The prompt is row 0, which leaves six entries for questions.
                  EXPECT_EQ(d.Item(D::kQstList).GetCount(), 7);

                  ASSERT_TRUE(d.Press(D::kApplyFilter));
                  EXPECT_EQ(d.GetItemText(D::kApplyFilter), "Apply Filter to:");
                  EXPECT_TRUE(d.Item(D::kFilterList).IsShown());
                  EXPECT_TRUE(d.Item(D::kFilterOnly).IsShown());
                  ASSERT_TRUE(d.Press(D::kApplyRepeat));
                  EXPECT_EQ(d.GetItemText(D::kApplyRepeat), "Apply Repeat to:");
                  EXPECT_TRUE(d.Item(D::kQstList).IsShown());
                  EXPECT_FALSE(d.Item(D::kBannerList).IsShown());
                  // Question and Banner share the place after "Apply Repeat to:", so choosing one
                  // hides the other's list.
                  ASSERT_TRUE(d.Press(D::kBanner));
                  EXPECT_FALSE(d.Item(D::kQstList).IsShown());
                  EXPECT_TRUE(d.Item(D::kBannerList).IsShown());
              }),
              0);
    // Cancel leaves the report without settings.
    EXPECT_TRUE(report->rpt->reportOn == nullptr);
    // A cancelled dialog adds no undo step either.
    EXPECT_EQ(Undo_GetStack()->count, 0);
}

TEST_F(RptOnDlgTest, OkRefusesIncompleteSettingsAndStaysOpen) {
    struct Case {
        const char* name;
        Act act;
        const char* message;
    };
    // The list has a select to offer, so the first case is refused for the missing choice and not
    // for an empty list.
    const int sel = AddNamedSel("Adults");
    (void)sel;
    // Each action leaves exactly one thing missing or wrong. The two width cases first turn repeat
    // on and pick question 4, for which the number bins button can be pressed; an empty width and
    // a negative one get different messages.
    const Case cases[] = {
        {"filter without select", [](CRptOnDlg& d) { d.Press(D::kApplyFilter); },
         "Apply Filter requested but no form filter selected."},
        {"question repeat without question", [](CRptOnDlg& d) { d.Press(D::kApplyRepeat); },
         "Apply Repeat requested on a question but no question selected."},
        {"banner repeat without banner",
         [](CRptOnDlg& d) {
             d.Press(D::kApplyRepeat);
             d.Press(D::kBanner);
         },
         "Apply Repeat requested on a banner but no banner selected."},
        {"number bins without width",
         [](CRptOnDlg& d) {
             d.Press(D::kApplyRepeat);
             Choose(d, D::kQstList, 4);
             ASSERT_TRUE(d.Press(D::kNumBins));
         },
         "Must specify a width for each number bin"},
        {"negative width",
         [](CRptOnDlg& d) {
             d.Press(D::kApplyRepeat);
             Choose(d, D::kQstList, 4);
             ASSERT_TRUE(d.Press(D::kNumBins));
             d.SetItemText(D::kWidth, "-2");
         },
         "Number bin width must be a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Noted inside the action, since Run cancels a dialog that is still open and the state
        // could not be asked for afterwards.
        bool open = false;
        Run(
            [&](CRptOnDlg& d) {
                c.act(d);
                d.Press(pui::kIdOk);
                open = !d.IsEnded();
            },
            1);
        EXPECT_TRUE(open);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(script.Shown().back().caption, "Report On");
        // A refused OK must leave no trace: no record on the report and nothing to undo.
        EXPECT_TRUE(report->rpt->reportOn == nullptr);
        EXPECT_EQ(Undo_GetStack()->count, 0);
    }
}

TEST_F(RptOnDlgTest, OkAppliesValidSettingsWithOneUndoStep) {
    AddNamedSel("Adults");
    // The second select is the one chosen, so a dialog that stored the first entry regardless
    // would fail.
    const int sel = AddNamedSel("Seniors");
    EXPECT_EQ(Run([&](CRptOnDlg& d) {
                  d.Press(D::kApplyFilter);
                  Choose(d, D::kFilterList, sel);
                  d.Press(D::kFilterOnly);
                  d.Press(D::kApplyRepeat);
                  Choose(d, D::kQstList, 4);
                  ASSERT_TRUE(d.Press(D::kNumBins));
                  d.SetItemText(D::kWidth, "2.5");
                  d.Press(D::kOverall);
                  d.Press(pui::kIdOk);
                  EXPECT_TRUE(d.IsEnded());
              }),
              1);
    const REPORT_ON* r = RptOn_OfDocument(report);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->filter, sel);
    EXPECT_EQ(r->question, 4);
    EXPECT_EQ(r->banner, 0);
    // 2.5 has an exact float form, so the plain comparison holds.
    EXPECT_EQ(r->bins.bin, 2.5f);
    // The mask limits the check to the low seven flag bits. Page renumbering is among them
    // although the action did not touch it: a new record has it on.
    EXPECT_EQ(r->flags & 0x7F,
              RPTON_FILTER_SCOPE | RPTON_REPEAT_QST | RPTON_OVERALL | RPTON_RENUMBER_PAGES);
    // Just applied: the next layout brings the step into range.
    EXPECT_EQ(r->curStep, -1);
    // The filter, the repeat, the bins and the overall step all come from one OK and are undone
    // together.
    EXPECT_EQ(Undo_GetStack()->count, 1);
    char text[64] = "";
    Undo_UndoMenuText(Undo_GetStack(), text);
    EXPECT_STREQ(text, "&Undo Report On Edits\tCtrl+Z");

    // Opened again, the dialog shows what was applied.
    Run([&](CRptOnDlg& d) {
        // The dialog is filled from the report's record this time. The action changes nothing and
        // Run cancels it.
        EXPECT_EQ(d.IsItemChecked(D::kApplyFilter), 1);
        EXPECT_EQ(d.IsItemChecked(D::kFilterOnly), 1);
        EXPECT_EQ(d.IsItemChecked(D::kNumBins), 1);
        EXPECT_EQ(d.GetItemText(D::kWidth), "2.5");
        EXPECT_EQ(d.IsItemChecked(D::kOverall), 1);
        EXPECT_EQ(d.Item(D::kQstList).GetItemData(d.Item(D::kQstList).GetCurSel()), 4);
    });
}

TEST_F(RptOnDlgTest, ClearingBothRemovesTheSettingsAndHidesTheStepWindow) {
    // The filter is the only setting in the record, so clearing it leaves neither a filter nor a
    // repeat and the record itself must go.
    Own()->filter = int16_t(AddNamedSel("Adults"));
    CRptOnStep* step = StepWindow(report);
    report->viewWnd = step; // any window stands for the report's view
    report->sideWnd = step;
    Docs()->activeDoc = int16_t(doc);
    // The step window must be visible first, or the check at the end would hold without anything
    // having hidden it. The active document is set before the call so that this report's window is
    // the one shown.
    DocWin_ShowSideWindows(Docs(), 0);
    ASSERT_TRUE(step->IsShown());
    Run([](CRptOnDlg& d) {
        // The box opens checked, so one press clears it.
        d.Press(D::kApplyFilter);
        EXPECT_EQ(d.IsItemChecked(D::kApplyFilter), 0);
        d.Press(pui::kIdOk);
    });
    EXPECT_TRUE(report->rpt->reportOn == nullptr);
    EXPECT_FALSE(step->IsShown());
}

TEST_F(RptOnDlgTest, BinningChoicesOfTheRepeatQuestion) {
    // Another question drops the rescale and the width of the one before.
    const int rs = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 2, 4, 4, 4}, 4, 4);
    // The record is prepared directly, so that the dialog opens with question 1 already repeated
    // through a rescale.
    REPORT_ON* r = Own();
    r->flags |= RPTON_REPEAT_QST;
    r->question = 1;
    r->rescale = int16_t(rs);
    Run([&](CRptOnDlg& d) {
        // Working() is the dialog's own state during editing; the checks here read it without any
        // OK.
        ASSERT_EQ(d.Working()->rescale, rs);
        EXPECT_EQ(d.IsItemChecked(D::kBinRescale), 1);
        EXPECT_TRUE(d.Item(D::kRescaleList).IsShown());
        // The rescale was chosen for question 1, so question 4 starts without one and its button
        // is cleared.
        Choose(d, D::kQstList, 4);
        EXPECT_EQ(d.Working()->rescale, 0);
        EXPECT_EQ(d.IsItemChecked(D::kBinRescale), 0);
        ASSERT_TRUE(d.Press(D::kNumBins));
        d.SetItemText(D::kWidth, "3");
        // The width 3 was typed for question 4. Picking question 2 must clear both the stored
        // width and the text in the edit field.
        Choose(d, D::kQstList, 2);
        EXPECT_EQ(d.Working()->bins.bin, 0.0f);
        EXPECT_EQ(d.GetItemText(D::kWidth), "");
        // Days, then None, on the dates question.
        Choose(d, D::kQstList, 5);
        ASSERT_TRUE(d.Press(4426));
        // The Days choice is kept as a negative bin value, in the field that holds a positive
        // width for number bins; 0 means no bins.
        EXPECT_EQ(d.Working()->bins.bin, -1.0f);
        ASSERT_TRUE(d.Press(D::kBinNone));
        EXPECT_EQ(d.Working()->bins.bin, 0.0f);
        EXPECT_EQ(d.Working()->rescale, 0);
        EXPECT_EQ(d.IsItemChecked(4426), 0);
    });
}

TEST_F(RptOnDlgTest, SubDialogButtons) {
    // Three selects exist beforehand, so the one inserted through the sub-dialog gets number 4.
    for (const char* name : {"one", "two", "three"})
        AddNamedSel(name);
    // Insert: the Form Selects dialog commits select 4, which becomes the
    // filter and is listed.
    Run([this](CRptOnDlg& d) {
        d.Press(D::kApplyFilter);
        // Modify needs a chosen select, and none is chosen yet.
        EXPECT_FALSE(d.Item(D::kFilterMod).IsEnabled());
        // The inner dialog is queued while the outer one is open and before Insert is pressed,
        // because that press returns only when the inner dialog has ended.
        script.Dialog(FSDLG_TEMPLATE, [](pui::TopWnd& w) {
            pui::Dialog& f = *w.AsDialog();
            f.SetItemText(FSDLG_NAME, "four");
            f.SetItemText(FSDLG_RULE, "Q1 = 2");
            f.Press(pui::kIdOk);
        });
        ASSERT_TRUE(d.Press(D::kFilterIns));
        EXPECT_EQ(d.Working()->filter, 4);
        pui::Control& list = d.Item(D::kFilterList);
        // The new select must also be the current row of the list, not just the stored number.
        EXPECT_EQ(list.GetItemData(list.GetCurSel()), 4);
        EXPECT_EQ(list.GetCount(), 5); // "All Forms" and four selects
        EXPECT_TRUE(d.Item(D::kFilterMod).IsEnabled());
        EXPECT_TRUE(d.Item(D::kFilterCopy).IsEnabled());
    });

    // The banner's copy and modify wait for a banner; a cancelled editor
    // changes nothing.
    const int banner = AddBanner("Regions");
    Run([&](CRptOnDlg& d) {
        d.Press(D::kApplyRepeat);
        d.Press(D::kBanner);
        EXPECT_FALSE(d.Item(D::kBannerCopy).IsEnabled());
        EXPECT_FALSE(d.Item(D::kBannerMod).IsEnabled());
        // Counted before the editor is opened, so that the cancelled insert can be compared with
        // it.
        const int listed = d.Item(D::kBannerList).GetCount();
        script.Dialog(CBannerDlg::kTemplateId, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
        ASSERT_TRUE(d.Press(D::kBannerIns));
        EXPECT_EQ(d.Working()->banner, 0);
        EXPECT_EQ(d.Item(D::kBannerList).GetCount(), listed);
        // Choosing a banner is what enables Copy and Modify; the cancelled insert above chose
        // none.
        Choose(d, D::kBannerList, banner);
        EXPECT_TRUE(d.Item(D::kBannerCopy).IsEnabled());
        EXPECT_TRUE(d.Item(D::kBannerMod).IsEnabled());
    });
    // The one banner is the one the test added itself: the cancelled editor put nothing in the
    // project.
    EXPECT_EQ(BannerList_ProjectList()->count, 1);
}

TEST_F(RptOnDlgTest, StepWindowRefresh) {
    REPORT_ON* r = Own();
    r->filter = int16_t(AddNamedSel("Adults"));
    r->flags |= RPTON_REPEAT_BANNER;
    r->banner = int16_t(AddBanner("Regions"));
    // No layout runs in this test, so the number of steps is set by hand, and so is the current
    // step below.
    r->stepCount = 7;
    CRptOnStep* w = StepWindow(report);
    const std::vector<std::string> numbers = {"1", "2", "3", "4", "5", "6", "7"};
    struct Case {
        int step;
        bool prev, next;
    };
    // The first, a middle and the last step: "<" is off at the first and ">" at the last.
    for (const Case& c : {Case{1, false, true}, Case{4, true, true}, Case{7, true, false}}) {
        SCOPED_TRACE(c.step);
        r->curStep = int16_t(c.step);
        // The window takes its state from the record when this message arrives, so it is sent
        // after each change to the record; the last argument is the document.
        w->SendMessage(FMT_MSG_REPORT_WND, 0, intptr_t(report));
        pui::Control& list = w->Item(CRptOnStep::kStepList);
        std::vector<std::string> got;
        for (int i = 0; i < list.GetCount(); ++i)
            got.push_back(list.GetItemText(i));
        // The list must hold the same seven entries in all three rounds, so a refresh replaces the
        // entries and does not add to them.
        EXPECT_EQ(got, numbers);
        // Steps count from 1 and rows from 0: step 4 is row 3.
        EXPECT_EQ(list.GetCurSel(), c.step - 1);
        EXPECT_EQ(w->Item(CRptOnStep::kPrev).IsEnabled(), c.prev);
        EXPECT_EQ(w->Item(CRptOnStep::kNext).IsEnabled(), c.next);
        EXPECT_TRUE(w->Item(CRptOnStep::kStepLabel).IsShown());
    }
    EXPECT_EQ(w->GetText(), "Report On Settings [Doc " + std::to_string(doc) + "]");
    EXPECT_EQ(w->GetItemText(CRptOnStep::kFilterText), "Filter: Adults");
    EXPECT_EQ(w->GetItemText(CRptOnStep::kRepeatText), "Repeat: Regions");
    // A long name shows whole.
    FORM_SEL* s = FormSel_Get(FormSel_ProjectList(), r->filter);
    // The select is renamed in place, the old string being freed first. The window shows the new
    // name after the next refresh.
    mu.ShoFree(reinterpret_cast<void**>(&s->name));
    s->name = projutil::DupStr(&mu, std::string(100, 'W').c_str());
    w->SendMessage(FMT_MSG_REPORT_WND, 0, intptr_t(report));
    EXPECT_EQ(w->GetItemText(CRptOnStep::kFilterText), "Filter: " + std::string(100, 'W'));
    EXPECT_TRUE(pui::FindTextMisfits(*w).empty());
    // "<" shows the step before.
    w->Press(CRptOnStep::kPrev);
    // The loop above ended at step 7, so one press gives 6.
    EXPECT_EQ(r->curStep, 6);
    // Just applied, before its layout: the report is to show its first
    // step, and ">" shows the second.
    r->curStep = -1;
    // A current step of -1 is shown as step 1. Counting on from -1 itself would give 0 for ">",
    // where the window must give 2.
    w->SendMessage(FMT_MSG_REPORT_WND, 0, intptr_t(report));
    EXPECT_EQ(w->Item(CRptOnStep::kStepList).GetCurSel(), 0);
    EXPECT_FALSE(w->Item(CRptOnStep::kPrev).IsEnabled());
    w->Press(CRptOnStep::kNext);
    EXPECT_EQ(r->curStep, 2);

    // One step: no stepping controls, and printing asks nothing.
    r->stepCount = 1;
    r->curStep = 1;
    w->SendMessage(FMT_MSG_REPORT_WND, 0, intptr_t(report));
    for (int id :
         {CRptOnStep::kStepLabel, CRptOnStep::kPrev, CRptOnStep::kStepList, CRptOnStep::kNext})
        EXPECT_FALSE(w->Item(id).IsShown()) << id;
    // RptOn_PrintSteps gives the record if there are steps to ask about, and null otherwise. One
    // step is not enough; two are.
    EXPECT_EQ(RptOn_PrintSteps(report), nullptr);
    r->stepCount = 2;
    EXPECT_EQ(RptOn_PrintSteps(report), r);
    // A record being prepared counts as none.
    r->flags |= RPTON_PREPARING;
    w->SendMessage(FMT_MSG_REPORT_WND, 0, intptr_t(report));
    // The filter is still in the record, yet the window shows none while the preparing flag is
    // set.
    EXPECT_EQ(w->GetItemText(CRptOnStep::kFilterText), "Filter: None");
    EXPECT_EQ(RptOn_PrintSteps(report), nullptr);
    // The flag is taken off again so that TearDown finds an ordinary record; the cast is needed
    // because ~ works on an int.
    r->flags &= uint16_t(~RPTON_PREPARING);
}

TEST_F(RptOnDlgTest, MovingOneStepWindowMovesTheOthers) {
    DOCUMENT d2;
    ASSERT_EQ(Doc_InitDefaults(&d2, DOC_RPT, "Second"), 0);
    const int n2 = Proj_InsertDoc(Docs(), &d2, 0, 1);
    ASSERT_GT(n2, 0);
    // The inserted document is fetched from the project; d2 was just the source for the insert.
    DOCUMENT* other = Proj_GetDoc(Docs(), n2);
    CRptOnStep* a = StepWindow(report);
    CRptOnStep* b = StepWindow(other);
    // The project reaches each step window through its document's sideWnd, so both links must be
    // in place before the move.
    report->sideWnd = a;
    other->sideWnd = b;
    // The first window took its place and stored it.
    const pui::Rect first = a->GetRect();
    // The shared place is kept as left, top, right, bottom. The second window opens at the place
    // the first one stored.
    EXPECT_EQ(Docs()->sideRect[0], first.left);
    EXPECT_EQ(Docs()->sideRect[1], first.top);
    EXPECT_EQ(b->GetRect().left, first.left);

    a->Show(true);
    pui::Rect to = first;
    // Both edges of each pair shift by the same amount, so the window moves 40 across and 25 down
    // and keeps its size.
    to.left += 40;
    to.right += 40;
    to.top += 25;
    to.bottom += 25;
    a->Move(to);
    // Pending events are handled before the checks, so that the move has reached the other window.
    pui::ProcessEvents();
    // The second window follows although it is not shown.
    EXPECT_EQ(b->GetRect(), to);
    EXPECT_EQ(Docs()->sideRect[0], to.left);
    EXPECT_EQ(Docs()->sideRect[3], to.bottom);
    a->Show(false);
}

TEST_F(RptOnDlgTest, PrintDialogSteps) {
    REPORT_ON* r = Own();
    r->filter = int16_t(AddNamedSel("Adults"));
    r->stepCount = 12;
    // Step 4 of 12 differs from both ends, so the first case can tell "current step" from "first"
    // and "all".
    r->curStep = 4;
    struct Case {
        std::function<void(pui::Dialog&)> act;
        int first, last;
        const char* message;
    };
    // Builds the action for a typed range. Range is pressed before the fields are filled, because
    // From is disabled until then. The lambda keeps bare pointers, which is enough for string
    // literals.
    auto range = [](const char* from, const char* to) {
        return [from, to](pui::Dialog& d) {
            d.Press(CRptOnPrint::kRange);
            d.SetItemText(CRptOnPrint::kFrom, from);
            d.SetItemText(CRptOnPrint::kTo, to);
        };
    };
    // The limits are 1 and the step count: 0 and 13 each fall one outside. "5" to "3" has both
    // ends in range and is refused for its order.
    const Case cases[] = {
        {[](pui::Dialog&) {}, 4, 4, nullptr},
        {[](pui::Dialog& d) { d.Press(CRptOnPrint::kAll); }, 1, 12, nullptr},
        {range("5", "9"), 5, 9, nullptr},
        {range("5", "3"), 0, 0, "To step range must be equal or greater than From"},
        {range("0", "3"), 0, 0, "From step range must be between 1 and 12 steps"},
        {range("2", "13"), 0, 0, "To step range must be between 1 and 12 steps"},
    };
    for (const Case& c : cases) {
        // Packs both ends into one number, so steps 5 to 9 appear as 509; the refused cases all
        // show 0.
        SCOPED_TRACE(c.first * 100 + c.last);
        script.Dialog(CRptOnPrint::kTemplateId, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            EXPECT_EQ(d.GetItemText(CRptOnPrint::kStepsText), "Steps: 12");
            EXPECT_EQ(d.GetItemText(CRptOnPrint::kFilterText), "Filter: Adults");
            EXPECT_EQ(d.GetItemText(CRptOnPrint::kTo), "12");
            EXPECT_FALSE(d.Item(CRptOnPrint::kFrom).IsEnabled());
            c.act(d);
            d.Press(pui::kIdOk);
            // A refused range keeps the dialog open, and Cancel then makes the call return false.
            if (!d.IsEnded()) d.Press(pui::kIdCancel);
        });
        // A message box is queued just for the cases that are refused.
        if (c.message) script.MsgBox(pui::kIdOk);
        int32_t first = 0, last = 0;
        EXPECT_EQ(RptOn_RunPrintDialog(report, &first, &last), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(LastMessage(), c.message);
            EXPECT_EQ(script.Shown().back().caption, "Print Report On");
            // After a refusal the two step numbers are not looked at; the return value is the
            // answer.
            continue;
        }
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    // No step shown yet (settings just applied): the current step is the first.
    r->curStep = -1;
    script.Press(CRptOnPrint::kTemplateId, pui::kIdOk);
    int32_t first = 0, last = 0;
    EXPECT_TRUE(RptOn_RunPrintDialog(report, &first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
}

TEST_F(RptOnDlgTest, PrintOptionsAreStoredOnlyWhenOkSucceeds) {
    REPORT_ON* r = Own();
    r->filter = int16_t(AddNamedSel("Adults"));
    r->stepCount = 3;
    r->curStep = 1;
    // Kept to compare the whole flag word after the cancelled run, not just the two options
    // pressed.
    const uint16_t before = r->flags; // renumbering, no empty steps
    // Checks the opening state before changing it. Used in both runs, it also shows that the
    // second dialog opens with the old options after the first was cancelled.
    auto flip = [](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(CRptOnPrint::kRenumber), 1);
        EXPECT_EQ(d.IsItemChecked(CRptOnPrint::kPrintEmpty), 0);
        d.Press(CRptOnPrint::kPrintEmpty);
        d.Press(CRptOnPrint::kCumulative);
    };
    // A refused range, then Cancel: the report keeps its options.
    script.Dialog(CRptOnPrint::kTemplateId, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        flip(d);
        d.Press(CRptOnPrint::kRange);
        d.SetItemText(CRptOnPrint::kFrom, "3");
        d.SetItemText(CRptOnPrint::kTo, "1");
        // The options are already changed when this OK is refused for the range 3 to 1, so storing
        // them before the range check would show in the flags.
        d.Press(pui::kIdOk);
        EXPECT_FALSE(d.IsEnded());
        d.Press(pui::kIdCancel);
    });
    script.MsgBox(pui::kIdOk);
    int32_t first = 0, last = 0;
    EXPECT_FALSE(RptOn_RunPrintDialog(report, &first, &last));
    EXPECT_EQ(r->flags, before);
    // OK stores them.
    script.Dialog(CRptOnPrint::kTemplateId, [&](pui::TopWnd& w) {
        flip(*w.AsDialog());
        w.Press(pui::kIdOk);
    });
    EXPECT_TRUE(RptOn_RunPrintDialog(report, &first, &last));
    // Empty steps are now printed, and the press on Cumulative has taken renumbering off; the mask
    // leaves the other flags out.
    EXPECT_EQ(r->flags & (RPTON_PRINT_EMPTY | RPTON_RENUMBER_PAGES), RPTON_PRINT_EMPTY);
}

TEST_F(RptOnDlgTest, HelpOpensTopic470) {
    // Help is not installed beside the test: the box names the topic.
    Run(
        [](CRptOnDlg& d) {
            // F1 and the Help button each raise a box, which is why two answers are queued for
            // this run.
            d.PressKey(pui::kKeyF1);
            d.Press(pui::kIdHelp);
        },
        2);
    // The cancelled dialog left the report without settings, so Own makes a record here for the
    // print dialog to work on.
    Own()->stepCount = 2;
    script.Dialog(CRptOnPrint::kTemplateId, [](pui::TopWnd& w) {
        w.Press(pui::kIdHelp);
        w.Press(pui::kIdCancel);
    });
    script.MsgBox(pui::kIdOk);
    int32_t first = 0, last = 0;
    EXPECT_FALSE(RptOn_RunPrintDialog(report, &first, &last));
    int boxes = 0;
    // Shown() also lists requests other than help, so the boxes are picked by caption: two from
    // the settings dialog and one from the print dialog make three.
    for (const pui::Request& r : script.Shown())
        if (r.caption == "Help") {
            ++boxes;
            EXPECT_NE(r.text.find("(topic 470)"), std::string::npos) << r.text;
        }
    EXPECT_EQ(boxes, 3);
}

} // namespace
