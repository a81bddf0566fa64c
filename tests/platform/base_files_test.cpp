#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/mapping.h"
#include "platform/base/timeutil.h"
#include "platform/base/vmem.h"

#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pbase;

namespace {
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zqbaseXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string P(const std::string& name) const { return PathJoin(dir_, name); }
    std::string dir_;
};

// The names a folder lists, in order.
std::vector<std::string> Listed(const std::string& folder) {
    std::vector<DirEntry> entries;
    std::vector<std::string> v;
    if (ListDir(folder, "*", entries))
        for (const DirEntry& e : entries)
            v.push_back(e.name);
    return v;
}
} // namespace

TEST_F(TempDir, ReadWriteSeekAndShortReads) {
    File f;
    ASSERT_TRUE(f.Open(P("a.bin"), OpenMode::CreateNew));
    ASSERT_TRUE(f.Write("hello world", 11));
    EXPECT_EQ(f.Seek(6), 6);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Size(), 11);
    EXPECT_FALSE(f.ReadAll(buf, 1)); // at the end
    ASSERT_TRUE(f.Flush());
    f.Close();

    File again;
    EXPECT_FALSE(again.Open(P("a.bin"), OpenMode::CreateNew)); // exclusive create
    EXPECT_EQ(LastError(), EEXIST);
    EXPECT_FALSE(again.Open(P("missing"), OpenMode::Read));
    EXPECT_EQ(LastError(), ENOENT);
    // A folder is not a file, in any mode.
    for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite, OpenMode::CreateAlways,
                          OpenMode::CreateNew, OpenMode::OpenAlways}) {
        EXPECT_FALSE(again.Open(dir_, mode)) << int(mode);
        EXPECT_FALSE(again.IsOpen()) << int(mode);
    }
}

