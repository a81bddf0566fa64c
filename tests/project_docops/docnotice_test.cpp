// The document list's answers to the item notices: renumbering reaches every
// settings record a document holds, item changes lay documents out again,
// and in-use questions find the settings that refer to an item.
#include "docops_fixture.h"

#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/kiosk.h"
#include "project/websettings.h"
#include "util/packedstr.h"

namespace {

template <class T> T* Block(int n) {
    void* b = nullptr;
    MORVELL_UTIL::Registered()->ShoAlloc(&b, int32_t(sizeof(T)) * n);
    return static_cast<T*>(b);
}

class NoticeTest : public DocOpsTest {
protected:
    // Document 1: a paged web survey whose settings refer to questions,
    // groups, styles and documents everywhere they can; document 2: a disk/
    // kiosk questionnaire; document 3: a report; nine questions A to I.
    void SetUp() override {
        DocOpsTest::SetUp();
        AddQs(9);
        AddDoc(DOC_QSTNR, "Web");
        AddDoc(DOC_QSTNR, "Kiosk");
        AddDoc(DOC_RPT, "Report");
        DOCUMENT* d = Doc(1);
        Doc_NewWebSettings(d);
        w = d->qstnr->web;
        Web_SetSurveyMode(w, 8);

        // Online report 1 lists Q5, group 5 and Q7; report 2 shows document 3.
        DOCSET_VIA(w->reports[0], WebRpt_New(&via_));
        WEB_RPT* r = w->reports[0];
        r->flags = (r->flags & ~7u) | 1;
        r->value40 = 4;
        r->value42 = 6;
        r->entries = Block<WEB_RPT_ENTRY>(3);
        r->entries[0].item = 5;
        r->entries[1].item = 0x2000 | 5;
        r->entries[2].item = 7;
        r->count = 3;
        DOCSET_VIA(w->reports[1], WebRpt_New(&via_));
        w->reports[1]->flags = (w->reports[1]->flags & ~7u) | 3;
        w->reports[1]->value40 = 3;

        // A pipe-in of Q5 and Q6.
        DATA_PIPE* p = Block<DATA_PIPE>(1);
        Pipe_Init(p, 0);
        p->items = Block<PIPE_ITEM>(2);
        p->items[0].question = 5;
        p->items[1].question = 6;
        p->itemCount = 2;
        w->pipeIn[0] = p;
        w->pipeInCount = 1;

        // The respondent login: name Q6, password Q5, style 3; its password
        // setting asks Q5.
        DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0));
        w->login->nameQuestion = 6;
        w->login->idQuestion = 5;
        *Login_PwdQstRef(w->login) = 5;

        // A launch entry of Q7 (bits 3-14) and a pass-back list 4, 5, 6.
        w->launch = Block<uint8_t>(int(WEB_LAUNCH_ENTRY_SIZE));
        std::memset(w->launch, 0, WEB_LAUNCH_ENTRY_SIZE);
        pbase::StoreU32(w->launch, (7u << 3) | 5);
        w->launchCount = 1;
        w->passComplete = Block<uint8_t>(8);
        for (int i = 0; i < 4; i++)
            pbase::StoreI16(w->passComplete + 2 * i, int16_t(i < 3 ? 4 + i : 0));

        // Per-question data of nine questions: texts at Q5 and Q9, flags.
        PACKEDSTR* t = nullptr;
        ReplaceStrIdxPS(&t, "t9", 8);
        ReplaceStrIdxPS(&t, "t5", 4);
        w->questionTexts1 = t;
        w->questionFlags = Block<uint16_t>(9);
        for (int i = 0; i < 9; i++)
            w->questionFlags[i] = uint16_t(0x20 | (i + 1));
        w->questionCount = 9;

        // The header: four text cells in style 7.
        DOCSET_VIA(w->header, HdrFtr_New(&via_, 0));
        w->header->flags = (w->header->flags & ~3u) | 1;
        for (int i = 0; i < 4; i++) {
            w->header->cells[i]->flags = (w->header->cells[i]->flags & ~7u) | HDRFTR_TEXT;
            w->header->cells[i]->textStyle = 7;
        }

