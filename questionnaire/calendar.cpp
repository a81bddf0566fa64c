/*
 * Converts date and time answers between a packed five-byte value, separate parts and text, and
 * compares them under their formats. A value holds a day number counted from 1600, a time in
 * tenths of a second and a set bit. A format has a date half and a time half, each a separator
 * followed by up to three code letters; a zero separator means the half is absent. Reading runs
 * from text through ParseOnce and the checking setters to Scale_PutAns, and writing from the split
 * functions through the code letters to text. The two halves stay independent except in elapsed
 * formats, where the day carries whole 24-hour spans.
 */
#include "questionnaire/calendar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/timeutil.h"
#include "questionnaire/sc_err.h"

namespace {

// Puts the five bytes together with b[0] lowest. Bits 0 to 19 are the time, 20 to 37 the day, and
// bit 39 tells that the value is set.
uint64_t Bits(const DATETIME_ANS* v) {
    uint64_t x = 0;
    for (int i = 4; i >= 0; --i)
        x = (x << 8) | v->b[i];
    return x;
}

bool IsYearCode(char c) {
    return c == 'h' || c == 'i';
}

// Joins the next component to out by the separator rule of a half.
void Join(char* out, char sep, char code, bool first) {
    // With a comma separator, the comma is written before a year only and a blank elsewhere, so
    // month, day and year come out as "Apr 30, 2007". A joined half gets nothing between its
    // parts.
    if (first || sep == kScJoinSep) return;
    if (sep == ',')
        std::strcat(out, IsYearCode(code) ? ", " : " ");
    else {
        char s[2] = {sep, 0};
        std::strcat(out, s);
    }
}

// A code letter less 'a' is the index into these tables, so the date tables must keep the same ten
// entries in the same order: code a is "d", code i is "yyyy".
const char* const kDateWords[] = {"d", "dd", "jjj", "m", "mm", "mmm", "mmmm", "yy", "yyyy", "www"};
// Codes a and b are the twelve-hour hours and c and d the 24-hour ones. Their words are the same;
// the AM/PM text tells them apart. Codes e and h are elapsed hours and minutes.
const char* const kTimeWords[] = {"h",  "hh",  "h", "hh", "[h]", "m",
                                  "mm", "[m]", "s", "ss", "s.0", "ss.0"};
const char* const kDateSample[] = {"30",  "30",    "123", "4",    "04",
                                   "Apr", "April", "07",  "2007", "Tue"};
const char* const kDateWidest[] = {"88",  "88",        "366", "18",   "08",
                                   "Nov", "September", "07",  "2007", "Tue"};
const char* const kTimeSample[] = {"9",  "09",  "19", "19", "999", "8",
                                   "08", "999", "7",  "07", "7.6", "07.6"};
const char* const kTimeWidest[] = {"88", "09",  "88", "19", "999",  "88",
                                   "08", "999", "88", "07", "88.8", "07.6"};

int CodeIndex(char c, int count) {
    // An unused slot holds 0, which gives a negative index and so -1; callers skip it.
    int i = c - 'a';
    return i >= 0 && i < count ? i : -1;
}

} // namespace

int32_t Scale_AnsTime(const DATETIME_ANS* v) {
    return static_cast<int32_t>(Bits(v) & 0xFFFFF);
}
int32_t Scale_AnsDay(const DATETIME_ANS* v) {
    return static_cast<int32_t>((Bits(v) >> 20) & 0x3FFFF);
}
// The top bit of the last byte is bit 39 of the whole value.
bool Scale_AnsIsSet(const DATETIME_ANS* v) {
    return v->b[4] & 0x80;
}
// Day and time are cut to 18 and 20 bits without any check, so range checks belong to the callers.
// Both fields have room: 31 December 2199 is day 219146 and the last tenth of a day is 863999.
void Scale_PutAns(DATETIME_ANS* v, int32_t day, int32_t time, bool set) {
    uint64_t x = (static_cast<uint64_t>(time) & 0xFFFFF) |
                 ((static_cast<uint64_t>(day) & 0x3FFFF) << 20) | (set ? 1ull << 39 : 0);
    for (int i = 0; i < 5; ++i)
        v->b[i] = static_cast<uint8_t>(x >> (8 * i));
}

