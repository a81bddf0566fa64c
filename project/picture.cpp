/*
 * Keeps the project's pictures: the image object, the single picture with its file or DIB source,
 * and the numbered list the documents refer to. A picture's image pointer means an MV_SECDIB
 * object or, with PIC_RAW set, a plain block of bytes, and that flag decides how it is read,
 * copied and freed. Pictures are filled by Pic_LoadFile or Pic_SetDib and then handed to
 * Pic_AddToList, which moves their blocks into a slot. Slot numbers start at 1 and stay fixed, so
 * removal empties a slot without shifting the others. Errors are reported to a utility object, and
 * most operations refuse to start or stop early through it.
 */
#include "project/picture.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "platform/paint/dib.h"
#include "platform/paint/pictures.h"
#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "project/docnotice.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projutil.h"
#include "util/paint.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcInit = 0x0501,
    kSrcFree = 0x0502,
    kSrcClear = 0x0503,
    kSrcDetach = 0x0504,
    kSrcCopy = 0x0505,
    kSrcGetImage = 0x0506,
    kSrcFreeImage = 0x0507,
    kSrcCalcSize = 0x0508,
    kSrcFindFile = 0x0509,
    kSrcLoadFile = 0x050A,
    kSrcSetDib = 0x050C,
    kSrcIsEqual = 0x050F,
    kSrcDibFromMem = 0x0510,
    kSrcPackDib = 0x0511,
    kSrcNewList = 0x0513,
    kSrcFreeList = 0x0514,
    kSrcCopyList = 0x0515,
    kSrcAddToList = 0x0516,
    kSrcPurge = 0x0517,
    kSrcReload = 0x0518,
};

constexpr uint16_t kErrNoImage = 0x590B;

// A picture reports to its own utility when it has one, otherwise to the project's; a null picture
// is allowed.
MORVELL_UTIL* U(const PICTURE* p = nullptr) {
    return p && p->util.m_pUtil ? p->util.m_pUtil : Proj_Util();
}

MORVELL_UTIL* UL(const PIC_LIST* l) {
    return l && l->util.m_pUtil ? l->util.m_pUtil : U();
}

// The entry test of an operation on one picture: false after reporting.
bool Enter(const PICTURE* p, uint16_t src) {
    MORVELL_UTIL* u = U(p);
    if (Refuse(u, src)) return false;
    if (!p) {
        Report(u, src, 0xD003);
        return false;
    }
    return true;
}

bool EqualNoCase(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}

// Only s is turned to capitals, so part must be given in capitals. The match may lie anywhere:
// "Photo.jpg" holds ".JPG" at position 5.
bool ContainsNoCase(const std::string& s, const char* part) {
    const size_t n = std::strlen(part);
    for (size_t i = 0; i + n <= s.size(); ++i) {
        size_t k = 0;
        while (k < n && std::toupper(uint8_t(s[i + k])) == uint8_t(part[k]))
            ++k;
        if (k == n) return true;
    }
    return false;
}

// The directory part of a path: up to and including the last separator.
std::string DirPart(const char* path) {
    if (!path) return {};
    std::string s = path;
    size_t slash = s.find_last_of('/');
    // A bare file name has no directory and gives an empty string, which Pic_FindFile takes as a
    // reason to skip that folder.
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

// A raw image is a block of the utility and goes back there; deleting it as an MV_SECDIB would be
// wrong.
void FreeRaw(MORVELL_UTIL* u, PICTURE* p) {
    p->image = FreeBlk(u, p->image);
}

} // namespace

// ---- MV_SECDIB ----

bool MV_SECDIB::SetPacked(std::vector<uint8_t> dib) {
    ppaint::DibView v;
    // A DIB that fails the check also empties the object, so no older image remains behind a false
    // result.
    if (ppaint::CheckDib(dib.data(), dib.size(), &v) != 0) {
        Clear();
        return false;
    }
    // Only what the header describes is kept.
    dib.resize(v.pixelOffset + v.pixelBytes);
    // The offset of the pixels is at the same time the length of everything before them, which is
    // what Pic_PackDib copies as the header. For 2 by 2 pixels at 24 bits with no colour table, 40
    // bytes of header and two rows of 8 bytes are kept, 56 in all.
    headBytes_ = v.pixelOffset;
    dib_ = std::move(dib);
    return true;
}

int MV_SECDIB::LoadAs(const uint8_t* data, size_t size, int kind, int* tiffCompression) {
    std::vector<uint8_t> dib;
    ppaint::PictureInfo info;
    int r = ppaint::ReadPicture(data, size, ppaint::PictureKind(kind), &dib, &info);
    // The compression is passed on even when reading failed, so it means something only together
    // with result 0.
    if (tiffCompression) *tiffCompression = info.tiffCompression;
    // When the reader fails, the object keeps the image it had; only a DIB refused by SetPacked
    // empties it.
    if (r != 0) return r;
    return SetPacked(std::move(dib)) ? 0 : ppaint::kPictureBadFormat;
}

