#include "platform/base/files.h"

#include "platform/base/random.h"
#include "platform/base/timeutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace pbase {

namespace {
thread_local int g_lastError = 0;

bool Fail() {
    g_lastError = errno ? errno : EIO;
    return false;
}

uint64_t StatWriteTime(const struct stat& st) {
    return UnixNsToFileTime(int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

// Syncs the folder so that a rename in it is durable; false when the sync
// failed.
bool SyncDir(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail();
    const bool ok = ::fsync(fd) == 0 || Fail();
    ::close(fd);
    return ok;
}

// Syncs the folder that holds path, after a rename that succeeded (its
// failure is not the caller's).
void SyncFolder(const std::string& path) {
    const int saved = g_lastError;
    SyncDir(PathFolder(path));
    g_lastError = saved;
}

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

// ---- File

File::~File() {
    Close();
}

File::File(File&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const std::string& path, OpenMode mode) {
    return OpenWith(path, mode, 0666);
}

bool File::OpenPrivate(const std::string& path, OpenMode mode) {
    return OpenWith(path, mode, 0600);
}

bool File::OpenWith(const std::string& path, OpenMode mode, unsigned perms) {
    Close();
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
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case OpenMode::OpenAlways:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    errno = 0;
    int fd = ::open(path.c_str(), flags, mode_t(perms));
    if (fd < 0) return Fail();
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return Fail();
    }
    fd_ = fd;
    return true;
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int64_t File::Read(void* buf, size_t n) {
    if (fd_ < 0) {
        errno = EBADF;
        Fail();
        return -1;
    }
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
        g_lastError = 0;
        return false;
    }
    return true;
}

bool File::Write(const void* buf, size_t n) {
    if (fd_ < 0) {
        errno = EBADF;
        return Fail();
    }
    size_t done = 0;
    auto* p = static_cast<const uint8_t*>(buf);
    while (done < n) {
        ssize_t k = ::write(fd_, p + done, n - done);
        if (k < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        if (k == 0) {
            errno = ENOSPC;
            return Fail();
        }
        done += size_t(k);
    }
    return true;
}

int64_t File::Seek(int64_t offset, SeekFrom from) {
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

int64_t File::Tell() const {
    off_t r = ::lseek(fd_, 0, SEEK_CUR);
    return r < 0 ? -1 : int64_t(r);
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool File::Truncate(int64_t size) {
    if (::ftruncate(fd_, off_t(size)) != 0) return Fail();
    return true;
}

bool File::Flush() {
    if (fd_ < 0) {
        errno = EBADF;
        return Fail();
    }
    if (::fsync(fd_) != 0) return Fail();
    return true;
}

// ---- queries and operations on paths

bool FileExists(const std::string& path) {
    struct stat st;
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
    if (DirExists(path)) {
        errno = EISDIR;
        return Fail();
    }
    if (::unlink(path.c_str()) != 0) return Fail();
    return true;
}

bool RenameFile(const std::string& from, const std::string& to, bool replace) {
    errno = 0;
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

bool CopyFile(const std::string& from, const std::string& to, bool overwrite, SyncBatch* batch) {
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
    if (!out.Begin(to, batch)) return false;
    std::vector<uint8_t> buf(1 << 16);
    for (;;) {
        int64_t k = in.Read(buf.data(), buf.size());
        if (k < 0) return false;
        if (k == 0) break;
        if (!out.Write(buf.data(), size_t(k))) return false;
    }
    ::fchmod(out.Stream().Fd(), st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Stream().Fd(), times);
    return out.Commit();
}

bool CreateDir(const std::string& path, bool parents) {
    errno = 0;
    if (path.empty()) {
        errno = ENOENT;
        return Fail();
    }
    if (DirExists(path)) return true;
    if (parents) {
        std::string parent = PathFolder(path);
        if (!parent.empty() && parent != path && !DirExists(parent) && !CreateDir(parent, true))
            return false;
    }
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && DirExists(path))) return Fail();
    return true;
}

bool RemoveDir(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return Fail();
    return true;
}

uint32_t GetAttributes(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0xFFFFFFFFu;
    uint32_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
    if (::access(path.c_str(), W_OK) != 0 || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        a |= kAttrReadOnly;
    std::string name = PathName(path);
    if (!name.empty() && name[0] == '.') a |= kAttrHidden;
    return a ? a : uint32_t(kAttrNormal);
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Fail();
    mode_t m = st.st_mode & 07777;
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

bool WriteFileAtomic(const std::string& path, const void* data, size_t n, SyncBatch* batch) {
    AtomicFile f;
    if (!f.Begin(path, batch)) return false;
    if (!f.Write(data, n)) return false;
    return f.Commit();
}

// ---- AtomicFile

AtomicFile::~AtomicFile() {
    Abort();
}

bool AtomicFile::Begin(const std::string& target) {
    return Begin(target, nullptr);
}

bool AtomicFile::Begin(const std::string& target, SyncBatch* batch) {
    Abort();
    target_ = target;
    batch_ = batch;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = TempNameBeside(target);
        if (file_.Open(temp, OpenMode::CreateNew)) {
            temp_ = temp;
            // Keep the mode of an existing target.
            struct stat st;
            if (::stat(target.c_str(), &st) == 0) ::fchmod(file_.Fd(), st.st_mode & 07777);
            return true;
        }
        if (LastError() != EEXIST) return false;
    }
    return false;
}

bool AtomicFile::WritePending() {
    if (!failed_ && !pending_.empty() && !file_.Write(pending_.data(), pending_.size()))
        failed_ = true;
    pending_.clear();
    return !failed_;
}

File& AtomicFile::Stream() {
    WritePending();
    return file_;
}

bool AtomicFile::Write(const void* buf, size_t n) {
    if (block_ == 0) return file_.Write(buf, n);
    if (failed_ || !file_.IsOpen()) return false;
    if (pending_.size() + n > block_) {
        if (!WritePending()) return false;
        if (n >= block_) {
            failed_ = !file_.Write(buf, n);
            return !failed_;
        }
    }
    if (pending_.capacity() < block_) pending_.reserve(block_);
    const char* p = static_cast<const char*>(buf);
    pending_.insert(pending_.end(), p, p + n);
    return true;
}

bool AtomicFile::Commit() {
    if (!file_.IsOpen()) {
        errno = EBADF;
        return Fail();
    }
    if (!WritePending() || (!batch_ && !file_.Flush())) {
        Abort();
        return false;
    }
    file_.Close();
    const bool ok = batch_ ? batch_->Replace(temp_, target_)
                           : ::rename(temp_.c_str(), target_.c_str()) == 0 || Fail();
    if (!ok) {
        int saved = g_lastError;
        ::unlink(temp_.c_str());
        g_lastError = saved;
    }
    temp_.clear();
    if (ok && !batch_) SyncFolder(target_);
    return ok;
}

void AtomicFile::Abort() {
    pending_.clear();
    failed_ = false;
    file_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

// ---- SyncBatch

SyncBatch::~SyncBatch() {
    Finish();
}

bool SyncBatch::Replace(const std::string& from, const std::string& to) {
    errno = 0;
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail();
    std::string folder = PathFolder(to);
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
        folders_.push_back(std::move(folder));
    return true;
}

bool SyncBatch::Finish() {
    bool ok = true;
    for (const std::string& folder : folders_)
        if (!SyncDir(folder)) ok = false;
    folders_.clear();
    return ok;
}

bool ReplaceFile(const std::string& source, const std::string& target) {
    File f;
    if (!f.Open(source, OpenMode::ReadWrite) || !f.Flush()) return false;
    f.Close();
    return RenameFile(source, target, true);
}

// ---- listing

bool WildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase) {
    if (pattern == "*" || pattern == "*.*") return true;
    auto eq = [ignoreCase](char a, char b) {
        if (!ignoreCase) return a == b;
        unsigned char x = static_cast<unsigned char>(a), y = static_cast<unsigned char>(b);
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
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool ListDir(const std::string& folder, const std::string& pattern, std::vector<DirEntry>& out) {
    out.clear();
    errno = 0;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return Fail();
    while (struct dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!WildcardMatch(pattern.empty() ? "*" : pattern, name)) continue;
        DirEntry de;
        de.name = name;
        struct stat st;
        if (::stat(PathJoin(folder, name).c_str(), &st) == 0) {
            de.isDir = S_ISDIR(st.st_mode);
            de.size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
            de.writeTime = StatWriteTime(st);
        }
        out.push_back(std::move(de));
    }
    ::closedir(d);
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
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ns / 1000000000LL);
    times[1].tv_nsec = long(ns % 1000000000LL);
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000L;
        times[1].tv_sec -= 1;
    }
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Fail();
    return true;
}

} // namespace pbase
