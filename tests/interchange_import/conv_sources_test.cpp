// The conversion of sources that hold answers by question (a Typewell file,
// another project, a Pollmark file), value mappings, web-form multi-value
// fields, the labels of a record's document and the pages list of a
// Wexform page file.
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "import_fixture.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_fix.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_conv.h"
#include "questionnaire/scale_map.h"
#include "questionnaire/scale_parse.h"
#include "report/rpt_util.h"
#include "tests/interchange_pml/pml_fixture.h"
#include "util/packedstr.h"

namespace {

class ConvSourcesTest : public PmlTestOf<ImportRunTest> {
protected:
    // The working map takes the automatic matching of the source.
    IMPORT_RUN* Own(int kind, const std::string& path) {
        IMPORT_RUN* r = NewRun(kind, path);
        if (!r) return nullptr;
        EXPECT_EQ(Imp_OpenSource(r, nullptr, 1), 0);
        ImpMap_Free(&r->working);
        ImpMap_Copy(&r->automatic, &r->working);
        return r;
    }
    IMPORT_RUN* Comma(const std::string& bytes) {
        int rc = 0;
        IMPORT_RUN* r = Opened(IMP_KIND_DELIMITED, "conv.csv", bytes, &rc);
        EXPECT_EQ(rc, 0);
        return r;
    }
    // Per-question import settings of the run (all 0 at first).
    IMPORT_QST_SETTINGS* Settings(IMPORT_RUN* r) {
        const int n = Qst_Count(Qst_ProjectStore());
        void* b = nullptr;
        rptutil::U()->ShoAlloc(&b, n * 4);
        std::memset(b, 0, size_t(n) * 4);
        r->qstSettings = static_cast<IMPORT_QST_SETTINGS*>(b);
        r->qstSettingsCount = n;
        return r->qstSettings;
    }
    // The first record whose field holds the text.
    int32_t RecordWith(IMPORT_RUN* r, int field, const char* text) {
        char t[64];
        int cut = 0;
        for (int32_t n = 1; n <= r->recordCount; ++n)
            if (Imp_GetFieldText(r, n, field, 0, 60, &cut, t) == 0 && std::strcmp(t, text) == 0)
                return n;
        return 0;
    }
    // A value as its code text (written answers and Other texts as they are).
    static std::string Codes(int q, int part, const uint8_t* v) {
        const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), q);
        if (part > 0 || Scale_Kind(sc) == SC_WRITTEN) {
            const char* t = nullptr;
            std::memcpy(&t, v, sizeof t);
            return t ? t : "";
        }
        std::vector<char> out(10001, 0);
        Scale_FmtAnsText(sc, v, -1, nullptr, out.data());
        return out.data();
    }
    // Labels for question 3's boxes, so answers carry across by them.
    void LabelBoxes(std::vector<const char*> names) {
        SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), 3);
        ASSERT_TRUE(sc && sc->boxes);
        LANG_LABEL_SET* set = sc->boxes->labels;
        if (!set) Lang_CreateLabelSet(&set, 1);
        PACKEDSTR* l = nullptr;
        for (const char* n : names)
            InsertStrPS(&l, n, PACKEDSTR::Count(l) + 1);
        Lang_SetLabelList(set, 0, &l);
        sc->boxes->labels = set;
    }
    PACKEDSTR* Texts(std::vector<const char*> t) {
        PACKEDSTR* p = nullptr;
        Create(&p, int(t.size()), int(sizeof(const char*)), t.data());
        lists.push_back(p);
        return p;
    }
    void TearDown() override {
        for (PACKEDSTR*& p : lists)
            rptutil::U()->ShoFree(reinterpret_cast<void**>(&p));
        PmlTestOf<ImportRunTest>::TearDown();
    }
    std::vector<PACKEDSTR*> lists;
};

