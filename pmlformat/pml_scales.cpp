/*
 * Holds a numbered list of answer scales and moves it to and from the SCALES section of a PML
 * file. Setters and getters look a scale up by number and kind, and the size-setting calls for
 * checkbox and ranked scales must come before labels, legends or values, because they fix how many
 * levels exist. Write turns the slots into tags for the current or the old generation; for the old
 * one it also renumbers the scales and leaves the new numbers in map_ for MapScale. PmlReadScales
 * does the reverse: it gathers one tag into a ScaleTag, checks it as a whole, reads its levels
 * into a temporary scale and then moves that into the list.
 */
#include "pmlformat/pml_scales.h"

#include "pmlformat/pml_codec.h"
#include "pmlformat/pml_read.h"
#include "pmlformat/pml_write.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// True when the text holds a character that would split or end a tag value written without quotes.
// WriteScale uses it for the date limits, which go out bare as LOW= and HIGH=. A null text counts
// as having none.
bool HasUnquotable(const char* t) {
    return t && std::strpbrk(t, " \t\r\n=>\"");
}

// Replaces the whole content with n empty strings, so earlier entries are lost even when the size
// stays the same. A negative n gives an empty vector.
void Resize(std::vector<std::string>& v, int n) {
    v.assign(size_t(n > 0 ? n : 0), std::string());
}

int16_t Put(PML_WRITER32* w, const char* text) {
    return PML_WriteStr(w ? w->file : nullptr, text);
}

// Formats into a fixed 512-byte buffer. Text that does not fit returns PML_FAIL and writes
// nothing, so a tag is not cut off silently. Longer texts such as names, labels and patterns
// therefore go through the PTC and quoting writers instead.
int16_t Putf(PML_WRITER32* w, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int16_t Putf(PML_WRITER32* w, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0 || size_t(n) >= sizeof buf) return PML_FAIL;
    return PML_WriteBuff(w->file, buf, n);
}

} // namespace

CPmlScales::~CPmlScales() = default;

int16_t PmlCreateScales(CPmlScales** list, int room) {
    return PmlNewList(list, room, 30, static_cast<CPmlScales**>(nullptr));
}

int16_t PmlDestroyScales(CPmlScales** list) {
    return PmlDeleteList(list);
}

// Looks up a slot and checks its kind in one step; kind 0 accepts any kind. It returns a writable
// pointer from a const method, which lets setters and getters share the same lookup macro.
PML_SCALE* CPmlScales::Get(int n, int kind) const {
    PML_SCALE* s = slots_.Get(n);
    return s && (!kind || s->kind == kind) ? s : nullptr;
}

const PML_SCALE* CPmlScales::Find(int n) const {
    return Get(n);
}

// Claims slot n and gives it a kind and a name; the kind-specific settings come from later calls.
// The number limits start as the empty float, not 0, because WriteScale omits LOW and HIGH for
// empty limits and would otherwise write a real limit of zero.
int16_t CPmlScales::Insert(const char* name, int kind, int n) {
    if (!name || !*name || kind < 1 || kind > 7 || n < 1 || n > 999) return PML_BADARG;
    PML_SCALE* s = slots_.Put(n);
    if (!s) return PML_NOMEM;
    s->kind = uint8_t(kind);
    s->name = name;
    PML_SetFloatEmpty(&s->numMin);
    PML_SetFloatEmpty(&s->numMax);
    return PML_OK;
}

int16_t CPmlScales::Delete(int n) {
    return slots_.Undefine(n) ? PML_OK : PML_BADARG;
}

int16_t CPmlScales::GetCount(int16_t* count, int16_t* highest) const {
    if (count) *count = int16_t(slots_.Count());
    if (highest) *highest = slots_.Highest();
    return PML_OK;
}

// Advances the cursor to the next slot and returns PML_END when there is none, so a caller loops
// for as long as it gets PML_OK.
int16_t CPmlScales::EnumScales(int16_t* cursor) const {
    if (!cursor) return PML_BADARG;
    return slots_.Next(cursor) ? PML_OK : PML_END;
}

// Declares s and returns PML_BADARG from the enclosing method when slot n is missing or of another
// kind. It relies on a parameter called n, and being two statements it has to stand at the top
// level of a method body.
#define PML_SCALE_OR_FAIL(kind)                                                                    \
    PML_SCALE* s = Get(n, kind);                                                                   \
    if (!s) return PML_BADARG

// Hands out a pointer into the stored scale, as the other text getters do. It stays valid until
// that text is changed or the scale goes away, so copy it if it must last longer.
int16_t CPmlScales::GetName(int n, const char** text) const {
    PML_SCALE_OR_FAIL(0);
    if (text) *text = s->name.c_str();
    return PML_OK;
}

int16_t CPmlScales::GetType(int n, int16_t* kind) const {
    PML_SCALE_OR_FAIL(0);
    if (kind) *kind = s->kind;
    return PML_OK;
}

int16_t CPmlScales::GetLabelNA(int n, const char** text) const {
    PML_SCALE_OR_FAIL(0);
    if (text) *text = s->labelNA.Get();
    return PML_OK;
}

// A null text on a scale that has no label yet is a no-op; otherwise the text, null included, is
// passed on to Set.
int16_t CPmlScales::SetLabelNA(int n, const char* text) {
    PML_SCALE_OR_FAIL(0);
    if (text || s->labelNA.has) s->labelNA.Set(text);
    return PML_OK;
}

int16_t CPmlScales::SetWrittenStat(int n, int multi) {
    PML_SCALE_OR_FAIL(PML_SC_WRITTEN);
    s->multi = multi ? 1 : 0;
    return PML_OK;
}

// Sets how a written scale takes its answer. Everything is range-checked before the first
// assignment, so a refused call leaves the scale as it was.
int16_t CPmlScales::SetWrittenAns(int n, int ansKind, int filter, const char* pattern,
                                  int password) {
    PML_SCALE_OR_FAIL(PML_SC_WRITTEN);
    if (ansKind < 0 || ansKind > 3 || filter < 0 || filter > 4) return PML_BADARG;
    s->ansKind = uint8_t(ansKind);
    // Kinds 1 and 2 are both written as AUTOPOST, and the reader tells them apart by the type: WM
    // gives 2 and W gives 1. Kind 2 therefore needs multi set to come back as 2.
    if (ansKind == 2) s->multi = 1;
    s->filter = uint8_t(filter);
    if (pattern || s->pattern.has) s->pattern.Set(pattern);
    s->password = password ? 1 : 0;
    return PML_OK;
}

