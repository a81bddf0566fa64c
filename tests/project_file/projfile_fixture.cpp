#include "projfile_fixture.h"

#include <atomic>
#include <cstdio>

#include "project/doc.h"
#include "project_builder.h"
#include "tests/support/docfmt_recorder.h"
#include "tests/util/util_start.h"
#include "questionnaire/qst_store.h"
#include "platform/ui/system.h"

void ProjFileTest::SetUp() {
    pui::EnsureApp();
    ASSERT_TRUE(Proj_StartForFiles(mu, progress));
    static std::atomic<int> serial{0};
    dir = ::testing::TempDir() + "/zqpf" + std::to_string(::getpid()) + "_" +
          std::to_string(serial++);
    pbase::CreateDir(dir, true);
    // No windows: the layout and the views are the recorder's.
    DocFmtRecorder_Install();
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
}

void ProjFileTest::TearDown() {
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack:" << ErrStackText(mu);
    mu.ErrStat_Clear(3);
    Proj_Close(Proj_Get(), 1);
    Tile_SetFigTableOps(nullptr);
    Proj_SetHooks(nullptr);
    ProjFile_SetHooks(nullptr);
    DocFmt_SetHooks(nullptr);
    mu.ExitInstance();
    std::vector<pbase::DirEntry> files;
    pbase::ListDir(dir, "*", files);
    for (auto& f : files)
        pbase::DeleteFile(dir + "/" + f.name);
    pbase::RemoveDir(dir);
}
