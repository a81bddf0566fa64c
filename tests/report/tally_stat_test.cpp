// Statistics, row percents and output labels of tally entries, and tallies
// of question groups (checked with the script in tally_compute_test.cpp).
#include <cmath>
#include <cstring>
#include <string>

#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "tally_fixture.h"

namespace {

// Initialised by a call before main runs, so Tally_EmptyValue must not depend on anything a
// fixture sets up. Results are tested against it with Tally_IsEmptyValue rather than with ==.
const float kEmpty = Tally_EmptyValue();

// The kind becomes the whole options word, so callers must OR further option bits in afterwards.
// Name and items are allocated from the registered util and travel as plain pointers: copies of
// the returned struct share the same blocks.
QGROUP Group(int kind, const std::vector<ITEM_REF>& refs) {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    QGROUP g;
    QGroup_Init(&g);
    g.options = uint32_t(kind);
    g.name = projutil::DupStr(u, "Group");
    g.itemCount = int16_t(refs.size());
    g.items = projutil::AllocBlk<QGROUP_ITEM>(u, long(sizeof(QGROUP_ITEM) * refs.size()));
    for (size_t k = 0; k < refs.size(); ++k) {
        QGroupItem_Init(&g.items[k]);
        g.items[k].item = refs[k];
    }
    return g;
}

// The copy lets callers pass a temporary list. Sizes assume a 4-byte float in both the allocation
// and the memcpy.
float* Floats(const std::vector<float>& v) {
    auto* f = projutil::AllocBlk<float>(MORVELL_UTIL::Registered(), 4L * long(v.size()));
    std::memcpy(f, v.data(), 4 * v.size());
    return f;
}

// Takes the group by value, but the name, items, labels and edges behind it are the caller's
// blocks. Nothing here frees them after the insert.
int AddGroup(QGROUP g) {
    return QGroup_Insert(QGroup_ProjectList(), &g, 0, 1);
}

// A plain number means a question; the QG bit marks the same number as a group, so question 1 and
// group 1 give different tally keys.
ITEM_REF GroupRef(int n) {
    return ITEM_REF(ITEM_REF_QGROUP | n);
}

} // namespace

