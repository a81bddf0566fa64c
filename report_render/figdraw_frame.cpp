// The frame of a figure's three passes: title, caption, body and note
// placed down the pages and page columns from where pagination put the
// figure, drawn on the page being painted, and written as one HTML table.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/pagearr.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/project.h"
#include "render/gfx_draw.h"
#include "render/qstnr_flow.h"
#include "render/rpt_flow.h"
#include "report/fig_items.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figdraw_note.h"
#include "report/figure.h"
#include "report/fillset.h"
#include "report/rpton.h"
#include "report_render/fig_web.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_text.h"
#include "report_render/rpt_table.h"
#include "answers/ans_access.h"
#include "appstate/intl.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_number.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_text.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "webgen/web_html.h"
#include "webgen/web_out.h"

using namespace projutil;

namespace {

// Each entry point passes its own code to Refuse, Fail, Report and Leave, so an error raised here
// carries the pass it came from.
constexpr uint16_t kSrcLayout = 0x62AE;
constexpr uint16_t kSrcPaint = 0x62AF;
constexpr uint16_t kSrcFit = 0x62B3;
constexpr uint16_t kSrcHtml = 0x6DAC;

// Lengths are in twips, 1440 to the inch: the problem box is 1.5 inches high and at least 2 inches
// wide, and the gap under a body is a ninth of an inch.
constexpr int kBodyGap = 160;
constexpr int kUnderGap = 20;
constexpr int kProblemHeight = 2160;
constexpr int kProblemWidth = 2880;
// A figure widened past 20 inches stops with problem 63.
constexpr int kWidestFigure = 28800;
// Layout and paint both build the note into a buffer of this size, so a long note is cut alike in
// both and the kept wrap still matches the text drawn.
constexpr int kNoteSize = 1000;
constexpr int kProblemMoreWide = 63;
constexpr int kNoteProblem = 50;

// The layout flags hold the start column in bits 0-2, the end column in bits 3-5, the split mark
// in bit 6 and the page-top mark in bit 7. 0x51, for example, is start column 1, end column 2,
// split.
constexpr uint32_t kSplitBit = 1u << 6;

MORVELL_UTIL* Util() {
    return Proj_Get()->util ? Proj_Get()->util : MORVELL_UTIL::Registered();
}

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

// Text style n; a style the project does not hold gives way to the
// figures' built-in style (4, "Report Figure"), or else to the list's
// header style, so that a figure is always measured and drawn in a font.
const TXSTY_RCD* Style(int n) {
    const auto* l = static_cast<const TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    const TXSTY_RCD* s = TxSty_GetRcd(l, n);
    if (!s) s = TxSty_GetRcd(l, 4);
    return s ? s : TxSty_GetRcd(l, -2);
}

// Selects text style n (nothing when the project has no text styles) and
// gives the painter's line height.
int Select(PRINTPAINT* pp, int n) {
    if (const TXSTY_RCD* s = Style(n)) {
        TXSTY_PRINTPAINT tp(pp);
        TxSty_SelectFont(s, &tp);
    }
    return pp->lineHeight;
}

int TopMargin(const DOCUMENT* d) {
    return d->margin[2];
}

// The least amount a figure grows by when a pass asks for more width without saying how much: 45
// twips is 1/32 inch, 57 is about a millimetre.
int WidthStep() {
    const DOC_LIST* l = Docs();
    return l && (l->intl.numberWord & INTL_INCHES) ? 45 : 57;
}

// The entry points test this before they read rhead->layouts; past it the layout record is used
// without further null checks.
bool ValidRef(const TILE_REF& r) {
    return (r.kindWord & TILE_REF_VALID) && r.rhead && r.rhead->layouts;
}

int StartColumn(const FIG_LAYOUT* L) {
    return int(L->flags & 7);
}
int EndColumn(const FIG_LAYOUT* L) {
    return int((L->flags >> 3) & 7);
}
// Only three bits are kept, so column numbers must stay within 0 to 7; the start column and the
// other flags are left as they were.
void SetEndColumn(FIG_LAYOUT* L, int c) {
    L->flags = (L->flags & ~(7u << 3)) | (uint32_t(c & 7) << 3);
}
void SetSplit(FIG_LAYOUT* L, bool on) {
    L->flags = on ? L->flags | kSplitBit : L->flags & ~kSplitBit;
}

// A wrap with lines passes to the layout record; an empty one is freed.
void Keep(MORVELL_UTIL* u, TILE_REF* r, TEXTWRAP** wrap, void (*set)(TILE_REF*, TEXTWRAP*)) {
    // The local pointer is cleared before the hand-over, so the destructor of LAYOUT_PASS cannot
    // free a wrap that the layout record now holds.
    TEXTWRAP* w = *wrap;
    *wrap = nullptr;
    if (w && w->count < 1) w = FreeBlk(u, w);
    set(r, w);
}

// The text shown for a title or caption: the built one, else the figure's.
const char* Shown(const void* built, const char* own) {
    // An empty built text counts as none. Layout, paint and HTML all choose through here; paint
    // depends on it because the kept wrap was measured on the chosen string.
    const char* b = static_cast<const char*>(built);
    return b && *b ? b : own;
}

// The report-on record whose weights decide the count decimals: none while
// it is being prepared.
const REPORT_ON* ReportOn(const DOCUMENT* d) {
    const auto* r = d->rpt ? static_cast<const REPORT_ON*>(d->rpt->reportOn) : nullptr;
    return r && !(r->flags & RPTON_PREPARING) ? r : nullptr;
}

// One layout pass over a figure tile.
struct LAYOUT_PASS {
    // The pass borrows everything it points to except the three wraps, which are its own until
    // Keep hands them on.
    MORVELL_UTIL* u;
    FIGURE* fig;
    PRINTPAINT* pp;
    DOCUMENT* doc;
    TILE_REF r;
    FIG_LAYOUT* L;
    int docNum, columns;
    // Top of the title in page coordinates, below the space above the figure. Run sets it before
    // the first Restart, and both Restart and Offset rely on it.
    int y0 = 0;
    // With this set, a title or caption that breaks to the next page or column is accepted there;
    // otherwise the break ends the pass with *moved set.
    bool pageTop = false;
    TEXTWRAP* titleWrap = nullptr;
    TEXTWRAP* captionWrap = nullptr;
    TEXTWRAP* noteWrap = nullptr;

