// Distinct answer lists, the answer writer's pools, value walks and
// automatic bins.
#include <cstring>
#include <string>

#include "answers/ans_write.h"
#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "platform/base/codec.h"
#include "project/projutil.h"
#include "report/rescale.h"
#include "tally_fixture.h"
#include "util/packedstr.h"

namespace {

class TallyListTest : public TallyTest {
protected:
    // The forms' written answers (Q3); the rest unanswered.
    void LoadTexts(const std::vector<std::string>& texts, int voidedFrom = 1 << 30) {
        std::vector<TallyForm> forms(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            forms[i].written = texts[i];
            if (int(i) + 1 >= voidedFrom) forms[i].status = 1;
        }
        static std::vector<TallyForm> keep;
        keep = forms;
        LoadForms(keep);
    }
    // The outputs of question q's walk for form n.
    std::vector<int> Outputs(VAL_WALK& w, int n) {
        std::vector<int> out;
        EXPECT_EQ(ValWalk_LoadForm(&w, n), 0);
        for (int o = 1; o != 0 && out.size() < 20;) {
            EXPECT_EQ(ValWalk_Next(&w, &o, nullptr), 0);
            if (o) out.push_back(o);
            if (o < 0) break;
        }
        return out;
    }
    int Init(VAL_WALK& w, int q, uint16_t binFlags = 0, int16_t biggest = 0, int keepAll = 0) {
        BIN_SORT b{0, biggest, binFlags};
        const ITEM_REF item = ITEM_REF(q);
        return ValWalk_Init(&w, &item, 0, keepAll, &b, 0, 0);
    }
};

TEST_F(TallyListTest, WrittenAnswersAreKeptOnceWithoutRegardToCase) {
    const std::string x201(201, 'x');
    LoadTexts({"Blue", "blue", x201, "BLUE", "red"}, 5); // the voided form counts too
    ANS_VALUE_LIST* l = nullptr;
    ASSERT_EQ(Tally_CollectAnsList(&l, 3, 0, 1), 0);
    ASSERT_EQ(Tally_AnsListCount(l), 2);
    EXPECT_STREQ(Tally_GetAnsListText(l, 1), "Blue");
    EXPECT_STREQ(Tally_GetAnsListText(l, 2), "red");
    Tally_FreeAnsList(&l);
    EXPECT_EQ(l, nullptr);

    // A line break stops collecting with 75 and leaves the list empty.
    LoadTexts({"Blue", "two\r\nlines"});
    EXPECT_EQ(Tally_CollectAnsList(&l, 3, 0, 1), TP_LABEL_LENGTH);
    EXPECT_EQ(Tally_AnsListCount(l), 0);
    EXPECT_EQ(AnsList_Problem(l), TP_LABEL_LENGTH);
    EXPECT_EQ(Tally_GetAnsListText(l, 1), nullptr);
    Tally_FreeAnsList(&l);
    // Not for a rating.
    EXPECT_EQ(Tally_CollectAnsList(&l, 1, 0, 1), TP_SCALE_MISFIT);
    EXPECT_EQ(l, nullptr);
}

TEST_F(TallyListTest, NumbersSortAndGrowByFiveHundred) {
    std::vector<TallyForm> forms(4);
    const float v[] = {5, 2, 5, 3.5f};
    for (int i = 0; i < 4; ++i)
        forms[size_t(i)].hasNumber = true, forms[size_t(i)].number = v[i];
    LoadForms(forms);
    ANS_VALUE_LIST* l = nullptr;
    ASSERT_EQ(Tally_CollectAnsList(&l, 4, 0, 0), 0);
    ASSERT_EQ(Tally_AnsListCount(l), 3);
    EXPECT_FLOAT_EQ(Tally_GetAnsListNum(l, 1), 2);
    EXPECT_FLOAT_EQ(Tally_GetAnsListNum(l, 2), 3.5f);
    EXPECT_FLOAT_EQ(Tally_GetAnsListNum(l, 3), 5);
    Tally_GetAnsListNum(l, 4);
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrors();
    for (int i = 0; Tally_AnsListCount(l) < 501; ++i) {
        const float x = 100.0f + i;
        int found = 0, at = 0;
        Tally_FindAnsListValue(l, &x, &found, &at);
        ASSERT_EQ(found, 0);
        EXPECT_EQ(Tally_InsertAnsListValue(l, at, &x), 0);
    }
    EXPECT_EQ(int(l->capacity), 1000);
    Tally_TrimAnsList(l);
    EXPECT_EQ(int(l->capacity), 501);
    EXPECT_FLOAT_EQ(Tally_GetAnsListNum(l, 501), 597);
    // Copies own their values; borrowed lists refuse changes.
    ANS_VALUE_LIST* c = nullptr;
    ASSERT_EQ(Tally_CopyAnsList(l, &c), 0);
    const void* copied = c->values;
    const void* from = l->values;
    EXPECT_NE(copied, from);
    Tally_FreeAnsList(&c);
    Tally_FreeAnsList(&l);

    PACKEDSTR* packed = nullptr;
    InsertStrPS(&packed, "kept", 1);
    ASSERT_EQ(Tally_WrapAnsList(&l, SC_WRITTEN, packed), 0);
    EXPECT_EQ(Tally_InsertAnsListValue(l, 1, "more"), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrors();
    ASSERT_EQ(Tally_OwnAnsList(l), 0);
    EXPECT_EQ(Tally_InsertAnsListValue(l, 1, "a more"), 0);
    EXPECT_EQ(Tally_AnsListCount(l), 2);
    Tally_FreeAnsList(&l);
    mu.ShoFree(&packed);
}

TEST_F(TallyListTest, TheQuestionStoreBuildsAndReleasesItsLists) {
    LoadTexts({"b", "a", "b"});
    QST_RCD* r = Qst_Get(Qst_ProjectStore(), 3);
    ANS_VALUE_LIST* l = Qst_GetWritAnsList(r, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Tally_AnsListCount(l), 2);
    Tally_ReleaseComputed();
    const ANS_VALUE_LIST* left = r->writList;
    EXPECT_EQ(left, nullptr);
}

TEST_F(TallyListTest, RatingsCheckboxesAndOutOfRangeAnswers) {
    std::vector<TallyForm> forms(4);
    forms[0].rating = 253;
    forms[1].rating = 4, forms[1].boxes = 1 | 4 | 16, forms[1].other = "pear";
    forms[2].rating = 7;
    forms[3].boxes = 16;
    LoadForms(forms);
    VAL_WALK w;
    ASSERT_EQ(Init(w, 1), 0);
    EXPECT_EQ(int(w.outputs), 6);
    EXPECT_EQ(Outputs(w, 1), std::vector<int>{6}); // n/a last
    EXPECT_EQ(Outputs(w, 2), std::vector<int>{4});
    EXPECT_EQ(Outputs(w, 4), std::vector<int>{-1});
    ASSERT_EQ(ValWalk_LoadForm(&w, 3), 0);
    int o = 0;
    EXPECT_EQ(ValWalk_Next(&w, &o, nullptr), TP_OUT_OF_RANGE);
    ValWalk_End(&w);

    // Boxes 1 to 4, the written Other answer, the Other output.
    ASSERT_EQ(Init(w, 2), 0);
    EXPECT_EQ(int(w.outputs), 6);
    EXPECT_EQ(Outputs(w, 2), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Outputs(w, 4), std::vector<int>{6});
    int has = 0;
    EXPECT_EQ(ValWalk_FormHasOutput(&has, 4, 0xFFFE, &w, 0, nullptr), 0);
    EXPECT_EQ(has, 1);
    ValWalk_End(&w);
    // With the Other answers kept in their box: boxes 1 to 4 and Other.
    ASSERT_EQ(Init(w, 2, 1), 0);
    EXPECT_EQ(int(w.outputs), 5);
    EXPECT_EQ(Outputs(w, 2), (std::vector<int>{1, 3, 5}));
    ValWalk_End(&w);

    // Tallying reads saved answers only.
    Proj_SetChanged(PROJ_CHG_STRUCT);
    EXPECT_EQ(Init(w, 1), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrors();
}

TEST_F(TallyListTest, OnlySeveralAnswerWalksHoldOutputBitsAndCopiesKeepTheirOwn) {
    std::vector<TallyForm> forms(4);
    forms[1].rating = 4, forms[1].boxes = 1 | 4 | 16, forms[1].other = "pear";
    forms[3].boxes = 2;
    LoadForms(forms);
    VAL_WALK w;
    ASSERT_EQ(Init(w, 1), 0);
    // The record is packed: its pointers are read into locals first.
    const uint8_t* bits = w.outBits;
    EXPECT_EQ(bits, nullptr); // one answer a form: no bit set
    EXPECT_EQ(Outputs(w, 2), std::vector<int>{4});
    ValWalk_End(&w);

    ASSERT_EQ(Init(w, 2), 0);
    bits = w.outBits;
    ASSERT_NE(bits, nullptr);
    ASSERT_EQ(ValWalk_LoadForm(&w, 2), 0);
    VAL_WALK* copy = nullptr;
    ASSERT_EQ(ValWalk_Dup(&w, &copy), 0);
    ASSERT_NE(copy, nullptr);
    const uint8_t* copyBits = copy->outBits;
    ASSERT_NE(copyBits, nullptr);
    ASSERT_NE(copyBits, bits);
    EXPECT_EQ(Outputs(w, 4), std::vector<int>{2});
    // The copy still gives the form it was taken with.
    std::vector<int> got;
    for (int o = 1; o > 0 && got.size() < 20;) {
        EXPECT_EQ(ValWalk_Next(copy, &o, nullptr), 0);
        if (o) got.push_back(o);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(ValWalk_CountOutputs(copy), 3);
    ValWalk_End(copy);
    copyBits = copy->outBits;
    EXPECT_EQ(copyBits, nullptr);
    void* held = copy;
    MORVELL_UTIL::Registered()->ShoFree(&held);
    EXPECT_EQ(Outputs(w, 2), (std::vector<int>{1, 3, 5}));
    ValWalk_End(&w);
    EXPECT_EQ(TopError(), 0);
}

TEST_F(TallyListTest, FrequencyMapsTakeTheItemsOwnTally) {
    // Biggest 2 of the boxes: the two most frequent in falling order, other
    // answered boxes to Other, unanswered boxes dropped.
    std::vector<TallyForm> forms(6);
    const int bits[] = {4, 4, 4, 2, 2, 1};
    for (int i = 0; i < 6; ++i)
        forms[size_t(i)].boxes = bits[i];
    LoadForms(forms);
    VAL_WALK w;
    ASSERT_EQ(Init(w, 2, 1, 2), 0);
    EXPECT_EQ(int(w.outputs), 3);
    EXPECT_EQ(ValWalk_PosOutput(&w, 3), 1);
    EXPECT_EQ(ValWalk_PosOutput(&w, 2), 2);
    EXPECT_EQ(ValWalk_PosOutput(&w, 1), 3); // Other
    EXPECT_EQ(ValWalk_PosOutput(&w, 4), 0); // never given
    ValWalk_End(&w);

    // A minimum count of 1 without sorting: answers given once go to Other,
    // answers never given are dropped, the rest keep their order.
    LoadTexts({"blue", "Green", "red", "blue", "green", "green", "teal"}, 7);
    ASSERT_EQ(Init(w, 3, 1 << 1), 0);
    EXPECT_EQ(int(w.outputs), 3);
    EXPECT_EQ(Outputs(w, 1), std::vector<int>{1});
    EXPECT_EQ(Outputs(w, 2), std::vector<int>{2});
    EXPECT_EQ(Outputs(w, 3), std::vector<int>{3});
    EXPECT_EQ(Outputs(w, 7), std::vector<int>{-1});
    ValWalk_End(&w);

    // 300 distinct answers: the 250 most frequent get outputs by falling
    // count, the rest go to Other.
    std::vector<std::string> texts;
    char t[16];
    for (int i = 1; i <= 300; ++i) {
        std::snprintf(t, sizeof t, "w%03d", i);
        for (int k = 0; k < (i > 250 ? 1 : i <= 50 ? 3 : 2); ++k)
            texts.push_back(t);
    }
    LoadTexts(texts);
    ASSERT_EQ(Init(w, 3), 0);
    EXPECT_EQ(int(w.outputs), 251);
    EXPECT_EQ(ValWalk_PosOutput(&w, 1), 1);
    EXPECT_EQ(ValWalk_PosOutput(&w, 51), 51);
    EXPECT_EQ(ValWalk_PosOutput(&w, 300), 251);
    ValWalk_End(&w);
    EXPECT_EQ(Init(w, 3, 1), TP_TOO_MANY);
    ASSERT_EQ(Init(w, 3, 0, 0, 1), 0);
    EXPECT_EQ(int(w.outputs), 300);
    ValWalk_End(&w);
}

TEST_F(TallyListTest, NumberBins) {
    const uint16_t fmt = 0; // plain, no decimals
    int n = 0;
    int32_t* starts = nullptr;
    PACKEDSTR* labels = nullptr;
    ASSERT_EQ(ValWalk_MakeNumBins(10, fmt, 3, 42, &n, &starts, &labels), 0);
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(PACKEDSTR::GetStr(labels, 0), "0 to 10");
    EXPECT_STREQ(PACKEDSTR::GetStr(labels, 4), "40 to 50");
    mu.ShoFree(&starts);
    mu.ShoFree(&labels);
    ASSERT_EQ(ValWalk_MakeNumBins(5, fmt, -7, 2, &n, &starts, nullptr), 0);
    ASSERT_EQ(n, 3);
    float first;
    std::memcpy(&first, starts, 4);
    EXPECT_FLOAT_EQ(first, -10);
    mu.ShoFree(&starts);

    // A number question binned by 10: the walk's outputs are the bins.
    std::vector<TallyForm> forms(3);
    const float v[] = {3, 17, 42};
    for (int i = 0; i < 3; ++i)
        forms[size_t(i)].hasNumber = true, forms[size_t(i)].number = v[i];
    LoadForms(forms);
    VAL_WALK w;
    BIN_SORT b{10, 0, 1};
    const ITEM_REF item = 4;
    ASSERT_EQ(ValWalk_Init(&w, &item, 0, 0, &b, 0, 0), 0);
    EXPECT_EQ(int(w.outputs), 5);
    EXPECT_EQ(Outputs(w, 2), std::vector<int>{2});
    EXPECT_EQ(Outputs(w, 3), std::vector<int>{5});
    ValWalk_End(&w);
}

TEST_F(TallyListTest, DateAndTimeBins) {
    DATETIME_FMT f{};
    Scale_SetDateFmt(&f, '/', 'd', 'b', 'h');
    struct Case {
        int code;
        int d0, m0, y0, d1, m1, y1;
        int bins;
        const char* firstLabel;
        const char* lastLabel;
    } cases[] = {
        {-4, 14, 2, 2004, 3, 1, 2005, 5, "Q1 2004", "Q1 2005"},
        {-4, 15, 10, 2004, 3, 2, 2005, 2, "Q4 2004", "Q1 2005"},
        {-5, 1, 6, 2001, 1, 1, 2003, 3, "2001", "2003"},
        {-3, 20, 11, 2004, 3, 2, 2005, 4, nullptr, nullptr},
        {-2, 7, 1, 2004, 20, 1, 2004, 3, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        DATETIME_ANS a{}, z{};
        Scale_SetDate(&a, c.d0, c.m0, c.y0);
        Scale_SetDate(&z, c.d1, c.m1, c.y1);
        int n = 0;
        int32_t* starts = nullptr;
        PACKEDSTR* labels = nullptr;
        ASSERT_EQ(ValWalk_MakeDateBins(c.code, &f, &a, &z, &n, &starts, &labels, nullptr), 0);
        EXPECT_EQ(n, c.bins) << c.code;
        if (c.firstLabel) {
            EXPECT_STREQ(PACKEDSTR::GetStr(labels, 0), c.firstLabel);
            EXPECT_STREQ(PACKEDSTR::GetStr(labels, n - 1), c.lastLabel);
        }
        if (c.code == -2) {
            DATETIME_ANS mon{};
            Scale_SetDate(&mon, 5, 1, 2004);
            EXPECT_EQ(starts[0], Scale_AnsDay(&mon));
            EXPECT_EQ(std::string(PACKEDSTR::GetStr(labels, 0)).rfind("Week of ", 0), 0u);
        }
        mu.ShoFree(&starts);
        mu.ShoFree(&labels);
    }
    // 9:30 to 12:10 in 4-hour spans of a 12-hour clock; a day in 12-hour
    // spans of a 24-hour clock.
    DATETIME_FMT am{}, h24{};
    Scale_SetTimeFmt(&am, ':', 'a', 'f', 0);
    Scale_SetTimeFmt(&h24, ':', 'c', 'g', 0);
    struct Span {
        const DATETIME_FMT* fmt;
        int code, h0, m0, h1, m1;
        const char* first;
        const char* last;
    } spans[] = {{&am, -12, 9, 30, 12, 10, "8am-12pm", "12pm-4pm"},
                 {&h24, -15, 0, 0, 23, 59, " 0-12", "12-24"}};
    for (const Span& s : spans) {
        DATETIME_ANS a{}, z{};
        Scale_SetTime(&a, s.h0, s.m0, 0, 0, 0);
        Scale_SetTime(&z, s.h1, s.m1, 0, 0, 0);
        int n = 0;
        int32_t* starts = nullptr;
        PACKEDSTR* labels = nullptr;
        ASSERT_EQ(ValWalk_MakeDateBins(s.code, s.fmt, &a, &z, &n, &starts, &labels, nullptr), 0);
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(PACKEDSTR::GetStr(labels, 0), s.first);
        EXPECT_STREQ(PACKEDSTR::GetStr(labels, 1), s.last);
        mu.ShoFree(&starts);
        mu.ShoFree(&labels);
    }
}

TEST_F(TallyListTest, ListingsLeaveOutTheAnswersShownAsRows) {
    LoadTexts({"yes", "yes", "no", "no", "YES", "Maybe"});
    // The figure shows the two biggest answers, yes and no, as rows.
    const BIN_SORT biggest2{0, 2, 0};
    TALLY_KEY item;
    Tally_MakeItemKey(&item, 3, 0, &biggest2, nullptr, 0, 0);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &item, 0, &e), 0);
    ASSERT_EQ(e->rows, 3);
    TALLY_KEY none;
    Tally_ClearKey(&none);
    ANS_LISTING* l = nullptr;
    ASSERT_EQ(Tally_BeginAnsListing(&l, 3, 0, &none, e, 0), 0);
    const char* t = nullptr;
    ASSERT_EQ(Tally_NextListedAnswer(l, e, 0, 0, &t, 0), 0);
    EXPECT_STREQ(t, "Maybe");
    EXPECT_EQ(Tally_NextListedAnswer(l, e, 0, 0, &t, 0), -1);
    Tally_EndAnsListing(&l);
    EXPECT_EQ(l, nullptr);
    Tally_ReleaseEntry(Cache(), e);
    // Not for a rating.
    EXPECT_EQ(Tally_BeginAnsListing(&l, 1, 0, &none, nullptr, 0), TP_SCALE_MISFIT);
    EXPECT_EQ(l, nullptr);
}

// Every answer a listing gives is read again at its place (form and place
// among the form's answers) by a reader made from the listing, split
// answers and left-out rows alike; a place that gives no answer reads none.
TEST_F(TallyListTest, ListedAnswersAreReadAgainAtTheirPlaces) {
    LoadTexts({"Red; blue", "", "yes", "green;yes; Red", "Maybe"});
    Qst_GetScale(Qst_ProjectStore(), 3)->flags |= 0x100; // short multiple: split
    const BIN_SORT biggest1{0, 1, 0};
    TALLY_KEY item;
    Tally_MakeItemKey(&item, 3, 0, &biggest1, nullptr, 0, 0);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &item, 0, &e), 0);
    TALLY_KEY none;
    Tally_ClearKey(&none);
    ANS_LISTING* l = nullptr;
    ASSERT_EQ(Tally_BeginAnsListing(&l, 3, 0, &none, e, 0), 0);
    struct Listed {
        std::string text;
        int form, k;
    };
    std::vector<Listed> listed;
    const char* t = nullptr;
    while (Tally_NextListedAnswer(l, e, 0, 0, &t, 0) == 0) {
        Listed a{t, 0, 0};
        Tally_ListedAnswerAt(l, &a.form, &a.k);
        listed.push_back(a);
    }
    ANS_LISTING* r = Tally_ListingReader(l);
    Tally_EndAnsListing(&l);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(listed.size(), 4u);
    bool later = false;
    for (const Listed& a : listed) {
        ASSERT_EQ(Tally_ReadListedAnswer(r, a.form, a.k, &t), 0) << a.text;
        EXPECT_EQ(std::string(t), a.text) << a.form << " " << a.k;
        later = later || a.k > 0;
    }
    EXPECT_TRUE(later) << "a form gave more than one answer";
    EXPECT_NE(Tally_ReadListedAnswer(r, 2, 0, &t), 0) << "no answer";
    EXPECT_NE(Tally_ReadListedAnswer(r, 5, 1, &t), 0) << "one answer only";
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    Tally_EndAnsListing(&r);
    Tally_ReleaseEntry(Cache(), e);

    // Unique or long answers (sub-kind 3) are listed whole.
    SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), 3);
    sc->flags = (sc->flags & ~0x780u) | 0x180;
    ASSERT_EQ(Tally_BeginAnsListing(&l, 3, 0, &none, nullptr, 0), 0);
    ASSERT_EQ(Tally_NextListedAnswer(l, nullptr, 0, 0, &t, 0), 0);
    EXPECT_STREQ(t, "Red; blue");
    Tally_EndAnsListing(&l);
}

