// The project of the question store tests with the private clipboard format
// registered, a window for the paste's messages, the tile hooks of the store
// and helpers to copy, paste and build tile lists.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_clip.h"
#include "questionnaire/scale_clip.h"
#include "tests/questionnaire_store/store_fixture.h"
#include "tests/util/obj_counts.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

using Bytes = std::vector<uint8_t>;

class ClipTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        pui::EnsureApp();
        full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
        App_GetStart()->clipFormatFull = uint16_t(full);
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9951 \"Owner\" 300 200 { }", "qst clip", &err))
            << err;
        ASSERT_TRUE(owner.Create());
        TestCounts_Install(Qst_ProjectStore()->scales);
        table = Lang_ProjectTable();
        ASSERT_NE(table, nullptr);
        // As after the language header of a one-language block.
        table->pastedCount = 1;
        table->pasteMap[0] = 0;
    }
    void TearDown() override {
        for (TILE_LIST*& l : lists)
            Tile_FreeList(&l);
        owner.DestroyWindow();
        App_GetStart()->clipFormatFull = 0;
        TestCounts_Remove();
        StoreTest::TearDown();
    }

    Bytes CopyQ(int n, uint32_t format = 0) {
        uint32_t f = format ? format : full;
        int size = Qst_SizeClip(s, f, n);
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        Qst_ToClip(s, f, &p, n);
        EXPECT_EQ(p - b.data(), size);
        b.resize(size_t(size));
        return b;
    }
    Bytes CopyG(int n) {
        int size = Grid_SizeClip(s, full, n);
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        Grid_ToClip(s, full, &p, n);
        EXPECT_EQ(p - b.data(), size);
        b.resize(size_t(size));
        return b;
    }
    int PasteQ(const Bytes& b, TILE_LIST* target, int mode, size_t* used = nullptr) {
        const uint8_t* p = b.data();
        int r = Qst_PasteFromClip(s, full, &p, b.data() + b.size(), target, 0, mode, &owner);
        if (used) *used = size_t(p - b.data());
        return r;
    }
    int PasteG(const Bytes& b, TILE_LIST* target, int mode, size_t* used = nullptr) {
        const uint8_t* p = b.data();
        int r = Grid_PasteFromClip(s, full, &p, b.data() + b.size(), nullptr, target, mode, &owner);
        if (used) *used = size_t(p - b.data());
        return r;
    }

    // A questionnaire tile list with a question tile per listed question and
    // a grid tile per listed grid.
    TILE_LIST* List(std::vector<int> qsts, std::vector<int> grids = {}) {
        TILE_LIST* l = nullptr;
        EXPECT_EQ(Tile_NewList(&l, TILE_LIST_QST), 0);
        lists.push_back(l);
        for (int q : qsts)
            AddTile(l, TILE_KIND_QST, q);
        for (int g : grids)
            AddTile(l, TILE_KIND_GRID, g);
        return l;
    }
    void AddTile(TILE_LIST* l, int kind, int n) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        if (kind == TILE_KIND_GRID)
            static_cast<TILE_GRID*>(r.owned)->gridNum = int16_t(n);
        else
            static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(n);
        Tile_Insert(l, &r, l->count + 1, 0, nullptr, 1, 1, 0);
    }

    // A question on scale sc with a text and a report label in slot 0.
    int Question(int sc, const char* text, const char* label) {
        int n = AddQ(sc, text);
        Qst_SetRptLabel(Qst_Get(s, n), label, 0);
        return n;
    }
    std::string RptLabel(int n, int slot = 0) {
        const char* t = Qst_GetRptLabel(Qst_Get(s, n), slot, 1);
        return t ? t : "";
    }
    std::string Text(int n, int slot = 0) {
        const char* t = Qst_GetText(Qst_Get(s, n), slot, 1);
        return t ? t : "";
    }
    int ScaleCount() { return s->scales->count; }

    // Answers what the paste shows (nothing unless a test queues it).
    pui::testing::Script script;
    uint32_t full = 0;
    LANG_TABLE* table = nullptr;
    pui::Dialog owner{9951};
    std::vector<TILE_LIST*> lists;
};
