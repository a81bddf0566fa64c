// The commands of the frame's menus and popups in the states a user meets
// them: no document, a questionnaire (with a tile selected and none), a
// report, a web questionnaire and answer entry, and the object tree's popup
// on the entries a user selects in it; and the commands that reach
// the spell check, its options, page setup, the zoom popup, the web site
// and the tile view modes, run as the user runs them.
#include "../answers/entry_fixture.h"

#include "answers_ui/dent_split.h"
#include "app/objtree.h"
#include "app/zoom_dlg.h"
#include "appstate/objkind.h"
#include "project/docview.h"
#include "project/projhist.h"
#include "spell/lexwarden.h"
#include "tiles/tile_select.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The states of the audit.
enum : unsigned {
    kNoDoc = 1,  // every document window closed
    kQstnr = 2,  // the questionnaire active, no tile selected
    kTile = 4,   // the questionnaire active, a tile selected
    kReport = 8, // the custom report active
    kEntry = 16, // answer entry open
    kWeb = 32,   // a paged web survey active, no tile selected
    kAnyDoc = kQstnr | kTile | kReport | kWeb,
    kQuestionnaires = kQstnr | kTile | kWeb,
    kAlways = kNoDoc | kAnyDoc | kEntry,
    // The object tree's popup, on what is selected in the tree:
    kScales = 64,         // the scales folder
    kScale = 128,         // a scale of the user's that no question uses
    kUsedBuiltIn = 256,   // the built-in scale the questions use, its reminders unseen
    kSeenBuiltIn = 512,   // the same once the user saw why it cannot be edited
    kQstnrs = 1024,       // the questionnaires folder
    kOnlyQstnr = 2048,    // the project's only questionnaire
    kQuestion = 4096,     // a question of the answer database
    kTwoKinds = 8192,     // a scale and a text style together
    kScaleCopied = 16384, // the scale of the user's, a scale on the clipboard
    kTree = kScales | kScale | kUsedBuiltIn | kSeenBuiltIn | kQstnrs | kOnlyQstnr | kQuestion |
            kTwoKinds | kScaleCopied,
    kStateCount = 15,
};
const char* const kStateNames[kStateCount] = {"no document",
                                              "questionnaire",
                                              "tile selected",
                                              "report",
                                              "answer entry",
                                              "paged web survey",
                                              "scales folder",
                                              "a scale",
                                              "a used built-in scale",
                                              "a built-in scale whose reminders were seen",
                                              "questionnaires folder",
                                              "the only questionnaire",
                                              "a question",
                                              "a scale and a text style",
                                              "a scale with a scale copied"};

// The menus of each state: the frame's menu bar and the popups it shows.
std::vector<int> MenusOf(unsigned state) {
    switch (state) {
    case kNoDoc:
        return {200};
    case kReport:
        return {204, 212, 213};
    case kEntry:
        return {205, 212};
    default:
        if (state & kTree) return {206};
        return {203, 211, 212};
    }
}

void Collect(const std::vector<pui::MenuItem>& items, std::set<int>& out) {
    for (const pui::MenuItem& it : items) {
        if (it.kind == pui::MenuItem::Kind::Popup) Collect(it.items, out);
        if (it.kind == pui::MenuItem::Kind::Command) out.insert(it.id);
    }
}

struct CMD_STATES {
    int id;
    unsigned on; // the states in which it is enabled
};

