// A paste that meets malformed data after it has pasted tiles returns the
// project to the snapshot it took: a project after File New with the real
// document list and undo stack.
#include <vector>

#include "../tiles/tiles_fixture.h"
#include "appstate/appglob.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/undo.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_paste.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tests/util/obj_counts.h"

namespace {

using Bytes = std::vector<uint8_t>;

class TilePasteUndoTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        pui::EnsureApp();
        full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
        App_GetStart()->clipFormatFull = uint16_t(full);
        UseProgramManagers();
        UseQuietFrame();
        // Text styles need fonts; the line graphics here use none.
        Proj_RegisterManager(PS_TXSTY, BlankManager());
        Proj_Init(Proj_Get(), &mu);
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        DOC_LIST* l = Docs();
        ASSERT_NE(l, nullptr);
        doc = DocList_AddNewDoc(l, DOC_QSTNR, "Q", 0);
        ASSERT_GT(doc, 0);
        DOCUMENT* d = Proj_GetDoc(l, doc);
        ASSERT_NE(PtrOf(d->body), nullptr);
        d->viewMode = 2;
        l->activeDoc = int16_t(doc);
        Undo_Init(Undo_GetStack(), 1);
        TestCounts_Install(nullptr);
    }
    void TearDown() override {
        TestCounts_Remove();
        Undo_Clear(Undo_GetStack());
        Proj_Close(Proj_Get(), 1);
        // Nothing may keep this test's utility object past it.
        Proj_Init(Proj_Get(), nullptr);
        Undo_Init(Undo_GetStack(), 0);
        UseProgramManagers();
        App_GetStart()->clipFormatFull = 0;
        TilesTest::TearDown();
    }
    static DOC_LIST* Docs() { return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); }
    // The body of the document as the project holds it now.
    TILE_LIST* Body() { return Proj_GetDoc(Docs(), doc)->body; }
    void AddLine() {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
        r.graphic->flags = uint16_t((r.graphic->flags & ~7u) | 2);
        Tile_Insert(Body(), &r, Body()->count + 1, 0, nullptr, doc, 1, 1);
    }

    uint32_t full = 0;
    int doc = 0;
};

TEST_F(TilePasteUndoTest, MalformedTileAfterPastedOnesChangesNothing) {
    AddLine();
    AddLine();
    Tile_Select(Body(), 1, 0, doc);
    Tile_Select(Body(), 2, 0, doc);
    pui::ClipData copy;
    ASSERT_EQ(Tile_CopySel(doc, 0, &copy), 1);
    Bytes block = *copy.Get(full);
    ASSERT_EQ(Body()->count, 2);

    // The second tile is cut short: the first is pasted, then refused.
    block.resize(block.size() - 3);
    pui::ClipData cut;
    cut.Set(full, block);
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Tile_PasteData(&cut, doc, 0, 0, 0, 0, 0, nullptr), -2);
    EXPECT_EQ(Body()->count, 2);
    EXPECT_FALSE(Undo_CanRedo(Undo_GetStack())); // no trace of the failed paste

    // The whole block pastes both.
    EXPECT_EQ(Tile_PasteData(&copy, doc, 0, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(Body()->count, 4);
}

} // namespace
