// Picture readers into trimmed packed DIBs: Windows bitmap files, PCX files
// of one bit per pixel and bilevel TIFF files (decoded through the drawing
// layer's libtiff reader). Every size, offset and count read from a file is
// checked against the file before it is used.
#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/paint/dib.h"
#include "platform/paint/pictures.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

namespace {

// Builds a packed DIB in a block from the utility object and answers with a result code.
// FileReadDib does this in one call, while mvPCX and mvTIFF need Start first: it checks the header
// and stores the geometry that FileRead relies on. Their FileRead then allocates through
// NewBilevel, fills the rows and ends in Finish, which trims the picture or frees the block. The
// caller's holder must be empty beforehand. Misuse is reported to the utility object and also
// returns 0, the code for success, so a caller has to look for a pending error too.
constexpr uint16_t kSrcReadDib = 0x1910;
constexpr uint16_t kSrcPcxStart = 0x1911;
constexpr uint16_t kSrcPcxRead = 0x1912;
constexpr uint16_t kSrcTiffStart = 0x1913;
constexpr uint16_t kSrcTiffRead = 0x1914;
constexpr uint16_t kSrcTiffValue = 0x1915;

// File result codes.
constexpr int kOk = 0, kRefused = 1, kBadData = 3, kShort = 5;

// Keeps the sizes of BMP and TIFF files well inside 32 bits, so later casts to int32_t lose
// nothing.
constexpr int64_t kMaxPictureFile = 256LL * 1024 * 1024;

pbase::File* AsFile(void* f) {
    return static_cast<pbase::File*>(f);
}

// Reads n bytes, adding them to the running checksum when one is given.
int ReadSum(pbase::File* f, void* buf, size_t n, long* checksum) {
    // A failed read and a short one give different codes, and in both cases the checksum stays as
    // it was.
    int64_t got = f->Read(buf, n);
    if (got < 0) return kRefused;
    if (size_t(got) < n) return kShort;
    if (checksum) {
        const uint8_t* p = static_cast<const uint8_t*>(buf);
        // The sum goes on from the caller's value, so successive calls build one total; from 10,
        // the bytes 1 and 2 give 13. It wraps at 32 bits whatever the width of long.
        uint32_t sum = uint32_t(*checksum);
        for (size_t i = 0; i < n; ++i)
            sum += p[i];
        *checksum = long(int32_t(sum));
    }
    return kOk;
}

// The layout of the pictures the PCX and TIFF readers make: a 1-bit header
// and a two-entry table, 0 white and 1 black.
uint8_t* NewBilevel(MORVELL_UTIL* u, void** dib, int32_t w, int32_t h, int32_t ppmX, int32_t ppmY,
                    size_t* rowLen) {
    *rowLen = ppaint::DibRowBytes(w, 1);
    // 48 is the 40-byte header plus two table entries of 4 bytes. The total is formed in 64 bits
    // so that it can be tested before it is narrowed. Null means a refused size or a failed
    // allocation, and the callers tell them apart with vc::Pending.
    uint64_t total = 48 + uint64_t(*rowLen) * uint64_t(h);
    if (w < 1 || h < 1 || total > uint64_t(INT32_MAX)) return nullptr;
    uint8_t* p = static_cast<uint8_t*>(u->ShoAlloc(dib, int32_t(total)));
    if (!p) return nullptr;
    // Zeroing makes every pixel white and also supplies the black table entry, so just entry 0 has
    // to be written below.
    std::memset(p, 0, size_t(total));
    ppaint::DibHeader hd;
    hd.width = w;
    hd.height = h;
    hd.bitCount = 1;
    hd.imageSize = uint32_t(*rowLen * size_t(h));
    hd.xPelsPerMeter = ppmX;
    hd.yPelsPerMeter = ppmY;
    ppaint::WriteDibHeader(p, hd);
    p[40] = p[41] = p[42] = 255; // entry 0 white, entry 1 black
    return p + 48;
}

// Trims; a picture that disappears or a failure frees the block.
int Finish(MORVELL_UTIL* u, void** dib, int result) {
    // Trimming comes last because it needs the finished pixels. It works through the holder, so
    // pointers into the block must not be used after it.
    if (result == kOk && !u->TrimDib(dib)) result = kBadData;
    if (result != kOk) u->ShoFree(dib);
    return result;
}

} // namespace

