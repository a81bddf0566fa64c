// Scale painting into 96-dpi bitmaps with the installed fonts; the answers
// of form 1 come through the answer tables.
#include "scales_fixture.h"

#include "project/logins.h"
#include "render/glyphs.h"

#include <memory>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0xC0C0C0;

// Covers the whole bitmap, replacing the white it starts with, so that white drawn by a control
// can be told from the background. The brush is deleted once used.
void Fill(Bitmap96& b, COLORREF c) {
    HBRUSH br = MvGdi_CreateBrush(LOGBRUSH{0, c, 0});
    MvGdi_FillRect(b.dc, RECT{0, 0, b.w, b.h}, br);
    MvGdi_DeleteObject(br);
}

} // namespace

// Adds to the scale fixture one call that lays out and paints a tile, and probes that turn box
// rectangles in twips into pixels at 15 twips each.
class PaintTest : public ScalesTest {
protected:
    // Measures with the same painter that draws, so sizes and ink agree. Lay also clears the
    // pending flags, without which painting is refused. A failed ASSERT here leaves only this
    // helper; the calling test goes on.
    void LayPaint(TILE_REF* t, int sc, DOCUMENT* d, Bitmap96& b, int avail, int form) {
        Lay(t, Sc(sc), d, avail, &b.p);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        // The tile can be placed only after layout, which is what gives it its width and height.
        Tile_SetPos(t, 1, 0, 0, Width(t), Height(t));
        Scale_PaintAnsArea(Sc(sc), &b.p, t, d, form, 0, 0, nullptr);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    }
    // The pixel at the middle of a drawn box (boxes are drawn an eighth of
    // a line below their rectangle's top).
    COLORREF Middle(const Bitmap96& b, const TILE_REF* t, int code) {
        RECT r = Box(t, code);
        int h = b.p.lineHeight;
        // Dividing by 30 halves the sum of the edges and turns twips into pixels at once: edges 0
        // and 200 give pixel 6, which holds twip 100.
        return b.At((r.left + r.right) / 30, (r.top + h / 8 + (r.bottom - r.top) / 2) / 15);
    }
    // The share of a box's width over which the row of its top edge (an
    // eighth of a line below the rectangle's top) holds ink.
    double TopEdgeInk(const Bitmap96& b, int xTw, int topTw, int widthTw) {
        int h = b.p.lineHeight, inked = 0, cols = 0;
        // The row below is looked at too, so an edge that rounds to the next pixel still counts.
        int y = (topTw + h / 8) / 15;
        // Leaves out a pixel or so at either end, where the side edges are: from 0 with a width of
        // 150 twips it looks at pixels 1 to 8.
        for (int x = xTw / 15 + 1; x < (xTw + widthTw) / 15 - 1; ++x, ++cols)
            if (b.At(x, y) != kWhite || b.At(x, y + 1) != kWhite) ++inked;
        // A width too small to leave a column gives 0 and no division by zero.
        return cols ? double(inked) / cols : 0;
    }
};

TEST_F(PaintTest, AnsweredBoxIsFilledOnlyWhenItsFormIsShown) {
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        Bitmap96 b(Util(), 700, 60);
        int sc = CheckScale(3, false);
        TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, LABEL_RIGHT_OF_BOXES);
        // The answer is keyed by question and part, and Boxes creates the question, so it can be
        // stored only after that call. The same answer is present for both forms; only form 1 may
        // show it.
        Answers().coded[{t->qstBoxes->qstNum, 0}] = 2;
        LayPaint(t, sc, Paper(), b, 9000, form);
        EXPECT_EQ(Middle(b, t, 1), kWhite);
        EXPECT_EQ(Middle(b, t, 2) != kWhite, form == 1);
        EXPECT_EQ(Middle(b, t, 3), kWhite);
    }
}

