// Long work behind its progress windows, the whole program driven through
// its menus: a comma import of 50,000 records and the layout of a report of
// their answers bring their windows up, modal and painting, while the other
// windows repaint; a report not in front is laid out when its tab is chosen.
#include "../scenarios/scenario_fixture.h"

#include "answers/ans_access.h"
#include "app/zqview.h"
#include "interchange/imp_run.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/imp_qstsc_dlg.h"
#include "interchange_ui/impexp_done.h"
#include "platform/ui/testing/busywatch.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projhist.h"
#include "render/fmt_driver.h"
#include "render/qstnr_flow.h"
#include "report/rpton.h"
#include "report_dialogs/rpton_step.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

using pui::testing::BusyWatch;
using pui::testing::Script;

enum : int {
    kFileNew = 57600,
    kFileSaveAs = 32946,
    kFileOpen = 32947,
    kImportXml = 33123,
    kImportComma = 32838,
    kFileProgress = 1326,
    kFormatting = 1364,
    kReportOn = 32873,
    kReportOnDlg = 1359,
    kRecords = 50000,
    // The progress windows come up this soon here (the program's half second
    // is longer than some of these runs on a fast machine), after the loop
    // has run twice.
    kShowAfterMs = 120,
};

const char kSurveyXml[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
                          "<ZentriqQuestionnaire_1>\r\n\r\n"
                          "<Question>\r\nName\r\n   <Text>   <Name>T</Name>\r\n   </Text>\r\n"
                          "</Question>\r\n\r\n"
                          "<Question>\r\nCount\r\n   <Numbers>-1234.00<Name>N</Name>\r\n"
                          "   </Numbers>\r\n</Question>\r\n\r\n"
                          "</ZentriqQuestionnaire_1>\r\n";

class ProgressScenario : public ScenarioTest {
protected:
    // A written and a number question read from an XML file, the project
    // saved, then a comma file of that many forms imported through the sheet.
    void MakeSurvey(int records = kRecords) {
        SaveSurvey();
        Script s;
        FillImportSheet(s, records);
        ImportCommaWithNewMap(s);
    }

    // The survey's two questions read from the XML file into a new project,
    // saved as Path().
    void SaveSurvey() {
        {
            Script s;
            ASSERT_TRUE(Start());
        }
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
        Idle();
        {
            Script s;
            s.OpenFile(WriteFile("survey.xml", kSurveyXml)).Dialog(1481, [](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                const char* kinds[] = {"Written", "Number"};
                for (int step = 0; step < 2; ++step) {
                    pui::Control& list = d.Item(CImpQstScDlg::kScales);
                    int pick = -1;
                    for (int i = 0; i < list.GetCount() && pick < 0; ++i)
                        if (list.GetItemText(i).find(kinds[step]) != std::string::npos) pick = i;
                    ASSERT_GE(pick, 0) << kinds[step];
                    list.SetCurSel(pick);
                    if (step == 0) {
                        EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
                    }
                }
                w.Press(pui::kIdOk);
            });
            Choose(kImportXml);
            Idle();
        }
        SaveAs();
    }

    void SaveAs() {
        Script s;
        s.SaveFile(Path());
        Choose(kFileSaveAs);
        Idle();
    }

    // File New, then File Open of Path(); what the open showed is kept in
    // shown.
    void Reopen() {
        {
            Script s;
            Choose(kFileNew);
            Idle();
        }
        Script s;
        s.OpenFile(Path());
        if (answerOpen) answerOpen(s);
        Choose(kFileOpen);
        Idle();
        Keep(s);
    }
    std::function<void(Script&)> answerOpen;

    // The reports of the project, in order.
    std::vector<int> Reports() {
        std::vector<int> out;
        for (int n = 1; DOCUMENT* d = Proj_GetDoc(App_DocList(), n); ++n)
            if (Doc_Kind(d) == DOC_RPT) out.push_back(n);
        return out;
    }

    // File > Import of a comma file of that many records, the sheet filled
    // in: the first line names the fields, which go to Q1 and Q2.
    void FillImportSheet(Script& s, int records = kRecords) {
        std::string csv = "Name,Count\r\n";
        char line[64];
        for (int n = 1; n <= records; ++n) {
            std::snprintf(line, sizeof line, "answer number %05d,%d\r\n", n, n % 2);
            csv += line;
        }
        s.OpenFile(WriteFile("answers.csv", csv)).Sheet([](pui::PropertySheet& w) {
            auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
            ASSERT_TRUE(general);
            general->CheckItem(CImp_General::kFirstData, false);
            general->CheckItem(CImp_General::kFirstNames, true);
            ASSERT_TRUE(w.Press(pui::kIdWizNext));
            auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
            ASSERT_TRUE(fields);
            CDlgGridCntl& g = fields->GridCntl();
            for (int q : {1, 2})
                for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
                    if (g.GetCellText(r, CImp_Fields::kColQ) == std::to_string(q) &&
                        g.GetCellText(r, CImp_Fields::kColQ + 1) == "0")
                        g.Grid()->SetValue(r, CImp_Fields::kColField, std::to_string(q).c_str());
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
    }

    // The runs of the watch whose window is the dialog.
    static std::vector<BusyWatch::Run> RunsOf(const BusyWatch& w, int templateId) {
        std::vector<BusyWatch::Run> out;
        for (const BusyWatch::Run& r : w.Runs())
            if (r.templateId == templateId) out.push_back(r);
        return out;
    }

    // The window came up modal and painted again and again while it was up.
    static void ExpectShownAndPainted(const std::vector<BusyWatch::Run>& runs, const char* what) {
        ASSERT_FALSE(runs.empty()) << what << ": no progress window came up";
        const BusyWatch::Run& r = runs.front();
        EXPECT_TRUE(r.modal) << what;
        // The program ran from the start, not only once the window was up.
        EXPECT_GE(r.pumpsBeforeShown, 1) << what;
        EXPECT_GE(r.pumps, 3) << what;
        EXPECT_GT(r.paints, 0) << what;
    }

    // The user leaves the document's tab for the questionnaire's and comes
    // back to it.
    void ComeBackTo(int n) {
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
        Idle();
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, n);
        Idle();
    }
    // At the next pump of a formatting dialog its Cancel is pressed, once;
    // cancelled says that it was.
    static void CancelNextLayout(BusyWatch& watch, bool& cancelled) {
        cancelled = false;
        watch.onPump = [&cancelled](pui::TopWnd& w) {
            pui::Dialog* dlg = w.AsDialog();
            if (cancelled || !dlg || dlg->TemplateId() != kFormatting) return;
            cancelled = true;
            EXPECT_TRUE(dlg->Press(pui::kIdCancel));
        };
    }

    bool ReportNeedsLayout(int n) { return Fmt_DocNeedsFormat(Proj_GetDoc(App_DocList(), n)); }

    std::string Path() const { return root + "/docs/Survey.zq5"; }

    // The reports that wait for a save before they are laid out again.
    std::vector<int> SuspendedReports() {
        std::vector<int> out;
        for (int n = 1; DOCUMENT* d = Proj_GetDoc(App_DocList(), n); ++n)
            if (d->viewFlags & DOC_VIEW_RPT_SUSPENDED) out.push_back(n);
        return out;
    }

    static std::vector<std::string> FolderEntries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ProgressScenario, ALongImportAndALongLayoutShowTheirWindowsWhileTheyWork) {
    BusyWatch watch(kShowAfterMs);
    // The main frame asks to be painted at every pump: it paints meanwhile.
    watch.onPump = [this](pui::TopWnd&) { Frame()->Invalidate(); };
    pui::LoopMeter meter;
    MakeSurvey();
    ASSERT_EQ(Ans_GetFormCount(), kRecords);
    // The save after the import gathers each written question's answers
    // once; the program answers all the while (a tenth of a second or so
    // here, minutes when each answer was inserted into a growing list).
    EXPECT_LT(meter.MaxHoldSeconds(), 3.0) << "the program was held during the import";
    ExpectShownAndPainted(RunsOf(watch, kFileProgress), "the import");
    const int otherPaints = watch.OtherPaints();
    EXPECT_GT(otherPaints, 0) << "the main frame did not repaint during the import";
    // The import saved the project; the Executive Summary, not in front,
    // waits for its tab.
    ASSERT_TRUE(ReportNeedsLayout(2));
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 2);
    Idle();
    EXPECT_FALSE(ReportNeedsLayout(2));
    const auto layout = RunsOf(watch, kFormatting);
    ExpectShownAndPainted(layout, "the layout of the Executive Summary");
    if (!layout.empty()) {
        bool tabulating = false;
        for (const std::string& t : layout.front().texts)
            tabulating |= t.find("Tabulating:") != std::string::npos;
        EXPECT_TRUE(tabulating) << "the dialog never showed the tallying";
    }
    EXPECT_GT(watch.OtherPaints(), otherPaints);
}

// Cancel in the formatting dialog of a long layout: the report is left
// marked to be laid out whole, not half, no error is left, and painting
// does not start it again; brought to the front again it is laid out.
TEST_F(ProgressScenario, ACancelledLayoutLeavesTheReportToBeLaidOutWhole) {
    BusyWatch watch(kShowAfterMs);
    MakeSurvey();
    ASSERT_EQ(Ans_GetFormCount(), kRecords);
    ASSERT_TRUE(ReportNeedsLayout(2));
    DOCUMENT* d = Proj_GetDoc(App_DocList(), 2);
    bool cancelled = false;
    CancelNextLayout(watch, cancelled);
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 2);
    Idle();
    ASSERT_TRUE(cancelled) << "the layout never showed its dialog";
    EXPECT_EQ(Util_PendingErr(), 0);
    EXPECT_TRUE(ReportNeedsLayout(2));
    // Whole: every tile waits for its layout, the summary for its rebuild.
    EXPECT_TRUE(Fmt_ReportRefreshPending(d));
    for (int n = 1; d->body && d->body->tiles && n <= d->body->count; ++n)
        EXPECT_NE(Tile_RcdUpdFlags(d->body->tiles[n - 1].rcd), 0) << "tile " << n;
    // Painting lays nothing out: the report waits.
    const size_t runs = watch.Runs().size();
    static_cast<pui::Wnd*>(d->viewWnd)->Invalidate();
    Idle();
    EXPECT_TRUE(ReportNeedsLayout(2));
    EXPECT_EQ(watch.Runs().size(), runs);
    // The questionnaire's tab, then the report's again: laid out now.
    watch.onPump = nullptr;
    ComeBackTo(2);
    EXPECT_FALSE(ReportNeedsLayout(2));
    EXPECT_EQ(Util_PendingErr(), 0);
}

