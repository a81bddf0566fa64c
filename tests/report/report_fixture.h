// A project after File New with the real scales, question store, question
// groups, rescales, fill sets and report labels, a settings store of its
// own, and a manager in the figures slot that records the broadcasts and
// says which items are in use. Helpers build rescales from their parts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/fillset.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "report_render/fig_tableops.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tests/util/util_start.h"
#include "tiles/tile_rpt.h"

using Bytes = std::vector<uint8_t>;

// Packed record fields are read through a copy.
template <class T> T Val(T v) {
    return v;
}

struct SEEN {
    uint32_t kind;
    int from, to;
    bool operator==(const SEEN&) const = default;
};

class ReportTest : public ::testing::Test {
protected:
    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }
    // Items the figures slot reports in use, and the renumberings it saw.
    static std::set<std::pair<uint32_t, int>>& InUse() {
        static std::set<std::pair<uint32_t, int>> s;
        return s;
    }
    static std::vector<SEEN>& Seen() {
        static std::vector<SEEN> v;
        return v;
    }
    // The item-changed notices it saw (kind, number; to is 0).
    static std::vector<SEEN>& Told() {
        static std::vector<SEEN> v;
        return v;
    }

    void SetUp() override {
        ASSERT_TRUE(StartTestUtil(Util()));
        pui::EnsureApp();
        static int serial = 0;
        dir = ::testing::TempDir() + "/zqrpt" + std::to_string(::getpid()) + "_" +
              std::to_string(serial++);
        pbase::CreateDir(dir, true);
        settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", dir);
        env.settings = settings.get();
        App_SetEnv(&env);
        InUse().clear();
        Seen().clear();
        Told().clear();
        static const PROJ_MGR_OPS kUser = Fixture_ListeningMgr(
            [](void*, uint32_t k, int a, int b, int*) {
                Seen().push_back({k, a, b});
                return 0;
            },
            [](void*, uint32_t k, int n) {
                Told().push_back({k, n, 0});
                return 0;
            },
            [](void*, uint32_t k, int n) {
                return InUse().count({k, n}) ? 1 : 0;
            });
        UseProgramManagers();
        UseQuietFrame();
        Proj_RegisterManager(PS_TXSTY, BlankManager()); // no fonts needed
        Proj_RegisterManager(RecorderSlot(), &kUser);
        // Report tiles hold the figure drawing code's table and line records.
        Tile_SetFigTableOps(FigDraw_TableOps());
        Proj_Init(Proj_Get(), &Util());
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        Proj_ClearChanged();
        Seen().clear();
        Told().clear();
        rescales = Rescale_ProjectList();
        fills = Fill_ProjectList();
        ASSERT_NE(rescales, nullptr);
        ASSERT_NE(fills, nullptr);
        ASSERT_NE(RptLbl_ProjectSet(), nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(Errors(), 0) << "error left on the stack: " << std::hex << TopErr();
        Clear();
        Proj_Close(Proj_Get(), 1);
        Tile_SetFigTableOps(nullptr);
        UseProgramManagers();
        App_SetEnv(nullptr);
        settings.reset();
        std::vector<pbase::DirEntry> files;
        pbase::ListDir(dir + "/Morvell Software", "*", files);
        for (auto& f : files)
            pbase::DeleteFile(dir + "/Morvell Software/" + f.name);
        pbase::RemoveDir(dir + "/Morvell Software");
        pbase::RemoveDir(dir);
    }

    // The slot of the manager that records the broadcasts.
    virtual PROJ_SLOT RecorderSlot() const { return PS_FIGURES; }

    int Errors() { return Util().ErrStat_HowMany(); }
    uint16_t TopErr() { return Util().ErrStat_HowMany() ? Util().ErrStat_GetErr(0) : 0; }
    void Clear() { Util().ErrStat_Clear(3); }

    SCALE_LIST* Scales() { return static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]); }
    // Appends a scale of a kind; its number.
    int AddScale(int kind, int boxes = 5) {
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
        if (kind == SC_CHECKBOX) r.boxCount = int16_t(boxes);
        if (kind == SC_RANK) Scale_SetRankCount(&r, boxes);
        EXPECT_EQ(Scale_AppendRecord(Scales(), &r), 1);
        return Scales()->count;
    }
    SCALE_RCD* Scale(int n) { return Scale_GetRecord(Scales(), n); }
    int AddQ(int scale) {
        QST_RCD r;
        Qst_Init(&r);
        r.scale = int16_t(scale);
        return Qst_Insert(Qst_ProjectStore(), &r, 0, 1);
    }

    // Heap blocks of the rescale parts.
    template <class T = void> T* Blk(const void* data, size_t n) {
        void* b = nullptr;
        Util().ShoAlloc(&b, int32_t(n));
        std::memcpy(b, data, n);
        return static_cast<T*>(b);
    }
    PACKEDSTR* Texts(const std::vector<const char*>& t) {
        PACKEDSTR* p = nullptr;
        Create(&p, int(t.size()), int(sizeof(const char*)), t.data());
        return p;
    }
    // Edges of a bin rescale: a u16 count and 4 (numbers) or 5 bytes each.
    void* Edges(const std::vector<float>& e) {
        Bytes b(2 + 4 * e.size());
        pbase::StoreU16(b.data(), uint16_t(e.size()));
        for (size_t i = 0; i < e.size(); ++i)
            pbase::StoreF32(&b[2 + 4 * i], e[i]);
        return Blk(b.data(), b.size());
    }
    void* DateEdges(int n) {
        Bytes b(2 + 5 * size_t(n), 0);
        pbase::StoreU16(b.data(), uint16_t(n));
        for (int i = 0; i < n; ++i) {
            DATETIME_ANS v{};
            Scale_SetDate(&v, 1 + i, 3, 2020);
            std::memcpy(&b[2 + 5 * size_t(i)], v.b, 5);
        }
        return Blk(b.data(), b.size());
    }
    // A rescale with all its blocks: the mapping sends input k to output
    // (k - 1) % outputs + 1; labels "Bin n", legends "Bn", values n / 2.
    RESCALE Make(int16_t source, int inputs, int outputs, const char* name = "Rescale",
                 int valueKind = 0) {
        RESCALE r;
        Rescale_InitRecord(&r);
        r.source = source;
        r.inputs = uint16_t(inputs);
        r.outputs = uint16_t(outputs);
        r.flags = uint32_t(valueKind) << 1;
        r.name = name ? Blk<char>(name, std::strlen(name) + 1) : nullptr;
        Bytes map(size_t(inputs) + 3, 0);
        for (int k = 1; k <= inputs; ++k)
            map[size_t(2 + k)] = uint8_t((k - 1) % outputs + 1);
        r.map = Blk<uint8_t>(map.data(), map.size());
        std::vector<std::string> labels = {"Beyond"};
        for (int n = 1; n <= outputs; ++n)
            labels.push_back("Bin " + std::to_string(n));
        std::vector<const char*> ptrs;
        for (auto& l : labels)
            ptrs.push_back(l.c_str());
        r.labels = Texts(ptrs);
        std::string legends = "NA";
        for (int n = 1; n <= outputs; ++n)
            legends += "B" + std::to_string(n % 10);
        r.legends = Blk<char>(legends.data(), legends.size());
        std::vector<float> values;
        for (int n = 0; n <= outputs; ++n)
            values.push_back(n / 2.0f);
        r.values = Blk<float>(values.data(), values.size() * 4);
        return r;
    }
    int Insert(RESCALE r) { return Rescale_Insert(rescales, &r, 0, 1); }

    RESCALE_LIST* rescales = nullptr;
    FILL_SET_LIST* fills = nullptr;
    std::string dir;
    std::unique_ptr<pui::Settings> settings;
    APP_ENV env;
};