int MORVELL_UTIL::FileReadDib(void* file, void** dib, long* checksum) {
    if (!vc::Enter(this, kSrcReadDib)) return 0;
    // A holder that already has a block is refused, so an existing picture is not overwritten.
    if (!file || !dib || *dib) {
        _ErrStat_report(kSrcReadDib, MVERR_RANGE);
        return 0;
    }
    pbase::File* f = AsFile(file);
    int64_t size = f->Size();
    if (size < 0 || f->Seek(0) != 0) return kRefused;
    uint8_t head[ppaint::kBmpFileHeaderSize];
    int r = ReadSum(f, head, sizeof head, checksum);
    if (r) return r;
    ppaint::BmpFileHeader bmp;
    ppaint::ReadBmpFileHeader(head, &bmp);
    // After the 14-byte file header at least 44 bytes must follow: a file of 58 bytes passes this
    // test and one of 57 does not.
    if (bmp.type != ppaint::kBmpFileType || size - 14 <= 43) return kBadData;
    if (size > kMaxPictureFile) return kBadData;
    int32_t n = int32_t(size - 14);
    uint8_t* p = static_cast<uint8_t*>(ShoAlloc(dib, n));
    if (!p) return 0;
    // Reads in pieces of up to 32000 bytes, so 70000 bytes take 32000, 32000 and 6000. The
    // checksum covers the file header too, as it was read with the same counter.
    for (int32_t done = 0; done < n && r == kOk;) {
        int32_t piece = n - done < 32000 ? n - done : 32000;
        r = ReadSum(f, p + done, size_t(piece), checksum);
        done += piece;
    }
    int table = 0, headBytes = 0;
    if (r == kOk) r = UnpackDibInfo(p, &table, &headBytes, nullptr);
    // The pixels must follow the table directly. With a 40-byte header and two table entries the
    // offset has to be 14 + 48 = 62, and a file with a gap is refused.
    if (r == kOk && bmp.pixelOffset != uint32_t(14 + headBytes)) r = kBadData;
    // The rows the header claims must be in the file.
    if (r == kOk && ppaint::CheckDib(p, size_t(n), nullptr) != 0) r = kBadData;
    return Finish(this, dib, r);
}

// ---- PCX ----

int mvPCX::Start(MORVELL_UTIL* util, void* f) {
    MORVELL_UTIL* u = util ? util : vc::Util();
    // Also clears the run and buffer state of an earlier file, which GetByte would otherwise go on
    // using.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    utilHolder.Initialize(u);
    if (!vc::Enter(u, kSrcPcxStart)) return 0;
    if (!f) {
        u->_ErrStat_report(kSrcPcxStart, MVERR_RANGE);
        return 0;
    }
    // The 128-byte header: 2 encoding (1 run-length), 3 bits per pixel per
    // plane, 4 u16 xmin, ymin, xmax, ymax, 65 planes, 66 u16 bytes per line.
    uint8_t h[128];
    pbase::File* file = AsFile(f);
    if (file->Seek(0) != 0) return kRefused;
    int r = ReadSum(file, h, 128, nullptr);
    if (r) return r;
    int bpl = pbase::LoadU16(h + 66);
    // At most 400 bytes per line means at most 3200 pixels across.
    if (h[2] != 1 || h[3] != 1 || (h[65] != 1 && h[65] != 4) || bpl < 1 || bpl > 400)
        return kBadData;
    int ymin = pbase::LoadU16(h + 6), ymax = pbase::LoadU16(h + 10);
    if (ymax < ymin) return kBadData;
    // Set once the header has passed, so FileRead refuses an object whose Start failed. The file
    // now stands at byte 128, where GetByte goes on reading without a seek, so nothing may move it
    // in between.
    this->file = f;
    planes = h[65];
    bytesPerLine = bpl;
    xmin = pbase::LoadU16(h + 4);
    // One past the last column, as an exclusive limit: columns 0 to 639 store 640.
    xmaxPlus1 = pbase::LoadU16(h + 8) + 1;
    height = ymax - ymin + 1;
    return kOk;
}

// Returns a byte from 0 to 255, -1 at the end of the file or -2 when a read fails. Run and buffer
// live in the object, so a run may cross from one line or plane into the next.
int mvPCX::GetByte() {
    if (repeat > 0) {
        --repeat;
        return runByte;
    }
    auto next = [&]() -> int {
        if (bufPos >= bufCount) {
            int64_t got = AsFile(file)->Read(buffer, sizeof buffer);
            if (got < 0) return -2;
            if (got == 0) return -1;
            bufCount = int32_t(got);
            bufPos = 0;
        }
        return buffer[bufPos++];
    };
    for (;;) {
        int b = next();
        if (b < 0) return b;
        // A byte with both top bits set is a count for the byte after it; others stand for
        // themselves. The pair C5 0F gives 0F five times, one returned now and four left in
        // repeat. A plain value of C0 or above therefore has to be written as a run of one.
        if ((b & 0xC0) != 0xC0) return b;
        int v = next();
        if (v < 0) return v;
        // The value byte has already been read at this point, so an empty run drops both bytes.
        if ((b & 0x3F) == 0) continue; // a run of none
        runByte = uint8_t(v);
        repeat = (b & 0x3F) - 1;
        return v;
    }
}

