// File Save and File Save As of a project holding every kind of section,
// over existing project files, failing at each of their file operations:
// the File Error box, the old file byte for byte, no file left behind, the
// project in memory as it was, and the next save succeeding. And a save
// killed after its n-th operation: the file is the old one or the new one,
// whole, and opens.
#include "project_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

TEST_F(ProjectSaveFaults, FileSaveOverTheProjectFile) {
    BuildProject();
    EveryFailure(
        "File Save", [&](bool fail) { return Save(kCmdFileSave, fail); }, true,
        [&] { return project; });
    // What was saved last opens with everything in it.
    auto content = [&] {
        const std::string state = State();
        return state.substr(0, state.find(" changed"));
    };
    const std::string saved = content();
    Script s;
    ASSERT_NE(app->OpenOrNewProject(project.c_str()), nullptr);
    EXPECT_EQ(content(), saved);
}

TEST_F(ProjectSaveFaults, FileSaveAsOverAnotherProjectFile) {
    BuildProject();
    const std::string other = DataDir() + "/other.zq5";
    ASSERT_TRUE(pbase::CopyFile(project, other, false));
    // Each save goes to the file the project is not named by.
    auto target = [&] { return app->Document()->GetPathName() == project ? other : project; };
    EveryFailure(
        "File Save As",
        [&](bool fail) {
            const std::string to = target();
            const bool ok = Save(kCmdFileSaveAs, fail, to);
            if (ok) EXPECT_EQ(app->Document()->GetPathName(), to);
            return ok;
        },
        true, target);
}

// The save runs in a child process that ends by SIGKILL when its n-th file
// operation is about to start; another child opens what is left.
TEST_F(ProjectSaveFaults, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
    BuildProject();
    const Bytes old = Read(project);
    const int questions = Qst_Count(Store());
    // The new file has one question more.
    AddQ("Added", written);
    Proj_SetChanged(PROJ_CHG_STRUCT);
    const size_t n = CountOps([&] { EXPECT_TRUE(Save(kCmdFileSave, false)); }).size();
    ASSERT_GT(n, 3u);
    ASSERT_TRUE(pbase::WriteFileAtomic(project, old.data(), old.size()));
    // A spread over the save, every one of its last few, and past its end.
    std::vector<size_t> points;
    for (size_t k = 1; k <= n + 1; k += (k + 8 > n ? 1 : std::max<size_t>(1, n / 16)))
        points.push_back(k);
    int oldOnes = 0, newOnes = 0;
    for (size_t k : points) {
        SCOPED_TRACE("killed at operation " + std::to_string(k) + " of " + std::to_string(n));
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Script s;
            Proj_SetChanged(PROJ_CHG_STRUCT);
            pbase::FileFaults_Arm(int64_t(k), 0);
            Frame()->RunCommand(kCmdFileSave);
            _exit(s.Shown().empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (k <= n) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const Bytes now = Read(project);
        if (now == old) {
            ++oldOnes;
            continue;
        }
        ++newOnes;
        // Not the old file: it must open, with the question added.
        const pid_t opener = fork();
        ASSERT_GE(opener, 0);
        if (opener == 0) {
            Script s;
            Proj_ClearChanged();
            const bool opened = app->OpenOrNewProject(project.c_str()) != nullptr &&
                                app->Document()->GetPathName() == project && s.Shown().empty();
            _exit(!opened ? 2 : Qst_Count(Store()) == questions + 1 ? 0 : 3);
        }
        ASSERT_EQ(waitpid(opener, &status, 0), opener);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The next child starts from the old file again; what the killed
        // save left behind goes.
        ASSERT_TRUE(pbase::WriteFileAtomic(project, old.data(), old.size()));
        std::vector<pbase::DirEntry> left;
        pbase::ListDir(DataDir(), "*.tmp", left);
        for (const pbase::DirEntry& e : left)
            pbase::DeleteFile(DataDir() + "/" + e.name);
    }
    std::printf("Killed File Save: %zu kill points of %zu operations\n", points.size(), n);
    EXPECT_GT(oldOnes, 0);
    EXPECT_GT(newOnes, 0);
}

} // namespace
