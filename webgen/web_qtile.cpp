/*
 * Writes the table rows of one question tile, with the answer below the text or beside it. Both
 * writers run the same course: Begin checks the arguments and fills a WEB_QINFO, the answer-error
 * row comes next, then the question text, then one call for the answer cells of each answer row.
 * The first write that fails ends the tile at once and leaves its row open, so a caller must not
 * go on with the page after a non-zero result.
 */
#include "webgen/web_qtile.h"

#include <string>

#include "project/docaccess.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "webgen/web_class.h"
#include "webgen/web_qcells.h"
#include "webgen/web_pagetiles.h"
#include "webgen/web_qint.h"

using namespace projutil;
using namespace webq;

namespace {

enum : uint16_t {
    kSrcQstTile = 0xD193,
    kSrcBeside = 0xD198,
    kSrcQstText = 0xD19E,
};

bool IsQstTile(const TILE_REF* ref) {
    return ref && (ref->kindWord & TILE_REF_VALID) && (ref->qst || ref->qstBoxes);
}

// The text the tile shows: the one layout last laid out, else the question's.
const char* QstText(const TILE_REF* ref, const WEB_QINFO* info) {
    // A no-text mark in the laid-out text does not end the search; the question's own text is
    // tried next. The result is never null, which lets callers look at its first character without
    // a test.
    const char* shown = ref->para ? static_cast<const char*>(ref->para->cache24) : nullptr;
    if (shown && !Lang_IsNoTextMark(shown)) return shown;
    const char* t = info && info->qst ? Lang_GetText(info->qst->text, 0, 1) : nullptr;
    return t && !Lang_IsNoTextMark(t) ? t : "";
}

int ErrRow(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int tileIndex, int span, uint8_t* qstSet,
           const char* ansTests) {
    // A tile number below 1 writes nothing and counts as success. The perTile result is not used
    // here.
    if (tileIndex < 1) return 0;
    int perTile = 0;
    return Web_WriteAnsErrRow31(w, out, ref->list, tileIndex, tileIndex, span, &perTile, qstSet,
                                ansTests);
}

// The entry checks of the two tile writers and the tile's record.
int Begin(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, uint16_t src, WEB_QINFO* info) {
    // The settings are tested before anything reads them. info may be used only after a return of
    // 0; when WebQ_GetInfo fails, its error stays on the stack for Leave.
    if (int rc = Enter(w, src)) return rc;
    if (!out || !IsQstTile(ref)) return Fail(UtilOf(w), src, MVERR_RANGE);
    if (WebQ_GetInfo(w, ref, info)) return Leave(UtilOf(w), src);
    return 0;
}

} // namespace

int Web_QstTileWidths(WEB_SETTINGS* w, const TILE_REF* ref, int* textWidth, int* ansWidth) {
    int text = 0, ans = 0;
    if (!Pending(UtilOf(w)) && IsQstTile(ref)) {
        const DOCUMENT* doc = WebSet_Doc(w);
        const RECT t = Qst_TileTextRect(ref), a = Qst_AnsAreaRect(ref);
        if (Qst_AnsAreaIsRightOfText(ref)) {
            // The gap is shared, rounding up. With the text from 0 to 1000 and the answer from
            // 1201 to 3101, m is 1101: the text takes 1101 twips and the answer 2000, together the
            // full 3101.
            const int m = (a.left + t.right + 1) / 2;
            text = Pix(doc, m - t.left);
            ans = Pix(doc, a.right - m);
        } else {
            text = Pix(doc, t.right - t.left);
            ans = ref->ans ? Pix(doc, ref->ans->ansWidth) : 0;
        }
    }
    if (textWidth) *textWidth = text;
    if (ansWidth) *ansWidth = ans;
    return ans;
}