// The project's answers read back from each source, the header parts of
// new and existing forms, and the trailing fields as text.
TEST_F(ConvSourcesTest, OwnQuestionnaireSourcesGiveTheirStoredAnswers) {
    AddForms(SampleForms());
    struct Want {
        int q, part;
        int32_t n;
        std::string codes; // empty: no answer
    };
    std::vector<Want> want;
    std::vector<std::string> creators, uids;
    for (int32_t n = 1; n <= 3; ++n) {
        const int parts[][2] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}};
        for (const auto& qp : parts) {
            const char* t = nullptr;
            const int rc = Ans_GetAnsText(qp[0], qp[1], n, -1, &t);
            want.push_back({qp[0], qp[1], n, rc == 0 && t ? t : ""});
        }
        const char* t = nullptr;
        Ans_GetAnsText(0, 1, n, 0, &t);
        creators.push_back(t ? t : "");
        Ans_GetAnsText(0, 3, n, 0, &t);
        uids.push_back(t ? t : "");
    }
    ASSERT_EQ(want[2].codes, "1 3 4"); // form 1's boxes and Other box, as positions
    const std::string sde = Path("out.sde"), pm3 = Path("out.pm3"), other = Path("other.zq5");
    ASSERT_EQ(Run(NewJob(EXP_KIND_SDF, sde, "Survey Data Entry")), 0);
    EXP_JOB* job = NewJob(EXP_KIND_PML, pm3, "Pollmark");
    ASSERT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
    ASSERT_EQ(Run(job), 0);
    {
        pui::testing::Script s;
        ASSERT_EQ(Save(other), 1);
        ASSERT_EQ(Save(project), 1);
    }
    const struct {
        int kind;
        std::string path;
    } sources[] = {{IMP_KIND_TYPEWELL, sde}, {IMP_KIND_PROJECT, other}, {IMP_KIND_POLLMARK, pm3}};
    for (const auto& src : sources) {
        SCOPED_TRACE("kind " + std::to_string(src.kind));
        IMPORT_RUN* r = Own(src.kind, src.path);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->fieldCount, 11);
        for (const Want& w : want) {
            uint8_t v[32] = {};
            const int rc = Imp_ConvertField(r, w.n, w.q, w.part, 0, v, 1);
            EXPECT_EQ(rc, w.codes.empty() ? -1 : 0)
                << "Q" << w.q << "." << w.part << " form " << w.n;
            if (rc == 0) EXPECT_EQ(Codes(w.q, w.part, v), w.codes) << "Q" << w.q << " form " << w.n;
        }
        EXPECT_EQ(r->convErrors, 0);
        // The trailing fields: the form number is the record's, the header
        // parts come as stored; an existing form keeps its own.
        char t[64];
        int cut = 0;
        EXPECT_EQ(Imp_GetFieldText(r, 2, 11, 0, 60, &cut, t), 0);
        EXPECT_STREQ(t, "2");
        EXPECT_EQ(Imp_GetFieldText(r, 1, 2, 0, 60, &cut, t), 0);
        EXPECT_STREQ(t, "say \"hi\", ok");
        uint8_t v[32] = {};
        EXPECT_EQ(Imp_GetAnswer(r, 0, 3, 2, 4, 0, v, 0), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(v)), uids[1]);
        EXPECT_EQ(Imp_GetAnswer(r, 0, 1, 2, 2, 1, v, 0), -2);
        EXPECT_EQ(Imp_GetAnswer(r, 2, 0, 1, 4, 1, v, 0), 0); // a new form takes the answer
        if (src.kind != IMP_KIND_POLLMARK) {
            EXPECT_EQ(Imp_GetAnswer(r, 0, 1, 3, 4, 0, v, 0), 0);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(v)), creators[2]);
            EXPECT_EQ(Imp_GetAnswer(r, 0, 0, 3, 4, 0, v, 0), 0);
            uint32_t word = 0;
            std::memcpy(&word, v, 4);
            EXPECT_EQ((word >> 4) & 0x3FF, 1u);
        }
        // A map made for a longer source names a field past this one's.
        EXPECT_EQ(Imp_GetFieldText(r, 1, 12, 0, 60, &cut, t), -1);
        ASSERT_TRUE(ImpMap_SizeFields(&r->working, 12));
        r->working.fields[1] = IMPORT_FIELD{};
        r->working.fields[11] = IMPORT_FIELD{2, IMP_FLD_ASSIGNED};
        EXPECT_EQ(Imp_ConvertField(r, 1, 2, 0, 0, v, 1), -1);
        EXPECT_EQ(TakeError(), 0);
    }
}

