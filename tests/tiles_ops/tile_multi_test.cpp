// Compare and apply of a mixed selection through one template tile.
#include "../tiles/tiles_fixture.h"

#include "project/doc.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_multi.h"

#include <cstring>
#include <vector>

namespace {

// The project's questionnaires 1 and 2 are paper, 3 is a web survey; its
// questions 1-15 are on scale 1, a rating scale unless a test makes it
// another.
class TileMultiTest : public TilesProjectTest {
protected:
    // Later steps depend on earlier ones: the documents must get numbers 1 to 3, and scale 1 is
    // made before the questions that refer to it.
    void SetUp() override {
        TilesProjectTest::SetUp();
        for (int d = 1; d <= 3; ++d)
            ASSERT_EQ(AddDoc(DOC_QSTNR), d);
        ASSERT_EQ(Doc_NewWebSettings(Doc(3)), 0);
        MakeScale(1, SC_RATING);
        for (int q = 1; q <= 15; ++q) {
            QST_RCD r;
            Qst_Init(&r);
            r.scale = 1;
            // Position 0 appends here, so the number returned equals q, and tests can address
            // questions by these numbers.
            ASSERT_EQ(Qst_Insert(Store(), &r, 0, 1), q);
        }
        Tile_NewList(&list, TILE_LIST_QST);
    }
    void TearDown() override {
        // The template is not in the list, so its parts are released separately. Both go before
        // the base fixture takes the project down.
        Tile_FreeSubRcds(&tmpl);
        Tile_FreeList(&list);
        TilesProjectTest::TearDown();
    }
    // Scale n (the next one, or one the list holds) of the given kind;
    // checkbox scales get their box record.
    static SCALE_RCD* MakeScale(int n, int kind, uint32_t flags = 0, uint32_t boxFlags = 0,
                                int boxes = 0) {
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
        r.flags |= flags;
        // Only a checkbox scale is given a box record, so boxFlags has no effect for other kinds.
        if (r.boxes) r.boxes->flags |= boxFlags;
        r.boxCount = int16_t(boxes);
        SCALE_LIST* l = Store()->scales;
        // Replacing a scale in place keeps its number, so questions already on it take the new
        // kind at once. The old parts are freed first, because the copy overwrites the pointers to
        // them. The copy is bitwise and hands the new parts to the list, so r must not be freed
        // here.
        if (n <= l->count) {
            SCALE_RCD* old = Scale_GetRecord(l, n);
            Scale_FreeParts(old, Scale_Kind(old));
            std::memcpy(static_cast<void*>(old), &r, sizeof r);
        } else {
            // Appending works only for the next number, count + 1; with a larger n the lookup
            // below would ask for a scale the list does not hold.
            EXPECT_EQ(Scale_AppendRecord(l, &r), 1);
        }
        return Scale_GetRecord(l, n);
    }
    // Writes straight into the stored question; 0 leaves it without a scale.
    static void SetScaleOf(int q, int scale) { Qst_Get(Store(), q)->scale = int16_t(scale); }
    // Takes the two question kinds only: whatever is not kind 4 is cast to the box record. The
    // question number is the tile's own position, so the first tile holds question 1. The pointer
    // returned belongs to the list.
    TILE_QHEAD* Add(int kind, int width, int style) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        auto* h = static_cast<TILE_QHEAD*>(r.owned);
        h->width = int16_t(width);
        (kind == 4 ? static_cast<TILE_QST*>(r.owned)->para
                   : static_cast<TILE_QST_BOXES*>(r.owned)->para)
            .textStyle = int16_t(style);
        (kind == 4 ? static_cast<TILE_QST*>(r.owned)->qstNum
                   : static_cast<TILE_QST_BOXES*>(r.owned)->qstNum) = int16_t(list->count + 1);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0);
        return static_cast<TILE_QHEAD*>(list->tiles[list->count - 1].rcd);
    }
    TILE_REF tmpl{};
    TILE_LIST* list = nullptr;
    QST_EDIT_MARKS marks{};
};

