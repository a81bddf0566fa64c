// Batch import: finding the files of a collection beside the chosen one,
// the Import Method and Batch Import dialogs through the seam, and whole
// batches imported from the frame's batch commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "interchange_ui/batch_imp.h"
#include "interchange_ui/imp_sheet.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projhist.h"
#include "project/websettings.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_util.h"
#include "tests/interchange_import/import_fixture.h"

using pui::testing::Script;

namespace {

// Adds a batch folder to the import fixture, with helpers that fill it. Put writes raw bytes,
// Typewell exports the project's own forms, and PageFile builds one web page file on top of Put.
// Each file gets a write time counted from kBase, so a list sorted by time comes out the same on
// every run. Imported and WebSurvey prepare the project side: the import history and the page
// count.
class BatchTest : public ImportRunTest {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        folder = Path("batch");
        std::filesystem::create_directories(folder);
    }
    std::string In(const std::string& name) const { return folder + "/" + name; }
    // A file of the batch folder, its last write the given minutes after a
    // fixed time (so the list's order is known).
    std::string Put(const std::string& name, const std::string& bytes, int minutes = 0) {
        const std::string p = In(name);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file. The time must be set after that, or the write would replace it.
        std::ofstream(p, std::ios::binary) << bytes;
        // The time counts in steps of 100 nanoseconds, so one minute is 600000000 of them; minutes
        // = 3 adds 1800000000 to kBase.
        pbase::SetWriteTime(p, kBase + uint64_t(minutes) * 600000000ull);
        return p;
    }
    // The project's forms written as a Typewell file of the batch folder.
    std::string Typewell(const std::string& name, int minutes) {
        const std::string p = In(name);
        // The export has to finish before the time is set. It is an expectation because the fatal
        // assertions can't be used in a function that returns a value.
        EXPECT_EQ(Run(NewJob(EXP_KIND_SDF, p, "Survey Data Entry")), 0);
        pbase::SetWriteTime(p, kBase + uint64_t(minutes) * 600000000ull);
        return p;
    }
    // An import-history entry naming the path.
    void Imported(const std::string& path) {
        // Only the history changes here. The path need not exist, which lets a test name a file in
        // some other folder.
        PROJ_HIST_ENTRY e{};
        Proj_InitImportHist(rptutil::U(), &e, IMP_KIND_TYPEWELL, 0);
        e.text = rptutil::DupStr(rptutil::U(), path.c_str());
        Proj_AddImportHist(Proj_History(Proj_Get()), &e);
    }
    // Questionnaire 1 as the Wexform survey of the given page count.
    void WebSurvey(int pages) {
        DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
        // A failed assertion leaves this helper only; the calling test runs on.
        ASSERT_TRUE(d);
        WEB_SETTINGS* w = nullptr;
        ASSERT_EQ(Web_NewSettings(&w), 0);
        ASSERT_EQ(Doc_SetWebSettings(d, w), 0);
        // This is the number the discovery later reports as ExpectedPages and measures the file
        // sets against.
        d->pageCount = int16_t(pages);
    }
    // A Wexform page file of question 2's answers, with the page fields and
    // the respondent's unique ID.
    std::string PageFile(const std::string& name, const std::string& uid = "") {
        // The field name carries the question's scale number, so it is read from the store: scale
        // 5 would give "Q2S5W=".
        const std::string q2 = "Q2S" + std::to_string(Qst_Get(Qst_ProjectStore(), 2)->scale) + "W=";
        char fresh[32] = {};
        GetMorvellUID(fresh);
        // Files given the same uid belong to one respondent; without one, each file gets a new ID.
        // The page number stands in the file name alone, as the fields are the same for each page.
        // All these files share the write time kBase.
        return Put(name, "FDOC=1&FID=" + (uid.empty() ? std::string(fresh) : uid) +
                             "&FPG_M002=on&" + q2 + "hello\r\n");
    }
    int Imports() const { return Proj_History(Proj_Get())->importCount; }

    static constexpr uint64_t kBase = 133500000000000000ull; // mid 2024
    std::string folder;
};

