// Finders over the item references of tiles.
#include "tiles/tile_refs.h"
#include "questionnaire/qst_store.h"
#include "report/figure.h"
#include "tiles/tile_err.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint16_t kSrcFindItemUser = 0x3B41;
constexpr uint16_t kSrcRefersToItem = 0x3B42;
constexpr uint16_t kSrcFindQst = 0x3AA5;
constexpr uint16_t kSrcFindGrid = 0x3AB9;

// The scale number of question q of the project's store (0 when q names no
// question); a lookup that reports nothing.
int QstScale(int q) {
    QST_STORE* s = Qst_ProjectStore();
    // Question numbers are 1-based, so question q sits in slot q - 1. Each link is tested before
    // it is followed, and a slot without a record gives 0.
    return s && s->qsts && q >= 1 && q <= s->count && s->qsts[q - 1].rcd ? s->qsts[q - 1].rcd->scale
                                                                         : 0;
}

// A figure number that names no figure counts as not referring to the item.
bool FigRefersToItem(int f, int cls, int item) {
    const FIGURE* fig = Fig_Get(Fig_ProjectList(), f);
    return fig && Fig_RefersToItem(fig, uint32_t(cls), item);
}

// A slot can exist without holding a grid, so the in-use flag decides.
bool GridExists(int g) {
    const GRID_RCD* r = Qst_GridSlot(Qst_ProjectStore(), g);
    return r && (r->flags & GRID_F_IN_USE);
}

bool Any(int item, std::initializer_list<int> refs) {
    for (int r : refs)
        if (r == item) return true;
    return false;
}

bool RHeadRefers(const FIG_TILE* h, int cls, int item) {
    if (cls == TILE_CLASS_TEXT_STYLE)
        return Any(item, {h->captionStyle, h->textStyle, h->noteStyle, h->titleStyle});
    // The colour set number is in bits 24-30 of the flags. The mask leaves out bit 31, which is a
    // separate flag: 0x85000000 gives set 5.
    if (cls == TILE_CLASS_COLOUR_SET) return int((h->flags >> 24) & 0x7F) == item;
    return false;
}

} // namespace

// Tells whether tile n uses an item of class cls, as 1 or 0. Without deep, mainly the numbers held
// in the tile itself count. With deep the search goes on to the scale of a shown question and to
// whatever a shown figure refers to.
int Tile_RefersToItem(TILE_LIST* list, int n, int cls, int item, int, int deep) {
    const uint16_t src = kSrcRefersToItem;
    if (TErr_Enter(src)) return 0;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    if (n < 1 || n > list->count) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    TILE_REF ref;
    // The null store makes the grid record come from the project's store, the same one QstScale
    // reads.
    Tile_GetRef(list, &ref, n, nullptr);
    if (TErr_Exit(src)) return 0;
    void* rcd = Tile_RefRcd(&ref);
    if (!rcd) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    int k = Tile_RcdKind(rcd);
    switch (k) {
    case 1:
        return cls == TILE_CLASS_TEXT_STYLE && ref.graphic->textStyle == item;
    case 2: {
        auto* g = ref.grid;
        if (cls == TILE_CLASS_TEXT_STYLE) {
            if (Any(item, {g->labelStyle, g->headStyle, g->scaleStyle, g->colHeadStyle, g->value240,
                           g->value264, g->value314}))
                return 1;
            int cols = g->colCount;
            // The column settings are read only if the block is large enough for every column. A
            // missing or short block is passed over without a report.
            if (cols > 0 && TSho_Size(g->colAnsAreas) >= int32_t(cols * sizeof(ANS_AREA)))
                for (int i = 0; i < cols; ++i)
                    if (g->colAnsAreas[i].labelStyle == item) return 1;
            return 0;
        }
        if (cls == TILE_CLASS_GRID) return g->gridNum == item;
        // The questions of a grid count as used by its tile even without deep. Their scales are
        // one step further away and need deep.
        if (cls == TILE_CLASS_QST || (cls == TILE_CLASS_SCALE && deep))
            return ref.gridRcd && Grid_HoldsItem(ref.gridRcd, uint32_t(cls), item) != 0;
        return 0;
    }
    case 3:
        return cls == TILE_CLASS_TEXT_STYLE && ref.graphic->textStyle == item;
    case 4:
    case 5: {
        int q = Tile_GetQstNum(&ref);
        if (cls == TILE_CLASS_QST) return q == item;
        if (cls == TILE_CLASS_SCALE) return deep && q > 0 && QstScale(q) == item;
        if (cls == TILE_CLASS_TEXT_STYLE)
            return ref.para->textStyle == item || ref.ans->labelStyle == item;
        return 0;
    }
    case 15:
        if (cls == TILE_CLASS_TEXT_STYLE && ref.graphic->textStyle == item) return 1;
        return RHeadRefers(ref.rhead, cls, item);
    case 16:
        return 0;
    default:
        if (k < 6 || k > 14) {
            TErr_Report(src, 0xD005);
            return 0;
        }
        break;
    }
    // Only kinds 6-14 get here: the other cases have returned, and kinds outside 1-16 were
    // reported.
    const FIG_TILE* h = ref.rhead;
    if (cls == TILE_CLASS_FIGURE && h->figNum == item) return 1;
    if (deep && h->figNum > 0 && FigRefersToItem(h->figNum, cls, item)) return 1;
    if (RHeadRefers(h, cls, item)) return 1;
    if (k == 12) {
        auto* d = ref.figDataTbl;
        // Entries of 0 or below name no question and are skipped, so they cannot match an item of
        // 0.
        if (cls == TILE_CLASS_QST)
            for (int16_t q : d->dtValue)
                if (q > 0 && q == item) return 1;
        if (cls == TILE_CLASS_FORM_SELECT) {
            int16_t fs;
            // The number lies in a reserved byte area, so it is copied out as two bytes instead of
            // being read through a cast pointer.
            std::memcpy(&fs, d->reserved84, 2);
            return fs == item;
        }
    }
    return 0;
}

