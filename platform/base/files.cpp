/*
 * Wraps POSIX file calls in a descriptor class that can gather small writes, builds whole-file
 * replacement on it, and groups many replacements so that they are committed or undone together. A
 * failing call leaves its reason in errno, and Fail() copies it into a per-thread error that
 * survives the cleanup that follows. An atomic file is begun, written, then committed: its bytes
 * go to a temporary name that takes the target's place by a rename, and dropping it uncommitted
 * removes the temporary. With a batch, the rename goes through the batch, which keeps the replaced
 * file under a second name for a revert and syncs the touched folders once at the end. Writes,
 * syncs, renames and closes of written files pass a fault counter, through which a chosen
 * operation can be made to fail.
 */
#include "platform/base/files.h"

#include "platform/base/random.h"
#include "platform/base/timeutil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace pbase {

namespace {
// Kept apart from errno because cleanup calls such as close and unlink may overwrite that. Each
// thread has its own, so an error from a helper thread must be carried over by hand, as Settle
// does.
thread_local int g_lastError = 0;

// Reads errno as it stands, so no other system call may come between the failure and this one. A
// zero errno is recorded as EIO, so an error noted here is never 0. The constant false lets
// callers write "return Fail()" or "ok || Fail()".
bool Fail() {
    g_lastError = errno ? errno : EIO;
    return false;
}

// The fault injection's state: armed, the operations counted, the one to
// fail (0: none) and its errno (0: the process ends there). The layer is
// linked into the program and into each shared library of its own, so every
// copy of it uses the state of the first copy the dynamic linker finds under
// the exported name zq_file_faults; it is constant-initialised, so any copy
// may use it before the others are initialised.
struct FaultState {
    // Tested before each counted operation; the other fields matter only while it is set.
    std::atomic<bool> armed{false};
    std::atomic<int64_t> count{0};
    std::atomic<int64_t> at{0};
    std::atomic<int> error{0};
    std::atomic<int> failed{0};
    // Guards the trace alone; the counters are atomics and are used without it.
    std::mutex traceLock;
    std::vector<FileOp> trace;
};
FaultState g_ownFaults;

// The lookup goes through the dynamic linker's global search order, so the copies that ask by this
// name get the same answer. Where the name is not exported the copy falls back to its own state,
// and its faults are then armed and counted separately.
FaultState* SharedFaults() {
    using Get = void* (*)();
    auto get = reinterpret_cast<Get>(::dlsym(RTLD_DEFAULT, "zq_file_faults"));
    return get ? static_cast<FaultState*>(get()) : &g_ownFaults;
}
// Set during dynamic initialisation, so it is still null for file operations run by static
// initialisers that come earlier. Faulted tests for that.
FaultState* const g_faults = SharedFaults();

// Numbers the operation and tells whether it is the chosen one. With at = 3 and an error given,
// operations 1 and 2 pass, 3 returns true with errno set, and 4 onwards pass again.
bool CountFault(FileOp op) {
    FaultState& f = *g_faults;
    {
        std::lock_guard<std::mutex> hold(f.traceLock);
        f.trace.push_back(op);
    }
    // fetch_add gives the old value, so the first operation is number 1 and an at of 0 matches
    // none. Being atomic, it gives each number to just one thread.
    const int64_t n = f.count.fetch_add(1) + 1;
    if (n != f.at.load()) return false;
    const int error = f.error.load();
    // SIGKILL cannot be caught, so no destructor or cleanup runs and the files stay as a crash at
    // this point would leave them.
    if (error == 0) ::kill(::getpid(), SIGKILL);
    f.failed = int(op);
    errno = error;
    return true;
}

// Whether the operation is to fail (errno set) under the armed injection.
inline bool Faulted(FileOp op) {
    // The order keeps the cost low when nothing is armed: a null test and one relaxed load, with
    // no counting and no lock.
    return g_faults && g_faults->armed.load(std::memory_order_relaxed) && CountFault(op);
}

// The seconds are widened to 64 bits before the multiplication. For example 2 s and 500 ns give
// 2000000500 ns, which is then converted to a file time.
uint64_t StatWriteTime(const struct stat& st) {
    return UnixNsToFileTime(int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

// Syncs the folder so that a rename in it is durable; false when the sync
// failed.
bool SyncDir(const std::string& folder) {
    if (Faulted(FileOp::SyncFolder)) return Fail();
    // PathFolder gives an empty string for a bare name, which stands for the current folder here.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail();
    // Fail() runs before the close below, which might change errno.
    const bool ok = ::fsync(fd) == 0 || Fail();
    ::close(fd);
    return ok;
}

// Syncs the folder that holds path, after a rename that succeeded (its
// failure is not the caller's).
void SyncFolder(const std::string& path) {
    // SyncDir records its own failure as the last error; restoring the old value keeps a rename
    // that succeeded from leaving an error behind.
    const int saved = g_lastError;
    SyncDir(PathFolder(path));
    g_lastError = saved;
}

// Stays in the target's folder, hence normally on its file system, as a later rename or link
// needs. "dir/a.txt" becomes for example "dir/.a.txt.0012ab34.tmp~"; the leading dot hides it from
// plain listings. The name is not checked for being free: callers create it exclusively and try
// another on EEXIST.
std::string TempNameBeside(const std::string& target) {
    uint32_t r = 0;
    SecureRandomBytes(&r, sizeof r);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp~", r);
    std::string folder = PathFolder(target);
    std::string name = "." + PathName(target) + suffix;
    return folder.empty() ? name : folder + "/" + name;
}
} // namespace

int LastError() {
    return g_lastError;
}

// Covers a full disk, the limit on a file's size and an exhausted quota.
bool LastErrorIsFull() {
    return g_lastError == ENOSPC || g_lastError == EFBIG || g_lastError == EDQUOT;
}

// Switched off while the fields change and on again once they are all set. Arming with at = 0 only
// counts and traces; the count then gives the range of positions a later run can pick to fail.
void FileFaults_Arm(int64_t at, int error) {
    FaultState& f = *g_faults;
    f.armed = false;
    f.count = 0;
    f.at = at;
    f.error = error;
    f.failed = 0;
    {
        std::lock_guard<std::mutex> hold(f.traceLock);
        f.trace.clear();
    }
    f.armed = true;
}

// Leaves the trace and the failed operation in place, so they can still be read until the next
// arming.
int64_t FileFaults_Disarm() {
    g_faults->armed = false;
    return g_faults->count.load();
}

// Arming resets the stored value to 0, so that value comes back when no operation was made to
// fail.
FileOp FileFaults_Failed() {
    return FileOp(g_faults->failed.load());
}

// Returns a copy made under the lock, so operations on other threads may go on adding to the
// original.
std::vector<FileOp> FileFaults_Trace() {
    std::lock_guard<std::mutex> hold(g_faults->traceLock);
    return g_faults->trace;
}

// ---- File

File::~File() {
    // The result of the close is dropped here. A caller that must know whether its gathered bytes
    // reached the file calls Close itself first.
    Close();
}

// Takes over the descriptor together with the bytes not yet written to it. The source is left with
// descriptor -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(other.fd_), written_(other.written_), failed_(other.failed_), block_(other.block_),
      pending_(std::move(other.pending_)) {
    other.fd_ = -1;
    other.pending_.clear();
}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-assignment would close the very descriptor it is about to take.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        written_ = other.written_;
        failed_ = other.failed_;
        block_ = other.block_;
        pending_ = std::move(other.pending_);
        other.fd_ = -1;
        other.pending_.clear();
    }
    return *this;
}

