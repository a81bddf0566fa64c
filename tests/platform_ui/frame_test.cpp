// The main frame: menus, keys and tool bars from resource text, command
// routing and update handlers, children, the recent-file list, placement
// texts and popups through the seam.
#include "fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives a frame window from resource text. The block below is registered once per process, and
// the fixture then builds a fresh frame on menu 500 for each of its tests, with a plain command
// target standing behind it as the application. Tests send command ids, keys and tool button
// presses into the frame; handlers and child windows append to one shared log, so a comparison
// shows both who answered and in what order. Adding a child already logs its activation, so a test
// that wants commands alone clears the log first. Saved state goes through settings in a temporary
// folder that is emptied beforehand.
const char* kMenus = R"(
menu 500 {
    popup "&File" {
        item 57600 "&New\tCtrl+N"
        item 57601 "&Open...\tCtrl+O"
        separator
        popup "Import from" { item 32900 "&Text file..." }
        item 57616 "Recent File"
        separator
        item 57665 "E&xit"
    }
    popup "&Edit" {
        item 57643 "&Undo\tCtrl+Z"
        item 57635 "Delete\tDel"
        item 32800 "Grid &lines\tShift+F5"
        item 32801 "Nobody's\tCtrl+Alt+Q"
    }
}
menu 503 {
    popup "&File" { item 57600 "&New\tCtrl+N"  item 57603 "&Save\tCtrl+S" }
    popup "&View" { item 32810 "&Zoom" }
}
accelerators 500 { "F8" 32831  "Shift+Ins" 57637 }
toolbar 59392 "Default" {
    button 57600 "New"  button 57601 "Open"  separator  button 57643 "Undo"
}
)";

// The fixture and the plain tests both call this, in whatever order the tests run, so the flag
// keeps the same ids from being added twice.
void LoadMenus() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(kMenus, "menus.zqr", &err)) << err;
}

// A target that logs each command it runs.
struct Logger : pui::CmdTarget {
    // The handlers hold the log by reference, so it must outlive this target; the name and id are
    // copied because both are gone once the constructor returns. A test that needs an id outside
    // these four registers it itself.
    Logger(std::vector<std::string>& log, std::string name) {
        for (int id : {32800, 32810, 57603, 57643})
            OnCmd(id, [&log, name, id] { log.push_back(name + ":" + std::to_string(id)); });
    }
};

class Child : public pui::ChildFrame {
public:
    bool refuse = false;
    // Stays null until the fixture's AddChild sets it, hence the test in OnActivate.
    std::vector<std::string>* log = nullptr;

protected:
    // Writes the tab title with a sign, so "Alpha+" means Alpha became active and "Alpha-" that it
    // stopped being so.
    void OnActivate(bool on) override {
        if (log) log->push_back(TabTitle() + (on ? "+" : "-"));
    }
    bool OnClose() override { return !refuse; }
};

struct FrameTest : ::testing::Test {
    // The menus are loaded first so that the 500 given to Create names a registered menu.
    void SetUp() override {
        LoadMenus();
        ASSERT_TRUE(frame.Create(500, "Zentriq5"));
        frame.SetApp(&app);
    }
    // Title, menu and log are set before the child is handed over, because adding it activates it
    // at once and that activation is logged under its title. The frame takes ownership; the
    // returned pointer is for use only while the child is open.
    Child* AddChild(const std::string& title, int menu = 503) {
        auto c = std::make_unique<Child>();
        c->SetTabTitle(title);
        c->SetMenuId(menu);
        c->log = &log;
        return static_cast<Child*>(frame.AddChild(std::move(c)));
    }
    // Members are destroyed in reverse order: the frame goes first, while the application target
    // and the log it may still reach exist.
    std::vector<std::string> log;
    pui::CmdTarget app;
    pui::FrameWnd frame;
};

