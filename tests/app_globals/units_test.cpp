/*
 * Tests the turning of lengths in twips (1440 to the inch) into text and back, in inches or
 * millimetres and with either decimal sign. Each test builds an INTL_SETTINGS record from an
 * INTL_LOCALE it fills itself, so the machine's own locale plays no part. The record is passed
 * straight to the format and parse calls; the dialog reader takes none and works with the one made
 * current. Errors are collected in the fixture's util object, and one left pending stops later
 * calls.
 */
#include "../app_shared/app_fixture.h"

#include "app/dlg_twips.h"
#include "appstate/intl.h"

namespace {

using pui::testing::Script;

struct UnitsTest : AppFixture {
    INTL_SETTINGS Settings(bool metric, char decimal) {
        INTL_LOCALE l;
        l.metric = metric;
        l.decimal = decimal;
        INTL_SETTINGS s;
        Intl_LoadSettings(&s, &l);
        return s;
    }
};

TEST_F(UnitsTest, LoadsFromTheInjectedLocale) {
    INTL_LOCALE us;
    INTL_SETTINGS s;
    Intl_LoadSettings(&s, &us);
    EXPECT_EQ(s.util.m_pUtil, &util);
    EXPECT_EQ(s.numberWord, INTL_INCHES | (2 << 7) | (1 << 11));
    EXPECT_EQ(s.decimalSep, '.');
    EXPECT_EQ(s.listSep, ',');
    EXPECT_EQ(s.thousandSep, ',');
    EXPECT_STREQ(s.shortDate, "m/d/yy");
    EXPECT_STREQ(s.longDate, "mm d, yyyy");
    EXPECT_STREQ(s.amSuffix, "am");
    EXPECT_STREQ(s.pmSuffix, "pm");
    EXPECT_EQ(s.timeSep, ':');

    // Just the units, decimal sign and date order are set. The list and thousand separators follow
    // from the decimal comma: they become ';' and '.', so neither clashes with it.
    INTL_LOCALE de;
    de.metric = true;
    de.decimal = ',';
    de.dateOrder = INTL_LOCALE::DMY;
    Intl_LoadSettings(&s, &de);
    EXPECT_EQ(s.numberWord & INTL_INCHES, 0);
    EXPECT_EQ(s.decimalSep, ',');
    EXPECT_EQ(s.listSep, ';');
    EXPECT_EQ(s.thousandSep, '.');
    EXPECT_STREQ(s.shortDate, "d/m/yy");

    INTL_LOCALE iso;
    iso.dateOrder = INTL_LOCALE::YMD;
    Intl_LoadSettings(&s, &iso);
    EXPECT_STREQ(s.shortDate, "yy/m/d");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UnitsTest, FormatsTwips) {
    struct Case {
        bool metric;
        char decimal;
        int twips;
        const char* text;
    };
    // Trailing zeros and a bare decimal sign are dropped: 720 / 1440 is "0.5" and 1440 is "1". In
    // millimetres 1440 twips are 25.4, and INTL_AUTO gives a word instead of a figure.
    const Case cases[] = {
        {false, '.', 1440, "1"},       {false, '.', 720, "0.5"},    {false, '.', 1000, "0.695"},
        {false, '.', 0, "0"},          {false, '.', -1440, "-1"},   {false, ',', 2160, "1,5"},
        {true, '.', 1440, "25.4"},     {true, '.', 0, "0"},         {true, '.', 850, "15"},
        {true, ',', 851, "15"},        {true, ',', 880, "15,5"},    {true, '.', INTL_AUTO, "auto"},
        {false, '.', 32000, "22.223"}, {true, '.', 32000, "564.5"},
    };
    for (const Case& c : cases) {
        INTL_SETTINGS s = Settings(c.metric, c.decimal);
        char out[32] = "x";
        Intl_FmtTwips(&s, out, c.twips);
        EXPECT_STREQ(out, c.text) << c.twips << (c.metric ? " mm" : " in");
    }
}

// Figures round half away from zero on the decimal they stand for, not on
// their binary neighbour (printf gives "50.79", "0.12" and "60483.157" here).
TEST_F(UnitsTest, FiguresRoundHalfAwayFromZeroAtTheirPlaces) {
    struct Case {
        double v;
        int places;
        const char* text;
    };
    // The first two rows reach 50.795 by different orders of multiplying and dividing and must
    // agree. 0.0049 must be rounded once, since going through 0.005 would give "0.01". -0.004
    // loses its sign with its digits, and 1e20 is too large for a 64-bit integer.
    const Case cases[] = {
        {100.0 * 10159 / 20000, 2, "50.80"},
        {10159.0 / 20000 * 100, 2, "50.80"},
        {21.985, 2, "21.99"},
        {60483.1576, 3, "60483.158"},
        {0.125, 2, "0.13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {99.995, 2, "100.00"},
        {0.005, 2, "0.01"},
        {0.0049, 2, "0.00"},
        {-0.004, 2, "0.00"},
        {1e-20, 1, "0.0"},
        {0, 0, "0"},
        {2000, 0, "2000"},
        {33.3333333, 1, "33.3"},
        {1e20, 2, "100000000000000000000.00"},
        {123456789012.3456, 3, "123456789012.346"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Intl_FixedText(c.v, c.places), c.text) << c.v << " at " << c.places;
}

// Result 0 is a length or an allowed auto, 1 a blank or auto where a value is required, 2 a length
// out of range; both refusals set INTL_AUTO. Text that is no number, such as "abc", reads as 0
// with result 0. At the upper end 22.223 inches is 32001.1 twips but is taken as 32000, because
// that is how 32000 is shown; 22.224 is refused.
TEST_F(UnitsTest, ParsesTwips) {
    struct Case {
        bool metric;
        char decimal;
        const char* text;
        int autoOk;
        int result;
        int twips;
    };
    const Case cases[] = {
        {false, ',', "1,5", 0, 0, 2160},
        {true, ',', "25,4", 0, 0, 1440},
        {true, '.', "15", 0, 0, 850},
        {false, '.', "22", 0, 0, 31680},
        {false, '.', "23", 0, 2, INTL_AUTO},
        {false, '.', "-23", 0, 2, INTL_AUTO},
        {false, '.', "-1", 0, 0, -1439},
        {false, '.', "abc", 0, 0, 0},
        {false, '.', "AUTO", 1, 0, INTL_AUTO},
        {false, '.', "  auto  ", 1, 0, INTL_AUTO},
        {false, '.', "", 1, 0, INTL_AUTO},
        {false, '.', " Auto", 0, 1, INTL_AUTO},
        {false, '.', "   ", 0, 1, INTL_AUTO},
        {false, '.', "1e300", 0, 2, INTL_AUTO},
        // The largest length as it is shown reads back as itself.
        {false, '.', "22.223", 0, 0, 32000},
        {false, '.', "22.224", 0, 2, INTL_AUTO},
        {true, '.', "564.5", 0, 0, 32000},
        {true, '.', "564.6", 0, 2, INTL_AUTO},
    };
    for (const Case& c : cases) {
        INTL_SETTINGS s = Settings(c.metric, c.decimal);
        // A value that no case expects, so an output left unwritten fails the check.
        int twips = 12345;
        EXPECT_EQ(Intl_ParseTwips(&s, c.text, &twips, c.autoOk), c.result) << c.text;
        EXPECT_EQ(twips, c.twips) << c.text;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UnitsTest, MissingRecordOrOutputIsReported) {
    char out[32];
    int twips;
    Intl_FmtTwips(nullptr, out, 10);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x5266, 0xD003}}));
    // The first error has to go: while pending it would keep the next call from working, and it
    // would still stand in the list compared below.
    util.ErrStat_Clear(0);
    INTL_SETTINGS s = Settings(false, '.');
    Intl_ParseTwips(&s, "1", nullptr, 0);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x5265, 0xD001}}));
    // Pending: no work.
    EXPECT_EQ(Intl_ParseTwips(&s, "1", &twips, 0), 0);
    EXPECT_EQ(Errors().back(), std::make_pair(0x5265, 0xD001));
}

