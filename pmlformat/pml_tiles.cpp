/*
 * Keeps the numbered tiles of a tagged file, each an inline text, a single field or a grid of
 * fields, and converts them to and from tags. The methods find a tile by number in slots_, and
 * Cell and ColOf then pick the cell or column layout that most setters and getters work on.
 * PmlReadTile parses one tile, inserts it, and fills in its layouts, entries and grid items as
 * their tags arrive. A grid's cells must have their fields before FinishGrid runs, which checks
 * them and stores each column's scale. _Write32 writes the new form and _Write16 the old one,
 * where a grid falls apart into single questions.
 */
#include "pmlformat/pml_tiles.h"

#include "pmlformat/pml_codec.h"
#include "pmlformat/pml_qstnrs.h"
#include "pmlformat/pml_read.h"
#include "pmlformat/pml_uid.h"
#include "pmlformat/pml_write.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// Word i stands for code i + 1, so TOP is 2 and LIST is 7. WordIndex and PmlWriteTileLayout both
// count on this offset, so changing the order changes the meaning of the codes.
const char* const kLabelsWord[] = {"NONE", "TOP", "RIGHT", "ANGLE", "VERT", "STACK", "LIST"};
// Runs parallel to kLabelsWord and must keep the same order and length.
const char* const kLabelsName[] = {"No Entry",   "Horiz Above",   "To Right",  "Angled Above",
                                   "Vert Above", "Stacked Above", "List Above"};
// Again word i stands for code i + 1, from FULLLINE as 1 to BARCODE as 17. A new style goes at the
// end, with a name in kStyleName and a higher limit in ReadLayout, PmlWriteTileLayout and
// GetStrForEntStyle.
const char* const kStyleWord[] = {"FULLLINE", "SHORTLINE", "BOX",       "CIRCLE",     "RULER",
                                  "UNNRULER", "HIDDEN",    "CBOXRADIO", "GRAPHIC",    "LIST",
                                  "COMBO",    "BARS",      "BUTTONS",   "CHARBUBBLE", "PATTBOX",
                                  "TICKBOX",  "BARCODE"};
// Styles 5 and 6 share the name "Ruler", so a name cannot be turned back into a style.
const char* const kStyleName[] = {
    "Full Line", "Short Line",    "Plain Box",   "Circle Answer", "Ruler",         "Ruler",
    "Hidden",    "Checkboxes",    "Graphic",     "List Box",      "Pulldown List", "Adj Bars",
    "Buttons",   "Digit Bubbles", "Pattern Box", "Tick Box",      "Bar Code"};

// Place of an entry code in a cell's entry array, or -1.
int EntryPlace(int entry) {
    // Each entry takes four numbers: left, top, right, bottom. The four negative codes fill places
    // 0 to 15 and the boxes follow, so box 1 starts at 16 and box 3 at 4 * 3 + 12 = 24. Code 0 and
    // codes below -4 have no place.
    switch (entry) {
    case -1:
        return 0;
    case -2:
        return 4;
    case -3:
        return 8;
    case -4:
        return 12;
    default:
        return entry >= 1 ? 4 * entry + 12 : -1;
    }
}

} // namespace

CPmlTiles::~CPmlTiles() = default;

// Destroys the list already in *list, so the pointer must be null or a valid list on entry. A room
// below 50 is raised to 50, and a null list gives -4.
int16_t PmlCreateTiles(CPmlTiles** list, int room) {
    return PmlNewList(list, room, 50, static_cast<CPmlTiles**>(nullptr));
}

// Sets *list to null as well, so a second call finds nothing to do and still returns 0.
int16_t PmlDestroyTiles(CPmlTiles** list) {
    return PmlDeleteList(list);
}

// Gives null for a number out of range, an empty slot and a deleted tile alike, so callers need
// just one test.
CPmlTile* CPmlTiles::Get(int t) const {
    return slots_.Get(t);
}

// Replaces whatever tile is at t, which ends the life of the old record and of the text pointers
// handed out from it.
int16_t CPmlTiles::InsertText(const char* text, int page, int t) {
    if (t < 1 || t > 3000) return PML_BADARG;
    // The spare of 50 saves growing the slots for every new number: t = 10 in an empty list makes
    // 60 slots.
    CPmlTile* p = slots_.Put(t, 50);
    if (!p) return PML_NOMEM;
    p->kind = PML_TI_TEXT;
    p->page = int16_t(page);
    p->text = text ? text : "";
    return PML_OK;
}

// The field number is only checked for its range here; PmlReadTile makes sure beforehand that the
// field exists.
int16_t CPmlTiles::InsertField(int field, int page, int t) {
    if (t < 1 || t > 3000 || field < 1 || field > 2000) return PML_BADARG;
    CPmlTile* p = slots_.Put(t, 50);
    if (!p) return PML_NOMEM;
    p->kind = PML_TI_FIELD;
    p->page = int16_t(page);
    // A field tile is held as one cell with one column layout, so that Cell and ColOf can serve it
    // along with grids.
    p->colLayouts.resize(1);
    p->cells.resize(1);
    p->cells[0].field = int16_t(field);
    return PML_OK;
}