// Moves the pixels without copying them and leaves the other object empty. The two must be
// different objects, or the image would be cleared with the last step.
void MV_SECDIB::TakeOver(MV_SECDIB& other) {
    dib_ = std::move(other.dib_);
    headBytes_ = other.headBytes_;
    other.Clear();
}

void MV_SECDIB::Clear() {
    dib_.clear();
    // Clearing alone would keep the vector's memory, which for a large picture is considerable.
    dib_.shrink_to_fit();
    headBytes_ = 0;
}

namespace {

// A DIB's header, read by its one description (width, height and the rest
// zero when fewer bytes are there).
ppaint::DibHeader HeadOf(const uint8_t* dib, size_t size) {
    ppaint::DibHeader h{};
    if (dib && size >= ppaint::kDibHeaderSize) ppaint::ReadDibHeader(dib, &h);
    return h;
}
ppaint::DibHeader HeadOf(const std::vector<uint8_t>& dib) {
    return HeadOf(dib.data(), dib.size());
}

} // namespace

// The measures are read from the packed header on each call and are not stored apart, so they
// cannot disagree with the bytes. An empty image gives 0.
int MV_SECDIB::Width() const {
    return HeadOf(dib_).width;
}

int MV_SECDIB::Height() const {
    const int32_t h = HeadOf(dib_).height;
    // A DIB with its rows stored from the top down has a negative height; callers get the number
    // of rows either way.
    return h < 0 ? -h : h;
}

int MV_SECDIB::BitCount() const {
    return HeadOf(dib_).bitCount;
}

int MV_SECDIB::PaddedWidth() const {
    int bits = BitCount();
    // The row's length in pixels with its padding: a width of 10 at 8 bits has rows of 12 bytes
    // and gives 12, at 1 bit rows of 4 bytes and gives 32. An empty image has no bit count and
    // must not reach the division.
    return bits ? int(ppaint::DibRowBytes(Width(), bits) * 8 / size_t(bits)) : 0;
}

int32_t MV_SECDIB::ImageSize() const {
    // The header may leave this at zero, and an unsigned value above the signed range comes out
    // negative. PackedBitsSize takes both as not given.
    return int32_t(HeadOf(dib_).imageSize);
}

int32_t MV_SECDIB::XPelsPerMeter() const {
    return HeadOf(dib_).xPelsPerMeter;
}

int32_t MV_SECDIB::YPelsPerMeter() const {
    return HeadOf(dib_).yPelsPerMeter;
}

// ---- Records ----

// The stored layout, one description for the reader, the writer and the
// layout listing: the pointers come back null. The low 25 bits of the
// reserved word are kept in the file as the writer had them and cleared
// when read.
template <class IO> void Fields(IO& io, PICTURE& p) {
    // The order and width of these fields are the file format: nine fields of 4 bytes make the 36
    // of the record. Inserting or reordering one would make existing files unreadable.
    ZQ_PTR(io, "util", p.util);
    io.U32("flags", p.flags);
    io.UnkeptBits("reserved", p.reserved, (1u << 25) - 1);
    ZQ_PTR(io, "name", p.name);
    ZQ_PTR(io, "image", p.image);
    io.I32("heightTw", p.heightTw);
    io.I32("widthTw", p.widthTw);
    io.I32("heightPx", p.heightPx);
    io.I32("widthPx", p.widthPx);
}

void Pic_EncodeRcd(const PICTURE& p, uint8_t out[kPicRcdSize]) {
    pbase::WriteFields(out, kPicRcdSize, p);
}

void Pic_DecodeRcd(const uint8_t in[kPicRcdSize], PICTURE& p) {
    // The result owns nothing and has no utility, so a caller that puts it into a slot has to
    // attach one again.
    pbase::ReadFields(in, kPicRcdSize, p);
}

std::string Pic_Layouts() {
    return pbase::LayoutText<PICTURE>("PICTURE", kPicRcdSize);
}

MV_SECDIB* Pic_Image(const PICTURE* p) {
    // Raw bytes are not an image object, so a raw picture gives null here just like one without an
    // image.
    if (!p || (p->flags & PIC_RAW)) return nullptr;
    return static_cast<MV_SECDIB*>(p->image);
}

// ---- One picture ----

void Pic_Init(PICTURE* p, int raw) {
    // The record may hold anything yet: its utility holder is not read.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return;
    if (!p) return Report(u, kSrcInit, 0xD003);
    // Nothing is freed, so this is for fresh memory; on a picture that owns a name or an image it
    // would lose both. The utility and the raw flag follow because the clearing wipes them.
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->util.Initialize(u);
    if (raw) p->flags |= PIC_RAW;
}