    // Covers the early returns of Run, where a wrap has been made but not yet handed to the layout
    // record.
    ~LAYOUT_PASS() {
        titleWrap = FreeBlk(u, titleWrap);
        captionWrap = FreeBlk(u, captionWrap);
        noteWrap = FreeBlk(u, noteWrap);
    }

    // A nonzero result means the block went to the next column or page, and the end page, end
    // column and endBottom have already changed.
    int Fit(int h, int b, int c) { return FigDraw_FitBlock(fig, doc, &r, columns, h, b, c); }
    // The offset of y on the current end page and column: from the figure's
    // top on its start page and column, else from the top margin.
    int Offset(int y) const {
        // With y0 at 3000 and a top margin of 1440, y = 3500 gives 500 in the start column but
        // 2060 in a later one. FigDraw_PlacePoint adds the same base back when painting.
        const bool start = L->endPage == L->startPage && EndColumn(L) == StartColumn(L);
        return y - (start ? y0 : TopMargin(doc));
    }
    uint32_t PlaceHere(int offset) const { return FigPlace_Make(L->endPage, EndColumn(L), offset); }
    // Puts the end of the figure back at its top, so that a wider attempt inherits no position,
    // problem or note code from the narrower one it replaces.
    void Restart() {
        L->endBottom = y0;
        L->endPage = int16_t(L->startPage);
        SetEndColumn(L, StartColumn(L));
        SetSplit(L, false);
        L->problem = 0;
        L->bodyPlace = L->notePlace = L->captionPlace = 0;
        Fig_ClearNoteCodes(&r);
    }