// Makes the grid without fields in its cells. SetField fills them in, and FinishGrid must follow
// to check them and set the column scales.
int16_t CPmlTiles::InsertGrid(int rows, int cols, int arrangement, const char* name,
                              const char* uid, int page, int t) {
    if (t < 1 || t > 3000 || rows < 1 || cols < 1 || rows * cols > 32767 || arrangement != 1)
        return PML_BADARG;
    // Tested before Put, so a bad uid leaves the tile already at t untouched.
    if (uid && *uid && !TestMorvellUID(uid, 1)) return PML_BADARG;
    CPmlTile* p = slots_.Put(t, 50);
    if (!p) return PML_NOMEM;
    p->kind = PML_TI_GRID;
    p->arrangement = 1;
    p->page = int16_t(page);
    p->rows = int16_t(rows);
    p->cols = int16_t(cols);
    p->name = name ? name : "";
    // Null and empty both mean that no uid was given, and the grid then gets a new one.
    if (uid && *uid)
        std::memcpy(p->uid, uid, 13);
    else
        GetMorvellUID(p->uid);
    // Layouts, labels and suffixes are kept per column, labels and prefixes per row, and fields
    // and entries per cell.
    p->colLayouts.resize(size_t(cols));
    p->cells.resize(size_t(rows) * size_t(cols));
    p->rowTexts.resize(size_t(rows));
    return PML_OK;
}

// The record keeps its slot and contents but Get no longer finds it; inserting the same number
// later replaces it.
int16_t CPmlTiles::Delete(int t) {
    return slots_.Undefine(t) ? PML_OK : PML_BADARG;
}

// Deleting does not lower highest: after inserting 3 and 8 and deleting 8, count is 1 and highest
// is still 8.
int16_t CPmlTiles::GetCount(int16_t* count, int16_t* highest) const {
    if (count) *count = int16_t(slots_.Count());
    if (highest) *highest = slots_.Highest();
    return PML_OK;
}

// Start with *cursor at 0 and pass it back unchanged. Deleted numbers are skipped, and at PML_END
// the cursor still holds the last tile found.
int16_t CPmlTiles::EnumTiles(int16_t* cursor, int16_t* kind) const {
    if (!cursor) return PML_BADARG;
    if (!slots_.Next(cursor)) return PML_END;
    if (kind) *kind = slots_.Get(*cursor)->kind;
    return PML_OK;
}

// A width of 0 is valid; PmlReadTile passes it for a tile without TIWIDTH.
int16_t CPmlTiles::SetPosition(int t, int beside, int width) {
    CPmlTile* p = Get(t);
    if (!p || width < 0) return PML_BADARG;
    p->beside = beside ? 1 : 0;
    p->width = width;
    return PML_OK;
}

int16_t CPmlTiles::GetPosition(int t, int16_t* beside, int16_t* width) const {
    const CPmlTile* p = Get(t);
    if (!p) return PML_BADARG;
    if (beside) *beside = int16_t(p->beside);
    if (width) *width = int16_t(p->width);
    return PML_OK;
}

int16_t CPmlTiles::GetPage(int t, int16_t* page) const {
    const CPmlTile* p = Get(t);
    if (!p) return PML_BADARG;
    if (page) *page = p->page;
    return PML_OK;
}

// The text stays the tile's own, so the pointer is good only until the tile is replaced or the
// list destroyed.
int16_t CPmlTiles::GetInlineText(int t, const char** text) const {
    const CPmlTile* p = Get(t);
    if (!p || p->kind != PML_TI_TEXT) return PML_BADARG;
    if (text) *text = p->text.c_str();
    return PML_OK;
}

int16_t CPmlTiles::GetGridProp(int t, int16_t* rows, int16_t* cols, int16_t* arrangement,
                               const char** name, const char** uid) const {
    const CPmlTile* p = Get(t);
    if (!p || p->kind != PML_TI_GRID) return PML_BADARG;
    if (rows) *rows = p->rows;
    if (cols) *cols = p->cols;
    if (arrangement) *arrangement = p->arrangement;
    if (name) *name = p->name.c_str();
    if (uid) *uid = p->uid;
    return PML_OK;
}

// Unlike in EnumTiles, the cursor moves on even at the end: with 3 rows, a start at 0 gives 1, 2,
// 3 and then PML_END with *row at 4. Set it back to 0 before another walk.
int16_t CPmlTiles::EnumGridRows(int t, int16_t* row) const {
    const CPmlTile* p = Get(t);
    if (!p || p->kind != PML_TI_GRID || !row) return PML_BADARG;
    *row = int16_t(*row <= 0 ? 1 : *row + 1);
    return *row > p->rows ? PML_END : PML_OK;
}

// Works as EnumGridRows does, so *col needs a reset to 0 for each new row when the two are nested.
int16_t CPmlTiles::EnumGridCols(int t, int16_t* col) const {
    const CPmlTile* p = Get(t);
    if (!p || p->kind != PML_TI_GRID || !col) return PML_BADARG;
    *col = int16_t(*col <= 0 ? 1 : *col + 1);
    return *col > p->cols ? PML_END : PML_OK;
}

// The common way to a cell for fields and entries. Null means no such tile, a text tile, or a row
// or column outside the grid.
const PML_TILECELL* CPmlTiles::Cell(int t, int row, int col) const {
    const CPmlTile* p = Get(t);
    if (!p || p->kind == PML_TI_TEXT) return nullptr;
    // Row and col do not matter for a field tile: _Write32 comes with 1, 1 and PmlReadTile with 0,
    // 0.
    if (p->kind == PML_TI_FIELD) return &p->cells[0];
    if (row < 1 || row > p->rows || col < 1 || col > p->cols) return nullptr;
    // Cells lie row by row while numbers start at 1: with 4 columns, row 2 and column 3 give 1 * 4
    // + 2 = 6.
    return &p->cells[size_t(row - 1) * size_t(p->cols) + size_t(col - 1)];
}

