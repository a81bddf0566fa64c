// Tile captions, automatic tile types and the Edit > Modify analysis.
#include "tiles/tile_caption.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qstlabel.h"
#include "report/figure.h"
#include "tiles/tile_access.h"
#include "tiles/tile_err.h"
#include "tiles/tile_fig.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kSrcAnalyseMixedSel = 0x3AA2;
constexpr uint16_t kSrcApplyMixedSel = 0x3AA3;

// The label line of question q as plain text, at most room characters and a
// zero, into out; the caption already names the question.
void QstLabel(const TILE_REF* ref, int q, int doc, char* out, int room) {
    // The caller's out must hold room + 1 bytes. It is emptied before q is checked, so a bad
    // question number leaves an empty string, while a room below 1 leaves out untouched.
    if (room < 1) return;
    out[0] = 0;
    if (q < 1 || q > Qst_Count(Qst_ProjectStore())) return;
    // The label is formatted into a buffer of at least 31 bytes even for a smaller room, then cut:
    // with room 10, up to 30 characters are formatted and the first 10 are kept.
    std::vector<char> buf(size_t(std::max(room, 30)) + 1, 0);
    Fmt_GetQstLabel(ref, nullptr, q, 1, 0, App_Doc(doc), buf.data(), int(buf.size()) - 1);
    std::strncat(out, buf.data(), size_t(room));
}

// The Executive Summary and Data Table flags of report document doc.
int ReportFlags(int doc) {
    DOCUMENT* d = App_Doc(doc);
    return d && d->rpt ? int(d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)) : 0;
}

// Entry i describes type i + 1. The group separates types that share a name: 24, 26 and 27 are all
// "Title Underline", in groups 1, 2 and 3.
struct AutoType {
    const char* name;
    int group;
};
// Types 1-27.
constexpr AutoType kAutoTypes[27] = {
    {"Title", 1},
    {"Logo", 1},
    {"Footer Line", 5},
    {"Left Footer", 5},
    {"Center Footer", 5},
    {"Right Footer", 5},
    {"Header Line", 4},
    {"Left Header", 4},
    {"Center Header", 4},
    {"Right Header", 4},
    {"Welcome Title", 2},
    {"Welcome Password", 2},
    {"Welcome Logo", 2},
    {"", 2},
    {"Thanks Title", 3},
    {"Thanks Message", 3},
    {"Thanks Logo", 3},
    {"", 6},
    {"", 6},
    {"", 6},
    {"", 6},
    {"", 6},
    {"Report Intro", 1},
    {"Title Underline", 1},
    {"", 0},
    {"Title Underline", 2},
    {"Title Underline", 3},
};

// Graphic kinds 0-4; the answer summary is captioned as text.
const char* GraphicKindName(const TILE_GRAPHIC* g) {
    static const char* const kNames[5] = {"Text", "Picture", "Line", "Box", "Text"};
    // The three bits can hold 0-7; 5-7 and a null graphic fall back to "Text", which keeps the
    // index inside the table.
    int k = g ? g->flags & 7 : 0;
    return kNames[k <= 4 ? k : 0];
}

// Appends formatted text as plain text in the room left of the caption.
void AppendPlain(char* buf, const char* ptc) {
    // Needs a zero-terminated buf of TILE_CAPTION_MAX + 1 bytes. A prefix of 12 characters leaves
    // room for 988 more.
    int len = int(std::strlen(buf));
    int room = TILE_CAPTION_MAX - len;
    if (ptc && *ptc && room > 0) TUtil()->PtcToAnsi(buf + len, ptc, room);
}

bool IsAuto(const TILE_REF* r) {
    return Tile_RcdAutoType(Tile_RefRcd(r)) != 0;
}

} // namespace