// A project of many forms started with the program shows its questionnaire's
// page on the screen at once, not an empty view until the user resizes the
// window or changes tabs (the view took its size while the questionnaire
// waited for its layout).
TEST_F(ProgressScenario, AnOpenedQuestionnaireShowsItsPageAtOnce) {
    MakeSurvey();
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    Idle();
    SaveAs();
    // The program started again with the project's path, as its icon does.
    Stop();
    {
        Script s;
        ASSERT_TRUE(Start({Path()}));
        Idle();
    }
    ASSERT_EQ(app->Document()->GetPathName(), Path());
    ASSERT_EQ(App_DocList()->activeDoc, 1);
    pui::DocViewWnd* v = View(1);
    ASSERT_NE(v, nullptr);
    const pui::Image shown = v->GrabScreen();
    const pui::Rect c = v->ViewClientRect();
    int dark = 0;
    for (int y = c.top; y < c.bottom && y < shown.height; ++y)
        for (int x = c.left; x < c.right && x < shown.width; ++x)
            dark += (shown.argb[size_t(y) * size_t(shown.width) + size_t(x)] & 0xFFFFFF) < 0x808080;
    EXPECT_GT(dark, 400) << "the questionnaire's view is empty";
}

// An open lays out the document in front only: the reports behind it wait
// for their tabs, and each is laid out when its tab is chosen.
TEST_F(ProgressScenario, AnOpenLaysOutOnlyTheDocumentInFront) {
    MakeSurvey(20);
    const std::vector<int> reports = Reports();
    ASSERT_GE(reports.size(), 2u);
    const int front = reports.back();
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, front);
    Idle();
    SaveAs();
    Reopen();
    ASSERT_EQ(app->Document()->GetPathName(), Path());
    ASSERT_EQ(App_DocList()->activeDoc, front);
    EXPECT_FALSE(ReportNeedsLayout(front));
    for (int n : reports)
        if (n != front)
            EXPECT_TRUE(ReportNeedsLayout(n)) << "report " << n << " laid out at the open";
    for (int n : reports) {
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, n);
        Idle();
        EXPECT_FALSE(ReportNeedsLayout(n)) << "report " << n << " not laid out when shown";
    }
    EXPECT_EQ(Util_PendingErr(), 0);
}

