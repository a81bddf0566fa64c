// Shown texts, computed indents and variable marks of tiles.
#include "tiles/tile_text.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/docvars.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_gridcopy.h"
#include "questionnaire/qst_store.h"
#include "report/figure.h"
#include "tiles/tile_err.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "util/paint.h"
#include "util/ptc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Each public function passes its own code to the TErr calls, so a report can be traced to the
// function that made it.
constexpr uint16_t kSrcShown = 0x3964;
constexpr uint16_t kSrcIndents = 0x3963;
constexpr uint16_t kSrcMarkVars = 0x3A21;
constexpr uint16_t kSrcFillLang = 0x395D;

// Shown texts are built in buffers of this many characters.
constexpr int kTextMax = 3000;

// The cache block a shown text is kept in. Pointer fields of the packed
// records are read and written by value.
enum Cache { NO_CACHE, GRAPHIC, GRID, PARA, FIG_FIRST, FIG_SECOND };

// The caller picks the block only after testing the pointer behind it. The two figure blocks also
// need a layouts record, as Tile_GetShownText checks before it selects them.
void* GetCache(const TILE_REF* r, Cache c) {
    switch (c) {
    case GRAPHIC:
        return r->graphic->cache56;
    case GRID:
        return r->grid->p248;
    case PARA:
        return r->para->cache24;
    case FIG_FIRST:
        return r->rhead->layouts->builtCaption;
    case FIG_SECOND:
        return r->rhead->layouts->builtTitle;
    default:
        return nullptr;
    }
}

// Overwrites the pointer without freeing the old block, so the caller must already have freed it
// or passed it on for reuse.
void PutCache(TILE_REF* r, Cache c, void* v) {
    switch (c) {
    case GRAPHIC:
        r->graphic->cache56 = v;
        break;
    case GRID:
        r->grid->p248 = v;
        break;
    case PARA:
        r->para->cache24 = v;
        break;
    case FIG_FIRST:
        r->rhead->layouts->builtCaption = v;
        break;
    case FIG_SECOND:
        r->rhead->layouts->builtTitle = v;
        break;
    default:
        break;
    }
}

// The text of the tile's question in the language the document shows (the
// no-text marker or null when it has none).
const char* QstText(const TILE_REF* r, int doc) {
    // A document without a record falls back to language 0, and a tile without a question store
    // has no question text.
    const DOCUMENT* d = App_Doc(doc);
    const QST_RCD* q = r->store ? Qst_Get(r->store, Tile_GetQstNum(r)) : nullptr;
    return q ? Qst_GetText(q, d ? int(d->language) : 0, 0) : nullptr;
}

// Text 0 (the caption) or 1 (the title) of figure f of the project's list;
// null when f names no figure.
const char* FigText(int f, int which) {
    const FIGURE* fig = Fig_Get(Fig_ProjectList(), f);
    return fig ? (which == 0 ? fig->caption : fig->title) : nullptr;
}

const PTCVARCONTEXT* VarContext(int doc) {
    const DOCUMENT* d = App_Doc(doc);
    return d ? Doc_VarContext(d) : nullptr;
}

// Turns the marker into null so that callers test for a missing text in one way.
const char* NoMarker(const char* t) {
    return t && Lang_IsNoTextMark(t) ? nullptr : t;
}

// The grid's own text as a source: the no-text marker counts as none, and a
// block of the heap holding it is freed (the marker itself is let go of).
const char* GridSourceText(TILE_GRID* g) {
    const char* t = static_cast<const char*>(g->text228);
    if (!t || !Lang_IsNoTextMark(t)) return t;
    // A grid may hold the shared marker itself or a block that counts as one. The address tells
    // them apart, because the shared marker is not this grid's to free.
    if (t == Lang_GetNoTextMark())
        g->text228 = nullptr;
    else
        g->text228 = TSho_Free(g->text228);
    return nullptr;
}

// The stored text of a tile for the variable marks (no blocks are changed).
void StoredTexts(const TILE_REF* r, int doc, const char* out[2]) {
    // The second text is set for figures alone. The grid text is read directly here, since
    // GridSourceText would free a marker block.
    out[0] = out[1] = nullptr;
    if (r->graphic)
        out[0] = r->graphic->text;
    else if (r->grid)
        out[0] = static_cast<const char*>(r->grid->text228);
    else if (r->para)
        out[0] = QstText(r, doc);
    else if (r->rhead) {
        out[0] = FigText(r->rhead->figNum, 0);
        out[1] = FigText(r->rhead->figNum, 1);
    }
    for (int i = 0; i < 2; ++i)
        out[i] = NoMarker(out[i]);
}

