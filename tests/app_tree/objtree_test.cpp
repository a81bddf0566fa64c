/*
 * Tests the project tree: which entries it lists, which image marks their use, and how choosing,
 * commands, double clicks and drops act on the project. The tree follows the project on request: a
 * list changes, its kind is marked in changedKinds, and Refresh updates the marked folders and
 * clears the bits. Use marks have a stale flag of their own, set when a selection changes. Helpers
 * append scales, questions and tiles and return 1-based numbers, while entries come back in
 * 0-based vectors, hence the n - 1 indexes. The fixture's frame records commands the tree sends
 * it.
 */
#include "answers/formsel.h"
#include "app/objtree.h"
#include "project/docview.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tests/support/held_file.h"
#include "tiles/txsty.h"
#include "tree_fixture.h"

#include <cstring>
#include <functional>
#include <vector>

using pui::testing::Script;
using Node = pui::TreeCtl::Item;

// The scale editor's dialogs: a scale of check boxes, a number scale.
constexpr int kDlgScaleBoxes = 1185;
constexpr int kDlgScaleNumbers = 1188;

namespace {

struct ObjTreeTest : TreeAppTest {
    void SetUp() override {
        TreeAppTest::SetUp();
        // The menu has to be registered under 9950 before the frame is created with that number.
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("menu 9950 { popup \"&File\" { item 57665 \"E&xit\" } }",
                                         "objtree_test", &err))
            << err;
        ASSERT_TRUE(frame.Create(9950, "Zentriq"));
        frame.OnCmd(FRAME_CMD_MODIFY, [this] { frameCmds.push_back(FRAME_CMD_MODIFY); });
        frame.OnCmd(FRAME_CMD_INSERT_QSTNR,
                    [this] { frameCmds.push_back(FRAME_CMD_INSERT_QSTNR); });
        // The editors of the kinds and what the edit operations call.
        UseProgramTables();
        App_GetOptions()->remindersShown = 0;
        ASSERT_NE(ObjTree_Create(&frame), nullptr);
        tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        ASSERT_NE(tree, nullptr);
        tree->Show(true);
    }
    void TearDown() override {
        // A test may have pointed viewWnd at the frame, which is about to close, so the views are
        // detached first. The tree goes before its frame for the same reason: it was created on
        // it.
        for (int n = 1; n <= List()->count; ++n)
            Proj_GetDoc(List(), n)->viewWnd = nullptr;
        ObjTree_Destroy();
        pui::ClipboardClear();
        frame.Close();
        TreeAppTest::TearDown();
    }
    void Refresh() { ObjTree_Refresh(List(), tree, 0); }
    // Read from the state on each call, since a project reset rebuilds the tree and gives the
    // folders new entries.
    Node Folder(int f) { return ObjTree_GetState()->folder[f]; }
    std::vector<Node> Children(Node parent) {
        std::vector<Node> v;
        for (Node c = tree->GetChildItem(parent); c; c = tree->GetNextSibling(c))
            v.push_back(c);
        return v;
    }
    std::vector<std::string> Texts(Node parent) {
        std::vector<std::string> v;
        for (Node c : Children(parent))
            v.push_back(tree->GetItemText(c));
        return v;
    }
    DOCUMENT* Doc(int n) { return Proj_GetDoc(List(), n); }
    SCALE_LIST* Scales() { return static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]); }
    int FirstReport() {
        // Starting from 0 makes Proj_NextDoc find the first report and put its number in n; 0 is
        // returned when there is none.
        int n = 0;
        return Proj_NextDoc(List(), &n, DOC_RPT) ? n : 0;
    }
    // Appends a number scale of the name, limits 1 to 10; its number.
    int AddScale(const char* name) {
        SCALE_RCD r{};
        Scale_InitRecord(&r, SC_NUMBERS, 0);
        r.mu.Initialize(App_GetUtil());
        Scale_SetName(&r, name);
        r.numMin = 1;
        r.numMax = 10;
        // An appended scale is last, so the new count is its number; 0 means the append failed.
        // The tree is not told here: callers mark OBJ_SCALE themselves.
        return Scale_AppendRecord(Scales(), &r) ? Scales()->count : 0;
    }
    // Appends a question with the scale to the store; its number.
    int AddQst(const char* text, int scale) {
        QST_RCD r;
        Qst_Init(&r);
        Qst_SetText(&r, text, 0);
        r.scale = int16_t(scale);
        return Qst_Insert(Qst_ProjectStore(), &r, 0, 1);
    }
    // Appends a tile of the kind to document doc's body (a page graphic to
    // its page tiles), after edit has set what it refers to; its number.
    int AddTile(int doc, int kind, const std::function<void(TILE_REF&)>& edit = {}) {
        DOCUMENT* d = Doc(doc);
        // Made for body tiles too, because Tile_Insert below is given the page list whichever list
        // receives the tile.
        if (!d->pageGraphics) Tile_NewList(&d->pageGraphics, TILE_LIST_PAGE_GRAPHICS);
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, Qst_ProjectStore());
        if (!r.owned) {
            ADD_FAILURE() << "no tile of kind " << kind;
            return 0;
        }
        if (edit) edit(r);
        TILE_LIST* list = kind == TILE_KIND_PAGE_GRAPHIC ? d->pageGraphics : d->body;
        Tile_Insert(list, &r, list->count + 1, 0, d->pageGraphics, doc, 1, 1);
        return list->count;
    }
    // Makes document doc the active one, editing its body, with just these
    // body tiles selected (none: no selection).
    void SelectInDoc(int doc, std::vector<int> tiles) {
        DOCUMENT* d = Doc(doc);
        d->viewMode = DOC_VIEW_INLINE;
        List()->activeDoc = int16_t(doc);
        Tile_ClearSel(d->body, doc);
        for (int n : tiles)
            Tile_Select(d->body, n, 0, doc);
        // Selecting marks no kind as changed, so the use marks are flagged stale for the next
        // Refresh to redo them.
        ObjTree_MarkStale(List());
    }
    pui::FrameWnd frame;
    pui::TreeCtl* tree = nullptr;
    std::vector<int> frameCmds;
};