// Import settings that test the answer carry it across the scales: too few
// boxes is logged, enough pass; an accept-all filter keeps it as stored.
TEST_F(ConvSourcesTest, SettingsThatTestAnswersCarryThemAcross) {
    LabelBoxes({"Red", "Green", "Yellow"});
    AddForms(SampleForms());
    const std::string sde = Path("out.sde");
    ASSERT_EQ(Run(NewJob(EXP_KIND_SDF, sde, "Survey Data Entry")), 0);
    IMPORT_RUN* r = Own(IMP_KIND_TYPEWELL, sde);
    ASSERT_NE(r, nullptr);
    IMPORT_QST_SETTINGS* s = Settings(r);
    s[2] = 2u << IMP_QS_MIN_SHIFT;
    s[1] = 2; // accept every text
    uint8_t v[32] = {};
    EXPECT_EQ(Imp_ConvertField(r, 1, 3, 0, 0, v, 1), 0); // boxes 1 and 3 with Other
    EXPECT_EQ(Codes(3, 0, v), "1 3 4");
    EXPECT_EQ(Imp_ConvertField(r, 3, 3, 0, 0, v, 1), -10); // box 2 alone
    EXPECT_EQ(Imp_ConvertField(r, 3, 2, 0, 0, v, 1), 0);
    EXPECT_EQ(Codes(2, 0, v), "abcdefgh caf\xE9");
    EXPECT_EQ(Imp_ConvertField(r, 1, 3, 1, 0, v, 1), 0); // the Other text goes with it
    EXPECT_EQ(Codes(3, 1, v), "blue");
    EXPECT_EQ(r->convErrors, 1);
    EXPECT_EQ(r->convFirstError, 3);
    EXPECT_EQ(r->convErrorSet, 1u << 9);
    // With a value mapping the stored boxes are read as their labels.
    ASSERT_EQ(Scale_SetImpExpMap(Qst_GetScale(Qst_ProjectStore(), 3), 0, "colours",
                                 Texts({"", "yellow", "red", "green", "misc"})),
              1);
    s[2] = 1u << IMP_QS_VALMAP_SHIFT;
    char t[64];
    int cut = 0;
    EXPECT_EQ(Imp_GetFieldText(r, 3, 3, 0, 60, &cut, t), 0);
    EXPECT_STREQ(t, "Green");
    EXPECT_EQ(Imp_ConvertField(r, 3, 3, 0, 0, v, 1), 0);
    EXPECT_EQ(Codes(3, 0, v), "3");
    EXPECT_EQ(TakeError(), 0);
}

// A correction of 10,001 characters is cut, logged as -7 and still parsed
// (the source's own fields are refused at that length when it is opened);
// a document number is masked to 10 bits before it is looked up.
TEST_F(ConvSourcesTest, LongFieldsAndDocumentNumbers) {
    IMPORT_RUN* r = Comma("q2,doc\r\nlong,1025\r\nshort,1027\r\n");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(ImpMap_SizeFields(&r->working, 2));
    r->working.fields[0] = IMPORT_FIELD{2, IMP_FLD_ASSIGNED};
    r->working.fields[1] = IMPORT_FIELD{0, IMP_FLD_ASSIGNED};
    const int32_t rec = RecordWith(r, 1, "long");
    ASSERT_GT(rec, 0);
    ASSERT_EQ(ImpCorr_New(r), 1);
    ASSERT_EQ(ImpCorr_AddField(r->corrections, 1), 0);
    ASSERT_EQ(ImpCorr_SetText(r->corrections, 1, rec, std::string(10001, 'w').c_str()), 0);
    uint8_t v[32] = {};
    EXPECT_EQ(Imp_ConvertField(r, rec, 2, 0, 0, v, 1), 0);
    EXPECT_EQ(Codes(2, 0, v), std::string(10000, 'w'));
    EXPECT_EQ(r->convErrors, 1);
    EXPECT_EQ(r->convErrorSet, 1u << 6);
    EXPECT_EQ(Imp_ConvertField(r, rec, 0, 0, 0, v, 1), 0); // 1025 is document 1
    uint32_t word = 0;
    std::memcpy(&word, v, 4);
    EXPECT_EQ(word, 1u << 4);
    const DOCUMENT* third = Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 3);
    ASSERT_TRUE(!third || Doc_Kind(third) != 1);
    EXPECT_EQ(Imp_ConvertField(r, rec + 1, 0, 0, 0, v, 1), -8); // 1027: 3, not a questionnaire
    EXPECT_EQ(TakeError(), 0);
}

