// The tally engine: the project's cache of computed tallies (TALLY_CACHE,
// the manager of the project's tally slot, object kind 0x8000000) and the
// computation of one tally over the forms of the answer database.
//
// A tally counts the answer positions of a row item (a question or a
// question group, through an optional rescale), optionally broken down by a
// column item and a layer item, over the forms that pass up to three form
// selections. Callers describe what they need as a TALLY_KEY, made by one
// of the key makers, and ask the cache for the entry (Tally_GetEntry); the
// cache computes a missing entry once and keeps it, a failed computation
// with its figure problem code.
//
// An entry handed out by Tally_GetEntry is pinned until the caller gives it
// back with Tally_ReleaseEntry: requests nested in a computation may evict,
// drop and clear entries, and none of them frees a pinned entry (a dropped
// pinned entry is freed when it is released).
//
// TALLY_KEY, 52 bytes compared as raw bytes (every unused field 0):
//   0 u32 options (bit 0 report-on column keys), 4 ITEM_REF row, 6 i16 row
//   rescale, 8 column, 10 its rescale, 12 layer, 14 its rescale, 16 u32
//   selection A, 20 B, 24 C, 28 BIN_SORT row, 36 column, 44 layer.
// TALLY_SEL words: bits 0-2 the kind: 0 none, 1 form select n (n x 8 + 1),
// 2 report-on step (step << 15 | (document x 8) & 0x7FFF | 2), 3 a number
// n (n x 8 + 3), which every form passes.
//
// Position numbering per dimension: answers 1 to n; with an Other and an
// n/a position, Other is n - 1 and n/a n. In the column and layer
// dimensions position count + 1 collects the forms that did not answer
// (without such an item it is the only position).
#pragma once

#include <cstdint>
#include <cstring>

#include "report/fig_items.h"
#include "report/itemref.h"
#include "util/vellcore.h"

struct FORM_SEL;
struct PACKEDSTR;
struct PROJ_MGR_OPS;
struct REPORT_ON;

using TALLY_SEL = uint32_t;

#pragma pack(push, 4)
struct TALLY_KEY {
    uint32_t options;
    ITEM_REF row;
    int16_t rowRescale;
    ITEM_REF col;
    int16_t colRescale;
    ITEM_REF layer;
    int16_t layerRescale;
    TALLY_SEL selA;
    TALLY_SEL selB;
    TALLY_SEL selC;
    BIN_SORT rowBins;
    BIN_SORT colBins;
    BIN_SORT layerBins;
};

// Per cell: sum of weight x value, of weight x value squared, minimum,
// maximum, median, total base, answered base, weight of numeric values.
struct TALLY_STAT {
    float sum;
    float sumSq;
    float min;
    float max;
    float median;
    float totalBase;
    float answeredBase;
    float numWeight;
};

// A cell's sums, bases and median as the computation added them up, in
// double (TALLY_STAT keeps them as floats): the figures shown are computed
// from these.
struct TALLY_EXACT {
    double sum;
    double sumSq;
    double median;
    double totalBase;
    double answeredBase;
    double numWeight;
};

struct TALLY_ENTRY {
    P_MORVELL_UTIL util;
    TALLY_KEY key;
    int16_t problem;
    uint32_t flags;
    uint16_t stamp;
    int32_t rows; // as many as a question has different answers
    uint16_t cols;
    uint16_t layers;
    uint16_t cells;
    void* counts; // rows x cells u16, or f32 with TALLY_FLOATS
    TALLY_STAT* stats;
    uint32_t* byFreq;     // ranked rows by falling total
    uint32_t* posMap[3];  // rows, columns, layers: the walk's output shown at each position
    uint32_t* writMap[3]; // the written answer shown at each position (0 none)
    PACKEDSTR* labels[3]; // bin labels
    float chiConf;        // 50, 75, 90, 95, 99, -50, or the empty value
    // Run time only, beside the blocks above: one TALLY_EXACT per cell and,
    // with float counts, the counts in double (rows x cells). Sized heap
    // blocks are only 4-byte aligned: read and write them through the
    // accessors below.
    TALLY_EXACT* exact;
    double* exactCounts;
    // Run time only: hand-outs not yet released, and whether the entry has
    // left the cache's array while pinned.
    uint16_t pins;
    uint16_t detached;
};

// One place of the cache's array (a sized heap block, so 4-byte aligned: the
// pointer is reached as a member of a packed record).
struct TALLY_SLOT {
    TALLY_ENTRY* entry;
};

struct TALLY_CACHE {
    P_MORVELL_UTIL util;
    int16_t count;
    int32_t totalSize;
    uint16_t nextStamp;
    uint16_t flags;      // bit 0 compacted and sorted
    TALLY_SLOT* entries; // sized block; position p at p - 1
};
#pragma pack(pop)

