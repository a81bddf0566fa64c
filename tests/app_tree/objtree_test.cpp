#include "answers/formsel.h"
#include "app/objtree.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "tiles/tile_clip.h"
#include "tests/support/held_file.h"
#include "tiles/txsty.h"
#include "tree_fixture.h"

#include <cstring>
#include <vector>

using pui::testing::Script;
using Node = pui::TreeCtl::Item;

namespace {

struct EditorCall {
    uint32_t kind;
    int mode, number;
};
std::vector<EditorCall> gEditors;
std::vector<std::pair<uint32_t, int>> gUsedBySel; // items the tile selection uses
int gInUseScale;                                  // a scale some tile refers to

struct ObjTreeTest : TreeAppTest {
    void SetUp() override {
        TreeAppTest::SetUp();
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("menu 9950 { popup \"&File\" { item 57665 \"E&xit\" } }",
                                         "objtree_test", &err))
            << err;
        ASSERT_TRUE(frame.Create(9950, "Zentriq"));
        frame.OnCmd(FRAME_CMD_MODIFY, [this] { frameCmds.push_back(FRAME_CMD_MODIFY); });
        frame.OnCmd(FRAME_CMD_INSERT_QSTNR,
                    [this] { frameCmds.push_back(FRAME_CMD_INSERT_QSTNR); });
        gEditors.clear();
        gUsedBySel.clear();
        gInUseScale = 0;
        OBJTREE_HOOKS h{};
        h.runEditor = [](uint32_t kind, int mode, int number, const char*) {
            gEditors.push_back({kind, mode, number});
            return true;
        };
        h.hasEditor = [](uint32_t kind) { return kind == OBJ_SCALE || kind == OBJ_TXSTY; };
        h.itemUsedBySel = [](DOC_LIST*, uint32_t kind, int n) {
            for (auto& u : gUsedBySel)
                if (u.first == kind && u.second == n) return 1;
            return 0;
        };
        ObjTree_SetHooks(&h);
        ASSERT_NE(ObjTree_Create(&frame), nullptr);
        tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        ASSERT_NE(tree, nullptr);
        tree->Show(true);
    }
    void TearDown() override {
        ObjTree_Destroy();
        ObjTree_SetHooks(nullptr);
        frame.Close();
        TreeAppTest::TearDown();
    }
    void Refresh() { ObjTree_Refresh(List(), tree, 0); }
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
    const uint32_t kinds[] = {0x1, 0x1, 0x4, 0, 0x8, 0x80, 0x40, 0x400, 0x100, 0x40000, 0x2};
    for (int f = 0; f < OTF_COUNT; ++f) {
        EXPECT_EQ(uint32_t(tree->GetItemData(Folder(f))), kinds[f]) << f;
        EXPECT_EQ(tree->GetItemImage(Folder(f)), 0);
        if (f != OTF_COMPONENTS) {
            EXPECT_TRUE(Children(Folder(f)).empty());
        }
    }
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

