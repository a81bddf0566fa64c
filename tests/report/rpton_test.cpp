// Report On: the stored record in both forms, the document's answers to the
// broadcasts, the preparation of a step, the step words and their form
// selects, and stepping a report through every step against an independent
// count by tests/data/tally_check.py.
#include <cstdio>
#include <map>
#include <string>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/projchange.h"
#include "render/pagefurn.h"
#include "render/rpt_flow.h"
#include "report/banner.h"
#include "report/rescale.h"
#include "report/rpton.h"
#include "report/fig_calc.h"
#include "tally_fixture.h"
#include "tests/fuzz/seed_out.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Figures = std::map<std::string, double>;

Bytes Block32(const Bytes& b) {
    Bytes out;
    pbase::ByteWriter w(out);
    w.U32(uint32_t(b.size()));
    w.Bytes(b.data(), b.size());
    return out;
}

class RptOnTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        int n = 0;
        ASSERT_TRUE(Proj_NextDoc(Docs(), &n, DOC_RPT));
        doc = n;
        report = Proj_GetDoc(Docs(), n);
    }
    void TearDown() override {
        if (report && report->rpt) {
            auto* r = static_cast<REPORT_ON*>(report->rpt->reportOn);
            RptOn_Free(&r);
            report->rpt->reportOn = nullptr;
        }
        TallyTest::TearDown();
    }
    // The report's own record, made when missing.
    REPORT_ON* Own() {
        auto* r = static_cast<REPORT_ON*>(report->rpt->reportOn);
        if (!r) {
            EXPECT_EQ(RptOn_New(&r, doc), 0);
            report->rpt->reportOn = r;
        }
        return r;
    }
    int AddBanner(int items) {
        BANNER* b = nullptr;
        EXPECT_EQ(Banner_Resize(&b, items), 0);
        for (int i = 0; i < items; ++i)
            b->items[i].flags = BANNER_KIND_FILTER;
        b->flags |= uint32_t(items);
        return BannerList_Insert(BannerList_ProjectList(), &b, 0);
    }
    // Ratings 1, 2, 3 to outputs 1, 2, 4 and 4, 5 to 4: output 3 is never
    // given.
    int StepRescale() { return AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 2, 4, 4, 4}, 4, 4); }

    int doc = 0;
    DOCUMENT* report = nullptr;
};

TEST_F(RptOnTest, StoredFormsReadAndWrite) {
    // The current form: the document, the current step and the run state are
    // not taken from the file; bit 7 never survives a read.
    Bytes rec(48, 0xEE);
    pbase::StoreI16(rec.data() + 4, 77);
    pbase::StoreI16(rec.data() + 6, 3);
    pbase::StoreI16(rec.data() + 8, 12);
    pbase::StoreI16(rec.data() + 10, 2);
    pbase::StoreU32(rec.data() + 12, 0x40000000); // 2.0f
    pbase::StoreI16(rec.data() + 16, 5);
    pbase::StoreU16(rec.data() + 18, 1);
    pbase::StoreI16(rec.data() + 20, 4);
    pbase::StoreU16(rec.data() + 22, 0x00CB);
    pbase::StoreI16(rec.data() + 24, 9);
    pbase::StoreI16(rec.data() + 26, 6);
    MemIO in(5001, Block32(rec));
    REPORT_ON* r = nullptr;
    ASSERT_EQ(RptOn_Read(in, &r, doc, nullptr), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->doc, doc);
    EXPECT_EQ(r->filter, 3);
    EXPECT_EQ(r->question, 12);
    EXPECT_EQ(r->rescale, 2);
    EXPECT_EQ(r->bins.bin, 2.0f);
    EXPECT_EQ(r->bins.sort, 5);
    EXPECT_EQ(r->bins.binFlags, 1);
    EXPECT_EQ(r->banner, 4);
    EXPECT_EQ(r->flags, 0x4B);
    EXPECT_EQ(r->curStep, 0);
    EXPECT_EQ(r->stepCount, 6);
    EXPECT_TRUE(r->stepBanner == nullptr);
    EXPECT_TRUE(r->calc == nullptr);

    // Written back: every place readers ignore is zero.
    MemIO out(5001);
    r->curStep = 3;
    ASSERT_EQ(RptOn_Write(r, out, nullptr), 0);
    Bytes want(48, 0);
    std::memcpy(want.data() + 4, rec.data() + 4, 20);
    pbase::StoreI16(want.data() + 4, int16_t(doc));
    pbase::StoreU16(want.data() + 22, 0x4B);
    pbase::StoreI16(want.data() + 26, 6);
    EXPECT_EQ(out.out, Block32(want));
    RptOn_Free(&r);

    // Blocks of another size are refused.
    for (int size : {47, 49}) {
        MemIO bad(5001, Block32(Bytes(size_t(size), 0)));
        EXPECT_EQ(RptOn_Read(bad, &r, doc, nullptr), 3) << size;
        EXPECT_EQ(r, nullptr);
    }

    // The old form (revision 2900: a block of 16-bit words): flag byte 0x06
    // gives both repeat bits and cumulative page numbers.
    Bytes old = {2, 0, 7, 0, 1, 0, 5, 0, 0x06, 0};
    Bytes oldFile = {uint8_t(old.size() / 2), 0};
    oldFile.insert(oldFile.end(), old.begin(), old.end());
    MemIO oldIn(2900, oldFile);
    ASSERT_EQ(RptOn_Read(oldIn, &r, doc, nullptr), 0);
    EXPECT_EQ(r->filter, 2);
    EXPECT_EQ(r->question, 7);
    EXPECT_EQ(r->rescale, 1);
    EXPECT_EQ(r->banner, 5);
    EXPECT_EQ(r->flags, RPTON_REPEAT_QST | RPTON_REPEAT_BANNER);
    RptOn_Free(&r);
    MemIO shortOld(2900, Bytes{4, 0, 1, 0, 2, 0, 3, 0, 4, 0});
    EXPECT_EQ(RptOn_Read(shortOld, &r, doc, nullptr), 3);
}

