// The program started as zq50 starts it (main frame, object tree, File New's
// questionnaire and three reports), with helpers that choose object-tree
// entries as the user does, add questions, grids and tiles, and select
// tiles in a document.
#pragma once

#include "../app_frame/app_fixture.h"
#include "app/objtree.h"
#include "editing/edit_ops.h"
#include "editing/edit_paste.h"
#include "editing/edit_tree.h"
#include "project/docview.h"
#include "project/projhist.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "report/edit_kinds.h"
#include "report/fillset.h"
#include "tests/support/tree_entry.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_listops.h"
#include "tiles/txsty.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using pui::testing::Script;
using Node = pui::TreeCtl::Item;

class EditTest : public AppFrameTest {
protected:
    void SetUp() override {
        AppFrameTest::SetUp();
        {
            Script s;
            ASSERT_TRUE(Start());
        }
        App_GetOptions()->remindersShown = 0;
        tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        ASSERT_NE(tree, nullptr);
        Refresh();
    }
    void TearDown() override {
        EXPECT_EQ(ErrorStack(), "");
        Edit_ResetKinds();
        pui::ClipboardClear();
        AppFrameTest::TearDown();
    }

    DOC_LIST* List() { return App_DocList(); }
    DOCUMENT* Doc(int n) { return Proj_GetDoc(List(), n); }
    QST_STORE* Store() { return Qst_ProjectStore(); }
    SCALE_LIST* Scales() { return static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]); }
    TXSTY_LIST* Styles() { return static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]); }
    UNDO_STACK* Undo() { return Undo_GetStack(); }
    PROJ_ACCESS* Access() { return Proj_Access(Proj_Get()); }
    uint16_t TopErr() { return App_GetUtil()->ErrStat_GetErr(0); }
    // The stacked pairs, oldest first.
    std::string ErrorStack() {
        MORVELL_UTIL* u = App_GetUtil();
        std::string t;
        for (int d = -(u->ErrStat_HowMany() - 1); u->ErrStat_HowMany() > 0 && d <= 0; ++d) {
            char pair[24];
            std::snprintf(pair, sizeof pair, " %04X:%04X", u->ErrStat_GetSrc(d),
                          u->ErrStat_GetErr(d));
            t += pair;
        }
        return t;
    }
    void ClearErrors() { App_GetUtil()->ErrStat_Clear(3); }

    // ---- The object tree ----
    void Refresh() { ObjTree_RefreshNow(); }
    // The entry of an object (number 0: its folder).
    Node Entry(uint32_t kind, int n) {
        Refresh();
        return Tree_FindEntry(tree, ObjTree_MakeItemData(kind, n));
    }
    // Chooses the entries as the user does (the tree becomes the active place).
    void Choose(uint32_t kind, std::vector<int> numbers) {
        std::vector<Node> items;
        for (int n : numbers) {
            Node it = Entry(kind, n);
            ASSERT_NE(it, 0u) << "no entry " << kind << ":" << n;
            items.push_back(it);
        }
        ASSERT_TRUE(tree->ChooseItems(items));
        ASSERT_EQ(List()->activeDoc, DOC_ACTIVE_TREE);
    }
    int Can(int op) { return Edit_CanDelCutCopy(List(), op, 0, nullptr, nullptr); }

    // ---- Model ----
    int AddQst(const char* text, int scale = 0) {
        QST_RCD r;
        Qst_Init(&r);
        Qst_SetText(&r, text, 0);
        r.scale = int16_t(scale);
        // The store takes the record's blocks over.
        return Qst_Insert(Store(), &r, 0, 1);
    }
    int AddGrid(std::vector<int16_t> cells) {
        GRID_RCD g;
        Grid_Init(&g, "Grid", nullptr);
        g.rows = int16_t(cells.size());
        g.cols = 1;
        void* m = nullptr;
        App_GetUtil()->ShoAlloc(&m, int32_t(cells.size() * 2));
        std::memcpy(m, cells.data(), cells.size() * 2);
        g.matrix = static_cast<int16_t*>(m);
        int n = Grid_Add(Store(), &g);
        if (n) Grid_LinkQsts(Store(), n);
        return n;
    }
    // Appends a fill set of the name to the project's; its number.
    int AddFillSet(const char* name) {
        FILL_SET set;
        Fill_InitSet(&set);
        char* held = nullptr;
        App_GetUtil()->ShoStrCpy(&held, name);
        set.name = held;
        int n = Fill_Insert(Fill_ProjectList(), &set, 0, 0);
        ObjTree_MarkKindsChanged(List(), OBJ_FILL_SET);
        return n;
    }
    // Appends a tile to document doc's body (page graphics with kind 1); a
    // graphic gets the text, a question tile the question.
    int AddTile(int doc, int kind, const char* text = "Text", int qst = 0, int autoType = 0) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, Store());
        if (r.graphic) {
            char* t = nullptr;
            App_GetUtil()->ShoStrCpy(&t, text);
            r.graphic->text = t;
            r.graphic->textStyle = 3;
        }
        if (qst) Tile_SetQstNum(&r, qst);
        if (autoType) Tile_SetAutoType(&r, autoType);
        // Both handles, as a layout gives body tiles.
        if (kind != TILE_KIND_PAGE_GRAPHIC) Tile_SetGripBits(&r, 3, 1);
        TILE_LIST* list = kind == TILE_KIND_PAGE_GRAPHIC ? Doc(doc)->pageGraphics : Doc(doc)->body;
        Tile_Insert(list, &r, list->count + 1, 0, Doc(doc)->pageGraphics, doc, 1, 1);
        return list->count;
    }
    // Makes document doc active in a view mode with the tiles selected.
    void Activate(int doc, int mode = 2) {
        Doc(doc)->viewMode = mode;
        DocWin_SetActive(List(), doc);
    }
    void Select(int doc, std::vector<int> tiles, int firstMode = 0) {
        DOCUMENT* d = Doc(doc);
        TILE_LIST* list = d->viewMode == 1 ? d->pageGraphics : d->body;
        Tile_ClearSel(list, doc);
        bool first = true;
        for (int n : tiles) {
            Tile_Select(list, n, first ? firstMode : 0, doc);
            first = false;
        }
        int mode = 0;
        ASSERT_EQ(Doc_GetNthSelTile(d, 1, &mode, nullptr), tiles.empty() ? 0 : tiles[0]);
        ASSERT_EQ(mode, firstMode);
    }
    std::string TileText(int doc, int n, bool pageGraphics = false) {
        TILE_LIST* list = pageGraphics ? Doc(doc)->pageGraphics : Doc(doc)->body;
        TILE_REF r;
        Tile_GetRef(list, &r, n, Store());
        return r.graphic && r.graphic->text ? r.graphic->text : "";
    }
    std::string ScaleName(int n) {
        const SCALE_RCD* s = Scale_GetRecord(Scales(), n);
        return s && s->name ? s->name : "";
    }
    // Scales that may be deleted: past the built-in ones, not protected, not
    // in use.
    std::vector<int> FreeScales(size_t count) {
        std::vector<int> v;
        for (int n = Scales()->fixed + 1; n <= Scales()->count && v.size() < count; ++n) {
            const SCALE_RCD* s = Scale_GetRecord(Scales(), n);
            if (!(s->flags & kScProtected) && !Proj_IsItemInUse(OBJ_SCALE, n)) v.push_back(n);
        }
        return v;
    }

    pui::TreeCtl* tree = nullptr;
};