// The report in front at the open would take more pages than a layout may
// give: the project opens all the same, the user is told, the report is
// left marked to be laid out whole (not half) and waits, painting does not
// try it again, and it is laid out when it is shown again.
constexpr int kReport = 2; // the Executive Summary, made a plain report below

TEST_F(ProgressScenario, AReportOverThePageLimitAtTheOpenLeavesTheProjectOpen) {
    MakeSurvey(20);
    ASSERT_EQ(Doc_Kind(Proj_GetDoc(App_DocList(), kReport)), DOC_RPT);
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, kReport);
    Idle();
    // Saved as a report of its own (the open builds no summary into it
    // again) with a graphic on a page of its own for every page a layout
    // may give and one more, laid out only at the open.
    DOCUMENT* report = Proj_GetDoc(App_DocList(), kReport);
    report->rpt->flags &= ~uint32_t(RPT_EXSUMM);
    TILE_LIST* body = report->body;
    const int first = body->count + 1;
    for (int i = 0; i <= kFmtMaxPages; ++i) {
        TILE_REF t;
        Tile_NewRef(&t, TILE_KIND_RPT_GRAPHIC, 1, nullptr, nullptr);
        Tile_SetNewPage(&t, 1);
        const int n = Tile_Insert(body, &t, body->count + 1, 0, nullptr, kReport, 1, 1);
        ASSERT_GT(n, 0);
        Tile_GetRef(body, &t, n, nullptr);
        Tile_SetUpdFlags(&t, 0, 0);
    }
    SaveAs();
    answerOpen = [](Script& s) { s.MsgBox(pui::kIdOk); };
    Reopen();
    auto boxes = [this] {
        std::vector<std::string> texts;
        for (const pui::Request& r : shown)
            if (r.kind == pui::RequestKind::MessageBox) texts.push_back(r.text);
        return texts;
    };
    const std::vector<std::string> told = boxes();
    EXPECT_EQ(app->Document()->GetPathName(), Path());
    EXPECT_EQ(Util_PendingErr(), 0) << ErrorStack();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told.front().find("2000 pages"), std::string::npos) << told.front();
    EXPECT_EQ(App_DocList()->activeDoc, kReport);
    DOCUMENT* d = Proj_GetDoc(App_DocList(), kReport);
    ASSERT_TRUE(d && d->viewWnd);
    EXPECT_TRUE(ReportNeedsLayout(kReport));
    for (int n = 1; d->body && d->body->tiles && n <= d->body->count; ++n)
        EXPECT_NE(Tile_RcdUpdFlags(d->body->tiles[n - 1].rcd), 0) << "tile " << n;
    static_cast<pui::Wnd*>(d->viewWnd)->Invalidate();
    Idle();
    EXPECT_EQ(boxes(), told) << "painting laid the report out again";
    // Shorter now: shown again, it is laid out.
    for (int n = d->body->count; n >= first; --n)
        Tile_Delete(d->body, n, nullptr, kReport, 1);
    ComeBackTo(kReport);
    EXPECT_FALSE(ReportNeedsLayout(kReport));
    EXPECT_EQ(Util_PendingErr(), 0);
}

