// The export sheet run through the seam: preparation, confirming, the
// General pages, the result dialogs and whole exports from the frame's
// commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "interchange/ado_db.h"
#include "interchange/exp_db.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/exp_pml.h"
#include "interchange_ui/exp_general.h"
#include "interchange_ui/exp_sheet.h"
#include "interchange_ui/impexp_done.h"
#include "interchange_ui/sqlconn_dlg.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "project/project.h"
#include "project/projhist.h"
#include "questionnaire/qst_store.h"
#include "tests/interchange_export/export_fixture.h"
#include "util/packedstr.h"

using pui::testing::Script;

namespace {

constexpr const char* kCheck = "\r\n\r\nPlease check the setup or test it before using.";

// Saves maps into the project's slots as a user would have done earlier, then opens a sheet on
// them. The tests use a local Script and queue the answers in the order of the requests: the file
// choice during PrepareExport, then the sheet, then the boxes and dialogs that the sheet's action
// brings up.
class ExpSheetTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        // The struct starts zeroed, so that a writer which neither fill function sets is null and
        // not garbage. Both fill the same struct, and it is installed after the base fixture is
        // ready.
        EXP_WRITERS w{};
        ExpPml_FillWriters(&w);
        ExpDb_FillWriters(&w);
        ExpJob_SetWriters(&w);
    }
    void TearDown() override {
        // The writers are removed before the base fixture is taken down, the reverse of the order
        // in SetUp, so no later test finds them still installed.
        ExpJob_SetWriters(nullptr);
        ExportTest::TearDown();
    }
    // A saved map of the kind; its slot.
    int SaveMap(int kind, const char* name, uint32_t flags = 0,
                const std::function<void(EXP_JOB*)>& set = {}) {
        EXP_JOB* job = NewJob(kind, Path("unused"), "kind");
        job->working.flags |= flags;
        job->working.name = DupName(name);
        if (set) set(job);
        return ExpMaps_Save(ExpMaps_Project(), job, 0);
    }
    // Map names and history texts are held as memory that ShoFree gives back, so a string literal
    // can't be put there directly. The caller, or the structure that gets the pointer, owns the
    // copy.
    char* DupName(const char* name) {
        char* h = nullptr;
        mu.ShoStrCpy(&h, name);
        return h;
    }
    // Gives null when another page is active, so callers assert the result before using it.
    static CExp_NonZQ* NonZq(pui::PropertySheet& w) {
        return dynamic_cast<CExp_NonZQ*>(w.GetActivePage());
    }
    // Slot numbers count from 1, because 0 stands for a map that is not saved yet.
    const EXP_MAP& Slot(int n) const { return ExpMaps_Project()->slots[n - 1]; }
};

// The message texts the script recorded, in order.
std::vector<std::string> Messages(const Script& s) {
    std::vector<std::string> out;
    for (const pui::Request& r : s.Shown())
        if (r.kind == pui::RequestKind::MessageBox) out.push_back(r.text);
    return out;
}

} // namespace

TEST_F(ExpSheetTest, PreparationOffersEachKindsFileAndNamesTheKind) {
    const struct {
        int kind, variant;
        const char *filter, *ext, *name;
        int help;
    } cases[] = {
        {1, 0,
         "Comma-separated values (.csv)|*.csv|Comma-delimited text (.txt)|*.txt|All Files|*.*||",
         "csv", "Comma-Separated ASCII", 100},
        {1, 1, "Tab-delimited text (.txt)|*.txt|All Files|*.*||", "txt", "Tab-Delimited ASCII",
         100},
        {3, 0, "Survey Data Entry (.sde)|*.sde||", "sde", "Survey Data Entry", 101},
        {4, 0, "Pollmark 3 (.pm3)|*.pm3|All Files|*.*||", "pm3", "Pollmark 3 File", 102},
        {4, 1, "Pollmark 2.0 (.pml)|*.pml|All Files|*.*||", "pml", "Pollmark 2.0 File", 102},
        {6, 0, "SQLite databases (.sqlite)|*.sqlite||", "sqlite", "Access .mdb Database", 98},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        // The file is chosen without an extension, so the stored path shows what the sheet adds:
        // "target" becomes "target.csv" for kind 1, variant 0.
        s.SaveFile(Path("target"));
        CExpDlg sheet("Export");
        ASSERT_EQ(sheet.PrepareExport(c.kind, c.variant, nullptr), 1);
        // The save-file request must be the one thing asked during preparation; its recorded text
        // is the filter that was offered.
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].text, c.filter);
        EXPECT_EQ(std::string(sheet.Job()->targetPath), Path("target.") + c.ext);
        EXPECT_STREQ(sheet.Job()->kindName, c.name);
        EXPECT_EQ(sheet.HelpTopic(), c.help);
        // The job's flags carry the kind in their masked part together with other bits, so they
        // are masked before the comparison.
        EXPECT_EQ(int(sheet.Job()->flags & EXP_JOB_KIND_MASK), c.kind);
    }
    {
        Script s;
        CExpDlg sheet("Export to SQL Database");
        ASSERT_EQ(sheet.PrepareExport(EXP_KIND_SQL, 0, nullptr), 1);
        // An SQL export has no file to choose. Preparation asks nothing and gives the job a
        // database object instead, not yet connected.
        EXPECT_TRUE(s.Shown().empty());
        EXPECT_EQ(sheet.HelpTopic(), 729);
        EXPECT_TRUE(sheet.Job()->db != nullptr);
    }
    {
        Script s;
        s.Cancel(pui::RequestKind::SaveFile);
        CExpDlg sheet("Export");
        // Cancelling the file choice ends the preparation with 0 and leaves no job behind, so a
        // caller must check the result before touching Job().
        EXPECT_EQ(sheet.PrepareExport(EXP_KIND_TEXT, 0, nullptr), 0);
        EXPECT_EQ(sheet.Job(), nullptr);
    }
}

