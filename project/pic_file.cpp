/*
 * Streams picture lists to and from project and survey data files, and reads the graphics section
 * of 2.0 projects. The list functions handle the count, take the slots one by one through the
 * record functions and end with a checksum. One running checksum is handed through the reads and
 * writes in between, so both sides must pass the same bytes in the same order. Damaged data comes
 * back as result 3, while errors reported to the shared utility stay pending there and are turned
 * into a result on the way out. Pixels leave through Pic_PackDib or as the image's own bytes and
 * return through Pic_DibFromMem.
 */
#include "project/pic_file.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/paint/pictures.h"
#include "project/proj_convert20.h"
#include "project/project.h"
#include "project/projutil.h"
#include "tiles/textblock.h"
#include "util/progress.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return Proj_Util();
}

enum : uint16_t {
    kSrcWriteList = 0x0519,
    kSrcReadList = 0x051A,
    kSrcWriteRcd = 0x051B,
    kSrcReadRcd = 0x051C,
    kSrcGfxReadList = 0x1101,
    kSrcGfxNewList = 0x1102,
    kSrcGfxFreeList = 0x1103,
    kSrcGfxReadItems = 0x1301,
    kSrcGfxReadRcd = 0x1401,
    kSrcGfxFreeRcd = 0x1402,
};

// The length of a picture record up to revision 2917. A record stored with another length is taken
// as damage.
constexpr int kRcd40Size = 48;
constexpr int kGfx20RcdSize = 38;
// No packed DIB the readers accept is longer: the largest picture at 32 bits
// per pixel, its header and a full colour table.
constexpr int64_t kMaxImageBlock = ppaint::kMaxPicturePixels * 4 + 40 + 1024 + 12;
// Image bytes are read in pieces of this size, so that a length the file
// does not hold never allocates more than the file has.
constexpr int32_t kReadPiece = 4 << 20;

// The slash stays on, so "/a/b.prj" gives "/a/"; a path without a slash gives an empty string.
std::string DirPart(const char* path) {
    std::string s = path ? path : "";
    size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

bool StartsNoCase(const std::string& s, const std::string& prefix) {
    // An empty prefix is no match. If it were one, a file path without a folder would make
    // StoredName return at once, and the web images folder would go untested.
    if (prefix.empty() || s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(uint8_t(s[i])) != std::tolower(uint8_t(prefix[i]))) return false;
    return true;
}

// The name as the file keeps it: without the project file's folder, else
// without the web images folder, else whole.
std::string StoredName(const char* name, const char* filePath) {
    std::string n = name ? name : "";
    const std::string dir = DirPart(filePath);
    // The folder ends in a slash, so only a whole folder name can match: for the file
    // "/Proj/x.prj" the name "/proj/img/a.bmp" is stored as "img/a.bmp", while "/project/a.bmp"
    // does not match.
    if (StartsNoCase(n, dir)) return n.substr(dir.size());
    std::string web = App_GetWebImagesDir() ? App_GetWebImagesDir() : "";
    // The slash is added for the same reason, as the setting may come without one.
    if (!web.empty() && web.back() != '/') web += '/';
    if (StartsNoCase(n, web)) return n.substr(web.size());
    return n;
}

// A text block made a terminated heap string.
char* TakeText(MORVELL_UTIL* u, void* block) {
    if (!block) return nullptr;
    int32_t n = u->ShoSize(block);
    auto* text = static_cast<char*>(block);
    // A block that fails the check grows by one byte for the terminator. The size was taken
    // beforehand, so text[n] is the first byte behind the old contents.
    if (!TextBlock_IsSound(text)) {
        text = ReSizeBlk(u, text, n + 1);
        if (!text) return nullptr;
        text[n] = 0;
    }
    return text;
}

// A name block, with an older file's backslashes turned into the native
// separator.
char* TakeName(MORVELL_UTIL* u, void* block) {
    char* text = TakeText(u, block);
    // This has to follow TakeText, because the loop relies on the terminating zero to stop.
    for (char* c = text; c && *c; ++c)
        if (*c == '\\') *c = '/';
    return text;
}

// n bytes behind spare zero bytes; a block the file does not hold whole is
// damage (3).
int ReadPieces(TILE_RCDIO& io, int32_t n, size_t spare, std::vector<uint8_t>* out, uint32_t* cs) {
    out->assign(spare, 0);
    for (int32_t done = 0; done < n;) {
        const int32_t piece = n - done < kReadPiece ? n - done : kReadPiece;
        // The buffer grows just ahead of each piece. A length of 10,000,000 is read as 4,194,304,
        // 4,194,304 and 1,611,392 bytes, and a file that ends early stops the loop before the rest
        // is allocated.
        out->resize(spare + size_t(done) + size_t(piece));
        int r = io.ReadBytes(out->data() + spare + done, piece, cs);
        if (r == 5) return 3;
        if (r) return r;
        done += piece;
    }
    return 0;
}

int ReadLength(TILE_RCDIO& io, int32_t* n, uint32_t* cs) {
    uint8_t b[4];
    int r = io.ReadBytes(b, 4, cs);
    if (r == 5) return 3;
    if (r) return r;
    *n = pbase::LoadI32(b);
    // The range is tested before any buffer is sized from the number, since a negative length
    // would turn into a huge size later.
    return *n < 0 || *n > kMaxImageBlock ? 3 : 0;
}

int WriteLength(TILE_RCDIO& io, int32_t n, uint32_t* cs) {
    uint8_t b[4];
    pbase::StoreI32(b, n);
    return io.WriteBytes(b, 4, cs);
}

// The image block of a picture that is not raw: its packed DIB, or 0.
int WriteImage(MORVELL_UTIL* u, PICTURE* p, TILE_RCDIO& io, uint32_t* cs) {
    const MV_SECDIB* image = Pic_Image(p);
    // This is also true when there is no image object at all, so the pointer is not used below
    // unless it exists.
    if (Pic_IsEmpty(p)) return WriteLength(io, 0, cs);
    const bool jpegRule = (p->flags & PIC_FROM_JPEG) != 0;
    // An image whose header gives its size packs to exactly its own bytes.
    const int32_t size = image->ImageSize();
    // An image whose header leaves the size at zero goes the longer way, because Pic_PackDib also
    // puts the computed size into the stored header.
    if (size > 0 && size_t(size) == image->BitsBytes()) {
        const std::vector<uint8_t>& bytes = image->Packed();
        int r = WriteLength(io, int32_t(bytes.size()), cs);
        return r ? r : io.WriteBytes(bytes.data(), int(bytes.size()), cs);
    }
    void* block = nullptr;
    int32_t length = 0;
    Pic_PackDib(image, &block, jpegRule, &length);
    if (Pending(u)) {
        // Pic_PackDib hands the block over to its caller, so it has to be freed on this path as
        // well.
        FreeBlk(u, block);
        return TopErr(u);
    }
    int r = WriteLength(io, length, cs);
    if (!r && length) r = io.WriteBytes(block, length, cs);
    FreeBlk(u, block);
    return r;
}

} // namespace