// The answer writer pools sub-kind 0x100 written answers through the
// collected pool: "b; a", "A" and none give {a, b} and the lists 2 1 and 1.
class TallyPoolTest : public AnsTest {
protected:
    std::vector<ColSpec> Cols(ColSpec written) {
        DATETIME_ANS when{};
        std::vector<ColSpec> c =
            HeaderCols({0x10, 0x10, 0x10}, {"", "", ""}, {when, when, when}, {"", "", ""});
        Bytes r;
        for (int i = 0; i < 3; ++i)
            PutU16(r, uint16_t(int16_t(kScRatingEmpty)));
        c.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), r));
        c.push_back(written);
        return c;
    }
    // The answer section written from the loaded one through the tally's
    // pools, against the section the pooled lists give.
    void ExpectPooled(std::vector<const char*> texts, std::vector<std::string> pool,
                      std::vector<std::vector<uint16_t>> lists) {
        ASSERT_EQ(
            Load(AnsSection(kLead, 3, {0, 4, 5}, Cols(LongTexts(int16_t(two.written), 0, texts)))),
            0);
        const std::string path = Path("out.bin");
        {
            pbase::File f;
            ASSERT_TRUE(f.Open(path, pbase::OpenMode::CreateAlways));
            ASSERT_TRUE(f.Truncate(kLead));
        }
        MV_HFILE h = nullptr;
        ASSERT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 0), 0);
        RCD_FILE rf{};
        Proj_RcdFileInitWrite(&rf, h, path.c_str());
        mu.SetFilePos(h, kLead);
        ASSERT_EQ(Ans_WriteDb(Ans_ProjectDb(), &rf, 0), 0);
        Proj_RcdFileCloseWrite(&rf);
        const Bytes all = Read(path);
        Bytes out(all.begin() + kLead, all.end());
        std::vector<const char*> words;
        for (const std::string& w : pool)
            words.push_back(w.c_str());
        Bytes want =
            AnsSection(kLead, 3, {0, 4, 5}, Cols(PoolLists(int16_t(two.written), 0, words, lists)));
        // The reserved words the writer leaves 0.
        std::memset(&want[2 + 16], 0, 4);
        for (int i = 0; i < 6; ++i)
            std::memset(&want[2 + 20 + 2 + 2 * 3 + 16 * size_t(i)], 0, 4);
        Reseal(want);
        ASSERT_EQ(out.size(), want.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(int(out[i]), int(want[i])) << "byte " << i;
    }
};

