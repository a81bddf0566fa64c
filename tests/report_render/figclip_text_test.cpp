// The text and the picture a copied figure tile offers other programs: a
// report document of the project laid out by report pagination with the
// real figure renderer, then Fig_ToText and Fig_MakeDib of its tiles.
#include <gtest/gtest.h>

#include <string>

#include "project/projchange.h"
#include "platform/base/codec.h"
#include "project/pagearr.h"
#include "render/page_shot.h"
#include "render/rpt_flow.h"
#include "report/fig_vocab.h"
#include "report_render/fig_steps.h"
#include "report_render/fig_tableops.h"
#include "report_render/figclip.h"
#include "report_render/figdraw.h"
#include "tests/render/reports_fixture.h"
#include "tests/report_render/arial_style.h"
#include "tests/support/picture_compare.h"
#include "tests/util/obj_counts.h"
#include "appstate/appglob.h"
#include "questionnaire/languages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_paste.h"
#include "tiles/tile_stream.h"
#include "util/arrays.h"
#include "util/paint.h"

namespace {

// A packed 4-bit bitmap (header, 16-colour table, rows from the bottom, each
// padded to 4 bytes) as a picture.
bool Dib_ToPicture(const uint8_t* header, const uint8_t* bits, PAGE_PICTURE* out) {
    // Offsets into a BITMAPINFOHEADER: width at 4, height at 8, bits per pixel at 14, compression
    // at 16. A zero or negative height, which is how a top-down bitmap is marked, is refused along
    // with the other forms, and *out is then left as it was.
    const int w = pbase::LoadI32(header + 4), h = pbase::LoadI32(header + 8);
    if (pbase::LoadU16(header + 14) != 4 || pbase::LoadU32(header + 16) != 0 || w <= 0 || h <= 0)
        return false;
    // The colour table is taken to follow a 40-byte header directly, four bytes for each entry.
    const uint8_t* table = header + 40;
    // Rounds a row up to whole 32-bit words: 9 pixels are 36 bits, (36 + 31) / 32 = 2 words, so 8
    // bytes.
    const int stride = ((w * 4 + 31) / 32) * 4;
    out->width = w;
    out->height = h;
    out->pixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // Turns the picture the right way up: y = 0 reads stored row h - 1, the last one in
        // memory.
        const uint8_t* row = bits + size_t(h - 1 - y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            // Two pixels share a byte with the left one in the high half: x = 2 is row[1] >> 4 and
            // x = 3 is row[1] & 0xF.
            const int i = x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
            const uint8_t* q = table + 4 * i; // blue, green, red, 0
            out->pixels[size_t(y) * size_t(w) + size_t(x)] =
                uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
        }
    }
    return true;
}

// Tests call Figure to append a tile, Flow to lay the report out, and only then Text or
// Fig_MakeDib, which work from the laid-out tile. The table operations set here are global, so
// TearDown takes them out again.
class FigTextTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        Table_InstallArialStyle(mu);
        Tile_SetFigTableOps(FigDraw_TableOps());
        TestCounts_Install(nullptr);
        mu.m_HdcTrack.Get(nullptr, &screen);
        // The painter is set up on the screen DC, so the DC has to be fetched first and, in
        // TearDown, released only after EndJob.
        painter.InitializeFormat(screen, nullptr, 15, 15, 0);
        LetterPaper();
        LoadQ6Forms();
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void TearDown() override {
        painter.EndJob();
        mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
        TestCounts_Remove();
        Tile_SetFigTableOps(nullptr);
        mu.PaintEnd();
        ReportsTest::TearDown();
    }
    // A figure of a type on Q6 (counts and percents) in a tile of its kind
    // at the end of the report; the tile's position.
    int Figure(int type, int kind, const char* title) {
        FIGURE f;
        Fig_Init(&f);
        f.type = int16_t(type);
        f.item.item = 6;
        f.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS;
        f.title = projutil::DupStr(&mu, title);
        const int n = Fig_Add(Fig_ProjectList(), &f, 0);
        TILE_REF t = Append(rpt, kind);
        FigTile_PrepareTile(&t, 0, 1);
        Fig_SetTextStyle(&t, 1);
        t.rhead->figNum = int16_t(n);
        // The tile was appended last, so the body's count is its position, counted from 1.
        return Doc(rpt)->body->count;
    }
    void Flow() {
        // Marks the tiles from the first one on as needing layout before paginating. A failed
        // ASSERT in here leaves only Flow, not the test that called it.
        Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
        Rpt_Paginate(Doc(rpt)->body, &painter, 0, rpt, 0, nullptr);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    // Copies the text out before the VSTR is freed. A null pText becomes an empty string, so
    // callers that must tell a refusal apart look at *result.
    std::string Text(int pos, int* result = nullptr) {
        VSTR v;
        v.Initialize(0);
        const int r = Fig_ToText(Fig_ProjectList(), rpt, pos, &v);
        if (result) *result = r;
        std::string s = v.pText ? std::string(v.pText, size_t(v.nLength)) : "";
        v.DeAlloc();
        return s;
    }

    HDC screen = nullptr;
    PRINTPAINT painter;
};