int16_t CPmlScales::GetWrittenAns(int n, int16_t* ansKind, int16_t* filter, const char** pattern,
                                  int16_t* password) const {
    PML_SCALE_OR_FAIL(PML_SC_WRITTEN);
    if (ansKind) *ansKind = s->ansKind;
    if (filter) *filter = s->filter;
    if (pattern) *pattern = s->pattern.Get();
    if (password) *password = int16_t(s->password);
    return PML_OK;
}

// Generates a setter and getter for one optional text of a given kind. The format and pattern
// members are shared by number and date-time scales, so the kind check in the macro is what keeps
// the two sets of methods apart.
#define PML_TEXT_PAIR(SetName, GetName_, kind, member)                                             \
    int16_t CPmlScales::SetName(int n, const char* text) {                                         \
        PML_SCALE_OR_FAIL(kind);                                                                   \
        s->member.Set(text);                                                                       \
        return PML_OK;                                                                             \
    }                                                                                              \
    int16_t CPmlScales::GetName_(int n, const char** text) const {                                 \
        PML_SCALE_OR_FAIL(kind);                                                                   \
        if (text) *text = s->member.Get();                                                         \
        return PML_OK;                                                                             \
    }

PML_TEXT_PAIR(SetNumberFmt, GetNumberFmt, PML_SC_NUMBER, format)
PML_TEXT_PAIR(SetNumberPatt, GetNumberPatt, PML_SC_NUMBER, pattern)
PML_TEXT_PAIR(SetDateTimeFmt, GetDateTimeFmt, PML_SC_DATETIME, format)
PML_TEXT_PAIR(SetDateTimePatt, GetDateTimePatt, PML_SC_DATETIME, pattern)

int16_t CPmlScales::SetNumberMin(int n, float v) {
    PML_SCALE_OR_FAIL(PML_SC_NUMBER);
    s->numMin = v;
    return PML_OK;
}
int16_t CPmlScales::GetNumberMin(int n, float* v) const {
    PML_SCALE_OR_FAIL(PML_SC_NUMBER);
    if (v) *v = s->numMin;
    return PML_OK;
}
int16_t CPmlScales::SetNumberMax(int n, float v) {
    PML_SCALE_OR_FAIL(PML_SC_NUMBER);
    s->numMax = v;
    return PML_OK;
}
int16_t CPmlScales::GetNumberMax(int n, float* v) const {
    PML_SCALE_OR_FAIL(PML_SC_NUMBER);
    if (v) *v = s->numMax;
    return PML_OK;
}

// At least one of the two parts is required, because the written type is D, T or DT and none of
// these stands for neither.
int16_t CPmlScales::SetDateTimeRqd(int n, int dayFirst, int datePart, int timePart) {
    PML_SCALE_OR_FAIL(PML_SC_DATETIME);
    if (!datePart && !timePart) return PML_BADARG;
    s->dayFirst = dayFirst ? 1 : 0;
    s->datePart = datePart ? 1 : 0;
    s->timePart = timePart ? 1 : 0;
    return PML_OK;
}

int16_t CPmlScales::GetDateTimeRqd(int n, int16_t* dayFirst, int16_t* datePart,
                                   int16_t* timePart) const {
    PML_SCALE_OR_FAIL(PML_SC_DATETIME);
    if (dayFirst) *dayFirst = int16_t(s->dayFirst);
    if (datePart) *datePart = int16_t(s->datePart);
    if (timePart) *timePart = int16_t(s->timePart);
    return PML_OK;
}

// The earliest and latest values are written as LOW and HIGH, which hold at
// most 50 bytes; a longer text is refused.
int16_t CPmlScales::SetDateTimeMin(int n, const char* text) {
    PML_SCALE_OR_FAIL(PML_SC_DATETIME);
    if (text && std::strlen(text) > 50) return PML_BADARG;
    s->dtMin.Set(text);
    return PML_OK;
}
int16_t CPmlScales::GetDateTimeMin(int n, const char** text) const {
    PML_SCALE_OR_FAIL(PML_SC_DATETIME);
    if (text) *text = s->dtMin.Get();
    return PML_OK;
}
int16_t CPmlScales::SetDateTimeMax(int n, const char* text) {
    PML_SCALE_OR_FAIL(PML_SC_DATETIME);
    if (text && std::strlen(text) > 50) return PML_BADARG;
    s->dtMax.Set(text);
    return PML_OK;
}
int16_t CPmlScales::GetDateTimeMax(int n, const char** text) const {
    PML_SCALE_OR_FAIL(PML_SC_DATETIME);
    if (text) *text = s->dtMax.Get();
    return PML_OK;
}

// Sets the rating range and starts over with three empty labels, so it has to precede
// SetRatingLabel. Both ends must lie within -100 to 100 and low must be below high.
int16_t CPmlScales::SetRatingRqd(int n, int low, int high, int explicitNA) {
    PML_SCALE_OR_FAIL(PML_SC_RATINGS);
    if (low < -100 || high > 100 || low >= high) return PML_BADARG;
    s->low = int16_t(low);
    s->high = int16_t(high);
    s->explicitNA = explicitNA ? 1 : 0;
    Resize(s->labels, 3);
    s->hasLabels = true;
    return PML_OK;
}

int16_t CPmlScales::GetRatingRqd(int n, int16_t* low, int16_t* high, int16_t* explicitNA) const {
    PML_SCALE_OR_FAIL(PML_SC_RATINGS);
    if (low) *low = s->low;
    if (high) *high = s->high;
    if (explicitNA) *explicitNA = int16_t(s->explicitNA);
    return PML_OK;
}

// The index is a position, not a rating: 0 is the low end, 1 the middle and 2 the high end. A null
// text stores an empty label, which WriteScale leaves out of the file.
int16_t CPmlScales::SetRatingLabel(int n, int index, const char* text) {
    PML_SCALE_OR_FAIL(PML_SC_RATINGS);
    if (index < 0 || index > 2) return PML_BADARG;
    if (!s->hasLabels) {
        Resize(s->labels, 3);
        s->hasLabels = true;
    }
    s->labels[size_t(index)] = text ? text : "";
    return PML_OK;
}

// A scale without labels gives a null text together with PML_OK, so the caller has to check the
// pointer as well as the result.
int16_t CPmlScales::GetRatingLabel(int n, int index, const char** text) const {
    PML_SCALE_OR_FAIL(PML_SC_RATINGS);
    if (index < 0 || index > 2) return PML_BADARG;
    if (text) *text = s->hasLabels ? s->labels[size_t(index)].c_str() : nullptr;
    return PML_OK;
}