int mvPCX::FileRead(void** dib) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcPcxRead)) return 0;
    if (!dib) {
        u->_ErrStat_report(kSrcPcxRead, MVERR_NULL_ARG);
        return 0;
    }
    if (!file || *dib) {
        u->_ErrStat_report(kSrcPcxRead, MVERR_RANGE);
        return 0;
    }
    size_t rowLen = 0;
    // The picture is as wide as the stored line, not the window. Columns outside the window are
    // made white and left to the trimming in Finish.
    uint8_t* px = NewBilevel(u, dib, bytesPerLine * 8, height, 0, 0, &rowLen);
    if (!px) return vc::Pending(u) ? 0 : kBadData;
    int result = kOk;
    bool ended = false;
    for (int k = 1; k <= height && result == kOk; ++k) {
        // DIB rows run from the bottom up, so the first line of the file goes into the last row of
        // the block.
        uint8_t* row = px + size_t(height - k) * rowLen;
        for (int p = 0; p < planes; ++p) {
            for (int i = 0; i < bytesPerLine; ++i) {
                // Once the data has ended, no further read is tried. This is not an error, and the
                // remaining lines are still filled.
                int b = ended ? -1 : GetByte();
                if (b == -2) {
                    result = kRefused;
                    break;
                }
                if (b == -1) ended = true;
                // The last plane alone supplies the pixels, but the bytes of the earlier ones must
                // be read to reach it.
                if (p != planes - 1) continue;
                // A 0 bit is black; past the end the window stays black.
                uint8_t v = b < 0 ? 0xFF : uint8_t(~b);
                for (int bit = 0; bit < 8; ++bit) {
                    int x = i * 8 + bit;
                    // The leftmost pixel is the top bit. With xmin 3, the first three bits of byte
                    // 0 are cleared, turning FF into 1F.
                    if (x < xmin || x >= xmaxPlus1) v &= uint8_t(~(0x80 >> bit));
                }
                row[i] = v;
            }
            // The break above leaves just the loop over bytes; this one stops the remaining
            // planes.
            if (result != kOk) break;
        }
    }
    return Finish(u, dib, result);
}

// ---- TIFF ----

namespace {

// Reads numbers in the file's own byte order: the bytes 01 00 are 1 when le is set and 256 when it
// is not.
struct TiffReader {
    pbase::File* f;
    bool le;
    uint16_t U16(const uint8_t* p) const {
        return le ? pbase::LoadU16(p) : uint16_t((p[0] << 8) | p[1]);
    }
    uint32_t U32(const uint8_t* p) const {
        return le ? pbase::LoadU32(p)
                  : (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    int ReadAt(int64_t pos, void* buf, size_t n) const {
        // Offsets come from the file, so one beyond its end is possible; it comes back as a code
        // from the seek or from the read.
        if (pos < 0 || f->Seek(pos) != pos) return kRefused;
        return ReadSum(f, buf, n, nullptr);
    }
};

} // namespace

// Type 3 is a 16-bit number, 4 a 32-bit one and 5 a fraction. *result is written on failure alone,
// so the caller must set it to 0 beforehand.
double mvTIFF::GetTIFFValue(int type, unsigned char* bytes, int* result) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcTiffValue)) return 0;
    if (!bytes || !result) {
        u->_ErrStat_report(kSrcTiffValue, MVERR_NULL_ARG);
        return 0;
    }
    TiffReader t{AsFile(file), littleEndian != 0};
    switch (type) {
    case 3:
        return t.U16(bytes);
    case 4:
        return t.U32(bytes);
    case 5: {
        uint8_t r[8];
        // A fraction does not fit in the entry, which holds the offset of its two 32-bit halves.
        // 300 over 1 gives 300, and a denominator of 0 gives 0. This read moves the file position.
        int rc = file ? t.ReadAt(t.U32(bytes), r, 8) : kRefused;
        if (rc) {
            *result = rc;
            return 0;
        }
        uint32_t den = t.U32(r + 4);
        return den ? double(t.U32(r)) / den : 0;
    }
    default:
        *result = kBadData;
        return 0;
    }
}

