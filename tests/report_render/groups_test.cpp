// Group sets and figure items: comparison, labels, renumbering, references,
// fractional counts, the stored forms of both layouts and the clipboard
// forms carried into a second project.
#include <array>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../report_groups/groups_fixture.h"
#include "../tiles/txsty_fixture.h"
#include "answers/formsel.h"
#include "report/fig_items.h"
#include "rr_fixture.h"

namespace {

// Builds figure group sets and figure items in a live project, then compares, labels, renumbers,
// stores and pastes them. Set makes a set in memory. Store and Load pass one through an in-memory
// stream, while Clip and Paste use a plain byte buffer. Sets from Set, Load and Paste are
// collected in one vector, which TearDown empties through Fig_FreeGroups before the base fixture
// goes down. A paste test makes its bytes first and calls SecondProject afterwards, so references
// have to be resolved again in a project that lacks the originals.
class GroupSetTest : public GroupsOf<RenderReportTest> {
protected:
    void TearDown() override {
        for (FIG_GROUPS*& g : sets)
            Fig_FreeGroups(&g);
        GroupsOf<RenderReportTest>::TearDown();
    }
    // A set of a mode with entries (group, rescale, form select).
    FIG_GROUPS* Set(int mode, std::vector<std::array<int16_t, 3>> entries,
                    std::vector<const char*> labels = {}) {
        FIG_GROUPS* g = nullptr;
        Fig_NewStubs(&g);
        sets.push_back(g);
        // The mode sits in the lowest bits and the entry count starts at bit 9, so two entries
        // give 2 << 9 = 0x400. The arrays hold 16 entries and nothing here checks that, so callers
        // must stay within it.
        g->flags = (g->flags & ~(FIGGRP_MODE | FIGGRP_COUNT)) | uint32_t(mode) |
                   (uint32_t(entries.size()) << 9);
        for (size_t e = 0; e < entries.size(); ++e) {
            g->groups[e] = entries[e][0];
            g->rescales[e] = entries[e][1];
            g->formSels[e] = entries[e][2];
        }
        // Without labels the field stays as Fig_NewStubs left it, which is a different case from a
        // list of blank labels such as {"", ""}.
        if (!labels.empty()) g->labels = Texts(labels);
        g->stat.stats = 0x20;
        return g;
    }
    int AddSelect(const char* name, bool weighted = false) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = Blk<char>(name, std::strlen(name) + 1);
        // Seven bytes are the six characters and the terminating zero.
        s.rule = Blk<char>("Q1 = 1", 7);
        // The four bytes are zeros, so it is the presence of the block that makes the select count
        // as weighted in the fractional count test.
        if (weighted) s.weights = Blk<uint8_t>("\0\0\0\0", 4);
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    std::string Label(const FIG_GROUPS* g, int entry, int* automatic = nullptr) {
        // The "?" shows whether Fig_GetGroupLabel wrote anything: it is still there after a call
        // for an entry beyond the count.
        char buf[kFigGroupLabelMax + 1] = "?";
        const int r = Fig_GetGroupLabel(g, entry, buf);
        // The result is 1 for an automatic label and 0 for the set's own label, but also 0 when
        // there is no such entry.
        if (automatic) *automatic = r;
        return buf;
    }
    Bytes Store(const FIG_GROUPS* g) {
        MemIO io(5001);
        uint32_t cs = 0;
        EXPECT_EQ(Fig_WriteGroups(g, &io, &cs), 0);
        return io.out;
    }
    int Load(const Bytes& b, FIG_GROUPS** out, int rev = 5001) {
        MemIO io(rev, b);
        uint32_t cs = 0;
        const int rc = Fig_ReadGroups(&io, out, &cs);
        // Whatever comes back is registered before the result is looked at, so a set handed out
        // along with a failure would still be freed.
        if (*out) sets.push_back(*out);
        // A good read must use up the whole stream; otherwise a block left unread would go
        // unnoticed. After a refusal the position does not matter.
        if (!rc) EXPECT_TRUE(io.AtEnd());
        return rc;
    }
    Bytes Clip(const FIG_GROUPS* g) {
        const int size = Fig_SizeClipGroups(g);
        // Eight spare bytes lie behind the announced size, so a writer that runs slightly over
        // stays inside the buffer and is caught by the pointer check below. They are cut off
        // before the bytes are returned.
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        Fig_GroupsToClip(g, &p);
        EXPECT_EQ(p - b.data(), size) << "the size is what is written";
        b.resize(size_t(size));
        return b;
    }
    int Paste(const Bytes& b, FIG_GROUPS** out, size_t* used = nullptr) {
        const uint8_t* p = b.data();
        // The first member is the end of the readable bytes. Tests shorten the buffer to see that
        // the paste stops there.
        const FIG_PASTE_CTX ctx{b.data() + b.size(), nullptr, &owner};
        const int rc = Fig_GroupsFromClip(&p, out, &ctx);
        if (*out) sets.push_back(*out);
        if (used) *used = size_t(p - b.data());
        return rc;
    }
    // The project made anew (a second project for the pastes).
    void SecondProject() {
        Proj_Close(Proj_Get(), 1);
        Proj_Init(Proj_Get(), &Util());
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        // The fixture's list pointers belong to the project just closed, so they must be fetched
        // again before anything is added or counted.
        groups = QGroup_ProjectList();
        rescales = Rescale_ProjectList();
        LANG_TABLE* t = Lang_ProjectTable();
        // The language map for pasted text is set by hand to one entry, 0 to 0. This has to follow
        // the reset, since it goes into the new project's table.
        t->pastedCount = 1;
        t->pasteMap[0] = 0;
    }
    std::vector<FIG_GROUPS*> sets;
};

TEST_F(GroupSetTest, ComparisonLooksAtWhatTheModeUses) {
    // Each row builds two sets of the same mode from entries of {group, rescale, form select} and
    // expects 1 for equal or 0 for different. Entries are counted from 1 in the descriptions: in
    // the third row entry 2's group changes from 2 to 3, yet the sets are equal because mode 1
    // takes the group from entry 1.
    struct {
        const char* what;
        int mode;
        std::vector<std::array<int16_t, 3>> a, b;
        std::vector<const char*> la, lb;
        int equal;
    } cases[] = {
        {"mode 0 ignores labels",
         0,
         {{1, 0, 0}, {2, 0, 0}},
         {{1, 0, 0}, {2, 0, 0}},
         {"A"},
         {"B"},
         1},
        {"mode 2 does not", 2, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {"A"}, {"B"}, 0},
        {"mode 1 ignores entry 2's group",
         1,
         {{1, 0, 1}, {2, 0, 2}},
         {{1, 0, 1}, {3, 0, 2}},
         {},
         {},
         1},
        {"mode 1 compares form selects",
         1,
         {{1, 0, 1}, {2, 0, 2}},
         {{1, 0, 1}, {2, 0, 3}},
         {},
         {},
         0},
        {"mode 0 ignores entry 2's form select",
         0,
         {{1, 0, 1}, {2, 0, 2}},
         {{1, 0, 1}, {2, 0, 3}},
         {},
         {},
         1},
        {"mode 0 compares rescales", 0, {{1, 0, 0}, {2, 1, 0}}, {{1, 0, 0}, {2, 2, 0}}, {}, {}, 0},
        {"entry 1 always counts", 1, {{1, 0, 0}, {2, 0, 0}}, {{4, 0, 0}, {2, 0, 0}}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fig_CompareGroups(Set(c.mode, c.a, c.la), Set(c.mode, c.b, c.lb)), c.equal)
            << c.what;
    }
    FIG_GROUPS* a = Set(0, {{1, 0, 0}, {2, 0, 0}});
    // Two absent sets are equal, but an absent set differs from a present one.
    EXPECT_EQ(Fig_CompareGroups(nullptr, nullptr), 1);
    EXPECT_EQ(Fig_CompareGroups(a, nullptr), 0);
    // Quadrants count only for the scatterplot.
    FIG_GROUPS* b = Set(0, {{1, 0, 0}, {2, 0, 0}});
    // Fig_NewStubs turns the quadrants on, so clearing them in one set makes the single difference
    // between the two.
    b->flags &= ~FIGGRP_QUADRANTS;
    EXPECT_EQ(Fig_CompareGroups(a, b), 1);
    // The chart field starts at bit 2. Both sets get the same value, so the result can change from
    // 1 to 0 only because the quadrant bit now counts.
    a->flags |= 1u << 2;
    b->flags |= 1u << 2;
    EXPECT_EQ(Fig_CompareGroups(a, b), 0);
    // The copy has its own blocks and compares equal.
    FIG_GROUPS copy{};
    FIG_GROUPS* labelled = Set(2, {{1, 0, 0}}, {"Own"});
    Fig_CopyGroups(labelled, &copy);
    EXPECT_NE(Val(copy.labels), Val(labelled->labels));
    EXPECT_EQ(Fig_CompareGroups(&copy, labelled), 1);
    // The copy lives on the stack and is not in the vector, so its own label block is released
    // here.
    Util().ShoFree(&copy.labels);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GroupSetTest, LabelsOwnOrAutomatic) {
    ASSERT_NE(FormSel_ProjectList(), nullptr);
    AddNamed("Service scores");
    const int sel = AddSelect("Women");
    // Mode 1 names entries by form select: 0 is "All", a negative value is "Report On" and a
    // positive one gives the select's name. A blank own label falls back to the automatic one,
    // just as a missing one does.
    FIG_GROUPS* bySel = Set(1, {{1, 0, 0}, {0, 0, -1}, {0, 0, int16_t(sel)}}, {"", ""});
    int automatic = 0;
    EXPECT_EQ(Label(bySel, 1, &automatic), "All");
    EXPECT_EQ(automatic, 1);
    EXPECT_EQ(Label(bySel, 2), "Report On");
    EXPECT_EQ(Label(bySel, 3), "Women") << "beyond the label list";
    FIG_GROUPS* byGroup = Set(0, {{1, 0, 0}, {7, 0, 0}}, {"Mine"});
    EXPECT_EQ(Label(byGroup, 1, &automatic), "Mine");
    EXPECT_EQ(automatic, 0);
    EXPECT_EQ(Label(byGroup, 2), "") << "a group that does not exist";
    // Entry 3 of a set with two entries leaves the buffer untouched, so a caller must have put
    // valid text there beforehand.
    EXPECT_EQ(Label(byGroup, 3, &automatic), "?") << "beyond the entries";
    EXPECT_EQ(automatic, 0);
    FIG_GROUPS* ofGroup = Set(2, {{1, 0, 0}});
    EXPECT_EQ(Label(ofGroup, 1), "Service scores");
}

TEST_F(GroupSetTest, RenumberingAndReferencesCoverTheEntriesInUse) {
    const int inner = AddNamed("Inner");
    // The outer group holds the inner one by reference, which lets the reference check below be
    // tested through nesting.
    const int outer = Add(MakeGroup("Outer", {ITEM_REF(ITEM_REF_QGROUP | inner)}));
    FIG_GROUPS* g = Set(2, {{int16_t(outer), 3, 5}, {2, 0, -1}});
    g->formSels[2] = 5; // beyond the count
    int changed = 0;
    // Kind 128 stands for form selects, 256 for rescales and 1024 for question groups. Moving
    // select 5 to 0 turns references to it into 0, while -1 is no select number and stays.
    Fig_RenumberGroups(g, 128, 5, 0, &changed);
    EXPECT_EQ(g->formSels[0], 0);
    EXPECT_EQ(g->formSels[1], -1);
    EXPECT_EQ(g->formSels[2], 5);
    EXPECT_EQ(changed, 1);
    Fig_RenumberGroups(g, 256, 1, 4, &changed); // rescale 1 moves to 4: 3 moves up
    // With rescale 1 taken out and put at 4, the numbers in between close the gap, so entry 1's 3
    // becomes 2. The next check therefore asks for 2.
    EXPECT_EQ(g->rescales[0], 2);
    EXPECT_EQ(Fig_GroupsRefer(g, 256, 2), 1);
    EXPECT_EQ(Fig_GroupsRefer(g, 1024, 2), 1);
    EXPECT_EQ(Fig_GroupsRefer(g, 1024, inner), 1) << "through the outer group";
    EXPECT_EQ(Fig_GroupsRefer(g, 1024, 9), 0);
    // The slot beyond the count still holds 5, so a 0 here proves that the search stops at the
    // entry count.
    EXPECT_EQ(Fig_GroupsRefer(g, 128, 5), 0);
    // A null set is reported as an error and is not passed over silently, so the error is cleared
    // afterwards.
    Fig_RenumberGroups(nullptr, 128, 1, 0, &changed);
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
}

TEST_F(GroupSetTest, FractionalCountsComeFromWeightsAndScaleGroups) {
    const int scores = AddNamed("Scores");                            // kind 1
    const int points = Add(MakeGroup("Points", {1}, QG_KIND_POINTS)); // kind 2
    const int weighted = AddSelect("Weighted", true);
    // A scale group without a rescale needs decimals, and with a rescale it does not. A points
    // group needs them only when its form select is weighted.
    EXPECT_EQ(Fig_GroupsNeedCountDecimal(Set(0, {{int16_t(scores), 0, 0}}), 0), 1);
    EXPECT_EQ(Fig_GroupsNeedCountDecimal(Set(0, {{int16_t(scores), 1, 0}}), 0), 0);
    EXPECT_EQ(Fig_GroupsNeedCountDecimal(Set(0, {{int16_t(points), 0, 0}}), 0), 0);
    EXPECT_EQ(Fig_GroupsNeedCountDecimal(Set(0, {{int16_t(points), 0, int16_t(weighted)}}), 0), 1);
    // Form select -1 names no select of its own, so the last argument answers for it: 1 gives 1
    // and 0 gives 0.
    EXPECT_EQ(Fig_GroupsNeedCountDecimal(Set(0, {{int16_t(points), 0, -1}}), 1), 1);
    EXPECT_EQ(Fig_GroupsNeedCountDecimal(Set(0, {{int16_t(points), 0, -1}}), 0), 0);
    // In mode 1 only entry 1's group counts.
    EXPECT_EQ(
        Fig_GroupsNeedCountDecimal(Set(1, {{int16_t(points), 0, 0}, {int16_t(scores), 0, 0}}), 0),
        0);
    EXPECT_EQ(
        Fig_GroupsNeedCountDecimal(Set(2, {{int16_t(points), 0, 0}, {int16_t(scores), 0, 0}}), 0),
        1);
    FIG_ITEM item;
    Fig_InitItem(&item);
    item.item = ITEM_REF(ITEM_REF_QGROUP | scores);
    EXPECT_EQ(Fig_ItemNeedsCountDecimal(&item), 1);
    // The item still refers to the scale group, but once the field at bit 2 makes it a form
    // property, that reference no longer counts.
    item.flags |= 2u << 2; // a form property
    EXPECT_EQ(Fig_ItemNeedsCountDecimal(&item), 0);
}

TEST_F(GroupSetTest, TheStoredFormRoundTripsAndDamageIsRefused) {
    FIG_GROUPS* g = Set(2, {{3, 1, -1}, {4, 0, 2}}, {"First", ""});
    // The run-time bits are set on purpose: the writer stores the flags as they are and the reader
    // clears those bits.
    g->flags |= FIGGRP_RUNTIME | FIGGRP_HIDE_NUMBERS;
    // The bytes are two little-endian 16-bit words, 7 and 9.
    g->words = Blk<uint16_t>("\x07\x00\x09\x00", 4);
    const Bytes b = Store(g);
    // The record block: 120 bytes with its pointer places zero.
    ASSERT_GE(b.size(), 124u);
    // A block starts with its length in four bytes, hence the 4 + in the offsets below. Inside the
    // record the groups begin at 16, the rescales at 16 + 16 x 2 = 48 and the form selects at 48 +
    // 32 = 80.
    EXPECT_EQ(pbase::LoadI32(b.data()), 120);
    EXPECT_EQ(pbase::LoadU32(&b[4]), 0u);
    EXPECT_EQ(pbase::LoadU32(&b[4 + 4]), Val(g->flags));
    EXPECT_EQ(pbase::LoadI16(&b[4 + 16]), 3);
    EXPECT_EQ(pbase::LoadI16(&b[4 + 80]), -1);
    EXPECT_EQ(pbase::LoadU32(&b[4 + 112]), 0u);
    EXPECT_EQ(pbase::LoadU32(&b[4 + 116]), 0u);
    FIG_GROUPS* back = nullptr;
    ASSERT_EQ(Load(b, &back), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Val(back->flags), Val(g->flags) & ~FIGGRP_RUNTIME);
    EXPECT_EQ(Fig_CompareGroups(back, g), 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(back->labels, 0), "First");
    EXPECT_EQ(back->words[1], 9);

    // No set: one empty block, read back as none. No entries: still stored.
    EXPECT_EQ(Store(nullptr), Bytes(4, 0));
    FIG_GROUPS* none = nullptr;
    EXPECT_EQ(Load(Bytes(4, 0), &none), 0);
    EXPECT_EQ(none, nullptr);
    FIG_GROUPS* empty = Set(0, {});
    FIG_GROUPS* emptyBack = nullptr;
    EXPECT_EQ(Load(Store(empty), &emptyBack), 0);
    ASSERT_NE(emptyBack, nullptr);
    EXPECT_EQ(FigGroups_Count(emptyBack), 0);

    // Damage: an entry count over 16, a record of another size, an unsound
    // label list.
    Bytes many = b;
    // The flags lie at 4 bytes of length plus 4 into the record.
    pbase::StoreU32(&many[8], (Val(g->flags) & ~FIGGRP_COUNT) | (31u << 9));
    Stream s;
    s.Block(Bytes(116, 0));
    Bytes bad = b;
    // The record block takes 4 + 120 = 124 bytes. Then come the label block's length and, 4 bytes
    // into the list, its bytes used.
    pbase::StoreI32(&bad[124 + 4 + 4], 9999); // bytes used of the label list
    for (const Bytes& d : {many, s.bytes, bad}) {
        FIG_GROUPS* out = nullptr;
        // Each kind of damage gives the result 3, leaves the caller's pointer null and adds
        // nothing to the error stack, as the last check confirms.
        EXPECT_EQ(Load(d, &out), 3);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GroupSetTest, TheOlderLayoutReadsItsEightEntriesWithTheRunTimeBitsClear) {
    Stream s;
    // Blocks of this layout carry a two-byte length, so the record begins at byte 2 of the stream.
    s.wordBlocks = true;
    // Eight bytes of header and three arrays of eight 16-bit values make 8 + 3 x 16 = 56.
    Bytes rec(56, 0);
    // The count starts at bit 6 here and at bit 9 in the current layout, so the reader has to move
    // the fields and cannot copy the word.
    pbase::StoreU16(&rec[0], uint16_t(1 | (1u << 2) | (3u << 6) | (1u << 10)));
    pbase::StoreU32(&rec[2], 0x800);
    rec[6] = 0x32;
    for (int e = 0; e < 3; ++e) {
        pbase::StoreI16(&rec[8 + 2 * size_t(e)], int16_t(e + 1));
        pbase::StoreI16(&rec[24 + 2 * size_t(e)], int16_t(e));
        pbase::StoreI16(&rec[40 + 2 * size_t(e)], int16_t(e == 2 ? -7 : e));
    }
    s.Block(rec);
    // The labels in the 2.0 packed layout: count, offsets, strings.
    const Bytes pk = {2, 0, 6, 0, 8, 0, 'A', 0, 'B', 0};
    // The strings start right behind the count and the two offsets, at 2 + 2 x 2 = 6, and the
    // second follows "A" and its zero at 8.
    s.Block(pk);
    FIG_GROUPS* g = nullptr;
    ASSERT_EQ(Load(s.bytes, &g, 2900), 0) << std::hex << TopErr();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(FigGroups_Count(g), 3);
    EXPECT_EQ(FigGroups_Mode(g), 1);
    EXPECT_EQ(Val(g->flags) & FIGGRP_RUNTIME, 0u);
    EXPECT_TRUE(Val(g->flags) & FIGGRP_QUADRANTS);
    EXPECT_EQ(Val(g->flags) & FIGGRP_CHART, 1u << 2);
    EXPECT_EQ(Val(g->stat.stats), 0x800u);
    EXPECT_EQ(g->stat.boxes, 0x32);
    EXPECT_EQ(g->groups[2], 3);
    EXPECT_EQ(g->rescales[1], 1);
    EXPECT_EQ(g->formSels[2], -1) << "any negative value is the report-on value";
    EXPECT_EQ(PACKEDSTR::Count(g->labels), 2);
    // More than the 8 entries the layout holds.
    pbase::StoreU16(&s.bytes[2], uint16_t(9u << 6));
    FIG_GROUPS* over = nullptr;
    EXPECT_EQ(Load(s.bytes, &over, 2900), 3);
}

TEST_F(GroupSetTest, TheClipboardFormCarriesItsObjectsIntoASecondProject) {
    const int scale = AddScale(SC_RATING);
    AddQ(scale);
    const int g1 = AddNamed("Before");
    const int g2 = AddNamed("After");
    const int r = Insert(Make(int16_t(scale), 5, 3, "Three bins"));
    const int sel = AddSelect("Repeat buyers");
    FIG_GROUPS* set =
        Set(2, {{int16_t(g1), int16_t(r), 0}, {int16_t(g2), 0, int16_t(sel)}}, {"Then", "Now"});
    // The clipboard bytes must be made while the first project is open, because the referenced
    // groups, rescale and form select are taken from it.
    const Bytes b = Clip(set);
    SecondProject();
    // This group takes a number first, so the pasted groups cannot simply keep their old numbers.
    // The checks below go by name for that reason.
    AddNamed("Unrelated");
    FIG_GROUPS* first = nullptr;
    size_t used = 0;
    ASSERT_EQ(Paste(b, &first, &used), 0) << std::hex << TopErr();
    EXPECT_EQ(used, b.size());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Name(first->groups[0]), "Before");
    EXPECT_EQ(Name(first->groups[1]), "After");
    EXPECT_GT(first->rescales[0], 0);
    EXPECT_GT(first->formSels[1], 0);
    EXPECT_STREQ(PACKEDSTR::GetStr(first->labels, 1), "Now");
    // The counts are taken after the first paste, so any object the second paste adds would show.
    const int groupCount = groups->count, selCount = FormSel_ProjectList()->count;
    FIG_GROUPS* second = nullptr;
    ASSERT_EQ(Paste(b, &second), 0);
    EXPECT_EQ(groups->count, groupCount) << "identical objects are reused";
    EXPECT_EQ(FormSel_ProjectList()->count, selCount);
    EXPECT_EQ(Fig_CompareGroups(first, second), 1);

    // No entries: 120 bytes, pasted as no set. A count over 16: refused.
    FIG_GROUPS* none = Set(0, {});
    const Bytes zero = Clip(none);
    EXPECT_EQ(zero.size(), 120u);
    FIG_GROUPS* out = nullptr;
    // Here the two forms differ: a stored set without entries reads back as an empty set, while a
    // pasted one gives a null pointer.
    EXPECT_EQ(Paste(zero, &out), 0);
    EXPECT_EQ(out, nullptr);
    Bytes many = b;
    // This form has no length in front, so the flags are at byte 4 and not at 8 as in the stored
    // form.
    pbase::StoreU32(&many[4], (Val(set->flags) & ~FIGGRP_COUNT) | (31u << 9));
    // A refusal moves neither the read pointer nor the group list.
    EXPECT_EQ(Paste(many, &out, &used), -2);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(groups->count, groupCount);
    // The 130 bytes hold the whole 120-byte record and only ten bytes of what follows, so the cut
    // is found in the parts behind the record.
    EXPECT_EQ(Paste(Bytes(b.begin(), b.begin() + 130), &out), -2) << "cut short";
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GroupSetTest, ItemsAndItemListsTravelWithTheirLabelsAndGroups) {
    const int scale = AddScale(SC_RATING);
    AddQ(scale);
    const int g = AddNamed("Loyalty");
    FIG_ITEM_LIST* list = nullptr;
    Fig_SizeItemList(&list, 2);
    list->count = 2;
    Fig_InitItem(&list->items[0]);
    // Bit 12 is set so that the paste can be seen to drop it while the own-label flag survives.
    list->items[0].flags = FIGITEM_OWN_LABEL | (1u << 12);
    list->items[0].label = Blk<char>("Mine", 5);
    list->items[0].item = ITEM_REF(ITEM_REF_QGROUP | g);
    Fig_InitItem(&list->items[1]);
    list->items[1].flags = 3u << 2; // a form property
    const int size = Fig_SizeClipItemList(list, full);
    Bytes b(size_t(size) + 4, 0xEE);
    uint8_t* p = b.data();
    Fig_ItemListToClip(list, full, &p);
    EXPECT_EQ(p - b.data(), size);
    EXPECT_EQ(pbase::LoadI16(b.data()), 2);
    Fig_FreeItemList(&list);
    FIG_ITEM qi;
    Fig_InitItem(&qi);
    qi.item = 1;
    qi.stat.stats = 0x20;
    Bytes qb(size_t(Fig_SizeClipItem(&qi)), 0);
    uint8_t* w = qb.data();
    Fig_ItemToClip(&qi, &w);
    EXPECT_EQ(w - qb.data(), long(qb.size()));
    SecondProject();
    const uint8_t* q = b.data();
    const FIG_PASTE_CTX ctx{b.data() + size, nullptr, &owner};
    FIG_ITEM_LIST* back = nullptr;
    ASSERT_EQ(Fig_ItemListFromClip(full, &q, &back, &ctx), 0) << std::hex << TopErr();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(q - b.data(), size);
    ASSERT_EQ(back->count, 2);
    EXPECT_STREQ(back->items[0].label, "Mine");
    EXPECT_EQ(Val(back->items[0].flags), FIGITEM_OWN_LABEL) << "bits 11-31 are detached";
    EXPECT_EQ(Name(ItemRef_GroupNum(back->items[0].item)), "Loyalty");
    EXPECT_EQ(Val(back->items[1].flags), 3u << 2);
    EXPECT_EQ(Val(back->items[1].bins.binFlags), 2);
    Fig_FreeItemList(&back);
    q = b.data();
    // A value other than the one the list was written with still returns 0, so the failure shows
    // only on the error stack.
    EXPECT_EQ(Fig_ItemListFromClip(full + 1, &q, &back, &ctx), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();

    // A question item pastes only onto an identical question: none in a new
    // project gives -1 and leaves the caller's item as it was.
    SecondProject();
    FIG_ITEM into;
    Fig_InitItem(&into);
    // The 9 is a marker: it must survive a paste that finds no question.
    into.rescale = 9;
    const uint8_t* r = qb.data();
    const FIG_PASTE_CTX qctx{qb.data() + qb.size(), nullptr, &owner};
    EXPECT_EQ(Fig_ItemFromClip(&into, &r, &qctx), -1);
    EXPECT_EQ(into.rescale, 9);
    EXPECT_EQ(Errors(), 0);
    r = qb.data();
    const FIG_PASTE_CTX cut{qb.data() + 20, nullptr, &owner};
    EXPECT_EQ(Fig_ItemFromClip(&into, &r, &cut), -2) << "shorter than the record";
    EXPECT_EQ(r, qb.data());

    // The stored list layout: 8 + 32 x max(n, 2) bytes.
    FIG_ITEM_LIST* one = nullptr;
    Fig_SizeItemList(&one, 1);
    one->count = 1;
    Fig_InitItem(&one->items[0]);
    one->items[0].rescale = 4;
    // One item still takes two slots: 8 + 32 x 2 = 72 bytes. The 0xEE filling shows that the
    // encoder clears the unused slot from byte 40 on.
    Bytes stored(size_t(FigItemList_StoredSize(1)), 0xEE);
    EXPECT_EQ(stored.size(), 72u);
    FigItemList_Encode(one, stored.data());
    EXPECT_EQ(pbase::LoadI16(&stored[4]), 1);
    EXPECT_EQ(pbase::LoadI16(&stored[8 + 14]), 4);
    EXPECT_EQ(pbase::LoadU16(&stored[8 + 22]), 2);
    EXPECT_EQ(Bytes(stored.begin() + 40, stored.end()), Bytes(32, 0));
    FIG_ITEM_LIST* decoded = nullptr;
    ASSERT_EQ(FigItemList_Decode(stored.data(), int32_t(stored.size()), &decoded), 0);
    EXPECT_EQ(decoded->items[0].rescale, 4);
    // Three items would need 8 + 32 x 3 = 104 bytes, more than the 72 given, so the decoder
    // refuses the list.
    pbase::StoreI16(&stored[4], 3);
    FIG_ITEM_LIST* bad = nullptr;
    EXPECT_EQ(FigItemList_Decode(stored.data(), int32_t(stored.size()), &bad), 3);
    Fig_FreeItemList(&decoded);
    Fig_FreeItemList(&one);
    EXPECT_EQ(Errors(), 0);
}

} // namespace
