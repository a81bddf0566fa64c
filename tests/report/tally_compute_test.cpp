// The tally computation against an independent count of the same forms by
// tests/data/tally_check.py, and the cases worked by hand.
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <string>

#include "platform/base/files.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rescale.h"
#include "tally_fixture.h"

namespace {

using Figures = std::map<std::string, double>;

// Rows, bases and sums of one entry under a name.
void Put(Figures& out, const std::string& name, TALLY_ENTRY* e, int col = 0) {
    for (int r = 1; r <= e->rows; ++r)
        out[name + ".count." + std::to_string(r)] = Tally_GetCount(e, r, col, 0);
    const TALLY_STAT* s = Tally_StatCell(e, col, 0);
    out[name + ".total"] = s->totalBase;
    out[name + ".answered"] = s->answeredBase;
    out[name + ".sum"] = s->sum;
    out[name + ".sumsq"] = s->sumSq;
    out[name + ".min"] = s->min;
    out[name + ".max"] = s->max;
    if (!Tally_IsEmptyValue(s->median)) out[name + ".median"] = s->median;
}

// Two entries of one key counted two ways agree in every count, base and
// statistic; the answered forms over every cell.
double ExpectSameEntry(const TALLY_ENTRY* a, const TALLY_ENTRY* b, const std::string& at) {
    EXPECT_EQ(a->rows, b->rows) << at;
    EXPECT_EQ(a->cols, b->cols) << at;
    EXPECT_EQ(a->layers, b->layers) << at;
    if (a->rows != b->rows || a->cols != b->cols || a->layers != b->layers) return 0;
    EXPECT_EQ(a->flags, b->flags) << at;
    EXPECT_TRUE(Tally_IsEmptyValue(a->chiConf) ? Tally_IsEmptyValue(b->chiConf)
                                               : a->chiConf == b->chiConf)
        << at;
    double answered = 0;
    for (int l = a->layers ? 1 : 0; l <= (a->layers ? a->layers + 1 : 0); ++l)
        for (int col = a->cols ? 1 : 0; col <= (a->cols ? a->cols + 1 : 0); ++col) {
            const std::string cell = at + " cell " + std::to_string(col) + "." + std::to_string(l);
            for (int r = 1; r <= a->rows; ++r)
                EXPECT_EQ(Tally_GetCount(a, r, col, l), Tally_GetCount(b, r, col, l))
                    << cell << " row " << r;
            const TALLY_STAT* s = Tally_StatCell(const_cast<TALLY_ENTRY*>(a), col, l);
            const TALLY_STAT* t = Tally_StatCell(const_cast<TALLY_ENTRY*>(b), col, l);
            answered += s->answeredBase;
            EXPECT_EQ(s->totalBase, t->totalBase) << cell;
            EXPECT_EQ(s->answeredBase, t->answeredBase) << cell;
            EXPECT_EQ(s->numWeight, t->numWeight) << cell;
            EXPECT_FLOAT_EQ(s->sum, t->sum) << cell;
            EXPECT_FLOAT_EQ(s->sumSq, t->sumSq) << cell;
            EXPECT_EQ(s->min, t->min) << cell;
            EXPECT_EQ(s->max, t->max) << cell;
            EXPECT_TRUE(Tally_IsEmptyValue(s->median) ? Tally_IsEmptyValue(t->median)
                                                      : s->median == t->median)
                << cell;
        }
    return answered;
}

} // namespace