void Pic_FreeImage(PICTURE* p) {
    if (!Enter(p, kSrcFreeImage)) return;
    // The cast below holds only for image objects. Pic_Free sorts out raw pictures before it calls
    // this.
    if (p->flags & PIC_RAW) {
        Report(U(p), kSrcFreeImage, 0xD011);
        return;
    }
    delete static_cast<MV_SECDIB*>(p->image);
    p->image = nullptr;
}

void Pic_Free(PICTURE* p) {
    if (!Enter(p, kSrcFree)) return;
    MORVELL_UTIL* u = U(p);
    // Releases the image and the name but leaves flags and sizes as they were. Pic_Clear is the
    // one that resets those too.
    if (p->flags & PIC_RAW)
        FreeRaw(u, p);
    else if (p->image)
        Pic_FreeImage(p);
    p->name = FreeBlk(u, p->name);
    Leave(u, kSrcFree);
}

void Pic_Clear(PICTURE* p) {
    if (!Enter(p, kSrcClear)) return;
    Pic_Free(p);
    p->name = nullptr;
    p->image = nullptr;
    // The slot's state survives: in use, raw, and the busy mark that Pic_LoadFile sets just before
    // it clears. What described the old contents, such as linked, missing or bad, is dropped.
    p->flags &= PIC_USED | PIC_RAW | PIC_BUSY;
    p->heightTw = p->widthTw = p->heightPx = p->widthPx = 0;
    Leave(U(p), kSrcClear);
}

void Pic_Detach(PICTURE* p) {
    if (!Enter(p, kSrcDetach)) return;
    // Forgets the pointers without freeing them. It is meant for the moment after a plain
    // assignment of the record, when two records point to the same blocks and one of them has to
    // let go.
    const auto util = p->util; // the record's own
    pbase::ClearRunTime(*p);
    p->util = util;
}

void Pic_Copy(const PICTURE* source, PICTURE* target) {
    if (!Enter(source, kSrcCopy)) return;
    MORVELL_UTIL* u = U(source);
    if (!target) return Report(u, kSrcCopy, 0xD001);
    if (source->flags & PIC_RAW) return Report(u, kSrcCopy, 0xD011);
    *target = *source;
    // The assignment has made both pictures share one name and one image, so the target drops them
    // before it gets its own. Whatever the target owned before is not freed, so it must come in
    // empty.
    Pic_Detach(target);
    // This creates a new image object, even if the source has none; the target then holds an empty
    // one, which Pic_IsEmpty still counts as empty.
    MV_SECDIB* image = Pic_GetImage(target);
    const MV_SECDIB* from = Pic_Image(source);
    if (image && from && !from->Empty()) *image = *from;
    if (source->name) target->name = DupStr(u, source->name);
    Leave(u, kSrcCopy);
}

int Pic_IsEmpty(const PICTURE* p) {
    // Raw pictures count as empty here even when they hold bytes, since Pic_Image gives null for
    // them.
    const MV_SECDIB* image = Pic_Image(p);
    return !image || !image->Header() || !image->Bits() ? 1 : 0;
}

void Pic_GetPixelSize(const PICTURE* p, int* width, int* height) {
    // These are the stored sizes, not the image's own, so they also serve pictures whose image is
    // not loaded. A null picture gives zeros.
    if (width) *width = p ? p->widthPx : 0;
    if (height) *height = p ? p->heightPx : 0;
}

MV_SECDIB* Pic_GetImage(PICTURE* p) {
    if (!Enter(p, kSrcGetImage)) return nullptr;
    if (p->flags & PIC_RAW) return Report(U(p), kSrcGetImage, 0xD011), nullptr;
    if (!p->image) {
        // The object is made on first use and belongs to the picture. A failed allocation is
        // reported instead of thrown, so callers must be ready for null.
        p->image = new (std::nothrow) MV_SECDIB;
        if (!p->image) return Report(U(p), kSrcGetImage, kErrNoImage), nullptr;
    }
    return static_cast<MV_SECDIB*>(p->image);
}