TEST_F(PaintTest, MultiAnswerBitsFillTheirBoxes) {
    Bitmap96 b(Util(), 700, 60);
    int sc = CheckScale(3, false, false, true);
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, LABEL_RIGHT_OF_BOXES);
    // Bit 0 stands for box 1, so 0x05 has bits 0 and 2 set and fills boxes 1 and 3.
    Answers().bits[{t->qstBoxes->qstNum, 0}] = {0x05};
    LayPaint(t, sc, Paper(), b, 9000, 1);
    EXPECT_NE(Middle(b, t, 1), kWhite);
    EXPECT_EQ(Middle(b, t, 2), kWhite);
    EXPECT_NE(Middle(b, t, 3), kWhite);
}

TEST_F(PaintTest, BoxThatCannotBeAnsweredShowsItsLabelOnly) {
    Bitmap96 b(Util(), 200, 100);
    int sc = CheckScale(3, false);
    SetLabels(sc, {"one", "oops", "odd"});
    // Same bit order as a multiple answer: 0x02 is bit 1, which is box 2.
    Sc(sc)->boxes->noAnswer = Block<uint8_t>({0x02});
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, 0);
    LayPaint(t, sc, Paper(), b, 1000, 0);
    // The probes below rely on boxes standing under one another, hence the narrow width of 1000
    // and this check.
    ASSERT_EQ(ColumnsUsed(t), 1);
    int bw = 0;
    Scale_BoxSize(&b.p, Paper(), nullptr, &bw);
    EXPECT_GT(TopEdgeInk(b, Box(t, 1).left, Box(t, 1).top, bw), 0.8);
    EXPECT_GT(TopEdgeInk(b, Box(t, 3).left, Box(t, 3).top, bw), 0.8);
    // Uses the left edge of box 1 with the top of box 2, the spot where box 2 would have been
    // drawn.
    EXPECT_LT(TopEdgeInk(b, Box(t, 1).left, Box(t, 2).top, bw), 0.2) << "no box at its place";
    EXPECT_GT(b.InkTw(RECT{0, Box(t, 2).top, Width(t), Box(t, 3).top}), 0) << "its label";
}

TEST_F(PaintTest, NumberedDropShadowBoxCarriesItsNumberToItsRight) {
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        Bitmap96 b(Util(), 400, 300);
        DOCUMENT* d = Paper();
        // The style goes into bits 1 to 3 of the flags, so the loop compares style 0, without
        // numbers, with style 1.
        d->qstnr->flags = uint16_t((d->qstnr->flags & ~0xEu) | unsigned(style << 1));
        int sc = CheckScale(12, false);
        TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, 0);
        LayPaint(t, sc, d, b, 5000, 0);
        const RECT r = Box(t, 12);
        const int h = b.p.lineHeight, digit = Scale_DigitWidth();
        // A strip two digits wide for "12", starting 20 twips right of the box so its edge is not
        // counted, and lowered by an eighth of a line as the drawn box is.
        const RECT right{r.right + 20, r.top + h / 8, r.right + 20 + 2 * digit,
                         r.top + h / 8 + (r.bottom - r.top)};
        if (style == 1)
            EXPECT_GT(b.InkTw(right), 0) << "12";
        else
            EXPECT_EQ(
                b.InkTw(RECT{r.right + 20, right.top, r.left + h * 13 / 10 - 20, right.bottom}), 0);
    }
}

TEST_F(PaintTest, CheckBoxControlLooks) {
    Bitmap96 b(Util(), 60, 30);
    Fill(b, kGrey);
    // The two controls are 30 pixels apart, so x 18 in the greyed one matches x 48 in the selected
    // one. The grey background is what makes a missing white inside visible.
    Gfx_DrawControl(&b.p, GFX_CHECK, 5, 5, 25, 25, 1, 0, 0, 0, nullptr, nullptr, POINT{0, 0},
                    nullptr);
    Gfx_DrawControl(&b.p, GFX_CHECK, 35, 5, 55, 25, 0, 1, 0, 0, nullptr, nullptr, POINT{0, 0},
                    nullptr);
    EXPECT_EQ(b.At(18, 9), kGrey) << "a greyed check box has no white inside";
    EXPECT_EQ(b.At(48, 9), kWhite);
    // (45, 15) is the centre of the second control, where the strokes of the cross meet; (45, 9)
    // lies above it, between the strokes, and stays white.
    EXPECT_EQ(b.At(45, 15), 0u) << "a selected one shows a cross";
    EXPECT_EQ(b.At(45, 9), kWhite);
}