TEST_F(TallyTest, EveryFigureAgreesWithTheScript) {
    const std::vector<TallyForm> forms = Seeded(2000, 20261216);
    // Q6's boxes in ascending order, for the weighted group.
    Qst_GetScale(Qst_ProjectStore(), 6)->boxes->flags |= 1u << 1;
    LoadForms(forms);
    const std::string csv = Path("forms.csv");
    const std::string text = Csv(forms);
    ASSERT_TRUE(pbase::WriteFileAtomic(csv, text.data(), text.size()));
    const Figures want = RunScript(csv);
    ASSERT_GT(want.size(), 60u) << "python3 and tests/data/tally_check.py are needed";

    Figures got;
    TALLY_ENTRY* e = Entry(Key(1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rows, 6);
    EXPECT_TRUE(e->flags & TALLY_ROW_NA);
    EXPECT_FALSE(e->flags & TALLY_FLOATS);
    Put(got, "rating", e);
    Tally_ReleaseEntry(Cache(), e);

    e = Entry(Key(1, 6));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cols, 3);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 4; ++c)
            got["xtab.count." + std::to_string(r) + "." + std::to_string(c)] =
                Tally_GetCount(e, r, c, 0);
    for (int c = 1; c <= 4; ++c)
        got["xtab.answered." + std::to_string(c)] = Tally_StatCell(e, c, 0)->answeredBase;
    double chi = 0;
    got["xtab.df"] = Tally_ChiSquareValue(e, &chi, nullptr, nullptr);
    got["xtab.chi"] = chi;
    if (!Tally_IsEmptyValue(e->chiConf)) got["xtab.conf"] = e->chiConf;
    Tally_ReleaseEntry(Cache(), e);

    for (auto [name, q] : {std::pair{"boxes", 2}, {"written", 3}, {"number", 4}, {"date", 5}}) {
        e = Entry(Key(q));
        ASSERT_NE(e, nullptr) << name;
        Put(got, name, e);
        Tally_ReleaseEntry(Cache(), e);
    }

    const int sel = AddSel(nullptr, Weights(2, 0.5f, 1));
    e = Entry(Key(1, 0, sel));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flags & TALLY_FLOATS);
    EXPECT_FALSE(e->flags & TALLY_MEDIANS); // weighted: no medians
    Put(got, "wrating", e);
    Tally_ReleaseEntry(Cache(), e);

    PutStatFigures(got);

    for (const auto& [name, v] : want) {
        ASSERT_TRUE(got.count(name)) << name;
        EXPECT_NEAR(got[name], v, 1e-4 * std::max(1.0, std::fabs(v))) << name;
    }
    // Every row the engine made is one the script counted.
    for (const auto& [name, v] : got)
        if (name.find(".count.") != std::string::npos) EXPECT_TRUE(want.count(name)) << name;
}

TEST_F(TallyTest, HandCases) {
    // Weights 2 and 0.5 on two forms that chose the same box; a form with
    // no rating adds to the total base only; voided and deleted forms never
    // count.
    std::vector<TallyForm> forms(5);
    forms[0].rating = 3, forms[0].wbox = 1;
    forms[1].rating = 3, forms[1].wbox = 2;
    forms[2].wbox = 3;
    forms[3].rating = 4, forms[3].wbox = 1, forms[3].status = 1;
    forms[4].rating = 4, forms[4].wbox = 1, forms[4].status = 2;
    LoadForms(forms);
    const int sel = AddSel(nullptr, Weights(2, 0.5f, 1));
    TALLY_KEY k = Key(1, 0, sel);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    EXPECT_TRUE(e->flags & TALLY_FLOATS);
    EXPECT_FLOAT_EQ(*Tally_CountCellFloat(e, 3, 0, 0), 2.5f);
    EXPECT_FLOAT_EQ(Tally_GetCount(e, 4, 0, 0), 0);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->totalBase, 3.5f);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->answeredBase, 2.5f);
    Tally_ReleaseEntry(Cache(), e);

    k = Key(1);
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    EXPECT_FALSE(e->flags & TALLY_FLOATS);
    EXPECT_EQ(*Tally_CountCellU16(e, 3, 0, 0), 2);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->totalBase, 3);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->answeredBase, 2);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->median, 3);
    Tally_ReleaseEntry(Cache(), e);

    // A rating outside the scale stops the tally with 47, counted straight
    // from the cells or form by form under a select.
    forms[2].rating = 7, forms[2].wbox = 1;
    LoadForms(forms);
    for (int s : {0, sel}) {
        k = Key(1, 0, s);
        EXPECT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), TP_OUT_OF_RANGE) << s;
        EXPECT_EQ(e, nullptr);
        // As the column and the layer of a three-way key, at once.
        ASSERT_EQ(Tally_MakeFullKey(&k, ITEM_REF(6), 0, nullptr, ITEM_REF(1), 0, nullptr,
                                    ITEM_REF(1), 0, nullptr, s, 0, 0),
                  0);
        EXPECT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), TP_OUT_OF_RANGE) << s;
        EXPECT_EQ(e, nullptr);
    }
}

