/*
 * Turns the questionnaire body into plain text by walking its tiles in order and collecting the
 * output in one growing string. Text graphics and questions are written directly, while grids go
 * row by row through a helper; questions and grid cells hand their answer lines to the same scale
 * routine. That routine works on the current answer area of the tile reference, so a grid's row
 * and column must be set before it is called. The string reaches the file or the clipboard only
 * after the walk has ended without a pending error.
 */
#include "interchange/text_publish.h"

#include <cstring>
#include <string>

#include "appstate/dlg_helpers.h"
#include "interchange/pub_text.h"
#include "interchange/qstnr_import.h"
#include "project/doc.h"
#include "project/projutil.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_list.h"
#include "util/arrays.h"

using projutil::Fail;
using projutil::Leave;
using projutil::Pending;
using projutil::Refuse;

namespace {

enum : uint16_t {
    kSrcPublishText = 0xD1C8,
    kSrcScaleText = 0xD1C9,
};

constexpr int kTextMax = 2100;
constexpr int kNumberMax = 2000;
constexpr int kRowNumberMax = 100;
constexpr int kLabelMax = 2000;
const char kWriteLine[] = "________________";

MORVELL_UTIL* Util() {
    return QImp_Util(nullptr);
}

void Add(VSTR* out, const std::string& s, uint16_t src) {
    if (out->AddStrs(s.c_str())) Fail(Util(), src, MVERR_LIMIT);
}

// A null result means different things to the callers: a question then simply has no answer lines,
// while a grid column passes it on and raises a null argument error.
SCALE_RCD* ScaleOf(QST_STORE* st, int n) {
    return st ? Scale_GetRecord(st->scales, n) : nullptr;
}

void GridText(DOCUMENT* doc, VSTR* out, TILE_REF* ref, QST_STORE* st) {
    for (bool ok = Grid_TileRestartRows(ref); ok && !Pending(Util());
         ok = Grid_TileNextRow(ref, nullptr)) {
        const bool heading = Grid_TileRowIsHeading(ref);
        if (!heading && !Grid_TileRowHasItem(ref)) continue;
        // Rows are passed counting from 1, because 0 is what the other callers pass for a tile as
        // a whole.
        const std::string line = Pub_AutoNumber(ref, Grid_TileCurRow(ref) + 1, doc, kRowNumberMax) +
                                 Pub_PlainText(Grid_TileRowLabel(ref, 0, 1), kTextMax);
        // A question row ends with one line break because its answer lines follow; a heading has
        // none and closes with an empty line.
        Add(out, line + (heading ? "\r\n\r\n" : "\r\n"), kSrcPublishText);
        if (heading) continue;
        for (bool col = Grid_TileRestartCols(ref); col && !Pending(Util());
             col = Grid_TileNextCol(ref, nullptr))
            if (Grid_TileColHasItem(ref))
                Doc_PublishScaleText(doc, out, ref, ScaleOf(st, Grid_TileColScaleNum(ref)));
    }
}

} // namespace

void Doc_PublishScaleText(DOCUMENT* doc, VSTR* text, TILE_REF* ref, const SCALE_RCD* scale) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcScaleText)) return;
    if (!doc || !text || !ref || !scale) return (void)Fail(u, kSrcScaleText, MVERR_NULL_ARG);
    const int kind = Scale_Kind(scale);
    if (kind != SC_RATING && kind != SC_CHECKBOX && kind != SC_RANK) {
        Add(text, std::string(kWriteLine) + "\r\n\r\n", kSrcScaleText);
        return;
    }
    // A tile drawn without boxes has no answer positions.
    if (!ref->box) return;
    std::string line;
    char label[kLabelMax + 1];
    // Starting at -1 makes the first call step to the first position. Labels Yes and No give "[ ]
    // Yes", a tab and "[ ] No" on one line.
    for (int pos = -1; Qst_NextAnsPos(ref, &pos) && !Pending(u);) {
        int value = 0;
        Qst_AnsPosLabel(ref, pos, scale, doc, 3, label, sizeof label, &value);
        line += (line.empty() ? "[ ] " : "\t[ ] ") + Pub_PlainText(label, kLabelMax);
        if (value == 254) line += std::string(" ") + kWriteLine;
    }
    // An answer area without positions adds nothing, not even the empty line.
    if (!line.empty()) Add(text, line + "\r\n\r\n", kSrcScaleText);
    Leave(u, kSrcScaleText);
}

int Doc_PublishText(DOCUMENT* doc, const char* path) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcPublishText)) return 0;
    if (!doc || !doc->body) return Fail(u, kSrcPublishText, MVERR_NULL_OBJECT), 0;
    QST_STORE* st = Qst_ProjectStore();
    VSTR text;
    text.Initialize(0);
    TILE_LIST* body = doc->body;
    for (int n = 1; n <= body->count && !Pending(u); ++n) {
        TILE_REF ref;
        Tile_GetRef(body, &ref, n, st);
        const int kind = Tile_GetKind(&ref);
        if (kind == TILE_KIND_INLINE && ref.graphic) {
            if ((ref.graphic->flags & 7) != 0) continue; // pictures, lines, boxes
            Add(&text,
                Pub_AutoNumber(&ref, 0, doc, kNumberMax) +
                    Pub_PlainText(ref.graphic->text, kTextMax) + "\r\n\r\n",
                kSrcPublishText);
        } else if (kind == TILE_KIND_GRID) {
            GridText(doc, &text, &ref, st);
        } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
            const QST_RCD* q = Qst_Get(st, Tile_GetQstNum(&ref));
            // Leaves the loop rather than the function, so the string is still released below.
            if (!q) {
                Fail(u, kSrcPublishText, MVERR_DATA);
                break;
            }
            Add(&text,
                Pub_AutoNumber(&ref, 0, doc, kNumberMax) +
                    Pub_PlainText(Lang_GetText(q->text, 0, 1), kTextMax) + "\r\n",
                kSrcPublishText);
            // Questions imported from text have no scale: their line alone.
            if (const SCALE_RCD* s = ScaleOf(st, q->scale))
                Doc_PublishScaleText(doc, &text, &ref, s);
        }
    }
    int result = 0;
    if (!Pending(u)) {
        // The buffer pointer can still be null when no tile has written anything.
        const char* t = text.pText ? text.pText : "";
        if (path)
            result = Pub_WriteTextFile(path, t, size_t(text.nLength));
        else
            App_CopyTextToClip(t);
    }
    text.DeAlloc();
    Leave(u, kSrcPublishText);
    return result;
}