// ---- Writing ----

int Pic_WriteRcd(PICTURE* p, TILE_RCDIO& io, int sdf, uint32_t* cs, const char* filePath) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteRcd)) return TopErr(u);
    if (!p) return Fail(u, kSrcWriteRcd, 0xD003);
    // The stored record must show the form of this file, not the form the picture has in memory.
    // PIC_RAW is therefore switched for the encoding alone, and the picture's own flags are back
    // before any of the returns below.
    const uint32_t own = p->flags;
    p->flags = (own & ~uint32_t(PIC_RAW)) | (sdf ? uint32_t(PIC_RAW) : 0u);
    uint8_t rec[kPicRcdSize];
    Pic_EncodeRcd(*p, rec);
    p->flags = own;
    // A raw picture has no MV_SECDIB to pack, so when in use it can only go into a survey data
    // file. The test stands before the first write, so a refused picture leaves no bytes behind.
    if ((own & PIC_USED) && !sdf && (own & PIC_RAW)) return Fail(u, kSrcWriteRcd, 0xD011);
    int r = io.WriteSized(rec, kPicRcdSize, cs);
    // A free slot is the bare record; the reader stops at the same flag.
    if (r || !(own & PIC_USED)) return r;
    if (!sdf) {
        const std::string name = StoredName(p->name, filePath);
        char* block = name.empty() ? nullptr : DupStr(u, name.c_str());
        r = io.WriteBlock(block, cs);
        FreeBlk(u, block);
        // A linked picture is stored here by name alone, and its file is loaded again on reading.
        if (!r && !(own & PIC_LINKED)) r = WriteImage(u, p, io, cs);
    } else if (own & PIC_RAW) {
        const int32_t n = p->image ? u->ShoSize(p->image) : 0;
        r = WriteLength(io, n, cs);
        if (!r && n) r = io.WriteBytes(p->image, n, cs);
    } else {
        r = WriteImage(u, p, io, cs);
    }
    if (Pending(u)) return Leave(u, kSrcWriteRcd);
    return r;
}

