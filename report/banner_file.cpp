// Banners in the project file and on the clipboard.
//
// The section: a sized record of 2 bytes (i16 count, 0 to 100); per banner
// the banner block, the name block and seven label blocks per item
// (crosstab, outer, filter, header 1 to 3, column label; each the text and
// its zero, or length 0 for an empty text); then the checksum.
// Banner blocks by revision:
//   2915 and later: the current layout (banner.h), exactly 144 bytes for up
//     to two items, else 16 + 64 x count; files up to 2915 number the item
//     kinds from 0.
//   2901 to 2914: a 12-byte header (8 i16 sort-on item, 10 u8 count, 11 u8
//     flags) and 64 bytes per item.
//   2900 and older: 4 i16 sort-on item, 6 u8 count, then 44 bytes per item:
//     0 u16 old flags, 30 i16 part 1 (-g: group g), 32 i16 rescale 1,
//     34 i16 sort 1, 36 i16 part 2, 38 i16 rescale 2, 40 i16 sort 2,
//     42 i16 form select (negative: the report-on value).
//   Old flags: 0-2 kind from 0 (4 to 7 filter only), 3 no answers, 4 show
//   empty, 5 bit 0 of both bin flags, 6-8 the crosstab, outer and filter
//   label flags, 9-11 the header flags, 12 and 13 a sort code of 0 of part
//   1 and 2 reads as -1.
//
// The clipboard item: the tagged item (tag 64, the banner's number, the
// 144 bytes of the header and the first two item slots); for a banner with
// items the name and its zero, then per item its 64 bytes, seven
// zero-terminated strings (crosstab, outer, filter label and the three
// headers where their flags are set, else empty; then the column label) and
// the objects it refers to: the part 1 question or group (group for kind
// 4), the part 1 rescale, for kind 2 the part 2 question or group and its
// rescale, and the form select when above 0, each in its own clipboard form.
#include <cstring>
#include <memory>

#include "answers/formsel.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "project/project.h"
#include "questionnaire/qst_clip.h"
#include "questionnaire/qst_store.h"
#include "report/banner.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"
#include "tiles/txsty.h"
#include "util/progress.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcListWrite = 0x6261,
    kSrcWrite = 0x6262,
    kSrcRead = 0x6263,
    kSrcSizeClipOne = 0x625C,
    kSrcToClipOne = 0x625D,
    kSrcReadClipOne = 0x625E,
    kSrcReadSection = 0x626D,
    kSrcListRead = 0x626E,
    kSrcSizeClip = 0x6D89,
    kSrcToClip = 0x6D8A,
    kSrcFromClip = 0x6D8B,
};

constexpr int kBad = 3;
constexpr int kClipImage = Banner_StoredSize(2); // 144
constexpr int kMidHead = 12;
constexpr int kOldHead = 8;
constexpr int kOldItem = 44;

QST_STORE* Store() {
    return static_cast<QST_STORE*>(Proj_Get()->slot[PS_QST_STORE]);
}

// The flag that makes label k meaningful on the clipboard (0: always).
uint32_t LabelFlag(int k) {
    static constexpr uint32_t kFlags[7] = {BNI_XTAB_LABEL,
                                           BNI_OUTER_LABEL,
                                           BNI_FILTER_LABEL,
                                           BNI_HEADER1,
                                           BNI_HEADER2,
                                           BNI_HEADER3,
                                           0};
    return kFlags[k];
}

// Raises the kind of an item of a file that numbers kinds from 0.
void RaiseKind(BANNER_ITEM& i) {
    const uint32_t k = ((i.flags & BNI_KIND) + 1) & BNI_KIND;
    i.flags = (i.flags & ~BNI_KIND) | k;
}

// A text as a block of the text and its zero (none for an empty text).
int WriteText(TILE_RCDIO& io, const char* text, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (!text || !*text) return io.WriteBlock(nullptr, cs);
    const size_t n = std::strlen(text) + 1;
    char* b = AllocBlk<char>(u, long(n));
    if (!b) return Leave(u, kSrcWrite);
    std::memcpy(b, text, n);
    int rc = io.WriteBlock(b, cs);
    b = FreeBlk(u, b);
    return rc;
}

// A label block: ends in its zero within its data, at most 200 characters.
char* ReadText(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    char* t = TakeBlk<char>(io, cs, rc);
    if (!*rc && !TextBlockOk(t, kBannerTextMax)) *rc = kBad;
    return t;
}

