/*
 * Checks the round trip of a scale's boxes through an edit list. A test makes the list from a
 * built-in scale, changes entries, flags or count as an editor would, and applies it, which
 * rewrites the scale's labels, legends and values. Two position records come out of it: map goes
 * from the positions before this edit to the new ones, while the scale's own renumber table keeps
 * counting from the positions first read. The edit list and the map belong to the fixture, whose
 * teardown frees what a test leaves.
 */
#include <cstring>
#include <string>
#include <vector>

#include "lang_fixture.h"
#include "questionnaire/scale_boxlist.h"
#include "questionnaire/scale_list.h"

namespace {

class BoxListTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        Scale_CreateList(&list);
        Scale_AddBuiltIns(list, 0, 0);
    }
    void TearDown() override {
        Scale_FreeBoxEditList(&edit);
        mu.ShoFree(&map);
        Scale_FreeList(&list);
        LangTest::TearDown();
    }
    // Records are numbered from 1. An unknown name gives nullptr, which the tests use unchecked,
    // so names must match the built-in ones exactly.
    SCALE_RCD* Scale(const char* name) {
        for (int i = 1; i <= list->count; ++i)
            if (!std::strcmp(Scale_GetRecord(list, i)->name, name)) return Scale_GetRecord(list, i);
        return nullptr;
    }
    std::vector<std::string> Labels(const SCALE_RCD* s, int slot = 0) {
        std::vector<std::string> v;
        for (int i = 0; i < s->boxCount; ++i) {
            const char* t = Lang_GetLabel(s->boxes->labels, slot, i, 0);
            v.push_back(t ? t : "");
        }
        return v;
    }
    // Entry j holds the present position of the box first read at position j, or 0 if it is gone.
    // Index 0 stands for no box and is skipped.
    std::vector<int> Renumbered(const SCALE_RCD* s, int n) {
        std::vector<int> v;
        for (int j = 1; j <= n; ++j)
            v.push_back(s->boxes->renumber[j]);
        return v;
    }
    // Needs a map, so a test has to know that boxes were moved, added or deleted. A 0 marks an old
    // position with no box in the new order.
    std::vector<int> OldToNew(int n) {
        std::vector<int> v;
        for (int b = 1; b <= n; ++b)
            v.push_back(map[b]);
        return v;
    }
    // Moves entry from (0-based) to place to of the list.
    void Move(int from, int to) {
        // The entry travels as raw bytes, so its labels are neither copied nor freed. With five
        // entries, Move(2, 0) first closes the gap by shifting two entries down, then opens place
        // 0 by shifting four up. The place to is therefore counted with the entry already taken
        // out.
        BOX_EDIT_ENTRY e;
        std::memcpy(static_cast<void*>(&e), &edit->entries[from], sizeof e);
        std::memmove(static_cast<void*>(&edit->entries[from]), &edit->entries[from + 1],
                     size_t(edit->count - from - 1) * sizeof e);
        std::memmove(static_cast<void*>(&edit->entries[to + 1]), &edit->entries[to],
                     size_t(edit->count - 1 - to) * sizeof e);
        std::memcpy(static_cast<void*>(&edit->entries[to]), &e, sizeof e);
    }
    void Delete(int at) {
        // The entry's contents are freed first, because the shift below overwrites it. For the
        // last entry the shift is zero bytes long.
        Scale_FreeBoxEntry(&edit->entries[at]);
        std::memmove(static_cast<void*>(&edit->entries[at]), &edit->entries[at + 1],
                     size_t(edit->count - at - 1) * sizeof(BOX_EDIT_ENTRY));
        --edit->count;
    }
    // The edit list is spent after one use and is freed here. The map stays for the test to look
    // at.
    void Apply(SCALE_RCD* s) {
        Scale_ApplyBoxEdits(s, edit, &map);
        Scale_FreeBoxEditList(&edit);
    }
    SCALE_LIST* list = nullptr;
    BOX_EDIT_LIST* edit = nullptr;
    int16_t* map = nullptr;
};