void Pic_CalcSize(PICTURE* p, int fallbackDpi) {
    if (!Enter(p, kSrcCalcSize)) return;
    const MV_SECDIB* image = Pic_Image(p);
    // Without an image object the sizes stay as they are.
    if (!image) return;
    p->widthPx = image->Width();
    p->heightPx = image->Height();
    double fx, fy;
    const int32_t rx = image->XPelsPerMeter(), ry = image->YPelsPerMeter();
    // The resolution counts only if both directions have one. A twip is 1/1440 inch and a metre
    // has 39.37 inches, hence 56692.8: at 2835 pixels per metre the factor is about 19.997, and
    // 100 pixels become 1999 twips after the fraction is cut off.
    if (rx != 0 && ry != 0) {
        fx = 56692.8 / rx;
        fy = 56692.8 / ry;
    } else if (fallbackDpi <= 0) {
        MORVELL_UTIL* u = U(p);
        HDC dc = nullptr;
        // The screen's resolution is asked for only in this case, and the context is released
        // right after the two queries. At 96 dots per inch, also the value used without a context,
        // a pixel is 15 twips.
        u->m_HdcTrack.Get(nullptr, &dc);
        int dx = dc ? MvGdi_GetDeviceCaps(dc, kCapLogPixelsX) : 96;
        int dy = dc ? MvGdi_GetDeviceCaps(dc, kCapLogPixelsY) : 96;
        if (dc) u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 0);
        fx = 1440.0 / (dx > 0 ? dx : 96);
        fy = 1440.0 / (dy > 0 ? dy : 96);
    } else {
        // The division is between whole numbers: a fallback of 300 gives 4 twips per pixel, so 100
        // pixels become 400 twips.
        fx = fy = double(1440 / fallbackDpi);
    }
    p->widthTw = int32_t(p->widthPx * fx);
    p->heightTw = int32_t(p->heightPx * fy);
    Leave(U(p), kSrcCalcSize);
}

int Pic_FindFile(PICTURE* p, char* out, const char* name, const char* folderPath) {
    MORVELL_UTIL* u = U(p);
    if (Refuse(u, kSrcFindFile)) return 0;
    // The comma keeps the answer at 0, because the result is found or not found and must not carry
    // an error code.
    if (!out) return Fail(u, kSrcFindFile, 0xD001), 0;
    out[0] = 0;
    if (!name || !*name) return 0;
    const size_t n = std::strlen(name);
    // The candidate is copied before it is tested, so after a failed search out holds the last one
    // tried. The copy does not check the length; each call below does so first, and out needs room
    // for kPicNameMax characters and the terminator.
    auto take = [&](const std::string& candidate) {
        std::memcpy(out, candidate.c_str(), candidate.size() + 1);
        return pbase::FileExists(candidate);
    };
    // The places are tried in a fixed order. For the name "logo.gif", a project "/s/a.prj" and the
    // web folder "/w" they are "/s/logo.gif", "/w/logo.gif" and "logo.gif" as given.
    const std::string dir = DirPart(folderPath);
    if (!dir.empty() && dir.size() + n <= size_t(kPicNameMax) && take(dir + name)) return 1;
    const char* web = App_GetWebImagesDir();
    if (web && *web) {
        std::string w = web;
        if (w.back() != '/') w += '/';
        if (w.size() + n <= size_t(kPicNameMax) && take(w + name)) return 1;
    }
    if (n > size_t(kPicNameMax)) return 0;
    return take(name) ? 1 : 0;
}

int Pic_LoadFile(PICTURE* p, const char* name, const char* folderPath) {
    if (!Enter(p, kSrcLoadFile)) return 0;
    MORVELL_UTIL* u = U(p);
    if (p->flags & PIC_RAW) return Fail(u, kSrcLoadFile, 0xD011);
    // The name may be the picture's own: it is copied before the clear.
    std::string given = name ? name : "";
    // The order matters: the clear keeps the busy mark but drops PIC_LINKED, so the link is set
    // only afterwards.
    p->flags |= PIC_BUSY;
    Pic_Clear(p);
    p->flags |= PIC_LINKED;
    if (!given.empty()) p->name = DupStr(u, given.c_str());
    int result = 0;
    char found[kPicNameMax + 1];
    if (!Pending(u) && !Pic_FindFile(p, found, given.c_str(), folderPath)) {
        // A missing file is no error: the result stays 0 and the picture keeps its name with sizes
        // of zero, so that Pic_ReloadLinked can find the file later.
        p->flags |= PIC_MISSING;
    } else if (!Pending(u)) {
        using K = ppaint::PictureKind;
        const std::string path = found;
        // The name only decides which reader goes first, with BMP as the default.
        K chosen = ContainsNoCase(path, ".GIF")   ? K::Gif
                   : ContainsNoCase(path, ".TIF") ? K::Tiff
                   : ContainsNoCase(path, ".JPG") ? K::Jpeg
                   : ContainsNoCase(path, ".TGA") ? K::Targa
                   : ContainsNoCase(path, ".PCX") ? K::Pcx
                                                  : K::Bmp;
        MV_SECDIB* image = Pic_GetImage(p);
        std::vector<uint8_t> bytes;
        int read = ppaint::ReadPictureBytes(path, &bytes);
        K taken = K::Unknown;
        int compression = 0;
        // Attempts go into a separate object, and only a success is moved into the picture.
        MV_SECDIB scratch;
        if (image && read == ppaint::kPictureOk) {
            if (scratch.LoadAs(bytes.data(), bytes.size(), int(chosen), &compression) == 0) {
                taken = chosen;
            } else {
                // A file whose name does not fit its contents still loads, by the first reader in
                // this order that accepts it.
                for (K k : {K::Bmp, K::Gif, K::Tiff, K::Jpeg, K::Targa, K::Pcx})
                    if (scratch.LoadAs(bytes.data(), bytes.size(), int(k), &compression) == 0) {
                        taken = k;
                        break;
                    }
            }
        }
        if (taken != K::Unknown) {
            image->TakeOver(scratch);
            if (taken == K::Gif) p->flags |= PIC_FROM_GIF;
            // For a TIFF the flag depends on the compression: value 5 sets it as for a GIF, any
            // other value clears it. Pic_IsEqual compares this flag for linked pictures.
            if (taken == K::Tiff) {
                if (compression == 5)
                    p->flags |= PIC_FROM_GIF;
                else
                    p->flags &= ~uint32_t(PIC_FROM_GIF);
            }
            if (taken == K::Jpeg) p->flags |= PIC_FROM_JPEG;
            // The second argument counts only for files without a resolution: BMP and TIFF are
            // then taken at 300 dots per inch, the others at the screen's resolution.
            Pic_CalcSize(p, taken == K::Bmp || taken == K::Tiff ? 300 : 0);
        } else if (!Pending(u)) {
            // Reached when the file was found but could not be read or no reader took it. The
            // empty image object is removed, while name and link stay.
            result = 3;
            p->flags |= PIC_BAD;
            Pic_FreeImage(p);
        }
    }
    p->flags &= ~uint32_t(PIC_BUSY);
    if (Pending(u)) return Leave(u, kSrcLoadFile);
    return result;
}