TEST_F(FigTextTest, ATableIsItsTabbedTableAndAProblemItsBracketedText) {
    const int table = Figure(FIG_TYPE_TABLE, TILE_KIND_FIG_TABLE, "Visits");
    Flow();
    int r = 0;
    const std::string text = Text(table, &r);
    // The result is one more than the text's length, so it is nonzero for any text and 0 can mean
    // that nothing was given.
    EXPECT_EQ(r, int(text.size()) + 1);
    // The same text the table's own writer gives.
    VSTR direct;
    direct.Initialize(0);
    TILE_REF t = Tile(rpt, table);
    FigDraw_TableText(Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(&t)), Doc(rpt), &t, &direct);
    EXPECT_EQ(text, std::string(direct.pText, size_t(direct.nLength)));
    direct.DeAlloc();
    EXPECT_NE(text.find('\t'), std::string::npos);

    // A tile whose layout found a problem gives the problem, whatever its
    // type.
    Fig_SetTileProblem(&t, kFigProblemFirst + 10);
    // The problem is set by hand on a tile that was laid out properly, so the table is still there
    // and the bracketed text has to take precedence over it.
    char problem[kFigProblemTextSize];
    FigDraw_CodeText(kFigProblemFirst + 10, problem, sizeof problem);
    EXPECT_EQ(Text(table), std::string("[-- ") + problem + " --]\r\n");

    // Nothing while the project has unsaved changes, nor for a tile that is
    // no figure.
    Proj_SetChanged(PROJ_CHG_STRUCT);
    // The tile still carries the problem, so this also shows that unsaved changes suppress the
    // problem text.
    EXPECT_EQ(Text(table, &r), "");
    EXPECT_EQ(r, 0);
    Proj_ClearChanged();
    // The changes are cleared first, so only the position can be the reason for the empty text
    // here.
    EXPECT_EQ(Text(table + 1, &r), "");
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(FigTextTest, ThePictureIsTheFirstPieceAt300Dpi) {
    const int table = Figure(FIG_TYPE_TABLE, TILE_KIND_FIG_TABLE, "Visits");
    Flow();
    void* bits = nullptr;
    BITMAPINFO* info = nullptr;
    long bitsSize = 0;
    int infoSize = 0;
    // On success the bits and the header are two separate blocks that the caller frees with
    // ShoFree; the result is their sizes added together.
    const int r = Fig_MakeDib(Fig_ProjectList(), rpt, table, &bits, &bitsSize, &info, &infoSize);
    ASSERT_GT(r, 0) << std::hex << TopError();
    EXPECT_EQ(r, bitsSize + infoSize);
    TILE_REF t = Tile(rpt, table);
    TILE_POS piece{};
    ASSERT_TRUE(Doc_TilePieceRect(Doc(rpt), 0, &piece, &t, nullptr));
    const auto* h = reinterpret_cast<const uint8_t*>(info);
    // The piece is measured in 1440ths of an inch: a width of 7200 gives 7200 * 300 / 1440 = 1500
    // pixels. One pixel either way is allowed for rounding.
    EXPECT_NEAR(pbase::LoadI32(h + 4), (piece.right - piece.left) * 300 / 1440, 1);
    // Offset 24 holds the horizontal resolution in pixels per metre: 300 / 0.0254 is 11811 when
    // rounded.
    EXPECT_EQ(pbase::LoadI32(h + 24), 11811) << "300 dots per inch";
    // Its picture: the figure as the page shows it.
    PAGE_PICTURE pic;
    ASSERT_TRUE(Dib_ToPicture(h, static_cast<const uint8_t*>(bits), &pic));
    EXPECT_TRUE(ComparePicture(pic, "figures/figclip_table_dib.png", PICTURE_TOLERANCE{0.005, 24}));
    mu.ShoFree(&bits);
    mu.ShoFree(reinterpret_cast<void**>(&info));

    // Pending updates or unsaved changes: no picture and no error.
    Tile_SetUpdFlags(&t, 1, 1);
    // The update flags are cleared again before the project is marked changed, so each of the two
    // refusals is seen on its own.
    EXPECT_EQ(Fig_MakeDib(Fig_ProjectList(), rpt, table, &bits, &bitsSize, &info, &infoSize), 0);
    Tile_SetUpdFlags(&t, 0, 0);
    Proj_SetChanged(PROJ_CHG_STRUCT);
    EXPECT_EQ(Fig_MakeDib(Fig_ProjectList(), rpt, table, &bits, &bitsSize, &info, &infoSize), 0);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(Fig_FillLangLabels(1, 1, 2), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(FigTextTest, ACopiedFigureTilePastesWithItsFigureAndIsLaidOutAgain) {
    ASSERT_EQ(pui::RegisterClipboardFormat("Zentriq 5.0A Full") != 0, true);
    App_GetStart()->clipFormatFull = uint16_t(pui::RegisterClipboardFormat("Zentriq 5.0A Full"));
    // Starts from the hooks already installed and fills in the figure ones, so the other entries
    // stay as they are.
    TILE_CLIP_HOOKS clip = Tile_ClipHooks();
    FigClip_FillClipHooks(&clip);
    Tile_SetClipHooks(&clip);
    std::string err;
    ASSERT_TRUE(pui::AddResourceText("dialog 9958 \"Owner\" 300 200 { }", "fig clip", &err));
    pui::Dialog owner(9958);
    ASSERT_TRUE(owner.Create());
    App_SetMainFrame(&owner);
    const int table = Figure(FIG_TYPE_TABLE, TILE_KIND_FIG_TABLE, "Visits");
    Flow();
    const uint32_t full = Clip_FullFormat();
    TILE_REF t = Tile(rpt, table);
    // The buffer is exactly the size Tile_SizeClip announces, so the writer must advance by that
    // amount and no more; the check after Tile_ToClip holds the two together.
    std::vector<uint8_t> b(size_t(Tile_SizeClip(&t, full)), 0);
    ASSERT_GT(b.size(), 0u) << std::hex << TopError();
    uint8_t* w = b.data();
    Tile_ToClip(&t, full, &w);
    ASSERT_EQ(w - b.data(), long(b.size()));
    // The language block of a one-language clipboard block.
    LANG_TABLE* langs = Lang_ProjectTable();
    // One pasted language, mapped to language 0 of the project. This is set by hand because only
    // the tile's own record is read here.
    langs->pastedCount = 1;
    langs->pasteMap[0] = 0;
    const uint8_t* r = b.data();
    char msg[80] = "";
    ASSERT_EQ(
        Tile_FromClip(Doc(rpt)->body, full, &r, b.data() + b.size(), rpt, 0, 0, 0, 0, msg, &owner),
        0)
        << std::hex << TopError();
    // The paste brings a figure of its own, even into the same project, rather than pointing the
    // new tile at the first one.
    EXPECT_EQ(Figures(), 2);
    const int pasted = Doc(rpt)->body->count;
    EXPECT_EQ(pasted, table + 1);
    // The pasted tile needs a layout of its own before its text and height can be compared.
    Flow();
    EXPECT_EQ(Text(pasted), Text(table)) << "the same table again";
    const FIG_LAYOUT& a = *Tile(rpt, table).rhead->layouts;
    const FIG_LAYOUT& c = *Tile(rpt, pasted).rhead->layouts;
    // Half the original's height is enough: if that is 3000, anything above 1500 passes. This
    // rules out a collapsed layout without asking for equal heights.
    EXPECT_GT(c.endBottom - c.startY, (a.endBottom - a.startY) / 2) << "laid out as a table";
    EXPECT_EQ(c.problem, 0);
    // The main frame and the hooks were set from locals of this test, so both are unset before
    // those go out of scope.
    App_SetMainFrame(nullptr);
    Tile_SetClipHooks(nullptr);
    App_GetStart()->clipFormatFull = 0;
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

} // namespace
