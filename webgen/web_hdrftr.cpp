/*
 * Writes the header and footer of generated web pages as HTML table rows. The header call goes
 * first and ends by leaving the contents cell open. The footer call closes that cell's row, adds
 * its own rows and closes the page-sizing table, so the two must bracket the page's contents.
 * Markup is gathered in a string, which has to be put out before a helper that writes to the
 * output itself, or the pieces land out of order. Cells, progress bar, page number and credit row
 * depend on the flags of the record and of the page or report.
 */
#include "webgen/web_hdrftr.h"

#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "project/webrpt_help.h"
#include "project/picture.h"
#include "render/web_furniture.h"
#include "webgen/web_class.h"
#include "webgen/web_css.h"
#include "webgen/web_escape.h"
#include "webgen/web_html.h"
#include "webgen/web_pageint.h"

using namespace projutil;
using namespace webp;

namespace {

enum : uint16_t {
    kSrcHdrFtr = 0xD1CD,
    kSrcCell = 0xD1CE,
};

// Page-entry flags: no header, no progress bar, no footer, an explicit
// progress percent plus one (bits 6-12); report flags: no header, no footer.
constexpr uint32_t kPageNoHeader = 1u << 3;
constexpr uint32_t kPageNoProgress = 1u << 4;
constexpr uint32_t kPageNoFooter = 1u << 5;
// Tested on the report's own flags word, so bit 12 does not collide with the percent in bits 6-12
// of a page entry.
constexpr uint32_t kRptNoHeader = 1u << 12;
constexpr uint32_t kRptNoFooter = 1u << 13;
// Record flags: the border line, the slider picture, the credit row.
constexpr uint32_t kLine = 1u << 2;
// In the same record flags, bits 0-1 hold the kind, 5-7 the place of the progress bar and 8-10
// that of the page number; a new flag has to avoid these.
constexpr uint32_t kSlider = 1u << 11;
constexpr uint32_t kCredit = 1u << 13;

// The progress bar's text in the static form (its pictures) or the server
// call that writes it.
std::string ProgressText(const WEB_SETTINGS* w, const WEB_HDRFTR* h, const PAGE_ENTRY* e,
                         int page) {
    const WEB_HDRFTR_LAYOUT v = Web_HdrFtrLayout(h);
    char label[sizeof h->label] = {};
    // Copies one byte less than the field, so the zeroed last byte ends the text even when the
    // label fills its whole array.
    std::memcpy(label, h->label, sizeof label - 1);
    // Stored as percent plus one so that 0 can mean "not set": 1 is 0%, 51 is 50%, 101 is 100%.
    // Values from 102 to 127 count as not set, and the page's computed progress is used.
    const int explicitPercent = int((e->flags >> 6) & 0x7F);
    const bool given = explicitPercent >= 1 && explicitPercent <= 101;
    const double f = Doc_PageProgress(WebSet_Doc(w), page);
    if (!WebSet_IsStatic(w)) {
        const int percent = given ? explicitPercent - 1 : int(f * 100 + 0.5);
        // The label is escaped for HTML first and for the script string second, because the server
        // reads the string literal before the browser sees the text. The doubled percent signs
        // come out of Fmt as single ones.
        return Fmt("<%%= WX_ProgressBarHtml(%d, \"%s\") %%>", percent,
                   Web_VbsString(Web_HtmlText(label)).c_str());
    }
    // A bar width of 2 or less is replaced by 80 pixels.
    const int m = v.barWidth <= 2 ? 80 : v.barWidth;
    // Pixels of the bar that are filled. With m = 80, a stored 51 gives 50 * 0.01 * 80 = 40; a
    // computed share of 0.33 gives 26.4, rounded to 26. The explicit percent is cut off, the
    // computed share rounded to the nearest pixel.
    const int done = given ? int((explicitPercent - 1) * 0.01 * m) : int(f * m + 0.5);
    const std::string url = Web_UrlAttr(Web_Paths()->baseName);
    const char* base = url.c_str();
    const std::string end = Fmt("height=\"%d\" align=\"middle\" alt=\"\">", v.barHeight);
    std::string s;
    if (*label) s = Web_HtmlText(label) + "&nbsp;&nbsp;";
    s += Fmt("<img src=\"wxpb_%s_start.gif\" width=\"%d\" %s", base, v.startWidth, end.c_str());
    if (done > 0)
        s += Fmt("<img src=\"wxpb_%s_done.gif\" width=\"%d\" %s", base, done, end.c_str());
    if (h->flags & kSlider)
        s += Fmt("<img src=\"wxpb_%s_slider.gif\" width=\"%d\" %s", base, v.sliderWidth,
                 end.c_str());
    // The rest of the bar, so that the done and togo pictures together are m wide. Either one is
    // left out when it has no width: at 100% there is no togo picture, at 0% no done picture.
    if (m - done > 0)
        s += Fmt("<img src=\"wxpb_%s_togo.gif\" width=\"%d\" %s", base, m - done, end.c_str());
    s += Fmt("<img src=\"wxpb_%s_end.gif\" width=\"%d\" %s", base, v.endWidth, end.c_str());
    return s;
}

// The name and extension of a path with either separator.
std::string FileNameOf(const char* path) {
    // Null is taken as an empty path. The start moves past each separator, so "a\b/c.gif" gives
    // "c.gif" and a path ending in a separator gives an empty name.
    const char* s = path ? path : "";
    for (const char* p = s; *p; ++p)
        if (*p == '/' || *p == '\\') s = p + 1;
    return s;
}

// "\r\n<tr>\r\n" and the cell start of a full-width row between the side
// margins, and that row's end.
std::string FullRowStart(const WEB_SETTINGS* w, const char* align) {
    // The cell's tag is left open so that the caller can add a class before the ">". With side
    // margins the cell gives up the width of both, which keeps the row as wide as the page.
    const char* side = Web_SideMarginCell();
    if (*side)
        return Fmt("\r\n<tr>\r\n   %s   <td width=\"%d\" align=\"%s\"", side,
                   PageWidth(w) - 2 * SideMargin(w), align);
    return Fmt("\r\n<tr>\r\n   <td width=\"%d\" align=\"%s\"", PageWidth(w), align);
}
// Has to follow a FullRowStart: both test the same margin cell, so a row begun with a left margin
// also gets its right one.
std::string FullRowEnd() {
    const char* side = Web_SideMarginCell();
    if (!*side) return "</tr>\r\n";
    std::string s = "   ";
    return s.append(side).append("</tr>\r\n");
}

} // namespace