TEST_F(RptOnTest, TheReportKeepsItsSettingsThroughSaveAndOpen) {
    REPORT_ON* r = Own();
    r->filter = int16_t(AddSel("Q6 = 1"));
    r->flags = RPTON_REPEAT_QST | RPTON_OVERALL | RPTON_FILTER_SCOPE;
    r->question = 2;
    r->curStep = 3;
    r->stepCount = 5;
    const std::string path = Path("rpton.zq5");
    const Bytes saved = SavedBytes(path);
    ASSERT_FALSE(saved.empty());
    FuzzSeed_Keep("projfile_fuzz", "report_on.zq5", saved);
    ASSERT_EQ(Open(path), 1);
    DOCUMENT* d = Proj_GetDoc(Docs(), doc);
    ASSERT_TRUE(d && d->rpt);
    report = d;
    const auto* back = static_cast<const REPORT_ON*>(d->rpt->reportOn);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->doc, doc);
    EXPECT_EQ(back->filter, 1);
    EXPECT_EQ(back->flags, RPTON_REPEAT_QST | RPTON_OVERALL | RPTON_FILTER_SCOPE);
    EXPECT_EQ(back->question, 2);
    EXPECT_EQ(back->curStep, 0);
    EXPECT_EQ(back->stepCount, 5);
    EXPECT_EQ(RptOn_RefersToItem(back, KIND_QST, 2), 1);
    EXPECT_EQ(Proj_IsItemInUse(KIND_FORM_SEL, 1), 1);
}

TEST_F(RptOnTest, BroadcastsAndEquality) {
    REPORT_ON* r = nullptr;
    ASSERT_EQ(RptOn_New(&r, doc), 0);
    EXPECT_EQ(r->flags, RPTON_RENUMBER_PAGES);
    r->flags |= RPTON_REPEAT_BANNER;
    r->banner = 5;
    r->filter = 3;
    int changed = 0;
    // Banner 2 deleted: the repeat on banner 5 follows to 4.
    ASSERT_EQ(RptOn_Renumber(r, KIND_BANNER, 2, 0, &changed), 0);
    EXPECT_EQ(r->banner, 4);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(RptOn_RefersToItem(r, KIND_BANNER, 4), 1);
    EXPECT_EQ(RptOn_RefersToItem(r, KIND_FORM_SEL, 3), 1);
    EXPECT_EQ(RptOn_RefersToItem(r, KIND_QST, 0), 0);
    // The question is not a reference without its repeat bit.
    r->question = 6;
    EXPECT_EQ(RptOn_RefersToItem(r, KIND_QST, 6), 0);

    REPORT_ON* c = nullptr;
    ASSERT_EQ(RptOn_Copy(r, &c, 0), 0);
    EXPECT_EQ(RptOn_IsEqual(r, c), 1);
    r->flags = RPTON_REPEAT_QST;
    c->flags = RPTON_REPEAT_QST;
    c->bins.bin = 10;
    EXPECT_EQ(RptOn_IsEqual(r, c), 0); // the repeat question's bin value
    c->bins = r->bins;
    c->banner = 9; // not compared on a question repeat
    EXPECT_EQ(RptOn_IsEqual(r, c), 1);
    EXPECT_EQ(RptOn_IsEqual(nullptr, nullptr), 1);
    EXPECT_EQ(RptOn_IsEqual(r, nullptr), 0);
    RptOn_Free(&c);
    RptOn_Free(&r);
}