        DOCUMENT* k = Doc(2);
        Doc_NewKioskSettings(k, 1);
        ks = k->qstnr->kiosk;
        *Kiosk_LinkedQst(ks, 0) = 5;
        *Kiosk_LinkedQst(ks, 3) = 6;
        ks->labelStyle = 7;

        Doc(3)->rpt->fillSet = 2;

        // Print with data: the forms of form select 3, style 4, sorted on Q6,
        // questions 4, 5 and 6 chosen.
        uint8_t* b = Block<uint8_t>(int(PRINT_WITH_DATA_SIZE));
        std::memset(b, 0, PRINT_WITH_DATA_SIZE);
        pbase::StoreI16(b + PWD_OFF_MODE, PWD_MODE_FORM_SEL);
        pbase::StoreI16(b + PWD_OFF_FORM_SEL, 3);
        pbase::StoreI16(b + PWD_OFF_TEXT_STYLE, 4);
        pbase::StoreI16(b + PWD_OFF_SORT_QST, 6);
        b[PWD_OFF_QST_BITS + 0] = 0x70;     // 4, 5, 6
        b[PWD_OFF_QST_BITS + 1] = 0x02;     // 9
        b[PRINT_WITH_DATA_SIZE - 1] = 0xAB; // the dialog's own bytes stay
        l->printWithData = b;
        Proj_ClearChanged();
    }
    const uint8_t* Print() { return static_cast<const uint8_t*>(Val(l->printWithData)); }
    std::vector<int> Entries(const WEB_RPT* r) {
        std::vector<int> v;
        for (int i = 0; i < r->count; i++)
            v.push_back(r->entries[i].item);
        return v;
    }

    WEB_SETTINGS* w = nullptr;
    KIOSK_SETTINGS* ks = nullptr;
};

// Settings without per-question blocks still count the store's questions, so
// the count a save writes is the one a reopen reads.
TEST_F(NoticeTest, ACountWithoutPerQuestionBlocksFollowsTheStore) {
    ASSERT_EQ(Val(ks->questionFlags), nullptr);
    ASSERT_EQ(Val(ks->questionTexts1), nullptr);
    const int before = Qst_Count(s);
    Qst_Remove(s, 5);
    ASSERT_EQ(Errors(), 0);
    ASSERT_EQ(Qst_Count(s), before - 1);
    EXPECT_EQ(Val(ks->questionCount), before - 1);
}

TEST_F(NoticeTest, QuestionDeletionReachesEverySettingsRecord) {
    Qst_Remove(s, 5);
    ASSERT_EQ(Errors(), 0);
    EXPECT_EQ(Entries(w->reports[0]), (std::vector<int>{0x2000 | 5, 6}));
    ASSERT_EQ(Val(w->pipeIn[0])->itemCount, 1);
    EXPECT_EQ(Val(w->pipeIn[0])->items[0].question, 5);
    EXPECT_EQ(Val(w->login)->nameQuestion, 5);
    EXPECT_EQ(Val(w->login)->idQuestion, 0);
    EXPECT_EQ(Login_GetPwdQst(Val(w->login)), 0);
    EXPECT_EQ(pbase::LoadU32(Val(w->launch)), (6u << 3) | 5);
    // The pass-back list keeps the questions after the deleted one.
    EXPECT_EQ(pbase::LoadI16(Val(w->passComplete) + 0), 4);
    EXPECT_EQ(pbase::LoadI16(Val(w->passComplete) + 2), 5);
    EXPECT_EQ(pbase::LoadI16(Val(w->passComplete) + 4), 0);
    // Per-question data: eight questions now, flags moved down and kept to
    // bits 0-4, the tests to rebuild.
    EXPECT_EQ(Val(w->questionCount), 8);
    EXPECT_EQ(PACKEDSTR::Count(Val(w->questionTexts1)), 8);
    EXPECT_STREQ(PACKEDSTR::GetStr(Val(w->questionTexts1), 7), "t9");
    const char* gone = PACKEDSTR::GetStr(Val(w->questionTexts1), 4);
    EXPECT_TRUE(gone == nullptr || *gone == 0);
    EXPECT_EQ(Val(w->questionFlags)[3], 4);
    EXPECT_EQ(Val(w->questionFlags)[4], 6);
    EXPECT_EQ(w->flagsA & WEB_A_TESTS_DROPPED, WEB_A_TESTS_DROPPED);
    // Disk/kiosk links.
    EXPECT_EQ(*Kiosk_LinkedQst(ks, 0), 0);
    EXPECT_EQ(*Kiosk_LinkedQst(ks, 3), 5);
    // Print with data: bit 5 cleared, the bits above it moved down.
    EXPECT_EQ(pbase::LoadI16(Print() + PWD_OFF_SORT_QST), 5);
    EXPECT_EQ(Print()[PWD_OFF_QST_BITS + 0], 0x30);
    EXPECT_EQ(Print()[PWD_OFF_QST_BITS + 1], 0x01);
    EXPECT_EQ(Print()[PRINT_WITH_DATA_SIZE - 1], 0xAB);
}