// Keeps the message boxes in the order shown and drops the other requests, such as file and dialog
// requests, so back() is the last message of a run.
std::vector<std::string> Messages(const Script& s) {
    std::vector<std::string> out;
    for (const pui::Request& r : s.Shown())
        if (r.kind == pui::RequestKind::MessageBox) out.push_back(r.text);
    return out;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// Wexform names are read from the end: a page number, a six-digit time and an eight-digit date
// that must exist, and before them any title, which may hold underscores itself. The set is the
// name without its page, so "a_b_20231231_000000_1" gives page 1 of "a_b_20231231_000000". 2024 is
// a leap year and 2023 is not, hence the two 29 February cases.
TEST_F(BatchTest, NamingRulesOfWexformAndDiskvane) {
    struct {
        const char* name;
        bool ok;
        const char* set;
        int page;
    } wex[] = {
        {"survey_20240229_235959_12", true, "survey_20240229_235959", 12},
        {"a_b_20231231_000000_1", true, "a_b_20231231_000000", 1},
        {"survey_20241301_120000_1", false, "", 0}, // month 13
        {"survey_20230229_120000_1", false, "", 0}, // no 29 February
        {"survey_20240101_246000_1", false, "", 0}, // hour 24
        {"survey_20240101_120000_12345", false, "", 0},
        {"survey_20240101_120000_", false, "", 0},
        {"survey_2024010_120000_1", false, "", 0},
    };
    for (const auto& c : wex) {
        std::string set;
        int page = 0;
        EXPECT_EQ(Batch_WexformName(c.name, &set, &page), c.ok) << c.name;
        // The outputs are compared for accepted names only; nothing is promised about them after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(set, c.set) << c.name;
            EXPECT_EQ(page, c.page) << c.name;
        }
    }
    // The closing bracket must be there and the brackets must hold 13 or 17 characters: A to M is
    // 13, A to Q is 17, and A to O, 15, is refused.
    struct {
        const char* name;
        bool ok;
    } disk[] = {{"kiosk[ABCDEFGHIJKLM]", true},
                {"kiosk[ABCDEFGHIJKLMNOPQ]", true},
                {"kiosk[ABCDEFGHIJKLMNO]", false},
                {"kiosk ABCDEFGHIJKLM]", false},
                {"kiosk[ABCDEFGHIJKLM", false}};
    for (const auto& c : disk) {
        std::string base;
        EXPECT_EQ(Batch_DiskvaneName(c.name, &base), c.ok) << c.name;
        // The base keeps the opening bracket, so it ends just where the varying part starts.
        if (c.ok) EXPECT_EQ(base, "kiosk[");
    }
}