TEST_F(TallyTest, ARescaleCountsItsOutputs) {
    // Ratings 1-2 to output 1, 3-5 to output 2; the n/a box to none.
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_RATING;
    r.rateLow = 1;
    r.rateHigh = 5;
    r.inputs = 5;
    r.outputs = 2;
    const uint8_t map[] = {0, 0, 0, 1, 1, 2, 2, 2};
    r.map = projutil::AllocBlk<uint8_t>(&mu, sizeof map);
    std::memcpy(r.map, map, sizeof map);
    ASSERT_EQ(Rescale_Insert(Rescale_ProjectList(), &r, 0, 1), 1);
    std::vector<TallyForm> forms(6);
    const int ratings[] = {1, 2, 3, 5, 253, 0};
    for (int i = 0; i < 6; ++i)
        forms[size_t(i)].rating = ratings[i];
    LoadForms(forms);
    TALLY_KEY k = Key(1);
    k.rowRescale = 1;
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    ASSERT_EQ(e->rows, 2);
    EXPECT_EQ(Tally_GetCount(e, 1, 0, 0), 2);
    EXPECT_EQ(Tally_GetCount(e, 2, 0, 0), 2);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->totalBase, 6);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->answeredBase, 4);
    EXPECT_TRUE(e->flags & TALLY_UNORDERED);
    Tally_ReleaseEntry(Cache(), e);

    // The biggest output of the rescale first, the other to Other.
    forms[0].rating = 4;
    LoadForms(forms);
    const BIN_SORT biggest1{0, 1, 0};
    k.rowBins = biggest1;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    ASSERT_EQ(e->rows, 2);
    EXPECT_TRUE(e->flags & TALLY_ROW_OTHER);
    EXPECT_EQ(Tally_GetCount(e, 1, 0, 0), 3); // ratings 4, 3 and 5
    EXPECT_EQ(Tally_GetCount(e, 2, 0, 0), 1); // rating 2, as Other
    Tally_ReleaseEntry(Cache(), e);
}

TEST_F(TallyTest, ManyFormsCountInFloats) {
    LoadForms(std::vector<TallyForm>(60001, TallyForm{0, 2}));
    TALLY_KEY k = Key(1);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    EXPECT_TRUE(e->flags & TALLY_FLOATS);
    EXPECT_FLOAT_EQ(Tally_GetCount(e, 2, 0, 0), 60001);
    Tally_ReleaseEntry(Cache(), e);
}

TEST_F(TallyTest, ChiSquareDegreesOfFreedom) {
    // 4 rows by 3 columns, every column base above 0: (4 - 1)(3 - 1) = 6.
    TALLY_ENTRY e;
    Tally_InitEntry(&e);
    e.rows = 4;
    e.cols = 3;
    e.cells = 4;
    uint16_t counts[16] = {5, 3, 8, 0, 2, 9, 4, 0, 7, 1, 6, 0, 3, 4, 2, 0};
    TALLY_STAT stats[4] = {};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            stats[c].answeredBase += counts[r * 4 + c];
    e.counts = counts;
    e.stats = stats;
    double chi = 0;
    EXPECT_EQ(Tally_ChiSquareValue(&e, &chi, nullptr, nullptr), 6);
    EXPECT_GT(chi, 0);
    Tally_ChiSquare(&e);
    EXPECT_FALSE(Tally_IsEmptyValue(e.chiConf));
    e.counts = nullptr;
    e.stats = nullptr;
}