int16_t CPmlScales::SetRatingStat(int n, int lowBest) {
    PML_SCALE_OR_FAIL(PML_SC_RATINGS);
    s->lowBest = lowBest ? 1 : 0;
    return PML_OK;
}

int16_t CPmlScales::GetRatingStat(int n, int16_t* lowBest) const {
    PML_SCALE_OR_FAIL(PML_SC_RATINGS);
    if (lowBest) *lowBest = int16_t(s->lowBest);
    return PML_OK;
}

namespace {
// Sets the box or item count of a checkbox or ranked scale: empty labels, no
// legends, values or label-only bits.
void ResetLevels(PML_SCALE* s, int count) {
    s->boxes = int16_t(count);
    Resize(s->labels, count);
    s->hasLabels = true;
    s->legends.clear();
    s->hasLegends = false;
    s->values.clear();
    s->hasValues = false;
    // Legends, values and label-only bits are all sized to the previous count. They are dropped
    // here and created again at the new size when next set; keeping them would let a larger count
    // index past their end.
    PmlDestroyBitArray(&s->labelOnly);
}
} // namespace

// Defines the boxes and clears earlier labels, legends, values and the statistic. The statistic
// goes back to 0 because SetChkBoxStat allows one only without an Other box and without multiple
// answers, and this call may switch either on. Call it first, then the label and statistic
// setters.
int16_t CPmlScales::SetChkBoxRqd(int n, int boxes, int otherBox, int multi, int explicitNA) {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    if (boxes < 1 || boxes > 250) return PML_BADARG;
    ResetLevels(s, boxes);
    s->otherBox = otherBox ? 1 : 0;
    s->multi = multi ? 1 : 0;
    s->explicitNA = explicitNA ? 1 : 0;
    s->stat = 0;
    return PML_OK;
}

int16_t CPmlScales::GetChkBoxRqd(int n, int16_t* boxes, int16_t* otherBox, int16_t* multi,
                                 int16_t* explicitNA) const {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    // A box count of 0 means SetChkBoxRqd has not run for this scale yet, so there are no settings
    // to report.
    if (s->boxes == 0) return PML_BADARG;
    if (boxes) *boxes = s->boxes;
    if (otherBox) *otherBox = int16_t(s->otherBox);
    if (multi) *multi = int16_t(s->multi);
    if (explicitNA) *explicitNA = int16_t(s->explicitNA);
    return PML_OK;
}

// Labels one box, numbered from 1. A label-only entry is refused on an ascending or descending
// scale (stat 1 or 2).
int16_t CPmlScales::SetBoxLabelRqd(int n, int box, const char* text, int labelOnly) {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    if (box < 1 || box > s->boxes) return PML_BADARG;
    if (labelOnly && (s->stat == 1 || s->stat == 2)) return PML_BADARG;
    // The bit array is created when the first label-only box appears; without it every box is an
    // ordinary one. Once it exists, each call sets or clears the bit of its box, so passing 0
    // turns a label-only entry back into a box.
    if (labelOnly && !s->labelOnly) {
        PmlCreateBitArray(&s->labelOnly, s->boxes);
        if (!s->labelOnly) return PML_NOMEM;
    }
    if (!s->hasLabels) {
        Resize(s->labels, s->boxes);
        s->hasLabels = true;
    }
    s->labels[size_t(box) - 1] = text ? text : "";
    if (s->labelOnly) s->labelOnly->SetBit(box - 1, labelOnly);
    return PML_OK;
}

int16_t CPmlScales::GetBoxLabelRqd(int n, int box, const char** text, int16_t* labelOnly) const {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    // The Other box is numbered one past the stored ones and has a fixed label. With 4 boxes and
    // otherBox set, box 5 gives "Other", while box 5 without otherBox is PML_BADARG. It has no
    // entry in labels and is not written as a level, just as the O in the type.
    if (s->otherBox && box == s->boxes + 1) {
        if (text) *text = "Other";
        if (labelOnly) *labelOnly = 0;
        return PML_OK;
    }
    if (box < 1 || box > s->boxes) return PML_BADARG;
    if (text) *text = s->hasLabels ? s->labels[size_t(box) - 1].c_str() : nullptr;
    if (labelOnly) *labelOnly = int16_t(s->labelOnly ? s->labelOnly->IsBitOn(box - 1) : 0);
    return PML_OK;
}

// Sets what the boxes count for: 0 none, 1 ascending, 2 descending, 3 values set per box. lowBest
// goes with the two ordered kinds alone, and a nonzero statistic requires a single answer and no
// Other box.
int16_t CPmlScales::SetChkBoxStat(int n, int stat, int lowBest) {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    if (s->boxes == 0 || stat < 0 || stat > 3) return PML_BADARG;
    if (lowBest && stat != 1 && stat != 2) return PML_BADARG;
    if (stat && (s->otherBox || s->multi)) return PML_BADARG;
    s->stat = uint8_t(stat);
    s->lowBest = lowBest ? 1 : 0;
    return PML_OK;
}

int16_t CPmlScales::GetChkBoxStat(int n, int16_t* stat, int16_t* lowBest) const {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    if (s->boxes == 0) return PML_BADARG;
    if (stat) *stat = s->stat;
    if (lowBest) *lowBest = int16_t(s->lowBest);
    return PML_OK;
}

namespace {
// Stores the legend of level i, counted from 1, for checkbox scales, ranked scales and the reader.
// The first legend creates empty entries for all levels, and from then on WriteScale writes an LGD
// for each level, empty ones included.
int16_t SetLegend(PML_SCALE* s, int i, const char* text) {
    if (i < 1 || i > s->boxes) return PML_BADARG;
    if (!s->hasLegends) {
        Resize(s->legends, s->boxes);
        s->hasLegends = true;
    }
    s->legends[size_t(i) - 1] = text ? text : "";
    return PML_OK;
}
int16_t GetLegend(const PML_SCALE* s, int i, const char** text) {
    if (i < 1 || i > s->boxes) return PML_BADARG;
    if (text) *text = s->hasLegends ? s->legends[size_t(i) - 1].c_str() : nullptr;
    return PML_OK;
}
// The first value fills all other levels with the empty float, so a level that was never given a
// value is told apart from one whose value is 0, and WriteScale omits its VALUE.
int16_t SetValue(PML_SCALE* s, int i, float v) {
    if (i < 1 || i > s->boxes) return PML_BADARG;
    if (!s->hasValues) {
        s->values.assign(size_t(s->boxes), PML_EmptyFloat());
        s->hasValues = true;
    }
    s->values[size_t(i) - 1] = v;
    return PML_OK;
}
int16_t GetValue(const PML_SCALE* s, int i, float* v) {
    if (i < 1 || i > s->boxes) return PML_BADARG;
    if (v) *v = s->hasValues ? s->values[size_t(i) - 1] : PML_EmptyFloat();
    return PML_OK;
}
} // namespace