    // When *moved is set the pass stops before the tile's update flags are cleared, so the next
    // FigDraw_Layout call lays the figure out again.
    int Run(int* moved);
};

int LAYOUT_PASS::Run(int* moved) {
    FIG_TILE* t = r.rhead;
    // Preparation and geometry.
    const int setWidth = Tile_GetWidth(&r);
    // A set width undoes widening from an earlier pass, while an automatic one starts from the
    // width last kept in the record.
    if (setWidth != TILE_AUTO) L->width = int16_t(setWidth);
    SetSplit(L, false);
    if (fig->ownBanner)
        fig->ownBanner->flags =
            (fig->ownBanner->flags & ~(1u << 10)) | ((fig->flags & FIG_XTAB) ? 1u << 10 : 0u);
    pageTop = (L->flags & (1u << 7)) != 0;
    // FigDraw_GetFrame repeats this inset and gutter arithmetic and must agree with it. A width of
    // 6000 leaves 5940 for text with the default inset of 20 and gutter of 40, and 5260 with an
    // inset of 720 and gutter of 20.
    const int inset = t->indent != TILE_AUTO ? t->indent : Tile_GetBeside(&r) ? 720 : 20;
    L->indentLeft = inset;
    const int gutter = inset <= 20 ? 40 : 20;
    int W = L->width - gutter - inset;
    // The text width of the figure grown to the page's right margin.
    const int titleRoom = doc->paperWidth - doc->margin[1] - L->startX - gutter - inset;
    const int topGap = Fig_SpaceAbove(&r);
    L->indentTop = topGap;
    y0 = L->startY + topGap;
    if (Pending(u)) return Leave(u, kSrcLayout);

    // The shown texts, each measured in its own style. The caption comes
    // last so that the indents the tile engine leaves are the caption's.
    Select(pp, t->titleStyle);
    const char* title = Shown(Tile_GetShownText(&r, pp, 1, docNum), fig->title);
    Select(pp, t->captionStyle);
    const char* caption = Shown(Tile_GetShownText(&r, pp, 0, docNum), fig->caption);
    if (Pending(u)) return Leave(u, kSrcLayout);
    const uint32_t rptFlags = doc->rpt ? doc->rpt->flags : 0;
    // Either of these report flags suppresses the caption: it is never wrapped, its height stays 0
    // and it takes no room.
    const bool showCaption = caption && *caption && !(rptFlags & 0x50);
    const bool captionAbove = Fig_GetCaptionBit14(&r) != 0;
    const int justify = Fig_GetCaptionBits15(&r);

    // Ht and Hc are the title and caption heights, M a problem number, F the request for more
    // width, and C the gap due before the next block. S, R0, P0 and K0 remember where the body
    // begins, for the problem box.
    int Ht = 0, Hc = 0, M = 0, F = 0, C = 0, S = 0, R0 = 0, P0 = 0, K0 = 0;
    // Widening is announced to the text code at the end of each failed attempt; this switches it
    // off on every way out, the early returns included.
    struct EndWidening {
        ~EndWidening() { FigDraw_TextWidening(nullptr); }
    } endWidening;
    // Each turn tries one width from the top of the figure. It ends when everything fits or a
    // problem is found; otherwise the figure is widened and measured afresh.
    for (;;) {
        Restart();
        F = 0;
        Ht = Hc = 0;
        POINT ext{0, 0};
        if (title && *title) {
            Select(pp, t->titleStyle);
            F = pp->TextWrap(title, &titleWrap, &ext, W, 1, 0, 0, 0, nullptr, nullptr, nullptr);
            Ht = ext.y;
            // The figure grows for a word of its title no wider than the
            // page allows; a wider one breaks where the width ends (the
            // lines are centred as they are painted).
            if (F && !Pending(u) && W + WidthStep() > titleRoom) {
                // Reached when one more step would pass the right margin: with W 5940, a step of
                // 45 and room for 5960, 5985 is too much. The height is taken from the new wrap's
                // lines, since ext belongs to the failed one.
                F = RptTbl_WrapBreakingWords(pp, title, W, &titleWrap);
                Ht = titleWrap ? titleWrap->count * pp->lineHeight : 0;
            }
        }
        // Skipped when the title already asks for more width, because this attempt will be thrown
        // away.
        if (showCaption && F == 0) {
            Select(pp, t->captionStyle);
            F = pp->TextWrap(caption, &captionWrap, &ext, W, justify, L->leftIndent1,
                             L->firstIndent1, 0, nullptr, nullptr, nullptr);
            Hc = ext.y;
        }
        if (Pending(u)) return Leave(u, kSrcLayout);
        C = 0;
        if (F == 0) {
            if (Ht >= 1) {
                // A break here means that not even the title fits where pagination put the figure,
                // so the caller is told to move it. At a page top the break is accepted instead.
                if (Fit(Ht, 0, 0) && !pageTop) return *moved = 1, Leave(u, kSrcLayout);
                C = Select(pp, t->titleStyle);
            }
            if (Hc > 0 && captionAbove) {
                // The place is taken before Fit, which moves endBottom from the top of the block
                // to its bottom.
                L->captionPlace = PlaceHere(Offset(L->endBottom + C));
                if (Fit(Hc, 0, C) && !pageTop) return *moved = 1, Leave(u, kSrcLayout);
                C = Select(pp, t->captionStyle);
            }
        }
        // The body starts under the title and a caption above.
        S = L->endBottom + C;
        // The body layout moves the end position as it places pieces, so its starting offset, page
        // and column are saved now.
        R0 = Offset(L->endBottom);
        P0 = L->endPage;
        K0 = EndColumn(L);
        L->endBottom += C;
        L->bodyPlace = PlaceHere(Offset(L->endBottom));

        const int nonWhole = FigDraw_NeedsCountDecimal(fig, ReportOn(doc));
        // Decimals have to be settled before the body is measured, since they change the width of
        // the numbers in it.
        Fig_ApplyDecimalDefaults(&r, doc, nonWhole, Ans_GetFormCount());
        if (fig->stubs && fig->stubs->count == 0) {
            FIG_ITEM_LIST* stubs = fig->stubs;
            Fig_FreeItemList(&stubs);
            fig->stubs = stubs;
            Fig_InitItem(&fig->item);
        }
        if (Pending(u)) return Leave(u, kSrcLayout);

        int need = 0;
        M = 0;
        if (F == 0) {
            const int type = fig->type;
            if (type == FIG_TYPE_GRAPHIC) {
                POINT size{0, 0};
                Tile_CalcGraphicSize(&r, pp, W, &size, docNum);
                // A graphic is not broken or shrunk here. If it is 6400 wide and W is 5940, the
                // next attempt runs with W at 6400.
                if (W < size.x) {
                    need = size.x;
                    F = 1;
                } else {
                    L->endBottom += size.y;
                }
            } else if (const FIG_RENDERER* f = FigDraw_Renderer(type)) {
                // Figure types outside this range cannot state the width they need; when they
                // return -1 the figure grows by one WidthStep.
                int* needWidth =
                    type >= FIG_TYPE_BAR && type <= FIG_TYPE_DATA_TABLE ? &need : nullptr;
                M = f->layout(fig, pp, W, columns, &r, doc, needWidth);
            }
            if (Pending(u)) return Leave(u, kSrcLayout);
            // Other types keep the line height left in C by the title or caption above as the gap
            // under the body.
            if (type >= FIG_TYPE_TEXT && type <= FIG_TYPE_GRAPHIC) C = kBodyGap;
            // The renderer's -1 becomes an ordinary request for width, and its -2 asks for the
            // whole figure to be moved. Any other negative result counts as success, and a
            // positive one is a problem number.
            if (M == -1) {
                F = 1;
                M = 0;
            } else if (M == -2) {
                L->problem = 0;
                *moved = 1;
                return 0;
            } else if (M < 0) {
                M = 0;
            }
        }
        if (F != 1 || M != 0) break;
        int extra = need - W;
        // A need of 0, or one no greater than W, still adds a step, so every turn widens the
        // figure and the loop must end at kWidestFigure.
        if (extra < 1) extra = WidthStep();
        // Checking before the addition also keeps the width within its 16-bit field, which holds
        // at most 32767.
        if (L->width + extra > kWidestFigure) {
            M = kProblemMoreWide;
            break;
        }
        // Figure width and text width grow by the same amount, so inset and gutter stay as they
        // were.
        L->width = int16_t(L->width + extra);
        W += extra;
        FigDraw_TextWidening(r.rhead);
    }

    // Finishing: the wraps, the note, a problem box, then note and caption.
    Keep(u, &r, &titleWrap, Fig_SetTitleWrap);
    Keep(u, &r, &captionWrap, Fig_SetCaptionWrap);
    int Hn = 0;
    // The note waits until the body is laid out, because its text comes from the codes held in the
    // layout record. Failing to build it turns the figure into a problem box.
    if (M == 0 && !Fig_GetNoNote(&r)) {
        char note[kNoteSize];
        if (FigDraw_BuildNote(L->noteCodes, note, kNoteSize) == kNoteProblem) M = kNoteProblem;
        if (M == 0 && F == 0 && note[0]) {
            Select(pp, t->noteStyle);
            POINT ext{0, 0};
            pp->TextWrap(note, &noteWrap, &ext, W, 0, 0, 0, 0, nullptr, nullptr, nullptr);
            Hn = ext.y;
        }
    }
    // Runs without a note as well, handing over null so that the record is set in either case.
    Keep(u, &r, &noteWrap, Fig_SetNoteWrap);
    if (Pending(u)) return Leave(u, kSrcLayout);

    if (M > 0) {
        L->problem = int16_t(M);
        if (L->width < kProblemWidth) L->width = kProblemWidth;
        // Whatever the body had already placed is abandoned, and the end goes back to the page and
        // column where the body began.
        L->endPage = int16_t(P0);
        SetEndColumn(L, K0);
        L->bodyPlace = PlaceHere(R0);
        SetSplit(L, P0 != L->startPage || K0 != StartColumn(L));
        L->endBottom = S - C;
        if (Fit(kProblemHeight, 0, 0)) {
            if (!pageTop) {
                // The problem is withdrawn because the figure will be laid out again at its new
                // position.
                L->problem = 0;
                *moved = 1;
                return Leave(u, kSrcLayout);
            }
            // At a page top the box starts on the next page or column.
            L->bodyPlace = PlaceHere(kUnderGap);
        } else {
            L->endBottom = S + kProblemHeight;
        }
        C = kBodyGap;
    } else {
        SetSplit(L, L->endPage != L->startPage || EndColumn(L) != StartColumn(L));
    }
    // Offsets of the note and of a caption below count from here: the top margin once the figure
    // has split, else the figure's top. With y0 1440, endBottom 5000 and a gap of 160, the note's
    // offset is 3720.
    int B = (L->flags & kSplitBit) ? TopMargin(doc) : y0;
    if (Hn > 0) {
        // Computed ahead of Fit, which advances endBottom past the note. If Fit breaks, the note
        // starts just under the top margin and the caption is measured from that margin too.
        int offset = L->endBottom + C - B;
        if (Fit(Hn, 0, C)) {
            B = TopMargin(doc);
            offset = kUnderGap;
        }
        L->notePlace = PlaceHere(offset);
        C = Select(pp, t->noteStyle);
    }
    if (Hc > 0 && !captionAbove) {
        int offset = L->endBottom + C - B;
        // Nothing follows the caption, so the base needs no update when it breaks to a new column
        // or page.
        if (Fit(Hc, 0, C)) offset = kUnderGap;
        L->captionPlace = PlaceHere(offset);
    }
    L->endBottom += kUnderGap;
    if (Pending(u)) return Leave(u, kSrcLayout);
    // Only a finished layout clears the update flags; until then FigDraw_Paint refuses the tile.
    Tile_SetUpdFlags(&r, 0, 0);
    Tile_CalcSmallFlags(&r, docNum);
    if (L->endPage > L->startPage) SetSplit(L, true);
    return Leave(u, kSrcLayout);
}

} // namespace

