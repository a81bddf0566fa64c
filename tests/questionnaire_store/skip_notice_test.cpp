// The skip notice before publishing or answer entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/testing/script.h"
#include "questionnaire/scale.h"
#include "questionnaire/skip_notice.h"
#include "tiles/skip.h"
#include "tiles/skip_check.h"
#include "tiles/tile_listops.h"
#include "util/morvell_util.h"

namespace {

using pui::testing::Script;

struct Doc {
    TILE_LIST* list;
    const char* name;
    bool qstnr;
};
std::vector<Doc> gDocs;
std::vector<int> gCleared;

class SkipNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        gDocs.clear();
        gCleared.clear();
        SKIP_HOOKS sh{[](const TILE_LIST*, SKIP_DOC* out) {
                          *out = SKIP_DOC{1, 0, 0, 10};
                      },
                      [](const TILE_LIST*) {}};
        Skip_SetHooks(&sh);
        SKIP_NOTICE_HOOKS nh{};
        nh.nextQstnr = [](void*, int* pos) {
            for (int n = *pos + 1; n <= int(gDocs.size()); ++n)
                if (gDocs[size_t(n - 1)].qstnr) {
                    *pos = n;
                    return 1;
                }
            return 0;
        };
        nh.bodyList = [](void*, int n) {
            return n >= 1 && n <= int(gDocs.size()) ? gDocs[size_t(n - 1)].list : nullptr;
        };
        nh.docName = [](void*, int n) { return gDocs[size_t(n - 1)].name; };
        nh.clearReviewMarks = [](void*, int n) {
            gCleared.push_back(n);
            for (size_t i = 0; i < gDocs.size(); ++i)
                if (gDocs[i].list && (n <= 0 || int(i) + 1 == n))
                    gDocs[i].list->flags &= uint16_t(~SKIP_LF_CHANGED);
        };
        Skip_SetNoticeHooks(&nh);
    }
    void TearDown() override {
        for (Doc& d : gDocs)
            if (d.list) {
                Skip_FreeAll(d.list);
                Tile_FreeList(&d.list);
            }
        Skip_SetNoticeHooks(nullptr);
        Skip_SetHooks(nullptr);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        mu.ErrStat_Clear(3);
        mu.ExitInstance();
    }
    // A questionnaire of `tiles` question tiles (question n on tile n); with
    // a skip from tile 1 on question `q` to tile `target`.
    TILE_LIST* AddDoc(const char* name, int tiles, int q, int target) {
        TILE_LIST* list = nullptr;
        Tile_NewList(&list, TILE_LIST_QST);
        list->owner = int16_t(gDocs.size() + 1);
        for (int n = 1; n <= tiles; ++n) {
            TILE_REF r;
            Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
            static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(n);
            Tile_Insert(list, &r, n, 0, nullptr, 0, 1, 0);
        }
        if (q) {
            int16_t first[256] = {}, last[256] = {};
            first[1] = int16_t(target);
            EXPECT_EQ(Skip_Set(list, SKIP_TYPE_SKIP, 1, q, 0, 0, "", first, last), 0);
        }
        gDocs.push_back({list, name, true});
        return list;
    }
    static void RatingScales() {
        static SCALE_RCD rating;
        std::memset(&rating, 0, sizeof rating);
        rating.flags = 3;
        SKIP_CHECK_HOOKS ch{};
        ch.qstScale = [](int q) -> const SCALE_RCD* { return q <= 4 ? &rating : nullptr; };
        ch.isPaper = [](int) { return 1; };
        Skip_SetCheckHooks(&ch);
    }
    MORVELL_UTIL mu;
    int docList = 0;
};

TEST_F(SkipNoticeTest, InvalidatedAndAffectedInOneBox) {
    RatingScales();
    AddDoc("Intake", 4, 1, 3);
    // Questionnaire 2 lost its question's scale: invalidated.
    TILE_LIST* broken =
        AddDoc("A questionnaire whose name is far too long to be shown whole", 4, 9, 3);
    gDocs.push_back({nullptr, "Report", false});
    // Questionnaire 4: a target beyond its tiles is lowered, "may be affected".
    TILE_LIST* moved = AddDoc("Exit", 3, 1, 3);
    static_cast<SKIP_RCD*>(moved->skips)[0].entries[1] = 9;
    AddDoc("No skips", 2, 0, 0);
    gDocs.back().list->flags |= SKIP_LF_QUESTION; // never listed without records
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
    EXPECT_TRUE(gCleared.empty());
}

TEST_F(SkipNoticeTest, AffectedAsksAndNoClearsTheMarks) {
    RatingScales();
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
    EXPECT_EQ(gCleared, std::vector<int>{0});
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
    EXPECT_EQ(gCleared.back(), 2);
}

TEST_F(SkipNoticeTest, OnlyTheGivenQuestionnaireAndFailuresStop) {
    RatingScales();
    AddDoc("Intake", 4, 9, 3); // invalidated, but not checked
    AddDoc("Exit", 3, 1, 3);
    {
        Script s;
        EXPECT_EQ(Skip_CheckBeforeStart(&docList, nullptr, 2, "Publish"), 0);
    }
    // A check that fails stops the start with its error on the stack.
    static_cast<SKIP_RCD*>(gDocs[1].list->skips)[0].flags |= SKIP_FROM_PAGE << 3;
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
