/*
 * Serialises pictures of a PIC_LIST into a byte stream, reads them back, and hands these services
 * to other modules as callback tables. Pic_SizeClip and Pic_ToClip are a pair: the writer advances
 * a bare cursor, so the byte count has to match what is written. Pic_FromClip fills a scratch
 * picture from the private item or a packed DIB, compares it with the list's slots and adds it
 * only when no equal one is found. The adapters near the end apply this to the project's list and
 * are reachable once Pic_InstallHooks has run.
 */
#include "render/pic_clip.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/base/codec.h"
#include "platform/paint/dib.h"
#include "platform/ui/system.h"
#include "project/pic_file.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/sdfile.h"
#include "project/webtheme.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_stream.h"

#include "render/render_util.h"

using namespace projutil;

using rutil::Docs;
using rutil::Styles;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t {
    kSrcSizeClip = 0x051D,
    kSrcToClip = 0x051E,
    kSrcFromClip = 0x051F,
    kSrcPasteClip = 0x050D,
};

// A 4-byte tag, the 2-byte picture number and the 36-byte record: 42 bytes.
constexpr int kItemFixed = 4 + 2 + kPicRcdSize; // the tagged item

// Zero is ruled out before the comparison, so it does not match even when Clip_FullFormat() itself
// gives 0.
bool IsFull(uint32_t format) {
    return format != 0 && format == Clip_FullFormat();
}

// The picture a clipboard item can be made of: used, and not raw.
PICTURE* Clippable(PIC_LIST* l, int n) {
    PICTURE* p = Pic_Get(l, n);
    return p && (p->flags & PIC_USED) && !(p->flags & PIC_RAW) ? p : nullptr;
}

int32_t ImageLength(const PICTURE* p) {
    int32_t n = 0;
    // With no output block this call only stores the packed length in n; an empty picture keeps 0.
    if (!Pic_IsEmpty(p)) Pic_PackDib(Pic_Image(p), nullptr, 0, &n);
    return n;
}

// The lookup of step 3: the first used slot equal to the scratch picture,
// from the hinted slot upward; a hinted slot that is used and differs sends
// the search back to 1, past the hint.
int FindEqual(PIC_LIST* l, const PICTURE* scratch, int hint) {
    MORVELL_UTIL* u = U();
    auto same = [&](int n) {
        PICTURE* s = &l->slots[n - 1];
        return (s->flags & PIC_USED) && Pic_IsEqual(s, scratch) == 1;
    };
    const int from = hint > 0 ? hint : 1;
    // With hint 5 in a list of 8: a used and equal slot 5 is returned at once; a used but
    // different one leads to slots 1 to 4 and 6 to 8; an unused one leaves the search to slots 5
    // to 8.
    if (hint > 0 && (l->slots[hint - 1].flags & PIC_USED)) {
        if (same(hint)) return hint;
        for (int n = 1; n <= l->count && !Pending(u); ++n)
            if (n != hint && same(n)) return n;
        return 0;
    }
    // A pending error ends the loop with 0, the same value as no match. Pic_FromClip therefore
    // tests Pending again before it hands out a result.
    for (int n = from; n <= l->count && !Pending(u); ++n)
        if (same(n)) return n;
    return 0;
}

} // namespace

int Pic_SizeClip(PIC_LIST* l, uint32_t format, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClip)) return 0;
    if (!l) return Fail(u, kSrcSizeClip, 0xD003), 0;
    // Another format is no error: its size is 0, and Pic_ToClip writes nothing for it.
    if (!IsFull(format)) return 0;
    PICTURE* p = Clippable(l, n);
    if (!p) return Fail(u, kSrcSizeClip, 0xD005), 0;
    // Must count exactly what Pic_ToClip writes. A name of 8 characters and an image of 1000 bytes
    // give 42 + 9 + 4 + 1000 = 1055; the same picture linked gives 51.
    int size = kItemFixed + u->StrLen(p->name) + 1;
    if (!(p->flags & PIC_LINKED)) size += 4 + ImageLength(p);
    return Leave(u, kSrcSizeClip) ? 0 : size;
}