TEST_F(ExpSheetTest, OnlyASavedMapOfTheKindAndVariantEndsTheWizard) {
    SaveMap(EXP_KIND_TEXT, "Tabs", EXP_MAP_TAB);
    for (int variant : {0, 1}) {
        Script s;
        s.SaveFile(Path("out"));
        CExpDlg sheet("Export");
        ASSERT_EQ(sheet.PrepareExport(EXP_KIND_TEXT, variant, nullptr), 1);
        // The one saved map is a tab map. Variant 0 finds none of its own and runs as a wizard;
        // variant 1 finds it and opens as a plain sheet.
        EXPECT_EQ(sheet.IsWizardRun(), variant == 0) << variant;
    }
}

TEST_F(ExpSheetTest, ConfirmingNamesAnAffectedSetupThenAsksToSaveAScaleLabelMapChange) {
    const int slot = SaveMap(EXP_KIND_TEXT, "Alpha");
    // The mark is set on the stored slot after saving, as an edit elsewhere in the project would
    // do. The sheet then copies it into the working map when it opens on this slot.
    ExpMaps_Project()->slots[slot - 1].flags |= EXP_MAP_AFFECTED;
    CExpDlg sheet("Export");
    Script s;
    s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
        auto* page = static_cast<CExpPage*>(w.GetActivePage());
        ASSERT_EQ(sheet.CurMap(), slot);
        sheet.Job()->slm[1] = 2; // the map's only change
        // The first call stops at the notice and returns 0, so nothing is exported yet. The mark
        // is cleared in the working map and in the slot, or the same notice would come up again at
        // the next opening.
        EXPECT_EQ(sheet.ConfirmSetup(page), 0);
        EXPECT_FALSE(sheet.Job()->working.flags & EXP_MAP_AFFECTED);
        EXPECT_FALSE(Slot(slot).flags & EXP_MAP_AFFECTED);
        EXPECT_EQ(sheet.ConfirmSetup(page), 0); // Cancel at the save question
        EXPECT_EQ(sheet.ConfirmSetup(page), 1); // Yes
        EXPECT_EQ(sheet.CurMap(), slot);
        // Scale label choices are not kept in the slot but with the questions: slm[1] = 2 ends up
        // as question 1's choice for this slot once the save is answered with Yes.
        EXPECT_EQ(Qst_GetExpChoice(Qst_Get(Qst_ProjectStore(), 1), slot), 2);
        w.Press(pui::kIdCancel); // asks although nothing changed since
    });
    // The answers in order: OK to the notice of the first call, Cancel to the save question of the
    // second, OK and then Yes to the two boxes of the third. The No below answers the question on
    // closing.
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdCancel).MsgBox(pui::kIdOk).MsgBox(pui::kIdYes);
    s.MsgBox(pui::kIdNo);
    ASSERT_EQ(sheet.PrepareExport(EXP_KIND_TEXT, 0, nullptr), 1);
    sheet.DoModal();
    const std::string save = "Do you want to save changes to the export map Alpha for future use?";
    EXPECT_EQ(Messages(s),
              (std::vector<std::string>{
                  std::string("Questionnaire and/or form select edits may have affected the export "
                              "setup.") +
                      kCheck,
                  save, kCheck, save, "Do you want to save changes to Alpha before closing?"}));
}

TEST_F(ExpSheetTest, ATestExportOfADatabaseFileTakesAtMost255Fields) {
    AddForms(SampleForms());
    SaveMap(EXP_KIND_MDB, "Db");
    // The probe job is used for counting alone. Its count includes fields that don't come from
    // questions, so the number of questions to add can't be fixed in advance.
    EXP_JOB* probe = NewJob(EXP_KIND_MDB, Path("probe"), "x");
    const int number = Qst_Get(Qst_ProjectStore(), 4)->scale;
    // Each added question must bring exactly one field, which is why they all share the number
    // scale of question 4. The check after the loop would catch a scale that brings more.
    for (int n = ExpJob_CountFields(probe); n < 255; ++n)
        ASSERT_GT(AddQst(number), 0);
    ASSERT_EQ(ExpJob_CountFields(probe), 255);
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        // Questions stay from one pass to the next: the first pass tests with 255 fields, the
        // second adds one and tests with 256.
        if (extra) ASSERT_GT(AddQst(number), 0);
        CExpDlg sheet("Access Database Export");
        Script s;
        s.SaveFile(Path("db")).Sheet([&](pui::PropertySheet& w) {
            EXPECT_TRUE(w.Press(CExpPage::kTestExport));
            w.Press(pui::kIdCancel);
        });
        // Just one of the two may be queued: over the limit the test export stops at a message,
        // within it the run ends in the results dialog.
        if (extra)
            s.MsgBox(pui::kIdOk);
        else
            s.Press(CImpExpDone::kTemplate, pui::kIdOk);
        s.MsgBox(pui::kIdNo);
        ASSERT_EQ(sheet.PrepareExport(EXP_KIND_MDB, 0, nullptr), 1);
        sheet.DoModal();
        ASSERT_GE(s.Shown().size(), 3u);
        // Request 0 is the file choice and 1 the sheet, so 2 is the reaction to the test export.
        // The closing question comes after it.
        const pui::Request& r = s.Shown()[2];
        if (extra) {
            EXPECT_EQ(r.caption, "Test Export");
            EXPECT_EQ(r.text, "There are more than 255 export fields defined for this MDB export, "
                              "which Access will not accept.");
        } else {
            EXPECT_EQ(r.templateId, CImpExpDone::kTemplate);
            EXPECT_NE(r.text.find("Test results on an export."), std::string::npos) << r.text;
        }
    }
}

