// File New, Save As, Open, the recent files, the watchdog's recovery file
// and the timed reminder, against real project files in the test's folder.
#include "app_fixture.h"

#include "app/objtree.h"
#include "../project_file/project_builder.h"
#include "platform/base/timeutil.h"
#include "platform/ui/docview.h"
#include "render/qstnr_flow.h"
#include "project/undo.h"
#include "tiles/tile_access.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using pui::testing::Script;

std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> b;
    pbase::ReadFileBytes(path, b);
    return b;
}

TEST_F(AppFrameTest, SaveAsReopenAndRecentFiles) {
    Script s;
    ASSERT_TRUE(Start());
    const std::string path = root + "/docs/Survey.zq5";
    s.SaveFile(path);
    ASSERT_TRUE(Frame()->RunCommand(32946));
    ASSERT_TRUE(pbase::FileExists(path));
    EXPECT_EQ(app->Document()->GetPathName(), path);
    EXPECT_EQ(Frame()->GetText(), "Survey.zq5 - Zentriq");
    ASSERT_FALSE(app->RecentFiles().Entries().empty());
    EXPECT_EQ(app->RecentFiles().Entries()[0], path);

    // File New, then the file again from the recent-file list.
    ASSERT_TRUE(Frame()->RunCommand(57600));
    EXPECT_EQ(Frame()->GetText(), "Untitled - Zentriq");
    ASSERT_TRUE(Frame()->RunCommand(57616));
    EXPECT_EQ(app->Document()->GetPathName(), path);
    EXPECT_EQ(App_DocList()->count, 4);
    // The windows that were open when it was saved open again, each once.
    EXPECT_EQ(DocFrames().size(), 4u);
    EXPECT_EQ(app->RecentFiles().Entries().size(), 1u);
    EXPECT_EQ(Util_PendingErr(), 0);

    // The list outlives the run.
    Stop();
    Script s2;
    ASSERT_TRUE(Start());
    ASSERT_EQ(app->RecentFiles().Entries().size(), 1u);
    EXPECT_EQ(app->RecentFiles().Entries()[0], path);
}

TEST_F(AppFrameTest, OpenThroughTheDialogAndTheCommandLine) {
    const std::string path = root + "/docs/Named.zq5";
    {
        Script s;
        ASSERT_TRUE(Start());
        s.SaveFile(path);
        ASSERT_TRUE(Frame()->RunCommand(32946));
        Stop();
    }
    {
        Script s;
        ASSERT_TRUE(Start());
        s.OpenFile(path);
        ASSERT_TRUE(Frame()->RunCommand(32947));
        EXPECT_EQ(s.Shown()[0].caption, "File Open");
        EXPECT_EQ(app->Document()->GetPathName(), path);
        Stop();
    }
    // A name in double quotes on the command line, after File New.
    Script s;
    ASSERT_TRUE(Start({"\"" + path + "\""}));
    EXPECT_EQ(app->startSteps.back(), "command line file");
    EXPECT_EQ(app->Document()->GetPathName(), path);
    EXPECT_EQ(DocFrames().size(), 4u);
}

// A file that cannot be opened, named on the command line or chosen in File
// Open, shows its File Error box and leaves the project that was open with
// its name and its windows, and Save writes that project.
TEST_F(AppFrameTest, FailedOpenKeepsTheOpenProjectAndItsWindows) {
    const std::string good = root + "/docs/Good.zq5";
    {
        Script s;
        ASSERT_TRUE(Start());
        s.SaveFile(good);
        ASSERT_TRUE(Frame()->RunCommand(32946));
        Stop();
    }
    const std::vector<uint8_t> whole = Bytes(good);
    ASSERT_GT(whole.size(), 3000u);
    const std::string cut = root + "/docs/cut.zq5";
    ASSERT_TRUE(pbase::WriteFileAtomic(cut, whole.data(), 3000));
    std::vector<uint8_t> noise(5000);
    uint32_t x = 12345;
    for (uint8_t& b : noise)
        b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    const std::string bad = root + "/docs/bad.zq5";
    ASSERT_TRUE(pbase::WriteFileAtomic(bad, noise.data(), noise.size()));

    for (const std::string& file : {cut, bad}) {
        SCOPED_TRACE(file);
        Script s;
        s.MsgBox(pui::kIdOk);
        ASSERT_TRUE(Start({file}));
        ASSERT_FALSE(s.Shown().empty());
        EXPECT_NE(s.Last().text.find(file), std::string::npos);
        EXPECT_EQ(app->Document()->GetPathName(), "");
        ASSERT_EQ(DocFrames().size(), 4u);
        EXPECT_EQ(App_DocList()->count, 4);
        for (CChildFrame* f : DocFrames()) {
            const bool hasView = Proj_GetDoc(App_DocList(), f->DocIndex())->viewWnd != nullptr;
            EXPECT_TRUE(hasView);
        }
        EXPECT_EQ(Frame()->CurrentMenuId(), 203);
        const std::string saved = root + "/docs/Saved.zq5";
        s.SaveFile(saved);
        ASSERT_TRUE(Frame()->RunCommand(32946));
        EXPECT_TRUE(pbase::FileExists(saved));
        EXPECT_EQ(app->Document()->GetPathName(), saved);
        pbase::DeleteFile(saved);
        Stop();
    }

    // File Open of the cut file over the named project keeps it.
    Script s;
    ASSERT_TRUE(Start({good}));
    ASSERT_EQ(app->Document()->GetPathName(), good);
    Frame()->OpenDocWindow(3);
    const std::vector<CChildFrame*> before = DocFrames();
    s.OpenFile(cut).MsgBox(pui::kIdOk);
    ASSERT_TRUE(Frame()->RunCommand(32947));
    EXPECT_EQ(s.Last().caption, "File Error");
    EXPECT_EQ(app->Document()->GetPathName(), good);
    EXPECT_EQ(Frame()->GetText(), "Good.zq5 - Zentriq");
    EXPECT_EQ(DocFrames(), before);
    EXPECT_EQ(App_DocList()->activeDoc, 3);
    EXPECT_EQ(Util_PendingErr(), 0);
}