TEST(FrameResources, MenusKeysAndToolBarsParse) {
    LoadMenus();
    const pui::MenuResource* m = pui::FindMenu(500);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 2u);
    const auto& file = m->items[0];
    EXPECT_EQ(file.text, "&File");
    // Separators and the nested popup count as one item each, and the popup's own entry is not
    // counted: New, Open, separator, Import from, Recent File, separator, Exit.
    ASSERT_EQ(file.items.size(), 7u);
    EXPECT_EQ(file.items[0].text, "&New\tCtrl+N");
    EXPECT_EQ(file.items[2].kind, pui::MenuItem::Kind::Separator);
    EXPECT_EQ(file.items[3].kind, pui::MenuItem::Kind::Popup);
    EXPECT_EQ(file.items[3].items[0].id, 32900);

    using A = pui::Accelerator;
    // The shortcuts come from the item texts after the tab, in menu order, followed by the entries
    // of the accelerators block with the same id. "Shift+F5" in the Grid lines text becomes key
    // 0x74 with the shift flag; items without a tab add nothing.
    std::vector<A> want = {{'N', pui::kAccCtrl, 57600},
                           {'O', pui::kAccCtrl, 57601},
                           {'Z', pui::kAccCtrl, 57643},
                           {pui::kKeyDelete, 0, 57635},
                           {0x74, pui::kAccShift, 32800},
                           {'Q', pui::kAccCtrl | pui::kAccAlt, 32801},
                           {0x77, 0, 32831},
                           {pui::kKeyInsert, pui::kAccShift, 57637}};
    EXPECT_EQ(pui::MenuAccelerators(500), want);

    const pui::ToolBarResource* t = pui::FindToolBar(59392);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->title, "Default");
    // The separator takes a place in the list with id 0, so three commands give four entries and
    // Undo is at index 3.
    ASSERT_EQ(t->buttons.size(), 4u);
    EXPECT_EQ(t->buttons[2].id, 0);
    EXPECT_EQ(t->buttons[3].text, "Undo");
}

// Modifiers are bits that add up: Ctrl is 1 and Alt is 4, so Ctrl+Shift giving 3 makes Shift 2.
// Case does not matter, a modifier without a key is refused, and a lone "F" is the letter, while
// "F13" lies past the accepted function keys.
TEST(FrameResources, KeyTexts) {
    struct Case {
        const char* text;
        bool ok;
        int key;
        uint8_t mods;
    } cases[] = {
        {"F12", true, 0x7B, 0},   {"Ctrl+Shift+S", true, 'S', 3}, {"Alt+Enter", true, 0x0D, 4},
        {"ctrl+9", true, '9', 1}, {"F13", false, 0, 0},           {"Hyper+A", false, 0, 0},
        {"Ctrl+", false, 0, 0},   {"Del", true, 0x2E, 0},         {"F", true, 'F', 0},
    };
    for (const auto& c : cases) {
        int key = 0;
        uint8_t mods = 0;
        EXPECT_EQ(pui::ParseAcceleratorKey(c.text, key, mods), c.ok) << c.text;
        // The outputs are compared only for accepted texts; nothing here fixes what a refused one
        // leaves in them.
        if (c.ok) {
            EXPECT_EQ(key, c.key) << c.text;
            EXPECT_EQ(mods, c.mods) << c.text;
        }
    }
}

TEST(FrameResources, ErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"menu 1 {\n popup \"&F\" {\n  item 5 \"&X\\tCtrl+Click\"\n } }",
         "m.zqr:3: unknown shortcut 'Ctrl+Click'"},
        {"menu 1 {\n popup \"&F\" { command 5 \"x\" } }",
         "m.zqr:2: expected 'item', 'popup' or 'separator'"},
        {"accelerators 1 {\n\n \"F99\" 5 }", "m.zqr:3: unknown key 'F99'"},
        {"toolbar 7 \"Bar\" {\n button 0 \"x\" }", "m.zqr:2: a button needs a command id"},
        {"menu 2 {\n popup \"&F\" { item \"&New\" } }", "m.zqr:2: expected the item's command id"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(pui::AddResourceText(c.text, "m.zqr", &err)) << c.text;
        EXPECT_EQ(err, c.error);
    }
    EXPECT_EQ(pui::FindMenu(1), nullptr); // nothing of a failed text is added
}

