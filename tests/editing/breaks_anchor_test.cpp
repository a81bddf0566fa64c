// The Breaks dialog over the selected tile of a laid-out questionnaire and a
// report, and the Anchor Graphic dialog over a page graphic, run through the
// interaction seam as the user answers them.
#include "editing/anchor_dlg.h"
#include "editing/breaks_dlg.h"
#include "tiles/tile_file.h"
#include "view_mouse_fixture.h"

#include <functional>

namespace {

using Action = std::function<void(pui::Dialog&)>;

// Starts with four questions and no sections. A test creates the sections it needs, then selects
// the tile whose breaks it edits.
struct BreaksTest : ViewMouseTest {
    void SetUp() override {
        ViewMouseTest::SetUp();
        AddQuestions(4);
        Paper({{1, 2, 3, 4}});
        LayOut();
    }
    // Runs the dialog as Insert > Breaks does; boxes message boxes answered.
    void Run(Action action, int boxes = 0) {
        // The action is copied, as it runs only once the dialog opens. The boxes are queued behind
        // the dialog although they are answered while it is still open.
        script.Dialog(3301, [action](pui::TopWnd& w) { action(*w.AsDialog()); });
        for (int i = 0; i < boxes; ++i)
            script.Press(5001, pui::kIdOk);
        // The command depends on the selection, so the caller has to select a tile before calling
        // Run.
        ASSERT_TRUE(Edit_CanInsertBreaks(List()));
        Brk_RunDialog(Frame());
        // Catches a message box that was expected but never came up.
        EXPECT_EQ(script.Pending(), 0u);
    }
    // Looks in the questionnaire's body unless another document is given. The tests fetch a new
    // reference after a dialog run and do not reuse the one from before it.
    TILE_REF Ref(int n, DOCUMENT* d = nullptr) {
        TILE_REF r;
        Tile_GetRef((d ? d : Doc())->body, &r, n, Store());
        return r;
    }
    int Section(int n) {
        TILE_REF r = Ref(n);
        return Tile_GetSectionNum(&r);
    }
    // Tile n starts a section of the columns (2 to 4).
    void StartSection(int n, int columns) {
        SelectOnly({n});
        COL_SECTION s{};
        // The column count shares the word with the flag bits; it is read back with BRK_COLUMNS.
        s.flags = uint16_t(columns | BRK_EQUAL);
        s.gap[0] = s.gap[1] = s.gap[2] = 720;
        s.width[0] = s.width[1] = s.width[2] = -32767;
        // This works on the selected tile, hence the selection above, and tile n stays selected
        // afterwards.
        ASSERT_EQ(Brk_ApplySelTile(Doc(), 0, 0, &s), 0);
    }
    Script script;
};

TEST_F(BreaksTest, TheSecondOfTwoSideBySideTilesEditsTheFirst) {
    TILE_REF r = Ref(3);
    // Puts tile 3 next to tile 2. The page break chosen with tile 3 selected must then land on
    // tile 2 and leave tile 3 without one.
    Tile_SetBeside(&r, 1);
    SelectOnly({3});
    Run([](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(3310), 0);
        EXPECT_TRUE(d.Item(3321).IsVisible());
        EXPECT_FALSE(d.Item(3321).IsEnabled()) << "no section: the layout controls rest";
        EXPECT_FALSE(d.Item(3325).IsVisible());
        d.Press(3310);
        d.Press(pui::kIdOk);
    });
    r = Ref(2);
    EXPECT_EQ(Tile_GetNewPage(&r), 1);
    r = Ref(3);
    EXPECT_EQ(Tile_GetNewPage(&r), 0);
    EXPECT_TRUE(Proj_IsChanged(0));
}

TEST_F(BreaksTest, TurningNewSectionOffJoinsTheSectionBefore) {
    // Sections starting at tiles 2 and 4 give the numbers 0, 1, 1, 2, where 0 means in front of
    // the first section.
    StartSection(2, 2);
    StartSection(4, 3);
    ASSERT_EQ(Doc()->sectionCount, 2);
    EXPECT_EQ(std::vector<int>({Section(1), Section(2), Section(3), Section(4)}),
              std::vector<int>({0, 1, 1, 2}));
    SelectOnly({2});
    Run([](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(3312), 1);
        // The list counts from 0, so selection 1 stands for two columns.
        EXPECT_EQ(d.Item(3321).GetCurSel(), 1);
        EXPECT_TRUE(d.Item(3328).IsVisible()) << "equal widths: the spaces";
        EXPECT_FALSE(d.Item(3325).IsVisible());
        d.Press(3312);
        EXPECT_FALSE(d.Item(3321).IsEnabled());
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Doc()->sectionCount, 1);
    // Tiles 2 and 3 fall back to 0, and the section of tile 4 moves up from 2 to 1.
    EXPECT_EQ(std::vector<int>({Section(1), Section(2), Section(3), Section(4)}),
              std::vector<int>({0, 0, 0, 1}));
    // Section numbers count from 1 but the array from 0, so entry 0 is now the section with three
    // columns.
    EXPECT_EQ(Doc()->sections[0].flags & BRK_COLUMNS, 3);
}

