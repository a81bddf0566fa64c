/*
 * Builds, looks up, upgrades and frees the scales of a project's list, and fills the list with
 * standard scales from a fixed table. Scale_AddBuiltIns picks rows by mode; AddRow turns each into
 * a record through BuildRow and hands it to Scale_InsertRecord, which owns the record's blocks
 * once it accepts them. Scale numbers and table row numbers passed between functions count from 1,
 * while array indexes count from 0. Errors collect in a shared pending state that most steps test
 * first, so after a failure the remaining work is skipped rather than undone.
 */
#include "questionnaire/scale_list.h"

#include <cstring>

#include "questionnaire/sc_err.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_map.h"

namespace {
constexpr uint16_t kSrcCreateList = ScSrc(4, 0x60);
constexpr uint16_t kSrcFreeList = ScSrc(4, 0x61);
// Also reported by OlderQuestionnaire, which runs as one mode of Scale_AddBuiltIns.
constexpr uint16_t kSrcAddBuiltIns = ScSrc(4, 0x63);

// Row flags: bits 0-3 kind, bit 4 protected, bit 5 added to older projects,
// bits 6-7 checkbox value order, bit 8 first-best mark.
enum : uint16_t { R_PROT = 0x10, R_OLD = 0x20, R_ASC = 0x40, R_DESC = 0x80, R_BEST = 0x100 };

// One table row, read by BuildRow to make a scale and by MatchesRow to recognize one, so both must
// interpret the fields alike.
struct SC_BUILTIN {
    uint16_t flags;
    // Meaning depends on the kind: two 4-bit settings of a written scale, style and decimals of a
    // number, or minimum and maximum of a rating. They are signed because a rating may start below
    // zero, as in -3 to 3.
    int8_t a, b;
    // Count of boxes, ranks or end labels; it must not exceed the entries in labels, since
    // LabelsOf reads that many. A rating with 0 gets no end labels.
    int16_t n;
    const char* text; // pattern of a written row, legends of a checkbox or rank row
    const char* name;
    const char* const* labels;
};

const char* const kYesNo[] = {"Yes", "No"};
const char* const kYesUncNo[] = {"Yes", "Uncertain", "No"};
const char* const kExc4[] = {"Excellent", "Good", "Fair", "Poor"};
const char* const kExc6[] = {"Excellent", "Very Good", "Good", "Fair", "Poor", "Unacceptable"};
const char* const kHighLow[] = {"High", "", "Low"};
const char* const kLowHigh[] = {"Low", "", "High"};
const char* const kAgree4[] = {"Strongly Agree", "Agree", "Disagree", "Strongly Disagree"};
const char* const kAgree5[] = {"Strongly Agree", "Agree", "Neutral", "Disagree",
                               "Strongly Disagree"};
const char* const kAgree6[] = {"Strongly Agree",  "Agree",    "Mildly Agree",
                               "Mildly Disagree", "Disagree", "Strongly Disagree"};
const char* const kAgree7[] = {"Strongly Agree",  "Agree",    "Mildly Agree",     "Neutral",
                               "Mildly Disagree", "Disagree", "Strongly Disagree"};
const char* const kImp4[] = {"Very Important", "Somewhat Important", "Little Importance",
                             "Not Needed"};
const char* const kHL5[] = {"Very High", "High", "Neutral", "Low", "Very Low"};
const char* const kRank3[] = {"First", "Second", "Third"};

constexpr uint16_t W = SC_WRITTEN, N = SC_NUMBERS, RT = SC_RATING, C = SC_CHECKBOX, D = SC_DATETIME,
                   RK = SC_RANK;
// The common checkbox row: descending value order, with the first box marked best.
constexpr uint16_t CB = C | R_DESC | R_BEST;

// Row order matters: the first three rows are found by position alone, and Scale_ConvOldPlaceScale
// takes States and Countries by index 27 and 28. A row inserted before those shifts them.
const SC_BUILTIN kBuiltIns[kScBuiltInCount] = {
    {W | R_PROT | R_OLD, 1, 0, 0, nullptr, "Short Countable Written -- Single answer", nullptr},
    {W | R_PROT | R_OLD, 2, 0, 0, nullptr, "Short Countable Written -- Multiple answer", nullptr},
    {W | R_PROT | R_OLD, 3, 0, 0, nullptr, "Non-repeating or Long Memo Written Answers", nullptr},
    {D | R_OLD, 0, 0, 0, nullptr, "Date like Apr 30, 2007", nullptr},
    {CB, 0, 0, 2, "Y N ", "Yes/No (Yes best)", kYesNo},
    {C | R_ASC, 0, 0, 2, "Y N ", "Yes/No (No best)", kYesNo},
    {C, 0, 0, 2, "Y N ", "Yes/No (Unordered)", kYesNo},
    {CB, 0, 0, 3, "Y U N ", "Yes/Uncertain/No (Yes best)", kYesUncNo},
    {CB, 0, 0, 4, "E G F P ", "Excellence -- 4 levels", kExc4},
    {CB, 0, 0, 6, "E VGG F P U ", "Excellence -- 6 levels", kExc6},
    {RT | R_BEST, 1, 5, 3, nullptr, "1 High to 5 Low Rating", kHighLow},
    {RT, 1, 5, 3, nullptr, "1 Low to 5 High Rating", kLowHigh},
    {RT, -3, 3, 0, nullptr, "-3 to 3 Rating (3 best)", nullptr},
    {CB, 0, 0, 4, "SAA D SD", "Agree/Disagree -- 4 levels", kAgree4},
    {CB, 0, 0, 5, "SAA N D SD", "Agree/Disagree -- 5 levels", kAgree5},
    {CB, 0, 0, 6, "SAA MAMDD SD", "Agree/Disagree -- 6 levels", kAgree6},
    {CB, 0, 0, 7, "SAA MAN MDD SD", "Agree/Disagree -- 7 levels", kAgree7},
    {CB, 0, 0, 4, "VISILINN", "Importance -- 4 levels", kImp4},
    {CB, 0, 0, 5, "VHH N L VL", "High/Low checkboxes--5 levels", kHL5},
    {RK | R_OLD, 0, 0, 3, "1 2 3 ", "Rank Best 3", kRank3},
    {N | R_PROT | R_OLD, 0, 0, 0, nullptr, "Number, no fraction", nullptr},
    {N | R_OLD, 3, 0, 0, nullptr, "Percent, no fraction", nullptr},
    {N | R_OLD, 2, 0, 0, nullptr, "Dollars, no fraction", nullptr},
    {W | R_PROT | R_OLD, 3, 1, 0, nullptr, "E-mail Addresses", nullptr},
    {W | R_PROT | R_OLD, 3, 4, 0, nullptr, "US ZIP or Canada postal codes", nullptr},
    {W | R_OLD, 3, 0, 0, "000~{- }~00~{- }~0000", "Social Security Numbers", nullptr},
    {W | R_OLD, 3, 0, 0, "^(~000~{)-. }~000~{-. }~0000", "Phone number with area code", nullptr},
    {C | R_OLD, 0, 0, 51, Scale_StateLegends, "States", Scale_StateNames},
    {C | R_OLD, 0, 0, 239, nullptr, "Countries", Scale_CountryNames},
    {W | R_PROT | R_OLD, 3, 2, 0, "AAAA", "Morvell 4-alphanumeric user ID", nullptr},
    {W | R_PROT | R_OLD, 3, 3, 0, "AAAAA", "Morvell 5-alphanumeric user ID", nullptr},
    {W | R_OLD, 3, 0, 0, "000-000", "All-digits user ID for scanning", nullptr},
};

// Falls back to one language slot when there is no project table or its slot count is outside 1 to
// kLangMax, so a label set has room for slot 0.
int SlotCount() {
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->slots >= 1 && t->slots <= kLangMax ? t->slots : 1;
}

// A label set whose slot 0 holds the labels, each cut to 32 characters (31
// for the string-table names).
LANG_LABEL_SET* LabelsOf(const char* const* labels, int n, int width) {
    LANG_LABEL_SET* set = nullptr;
    Lang_CreateLabelSet(&set, SlotCount());
    for (int i = 0; set && i < n && !ScErr_Pending(); ++i) {
        // Room for the widest cut, 32 characters, and the terminating zero; width must not exceed
        // 32.
        char buf[33];
        ScUtil()->StrCpy(buf, labels[i], width);
        Lang_SetLabel(set, 0, buf, i);
    }
    return set;
}

// The text holds two characters per box or rank, with a space padding a one-letter legend. It must
// have an even length, because the loop looks for the end only at the first character of each
// pair.
void FillLegends(SCALE_RCD* s, const char* text, int n) {
    Scale_InitLegends(s);
    uint8_t* block = Scale_GetLegendBlock(s);
    if (!block || ScErr_Pending()) return;
    for (int i = 0; i < n && text[2 * i]; ++i) {
        // Pairs start after the block's first 4 bytes, and a padding space is stored as 0. For "E
        // VGG F P U ", entry 0 becomes E and 0 at bytes 4 and 5, and entry 1 becomes V and G at
        // bytes 6 and 7.
        block[2 * i + 4] = static_cast<uint8_t>(text[2 * i]);
        block[2 * i + 5] = static_cast<uint8_t>(text[2 * i + 1] == ' ' ? 0 : text[2 * i + 1]);
    }
}

// Overwrites the record without freeing anything, so s must hold no blocks. The new blocks belong
// to the caller until a list accepts the record.
void BuildRow(SCALE_RCD* s, const SC_BUILTIN& row) {
    int kind = row.flags & 0xF;
    // The first call zeroes the whole record and sets the defaults of every kind; the second sets
    // the kind and, for a checkbox, allocates the boxes. The second alone would leave the chosen
    // kind's own fields unset.
    Scale_InitRecord(s, -1, 0);
    Scale_InitRecord(s, kind, kind == SC_CHECKBOX);
    ScUtil()->ShoStrCpy(&s->name, row.name);
    if (row.flags & R_PROT) s->flags |= kScProtected;
    bool table = row.labels == Scale_StateNames || row.labels == Scale_CountryNames;
    switch (kind) {
    case SC_WRITTEN:
        // The first setting goes to bits 7-10 and the second to bits 11-14. The e-mail row, with 3
        // and 1, gives 0x180 | 0x800 = 0x980.
        s->flags |= static_cast<uint32_t>(row.a) << 7 | static_cast<uint32_t>(row.b) << 11;
        if (row.text) ScUtil()->ShoStrCpy(&s->pattern, row.text);
        break;
    case SC_NUMBERS:
        // Keeps only the top two bits, so the default 8 left by Scale_InitRecord is dropped. The
        // percent row, with 3 and 0, yields 3.
        s->numFmt = static_cast<uint16_t>((s->numFmt & 0xC000) | row.a | (row.b << 3));
        break;
    case SC_RATING:
        s->rateMin = row.a;
        s->rateMax = row.b;
        if (row.flags & R_BEST) s->rankFlags |= 1;
        if (row.n >= 1) s->endLabels = LabelsOf(row.labels, row.n, 32);
        break;
    case SC_CHECKBOX:
        // The order moves from row bits 6-7 to box bits 1-2: R_DESC gives 2 and is stored as 4,
        // R_ASC gives 1 and is stored as 2. Only the country list gets the Other flag.
        s->boxes->flags = static_cast<uint32_t>((row.flags >> 6) & 3) << 1 |
                          ((row.flags & R_BEST) ? kBoxFirstBest : 0) |
                          (row.labels == Scale_CountryNames ? kBoxOther : 0);
        s->boxCount = row.n;
        Scale_SetOwnPositions(s->boxes, row.n);
        s->boxes->labels = LabelsOf(row.labels, row.n, table ? 31 : 32);
        if (row.text) FillLegends(s, row.text, row.n);
        break;
    case SC_DATETIME:
        Scale_SetDateFmt(&s->dtFmt, ',', 'f', 'a', 'i');
        break;
    case SC_RANK:
        // The count is set before FillLegends runs for the rank, just as boxCount is set first for
        // a checkbox.
        Scale_SetRankCount(s, row.n);
        s->rankLabels = LabelsOf(row.labels, row.n, 32);
        if (row.text) FillLegends(s, row.text, row.n);
        break;
    }
    Scale_SetAnsSize(s);
}
} // namespace