int Pic_WriteList(PIC_LIST* l, TILE_RCDIO& io, int sdf, const char* filePath) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteList)) return TopErr(u);
    if (!l) return Fail(u, kSrcWriteList, 0xD003);
    // Purging changes the list in memory. It must come before the search for the last slot, or the
    // count would still cover pictures that no document uses.
    Pic_PurgeUnused(l);
    if (Pending(u)) return Leave(u, kSrcWriteList);
    // Documents refer to pictures by slot number, so gaps are kept: with slots 1 and 4 in use, 4
    // is stored and four records follow, two of them bare.
    int last = 0;
    for (int n = 1; n <= l->count; ++n)
        if (l->slots[n - 1].flags & PIC_USED) last = n;
    FILE_PROGRESS* progress = Proj_GetFileProgress();
    uint32_t cs = 0;
    uint8_t count[2];
    pbase::StoreI16(count, int16_t(last));
    int r = io.WriteSized(count, 2, &cs);
    if (!r && progress) progress->DoBump(1);
    for (int n = 1; n <= last && !r; ++n) {
        r = Pic_WriteRcd(&l->slots[n - 1], io, sdf, &cs, filePath);
        if (!r && n % 5 == 0 && progress) progress->DoBump(1);
    }
    // The sum covers the count and the entries, so it can only go out after the last of them.
    if (!r) r = io.WriteCS(cs);
    if (Pending(u)) return Leave(u, kSrcWriteList);
    return r;
}

// ---- Reading ----

int Pic_ReadRcd(PICTURE* p, TILE_RCDIO& io, uint32_t* cs, const char* filePath) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadRcd)) return TopErr(u);
    if (!p) return Fail(u, kSrcReadRcd, 0xD003);
    // The slot must not own an image yet, because the assignment further down would lose it.
    if (p->image) return Fail(u, kSrcReadRcd, 0xD011);
    // Pic_NewList has set this bit from the caller's raw argument, so it tells which form the file
    // has to have. An entry of the other form is damage.
    const bool raw = (p->flags & PIC_RAW) != 0;
    int r = 0;
    bool more = false;
    if (io.Revision() > 2917) {
        uint8_t rec[kPicRcdSize];
        int len = 0;
        r = io.ReadSized(rec, &len, kPicRcdSize, cs);
        if (r) return r;
        if (len != kPicRcdSize) return 3;
        PICTURE read{};
        Pic_DecodeRcd(rec, read);
        if (((read.flags & PIC_RAW) != 0) != raw) return 3;
        // A decoded record has null pointers, so the slot's utility is set aside before the
        // assignment and put back after it.
        MORVELL_UTIL* keep = p->util.m_pUtil;
        *p = read;
        p->util.Initialize(keep ? keep : u);
        // These bits tell how loading went before the file was written. They are dropped, and for
        // a linked picture Pic_LoadFile sets them afresh.
        p->flags &= ~uint32_t(PIC_MISSING | PIC_BAD | PIC_FROM_GIF);
        more = (p->flags & PIC_USED) != 0;
    } else {
        uint8_t rec[kRcd40Size];
        int len = 0;
        r = io.ReadSized(rec, &len, kRcd40Size, cs);
        if (r) return r;
        if (len != kRcd40Size || raw) return 3;
        const uint32_t old = pbase::LoadU32(rec + 4);
        if (old & PIC_USED) {
            p->flags = PIC_USED | (old & PIC_LINKED);
            p->heightTw = pbase::LoadI32(rec + 32);
            p->widthTw = pbase::LoadI32(rec + 36);
            p->heightPx = pbase::LoadI32(rec + 40);
            p->widthPx = pbase::LoadI32(rec + 44);
            if (old & (PIC_LINKED | PIC_MISSING)) {
                more = true;
            } else {
                // The block is read to keep the file position and the checksum right, then
                // dropped. The picture stays in use with its sizes but without an image.
                void* skipped = nullptr;
                r = io.ReadBlock(&skipped, cs);
                FreeBlk(u, skipped);
                return Pending(u) ? Leave(u, kSrcReadRcd) : r;
            }
        }
    }
    if (!more) return 0;

    p->flags |= PIC_BUSY;
    bool linkedBad = false;
    bool image = true;
    if (!raw) {
        void* block = nullptr;
        r = io.ReadBlock(&block, cs);
        if (!r) p->name = TakeName(u, block);
        // Loading clears the picture first, so the sizes from the record give way to those of the
        // file found now; with a missing file they end at zero.
        if (!r && !Pending(u) && (p->flags & PIC_LINKED)) {
            image = false;
            // A file that no reader accepts paints as a missing picture; the
            // rest of the project is still read.
            const int load = Pic_LoadFile(p, p->name, filePath);
            linkedBad = load == 3;
            if (load != 3) r = load;
        }
    }
    if (!r && image && !Pending(u)) {
        int32_t n = 0;
        r = ReadLength(io, &n, cs);
        std::vector<uint8_t> bytes;
        // A DIB gets 14 spare bytes in front for the file header that Pic_DibFromMem writes there.
        // Raw bytes are copied from the very start of the buffer and need none.
        if (!r && n > 0) r = ReadPieces(io, n, raw ? 0 : 14, &bytes, cs);
        if (!r && n > 0) {
            if (raw) {
                void* block = AllocBlk<void>(u, n);
                if (block) std::memcpy(block, bytes.data(), size_t(n));
                p->image = block;
            } else {
                MV_SECDIB* dib = Pic_GetImage(p);
                if (dib && Pic_DibFromMem(dib, bytes.data(), n) != 0) {
                    Pic_FreeImage(p);
                    r = 3;
                }
            }
        }
    }
    p->flags &= ~uint32_t(PIC_BAD | PIC_BUSY);
    // For a linked file Pic_LoadFile has already set the bit, but the line above has just cleared
    // it, so it is set again here.
    if (r == 3 || linkedBad) p->flags |= PIC_BAD;
    if (Pending(u)) return Leave(u, kSrcReadRcd);
    return r;
}