TEST_F(BreaksTest, TheLengthsReadAndTheFirstMissingOneNamed) {
    // The four-column cases empty each of the six lengths in turn, to show that each is reported
    // by its own name. Field 3328 has two names: "Column spaces" with equal widths and "First
    // space" with unequal ones.
    struct Case {
        int columns;
        bool unequal;
        int emptied;
        const char* named; // null: accepted
    } const cases[] = {
        {2, false, 3328, "Column spaces"},
        {2, false, 3325, nullptr},
        {4, true, 3328, "First space"},
        {4, true, 3325, "First column width"},
        {4, true, 3330, "Second column width"},
        {4, true, 3332, "Second space"},
        {4, true, 3334, "Third column width"},
        {4, true, 3336, "Third space"},
        {3, true, 3334, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emptied);
        SelectOnly({2});
        // The script serves all rounds and its list keeps growing, so counts are relative: one
        // more for the dialog, two more when a box followed.
        const size_t before = script.Shown().size();
        Run(
            [&](pui::Dialog& d) {
                // An accepted round leaves its section on tile 2, so the boxes may already be as
                // wanted; they are pressed only when they differ.
                if (!d.IsItemChecked(3312)) d.Press(3312);
                d.Item(3321).Choose(c.columns - 1);
                if ((d.IsItemChecked(3323) != 0) != c.unequal) d.Press(3323);
                // Hidden fields are skipped. With equal widths 3325 is hidden, so naming it as the
                // emptied field changes nothing and the case is accepted.
                for (int id : {3325, 3328, 3330, 3332, 3334, 3336})
                    if (d.Item(id).IsVisible()) d.Item(id).Type(id == c.emptied ? "" : "0.5");
                d.Press(pui::kIdOk);
                if (c.named) {
                    EXPECT_FALSE(d.IsEnded());
                    d.Press(pui::kIdCancel);
                }
            },
            c.named ? 1 : 0);
        const std::vector<pui::Request>& shown = script.Shown();
        if (c.named) {
            ASSERT_EQ(shown.size(), before + 2);
            EXPECT_EQ(shown.back().text, std::string("Must supply a value for ") + c.named + ".");
            EXPECT_EQ(shown.back().caption, "Breaks");
        } else {
            EXPECT_EQ(shown.size(), before + 1);
            // An accepted round leaves tile 2 in a section, so its number is at least 1 and the
            // index stays valid.
            EXPECT_EQ(Doc()->sections[Section(2) - 1].flags & BRK_COLUMNS, c.columns);
        }
    }
}

// ---- the anchor dialog ----

struct AnchorTest : ViewMouseTest {
    void SetUp() override {
        ViewMouseTest::SetUp();
        // The callout settings are remembered beyond a single dialog, so they are dropped before
        // and after each test; otherwise one test would decide the starting values of the next.
        Anchor_ForgetRemembered();
        AddQuestions(2);
        Paper({{1, 2}});
        Doc()->viewMode = VIEW_MODE_PAGE_GRAPHICS;
        text = PageGraphic(0, TILE_POS{1, 2880, 5760, 5760, 7200});
        box = PageGraphic(3, TILE_POS{1, 2880, 8640, 5760, 10080});
        LayOut();
    }
    void TearDown() override {
        Anchor_ForgetRemembered();
        ViewMouseTest::TearDown();
    }
    int Run(int graphic, Action action, int boxes = 0) {
        // The second argument makes the number count among the page graphics instead of the body
        // tiles.
        SelectOnly({graphic}, true);
        EXPECT_TRUE(Edit_CanAnchorGraphic(List(), 0));
        script.Dialog(1405, [action](pui::TopWnd& w) { action(*w.AsDialog()); });
        for (int i = 0; i < boxes; ++i)
            script.MsgBox(pui::kIdOk);
        CAnchorDlg dlg(Frame());
        // The result is 1 while the anchor still has to be placed in the view, 0 when an existing
        // one was edited or removed, and the Cancel id otherwise.
        const int rc = dlg.DoModal();
        EXPECT_EQ(script.Pending(), 0u);
        return rc;
    }
    // Gives null for a graphic without an anchor. It looks the graphic up at each call, so it
    // shows the state after the latest dialog.
    const TILE_ANCHOR* Anchor(int g) {
        TILE_REF r;
        Tile_GetRef(Doc()->pageGraphics, &r, g, Store());
        return r.pageGraphic->anchor;
    }
    int text = 0, box = 0;
    Script script;
};