void Scale_CreateList(SCALE_LIST** out) {
    if (ScErr_Pending()) return;
    // The holder must exist and be null, so a list already in it is reported instead of being
    // overwritten and lost.
    if (!out || *out) {
        ScErr_Report(kSrcCreateList, MVERR_NULL_HOLDER);
        return;
    }
    if (!ScUtil()->ShoAlloc(out, sizeof(SCALE_LIST))) return;
    (*out)->mu.Initialize(ScUtil());
}

// Numbers run from 1 to count; anything else, or a list without records, gives null.
SCALE_RCD* Scale_GetRecord(const SCALE_LIST* list, int n) {
    if (!list || !list->recs || n < 1 || n > list->count) return nullptr;
    return &list->recs[n - 1];
}

void Scale_FreeList(SCALE_LIST** list) {
    if (!list || !*list) return;
    SCALE_LIST* l = *list;
    // A count without records means a damaged list; it is reported and left in place rather than
    // walked through a null pointer.
    if (l->count && !l->recs) {
        ScErr_Report(kSrcFreeList, 0x5904);
        return;
    }
    // Each record's blocks go first, since the array freed next holds the only pointers to them
    // here.
    for (int i = 0; i < l->count; ++i)
        Scale_FreeParts(&l->recs[i], -1);
    SC_FREE_FIELD(l->recs);
    ScUtil()->ShoFree(list);
}

