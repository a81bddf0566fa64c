// Fills the open project with content of every kind its file holds: scales
// of every kind, text styles, questions on the scales a question tile can
// show, in turn, a grid of the last two questions with its columns' question
// groups, and the questionnaire's tiles (a question tile per question outside
// the grid, the grid's tile, then question tiles again up to the tile count)
// with a skip on the first tile. Shared by the tests and the speed figures of
// the project file.
#pragma once

#include <cstdio>
#include <cstring>

#include "project/doclist.h"
#include "project/docops.h"
#include "project/projfile.h"
#include "project/project.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report_render/fig_tableops.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tiles/skip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"
#include "tiles/txsty.h"
#include "util/progress.h"

// The program's start as far as the project file needs it: the utility
// object, the project and its managers, the document list's and the project
// file's hooks, the question store's tile hooks and the report tiles' table
// operations.
inline bool Proj_StartForFiles(MORVELL_UTIL& mu, FILE_PROGRESS& progress) {
    if (mu.InitInstance(nullptr, nullptr, &progress, "Zentriq") != 1) return false;
    Tile_SetFigTableOps(FigDraw_TableOps());
    Proj_Init(Proj_Get(), &mu);
    UseProgramManagers();
    Proj_SetHooks(nullptr);
    UseQuietFrame();
    // The frame's part of a save: no notice to confirm, no recent files.
    PROJFILE_HOOKS f = {};
    f.addRecentFile = [](const char*) {};
    f.showFileHistory = [](void*) {};
    f.askDataWarn = [](void*) { return true; };
    ProjFile_SetHooks(&f);
    return true;
}

struct PROJ_CONTENT {
    int scales;    // the list's size, built-ins included
    int styles;    // likewise
    int questions; // at least 3
    int tiles;     // at least questions - 1
};

inline void Proj_BuildContent(const PROJ_CONTENT& n) {
    PROJECT* p = Proj_Get();
    MORVELL_UTIL* u = p->util;
    auto* scales = static_cast<SCALE_LIST*>(p->slot[PS_SCALES]);
    static const int kinds[] = {SC_WRITTEN,  SC_NUMBERS,  SC_RATING, SC_ONEBYTE,
                                SC_CHECKBOX, SC_DATETIME, SC_RANK};
    for (int i = 0; scales->count < n.scales; ++i) {
        int kind = kinds[i % 7];
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0); // cleared first
        Scale_InitRecord(&r, kind, kind == SC_CHECKBOX || kind == SC_RANK);
        Scale_AppendRecord(scales, &r);
    }
    auto* styles = static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]);
    for (int i = 0; styles->count < n.styles; ++i) {
        TXSTY_RCD r;
        TxSty_InitRcd(&r);
        char name[32];
        std::snprintf(name, sizeof name, "Style %d", i + 1);
        u->ShoStrCpy(&r.name, name);
        r.size = int16_t(160 + 20 * (i % 10));
        TxSty_Insert(styles, &r, styles->count + 1);
    }
    auto* store = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
    // The questions take the scales in turn, passing over the kinds no
    // question tile shows (the one-byte kind): no user makes such a question
    // tile.
    int scale = 0;
    for (int q = 1; q <= n.questions; ++q) {
        do
            scale = scale % scales->count + 1;
        while (!Scale_ShowsInTile(Scale_GetRecord(scales, scale)));
        QST_RCD r;
        Qst_Init(&r);
        r.scale = int16_t(scale);
        Qst_Add(store, &r, 0);
    }
    GRID_RCD g;
    Grid_Init(&g, "Grid", nullptr);
    g.rows = 1;
    g.cols = 2;
    void* m = nullptr;
    u->ShoAlloc(&m, 4);
    int16_t cells[2] = {int16_t(n.questions - 1), int16_t(n.questions)};
    std::memcpy(m, cells, sizeof cells);
    g.matrix = static_cast<int16_t*>(m);
    int grid = Grid_Add(store, &g);
    if (grid) Grid_LinkQsts(store, grid);
    // As the grid code does for every new grid: its columns' groups.
    if (grid) Grid_SyncAutoGroups(store, grid, 0);

    DOCUMENT* d = Proj_GetDoc(static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]), 1);
    TILE_LIST* list = d->body;
    // A question on a checkbox scale shows in a tile with boxes.
    auto add = [&](int num, bool isGrid) {
        int kind = TILE_KIND_GRID;
        if (!isGrid) {
            const SCALE_RCD* sc = Scale_GetRecord(scales, Qst_Get(store, num)->scale);
            kind = sc && (sc->flags & 0xF) == SC_CHECKBOX ? TILE_KIND_QST_BOXES : TILE_KIND_QST;
        }
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        if (kind == TILE_KIND_GRID)
            static_cast<TILE_GRID*>(r.owned)->gridNum = int16_t(num);
        else if (kind == TILE_KIND_QST_BOXES)
            static_cast<TILE_QST_BOXES*>(r.owned)->qstNum = int16_t(num);
        else
            static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(num);
        Tile_Insert(list, &r, list->count + 1, 0, d->pageGraphics, 1, 1, 0);
    };
    for (int q = 1; q <= n.questions - 2; ++q)
        add(q, false);
    add(grid, true);
    for (int q = 1; list->count < n.tiles; ++q)
        add(1 + (q - 1) % (n.questions - 2), false);
    // Tiles past the first of each question show it again, which the
    // project allows only with shared questions on (as the options page sets).
    if (list->count > n.questions - 1) {
        auto* docs = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
        docs->options = uint16_t(docs->options | DOCLIST_OPT_SHARED_QSTS);
    }
    // A skip from the first question tile on a rating scale: its first
    // answer goes two tiles on.
    for (int t = 1; t <= n.questions - 2; ++t) {
        const SCALE_RCD* sc = Scale_GetRecord(scales, Qst_Get(store, t)->scale);
        if (!sc || (sc->flags & 0xF) != SC_RATING) continue;
        int16_t first[256] = {}, last[256] = {};
        first[1] = int16_t(t + 2);
        Skip_Set(list, SKIP_TYPE_SKIP, t, t, 0, 0, "", first, last);
        break;
    }
}