int Pic_SetDib(PICTURE* p, const void* dib, int32_t length) {
    if (!Enter(p, kSrcSetDib)) return 0;
    MORVELL_UTIL* u = U(p);
    int taken = 0;
    if (!dib && length > 0) {
        Report(u, kSrcSetDib, 0xD001);
    } else if (dib && length > 0) {
        // Pic_DibFromMem needs 14 writable bytes ahead of the DIB, which the caller's memory does
        // not have, so it works on a copy.
        std::vector<uint8_t> block(size_t(length) + 14);
        std::memcpy(block.data() + 14, dib, size_t(length));
        MV_SECDIB* image = Pic_GetImage(p);
        int r = image ? Pic_DibFromMem(image, block.data(), length) : 1;
        if (Pending(u)) {
            p->flags &= ~uint32_t(PIC_BUSY);
            return Leave(u, kSrcSetDib), 0;
        }
        // A DIB that is refused still makes the picture used and the result 1: it stays as a bad
        // picture without an image. Pic_CalcSize then returns without touching the sizes.
        if (r != 0) {
            Pic_FreeImage(p);
            if (r == 3)
                p->flags |= PIC_BAD;
            else
                p->flags &= ~uint32_t(PIC_BAD);
        }
        p->flags |= PIC_USED;
        taken = 1;
        Pic_CalcSize(p, 0);
    }
    p->flags &= ~uint32_t(PIC_BUSY);
    Leave(u, kSrcSetDib);
    return taken;
}

int Pic_IsEqual(const PICTURE* a, const PICTURE* b) {
    MORVELL_UTIL* u = U(a);
    if (Refuse(u, kSrcIsEqual)) return 0;
    if (!a) return Fail(u, kSrcIsEqual, 0xD003), 0;
    if (!b) return Fail(u, kSrcIsEqual, 0xD001), 0;
    // An unused first picture is simply not equal, whereas an unused or raw second one is an error
    // of the caller.
    if (!(a->flags & PIC_USED)) return 0;
    if ((a->flags & PIC_RAW) || (b->flags & PIC_RAW) || !(b->flags & PIC_USED))
        return Fail(u, kSrcIsEqual, 0xD011), 0;
    const bool la = (a->flags & PIC_LINKED) != 0, lb = (b->flags & PIC_LINKED) != 0;
    if (la != lb) return 0;
    // Linked pictures are compared by name, not by pixels. The first one's name is resolved to the
    // path where its file is found, and the second one's is taken as stored, so the order of the
    // arguments matters.
    if (la) {
        if ((a->flags ^ b->flags) & PIC_FROM_GIF) return 0;
        char found[kPicNameMax + 1];
        const char* name = a->name;
        if (Pic_FindFile(const_cast<PICTURE*>(a), found, a->name, Pic_ProjectPath())) name = found;
        return u->StrCmp(name, b->name) == 0 ? 1 : 0;
    }
    return Pic_DibEqual(Pic_Image(a), Pic_Image(b));
}

// ---- Image objects ----