TEST_F(PaintTest, TouchButtonsNeverShowTextLegendButtonsDo) {
    // Draws one button on a fresh bitmap and returns its 3200 pixels row by row, so two buttons
    // can be compared whole. A null text gives the picture to compare with.
    auto draw = [&](int type, const char* text) {
        auto b = std::make_unique<Bitmap96>(Util(), 80, 40);
        TXSTY_PRINTPAINT tp(&b->p);
        TxSty_SelectFont(TxSty_GetRcd(styles, 2), &tp);
        Gfx_DrawControl(&b->p, type, 2, 2, 78, 38, 0, 1, 0, 0, text, nullptr, POINT{0, 0}, nullptr);
        std::vector<COLORREF> px;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                px.push_back(b->At(x, y));
        return px;
    };
    EXPECT_EQ(draw(GFX_TOUCH_BUTTON, "WWWW"), draw(GFX_TOUCH_BUTTON, nullptr));
    EXPECT_NE(draw(GFX_LEGEND_BUTTON, "WWWW"), draw(GFX_LEGEND_BUTTON, nullptr));
}

// The current form skipped the question: its answer shows on screen, and a
// printout or a bitmap shows the empty entry line.
TEST_F(PaintTest, SkippedQuestionShowsItsAnswerOnlyOnScreen) {
    for (bool screen : {true, false}) {
        SCOPED_TRACE(screen ? "screen" : "bitmap");
        Bitmap96 b(Util(), 120, 60, screen);
        DOCUMENT* d = Paper();
        int sc = AddScale(SC_WRITTEN);
        TILE_REF* t = Written(ENTRY_SHORT_LINE, sc);
        const int q = t->qst->qstNum;
        Answers().text[{q, 0}] = "hello";
        // The lookup installed by SetUp searches this list, which is how painting learns that the
        // question was skipped.
        Answers().skipped = {q};
        SHOWN_ANS shown;
        // Here the screen flag is passed directly; in the painting below it can come only from the
        // kind of painter the bitmap was made with.
        Scale_LoadShownAnswer(&shown, q, Sc(sc), d, 0, 1, screen, nullptr);
        EXPECT_EQ(shown.text, screen ? "hello" : "");
        LayPaint(t, sc, d, b, 5000, 1);
        // The entry line: a row of ink across the whole area.
        bool line = false;
        // Each strip is one pixel high and covers width - 2 pixels, so every one must hold ink: a
        // 1440-twip area is 96 pixels wide and needs all 94. Letters of an answer do not fill such
        // a row.
        for (int y = 0; y < Height(t) / 15 + 2 && !line; ++y)
            line = b.Ink(RECT{1, y, Width(t) / 15 - 1, y + 1}) >= Width(t) / 15 - 2;
        EXPECT_EQ(line, !screen);
    }
}