TEST_F(FrameTest, RouteGoesViewDocumentChildFrameApp) {
    Logger view(log, "view"), doc(log, "doc");
    Child* c = AddChild("One");
    // The child gets the addresses of two locals, and it is closed further down while both still
    // exist; the frame itself lives on in the fixture.
    c->SetView(&view);
    c->SetDocument(&doc);
    // Each of the later targets takes one command that the earlier ones lack.
    doc.OnCmd(32811, [&] { log.push_back("doc:32811"); });
    c->OnCmd(32812, [&] { log.push_back("child:32812"); });
    c->OnCmd(32810, [&] { log.push_back("child:32810"); }); // the view has it first
    frame.OnCmd(32813, [&] { log.push_back("frame:32813"); });
    // Frame and application both take 32813, and only the frame may log it, since the route stops
    // at the first target with a handler.
    app.OnCmd(32813, [&] { log.push_back("app:32813"); });
    app.OnCmd(32814, [&] { log.push_back("app:32814"); });
    // Drops the "One+" entry that adding the child wrote.
    log.clear();
    for (int id : {32810, 32811, 32812, 32813, 32814})
        EXPECT_TRUE(frame.RunCommand(id)) << id;
    EXPECT_EQ(log, (std::vector<std::string>{"view:32810", "doc:32811", "child:32812",
                                             "frame:32813", "app:32814"}));
    // With no child the route starts at the frame.
    EXPECT_TRUE(c->Close());
    log.clear();
    // The child, its view and its document all handled 32810, but none of them is on the route any
    // more, and neither the frame nor the application has it.
    EXPECT_FALSE(frame.RunCommand(32810));
    EXPECT_TRUE(frame.RunCommand(32813));
    EXPECT_EQ(log, (std::vector<std::string>{"frame:32813"}));
}

TEST_F(FrameTest, UpdateHandlersDecideAndUnhandledIsDisabled) {
    bool undoable = false;
    app.OnCmd(57643, [&] { log.push_back("undo"); });
    // The update handler sits on the frame while the command itself is handled by the application,
    // so the two need not share a target. It reads the flag by reference on every query, so
    // changing the flag is enough to change the state.
    frame.OnUpdateCmd(57643, [&](pui::CmdUI& ui) {
        ui.Enable(undoable);
        ui.SetText(undoable ? "&Undo Typing\tCtrl+Z" : "Can't Undo\tCtrl+Z");
    });
    // An empty handler is enough to make the command count as handled, and so enabled.
    app.OnCmd(32800, [] {});
    app.OnUpdateCmd(32800, [](pui::CmdUI& ui) { ui.SetCheck(1); });

    pui::CmdState s = frame.QueryCommand(57643);
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.text, "Can't Undo\tCtrl+Z");
    // A handler exists, yet the command is refused because its update handler disabled it.
    EXPECT_FALSE(frame.RunCommand(57643));
    EXPECT_FALSE(frame.PressAccelerator('Z', pui::kAccCtrl)); // the key obeys the handler too
    undoable = true;
    s = frame.QueryCommand(57643);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.text, "&Undo Typing\tCtrl+Z");
    EXPECT_TRUE(frame.PressAccelerator('Z', pui::kAccCtrl));
    // One entry only: the two attempts made while the command was disabled never reached the
    // handler.
    EXPECT_EQ(log, std::vector<std::string>{"undo"});

    s = frame.QueryCommand(32800);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.checked, 1);
    // The update handler set only the check mark, so the text is still the one from the menu.
    EXPECT_EQ(s.text, "Grid &lines\tShift+F5");

    s = frame.QueryCommand(32801); // in the menu, handled nowhere
    EXPECT_FALSE(s.enabled);
    EXPECT_FALSE(frame.RunCommand(32801));
    EXPECT_FALSE(frame.PressAccelerator('Q', pui::kAccCtrl | pui::kAccAlt));
}

