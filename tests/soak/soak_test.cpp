// A random walk through the whole program from a seed (SOAK_SEED, SOAK_STEPS
// for longer walks by hand, SOAK_SEEDS for a range of seeds in one program),
// and the faults walks found, each as a test of its own.
#include "soak_fixture.h"

#include "answers_ui/ent_session.h"
#include "editing/qst_sheet.h"
#include "interchange_ui/exp_fields.h"
#include "interchange_ui/fldnames_dlg.h"
#include "publish_ui/rptwebpub.h"
#include "render/screen_style.h"
#include "report/rpt_suspend.h"
#include "tiles/tile_graphic.h"
#include "tiles/txsty.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include <unistd.h>

namespace {

struct Walker {
    uint64_t state;
    uint32_t Draw(uint32_t n) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return n ? uint32_t(z % n) : 0;
    }
};

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

class SoakWalk : public SoakTest {
protected:
    // Every view painted as it is now.
    void PaintViews() {
        for (int n = 1; n <= List()->count; ++n) {
            DOCUMENT* d = Proj_GetDoc(List(), n);
            if (!d || !d->viewWnd) continue;
            if (auto* v = dynamic_cast<pui::DocViewWnd*>(static_cast<pui::Wnd*>(d->viewWnd)))
                v->Grab();
        }
    }

    // Saves the project, opens it again and saves it again: the second file
    // holds what the first held.
    void SaveReopenCheck(const Script& s, std::string& what) {
        const std::string path = app->Document()->GetPathName();
        // Answer entry's own Save writes its session; no other project
        // opens while it is open.
        if (App_IsAnsEntryOpen()) return void(what += " (in answer entry)");
        if (path.empty()) {
            what = "open the fixture";
            app->OpenOrNewProject(Fixture().c_str());
            return;
        }
        // Reports are frozen from a change of the answers or the questions
        // until the next save, which lays them out again once written: a
        // second save holds their layout.
        bool frozen = false;
        for (int n = 1; n <= List()->count; ++n)
            if (const DOCUMENT* d = Proj_GetDoc(List(), n))
                frozen = frozen || (d->viewFlags & DOC_VIEW_RPT_SUSPENDED);
        for (int save = 0; save < (frozen ? 2 : 1); ++save) {
            const size_t shown = s.Shown().size();
            ASSERT_TRUE(Frame()->RunCommand(32945));
            // The save was refused: a backup opened as the project (only a
            // .zq5 file is saved), a full folder.
            for (size_t i = shown; i < s.Shown().size(); ++i)
                if (s.Shown()[i].caption == "File Error") return void(what += " (refused)");
            if (Proj_IsChanged(0) || Util_PendingErr()) return;
            pui::ProcessEvents();
            PaintViews();
        }
        const std::vector<uint8_t> saved = Comparable(path);
        std::vector<uint8_t> whole;
        pbase::ReadFileBytes(path, whole);
        const int forms = Ans_GetFormCount(), docs = List()->count, questions = Qst_Count(Store());
        const bool custom = Proj_CountRpts(List(), 1) > 0;
        ASSERT_NE(app->OpenOrNewProject(path.c_str()), nullptr);
        if (Util_PendingErr()) return;
        EXPECT_EQ(app->Document()->GetPathName(), path);
        EXPECT_EQ(Ans_GetFormCount(), forms);
        EXPECT_EQ(Qst_Count(Store()), questions);
        // A project read without a custom report gets a new, empty one: the
        // next check starts from it.
        EXPECT_EQ(List()->count, docs + (custom ? 0 : 1));
        if (!custom) return void(what += " (a custom report added)");
        ASSERT_EQ(Proj_SaveAs(path.c_str(), nullptr, 0, 0), 1);
        const std::vector<uint8_t> again = Comparable(path);
        const size_t at =
            size_t(std::mismatch(saved.begin(), saved.end(), again.begin(), again.end()).first -
                   saved.begin());
        // SOAK_KEEP names a folder that keeps both files of each mismatch.
        if (again != saved && std::getenv("SOAK_KEEP")) {
            static int kept = 0;
            const std::string keep =
                std::string(std::getenv("SOAK_KEEP")) + "/" + std::to_string(++kept) + "-";
            pbase::WriteFileAtomic(keep + "first.zq5", whole.data(), whole.size());
            std::vector<uint8_t> now;
            pbase::ReadFileBytes(path, now);
            pbase::WriteFileAtomic(keep + "again.zq5", now.data(), now.size());
        }
        const bool same = again == saved;
        std::ostringstream why;
        why << "the project changed in a save and a reopen: " << saved.size() << " and "
            << again.size() << " bytes, first difference at file offset " << 3 + 376 + 14 + at
            << " " << Section(path, 3 + 376 + 14 + at);
        // SOAK_ROUNDTRIP=0 notes a changed file and walks on (a walk by hand
        // that looks for what ends the program).
        if (!same && !EnvNumber("SOAK_ROUNDTRIP", 1))
            std::printf("soak: %s\n", why.str().c_str());
        else
            EXPECT_TRUE(same) << why.str();
    }

