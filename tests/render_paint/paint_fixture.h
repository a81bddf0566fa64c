// Questionnaires built in the test, formatted by the driver and painted: a
// page of each kind of question tile for the picture comparison, page
// graphics, and screen painters over memory bitmaps for the marks.
#pragma once

#include "tests/render/render_fixture.h"

#include <string>

#include "project/newdoc.h"
#include "questionnaire/grid_build.h"
#include "questionnaire/qst_ansarea.h"
#include "render/page_frames.h"
#include "render/pagefurn.h"
#include "render/render_util.h"
#include "render/page_paint.h"
#include "render/page_shot.h"
#include "render/tile_paint.h"
#include "tests/render_scales/scales_fixture.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_select.h"

inline const char kPageVar[] = "\xFF\xD3\x01";

class PaintTest : public RenderTest {
public:
    // An in-line text graphic at the end of the body.
    TILE_REF TextGraphic(int doc, const char* text, int style = 2) {
        TILE_REF* t = New(TILE_KIND_INLINE);
        t->inl->graphic.flags = uint16_t(t->inl->graphic.flags & ~7u) | GFX_TEXT;
        t->inl->graphic.textStyle = int16_t(style);
        Tile_SetGraphicText(t, text);
        return Insert(doc, t);
    }
    // A page graphic on every page (page code 0) of a kind and automatic type.
    int PageGraphic(int doc, int kind, const char* text, TILE_POS pos, int autoType = 0) {
        TILE_REF* g = New(TILE_KIND_PAGE_GRAPHIC);
        g->pageGraphic->graphic.flags = uint16_t(g->pageGraphic->graphic.flags & ~7u) | kind;
        if (text) Tile_SetGraphicText(g, text);
        if (autoType) Tile_SetAutoType(g, autoType);
        g->pageGraphic->pos = pos;
        TILE_LIST* pg = Doc(doc)->pageGraphics;
        const int n = Tile_Insert(pg, g, pg->count + 1, pos.page, nullptr, doc, 1, 0);
        EXPECT_GT(n, 0);
        return n;
    }
    TILE_REF Question(int doc, int scale, const char* text, int layout = -1, int columns = 0) {
        TILE_REF* t = New(layout == ENTRY_CHECKBOXES ? TILE_KIND_QST_BOXES : TILE_KIND_QST);
        Tile_SetQstNum(t, AddQ(scale, text));
        if (layout >= 0) Qst_AnsAreaSetLayout(t, layout);
        if (columns) Tile_SetBoxColumns(t, columns);
        return Insert(doc, t);
    }
    TILE_REF Grid(int doc, int rows, int cols, int scale) {
        std::vector<int16_t> q = Qsts(rows * cols, scale, "Item ");
        TILE_REF* t = New(TILE_KIND_GRID);
        int g = 0;
        Grid_BuildFromQsts(t, &g, rows, cols, q.data(), 0, "How much do you agree?", Doc(doc));
        return Insert(doc, t);
    }
    // The questionnaire of the kept picture.
    int SampleDoc() {
        const int d = PaperDoc();
        TextGraphic(d, "Customer Survey");
        Question(d, CheckScale(6), "Which of these do you use?", ENTRY_CHECKBOXES, 3);
        Question(d, RatingScale(1, 5), "How satisfied are you overall?", ENTRY_NUMBERED_RULER);
        Question(d, WrittenScale(), "Any other comments?", ENTRY_WRITE_IN);
        Grid(d, 3, 4, RatingScale(1, 5));
        CentreFooter(d, (std::string("Page ") + kPageVar).c_str());
        return d;
    }
    // A centre footer on every page, made as the document's properties make
    // it.
    void CentreFooter(int doc, const char* text) {
        DOC_AUTO_CONTENT a;
        Doc_AutoInit(&a);
        a.footer.flags = 1 | 8; // on, no line, on page 1
        mu.ShoStrCpy(&a.footer.text[1], text);
        EXPECT_EQ(Doc_AutoApplyHdrFtr(&a, Doc(doc)), 0);
        Doc_AutoFree(&a);
    }
    void Format(int doc) { Fmt_FormatDoc(Doc(doc), 1); }
    bool Pending(int doc) {
        return TileList_NeedsLayout(Doc(doc)->body) || TileList_NeedsLayout(Doc(doc)->pageGraphics);
    }
    // The document's view at 15 twips a pixel with page 1 at the origin.
    void PlainView(int doc) {
        DOCUMENT* d = Doc(doc);
        d->xDiv = d->yDiv = 15;
        d->xScroll = d->yScroll = 0;
    }
};
