/*
 * Lays out the furniture of web survey pages, such as header and footer bands, progress bar,
 * button images and login forms, and checks the resulting sizes and notices. SetUp gives a web
 * document the records the layout reads and points the image folder at a temporary one, which a
 * test fills with the GIF files it wants found. Tests then switch flag bits, lay out bands with
 * WebHF_Layout or pages with WebPage_LayoutFurniture, and read the results back. Page cells come
 * after both, since they stack the heights those steps produce.
 */
#include "tests/render_geometry/geometry_fixture.h"

#include <filesystem>
#include <fstream>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "project/hdrftr.h"
#include "project/logins.h"
#include "project/picture.h"
#include "webgen/web_buttons.h"

namespace {

// A GIF of 1 x 1 pixels.
const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04,
                              0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                              0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// d and w point to the records of document doc and are set in SetUp. saved holds the image folder
// option, which outlives the test and must be put back.
class Furniture : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("zq_furn_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::strncpy(saved, App_GetOptions()->webImagesDir, sizeof saved - 1);
        const std::string f = folder.string() + "/";
        std::strncpy(App_GetOptions()->webImagesDir, f.c_str(), APP_DIR_LEN - 1);
        doc = WebQstnr(8);
        d = Doc(doc);
        w = d->qstnr->web;
        // Records in heap blocks are 4-byte aligned: new records go through
        // holders of our own.
        WEB_HDRFTR* hf = nullptr;
        LOGIN_REC* lr = nullptr;
        PAGE_LIST* pl = nullptr;
        if (!w->header) {
            ASSERT_EQ(HdrFtr_New(&hf, 0), 0);
            w->header = hf;
            // The header now belongs to w, so the holder is emptied before it takes the footer; lr
            // is reset in the same way between the two logins.
            hf = nullptr;
        }
        if (!w->footer) {
            ASSERT_EQ(HdrFtr_New(&hf, 1), 0);
            w->footer = hf;
        }
        if (!w->login) {
            ASSERT_EQ(Doc_NewLoginRec(&lr, 1, 0), 0);
            w->login = lr;
            lr = nullptr;
        }
        if (!w->login2) {
            ASSERT_EQ(Doc_NewLoginRec(&lr, 0, 0), 0);
            w->login2 = lr;
        }
        if (!w->pageList) {
            ASSERT_EQ(PageList_New(&pl, 3), 0);
            w->pageList = pl;
        }
        d->pageCount = w->pageList->pages;
    }
    void TearDown() override {
        std::strncpy(App_GetOptions()->webImagesDir, saved, APP_DIR_LEN - 1);
        std::filesystem::remove_all(folder);
        GeometryTest::TearDown();
    }
    void Gif(const std::string& name) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
    }
    WEBHF_GEOM Geom(const WEB_HDRFTR* h) {
        WEBHF_GEOM g;
        WebHF_GetGeom(h, &g);
        return g;
    }
    void TextCell(WEB_HDRFTR_CELL* c, const char* text, int width = 0) {
        // The low three bits hold the kind of cell, 1 for text and 2 for a picture; the other
        // flags are kept.
        c->flags = (c->flags & ~7u) | 1u;
        c->text = DupStr(text);
        c->textStyle = 3;
        c->width = int16_t(width);
    }
    char* DupStr(const char* t) {
        char* h = nullptr;
        mu.ShoStrCpy(&h, t);
        return h;
    }
    void SetButtonSet(LOGIN_REC* l, const char* name) {
        // The name is written 52 bytes into spare32, in a field of 52 bytes. That is zeroed first
        // and at most 51 characters are copied, so the last byte stays 0.
        std::memset(l->spare32 + 52, 0, 52);
        std::strncpy(reinterpret_cast<char*>(l->spare32 + 52), name, 51);
    }

    std::filesystem::path folder;
    char saved[APP_DIR_LEN] = {};
    int doc = 0;
    DOCUMENT* d = nullptr;
    WEB_SETTINGS* w = nullptr;
};

TEST_F(Furniture, FooterOfNoCellsTakesItsMarginsAndThePoweredByLine) {
    WEB_HDRFTR* f = w->footer;
    // 0 in the low two bits means no cells; bit 13 turns the powered-by line on.
    f->flags &= ~3u;
    f->edgeSpace = 10;
    f->bandHeight = 20;
    f->flags &= ~(1u << 13);
    EXPECT_EQ(WebHF_Layout(d, 1, &painter, nullptr), 1);
    EXPECT_EQ(Geom(f).total, 300);
    f->flags |= 1u << 13;
    EXPECT_EQ(WebHF_Layout(d, 1, &painter, nullptr), 1);
    const WEBHF_GEOM g = Geom(f);
    EXPECT_EQ(g.powered.top, 300 + 300);
    EXPECT_GT(g.powered.bottom, g.powered.top);
    EXPECT_EQ(g.total, g.powered.bottom + 150);
}