TEST_F(ExpSheetTest, TheLogOfADatabaseFileSaysHowItsBoxesAndNamesAreWritten) {
    // A database file takes a multi-answer checkbox's numbers apart by
    // blanks in one field, and is an SQLite file; a text file by semicolons.
    AddForms(SampleForms());
    struct Case {
        int kind;
        const char* boxes;
        const char* names;
    } cases[] = {
        {EXP_KIND_MDB,
         "    Multiple-answer checkboxes will be output in one field with blank "
         "delimiters.",
         "    Field names transferred without change to .sqlite."},
        {EXP_KIND_TEXT,
         "    Multiple-answer checkboxes will be output in one field with "
         "semicolon delimiters.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A saved map of the kind is needed for each pass; with it the sheet opens as a plain
        // sheet, where the test export can be pressed straight away.
        SaveMap(c.kind, "Boxes");
        CExpDlg sheet("Export");
        Script s;
        std::string log;
        s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
            EXPECT_TRUE(w.Press(CExpPage::kTestExport));
            w.Press(pui::kIdCancel);
        });
        s.Dialog(CImpExpDone::kTemplate, [&](pui::TopWnd& w) {
            // The log is read while the dialog is open and checked after the sheet has closed, so
            // it has to live outside the actions.
            log = w.AsDialog()->GetItemText(CImpExpDone::kLog);
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdNo);
        ASSERT_EQ(sheet.PrepareExport(c.kind, 0, nullptr), 1);
        sheet.DoModal();
        EXPECT_NE(log.find(c.boxes), std::string::npos) << log;
        // The file is SQLite although the kind carries the name MDB, so the log may not speak of
        // an .mdb target. For the text kind this holds as well, and its field names are not
        // checked.
        EXPECT_EQ(log.find("to .mdb"), std::string::npos) << log;
        if (c.names) EXPECT_NE(log.find(c.names), std::string::npos) << log;
    }
}

TEST_F(ExpSheetTest, TheTabVariantStoresTheOneBlankOptionOff) {
    for (int variant : {0, 1}) {
        CExpDlg sheet("Export");
        Script s;
        s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
            CExp_NonZQ* page = NonZq(w);
            ASSERT_NE(page, nullptr);
            // The box is ticked in both variants and the save succeeds in both. The difference
            // lies in what is stored: the flag is set for commas and stays off for tabs.
            page->CheckItem(CExp_NonZQ::kOneBlank, 1);
            EXPECT_EQ(page->SaveSettings(CExpPage::kSaveLeave), 1);
            EXPECT_EQ((sheet.Job()->working.flags & EXP_MAP_BLANK_EMPTY) != 0, variant == 0);
            w.Press(pui::kIdCancel);
        });
        // No map was saved beforehand, so closing brings up the dialog that asks for a name. A
        // sheet on a saved map asks with a message box instead.
        s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
        ASSERT_EQ(sheet.PrepareExport(EXP_KIND_TEXT, variant, nullptr), 1);
        sheet.DoModal();
    }
}

TEST_F(ExpSheetTest, AnUnusableLengthLimitRefusesApplyAndLeavingKeepsWhatTheKindKeeps) {
    for (int kind : {EXP_KIND_TEXT, EXP_KIND_MDB}) {
        SCOPED_TRACE(kind);
        // The saved limit of 50 is what makes the two kinds tell apart: after an unusable entry it
        // either survives or is dropped to 0.
        SaveMap(kind, "Limited", 0, [](EXP_JOB* j) { j->working.ansLimit = 50; });
        CExpDlg sheet("Export");
        Script s;
        s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
            CExp_NonZQ* page = NonZq(w);
            ASSERT_NE(page, nullptr);
            // One value is too small, one too large and one no number; all three take the same
            // path.
            for (const char* text : {"0", "10001", "abc"}) {
                SCOPED_TRACE(text);
                EXPECT_TRUE(page->Item(CExp_NonZQ::kLimitTruncate).Click());
                page->SetItemText(CExp_NonZQ::kLimit, text);
                // Apply refuses, while leaving the page goes through in spite of the bad text, so
                // the user is not held there. On leaving, the text kind falls back to the stored
                // 50 and the database kind ends with no limit.
                EXPECT_EQ(page->SaveSettings(CExpPage::kSaveApply), 0);
                EXPECT_EQ(page->SaveSettings(CExpPage::kSaveLeave), 1);
                EXPECT_EQ(sheet.Job()->working.ansLimit, kind == EXP_KIND_TEXT ? 50 : 0);
            }
            w.Press(pui::kIdCancel);
        });
        for (int i = 0; i < 3; ++i)
            s.MsgBox(pui::kIdOk);
        s.MsgBox(pui::kIdNo);
        ASSERT_EQ(sheet.PrepareExport(kind, 0, nullptr), 1);
        sheet.DoModal();
        const auto texts = Messages(s);
        // Three refusals, one per text, and the closing question. Leaving with the same bad text
        // therefore adds no message of its own.
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0], "Answer length limit is not usable.");
    }
}