    void UndoAfterAScaleChange() {
        FreshQuestions(2);
        Paper({{1, 2}});
        List()->activeDoc = 1;
        Doc()->viewMode = 2;
        Frame()->OpenDocWindow(1);
        PaintViews();
        Undo_Clear(Undo_GetStack());
        Tile_ClearSel(Doc()->body, 1);
        Tile_Select(Doc()->body, 1, 0, 1);
        const int written = ScaleOf(SC_WRITTEN);
        Script s;
        s.Sheet([&](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(1));
            pui::Dialog& page = *w.GetPage(1);
            ChooseData(page, 2017, written);
            w.Press(pui::kIdOk);
        });
        ASSERT_TRUE(Frame()->RunCommand(32883));
        ASSERT_EQ(Qst_Get(Store(), 1)->scale, written);
        PaintViews();
        s.Cancel(pui::RequestKind::Sheet);
        ASSERT_TRUE(Frame()->RunCommand(32883));
        ASSERT_TRUE(Frame()->RunCommand(57643));
        PaintViews();
        EXPECT_NE(Qst_Get(Store(), 1)->scale, written);
        EXPECT_FALSE(TileList_NeedsLayout(Doc()->body));
        EXPECT_TRUE(Sound(s, 0));
        ASSERT_EQ(Util_PendingErr(), 0);
    }

    // The fixture's paper questionnaire with a footer that shows the
    // project's file name, laid out in its window, then saved under the
    // name (Save As) and shown again.
    void FooterNamingTheFileSavedAs(Script& s, const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(BuildFixture());
        List()->activeDoc = 1;
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
        Tile_SetGraphicText(&r, "\xFF\xD3\x09"); // the file's base name
        Tile_SetPos(&r, 1, 1440, 14400, 4320, 14760);
        ASSERT_GT(Tile_Insert(Doc()->pageGraphics, &r, Doc()->pageGraphics->count + 1, 1, nullptr,
                              1, 1, 1),
                  0);
        Frame()->OpenDocWindow(1);
        pui::ProcessEvents();
        PaintViews();
        s.SaveFile(Folder() + "/" + name);
        ASSERT_TRUE(Frame()->RunCommand(32946)); // Save As
        pui::ProcessEvents();
        PaintViews();
    }

    // The fixture's paper questionnaire, in its window, made a Diskvane
    // survey on Document > Properties.
    void DiskvaneSurvey(Script& s) {
        ASSERT_NO_FATAL_FAILURE(BuildFixture());
        List()->activeDoc = 1;
        Frame()->OpenDocWindow(1);
        s.Sheet([&](pui::PropertySheet& w) {
            ASSERT_TRUE(w.GetPage(0)->Press(2146)); // Diskvane
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdYes);
        ASSERT_TRUE(Frame()->RunCommand(57605));
    }

    void Walk(uint32_t seed, uint32_t steps) {
        ASSERT_NO_FATAL_FAILURE(BuildFixture());
        // Names typed where a folder or file is asked for stay in the folder.
        char cwd[4096] = "";
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(Folder().c_str()), 0);
        struct Back {
            const char* to;
            ~Back() { (void)!chdir(to); }
        } back{cwd};
        user_ = std::make_unique<Script>();
        Script& s = *user_;
        s.RandomUser(seed, Folder());
        int ended = 0;
        Frame()->onFatal = [&] { ++ended; };
        Walker w{uint64_t(seed) * 0x2545F4914F6CDD1Dull + 1};
        std::deque<std::string> recent;
        for (uint32_t step = 1; step <= steps; ++step) {
            const size_t before = s.Shown().size();
            std::string what;
            if (step % 40 == 0) {
                what = "save and reopen";
                SaveReopenCheck(s, what);
            } else if (step % 15 == 0) {
                const uint32_t back = 1 + w.Draw(6), forth = w.Draw(back + 1);
                what = "undo " + std::to_string(back) + ", redo " + std::to_string(forth);
                for (uint32_t i = 0; i < back && Frame()->QueryCommand(57643).enabled; ++i)
                    Frame()->RunCommand(57643);
                for (uint32_t i = 0; i < forth && Frame()->QueryCommand(57644).enabled; ++i)
                    Frame()->RunCommand(57644);
            } else {
                const std::vector<int> commands = EnabledCommands();
                if (commands.empty()) continue;
                const int id = commands[w.Draw(uint32_t(commands.size()))];
                what = std::to_string(id);
                Frame()->RunCommand(id);
            }
            if (Frame()) {
                pui::ProcessEvents();
                PaintViews();
            }
            // SOAK_TRACE prints every step as it ends; SOAK_TRACE=2 also what
            // the step showed.
            if (const uint32_t trace = EnvNumber("SOAK_TRACE", 0)) {
                std::fprintf(stderr, "soak step %u: %s\n", step, what.c_str());
                for (size_t i = before; trace > 1 && i < s.Shown().size(); ++i)
                    std::fprintf(stderr, "  %s\n", s.Shown()[i].Describe().c_str());
            }
            recent.push_back(what);
            if (recent.size() > 25) recent.pop_front();
            std::string trail;
            for (const std::string& r : recent)
                trail += " " + r;
            ASSERT_NE(Frame(), nullptr) << "seed " << seed << ", step " << step << ":" << trail;
            const ::testing::AssertionResult sound = Sound(s, before);
            ASSERT_TRUE(sound) << "seed " << seed << ", step " << step
                               << ", the last steps:" << trail;
            Frame()->CheckPendingError();
            ASSERT_EQ(ended, 0) << "seed " << seed << ", step " << step << ":" << trail;
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "seed " << seed << ", step " << step
                              << ", the last steps:" << trail;
                return;
            }
        }
        // The user closes the program (and may cancel the close).
        const size_t before = s.Shown().size();
        Frame()->Close();
        EXPECT_TRUE(Sound(s, before)) << "seed " << seed << ", closing the program";
        EXPECT_EQ(ended, 0) << "seed " << seed << ", closing the program";
        std::printf("soak: seed %u, %u steps, %llu answers of the random user\n", seed, steps,
                    static_cast<unsigned long long>(s.RandomAnswers()));
    }
};