TEST_F(TallyTest, CountingFromTheCellsAgreesWithTheFormWalk) {
    // Every entry counted straight from the cells (no select) and form by
    // form (a select that passes every form) gives the same counts, bases
    // and statistics: three-way keys, rescaled parts, a rescale that gives
    // no answer an output.
    LoadForms(Seeded(2000, 20261217));
    const int rateR = AddRescale(RESCALE_SRC_RATING, 5, {0, 3, 0, 1, 1, 2, 2, 2}, 3, 2);
    const int rateNone = AddRescale(RESCALE_SRC_RATING, 5, {2, 0, 0, 1, 1, 1, 2, 2}, 2, 3);
    const int boxR = AddRescale(int16_t(wbox), 3, {0, 0, 0, 1, 2, 2}, 2, 2);
    const int boxNone = AddRescale(int16_t(wbox), 3, {3, 0, 0, 1, 2, 1}, 3, 0);
    const int all = AddSel(nullptr);
    struct Case {
        int row, rowR, col, colR, layer, layerR;
    } cases[] = {
        {1, 0, 6, 0, 1, 0},
        {6, 0, 1, 0, 6, 0},
        {1, 0, 6, 0, 1, rateR},
        {1, rateR, 6, boxR, 6, boxNone},
        {6, boxR, 1, rateNone, 0, 0},
        {1, rateNone, 0, 0, 0, 0},
        {6, boxNone, 6, 0, 1, rateNone},
        {1, 0, 6, boxNone, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.row) + "/" + std::to_string(c.rowR) + " " +
                               std::to_string(c.col) + "/" + std::to_string(c.colR) + " " +
                               std::to_string(c.layer) + "/" + std::to_string(c.layerR);
        TALLY_ENTRY* got[2] = {};
        for (int way = 0; way < 2; ++way) {
            TALLY_KEY k;
            ASSERT_EQ(Tally_MakeFullKey(&k, ITEM_REF(c.row), c.rowR, nullptr, ITEM_REF(c.col),
                                        c.colR, nullptr, ITEM_REF(c.layer), c.layerR, nullptr,
                                        way ? all : 0, 0, 0),
                      0);
            got[way] = Entry(k);
            ASSERT_NE(got[way], nullptr) << at;
        }
        const double answered = ExpectSameEntry(got[0], got[1], at);
        EXPECT_GT(answered, 0) << at;
        Tally_ReleaseEntry(Cache(), got[0]);
        Tally_ReleaseEntry(Cache(), got[1]);
    }
}