TEST_F(TileMultiTest, CompareAndApplyAMixedSelection) {
    // Written questions: the fit after the apply keeps entry tiles (kind 4).
    MakeScale(1, SC_WRITTEN);
    Add(TILE_KIND_QST, 2000, 3);
    Add(TILE_KIND_QST_BOXES, 3000, 3);
    // The template: a private copy of the first tile, of kind 4.
    Tile_NewRef(&tmpl, TILE_KIND_QST, 1, nullptr, nullptr);
    tmpl.qhead->width = 2000;
    tmpl.para->textStyle = 3;
    // Every item starts marked, and comparing clears those on which the tiles differ.
    Edit_PropMaskFill(&marks, 1);
    // Tile 1 equals the template and changes nothing; tile 2 has width 3000 against 2000, which
    // clears item 1.
    for (int n = 1; n <= 2; ++n) {
        TILE_REF other;
        Tile_GetRef(list, &other, n, nullptr);
        Tile_CompareProps(&tmpl, &marks, &other, 1, 1);
    }
    // Widths differ: item 1 cleared, the template automatic. Styles agree.
    EXPECT_FALSE(Edit_PropMaskTest(&marks, 1, 0));
    EXPECT_EQ(tmpl.qhead->width, TILE_AUTO);
    EXPECT_TRUE(Edit_PropMaskTest(&marks, 47, 0));
    EXPECT_EQ(tmpl.para->textStyle, 3);
    // The user changes the style; applying turns tile 2 into kind 4 and
    // keeps its width.
    tmpl.para->textStyle = 5;
    // Item 1 is no longer marked, so the widths stay 2000 and 3000 although the template is
    // automatic, while style 5 reaches both tiles.
    for (int n = 1; n <= 2; ++n)
        Tile_ApplyProps(&tmpl, &marks, list, n, 1);
    struct Want {
        int kind, width, style, qst;
    } want[] = {{4, 2000, 5, 1}, {4, 3000, 5, 2}};
    for (int n = 1; n <= 2; ++n) {
        TILE_REF t;
        Tile_GetRef(list, &t, n, nullptr);
        EXPECT_EQ(Tile_GetKind(&t), want[n - 1].kind);
        EXPECT_EQ(t.qhead->width, want[n - 1].width);
        EXPECT_EQ(t.para->textStyle, want[n - 1].style);
        EXPECT_EQ(Tile_GetQstNum(&t), want[n - 1].qst);
        EXPECT_EQ(t.qhead->flags & 4, 4);
    }
}