TEST_F(TallyPoolTest, TheWriterTakesItsPoolsFromTheAnswers) {
    AddTwoQuestions();
    ExpectPooled({"b; a", "A", nullptr}, {"a", "b"}, {{2, 1}, {1}, {}});
}

// A pooled list reads back joined with "; ", so a saved token of the
// pool's 200 characters comes back after a blank: saved again it keeps
// every character.
TEST_F(TallyPoolTest, ATokenOfTheWholeLimitKeepsItsCharactersWhenSavedAgain) {
    AddTwoQuestions();
    const std::string p200(200, 'p');
    const std::string read = "a; " + p200;
    ExpectPooled({read.c_str(), nullptr, nullptr}, {"a", p200}, {{1, 2}, {}, {}});
}

} // namespace

// Number bins of a rescale: below the first edge is bin 1, above the last
// the bin after it, counted against pandas' cut of the same answers; with a
// single edge, two bins.
TEST_F(TallyTest, NumberBinsOfARescaleKeepTheBinAboveTheLastEdge) {
    const std::vector<TallyForm> forms = Seeded(3000, 20261218);
    LoadForms(forms);
    const std::string csv = Path("bins.csv");
    const std::string text = Csv(forms);
    ASSERT_TRUE(pbase::WriteFileAtomic(csv, text.data(), text.size()));
    for (const std::vector<float>& edges :
         {std::vector<float>{0.1f, 10.1f, 20.1f}, std::vector<float>{10.1f}}) {
        const int bins = int(edges.size()) + 1;
        std::string arg = "cut:";
        for (float e : edges)
            arg += (arg.size() > 4 ? "," : "") + std::to_string(e);
        const int rs = AddNumberRescale(edges, 0);

        const auto want = RunScript(csv, arg);
        ASSERT_EQ(int(want.size()), bins) << "python3 with pandas is needed";
        TALLY_KEY k;
        ASSERT_EQ(Tally_MakeXtabKey(&k, ITEM_REF(4), rs, nullptr, ITEM_REF(0), 0, nullptr, 0, 0),
                  0);
        TALLY_ENTRY* e = Entry(k);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(int(e->rows), bins);
        for (int b = 1; b <= bins; ++b)
            EXPECT_EQ(Tally_GetCount(e, b, 1, 0), want.at("cut.count." + std::to_string(b)))
                << edges.size() << " edges, bin " << b;
        for (int b = 1; b <= bins; ++b)
            EXPECT_STREQ(Tally_GetOutputLabel(e, b, 1, 0, nullptr),
                         ("Bin " + std::to_string(b)).c_str());
        Tally_ReleaseEntry(Cache(), e);
    }
}
