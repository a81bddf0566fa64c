// Line list output: a page's lines painted, the list as an HTML table and as
// plain text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "project/docaccess.h"
#include "report_render/fig_web.h"
#include "report_render/line_list.h"
#include "report_render/rr_util.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "webgen/web_html.h"
#include "webgen/web_out.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcPaint = 0xB404;
constexpr uint16_t kSrcHtml = 0xB425;
constexpr uint16_t kSrcText = 0xB426;

// Levels past 10 share the deepest indent: LineList_WriteHtml at level 9 asks for 9, 10 and 11,
// and the last is clamped to 10.
const char* Indent(int level) {
    return HTML_INDENT[std::clamp(level, 0, 10)];
}

// The parts of an item's text in order; "" once they run out. An owned
// text is read no further than its block.
class Parts {
public:
    // Only a text of kind 2 may hold several parts here, so its end comes from the size of its
    // heap block; strlen would stop at the first part. Any other text counts as one string ending
    // just behind its zero, so a second Next() gives "".
    Parts(const LINE_ITEM& it) : p_(it.text) {
        end_ = it.text ? it.text + (LineItem_Kind(it) == 2 ? Size(U(), it.text)
                                                           : long(std::strlen(it.text)) + 1)
                       : nullptr;
    }
    // An item whose text is read from its block's source: that one part.
    Parts(LINE_BLOCK* b, const LINE_ITEM& it, std::string* buf) : Parts(it) {
        // For the other kinds the delegated constructor has already set the range. For kind 3 the
        // text lies in *buf, so the caller must keep that string unchanged for as long as it uses
        // the parts.
        if (LineItem_Kind(it) != 3) return;
        p_ = LineList_ItemText(b, it, buf);
        end_ = p_ ? p_ + buf->size() + 1 : nullptr;
    }
    // A block of 4 bytes holding "A", zero, "b", zero gives "A", then "b", and then "" for every
    // further call. Callers can therefore ask for as many parts as lines and columns imply without
    // counting them.
    const char* Next() {
        if (!p_ || p_ >= end_) return "";
        const char* part = p_;
        const void* z = std::memchr(p_, 0, size_t(end_ - p_));
        // What is left has no terminator, so it is dropped; a caller would otherwise read on past
        // the end of the block.
        if (!z) {
            p_ = end_;
            return "";
        }
        p_ = static_cast<const char*>(z) + 1;
        return part;
    }

private:
    const char* p_;
    const char* end_;
};

bool Labelled(const LINE_ITEM& it) {
    return it.labelWidth > 0;
}

// Lines of an item that has no wrap list: its line count (at least 1 for
// one with text).
int PartLines(const LINE_ITEM& it) {
    // The stored count wins when it is larger: 0 lines with the text "x" gives 1, 0 lines without
    // text gives 0, and 3 lines stay 3.
    return std::max<int>(it.lines, it.text && *it.text ? 1 : 0);
}

} // namespace