// Neither the field number nor its scale is checked here, so run FinishGrid again after changing a
// grid.
int16_t CPmlTiles::SetField(int t, int row, int col, int field) {
    // Cell is const so that getters can share it; the cast only restores write access to a record
    // this list owns.
    PML_TILECELL* c = const_cast<PML_TILECELL*>(Cell(t, row, col));
    if (!c) return PML_BADARG;
    c->field = int16_t(field);
    return PML_OK;
}

int16_t CPmlTiles::GetField(int t, int row, int col, int16_t* field) const {
    const PML_TILECELL* c = Cell(t, row, col);
    if (!c) return PML_BADARG;
    if (field) *field = c->field;
    return PML_OK;
}

namespace {
// Finds a column's layout for getters and setters alike, hence the casts. A text tile has none,
// and a field tile gives its only one whatever col is.
PML_TILECOL* ColOf(const CPmlTile* p, int col) {
    if (!p || p->kind == PML_TI_TEXT) return nullptr;
    if (p->kind == PML_TI_FIELD) return const_cast<PML_TILECOL*>(&p->colLayouts[0]);
    if (col < 1 || col > p->cols || p->arrangement != 1) return nullptr;
    return const_cast<PML_TILECOL*>(&p->colLayouts[size_t(col) - 1]);
}
} // namespace

// The codes are stored unchecked. One outside the word tables is left out by PmlWriteTileLayout
// and named "Undefined" by the GetStrFor functions.
int16_t CPmlTiles::SetLayout(int t, int col, int labelsAt, int entrySty, int scRight) {
    PML_TILECOL* c = ColOf(Get(t), col);
    if (!c) return PML_BADARG;
    c->labelsAt = int16_t(labelsAt);
    c->entrySty = int16_t(entrySty);
    c->scRight = scRight ? 1 : 0;
    return PML_OK;
}

// The row has no effect, as a layout holds for its whole column. For a grid, scale is the value
// FinishGrid stored, so ask for it after that call.
int16_t CPmlTiles::GetLayout(int t, int row, int col, int16_t* labelsAt, int16_t* entrySty,
                             int16_t* scRight, int16_t* scale) const {
    const PML_TILECOL* c = ColOf(Get(t), col);
    if (!c) return PML_BADARG;
    if (labelsAt) *labelsAt = c->labelsAt;
    if (entrySty) *entrySty = c->entrySty;
    if (scRight) *scRight = int16_t(c->scRight);
    if (scale) *scale = c->scale;
    return PML_OK;
}

// The row has no effect: label and suffix belong to the column, and a later call for another row
// overwrites them.
int16_t CPmlTiles::SetGridScLabelSuffix(int t, int row, int col, const char* label,
                                        const char* suffix) {
    PML_TILECOL* c = ColOf(Get(t), col);
    if (!c) return PML_BADARG;
    c->label = label ? label : "";
    c->suffix = suffix ? suffix : "";
    return PML_OK;
}

int16_t CPmlTiles::GetGridScLabelSuffix(int t, int row, int col, const char** label,
                                        const char** suffix) const {
    const PML_TILECOL* c = ColOf(Get(t), col);
    if (!c) return PML_BADARG;
    if (label) *label = c->label.c_str();
    if (suffix) *suffix = c->suffix.c_str();
    return PML_OK;
}

// The mirror case of the column texts: here col has no effect, and the texts belong to the row.
// The tile must be a grid, while the column texts can be set on a field tile too.
int16_t CPmlTiles::SetGridFldLabelPrefix(int t, int row, int col, const char* label,
                                         const char* prefix) {
    CPmlTile* p = Get(t);
    if (!p || p->kind != PML_TI_GRID || row < 1 || row > p->rows) return PML_BADARG;
    p->rowTexts[size_t(row) - 1].label = label ? label : "";
    p->rowTexts[size_t(row) - 1].prefix = prefix ? prefix : "";
    return PML_OK;
}

int16_t CPmlTiles::GetGridFldLabelPrefix(int t, int row, int col, const char** label,
                                         const char** prefix) const {
    const CPmlTile* p = Get(t);
    if (!p || p->kind != PML_TI_GRID || row < 1 || row > p->rows) return PML_BADARG;
    if (label) *label = p->rowTexts[size_t(row) - 1].label.c_str();
    if (prefix) *prefix = p->rowTexts[size_t(row) - 1].prefix.c_str();
    return PML_OK;
}

// Stores one rectangle in the cell. Four zeros pass the checks and unset the entry, because the
// readers take all zeros as not set.
int16_t CPmlTiles::SetEntry(int t, int row, int col, int entry, int left, int top, int right,
                            int bottom) {
    PML_TILECELL* c = const_cast<PML_TILECELL*>(Cell(t, row, col));
    int place = EntryPlace(entry);
    if (!c || place < 0 || entry > 251 || left < 0 || top < 0 || right < left || bottom < top ||
        right > 32767 || bottom > 32767)
        return PML_BADARG;
    // Grows just far enough and fills the gap with zeros: setting box 2 first gives 24 numbers, in
    // which the special entries and box 1 read as not set.
    if (c->entries.size() < size_t(place) + 4) c->entries.resize(size_t(place) + 4, 0);
    int16_t* e = &c->entries[size_t(place)];
    e[0] = int16_t(left);
    e[1] = int16_t(top);
    e[2] = int16_t(right);
    e[3] = int16_t(bottom);
    return PML_OK;
}