// A negative kind wipes the record, while any other kind changes the kind bits and resets the
// fields that belong to other kinds. Pointers are set to null without being freed, so a record in
// use needs Scale_FreeParts with the same kind first.
void Scale_InitRecord(SCALE_RCD* s, int kind, int withBoxes) {
    if (ScErr_Pending() || !s) return;
    if (kind < 0)
        std::memset(static_cast<void*>(s), 0, sizeof *s);
    else
        s->flags = (s->flags & ~0xFu) | static_cast<uint32_t>(kind & 0xF);
    s->type = 0x203;
    s->mu.Initialize(ScUtil());
    if (kind != SC_WRITTEN) s->flags &= ~0x180u;
    if (kind != SC_NUMBERS) {
        s->numMin = s->numMax = Scale_NoValue();
        // Bits 14-15 survive, bit 3 is set and the rest is cleared: a format of 3 becomes 8.
        s->numFmt = static_cast<uint16_t>((s->numFmt & 0xC008) | 8);
    }
    if (kind != SC_DATETIME) {
        std::memset(&s->dtMin, 0, 5);
        std::memset(&s->dtMax, 0, 5);
        s->dtFmt.date[0] = s->dtFmt.time[0] = 0;
    }
    if (kind != SC_RATING) {
        s->rateMin = s->rateMax = kScRatingEmpty;
        s->endLabels = nullptr;
        s->rankFlags &= ~1u;
    }
    // Without withBoxes, a checkbox record keeps its present boxes and count. If the allocation
    // fails, boxes ends up null.
    if (kind == SC_CHECKBOX && withBoxes) {
        SC_BOXES* b = nullptr;
        if (ScUtil()->ShoAlloc(&b, sizeof(SC_BOXES))) Scale_InitBoxes(b);
        s->boxes = b;
    } else if (kind != SC_CHECKBOX) {
        s->boxCount = 0;
        s->boxes = nullptr;
    }
    if (kind != SC_RANK) {
        s->rankLabels = nullptr;
        s->rankValues = nullptr;
        s->rankLegends = nullptr;
        // Clears bit 4 and bits 6-13 and sets bits 2 and 3, which MatchesRow expects on a rank
        // scale. Bit 0 belongs to ratings and is handled above.
        s->rankFlags = (s->rankFlags & ~(0x10u | (0xFFu << 6))) | 0xC;
    }
}