// The name and the items' label blocks; the last step of every layout.
int ReadStrings(TILE_RCDIO& io, BANNER* b, uint32_t* cs, bool raiseKinds) {
    const int n = Banner_Count(b);
    if (b->sortOn < 1 || b->sortOn > n) b->sortOn = 1;
    int rc = 0;
    b->name = ReadText(io, cs, &rc);
    for (int k = 0; k < n && !rc; ++k) {
        BANNER_ITEM& i = b->items[k];
        if (raiseKinds) RaiseKind(i);
        for (int s = 0; s < 7 && !rc; ++s)
            BannerItem_SetLabel(&i, s, ReadText(io, cs, &rc));
    }
    return rc;
}

// An old item (revision 2900 and earlier).
void ReadOldItem(const uint8_t* in, BANNER_ITEM& i) {
    Banner_InitItem(&i);
    const uint32_t f = pbase::LoadU16(in);
    uint32_t kind = f & 7;
    if (kind > 3) kind = 2;
    uint32_t flags = kind + 1;
    flags |= f & (BNI_NO_ANSWERS | BNI_SHOW_EMPTY);
    flags |= ((f >> 6) & 7) << 5; // label flags
    flags |= ((f >> 9) & 7) << 8; // header flags
    i.flags = flags;
    auto ref = [](int16_t v) -> ITEM_REF {
        return v < 0 ? ITEM_REF(((-int(v)) & ITEM_REF_NUMBER) | ITEM_REF_QGROUP)
                     : ITEM_REF(v & ITEM_REF_NUMBER);
    };
    i.part1 = ref(pbase::LoadI16(in + 30));
    i.rescale1 = pbase::LoadI16(in + 32);
    i.bins1.sort = pbase::LoadI16(in + 34);
    i.part2 = ref(pbase::LoadI16(in + 36));
    i.rescale2 = pbase::LoadI16(in + 38);
    i.bins2.sort = pbase::LoadI16(in + 40);
    const int16_t sel = pbase::LoadI16(in + 42);
    i.formSel = sel < 0 ? int16_t(-1) : sel;
    if ((f & (1u << 12)) && i.bins1.sort == 0) i.bins1.sort = -1;
    if ((f & (1u << 13)) && i.bins2.sort == 0) i.bins2.sort = -1;
    const uint16_t bit0 = (f & (1u << 5)) ? 1 : 0;
    i.bins1.bin = i.bins2.bin = 0;
    i.bins1.binFlags = uint16_t(2 | bit0);
    i.bins2.binFlags = uint16_t(2 | bit0);
}

// Makes the banner from a block of the file's layout; 3 for a block whose
// size does not fit its count.
int FromBlock(const uint8_t* blk, int32_t size, int rev, BANNER** out) {
    MORVELL_UTIL* u = U();
    int n = 0, sortOn = 0, itemAt = 0, itemSize = kBannerItemSize;
    uint32_t flags = 0;
    BANNER head{};
    if (rev >= 2915) {
        if (size < kBannerHeadSize) return kBad;
        Banner_DecodeHead(blk, head, true);
        flags = head.flags;
        n = int(flags & BANNER_COUNT);
        if (n > kBannerItemMax || size != Banner_StoredSize(n)) return kBad;
        sortOn = head.sortOn;
        itemAt = kBannerHeadSize;
    } else if (rev >= 2901) {
        if (size < kMidHead) return kBad;
        n = blk[10];
        if (n > kBannerItemMax || size != kMidHead + kBannerItemSize * n) return kBad;
        sortOn = pbase::LoadI16(blk + 8);
        itemAt = kMidHead;
    } else {
        if (size < kOldHead) return kBad;
        n = blk[6];
        if (n > kBannerItemMax || size != kOldHead + kOldItem * n) return kBad;
        sortOn = pbase::LoadI16(blk + 4);
        itemAt = kOldHead;
        itemSize = kOldItem;
    }
    if (Banner_Resize(out, n)) return Leave(u, kSrcRead);
    BANNER* b = *out;
    b->flags = uint32_t(n) | (rev >= 2915 ? (flags & ~BANNER_COUNT) : 0);
    b->sortOn = int16_t(sortOn);
    if (rev >= 2915) b->reserved = head.reserved;
    for (int k = 0; k < n; ++k) {
        const uint8_t* in = blk + itemAt + size_t(itemSize) * size_t(k);
        BANNER_ITEM& i = b->items[k];
        if (rev > 2900) {
            BannerItem_Decode(in, i);
            i.mu.Initialize(u);
        } else {
            ReadOldItem(in, i);
        }
    }
    return 0;
}

