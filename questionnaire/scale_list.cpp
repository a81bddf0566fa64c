#include "questionnaire/scale_list.h"

#include <cstring>

#include "questionnaire/sc_err.h"

namespace {
constexpr uint16_t kSrcCreateList = ScSrc(4, 0x60);
constexpr uint16_t kSrcFreeList = ScSrc(4, 0x61);
constexpr uint16_t kSrcAppend = ScSrc(4, 0x62);
constexpr uint16_t kSrcAddBuiltIns = ScSrc(4, 0x63);

// Row flags: bits 0-3 kind, bit 4 protected, bit 5 added to older projects,
// bits 6-7 checkbox value order, bit 8 first-best mark.
enum : uint16_t { R_PROT = 0x10, R_OLD = 0x20, R_ASC = 0x40, R_DESC = 0x80, R_BEST = 0x100 };

struct SC_BUILTIN {
    uint16_t flags;
    int8_t a, b;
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
constexpr uint16_t CB = C | R_DESC | R_BEST;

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
        char buf[33];
        ScUtil()->StrCpy(buf, labels[i], width);
        Lang_SetLabel(set, 0, buf, i);
    }
    return set;
}

void FillLegends(SCALE_RCD* s, const char* text, int n) {
    Scale_InitLegends(s);
    uint8_t* block = Scale_GetLegendBlock(s);
    if (!block || ScErr_Pending()) return;
    for (int i = 0; i < n && text[2 * i]; ++i) {
        block[2 * i + 4] = static_cast<uint8_t>(text[2 * i]);
        block[2 * i + 5] = static_cast<uint8_t>(text[2 * i + 1] == ' ' ? 0 : text[2 * i + 1]);
    }
}

void BuildRow(SCALE_RCD* s, const SC_BUILTIN& row) {
    int kind = row.flags & 0xF;
    Scale_InitRecord(s, -1, 0);
    Scale_InitRecord(s, kind, kind == SC_CHECKBOX);
    ScUtil()->ShoStrCpy(&s->name, row.name);
    if (row.flags & R_PROT) s->flags |= kScProtected;
    bool table = row.labels == Scale_StateNames || row.labels == Scale_CountryNames;
    switch (kind) {
    case SC_WRITTEN:
        s->flags |= static_cast<uint32_t>(row.a) << 7 | static_cast<uint32_t>(row.b) << 11;
        if (row.text) ScUtil()->ShoStrCpy(&s->pattern, row.text);
        break;
    case SC_NUMBERS:
        s->numFmt = static_cast<uint16_t>((s->numFmt & 0xC000) | row.a | (row.b << 3));
        break;
    case SC_RATING:
        s->rateMin = row.a;
        s->rateMax = row.b;
        if (row.flags & R_BEST) s->rankFlags |= 1;
        if (row.n >= 1) s->endLabels = LabelsOf(row.labels, row.n, 32);
        break;
    case SC_CHECKBOX:
        s->boxes->flags = static_cast<uint32_t>((row.flags >> 6) & 3) << 1 |
                          ((row.flags & R_BEST) ? kBoxFirstBest : 0) |
                          (row.labels == Scale_CountryNames ? kBoxOther : 0);
        s->boxCount = row.n;
        s->boxes->renumberCount = static_cast<uint8_t>(row.n);
        s->boxes->labels = LabelsOf(row.labels, row.n, table ? 31 : 32);
        if (row.text) FillLegends(s, row.text, row.n);
        break;
    case SC_DATETIME:
        Scale_SetDateFmt(&s->dtFmt, ',', 'f', 'a', 'i');
        break;
    case SC_RANK:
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
    if (!out || *out) {
        ScErr_Report(kSrcCreateList, MVERR_NULL_HOLDER);
        return;
    }
    if (ScUtil()->ShoAlloc(out, sizeof(SCALE_LIST))) (*out)->mu.Initialize(ScUtil());
}

SCALE_RCD* Scale_GetRecord(const SCALE_LIST* list, int n) {
    if (!list || !list->recs || n < 1 || n > list->count) return nullptr;
    return &list->recs[n - 1];
}

void Scale_FreeList(SCALE_LIST** list) {
    if (!list || !*list) return;
    SCALE_LIST* l = *list;
    if (l->count && !l->recs) {
        ScErr_Report(kSrcFreeList, 0x5904);
        return;
    }
    for (int i = 0; i < l->count; ++i)
        Scale_FreeParts(&l->recs[i], -1);
    SC_FREE_FIELD(l->recs);
    ScUtil()->ShoFree(list);
}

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
        s->rankFlags = (s->rankFlags & ~(0x10u | (0xFFu << 6))) | 0xC;
    }
}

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
        SC_FREE_FIELD(s->maps);
        SC_FREE_FIELD(s->naLabel);
    }
}

