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
    void Close();

    // Number of bytes read (short only at end of file), or -1 on failure.
    int64_t Read(void* buf, size_t n);
    // Reads exactly n bytes; false on failure or when the file ends first.
    bool ReadAll(void* buf, size_t n);
    // Writes all n bytes; false on any failure (a full disk included).
    bool Write(const void* buf, size_t n);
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

    int fd_ = -1;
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
// single replacement, a file is renamed only once it is whole, so a target
// never holds a half-written file; what the batch renamed is durable from
// the end of Finish on.
class SyncBatch {
public:
    SyncBatch() = default;
    ~SyncBatch();
    SyncBatch(const SyncBatch&) = delete;
    SyncBatch& operator=(const SyncBatch&) = delete;

    // Renames the finished file from over to (in the same folder).
    bool Replace(const std::string& from, const std::string& to);
    // Syncs every folder renamed into since the last Finish; false when a
    // sync failed (every folder is still tried).
    bool Finish();

private:
    std::vector<std::string> folders_;
};

// Incremental form of WriteFileAtomic for writers that stream a file.
class AtomicFile {
public:
    AtomicFile() = default;
    // Gathers small writes into blocks of that size before they reach the
    // file (for writers that write a record at a time); a failure may then be
    // reported by a later Write or by Commit.
    explicit AtomicFile(size_t block) : block_(block) {}
    ~AtomicFile(); // an uncommitted file is discarded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Begin(const std::string& target);
    // A file whose Commit replaces the target through the batch (which must
    // outlive the commit); a null batch is the same as Begin(target).
    bool Begin(const std::string& target, SyncBatch* batch);
    // The file itself, with every byte written so far in it.
    File& Stream();
    bool Write(const void* buf, size_t n);
    // Flushes, renames over the target and syncs the folder; into a batch,
    // closes and hands the file to the batch's Replace.
    bool Commit();
    void Abort();
    const std::string& TempPath() const { return temp_; }

private:
    bool WritePending();

    File file_;
    std::string target_;
    std::string temp_;
    SyncBatch* batch_ = nullptr;
    size_t block_ = 0; // 0: every write goes to the file at once
    std::vector<char> pending_;
    bool failed_ = false;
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

// Last-write time as a 64-bit Windows file time (100 ns since 1601-01-01 UTC).
bool GetWriteTime(const std::string& path, uint64_t& fileTime);
bool SetWriteTime(const std::string& path, uint64_t fileTime);

} // namespace pbase