int Pic_ReadList(TILE_RCDIO& io, PIC_LIST** out, int raw, const char* filePath) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadList)) return TopErr(u);
    if (!out) return Fail(u, kSrcReadList, 0xD002);
    if (*out) return Fail(u, kSrcReadList, 0xD011);
    uint32_t cs = 0;
    uint8_t rec[2];
    int len = 0;
    int r = io.ReadSized(rec, &len, 2, &cs);
    if (r) return r;
    const int n = pbase::LoadI16(rec);
    // The list gets ten slots more than the file has, and its count is 16 bits wide, so 32757 is
    // the largest number accepted.
    if (len != 2 || n < 0 || n > 32767 - 10) return 3;
    Pic_NewList(out, n + 10, raw);
    if (Pending(u)) return Leave(u, kSrcReadList);
    FILE_PROGRESS* progress = Proj_GetFileProgress();
    for (int i = 1; i <= n && !r; ++i) {
        const int64_t at = io.Position();
        if (progress && at >= 0) progress->SetValue(int32_t(at));
        r = Pic_ReadRcd(&(*out)->slots[i - 1], io, &cs, filePath);
    }
    // After a failure the list stays in *out with the entries read so far; it is not freed here.
    if (!r) r = io.ReadCS(cs);
    if (Pending(u)) return Leave(u, kSrcReadList);
    return r;
}

// ---- 2.0 graphics ----

void Gfx20_NewList(GFX20_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGfxNewList)) return;
    if (!out) return Report(u, kSrcGfxNewList, 0xD002);
    if (*out) return Report(u, kSrcGfxNewList, 0xD011);
    auto* l = AllocBlk<GFX20_LIST>(u, sizeof(GFX20_LIST));
    if (!l) return Report(u, kSrcGfxNewList, 0xD012);
    l->util.Initialize(u);
    *out = l;
}

void Gfx20_FreeRcd(GFX20_RCD* r) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGfxFreeRcd)) return;
    if (!r) return Report(u, kSrcGfxFreeRcd, 0xD003);
    // Frees what the record owns but not the record itself. The data and text blocks go back to
    // the utility, the DIB and the metafile to global memory, and the two kinds must not be mixed.
    r->data = FreeBlk(u, r->data);
    r->text = FreeBlk(u, r->text);
    if (r->dib) GMem_Free(r->dib);
    r->dib = nullptr;
    if (r->metafile) GMem_Free(static_cast<HGMEM>(r->metafile));
    r->metafile = nullptr;
}

void Gfx20_FreeList(GFX20_LIST** list) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGfxFreeList)) return;
    if (!list) return Report(u, kSrcGfxFreeList, 0xD002);
    GFX20_LIST* l = *list;
    if (!l) return;
    for (int i = 0; i < l->count && l->items; ++i) {
        // Each record's contents go first, then the record, then the slot block, since each
        // pointer is read from the block that is freed after it.
        if (!l->items[i].rcd) continue;
        Gfx20_FreeRcd(l->items[i].rcd);
        l->items[i].rcd = FreeBlk(u, l->items[i].rcd);
    }
    l->items = FreeBlk(u, l->items);
    *list = FreeBlk(u, l);
}