    Fixture_HoldProjectFile("/tmp/survey.zq5", TreeAppTest::root + "/held.zq5");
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

TEST_F(ObjTreeTest, MarksShowUseAndUseByTheSelection) {
    Refresh();
    DOC_LIST* l = List();
    Node s2 = Children(Folder(OTF_SCALES))[1];
    // Scale 2 used by the selection only while it is in use at all.
    gUsedBySel = {{OBJ_SCALE, 2}};
    ObjTree_MarkStale(l);
    Refresh();
    EXPECT_EQ(tree->GetItemImage(s2), 2);
    ObjTree_GetState()->scales[0] |= 1u << 2; // as the fill finds scale 2 in use
    ObjTree_MarkStale(l);
    Refresh();
    EXPECT_EQ(tree->GetItemImage(s2), 6);
    gUsedBySel.clear();
    ObjTree_MarkStale(l);
    Refresh();
    EXPECT_EQ(tree->GetItemImage(s2), 4);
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
    EXPECT_EQ(uint32_t(tree->GetItemData(f[1])), ObjTree_MakeItemData(OBJ_FILL_SET, 2));
    EXPECT_EQ(tree->GetItemImage(f[1]), 2);

    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_WRITTEN;
    App_GetUtil()->ShoStrCpy(&r.name, "Age bands");
    ASSERT_EQ(Rescale_Insert(Rescale_ProjectList(), &r, 0, 0), 1);
    gUsedBySel = {{OBJ_RESCALE, 1}};
    Refresh();
    std::vector<Node> rs = Children(Folder(OTF_RESCALES));
    EXPECT_EQ(Texts(Folder(OTF_RESCALES)),
              (std::vector<std::string>{"1: Age bands", "Add New Rescale"}));
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(uint32_t(tree->GetItemData(rs[0])), ObjTree_MakeItemData(OBJ_RESCALE, 1));
    EXPECT_EQ(tree->GetItemImage(rs[0]), 2); // nothing refers to it
    EXPECT_EQ(uint32_t(tree->GetItemData(rs[1])), ObjTree_MakeItemData(OBJ_RESCALE, 2));
    gUsedBySel = {{OBJ_FILL_SET, 1}};
    ObjTree_MarkStale(List());
    Refresh();
    EXPECT_EQ(tree->GetItemImage(Children(Folder(OTF_FILL_SETS))[0]), 6);
}

TEST_F(ObjTreeTest, TheFormFiltersFolderMarksTheSelectsOtherRulesName) {
    Refresh();
    EXPECT_EQ(Texts(Folder(OTF_FORM_SELS)), (std::vector<std::string>{"Add New Filter"}));
    for (const char* rule : {"FN = 1", "FS1 = T"}) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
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
    gUsedBySel = {{OBJ_FORM_SEL, 1}};
    ObjTree_MarkStale(List());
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
    gUsedBySel = {{OBJ_QGROUP, 1}};
    Refresh();
    std::vector<Node> gs = Children(Folder(OTF_QGROUPS));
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

    ASSERT_TRUE(
        tree->ChooseItems({Children(Folder(OTF_SCALES))[0], Children(Folder(OTF_SCALES))[3]}));
    EXPECT_EQ(ObjTree_GetSel().kind, uint32_t(OBJ_SCALE));
    EXPECT_EQ(ObjTree_GetSel().numbers, (std::vector<int>{1, 4}));
}

TEST_F(ObjTreeTest, CommandsRunTheEditorOfTheKind) {
    Refresh();
    // Insert New on the Scales folder: the scale editor in insert mode.
    ASSERT_TRUE(tree->ChooseItem(Folder(OTF_SCALES)));
    Script s;
    s.Popup(OBJTREE_CMD_INSERT);
    tree->RightClickItem(Folder(OTF_SCALES));
    ASSERT_EQ(gEditors.size(), 1u);
    EXPECT_EQ(gEditors[0].kind, uint32_t(OBJ_SCALE));
    EXPECT_EQ(gEditors[0].mode, 1);
    // Edit on a folder does nothing; Edit and Add Copy on a scale edit or copy it.
    ObjTree_RunCommand(OBJTREE_CMD_EDIT);
    EXPECT_EQ(gEditors.size(), 1u);
    ASSERT_TRUE(tree->ChooseItem(Children(Folder(OTF_SCALES))[4]));
    ObjTree_RunCommand(OBJTREE_CMD_EDIT);
    ObjTree_RunCommand(OBJTREE_CMD_ADD_COPY);
    ASSERT_EQ(gEditors.size(), 3u);
    EXPECT_EQ(gEditors[1].mode, 2);
    EXPECT_EQ(gEditors[1].number, 5);
    EXPECT_EQ(gEditors[2].mode, 5);
    // On the questionnaires folder Insert New is "Add New Questionnaire".
    ASSERT_TRUE(tree->ChooseItem(Folder(OTF_QSTNRS)));
    s.Popup(OBJTREE_CMD_INSERT);
    tree->RightClickItem(Folder(OTF_QSTNRS));
    EXPECT_NE(s.Last().text.find("Add New Questionnaire"), std::string::npos);
    EXPECT_EQ(frameCmds, std::vector<int>{FRAME_CMD_INSERT_QSTNR});
}

TEST_F(ObjTreeTest, DoubleClickEditsOrBeeps) {
    Refresh();
    ASSERT_TRUE(tree->ChooseItem(Children(Folder(OTF_SCALES))[0]));
    tree->DoubleClick();
    EXPECT_EQ(frameCmds, std::vector<int>{FRAME_CMD_MODIFY});
    ASSERT_TRUE(tree->ChooseItem(Folder(OTF_COMPONENTS)));
    int beeps = pui::BeepCount();
    tree->DoubleClick();
    EXPECT_EQ(pui::BeepCount(), beeps + 1);
    EXPECT_EQ(frameCmds.size(), 1u);
}

TEST_F(ObjTreeTest, DropsCopyWithCtrlOrFromElsewhereElseMove) {
    static std::vector<std::string> drops;
    drops.clear();
    OBJTREE_HOOKS h{};
    h.canPasteDrop = [](DOC_LIST*, const pui::ClipData*, uint32_t data, int mode) {
        return mode == 7 && ObjTree_ItemKind(data) == OBJ_SCALE && ObjTree_ItemNumber(data) > 0;
    };
    h.insertData = [](DOC_LIST*, const pui::ClipData&, uint32_t) {
        drops.push_back("copy");
        return true;
    };
    h.moveDropped = [](DOC_LIST*, const pui::ClipData&, uint32_t) {
        drops.push_back("move");
        return true;
    };
    ObjTree_SetHooks(&h);
    Refresh();
    frame.Show(true);
    pui::ProcessEvents();
    // Dragged from this program and project: a stamped header in both blocks.
    CLIP_HEADER own;
    Clip_InitHeader(&own, OBJ_SCALE, 1, 1, kClipTreeDoc, 0);
    std::vector<uint8_t> head(kClipHeaderSize);
    Clip_EncodeHeader(own, head.data());
    pui::ClipData data;
    data.Set(pui::RegisterClipboardFormat("Zentriq 5.0A Full"), head);
    data.Set(pui::RegisterClipboardFormat("Zentriq 5.0A Local"), head);
    Node scale = Children(Folder(OTF_SCALES))[0];
    tree->Expand(Folder(OTF_COMPONENTS));
    tree->Expand(Folder(OTF_SCALES));
    pui::ProcessEvents();
    pui::Rect r = tree->GetItemRect(scale);
    ASSERT_GT(r.Height(), 0);
    int x = r.left + 5, y = (r.top + r.bottom) / 2;
    ASSERT_EQ(tree->HitTest(x, y), scale);
    pui::SetKeyModifiersForTest(pui::kAccCtrl);
    EXPECT_EQ(pui::SimulateDrop(tree, data, x, y, pui::kDropCopy | pui::kDropMove), pui::kDropCopy);
    pui::SetKeyModifiersForTest(0);
    EXPECT_EQ(pui::SimulateDrop(tree, data, x, y, pui::kDropCopy | pui::kDropMove), pui::kDropMove);
    // Data from elsewhere is copied, Ctrl or not.
    pui::ClipData foreign;
    foreign.Set(pui::RegisterClipboardFormat("Zentriq 5.0A Full"), {1, 2, 3});
    EXPECT_EQ(pui::SimulateDrop(tree, foreign, x, y, pui::kDropCopy | pui::kDropMove),
              pui::kDropCopy);
    pui::SetKeyModifiersForTest(-1);
    EXPECT_EQ(drops, (std::vector<std::string>{"copy", "move", "copy"}));
    EXPECT_EQ(tree->GetDropHilight(), 0u);
    // A folder refuses the data.
    pui::Rect fr = tree->GetItemRect(Folder(OTF_SCALES));
    EXPECT_EQ(pui::SimulateDrop(tree, data, fr.left + 5, (fr.top + fr.bottom) / 2,
                                pui::kDropCopy | pui::kDropMove),
              pui::kDropNone);
}

} // namespace