// Undo after a question edit whose scale was changed inside the question
// sheet, then the sheet opened again and cancelled: the restored questionnaire is
// laid out before its views paint.
TEST_F(SoakWalk, UndoAfterAnotherScaleChosenInTheQuestionSheetPaintsLaidOut) {
    UndoAfterAScaleChange();
}

// A report's window closed after an edit's snapshot, then Undo: the restored
// report has no window and gets one again, and nothing reaches the frame
// that went.
TEST_F(SoakWalk, UndoAfterAReportWindowClosedForgetsItsFrame) {
    Script s;
    s.RandomUser(1, root + "/docs");
    Undo_Clear(Undo_GetStack());
    // The snapshot an edit takes, then the edit.
    ASSERT_EQ(Undo_Push(Undo_GetStack(), "Edit"), 0);
    Proj_SetChanged(PROJ_CHG_CONTENT);
    Undo_MarkChanged(Undo_GetStack(), 1);
    ASSERT_TRUE(Undo_CanUndo(Undo_GetStack()));
    int closed = 0;
    for (CChildFrame* f : DocFrames())
        if (Doc_Kind(Proj_GetDoc(List(), f->DocIndex())) == DOC_RPT && !closed) {
            closed = f->DocIndex();
            ASSERT_TRUE(static_cast<pui::ChildFrame*>(f)->Close());
        }
    ASSERT_GT(closed, 0);
    ASSERT_TRUE(Frame()->RunCommand(57643));
    pui::ProcessEvents();
    PaintViews();
    EXPECT_TRUE(Sound(s, 0));
    ASSERT_EQ(Util_PendingErr(), 0);
}

// A report deleted, then Undo and Redo before the program has run its
// events: the window the Undo asked for does not go looking for the report
// the Redo took away (a "No frame" box), and when the next Undo brings the
// report back it gets its window.
TEST_F(SoakWalk, UndoRedoUndoOfADeletedReportGivesItItsWindow) {
    Script s;
    // A custom report: the automatic ones cannot be deleted.
    int report = 0;
    for (CChildFrame* f : DocFrames()) {
        const DOCUMENT* d = Proj_GetDoc(List(), f->DocIndex());
        if (!report && Doc_Kind(d) == DOC_RPT && d->rpt &&
            !(d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)))
            report = f->DocIndex();
    }
    ASSERT_GT(report, 0);
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, report);
    const int docs = List()->count;
    Undo_Clear(Undo_GetStack());
    s.MsgBox(pui::kIdOk);
    ASSERT_TRUE(Frame()->RunCommand(32867));
    pui::ProcessEvents();
    ASSERT_EQ(List()->count, docs - 1);
    ASSERT_TRUE(Frame()->RunCommand(57643));
    ASSERT_TRUE(Frame()->RunCommand(57644));
    pui::ProcessEvents();
    ASSERT_TRUE(Frame()->RunCommand(57643));
    pui::ProcessEvents();
    PaintViews();
    ASSERT_EQ(List()->count, docs);
    const void* view = Proj_GetDoc(List(), report)->viewWnd;
    EXPECT_NE(view, nullptr);
    for (const pui::Request& r : s.Shown())
        EXPECT_NE(r.text, "No frame");
    EXPECT_TRUE(Sound(s, 0));
    ASSERT_EQ(Util_PendingErr(), 0);
}

// Questions imported from a plain text file have no scale until one is
// assigned; the exports give them no field (they hold no answers) and write
// the rest: the delimited, the tagged and the database file, whose field
// page names every field.
TEST_F(SoakWalk, QuestionsWithoutScalesLeaveTheExportsWhole) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    const int before = Qst_Count(Store());
    const std::string txt = Folder() + "/questions.txt";
    std::ofstream(txt) << "A question typed elsewhere\r\nAnd another\r\n";
    {
        // Inserted at the end; the scale matchup cancelled.
        Script s;
        s.OpenFile(txt).MsgBox(pui::kIdNo).Cancel(pui::RequestKind::Dialog).MsgBox(pui::kIdYes);
        ASSERT_TRUE(Frame()->RunCommand(33122));
        ASSERT_TRUE(Frame()->RunCommand(32945));
        EXPECT_TRUE(Sound(s, 0));
    }
    ASSERT_EQ(Qst_Count(Store()), before + 2);
    EXPECT_EQ(Qst_Get(Store(), before + 1)->scale, 0);
    const struct {
        int command;
        const char* file;
    } exports[] = {{32849, "out.txt"}, {33037, "out.pm3"}, {32851, "out.sqlite"}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.command);
        const std::string target = Folder() + "/" + e.file;
        Script s;
        s.SaveFile(target).Sheet([&](pui::PropertySheet& w) {
            while (!w.Item(pui::kIdWizFinish).IsEnabled() && w.Item(pui::kIdWizNext).IsEnabled())
                w.Press(pui::kIdWizNext);
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
        s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
            EXPECT_NE(w.AsDialog()->GetItemText(CImpExpDone::kHeader).find("Successfully"),
                      std::string::npos)
                << w.AsDialog()->GetItemText(CImpExpDone::kHeader);
            w.Press(pui::kIdOk);
        });
        ASSERT_TRUE(Frame()->RunCommand(e.command));
        EXPECT_TRUE(Sound(s, 0));
        ASSERT_EQ(Util_PendingErr(), 0);
        std::string bytes;
        EXPECT_TRUE(pbase::ReadFileText(target, bytes));
        EXPECT_FALSE(bytes.empty());
    }
}