TEST_F(AppFrameTest, SaveAsTextFileIsRefused) {
    Script s;
    ASSERT_TRUE(Start());
    const std::string path = root + "/docs/x.txt";
    s.SaveFile(path).MsgBox(pui::kIdOk);
    ASSERT_TRUE(Frame()->RunCommand(32946));
    EXPECT_EQ(s.Last().caption, "File Error");
    EXPECT_NE(s.Last().text.find("Cannot save unless extension is .zq5"), std::string::npos);
    EXPECT_FALSE(pbase::PathExists(path));
    EXPECT_EQ(app->Document()->GetPathName(), "");
    EXPECT_TRUE(app->RecentFiles().Entries().empty());
}

TEST_F(AppFrameTest, WatchdogWritesRecoveryFileBesideTheProject) {
    Script s;
    ASSERT_TRUE(Start());
    const std::string path = root + "/docs/Work.zq5";
    s.SaveFile(path);
    ASSERT_TRUE(Frame()->RunCommand(32946));
    const std::vector<uint8_t> before = Bytes(path);
    // A name already taken is not written over either.
    std::ofstream(root + "/docs/Work recovered.zq5") << "kept";

    int ended = 0;
    Frame()->onFatal = [&] { ++ended; };
    App_GetUtil()->_ErrStat_report(0x7777, 0xD005);
    s.MsgBox(pui::kIdOk);
    Frame()->CheckPendingError();

    const std::string recovery = root + "/docs/Work recovered 2.zq5";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Frame()->HasTimer(CMainFrame::kWatchdogTimer));
    EXPECT_EQ(s.Last().caption, "Internal Error");
    EXPECT_NE(s.Last().text.find("0x7777"), std::string::npos);
    EXPECT_NE(s.Last().text.find(recovery), std::string::npos);
    EXPECT_TRUE(pbase::FileExists(recovery));
    EXPECT_GT(pbase::FileSize(recovery), 395);
    EXPECT_EQ(Bytes(path), before);
    std::string kept;
    pbase::ReadFileText(root + "/docs/Work recovered.zq5", kept);
    EXPECT_EQ(kept, "kept");
    // The pending error stays as it was for the box.
    EXPECT_EQ(Util_PendingErr(), 0xD005);
    EXPECT_EQ(App_GetUtil()->ErrStat_GetSrc(0), 0x7777);
    // The recovery file opens as a project.
    App_GetUtil()->ErrStat_Clear(3);
    EXPECT_NE(app->OpenOrNewProject(recovery.c_str()), nullptr);
    EXPECT_EQ(app->Document()->GetPathName(), recovery);
    EXPECT_EQ(App_DocList()->count, 4);
}

