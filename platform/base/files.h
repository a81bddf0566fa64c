// Files and folders: the primitives the record files, the tagged format and
// the import readers stand on. Every call reports failure through its result
// and leaves the reason in LastError() (an errno value); nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pbase {

// errno of the last failed call on this thread (0 when none failed).
int LastError();
// Whether the last failure was the disk's or the file's size limit (the
// record files' result 7) rather than the system refusing (result 1).
bool LastErrorIsFull();

enum class OpenMode {
    Read,         // existing file, read only
    ReadWrite,    // existing file, read and write
    CreateAlways, // create or truncate, read and write
    CreateNew,    // create exclusively; fails when the file exists
    OpenAlways,   // open or create without truncating, read and write
};

enum class SeekFrom { Begin, Current, End };

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    bool Open(const std::string& path, OpenMode mode);
    // As Open, but a file it creates is readable and writable by its owner only
    // (for keys and other secrets).
    bool OpenPrivate(const std::string& path, OpenMode mode);
    bool IsOpen() const { return fd_ >= 0; }
    // False when the system reports a failure on closing a file written
    // through this object (a delayed write error); the file is closed
    // either way.
    bool Close();

    // From now on small writes gather in a buffer of that size (0: none)
    // and reach the system when it is full, and at a Flush, Seek, Read,
    // Truncate, Drain or Close; a failure is then reported by the call that
    // handed the bytes over, and every Write after it fails too. For writers
    // that write a record at a time.
    void GatherWrites(size_t block);
    // Hands the gathered bytes to the system; false when that failed.
    bool Drain();
    // Drops the gathered bytes unwritten, for a file that is thrown away.
    void DiscardGathered() { pending_.clear(); }

    // Number of bytes read (short only at end of file), or -1 on failure.
    int64_t Read(void* buf, size_t n);
    // Reads exactly n bytes; false on failure or when the file ends first.
    bool ReadAll(void* buf, size_t n);
    // Writes all n bytes; false on any failure (a full disk included).
    bool Write(const void* buf, size_t n);
    // Writes the next n bytes of from (fewer where from ends first) at
    // this file's position, the system copying them between the files
    // where it can; the number written, or -1. One Write as the fault
    // injection counts.
    int64_t CopyFrom(File& from, int64_t n);
    // New position, or -1.
    int64_t Seek(int64_t offset, SeekFrom from = SeekFrom::Begin);
    int64_t Tell() const;
    int64_t Size() const;
    bool Truncate(int64_t size);
    // Pushes the written bytes to the disk (fsync).
    bool Flush();
    int Fd() const { return fd_; }

private:
    bool OpenWith(const std::string& path, OpenMode mode, unsigned perms);
    bool WriteNow(const void* buf, size_t n);

    int fd_ = -1;
    bool written_ = false; // a Write or Truncate since the open
    int failed_ = 0;       // errno of a gathered write that failed: the file is not whole
    size_t block_ = 0;
    std::vector<char> pending_; // gathered, not yet written
};

bool FileExists(const std::string& path); // a regular file
bool DirExists(const std::string& path);
bool PathExists(const std::string& path);
int64_t FileSize(const std::string& path); // -1 when absent
// Whether path names the file that is open (false when either is missing).
bool IsSameFile(const File& file, const std::string& path);

bool DeleteFile(const std::string& path);
// Renames; an existing target is replaced when replace is set, else refused.
bool RenameFile(const std::string& from, const std::string& to, bool replace);
class SyncBatch;

// Copies the bytes and the last-write time; refuses an existing target unless
// overwrite is set. The target is written atomically (into the batch when
// one is given).
bool CopyFile(const std::string& from, const std::string& to, bool overwrite,
              SyncBatch* batch = nullptr);
// As CopyFile with overwrite, the copy writable by its owner whatever the
// source's mode (a copy that is a normal file); the mode is the copy's
// before it takes the target's name.
bool CopyFileWritable(const std::string& from, const std::string& to, SyncBatch* batch = nullptr);
// As CopyFileWritable, for a writer that copies the same files again and
// again (a site's images and scripts, at every publish): the bytes of a
// source up to 1 MB are read once and kept until the source changes, and a
// target that already holds the copy (the same bytes, last-write time and
// mode) is left as it is.
bool CopyFileWritableKept(const std::string& from, const std::string& to,
                          SyncBatch* batch = nullptr);
