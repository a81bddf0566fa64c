/*
 * Turns the tiles of a page into HTML tables one group at a time, and builds the answer-error rows
 * and the answer summary. Web_WriteTiles31 finds where a group ends, then writes raw text, hidden
 * fields, or tables that the graphic, grid and question writers fill. It hands the group's last
 * tile back in *tile, so the caller's own increment lands on the next group. Text gathers in a
 * local string that has to be put out before another writer is called, because that writer adds to
 * the same output. Web_WriteAnswerSummary31 sets a mode bit in the settings and runs
 * Web_WriteTiles31 again over earlier pages.
 */
#include "webgen/web_pagetiles.h"

#include <cstring>
#include <string>

#include "project/docview.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "render/gfx_layout.h"
#include "tiles/tile_access.h"
#include "tiles/tile_blankq.h"
#include "webgen/web_escape.h"
#include "webgen/web_gfx.h"
#include "webgen/web_gridtile.h"
#include "webgen/web_pageint.h"
#include "webgen/web_qtile.h"

using namespace projutil;
using namespace webp;

namespace {

enum : uint16_t {
    kSrcTiles = 0xD1A5,
    kSrcSummary = 0xD212,
    kSrcErrRow = 0xD1BE,
    kSrcNextLine = 0xD1BE,
};

// Page-entry flag: the page is left out of the answer summary.
constexpr uint32_t kPageNoSummary = 1u << 13;

TILE_REF RefAt(TILE_LIST* list, int n) {
    TILE_REF r{};
    Tile_GetRef(list, &r, n, Qst_ProjectStore());
    return r;
}

// The null test on graphic has to stay ahead of Gfx_Kind and the flag test, since the flag is read
// through that pointer.
bool IsRawHtml(const TILE_REF& r) {
    return Tile_GetKind(&r) == TILE_KIND_INLINE && r.graphic && Gfx_Kind(r.graphic) == GFX_TEXT &&
           (r.graphic->flags & GFX_WEB_PLAIN);
}

bool IsAnsSummary(const TILE_REF& r) {
    const int kind = Tile_GetKind(&r);
    return (kind == TILE_KIND_INLINE || kind == TILE_KIND_RPT_GRAPHIC) && r.graphic &&
           Gfx_Kind(r.graphic) == GFX_ANS_SUMMARY;
}

bool IsQuestion(const TILE_REF& r) {
    const int kind = Tile_GetKind(&r);
    return kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES;
}

// The tile's width as a percent of the page's width between the side
// margins, less a gap (twips).
int WidthPercent(const WEB_SETTINGS* w, const TILE_REF& r, int gap) {
    TILE_POS pos{};
    Tile_GetPos(&r, &pos);
    // The side margin comes off twice, left and right: a page width of 700 with margins of 20
    // leaves 660.
    return Doc_WidthPercent(WebSet_Doc(w), pos.right - pos.left - gap, 0,
                            PageWidth(w) - 2 * SideMargin(w));
}

// Question 17 sets bit 1 of byte 2. A null set is accepted, as the answer summary passes none, and
// numbers outside 1 to 2007 are dropped so that the write stays inside the bit array.
void AddQst(uint8_t* set, int q) {
    if (set && q >= 1 && q < WEB_QST_SET_BITS) set[q / 8] |= uint8_t(1u << (q % 8));
}

// The questions a tile carries: every question of a grid in grid order, the
// question of a question tile, none for other tiles.
template <class F> void ForEachQst(const TILE_REF& r, F f) {
    if (Tile_GetKind(&r) == TILE_KIND_GRID) {
        // Grid_NextQst carries its place in pos and q from call to call, so both start at 0 and
        // the loop body must not change them. Without a grid record the loop ends before the first
        // call.
        for (int pos = 0, q = 0; r.gridRcd && Grid_NextQst(r.gridRcd, &pos, &q, 0);)
            f(q);
    } else if (IsQuestion(r)) {
        f(Tile_GetQstNum(&r));
    }
}

} // namespace

int Web_NextAnsTestLine(WEB_SETTINGS* w, const char* key, const char** pos) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (Refuse(u, kSrcNextLine)) return 0;
    if (!key || std::strncmp(key, "\r\n\"Q", 4) != 0) return Fail(u, kSrcNextLine, MVERR_RANGE), 0;
    if (!pos || !*pos) return 0;
    // The CR LF at the start of the key ties a match to the start of a line, so the first line of
    // the list needs a line break before it too.
    const char* k = std::strstr(*pos, key);
    if (!k) return 0;
    // The line ends at the next line break after its first 9 characters,
    // else with the text.
    const char* end = strnlen(k, 10) > 9 ? std::strstr(k + 9, "\r\n") : nullptr;
    if (!end) end = k + std::strlen(k);
    *pos = k + 2;
    // For the line "Q12T","No" between two line breaks, *pos ends up on the opening quote and the
    // length is 11. The line's own CR LF now lies behind *pos, so the next search cannot find the
    // same line again.
    return int(end - *pos);
}

