// The skip notice before publishing or answer entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/testing/script.h"
#include "store_fixture.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "questionnaire/scale.h"
#include "questionnaire/skip_notice.h"
#include "tiles/skip.h"
#include "tiles/skip_check.h"
#include "tiles/tile_listops.h"
#include "util/morvell_util.h"

namespace {

using pui::testing::Script;

class SkipNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        UseProgramManagers();
        UseQuietFrame();
        // Text styles need fonts; nothing here uses them.
        Proj_RegisterManager(PS_TXSTY, BlankManager());
        Proj_Init(Proj_Get(), &mu);
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        // Questions 1 to 4 on a rating scale, 5 to 10 on a written one (no
        // skip may use them).
        QST_STORE* store = Qst_ProjectStore();
        const int rating = Fixture_AddScale(store, SC_RATING);
        const int written = Fixture_AddScale(store, SC_WRITTEN);
        for (int q = 1; q <= 10; ++q)
            ASSERT_EQ(Fixture_AddQ(store, q <= 4 ? rating : written), q);
        // The documents the checks find are this test's.
        projectDocs = Proj_Get()->slot[PS_DOC_LIST];
        Proj_Get()->slot[PS_DOC_LIST] = &docList;
        docs.reserve(8);
    }
    void TearDown() override {
        for (TILE_LIST*& list : lists) {
            Skip_FreeAll(list);
            Tile_FreeList(&list);
        }
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        mu.ErrStat_Clear(3);
        Proj_Get()->slot[PS_DOC_LIST] = projectDocs;
        Proj_Close(Proj_Get(), 1);
        Proj_Init(Proj_Get(), nullptr);
        UseProgramManagers();
        mu.ExitInstance();
    }
    // A questionnaire of `tiles` question tiles (question n on tile n); with
    // a skip from tile 1 on question `q` to tile `target`.
    TILE_LIST* AddDoc(const char* name, int tiles, int q, int target) {
        TILE_LIST* list = nullptr;
        Tile_NewList(&list, TILE_LIST_QST);
        list->owner = int16_t(docs.size() + 1);
        for (int n = 1; n <= tiles; ++n) {
            TILE_REF r;
            Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
            static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(n);
            Tile_Insert(list, &r, n, 0, nullptr, 0, 1, 0);
        }
        Add(name, DOC_QSTNR, list);
        if (q) {
            int16_t first[256] = {}, last[256] = {};
            first[1] = int16_t(target);
            EXPECT_EQ(Skip_Set(list, SKIP_TYPE_SKIP, 1, q, 0, 0, "", first, last), 0);
        }
        return list;
    }
    // Document n + 1 of the list (the room reserved keeps the slots valid).
    void Add(const char* name, int kind, TILE_LIST* body) {
        docs.push_back(DOCUMENT{});
        docs.back().flags = uint32_t(kind);
        docs.back().name = const_cast<char*>(name);
        docs.back().body = body;
        if (body) lists.push_back(body); // the packed record's own field is not aligned
        slots.push_back({&docs.back()});
        docList.docs = slots.data();
        docList.count = int16_t(slots.size());
    }
    MORVELL_UTIL mu;
    void* projectDocs = nullptr;
    std::vector<DOCUMENT> docs;
    std::vector<TILE_LIST*> lists;
    std::vector<DOC_SLOT> slots;
    DOC_LIST docList{};
};

TEST_F(SkipNoticeTest, InvalidatedAndAffectedInOneBox) {
    AddDoc("Intake", 4, 1, 3);
    // Questionnaire 2 lost its question's scale: invalidated.
    TILE_LIST* broken =
        AddDoc("A questionnaire whose name is far too long to be shown whole", 4, 9, 3);
    Add("Report", DOC_RPT, nullptr);
    // Questionnaire 4: a target beyond its tiles is lowered, "may be affected".
    TILE_LIST* moved = AddDoc("Exit", 3, 1, 3);
    static_cast<SKIP_RCD*>(moved->skips)[0].entries[1] = 9;
    AddDoc("No skips", 2, 0, 0);
    docs.back().body->flags |= SKIP_LF_QUESTION; // never listed without records
    Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Skip_CheckBeforeStart(&docList, nullptr, 0, "Publish"), 1);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Last().caption, "Skip/Branch Notice");
    EXPECT_EQ(s.Last().buttons, std::vector<int>{pui::kIdOk});
    EXPECT_EQ(s.Last().text,
              "Editing has invalidated the Skips/Branches for these Questionnaire(s):\r\n\r\n"
              "    2: A questionnaire whose name is far too long to be...\r\n" // 51 characters
              "\r\n"
              "Questionnaire editing might have affected the Skips/Branches for these "
              "Questionnaire(s):\r\n\r\n"
              "    4: Exit\r\n"
              "\r\nThe skips/branches must be corrected before starting Publish.");
    EXPECT_TRUE(broken->flags & SKIP_LF_QUESTION);
    EXPECT_TRUE(moved->flags & SKIP_LF_CHANGED); // the affected mark stays
}

TEST_F(SkipNoticeTest, AffectedAsksAndNoClearsTheMarks) {
    AddDoc("Intake", 4, 1, 3);
    TILE_LIST* moved = AddDoc("Exit", 3, 1, 3);
    static_cast<SKIP_RCD*>(moved->skips)[0].entries[1] = 9;
    {
        Script s;
        s.MsgBox(pui::kIdNo);
        EXPECT_EQ(Skip_CheckBeforeStart(&docList, nullptr, 0, "Answer Entry"), 0);
        EXPECT_EQ(s.Last().buttons, (std::vector<int>{pui::kIdYes, pui::kIdNo}));
        EXPECT_NE(s.Last().text.find("\r\nDo you want to examine the skips/branches before "
                                     "starting Answer Entry (recommended)?"),
                  std::string::npos);
    }
    EXPECT_FALSE(moved->flags & SKIP_LF_CHANGED);
    {
        Script s; // nothing left to ask
        EXPECT_EQ(Skip_CheckBeforeStart(&docList, nullptr, 0, "Answer Entry"), 0);
    }
    // Yes: examine them first.
    static_cast<SKIP_RCD*>(moved->skips)[0].entries[1] = 9;
    Script s;
    s.MsgBox(pui::kIdYes);
    EXPECT_EQ(Skip_CheckBeforeStart(&docList, nullptr, 2, "Answer Entry"), 1);
    EXPECT_FALSE(moved->flags & SKIP_LF_CHANGED);
}

TEST_F(SkipNoticeTest, OnlyTheGivenQuestionnaireAndFailuresStop) {
    AddDoc("Intake", 4, 9, 3); // invalidated, but not checked
    AddDoc("Exit", 3, 1, 3);
    {
        Script s;
        EXPECT_EQ(Skip_CheckBeforeStart(&docList, nullptr, 2, "Publish"), 0);
    }
    // A check that fails stops the start with its error on the stack.
    static_cast<SKIP_RCD*>(docs[1].body->skips)[0].flags |= SKIP_FROM_PAGE << 3;
    Script s;
    EXPECT_EQ(Skip_CheckBeforeStart(&docList, nullptr, 2, "Publish"), 1);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x52E7);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Skip_CheckBeforeStart(nullptr, nullptr, 0, "Publish"), 1);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD003);
    mu.ErrStat_Clear(3);
}

} // namespace
