// Packed DIB headers and the trimming of white margins.
#include <cstring>

#include "platform/base/codec.h"
#include "platform/paint/dib.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

// Reads the header of a packed DIB, where header, colour table and pixel rows share one block, and
// cuts white margins off palette pictures in place. UnpackDibInfo accepts only 40-byte headers,
// works out the table size and fills whichever results have a non-null pointer, returning 0 on
// success and 3 on refusal. TrimDib uses those sizes to find the pixels, looks for the rows and
// bytes that are not white, moves them to the front of the pixel area, and then rewrites the
// header and resizes the block. It returns 0 for a null or unreadable picture and 1 otherwise,
// whether or not anything was trimmed.
int MORVELL_UTIL::UnpackDibInfo(const void* dib, int* tableBytes, int* headerBytes,
                                BITMAPINFOHEADER* header) {
    if (!dib) return 3;
    const uint8_t* p = static_cast<const uint8_t*>(dib);
    ppaint::DibHeader h;
    ppaint::ReadDibHeader(p, &h);
    if (h.size != 40) return 3;
    // Colours used take 4 bytes each; 16- and 32-bit pictures add their
    // three masks when compressed; 0 colours at up to 8 bits mean all.
    int64_t table = int64_t(h.coloursUsed) * 4;
    if ((h.bitCount == 16 || h.bitCount == 32) && h.compression != 0) table += 12;
    // A 4-bit picture that gives no count has 16 entries, so the table takes 4 << 4 = 64 bytes.
    if (h.coloursUsed == 0 && h.bitCount <= 8) table = int64_t(4) << h.bitCount;
    // The size is computed in 64 bits, so a huge colour count cannot wrap round before this limit
    // is tested and the int results below always fit.
    if (table > (1 << 20)) return 3;
    if (tableBytes) *tableBytes = int(table);
    if (headerBytes) *headerBytes = int(40 + table);
    if (header) {
        header->biSize = h.size;
        header->biWidth = h.width;
        header->biHeight = h.height;
        header->biPlanes = h.planes;
        header->biBitCount = h.bitCount;
        header->biCompression = h.compression;
        header->biSizeImage = h.imageSize;
        header->biXPelsPerMeter = h.xPelsPerMeter;
        header->biYPelsPerMeter = h.yPelsPerMeter;
        header->biClrUsed = h.coloursUsed;
        header->biClrImportant = h.coloursImportant;
    }
    return 0;
}

int MORVELL_UTIL::TrimDib(void** holder) {
    if (!holder || !*holder) return 0;
    uint8_t* dib = static_cast<uint8_t*>(*holder);
    int table = 0, head = 0;
    BITMAPINFOHEADER h;
    if (UnpackDibInfo(dib, &table, &head, &h) != 0) return 0;
    int bits = h.biBitCount;
    if (h.biCompression != 0 || (bits != 1 && bits != 4 && bits != 8)) return 1;
    // The block must hold the rows the header claims.
    int32_t blockSize = ShoSize(dib);
    int32_t width = h.biWidth, height = h.biHeight;
    // A top-down DIB has a negative height, so it is left as it is.
    if (width < 1 || height < 1) return 1;
    size_t rowLen = ppaint::DibRowBytes(width, bits);
    if (blockSize > 0 && uint64_t(head) + uint64_t(rowLen) * uint64_t(height) > uint64_t(blockSize))
        return 1;
    int entries = table / 4;
    int white = -1;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = dib + 40 + i * 4;
        if (e[0] == 255 && e[1] == 255 && e[2] == 255) {
            white = i;
            break;
        }
    }
    if (white < 0) return 1;
    int ppb = 8 / bits;
    // The white index is repeated over all pixels of a byte: index 15 at 4 bits gives 15 * 17 =
    // 255, two white pixels.
    uint8_t whiteByte = bits == 1   ? (white ? 0xFF : 0x00)
                        : bits == 4 ? uint8_t(white * 17)
                                    : uint8_t(white);
    // Counts the bytes that hold pixels, without the row's padding. A 1-bit row of 10 pixels has n
    // = 2, lastValid = 2 and lastMask = 0xC0.
    size_t n = (size_t(width) + ppb - 1) / ppb;
    int lastValid = int(width - int32_t(n - 1) * ppb); // pixels in the last byte
    uint8_t lastMask = uint8_t(0xFF << (8 - lastValid * bits));
    uint8_t* px = dib + head;
    auto isWhite = [&](const uint8_t* row, size_t i) {
        // The unused low bits of the last byte may hold anything, so only the bits of real pixels
        // are compared.
        if (i + 1 == n && lastValid < ppb) return (row[i] & lastMask) == (whiteByte & lastMask);
        return row[i] == whiteByte;
    };
    int firstRow = -1, lastRow = -1;
    size_t firstByte = n, lastByte = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = px + size_t(y) * rowLen;
        for (size_t i = 0; i < n; ++i) {
            if (isWhite(row, i)) continue;
            if (firstRow < 0) firstRow = y;
            lastRow = y;
            // Side margins are found in whole bytes, so up to 7 white columns at 1 bit can remain
            // beside the picture.
            if (i < firstByte) firstByte = i;
            if (i > lastByte) lastByte = i;
        }
    }
    if (firstRow < 0) {
        // Nothing but white: the first byte of the first stored row.
        firstRow = lastRow = 0;
        firstByte = lastByte = 0;
    }
    size_t keep = lastByte - firstByte + 1;
    int32_t rows = lastRow - firstRow + 1;
    if (keep == n && rows == height) return 1;
    // DIB rows are padded to a multiple of 4 bytes: 5 kept bytes take 8.
    size_t newRowLen = (keep + 3) & ~size_t(3);
    // Going upwards is what makes the move in place work: new rows are no longer than old ones, so
    // a write never reaches a row still to be read. Source and target can overlap within a row,
    // hence memmove.
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* dst = px + size_t(y) * newRowLen;
        std::memmove(dst, px + size_t(firstRow + y) * rowLen + firstByte, keep);
        std::memset(dst + keep, 0, newRowLen - keep);
    }
    int32_t newWidth = int32_t(keep) * ppb;
    // When the last byte is kept, its unused pixels do not count: 2 bytes at 1 bit give 16, less
    // 6, for a width of 10.
    if (lastByte + 1 == n && lastValid < ppb) newWidth -= ppb - lastValid;
    int32_t imageSize = int32_t(newRowLen) * rows;
    ppaint::DibHeader trimmed;
    ppaint::ReadDibHeader(dib, &trimmed);
    trimmed.width = newWidth;
    trimmed.height = rows;
    trimmed.imageSize = uint32_t(imageSize);
    ppaint::WriteDibHeader(dib, trimmed);
    // The resize comes last and goes through the holder; dib must not be used after it, as the
    // block may have moved.
    ShoReSize(holder, head + imageSize);
    return 1;
}