// Tells a wrong argument (PML_BADARG) from an entry that is not set, for which there are two
// codes, depending on how far the array has grown.
int16_t CPmlTiles::GetEntry(int t, int row, int col, int entry, int16_t* left, int16_t* top,
                            int16_t* right, int16_t* bottom) const {
    const PML_TILECELL* c = Cell(t, row, col);
    int place = EntryPlace(entry);
    if (!c || place < 0) return PML_BADARG;
    // The array never grew as far as this entry.
    if (c->entries.size() < size_t(place) + 4) return PML_END;
    const int16_t* e = &c->entries[size_t(place)];
    // The place exists only because a later entry was set, or this one was set to zeros.
    if (!e[0] && !e[1] && !e[2] && !e[3]) return PML_FAIL;
    if (left) *left = e[0];
    if (top) *top = e[1];
    if (right) *right = e[2];
    if (bottom) *bottom = e[3];
    return PML_OK;
}

// Start with *entry at 0 and pass it back to get the next entry that is set. At PML_END *entry and
// the coordinates keep their last values.
int16_t CPmlTiles::EnumEntries(int t, int row, int col, int16_t* entry, int16_t* left, int16_t* top,
                               int16_t* right, int16_t* bottom) const {
    const PML_TILECELL* c = Cell(t, row, col);
    if (!c || !entry) return PML_BADARG;
    // The order: OTHERBLANK, OTHERBOX, NOANS, EXPLICITNA, then the boxes.
    static const int specials[4] = {-1, -2, -4, -3};
    // These steps must follow the same order as specials. A start value of 0 falls to the default
    // and begins with -1.
    int next;
    switch (*entry) {
    case -1:
        next = -2;
        break;
    case -2:
        next = -4;
        break;
    case -4:
        next = -3;
        break;
    case -3:
        next = 1;
        break;
    default:
        next = *entry >= 1 ? *entry + 1 : -1;
        break;
    }
    for (;;) {
        int place = EntryPlace(next);
        bool beyond = c->entries.size() < size_t(place) + 4;
        // Boxes lie in rising order, so the first one past the array ends the walk. A special past
        // it proves nothing about the next: with only EXPLICITNA set the array has 12 numbers, too
        // few for NOANS at 12, yet EXPLICITNA at 8 comes after it in the walk.
        if (next >= 1 && beyond) return PML_END;
        if (!beyond) {
            const int16_t* e = &c->entries[size_t(place)];
            if (e[0] || e[1] || e[2] || e[3]) {
                *entry = int16_t(next);
                if (left) *left = e[0];
                if (top) *top = e[1];
                if (right) *right = e[2];
                if (bottom) *bottom = e[3];
                return PML_OK;
            }
        }
        if (next >= 1) {
            ++next;
        } else {
            int i = 0;
            while (specials[i] != next)
                ++i;
            // The last special leads on to box 1. As next is one of the four here, the search
            // above always stops.
            next = i == 3 ? 1 : specials[i + 1];
        }
    }
}

// Requires all fields of a column to share one scale, since the layout holds a single scale per
// column. On failure the columns already passed keep their new scale, so the grid should not be
// used as finished.
int16_t CPmlTiles::FinishGrid(int t, const CPmlFields* fields) {
    CPmlTile* p = Get(t);
    if (!p || !fields) return PML_BADARG;
    if (p->rows < 1 || p->cols < 1) return PML_FAIL;
    for (int c = 0; c < p->cols; ++c) {
        PML_TILECOL& col = p->colLayouts[size_t(c)];
        col.scale = 0;
        for (int r = 0; r < p->rows; ++r) {
            int16_t scale = 0;
            // Row and column count from 0 here, so the index needs no correction as it does in
            // Cell.
            int16_t f = p->cells[size_t(r) * size_t(p->cols) + size_t(c)].field;
            if (f < 1 || fields->GetScale(f, &scale) != PML_OK) return PML_FAIL;
            // The first row sets the column's scale and every further row must match it: scales 4,
            // 4, 7 fail at the third row.
            if (r == 0)
                col.scale = scale;
            else if (scale != col.scale)
                return PML_FAIL;
        }
    }
    return PML_OK;
}

// Gives a text for any value, never null: 2 gives "Horiz Above", 0 and 8 give "Undefined".
const char* CPmlTiles::GetStrForLabelsAt(int value) {
    return value >= 1 && value <= 7 ? kLabelsName[value - 1] : "Undefined";
}

const char* CPmlTiles::GetStrForEntStyle(int value) {
    return value >= 1 && value <= 17 ? kStyleName[value - 1] : "Undefined";
}

// ---------------------------------------------------------------- writing

namespace {

// The attribute makes the compiler check the arguments against fmt. It sits on a separate
// declaration because GCC does not take it in this position on a definition.
int16_t Putf(PML_WRITER32* w, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int16_t Putf(PML_WRITER32* w, const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the full text needs, so 256 or more means it was cut. Failing
    // here keeps half a tag out of the file.
    if (n < 0 || size_t(n) >= sizeof buf) return PML_FAIL;
    return PML_WriteBuff(w->file, buf, n);
}

// The variable e is both the cursor and the code written, so entries come out in the order of
// EnumEntries. Running out of entries is no error; a failed write stops the loop and is returned.
int16_t WriteEntries(PML_WRITER32* w, const CPmlTiles* list, int t, int row, int col, int indent) {
    int16_t e = 0, l, tp, r, b;
    int16_t rc = PML_OK;
    while (rc == PML_OK && list->EnumEntries(t, row, col, &e, &l, &tp, &r, &b) == PML_OK)
        rc = PML_EntryTagOut(w, indent, e, l, tp, r, b);
    return rc;
}

// " LABEL=" with the label in body form and the tag's end, or just ">".
int16_t WriteLabelEnd(PML_WRITER32* w, const std::string& label) {
    // Callers leave their tag open after SUFFIX or PREFIX, so both ways through here have to close
    // it.
    if (label.empty()) return PML_WriteStr(w->file, ">\r\n");
    int16_t rc = PML_WriteStr(w->file, " LABEL=\r\n");
    if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, label.c_str(), 0);
    if (rc == PML_OK) rc = PML_WriteStr(w->file, "\r\n            >\r\n");
    return rc;
}

} // namespace

