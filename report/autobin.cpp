// Automatic answer bins of number and date/time questions: the range of the
// answers actually given cut into bins of the item's bin width, each with
// its start and its label.
//
// Bin width codes for date/time scales: -1 day, -2 week (Monday to Sunday),
// -3 month, -4 quarter, -5 year; -10 to -15 spans of 1, 2, 4, 6, 8 and 12
// hours. Date bins start at day numbers, time bins at tenths of a second
// (elapsed for elapsed-time formats, else since midnight).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "project/projutil.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/tally_groups.h"
#include "report/valwalk.h"
#include "util/packedstr.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcAutoBin = 0x6448;
constexpr uint16_t kSrcDateBins = 0x656C;
constexpr uint16_t kSrcNumBins = 0x656D;
// Bounds the bin count of both makers. It stays below 65,536, so ValWalk_AutoBin can store the
// count in the walk's 16-bit fields without loss. A range that needs more bins gives TP_OVER_250,
// whatever number that name carries.
constexpr int kMaxBins = 64000;
constexpr int32_t kTenthsPerHour = 36000;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

bool IsDateCode(int code) {
    return code >= -5 && code <= -1;
}

// Zero doubles as the test for a code that is no hour span. Code -12 takes index 2 and gives 4
// hours.
int HourSpan(int code) {
    static const int kSpans[] = {1, 2, 4, 6, 8, 12};
    return code <= -10 && code >= -15 ? kSpans[-10 - code] : 0;
}

// Weekday of a day number: 1 Monday to 7 Sunday.
int Weekday(int32_t day) {
    // Day number 3 gives 8 % 7 = 1, a Monday; day 2 gives remainder 0, which is turned into 7 so
    // that Sunday ends the week.
    const int w = int((day + 5) % 7);
    return w == 0 ? 7 : w;
}

void SplitDay(int32_t dayNumber, int* day, int* month, int* year) {
    DATETIME_ANS v{};
    Scale_PutAns(&v, dayNumber, 0, true);
    int doy = 0, y2 = 0;
    Scale_SplitDate(&v, day, month, &doy, &y2, year);
}

int32_t DayOf(int day, int month, int year) {
    DATETIME_ANS v{};
    Scale_SetDate(&v, day, month, year);
    return Scale_AnsDay(&v);
}

// The hours of a value: elapsed formats count whole days as 24 hours.
int HoursOf(const DATETIME_FMT* fmt, const DATETIME_ANS* v) {
    // The division drops the part of an hour already begun: 100,000 tenths give hour 2.
    if (Scale_IsElapsedFmt(fmt)) return int(Scale_DateTimeToTenths(v) / kTenthsPerHour);
    return Scale_AnsTime(v) / kTenthsPerHour;
}

bool HasAmPm(const DATETIME_FMT* fmt) {
    for (int i = 1; i < 4; ++i)
        if (fmt->time[i] == 'a' || fmt->time[i] == 'b') return true;
    return false;
}

// Hour 24 is accepted as midnight because the end of a bin is its start plus the span: a 4-hour
// bin from 20 ends at 24 and prints 12am. The dash goes after the start hour, so that the two
// pieces join as "8am-12pm".
void AmPm(int h, bool dash, char* out) {
    const char* tail = dash ? "-" : "";
    if (h == 0 || h == 24)
        std::sprintf(out, "12am%s", tail);
    else if (h == 12)
        std::sprintf(out, "12pm%s", tail);
    else if (h < 12)
        std::sprintf(out, "%dam%s", h, tail);
    else
        std::sprintf(out, "%dpm%s", h - 12, tail);
}

// The labels as one packed list, sized first.
PACKEDSTR* PackLabels(const std::vector<std::string>& labels) {
    // Both passes must walk the same labels: the first adds up the count and bytes that Create is
    // given, the second fills the list. When Create fails, the caller gets whatever it left in p
    // and has to look at the pending error.
    int n = 0;
    long total = 0;
    for (const std::string& l : labels)
        PackedStrAccumSizes(int(l.size()), &n, &total);
    PACKEDSTR* p = nullptr;
    Create(&p, n, total);
    if (Pending(U())) return p;
    for (const std::string& l : labels)
        PACKEDSTR::AddStr(p, l.c_str());
    return p;
}

