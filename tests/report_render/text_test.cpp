// Text figures over real tallies: the answer columns, the headings per item
// and per crosstab column, written answers run in or one per line, and the
// list as HTML with the respondents' texts escaped.
#include <algorithm>
#include <string>
#include <vector>

#include "questionnaire/qst_store.h"
#include "report/anslist.h"
#include "report/tally.h"
#include "report/qgroup.h"
#include "questionnaire/scale.h"
#include "report_render/figdraw_text.h"
#include "report_render/line_list.h"
#include "figkind_fixture.h"
#include "tests/support/html_parse.h"
#include "tests/support/picture_compare.h"
#include "webgen/web_out.h"

namespace {

// The columns of answer cells: h 240, value width N 600, indent I 360.
TEST(TextColumnsTest, BalancesTheColumnsAndFallsBackToWrappedLabels) {
    struct Case {
        const char* what;
        int width, label, word, answers, fixed, cols;
    } cases[] = {
        // A cell is 2h + L + N = 1680; (h + W - I) / 1680 = 5 with W = 8520.
        {"room for five, twelve answers: 3 rows hold in 4 columns", 8520, 600, 600, 12, 0, 4},
        {"thirteen answers need all five columns for 3 rows", 8520, 600, 600, 13, 0, 5},
        {"two answers never get more columns than answers", 8520, 600, 600, 2, 0, 2},
        {"a set column count that fits", 8520, 600, 600, 12, 3, 3},
        {"a set count too wide falls back to the automatic count", 8520, 600, 600, 12, 6, 4},
        {"a label wider than the room: one answer a line, wrapped", 2000, 1000, 300, 12, 0, 0},
        {"not even its widest word fits: wider", 2000, 1000, 900, 12, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FigDraw_TextColumns(240, c.width, 360, c.label, c.word, 600, c.answers, c.fixed),
                  c.cols)
            << c.what;
}

class TextFigTest : public FigKindTest {
protected:
    void SetUp() override {
        FigKindTest::SetUp();
        UseTile(FIG_TYPE_TEXT, TILE_KIND_FIG_TEXT);
    }
    int Lay(int width = 9360) { return LayWith(FigDraw_TextLayout, width); }
    LINE_BLOCK* Block() { return LineList_Block(tile.lineList); }
    // Every part of an item, in order.
    static std::vector<std::string> Parts(const LINE_ITEM& it) {
        std::vector<std::string> out;
        const int n = (it.labelWidth ? 2 : 1) * LineItem_Columns(it) * std::max<int>(1, it.lines);
        const char* p = it.text;
        for (int k = 0; p && k < (it.wrap ? (it.labelWidth ? 2 : 1) : n); ++k) {
            out.emplace_back(p);
            p += out.back().size() + 1;
        }
        return out;
    }
    std::string Html() { return HtmlWith(FigDraw_TextHtml); }
    void Other(const std::vector<std::string>& texts) {
        std::vector<TallyForm> forms(texts.size());
        for (size_t k = 0; k < texts.size(); ++k) {
            forms[k].boxes = 1 | 16;
            forms[k].other = texts[k];
            forms[k].wbox = 1;
        }
        LoadForms(forms);
        fig.item.item = 2;
    }
};

TEST_F(TextFigTest, OneColumnGivesTheHeadingAndTheAnswersInColumns) {
    Fig_SetQstNumStyle(&tile, 2); // "Q%d: "
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const LINE_BLOCK* b = Block();
    ASSERT_NE(b, nullptr);
    // The heading, then one item of the three answers (no column heading).
    ASSERT_EQ(b->itemCount, 2);
    const LINE_ITEM& head = b->items[0];
    EXPECT_EQ(LineItem_Blanks(head), 1);
    EXPECT_EQ(std::string(head.text).rfind("Q6: ", 0), 0u) << head.text;
    EXPECT_TRUE(head.flags & LINEITEM_KEEP);
    const LINE_ITEM& freqs = b->items[1];
    // The answers stand in by the width of the number.
    Lh();
    EXPECT_EQ(freqs.indent, painter.TextLineLen("Q6: "));
    EXPECT_GT(freqs.labelWidth, 0);
    EXPECT_TRUE(freqs.flags & LINEITEM_GAP);
    const int cols = LineItem_Columns(freqs);
    ASSERT_EQ(cols * freqs.lines >= 3, true);
    const std::vector<std::string> parts = Parts(freqs);
    // Value then label for every cell; the first answer: 2 forms of 6.
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[0], "2; 33.3%");
    // HTML needs the pending updates cleared.
    Tile_SetUpdFlags(&tile, 1, 1);
    int rc = 0;
    HtmlWith(FigDraw_TextHtml, &rc);
    EXPECT_EQ(rc, 0xD011);
    mu.ErrStat_Clear(3);
}

TEST_F(TextFigTest, TwoCrosstabColumnsHeadEachColumnsAnswers) {
    Crosstab({6});
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const LINE_BLOCK* b = Block();
    ASSERT_NE(b, nullptr);
    // The heading, then per column of Q6's three boxes a heading and answers.
    ASSERT_EQ(b->itemCount, 1 + 3 * 2);
    const std::string first = b->items[1].text;
    EXPECT_NE(first.find("First visit"), std::string::npos) << first;
    EXPECT_NE(first.find(" = "), std::string::npos) << first;
}

TEST_F(TextFigTest, OtherTextsRunInUnlessOneIsWideAndReachHtmlEscaped) {
    Other({"<script>x</script>", "A & B"});
    Fig_SetTextOpts(&tile, 2 << 2); // automatic
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    LINE_BLOCK* b = Block();
    ASSERT_NE(b, nullptr);
    const LINE_ITEM& last = b->items[b->itemCount - 1];
    EXPECT_FALSE(last.flags & LINEITEM_BULLET);
    std::string read;
    const std::string all = LineList_ItemText(b, last, &read);
    EXPECT_NE(all.find(" ... "), std::string::npos) << all;
    const std::string html = Html();
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("A &amp; B"), std::string::npos) << html;
    const HTML_DOC doc(html);
    EXPECT_GE(doc.Count("//tr"), 2);