WEB_HDRFTR_LAYOUT Web_HdrFtrLayout(const WEB_HDRFTR* h) {
    WEBHF_GEOM g;
    WebHF_GetGeom(h, &g);
    WEB_HDRFTR_LAYOUT v{};
    for (int i = 0; i < 4; ++i)
        v.cellWidth[i] = g.cellWidth[i];
    v.barWidth = g.barWidth;
    v.barHeight = g.startHeight;
    v.startWidth = g.startWidth;
    v.sliderWidth = g.sliderWidth;
    v.endWidth = g.endWidth;
    return v;
}

// The current geometry is read first, so that whatever the layout does not carry is written back
// as it was. A null record is ignored.
void Web_SetHdrFtrLayout(WEB_HDRFTR* h, const WEB_HDRFTR_LAYOUT& v) {
    if (!h) return;
    WEBHF_GEOM g;
    WebHF_GetGeom(h, &g);
    for (int i = 0; i < 4; ++i)
        g.cellWidth[i] = v.cellWidth[i];
    g.barWidth = v.barWidth;
    g.startHeight = v.barHeight;
    g.startWidth = v.startWidth;
    g.sliderWidth = v.sliderWidth;
    g.endWidth = v.endWidth;
    WebHF_SetGeom(h, g);
}

// Without a WebCreditLink setting the credit is plain text; with one, the product name becomes a
// link that opens in a new window.
std::string Web_CreditLine() {
    const std::string link = App_GetSettings().GetString("Settings", "WebCreditLink");
    if (link.empty()) return Fmt("Powered by %s survey software from %s", APP_PRODUCT, APP_COMPANY);
    return Fmt("Powered by <a href=\"%s\" target=\"_blank\">%s</a> survey software from %s",
               Web_UrlAttr(link).c_str(), APP_PRODUCT, APP_COMPANY);
}