// Asks for at least one entry, so a count of 0 still requests a real block. The entries hold day
// numbers or tenths for dates, and the bits of a float for numbers.
int32_t* NewStarts(int n) {
    return AllocBlk<int32_t>(U(), 4L * std::max(n, 1));
}

// Number bins keep float bits in the int32_t array, so a start has to be copied out by its bytes;
// converting the integer would give a different value.
float StartAt(const int32_t* starts, int i) {
    float f;
    std::memcpy(&f, &starts[i], 4);
    return f;
}

} // namespace

// Gives a value in the same unit as the starts ValWalk_MakeDateBins makes for the code, so the two
// can be compared directly. For a time of day the date part is ignored; for elapsed formats whole
// days are included.
int32_t ValWalk_DateBinNumber(int code, const DATETIME_FMT* fmt, const DATETIME_ANS* v) {
    if (IsDateCode(code)) return Scale_AnsDay(v);
    if (Scale_IsElapsedFmt(fmt)) return int32_t(Scale_DateTimeToTenths(v));
    return Scale_AnsTime(v);
}

// Returns a 1-based bin, or 0 for a value below the first start or a walk without bins. With
// starts 0, 10 and 20, the value 10 gives 2, since a start belongs to its own bin. Nothing caps
// the top: a value far past the last start still gives the last bin.
int ValWalk_BinOf(const VAL_WALK* w, int32_t bits) {
    if (!w || !w->binStarts || !w->binCount) return 0;
    const int32_t* s = w->binStarts;
    int lo = 0, hi = w->binCount; // the number of starts not above the value
    // Here bits carries a float. It must be compared as one, because the bit patterns of negative
    // floats order backwards as signed integers: -1 would sort below -2.
    if (w->scaleKind == SC_NUMBERS) {
        float v;
        std::memcpy(&v, &bits, 4);
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (StartAt(s, mid) <= v)
                lo = mid + 1;
            else
                hi = mid;
        }
    } else {
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (s[mid] <= bits)
                lo = mid + 1;
            else
                hi = mid;
        }
    }
    return lo;
}

// i counts from 0, and out must hold 200 bytes; an index out of range leaves it empty. The upper
// figure is also the next bin's start: width 10 gives "0 to 10" and "10 to 20", and ValWalk_BinOf
// puts 10 in the second.
void ValWalk_NumBinLabel(float width, int count, const int32_t* starts, uint16_t numFmt, int i,
                         char* out) {
    out[0] = 0;
    if (!starts || i < 0 || i >= count) return;
    char a[80] = "", b[80] = "";
    Scale_FmtNumber(a, StartAt(starts, i), numFmt);
    Scale_FmtNumber(b, StartAt(starts, i) + width, numFmt);
    std::snprintf(out, 200, "%s to %s", a, b);
}