    // An answer wider than a third of the width: one bulleted item each.
    Other({"short", std::string(120, 'w') + " end"});
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    b = Block();
    int bullets = 0;
    for (int k = 0; k < b->itemCount; ++k)
        if (b->items[k].flags & LINEITEM_BULLET) ++bullets;
    EXPECT_EQ(bullets, 2);
}

TEST_F(TextFigTest, WrittenQuestionWithoutAnswersShowsNone) {
    fig.item.item = 3;
    // Written with long unique answers: not tallied, its answers listed.
    Qst_GetScale(Qst_ProjectStore(), 3)->flags |= 0x180;
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const LINE_BLOCK* b = Block();
    ASSERT_NE(b, nullptr);
    ASSERT_GE(b->itemCount, 2);
    EXPECT_STREQ(b->items[b->itemCount - 1].text, "[None]");
}

TEST_F(TextFigTest, TheStatisticsFollowTheAnswersOnOneLine) {
    fig.item.item = 1; // the rating
    fig.item.stat.stats |= TS_MEAN;
    std::vector<TallyForm> forms(4);
    for (int i = 0; i < 4; ++i)
        forms[size_t(i)].rating = i + 2;
    LoadForms(forms);
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const LINE_BLOCK* b = Block();
    ASSERT_NE(b, nullptr);
    const std::string last = b->items[b->itemCount - 1].text;
    EXPECT_EQ(last.rfind("Mean ", 0), 0u) << last;
    EXPECT_EQ(last, "Mean 3.50");
}

TEST_F(TextFigTest, AGroupItemIsHeadedByTheGroupsName) {
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1}, {}, "Service");
    fig.item.item = GroupRef(g);
    fig.item.stat.stats |= 1u << 0; // the mean
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const LINE_BLOCK* b = Block();
    ASSERT_NE(b, nullptr);
    ASSERT_GE(b->itemCount, 2);
    EXPECT_STREQ(b->items[0].text, "Service");
    for (int k = 1; k < b->itemCount; ++k)
        EXPECT_EQ(b->items[k].indent, 360) << k;
}

