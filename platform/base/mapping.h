// Read-only memory mapping of a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/files.h"

namespace pbase {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the file read-only. An empty file maps to a null view of size 0
    // and succeeds.
    bool Open(const std::string& path);
    // Maps a file that is already open (read access is enough).
    bool Open(const File& file);
    void Close();
    bool IsOpen() const { return open_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Reads n bytes of the mapped file at offset with a plain read, leaving
    // the mapping's pages untouched: false unless all of them were read.
    bool ReadAt(int64_t offset, void* out, size_t n) const;
    // True when the file on disk no longer has the size it was mapped with.
    bool SizeChanged() const;

private:
    bool MapFd(int fd);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int fd_ = -1;
    bool open_ = false;
};

} // namespace pbase
