// Saving and opening again as the user does (File Save As, File New, File
// Open) in the program the fixture started, and the bytes of a project file
// that a save of the same project gives again.
#pragma once

#include "app_fixture.h"

#include "platform/base/codec.h"
#include "project/projfile_hdr.h"
#include "project/projhist.h"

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
    // The bytes of a project file with the history section cleared: it
    // records the times of every save. The section runs from its 56-byte
    // record, which the block of the created-as text follows, to the end
    // position of the header's table.
    static std::vector<uint8_t> UpToHistory(std::vector<uint8_t> b) {
        constexpr size_t kTable = 1 + 2 + 304;
        if (b.size() < kTable + 4 * PROJ_POS_COUNT) return b;
        const size_t end = size_t(pbase::LoadI32(&b[kTable + 4 * PROJ_POS_END]));
        const std::string created = kProjCreatedAsNew;
        const size_t at =
            size_t(std::search(b.begin(), b.end(), created.begin(), created.end()) - b.begin());
        const size_t record = 2 + 56 + 4;
        if (at < b.size() && at >= record && end <= b.size() && end > at)
            std::fill(b.begin() + long(at - record), b.begin() + long(end), uint8_t(0));
        return b;
    }

    pui::testing::Script script;
};