static_assert(sizeof(TALLY_KEY) == 52, "the key is compared as 52 raw bytes");
static_assert(sizeof(TALLY_STAT) == 32, "eight floats");

enum : uint32_t {
    TALLY_COMPUTED = 1u << 0,
    TALLY_ROW_OTHER = 1u << 1,
    TALLY_COL_OTHER = 1u << 2,
    TALLY_LAYER_OTHER = 1u << 3,
    TALLY_ROW_NA = 1u << 4,
    TALLY_COL_NA = 1u << 5,
    TALLY_LAYER_NA = 1u << 6,
    TALLY_UNORDERED = 1u << 7,
    TALLY_FLOATS = 1u << 8,
    TALLY_BEST_FIRST = 1u << 9,
    TALLY_RANK_BEST_FIRST = 1u << 10,
    TALLY_MULTI = 1u << 11,
    TALLY_MEDIANS = 1u << 12,
    TALLY_LOW_EXPECTED = 1u << 14,
    TALLY_UNDO_CLEARED = 0x7FFF8000u, // bits 15-30
};

enum : uint16_t { TALLY_CACHE_SORTED = 1 };

// Limits of the cache.
constexpr int kTallyMaxEntries = 15000;
constexpr int32_t kTallyMaxBytes = 5000000;
constexpr int kTallyMaxCells = 1000;
constexpr int32_t kTallyMaxCountBytes = 2000000;
constexpr int kTallyFloatForms = 60000;

// Figure problem codes of tallies.
enum : int {
    TP_XTAB_MISSING = 33,
    TP_NO_ITEM = 35,
    TP_NO_QUESTION = 37,
    TP_SORT = 39,
    TP_EMPTY = 42,
    TP_TOO_MANY = 43,
    TP_OUT_OF_RANGE = 47,
    TP_RESCALE_CHECK = 53,
    TP_FORMSEL_CHECK = 54,
    TP_RPTON_FORMSEL_CHECK = 56,
    TP_TOO_MANY_CELLS = 64,
    TP_SAME_WEIGHT_QST = 71,
    TP_GROUP_ITEM = 73,
    TP_NO_TABULATION = 76,
    TP_GROUP_RESCALE = 78,
    TP_WEIGHT_CHECK = 85,
};

// ---- the cache's life ----
int Tally_NewCache(TALLY_CACHE** holder);
void Tally_FreeCache(TALLY_CACHE** holder);
void Tally_ClearCache(TALLY_CACHE* cache);
int Tally_CopyCache(const TALLY_CACHE* cache, TALLY_CACHE** out);
// The project's cache, or null.
TALLY_CACHE* Tally_ProjectCache();
// After a save that wrote the answers anew: the cache emptied, every form
// select's result discarded and every written-answer list not kept freed.
void Tally_ReleaseComputed();
// The project writer's step after every save.
void Tally_AfterSave(int answersRewritten);
extern const PROJ_MGR_OPS Tally_MgrOps;

// ---- entries ----
// A figure problem code (0 none); *entry the entry, null with a code. The
// entry is pinned until Tally_ReleaseEntry.
int Tally_GetEntry(TALLY_CACHE* cache, const TALLY_KEY* key, int doc, TALLY_ENTRY** entry);
void Tally_ReleaseEntry(TALLY_CACHE* cache, TALLY_ENTRY* entry);
void Tally_FindKey(const TALLY_CACHE* cache, const TALLY_KEY* key, int* found, int* insert);
void Tally_StampEntry(TALLY_CACHE* cache, TALLY_ENTRY* entry);
int Tally_InsertEntry(TALLY_CACHE* cache, TALLY_ENTRY* entry, int position);
void Tally_SortCache(TALLY_CACHE* cache);

// ---- the broadcasts ----
int Tally_RenumberItems(TALLY_CACHE* cache, uint32_t kind, int from, int to, int* changed);
int Tally_ItemChanged(TALLY_CACHE* cache, uint32_t kind, int n);
void Tally_DropRptOnEntries(TALLY_CACHE* cache, int doc, int step);

// ---- entries and keys ----
void Tally_InitEntry(TALLY_ENTRY* entry);
void Tally_ClearEntry(TALLY_ENTRY* entry, int keepKey);
int Tally_CopyEntry(const TALLY_ENTRY* entry, TALLY_ENTRY** out);
int32_t Tally_EntrySize(const TALLY_ENTRY* entry);
void Tally_ClearKey(TALLY_KEY* key);
void Tally_CopyKey(TALLY_KEY* to, const TALLY_KEY* from);
int Tally_CmpKey(const TALLY_KEY* a, const TALLY_KEY* b);
int Tally_CmpEntries(const TALLY_ENTRY* a, const TALLY_ENTRY* b);

