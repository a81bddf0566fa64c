// Online reports and web-survey helpers: stepping through reports and logins,
// the items of a report in questionnaire order, entry tables, labels, picture
// sizes in cells and the answer prompts.
#include "pages_fixture.h"
#include "platform/base/codec.h"
#include "project/webrpt_help.h"
#include "questionnaire/scale_list.h"
#include "report/qgroup.h"

namespace {

// Each test here runs on a survey whose report and login slots SetUp has emptied, so a slot holds
// just what the test puts there. Report builds a report, places it through SetSlot and records it
// in the reports vector, which decides what gets freed. The settings merely borrow these pointers:
// TearDown first empties the slots, then frees the reports, and then lets the base class free the
// document, which so finds no pointer to a freed report.
class WebRptTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // One page without tiles, the case for which Paged returns before its page count check.
        // Tests that need tiles append them with AddTile.
        Paged({0});
        w = d.qstnr->web;
        // Start without the default report and report login of new settings.
        for (int i = 0; i < WEB_REPORTS; i++) {
            // Pointers in the packed settings may lie off their natural alignment, so they are
            // copied out bytewise and not read as array elements.
            WEB_RPT* r = nullptr;
            std::memcpy(&r, reinterpret_cast<char*>(w->reports) + i * sizeof r, sizeof r);
            // A default report is not freed here: it joins the vector and lives until TearDown.
            // The logins below have no such list and are freed at once.
            if (r) reports.push_back(r);
        }
        for (int i = 0; i < WEB_RPT_LOGINS; i++) {
            LOGIN_REC* l = nullptr;
            std::memcpy(&l, reinterpret_cast<char*>(w->rptLogins) + i * sizeof l, sizeof l);
            Login_Free(&l);
            SetSlot(w->rptLogins, i, l);
        }
        // Must come after the loop above, since the slots hold the sole pointers to the default
        // reports until the vector has them.
        Detach();
    }
    void TearDown() override {
        Detach();
        for (WEB_RPT*& r : reports)
            Doc_FreeWebRpt(&r);
        PagesTest::TearDown();
    }
    // A report of the kind in slot n (1-based) with entries for the items.
    WEB_RPT* Report(int slot, int kind, std::vector<uint16_t> items = {}) {
        WEB_RPT* r = nullptr;
        EXPECT_EQ(WebRpt_New(&r), 0);
        r->kind = int16_t(kind);
        // Puts 1 in the three low bits, the content kind that WebRpt_NextItem accepts.
        // ItemsInQuestionnaireOrder sets 2 there to get a refusal.
        r->flags = (r->flags & ~7u) | 1u;
        if (!items.empty()) {
            void* b = nullptr;
            Util().ShoAlloc(&b, int32_t(items.size() * sizeof(WEB_RPT_ENTRY)));
            // Zeroed entries have no flags or values of their own, so a test sets just the fields
            // it looks at.
            std::memset(b, 0, items.size() * sizeof(WEB_RPT_ENTRY));
            for (size_t i = 0; i < items.size(); i++)
                static_cast<WEB_RPT_ENTRY*>(b)[i].item = items[i];
            r->entries = static_cast<WEB_RPT_ENTRY*>(b);
            r->count = int32_t(items.size());
        }
        SetSlot(w->reports, slot - 1, r);
        reports.push_back(r);
        return r;
    }
    // Empties the slots without freeing, so a report missing from the vector would leak.
    void Detach() {
        for (int i = 0; i < WEB_REPORTS; i++)
            SetSlot(w->reports, i, static_cast<WEB_RPT*>(nullptr));
    }
    // Pointer arrays of the 4-byte packed settings are written through copies.
    template <typename T> static void SetSlot(T** slots, int i, T* p) {
        std::memcpy(reinterpret_cast<char*>(slots) + size_t(i) * sizeof p, &p, sizeof p);
    }

    WEB_SETTINGS* w = nullptr;
    // Owns the default reports as well as those made by Report. An entry must not be freed
    // elsewhere, or TearDown would free it twice.
    std::vector<WEB_RPT*> reports;
};