TEST_F(FrameTest, ExplicitKeysAndToolBarButtonsRoute) {
    app.OnCmd(32831, [&] { log.push_back("F8"); });
    app.OnCmd(57600, [&] { log.push_back("new"); });
    EXPECT_TRUE(frame.PressAccelerator(0x77));
    // The modifiers must match exactly; F8 with Shift is not F8.
    EXPECT_FALSE(frame.PressAccelerator(0x77, pui::kAccShift));

    ASSERT_TRUE(frame.AddToolBar(59392));
    // Runs after the handlers are registered, so the button states read next reflect them.
    frame.UpdateToolBars();
    EXPECT_TRUE(frame.ToolButtonState(59392, 57600).enabled);
    EXPECT_FALSE(frame.ToolButtonState(59392, 57601).enabled); // no handler
    EXPECT_TRUE(frame.PressToolButton(59392, 57600));
    EXPECT_FALSE(frame.PressToolButton(59392, 57601));
    // Hiding works on the button alone: command 57600 still has its handler, but the hidden button
    // can't be pressed, so "new" is logged just once.
    frame.ShowToolButton(59392, 57600, false); // customised away
    EXPECT_FALSE(frame.PressToolButton(59392, 57600));
    EXPECT_EQ(log, (std::vector<std::string>{"F8", "new"}));
}

TEST_F(FrameTest, MenuSwapsWithTheActiveChildsKind) {
    EXPECT_EQ(frame.CurrentMenuId(), 500);
    EXPECT_EQ(frame.QueryCommand(57603).text, ""); // Save is not in menu 500
    Child* a = AddChild("Alpha", 503);
    Child* b = AddChild("Beta", 0); // no menu of its own: the frame's
    EXPECT_EQ(frame.ActiveChild(), b);
    EXPECT_EQ(frame.CurrentMenuId(), 500);
    // Beta became active when it was added, so this switches back to Alpha and brings in menu 503
    // with its keys.
    a->Activate();
    EXPECT_EQ(frame.CurrentMenuId(), 503);
    EXPECT_EQ(frame.QueryCommand(57603).text, "&Save\tCtrl+S");
    // The keys follow the menu: Ctrl+S only in 503, F8 only in 500.
    a->OnCmd(57603, [&] { log.push_back("save"); });
    app.OnCmd(32831, [&] { log.push_back("F8"); });
    EXPECT_TRUE(frame.PressAccelerator('S', pui::kAccCtrl));
    EXPECT_FALSE(frame.PressAccelerator(0x77));
    // The old child is told before the new one. Adding Alpha gives "Alpha+", adding Beta gives
    // "Alpha-" and "Beta+", activating Alpha gives "Beta-" and "Alpha+"; the F8 press adds
    // nothing.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Alpha+", "Alpha-", "Beta+", "Beta-", "Alpha+", "save"}));
    EXPECT_TRUE(a->Close());
    EXPECT_EQ(frame.ActiveChild(), b);
    EXPECT_TRUE(b->Close());
    EXPECT_EQ(frame.ActiveChild(), nullptr);
    EXPECT_EQ(frame.CurrentMenuId(), 500);
}

