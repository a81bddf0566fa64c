// The program's first questionnaire laid out in its own view at full size:
// tiles found by their places on the page, points in the view's pixels, and
// the mouse driven as the view drives the edit layer.
#pragma once

#include "app/zqview.h"
#include "editing/view_mouse.h"
#include "editing_fixture.h"
#include "project/pagearr.h"
#include "render/fmt_driver.h"
#include "render/page_paint.h"
#include "render/view_zoom.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_select.h"

class ViewMouseTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        App_GetOptions()->remindersShown = 0;
    }
    void TearDown() override {
        Doc()->drag = DOC_DRAG{};
        EditingTest::TearDown();
    }

    // Lays doc 1 out at full size in its view with the first page at the
    // top.
    void LayOut(int zoom = 2) {
        DOCUMENT* d = Doc();
        Frame()->Move(pui::Rect{0, 0, 1300, 1000});
        DocWin_SetActive(List(), 1);
        Tile_MarkUpdFrom(d->body, 1, 4, 1);
        Fmt_FormatDoc(d, 1);
        d->zoom = int16_t(zoom);
        View_ApplyZoom(d, zoom);
        View_ScrollDoc(d, 1, pui::kSbTop, 0);
        ASSERT_TRUE(d->viewWnd != nullptr);
        // The first paint makes the view ready for the mouse.
        static_cast<CZQView*>(static_cast<pui::Wnd*>(d->viewWnd))->Grab();
        ASSERT_TRUE(d->viewFlags & 0x20);
    }
    TILE_POS Pos(int n, bool pageGraphics = false) {
        TILE_LIST* l = pageGraphics ? Doc()->pageGraphics : Doc()->body;
        TILE_REF r;
        Tile_GetRef(l, &r, n, Store());
        return *Tile_GetPosPtr(&r);
    }
    // The tile's rectangle in view pixels (on page p for page graphics).
    TILE_RECT View(int n, bool pageGraphics = false, int page = 1) {
        TILE_POS p = Pos(n, pageGraphics);
        TILE_RECT r{};
        Doc_PageBoxToView(Doc(), &r.left, &r.top, &r.right, &r.bottom, pageGraphics ? page : p.page,
                          p.left, p.top, p.right, p.bottom);
        return r;
    }
    // A view point of a page position.
    void ToView(int page, int x, int y, int* vx, int* vy) {
        Doc_PagePointToView2(Doc(), vx, vy, page, x, y);
    }
    int Hit(int x, int y, int* tile = nullptr) {
        return View_HitTest(Doc(), x, y, tile, nullptr, nullptr, nullptr);
    }
    // A press, a move and a release inside the view, as the view makes them.
    int Click(int x, int y, uint32_t keys = 0) { return Drag(x, y, x, y, keys); }
    int Drag(int x, int y, int tx, int ty, uint32_t keys = 0, bool inside = true) {
        RECT r{};
        const int mode = View_MouseDown(Doc(), x, y, keys, &r, 0);
        Step(mode, tx, ty);
        View_EndDrag(Doc(), inside ? 1 : 0);
        return mode;
    }
    void Step(int mode, int x, int y) {
        RECT a{}, b{}, c{}, e{};
        if (mode == VIEW_DRAG_WIDTH || mode == VIEW_DRAG_HEIGHT) {
            PRINTPAINT p;
            HDC dc = MvGdi_CreateDC("DISPLAY", nullptr, nullptr, nullptr);
            Paint_InitForDoc(Doc(), dc, &p, nullptr);
            View_TrackResize(Doc(), x, y, &p, &a, &b);
            p.EndJob();
            MvGdi_DeleteDC(dc);
        } else if (mode) {
            View_TrackDrag(Doc(), x, y, &a, &b, &c, &e);
        }
    }
    // The question numbers of the body's tiles in their order.
    std::vector<int> Qsts() {
        std::vector<int> v;
        for (int n = 1; n <= Doc()->body->count; ++n) {
            TILE_REF r;
            Tile_GetRef(Doc()->body, &r, n, Store());
            v.push_back(Tile_GetQstNum(&r));
        }
        return v;
    }
    // The description of the newest undo level.
    std::string UndoText() {
        char t[64] = "";
        Undo_UndoMenuText(Undo_GetStack(), t);
        return t;
    }
    std::vector<int> Selected(bool pageGraphics = false) {
        TILE_LIST* l = pageGraphics ? Doc()->pageGraphics : Doc()->body;
        std::vector<int> v;
        for (int n = 1; n <= l->count; ++n)
            if (Tile_IsSelected(l, n)) v.push_back(n);
        return v;
    }
    void SelectOnly(std::vector<int> tiles, bool pageGraphics = false) {
        TILE_LIST* l = pageGraphics ? Doc()->pageGraphics : Doc()->body;
        Tile_ClearSel(l, 1);
        for (int n : tiles)
            Tile_Select(l, n, 0, 1);
    }
    // A page graphic of a kind on page 1 at a place (twips).
    int PageGraphic(int kind, TILE_POS pos, const char* text = "Note") {
        DOCUMENT* d = Doc();
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, Store());
        r.pageGraphic->graphic.flags = uint16_t((r.pageGraphic->graphic.flags & ~7u) | kind);
        if (text && kind == 0) Tile_SetGraphicText(&r, text);
        r.pageGraphic->pos = pos;
        r.pageGraphic->width = int16_t(pos.right - pos.left);
        r.pageGraphic->graphic.height = int16_t(pos.bottom - pos.top);
        const int n = Tile_Insert(d->pageGraphics, &r, d->pageGraphics->count + 1, pos.page,
                                  nullptr, 1, 1, 0);
        // Keep the place given (a layout would measure it anew).
        TILE_REF t;
        Tile_GetRef(d->pageGraphics, &t, n, Store());
        t.pageGraphic->pos = pos;
        Tile_SetUpdFlags(&t, 0, 0);
        return n;
    }
};