TEST_F(UnitsTest, ReadTwipsItemShowsTheMessageOfTheResult) {
    std::string err;
    ASSERT_TRUE(pui::AddResourceText("dialog 9910 \"Size\" 120 40 { edit 9911 \"\" }", "t", &err))
        << err;
    pui::Dialog dlg(9910);
    ASSERT_TRUE(dlg.Create());
    INTL_SETTINGS s = Settings(false, ',');
    // Dlg_ReadTwipsItem has no settings argument, so the comma in "1,5" is understood through the
    // current record. 1.5 * 1440 is the 2160 expected.
    Intl_SetCurrent(&s);
    int twips = 0;
    dlg.SetItemText(9911, " 1,5 ");
    EXPECT_EQ(Dlg_ReadTwipsItem(&dlg, 9911, &twips, 0, "Height", "Size"), 0);
    EXPECT_EQ(twips, 2160);

    // Two answers for the two refusals that show a box: 23 inches, out of range, and the empty
    // field, where auto is not allowed.
    Script sc;
    sc.Press(5001, pui::kIdOk).Press(5001, pui::kIdOk);
    dlg.SetItemText(9911, "23");
    EXPECT_EQ(Dlg_ReadTwipsItem(&dlg, 9911, &twips, 0, "Height", "Size"), 2);
    EXPECT_EQ(twips, INTL_AUTO);
    EXPECT_EQ(sc.Last().text, "Height value must be less than 22 inches.");
    EXPECT_EQ(sc.Last().caption, "Size");
    dlg.SetItemText(9911, "");
    EXPECT_EQ(Dlg_ReadTwipsItem(&dlg, 9911, &twips, 0, "Height", "Size"), 1);
    EXPECT_EQ(sc.Last().text, "Must supply a value for Height.");
    // Without a field name nothing is shown.
    EXPECT_EQ(Dlg_ReadTwipsItem(&dlg, 9911, &twips, 0, nullptr, "Size"), 1);
    EXPECT_EQ(sc.Shown().size(), 2u);
    // s is a local, so it must stop being the current record before the test returns.
    Intl_SetCurrent(nullptr);
    dlg.DestroyWindow();
}

} // namespace