// Starts lie on multiples of the width, not on the smallest answer: width 5 over 12 to 27 gives s
// = 10 and n = 4, so bins at 10, 15, 20 and 25. The caller receives the starts block.
int ValWalk_MakeNumBins(float width, uint16_t numFmt, float min, float max, int* count,
                        int32_t** starts, PACKEDSTR** labels) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNumBins)) return 0;
    if (!count) return Fail(u, kSrcNumBins, 0xD001), 0;
    if (!starts) return Fail(u, kSrcNumBins, 0xD002), 0;
    *count = 0;
    // Written as a negation so that a NaN width is refused along with zero and negative ones,
    // before the divisions below.
    if (!(width > 0)) return Fail(u, kSrcNumBins, 0xD005), 0;
    // floor, not truncation, keeps a negative minimum inside the first bin: -3 with width 5 starts
    // at -5, where truncation would start at 0.
    const double s = double(width) * std::floor(double(min) / width);
    const double n = std::trunc((double(max) - s) / width) + 1;
    // Tested while still a double, since a tiny width over a wide range can give a count too large
    // for an int.
    if (n > kMaxBins) return TP_OVER_250;
    const int bins = int(n);
    int32_t* b = NewStarts(bins);
    if (!b) return Leave(u, kSrcNumBins), 0;
    for (int i = 0; i < bins; ++i) {
        // Worked out from the index instead of by repeated addition, so rounding errors do not
        // build up along the bins.
        const float f = float(s + double(i) * width);
        std::memcpy(&b[i], &f, 4);
    }
    if (labels) {
        std::vector<std::string> texts;
        char t[200];
        for (int i = 0; i < bins; ++i) {
            ValWalk_NumBinLabel(width, bins, b, numFmt, i, t);
            texts.emplace_back(t);
        }
        *labels = PackLabels(texts);
    }
    *count = bins;
    *starts = b;
    return Leave(u, kSrcNumBins);
}

// v is expected to be the start of the bin, and out to hold 200 bytes. first matters to week bins
// alone, where the first label carries "Week of" and the later ones just the date. An unknown code
// leaves out empty.
void ValWalk_FmtDateBin(int code, const DATETIME_FMT* fmt, const DATETIME_ANS* v, int first,
                        char* out) {
    out[0] = 0;
    int day = 0, month = 0, year = 0;
    if (IsDateCode(code)) SplitDay(Scale_AnsDay(v), &day, &month, &year);
    char date[200] = "";
    switch (code) {
    case -1:
        Scale_FmtDateAns(fmt, v, out);
        break;
    case -2:
        Scale_FmtDateAns(fmt, v, date);
        if (first)
            std::snprintf(out, 200, "Week of %s", date);
        else
            std::snprintf(out, 200, "%s", date);
        break;
    case -3: {
        // The day is dropped from a copy, because the caller's format is still needed unchanged
        // for other labels.
        DATETIME_FMT f = *fmt;
        Scale_DropDateParts(&f, 1, 0, 0);
        Scale_FmtDateAns(&f, v, out);
        break;
    }
    case -4:
        // This formula fits the first month of a quarter, which is what quarter starts have: 1, 4,
        // 7 and 10 give Q1 to Q4.
        std::snprintf(out, 200, "Q%d %d", month / 3 + 1, year);
        break;
    case -5:
        std::snprintf(out, 200, "%d", year);
        break;
    default: {
        const int span = HourSpan(code);
        if (!span) return;
        const int h = HoursOf(fmt, v);
        if (!HasAmPm(fmt)) {
            std::snprintf(out, 200, "%2d-%2d", h, h + span);
        } else {
            char a[16], b[16];
            AmPm(h, true, a);
            AmPm(h + span, false, b);
            std::snprintf(out, 200, "%s%s", a, b);
        }
        break;
    }
    }
}

// Turns a stored start back into an answer value, the reverse of ValWalk_DateBinNumber, so the
// three branches must keep to the same units.
void ValWalk_DateBinLabel(int code, int count, const int32_t* starts, const DATETIME_FMT* fmt,
                          int i, char* out) {
    out[0] = 0;
    if (!starts || !fmt || i < 0 || i >= count) return;
    DATETIME_ANS v{};
    if (IsDateCode(code))
        Scale_PutAns(&v, starts[i], 0, true);
    else if (Scale_IsElapsedFmt(fmt))
        Scale_SetFromTenths(&v, starts[i]);
    else
        Scale_PutAns(&v, 0, starts[i], true);
    ValWalk_FmtDateBin(code, fmt, &v, i == 0, out);
}