namespace {

TEST_F(ObjTreeTest, ProjectResetRebuildsTheTreeThatFillsItsBar) {
    PROJ_HOOKS hooks = Proj_Hooks();
    ObjTree_FillProjHooks(&hooks);
    Proj_SetHooks(&hooks);
    Refresh();
    ASSERT_FALSE(Children(Folder(OTF_SCALES)).empty());
    Proj_ResetTreeState(List());
    Node root = tree->GetChildItem(pui::TreeCtl::kRoot);
    EXPECT_EQ(tree->GetItemText(root), "Survey Project Components");
    EXPECT_TRUE(Children(Folder(OTF_SCALES)).empty());
    EXPECT_EQ(List()->changedKinds, 0xFFFFFu);
    ObjTree_RefreshNow();
    EXPECT_FALSE(Children(Folder(OTF_SCALES)).empty());

    frame.Show(true);
    pui::ProcessEvents();
    ASSERT_NE(tree->Parent(), nullptr);
    pui::Rect inside = tree->Parent()->ClientRect();
    EXPECT_EQ(tree->GetRect().Width(), inside.Width());
    EXPECT_EQ(tree->GetRect().Height(), inside.Height());
}

} // namespace

#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

namespace {

struct ShowCall {
    int doc, tiles;
    std::vector<int> numbers;
};
std::vector<ShowCall> gShown;

void AddTile(TILE_LIST* list, int kind) {
    TILE_REF r;
    Tile_NewRef(&r, kind, 1, nullptr, nullptr);
    ASSERT_GE(Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0), 0);
}