int mvTIFF::Start(MORVELL_UTIL* util, void* f) {
    MORVELL_UTIL* u = util ? util : vc::Util();
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    // Values for tags the file leaves out: no compression and resolution per inch. The large
    // rowsPerStrip is cut to the height later, so an image of up to 61439 rows without that tag
    // counts as one strip.
    compression = 1;
    rowsPerStrip = 0xEFFF;
    resolutionUnit = 2;
    utilHolder.Initialize(u);
    if (!vc::Enter(u, kSrcTiffStart)) return 0;
    if (!f) {
        u->_ErrStat_report(kSrcTiffStart, MVERR_RANGE);
        return 0;
    }
    file = f;
    // The checks sit in a lambda so that each can return its code directly and still pass through
    // the error clean-up after it.
    int result = [&]() -> int {
        uint8_t h[8];
        TiffReader t{AsFile(f), true};
        int rc = t.ReadAt(0, h, 8);
        if (rc) return rc;
        if (h[0] == 'I' && h[1] == 'I')
            littleEndian = 1;
        else if (h[0] == 'M' && h[1] == 'M')
            littleEndian = 0;
        else
            return kBadData;
        t.le = littleEndian != 0;
        if (t.U16(h + 2) != 42) return kBadData;
        uint32_t ifd = t.U32(h + 4);
        uint8_t c[2];
        if ((rc = t.ReadAt(ifd, c, 2))) return rc;
        int count = t.U16(c);
        // The count has 16 bits, so the directory takes at most 65535 * 12 bytes.
        std::vector<uint8_t> entries(size_t(count) * 12);
        if (count && (rc = t.ReadAt(int64_t(ifd) + 2, entries.data(), entries.size()))) return rc;
        // -1 marks a tag not seen, which the test after the loop refuses together with a count of
        // 0.
        int32_t offsetsCount = -1, countsCount = -1;
        for (int i = 0; i < count; ++i) {
            uint8_t* e = entries.data() + size_t(i) * 12;
            int tag = t.U16(e), type = t.U16(e + 2);
            uint32_t n = t.U32(e + 4);
            uint8_t* v = e + 8;
            int vr = 0;
            auto value = [&]() {
                return type == 3 ? double(t.U16(v)) : GetTIFFValue(type, v, &vr);
            };
            // Values of type 3 with a count up to 2, or type 4 with a count of
            // 1, stand in the entry; larger arrays are at the offset there.
            auto arrayPos = [&]() -> int32_t {
                // An array held in the entry is located by the file position of the entry's value
                // field: with the directory at 8, entry 2 gives 8 + 2 + 24 + 8 = 42. ReadAt can
                // then treat both cases alike.
                bool inEntry = (type == 3 && n <= 2) || (type == 4 && n == 1);
                return inEntry ? int32_t(ifd + 2 + uint32_t(i) * 12 + 8) : int32_t(t.U32(v));
            };
            switch (tag) {
            case 256:
                width = int32_t(value());
                break;
            case 257:
                height = int32_t(value());
                break;
            case 258:
            case 277:
                // Bits per sample and samples per pixel must both be 1, which leaves bilevel
                // images.
                if (value() != 1) return kBadData;
                break;
            case 259: {
                int cm = int(value());
                // 1 is uncompressed, 2 is CCITT run-length coding and 32773 is PackBits. The last
                // does not fit int16_t as a positive number, but the field is later tested against
                // 1 alone.
                if (cm != 1 && cm != 2 && cm != 32773) return kBadData;
                compression = int16_t(cm);
                break;
            }
            case 262:
                photometric = int32_t(value());
                if (photometric != 0 && photometric != 1) return kBadData;
                break;
            case 273:
                stripOffsetsPos = arrayPos();
                stripOffsetsType = type;
                offsetsCount = int32_t(n);
                break;
            case 279:
                stripCountsPos = arrayPos();
                stripCountsType = type;
                countsCount = int32_t(n);
                break;
            case 278:
                rowsPerStrip = int32_t(value());
                break;
            case 282:
                xResolution = int32_t(value());
                break;
            case 283:
                yResolution = int32_t(value());
                break;
            case 296:
                resolutionUnit = int32_t(value());
                break;
            default:
                break;
            }
            // A value that could not be read came back as 0, so the failure is picked up here,
            // before the next entry.
            if (vr) return vr;
        }
        if (offsetsCount < 1 || offsetsCount != countsCount) return kBadData;
        if ((stripOffsetsType != 3 && stripOffsetsType != 4) ||
            (stripCountsType != 3 && stripCountsType != 4))
            return kBadData;
        if (width < 1 || height < 1 || !ppaint::PictureSizeAccepted(width, height)) return kBadData;
        if (compression != 1) {
            // The largest strip of a compressed image, read whole.
            size_t each = stripCountsType == 3 ? 2 : 4;
            std::vector<uint8_t> counts(size_t(countsCount) * each);
            if ((rc = t.ReadAt(stripCountsPos, counts.data(), counts.size()))) return rc;
            uint32_t largest = 0;
            for (int32_t i = 0; i < countsCount; ++i) {
                uint32_t n =
                    each == 2 ? t.U16(&counts[size_t(i) * 2]) : t.U32(&counts[size_t(i) * 4]);
                if (n == 0) return kBadData;
                if (n > largest) largest = n;
            }
            // largestStrip has 16 bits, so a larger strip is refused rather than cut short.
            if (largest > 65535) return kBadData;
            largestStrip = uint16_t(largest);
        }
        if (rowsPerStrip < 1) return kBadData;
        // Cutting to the height also keeps the sum in the next step small.
        if (rowsPerStrip > height) rowsPerStrip = height;
        // Rounds up so that a partly filled last strip counts: 100 rows at 8 per strip make 13.
        // The offsets array must have exactly that many entries.
        strips = (height + rowsPerStrip - 1) / rowsPerStrip;
        if (strips != offsetsCount) return kBadData;
        return kOk;
    }();
    // A file of the wrong form is told by the result code alone, so a reported error with a code
    // below 0x8000 is cleared. The test of m_nErrTop makes sure there is an entry to look at.
    if (result == kBadData && u->m_nErrTop >= 0 && u->ErrStat_GetErr(0) < 0x8000)
        u->ErrStat_Clear(0);
    return result;
}