// A new project whose questionnaire holds only questions imported as text
// (no scale yet, so no field): the 2.0 tagged export numbers them as text
// questions from 1 (its writer refused a file without fields, 0x6613:D011).
TEST_F(SoakWalk, OnlyQuestionsWithoutScalesExportAsTagged20) {
    ASSERT_TRUE(pbase::CreateDir(Folder()));
    FreshQuestions(0);
    const std::string txt = Folder() + "/questions.txt";
    std::ofstream(txt) << "A question typed elsewhere\r\nAnd another\r\n";
    {
        Script s;
        s.OpenFile(txt).Cancel(pui::RequestKind::Dialog).MsgBox(pui::kIdYes);
        ASSERT_TRUE(Frame()->RunCommand(33122));
        s.SaveFile(Fixture());
        ASSERT_TRUE(Frame()->RunCommand(32946));
        EXPECT_TRUE(Sound(s, 0));
    }
    ASSERT_EQ(Qst_Count(Store()), 2);
    ASSERT_EQ(Qst_Get(Store(), 1)->scale, 0);
    const std::string target = Folder() + "/out.pml";
    Script s;
    s.SaveFile(target).Sheet([&](pui::PropertySheet& w) {
        while (!w.Item(pui::kIdWizFinish).IsEnabled() && w.Item(pui::kIdWizNext).IsEnabled())
            w.Press(pui::kIdWizNext);
        EXPECT_TRUE(w.Press(pui::kIdWizFinish));
    });
    s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
    s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
        EXPECT_NE(w.AsDialog()->GetItemText(CImpExpDone::kHeader).find("Successfully"),
                  std::string::npos)
            << w.AsDialog()->GetItemText(CImpExpDone::kHeader);
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->RunCommand(33038));
    EXPECT_TRUE(Sound(s, 0));
    ASSERT_EQ(Util_PendingErr(), 0);
    std::string bytes;
    EXPECT_TRUE(pbase::ReadFileText(target, bytes));
    EXPECT_NE(bytes.find("<QUESTION=1>"), std::string::npos) << bytes;
}

// A question imported as text (no scale yet) shown by tiles of two
// documents, edited in the question sheet: its tiles share no answer
// settings, and the sheet opens without an error (0x3EFD:D005, seed 675
// step 272).
TEST_F(SoakWalk, AQuestionWithoutAScaleShownTwiceOpensItsSheet) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    List()->activeDoc = 1;
    Frame()->OpenDocWindow(1);
    const std::string txt = Folder() + "/questions.txt";
    std::ofstream(txt) << "A question typed elsewhere\r\n";
    Script s;
    s.OpenFile(txt).MsgBox(pui::kIdNo).Cancel(pui::RequestKind::Dialog).MsgBox(pui::kIdYes);
    ASSERT_TRUE(Frame()->RunCommand(33122));
    const int q = Qst_Count(Store());
    ASSERT_EQ(Qst_Get(Store(), q)->scale, 0);
    TILE_LIST* body = Doc()->body;
    int tile = 0;
    for (int n = 1; n <= body->count && !tile; ++n) {
        TILE_REF r;
        Tile_GetRef(body, &r, n, Store());
        if ((r.qst || r.qstBoxes) && Tile_GetQstNum(&r) == q) tile = n;
    }
    ASSERT_GT(tile, 0);
    // A second tile of the question, in the web survey.
    DOCUMENT* web = nullptr;
    for (int n = 1; n <= List()->count && !web; ++n)
        if (DOCUMENT* d = Proj_GetDoc(List(), n); d->qstnr && d->qstnr->web) web = d;
    ASSERT_NE(web, nullptr);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
    static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
    ASSERT_GT(Tile_Insert(web->body, &r, web->body->count + 1, 2, nullptr, 1, 1, 1), 0);
    pui::ProcessEvents();
    PaintViews();
    ASSERT_EQ(Util_PendingErr(), 0);
    Tile_ClearSel(body, 1);
    Tile_Select(body, tile, 0, 1);
    s.Sheet([&](pui::PropertySheet& w) { w.Press(pui::kIdOk); });
    ASSERT_TRUE(Frame()->RunCommand(32883)); // Edit
    pui::ProcessEvents();
    PaintViews();
    EXPECT_TRUE(Sound(s, 0));
    EXPECT_EQ(Util_PendingErr(), 0);
}