TEST_F(BatchTest, DiscoveryListsTheFilesOfTheKindWithoutRegardToCase) {
    // Written with the default of 0 minutes, which makes it the oldest file of the folder and the
    // first in the sorted list further down.
    const std::string only = Put("only.sde", "x");
    CAskBatch ask;
    std::string msg;
    // A result of 0 means no batch, with the reason in msg; 1 means the entries are filled and msg
    // is empty.
    EXPECT_EQ(ask.FindBatchFiles(IMP_KIND_TYPEWELL, only.c_str(), nullptr, &msg), 0);
    EXPECT_EQ(msg, "Did not find any other files in this directory similar to " + only + ".");
    // The extension and the kinds that have no batch.
    EXPECT_EQ(ask.FindBatchFiles(IMP_KIND_TYPEWELL, Put("x.txt", "").c_str(), nullptr, &msg), 0);
    EXPECT_EQ(msg, "The file " + In("x.txt") + " does not have the .sde extension for Typewell.");
    // This file and the Diskvane one after it are never written: the kind and the name are judged
    // without needing the file.
    EXPECT_EQ(ask.FindBatchFiles(IMP_KIND_POLLMARK, In("p.PM3").c_str(), nullptr, &msg), 0);
    EXPECT_EQ(msg, "Not yet");
    EXPECT_EQ(
        ask.FindBatchFiles(IMP_KIND_DISKVANE, In("k[ABCDEFGHIJKLMNO].sdd").c_str(), nullptr, &msg),
        0);
    EXPECT_EQ(msg, "The file " + In("k[ABCDEFGHIJKLMNO].sdd") +
                       " does not conform to the Diskvane naming rules.");
    // Capitals in the names and extensions: one batch, sorted by time, the
    // file the history names listed but not selected.
    Put("C.Sde", "x", 3);
    // Created after C.Sde but stamped a minute earlier. The expected order only, A, C therefore
    // follows the write times; sorting by name would put "only" last.
    Put("A.SDE", "x", 2);
    // Another folder and other capitals than A.SDE, and still a match, so the history is compared
    // by file name without regard to case.
    Imported("/elsewhere/a.sde");
    EXPECT_EQ(ask.FindBatchFiles(IMP_KIND_TYPEWELL, only.c_str(), nullptr, &msg), 1) << msg;
    EXPECT_EQ(msg, "");
    ASSERT_EQ(ask.EntryCount(), 3);
    EXPECT_STREQ(ask.Entries()[0].name, "only");
    EXPECT_STREQ(ask.Entries()[1].name, "A");
    EXPECT_STREQ(ask.Entries()[2].name, "C");
    EXPECT_EQ(ask.PreviouslyImported(), 1);
    // The mask keeps just the two flags of interest: a file found in the history is listed but
    // starts unselected.
    EXPECT_EQ(ask.Entries()[1].flags & (BATCH_IN_HISTORY | BATCH_SELECTED), BATCH_IN_HISTORY);
    EXPECT_EQ(ask.Entries()[2].flags, BATCH_SELECTED);
    EXPECT_EQ(std::string(ask.Entries()[2].timeText).size() > 10, true);
    // A Diskvane name breaking the rule anywhere in the folder stops it.
    Put("k[ABCDEFGHIJKLM].sdd", "x");
    // A to N is 14 characters, neither 13 nor 17. The file chosen below has a valid name, yet this
    // neighbour is enough to stop the discovery, and the message names the chosen file.
    Put("k[ABCDEFGHIJKLMN].sdd", "x");
    EXPECT_EQ(
        ask.FindBatchFiles(IMP_KIND_DISKVANE, In("k[ABCDEFGHIJKLM].sdd").c_str(), nullptr, &msg),
        0);
    EXPECT_EQ(msg, "The file " + In("k[ABCDEFGHIJKLM].sdd") +
                       " does not conform to the Diskvane naming rules.");
}

TEST_F(BatchTest, WexformPageFilesFormSetsAndIrregularSetsAreAskedAbout) {
    WebSurvey(2);
    const std::string first = PageFile("s_20240101_120000_1.sdh");
    PageFile("s_20240101_120000_2.sdh");
    // Page 1 alone, with capitals in name and extension. It must still be found, and as a set one
    // page short of the two expected.
    PageFile("S_20240102_090000_1.SDH");
    Script s;
    // Answers the question about irregular sets. Yes leaves AcceptIrregular at 0; the test of the
    // missing page further down answers No and goes on with the short set.
    s.MsgBox(pui::kIdYes);
    CAskBatch ask;
    std::string msg;
    ASSERT_EQ(ask.FindBatchFiles(IMP_KIND_WEBFORM, first.c_str(), nullptr, &msg), 1) << msg;
    EXPECT_EQ(ask.TargetQstnr(), 1);
    EXPECT_EQ(ask.ExpectedPages(), 2);
    // Three page files become two entries, one for each set, named after the set with " Set"
    // added.
    ASSERT_EQ(ask.EntryCount(), 2);
    EXPECT_STREQ(ask.Entries()[0].name, "s_20240101_120000 Set");
    EXPECT_STREQ(ask.Entries()[1].name, "S_20240102_090000 Set");
    EXPECT_EQ(ask.Entries()[0].flags, BATCH_SELECTED);
    // A set with missing pages is still selected; the second flag only marks it.
    EXPECT_EQ(ask.Entries()[1].flags, BATCH_SELECTED | BATCH_MISSING_PAGES);
    // A single question covers the irregular sets, however the message goes on to list them. The
    // comparison below is a test for how the text starts.
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Last().text.rfind("2 pages were expected for the target questionnaire 1. Instead "
                                  "batch import found one or more file sets have some missing "
                                  "pages\r\n\r\n",
                                  0),
              0u);
    EXPECT_EQ(ask.AcceptIrregular(), 0);
    // A page file breaking the naming rule stops the discovery.
    Put("s_20241301_120000_1.sdh", "");
    EXPECT_EQ(ask.FindBatchFiles(IMP_KIND_WEBFORM, first.c_str(), nullptr, &msg), 0);
    EXPECT_EQ(msg, "The file " + first + " does not conform to the Wexform naming rules.");
}

