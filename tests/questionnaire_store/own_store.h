// A question store of the test's own, with a scale list of its own and no
// project around it.
#pragma once

#include <gtest/gtest.h>

#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "util/morvell_util.h"

class OwnStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        ASSERT_NE(Qst_NewStore(&s), 0);
        Scale_CreateList(&scales);
        s->scales = scales;
    }
    void TearDown() override {
        s->scales = nullptr;
        Qst_FreeStore(&s);
        Scale_FreeList(&scales);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        mu.ErrStat_Clear(3);
        mu.ExitInstance();
    }
    // Appends a scale of the kind (checkbox scales get boxes) with a name
    // and further flag bits; gives its number.
    int AddScale(int kind, int boxes = 0, uint32_t boxFlags = 0, const char* name = nullptr,
                 uint32_t flags = 0) {
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
        r.flags |= flags;
        if (kind == SC_CHECKBOX) {
            r.boxCount = int16_t(boxes);
            r.boxes->flags |= boxFlags;
        }
        if (name) {
            char* n = nullptr;
            mu.ShoStrCpy(&n, name);
            r.name = n;
        }
        Scale_AppendRecord(scales, &r);
        return scales->count;
    }
    MORVELL_UTIL mu;
    QST_STORE* s = nullptr;
    SCALE_LIST* scales = nullptr;
};