TEST_F(BoxListTest, ListHoldsTheBoxes) {
    SCALE_RCD* s = Scale("Agree/Disagree -- 5 levels");
    Scale_MakeBoxEditList(s, &edit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->count, 5);
    EXPECT_EQ(edit->countMade, 5);
    EXPECT_EQ(edit->flags, s->boxes->flags & 0x1F); // keeps legends
    EXPECT_EQ(s->boxes->renumberCount, 5);
    const BOX_EDIT_ENTRY& e = edit->entries[4];
    EXPECT_STREQ(Lang_GetText(e.labels, 0, 0), "Strongly Disagree");
    EXPECT_EQ(std::string(e.legend, 2), "SD");
    EXPECT_EQ(e.value, Scale_NoValue());
    EXPECT_EQ(e.oldPos, 5);
    EXPECT_EQ(e.boxNum, 5);
    Scale_FreeBoxEditList(&edit);

    Scale_MakeBoxEditList(Scale("Countries"), &edit); // no legend block: numeric legends
    EXPECT_EQ(edit->flags & kBoxEditNoLegends, kBoxEditNoLegends);
    // Entry 100 is box 101. Its number has three digits but a legend has two characters, hence the
    // letter form.
    EXPECT_EQ(std::string(edit->entries[100].legend, 2), "A1");
    Scale_FreeBoxEditList(&edit);

    Scale_MakeBoxEditList(Scale("Number, no fraction"), &edit);
    EXPECT_EQ(edit->count, 0);
    EXPECT_EQ(edit->flags, kBoxEditNoLegends);
    Scale_FreeBoxEditList(&edit);

    // A shallow copy whose box count still says 5 while the boxes are missing. The call reports
    // the error and still hands back a list, an empty one that must be freed like the others.
    SCALE_RCD bare = *s;
    bare.boxes = nullptr;
    Scale_MakeBoxEditList(&bare, &edit);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(edit->count, 0);
}

TEST_F(BoxListTest, UnchangedListMakesNoMaps) {
    SCALE_RCD* s = Scale("Agree/Disagree -- 5 levels");
    Lang_AddLanguage(table, -1); // slot 1: no labels given
    LANG_LABEL_SET* labels = s->boxes->labels;
    Lang_ExtendLabelSet(table, &labels);
    s->boxes->labels = labels;
    // Two bytes each for n/a, Other and the five boxes make 14.
    uint8_t legendsBefore[14];
    std::memcpy(legendsBefore, s->boxes->legends, sizeof legendsBefore);
    Scale_MakeBoxEditList(s, &edit);
    Apply(s);
    EXPECT_EQ(map, nullptr);
    const uint8_t* renumber = s->boxes->renumber;
    EXPECT_EQ(renumber, nullptr);
    EXPECT_EQ(Labels(s)[0], "Strongly Agree");
    ASSERT_NE(Lang_GetLabelList(s->boxes->labels, 1), nullptr);
    EXPECT_EQ(Labels(s, 1), std::vector<std::string>(5, ""));
    EXPECT_EQ(std::memcmp(s->boxes->legends, legendsBefore, sizeof legendsBefore), 0);
    EXPECT_EQ(s->boxes->flags & kBoxNoValue, 0u);
}

TEST_F(BoxListTest, MovesAndDeletesAreRecorded) {
    SCALE_RCD* s = Scale("Agree/Disagree -- 5 levels");
    Scale_MakeBoxEditList(s, &edit);
    Move(2, 0); // box 3 to the top
    Apply(s);
    ASSERT_NE(map, nullptr);
    EXPECT_GE(mu.ShoSize(map), 502); // 251 entries
    // Old box 3 is now first, so old 1 and 2 each slip one place down. On a first edit both
    // records agree.
    EXPECT_EQ(OldToNew(5), (std::vector<int>{2, 3, 1, 4, 5}));
    EXPECT_EQ(Renumbered(s, 5), (std::vector<int>{2, 3, 1, 4, 5}));
    EXPECT_EQ(Labels(s)[0], "Neutral");
    // The legend of box 1 starts at byte 4, after those of n/a and Other.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s->boxes->legends) + 4, 2),
              std::string("N\0", 2));
    mu.ShoFree(&map);

    // The next list takes its old positions from the map: the first box
    // stood at position 3 when the project was read.
    Scale_MakeBoxEditList(s, &edit);
    EXPECT_EQ(edit->entries[0].oldPos, 3);
    EXPECT_EQ(edit->entries[1].oldPos, 1);
    Delete(1); // the box that was first
    Apply(s);
    EXPECT_EQ(s->boxCount, 4);
    // Before this deletion the boxes first read as 3, 1, 2, 4, 5 stood in that order. Taking out
    // the second leaves 3, 2, 4, 5, so by first position 1 gives 0, 2 gives 2 and 3 gives 1. The
    // map below counts from the order just before the deletion, so there it is position 2 that
    // gives 0.
    EXPECT_EQ(Renumbered(s, 5), (std::vector<int>{0, 2, 1, 3, 4}));
    EXPECT_EQ(OldToNew(5), (std::vector<int>{1, 0, 2, 3, 4}));
}

