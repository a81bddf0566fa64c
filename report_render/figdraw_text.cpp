// Text figures: each item reported as running text in the tile's line list:
// a heading, a heading per crosstab column, the frequencies in balanced text
// columns, a line of statistics and the written answers; then broken into
// pages. Paint and HTML hand the list to the line list operations.
#include "report_render/figdraw_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/intl.h"
#include "answers/ans_access.h"
#include "project/doc.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qstlabel.h"
#include "questionnaire/scale.h"
#include "render/fmt_progress.h"
#include "report/anslist.h"
#include "report/fig_calc.h"
#include "report/fig_items.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report/itemref.h"
#include "report/tally_item.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/line_list.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

// Turns the items of a figure into a list of lines, then breaks that list into pages. The layout
// rebuilds the list just when the tile has pending updates: for each item it appends a heading,
// and for each crosstab column the frequencies, statistics and written answers, in the order they
// are to appear. A result of -1 means the text does not fit the width, -2 that it does not fit the
// page, and a positive one is a problem; these go up unchanged. Written answers stay as places in
// a source owned by the list block and are read again when needed.
constexpr uint16_t kSrcLayout = 0x62F1;
constexpr uint16_t kSrcPaint = 0x62F2;
constexpr uint16_t kSrcHtml = 0x62F3;
constexpr uint16_t kSrcFreqs = 0x62F4;
constexpr uint16_t kSrcWritten = 0x62F5;

// Bits of an item's statistics word that select percent, count and cumulative percent. They decide
// both the values shown and the sample used to size them.
constexpr uint32_t kStatPct = 1u << 18;
constexpr uint32_t kStatCount = 1u << 19;
constexpr uint32_t kStatCum = 1u << 20;

constexpr int kLabelMax = 200;
// The indent for text under a heading that has no question number to line up with.
constexpr int kGroupIndent = 360;

uint32_t Blanks(int n) {
    // A three-bit field from bit 17, so 8 would wrap to 0. The neighbouring helpers fill bits 9 to
    // 11 and 13 to 16, which lets all three be combined in one flags word.
    return uint32_t(n & 7) << 17;
}
uint32_t Keep(int n) {
    return uint32_t(n & 7) << 9;
}
uint32_t Cols(int n) {
    // Four bits: 3 columns give 0x6000, and 16 would be stored as 0.
    return uint32_t(n & 0xF) << 13;
}

bool LongWritten(const SCALE_RCD* s) {
    // Both bits of the mask must be set; one alone does not make the question a long written one.
    return s && Scale_Kind(s) == SC_WRITTEN && (s->flags & 0x180) == 0x180;
}

} // namespace

const TXSTY_RCD* FigDraw_TileTextStyle(const TILE_REF* ref) {
    PROJECT* p = Proj_Get();
    auto* styles = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    return TxSty_GetRcd(styles, Fig_GetTextStyle(ref));
}

// Prepares the parts that depend on the tile and the painter. The decimals are filled in by the
// layout and the calculation by BuildList, so the context is not complete when it is returned.
TEXT_CTX FigDraw_TextContext(PRINTPAINT* pp, TILE_REF* ref, DOCUMENT* doc, LINE_LIST* list,
                             int width) {
    TEXT_CTX c{};
    c.ref = ref;
    c.doc = doc;
    c.pp = pp;
    c.list = list;
    c.width = width;
    // Selects the text style as well as returning the line height, so it must come before text is
    // measured.
    c.h = FigCols_SelectStyle(pp, ref);
    return c;
}

// Appends one owned-text item of a single part, wrapped at wrapWidth when
// that is above 0, a word wider than the width broken where it ends. 0, or
// -1 when the text cannot be wrapped so.
int FigDraw_TextAddItem(TEXT_CTX* c, const char* text, uint32_t flags, int indent, int wrapWidth) {
    LINE_ITEM it;
    LineItem_Init(&it, 2);
    it.flags |= flags;
    // A negative indent would turn into a large number in the 16-bit field: -10 would become
    // 65526.
    it.indent = uint16_t(std::max(0, indent));
    int pos = 0;
    LineItem_AppendPart(&it, text, &pos, 1);
    int r = 0;
    if (wrapWidth > 0 && text && *text) {
        TEXTWRAP* wrap = nullptr;
        // On failure the item is still appended with whatever wrap there is, and the caller learns
        // from -1 that the width is too small.
        r = RptTbl_WrapBreakingWords(c->pp, text, wrapWidth, &wrap) ? -1 : 0;
        it.wrap = wrap;
    }
    // The append must come before the local item is freed. The other builders of items here follow
    // the same order.
    LineList_Append(c->list, &it);
    LineItem_Free(&it);
    return r;
}

