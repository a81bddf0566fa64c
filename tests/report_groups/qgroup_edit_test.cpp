// The question group sheet's edit state: beginning and committing edits,
// the offered list with its loop marks, the item editor, the bin editor
// and the run of the sheet through its registered function.
#include <string>

#include "app/docwnd.h"
#include "groups_fixture.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "platform/ui/testing/script.h"
#include "report/anslist.h"
#include "report/qgroup_edit.h"

namespace {

class EditTest : public GroupsClipTest {
protected:
    void TearDown() override {
        QGroup_SetSheet(nullptr);
        GroupsClipTest::TearDown();
    }
    // Begins an edit of group n in a mode; the state lives in the members.
    void Begin(int mode, int n) {
        ed = mode;
        ASSERT_EQ(QGroup_EditBegin(groups, &set, &items, &offer, &bins, &ed, n), 0);
    }
    int Commit() { return QGroup_EditCommit(groups, &set, &items, &offer, &bins); }
    void End() { QGroup_EditEnd(groups, &set, &items, &offer, &bins); }
    // Bin editor entries with edges (the first bin has none).
    std::vector<std::string> BinLabels() {
        std::vector<std::string> v;
        for (int i = 0; i < bins.count; ++i)
            v.push_back(bins.entries[i].label);
        return v;
    }

    RPT_EDIT_SET* set = nullptr;
    QGRP_ITEM_EDIT items{};
    QGRP_OFFER_LIST offer{};
    QGRP_BIN_EDIT bins{};
    int ed = 0;
};

TEST_F(EditTest, CopyCommitsANewGroupWithoutGridNumber) {
    AddQ(AddScale(SC_RATING));
    for (int i = 1; i <= 6; ++i)
        AddNamed("Group " + std::to_string(i), {1});
    G(4)->grid = 0;
    Begin(5, 4);
    EXPECT_EQ(ed, 5);
    EXPECT_EQ(QGroup_EditWork(set)->itemCount, 0); // the items are in the editor
    EXPECT_EQ(items.count, 1);
    EXPECT_EQ(Commit(), 7);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Name(7), "Copy of Group 4");
    EXPECT_EQ(G(7)->grid, 0);
    EXPECT_EQ(Refs(7), std::vector<int>{1});
    EXPECT_TRUE(G(7)->options & QG_REFRESHED);
    // Editing a number beyond the list makes a new group.
    Begin(2, 40);
    EXPECT_EQ(ed, 1);
    EXPECT_EQ(items.count, 0);
    End();
    EXPECT_EQ(Errors(), 0);
}

TEST_F(EditTest, OfferedListMarksLoopsAndKeepsPositions) {
    const int s = AddScale(SC_RATING);
    for (int q = 0; q < 4; ++q)
        AddQ(q == 2 ? AddScale(SC_CHECKBOX) : s);
    AddNamed("One", {1});
    AddNamed("Two", {2});
    const int three = AddNamed("Three", {1, 2, 3, 4});
    const int user = Add(MakeGroup("Uses three", {ITEM_REF(ITEM_REF_QGROUP | three)}));
    Begin(2, three);
    ASSERT_EQ(offer.count, 4 + 4);
    // Questions by scale, then the groups.
    EXPECT_EQ(offer.order[0], 0);
    EXPECT_EQ(offer.order[2], 3);
    EXPECT_EQ(offer.order[3], 2);
    for (int g = 1; g <= 4; ++g) {
        const bool loops = g == three || g == user;
        EXPECT_EQ(offer.entries[4 + g - 1].flags & kQGrpOfferLoops, loops ? 1 : 0) << g;
    }
    EXPECT_STREQ(offer.entries[4].label, "G1: One");
    pui::testing::Script script;
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(QGroup_EditAddItem(&items, 4 + user - 1, &offer, nullptr), 0);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].caption, "Groups");
    EXPECT_NE(script.Shown()[0].text.find("Cannot use G4: Uses three in this group"),
              std::string::npos);
    EXPECT_EQ(items.count, 4);
    // Removing item 2 of 4.
    EXPECT_EQ(QGroup_EditRemoveItem(&items, 2, &offer), 0);
    EXPECT_EQ(offer.entries[1].position, 0);
    EXPECT_EQ(offer.entries[2].position, 2);
    EXPECT_EQ(offer.entries[3].position, 3);
    EXPECT_EQ(QGroup_EditAddItem(&items, 4, &offer, nullptr), 4);
    EXPECT_EQ(offer.entries[4].position, 4);
    End();
    // A new group marks nothing.
    Begin(1, 0);
    for (int i = 0; i < offer.count; ++i)
        EXPECT_EQ(offer.entries[i].flags, 0) << i;
    End();
}

TEST_F(EditTest, ItemsTheOfferedListLacksAreDropped) {
    AddQ(AddScale(SC_RATING));
    const int n = Add(MakeGroup("Stale", {1, 9}));
    Begin(2, n);
    EXPECT_EQ(items.count, 1);
    End();
}