TEST_F(BoxListTest, DeletingTheMiddleOfThree) {
    SCALE_RCD* s = Scale("Yes/Uncertain/No (Yes best)");
    Scale_MakeBoxEditList(s, &edit);
    Delete(1);
    Apply(s);
    EXPECT_EQ(Renumbered(s, 3), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(OldToNew(3), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Labels(s), (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(BoxListTest, FlagsValuesAndAddedBoxes) {
    SCALE_RCD* s = Scale("Excellence -- 4 levels");
    ASSERT_TRUE(s->boxes->flags & kBoxFirstBest);
    Scale_MakeBoxEditList(s, &edit);
    edit->flags |= kBoxOther;
    Apply(s);
    // Turning on Other drops the scale's order and its best-first mark.
    EXPECT_EQ(s->boxes->flags & (kBoxOrderMask | kBoxFirstBest), 0u);
    EXPECT_TRUE(s->boxes->flags & kBoxOther);

    Scale_MakeBoxEditList(s, &edit);
    // Other is cleared together with the old order, since an order does not survive beside it. The
    // 6 is order 3 shifted left by one.
    edit->flags = uint16_t((edit->flags & ~(kBoxOther | kBoxOrderMask)) | 6); // set values
    // Only three of the four boxes get a value, 10, 20 and 30, so that box 4 sets the no-value
    // flag checked below.
    for (int i = 0; i < 3; ++i)
        edit->entries[i].value = float(10 * (i + 1));
    // Entry 4 lies just past the four in use. It is initialised before the count takes it in.
    Scale_InitBoxEntry(&edit->entries[4]); // a new box at the end, untranslated
    edit->entries[4].value = 50;
    std::memcpy(edit->entries[4].legend, " X", 2);
    edit->count = 5;
    Apply(s);
    EXPECT_EQ(s->boxCount, 5);
    EXPECT_TRUE(s->boxes->flags & kBoxNoValue); // box 4 has no value
    const float* values = s->boxes->values;
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[4], 50.0f);
    EXPECT_EQ(Labels(s)[4], "");
    // Box 5 has its legend at 4 + 4 * 2 = 12. The leading space of " X" is gone and a zero fills
    // the second byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s->boxes->legends) + 12, 2),
              std::string("X\0", 2));
    ASSERT_NE(map, nullptr); // an added box counts as a move
    EXPECT_EQ(OldToNew(5), (std::vector<int>{1, 2, 3, 4, 0}));
    mu.ShoFree(&map);

    Scale_MakeBoxEditList(s, &edit);
    edit->entries[1].flags |= kBoxEntryNoAnswer;
    Apply(s);
    const uint8_t* noAnswer = s->boxes->noAnswer;
    ASSERT_NE(noAnswer, nullptr);
    // One bit per box, the lowest for box 1, so box 2 gives 0x02.
    EXPECT_EQ(noAnswer[0], 0x02);

    Scale_MakeBoxEditList(s, &edit);
    // Emptying from the end needs no entries shifted. A scale applied with no boxes loses its
    // whole box record, not just its count.
    while (edit->count)
        Delete(edit->count - 1);
    Apply(s);
    EXPECT_EQ(s->boxCount, 0);
    const SC_BOXES* boxes = s->boxes;
    EXPECT_EQ(boxes, nullptr);
}

} // namespace
