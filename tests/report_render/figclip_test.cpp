// The figure clipboard record: its layout, a figure carried with what it
// refers to into a second project, and the refusals of outside data
// (another item, the figure limit, cut and damaged records).
#include "../fuzz/seed_out.h"
#include "../report/banner_fixture.h"
#include "platform/base/codec.h"
#include "report/fig_vocab.h"
#include "report_render/figclip.h"

namespace {

class FigClipTest : public BannerClipTest {
protected:
    int NewFigure(int type, const char* title = nullptr) {
        FIGURE f;
        Fig_Init(&f);
        f.type = int16_t(type);
        f.title = S(title);
        return Fig_Add(figs, &f, 0);
    }
    size_t groupsAt = 0, stubsAt = 0;
    FIGURE* F(int n) { return Fig_Get(figs, n); }
    Bytes Copy(int n) {
        const int size = Fig_SizeClip(figs, full, n);
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        Fig_ToClip(figs, full, &p, n);
        EXPECT_EQ(p - b.data(), size) << "the size is what is written";
        b.resize(size_t(size));
        return b;
    }
    int Paste(const Bytes& b, size_t* used = nullptr, size_t len = size_t(-1),
              char* msg = nullptr) {
        const uint8_t* p = b.data();
        const FIG_PASTE_CTX ctx{b.data() + std::min(len, b.size()), nullptr, &owner};
        const int r = Fig_FromClip(figs, full, &p, &ctx, msg);
        if (used) *used = size_t(p - b.data());
        return r;
    }
    void SecondProject() {
        Proj_Close(Proj_Get(), 1);
        Proj_Init(Proj_Get(), &Util());
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        banners = BannerList_ProjectList();
        figs = Fig_ProjectList();
        LANG_TABLE* t = Lang_ProjectTable();
        t->pastedCount = 1;
        t->pasteMap[0] = 0;
    }
    // A second project with questions of its own (the figure's parts name
    // groups and form properties, which travel; questions are only matched).
    void SecondProjectWithQuestions() {
        SecondProject();
        Questions(3);
    }
    struct Counts {
        int figures, banners, groups, selects;
        bool operator==(const Counts&) const = default;
    };
    Counts Now() {
        return {figs->count, banners->count, QGroup_ProjectList()->count,
                FormSel_ProjectList()->count};
    }
    // The questions, a group, a form select and a banner crossing Question 2
    // by the group; a Table figure crosstabbed by that banner with two stub
    // items and a group set of its own, titled and captioned.
    int Objects() {
        Questions(3);
        const int g = AddGroup("Brands", {1, 2});
        const int sel = AddFormSel("Adults");
        const ITEM_REF brands = ITEM_REF(ITEM_REF_QGROUP | g);
        Add(NewBanner("Region",
                      {{BANNER_KIND_2D, brands, 0, 0, 0, int16_t(sel), {"", "", "Head"}},
                       {BANNER_KIND_FILTER, 0, 0, 0, 0, -1, {"", "", "", "", "", "", "All"}}}));
        FIGURE f;
        Fig_Init(&f);
        f.type = FIG_TYPE_TABLE;
        f.flags = FIG_XTAB;
        f.banner = 1;
        f.title = S("Brands by region");
        f.caption = S("All forms");
        f.item.item = ITEM_REF(ITEM_REF_QGROUP | g);
        f.item.stat.stats = 0x20;
        FIG_ITEM_LIST* stubs = nullptr;
        Fig_SizeItemList(&stubs, 2);
        stubs->count = 2;
        stubs->items[0].flags = FIGITEM_OWN_LABEL | (3u << 2); // a form property
        stubs->items[0].label = S("First");
        stubs->items[1].item = ITEM_REF(ITEM_REF_QGROUP | g);
        f.stubs = stubs;
        FIG_CMPGRP* set = nullptr;
        Fig_NewCmpGroups(&set);
        set->groups[0] = int16_t(g);
        set->groups[1] = int16_t(g);
        set->formSels[1] = int16_t(sel);
        f.groups = set;
        const int n = Fig_Add(figs, &f, 0);
        // Where the group set and the stub list start in its record.
        groupsAt = 74 + std::strlen("Brands by region") + 1 + std::strlen("All forms") + 1 +
                   size_t(Banner_SizeClip(banners, full, 1)) + size_t(kBannerClipSize);
        stubsAt = groupsAt + size_t(Fig_SizeClipGroups(set));
        return n;
    }
};

TEST_F(FigClipTest, ABareFigureIsTheDocumentedRecord) {
    const int n = NewFigure(FIG_TYPE_TEXT);
    const Bytes bare = Copy(n);
    // Head, two text zeros, both banner items, the group set, the empty
    // stub list and the item.
    ASSERT_EQ(bare.size(), size_t(74 + 2 + 150 + 150 + 120 + 2 + 32));
    EXPECT_EQ(pbase::LoadU32(bare.data()), 0x00200000u);
    EXPECT_EQ(pbase::LoadI16(&bare[4]), n);
    EXPECT_EQ(pbase::LoadI16(&bare[6 + 8]), FIG_TYPE_TEXT);
    for (int pointer : {12, 16, 24, 28, 32})
        EXPECT_EQ(pbase::LoadU32(&bare[size_t(6 + pointer)]), 0u) << pointer;
    EXPECT_EQ(pbase::LoadU32(&bare[76]), 64u) << "the project banner's item";
    EXPECT_EQ(pbase::LoadI16(&bare[80]), 0);
    EXPECT_EQ(pbase::LoadI16(&bare[226 + 4]), -1) << "the own banner's item";

    const int titled = NewFigure(FIG_TYPE_TEXT, "Summary");
    const Bytes b = Copy(titled);
    EXPECT_EQ(b.size(), bare.size() + 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[74])), "Summary");
    FuzzSeed_Keep("figure_clip_fuzz", "titled", b);

    size_t used = 0;
    const int back = Paste(b, &used);
    ASSERT_EQ(back, 3) << std::hex << TopErr();
    EXPECT_EQ(used, b.size());
    EXPECT_STREQ(F(back)->title, "Summary");
    EXPECT_EQ(F(back)->type, FIG_TYPE_TEXT);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FigClipTest, AFigureTravelsWithWhatItNamesAndReusesIdenticalObjects) {
    const int n = Objects();
    ASSERT_GT(n, 0) << std::hex << TopErr();
    const Bytes b = Copy(n);
    FuzzSeed_Keep("figure_clip_fuzz", "table", b);

    SecondProjectWithQuestions();
    AddGroup("Unrelated", {3});
    size_t used = 0;
    const int got = Paste(b, &used);
    ASSERT_EQ(got, 1) << std::hex << TopErr();
    EXPECT_EQ(used, b.size());
    // Written again from the second project it is the same record: the
    // texts, the banner with its group and form select, the stubs and the
    // group set all came along (numbers as the second project gives them).
    const FIGURE* f = F(got);
    EXPECT_STREQ(f->caption, "All forms");
    EXPECT_EQ(banners->count, 1);
    EXPECT_STREQ(B(f->banner)->name, "Region");
    EXPECT_STREQ(QGroup_Get(QGroup_ProjectList(), ItemRef_GroupNum(f->stubs->items[1].item))->name,
                 "Brands");
    EXPECT_STREQ(f->stubs->items[0].label, "First");
    EXPECT_EQ(f->groups->groups[0], ItemRef_GroupNum(f->stubs->items[1].item));
    EXPECT_GT(f->groups->formSels[1], 0);

    // A second paste reuses the banner, the group and the form select.
    const Counts before = Now();
    const int again = Paste(b);
    EXPECT_EQ(again, 2);
    Counts after = Now();
    after.figures -= 1;
    EXPECT_EQ(after, before);
    EXPECT_EQ(F(again)->banner, f->banner);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FigClipTest, OutsideDataThatIsNoSoundRecordAddsNothing) {
    const int n = Objects();
    const Bytes good = Copy(n);
    SecondProjectWithQuestions();
    const Counts start = Now();

    // A banner's item where a figure was expected.
    Bytes banner(static_cast<size_t>(kBannerClipSize), 0);
    uint8_t* w = banner.data();
    Banner_ToClipOne(nullptr, full, &w, 1);
    size_t used = 99;
    EXPECT_EQ(Paste(banner, &used), -2);
    EXPECT_EQ(used, 0u) << "the cursor does not move";

    // Every cut of the record, and records damaged where the reader checks.
    for (size_t len = 0; len < good.size(); ++len) {
        used = 99;
        ASSERT_EQ(Paste(good, &used, len), -2) << len;
        ASSERT_EQ(used, 0u) << len;
        ASSERT_EQ(Now(), start) << "cut at " << len << ": nothing stays pasted";
        ASSERT_EQ(Errors(), 0) << len;
    }
    const uint32_t setFlags = pbase::LoadU32(&good[groupsAt + 4]);
    const uint32_t entries17 = (setFlags & ~(0x1Fu << 9)) | (17u << 9);
    struct Damage {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"figure type 11", 6 + 8, {11, 0}},
        {"figure type -1", 6 + 8, {0xFF, 0xFF}},
        {"another tag", 0, {0, 0, 0x10, 0}},
        {"group-set entries 17",
         groupsAt + 4,
         {uint8_t(entries17), uint8_t(entries17 >> 8), uint8_t(entries17 >> 16),
          uint8_t(entries17 >> 24)}},
        {"stub items 2001", stubsAt, {0xD1, 0x07}},
    };
    for (const Damage& d : cases) {
        if (d.bytes.empty()) continue;
        Bytes b = good;
        std::copy(d.bytes.begin(), d.bytes.end(), b.begin() + long(d.at));
        EXPECT_EQ(Paste(b, &used), -2) << d.what;
        EXPECT_EQ(used, 0u) << d.what;
        EXPECT_EQ(Now(), start) << d.what;
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FigClipTest, AtTheFigureLimitThePasteAddsNothing) {
    const Bytes b = Copy(NewFigure(FIG_TYPE_TEXT, "Last"));
    while (figs->count < kFigListMax)
        ASSERT_GT(NewFigure(FIG_TYPE_TEXT), 0);
    char msg[80] = "";
    size_t used = 99;
    EXPECT_EQ(Paste(b, &used, size_t(-1), msg), -1);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(figs->count, kFigListMax);
    EXPECT_NE(msg[0], 0) << "the limit's text";
}

} // namespace