int FigDraw_TextHeading(TEXT_CTX* c, FIG_ITEM* item, int* indent) {
    char label[kTallyItemText + 1] = "";
    int prefix = 0;
    // A positive number means the item is a question and gets a formatted label; for other items
    // the reference's own text is used.
    const int q = ItemRef_QstNum(item->item);
    if (q > 0) {
        const int reportNames = (Fig_GetTextOpts(c->ref) >> 1) & 1;
        prefix = Fmt_GetQstLabel(c->ref, c->pp, q, !reportNames, Fig_GetQstNumStyle(c->ref), c->doc,
                                 label, int(sizeof label) - 1);
    } else if (const char* t = ItemRef_GetText(&item->item)) {
        std::snprintf(label, sizeof label, "%s", t);
    }
    if (Pending(U())) return Leave(U(), kSrcLayout);
    *indent = q > 0 && prefix > 0 ? prefix : kGroupIndent;
    // The heading itself starts at the margin. The indent handed back, the width of the number
    // prefix or the fixed fallback, is for the lines that follow it.
    return FigDraw_TextAddItem(c, label, Blanks(1) | Keep(1), 0, c->width);
}

int FigDraw_TextColHeading(TEXT_CTX* c, FIGURE* fig, int* indent) {
    // The calculation's heading slots: 0 the column's value, 1 the crosstab
    // item's label, 2 and 3 the same of a layer, 4 to 7 filter and headers.
    const FIG_CALC* calc = c->calc;
    // A heading slot may be read just when its bit is set; otherwise it counts as empty.
    auto slot = [&](int s) -> const char* {
        return (calc->headPresent & (1u << s)) ? calc->headTexts[s] : "";
    };
    std::string text;
    // Joins an item's label and value. "Sex" and "Male" give "Sex = Male", and a layer adds " and
    // Region = North". If one half is missing the other stands alone, without the equals sign.
    auto pair = [&](int item, int value) {
        std::string part = slot(item);
        if (*slot(value)) part += (part.empty() ? "" : " = ") + std::string(slot(value));
        if (part.empty()) return;
        if (!text.empty()) text += " and ";
        text += part;
    };
    pair(1, 0);
    pair(3, 2);
    // Written at the indent passed in; the increase below applies to the lines under it.
    const int r = FigDraw_TextAddItem(c, text.c_str(), Blanks(1), *indent, c->width - *indent);
    // Under the figure's own banner the lines stand in further by the
    // crosstab question's number.
    if (fig->ownBanner && calc->banner && calc->curItem >= 1 &&
        calc->curItem <= Banner_Count(calc->banner)) {
        // The current item counts from 1, hence the subtraction. The test before it keeps the
        // index inside the banner.
        const int q = ItemRef_QstNum(calc->banner->items[calc->curItem - 1].part1);
        int prefix = 0;
        if (q > 0) {
            char label[kTallyItemText + 1];
            prefix = Fmt_GetQstLabel(c->ref, c->pp, q, 0, Fig_GetQstNumStyle(c->ref), c->doc, label,
                                     int(sizeof label) - 1);
        }
        *indent += prefix > 0 ? prefix : kGroupIndent;
    }
    return r;
}

namespace {

// Labels and values are held back until all rows have been read, because the number of text
// columns depends on the widest label.
struct Answer {
    std::string label;
    std::string values;
};

// Joins the selected values in the fixed order count, percent, cumulative percent, as in "12; 40%;
// 65%". FigDraw_TextFreqs measures a sample in the same order, so the two must change together.
std::string Values(const TEXT_CTX* c, uint32_t kinds, const TALLY_ITEM& t) {
    std::string s;
    auto add = [&](const char* v) {
        if (!s.empty()) s += "; ";
        s += v;
    };
    if (kinds & kStatCount) add(Intl_FixedText(t.count, c->countDec).c_str());
    if (kinds & kStatPct) add((Intl_FixedText(t.percent, c->pctDec) + "%").c_str());
    if (kinds & kStatCum) add((Intl_FixedText(t.cumPercent, c->pctDec) + "%").c_str());
    return s;
}

} // namespace