TEST_F(AnchorTest, OnlyATextGraphicHasACalloutLine) {
    TILE_REF r;
    Tile_GetRef(Doc()->pageGraphics, &r, box, Store());
    TILE_ANCHOR* a = nullptr;
    Tile_NewAnchor(&a);
    // Puts 1 into the low three bits, a callout that this kind of graphic cannot show. OK must
    // clear it, which the last expectation checks.
    a->flags = (a->flags & ~7u) | 1;
    Tile_SetAnchor(&r, a);
    // ShoFree takes the address of a void pointer, hence the second variable.
    void* h = a;
    App_GetUtil()->ShoFree(&h);
    EXPECT_EQ(Run(box,
                  [](pui::Dialog& d) {
                      for (int id : {4398, 4399, 4396, 4397, 4401, 4402, 4403})
                          EXPECT_FALSE(d.Item(id).IsVisible()) << id;
                      d.Press(pui::kIdOk);
                  }),
              1);
    ASSERT_TRUE(Anchor(box) != nullptr);
    EXPECT_EQ(Anchor(box)->flags & 7, 0u);
}

TEST_F(AnchorTest, TheLineWeightAndTheRememberedCallout) {
    // 0.05 points is refused, 36 taken as 720 twips; a new anchor ends with 1.
    const int rc = Run(
        text,
        [](pui::Dialog& d) {
            EXPECT_FALSE(d.Item(4399).IsEnabled());
            d.Press(4398);
            EXPECT_TRUE(d.Item(4399).IsEnabled());
            EXPECT_EQ(d.GetItemText(4399), "1");
            d.Item(4399).Type("0.05");
            d.Item(4396).Choose(1);
            d.Item(4397).Choose(2);
            d.Press(pui::kIdOk);
            EXPECT_FALSE(d.IsEnded());
            d.Item(4399).Type("36");
            d.Press(pui::kIdOk);
        },
        1);
    EXPECT_EQ(rc, 1);
    ASSERT_GE(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].text, "Line weight must be between 0.1 and 36 points.");
    EXPECT_EQ(script.Shown()[1].caption, "Anchor");
    ASSERT_TRUE(Anchor(text) != nullptr);
    // A point is 20 twips, so 36 points give 36 * 20 = 720.
    EXPECT_EQ(Anchor(text)->lineWeight, 720);
    // Three fields of three bits each: 1 for the callout line, then the choices 1 and 2 of the two
    // lists, together 1 + 8 + 128 = 137.
    EXPECT_EQ(Anchor(text)->flags & 0x1FF, 1u | (1u << 3) | (2u << 6));
    EXPECT_NE(UndoText().find("Anchor Edit"), std::string::npos);
    // Placed on tile 1 from the middle of the view, and edited again: 0.
    LayOut();
    DOCUMENT* d = Doc();
    RECT r{};
    // The drag of a new anchor begins at the middle of the view, so the press has to hit that
    // point.
    ASSERT_EQ(View_MouseDown(d, (d->viewRect[0] + d->viewRect[2]) / 2,
                             (d->viewRect[1] + d->viewRect[3]) / 2, 0, &r, 1),
              VIEW_DRAG_ANCHOR);
    const TILE_RECT t1 = View(1);
    // A point just inside the corner of tile 1, so the anchor lands on that tile.
    Step(VIEW_DRAG_ANCHOR, t1.left + 10, t1.top + 5);
    View_EndDrag(d, 1);
    EXPECT_EQ(Anchor(text)->flags & ANCHOR_NEW, 0u);
    LayOut();
    EXPECT_EQ(Run(text, [](pui::Dialog& d) { d.Press(pui::kIdOk); }), 0);
    // The next new anchor starts from the remembered callout.
    const int other = PageGraphic(0, TILE_POS{1, 7200, 5760, 9360, 7200});
    LayOut();
    EXPECT_EQ(Run(other,
                  [](pui::Dialog& d) {
                      EXPECT_EQ(d.IsItemChecked(4398), 1);
                      EXPECT_EQ(d.GetItemText(4399), "36");
                      EXPECT_EQ(d.Item(4396).GetCurSel(), 1);
                      EXPECT_EQ(d.Item(4397).GetCurSel(), 2);
                      d.Press(pui::kIdCancel);
                  }),
              pui::kIdCancel);
    // The proposed callout was only shown: after Cancel the graphic still has no anchor.
    EXPECT_TRUE(Anchor(other) == nullptr);
    // Remove takes the anchor off.
    EXPECT_EQ(Run(text, [](pui::Dialog& d) { d.Press(4400); }), 0);
    EXPECT_TRUE(Anchor(text) == nullptr);
}

TEST_F(AnchorTest, ANewAnchorIsPlacedFromTheMiddleOfTheView) {
    ASSERT_EQ(Run(text, [](pui::Dialog& d) { d.Press(pui::kIdOk); }), 1);
    LayOut();
    DOCUMENT* d = Doc();
    const int x = (d->viewRect[0] + d->viewRect[2]) / 2, y = (d->viewRect[1] + d->viewRect[3]) / 2;
    RECT r{};
    ASSERT_EQ(View_MouseDown(d, x, y, 0, &r, 1), VIEW_DRAG_ANCHOR);
    // The rectangle holds the two ends of a line, not a box: left and top are the pressed point,
    // right and bottom the upper left corner of the graphic.
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    const TILE_RECT g = View(text, true);
    EXPECT_EQ(r.right, g.left);
    EXPECT_EQ(r.bottom, g.top);
    View_EndDrag(d, 0);
}

} // namespace