// Where the frame's own commands and those this audit was made for are
// enabled. A state whose menus lack the command is not checked.
constexpr CMD_STATES kStates[] = {
    {57605, kAnyDoc},                     // File > Page Setup: as Document > Properties
    {32857, kAnyDoc},                     // Document > Properties
    {32975, kAnyDoc | kEntry},            // Resize View: a current document
    {32982, kAnyDoc | kEntry},            // Zoom > Close-up
    {32987, kAnyDoc | kEntry},            // Zoom > Custom
    {33125, kAlways},                     // Help > Web Site
    {32955, kQuestionnaires | kEntry},    // Tools > Spell Check
    {33032, kAlways & ~unsigned(kEntry)}, // Tools > Spelling Options (not in answer entry)
    {32979, kAnyDoc},                     // Edit > Inline Question (Figure) Tiles
    {32980, kAnyDoc},                     // Edit > Page Graphic Tiles (web: until reminder 128)
    {32885, kTile | kWeb},                // Insert > Breaks: one tile, or a paged survey
    {33104, kWeb},                        // Document > Edit Page List: a paged survey
    {32911, kAlways & ~unsigned(kEntry)}, // Tools > Options
    {32954, kAlways & ~unsigned(kEntry)}, // Tools > File History
    {32869, kAlways & ~unsigned(kEntry)}, // Document > Open Document
    {33042, kAlways & ~unsigned(kEntry)}, // Tools > Make PIN File
    {32831, kAlways & ~unsigned(kEntry)}, // Database > Answer Entry
    {32970, kAlways},                     // View > Object Tree
    {59393, kAlways},                     // View > Status Bar
    {57667, kAlways},                     // Help > Zentriq Help
    {32902, kAlways & ~unsigned(kEntry)}, // Edit > Lock Changes > Questionnaires
    {32933, kTile},                       // Insert > Question: an insertion point
    {32867, kAnyDoc},                     // Document > Delete Document
    // The object tree's popup. A refusal that a reminder explains leaves the
    // command enabled until the user has seen the reminder once.
    {32963, kScales | kScale | kUsedBuiltIn | kQstnrs | kOnlyQstnr | kScaleCopied}, // Insert New
    {32964, kScale | kUsedBuiltIn | kSeenBuiltIn | kOnlyQstnr | kScaleCopied},      // Add Copy
    {32965, kScale | kUsedBuiltIn | kOnlyQstnr | kScaleCopied},                     // Edit
    // Delete: not what is in use; the only questionnaire until its reminder.
    {32966, kScale | kOnlyQstnr | kQuestion | kScaleCopied},
    {33073, kScale | kScaleCopied},                               // Cut
    {33074, kScale | kUsedBuiltIn | kSeenBuiltIn | kScaleCopied}, // Copy
    {33075, kScaleCopied},                                        // Paste: scales before a scale
};

// Commands no state of the audit enables, and why: each needs more than the
// states give (clipboard contents, an undo step, answers, a second
// questionnaire ...).
const std::map<int, const char*> kNeedsMore = {
    {57643, "Undo: a step to undo"},
    {57644, "Redo: a step undone"},
    {57637, "Paste: something on the clipboard"},
    {33102, "Paste Same Questions: questions on the clipboard"},
    {32886, "Anchor Graphic: a page graphic selected"},
    {33097, "Split Grid: a grid tile selected"},
    {32797, "Print with Data (answer entry): a saved form to print"},
    {33071, "New Form Questionnaire (answer entry): a second questionnaire"},
};