// On the export's field page a field-name set made and deleted again: the
// map names none of the sets that went (the page lists its styles again), so
// Copy starts from the style shown and Finish writes the file (the deleted
// set's number left in the map was copied, and ended the export in 0x035E).
TEST_F(SoakWalk, AFieldNameSetDeletedOnTheExportPageLeavesTheMap) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    ASSERT_TRUE(Frame()->RunCommand(32945));
    const std::string target = Folder() + "/out.sqlite";
    Script s;
    s.SaveFile(target).Sheet([&](pui::PropertySheet& w) {
        CExp_Fields* page = nullptr;
        for (int i = 0; i < 6 && !(page = dynamic_cast<CExp_Fields*>(w.GetActivePage())); ++i)
            w.Press(pui::kIdWizNext);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->Press(CExpFieldsPage::kIns));
        ASSERT_TRUE(page->Press(CExpFieldsPage::kDel));
        pui::Control& sets = page->Item(CExpFieldsPage::kNameSets);
        ASSERT_GE(sets.GetCurSel(), 0);
        EXPECT_LT(int(sets.GetItemData(sets.GetCurSel())), 0) << "a built-in style";
        EXPECT_FALSE(page->Item(CExpFieldsPage::kDel).IsEnabled());
        page->Press(CExpFieldsPage::kCpy);
        EXPECT_EQ(Util_PendingErr(), 0);
        EXPECT_TRUE(w.Press(pui::kIdWizFinish));
    });
    s.Dialog(CFldNames::kTemplate, [](pui::TopWnd& d) {
        d.AsDialog()->SetItemText(2937, "Mine");          // the set's name
        d.AsDialog()->Grid(2936).TypeCell(1, 1, "first"); // its first name
        d.Press(pui::kIdOk);
    });
    s.Cancel(pui::RequestKind::Dialog); // the copy's field-name dialog
    s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
    s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
        EXPECT_NE(w.AsDialog()->GetItemText(CImpExpDone::kHeader).find("Successfully"),
                  std::string::npos)
            << w.AsDialog()->GetItemText(CImpExpDone::kHeader);
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->RunCommand(32851));
    EXPECT_TRUE(Sound(s, 0));
    ASSERT_EQ(Util_PendingErr(), 0);
    EXPECT_TRUE(pbase::FileExists(target));
}

// The paper questionnaire shown as thumbnails (four pages across) made a
// screen survey on Document > Properties, then the change undone and done
// again: every view paints and scrolls in an arrangement its medium has
// (0x528D:D011 from the screen split under the layout, seed 144 step 12).
TEST_F(SoakWalk, AMediumChangedUnderThumbnailsLaysOutInAScreensArrangement) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    for (const int radio : {2146, 2143}) { // Diskvane, Wexform
        SCOPED_TRACE(radio);
        ASSERT_NE(app->OpenOrNewProject(Fixture().c_str()), nullptr);
        List()->activeDoc = 1;
        Frame()->OpenDocWindow(1);
        Script s;
        ASSERT_TRUE(Frame()->RunCommand(32986)); // Thumbnails
        PaintViews();
        ASSERT_GT(Doc()->across, 1);
        s.Sheet([&](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            ASSERT_TRUE(w.GetPage(0)->Press(radio));
            if (radio == 2143) w.GetPage(0)->SetItemText(5149, "Spring"); // the survey's title
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdYes); // the reminder of what the conversion changes
        ASSERT_TRUE(Frame()->RunCommand(57605));
        PaintViews();
        ASSERT_NE(Doc()->qstnr->web != nullptr || Doc()->qstnr->kiosk != nullptr, false);
        EXPECT_TRUE(Sound(s, 0));
        ASSERT_EQ(Util_PendingErr(), 0);
        EXPECT_EQ(Doc()->across, 1);
        for (const int command : {57643, 57644}) { // Undo, Redo
            ASSERT_TRUE(Frame()->RunCommand(command));
            pui::ProcessEvents();
            PaintViews();
            EXPECT_TRUE(Sound(s, 0)) << command;
            ASSERT_EQ(Util_PendingErr(), 0) << command;
        }
        Proj_ClearChanged();
    }
}

// A Diskvane survey made a paged web survey on Document > Properties, and
// its logins edited from the same sheet before its OK: the login page reads
// the working copy's login questions, whose welcome tiles the OK turns into
// plain ones (0xD1ED:D011, seed 203 step 85).
TEST_F(SoakWalk, LoginsEditedInTheSheetThatMakesAScreenSurveyPaged) {
    Script s;
    ASSERT_NO_FATAL_FAILURE(DiskvaneSurvey(s));
    ASSERT_NE(Doc()->qstnr->kiosk, nullptr);
    s.Sheet([&](pui::PropertySheet& w) {
        pui::Dialog& general = *w.GetPage(0);
        ASSERT_TRUE(general.Press(2143)); // Wexform
        general.SetItemText(5149, "Spring");
        ASSERT_TRUE(general.Press(5146)); // Logins
        EXPECT_EQ(Util_PendingErr(), 0);
        w.Press(pui::kIdOk);
    });
    s.Sheet([&](pui::PropertySheet& w) { w.Press(pui::kIdOk); }); // Respondent Management
    ASSERT_TRUE(Frame()->RunCommand(57605));
    PaintViews();
    EXPECT_TRUE(Sound(s, 0));
    ASSERT_EQ(Util_PendingErr(), 0);
    EXPECT_TRUE(Doc_IsPagedSurvey(Doc()));
}

