// Banners: part texts, label runs, references, equality, the list and the
// edit set of the banner dialogs.
#include "banner_fixture.h"
#include "answers/formwgt.h"
#include "report/rpton.h"

namespace {

// Builds small banners in memory and checks what the banner functions return for them: texts,
// spans, renumbering, reference lookups, list changes and the dialogs' edit set. A banner given to
// Add is afterwards reached through B by its 1-based number, while one used on its own is released
// by its test with Banner_Free. Seen and Told collect notices as triples that start with an object
// kind, so tests clear them just before the step whose notices they compare. An error raised on
// purpose is cleared before its test goes on.
constexpr uint32_t k2D = BANNER_KIND_2D, k3D = BANNER_KIND_3D, kFilter = BANNER_KIND_FILTER,
                   kGroup = BANNER_KIND_GROUP;

TEST_F(BannerTest, PartTextsJoinTheRescaleNameAndTheQuestion) {
    Questions(5);
    const int age = Insert(Make(RESCALE_SRC_NUMBERS, 3, 2, "Age bands"));
    // Each brace holds flags, part 1, its rescale, part 2, its rescale, the form select and then
    // the labels by index: 0 crosstab, 1 outer, 2 filter, 3 to 5 the header levels, 6 column.
    BANNER* b = NewBanner("B", {{k2D, 5, int16_t(age)},
                                {k2D, 5},
                                {kFilter | BNI_XTAB_LABEL, 5, 0, 0, 0, 0, {"Own"}},
                                {k2D | BNI_XTAB_LABEL, 5, 0, 0, 0, 0, {"Own"}},
                                {k3D, 3, 0, 5, int16_t(age)}});
    // The last argument chooses the generated text (1) or lets an item's own label win (0); it
    // matters only where BNI_XTAB_LABEL is set, as on item 4.
    EXPECT_EQ(Str(Banner_GetXtabText(b, 1, 0)), "Age bands on Q5:Question 5");
    EXPECT_EQ(Str(Banner_GetXtabText(b, 2, 0)), "Question 5");
    EXPECT_EQ(Banner_GetXtabText(b, 3, 0), nullptr); // a filter item, label or not
    EXPECT_EQ(Str(Banner_GetXtabText(b, 4, 0)), "Own");
    EXPECT_EQ(Str(Banner_GetXtabText(b, 4, 1)), "Question 5"); // generated ignores 0x20
    // The outer text comes from part 2 and its rescale, and joins the two names without the colon
    // that the crosstab text puts between them.
    EXPECT_EQ(Str(Banner_GetOuterText(b, 5, 0)), "Age bands on Q5Question 5");
    EXPECT_EQ(Banner_GetOuterText(b, 1, 0), nullptr); // only 3D items have an outer part
    EXPECT_EQ(Banner_GetXtabText(b, 6, 0), nullptr);
    // The whole is cut to 200 characters.
    SetText(5, std::string(300, 'x').c_str());
    // The prefix "Age bands on Q5:" has 16 characters, so 316 would be needed; the limit covers
    // prefix and question together and does not count the terminator.
    EXPECT_EQ(std::strlen(Banner_GetXtabText(b, 1, 0)), 200u);
    Banner_Free(&b);
}

TEST_F(BannerTest, FilterAndHeaderLabelsSpanTheirRuns) {
    // Six other selects go in first, so the number of "Adults" is above 6 and cannot be mistaken
    // for an item number in this six-item banner.
    const int sel = [&] {
        for (int k = 1; k < 7; ++k)
            AddFormSel("other");
        return AddFormSel("Adults");
    }();
    BANNER* b =
        NewBanner("B", {{kFilter | BNI_HEADER1, 0, 0, 0, 0, 0, {"", "", "", "Top"}},
                        {kFilter, 0, 0, 0, 0, int16_t(sel)},
                        {kFilter, 0, 0, 0, 0, int16_t(sel)},
                        {kFilter | BNI_HEADER1, 0, 0, 0, 0, int16_t(sel)},
                        {kFilter | BNI_FILTER_LABEL, 0, 0, 0, 0, int16_t(sel), {"", "", "Mine"}},
                        {kFilter, 0, 0, 0, 0, -1, {"", "", "", "", "", "", "Col"}}});
    int first = -1, last = -1;
    // Asking from the middle of a run finds both ends: items 2 to 4 share the select, and the
    // header start on item 4 does not break the filter run.
    EXPECT_EQ(Str(Banner_GetFilterLabel(b, 3, &first, &last, 0, nullptr, nullptr)), "Adults");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    // Item 5 has the same select, but its own label makes it a run of one.
    EXPECT_EQ(Str(Banner_GetFilterLabel(b, 5, &first, &last, 0, nullptr, nullptr)), "Mine");
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);
    // No select means no label, yet the span is still filled in.
    EXPECT_EQ(Banner_GetFilterLabel(b, 1, &first, &last, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(first, 1);
    // The report-on value shows the short form of report label 41.
    EXPECT_EQ(Str(Banner_GetFilterLabel(b, 6, &first, &last, 0, nullptr, nullptr)), "Reporting On");
    // The report-on item has a text but no span: first is 0, not 6. Callers cannot take a label as
    // proof that first and last are usable.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(Banner_GetFilterLabel(b, 7, &first, &last, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(last, 0);

    // The arguments are level, then item. "Top" runs until the next item flagged for that level,
    // so it covers items 1 to 3.
    EXPECT_EQ(Str(Banner_GetHeaderLabel(b, 1, 3, &first, &last)), "Top");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    // Item 4 carries the header flag without a text, which starts a blank span up to the last
    // item.
    EXPECT_EQ(Banner_GetHeaderLabel(b, 1, 4, &first, &last), nullptr);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 6);
    // No item starts a level 2 header, so there is no span and first is 0.
    EXPECT_EQ(Banner_GetHeaderLabel(b, 2, 3, &first, &last), nullptr);
    EXPECT_EQ(first, 0);
    // Level 4 stands for the column label, which belongs to its own item; level 5 is refused with
    // an error.
    EXPECT_EQ(Str(Banner_GetHeaderLabel(b, 4, 6, &first, &last)), "Col");
    EXPECT_EQ(first, 6);
    EXPECT_EQ(Banner_GetHeaderLabel(b, 5, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Banner_Free(&b);
}

TEST_F(BannerTest, RenumberingFollowsDeletionsAndMovesAndKeepsTheReportOnValue) {
    BANNER* b = NewBanner("B", {{k2D, 5},
                                {k2D, 3},
                                {k3D, ITEM_REF(0x2000 | 1), 0, ITEM_REF(0x2000 | 2)},
                                {kGroup, ITEM_REF(0x2000 | 2)},
                                {kFilter, 0, 0, 0, 0, -1},
                                {kFilter, 0, 0, 0, 0, 2}});
    int changed = 0;
    // The arguments after the banner are object kind, old number and new number, where new 0 means
    // deleted. With question 3 gone, 5 becomes 4 and the reference to 3 itself becomes 0.
    EXPECT_EQ(Banner_Renumber(b, 4, 3, 0, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(b->items[0].part1, 4);
    EXPECT_EQ(b->items[1].part1, 0);
    // Moving group 2 to place 1 pushes group 1 to 2, so both references change; the 0x2000 mark
    // stays in place.
    EXPECT_EQ(Banner_Renumber(b, 1024, 2, 1, &changed), 0); // group 2 before group 1
    EXPECT_EQ(b->items[2].part1, 0x2000 | 2);
    EXPECT_EQ(b->items[2].part2, 0x2000 | 1);
    EXPECT_EQ(b->items[3].part1, 0x2000 | 1);
    // Old number 0 means an insertion: a new select 1 pushes 2 up to 3. The two deletions that
    // follow bring it back to 2 and then clear it.
    Banner_Renumber(b, 128, 0, 1, &changed);
    EXPECT_EQ(b->items[5].formSel, 3);
    Banner_Renumber(b, 128, 1, 0, &changed);
    EXPECT_EQ(b->items[5].formSel, 2);
    Banner_Renumber(b, 128, 2, 0, &changed);
    EXPECT_EQ(b->items[5].formSel, 0);
    EXPECT_EQ(b->items[4].formSel, -1);
    changed = 0;
    // Old and new number are the same, so the changed flag must stay untouched.
    Banner_Renumber(b, 4, 4, 4, &changed);
    EXPECT_EQ(changed, 0);
    Banner_Free(&b);
}

TEST_F(BannerTest, ReferencesReachIntoGroupsAndTellUsersOfTheBanner) {
    Questions(4);
    const int g = AddGroup("G", {ITEM_REF(4)});
    Add(NewBanner("A", {{k2D, 2}}));
    Add(NewBanner("B", {{k3D, 1, 0, ITEM_REF(0x2000 | g), 0, 5}}));
    Add(NewBanner("C", {{kFilter, 4}})); // a filter item's part 1 is not a reference
    EXPECT_EQ(BannerList_IsItemInUse(banners, 4, 2), 1);
    EXPECT_EQ(Banner_RefersToItem(B(2), 4, 4), 1); // through the group
    EXPECT_EQ(Banner_RefersToItem(B(2), 128, 5), 1);
    EXPECT_EQ(Banner_RefersToItem(B(3), 4, 4), 0);
    EXPECT_EQ(Banner_RefersToItem(B(2), 8, 1), 0); // scales are not answered
    Told().clear();
    EXPECT_EQ(BannerList_ItemChanged(banners, 4, 4), 0);
    // Only banner 2 is told: it reaches question 4 through its group, banner 1 uses question 2,
    // and banner 3 merely has a 4 in a filter item.
    EXPECT_EQ(Told(), (std::vector<SEEN>{{64, 2, 0}}));
}

TEST_F(BannerTest, EqualityIgnoresTheNamesCaseOnly) {
    auto make = [&](const char* name, const char* header) {
        return NewBanner(name, {{k2D | BNI_HEADER1, 3, 0, 0, 0, 0, {"", "", "", header}},
                                {kFilter, 0, 0, 0, 0, 0, {"", "", "", "", "", "", "Col"}}});
    };
    BANNER* a = make("Region", "Head");
    BANNER* b = make("REGION", "Head");
    BANNER* c = make("Region", "HEAD");
    EXPECT_EQ(Banner_IsEqual(a, b), 1);
    EXPECT_EQ(Banner_IsEqual(a, c), 0);
    b->items[0].bins1.sort = 4;
    EXPECT_EQ(Banner_IsEqual(a, b), 0);
    b->items[0].bins1.sort = 0;
    // The item lacks BNI_XTAB_LABEL, so a leftover text there must not make two banners differ.
    b->items[0].xtabLabel = S("stale"); // not in use: not compared
    EXPECT_EQ(Banner_IsEqual(a, b), 1);
    EXPECT_EQ(Banner_IsEqual(nullptr, nullptr), 1);
    EXPECT_EQ(Banner_IsEqual(a, nullptr), 0);
    for (BANNER* x : {a, b, c})
        Banner_Free(&x);
}

TEST_F(BannerTest, TheListRefusesTheHundredAndFirstAndDeletesOnlyWhatIsUnused) {
    for (int k = 0; k < kBannerMax; ++k)
        Add(NewBanner("x", {}));
    BANNER* extra = NewBanner("extra", {});
    // Insert returns 0 on refusal and leaves the caller's pointer set, so the caller must still
    // free the banner.
    EXPECT_EQ(BannerList_Insert(banners, &extra, 0), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    Clear();
    EXPECT_NE(extra, nullptr); // still the caller's
    Banner_Free(&extra);
    // A figure crosstabbed by banner 7 keeps it.
    FIGURE f;
    Fig_Init(&f);
    f.banner = 7;
    ASSERT_EQ(Fig_Insert(figs, &f, 0, 1), 1);
    // Delete returns an error code, with 0 for success, and a refusal leaves the list as it was.
    EXPECT_EQ(BannerList_Delete(banners, 7), 0xD010);
    Clear();
    EXPECT_EQ(banners->count, kBannerMax);
    Seen().clear();
    EXPECT_EQ(BannerList_Delete(banners, 8), 0);
    EXPECT_EQ(banners->count, kBannerMax - 1);
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{64, 8, 0}}));
    EXPECT_EQ(Fig_Get(figs, 1)->banner, 7); // renumbered only past the deleted one
}

TEST_F(BannerTest, MovesTreeTextsAndTheUndoCopy) {
    Add(NewBanner("one", {{kFilter}}));
    Add(NewBanner("two", {{kFilter}, {kFilter}, {kFilter}}));
    Add(NewBanner("three", {}));
    Seen().clear();
    // The target place comes first and the source second: "three" moves from 3 to 1, giving three,
    // one, two. The notice lists them the other way round, old number before new.
    EXPECT_EQ(BannerList_Move(banners, 1, 3), 0);
    EXPECT_EQ(Str(B(1)->name), "three");
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{64, 3, 1}}));
    char text[1001];
    BannerList_GetTreeText(banners, 1, text);
    EXPECT_STREQ(text, "1: three");
    // One past the last banner is the tree's entry for adding one.
    BannerList_GetTreeText(banners, 4, text);
    EXPECT_STREQ(text, "Add New Banner");
    BANNER_LIST* copy = nullptr;
    ASSERT_EQ(BannerList_Copy(banners, &copy), 0);
    ASSERT_EQ(copy->count, 3);
    EXPECT_EQ(Banner_IsEqual(BannerList_Get(copy, 3), B(3)), 1);
    // The copy must own its strings; sharing them would tie the undo copy to the live list.
    EXPECT_NE(Val(BannerList_Get(copy, 3)->name), Val(B(3)->name));
    EXPECT_EQ(Util().ShoSize(BannerList_Get(copy, 3)), Banner_MemSize(3));
    BannerList_Free(&copy);
}