// ---- selection words ----
void Tally_ClearSel(TALLY_SEL* word);
void Tally_SelFormSel(TALLY_SEL* word, int n);
void Tally_SelRptOnStep(TALLY_SEL* word, int step, int doc);
void Tally_SelKind3(TALLY_SEL* word, int n);
void Tally_SelFromNumber(TALLY_SEL* word, int number, int doc);
inline int Tally_SelKind(TALLY_SEL w) {
    return int(w & 7);
}
inline int Tally_SelNumber(TALLY_SEL w) {
    return int((w >> 3) & 0xFFF);
}
// The report-on step word of a report document: kind 0 while the document
// has no active report-on.
TALLY_SEL Tally_RptOnStepWord(int doc);

// ---- key makers ----
int Tally_MakeXtabKey(TALLY_KEY* key, ITEM_REF row, int rowRescale, const BIN_SORT* rowBins,
                      ITEM_REF col, int colRescale, const BIN_SORT* colBins, int selNumber,
                      int doc);
int Tally_MakeItemKey(TALLY_KEY* key, ITEM_REF row, int rowRescale, const BIN_SORT* rowBins,
                      const TALLY_KEY* colKey, int selNumber, int doc);
int Tally_MakeFullKey(TALLY_KEY* key, ITEM_REF row, int rowRescale, const BIN_SORT* rowBins,
                      ITEM_REF col, int colRescale, const BIN_SORT* colBins, ITEM_REF layer,
                      int layerRescale, const BIN_SORT* layerBins, int selA, int selB, int doc);

// ---- the computation ----
int Tally_Compute(TALLY_ENTRY* entry, int doc);
// 0 with the next qualifying form after *form (start with 0) and its
// weight, -1 when none is left, or a problem code.
int Tally_NextForm(const TALLY_KEY* key, int* form, float* weight, int doc);
// The same as a pass: the key's selections are looked up once
// (Tally_BeginForms, an error on the stack when one is not ready, as
// Tally_NextForm reports it), then each Tally_NextFormOf gives the next
// qualifying form after *form. Valid while the selections and the forms
// stay as they are (no edit runs inside a pass).
struct TALLY_FORMS {
    int forms = 0;
    int selects = 0;
    FORM_SEL* sel[4] = {};
    REPORT_ON* rptOn[2] = {};
    int scope[2] = {1, 0};
    // The forms' status straight from the view where it holds them: one bit
    // a form (or every form live) for the first inView forms.
    const uint64_t* live = nullptr;
    bool allLive = false;
    int inView = 0;
};
int Tally_BeginForms(TALLY_FORMS* pass, const TALLY_KEY* key, int doc);
int Tally_NextFormOf(const TALLY_FORMS* pass, int* form, float* weight);
// A pass over the forms tells the running layout (its progress dialog, which
// lets the event loop run) of the form it has come to, every few
// milliseconds of work.
void Tally_ShowFormNumber(int form);
// Whether passes read one form of each group of forms whose cells read alike
// (report/tally_groups.h): on unless turned off, which makes every pass read
// form by form (to compare the two).
void Tally_SetFormGrouping(int on);
int Tally_FormGrouping();
int Tally_CheckSelects(const TALLY_KEY* key, int* weighted, int doc);
int Tally_NewStats(TALLY_STAT** holder, int n);
// The running sums of one cell while its forms are counted: sums and bases
// grow in double precision, a form at a time, and go into the cell's
// TALLY_STAT (whose fields are floats) once, when the counting is done.
struct TALLY_SUMS {
    double sum = 0;
    double sumSq = 0;
    float min = 1e38f;
    float max = -1e38f;
    double totalBase = 0;
    double answeredBase = 0;
    double numWeight = 0;
};
void Tally_AddToStat(TALLY_SUMS* sums, float v, double h, int apply, int count, int noAnswer);
// The sums into the cell's record; its median is left as it is.
void Tally_StoreSums(const TALLY_SUMS* sums, TALLY_STAT* stat);
void Tally_ChiSquare(TALLY_ENTRY* entry);
// The crosstab's chi-square value, its low and counted expected cells, and
// the degrees of freedom (the result; 0 when none).
int Tally_ChiSquareValue(const TALLY_ENTRY* entry, double* chi, int* lowCells, int* allCells);

