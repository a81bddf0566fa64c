// The tile lists inside the documents, read, written and copied by the tile
// engine's tile-list section code. Each list carries its own checksum, so the
// document's running checksum does not cover it.
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "questionnaire/qst_store.h"
#include "tiles/skip_check.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_file.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_old.h"

namespace {

// A questionnaire's skips are repaired before its list is written, gotos
// allowed in a paged survey; a failed repair leaves its error for the writer,
// which then writes nothing.
int WriteList(const TILE_LIST* list, TILE_RCDIO& io, uint32_t*) {
    auto* l = const_cast<TILE_LIST*>(list);
    const int doc = l ? l->owner : 0;
    if (l && Tile_ListType(l) == TILE_LIST_QST)
        Skip_Check(l, doc, 1, Doc_IsPagedSurveyNum(App_DocList(), doc) ? 1 : 0);
    return Tile_WriteList(l, &io, doc);
}

int ReadList(TILE_LIST** holder, int type, int doc, void* qstStore, TILE_RCDIO& io, uint32_t*) {
    return Tile_ReadList(&io, holder, type, doc, static_cast<QST_STORE*>(qstStore));
}

int CopyList(const TILE_LIST* src, TILE_LIST** holder, int ownFigures, int keep) {
    *holder = nullptr;
    if (!src) return 0;
    return Tile_CopyList(const_cast<TILE_LIST*>(src), holder, ownFigures, keep);
}

// The list forms of files below revision 2901: a new list of the type, into
// which the early section is read.
int ReadOldList(TILE_LIST** holder, int type, DOCUMENT* d, int doc, void* qstStore,
                const DOC_OLD_SOURCES* sources, TILE_RCDIO& io, uint32_t*) {
    if (Tile_NewList(holder, type) || !*holder) return 1;
    (*holder)->owner = int16_t(doc);
    return Tile_ReadOldList(*holder, &io, type, d, static_cast<QST_STORE*>(qstStore),
                            sources ? sources->rptTiles : nullptr,
                            sources ? sources->graphics : nullptr);
}

int SkipOldList(int type, TILE_RCDIO& io, uint32_t*) {
    return Tile_SkipOldList(&io, type);
}

const DOC_TILE_OPS kTileOps = {WriteList, ReadList, CopyList, ReadOldList, SkipOldList};

} // namespace

void ProjFile_InstallTileOps() {
    Doc_SetTileOps(&kTileOps);
}
