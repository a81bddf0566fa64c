// Picture files read into packed DIBs (dib.h): Windows bitmaps, GIF, PCX,
// Targa, JPEG (libjpeg) and TIFF (libtiff). Every size, offset and count
// read from a file is checked against the bytes that are there; a damaged
// or hostile file gives a failure result, never an overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ppaint {

enum class PictureKind { Unknown, Bmp, Gif, Pcx, Targa, Jpeg, Tiff };

// Results of the readers.
enum : int {
    kPictureOk = 0,
    kPictureNoFile = 1,    // the file cannot be opened or read
    kPictureBadFormat = 3, // refused or damaged
    kPictureTooLarge = 4,  // larger than the readers accept
};

// The largest picture file read.
constexpr int64_t kMaxPictureFileBytes = int64_t(1) << 30;

// The largest picture accepted: each side up to 32767 pixels and at most
// 64 million pixels in all.
constexpr int32_t kMaxPictureSide = 32767;
constexpr int64_t kMaxPicturePixels = 64LL * 1024 * 1024;
inline bool PictureSizeAccepted(int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           w * h <= kMaxPicturePixels;
}

// The kind from the first bytes (Targa, which has no signature, from the
// name's extension .tga).
PictureKind SniffPicture(const uint8_t* data, size_t size, const std::string& name = {});

// What a reader reports beside the picture: the compression code of a TIFF
// file (its tag 259; 1 when the file gives none), 0 for the other kinds.
struct PictureInfo {
    int tiffCompression = 0;
};

// Decodes a picture held in memory. Bilevel pictures give 1-bit DIBs with
// the two colours the file gives them, colour-mapped and grey ones 4- or
// 8-bit DIBs with their palette, the rest 24-bit DIBs.
int ReadPicture(const uint8_t* data, size_t size, PictureKind kind, std::vector<uint8_t>* dib,
                PictureInfo* info = nullptr);
// The bytes of a picture file: only a regular file is opened (never a device
// or a pipe), and only up to the readers' size limit (kPictureTooLarge).
int ReadPictureBytes(const std::string& path, std::vector<uint8_t>* bytes);
int ReadPictureFile(const std::string& path, std::vector<uint8_t>* dib);

} // namespace ppaint