// Value mappings of a comma file: a rating scale's texts give its values,
// a multi-answer's tokens their boxes, an unknown text -12.
TEST_F(ConvSourcesTest, ValueMappingsMatchTokens) {
    SCALE_RCD* rating = Qst_GetScale(Qst_ProjectStore(), 1);
    SCALE_RCD* boxes = Qst_GetScale(Qst_ProjectStore(), 3);
    ASSERT_EQ(Scale_SetImpExpMap(rating, 0, "words",
                                 Texts({"dunno", "awful", "bad", "so so", "good;fine", "great"})),
              1);
    ASSERT_EQ(
        Scale_SetImpExpMap(boxes, 0, "colours", Texts({"", "red;r", "green", "blue", "misc"})), 1);
    IMPORT_RUN* r = Comma("q1,q3,q3o\r\n"
                          "first,,\r\n"
                          "fine,\"Red, BLUE\",\r\n"
                          "great,misc,\r\n"
                          "dunno,green,ochre\r\n"
                          "superb,purple,\r\n"
                          "999,;,\r\n");
    ASSERT_NE(r, nullptr);
    IMPORT_MAP* m = &r->working;
    ASSERT_TRUE(ImpMap_SizeFields(m, 3));
    m->fields[0] = IMPORT_FIELD{1, IMP_FLD_ASSIGNED};
    m->fields[1] = IMPORT_FIELD{3, IMP_FLD_ASSIGNED};
    m->fields[2] = IMPORT_FIELD{3, uint16_t(IMP_FLD_ASSIGNED | 1)};
    IMPORT_QST_SETTINGS* s = Settings(r);
    s[0] = s[2] = 1u << IMP_QS_VALMAP_SHIFT;
    const int32_t first = RecordWith(r, 1, "first");
    ASSERT_GT(first, 0);
    struct Case {
        int32_t rec;
        int q, rc;
        const char* codes;
    } cases[] = {
        {1, 1, 0, "4"},      {1, 3, 0, "1 3"},    {2, 1, 0, "5"},       {2, 3, 0, "4"},
        {3, 1, 0, "na"},     {3, 3, 0, "2 4"},    {4, 1, -12, nullptr}, {4, 3, -12, nullptr},
        {5, 1, -1, nullptr}, {5, 3, -1, nullptr},
    };
    for (const Case& c : cases) {
        uint8_t v[32] = {};
        EXPECT_EQ(Imp_ConvertField(r, first + c.rec, c.q, 0, 0, v, 1), c.rc)
            << "record " << c.rec << " Q" << c.q;
        if (c.codes && c.rc == 0) {
            std::vector<char> out(10001, 0);
            Scale_FmtAnsText(c.q == 1 ? rating : boxes, v, c.q == 1 ? -2 : -1, nullptr, out.data());
            EXPECT_STREQ(out.data(), c.codes) << "record " << c.rec << " Q" << c.q;
        }
    }
    EXPECT_EQ(r->convErrors, 2);
    EXPECT_EQ(r->convErrorSet, 1u << 11);
    EXPECT_EQ(TakeError(), 0);
}