// Frees the blocks that the given kind does not use; a negative kind frees all of them and the
// name too. Written, number and date scales keep the pattern; rating, checkbox and rank scales
// keep the mappings and n/a label. Freed fields become null, so a repeated call does no harm, but
// counts and flags stay as they were.
void Scale_FreeParts(SCALE_RCD* s, int kind) {
    if (!s) return;
    bool all = kind < 0;
    if (all) SC_FREE_FIELD(s->name);
    if (all || (kind != SC_WRITTEN && kind != SC_NUMBERS && kind != SC_DATETIME))
        SC_FREE_FIELD(s->pattern);
    if (all || kind != SC_RATING) {
        LANG_LABEL_SET* l = s->endLabels;
        Lang_FreeLabelSet(&l);
        s->endLabels = nullptr;
    }
    if ((all || kind != SC_CHECKBOX) && s->boxes) {
        SC_BOXES* b = s->boxes;
        Scale_FreeBoxes(b);
        ScUtil()->ShoFree(&b);
        s->boxes = nullptr;
    }
    if (all || kind != SC_RANK) {
        LANG_LABEL_SET* l = s->rankLabels;
        Lang_FreeLabelSet(&l);
        s->rankLabels = nullptr;
        SC_FREE_FIELD(s->rankValues);
        SC_FREE_FIELD(s->rankLegends);
    }
    if (all || (kind != SC_RATING && kind != SC_CHECKBOX && kind != SC_RANK)) {
        SCALE_IMPEXP_MAPS* m = s->maps;
        Scale_FreeImpExpMaps(&m);
        s->maps = nullptr;
        SC_FREE_FIELD(s->naLabel);
    }
}