TEST_F(TallyTest, FormsGroupedByTheirCellsCountAsFormByForm) {
    // Every pass that groups the forms by their cells (numbers, dates, the
    // boxes of a multi-answer question, coded answers under a select) gives
    // what the same pass gives form by form: voided and deleted forms among
    // them, number and date bins, sorted and cut rows, two- and three-way
    // keys, narrowing and weighted selects (which count form by form
    // either way), and the answer lists the walks look values up in.
    LoadForms(Seeded(3000, 20261218));
    const int even = AddSel("Q6 = 1 OR Q6 = 3");
    const int weighted = AddSel(nullptr, Weights(2, 0.5f, 1));
    const int boxR = AddRescale(int16_t(wbox), 3, {0, 0, 0, 1, 2, 2}, 2, 2);
    const BIN_SORT none{}, numBins{2.5f, 0, 0}, dateBins{-2, 0, 0}, othersAsOne{0, 0, 1},
        biggest3{0, 3, 1};
    struct Case {
        int row, rowR;
        BIN_SORT rowBins;
        int col, colR;
        BIN_SORT colBins;
        int layer, sel;
    } cases[] = {
        {4, 0, none, 0, 0, none, 0, 0},           {4, 0, numBins, 0, 0, none, 0, 0},
        {5, 0, none, 0, 0, none, 0, 0},           {5, 0, dateBins, 0, 0, none, 0, 0},
        {2, 0, othersAsOne, 0, 0, none, 0, 0},    {2, 0, biggest3, 0, 0, none, 0, 0},
        {4, 0, numBins, 6, 0, none, 0, 0},        {2, 0, othersAsOne, 1, 0, none, 6, 0},
        {1, 0, none, 0, 0, none, 0, even},        {5, 0, dateBins, 2, 0, othersAsOne, 0, even},
        {6, boxR, none, 4, 0, numBins, 1, even},  {4, 0, numBins, 0, 0, none, 0, weighted},
        {2, 0, othersAsOne, 5, 0, dateBins, 0, weighted},
    };
    for (const Case& c : cases) {
        const std::string at = "Q" + std::to_string(c.row) + "/" + std::to_string(c.rowR) +
                               " by Q" + std::to_string(c.col) + " by Q" + std::to_string(c.layer) +
                               " sel " + std::to_string(c.sel);
        TALLY_ENTRY* got[2] = {};
        for (int grouped = 0; grouped < 2; ++grouped) {
            Tally_SetFormGrouping(grouped);
            Tally_ClearCache(Cache());
            TALLY_KEY k;
            ASSERT_EQ(Tally_MakeFullKey(&k, ITEM_REF(c.row), c.rowR, &c.rowBins, ITEM_REF(c.col),
                                        c.colR, &c.colBins, ITEM_REF(c.layer), 0, nullptr, c.sel,
                                        0, 0),
                      0);
            got[grouped] = Entry(k);
            ASSERT_NE(got[grouped], nullptr) << at;
        }
        EXPECT_GT(ExpectSameEntry(got[0], got[1], at), 0) << at;
        Tally_ReleaseEntry(Cache(), got[0]);
        Tally_ReleaseEntry(Cache(), got[1]);
    }
    // The distinct answers of the Other texts, the written answers, the
    // numbers and the dates, collected grouped and form by form, and one
    // form's answer at a time into the list as it grows.
    QST_STORE* store = Qst_ProjectStore();
    for (int q : {2, 3, 4, 5}) {
        ANS_VALUE_LIST* lists[3] = {};
        for (int grouped = 0; grouped < 2; ++grouped) {
            Tally_SetFormGrouping(grouped);
            ASSERT_EQ(Tally_CollectAnsList(&lists[grouped], q, 0, 1), 0) << q;
        }
        const SCALE_RCD* sc = Qst_GetScale(store, q);
        ASSERT_EQ(Tally_NewAnsList(&lists[2], sc), 0);
        for (int f = 1; f <= Ans_GetFormCount(); ++f)
            ASSERT_EQ(Tally_AddFormAnswer(lists[2], f, q, Tally_SplitsAnswers(sc), 0), 0);
        const int n = Tally_AnsListCount(lists[2]);
        EXPECT_GE(n, 3) << q;
        for (int way = 0; way < 2; ++way) {
            ASSERT_EQ(Tally_AnsListCount(lists[way]), n) << q << " way " << way;
            for (int i = 1; i <= n; ++i) {
                if (q <= 3) {
                    EXPECT_STREQ(Tally_GetAnsListText(lists[way], i),
                                 Tally_GetAnsListText(lists[2], i));
                } else if (q == 4) {
                    EXPECT_EQ(Tally_GetAnsListNum(lists[way], i), Tally_GetAnsListNum(lists[2], i));
                } else {
                    DATETIME_ANS a{}, b{};
                    Tally_GetAnsListDateTime(lists[way], &a, i);
                    Tally_GetAnsListDateTime(lists[2], &b, i);
                    EXPECT_EQ(std::memcmp(a.b, b.b, 5), 0) << i;
                }
            }
        }
        for (ANS_VALUE_LIST*& l : lists)
            Tally_FreeAnsList(&l);
    }
    Tally_SetFormGrouping(1);
}