int Pic_DibFromMem(MV_SECDIB* image, uint8_t* block, int32_t length) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDibFromMem)) return 0;
    if (!image || !block) return Fail(u, kSrcDibFromMem, 0xD001);
    // The fixed header alone takes 40 bytes, so anything shorter cannot be a DIB. Result 3 means
    // the same as in the file readers: damaged data.
    if (length < 40) return 3;
    int headBytes = 0;
    if (HeadOf(block + 14, size_t(length)).size != 40 ||
        u->UnpackDibInfo(block + 14, nullptr, &headBytes, nullptr) != 0)
        return 3;
    // The block starts with 14 spare bytes. Filling them with a file header makes the whole a BMP
    // file in memory, which the ordinary reader can check and load without another copy by the
    // caller.
    ppaint::WriteBmpFileHeader(block, ppaint::BmpFileHeaderFor(size_t(length), size_t(headBytes)));
    // Loading into a local object leaves the caller's image as it was if the reader refuses.
    MV_SECDIB loaded;
    if (loaded.LoadAs(block, size_t(length) + 14, int(ppaint::PictureKind::Bmp), nullptr) != 0)
        return 3;
    image->TakeOver(loaded);
    return 0;
}

namespace {

// The image's pixel-bit bytes that packing copies: the header's image size,
// or the rows' size when the header gives none (then computed is set).
size_t PackedBitsSize(const MV_SECDIB* image, bool* computed) {
    // Without a given size, 10 by 5 pixels at 24 bits count as 5 rows of 32 bytes, 160 in all.
    int32_t s = image->ImageSize();
    *computed = s <= 0;
    if (s > 0) return size_t(s);
    return ppaint::DibRowBytes(image->Width(), image->BitCount()) * size_t(image->Height());
}

} // namespace

int32_t Pic_PackDib(const MV_SECDIB* image, void** block, int jpegRule, int32_t* length) {
    MORVELL_UTIL* u = U();
    if (length) *length = 0;
    if (Refuse(u, kSrcPackDib)) return 0;
    if (!image) return Fail(u, kSrcPackDib, 0xD001), 0;
    if (image->Empty()) return 0;
    bool computed = false;
    const size_t h = image->HeaderBytes();
    const size_t s = PackedBitsSize(image, &computed);
    // Lengths are signed 32-bit numbers in the file and for the callers, so the sum is tested
    // before it is narrowed.
    if (h + s > size_t(INT32_MAX)) return Fail(u, kSrcPackDib, 0xD011), 0;
    const int32_t total = int32_t(h + s);
    // With a null block only the length is worked out. Otherwise *block must start as null, and
    // the new block belongs to the caller.
    if (block) {
        if (*block) return Fail(u, kSrcPackDib, 0xD011), 0;
        auto* out = static_cast<uint8_t*>(u->ShoAlloc(block, total));
        if (!out) return Leave(u, kSrcPackDib), 0;
        // The header may promise more pixel bytes than the image has. With 200 promised and 160
        // held, the last 40 keep this fill value instead of random memory.
        std::memset(out, 0x80, size_t(total));
        std::memcpy(out, image->Header(), h);
        // The computed size is written into the packed copy alone; the image itself is not
        // changed.
        if (computed && h >= ppaint::kDibHeaderSize) {
            ppaint::DibHeader head = HeadOf(out, h);
            head.imageSize = uint32_t(s);
            ppaint::WriteDibHeader(out, head);
        }
        size_t bits = s;
        if (computed && image->BitCount() == 24 && jpegRule)
            bits = ppaint::DibRowBytes(image->Width(), 24) * size_t(image->Height());
        // The two limits keep the copy inside the image's bytes on one side and inside the new
        // block on the other.
        if (bits > image->BitsBytes()) bits = image->BitsBytes();
        if (bits > s) bits = s;
        std::memcpy(out + h, image->Bits(), bits);
    }
    if (length) *length = total;
    return total;
}

int Pic_DibEqual(const MV_SECDIB* a, const MV_SECDIB* b) {
    const bool na = !a || a->Empty(), nb = !b || b->Empty();
    // Two missing or empty images are equal; one of them alone is not equal to anything else.
    if (na || nb) return na && nb ? 1 : 0;
    // The headers must agree byte for byte, so the same pixels with another resolution count as a
    // different picture.
    if (a->HeaderBytes() != b->HeaderBytes() ||
        std::memcmp(a->Header(), b->Header(), a->HeaderBytes()) != 0)
        return 0;
    bool computed = false;
    size_t s = PackedBitsSize(a, &computed);
    if (s > a->BitsBytes()) s = a->BitsBytes();
    // A second image with fewer bytes than are to be compared differs, and stopping here keeps the
    // comparison inside its data.
    if (s > b->BitsBytes()) return 0;
    return std::memcmp(a->Bits(), b->Bits(), s) == 0 ? 1 : 0;
}

// ---- The list ----