TEST_F(TempDir, PrivateFilesAreOwnerOnly) {
    File f;
    ASSERT_TRUE(f.OpenPrivate(P("key"), OpenMode::CreateNew));
    struct stat st;
    ASSERT_EQ(fstat(f.Fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(BaseFiles, WriteToFullDeviceFails) {
    File f;
    ASSERT_TRUE(f.Open("/dev/full", OpenMode::ReadWrite));
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_EQ(LastError(), ENOSPC);
}

TEST_F(TempDir, AtomicReplaceKeepsOldFileOnFailure) {
    ASSERT_TRUE(WriteFileAtomic(P("t.txt"), "first"));
    std::string text;
    ASSERT_TRUE(ReadFileText(P("t.txt"), text));
    EXPECT_EQ(text, "first");
    ASSERT_TRUE(WriteFileAtomic(P("t.txt"), "second"));
    ASSERT_TRUE(ReadFileText(P("t.txt"), text));
    EXPECT_EQ(text, "second");

    {
        AtomicFile af;
        ASSERT_TRUE(af.Begin(P("t.txt")));
        ASSERT_TRUE(af.Write("third", 5));
        // dropped without Commit
    }
    ASSERT_TRUE(ReadFileText(P("t.txt"), text));
    EXPECT_EQ(text, "second");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDir(dir_, "*", entries));
    ASSERT_EQ(entries.size(), 1u); // no temporary left behind

    // A folder that cannot hold files.
    EXPECT_FALSE(WriteFileAtomic("/proc/zq-no-such/x", "x"));
    EXPECT_FALSE(WriteFileAtomic(P("nofolder/x"), "x"));
}

TEST_F(TempDir, AtomicFileGathersWritesInOrderAndReportsALateFailure) {
    // Small writes around one larger than a block, and the file as the
    // stream sees it in between.
    std::string expected;
    {
        AtomicFile af(64 * 1024);
        ASSERT_TRUE(af.Begin(P("t.txt")));
        for (int i = 0; i < 5000; ++i) {
            const std::string piece = std::to_string(i) + ",";
            ASSERT_TRUE(af.Write(piece.data(), piece.size()));
            expected += piece;
        }
        EXPECT_EQ(af.Stream().Size(), int64_t(expected.size()));
        const std::string big(200000, 'b');
        ASSERT_TRUE(af.Write(big.data(), big.size()));
        ASSERT_TRUE(af.Write("end", 3));
        expected += big + "end";
        ASSERT_TRUE(af.Commit());
    }
    std::string text;
    ASSERT_TRUE(ReadFileText(P("t.txt"), text));
    EXPECT_EQ(text, expected);

    // The device fills up (a file size limit stands in for it) while the
    // writes are still gathered: the commit fails and the target stays.
    bool wrote = true, committed = true;
    {
        AtomicFile af(64 * 1024);
        ASSERT_TRUE(af.Begin(P("t.txt")));
        FILE_SIZE_LIMIT full(500);
        ASSERT_TRUE(full.Set());
        for (int i = 0; i < 100 && wrote; ++i)
            wrote = af.Write("0123456789", 10);
        committed = af.Commit();
    }
    EXPECT_TRUE(wrote); // 1000 bytes are only gathered
    EXPECT_FALSE(committed);
    ASSERT_TRUE(ReadFileText(P("t.txt"), text));
    EXPECT_EQ(text, expected);
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDir(dir_, "*", entries));
    EXPECT_EQ(entries.size(), 1u);
}

// A file that gathers its writes: what it holds as its reads, position and
// size see it, and a write failure (made by the fault injection) reported by
// the call that hands the bytes over, then by every write and the close.
TEST_F(TempDir, GatheredWritesAndTheirFailure) {
    File f;
    ASSERT_TRUE(f.Open(P("g.bin"), OpenMode::CreateNew));
    f.GatherWrites(16);
    FileFaults_Count();
    ASSERT_TRUE(f.Write("0123456789", 10));
    EXPECT_EQ(FileFaults_Disarm(), 0) << "nothing reached the system yet";
    EXPECT_EQ(f.Tell(), 10);
    EXPECT_EQ(f.Size(), 10);
    ASSERT_EQ(f.Seek(2), 2);
    char b[4] = {};
    ASSERT_TRUE(f.ReadAll(b, 3));
    EXPECT_STREQ(b, "234");
    ASSERT_TRUE(f.Close());

    ASSERT_TRUE(f.Open(P("h.bin"), OpenMode::CreateNew));
    f.GatherWrites(16);
    FileFaults_Arm(1, EIO);
    ASSERT_TRUE(f.Write("0123456789", 10));
    EXPECT_EQ(f.Seek(0), -1);
    EXPECT_EQ(LastError(), EIO);
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_FALSE(f.Close());
    FileFaults_Disarm();
    EXPECT_EQ(FileFaults_Failed(), FileOp::Write);
    EXPECT_EQ(FileFaults_Trace(), (std::vector<FileOp>{FileOp::Write, FileOp::Close}));
}

TEST_F(TempDir, BatchReplacesWholeFilesAndSyncsTheirFolders) {
    ASSERT_TRUE(CreateDir(P("sub")));
    ASSERT_TRUE(CreateDir(P("dir")));
    ASSERT_TRUE(CreateDir(P("gone")));
    ASSERT_TRUE(WriteFileAtomic(P("a"), "old"));
    ASSERT_EQ(::chmod(P("a").c_str(), 0640), 0);
    SyncBatch batch;
    ASSERT_TRUE(WriteFileAtomic(P("a"), "new", 3, &batch));
    ASSERT_TRUE(CopyFile(P("a"), P("sub/c"), true, &batch));
    {
        // A target a file cannot replace, and a file dropped without commit.
        AtomicFile af;
        ASSERT_TRUE(af.Begin(P("dir"), &batch));
        ASSERT_TRUE(af.Write("x", 1));
        EXPECT_FALSE(af.Commit());
        AtomicFile dropped;
        ASSERT_TRUE(dropped.Begin(P("a"), &batch));
        ASSERT_TRUE(dropped.Write("dropped", 7));
    }
    std::string text;
    ASSERT_TRUE(ReadFileText(P("a"), text));
    EXPECT_EQ(text, "new");
    ASSERT_TRUE(ReadFileText(P("sub/c"), text));
    EXPECT_EQ(text, "new");
    struct stat st;
    ASSERT_EQ(::stat(P("a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Once finished, the batch keeps nothing for a revert beside its files.
    EXPECT_TRUE(batch.Finish());
    EXPECT_EQ(Listed(dir_), (std::vector<std::string>{"a", "dir", "gone", "sub"}));
    EXPECT_TRUE(Listed(P("dir")).empty());

    // A folder that went away before the sync: Finish says so, and still
    // syncs the others.
    ASSERT_TRUE(WriteFileAtomic(P("gone/x"), "x", 1, &batch));
    ASSERT_TRUE(WriteFileAtomic(P("sub/d"), "d", 1, &batch));
    ASSERT_EQ(std::system(("rm -rf '" + P("gone") + "'").c_str()), 0);
    EXPECT_FALSE(batch.Finish());
    EXPECT_TRUE(batch.Finish()); // nothing left to sync
    EXPECT_EQ(Listed(P("sub")), (std::vector<std::string>{"c", "d"}));
}

TEST_F(TempDir, ARevertedBatchLeavesTheFolderAsItWas) {
    ASSERT_TRUE(WriteFileAtomic(P("a"), "old a"));
    ASSERT_TRUE(WriteFileAtomic(P("b"), "old b"));
    SyncBatch batch;
    ASSERT_TRUE(WriteFileAtomic(P("a"), "new a", 5, &batch));
    ASSERT_TRUE(WriteFileAtomic(P("a"), "newer a", 7, &batch));
    ASSERT_TRUE(WriteFileAtomic(P("c"), "new c", 5, &batch));
    ASSERT_TRUE(batch.Remove(P("b")));
    std::string text;
    ASSERT_TRUE(ReadFileText(P("a"), text));
    EXPECT_EQ(text, "newer a") << "the writer sees what it wrote";
    EXPECT_FALSE(FileExists(P("b")));
    EXPECT_TRUE(batch.Revert());
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDir(dir_, "*", entries));
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(ReadFileText(P("a"), text));
    EXPECT_EQ(text, "old a");
    ASSERT_TRUE(ReadFileText(P("b"), text));
    EXPECT_EQ(text, "old b");
}

// An empty folder staged by a batch: what the batch places in it stays out
// of sight, in a hidden folder beside it, until the commit moves the whole
// folder in; a revert at either point leaves an empty folder; a folder that
// was filled meanwhile takes the files one by one, and a revert then puts
// back what it held.
TEST_F(TempDir, AStagedFolderAppearsWholeAtCommit) {
    auto text = [](const std::string& path) {
        std::string t;
        return ReadFileText(path, t) ? t : "(none)";
    };
    const std::string site = P("site");
    ASSERT_TRUE(CreateDir(P("full")));
    ASSERT_TRUE(WriteFileAtomic(P("full/x"), "x"));
    ASSERT_EQ(::symlink(site.c_str(), P("link").c_str()), 0);
    {
        SyncBatch batch;
        EXPECT_FALSE(batch.Stage(P("full"))) << "a folder with a file";
        EXPECT_FALSE(batch.Stage(P("missing")));
        ASSERT_TRUE(CreateDir(site));
        EXPECT_FALSE(batch.Stage(P("link"))) << "a link to a folder";
        EXPECT_EQ(batch.Where(P("full/x")), P("full/x"));
    }
    ASSERT_EQ(::chmod(site.c_str(), 0750), 0);
    const std::vector<std::string> outside{"full", "link", "site"};

    // Written, written again, copied, removed and dropped: at commit the
    // folder holds the last of each; nothing shows before.
    enum class End { Commit, RevertBefore, RevertAfter };
    for (End end : {End::Commit, End::RevertBefore, End::RevertAfter}) {
        SCOPED_TRACE(int(end));
        SyncBatch batch;
        ASSERT_TRUE(batch.Stage(site + "/"));
        const std::string where = batch.Where(site + "/a");
        EXPECT_NE(where, site + "/a");
        EXPECT_EQ(PathName(where), "a");
        ASSERT_TRUE(WriteFileAtomic(site + "/a", "first", 5, &batch));
        ASSERT_TRUE(WriteFileAtomic(site + "/a", "second", 6, &batch));
        ASSERT_TRUE(CopyFile(P("full/x"), site + "/c", true, &batch));
        ASSERT_TRUE(WriteFileAtomic(site + "/gone", "g", 1, &batch));
        ASSERT_TRUE(batch.Remove(site + "/gone"));
        {
            AtomicFile dropped;
            ASSERT_TRUE(dropped.Begin(site + "/d", &batch));
            ASSERT_TRUE(dropped.Write("d", 1));
        }
        EXPECT_EQ(text(where), "second") << "the writer reads what it placed";
        EXPECT_TRUE(Listed(site).empty());
        if (end == End::RevertBefore) {
            EXPECT_TRUE(batch.Revert());
        } else {
            ASSERT_TRUE(batch.Commit());
            EXPECT_EQ(batch.Where(site + "/a"), site + "/a");
            EXPECT_EQ(Listed(site), (std::vector<std::string>{"a", "c"}));
            EXPECT_EQ(text(site + "/a"), "second");
            EXPECT_EQ(text(site + "/c"), "x");
            EXPECT_TRUE(end == End::Commit ? batch.Finish() : batch.Revert());
        }
        EXPECT_EQ(Listed(site), end == End::Commit ? (std::vector<std::string>{"a", "c"})
                                                   : std::vector<std::string>{});
        EXPECT_EQ(Listed(dir_), outside) << "no staging folder left beside it";
        struct stat st;
        ASSERT_EQ(::stat(site.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0750u);
        if (end == End::Commit) ASSERT_EQ(std::system(("rm -f '" + site + "'/*").c_str()), 0);
    }

    // Filled while staged: the staged files replace theirs one by one and
    // the other file stays; a revert puts the folder back as it was filled.
    for (bool revert : {false, true}) {
        SCOPED_TRACE(revert);
        ASSERT_EQ(std::system(("rm -f '" + site + "'/*").c_str()), 0);
        SyncBatch batch;
        ASSERT_TRUE(batch.Stage(site));
        ASSERT_TRUE(WriteFileAtomic(site + "/a", "new a", 5, &batch));
        ASSERT_TRUE(WriteFileAtomic(site + "/b", "new b", 5, &batch));
        ASSERT_TRUE(WriteFileAtomic(site + "/a", "old a"));
        ASSERT_TRUE(WriteFileAtomic(site + "/other", "other"));
        ASSERT_TRUE(batch.Commit());
        // The old a is kept under a hidden name until the batch finishes.
        std::vector<std::string> shown = Listed(site);
        std::erase_if(shown, [](const std::string& n) { return n[0] == '.'; });
        EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "other"}));
        EXPECT_EQ(text(site + "/a"), "new a");
        EXPECT_TRUE(revert ? batch.Revert() : batch.Finish());
        EXPECT_EQ(Listed(site), revert ? (std::vector<std::string>{"a", "other"})
                                       : (std::vector<std::string>{"a", "b", "other"}));
        EXPECT_EQ(text(site + "/a"), revert ? "old a" : "new a");
        EXPECT_EQ(Listed(dir_), outside);
    }
}

TEST_F(TempDir, RenameCopyDeleteAndFolders) {
    ASSERT_TRUE(WriteFileAtomic(P("a"), "A"));
    ASSERT_TRUE(WriteFileAtomic(P("b"), "B"));
    EXPECT_FALSE(RenameFile(P("a"), P("b"), false));
    EXPECT_EQ(LastError(), EEXIST);
    EXPECT_TRUE(RenameFile(P("a"), P("c"), false));
    EXPECT_FALSE(FileExists(P("a")));
    EXPECT_TRUE(RenameFile(P("c"), P("b"), true));
    std::string text;
    ReadFileText(P("b"), text);
    EXPECT_EQ(text, "A");

    uint64_t ft = 0;
    ASSERT_TRUE(SetWriteTime(P("b"), 126000000000000000ULL));
    EXPECT_FALSE(CopyFile(P("b"), P("b"), false));
    ASSERT_TRUE(CopyFile(P("b"), P("d"), false));
    ASSERT_TRUE(GetWriteTime(P("d"), ft));
    EXPECT_EQ(ft, 126000000000000000ULL);
    EXPECT_FALSE(CopyFile(P("missing"), P("e"), true));

    EXPECT_TRUE(CreateDir(P("x/y/z"), true));
    EXPECT_TRUE(DirExists(P("x/y/z")));
    EXPECT_FALSE(CreateDir(P("q/r"), false));
    EXPECT_EQ(GetAttributes(P("x")) & kAttrDirectory, kAttrDirectory);
    EXPECT_EQ(GetAttributes(P("nothing")), 0xFFFFFFFFu);
    EXPECT_TRUE(DeleteFile(P("d")));
    EXPECT_FALSE(DeleteFile(P("d")));
    EXPECT_EQ(LastError(), ENOENT);
    EXPECT_FALSE(DeleteFile(P("x")));
}

TEST_F(TempDir, CopiesKeepEveryByteAndTheirWriteCanFail) {
    // Sizes about the copy's block, and a source without a size of its own.
    for (const size_t n : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(200001)}) {
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; ++i)
            bytes[i] = char(i * 7 + i / 251);
        ASSERT_TRUE(WriteFileAtomic(P("src"), bytes));
        ASSERT_TRUE(CopyFileWritable(P("src"), P("dst")));
        std::string copied;
        ASSERT_TRUE(ReadFileText(P("dst"), copied));
        EXPECT_TRUE(copied == bytes) << n;
    }
    std::string version;
    {
        File f;
        ASSERT_TRUE(f.Open("/proc/version", OpenMode::Read));
        char buf[4096];
        const int64_t k = f.Read(buf, sizeof buf);
        ASSERT_GT(k, 0);
        version.assign(buf, size_t(k));
    }
    ASSERT_TRUE(CopyFile("/proc/version", P("version"), true));
    std::string copied;
    ASSERT_TRUE(ReadFileText(P("version"), copied));
    EXPECT_EQ(copied, version);

    // The copy's bytes are one write: when it fails the target is untouched.
    ASSERT_TRUE(WriteFileAtomic(P("src"), "new bytes"));
    ASSERT_TRUE(WriteFileAtomic(P("dst"), "old bytes"));
    FileFaults_Count();
    ASSERT_TRUE(CopyFile(P("src"), P("dst2"), true));
    const std::vector<FileOp> trace = FileFaults_Trace();
    FileFaults_Disarm();
    const auto write = std::find(trace.begin(), trace.end(), FileOp::Write);
    ASSERT_NE(write, trace.end());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), FileOp::Write), 1);
    FileFaults_Arm(int64_t(write - trace.begin()) + 1, EIO);
    EXPECT_FALSE(CopyFile(P("src"), P("dst"), true));
    EXPECT_EQ(FileFaults_Failed(), FileOp::Write);
    FileFaults_Disarm();
    ASSERT_TRUE(ReadFileText(P("dst"), copied));
    EXPECT_EQ(copied, "old bytes");
    EXPECT_EQ(Listed(dir_), (std::vector<std::string>{"dst", "dst2", "src", "version"}));
}