TEST_F(EditTest, BinEditorLabels) {
    AddQ(AddScale(SC_RATING));
    const int n = Add(MakeGroup("Points", {1}, QG_KIND_POINTS));
    Begin(2, n);
    ASSERT_EQ(bins.count, 1);
    EXPECT_EQ(BinLabels(), std::vector<std::string>{"No Answer"});
    EXPECT_EQ(QGroup_BinAdd(&bins, 20), 0);
    EXPECT_EQ(QGroup_BinAdd(&bins, 10), 1);
    EXPECT_EQ(BinLabels(), (std::vector<std::string>{"Below 10", "From 10 to Below 20",
                                                     "At or Above 20", "No Answer"}));
    EXPECT_EQ(QGroup_BinAdd(&bins, 20), 2);
    EXPECT_EQ(bins.count, 4);
    EXPECT_EQ(QGroup_BinAdd(&bins, Tally_EmptyValue()), -1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // A typed label stays while the edges change.
    std::snprintf(bins.entries[2].label, sizeof bins.entries[2].label, "Plenty");
    bins.entries[2].flags |= kQGrpBinTyped;
    EXPECT_EQ(QGroup_BinDelete(&bins, 1), 0);
    EXPECT_EQ(BinLabels(), (std::vector<std::string>{"Below 20", "Plenty", "No Answer"}));
    EXPECT_EQ(QGroup_BinAdd(&bins, 5), 1);
    EXPECT_EQ(BinLabels(),
              (std::vector<std::string>{"Below 5", "From 5 to Below 20", "Plenty", "No Answer"}));
    // Stored and opened again: the typed mark is back on that label only.
    QGroup_EditWork(set)->options |= QG_BINS;
    EXPECT_EQ(Commit(), n);
    EXPECT_EQ(PACKEDSTR::Count(G(n)->labels), 4);
    Begin(2, n);
    ASSERT_EQ(bins.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bins.entries[i].flags & kQGrpBinTyped, i == 2 ? 1 : 0) << i;
    // Deleting a bin of a single edge leaves none.
    EXPECT_EQ(QGroup_BinDelete(&bins, 1), 0);
    EXPECT_EQ(QGroup_BinDelete(&bins, 1), 0);
    EXPECT_EQ(BinLabels(), std::vector<std::string>{"No Answer"});
    End();
}

TEST_F(EditTest, PointValuesStayOnlyWithPointScores) {
    AddQ(AddScale(SC_RATING));
    const float pts[] = {0, 1, 2, 3, 4, 5};
    for (int kind : {QG_KIND_POINTS, QG_KIND_WEIGHTED}) {
        QGROUP rec = MakeGroup("P", {1}, QG_KIND_POINTS);
        rec.items[0].points = Blk<float>(pts, sizeof pts);
        const int n = Add(rec);
        Begin(2, n);
        QGroup_EditWork(set)->options = (QGroup_EditWork(set)->options & ~QG_KIND) | uint32_t(kind);
        EXPECT_EQ(Commit(), n);
        EXPECT_EQ(G(n)->items[0].points != nullptr, kind == QG_KIND_POINTS) << kind;
    }
}

TEST_F(EditTest, RunSheetReturnsTheSavedGroup) {
    AddQ(AddScale(SC_RATING));
    AddNamed("First", {1});
    // The update bracket formats no documents here.
    App_DocList()->state |= DOCLIST_STATE_NO_FORMAT;
    // No sheet installed: nothing runs, and the missing sheet reports.
    EXPECT_EQ(QGroup_RunSheet(nullptr, "Group", 1, 0), 0);
    EXPECT_EQ(TopErr(), MVERR_NO_OPERATION);
    Clear();
    static int runs;
    runs = 0;
    QGroup_SetSheet([](QGROUP_SHEET_CTX* c) {
        ++runs;
        EXPECT_EQ(QGroup_EditAddItem(&c->items, 0, &c->offer, nullptr), 1);
        QGroup_EditWork(c->set)->options |= QG_KIND_SCALES;
        return int(QGroup_SheetAccept(c) > 0 ? pui::kIdOk : pui::kIdCancel);
    });
    EXPECT_EQ(QGroup_RunSheet(nullptr, "Group", 1, 0), 2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Refs(2), std::vector<int>{1});
    // A cancelled sheet saves nothing.
    QGroup_SetSheet([](QGROUP_SHEET_CTX*) { return int(pui::kIdCancel); });
    EXPECT_EQ(QGroup_RunSheet(nullptr, "Group", 2, 1), 0);
    // A full list shows the limit in modes 1 and 5 and runs in mode 2.
    while (groups->count < kQGroupMax)
        AddNamed("g", {});
    QGroup_SetSheet([](QGROUP_SHEET_CTX*) {
        ++runs;
        return int(pui::kIdCancel);
    });
    runs = 0;
    {
        pui::testing::Script script;
        script.Press(5001, pui::kIdOk);
        EXPECT_EQ(QGroup_RunSheet(&owner, "Group", 1, 0), 0);
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(QGroup_RunSheet(nullptr, "Group", 2, 1), 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(groups->count, kQGroupMax);
}

} // namespace