TEST_F(BatchTest, TheImportMethodCountsFilesImportedBeforeAndNewOnlyListsTheRest) {
    // The forms come first because Typewell exports whatever forms the project holds at that
    // moment.
    AddForms(SampleForms());
    const std::string a = Typewell("a.sde", 1);
    Typewell("b.sde", 2);
    Typewell("c.sde", 3);
    Imported(In("b.sde"));
    // The script's answers are queued in the order the import will ask for them. The lambdas run
    // inside ImpSheet_Run, while their dialog is up, so the locals they capture must outlive that
    // call.
    Script s;
    s.OpenFile(a);
    s.Dialog(CAskBatch::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog* d = w.AsDialog();
        EXPECT_EQ(w.GetText(), "Typewell Batch Import");
        // "2 more files" leaves out the chosen a.sde, while the history counts include it: b was
        // imported before, a and c are new, 1 + 2 = 3 files.
        EXPECT_EQ(d->GetItemText(CAskBatch::kSummary),
                  "Found 2 more files in " + folder +
                      "\r\n   like a.sde.\r\n\r\n1 are in the File "
                      "History as apparently imported before and 2 are new ones.\r\n\r\nHow would "
                      "you like to import them?");
        EXPECT_TRUE(d->Item(CAskBatch::kBatchNew).IsEnabled());
        EXPECT_FALSE(d->Item(CAskBatch::kProgress).IsShown());
        EXPECT_TRUE(d->Item(CAskBatch::kBatchNew).Click());
    });
    s.Dialog(CBatchImp::kTemplate, [&](pui::TopWnd& w) {
        CBatchImp* b = dynamic_cast<CBatchImp*>(w.AsDialog());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetItemText(CBatchImp::kFilesLike), "Files like " + a);
        pui::GridCtl& g = *b->GridCntl().Grid();
        // The "new only" choice drops b.sde, which the history names. Grid rows count from 1, and
        // "1" in the import column means selected.
        ASSERT_EQ(g.GetRowCount(), 2);
        EXPECT_EQ(g.GetValue(1, CBatchImp::kColFiles), "a");
        EXPECT_EQ(g.GetValue(2, CBatchImp::kColFiles), "c");
        EXPECT_EQ(g.GetValue(1, CBatchImp::kColImport), "1");
        EXPECT_EQ(b->Item(CBatchImp::kKeyList).GetItemText(0), "<None>");
        w.Press(pui::kIdCancel);
    });
    const int forms = Ans_GetFormCount();
    ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 1, "Typewell Import");
    EXPECT_EQ(Ans_GetFormCount(), forms);
}

// The sheet's batch step: a lone file is offered alone, Cancel ends the
// import, "This File Only" goes on to the sheet with the chosen file.
TEST_F(BatchTest, TheSheetGoesOnWithTheChosenFileOnlyWhenAsked) {
    AddForms(SampleForms());
    const std::string a = Typewell("a.sde", 1);
    {
        // Each run has a Script in a scope of its own, so Shown and Last speak of that run alone.
        Script s;
        s.OpenFile(a).MsgBox(pui::kIdNo);
        ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 1, "Typewell Import");
        EXPECT_EQ(s.Last().text, "Did not find any other files in this directory similar to " + a +
                                     ".\r\n\r\nDo you want to proceed with this one file?");
    }
    // With a second file of the kind in the folder, the Import Method dialog comes up in place of
    // the single-file question.
    Typewell("b.sde", 2);
    {
        Script s;
        s.OpenFile(a).Press(CAskBatch::kTemplate, pui::kIdCancel);
        ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 1, "Typewell Import");
        // The two requests are the file dialog and the Import Method dialog; a sheet would have
        // been a third.
        EXPECT_EQ(s.Shown().size(), 2u) << "no sheet";
    }
    // Set inside the callback, as the checks there would go unnoticed if the sheet never opened.
    bool sheet = false;
    Script s;
    s.OpenFile(a).Press(CAskBatch::kTemplate, CAskBatch::kThisFile);
    s.Sheet([&](pui::PropertySheet& w) {
        sheet = true;
        const std::string path = static_cast<CImpDlg&>(w).Run()->path;
        EXPECT_EQ(path, a);
        w.Press(pui::kIdCancel);
    });
    // Cancelling the sheet still brings up this dialog, so it needs an answer too.
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 1, "Typewell Import");
    EXPECT_TRUE(sheet);
}