// Returns the 1-based number of the first tile that uses the item, or 0. It searches without deep,
// so a tile whose figure or question merely leads to the item is not found.
int Tile_FindItemUser(TILE_LIST* list, int cls, int item, int word) {
    if (TErr_Enter(kSrcFindItemUser)) return 0;
    if (!list) {
        TErr_Report(kSrcFindItemUser, 0xD003);
        return 0;
    }
    // An item number of 0 or below, or a list of the cells type, means no user and is not
    // reported.
    if (item <= 0 || Tile_ListType(list) == TILE_LIST_CELLS) return 0;
    for (int n = 1; n <= list->count; ++n) {
        int yes = Tile_RefersToItem(list, n, cls, item, word, 0);
        // An error in one tile ends the search, so a 0 may also mean failure; the pending error
        // tells the two apart.
        if (TErr_Exit(kSrcFindItemUser)) return 0;
        if (yes) return n;
    }
    return 0;
}

// Accepts just lists of the question type and question numbers that exist in the project's store;
// anything else reports 0xD005.
int Tile_FindQst(TILE_LIST* list, int q) {
    if (TErr_Enter(kSrcFindQst)) return 0;
    if (!list) {
        TErr_Report(kSrcFindQst, 0xD003);
        return 0;
    }
    if (Tile_ListType(list) != TILE_LIST_QST || q < 1 || q > Qst_Count(Qst_ProjectStore())) {
        TErr_Report(kSrcFindQst, 0xD005);
        return 0;
    }
    // The loop runs to the end and keeps the last match: if tiles 2 and 7 both show the question,
    // the result is 7. Tile_FindGrid stops at its first match instead.
    int found = 0;
    for (int n = 1; n <= list->count; ++n) {
        TILE_REF ref;
        Tile_GetRef(list, &ref, n, nullptr);
        if (TErr_Exit(kSrcFindQst)) return 0;
        int k = Tile_GetKind(&ref);
        if ((k == 4 || k == 5) && Tile_GetQstNum(&ref) == q) found = n;
        // A grid matches by range: one whose first question is 5 and highest is 9 is found for
        // question 7.
        if (k == 2 && ref.gridRcd && Grid_GetFirstQstNum(ref.gridRcd) <= q &&
            Grid_GetMaxQstNum(ref.gridRcd) >= q)
            found = n;
    }
    return found;
}

int Tile_FindGrid(TILE_LIST* list, int g) {
    if (TErr_Enter(kSrcFindGrid)) return 0;
    if (!list) {
        TErr_Report(kSrcFindGrid, 0xD003);
        return 0;
    }
    if (!GridExists(g)) {
        TErr_Report(kSrcFindGrid, 0xD005);
        return 0;
    }
    for (int n = 1; n <= list->count; ++n) {
        void* r = list->tiles[n - 1].rcd;
        // The kind and the grid number can be read straight from the record, so no reference is
        // built for each tile.
        if (Tile_RcdKind(r) == TILE_KIND_GRID && static_cast<TILE_GRID*>(r)->gridNum == g) return n;
    }
    return 0;
}