// Cuts min to max into whole calendar or hour units. end, when given, receives the start of the
// bin that would follow the last one. A code with no bins returns 0 with a count of 0 and leaves
// starts untouched.
int ValWalk_MakeDateBins(int code, const DATETIME_FMT* fmt, const DATETIME_ANS* min,
                         const DATETIME_ANS* max, int* count, int32_t** starts, PACKEDSTR** labels,
                         int32_t* end) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDateBins)) return 0;
    if (!count || !fmt || !min || !max) return Fail(u, kSrcDateBins, 0xD001), 0;
    if (!starts) return Fail(u, kSrcDateBins, 0xD002), 0;
    *count = 0;
    const int span = HourSpan(code);
    if (!IsDateCode(code) && !span) return 0; // no bins for other codes
    int d0 = 0, m0 = 0, y0 = 0, d1 = 0, m1 = 0, y1 = 0;
    const int32_t day0 = Scale_AnsDay(min), day1 = Scale_AnsDay(max);
    if (IsDateCode(code)) {
        SplitDay(day0, &d0, &m0, &y0);
        SplitDay(day1, &d1, &m1, &y1);
    }
    long n = 0;
    int firstHour = 0, firstMonth = 0;
    int32_t firstDay = day0;
    switch (code) {
    case -1:
        n = day1 - day0 + 1;
        break;
    case -2:
        // Moves back to Monday. Day 12 is a Wednesday, so firstDay is 10; with day1 = 17, n is (17
        // - 10 + 7) / 7 = 2, for weeks starting at 10 and 17.
        firstDay = day0 + 1 - Weekday(day0);
        n = (day1 - firstDay + 7) / 7;
        break;
    case -3:
        // Counts both end months: November to the next February gives 12 + 2 - 11 + 1 = 4.
        n = 12L * (y1 - y0) + m1 - m0 + 1;
        firstMonth = m0;
        break;
    case -4:
        // Counted by quarter index, so that a later year's earlier quarter
        // never truncates the count.
        firstMonth = 3 * ((m0 - 1) / 3) + 1;
        n = (4L * y1 + (m1 - 1) / 3) - (4L * y0 + (m0 - 1) / 3) + 1;
        break;
    case -5:
        n = y1 - y0 + 1;
        break;
    default: {
        const int h0 = HoursOf(fmt, min), h1 = HoursOf(fmt, max);
        // Rounds down to a multiple of the span, so bins line up with midnight or elapsed zero.
        // Hours 7 to 13 with span 4 start at 4 and give 3 bins: 4, 8 and 12.
        firstHour = span * (h0 / span);
        n = (h1 - firstHour) / span + 1;
        break;
    }
    }
    if (n > kMaxBins) return TP_OVER_250;
    if (n < 1) n = 1;
    int32_t* b = NewStarts(int(n));
    if (!b) return Leave(u, kSrcDateBins), 0;
    int32_t next = 0;
    // Runs one step past the last bin. That extra start goes to next, as the block has room for n
    // entries.
    for (long i = 0; i <= n; ++i) {
        int32_t v = 0;
        switch (code) {
        case -1:
            v = day0 + int32_t(i);
            break;
        case -2:
            v = firstDay + 7 * int32_t(i);
            break;
        case -3:
        case -4: {
            const long step = code == -3 ? 1 : 3;
            // Months are counted from January of y0, so the division carries into later years: a
            // first quarter in October gives 9 + 3 = 12 at i = 1, which is January of y0 + 1.
            const long months = (firstMonth - 1) + step * i;
            v = DayOf(1, int(months % 12) + 1, y0 + int(months / 12));
            break;
        }
        case -5:
            v = DayOf(1, 1, y0 + int(i));
            break;
        default:
            v = (firstHour + span * int32_t(i)) * kTenthsPerHour;
            break;
        }
        if (i < n)
            b[i] = v;
        else
            next = v;
    }
    if (labels) {
        std::vector<std::string> texts;
        char t[200];
        for (int i = 0; i < n; ++i) {
            ValWalk_DateBinLabel(code, int(n), b, fmt, i, t);
            texts.emplace_back(t);
        }
        *labels = PackLabels(texts);
    }
    if (end) *end = next;
    *count = int(n);
    *starts = b;
    return Leave(u, kSrcDateBins);
}

