#include "projfile_fixture.h"

#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "project/doc.h"
#include "project_builder.h"
#include "tests/support/docfmt_recorder.h"
#include "tests/util/util_start.h"
#include "questionnaire/qst_store.h"
#include "platform/ui/system.h"

void ProjFileTest::SetUp() {
    pui::EnsureApp();
    ASSERT_TRUE(Proj_StartForFiles(mu, progress));
    // A folder of its own (a name made from the process number can meet the
    // leftovers of an earlier run that had the same number).
    std::string pattern = ::testing::TempDir() + "/zqpfXXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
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
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