TEST_F(ObjTreeTest, NewProjectShowsTheFoldersInOrderAndEmptyUntilTheFirstRefresh) {
    Node root = tree->GetChildItem(pui::TreeCtl::kRoot);
    EXPECT_EQ(tree->GetItemText(root), "Survey Project Components");
    EXPECT_EQ(tree->GetItemImage(root), 3);
    EXPECT_EQ(Texts(root), (std::vector<std::string>{"Questionnaires", "Reports",
                                                     "Database Questions", "Components"}));
    EXPECT_EQ(
        Texts(Children(root)[3]),
        (std::vector<std::string>{"Scales", "Form Filters", "Crosstab Banners", "Question Groups",
                                  "Rescales", "Graph Fill Colors", "Text Styles"}));
    // Indexed by folder number. Questionnaires and reports share 0x1 because both are documents;
    // Components has 0 because it holds folders, not objects.
    const uint32_t kinds[] = {0x1, 0x1, 0x4, 0, 0x8, 0x80, 0x40, 0x400, 0x100, 0x40000, 0x2};
    for (int f = 0; f < OTF_COUNT; ++f) {
        EXPECT_EQ(uint32_t(tree->GetItemData(Folder(f))), kinds[f]) << f;
        EXPECT_EQ(tree->GetItemImage(Folder(f)), 0);
        if (f != OTF_COMPONENTS) {
            EXPECT_TRUE(Children(Folder(f)).empty());
        }
    }
    // All 20 kind bits are set in a new project, so the first Refresh fills the whole tree.
    EXPECT_EQ(List()->changedKinds, 0xFFFFFu);

    Refresh();
    EXPECT_EQ(List()->changedKinds, 0u);
    EXPECT_EQ(tree->GetItemText(root), "Project: Untitled");
    std::vector<std::string> q = Texts(Folder(OTF_QSTNRS));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].rfind("1: ", 0), 0u);
    EXPECT_EQ(uint32_t(tree->GetItemData(Children(Folder(OTF_QSTNRS))[0])),
              ObjTree_MakeItemData(OBJ_DOCS, 1));
    EXPECT_FALSE(Texts(Folder(OTF_REPORTS)).empty());
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    std::vector<Node> sc = Children(Folder(OTF_SCALES));
    ASSERT_EQ(int(sc.size()), scales->count);
    EXPECT_EQ(uint32_t(tree->GetItemData(sc[2])), ObjTree_MakeItemData(OBJ_SCALE, 3));
    EXPECT_EQ(tree->GetItemImage(sc[2]), 2); // nothing refers to it
    auto* styles = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    EXPECT_EQ(int(Children(Folder(OTF_TXSTY)).size()), styles->count);

    // The title shows the first path, not the held file's. root is qualified because the local
    // Node of that name hides the fixture's string.
    Fixture_HoldProjectFile("/tmp/survey.zq5", TreeAppTest::root + "/held.zq5");
    // Marking documents alone is enough for the root's text to be read again.
    List()->changedKinds = OBJ_DOCS;
    Refresh();
    EXPECT_EQ(tree->GetItemText(root), "Project: /tmp/survey.zq5");
}