// Figures go into the map under fixed names, so renaming a key breaks the comparison with the
// script. A failing ASSERT returns from this method alone and leaves the later names absent.
void TallyTest::PutStatFigures(std::map<std::string, double>& got) {
    TALLY_ENTRY* e = Entry(Key(1));
    ASSERT_NE(e, nullptr);
    for (int r = 1; r <= 6; ++r) {
        double c = 0, p = 0;
        EXPECT_EQ(Tally_GetRowPct(e, r, 0, 0, 0, &c, &p), 0);
        got["stat.rating.pct." + std::to_string(r)] = p;
        // Only the fifth argument differs from the call above. It overwrites p, so the first
        // percent has to be stored before this call.
        Tally_GetRowPct(e, r, 0, 0, 1, &c, &p);
        got["stat.rating.tpct." + std::to_string(r)] = p;
    }
    double c = 0, p = 0;
    // Row 0xFFFF stands for the forms without an answer. The figure kept is the count, not the
    // percent.
    Tally_GetRowPct(e, 0xFFFF, 0, 0, 0, &c, &p);
    got["stat.rating.noanswer"] = c;
    got["stat.rating.top2"] = Tally_GetStat(e, TS_TOP_BOX, 0x02, 0, 0);
    // The box argument packs two counts: the low four bits for top boxes, the next four for bottom
    // boxes. So 0x02 above is the top two and 0x20 the bottom two.
    got["stat.rating.bottom2"] = Tally_GetStat(e, TS_BOTTOM_BOX, 0x20, 0, 0);
    got["stat.rating.freqerr68"] = Tally_GetStat(e, TS_FREQ_ERR68, 0, 0, 0);
    got["stat.rating.freqerr"] = Tally_GetStat(e, TS_FREQ_ERR, 0, 0, 0);
    // Only reads the entry; the caller still has to release it. These figures need no box counts,
    // hence the NoBox form.
    auto numeric = [&](const std::string& name, TALLY_ENTRY* t) {
        got[name + ".mean"] = Tally_GetStatNoBox(t, TS_MEAN, 0, 0);
        got[name + ".sd"] = Tally_GetStatNoBox(t, TS_STD_DEV, 0, 0);
        got[name + ".twosd"] = Tally_GetStatNoBox(t, TS_TWO_STD_DEV, 0, 0);
        got[name + ".meanerr68"] = Tally_GetStatNoBox(t, TS_MEAN_ERR68, 0, 0);
        got[name + ".meanerr"] = Tally_GetStatNoBox(t, TS_MEAN_ERR, 0, 0);
    };
    numeric("stat.rating", e);
    Tally_ReleaseEntry(Cache(), e);
    e = Entry(Key(4));
    ASSERT_NE(e, nullptr);
    numeric("stat.number", e);
    Tally_ReleaseEntry(Cache(), e);

    // g1: On Scales over two rescaled items.
    const int ra = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 2, 3, 1, 2}, 3, 4);
    const int rb = AddRescale(int16_t(wbox), 3, {0, 0, 0, 1, 2, 3}, 3, 4);
    // The rescale numbers stored on the items come from AddRescale, so both rescales must exist
    // before the group is built.
    QGROUP g1 = Group(QG_KIND_SCALES, {1, 6});
    g1.items[0].rescale = int16_t(ra);
    g1.items[1].rescale = int16_t(rb);
    const int n1 = AddGroup(g1);
    ASSERT_EQ(QGroup_GetValueKind(QGroup_Get(QGroup_ProjectList(), n1)), 0);
    e = Entry(Key(GroupRef(n1)));
    ASSERT_NE(e, nullptr);
    // Counts of such an entry are read through Tally_GetCount, not from e->counts, which HandEntry
    // below fills with 16-bit integers.
    EXPECT_TRUE(e->flags & TALLY_FLOATS);
    for (int r = 1; r <= e->rows; ++r)
        got["g1.count." + std::to_string(r)] = Tally_GetCount(e, r, 0, 0);
    got["g1.total"] = Tally_GetStat(e, TS_TOTAL, 0, 0, 0);
    got["g1.answered"] = Tally_GetStat(e, TS_ANSWERED, 0, 0, 0);
    got["g1.mean"] = Tally_GetStat(e, TS_MEAN, 0, 0, 0);
    Tally_ReleaseEntry(Cache(), e);
    // The same group now serves as the columns, with the rating question as rows.
    e = Entry(Key(1, GroupRef(n1)));
    ASSERT_NE(e, nullptr);
    // The grid recorded below runs one column past cols, so it holds 6 x 4 = 24 figures.
    ASSERT_EQ(e->cols, 3);
    for (int r = 1; r <= 6; ++r)
        for (int col = 1; col <= 4; ++col)
            got["g1col.count." + std::to_string(r) + "." + std::to_string(col)] =
                Tally_GetCount(e, r, col, 0);
    Tally_ReleaseEntry(Cache(), e);

    // g2: Point Scores, a number per form.
    QGROUP g2 = Group(QG_KIND_POINTS, {1, 2});
    // Points are indexed by answer position: index 1 to 5 are the ratings, index 6 the n/a row,
    // and index 0 belongs to no rating.
    g2.items[0].points = Floats({0, 1, 2, 3, 4, 5, 0});
    // Q2 has four boxes and then Other at position 5, so a ticked Other is worth 10 points.
    g2.items[1].points = Floats({0, 1, 2, 3, 4, 10});
    const int n2 = AddGroup(g2);
    e = Entry(Key(GroupRef(n2)));
    ASSERT_NE(e, nullptr);
    // Without QG_BINS the score stays a number per form, so there are no rows to count and only
    // the numeric statistics apply.
    EXPECT_EQ(e->rows, 0);
    numeric("g2", e);
    Tally_ReleaseEntry(Cache(), e);

    // g3: Weighted Scores cut into three bins.
    QGROUP g3 = Group(QG_KIND_WEIGHTED, {1, 6});
    // The first item counts twice as much as the second, and both are mapped to the same 0 to 10
    // span before they are combined.
    g3.items[0].weight = 2;
    g3.items[1].weight = 1;
    for (int i = 0; i < 2; ++i) {
        g3.items[i].lowScore = 0;
        g3.items[i].highScore = 10;
    }
    // The field at bit 11 is the least number of answered items, here one. The field at bit 3
    // selects how bins are valued; GroupScoresOfOneForm uses 2 there for descending values.
    g3.options |= QG_BINS | (1u << 3) | (1u << 11);
    // One label more than there are bins: index 0 is for no answer, so bin r reads labels[r] and
    // row 2 must come out as "Mid".
    const char* labels[] = {"No Answer", "Low", "Mid", "High"};
    Create(&g3.labels, 4, int(sizeof(const char*)), labels);
    // Two edges make three bins. They lie on the 0 to 100 range of the weighted score, not on the
    // items' 0 to 10.
    g3.binEdges = Floats({30, 60});
    const int n3 = AddGroup(g3);
    e = Entry(Key(GroupRef(n3)));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->rows, 3);
    for (int r = 1; r <= 3; ++r)
        got["g3.count." + std::to_string(r)] = Tally_GetCount(e, r, 0, 0);
    got["g3.answered"] = Tally_GetStat(e, TS_ANSWERED, 0, 0, 0);
    got["g3.mean"] = Tally_GetStat(e, TS_MEAN, 0, 0, 0);
    EXPECT_STREQ(Tally_GetOutputLabel(e, 2, 1, 0, nullptr), "Mid");
    Tally_ReleaseEntry(Cache(), e);
}