int FigDraw_Layout(FIGURE* fig, PRINTPAINT* painter, int n, int d, int columns, int* moved) {
    MORVELL_UTIL* u = Util();
    int ignored = 0;
    if (!moved) moved = &ignored;
    *moved = 0;
    if (Refuse(u, kSrcLayout)) return TopErr(u);
    // Layout is put off while this holds: the call succeeds without touching the tile, and *moved
    // stays 0.
    if (Proj_IsChanged(1)) return 0;
    if (!fig) return Fail(u, kSrcLayout, 0xD003);
    if (!painter) return Fail(u, kSrcLayout, 0xD001);
    DOCUMENT* doc = Proj_GetDoc(Docs(), d);
    if (!doc || !doc->body || Doc_Kind(doc) != DOC_RPT) return Fail(u, kSrcLayout, 0xD005);
    // L stays null until the tile reference has been checked, and fewer than one page column is
    // taken as one.
    LAYOUT_PASS pass{u, fig, painter, doc, {}, nullptr, d, std::max(1, columns)};
    Tile_GetRef(doc->body, &pass.r, n, nullptr);
    if (!ValidRef(pass.r)) return Fail(u, kSrcLayout, 0xD005);
    const int pending = Tile_GetUpdFlags(&pass.r);
    if (Pending(u)) return Leave(u, kSrcLayout);
    // Without pending updates the kept layout still stands and is not measured again.
    if (!pending) return 0;
    pass.L = pass.r.rhead->layouts;
    return pass.Run(moved);
}