TEST_F(ObjTreeTest, InsertingAndDeletingItemsReusesTheEntries) {
    DOC_LIST* l = List();
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    for (const char* name : {"Own A", "Own B", "Own C"}) {
        SCALE_RCD r{};
        Scale_InitRecord(&r, SC_NUMBERS, 0);
        r.mu.Initialize(App_GetUtil());
        Scale_SetName(&r, name);
        ASSERT_GT(Scale_AppendRecord(scales, &r), 0);
    }
    Refresh();
    std::vector<Node> before = Children(Folder(OTF_SCALES));
    ASSERT_EQ(int(before.size()), scales->count);
    // The last of the three goes: the others keep their entries.
    Scale_Delete(scales, scales->count);
    ObjTree_MarkKindsChanged(l, OBJ_SCALE);
    Refresh();
    std::vector<Node> after = Children(Folder(OTF_SCALES));
    ASSERT_EQ(after.size(), before.size() - 1);
    // Compares entry handles, not texts, so an entry that was removed and added again would fail.
    // before is one longer, so std::equal stays within both.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin()));

    // A new questionnaire is added last; renaming the first changes only its text.
    Node first = Children(Folder(OTF_QSTNRS))[0];
    int n = DocList_AddNewDoc(l, DOC_QSTNR, "Follow-up", 0);
    ASSERT_GT(n, 0);
    DOCUMENT* d1 = Proj_GetDoc(l, 1);
    l->util->ShoStrCpy(&d1->name, "Renamed");
    ObjTree_MarkKindsChanged(l, OBJ_DOCS);
    Refresh();
    std::vector<Node> q = Children(Folder(OTF_QSTNRS));
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0], first);
    EXPECT_EQ(tree->GetItemText(q[0]), "1: Renamed");
    // The number is that of the document list, which also holds the reports, so n need not be 2.
    EXPECT_EQ(tree->GetItemText(q[1]), std::to_string(n) + ": Follow-up");

    // Kinds not marked changed are left alone: a scale renamed behind the
    // tree's back keeps its old text until scales are marked.
    std::vector<Node> sc = Children(Folder(OTF_SCALES));
    std::string was = tree->GetItemText(sc.back());
    Scale_SetName(Scale_GetRecord(scales, scales->count), "Quietly renamed");
    ObjTree_MarkKindsChanged(l, OBJ_DOCS);
    Refresh();
    EXPECT_EQ(tree->GetItemText(Children(Folder(OTF_SCALES)).back()), was);
    ObjTree_MarkKindsChanged(l, OBJ_SCALE);
    Refresh();
    EXPECT_NE(tree->GetItemText(Children(Folder(OTF_SCALES)).back()), was);
}

// The images in these tests: 2 for an object nothing refers to, 4 for one in use, 6 for one that
// the active document's selection uses. This test takes the scale through 2, 4, 6 and back to 4.
TEST_F(ObjTreeTest, MarksShowUseAndUseByTheSelection) {
    DOC_LIST* l = List();
    const int scale = AddScale("Own");
    ObjTree_MarkKindsChanged(l, OBJ_SCALE);
    Refresh();
    Node sc = Children(Folder(OTF_SCALES))[size_t(scale - 1)];
    EXPECT_EQ(tree->GetItemImage(sc), 2); // nothing refers to it yet
    // A question tile of questionnaire 1 asks a question that takes the scale.
    const int q = AddQst("How many?", scale);
    ASSERT_GT(q, 0);
    const int tile = AddTile(1, TILE_KIND_QST, [&](TILE_REF& r) { Tile_SetQstNum(&r, q); });
    SelectInDoc(1, {});
    ObjTree_MarkKindsChanged(l, OBJ_QST);
    Refresh();
    EXPECT_EQ(tree->GetItemImage(sc), 4);
    // Finds the entry by its data, not its position; -1 means that the question is not listed,
    // which fails the comparisons below.
    auto qstImage = [&] {
        for (Node it : Children(Folder(OTF_DB_QST)))
            if (uint32_t(tree->GetItemData(it)) == ObjTree_MakeItemData(OBJ_QST, q))
                return tree->GetItemImage(it);
        return -1;
    };
    EXPECT_EQ(qstImage(), 4);
    // Selected, the tile marks its question and, through it, the scale.
    SelectInDoc(1, {tile});
    Refresh();
    EXPECT_EQ(tree->GetItemImage(sc), 6);
    EXPECT_EQ(qstImage(), 6);
    // Use by the selection shows only for what is in use at all.
    std::vector<uint8_t> none(sizeof ObjTree_GetState()->scales, 0);
    // The zeroed table has the size of the state's scales field and is passed in its place, so the
    // state's own table stays as it is while the tile is still selected.
    ObjTree_MarkItem(l, tree, sc, none.data());
    EXPECT_EQ(tree->GetItemImage(sc), 2);
    SelectInDoc(1, {});
    Refresh();
    EXPECT_EQ(tree->GetItemImage(sc), 4);
    EXPECT_EQ(qstImage(), 4);
    EXPECT_FALSE(ObjTree_GetState()->flags & OBJTREE_MARKS_STALE);
}