namespace {

// A computed entry of rows x one cell from counts and the cell's bases.
struct HandEntry {
    TALLY_ENTRY e;
    std::vector<uint16_t> counts;
    TALLY_STAT stat{};
    // The entry points into this object's own vector and stat member, so build it in place and do
    // not copy it. The answered base is summed from the counts while the total is given: {50, 30,
    // 20} with 120 leaves 20 forms unanswered.
    HandEntry(std::vector<uint16_t> c, float total, uint32_t flags = 0) : counts(std::move(c)) {
        Tally_InitEntry(&e);
        e.key.row = 1;
        e.rows = uint16_t(counts.size());
        e.cells = 1;
        e.flags = TALLY_COMPUTED | flags;
        e.counts = counts.data();
        stat.totalBase = total;
        for (uint16_t n : counts)
            stat.answeredBase += n;
        // Reversed extremes mean that no number has been seen yet; the first real value would
        // replace both.
        stat.min = 1e38f;
        stat.max = -1e38f;
        e.stats = &stat;
    }
    // The pointers lead to members that are not heap blocks of the entry. Dropping them first
    // leaves nothing for a later teardown of e to free.
    ~HandEntry() {
        e.counts = nullptr;
        e.stats = nullptr;
    }
};

} // namespace

TEST_F(TallyTest, BoxSumsByOrder) {
    // Five ratings and an n/a row of 10 answers each.
    struct Case {
        uint32_t word;
        // A count above the number of rated rows is cut back: 0x06 asks for six top boxes, but
        // only the five ratings are summed and the n/a row stays out.
        int boxes;
        uint32_t flags;
        // The n/a row is never summed but stays in the base: two boxes are 20 of 60 answers, or
        // 200/6 percent, not 20 of 50.
        float want;
    } cases[] = {
        {TS_TOP_BOX, 0x02, TALLY_ROW_NA, 200.0f / 6},                    // rows 4 and 5
        {TS_TOP_BOX, 0x02, TALLY_ROW_NA | TALLY_BEST_FIRST, 200.0f / 6}, // rows 1 and 2
        {TS_BOTTOM_BOX, 0x10, TALLY_ROW_NA, 100.0f / 6},                 // row 1
        {TS_TOP_BOX, 0x06, TALLY_ROW_NA, 500.0f / 6},                    // all five
        {TS_TOP_BOX, 0x02, TALLY_ROW_NA | TALLY_UNORDERED, kEmpty},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the flags differ and the entry points into its own
        // counts.
        HandEntry h({10, 10, 10, 10, 10, 10}, 60, c.flags);
        const float got = Tally_GetStat(&h.e, c.word, c.boxes, 0, 0);
        if (Tally_IsEmptyValue(c.want))
            EXPECT_TRUE(Tally_IsEmptyValue(got));
        else
            EXPECT_FLOAT_EQ(got, c.want) << std::hex << c.word << " " << c.boxes;
    }
    // Which rows: best first sums the first two.
    HandEntry h({1, 2, 3, 4, 5, 0}, 15, TALLY_ROW_NA);
    // Uneven counts show which rows were taken, which equal tens cannot. Rows 4 and 5 give 9 of
    // 15, or 60 percent; best first takes rows 1 and 2, 3 of 15, or 20 percent.
    EXPECT_FLOAT_EQ(Tally_GetStat(&h.e, TS_TOP_BOX, 2, 0, 0), 60);
    h.e.flags |= TALLY_BEST_FIRST;
    EXPECT_FLOAT_EQ(Tally_GetStat(&h.e, TS_TOP_BOX, 2, 0, 0), 20);
    // A box statistic needs a box count, which this call cannot pass, so the result is empty.
    EXPECT_TRUE(Tally_IsEmptyValue(Tally_GetStatNoBox(&h.e, TS_TOP_BOX, 0, 0)));
    EXPECT_EQ(mu.ErrStat_HowMany(), 1);
    ClearErrors();
}

