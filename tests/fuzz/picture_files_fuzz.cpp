// Feeds arbitrary bytes to the picture file readers (BMP, GIF, PCX, Targa,
// JPEG and TIFF): the first byte chooses the reader (or the sniffing the
// file dialogs' open does), the rest is the file. Every input must end in a
// result code, never a crash, an out-of-bounds access or a runaway
// allocation.
#include <cstdint>
#include <vector>

#include "platform/paint/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ppaint::PictureKind;
    if (size < 1) return 0;
    static const PictureKind kinds[] = {PictureKind::Unknown, PictureKind::Bmp,   PictureKind::Gif,
                                        PictureKind::Pcx,     PictureKind::Targa, PictureKind::Jpeg,
                                        PictureKind::Tiff};
    PictureKind kind = kinds[data[0] % 7];
    // A copy of exactly the file's size, so that a read past it shows.
    const std::vector<uint8_t> file(data + 1, data + size);
    if (kind == PictureKind::Unknown)
        kind = ppaint::SniffPicture(file.data(), file.size(), "a.tga");
    std::vector<uint8_t> dib;
    ppaint::PictureInfo info;
    if (ppaint::ReadPicture(file.data(), file.size(), kind, &dib, &info) == ppaint::kPictureOk) {
        // A picture read is a packed DIB of at least its header.
        if (dib.size() < 40) __builtin_trap();
    }
    return 0;
}