TEST_F(AppFrameTest, WatchdogWithoutAnErrorDoesNothing) {
    Script s;
    ASSERT_TRUE(Start());
    int ended = 0;
    Frame()->onFatal = [&] { ++ended; };
    Frame()->CheckPendingError();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(Frame()->HasTimer(CMainFrame::kWatchdogTimer));
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(AppFrameTest, UntitledProjectRecoversIntoTheDataFolder) {
    Script s;
    ASSERT_TRUE(Start());
    Frame()->onFatal = [] {};
    App_GetUtil()->_ErrStat_report(0x7777, 0xD005);
    s.MsgBox(pui::kIdOk);
    Frame()->CheckPendingError();
    const std::string recovery = DataDir() + "/Untitled recovered.zq5";
    EXPECT_TRUE(pbase::FileExists(recovery));
    EXPECT_NE(s.Last().text.find(recovery), std::string::npos);
}

uint64_t g_nowMs = 0;

TEST_F(AppFrameTest, TimedReminderWaitAndSaveNow) {
    Script s;
    ASSERT_TRUE(Start());
    // One minute between reminders, on a clock of the test's.
    pbase::SetProcessClock([] { return g_nowMs; });
    g_nowMs = 1000000;
    APP_OPTIONS* o = App_GetOptions();
    o->flags = (o->flags & ~uint32_t(APP_OPT_AUTOSAVE_MASK)) | (1u << APP_OPT_AUTOSAVE_SHIFT);
    Proj_SetChanged(PROJ_CHG_CONTENT);
    TimedSave_Reset(Proj_GetTimedSave());

    // Not due yet: the command runs without a word.
    const bool tabs = Frame()->TabsShown();
    ASSERT_TRUE(Frame()->RunCommand(32990));
    EXPECT_NE(Frame()->TabsShown(), tabs);
    EXPECT_TRUE(s.Shown().empty());

    // Due: "Wait" lets the command run and asks again after a third of the
    // interval.
    g_nowMs += 61000;
    s.Press(1406, pui::kIdCancel);
    ASSERT_TRUE(Frame()->RunCommand(32990));
    EXPECT_EQ(Frame()->TabsShown(), tabs);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].caption, "File Save Reminder");
    g_nowMs += 15000;
    ASSERT_TRUE(Frame()->RunCommand(32990));
    EXPECT_EQ(s.Shown().size(), 1u);

    // "Save Now" saves and the command is not carried out.
    g_nowMs += 6000;
    const std::string path = root + "/docs/Reminded.zq5";
    s.Press(1406, pui::kIdOk).SaveFile(path);
    const bool before = Frame()->TabsShown();
    ASSERT_TRUE(Frame()->RunCommand(32990));
    EXPECT_EQ(Frame()->TabsShown(), before);
    EXPECT_TRUE(pbase::FileExists(path));
    EXPECT_FALSE(Proj_IsChanged(0));

    pbase::SetProcessClock(nullptr);
}

TEST_F(AppFrameTest, CloseAsksOnceAfterTheEndOfSessionQuery) {
    Script s;
    ASSERT_TRUE(Start());
    Proj_SetChanged(PROJ_CHG_CONTENT);
    // The end-of-session query asks; No lets it go on without saving.
    s.MsgBox(pui::kIdNo);
    EXPECT_TRUE(Frame()->QueryEndSession());
    EXPECT_EQ(s.Last().caption, "File Save First");
    EXPECT_NE(s.Last().text.find(" before exiting Zentriq?"), std::string::npos);
    const size_t asked = s.Shown().size();
    EXPECT_TRUE(Frame()->Close());
    EXPECT_EQ(s.Shown().size(), asked);
    app.reset();
}

TEST_F(AppFrameTest, CloseRefusedKeepsEverything) {
    Script s;
    ASSERT_TRUE(Start());
    Proj_SetChanged(PROJ_CHG_CONTENT);
    s.MsgBox(pui::kIdCancel);
    EXPECT_FALSE(Frame()->Close());
    EXPECT_EQ(DocFrames().size(), 4u);
    EXPECT_NE(App_DocList(), nullptr);
    EXPECT_EQ(settings->GetString("Desktop", "WindowPos"), "");
}

} // namespace