// The grid's number is its slot in the project's store.
void FillGridLang(GRID_RCD* grid, int from, int to) {
    // Grid_FillUnsetLang needs the grid's position in the store, so the walk looks for the same
    // record by address. A grid that is not in the project's store is left unchanged. Note that
    // the target language is passed before the source.
    QST_STORE* s = Qst_ProjectStore();
    int pos = 0;
    GRID_RCD* g = nullptr;
    while (s && grid && Grid_Next(s, &pos, &g))
        if (g == grid) return Grid_FillUnsetLang(s, pos, to, from);
}

bool HasVars(const char* t) {
    return t && *t && TUtil()->HasVariables(t, 0);
}

} // namespace

// Picks the source text, puts the number in, expands variables, stores the result in the tile's
// cache and then renews the indents. The returned pointer is either the cache block or the stored
// text. It stays with its holder, and a later call may replace the cached one.
const char* Tile_GetShownText(TILE_REF* ref, PRINTPAINT* painter, int row, int doc) {
    const uint16_t src = kSrcShown;
    if (TErr_Enter(src)) return nullptr;
    if (!painter || doc < 1) {
        TErr_Report(src, 0xD001);
        return nullptr;
    }
    if (!ref || !(ref->kindWord & TILE_REF_VALID)) {
        TErr_Report(src, 0xD011);
        return nullptr;
    }
    const char* text = nullptr;
    Cache cache = NO_CACHE;
    if (ref->graphic) {
        text = Tile_GraphicSourceText(ref->graphic, Lang_GetNoTextMark());
        cache = GRAPHIC;
    } else if (ref->grid) {
        if (row != -1) {
            TErr_Report(src, 0xD011);
            return nullptr;
        }
        text = GridSourceText(ref->grid);
        cache = GRID;
    } else if (ref->para) {
        text = QstText(ref, doc);
        cache = PARA;
    } else if (ref->rhead) {
        // Row 0 is the caption and any other row the title. A figure without layouts has no cache
        // block, so its text is returned as stored, without a number.
        text = NoMarker(FigText(ref->rhead->figNum, row == 0 ? 0 : 1));
        if (ref->rhead->layouts) cache = row == 0 ? FIG_FIRST : FIG_SECOND;
    } else {
        TErr_Report(src, 0xD011);
        return nullptr;
    }

    // The number goes after the text's leading blanks and control characters.
    std::vector<char> numbered(kTextMax + 1, 0);
    int width = 0;
    if (cache != NO_CACHE && !ref->pageGraphic) {
        const char* t = text ? text : "";
        size_t lead = 0;
        // For a text of a tab, a blank and "Age", lead is 2 and a number "1. " ends up between the
        // blank and "Age".
        while (t[lead] && uint8_t(t[lead]) <= 32 && lead < size_t(kTextMax))
            ++lead;
        std::memcpy(numbered.data(), t, lead);
        char* num = numbered.data() + lead;
        // The room passed includes the terminating zero. Even with 3000 leading blanks one byte is
        // left.
        int wrote = Tile_ExpandAutoNum(ref, row, doc, num, kTextMax + 1 - int(lead));
        if (TErr_Exit(src)) return nullptr;
        if (wrote) {
            size_t line = std::strcspn(num, "\r\n");
            std::string first(num, line);
            // Only the number's first line is measured. A negative length becomes 0 because
            // Tile_CalcIndents refuses negative widths.
            width = std::max(0, painter->TextLineLen(first.c_str()));
            size_t have = std::strlen(numbered.data());
            // Keeps the whole within 3000 characters: with 2990 already used and 50 to come, 10
            // are copied.
            size_t rest = std::min(std::strlen(t + lead), size_t(kTextMax) - have);
            std::memcpy(numbered.data() + have, t + lead, rest);
            numbered[have + rest] = 0;
        } else {
            // Without a number the copied blanks are dropped too, so the stored text is used from
            // its start.
            numbered[0] = 0;
        }
    }
    const char* result = numbered[0] ? numbered.data() : text;
    std::vector<char> expanded(kTextMax + 1, 0);
    // Expansion runs on the numbered text, so variables in the number part are expanded as well.
    if (HasVars(result)) {
        TUtil()->ExpandVariables(expanded.data(), result, VarContext(doc), kTextMax + 1, 0);
        if (TErr_Exit(src)) return nullptr;
    }

    const char* shown = text;
    if (cache != NO_CACHE) {
        // The last stage that produced something wins. Null means the stored text can be shown as
        // it is, and an older cached text is then freed below so that it cannot linger.
        const char* keep = expanded[0] ? expanded.data() : numbered[0] ? numbered.data() : nullptr;
        char* c = static_cast<char*>(GetCache(ref, cache));
        if (keep) {
            // A failed copy leaves the cache as it was; the stored text is
            // then what is shown.
            TUtil()->ShoStrCpy(&c, keep);
            if (!TErr_Pending()) {
                PutCache(ref, cache, c);
                shown = c;
            }
        } else {
            PutCache(ref, cache, TSho_Free(c));
        }
        if (TErr_Exit(src)) return shown;
    }
    Tile_CalcIndents(ref, row, doc, width);
    TErr_Exit(src);
    return shown;
}

