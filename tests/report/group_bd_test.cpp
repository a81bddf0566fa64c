// Question group breakdowns of compare-groups figures: the checks of begin,
// the component labels and the statistics of each compared group.
#include <cstring>
#include <string>

#include "report/group_bd.h"
#include "report/qgroup.h"
#include "tally_fixture.h"

namespace {

// A test fills cmp through Group and Compare, begins a breakdown, and then steps bd through the
// components until -1. Each step replaces the label, statistics and counts held in bd.
class GroupBdTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        // Q1 ratings 1, 2, 5 and n/a; Q6 boxes 1, 1, 3.
        std::vector<TallyForm> forms(4);
        const int ratings[] = {1, 2, 5, 253}, boxes[] = {1, 1, 3, 0};
        for (size_t k = 0; k < forms.size(); ++k) {
            forms[k].rating = ratings[k];
            forms[k].wbox = boxes[k];
        }
        LoadForms(forms);
        // Zeroing leaves no groups and no form selects, so a test sets just the fields it is
        // about.
        std::memset(static_cast<void*>(&cmp), 0, sizeof cmp);
        cmp.stat.stats = TS_MEAN;
    }
    // A group over Q1 n times, items labelled from labels with legends
    // "Xk".
    int Group(const std::vector<const char*>& labels, ITEM_REF q = 1) {
        // Every component refers to the same question, so within a group the components differ by
        // label and legend alone.
        const int n = AddItemGroup(QG_KIND_SCALES, std::vector<ITEM_REF>(labels.size(), q));
        QGROUP* g = QGroup_Get(QGroup_ProjectList(), n);
        g->options |= QG_TYPED_LEGENDS;
        for (size_t k = 0; k < labels.size(); ++k) {
            QGROUP_ITEM& it = g->items[k];
            it.flags |= QGI_OWN_LABEL;
            it.label = projutil::DupStr(&mu, labels[k]);
            // Legends depend on position, not on the label: two groups with different labels still
            // agree on X1, X2 and so on.
            it.legend[0] = 'X';
            it.legend[1] = char('1' + k);
        }
        return n;
    }
    void Compare(const std::vector<int>& groups, int mode = 0) {
        // The mode occupies the low bits and the number of groups starts at bit 9: two groups in
        // mode 0 give 0x400.
        cmp.flags = uint32_t(mode) | (uint32_t(groups.size()) << 9);
        for (size_t k = 0; k < groups.size(); ++k)
            cmp.groups[k] = int16_t(groups[k]);
    }
    int Begin(int legends) {
        return Tally_BeginGroupBreakdown(&bd, &cmp, nullptr, 0, legends, nullptr, nullptr);
    }
    FIG_CMPGRP cmp;
    GROUP_BREAKDOWN bd;
};

} // namespace