// Decides how many answer columns fit. Returns -1 when not even the longest word fits beside the
// values, 0 when labels must be wrapped one answer a line, and otherwise the number of columns.
int FigDraw_TextColumns(int h, int width, int indent, int labelW, int wordW, int valueW,
                        int answers, int fixed) {
    const int cell = 2 * h + labelW + valueW;
    if (width - h - wordW - valueW - indent < 1) return -1;
    // A fixed number of columns is used just when it fits; otherwise the number is worked out as
    // if none had been given.
    if (fixed > 0 && h + width - fixed * (labelW + 2 * h + valueW) - indent > 0 &&
        h + width - fixed * cell - indent > 0)
        return fixed;
    if (width - h - labelW - valueW - indent > 0) {
        // The last column needs no gap after it, so one line height is added to the width. With
        // height 200, width 9000, indent 360 and a cell of 2500, 8840 / 2500 gives 3 columns.
        int cols = std::max(1, (h + width - indent) / cell);
        cols = std::min(cols, std::max(1, answers));
        const int rows = (answers + cols - 1) / cols;
        // Drops columns that do not save a line. Four answers in 3 columns take 2 lines, and 2
        // columns also take 2, so 2 are used; one column would take 4.
        while (cols > 1 && (answers + cols - 2) / (cols - 1) == rows)
            --cols;
        return cols;
    }
    return 0; // one answer a line, its label wrapped
}

