#include "questionnaire/grid_autogrp.h"
#include "report/banner.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_mgr.h"
#include "app/dlg_pickers.h"
#include "pickers_fixture.h"
#include "project/project.h"
#include "tiles/txsty.h"

#include <cstdlib>
#include <functional>

namespace {

using Stack = std::vector<std::pair<int, int>>;

// The item data an entry carries: its object number (with 0x2000 for a
// group); the lead entries 0, "Report-On Value" -1.
intptr_t DataOf(const std::string& text) {
    // Needs its own test because the text has no digit and would otherwise count as a lead entry
    // with data 0.
    if (text == "Report-On Value") return -1;
    size_t digit = text.find_first_of("0123456789");
    // An object number starts at position 0, as in "1: Pastels", or at 1 after a letter, as in
    // "Q12: Age". A digit further on belongs to a name, so it does not count.
    if (digit == std::string::npos || digit > 1) return 0;
    // atoi stops at the first character that is no digit. "G2: Brands" gives 0x2000 + 2 = 0x2002,
    // and "G2 [Auto on grid 1]: Sat" gives the same, since the grid's number is not reached.
    return (text[0] == 'G' ? 0x2000 : 0) + std::atoi(text.c_str() + digit);
}

// Pins the stored bytes in both directions, so a change to the layout shows up even if encoder and
// decoder change together.
TEST(ItemOutputTest, CodecFollowsTheEightByteLayout) {
    ITEM_OUTPUT o{2.5f, ITEM_SORT_FREQUENCY, 0};
    ItemOutput_SetThreshold(o, 5);
    o.options |= ITEM_OUT_NOT_AUTOCODED;
    uint8_t b[ITEM_OUTPUT_SIZE];
    ItemOutput_Encode(o, b);
    // Little-endian throughout: 2.5 is 0x40200000, the frequency sort is stored as FF FF, and the
    // last half-word packs the threshold above the option bit: 5 * 2 + 1 = 0x0B. The sort word
    // joins the last two halves, options on top, into 0x000BFFFF.
    const uint8_t golden[] = {0x00, 0x00, 0x20, 0x40, 0xFF, 0xFF, 0x0B, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), std::vector<uint8_t>(golden, golden + 8));
    EXPECT_EQ(ItemOutput_SortWord(o), 0x000BFFFFu);

    // The last half-word 0xFFFE has its low bit clear, so the option is off, and the threshold is
    // the upper 15 bits: 0xFFFE >> 1 = 32767. A signed shift would give -1 instead.
    const uint8_t stored[] = {0x00, 0x00, 0x80, 0xBF, 0x05, 0x00, 0xFE, 0xFF};
    ITEM_OUTPUT d{};
    ItemOutput_Decode(stored, d);
    EXPECT_EQ(d.bin, -1.0f);
    EXPECT_EQ(d.sort, 5);
    EXPECT_EQ(ItemOutput_Threshold(d), 32767);
    EXPECT_EQ(d.options & ITEM_OUT_NOT_AUTOCODED, 0);
}