// Gathers the stored left, first-line and right indents in t, f and x, adds the numbering level's
// indent and the hanging number's width, and stores the results in the calculated fields of the
// tile's record. The stored indents are only read, so the call can be repeated.
void Tile_CalcIndents(TILE_REF* ref, int row, int doc, int numWidth) {
    const uint16_t src = kSrcIndents;
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (doc < 1 || numWidth < 0) {
        TErr_Report(src, 0xD005);
        return;
    }
    // The row index is checked before the level is asked for.
    if (TILE_GRID* g = ref->grid; g && row != -1 && row != -2) {
        int count = (g->gridWord & 4) ? g->colCount : g->rowCount;
        if (row < 1 || row > count) {
            TErr_Report(src, 0xD005);
            return;
        }
    }
    const AUTONUM* a = Tile_DocAutoNum(doc);
    int level = 0, i2 = 0, i3 = 0, w = numWidth;
    bool hang = false;
    if (a && (a->flags & AUTONUM_ON) && (ref->qhead || ref->rhead)) {
        level = Tile_GetAutoNumLevel(ref, row);
        if (TErr_Exit(src)) return;
    }
    if (level >= 1) {
        // The first indent belongs to level 2 and the second to level 3; their automatic values
        // are 360 and 720 twips. Level 1 adds neither.
        i2 = a->indent[0] == TILE_AUTO ? 360 : a->indent[0];
        i3 = a->indent[1] == TILE_AUTO ? 720 : a->indent[1];
        hang = (a->flags & AUTONUM_HANG) != 0;
    } else {
        level = 0;
        // Text without a number level must not be shifted by a number width the caller passed in.
        w = 0;
    }

    int t = 0, f = 0, x = 0;
    bool gridRow = false;
    TILE_GRID* g = ref->grid;
    int entry = 0;
    if (g) {
        if (row == -1) {
            t = g->textLeftIndent;
            f = g->textFirstIndent;
        } else if (row == -2) {
            t = g->extraLeftIndent;
            f = g->extraFirstIndent;
        } else {
            bool transposed = (g->gridWord & 4) != 0;
            int count = transposed ? g->colCount : g->rowCount;
            if (row < 1 || row > count) {
                TErr_Report(src, 0xD005);
                return;
            }
            gridRow = true;
            // Grid rows have no first-line indent of their own, so a hanging number stays in force
            // for them.
            f = TILE_AUTO;
            if (transposed) {
                t = TILE_AUTO;
            } else {
                if (!g->rowList || TSho_Size(g->rowList) < int32_t(row * sizeof(int16_t))) {
                    TErr_Report(src, 0xD005);
                    return;
                }
                entry = g->rowList[row - 1];
                t = entry < 1 ? g->headRowIndent : g->qRowIndent;
                // An automatic indent without numbering still sets question rows in by 360 twips,
                // while heading rows (entry below 1) stay at 0. This applies only when p96 is set.
                if (t == TILE_AUTO && level <= 0 && g->p96) t = entry >= 1 ? 360 : 0;
            }
        }
    } else if (ref->rhead) {
        t = f = x = 0;
    } else {
        if (row != 0 || (!ref->para && !ref->graphic)) {
            TErr_Report(src, 0xD005);
            return;
        }
        if (ref->para) {
            t = ref->para->leftIndent;
            f = ref->para->firstIndent;
            x = ref->para->rightIndent;
        } else {
            t = ref->graphic->leftIndent;
            f = ref->graphic->firstIndent;
        }
    }
    // A first-line indent set for the text overrides hanging, as both would place the first line.
    if (!gridRow && f != TILE_AUTO) hang = false;

    // For level 2 with automatic indents and a hanging number 300 wide, u becomes 0 + 360 + 300 =
    // 660 and the first-line offset -300. The number then starts at 360 and the following lines at
    // 660.
    int u = t == TILE_AUTO ? 0 : t;
    if (level == 2) u += i2;
    if (level == 3) u += i3;
    if (hang) u += w;
    if (ref->qhead && (ref->qhead->flags & 0x80) && t == TILE_AUTO)
        u += Qstnr_BesideGap(App_Doc(doc));
    if (u < 0) u = 0;
    int gFirst = (f == TILE_AUTO ? 0 : f) - (hang ? w : 0);
    // The first-line indent is relative to u and may not reach left of 0: with u 200 and an offset
    // of -500 it becomes -200.
    int first = u + gFirst < 0 ? -u : gFirst;

    if (g) {
        if (row == -1) {
            g->textCalcLeftIndent = int16_t(u);
            g->textCalcFirstIndent = int16_t(first);
        } else if (row == -2) {
            g->extraCalcLeftIndent = int16_t(u);
            g->extraCalcFirstIndent = int16_t(first);
        } else {
            // One entry per tile row (per tile column when transposed), made
            // on first use and grown with the tile.
            int count = (g->gridWord & 4) ? g->colCount : g->rowCount;
            // p136[1] holds the left and p136[2] the first-line indents. This call sets one entry
            // in each, so every row needs a call of its own.
            int32_t need = int32_t(count * sizeof(int16_t));
            for (int k = 1; k <= 2; ++k) {
                auto* arr = static_cast<int16_t*>(g->p136[k]);
                if (TSho_Size(arr) < need) {
                    auto* grown = TSho_Alloc<int16_t>(need);
                    // When the allocation fails the shorter array is still attached and intact,
                    // because it is freed only after its entries have been copied.
                    if (TErr_Exit(src) || !grown) return;
                    if (arr) std::memcpy(grown, arr, size_t(TSho_Size(arr)));
                    g->p136[k] = TSho_Free(g->p136[k]);
                    g->p136[k] = grown;
                    arr = grown;
                }
                arr[row - 1] = int16_t(k == 1 ? u : first);
            }
        }
    } else if (ref->para) {
        ref->para->calcLeftIndent = int16_t(u);
        ref->para->calcFirstIndent = int16_t(first);
        ref->para->calcRightIndent = int16_t(std::max(x, 0));
        if (ref->ans) {
            // The answer area starts from the text's left indent and adds its own, 360 + 200 = 560
            // for example, unless its own is automatic or flag 0x20 is set.
            int own = ref->ans->indent;
            bool add = own != TILE_AUTO && !(ref->ans->flags & 0x20);
            ref->ans->calcIndent = int16_t(std::max(0, u + (add ? own : 0)));
        }
    } else if (ref->rhead && ref->rhead->layouts) {
        FIG_LAYOUT* l = ref->rhead->layouts;
        // A figure keeps two sets of indents, and flag 0x100 of the record chooses which one this
        // call fills.
        if (ref->rhead->flags & 0x100) {
            l->leftIndent2 = int16_t(u);
            l->firstIndent2 = int16_t(first);
        } else {
            l->leftIndent1 = int16_t(u);
            l->firstIndent1 = int16_t(first);
        }
    } else if (ref->graphic) {
        ref->graphic->calcLeftIndent = int16_t(u);
        ref->graphic->calcFirstIndent = int16_t(first);
    }
}