TEST_F(BannerTest, TheEditSetStartsNewBannersWithAnOverallColumn) {
    Add(NewBanner("one", {{kFilter}}));
    RPT_EDIT_SET* set = nullptr;
    int mode = 2;
    // Position 5 names no banner in a list of one, so mode 2 turns into mode 1 and the target
    // becomes the next number, 2.
    ASSERT_EQ(Banner_BeginEdit(banners, &set, &mode, 5), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(set->target, 2);
    BANNER* w = Banner_EditWork(set);
    EXPECT_EQ(Banner_Count(w), 1);
    EXPECT_EQ(w->sortOn, 1);
    EXPECT_EQ(BannerItem_Kind(&w->items[0]), BANNER_KIND_FILTER);
    EXPECT_EQ(Str(w->items[0].colLabel), "Overall");
    // Every check result with its reason.
    struct {
        std::vector<uint32_t> kinds;
        ITEM_REF p1, p2;
        int code;
    } cases[] = {{{}, 0, 0, 1},           {{k3D}, 3, 0, 2}, {{k3D}, 0, 3, 2},
                 {{kFilter, 5}, 0, 0, 3}, {{k2D}, 0, 0, 4}, {{k2D, k3D}, 1, 1, 0}};
    for (const auto& c : cases) {
        // The low bits of flags hold the item count, so this assignment sets the count and clears
        // the banner's other flags.
        w->flags = uint32_t(c.kinds.size());
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            w->items[k].flags = c.kinds[k];
            w->items[k].part1 = c.p1;
            w->items[k].part2 = c.p2;
        }
        // A 3D item fails with either part missing, which is why code 2 has two rows. In the
        // fourth row the second item has 5 as its flags and is reported as not defined.
        EXPECT_EQ(Banner_CheckEdit(banners, set), c.code) << c.kinds.size();
    }
    EXPECT_EQ(Str(Banner_CheckText(1)), "no items were defined");
    EXPECT_EQ(Str(Banner_CheckText(2)), "one of the 3D crosstabs is undefined");
    EXPECT_EQ(Str(Banner_CheckText(3)), "one of the items is not defined");
    EXPECT_EQ(Str(Banner_CheckText(4)), "one of the 2D crosstabs is undefined");
    Banner_EndEdit(banners, &set);
    EXPECT_EQ(set, nullptr);

    mode = 5;
    ASSERT_EQ(Banner_BeginEdit(banners, &set, &mode, 1), 0);
    // Mode 5 starts from a copy of banner 1 but targets a new number; target 2 also shows that the
    // set ended above added nothing.
    EXPECT_EQ(Str(Banner_EditWork(set)->name), "Copy of one");
    EXPECT_EQ(set->target, 2);
    Banner_EndEdit(banners, &set);
}