// A Diskvane survey shown in its view has its screens split for print (bit
// 2 of its flag word B, which a reader clears): its save and the save of the
// project opened again, where another document is in front and the survey
// not laid out, hold the same record (seed 535 step 240).
TEST_F(SoakWalk, AKioskSurveyShownSavesAsItsReopenedProjectDoes) {
    Script s;
    ASSERT_NO_FATAL_FAILURE(DiskvaneSurvey(s));
    pui::ProcessEvents();
    PaintViews();
    ASSERT_NE(Doc()->qstnr->kiosk, nullptr);
    EXPECT_TRUE(Doc()->qstnr->kiosk->flagsB & KIOSK_B_LAID_OUT);
    List()->activeDoc = 2;
    Frame()->OpenDocWindow(2);
    std::string what;
    SaveReopenCheck(s, what);
    EXPECT_TRUE(Sound(s, 0));
}

// A report inserted as overhead slide pages: both its tile lists carry the
// slides bit, as the same report read again has them (the reader sets it
// from the report's settings) and as one changed to slides on Document >
// Properties does (seed 653 step 40).
TEST_F(SoakWalk, AReportInsertedAsSlidesSavesAsItsReopenedProjectDoes) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        pui::Dialog& general = *w.GetPage(0);
        general.SetItemText(2177, "Slides");
        ASSERT_TRUE(general.Press(2144)); // Overhead Slide Pages
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->RunCommand(32925)); // Insert Report
    pui::ProcessEvents();
    PaintViews();
    ASSERT_EQ(Util_PendingErr(), 0);
    const DOCUMENT* d = Proj_GetDoc(List(), List()->count);
    ASSERT_TRUE(d && d->rpt && (d->rpt->flags & 8));
    EXPECT_TRUE(d->body->flags & 64);
    EXPECT_TRUE(d->pageGraphics->flags & 64);
    std::string what;
    SaveReopenCheck(s, what);
    EXPECT_TRUE(Sound(s, 0));
}

// The paper questionnaire's footer shows the project's file name, laid out
// when the project had its old name and shown so after a Save As under a
// longer one: the graphic's layout (its size and content rectangle, which
// every layout sets again) is stored as a reader leaves it, so the save and
// the save of the project opened again, laid out with the new name, are
// the same bytes (seed 631 step 280).
TEST_F(SoakWalk, AFooterLaidOutUnderTheOldNameSavesAsItsReopenedProjectDoes) {
    Script s;
    ASSERT_NO_FATAL_FAILURE(FooterNamingTheFileSavedAs(s, "Soak with a longer name.zq5"));
    ASSERT_EQ(Util_PendingErr(), 0);
    std::string what;
    SaveReopenCheck(s, what);
    EXPECT_TRUE(Sound(s, 0));
}

// The same footer after a Save As under a name with a y with diaeresis
// before a letter ("\xFFRoad", 0xFF in the code page): the name shown in
// the footer starts no code the painter refuses (0xEF01 from the footer's
// layout).
TEST_F(SoakWalk, AFooterNamingAFileSavedWithAYWithDiaeresisLaysOut) {
    Script s;
    ASSERT_NO_FATAL_FAILURE(FooterNamingTheFileSavedAs(s, "\xFFRoad.zq5"));
    EXPECT_TRUE(Sound(s, 0));
    EXPECT_EQ(Util_PendingErr(), 0);
}

// A report's own header typed on Document > Properties with a y with
// diaeresis before a letter (0xFF in the code page, "\xFFRoad"): its page
// graphic holds no code the painter refuses, and the report's figures
// publish as printable images (0x3C01:EF01 from the header's layout, seed
// 1082 step 169).
TEST_F(SoakWalk, AHeaderTypedWithAYWithDiaeresisLaysOut) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    int report = 0; // one with figures to publish
    for (int n = 1; n <= List()->count && !report; ++n)
        if (const DOCUMENT* d = Proj_GetDoc(List(), n);
            Doc_Kind(d) == DOC_RPT && d->rpt && (d->rpt->flags & RPT_EXSUMM))
            report = n;
    ASSERT_GT(report, 0);
    List()->activeDoc = report;
    Frame()->OpenDocWindow(report);

    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        int header = -1;
        for (int i = 0; i < w.GetPageCount(); ++i)
            if (w.GetPage(i)->TemplateId() == 1034) header = i;
        ASSERT_GE(header, 0);
        ASSERT_TRUE(w.SetActivePage(header));
        pui::Dialog& page = *w.GetPage(header);
        ASSERT_TRUE(page.Press(2714));                    // own texts
        ASSERT_TRUE(page.Item(2695).Type("\xFFRoad 12")); // the left one
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->RunCommand(57605));
    pui::ProcessEvents();
    PaintViews();
    EXPECT_TRUE(Sound(s, 0));
    ASSERT_EQ(Util_PendingErr(), 0);
    TILE_LIST* furniture = Proj_GetDoc(List(), report)->pageGraphics;
    bool shown = false;
    for (int n = 1; n <= furniture->count; ++n) {
        TILE_REF r;
        Tile_GetRef(furniture, &r, n, nullptr);
        const char* text = r.graphic ? r.graphic->text : nullptr;
        if (text && std::strstr(text, "Road 12")) {
            shown = true;
            EXPECT_STREQ(text, " Road 12");
        }
    }
    EXPECT_TRUE(shown) << "no page graphic holds the header";
    s.MsgBox(pui::kIdOk); // the project saved when needed
    s.Dialog(CRptWebPubDlg::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        d.Item(CRptWebPubDlg::kFolder).Type(Folder() + "/figures");
        EXPECT_TRUE(d.Item(CRptWebPubDlg::kAllTiles).Click());
        d.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdYes);                                // its folder made
    s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) { // the log
        EXPECT_NE(w.AsDialog()->GetItemText(CImpExpDone::kHeader).find("Successfully"),
                  std::string::npos)
            << w.AsDialog()->GetItemText(CImpExpDone::kHeader);
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->RunCommand(33098)); // Publish Report > Printable Images
    pui::ProcessEvents();
    EXPECT_TRUE(Sound(s, 0));
    EXPECT_EQ(Util_PendingErr(), 0);
}