class CommandAudit : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        Build({single, written});
        userScale = AddScale(false, false);
        // For the object tree, as the editors note what they changed.
        List()->changedKinds |= OBJ_SCALE | OBJ_QST;
    }
    // Opens document doc's window and lets its view show the document once.
    void Open(int doc) {
        Frame()->Move(pui::Rect{0, 0, 1400, 1000});
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, doc);
        for (CChildFrame* f : DocFrames())
            if (f->DocIndex() == doc) pui::SaveWindowPng(*f, root + "/view.png");
    }
    // Puts the program in the state.
    void Enter(unsigned state) {
        Script s;
        switch (state) {
        case kNoDoc:
            for (CChildFrame* f : DocFrames())
                f->Close();
            break;
        case kQstnr:
        case kTile:
            Open(1);
            Doc_SetViewModeCmd(Doc(), DOC_VIEW_INLINE);
            Tile_ClearSel(Doc()->body, 1);
            if (state == kTile) Tile_Select(Doc()->body, 1, 0, 1);
            break;
        case kReport:
            Open(4);
            break;
        case kEntry:
            Open(1);
            Frame()->Move(pui::Rect{0, 0, 1400, 1000});
            ASSERT_TRUE(Frame()->RunCommand(32831));
            ASSERT_NE(AnsEnt_Frame(), nullptr);
            break;
        case kWeb:
            Paged({{1}, {2}});
            Open(1);
            Doc_SetViewModeCmd(Doc(), DOC_VIEW_INLINE);
            Tile_ClearSel(Doc()->body, 1);
            break;
        case kSeenBuiltIn:
            reminders_ = App_GetOptions()->remindersShown;
            App_GetOptions()->remindersShown |= 16 | 32; // built-in, first built-in
            ASSERT_TRUE(SelectInTree(state));
            break;
        case kScaleCopied:
            ASSERT_TRUE(SelectInTree(state));
            ASSERT_TRUE(Frame()->RunCommand(57634)); // Edit > Copy of the tree's scale
            break;
        default:
            ASSERT_TRUE(SelectInTree(state)) << state;
            break;
        }
        EXPECT_TRUE(s.Shown().empty()) << s.Last().Describe();
    }
    void Leave(unsigned state) {
        if (state == kSeenBuiltIn) App_GetOptions()->remindersShown = reminders_;
        if (state == kScaleCopied) pui::ClipboardClear();
        if (state != kEntry) return;
        Script s;
        if (CDEntSplit* f = AnsEnt_Frame()) f->Close();
    }

    // The tree's entry of object n of the folder (0: the folder itself).
    pui::TreeCtl::Item TreeItem(int folder, uint32_t kind, int n) {
        pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        pui::TreeCtl::Item item = ObjTree_GetState()->folder[folder];
        if (!n || !item) return item;
        pui::TreeCtl::Item c = tree->GetChildItem(item);
        while (c && uint32_t(tree->GetItemData(c)) != ObjTree_MakeItemData(kind, n))
            c = tree->GetNextSibling(c);
        return c;
    }
    // Selects the tree's entries of the state as the user does; false when
    // one is not there.
    bool SelectInTree(unsigned state) {
        Open(1);
        ObjTree_RefreshNow();
        pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        if (!tree) return false;
        const int builtIn = written, mine = userScale; // a written scale of the three built-ins
        std::vector<pui::TreeCtl::Item> items;
        switch (state) {
        case kScales:
            items = {TreeItem(OTF_SCALES, OBJ_SCALE, 0)};
            break;
        case kScale:
        case kScaleCopied:
            items = {TreeItem(OTF_SCALES, OBJ_SCALE, mine)};
            break;
        case kUsedBuiltIn:
        case kSeenBuiltIn:
            items = {TreeItem(OTF_SCALES, OBJ_SCALE, builtIn)};
            break;
        case kQstnrs:
            items = {TreeItem(OTF_QSTNRS, OBJ_DOCS, 0)};
            break;
        case kOnlyQstnr:
            items = {TreeItem(OTF_QSTNRS, OBJ_DOCS, 1)};
            break;
        case kQuestion:
            items = {TreeItem(OTF_DB_QST, OBJ_QST, 1)};
            break;
        case kTwoKinds:
            items = {TreeItem(OTF_SCALES, OBJ_SCALE, mine), TreeItem(OTF_TXSTY, OBJ_TXSTY, 1)};
            break;
        }
        if (items.empty() || std::count(items.begin(), items.end(), pui::TreeCtl::Item(0)))
            return false;
        return items.size() == 1 ? tree->ChooseItem(items[0]) : tree->ChooseItems(items);
    }
    // The commands the tree's popup enables on its selection, as the user
    // right-clicks it.
    std::set<int> TreePopupEnabled() {
        pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        Script s;
        s.Cancel(pui::RequestKind::Popup);
        tree->RightClickItem(tree->GetSelection());
        if (s.Shown().empty() || s.Last().kind != pui::RequestKind::Popup) return {};
        return {s.Last().buttons.begin(), s.Last().buttons.end()};
    }

    int userScale = 0;
    uint32_t reminders_ = 0;
};