TEST_F(ObjTreeTest, RescalesAndFillSetsListTheirObjectsThenTheEntryForAddingOne) {
    Refresh();
    EXPECT_EQ(Texts(Folder(OTF_RESCALES)), (std::vector<std::string>{"Add New Rescale"}));
    std::vector<Node> f = Children(Folder(OTF_FILL_SETS));
    EXPECT_EQ(Texts(Folder(OTF_FILL_SETS)),
              (std::vector<std::string>{"1: Standard Set", "Add New Fill Set"}));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(tree->GetItemImage(f[0]), 4); // the reports paint with it
    // The adding entry carries the number after the last object: 2 here with one fill set, and 2
    // again below with one rescale.
    EXPECT_EQ(uint32_t(tree->GetItemData(f[1])), ObjTree_MakeItemData(OBJ_FILL_SET, 2));
    EXPECT_EQ(tree->GetItemImage(f[1]), 2);

    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_WRITTEN;
    App_GetUtil()->ShoStrCpy(&r.name, "Age bands");
    ASSERT_EQ(Rescale_Insert(Rescale_ProjectList(), &r, 0, 0), 1);
    // No kind is marked by hand here, unlike after AddScale: the folder has to show the new
    // rescale after a plain Refresh.
    Refresh();
    std::vector<Node> rs = Children(Folder(OTF_RESCALES));
    EXPECT_EQ(Texts(Folder(OTF_RESCALES)),
              (std::vector<std::string>{"1: Age bands", "Add New Rescale"}));
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(uint32_t(tree->GetItemData(rs[0])), ObjTree_MakeItemData(OBJ_RESCALE, 1));
    EXPECT_EQ(tree->GetItemImage(rs[0]), 2); // nothing refers to it
    EXPECT_EQ(uint32_t(tree->GetItemData(rs[1])), ObjTree_MakeItemData(OBJ_RESCALE, 2));
    // A selected report heading that paints with fill set 1.
    const int rpt = FirstReport();
    ASSERT_GT(rpt, 0);
    const int tile = AddTile(rpt, TILE_KIND_RPT_GRAPHIC, [](TILE_REF& t) {
        // The fill set number occupies bits 24 to 30. The mask clears those seven bits and leaves
        // bit 31 and the low 24 as they were; 1u << 24 then stores set 1.
        t.rhead->flags = (t.rhead->flags & ~(0x7Fu << 24)) | (1u << 24);
    });
    SelectInDoc(rpt, {tile});
    Refresh();
    EXPECT_EQ(tree->GetItemImage(Children(Folder(OTF_FILL_SETS))[0]), 6);
}