TEST_F(NoticeTest, GroupDeletionRemovesOnlyGroupEntries) {
    Proj_RenumberItems(KIND_QGROUP, 5, 0);
    EXPECT_EQ(Entries(w->reports[0]), (std::vector<int>{5, 7}));
    Proj_RenumberItems(KIND_QGROUP, 0, 1);
    EXPECT_EQ(Entries(w->reports[0]), (std::vector<int>{5, 7}));
}

TEST_F(NoticeTest, DocumentMoveRenumbersDocumentReferences) {
    l->curQstnr = 3;
    Proj_MoveDoc(l, 1, 3);
    EXPECT_EQ(DocNames(), (std::vector<std::string>{"Report", "Web", "Kiosk"}));
    EXPECT_EQ(l->curQstnr, 1);
    EXPECT_EQ(Owners(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Val(w->reports[1])->value40, 1);
    // A report of items keeps its first style.
    EXPECT_EQ(Val(w->reports[0])->value40, 4);
}

TEST_F(NoticeTest, StyleInsertionReachesStyles) {
    Proj_RenumberItems(KIND_TXSTY, 0, 5);
    EXPECT_EQ(Val(w->reports[0])->value40, 4);
    EXPECT_EQ(Val(w->reports[0])->value42, 7);
    EXPECT_EQ(Val(w->reports[1])->value40, 3); // a document number
    EXPECT_EQ(Val(w->header->cells[2])->textStyle, 8);
    EXPECT_EQ(Val(w->login)->textStyle, 3);
    EXPECT_EQ(ks->labelStyle, 8);
    EXPECT_EQ(pbase::LoadI16(Print() + PWD_OFF_TEXT_STYLE), 4);
    Proj_RenumberItems(KIND_TXSTY, 4, 0);
    EXPECT_EQ(pbase::LoadI16(Print() + PWD_OFF_TEXT_STYLE), 0);
}

TEST_F(NoticeTest, FormSelectAndColourSetReferences) {
    Proj_RenumberItems(KIND_FORM_SEL, 1, 0);
    EXPECT_EQ(pbase::LoadI16(Print() + PWD_OFF_FORM_SEL), 2);
    EXPECT_EQ(Proj_IsItemInUse(KIND_FORM_SEL, 2), 1);
    // Outside mode 2 the form select is neither renumbered nor in use.
    pbase::StoreI16(static_cast<uint8_t*>(Val(l->printWithData)) + PWD_OFF_MODE, 1);
    Proj_RenumberItems(KIND_FORM_SEL, 1, 0);
    EXPECT_EQ(pbase::LoadI16(Print() + PWD_OFF_FORM_SEL), 2);
    EXPECT_EQ(Proj_IsItemInUse(KIND_FORM_SEL, 2), 0);
    Proj_RenumberItems(KIND_FILL_SET, 1, 3);
    EXPECT_EQ(Val(Doc(3)->rpt->fillSet), 1);
    EXPECT_EQ(Doc_IsItemInUse(Doc(3), KIND_FILL_SET, 1), 1);
}

TEST_F(NoticeTest, InUse) {
    struct Case {
        uint32_t kind;
        int n, want;
    } cases[] = {
        {KIND_TXSTY, 7, 1},   // the header's cells (and the kiosk label)
        {KIND_TXSTY, 4, 1},   // the first style of an online report
        {KIND_TXSTY, 3, 1},   // the login's style
        {KIND_TXSTY, 9, 0},   //
        {KIND_DOC, 3, 1},     // the online report of a document
        {KIND_QST, 6, 1},     // a kiosk link
        {KIND_QST, 4, 0},     // print with data does not make a question in use
        {KIND_FORM_SEL, 3, 1} // the print form select in mode 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocList_IsItemInUse(l, c.kind, c.n), c.want) << c.kind << " " << c.n;
    // Three text cells of four: the header no longer uses the style.
    w->header->cells[3]->textStyle = 8;
    ks->labelStyle = 12;
    EXPECT_EQ(HdrFtr_UsesTextStyle(w->header, 7), 0);
    EXPECT_EQ(Doc_IsItemInUse(Doc(1), KIND_TXSTY, 7), 0);
}

TEST_F(NoticeTest, HeaderPictures) {
    WEB_HDRFTR* h = w->header;
    EXPECT_EQ(HdrFtr_UsesPicture(h, 2), 0);
    h->cells[1]->flags = (h->cells[1]->flags & ~7u) | HDRFTR_PICTURE;
    h->cells[1]->picture = 2;
    EXPECT_EQ(HdrFtr_UsesPicture(h, 2), 1);
    h->flags = (h->flags & ~(3u << 3)) | (2u << 3);
    h->picture = 5;
    EXPECT_EQ(HdrFtr_UsesPicture(h, 5), 1);
    // A band of HTML shows no pictures.
    h->flags = (h->flags & ~3u) | 2;
    EXPECT_EQ(HdrFtr_UsesPicture(h, 5), 0);
}

TEST_F(NoticeTest, ChangedStyleLaysOutOnlyFullHeaders) {
    FormatAll();
    Proj_NotifyItemChanged(KIND_TXSTY, 7);
    // The web survey (all four header cells) and the kiosk survey (its label)
    // are laid out again; the report is not.
    std::vector<int> shown;
    for (int i = 0; i < DocFmt_LogCount(); i++)
        if (DocFmt_LogEntry(i)->what == DOCFMT_INVALIDATE) shown.push_back(DocFmt_LogEntry(i)->doc);
    EXPECT_EQ(shown, (std::vector<int>{1, 2}));
    DocFmt_ClearLog();
    w->header->cells[0]->textStyle = 1;
    ks->labelStyle = 12;
    Proj_NotifyItemChanged(KIND_TXSTY, 7);
    EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_INVALIDATE), 0);
}

TEST_F(NoticeTest, ChangedQuestionMarksTests) {
    w->flagsA &= ~WEB_A_TESTS_DROPPED;
    Proj_NotifyItemChanged(KIND_QST, 6);
    EXPECT_EQ(w->flagsA & WEB_A_TESTS_DROPPED, WEB_A_TESTS_DROPPED);
    // The login's name question asks for the survey's refresh as well.
    EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_INVALIDATE), 1);
    EXPECT_EQ(ks->flagsB & KIOSK_B_REBUILD, 0u);
    DOCSET_VIA(ks->questionTexts1, ReplaceStrIdxPS(&via_, "x", 0));
    Proj_NotifyItemChanged(KIND_QST, 2);
    EXPECT_EQ(ks->flagsB & KIOSK_B_REBUILD, KIOSK_B_REBUILD);
}

} // namespace