int WriteOne(const BANNER* b, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const int n = Banner_Count(b);
    if (n > kBannerItemMax) return Fail(u, kSrcWrite, 0xD011);
    const int32_t size = Banner_StoredSize(n);
    uint8_t* blk = AllocBlk<uint8_t>(u, size);
    if (!blk) return Leave(u, kSrcWrite);
    std::memset(blk, 0, size_t(size));
    Banner_EncodeHead(*b, blk, true);
    for (int k = 0; k < n; ++k)
        BannerItem_Encode(b->items[k], blk + kBannerHeadSize + kBannerItemSize * k);
    int rc = io.WriteBlock(blk, cs);
    blk = FreeBlk(u, blk);
    if (!rc) rc = WriteText(io, b->name, cs);
    for (int k = 0; k < n && !rc; ++k)
        for (int s = 0; s < 7 && !rc; ++s)
            rc = WriteText(io, BannerItem_Label(&b->items[k], s), cs);
    return rc;
}

// ---- The clipboard walk ----

// Writes one banner's clipboard form at *cursor, or with a null cursor only
// counts its bytes, so that the size is exactly what is written.
class Walk {
public:
    Walk(uint32_t format, uint8_t** cursor) : format_(format), cursor_(cursor) {}
    int Size() const { return size_; }

    void Banner(const BANNER* b, int number) {
        uint8_t img[kClipImage] = {};
        const int n = b ? Banner_Count(b) : 0;
        if (b) {
            Banner_EncodeHead(*b, img, false);
            for (int k = 0; k < n && k < 2; ++k)
                BannerItem_Encode(b->items[k], img + kBannerHeadSize + kBannerItemSize * k);
        }
        size_ += kBannerClipSize;
        if (cursor_) Clip_WriteTagged(cursor_, kClipTagBanner, int16_t(number), kClipImage, img);
        if (!n) return;
        Str(b->name);
        for (int k = 0; k < n && !Pending(U()); ++k)
            Item(b->items[k]);
    }

private:
    void Item(const BANNER_ITEM& i) {
        uint8_t img[kBannerItemSize];
        BannerItem_Encode(i, img);
        size_ += kBannerItemSize;
        if (cursor_) {
            std::memcpy(*cursor_, img, kBannerItemSize);
            *cursor_ += kBannerItemSize;
        }
        for (int s = 0; s < 7; ++s) {
            const uint32_t f = LabelFlag(s);
            Str(!f || (i.flags & f) ? BannerItem_Label(&i, s) : nullptr);
        }
        const int kind = BannerItem_Kind(&i);
        if (kind == BANNER_KIND_2D || kind == BANNER_KIND_3D || kind == BANNER_KIND_GROUP) {
            Part(i.part1, kind == BANNER_KIND_GROUP);
            if (i.rescale1 > 0) Rescale(i.rescale1);
        }
        if (kind == BANNER_KIND_3D) {
            Part(i.part2, false);
            if (i.rescale2 > 0) Rescale(i.rescale2);
        }
        if (i.formSel > 0) {
            if (cursor_)
                FormSel_ToClip(FormSel_ProjectList(), format_, cursor_, i.formSel);
            else
                size_ += FormSel_SizeClip(FormSel_ProjectList(), format_, i.formSel);
        }
    }
    void Part(ITEM_REF r, bool groupOnly) {
        if (int g = ItemRef_GroupNum(r)) {
            if (cursor_)
                QGroup_ToClip(QGroup_ProjectList(), format_, cursor_, g);
            else
                size_ += QGroup_SizeClip(QGroup_ProjectList(), format_, g);
        } else if (int q = groupOnly ? 0 : ItemRef_QstNum(r)) {
            QST_STORE* s = Store();
            if (q > Qst_Count(s)) q = 0;
            if (cursor_)
                Qst_ToClip(s, format_, cursor_, q);
            else
                size_ += Qst_SizeClip(s, format_, q);
        }
    }
    void Rescale(int n) {
        if (cursor_)
            Rescale_ToClip(Rescale_ProjectList(), format_, cursor_, n);
        else
            size_ += Rescale_SizeClip(Rescale_ProjectList(), format_, n);
    }
    void Str(const char* text) {
        MORVELL_UTIL* u = U();
        size_ += u->SizeClipStr(text, CLIP_TERM);
        if (cursor_) u->ToClipStr(cursor_, text, CLIP_TERM);
    }

