// Page frames and backgrounds: the empty-document hint, the slide frame of
// report pages and the background fill with tiled pictures.
#include "paint_fixture.h"

#include "project/picture.h"

namespace {

TEST_F(PaintTest, TheEmptyDocumentHintShowsForTheOnlyQuestionnaireAndCustomReports) {
    const RECT margins{96, 96, 720, 960};
    {
        // File New made questionnaire 1; a second one shows no hint.
        const int d = PaperDoc();
        // PaperDoc has to have added a questionnaire beside the first, or the blank result below
        // would prove nothing.
        ASSERT_GE(Proj_CountQstnrs(Docs()), 2);
        Bitmap96 b(mu, 816, 1056, true);
        Paint_EmptyDocHint(Doc(d), &b.p);
        EXPECT_EQ(b.Ink(margins), 0);
    }
    const int r = DocList_AddNewDoc(Docs(), DOC_RPT, "Custom", 0);
    ASSERT_GT(r, 0);
    ASSERT_FALSE(Doc(r)->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE));
    // A new report may come with tiles, so both lists are emptied before the hint is asked for.
    // Deleting at index count takes the last entry each time and leaves the numbers of the others
    // alone.
    while (Doc(r)->body->count > 0)
        Tile_Delete(Doc(r)->body, Doc(r)->body->count, Doc(r)->pageGraphics, r, 0);
    while (Doc(r)->pageGraphics->count > 0)
        Tile_Delete(Doc(r)->pageGraphics, Doc(r)->pageGraphics->count, nullptr, r, 0);
    Bitmap96 b(mu, 816, 1056, true);
    Paint_EmptyDocHint(Doc(r), &b.p);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_GT(b.Ink(margins), 200);
}

TEST_F(PaintTest, TheSlideFrameIsASquareOnPortraitAndTheSheetOnLandscape) {
    const int r = DocList_AddNewDoc(Docs(), DOC_RPT, "Slides", 0);
    ASSERT_GT(r, 0);
    DOCUMENT* d = Doc(r);
    struct Case {
        int width, height;
        bool inkLow; // ink in the lowest fifth of the sheet
    } cases[] = {{12240, 15840, false}, {15840, 12240, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        d->paperWidth = int16_t(c.width);
        d->paperHeight = int16_t(c.height);
        // Paper sizes are twips and the bitmap has 15 twips a pixel: 12240 x 15840 gives 816 x
        // 1056.
        Bitmap96 b(mu, c.width / 15, c.height / 15);
        b.p.page = 1;
        Paint_SlideFrame(d, &b.p);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        const int w = c.width / 15, h = c.height / 15;
        // The shorter side less 720 gives (12240 - 720) / 15 = 768 in both cases. On the portrait
        // sheet row 768 lies above the lowest fifth, which is checked from 1056 * 4 / 5 + 10 =
        // 854. On the landscape sheet that check starts at 662, so the same row falls inside it.
        const int bottom = (std::min(c.width, c.height) - 720) / 15;
        EXPECT_GT(b.Ink(RECT{w / 4, bottom - 4, w / 2, bottom + 4}), 0) << "the bottom side";
        EXPECT_EQ(b.Ink(RECT{0, h * 4 / 5 + 10, w, h}) > 0, c.inkLow);
    }
}

TEST_F(PaintTest, ATiledBackgroundOfAMissingPictureLeavesTheArea) {
    const int r = DocList_AddNewDoc(Docs(), DOC_RPT, "Tiled", 0);
    DOCUMENT* d = Doc(r);
    Doc_SetBackgroundKind(d, 5);
    PIC_LIST* list = Pic_ProjectList();
    ASSERT_NE(list, nullptr);
    PICTURE missing{};
    Pic_Init(&missing, 0);
    missing.flags |= PIC_MISSING;
    const int n = Pic_AddToList(list, &missing);
    ASSERT_GT(n, 0);
    struct Case {
        // The number of the missing picture leaves the green as it was. A number past the end of
        // the list, read after the picture was added, gives a white fill.
        int picture;
        COLORREF after;
    } cases[] = {{n, 0x00FF00}, {list->count + 1, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        d->bgPicture = int16_t(c.picture);
        Bitmap96 b(mu, 50, 50);
        HBRUSH green = MvGdi_CreateBrush(LOGBRUSH{0, 0x00FF00, 0});
        // The green ground tells an area left alone from one filled with white.
        MvGdi_FillRect(b.dc, RECT{0, 0, 50, 50}, green);
        MvGdi_DeleteObject(green);
        const RECT area{0, 0, 50, 50};
        Paint_FillBackground(d, &b.p, &area, nullptr, 0);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(b.At(25, 25), c.after);
    }
}

} // namespace

namespace {

// A Data Table report waiting to be built again is not painted as it is:
// the painter refuses it until the formatting driver has built it.
TEST_F(PaintTest, AManagedReportWaitingToBeBuiltPaintsOnceBuilt) {
    const int r = DocList_AddNewDoc(Docs(), DOC_RPT, "Data Table", RPT_DATA_TABLE);
    ASSERT_GT(r, 0);
    Format(r);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The flag is set on a report that is already formatted, so the refusal below comes from the
    // flag and not from a pending layout.
    Doc(r)->rpt->flags |= RPT_DATA_TABLE_REFRESH;
    Bitmap96 b(mu, 816, 1056, true);
    int first = 0, last = 0;
    Paint_GetVisiblePages(Doc(r), b.dc, &b.p, nullptr, &first, &last);
    EXPECT_EQ(TopErr(), 0xD005);
    // The expected error is dropped here so that the later checks for no errors cover the second
    // build and paint alone.
    Clear();
    Format(r);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Doc(r)->rpt->flags & RPT_DATA_TABLE_REFRESH, 0u);
    Paint_GetVisiblePages(Doc(r), b.dc, &b.p, nullptr, &first, &last);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

} // namespace