TEST_F(CommandAudit, EveryMenuCommandIsEnabledWhereItsStateAllows) {
    std::map<int, unsigned> enabledIn, offeredIn;
    for (int bit = 0; bit < int(kStateCount); ++bit) {
        const unsigned state = 1u << bit;
        Enter(state);
        ASSERT_FALSE(HasFatalFailure()) << kStateNames[bit];
        std::set<int> ids;
        for (int menu : MenusOf(state))
            if (const pui::MenuResource* m = pui::FindMenu(menu)) Collect(m->items, ids);
        // The tool bar, which answer entry hides.
        if (const pui::ToolBarResource* bar = pui::FindToolBar(59392);
            bar && state != kEntry && !(state & kTree))
            for (const pui::ToolBarButton& b : bar->buttons)
                if (b.id) ids.insert(b.id);
        const std::set<int> popup = state & kTree ? TreePopupEnabled() : std::set<int>();
        for (int id : ids) {
            offeredIn[id] |= state;
            if (state & kTree ? popup.count(id) != 0 : Frame()->QueryCommand(id).enabled)
                enabledIn[id] |= state;
        }
        Leave(state);
    }
    for (const CMD_STATES& c : kStates)
        for (int bit = 0; bit < int(kStateCount); ++bit) {
            const unsigned state = 1u << bit;
            const auto offered = offeredIn.find(c.id);
            if (offered == offeredIn.end() || !(offered->second & state)) continue;
            EXPECT_EQ((enabledIn[c.id] & state) != 0, (c.on & state) != 0)
                << "command " << c.id << " with " << kStateNames[bit];
        }
    for (const auto& [id, states] : offeredIn) {
        const bool never = enabledIn[id] == 0;
        const bool listed = kNeedsMore.count(id) != 0;
        EXPECT_EQ(never, listed) << "command " << id
                                 << (never ? " is enabled in no state" : " is listed but enabled");
    }
}

// ---- the commands, run ----

struct CommandRunTest : CommandAudit {};

TEST_F(CommandRunTest, SpellCheckCorrectsTheQuestionnaireInOneUndoStep) {
    Qst_SetText(Qst_Get(Store(), 1), "Have you recieved the parcel?", 0);
    Ent_SetLexiconFolder(ZQ_LEXICON);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    Enter(kQstnr);
    Script s;
    std::string word, caption;
    s.Dialog(1397, [&](pui::TopWnd& w) {
        caption = w.GetText();
        word = w.AsDialog()->GetItemText(4302);
        w.AsDialog()->Item(4303).SetText("received");
        w.Press(4307);
    });
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(32955));
    EXPECT_EQ(caption, "Spell Check");
    EXPECT_EQ(word, "recieved");
    EXPECT_STREQ(Qst_GetText(Qst_Get(Store(), 1), 0, 1), "Have you received the parcel?");
    EXPECT_EQ(s.Last().text, "The spell check is complete.");
    EXPECT_TRUE(Proj_IsChanged(0));
    Undo_Undo(Undo_GetStack());
    EXPECT_STREQ(Qst_GetText(Qst_Get(Store(), 1), 0, 1), "Have you recieved the parcel?");
    Ent_SetLexiconFolder("");
}

TEST_F(CommandRunTest, SpellingOptionsAreKeptAndUsed) {
    Script s;
    s.Dialog(1394, [](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        // The defaults: addresses skipped, doubled words flagged, no lists.
        EXPECT_EQ(d.IsItemChecked(4311), 1);
        EXPECT_EQ(d.IsItemChecked(4312), 1);
        EXPECT_EQ(d.IsItemChecked(4315), 0);
        EXPECT_EQ(d.IsItemChecked(4320), 0);
        EXPECT_TRUE(d.Item(4312).Click());
        EXPECT_TRUE(d.Item(4320).Click());
        EXPECT_TRUE(d.Item(4332).Type("/tmp/words.dic"));
        EXPECT_TRUE(d.Item(4336).Choose(2));
        w.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Frame()->RunCommand(33032));
    const APP_OPTIONS* o = App_GetOptions();
    EXPECT_EQ(o->spellOptions, LW_OPT_DEFAULTS & ~0x8000u);
    EXPECT_EQ(o->spellLex, LW_LEX_A);
    EXPECT_STREQ(o->userDicts[1], "/tmp/words.dic");
    EXPECT_EQ(o->spellAddToDict, 2);
    EXPECT_EQ(App_GetSettings().GetInt("Spelling", "Options"), int(LW_OPT_DEFAULTS & ~0x8000u));
    EXPECT_EQ(App_GetSettings().GetString("Spelling", "Dict2"), "/tmp/words.dic");
}

TEST_F(CommandRunTest, WebSitePageSetupAndResizeViewReachTheirOperations) {
    static std::string opened;
    opened.clear();
    env.openHelpPage = [](const std::string& url) {
        opened = url;
        return true;
    };
    App_SetEnv(&env);
    Enter(kQstnr);
    Script s;
    EXPECT_TRUE(Frame()->RunCommand(33125));
    EXPECT_EQ(opened.rfind("https://", 0), 0u) << opened;
    // Page Setup: the document's page and printer settings.
    std::string sheet;
    s.Sheet([&](pui::PropertySheet& w) {
        sheet = w.GetText();
        w.Press(pui::kIdCancel);
    });
    EXPECT_TRUE(Frame()->RunCommand(57605));
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].kind, pui::RequestKind::Sheet);
    // Resize View: the zoom popup; Full-size is zoom step 2.
    s.Popup(32983);
    EXPECT_TRUE(Frame()->RunCommand(32975));
    EXPECT_EQ(s.Last().kind, pui::RequestKind::Popup);
    EXPECT_EQ(Doc()->zoom, 2);
}

