// A started utility object for each test, ended afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <cstdlib>
#include <string>

#include "platform/base/files.h"
#include "util/morvell_util.h"
#include "util/scanfile.h"

class UtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        mv_ = std::make_unique<MORVELL_UTIL>();
        ASSERT_EQ(mv_->InitInstance(nullptr, nullptr, nullptr, "test"), 1);
    }
    void TearDown() override { mv_->ExitInstance(); }

    MORVELL_UTIL* mv() { return mv_.get(); }
    // The stacked entries from the bottom up, as (source, error) pairs.
    std::vector<std::pair<int, int>> Errors() const {
        std::vector<std::pair<int, int>> v;
        int n = mv_->ErrStat_HowMany();
        for (int d = -(n - 1); d <= 0; ++d)
            v.emplace_back(mv_->ErrStat_GetSrc(d), mv_->ErrStat_GetErr(d));
        return v;
    }
    void ClearErrors() { mv_->ErrStat_Clear(3); }

    std::unique_ptr<MORVELL_UTIL> mv_;
};

using ErrList = std::vector<std::pair<int, int>>;

// A file written to a temporary folder and mapped as a SCANFILE.
class MappedFileTest : public UtilTest {
protected:
    void SetUp() override {
        UtilTest::SetUp();
        char tmpl[] = "/tmp/zq_scanfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/in.txt";
    }
    void TearDown() override {
        Close();
        pbase::DeleteFile(path_);
        pbase::RemoveDir(dir_);
        UtilTest::TearDown();
    }
    // Maps a file holding the bytes; the result of CreateSF.
    int Open(const std::string& bytes) {
        Close();
        EXPECT_TRUE(pbase::WriteFileAtomic(path_, bytes));
        EXPECT_TRUE(file_.Open(path_, pbase::OpenMode::Read));
        return CreateSF(&sf_, &file_);
    }
    void Close() {
        if (sf_) DestroySF(&sf_);
        file_.Close();
    }

    std::string dir_, path_;
    pbase::File file_;
    SCANFILE* sf_ = nullptr;
};