int Web_WriteQstText31(WEB_SETTINGS* w, WEB_OUT* out, const TILE_REF* ref, int style,
                       const WEB_QINFO* info) {
    if (int rc = Enter(w, kSrcQstText)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !IsQstTile(ref)) return Fail(u, kSrcQstText, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    const int left = ref->para ? Pix(doc, ref->para->leftIndent) : 0;
    const int first = ref->para ? Pix(doc, ref->para->firstIndent) : 0;
    // Stays empty when both indents are 0, and that emptiness decides at the end whether a closing
    // tag is due. A negative first-line indent counts as an indent too.
    std::string div;
    if (left && first)
        div = Fmt("<div style=\"text-indent: %dpx; margin-left: %dpx\">", first, left);
    else if (first)
        div = Fmt("<div style=\"text-indent: %dpx\">", first);
    else if (left)
        div = Fmt("<div style=\"margin-left: %dpx\">", left);
    if (int rc = Put(out, div)) return rc;
    if (int rc = Web_WritePtcClass(doc, out, style, QstText(ref, info), WebSet_AnsDigits(w)))
        return rc;
    if (Pending(u)) return Leave(u, kSrcQstText);
    return div.empty() ? 0 : Put(out, "</div>");
}

int Web_WriteQstTile31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int level, int* scSets,
                       int tileIndex, uint8_t* qstSet, const char* ansTests) {
    WEB_QINFO info;
    if (int rc = Begin(w, out, ref, kSrcQstTile, &info)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    const int style = Qst_TileTextStyle(ref);
    // Boxes in columns: a box cell and a label cell per column, a gap cell
    // between columns.
    int a = info.columns;
    // Three box columns give 3 * 3 - 1 = 8 cells: three boxes, three labels and two gaps. Without
    // columns the result is -1, so the answer loop below does not run, while span is still held at
    // 1 for the text row.
    if (info.layout == ENTRY_CHECKBOXES && !(ref->box && ref->box->layout24 > 0))
        a = 3 * info.columns - 1;
    int span = a < 1 ? 1 : a;
    const int indent = Pix(info.doc, ref->ans ? ref->ans->calcIndent : 0);
    // The indent cell stands left of the answer cells, so the text and error rows must span one
    // more: 9 for the 8 cells above.
    if (indent > 0) ++span;
    if (int rc = ErrRow(w, out, ref, tileIndex, span, qstSet, ansTests)) return rc;
    if (Pending(u)) return Leave(u, kSrcQstTile);
    // Every question tile writes these rows: put together in one buffer.
    const char* const in1 = Ind(level + 1);
    const char* const in2 = Ind(level + 2);
    std::string s;
    s.reserve(256);
    // The text row is dropped only if there is neither text nor a visible answer; an empty text
    // above visible answers keeps its row.
    if (!(info.layout == ENTRY_NO_VISIBLE && !*QstText(ref, &info))) {
        s.append(in1).append("<tr>\r\n").append(in2);
        if (span < 2)
            s += "<td valign=\"top\">";
        else
            s.append("<td colspan=\"").append(std::to_string(span)).append("\" valign=\"top\">");
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WriteQstText31(w, out, ref, style, &info)) return rc;
        s.assign("</td>\r\n").append(in1).append("</tr>\r\n");
        if (int rc = Put(out, s)) return rc;
    }
    for (int i = 1; a > 0 && i <= info.rows; ++i) {
        s.assign(in1).append("<tr>");
        // The indent cell is written once and reaches down over the whole answer. Each answer row
        // makes two table rows, spacer and cells, so 4 answer rows need a rowspan of 8; a change
        // to the rows written per pass has to change this factor.
        if (i == 1 && indent > 0)
            s.append("\r\n")
                .append(in2)
                .append("<td rowspan=\"")
                .append(std::to_string(2 * info.rows))
                .append("\" width=\"")
                .append(std::to_string(indent))
                .append("\">&nbsp;</td>\r\n");
        s.append("\r\n").append(in2).append("<td");
        if (a >= 2) s.append(" colspan=\"").append(std::to_string(a)).append("\"");
        s.append(" class=\"wxauto-scale-space\">&nbsp;</td>\r\n")
            .append(in1)
            .append("</tr>\r\n")
            .append(in1)
            .append("<tr>\r\n");
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WriteAnsCells31(w, out, ref, &info, i, a, "", level + 2, nullptr, scSets))
            return rc;
        s.assign(in1).append("</tr>\r\n");
        if (int rc = Put(out, s)) return rc;
    }
    // Gives back an error that a called writer put on the stack without returning it.
    return Leave(u, kSrcQstTile);
}

int Web_WriteQstTileBeside31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int level, int* scSets,
                             int tileIndex, uint8_t* qstSet, const char* ansTests) {
    WEB_QINFO info;
    if (int rc = Begin(w, out, ref, kSrcBeside, &info)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    const int style = Qst_TileTextStyle(ref);
    // One column more than the answer has, for the text cell on the left.
    if (int rc = ErrRow(w, out, ref, tileIndex, info.columns + 1, qstSet, ansTests)) return rc;
    if (Pending(u)) return Leave(u, kSrcBeside);
    int textW = 0;
    Web_QstTileWidths(w, ref, &textW, nullptr);
    for (int i = 1; i <= info.rows; ++i) {
        // One table row per answer row here, without the spacer rows and the indent cell of the
        // other arrangement. The text cell belongs to the first row alone.
        if (int rc = Put(out, std::string(Ind(level + 1)) + "<tr>\r\n")) return rc;
        if (i == 1) {
            if (int rc = Put(out, std::string(Ind(level + 2)) +
                                      Fmt("<td width=\"%d\" valign=\"top\">", textW)))
                return rc;
            if (int rc = Web_WriteQstText31(w, out, ref, style, &info)) return rc;
            if (int rc = Put(out, "</td>\r\n")) return rc;
        }
        if (int rc = Web_WriteAnsCells31(w, out, ref, &info, i, 0, "", level + 2, nullptr, scSets))
            return rc;
        if (int rc = Put(out, std::string(Ind(level + 1)) + "</tr>\r\n")) return rc;
    }
    return Leave(u, kSrcBeside);
}