// The written answers are kept by their places and read again: laid out,
// broken into pages, painted and written out as their own texts were.
// Long, empty and multi-line answers, enough of them that the run-in text is
// wrapped a piece at a time.
TEST_F(TextFigTest, AnswersKeptByTheirPlacesLayOutAsTheirTexts) {
    std::vector<TallyForm> forms(160);
    std::string words;
    for (int w = 0; w < 40; ++w)
        words += "word" + std::to_string(w) + " ";
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0:
            forms[i].written = n + " " + words;
            break; // long
        case 1:
            break; // none
        case 2:
            forms[i].written = "first line " + n + "\r\nsecond line";
            break;
        default:
            forms[i].written = "short " + n;
            break;
        }
    }
    LoadForms(forms);
    fig.item.item = 3;
    Qst_GetScale(Qst_ProjectStore(), 3)->flags |= 0x180; // long unique: listed
    // The answers as the listing gives them.
    std::vector<std::string> texts;
    TALLY_KEY none;
    Tally_ClearKey(&none);
    ANS_LISTING* l = nullptr;
    ASSERT_EQ(Tally_BeginAnsListing(&l, 3, 0, &none, nullptr, 0), 0);
    for (const char* t = nullptr; Tally_NextListedAnswer(l, nullptr, 0, 0, &t, 0) == 0;)
        texts.emplace_back(t);
    Tally_EndAnsListing(&l);
    ASSERT_EQ(texts.size(), 120u);
    const int width = 9360, h = Lh();
    for (int runIn : {0, 1}) {
        SCOPED_TRACE(runIn ? "run in" : "one per line");
        Fig_SetTextOpts(&tile, runIn << 2);
        ASSERT_EQ(Lay(width), 0) << std::hex << TopError();
        LINE_BLOCK* b = Block();
        ASSERT_NE(b, nullptr);
        // The items the texts would make, item by item: text, wrap, lines.
        std::vector<std::string> want;
        if (runIn) {
            want.emplace_back();
            for (const std::string& t : texts)
                want[0] += (want[0].empty() ? "" : " ... ") + t;
        } else {
            want = texts;
        }
        std::vector<const LINE_ITEM*> got;
        for (int k = 0; k < b->itemCount; ++k)
            if (LineItem_Kind(b->items[k]) == 3) got.push_back(&b->items[k]);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            const LINE_ITEM& it = *got[k];
            std::string read;
            ASSERT_EQ(LineList_ItemText(b, it, &read), want[k]) << k;
            const int wrapW =
                runIn ? width - it.indent : std::max(h, width - it.indent - 2 * h / 3);
            TEXTWRAP* w = nullptr;
            ASSERT_EQ(painter.TextWrap(want[k].c_str(), &w, nullptr, wrapW, 0, 0, 0, 0, nullptr,
                                       nullptr, nullptr),
                      0);
            const TEXTWRAP* kept = it.wrap;
            ASSERT_NE(kept, nullptr);
            ASSERT_EQ(kept->count, w->count) << k;
            EXPECT_EQ(int(it.lines), w->count) << k;
            for (int n = 0; n < w->count; ++n) {
                EXPECT_EQ(kept->lines[n].bits, w->lines[n].bits) << k << " line " << n;
                EXPECT_EQ(kept->lines[n].width, w->lines[n].width) << k << " line " << n;
            }
            mu.ShoFree(&w);
        }
        // The same list with every text its own (a copy, whose readers are
        // copied too): the same pages, painted alike; the same plain text.
        LINE_LIST own{};
        LineList_Copy(tile.lineList, &own, 1);
        LINE_BLOCK* ob = LineList_Block(&own);
        ASSERT_NE(ob, nullptr);
        for (int k = 0; k < ob->itemCount; ++k) {
            LINE_ITEM& it = ob->items[k];
            if (LineItem_Kind(it) != 3) continue;
            std::string read;
            it.text = nullptr;
            mu.ShoStrCpy(&it.text, LineList_ItemText(ob, it, &read));
            it.flags = (it.flags & ~LINEITEM_KIND) | 2;
        }
        ASSERT_GE(b->breakCount, 2) << "the answers fill several pages";
        auto shots = [&] {
            std::vector<PAGE_PICTURE> pages;
            for (int page = 1; page <= b->breakCount + 1; ++page) {
                PAGE_PICTURE pic;
                Page_ShotWith(
                    &doc, 48,
                    [&](PRINTPAINT* p) {
                        p->page = page;
                        FigDraw_TextPaint(&fig, p, 1, 0, &tile, &doc);
                    },
                    &pic);
                pages.push_back(pic);
            }
            return pages;
        };
        auto text = [&](LINE_LIST* list) {
            VSTR v;
            v.Initialize(0);
            LineList_WriteText(list, &v);
            std::string t = v.pText ? std::string(v.pText, size_t(v.nLength)) : std::string();
            v.DeAlloc();
            return t;
        };
        const std::vector<PAGE_PICTURE> read = shots();
        const std::string readText = text(tile.lineList);
        std::swap(*tile.lineList, own);
        const std::vector<PAGE_PICTURE> owned = shots();
        const std::string ownText = text(tile.lineList);
        std::swap(*tile.lineList, own);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        ASSERT_EQ(read.size(), owned.size());
        for (size_t k = 0; k < read.size(); ++k) {
            const size_t inked = size_t(std::count_if(read[k].pixels.begin(), read[k].pixels.end(),
                                                      [](uint32_t p) { return p != 0xFFFFFF; }));
            EXPECT_GT(inked, 0u) << "page " << k + 1;
            EXPECT_TRUE(read[k].pixels == owned[k].pixels) << "page " << k + 1;
        }
        EXPECT_EQ(readText, ownText);
        EXPECT_NE(readText.find("second line"), std::string::npos);
        LineList_Free(&own);
    }
}