// The result is 0 on each path; a failure shows only in the utility's error state. Positions are
// rebuilt from the stored layout and the page breaks, so the breaks must belong to the same line
// height and width as this paint.
int LineList_Paint(LINE_LIST* l, PRINTPAINT* pp, const TXSTY_RCD* style, const TILE_REF* ref,
                   DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return 0;
    LINE_BLOCK* b = LineList_Block(l);
    if (!b) return Report(u, kSrcPaint, 0xD003), 0;
    if (CheckOutput(u, kSrcPaint, pp, style, ref, doc)) return 0;
    if (b->breakCount > 0 && !b->breaks) return Report(u, kSrcPaint, 0xD011), 0;
    const FIG_LAYOUT* lay = Layout(u, kSrcPaint, ref);
    if (!lay) return 0;
    // The low 13 bits hold the page and the high 16 bits a signed offset: 0x00640003 is page 3,
    // offset 100, and 0xFFF60003 is page 3, offset -10. Without the int16_t cast the second would
    // come out as a large positive offset.
    const int startPage = int(lay->bodyPlace & 0x1FFF);
    const int offset = int16_t(lay->bodyPlace >> 16);
    // A page before the figure's start or past its breaks draws nothing.
    const int index = pp->page - startPage;
    // An index equal to breakCount is valid, since two breaks make three pages: 0, 1 and 2.
    if (index < 0 || index > b->breakCount || b->itemCount == 0) return 0;
    TXSTY_PRINTPAINT tp(pp);
    TxSty_SelectFont(style, &tp);
    if (Pending(u)) return Leave(u, kSrcPaint), 0;
    const int d = pp->lineHeight;
    const int x0 = lay->startX + lay->indentLeft;
    const int width = lay->width;
    const int margin = doc->margin[2];
    int y, firstItem = 1, firstLine = 1;
    // The first page starts where the layout placed the body; a later one starts at the top
    // margin, with the item and line of the break before it. Index 2 uses breaks[1].
    if (index == 0) {
        y = offset + lay->indentTop + lay->startY;
    } else {
        y = margin;
        firstItem = b->breaks[index - 1].item;
        firstLine = b->breaks[index - 1].line;
    }
    int lastItem = b->itemCount, lastLine = -1; // -1: to the item's end
    if (index < b->breakCount) {
        const LINE_BREAK& next = b->breaks[index];
        if (next.line <= 1)
            lastItem = next.item - 1;
        else {
            lastItem = next.item;
            lastLine = next.line - 1;
        }
    }
    std::string chunk;
    for (int n = firstItem; n <= lastItem && n <= b->itemCount && !Pending(u); ++n) {
        const LINE_ITEM& it = b->items[n - 1];
        const int from = n == firstItem ? firstLine : 1;
        const int total = it.wrap ? it.wrap->count : PartLines(it);
        const int to = n == lastItem && lastLine > 0 ? std::min(lastLine, total) : total;
        // Blank lines are left out at the top of a page and before the rest of an item carried
        // over. This comes before the test for kind 0, so a blank item still takes up its blank
        // lines.
        if (from == 1 && y > margin) y += LineItem_Blanks(it) * d;
        if (LineItem_Kind(it) == 0 || to < from) continue;
        const int cols = LineItem_Columns(it);
        const int indent = it.indent, lw = it.labelWidth;
        // Columns are one line height apart. With width 600, no indent, d 20 and 3 columns, each
        // gets (600 - 40) / 3 = 186; a label width of 50 then leaves 186 - 20 - 50 = 116 for the
        // text.
        const int colW = cols > 1 ? (width - indent - d * (cols - 1)) / cols : width - indent;
        const int textW = colW - d - lw;
        const int align = int((it.flags >> 3) & 3), labelAlign = int((it.flags >> 5) & 3);
        Parts parts(it);
        // Draws the label (when there is one) and the bullet, then gives the
        // x where the text starts.
        auto lead = [&](int x, int yy, const char* label, bool firstOfItem) {
            if (lw > 0) {
                // The anchor moves with the alignment handed to TextOutA: left edge, middle or
                // right edge of the label's width. Both must change together.
                const int at = labelAlign == 1 ? lw / 2 : labelAlign == 2 ? lw : 0;
                pp->TextOutA(label, POINT{x + at, yy}, labelAlign);
                x += d + lw;
            }
            // The room for the bullet is taken on later lines too, so they stay level with the
            // first. With d 30 the dot is 10 wide and the text starts 20 to the right of it.
            if (it.flags & LINEITEM_BULLET) {
                if (firstOfItem) {
                    pp->UseBrush(LOGBRUSH{0, 0, 0});
                    pp->Ellipse(RECT{x, yy + d / 3, x + d / 3, yy + 2 * d / 3}, 1);
                }
                x += 2 * d / 3;
            }
            return x;
        };
        auto leaders = [&](int x, int yy, const char* text) {
            if (!(it.flags & LINEITEM_LEADERS)) return;
            // A negative length counts as 0, so it can't shift the ends of the leader lines.
            const int len = std::max(0, pp->TextLineLen(text));
            const int ly = yy + d / 2, right = x + (width - indent);
            pp->UseOnePtPen();
            auto seg = [&](int a, int z) {
                if (z > a) {
                    POINT pts[2] = {{a, ly}, {z, ly}};
                    pp->Polyline(pts, 2, 0);
                }
            };
            // Each leader stops half a line height from the text. For centred text with x 0, textW
            // 200, d 20 and len 60, the text covers 70 to 130, the left leader ends at 60 and the
            // right one starts at 140. A segment with no length left is dropped by seg.
            if (align == 0)
                seg(x + d / 2 + len, right);
            else if (align == 1) {
                seg(x, x + textW / 2 - (d + len) / 2);
                seg(x + (d + len) / 2 + textW / 2, right);
            } else {
                seg(x, x + textW - d / 2 - len);
            }
        };
        const int left = x0 + indent;
        if (it.wrap) {
            const char* label = lw > 0 ? parts.Next() : "";
            // With a label the item's block starts with the label, so the text has to be taken as
            // the second part; without one it is the block's start.
            const char* text = lw > 0 ? parts.Next() : it.text;
            // An item read from the source: only the lines of this page.
            TEXTWRAP* wrap = it.wrap;
            TEXTWRAP* part = nullptr;
            int base = 0;
            if (LineItem_Kind(it) == 3) {
                if (!LineList_ItemLines(b, it, from, to, &chunk, &part, &text, &wrap)) {
                    // The height is used up even though nothing can be drawn, so the items below
                    // stay where the page breaks expect them.
                    y += d * (to - from + 1);
                    continue;
                }
                base = from - 1;
            }
            // One call serves the whole run of lines, since they share the same x. On a continued
            // item the label is passed empty and the bullet is not drawn again.
            const int x = lead(left, y, from == 1 ? label : "", from == 1);
            int yy = y;
            for (int line = from; line <= to; ++line) {
                const int w = wrap->lines[line - 1 - base].width;
                const int at = align == 1 ? x + textW / 2 - w / 2 : align == 2 ? x + textW - w : x;
                pp->TextOutA(text, wrap, POINT{at, yy}, line - base, line - base);
                if (line == 1) leaders(x, yy, text);
                yy += d;
            }
            // part stays null for a text the item holds itself; its own wrap list belongs to the
            // item and must not be freed here.
            LineList_FreeWrap(&part);
        } else {
            for (int line = 1; line <= to; ++line) {
                int x = left;
                for (int c = 0; c < cols; ++c) {
                    // Parts can only be reached in order, so those of lines before from are read
                    // and thrown away. With from 3, two columns and labels, 8 parts are passed
                    // over before the first one is drawn.
                    const char* label = lw > 0 ? parts.Next() : "";
                    const char* text = parts.Next();
                    if (line < from) continue;
                    const int tx = lead(x, y, label, line == 1 && c == 0);
                    const int at = align == 1 ? textW / 2 : align == 2 ? textW : 0;
                    pp->TextOutA(text, POINT{tx + at, y}, align);
                    leaders(tx, y, text);
                    x += colW + d;
                }
                if (line >= from) y += d;
            }
            // y has already moved on line by line here; the step at the end of the loop is for
            // wrapped items alone.
            continue;
        }
        y += d * (to - from + 1);
    }
    return Leave(u, kSrcPaint), 0;
}