// A kept copy is the copy CopyFileWritable makes (bytes, last-write time,
// mode writable by its owner); a source changed since is read again, and a
// target that holds the copy is left as it is, one that does not is replaced.
TEST_F(TempDir, AKeptCopyIsTheCopyAndLeavesATargetThatHoldsIt) {
    struct stat a {
    }, b{};
    const auto sameTime = [](const struct stat& x, const struct stat& y) {
        return x.st_mtim.tv_sec == y.st_mtim.tv_sec && x.st_mtim.tv_nsec == y.st_mtim.tv_nsec;
    };
    ASSERT_TRUE(WriteFileAtomic(P("src"), "first"));
    ASSERT_EQ(::chmod(P("src").c_str(), 0444), 0);
    ASSERT_TRUE(CopyFileWritableKept(P("src"), P("dst")));
    std::string copied;
    ASSERT_TRUE(ReadFileText(P("dst"), copied));
    EXPECT_EQ(copied, "first");
    ASSERT_EQ(::stat(P("src").c_str(), &a), 0);
    ASSERT_EQ(::stat(P("dst").c_str(), &b), 0);
    EXPECT_TRUE(sameTime(a, b));
    EXPECT_EQ(b.st_mode & 07777, 0644u);

    // Held: the same file stays (its inode too).
    ASSERT_TRUE(CopyFileWritableKept(P("src"), P("dst")));
    struct stat again {};
    ASSERT_EQ(::stat(P("dst").c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, b.st_ino);

    // Changed bytes of the same size and time in the target: replaced.
    ASSERT_EQ(::chmod(P("dst").c_str(), 0644), 0);
    {
        File f;
        ASSERT_TRUE(f.Open(P("dst"), OpenMode::ReadWrite));
        ASSERT_TRUE(f.Write("FIRST", 5));
    }
    const struct timespec times[2] = {a.st_atim, a.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, P("dst").c_str(), times, 0), 0);
    ASSERT_TRUE(CopyFileWritableKept(P("src"), P("dst")));
    ASSERT_TRUE(ReadFileText(P("dst"), copied));
    EXPECT_EQ(copied, "first");

    // A source changed since is copied as it is now.
    ASSERT_EQ(::chmod(P("src").c_str(), 0644), 0);
    ASSERT_TRUE(WriteFileAtomic(P("src"), "second, longer"));
    ASSERT_TRUE(CopyFileWritableKept(P("src"), P("dst")));
    ASSERT_TRUE(ReadFileText(P("dst"), copied));
    EXPECT_EQ(copied, "second, longer");
    // A missing source fails and leaves the target.
    EXPECT_FALSE(CopyFileWritableKept(P("none"), P("dst")));
    ASSERT_TRUE(ReadFileText(P("dst"), copied));
    EXPECT_EQ(copied, "second, longer");
}