// The mode applies only when the open creates the file, and the process's umask takes bits away
// from it.
bool File::Open(const std::string& path, OpenMode mode) {
    return OpenWith(path, mode, 0666);
}

// A file created here is open to its owner alone; one that exists already keeps its mode.
bool File::OpenPrivate(const std::string& path, OpenMode mode) {
    return OpenWith(path, mode, 0600);
}

bool File::OpenWith(const std::string& path, OpenMode mode, unsigned perms) {
    // The file held before is closed first, so after a failed open the object holds none at all.
    Close();
    // Keeps the descriptor from being inherited by programs this process executes.
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::CreateAlways:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case OpenMode::CreateNew:
        // O_EXCL makes an existing name fail with EEXIST. AtomicFile relies on this to notice a
        // temporary name that is taken.
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case OpenMode::OpenAlways:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    errno = 0;
    int fd = ::open(path.c_str(), flags, mode_t(perms));
    if (fd < 0) return Fail();
    // The system refuses to open a folder for writing (EISDIR); only a
    // folder opened for reading is refused here.
    struct stat st;
    if (mode == OpenMode::Read && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may have changed errno.
        errno = EISDIR;
        return Fail();
    }
    fd_ = fd;
    written_ = false;
    failed_ = 0;
    // Zero means writes go straight to the system; gathering has to be asked for again after each
    // open.
    block_ = 0;
    pending_.clear();
    return true;
}

// Sets how many bytes are gathered before they are written; 0 returns to direct writes. A failure
// while the earlier bytes are written is not returned here but stays in failed_, so the next Write
// or Close reports it.
void File::GatherWrites(size_t block) {
    Drain();
    block_ = block;
    pending_.clear();
    pending_.shrink_to_fit();
}

// Writes out the gathered bytes. A failure is sticky: once failed_ is set, later calls drop what
// was gathered and report the same error until the file is closed. Otherwise later bytes could
// land after a gap left by a write that was only partly done.
bool File::Drain() {
    if (failed_) {
        pending_.clear();
        errno = failed_;
        return Fail();
    }
    if (pending_.empty()) return true;
    const bool ok = WriteNow(pending_.data(), pending_.size());
    // Cleared after a failure as well, since part of the bytes may be in the file and must not be
    // written twice.
    pending_.clear();
    if (!ok) failed_ = g_lastError;
    return ok;
}

// Writes the gathered bytes, releases the descriptor whatever happened before, and only then
// reports. Closing a file that is not open succeeds.
bool File::Close() {
    if (fd_ < 0) return true;
    const bool drained = pending_.empty() || Drain();
    const bool written = written_;
    // Asked only for files that were written, so closing a file that was just read does not shift
    // the numbering of the injected faults.
    const bool faulted = written && Faulted(FileOp::Close);
    // Holds the injected error over the real close, which may set errno itself.
    const int saved = errno;
    // The descriptor is released even when the close reports a failure.
    const bool closed = ::close(fd_) == 0;
    // Reset before any return: the system may give the same number to the next file opened, and a
    // second close would hit that one.
    fd_ = -1;
    written_ = false;
    const int failed = failed_;
    failed_ = 0;
    block_ = 0;
    pending_.clear();
    if (faulted) errno = saved;
    // A close error counts only after writes, where it can mean lost data. EINTR is passed over
    // because the descriptor is already released.
    if (faulted || (!closed && written && errno != EINTR)) return Fail();
    // Reports a gathered write that failed now or in an earlier call, so a caller may check the
    // final Close alone.
    if (!drained || failed) {
        errno = failed ? failed : EIO;
        return Fail();
    }
    return true;
}