int Tile_MarkVariableTexts(TILE_LIST* list, int doc) {
    const uint16_t src = kSrcMarkVars;
    if (TErr_Enter(src)) return 0;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    // The walk must run in list order, because a tile's mark depends on those before it. If only
    // tile 2 of 4 has variables, tile 1 is untouched, tile 2 gets flags 4, and tiles 3 and 4 get
    // flags 1.
    bool met = false;
    for (int i = 1; i <= list->count; ++i) {
        TILE_REF r;
        Tile_GetRef(list, &r, i, nullptr);
        if (TErr_Exit(src)) return met;
        void* rcd = Tile_RefRcd(&r);
        if (!rcd) continue;
        const char* texts[2];
        // Stored texts are tested instead of cached ones, in which the variables have already been
        // replaced.
        StoredTexts(&r, doc, texts);
        if (HasVars(texts[0]) || HasVars(texts[1])) {
            Tile_RcdSetUpdFlags(rcd, 4, 1);
            met = true;
        } else if (met && !r.pageGraphic) {
            Tile_RcdSetUpdFlags(rcd, 1, 1);
        }
        if (TErr_Exit(src)) return met;
    }
    return met ? 1 : 0;
}

const char* Tile_GetAltText(const void*, int, int) {
    return nullptr;
}

void Tile_FillUnsetLangTexts(TILE_REF* ref, int from, int to) {
    const uint16_t src = kSrcFillLang;
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (ref->rhead) {
        TErr_Report(src, 0xD005);
        return;
    }
    // A grid is filled through the project's store, a question through the store of the reference.
    // A graphic tile matches neither case and is left as it is.
    if (ref->grid)
        FillGridLang(ref->gridRcd, from, to);
    else if (ref->para)
        Qst_FillUnsetLang(ref->store, Tile_GetQstNum(ref), to, from);
    TErr_Exit(src);
}