TEST_F(ObjTreeTest, TheFormFiltersFolderMarksTheSelectsOtherRulesName) {
    Refresh();
    EXPECT_EQ(Texts(Folder(OTF_FORM_SELS)), (std::vector<std::string>{"Add New Filter"}));
    // The second rule names filter 1 through FS1, which puts the first filter in use though no
    // tile refers to it yet.
    for (const char* rule : {"FN = 1", "FS1 = T"}) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        // Both rules begin with F, so the second letter decides: FN gives First, FS gives Second.
        App_GetUtil()->ShoStrCpy(&s.name, rule[0] == 'F' && rule[1] == 'N' ? "First" : "Second");
        App_GetUtil()->ShoStrCpy(&s.rule, rule);
        ASSERT_GT(FormSel_Insert(FormSel_ProjectList(), &s, 0, 0), 0);
    }
    Refresh();
    std::vector<Node> fs = Children(Folder(OTF_FORM_SELS));
    EXPECT_EQ(Texts(Folder(OTF_FORM_SELS)),
              (std::vector<std::string>{"1: First", "2: Second", "Add New Filter"}));
    ASSERT_EQ(fs.size(), 3u);
    EXPECT_EQ(uint32_t(tree->GetItemData(fs[0])), ObjTree_MakeItemData(OBJ_FORM_SEL, 1));
    EXPECT_EQ(tree->GetItemImage(fs[0]), 4); // select 2 names it
    EXPECT_EQ(tree->GetItemImage(fs[1]), 2);
    EXPECT_EQ(tree->GetItemImage(fs[2]), 2);
    // A selected data table of a report that is filtered by select 1.
    const int rpt = FirstReport();
    ASSERT_GT(rpt, 0);
    const int tile = AddTile(rpt, TILE_KIND_FIG_DATATBL, [](TILE_REF& t) {
        const int16_t select = 1;
        // The field is raw bytes, so the filter number is copied in as the 16-bit value kept at
        // its start.
        std::memcpy(t.figDataTbl->reserved84, &select, 2);
    });
    SelectInDoc(rpt, {tile});
    Refresh();
    EXPECT_EQ(tree->GetItemImage(Children(Folder(OTF_FORM_SELS))[0]), 6);
}

TEST_F(ObjTreeTest, TheQuestionGroupsFolderListsTheGroupsWithTheirLabels) {
    Refresh();
    EXPECT_EQ(Texts(Folder(OTF_QGROUPS)), (std::vector<std::string>{"Add New Question Group"}));
    QGROUP g;
    QGroup_Init(&g);
    App_GetUtil()->ShoStrCpy(&g.name, "Brand scores");
    ASSERT_EQ(QGroup_Insert(QGroup_ProjectList(), &g, 0, 0), 1);
    Refresh();
    std::vector<Node> gs = Children(Folder(OTF_QGROUPS));
    // Groups are labelled with a G before the number, unlike the plain number of rescales, fill
    // sets and filters.
    EXPECT_EQ(Texts(Folder(OTF_QGROUPS)),
              (std::vector<std::string>{"G1: Brand scores", "Add New Question Group"}));
    ASSERT_EQ(gs.size(), 2u);
    EXPECT_EQ(uint32_t(tree->GetItemData(gs[0])), ObjTree_MakeItemData(OBJ_QGROUP, 1));
    EXPECT_EQ(tree->GetItemImage(gs[0]), 2); // nothing refers to it
    EXPECT_EQ(uint32_t(tree->GetItemData(gs[1])), ObjTree_MakeItemData(OBJ_QGROUP, 2));
}

TEST_F(ObjTreeTest, MixedSelectionDisablesTheTreeCommands) {
    Refresh();
    Node scale = Children(Folder(OTF_SCALES))[0];
    Node style = Children(Folder(OTF_TXSTY))[0];
    ASSERT_TRUE(tree->ChooseItems({scale, style}));
    // The tree becomes active although the mixed choice leaves ObjTree_GetSel with no kind and no
    // count, so a command has nothing to act on.
    EXPECT_EQ(List()->activeDoc, -4);
    EXPECT_EQ(ObjTree_GetSel().kind, 0u);
    EXPECT_EQ(ObjTree_GetSel().count, 0);
    Script s;
    s.Cancel(pui::RequestKind::Popup);
    tree->RightClickItem(scale);
    ASSERT_EQ(s.Shown().size(), 1u);
    const std::vector<int>& on = s.Shown()[0].buttons;
    for (int cmd : {OBJTREE_CMD_INSERT, OBJTREE_CMD_EDIT, OBJTREE_CMD_ADD_COPY})
        EXPECT_EQ(std::count(on.begin(), on.end(), cmd), 0) << cmd;

    // Two entries of one kind do make a selection: positions 0 and 3 give numbers 1 and 4.
    ASSERT_TRUE(
        tree->ChooseItems({Children(Folder(OTF_SCALES))[0], Children(Folder(OTF_SCALES))[3]}));
    EXPECT_EQ(ObjTree_GetSel().kind, uint32_t(OBJ_SCALE));
    EXPECT_EQ(ObjTree_GetSel().numbers, (std::vector<int>{1, 4}));
}