// Creates the folder; with parents, every missing folder above it too.
bool CreateDir(const std::string& path, bool parents = false);
bool RemoveDir(const std::string& path); // an empty folder

// Attributes in the sense the system uses them.
enum : uint32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrDirectory = 0x10,
    kAttrNormal = 0x80,
};
// Attribute bits, or 0xFFFFFFFF when the path does not exist.
uint32_t GetAttributes(const std::string& path);
bool SetReadOnly(const std::string& path, bool readOnly);

// Whole-file helpers.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);
bool ReadFileText(const std::string& path, std::string& out);

// Writes a file atomically: a temporary file in the same folder, flushed and
// renamed over the target. On failure the old target is left as it was.
// With a batch, the file is replaced as the batch replaces its files.
bool WriteFileAtomic(const std::string& path, const void* data, size_t n,
                     SyncBatch* batch = nullptr);
inline bool WriteFileAtomic(const std::string& path, std::string_view text) {
    return WriteFileAtomic(path, text.data(), text.size());
}

// Atomic replacements that share their syncs, for a writer of many files at
// a time. A file replaced through the batch is renamed over its target
// without being flushed and without a sync of its folder; Finish (or the
// destructor) syncs each folder the batch renamed into once. As with a
// single replacement, a file is renamed only once it is whole, so a reader
// never meets a half-written file; the renames are durable from the end of
// Finish on. The files' contents are left to the system's own writeback (a
// sync of every file would cost the writer the disk writes themselves): a
// crash in the seconds after a batch can leave a renamed file short, where
// a single replacement (WriteFileAtomic without a batch) flushes its file
// first. Until Finish, the batch keeps every file it replaced
// or removed under a hidden name beside it, so that Revert can put the
// folders back as they were before the batch when the writer fails part way.
//
// An empty folder can be staged instead: the files the batch places in it
// are written under their own names into a hidden folder beside it, which
// Commit renames over the empty folder, so the whole folder appears at once
// and no file needs a name of its own on the way (Where says where a file
// goes until then). A staged folder that someone filled in the meantime gets
// the staged files one by one, as an unstaged folder would.
class SyncBatch {
public:
    SyncBatch() = default;
    ~SyncBatch();
    SyncBatch(const SyncBatch&) = delete;
    SyncBatch& operator=(const SyncBatch&) = delete;

    // Stages the folder when it is an empty folder of this user (not a link
    // and not a mount point) and a hidden folder with its owner and mode can
    // be made beside it; false when it is not staged (nothing changed).
    bool Stage(const std::string& folder);
    // The path a file for target is placed at until Commit: its name in the
    // staging folder when target's folder is staged, else target itself. A
    // writer creates its file there under that name (exclusively), or beside
    // it, and hands it to Replace; a reader of what the batch placed reads
    // it there.
    std::string Where(const std::string& target) const;
    // Renames the finished file from over to (from in the folder of
    // Where(to); nothing to do when from is Where(to) itself).
    bool Replace(const std::string& from, const std::string& to);
    // Removes the file (true when there is none).
    bool Remove(const std::string& path);
    // Moves every staged folder into its place; false when one could not be
    // moved (failed, when given, names it; Revert then puts everything
    // back). Finish commits first.
    bool Commit(std::string* failed = nullptr);
    // Puts back every file replaced or removed since the last Finish, and
    // removes the files that had nothing to replace, last first; removes the
    // staging folders and leaves an empty folder in place of a committed
    // one; then as Finish. False when a file could not be put back.
    bool Revert();
    // Commits (reverting when that fails), drops the files kept for Revert
    // and syncs every folder renamed into since the last Finish; false when
    // the commit or a sync failed (every folder is still tried).
    bool Finish();

private:
    bool Keep(const std::string& path, std::string* keep);
    bool Settle();

