/*
 * Checks the language table and the text and label sets kept beside it, which have one entry per
 * language slot. Adding a language changes only the table; each existing set must then be
 * extended, using the added and source slots the table remembers. Much of the rest turns on three
 * states of a text: real text, an empty text that reads as null, and the unset marker. Functions
 * that take no table still check slots against the project's table, which the fixture installs.
 */
#include <cstring>

#include "lang_fixture.h"

namespace {

// The two bytes that stand for a text not yet set; they can be stored like an ordinary string.
const char kMark[] = "\xFF\xD3";

TEST_F(LangTest, NewTableAndAddedLanguages) {
    // A new table already has one language, number 1 in slot 0, without a name.
    EXPECT_EQ(Lang_GetCount(table), 1);
    EXPECT_EQ(Lang_GetSlotOfLang(table, 1), 0);
    EXPECT_EQ(table->names[0], nullptr);
    EXPECT_EQ(table->addedSlot, -1);
    for (int n = 2; n <= 16; ++n) {
        EXPECT_EQ(Lang_AddLanguage(table, -1), n - 1);
        EXPECT_EQ(table->langNum[n - 1], n);
        EXPECT_EQ(table->slots, n);
    }
    EXPECT_EQ(Lang_AddLanguage(table, 0), -1); // the seventeenth
    // A full table is an ordinary refusal: -1 comes back, no error is raised and addedSlot is -1.
    EXPECT_EQ(TopErr(), 0);
    EXPECT_EQ(Lang_GetCount(table), 16);
    EXPECT_EQ(table->addedSlot, -1);
    // The cursor starts one before the first slot and ends at the slot count.
    int cursor = -1, seen = 0;
    while (Lang_NextSlot(table, &cursor))
        ++seen;
    EXPECT_EQ(seen, 16);
    EXPECT_EQ(cursor, 16);
}

TEST_F(LangTest, NewLanguageCopiesOrMarksEverySet) {
    LANG_TEXT_SET* text = nullptr;
    LANG_LABEL_SET* labels = nullptr;
    Lang_CreateTextSet(&text, 1, 0);
    Lang_CreateLabelSet(&labels, 1);
    Lang_SetText(text, 0, "Question");
    Lang_SetLabel(labels, 0, "Yes", 0);
    Lang_SetLabel(labels, 0, "No", 1);

    // The second argument is the slot to copy from. Both Extend calls take it from the table, so
    // they must run before another language is added.
    ASSERT_EQ(Lang_AddLanguage(table, 0), 1);
    Lang_ExtendTextSet(table, &text);
    Lang_ExtendLabelSet(table, &labels);
    EXPECT_EQ(Lang_TextSetEntries(text), 2);
    EXPECT_STREQ(Lang_GetText(text, 1, 0), "Question");
    EXPECT_STREQ(Lang_GetLabel(labels, 1, 1, 0), "No");
    EXPECT_NE(Lang_GetLabelList(labels, 1), Lang_GetLabelList(labels, 0)); // its own copy

    ASSERT_EQ(Lang_AddLanguage(table, -1), 2);
    Lang_ExtendTextSet(table, &text);
    Lang_ExtendLabelSet(table, &labels);
    // With -1 as the source there is nothing to copy: the text gets the marker, while the label
    // entry stays without a list.
    EXPECT_EQ(Lang_IsTextUnset(text, 2), 1);
    EXPECT_EQ(Lang_GetLabelList(labels, 2), nullptr);
    EXPECT_EQ(Lang_IsLabelUnset(labels, 2, 0), 0); // no list: nothing is marked

    // Slots run from 0 to 15, so 16 is one too far for a source.
    table->sourceSlot = 16;
    Lang_ExtendTextSet(table, &text);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Lang_FreeTextSet(&text);
    Lang_FreeLabelSet(&labels);
}

TEST_F(LangTest, TextsOfSlotsInUseEmptyTextsAndTheMarker) {
    Languages({"English", "French"});
    LANG_TEXT_SET* set = nullptr;
    Lang_CreateTextSet(&set, 3, 1);
    EXPECT_EQ(Lang_IsTextUnset(set, 2), 1);
    EXPECT_EQ(Lang_GetText(set, 2, 0), Lang_GetNoTextMark()); // slot 2 is not in use
    // A last argument of 1 turns the marker into null; 0 hands the marker itself back.
    EXPECT_EQ(Lang_GetText(set, 2, 1), nullptr);
    EXPECT_STREQ(Lang_GetText(set, 0, 0), kMark);

    EXPECT_TRUE(Lang_SetText(set, 0, ""));
    EXPECT_EQ(Lang_GetText(set, 0, 0), nullptr);
    EXPECT_EQ(Lang_IsTextUnset(set, 0), 0);
    Lang_FillUnsetText(set, 0, 1); // an empty text is not unset
    EXPECT_EQ(Lang_GetText(set, 0, 0), nullptr);
    Lang_FillUnsetText(set, 1, 0); // the marker takes slot 0's empty text
    EXPECT_EQ(Lang_GetText(set, 1, 0), nullptr);

    // The set has three entries, but the limit is the project's two languages.
    EXPECT_FALSE(Lang_SetText(set, 2, "x")); // slot = language count
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();

    Lang_SetText(set, 0, "One\rTwo");
    Lang_SetText(set, 1, nullptr);
    EXPECT_EQ(Lang_TextHasBreaks(table, set), 1);
    Lang_SetText(set, 0, "Plain");
    Lang_ClearTextSet(set);
    EXPECT_EQ(Lang_TextHasBreaks(table, set), 0); // the marker holds 0xFF but is no text

    LANG_TEXT_SET* copy = nullptr;
    Lang_CopyTextSet(set, &copy);
    EXPECT_EQ(Lang_IsSameTextSet(set, copy), 1);
    Lang_SetText(copy, 1, "Autre");
    EXPECT_EQ(Lang_IsSameTextSet(set, copy), 0);
    EXPECT_EQ(Lang_IsSameTextInUse(table, set, copy), 0);
    EXPECT_EQ(Lang_IsSameTextInUse(table, nullptr, nullptr), 1);
    // A set that exists differs from no set even when it holds nothing but markers.
    EXPECT_EQ(Lang_IsSameTextInUse(table, set, nullptr), 0);
    Lang_FreeTextSet(&copy);
    Lang_FreeTextSet(&set);
}

TEST_F(LangTest, TextsFromLabels) {
    Languages({"English", "French"});
    LANG_LABEL_SET* labels = nullptr;
    Lang_CreateLabelSet(&labels, 2);
    Lang_SetLabel(labels, 0, "Yes", 0);
    Lang_SetLabel(labels, 0, "No", 1);
    Lang_SetLabel(labels, 1, "Oui", 0); // slot 1 has one label

    LANG_TEXT_SET* set = nullptr;
    Lang_NewTextSetFromLabel(labels, &set, 1);
    EXPECT_STREQ(Lang_GetText(set, 0, 0), "No");
    // A label beyond the end of the list gives an empty text, not the marker, and the comparison
    // below counts the two as equal.
    EXPECT_EQ(Lang_GetText(set, 1, 0), nullptr); // beyond the list
    EXPECT_EQ(Lang_TextEqualsLabel(table, set, labels, 1), 1);
    EXPECT_EQ(Lang_TextEqualsLabel(table, set, labels, 0), 0);

    Lang_SetTextFromLabel(table, set, labels, 0);
    EXPECT_STREQ(Lang_GetText(set, 1, 0), "Oui");
    // Without a label set the texts are emptied; without a text set, as in the next call, 0xD001
    // is raised.
    Lang_SetTextFromLabel(table, set, nullptr, 0);
    EXPECT_EQ(Lang_GetText(set, 0, 0), nullptr);
    Lang_SetTextFromLabel(table, nullptr, labels, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    Lang_FreeTextSet(&set);
    Lang_FreeLabelSet(&labels);
}

TEST_F(LangTest, FillingUnsetLabels) {
    Languages({"English", "French"});
    LANG_LABEL_SET* set = nullptr;
    Lang_CreateLabelSet(&set, 2);
    Lang_SetLabel(set, 0, "Yes", 0);
    Lang_SetLabel(set, 0, "No", 1);
    Lang_SetLabel(set, 0, "Maybe", 2);
    Lang_SetLabel(set, 1, "Oui", 0);
    Lang_SetLabel(set, 1, kMark, 1);
    Lang_SetLabel(set, 1, kMark, 2);
    Lang_SetLabel(set, 1, "Encore", 3); // 4 strings against 3

    // Filling goes label by label, so both lists need the same number of strings. With 4 against 3
    // the call raises 0xD011 and leaves the list, its address and its markers as they were.
    PACKEDSTR* before = Lang_GetLabelList(set, 1);
    Lang_FillUnsetLabels(set, 1, 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(Lang_GetLabelList(set, 1), before);
    EXPECT_EQ(Lang_IsLabelUnset(set, 1, 1), 1);

    PACKEDSTR* three = nullptr;
    for (const char* s : {"Oui", kMark, "Peut-etre"})
        InsertStrPS(&three, s, PACKEDSTR::Count(three) + 1);
    // The set takes over the list and clears the caller's pointer, so three must not be freed
    // here.
    Lang_SetLabelList(set, 1, &three);
    EXPECT_EQ(three, nullptr);
    Lang_FillUnsetLabels(set, 1, 0);
    EXPECT_EQ(PACKEDSTR::Count(Lang_GetLabelList(set, 1)), 3);
    EXPECT_STREQ(Lang_GetLabel(set, 1, 0, 0), "Oui");
    // Only the marked label takes slot 0's text; "Oui" and "Peut-etre" stay.
    EXPECT_STREQ(Lang_GetLabel(set, 1, 1, 0), "No");
    EXPECT_STREQ(Lang_GetLabel(set, 1, 2, 0), "Peut-etre");
    EXPECT_EQ(Lang_IsSameLabelsInUse(table, set, set), 1);

    Lang_FillUnsetLabels(set, 2, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Lang_FreeLabelSet(&set);
}

} // namespace
