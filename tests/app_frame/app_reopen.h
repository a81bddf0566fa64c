// Saving and opening again as the user does (File Save As, File New, File
// Open) in the program the fixture started, and what two saves of the same
// project share.
#pragma once

#include "app_fixture.h"

#include "platform/base/codec.h"
#include "platform/ui/system.h"
#include "util/morvell_util.h"

#include <cstdio>
#include "project/projfile_hdr.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct AppReopenTest : AppFrameTest {
    static constexpr int kCmdFileNew = 57600;
    static constexpr int kCmdFileOpen = 32947;
    static constexpr int kCmdFileSaveAs = 32946;

    void SaveAs(const std::string& path) {
        script.SaveFile(path);
        ASSERT_TRUE(Frame()->RunCommand(kCmdFileSaveAs));
        ASSERT_TRUE(pbase::FileExists(path));
    }
    // File New, then File Open of the file; false when it did not open.
    bool Reopen(const std::string& path) {
        Frame()->RunCommand(kCmdFileNew);
        script.OpenFile(path);
        Frame()->RunCommand(kCmdFileOpen);
        return app->Document()->GetPathName() == path;
    }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::vector<uint8_t> b;
        pbase::ReadFileBytes(path, b);
        return b;
    }
    // Whether two saves of a project hold the same sections up to the
    // documents: the documents section holds the places of the minimised
    // document windows, which every open lays out afresh (texts of their
    // own lengths, so the positions of the later sections move with them).
    static bool SameUpToDocuments(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        constexpr size_t kTable = 1 + 2 + 304;
        auto pos = [](const std::vector<uint8_t>& v, int i) {
            return v.size() < kTable + 4 * PROJ_POS_COUNT
                       ? size_t(0)
                       : size_t(pbase::LoadI32(&v[kTable + 4 * size_t(i)]));
        };
        const size_t from = pos(a, PROJ_POS_STYLES), to = pos(a, PROJ_POS_DOCUMENTS);
        for (int i = PROJ_POS_HEADER; i <= PROJ_POS_DOCUMENTS; ++i)
            if (pos(a, i) != pos(b, i)) return false;
        return from > 0 && from < to && to <= a.size() && to <= b.size() &&
               std::equal(a.begin() + long(from), a.begin() + long(to), b.begin() + long(from));
    }

    // Shows document d as the user does (its window, painted); the error
    // codes that showing left, as source-code pairs.
    std::vector<std::string> Show(int d) {
        std::vector<std::string> errs;
        MORVELL_UTIL* u = App_GetUtil();
        Frame()->OpenDocWindow(d);
        pui::ProcessEvents();
        for (CChildFrame* f : DocFrames())
            f->Update();
        pui::ProcessEvents();
        for (int i = 0; i < u->ErrStat_HowMany(); ++i) {
            char t[32];
            std::snprintf(t, sizeof t, "doc %d: %04X-%04X", d, u->ErrStat_GetSrc(-i),
                          u->ErrStat_GetErr(-i));
            errs.push_back(t);
        }
        u->ErrStat_Clear(3);
        return errs;
    }
    std::vector<std::string> ShowAll() {
        std::vector<std::string> errs;
        for (int d = 1; d <= App_DocList()->count; ++d)
            for (const std::string& e : Show(d))
                errs.push_back(e);
        return errs;
    }

    pui::testing::Script script;
};