TEST_F(TallyTest, ACrosstabAndItsRowFrequenciesCountedInOnePass) {
    // A crosstab whose row item drops answers by their count asks for the
    // row's own frequencies while it is set up; both are counted in one pass
    // over the cells. Each must equal the same entry counted alone: the
    // crosstab form by form (a select passing every form), the frequencies
    // in a cache of their own. Voided and deleted forms are in the seeded
    // forms; a multi-answer column cannot be counted so and counts alone.
    LoadForms(Seeded(2000, 20261218));
    const int rateR = AddRescale(RESCALE_SRC_RATING, 5, {0, 3, 0, 1, 1, 2, 2, 2}, 3, 2);
    const int boxR = AddRescale(int16_t(wbox), 3, {0, 0, 0, 1, 2, 2}, 2, 2);
    const int boxNone = AddRescale(int16_t(wbox), 3, {3, 0, 0, 1, 2, 1}, 3, 0);
    const int all = AddSel(nullptr);
    struct Case {
        int rowR, minCount, col, colR, layer, layerR;
    } cases[] = {
        {0, 1, 1, 0, 0, 0},          {0, 1, 1, rateR, 6, 0},
        {boxR, 1, 1, 0, 6, boxNone}, {0, 30, 6, 0, 0, 0},
        {boxNone, 1, 6, boxR, 1, 0}, {0, 1, 2, 0, 0, 0}, // several answers a form: no shared pass
    };
    for (const Case& c : cases) {
        const std::string at = "Q6/" + std::to_string(c.rowR) + " min " +
                               std::to_string(c.minCount) + " by " + std::to_string(c.col) + "/" +
                               std::to_string(c.colR) + " " + std::to_string(c.layer) + "/" +
                               std::to_string(c.layerR);
        BIN_SORT bins{};
        bins.binFlags = uint16_t(c.minCount << 1);
        TALLY_ENTRY* got[2] = {};
        TALLY_KEY k;
        for (int way = 0; way < 2; ++way) {
            ASSERT_EQ(Tally_MakeFullKey(&k, ITEM_REF(6), c.rowR, &bins, ITEM_REF(c.col), c.colR,
                                        nullptr, ITEM_REF(c.layer), c.layerR, nullptr,
                                        way ? all : 0, 0, 0),
                      0);
            got[way] = Entry(k);
            ASSERT_NE(got[way], nullptr) << at;
        }
        EXPECT_GT(ExpectSameEntry(got[0], got[1], at), 0) << at;
        Tally_ReleaseEntry(Cache(), got[0]);
        Tally_ReleaseEntry(Cache(), got[1]);

        // The row's frequencies, as the row walk asks for them.
        TALLY_KEY f;
        Tally_ClearKey(&f);
        f.options = 1;
        f.row = ITEM_REF(6);
        f.rowRescale = int16_t(c.rowR);
        f.selA = k.selB;
        const TALLY_ENTRY* asked = nullptr;
        for (int i = 0; i < Cache()->count; ++i) {
            const TALLY_ENTRY* e = Cache()->entries[i].entry;
            if (e && Tally_CmpKey(&e->key, &f) == 0) asked = e;
        }
        ASSERT_NE(asked, nullptr) << at << ": the row's frequencies were not asked for";
        TALLY_ENTRY* shared = nullptr;
        ASSERT_EQ(Tally_CopyEntry(asked, &shared), 0);
        Tally_ClearCache(Cache());
        TALLY_ENTRY* alone = Entry(f);
        ASSERT_NE(alone, nullptr) << at;
        ExpectSameEntry(shared, alone, at + " frequencies");
        const int ranked = shared->byFreq ? mu.ShoSize(shared->byFreq) : 0;
        ASSERT_EQ(ranked, alone->byFreq ? mu.ShoSize(alone->byFreq) : 0) << at;
        if (ranked) EXPECT_EQ(std::memcmp(shared->byFreq, alone->byFreq, size_t(ranked)), 0) << at;
        Tally_ReleaseEntry(Cache(), alone);
        TALLY_ENTRY* copy = shared;
        Tally_ClearEntry(copy, 0);
        mu.ShoFree(reinterpret_cast<void**>(&copy));
        Tally_ClearCache(Cache());
    }
}