// The caller provides room for at least Pic_SizeClip bytes at *cursor, and the picture must not
// change between the two calls.
void Pic_ToClip(PIC_LIST* l, uint32_t format, uint8_t** cursor, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClip)) return;
    if (!l) return Report(u, kSrcToClip, 0xD003);
    if (!cursor || !*cursor) return Report(u, kSrcToClip, 0xD001);
    if (!IsFull(format)) return;
    PICTURE* p = Clippable(l, n);
    if (!p) return Report(u, kSrcToClip, 0xD005);
    uint8_t rec[kPicRcdSize];
    Pic_EncodeRcd(*p, rec);
    Clip_WriteTagged(cursor, kClipTagPicture, int16_t(n), kPicRcdSize, rec);
    const int len = u->StrLen(p->name);
    // The terminating zero follows even an empty name, because the reader searches for it.
    if (len) std::memcpy(*cursor, p->name, size_t(len));
    (*cursor)[len] = 0;
    *cursor += len + 1;
    // A linked picture ends with its name. The reader loads the image from that file and expects
    // no length field.
    if (p->flags & PIC_LINKED) return;
    void* block = nullptr;
    int32_t size = 0;
    // An unlinked picture without an image still gets a length field, holding 0.
    if (!Pic_IsEmpty(p)) Pic_PackDib(Pic_Image(p), &block, 0, &size);
    pbase::StoreI32(*cursor, size);
    *cursor += 4;
    if (size) std::memcpy(*cursor, block, size_t(size));
    *cursor += size;
    FreeBlk(u, block);
    Leave(u, kSrcToClip);
}

