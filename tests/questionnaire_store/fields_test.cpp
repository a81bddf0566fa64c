// Field names of the built-in naming styles.
#include <gtest/gtest.h>

#include <string>

#include "questionnaire/qst_fields.h"

namespace {

// Formats names of the built-in styles from a plain QST_FLD_FACTS record, with no store behind it.
// Each table case passes through Name, which also checks that the formatter reports success.
// Refusals call the formatter directly to see its error code and what it leaves in the buffer.
std::string Name(const QST_FLD_FACTS& f, int style, int q, int part, int box) {
    char out[256];
    // EXPECT is used because GoogleTest's ASSERT macros work only in functions returning void.
    EXPECT_EQ(Qst_FormatFldName(&f, style, q, part, box, out, sizeof out), 0);
    return out;
}

TEST(FieldNames, BuiltInStyles) {
    // The counts of 40 questions and 30 scales give two-digit numbers, and scale 7 becomes S07.
    const QST_FLD_FACTS single{
        40, 30, 7, Qst_FldKindLetters(QST_SCK_CHECKBOX, 0, 0, 0), 0, "5jyh-np1f-n85"};
    const QST_FLD_FACTS multi{40, 30, 12, Qst_FldKindLetters(QST_SCK_CHECKBOX, 1, 0, 0), 1, "abcd"};
    struct Case {
        const QST_FLD_FACTS* f;
        int style, q, part, box;
        const char* want;
    };
    const Case cases[] = {
        {&single, -1, 33, 0, 0, "Q33"},
        {&single, -2, 33, 0, 0, "Q33S07C"},
        {&single, -3, 33, 0, 0, "Q33S07C[5jyh-np1f-n85]"},
        {&single, -4, 33, 0, 0, "[5jyh-np1f-n85]"},
        {&multi, -1, 5, 0, 3, "Q05M003"},
        {&multi, -2, 5, 0, 3, "Q05S12M003"},
        {&multi, -1, 5, 1, 0, "Q05O"},
        {&multi, -2, 5, 1, 0, "Q05S12MO"},
        {&multi, -4, 5, 0, 254, "[abcd]M254"},
        {&multi, -1, -1, 0, 0, "FNUM"},
        {&multi, -3, 0, 0, 0, "FDOC"},
        {&multi, -1, 0, 1, 0, "FSRC"},
        {&multi, -1, 0, 2, 0, "FDT"},
        {&multi, -1, 0, 3, 0, "FID"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(*c.f, c.style, c.q, c.part, c.box), c.want);
}

TEST(FieldNames, WidthsFollowTheCounts) {
    struct Case {
        int qsts, scales;
        const char* want;
    };
    const Case cases[] = {{99, 99, "Q07S03R"}, {100, 100, "Q007S003R"}, {1000, 5, "Q0007S03R"}};
    // Questions and scales get their widths separately, with two digits as the least: 1000
    // questions and 5 scales give Q0007 but S03.
    for (const Case& c : cases) {
        QST_FLD_FACTS f{c.qsts, c.scales, 3, "R", 0, ""};
        EXPECT_EQ(Name(f, -2, 7, 0, 0), c.want);
        // The style -1 name is the front of the style -2 name: the Q plus two, three or four
        // digits, so 3, 4 or 5 characters.
        EXPECT_EQ(Name(f, -1, 7, 0, 0), std::string(c.want).substr(0, c.qsts < 100    ? 3
                                                                      : c.qsts < 1000 ? 4
                                                                                      : 5));
    }
}

TEST(FieldNames, KindLettersAndRefusals) {
    EXPECT_STREQ(Qst_FldKindLetters(QST_SCK_DATETIME, 0, 1, 0), "D");
    EXPECT_STREQ(Qst_FldKindLetters(QST_SCK_DATETIME, 0, 0, 1), "T");
    EXPECT_STREQ(Qst_FldKindLetters(QST_SCK_DATETIME, 0, 1, 1), "DT");
    EXPECT_STREQ(Qst_FldKindLetters(QST_SCK_WRITTEN, 0, 0, 0), "W");
    EXPECT_STREQ(Qst_FldKindLetters(QST_SCK_NUMBER, 0, 0, 0), "N");
    EXPECT_STREQ(Qst_FldKindLetters(QST_SCK_RANK, 0, 0, 0), "K");
    // A kind without letters gives an empty string, not null.
    EXPECT_STREQ(Qst_FldKindLetters(4, 0, 0, 0), "");

    QST_FLD_FACTS f{10, 10, 1, "M", 1, ""};
    // The buffer starts non-empty so that the check below proves a refusal clears it.
    char out[32] = "x";
    EXPECT_EQ(Qst_FormatFldName(&f, -1, 3, 1, 2, out, sizeof out), 0xD005);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Qst_FormatFldName(&f, -1, 3, -1, 0, out, sizeof out), 0xD005);
    // Style -5 is refused here, although Qst_GetFldName accepts it.
    EXPECT_EQ(Qst_FormatFldName(&f, -5, 3, 0, 0, out, sizeof out), 0xD005);
}

} // namespace