// Reads until n bytes are in or the file ends, so a smaller result means the end was reached. With
// n = 10 and 4 bytes left, the first read gives 4, the next 0, and 4 is returned. An error returns
// -1 even when some bytes were read before it.
int64_t File::Read(void* buf, size_t n) {
    if (fd_ < 0) {
        errno = EBADF;
        Fail();
        return -1;
    }
    // Reads and writes share the descriptor's position, so gathered bytes must reach the file
    // before anything is read.
    if (!pending_.empty() && !Drain()) return -1;
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        ssize_t k = ::read(fd_, p + done, n - done);
        if (k < 0) {
            if (errno == EINTR) continue;
            Fail();
            return -1;
        }
        if (k == 0) break;
        done += size_t(k);
    }
    return int64_t(done);
}

bool File::ReadAll(void* buf, size_t n) {
    int64_t k = Read(buf, n);
    if (k < 0) return false;
    if (size_t(k) != n) {
        // Tells a file that is too short (last error 0) from a system failure (an errno).
        g_lastError = 0;
        return false;
    }
    return true;
}

// Gathers small writes into blocks. With a block of 100 and 80 bytes gathered, a write of 30 would
// make 110, so the 80 are written and the 30 start the next block; a write of 120 would follow the
// 80 directly.
bool File::Write(const void* buf, size_t n) {
    if (fd_ < 0) {
        errno = EBADF;
        return Fail();
    }
    // Set before the attempt, so that Close treats its own errors as important even if this write
    // fails.
    written_ = true;
    if (block_ == 0 && !failed_) return WriteNow(buf, n);
    // After an earlier failure Drain returns false with the stored error, so nothing more is
    // written to the file.
    if (failed_ || pending_.size() + n > block_) {
        if (!Drain()) return false;
        if (n >= block_) {
            if (!WriteNow(buf, n)) failed_ = g_lastError;
            return !failed_;
        }
    }
    // Room for a whole block is taken at the first gathered write, so appending within the block
    // never moves the bytes.
    if (pending_.capacity() < block_) pending_.reserve(block_);
    const char* p = static_cast<const char*>(buf);
    pending_.insert(pending_.end(), p, p + n);
    return true;
}