// Four Typewell files, one not of this project and one damaged after the
// check: the other two are imported (into the forms of their unique IDs, as
// they are this project's own), each saved with its own history entry and
// log, and the report counts the damaged one.
TEST_F(BatchTest, ABatchImportsEachFileAloneAndSkipsTheOneThatFails) {
    AddForms(SampleForms());
    const std::string a = Typewell("a.sde", 1);
    Typewell("b.sde", 2);
    Typewell("c.sde", 3);
    // d.sde comes from a project whose question 2 is another question.
    QST_RCD* q2 = Qst_Get(Qst_ProjectStore(), 2);
    // A copy and not a pointer, since the next lines overwrite the record's own ID; the label is
    // copied for the same reason.
    const std::string uid = q2->uid;
    const std::string label = Qst_GetRptLabel(q2, 0, 1) ? Qst_GetRptLabel(q2, 0, 1) : "";
    std::snprintf(q2->uid, sizeof q2->uid, "%s", "ZZZZ-ZZZZ-ZZZ");
    Qst_SetRptLabel(q2, "Some other question", 0);
    Typewell("d.sde", 4);
    // The question must be itself again before the batch runs. Otherwise a, b and c would be the
    // files that don't match the project, and d the one that does.
    std::snprintf(q2->uid, sizeof q2->uid, "%s", uid.c_str());
    Qst_SetRptLabel(q2, label.c_str(), 0);
    // Saved before the run, so that the check for unsaved changes at the end speaks of the batch
    // alone.
    Proj_SaveAs(project.c_str(), nullptr, 0, 0);
    const int forms = Ans_GetFormCount(), entries = Imports();
    Script s;
    s.OpenFile(a).Press(CAskBatch::kTemplate, CAskBatch::kBatchAll);
    s.Dialog(CBatchImp::kTemplate, [&](pui::TopWnd& w) {
        CBatchImp* b = dynamic_cast<CBatchImp*>(w.AsDialog());
        ASSERT_TRUE(b);
        pui::GridCtl& g = *b->GridCntl().Grid();
        ASSERT_EQ(g.GetRowCount(), 4);
        EXPECT_EQ(g.GetValue(4, CBatchImp::kColFiles), "d--open survey mismatch");
        EXPECT_EQ(g.GetValue(4, CBatchImp::kColImport), "0");
        // Passes whether the grid refuses the click or takes it without effect; what counts is
        // that the mismatched file can't be selected.
        EXPECT_FALSE(g.ClickCell(4, CBatchImp::kColImport) &&
                     g.GetValue(4, CBatchImp::kColImport) == "1");
        EXPECT_TRUE(b->Item(CBatchImp::kClearAll).Click());
        EXPECT_EQ(g.GetValue(1, CBatchImp::kColImport), "0");
        EXPECT_TRUE(b->Item(CBatchImp::kSetAll).Click());
        // Set All reaches the three usable files and leaves row 4 at "0".
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(g.GetValue(r, CBatchImp::kColImport), "1") << r;
        EXPECT_EQ(g.GetValue(4, CBatchImp::kColImport), "0");
        EXPECT_EQ(b->ChosenKey(), 0); // "<None>"
        // The middle file is damaged after the check.
        std::ofstream(In("b.sde"), std::ios::binary | std::ios::trunc) << "not a data file";
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk);
    ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 1, "Typewell Import");
    ASSERT_FALSE(Messages(s).empty());
    // The 3 files are the selected ones, a, b and c, including b, which then failed; d was never
    // selected and is not counted.
    EXPECT_EQ(Messages(s).back(),
              "Batch Import completed on 3 files.  See File History for logs on details for each "
              "imported file.\r\n\r\nNOTE:  1 files had errors so they could not be imported.  ");
    EXPECT_EQ(Ans_GetFormCount(), forms) << "keyed on the forms' unique IDs";
    ASSERT_EQ(Imports(), entries + 2);
    // The old count is the index of the first new entry: with 5 entries before, the new ones are 5
    // and 6. They are a and c, as the failed b leaves none.
    for (int i : {entries, entries + 1}) {
        const PROJ_HIST_ENTRY& e = Proj_History(Proj_Get())->imports[i];
        EXPECT_TRUE(Has(e.log ? e.log : "", "Log of")) << i;
    }
    EXPECT_TRUE(Has(Proj_History(Proj_Get())->imports[entries].text, "a.sde"));
    EXPECT_TRUE(Has(Proj_History(Proj_Get())->imports[entries + 1].text, "c.sde"));
    EXPECT_FALSE(Proj_IsChanged(0)) << "saved after each file";
    EXPECT_EQ(rptutil::U()->ErrStat_HowMany(), 0);
}

