// Delete, Cut and Copy of tiles in a document: when they are possible, the
// tiles the document properties manage, and what a cut leaves.
#include "edit_fixture.h"

namespace {

// Each test starts with four tiles in document 1, numbered from 1: the title, its underline, "One"
// and "Two". The counts and positions expected below depend on that order.
class TileEditTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // Title (automatic type 1, group 1) and its underline (24, group 1),
        // then two ordinary tiles.
        AddTile(1, TILE_KIND_INLINE, "Title", 0, 1);
        AddTile(1, TILE_KIND_INLINE, "Underline", 0, 24);
        AddTile(1, TILE_KIND_INLINE, "One");
        AddTile(1, TILE_KIND_INLINE, "Two");
        Activate(1);
    }
    // Resolves tile n of document 1 and returns its automatic type: 1 for the managed title, 0
    // once a tile is ordinary.
    int AutoType(int n) {
        TILE_REF r;
        Tile_GetRef(Doc(1)->body, &r, n, Store());
        return Tile_GetAutoType(&r);
    }
};

TEST_F(TileEditTest, HandleSelectionAndPendingFormattingDisableDeleteCutAndCopy) {
    struct Case {
        const char* what;
        int handle;
        uint16_t viewFlags;
        int viewMode;
        // How many tiles the operation would act on, 0 when it is not possible: tiles 3 and 4 give
        // 2.
        int expect;
    } cases[] = {
        {"plain selection", 0, 0, 2, 2},
        {"handle selection", 1, 0, 2, 0},
        {"formatting pending", 0, EDIT_VIEW_FORMAT_PENDING, 2, 0},
        {"preview", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is made in view mode 2. The case's own flags and mode are set afterwards,
        // so they are judged against a selection that already exists.
        Doc(1)->viewMode = 2;
        // A handle selection is of one tile.
        Select(1, c.handle ? std::vector<int>{3} : std::vector<int>{3, 4}, c.handle);
        Doc(1)->viewFlags = c.viewFlags;
        Doc(1)->viewMode = c.viewMode;
        for (int op : {EDIT_DELETE, EDIT_CUT, EDIT_COPY})
            EXPECT_EQ(Can(op), c.expect) << op;
        for (int command : {32884, 57635, 57634})
            EXPECT_EQ(Frame()->QueryCommand(command).enabled, c.expect != 0) << command;
    }
}

TEST_F(TileEditTest, ManagedTitleAsksAndYesMakesTheWholeGroupOrdinary) {
    // Tile 2 is left out, so its change to an ordinary tile can come only from sharing the title's
    // group.
    Select(1, {1, 3});
    {
        Script s;
        s.MsgBox(pui::kIdNo);
        // RunCommand returns true even though No cancels the delete, so the tiles and the undo
        // levels have to show that nothing happened.
        EXPECT_TRUE(Frame()->RunCommand(32884));
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Last().caption, "Document-Managed Tiles");
        EXPECT_EQ(s.Last().text,
                  "Selected title or logo tile is currently being managed by the Document, "
                  "Properties menu and cannot be edited directly.\r\n\r\nYes: Converts these to "
                  "ordinary in-line tiles and continues with your edits.\r\nNo: Leaves them alone "
                  "and cancels this edit.");
        EXPECT_EQ(s.Last().defaultButton, pui::kIdNo);
    }
    EXPECT_EQ(Doc(1)->body->count, 4);
    EXPECT_EQ(AutoType(1), 1);
    EXPECT_EQ(Undo()->count, 0);
    {
        Script s;
        s.MsgBox(pui::kIdYes);
        EXPECT_TRUE(Frame()->RunCommand(32884));
    }
    // The underline, of the same group, is ordinary now and stays.
    ASSERT_EQ(Doc(1)->body->count, 2);
    // Tiles 1 and 3 are gone, 4 - 2 = 2, so the underline moves up to number 1 and "Two" to number
    // 2.
    EXPECT_EQ(TileText(1, 1), "Underline");
    EXPECT_EQ(AutoType(1), 0);
    EXPECT_EQ(TileText(1, 2), "Two");
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Delete Tile");
}

TEST_F(TileEditTest, CutPutsTheTilesOnTheClipboardAndPasteBringsThemBack) {
    Select(1, {3, 4});
    EXPECT_TRUE(Frame()->RunCommand(57635));
    EXPECT_EQ(Doc(1)->body->count, 2);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Cut Tile");
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    // The text form has one line per tile, each ended by CR LF, the last one included.
    EXPECT_EQ(clip.Text(), "One\r\nTwo\r\n");
    CLIP_HEADER h;
    ASSERT_EQ(Clip_PeekHeader(&h, Clip_FullFormat(), &clip), 1);
    EXPECT_EQ(h.kind, uint32_t(OBJ_QSTNR_TILE));
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(h.doc, 1);
    EXPECT_FALSE(clip.Has(Clip_LocalFormat()));

    // Paste after the underline (selected by its lower handle).
    Select(1, {2}, 1);
    // Going in after tile 2 gives the pasted tiles numbers 3 and 4 again, the places they had
    // before the cut.
    EXPECT_TRUE(Frame()->QueryCommand(57637).enabled);
    EXPECT_TRUE(Frame()->RunCommand(57637));
    ASSERT_EQ(Doc(1)->body->count, 4);
    EXPECT_EQ(TileText(1, 3), "One");
    EXPECT_EQ(TileText(1, 4), "Two");
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Paste");
}

} // namespace

namespace {

TEST_F(TileEditTest, InsertButtonPopsUpTheQuestionnaireItems) {
    Select(1, {3});
    ASSERT_TRUE(Frame()->QueryCommand(32882).enabled);
    Script s;
    // The answers are queued before the command runs: the popup picks 32921, which opens dialog
    // 1210, and that is cancelled so that no style is added.
    s.Popup(32921).Dialog(1210, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
    EXPECT_TRUE(Frame()->RunCommand(32882));
    ASSERT_GE(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].kind, pui::RequestKind::Popup);
    EXPECT_NE(s.Shown()[0].text.find("Question..."), std::string::npos) << s.Shown()[0].text;
    // Between the managed title and its underline nothing goes in unasked.
    Select(1, {1});
    Script t;
    t.MsgBox(pui::kIdNo);
    EXPECT_EQ(Edit_PasteDrop(List(), nullptr, nullptr, EDIT_INSERT_NEW, 1, 0, 0, nullptr, nullptr,
                             nullptr, Frame()),
              0);
    // With start 0, rfind can match only at position 0, so this checks how the message begins and
    // leaves the rest open.
    EXPECT_EQ(t.Last().text.rfind("Cannot insert before or between these title or logo tiles", 0),
              0u)
        << t.Last().text;
}

} // namespace
