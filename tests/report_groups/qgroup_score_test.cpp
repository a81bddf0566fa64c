// The refresh of question groups: shared scales, outputs, the value-kind
// letters and the derived values of points and weights.
#include <string>
#include <vector>

#include "app/dlg_pickers.h"
#include "groups_fixture.h"
#include "report/item_lookup.h"
#include "report/rpt_mgr.h"
#include "report/anslist.h"
#include "report/qgroup_edit.h"

namespace {

const float kEmpty = Tally_EmptyValue();

class ScoreTest : public GroupsTest {
protected:
    // A checkbox scale of n boxes, with n/a and Other boxes when asked.
    int Boxes(int n, bool na, bool other, uint32_t order = 0) {
        const int s = AddScale(SC_CHECKBOX, n);
        if (na) Scale(s)->flags |= kScHasNa;
        if (other) Scale(s)->boxes->flags |= kBoxOther;
        // The order goes in from bit 1 up. 0 leaves the boxes unordered, so they have no values; 1
        // and 2 are orders that give the same box different values.
        Scale(s)->boxes->flags |= order << 1;
        return s;
    }
    int Rating(int lo, int hi) {
        const int s = AddScale(SC_RATING);
        Scale(s)->rateMin = int16_t(lo);
        Scale(s)->rateMax = int16_t(hi);
        return s;
    }
    // An editor holding copies of the group's items (the group keeps its
    // own; the copies' point values are the editor's).
    std::vector<QGRP_EDIT_ENTRY> EditorOf(QGROUP* g) {
        // An entry is set up first and then gets a copy of the item. The points count is the
        // block's size over 4, the bytes of a float, or 0 without a block. FreeEditor has to
        // follow, as the vector does not free the heap blocks.
        std::vector<QGRP_EDIT_ENTRY> v(size_t(g->itemCount));
        for (int i = 0; i < g->itemCount; ++i) {
            QGroup_EditEntryInit(&v[size_t(i)]);
            QGroupItem_Copy(&g->items[i], &v[size_t(i)].item);
            v[size_t(i)].item.label = FreeLabel(v[size_t(i)].item.label);
            v[size_t(i)].points =
                int16_t(g->items[i].points ? Util().ShoSize(g->items[i].points) / 4 : 0);
        }
        return v;
    }
    // Frees the label and returns null, so that the caller clears the field in the same assignment
    // and no stale pointer stays in the entry.
    char* FreeLabel(char* l) {
        void* h = l;
        Util().ShoFree(&h);
        return nullptr;
    }
    void FreeEditor(std::vector<QGRP_EDIT_ENTRY>& v) {
        for (auto& e : v)
            QGroup_EditEntryFree(&e);
    }
    float* Points(const std::vector<float>& p) { return Blk<float>(p.data(), 4 * p.size()); }
};

std::string Label(QGROUP* g, int o) {
    const char* t = QGroup_GetOutputLabel(g, o);
    return t ? t : "";
}

TEST_F(ScoreTest, SharedCheckboxScaleGivesItsBoxesAsOutputs) {
    const int s = Boxes(3, true, true);
    const int q1 = AddQ(s), q2 = AddQ(s), q3 = AddQ(s);
    const int n = Add(MakeGroup("Fruit", {ITEM_REF(q1), ITEM_REF(q2), ITEM_REF(q3)}));
    QGROUP* g = G(n);
    // Asking for the value kind refreshes the group, and the shared scale and the computed bits
    // read next come from that refresh.
    EXPECT_EQ(QGroup_GetValueKind(g), 0);
    EXPECT_EQ(QGroup_GetScale(g), s);
    EXPECT_TRUE(g->computed & QG_C_NA_BOX);
    EXPECT_TRUE(g->computed & QG_C_OTHER_BOX);
    EXPECT_TRUE(QGroup_IsItemBased(g));
    // Three boxes, n/a and Other, in the scale's order.
    ASSERT_EQ(QGroup_GetOutputCount(g), 5);
    // 0xFFFD names the n/a box and 0xFFFE the Other box by code, not by position. They map to the
    // places after the three boxes, 3 + 1 = 4 and 3 + 2 = 5.
    EXPECT_EQ(QGroup_MapOutput(g, 0xFFFD), 4);
    EXPECT_EQ(QGroup_MapOutput(g, 0xFFFE), 5);
    EXPECT_EQ(Label(g, 0xFFFD), Scale_GetNaLabel(Scale(s), nullptr));
    EXPECT_EQ(Label(g, 0xFFFE), "Other");
    for (int o = 1; o <= 3; ++o) {
        const char* box = Scale_GetBoxLabel(Scale(s), o, 0, nullptr);
        EXPECT_EQ(Label(g, o), box ? box : "");
        char want[3], got[3];
        Scale_GetPosLegend(Scale(s), o, want);
        QGroup_GetOutputCode(g, o, got);
        EXPECT_STREQ(got, want) << o;
    }
    // Unordered boxes carry no values.
    EXPECT_TRUE(QGroup_HasUnorderedItems(g));
    EXPECT_FALSE(QGroup_HasOutputValues(g));
    // The object pickers see the same facts.
    Rpt_InstallItemLookup();
    const ITEM_REF ref = ITEM_REF(ITEM_REF_QGROUP | n);
    EXPECT_EQ(Qst_GetRefScale(ref), s);
    EXPECT_TRUE(Rpt_ItemLookup().qgroupHasUnorderedItems(n));
    EXPECT_EQ(Rpt_ItemLookup().qgroupOutputCount(n), 5);
    Rpt_ResetItemLookup();
}

TEST_F(ScoreTest, ItemsMustShareTheirPositions) {
    // The three scales have five positions each. 0 to 4 still fails against 1 to 5, because
    // position 1 is "Rated 0" on one and "Rated 1" on the other.
    const int a = Rating(1, 5), b = Rating(0, 4), c = Rating(1, 5);
    const int qa = AddQ(a), qb = AddQ(b), qc = AddQ(c);
    // Different position labels.
    QGROUP* g = G(Add(MakeGroup("AB", {ITEM_REF(qa), ITEM_REF(qb)})));
    EXPECT_EQ(QGroup_GetValueKind(g), 'Q');
    // Equal ranges on two scales: usable, the first scale shared.
    g = G(Add(MakeGroup("AC", {ITEM_REF(qa), ITEM_REF(qc)})));
    EXPECT_EQ(QGroup_GetValueKind(g), 0);
    EXPECT_EQ(QGroup_GetScale(g), a);
    EXPECT_TRUE(QGroup_HasOutputValues(g));
    float lo = 0, hi = 0;
    EXPECT_EQ(QGroup_GetOutputRange(g, &lo, &hi), 1);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 5);
    EXPECT_EQ(Label(g, 2), "Rated 2");
    // Two checkbox scales alike in labels and legends: no shared scale.
    const int x = Boxes(4, false, false, 1), y = Boxes(4, false, false, 1);
    // The order is the same on both, so the outputs still have values though the scale number is
    // 0; a caller must not take that 0 to mean that the group is unusable.
    g = G(Add(MakeGroup("XY", {ITEM_REF(AddQ(x)), ITEM_REF(AddQ(y))})));
    EXPECT_EQ(QGroup_GetValueKind(g), 0);
    EXPECT_EQ(QGroup_GetScale(g), 0);
    EXPECT_EQ(QGroup_GetOutputCount(g), 4);
    EXPECT_TRUE(QGroup_HasOutputValues(g));
}