// Finds the smallest and largest answer, has the matching maker cut that range, and stores the
// result in the walk. Returns TP_EMPTY when no form gave a usable answer.
int ValWalk_AutoBin(VAL_WALK* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAutoBin)) return 0;
    if (!w || !w->scale) return Fail(u, kSrcAutoBin, 0xD001), 0;
    // The range over every form of the document's report-on step: the
    // walk's own selection does not narrow it, so the bins are the same for
    // every form select.
    TALLY_KEY key;
    Tally_ClearKey(&key);
    key.row = w->item;
    key.rowRescale = w->rescaleNum;
    key.selC = Tally_RptOnStepWord(w->doc);
    const bool dates = w->scaleKind == SC_DATETIME;
    // The same field holds the bin code for dates and, further down, the bin width for numbers.
    const int code = int(w->bins.bin);
    float lo = 1e38f, hi = -1e38f;
    DATETIME_ANS dlo{}, dhi{};
    int32_t nlo = INT32_MAX, nhi = 0;
    bool any = false;
    TALLY_FORMS forms;
    Tally_BeginForms(&forms, &key, w->doc);
    // The range from one form of each group of forms whose cells read
    // alike, else from every form.
    TallyCellGroups groups;
    // A minimum and maximum do not depend on how many forms share an answer or on their weights,
    // so one form can stand for its group.
    const bool grouped =
        !Pending(u) && groups.TakeQuestion(w->question, 0) && groups.GroupPass(&forms);
    const size_t reads = grouped ? groups.Groups().size() : 0;
    int form = 0;
    // The loop has no end test for the forms here: a grouped pass stops at reads, a plain one when
    // Tally_NextFormOf gives a negative result.
    for (size_t i = 0; !Pending(u); ++i) {
        if (grouped) {
            if (i == reads) break;
            form = groups.Groups()[i].first;
        } else {
            float weight = 0;
            const int r = Tally_NextFormOf(&forms, &form, &weight);
            if (r < 0) break;
            if (r > 0) return r;
            if ((i & 0xFFFF) == 0) Tally_ShowFormNumber(form);
        }
        if (dates) {
            DATETIME_ANS v{};
            const int rc = Ans_GetDateTimeAns(w->question, 0, form, &v);
            if (rc > 0) return rc;
            if (rc < 0 || !Scale_AnsIsSet(&v)) continue;
            // Compared in the unit of the bins, but the full value is kept beside it because
            // ValWalk_MakeDateBins takes answers. For time-of-day bins the earliest time wins,
            // whatever its date.
            const int32_t n = ValWalk_DateBinNumber(code, &w->scale->dtFmt, &v);
            if (!any || n < nlo) {
                nlo = n;
                dlo = v;
            }
            if (!any || n > nhi) {
                nhi = n;
                dhi = v;
            }
        } else {
            float v = 0;
            const int rc = Ans_GetNumberAns(w->question, 0, form, &v);
            if (rc > 0) return rc;
            if (rc < 0 || Tally_IsEmptyValue(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        any = true;
    }
    if (Pending(u)) return Leave(u, kSrcAutoBin), 0;
    if (!any) return TP_EMPTY;
    int n = 0;
    int32_t* starts = nullptr;
    PACKEDSTR* labels = nullptr;
    int rc = dates
                 ? ValWalk_MakeDateBins(code, &w->scale->dtFmt, &dlo, &dhi, &n, &starts, &labels,
                                        nullptr)
                 : ValWalk_MakeNumBins(w->bins.bin, w->scale->numFmt, lo, hi, &n, &starts, &labels);
    // Stored before the result is checked, so the walk holds the blocks even when packing the
    // labels failed after the starts were made. binCount is set only on success.
    w->binStarts = starts;
    w->binLabels = labels;
    if (rc || Pending(u)) return Pending(u) ? Leave(u, kSrcAutoBin) : rc;
    w->binCount = uint16_t(n);
    w->inputs = uint16_t(n);
    return 0;
}
