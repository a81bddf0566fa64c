/*
 * Writes the HTML for one group of questionnaire tiles: a tile and those standing beside it, each
 * a question, a grid or a graphic, with server calls added when the page is the ASP variant.
 * Web_WriteTiles30 picks the group, writes its answer-error marker and hands each tile to the
 * writer for its kind. The question and grid writers fill a WEB_QINFO first, then ask
 * Web_WriteAnsCells30 for the answer cells one answer row at a time. Output order is the page
 * order, so a nonzero result must stop the caller at once. Helpers without a result code leave
 * their error in the utility object, hence the Pending checks after them.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pmlformat/pml_patt.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "render/gfx_layout.h"
#include "tiles/tile_access.h"
#include "tiles/tile_number.h"
#include "webgen/web_escape.h"
#include "webgen/web30_int.h"
#include "webgen/web_gfx.h"
#include "webgen/web_html.h"
#include "webgen/web_page.h"

using namespace projutil;
using namespace web30;

namespace {

// The writers hand one of these values to the entry, failure and leave calls as the source of an
// error. WrittenCell shares kSrcCells with Web_WriteAnsCells30, its only caller.
enum : uint16_t {
    kSrcTiles = 0x52A8,
    kSrcNumCell = 0xD122,
    kSrcQstTile = 0x52A9,
    kSrcBeside = 0x52AF,
    kSrcGrid = 0x52B0,
    kSrcHeadRows = 0x52D3,
    kSrcItemRow = 0x52D4,
    kSrcCells = 0x52AA,
    kSrcSelect = 0x52AD,
    kSrcOther = 0x52D6,
    kSrcBoxes = 0x52AB,
    kSrcBox = 0x52AC,
    kSrcInfo = 0x52D7,
    kSrcName = 0x52AE,
};

// Label buffers are declared one byte longer than this, for the terminator.
constexpr int kLabelMax = 2000;
// Divides an entry width to get the size of an input in characters: a width of 2400 gives 2400 /
// 120 = 20. The callers raise the result to at least 1.
constexpr int kTwipsPerChar = 120;

// Without a project the lookup runs on a null list. NumberHtml and WritePtc both handle a null
// style record.
TXSTY_RCD* StyleRcd(int n) {
    PROJECT* p = Proj_Get();
    return TxSty_GetRcd(p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr, n);
}

// The reference starts zeroed and Tile_GetRef's outcome is not looked at here, so callers check
// Pending after a run of lookups.
TILE_REF RefAt(TILE_LIST* list, int n) {
    TILE_REF r{};
    Tile_GetRef(list, &r, n, Qst_ProjectStore());
    return r;
}

bool IsQuestion(const TILE_REF* r) {
    const int k = Tile_GetKind(r);
    return k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES;
}

// Tests the pointer before Gfx_Kind and the flags use it. All four conditions are needed: other
// inline graphics go through Web_WriteGraphicTable instead.
bool IsRawHtml(const TILE_REF& r) {
    return Tile_GetKind(&r) == TILE_KIND_INLINE && r.graphic && Gfx_Kind(r.graphic) == GFX_TEXT &&
           (r.graphic->flags & GFX_WEB_PLAIN);
}

// Styles 2 to 6 put the answer labels above the boxes. Box then leaves the label out, and in a
// grid HeadRows writes the labels once over the column.
bool AboveStyle(int style) {
    return style >= 2 && style <= 6;
}

// Bit p of the laid-out column ends (a box column ends after position p).
bool ColumnEnds(const TILE_REF* ref, int p) {
    const void* bits = ref->box ? ref->box->listBuf : nullptr;
    // Positions beyond the stored bits end no column, so a short bit list is allowed. The size is
    // in bytes, which is why p is divided by 8 before the comparison.
    if (!bits || p < 0 || p / 8 >= MORVELL_UTIL::Registered()->ShoSize(bits)) return false;
    // Lowest bit first: position 10 is bit 2 of byte 1.
    return (static_cast<const uint8_t*>(bits)[p / 8] >> (p % 8)) & 1;
}

// Gives 0 when there is no answer area or no line count is set; Select and WrittenCell then choose
// their own default.
int EntryLines(const TILE_REF* ref) {
    return ref->ans ? (ref->ans->flags & ANS_F_LINES) >> 8 : 0;
}

bool OneLine(const TILE_REF* ref) {
    return ref->box && ref->box->layout24 > 0;
}

// The password question of an active password test in the variants that
// have one (survey modes 3, 4 and 6).
bool IsPwdQst(const WEB_SETTINGS* w, int q) {
    const int m = Web_SurveyMode(w);
    // The q >= 1 test keeps question number 0 from matching a PwdQst result of 0.
    return (m == 3 || m == 4 || m == 6) && q >= 1 && PwdQst(w) == q;
}

std::string QRef(const WEB_SETTINGS* w, int q) {
    return webq::QRef(w, q);
}

// The ASP server call of a kind, "" in the perl variant.
std::string Call(const WEB_SETTINGS* w, const char* format, int q) {
    // The format passes through Fmt, so its server tags are written with doubled percent signs:
    // "<%%=" comes out as "<%=". It must hold exactly one %s, for the question reference.
    return Web30_IsAsp(w) ? Fmt(format, QRef(w, q).c_str()) : std::string();
}

std::string PlainLabel(const TILE_REF* ref, const WEB_QINFO* info, int pos, int n) {
    char label[kLabelMax + 1];
    Qst_AnsPosLabel(ref, pos, info->scale, info->doc, 1, label, sizeof label, nullptr);
    // The spare zero byte keeps a terminator behind a label that fills all n characters, so the
    // strlen below finds its end.
    std::string plain(size_t(n) + 1, '\0');
    // A tile without a store of its own is read against the project's store.
    Qst_TextToPlainLine(ref->store ? ref->store : Qst_ProjectStore(), &plain[0], label, n);
    plain.resize(std::strlen(plain.c_str()));
    return plain;
}

// The question text in language slot 0.
const char* QstText(const WEB_QINFO* info) {
    const char* t = info && info->qst ? Lang_GetText(info->qst->text, 0, 1) : nullptr;
    // Turns both a missing text and the "no text" mark into "", so callers can test for an empty
    // string and never handle null.
    return t && !Lang_IsNoTextMark(t) ? t : "";
}

// The tile's automatic number (empty when it has none).
std::string AutoNumber(TILE_REF* ref, const DOCUMENT* doc, int row) {
    // The number is expanded for the document's owner, so without a document or with an owner
    // below 1 there is nothing to number by.
    if (!doc || doc->owner < 1) return "";
    std::string num(kLabelMax + 1, '\0');
    if (!Tile_ExpandAutoNum(ref, row, doc->owner, &num[0], kLabelMax + 1)) return "";
    num.resize(std::strlen(num.c_str()));
    // A number made only of blanks counts as none. Otherwise a question would get a number column
    // with nothing visible in it.
    const size_t b = num.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    num = num.substr(b, num.find_last_not_of(" \t\r\n") - b + 1);
    return num;
}

// The number through the font-tag converter, or a non-breaking space.
std::string NumberHtml(WEB_SETTINGS* w, const std::string& num, int style) {
    // The cell is written even without a number, and the non-breaking space keeps it from being
    // empty.
    if (num.empty()) return "&nbsp;";
    const TXSTY_RCD* st = StyleRcd(style);
    if (!st) return "&nbsp;";
    std::string html(size_t(WEB_OUT_PIECE_MAX), '\0');
    Web_PtcToHtml(WebSet_Doc(w), num.c_str(), &html[0], int(html.size()), st, 1,
                  WebSet_AnsDigits(w));
    html.resize(std::strlen(html.c_str()));
    return html;
}

// Empty text and an unknown style both write nothing and return 0, so the caller carries on and
// still closes its cell.
int WritePtc(WEB_SETTINGS* w, WEB_OUT* out, int style, const char* text, int ownFont = 1) {
    if (!text || !*text) return 0;
    const TXSTY_RCD* st = StyleRcd(style);
    if (!st) return 0;
    return Web_WritePtc(WebSet_Doc(w), out, st, text, ownFont, WebSet_AnsDigits(w));
}

// The question numbers of a tile: every question of a grid in grid order,
// a question tile's question, none for other tiles.
template <class F> void EachQst(const TILE_REF& r, F f) {
    // Grid_NextQst keeps its place in pos and q, so both must live across the whole loop and start
    // at 0. A grid tile without a grid record visits nothing.
    if (Tile_GetKind(&r) == TILE_KIND_GRID) {
        for (int pos = 0, q = 0; r.gridRcd && Grid_NextQst(r.gridRcd, &pos, &q, 0);)
            f(q);
    } else if (IsQuestion(&r)) {
        f(Tile_GetQstNum(&r));
    }
}

// Declared ahead because Select, defined first, calls OtherRow, and OtherRow calls Box.
int Box(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos);
int OtherRow(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, const char* attr,
             int level, bool withBox);

// Shares the entry width evenly among the columns, with a column count of 0 treated as 1 to avoid
// dividing by zero. Integer division drops the remainder.
int ColWidthPx(const WEB_QINFO* info) {
    return Doc_PixelsToText(info->doc, info->width / std::max<int>(1, info->columns), 0);
}

// Puts the whole select element into answer row 1. Row 2 exists only for a scale with an Other
// answer and holds its text field; further rows write nothing.
int Select(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int row,
           const char* attr, int level) {
    MORVELL_UTIL* u = UtilOf(w);
    // A select without the multiple attribute returns one value, so a scale with several answers
    // cannot be shown this way.
    if (Scale_IsMulti(info->scale)) return Fail(u, kSrcSelect, MVERR_RANGE);
    const int layout = info->layout;
    if (layout != ENTRY_LIST && layout != ENTRY_PULLDOWN) return Fail(u, kSrcSelect, MVERR_RANGE);
    if (row == 2 && info->hasOther) return OtherRow(w, out, ref, info, attr, level, false);
    if (row != 1) return 0;
    const int n = webq::PosCount(ref);
    const std::string name = Web_InputName30(w, info, 0, 0);
    if (Pending(u)) return Leave(u, kSrcSelect);
    std::string s = Fmt("%s<td%s>", Ind(level), attr);
    if (layout == ENTRY_LIST) {
        const int lines = EntryLines(ref);
        // Without a set line count, up to 9 answers are all shown. From 10 on a third of them is
        // shown, held between 4 and 15: 10 answers give 4 lines, 30 give 10 and 60 give 15.
        const int size = lines ? lines : n >= 10 ? std::clamp(n / 3, 4, 15) : n;
        s += Fmt("<select %s size=\"%d\">\r\n", name.c_str(), size);
    } else {
        s += Fmt("<select %s>\r\n", name.c_str());
    }
    // The first option, 999, stands for nothing chosen. In the perl variant it is selected in the
    // page itself, while in the ASP variant the server call decides, as it does for every option
    // below.
    s += Fmt(
        "%s<option value=\"999\"%s>%s\r\n", Ind(level + 1),
        Web30_IsAsp(w)
            ? Fmt("<%%=WX_ASP_Selected(oWexC,\"%s\",999)%%>", QRef(w, info->qstNum).c_str()).c_str()
            : " selected",
        layout == ENTRY_LIST ? "&nbsp;" : "Select One");
    if (int rc = Put(out, s)) return rc;
    for (int p = 0; p < n; ++p) {
        const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
        if (Pending(u)) return Leave(u, kSrcSelect);
        // The no-answer position gets no option of its own, since the 999 option already heads the
        // list.
        if (code == ANS_BOX_NO_ANSWER) continue;
        const int value = webq::BoxValue(info->scale, code);
        const std::string sel = Web30_IsAsp(w) ? Fmt("<%%=WX_ASP_Selected(oWexC,\"%s\",%d)%%>",
                                                     QRef(w, info->qstNum).c_str(), value)
                                               : std::string();
        // The option elements are not closed, because HTML lets their end tag be left out.
        if (int rc = Put(out, Fmt("%s<option value=\"%d\"%s>", Ind(level + 1), value, sel.c_str())))
            return rc;
        // The label goes in as a plain line of at most 200 characters, since an option can show
        // only text.
        if (int rc =
                Web_WriteText(info->doc, out, (PlainLabel(ref, info, p, 200) + "\r\n").c_str()))
            return rc;
        if (Pending(u)) return Leave(u, kSrcSelect);
    }
    return Put(out, Fmt("%s</select></td>\r\n", Ind(level)));
}

// Writes one cell across all the answer columns with the text field for the Other answer. Boxes
// passes withBox so that the Other box and its label stand before the field; for a select the
// Other choice is already an option, so a plain label is enough.
int OtherRow(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, const char* attr,
             int level, bool withBox) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcOther)) return TopErr(u);
    std::string s = info->columns > 1
                        ? Fmt("%s<td%s colspan=\"%d\">", Ind(level), attr, int(info->columns))
                        : Fmt("%s<td%s>", Ind(level), attr);
    if (int rc = Put(out, s)) return rc;
    if (withBox) {
        if (int rc = Box(w, out, ref, info, ref->box ? ref->box->otherPlace : -1)) return rc;
    } else {
        const QSTNR_SETTINGS* q = info->doc ? info->doc->qstnr : nullptr;
        // The document's own word for Other is used when its questionnaire settings have one.
        if (int rc = Web_WriteText(info->doc, out, q && q->other[0] ? q->other : "Other"))
            return rc;
    }
    if (Pending(u)) return Leave(u, kSrcOther);
    const std::string name = Web_InputName30(w, info, 1, 0);
    if (Pending(u)) return Leave(u, kSrcOther);
    return Put(out, Fmt(":&nbsp;&nbsp;&nbsp;&nbsp;<input %s type=\"text\" size=\"%d\" "
                        "maxlength=\"%d\"%s></td>\r\n",
                        name.c_str(), std::max(1, info->width / kTwipsPerChar), 200,
                        Call(w, "<%%=WX_ASP_Other(oWexC, \"%s\")%%>", info->qstNum).c_str()));
}

// Writes the input for one answer position, followed by its label unless the labels stand above.
// The surrounding cell is the caller's work.
int Box(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcBox)) return TopErr(u);
    const int code = Qst_AnsPosToBoxCode(ref, pos, info->scale);
    if (Pending(u)) return Leave(u, kSrcBox);
    // A heading position takes no input, so only its label is written.
    if (!webq::IsHeading(info->scale, code)) {
        const int value = webq::BoxValue(info->scale, code);
        const std::string checked = Web30_IsAsp(w) ? Fmt("<%%=WX_ASP_Checked(oWexC,\"%s\",%d)%%>",
                                                         QRef(w, info->qstNum).c_str(), value)
                                                   : std::string();
        std::string s;
        // Checkboxes need a name each, made from the position counted from 1: position 2 gets the
        // suffix "003". Radio buttons share one name so the browser lets only one be chosen, and
        // the value tells them apart.
        if (Scale_IsMulti(info->scale))
            s = Fmt("<input type=\"checkbox\" %s value=\"on\"%s>",
                    Web_InputName30(w, info, 0, pos + 1), checked.c_str());
        else
            s = Fmt("<input type=\"radio\" %s value=\"%d\"%s>", Web_InputName30(w, info, 0, 0),
                    value, checked.c_str());
        // Web_InputName30 reports a bad request through the utility object and still returns a
        // string, so this check keeps a tag with a wrong name off the page.
        if (Pending(u)) return Leave(u, kSrcBox);
        if (int rc = Put(out, s)) return rc;
    }
    // The input stands alone in its cell here, and the label belongs to the row above.
    if (AboveStyle(info->labelStyle)) return 0;
    char label[kLabelMax + 1];
    Qst_AnsPosLabel(ref, pos, info->scale, info->doc, 1, label, sizeof label, nullptr);
    if (int rc = WritePtc(w, out, Qst_AnsAreaLabelStyle(ref), label)) return rc;
    return Leave(u, kSrcBox);
}

// Writes the part of a box question that falls into one answer row. It is called once per row and
// walks all positions each time, because boxes are stored column by column while HTML tables are
// written row by row.
int Boxes(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int row,
          const char* attr, int level) {
    MORVELL_UTIL* u = UtilOf(w);
    const int n = webq::PosCount(ref);
    // Tested before the layouts are told apart, so the Other row is the same for all of them. Both
    // loops below skip the Other position, which would otherwise appear twice.
    if (info->hasOther && row == info->otherRow)
        return OtherRow(w, out, ref, info, attr, level, true);
    const bool oneLine = OneLine(ref), above = AboveStyle(info->labelStyle);
    if (oneLine || above) {
        // One row of boxes; the Other box stands in its own row with its text.
        if (row != 1) return 0;
        if (oneLine)
            if (int rc = Put(out, Fmt("%s<td%s>", Ind(level), attr))) return rc;
        bool first = true;
        for (int p = 0; p < n; ++p) {
            const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
            if (Pending(u)) return Leave(u, kSrcBoxes);
            if (code == ANS_BOX_OTHER) continue;
            std::string s;
            // Boxes sharing one cell are parted by spaces. The first one has nothing before it to
            // be parted from.
            if (oneLine && !first) s = Fmt("\r\n%s&nbsp;&nbsp;&nbsp;", Ind(level + 1));
            if (above)
                s = Fmt("%s<td%s align=\"center\" valign=\"bottom\" width=\"%d\">", Ind(level),
                        attr, ColWidthPx(info));
            if (int rc = Put(out, s)) return rc;
            if (int rc = Box(w, out, ref, info, p)) return rc;
            if (above)
                if (int rc = Put(out, "</td>\r\n")) return rc;
            first = false;
        }
        return oneLine ? Put(out, Fmt("\r\n%s</td>\r\n", Ind(level))) : 0;
    }
    // m is the row that the current position falls into. With columns ending after positions 2 and
    // 4, positions 0 to 4 fall into rows 1, 2, 3, 1, 2, so row 1 writes positions 0 and 3 side by
    // side.
    int m = 0;
    for (int p = 0; p < n; ++p) {
        const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
        if (Pending(u)) return Leave(u, kSrcBoxes);
        if (code == ANS_BOX_OTHER) {
            // The skipped Other box can be the last of its column, so the column end must still be
            // honoured or the next column would start too low.
            if (ColumnEnds(ref, p)) m = 0;
            continue;
        }
        // With an Other answer present, the NA box is moved to the last row instead of the next
        // free one.
        m = code == ANS_BOX_NA && info->hasOther ? info->rows : m + 1;
        if (m == row) {
            if (int rc = Put(out, Fmt("%s<td%s width=\"%d\">", Ind(level), attr, ColWidthPx(info))))
                return rc;
            if (int rc = Box(w, out, ref, info, p)) return rc;
            if (int rc = Put(out, "</td>\r\n")) return rc;
        }
        // Comes after the comparison, because the position that ends a column still belongs to it.
        if (ColumnEnds(ref, p)) m = 0;
    }
    return 0;
}

// Writes the entry field for an answer that is typed in: a textarea for written answers of several
// lines, otherwise a one-line input.
int WrittenCell(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                const char* attr, int level) {
    MORVELL_UTIL* u = UtilOf(w);
    const SCALE_RCD* s = info->scale;
    const bool written = info->scaleKind == SC_WRITTEN;
    const bool pwd = IsPwdQst(w, info->qstNum);
    const bool pattern = s && s->pattern && s->pattern[0];
    const int size = std::max(1, info->width / kTwipsPerChar);
    int maxLen = 50;
    // A pattern sets the length by the characters it allows, at least 1, plus 3 for the password
    // question. Without one, written answers get 200 characters for scales 1 and 2 and 10000 for
    // others; the remaining kinds keep 50.
    if (pattern)
        maxLen = std::max(1, GetPatternChars(s->pattern, 0, nullptr)) + (pwd ? 3 : 0);
    else if (written)
        maxLen = info->scaleNum == 1 || info->scaleNum == 2 ? 200 : 10000;
    int lines = EntryLines(ref);
    if (!lines) {
        // Two four-bit fields of the scale flags, bits 7 to 10 and bits 11 to 14. They matter only
        // when the answer area sets no line count.
        const int sub = s ? int((s->flags >> 7) & 15) : 0,
                  filter = s ? int((s->flags >> 11) & 15) : 0;
        lines = written && sub == 3 && !filter && !pattern ? 3 : 1;
    }
    const std::string name = Web_InputName30(w, info, 0, 0);
    if (Pending(u)) return Leave(u, kSrcCells);
    std::string c = Fmt("%s<td%s>", Ind(level), attr);
    // The server value goes between the textarea tags, as the element has no value attribute. The
    // input forms below take theirs inside the tag, and the password input gets none, so an
    // earlier entry is not sent back to the page.
    if (written && lines > 1)
        c +=
            Fmt("<textarea %s wrap=soft rows=\"%d\" cols=\"%d\">%s</textarea>", name.c_str(), lines,
                size, Call(w, "<%%=WX_ASP_Textarea(oWexC, \"%s\")%%>", info->qstNum).c_str());
    else if (pwd)
        c += Fmt("<input %s type=\"password\" size=\"%d\" maxlength=\"%d\">", name.c_str(), size,
                 maxLen);
    else
        c += Fmt("<input %s type=\"text\" size=\"%d\" maxlength=\"%d\"%s>", name.c_str(), size,
                 maxLen, Call(w, "<%%=WX_ASP_TextHidden(oWexC, \"%s\")%%>", info->qstNum).c_str());
    return Put(out, c + "</td>\r\n");
}

// ---- grids ----

struct GRID30 {
    std::vector<WEB_QINFO> cols;
    std::vector<char> item;   // the column shows a grid column
    std::vector<int> special; // labels-above special positions of an item column
    // Index of the first blank column, which carries the row labels; -1 while there is none.
    int labelCol = -1;
    // Extra cells in the label column, 0 to 2. The column takes k + 1 table cells, and every row
    // has to fill that many to keep the grid aligned.
    int k = 0;
    // Widths of the first and second label cells. The last label cell has no width and takes what
    // is left.
    int w1 = 0, w2 = 0;
    // How many of the label cells stand before the label text in heading rows and in item rows; 0
    // means that such rows show no number cell.
    int headSpan = 0, itemSpan = 0;
    bool colLabels = false, endLabels = false, boxLabels = false;
    int style = 0;
    // The shade last used, 0 or 1. It is kept here because ItemRow is called anew for each row and
    // has to alternate.
    int band = 0;
};

// Moves the tile's own column cursor, which the grid calls inside f read, so f must not walk the
// columns of the same tile itself. A nonzero result from f ends the walk and is handed on.
template <class F> int EachCol(TILE_REF* ref, F f) {
    for (bool ok = Grid_TileRestartCols(ref); ok; ok = Grid_TileNextCol(ref, nullptr))
        if (int rc = f(int(ref->walk.col))) return rc;
    return 0;
}

// Label 0 stands at the left end, 1 in the middle and 2 at the right. A missing list, a number
// past its end and the "no text" mark all give "".
std::string EndLabel(const SCALE_RCD* s, int n) {
    const PACKEDSTR* l = s ? Lang_GetLabelList(s->endLabels, 0) : nullptr;
    const char* t = l && n < PACKEDSTR::Count(l) ? PACKEDSTR::GetStr(l, n) : nullptr;
    return t && !Lang_IsNoTextMark(t) ? t : "";
}

bool RatingAbove(const WEB_QINFO& q) {
    return q.scaleKind == SC_RATING && AboveStyle(q.labelStyle);
}

// The cells a column takes in a row.
int Cells(const GRID30& g, int c) {
    // Must agree with what the other rows write for the column, since the rule rows use it as
    // their colspan.
    if (c == g.labelCol) return g.k + 1;
    return g.item[size_t(c)] ? std::max<int>(1, g.cols[size_t(c)].columns) : 1;
}

// The label column's empty cells in its 1, 2 or 3 cell form.
std::string LabelBlanks(const GRID30& g, int level, const std::string& extra) {
    // The extra text is placed directly behind the tag's other attributes, so it must be empty or
    // start with a space.
    const char* e = extra.c_str();
    switch (g.k + 1) {
    case 2:
        return Fmt("%s<td width=\"%d\"%s>&nbsp;</td><td%s>&nbsp;</td>\r\n", Ind(level), g.w1, e, e);
    case 3:
        return Fmt("%s<td width=\"%d\"%s>&nbsp;</td><td width=\"%d\"%s>&nbsp;</td><td%s>&nbsp;"
                   "</td>\r\n",
                   Ind(level), g.w1, e, g.w2, e, e);
    default:
        return Fmt("%s<td%s>&nbsp;</td>\r\n", Ind(level), e);
    }
}

// Writes the head of the grid as up to four table rows: column labels, a rule, the box labels and
// a closing rule. The caller has opened the first row and closes the last, so only the breaks
// between them are written here.
int HeadRows(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, GRID30& g, int a) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcHeadRows)) return TopErr(u);
    const int c0 = a + 2;
    const bool ruled = g.style == GRID_STYLE_DIVIDERS;
    const std::string sep = Fmt("%s</tr>\r\n%s<tr>\r\n", Ind(c0 - 1), Ind(c0 - 1));
    bool anyRow = false;
    // Writes the row break ahead of each row but the first, so any of the optional rows may be the
    // first one.
    const auto nextRow = [&]() -> int {
        if (anyRow)
            if (int rc = Put(out, sep)) return rc;
        anyRow = true;
        return 0;
    };
    const int scLabel = Grid_TileScLabelStyle(ref);
    bool spanned = false;
    if (g.colLabels || g.endLabels) {
        if (int rc = nextRow()) return rc;
        // With dividers and box labels the label column's blank cells reach over 1 + 1 + 1 = 3
        // rows: the labels, the rule and the box labels. The spanned flag makes those two later
        // rows leave the column out.
        const int rowspan = 1 + (ruled ? 1 : 0) + (g.boxLabels ? 1 : 0);
        int rc = EachCol(ref, [&](int c) -> int {
            if (c >= int(g.cols.size())) return 0;
            const WEB_QINFO& q = g.cols[size_t(c)];
            if (!g.item[size_t(c)]) {
                if (c != g.labelCol) return Put(out, Fmt("%s<td>&nbsp;</td>\r\n", Ind(c0)));
                spanned = rowspan > 1;
                return Put(out, LabelBlanks(g, c0,
                                            rowspan > 1 ? Fmt(" rowspan=\"%d\"", rowspan)
                                                        : std::string()));
            }
            // The label is centred over the ordinary answers only. With 7 columns of which 2 are
            // special, it spans 5 and two blank cells follow, which brings the column back to 7.
            const int span = std::max(1, int(q.columns) - g.special[size_t(c)]);
            const char* align = Grid_TileColLabelAlign(ref) == 1 ? "center" : "left";
            if (int rc = Put(out, Fmt("%s<td colspan=\"%d\" align=\"%s\" valign=\"top\">", Ind(c0),
                                      span, align)))
                return rc;
            const char* lab = Grid_TileColLabel(ref, 0, 1);
            const std::string label = lab && !Lang_IsNoTextMark(lab) ? lab : "";
            if (RatingAbove(q)) {
                // A rating with labels above gets an inner table: the column label on top, then
                // the end labels. A middle label makes three cells of 33 percent; without one
                // there are two of 50 percent.
                const bool middle = !EndLabel(q.scale, 1).empty();
                std::string s = Fmt("\r\n%s<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" "
                                    "width=\"100%%\">\r\n",
                                    Ind(c0 + 1));
                if (int rc = Put(out, s)) return rc;
                if (!label.empty()) {
                    if (int rc =
                            Put(out, Fmt("%s<tr><td colspan=\"%d\" align=\"%s\" valign=\"top\" "
                                         "width=\"100%%\">",
                                         Ind(c0 + 2), middle ? 3 : 2, align)))
                        return rc;
                    if (int rc = WritePtc(w, out, scLabel, label.c_str())) return rc;
                    if (int rc = Put(out, "</td></tr>\r\n")) return rc;
                }
                if (int rc = Put(out, Fmt("%s<tr>\r\n", Ind(c0 + 2)))) return rc;
                static const char* const kAlign[3] = {"left", "center", "right"};
                for (int n = 0; n < 3; ++n) {
                    // Leaves out the middle cell when it has no label, in step with the colspan
                    // and percentages chosen above.
                    if (n == 1 && !middle) continue;
                    if (int rc = Put(out, Fmt("%s<td width=\"%d%%\" align=\"%s\">", Ind(c0 + 3),
                                              middle ? 33 : 50, kAlign[n])))
                        return rc;
                    const std::string e = EndLabel(q.scale, n);
                    if (int rc =
                            e.empty() ? Put(out, "&nbsp;") : WritePtc(w, out, scLabel, e.c_str()))
                        return rc;
                    if (int rc = Put(out, "</td>\r\n")) return rc;
                }
                if (int rc = Put(out, Fmt("%s</tr></table>\r\n", Ind(c0 + 2)))) return rc;
            } else if (label.empty()) {
                if (int rc = Put(out, "&nbsp;")) return rc;
            } else if (int rc = WritePtc(w, out, scLabel, label.c_str())) {
                return rc;
            }
            // Blank cells for the special positions, which the label above does not span.
            std::string s = "</td>\r\n";
            for (int i = 0; i < g.special[size_t(c)]; ++i)
                s += "<td>&nbsp;</td>\r\n";
            return Put(out, s);
        });
        if (rc) return rc;
    }
    if (ruled && g.boxLabels) {
        if (int rc = nextRow()) return rc;
        if (int rc = EachCol(ref, [&](int c) -> int {
                if (c >= int(g.cols.size()) || (c == g.labelCol && spanned)) return 0;
                // Columns that show box labels stay blank here, so the rule does not cut between a
                // column label and its box labels; the others carry the rule through.
                const bool above = g.item[size_t(c)] && AboveStyle(g.cols[size_t(c)].labelStyle);
                return Put(out, Fmt("%s<td colspan=\"%d\">%s</td>\r\n", Ind(c0), Cells(g, c),
                                    above ? "&nbsp;" : "<hr>"));
            }))
            return rc;
    }
    if (g.boxLabels) {
        if (int rc = nextRow()) return rc;
        if (int rc = EachCol(ref, [&](int c) -> int {
                if (c >= int(g.cols.size())) return 0;
                const WEB_QINFO& q = g.cols[size_t(c)];
                if (!g.item[size_t(c)]) {
                    if (c == g.labelCol) return spanned ? 0 : Put(out, LabelBlanks(g, c0, ""));
                    return Put(out, Fmt("%s<td>&nbsp;</td>\r\n", Ind(c0)));
                }
                if (!AboveStyle(q.labelStyle))
                    return Put(out, Fmt("%s<td>&nbsp;</td>\r\n", Ind(c0)));
                // One cell per answer position, with the same width that Boxes gives the boxes
                // below, so label and box line up.
                const int n = webq::PosCount(ref);
                for (int p = 0; p < n; ++p) {
                    char label[kLabelMax + 1];
                    Qst_AnsPosLabel(ref, p, q.scale, q.doc, q.scaleKind == SC_RATING ? 0 : 3, label,
                                    sizeof label, nullptr);
                    if (Pending(u)) return int(Leave(u, kSrcHeadRows));
                    if (int rc = Put(out, Fmt("%s<td align=\"center\" valign=\"bottom\" "
                                              "width=\"%d\">",
                                              Ind(c0), ColWidthPx(&q))))
                        return rc;
                    if (int rc = WritePtc(w, out, scLabel, label)) return rc;
                    if (int rc = Put(out, "</td>\r\n")) return rc;
                }
                return 0;
            }))
            return rc;
    }
    if (ruled) {
        if (int rc = nextRow()) return rc;
        if (int rc = EachCol(ref, [&](int c) -> int {
                if (c >= int(g.cols.size())) return 0;
                return Put(out, Fmt("%s<td colspan=\"%d\"><hr></td>\r\n", Ind(c0), Cells(g, c)));
            }))
            return rc;
    }
    return Leave(u, kSrcHeadRows);
}

// Writes one heading or item row of the grid into the table row that the caller has opened. The
// label column becomes one to three cells, an item column its answer cells, and any other column a
// single blank cell.
int ItemRow(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, GRID30& g, int a) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcItemRow)) return TopErr(u);
    DOCUMENT* doc = WebSet_Doc(w);
    const int L = a + 2;
    const bool heading = Grid_TileRowIsHeading(ref);
    std::string band;
    if (g.style == GRID_STYLE_BANDS) {
        // The shade starts at 0 and is switched before use, so the first row here takes shade 1,
        // the next 0, and so on. Heading rows take part in the alternation.
        g.band = g.band ? 0 : 1;
        uint32_t c = 0;
        // Red is in the lowest byte of the colour, while HTML wants it first: 0x0080C0FF becomes
        // #FFC080. A document without a shade leaves the row plain.
        if (Doc_GetRowShade(doc, g.band, &c))
            band = Fmt(" bgcolor=\"#%02X%02X%02X\"", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    const int d = heading ? g.headSpan : g.itemSpan;
    // The number of label cells. The check below refuses a layout in which the number would leave
    // no cell for the label text.
    const int E = g.k + 1;
    if (g.labelCol >= 0 && (E < 1 || E > 3 || g.w1 < 0 || g.w2 < 0 || d > E - 1))
        return Fail(u, kSrcItemRow, MVERR_RANGE);
    const char* b = band.c_str();
    int rc = EachCol(ref, [&](int c) -> int {
        if (c >= int(g.cols.size())) return 0;
        if (g.item[size_t(c)]) {
            // The stored column information holds for every row, so a copy takes this row's
            // question. Web_WriteAnsCells30 builds the input names from that number, and writing
            // into the original would carry it to later rows.
            WEB_QINFO q = g.cols[size_t(c)];
            if (heading)
                return Put(out, Fmt("%s<td%s colspan=\"%d\"%s>&nbsp;</td>\r\n", Ind(L), b,
                                    std::max<int>(1, q.columns),
                                    q.rows > 1 ? Fmt(" rowspan=\"%d\"", int(q.rows)).c_str() : ""));
            q.qstNum = int16_t(Grid_TileCellQstNum(ref));
            q.qst = Qst_Get(Qst_ProjectStore(), q.qstNum);
            for (int r = 1; r <= q.rows; ++r)
                if (int rc = Web_WriteAnsCells30(w, out, ref, &q, r, b, L)) return rc;
            return 0;
        }
        if (c != g.labelCol) return Put(out, Fmt("%s<td%s>&nbsp;</td>\r\n", Ind(L), b));
        // The row is passed counted from 1; a question tile passes 0 to the same function.
        const std::string num =
            NumberHtml(w, AutoNumber(ref, doc, Grid_TileCurRow(ref) + 1),
                       heading ? Grid_TileHeadingStyle(ref) : Grid_TileRowLabelStyle(ref));
        std::string s, span;
        // Two label cells with the number in the first. If this kind of row has no number cell (d
        // is 0), the label takes both instead.
        if (E == 2 && d != 0) {
            s = Fmt("%s<td%s width=\"%d\" align=\"right\">%s</td>\r\n", Ind(L), b, g.w1,
                    num.c_str());
        } else if (E == 2) {
            span = " colspan=\"2\"";
        } else if (E == 3 && d == 1) {
            s = Fmt("%s<td%s width=\"%d\" align=\"right\">%s</td>\r\n", Ind(L), b, g.w1,
                    num.c_str());
            span = " colspan=\"2\"";
        } else if (E == 3) {
            // Here the number's cell reaches over the first two label cells, because this kind of
            // row has the wider indent. The label text then starts in the third.
            s = Fmt("%s<td%s colspan=\"2\" align=\"right\">%s</td>\r\n", Ind(L), b, num.c_str());
        }
        s += Fmt("%s<td%s%s>", Ind(L), b, span.c_str());
        if (int rc = Put(out, s)) return rc;
        const char* label = Grid_TileRowLabel(ref, doc->language, 1);
        if (label && *label && !Lang_IsNoTextMark(label)) {
            if (int rc = WritePtc(
                    w, out, heading ? Grid_TileHeadingStyle(ref) : Grid_TileRowLabelStyle(ref),
                    label))
                return rc;
        } else if (int rc = Put(out, "&nbsp;")) {
            return rc;
        }
        return Put(out, "</td>\r\n");
    });
    if (rc) return rc;
    // Ends the item's table row and opens another for the rule. The caller's closing tag ends that
    // second row.
    if (g.style == GRID_STYLE_DIVIDERS) {
        if (int rc = Put(out, Fmt("%s</tr>\r\n%s<tr>\r\n", Ind(a + 1), Ind(a + 1)))) return rc;
        if (int rc = EachCol(ref, [&](int c) -> int {
                if (c >= int(g.cols.size())) return 0;
                return Put(out, Fmt("%s<td colspan=\"%d\"><hr></td>\r\n", Ind(L), Cells(g, c)));
            }))
            return rc;
    }
    return Leave(u, kSrcItemRow);
}

// The common start of the public tile writers. Enter runs first and its failure goes straight
// back; after that the output and a valid tile reference are required.
int TileEnter(WEB_SETTINGS* w, WEB_OUT* out, const TILE_REF* tile, uint16_t src) {
    if (int rc = Enter(w, src)) return rc;
    if (!out || !tile || !(tile->kindWord & TILE_REF_VALID))
        return Fail(UtilOf(w), src, MVERR_RANGE);
    return 0;
}

} // namespace

const char* Web_InputName30(WEB_SETTINGS* w, const WEB_QINFO* info, int other, int box,
                            int forward) {
    // One buffer serves all calls, so each call overwrites the last result. Callers copy it into a
    // string or use it up before asking for another name.
    static char buf[400];
    buf[0] = 0;
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcName)) return buf;
    if (!w) return Fail(u, kSrcName, MVERR_NULL_OBJECT), buf;
    if (!info) return Fail(u, kSrcName, MVERR_RANGE), buf;
    const SCALE_RCD* s = info->scale;
    std::string name = webq::NamePart(w, info->qstNum, info->scaleNum) + webq::KindLetters(s);
    // A name for Other is refused when the scale has none. The error is only reported: the base
    // name is still returned, so the caller has to look at Pending.
    if (other && !Scale_HasOther(s)) {
        Report(u, kSrcName, MVERR_RANGE);
    } else if (other) {
        name += 'O';
    } else if (box) {
        // Numbered names exist only for scales with several answers. A box may be 1 up to the
        // position count plus 2, or 253 or 254; box 7 adds "007".
        if (!Scale_IsMulti(s) || box < 1 ||
            (box > Scale_GetAnsPosCount(s) + 2 && box != 253 && box != 254))
            Report(u, kSrcName, MVERR_RANGE);
        else
            name += Fmt("%03d", box);
    }
    if (forward) name += "_FWD";
    std::snprintf(buf, sizeof buf, "name=\"%s\"", name.c_str());
    return buf;
}

int WebQ_GetInfo30(WEB_SETTINGS* w, const TILE_REF* ref, WEB_QINFO* info) {
    if (int rc = Enter(w, kSrcInfo)) return rc;
    return webq::FillInfo(w, ref, info, kSrcInfo, true);
}

// Writes the cells of one answer row, without the table row around them. Rows count from 1 and
// callers go up to info->rows, so the one-row layouts write nothing in later rows. attr goes
// directly behind "<td" and therefore must be empty or start with a space.
int Web_WriteAnsCells30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                        int row, const char* attr, int level) {
    if (int rc = TileEnter(w, out, ref, kSrcCells)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!info || !attr) return Fail(u, kSrcCells, MVERR_RANGE);
    int rc = 0;
    switch (info->layout) {
    case ENTRY_WRITE_IN:
        if (row == 1) rc = WrittenCell(w, out, ref, info, attr, level);
        break;
    case ENTRY_NO_VISIBLE:
        // A question without a visible entry still gets a named hidden input, so its value is part
        // of the submitted form.
        if (row == 1) {
            const std::string name = Web_InputName30(w, info, 0, 0);
            if (Pending(u)) return Leave(u, kSrcCells);
            rc = Put(out,
                     Fmt("%s<td><input %s type=\"hidden\"%s></td>\r\n", Ind(level), name.c_str(),
                         Call(w, "<%%=WX_ASP_TextHidden(oWexC, \"%s\")%%>", info->qstNum).c_str()));
        }
        break;
    case ENTRY_CHECKBOXES:
        rc = Boxes(w, out, ref, info, row, attr, level);
        break;
    case ENTRY_LIST:
    case ENTRY_PULLDOWN:
        rc = Select(w, out, ref, info, row, attr, level);
        break;
    default:
        break;
    }
    if (rc) return rc;
    if (Pending(u)) return Leave(u, kSrcCells);
    // The password question's cells close the server's If block; a plain
    // HTML page has no such block.
    if (Web30_IsAsp(w) && IsPwdQst(w, info->qstNum))
        if (int rc = Put(out, "    <% End If %>\r\n")) return rc;
    return 0;
}

// Writes the number cell to the left of the question, or nothing at all if the tile has no number
// or no indent. The caller has opened the table row and must write this cell before the text.
int Web_WriteQstNumCell30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, int beside, int style,
                          int rowspan, int level) {
    if (int rc = TileEnter(w, out, tile, kSrcNumCell)) return rc;
    DOCUMENT* doc = WebSet_Doc(w);
    const std::string num = AutoNumber(tile, doc, 0);
    // The number column: the text's computed left indent, where the text
    // starts after its number.
    const int width =
        num.empty() || !tile->para ? 0 : Doc_PixelsToText(doc, tile->para->calcLeftIndent, 0);
    if (width <= 0) return 0;
    // With the text above, the cell covers the text row too: 3 answer rows give a rowspan of 4.
    // Beside the text, the first answer row is also the text row, so it stays 3.
    const int span = rowspan + (beside ? 0 : 1);
    return Put(out, Fmt("%s<td%s width=\"%d\" align=\"right\" valign=\"top\">%s</td>\r\n",
                        Ind(level + 2), span >= 2 ? Fmt(" rowspan=\"%d\"", span).c_str() : "",
                        width, NumberHtml(w, num, style).c_str()));
}

// Question text on top, answer rows below it. The text cell spans all answer columns, so the boxes
// underneath keep their own widths.
int Web_WriteQstTile30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, int a) {
    if (int rc = TileEnter(w, out, tile, kSrcQstTile)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    WEB_QINFO info;
    if (WebQ_GetInfo30(w, tile, &info)) return Leave(u, kSrcQstTile);
    const int style = Qst_TileTextStyle(tile);
    if (int rc =
            Put(out, Fmt("%s<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n", Ind(a))))
        return rc;
    const char* text = QstText(&info);
    // A hidden question without text gets no text row, and so no number either; its table holds
    // just the hidden input.
    if (!(info.layout == ENTRY_NO_VISIBLE && !*text)) {
        if (int rc = Put(out, Fmt("%s<tr>\r\n", Ind(a + 1)))) return rc;
        if (int rc = Web_WriteQstNumCell30(w, out, tile, 0, style, info.rows, a)) return rc;
        if (int rc = Put(out, info.columns > 1 ? Fmt("%s<td colspan=\"%d\" valign=\"top\">",
                                                     Ind(a + 2), int(info.columns))
                                               : Fmt("%s<td valign=\"top\">", Ind(a + 2))))
            return rc;
        if (int rc = WritePtc(w, out, style, text)) return rc;
        if (Pending(u)) return Leave(u, kSrcQstTile);
        if (int rc = Put(out, Fmt("</td>\r\n%s</tr>\r\n", Ind(a + 1)))) return rc;
    }
    for (int r = 1; r <= info.rows; ++r) {
        if (int rc = Put(out, Fmt("%s<tr>\r\n", Ind(a + 1)))) return rc;
        if (int rc = Web_WriteAnsCells30(w, out, tile, &info, r, "", a + 2)) return rc;
        if (int rc = Put(out, Fmt("%s</tr>\r\n", Ind(a + 1)))) return rc;
    }
    if (int rc = Put(out, Fmt("%s</table>\r\n", Ind(a)))) return rc;
    return Leave(u, kSrcQstTile);
}

// Question text on the left, answers on the right of it, starting in the same table row.
int Web_WriteQstTileBeside30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, int a) {
    if (int rc = TileEnter(w, out, tile, kSrcBeside)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    WEB_QINFO info;
    if (WebQ_GetInfo30(w, tile, &info)) return Leave(u, kSrcBeside);
    const int style = Qst_TileTextStyle(tile);
    if (int rc =
            Put(out, Fmt("%s<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n", Ind(a))))
        return rc;
    for (int r = 1; r <= info.rows; ++r) {
        if (int rc = Put(out, Fmt("%s<tr>\r\n", Ind(a + 1)))) return rc;
        // Number and text are written once and reach down over all answer rows by rowspan. Later
        // rows must hold answer cells only, or the table would shift to the right.
        if (r == 1) {
            if (int rc = Web_WriteQstNumCell30(w, out, tile, 1, style, info.rows, a)) return rc;
            if (int rc = Put(
                    out, Fmt("%s<td%s valign=\"top\">", Ind(a + 2),
                             info.rows > 1 ? Fmt(" rowspan=\"%d\"", int(info.rows)).c_str() : "")))
                return rc;
            if (int rc = WritePtc(w, out, style, QstText(&info))) return rc;
            if (Pending(u)) return Leave(u, kSrcBeside);
            if (int rc = Put(out, "</td>\r\n")) return rc;
        }
        if (int rc = Web_WriteAnsCells30(w, out, tile, &info, r, "", a + 2)) return rc;
        if (int rc = Put(out, Fmt("%s</tr>\r\n", Ind(a + 1)))) return rc;
    }
    if (int rc = Put(out, Fmt("%s</table>\r\n", Ind(a)))) return rc;
    return Leave(u, kSrcBeside);
}

// Goes over the grid three times: all rows to measure the label indents, the columns once to fill
// GRID30, and all rows again to write. The measuring must come first because the label column's
// cells depend on the widest indent of both kinds of row.
int Web_WriteGridTile30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int a) {
    if (int rc = TileEnter(w, out, ref, kSrcGrid)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!ref->grid) return Fail(u, kSrcGrid, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    const int count = Grid_TileColCount(ref);
    GRID30 g;
    g.cols.resize(size_t(std::max(count, 1)));
    g.item.assign(g.cols.size(), 0);
    g.special.assign(g.cols.size(), 0);
    g.style = Grid_TileBoxStyle(ref);

    // The widest row labels of heading rows and of item rows.
    int h = 0, e = 0;
    for (bool ok = Grid_TileRestartRows(ref); ok; ok = Grid_TileNextRow(ref, nullptr)) {
        const int left = Doc_PixelsToText(doc, Grid_TileRowLabelIndent(ref), 0);
        if (Grid_TileRowIsHeading(ref))
            h = std::max(h, left);
        else if (Grid_TileRowHasItem(ref))
            e = std::max(e, left);
    }
    if (Pending(u)) return Leave(u, kSrcGrid);
    // The measuring loop has run past the last row, so the cursor is set back to a row before the
    // columns are read.
    if (Grid_TileRestartRows(ref)) {
        int rc = EachCol(ref, [&](int c) -> int {
            if (c >= count) return 0;
            // The information is filled for the column the cursor stands on, and the reference
            // keeps it valid for the writing pass later.
            WEB_QINFO& q = g.cols[size_t(c)];
            if (WebQ_GetInfo30(w, ref, &q)) return 1;
            // Any item column with a label, an end label or labels above is enough to switch on
            // that head row for the whole grid.
            if (Grid_TileColHasItem(ref)) {
                g.item[size_t(c)] = 1;
                const char* label = Grid_TileColLabel(ref, 0, 1);
                if (label && *label && !Lang_IsNoTextMark(label)) g.colLabels = true;
                if (RatingAbove(q) &&
                    (!EndLabel(q.scale, 0).empty() || !EndLabel(q.scale, 1).empty() ||
                     !EndLabel(q.scale, 2).empty()))
                    g.endLabels = true;
                if (AboveStyle(q.labelStyle)) {
                    g.boxLabels = true;
                    // A place of 255 means that the box is absent, so the sum counts the special
                    // boxes present, 0 to 3.
                    const BOX_LAYOUT* b = ref->box;
                    if (b)
                        g.special[size_t(c)] =
                            (b->naPlace != 255) + (b->otherPlace != 255) + (b->noAnsPlace != 255);
                }
                return 0;
            }
            q.columns = 1;
            // Only the first blank column becomes the label column. Later ones stay a single blank
            // cell.
            if (Grid_TileColIsBlank(ref) && g.labelCol < 0) {
                g.labelCol = c;
                // h and e are the widest indents of heading and item rows. Where only headings are
                // indented, they get a number cell and item labels run over both cells.
                if (h > 0 && e <= 0) {
                    g.k = 1, g.w1 = h, g.headSpan = 1;
                } else if (h > 0 && h == e) {
                    g.k = 1, g.w1 = g.w2 = h, g.headSpan = g.itemSpan = 1;
                } else if (h > 0 && h < e) {
                    // Two different indents need three cells. With h = 20 and e = 50 the widths
                    // are 20 and 30: a heading's text starts after the first cell, an item's after
                    // both, at 20 + 30 = 50.
                    g.k = 2, g.w1 = h, g.w2 = e - h, g.headSpan = 1, g.itemSpan = 2;
                } else if (e > 0 && h > e) {
                    // The same split the other way round, with the heading text starting after
                    // both cells.
                    g.k = 2, g.w1 = e, g.w2 = h - e, g.headSpan = 2, g.itemSpan = 1;
                } else if (e > 0) {
                    g.k = 1, g.w1 = e, g.itemSpan = 1;
                }
                q.columns = int16_t(g.k + 1);
            }
            return 0;
        });
        if (rc || Pending(u)) return Leave(u, kSrcGrid);
    }
    // A bordered grid gives its border once (a second border attribute would
    // be ignored by browsers and refused by parsers).
    std::string s = Fmt("%s<table cellspacing=\"0\" cellpadding=\"%d\" border=\"%d\">\r\n", Ind(a),
                        g.style == GRID_STYLE_DIVIDERS ? 1 : 3, g.style == GRID_STYLE_FULL ? 1 : 0);
    if (int rc = Put(out, s)) return rc;
    for (bool ok = Grid_TileRestartRows(ref); ok; ok = Grid_TileNextRow(ref, nullptr)) {
        if (int rc = Put(out, Fmt("%s<tr>\r\n", Ind(a + 1)))) return rc;
        // A blank row is the grid's head; all other rows, headings included, go to ItemRow.
        const bool head = Grid_TileRowIsBlank(ref);
        if (int rc = head ? HeadRows(w, out, ref, g, a) : ItemRow(w, out, ref, g, a)) return rc;
        if (Pending(u)) return Leave(u, kSrcGrid);
        if (int rc = Put(out, Fmt("%s</tr>\r\n", Ind(a + 1)))) return rc;
    }
    if (int rc = Put(out, Fmt("%s</table>\r\n", Ind(a)))) return rc;
    return Leave(u, kSrcGrid);
}

// Writes the group that starts at *index and sets *index to its last tile, so the caller goes on
// with the tile after that. On an error *index stays as it was. Questions of the group found in
// forwarded are added to carried, and errName is only passed on for graphics.
int Web_WriteTiles30(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, int* index,
                     const uint8_t* forwarded, uint8_t* carried, char* errName) {
    if (int rc = Enter(w, kSrcTiles)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !list || !index || *index < 1 || *index > list->count || !carried || !errName)
        return Fail(u, kSrcTiles, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    const int t = *index;
    TILE_REF first = RefAt(list, t);
    // Raw HTML stands by itself, without spacing, marker or table. Leaving *index alone is right
    // here, as this tile is also the last one written.
    if (IsRawHtml(first)) {
        const char* text = first.graphic->text;
        return Put(out, "\r\n" + Web_RawHtml(text) + "\r\n");
    }
    const int above = Qst_TileGetSpaceAbove(&first);
    if (Pending(u)) return Leave(u, kSrcTiles);
    if (above >= 1)
        if (int rc = Put(out, Fmt("\r\n%s<img src=\"wxspacer.gif\" width=\"1\" height=\"%d\" "
                                  "alt=\"\">\r\n",
                                  Ind(1), Doc_PixelsToText(doc, above, 0))))
            return rc;
    // Takes in the following tiles for as long as each is marked as beside: from tile 4, with 5
    // and 6 beside and 7 not, z becomes 6. The loop condition keeps z + 1 within the list.
    int z = t;
    while (z < list->count) {
        TILE_REF next = RefAt(list, z + 1);
        if (!Tile_GetBeside(&next)) break;
        ++z;
    }
    const bool asp = Web30_IsAsp(w);
    const int digits = WebSet_QstDigits(w);
    // Lists all questions of the group before any tile is written. With 3 digits, questions 7 and
    // 12 give "Q007","Q012" for the ASP array, or Q007 Q012 with blanks for the comment form.
    std::string marks;
    for (int i = t; i <= z; ++i)
        EachQst(RefAt(list, i), [&](int q) {
            if (asp)
                marks += Fmt("%s\"Q%0*d\"", marks.empty() ? "" : ",", digits, q);
            else
                marks += Fmt("Q%0*d ", digits, q);
            if (Has(forwarded, q)) Add(carried, q);
        });
    if (Pending(u)) return Leave(u, kSrcTiles);
    // A group without questions, such as a single graphic, gets no marker.
    if (!marks.empty())
        if (int rc = Put(out, asp ? "\r\n<%= WX_ASP_AnsErr(oWexC, Array(" + marks + "))%>\r\n"
                                  : "\r\n<!-- _SERVER_SET_ANSERR " + marks + "-->\r\n"))
            return rc;
    const bool row = z > t;
    const int gapTw = Qstnr_BesideGap(doc);
    const int gapPx = Doc_PixelsToText(doc, gapTw, 0);
    if (row)
        if (int rc = Put(out, Fmt("\r\n%s<table cellspacing=\"0\" cellpadding=\"3\" "
                                  "border=\"0\">\r\n%s<tr>\r\n",
                                  Ind(1), Ind(1))))
            return rc;
    // Only the indentation of the markup: tiles inside the shared table are set deeper than a tile
    // standing alone.
    const int level = row ? 4 : 1;
    for (int i = t; i <= z; ++i) {
        TILE_REF ref = RefAt(list, i);
        if (row) {
            std::string width;
            // A tile of automatic width leaves its cell to the browser. For the others the gap is
            // taken off from the second tile on, since it gets a cell of its own: a tile from 3000
            // to 7200 with a gap of 200 leaves 4000.
            if (Tile_GetWidth(&ref) != TILE_AUTO) {
                TILE_POS pos{};
                Tile_GetPos(&ref, &pos);
                width = Fmt(" width=\"%d\"",
                            Doc_PixelsToText(doc, pos.right - pos.left - (i == t ? 0 : gapTw), 0));
            }
            if (int rc = Put(out, Fmt("%s<td%s>\r\n", Ind(2), width.c_str()))) return rc;
        }
        // A kind without a branch below writes nothing and is no error; in a row its cell is still
        // opened and closed.
        const int kind = Tile_GetKind(&ref);
        int rc = 0;
        if (kind == TILE_KIND_GRID)
            rc = Web_WriteGridTile30(w, out, &ref, level);
        else if (kind == TILE_KIND_INLINE)
            rc = Web_WriteGraphicTable(doc, out, &ref, level, errName, WebSet_AnsDigits(w));
        else if (IsQuestion(&ref) && Qst_AnsAreaIsRightOfText(&ref))
            rc = Web_WriteQstTileBeside30(w, out, &ref, level);
        else if (IsQuestion(&ref))
            rc = Web_WriteQstTile30(w, out, &ref, level);
        if (rc) return rc;
        if (Pending(u)) return Leave(u, kSrcTiles);
        if (row) {
            // The gap cell follows every tile except the last, so the row does not end in empty
            // space.
            const std::string close = i == z ? Fmt("%s</td>\r\n", Ind(2))
                                             : Fmt("%s</td>\r\n%s<td width=\"%d\">&nbsp;</td>\r\n",
                                                   Ind(2), Ind(2), gapPx);
            if (int rc = Put(out, close)) return rc;
        }
    }
    if (row)
        if (int rc = Put(out, Fmt("%s</tr>\r\n%s</table>\r\n", Ind(1), Ind(1)))) return rc;
    *index = z;
    return Leave(u, kSrcTiles);
}