int Scale_AppendRecord(SCALE_LIST* list, SCALE_RCD* rcd) {
    // Position 0 means the end of the list, and the last argument asks for a quiet insert. When
    // this returns 0 the caller still owns the record's blocks.
    return Scale_InsertRecord(list, rcd, 0, 1) ? 1 : 0;
}

namespace {

// Ignores case and treats a null name as an empty one.
bool SameName(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}

// Whether scale s has the kind and settings of a built-in row.
bool MatchesRow(const SCALE_RCD* s, const SC_BUILTIN& row) {
    int kind = row.flags & 0xF;
    if (Scale_Kind(s) != kind || !SameName(s->name, row.name)) return false;
    bool best = row.flags & R_BEST;
    switch (kind) {
    case SC_WRITTEN:
        return ((s->flags >> 7) & 0xF) == uint32_t(row.a) &&
               ((s->flags >> 11) & 0xF) == uint32_t(row.b);
    case SC_NUMBERS:
        return Scale_NumFmtStyle(s->numFmt) == row.a && Scale_NumFmtDecimals(s->numFmt) == row.b;
    case SC_RATING:
        return s->rateMin == row.a && s->rateMax == row.b && bool(s->rankFlags & 1) == best;
    case SC_CHECKBOX:
        return s->boxes && s->boxCount == row.n && Scale_BoxOrder(s) == int((row.flags >> 6) & 3) &&
               bool(s->boxes->flags & kBoxFirstBest) == best;
    case SC_DATETIME:
        return s->dtFmt.date[0] == ',' && s->dtFmt.date[1] == 'f' && s->dtFmt.date[2] == 'a' &&
               s->dtFmt.date[3] == 'i';
    case SC_RANK:
        return Scale_RankCount(s) == row.n && (s->rankFlags & 0xC) == 0xC;
    }
    return false;
}

// Builds row i and inserts it (at the end for position 0); false when the
// list refused it.
bool AddRow(SCALE_LIST* list, int i, int position, bool quiet) {
    SCALE_RCD r;
    BuildRow(&r, kBuiltIns[i]);
    if (ScErr_Pending() || !Scale_InsertRecord(list, &r, position, quiet)) {
        Scale_FreeParts(&r, -1);
        return false;
    }
    return true;
}

void SetName(SCALE_RCD* s, const char* name) {
    char* n = s->name;
    ScUtil()->ShoStrCpy(&n, name);
    s->name = n;
}

// Works in place on a list from an older project: missing rows are appended, and those present are
// brought up to date.
void UpgradeRows(SCALE_LIST* list, int revision) {
    for (int i = 0; i < kScBuiltInCount && list->count < kScListMax && !ScErr_Pending(); ++i) {
        const SC_BUILTIN& row = kBuiltIns[i];
        bool patterned = (row.flags & 0xF) == SC_WRITTEN && row.text;
        // Protected rows are handled at any revision, older-project rows up to 2911 and written
        // rows with a pattern up to 2913. At 2912 the phone number row is handled but the percent
        // row is skipped. Rows such as Yes/No have no such mark and are not brought back.
        if (!(row.flags & R_PROT) && !((row.flags & R_OLD) && revision <= 2911) &&
            !(patterned && revision <= 2913))
            continue;
        int n = Scale_FindBuiltIn(list, i + 1);
        if (!n) {
            AddRow(list, i, 0, false);
            continue;
        }
        SCALE_RCD* s = Scale_GetRecord(list, n);
        // The lookup ignores case but this test does not, so the pattern is replaced only where
        // the name is spelled exactly as in the table.
        if (patterned && s->name && !std::strcmp(s->name, row.name) &&
            (!s->pattern || std::strcmp(s->pattern, row.text))) {
            char* p = s->pattern;
            ScUtil()->ShoStrCpy(&p, row.text);
            s->pattern = p;
        }
        // The first three rows are found by position whatever they contain, so their names may
        // differ and are put right here.
        if (i < 3 && (!s->name || std::strcmp(s->name, row.name))) SetName(s, row.name);
        if (row.flags & R_PROT) s->flags |= kScProtected;
    }
}

// An older questionnaire: its scales 2 and 3 are the first two written rows.
void OlderQuestionnaire(SCALE_LIST* list) {
    // Both scales are checked before either is changed, so a mismatch leaves the list as it was.
    for (int n = 2; n <= 3; ++n)
        if (Scale_Kind(Scale_GetRecord(list, n)) != SC_WRITTEN) {
            ScErr_Report(kSrcAddBuiltIns, MVERR_RANGE);
            return;
        }
    for (int i = 0; i < 2; ++i) {
        SCALE_RCD* s = Scale_GetRecord(list, i + 2);
        const SC_BUILTIN& row = kBuiltIns[i];
        SetName(s, row.name);
        // Clears bits 7-14, both written settings, before setting the row's own. Scale 2 gets 0x80
        // and scale 3 gets 0x100, each with the protected flag.
        s->flags =
            (s->flags & ~0x7F80u) | uint32_t(row.a) << 7 | uint32_t(row.b) << 11 | kScProtected;
    }
    // The third written row goes directly behind scales 2 and 3, which moves any later scales up
    // by one.
    if (!AddRow(list, 2, 4, false)) return;
    for (int i = 3; i < kScBuiltInCount && list->count < kScListMax && !ScErr_Pending(); ++i)
        if (kBuiltIns[i].flags & (R_PROT | R_OLD)) AddRow(list, i, 0, false);
}

} // namespace