TEST_F(ObjTreeTest, DocumentTilesListPageTilesFirstAndSelectingThemShowsTheDocument) {
    gShown.clear();
    OBJTREE_HOOKS h{};
    h.showDoc = [](DOC_LIST*, int doc, int tiles) { gShown.push_back({doc, tiles, {}}); };
    h.selectTiles = [](DOC_LIST*, int doc, int tiles, const std::vector<int>& numbers) {
        gShown.push_back({doc, tiles, numbers});
    };
    h.itemUsedBySel = [](DOC_LIST*, uint32_t kind, int n) {
        return int(kind == OBJ_BODY_TILES && n == 2);
    };
    ObjTree_SetHooks(&h);
    DOCUMENT* d = Proj_GetDoc(List(), 1);
    ASSERT_NE(d, nullptr);
    if (!d->pageGraphics) {
        ASSERT_EQ(Tile_NewList(&d->pageGraphics, TILE_LIST_PAGE_GRAPHICS), 0);
    }
    ASSERT_NE(d->body, nullptr);
    int body = d->body->count;
    AddTile(d->pageGraphics, TILE_KIND_PAGE_GRAPHIC);
    AddTile(d->body, TILE_KIND_INLINE);
    AddTile(d->body, TILE_KIND_INLINE);
    Refresh();
    Node docItem = Children(Folder(OTF_QSTNRS))[0];
    std::vector<Node> tiles = Children(docItem);
    ASSERT_EQ(int(tiles.size()), d->pageGraphics->count + body + 2);
    EXPECT_EQ(uint32_t(tree->GetItemData(tiles[0])), ObjTree_MakeItemData(OBJ_PAGE_TILE, 1));
    size_t firstBody = size_t(d->pageGraphics->count);
    EXPECT_EQ(uint32_t(tree->GetItemData(tiles[firstBody])),
              ObjTree_MakeItemData(OBJ_BODY_TILES, 1));
    EXPECT_EQ(tree->GetItemImage(tiles[firstBody]), 4);

    std::vector<Node> two = {tiles[firstBody + body], tiles[firstBody + body + 1]};
    ASSERT_TRUE(tree->ChooseItems(two));
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[0].numbers, (std::vector<int>{body + 1, body + 2}));
    EXPECT_EQ(gShown[1].doc, 1);
    EXPECT_EQ(gShown[1].tiles, 2);
    // Entries of different kinds make no selection.
    gShown.clear();
    ASSERT_TRUE(tree->ChooseItems({tiles[firstBody], Children(Folder(OTF_REPORTS))[0]}));
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(ObjTree_GetSel().count, 0);

    // Marks: the active document's tiles that the selection uses.
    List()->activeDoc = 1;
    ObjTree_MarkStale(List());
    Refresh();
    EXPECT_EQ(tree->GetItemImage(tiles[firstBody + 1]), 6);
    EXPECT_EQ(tree->GetItemImage(tiles[firstBody]), 4);
}

} // namespace
