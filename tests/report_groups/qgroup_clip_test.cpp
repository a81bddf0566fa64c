// The question group's clipboard item: its exact size, the three paste
// modes with the search from the copied number, what the items bring along,
// the object limit and malformed or too deeply nested items.
#include "groups_fixture.h"
#include "report/edit_kinds.h"
#include "report/rpt_mgr.h"
#include "questionnaire/qst_store.h"

namespace {

class QGroupClipTest : public GroupsClipTest {
protected:
    Bytes Copy(int n) {
        const int size = QGroup_SizeClip(groups, full, n);
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        QGroup_ToClip(groups, full, &p, n);
        EXPECT_EQ(p - b.data(), size) << "the size is what is written";
        b.resize(size_t(size));
        return b;
    }
    int Paste(const Bytes& b, int mode, size_t* used = nullptr, size_t len = size_t(-1)) {
        const uint8_t* p = b.data();
        const uint8_t* end = b.data() + (len < b.size() ? len : b.size());
        int r = QGroup_FromClip(groups, full, &p, end, 0, mode, &owner);
        if (used) *used = size_t(p - b.data());
        return r;
    }
    // Questions on one rating scale with texts "Q1".. ; the scale.
    int Questions(int n) {
        const int scale = AddScale(SC_RATING);
        for (int i = 1; i <= n; ++i) {
            const int q = AddQ(scale);
            Qst_SetText(Qst_Get(Qst_ProjectStore(), q), ("Q" + std::to_string(q)).c_str(), 0);
        }
        return scale;
    }
};

TEST_F(QGroupClipTest, ModesReuseCopyOrOnlyLook) {
    Questions(2);
    for (int n = 1; n <= 4; ++n)
        AddNamed("Other " + std::to_string(n), {1});
    ASSERT_EQ(AddNamed("Scores", {1, 2}), 5);
    const Bytes b = Copy(5);
    size_t used = 0;
    EXPECT_EQ(Paste(b, 1, &used), 5);
    EXPECT_EQ(used, b.size());
    EXPECT_EQ(groups->count, 5);
    EXPECT_EQ(Paste(b, 3), 5);
    EXPECT_EQ(Paste(b, 2), 6);
    EXPECT_EQ(Name(6), "Copy of Scores");
    EXPECT_EQ(Refs(6), (std::vector<int>{1, 2}));
    EXPECT_TRUE(G(6)->options & QG_REFRESHED); // refreshed once pasted

    // Nothing identical: mode 3 finds nothing, mode 1 adds it.
    G(5)->name[0] = 's';
    EXPECT_EQ(Paste(b, 3, &used), -1);
    EXPECT_EQ(used, b.size());
    EXPECT_EQ(groups->count, 6);
    EXPECT_EQ(Paste(b, 1), 7);
    EXPECT_EQ(Name(7), "Scores");
}

TEST_F(QGroupClipTest, TheSearchStartsAtTheCopiedNumberAndCoversTheList) {
    Questions(1);
    for (int n = 1; n <= 3; ++n)
        AddNamed("G" + std::to_string(n), {1});
    Bytes b = Copy(3);
    pbase::StoreI16(&b[4], 9); // copied as group 9 of a longer list
    EXPECT_EQ(Paste(b, 1), 3);
    pbase::StoreI16(&b[4], 1);
    EXPECT_EQ(Paste(b, 1), 3);
    EXPECT_EQ(groups->count, 3);
}

TEST_F(QGroupClipTest, ItemsBringTheirGroupsRescalesAndQuestions) {
    const int scale = Questions(2);
    const int a = AddNamed("Inner", {2});
    QGROUP outer = MakeGroup("Outer", {1, ITEM_REF(a | ITEM_REF_QGROUP)}, QG_KIND_POINTS);
    const float pts[] = {0, 5, 10};
    outer.items[0].points = Blk<float>(pts, sizeof pts);
    outer.items[0].label = Blk<char>("First", 6);
    outer.items[0].flags = QGI_OWN_LABEL;
    RESCALE r = Make(RESCALE_SRC_WRITTEN, 2, 2, "Yes or no");
    r.input = Texts({"no", "yes"});
    ASSERT_EQ(Insert(r), 1);
    outer.items[1].rescale = 1;
    const int o = Add(outer);
    const Bytes b = Copy(o);

    // A second copy reuses the inner group and the rescale.
    EXPECT_EQ(Paste(b, 2), 3);
    EXPECT_EQ(groups->count, 3);
    EXPECT_EQ(rescales->count, 1);
    EXPECT_EQ(Refs(3), (std::vector<int>{1, a | ITEM_REF_QGROUP}));
    EXPECT_EQ(Val(G(3)->items[1].rescale), 1);
    EXPECT_STREQ(G(3)->items[0].label, "First");
    ASSERT_TRUE(G(3)->items[0].points != nullptr);
    EXPECT_EQ(std::memcmp(G(3)->items[0].points, pts, sizeof pts), 0);

    // Once the inner group and the question changed, the inner group comes
    // in again and the item of a question the project lacks names none.
    G(a)->name[0] = 'i';
    Qst_SetText(Qst_Get(Qst_ProjectStore(), 1), "Changed", 0);
    EXPECT_EQ(Paste(b, 1), 5);
    ASSERT_EQ(groups->count, 5);
    EXPECT_EQ(Name(4), "Inner");
    EXPECT_EQ(Refs(5), (std::vector<int>{0, 4 | ITEM_REF_QGROUP}));
    EXPECT_EQ(Qst_Count(Qst_ProjectStore()), 2); // a question is only looked for

    // Nor does a question's scale come in when the project lacks it: both
    // questions are missing now, and with them the inner group.
    const int scales = Scales()->count;
    Scale(scale)->rateMax = 9;
    EXPECT_EQ(Paste(b, 2), 7);
    EXPECT_EQ(Refs(6), (std::vector<int>{0}));
    EXPECT_EQ(Name(7), "Outer");
    EXPECT_EQ(Refs(7), (std::vector<int>{0, 6 | ITEM_REF_QGROUP}));
    EXPECT_EQ(Scales()->count, scales);
}

TEST_F(QGroupClipTest, GroupsThatUseEachOtherTravelOnce) {
    Questions(1);
    const int a = AddNamed("A", {1});
    const int b = AddNamed("B", {ITEM_REF(a | ITEM_REF_QGROUP)});
    G(a)->items[0].item = ITEM_REF(b | ITEM_REF_QGROUP);
    const Bytes clip = Copy(a);
    // A carries B, whose item back to A is the item of no group.
    EXPECT_EQ(Paste(clip, 2), 4);
    EXPECT_EQ(Name(3), "B");
    EXPECT_EQ(Refs(3), (std::vector<int>{0}));
    EXPECT_EQ(Refs(4), (std::vector<int>{3 | ITEM_REF_QGROUP}));
}

TEST_F(QGroupClipTest, EmptyAndUncopyableGroups) {
    AddNamed("Empty", {});
    const Bytes b = Copy(1);
    EXPECT_EQ(b.size(), 74u);
    size_t used = 0;
    EXPECT_EQ(Paste(b, 2, &used), 0);
    EXPECT_EQ(used, 74u);
    EXPECT_EQ(groups->count, 1);
    EXPECT_EQ(Copy(5).size(), 74u); // no such group: zeros

    AddNamed("Reserved", {0});
    G(2)->reserved = 1;
    Bytes out(200);
    uint8_t* p = out.data();
    QGroup_ToClip(groups, full, &p, 2);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    G(2)->reserved = 0;
    const uint8_t* c = b.data();
    EXPECT_EQ(QGroup_FromClip(groups, full, &c, c + b.size(), 0, 4, &owner), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(QGroup_FromClip(groups, full + 1, &c, c + b.size(), 0, 1, &owner), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(QGroupClipTest, AFullListShowsTheLimitAndAddsNothing) {
    Questions(1);
    AddNamed("New", {1});
    const Bytes b = Copy(1);
    while (groups->count < kQGroupMax)
        AddNamed("g", {});
    pui::testing::Script script;
    script.Press(5001, pui::kIdOk);
    EXPECT_EQ(Paste(b, 2), -1);
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(groups->count, kQGroupMax);
}

TEST_F(QGroupClipTest, MalformedItemsAreRefusedAndChangeNothing) {
    Questions(2);
    const int a = AddNamed("Inner", {2});
    QGROUP outer = MakeGroup("Outer", {1, ITEM_REF(a | ITEM_REF_QGROUP)}, QG_KIND_WEIGHTED);
    RESCALE r = Make(RESCALE_SRC_WRITTEN, 2, 2, "Yes or no");
    r.input = Texts({"no", "yes"});
    Insert(r);
    outer.items[0].rescale = 1;
    Add(outer);
    const Bytes b = Copy(2);
    // Nothing would be reused: a paste would add the inner group and the
    // rescale.
    G(1)->name[0] = 'i';
    Rescale_Get(rescales, 1)->name[0] = 'y';
    for (size_t len = 0; len < b.size(); ++len) {
        size_t used = 99;
        EXPECT_EQ(Paste(b, 1, &used, len), -2) << len;
        EXPECT_EQ(used, 0u) << len;
        ASSERT_EQ(Errors(), 0) << len;
    }
    EXPECT_EQ(groups->count, 2);
    EXPECT_EQ(rescales->count, 1);
    EXPECT_EQ(Paste(b, 1), 4);
    EXPECT_EQ(rescales->count, 2);
}

// Groups nested depth deep, each holding the next as its one item.
Bytes Nested(int depth) {
    Bytes b;
    for (int d = 0; d < depth; ++d) {
        Bytes item(6 + kQGroupRcdSize, 0);
        pbase::StoreU32(&item[0], kClipTagQGroup);
        pbase::StoreU32(&item[6 + 4], QG_KIND_SCALES);
        pbase::StoreI16(&item[6 + 26], 1);
        item.push_back(0); // the name
        Bytes rec(kQGroupItemSize, 0);
        pbase::StoreU16(&rec[8], 0x2001);
        item.insert(item.end(), rec.begin(), rec.end());
        b.insert(b.end(), item.begin(), item.end());
    }
    Bytes last(6 + kQGroupRcdSize, 0);
    pbase::StoreU32(&last[0], kClipTagQGroup);
    b.insert(b.end(), last.begin(), last.end());
    // Every level's label, innermost first.
    b.insert(b.end(), size_t(depth), 0);
    return b;
}

TEST_F(QGroupClipTest, NestingPastTheGroupLimitIsRefused) {
    size_t used = 0;
    const Bytes fits = Nested(kQGroupMax - 1);
    EXPECT_EQ(Paste(fits, 3, &used), -1);
    EXPECT_EQ(used, fits.size());
    EXPECT_EQ(Paste(Nested(kQGroupMax), 1, &used), -2);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(groups->count, 0);
    EXPECT_EQ(Errors(), 0);
}

// The edit operations of the object tree reach the groups through their
// registration.
TEST_F(QGroupClipTest, TheEditOperationsCopyPasteMoveAndDeleteGroups) {
    Rpt_InstallEditKinds();
    const EDIT_KIND_OPS* ops = Edit_KindOps(OBJ_QGROUP);
    ASSERT_NE(ops, nullptr);
    Questions(1);
    AddNamed("A", {1});
    AddNamed("B", {1});
    G(2)->grid = 3; // an automatic group of grid 3
    EXPECT_EQ(ops->count(), 2);
    EXPECT_EQ(ops->deleteRefusal(1), 0u);
    EXPECT_EQ(ops->deleteRefusal(2), 512u);
    Bytes b(size_t(ops->clipSize(1)));
    uint8_t* w = b.data();
    ops->toClip(&w, 1);
    EXPECT_EQ(w, b.data() + b.size());
    const uint8_t* r = b.data();
    char msg[80] = "";
    EXPECT_EQ(ops->fromClip(&r, r + b.size(), 1, msg, &owner), 1);
    EXPECT_EQ(Name(1), "Copy of A");
    ops->move(0, 1);
    EXPECT_EQ(Name(3), "Copy of A");
    ops->remove(3);
    EXPECT_EQ(groups->count, 2);
    Bytes none(3, 0);
    r = none.data();
    EXPECT_EQ(ops->fromClip(&r, r + none.size(), 1, msg, &owner), -2);
    EXPECT_EQ(Errors(), 0);
    Edit_ResetKinds();
}

} // namespace