TEST_F(GroupBdTest, TwoGroupsStepComponentByComponent) {
    const int a = Group({"Taste", "Price"});
    const int b = Group({"Flavour", "Cost"});
    Compare({a, b});
    cmp.formSels[1] = 0;
    VARARRAY1* list = nullptr;
    ASSERT_EQ(Tally_BeginGroupBreakdown(&bd, &cmp, &list, 0, 1, nullptr, nullptr), 0);
    ASSERT_NE(list, nullptr);
    // The list holds one legend per component and is indexed from 0, so entry 1 is X2.
    EXPECT_EQ(list->nCount, 2);
    EXPECT_STREQ(static_cast<char*>(VARARRAY1::GetValPtr(list, 1)), "X2");
    // The labels differ between the two groups, so both are shown, joined by "vs".
    EXPECT_TRUE(bd.flags & GBD_TWO_LABELS);
    EXPECT_STREQ(bd.statLabel, "Mean");
    ASSERT_EQ(Tally_NextGroupComponent(&bd), 0);
    EXPECT_STREQ(bd.label, "Taste vs Flavour");
    // Mean of ratings 1, 2 and 5 over the 4 forms.
    EXPECT_DOUBLE_EQ(bd.stats[0], 8.0 / 3);
    EXPECT_DOUBLE_EQ(bd.stats[1], 8.0 / 3);
    // The n/a form is counted here but has no rating to add to the mean, which is why 8 is divided
    // by 3 and not by 4.
    EXPECT_DOUBLE_EQ(bd.counts[0], 4);
    ASSERT_EQ(Tally_NextGroupComponent(&bd), 0);
    EXPECT_STREQ(bd.label, "Price vs Cost");
    // Stepping past the last component gives -1 and leaves the previous label in place.
    EXPECT_EQ(Tally_NextGroupComponent(&bd), -1);
    EXPECT_STREQ(bd.label, "Price vs Cost");
    EXPECT_EQ(Tally_EndGroupBreakdown(), 0);
    // The legend list belongs to the caller and outlives the end of the breakdown.
    projutil::FreeBlk(&mu, list);
    // Without legends the labels themselves must agree.
    EXPECT_EQ(Begin(0), 88);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(GroupBdTest, BeginRefusesWhatCannotBeBrokenDown) {
    const int a = Group({"Taste", "Price"});
    const int same = Group({"Taste", "Price"});
    const int other = Group({"Flavour", "Cost"});
    const int longer = Group({"Taste", "Price", "Speed"});
    // Differing labels are accepted for two groups, as the test above shows, but with three each
    // must match the first. Groups of unequal length are refused with 57.
    struct Case {
        std::vector<int> groups;
        int want;
    } cases[] = {
        {{0}, TP_EMPTY},
        {{a, same}, 0},
        {{a, other, same}, 88}, // the second differs, the third agrees
        {{a, same, other}, 88},
        {{a, longer}, 57},
        {{a, a, a, a, a, a, a, a}, 0},
        {{a, a, a, a, a, a, a, a, a}, TP_GROUP_ITEM}, // more than eight
    };
    for (const Case& k : cases) {
        Compare(k.groups);
        EXPECT_EQ(Begin(1), k.want) << k.groups.size();
        // The breakdown is ended even when begin refused, so that no case starts from the state of
        // the one before.
        Tally_EndGroupBreakdown();
    }
    // A statistic the first item cannot have.
    const int text = Group({"One", "Two"}, 3);
    Compare({text});
    cmp.stat.stats = TS_MEDIAN;
    EXPECT_EQ(Begin(1), 41);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(GroupBdTest, StatisticLabelsAndLegendPrefix) {
    const int a = Group({"Taste", "Price"});
    Compare({a, a}, 1);
    cmp.formSels[0] = 0;
    cmp.formSels[1] = 0;
    // The box counts share one byte: the low four bits are for the top and the high four for the
    // bottom. So 0x13 reads "Top 3 Boxes", 0x21 reads "Bottom 2 Boxes", and a count of one drops
    // the number.
    struct Case {
        uint32_t stat;
        uint8_t boxes;
        const char* label;
    } cases[] = {{TS_TOP_BOX, 0x11, "Top Box"},
                 {TS_TOP_BOX, 0x13, "Top 3 Boxes"},
                 {TS_BOTTOM_BOX, 0x21, "Bottom 2 Boxes"},
                 {TS_MEDIAN, 0x11, "Median"}};
    for (const Case& k : cases) {
        cmp.stat.stats = k.stat;
        cmp.stat.boxes = k.boxes;
        // The fourth argument asks for the legend in front of the label, giving "X1 - Taste";
        // Begin passes 0 there.
        ASSERT_EQ(Tally_BeginGroupBreakdown(&bd, &cmp, nullptr, 1, 0, nullptr, nullptr), 0);
        EXPECT_STREQ(bd.statLabel, k.label);
        ASSERT_EQ(Tally_NextGroupComponent(&bd), 0);
        EXPECT_STREQ(bd.label, "X1 - Taste");
    }
    // Top box: 1 of the 4 answered forms (n/a counts as answered) rated 5.
    cmp.stat.stats = TS_TOP_BOX;
    cmp.stat.boxes = 0x11;
    ASSERT_EQ(Begin(0), 0);
    ASSERT_EQ(Tally_NextGroupComponent(&bd), 0);
    EXPECT_DOUBLE_EQ(bd.stats[0], 25);
    EXPECT_EQ(Tally_GroupEntryReversed(&bd, 0), 0);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(GroupBdTest, OneGroupUnderTwoFormSelects) {
    // Slot 1 weighs the forms by Q6's boxes (2, 0.5, 1; no answer 0).
    const int a = Group({"Taste", "Price"});
    // A group number of 0 in the second slot reuses the first slot's group, so the two columns
    // differ by form select alone and the label is not doubled.
    Compare({a, 0}, 1);
    cmp.formSels[0] = 0;
    cmp.formSels[1] = int16_t(AddSel(nullptr, Weights(2, 0.5f, 1)));
    ASSERT_EQ(Begin(0), 0);
    ASSERT_EQ(Tally_NextGroupComponent(&bd), 0);
    EXPECT_DOUBLE_EQ(bd.counts[0], 4);
    // The boxes 1, 1, 3 and none weigh the forms 2, 2, 1 and 0, which adds up to 5.
    EXPECT_DOUBLE_EQ(bd.counts[1], 5);
    EXPECT_DOUBLE_EQ(bd.stats[0], 8.0 / 3);
    // The weighted ratings are 2 * 1 + 2 * 2 + 1 * 5 = 11, divided by the weight of 5.
    EXPECT_DOUBLE_EQ(bd.stats[1], 11.0 / 5);
    EXPECT_STREQ(bd.label, "Taste");
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}