TEST_F(PaintTest, ListShowsOnlyTheLinesThatFit) {
    Bitmap96 b(Util(), 300, 200);
    int sc = CheckScale(6, false);
    TILE_REF* t = Boxes(ENTRY_LIST, sc, 0);
    Tile_SetEntryLines(t, 3);
    LayPaint(t, sc, Paper(), b, 3000, 0);
    const RECT r = Box(t, 1);
    // Bands of text rows between the box's outline and its scroll bar.
    int bands = 0;
    bool inBand = false;
    // Starts and ends inside the box so its top and bottom outline are not taken for text.
    for (int y = r.top / 15 + 2; y < r.bottom / 15 - 1; ++y) {
        // Leaves 60 twips at the left for the outline and 240 at the right for the scroll bar.
        bool ink = b.Ink(RECT{(r.left + 60) / 15, y, (r.right - 240) / 15 - 1, y + 1}) > 0;
        // A band is counted at its first inked row only, so a line of text several pixels high
        // counts once.
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    EXPECT_EQ(bands, 2) << "3 lines of box, the text starting 40 twips down";
    // Begins 30 twips below the box, clear of its outline, to show that the lines that do not fit
    // are not drawn beneath it.
    EXPECT_EQ(b.InkTw(RECT{0, r.bottom + 30, Width(t), Height(t) + 200}), 0);
}

TEST_F(PaintTest, BarCodeWithoutTheFontSaysSoAbovePlaceholders) {
    Bitmap96 b(Util(), 300, 60);
    int sc = AddScale(SC_WRITTEN);
    char* pattern = nullptr;
    Util().ShoStrCpy(&pattern, "999");
    Sc(sc)->pattern = pattern;
    TILE_REF* t = Written(ENTRY_BAR_CODE, sc);
    LayPaint(t, sc, Paper(), b, 5000, 0);
    const int h = b.p.lineHeight;
    EXPECT_EQ(Width(t), b.p.TextLineLen("3/9 Barcode Font?"));
    EXPECT_EQ(Height(t), 2 * h) << "the notice and the placeholders";
    EXPECT_GT(b.InkTw(RECT{0, 0, Width(t), h}), 0);
    EXPECT_GT(b.InkTw(RECT{0, h, Width(t), 2 * h}), 0);
}

TEST_F(PaintTest, TileStillToBeLaidOutIsRefused) {
    Bitmap96 b(Util(), 100, 40);
    int sc = CheckScale(3, false);
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, LABEL_RIGHT_OF_BOXES);
    Lay(t, Sc(sc), Paper(), 9000, &b.p);
    // The tile has been laid out and has valid sizes; setting the pending flag again is the only
    // reason for the refusal, which must come before anything is drawn.
    Tile_SetUpdFlags(t, 4, 0);
    Scale_PaintAnsArea(Sc(sc), &b.p, t, Paper(), 0, 0, 0, nullptr);
    EXPECT_EQ(TopErr(), 0xF200);
    Clear();
    EXPECT_EQ(b.Ink(RECT{0, 0, b.w, b.h}), 0);
}

// The answer to a respondent login's password question is a secret: a
// filled form shows one "*" per character.
TEST_F(PaintTest, LoginQuestionAnswerShowsAsStars) {
    DOCUMENT* d = Web(8);
    WEB_SETTINGS* w = d->qstnr->web;
    if (!w->login) {
        // Packed pointer fields pass through a local.
        LOGIN_REC* login = nullptr;
        ASSERT_EQ(Doc_NewLoginRec(&login, 1, 0), 0);
        w->login = login;
    }
    int sc = AddScale(SC_WRITTEN);
    int q = AddQ(sc), other = AddQ(sc);
    // Both questions hold the same text, so their different display can come only from this one
    // being the login's password question.
    ASSERT_EQ(Login_SetPwdQst(w->login, q), 0);
    Answers().text[{q, 0}] = "pin123";
    Answers().text[{other, 0}] = "pin123";
    SHOWN_ANS shown;
    Scale_LoadShownAnswer(&shown, q, Sc(sc), d, 0, 1, 1, nullptr);
    EXPECT_EQ(shown.text, "******");
    // Form 0 has no stored answer; the text comes from the last argument, and its three characters
    // give three stars.
    Scale_LoadShownAnswer(&shown, q, Sc(sc), d, 0, 0, 1, "abc");
    EXPECT_EQ(shown.text, "***") << "a text given by the caller too";
    Scale_LoadShownAnswer(&shown, other, Sc(sc), d, 0, 1, 1, nullptr);
    EXPECT_EQ(shown.text, "pin123");
}