int LineList_WriteHtml(LINE_LIST* l, WEB_OUT* out, const TXSTY_RCD* style, const TILE_REF* ref,
                       DOCUMENT* doc, int level) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    LINE_BLOCK* b = LineList_Block(l);
    if (!b) return Fail(u, kSrcHtml, 0xD003);
    if (int e = CheckOutput(u, kSrcHtml, out, style, ref, doc)) return e;
    if (level < 0) return Fail(u, kSrcHtml, 0xD005);
    const char* ia = Indent(level);
    const char* cellIndent = Indent(level + 1);
    const char* entryIndent = Indent(level + 2);
    const int gap = Doc_PixelsToText(doc, style->size, 16);
    // The table's cell count is that of its widest item, gap cells included. Three columns make 3
    // + 2 = 5 cells; with labels each column has label, gap and value, so 9 + 2 = 11. Bulleted and
    // plain items are left out because they span the table.
    int columns = 1;
    for (int i = 0; i < b->itemCount; ++i) {
        const LINE_ITEM& it = b->items[i];
        if (it.flags & LINEITEM_BULLET) continue;
        const int cols = LineItem_Columns(it);
        if (cols <= 1 && !Labelled(it)) continue;
        const int c =
            cols > 1 ? (Labelled(it) ? 4 * cols - 1 : 2 * cols - 1) : (Labelled(it) ? 3 : 1);
        columns = std::max(columns, c);
    }
    char span[32] = "";
    if (columns > 1) std::snprintf(span, sizeof span, " colspan=\"%d\"", columns);
    // An empty part still puts a non-breaking space into its cell.
    auto text = [&](const char* t) {
        return t && *t ? Web_WriteStyledText(doc, out, style, t) : WebOut_Write(out, "&nbsp;");
    };
    // From here on rc holds the first failure, and each later write is tried only while it is 0.
    int rc = WebOut_Printf(
        out, "\r\n%s<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n%s", ia, ia);
    if (!rc) rc = Web_FontOpen(doc, out, style);
    // Neighbouring bulleted items share one table row and one <ul>. It is closed by the next item
    // without a bullet, or after the loop when the list ends with bullets.
    bool inList = false;
    std::string read;
    for (int i = 0; i < b->itemCount && !rc && !Pending(u); ++i) {
        const LINE_ITEM& it = b->items[i];
        if (it.flags & LINEITEM_BULLET) {
            if (!inList) rc = WebOut_Printf(out, "%s<tr><td%s><ul>\r\n", cellIndent, span);
            inList = true;
            if (!rc) rc = WebOut_Printf(out, "%s<li>", entryIndent);
            const char* t = LineList_ItemText(b, it, &read);
            if (!rc && t && *t) rc = Web_WriteStyledText(doc, out, style, t);
            if (!rc) rc = WebOut_Write(out, "\r\n");
            continue;
        }
        if (inList) {
            rc = WebOut_Printf(out, "%s</ul></td></tr>\r\n", cellIndent);
            inList = false;
            if (rc) break;
        }
        rc = WebOut_Printf(out, "%s%s<tr>\r\n", ia, LineItem_Blanks(it) ? "<p>" : "");
        const int cols = LineItem_Columns(it);
        // A wrapped item is written as one cell text, leaving the line breaks to the browser. An
        // item without lines still gets one row.
        const int lines = it.wrap ? 1 : std::max(1, PartLines(it));
        const int gapW = (it.flags & LINEITEM_GAP) ? gap : 0;
        Parts parts(b, it, &read);
        for (int line = 0; line < lines && !rc; ++line) {
            for (int c = 0; c < cols && !rc; ++c) {
                char gapCell[64] = "";
                if (c > 0)
                    std::snprintf(gapCell, sizeof gapCell, "<td width=\"%d\">&nbsp;</td>", gapW);
                // In a labelled item the gap between columns goes before the label, so it must not
                // be written a second time before the value.
                bool gapTaken = false;
                if (Labelled(it)) {
                    const char* label = parts.Next();
                    rc = WebOut_Printf(out, "%s%s<td%s nowrap>", cellIndent, gapCell,
                                       Web_AlignAttr(int((it.flags >> 5) & 3)));
                    if (!rc) rc = text(label);
                    if (!rc) rc = WebOut_Printf(out, "</td><td width=\"%d\">&nbsp;</td>\r\n", gapW);
                    gapTaken = true;
                }
                // Wrapped text without a label is one string and is taken directly. An item of
                // kind 3 has no text of its own, so it goes through Parts, which has read it into
                // the buffer.
                const char* value =
                    it.wrap && !Labelled(it) && LineItem_Kind(it) != 3 ? it.text : parts.Next();
                if (!rc)
                    rc = WebOut_Printf(out, "%s%s<td%s%s>", cellIndent, gapTaken ? "" : gapCell,
                                       Web_AlignAttr(int((it.flags >> 3) & 3)),
                                       cols == 1 && !Labelled(it) ? span : "");
                if (!rc) rc = text(value);
                if (!rc) rc = WebOut_Write(out, "</td>\r\n");
            }
            if (!rc && line + 1 < lines) rc = WebOut_Printf(out, "%s</tr><tr>\r\n", ia);
        }
        if (!rc) rc = WebOut_Printf(out, "%s</tr>\r\n", ia);
    }
    if (!rc && inList) rc = WebOut_Printf(out, "%s</ul></td></tr>\r\n", cellIndent);
    if (!rc && !Pending(u)) rc = Web_FontClose(doc, out, style);
    if (!rc && !Pending(u)) rc = WebOut_Printf(out, "\r\n%s</table>\r\n", ia);
    // An error pending in the utility takes precedence over the writer's own result.
    if (Pending(u)) return Leave(u, kSrcHtml);
    return rc;
}