// Works on the bare record, choosing by kind where the 5 type bits lie; a cell tile has none and
// gives 0.
int Tile_RcdAutoType(const void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k == TILE_KIND_PAGE_GRAPHIC)
        return (static_cast<const TILE_PAGE_GRAPHIC*>(rcd)->flags >> 8) & 0x1F;
    if (k >= 2 && k <= 5) return static_cast<const TILE_QHEAD*>(rcd)->flags2 & 0x1F;
    if (k >= 6 && k <= 15) return int(static_cast<const FIG_TILE*>(rcd)->flags2 >> 12) & 0x1F;
    return 0;
}

const char* Tile_AutoTypeName(int type) {
    return type >= 1 && type <= 27 ? kAutoTypes[type - 1].name : nullptr;
}

// A 0 has two meanings: a number outside 1-27, or type 25, whose table entry has group 0.
int Tile_AutoTypeGroup(int type) {
    return type >= 1 && type <= 27 ? kAutoTypes[type - 1].group : 0;
}

// Empties buf first, so each early return leaves a valid empty caption. The slot is checked before
// a reference is built, then an automatic type decides the caption, and only ordinary tiles go on
// to the switch on the list type.
void Tile_FmtCaption(TILE_LIST* list, int n, char* buf) {
    if (!buf) return;
    buf[0] = 0;
    // Captions report nothing: a tile that cannot be read has none.
    if (!list || TErr_Pending() || n < 1 || n > list->count || !list->tiles ||
        TSho_Size(list->tiles) < int32_t(n * sizeof(TILE_SLOT)) || !list->tiles[n - 1].rcd)
        return;
    int kind = Tile_RcdKind(list->tiles[n - 1].rcd);
    if (kind < 1 || kind > 16) return;
    TILE_REF r;
    Tile_GetRef(list, &r, n, nullptr);
    void* rcd = Tile_RefRcd(&r);
    if (!rcd) return;
    const size_t size = TILE_CAPTION_MAX + 1;
    int k = Tile_GetKind(&r);
    int doc = list->owner;
    int type = Tile_RcdAutoType(rcd);
    // An automatic type wins over kind and list type: tile 3 with type 8 becomes "T3: [auto] Left
    // Header". A type with an empty name ends after "[auto] ".
    if (type >= 1 && type <= 27) {
        std::snprintf(buf, size, "T%d: [auto] %s", n, Tile_AutoTypeName(type));
        return;
    }
    switch (Tile_ListType(list)) {
    case TILE_LIST_QST:
        if (k == TILE_KIND_INLINE) {
            std::snprintf(buf, size, "T%d: %s In-line Graphic", n, GraphicKindName(r.graphic));
        } else if (k == TILE_KIND_GRID) {
            // A grid tile without its grid record still gets a caption, with questions 0-0 and no
            // name.
            int first = r.gridRcd ? Grid_GetFirstQstNum(r.gridRcd) : 0;
            int last = r.gridRcd ? Grid_GetMaxQstNum(r.gridRcd) : 0;
            std::snprintf(buf, size, "T%d/Q%d-%d/G%d: ", n, first, last, r.grid->gridNum);
            if (r.gridRcd) AppendPlain(buf, r.gridRcd->name);
        } else {
            int q = Tile_GetQstNum(&r);
            std::snprintf(buf, size, "T%d/Q%d: ", n, q);
            int len = int(std::strlen(buf));
            // The prefix "T5/Q12: " takes 8 characters, so the label gets at most 992 and its
            // closing zero still fits in the 1001 bytes.
            if (TILE_CAPTION_MAX - len > 0) QstLabel(&r, q, doc, buf + len, TILE_CAPTION_MAX - len);
        }
        break;
    case TILE_LIST_RPT: {
        if (k == TILE_KIND_RPT_GRAPHIC) {
            std::snprintf(buf, size, "T%d: %s In-line Graphic", n, GraphicKindName(r.graphic));
            break;
        }
        // Either of the two bits is enough for the "[auto] " mark; a document without a report
        // gives 0 and no mark.
        bool autoRpt = (ReportFlags(doc) & 0x50) != 0;
        std::snprintf(buf, size, "T%d: %s[%s] ", n, autoRpt ? "[auto] " : "",
                      Tile_RptKindName(k) ? Tile_RptKindName(k) : "");
        // A figure number of 0 or less means no figure, and the caption then ends after the kind
        // name in brackets.
        if (r.rhead->figNum > 0)
            AppendPlain(buf, Fig_GetTitle(Fig_Get(Fig_ProjectList(), r.rhead->figNum)));
        TUtil()->TrimAnsiCrLf(buf, 1);
        break;
    }
    case TILE_LIST_PAGE_GRAPHICS:
        std::snprintf(buf, size, "T%d: %s Page Graphic", n, GraphicKindName(r.graphic));
        break;
    default:
        break;
    }
}

