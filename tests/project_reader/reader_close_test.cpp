// The project file reader closes its file whichever way a read ends: files
// read through the fuzz target's path leave no descriptor open.
#include "platform/base/files.h"
#include "tests/fuzz/projfile_read.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

TEST(ProjectReaderClose, FailedReadsLeaveNoDescriptorOpen) {
    MORVELL_UTIL* mu = FuzzProj_Start();
    ASSERT_NE(mu, nullptr);
    // A header-only file of revision 2985 cut short after its header, so
    // that the body read fails once the file is open; then the same file cut
    // short inside the header.
    const std::string fixture = std::string(ZQ_TEST_DATA) + "/../fuzz/seeds/projfile/"
                                                            "header_only_2985.zq5";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pbase::ReadFileBytes(fixture, bytes));
    ASSERT_EQ(bytes.size(), 395u);
    const std::string body = testing::TempDir() + "/zq_reader_body.zq5";
    ASSERT_TRUE(pbase::WriteFileAtomic(body, bytes.data(), 394));
    const std::string cut = testing::TempDir() + "/zq_reader_cut.zq5";
    ASSERT_TRUE(pbase::WriteFileAtomic(cut, bytes.data(), 200));

    // A 2.0 file whose questionnaire tile is damaged (the conversion stops
    // at the documents), and the same file cut short in its styles.
    const std::string old = std::string(ZQ_TEST_DATA) + "/../fuzz/seeds/projfile/v20_bad_tile.sva";
    ASSERT_TRUE(pbase::ReadFileBytes(old, bytes));
    const std::string oldCut = testing::TempDir() + "/zq_reader_cut.sva";
    ASSERT_TRUE(pbase::WriteFileAtomic(oldCut, bytes.data(), 300));

    for (const std::string& path : {body, cut, old, oldCut}) {
        SCOPED_TRACE(path);
        const int before = OpenDescriptors();
        EXPECT_FALSE(FuzzProj_ReadFile(path.c_str()));
        mu->ErrStat_Clear(3);
        EXPECT_EQ(OpenDescriptors(), before);
    }
    pbase::DeleteFile(body);
    pbase::DeleteFile(cut);
    pbase::DeleteFile(oldCut);
}

} // namespace
