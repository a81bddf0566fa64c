// Question label lines: the number part in a numbering style with its
// width, then the question's text or its report label as plain text.
#include <gtest/gtest.h>

#include <string>

#include "questionnaire/qst_store.h"
#include "questionnaire/qstlabel.h"
#include "tests/render_tiles/tiles_fixture.h"

namespace {

class QstLabelTest : public TilesTest {
protected:
    int Question(const char* text, const char* label) {
        // The question is the newest one, so q + 1 names none; the refusal test relies on that.
        const int q = AddQ(RatingScale(), text);
        Qst_SetText(Qst_Get(s, q), text, 0);
        Qst_SetRptLabel(Qst_Get(s, q), label, 0);
        return q;
    }
    std::string Label(int q, int questionText, int style = 0, int capacity = 100,
                      PRINTPAINT* p = nullptr, int* width = nullptr) {
        TILE_REF* owner = New(TILE_KIND_FIG_TABLE);
        // The buffer starts as "x", so an empty result proves that the function cleared it.
        // Capacity is passed on unchecked and must stay below 300.
        char out[300] = "x";
        const int w = Fmt_GetQstLabel(owner, p, q, questionText, style, Doc(1), out, capacity);
        if (width) *width = w;
        return out;
    }
};

TEST_F(QstLabelTest, TextOrReportLabelAsPlainText) {
    struct Case {
        // An empty question text falls back to the report label. Line breaks are dropped without a
        // space in their place and outer spaces are trimmed, hence "How oldare you?".
        const char* text;
        const char* label;
        int questionText;
        const char* expect;
    } cases[] = {
        {"How old are you?", "Age", 1, "How old are you?"},
        {"", "Age", 1, "Age"},
        {"How old are you?", "Age", 0, "Age"},
        {"  How old\r\nare you? ", "Age", 1, "How oldare you?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Label(Question(c.text, c.label), c.questionText), c.expect) << c.text;
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(QstLabelTest, TheNumberPartComesFirstAndItsWidthIsReturned) {
    const int q = Question("Colour?", "Colour");
    // Starting at -1 shows that the 0 was really returned: without a painter nothing can be
    // measured.
    int width = -1;
    EXPECT_EQ(Label(q, 0, 2, 100, nullptr, &width), "Q" + std::to_string(q) + ": Colour");
    EXPECT_EQ(width, 0);
    const std::string number = "Q" + std::to_string(q) + ": ";
    // The width covers the number part alone, with its colon and trailing space.
    const int expected = Width(1, number.c_str());
    EXPECT_EQ(Label(q, 0, 2, 100, &painter, &width), number + "Colour");
    EXPECT_EQ(width, expected);
    EXPECT_GT(width, 0);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(QstLabelTest, RefusesASmallCapacityAndCutsTheTextToIt) {
    const int q = Question("A question text that runs on for more than thirty characters", "L");
    EXPECT_EQ(Label(q, 1, 0, 29), "");
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    Clear();
    // 30 is the smallest capacity accepted. The result has 30 characters, so the capacity leaves
    // out the terminator and a buffer needs one byte more.
    EXPECT_EQ(Label(q, 1, 0, 30), "A question text that runs on f");
    EXPECT_EQ(Label(q + 1, 1, 0, 30), "");
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    Clear();
}

} // namespace