TEST_F(ScoreTest, RatingPositionLabels) {
    const int s = Rating(-3, 3);
    Scale(s)->flags |= kScHasNa;
    QGROUP_ITEM it;
    QGroupItem_Init(&it);
    it.item = ITEM_REF(AddQ(s));
    // Position p is rated rateMin + p - 1: from -3, position 1 is -3 and position 7 is 3. The
    // seven positions are followed by n/a at 8.
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(std::string(QGroupItem_GetPosLabel(&it, p)), "Rated " + std::to_string(p - 4));
    EXPECT_STREQ(QGroupItem_GetPosLabel(&it, 8), Scale_GetNaLabel(Scale(s), nullptr));
    EXPECT_EQ(QGroupItem_GetPosValue(&it, 7), 3);
}

TEST_F(ScoreTest, ValuesThatDifferDropTheValues) {
    // Order 1 against order 2: the labels agree, so the group stays usable with three outputs, but
    // no one value fits a box on both scales and the values go.
    const int a = Boxes(3, false, false, 1), b = Boxes(3, false, false, 2);
    QGROUP* g = G(Add(MakeGroup("Up and down", {ITEM_REF(AddQ(a)), ITEM_REF(AddQ(b))})));
    EXPECT_EQ(QGroup_GetValueKind(g), 0);
    EXPECT_EQ(QGroup_GetOutputCount(g), 3);
    EXPECT_TRUE(g->values == nullptr);
    EXPECT_FALSE(QGroup_HasOutputValues(g));
    EXPECT_TRUE(Tally_IsEmptyValue(QGroup_GetOutputValue(g, 1)));
}