int Gfx20_ReadRcd(GFX20_RCD* g, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGfxReadRcd)) return TopErr(u);
    if (!g) return Fail(u, kSrcGfxReadRcd, 0xD003);
    uint8_t rec[kGfx20RcdSize];
    int len = 0;
    int r = io.ReadSized(rec, &len, kGfx20RcdSize, cs);
    if (r) return r;
    if (len != kGfx20RcdSize) return 3;
    g->type = pbase::LoadI16(rec + 4);
    std::memcpy(g->attrs, rec + 12, sizeof g->attrs);
    std::memcpy(g->attrs2, rec + 32, sizeof g->attrs2);
    const bool asDib = pbase::LoadU16(rec + 22) != 0;
    const bool asMetafile = pbase::LoadU16(rec + 30) != 0;
    if (g->type < GFX20_TEXT || g->type > GFX20_BOX) return 3;
    void* data = nullptr;
    r = io.ReadBlock(&data, cs);
    // The pointer is kept before the result is looked at, so that Gfx20_FreeRcd also gets whatever
    // a failed read has left.
    g->data = data;
    if (!r && g->type == GFX20_TEXT) {
        void* block = nullptr;
        r = io.ReadBlock(&block, cs);
        if (!r && block) {
            g->text = TakeText(u, block);
            if (g->text) Proj_ConvertOldVarCodes(&g->text);
        }
    } else if (!r && g->type == GFX20_PICTURE) {
        if (!asDib && !asMetafile) return 3;
        int32_t n = 0;
        std::vector<uint8_t> bytes;
        r = ReadLength(io, &n, cs);
        if (!r) r = ReadPieces(io, n, 0, &bytes, cs);
        // The DIB flag wins when both flags are set.
        if (!r && asDib) {
            g->dib = GMem_Alloc(size_t(n));
            if (!g->dib) return 13;
            if (n) {
                std::memcpy(GMem_Lock(g->dib), bytes.data(), size_t(n));
                GMem_Unlock(g->dib);
            }
        } else if (!r) {
            // Metafiles are not drawn here: the graphic says what it was.
            g->type = GFX20_TEXT;
            // The metafile's bytes have been read by now, which keeps the checksum and the start
            // of the next graphic right, but they are not kept.
            g->text = DupStr(u, "Was .WMF Graphic");
        }
    }
    if (Pending(u)) return Leave(u, kSrcGfxReadRcd);
    return r;
}

int Gfx20_ReadItems(GFX20_LIST* l, TILE_RCDIO& io) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGfxReadItems)) return TopErr(u);
    if (!l) return Fail(u, kSrcGfxReadItems, 0xD003);
    if (io.Revision() > 2900) return Fail(u, kSrcGfxReadItems, 0xD011);
    uint32_t cs = 0;
    uint8_t rec[4];
    int len = 0;
    int r = io.ReadSized(rec, &len, 4, &cs);
    if (r) return r;
    const int n = pbase::LoadI16(rec);
    if (len != 4 || n < 0 || n > kGfx20Max) return 3;
    if (n > 0) {
        l->items = AllocBlk<GFX20_SLOT>(u, long(sizeof(GFX20_SLOT)) * n);
        if (!l->items) return Leave(u, kSrcGfxReadItems);
    }
    for (int i = 0; i < n && !r; ++i) {
        l->items[i].rcd = AllocBlk<GFX20_RCD>(u, sizeof(GFX20_RCD));
        if (!l->items[i].rcd) break;
        // The count is raised before the record is read, so that Gfx20_FreeList also releases a
        // graphic whose reading failed halfway.
        l->count = int16_t(i + 1);
        r = Gfx20_ReadRcd(l->items[i].rcd, io, &cs);
    }
    if (!r && !Pending(u)) r = io.ReadCS(cs);
    if (Pending(u)) return Leave(u, kSrcGfxReadItems);
    return r;
}

int Gfx20_ReadList(TILE_RCDIO& io, GFX20_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGfxReadList)) return TopErr(u);
    if (!out || *out) return Fail(u, kSrcGfxReadList, 0xD005);
    Gfx20_NewList(out);
    if (Pending(u)) return Leave(u, kSrcGfxReadList);
    // A failed read leaves the partly filled list in *out, for the caller to free.
    int r = Gfx20_ReadItems(*out, io);
    if (Pending(u)) return Leave(u, kSrcGfxReadList);
    return r;
}