TEST_F(ExpSheetTest, NoDataOutThenAllFormsLeavesNoFormSelect) {
    CExpDlg sheet("SDE Export");
    Script s;
    s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
        // The reference goes to the job's working map itself, so the checks see what each press
        // has changed without fetching it again.
        EXP_MAP& m = sheet.Job()->working;
        EXPECT_TRUE(w.Press(CExpGeneral::kNoData));
        EXPECT_TRUE(m.flags & EXP_MAP_NO_DATA);
        // Choosing all forms has to undo the earlier choice completely. If the no-data flag stayed
        // set, the map would still say that nothing is to be written.
        EXPECT_TRUE(w.Press(CExpGeneral::kAllForms));
        EXPECT_EQ(m.formSel, 0);
        EXPECT_FALSE(m.flags & EXP_MAP_NO_DATA);
        w.Press(pui::kIdCancel);
    });
    s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
    ASSERT_EQ(sheet.PrepareExport(EXP_KIND_SDF, 0, nullptr), 1);
    sheet.DoModal();
}

TEST_F(ExpSheetTest, ACopyKeepsTheScaleLabelMapsAndIsSavedIntoTheFirstFreeSlot) {
    const int first = SaveMap(EXP_KIND_TEXT, "A");
    const int second = SaveMap(EXP_KIND_TEXT, "B", 0, [](EXP_JOB* j) { j->slm[1] = 3; });
    // Deleting the first map leaves a gap before B. The sheet then opens on B, and the gap is
    // where the copy is expected to go.
    ExpMaps_Delete(ExpMaps_Project(), first);
    CExpDlg sheet("Export");
    Script s;
    s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
        ASSERT_EQ(sheet.CurMap(), second);
        EXPECT_TRUE(w.Press(CExpGeneral::kCpy));
        // A copy is a new map, so the current number drops to 0 until it is saved. The name and
        // the label choice 3 of question 1 are already taken over.
        EXPECT_EQ(sheet.CurMap(), 0);
        EXPECT_STREQ(sheet.Job()->working.name, "Copy of B");
        EXPECT_EQ(sheet.Job()->slm[1], 3);
        EXPECT_EQ(sheet.ConfirmSetup(static_cast<CExpPage*>(w.GetActivePage())), 1);
        // Saving gives the copy the freed number, not one behind B. The label choice must be
        // stored for that slot as well, which is checked on question 1 after the sheet has closed.
        EXPECT_EQ(sheet.CurMap(), first);
        w.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdYes).MsgBox(pui::kIdNo);
    ASSERT_EQ(sheet.PrepareExport(EXP_KIND_TEXT, 0, nullptr), 1);
    sheet.DoModal();
    EXPECT_STREQ(Slot(first).name, "Copy of B");
    EXPECT_EQ(Qst_GetExpChoice(Qst_Get(Qst_ProjectStore(), 1), first), 3);
    EXPECT_EQ(Messages(s)[0],
              "Do you want to save changes to the export map Copy of B for future use?");
}

TEST_F(ExpSheetTest, AnSqlMapWithoutItsConnectionKeepsTheUserOnTheGeneralPage) {
    SaveMap(EXP_KIND_SQL, "Sq", 0, [](EXP_JOB* j) {
        // The settings are a list by position. The source name is at index 1 and reappears in the
        // page's status text; the last entry, at index 8, is "answers". The rest are empty
        // strings.
        const char* p[kExpDbSettingCount] = {"", "PollDsn", "", "", "", "", "", "", "answers"};
        PACKEDSTR* list = nullptr;
        ::Create(&list, kExpDbSettingCount, int(sizeof(const char*)), p);
        j->working.dbSettings = list;
        j->working.serverType = 7;
    });
    CExpDlg sheet("Export to SQL Database");
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        CExp_NonZQ* page = NonZq(w);
        ASSERT_NE(page, nullptr);
        const std::string status = page->GetItemText(CExp_NonZQ::kDbStatus);
        // rfind with position 0 finds the text at the very start or not at all, so a result of 0
        // means that the status begins with it.
        EXPECT_EQ(status.rfind("Target database ", 0), 0u) << status;
        EXPECT_NE(status.find("PollDsn"), std::string::npos) << status;
        EXPECT_NE(status.find("is not connected for export"), std::string::npos);
        // A saved map brings back the settings but opens no connection. Leaving is refused with a
        // message, which the first OK below answers; the No is for the closing question.
        EXPECT_EQ(page->SaveSettings(CExpPage::kSaveLeave), 0);
        w.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdNo);
    ASSERT_EQ(sheet.PrepareExport(EXP_KIND_SQL, 0, nullptr), 1);
    sheet.DoModal();
    EXPECT_EQ(Messages(s)[0],
              "A database must be connected before proceeding.  Use the [Connect SQL] button.");
}

