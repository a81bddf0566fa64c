// Layout and painting of questionnaire tiles: the dispatch by tile kind and
// the question tile's text, answer area and dot leader.
#include "render/qst_tilelayout.h"

#include <algorithm>
#include <string>

#include "project/doc.h"
#include "project/docsettings.h"
#include "project/pagearr.h"
#include "project/websettings.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qtile_int.h"
#include "questionnaire/scale_list.h"
#include "render/gfx_draw.h"
#include "render/gfx_layout.h"
#include "render/grid_layout.h"
#include "render/grid_paint.h"
#include "render/render_util.h"
#include "render/scale_int.h"
#include "render/scale_layout.h"
#include "render/scale_paint.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_number.h"
#include "tiles/tile_text.h"
#include "tiles/txsty.h"
#include "util/paint_win.h"

namespace {

// Measures questionnaire tiles into stored rectangles and later draws them from those rectangles,
// choosing between grid, in-line graphic and question in that order. For a question tile, the
// answer area is measured first, because its width decides how much is left for the text. The text
// is then wrapped, and only then can the area be moved below it or beside it. The tile reference
// carries everything between the two passes: position, wrap block, answer rectangle, leader values
// and update flags. Layout clears the flags as a last step, so a run that stops on an error does
// not reach the clearing.
enum : uint16_t {
    kSrcTileLayout = 0x3DC0,
    kSrcTilePaint = 0x3DC1,
    kSrcLayoutQst = 0x0365,
    kSrcDrawQst = 0x0366,
};

// Twips, 1440 to the inch: a set tile width is cut to 28800, which is 20 inches, and a question
// tile starting further right than that is not drawn.
constexpr int kMaxWidth = 28800;
constexpr int kMinTextWidth = 120;
constexpr int kLeaderPiece = 250;
constexpr int kLeaderMax = 5000;

// Returns false so a caller can report and leave in one statement; functions returning int use it
// with the comma operator and 0.
bool Fail(uint16_t src, uint16_t code) {
    QErr_Report(src, code);
    return false;
}

// The common checks of the question tile's layout and drawing.
bool QstBegin(uint16_t src, const QST_RCD* q, const PRINTPAINT* p, const TILE_REF* ref,
              const DOCUMENT* doc) {
    // A nonzero entry result stops the work before any argument is looked at. After a true result
    // the callers use qhead, para and ans without testing them again.
    if (QErr_Enter(src)) return false;
    if (!q) return Fail(src, 0xD003);
    if (!p) return Fail(src, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->qhead || !ref->para || !ref->ans || !doc)
        return Fail(src, 0xD005);
    return true;
}

// The tile's own store wins over the project's. Scale numbers start at 1, so 0 means no scale. The
// result is null for a missing scale and for one that is not shown in the tile, and callers pass
// that null on to the scale code.
const SCALE_RCD* ScaleOf(const TILE_REF* ref, const QST_RCD* q) {
    QST_STORE* s = ref->store ? ref->store : Qst_ProjectStore();
    const SCALE_RCD* sc =
        s && s->scales && q->scale >= 1 ? Scale_GetRecord(s->scales, q->scale) : nullptr;
    return Scale_ShowsInTile(sc) ? sc : nullptr;
}

void SelectTextStyle(PRINTPAINT* p, int style) {
    TXSTY_PRINTPAINT tp(p);
    TxSty_SelectFontByIndex(rutil::Styles(), &tp, style);
}

bool IsWeb(const DOCUMENT* d) {
    return d && d->qstnr && d->qstnr->web;
}
bool IsPagedWeb(const DOCUMENT* d) {
    return IsWeb(d) && Web_IsPagedMode(Web_SurveyMode(d->qstnr->web));
}

// A dot leader leads to an area right of the text when dot fill is in force
// (a tile of an older file without a dot-fill mode has none).
bool WantsDotLeader(const TILE_REF* ref, const DOCUMENT* doc) {
    if (!Qst_AnsAreaIsRightOfText(ref) || ((ref->qhead->flags2 >> 5) & 3) == 0) return false;
    return Qst_TileDotFill(ref, doc) != 0;
}

// Shifts all four edges, so the size stays. Callers pass the target minus the current edge to
// place a rectangle absolutely.
void MoveRect(TILE_RECT* r, int dx, int dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

// An in-line graphic measured at its width; its contents from 0.
void LayoutInline(uint16_t src, TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc) {
    TILE_QHEAD& h = ref->inl->head;
    // An automatic width falls back to the width the tile occupies now.
    const int width = h.width != TILE_AUTO ? h.width : h.pos.right - h.pos.left;
    POINT size{0, 0};
    Tile_CalcGraphicSize(ref, p, width, &size, doc->owner);
    // On a measuring error the old rectangle and the pending flags stay as they were.
    if (QErr_Exit(src)) return;
    h.contents = TILE_RECT{0, 0, size.x, size.y};
    // The top left corner stays fixed and the tile takes exactly the measured size, even where
    // that differs from the width asked for.
    Tile_SetPos(ref, h.pos.page, h.pos.left, h.pos.top, h.pos.left + size.x, h.pos.top + size.y);
    Tile_SetUpdFlags(ref, 0, 0);
    if (doc->owner >= 1) Tile_CalcSmallFlags(ref, doc->owner);
    QErr_Exit(src);
}

} // namespace

void Qst_TileLayout(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc) {
    const uint16_t src = kSrcTileLayout;
    if (!QTile_Enter(src, ref)) return;
    if (!painter) return QErr_Report(src, 0xD001);
    if (!doc || !(ref->kindWord & TILE_REF_VALID)) return QErr_Report(src, 0xD005);
    // Without a pending update the earlier layout still holds and nothing is measured.
    if (!Tile_GetUpdFlags(ref)) return void(QErr_Exit(src));
    if (ref->grid) {
        Grid_TileLayout(ref, painter, doc);
    } else if (ref->inl) {
        LayoutInline(src, ref, painter, doc);
    } else if (ref->qst || ref->qstBoxes) {
        QST_STORE* s = ref->store ? ref->store : Qst_ProjectStore();
        const int q = Tile_GetQstNum(ref);
        // A question number outside the store gives a null record, which the question layout then
        // reports as 0xD003.
        const QST_RCD* rcd = s && q >= 1 && q <= s->count ? Qst_Get(s, q) : nullptr;
        Qst_LayoutQstTile(rcd, painter, ref, doc);
    } else {
        QErr_Report(src, 0xD005);
    }
    QErr_Exit(src);
}

int Qst_TilePaint(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int extra) {
    const uint16_t src = kSrcTilePaint;
    if (!QTile_Enter(src, ref)) return 0;
    if (!painter) return Fail(src, 0xD001), 0;
    if (!doc || !(ref->kindWord & TILE_REF_VALID)) return Fail(src, 0xD005), 0;
    // The rectangles of a tile with a pending update may be out of date, so it is refused here
    // before any branch reads them.
    if (Tile_GetUpdFlags(ref)) return Fail(src, 0xD011), 0;
    int rc = 0;
    if (ref->grid) {
        rc = Grid_TilePaint(ref, painter, doc, extra);
    } else if (ref->inl) {
        TILE_QHEAD& h = ref->inl->head;
        TILE_GRAPHIC* g = &ref->inl->graphic;
        // A text with variables is laid out for the page it is painted on.
        if (Gfx_Kind(g) == GFX_TEXT && g->text && rutil::Util()->HasVariables(g->text, 0)) {
            POINT size{0, 0};
            const int width = h.width != TILE_AUTO ? h.width : h.pos.right - h.pos.left;
            // The size is not used: position and contents keep the values from layout, and only
            // the graphic is measured again at the same width.
            Tile_CalcGraphicSize(ref, painter, width, &size, doc->owner);
            if (QErr_Exit(src)) return 0;
        }
        Paint_DrawGraphicAt(g, painter, h.pos.left + h.contents.left, h.pos.top + h.contents.top,
                            doc->owner, ref);
    } else if (ref->qst || ref->qstBoxes) {
        QST_STORE* s = ref->store ? ref->store : Qst_ProjectStore();
        const int q = Tile_GetQstNum(ref);
        const QST_RCD* rcd = s && q >= 1 && q <= s->count ? Qst_Get(s, q) : nullptr;
        rc = Qst_DrawQstTile(rcd, painter, ref, doc, extra);
    } else {
        QErr_Report(src, 0xD005);
    }
    QErr_Exit(src);
    return rc;
}

int Qst_DotLeaderWidth(PRINTPAINT* painter) {
    // A negative length becomes 0, so the layout's test for a positive unit also guards its
    // division.
    return painter ? std::max(0, painter->TextLineLen(" .")) : 0;
}

void Qst_DrawDotLeader(PRINTPAINT* painter, int x, int y, int count) {
    if (!painter || count <= 0 || count >= kLeaderMax) return;
    std::string piece;
    for (int left = count; left > 0;) {
        const int n = std::min(left, kLeaderPiece);
        left -= n;
        piece.clear();
        for (int i = 1; i < n; ++i)
            piece += " .";
        if (piece.empty()) continue;
        painter->TextOutA(piece.c_str(), POINT{x, y}, 0);
        // The measured length of the piece just drawn gives the start of the next one, so the
        // pieces join without a gap.
        x += std::max(0, painter->TextLineLen(piece.c_str()));
    }
}

void Qst_LayoutQstTile(const QST_RCD* question, PRINTPAINT* p, TILE_REF* ref, const DOCUMENT* doc) {
    const uint16_t src = kSrcLayoutQst;
    if (!QstBegin(src, question, p, ref, doc)) return;
    if (!Tile_GetUpdFlags(ref)) return;
    const bool right = Qst_AnsAreaIsRightOfText(ref) != 0;
    const int layout = Qst_AnsAreaLayout(ref);
    TILE_POS* pos = Tile_GetPosPtr(ref);
    if (QErr_Exit(src) || !pos) return;
    int set = Tile_GetWidth(ref);
    if (set != TILE_AUTO && set > kMaxWidth) {
        set = kMaxWidth;
        Tile_SetWidth(ref, set);
    }
    // w is the working width. It can grow below for the text or the answer area, and the tile's
    // right edge follows it.
    int w = set != TILE_AUTO ? set : pos->right - pos->left;
    if (set != TILE_AUTO) pos->right = pos->left + set;
    ANS_AREA* a = ref->ans;
    QTEXT_PARA* para = ref->para;
    const int docNum = doc->owner;

    // Outside web documents such a tile collapses to zero height but keeps its width; drawing then
    // returns early because bottom equals top. A web document goes through the full layout.
    if (layout == ENTRY_NO_VISIBLE && !IsWeb(doc)) {
        const RECT none{0, 0, 0, 0};
        Qst_TileSetTextRect(ref, &none);
        Qst_AnsAreaSetRect(ref, &none);
        pos->bottom = pos->top;
        Tile_SetUpdFlags(ref, 0, 0);
        if (docNum >= 1) Tile_CalcSmallFlags(ref, docNum);
        QErr_Exit(src);
        return;
    }

    SelectTextStyle(p, para->textStyle);
    const char* text = docNum >= 1 ? Tile_GetShownText(ref, p, 0, docNum) : nullptr;
    if (!text) text = Qst_GetText(question, doc->language, 1);
    if (QErr_Exit(src)) return;
    // A no-text mark counts as empty text: it gets no lines and does not force a minimum text
    // width.
    const std::string shown = text && !Lang_IsNoTextMark(text) ? text : "";

    const int indent = std::max<int>(0, a->calcIndent);
    int ofs = 0, gap = 0;
    Scale_LayoutAnsArea(ScaleOf(ref, question), p, ref, doc, std::max(0, w - indent), &ofs, &gap,
                        nullptr);
    if (QErr_Exit(src)) return;
    const int ansW = a->ansWidth;
    const int32_t ansH = a->ansHeight;
    // Below the text, a set area size replaces the distance the scale layout proposed; a negative
    // one counts as 0.
    if (!right && a->areaSize != TILE_AUTO) ofs = std::max<int>(0, a->areaSize);

    // Selected again so the text is measured in its own style, whatever font the answer area's
    // layout left in the painter.
    SelectTextStyle(p, para->textStyle);
    int textW = w;
    if (right) {
        textW = w - ansW - gap;
        // The tile widens rather than squeezing the text. With w 1000, an answer width of 900 and
        // a gap of 50, only 50 is left, so the text gets 120 and w becomes 1070. Empty text needs
        // no room.
        if (textW < kMinTextWidth && !shown.empty()) {
            textW = kMinTextWidth;
            w = ansW + gap + kMinTextWidth;
        }
    }
    TEXTWRAP* wrap = Qst_TileTextWrap(ref);
    para->cache20 = nullptr;
    POINT extent{0, 0};
    const int step = Fmt_MeasureStep();
    const int align = Qst_TileTextAlign(ref);
    for (;;) {
        const int failed = p->TextWrap(shown.c_str(), &wrap, &extent, std::max(textW, 1), align,
                                       para->calcLeftIndent, para->calcFirstIndent,
                                       para->calcRightIndent, nullptr, nullptr, nullptr);
        // Empty text ends the loop at once, and the width limit ends it for text that never fits.
        if (ScErr_Pending() || !failed || shown.empty() || textW >= 32767 - step) break;
        // A word never fails the layout: the text widens until it fits.
        textW += step;
        // The tile grows by the same step, which keeps the room reserved for the answer area and
        // gap.
        w += step;
    }
    // Wrapping works through the address of wrap and may change the pointer, so the tile gets the
    // final one before the error check can return.
    Qst_TileSetTextWrap(ref, wrap);
    if (QErr_Exit(src)) return;
    const int lines = wrap ? wrap->count : 0;
    const int lh = p->lineHeight;
    const RECT textRect{0, 0, textW, lines * lh};
    Qst_TileSetTextRect(ref, &textRect);
    Tile_SetQHeadLayoutFlag(ref, 1);
    // Clears the leader of an earlier layout; it is set again only if one is wanted and fits.
    Tile_SetTextParaValA(ref, 0);
    Tile_SetTextParaValB(ref, 0);
    if (QErr_Exit(src)) return;

    TILE_RECT& ar = a->rect;
    if (right) {
        w = std::max(w, int(textRect.right) + gap + ansW);
        // Puts the area flush with the tile's right edge. Some entry layouts below replace or
        // adjust this.
        MoveRect(&ar, w - ansW - ar.left, 0);
        pos->right = pos->left + w;
        // Where the text's last line ends.
        int c = std::max<int>(0, para->calcLeftIndent);
        if (lines >= 1) {
            c += wrap->lines[lines - 1].width;
            // The first-line indent counts only when the last line is also the first.
            if (lines == 1 && para->calcFirstIndent != TILE_AUTO) c += para->calcFirstIndent;
        }
        switch (layout) {
        case ENTRY_LINE_TO_MARGIN:
        case ENTRY_TICK_BOX: {
            // The area starts half a digit after the text and runs to the tile's right edge. With
            // w 6000, c 2000 and a digit 120 wide, x is 2060 and the area is 3940 wide. Its bottom
            // lies on the text's bottom, or one line spacing down if the text is lower than that.
            const int x = c + std::max(0, p->TextLineLen("0")) / 2;
            const int bottom = std::max<int>(scl::LineSpacing(doc), textRect.bottom);
            const int areaW = std::max(0, w - x);
            ar = TILE_RECT{x, bottom - ansH, w, bottom};
            Tile_SetAnsWidth(ref, areaW);
            if (layout == ENTRY_LINE_TO_MARGIN) {
                Qst_SetAnsBoxRect(ref, 1, 0, 0, areaW, ansH);
            } else {
                const int pitch = scl::CellPitch(doc);
                const int n = Qst_TickCellCount(ref, areaW, doc);
                // Cell rectangles count from the area's own left edge, not the tile's, and are
                // numbered from 1.
                for (int i = 0; i < n; ++i)
                    Qst_SetAnsBoxRect(ref, i + 1, i * pitch, 0, (i + 1) * pitch, ansH);
            }
            break;
        }
        case ENTRY_SHORT_LINE:
        case ENTRY_WRITE_IN:
            if (!IsPagedWeb(doc) && Qst_AnsAreaEntryWidth(ref) == TILE_AUTO && ansW > 0) {
                // The line grows by whole multiples of its measured width. With w 6000, c 1000, a
                // gap of 200 and a width of 1500, 4800 holds 3 units, so the area is 4500 wide and
                // starts at 1500. At least one unit is kept when there is too little room.
                const int units = std::max(1, (w - c - gap) / ansW);
                const int areaW = units * ansW;
                ar.left = w - areaW;
                ar.right = w;
                Tile_SetAnsWidth(ref, areaW);
                Qst_SetAnsBoxRect(ref, 1, 0, 0, areaW, ansH);
            }
            break;
        case ENTRY_LIST:
        case ENTRY_PULLDOWN:
            // Lines the area up with the bottom of longer text; a taller area is not moved up.
            if (textRect.bottom > ar.bottom) MoveRect(&ar, 0, textRect.bottom - ar.bottom);
            break;
        default:
            break;
        }
        if (QErr_Exit(src)) return;
        if (WantsDotLeader(ref, doc)) {
            const int unit = Qst_DotLeaderWidth(p);
            // Whole units between the end of the text and the gap before the area. With the area
            // at 4000, c 1000, a gap of 100 and a unit of 80, 2900 gives 36 units starting at
            // 1020. The remainder of 20 falls next to the text, so the leader ends exactly at the
            // gap.
            const int n = unit > 0 ? (ar.left - c - gap) / unit : 0;
            if (n > 1) {
                Tile_SetTextParaValA(ref, ar.left - n * unit - gap);
                Tile_SetTextParaValB(ref, n);
            }
        }
    } else {
        // Text 480 high with a distance of 120 puts the area's top at 600; an area wider than the
        // tile widens it.
        MoveRect(&ar, indent - ar.left, textRect.bottom + ofs - ar.top);
        w = std::max<int>(w, ar.right);
        pos->right = pos->left + w;
    }
    if (QErr_Exit(src)) return;
    // The tile holds its text and its answer area.
    const bool hasAns = ar.right > ar.left || ar.bottom > ar.top;
    // An empty answer rectangle is ignored, so its position cannot stretch the tile.
    pos->bottom = pos->top + (hasAns ? std::max<int>(ar.bottom, textRect.bottom) : textRect.bottom);
    // A set width is raised to what the contents needed, while an automatic width stays automatic.
    if (set != TILE_AUTO && set < pos->right - pos->left)
        Tile_SetWidth(ref, pos->right - pos->left);
    Tile_SetUpdFlags(ref, 0, 0);
    if (docNum >= 1) Tile_CalcSmallFlags(ref, docNum);
    QErr_Exit(src);
}

int Qst_DrawQstTile(const QST_RCD* question, PRINTPAINT* p, TILE_REF* ref, const DOCUMENT* doc,
                    int extra) {
    const uint16_t src = kSrcDrawQst;
    if (!QstBegin(src, question, p, ref, doc)) return 0;
    if (Tile_GetUpdFlags(ref)) return Fail(src, 0xF200), 0;
    const TILE_POS& pos = ref->qhead->pos;
    if (pos.bottom <= pos.top || pos.left > kMaxWidth) return 0;
    const bool screen = p->kind == 1 && p->hdc;
    if (screen) {
        TILE_RECT view{};
        Doc_PageRectToView(doc, &view, pos.page >= 1 ? pos.page : p->page, pos.left, pos.top,
                           pos.right, pos.bottom);
        // The clip is one xDiv or yDiv larger than the tile on every side. It stays in the device
        // context, so no path may return between here and the reset at the end.
        const RECT clip{view.left - doc->xDiv, view.top - doc->yDiv, view.right + doc->xDiv,
                        view.bottom + doc->yDiv};
        MvGdi_SetClipRect(p->hdc, &clip);
    }
    QTEXT_PARA* para = ref->para;
    SelectTextStyle(p, para->textStyle);
    const int lh = TxSty_GetLineHeight(rutil::Styles(), para->textStyle);
    const char* text = static_cast<const char*>(para->cache24);
    if (!text) text = Qst_GetText(question, doc->language, 1);
    const RECT tr = Qst_TileTextRect(ref);
    TEXTWRAP* wrap = Qst_TileTextWrap(ref);
    // Text is drawn only with a wrap block that has lines, using the same alignment and indents it
    // was measured with.
    if (text && !Lang_IsNoTextMark(text) && wrap && wrap->count > 0 && tr.right > tr.left)
        p->TextOutA(text, wrap, POINT{pos.left + tr.left, pos.top + tr.top}, tr.right - tr.left,
                    Qst_TileTextAlign(ref), para->calcLeftIndent, para->calcFirstIndent,
                    para->calcRightIndent);
    if (Qst_AnsAreaIsRightOfText(ref) && para->layoutB > 0) {
        SelectTextStyle(p, para->textStyle);
        const int lines = wrap ? wrap->count : 1;
        // The leader sits on the last line: with 3 lines of 240 it starts 480 below the text's
        // top. Without lines it sits on the first.
        Qst_DrawDotLeader(p, pos.left + tr.left + para->layoutA,
                          pos.top + tr.top + (std::max(lines, 1) - 1) * lh, para->layoutB);
    }
    // An error from the text or leader skips the answer area but still reaches the clip reset.
    if (!QErr_Exit(src))
        Scale_PaintAnsArea(ScaleOf(ref, question), p, ref, doc, extra, 0, 0, nullptr);
    if (screen) MvGdi_SetClipRect(p->hdc, nullptr);
    QErr_Exit(src);
    return 0;
}