// Gathers the attributes before writing, so that a layout with nothing to tell leaves no empty tag
// behind.
int16_t PmlWriteTileLayout(PML_WRITER32* w, int indent, const PML_TILECOL& col,
                           const CPmlTile& tile) {
    if (!w || !w->file) return PML_BADARG;
    const bool old = w->oldGen != 0;
    std::string parts;
    char num[32];
    if (col.scRight) parts += " SCRIGHT";
    // The old form carries the tile's position in this tag; in the new form _Write32 puts it in
    // the tile's start tag. A width of 0 or 1 is not written.
    if (old && tile.beside) parts += " QURIGHT";
    if (old && tile.width > 1) {
        std::snprintf(num, sizeof num, " QUWIDTH=%d", tile.width);
        parts += num;
    }
    // The range tests also guard the table lookup. The old form goes without LIST labels and
    // without any entry style.
    if ((col.labelsAt >= 1 && col.labelsAt <= 6) || (col.labelsAt == 7 && !old)) {
        parts += " LABELS=";
        parts += kLabelsWord[col.labelsAt - 1];
    }
    if (!old && col.entrySty >= 1 && col.entrySty <= 17) {
        parts += " ENTRYSTY=";
        parts += kStyleWord[col.entrySty - 1];
    }
    if (parts.empty()) return PML_OK;
    // Printing an empty string with the width indent gives the leading spaces.
    return Putf(w, "%*s<LAYOUT%s>\r\n", indent, "", parts.c_str());
}

// Writes the new form only and refuses an old-generation writer. With paper at 0, layouts and
// entries are left out and just the content of the tile is written.
int16_t CPmlTile::_Write32(PML_WRITER32* w, int t, int paper, const CPmlTiles* list) const {
    if (!w || !w->file || !list) return PML_BADARG;
    if (w->oldGen) return PML_BADARG;
    // The first failed write stays in rc and stops everything after it, the end tag included.
    int16_t rc = PML_OK;
    if (kind == PML_TI_FIELD) {
        rc = PML_TileFieldTagStart(w, t, beside, width, cells[0].field);
        if (rc == PML_OK && paper) rc = PmlWriteTileLayout(w, 12, colLayouts[0], *this);
        if (rc == PML_OK && paper) rc = WriteEntries(w, list, t, 1, 1, 12);
    } else if (kind == PML_TI_GRID) {
        rc = PML_TileGridTagStart(w, t, beside, width, rows, cols, arrangement, name.c_str(), uid);
        // Columns are the outer loop, and each one lists all rows, as the row tag names the field
        // of that cell. With 3 columns and 5 rows there are 15 row tags, and each row's prefix and
        // label are repeated 3 times.
        for (int c = 1; c <= cols && rc == PML_OK; ++c) {
            const PML_TILECOL& col = colLayouts[size_t(c) - 1];
            rc = Putf(w, "            <FLDCOL=%d SUFFIX=", c);
            if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, col.suffix.c_str(), 1);
            if (rc == PML_OK) rc = WriteLabelEnd(w, col.label);
            if (rc == PML_OK && paper) rc = PmlWriteTileLayout(w, 15, col, *this);
            for (int r = 1; r <= rows && rc == PML_OK; ++r) {
                const PML_TILEROW& row = rowTexts[size_t(r) - 1];
                rc = Putf(w, "            <FLDROW=%d FIELD=%d PREFIX=", r,
                          cells[size_t(r - 1) * size_t(cols) + size_t(c - 1)].field);
                if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, row.prefix.c_str(), 1);
                if (rc == PML_OK) rc = WriteLabelEnd(w, row.label);
                if (rc == PML_OK && paper) rc = WriteEntries(w, list, t, r, c, 21);
            }
        }
    } else {
        rc = PML_TileTextTagStart(w, t, beside, width);
        if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, text.c_str(), 0);
        if (rc == PML_OK) rc = PML_WriteStr(w->file, "\r\n");
    }
    if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_TILE_END);
    return rc;
}

// Writes the old form only and refuses a new-generation writer. Entries are not written, nor are a
// grid's name and texts.
int16_t CPmlTile::_Write16(PML_WRITER32* w, int q, int t, int paper, const CPmlTiles* list,
                           int base, const CPmlQstnrs* qstnrs) const {
    // Text questions are numbered after the highest field, from 1 in a file
    // without fields (a questionnaire whose questions have no scale yet).
    if (!w || !w->file || !w->oldGen || base < 0 || !list) return PML_BADARG;
    int16_t rc = PML_OK;
    // Writes one question with its end tag. A null layout, as text tiles pass, leaves the layout
    // tag out.
    auto question = [&](int number, const PML_TILECOL* layout) {
        int16_t r = Putf(w, "         <QUESTION=%d>\r\n", number);
        if (r == PML_OK && paper && layout) r = PmlWriteTileLayout(w, 12, *layout, *this);
        if (r == PML_OK) r = PML_EndTagOut(w, PML_TAG_QUESTION_END);
        return r;
    };
    if (kind == PML_TI_TEXT) {
        int16_t index = 0;
        if (PmlFindTextTile(qstnrs, q, t, &index) != PML_OK) return PML_BADARG;
        // Only the number goes out here, not the text: with base 40 and index 2 the question is
        // 42.
        rc = question(base + index, nullptr);
    } else if (kind == PML_TI_FIELD) {
        rc = question(cells[0].field, &colLayouts[0]);
    } else {
        // A grid becomes one question per cell, column by column, numbered by its field: 2 rows
        // and 3 columns give 6 questions, each with its column's layout.
        for (int c = 0; c < cols && rc == PML_OK; ++c)
            for (int r = 0; r < rows && rc == PML_OK; ++r)
                rc = question(cells[size_t(r) * size_t(cols) + size_t(c)].field,
                              &colLayouts[size_t(c)]);
    }
    return rc;
}