void Pic_NewList(PIC_LIST** out, int count, int raw) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewList)) return;
    if (!out) return Report(u, kSrcNewList, 0xD002);
    if (*out) return Report(u, kSrcNewList, 0xD011);
    if (count < 10) count = 10;
    // The count is kept in 16 bits. Fewer than 10 slots are never made, whatever the caller asks
    // for.
    if (count > 32767) return Report(u, kSrcNewList, 0xD005);
    auto* l = AllocBlk<PIC_LIST>(u, sizeof(PIC_LIST));
    if (!l) return Report(u, kSrcNewList, 0xD012);
    l->util.Initialize(u);
    l->slots = AllocBlk<PICTURE>(u, long(sizeof(PICTURE)) * count);
    if (!l->slots) {
        // The list is handed out only when complete, so here it is freed and *out stays null.
        FreeBlk(u, l);
        return Report(u, kSrcNewList, 0xD012);
    }
    l->count = int16_t(count);
    for (int i = 0; i < count; ++i) {
        l->slots[i].util.Initialize(u);
        Pic_Init(&l->slots[i], raw);
    }
    *out = l;
}

void Pic_FreeList(PIC_LIST** list) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeList)) return;
    if (!list) return Report(u, kSrcFreeList, 0xD002);
    if (!*list) return;
    PIC_LIST* l = *list;
    // Free slots are released as well, since they may still own an empty image object made by
    // Pic_Copy.
    for (int i = 0; i < l->count && l->slots; ++i)
        Pic_Free(&l->slots[i]);
    l->slots = FreeBlk(u, l->slots);
    *list = FreeBlk(u, l);
}

void Pic_CopyList(const PIC_LIST* source, PIC_LIST** out) {
    MORVELL_UTIL* u = UL(source);
    if (Refuse(u, kSrcCopyList)) return;
    if (!source) return Report(u, kSrcCopyList, 0xD003);
    if (!out) return Report(u, kSrcCopyList, 0xD002);
    // The pictures of a list share one form, so the first slot tells it for all.
    const int raw = source->count > 0 && (source->slots[0].flags & PIC_RAW) ? 1 : 0;
    Pic_NewList(out, source->count, raw);
    // Slots are copied in place, free ones included, so a number means the same picture in both
    // lists.
    for (int i = 0; i < source->count && *out && !Pending(u); ++i) {
        const PICTURE& s = source->slots[i];
        PICTURE& t = (*out)->slots[i];
        if (s.flags & PIC_RAW) {
            // Raw pictures are bytes: the copy is a copy of the block.
            t = s;
            Pic_Detach(&t);
            void* copy = nullptr;
            if (s.image) u->ShoCopy(&copy, s.image);
            t.image = copy;
            if (s.name) t.name = DupStr(u, s.name);
        } else {
            Pic_Copy(&s, &t);
        }
    }
    if (Pending(u)) {
        Pic_FreeList(out);
        Leave(u, kSrcCopyList);
    }
}

PICTURE* Pic_Get(PIC_LIST* list, int n) {
    // Numbers outside the list give null without an error. The pointer is good only until
    // Pic_AddToList has to enlarge the block, which may move it.
    if (!list || n < 1 || n > list->count || !list->slots) return nullptr;
    return &list->slots[n - 1];
}

int Pic_AddToList(PIC_LIST* l, PICTURE* p) {
    MORVELL_UTIL* u = UL(l);
    if (Refuse(u, kSrcAddToList)) return 0;
    if (!l) return Fail(u, kSrcAddToList, 0xD003), 0;
    if (!p) return Fail(u, kSrcAddToList, 0xD002), 0;
    // Pic_IsEqual treats an unused second picture as an error, so the flag is set before the
    // search.
    p->flags |= PIC_USED;
    for (int n = 1; n <= l->count; ++n) {
        PICTURE* s = &l->slots[n - 1];
        if (!(s->flags & PIC_USED)) continue;
        const int same = Pic_IsEqual(s, p);
        if (Pending(u)) return Leave(u, kSrcAddToList), 0;
        if (!same) continue;
        // The same linked picture is already there but its file was missing, and the new one has
        // it. The new picture takes over the slot, so documents keep their number.
        if ((s->flags & PIC_MISSING) && !(p->flags & PIC_MISSING)) {
            Pic_Free(s);
            *s = *p;
            s->util.Initialize(u);
            Pic_Detach(p);
        }
        // Unless the branch above has run, p still owns its name and image here, and the caller
        // has to free them.
        return n;
    }
    int n = 1;
    // The first free slot is used again before the list grows.
    while (n <= l->count && (l->slots[n - 1].flags & PIC_USED))
        ++n;
    if (n > l->count) {
        // With all 10 slots in use the list grows to 20 and the new picture becomes number 11. The
        // count is raised only after the added slots are set up, so it never covers uninitialised
        // ones.
        const int grown = l->count + 10;
        if (grown > 32767) return Fail(u, kSrcAddToList, 0xD009), 0;
        PICTURE* slots = ReSizeBlk(u, l->slots, long(sizeof(PICTURE)) * grown);
        if (!slots) return Leave(u, kSrcAddToList), 0;
        l->slots = slots;
        for (int i = l->count; i < grown; ++i) {
            std::memset(static_cast<void*>(&l->slots[i]), 0, sizeof(PICTURE));
            l->slots[i].util.Initialize(u);
            Pic_Init(&l->slots[i], (p->flags & PIC_RAW) ? 1 : 0);
        }
        n = l->count + 1;
        l->count = int16_t(grown);
    }
    PICTURE* s = &l->slots[n - 1];
    // A free slot can still own an empty image object, which the assignment would lose.
    Pic_Free(s);
    *s = *p;
    s->util.Initialize(u);
    // The blocks now belong to the slot. Without this, freeing p would destroy the list's picture.
    Pic_Detach(p);
    Proj_SetChanged(PROJ_CHG_OTHER);
    return Leave(u, kSrcAddToList) ? 0 : n;
}