// h is the block's height, c the gap above it, and b room that must be free below it but is not
// used up. The result is 1 when the block went to a new column or page, and 0 when it fitted or
// the call was refused.
int FigDraw_FitBlock(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, int columns, int h, int b, int c) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcFit)) return 0;
    (void)fig;
    if (!doc || !ref || !ValidRef(*ref)) {
        Report(u, kSrcFit, 0xD001);
        return 0;
    }
    FIG_LAYOUT* L = ref->rhead->layouts;
    const int room = doc->paperHeight - doc->margin[3] - L->endBottom;
    // With 2400 left, h 2000, b 300 and c 200 do not fit; with b 0 they do, and endBottom goes
    // from 12000 to 14200.
    if (h + b + c <= room) {
        L->endBottom += h + c;
        return 0;
    }
    if (EndColumn(L) < columns) {
        SetEndColumn(L, EndColumn(L) + 1);
    } else {
        L->endPage = int16_t(L->endPage + 1);
        SetEndColumn(L, 1);
    }
    // The gap above is dropped after a break: a top margin of 1440 and h 2000 give 3460. The block
    // is not tested against the new column, so one taller than a page is still placed there.
    L->endBottom = TopMargin(doc) + h + kUnderGap;
    SetSplit(L, true);
    return 1;
}