// Returns the scale number, or 0 if there is none. Rows 1 to 3 are taken to be scales 1 to 3
// without comparing them; later rows are searched from the front, so the first of several matches
// wins.
int Scale_FindBuiltIn(const SCALE_LIST* list, int row) {
    if (!list || row < 1 || row > kScBuiltInCount) return 0;
    if (row <= 3) return list->count >= row ? row : 0;
    for (int n = 1; n <= list->count; ++n)
        if (MatchesRow(Scale_GetRecord(list, n), kBuiltIns[row - 1])) return n;
    return 0;
}

// Only bits 4-6 of mode count. A pending error or null list returns before the fixed count is
// touched; otherwise it is 0 while rows are added and 3 afterwards, even when a mode reported an
// error.
void Scale_AddBuiltIns(SCALE_LIST* list, int mode, int revision) {
    if (ScErr_Pending()) return;
    if (!list) {
        ScErr_Report(kSrcAddBuiltIns, MVERR_NULL_OBJECT);
        return;
    }
    mode &= 0x70;
    list->fixed = 0;
    switch (mode) {
    case 0x00:
    case 0x10:
        // Modes 0x00 and 0x10 start a new list and refuse one that has scales. Modes 0x60 and 0x70
        // skip this test and offer every row to the list.
        if (list->count) {
            ScErr_Report(kSrcAddBuiltIns, MVERR_RANGE);
            break;
        }
        [[fallthrough]];
    case 0x60:
    case 0x70: {
        // Mode 0x10 adds only the three written rows, and does so quietly.
        int rows = mode == 0x10 ? 3 : kScBuiltInCount;
        for (int i = 0; i < rows && list->count < kScListMax && !ScErr_Pending(); ++i)
            AddRow(list, i, 0, mode == 0x10);
        break;
    }
    case 0x20:
        OlderQuestionnaire(list);
        break;
    case 0x30:
    case 0x40:
        // Adds just the protected rows that are missing and leaves existing scales unchanged.
        for (int i = 0; i < kScBuiltInCount && list->count < kScListMax && !ScErr_Pending(); ++i)
            if ((kBuiltIns[i].flags & R_PROT) && !Scale_FindBuiltIn(list, i + 1))
                AddRow(list, i, 0, false);
        break;
    case 0x50:
        UpgradeRows(list, revision);
        break;
    }
    list->fixed = 3;
}