int Pic_FromClip(PIC_LIST* l, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                 int mode) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromClip)) return -2;
    if (!l) return Fail(u, kSrcFromClip, 0xD003), -2;
    if (!cursor || !*cursor || !end) return Fail(u, kSrcFromClip, 0xD001), -2;
    if (mode < PIC_CLIP_REUSE || mode > PIC_CLIP_LOOKUP) return Fail(u, kSrcFromClip, 0xD005), -2;
    PICTURE scratch;
    Pic_Init(&scratch, 0);
    int hint = 0;
    // Reading moves a copy. The caller's cursor follows only when the whole private item has
    // passed its checks, so a malformed one leaves it in place.
    const uint8_t* at = *cursor;
    if (IsFull(format)) {
        uint8_t rec[kPicRcdSize];
        int16_t value = 0;
        if (!Clip_ReadTagged(&at, end, kClipTagPicture, &value, kPicRcdSize, rec)) return -2;
        // The name: a zero-terminated string of at most kPicNameMax characters.
        const size_t left = size_t(end - at);
        // The search stops at end or after kPicNameMax + 1 bytes, whichever comes first. Finding a
        // zero there is what allows the string to be built without a length.
        const void* zero =
            std::memchr(at, 0, left < size_t(kPicNameMax) + 1 ? left : kPicNameMax + 1);
        if (!zero) return -2;
        std::string name(reinterpret_cast<const char*>(at));
        at = static_cast<const uint8_t*>(zero) + 1;
        for (char& c : name)
            if (c == '\\') c = '/';
        PICTURE read{};
        Pic_DecodeRcd(rec, read);
        if (read.flags & PIC_RAW) return -2;
        std::vector<uint8_t> bytes;
        int32_t length = 0;
        if (!(read.flags & PIC_LINKED)) {
            if (end - at < 4) return -2;
            length = pbase::LoadI32(at);
            at += 4;
            // The length is compared with the bytes left instead of being added to the pointer, so
            // a huge value cannot carry it past end.
            if (length < 0 || length > end - at) return -2;
            bytes.assign(14, 0);
            bytes.insert(bytes.end(), at, at + length);
            at += length;
        }
        *cursor = at;
        // A tile whose picture graphic had no picture.
        if (!(read.flags & PIC_USED)) return 0;
        // The stored number only tells FindEqual where to look first. Number 12 read into a list
        // of 10 becomes 0, no hint.
        hint = value >= 1 && value <= l->count ? value : 0;
        read.util.Initialize(u);
        scratch = read;
        int r = 0;
        if (read.flags & PIC_LINKED) {
            r = Pic_LoadFile(&scratch, name.c_str(), Pic_ProjectPath());
        } else {
            if (!name.empty()) scratch.name = DupStr(u, name.c_str());
            MV_SECDIB* image = length > 0 ? Pic_GetImage(&scratch) : nullptr;
            if (image) r = Pic_DibFromMem(image, bytes.data(), length);
        }
        // A failed load does not refuse the item. Its image is dropped, result 3 also marks the
        // picture PIC_BAD, and the picture still goes on to the comparison.
        if (r != 0) {
            if (Pic_Image(&scratch)) Pic_FreeImage(&scratch);
            if (r == 3) scratch.flags |= PIC_BAD;
        }
        scratch.flags |= PIC_USED;
    } else if (format == kClipFmtDib) {
        // The header must be one the picture can be made of, with its
        // colour table and image inside the bytes given.
        const size_t left = size_t(end - at);
        ppaint::DibView v;
        if (left < ppaint::kDibHeaderSize) return -2;
        ppaint::DibHeader head;
        ppaint::ReadDibHeader(at, &head);
        if (head.size != ppaint::kDibHeaderSize) return -2;
        int headBytes = 0;
        if (u->UnpackDibInfo(at, nullptr, &headBytes, nullptr) != 0) return -2;
        const uint32_t image = head.imageSize;
        // Added in 64 bits, so an image size near 4 GB cannot wrap round and pass the comparison
        // with left.
        const uint64_t total = uint64_t(headBytes) + (image ? image : 0);
        if (total > left || ppaint::CheckDib(at, size_t(total ? total : left), &v) != 0) return -2;
        // A stated image size ends the DIB behind its image; with a size of 0 it is taken to reach
        // to end, and the cursor moves there.
        Pic_SetDib(&scratch, at, int32_t(image ? total : left));
        *cursor = at + (image ? total : left);
        if (!(scratch.flags & PIC_USED)) {
            Pic_Free(&scratch);
            return -2;
        }
    } else {
        return -2;
    }
    if (Pending(u)) {
        Pic_Free(&scratch);
        return Leave(u, kSrcFromClip), -2;
    }
    const int found = FindEqual(l, &scratch, hint);
    int result = found;
    // Only lookup is told apart: without an equal slot it answers -1 and leaves the list alone,
    // while the other modes add the scratch picture.
    if (mode == PIC_CLIP_LOOKUP) {
        if (!found) result = -1;
    } else if (!found) {
        result = Pic_AddToList(l, &scratch);
    }
    // The scratch picture is detached when the list took it.
    Pic_Free(&scratch);
    if (Pending(u)) return Leave(u, kSrcFromClip), -2;
    return result;
}

int Pic_PasteClip(PICTURE* p) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPasteClip)) return 0;
    if (!p) return Fail(u, kSrcPasteClip, 0xD003), 0;
    pui::ClipData data;
    if (!pui::ClipboardGet(data) || !data.HasDib()) return 0;
    const std::vector<uint8_t> dib = data.Dib();
    // Cleared once the clipboard offers a DIB, so an empty or oversized one leaves p without its
    // former picture. With no DIB on offer, p is untouched.
    Pic_Clear(p);
    if (dib.empty() || dib.size() > size_t(kClipMaxBlock)) return 0;
    int r = Pic_SetDib(p, dib.data(), int32_t(dib.size()));
    Leave(u, kSrcPasteClip);
    return r;
}

// ---- The services other modules reach pictures through ----