// Each case fills one combo and answers the choice written back; the cases
// run in order over one project that grows as they go.
TEST_F(PickersTest, FillersSelectTheChoiceOrElseTheFirstEntryAndWriteItBack) {
    // Two scales of the same kind, so that rescales can be told apart by the scale they fit and
    // not by its kind.
    int rating = AddScale(SC_RATING), other = AddScale(SC_RATING);
    AddGroup("Ages", rating);
    AddGroup("Brands", rating);
    AddGroup("Colours", rating);
    Fakes().formSels = {"Males", "Females"};
    Fakes().banners = {"By age", "By region", "By income"};
    Fakes().fillSets = {"Standard Set", "Pastels"};
    // Rescales 1 and 3 fit the first scale and 2 fits the other. The gap makes an entry's position
    // differ from its rescale number in the cases below.
    AddRescale("Low-High", rating);
    AddRescale("Bands", other);
    AddRescale("Halves", rating);
    const std::vector<std::string> groups = {"G1: Ages", "G2: Brands", "G3: Colours"};
    const std::vector<std::string> qsts = {"Q1: Age", "Q2: Brand", "Q3: Colour"};
    std::vector<std::string> styles;
    // The expected style entries are built from the project's own style list, so the test does not
    // depend on the style names, just on there being twelve.
    auto* ts = static_cast<const TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    for (int i = 1; i <= ts->count; ++i)
        styles.push_back("T" + std::to_string(i) + ": " + TxSty_GetName(ts, i));
    ASSERT_EQ(styles.size(), 12u);

    // These wrappers take the choice by value, hand the filler a pointer to that copy and return
    // what it wrote back. A case can then state its input and its result as plain numbers.
    auto ref = [this](int content, int pickOne, ITEM_REF v) {
        Dlg_FillItemRefCombo(&C(ID_REF_COMBO), &v, content, pickOne);
        return int(v);
    };
    auto qst = [this](uint16_t v) {
        Dlg_FillQstCombo(&C(ID_QST_COMBO), &v);
        return int(v);
    };
    auto style = [this](int16_t v) {
        Dlg_FillTextStyleCombo(&C(ID_STYLE_COMBO), &v);
        return int(v);
    };
    auto formSel = [this](int16_t v, int reportOn) {
        Dlg_FillFormSelCombo(&C(ID_FORMSEL_COMBO), &v, reportOn);
        return int(v);
    };
    auto banner = [this](int16_t v, int pickOne) {
        Dlg_FillBannerCombo(&C(ID_BANNER_COMBO), &v, pickOne);
        return int(v);
    };
    auto rescale = [this](int16_t v, ITEM_REF item) {
        Dlg_FillRescaleCombo(&C(ID_RESCALE_COMBO), &v, item);
        return int(v);
    };
    auto fillSet = [this](int16_t v, int reportSet) {
        Dlg_FillFillSetCombo(&dlg, ID_FILLSET_COMBO, &v, reportSet);
        return int(v);
    };
    // Kept for the second case, because the first one needs a project without questions. Question
    // 3 sits on the other scale, which the rescale cases rely on.
    auto addQsts = [&] {
        AddQ(rating, "Age");
        AddQ(rating, "Brand");
        AddQ(other, "Colour");
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    // before changes the project ahead of the fill and may be empty; fill returns the choice
    // written back; sel is the position of the selected entry.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<int()> fill;
        int combo;
        std::vector<std::string> entries;
        int sel;
        int choice;
    };
    // The order matters: the questions added by the second case stay for the later ones, and the
    // written question added near the end becomes number 4. The "<Pick One>" entry appears for
    // choice 0 and is left out once a choice is given, so group 2 stands at index 4, behind three
    // questions and group 1. Rescale 3 stands at index 2, behind "None" and rescale 1.
    const Case cases[] = {
        {"no questions and three groups: group 1", nullptr, [&] { return ref(3, 0, 0); },
         ID_REF_COMBO, groups, 0, 0x2001},
        {"pick-one for choice 0", addQsts, [&] { return ref(3, 1, 0); }, ID_REF_COMBO,
         join(join({"<Pick One>"}, qsts), groups), 0, 0},
        {"a group found among the groups", nullptr, [&] { return ref(3, 1, 0x2002); }, ID_REF_COMBO,
         join(qsts, groups), 4, 0x2002},
        {"question 2", nullptr, [&] { return qst(2); }, ID_QST_COMBO, qsts, 1, 2},
        {"a group's reference is no question", nullptr, [&] { return qst(0x2002); }, ID_QST_COMBO,
         qsts, 0, 0},
        {"a style outside the styles becomes 1", nullptr, [&] { return style(500); },
         ID_STYLE_COMBO, styles, 0, 1},
        {"style 12", nullptr, [&] { return style(12); }, ID_STYLE_COMBO, styles, 11, 12},
        {"report-on value -1",
         nullptr,
         [&] { return formSel(-1, 1); },
         ID_FORMSEL_COMBO,
         {"All Forms", "Report-On Value", "F1: Males", "F2: Females"},
         1,
         -1},
        {"-1 without the report-on entry is All Forms",
         nullptr,
         [&] { return formSel(-1, 0); },
         ID_FORMSEL_COMBO,
         {"All Forms", "F1: Males", "F2: Females"},
         0,
         0},
        {"a banner that is none becomes 1",
         nullptr,
         [&] { return banner(9, 1); },
         ID_BANNER_COMBO,
         {"B1: By age", "B2: By region", "B3: By income"},
         0,
         1},
        {"pick-one banner for choice 0",
         nullptr,
         [&] { return banner(0, 1); },
         ID_BANNER_COMBO,
         {"<Pick One>", "B1: By age", "B2: By region", "B3: By income"},
         0,
         0},
        {"rescales that fit question 1's scale",
         nullptr,
         [&] { return rescale(3, 1); },
         ID_RESCALE_COMBO,
         {"None", "R1: Low-High", "R3: Halves"},
         2,
         3},
        {"a rescale that does not fit becomes 0",
         nullptr,
         [&] { return rescale(2, 1); },
         ID_RESCALE_COMBO,
         {"None", "R1: Low-High", "R3: Halves"},
         0,
         0},
        {"the one rescale of question 3's scale",
         nullptr,
         [&] { return rescale(2, 3); },
         ID_RESCALE_COMBO,
         {"None", "R2: Bands"},
         1,
         2},
        {"a scale no rescale fits: None alone",
         [&] { AddQ(AddScale(SC_WRITTEN), "Why"); },
         [&] { return rescale(2, 4); },
         ID_RESCALE_COMBO,
         {"None"},
         0,
         0},
        {"a question that does not exist: None",
         nullptr,
         [&] { return rescale(1, 40); },
         ID_RESCALE_COMBO,
         {"None"},
         0,
         0},
        {"a group's shared scale",
         nullptr,
         [&] { return rescale(1, 0x2002); },
         ID_RESCALE_COMBO,
         {"None", "R1: Low-High", "R3: Halves"},
         1,
         1},
        {"a fill set above the count with the report's set",
         nullptr,
         [&] { return fillSet(3, 1); },
         ID_FILLSET_COMBO,
         {"Use Report's Set", "1: Standard Set", "2: Pastels"},
         0,
         0},
        {"set 2 with the report's set",
         nullptr,
         [&] { return fillSet(2, 1); },
         ID_FILLSET_COMBO,
         {"Use Report's Set", "1: Standard Set", "2: Pastels"},
         2,
         2},
        {"set 0 without the report's set becomes 1",
         nullptr,
         [&] { return fillSet(0, 0); },
         ID_FILLSET_COMBO,
         {"1: Standard Set", "2: Pastels"},
         0,
         1},
        {"set 2 without the report's set",
         nullptr,
         [&] { return fillSet(2, 0); },
         ID_FILLSET_COMBO,
         {"1: Standard Set", "2: Pastels"},
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        // The fill has to run before the combo is read. Several cases share a combo, so this also
        // shows that a filler replaces the old entries.
        EXPECT_EQ(c.fill(), c.choice);
        EXPECT_EQ(Entries(c.combo), c.entries);
        EXPECT_EQ(C(c.combo).GetCurSel(), c.sel);
        // The item data is what ties an entry to its object, as the position alone does not give
        // the number when entries are skipped or lead entries are present.
        for (int i = 0; i < C(c.combo).GetCount(); ++i)
            EXPECT_EQ(C(c.combo).GetItemData(i), DataOf(c.entries[size_t(i)])) << i;
    }
}

TEST_F(PickersTest, EmptyListsGiveTheNoneValue) {
    // The choice names a group that does not exist. With groups alone asked for, "None" is the
    // group mark with number 0, 0x2000, whereas the questions and banners below fall back to a
    // plain 0.
    ITEM_REF r = 0x2004;
    Dlg_FillItemRefCombo(&C(ID_REF_COMBO), &r, DLG_REF_GROUPS, 0);
    EXPECT_EQ(Entries(ID_REF_COMBO), std::vector<std::string>{"None"});
    EXPECT_EQ(r, 0x2000);
    uint16_t q = 3;
    Dlg_FillQstCombo(&C(ID_QST_COMBO), &q);
    EXPECT_EQ(Entries(ID_QST_COMBO), std::vector<std::string>{"None"});
    EXPECT_EQ(q, 0);
    int16_t b = 2;
    Dlg_FillBannerCombo(&C(ID_BANNER_COMBO), &b, 0);
    EXPECT_EQ(Entries(ID_BANNER_COMBO), std::vector<std::string>{"None"});
    EXPECT_EQ(b, 0);
    EXPECT_EQ(C(ID_BANNER_COMBO).GetCurSel(), 0);
}

// Covers a long list as well as the label limit; the "Q1: " prefix does not count towards the
// thirty characters.
TEST_F(PickersTest, WithTwoThousandQuestionsEachLabelIsCutToThirtyCharacters) {
    int sc = AddScale(SC_WRITTEN);
    for (int i = 1; i <= 2000; ++i)
        ASSERT_EQ(AddQ(sc, "Question number " + std::to_string(i) + " about the brands you buy"),
                  i);
    ITEM_REF r = 1999;
    EXPECT_EQ(Dlg_FillItemRefCombo(&C(ID_REF_COMBO), &r, DLG_REF_QSTS, 0), 0);
    ASSERT_EQ(C(ID_REF_COMBO).GetCount(), 2000);
    EXPECT_EQ(r, 1999);
    // Question 1999 stands at index 1998, since no lead entry comes before the questions.
    EXPECT_EQ(C(ID_REF_COMBO).GetCurSel(), 1998);
    // "Question number 1 about the" has 27 characters and the three dots bring it to 30.
    EXPECT_EQ(C(ID_REF_COMBO).GetItemText(0), "Q1: Question number 1 about the...");
    // ASSERT is used here so that one broken label ends the test and does not repeat the failure
    // up to 2000 times.
    for (int i = 0; i < 2000; ++i) {
        std::string prefix = "Q" + std::to_string(i + 1) + ": ";
        std::string t = C(ID_REF_COMBO).GetItemText(i);
        ASSERT_EQ(t.compare(0, prefix.size(), prefix), 0) << t;
        ASSERT_LE(t.size() - prefix.size(), 30u) << t;
    }
}

TEST_F(PickersTest, FailuresKeepTheEntriesSoFarAndWriteTheChoiceBack) {
    int sc = AddScale(SC_RATING);
    AddQ(sc, "Age");
    AddQ(sc, "Brand");
    AddGroup("Ages", sc);
    AddGroup("Brands", sc);
    AddGroup("Colours", sc);

    // A name lookup that fails part-way.
    Fakes().failLabelOf = 2;
    // Group 3 is the choice, but the fill stops at group 2 and never gets to it. The choice
    // therefore falls back to the first entry, question 1, and is written back even though the
    // call fails.
    ITEM_REF r = 0x2003;
    EXPECT_EQ(Dlg_FillItemRefCombo(&C(ID_REF_COMBO), &r, 3, 0), 0xD011);
    EXPECT_EQ(Entries(ID_REF_COMBO),
              (std::vector<std::string>{"Q1: Age", "Q2: Brand", "G1: Ages"}));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(C(ID_REF_COMBO).GetCurSel(), 0);
    // The lookup's own error lies at the bottom and the filler adds its source above it with the
    // same code, so the stack shows the path of the failure.
    EXPECT_EQ(Errors(), (Stack{{0x7701, 0xD011}, {0x021D, 0xD011}}));
    ClearErrors();

    // A control that takes no entries refuses the first.
    Fakes().banners = {"By age"};
    int16_t b = 1;
    // The edit control stands in for a combo that cannot take an entry. The choice of 1 is left as
    // it was.
    EXPECT_EQ(Dlg_FillBannerCombo(&C(ID_PLAIN_EDIT), &b, 0), 0xD011);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(Errors(), (Stack{{0x0226, 0xD011}}));
    ClearErrors();

    // A missing combo or variable.
    int16_t v = 1;
    // The three calls run without clearing in between, so the stack afterwards holds one entry for
    // each in call order. Id 9999 is not in the dialog template, which makes it a missing control
    // too.
    EXPECT_EQ(Dlg_FillRescaleCombo(nullptr, &v, 1), 0xD005);
    EXPECT_EQ(Dlg_FillFormSelCombo(&C(ID_FORMSEL_COMBO), nullptr, 0), 0xD005);
    EXPECT_EQ(Dlg_FillTextStyleCombo(&C(9999), &v), 0xD005);
    EXPECT_EQ(Errors(), (Stack{{0x021B, 0xD005}, {0x021C, 0xD005}, {0x0222, 0xD005}}));
    ClearErrors();

    // A pending error: nothing is done, the filler adds its source.
    App_GetUtil()->_ErrStat_report(0x7702, 0xD004);
    uint16_t q = 2;
    // The pending code comes back in place of a new one, the combo stays empty and the choice is
    // not touched. The question filler adds source 0x021D, the same one the item filler added
    // above, so the source alone does not tell the two apart.
    EXPECT_EQ(Dlg_FillQstCombo(&C(ID_QST_COMBO), &q), 0xD004);
    EXPECT_EQ(C(ID_QST_COMBO).GetCount(), 0);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(Errors(), (Stack{{0x7702, 0xD004}, {0x021D, 0xD004}}));
    ClearErrors();
}

// A plain number is looked up among the project's questions, while a reference with 0x2000 asks
// for the group's shared scale.
TEST_F(PickersTest, RefScaleNamesTheQuestionsOrTheGroupsSharedScale) {
    int a = AddScale(SC_RATING), b = AddScale(SC_NUMBERS);
    AddQ(a);
    AddQ(b);
    AddGroup("Mixed", 0);
    AddGroup("Numbers", b);
    // Scale 0 is the answer for whatever has no single scale: question 3 and group 3 do not exist,
    // group 1 shares none, and 0, 0x2000 and 0x4001 name neither a question nor a group.
    const std::pair<ITEM_REF, int> cases[] = {{1, a},      {2, b},      {3, 0},
                                              {0, 0},      {0x2001, 0}, {0x2002, b},
                                              {0x2003, 0}, {0x4001, 0}, {0x2000, 0}};
    for (auto [ref, scale] : cases)
        EXPECT_EQ(Qst_GetRefScale(ref), scale) << std::hex << ref;
}

} // namespace