// Fails when the tile has no page piece yet; FigDraw_GetBodyFrame then falls back on the layout
// record.
bool FigDraw_GetFrame(const TILE_REF* ref, const DOCUMENT* doc, FIG_FRAME* out) {
    if (!ref || !doc || !out || !ValidRef(*ref)) return false;
    const FIG_LAYOUT* L = ref->rhead->layouts;
    TILE_POS piece{};
    if (!Doc_TilePieceRect(doc, 0, &piece, ref, nullptr)) return false;
    const int inset = L->indentLeft;
    const int gutter = inset <= 20 ? 40 : 20;
    out->x0 = piece.left + inset;
    out->y0 = piece.top + L->indentTop;
    out->width = L->width - gutter - inset;
    out->startPage = L->startPage;
    out->startColumn = StartColumn(L);
    out->topMargin = TopMargin(doc);
    out->columns = 1;
    out->pitch = 0;
    // The upper half of kindWord gives the section to look up. Without a section the frame stays
    // at one column with no pitch.
    if (const COL_SECTION* s = Doc_TileSection(doc, int(ref->kindWord >> 16))) {
        out->columns = std::max(1, int(s->flags & 7));
        int32_t left = 0, right = 0;
        // Pitch is a column's width plus its gap: a span from 1440 to 10800 in two columns 720
        // apart gives (720 + 9360) / 2 = 5040.
        if (Fmt_GetColumnSpan(doc, Tile_GetSectionNum(ref), L->startPage, 0, &left, &right) == 0)
            out->pitch = (s->gap[0] + right - left) / out->columns;
    }
    return true;
}

void FigDraw_PlacePoint(const FIG_FRAME* f, int page, int column, int offset, int* x, int* y) {
    *x = f->x0;
    // Any column but the starting one begins at the top margin, even on the start page. A figure
    // starting in column 2 and going on in column 1 of the next page shifts left by one pitch.
    if (column != f->startColumn) {
        *x = f->x0 + f->pitch * (column - f->startColumn);
        *y = f->topMargin + offset;
    } else {
        *y = (page == f->startPage ? f->y0 : f->topMargin) + offset;
    }
}

void FigDraw_GetBodyFrame(const TILE_REF* ref, const DOCUMENT* doc, int columns, int pitch,
                          FIG_FRAME* frame, int* bx, int* by) {
    *frame = FIG_FRAME{};
    *bx = *by = 0;
    if (!doc || !ref || !ValidRef(*ref)) return;
    const FIG_LAYOUT* lay = ref->rhead->layouts;
    // Takes start position and insets from the record when no piece can be found, with the
    // caller's columns and pitch in place of the section's.
    if (Tile_GetPieceCount(ref) < 1 || !FigDraw_GetFrame(ref, doc, frame)) {
        frame->x0 = lay->startX + lay->indentLeft;
        frame->y0 = lay->startY + lay->indentTop;
        frame->width = lay->width;
        frame->startPage = lay->startPage;
        frame->startColumn = std::max(1, StartColumn(lay));
        frame->topMargin = doc->margin[2];
        frame->pitch = pitch;
        frame->columns = columns;
    }
    const uint32_t body = lay->bodyPlace;
    FigDraw_PlacePoint(frame, FigPlace_Page(body), FigPlace_Column(body), FigPlace_Offset(body), bx,
                       by);
}

RPT_FILLS* FigDraw_TileFills(TILE_REF* r) {
    if (!r || !r->rhead) return nullptr;
    FIG_TILE* t = r->rhead;
    // Bits 24-30 of the tile's flags hold the fill set number, counted from 1; 0 means none, and
    // the painter's fills are then left alone.
    const int n = int((t->flags >> 24) & 0x7F);
    const FILL_SET_LIST* l = Fill_ProjectList();
    const int count = l ? l->count : 0;
    if (n > count) t->flags &= ~(0x7Fu << 24);
    FILL_SET* s = n >= 1 && n <= count ? Fill_GetSet(l, n) : nullptr;
    return s ? &s->fills : nullptr;
}

namespace {

// The fills of the tile's fill set on the painter for the paint pass; a
// fill set number the project no longer has is cleared in the tile.
struct FILLS_SWITCH {
    PRINTPAINT* pp;
    RPT_FILLS* prev = nullptr;
    // Kept apart from prev, which may be null even after a switch, so that the destructor knows
    // whether there is anything to restore.
    bool on = false;
    FILLS_SWITCH(PRINTPAINT* p, TILE_REF* r) : pp(p) {
        if (RPT_FILLS* own = FigDraw_TileFills(r)) {
            prev = pp->SwitchFills(own);
            on = true;
        }
    }
    ~FILLS_SWITCH() {
        if (on) pp->RestoreFills(prev);
    }
};

// The problem box in place of the body.
void PaintProblem(PRINTPAINT* pp, const FIG_LAYOUT* L, int x, int y, int textStyle) {
    const RECT box{x, y, x + L->width, y + kProblemHeight};
    RECT px{};
    pp->TwipToPix(&px, box);
    POINT pts[5];
    RectToPoly(pts, px);
    pp->UseOnePtPen();
    pp->Polyline(pts, 5, 1);
    const int lh = Select(pp, textStyle);
    const int cx = x + L->width / 2;
    // Moves up one line so that the two lines sit evenly about the middle: with y 1000 and a line
    // height of 240 they start at 1840 and 2080.
    const int cy = y + kProblemHeight / 2 - lh;
    pp->TextOutA("Figure Undefined", POINT{cx, cy}, 1);
    char text[200];
    FigDraw_CodeText(L->problem, text, sizeof text);
    pp->TextOutA(text, POINT{cx, cy + lh}, 1);
}

} // namespace