TEST_F(RptOnTest, PreparationBringsTheStepIntoRange) {
    LoadForms(Seeded(200, 7));
    REPORT_ON* r = Own();
    // A filter alone: one step, no stepping banner.
    r->filter = int16_t(AddSel("Q6 = 1"));
    EXPECT_EQ(RptOn_Begin(r), 0);
    EXPECT_EQ(r->stepCount, 1);
    EXPECT_EQ(r->curStep, 1);
    EXPECT_TRUE(r->stepBanner == nullptr);
    EXPECT_FALSE(r->flags & RPTON_PREPARING);
    RptOn_End(r);

    // Bit 2 without a banner is dropped.
    r->flags |= RPTON_REPEAT_BANNER;
    EXPECT_EQ(RptOn_Begin(r), 0);
    EXPECT_FALSE(r->flags & RPTON_REPEAT_BANNER);
    RptOn_End(r);

    // A question repeat with Overall on a question of four answer positions
    // has five steps; 9 comes back to 5 and -1 (just applied) to 1.
    r->flags = RPTON_REPEAT_QST | RPTON_OVERALL;
    r->question = 1;
    r->rescale = int16_t(StepRescale());
    for (auto [given, want] : {std::pair{9, 5}, {-1, 1}, {3, 3}}) {
        r->curStep = int16_t(given);
        EXPECT_EQ(RptOn_Begin(r), 0) << given;
        EXPECT_EQ(r->stepCount, 5);
        EXPECT_EQ(r->curStep, want);
        ASSERT_TRUE(r->stepBanner != nullptr);
        EXPECT_EQ(Banner_Count(r->stepBanner), 2);
        EXPECT_EQ(r->stepBanner->items[1].flags & BNI_SHOW_EMPTY, BNI_SHOW_EMPTY);
        EXPECT_EQ(r->calc->curCol, want);
        RptOn_End(r);
    }
    EXPECT_TRUE(r->stepBanner == nullptr);
    EXPECT_TRUE(r->calc == nullptr);

    // A banner repeat sets "Print Empty Steps"; a banner number outside the
    // list is a single step.
    r->flags = RPTON_REPEAT_BANNER;
    r->banner = int16_t(AddBanner(3));
    r->curStep = 2;
    EXPECT_EQ(RptOn_Begin(r), 0);
    EXPECT_TRUE(r->flags & RPTON_PRINT_EMPTY);
    EXPECT_EQ(r->stepCount, 3);
    RptOn_End(r);
    r->banner = 40;
    EXPECT_EQ(RptOn_Begin(r), 0);
    EXPECT_EQ(r->stepCount, 1);
    RptOn_End(r);

    // A filter that no longer exists.
    r->flags = 0;
    r->filter = 99;
    EXPECT_EQ(RptOn_Begin(r), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrors();
    EXPECT_FALSE(r->flags & RPTON_PREPARING);
}

TEST_F(RptOnTest, TheLayoutBracketKeepsTheProblem) {
    LoadForms(Seeded(100, 9));
    REPORT_ON* r = Own();
    r->flags = RPTON_REPEAT_QST | RPTON_OVERALL;
    r->question = 1;
    r->rescale = int16_t(StepRescale());
    // A rescale waiting for its check after question edits is Report On's
    // (the Overall step is there, so there are steps).
    Rescale_Get(Rescale_ProjectList(), r->rescale)->flags |= RESCALE_INVALID;
    RptOn_BeginLayout(report);
    EXPECT_EQ(r->problem, 55);
    RptOn_EndLayout(report);
    // Without it no step is left.
    r->flags &= uint16_t(~RPTON_OVERALL);
    RptOn_BeginLayout(report);
    EXPECT_EQ(r->problem, 67);
    RptOn_EndLayout(report);
    r->flags |= RPTON_OVERALL;
    Rescale_Get(Rescale_ProjectList(), r->rescale)->flags &= ~RESCALE_INVALID;
    Tally_ItemChanged(Cache(), KIND_RESCALE, r->rescale);
    RptOn_BeginLayout(report);
    EXPECT_EQ(r->problem, 0);
    EXPECT_EQ(r->stepCount, 5);
    RptOn_EndLayout(report);
    // While the structure has changed since the save nothing is prepared.
    Proj_SetChanged(PROJ_CHG_STRUCT);
    r->stepCount = 0;
    RptOn_BeginLayout(report);
    EXPECT_EQ(r->stepCount, 0);
    EXPECT_EQ(TopError(), 0);
}

TEST_F(RptOnTest, StepWordsAndTheirSelects) {
    LoadForms(Seeded(200, 11));
    REPORT_ON* r = Own();
    const int filter = AddSel("Q6 = 2");
    r->filter = int16_t(filter);
    r->flags = RPTON_REPEAT_QST;
    r->question = 1;
    r->curStep = 3;
    ASSERT_EQ(RptOn_Begin(r), 0);
    const TALLY_SEL word = RptOn_GetStepSel(r);
    EXPECT_EQ(Tally_SelKind(word), 2);
    EXPECT_EQ(Tally_SelNumber(word), doc);
    EXPECT_EQ(int(word >> 15), 3);
    EXPECT_EQ(Tally_RptOnStepWord(doc), word);
    // Select -1 of figures and banner items reads the current step.
    TALLY_SEL fromMinus1 = 0;
    Tally_SelFromNumber(&fromMinus1, -1, doc);
    EXPECT_EQ(fromMinus1, word);
    EXPECT_EQ(RptOn_GetFormSel(r, word, 0, 0), filter);
    EXPECT_EQ(RptOn_GetFormSel(r, word, 1, 0), 0); // the filter's scope is "Whole Report"
    EXPECT_EQ(RptOn_GetFormSel(r, word, 0, 1), 0); // no banner repeat

    // A word of another step while step 3 is shown.
    TALLY_SEL step2 = 0;
    Tally_SelRptOnStep(&step2, 2, doc);
    EXPECT_EQ(RptOn_GetFormSel(r, step2, 0, 0), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrors();

    // A voided form belongs to no step.
    std::vector<TallyForm> forms = Seeded(50, 3);
    forms[4].status = 1;
    forms[4].rating = 3;
    LoadForms(forms);
    RptOn_End(r);
    ASSERT_EQ(RptOn_Begin(r), 0);
    EXPECT_EQ(RptOn_TestForm(r, 5, 0), -1);
    RptOn_End(r);
    r->flags |= RPTON_OVERALL;
    r->curStep = 1; // Overall takes every normal form, never a voided one
    ASSERT_EQ(RptOn_Begin(r), 0);
    EXPECT_EQ(RptOn_TestForm(r, 5, 0), -1);
    int normal = 1;
    while (forms[size_t(normal - 1)].status != 0)
        ++normal;
    EXPECT_EQ(RptOn_TestForm(r, normal, 0), 0);
    RptOn_End(r);

    // Weights: the filter's.
    EXPECT_EQ(RptOn_UsesWeights(r), 0);
    r->filter = int16_t(AddSel(nullptr, Weights(1, 2, 3)));
    EXPECT_EQ(RptOn_UsesWeights(r), 1);
}

TEST_F(RptOnTest, LabelsFollowTheScopes) {
    LoadForms(Seeded(100, 5));
    REPORT_ON* r = Own();
    const int sel = AddSel("Q6 = 1");
    FormSel_Get(FormSel_ProjectList(), sel)->name = projutil::DupStr(&mu, "Group A");
    const int banner = AddBanner(2);
    BannerList_Get(BannerList_ProjectList(), banner)->name = projutil::DupStr(&mu, "Regions");
    BannerList_Get(BannerList_ProjectList(), banner)->items[0].colLabel =
        projutil::DupStr(&mu, "North");
    r->filter = int16_t(sel);
    r->flags = RPTON_REPEAT_BANNER;
    r->banner = int16_t(banner);
    r->curStep = 1;
    PTCVARCONTEXT* vars = Doc_VarContext(report);
    auto slots = [&] {
        std::string s;
        for (char* l : vars->rptOnLabels)
            s += std::string(l ? l : "-") + "|";
        return s;
    };
    ASSERT_EQ(RptOn_Begin(r), 0);
    ASSERT_EQ(RptOn_SetLabels(r), 0);
    EXPECT_EQ(slots(), "Group A|-|Regions|-|North|-|");
    r->flags |= RPTON_FILTER_SCOPE | RPTON_REPEAT_SCOPE;
    ASSERT_EQ(RptOn_SetLabels(r), 0);
    EXPECT_EQ(slots(), "-|Group A|-|Regions|-|North|");
    RptOn_End(r);
    r->filter = 0;
    r->flags = 0;
    ASSERT_EQ(RptOn_SetLabels(r), 0);
    EXPECT_EQ(slots(), "All Forms|-|-|-|-|-|");
}

TEST_F(RptOnTest, ApplyMakesTheSettingsTheReports) {
    REPORT_ON* edited = nullptr;
    ASSERT_EQ(RptOn_New(&edited, doc), 0);
    edited->filter = int16_t(AddSel("Q6 = 1"));
    edited->flags |= RPTON_PREPARING;
    ASSERT_EQ(RptOn_Apply(report, edited), 0);
    auto* own = static_cast<REPORT_ON*>(report->rpt->reportOn);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, edited);
    EXPECT_EQ(own->filter, edited->filter);
    EXPECT_EQ(own->curStep, -1);
    EXPECT_EQ(own->stepCount, 0);
    EXPECT_FALSE(own->flags & RPTON_PREPARING);
    EXPECT_TRUE(RptOn_InUse(report));
    // Showing a step makes it the current one.
    own->flags |= RPTON_PREPARING;
    ASSERT_EQ(RptOn_ShowStep(report, 2, 1), 0);
    EXPECT_EQ(own->curStep, 2);
    EXPECT_FALSE(own->flags & RPTON_PREPARING);
    // Nothing left to report on: the record goes.
    edited->filter = 0;
    ASSERT_EQ(RptOn_Apply(report, edited), 0);
    EXPECT_TRUE(report->rpt->reportOn == nullptr);
    EXPECT_FALSE(RptOn_InUse(report));
    RptOn_Free(&edited);
}

TEST_F(RptOnTest, EveryStepAgreesWithTheScript) {
    const std::vector<TallyForm> forms = Seeded(2000, 20261216);
    LoadForms(forms);
    const std::string csv = Path("forms.csv");
    const std::string text = Csv(forms);
    ASSERT_TRUE(pbase::WriteFileAtomic(csv, text.data(), text.size()));
    Figures want;
    {
        const std::string cmd =
            "python3 " + std::string(ZQ_TEST_DATA) + "/tally_check.py " + csv + " steps";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char name[128];
        double v = 0;
        while (std::fscanf(p, "%127s %lf", name, &v) == 2)
            want[name] = v;
        ::pclose(p);
    }
    ASSERT_EQ(want.count("steps.overall.forms"), 1u) << "python3 and tally_check.py are needed";

    REPORT_ON* r = Own();
    r->filter = int16_t(AddSel("Q6 = 1 OR Q6 = 2"));
    r->flags = RPTON_REPEAT_QST | RPTON_OVERALL;
    r->question = 1;
    r->rescale = int16_t(StepRescale());
    const char* names[] = {"overall", "1", "2", "3", "4"};
    for (int step = 1; step <= 5; ++step) {
        const std::string name = std::string("steps.") + names[step - 1];
        r->curStep = int16_t(step);
        ASSERT_EQ(RptOn_Begin(r), 0) << step;
        ASSERT_EQ(r->stepCount, 5);
        const int empty = want[name + ".forms"] == 0;
        EXPECT_EQ(RptOn_FindFirstForm(r), empty ? -1 : 0) << step;
        // Q6 under the step: the report's step word makes one entry per step.
        TALLY_KEY k;
        Tally_MakeXtabKey(&k, ITEM_REF(6), 0, nullptr, 0, 0, nullptr, 0, doc);
        EXPECT_EQ(Tally_SelKind(k.selC), 2);
        TALLY_ENTRY* e = nullptr;
        ASSERT_EQ(Tally_GetEntry(Cache(), &k, doc, &e), 0) << step;
        ASSERT_NE(e, nullptr);
        const TALLY_STAT* s = Tally_StatCell(e, 0, 0);
        EXPECT_EQ(s->totalBase, want[name + ".forms"]) << name;
        for (int b = 1; b <= 3; ++b)
            EXPECT_EQ(Tally_GetCount(e, b, 0, 0), want[name + ".wbox." + std::to_string(b)])
                << name << " box " << b;
        Tally_ReleaseEntry(Cache(), e);
        EXPECT_EQ(TopError(), 0);
        RptOn_End(r);
    }
    // One entry per step in the cache.
    int entries = 0;
    for (int i = 0; i < Cache()->count; ++i)
        if (TALLY_ENTRY* e = Cache()->entries[i].entry)
            if (e->key.row == ITEM_REF(6) && Tally_SelKind(e->key.selC) == 2) ++entries;
    EXPECT_EQ(entries, 5);
}

} // namespace