int FigDraw_TextFreqs(TEXT_CTX* c, TALLY_ITEM* t, int indent) {
    MORVELL_UTIL* u = U();
    PRINTPAINT* pp = c->pp;
    const int h = c->h;
    const uint32_t bits = t->item ? t->item->stat.stats : 0;
    const uint32_t kinds = bits & (kStatCount | kStatPct | kStatCum);
    // The widest values: every form counted, and 100% for each percent.
    char sample[96] = "";
    // Sizing by a sample instead of the real values gives the same value width under each crosstab
    // column. With 250 forms and no decimals the sample is "250; 100%".
    std::string probe;
    if (kinds & kStatCount) {
        Intl_FmtFixed(sample, sizeof sample, Ans_GetFormCount(), c->countDec);
        probe = sample;
    }
    for (uint32_t k : {kStatPct, kStatCum})
        if (kinds & k) {
            std::snprintf(sample, sizeof sample, "%s%%", Intl_FixedText(100, c->pctDec).c_str());
            if (!probe.empty()) probe += "; ";
            probe += sample;
        }
    const int valueW = probe.empty() ? 0 : pp->TextLineLen(probe.c_str());

    std::vector<Answer> answers;
    std::string stats;
    int widest = 0, widestWord = 0;
    // The counter starts at 0: rows below the number of answers are answers, the rest statistics.
    for (int row = 0; Tally_NextItemRow(t, 0, 0) == 0; ++row) {
        if (Pending(u)) return Leave(u, kSrcFreqs);
        if (row < t->answerRows) {
            Answer a;
            a.label.assign(t->rowText, strnlen(t->rowText, kLabelMax));
            a.values = Values(c, kinds, *t);
            LINEWRAP line{};
            int word = 0;
            // A label the painter cannot measure ends the layout as problem 63. Besides the line
            // width, the longest word is kept for the test of whether wrapping can help.
            if (pp->TextLineWrap(a.label.c_str(), &line, &word) == 1) return 63;
            widest = std::max<int>(widest, line.width);
            widestWord = std::max(widestWord, word);
            answers.push_back(std::move(a));
        } else if (t->stat && (bits & t->stat)) {
            const double v = Tally_GetStat(t->rowEntry, t->stat, int(t->statParams),
                                           c->calc->part1Pos, c->calc->part2Pos);
            // A statistic without a value is left out of the line altogether.
            if (Tally_IsEmptyValue(float(v))) continue;
            char text[kFigStatTextSize];
            FigDraw_FmtStat(t->stat, v, c->countDec, c->pctDec, c->statDec, t->scale, text,
                            Fig_GetNoteCodes(c->ref));
            if (!stats.empty()) stats += "; ";
            stats += t->rowText;
            stats += " ";
            stats += text;
        }
    }
    if (!answers.empty()) {
        const int n = int(answers.size());
        const int cols = FigDraw_TextColumns(h, c->width, indent, widest, widestWord, valueW, n,
                                             Fig_GetK6Columns(c->ref));
        // No list item has been added for the answers at this point; the caller gets -1.
        if (cols < 0) return -1;
        const int labelW = valueW;
        if (cols > 0) {
            const int rows = (n + cols - 1) / cols;
            LINE_ITEM it;
            LineItem_Init(&it, 2);
            it.flags |= Blanks(1) | Cols(cols) | (2u << 5) | LINEITEM_GAP;
            it.indent = uint16_t(indent);
            // The values stand before their labels, so this field takes the width of the values.
            // It is kept at 1 or more.
            it.labelWidth = uint16_t(std::max(1, labelW));
            it.lines = uint16_t(rows);
            int pos = 0;
            for (int line = 0; line < rows; ++line)
                for (int col = 0; col < cols; ++col) {
                    // Parts are stored line by line while answers run down the columns. Seven
                    // answers in 3 columns make 3 lines: 0, 3, 6, then 1, 4 and 2, 5. Places past
                    // the last answer get empty parts, so that each line has its full number of
                    // pairs.
                    const int k = line + col * rows;
                    const bool last = line == rows - 1 && col == cols - 1;
                    LineItem_AppendPart(&it, k < n ? answers[k].values.c_str() : "", &pos, 0);
                    LineItem_AppendPart(&it, k < n ? answers[k].label.c_str() : "", &pos, last);
                }
            LineList_Append(c->list, &it);
            LineItem_Free(&it);
        } else {
            const int textW = (h + c->width - (2 * h + valueW) - indent) - h - labelW;
            for (int k = 0; k < n; ++k) {
                LINE_ITEM it;
                LineItem_Init(&it, 2);
                // The blank line goes before the first answer of the block, not between answers.
                it.flags |= Blanks(k == 0 ? 1 : 0) | (2u << 5);
                it.indent = uint16_t(indent);
                it.labelWidth = uint16_t(std::max(1, labelW));
                int pos = 0;
                LineItem_AppendPart(&it, answers[k].values.c_str(), &pos, 0);
                LineItem_AppendPart(&it, answers[k].label.c_str(), &pos, 1);
                POINT ext{0, 0};
                const int r =
                    pp->TextWrap(answers[k].label.c_str(), &it.wrap, &ext, std::max(h, textW), 0, 0,
                                 0, 0, nullptr, nullptr, nullptr);
                LineList_Append(c->list, &it);
                LineItem_Free(&it);
                // Tested after the item has been appended and freed, so that a failed wrap leaves
                // nothing behind.
                if (r) return -1;
            }
        }
    }
    if (!stats.empty())
        if (int r = FigDraw_TextAddItem(c, stats.c_str(), Blanks(1), indent, c->width - indent))
            return r;
    return Pending(u) ? Leave(u, kSrcFreqs) : 0;
}

