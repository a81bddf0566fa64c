/*
 * Checks how a zoom setting becomes the view's scale, margins and pages across, and how the view
 * finds its place again. Small numbers name fixed arrangements and 25 to 200 are percentages.
 * Tests give a document an 800 x 600 view, apply a setting and read the document's fields.
 * Changing the setting keeps the earlier one and an anchor for its origin, and both are stored in
 * the document header. The custom zoom dialog is driven by a script of the windows expected.
 */
#include "tests/render_geometry/geometry_fixture.h"

#include "app/zoom_dlg.h"
#include "platform/base/codec.h"
#include "platform/ui/testing/script.h"

namespace {

class Zoom : public GeometryTest {
protected:
    DOCUMENT* Paper() {
        DOCUMENT* d = Doc(1);
        d->viewRect[0] = d->viewRect[1] = 0;
        d->viewRect[2] = 800;
        d->viewRect[3] = 600;
        return d;
    }
};

TEST_F(Zoom, SettingsGiveTheirScaleAndArrangement) {
    DOCUMENT* d = Paper();
    struct {
        // div is the twips per pixel, 0 where it is not checked. Full size is 1440 / 96 = 15.
        // Setting 1 enlarges by 1.6, and 15 / 1.6 = 9.375 becomes 9; 200 percent gives 7.5, which
        // becomes 8.
        int setting, div, margin, across;
    } cases[] = {
        {2, 15, 120, 1}, {1, 9, 90, 1},  {200, 8, 70, 1}, {25, 60, 157, 1},
        {4, 0, 120, 2},  {5, 0, 180, 4}, {250, 0, 0, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(View_ApplyZoom(d, c.setting), 0) << c.setting;
        EXPECT_EQ(d->across, c.across) << c.setting;
        if (c.setting == 250) {
            EXPECT_EQ(d->zoom, 2) << "an unknown setting counts as full size";
            continue;
        }
        EXPECT_EQ(d->leftMargin, c.margin) << c.setting;
        if (c.div) EXPECT_EQ(d->xDiv, c.div) << c.setting;
        EXPECT_EQ(d->xStep, 16);
        EXPECT_EQ(d->yStep, 16);
    }
    ASSERT_EQ(View_ApplyZoom(d, 2), 0);
    EXPECT_EQ(d->hitTol, 132); // 15 twips x 4 pixels x 2.2
}

TEST_F(Zoom, StepsStopAtTheEndsAndRefuseBadSteps) {
    DOCUMENT* d = Paper();
    // A positive value names a setting, while -1 moves one setting up and -2 one down. Here they
    // are tried at 5 and at 1, where there is nowhere further to go.
    ASSERT_EQ(View_StepZoom(d, 5), 0);
    ASSERT_EQ(View_StepZoom(d, -1), 0);
    EXPECT_EQ(d->zoom, 5);
    ASSERT_EQ(View_StepZoom(d, 1), 0);
    ASSERT_EQ(View_StepZoom(d, -2), 0);
    EXPECT_EQ(d->zoom, 1);
    for (int bad : {0, 7, 24, 201}) {
        EXPECT_EQ(View_StepZoom(d, bad), 0xD005) << bad;
        ClearErr();
    }
    ASSERT_EQ(View_StepZoom(d, 150), 0);
    EXPECT_EQ(View_StepZoom(d, -1), 0xD005) << "no fixed step from a percentage";
    ClearErr();
}

TEST_F(Zoom, WebQuestionnaireShowsOnePageWithoutMarginOrGap) {
    DOCUMENT* d = Doc(WebQstnr(1));
    d->viewRect[2] = 800;
    d->viewRect[3] = 600;
    ASSERT_EQ(View_ApplyZoom(d, 4), 0);
    // Setting 4 puts two pages side by side on paper; a web questionnaire gets 3 instead.
    EXPECT_EQ(d->zoom, 3);
    EXPECT_EQ(d->across, 1);
    EXPECT_EQ(d->leftMargin, 0);
    EXPECT_EQ(d->topGap, 0);
}

TEST_F(Zoom, SwitchingAwayAndBackReturnsToTheSameOrigin) {
    DOCUMENT* d = Paper();
    d->pageCount = 3;
    ASSERT_EQ(View_ApplyZoom(d, 3), 0);
    const VIEW_PAGE_POINT at{2, 1440, 2880};
    ASSERT_EQ(View_SetScrollRange(d, &at, 0), 0);
    const int32_t before[3] = {d->origin[0], d->origin[1], d->origin[2]};
    EXPECT_EQ(before[0], 2);
    // Leaving setting 3 for a percentage saves its origin, and going back to 3 must restore page
    // and both offsets.
    ASSERT_EQ(View_ApplyZoom(d, 160), 0);
    ASSERT_EQ(View_ApplyZoom(d, 3), 0);
    EXPECT_EQ(d->origin[0], before[0]);
    EXPECT_EQ(d->origin[1], before[1]);
    EXPECT_EQ(d->origin[2], before[2]);
}

TEST_F(Zoom, RefusedWhileTheLastTileWaitsForLayout) {
    DOCUMENT* d = Paper();
    ASSERT_EQ(View_ApplyZoom(d, 2), 0);
    TILE_REF r = Insert(1, New(3));
    Tile_SetUpdFlags(&r, 4, 1);
    // A refusal must leave the document as it was, so the setting and scale applied above are
    // expected again.
    EXPECT_EQ(View_ApplyZoom(d, 200), 0xD011);
    ClearErr();
    EXPECT_EQ(d->zoom, 2);
    EXPECT_EQ(d->xDiv, 15);
}

TEST_F(Zoom, FittingWithoutASelectedBlockKeepsTheScale) {
    DOCUMENT* d = Paper();
    ASSERT_EQ(View_ApplyZoom(d, 1), 0);
    // Setting 6 fits the view to the selected block. With none selected the setting is taken over,
    // yet the scale of setting 1 stays.
    ASSERT_EQ(View_ApplyZoom(d, 6), 0);
    EXPECT_EQ(d->zoom, 6);
    EXPECT_EQ(d->xDiv, 9);
    EXPECT_FLOAT_EQ(d->zoomFactor, 1.6f);
}

TEST_F(Zoom, CustomZoomDialog) {
    DOCUMENT* d = Paper();
    Docs()->activeDoc = 1;
    ASSERT_EQ(View_ApplyZoom(d, 2), 0);
    pui::testing::Script s;
    // The script answers the dialog and two messages. 300 is out of range and abc is no number, so
    // each brings a message and leaves the dialog open; 150 then closes it. Shown lists the dialog
    // first, so the messages are at 1 and 2.
    s.Dialog(1220,
             [](pui::TopWnd& w) {
                 EXPECT_EQ(w.AsDialog()->GetItemText(2642), "100");
                 EXPECT_EQ(w.AsDialog()->GetItemText(2643), "(Allows 25-200%; currently at 100%)");
                 w.AsDialog()->Item(2642).Type("300");
                 w.Press(pui::kIdOk);
                 w.AsDialog()->Item(2642).Type("abc");
                 w.Press(pui::kIdOk);
                 w.AsDialog()->Item(2642).Type("150");
                 w.Press(pui::kIdOk);
             })
        .MsgBox(pui::kIdOk)
        .MsgBox(pui::kIdOk);
    CZoomTo dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(d->zoom, 150);
    ASSERT_GE(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[1].text, "Zoom must be 25 to 200 percent");
    EXPECT_EQ(s.Shown()[1].caption, "Custom Zoom");
    EXPECT_EQ(s.Shown()[2].text, "Zoom must be 25 to 200 percent");
}

TEST_F(Zoom, CustomZoomWithoutADocument) {
    Docs()->activeDoc = 0;
    pui::testing::Script s;
    s.Dialog(1220, [](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(2643), "No document to zoom");
        w.Press(pui::kIdOk); // nothing happens: the dialog stays open
        w.Press(pui::kIdCancel);
    });
    CZoomTo dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
}

TEST_F(Zoom, SettingAndSavedOriginAreStoredWithTheDocument) {
    DOCUMENT* d = Paper();
    d->pageCount = 2;
    // Two settings in turn are needed: the first becomes prevZoom and its origin fills the anchor.
    ASSERT_EQ(View_ApplyZoom(d, 3), 0);
    ASSERT_EQ(View_ApplyZoom(d, 160), 0);
    uint8_t bytes[DOC_HEADER_SIZE] = {};
    Doc_EncodeHeader(*d, bytes);
    EXPECT_EQ(pbase::LoadI16(bytes + 188), 160);
    EXPECT_EQ(pbase::LoadI16(bytes + 190), 3);
    EXPECT_EQ(pbase::LoadI32(bytes + 192), d->anchor[0]);
    EXPECT_EQ(pbase::LoadI32(bytes + 196), d->anchor[1]);
    EXPECT_EQ(pbase::LoadI32(bytes + 200), d->anchor[2]);
    DOCUMENT back{};
    Doc_DecodeHeader(bytes, back);
    EXPECT_EQ(back.zoom, 160);
    EXPECT_EQ(back.prevZoom, 3);
    // Without an anchor the previous setting is stored as 0, the record keeps its own.
    d->anchor[0] = -9999;
    Doc_EncodeHeader(*d, bytes);
    EXPECT_EQ(pbase::LoadI16(bytes + 190), 0);
    EXPECT_EQ(d->prevZoom, 3);
}

} // namespace