int mvTIFF::FileRead(void** dib) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcTiffRead)) return 0;
    if (!dib) {
        u->_ErrStat_report(kSrcTiffRead, MVERR_NULL_HOLDER);
        return 0;
    }
    if (!file || *dib) {
        u->_ErrStat_report(kSrcTiffRead, MVERR_RANGE);
        return 0;
    }
    // The strips are decoded by libtiff from the whole file.
    pbase::File* f = AsFile(file);
    int64_t size = f->Size();
    if (size <= 0 || size > kMaxPictureFile || f->Seek(0) != 0) return kRefused;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    int r = ReadSum(f, bytes.data(), bytes.size(), nullptr);
    if (r) return r;
    std::vector<uint8_t> decoded;
    if (ppaint::ReadPicture(bytes.data(), bytes.size(), ppaint::PictureKind::Tiff, &decoded) != 0)
        return kBadData;
    // The decoded size must equal the one Start stored, because the new block is sized and the
    // rows are copied by width and height.
    ppaint::DibView v;
    if (ppaint::CheckDib(decoded.data(), decoded.size(), &v) != 0 || v.header.bitCount != 1 ||
        v.header.width != width || v.header.height != height)
        return kBadData;
    int32_t ppmX = 0, ppmY = 0;
    if (xResolution > 0 && yResolution > 0) {
        // Unit 3 is the centimetre, 100 to the metre; other units are treated as inches, so 300
        // gives 11811. Unless both resolutions are known, both stay 0.
        double k = resolutionUnit == 3 ? 100 : 39.37;
        ppmX = int32_t(xResolution * k);
        ppmY = int32_t(yResolution * k);
    }
    size_t rowLen = 0;
    uint8_t* px = NewBilevel(u, dib, width, height, ppmX, ppmY, &rowLen);
    if (!px) return vc::Pending(u) ? 0 : kBadData;
    // Black is entry 1 here; the decoded table says which of its entries is.
    bool invert = decoded[40] == 0; // its entry 0 is black
    const uint8_t* src = decoded.data() + v.pixelOffset;
    // Bytes that hold pixels, without the row padding: width 10 needs 2.
    size_t n = (size_t(width) + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = px + size_t(y) * rowLen;
        // Both blocks are DIBs with the same row order, so row y goes to row y, but each side
        // steps by its own row length.
        const uint8_t* s = src + size_t(y) * v.rowBytes;
        for (size_t i = 0; i < n; ++i)
            row[i] = invert ? uint8_t(~s[i]) : s[i];
        // Inverting turns unused bits black, so those after the last pixel are cleared. Width 10
        // gives the mask C0, which keeps the two pixels of the second byte.
        if (width & 7) row[n - 1] &= uint8_t(0xFF << (8 - (width & 7)));
    }
    return Finish(u, dib, kOk);
}