    uint32_t format_;
    uint8_t** cursor_;
    int size_ = 0;
};

// A nested paste: its result, -2 for a malformed item (nothing left on the
// error stack, the cursor where it was), -3 for a failure on the stack.
template <class F> int Nested(const uint8_t** p, F paste) {
    MORVELL_UTIL* u = U();
    const int depth = u->ErrStat_HowMany();
    const uint8_t* start = *p;
    int r = paste();
    if (Pending(u) && u->ErrStat_HowMany() > depth) return -3;
    if (r == -2 || *p == start) {
        *p = start;
        return -2;
    }
    return r;
}

// Reads one banner's clipboard item. Nested groups, rescales and form
// selects are pasted in the given mode (3 only looks for identical ones);
// questions are only looked for. 0 with the banner (null for an item of no
// banner), -2 malformed, -3 a failure on the stack, or a nested paste's
// negative result.
int ReadClip(uint32_t format, const uint8_t** cursor, const uint8_t* end, BANNER** out, int* number,
             pui::Wnd* window, int inner) {
    MORVELL_UTIL* u = U();
    uint8_t img[kClipImage];
    int16_t num = 0;
    const uint8_t* at = *cursor;
    if (!Clip_ReadTagged(&at, end, kClipTagBanner, &num, kClipImage, img)) return -2;
    if (number) *number = num;
    BANNER head{};
    Banner_DecodeHead(img, head, false);
    const uint32_t flags = head.flags;
    const int n = int(flags & BANNER_COUNT);
    if (n == 0) {
        *cursor = at;
        return 0;
    }
    if (n > kBannerItemMax || int64_t(n) * kBannerItemSize > end - at) return -2;
    BANNER* b = nullptr;
    if (Banner_Resize(&b, n)) return -3;
    auto fail = [&](int r) {
        ErrAside aside;
        Banner_Free(&b);
        return r;
    };
    b->flags = uint32_t(n) | (flags & (BANNER_OVERALL | BANNER_WHOLE_GROUP));
    b->sortOn = head.sortOn;
    if (b->sortOn < 1 || b->sortOn > n) b->sortOn = 1;
    ClipIn in{at, end};
    b->name = in.Str(kBannerTextMax);
    if (!in.ok) return fail(-2);
    for (int k = 0; k < n; ++k) {
        BANNER_ITEM& i = b->items[k];
        if (end - in.p < kBannerItemSize) return fail(-2);
        BannerItem_Decode(in.p, i);
        i.mu.Initialize(u);
        in.p += kBannerItemSize;
        for (int s = 0; s < 7; ++s)
            BannerItem_SetLabel(&i, s, in.Str(kBannerTextMax));
        if (!in.ok) return fail(-2);
        const int kind = BannerItem_Kind(&i);
        auto part = [&](ITEM_REF* r, bool groupOnly) {
            if (ItemRef_GroupNum(*r)) {
                int g = Nested(&in.p, [&] {
                    return QGroup_FromClip(QGroup_ProjectList(), format, &in.p, end, 0, inner,
                                           window);
                });
                if (g < -1) return g;
                *r = g > 0 ? ITEM_REF(g | ITEM_REF_QGROUP) : ITEM_REF(0);
            } else if (!groupOnly && ItemRef_QstNum(*r)) {
                int q = Nested(&in.p, [&] {
                    return Qst_PasteFromClip(Store(), format, &in.p, end, nullptr, 0,
                                             QST_PASTE_ONLY_SAME, window);
                });
                if (q < -1) return q;
                // No identical question in this project: the item names
                // none, and its figures report the missing question.
                *r = ITEM_REF(q > 0 ? q & ITEM_REF_NUMBER : 0);
            }
            return 0;
        };
        auto rescale = [&](int16_t* r) {
            int got = Nested(&in.p, [&] {
                return Rescale_FromClip(Rescale_ProjectList(), format, &in.p, end, 0, inner,
                                        window);
            });
            if (got < -1) return got;
            *r = int16_t(got > 0 ? got : 0);
            return 0;
        };
        int r = 0;
        if (kind == BANNER_KIND_2D || kind == BANNER_KIND_3D || kind == BANNER_KIND_GROUP) {
            r = part(&i.part1, kind == BANNER_KIND_GROUP);
            if (!r && i.rescale1 > 0) r = rescale(&i.rescale1);
        }
        if (!r && kind == BANNER_KIND_3D) {
            r = part(&i.part2, false);
            if (!r && i.rescale2 > 0) r = rescale(&i.rescale2);
        }
        if (!r && i.formSel > 0) {
            int got = Nested(&in.p, [&] {
                return FormSel_FromClip(FormSel_ProjectList(), format, &in.p, end, 0, inner,
                                        window);
            });
            if (got < -1)
                r = got;
            else
                i.formSel = int16_t(got > 0 ? got : 0);
        }
        if (r) return fail(r);
        if (Pending(u)) return fail(-3);
    }
    *cursor = in.p;
    *out = b;
    return 0;
}

} // namespace