int FigDraw_Paint(FIGURE* fig, PRINTPAINT* painter, int n, int d) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcPaint)) return TopErr(u);
    if (!fig) return Fail(u, kSrcPaint, 0xD003);
    if (!painter) return Fail(u, kSrcPaint, 0xD001);
    DOCUMENT* doc = Proj_GetDoc(Docs(), d);
    if (!doc || !doc->body) return Fail(u, kSrcPaint, 0xD005);
    TILE_REF r{};
    Tile_GetRef(doc->body, &r, n, nullptr);
    if (!ValidRef(r)) return Fail(u, kSrcPaint, 0xD005);
    const int pending = Tile_GetUpdFlags(&r);
    if (Pending(u)) return Leave(u, kSrcPaint);
    // Kept wraps and places describe the last finished layout, and with updates pending they may
    // no longer match the texts.
    if (pending) return Fail(u, kSrcPaint, 0xF200);
    const FIG_LAYOUT* L = r.rhead->layouts;
    const FIG_TILE* t = r.rhead;
    FIG_FRAME f{};
    if (!FigDraw_GetFrame(&r, doc, &f)) return Leave(u, kSrcPaint);
    const int page = painter->page;

    const bool screen = painter->kind == 1 && painter->hdc;
    if (screen) {
        // Clip to the figure's pieces on this page, 2 pixels to spare.
        RECT all{0, 0, 0, 0};
        bool any = false;
        TILE_POS piece{};
        for (int m = 0; Doc_TilePieceRect(doc, m, &piece, &r, nullptr); ++m) {
            // A figure split over page columns can have several pieces on one page, so their
            // rectangles are merged into a single clip.
            if (piece.page != page) continue;
            RECT px{};
            painter->TwipToPix(&px, RECT{piece.left, piece.top, piece.right, piece.bottom});
            px = RECT{px.left - 2, px.top - 2, px.right + 2, px.bottom + 2};
            all = any ? RECT{std::min(all.left, px.left), std::min(all.top, px.top),
                             std::max(all.right, px.right), std::max(all.bottom, px.bottom)}
                      : px;
            any = true;
        }
        if (any) MvGdi_SetClipRect(painter->hdc, &all);
    }
    int rc = 0;
    {
        const char* title = Shown(L->builtTitle, fig->title);
        // The title is the first block and stays at the frame's origin, so it is drawn on the
        // start page only.
        if (title && *title && L->startPage == page && L->titleWrap) {
            Select(painter, t->titleStyle);
            painter->TextOutA(title, static_cast<TEXTWRAP*>(L->titleWrap), POINT{f.x0, f.y0},
                              f.width, 1, 0, 0, 0);
        }
        FILLS_SWITCH fills(painter, &r);
        auto at = [&](uint32_t place, int* x, int* y) {
            FigDraw_PlacePoint(&f, FigPlace_Page(place), FigPlace_Column(place),
                               FigPlace_Offset(place), x, y);
        };
        int x = 0, y = 0;
        if (!Fig_GetNoNote(&r)) {
            char note[kNoteSize];
            // A failure here does not stop the painting; it is returned once the rest of the
            // figure has been drawn.
            rc = FigDraw_BuildNote(L->noteCodes, note, kNoteSize);
            if (FigPlace_Page(L->notePlace) == page && L->noteWrap && note[0]) {
                at(L->notePlace, &x, &y);
                Select(painter, t->noteStyle);
                painter->TextOutA(note, static_cast<TEXTWRAP*>(L->noteWrap), POINT{x, y}, f.width,
                                  0, 0, 0, 0);
            }
        }
        const char* caption = Shown(L->builtCaption, fig->caption);
        if (FigPlace_Page(L->captionPlace) == page && L->captionWrap && caption && *caption) {
            at(L->captionPlace, &x, &y);
            Select(painter, t->captionStyle);
            // Justification and indents must be those the wrap was measured with in Run, or the
            // lines would not fit their width.
            painter->TextOutA(caption, static_cast<TEXTWRAP*>(L->captionWrap), POINT{x, y}, f.width,
                              Fig_GetCaptionBits15(&r), L->leftIndent1, L->firstIndent1, 0);
        }
        if (L->problem) {
            if (FigPlace_Page(L->bodyPlace) == page) {
                at(L->bodyPlace, &x, &y);
                PaintProblem(painter, L, x, y, t->textStyle);
            }
        } else if (fig->type == FIG_TYPE_GRAPHIC) {
            if (FigPlace_Page(L->bodyPlace) == page) {
                at(L->bodyPlace, &x, &y);
                Paint_DrawGraphic(&r, painter, x, y, d);
            }
        } else if (const FIG_RENDERER* fr = FigDraw_Renderer(fig->type)) {
            // Called for every page painted, because a body may run over several; the renderer
            // itself picks out the pieces for this page.
            fr->paint(fig, painter, f.columns, f.pitch, &r, doc);
        }
    }
    // No return stands between setting the clip and this reset, so the figure's clip cannot linger
    // over what is drawn next.
    if (screen) MvGdi_SetClipRect(painter->hdc, nullptr);
    if (Pending(u)) return Leave(u, kSrcPaint);
    return rc;
}