TEST_F(TempDir, WildcardListing) {
    for (const char* n : {"Tmp1.sde", "tmp22.SDE", "other.txt", "RF.tmp"})
        WriteFileAtomic(P(n), "x");
    std::vector<DirEntry> e;
    ASSERT_TRUE(ListDir(dir_, "Tmp*.sde", e));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, "Tmp1.sde");
    ASSERT_TRUE(ListDir(dir_, "??.tmp", e));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_FALSE(ListDir(P("none"), "*", e));

    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything", true},  {"*.*", "noext", true}, {"a*c", "abbbc", true},
        {"a*c", "abbbd", false},  {"a?c", "abc", true},   {"a?c", "ac", false},
        {"*.zq5", "X.ZQ5", true}, {"**x", "x", true},     {"*a*b", "zazb", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(TempDir, MappingSeesBytesAndSizeChange) {
    WriteFileAtomic(P("m"), "abcdef");
    MappedFile m;
    ASSERT_TRUE(m.Open(P("m")));
    ASSERT_EQ(m.Size(), 6u);
    EXPECT_EQ(m.Data()[5], 'f');
    EXPECT_FALSE(m.SizeChanged());
    File f;
    ASSERT_TRUE(f.Open(P("m"), OpenMode::ReadWrite));
    f.Seek(0, SeekFrom::End);
    f.Write("g", 1);
    EXPECT_TRUE(m.SizeChanged());

    File open;
    ASSERT_TRUE(open.Open(P("m"), OpenMode::Read));
    MappedFile byHandle;
    ASSERT_TRUE(byHandle.Open(open));
    open.Close(); // the mapping keeps its own hold on the file
    ASSERT_EQ(byHandle.Size(), 7u);
    EXPECT_EQ(byHandle.Data()[6], 'g');
    EXPECT_FALSE(MappedFile().Open(File()));

    WriteFileAtomic(P("empty"), "");
    MappedFile e;
    ASSERT_TRUE(e.Open(P("empty")));
    EXPECT_EQ(e.Size(), 0u);
    EXPECT_FALSE(MappedFile().Open(P("missing")));
}

TEST(BaseTime, FileTimeConversions) {
    EXPECT_EQ(UnixNsToFileTime(0), kFileTimeUnixEpoch);
    EXPECT_EQ(FileTimeToUnixNs(kFileTimeUnixEpoch + 10), 1000);
    EXPECT_EQ(UnixNsToFileTime(-100), kFileTimeUnixEpoch - 1);
    EXPECT_EQ(FileTimeToUnixNs(0), INT64_MIN); // 1601 is out of reach: saturated, no overflow
    EXPECT_EQ(FileTimeToUnixNs(UINT64_MAX), INT64_MAX);
    setenv("TZ", "UTC", 1);
    tzset();
    LocalTime lt;
    ASSERT_TRUE(FileTimeToLocal(kFileTimeUnixEpoch + 86400ULL * 10000000ULL, lt));
    EXPECT_EQ(lt.year, 1970);
    EXPECT_EQ(lt.month, 1);
    EXPECT_EQ(lt.day, 2);
    EXPECT_EQ(lt.dayOfWeek, 5); // a Friday
    uint64_t back = 0;
    ASSERT_TRUE(LocalToFileTime(lt, back));
    EXPECT_EQ(back, kFileTimeUnixEpoch + 86400ULL * 10000000ULL);
    uint64_t a = MonotonicNs(), b = MonotonicNs();
    EXPECT_LE(a, b);
}

TEST(BaseMemory, VirtualMemoryIsZeroed) {
    auto* p = static_cast<unsigned char*>(VmAlloc(100000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[99999], 0);
    p[5] = 1;
    EXPECT_TRUE(VmFree(p, 100000));
    EXPECT_EQ(VmAlloc(0), nullptr);
}

TEST(BaseFolders, Locations) {
    EXPECT_FALSE(ProgramFolder().empty());
    setenv("XDG_CONFIG_HOME", "/tmp/zqcfg", 1);
    EXPECT_EQ(ConfigFolder(), "/tmp/zqcfg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PathFromStored("C:\\a\\b.zq5"), "C:/a/b.zq5");
    EXPECT_EQ(PathFolder("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(PathName("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(PathExtension("/a/b.old/c"), "");
    EXPECT_EQ(PathExtension("survey.old.zq5"), ".zq5");
}