TEST_F(TileMultiTest, KindChangeOnlyBetweenQuestionKinds) {
    Add(TILE_KIND_QST, 100, 1);
    // The tile is of kind 4 already, so asking for 4 again is an error; changing to 5 goes
    // through.
    Tile_ChangeQstKind(list, 4, 1, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Tile_ChangeQstKind(list, 5, 1, 1);
    EXPECT_EQ(Tile_GetKindAt(list, 1), 5);
}

TEST_F(TileMultiTest, AnswerAreasShareSettingsOnlyBetweenCompatibleScales) {
    MakeScale(1, SC_WRITTEN, 0x180); // long unique answers
    MakeScale(2, SC_RATING);
    MakeScale(3, SC_CHECKBOX, 0, kBoxOther, 4); // with an Other box
    MakeScale(4, SC_CHECKBOX, 0, 0, 4);         // without
    MakeScale(5, SC_RANK);
    char* pattern = nullptr;
    // The pattern is made as a block of its own, since the scale record keeps the pointer.
    mu.ShoStrCpy(&pattern, "###");
    MakeScale(6, SC_NUMBERS)->pattern = pattern;
    MakeScale(7, SC_ONEBYTE);
    // sa and sb are the scales given to questions 1 and 2, and keep32 tells whether items 32 and
    // 33 stay marked. Pairs are listed in both orders where the side might matter, as with 1, 2
    // and 2, 1.
    struct Case {
        int sa, sb;
        bool keep32;
        uint16_t err;
    } cases[] = {
        {1, 1, true, 0},
        {1, 2, false, 0},
        {2, 1, false, 0},
        {3, 4, false, 0},
        {4, 5, true, 0},
        {5, 3, true, 0},
        {2, 6, false, 0},
        {6, 2, false, 0},
        {7, 2, false, 0xD005},
        // A question without a scale (imported as text) shares no answer
        // settings with any other.
        {2, 0, false, 0},
        {0, 2, false, 0},
    };
    for (const Case& c : cases) {
        // These two tiles never enter a list, so each row frees them itself.
        TILE_REF a{}, b{};
        Tile_NewRef(&a, TILE_KIND_QST, 1, nullptr, nullptr);
        Tile_NewRef(&b, TILE_KIND_QST, 1, nullptr, nullptr);
        a.qst->qstNum = 1;
        b.qst->qstNum = 2;
        // The tiles hold only question numbers; moving the questions to other scales is what
        // changes the outcome from row to row.
        SetScaleOf(1, c.sa);
        SetScaleOf(2, c.sb);
        // Filled again for each row, because the previous comparison cleared items.
        Edit_PropMaskFill(&marks, 1);
        Tile_CompareProps(&a, &marks, &b, 1, 2);
        EXPECT_EQ(mu.ErrStat_HowMany() ? TopErr() : 0, c.err) << c.sa << " " << c.sb;
        Clear();
        if (!c.err) {
            EXPECT_EQ(Edit_PropMaskTest(&marks, 32, 0) != 0, c.keep32) << c.sa << " " << c.sb;
            EXPECT_EQ(Edit_PropMaskTest(&marks, 33, 0) != 0, c.keep32) << c.sa << " " << c.sb;
            // Items 35 and 48 need only a scale on both sides. For scales 2 and 6 they stay marked
            // while 32 and 33 are cleared; for 2 and 0 all four go.
            const bool scales = c.sa && c.sb;
            EXPECT_EQ(Edit_PropMaskTest(&marks, 35, 0) != 0, scales) << "area sizes agree";
            EXPECT_EQ(Edit_PropMaskTest(&marks, 48, 0) != 0, scales) << "label styles agree";
        }
        Tile_FreeSubRcds(&a);
        Tile_FreeSubRcds(&b);
    }
}

TEST_F(TileMultiTest, PaperAndWebDocumentsKeepNoPlacementItems) {
    Add(TILE_KIND_QST, 100, 1);
    Tile_NewRef(&tmpl, TILE_KIND_QST, 1, nullptr, nullptr);
    tmpl.qst->qstNum = 1;
    tmpl.qhead->width = 100;
    Edit_PropMaskFill(&marks, 1);
    TILE_REF other;
    Tile_GetRef(list, &other, 1, nullptr);
    // Both tiles hold question 1 at width 100, so item 1 is cleared because document 1 is paper
    // and document 3 is a web survey, not because the widths differ.
    Tile_CompareProps(&tmpl, &marks, &other, 1, 3);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    for (int item : {1, 2, 32, 33, 34, 35, 45, 50})
        EXPECT_FALSE(Edit_PropMaskTest(&marks, item, 0)) << item;
    for (int item : {3, 47, 48, 49})
        EXPECT_TRUE(Edit_PropMaskTest(&marks, item, 0)) << item;
}

TEST_F(TileMultiTest, ApplyCopiesBoxLayoutsAndFitsToTheScale) {
    MakeScale(1, SC_CHECKBOX, 0, 0, 4);
    // Question 3 is written: its tile cannot keep boxes.
    MakeScale(2, SC_WRITTEN);
    // Questions 1 and 2 stay on the checkbox scale, so only tile 3 has a scale that does not suit
    // boxes.
    SetScaleOf(3, 2);
    Add(TILE_KIND_QST_BOXES, 100, 1);
    Add(TILE_KIND_QST_BOXES, 100, 1);
    Add(TILE_KIND_QST_BOXES, 100, 1);
    Tile_NewRef(&tmpl, TILE_KIND_QST_BOXES, 1, nullptr, nullptr);
    tmpl.qstBoxes->qstNum = 1;
    tmpl.box->boxStep = 300;
    tmpl.box->firstBox = 40;
    // Bits 21 to 23 together hold 2 + 4 = 6 and the low six bits hold 5; the checks below read the
    // two fields separately.
    tmpl.box->flags = (2u << 21) | (1u << 23) | 0x5;
    auto* order = static_cast<uint8_t*>(nullptr);
    {
        void* v = nullptr;
        mu.ShoAlloc(&v, 4);
        order = static_cast<uint8_t*>(v);
        // Gives the order 4, 3, 2, 1, so the first entry copied must be 4.
        for (int i = 0; i < 4; ++i)
            order[i] = uint8_t(4 - i);
    }
    tmpl.box->boxOrder = order;
    tmpl.ans->labelStyle = 7;
    Edit_PropMaskFill(&marks, 1);
    // With item 34 unmarked, the box step of 300 must stay behind while the other box settings are
    // copied.
    Edit_PropMaskClear(&marks, 34);
    // Tiles 1 and 2 applied for a document number the project does not hold
    // (nothing to fit them to); tile 3 fitted to its question in
    // questionnaire 1.
    for (int n = 1; n <= 3; ++n)
        Tile_ApplyProps(&tmpl, &marks, list, n, n == 3 ? 1 : 9);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(Tile_GetKindAt(list, 3), TILE_KIND_QST) << "fitted to its written question";
    // Tile 3 is left out, as it has become an entry tile and has no box record to read.
    for (int n = 1; n <= 2; ++n) {
        TILE_REF t;
        Tile_GetRef(list, &t, n, nullptr);
        EXPECT_NE(t.box->boxStep, 300) << "item 34 was cleared";
        EXPECT_EQ(t.box->flags & 0x3F, 5u);
        EXPECT_EQ((t.box->flags >> 21) & 7, 6u);
        uint8_t* got = t.box->boxOrder;
        ASSERT_NE(got, nullptr);
        // Each tile needs a block of its own, because the template and the list are released
        // separately in TearDown.
        EXPECT_NE(got, order);
        EXPECT_EQ(got[0], 4);
        EXPECT_EQ(t.ans->labelStyle, 7);
    }
}

} // namespace
