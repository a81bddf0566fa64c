// A web survey published into the folders of a site published before, and
// into the empty folders of a first publish, failing at each file operation
// of the publish: the publish names its failure and the previous site stays
// whole, every file as it was; the next publish succeeds.
#include "../webgen/publish_fixture.h"
#include "save_faults.h"

namespace {

using namespace save_faults;

class SitePublishFaults : public PublishTest {
protected:
    // Publishes failing at each failure point of a counted publish, the
    // folders made ready by ready before the count and before each point;
    // what says what the printed count is of.
    void AtEachFailure(const char* what, const std::function<void()>& ready) {
        ready();
        const std::vector<pbase::FileOp> ops =
            CountOps([&] { ASSERT_EQ(Publish(), 0) << errName; });
        ASSERT_GT(ops.size(), 20u);
        const std::vector<size_t> points = FailurePoints(ops.size());
        for (size_t k : points) {
            SCOPED_TRACE("failing operation " + std::to_string(k) + " of " +
                         std::to_string(ops.size()));
            ready();
            const Tree before = Snapshot(pub);
            pbase::FileFaults_Arm(int64_t(k), ErrorAt(k));
            const int rc = Publish();
            pbase::FileFaults_Disarm();
            ASSERT_EQ(pbase::FileFaults_Failed(), ops[k - 1]);
            if (rc != 0) {
                EXPECT_NE(errName[0], 0) << "the failure names its file";
                const Tree after = Snapshot(pub);
                EXPECT_EQ(save_faults::Names(after), save_faults::Names(before));
                EXPECT_TRUE(after == before) << "the previous site, whole";
            } else {
                // Only what is not the site's may fail without failing the
                // publish: a folder's sync after its renames, and the log
                // beside the site, which the log then says it could not
                // write.
                EXPECT_TRUE(
                    ops[k - 1] == pbase::FileOp::SyncFolder ||
                    Has(Log(), "WARNING: Unable to write log as " + pub + "publish_log.txt"))
                    << int(ops[k - 1]);
            }
            ASSERT_EQ(Publish(), 0) << "the publish after the failure: " << errName;
            if (HasFailure()) break;
        }
        std::printf("%s: %zu failure points of %zu operations\n", what, points.size(), ops.size());
    }
};

TEST_F(SitePublishFaults, IntoAnExistingSiteFolder) {
    ASSERT_EQ(Publish(), 0) << errName;
    AtEachFailure("Site publish", [] {});
}

// The content folder of a first publish is filled as a whole: a failure
// leaves it empty, and nothing beside it.
TEST_F(SitePublishFaults, IntoEmptySiteFolders) {
    ASSERT_EQ(save_faults::Names(Snapshot(pub)),
              (std::vector<std::string>{"Content/", "Project/"}));
    AtEachFailure("First site publish", [&] {
        for (const std::string& folder : {content, projectDir}) {
            std::vector<pbase::DirEntry> entries;
            pbase::ListDir(folder, "*", entries);
            for (const pbase::DirEntry& e : entries)
                pbase::DeleteFile(folder + e.name);
        }
        pbase::DeleteFile(pub + "publish_log.txt");
    });
}

} // namespace