// ---------------------------------------------------------------- reading

namespace {

int WordIndex(const char* const* words, int n, const char* v) {
    // Case is ignored. The result is the code itself, i + 1, which leaves 0 free to mean an
    // unknown word.
    for (int i = 0; i < n; ++i)
        if (strcasecmp(words[i], v) == 0) return i + 1;
    return 0;
}

// Reads the attributes of a LAYOUT tag into col and the tile's position.
int16_t ReadLayout(PML_READER32* r, PML_TILECOL& col, CPmlTile& tile, bool& warn) {
    char tok[51], val[64];
    int end = 0, has = 0;
    // The first call takes the tag name, so no value buffer is given; the loop then takes one
    // attribute at a time until end is set.
    int16_t rc = PML_ReadNextTag(r, tok, nullptr, 0, &end, &has);
    if (rc != PML_OK) return PML_MALFORMED;
    while (!end) {
        rc = PML_ReadNextTag(r, tok, val, sizeof val, &end, &has);
        if (rc != PML_OK) return PML_MALFORMED;
        if (!tok[0]) continue;
        auto is = [&](const char* k) { return strcasecmp(tok, k) == 0; };
        if (is("LABELS")) {
            // LEFT is taken as another word for code 3, so it is written back as RIGHT.
            int i = strcasecmp(val, "LEFT") == 0 ? 3 : WordIndex(kLabelsWord, 7, val);
            // An unknown word keeps the earlier value and costs only a warning, whereas a bad
            // width below makes the whole tag malformed.
            if (i)
                col.labelsAt = int16_t(i);
            else
                warn = true;
        } else if (is("ENTRYSTY")) {
            int i = WordIndex(kStyleWord, 17, val);
            if (i)
                col.entrySty = int16_t(i);
            else
                warn = true;
        } else if (is("SCRIGHT")) {
            col.scRight = 1;
            if (has) warn = true;
        } else if (is("QURIGHT") || is("TIRIGHT")) {
            tile.beside = 1;
            if (has) warn = true;
        } else if (is("QUWIDTH") || is("TIWIDTH")) {
            long v;
            if (!PmlParseInt(val, &v) || v <= 0) return PML_MALFORMED;
            tile.width = int32_t(v);
        } else {
            warn = true;
        }
    }
    return PML_OK;
}

// Reads one ENTRY tag and stores its rectangle through SetEntry. The codes given to the four words
// must match those of EntryPlace.
int16_t ReadEntry(PML_READER32* r, CPmlTiles* list, int t, int row, int col, bool& warn) {
    char tok[51], val[128];
    int end = 0, has = 0;
    int16_t rc = PML_ReadNextTag(r, tok, val, sizeof val, &end, &has);
    // The tag's own value names the entry. If the tag ended already there, the needed AT would be
    // missing.
    if (rc != PML_OK || !has || end) return PML_MALFORMED;
    int entry;
    long v;
    if (strcasecmp(val, "OTHERBLANK") == 0)
        entry = -1;
    else if (strcasecmp(val, "OTHERBOX") == 0)
        entry = -2;
    else if (strcasecmp(val, "EXPLICITNA") == 0)
        entry = -3;
    else if (strcasecmp(val, "NOANS") == 0)
        entry = -4;
    else if (PmlParseInt(val, &v) && v >= 1 && v <= 251)
        entry = int(v);
    else
        return PML_MALFORMED;
    long at[4];
    bool haveAt = false;
    while (!end) {
        rc = PML_ReadNextTag(r, tok, val, 101, &end, &has);
        if (rc != PML_OK) return PML_MALFORMED;
        if (!tok[0]) continue;
        if (strcasecmp(tok, "AT") == 0) {
            const char* p = val;
            // Takes four numbers parted by commas, such as 10,20,300,40. The limit of 28800 keeps
            // each one well inside an int16_t.
            for (int i = 0; i < 4; ++i) {
                char* e = nullptr;
                at[i] = std::strtol(p, &e, 10);
                if (e == p || at[i] < 0 || at[i] > 28800) return PML_MALFORMED;
                p = e;
                if (i < 3) {
                    if (*p != ',') return PML_MALFORMED;
                    ++p;
                }
            }
            haveAt = true;
        } else {
            warn = true;
        }
    }
    if (!haveAt) return PML_MALFORMED;
    // SetEntry still tests that right is not before left and bottom not above top; a refusal means
    // the file is wrong, not the call.
    return list->SetEntry(t, row, col, entry, int(at[0]), int(at[1]), int(at[2]), int(at[3])) ==
                   PML_OK
               ? PML_OK
               : PML_MALFORMED;
}

// A formatted text attribute value (quotes removed) decoded into out.
int16_t DecodeAttr(const char* val, std::string& out, int keep, bool dropBreaks) {
    // One buffer per thread, overwritten by the next call, which is why the result is copied to
    // out at once.
    static thread_local char buf[2001];
    int16_t rc = PmlDecodePtc(reinterpret_cast<const uint8_t*>(val), std::strlen(val), false, buf,
                              sizeof buf, keep != 0, dropBreaks, nullptr);
    // Any other code stores the text and is passed on, so a PML_WARN result still has a usable
    // value.
    if (rc == PML_FAIL) return PML_MALFORMED;
    out = buf;
    return rc;
}

// Reads a column or row tag of a grid and makes it the current one for the tags that follow.
// Warnings come back through warn, so a return other than PML_OK is an error.
int16_t ReadGridItem(PML_READER32* r, CPmlTile& tile, const CPmlFields* fields, bool isCol,
                     int& curCol, int& curRow, int keep, bool& warn) {
    char tok[51];
    // The buffer is shared with PmlReadTile and refilled by each read, so a value has to be used
    // before the next tag is read.
    char* val = PmlSharedBuffer();
    int end = 0, has = 0;
    long n;
    int16_t rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
    if (rc != PML_OK || !has || !PmlParseInt(val, &n)) return PML_MALFORMED;
    if (tile.kind != PML_TI_GRID) return PML_MALFORMED;
    if (isCol) {
        if (n < 1 || n > tile.cols) return PML_MALFORMED;
        curCol = int(n);
        // A new column starts without a row, so PmlReadTile refuses an entry that comes before the
        // column's first row tag.
        curRow = 0;
    } else {
        // A row tag names the cell where it crosses the current column, so a column must come
        // first.
        if (!curCol) return PML_WRONGPLACE;
        // A row tag that ends after its number is malformed, while a column tag may do so.
        if (n < 1 || n > tile.rows || end) return PML_MALFORMED;
        curRow = int(n);
    }
    while (!end) {
        rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
        if (rc != PML_OK) return PML_MALFORMED;
        if (!tok[0]) continue;
        auto is = [&](const char* k) { return strcasecmp(tok, k) == 0; };
        std::string* target = nullptr;
        if (isCol && is("SUFFIX")) target = &tile.colLayouts[size_t(curCol) - 1].suffix;
        if (isCol && is("LABEL")) target = &tile.colLayouts[size_t(curCol) - 1].label;
        if (!isCol && is("PREFIX")) target = &tile.rowTexts[size_t(curRow) - 1].prefix;
        if (!isCol && is("LABEL")) target = &tile.rowTexts[size_t(curRow) - 1].label;
        if (target) {
            // Labels are decoded with dropBreaks false, suffixes and prefixes with true, in step
            // with the 0 and 1 that _Write32 passes for them.
            rc = DecodeAttr(val, *target, keep, !is("LABEL"));
            if (rc == PML_MALFORMED) return rc;
            if (rc == PML_WARN) warn = true;
        } else if (!isCol && is("FIELD")) {
            long k;
            int16_t scale;
            // The field must already be defined, so the fields have to be read before the tiles
            // that use them.
            if (!PmlParseInt(val, &k) || k < 1 || k > 2000 || fields->GetScale(int(k), &scale))
                return PML_MALFORMED;
            tile.cells[size_t(curRow - 1) * size_t(tile.cols) + size_t(curCol - 1)].field =
                int16_t(k);
        } else {
            warn = true;
        }
    }
    return PML_OK;
}

} // namespace