TEST_F(ObjTreeTest, CommandsRunTheEditorOfTheKind) {
    const int own = AddScale("Own");
    ObjTree_MarkKindsChanged(List(), OBJ_SCALE);
    Refresh();
    // Taken before the commands run, so the checks below also show that the cancelled insert added
    // no scale.
    const int scales = Scales()->count;
    // Insert New on the Scales folder: the scale editor for a new scale
    // (check boxes to begin with).
    ASSERT_TRUE(tree->ChooseItem(Folder(OTF_SCALES)));
    Script s;
    // Two requests, in order: the popup is answered with Insert New, then the dialog this opens is
    // cancelled.
    s.Popup(OBJTREE_CMD_INSERT).Cancel(pui::RequestKind::Dialog);
    tree->RightClickItem(Folder(OTF_SCALES));
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[1].templateId, kDlgScaleBoxes);
    // Edit on a folder does nothing; Edit and Add Copy on a scale edit or copy
    // it: the editor of its kind, whose OK adds a scale only for the copy.
    ObjTree_RunCommand(OBJTREE_CMD_EDIT);
    EXPECT_EQ(s.Shown().size(), 2u);
    ASSERT_TRUE(tree->ChooseItem(Children(Folder(OTF_SCALES))[size_t(own - 1)]));
    s.Press(kDlgScaleNumbers, pui::kIdOk);
    ObjTree_RunCommand(OBJTREE_CMD_EDIT);
    EXPECT_EQ(Scales()->count, scales);
    ASSERT_TRUE(tree->ChooseItem(Children(Folder(OTF_SCALES))[size_t(own - 1)]));
    s.Press(kDlgScaleNumbers, pui::kIdOk);
    ObjTree_RunCommand(OBJTREE_CMD_ADD_COPY);
    // Two requests from the insert, none from the edit on the folder, one each from edit and copy:
    // 4.
    ASSERT_EQ(s.Shown().size(), 4u);
    EXPECT_EQ(Scales()->count, scales + 1);
    // On the questionnaires folder Insert New is "Add New Questionnaire".
    ASSERT_TRUE(tree->ChooseItem(Folder(OTF_QSTNRS)));
    s.Popup(OBJTREE_CMD_INSERT);
    tree->RightClickItem(Folder(OTF_QSTNRS));
    EXPECT_NE(s.Last().text.find("Add New Questionnaire"), std::string::npos);
    // The tree passes this insert to the frame, and just once; the scale insert above went to the
    // scale editor and left no command here.
    EXPECT_EQ(frameCmds, std::vector<int>{FRAME_CMD_INSERT_QSTNR});
}

TEST_F(ObjTreeTest, DoubleClickEditsOrBeeps) {
    const int own = AddScale("Own");
    ObjTree_MarkKindsChanged(List(), OBJ_SCALE);
    Refresh();
    ASSERT_TRUE(tree->ChooseItem(Children(Folder(OTF_SCALES))[size_t(own - 1)]));
    tree->DoubleClick();
    // The double click goes out as the frame's modify command; ObjTree_RunCommand, in contrast,
    // opened the editor directly.
    EXPECT_EQ(frameCmds, std::vector<int>{FRAME_CMD_MODIFY});
    ASSERT_TRUE(tree->ChooseItem(Folder(OTF_COMPONENTS)));
    int beeps = pui::BeepCount();
    tree->DoubleClick();
    EXPECT_EQ(pui::BeepCount(), beeps + 1);
    EXPECT_EQ(frameCmds.size(), 1u);
}