TEST_F(TallyTest, CellStatisticsAndPercents) {
    // Deviation of 2 and 4 with weight 1 each.
    TALLY_STAT s{6, 20, 2, 4, kEmpty, 2, 2, 2};
    // The cell holds the sum 6 and the sum of squares 20 over two answers. The variance divides by
    // n - 1: (20 - 36/2) / 1 = 2.
    EXPECT_FLOAT_EQ(Tally_CellStat(&s, TS_STD_DEV), std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(Tally_CellStat(&s, TS_MEAN), 3);
    EXPECT_FLOAT_EQ(Tally_CellStat(&s, TS_MIN | TS_MAX), 2);
    TALLY_STAT one{2, 4, 2, 2, kEmpty, 1, 1, 1};
    // With one answer n - 1 is zero, so there is no deviation, although the mean would exist.
    EXPECT_TRUE(Tally_IsEmptyValue(Tally_CellStat(&one, TS_STD_DEV)));
    EXPECT_TRUE(Tally_IsEmptyValue(Tally_CellStat(nullptr, TS_MEAN)));
    // Largest percent 50 on an answered base of 100.
    HandEntry h({50, 30, 20}, 120);
    // One standard error of a percent: sqrt(50 x 50 / 100) = 5. The next line expects twice that.
    // A base of 120 would give smaller values, so the answered base matters.
    EXPECT_FLOAT_EQ(Tally_GetStat(&h.e, TS_FREQ_ERR68, 0, 0, 0), 5);
    EXPECT_FLOAT_EQ(Tally_GetStat(&h.e, TS_FREQ_ERR, 0, 0, 0), 10);
    double c = 0, p = 0;
    EXPECT_EQ(Tally_GetRowPct(&h.e, 0xFFFF, 0, 0, 0, &c, &p), 0);
    EXPECT_EQ(c, 20);
    // An empty cell: no percents and no frequency errors.
    HandEntry none({0, 0, 0}, 5);
    // An empty cell is no failure: the call still returns 0 with a count of 0, and only the
    // percent, which would divide by zero, is empty.
    EXPECT_EQ(Tally_GetRowPct(&none.e, 1, 0, 0, 0, &c, &p), 0);
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(Tally_IsEmptyValue(p));
    EXPECT_TRUE(Tally_IsEmptyValue(Tally_GetStat(&none.e, TS_FREQ_ERR, 0, 0, 0)));
    // Problems come back as results.
    none.e.problem = 42;
    // The entry's own problem code is handed back unchanged, and a null entry has the fixed code
    // 51.
    EXPECT_EQ(Tally_CheckFreqs(&none.e), 42);
    EXPECT_EQ(Tally_CheckFreqs(nullptr), 51);
    // Without the computed flag the statistics are not read at all. This comes last because it
    // spoils the entry for further checks.
    none.e.flags &= ~TALLY_COMPUTED;
    EXPECT_TRUE(Tally_IsEmptyValue(Tally_GetStat(&none.e, TS_MEAN, 0, 0, 0)));
    EXPECT_EQ(mu.ErrStat_HowMany(), 1);
    ClearErrors();
}

TEST_F(TallyTest, LabelsAndLegendsOfOtherAndNa) {
    std::vector<TallyForm> forms(4);
    forms[0].boxes = 1;
    forms[1].boxes = 16;
    // 16 is bit 4, the fifth position, which is Other on this question; the text is what was
    // written beside it.
    forms[1].other = "kiwi";
    LoadForms(forms);
    // Q2 without the written Other answers broken out: four boxes, then
    // Other; the rating question has its n/a row.
    TALLY_KEY k = Key(2);
    k.rowBins.binFlags = 1;
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    ASSERT_EQ(e->rows, 5);
    char want[kRptLblTextSize];
    // The expected text is read from the project's label set, so the test follows that set instead
    // of repeating its wording.
    RptLbl_GetText(RptLbl_ProjectSet(), 21, want, 1, nullptr);
    EXPECT_STREQ(Tally_GetOutputLabel(e, 5, 1, 0, nullptr), want);
    // 0xFFFE names the Other row whatever its position, so it must agree with row 5. 0xFFFF names
    // the no-answer row in the same way.
    EXPECT_STREQ(Tally_GetOutputLabel(e, 0xFFFE, 1, 0, nullptr), want);
    RptLbl_GetText(RptLbl_ProjectSet(), 20, want, 1, nullptr);
    EXPECT_STREQ(Tally_GetOutputLabel(e, 0xFFFF, 1, 0, nullptr), want);
    // Room for two characters and the terminator.
    char legend[3];
    Tally_GetOutputLegend(e, 5, legend, 1);
    EXPECT_STREQ(legend, "ot");
    Tally_ReleaseEntry(Cache(), e);
    // Both an Other and an n/a position: the last is n/a, the one before
    // Other.
    TALLY_ENTRY both;
    Tally_InitEntry(&both);
    // Labels and legends need only the row question, the row count and the flags, so this entry
    // gets no counts or statistics.
    both.key.row = 2;
    both.rows = 6;
    both.flags = TALLY_COMPUTED | TALLY_ROW_OTHER | TALLY_ROW_NA;
    RptLbl_GetText(RptLbl_ProjectSet(), 23, want, 1, nullptr);
    EXPECT_STREQ(Tally_GetOutputLabel(&both, 6, 1, 0, nullptr), want);
    RptLbl_GetText(RptLbl_ProjectSet(), 21, want, 1, nullptr);
    EXPECT_STREQ(Tally_GetOutputLabel(&both, 5, 1, 0, nullptr), want);
    Tally_GetOutputLegend(&both, 6, legend, 1);
    char na[3];
    // Here the n/a position goes by the code 0xFFFD, next to 0xFFFE for Other and 0xFFFF for no
    // answer.
    Scale_GetPosLegend(Qst_GetScale(Qst_ProjectStore(), 2), 0xFFFD, na);
    EXPECT_STREQ(legend, na);
    // Ratings read label 24.
    k = Key(1);
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    EXPECT_STREQ(Tally_GetOutputLabel(e, 3, 1, 0, nullptr), "Rated 3");
    Tally_ReleaseEntry(Cache(), e);
    EXPECT_EQ(Tally_GetOutputLabel(&both, 1, 4, 0, nullptr), nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 1);
    ClearErrors();
}

TEST_F(TallyTest, AvailableStatistics) {
    int noFreq = 0, noNum = 0;
    const BIN_SORT autoBins{0, 0, 1};
    EXPECT_EQ(Tally_GetAvailStats(Cache(), 3, 0, &autoBins, &noFreq, &noNum), 0u);
    // A zero mask alone would not tell which side failed, so both out flags are checked as well.
    EXPECT_TRUE(noFreq && noNum);
    const uint32_t rating = Tally_GetAvailStats(Cache(), 1, 0, nullptr, &noFreq, &noNum);
    EXPECT_TRUE(rating & TS_TOP_BOX);
    EXPECT_TRUE(rating & TS_MEAN);
    EXPECT_FALSE(noFreq || noNum);
    const uint32_t checks = Tally_GetAvailStats(Cache(), 2, 0, nullptr, &noFreq, &noNum);
    EXPECT_TRUE(checks & TS_FREQ_ERR);
    // Check boxes have no order and no numeric value, which rules out box sums and means but not
    // the frequency error.
    EXPECT_FALSE(checks & (TS_TOP_BOX | TS_MEAN));
    EXPECT_TRUE(noNum);
    // A group with a letter has nothing.
    const int g = AddGroup(Group(QG_KIND_SCALES, {}));
    EXPECT_EQ(Tally_GetAvailStats(Cache(), GroupRef(g), 0, nullptr, &noFreq, &noNum), 0u);
}

TEST_F(TallyTest, GroupScoresOfOneForm) {
    // Form 1 answers only Q6, form 2 nothing, forms 3 to 6 rate 1 to 4.
    std::vector<TallyForm> forms(6);
    // Only the second of three boxes is ticked, so Q6 has the value 2 and lies halfway up its
    // range.
    forms[0].wbox = 2;
    for (int i = 0; i < 4; ++i)
        forms[size_t(i) + 2].rating = i + 1;
    Qst_GetScale(Qst_ProjectStore(), 6)->boxes->flags |= 1u << 1; // boxes worth 1 to 3
    LoadForms(forms);
    float score = 0;
    int bin = 0;
    // At least 3 of 5 items answered: Q6 twice is not enough.
    QGROUP five = Group(QG_KIND_WEIGHTED, {1, 1, 1, 6, 6});
    for (int i = 0; i < 5; ++i) {
        five.items[i].weight = 1;
        five.items[i].lowScore = 2;
        five.items[i].highScore = 4;
    }
    // Sets the least number of answered items to 3. Form 1 answers Q6 alone, which counts for two
    // of the five items, one short.
    five.options |= 3u << 11;
    // Points at the stored group, so the option changes below take effect without another insert.
    QGROUP* g = QGroup_Get(QGroup_ProjectList(), AddGroup(five));
    EXPECT_EQ(QGroup_ScoreForm(g, 1, &score, &bin), -1);
    EXPECT_TRUE(Tally_IsEmptyValue(score));
    EXPECT_EQ(bin, 0xFFFF);
    // Nothing answered: removed from the weight gives no score; taken as
    // the low end it scores the weighted low ends (2 on 2-4, mapped to 0).
    g->options &= ~(QG_MIN_ANSWERED | QG_REFRESHED);
    // The value 2 in the QG_MISSING field takes unanswered items out of the weight. For form 2
    // that leaves a total weight of zero and so no score.
    g->options |= 2u << 6;
    EXPECT_EQ(QGroup_ScoreForm(g, 2, &score, &bin), -1);
    g->options &= ~(QG_MISSING | QG_REFRESHED);
    EXPECT_EQ(QGroup_ScoreForm(g, 2, &score, &bin), 0);
    EXPECT_FLOAT_EQ(score, 0);
    // Form 1: Q6 box 2 twice, item score 3 (the middle of 2-4), three low
    // ends of 2: mean 2.4 on 2-4 is 20 on 0-100.
    EXPECT_EQ(QGroup_ScoreForm(g, 1, &score, &bin), 0);
    EXPECT_NEAR(score, 20, 1e-4);
    // Point scores in bins below 10, 10 to 20, 20 and up.
    QGROUP pts = Group(QG_KIND_POINTS, {1});
    pts.items[0].points = Floats({0, 9.99f, 10, 20, 25, 0, 0});
    // With bins the score is the bin's value, not the points. The 2 at bit 3 makes the values
    // fall, so the lowest of three bins is worth 3.
    pts.options |= QG_BINS | (2u << 3);
    const char* labels[] = {"No Answer", "Low", "Mid", "High"};
    Create(&pts.labels, 4, int(sizeof(const char*)), labels);
    pts.binEdges = Floats({10, 20});
    g = QGroup_Get(QGroup_ProjectList(), AddGroup(pts));
    // An edge belongs to the bin above it: 9.99 falls in bin 1, exactly 10 in bin 2, exactly 20 in
    // bin 3.
    const int bins[] = {1, 2, 3, 3};
    for (int f = 3; f <= 6; ++f) {
        EXPECT_EQ(QGroup_ScoreForm(g, f, &score, &bin), 0) << f;
        EXPECT_EQ(bin, bins[f - 3]) << f;
        EXPECT_EQ(score, 4 - bins[f - 3]) << f; // descending values 3, 2, 1
    }
    // Kind 1 groups are scored by their shares; a form beyond the answers
    // is refused.
    EXPECT_EQ(QGroup_ScoreForm(g, 7, &score, &bin), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    ClearErrors();
    QGROUP* sheet = QGroup_Get(QGroup_ProjectList(), AddGroup(Group(QG_KIND_SHEET, {1})));
    // A group kind that cannot be scored per form returns a letter, distinct from 0 for a score
    // and -1 for none.
    EXPECT_EQ(QGroup_ScoreForm(sheet, 3, &score, &bin), 'I');
}
