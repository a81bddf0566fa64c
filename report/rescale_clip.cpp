// One rescale in the private clipboard format: a tagged item (tag 256, the
// rescale's number in its list, the 56-byte image; zeros for a number out of
// range), for a scale source the scale's own item, then for any source the
// name and its zero and five blocks (an i32 length and the bytes): mapping
// table, labels, legends, values, input block.
#include <cstring>

#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "project/project.h"
#include "questionnaire/scale_clip.h"
#include "questionnaire/scale_list.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"

using namespace rptutil;

namespace {

constexpr uint16_t kSrcSizeClip = 0x6588;
constexpr uint16_t kSrcToClip = 0x041A;
constexpr uint16_t kSrcFromClip = 0x658A;
constexpr int kItemSize = 6 + kRescaleRcdSize;

SCALE_LIST* Scales() {
    return static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
}

// The scale number the item carries for a scale source: the scale itself
// when it exists, else the empty scale item.
int ClipScale(const RESCALE* r) {
    const SCALE_LIST* s = Scales();
    return r->source > 0 && s && r->source <= s->count ? r->source : 0;
}

const void* Blocks(const RESCALE* r, int i) {
    const void* b[] = {r->map, r->labels, r->legends, r->values, r->input};
    return b[i];
}

// The scale paste, whose refusals of a malformed item leave nothing on the
// error stack here: the rescale refuses the whole item instead.
int PasteScale(uint32_t format, const uint8_t** cursor, const uint8_t* end, int mode,
               pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    int depth = u->ErrStat_HowMany();
    const uint8_t* start = *cursor;
    int n = Scale_FromClip(Scales(), format, cursor, end, 0, mode, window);
    if (*cursor == start || n == 0)
        while (u->ErrStat_HowMany() > depth)
            u->ErrStat_Clear(0);
    return *cursor == start ? -2 : n;
}

} // namespace

int Rescale_SizeClip(const RESCALE_LIST* list, uint32_t format, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClip)) return 0;
    if (format != Clip_FullFormat()) return Fail(u, kSrcSizeClip, 0xD005), 0;
    const RESCALE* r = Rescale_Get(list, n);
    if (!r) return kItemSize;
    int size = kItemSize;
    if (r->source > 0) size += Scale_SizeClip(Scales(), format, ClipScale(r));
    if (r->source != 0) {
        size += u->SizeClipStr(r->name, CLIP_TERM);
        for (int i = 0; i < 5; ++i)
            size += 4 + BlkSize(Blocks(r, i));
    }
    return Leave(u, kSrcSizeClip) ? 0 : size;
}

void Rescale_ToClip(const RESCALE_LIST* list, uint32_t format, uint8_t** cursor, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClip)) return;
    if (format != Clip_FullFormat()) return void(Fail(u, kSrcToClip, 0xD005));
    if (!cursor || !*cursor) return void(Fail(u, kSrcToClip, 0xD002));
    const RESCALE* r = Rescale_Get(list, n);
    uint8_t img[kRescaleRcdSize] = {};
    if (r) Rescale_EncodeRcd(*r, img);
    Clip_WriteTagged(cursor, kClipTagRescale, int16_t(n), kRescaleRcdSize, img);
    if (r && r->source > 0) Scale_ToClip(Scales(), format, cursor, ClipScale(r));
    if (r && r->source != 0 && !Pending(u)) {
        u->ToClipStr(cursor, r->name, CLIP_TERM);
        for (int i = 0; i < 5; ++i)
            u->ToClipSHOA(cursor, Blocks(r, i));
    }
    Leave(u, kSrcToClip);
}

int Rescale_FromClip(RESCALE_LIST* list, uint32_t format, const uint8_t** cursor,
                     const uint8_t* end, int position, int mode, pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromClip)) return 0;
    if (format != Clip_FullFormat() || mode < 1 || mode > 3)
        return Fail(u, kSrcFromClip, 0xD005), 0;
    if (!cursor || !*cursor || !end) return Fail(u, kSrcFromClip, 0xD002), 0;
    if (!window) return Fail(u, kSrcFromClip, 0xD001), 0;
    if (!list) return Fail(u, kSrcFromClip, 0xD003), 0;
    const uint8_t* p = *cursor;
    if (!Clip_HasTag(p, end, kClipTagRescale)) return 0;
    int16_t srcNum = 0;
    uint8_t img[kRescaleRcdSize];
    if (!Clip_ReadTagged(&p, end, kClipTagRescale, &srcNum, kRescaleRcdSize, img)) return -2;
    RESCALE r;
    Rescale_DecodeRcd(img, r);
    r.mu.Initialize(u);
    if (r.source == RESCALE_SRC_NONE) {
        *cursor = p;
        return 0;
    }

    // The scale item is first only looked up, so that a malformed rescale
    // behind it, a look-up of mode 3 or a full list adds no scale.
    const uint8_t* scaleItem = p;
    int scale = 0;
    if (r.source > 0) {
        scale = PasteScale(format, &p, end, 3, window);
        if (scale == -2 || scale == 0 || Pending(u)) return -2;
    }
    ClipIn in{p, end};
    r.name = in.Str(kNameMax);
    r.map = static_cast<uint8_t*>(in.Block());
    r.labels = static_cast<PACKEDSTR*>(in.Block());
    r.legends = static_cast<char*>(in.Block());
    r.values = static_cast<float*>(in.Block());
    r.input = in.Block();
    auto drop = [&] {
        if (!Pending(u)) return Rescale_FreeParts(&r);
        ErrAside aside;
        Rescale_FreeParts(&r);
    };
    if (!in.ok || Pending(u) || !Rescale_BlocksSound(&r)) {
        drop();
        Leave(u, kSrcFromClip);
        return -2;
    }

    int found = 0;
    if (r.source < 0 || scale > 0) {
        if (scale > 0) r.source = int16_t(scale);
        int keep = srcNum >= 1 && srcNum <= list->count ? srcNum : 0;
        if (keep && Rescale_IsSame(Rescale_Get(list, keep), &r)) found = keep;
        for (int i = 1; !found && i <= list->count; ++i)
            if (i != keep && Rescale_IsSame(Rescale_Get(list, i), &r)) found = i;
    }
    if (mode == 3 || (mode == 1 && found)) {
        drop();
        *cursor = in.p;
        return found ? found : -1;
    }
    if (mode == 2 && found) {
        char* copy = CopyOfName(r.name);
        r.name = FreeBlk(u, r.name);
        r.name = copy;
    }
    if (App_CheckObjLimit(window, OBJ_RESCALE, nullptr, nullptr) || Pending(u)) {
        drop();
        return -1;
    }
    if (r.source > 0 && scale < 0) {
        // No identical scale: the rescale brings its own.
        const uint8_t* q = scaleItem;
        scale = PasteScale(format, &q, end, 1, window);
        if (scale <= 0 || Pending(u)) {
            drop();
            return -1;
        }
        r.source = int16_t(scale);
    }
    int at = Rescale_Insert(list, &r, position, 0);
    if (!at) {
        drop();
        return -1;
    }
    *cursor = in.p;
    return at;
}