// ---- The project file ----

int Banner_Write(const BANNER* b, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!b) return Fail(u, kSrcWrite, 0xD003);
    int rc = WriteOne(b, io, cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWrite);
    return rc;
}

namespace {

int ReadBanner(TILE_RCDIO& io, BANNER** holder, uint32_t* cs, bool mayBeNone) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!holder || *holder) return Fail(u, kSrcRead, 0xD005);
    const int rev = io.Revision();
    int rc = 0;
    uint8_t* blk = TakeBlk<uint8_t>(io, cs, &rc);
    if (!rc && !blk && mayBeNone) return 0;
    BANNER* b = nullptr;
    if (!rc) rc = blk ? FromBlock(blk, BlkSize(blk), rev, &b) : kBad;
    blk = FreeBlk(u, blk);
    if (!rc) rc = ReadStrings(io, b, cs, rev <= 2915 && rev > 2900);
    if (!rc && Pending(u)) rc = Leave(u, kSrcRead);
    if (rc) {
        ErrAside aside;
        Banner_Free(&b);
        return rc;
    }
    *holder = b;
    return 0;
}

} // namespace

int Banner_Read(TILE_RCDIO& io, BANNER** holder, uint32_t* cs) {
    return ReadBanner(io, holder, cs, false);
}

int Banner_ReadOwn(TILE_RCDIO& io, BANNER** holder, uint32_t* cs) {
    return ReadBanner(io, holder, cs, true);
}

int Banner_WriteOwn(const BANNER* b, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    return b ? Banner_Write(b, io, cs) : io.WriteBlock(nullptr, cs);
}

int BannerList_Write(const BANNER_LIST* list, TILE_RCDIO& io) {
    return ListWriteSection(
        list, io, 8, kSrcListWrite,
        [&](const BANNER_ENTRY& e, int, uint32_t* cs) { return WriteOne(e.banner, io, cs); });
}

int BannerList_ReadSection(TILE_RCDIO& io, BANNER_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadSection)) return TopErr(u);
    if (!holder || *holder) return Fail(u, kSrcReadSection, 0xD005);
    BANNER_LIST* l = nullptr;
    if (BannerList_New(&l)) return Leave(u, kSrcReadSection);
    uint32_t cs = 0;
    int count = 0;
    int rc = ReadCountRcd(io, &cs, kBannerMax, &count);
    if (!rc && count > 0) {
        l->recs = AllocBlk<BANNER_ENTRY>(u, long(count) * long(sizeof(BANNER_ENTRY)));
        if (!l->recs)
            rc = Leave(u, kSrcListRead);
        else
            std::memset(static_cast<void*>(l->recs), 0, size_t(count) * sizeof(BANNER_ENTRY));
    }
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    for (int k = 0; !rc && k < count; ++k) {
        if (fp && fp->IsStarted() && io.Position() >= 0) fp->SetValue(int32_t(io.Position()));
        BANNER* b = nullptr;
        rc = Banner_Read(io, &b, &cs);
        if (!rc) {
            l->recs[k].banner = b;
            l->count = int16_t(k + 1);
        }
    }
    if (!rc) rc = io.ReadCS(cs);
    return ListEndRead(rc, l, holder, BannerList_Free, kSrcReadSection);
}

// ---- The clipboard ----