// ---- cell access ----
// The exact record of a cell (index from Tally_CellIndex) and one count
// (index row x cells + cell) of an entry that has them.
inline TALLY_EXACT Tally_ExactCell(const TALLY_ENTRY* e, int cell) {
    TALLY_EXACT x;
    std::memcpy(&x, reinterpret_cast<const char*>(e->exact) + sizeof x * size_t(cell), sizeof x);
    return x;
}
inline void Tally_SetExactCell(TALLY_ENTRY* e, int cell, const TALLY_EXACT& x) {
    std::memcpy(reinterpret_cast<char*>(e->exact) + sizeof x * size_t(cell), &x, sizeof x);
}
inline double Tally_ExactCount(const TALLY_ENTRY* e, size_t i) {
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(e->exactCounts) + sizeof v * i, sizeof v);
    return v;
}
// Positions are normalised first: 0xFFFE the Other position, 0xFFFD n/a,
// 0 and 0xFFFF the total (columns + 1, layers + 1).
void Tally_NormPositions(const TALLY_ENTRY* entry, int* row, int* col, int* layer);
uint16_t* Tally_CountCellU16(TALLY_ENTRY* entry, int row, int col, int layer);
float* Tally_CountCellFloat(TALLY_ENTRY* entry, int row, int col, int layer);
// In double, as the computation counted (the float block holds them rounded).
double Tally_GetCount(const TALLY_ENTRY* entry, int row, int col, int layer);
TALLY_STAT* Tally_StatCell(TALLY_ENTRY* entry, int col, int layer);
int Tally_CellIndex(const TALLY_ENTRY* entry, int col, int layer);

// ---- statistics and output labels (report/tally_stat.cpp, tally_label.cpp) ----
// Statistic words: 0x1 answered base, 0x2 total base, 0x8 no answer, 0x10
// sum, 0x20 mean, 0x40 median, 0x80 standard deviation, 0x100 minimum, 0x200
// maximum, 0x800 top boxes, 0x1000 bottom boxes (the box byte: top count in
// bits 0-3, bottom count in bits 4-7), 0x2000 two deviations, 0x4000 mean
// error (68), 0x8000 frequency error (68), 0x10000 mean error, 0x20000
// frequency error, 0x1000000 the chi-square confidence. 0x40000 to 0x200000
// are display bits of figures. What is not available is the empty value.
enum : uint32_t {
    TS_ANSWERED = 0x1,
    TS_TOTAL = 0x2,
    TS_NO_ANSWER = 0x8,
    TS_SUM = 0x10,
    TS_MEAN = 0x20,
    TS_MEDIAN = 0x40,
    TS_STD_DEV = 0x80,
    TS_MIN = 0x100,
    TS_MAX = 0x200,
    TS_TOP_BOX = 0x800,
    TS_BOTTOM_BOX = 0x1000,
    TS_TWO_STD_DEV = 0x2000,
    TS_MEAN_ERR68 = 0x4000,
    TS_FREQ_ERR68 = 0x8000,
    TS_MEAN_ERR = 0x10000,
    TS_FREQ_ERR = 0x20000,
    TS_FREQ_DISPLAY = 0x3C0000,
    TS_CHI_SQ = 0x1000000,
};
double Tally_GetStat(TALLY_ENTRY* entry, uint32_t word, int boxes, int col, int layer);
// The same for words without box sums (those report 0xD011).
double Tally_GetStatNoBox(TALLY_ENTRY* entry, uint32_t word, int col, int layer);
double Tally_CellStat(const TALLY_STAT* stat, uint32_t word);
// The entry's frequency problem; the count (0 when none) and the percent on
// the total or answered base (empty when none). Row 0 or 0xFFFF counts the
// forms without answer.
int Tally_GetRowPct(TALLY_ENTRY* entry, int row, int col, int layer, int totalBase, double* count,
                    double* percent);
// The entry's problem, 0 with rows and counts, else 52 for a scored group
// row and 51 otherwise.
int Tally_CheckFreqs(const TALLY_ENTRY* entry);
// The statistics an item (with a rescale and binning settings) can have,
// without tallying; the outs say when there are no frequencies and no
// numeric statistics.
uint32_t Tally_GetAvailStats(TALLY_CACHE* cache, ITEM_REF item, int rescale, const BIN_SORT* bins,
                             int* noFreqs, int* noNumeric);
// Dimension 1 rows, 2 columns, 3 layers.
void Tally_MapPosition(const TALLY_ENTRY* entry, int position, int* output, int* written,
                       int dimension, int virtualFlag);
// The label of a position (shared buffer or the project's stores, valid
// until the next call), null when there is none. notes is the figure tile's
// label block for footnoted report labels, or null.
const char* Tally_GetOutputLabel(TALLY_ENTRY* entry, int position, int dimension, int doc,
                                 uint8_t* notes);
// out holds 3 characters.
void Tally_GetOutputLegend(TALLY_ENTRY* entry, int position, char* out, int dimension);
// 1 when compare group index of the part runs best first.
int Tally_IsCmpGrpBestFirst(const FIG_GROUPS* part, int index);
inline double Tally_GetEntryValue(TALLY_ENTRY* entry, uint32_t word, int boxes, int col,
                                  int layer) {
    return Tally_GetStat(entry, word, boxes, col, layer);
}

// Installs the answer lists' hooks.
void Tally_InstallHooks();