// The layout of a Report On step chosen in the step window runs behind the
// formatting dialog and stops at its Cancel; the report then waits also
// when another step is chosen, and is laid out, at the step chosen, when
// the user comes back to it.
TEST_F(ProgressScenario, ACancelledStepLayoutWaitsWhenTheStepChanges) {
    BusyWatch watch(kShowAfterMs);
    MakeSurvey();
    ASSERT_TRUE(ReportNeedsLayout(2));
    DOCUMENT* d = Proj_GetDoc(App_DocList(), 2);
    bool cancelled = false;
    CancelNextLayout(watch, cancelled);
    // The summary in front (its long layout cancelled), then Document >
    // Report On: the report repeated on Q2's two answers.
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 2);
    Idle();
    ASSERT_TRUE(cancelled) << "the layout never showed its dialog";
    {
        Script s;
        s.Dialog(kReportOnDlg, [](pui::TopWnd& w) {
            pui::Dialog& dlg = *w.AsDialog();
            if (!dlg.IsItemChecked(2265)) EXPECT_TRUE(dlg.Item(2265).Click());
            EXPECT_TRUE(dlg.Item(3866).Click());
            pui::Control& list = dlg.Item(2996);
            int pick = -1;
            for (int i = 0; i < list.GetCount() && pick < 0; ++i)
                if (list.GetItemText(i).rfind("Q2:", 0) == 0) pick = i;
            ASSERT_GE(pick, 0);
            EXPECT_TRUE(list.Choose(pick));
            w.Press(pui::kIdOk);
        });
        Choose(kReportOn);
        Idle();
    }
    // Back to it: its steps are known, and it shows the first.
    ComeBackTo(2);
    const REPORT_ON* r = RptOn_OfDocument(d);
    ASSERT_TRUE(r && RptOn_HasSettings(r));
    ASSERT_EQ(r->stepCount, 2);
    EXPECT_EQ(r->curStep, 1);
    EXPECT_FALSE(ReportNeedsLayout(2));
    auto* step = dynamic_cast<pui::Dialog*>(static_cast<CZQView*>(d->viewWnd)->StepWindow());
    ASSERT_NE(step, nullptr);
    // The second step chosen: its layout shows the dialog, cancelled.
    CancelNextLayout(watch, cancelled);
    EXPECT_TRUE(step->Item(CRptOnStep::kNext).Click());
    Idle();
    ASSERT_TRUE(cancelled) << "the step's layout showed no dialog";
    EXPECT_EQ(r->curStep, 2);
    EXPECT_TRUE(ReportNeedsLayout(2));
    EXPECT_EQ(Util_PendingErr(), 0);
    // The step before: the report waits.
    const size_t runs = watch.Runs().size();
    EXPECT_TRUE(step->Item(CRptOnStep::kPrev).Click());
    Idle();
    EXPECT_EQ(r->curStep, 1);
    EXPECT_TRUE(ReportNeedsLayout(2)) << "the cancelled report was laid out at the step change";
    EXPECT_EQ(watch.Runs().size(), runs);
    EXPECT_EQ(Util_PendingErr(), 0);
    // Back to it: laid out, at the step chosen.
    watch.onPump = nullptr;
    ComeBackTo(2);
    EXPECT_FALSE(ReportNeedsLayout(2));
    EXPECT_EQ(r->curStep, 1);
    EXPECT_EQ(Util_PendingErr(), 0);
}