TEST_F(TallyTest, SumsAndBasesOfManyFormsEqualADoubleSum) {
    // 100,000 forms weighted 0.8 and 1.2 by their Q6 box: weighted counts,
    // bases, sums and means of a rating by Q6 and of the numbers, and the
    // plain sum and mean of the numbers, against sums kept in double here.
    constexpr int kForms = 100000;
    std::vector<TallyForm> forms(kForms);
    unsigned x = 20261219;
    auto next = [&](unsigned m) {
        x = x * 1103515245u + 12345u;
        return (x >> 8) % m;
    };
    for (TallyForm& f : forms) {
        f.rating = int(next(5)) + 1;
        f.wbox = int(next(5) < 3) + 1;
        f.hasNumber = next(10) != 0;
        f.number = 20000 + float(next(24000)) * 2.5f; // distinct values a written list can hold
    }
    LoadForms(forms);
    const double weight[3] = {0, 0.8, 1.2};
    struct Want {
        double count[6] = {}, base = 0, rateSum = 0, numSum = 0, numWeight = 0;
    } want[3]; // per Q6 box (0 every form), weighted
    double plainSum = 0, plainN = 0;
    for (const TallyForm& f : forms) {
        const double w = weight[f.wbox];
        for (Want* s : {&want[0], &want[f.wbox]}) {
            s->count[f.rating] += w;
            s->base += w;
            s->rateSum += w * f.rating;
            if (f.hasNumber) {
                s->numSum += w * double(f.number);
                s->numWeight += w;
            }
        }
        if (f.hasNumber) {
            plainSum += double(f.number);
            plainN += 1;
        }
    }
    const int sel = AddSel(nullptr, Weights(0.8f, 1.2f, 1));
    // The rating by Q6: its boxes 1 and 2, the empty box 3 and the forms
    // without a box; the rating and the numbers without a column, every form.
    for (int col : {6, 0}) {
        TALLY_ENTRY* rate = Entry(Key(1, col, sel));
        ASSERT_NE(rate, nullptr);
        for (int c = col ? 1 : 0; c <= (col ? 4 : 0); ++c) {
            const std::string at = "column " + std::to_string(c);
            const TALLY_STAT* s = Tally_StatCell(rate, c, 0);
            if (c > 2) {
                EXPECT_EQ(s->totalBase, 0) << at;
                continue;
            }
            const Want& w = want[c];
            for (int r = 1; r <= 5; ++r)
                EXPECT_NEAR(Tally_GetCount(rate, r, c, 0), w.count[r], 0.01) << at << " row " << r;
            EXPECT_NEAR(s->answeredBase, w.base, 0.01) << at;
            EXPECT_NEAR(s->totalBase, w.base, 0.01) << at;
            EXPECT_NEAR(s->sum, w.rateSum, 1e-6 * w.rateSum) << at;
            EXPECT_NEAR(Tally_CellStat(s, TS_MEAN), w.rateSum / w.base, 1e-5) << at;
        }
        Tally_ReleaseEntry(Cache(), rate);
    }
    TALLY_ENTRY* num = Entry(Key(4, 0, sel));
    ASSERT_NE(num, nullptr);
    const TALLY_STAT* n = Tally_StatCell(num, 0, 0);
    EXPECT_NEAR(n->totalBase, want[0].base, 0.01);
    EXPECT_NEAR(n->numWeight, want[0].numWeight, 0.01);
    EXPECT_NEAR(n->sum, want[0].numSum, 1e-6 * want[0].numSum);
    EXPECT_NEAR(Tally_CellStat(n, TS_MEAN), want[0].numSum / want[0].numWeight, 0.01);
    Tally_ReleaseEntry(Cache(), num);

    TALLY_ENTRY* plain = Entry(Key(4));
    ASSERT_NE(plain, nullptr);
    const TALLY_STAT* s = Tally_StatCell(plain, 0, 0);
    EXPECT_EQ(s->numWeight, plainN);
    EXPECT_NEAR(s->sum, plainSum, 1e-6 * plainSum);
    EXPECT_NEAR(Tally_CellStat(s, TS_MEAN), plainSum / plainN, 0.01);
    Tally_ReleaseEntry(Cache(), plain);
}