// Reads one tile and puts its number in *tileNo. PML_WARN means the tile is complete but something
// in it was skipped or replaced. After an error the tile may already be in the list, partly
// filled.
int16_t PmlReadTile(CPmlTiles* list, PML_READER32* r, const CPmlFields* fields, int keepFormat,
                    int page, int16_t* tileNo) {
    if (!list || !r || !fields || !tileNo) return PML_BADARG;
    const bool old = r->oldGen != 0;
    char tok[51];
    char* val = PmlSharedBuffer();
    int end = 0, has = 0;
    bool warn = false;
    int16_t id = PML_NextTagIs(r);
    // Group tags of the old form have no counterpart in the list and are passed over, however many
    // come in a row.
    while (id == PML_TAG_GROUP && old) {
        int16_t rc = _PML_SkipToTagEnd(r);
        if (rc != PML_OK) return PML_MALFORMED;
        id = PML_NextTagIs(r);
    }
    // No further tile here. The end tag has only been looked at, so the caller can still read it.
    if (id == PML_TAG_PAGE_END || id == PML_TAG_QSTNR_END) return PML_END;
    // Each generation has its own tag: QUESTION in the old form, TILE in the new one.
    if (id == PML_TAG_GROUP || (id == PML_TAG_TILE && old) || (id == PML_TAG_QUESTION && !old))
        return PML_MALFORMED;
    if (id != PML_TAG_TILE && id != PML_TAG_QUESTION)
        return id == PML_EOF || id == PML_MALFORMED ? PML_MALFORMED : PML_WRONGPLACE;
    int16_t rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
    long n;
    if (rc != PML_OK || !has || !PmlParseInt(val, &n)) return PML_MALFORMED;
    int t;
    if (id == PML_TAG_QUESTION) {
        // An old question carries a field number but no tile number, so it goes after the last
        // tile: with *tileNo at 6 it becomes tile 7. The caller must therefore hand back the value
        // from the call before.
        t = *tileNo + 1;
        if (t > 3000 || n < 1 || n > 32767) return PML_MALFORMED;
        int16_t q = int16_t(n);
        const char* text = nullptr;
        // Turns the question number into a field number, or gives the text of a question that has
        // no field; the text decides which kind of tile is inserted.
        if (PmlMapOldFieldNumber(fields, &q, &text) != PML_OK) return PML_MALFORMED;
        if (text)
            rc = list->InsertText(text, page, t);
        else if (q >= 1 && fields->GetScale(q, nullptr) == PML_OK)
            rc = list->InsertField(q, page, t);
        else
            return PML_MALFORMED;
        if (rc != PML_OK) return rc;
        while (!end) {
            rc = PML_ReadNextTag(r, tok, nullptr, 0, &end, &has);
            if (rc != PML_OK) return PML_MALFORMED;
            // INGROUP is dropped silently, as the group tags are; other attributes give a warning.
            if (tok[0] && strcasecmp(tok, "INGROUP") != 0) warn = true;
        }
    } else {
        if (n < 1 || n > 3000) return PML_MALFORMED;
        t = int(n);
        bool text = false, grid = false, scaled = false, beside = false;
        long field = 0, rows = 0, cols = 0, width = 0;
        std::string name, uid;
        // The attributes may come in any order, so they are collected first and the kind of tile
        // is settled after the loop.
        while (!end) {
            rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
            if (rc != PML_OK) return PML_MALFORMED;
            if (!tok[0]) continue;
            auto is = [&](const char* k) { return strcasecmp(tok, k) == 0; };
            long v = 0;
            if (is("FIELD") || is("FLDROWS") || is("FLDCOLS") || is("TIWIDTH")) {
                // One test serves the four numbers, each at least 1, so 0 afterwards means that
                // the attribute was missing.
                if (!PmlParseInt(val, &v) || v < 1) return PML_MALFORMED;
                (is("FIELD") ? field : is("FLDROWS") ? rows : is("FLDCOLS") ? cols : width) = v;
                if (is("FIELD") && (v > 2000 || fields->GetScale(int(v), nullptr) != PML_OK))
                    return PML_MALFORMED;
            } else if (is("TEXT")) {
                text = true;
            } else if (is("GRID")) {
                grid = true;
            } else if (is("SCALEDCOLS")) {
                scaled = true;
            } else if (is("SCALEDROWS")) {
                return PML_MALFORMED;
            } else if (is("NAME")) {
                name = val;
            } else if (is("UID")) {
                uid = val;
            } else if (is("TIRIGHT")) {
                beside = true;
                if (has) warn = true;
            } else {
                warn = true;
            }
        }
        // These attributes belong to grids alone; next to FIELD or TEXT they make the tag
        // malformed.
        bool gridBits = rows || cols || scaled;
        if (grid && !text && !field && rows && cols && scaled) {
            // A uid that fails the test is replaced by a new one with a warning; a missing one is
            // replaced silently.
            rc = list->InsertGrid(int(rows), int(cols), 1, name.c_str(),
                                  TestMorvellUID(uid.c_str(), 1) ? uid.c_str() : nullptr, page, t);
            if (!uid.empty() && !TestMorvellUID(uid.c_str(), 1)) warn = true;
        } else if (field && !grid && !text && !gridBits) {
            rc = list->InsertField(int(field), page, t);
        } else if (text && !grid && !field && !gridBits) {
            static thread_local char body[2001];
            // The text follows the tag as its body, so it must be read before the tile can be
            // inserted.
            rc = _PML_ReadPtcFromPml(r, nullptr, body, sizeof body, keepFormat, 0);
            if (rc == PML_WARN) warn = true;
            if (rc != PML_OK && rc != PML_WARN) return PML_MALFORMED;
            rc = list->InsertText(body, page, t);
        } else {
            return PML_MALFORMED;
        }
        if (rc != PML_OK) return rc;
        // Old questions skip this step and get their position from the layout tag, through
        // ReadLayout.
        list->SetPosition(t, beside, int(width));
    }
    *tileNo = int16_t(t);
    // The pointer stays good for the whole loop, since nothing below inserts or replaces a tile.
    CPmlTile* tile = list->Get(t);
    // Current grid column and row, 0 while none has been read; a field tile leaves both at 0.
    int curCol = 0, curRow = 0;
    for (;;) {
        id = PML_NextTagIs(r);
        if (id == PML_TAG_TILE_END || id == PML_TAG_QUESTION_END) {
            rc = PML_EndTagIn(r, id);
            if (rc == PML_WARN) warn = true;
            if (rc != PML_OK && rc != PML_WARN) return rc;
            break;
        }
        if (id == PML_TAG_PAGE_END || id == PML_TAG_QSTNR_END) return PML_END;
        if (id == PML_TAG_LAYOUT) {
            PML_TILECOL* col = tile->kind == PML_TI_FIELD ? &tile->colLayouts[0]
                               : tile->kind == PML_TI_GRID && curCol
                                   ? &tile->colLayouts[size_t(curCol) - 1]
                                   : nullptr;
            // A text tile has no layout, and a grid has none until a column tag has named one.
            if (!col) return PML_MALFORMED;
            rc = ReadLayout(r, *col, *tile, warn);
        } else if (id == PML_TAG_ENTRY) {
            // In a grid an entry belongs to the crossing of the current column and row, so both
            // must be known.
            if (tile->kind == PML_TI_TEXT || (tile->kind == PML_TI_GRID && (!curCol || !curRow)))
                return PML_MALFORMED;
            rc = ReadEntry(r, list, t, curRow, curCol, warn);
        } else if (id == PML_TAG_FLDCOL || id == PML_TAG_FLDROW) {
            rc = ReadGridItem(r, *tile, fields, id == PML_TAG_FLDCOL, curCol, curRow, keepFormat,
                              warn);
        } else {
            return id == PML_EOF || id == PML_MALFORMED ? PML_MALFORMED : PML_WRONGPLACE;
        }
        // The helpers report warnings through warn and never return PML_WARN, so any other code
        // here is an error.
        if (rc != PML_OK) return rc;
    }
    // Waits for the end tag because the fields of a column arrive row by row and can be compared
    // only when all are in.
    if (tile->kind == PML_TI_GRID) {
        rc = list->FinishGrid(t, fields);
        if (rc != PML_OK) return rc;
    }
    return warn ? PML_WARN : PML_OK;
}