int Scale_AppendRecord(SCALE_LIST* list, SCALE_RCD* rcd) {
    if (ScErr_Pending() || !list || !rcd) return 0;
    if (list->count >= kScListMax) {
        ScErr_Report(kSrcAppend, 0xD009);
        return 0;
    }
    SC_RESIZE_FIELD(list->recs, static_cast<int32_t>((list->count + 1) * sizeof(SCALE_RCD)));
    if (!list->recs || ScErr_Pending()) return 0;
    std::memcpy(static_cast<void*>(&list->recs[list->count]), rcd, sizeof *rcd);
    ++list->count;
    list->recs[list->count - 1].number = static_cast<uint8_t>(list->count);
    return 1;
}

void Scale_AddBuiltIns(SCALE_LIST* list, int mode, int /*revision*/) {
    if (ScErr_Pending() || !list) return;
    mode &= 0x70;
    list->fixed = 0;
    int rows = mode == 0x10 ? 3 : kScBuiltInCount;
    if ((mode == 0x00 || mode == 0x10) && list->count)
        ScErr_Report(kSrcAddBuiltIns, MVERR_RANGE);
    else if (mode != 0x00 && mode != 0x10 && mode != 0x60 && mode != 0x70)
        ScErr_Report(kSrcAddBuiltIns, MVERR_DATA);
    else
        for (int i = 0; i < rows && list->count < kScListMax && !ScErr_Pending(); ++i) {
            SCALE_RCD r;
            BuildRow(&r, kBuiltIns[i]);
            if (ScErr_Pending() || !Scale_AppendRecord(list, &r)) Scale_FreeParts(&r, -1);
        }
    list->fixed = 3;
}

namespace {
template <class T> T* Dup(const T* p) {
    T* c = nullptr;
    if (p) ScUtil()->ShoCopy(&c, p);
    return c;
}
LANG_LABEL_SET* DupLabels(const LANG_LABEL_SET* p) {
    LANG_LABEL_SET* c = nullptr;
    Lang_CopyLabelSet(p, &c);
    return c;
}
} // namespace

void Scale_CopyList(const SCALE_LIST* list, SCALE_LIST** out) {
    if (ScErr_Pending() || !list || !out) return;
    Scale_FreeList(out);
    Scale_CreateList(out);
    if (!*out) return;
    for (int n = 1; n <= list->count && !ScErr_Pending(); ++n) {
        const SCALE_RCD* s = Scale_GetRecord(list, n);
        SCALE_RCD r;
        std::memcpy(static_cast<void*>(&r), s, sizeof r);
        r.name = Dup(s->name);
        r.pattern = Dup(s->pattern);
        r.endLabels = DupLabels(s->endLabels);
        r.rankLabels = DupLabels(s->rankLabels);
        r.rankValues = Dup(s->rankValues);
        r.rankLegends = Dup(s->rankLegends);
        r.maps = nullptr; // no mappings are built in this version of the model
        r.naLabel = Dup(s->naLabel);
        r.boxes = nullptr;
        if (s->boxes) {
            SC_BOXES* b = Dup(s->boxes);
            if (b) {
                b->labels = DupLabels(s->boxes->labels);
                b->noAnswer = Dup(s->boxes->noAnswer);
                b->values = Dup(s->boxes->values);
                b->legends = Dup(s->boxes->legends);
                b->renumber = Dup(s->boxes->renumber);
            }
            r.boxes = b;
        }
        if (ScErr_Pending() || !Scale_AppendRecord(*out, &r)) Scale_FreeParts(&r, -1);
    }
    (*out)->fixed = list->fixed;
}