// The tile-insert rule for several questionnaires, remembered for the
// session in the insert dialog (options bits 5-6 of the document list), is
// not stored: a reader clears it, and the save holds what the save of the
// reopened project holds (seed 685 step 40).
TEST_F(SoakWalk, TheRememberedInsertRuleSavesAsItsReopenedProjectDoes) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    List()->options = uint16_t(List()->options | (2u << 5));
    Proj_SetChanged(PROJ_CHG_OTHER);
    Script s;
    std::string what;
    SaveReopenCheck(s, what);
    EXPECT_EQ(List()->options & DOCLIST_OPT_INSERT_RULE, 0);
    EXPECT_TRUE(Sound(s, 0));
}

// Questions imported from a plain text file whose lines hold a y with
// diaeresis before a letter (0xFF in the code page, as an export of typed
// answers may write it): the question texts hold no code the painter
// refuses, and the questionnaire's view lays them out (0x2407:EF01).
TEST_F(SoakWalk, QuestionsImportedWithAYWithDiaeresisLayOut) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    List()->activeDoc = 1;
    Frame()->OpenDocWindow(1);
    const std::string txt = Folder() + "/questions.txt";
    std::ofstream(txt) << "On \xFFRoad\r\nAnd \xFFSt\xFF\r\n";
    Script s;
    s.OpenFile(txt).MsgBox(pui::kIdNo).Cancel(pui::RequestKind::Dialog).MsgBox(pui::kIdYes);
    ASSERT_TRUE(Frame()->RunCommand(33122));
    pui::ProcessEvents();
    PaintViews();
    EXPECT_TRUE(Sound(s, 0));
    ASSERT_EQ(Util_PendingErr(), 0);
    const int q = Qst_Count(Store());
    EXPECT_STREQ(Qst_GetText(Qst_Get(Store(), q - 1), 0, 0), "On  Road");
    EXPECT_STREQ(Qst_GetText(Qst_Get(Store(), q), 0, 0), "And  St ");
}

// A dialog that no script of the test answers fails the test and is
// cancelled, where the program's own modal loop would wait for ever (seed
// 225's walk ended in answer entry and hung in the close on its answer
// check).
TEST_F(SoakWalk, ADialogNobodyScriptsFailsTheTestInsteadOfWaiting) {
    static CMainFrame* frame;
    frame = Frame();
    EXPECT_NONFATAL_FAILURE(frame->RunCommand(32911), "unscripted property sheet"); // Options
    ASSERT_EQ(Util_PendingErr(), 0);
}

// The program started again in the same process begins as its first run
// did: the document sheet opens on its first page, the PIN note shows again
// (what one run remembered changed the next walk's dialogs: seed 201 alone
// and after seed 200 parted at step 2).
TEST_F(SoakWalk, AProgramStartedAgainBeginsAsItsFirstRunDid) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    List()->activeDoc = 1;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Script s;
        s.Sheet([&](pui::PropertySheet& w) {
            EXPECT_EQ(w.GetActiveIndex(), 0);
            ASSERT_TRUE(w.SetActivePage(2));
            w.Press(pui::kIdOk);
        });
        ASSERT_TRUE(Frame()->RunCommand(57605));
        s.MsgBox(pui::kIdCancel); // the note before the first PIN file of a run
        ASSERT_TRUE(Frame()->RunCommand(33042));
        EXPECT_EQ(s.Last().caption, "Make Pins");
        ASSERT_EQ(Util_PendingErr(), 0);
        if (run == 1) {
            Proj_ClearChanged();
            Stop();
            ASSERT_TRUE(Start({Fixture()}));
            List()->activeDoc = 1;
        }
    }
}