void Pic_PurgeUnused(PIC_LIST* l) {
    MORVELL_UTIL* u = UL(l);
    if (Refuse(u, kSrcPurge)) return;
    if (!l) return Report(u, kSrcPurge, 0xD003);
    PROJECT* project = Proj_Get();
    auto* docs = project ? static_cast<DOC_LIST*>(project->slot[PS_DOC_LIST]) : nullptr;
    for (int n = 1; n <= l->count && !Pending(u); ++n) {
        PICTURE* s = &l->slots[n - 1];
        if (!(s->flags & PIC_USED)) continue;
        // Without a document list no picture counts as in use, and all of them are released.
        const int used = docs ? DocList_IsItemInUse(docs, KIND_PICTURE, n) : 0;
        // After an error the answer cannot be relied on, so the loop ends before it frees anything
        // by it.
        if (Pending(u)) break;
        if (used) continue;
        // The slot is only marked free and stays where it is, because moving later pictures down
        // would change the numbers that documents hold.
        s->flags &= ~uint32_t(PIC_USED);
        Pic_Free(s);
        s->name = nullptr;
        s->image = nullptr;
    }
    Leave(u, kSrcPurge);
}

int Pic_ReloadLinked(PIC_LIST* l, const char* folder) {
    MORVELL_UTIL* u = UL(l);
    if (Refuse(u, kSrcReload)) return 0;
    if (!l) return Fail(u, kSrcReload, 0xD003), 0;
    // Only the part up to the last slash is used later, so a folder has to end in one: "/data/" is
    // searched as it is, but "/data" would mean "/".
    const std::string base = folder ? folder : Pic_ProjectPath();
    int changed = 0;
    for (int n = 1; n <= l->count && !Pending(u); ++n) {
        PICTURE* s = &l->slots[n - 1];
        if ((s->flags & (PIC_USED | PIC_LINKED)) != (PIC_USED | PIC_LINKED)) continue;
        // This copy is for its flags and sizes alone. Its name and image pointers are dead once
        // Pic_LoadFile has cleared the picture.
        const PICTURE before = *s;
        char name[kPicNameMax + 1] = {};
        u->StrCpy(name, s->name, kPicNameMax);
        Pic_LoadFile(s, name, base.c_str());
        if (Pending(u)) break;
        // A change is a file that has appeared, vanished, become readable or unreadable, or has
        // other pixel sizes. A file with new contents of the same size is loaded but not counted.
        if (((before.flags ^ s->flags) & (PIC_MISSING | PIC_BAD)) ||
            before.heightPx != s->heightPx || before.widthPx != s->widthPx ||
            !EqualNoCase(s->name, name))
            changed = 1;
    }
    Leave(u, kSrcReload);
    return changed;
}

PIC_LIST* Pic_ProjectList() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<PIC_LIST*>(p->slot[PS_PICTURES]) : nullptr;
}

const char* Pic_ProjectPath() {
    // Callers get an empty string instead of null, so they can build a std::string from it
    // directly.
    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    return path ? path : "";
}

// ---- The project's manager ----

namespace {

int ListCreate(PROJECT*, void** holder) {
    Pic_NewList(reinterpret_cast<PIC_LIST**>(holder), 10, 0);
    // Pic_NewList returns nothing, so success is read from the pending error.
    return Pending(U()) ? TopErr(U()) : 0;
}
void ListFree(PROJECT*, void** holder, int) {
    Pic_FreeList(reinterpret_cast<PIC_LIST**>(holder));
}
int ListCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    Pic_CopyList(static_cast<const PIC_LIST*>(mgr), reinterpret_cast<PIC_LIST**>(out));
    return Pending(U()) ? TopErr(U()) : 0;
}

} // namespace

// The entries are matched by position to the members of PROJ_MGR_OPS, so their order must follow
// that type.
const PROJ_MGR_OPS Pic_ListMgrOps = {
    ListCreate, nullptr, ListFree, ListCopy, Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};
