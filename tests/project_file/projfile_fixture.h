// A project with File New's contents, a fresh folder per test, and the
// message boxes and file dialogs answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "project/project.h"
#include "util/progress.h"
#include "util/vellcore.h"

class ProjFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::vector<uint8_t> Read(const std::string& path) const {
        std::vector<uint8_t> b;
        pbase::ReadFileBytes(path, b);
        return b;
    }
    void Write(const std::string& path, const std::vector<uint8_t>& b) const {
        ASSERT_TRUE(pbase::WriteFileAtomic(path, b.data(), b.size()));
    }
    // Saves the project through File Save As with a path: 1 when saved.
    int Save(const std::string& path, int backup = 0) {
        return Proj_SaveAs(path.c_str(), nullptr, backup, 0);
    }
    // Saves with nothing to answer and gives the file's bytes (empty when the
    // save failed).
    std::vector<uint8_t> SavedBytes(const std::string& path) {
        pui::testing::Script s;
        if (Save(path) != 1) return {};
        return Read(path);
    }
    // Both steps of File Open; 1 when the project is open.
    int Open(const std::string& path) {
        RCD_FILE ctx{};
        PROJ_FILE_HDR hdr{};
        int outcome = 0, readOnly = 0;
        if (!Proj_ValidateOpen(path.c_str(), nullptr, &ctx, &outcome, &readOnly, &hdr)) return 0;
        return Proj_OpenConvert(path.c_str(), nullptr, &ctx, outcome, readOnly, &hdr);
    }
    DOC_LIST* Docs() const { return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); }
    void ClearErrors() { mu.ErrStat_Clear(3); }

    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    std::string dir;
};