TEST_F(ExpSheetTest, TheResultsShowTheRunAndOfferTheLockOnlyAfterASuccess) {
    const struct {
        int success, test;
        const char *head, *ok;
        bool lock;
    } cases[] = {
        {0, 0,
         "UNsuccessfully attempted an export.\r\nThis log will not be kept unless you copy it to "
         "the clipboard now.",
         "Ok", false},
        {1, 1,
         "Test results on an export.\r\nThis log will not be kept unless you copy it to the "
         "clipboard now.",
         "Back", false},
        {1, 0,
         "Successfully completed an export.\r\nA copy of the log below will be attached to the "
         "File History.",
         "Ok", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        CImpExpDone dlg;
        // The log text and the numbers at the end are the same in all cases. Success and test
        // alone decide the heading, the button text and whether the lock is offered.
        dlg.SetResults("the log", c.success, c.test, "an export", "", 1, 207);
        Script s;
        s.Dialog(CImpExpDone::kTemplate, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            EXPECT_EQ(d.GetItemText(CImpExpDone::kHeader), c.head);
            EXPECT_EQ(d.GetItemText(pui::kIdOk), c.ok);
            EXPECT_EQ(d.Item(CImpExpDone::kLock).IsShown(), c.lock);
            d.Press(pui::kIdOk);
        });
        dlg.DoModal();
        // Nobody touches the lock box, so the 1 is its starting state. Where the box is hidden the
        // result must be 0, or a failed or test run would lock something the user was never asked
        // about.
        EXPECT_EQ(dlg.LockResult(), c.lock ? 1 : 0);
    }
}

TEST_F(ExpSheetTest, ALongLogShowsItsStartWhileTheClipboardGetsItWhole) {
    std::string log;
    while (log.size() < 40000)
        log += "Caf\xE9 line of the log ";
    CImpExpDone dlg;
    dlg.SetResults(log.c_str(), 1, 0, "an export", "", 0, 207);
    Script s;
    s.Dialog(CImpExpDone::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        const std::string shown = d.GetItemText(CImpExpDone::kLog);
        EXPECT_EQ(shown.substr(0, 9900), log.substr(0, 9900));
        const std::string more =
            "... MORE -- Copy to clipboard and display elsewhere to see all ...";
        ASSERT_GT(shown.size(), more.size());
        EXPECT_EQ(shown.substr(shown.size() - more.size()), more);
        // The shown text is the first 9900 bytes, the notice and fewer than five bytes between
        // them, such as a line break. This keeps the rest of the log from being shown behind the
        // cut.
        EXPECT_LT(shown.size(), 9900 + more.size() + 5);
        // Copying comes before OK, while the dialog still exists. The clipboard must hold the
        // whole log, not the shortened text in the control.
        d.Press(CImpExpDone::kCopy);
        d.Press(pui::kIdOk);
    });
    dlg.DoModal();
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    EXPECT_EQ(clip.Text(), log);
}

TEST_F(ExpSheetTest, AMapNameOfBlanksIsRefused) {
    EXP_MAP m{};
    CImpExpSaveDlg dlg;
    dlg.SetExportMap(&m);
    Script s;
    s.Dialog(CImpExpSaveDlg::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetText(), "Save Export Map");
        d.SetItemText(CImpExpSaveDlg::kName, "   ");
        // Blanks are taken off before the name is tested, so three of them count as no name. The
        // dialog stays open after the message; with "  Mine " the same trimming leaves "Mine" and
        // it ends.
        d.Press(pui::kIdYes);
        EXPECT_FALSE(d.IsEnded());
        d.SetItemText(CImpExpSaveDlg::kName, "  Mine ");
        d.Press(pui::kIdYes);
    });
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(dlg.DoModal(), pui::kIdYes);
    EXPECT_STREQ(m.name, "Mine");
    EXPECT_EQ(Messages(s), std::vector<std::string>{"A name is required to save the mapping."});
    // The map is a local variable, so the name that the dialog stored in it has to be freed here.
    mu.ShoFree(&m.name);
}