int16_t CPmlScales::SetBoxLegend(int n, int box, const char* text) {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    return SetLegend(s, box, text);
}
int16_t CPmlScales::GetBoxLegend(int n, int box, const char** text) const {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    return GetLegend(s, box, text);
}
int16_t CPmlScales::SetBoxValue(int n, int box, float v) {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    return SetValue(s, box, v);
}
int16_t CPmlScales::GetBoxValue(int n, int box, float* v) const {
    PML_SCALE_OR_FAIL(PML_SC_CHECKBOX);
    return GetValue(s, box, v);
}
int16_t CPmlScales::SetRankLegend(int n, int item, const char* text) {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    return SetLegend(s, item, text);
}
int16_t CPmlScales::GetRankLegend(int n, int item, const char** text) const {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    return GetLegend(s, item, text);
}
int16_t CPmlScales::SetRankValue(int n, int item, float v) {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    return SetValue(s, item, v);
}
int16_t CPmlScales::GetRankValue(int n, int item, float* v) const {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    return GetValue(s, item, v);
}

// A ranking needs at least 2 items, where a checkbox scale may have 1 box. The call resets labels,
// legends, values and answer rules, so it comes before the setters for these.
int16_t CPmlScales::SetRankedRqd(int n, int items, int explicitNA) {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    if (items < 2 || items > 250) return PML_BADARG;
    ResetLevels(s, items);
    s->explicitNA = explicitNA ? 1 : 0;
    s->rankRules = 0;
    return PML_OK;
}

int16_t CPmlScales::GetRankedRqd(int n, int16_t* items, int16_t* explicitNA) const {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    if (s->boxes == 0) return PML_BADARG;
    if (items) *items = s->boxes;
    if (explicitNA) *explicitNA = int16_t(s->explicitNA);
    return PML_OK;
}

int16_t CPmlScales::SetRankLabelRqd(int n, int item, const char* text) {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    if (item < 1 || item > s->boxes) return PML_BADARG;
    s->labels[size_t(item) - 1] = text ? text : "";
    return PML_OK;
}

int16_t CPmlScales::GetRankLabelRqd(int n, int item, const char** text) const {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    if (item < 1 || item > s->boxes) return PML_BADARG;
    if (text) *text = s->labels[size_t(item) - 1].c_str();
    return PML_OK;
}

// Packs three switches into one byte: ties is 1, skips is 2, allLevels is 4. Ties and allLevels
// without skips give 1 + 4 = 5. Just the lowest bit of each argument counts, so pass 0 or 1: a 2
// would read as off.
int16_t CPmlScales::SetRankedAns(int n, int ties, int skips, int allLevels) {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    if (s->boxes == 0) return PML_BADARG;
    s->rankRules = uint8_t((ties & 1) | ((skips & 1) << 1) | ((allLevels & 1) << 2));
    return PML_OK;
}

int16_t CPmlScales::GetRankedAns(int n, int16_t* ties, int16_t* skips, int16_t* allLevels) const {
    PML_SCALE_OR_FAIL(PML_SC_RANKED);
    if (s->boxes == 0) return PML_BADARG;
    if (ties) *ties = s->rankRules & 1;
    if (skips) *skips = (s->rankRules >> 1) & 1;
    if (allLevels) *allLevels = (s->rankRules >> 2) & 1;
    return PML_OK;
}

// Names start at kind 2, so the table index is kind - 2: 2 gives "Written" and 7 gives "Ranked".
// Kind 1 and anything out of range give "Undefined".
const char* CPmlScales::GetStrForType(int kind) {
    static const char* const names[] = {"Written",   "Checkbox", "Ratings",
                                        "Date-Time", "Number",   "Ranked"};
    return kind >= 2 && kind <= 7 ? names[kind - 2] : "Undefined";
}

// Translates a list number into the number used in an old-generation file. The table comes from
// the last old-generation Write, so answers and fields that refer to scales have to be translated
// after it. A number beyond the table comes back unchanged, and a slot that held no written-out
// scale gives 0.
int CPmlScales::MapScale(int n, int oldGen) const {
    if (!oldGen || n < 1 || size_t(n) > map_.size()) return n;
    return map_[size_t(n) - 1];
}

// ---------------------------------------------------------------- writing