TEST_F(ScoreTest, LoopsAndBrokenItemsGiveLetters) {
    const int q = AddQ(Rating(1, 5));
    const int a = Add(MakeGroup("A", {ITEM_REF(q)}));
    const int b = Add(MakeGroup("B", {ITEM_REF(ITEM_REF_QGROUP | a)}));
    // A uses B while B uses A.
    G(a)->items[0].item = ITEM_REF(ITEM_REF_QGROUP | b);
    // The loop is closed before the first refresh. Done later, it would need the refreshed bit
    // cleared, because a direct write to an item leaves the stored result standing.
    EXPECT_EQ(QGroup_GetValueKind(G(a)), 'R');
    EXPECT_EQ(QGroup_FindLoop(groups, a, nullptr, 0), b);
    // Two items that lead to one shared group count as a loop.
    const int d = Add(MakeGroup("D", {ITEM_REF(q)}));
    const int c1 = Add(MakeGroup("C1", {ITEM_REF(ITEM_REF_QGROUP | d)}));
    const int c2 = Add(MakeGroup("C2", {ITEM_REF(ITEM_REF_QGROUP | d)}));
    QGROUP* top =
        G(Add(MakeGroup("Top", {ITEM_REF(ITEM_REF_QGROUP | c1), ITEM_REF(ITEM_REF_QGROUP | c2)})));
    EXPECT_EQ(QGroup_GetValueKind(top), 'R');
    // A group with a letter spoils the groups that use it.
    const int empty = Add(MakeGroup("Empty", {}));
    EXPECT_EQ(QGroup_GetValueKind(G(empty)), 'S');
    EXPECT_EQ(QGroup_GetValueKind(G(Add(MakeGroup("Uses", {ITEM_REF(ITEM_REF_QGROUP | empty)})))),
              'Y');
    EXPECT_EQ(QGroup_GetValueKind(nullptr), 'Q');
    // A chain of groups deeper than reports nest them is refused.
    int chain = d;
    // The last group stands 40 levels above D and is refused. Groups are numbered in the order
    // they are added, so chain - 35 is the fifth of the run, five levels above D, and passes.
    for (int i = 0; i < 40; ++i)
        chain = Add(MakeGroup("Chain", {ITEM_REF(ITEM_REF_QGROUP | chain)}));
    EXPECT_EQ(QGroup_GetValueKind(G(chain)), 'Y');
    EXPECT_EQ(QGroup_GetValueKind(G(chain - 35)), 0);
    char legend[3];
    QGroup_GetItemLegend(G(d), 0, legend, nullptr);
    EXPECT_STREQ(legend, "na");
}

TEST_F(ScoreTest, LoopWalkStartsFromTheTrueNumber) {
    const int q = AddQ(Rating(1, 5));
    for (int i = 0; i < 1030; ++i)
        ASSERT_GT(Add(MakeGroup("g", {ITEM_REF(q)})), 0);
    // Group 1030 uses group 6 (1030 modulo 1024), which must not count.
    const int n = Add(MakeGroup("Far", {ITEM_REF(ITEM_REF_QGROUP | 6)}));
    EXPECT_EQ(QGroup_GetValueKind(G(n)), 0);
    G(6)->items[0].item = ITEM_REF(ITEM_REF_QGROUP | n);
    // Writing to the item directly tells no one, so the bit is cleared by hand; otherwise the 0
    // from before would be served again.
    G(n)->options &= ~QG_REFRESHED;
    EXPECT_EQ(QGroup_GetValueKind(G(n)), 'R');
}

TEST_F(ScoreTest, MissingReferenceByMode) {
    const int q = AddQ(Rating(1, 5));
    QGROUP* g = G(Add(MakeGroup("Gap", {ITEM_REF(q), ITEM_REF(0)})));
    auto ed = EditorOf(g);
    QGRP_ITEM_EDIT e{int32_t(ed.size()), ed.data(), 0};
    // Mode 1 works on the editor and lets the gap through, with a mark on the entry that has it.
    // Mode 0 below reads the record and answers 'S', and that answer is stored: the refreshed bit
    // is set after a failure too.
    EXPECT_EQ(QGroup_Refresh(g, &e, nullptr, 1), 0);
    EXPECT_TRUE(ed[1].item.flags & QGI_REFERS_NOTHING);
    g->options &= ~QG_REFRESHED;
    EXPECT_EQ(QGroup_Refresh(g, nullptr, nullptr, 0), 'S');
    EXPECT_TRUE(g->options & QG_REFRESHED);
    // The letter is served from the record until the next change.
    g->items[1].item = ITEM_REF(q);
    EXPECT_EQ(QGroup_GetValueKind(g), 'S');
    g->options &= ~QG_REFRESHED;
    EXPECT_EQ(QGroup_GetValueKind(g), 0);
    // Mode 3 returns 0 just as a good refresh does, so the reported error is what tells the two
    // apart.
    EXPECT_EQ(QGroup_Refresh(g, nullptr, nullptr, 3), 0);
    EXPECT_EQ(Errors(), 1);
    Clear();
    FreeEditor(ed);
}