int Web_WriteHdrFtrCell31(WEB_SETTINGS* w, WEB_OUT* out, const WEB_HDRFTR_CELL* cell, int level,
                          int span, int width) {
    if (int rc = Enter(w, out, kSrcCell)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!cell) return Fail(u, kSrcCell, MVERR_RANGE);
    // The cell's flags hold the kind in bits 0-2, the horizontal alignment in 3-4, the vertical
    // one in 5-6, the size switch in bit 7 and the background choice in 8-9. Kind 0 is an unused
    // cell and writes nothing, not even an empty td.
    const int kind = int(cell->flags & 7);
    if (kind == 0) return 0;
    // Both tables have a fourth entry that repeats the first, so the two-bit value 3 still picks a
    // valid alignment.
    static const char* const kAlign[4] = {"left", "center", "right", "left"};
    static const char* const kVAlign[4] = {"top", "middle", "bottom", "top"};
    char cls[WEBCSS_ATTR_SIZE] = {};
    if (cell->pad[0] > 0 || cell->pad[1] > 0 || cell->pad[2] > 0 || cell->pad[3] > 0) {
        const bool own = ((cell->flags >> 8) & 3) == 1;
        WebCss_PadBkgndClass(WebCss_Reg(), cell->pad[0], cell->pad[2], cell->pad[1], cell->pad[3],
                             own ? &cell->background : nullptr, cls);
        // The class helper's result is not returned here, so a failure shows only as a pending
        // error.
        if (Pending(u)) return Leave(u, kSrcCell);
    }
    // Every page's header and footer write their cells: put together in
    // place.
    std::string s;
    s.reserve(160);
    s.append(Ind(level)).append("<td align=\"").append(kAlign[(cell->flags >> 3) & 3]);
    s.append("\" valign=\"").append(kVAlign[(cell->flags >> 5) & 3]).append("\"");
    if (width >= 1) s.append(" width=\"").append(std::to_string(width)).append("\"");
    s.append(cls);
    if (span >= 2) s.append(" colspan=\"").append(std::to_string(span)).append("\"");
    s += '>';
    if (kind == HDRFTR_TEXT) {
        // The opening tag must be out before the text writer adds its output. Clearing the string
        // afterwards keeps the tag from being written again by the final Put.
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WritePtcClass(WebSet_Doc(w), out, cell->textStyle, cell->text,
                                       WebSet_AnsDigits(w)))
            return rc;
        if (Pending(u)) return Leave(u, kSrcCell);
        s.clear();
    } else if (PICTURE* p = Pic_Get(Pic_ProjectList(), cell->picture)) {
        const WEB_CELL_SIZE size{(cell->flags & 0x80) != 0, cell->width, cell->height};
        int pw = 0, ph = 0;
        // When no size results, or the picture is not found, the cell is still closed properly and
        // just stays empty.
        if (Doc_CellPicSize(&size, p->widthPx, p->heightPx, &pw, &ph)) {
            const std::string name =
                (p->flags & PIC_LINKED) ? Web_UrlAttr(FileNameOf(p->name)) : std::string();
            s += Fmt("<img src=\"%s\" width=\"%d\" height=\"%d\" alt=\"image\">", name.c_str(), pw,
                     ph);
        }
    }
    s.append("\r\n").append(Ind(level)).append("</td>\r\n");
    return Put(out, s);
}