// Compares each later selected tile with the first one. The entries of sel are tile numbers
// counted from 1, as Tile_GetRef takes them.
int Tile_AnalyseMixedSel(TILE_LIST* list, int* sameWidth, int* width, int* sameDown, int* down,
                         int* mixedAuto) {
    const uint16_t src = kSrcAnalyseMixedSel;
    if (TErr_Enter(src)) return 0;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    if (!sameWidth || !width || !sameDown || !down || !mixedAuto) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    // One tile or none cannot be mixed; the width and offset outputs keep the caller's values.
    if (list->selCount < 2) {
        *mixedAuto = 0;
        return 0;
    }
    TILE_REF first;
    Tile_GetRef(list, &first, list->sel[0], nullptr);
    int w = Tile_GetWidth(&first), d = Tile_GetDownFromTop(&first);
    // The getters return 0 on failure, so the error state has to be tested before w and d serve as
    // the reference values.
    if (TErr_Exit(src)) return 0;
    bool firstAuto = IsAuto(&first);
    int k0 = Tile_GetKind(&first);
    bool sameW = true, sameD = true, mixed = false, mixAuto = false;
    for (int i = 1; i < list->selCount; ++i) {
        TILE_REF t;
        Tile_GetRef(list, &t, list->sel[i], nullptr);
        int k = Tile_GetKind(&t);
        // Once set, mixed stays set, but the loop runs on because a later tile can still change
        // sameW, sameD or mixAuto.
        if (IsAuto(&t) != firstAuto) {
            mixAuto = mixed = true;
        } else if (!mixed) {
            // Only grid against non-grid and in-line graphic against the rest count as mixed.
            // Kinds 4 and 5 together do not, since neither is a grid or an in-line graphic.
            if (((k0 == TILE_KIND_GRID) != (k == TILE_KIND_GRID)) ||
                ((k0 == TILE_KIND_INLINE) != (k == TILE_KIND_INLINE)))
                mixed = true;
        }
        if (Tile_GetWidth(&t) != w) sameW = false;
        if (Tile_GetDownFromTop(&t) != d) sameD = false;
        if (TErr_Exit(src)) return 0;
    }
    // Differing values come back as TILE_AUTO: widths 300, 300 and 250 give sameWidth 0 and width
    // TILE_AUTO.
    if (mixed) {
        *sameWidth = sameW;
        *width = sameW ? w : TILE_AUTO;
        *sameDown = sameD;
        *down = sameD ? d : TILE_AUTO;
    }
    *mixedAuto = mixAuto;
    return mixed;
}

// Sets only the values whose flag is on, tile by tile. A failure stops the loop, and the tiles
// before it keep their new values.
void Tile_ApplyMixedSel(TILE_LIST* list, int setWidth, int width, int setDown, int down) {
    const uint16_t src = kSrcApplyMixedSel;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (!setWidth && !setDown) return;
    for (int i = 0; i < list->selCount; ++i) {
        int n = list->sel[i];
        TILE_REF t;
        Tile_GetRef(list, &t, n, nullptr);
        if (setWidth) Tile_SetWidth(&t, width);
        if (setDown) Tile_SetDownFromTop(&t, down);
        // Tested before marking, so a tile whose setter failed is not marked for update.
        if (TErr_Exit(src)) return;
        Tile_MarkUpdFrom(list, n, 4, list->owner);
        if (TErr_Exit(src)) return;
    }
}