// Cancel in the file progress window of an import of 10,000 records into a
// project that holds 10,000 forms, pressed while the save that completes the
// import writes the answers: the import ends, nothing of it stays (no form,
// no import-history entry, the project file byte for byte, no temporary
// file), the project is not marked changed, no error and no box is left.
TEST_F(ProgressScenario, ACancelledImportLeavesTheProjectAsItWas) {
    BusyWatch watch(kShowAfterMs);
    MakeSurvey();
    ASSERT_EQ(Ans_GetFormCount(), kRecords);
    ASSERT_FALSE(Proj_IsChanged(0));
    const std::string before = ReadText(Path());
    const int imports = Proj_History(Proj_Get())->importCount;
    const std::vector<int> suspended = SuspendedReports();
    WriteFile("more.csv", ""); // the folder as the import finds it
    const std::vector<std::string> files = FolderEntries(root + "/docs");

    bool offered = false, cancelled = false;
    std::vector<std::string> stages;
    watch.onPump = [&](pui::TopWnd& w) {
        pui::Dialog* dlg = w.AsDialog();
        if (!dlg || dlg->TemplateId() != kFileProgress) return;
        const std::string stage = dlg->GetItemText(3646);
        if (stages.empty() || stages.back() != stage) stages.push_back(stage);
        if (cancelled || stage != "Saving ZQ5 file") return;
        offered = dlg->Item(pui::kIdCancel).IsShown() && dlg->Item(pui::kIdCancel).IsEnabled();
        cancelled = dlg->Press(pui::kIdCancel);
        EXPECT_FALSE(dlg->Item(pui::kIdCancel).IsEnabled());
    };
    {
        // The sheet opens on the map the first import saved: OK imports.
        // The cancel is said, with what became of the project.
        Script s;
        s.OpenFile(WriteFile("more.csv", ReadText(root + "/docs/answers.csv")))
            .Sheet([](pui::PropertySheet& w) { EXPECT_TRUE(w.Press(pui::kIdOk)); })
            .MsgBox(pui::kIdOk);
        Choose(kImportComma);
        Idle();
        EXPECT_EQ(s.Last().text, "The import was cancelled.  No forms were added and the project "
                                 "is as it was.");
    }
    ASSERT_TRUE(cancelled) << "no pump while the import was saved; stages: "
                           << testing::PrintToString(stages);
    EXPECT_TRUE(offered);
    EXPECT_EQ(Ans_GetFormCount(), kRecords);
    EXPECT_EQ(Proj_History(Proj_Get())->importCount, imports);
    EXPECT_EQ(Imp_Pending(), nullptr);
    EXPECT_FALSE(Proj_IsChanged(0));
    EXPECT_EQ(Util_PendingErr(), 0);
    EXPECT_TRUE(ReadText(Path()) == before) << "the project file changed";
    EXPECT_EQ(FolderEntries(root + "/docs"), files);
    EXPECT_EQ(SuspendedReports(), suspended) << "the reports wait as if the project had changed";
}