namespace {

// One title or caption row of the figure's HTML table.
int TextRow(DOCUMENT* doc, WEB_OUT* out, int level, const char* bg, int align, int style,
            const char* text) {
    const TXSTY_RCD* s = Style(style);
    // The %*s with an empty string writes only the indent, 9 spaces at level 1. Each later step
    // runs only if all before it succeeded, so the first error is the one returned.
    int rc =
        WebOut_Printf(out, "%*s<tr><td%s%s%s>", 3 * (level + 2), "", bg, Web_AlignAttr(align), "");
    if (!rc && s) rc = Web_FontOpen(doc, out, s);
    if (!rc) rc = s ? Web_WriteStyledText(doc, out, s, text) : Web_WriteText(doc, out, text);
    if (!rc && s) rc = Web_FontClose(doc, out, s);
    if (!rc) rc = WebOut_Write(out, "</td></tr>\r\n");
    return rc;
}

} // namespace

int FigDraw_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                      const char* imagePrefix, int level, VSTR* log) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    if (!fig) return Fail(u, kSrcHtml, 0xD003);
    if (!out || !ref || !ValidRef(*ref) || !doc || !log) return Fail(u, kSrcHtml, 0xD005);
    const FIG_LAYOUT* L = ref->rhead->layouts;
    const FIG_TILE* t = ref->rhead;
    const int ind = 3 * std::max(0, level);
    char bg[40];
    std::snprintf(bg, sizeof bg, " bgcolor=\"#%02X%02X%02X\"", 255, 255, 192);
    const char* title = Shown(L->builtTitle, fig->title);
    const char* caption = Shown(L->builtCaption, fig->caption);
    const bool hasCaption = caption && *caption;
    const bool above = Fig_GetCaptionBit14(ref) != 0;
    const int justify = Fig_GetCaptionBits15(ref);

    int rc = WebOut_Printf(
        out, "\r\n%*s<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n\r\n", ind, "");
    // The background goes to the title, or to a caption above when there is no title; a caption
    // below is always given it.
    bool bgUsed = false;
    if (!rc && title && *title) {
        rc = TextRow(doc, out, level, bg, 1, t->titleStyle, title);
        bgUsed = true;
    }
    if (!rc && above && hasCaption)
        rc = TextRow(doc, out, level, bgUsed ? "" : bg, justify, t->captionStyle, caption);
    if (!rc) rc = WebOut_Printf(out, "\r\n%*s<tr><td>\r\n", ind, "");
    if (!rc) {
        // An undefined figure still yields a complete table, with the problem's text in the body
        // cell and in the log.
        if (L->problem) {
            char text[kFigProblemTextSize];
            FigDraw_ProblemText(fig, ref, text);
            rc = WebOut_Write(out, "<b>Undefined</b> -- ");
            if (!rc) rc = Web_WriteText(doc, out, text);
            log->AddStrs(" -- ", text);
        } else if (const FIG_RENDERER* f = FigDraw_Renderer(fig->type)) {
            rc = f->html(fig, out, ref, doc, level + 1, imagePrefix);
            if (!rc && !Pending(u) && fig->type >= FIG_TYPE_BAR &&
                fig->type <= FIG_TYPE_CMP_GROUPS) {
                // Only the file name part of the image prefix is logged, and the name stays empty
                // when there is no prefix.
                char name[300] = "";
                if (imagePrefix) u->ParseFileName(imagePrefix, nullptr, name, nullptr);
                log->AddStrs(" -- uses attached graphics ", name);
            }
        }
    }
    if (!rc && !Pending(u)) rc = WebOut_Printf(out, "\r\n%*s</td></tr>\r\n", ind, "");
    if (!rc && !Pending(u) && !above && hasCaption)
        rc = TextRow(doc, out, level, bg, justify, t->captionStyle, caption);
    if (!rc && !Pending(u)) rc = WebOut_Printf(out, "\r\n%*s</table>\r\n", ind, "");
    if (Pending(u)) return Leave(u, kSrcHtml);
    return rc;
}