TEST_F(ObjTreeTest, DropsCopyWithCtrlOrFromElsewhereElseMove) {
    const int a = AddScale("Drop A");
    AddScale("Drop B");
    ObjTree_MarkKindsChanged(List(), OBJ_SCALE);
    frame.Show(true);
    // Scale entries need a place on screen: GetItemRect and HitTest below work from the layout, so
    // the frame is shown and both folders are opened.
    tree->Expand(Folder(OTF_COMPONENTS));
    tree->Expand(Folder(OTF_SCALES));
    auto entry = [&](int n) {
        // Each lookup refreshes first, because the last drop changed the scales, and runs pending
        // events so that the rectangles are current.
        Refresh();
        pui::ProcessEvents();
        return Children(Folder(OTF_SCALES))[size_t(n - 1)];
    };
    // The tree's own drag of scale n: from this program and project.
    auto drag = [&](int n) {
        Node dragged = entry(n);
        pui::ClipData data;
        EXPECT_TRUE(tree->ChooseItem(dragged));
        Script s;
        // The script takes the place of the drop target: it keeps a copy of the offered data and
        // refuses the drop, so the drag itself changes nothing.
        s.Drop([&](const pui::ClipData& d) {
            data = d;
            return uint32_t(pui::kDropNone);
        });
        EXPECT_TRUE(tree->BeginDragItem(dragged));
        EXPECT_FALSE(data.Empty());
        return data;
    };
    // Drops on scale a's entry.
    auto drop = [&](const pui::ClipData& d) {
        // The target is whatever scale is at position a now, not Drop A itself; the dropped scale
        // lands in front of it.
        Node target = entry(a);
        pui::Rect r = tree->GetItemRect(target);
        EXPECT_GT(r.Height(), 0);
        int x = r.left + 5, y = (r.top + r.bottom) / 2;
        EXPECT_EQ(tree->HitTest(x, y), target);
        // Both effects are offered, so the one returned is the tree's own choice.
        return pui::SimulateDrop(tree, d, x, y, pui::kDropCopy | pui::kDropMove);
    };
    auto names = [&] {
        std::vector<std::string> v;
        for (int n = a; n <= Scales()->count; ++n)
            v.push_back(Scale_GetRecord(Scales(), n)->name);
        return v;
    };
    pui::SetKeyModifiersForTest(pui::kAccCtrl);
    EXPECT_EQ(drop(drag(a + 1)), pui::kDropCopy);
    EXPECT_EQ(names(), (std::vector<std::string>{"Copy of Drop B", "Drop A", "Drop B"}));
    pui::SetKeyModifiersForTest(0);
    // Drop B is now at a + 2; moving it to a shifts the other two down and the count stays the
    // same.
    EXPECT_EQ(drop(drag(a + 2)), pui::kDropMove);
    EXPECT_EQ(names(), (std::vector<std::string>{"Drop B", "Copy of Drop B", "Drop A"}));
    // Data from elsewhere (no local block) is copied, Ctrl or not.
    pui::ClipData foreign;
    // Just the full format is taken over, which leaves out the block that marks the data as local.
    // The temporary from drag lives to the end of the statement, so Set can read through the
    // pointer.
    foreign.Set(Clip_FullFormat(), *drag(a + 2).Get(Clip_FullFormat()));
    EXPECT_EQ(drop(foreign), pui::kDropCopy);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"Copy of Drop A", "Drop B", "Copy of Drop B", "Drop A"}));
    pui::SetKeyModifiersForTest(-1);
    EXPECT_EQ(tree->GetDropHilight(), 0u);
    // A folder refuses the data.
    pui::Rect fr = tree->GetItemRect(Folder(OTF_SCALES));
    // The same data was accepted on a scale above, so the refusal comes from the folder.
    EXPECT_EQ(pui::SimulateDrop(tree, foreign, fr.left + 5, (fr.top + fr.bottom) / 2,
                                pui::kDropCopy | pui::kDropMove),
              pui::kDropNone);
}

} // namespace

namespace {

TEST_F(ObjTreeTest, ProjectResetRebuildsTheTreeThatFillsItsBar) {
    // Starting from the present hooks and filling in the tree's keeps the others in place.
    PROJ_HOOKS hooks = Proj_Hooks();
    ObjTree_FillProjHooks(&hooks);
    Proj_SetHooks(&hooks);
    Refresh();
    ASSERT_FALSE(Children(Folder(OTF_SCALES)).empty());
    Proj_ResetTreeState(List());
    // Fetched after the reset, which rebuilt the tree; handles from before it must not be used.
    Node root = tree->GetChildItem(pui::TreeCtl::kRoot);
    EXPECT_EQ(tree->GetItemText(root), "Survey Project Components");
    EXPECT_TRUE(Children(Folder(OTF_SCALES)).empty());
    EXPECT_EQ(List()->changedKinds, 0xFFFFFu);
    ObjTree_RefreshNow();
    EXPECT_FALSE(Children(Folder(OTF_SCALES)).empty());

    // Layout happens when the frame is shown and its events are run, so the sizes are compared
    // only after that.
    frame.Show(true);
    pui::ProcessEvents();
    ASSERT_NE(tree->Parent(), nullptr);
    pui::Rect inside = tree->Parent()->ClientRect();
    EXPECT_EQ(tree->GetRect().Width(), inside.Width());
    EXPECT_EQ(tree->GetRect().Height(), inside.Height());
}

} // namespace