TEST_F(ExpSheetTest, EachExportCommandWritesItsTargetAndItsHistoryEntry) {
    AddForms(SampleForms());
    const struct {
        int kind, variant;
        const char *caption, *file, *starts;
    } cases[] = {
        {1, 0, "Comma Delimited ASCII Export", "out.csv", "1,4,"},
        {1, 1, "Tab Delimited ASCII Export", "out.txt", "1\t4\t"},
        {3, 0, "SDE Export", "out.sde", ""},
        {4, 0, "PML 3.0 Export", "out.pm3", ""},
        {4, 1, "PML 2.0 Export", "out.pml", ""},
        {6, 0, "Access Database Export", "out.sqlite", "SQLite format 3"},
    };
    int entries = HistoryCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::string target = Path(c.file);
        Script s;
        // Each case has its own kind or variant, so a map saved by an earlier case doesn't match
        // and the sheet runs as a wizard again.
        s.SaveFile(target).Sheet([&](pui::PropertySheet& w) {
            // A database file names its fields: question numbers.
            CExpDlg& sheet = static_cast<CExpDlg&>(w);
            if (c.kind == EXP_KIND_MDB) sheet.Job()->working.nameSet = -1;
            // A wizard: the General page names the kind.
            EXPECT_EQ(w.GetText(), std::string("Export ") + sheet.Job()->kindName);
            // The number of pages depends on the kind. The loop goes forward until Finish is
            // enabled, and also stops when Next is not, so it can't run forever; the press after
            // it then shows whether Finish was reached.
            while (!w.Item(pui::kIdWizFinish).IsEnabled() && w.Item(pui::kIdWizNext).IsEnabled())
                w.Press(pui::kIdWizNext);
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
            w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Mine");
            w.Press(pui::kIdYes);
        });
        s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
            EXPECT_NE(w.AsDialog()->GetItemText(CImpExpDone::kHeader).find("Successfully"),
                      std::string::npos);
            w.Press(pui::kIdOk);
        });
        ExpSheet_Run(nullptr, c.kind, c.variant, c.caption);
        std::string bytes;
        ASSERT_TRUE(pbase::ReadFileText(target, bytes));
        EXPECT_FALSE(bytes.empty());
        // The text files must begin with the form's first values and the database with SQLite's
        // file header. An empty `starts` matches whatever is there, so for those kinds only the
        // check for a non-empty file counts.
        EXPECT_EQ(bytes.rfind(c.starts, 0), 0u) << bytes.substr(0, 40);
        // One run adds one entry, and it is the last of the list, hence the index entries - 1. The
        // counter is carried on through the cases.
        ASSERT_EQ(HistoryCount(), ++entries);
        const PROJ_HIST_ENTRY& e = Proj_History(Proj_Get())->dataExps[entries - 1];
        EXPECT_NE(std::string(e.log ? e.log : "").find("Log of"), std::string::npos);
    }
}

TEST_F(ExpSheetTest, TheSqlCommandConnectsThroughTheSheetAndFillsTheTable) {
    AddForms(SampleForms());
    const std::string file = Path("target.db");
    // The table is made with the sqlite3 command line tool, which must be installed where the
    // tests run. It starts without rows, and the connected page reports it as 3 fields and 0
    // records.
    ASSERT_EQ(std::system(("sqlite3 '" + file +
                           "' 'CREATE TABLE target (id INTEGER, rating INTEGER, notes TEXT)'")
                              .c_str()),
              0);
    Script s;
    CExpDlg* sheet = nullptr;
    s.Sheet([&](pui::PropertySheet& w) {
        sheet = &static_cast<CExpDlg&>(w);
        // The press opens the connection dialog inside the sheet's action, so the dialog's answer
        // is used up before this line returns. The status can be read right after it.
        EXPECT_TRUE(w.Press(CExp_NonZQ::kConnect));
        const std::string status = NonZq(w)->GetItemText(CExp_NonZQ::kDbStatus);
        EXPECT_NE(status.find("is connected, ready for export"), std::string::npos) << status;
        EXPECT_NE(status.find("Found 3 fields and 0 records"), std::string::npos) << status;
        // What the field matchup page sets: the rating into field 2, the
        // written answer into field 3.
        EXP_JOB* job = sheet->Job();
        // The field number is passed as the text a user would type, and 0 means it was accepted.
        // Field 1, the id, is left without a question.
        EXPECT_EQ(ExpJob_SetFldFromCell(job, 1, 0, 0, nullptr, "2"), 0);
        EXPECT_EQ(ExpJob_SetFldFromCell(job, 2, 0, 0, nullptr, "3"), 0);
        while (!w.Item(pui::kIdWizFinish).IsEnabled() && w.Item(pui::kIdWizNext).IsEnabled())
            w.Press(pui::kIdWizNext);
        EXPECT_TRUE(w.Press(pui::kIdWizFinish));
    });
    s.Dialog(CSqlConn::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        pui::Control& types = d.Item(CSqlConn::kServerType);
        // The server type is found by its data and not by its place in the list. Provider and
        // source are filled in afterwards: Qt's SQLite driver and the path of the file.
        for (int i = 0; i < types.GetCount(); ++i)
            if (types.GetItemData(i) == 8) EXPECT_TRUE(types.Choose(i));
        d.Item(CSqlConn::kProvider).SetText("QSQLITE");
        d.Item(CSqlConn::kSource).SetText(file);
        // Connecting must come before the table is chosen, since the tables are known only once
        // the database is open.
        d.Press(CSqlConn::kConnect);
        pui::Control& list = d.Item(CSqlConn::kTables);
        list.SetCurSel(list.FindStringExact("target"));
        d.Press(pui::kIdOk);
    });
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
        w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Into the table");
        w.Press(pui::kIdYes);
    });
    s.Press(CImpExpDone::kTemplate, pui::kIdOk);
    const int entries = HistoryCount();
    ExpSheet_Run(nullptr, EXP_KIND_SQL, 0, "Export to SQL Database");
    const std::string out = Path("rows.txt");
    ASSERT_EQ(std::system(("sqlite3 '" + file +
                           "' 'SELECT rating, notes FROM target ORDER BY rowid' > '" + out + "'")
                              .c_str()),
              0);
    std::string rows;
    ASSERT_TRUE(pbase::ReadFileText(out, rows));
    // The sqlite3 tool puts "|" between columns, so the first row is rating 4 and the written
    // answer. The answer's quotes and comma arrive unchanged, with none of the quoting a comma
    // file would need.
    EXPECT_EQ(rows.substr(0, rows.find('\n')), "4|say \"hi\", ok") << rows;
    EXPECT_EQ(HistoryCount(), entries + 1);
}

