// The tiles of one questionnaire: text, field and grid tiles with their
// layouts and, on paper, the rectangles of their answer entries.
#pragma once

#include "pmlformat/pml_fields.h"

// Keeps the tiles of a questionnaire in the numbered slots of one list, whose methods address a
// tile by its number t and a grid cell by row and column as well. InsertText, InsertField and
// InsertGrid create the three kinds; for a grid, setters then supply fields, layouts, labels and
// entry rectangles, and FinishGrid completes the columns' scales. PmlCreateTiles and
// PmlDestroyTiles begin and end a list, PmlReadTile takes tiles from a reader, and the tile's own
// write methods send them to a writer.
class CPmlQstnrs;

struct PML_TILECOL {
    int16_t scale = 0; // set by FinishGrid
    int32_t scRight = 0;
    int16_t labelsAt = 0;
    int16_t entrySty = 0;
    std::string label, suffix;
};

// Box 1 starts at index 16, right after the four special entries, and box 3 fills 24 to 27.
// Changing the order of the special entries or their number moves every box.
struct PML_TILECELL {
    int16_t field = 0;
    // Four values (left, top, right, bottom) per entry: OTHERBLANK at 0,
    // OTHERBOX at 4, EXPLICITNA at 8, NOANS at 12, box n at 4n + 12.
    std::vector<int16_t> entries;
};

struct PML_TILEROW {
    std::string label, prefix;
};

// No kind is 0, so a tile whose kind still has its default is none of the three.
enum : int16_t { PML_TI_FIELD = 1, PML_TI_GRID = 2, PML_TI_TEXT = 3 };

class BRINDLEX_API CPmlTile {
public:
    int32_t defined = 0;
    int16_t kind = 0;
    int16_t arrangement = 0;
    int16_t page = 0;
    int16_t rows = 0, cols = 0;
    int32_t width = 0;
    int32_t beside = 0;
    std::string name;
    // Room for the 13 characters of an identifier and its terminator.
    char uid[14] = {};
    std::string text;
    std::vector<PML_TILECOL> colLayouts;
    std::vector<PML_TILECELL> cells;
    std::vector<PML_TILEROW> rowTexts;

    int16_t _Write32(PML_WRITER32* w, int t, int paper, const class CPmlTiles* list) const;
    int16_t _Write16(PML_WRITER32* w, int q, int t, int paper, const class CPmlTiles* list,
                     int base, const CPmlQstnrs* qstnrs) const;
};

class BRINDLEX_API CPmlTiles {
public:
    CPmlTiles() = default;
    ~CPmlTiles();
    // Copying is ruled out, so a list is handed on by pointer, as PmlCreateTiles and
    // PmlDestroyTiles do.
    CPmlTiles(const CPmlTiles&) = delete;
    CPmlTiles& operator=(const CPmlTiles&) = delete;

    int16_t InsertText(const char* text, int page, int t);
    int16_t InsertField(int field, int page, int t);
    int16_t InsertGrid(int rows, int cols, int arrangement, const char* name, const char* uid,
                       int page, int t);
    int16_t Delete(int t);
    int16_t GetCount(int16_t* count, int16_t* highest) const;
    int16_t EnumTiles(int16_t* cursor, int16_t* kind) const;
    int16_t SetPosition(int t, int beside, int width);
    int16_t GetPosition(int t, int16_t* beside, int16_t* width) const;
    int16_t GetPage(int t, int16_t* page) const;
    int16_t GetInlineText(int t, const char** text) const;
    int16_t GetGridProp(int t, int16_t* rows, int16_t* cols, int16_t* arrangement,
                        const char** name, const char** uid) const;
    int16_t EnumGridRows(int t, int16_t* row) const;
    int16_t EnumGridCols(int t, int16_t* col) const;
    int16_t SetField(int t, int row, int col, int field);
    int16_t GetField(int t, int row, int col, int16_t* field) const;
    int16_t SetLayout(int t, int col, int labelsAt, int entrySty, int scRight);
    int16_t GetLayout(int t, int row, int col, int16_t* labelsAt, int16_t* entrySty,
                      int16_t* scRight, int16_t* scale) const;
    int16_t SetGridScLabelSuffix(int t, int row, int col, const char* label, const char* suffix);
    int16_t GetGridScLabelSuffix(int t, int row, int col, const char** label,
                                 const char** suffix) const;
    int16_t SetGridFldLabelPrefix(int t, int row, int col, const char* label, const char* prefix);
    int16_t GetGridFldLabelPrefix(int t, int row, int col, const char** label,
                                  const char** prefix) const;
    int16_t SetEntry(int t, int row, int col, int entry, int left, int top, int right, int bottom);
    int16_t GetEntry(int t, int row, int col, int entry, int16_t* left, int16_t* top,
                     int16_t* right, int16_t* bottom) const;
    int16_t EnumEntries(int t, int row, int col, int16_t* entry, int16_t* left, int16_t* top,
                        int16_t* right, int16_t* bottom) const;
    // A column's scale stays 0 until this has run, so call it before relying on the scale from
    // GetLayout. The field list is passed in because a cell holds just a field number.
    int16_t FinishGrid(int t, const CPmlFields* fields);
    static const char* GetStrForLabelsAt(int value);
    static const char* GetStrForEntStyle(int value);

    // The const covers the list, not its tiles: through a const list a caller still gets a tile it
    // can change.
    CPmlTile* Get(int t) const;
    void ReserveSlots(int room) { slots_.Reserve(room); }

private:
    // The creating function can reach slots_ directly, so a change to the private part has to be
    // checked against it too.
    friend BRINDLEX_API int16_t PmlCreateTiles(CPmlTiles** list, int room);
    const PML_TILECELL* Cell(int t, int row, int col) const;
    PmlSlots<CPmlTile> slots_;
};

BRINDLEX_API int16_t PmlCreateTiles(CPmlTiles** list, int room);
BRINDLEX_API int16_t PmlDestroyTiles(CPmlTiles** list);
BRINDLEX_API int16_t PmlReadTile(CPmlTiles* list, PML_READER32* r, const CPmlFields* fields,
                                 int keepFormat, int page, int16_t* tileNo);
BRINDLEX_API int16_t PmlWriteTileLayout(PML_WRITER32* w, int indent, const PML_TILECOL& col,
                                        const CPmlTile& tile);