namespace {

TEST_F(ObjTreeTest, DocumentTilesListPageTilesFirstAndSelectingThemShowsTheDocument) {
    DOCUMENT* d = Doc(1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->body, nullptr);
    // The body may hold tiles from the start, so positions are counted from here: the two added
    // inline tiles are numbers body + 1 and body + 2.
    const int body = d->body->count;
    AddTile(1, TILE_KIND_PAGE_GRAPHIC);
    AddTile(1, TILE_KIND_INLINE);
    AddTile(1, TILE_KIND_INLINE);
    // Any window stands for the questionnaire's view; it is shown in preview.
    d->viewWnd = &frame;
    // A mode other than the two editing modes, so the switch made by choosing a tile is visible.
    d->viewMode = DOC_VIEW_PREVIEW;
    Refresh();
    Node docItem = Children(Folder(OTF_QSTNRS))[0];
    std::vector<Node> tiles = Children(docItem);
    ASSERT_EQ(int(tiles.size()), d->pageGraphics->count + body + 2);
    EXPECT_EQ(uint32_t(tree->GetItemData(tiles[0])), ObjTree_MakeItemData(OBJ_PAGE_TILE, 1));
    // Page tiles come first, so body tile n is at index firstBody + n - 1; body tile 2 is
    // tiles[firstBody + 1].
    size_t firstBody = size_t(d->pageGraphics->count);
    EXPECT_EQ(uint32_t(tree->GetItemData(tiles[firstBody])),
              ObjTree_MakeItemData(OBJ_BODY_TILES, 1));
    EXPECT_EQ(tree->GetItemImage(tiles[firstBody]), 4);

    // Choosing a body tile selects it in the questionnaire, which becomes
    // the active document, editing its body; choosing two shows them and
    // leaves the document's selection as it was.
    ASSERT_TRUE(tree->ChooseItem(tiles[firstBody + body + 1]));
    EXPECT_EQ(d->body->selCount, 1);
    EXPECT_TRUE(Tile_IsSelected(d->body, body + 2));
    EXPECT_EQ(List()->activeDoc, 1);
    EXPECT_EQ(d->viewMode, DOC_VIEW_INLINE);
    std::vector<Node> two = {tiles[firstBody + body], tiles[firstBody + body + 1]};
    // Set to the other mode so that the return to inline below is the tree's doing.
    d->viewMode = DOC_VIEW_PAGE_GRAPHICS;
    ASSERT_TRUE(tree->ChooseItems(two));
    EXPECT_EQ(ObjTree_GetSel().numbers, (std::vector<int>{body + 1, body + 2}));
    EXPECT_EQ(d->body->selCount, 1);
    EXPECT_FALSE(Tile_IsSelected(d->body, body + 1));
    EXPECT_EQ(List()->activeDoc, 1);
    EXPECT_EQ(d->viewMode, DOC_VIEW_INLINE);
    // A page tile: its list holds the selection, the view edits page graphics.
    ASSERT_TRUE(tree->ChooseItem(tiles[0]));
    EXPECT_EQ(d->pageGraphics->selCount, 1);
    EXPECT_TRUE(Tile_IsSelected(d->pageGraphics, 1));
    EXPECT_EQ(d->viewMode, DOC_VIEW_PAGE_GRAPHICS);
    EXPECT_EQ(List()->activeDoc, 1);
    // Entries of different kinds make no selection and show nothing.
    d->viewMode = DOC_VIEW_INLINE;
    ASSERT_TRUE(tree->ChooseItems({tiles[firstBody], Children(Folder(OTF_REPORTS))[0]}));
    EXPECT_EQ(ObjTree_GetSel().count, 0);
    EXPECT_EQ(List()->activeDoc, DOC_ACTIVE_TREE);
    EXPECT_EQ(d->body->selCount, 1);

    // Marks: the active document's tiles that the selection uses.
    SelectInDoc(1, {2});
    Refresh();
    // The old handles still serve, since Refresh reuses entries. Tile 2 sits one after firstBody
    // and is the selected one, so it shows 6 while tile 1 stays at 4.
    EXPECT_EQ(tree->GetItemImage(tiles[firstBody + 1]), 6);
    EXPECT_EQ(tree->GetItemImage(tiles[firstBody]), 4);
}

} // namespace