// The cursor counts reports passed, not slots. Asking for kind 3 passes the report in slot 2 and
// returns the one in slot 5, which leaves the cursor at 2. Kind 0 takes reports of either kind.
TEST_F(WebRptTest, SteppingThroughReports) {
    Report(2, 1);
    WEB_RPT* five = Report(5, 3);
    int cursor = 0;
    WEB_RPT* out = nullptr;
    ASSERT_EQ(Doc_NextWebRpt(w, &cursor, 3, &out), 1);
    EXPECT_EQ(out, five);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(Doc_NextWebRpt(w, &cursor, 3, &out), 0);
    EXPECT_EQ(out, nullptr);
    cursor = -5; // counts as 0
    EXPECT_EQ(Doc_NextWebRpt(w, &cursor, 0, &out), 1);
    EXPECT_EQ(cursor, 1);
    cursor = 40;
    EXPECT_EQ(Doc_NextWebRpt(w, &cursor, 0, &out), 0);
    EXPECT_EQ(Doc_CountWebRpts(w, 0), 2);
    EXPECT_EQ(Doc_CountWebRpts(w, 3), 1);
    // Filled with ones to show that the call clears both bytes. Kind k sets bit k - 1, so kinds 1
    // and 3 give 0x01 + 0x04 = 0x05.
    uint8_t bits[2] = {0xFF, 0xFF};
    EXPECT_EQ(Doc_WebRptKinds(w, bits), 2);
    EXPECT_EQ(bits[0], 0x05);
    EXPECT_EQ(bits[1], 0);
    // A single-page survey offers no reports.
    Web_SetSurveyMode(w, 5);
    EXPECT_EQ(Doc_WebRptKinds(w, bits), 0);
    EXPECT_EQ(bits[0], 0);
    Web_SetSurveyMode(w, 22);

    LOGIN_REC* l = nullptr;
    ASSERT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
    SetSlot(w->rptLogins, 3, l);
    LOGIN_REC* got = nullptr;
    cursor = 0;
    EXPECT_EQ(Doc_NextRptLogin(w, &cursor, &got), 1);
    EXPECT_EQ(got, l);
    EXPECT_EQ(Doc_NextRptLogin(w, &cursor, &got), 0);
    // The slot is emptied before the login is freed, so that the document's teardown does not meet
    // a dead pointer.
    SetSlot(w->rptLogins, 3, static_cast<LOGIN_REC*>(nullptr));
    Login_Free(&l);
}