TEST_F(FrameTest, ChildrenTitlesAndRefusedClose) {
    Child* a = AddChild("Survey 1");
    a->SetCaption("Survey 1 - Questionnaire");
    EXPECT_EQ(a->TabTitle(), "Survey 1");
    EXPECT_EQ(a->Caption(), "Survey 1 - Questionnaire");
    EXPECT_EQ(a->GetText(), "Survey 1"); // the tab shows it
    // The window text follows the tab title while tabs are shown and the caption once they are
    // hidden.
    frame.ShowTabs(false);
    EXPECT_EQ(a->GetText(), "Survey 1 - Questionnaire");

    a->refuse = true;
    EXPECT_FALSE(a->Close());
    EXPECT_FALSE(frame.Close()); // the child refuses the frame's close too
    ASSERT_EQ(frame.Children().size(), 1u);
    a->refuse = false;
    // Closing the frame closes its children with it, so the child pointer must not be used after
    // this.
    EXPECT_TRUE(frame.Close());
    EXPECT_TRUE(frame.Children().empty());
}

TEST(FrameClose, FrameMayRefuse) {
    LoadMenus();
    // Has no children, so the refusal can come only from the frame's own OnClose.
    struct Refusing : pui::FrameWnd {
        bool refuse = true;
        bool OnClose() override { return !refuse; }
    } f;
    ASSERT_TRUE(f.Create(500, "x"));
    EXPECT_FALSE(f.Close());
    f.refuse = false;
    EXPECT_TRUE(f.Close());
}

TEST_F(FrameTest, StatusPanesToolBarAndDockState) {
    frame.SetPaneText(0, "Ready");
    // A lone 0xE9 byte is not valid UTF-8, so this catches a pane that loses such bytes on the way
    // in or out.
    frame.SetPaneText(3, "caf\xE9");
    EXPECT_EQ(frame.PaneText(0), "Ready");
    EXPECT_EQ(frame.PaneText(3), "caf\xE9");
    EXPECT_EQ(frame.PaneText(4), "");

    std::string dir = ::testing::TempDir() + "frame_state";
    // Removes what an earlier run saved, which could otherwise make the load below pass by itself.
    std::filesystem::remove_all(dir);
    pui::Settings s("Co", "App", dir);
    uitest::LoadTemplates();
    pui::Dialog tree(400);
    ASSERT_TRUE(tree.Create());
    ASSERT_TRUE(frame.AddToolBar(59392));
    ASSERT_TRUE(frame.AddDockBar(7, "Tiles", &tree, pui::kDockLeft | pui::kDockRight,
                                 pui::DockSide::Left, 180));
    frame.DockToolBar(59392, pui::DockSide::Right);
    frame.ShowToolButton(59392, 57601, false);
    frame.ShowDockBar(7, false);
    ASSERT_TRUE(frame.SaveBarState(s, "Menu60"));

    pui::FrameWnd other;
    ASSERT_TRUE(other.Create(500, "y"));
    pui::Dialog tree2(400);
    ASSERT_TRUE(tree2.Create());
    ASSERT_TRUE(other.AddToolBar(59392));
    // The bar starts on the right here although it was saved on the left, so finding it on the
    // left later proves that the load moved it.
    ASSERT_TRUE(other.AddDockBar(7, "Tiles", &tree2, pui::kDockLeft | pui::kDockRight,
                                 pui::DockSide::Right, 180));
    // A second settings object on the same folder, so the values have to come from what was
    // stored.
    pui::Settings reread("Co", "App", dir);
    other.LoadBarState(reread, "Menu60");
    EXPECT_TRUE(other.IsToolBarShown(59392));
    EXPECT_EQ(other.ToolBarSide(59392), pui::DockSide::Right);
    EXPECT_FALSE(other.IsToolButtonShown(59392, 57601));
    EXPECT_TRUE(other.IsToolButtonShown(59392, 57600));
    EXPECT_FALSE(other.IsDockBarShown(7));
    EXPECT_EQ(other.DockBarSide(7), pui::DockSide::Left);
}