int Banner_SizeClipOne(const BANNER* b, uint32_t format, int number) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClipOne)) return 0;
    if (format != Clip_FullFormat()) return Fail(u, kSrcSizeClipOne, 0xD005), 0;
    Walk w(format, nullptr);
    w.Banner(b, number);
    return Leave(u, kSrcSizeClipOne) ? 0 : w.Size();
}

void Banner_ToClipOne(const BANNER* b, uint32_t format, uint8_t** cursor, int number) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClipOne)) return;
    if (format != Clip_FullFormat()) return void(Fail(u, kSrcToClipOne, 0xD005));
    if (!cursor || !*cursor) return void(Fail(u, kSrcToClipOne, 0xD002));
    Walk w(format, cursor);
    w.Banner(b, number);
    Leave(u, kSrcToClipOne);
}

int Banner_ReadClipOne(uint32_t format, const uint8_t** cursor, const uint8_t* end, BANNER** out,
                       int* number, pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadClipOne)) return -1;
    if (!cursor || !*cursor || !end || !out) return Fail(u, kSrcReadClipOne, 0xD002), -1;
    if (format != Clip_FullFormat()) return Fail(u, kSrcReadClipOne, 0xD005), -1;
    // A look-only pass first, so that malformed data adds nothing.
    const uint8_t* probe = *cursor;
    BANNER* b = nullptr;
    int r = ReadClip(format, &probe, end, &b, nullptr, window, 3);
    {
        ErrAside aside;
        Banner_Free(&b);
    }
    if (r == -2 || r == -3) return r == -3 ? (Leave(u, kSrcReadClipOne), -1) : -2;
    r = ReadClip(format, cursor, end, out, number, window, 1);
    if (r == -3) return Leave(u, kSrcReadClipOne), -1;
    return r;
}

int Banner_SizeClip(const BANNER_LIST* list, uint32_t format, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClip)) return 0;
    if (format != Clip_FullFormat()) return Fail(u, kSrcSizeClip, 0xD005), 0;
    return Banner_SizeClipOne(BannerList_Get(list, n), format, n);
}

void Banner_ToClip(const BANNER_LIST* list, uint32_t format, uint8_t** cursor, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClip)) return;
    if (format != Clip_FullFormat()) return void(Fail(u, kSrcToClip, 0xD005));
    Banner_ToClipOne(BannerList_Get(list, n), format, cursor, n);
}

int Banner_FromClip(BANNER_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                    int position, int mode, pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromClip)) return -1;
    if (!list) return Fail(u, kSrcFromClip, 0xD003), -1;
    if (!window) return Fail(u, kSrcFromClip, 0xD001), -1;
    if (format != Clip_FullFormat() || mode < 1 || mode > 3)
        return Fail(u, kSrcFromClip, 0xD005), -1;
    if (!cursor || !*cursor || !end) return Fail(u, kSrcFromClip, 0xD002), -1;
    // A look-only paste pastes nothing of what the banner refers to.
    const uint8_t* p = *cursor;
    BANNER* b = nullptr;
    int number = 0;
    int r = 0;
    {
        const uint8_t* probe = p;
        r = ReadClip(format, &probe, end, &b, nullptr, window, 3);
        ErrAside aside;
        Banner_Free(&b);
    }
    if (r == -3) return Leave(u, kSrcFromClip), -1;
    if (r < 0) return r;
    r = ReadClip(format, &p, end, &b, &number, window, mode == 3 ? 3 : 1);
    if (r == -3) return Leave(u, kSrcFromClip), -1;
    if (r < 0) return r;
    *cursor = p;
    if (!b) return 0;
    auto drop = [&](int result) {
        ErrAside aside;
        Banner_Free(&b);
        return result;
    };
    int found = 0;
    if (number >= 1 && number <= list->count && Banner_IsEqual(BannerList_Get(list, number), b))
        found = number;
    for (int k = 1; !found && k <= list->count; ++k)
        if (k != number && Banner_IsEqual(BannerList_Get(list, k), b)) found = k;
    if (mode == 3) return drop(found ? found : -1);
    if (mode == 1 && found) return drop(found);
    if (mode == 2 && found) {
        char* copy = CopyOfName(b->name);
        b->name = FreeBlk(u, b->name);
        b->name = copy;
    }
    if (App_CheckObjLimit(window, OBJ_BANNER, nullptr, nullptr) || Pending(u)) return drop(-1);
    const int at = BannerList_Insert(list, &b, position);
    if (at <= 0) return drop(-1);
    return at;
}