namespace {

// The fillers over the project's own rescales and fill sets.
TEST_F(PickersTest, TheProjectsRescalesAndFillSetsFillTheirCombos) {
    Rpt_InstallItemLookup();
    const int rate15 = AddScale(SC_RATING), other = AddScale(SC_RATING);
    Scale(rate15)->rateMin = 1;
    Scale(rate15)->rateMax = 5;
    // The range 0 to 4 has as many values as 1 to 5, so a rescale made for 1 to 5 must be kept out
    // by its end points and not by the number of steps.
    Scale(other)->rateMin = 0;
    Scale(other)->rateMax = 4;
    const int q = AddQ(rate15, "Age"), q2 = AddQ(other, "Brand");
    for (const char* name : {"Low-High", "Halves"}) {
        RESCALE r;
        Rescale_InitRecord(&r);
        r.source = RESCALE_SRC_RATING;
        r.rateLow = 1;
        r.rateHigh = 5;
        App_GetUtil()->ShoStrCpy(&r.name, name);
        ASSERT_GT(Rescale_Insert(Rescale_ProjectList(), &r, 0, 1), 0);
    }
    int16_t v = 2;
    Dlg_FillRescaleCombo(&C(ID_RESCALE_COMBO), &v, ITEM_REF(q));
    EXPECT_EQ(Entries(ID_RESCALE_COMBO),
              (std::vector<std::string>{"None", "R1: Low-High", "R2: Halves"}));
    EXPECT_EQ(v, 2);
    // v still holds 2 from the fill before. Neither rescale fits this question's scale, so "None"
    // remains and the choice drops to 0.
    Dlg_FillRescaleCombo(&C(ID_RESCALE_COMBO), &v, ITEM_REF(q2));
    EXPECT_EQ(Entries(ID_RESCALE_COMBO), (std::vector<std::string>{"None"}));
    EXPECT_EQ(v, 0);

    FILL_SET s;
    Fill_InitSet(&s);
    App_GetUtil()->ShoStrCpy(&s.name, "Pastels");
    // The new set gets number 2 because the project already has "Standard Set" as number 1.
    ASSERT_EQ(Fill_Insert(Fill_ProjectList(), &s, 0, 1), 2);
    v = 2;
    Dlg_FillFillSetCombo(&dlg, ID_FILLSET_COMBO, &v, 1);
    EXPECT_EQ(Entries(ID_FILLSET_COMBO),
              (std::vector<std::string>{"Use Report's Set", "1: Standard Set", "2: Pastels"}));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(Errors().empty());
}

// The banner filler over the project's own banners.
TEST_F(PickersTest, TheProjectsBannersFillTheirCombo) {
    Rpt_InstallItemLookup();
    int16_t v = 0;
    // With no banners and a pick-one request for choice 0, "<Pick One>" stands alone and takes the
    // place of "None".
    Dlg_FillBannerCombo(&C(ID_BANNER_COMBO), &v, 1);
    EXPECT_EQ(Entries(ID_BANNER_COMBO), (std::vector<std::string>{"<Pick One>"}));
    for (const char* name : {"Region", "Age by gender"}) {
        BANNER* b = nullptr;
        // Starting from a null pointer, the resize to 0 supplies the banner that the name is then
        // copied into.
        ASSERT_EQ(Banner_Resize(&b, 0), 0);
        App_GetUtil()->ShoStrCpy(&b->name, name);
        ASSERT_GT(BannerList_Insert(BannerList_ProjectList(), &b, 0), 0);
    }
    // Pick-one is still requested, but the choice now names an existing banner, so the lead entry
    // disappears and banner 2 is selected.
    v = 2;
    Dlg_FillBannerCombo(&C(ID_BANNER_COMBO), &v, 1);
    EXPECT_EQ(Entries(ID_BANNER_COMBO),
              (std::vector<std::string>{"B1: Region", "B2: Age by gender"}));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(Errors().empty());
}

// The item filler over the project's own question groups, an automatic
// one of a grid among them.
TEST_F(PickersTest, TheProjectsQuestionGroupsFillTheItemCombo) {
    Rpt_InstallItemLookup();
    const int sc = AddScale(SC_RATING);
    const int q = AddQ(sc, "Age");
    QGROUP g;
    QGroup_Init(&g);
    App_GetUtil()->ShoStrCpy(&g.name, "Spending over the whole year");
    // Inserted before the grid's group, which fixes the numbering: this one is group 1 and the
    // automatic one becomes group 2.
    ASSERT_EQ(QGroup_Insert(QGroup_ProjectList(), &g, 0, 1), 1);
    GRID_RCD grid;
    Grid_Init(&grid, "Sat", nullptr);
    // A grid of one row and one column needs a matrix of one 16-bit question number, hence the two
    // bytes allocated below. The block comes from the program's own allocator and is not a local
    // array.
    grid.rows = grid.cols = 1;
    void* m = nullptr;
    App_GetUtil()->ShoAlloc(&m, 2);
    *static_cast<int16_t*>(m) = int16_t(q);
    grid.matrix = static_cast<int16_t*>(m);
    const int n = Grid_Add(Qst_ProjectStore(), &grid);
    // The automatic group comes from this call, so the grid has to be in the store first. The item
    // combo is filled after it, or group 2 would not exist.
    ASSERT_EQ(Grid_SyncAutoGroups(Qst_ProjectStore(), n, 0), 0);
    ITEM_REF r = 0x2002;
    Dlg_FillItemRefCombo(&C(ID_REF_COMBO), &r, DLG_REF_QSTS | DLG_REF_GROUPS, 0);
    // The automatic group's entry names its grid between number and name, using the number
    // Grid_Add returned. It follows question 1 and group 1, so it is expected at index 2.
    const std::vector<std::string> want = {"Q1: Age", "G1: Spending over the whole year",
                                           "G2 [Auto on grid " + std::to_string(n) + "]: Sat"};
    EXPECT_EQ(Entries(ID_REF_COMBO), want);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(C(ID_REF_COMBO).GetItemData(i), DataOf(want[size_t(i)])) << i;
    EXPECT_EQ(r, 0x2002);
    EXPECT_EQ(C(ID_REF_COMBO).GetCurSel(), 2);
    EXPECT_TRUE(Errors().empty());
}

} // namespace