TEST(RecentFiles, OrderMoveLimitAndPersistence) {
    pui::RecentFileList r(3);
    r.Add("/d/a.zq5");
    r.Add("/d/b.zq5");
    r.Add("/d/A.ZQ5"); // the same file in another case moves up, as typed now
    EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/d/A.ZQ5", "/d/b.zq5"}));
    r.Add("/d/c.zq5");
    // The limit is three: before this call the list is c, A, b, and adding e at the front pushes b
    // out.
    r.Add("/d/e.zq5");
    EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/d/e.zq5", "/d/c.zq5", "/d/A.ZQ5"}));

    std::string dir = ::testing::TempDir() + "frame_recent";
    std::filesystem::remove_all(dir);
    pui::Settings s("Co", "App", dir);
    // Plants an old third entry. Remove counts from 0, so Remove(2) drops the third path and
    // leaves two; Save must then clear File3 as well as write File1 and File2, or the old path
    // would come back on the next load.
    s.WriteString("Recent File List", "File3", "/old");
    r.Remove(2);
    ASSERT_TRUE(r.Save(s));
    pui::Settings again("Co", "App", dir);
    EXPECT_EQ(again.GetString("Recent File List", "File1"), "/d/e.zq5");
    EXPECT_EQ(again.GetString("Recent File List", "File2"), "/d/c.zq5");
    EXPECT_EQ(again.GetString("Recent File List", "File3", "none"), "none");
    pui::RecentFileList back(3);
    back.Load(again);
    EXPECT_EQ(back.Entries(), r.Entries());
}

TEST_F(FrameTest, RecentFilesInTheMenuOpenTheirPath) {
    pui::RecentFileList r(4);
    std::vector<std::string> opened;
    // Ids run upward from 57616, one for each entry with the newest first, so 57617 stands for the
    // second path even though the menu text declares only 57616.
    frame.SetRecentFiles(&r, 57616, [&](const std::string& p) { opened.push_back(p); });
    EXPECT_FALSE(frame.QueryCommand(57616).enabled); // the empty list's placeholder
    r.Add("/d/a.zq5");
    r.Add("/d/b&c.zq5");
    // The paths were added to the list alone; this call lets the frame bring its menu entries up
    // to date.
    frame.RecentFilesChanged();
    // The single ampersand marks the digit as the access key, and the one in the file name is
    // doubled so that it shows as a plain character.
    EXPECT_EQ(frame.QueryCommand(57616).text, "&1 /d/b&&c.zq5");
    EXPECT_EQ(frame.QueryCommand(57617).text, "&2 /d/a.zq5");
    EXPECT_FALSE(frame.QueryCommand(57618).enabled);
    EXPECT_TRUE(frame.RunCommand(57617));
    EXPECT_FALSE(frame.RunCommand(57618));
    EXPECT_EQ(opened, std::vector<std::string>{"/d/a.zq5"});
}

TEST(Placement, TextRoundTripAndRefusals) {
    pui::Placement p{2, 2, -1, -1, -8, -31, 40, 60, 1000, 700};
    EXPECT_EQ(pui::FormatPlacement(p), "2:2:-1:-1:-8:-31:40:60:1000:700");
    pui::Placement q;
    ASSERT_TRUE(pui::ParsePlacement("2:2:-1:-1:-8:-31:40:60:1000:700", q));
    EXPECT_EQ(pui::FormatPlacement(q), pui::FormatPlacement(p));
    // Exactly ten whole numbers are required. The texts fail for being empty, having too few
    // fields, a word as the tenth, eleven fields, or a last number too large for 32 bits.
    for (const char* bad :
         {"", "0:1:0:0:0:", "1:1:1:1:1:", "0:1:0:0:0:0:0:0:0", "0:1:0:0:0:0:0:0:0:x",
          "0:1:0:0:0:0:0:0:0:0:0", "0:1:0:0:0:0:0:0:0:99999999999"})
        EXPECT_FALSE(pui::ParsePlacement(bad, q)) << bad;
    EXPECT_TRUE(pui::ParsePlacement("0:1:0:0:0:0:0:0:9:9", q)); // 19 characters
}