namespace {

// The windows open at a save are the ones a reopen shows, and each window's
// placement is taken from its frame at the save.
TEST_F(AppFrameTest, SaveKeepsTheOpenWindowsAndTheirPlaces) {
    Script s;
    ASSERT_TRUE(Start());
    std::string placed;
    for (CChildFrame* f : DocFrames()) {
        if (f->DocIndex() == 3) {
            static_cast<pui::ChildFrame*>(f)->Close();
        } else if (f->DocIndex() == 2) {
            pui::Placement p = f->GetPlacement();
            p.flags = 7; // stands out in the file's bytes
            f->SetPlacement(p);
            p = f->GetPlacement();
            placed = std::to_string(p.flags) + ":" + std::to_string(p.showCmd) + ":";
        }
    }
    ASSERT_FALSE(placed.empty());
    const std::string path = root + "/docs/Places.zq5";
    s.SaveFile(path);
    ASSERT_TRUE(Frame()->RunCommand(32946));
    std::vector<uint8_t> b = Bytes(path);
    std::string text(b.begin(), b.end());
    EXPECT_NE(text.find(placed), std::string::npos) << placed;

    ASSERT_TRUE(Frame()->RunCommand(57600));
    s.OpenFile(path);
    ASSERT_TRUE(Frame()->RunCommand(32947));
    std::vector<int> open;
    for (CChildFrame* f : DocFrames())
        open.push_back(f->DocIndex());
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(Util_PendingErr(), 0);
}

// A project just saved under its name and opened again: the tree's root names
// the file at once, closing the unchanged project asks nothing, and the
// document windows come back in their order.
TEST_F(AppFrameTest, ReopenedProjectIsUnchangedNamedAndInItsOrder) {
    const std::string path = root + "/docs/Kept.zq5";
    auto rootText = [] {
        pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        return tree ? tree->GetItemText(tree->GetChildItem(pui::TreeCtl::kRoot)) : std::string();
    };
    auto captions = [this] {
        std::vector<std::string> v;
        for (CChildFrame* f : DocFrames())
            v.push_back(f->Caption());
        return v;
    };
    Script s;
    ASSERT_TRUE(Start());
    const std::vector<std::string> order = captions();
    s.SaveFile(path);
    ASSERT_TRUE(Frame()->RunCommand(32946));
    EXPECT_EQ(rootText(), "Project: " + path);
    s.OpenFile(path);
    ASSERT_TRUE(Frame()->RunCommand(32947));
    EXPECT_EQ(app->Document()->GetPathName(), path);
    // The windows show their documents, as on the screen.
    Frame()->Move(pui::Rect{0, 0, 1400, 1000});
    for (CChildFrame* f : DocFrames())
        pui::SaveWindowPng(*f, root + "/view.png");
    pui::ProcessEvents();
    EXPECT_FALSE(Proj_IsChanged(0));
    EXPECT_EQ(captions(), order);
    EXPECT_EQ(App_DocList()->activeDoc, 1);
    EXPECT_EQ(rootText(), "Project: " + path);
    const size_t shown = s.Shown().size();
    EXPECT_TRUE(Frame()->RunCommand(57602)); // File > Close
    EXPECT_EQ(s.Shown().size(), shown) << s.Last().Describe();
}

} // namespace

namespace {

// A question on a one-byte scale shown in a question tile: the program
// offers no way to make one, but a file can hold it. The file opens, its
// questionnaire lays out whole with that tile as a question without a scale,
// its view paints, and nothing ends the program.
TEST_F(AppFrameTest, AQuestionTileOnAScaleNoTileShowsOpensAndLaysOut) {
    Script s;
    ASSERT_TRUE(Start());
    int ended = 0;
    Frame()->onFatal = [&] { ++ended; };
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    Proj_BuildContent({scales->count + 7, 0, 6, 5});
    QST_STORE* store = Qst_ProjectStore();
    int oneByte = 0;
    for (int n = scales->count; n >= 1 && !oneByte; --n)
        if (Scale_Kind(Scale_GetRecord(scales, n)) == SC_ONEBYTE) oneByte = n;
    ASSERT_GT(oneByte, 0);
    // The builder makes what a user can: no question on such a scale.
    for (int q = 1; q <= Qst_Count(store); ++q)
        EXPECT_NE(Qst_Get(store, q)->scale, oneByte) << q;
    Qst_Get(store, 2)->scale = int16_t(oneByte);
    const std::string path = root + "/docs/OneByte.zq5";
    ASSERT_EQ(Proj_SaveAs(path.c_str(), nullptr, 0, 0), 1);
    ASSERT_TRUE(Frame()->RunCommand(57600));

    s.OpenFile(path);
    ASSERT_TRUE(Frame()->RunCommand(32947));
    ASSERT_EQ(app->Document()->GetPathName(), path);
    DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
    ASSERT_NE(d, nullptr);
    Frame()->OpenDocWindow(1);
    ASSERT_TRUE(d->viewWnd != nullptr);
    auto* view = dynamic_cast<pui::DocViewWnd*>(static_cast<pui::Wnd*>(d->viewWnd));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Grab().Empty());
    EXPECT_EQ(Util_PendingErr(), 0);
    ASSERT_EQ(d->body->count, 5);
    EXPECT_FALSE(TileList_NeedsLayout(d->body));
    store = Qst_ProjectStore();
    for (int n = 1; n <= d->body->count; ++n) {
        TILE_REF t{};
        ASSERT_TRUE(Tile_GetRef(d->body, &t, n, store));
        EXPECT_EQ(Tile_GetUpdFlags(&t), 0) << n;
        if (Tile_GetQstNum(&t) == 2) EXPECT_EQ(Tile_GetKind(&t), TILE_KIND_QST) << n;
    }
    Frame()->CheckPendingError();
    EXPECT_EQ(ended, 0);
    for (const pui::Request& r : s.Shown())
        EXPECT_NE(r.caption, "Internal Error") << r.text;
}

} // namespace