TEST_F(BatchTest, StartImportRefusesNothingChosenAndAMovedPasswordFile) {
    AddForms(SampleForms());
    const std::string a = Typewell("a.sde", 1);
    Typewell("b.sde", 2);
    QST_STORE* store = Qst_ProjectStore();
    // Password settings that name a file which is never created. The batch dialog takes its
    // starting key, question 2, and the ticked PIN test from them.
    store->pwd->flags |= PWD_ACTIVE | PWD_FROM_FILE;
    store->pwd->question = 2;
    rptutil::U()->ShoStrCpy(&store->pwd->text, In("gone.pin").c_str());
    const int forms = Ans_GetFormCount();
    Script s;
    s.OpenFile(a).Press(CAskBatch::kTemplate, CAskBatch::kBatchAll);
    s.Dialog(CBatchImp::kTemplate, [&](pui::TopWnd& w) {
        CBatchImp* b = dynamic_cast<CBatchImp*>(w.AsDialog());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->PasswordFileQst(), 2);
        EXPECT_EQ(b->ChosenKey(), 2);
        EXPECT_TRUE(b->Item(CBatchImp::kPinTest).IsEnabled());
        EXPECT_EQ(b->IsItemChecked(CBatchImp::kPinTest), 1);
        EXPECT_TRUE(b->Item(CBatchImp::kClearAll).Click());
        // OK with nothing selected is refused with a message and the dialog stays open, which is
        // why the same callback can go on to press it again.
        EXPECT_TRUE(w.Press(pui::kIdOk));
        EXPECT_TRUE(b->Item(CBatchImp::kSetAll).Click());
        // Now files are selected, so the refusal comes from the missing password file.
        EXPECT_TRUE(w.Press(pui::kIdOk));
        // "<None>": the check box goes off.
        EXPECT_TRUE(b->Item(CBatchImp::kKeyList).Choose(0));
        EXPECT_FALSE(b->Item(CBatchImp::kPinTest).IsEnabled());
        w.Press(pui::kIdCancel);
    });
    // Queued after the dialog but used while its callback is still running, one for each refused
    // OK.
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 1, "Typewell Import");
    const std::vector<std::string> m = Messages(s);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], "No files selected to be imported");
    EXPECT_EQ(m[1],
              "The password file " + In("gone.pin") + " for Q2 does not exist or has been moved.");
    EXPECT_EQ(Ans_GetFormCount(), forms);
}