int Web_WriteAnsErrRow31(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, int first, int last,
                         int span, int* perTile, uint8_t* qstSet, const char* ansTests) {
    // Cleared ahead of the entry test, so the caller reads 0 after a refusal as well.
    if (perTile) *perTile = 0;
    if (int rc = Enter(w, out, kSrcErrRow)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    const int n = last - first + 1;
    if (!list || n < 1 || first < 1 || last > list->count || (n == 1 && span < 1))
        return Fail(u, kSrcErrRow, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    const TILE_REF head = RefAt(list, first);
    const int h = TileSpaceAbovePx(doc, &head);
    const int gap = TileGapTwips(doc);
    // The cell between two tiles of a row.
    const std::string gapCell =
        n > 1 ? Fmt("\r\n%s<td width=\"%d\">&nbsp;</td>", Ind(3), Doc_PixelsToText(doc, gap, 0))
              : std::string();
    std::string s;

    // No server call is written in these two modes: the row is blank cells that keep the space,
    // and a space of 6 or less writes no row at all. This branch leaves qstSet untouched.
    if (WebSet_IsStatic(w) || WebSet_IsAnsSummary(w)) {
        if (h <= 6) return Leave(u, kSrcErrRow);
        const std::string one =
            span < 2 ? std::string("width=\"100%\"") : Fmt("colspan=\"%d\"", span);
        if (n > 1) {
            s = Fmt("%s<tr>", Ind(2));
            for (int i = first; i <= last; ++i)
                s += Fmt("%s\r\n%s<td height=\"%d\" width=\"%d%%\">&nbsp;</td>\r\n",
                         i > first ? gapCell.c_str() : "", Ind(3), h,
                         WidthPercent(w, RefAt(list, i), gap));
            s += Fmt("%s</tr>\r\n", Ind(2));
        } else {
            s = Fmt("%s<tr>\r\n%s<td %s height=\"%d\">&nbsp;</td>\r\n%s</tr>\r\n", Ind(2), Ind(3),
                    one.c_str(), h, Ind(2));
        }
        if (int rc = Put(out, s)) return rc;
        return Leave(u, kSrcErrRow);
    }

    // One call for every tile, outside any cell, when the space above is
    // small; otherwise a cell and a call per tile.
    const bool cells = h > 6;
    const char* const kArray = "Array(";
    size_t arrayAt = 0;
    int lines = 0;
    // Ends the call whose "Array(" starts at arrayAt. With test lines the last comma is dropped
    // and both brackets are closed. With none the text is cut back to arrayAt and Empty takes the
    // place of the array, so arrayAt must be right for the call being ended.
    auto endCall = [&] {
        if (lines) {
            s.pop_back();
            s += "))%>";
        } else {
            s.resize(arrayAt);
            s += "Empty)%>";
        }
        if (cells) s += "</td>";
    };
    // Every question tile has one: put together in place.
    s.reserve(256);
    // A single tile opens its cell and call here. Several tiles with cells get only the row start,
    // as the loop below opens a cell and a call for each.
    if (cells && n == 1) {
        s.assign(Ind(2)).append("<tr>\r\n").append(Ind(3)).append("<td ");
        if (span < 2)
            s.append("width=\"100%\"");
        else
            s.append(" colspan=\"").append(std::to_string(span)).append("\"");
        s.append(" height=\"").append(std::to_string(h)).append("\"><%= WX_AnsErr(False, 0, ");
        arrayAt = s.size();
        s.append(kArray);
    } else if (cells) {
        s.assign(Ind(2)).append("<tr>");
    } else {
        s.assign(Ind(2)).append("<%= WX_AnsErr(True, ");
        // Three tiles and the two gap cells between them make 2 * 3 - 1 = 5 columns. A single tile
        // uses the caller's span.
        s.append(std::to_string(n > 1 ? 2 * n - 1 : span)).append(", ");
        arrayAt = s.size();
        s.append(kArray);
    }
    // The line count goes back to 0 only where each tile has its own call. In the shared form it
    // runs on over the tiles, so one call receives the tests of them all.
    for (int i = first; i <= last; ++i) {
        const TILE_REF r = i == first ? head : RefAt(list, i);
        if (cells && n > 1) {
            s += Fmt("%s\r\n%s<td height=\"%d\" width=\"%d%%\"><%%= WX_AnsErr(False, 0, %s",
                     i > first ? gapCell.c_str() : "", Ind(3), h, WidthPercent(w, r, gap), kArray);
            // The text just added ends with "Array(", so its start is found by counting back from
            // the end.
            arrayAt = s.size() - std::strlen(kArray);
            lines = 0;
            if (perTile) *perTile = 1;
        }
        ForEachQst(r, [&](int q) {
            const std::string key = "\r\n\"" + webq::QRef(w, q);
            const char* pos = ansTests ? ansTests : "";
            // A question may have several lines in the list. Each pass moves pos to the line
            // found, and a length of 0 ends the loop, which is also what an empty list gives.
            while (int len = Web_NextAnsTestLine(w, key.c_str(), &pos)) {
                s.append(pos, size_t(len));
                s += ",";
                ++lines;
            }
            // The question joins the set even when it has no test line.
            AddQst(qstSet, q);
        });
        if ((cells && n > 1) || i == last) endCall();
    }
    s.append("\r\n");
    if (cells) s.append(Ind(2)).append("</tr>\r\n");
    // An error raised while the row was put together drops it before any of it reaches the output.
    if (Pending(u)) return Leave(u, kSrcErrRow);
    return Put(out, s);
}

int Web_WriteTiles31(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, int* tile, uint8_t* qstSet,
                     int* gridSets, int* scSets, const char* ansTests, char* errName) {
    if (int rc = Enter(w, out, kSrcTiles)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    const bool summary = WebSet_IsAnsSummary(w);
    if (!list || !errName || !tile || *tile < 1 || *tile > list->count ||
        (!WebSet_IsStatic(w) && !summary && (!qstSet || !ansTests)))
        return Fail(u, kSrcTiles, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    int gridLocal = 0, scLocal = 0;
    // Without the caller's counters, local ones starting at 0 serve this group alone, which is how
    // the answer summary calls it.
    if (!gridSets) gridSets = &gridLocal;
    if (!scSets) scSets = &scLocal;
    const int t = *tile;
    TILE_REF r = RefAt(list, t);
    // A raw tile is a group of one: *tile stays as it is, and neither the tile comment nor an
    // error row is written.
    if (IsRawHtml(r)) {
        const char* text = r.graphic->text;
        return Put(out, "\r\n" + Web_RawHtml(text) + "\r\n");
    }
    int e = t;
    bool invisible = Tile_IsBlankQuestion(&r);
    // If tiles 5 and 6 stand beside tile 4 and tile 7 does not, the loop leaves e at 6. The group
    // counts as invisible only while each of its tiles is a blank question, so one visible tile
    // sends the whole row to the table form.
    while (e < list->count) {
        TILE_REF next = RefAt(list, e + 1);
        if (!Tile_GetBeside(&next)) break;
        invisible = invisible && Tile_IsBlankQuestion(&next);
        ++e;
    }
    if (Pending(u)) return Leave(u, kSrcTiles);
    const char* prefix = summary ? "Answer Summary " : "";
    std::string s = t < e ? Fmt("\r\n<!-- %sTiles %d to %d:          -->\r\n\r\n", prefix, t, e)
                          : std::string("\r\n<!-- ") + prefix + "Tile " + std::to_string(t) +
                                ":                 -->\r\n\r\n";
    if (invisible) {
        // In summary mode the loop does not run and just the HTML comment goes out, so the
        // repeated page adds no hidden inputs.
        for (int i = t; i <= e && !summary; ++i) {
            const TILE_REF q = RefAt(list, i);
            WEB_QINFO info{};
            if (WebQ_GetInfo(w, &q, &info)) return Leave(u, kSrcTiles);
            const std::string names = Web_InputName(w, &info, 0, 0, 0, nullptr, nullptr);
            if (Pending(u)) return Leave(u, kSrcTiles);
            s += Fmt("%s<input %s type=\"hidden\"%s>\r\n", Ind(2), names.c_str(),
                     WebSet_IsStatic(w)
                         ? ""
                         : Fmt("<%%=WX_TextHidden(\"%s\")%%>", webq::QRef(w, info.qstNum).c_str())
                               .c_str());
            AddQst(qstSet, info.qstNum);
        }
        *tile = e;
        return Put(out, s);
    }
    const bool group = t < e;
    int perTile = 0;
    if (group) {
        s += Fmt("%s<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" width=\"100%%\">\r\n",
                 Ind(2));
        // The table start has to be out before the error row, which the next call writes itself.
        // Clearing s keeps the start from going out twice.
        if (int rc = Put(out, s)) return rc;
        s.clear();
        if (int rc = Web_WriteAnsErrRow31(w, out, list, t, e, 0, &perTile, qstSet, ansTests))
            return rc;
    }
    const int level = group ? 5 : 2;
    const int gap = TileGapTwips(doc);
    for (int i = t; i <= e; ++i) {
        TILE_REF ref = i == t ? r : RefAt(list, i);
        const int percent = WidthPercent(w, ref, i == t ? 0 : gap);
        if (group) {
            if (i == t) s += Fmt("%s<tr>\r\n", Ind(3));
            s +=
                Fmt("%s<td%s>\r\n", Ind(4), perTile ? "" : Fmt(" width=\"%d%%\"", percent).c_str());
        }
        if (int rc = Put(out, s)) return rc;
        s.clear();
        // Within a group the surrounding cell settles the width, so the inner table fills it with
        // 100 percent. A tile alone carries its own percent.
        if (int rc = Web_WriteTableOpen(doc, out, &ref, level, group ? 100 : percent)) return rc;
        const int kind = Tile_GetKind(&ref);
        // A group already has its error row at the top of the shared table, so its question
        // writers get 0 instead of a tile number and add none of their own.
        const int index = group ? 0 : i;
        int rc = 0;
        if (kind == TILE_KIND_INLINE)
            rc = Web_WriteGraphicRow(doc, out, &ref, !group, level, WebSet_AnsDigits(w));
        else if (kind == TILE_KIND_GRID)
            rc =
                Web_WriteGridTile31(w, out, &ref, level, gridSets, scSets, index, qstSet, ansTests);
        else if (IsQuestion(ref) && Qst_AnsAreaIsRightOfText(&ref))
            rc = Web_WriteQstTileBeside31(w, out, &ref, level, scSets, index, qstSet, ansTests);
        else if (IsQuestion(ref))
            rc = Web_WriteQstTile31(w, out, &ref, level, scSets, index, qstSet, ansTests);
        if (rc) return rc;
        if (Pending(u)) return Leave(u, kSrcTiles);
        if (kind != TILE_KIND_GRID) s.append(Ind(level)).append("</table>\r\n");
        if (group) {
            s += Fmt("%s</td>\r\n", Ind(4));
            if (i < e)
                s += perTile ? Fmt("%s<td>&nbsp;</td>\r\n", Ind(4))
                             : Fmt("%s<td width=\"%d\">&nbsp;</td>\r\n", Ind(4),
                                   Doc_PixelsToText(doc, gap, 0));
        }
    }
    if (group) s += Fmt("%s</tr>\r\n%s</table>\r\n", Ind(3), Ind(2));
    *tile = e;
    if (int rc = Put(out, s)) return rc;
    return Leave(u, kSrcTiles);
}

int Web_WriteAnswerSummary31(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, const TILE_REF* ref,
                             int page, char* errName) {
    if (int rc = Enter(w, out, kSrcSummary)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!list || !errName || !ref || !(ref->kindWord & TILE_REF_VALID) || page < 1 ||
        page > Pages(doc))
        return Fail(u, kSrcSummary, MVERR_RANGE);
    // Every path from here must reach the line that clears this bit, which is why the loop leaves
    // by break or continue and not by return. A return in between would leave the settings in
    // summary mode for whatever is written next.
    w->flagsD |= WEB_D_ANS_SUMMARY;
    int rc = 0;
    for (int n = 1; n <= page && !rc; ++n) {
        const PAGE_ENTRY* e = Doc_GetPage(doc, n);
        std::string s;
        if (n < page) {
            if (e && (e->flags & kPageNoSummary)) {
                rc = Put(out, Fmt("\r\n<!----------- Answer Summary of page %d was excluded "
                                  "-->\r\n",
                                  n));
                continue;
            }
            s = Fmt("\r\n<%% '------------ Answer Summary of page %d ------------\r\n\r\n"
                    "If WX_RespondentDidPage(%d) Then\r\n   %%>\r\n",
                    n, n);
        }
        s += Fmt("<p><hr size=\"1\" noshade color=\"%02X%02X%02X\" align=\"left\"></p>\r\n", 0, 0,
                 0);
        // The page that holds the summary gets the closing rule and no server If: on page 3, pages
        // 1 and 2 are repeated and a last rule follows.
        if ((rc = Put(out, s)) || n == page) break;
        const int first = e ? e->firstTile : 0, count = e ? e->tileCount : 0;
        // A page that opens with an answer summary is not repeated, and a missing page entry
        // counts as having no tiles. In both cases the If block is still closed below.
        if (count > 0 && !IsAnsSummary(RefAt(list, first)))
            for (int t = first; t < first + count && !rc; ++t)
                rc =
                    Web_WriteTiles31(w, out, list, &t, nullptr, nullptr, nullptr, nullptr, errName);
        if (!rc)
            rc = Put(out,
                     Fmt("\r\n<%% ' Ends Answer Summary of page %d:\r\n   End If   %%>\r\n", n));
    }
    w->flagsD &= ~WEB_D_ANS_SUMMARY;
    return rc ? rc : Leave(u, kSrcSummary);
}

bool Web_IsAnsSummaryTile(TILE_LIST* list, int n) {
    return IsAnsSummary(RefAt(list, n));
}