namespace {

// Writes all n bytes to the descriptor.
bool WriteFd(int fd, const void* buf, size_t n) {
    size_t done = 0;
    auto* p = static_cast<const uint8_t*>(buf);
    // The system may take fewer bytes than asked, so the rest is offered again from where it
    // stopped.
    while (done < n) {
        ssize_t k = ::write(fd, p + done, n - done);
        if (k < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        // No progress without an error is treated as a full disk; otherwise the loop could spin
        // forever.
        if (k == 0) {
            errno = ENOSPC;
            return Fail();
        }
        done += size_t(k);
    }
    return true;
}

} // namespace

bool File::WriteNow(const void* buf, size_t n) {
    // Counted once per call, however many system writes follow. Gathering therefore also lowers
    // the number of counted operations.
    if (Faulted(FileOp::Write)) return Fail();
    return WriteFd(fd_, buf, n);
}

// Copies up to n bytes between the current positions of the two files and returns how many, fewer
// than n when the source ends first. The system copies what it can by itself; a read and write
// loop does the rest.
int64_t File::CopyFrom(File& from, int64_t n) {
    if (fd_ < 0 || from.fd_ < 0) {
        errno = EBADF;
        Fail();
        return -1;
    }
    // The system's copy works on the descriptors' positions and knows nothing of gathered bytes,
    // so both files are written out first.
    if ((!pending_.empty() && !Drain()) || (!from.pending_.empty() && !from.Drain())) return -1;
    if (n <= 0) return 0;
    written_ = true;
    if (Faulted(FileOp::Write)) {
        Fail();
        return -1;
    }
    int64_t done = 0;
    while (done < n) {
        // With null offsets both descriptors' positions are used and advanced, so the loop further
        // down can go on exactly where this one stops.
        const ssize_t k = ::copy_file_range(from.fd_, nullptr, fd_, nullptr, size_t(n - done), 0);
        if (k > 0) {
            done += k;
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        // Not between these files (another file system, a kind of file the
        // system does not copy), or nothing more where some file systems
        // report nothing for what their reads give: the rest is read.
        if (k < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
            errno != EBADF) {
            Fail();
            return -1;
        }
        break;
    }
    if (done == n) return done;
    constexpr size_t kBlock = 1 << 16;
    std::unique_ptr<uint8_t[]> buf(new uint8_t[kBlock]);
    while (done < n) {
        // Never asks for more than is left, so the source's position ends right behind the bytes
        // copied.
        const int64_t k = from.Read(buf.get(), size_t(std::min<int64_t>(n - done, kBlock)));
        if (k < 0) return -1;
        if (k == 0) break;
        // Goes around WriteNow because the whole copy was already counted as one write above.
        if (!WriteFd(fd_, buf.get(), size_t(k))) return -1;
        done += k;
    }
    return done;
}

int64_t File::Seek(int64_t offset, SeekFrom from) {
    // The gathered bytes belong at the old position, so they are written before it moves.
    if (!pending_.empty() && !Drain()) return -1;
    int whence = from == SeekFrom::Begin     ? SEEK_SET
                 : from == SeekFrom::Current ? SEEK_CUR
                                             : SEEK_END;
    off_t r = ::lseek(fd_, off_t(offset), whence);
    if (r < 0) {
        Fail();
        return -1;
    }
    return int64_t(r);
}

// Adds what is gathered, as the system's position does not include it: position 100 with 20 bytes
// gathered gives 120. Nothing is written out, so it can stay const.
int64_t File::Tell() const {
    off_t r = ::lseek(fd_, 0, SEEK_CUR);
    return r < 0 ? -1 : int64_t(r) + int64_t(pending_.size());
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    if (pending_.empty()) return int64_t(st.st_size);
    // Gathered bytes may lie inside the file or extend it. For a file of 1000 bytes, 20 gathered
    // at position 100 leave 1000, while 20 gathered at its end give 1020.
    return std::max(int64_t(st.st_size), Tell());
}

bool File::Truncate(int64_t size) {
    // Writes made before the cut have to be in the file when it is cut, not land behind it later.
    if (!pending_.empty() && !Drain()) return false;
    written_ = true;
    if (Faulted(FileOp::Write)) return Fail();
    if (::ftruncate(fd_, off_t(size)) != 0) return Fail();
    return true;
}

bool File::Flush() {
    if (fd_ < 0) {
        errno = EBADF;
        return Fail();
    }
    if (!Drain()) return false;
    // An injected fault skips the real sync and leaves its own errno for Fail().
    if (Faulted(FileOp::Sync) || ::fsync(fd_) != 0) return Fail();
    return true;
}

// ---- queries and operations on paths

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts and a link to nothing does
    // not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Compares device and inode, not names: another hard link or spelling of the path matches, while a
// path whose file was since replaced by a rename does not.
bool IsSameFile(const File& file, const std::string& path) {
    struct stat open, named;
    return file.IsOpen() && ::fstat(file.Fd(), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

bool DeleteFile(const std::string& path) {
    errno = 0;
    // Folders are refused up front because the errno of unlink for a folder differs between
    // systems. A symbolic link to a folder is refused as well, since the test follows links.
    if (DirExists(path)) {
        errno = EISDIR;
        return Fail();
    }
    if (::unlink(path.c_str()) != 0) return Fail();
    return true;
}

// With replace set, one rename swaps the target in a single step. Without it the target must not
// exist: a hard link is tried first, and a plain rename serves where links do not work.
bool RenameFile(const std::string& from, const std::string& to, bool replace) {
    errno = 0;
    if (Faulted(FileOp::Rename)) return Fail();
    if (replace) {
        if (::rename(from.c_str(), to.c_str()) != 0) return Fail();
        SyncFolder(to);
        return true;
    }
    // link + unlink refuses an existing target without a race.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        SyncFolder(to);
        return true;
    }
    if (errno == EEXIST) return Fail();
    if (PathExists(to)) {
        errno = EEXIST;
        return Fail();
    }
    // Folders and file systems without hard links: rename after the check.
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail();
    return true;
}

namespace {

// The copy of CopyFile, its mode the source's with the bits of extra added.
bool CopyWithMode(const std::string& from, const std::string& to, bool overwrite, SyncBatch* batch,
                  mode_t extra) {
    errno = 0;
    if (!overwrite && PathExists(to)) {
        errno = EEXIST;
        return Fail();
    }
    File in;
    if (!in.Open(from, OpenMode::Read)) return false;
    struct stat st;
    if (::fstat(in.Fd(), &st) != 0) return Fail();
    AtomicFile out;
    // Keeps the permission and special bits and drops the file type. A source of 0444 with the
    // owner's write bit added gives 0644.
    if (!out.Begin(to, batch, unsigned((st.st_mode & 07777) | extra))) return false;
    // The bytes the source holds as the copy starts; to its end when it
    // tells no size (not a regular file, or one whose system makes its
    // bytes as it is read).
    const int64_t size = S_ISREG(st.st_mode) && st.st_size > 0 ? int64_t(st.st_size) : INT64_MAX;
    if (out.Stream().CopyFrom(in, size) < 0) return false;
    // Set after the last write, which would change the write time again, and before Commit, which
    // closes the descriptor.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Stream().Fd(), times);
    return out.Commit();
}

} // namespace

bool CopyFile(const std::string& from, const std::string& to, bool overwrite, SyncBatch* batch) {
    return CopyWithMode(from, to, overwrite, batch, 0);
}

// Replaces an existing target and adds the owner's write bit, so that a copy of a read-only source
// can be changed later.
bool CopyFileWritable(const std::string& from, const std::string& to, SyncBatch* batch) {
    return CopyWithMode(from, to, true, batch, S_IWUSR);
}

namespace {

// A source CopyFileWritableKept copied, with what the system told of it then.
struct KeptSource {
    dev_t dev = 0;
    ino_t ino = 0;
    // No real file has this size, so a newly made entry never passes for a match.
    off_t size = -1;
    struct timespec mtime = {};
    mode_t mode = 0;
    std::vector<uint8_t> bytes;
};
// 1048576 bytes; larger sources are copied straight from the file each time.
constexpr off_t kKeptSourceMax = 1 << 20;
// Keyed by the path as the caller gave it. An entry is refilled when its source changes and erased
// when that reading fails.
std::map<std::string, KeptSource> g_keptSources;
std::mutex g_keptMutex;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The source's bytes as they are now (st its state), or null when it is not
// a regular file of at most kKeptSourceMax bytes read whole.
const KeptSource* KeptBytes(const std::string& from, struct stat* st) {
    if (::stat(from.c_str(), st) != 0 || !S_ISREG(st->st_mode) || st->st_size > kKeptSourceMax)
        return nullptr;
    // Makes an empty entry when the path is new; the comparison below then fails and the file is
    // read.
    KeptSource& k = g_keptSources[from];
    if (k.dev == st->st_dev && k.ino == st->st_ino && k.size == st->st_size &&
        SameTime(k.mtime, st->st_mtim) && k.mode == st->st_mode)
        return &k;
    k = KeptSource{};
    // The size is compared again because the file may have changed between the stat and the read.
    if (!ReadFileBytes(from, k.bytes) || off_t(k.bytes.size()) != st->st_size) {
        // Leaves no half-filled entry behind; the reference k must not be used after this.
        g_keptSources.erase(from);
        return nullptr;
    }
    k.dev = st->st_dev;
    k.ino = st->st_ino;
    k.size = st->st_size;
    k.mtime = st->st_mtim;
    k.mode = st->st_mode;
    return &k;
}

// The target already holds the copy: the same bytes, last-write time and
// mode.
bool HoldsCopy(const std::string& to, const KeptSource& k, mode_t mode) {
    struct stat st;
    // The cheap comparisons come first, so the bytes are read only when all of these agree. lstat
    // keeps a symbolic link at the target from passing for the copy.
    if (::lstat(to.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != k.size ||
        !SameTime(st.st_mtim, k.mtime) || (st.st_mode & 07777) != mode)
        return false;
    std::vector<uint8_t> held;
    return ReadFileBytes(to, held) && held == k.bytes;
}

} // namespace

// Saves work when the same source is copied many times: its bytes are read once, and a target that
// already holds them is left alone. Sources that cannot be kept go through CopyFileWritable.
bool CopyFileWritableKept(const std::string& from, const std::string& to, SyncBatch* batch) {
    // Held to the end, because k points into the shared map and another call could refill or erase
    // the entry.
    std::lock_guard<std::mutex> lock(g_keptMutex);
    struct stat st;
    const KeptSource* k = KeptBytes(from, &st);
    if (!k) return CopyFileWritable(from, to, batch);
    errno = 0;
    const mode_t mode = (st.st_mode & 07777) | S_IWUSR;
    // When the batch redirects the target to a staging folder, the file has to be written there
    // even if the present folder has an equal one.
    if ((!batch || batch->Where(to) == to) && HoldsCopy(to, *k, mode)) return true;
    AtomicFile out;
    if (!out.Begin(to, batch, unsigned(mode)) || !out.Write(k->bytes.data(), k->bytes.size()))
        return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Stream().Fd(), times);
    return out.Commit();
}

bool CreateDir(const std::string& path, bool parents) {
    errno = 0;
    if (path.empty()) {
        errno = ENOENT;
        return Fail();
    }
    // A folder that is already there counts as success.
    if (DirExists(path)) return true;
    if (parents) {
        std::string parent = PathFolder(path);
        // Makes the missing parents from the top down: for "a/b/c" with only "a" present, "a/b" is
        // made first. The comparison with path ends the recursion at "/", whose folder is "/"
        // again.
        if (!parent.empty() && parent != path && !DirExists(parent) && !CreateDir(parent, true))
            return false;
    }
    // Someone else may have made the folder since the check above, which is fine; any other kind
    // of file under that name is still a failure.
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && DirExists(path))) return Fail();
    return true;
}

bool RemoveDir(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return Fail();
    return true;
}

uint32_t GetAttributes(const std::string& path) {
    struct stat st;
    // All bits set stands for a path that could not be examined.
    if (::stat(path.c_str(), &st) != 0) return 0xFFFFFFFFu;
    uint32_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
    // Both tests are needed: access lets the superuser write whatever the mode says, while the
    // mode bits alone miss another user's file or a read-only file system.
    if (::access(path.c_str(), W_OK) != 0 || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        a |= kAttrReadOnly;
    std::string name = PathName(path);
    if (!name.empty() && name[0] == '.') a |= kAttrHidden;
    // The normal attribute is given only when no other one applies.
    return a ? a : uint32_t(kAttrNormal);
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Fail();
    mode_t m = st.st_mode & 07777;
    // The two directions are not exact inverses: 0666 becomes 0444 when made read-only, and 0644
    // when made writable again.
    m = readOnly ? (m & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
    if (::chmod(path.c_str(), m) != 0) return Fail();
    return true;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    File f;
    if (!f.Open(path, OpenMode::Read)) return false;
    int64_t size = f.Size();
    if (size < 0) return Fail();
    // At most the size told at the start is read, and the vector is then cut to what arrived, in
    // case the file shrank meanwhile.
    out.resize(size_t(size));
    int64_t k = f.Read(out.data(), out.size());
    if (k < 0) return false;
    out.resize(size_t(k));
    return true;
}

bool ReadFileText(const std::string& path, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// On an early return the destructor of f removes the temporary file, and the target keeps its old
// content.
bool WriteFileAtomic(const std::string& path, const void* data, size_t n, SyncBatch* batch) {
    AtomicFile f;
    if (!f.Begin(path, batch)) return false;
    if (!f.Write(data, n)) return false;
    return f.Commit();
}

// ---- AtomicFile

AtomicFile::~AtomicFile() {
    // Does nothing after a successful Commit, which leaves the file closed and no temporary name.
    Abort();
}

bool AtomicFile::Begin(const std::string& target) {
    return Begin(target, nullptr);
}

bool AtomicFile::Begin(const std::string& target, SyncBatch* batch) {
    // The -1 asks for the mode of an existing target to be carried over.
    return BeginWith(target, batch, -1);
}

bool AtomicFile::Begin(const std::string& target, SyncBatch* batch, unsigned mode) {
    // The mask also keeps the value from being negative, which would mean "no mode given".
    return BeginWith(target, batch, int(mode & 07777));
}

// Opens the file the bytes go to. When the folder is staged, the first attempt uses the final name
// in the staging folder; if that is taken, and for unstaged targets, a random name beside it is
// used. Only a taken name is tried again.
bool AtomicFile::BeginWith(const std::string& target, SyncBatch* batch, int mode) {
    Abort();
    target_ = target;
    batch_ = batch;
    // In a staging folder the file is written under its own name, unless
    // the batch placed one there already.
    const std::string at = batch ? batch->Where(target) : target;
    const bool staged = at != target;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = staged && attempt == 0 ? at : TempNameBeside(at);
        if (file_.Open(temp, OpenMode::CreateNew)) {
            temp_ = temp;
            file_.GatherWrites(block_);
            // The mode given, else that of an existing target.
            struct stat st;
            // Set on the open descriptor because the mode given to open is cut by the umask.
            if (mode >= 0)
                ::fchmod(file_.Fd(), mode_t(mode));
            else if (temp != at && ::stat(at.c_str(), &st) == 0)
                ::fchmod(file_.Fd(), st.st_mode & 07777);
            return true;
        }
        if (LastError() != EEXIST) return false;
    }
    return false;
}

// Writes out the gathered bytes so that a caller using the descriptor directly finds them in
// place. A failure is not returned here, but it stays with the file and makes Commit fail.
File& AtomicFile::Stream() {
    file_.Drain();
    return file_;
}

bool AtomicFile::Write(const void* buf, size_t n) {
    return file_.Write(buf, n);
}

// The order matters: the bytes are written, synced without a batch, and the file closed before the
// rename, so a failure up to there leaves the target untouched. With a batch the sync of the file
// is left out and the rename is handed to Replace.
bool AtomicFile::Commit() {
    if (!file_.IsOpen()) {
        errno = EBADF;
        return Fail();
    }
    if (!file_.Drain() || (!batch_ && !file_.Flush())) {
        Abort();
        return false;
    }
    bool ok = file_.Close();
    if (ok && batch_)
        ok = batch_->Replace(temp_, target_);
    else if (ok)
        ok = (!Faulted(FileOp::Rename) && ::rename(temp_.c_str(), target_.c_str()) == 0) || Fail();
    if (!ok) {
        int saved = g_lastError;
        ::unlink(temp_.c_str());
        g_lastError = saved;
    }
    // Forgotten on success too: with a staged target it is the committed file's own name, and
    // Abort would delete it.
    temp_.clear();
    if (ok && !batch_) SyncFolder(target_);
    return ok;
}

void AtomicFile::Abort() {
    // Spares Close from writing bytes to a file that is deleted right after.
    file_.DiscardGathered();
    file_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

// ---- SyncBatch

namespace {

void AddFolder(std::vector<std::string>& folders, std::string folder) {
    // Each folder is listed once, so many replacements in it cost one sync.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(std::move(folder));
}

// The names in the folder ("." and ".." left out); false when it cannot be
// read.
bool Names(const std::string& folder, std::vector<std::string>* names) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    while (struct dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names->push_back(e->d_name);
    ::closedir(d);
    return true;
}

// Removes a staging folder with the files in it (true when there is none).
bool RemoveStaging(const std::string& folder) {
    std::vector<std::string> names;
    // A failed Names leaves errno from opendir, which is what tells a missing folder from an
    // unreadable one.
    if (!Names(folder, &names)) return errno == ENOENT;
    for (const std::string& name : names)
        ::unlink((folder + "/" + name).c_str());
    return ::rmdir(folder.c_str()) == 0 || Fail();
}

// An empty folder made in place of one with that owner's group and mode.
bool MakeLike(const std::string& folder, gid_t gid, unsigned mode) {
    struct stat st;
    // Closed to others at first; the wanted mode comes last, once the group is right. A change of
    // owner or group may also clear special mode bits, so chmod has to follow it.
    if (::mkdir(folder.c_str(), 0700) != 0 || ::lstat(folder.c_str(), &st) != 0) return false;
    if ((st.st_gid == gid || ::lchown(folder.c_str(), uid_t(-1), gid) == 0) &&
        ::chmod(folder.c_str(), mode_t(mode)) == 0)
        return true;
    ::rmdir(folder.c_str());
    return false;
}

} // namespace

SyncBatch::~SyncBatch() {
    // A batch that goes out of scope is committed. To give up the changes, Revert must be called
    // before that; after either call there is nothing left to do here.
    Finish();
}

// Prepares an empty folder to be filled out of sight, in a sibling that later takes its place by
// one rename. When it returns false no staging is open for the folder, and its files are replaced
// one by one.
bool SyncBatch::Stage(const std::string& folder) {
    std::string f = folder;
    // "d/" and "d" must be the same entry, and PathFolder would take "d" for the parent of "d/". A
    // lone "/" is left as it is.
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    for (const Staged& s : staged_)
        if (s.folder == f) return s.open;
    const std::string parent = PathFolder(f);
    struct stat st, up;
    std::vector<std::string> names;
    // The staging folder replaces the folder itself: only a folder of this
    // user's own, on the file system of its parent, is replaced.
    if (parent.empty() || ::lstat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || ::stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev ||
        !Names(f, &names) || !names.empty())
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string staging = TempNameBeside(f);
        if (MakeLike(staging, st.st_gid, st.st_mode & 07777)) {
            staged_.push_back({f, std::move(staging), st.st_gid, unsigned(st.st_mode & 07777)});
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Tells where a target is to be written for now. With "/d/x" staged as "/d/.x.0000002a.tmp~",
// "/d/x/f" becomes "/d/.x.0000002a.tmp~/f". Only files directly in the folder are redirected: the
// last slash of "/d/x/s/f" lies elsewhere, so it comes back unchanged.
std::string SyncBatch::Where(const std::string& target) const {
    if (staged_.empty()) return target;
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return target;
    for (const Staged& s : staged_)
        if (s.open && s.folder.size() == slash && target.compare(0, slash, s.folder) == 0)
            return s.staging + target.substr(slash);
    return target;
}

// A second name for the existing file path, for Revert ("" when there is no
// file, or the folder takes no second names); false when it failed.
bool SyncBatch::Keep(const std::string& path, std::string* keep) {
    keep->clear();
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = TempNameBeside(path);
        if (Faulted(FileOp::Rename)) return Fail();
        // A hard link leaves the file under its own name as well, so the target never goes missing
        // before its replacement arrives.
        if (::link(path.c_str(), name.c_str()) == 0) {
            *keep = std::move(name);
            return true;
        }
        if (errno == EEXIST) continue;
        // No file to keep (the link's own name is hidden in an existing
        // folder), or a file system without hard links: the file cannot
        // be put back.
        return errno == ENOENT || errno == EPERM || errno == ENOTSUP || errno == EMLINK || Fail();
    }
    return Fail();
}

// Puts a finished file in the target's place and notes how to undo it. The old file gets its
// second name before the rename, as the rename would otherwise drop it.
bool SyncBatch::Replace(const std::string& from, const std::string& to) {
    errno = 0;
    const std::string at = Where(to);
    if (at != to) {
        // Into a staging folder: nothing there is kept, Revert removes it
        // whole.
        if (from == at) return true;
        if (Faulted(FileOp::Rename) || ::rename(from.c_str(), at.c_str()) != 0) return Fail();
        return true;
    }
    std::string keep;
    if (!Keep(to, &keep)) return false;
    if (Faulted(FileOp::Rename) || ::rename(from.c_str(), to.c_str()) != 0) {
        const int saved = errno;
        if (!keep.empty()) ::unlink(keep.c_str());
        errno = saved;
        return Fail();
    }
    // Recorded with an empty second name too, which Revert takes as an order to delete the target.
    kept_.push_back({to, std::move(keep)});
    AddFolder(folders_, PathFolder(to));
    return true;
}

bool SyncBatch::Remove(const std::string& path) {
    errno = 0;
    const std::string at = Where(path);
    if (at != path) return ::unlink(at.c_str()) == 0 || errno == ENOENT || Fail();
    // Nothing to remove counts as success.
    if (!FileExists(path)) return true;
    std::string keep;
    if (!Keep(path, &keep)) return false;
    if (::unlink(path.c_str()) != 0) {
        const int saved = errno;
        if (!keep.empty()) ::unlink(keep.c_str());
        errno = saved;
        return Fail();
    }
    // An empty second name would tell Revert to delete the target, which is gone already, so no
    // entry is made.
    if (!keep.empty()) kept_.push_back({path, std::move(keep)});
    return true;
}

// Puts the staged folders in place in the order they were staged and stops at the first failure,
// with *failed naming the folder. Folders done before it stay in place until Revert moves them
// back.
bool SyncBatch::Commit(std::string* failed) {
    for (Staged& s : staged_) {
        if (!s.open) continue;
        if (failed) *failed = s.folder;
        if (Faulted(FileOp::Rename)) return Fail();
        // The folder was empty when it was staged; the system replaces only
        // a folder that still is.
        if (::rename(s.staging.c_str(), s.folder.c_str()) == 0) {
            s.open = false;
            // Tells Revert that the files now sit under the folder's own name and have to be moved
            // back.
            s.renamed = true;
            // The folder is synced for the files in it, and its parent for the rename.
            AddFolder(folders_, s.folder);
            AddFolder(folders_, PathFolder(s.folder));
            continue;
        }
        if (errno != ENOTEMPTY && errno != EEXIST) return Fail();
        // Filled since: the staged files replace their targets one by one.
        s.open = false;
        // The entry has to be closed by now: while open, Where would send each target back into
        // the staging folder, and Replace would take the file as already in place.
        std::vector<std::string> names;
        if (!Names(s.staging, &names)) return Fail();
        for (const std::string& name : names)
            if (!Replace(s.staging + "/" + name, s.folder + "/" + name)) return false;
        if (::rmdir(s.staging.c_str()) != 0) return Fail();
        // Tells Revert that no staging folder is left to remove.
        s.staging.clear();
    }
    if (failed) failed->clear();
    return true;
}

// Undoes the replacements and removals, then the staged folders, going on after a failure so that
// as much as possible is restored.
bool SyncBatch::Revert() {
    bool ok = true;
    // Newest first: when a target was replaced twice, the first replacement comes back and then
    // the original over it. The other order would end with the first replacement.
    for (auto k = kept_.rbegin(); k != kept_.rend(); ++k) {
        const bool back = k->keep.empty() ? ::unlink(k->target.c_str()) == 0
                                          : ::rename(k->keep.c_str(), k->target.c_str()) == 0;
        if (!back) ok = Fail();
    }
    kept_.clear();
    for (auto s = staged_.rbegin(); s != staged_.rend(); ++s) {
        // A committed folder was empty: its files leave with the staging
        // folder's name and an empty folder takes the place again.
        if (s->renamed && (::rename(s->folder.c_str(), s->staging.c_str()) != 0 ||
                           !MakeLike(s->folder, s->gid, s->mode))) {
            ok = Fail();
            continue;
        }
        if (!s->staging.empty() && !RemoveStaging(s->staging)) ok = false;
    }
    staged_.clear();
    // Settle is called first so that the folders are synced even when something could not be
    // undone.
    return Settle() && ok;
}

// Ends the batch as a whole: either all staged folders are committed, or the changes are reverted
// and the error that stopped the commit is the one reported.
bool SyncBatch::Finish() {
    std::string failed;
    if (!Commit(&failed)) {
        const int saved = g_lastError;
        Revert();
        g_lastError = saved;
        return false;
    }
    staged_.clear();
    return Settle();
}

bool SyncBatch::Settle() {
    // With the second names gone, the replacements can no longer be reverted.
    for (const Kept& k : kept_)
        if (!k.keep.empty()) ::unlink(k.keep.c_str());
    kept_.clear();
    // The folders of one file system are synced one after the other on this
    // thread: a thread for each cost more time than their syncs, and with a
    // journal the first sync commits the others' renames too. Each other
    // file system's folders are synced at the same time on a thread of their
    // own (this thread takes the first system's, and any a thread could not
    // be started for).
    std::vector<int> errors(folders_.size(), 0);
    std::vector<std::pair<dev_t, std::vector<size_t>>> systems;
    for (size_t k = 0; k < folders_.size(); ++k) {
        struct stat st;
        // Folders that cannot be examined share group 0; SyncDir then reports what is wrong with
        // them.
        const dev_t dev = ::stat(folders_[k].empty() ? "." : folders_[k].c_str(), &st) == 0
                              ? st.st_dev
                              : dev_t(0);
        auto same = std::find_if(systems.begin(), systems.end(),
                                 [dev](const auto& s) { return s.first == dev; });
        // Inserting may move the vector's elements, so the iterator is taken anew from insert.
        if (same == systems.end()) same = systems.insert(systems.end(), {dev, {}});
        same->second.push_back(k);
    }
    // LastError is read on the thread that ran SyncDir, as the error belongs to that thread.
    auto sync = [&](const std::vector<size_t>& ks) {
        for (size_t k : ks)
            errors[k] = SyncDir(folders_[k]) ? 0 : LastError();
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the first group runs on this thread. The list of groups no longer
    // changes, so the references given to the threads stay valid until the joins.
    for (size_t i = 1; i < systems.size(); ++i) {
        try {
            threads.emplace_back(sync, std::cref(systems[i].second));
        } catch (...) {
            sync(systems[i].second);
        }
    }
    if (!systems.empty()) sync(systems[0].second);
    for (std::thread& t : threads)
        t.join();
    folders_.clear();
    // The first error in the order of the folders is recorded for the calling thread.
    for (int e : errors)
        if (e) {
            errno = e;
            return Fail();
        }
    return true;
}

bool ReplaceFile(const std::string& source, const std::string& target) {
    File f;
    // The source's content is synced before the rename, so the target's name does not come to
    // stand for bytes that are not on disk. If any step fails, the target is untouched.
    if (!f.Open(source, OpenMode::ReadWrite) || !f.Flush() || !f.Close()) return false;
    return RenameFile(source, target, true);
}

// ---- listing

bool WildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase) {
    // "*.*" as the whole pattern also matches names without a dot.
    if (pattern == "*" || pattern == "*.*") return true;
    auto eq = [ignoreCase](char a, char b) {
        if (!ignoreCase) return a == b;
        unsigned char x = static_cast<unsigned char>(a), y = static_cast<unsigned char>(b);
        // Only ASCII letters are folded, 'a' (97) to 'A' (65); other bytes, such as those of UTF-8
        // sequences, must be equal.
        if (x >= 'a' && x <= 'z') x = uint8_t(x - 32);
        if (y >= 'a' && y <= 'z') y = uint8_t(y - 32);
        return x == y;
    };
    // Iterative matcher with one back-tracking point per star.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || (pattern[p] != '*' && eq(pattern[p], name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // The last star takes one more character and matching resumes behind it. For "a*b" and
            // "axbxb" the star first takes "x", but the name does not end after that "b", so it
            // grows to "xbx" and the final "b" matches. Earlier stars need no second try, as their
            // shortest match leaves the most to the rest.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool ListDir(const std::string& folder, const std::string& pattern, std::vector<DirEntry>& out) {
    out.clear();
    errno = 0;
    std::vector<std::string> names;
    if (!Names(folder.empty() ? "." : folder, &names)) return Fail();
    for (std::string& name : names) {
        if (!WildcardMatch(pattern.empty() ? "*" : pattern, name)) continue;
        DirEntry de;
        struct stat st;
        // An entry that cannot be examined, such as a link to nothing, is still listed, with the
        // other fields as DirEntry starts them.
        if (::stat(PathJoin(folder, name).c_str(), &st) == 0) {
            de.isDir = S_ISDIR(st.st_mode);
            de.size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
            de.writeTime = StatWriteTime(st);
        }
        // Moved only here, as the name is still needed for the stat above.
        de.name = std::move(name);
        out.push_back(std::move(de));
    }
    // The system gives names in no fixed order; sorting by bytes makes the result repeatable.
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

// ---- paths

std::string PathJoin(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// "x/a" gives "x", "/a" gives "/" and a bare "a" gives an empty string, which the callers here
// read as the current folder or as no parent.
std::string PathFolder(const std::string& path) {
    size_t k = path.find_last_of('/');
    if (k == std::string::npos) return "";
    if (k == 0) return "/";
    return path.substr(0, k);
}

std::string PathName(const std::string& path) {
    size_t k = path.find_last_of('/');
    return k == std::string::npos ? path : path.substr(k + 1);
}

std::string PathExtension(const std::string& path) {
    std::string name = PathName(path);
    size_t k = name.find_last_of('.');
    // The dot is part of the result: "a.tar.gz" gives ".gz". A name whose only dot comes first,
    // such as ".profile", is returned whole.
    return k == std::string::npos ? "" : name.substr(k);
}

std::string PathFromStored(std::string_view stored) {
    std::string s(stored);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// ---- times

bool GetWriteTime(const std::string& path, uint64_t& fileTime) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Fail();
    fileTime = StatWriteTime(st);
    return true;
}

bool SetWriteTime(const std::string& path, uint64_t fileTime) {
    int64_t ns = FileTimeToUnixNs(fileTime);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ns / 1000000000LL);
    times[1].tv_nsec = long(ns % 1000000000LL);
    // Division rounds towards zero, so times before 1970 give a negative remainder, which the
    // system refuses. For -1 ns, 0 s and -1 ns become -1 s and 999999999 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000L;
        times[1].tv_sec -= 1;
    }
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Fail();
    return true;
}

} // namespace pbase

// The C linkage keeps the name as SharedFaults looks it up, and the default visibility exports it
// even from a library built with hidden symbols.
extern "C" __attribute__((visibility("default"))) void* zq_file_faults() {
    return &pbase::g_ownFaults;
}