TEST_F(BatchTest, AWexformSetMissingAPageCountsTheMissingPageFile) {
    WebSurvey(3);
    char one[32] = {}, two[32] = {};
    GetMorvellUID(one);
    GetMorvellUID(two);
    // Five page files in two sets: pages 1 to 3 of the first respondent, and pages 1 and 3 of the
    // second, so page 2 is the one missing.
    const std::string first = PageFile("w_20240101_120000_1.sdh", one);
    PageFile("w_20240101_120000_2.sdh", one);
    PageFile("w_20240101_120000_3.sdh", one);
    PageFile("w_20240105_120000_1.sdh", two);
    PageFile("w_20240105_120000_3.sdh", two);
    const int forms = Ans_GetFormCount();
    Script s;
    s.OpenFile(first).MsgBox(pui::kIdNo); // accept whatever pages there are
    s.Dialog(CAskBatch::kTemplate, [&](pui::TopWnd& w) {
        EXPECT_EQ(w.GetText(), "Wexform Batch Import");
        EXPECT_TRUE(Has(w.AsDialog()->GetItemText(CAskBatch::kSummary), "Found 2 file sets in "));
        w.AsDialog()->Item(CAskBatch::kBatchAll).Click();
    });
    s.Dialog(CBatchImp::kTemplate, [&](pui::TopWnd& w) {
        CBatchImp* b = dynamic_cast<CBatchImp*>(w.AsDialog());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetItemText(CBatchImp::kKeyGroup),
                  "Key on Unique Respondent ID (page 1 only)");
        pui::GridCtl& g = *b->GridCntl().Grid();
        ASSERT_EQ(g.GetRowCount(), 2);
        EXPECT_EQ(g.GetValue(1, CBatchImp::kColFiles), "w_20240101_120000 Set");
        EXPECT_EQ(g.GetValue(2, CBatchImp::kColFiles), "w_20240105_120000 Set--missing pages");
        // Unlike a file of another survey, a set with missing pages starts selected.
        EXPECT_EQ(g.GetValue(2, CBatchImp::kColImport), "1");
        EXPECT_TRUE(g.IsColHidden(CBatchImp::kColTime));
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk);
    ImpSheet_Run(nullptr, IMP_KIND_WEBFORM, 0, 1, "Wexform Import");
    ASSERT_FALSE(Messages(s).empty());
    // Counted over the whole batch: 3 + 3 pages expected, 5 files found, 1 missing.
    EXPECT_TRUE(Has(Messages(s).back(), "1 page files were missing from the 1 to 3 range.  "))
        << Messages(s).back();
    // One new form per respondent: the later pages go into the form of the
    // respondent's unique ID.
    EXPECT_EQ(Ans_GetFormCount(), forms + 2);
    // The history gets an entry for each page file and not for each set: 3 + 2.
    EXPECT_EQ(Imports(), 5);
}

// A data file cut short is named by its cause, not taken for a file of
// another survey.
TEST_F(BatchTest, ATruncatedDataFileIsListedWithItsCause) {
    AddForms(SampleForms());
    const std::string a = Typewell("a.sde", 1);
    const std::string b = Typewell("b.sde", 2);
    // Half the file keeps its beginning but loses the rest, unlike the damaged file of the earlier
    // test, which is replaced as a whole.
    std::filesystem::resize_file(b, std::filesystem::file_size(b) / 2);
    Proj_SaveAs(project.c_str(), nullptr, 0, 0);
    Script s;
    s.OpenFile(a).Press(CAskBatch::kTemplate, CAskBatch::kBatchAll);
    s.Dialog(CBatchImp::kTemplate, [&](pui::TopWnd& w) {
        CBatchImp* d = dynamic_cast<CBatchImp*>(w.AsDialog());
        ASSERT_TRUE(d);
        pui::GridCtl& g = *d->GridCntl().Grid();
        // The unreadable file keeps its row, unselected, so the user sees why it is left out.
        ASSERT_EQ(g.GetRowCount(), 2);
        EXPECT_EQ(g.GetValue(1, CBatchImp::kColFiles), "a");
        // Only the start is compared, as the cause that follows comes from the reader.
        EXPECT_EQ(g.GetValue(2, CBatchImp::kColFiles).rfind("b--cannot be read: ", 0), 0u)
            << g.GetValue(2, CBatchImp::kColFiles);
        EXPECT_EQ(g.GetValue(2, CBatchImp::kColImport), "0");
        w.Press(pui::kIdCancel);
    });
    ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 1, "Typewell Import");
    // The failed read is reported in the list and must leave nothing on the error stack.
    EXPECT_EQ(rptutil::U()->ErrStat_HowMany(), 0);
}