namespace {

// Every so many answers the progress is told (and the event loop may run).
constexpr int kAnswersPerTick = 256;

// The tile record the frame lays out again, wider, or null.
const void* gWidening = nullptr;
// The lines the painter's wrap of one text holds (its block is at most
// 64,000 bytes): a run-in list that would take more does not fit, as when it
// was wrapped whole.
constexpr int kWrapMaxLines = (64000 - kTextWrapHeader) / int(sizeof(LINEWRAP));

// The lines of the source's entries first to first + count - 1 joined, as
// one text, wrapped at width (a word wider than it broken where it ends);
// 0, or -1 when the text cannot be wrapped so.
// The text is read and wrapped a piece at a time: a piece's last two lines
// (the last may end inside a word, and the one before it was broken by that
// word) are wrapped again with the text that follows.
int WrapJoined(TEXT_CTX* c, LINE_SOURCE* src, int32_t first, int32_t count, int width,
               TEXTWRAP** out) {
    MORVELL_UTIL* u = U();
    CFmtProgressLines* progress = FmtProg_Running();
    std::vector<LINEWRAP> lines;
    std::string pending;
    TEXTWRAP* w = nullptr;
    size_t piece = 4096;
    int r = 0;
    // Runs one step past the last entry; that extra step wraps whatever text is still pending.
    for (int32_t n = first; n <= first + count && !Pending(u); ++n) {
        const bool end = n == first + count;
        if (!end) {
            if (n > first) pending += kLineSourceSeparator;
            LineSource_Read(src, n, &pending);
            if ((n - first) % kAnswersPerTick == 0) CFmtProgress::Pulse(progress);
            // Wrapping waits until enough text has gathered, which spares a wrap call for each
            // short answer.
            if (pending.size() < piece) continue;
        }
        if (pending.empty()) break;
        if (RptTbl_WrapBreakingWords(c->pp, pending.c_str(), width, &w)) {
            r = -1;
            break;
        }
        const int keep = end ? w->count : w->count - 2;
        // A piece of at most two lines settles nothing, so more text is gathered before the next
        // try.
        if (keep <= 0) {
            piece *= 2;
            continue;
        }
        if (int(lines.size()) + keep > kWrapMaxLines) {
            r = -1;
            break;
        }
        size_t used = 0;
        for (int i = 0; i < keep; ++i) {
            used += size_t(LineBytes(w->lines[i]));
            lines.push_back(w->lines[i]);
        }
        // Removes exactly the bytes of the kept lines, so the next wrap starts where the last kept
        // line ended.
        pending.erase(0, used);
        // Asks for at least 2048 bytes beyond what is left over. Otherwise a remainder longer than
        // the basic size would be wrapped again after each answer.
        piece = std::max<size_t>(4096, pending.size() + 2048);
    }
    w = FreeBlk(u, w);
    if (Pending(u)) return Leave(u, kSrcWritten);
    // Room for at least one line is requested even when there are none. The block is also made
    // when the text did not fit, so the caller gets the lines settled so far along with -1.
    auto* all =
        AllocBlk<TEXTWRAP>(u, TEXTWRAP::SizeFor(std::max<int32_t>(1, int32_t(lines.size()))));
    if (!all) return Leave(u, kSrcWritten);
    all->utilHolder.m_pUtil = u;
    all->count = int32_t(lines.size());
    if (!lines.empty()) std::memcpy(all->lines, lines.data(), lines.size() * sizeof(LINEWRAP));
    *out = all;
    return r;
}

// Appends an item of the source's entries first to first + count - 1 with
// its wrap (taken over).
void AppendRead(TEXT_CTX* c, int32_t first, int32_t count, uint32_t flags, int indent,
                TEXTWRAP* wrap) {
    LINE_ITEM it;
    // Unlike the items with text of their own, this kind holds just a range of source entries, so
    // the source must stay with the list block as long as the item does.
    LineItem_Init(&it, 3);
    it.flags |= flags;
    it.indent = uint16_t(std::max(0, indent));
    it.first = first;
    it.count = count;
    it.wrap = wrap;
    LineList_Append(c->list, &it);
    LineItem_Free(&it);
}

} // namespace

