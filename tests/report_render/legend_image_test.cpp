// The legend as a picture file beside an HTML page, in every picture format
// of the report settings, read back with the libraries that wrote it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "platform/base/files.h"
#include "project/docsettings.h"
#include "report_render/legend.h"
#include "report_render/rpt_table.h"
#include "legend_fixture.h"
#include "util/arrays.h"
#include "webgen/web_figimage.h"

namespace {

// Saves a laid-out bar graph legend as a picture file and checks the file, the img tag and the
// table cell that holds it. SetUp does the layout first, because the writer depends on the result
// kept in the tile, and the expected height is read from there too. Save then sets the format in
// the document settings before it writes. The Read functions open the finished file independently
// and return sizes for comparison. The remaining tests cover refused calls and a write that cannot
// be completed.
class LegendImageTest : public LegendTileTest {
protected:
    void SetUp() override {
        LegendTileTest::SetUp();
        StartAt(&bar, 9360, 1440, true);
        ASSERT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 1), 0) << std::hex << TopError();
        // The writer appends the rest of the name to this stem: "Legend0", then "_P" for the
        // printable page, then the extension.
        base = dir + "/T3_";
    }
    // The legend saved in a format; its img tag.
    std::string Save(int format, int printable) {
        Web_SetFigureImageFormat(&doc, printable, format);
        VSTR tag;
        tag.Initialize(0);
        EXPECT_EQ(Legend_WriteImage(&fig, &bar, &doc, printable, 1, base.c_str(), &tag), 0)
            << std::hex << TopError();
        // Without a format no text is appended and the pointer may be null. The text is copied
        // before the string is released.
        std::string t = tag.pText ? tag.pText : "";
        tag.DeAlloc();
        return t;
    }
    std::string base;
};

// All zeros mean that the file could not be read, which then fails the size checks. For GIF the
// detail is the number of images, and for a bitmap it is 1 when the size in the header matches the
// file.
struct Shown {
    int width = 0, height = 0, detail = 0; // JPEG: first quantiser; TIFF: compression
};

Shown ReadJpeg(const std::string& path) {
    Shown r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    // The error manager must be in place before the decompressor is created, since creation
    // already reports through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    // Reading the header goes as far as the first scan, so the quantisation tables are loaded and
    // no pixels need decoding.
    if (jpeg_read_header(&c, TRUE) == JPEG_HEADER_OK) {
        r.width = int(c.image_width);
        r.height = int(c.image_height);
        if (c.quant_tbl_ptrs[0]) r.detail = c.quant_tbl_ptrs[0]->quantval[0];
    }
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    return r;
}

Shown ReadTiff(const std::string& path) {
    Shown r;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return r;
    // The variables must have exactly these widths, because TIFFGetField writes through untyped
    // arguments.
    uint32_t w = 0, h = 0;
    uint16_t comp = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &comp);
    r = Shown{int(w), int(h), comp};
    TIFFClose(t);
    return r;
}

Shown ReadGif(const std::string& path) {
    Shown r;
    int error = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &error);
    if (!g) return r;
    if (DGifSlurp(g) == GIF_OK) r = Shown{g->SWidth, g->SHeight, g->ImageCount};
    DGifCloseFile(g, &error);
    return r;
}

