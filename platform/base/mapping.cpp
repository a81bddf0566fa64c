/*
 * Gives a read-only view of a regular file and keeps a descriptor of its own, so that plain reads
 * and size checks still work after the caller closes the file. Both forms of Open drop the
 * previous mapping first, then hand a fresh descriptor to MapFd, which takes it over only on
 * success; on failure they close it themselves. Close returns the object to its empty state, so it
 * may be called repeatedly.
 */
#include "platform/base/mapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pbase {

MappedFile::~MappedFile() {
    Close();
}

MappedFile::MappedFile(MappedFile&& o) noexcept
    : data_(o.data_), size_(o.size_), fd_(o.fd_), open_(o.open_) {
    o.data_ = nullptr;
    o.size_ = 0;
    o.fd_ = -1;
    o.open_ = false;
}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
    // Without this test a self-move would close the mapping it is meant to keep.
    if (this != &o) {
        Close();
        data_ = o.data_;
        size_ = o.size_;
        fd_ = o.fd_;
        open_ = o.open_;
        o.data_ = nullptr;
        o.size_ = 0;
        o.fd_ = -1;
        o.open_ = false;
    }
    return *this;
}

bool MappedFile::Open(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (!MapFd(fd)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool MappedFile::Open(const File& file) {
    Close();
    if (!file.IsOpen()) return false;
    int fd = ::fcntl(file.Fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return false;
    if (!MapFd(fd)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Maps the whole of fd, which the mapping then owns.
bool MappedFile::MapFd(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // mmap refuses a length of 0, so an empty file keeps data_ null.
    if (st.st_size > 0) {
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) return false;
        data_ = static_cast<const uint8_t*>(p);
    }
    size_ = size_t(st.st_size);
    fd_ = fd;
    open_ = true;
    return true;
}

bool MappedFile::ReadAt(int64_t offset, void* out, size_t n) const {
    // Subtracting after offset is known to be in range cannot wrap as offset + n could: size 10,
    // offset 8 and n 3 fail because 3 > 2.
    if (fd_ < 0 || offset < 0 || offset > int64_t(size_) || n > size_ - size_t(offset)) return false;
    auto* b = static_cast<uint8_t*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, b, n, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        b += got;
        offset += got;
        n -= size_t(got);
    }
    return true;
}

void MappedFile::Close() {
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
    open_ = false;
}

bool MappedFile::SizeChanged() const {
    if (!open_) return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0) return true;
    return size_t(st.st_size) != size_;
}

} // namespace pbase