TEST_F(BannerTest, CommittingNormalisesLabelsAndHeaderStarts) {
    Add(NewBanner("one", {{kFilter}}));
    RPT_EDIT_SET* set = nullptr;
    int mode = 1;
    ASSERT_EQ(Banner_BeginEdit(banners, &set, &mode, 0), 0);
    BANNER* w = Banner_EditWork(set);
    // The starting item owns its "Overall" label, so its strings are released before the labels
    // are overwritten.
    Banner_FreeItemStrings(&w->items[0]);
    w->flags = 3;
    // Fills parts, rescales and labels whatever the item's kind, so that the commit has something
    // to drop from each.
    auto setItem = [&](int k, uint32_t flags, ITEM_REF p1, ITEM_REF p2,
                       std::vector<const char*> labels) {
        BANNER_ITEM& i = w->items[k];
        i.flags = flags;
        i.part1 = p1;
        i.part2 = p2;
        i.rescale1 = i.rescale2 = 3;
        for (size_t l = 0; l < labels.size(); ++l)
            BannerItem_SetLabel(&i, int(l), S(labels[l]));
    };
    setItem(0, kFilter | BNI_HEADER2, 4, 5, {"x", "o", "f", "Head", nullptr, "Third", "Col"});
    setItem(1, k2D | BNI_XTAB_LABEL, 4, 5, {"x", "o", nullptr, "Head", "Two", "third", "Col"});
    setItem(2, k3D, 4, 5, {"x", "o", nullptr, "Head", "Two", nullptr, nullptr});
    Seen().clear();
    Told().clear();
    // The return value is the new banner's number. The list notice reads as an insertion, old 0 to
    // new 2, and the change notice is sent twice.
    EXPECT_EQ(Banner_CommitEdit(banners, &set), 2);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{64, 0, 2}}));
    EXPECT_EQ(Told(), (std::vector<SEEN>{{64, 2, 0}, {64, 2, 0}}));
    const BANNER* b = B(2);
    ASSERT_NE(b, nullptr);
    // The stored banner is sized for exactly its three items.
    EXPECT_EQ(Util().ShoSize(b), Banner_MemSize(3));
    const BANNER_ITEM& a = b->items[0];
    // A filter item keeps no parts or rescales; of its non-header labels only the column label
    // survives.
    EXPECT_EQ(a.part1, 0);
    EXPECT_EQ(a.rescale1, 0);
    EXPECT_EQ(a.part2, 0);
    EXPECT_EQ(Val(a.xtabLabel), nullptr);
    EXPECT_EQ(Val(a.outerLabel), nullptr);
    EXPECT_EQ(Val(a.filterLabel), nullptr);
    EXPECT_EQ(Str(a.colLabel), "Col");
    // The item came in flagged for level 2 with texts at levels 1 and 3; the commit rebuilds the
    // flags from the texts.
    EXPECT_EQ(a.flags & 0x700u, BNI_HEADER1 | BNI_HEADER3); // exactly the texts present
    const BANNER_ITEM& m = b->items[1];
    EXPECT_EQ(Str(m.xtabLabel), "x");
    EXPECT_EQ(Val(m.colLabel), nullptr);
    EXPECT_EQ(m.part2, 0);
    // "Head" repeats the item before, so text and flag are dropped; "third" differs from "Third"
    // by case and starts a new span.
    EXPECT_EQ(Val(m.header[0]), nullptr);                   // continues the span
    EXPECT_EQ(m.flags & 0x700u, BNI_HEADER2 | BNI_HEADER3); // case counts
    const BANNER_ITEM& z = b->items[2];
    // The 3D item's own labels go because BNI_XTAB_LABEL is not set, while its part 2 stays.
    EXPECT_EQ(Val(z.xtabLabel), nullptr);
    EXPECT_EQ(Val(z.outerLabel), nullptr);
    EXPECT_EQ(z.part2, 5);
    EXPECT_EQ(Val(z.header[1]), nullptr);
    // A start flag without a text is kept here: it ends the "third" span, which would otherwise
    // run on over this item.
    EXPECT_EQ(z.flags & 0x700u, BNI_HEADER3); // "third" then none
}

