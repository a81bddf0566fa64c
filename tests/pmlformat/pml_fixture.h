// Small helpers of the tagged-format tests: a scratch folder, files made from
// literal bytes, and a fixed clock.
#pragma once

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/timeutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

// Gives a test its own folder under the temp folder and a steady notion of time: the zone is set
// to UTC before the test body runs, and PmlFixedClock replaces the current time where a test hands
// it to SetClock. The folder name joins the test name and the process id, so parallel runs do not
// share files. A derived fixture that overrides TearDown has to release its open files first and
// call PmlScratch::TearDown last.
class PmlScratch : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = pbase::PathJoin(pbase::TempFolder(), std::string("brindlex-") + info->name() + "-" +
                                                        std::to_string(getpid()));
        // An earlier process with the same id may have left files behind, so the folder is emptied
        // before use.
        std::vector<pbase::DirEntry> old;
        if (pbase::ListDir(dir_, "*", old))
            for (auto& e : old)
                pbase::DeleteFile(pbase::PathJoin(dir_, e.name));
        pbase::CreateDir(dir_, true);
    }
    void TearDown() override {
        std::vector<pbase::DirEntry> list;
        if (pbase::ListDir(dir_, "*", list))
            for (auto& e : list)
                pbase::DeleteFile(pbase::PathJoin(dir_, e.name));
        pbase::RemoveDir(dir_);
    }
    std::string Path(const std::string& name) const { return pbase::PathJoin(dir_, name); }
    std::string Make(const std::string& name, const std::string& bytes) const {
        std::string p = Path(name);
        // EXPECT does not stop the test: a failed write is reported here and the path is still
        // returned.
        EXPECT_TRUE(pbase::WriteFileAtomic(p, bytes));
        return p;
    }
    std::string Read(const std::string& name) const {
        std::string s;
        pbase::ReadFileText(Path(name), s);
        return s;
    }
    std::vector<std::string> Names(const std::string& pattern) const {
        std::vector<pbase::DirEntry> list;
        pbase::ListDir(dir_, pattern, list);
        std::vector<std::string> out;
        for (auto& e : list)
            out.push_back(e.name);
        return out;
    }
    std::string dir_;
};

// 15 Dec 2026 05:30:00 UTC as a Windows file time.
inline uint64_t PmlFixedClock() {
    // The product, about 1.8e18, stays below the int64_t limit of about 9.2e18.
    return pbase::UnixNsToFileTime(int64_t(1797312600) * 1000000000LL);
}