// The layouts run while the project closes its document windows.
std::vector<int> gLayoutsAtClose;
bool gClosing = false;
PROJ_HOOKS gProjHooks;
DOC_FORMAT_HOOKS gFmtHooks;

TEST_F(ProgressScenario, ClosingAProjectLaysOutNoneOfItsDocuments) {
    Script s;
    ASSERT_TRUE(Start());
    DOC_LIST* l = App_DocList();
    // Every document in a window, the questionnaire in front; the reports
    // behind it waiting for their layout.
    for (int n = 1; Proj_GetDoc(l, n); ++n)
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, n);
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    Idle();
    int waiting = 0;
    for (int n = 2; Proj_GetDoc(l, n); ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        const void* view = d->viewWnd; // a packed record's field: by value
        ASSERT_NE(view, nullptr) << n;
        Rpt_Suspend(d);
    }
    Rpt_ResumeAll(l);
    for (int n = 2; Proj_GetDoc(l, n); ++n)
        waiting += ReportNeedsLayout(n);
    ASSERT_GT(waiting, 0);

    gProjHooks = Proj_Hooks();
    gFmtHooks = DocFmt_Hooks();
    PROJ_HOOKS ph = gProjHooks;
    ph.closeDocWindows = [](void* list) {
        gClosing = true;
        gProjHooks.closeDocWindows(list);
        gClosing = false;
    };
    Proj_SetHooks(&ph);
    DOC_FORMAT_HOOKS fh = gFmtHooks;
    fh.formatDocs = [](DOC_LIST* list, void* parent, int mode, int doc) {
        if (gClosing) gLayoutsAtClose.push_back(mode == 0 ? 0 : doc);
        gFmtHooks.formatDocs(list, parent, mode, doc);
    };
    DocFmt_SetHooks(&fh);
    Proj_ClearChanged();
    Choose(kFileNew);
    Idle();
    Proj_SetHooks(&gProjHooks);
    DocFmt_SetHooks(&gFmtHooks);
    EXPECT_EQ(gLayoutsAtClose, std::vector<int>{});
    EXPECT_EQ(Util_PendingErr(), 0);
}

} // namespace