// A written answer with a word far wider than the figure (300 letters),
// run in and one per line: the figure keeps its width, the word broken where
// the width ends; every line stands within the width and the lines take the
// whole text, as it is read again to be painted.
TEST_F(TextFigTest, AWordWiderThanTheFigureBreaksWhereTheWidthEnds) {
    std::vector<TallyForm> forms(2);
    const std::string word(300, 'm');
    forms[0].written = "before " + word + " after";
    forms[1].written = "short";
    LoadForms(forms);
    fig.item.item = 3;
    Qst_GetScale(Qst_ProjectStore(), 3)->flags |= 0x180; // long unique: listed
    const int width = 4320, h = Lh();
    ASSERT_GT(painter.TextLineLen(word.c_str()), 3 * width);
    for (int runIn : {0, 1}) {
        SCOPED_TRACE(runIn ? "run in" : "one per line");
        Fig_SetTextOpts(&tile, runIn << 2);
        ASSERT_EQ(Lay(width), 0) << std::hex << TopError();
        LINE_BLOCK* b = Block();
        ASSERT_NE(b, nullptr);
        int items = 0;
        for (int k = 0; k < b->itemCount; ++k) {
            const LINE_ITEM& it = b->items[k];
            if (LineItem_Kind(it) != 3) continue;
            std::string text;
            LineList_ItemText(b, it, &text);
            if (text.find(word) == std::string::npos) continue;
            ++items;
            const int wrapW =
                runIn ? width - it.indent : std::max(h, width - it.indent - 2 * h / 3);
            const TEXTWRAP* w = it.wrap;
            ASSERT_NE(w, nullptr);
            EXPECT_GT(w->count, 3);
            size_t bytes = 0;
            for (int n = 0; n < w->count; ++n) {
                EXPECT_LE(w->lines[n].width, wrapW) << "line " << n;
                bytes += size_t(LineBytes(w->lines[n]));
            }
            EXPECT_EQ(bytes, text.size());
        }
        EXPECT_EQ(items, 1);
    }
}

} // namespace

namespace {

// A Text figure painted at 96 dpi against tests/data/figures/text_columns.png
// (ZQ_REGENERATE_GOLDEN=1 writes it anew): Q2's boxes with their Other texts
// in two crosstab columns, counts and percents, written answers run in.
TEST_F(TextFigTest, PictureOfTwoColumnsWithWrittenAnswers) {
    std::vector<TallyForm> forms(12);
    const char* other[] = {"Mango", "kiwi", "pear"};
    for (size_t i = 0; i < forms.size(); ++i) {
        forms[i].boxes = int(1u << (i % 4)) | (i % 4 == 3 ? 16 : 0);
        if (i % 4 == 3) forms[i].other = other[i / 4];
        forms[i].wbox = int(i % 2) + 1;
    }
    LoadForms(forms);
    fig.item.item = 2;
    Fig_SetQstNumStyle(&tile, 2);
    Fig_SetTextOpts(&tile, 1 << 2); // written answers run in
    Crosstab({6});
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    PAGE_PICTURE pic;
    Page_ShotWith(
        &doc, 96,
        [&](PRINTPAINT* p) {
            p->page = 1;
            FigDraw_TextPaint(&fig, p, 1, 0, &tile, &doc);
        },
        &pic);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, "figures/text_columns.png", PICTURE_TOLERANCE{0.005, 24}));
}

} // namespace