// A web form's multi-value fields name their boxes; the record's document
// lends the parser its label of the Other box.
TEST_F(ConvSourcesTest, WebFormBoxesAndDocumentLabels) {
    const std::string b = std::to_string(Qst_Get(Qst_ProjectStore(), 3)->scale);
    const std::string box = "Q3S" + b + "M";
    int rc = 0;
    IMPORT_RUN* w = Opened(IMP_KIND_WEBFORM, "posts.txt",
                           box + "1=on&" + box + "3=1&" + box + "O=red\r\n" + box + "2=0&" + box +
                               "1=&" + box + "O=\r\n" + box + "2=ON\r\n",
                           &rc);
    ASSERT_EQ(rc, 0);
    ImpMap_Free(&w->working);
    ImpMap_Copy(&w->automatic, &w->working);
    const char* want[] = {"1 3 4", nullptr, "2"};
    for (int32_t n = 1; n <= 3; ++n) {
        uint8_t v[32] = {};
        EXPECT_EQ(Imp_ConvertField(w, n, 3, 0, 0, v, 1), want[n - 1] ? 0 : -1) << n;
        if (want[n - 1]) EXPECT_EQ(Codes(3, 0, v), want[n - 1]) << n;
    }

    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    DOCUMENT* d = Proj_GetDoc(docs, 1);
    ASSERT_TRUE(d && d->qstnr);
    std::strcpy(d->qstnr->other, "Anders");
    IMPORT_RUN* r = Comma("q3\r\nAnders\r\n");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(ImpMap_SizeFields(&r->working, 1));
    r->working.fields[0] = IMPORT_FIELD{3, IMP_FLD_ASSIGNED};
    const int32_t rec = RecordWith(r, 1, "Anders");
    ASSERT_GT(rec, 0);
    uint8_t v[32] = {};
    r->working.intoQstnr = 0;
    EXPECT_LT(Imp_ConvertField(r, rec, 3, 0, 0, v, 0), -1);
    r->working.intoQstnr = 1;
    EXPECT_EQ(Imp_ConvertField(r, rec, 3, 0, 0, v, 0), 0);
    EXPECT_EQ(Codes(3, 0, v), "4");
    EXPECT_EQ(TakeError(), 0);
}

// Page 2 of a multi-page web survey: the pages question lists this page
// with the pages an existing form holds, and Done when the done field says.
TEST_F(ConvSourcesTest, WexformPageFilesListTheCompletedPages) {
    QST_STORE* store = Qst_ProjectStore();
    Qst_MakeWebRoleQsts(store);
    ASSERT_EQ(TakeError(), 0);
    const int pagesQ = store->webPagesQst;
    ASSERT_GT(pagesQ, 0);
    AddFormTexts({{{pagesQ, 0, "1"}}, {{2, 0, "x"}}});
    int rc = 0;
    IMPORT_RUN* r = Opened(IMP_KIND_WEBFORM, "page2.txt",
                           "FID=a&Done=on\r\nFID=b&Done=\r\nFID=c&Done=t\r\n", &rc);
    ASSERT_EQ(rc, 0);
    ImpMap_Free(&r->working);
    ImpMap_Copy(&r->automatic, &r->working);
    r->flags |= IMP_RUN_WEB_PAGES;
    r->pageCount = 2;
    r->completedField = int16_t(PACKEDSTR::FindUnsorted(r->fieldNames, "Done", 0) + 1);
    ASSERT_GT(r->completedField, 0);
    const struct {
        int32_t record, form;
        const char* pages;
    } cases[] = {{1, 1, "1;2;Done"}, {2, 1, "1;2"}, {2, 2, "2"}, {3, 3, "2;Done"}};
    for (const auto& c : cases) {
        uint8_t v[32] = {};
        EXPECT_EQ(Imp_GetAnswer(r, pagesQ, 0, c.record, c.form, 1, v, 0), 0) << c.record;
        EXPECT_EQ(Codes(pagesQ, 0, v), c.pages) << "record " << c.record << " form " << c.form;
    }
    // With a pages field of its own the file's field is imported instead.
    r->pagesField = 1;
    uint8_t v[32] = {};
    EXPECT_EQ(Imp_GetAnswer(r, pagesQ, 0, 1, 3, 1, v, 0), -1);
    EXPECT_EQ(TakeError(), 0);
}

} // namespace