// The answers are listed by their places (form and place among the form's
// answers) into the block's source; their texts are read again to be wrapped
// here and to be painted or written out, so no copy of them is kept.
int FigDraw_TextWritten(TEXT_CTX* c, TALLY_ITEM* t, FIG_ITEM* item, int indent, bool rows) {
    MORVELL_UTIL* u = U();
    const int q = ItemRef_QstNum(item->item);
    // Two option bits: 0 lists the answers with bullets, 1 runs them together, and 2 chooses
    // between the two by their width.
    int layout = (Fig_GetTextOpts(c->ref) >> 2) & 3;
    LINE_SOURCE* src = nullptr;
    int32_t first = 0, count = 0;
    bool wide = false;
    CFmtProgressLines* progress = FmtProg_Running();
    LINE_LISTED listed{q, 0, 0, 0, 0, 0, true};
    if (q > 0 && (src = LineList_Source(LineList_Block(c->list))) &&
        LineSource_NextKept(src, q, &listed)) {
        // Listed by an earlier try of this layout, narrower.
        first = listed.first;
        count = listed.count;
        // With a width of 9000, an answer wider than 3000 switches the automatic layout to
        // bullets. The widest answer is stored with the listing because the width differs on a new
        // try.
        wide = layout == 2 && listed.widest > c->width / 3;
        const int r = listed.result;
        // The stored result is judged as if the answers had just been listed: 999 and 3 do not
        // stop the layout, other positive results do.
        if (r > 0 && r != 999 && r != 3) return r;
    } else if (q > 0) {
        ANS_LISTING* l = nullptr;
        const int doc = FigCalc_DocNumber(c->doc);
        int r = Tally_BeginAnsListing(&l, q, item->rescale, &c->calc->colKey,
                                      t ? t->rowEntry : nullptr, doc);
        if (r) return r;
        if (!src) return Pending(u) ? Leave(u, kSrcWritten) : Fail(u, kSrcWritten, 0xD003);
        const int reader = LineSource_AddReader(src, Tally_ListingReader(l));
        if (reader < 0) {
            // The listing must be ended here, since the normal end after the loop is not reached.
            Tally_EndAnsListing(&l);
            return Pending(u) ? Leave(u, kSrcWritten) : Fail(u, kSrcWritten, 0xD003);
        }
        // Entries of earlier items may already be in the source, so this block is the range from
        // here to the count after the loop.
        first = LineSource_Count(src);
        const char* text = nullptr;
        std::string ink;
        for (int32_t n = 0;; ++n) {
            r = Tally_NextListedAnswer(l, t ? t->rowEntry : nullptr, c->calc->part1Pos,
                                       c->calc->part2Pos, &text, doc);
            if (r != 0 || Pending(u)) break;
            if (!text || !*text) continue;
            int form = 0, k = 0;
            Tally_ListedAnswerAt(l, &form, &k);
            // Stores where the answer is and how long it is, not its text.
            LineSource_Add(src, reader, form, k, int32_t(std::strlen(text)));
            listed.widest = std::max(listed.widest, c->pp->TextLineLen(text));
            ink.clear();
            // Adds up the width of the characters above the space. The cast matters where char is
            // signed: bytes from 0x80 would be negative there and be left out.
            for (const char* p = text; *p; ++p)
                if (uint8_t(*p) > 32) ink += *p;
            listed.ink += std::max(0, c->pp->TextLineLen(ink.c_str()) - 1);
            // An answer with this byte is not covered by the simple width estimate, so the early
            // refusal below is switched off for the whole listing.
            if (std::strchr(text, '\xFF')) listed.plain = false;
            if (n % kAnswersPerTick == 0) CFmtProgress::ShowFormNumber(progress, form);
        }
        Tally_EndAnsListing(&l);
        CFmtProgress::ShowFormNumber(progress, 0);
        count = LineSource_Count(src) - first;
        // Comes before the listing is recorded, so that one broken off by an error is not kept for
        // a later try.
        if (Pending(u)) return Leave(u, kSrcWritten);
        listed.first = first;
        listed.count = count;
        listed.result = r;
        LineSource_AddListed(src, listed);
        wide = layout == 2 && listed.widest > c->width / 3;
        if (r > 0 && r != 999 && r != 3) return r;
    }
    // If frequencies were written for this column, missing answers need no remark; otherwise
    // "[None]" shows that the question has none.
    if (count == 0) {
        if (rows) return 0;
        return FigDraw_TextAddItem(c, "[None]", Blanks(1), indent, 0);
    }
    if (layout == 2) layout = wide ? 0 : 1;
    if (layout == 1) {
        // Answers too many for the lines a wrap holds do not fit, whatever
        // their breaks: every character other than a space stands on a line
        // no wider than the width.
        const int width = c->width - indent;
        const int dots = std::max(0, c->pp->TextLineLen("...") - 1);
        // The 64-bit arithmetic keeps the sums from overflowing when there are very many answers.
        // Text refused here is not read a second time.
        if (listed.plain && width > 0 &&
            listed.ink + int64_t(count - 1) * dots > int64_t(kWrapMaxLines) * width) {
            AppendRead(c, first, count, 0, indent, nullptr);
            return Pending(u) ? Leave(u, kSrcWritten) : -1;
        }
        TEXTWRAP* wrap = nullptr;
        const int r = WrapJoined(c, src, first, count, width, &wrap);
        if (Pending(u)) return Leave(u, kSrcWritten);
        // The item is appended even when the wrap failed, which gives the wrap an owner before -1
        // is returned.
        AppendRead(c, first, count, 0, indent, wrap);
        return Pending(u) ? Leave(u, kSrcWritten) : r;
    }
    // Two thirds of a line height are left for the bullet, and the text width does not go below
    // one line height.
    const int bulletW = std::max(c->h, c->width - indent - 2 * c->h / 3);
    std::string text;
    for (int32_t k = 0; k < count && !Pending(u); ++k) {
        text.clear();
        LineSource_Read(src, first + k, &text);
        TEXTWRAP* wrap = nullptr;
        const int r = RptTbl_WrapBreakingWords(c->pp, text.c_str(), bulletW, &wrap);
        // Each answer is its own item, with a blank line before the first. It is appended ahead of
        // the test so that its wrap is not lost on failure.
        AppendRead(c, first + k, 1, LINEITEM_BULLET | Blanks(k == 0 ? 1 : 0), indent, wrap);
        if (r) return Pending(u) ? Leave(u, kSrcWritten) : -1;
        if (k % kAnswersPerTick == 0) CFmtProgress::Pulse(progress);
    }
    return Pending(u) ? Leave(u, kSrcWritten) : 0;
}