void LineList_WriteText(LINE_LIST* l, VSTR* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcText)) return;
    LINE_BLOCK* b = LineList_Block(l);
    if (!b) return Report(u, kSrcText, 0xD003);
    if (!out) return Report(u, kSrcText, 0xD001);
    std::vector<char> plain(10001);
    std::string read;
    for (int i = 0; i < b->itemCount && !Pending(u); ++i) {
        const LINE_ITEM& it = b->items[i];
        if (it.flags & LINEITEM_BULLET) {
            PlainText(u, LineList_ItemText(b, it, &read), plain.data());
            // 0x95 is the bullet character in Windows code page 1252.
            out->AddStrs("\x95  ", plain.data(), "\r\n");
            continue;
        }
        // The tab goes before each part, the first included, so a labelled line reads tab, label,
        // tab, value. A single column without a label gets no tab.
        const int cols = LineItem_Columns(it);
        const char* sep = Labelled(it) || cols > 1 ? "\t" : "";
        const int lines = it.wrap ? 1 : std::max(1, PartLines(it));
        Parts parts(b, it, &read);
        for (int line = 0; line < lines; ++line) {
            // Breaks go between the lines of an item; the one behind its last line is added after
            // the loop.
            if (line > 0) out->AddStrs("\r\n");
            for (int c = 0; c < cols; ++c) {
                if (Labelled(it)) {
                    PlainText(u, parts.Next(), plain.data());
                    out->AddStrs(sep, plain.data());
                }
                PlainText(u, parts.Next(), plain.data());
                out->AddStrs(sep, plain.data());
            }
        }
        out->AddStrs("\r\n");
    }
    Leave(u, kSrcText);
}