TEST_F(ExpSheetTest, FilesImportedBeforeAreListedByTheirKindsShortName) {
    PROJ_HISTORY* h = Proj_History(Proj_Get());
    ASSERT_NE(h, nullptr);
    const struct {
        int kind, tab;
        const char* text;
    } entries[] = {{3, 1, "/data/answers.txt"}, {3, 0, "/data/other.csv"}, {5, 0, "DSN=Poll"}};
    for (const auto& e : entries) {
        PROJ_HIST_ENTRY entry{};
        ASSERT_EQ(Proj_InitImportHist(&mu, &entry, e.kind, e.tab), 0);
        // The entry is handed to the project's history, so its text is allocated and is not freed
        // here.
        entry.text = DupName(e.text);
        ASSERT_EQ(Proj_AddImportHist(h, &entry), 0);
    }
    // 0x5 is binary 101: bits 0 and 2 select the first and third entry, and /data/other.csv is
    // left out. The list must therefore have two lines.
    const uint8_t bits = 0x5; // the first and the third
    CImpPriors dlg;
    dlg.SetPriors(&bits, 3, "answers.txt");
    Script s;
    s.Dialog(CImpPriors::kTemplate, [](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetItemText(CImpPriors::kHeader),
                  "File(s) named answers.txt have been imported before:");
        pui::Control& list = d.Item(CImpPriors::kList);
        ASSERT_EQ(list.GetCount(), 2);
        const std::string tab = list.GetItemText(0), sql = list.GetItemText(1);
        EXPECT_EQ(tab.rfind("Tab-Delimited Import at ", 0), 0u) << tab;
        // A file is listed by its bare name, without the folder /data, while a database is listed
        // with its whole text, as it has no path to shorten.
        EXPECT_NE(tab.find(" of file answers.txt "), std::string::npos) << tab;
        EXPECT_EQ(sql.rfind("SQL Import at ", 0), 0u) << sql;
        EXPECT_NE(sql.find(" from database DSN=Poll"), std::string::npos) << sql;
        w.Press(pui::kIdCancel); // "No"
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
}

TEST_F(ExpSheetTest, TheTableChoiceGivesTheChosenIndexOrNone) {
    const std::string file = Path("tables.db");
    ASSERT_EQ(std::system(("sqlite3 '" + file +
                           "' 'CREATE TABLE first (a INTEGER); CREATE TABLE second (b INTEGER)'")
                              .c_str()),
              0);
    ADO_DB* db = nullptr;
    ASSERT_EQ(Ado_NewDb(&db), 0);
    ASSERT_EQ(Ado_OpenMdb(db, file.c_str()), 0) << db->message;
    for (int cancel : {0, 1}) {
        CDbTables dlg;
        dlg.SetDb(db);
        Script s;
        s.Dialog(CDbTables::kTemplate, [&](pui::TopWnd& w) {
            pui::Control& list = w.AsDialog()->Item(CDbTables::kList);
            ASSERT_EQ(list.GetCount(), 2);
            // The first table is chosen from the start, so OK without any click would give index
            // 0. The test picks the second to tell the two apart.
            EXPECT_EQ(list.GetCurSel(), 0);
            list.SetCurSel(list.FindStringExact("second"));
            w.Press(cancel ? pui::kIdCancel : pui::kIdOk);
        });
        // DoModal returns the index of the chosen table here, not the id of a button: "second" is
        // index 1. Cancel gives -1 even though a table was chosen, because 0 is a valid index.
        EXPECT_EQ(dlg.DoModal(), cancel ? -1 : 1);
    }
    // Both dialogs work on this database, so it is freed after the loop.
    Ado_FreeDb(&db);
}

TEST_F(ExpSheetTest, WithEverySlotUsedANewMapExportsWithoutOfferingToSaveIt) {
    AddForms(SampleForms());
    // The slots are shared by all kinds. Filling them with maps of another kind leaves the text
    // export without a map of its own and without a place to save one.
    for (int i = 0; i < kExpMapSlotsMax; ++i)
        ASSERT_GT(SaveMap(EXP_KIND_SDF, "Full"), 0) << i;
    ASSERT_FALSE(ExpSheet_HasRoom(ExpMaps_Project()));
    const int entries = HistoryCount();
    Script s;
    s.SaveFile(Path("full.csv")).Sheet([](pui::PropertySheet& w) {
        while (!w.Item(pui::kIdWizFinish).IsEnabled() && w.Item(pui::kIdWizNext).IsEnabled())
            w.Press(pui::kIdWizNext);
        EXPECT_TRUE(w.Press(pui::kIdWizFinish));
    });
    // No answer is queued for the save dialog, because it must not appear. After Finish the
    // results dialog is the next thing asked.
    s.Press(CImpExpDone::kTemplate, pui::kIdOk);
    ExpSheet_Run(nullptr, EXP_KIND_TEXT, 0, "Comma Delimited ASCII Export");
    EXPECT_EQ(HistoryCount(), entries + 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(ExpSheetTest, AFailedRunReportsTheFileErrorThenItsLogAsUnsuccessful) {
    AddForms(SampleForms());
    SaveMap(EXP_KIND_TEXT, "Comma");
    const int entries = HistoryCount();
    Script s;
    s.SaveFile(Path("missing/out.csv")).Sheet([](pui::PropertySheet& w) {
        // The saved map makes this a plain sheet, so the export starts with OK and not with
        // Finish.
        EXPECT_TRUE(w.Press(pui::kIdOk));
    });
    s.MsgBox(pui::kIdOk);
    s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
        const std::string head = w.AsDialog()->GetItemText(CImpExpDone::kHeader);
        EXPECT_EQ(head.rfind("UNsuccessfully attempted an export.", 0), 0u) << head;
        w.Press(pui::kIdOk);
    });
    ExpSheet_Run(nullptr, EXP_KIND_TEXT, 0, "Comma Delimited ASCII Export");
    // The file choice and the sheet come first, then the error, which must name the path. The
    // folder "missing" doesn't exist, so the file can't be created.
    ASSERT_GE(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[2].kind, pui::RequestKind::MessageBox);
    EXPECT_NE(s.Shown()[2].text.find(Path("missing/out.csv")), std::string::npos)
        << s.Shown()[2].text;
    // A failed run leaves no entry in the history; its log can be seen in the dialog alone.
    EXPECT_EQ(HistoryCount(), entries);
}

TEST_F(ExpSheetTest, DeletingTheLastMapHidesTheSettingsUntilIns) {
    const int slot = SaveMap(EXP_KIND_TEXT, "Only");
    CExpDlg sheet("Export");
    Script s;
    s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
        CExp_NonZQ* page = NonZq(w);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(sheet.CurMap(), slot);
        EXPECT_TRUE(w.Press(CExpGeneral::kDel));
        // The current number has three meanings: -1 for no map at all, 0 for a new one not saved
        // yet, and above 0 a slot. With -1 there is nothing to edit, so the settings are hidden
        // and a save is refused with a message.
        EXPECT_EQ(sheet.CurMap(), -1);
        EXPECT_FALSE(page->Item(CExpGeneral::kName).IsShown());
        EXPECT_EQ(page->SaveSettings(CExpPage::kSaveApply), 0);
        EXPECT_TRUE(w.Press(CExpGeneral::kIns));
        // Ins starts a new map and shows the settings again. Since it is unsaved, closing brings
        // up the save dialog, which is the second answer queued below.
        EXPECT_EQ(sheet.CurMap(), 0);
        EXPECT_TRUE(page->Item(CExpGeneral::kName).IsShown());
        w.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdOk).Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
    ASSERT_EQ(sheet.PrepareExport(EXP_KIND_TEXT, 0, nullptr), 1);
    sheet.DoModal();
    EXPECT_EQ(Messages(s), std::vector<std::string>{
                               "You must select some export map, existing or new, to continue."});
    int pos = 0;
    // The deletion took effect at once in the project; cancelling the sheet has not brought the
    // map back.
    EXPECT_EQ(ExpMaps_NextOfKind(ExpMaps_Project(), &pos, EXP_KIND_TEXT, 0), nullptr);
}