int16_t CPmlScales::WriteScale(PML_WRITER32* w, int number, const PML_SCALE& s) {
    const bool old = w->oldGen != 0;
    const char* type = "";
    switch (s.kind) {
    case PML_SC_WRITTEN:
        type = s.multi ? "WM" : "W";
        break;
    case PML_SC_CHECKBOX:
        type = s.multi ? (s.otherBox ? "MO" : "M") : (s.otherBox ? "CO" : "C");
        break;
    case PML_SC_RATINGS:
        type = "R";
        break;
    case PML_SC_DATETIME:
        type = s.datePart ? (s.timePart ? "DT" : "D") : "T";
        break;
    case PML_SC_NUMBER:
        type = "N";
        break;
    case PML_SC_RANKED:
        // The old generation has no ranked type, and the reader takes K in current files alone, so
        // a ranked scale goes out as a plain checkbox scale with the same number of levels.
        type = old ? "C" : "K";
        break;
    default:
        return PML_BADARG;
    }
    if (s.name.empty()) return PML_BADARG;
    if (s.kind == PML_SC_WRITTEN && s.ansKind > 3) return PML_BADARG;
    // The reader rejects a FORMAT or PATTERN above 200 bytes, so a longer one is refused before
    // anything of this scale is written.
    for (const PML_TEXT* t : {&s.format, &s.pattern})
        if (t->has && t->s.size() > 200) return PML_BADARG;
    int16_t rc = Putf(w, "   <SCALE=%d TYPE=%s", number, type);
    // Writes a bare keyword when its condition holds and nothing has failed so far. The conditions
    // on old matter: ReadScaleTag rejects an old file that contains a keyword of the current
    // generation.
    auto kw = [&](bool on, const char* word) {
        if (rc == PML_OK && on) rc = Putf(w, " %s", word);
    };
    bool boxed = s.kind == PML_SC_CHECKBOX || s.kind == PML_SC_RANKED;
    // For levels, HIGH carries the count, not a score. The reader sizes the scale from it and
    // checks each SL number against it.
    if (rc == PML_OK && boxed) rc = Putf(w, " HIGH=%d", s.boxes);
    if (rc == PML_OK && s.kind == PML_SC_RATINGS) rc = Putf(w, " LOW=%d HIGH=%d", s.low, s.high);
    // The limits are written without quotes, so a text with a space, a quote, = or > cannot be
    // represented and the scale is refused. Unset and empty limits are left out.
    if (!old && s.kind == PML_SC_DATETIME) {
        for (const PML_TEXT* t : {&s.dtMin, &s.dtMax})
            if (t->has && !t->s.empty() && HasUnquotable(t->s.c_str())) return PML_BADARG;
        if (rc == PML_OK && s.dtMin.has && !s.dtMin.s.empty())
            rc = Putf(w, " LOW=%s", s.dtMin.s.c_str());
        if (rc == PML_OK && s.dtMax.has && !s.dtMax.s.empty())
            rc = Putf(w, " HIGH=%s", s.dtMax.s.c_str());
    }
    if (!old && s.kind == PML_SC_NUMBER) {
        // The %f form always has six decimals: a limit of 2.5 becomes LOW=2.500000.
        if (rc == PML_OK && !PML_IsFloatEmpty(s.numMin)) rc = Putf(w, " LOW=%f", double(s.numMin));
        if (rc == PML_OK && !PML_IsFloatEmpty(s.numMax)) rc = Putf(w, " HIGH=%f", double(s.numMax));
    }
    switch (s.kind) {
    case PML_SC_WRITTEN:
        kw(!old && (s.ansKind == 1 || s.ansKind == 2), "AUTOPOST");
        kw(!old && s.ansKind == 3, "GENTEXT");
        kw(!old && s.filter == 1, "EMAIL");
        kw(!old && s.filter == 2, "PIN4");
        kw(!old && s.filter == 3, "PIN5");
        kw(!old && s.filter == 4, "ZIPPOSTAL");
        kw(!old && s.password, "PASSWORD");
        break;
    case PML_SC_CHECKBOX:
        // An old file has the single word ORDERED for both directions, and reading it back gives
        // stat 1. The current generation keeps the two apart.
        kw(old && (s.stat == 1 || s.stat == 2), "ORDERED");
        kw(!old && s.stat == 1, "ASCENDING");
        kw(!old && s.stat == 2, "DESCENDING");
        kw(!old && s.stat == 3, "SETVALUES");
        kw(s.lowBest != 0, "LOWBEST");
        kw(!old && s.explicitNA, "EXPLICITNA");
        break;
    case PML_SC_RATINGS:
        kw(s.lowBest != 0, "LOWBEST");
        kw(!old && s.explicitNA, "EXPLICITNA");
        break;
    case PML_SC_DATETIME:
        kw(s.dayFirst != 0, "DAYFIRST");
        break;
    case PML_SC_RANKED:
        kw(!old && s.explicitNA, "EXPLICITNA");
        kw(!old && (s.rankRules & 1), "TIESOK");
        kw(!old && (s.rankRules & 2), "SKIPSOK");
        kw(!old && (s.rankRules & 4), "ALLLEVELS");
        break;
    default:
        break;
    }
    // FORMAT goes into both generations, for date-time and number scales. PATTERN belongs to the
    // current one alone and also applies to written scales.
    bool fmtKind = s.kind == PML_SC_DATETIME || s.kind == PML_SC_NUMBER;
    if (rc == PML_OK && fmtKind && s.format.has && !s.format.s.empty()) {
        rc = Put(w, " FORMAT=");
        if (rc == PML_OK) rc = PmlWriteRawQuoted(w->file, s.format.s.c_str());
    }
    if (rc == PML_OK && !old && (fmtKind || s.kind == PML_SC_WRITTEN) && s.pattern.has &&
        !s.pattern.s.empty()) {
        rc = Put(w, " PATTERN=");
        if (rc == PML_OK) rc = PmlWriteRawQuoted(w->file, s.pattern.s.c_str());
    }
    if (rc == PML_OK) rc = Put(w, "\r\n      NAME=");
    // A 16-bit reader keeps at most 30 characters of a name.
    std::string name = old && s.name.size() > 30 ? s.name.substr(0, 30) : s.name;
    if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, name.c_str(), 1);
    if (rc == PML_OK) rc = Put(w, ">\r\n");
    if (boxed) {
        // Every level is written, even with an empty label, so the file lists the numbers 1 to
        // boxes without gaps. Levels are numbered from 1 while the vectors and bits are counted
        // from 0.
        for (int i = 1; i <= s.boxes && rc == PML_OK; ++i) {
            rc = Putf(w, "      <SL=%d", i);
            if (rc == PML_OK && s.hasLegends) {
                rc = Put(w, " LGD=");
                if (rc == PML_OK) rc = PmlWriteRawQuoted(w->file, s.legends[size_t(i) - 1].c_str());
            }
            if (rc == PML_OK && !old && s.hasValues && !PML_IsFloatEmpty(s.values[size_t(i) - 1]))
                rc = Putf(w, " VALUE=\"%f\"", double(s.values[size_t(i) - 1]));
            bool noBox = s.kind == PML_SC_CHECKBOX && s.labelOnly && s.labelOnly->IsBitOn(i - 1);
            if (rc == PML_OK) rc = Put(w, noBox ? " NOBOX>" : ">");
            if (rc == PML_OK)
                rc = _PML_WritePtcToPml(w->file, s.hasLabels ? s.labels[size_t(i) - 1].c_str() : "",
                                        1);
            if (rc == PML_OK) rc = Put(w, "</SL>\r\n");
        }
    } else if (s.kind == PML_SC_RATINGS && s.hasLabels) {
        // The three labels are tagged with the ratings they belong to. For 1 to 5 these are 1, (1
        // + 5 + 1) / 2 = 3 and 5; for 1 to 4 they are 1, 3 and 4. ReadLevels computes the middle
        // with the same expression, and the two must stay equal or a middle label is rejected on
        // reading.
        const int numbers[3] = {s.low, (s.low + s.high + 1) / 2, s.high};
        for (int i = 0; i < 3 && rc == PML_OK; ++i) {
            if (s.labels[size_t(i)].empty()) continue;
            rc = Putf(w, "      <SL=%d>", numbers[i]);
            if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, s.labels[size_t(i)].c_str(), 1);
            if (rc == PML_OK) rc = Put(w, "</SL>\r\n");
        }
    }
    if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_SCALE_END);
    return rc;
}