// A program ended while answer entry is still open (its frame's close did
// not go through, as when a test ends the program) ends the session with it:
// the program started again in the same process opens files (seed 656 after
// seed 655 in one program: "Cannot open files from inside answer entry
// screen", then no project at all).
TEST_F(SoakWalk, AProgramEndedInAnswerEntryLeavesNoSessionBehind) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    auto enter = [&] {
        Script s;
        s.Dialog(1395, [](pui::TopWnd& w) { // Questionnaire for New Forms
            ChooseData(*w.AsDialog(), 4289, 1);
            w.Press(pui::kIdOk);
        });
        ASSERT_TRUE(Frame()->RunCommand(32831)); // Answer Entry
        ASSERT_TRUE(App_IsAnsEntryOpen());
    };
    auto end = [&] {
        app->ExitInstance();
        app.reset();
        EXPECT_FALSE(App_IsAnsEntryOpen());
    };
    // Nothing typed: the temporary file goes with the session.
    ASSERT_NO_FATAL_FAILURE(enter());
    const std::string unchanged = Ent_Session()->tempPath;
    Proj_ClearChanged();
    end();
    EXPECT_FALSE(pbase::FileExists(unchanged));
    ASSERT_TRUE(Start({Fixture()}));
    ASSERT_NE(List(), nullptr);
    EXPECT_GT(Qst_Count(Store()), 0);
    EXPECT_EQ(Util_PendingErr(), 0);
    // A changed session keeps its forms in the temporary file for the next
    // open to offer.
    ASSERT_NO_FATAL_FAILURE(enter());
    const std::string typed = Ent_Session()->tempPath;
    Proj_SetChanged(1);
    end();
    EXPECT_TRUE(pbase::FileExists(typed));
}

// The fixed-pitch style of web answers names its face by the number it has
// in the project's face table; a new project's table holds other faces
// there (0x2812:D011 painting answer entry's copied form, seeds 376 and 392
// after other walks in one program).
TEST_F(SoakWalk, TheFixedPitchStyleFollowsANewProjectsFaceTable) {
    ASSERT_NO_FATAL_FAILURE(BuildFixture());
    TXSTY_FONTS* fonts = TxSty_UtilFonts();
    ASSERT_STREQ(fonts->GetFileFaceName(Scr_FixedStyle()->face), "Courier New");
    Proj_ClearChanged();
    {
        Script s;
        ASSERT_TRUE(Frame()->RunCommand(57600)); // File > New
    }
    const char* name = fonts->GetFileFaceName(Scr_FixedStyle()->face);
    EXPECT_STREQ(name ? name : "", "Courier New");
    EXPECT_EQ(Util_PendingErr(), 0);
}

// Seed 122 prints the paged web survey from a window whose view has not yet
// made the survey's printed-page split (step 52, after Lock Changes, Skip
// Patterns and Answer Entry): the print makes it (0x5221:D011 at the
// print's page count).
TEST_F(SoakWalk, Seed122PrintsAWebSurveyItsViewHasNotSplit) {
    Walk(122, 52);
}

// Seed 704 turns a text graphic down (2700) and makes it a line on the
// graphic sheet without choosing a direction: the line runs down (900), the
// only other direction a line has, and the layout of the export's save
// lays it out (0x3C01:D011 at step 192).
TEST_F(SoakWalk, Seed704MakesALineOfATextTurnedDown) {
    Walk(704, 193);
}

// CI's walks: seed 1 for 400 steps (it passes 800 only once a deleted
// document stays deleted over a save and a reopen), seed 24, which found the
// copy of a deleted field-name set (step 1) and the reports laid out under an
// import's answer source (step 16), and a few seeds of 200 steps that keep
// the project whole over every save and reopen (seed 225 closes the program
// from answer entry with a refused answer in its box). SOAK_SEED and SOAK_STEPS walk
// further by hand (SOAK_ROUNDTRIP=0 to walk on past a changed file,
// SOAK_TRACE=1 to print each step).
TEST_F(SoakWalk, FixedSeed) {
    Walk(EnvNumber("SOAK_SEED", 1), EnvNumber("SOAK_STEPS", 400));
}
TEST_F(SoakWalk, Seed24ExportsAndImports) {
    Walk(24, 39);
}

class SoakSeeds : public SoakWalk, public ::testing::WithParamInterface<uint32_t> {};
TEST_P(SoakSeeds, TwoHundredSteps) {
    Walk(GetParam(), 200);
}
INSTANTIATE_TEST_SUITE_P(CI, SoakSeeds, ::testing::Values(143u, 155u, 200u, 225u));

// SOAK_SEEDS=300-349 walks those seeds one after the other in one program,
// each for SOAK_STEPS steps (300 unless given).
std::vector<uint32_t> HandSeeds() {
    std::vector<uint32_t> out;
    const char* v = std::getenv("SOAK_SEEDS");
    unsigned first = 0, last = 0;
    if (v && std::sscanf(v, "%u-%u", &first, &last) == 2)
        for (unsigned n = first; n <= last; ++n)
            out.push_back(n);
    else if (v && *v)
        out.push_back(uint32_t(std::strtoul(v, nullptr, 10)));
    return out;
}
class SoakByHand : public SoakSeeds {};
TEST_P(SoakByHand, Walk) {
    Walk(GetParam(), EnvNumber("SOAK_STEPS", 300));
}
INSTANTIATE_TEST_SUITE_P(Seeds, SoakByHand, ::testing::ValuesIn(HandSeeds()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SoakByHand);

} // namespace
