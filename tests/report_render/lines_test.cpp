// Line lists: appending, page breaks with their keep, orphan and widow
// rules, and the HTML and plain text of the items.
#include "rr_fixture.h"
#include "tests/support/html_parse.h"

namespace {

constexpr uint32_t Cols(int n) {
    return uint32_t(n) << 13;
}

class LinesTest : public RenderReportTest {
protected:
    void SetUp() override {
        RenderReportTest::SetUp();
        tile = FigTile(TILE_KIND_FIG_TEXT);
        l = tile->lineList;
        LineList_InitBlock(l);
    }
    // An item of n lines (its line count given, no wrap list) with blank
    // lines before it and flags, its parts given in order.
    void Add(int lines, uint32_t flags = 0, std::vector<const char*> parts = {},
             int labelWidth = 0) {
        LINE_ITEM it;
        LineItem_Init(&it, parts.empty() ? 0 : 2);
        // Longer items are given one column: they keep their line count.
        it.flags |=
            flags | (lines < 2 || parts.empty() || (flags & LINEITEM_COLUMNS) ? 0 : Cols(1));
        int pos = 0;
        for (size_t i = 0; i < parts.size(); ++i)
            LineItem_AppendPart(&it, parts[i], &pos, i + 1 == parts.size());
        it.lines = uint16_t(lines);
        it.labelWidth = uint16_t(labelWidth);
        LineList_Append(l, &it);
    }
    std::vector<std::pair<int, int>> Breaks() {
        std::vector<std::pair<int, int>> v;
        const LINE_BLOCK* b = LineList_Block(l);
        for (int i = 0; i < b->breakCount; ++i)
            v.push_back({b->breaks[i].item, b->breaks[i].line});
        return v;
    }
    static constexpr int kLh = 240;
    TILE_REF* tile = nullptr;
    LINE_LIST* l = nullptr;
};

constexpr uint32_t Blanks(int n) {
    return uint32_t(n) << 17;
}
constexpr uint32_t Keep(int n) {
    return uint32_t(n) << 9;
}

TEST_F(LinesTest, PageBreaksKeepTwoLinesTogetherAndCarryNoSingleLine) {
    // A page of 20 lines; the first item takes all but the lines left.
    struct {
        const char* what;
        int left, lines;
        std::vector<std::pair<int, int>> breaks;
        int lastUsed; // lines
    } cases[] = {
        {"3 of 7 stay, 4 move", 3, 7, {{2, 4}}, 4},
        {"1 left: the item moves whole", 1, 7, {{2, 1}}, 7},
        {"5 would stay and 1 move: 4 stay, 2 move", 5, 6, {{2, 5}}, 2},
        {"fits whole", 6, 6, {}, 20},
        {"a long rest breaks every page", 2, 45, {{2, 3}, {2, 23}, {2, 43}}, 3},
    };
    for (const auto& c : cases) {
        LineList_Reset(l, 0);
        Add(20 - c.left, 0, {"x"});
        Add(c.lines, 0, {"x"});
        int used = -1;
        ASSERT_EQ(LineList_Paginate(l, kLh, 20 * kLh, 0, &used, 0), 1) << c.what;
        EXPECT_EQ(Breaks(), c.breaks) << c.what;
        EXPECT_EQ(used, c.lastUsed * kLh) << c.what;
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LinesTest, KeptItemsMoveTogetherAndAFirstItemThatCannotStartGivesZero) {
    // An item kept with the next two moves when the three do not fit in the
    // few lines left (fewer than a third of the page).
    Add(15, 0, {"x"});
    Add(3, Keep(2), {"x"});
    Add(2, 0, {"x"});
    Add(2, 0, {"x"});
    int used = 0;
    ASSERT_EQ(LineList_Paginate(l, kLh, 20 * kLh, 0, &used, 0), 1);
    EXPECT_EQ(Breaks(), (std::vector<std::pair<int, int>>{{2, 1}}));
    // Splitting freely ignores the keep.
    ASSERT_EQ(LineList_Paginate(l, kLh, 20 * kLh, 0, &used, 1), 1);
    EXPECT_EQ(Breaks(), (std::vector<std::pair<int, int>>{{4, 1}}));

    // Blank lines count before the item; a first item without room for its
    // blank lines and two lines cannot start here.
    LineList_Reset(l, 0);
    Add(6, Blanks(2), {"x"});
    ASSERT_EQ(LineList_Paginate(l, kLh, 20 * kLh, 17 * kLh, &used, 0), 0);
    EXPECT_EQ(Breaks(), (std::vector<std::pair<int, int>>{}));
    // A blank item only takes its blank lines.
    LineList_Reset(l, 0);
    Add(0, Blanks(3));
    ASSERT_EQ(LineList_Paginate(l, kLh, 20 * kLh, 0, &used, 0), 1);
    EXPECT_EQ(used, 3 * kLh);

    EXPECT_EQ(LineList_Paginate(l, 9, 20 * kLh, 0, &used, 0), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(LineList_Paginate(l, kLh, 5 * kLh - 1, 0, &used, 0), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(LinesTest, AppendingTakesTheItemsPartsAndGrowsTheArray) {
    for (int i = 0; i < 60; ++i)
        Add(0, 0, {"Item"});
    LINE_BLOCK* b = LineList_Block(l);
    ASSERT_EQ(b->itemCount, 60);
    EXPECT_EQ(b->items[0].lines, 1) << "a text without a wrap list takes one line";
    EXPECT_GE(Util().ShoSize(b->items), 60 * int(sizeof(LINE_ITEM)));
    LINE_ITEM it;
    LineItem_Init(&it, 2);
    it.flags |= Cols(2);
    int pos = 0;
    LineItem_AppendPart(&it, "a", &pos, 0);
    LineItem_AppendPart(&it, "b", &pos, 1);
    EXPECT_EQ(Util().ShoSize(it.text), 4);
    it.lines = 3;
    char* text = it.text;
    LineList_Append(l, &it);
    EXPECT_EQ(Val(it.text), nullptr);
    EXPECT_EQ(Val(b->items[60].text), text);
    EXPECT_EQ(b->items[60].lines, 3) << "columns keep the caller's count";
    LINE_ITEM bad;
    LineItem_Init(&bad, 1);
    bad.flags |= 5;
    LineList_Append(l, &bad);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();

    // A deep copy owns its texts; a byte copy detached owns nothing.
    LINE_LIST copy{};
    LineList_Copy(l, &copy, 1);
    ASSERT_EQ(LineList_BlockCount(&copy), 1);
    EXPECT_NE(Val(LineList_Block(&copy)->items[0].text), Val(b->items[0].text));
    EXPECT_STREQ(LineList_Block(&copy)->items[0].text, "Item");
    LineList_Free(&copy);
    EXPECT_STREQ(b->items[0].text, "Item");
    uint8_t stored[12];
    std::memset(stored, 0xAA, sizeof stored);
    LineList_Encode(*l, stored);
    EXPECT_EQ(Bytes(stored, stored + 12), (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}))
        << "the block count stored, the pointers as zeros";
    LINE_LIST bytes = *l;
    bytes.flags |= 0xC1u;
    FigDraw_DetachRows(&bytes);
    EXPECT_EQ(Val(bytes.blocks), nullptr);
    EXPECT_EQ(Val(bytes.flags), 0xC1u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LinesTest, ABulletIsDrawnOnlyWhereItsItemsFirstLineIs) {
    FIG_LAYOUT* lay = tile->rhead->layouts;
    lay->startX = lay->startY = 1440;
    lay->width = 9360;
    lay->bodyPlace = 1; // page 1
    doc.margin[2] = 1440;
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "word ";
    Lh();
    LINE_ITEM it;
    LineItem_Init(&it, 2);
    it.flags |= LINEITEM_BULLET;
    int pos = 0;
    LineItem_AppendPart(&it, text.c_str(), &pos, 1);
    POINT ext{};
    TEXTWRAP* wrap = nullptr;
    painter.TextWrap(it.text, &wrap, &ext, 2000, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_GE(wrap->count, 8);
    it.wrap = wrap;
    Add(30, 0, {" "}); // lines that show nothing
    LineList_Append(l, &it);
    int used = 0;
    ASSERT_EQ(LineList_Paginate(l, Lh(), 34 * Lh(), 0, &used, 0), 1);
    ASSERT_EQ(Breaks().size(), 1u);
    EXPECT_EQ(Breaks()[0].first, 2);
    EXPECT_GT(Breaks()[0].second, 1) << "the item is split";
    // Dark pixels in the band where a bullet stands (the text starts right
    // of it), page by page.
    auto bulletInk = [&](int page) {
        const PAGE_PICTURE pic = Shot(
            page, [&](PRINTPAINT* p) { EXPECT_EQ(LineList_Paint(l, p, &style, tile, &doc), 0); });
        int ink = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 95; x < 103; ++x)
                ink += (pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)] & 0xFF) < 128;
        return ink;
    };
    EXPECT_GT(bulletInk(1), 0);
    EXPECT_EQ(bulletInk(2), 0);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(LinesTest, HtmlListsBulletsLabelsAndColumnsWithTextsEscaped) {
    Add(0, LINEITEM_BULLET, {"First <point>"});
    Add(0, LINEITEM_BULLET, {"Second"});
    Add(1, Blanks(1), {"Age", "42 & over"}, 1440);
    Add(2, Cols(2) | LINEITEM_GAP, {"a", "b", "c", "d"});
    const std::string html =
        Html([&](WEB_OUT* out) { return LineList_WriteHtml(l, out, &style, tile, &doc, 0); });
    const HTML_DOC d(html);
    EXPECT_EQ(d.Count("//ul/li"), 2) << html;
    EXPECT_NE(d.String("//li[1]").find("First <point>"), std::string::npos) << html;
    EXPECT_EQ(d.String("//tr[1]/td/@colspan"), "3") << "two columns: a gap between them";
    EXPECT_EQ(d.String("//tr[td='Age']/td[3]"), "42 & over");
    EXPECT_EQ(d.Count("//tr[td='Age']/td[@nowrap]"), 1);
    EXPECT_EQ(d.Count("//tr[td='a']/td"), 3);
    EXPECT_EQ(d.Count("//tr[td='c']/td"), 3) << "the second line of columns";

    const std::string text = Text([&](VSTR* v) { LineList_WriteText(l, v); });
    EXPECT_EQ(text,
              "\x95  First <point>\r\n\x95  Second\r\n\tAge\t42 & over\r\n\ta\tb\r\n\tc\td\r\n");
}

} // namespace