TEST_F(BannerTest, ACommitThatFailsItsCheckFreesTheSet) {
    RPT_EDIT_SET* set = nullptr;
    int mode = 1;
    ASSERT_EQ(Banner_BeginEdit(banners, &set, &mode, 0), 0);
    // Turning the starting item into a 2D crosstab without part 1 makes the check fail, so the
    // commit returns 0 and adds nothing.
    Banner_EditWork(set)->items[0].flags = k2D;
    EXPECT_EQ(Banner_CommitEdit(banners, &set), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(banners->count, 0);
}

TEST_F(BannerTest, WeightsAndScoredGroups) {
    const int plain = AddGroup("plain", {1}, QG_KIND_POINTS);
    const int scored = AddGroup("scored", {1});
    BANNER* b = NewBanner(
        "B", {{k2D, ITEM_REF(0x2000 | plain)}, {k3D, 1, 0, ITEM_REF(0x2000 | scored), 2}});
    // A report-on record whose filter carries sample weights.
    REPORT_ON* rptOn = nullptr;
    ASSERT_EQ(RptOn_New(&rptOn, 1), 0);
    rptOn->filter = int16_t(AddFormSel("weighted"));
    uint8_t* w = nullptr;
    ASSERT_EQ(FormWgt_New(&w, 1, 3), 0);
    FormSel_Get(FormSel_ProjectList(), rptOn->filter)->weights = w;
    // The scored group is rescaled and no item has select -1, so the record's weights do not count
    // yet.
    EXPECT_EQ(Banner_UsesWeightsOrScaleGroups(b, rptOn), 0); // rescaled, no report-on item
    // Without its rescale the scored group alone gives 1, even with no report-on record.
    b->items[1].rescale2 = 0;
    EXPECT_EQ(Banner_UsesWeightsOrScaleGroups(b, nullptr), 1);
    b->items[1].rescale2 = 2;
    // Select -1 takes its weights from the report-on record, so the answer now depends on whether
    // one is passed.
    b->items[0].formSel = -1;
    EXPECT_EQ(Banner_UsesWeightsOrScaleGroups(b, nullptr), 0);
    EXPECT_EQ(Banner_UsesWeightsOrScaleGroups(b, rptOn), 1);
    RptOn_Free(&rptOn);
    Banner_Free(&b);
}

} // namespace