// Writes the whole section in ascending slot order. The slot numbers are collected first because
// the opening tag states the count before any scale follows.
int16_t CPmlScales::Write(PML_WRITER32* w) {
    if (!w || !w->file) return PML_BADARG;
    std::vector<int> order;
    for (int n = 1; size_t(n) <= slots_.Size(); ++n) {
        const PML_SCALE* s = Get(n);
        if (s && s->kind != PML_SC_UNDEFINED) order.push_back(n);
    }
    if (!w->oldGen) {
        // The current generation keeps the slot numbers as they are, gaps included, so references
        // to scales need no translation.
        int16_t rc = PML_ScalesTagStart(w, int(order.size()));
        for (int n : order)
            if (rc == PML_OK) rc = WriteScale(w, n, *Get(n));
        if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_SCALES_END);
        return rc;
    }
    // The old generation folds every written scale into the fixed scales 2
    // (one answer) and 3 (multiple answers) and numbers the others from 4.
    map_.assign(slots_.Size(), 0);
    int next = 4;
    for (int n : order) {
        const PML_SCALE* s = Get(n);
        // Example: slots 1 (written, one answer), 2 (checkbox), 5 (written, multiple answers) and
        // 6 (ratings) map to 2, 4, 3 and 5. next then stands at 6, so the section announces 5
        // scales: the three fixed ones plus two numbered from 4.
        map_[size_t(n) - 1] = int16_t(s->kind == PML_SC_WRITTEN ? (s->multi ? 3 : 2) : next++);
    }
    int16_t rc = PML_ScalesTagStart(w, next - 1);
    // These texts bypass the PTC writer, so their names are already spelled in encoded form, with
    // + for a space and % codes for punctuation. They are written even when no scale maps to them,
    // which keeps the announced count right.
    static const char* const fixed[3] = {
        "   <SCALE=1 TYPE=U\r\n      NAME=\"Unscaled+text+%28no+data%29\">\r\n",
        "   <SCALE=2 TYPE=W\r\n      NAME=\"Written%2FOpen%2D%2DSingle+answer\">\r\n",
        "   <SCALE=3 TYPE=WM\r\n      NAME=\"Written%2FOpen%2D%2DMultiple+answer\">\r\n"};
    for (const char* f : fixed) {
        if (rc == PML_OK) rc = Put(w, f);
        if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_SCALE_END);
    }
    for (int n : order) {
        const PML_SCALE* s = Get(n);
        // Written scales are skipped because fixed scales 2 and 3 stand for them; their own names
        // and settings do not reach an old file.
        if (rc == PML_OK && s->kind != PML_SC_WRITTEN) rc = WriteScale(w, map_[size_t(n) - 1], *s);
    }
    if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_SCALES_END);
    return rc;
}

// ---------------------------------------------------------------- reading