namespace {

// Has to agree with ClipWrite for the same n. An item of no picture takes 42 + 1 + 4 = 47 bytes.
int ClipSize(int n) {
    PIC_LIST* l = Pic_ProjectList();
    // A picture graphic without a picture travels as an item of no picture.
    if (!Clippable(l, n)) return kItemFixed + 1 + 4;
    return Pic_SizeClip(l, Clip_FullFormat(), n);
}

void ClipWrite(uint8_t** cursor, int n) {
    PIC_LIST* l = Pic_ProjectList();
    if (Clippable(l, n)) return Pic_ToClip(l, Clip_FullFormat(), cursor, n);
    if (!cursor || !*cursor) return;
    // A zeroed record carries no PIC_USED flag, which makes Pic_FromClip answer 0 after it has
    // moved past the item.
    uint8_t rec[kPicRcdSize] = {};
    Clip_WriteTagged(cursor, kClipTagPicture, 0, kPicRcdSize, rec);
    std::memset(*cursor, 0, 5); // empty name, no image
    *cursor += 5;
}

int ClipPaste(const uint8_t** cursor, const uint8_t* end, char*) {
    PIC_LIST* l = Pic_ProjectList();
    if (!l) return -2;
    return Pic_FromClip(l, Clip_FullFormat(), cursor, end, PIC_CLIP_REUSE);
}

void* WebMake() {
    // Zeroed first: the record is safe to free even when Pic_Init refused.
    auto* p = new (std::nothrow) PICTURE();
    if (p) Pic_Init(p, 0);
    return p;
}

int WebLoad(void* pic, const char* path) {
    return Pic_LoadFile(static_cast<PICTURE*>(pic), path, nullptr);
}

// The caller keeps its picture: the list takes a copy.
int WebAdd(void* pic) {
    PIC_LIST* l = Pic_ProjectList();
    if (!l || !pic) return 0;
    PICTURE copy;
    Pic_Init(&copy, 0);
    Pic_Copy(static_cast<PICTURE*>(pic), &copy);
    int n = Pic_AddToList(l, &copy);
    Pic_Free(&copy);
    return n;
}

// Frees what the picture holds, then the record from WebMake. Clearing the caller's pointer makes
// a second call do nothing.
void WebFree(void** pic) {
    if (!pic || !*pic) return;
    auto* p = static_cast<PICTURE*>(*pic);
    Pic_Free(p);
    delete p;
    *pic = nullptr;
}

// Gives a separate copy, which the caller releases with WebFree; null when the slot cannot be used
// or memory runs out.
void* WebFromList(int n) {
    PICTURE* s = Clippable(Pic_ProjectList(), n);
    if (!s) return nullptr;
    auto* p = static_cast<PICTURE*>(WebMake());
    if (p) Pic_Copy(s, p);
    return p;
}

int SdfPictures(TILE_RCDIO& io, int64_t) {
    PIC_LIST* l = Pic_ProjectList();
    if (!l) return Fail(U(), 0x0519, 0xD003);
    return Pic_WriteList(l, io, 1, Pic_ProjectPath());
}

} // namespace

void Pic_InstallHooks() {
    // The current table is fetched, changed in its picture entries and set again, so hooks
    // installed by others stay. The survey writer's table below is treated alike.
    TILE_CLIP_HOOKS c = Tile_ClipHooks();
    c.pictSize = ClipSize;
    c.pictWrite = ClipWrite;
    c.pictPaste = ClipPaste;
    Tile_SetClipHooks(&c);
    // Static, so the address given to Web_SetPicOps stays valid after this function returns.
    static const WEB_PIC_OPS kWeb = {WebMake, WebLoad, WebAdd, WebFree, WebFromList};
    Web_SetPicOps(&kWeb);
    SDF_WRITE_HOOKS s = Sdf_WriteHooks();
    s.writePictures = SdfPictures;
    Sdf_SetWriteHooks(&s);
}