Shown ReadBmp(const std::string& path) {
    std::vector<uint8_t> b;
    Shown r;
    // A bitmap has at least a 14-byte file header and a 40-byte info header, 54 together. The
    // check also keeps the reads below within the buffer.
    if (!pbase::ReadFileBytes(path, b) || b.size() < 54 || b[0] != 'B' || b[1] != 'M') return r;
    auto le = [&](size_t at) {
        return int(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
    };
    r.width = le(18);
    // The height is negative in a bitmap stored from the top row down, hence the absolute value.
    r.height = std::abs(le(22));
    r.detail = le(2) == int(b.size());
    return r;
}

TEST_F(LegendImageTest, EveryFormatReadsBackAtTheLegendsSize) {
    struct Case {
        int format, printable;
        const char* file;
        Shown (*read)(const std::string&);
        int detail;
    };
    // The JPEG details follow from the standard luminance table, whose first value is 16: quality
    // 80 scales it by 40 percent to 6, and quality 100 gives 0, raised to the minimum of 1. 32773
    // is the TIFF code for PackBits.
    const Case cases[] = {
        {WEBIMG_JPEG80, 0, "T3_Legend0.jpg", ReadJpeg, 6},
        {WEBIMG_JPEG100, 0, "T3_Legend0.jpg", ReadJpeg, 1},
        {WEBIMG_TIFF, 1, "T3_Legend0_P.tif", ReadTiff, 32773},
        {WEBIMG_GIF, 0, "T3_Legend0.gif", ReadGif, 1},
        {WEBIMG_DIB, 1, "T3_Legend0_P.dib", ReadBmp, 1},
    };
    // The resolution for printable pages is a ten-bit field starting at bit 1. Other pages use the
    // default, as the choice of dpi below shows.
    doc.rpt->pubOptions = (doc.rpt->pubOptions & ~(0x3FFu << 1)) | (150u << 1);
    const int h = Fig_GetChartValue8(&bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string tag = Save(c.format, c.printable);
        const int dpi = c.printable ? 150 : kWebFigureDefaultDpi;
        // Sizes are in 1/1440 inch, and adding 719 rounds to the nearest pixel: 9360 at 150 dpi is
        // 6.5 inches, or 975 pixels.
        const int w = (9360 * dpi + 719) / 1440, ht = (h * dpi + 719) / 1440;
        const Shown r = c.read(dir + "/" + c.file);
        EXPECT_NEAR(r.width, w, 1);
        EXPECT_NEAR(r.height, ht, 1);
        EXPECT_EQ(r.detail, c.detail);
        const std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
        // Width and height in the tag are compared with the file itself, so they must match
        // exactly even where the size check allows a pixel of difference.
        EXPECT_EQ(tag, "<img src=\"" + std::string(c.file) + "\" alt=\"Legend " + stem +
                           "\" width=\"" + std::to_string(r.width) + "\" height=\"" +
                           std::to_string(r.height) + "\" alt=\"" + c.file + "\">");
    }
    // No format: no file, no tag, no error.
    EXPECT_EQ(Save(0, 0), "");
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(LegendImageTest, RefusalsAndTheTableRowItSpans) {
    Web_SetFigureImageFormat(&doc, 0, WEBIMG_GIF);
    // Neither printable nor a table to put it in.
    EXPECT_EQ(Legend_WriteHtml(&fig, &bar, &doc, 0, 1, base.c_str(), nullptr, 0, 1), 0xD001);
    mu.ErrStat_Clear(0);
    // With this flag up the tile's layout is not accepted and the write is refused, so it is taken
    // down again before the next part.
    Tile_SetUpdFlags(&bar, 1, 0);
    EXPECT_EQ(Legend_WriteImage(&fig, &bar, &doc, 0, 1, base.c_str(), nullptr), 0xD011);
    mu.ErrStat_Clear(0);
    Tile_SetUpdFlags(&bar, 0, 0);

    // A fill set the project does not have is forgotten by the tile.
    bar.rhead->flags |= 5u << 24;
    RPT_TABLE table{};
    table.util.m_pUtil = &mu;
    RptTbl_InitGrid(&table, 4, 2, 3, 1, 0);
    ASSERT_EQ(Legend_WriteHtml(&fig, &bar, &doc, 0, 1, base.c_str(), &table, 1, 3), 0)
        << std::hex << TopError();
    const TABLE_CELL* cell = RptTbl_Cell(&table, 1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(TblCell_Kind(*cell), 5);
    // The search is tied to position 0, so this tests the beginning of the text. The tag names the
    // file without its folder, although the stem contains one.
    EXPECT_EQ(std::string(TblCell_GetText(cell)).rfind("<img src=\"T3_Legend0.gif\"", 0), 0u);
    // The picture sits in column 0 of row 1, and columns 1 and 2 are merged into it to make the
    // span of three.
    for (int c = 1; c < 3; ++c)
        EXPECT_TRUE(RptTbl_Cell(&table, 1, c)->flags & TBLCELL_MERGE_LEFT) << c;
    RptTbl_Free(&table);
    // The fill set is a seven-bit field from bit 24. The 5 put there above has become 0.
    EXPECT_EQ((bar.rhead->flags >> 24) & 0x7Fu, 0u);
    EXPECT_TRUE(pbase::FileExists(dir + "/T3_Legend0.gif"));
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(LegendImageTest, AFailedWriteLeavesNoFileAndFreesTheBitmap) {
    Web_SetFigureImageFormat(&doc, 0, WEBIMG_JPEG80);
    // A folder where the picture should go: the file cannot be put there.
    ASSERT_TRUE(pbase::CreateDir(dir + "/T3_Legend0.jpg"));
    // The listing is taken after the blocking folder is made, so that folder counts in both lists.
    std::vector<pbase::DirEntry> was, left;
    pbase::ListDir(dir, "*", was);
    int peak = 0, before = 0, after = 0;
    mu.m_HdcTrack.Tracking(&peak, &before);
    VSTR tag;
    tag.Initialize(0);
    // The failure is told by the result 1 alone: the tag stays empty and nothing goes on the error
    // stack.
    EXPECT_EQ(Legend_WriteImage(&fig, &bar, &doc, 0, 1, base.c_str(), &tag), 1);
    EXPECT_EQ(tag.nLength, 0);
    tag.DeAlloc();
    mu.m_HdcTrack.Tracking(&peak, &after);
    EXPECT_EQ(after, before);
    // No picture cut short and no temporary file stay behind.
    pbase::ListDir(dir, "*", left);
    EXPECT_EQ(left.size(), was.size());
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

} // namespace