namespace {

int BuildList(TEXT_CTX* c, FIGURE* fig) {
    MORVELL_UTIL* u = U();
    FIG_CALC* calc = nullptr;
    if (int p = Tally_NewFigCalc(&calc, fig, c->doc, c->ref, 1)) {
        // The guard that frees the calculation is set up further down, so this return has to do it
        // itself.
        Tally_FreeFigCalc(&calc);
        return p;
    }
    struct FreeCalc {
        FIG_CALC** c;
        ~FreeCalc() { Tally_FreeFigCalc(c); }
    } fc{&calc};
    c->calc = calc;
    FIG_ITEM* items = fig->stubs ? fig->stubs->items : &fig->item;
    const int nItems = fig->stubs ? fig->stubs->count : 1;
    QST_STORE* store = Qst_ProjectStore();
    for (int k = 0; k < nItems; ++k) {
        FIG_ITEM* item = &items[k];
        const int q = ItemRef_QstNum(item->item);
        const SCALE_RCD* scale = q > 0 ? Qst_GetScale(store, q) : nullptr;
        if (Pending(u)) return Leave(u, kSrcLayout);
        // Long written questions have no tally; a checkbox question with an "other" answer gets
        // both its frequencies and the written answers.
        const bool tallied = !LongWritten(scale);
        const bool written =
            q > 0 && (LongWritten(scale) ||
                      (scale && Scale_Kind(scale) == SC_CHECKBOX && Scale_HasOther(scale)));
        int indent = 0;
        if (int r = FigDraw_TextHeading(c, item, &indent)) return r;
        // The column walk starts afresh for each item, after its heading has been written once.
        if (int r = Tally_ResetFigCalc(calc)) return r;
        const int columns = calc->colCount;
        for (;;) {
            int r = Tally_NextFigColumn(calc);
            if (r < 0) break;
            if (r) return r;
            // A copy, because the column heading increases it; using the item's own indent would
            // push each further column to the right.
            int lineIndent = indent;
            if (columns > 1)
                if (int e = FigDraw_TextColHeading(c, fig, &lineIndent)) return e;
            TALLY_ITEM t{};
            bool open = false;
            if (tallied) {
                r = Tally_BeginItem(&t, fig->type, item, calc, Fig_GetNoteCodes(c->ref), 0, 0);
                // Set before the result is tested, as a tally whose begin failed must be ended as
                // well.
                open = true;
                if (r) {
                    Tally_EndItem(&t);
                    return r;
                }
            }
            const bool hasRows = open && t.answerRows > 0;
            if (hasRows) r = FigDraw_TextFreqs(c, &t, lineIndent);
            // Untallied questions pass no tally and get the written answers alone. The last
            // argument tells whether frequencies already stand above.
            if (!r && (written || (!tallied && q > 0)))
                r = FigDraw_TextWritten(c, open ? &t : nullptr, item, lineIndent, hasRows);
            // Ended before the result is looked at, so that a failed column does not leave its
            // tally open.
            if (open) Tally_EndItem(&t);
            if (r) return r;
        }
    }
    return Pending(u) ? Leave(u, kSrcLayout) : 0;
}

} // namespace

