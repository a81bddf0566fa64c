/*
 * Checks how dates and times are packed into an answer, taken apart again, written by a format and
 * read back from text. An answer holds a day number, with 1 January 1600 as day 1, and a time in
 * tenths of a second. A format has a date half and a time half, each a separator character
 * followed by component letters. The tests set an answer through one call and look at it through
 * another, so a failing row can point to either side.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "questionnaire/calendar.h"
#include "sc_fixture.h"

namespace {

class CalendarTest : public ScaleTest {};

DATETIME_FMT Fmt(const char* date, const char* time) {
    // Only the characters are copied, not their terminating zero, so the zeroed struct supplies
    // the unused positions and "" leaves that half all zeros. Each string must fit its field.
    DATETIME_FMT f{};
    std::memcpy(f.date, date, std::strlen(date));
    std::memcpy(f.time, time, std::strlen(time));
    return f;
}

TEST_F(CalendarTest, DayNumbersAndLeapYears) {
    // 400 Gregorian years hold 146097 days, which makes 1 January 2000 day 146098. Year 99 is
    // taken as 1999 and 79 as 2079, while 150 lies outside both the two-digit years and 1600 to
    // 2199.
    struct Case {
        int d, m, y;
        int ok;
        int32_t day;
    } cases[] = {
        {1, 1, 1600, 1, 1},          {1, 1, 2000, 1, 146098},  {31, 12, 2199, 1, 219146},
        {29, 2, 1900, 0, 0},         {29, 2, 2000, 1, 146157}, {29, 2, 2100, 0, 0},
        {1, 1, 99, 1, 146098 - 365}, {1, 1, 79, 1, 0},         {1, 1, 150, 0, 0},
        {1, 1, 2200, 0, 0},          {31, 4, 2007, 0, 0},      {0, 1, 2007, 0, 0},
    };
    for (const Case& c : cases) {
        DATETIME_ANS v{};
        EXPECT_EQ(Scale_SetDate(&v, c.d, c.m, c.y), c.ok) << c.d << "/" << c.m << "/" << c.y;
        // A day of 0 in the table means the day number is not compared, as in the row for year 79.
        if (c.ok && c.day) EXPECT_EQ(Scale_AnsDay(&v), c.day);
    }
    DATETIME_ANS v{};
    ASSERT_EQ(Scale_SetDate(&v, 1, 1, 79), 1);
    int d, m, doy, y2, y;
    ASSERT_EQ(Scale_SplitDate(&v, &d, &m, &doy, &y2, &y), 1);
    EXPECT_EQ(y, 2079);
    EXPECT_EQ(y2, 79);
    ASSERT_EQ(Scale_SetDate(&v, 31, 12, 2199), 1);
    Scale_SplitDate(&v, &d, &m, &doy, &y2, &y);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(doy, 365);
    // No two-digit year stands for 2199, since 99 already means 1999, so y2 comes back as -1.
    EXPECT_EQ(y2, -1);
    EXPECT_TRUE(v.b[4] & 0x80);
    EXPECT_FALSE(v.b[4] & 0x40);
}

TEST_F(CalendarTest, Weekdays) {
    DATETIME_ANS v{};
    int w = 0;
    Scale_PutAns(&v, 1, 0, true);
    Scale_GetWeekday(&v, &w);
    EXPECT_EQ(w, 6); // 1 January 1600 was a Saturday
    ASSERT_EQ(Scale_SetDate(&v, 15, 12, 2026), 1);
    Scale_GetWeekday(&v, &w);
    // Weekdays run from Monday as 1 to Sunday as 7.
    EXPECT_EQ(w, 2);
    ASSERT_EQ(Scale_SetWeekday(&v, 7), 1);
    // Setting a weekday replaces the date: 7 is stored as day 144643, Sunday 7 January 1996, and
    // nothing of the 2026 date remains.
    EXPECT_EQ(Scale_AnsDay(&v), 144643);
    Scale_GetWeekday(&v, &w);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(Scale_SetWeekday(&v, 8), 0);
}

TEST_F(CalendarTest, TimesAndElapsedHours) {
    DATETIME_ANS v{};
    EXPECT_EQ(Scale_SetTime(&v, 25, 10, 0, 0, 0), 0);
    ASSERT_EQ(Scale_SetTime(&v, 25, 10, 0, 0, 1), 1);
    EXPECT_EQ(Scale_AnsDay(&v), 1);
    // Elapsed time carries whole days into the day number: 25:10 becomes day 1 plus 1:10, and 70
    // minutes of 600 tenths make 42000.
    EXPECT_EQ(Scale_AnsTime(&v), (1 * 60 + 10) * 600);
    DATETIME_FMT f = Fmt("", ":eg");
    char out[64];
    ASSERT_EQ(Scale_FmtTimeAns(&f, &v, out), 1);
    EXPECT_STREQ(out, "25:10");
    int h;
    Scale_SplitTime(&v, &h, nullptr, nullptr, nullptr, &f);
    EXPECT_EQ(h, 25);
    ASSERT_EQ(Scale_SetTime(&v, 0, 150, 0, 0, 1), 1); // minutes become hours
    EXPECT_EQ(Scale_AnsTime(&v), (2 * 60 + 30) * 600);
    // 150 minutes pass beside 0 hours, but 60 minutes beside 2 hours are refused.
    EXPECT_EQ(Scale_SetTime(&v, 2, 60, 0, 0, 1), 0);
    EXPECT_EQ(Scale_SetTime(&v, 1, 0, 60, 0, 0), 0);
    Scale_SetFromTenths(&v, 3LL * kScTenthsPerDay + 17);
    EXPECT_EQ(Scale_DateTimeToTenths(&v), 3LL * kScTenthsPerDay + 17);
}

TEST_F(CalendarTest, WritesAnswersByFormat) {
    DATETIME_ANS v{};
    ASSERT_EQ(Scale_SetDate(&v, 30, 4, 2007), 1);
    ASSERT_EQ(Scale_SetTime(&v, 19, 8, 7, 6, 0), 1);
    // Letters pick components in the order written, and @ joins them with nothing between. A date
    // is followed by a space even when no time comes after it, hence the trailing blanks. In the
    // -c row 30 April is day 31 + 28 + 31 + 30 = 120 of 2007.
    struct Case {
        DATETIME_FMT f;
        const char* want;
    } cases[] = {
        {Fmt("/bei", ":dgj"), "30/04/2007 19:08:07"},
        {Fmt(",fah", ":agl"), "Apr 30, 07 7:08:07.6 pm"},
        {Fmt(",jg", ""), "Mon April "},
        {Fmt("-c", ""), "120 "},
        {Fmt("@ieb", ""), "20070430 "},
        {Fmt("", ":bf"), "07:8 pm"},
    };
    for (const Case& c : cases) {
        char out[64];
        Scale_FmtDateTimeAns(&c.f, &v, out);
        EXPECT_STREQ(out, c.want);
    }
    DATETIME_ANS empty{};
    char out[64];
    DATETIME_FMT f = Fmt("/bei", "");
    EXPECT_EQ(Scale_FmtDateAns(&f, &empty, out), 0);
}

TEST_F(CalendarTest, PaddedNumbersAsPrintfMakesThem) {
    // The last value is the smallest int; its negation does not fit an int, so its digits cannot
    // come from a plain -v.
    const int values[] = {0, 7, 42, 120, 2007, -5, -120, 2147483647, -2147483647 - 1};
    for (int v : values)
        for (int width = 1; width <= 4; ++width) {
            char want[32], got[32];
            std::snprintf(want, sizeof want, "%0*d", width, v);
            char* end = Scale_PutPaddedInt(got, v, width);
            EXPECT_STREQ(got, want) << v << " in " << width;
            // The result points at the terminating zero, where a caller can go on writing.
            EXPECT_EQ(end, got + std::strlen(want));
        }
}

TEST_F(CalendarTest, PatternsAndSamples) {
    DATETIME_FMT f{};
    ASSERT_EQ(Scale_ParseTimePattern(&f, "hh:mm AM/PM"), 1);
    // The explicit length 4 brings the zero after the last letter into the comparison.
    EXPECT_EQ(std::string(f.time, 4), std::string(":bg\0", 4));
    ASSERT_EQ(Scale_ParseDatePattern(&f, "dd/mm/yyyy"), 1);
    EXPECT_EQ(std::string(f.date, 4), "/bei");
    char out[128] = "";
    Scale_FmtDateDesc(&f, out);
    EXPECT_STREQ(out, "dd/mm/yyyy    30/04/2007");
    out[0] = 0;
    Scale_FmtTimePattern(&f, out);
    EXPECT_STREQ(out, "hh:mm AM/PM");
    out[0] = 0;
    Scale_FmtDateTimeSample(&f, out, 1);
    EXPECT_STREQ(out, "88/08/2007 09:08 AM");
    EXPECT_EQ(Scale_ParseDatePattern(&f, "dd mm yyyy www"), 0);
    EXPECT_EQ(Scale_ParseDatePattern(&f, "dd qq"), 0);
    ASSERT_EQ(Scale_ParseTimePattern(&f, "[h]:mm"), 1);
    EXPECT_TRUE(Scale_IsElapsedFmt(&f));
}

TEST_F(CalendarTest, FormatHalves) {
    DATETIME_FMT f{};
    Scale_SetDefaultFmt(&f, 1, 1);
    EXPECT_EQ(std::string(f.date, 4), ",afh");
    EXPECT_EQ(std::string(f.time, 4), ":dgj");
    EXPECT_TRUE(Scale_IsDayFirstFmt(&f));
    Scale_DropDateParts(&f, 1, 0, 0);
    EXPECT_EQ(std::string(f.date, 4), std::string(",fh\0", 4));
    // With a blank as separator the date half ends up all zeros, although a component is passed.
    Scale_SetDateFmt(&f, ' ', 'a', 0, 0);
    EXPECT_EQ(std::string(f.date, 4), std::string(4, '\0'));
}

TEST_F(CalendarTest, ReadsAnswers) {
    struct Case {
        DATETIME_FMT f;
        const char* text;
        int ok;
        int d, m, y, h, min;
    } cases[] = {
        {Fmt("/aei", ""), "30/04/2007", 1, 30, 4, 2007, 0, 0},
        {Fmt(",fah", ""), "apr 30, 07", 1, 30, 4, 2007, 0, 0},
        {Fmt("", ":bg"), "10:30 pm", 1, 0, 0, 0, 22, 30},
        {Fmt("", ":bg"), "12:15 am", 1, 0, 0, 0, 0, 15},
        {Fmt("", ":bg"), "13:15 pm", 0, 0, 0, 0, 0, 0},
        {Fmt("", ":dg"), "25:10", 0, 0, 0, 0, 0, 0},
        {Fmt("/aei", ""), "29/02/1900", 0, 0, 0, 0, 0, 0},
        {Fmt("/aei", ""), "30/04/2007 junk", 0, 0, 0, 0, 0, 0},
        {Fmt("@bei", ""), "30042007", 1, 30, 4, 2007, 0, 0},
        {Fmt(",fah", ""), "qqq 30, 07", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DATETIME_ANS v;
        // The answer starts as garbage so that a refused text must be seen to clear all five
        // bytes, not merely leave them alone.
        std::memset(&v, 0x55, sizeof v);
        ASSERT_EQ(Scale_ParseDateTimeAns(&c.f, &v, c.text, nullptr, nullptr), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(v.b), 5), std::string(5, '\0'));
            continue;
        }
        // These start at 0 because rows with only a date or only a time expect 0 for the other
        // half.
        int d = 0, m = 0, y = 0, h = 0, min = 0;
        Scale_SplitDate(&v, &d, &m, nullptr, nullptr, &y);
        Scale_SplitTime(&v, &h, &min, nullptr, nullptr, nullptr);
        EXPECT_EQ(d, c.d) << c.text;
        EXPECT_EQ(m, c.m) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
        EXPECT_EQ(min, c.min) << c.text;
    }
}

TEST_F(CalendarTest, WildcardsDropComponents) {
    DATETIME_FMT f = Fmt("/aei", ":dg"), out{};
    DATETIME_ANS v{};
    EXPECT_EQ(Scale_ParseDateTimeAns(&f, &v, "*/04/2007 10:**", nullptr, nullptr), 0);
    // Stars are accepted once the caller passes a format to receive the result; the starred day
    // and minutes are missing from it and the remaining letters move up.
    ASSERT_EQ(Scale_ParseDateTimeAns(&f, &v, "*/04/2007 10:**", nullptr, &out), 1);
    EXPECT_EQ(std::string(out.date, 4), std::string("/ei\0", 4));
    EXPECT_EQ(std::string(out.time, 4), std::string(":d\0\0", 4));
}

} // namespace