namespace {

// The attributes of one scale tag as found. They may come in any order, so TYPE can follow the
// others; checks that depend on the type wait for ApplyScaleTag, and LOW and HIGH stay text until
// then.
struct ScaleTag {
    int number = 0;
    std::string type;
    bool hasLow = false, hasHigh = false;
    std::string low, high;
    bool autopost = false, gentext = false, password = false, lowBest = false, explicitNA = false;
    bool dayFirst = false, ties = false, skips = false, all = false;
    int filter = 0;
    int stat = 0;
    bool hasFormat = false, hasPattern = false;
    std::string format, pattern;
    bool hasName = false;
    char name[201] = {};
};

// Collects one opening scale tag into t and checks what can be judged without knowing the type:
// number range, text lengths and generation. The value buffer is overwritten by each token, so
// whatever is kept is copied into t at once.
int16_t ReadScaleTag(PML_READER32* r, ScaleTag& t, int keepStyles, bool& warn) {
    char tok[51];
    char* val = PmlSharedBuffer();
    int end = 0, has = 0;
    int16_t rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
    // Running out of file inside a tag means the tag is incomplete, so PML_EOF is reported as
    // PML_MALFORMED here and in the loop below.
    if (rc != PML_OK) return rc == PML_EOF ? PML_MALFORMED : rc;
    long n;
    // A tag that closes right after the number is refused too, since it cannot hold the required
    // TYPE and NAME.
    if (strcasecmp(tok, "<SCALE") || !has || !PmlParseInt(val, &n) || end) return PML_MALFORMED;
    if (n < 1 || n > (r->oldGen ? 500 : 999)) return PML_MALFORMED;
    t.number = int(n);
    const bool old = r->oldGen != 0;
    while (!end) {
        rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
        if (rc != PML_OK) return rc == PML_EOF ? PML_MALFORMED : rc;
        if (!tok[0]) continue;
        size_t len = std::strlen(val);
        auto is = [&](const char* k) { return strcasecmp(tok, k) == 0; };
        // Keywords of the current generation only are malformed in an old
        // file; statistics keywords of the other generation give -11.
        if (is("TYPE")) {
            t.type = val;
        } else if (is("LOW") || is("HIGH")) {
            // The same 50-byte limit as in SetDateTimeMin and SetDateTimeMax. Depending on the
            // type, the text is later a level count, a rating, a number or a date.
            if (len > 50) return PML_MALFORMED;
            (is("LOW") ? t.low : t.high) = val;
            (is("LOW") ? t.hasLow : t.hasHigh) = true;
        } else if (is("DAYFIRST")) {
            // Both generations write it, so both read it.
            t.dayFirst = true;
        } else if (is("AUTOPOST") || is("GENTEXT") || is("PASSWORD") || is("EXPLICITNA") ||
                   is("TIESOK") || is("SKIPSOK") || is("ALLLEVELS")) {
            if (old) return PML_MALFORMED;
            if (is("AUTOPOST")) t.autopost = true;
            if (is("GENTEXT")) t.gentext = true;
            if (is("PASSWORD")) t.password = true;
            if (is("EXPLICITNA")) t.explicitNA = true;
            if (is("TIESOK")) t.ties = true;
            if (is("SKIPSOK")) t.skips = true;
            if (is("ALLLEVELS")) t.all = true;
        } else if (is("EMAIL") || is("PIN4") || is("PIN5") || is("ZIPPOSTAL")) {
            if (old) return PML_MALFORMED;
            t.filter = is("EMAIL") ? 1 : is("PIN4") ? 2 : is("PIN5") ? 3 : 4;
        } else if (is("ORDERED")) {
            if (!old) return PML_OTHERGEN;
            t.stat = 1;
        } else if (is("ASCENDING") || is("DESCENDING") || is("SETVALUES")) {
            if (old) return PML_OTHERGEN;
            t.stat = is("ASCENDING") ? 1 : is("DESCENDING") ? 2 : 3;
        } else if (is("LOWBEST")) {
            t.lowBest = true;
        } else if (is("FORMAT") || is("PATTERN")) {
            if (len > 200) return PML_MALFORMED;
            if (is("PATTERN") && old) return PML_MALFORMED;
            (is("FORMAT") ? t.format : t.pattern) = val;
            (is("FORMAT") ? t.hasFormat : t.hasPattern) = true;
        } else if (is("NAME")) {
            rc = PmlDecodePtc(reinterpret_cast<const uint8_t*>(val), len, false, t.name,
                              sizeof t.name, keepStyles != 0, true, nullptr);
            if (rc == PML_FAIL) return PML_FAIL;
            if (rc == PML_WARN) warn = true;
            t.hasName = true;
        } else {
            // An unknown keyword does not fail the tag; reading goes on with the next one.
            warn = true;
        }
    }
    return PML_OK;
}

// An empty text counts as 0. A ratings tag with just HIGH=5 thus runs from 0 to 5, while a
// checkbox tag without HIGH gets 0 and fails the minimum of 1.
bool ParseNumber(const std::string& s, long* v) {
    if (s.empty()) {
        *v = 0;
        return true;
    }
    return PmlParseInt(s.c_str(), v);
}

// Reads the level elements of scale s up to its closing tag.
int16_t ReadLevels(PML_READER32* r, PML_SCALE* s, int keepStyles) {
    char tok[51], label[201];
    char* val = PmlSharedBuffer();
    for (;;) {
        int16_t id = PML_NextTagIs(r);
        if (id == PML_TAG_SCALE_END) {
            // A warning on the closing tag is accepted as a normal end.
            int16_t rc = PML_EndTagIn(r, PML_TAG_SCALE_END);
            return rc == PML_WARN ? PML_OK : rc;
        }
        if (id != PML_TAG_LEVEL)
            return id == PML_EOF || id == PML_MALFORMED ? PML_MALFORMED : PML_WRONGPLACE;
        int end = 0, has = 0;
        int16_t rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
        long n;
        if (rc != PML_OK || strcasecmp(tok, "<SL") || !has || !PmlParseInt(val, &n))
            return PML_MALFORMED;
        int index; // place in labels
        if (s->kind == PML_SC_CHECKBOX || s->kind == PML_SC_RANKED) {
            // The limit comes from HIGH, so ApplyScaleTag must have filled s before the levels are
            // read.
            if (n < 1 || n > s->boxes) return PML_MALFORMED;
            index = int(n) - 1;
        } else if (s->kind == PML_SC_RATINGS) {
            // Low and high are tested before the middle. For -5 to 5 the middle is (-5 + 5 + 1) /
            // 2 = 0; for 1 to 2 it is 2, the same as the high end, and such a level goes to index
            // 2.
            int mid = (s->low + s->high + 1) / 2;
            if (n == s->low)
                index = 0;
            else if (n == s->high)
                index = 2;
            else if (n == mid)
                index = 1;
            else
                return PML_MALFORMED;
        } else {
            // Other kinds have no levels, so their opening tag must be followed directly by the
            // closing one.
            return PML_MALFORMED;
        }
        // Labels are created by the first level found. A level missing from the file keeps an
        // empty label, and a number that occurs twice keeps the later one.
        if (!s->hasLabels) {
            Resize(s->labels, s->kind == PML_SC_RATINGS ? 3 : s->boxes);
            s->hasLabels = true;
        }
        while (!end) {
            rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
            if (rc != PML_OK) return PML_MALFORMED;
            if (!tok[0]) continue;
            if (strcasecmp(tok, "LGD") == 0) {
                if (val[0] && s->kind != PML_SC_RATINGS) SetLegend(s, index + 1, val);
            } else if (strcasecmp(tok, "VALUE") == 0) {
                // Values count only under SETVALUES (stat 3); elsewhere a VALUE is passed over
                // without an error. index is 0-based, hence the + 1 for SetValue and SetLegend.
                if (val[0] && s->kind == PML_SC_CHECKBOX && s->stat == 3)
                    SetValue(s, index + 1, float(std::atof(val)));
            } else if (strcasecmp(tok, "NOBOX") == 0 && !has) {
                // NOBOX is honoured on checkbox scales without a statistic and ignored on others.
                if (s->kind == PML_SC_CHECKBOX && s->stat == 0) {
                    if (!s->labelOnly) PmlCreateBitArray(&s->labelOnly, s->boxes);
                    if (!s->labelOnly) return PML_NOMEM;
                    s->labelOnly->SetBit(index, 1);
                }
            }
        }
        rc = _PML_ReadPtcFromPml(r, nullptr, label, sizeof label, keepStyles, 1);
        // The label must be followed by its closing tag, so reaching the end of the file here is a
        // failure. Other results, warnings included, keep the label that was read.
        if (rc == PML_FAIL || rc == PML_EOF) return PML_FAIL;
        s->labels[size_t(index)] = label;
        rc = PmlEndTagByName(r, "SL");
        if (rc != PML_OK && rc != PML_WARN) return rc;
    }
}

// Checks the scale tag as a whole and turns it into settings of s.
int16_t ApplyScaleTag(const ScaleTag& t, bool old, PML_SCALE* s, bool* unscaled) {
    // The type is compared with exact case, unlike the keywords. A missing TYPE is an empty text
    // that matches no branch and ends as malformed.
    const std::string& ty = t.type;
    int kind = 0;
    bool multi = false, other = false, date = false, time = false;
    if (ty == "W" || ty == "WM") {
        kind = PML_SC_WRITTEN;
        multi = ty == "WM";
    } else if (ty == "C" || ty == "CO" || ty == "M" || ty == "MO") {
        kind = PML_SC_CHECKBOX;
        multi = ty[0] == 'M';
        other = ty.size() == 2;
    } else if (ty == "R") {
        kind = PML_SC_RATINGS;
    } else if (ty == "D" || ty == "DT" || ty == "T") {
        kind = PML_SC_DATETIME;
        // The letters give the parts: D is a date, T a time, and DT begins with D and ends with T,
        // so it sets both.
        date = ty[0] == 'D';
        time = ty.back() == 'T';
    } else if (ty == "N") {
        kind = PML_SC_NUMBER;
    } else if (ty == "K" && !old) {
        kind = PML_SC_RANKED;
    } else if (ty == "U" && old) {
        kind = PML_SC_UNDEFINED;
    } else {
        return PML_MALFORMED;
    }
    *unscaled = kind == PML_SC_UNDEFINED;
    if (!t.hasName || !t.name[0]) return PML_MALFORMED;
    bool written = kind == PML_SC_WRITTEN;
    bool ranked = kind == PML_SC_RANKED;
    // A keyword that does not fit the type makes the tag malformed instead of being ignored; the
    // checks down to the first assignment follow this rule.
    if ((t.autopost || t.gentext || t.filter) && !written) return PML_MALFORMED;
    if ((t.ties || t.skips || t.all) && !ranked) return PML_MALFORMED;
    if (written && (t.hasLow || t.hasHigh || t.stat || t.lowBest || t.explicitNA))
        return PML_MALFORMED;
    long lo = 0, hi = 0;
    if (kind == PML_SC_CHECKBOX || ranked) {
        if (t.hasPattern || t.hasLow) return PML_MALFORMED;
        // HIGH is mandatory here and must be 1 to 250, with at least 2 for a ranking, the same
        // limits as in SetChkBoxRqd and SetRankedRqd.
        if (!ParseNumber(t.high, &hi) || hi < 1 || hi > 250) return PML_MALFORMED;
        if (ranked && (t.stat || hi < 2)) return PML_MALFORMED;
    }
    if (kind == PML_SC_RATINGS) {
        if (t.stat || t.hasPattern || !ParseNumber(t.low, &lo) || !ParseNumber(t.high, &hi) ||
            lo < -100 || hi > 100 || lo >= hi)
            return PML_MALFORMED;
    }
    if ((kind == PML_SC_DATETIME || kind == PML_SC_NUMBER) && (t.stat || t.lowBest || t.explicitNA))
        return PML_MALFORMED;
    // All checks are done at this point, so a rejected tag leaves s untouched.
    s->defined = 1;
    s->kind = uint8_t(kind);
    s->name = t.name;
    s->multi = multi;
    s->otherBox = other;
    s->datePart = date;
    s->timePart = time;
    s->dayFirst = t.dayFirst;
    s->lowBest = t.lowBest;
    s->explicitNA = t.explicitNA;
    s->password = t.password;
    s->filter = uint8_t(t.filter);
    // GENTEXT wins over AUTOPOST. AUTOPOST becomes 2 with type WM and 1 with type W, the reverse
    // of what WriteScale does.
    s->ansKind = uint8_t(t.gentext ? 3 : t.autopost ? (multi ? 2 : 1) : 0);
    if (kind == PML_SC_CHECKBOX) s->stat = uint8_t(t.stat);
    if (kind == PML_SC_CHECKBOX || ranked) s->boxes = int16_t(hi);
    if (kind == PML_SC_RATINGS) {
        s->low = int16_t(lo);
        s->high = int16_t(hi);
    }
    s->rankRules = uint8_t((t.ties ? 1 : 0) | (t.skips ? 2 : 0) | (t.all ? 4 : 0));
    if (kind == PML_SC_DATETIME) {
        if (t.hasLow) s->dtMin.Set(t.low.c_str());
        if (t.hasHigh) s->dtMax.Set(t.high.c_str());
    }
    // A missing limit keeps the empty float that the caller put in, which means no limit. The text
    // goes through atof, so one that does not begin with a number gives 0.
    if (kind == PML_SC_NUMBER) {
        if (t.hasLow) s->numMin = float(std::atof(t.low.c_str()));
        if (t.hasHigh) s->numMax = float(std::atof(t.high.c_str()));
    }
    if (t.hasFormat) s->format.Set(t.format.c_str());
    if (t.hasPattern) s->pattern.Set(t.pattern.c_str());
    return PML_OK;
}

} // namespace