int Scale_IsLeapYear(int y) {
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// Gives the number of the day before 1 January, so that adding a day of the year gives the day
// number, with 1 January 1600 as day 1. For 2007 it is 407 * 365 + 99 = 148654, so 30 April, the
// 120th day, is 148774.
int Scale_YearStartDay(int year, int* leap) {
    if (year < 1600 || year > 2199) return -1;
    if (leap) *leap = Scale_IsLeapYear(year);
    int y = year - 1600;
    // Leap years in 1600..year-1: every fourth, less the centuries not divisible by 400.
    int leaps = (y + 3) / 4 - (y + 99) / 100 + (y + 399) / 400;
    return y * 365 + leaps;
}

int Scale_SetDayOfYear(DATETIME_ANS* v, int dayOfYear, int year) {
    if (!v) return 0;
    // Two-digit years fall into 1980 to 2079: 79 becomes 2079 and 80 becomes 1980.
    if (year >= 0 && year <= 79)
        year += 2000;
    else if (year >= 80 && year <= 99)
        year += 1900;
    int leap = 0;
    int start = Scale_YearStartDay(year, &leap);
    if (start < 0 || dayOfYear < 1 || dayOfYear > 365 + leap) return 0;
    // The time already in the value is kept, and a refused date leaves the value unchanged.
    Scale_PutAns(v, start + dayOfYear, Scale_AnsTime(v), true);
    return 1;
}

int Scale_SetDate(DATETIME_ANS* v, int day, int month, int year) {
    if (!v || month < 1 || month > 12) return 0;
    // The full year is needed before the day check, because the length of February depends on it.
    // The later call gets this full year, which its own two-digit rule no longer touches.
    int y = year >= 0 && year <= 79 ? year + 2000 : year >= 80 && year <= 99 ? year + 1900 : year;
    if (y < 1600 || y > 2199) return 0;
    int leap = Scale_IsLeapYear(y);
    int len = MonthDays[month] + (month == 2 ? leap : 0);
    if (day < 1 || day > len) return 0;
    int doy = day;
    for (int m = 1; m < month; ++m)
        doy += MonthDays[m] + (m == 2 ? leap : 0);
    return Scale_SetDayOfYear(v, doy, y);
}

int Scale_SetWeekday(DATETIME_ANS* v, int weekday) {
    if (!v || weekday < 1 || weekday > 7) return 0;
    // 144636 is the last day of 1995, as Scale_YearStartDay(1996) gives it, so weekdays 1 to 7 are
    // stored as 1 to 7 January 1996. That 1 January was a Monday, and Scale_GetWeekday gives the
    // same number back.
    Scale_PutAns(v, 144636 + weekday, Scale_AnsTime(v), true);
    return 1;
}

int Scale_SetTime(DATETIME_ANS* v, int h, int m, int s, int t, int elapsed) {
    if (!v || s < 0 || s > 59 || t < 0 || t > 9 || h < 0 || m < 0) return 0;
    // A clock time keeps the day that the value has; an elapsed time replaces it below.
    int day = Scale_AnsDay(v);
    if (!elapsed) {
        if (h > 23 || m > 59) return 0;
    } else {
        // Minutes of 60 or more are accepted only without hours, so the carry below cannot lose
        // any: 999 minutes become 16 hours and 39 minutes.
        if (h > 999 || m > 999 || (h > 0 && m > 59)) return 0;
        if (m >= 60) {
            h = m / 60;
            m %= 60;
        }
        // Whole days of elapsed hours go into the day field: 50:30 is stored as day 2 with the
        // time 2:30.
        day = h / 24;
        h %= 24;
    }
    Scale_PutAns(v, day, ((h * 60 + m) * 60 + s) * 10 + t, true);
    return 1;
}

void Scale_SetNow(DATETIME_ANS* v) {
    if (!v) return;
    pbase::LocalTime lt = pbase::LocalNow();
    // Each setter keeps the half it does not set, so clearing first makes sure that nothing of the
    // old value stays if one of them refuses.
    Scale_PutAns(v, 0, 0, false);
    Scale_SetDate(v, lt.day, lt.month, lt.year);
    Scale_SetTime(v, lt.hour, lt.minute, lt.second, 0, 0);
}

// The reverse of Scale_DateTimeToTenths, except that an unset value does not survive the round
// trip: it is turned into 0, and 0 comes back as a set value of day 0.
void Scale_SetFromTenths(DATETIME_ANS* v, int64_t tenths) {
    if (!v) return;
    Scale_PutAns(v, static_cast<int32_t>(tenths / kScTenthsPerDay),
                 static_cast<int32_t>(tenths % kScTenthsPerDay), true);
}

int64_t Scale_DateTimeToTenths(const DATETIME_ANS* v) {
    if (!v || !Scale_AnsIsSet(v)) return 0;
    return static_cast<int64_t>(Scale_AnsDay(v)) * kScTenthsPerDay + Scale_AnsTime(v);
}

int Scale_SplitTime(const DATETIME_ANS* v, int* h, int* m, int* s, int* t, const DATETIME_FMT* f) {
    // On failure the outputs are left untouched, so callers must not read them without checking
    // the result.
    if (!v || !Scale_AnsIsSet(v)) return 0;
    int32_t x = Scale_AnsTime(v);
    int hours = x / 36000;
    // Days are added to the hours only when the first time code is the elapsed hour: day 2 at 2:30
    // gives 50 hours, but 2 without that format.
    if (f && f->time[0] && f->time[1] == 'e') hours += 24 * Scale_AnsDay(v);
    if (h) *h = hours;
    if (m) *m = x / 600 % 60;
    if (s) *s = x / 10 % 60;
    if (t) *t = x % 10;
    return 1;
}

int Scale_DayToYearDay(const DATETIME_ANS* v, int* dayOfYear, int* year, int* leap) {
    if (!v || !Scale_AnsIsSet(v)) return 0;
    int32_t d = Scale_AnsDay(v);
    if (d > kScLastDay || d < 1) return 0;
    // Dividing by 366 can guess the year too early but never too late, and the loop then climbs to
    // the right one. Day 148774 starts at 2006 and stops at 2007, leaving day 120 of the year.
    int y = 1600 + (d - 1) / 366;
    // The comparison is strict because 31 December has the same number as the start value of the
    // next year. The bound at 2199 is needed as well: for 2200 the start is -1, which is below
    // every day.
    while (y < 2199 && Scale_YearStartDay(y + 1, nullptr) < d)
        ++y;
    int lp = 0;
    int start = Scale_YearStartDay(y, &lp);
    if (dayOfYear) *dayOfYear = d - start;
    if (year) *year = y;
    if (leap) *leap = lp;
    return 1;
}

int Scale_SplitDate(const DATETIME_ANS* v, int* day, int* month, int* dayOfYear, int* year2,
                    int* year) {
    int doy = 0, y = 0, leap = 0, dd = 0, mm = 0, y2 = -1;
    int ok = Scale_DayToYearDay(v, &doy, &y, &leap);
    if (ok) {
        dd = doy;
        // Takes month lengths off the day of the year until the rest fits. For day 120 of 2007,
        // taking off 31, 28 and 31 leaves 30, which is 30 April. What remains in December needs no
        // test.
        for (mm = 1; mm < 12; ++mm) {
            int len = MonthDays[mm] + (mm == 2 ? leap : 0);
            if (dd <= len) break;
            dd -= len;
        }
        // A year outside 1980 to 2079 has no two-digit form and gives -1.
        y2 = y >= 1980 && y <= 1999 ? y - 1900 : y >= 2000 && y <= 2079 ? y - 2000 : -1;
    } else {
        // Unlike Scale_SplitTime, a failure still fills the outputs, all with 0.
        doy = y = 0;
        y2 = 0;
    }
    if (day) *day = dd;
    if (month) *month = mm;
    if (dayOfYear) *dayOfYear = doy;
    if (year2) *year2 = y2;
    if (year) *year = y;
    return ok;
}

int Scale_GetWeekday(const DATETIME_ANS* v, int* weekday) {
    if (!v || !Scale_AnsIsSet(v)) return 0;
    // Monday is 1 and Sunday 7. Day 148774 plus 5 leaves 1 when divided by 7, a Monday; a
    // remainder of 0 stands for Sunday.
    int w = (Scale_AnsDay(v) + 5) % 7;
    if (weekday) *weekday = w ? w : 7;
    return 1;
}

// ---- Formats ----

static void SetHalf(char* half, char sep, char c1, char c2, char c3) {
    // A half without a separator or a first code is emptied whole, since other functions take a
    // zero separator as "no such half". Blanks count as missing.
    if (!sep || sep == ' ' || !c1 || c1 == ' ') {
        std::memset(half, 0, 4);
        return;
    }
    half[0] = sep;
    half[1] = c1;
    half[2] = c2 == ' ' ? 0 : c2;
    half[3] = c3 == ' ' ? 0 : c3;
}

void Scale_SetDateFmt(DATETIME_FMT* f, char sep, char c1, char c2, char c3) {
    if (f) SetHalf(f->date, sep, c1, c2, c3);
}
void Scale_SetTimeFmt(DATETIME_FMT* f, char sep, char c1, char c2, char c3) {
    if (f) SetHalf(f->time, sep, c1, c2, c3);
}

void Scale_SetDefaultFmt(DATETIME_FMT* f, int dayFirst, int on) {
    if (!f) return;
    std::memset(f, 0, sizeof *f);
    if (!on) return;
    // The defaults show as "30 Apr, 07" or "Apr 30, 07", with a 24-hour time such as 19:08:07.
    if (dayFirst)
        Scale_SetDateFmt(f, ',', 'a', 'f', 'h');
    else
        Scale_SetDateFmt(f, ',', 'f', 'a', 'h');
    Scale_SetTimeFmt(f, ':', 'd', 'g', 'j');
}

void Scale_DropDateParts(DATETIME_FMT* f, int dropDay, int dropMonth, int dropYear) {
    if (!f || !f->date[0]) return;
    char keep[3] = {0, 0, 0};
    int n = 0;
    for (int i = 1; i < 4; ++i) {
        char c = f->date[i];
        // A day of the year and a weekday count as day parts here, so dropping the day removes
        // them too.
        bool day = c == 'a' || c == 'b' || c == 'c' || c == 'j';
        bool month = c >= 'd' && c <= 'g';
        if (!c || (day && dropDay) || (month && dropMonth) || (IsYearCode(c) && dropYear)) continue;
        keep[n++] = c;
    }
    // The kept codes move to the front, because readers such as ParseOnce stop at the first empty
    // slot.
    for (int i = 0; i < 3; ++i)
        f->date[1 + i] = keep[i];
}

int Scale_GetDateParts(const DATETIME_FMT* f, int* day, int* month, int* dayOfYear, int* year2,
                       int* year4, int* weekday) {
    int p[6] = {};
    // A null format or an absent half gives 0 for every part, and so does the result.
    if (f && f->date[0])
        for (int i = 1; i < 4; ++i) {
            char c = f->date[i];
            if (c == 'a' || c == 'b') p[0] = 1;
            if (c >= 'd' && c <= 'g') p[1] = 1;
            if (c == 'c') p[2] = 1;
            if (c == 'h') p[3] = 1;
            if (c == 'i') p[4] = 1;
            if (c == 'j') p[5] = 1;
        }
    int* out[6] = {day, month, dayOfYear, year2, year4, weekday};
    int any = 0;
    for (int i = 0; i < 6; ++i) {
        if (out[i]) *out[i] = p[i];
        any |= p[i];
    }
    return any;
}

int Scale_GetTimeParts(const DATETIME_FMT* f, int* hours, int* minutes, int* seconds, int* tenths,
                       int* elapsed) {
    int p[5] = {};
    if (f && f->time[0])
        for (int i = 1; i < 4; ++i) {
            char c = f->time[i];
            if (c >= 'a' && c <= 'e') p[0] = 1;
            if (c >= 'f' && c <= 'h') p[1] = 1;
            if (c >= 'i' && c <= 'l') p[2] = 1;
            if (c == 'k' || c == 'l') p[3] = 1;
            // Elapsed is not part of the result, but its codes e and h also set hours or minutes,
            // so an elapsed format still counts as showing something.
            if (c == 'e' || c == 'h') p[4] = 1;
        }
    int* out[5] = {hours, minutes, seconds, tenths, elapsed};
    for (int i = 0; i < 5; ++i)
        if (out[i]) *out[i] = p[i];
    return p[0] | p[1] | p[2] | p[3];
}

int Scale_IsElapsedFmt(const DATETIME_FMT* f) {
    int e = 0;
    Scale_GetTimeParts(f, nullptr, nullptr, nullptr, nullptr, &e);
    return e;
}

int Scale_SameFmtParts(const DATETIME_FMT* a, const DATETIME_FMT* b) {
    int ta[5], tb[5], da[6], db[6];
    Scale_GetTimeParts(a, &ta[0], &ta[1], &ta[2], &ta[3], &ta[4]);
    Scale_GetTimeParts(b, &tb[0], &tb[1], &tb[2], &tb[3], &tb[4]);
    Scale_GetDateParts(a, &da[0], &da[1], &da[2], &da[3], &da[4], &da[5]);
    Scale_GetDateParts(b, &db[0], &db[1], &db[2], &db[3], &db[4], &db[5]);
    // Compares what the formats show, not how: separators, the order of the codes and name against
    // number for a month make no difference.
    da[3] = db[3] = 0; // the two-digit year is not compared
    return std::memcmp(ta, tb, sizeof ta) == 0 && std::memcmp(da, db, sizeof da) == 0;
}

static int IsSameHalf(const char* a, const char* b) {
    if (a[0] != b[0]) return 0;
    // Two absent halves are equal whatever their remaining bytes hold.
    return !a[0] || std::memcmp(a, b, 4) == 0;
}
int Scale_IsSameDateFmt(const char* a, const char* b) {
    return IsSameHalf(a, b);
}
int Scale_IsSameTimeFmt(const char* a, const char* b) {
    return IsSameHalf(a, b);
}

int Scale_IsDayFirstFmt(const DATETIME_FMT* f) {
    if (!f || !f->date[0]) return 0;
    auto isDay = [](char c) { return c == 'a' || c == 'b' || c == 'c'; };
    // A day right after a leading year also counts as day first, so "yyyy jjj" qualifies.
    return isDay(f->date[1]) || (IsYearCode(f->date[1]) && isDay(f->date[2]));
}

// ---- Texts ----

static void AppendWords(const char* half, const char* const* words, int count, char* out,
                        bool useJoin) {
    if (!half[0]) return;
    for (int i = 1; i < 4; ++i) {
        int k = CodeIndex(half[i], count);
        if (k < 0) continue;
        char sep = half[0];
        if (i > 1) {
            // Time patterns keep a blank between the words even for a joined half, so that
            // ParsePattern can split them again; joined date words are written without a gap.
            if (sep == kScJoinSep && !useJoin)
                std::strcat(out, " ");
            else
                Join(out, sep, half[i], false);
        }
        std::strcat(out, words[k]);
    }
}

static bool HasAmPm(const char* time) {
    if (!time[0]) return false;
    for (int i = 1; i < 4; ++i)
        if (time[i] == 'a' || time[i] == 'b') return true;
    return false;
}

// Appends to out without clearing it, as the other pattern and sample functions do, so the caller
// must start with a terminated string, possibly an empty one.
void Scale_FmtDatePattern(const DATETIME_FMT* f, char* out) {
    if (f && out) AppendWords(f->date, kDateWords, 10, out, true);
}

void Scale_FmtTimePattern(const DATETIME_FMT* f, char* out) {
    if (!f || !out) return;
    AppendWords(f->time, kTimeWords, 12, out, false);
    if (HasAmPm(f->time)) std::strcat(out, " AM/PM");
}

// Splits a pattern text into blank-separated words after turning the
// separator characters into blanks; the last separator found is the half's.
static int ParsePattern(char* half, const char* text, const char* seps, const char* const* words,
                        int count, bool amPm) {
    // The length limit keeps the copy, which strtok needs to change, inside its 104 bytes.
    if (!text || std::strlen(text) > 100) return 0;
    char buf[104];
    std::strcpy(buf, text);
    ScUtil()->Trim(buf);
    // If no separator character is found, the words were parted by blanks alone and the half is a
    // joined one.
    char sep = kScJoinSep;
    for (char* p = buf; *p; ++p)
        if (std::strchr(seps, *p)) {
            sep = *p;
            *p = ' ';
        }
    char codes[3] = {0, 0, 0};
    int n = 0;
    for (char* w = std::strtok(buf, " "); w; w = std::strtok(nullptr, " ")) {
        if (amPm && MORVELL_UTIL::StrCmpi(w, "AM/PM") == 0) continue;
        // The first match wins, so of the two "h" and "hh" pairs in the time table the search
        // always finds index 0 or 1; the branches below turn these into a, b or c, d. The count of
        // 12 marks the time table.
        int k = -1;
        for (int i = 0; i < count && k < 0; ++i)
            if (MORVELL_UTIL::StrCmpi(w, words[i]) == 0) k = i;
        // An unknown word or a fourth one refuses the whole pattern.
        if (k < 0 || n == 3) return 0;
        // With AM/PM the hour words are the twelve-hour codes a and b.
        if (amPm && (k == 0 || k == 1))
            codes[n++] = static_cast<char>('a' + k);
        else if (!amPm && count == 12 && (k == 0 || k == 1))
            codes[n++] = static_cast<char>('c' + k);
        else
            codes[n++] = static_cast<char>('a' + k);
    }
    if (!n) return 0;
    // The half is written only after the whole text was understood, so a refused pattern leaves
    // the old format in place.
    half[0] = sep;
    for (int i = 0; i < 3; ++i)
        half[1 + i] = codes[i];
    return 1;
}

int Scale_ParseDatePattern(DATETIME_FMT* f, const char* text) {
    return f ? ParsePattern(f->date, text, ",.-/", kDateWords, 10, false) : 0;
}

int Scale_ParseTimePattern(DATETIME_FMT* f, const char* text) {
    if (!f || !text) return 0;
    // Must be known before parsing, as it decides which hour codes the words stand for: "hh:mm
    // AM/PM" gives the codes b and g, "hh:mm" gives d and g.
    bool amPm = std::strstr(text, "AM/PM") != nullptr;
    return ParsePattern(f->time, text, ":", kTimeWords, 12, amPm);
}

static void AppendSample(const char* half, const char* const* texts, int count, char* out) {
    if (!half[0]) return;
    for (int i = 1; i < 4; ++i) {
        int k = CodeIndex(half[i], count);
        if (k < 0) continue;
        Join(out, half[0], half[i], i == 1);
        std::strcat(out, texts[k]);
    }
}

void Scale_FmtDateSample(const DATETIME_FMT* f, char* out, int widest) {
    if (f && out) AppendSample(f->date, widest ? kDateWidest : kDateSample, 10, out);
}

void Scale_FmtTimeSample(const DATETIME_FMT* f, char* out, int widest) {
    if (!f || !out) return;
    AppendSample(f->time, widest ? kTimeWidest : kTimeSample, 12, out);
    if (HasAmPm(f->time)) std::strcat(out, " AM");
}

void Scale_FmtDateDesc(const DATETIME_FMT* f, char* out) {
    if (!f || !out) return;
    // For the day-first default this builds "d mmm, yy", four blanks and "30 Apr, 07".
    Scale_FmtDatePattern(f, out);
    std::strcat(out, "    ");
    Scale_FmtDateSample(f, out, 0);
}

void Scale_FmtTimeDesc(const DATETIME_FMT* f, char* out) {
    if (!f || !out) return;
    Scale_FmtTimePattern(f, out);
    std::strcat(out, "    ");
    Scale_FmtTimeSample(f, out, 0);
}

void Scale_FmtDateTimeSample(const DATETIME_FMT* f, char* out, int widest) {
    if (!f || !out) return;
    Scale_FmtDateSample(f, out, widest);
    std::strcat(out, " ");
    Scale_FmtTimeSample(f, out, widest);
}

// Writes at least width characters, filling up with zeros; the width never shortens a number. The
// returned pointer is at the closing zero, so that more text can follow, as the tenths of codes k
// and l do.
char* Scale_PutPaddedInt(char* o, int v, int width) {
    char d[12];
    int n = 0;
    // The negation is done unsigned because the smallest int has no positive counterpart.
    unsigned u = v < 0 ? 0u - unsigned(v) : unsigned(v);
    do {
        d[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) {
        *o++ = '-';
        --width;
    }
    // The digits were collected last one first, so the zeros go out before them and the digits are
    // then read backwards. A minus sign takes one place of the width.
    for (int i = n; i < width; ++i)
        *o++ = '0';
    while (n)
        *o++ = d[--n];
    *o = 0;
    return o;
}

int Scale_FmtDateAns(const DATETIME_FMT* f, const DATETIME_ANS* v, char* out) {
    if (!out) return 0;
    out[0] = 0;
    if (!f || !v || !Scale_AnsIsSet(v)) return 0;
    // A set value under a format without a date half is a success with empty text;
    // Scale_FmtDateTimeAns relies on this to go on to the time.
    if (!f->date[0]) return 1;
    int day, month, doy, y2, year, wd = 0;
    Scale_SplitDate(v, &day, &month, &doy, &y2, &year);
    Scale_GetWeekday(v, &wd);
    for (int i = 1; i < 4; ++i) {
        char c = f->date[i];
        if (CodeIndex(c, 10) < 0) continue;
        Join(out, f->date[0], c, i == 1);
        char* o = out + std::strlen(out);
        switch (c) {
        case 'a':
            Scale_PutPaddedInt(o, day, 1);
            break;
        case 'b':
            Scale_PutPaddedInt(o, day, 2);
            break;
        case 'c':
            Scale_PutPaddedInt(o, doy, 3);
            break;
        case 'd':
            Scale_PutPaddedInt(o, month, 1);
            break;
        case 'e':
            Scale_PutPaddedInt(o, month, 2);
            break;
        case 'f':
            std::strcpy(o, MonthAbbrev[month]);
            break;
        case 'g':
            std::strcpy(o, MonthFullName[month]);
            break;
        case 'h':
            Scale_PutPaddedInt(o, y2, 2);
            break;
        case 'i':
            Scale_PutPaddedInt(o, year, 4);
            break;
        case 'j':
            // The names start with Monday at index 0. A set value always has a weekday from 1 to
            // 7, so the index stays in range.
            std::strcpy(o, WeekdayName[wd - 1]);
            break;
        }
    }
    return 1;
}

int Scale_FmtTimeAns(const DATETIME_FMT* f, const DATETIME_ANS* v, char* out) {
    if (!out) return 0;
    out[0] = 0;
    if (!f || !v || !f->time[0] || !Scale_AnsIsSet(v)) return 0;
    int32_t x = Scale_AnsTime(v);
    int h = x / 36000, m = x / 600 % 60, s = x / 10 % 60, t = x % 10;
    // Elapsed codes count the days in: day 2 at 2:30 is 50 hours under code e and 3030 minutes
    // under code h.
    int elapsedH = h + 24 * Scale_AnsDay(v);
    bool pm = h >= 12;
    // Both midnight and noon show as 12, and 13 shows as 1.
    int h12 = h % 12 ? h % 12 : 12;
    for (int i = 1; i < 4; ++i) {
        char c = f->time[i];
        if (CodeIndex(c, 12) < 0) continue;
        Join(out, f->time[0], c, i == 1);
        char* o = out + std::strlen(out);
        switch (c) {
        case 'a':
            Scale_PutPaddedInt(o, h12, 1);
            break;
        case 'b':
            Scale_PutPaddedInt(o, h12, 2);
            break;
        case 'c':
            Scale_PutPaddedInt(o, h, 1);
            break;
        case 'd':
            Scale_PutPaddedInt(o, h, 2);
            break;
        case 'e':
            Scale_PutPaddedInt(o, elapsedH, 1);
            break;
        case 'f':
            Scale_PutPaddedInt(o, m, 1);
            break;
        case 'g':
            Scale_PutPaddedInt(o, m, 2);
            break;
        case 'h':
            Scale_PutPaddedInt(o, m + 60 * elapsedH, 1);
            break;
        case 'i':
            Scale_PutPaddedInt(o, s, 1);
            break;
        case 'j':
            Scale_PutPaddedInt(o, s, 2);
            break;
        case 'k':
            o = Scale_PutPaddedInt(o, s, 1);
            *o++ = '.';
            Scale_PutPaddedInt(o, t, 1);
            break;
        case 'l':
            o = Scale_PutPaddedInt(o, s, 2);
            *o++ = '.';
            Scale_PutPaddedInt(o, t, 1);
            break;
        }
    }
    if (HasAmPm(f->time)) std::strcat(out, pm ? " pm" : " am");
    return 1;
}

int Scale_FmtDateTimeAns(const DATETIME_FMT* f, const DATETIME_ANS* v, char* out) {
    if (!out) return 0;
    out[0] = 0;
    if (!Scale_FmtDateAns(f, v, out)) return 0;
    if (out[0]) std::strcat(out, " ");
    return Scale_FmtTimeAns(f, v, out + std::strlen(out));
}

// ---- Reading answers ----

namespace {

// One run of letters, digits or stars from the text, at most 29 characters long. A run is never
// empty, so it cannot be both numeric and wild; wild stays false unless the caller accepts stars.
struct DT_TOKEN {
    char text[30];
    char sep; // first non-blank character skipped before the token, else a blank
    bool numeric;
    bool wild;
};

bool IsTokenChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Anything else separates tokens, which is why "7.6" under code k arrives as two.
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '*';
}

int Lower(char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int CodeCount(const char* half) {
    int n = 0;
    if (half[0])
        for (int i = 1; i < 4; ++i)
            n += half[i] != 0;
    return n;
}

// Tokens a half takes: one for a joined half, else one per code and one more
// for the tenths of codes k and l.
int ExpectedTokens(const char* half, bool time) {
    int n = CodeCount(half);
    if (!n) return 0;
    // A joined date such as 300407 is a single token that ParseOnce cuts by code widths; a joined
    // time still needs one token per code.
    if (!time && half[0] == kScJoinSep) return 1;
    if (time)
        for (int i = 1; i < 4; ++i)
            n += half[i] == 'k' || half[i] == 'l';
    return n;
}

int MonthByName(const char* t) {
    // Each letter is read only if the one before it is not the end, so a short token is not read
    // past its end. Letters decide just as far as needed: any word with f is February, while "mar"
    // and "may" need all three. 0 means unknown.
    char a = static_cast<char>(Lower(t[0])), b = t[0] ? static_cast<char>(Lower(t[1])) : 0;
    char c = b ? static_cast<char>(Lower(t[2])) : 0;
    switch (a) {
    case 'j':
        return b == 'a' ? 1 : b == 'u' && c == 'n' ? 6 : b == 'u' && c == 'l' ? 7 : 0;
    case 'f':
        return 2;
    case 'm':
        return b == 'a' && c == 'r' ? 3 : b == 'a' && c == 'y' ? 5 : 0;
    case 'a':
        return b == 'p' ? 4 : b == 'u' ? 8 : 0;
    case 's':
        return 9;
    case 'o':
        return 10;
    case 'n':
        return 11;
    case 'd':
        return 12;
    }
    return 0;
}

int WeekdayByName(const char* t) {
    char a = static_cast<char>(Lower(t[0])), b = t[0] ? static_cast<char>(Lower(t[1])) : 0;
    // Numbers run from Monday as 1 to Sunday as 7, as Scale_SetWeekday expects. Saturday and
    // Sunday, and Tuesday and Thursday, need their second letter.
    switch (a) {
    case 'f':
        return 5;
    case 'm':
        return 1;
    case 's':
        return b == 'a' ? 6 : b == 'u' ? 7 : 0;
    case 't':
        return b == 'h' ? 4 : b == 'u' ? 2 : 0;
    case 'w':
        return 3;
    }
    return 0;
}

void DropCode(char* half, int i) {
    if (half) half[i] = 0;
}

void Compact(char* half) {
    char keep[3] = {0, 0, 0};
    int n = 0;
    for (int i = 1; i < 4; ++i)
        if (half[i]) keep[n++] = half[i];
    for (int i = 0; i < 3; ++i)
        half[1 + i] = keep[i];
    // Without any code left the separator is cleared too, so that the half counts as absent.
    if (!n) half[0] = 0;
}

int ParseOnce(const DATETIME_FMT* f, DATETIME_ANS* v, const char* text, const char** end,
              DATETIME_FMT* outFmt) {
    // Stars in the text are accepted only with an outFmt, which then receives the format without
    // the starred parts.
    bool wildOk = outFmt != nullptr;
    if (!wildOk && std::strchr(text, '*')) return 0;
    if (outFmt) *outFmt = *f;
    if (!text[0] || (!f->date[0] && !f->time[0])) return 0;
    while (*text && !IsTokenChar(*text))
        ++text;
    char buf[100];
    int len = static_cast<int>(std::strlen(text));
    bool am = false, pm = false;
    const char* limit = text + len;
    if (f->time[0] && len < 100) {
        std::memcpy(buf, text, len + 1);
        // Strips a trailing am or pm with its blanks, so "9:30 pm" leaves "9:30" as the part to
        // split, with pm noted. Finding both letters refuses the text.
        while (len > 0 && std::strchr("ampmAMPM ", buf[len - 1])) {
            char c = static_cast<char>(Lower(buf[len - 1]));
            if (c == 'p') pm = true;
            if (c == 'a') am = true;
            --len;
        }
        if (am && pm) return 0;
        limit = text + len;
    }
    int want = ExpectedTokens(f->date, false) + ExpectedTokens(f->time, true);
    DT_TOKEN tok[8];
    int nt = 0;
    const char* p = text;
    // Stops once the format has what it needs; what follows is left for the check after the loop
    // or for the caller through end.
    while (nt < want && nt < 8) {
        char sep = ' ';
        bool first = nt == 0;
        while (p < limit && !IsTokenChar(*p)) {
            if (*p != ' ') {
                // At most one character other than a blank may stand between two tokens, so "30 .
                // 4" passes and "30./4" does not.
                if (sep != ' ') return 0;
                sep = *p;
            }
            ++p;
        }
        if (p >= limit) break;
        DT_TOKEN& t = tok[nt];
        int n = 0;
        while (p < limit && IsTokenChar(*p)) {
            if (n == 29) return 0;
            t.text[n++] = *p++;
        }
        t.text[n] = 0;
        t.sep = first ? ' ' : sep;
        t.numeric = t.wild = true;
        for (int i = 0; i < n; ++i) {
            t.numeric &= t.text[i] >= '0' && t.text[i] <= '9';
            t.wild &= t.text[i] == '*';
        }
        if (!wildOk) t.wild = false;
        ++nt;
    }
    const char* rest = p;
    while (rest < limit && *rest == ' ')
        ++rest;
    // With end given, the caller deals with the remaining text, and the pointer is set even if a
    // later check fails. Without it, anything but blanks after the last token is an error.
    if (end)
        *end = p;
    else if (rest < limit)
        return 0;

    int ti = 0;
    int32_t day = 0;
    // Date half.
    if (f->date[0]) {
        DATETIME_ANS d{};
        // Parts that the format lacks or the text stars out keep these values, so "Apr 07" as
        // month and year becomes 1 April 2007. 1980 is a leap year, so 29 February is accepted
        // without a year.
        int dd = 1, mm = 1, yy = 1980, doy = 0;
        if (f->date[0] == kScJoinSep && f->date[1] == 'j' && !f->date[2]) {
            if (ti >= nt) return 0;
            DT_TOKEN& t = tok[ti++];
            int w = t.numeric ? std::atoi(t.text) : WeekdayByName(t.text);
            if (!Scale_SetWeekday(&d, w)) return 0;
            day = Scale_AnsDay(&d);
        } else {
            if (f->date[0] == kScJoinSep) {
                if (ti >= nt) return 0;
                DT_TOKEN& t = tok[ti++];
                if (!t.numeric && !std::strchr(t.text, '*')) return 0;
                const char* q = t.text;
                for (int i = 1; i < 4 && f->date[i]; ++i) {
                    char c = f->date[i];
                    // Cuts a joined token by fixed widths: with the codes b, e and h, 300407 gives
                    // 30, 04 and 07.
                    int w = c == 'b' || c == 'e' || c == 'h' ? 2 : c == 'c' ? 3 : c == 'i' ? 4 : 0;
                    // Codes without a fixed width take the rest of the token.
                    if (!w) w = static_cast<int>(std::strlen(q));
                    if (static_cast<int>(std::strlen(q)) < w) return 0;
                    char piece[30];
                    std::memcpy(piece, q, w);
                    piece[w] = 0;
                    q += w;
                    bool stars = w > 0 && std::strspn(piece, "*") == static_cast<size_t>(w);
                    if (stars && wildOk) {
                        // The code is only zeroed here, so that index i keeps meaning the same
                        // code in both formats; Compact closes the gaps at the end. With "**0407"
                        // the day goes and month and year stay.
                        DropCode(outFmt->date, i);
                        continue;
                    }
                    if (std::strchr(piece, '*') || !piece[0]) return 0;
                    int x = std::atoi(piece);
                    if (c == 'a' || c == 'b')
                        dd = x;
                    else if (c == 'c')
                        doy = x;
                    else if (c >= 'd' && c <= 'g')
                        mm = x;
                    else if (c == 'h' || c == 'i')
                        yy = x;
                }
                if (*q) return 0;
            } else {
                for (int i = 1; i < 4 && f->date[i]; ++i) {
                    if (ti >= nt) return 0;
                    DT_TOKEN& t = tok[ti++];
                    // The usual date separators are interchangeable here: 30.4.07 is accepted even
                    // when the format shows slashes.
                    if (i > 1 && !std::strchr("-/., ", t.sep)) return 0;
                    if (t.wild) {
                        DropCode(outFmt->date, i);
                        continue;
                    }
                    if (std::strchr(t.text, '*')) return 0;
                    char c = f->date[i];
                    int x = t.numeric ? std::atoi(t.text) : 0;
                    if (c == 'a' || c == 'b') {
                        if (!t.numeric) return 0;
                        dd = x;
                    } else if (c == 'c') {
                        if (!t.numeric) return 0;
                        doy = x;
                    } else if (c >= 'd' && c <= 'g') {
                        // Number or name is accepted for every month code, whichever of the two
                        // the format shows.
                        mm = t.numeric ? x : MonthByName(t.text);
                        if (mm < 1 || mm > 12) return 0;
                    } else if (c == 'h') {
                        // The two-digit code also takes a full year, but only from 1980 to 2079,
                        // the years that two digits can show.
                        if (!t.numeric || (x > 99 && (x < 1980 || x > 2079))) return 0;
                        yy = x;
                    } else if (c == 'i') {
                        if (!t.numeric) return 0;
                        yy = x;
                    }
                }
            }
            // The setters check the whole date, so 31 April fails here although both parts passed
            // on their own.
            int ok = doy ? Scale_SetDayOfYear(&d, doy, yy) : Scale_SetDate(&d, dd, mm, yy);
            if (!ok) return 0;
            day = Scale_AnsDay(&d);
        }
    }
    // Time half.
    int32_t time = 0;
    if (f->time[0]) {
        int h = 0, m = 0, s = 0, t10 = 0;
        bool elapsed = false;
        for (int i = 1; i < 4 && f->time[i]; ++i) {
            if (ti >= nt) return 0;
            DT_TOKEN& t = tok[ti++];
            if (i > 1 && !std::strchr(":., ", t.sep)) return 0;
            if (t.wild) {
                DropCode(outFmt->time, i);
                continue;
            }
            if (!t.numeric) return 0;
            int x = std::atoi(t.text);
            char c = f->time[i];
            if (c >= 'a' && c <= 'd') {
                if (am || pm) {
                    if (x < 1 || x > 12) return 0;
                    // 12 am is hour 0 and 12 pm stays 12; 3 pm becomes 15.
                    x = am ? (x == 12 ? 0 : x) : (x == 12 ? 12 : x + 12);
                }
                h = x;
            } else if (c == 'e') {
                // The index has already moved past the hours, so elapsed hours need at least one
                // more token, and they cannot go with am or pm.
                if (am || pm || ti >= nt) return 0;
                h = x;
                elapsed = true;
            } else if (c == 'f' || c == 'g')
                m = x;
            else if (c == 'h') {
                m = x;
                elapsed = true;
            } else if (c == 'i' || c == 'j')
                s = x;
            else if (c == 'k' || c == 'l') {
                s = x;
                // Tenths must follow a dot: "7.6" gives 7 seconds and 6 tenths. More than one
                // digit, as in 7.65, is refused by Scale_SetTime.
                if (ti >= nt || tok[ti].sep != '.' || !tok[ti].numeric) return 0;
                t10 = std::atoi(tok[ti++].text);
            }
        }
        DATETIME_ANS tv{};
        if (!Scale_SetTime(&tv, h, m, s, t10, elapsed)) return 0;
        time = Scale_AnsTime(&tv);
        // Elapsed time brings its own day count, which replaces the day of the date half.
        if (elapsed) day = Scale_AnsDay(&tv);
    }
    // Every token must have been used by a code.
    if (ti != nt) return 0;
    if (outFmt) {
        Compact(outFmt->date);
        Compact(outFmt->time);
        if (!outFmt->date[0] && !outFmt->time[0]) return 0;
    }
    // The value is written only here, after all checks, so a failed attempt leaves it as it was.
    Scale_PutAns(v, day, time, true);
    return 1;
}

} // namespace

int Scale_ParseDateTimeAns(const DATETIME_FMT* f, DATETIME_ANS* v, const char* text,
                           const char** end, DATETIME_FMT* outFmt) {
    if (!v) return 0;
    if (f && text && ParseOnce(f, v, text, end, outFmt)) return 1;
    bool weekdayOnly = f && f->date[0] == kScJoinSep && f->date[1] == 'j' && !f->date[2];
    // A second try takes a weekday in place of the date and keeps the time half: "Tue 9:30" is
    // read this way under a month, day and year format. It needs outFmt, because the caller must
    // learn that the format changed; a weekday format was already tried above.
    if (f && text && outFmt && !weekdayOnly) {
        DATETIME_FMT w = *f;
        Scale_SetDateFmt(&w, kScJoinSep, 'j', 0, 0);
        if (ParseOnce(&w, v, text, end, outFmt)) return 1;
    }
    // When both tries fail, the value ends up unset rather than keeping its old content.
    std::memset(v->b, 0, 5);
    return 0;
}

void Scale_TrimAnsToFmt(const DATETIME_FMT* f, DATETIME_ANS* v) {
    if (!f || !v || !Scale_AnsIsSet(v)) return;
    int32_t day = Scale_AnsDay(v), time = Scale_AnsTime(v);
    int th, tm, ts, tt, el;
    if (Scale_GetTimeParts(f, &th, &tm, &ts, &tt, &el) && time) {
        int h, m, s, t;
        Scale_SplitTime(v, &h, &m, &s, &t, nullptr);
        // Parts that the format does not show become 0: 9:30:45 under hours and minutes is stored
        // as 9:30:00.
        time = (((th ? h : 0) * 60 + (tm ? m : 0)) * 60 + (ts ? s : 0)) * 10 + (tt ? t : 0);
    } else
        time = 0;
    // In an elapsed format the day belongs to the time and is kept as it is.
    if (!el) {
        int dd, dm, doy, y2, y4, wd;
        if (Scale_GetDateParts(f, &dd, &dm, &doy, &y2, &y4, &wd) && day) {
            int d, m, j, yy2, y;
            Scale_SplitDate(v, &d, &m, &j, &yy2, &y);
            if (!dd && !doy) d = 1;
            if (!dm && !doy) m = 1;
            // Hidden parts get fixed values, so answers that look alike become equal: 30 April
            // 2007 under month and year becomes 1 April 2007. A hidden year becomes 1600, a leap
            // year, so 29 February stays a valid date.
            if ((!y2 && !y4) || (y2 && !y4 && (y < 1980 || y > 2079))) y = 1600;
            DATETIME_ANS n{};
            if (doy && (y2 || y4))
                Scale_SetDayOfYear(&n, j, y);
            else
                Scale_SetDate(&n, d, m, y);
            day = Scale_AnsDay(&n);
        } else
            day = 0;
    }
    Scale_PutAns(v, day, time, true);
}

// ---- Comparing values under their formats ----

namespace {

// What a format shows, as Scale_GetDateParts and Scale_GetTimeParts give it.
struct SC_FMT_PARTS {
    bool date, time;
    int day, month, doy, y2, y4, weekday;
    int hours, minutes, seconds, tenths, elapsed;
    bool Year() const { return y2 || y4; }
    // Day of year, or day and month.
    bool FullDate() const { return doy || (day && month); }
};

// Reads the format without a null check; callers test for null first.
SC_FMT_PARTS PartsOf(const DATETIME_FMT* f) {
    SC_FMT_PARTS p{};
    p.date = f->date[0] != 0;
    p.time = f->time[0] != 0;
    Scale_GetDateParts(f, &p.day, &p.month, &p.doy, &p.y2, &p.y4, &p.weekday);
    Scale_GetTimeParts(f, &p.hours, &p.minutes, &p.seconds, &p.tenths, &p.elapsed);
    return p;
}

// The test is one-sided: each part that A shows must be obtainable from B, while B may show more.
// Month and year can be compared with a full date, but not the other way round.
bool CanCompare(const DATETIME_FMT* fa, const DATETIME_FMT* fb, bool weekdayRule) {
    if (!fa || !fb) return false;
    SC_FMT_PARTS a = PartsOf(fa), b = PartsOf(fb);
    if (a.date) {
        if (!b.date || a.elapsed || b.elapsed) return false;
        // A weekday in A can be worked out when B has a full date with its year, so B need not
        // show one itself.
        if (weekdayRule && a.weekday && !b.weekday && !(b.FullDate() && b.Year())) return false;
        if (a.Year() && !b.Year()) return false;
        if (a.FullDate() && !b.FullDate()) return false;
        // A day of year in B gives its month and day as well.
        if (a.month && !b.month && !b.doy) return false;
        if (a.day && !b.day && !b.doy) return false;
    }
    if (a.time) {
        if (!b.time) return false;
        if ((a.hours && !b.hours) || (a.minutes && !b.minutes) || (a.seconds && !b.seconds) ||
            (a.tenths && !b.tenths))
            return false;
    }
    return true;
}

int Sign(int64_t d) {
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

} // namespace

int Scale_CanCmpDateTimeFmts(const DATETIME_FMT* a, const DATETIME_FMT* b) {
    return CanCompare(a, b, true) ? 1 : 0;
}

int Scale_CmpDateTimeAns(const DATETIME_FMT* fa, const DATETIME_ANS* va, const DATETIME_FMT* fb,
                         const DATETIME_ANS* vb) {
    if (ScErr_Pending()) return 0;
    auto empty = [](const DATETIME_FMT* f, const DATETIME_ANS* v) {
        return !v || !Scale_AnsIsSet(v) || !f || (!f->date[0] && !f->time[0]);
    };
    bool ea = empty(fa, va), eb = empty(fb, vb);
    // An empty value, or one without a format, comes before any other, and two empty ones are
    // equal.
    if (ea || eb) return ea && eb ? 0 : ea ? -1 : 1;
    // The weekday rule is left out here, so a pair that Scale_CanCmpDateTimeFmts refuses for its
    // weekday alone is still compared.
    if (!CanCompare(fa, fb, false)) {
        ScErr_Report(ScSrc(4, 0x70), MVERR_RANGE);
        return 0;
    }
    // Only the parts that the first format shows decide, from the weekday and the year down to the
    // tenths; the first difference ends the comparison.
    SC_FMT_PARTS a = PartsOf(fa);
    if (a.date) {
        if (a.weekday) {
            int wa = 0, wb = 0;
            Scale_GetWeekday(va, &wa);
            Scale_GetWeekday(vb, &wb);
            if (int c = Sign(wa - wb)) return c;
        }
        int da, ma, ja, ya2, ya, db, mb, jb, yb2, yb;
        Scale_SplitDate(va, &da, &ma, &ja, &ya2, &ya);
        Scale_SplitDate(vb, &db, &mb, &jb, &yb2, &yb);
        if (a.Year())
            if (int c = Sign(ya - yb)) return c;
        // A full date is compared by its day of the year, which covers month and day in one
        // number.
        int c = a.FullDate() ? Sign(ja - jb) : a.month ? Sign(ma - mb) : a.day ? Sign(da - db) : 0;
        if (c) return c;
    }
    if (a.time) {
        int h[2], m[2], s[2], t[2];
        // Each side is split with its own format, so that elapsed hours count their days in.
        Scale_SplitTime(va, &h[0], &m[0], &s[0], &t[0], fa);
        Scale_SplitTime(vb, &h[1], &m[1], &s[1], &t[1], fb);
        if (a.hours)
            if (int c = Sign(h[0] - h[1])) return c;
        if (a.minutes)
            if (int c = Sign(m[0] - m[1])) return c;
        if (a.seconds)
            if (int c = Sign(s[0] - s[1])) return c;
        if (a.tenths)
            if (int c = Sign(t[0] - t[1])) return c;
    }
    return 0;
}

namespace {
// Codes that differ only in how they look share one word. A day of the year gives null, since the
// caller deals with it together with the year before it.
const char* DateCodeWord(char c) {
    return c == 'a' || c == 'b'   ? "d"
           : c >= 'd' && c <= 'g' ? "m"
           : c == 'h'             ? "y"
           : c == 'i'             ? "y4"
           : c == 'j'             ? "w"
                                  : nullptr;
}
const char* TimeCodeWord(char c) {
    return c >= 'a' && c <= 'd'   ? "h"
           : c == 'e'             ? "[h]"
           : c == 'f' || c == 'g' ? "m"
           : c == 'h'             ? "[m]"
           : c == 'i' || c == 'j' ? "s"
           : c == 'k' || c == 'l' ? "st"
                                  : nullptr;
}
} // namespace

// The date half's codes joined by "-" (d, m, y, y4, w; a day of year after
// its year as j or j4), "|", then the time half's (h, [h], m, [m], s, st).
void Scale_FmtCodeText(const DATETIME_FMT* f, char* out) {
    if (ScErr_Pending() || !out) return;
    out[0] = 0;
    if (!f) return;
    // The text is built apart from out, which stays empty if a code is reported below. The default
    // formats with the day first give "d-m-y|h-m-s"; a format with no halves gives just "|".
    std::string t;
    for (int half = 0; half < 2; ++half) {
        const char* h = half ? f->time : f->date;
        if (half) t += "|";
        size_t start = t.size();
        for (int i = 1; h[0] && i < 4 && h[i]; ++i) {
            const char* word = half ? TimeCodeWord(h[i]) : DateCodeWord(h[i]);
            // A day of year only as the second code, after its year.
            if (!half && h[i] == 'c' && i == 2 && IsYearCode(h[1])) {
                // Takes back the year word already written, because "j" or "j4" stands for year
                // and day together: "yyyy jjj" ends as "j4", not "y4-j4".
                t.resize(start);
                word = h[1] == 'i' ? "j4" : "j";
            } else if (!word) {
                ScErr_Report(ScSrc(100, 2), MVERR_DATA);
                return;
            } else if (t.size() > start) {
                t += "-";
            }
            t += word;
        }
    }
    std::memcpy(out, t.c_str(), t.size() + 1);
}