TEST_F(CommandRunTest, TileViewModesAndTheWebReminder) {
    Enter(kQstnr);
    Script s;
    EXPECT_TRUE(Frame()->RunCommand(32980));
    EXPECT_EQ(Doc()->viewMode, DOC_VIEW_PAGE_GRAPHICS);
    EXPECT_EQ(Frame()->QueryCommand(32980).checked, 1);
    EXPECT_TRUE(Frame()->RunCommand(32979));
    EXPECT_EQ(Doc()->viewMode, DOC_VIEW_INLINE);
    EXPECT_EQ(Frame()->QueryCommand(32979).checked, 1);
    // A web questionnaire has no page graphics: said once, then disabled.
    ASSERT_EQ(Doc_NewWebSettings(Doc()), 0);
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(32980));
    EXPECT_EQ(s.Last().text,
              "Web questionnaires do not have page objects.  HTML requires that all graphics be "
              "in-line.");
    EXPECT_EQ(Doc()->viewMode, DOC_VIEW_INLINE);
    EXPECT_FALSE(Frame()->QueryCommand(32980).enabled);
    // The automatic reports keep their one view.
    Open(2);
    EXPECT_FALSE(Frame()->QueryCommand(32979).enabled);
    EXPECT_FALSE(Frame()->QueryCommand(32980).enabled);
}

} // namespace

namespace {

// Designs locked after a publish keep Document > Properties off: the
// Diskvane publish of a paper questionnaire says how to unlock them, and
// that command turns Properties on again.
TEST_F(CommandRunTest, ADiskvanePublishOfALockedPaperQuestionnaireSaysHowToUnlock) {
    Enter(kQstnr);
    Proj_SetLock(Proj_Access(Proj_Get()), 1, 1);
    EXPECT_FALSE(Frame()->QueryCommand(32857).enabled);
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Frame()->RunCommand(32861));
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_NE(s.Last().text.find("unlock them first with Edit | Lock Changes | Questionnaires"),
                  std::string::npos)
            << s.Last().text;
    }
    {
        Script s;
        EXPECT_TRUE(Frame()->RunCommand(32902));
        for (const auto& r : s.Shown())
            ADD_FAILURE() << r.Describe();
    }
    EXPECT_TRUE(Frame()->QueryCommand(32857).enabled);
    // Unlocked, the message is the plain one.
    Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(32861));
    EXPECT_EQ(s.Last().text.find("locked"), std::string::npos) << s.Last().text;
}

} // namespace

namespace {

// File Open offers the tagged survey files it opens as projects.
TEST_F(CommandRunTest, FileOpenOffersTheTaggedFormat) {
    Enter(kQstnr);
    Script s;
    s.MsgBox(pui::kIdNo); // no save first
    s.Cancel(pui::RequestKind::OpenFile);
    EXPECT_TRUE(Frame()->RunCommand(32947));
    std::string filter;
    for (const auto& r : s.Shown())
        if (r.kind == pui::RequestKind::OpenFile) filter = r.text;
    EXPECT_NE(filter.find("Pollmark 3.0 (.pm3)|*.pm3|"), std::string::npos) << filter;
    EXPECT_NE(filter.find("Pollmark 2.0 (.pml)|*.pml|"), std::string::npos) << filter;
}

} // namespace