// Creates the list and fills it from the scales section. An error after the creation returns at
// once and leaves *list with the scales read so far, so the caller still has to destroy it.
int16_t PmlReadScales(PML_READER32* r, CPmlScales** list, int keepStyles) {
    if (!r || !list) return PML_BADARG;
    int16_t count = 0;
    int16_t rc = PML_StartScales(r, &count);
    if (rc != PML_OK && rc != PML_WARN) return rc;
    rc = PmlCreateScales(list, count);
    if (rc != PML_OK) return rc;
    CPmlScales* l = *list;
    bool warn = false;
    for (;;) {
        int16_t id = PML_NextTagIs(r);
        if (id == PML_TAG_SCALES_END) {
            rc = PML_EndTagIn(r, id);
            return rc == PML_WARN ? PML_OK : rc;
        }
        if (id != PML_TAG_SCALE) return id == PML_EOF ? PML_MALFORMED : PML_WRONGPLACE;
        // More scales than the opening tag announced are an error; fewer are accepted, since the
        // closing tag ends the loop.
        if (++r->elemCount > count) return PML_WRONGPLACE;
        ScaleTag t;
        rc = ReadScaleTag(r, t, keepStyles, warn);
        if (rc != PML_OK) return rc;
        PML_SCALE s;
        // Set here as well as in Insert, because the whole of s later replaces what Insert
        // prepared.
        PML_SetFloatEmpty(&s.numMin);
        PML_SetFloatEmpty(&s.numMax);
        bool unscaled = false;
        rc = ApplyScaleTag(t, r->oldGen != 0, &s, &unscaled);
        if (rc != PML_OK) return rc;
        rc = ReadLevels(r, &s, keepStyles);
        if (rc != PML_OK) return rc;
        // The type U scale of an old file takes no slot; the list just remembers its number. Its
        // levels have been read by now, so the reader already stands at the next scale.
        if (unscaled) {
            l->unscaled_ = int16_t(t.number);
            continue;
        }
        // Insert supplies the slot and the checks on number and name; the settings it makes are
        // then replaced by those of s.
        rc = l->Insert(s.name.c_str(), s.kind, t.number);
        if (rc != PML_OK) return rc;
        PML_SCALE* dst = l->Get(t.number);
        CPmlBitArray* bits = s.labelOnly;
        // The bit array is taken out of s before the move and attached to the stored scale after
        // it, so that one scale at a time holds the pointer.
        s.labelOnly = nullptr;
        *dst = std::move(s);
        dst->labelOnly = bits;
    }
}
