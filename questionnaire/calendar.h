// The packed date/time answer of date/time scales, its calendar, and the
// date/time format of a scale.
//
// DATETIME_ANS, 5 bytes, 40 bits from the least significant bit of byte 0:
// bits 0-19 time of day in tenths of a second (0 to 863,999), bits 20-37 the
// day number (1 is 1 January 1600, 219,146 is 31 December 2199), bit 38
// always 0, bit 39 set when the value holds an answer.
//
// DATETIME_FMT, 8 bytes: the date half (bytes 0-3) and the time half (bytes
// 4-7), each a separator and up to three component codes ('a'...), 0 where
// there is none; a separator of 0 means the half is absent. The separator
// 0x40 joins the components without anything between them, "," puts ", "
// before a year and a blank before other components, any other character
// goes between the components as it is.
#pragma once

#include <cstdint>

struct DATETIME_ANS {
    uint8_t b[5];
};

struct DATETIME_FMT {
    char date[4];
    char time[4];
};

constexpr char kScJoinSep = 0x40;
constexpr int32_t kScTenthsPerDay = 864000;
constexpr int32_t kScLastDay = 219146;

// Raw fields.
int32_t Scale_AnsTime(const DATETIME_ANS* v);
int32_t Scale_AnsDay(const DATETIME_ANS* v);
bool Scale_AnsIsSet(const DATETIME_ANS* v);
void Scale_PutAns(DATETIME_ANS* v, int32_t day, int32_t time, bool set);

// Calendar.
int Scale_IsLeapYear(int year);
int Scale_YearStartDay(int year, int* leap);

// Values.
int Scale_SetDate(DATETIME_ANS* v, int day, int month, int year);
int Scale_SetDayOfYear(DATETIME_ANS* v, int dayOfYear, int year);
int Scale_SetWeekday(DATETIME_ANS* v, int weekday);
int Scale_SetTime(DATETIME_ANS* v, int hours, int minutes, int seconds, int tenths, int elapsed);
void Scale_SetNow(DATETIME_ANS* v);
void Scale_SetFromTenths(DATETIME_ANS* v, int64_t tenths);
int64_t Scale_DateTimeToTenths(const DATETIME_ANS* v);
int Scale_SplitTime(const DATETIME_ANS* v, int* hours, int* minutes, int* seconds, int* tenths,
                    const DATETIME_FMT* fmt);
int Scale_DayToYearDay(const DATETIME_ANS* v, int* dayOfYear, int* year, int* leap);
int Scale_SplitDate(const DATETIME_ANS* v, int* day, int* month, int* dayOfYear, int* year2,
                    int* year);
int Scale_GetWeekday(const DATETIME_ANS* v, int* weekday);

// Formats.
void Scale_SetDateFmt(DATETIME_FMT* f, char sep, char c1, char c2, char c3);
void Scale_SetTimeFmt(DATETIME_FMT* f, char sep, char c1, char c2, char c3);
void Scale_SetDefaultFmt(DATETIME_FMT* f, int dayFirst, int on);
void Scale_DropDateParts(DATETIME_FMT* f, int dropDay, int dropMonth, int dropYear);
int Scale_GetDateParts(const DATETIME_FMT* f, int* day, int* month, int* dayOfYear, int* year2,
                       int* year4, int* weekday);
int Scale_GetTimeParts(const DATETIME_FMT* f, int* hours, int* minutes, int* seconds, int* tenths,
                       int* elapsed);
int Scale_IsElapsedFmt(const DATETIME_FMT* f);
int Scale_SameFmtParts(const DATETIME_FMT* a, const DATETIME_FMT* b);
int Scale_IsSameDateFmt(const char* a, const char* b);
int Scale_IsSameTimeFmt(const char* a, const char* b);
int Scale_IsDayFirstFmt(const DATETIME_FMT* f);

// Texts; the out texts are appended to unless said otherwise.
void Scale_FmtDatePattern(const DATETIME_FMT* f, char* out);
void Scale_FmtTimePattern(const DATETIME_FMT* f, char* out);
int Scale_ParseDatePattern(DATETIME_FMT* f, const char* text);
int Scale_ParseTimePattern(DATETIME_FMT* f, const char* text);
void Scale_FmtDateSample(const DATETIME_FMT* f, char* out, int widest);
void Scale_FmtTimeSample(const DATETIME_FMT* f, char* out, int widest);
void Scale_FmtDateDesc(const DATETIME_FMT* f, char* out);
void Scale_FmtTimeDesc(const DATETIME_FMT* f, char* out);
void Scale_FmtDateTimeSample(const DATETIME_FMT* f, char* out, int widest);
// These three write out from its start.
int Scale_FmtDateAns(const DATETIME_FMT* f, const DATETIME_ANS* v, char* out);
int Scale_FmtTimeAns(const DATETIME_FMT* f, const DATETIME_ANS* v, char* out);
int Scale_FmtDateTimeAns(const DATETIME_FMT* f, const DATETIME_ANS* v, char* out);
// printf's "%0*d" of v at out (at least width characters, zeros after any
// sign), ended; the end of the text. For the answers' texts, made by the
// million in exports.
char* Scale_PutPaddedInt(char* out, int v, int width);

// Reads a date and/or time answer; 1 on success, else 0 with the value
// cleared. end (optional) receives where the reading stopped; outFmt
// (optional) a copy of the format without the components given as "*".
int Scale_ParseDateTimeAns(const DATETIME_FMT* f, DATETIME_ANS* v, const char* text,
                           const char** end, DATETIME_FMT* outFmt);

// 1 when values under a can be compared against values under b.
int Scale_CanCmpDateTimeFmts(const DATETIME_FMT* a, const DATETIME_FMT* b);
// 1 when the first value is later, -1 when earlier, 0 when equal in what the
// first format shows; formats that do not fit report 0xD005.
int Scale_CmpDateTimeAns(const DATETIME_FMT* fa, const DATETIME_ANS* va, const DATETIME_FMT* fb,
                         const DATETIME_ANS* vb);
// The compact code text of a format for other programs ("d-m-y4|h-m-s").
void Scale_FmtCodeText(const DATETIME_FMT* f, char* out);

// Keeps in a set value only what the format shows.
void Scale_TrimAnsToFmt(const DATETIME_FMT* f, DATETIME_ANS* v);