TEST_F(ScoreTest, EmptyPointValueByMode) {
    const int q = AddQ(Rating(1, 3));
    QGROUP rec = MakeGroup("Points", {ITEM_REF(q)}, QG_KIND_POINTS);
    rec.items[0].points = Points({0, 1, 2, kEmpty});
    QGROUP* g = G(Add(rec));
    auto ed = EditorOf(g);
    QGRP_ITEM_EDIT e{int32_t(ed.size()), ed.data(), 0};
    QGRP_BIN_EDIT range{};
    EXPECT_EQ(QGroup_Refresh(g, &e, &range, 1), 0);
    // Mode 1 accepts the empty point; mode 2 on the same editor, and mode 0 on the record, give
    // 'O'.
    EXPECT_EQ(QGroup_Refresh(g, &e, &range, 2), 'O');
    EXPECT_EQ(QGroup_Refresh(g, nullptr, nullptr, 0), 'O');
    // The editor has its own points, so this changes the record alone. The next refresh passes no
    // editor and reads {0, 1, 2, 5}, hence a raw range of 0 to 5.
    g->items[0].points[3] = 5;
    g->options &= ~QG_REFRESHED;
    EXPECT_EQ(QGroup_Refresh(g, nullptr, &range, 0), 0);
    EXPECT_EQ(range.rawLow, 0);
    EXPECT_EQ(range.rawHigh, 5);
    FreeEditor(ed);
}

TEST_F(ScoreTest, WeightedSlopesAndOffsets) {
    const int s = Rating(1, 5);
    QGROUP rec = MakeGroup("Weights", {ITEM_REF(AddQ(s)), ITEM_REF(AddQ(s))}, QG_KIND_WEIGHTED);
    for (int i = 0; i < 2; ++i) {
        rec.items[i].weight = 1;
        rec.items[i].lowScore = 1;
        rec.items[i].highScore = 5;
    }
    QGROUP* g = G(Add(rec));
    EXPECT_EQ(QGroup_GetValueKind(g), 0);
    // With slope 25 and offset -25 a score of 1 becomes 25 * 1 - 25 = 0 and a score of 5 becomes
    // 25 * 5 - 25 = 100. The items' low and high scores of 1 and 5 already match the rating, so
    // their own slope is 1 and offset 0.
    EXPECT_FLOAT_EQ(g->slope, 25);
    EXPECT_FLOAT_EQ(g->offset, -25);
    EXPECT_FLOAT_EQ(g->items[0].slope, 1);
    EXPECT_FLOAT_EQ(g->items[0].offset, 0);
    EXPECT_FLOAT_EQ(g->totalWeight, 2);
    // Without weight there is nothing to score.
    g->items[0].weight = g->items[1].weight = 0;
    g->options &= ~QG_REFRESHED;
    EXPECT_EQ(QGroup_GetValueKind(g), 'P');
    g->items[0].weight = kEmpty;
    g->options &= ~QG_REFRESHED;
    EXPECT_EQ(QGroup_GetValueKind(g), 'P');
}

TEST_F(ScoreTest, ConvertedAndSpreadsheetGroups) {
    const int q = AddQ(Rating(1, 5));
    QGROUP rec = MakeGroup("Old", {ITEM_REF(q)});
    rec.options |= QG_CONVERTED;
    EXPECT_EQ(QGroup_GetValueKind(G(Add(rec))), 'M');
    EXPECT_EQ(QGroup_GetValueKind(G(Add(MakeGroup("Sheet", {ITEM_REF(q)}, QG_KIND_SHEET)))), 'I');
}

TEST_F(ScoreTest, OutputValuesOfBins) {
    const int q = AddQ(Rating(1, 5));
    QGROUP rec = MakeGroup("Binned", {ITEM_REF(q)}, QG_KIND_POINTS);
    rec.items[0].points = Points({0, 1, 2, 3, 4, 5});
    // The 2 from bit 3 up sets the order of the bins: the first of the three is worth 3 and the
    // last 1. The no-answer label is not counted, so four labels give three outputs.
    rec.options |= QG_BINS | (2u << 3);
    rec.labels = Texts({"No Answer", "Low", "Mid", "High"});
    const float edges[] = {10, 20};
    rec.binEdges = Blk<float>(edges, sizeof edges);
    QGROUP* g = G(Add(rec));
    EXPECT_EQ(QGroup_GetValueKind(g), 0);
    EXPECT_EQ(QGroup_GetOutputCount(g), 3);
    EXPECT_EQ(QGroup_GetOutputValue(g, 1), 3);
    EXPECT_EQ(QGroup_GetOutputValue(g, 3), 1);
    EXPECT_TRUE(QGroup_HasOutputValues(g));
    float lo, hi;
    EXPECT_EQ(QGroup_GetOutputRange(g, &lo, &hi), 1);
    EXPECT_EQ(hi, 3);
}

} // namespace