    struct Kept {
        std::string target;
        std::string keep; // the file it held before, or "" when none
    };
    struct Staged {
        std::string folder;   // without the final separator
        std::string staging;  // the hidden folder beside it ("" once removed)
        unsigned gid = 0;     // the folder's group
        unsigned mode = 0;    // and permission bits
        bool open = true;     // files go into the staging folder
        bool renamed = false; // the staging folder took the folder's place
    };
    std::vector<Kept> kept_;
    std::vector<std::string> folders_;
    std::vector<Staged> staged_;
};

// Incremental form of WriteFileAtomic for writers that stream a file.
class AtomicFile {
public:
    AtomicFile() = default;
    // The file gathers small writes into blocks of that size (see
    // File::GatherWrites); a failure may then be reported by a later Write or
    // by Commit.
    explicit AtomicFile(size_t block) : block_(block) {}
    ~AtomicFile(); // an uncommitted file is discarded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Begin(const std::string& target);
    // A file whose Commit replaces the target through the batch (which must
    // outlive the commit); a null batch is the same as Begin(target).
    bool Begin(const std::string& target, SyncBatch* batch);
    // The same, the file taking the permission bits of mode rather than
    // those of an existing target.
    bool Begin(const std::string& target, SyncBatch* batch, unsigned mode);
    // The file itself, with every byte written so far in it.
    File& Stream();
    bool Write(const void* buf, size_t n);
    // Flushes, renames over the target and syncs the folder; into a batch,
    // closes and hands the file to the batch's Replace.
    bool Commit();
    void Abort();
    const std::string& TempPath() const { return temp_; }

private:
    bool BeginWith(const std::string& target, SyncBatch* batch, int mode); // -1: the target's

    File file_;
    std::string target_;
    std::string temp_;
    SyncBatch* batch_ = nullptr;
    size_t block_ = 0; // 0: every write goes to the file at once
};

// Replaces target with the finished file source (same folder) atomically.
bool ReplaceFile(const std::string& source, const std::string& target);

// One entry of a folder listing.
struct DirEntry {
    std::string name;
    bool isDir = false;
    int64_t size = 0;
    uint64_t writeTime = 0; // Windows file time
};

// Lists the folder's entries whose names match the wildcard pattern
// (* and ?, letters compared without case as the system does; "*" or "*.*"
// match everything). "." and ".." are never listed. Sorted by name.
bool ListDir(const std::string& folder, const std::string& pattern, std::vector<DirEntry>& out);
bool WildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase = true);

// Paths. Native separator '/'; a stored path with backslashes converts.
std::string PathJoin(const std::string& folder, const std::string& name);
std::string PathFolder(const std::string& path);     // without the final separator
std::string PathName(const std::string& path);       // the last component
std::string PathExtension(const std::string& path);  // with the dot, or ""
std::string PathFromStored(std::string_view stored); // backslashes to '/'

// ---- Fault injection, for the tests of the writers
// While armed, the operations that change what is stored are counted: every
// Write and Truncate, every sync of a file (Flush) or of a folder, every
// rename (a link that takes a new name included) and the close of a file
// written since it was opened. The at-th operation fails with errno error
// before anything of it is done; with error 0 the process ends itself with
// SIGKILL at that point instead. Unarmed, the cost is one relaxed load per
// operation.
enum class FileOp { None, Write, Sync, SyncFolder, Rename, Close };
void FileFaults_Arm(int64_t at, int error);
// Counts without failing anything.
inline void FileFaults_Count() {
    FileFaults_Arm(0, 0);
}
// Stops counting; the number of operations counted since the arming.
int64_t FileFaults_Disarm();
// The kind of the operation that was made to fail since the arming (None
// when none was).
FileOp FileFaults_Failed();
// The kinds of the operations counted since the arming, in their order.
std::vector<FileOp> FileFaults_Trace();

// Last-write time as a 64-bit Windows file time (100 ns since 1601-01-01 UTC).
bool GetWriteTime(const std::string& path, uint64_t& fileTime);
bool SetWriteTime(const std::string& path, uint64_t fileTime);

} // namespace pbase