TEST_F(Furniture, HtmlHeaderIsAlways900) {
    // 2 in the low two bits selects the HTML header. Its height is fixed, so the layout works
    // without a painter.
    w->header->flags = (w->header->flags & ~3u) | 2u;
    EXPECT_EQ(WebHF_Layout(d, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Geom(w->header).total, 900);
}

TEST_F(Furniture, AutomaticTextCellsShareTheRestEqually) {
    WEB_HDRFTR* h = w->header;
    // Low bits of 1 select a header made of cells, and clearing bits 5 to 7 leaves out the
    // progress bar.
    h->flags = (h->flags & ~((3u) | (7u << 5))) | 1u;
    TextCell(h->cells[1], "Alpha");
    TextCell(h->cells[2], "Alpha");
    const char* problem = nullptr;
    EXPECT_EQ(WebHF_Layout(d, 0, &painter, &problem), 1) << (problem ? problem : "");
    const WEBHF_GEOM g = Geom(h);
    EXPECT_EQ(g.cellWidth[1] + g.cellWidth[2], w->width);
    // An odd width gives its extra pixel to the first cell: 701 splits into 351 and 350.
    EXPECT_GE(g.cellWidth[1] - g.cellWidth[2], 0);
    EXPECT_LE(g.cellWidth[1] - g.cellWidth[2], 1);
    EXPECT_EQ(g.outer[2].left, g.outer[1].right);
}

TEST_F(Furniture, FullWidthPictureWiderThanTheSurveyIsRefusedOnlyWithoutPainter) {
    WEB_HDRFTR* h = w->header;
    h->flags = (h->flags & ~((3u) | (7u << 5))) | 1u;
    PICTURE pic;
    Pic_Init(&pic, 1);
    pic.widthPx = 20;
    pic.heightPx = 10;
    const int n = Pic_AddToList(Pic_ProjectList(), &pic);
    ASSERT_GT(n, 0);
    WEB_HDRFTR_CELL* c = h->cells[0];
    c->flags = (c->flags & ~7u) | 2u;
    c->picture = int16_t(n);
    // This is 50 more than the survey width. Without a painter the layout fails and names the
    // problem; with one it goes on and cuts the cell to the survey width.
    c->width = int16_t(w->width + 50);
    const char* problem = nullptr;
    EXPECT_EQ(WebHF_Layout(d, 0, nullptr, &problem), 0);
    EXPECT_STREQ(problem, "full width cell is set wider than usable survey width plus margins.");
    EXPECT_EQ(WebHF_Layout(d, 0, &painter, &problem), 1);
    EXPECT_EQ(Geom(h).cellWidth[0], w->width);
}

TEST_F(Furniture, ProgressBarImages) {
    WEB_HDRFTR* h = w->header;
    h->flags = (h->flags & ~((3u) | (7u << 5))) | 1u | (1u << 5);
    std::strcpy(h->style, "blue");
    for (const char* part : {"start", "done", "togo", "end"})
        Gif(std::string("wxpb_blue_") + part + ".gif");
    const char* problem = nullptr;
    EXPECT_EQ(WebHF_Layout(d, 0, &painter, &problem), 1) << (problem ? problem : "");
    EXPECT_FALSE(h->flags & (1u << 11)) << "no slider";
    EXPECT_EQ(Geom(h).startHeight, 1);
    // Layout looks the files up again, so removing one of the four parts fails the second run.
    std::filesystem::remove(folder / "wxpb_blue_end.gif");
    EXPECT_EQ(WebHF_Layout(d, 0, &painter, &problem), 0);
    EXPECT_STREQ(problem, "is missing wxpb_blue_end.gif progress bar file.");
}

TEST_F(Furniture, ButtonSetWithMissingImageShowsOnEveryPage) {
    w->flagsB |= 1u << 30;
    SetButtonSet(w->login, "round");
    // Button 6 gets no file, which makes its _finished image the one named in the notice. Buttons
    // with an empty suffix have no image to write.
    for (int b = 0; b < WEB_BUTTONS; b++)
        if (*Web_ButtonSuffix(b) && b != 6)
            Gif(std::string("wxbtn_round") + Web_ButtonSuffix(b) + ".gif");
    EXPECT_EQ(WebPage_LayoutFurniture(d, &painter), 1);
    for (int p = 1; p <= 3; p++) {
        const WEB_PAGE_FURN* f = WebFurn_Get(d, p);
        ASSERT_NE(f, nullptr);
        // Copied to a local because the assertion macros bind references, and a record in a heap
        // block is aligned to 4 bytes, too little for a pointer of 8.
        const char* notice = f->notice;
        ASSERT_NE(notice, nullptr) << p;
        EXPECT_STREQ(notice, "button set is missing wxbtn_round_finished.gif image file");
        EXPECT_EQ(f->area[3] - f->area[1], 1080);
    }
    // A name that is not a plain file-name part is a missing set.
    Gif("wxbtn_x_loginnew.gif");
    SetButtonSet(w->login, "../x");
    char problem[256];
    EXPECT_EQ(WebBtn_CheckSet(w, problem, sizeof problem, 1), 0);
    EXPECT_STREQ(problem, "missing wxbtn_../x_loginnew.gif");
}

TEST_F(Furniture, LoginMethodsGiveTheirForms) {
    // Indexed by method, so entry 0 is unused. The method sits in bits 11 to 14 of the login flags
    // and the form in bits 1 and 2 of the page's flags: method 4 is stored as 4 << 11 = 8192 and
    // must give form 2.
    const int forms[] = {0, 1, 1, 1, 2, 3, 3};
    for (int method = 1; method <= 6; method++) {
        w->login->flags = (w->login->flags & ~(15u << 11)) | (uint32_t(method) << 11);
        EXPECT_EQ(WebPage_LayoutFurniture(d, &painter), 1);
        const WEB_PAGE_FURN* f = WebFurn_Get(d, 1);
        ASSERT_NE(f, nullptr);
        const char* notice = f->notice;
        EXPECT_EQ(notice, nullptr) << method;
        EXPECT_EQ(int((f->flags >> 1) & 3), forms[method]) << method;
        EXPECT_GT(f->height, f->area[1]) << method;
        EXPECT_GT(f->loginButtons[0][2], f->loginButtons[0][0]) << method;
    }
    w->login->flags &= ~(15u << 11);
    WebPage_LayoutFurniture(d, &painter);
    const char* first = WebFurn_Get(d, 1)->notice;
    EXPECT_STREQ(first, "Login method undefined; double-click here to setup");
    // Middle pages get their button row.
    const WEB_PAGE_FURN* mid = WebFurn_Get(d, 2);
    const char* midNotice = mid->notice;
    EXPECT_EQ(midNotice, nullptr);
    EXPECT_GT(mid->buttons[0][2], mid->buttons[0][0]);
}

TEST_F(Furniture, BandsOfPagedPagesAndTheirFootSpace) {
    ASSERT_EQ(WebHF_Layout(d, 0, &painter, nullptr), 1);
    ASSERT_EQ(WebHF_Layout(d, 1, &painter, nullptr), 1);
    WebPage_LayoutFurniture(d, &painter);
    ASSERT_EQ(WebPage_LayoutCells(d), 0);
    const WEBHF_GEOM header = Geom(w->header), footer = Geom(w->footer);
    auto cell = [&](int page, int n) {
        const uint8_t* c = PageList_GetPageCell(w->pageList, page, n);
        // EXPECT is used because ASSERT returns without a value and this lambda returns a
        // rectangle; a null cell then yields an empty one.
        EXPECT_NE(c, nullptr);
        return c ? WEBHF_RECT{pbase::LoadI32(c), pbase::LoadI32(c + 4), pbase::LoadI32(c + 8),
                              pbase::LoadI32(c + 12)}
                 : WEBHF_RECT{};
    };
    // Page 2 is a middle page without tiles.
    const WEBHF_RECT h = cell(2, 0), b = cell(2, 1), f = cell(2, 2);
    EXPECT_EQ(h.left, 1080);
    // Cells 0, 1 and 2 are header, body and footer, stacked downwards. With a header total of 900
    // the header ends at 1260 and the body starts 270 lower, at 1530.
    EXPECT_EQ(h.bottom, 360 + header.total);
    EXPECT_EQ(b.top, h.bottom + 270);
    const WEB_PAGE_FURN* furn = WebFurn_Get(d, 2);
    EXPECT_EQ(b.bottom, b.top + furn->height);
    EXPECT_EQ(f.top, b.bottom);
    EXPECT_EQ(f.bottom, f.top + footer.total);
    // The foot space counts the page's furniture, the footer and 360 more, but neither the header
    // nor the 270 above the body.
    EXPECT_EQ(Doc_GetPageFootSpace(d, 2), 360 + furn->height + footer.total);
}

TEST_F(Furniture, KeptCopiesOfTheSettingsOwnTheirPageRecords) {
    w->login->flags &= ~(15u << 11);
    WebPage_LayoutFurniture(d, &painter);
    WEB_SETTINGS* copy = nullptr;
    ASSERT_EQ(Doc_CopyWebSettings(w, &copy, 1), 0);
    ASSERT_NE(copy, nullptr);
    const auto* mine = reinterpret_cast<const WEB_PAGE_FURN*>(PageList_GetPageRec(w->pageList, 1));
    const auto* theirs =
        reinterpret_cast<const WEB_PAGE_FURN*>(PageList_GetPageRec(copy->pageList, 1));
    ASSERT_NE(theirs, nullptr);
    const char* a = mine->notice;
    const char* b = theirs->notice;
    // Different addresses with equal text show a separate copy; a shared notice would be lost to
    // the original once the copy is freed below.
    EXPECT_NE(a, b);
    EXPECT_STREQ(a, b);
    EXPECT_EQ(Doc_FreeWebSettings(&copy), 0);
    EXPECT_STREQ(WebFurn_Get(d, 1)->notice, "Login method undefined; double-click here to setup");
}

} // namespace
