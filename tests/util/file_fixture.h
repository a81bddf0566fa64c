// A utility object and a fresh folder for each test, with helpers to make
// files of given bytes and to read them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "tests/util/util_fixture.h"

class FileTest : public UtilTest {
protected:
    void SetUp() override {
        UtilTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        char tmpl[] = "/tmp/vellcore-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        mu.FileClose(&h);
        std::filesystem::remove_all(dir);
        UtilTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // Writes the bytes to a file and opens it for reading.
    MV_HFILE OpenBytes(const std::vector<uint8_t>& bytes, const std::string& name = "in.bin") {
        EXPECT_TRUE(pbase::WriteFileAtomic(Path(name), bytes.data(), bytes.size()));
        mu.FileClose(&h);
        EXPECT_EQ(mu.FileOpen(Path(name).c_str(), MV_GENERIC_READ, &h, 0), 0);
        return h;
    }
    MV_HFILE Create(const std::string& name = "out.bin") {
        mu.FileClose(&h);
        EXPECT_EQ(mu.FileOpen(Path(name).c_str(), MV_GENERIC_WRITE, &h, 1), 0);
        return h;
    }
    std::vector<uint8_t> FileBytes(const std::string& name = "out.bin") {
        mu.FileClose(&h);
        std::vector<uint8_t> v;
        pbase::ReadFileBytes(Path(name), v);
        return v;
    }
    static uint32_t Sum(const std::vector<uint8_t>& v, size_t from = 0, size_t to = SIZE_MAX) {
        uint32_t s = 0;
        for (size_t i = from; i < v.size() && i < to; ++i)
            s += v[i];
        return s;
    }

    std::string dir;
    MV_HFILE h = nullptr;
};