// The order is login questions, then body tiles, then the store's two hidden questions. Within the
// login the password question 1 comes before the name question 2, although the name is set first.
// The inline tile has no item and is passed over.
TEST_F(WebRptTest, ItemsInQuestionnaireOrder) {
    for (int q = 1; q <= 6; q++)
        AddQ("Q");
    store->webPagesQst = 5;
    store->elapsedQst = 6;
    // Two login slots in use: the session password question 1 and the name
    // question 2.
    Doc_SetLoginAccess(w, 4);
    w->login->nameQuestion = 2;
    ASSERT_TRUE(w->login->pwd != nullptr);
    ASSERT_EQ(Login_SetPwdQst(w->login, 1), 0);
    AddTile(1, TILE_KIND_INLINE);
    AddTile(1, TILE_KIND_QST, 4);
    AddTile(1, TILE_KIND_GRID, 2);
    WEB_RPT* r = Report(1, 1);
    struct {
        int q, g;
    } want[] = {{1, 0}, {2, 0}, {4, 0}, {0, 2}, {5, 0}, {6, 0}};
    // A negative cursor starts the walk at the beginning, as the first expected item shows.
    int cursor = -7, q = -1, g = -1;
    for (auto c : want) {
        ASSERT_EQ(WebRpt_NextItem(r, &cursor, d.body, w, &q, &g), 1);
        EXPECT_EQ(q, c.q);
        EXPECT_EQ(g, c.g);
    }
    EXPECT_EQ(WebRpt_NextItem(r, &cursor, d.body, w, &q, &g), 0);
    // Without the hidden pages question the walk ends after the tiles.
    store->webPagesQst = 0;
    cursor = 3;
    // elapsedQst is still 6 but is not returned: with webPagesQst at 0 neither hidden question
    // follows the tiles.
    EXPECT_EQ(WebRpt_NextItem(r, &cursor, d.body, w, &q, &g), 0);
    // Wrong content kind and missing pointers.
    r->flags = (r->flags & ~7u) | 2u;
    // A refusal returns 0 just like the end of the walk. The error stack alone tells them apart.
    EXPECT_EQ(WebRpt_NextItem(r, &cursor, d.body, w, &q, &g), 0);
    EXPECT_EQ(TopSrc(), 0xD176);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    r->flags = (r->flags & ~7u) | 1u;
    EXPECT_EQ(WebRpt_NextItem(r, nullptr, d.body, w, &q, &g), 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(WebRptTest, EntryTablesAndSettings) {
    for (int q = 1; q <= 4; q++)
        AddQ("Q");
    // Question groups 1 to 3, the second named.
    for (const char* name : {"", "Ratings", ""}) {
        QGROUP g;
        QGroup_Init(&g);
        if (*name) Util().ShoStrCpy(&g.name, name);
        ASSERT_NE(QGroup_Insert(QGroup_ProjectList(), &g, 0, 1), 0);
    }
    // Bit 0x2000 marks a group, so 0x2000 | 2 is group 2. Question 3 occurs at entries 0 and 3 and
    // the later one wins. The entries 9000 and 0x2000 | 7 name nothing in this project and leave
    // no mark in the maps.
    WEB_RPT* r = Report(1, 1, {3, 0x2000 | 2, 9000, 3, 0x2000 | 7});
    // One element for each of the four questions and three groups. WebRpt_MapEntries is given no
    // sizes, so the caller must provide the room.
    int16_t qt[4], gt[3];
    WebRpt_MapEntries(r, qt, gt);
    EXPECT_EQ(std::vector<int16_t>(qt, qt + 4), (std::vector<int16_t>{-1, -1, 3, -1}));
    EXPECT_EQ(std::vector<int16_t>(gt, gt + 3), (std::vector<int16_t>{-1, 1, -1}));
    const WEB_RPT_ENTRY* e = WebRpt_GetEntry(r, 3, 0, qt, gt);
    EXPECT_EQ(e, r->entries + 3);
    EXPECT_EQ(WebRpt_GetEntry(r, 0, 2, qt, gt), r->entries + 1);
    // With no entry for the item the result is an empty entry, not null, so it can be read without
    // a check.
    const WEB_RPT_ENTRY* none = WebRpt_GetEntry(r, 1, 1, qt, gt);
    EXPECT_EQ(none->item, 0);
    EXPECT_EQ(none->flags, 0u);
    // An entry's own settings, else the report's defaults.
    r->entries[3].flags = 4 | (5u << 3) | (1u << 9);
    r->entries[3].value4 = 11;
    // The report's defaults are packed from bit 14 up: kind 7, with bit 19 coming back as o2.
    r->flags = (r->flags & ~(0x3Fu << 14)) | (7u << 14) | (1u << 19);
    r->value32 = 21;
    int kind, o1, o2, o3;
    uint32_t v1, v2;
    WebRpt_ItemSettings(r, e, &kind, &v1, &v2, &o1, &o2, &o3);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(v1, 11u);
    EXPECT_EQ(o3, 1);
    WebRpt_ItemSettings(r, none, &kind, &v1, nullptr, &o1, &o2, &o3);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(v1, 21u);
    EXPECT_EQ(o1, 0);
    EXPECT_EQ(o2, 1);
    EXPECT_EQ(o3, 0);
    WebRpt_MapEntries(nullptr, qt, gt);
    EXPECT_EQ(TopSrc(), 0xD174);
    Clear();

    P_MORVELL_UTIL h = {&Util()};
    char out[300];
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the A of Age would become part of \x19. Both bytes of each \xFF pair are dropped from the
    // finished label.
    Qst_SetRptLabel(Qst_Get(store, 2),
                    "\xFF\x19"
                    "Age\xFF\x11 group",
                    0);
    // Question 9 does not exist and group 1 has no name, yet both keep their number prefix. Item 0
    // gives an empty label.
    struct {
        int item;
        const char* label;
    } labels[] = {{2, "Q2: Age group"},         {1, "Q1: Q"},          {9, "Q9: "},
                  {0x2000 | 2, "QG2: Ratings"}, {0x2000 | 1, "QG1: "}, {0, ""}};
    for (auto c : labels) {
        WebRpt_ItemLabel(&h, c.item, out);
        EXPECT_STREQ(out, c.label) << c.item;
    }
}

TEST_F(WebRptTest, PictureSizesAndPrompts) {
    // Without the fixed flag the height follows the picture's proportions: 200 wide from 400 x 300
    // gives 150, and 300 wide from 400 x 301 gives 225.75, rounded to 226. With neither width nor
    // height the picture keeps its own size. A fixed cell without a width, a height alone and a
    // picture of width 0 are refused.
    struct {
        bool fixed;
        int cw, ch, pw, ph;
        int result, w, h;
    } cases[] = {
        {false, 200, 0, 400, 300, 1, 200, 150}, {false, 0, 0, 400, 300, 1, 400, 300},
        {true, 120, 80, 400, 300, 1, 120, 80},  {true, 0, 80, 400, 300, 0, -1, -1},
        {false, 0, 80, 400, 300, 0, -1, -1},    {false, 300, 0, 400, 301, 1, 300, 226},
        {false, 200, 0, 0, 300, 0, -1, -1},
    };
    for (auto c : cases) {
        uint8_t raw[16] = {};
        raw[0] = c.fixed ? 0x80 : 0;
        pbase::StoreI16(raw + 2, int16_t(c.cw));
        pbase::StoreI16(raw + 4, int16_t(c.ch));
        WEB_CELL_SIZE cell = Doc_CellSizeOf(raw);
        // Starting from 0 shows that a refusal writes -1 to both results.
        int w2 = 0, h2 = 0;
        EXPECT_EQ(Doc_CellPicSize(&cell, c.pw, c.ph, &w2, &h2), c.result) << c.cw;
        EXPECT_EQ(w2, c.w) << c.cw;
        EXPECT_EQ(h2, c.h) << c.cw;
    }
    // Rank and date-time prompts are returned with the _ERR_DETAIL_ marker still in them. A rating
    // scale gets the same general sentence as a null scale.
    struct {
        int kind;
        const char* prompt;
    } prompts[] = {{SC_RANK, "The ranking below is not usable because _ERR_DETAIL_"},
                   {SC_DATETIME, "The time answer below is not usable because _ERR_DETAIL_"},
                   {SC_RATING, "Your answer below is not usable"}};
    for (auto c : prompts) {
        SCALE_RCD sc;
        Scale_InitRecord(&sc, -1, 0);
        Scale_InitRecord(&sc, c.kind, 0);
        EXPECT_STREQ(Doc_BadAnswerPrompt(&sc), c.prompt);
        Scale_FreeParts(&sc, c.kind);
    }
    EXPECT_STREQ(Doc_BadAnswerPrompt(nullptr), "Your answer below is not usable");
    EXPECT_STREQ(Doc_ReqAnswerPrompt(), "An answer is required below");
}

} // namespace
