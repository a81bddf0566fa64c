// The pieces of a bench questionnaire shared by the render benches: question
// counts for the tile engine, one written scale, and a new questionnaire
// emptied of the tiles a new document gets.
#pragma once

#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_listops.h"

namespace benchq {

// Adds a written scale to the project's store and returns its number.
inline int AddWrittenScale() {
    QST_STORE* store = Qst_ProjectStore();
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, SC_WRITTEN, 1);
    Scale_AppendRecord(store->scales, &r);
    return store->scales->count;
}

// A new questionnaire without the body tiles a new document gets, and
// without its page graphics when asked; its number in *doc.
inline DOCUMENT* NewEmptyQstnr(int* doc, bool dropPageGraphics) {
    auto* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    const int n = DocList_AddNewDoc(docs, DOC_QSTNR, "Bench", 0);
    DOCUMENT* d = Proj_GetDoc(docs, n);
    while (d->body->count > 0)
        Tile_Delete(d->body, d->body->count, d->pageGraphics, n, 0);
    while (dropPageGraphics && d->pageGraphics->count > 0)
        Tile_Delete(d->pageGraphics, d->pageGraphics->count, nullptr, n, 0);
    if (doc) *doc = n;
    return d;
}

} // namespace benchq