// Makes the present order the stored one. The renumbering maps are discarded, so answers must
// already be written by the new box positions; after this the old positions cannot be recovered.
void Scale_RenumberList(SCALE_LIST* list) {
    if (ScErr_Pending() || !list) return;
    for (int n = 1; n <= list->count; ++n) {
        SCALE_RCD* s = Scale_GetRecord(list, n);
        s->number = static_cast<uint8_t>(n);
        if (Scale_Kind(s) == SC_CHECKBOX && s->boxes) {
            SC_FREE_FIELD(s->boxes->renumber);
            Scale_SetOwnPositions(s->boxes, s->boxCount);
        }
    }
}

// Replaces the boxes of an old, shorter place list with the current table's. A converted scale no
// longer passes the tests below, through its new name or its full count of 239, so a second call
// changes nothing.
void Scale_ConvOldPlaceScale(SCALE_RCD* s) {
    if (ScErr_Pending() || Scale_Kind(s) != SC_CHECKBOX || !s->boxes) return;
    const SC_BUILTIN* row = nullptr;
    if (SameName(s->name, "States and Provinces") && s->boxCount <= 50) {
        row = &kBuiltIns[27];
        SetName(s, "States");
    } else if (SameName(s->name, "Countries") && s->boxCount < 239)
        row = &kBuiltIns[28];
    if (!row) return;
    SC_BOXES* b = s->boxes;
    int old = s->boxCount, n = row->n;
    LANG_LABEL_SET* labels = b->labels;
    Lang_FreeLabelSet(&labels);
    // The old labels are replaced as a whole, including other languages and any edited text; only
    // slot 0 is filled.
    b->labels = LabelsOf(row->labels, n, 31);
    // The blocks per box grow with the new boxes: answerable, without a value.
    if (b->noAnswer) {
        // One bit per box, rounded up to bytes. Growing from 40 to 51 boxes goes from 5 to 7
        // bytes, and the two new ones are cleared to make those boxes answerable.
        SC_RESIZE_FIELD(b->noAnswer, (n + 7) / 8);
        if (b->noAnswer && !ScErr_Pending())
            std::memset(b->noAnswer + (old + 7) / 8, 0, size_t((n + 7) / 8 - (old + 7) / 8));
    }
    if (b->values) {
        // The old length comes from the block's size, not the box count, because the block holds
        // one entry more than there are boxes. For 51 boxes it becomes 52 entries, 208 bytes, and
        // only the added ones are set to no value.
        int32_t had = ScUtil()->ShoSize(b->values) / 4;
        SC_RESIZE_FIELD(b->values, 4 * (n + 1));
        for (int i = had; b->values && i < n + 1 && !ScErr_Pending(); ++i)
            b->values[i] = Scale_NoValue();
    }
    // The count must be updated before the legends are rebuilt for the new boxes.
    s->boxCount = static_cast<int16_t>(n);
    Scale_SetOwnPositions(b, n);
    if (row->text)
        FillLegends(s, row->text, n);
    else if (b->legends)
        Scale_InitLegends(s);
}