TEST_F(ExpSheetTest, SwitchingMapsAsksOnlyForAChangedMap) {
    const int a = SaveMap(EXP_KIND_TEXT, "A");
    const int b = SaveMap(EXP_KIND_TEXT, "B");
    CExpDlg sheet("Export");
    Script s;
    s.SaveFile(Path("out")).Sheet([&](pui::PropertySheet& w) {
        CExp_NonZQ* page = NonZq(w);
        ASSERT_NE(page, nullptr);
        pui::Control& select = page->Item(CExpGeneral::kSelect);
        ASSERT_EQ(sheet.CurMap(), a);
        EXPECT_TRUE(select.Choose(select.FindStringExact("B"))); // unchanged: no question
        EXPECT_EQ(sheet.CurMap(), b);
        EXPECT_TRUE(w.Press(CExpGeneral::kCpy));
        // This click edits the copy, so leaving it for A would lose something. The No throws the
        // copy away and lets the switch go on.
        EXPECT_TRUE(page->Item(CExp_NonZQ::kNamesRecord).Click());
        EXPECT_TRUE(select.Choose(select.FindStringExact("A"))); // the edited copy: asks
        EXPECT_EQ(sheet.CurMap(), a);
        EXPECT_STREQ(sheet.Job()->working.name, "A");
        w.Press(pui::kIdCancel);
    });
    // The first No belongs to the switch away from the copy, the second to closing on A. The
    // earlier switch from A to B asked nothing, so no answer is queued for it.
    s.MsgBox(pui::kIdNo).MsgBox(pui::kIdNo);
    ASSERT_EQ(sheet.PrepareExport(EXP_KIND_TEXT, 0, nullptr), 1);
    sheet.DoModal();
    EXPECT_EQ(Messages(s), (std::vector<std::string>{
                               "Do you want to save changes to Copy of B before switching?",
                               "Do you want to save changes to A before closing?"}));
}