TEST_F(FrameTest, PlacementOfFrameAndChild) {
    pui::Placement p;
    ASSERT_TRUE(pui::ParsePlacement("0:1:-1:-1:-1:-1:30:40:830:640", p));
    frame.SetPlacement(p);
    EXPECT_EQ(pui::FormatPlacement(frame.GetPlacement()), "0:1:-1:-1:-1:-1:30:40:830:640");
    ASSERT_TRUE(pui::ParsePlacement("0:3:-1:-1:-1:-1:30:40:830:640", p));
    frame.SetPlacement(p);
    // The rectangle is still the restored one, although the second field now asks for another show
    // state.
    EXPECT_EQ(pui::FormatPlacement(frame.GetPlacement()), "0:3:-1:-1:-1:-1:30:40:830:640");

    Child* c = AddChild("One");
    c->Maximize();
    // Minimising a maximised child must not forget that it was maximised: the flag in the
    // placement records it, and Restore goes back to the maximised state instead of the normal
    // one.
    c->Minimize();
    EXPECT_TRUE(c->IsMinimized());
    pui::Placement cp = c->GetPlacement();
    EXPECT_EQ(cp.showCmd, pui::Placement::kShowMinimized);
    EXPECT_EQ(cp.flags, pui::Placement::kRestoreToMaximized);
    c->Restore();
    EXPECT_TRUE(c->IsMaximized());
    ASSERT_TRUE(pui::ParsePlacement("0:1:-1:-1:-1:-1:10:20:310:220", p));
    c->SetPlacement(p);
    EXPECT_FALSE(c->IsMaximized());
    EXPECT_EQ(pui::FormatPlacement(c->GetPlacement()), "0:1:-1:-1:-1:-1:10:20:310:220");
}

TEST_F(FrameTest, PopupAnsweredByTheScript) {
    app.OnCmd(57600, [&] { log.push_back("new"); });
    const pui::MenuItem& file = pui::FindMenu(500)->items[0];
    {
        pui::testing::Script s;
        // Answers are used in the order they are queued: the first popup picks 57600, the second
        // is cancelled and returns 0.
        s.Popup(57600).Cancel(pui::RequestKind::Popup);
        EXPECT_EQ(frame.PopupMenu(file, 100, 100), 57600);
        EXPECT_EQ(frame.PopupMenu(file, 100, 100), 0);
        ASSERT_EQ(s.Shown().size(), 2u);
        EXPECT_EQ(s.Shown()[0].kind, pui::RequestKind::Popup);
        EXPECT_EQ(s.Shown()[0].buttons, std::vector<int>{57600}); // the only enabled item
        // The first 21 characters end just after the tab behind "&Open...", which shows that the
        // request's text lists disabled items too, one to a line, while its buttons hold the
        // enabled ids only.
        EXPECT_EQ(s.Shown()[0].text.substr(0, 21), "&New\tCtrl+N\n&Open...\t");
    }
    // Choosing an entry also runs its command, and the cancelled popup runs none.
    EXPECT_EQ(log, std::vector<std::string>{"new"});
}

} // namespace

namespace {

// Shown, the area's own activation signals join in; the route must agree.
TEST_F(FrameTest, ShownFrameKeepsItsActiveChild) {
    frame.Show();
    Child* a = AddChild("Alpha");
    Child* b = AddChild("Beta", 0);
    // Lets queued activation signals arrive before the check, so that one naming the wrong child
    // would be noticed.
    pui::ProcessEvents();
    EXPECT_EQ(frame.ActiveChild(), b);
    a->Activate();
    pui::ProcessEvents();
    EXPECT_EQ(frame.ActiveChild(), a);
    EXPECT_EQ(frame.CurrentMenuId(), 503);
    EXPECT_TRUE(a->Close());
    pui::ProcessEvents();
    EXPECT_EQ(frame.ActiveChild(), b);
    EXPECT_EQ(frame.CurrentMenuId(), 500);
    EXPECT_TRUE(frame.Close());
    pui::ProcessEvents();
}

} // namespace
