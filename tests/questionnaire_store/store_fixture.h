// A project after File New with the real scale list and question store, and
// a recording manager in the figures slot that sees every broadcast.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "answers_fixture.h"

#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "util/morvell_util.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tests/util/util_start.h"

// Packed record fields are read through a copy, never bound to a reference.
template <class T> T Val(T v) {
    return v;
}

// Appends (or inserts at pos) a question on a scale with a text to a store.
inline int Fixture_AddQ(QST_STORE* s, int scale, const char* text = nullptr, int pos = 0) {
    QST_RCD r;
    Qst_Init(&r);
    r.scale = int16_t(scale);
    if (text) Qst_SetText(&r, text, 0);
    return Qst_Insert(s, &r, pos, 1);
}
// Appends a scale of a kind to a store's list; gives its number.
inline int Fixture_AddScale(QST_STORE* s, int kind, uint32_t boxFlags = 0, uint32_t rankFlags = 0) {
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
    if (r.boxes) r.boxes->flags |= boxFlags;
    if (kind == SC_RANK) r.rankFlags = rankFlags;
    EXPECT_EQ(Scale_AppendRecord(s->scales, &r), 1);
    return s->scales->count;
}
// A grid of rows x cols over the given cells (column-major), added to a
// store with its questions linked; gives its number.
inline int Fixture_AddGrid(QST_STORE* s, int rows, int cols, const std::vector<int16_t>& cells,
                           int extra = 0) {
    GRID_RCD g;
    Grid_Init(&g, "Grid", nullptr);
    g.rows = int16_t(rows);
    g.cols = int16_t(cols);
    if (!cells.empty()) {
        void* m = nullptr;
        s->util.GetUtil()->ShoAlloc(&m, int32_t(cells.size() * 2));
        std::memcpy(m, cells.data(), cells.size() * 2);
        g.matrix = static_cast<int16_t*>(m);
    }
    g.extra = int16_t(extra);
    int n = Grid_Add(s, &g);
    if (n) Grid_LinkQsts(s, n);
    return n;
}
// A label set of one language holding the texts.
inline LANG_LABEL_SET* Fixture_Labels(std::vector<const char*> texts) {
    LANG_LABEL_SET* l = nullptr;
    Lang_CreateLabelSet(&l, 1);
    for (size_t i = 0; i < texts.size(); ++i)
        Lang_SetLabel(l, 0, texts[i], int(i));
    return l;
}

struct BROADCAST_SEEN {
    std::string what; // "renumber" or "changed"
    uint32_t kind;
    int a, b;
    bool operator==(const BROADCAST_SEEN&) const = default;
};

class StoreTest : public ::testing::Test {
protected:
    static std::vector<BROADCAST_SEEN>& Seen() {
        static std::vector<BROADCAST_SEEN> v;
        return v;
    }
    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }

    void SetUp() override {
        ASSERT_TRUE(StartTestUtil(Util()));
        Seen().clear();
        static const PROJ_MGR_OPS kRecorder = Fixture_ListeningMgr(
            [](void*, uint32_t k, int a, int b, int*) {
                Seen().push_back({"renumber", k, a, b});
                return 0;
            },
            [](void*, uint32_t k, int n) {
                Seen().push_back({"changed", k, n, 0});
                return 0;
            });
        UseProgramManagers();
        UseQuietFrame();
        // Text styles need fonts; nothing here uses them.
        Proj_RegisterManager(PS_TXSTY, BlankManager());
        Proj_RegisterManager(PS_FIGURES, &kRecorder);
        Proj_Init(Proj_Get(), &Util());
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        s = Qst_ProjectStore();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(Val(s->scales), nullptr);
        Proj_ClearChanged();
    }
    void TearDown() override {
        EXPECT_EQ(Errors(), 0) << "error left on the stack: " << std::hex << TopErr();
        Util().ErrStat_Clear(3);
        Fixture_DropAnswers();
        Proj_Close(Proj_Get(), 1);
        UseProgramManagers();
    }

    int Errors() { return Util().ErrStat_HowMany(); }
    uint16_t TopErr() { return Util().ErrStat_HowMany() ? Util().ErrStat_GetErr(0) : 0; }
    void Clear() { Util().ErrStat_Clear(3); }

    // Appends (or inserts at pos) a question on a scale with a text.
    int AddQ(int scale, const char* text = nullptr, int pos = 0) {
        return Fixture_AddQ(s, scale, text, pos);
    }
    // Appends a scale of a kind to the project's list; gives its number.
    int AddScale(int kind, uint32_t boxFlags = 0, uint32_t rankFlags = 0) {
        return Fixture_AddScale(s, kind, boxFlags, rankFlags);
    }
    std::vector<int> Scales() {
        std::vector<int> v;
        for (int i = 1; i <= s->count; ++i)
            v.push_back(Qst_Get(s, i)->scale);
        return v;
    }
    // A grid of rows x cols over the given cells (column-major), added to the
    // store; returns its number.
    int AddGrid(int rows, int cols, std::vector<int16_t> cells, int extra = 0) {
        return Fixture_AddGrid(s, rows, cols, cells, extra);
    }
    LANG_LABEL_SET* Labels(std::vector<const char*> texts) { return Fixture_Labels(texts); }

    QST_STORE* s = nullptr;
};