// Set this to the tile's record before laying it out again at a greater width, so that the answers
// already listed are reused. The pointer is compared but not followed.
void FigDraw_TextWidening(const void* tileRecord) {
    gWidening = tileRecord;
}

int FigDraw_TextLayout(FIGURE* fig, PRINTPAINT* pp, int width, int, TILE_REF* ref, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLayout)) return TopErr(u);
    if (!fig) return Fail(u, kSrcLayout, 0xD003);
    if (!pp || !doc) return Fail(u, kSrcLayout, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rhead || !ref->rhead->layouts)
        return Fail(u, kSrcLayout, 0xD005);
    LINE_LIST* list = ref->lineList;
    if (!list) return Fail(u, kSrcLayout, 0xD005);
    // A list that no layout has used yet gets its block here.
    if (LineList_BlockCount(list) == 0 || !LineList_Block(list)) LineList_InitBlock(list);
    TEXT_CTX c = FigDraw_TextContext(pp, ref, doc, list, width);
    c.countDec = Fig_GetOptBits17(ref);
    c.pctDec = Fig_GetOptBits6(ref);
    c.statDec = Fig_GetOptBits9(ref);
    if (Tile_GetUpdFlags(ref)) {
        // The source is taken out before the reset and put back afterwards, so that a wider try
        // finds its listings. For other tiles null is put back and the answers are listed anew.
        LINE_SOURCE* kept = gWidening && gWidening == ref->rhead
                                ? LineList_TakeSource(LineList_Block(list))
                                : nullptr;
        LineList_Reset(list, 0);
        LineList_KeepSource(LineList_Block(list), kept);
        if (int r = BuildList(&c, fig)) return r;
    }
    if (Pending(u)) return Leave(u, kSrcLayout);
    // Runs on each layout, including those that keep the list, since the place on the page may
    // have changed.
    const int r = FigDraw_PaginateList(list, ref, doc, c.h);
    return Pending(u) ? Leave(u, kSrcLayout) : r;
}

int FigDraw_PaginateList(LINE_LIST* list, TILE_REF* ref, DOCUMENT* doc, int lineHeight) {
    FIG_LAYOUT* lay = ref->rhead->layouts;
    const int top = doc->margin[2];
    const int page = doc->paperHeight - doc->margin[3] - top - 20;
    const int atTop = (lay->flags & (1u << 7)) ? 1 : 0;
    int usedLast = 0;
    const int fits =
        LineList_Paginate(list, lineHeight, page, lay->endBottom - top, &usedLast, atTop);
    // Returns 0 with the error still pending, so a caller must check for one itself, as
    // FigDraw_TextLayout does.
    if (Pending(U())) return 0;
    if (!fits) return -2;
    // Each break moves the end one page on: 2 breaks from page 4 end on page 6. The number is
    // added to the present end page, so the record must hold the starting position before the
    // call.
    lay->endPage = int16_t(lay->endPage + LineList_Block(list)->breakCount);
    lay->endBottom = top + usedLast;
    return 0;
}

void FigDraw_TextPaint(FIGURE* fig, PRINTPAINT* pp, int, int, TILE_REF* ref, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return;
    if (!fig) {
        Report(u, kSrcPaint, 0xD003);
        return;
    }
    if (!ref || !ref->lineList) {
        Report(u, kSrcPaint, 0xD005);
        return;
    }
    // Paints from the list as the layout left it; nothing is measured into new lines or paged
    // here.
    LineList_Paint(ref->lineList, pp, FigDraw_TileTextStyle(ref), ref, doc);
}

int FigDraw_TextHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    if (!fig) return Fail(u, kSrcHtml, 0xD003);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->lineList)
        return Fail(u, kSrcHtml, 0xD005);
    // With updates pending the list may not match the present data, so writing waits for a layout.
    if (Tile_GetUpdFlags(ref)) return Fail(u, kSrcHtml, 0xD011);
    return LineList_WriteHtml(ref->lineList, out, FigDraw_TileTextStyle(ref), ref, doc, level);
}
