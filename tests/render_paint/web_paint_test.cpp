// Web pages and kiosk screens: frame titles, the kiosk progress indicator,
// the furniture of paged surveys (progress bar, notices, hidden bands,
// masked login answers, image buttons) and printed sheets cut from screen
// pages.
#include "paint_fixture.h"

#include <filesystem>
#include <fstream>

#include "answers/ans_access.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/hdrftr.h"
#include "project/kiosk.h"
#include "project/logins.h"
#include "project/pagelist.h"
#include "render/screen_geom.h"
#include "render/screen_style.h"
#include "render/web_furniture.h"
#include "render/web_paint.h"
#include "tests/platform_paint/picture_files.h"
#include "tiles/txsty.h"
#include "webgen/web_buttons.h"

namespace {

// Pixels of a colour inside a rectangle of pixels.
int CountIn(const Bitmap96& b, RECT r, COLORREF c) {
    // The rectangle is clamped to the bitmap, and its right and bottom are exclusive. A rectangle
    // wholly outside, or one with its sides reversed, counts 0, so a test expecting 0 should also
    // make sure that its rectangle is a real one.
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(b.h, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(b.w, int(r.right)); ++x)
            n += b.At(x, y) == c;
    return n;
}

// Whether two bitmaps agree inside a rectangle of pixels.
bool Same(const Bitmap96& a, const Bitmap96& b, RECT r) {
    // Unlike CountIn this does not clamp, so the rectangle must lie inside both bitmaps. Two blank
    // areas agree as well, which is why the callers also check for ink.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// Points the application's web images folder at a temporary one for the length of each test, so
// that button and progress bar pictures come from files the test wrote. It also builds the paged
// survey and the kiosk questionnaire the tests paint.
class ScreenPaintTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        // The process id in the name keeps test programs running at the same time out of each
        // other's folder.
        folder =
            std::filesystem::temp_directory_path() / ("zq_webpaint_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The copy stops one byte short. The array starts zeroed, so the text stays terminated
        // even at full length.
        std::strncpy(saved, App_GetOptions()->webImagesDir, sizeof saved - 1);
        const std::string f = folder.string() + "/";
        std::strncpy(App_GetOptions()->webImagesDir, f.c_str(), APP_DIR_LEN - 1);
    }
    void TearDown() override {
        // The option is put back before the folder goes, so the application's settings do not
        // point at a deleted folder.
        std::strncpy(App_GetOptions()->webImagesDir, saved, APP_DIR_LEN - 1);
        std::filesystem::remove_all(folder);
        PaintTest::TearDown();
    }

public:
    // A black GIF of 2 x 2 pixels in the web images folder.
    void Gif(const std::string& name) {
        const std::vector<uint8_t> b = picture_files::GifFile(2, 2, {1, 1, 1, 1});
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a painter looks for it.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // A paged web survey of four pages (the last for thanks), one box on
    // each, laid out.
    int PagedSurvey() {
        const int n = AddQstnr("Paged");
        DOCUMENT* d = Doc(n);
        EXPECT_EQ(Doc_NewWebSettings(d), 0);
        Web_SetSurveyMode(d->qstnr->web, 8);
        WEB_SETTINGS* w = d->qstnr->web;
        w->flagsD |= WEB_D_CONVERTED;
        // Records in heap blocks are 4-byte aligned: new ones go through
        // holders of our own.
        WEB_HDRFTR* hf = nullptr;
        LOGIN_REC* lr = nullptr;
        if (!w->header) {
            // The second argument tells the two apart: 0 makes a header, 1 a footer. The new
            // record then belongs to the web settings, and the holder is cleared so that the
            // footer's call starts from null.
            EXPECT_EQ(HdrFtr_New(&hf, 0), 0);
            w->header = hf;
            hf = nullptr;
        }
        if (!w->footer) {
            EXPECT_EQ(HdrFtr_New(&hf, 1), 0);
            w->footer = hf;
        }
        if (!w->login) {
            EXPECT_EQ(Doc_NewLoginRec(&lr, 1, 0), 0);
            w->login = lr;
            lr = nullptr;
        }
        if (!w->login2) {
            EXPECT_EQ(Doc_NewLoginRec(&lr, 0, 0), 0);
            w->login2 = lr;
        }
        // What the new questionnaire brought along is removed, so that tile p is the one box of
        // page p.
        while (d->body->count > 0)
            Tile_Delete(d->body, d->body->count, d->pageGraphics, n, 0);
        while (d->pageGraphics->count > 0)
            Tile_Delete(d->pageGraphics, d->pageGraphics->count, nullptr, n, 0);
        // The page number is written into each box before Format, which then builds the page list
        // from four boxes on pages 1 to 4.
        for (int p = 1; p <= 4; ++p)
            Box(n, 500).qhead->pos.page = p;
        Format(n);
        EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_NE(Doc_GetPageList(d), nullptr);
        return n;
    }
    // A kiosk questionnaire of the given number of screens, one box on each.
    int Kiosk(int screens) {
        const int n = PaperDoc();
        DOCUMENT* d = Doc(n);
        EXPECT_EQ(Doc_NewKioskSettings(d, 1), 0);
        // Bit 9 on a box starts a new screen. The first box goes without it because screen 1
        // begins anyway: three screens need the bit on boxes 2 and 3.
        for (int p = 1; p <= screens; ++p)
            Box(n, 500, TILE_AUTO, p > 1 ? uint16_t(1u << 9) : 0);
        // The frame is laid out before the tiles are formatted.
        EXPECT_EQ(Kiosk_LayoutFrame(d->qstnr->kiosk, d), 0);
        Format(n);
        EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
        return n;
    }

    std::filesystem::path folder;
    char saved[APP_DIR_LEN] = {};
};

TEST_F(ScreenPaintTest, WebPageTitlesNameThePageUnlessItIsUntitled) {
    const int n = PagedSurvey();
    DOCUMENT* d = Doc(n);
    PAGE_ENTRY* e = PageList_GetPage(Doc_GetPageList(d), 1);
    ASSERT_NE(e, nullptr);
    // The title line lies one screen line above the frame.
    const RECT titleBand{0, 0, 400, Scr_LineHeight() / 15 + 2};
    // The name is replaced in the page entry itself. Clearing the field and copying one byte less
    // than its size keeps it terminated. The origin lies one line plus 30 twips down, so a title
    // drawn one line above it starts at pixel row 2, and the title band ends where the frame
    // begins.
    auto paint = [&](Bitmap96& b, const char* name) {
        std::memset(e->name, 0, sizeof e->name);
        std::strncpy(e->name, name, sizeof e->name - 1);
        b.p.page = 1;
        b.p.originY = Scr_LineHeight() + 30;
        Paint_WebPage(d, &b.p, -1, 0, nullptr);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    };
    // Draws the wanted title alone, with the same origin and text style as the page painter, so
    // that the two bitmaps can be compared pixel by pixel.
    auto expected = [&](Bitmap96& b, const char* text) {
        b.p.page = 1;
        b.p.originY = Scr_LineHeight() + 30;
        Scr_SelectTextStyle(&b.p);
        b.p.TextOutA(text, POINT{0, -Scr_LineHeight()}, 0);
    };
    struct Case {
        const char* name;
        // An empty name and the name "UnTitled" both give the bare page number. Another name goes
        // between the number and the colon.
        const char* title;
    } cases[] = {{"", "Web Page 1:"}, {"UnTitled", "Web Page 1:"}, {"Intro", "Web Page 1 Intro:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap96 got(mu, 900, 300, true), want(mu, 900, 300, true);
        paint(got, c.name);
        expected(want, c.title);
        // Without this, two empty title bands would count as a match.
        EXPECT_GT(got.Ink(titleBand), 20);
        EXPECT_TRUE(Same(got, want, titleBand));
    }
}

TEST_F(ScreenPaintTest, AContinuedWebPagePartHasNoTopBar) {
    const int n = PagedSurvey();
    DOCUMENT* d = Doc(n);
    WEB_SETTINGS* w = d->qstnr->web;
    // A sheet that holds the second piece of screen page 1.
    void* block = nullptr;
    mu.ShoAlloc(&block, int32_t(2 * sizeof(PRINT_SPLIT_ENTRY)));
    auto* e = static_cast<PRINT_SPLIT_ENTRY*>(block);
    // The entry puts screen page 1 on a sheet with a negative offset of 3000 twips, so its
    // beginning lies above the sheet and the piece counts as continued. The zeroed entry after it
    // ends the list.
    e[0] = PRINT_SPLIT_ENTRY{SPLIT_ENDS_PAGE, 0, -1, 1, 2, 0, -3000};
    e[1] = PRINT_SPLIT_ENTRY{};
    // The web settings own the split block. The old one is freed before the new one takes its
    // place, and from then on the settings hold the only pointer to the new one that is kept.
    void* oldSplit = w->printSplit;
    mu.ShoFree(&oldSplit);
    w->printSplit = block;
    w->printedPages = 2;
    w->printScale = 1;
    w->flagsA |= 1u << 3;
    const int lh = Scr_LineHeight();
    // The bitmap's painter was set up for the screen. Its job is ended first, then the same device
    // context is set up again for printing.
    auto printer = [&](Bitmap96& b) {
        b.p.EndJob();
        Paint_InitForPrint(d, b.dc, &b.p);
        b.p.page = 1;
    };
    Bitmap96 got(mu, 900, 600), want(mu, 900, 600);
    printer(got);
    // Here the third argument is 0, the index of the split entry made above. The screen tests pass
    // -1 and paint the whole page.
    Paint_WebPage(d, &got.p, 0, 0, nullptr);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    printer(want);
    Scr_SelectTextStyle(&want.p);
    want.p.TextOutA("Web Page 1 -- continued:", POINT{0, d->margin[2]}, 0);
    // On paper the title starts at the top margin and the frame one line below it, both turned
    // from twips into pixels.
    const int frameTop = (d->margin[2] + lh) / 15;
    const RECT title{0, frameTop - lh / 15, 500, frameTop};
    EXPECT_GT(got.Ink(title), 20);
    EXPECT_TRUE(Same(got, want, title));
    // The strip starts at column 100 to stay clear of the left bar, which has the same colour.
    // Finding that bar in the first 20 columns shows that the frame was painted and just the top
    // bar left out.
    const RECT bar{100, frameTop + 2, 400, frameTop + 20};
    EXPECT_EQ(CountIn(got, bar, GDIx_GetSysColor(15)), 0) << "no top bar";
    EXPECT_GT(CountIn(got, RECT{0, frameTop + 2, 20, frameTop + 20}, GDIx_GetSysColor(15)), 0)
        << "the left bar";
}

TEST_F(ScreenPaintTest, TheKioskProgressIndicatorStartsOnScreenTwo) {
    // Kinds: 2 the bar at the top centre, 1 the thermometer at the right.
    struct Case {
        int kind, screens, screen;
        bool shown;
    } cases[] = {
        {2, 3, 1, false}, {2, 3, 2, true}, {2, 1, 1, false}, {1, 3, 1, false}, {1, 3, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << ", " << c.screens << " screens, screen " << c.screen);
        // Each case builds its own questionnaire, so buttons and flags recorded by one paint do
        // not carry over to the next.
        const int n = Kiosk(c.screens);
        DOCUMENT* d = Doc(n);
        KIOSK_SETTINGS* k = d->qstnr->kiosk;
        int count = 0;
        Kiosk_GetScreens(k, &count);
        ASSERT_EQ(count, c.screens);
        // Bits 28 to 30 hold the indicator's kind as a number, so they are cleared before the new
        // kind goes in. Bit 31 is cleared with them. Kind 2 sets bit 29 alone.
        k->flagsA = (k->flagsA & ~(7u << 28) & ~(1u << 31)) | (uint32_t(c.kind) << 28);
        Bitmap96 b(mu, 1000, 800, true);
        b.p.page = c.screen;
        RECT content{};
        Paint_KioskScreen(d, &b.p, -1, 0, &content);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        if (c.screen == 2) {
            // The frame buttons stand in the bottom band: "Next" at the right.
            RECT next{};
            Kiosk_GetButtonRect(k, &next, 2);
            // The button rectangle is measured upwards from the bottom of the band, so its top is
            // the larger number and is subtracted to get a bitmap row. The band's height is in
            // twips and is added to the content's bottom, which is in pixels. The two pixels taken
            // off each side keep the count inside the button's border.
            const int bottom = content.bottom + k->value24[1] / 15;
            const RECT px{next.left / 15 + 2, bottom - next.top / 15 + 2, next.right / 15 - 2,
                          bottom - next.bottom / 15 - 2};
            EXPECT_GT(CountIn(b, px, GDIx_GetSysColor(15)), 0) << "the Next button";
            // The screen records the buttons it shows: Next, not Start.
            const KIOSK_SCREEN* screen = Kiosk_GetScreens(k, &count) + 1;
            // The records count from 0, so the second one belongs to screen 2. Of the two low
            // bits, the value 2 stands for Next and the value 1 for Start.
            EXPECT_EQ(screen->buttons & 3, 2);
        }
        // The done share is the one blue part of the indicator, so the whole bitmap can be
        // searched whatever the kind and its place.
        EXPECT_EQ(CountIn(b, RECT{0, 0, 1000, 800}, 0xFF0000) > 0, c.shown) << "the done share";
    }
}

TEST_F(ScreenPaintTest, APrintedKioskSheetPaintsItsScreensAtTheirOrigins) {
    const int n = Kiosk(3);
    DOCUMENT* d = Doc(n);
    // Three short screens share the first sheet.
    d->paperWidth = 12240;
    d->paperHeight = 15840;
    // This builds the table that assigns screens to printed sheets. The new paper size has to be
    // set before it.
    ASSERT_GE(Doc_SplitScreenPages(d), 0) << std::hex << TopErr();
    int printed = 0;
    const PRINT_SPLIT_ENTRY* s = Doc_GetPrintSplit(d, &printed, nullptr);
    ASSERT_NE(s, nullptr);
    std::vector<std::pair<int, int>> want;
    // The table ends at an entry whose flags, screen page and printed page are all 0. Entries of
    // other sheets are passed over.
    for (; s->flags || s->screenPage || s->printedPage; ++s)
        if (s->printedPage == 1) want.emplace_back(s->screenPage, s->offset);
    // With fewer than two screens on the sheet, the order check below would have nothing to
    // compare.
    ASSERT_GE(want.size(), 2u);
    std::vector<std::pair<int, int>> got;
    int part = 0, first = 0, last = 0, origin = 0, split = 0;
    // The call keeps its place in part and split, so both start at 0 and must not be touched
    // between calls. It returns false when the sheet has no further screen.
    while (Paint_NextPagePart(d, 1, &part, 0, &first, &last, &origin, &split))
        got.emplace_back(part, origin);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(got, want);
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_GT(got[i].second, got[i - 1].second) << "each screen lower on the sheet";

    // A box pulled up across the top margin plus one title line is cut
    // there.
    float scale = 0;
    Doc_GetPrintSplit(d, nullptr, &scale);
    ASSERT_GT(scale, 0);
    // The place of the cut in sheet twips. The margin is a measure of the paper and is not scaled,
    // while the title line shrinks with the screen.
    const int cut = d->margin[2] + int(Scr_LineHeight() * scale);
    TILE_REF r = TileAt(n, 1);
    r.qhead->outline.flags |= 0x8000;
    r.qhead->outline.bgColour = 0xC08040;
    TILE_POS* p = Tile_GetPosPtr(&r);
    // Turns a sheet position back into a screen position, as painting adds the screen's offset and
    // then scales. With a cut at 1600, scale 0.5 and offset 200, the top becomes 1300 / 0.5 - 200
    // = 2400, and (2400 + 200) * 0.5 is 1300 again, 300 twips above the cut. The box so reaches 20
    // pixels to either side of it.
    p->top = int((cut - 300) / scale) - got[0].second;
    p->bottom = int((cut + 300) / scale) - got[0].second;
    HDC dc = nullptr;
    mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
    const int w = 816, h = 1056;
    HBITMAP bmp = MvGdi_CreateBitmap(w, h, 0);
    HGDIOBJ old = MvGdi_SelectObject(dc, bmp);
    MvGdi_FillRect(dc, RECT{0, 0, w, h},
                   static_cast<HBRUSH>(MvGdi_GetStockObject(kStockWhiteBrush)));
    PRINTPAINT printer;
    // This painter is set up on the plain memory device context rather than through Bitmap96, as
    // the whole sheet is painted in print form.
    Paint_InitForPrint(d, dc, &printer);
    Paint_QstnrPage(d, &printer, 1, 1, 0);
    printer.EndJob();
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const int top = cut / 15;
    int above = 0, below = 0, inkAboveMargin = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = MvGdi_GetPixel(dc, x, y);
            if (c == 0xC08040) (y < top ? above : below)++;
            // The margin is turned from twips into pixels at 96 dpi, less one row for rounding: a
            // margin of 1440 checks rows 0 to 94.
            if (y < d->margin[2] * 96 / 1440 - 1 && c != 0xFFFFFF) ++inkAboveMargin;
        }
    // The bitmap must be out of the device context before it can be deleted, so the former one is
    // selected back first.
    MvGdi_SelectObject(dc, old);
    MvGdi_DeleteObject(bmp);
    mu.m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    EXPECT_EQ(above, 0);
    // Colour below the cut proves that the box was painted and cut, not merely left out.
    EXPECT_GT(below, 0);
    EXPECT_EQ(inkAboveMargin, 0);
}

// The header of a paged survey as a band of cells of its own colour with
// the progress bar on a line of its own; the footer of its own colour.
class FurnitureTest : public ScreenPaintTest {
public:
    void SetUp() override {
        ScreenPaintTest::SetUp();
        // The four pictures of the progress bar in the style "plain" must be in the folder before
        // the header is laid out with that style below.
        for (const char* part : {"_start", "_done", "_togo", "_end"})
            Gif(std::string("wxpb_plain") + part + ".gif");
        n = PagedSurvey();
        d = Doc(n);
        WEB_SETTINGS* w = d->qstnr->web;
        WEB_HDRFTR* h = w->header;
        WEB_HDRFTR* f = w->footer;
        ASSERT_NE(h, nullptr);
        ASSERT_NE(f, nullptr);
        // The low byte is replaced as a whole, leaving bits 0, 3 and 5 set. The low two bits say
        // what the header is made of: 1 for cells here, 2 for passed-through HTML in the notice
        // test.
        h->flags = (h->flags & ~0xFFu) | 1u | (1u << 3) | (1u << 5);
        TextCell(h->cells[0], "Customer Survey");
        TextCell(f->cells[0], "Thank you");
        h->background = 0x00C000;
        std::memset(h->style, 0, sizeof h->style);
        std::strcpy(h->style, "plain");
        f->flags = (f->flags & ~0x1Bu) | 1u | (1u << 3);
        f->background = 0x0000C0;
        d->viewMode = VIEW_MODE_PREVIEW;
        // Header and footer are laid out one after the other, each returning 1, before the cells
        // of the pages are placed around them. Band needs both results: the band's size from the
        // first step and its place on the page from the second.
        EXPECT_EQ(WebHF_Layout(d, 0, &painter, nullptr), 1);
        EXPECT_EQ(WebHF_Layout(d, 1, &painter, nullptr), 1);
        EXPECT_EQ(WebPage_LayoutCells(d), 0);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        ASSERT_EQ(WebHF_Problem(h), nullptr);
    }
    void TextCell(WEB_HDRFTR_CELL* c, const char* text) {
        ASSERT_NE(c, nullptr);
        // The low three bits are the cell's kind, and 1 makes it a text cell.
        c->flags = (c->flags & ~7u) | 1u;
        mu.ShoStrCpy(&c->text, text);
        c->textStyle = 3;
    }
    // A band's rectangle on page p in pixels of a 15-twip painter.
    RECT Band(int page, bool footer, bool line = false) {
        WEB_SETTINGS* w = d->qstnr->web;
        WEBHF_GEOM g{};
        WebHF_GetGeom(footer ? w->footer : w->header, &g);
        // The page's cell begins with x and y as two 32-bit numbers in twips, at bytes 0 and 4.
        // Part 0 is the header and part 2 the footer. Without a cell the band is taken to start at
        // the page's origin.
        const uint8_t* c = PageList_GetPageCell(Doc_GetPageList(d), page, footer ? 2 : 0);
        const int x = c ? pbase::LoadI32(c) : 0, y = c ? pbase::LoadI32(c + 4) : 0;
        const WEBHF_RECT& r = line ? g.line : g.band;
        return RECT{(r.left + x) / 15, (r.top + y) / 15, (r.right + x) / 15, (r.bottom + y) / 15};
    }
    // The painter shows page p over the whole bitmap.
    static void Show(Bitmap96& b, int page) {
        // The clip rectangle is opened to the whole bitmap, so that a band is not left out for
        // lying outside it.
        b.p.page = page;
        b.p.clip = RECT{0, 0, b.w, b.h};
    }
    PAGE_ENTRY* Entry(int page) { return PageList_GetPage(Doc_GetPageList(d), page); }

    int n = 0;
    DOCUMENT* d = nullptr;
};

TEST_F(FurnitureTest, TheProgressBarShowsOnMiddlePagesOnly) {
    // The expectations below rest on these roles: page 2 of the four is a middle page, page 3
    // already the final one.
    ASSERT_EQ(Doc_PageRole(d, 2), PAGE_ROLE_MIDDLE);
    ASSERT_EQ(Doc_PageRole(d, 3), PAGE_ROLE_FINAL);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const RECT line = Band(page, false, true);
        // An empty rectangle would count no black pixels and let pages 1 and 3 pass without a
        // test.
        ASSERT_GT(line.right, line.left);
        ASSERT_GT(line.bottom, line.top);
        Bitmap96 b(mu, 1200, 1200, true);
        Show(b, page);
        WebHF_Paint(d, 0, &b.p);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        // The pictures of the bar are black, so black on the bar's own line means that the bar was
        // drawn.
        EXPECT_EQ(CountIn(b, line, 0x000000) > 0, page == 2);
        EXPECT_GT(CountIn(b, Band(page, false), 0x00C000), 0) << "the band itself";
    }
}

TEST_F(FurnitureTest, PageEntryBitsHideTheHeaderAndTheFooter) {
    struct Case {
        uint32_t bit;
        bool header, footer;
    } cases[] = {{0, true, true}, {1u << 3, false, true}, {1u << 5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        // Both bits are cleared before the case's own is set, because the entry keeps its flags
        // from one case to the next.
        Entry(2)->flags = (Entry(2)->flags & ~((1u << 3) | (1u << 5))) | c.bit;
        // The bitmap is made high enough for the footer's band; CountIn would report 0 for a band
        // below its edge.
        Bitmap96 b(mu, 1200, 2400, true);
        Show(b, 2);
        WebHF_Paint(d, 0, &b.p);
        WebHF_Paint(d, 1, &b.p);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(CountIn(b, Band(2, false), 0x00C000) > 0, c.header);
        EXPECT_EQ(CountIn(b, Band(2, true), 0x0000C0) > 0, c.footer);
    }
}

TEST_F(FurnitureTest, AHeaderProblemTakesPrecedenceOverThePassThroughNotice) {
    WEB_HDRFTR* h = d->qstnr->web->header;
    h->flags = (h->flags & ~3u) | 2u;
    ASSERT_EQ(WebHF_Layout(d, 0, nullptr, nullptr), 1);
    // The text is stored after the layout, straight in the runtime field, so that the notice
    // depends on this string and not on a cell that really fails.
    mu.ShoStrCpy(reinterpret_cast<char**>(&h->runtime360), "cell could not be formatted");
    const RECT band = Band(2, false);
    // Paint_TextInRect takes twips, so the pixel band is multiplied back by 15.
    const RECT tw{band.left * 15, band.top * 15, band.right * 15, band.bottom * 15};
    struct Case {
        const char* text;
        bool same;
    } cases[] = {{"Header cell could not be formatted", true}, {"Header is HTML passthru", false}};
    // The header is painted once and compared with each candidate notice drawn by hand. The second
    // must differ, which shows that the problem text has replaced the pass-through notice.
    Bitmap96 got(mu, 1200, 600, true);
    Show(got, 2);
    WebHF_Paint(d, 0, &got.p);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bitmap96 want(mu, 1200, 600, true);
        Show(want, 2);
        Paint_TextInRect(&want.p, c.text, 13, 0x7F0000, tw);
        // The band's text, above its separator line.
        EXPECT_EQ(Same(got, want, RECT{band.left, band.top, band.right, band.bottom - 4}), c.same);
    }
}

TEST_F(ScreenPaintTest, ImageButtonsShowTheirButtonSetPictures) {
    const int n = PagedSurvey();
    DOCUMENT* d = Doc(n);
    WEB_SETTINGS* w = d->qstnr->web;
    LOGIN_REC* login = w->login;
    ASSERT_NE(login, nullptr);
    // The file name is made of the button set's name and the suffix of the button's kind. Just the
    // set "plain" gets a picture, so the other names find none.
    Gif(std::string("wxbtn_plain") + Web_ButtonSuffix(WEBBTN_FORWARD) + ".gif");
    const RECT button{1500, 1500, 3000, 2250}; // 100 x 50 pixels at (100, 100)
    struct Case {
        bool images;
        const char* set;
        // Black is the picture itself. A set without a picture, or a name with a path in it,
        // leaves the ground white and does not fall back to a drawn button. With images switched
        // off the button has the system's button colour.
        COLORREF middle;
    } cases[] = {{true, "plain", 0x000000},
                 {true, "absent", 0xFFFFFF},
                 {true, "../plain", 0xFFFFFF},
                 {false, "plain", GDIx_GetSysColor(15)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // The name of the button set is kept as text inside the login record's spare area. The
        // field is cleared first so that nothing of a longer name from the case before remains.
        std::memset(login->spare32 + 52, 0, 52);
        std::strcpy(reinterpret_cast<char*>(login->spare32 + 52), c.set);
        // Bit 30 switches between image buttons and drawn ones.
        w->flagsB = c.images ? (w->flagsB | (1u << 30)) : (w->flagsB & ~(1u << 30));
        Bitmap96 b(mu, 300, 200, true);
        b.p.page = 1;
        Scr_SelectTextStyle(&b.p); // as the button area does for text buttons
        WebBtn_Paint(d, &b.p, w, &button, POINT{0, 0}, WEBBTN_FORWARD);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(b.At(150, 110), c.middle);
        if (c.images && c.middle == 0) {
            // The picture has 2 x 2 pixels, so a count of 5000 black ones shows that it fills the
            // whole button.
            EXPECT_EQ(CountIn(b, RECT{100, 100, 200, 150}, 0x000000), 100 * 50) << "stretched";
        }
    }
}

// A filled form's answer to the login question is a password or PIN: the
// entry box shows one star a character.
const char kSecret[] = "4711";

TEST_F(ScreenPaintTest, AFilledFormShowsTheLoginAnswerAsStars) {
    const int n = PagedSurvey();
    DOCUMENT* d = Doc(n);
    WEB_SETTINGS* w = d->qstnr->web;
    LOGIN_REC* l = w->login;
    // Bits 17 and 18 form one number. They are cleared before 1 is stored, which makes the login
    // ask the question set on the next line.
    l->flags = (l->flags & ~(3u << 17)) | (1u << 17);
    l->idQuestion = int16_t(AddQ(WrittenScale(), "Your PIN"));
    // The form's answers come from an import source that knows only the PIN.
    static const ANS_SOURCE_OPS kForms = {
        [](void*) { return 1; },
        [](void*, int, int, int, int* record) {
            *record = 1;
            return 0;
        },
        [](void*, int, int, int, int, void* value, int) {
            // The caller receives a pointer to the text, not the characters. The text is a
            // constant of this file and so outlives the call.
            const char* text = kSecret;
            std::memcpy(value, &text, sizeof text);
            return 0;
        },
        [](void*, uint32_t* flags) {
            *flags = 0;
            return 0;
        },
        [](void*, int, int) {},
        [](void*, int, int) {},
    };
    int source = 0;
    Ans_SetImportSource(&kForms, &source);
    WEB_PAGE_FURN f{};
    f.kind = 1;
    // In pixels the box runs from 100 to 300 across and from 100 to about 127 down, which is the
    // area compared at the end.
    const int16_t box[4] = {1500, 1500, 4500, 1900};
    std::memcpy(f.boxes[0], box, sizeof box);
    // Form 1 fills the box from the import source. Form 0 paints the same login with the box
    // empty.
    auto paint = [&](Bitmap96& b, int form) {
        b.p.page = 1;
        WebLogin_Paint(d, &b.p, w, l, &f, POINT{0, 0}, form);
    };
    // Builds a picture to compare with: the empty login first, then the text at the box's corner
    // in the login's own text style, so that a difference can come from the characters alone.
    auto text = [&](Bitmap96& b, const char* t) {
        paint(b, 0);
        TXSTY_PRINTPAINT tp(&b.p);
        TxSty_SelectFontByIndex(rutil::Styles(), &tp, l->textStyle);
        b.p.TextOutA(t, POINT{box[0], box[1]}, 0);
    };
    Bitmap96 filled(mu, 400, 200, true), stars(mu, 400, 200, true), clear(mu, 400, 200, true);
    paint(filled, 1);
    text(stars, "****");
    text(clear, kSecret);
    // The source is taken out before the assertions, because a failing ASSERT leaves the test at
    // once and would keep it installed for later tests.
    Ans_SetImportSource(nullptr, nullptr);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const RECT inBox{100, 100, 300, 127};
    EXPECT_GT(filled.Ink(inBox), 60);
    EXPECT_TRUE(Same(filled, stars, inBox));
    // The readable answer must give a different picture, or the match with the four stars would
    // say nothing about masking.
    EXPECT_FALSE(Same(filled, clear, inBox));
}

} // namespace