int Web_WriteHeaderFooter31(WEB_SETTINGS* w, WEB_OUT* out, int rptIndex, int page, int part,
                            int hosted) {
    if (int rc = Enter(w, out, kSrcHdrFtr)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    // Pages 0 and -8 go with a report index of 1 or more, all other pages with index 0. Index 2
    // with page 0 passes; index 0 with page 0, or index 2 with page 5, is a range error.
    const bool rptPage = page == 0 || page == -8;
    if (rptIndex < 0 || (rptIndex == 0) == rptPage || (part != 0 && part != 1) ||
        (!rptPage && !IsPageCode(doc, page)))
        return Fail(u, kSrcHdrFtr, MVERR_RANGE);
    const bool footer = part == 1;
    const WEB_HDRFTR* rec = footer ? w->footer : w->header;
    // The remainder turns the unused value 3 into kind 0, the same as having no record.
    const int kind = rec ? int(rec->flags & 3) % 3 : 0;
    const bool credit = footer && rec && (rec->flags & kCredit);
    const int role = Doc_PageRole(doc, page);
    const PAGE_ENTRY* entry = rptIndex == 0 ? Doc_GetPage(doc, page) : nullptr;

    // Presence.
    bool present = rec && (kind != 0 || credit);
    // A switched-off or missing page or report entry only suppresses the header or footer itself;
    // the rows that open or close the contents are still written below.
    if (rptIndex == 0) {
        if (!entry || (entry->flags & (footer ? kPageNoFooter : kPageNoHeader))) present = false;
    } else {
        const WEB_RPT* r = rptIndex <= WEB_REPORTS ? w->reports[rptIndex - 1] : nullptr;
        if (!r || (r->flags & (footer ? kRptNoFooter : kRptNoHeader))) present = false;
    }

    std::string s;
    s.reserve(2048); // the rows grow piece by piece
    // The header's edge space is written whenever there is a record, even if the header itself is
    // not shown.
    if (!footer && rec) Web_FormatSpacerRow31(&s, rec->edgeSpace);
    bool closeRow = footer; // a footer closes the contents row before the end of the page
    if (present) {
        // The entry is null for reports, so a progress bar appears only on survey pages with the
        // middle role.
        const bool bar = !footer && role == PAGE_ROLE_MIDDLE && entry &&
                         !(entry->flags & (kPageNoHeader | kPageNoProgress)) &&
                         ((rec->flags >> 5) & 7) != 0;
        const bool pageNum = footer && page >= 1 && ((rec->flags >> 8) & 7) != 0;
        const int place = int(footer ? (rec->flags >> 8) & 7 : (rec->flags >> 5) & 7);
        const std::string progress = bar ? ProgressText(w, rec, entry, page) : std::string();
        s += footer ? "\r\n<!-- Page Footer -->\r\n" : "\r\n<!-- Page Header -->\r\n";
        // Kind 2 inserts the record's own HTML unescaped and skips cells, progress, page number
        // and credit. A header's HTML lands between table rows; a footer's goes out ahead of the
        // close of the contents row, because closeRow stays true.
        if (kind == 2) {
            if (rec->html) s += rec->html;
        } else {
            if (footer) {
                if (int rc = Put(out, s)) return rc;
                s.clear();
                if (int rc = Web_CloseContentsRow31(w, out, kind == 1 ? rec->bandHeight : 0))
                    return rc;
                // The contents row has just been closed with the band height as its gap, so the
                // common ending must not close it a second time.
                closeRow = false;
            }
            s.append("<tr>\r\n   <td width=\"").append(std::to_string(PageWidth(w)));
            s.append("\"").append(FullSpan()).append(">");
            if (int rc = Put(out, s)) return rc;
            s.clear();
            if (int rc = Web_OpenTable31(w, out, footer ? WEB_TABLE_FOOTER : WEB_TABLE_HEADER))
                return rc;

            const bool shown = bar || pageNum;
            const bool ownRow = shown && place == 1;
            const bool rightCell = shown && place == 2;
            // The record is packed: its cell pointers are read one by one.
            WEB_HDRFTR_CELL* cells[4];
            for (int i = 0; i < 4; ++i)
                cells[i] = rec->cells[i];
            auto used = [&](int i) { return cells[i] && (cells[i]->flags & 7) != 0; };
            // Columns of the second row. Progress or page number in the right cell takes the place
            // of cell 3, so the two count once: cells 1 and 3 used plus a right cell give c = 2,
            // and the first row and the spacers span 2 columns.
            const int c = int(used(1)) + int(used(2)) + int(used(3) || rightCell);
            const WEB_HDRFTR_LAYOUT v = Web_HdrFtrLayout(rec);
            const std::string span = c >= 2 ? Fmt(" colspan=\"%d\"", c) : std::string();
            auto spacer = [&](int height) {
                if (height > 0)
                    s += Fmt("%s<tr>\r\n%s<td%s><img src=\"wxspacer.gif\" width=\"1\" "
                             "height=\"%d\" alt=\"\"></td>\r\n%s</tr>\r\n",
                             Ind(3), Ind(4), span.c_str(), height, Ind(3));
            };
            auto cell = [&](int i, int cellSpan) {
                // Puts out the row markup gathered so far, since the cell writer goes straight to
                // the output; the caller then carries on with an empty string.
                if (int rc = Put(out, s)) return rc;
                s.clear();
                return Web_WriteHdrFtrCell31(w, out, cells[i], 4, cellSpan, v.cellWidth[i]);
            };
            spacer(rec->spaces[0]);
            if (used(0)) {
                s.append(Ind(3)).append("<tr>\r\n");
                if (int rc = cell(0, c)) return rc;
                s.append(Ind(3)).append("</tr>\r\n");
            }
            spacer(rec->spaces[1]);
            if (c >= 1) {
                s.append(Ind(3)).append("<tr>\r\n");
                for (int i = 1; i <= 2; ++i)
                    if (used(i))
                        if (int rc = cell(i, 0)) return rc;
                if (rightCell)
                    s += footer ? Fmt("%s<td align=\"right\" class=\"wxauto-pagenum\">p%d</td>\r\n",
                                      Ind(4), page)
                                : Fmt("%s<td align=\"right\" class=\"wxauto-progress\">%s</td>\r\n",
                                      Ind(4), progress.c_str());
                else if (used(3))
                    if (int rc = cell(3, 0)) return rc;
                s.append(Ind(3)).append("</tr>\r\n");
            }
            spacer(rec->spaces[2]);
            s.append(Ind(2)).append("</table>\r\n").append(Ind(1)).append("</td>\r\n</tr>\r\n");

            // A hosted page gets no credit row, though the flag alone is enough to make the footer
            // present.
            if (credit && !hosted) {
                Web_FormatSpacerRow31(&s, 20);
                s += FullRowStart(w, "center") + "><span class=\"wxauto-zq-footer\">" +
                     Web_CreditLine() + "</span></td>\r\n" + FullRowEnd();
            }
            if (ownRow) {
                if (!credit) Web_FormatSpacerRow31(&s, 5);
                s += FullRowStart(w, "right") +
                     (footer ? Fmt(" class=\"wxauto-pagenum\">p%d</td>\r\n", page)
                             : Fmt(" class=\"wxauto-progress\">%s</td>\r\n", progress.c_str())) +
                     FullRowEnd();
            }
            // Gap between header and contents; a footer has already passed its band height to the
            // close of the contents row.
            if (!footer) Web_FormatSpacerRow31(&s, rec->bandHeight);
        }
    }

    // Reached with or without a visible header: the contents cell is opened for every page and
    // left open for the caller to fill.
    if (!footer) {
        // The contents cell.
        const char* name = rptIndex >= 1 ? "Report figures"
                           : page >= 1   ? "Survey questions"
                                         : "Contents";
        const char* align = page == -2 || page == -3 ? " align=\"center\"" : "";
        const char* side = Web_SideMarginCell();
        // Every page opens it: put together in place.
        s.append("\r\n<!-- ").append(name);
        if (*side)
            s.append(" in cell inside margins -->\r\n\r\n<tr>\r\n   ")
                .append(side)
                .append("   <td width=\"")
                .append(std::to_string(PageWidth(w) - 2 * SideMargin(w)));
        else
            s.append(" in cell -->\r\n\r\n<tr>\r\n   <td width=\"")
                .append(std::to_string(PageWidth(w)));
        s.append("\"").append(align).append(">\r\n");
        return Put(out, s);
    }

    // Still true when the footer is absent or is raw HTML. The gathered text goes out first, so it
    // stays in front of the closing markup.
    if (closeRow) {
        if (int rc = Put(out, s)) return rc;
        s.clear();
        if (int rc = Web_CloseContentsRow31(w, out, 0)) return rc;
    }
    // The end of the page-sizing table: through the server's end-of-page
    // call on live pages; the preview's and the error page's tables are
    // closed without it.
    Web_FormatSpacerRow31(&s, rec ? rec->edgeSpace : 0);
    // Appended as plain text and not through Fmt, so the percent signs of the server tag stay
    // single.
    if (!WebSet_IsStatic(w) && page != -1)
        s.append("\r\n<tr><td")
            .append(FullSpan())
            .append("><%= WX_EndPage( ) %></td></tr>\r\n</table>\r\n\r\n");
    else
        s += "\r\n</table>\r\n\r\n";
    return Put(out, s);
}
