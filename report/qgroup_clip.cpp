// One question group in the private clipboard format, with what it refers
// to:
//   tagged item: u32 tag 1024, i16 the group's number in its list, the
//     68-byte image (zeros for a number that names no group)
//   only for a group with items: the name and its zero; per item the
//     52-byte image, then for a question item the question stream
//     (questionnaire/qst_clip.h), for a group item the referred group in
//     this same layout, when its rescale is above 0 the rescale item
//     (report/rescale.h), its own label and its zero and, in a point-scores
//     group, its point values as a block (i32 length and the bytes); then,
//     except for kind 1, the bin edges, output labels, output legends and
//     output values as blocks.
// A group item that leads back to a group being written is written as the
// tagged item of no group, so that groups using each other travel once.
#include <cstring>
#include <memory>
#include <vector>

#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "project/project.h"
#include "questionnaire/qst_clip.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"

using namespace rptutil;

namespace {

constexpr uint16_t kSrcSizeClip = 0x621E;
constexpr uint16_t kSrcToClip = 0x621F;
constexpr uint16_t kSrcFromClip = 0x6221;
constexpr int kTaggedSize = 6 + kQGroupRcdSize;

QST_STORE* Store() {
    return static_cast<QST_STORE*>(Proj_Get()->slot[PS_QST_STORE]);
}

// Writes one group's clipboard form at *cursor, or with a null cursor only
// counts its bytes: sizing and writing share the walk, so that the size is
// exactly what is written.
class Walk {
public:
    Walk(const QGROUP_LIST* list, uint32_t format, uint8_t** cursor)
        : list_(list), format_(format), cursor_(cursor) {}

    int Size() const { return size_; }

    void Group(int n) {
        MORVELL_UTIL* u = U();
        if (Pending(u)) return;
        const QGROUP* g = QGroup_Get(list_, n);
        for (int on : chain_)
            if (on == n) g = nullptr;
        uint8_t img[kQGroupRcdSize] = {};
        const int items = g && g->items && g->itemCount > 0 ? g->itemCount : 0;
        if (g) {
            QGROUP out = *g;
            out.itemCount = int16_t(items);
            QGroup_Encode(out, n, img);
        }
        size_ += kTaggedSize;
        if (cursor_) Clip_WriteTagged(cursor_, kClipTagQGroup, int16_t(n), kQGroupRcdSize, img);
        if (!items) return;
        chain_.push_back(n);
        Str(g->name);
        for (int k = 0; k < items && !Pending(u); ++k)
            Item(g, g->items[k]);
        if (QGroup_Kind(g) != QG_KIND_SCALES)
            for (const void* b :
                 {static_cast<const void*>(g->binEdges), static_cast<const void*>(g->labels),
                  static_cast<const void*>(g->legends), static_cast<const void*>(g->values)})
                Blk(b);
        chain_.pop_back();
        if (g->reserved != 0) Fail(u, cursor_ ? kSrcToClip : kSrcSizeClip, 0xD011);
    }

private:
    void Item(const QGROUP* g, const QGROUP_ITEM& i) {
        uint8_t img[kQGroupItemSize];
        QGroupItem_Encode(i, img);
        size_ += kQGroupItemSize;
        if (cursor_) {
            std::memcpy(*cursor_, img, kQGroupItemSize);
            *cursor_ += kQGroupItemSize;
        }
        if (int n = ItemRef_GroupNum(i.item)) {
            Group(n);
        } else {
            QST_STORE* s = Store();
            int q = ItemRef_QstNum(i.item);
            if (q > Qst_Count(s)) q = 0;
            if (cursor_)
                Qst_ToClip(s, format_, cursor_, q);
            else
                size_ += Qst_SizeClip(s, format_, q);
        }
        if (i.rescale > 0) {
            if (cursor_)
                Rescale_ToClip(Rescale_ProjectList(), format_, cursor_, i.rescale);
            else
                size_ += Rescale_SizeClip(Rescale_ProjectList(), format_, i.rescale);
        }
        Str(i.label);
        if (QGroup_Kind(g) == QG_KIND_POINTS) Blk(i.points);
    }
    void Str(const char* text) {
        MORVELL_UTIL* u = U();
        size_ += u->SizeClipStr(text, CLIP_TERM);
        if (cursor_) u->ToClipStr(cursor_, text, CLIP_TERM);
    }
    void Blk(const void* block) {
        MORVELL_UTIL* u = U();
        size_ += u->SizeClipSHOA(block);
        if (cursor_) u->ToClipSHOA(cursor_, block);
    }

    const QGROUP_LIST* list_;
    uint32_t format_;
    uint8_t** cursor_;
    int size_ = 0;
    std::vector<int> chain_;
};

// A group read from the clipboard before anything of it is pasted: the
// record with its blocks, and per item what its paste needs.
struct PARSED {
    QGROUP g{};
    int16_t srcNum = 0;
    bool empty = false;
    struct SUB {
        std::unique_ptr<PARSED> nested; // a group item's group
        int qst = 0;                    // a question item's identical question
        const uint8_t* rescale = nullptr;
        int rescaleFound = 0; // mode 3: the identical rescale or -1
    };
    std::vector<SUB> subs;

    PARSED() = default;
    PARSED(const PARSED&) = delete;
    PARSED& operator=(const PARSED&) = delete;
    ~PARSED() {
        if (!Pending(U())) {
            QGroup_FreeContents(&g);
            return;
        }
        ErrAside aside;
        QGroup_FreeContents(&g);
    }
};

struct PASTE {
    QGROUP_LIST* list;
    uint32_t format;
    const uint8_t* end;
    pui::Wnd* window;
};

// What a look-only paste of another object's item gives: its result, -2
// for a malformed item (nothing left on the error stack); the cursor moves
// past the item unless it was malformed.
template <class F> int Look(const uint8_t** p, F paste) {
    MORVELL_UTIL* u = U();
    const int depth = u->ErrStat_HowMany();
    const uint8_t* start = *p;
    int r = paste();
    if (Pending(u) && u->ErrStat_HowMany() > depth) return -3; // a real failure
    if (r == -2 || *p == start) {
        *p = start;
        return -2;
    }
    return r;
}

// Reads one group at *p without adding anything; 0 with *p past it, -2 for
// a malformed or too deeply nested group, -3 after a failure on the stack.
int Parse(const PASTE& ps, const uint8_t** p, int depth, PARSED* out) {
    MORVELL_UTIL* u = U();
    if (depth > kQGroupMax) return -2;
    uint8_t img[kQGroupRcdSize];
    const uint8_t* at = *p;
    if (!Clip_ReadTagged(&at, ps.end, kClipTagQGroup, &out->srcNum, kQGroupRcdSize, img)) return -2;
    QGroup_Decode(img, out->g);
    out->g.mu.Initialize(u);
    const int items = out->g.itemCount;
    if (items == 0) {
        out->empty = true;
        *p = at;
        return 0;
    }
    // Every item takes its 52 bytes at least.
    if (items < 0 || int64_t(items) * kQGroupItemSize > ps.end - at) return -2;
    ClipIn in{at, ps.end};
    out->g.name = in.Str(kQGroupNameMax);
    if (!in.ok) return -2;
    out->g.items = AllocBlk<QGROUP_ITEM>(u, long(items) * long(sizeof(QGROUP_ITEM)));
    if (!out->g.items) return -3;
    std::memset(static_cast<void*>(out->g.items), 0, size_t(items) * sizeof(QGROUP_ITEM));
    out->subs.resize(size_t(items));
    const int kind = QGroup_Kind(&out->g);
    for (int k = 0; k < items; ++k) {
        QGROUP_ITEM& i = out->g.items[k];
        PARSED::SUB& sub = out->subs[size_t(k)];
        if (ps.end - in.p < kQGroupItemSize) return -2;
        QGroupItem_Decode(in.p, i);
        i.mu.Initialize(u);
        in.p += kQGroupItemSize;
        if (ItemRef_GroupNum(i.item)) {
            sub.nested = std::make_unique<PARSED>();
            if (int r = Parse(ps, &in.p, depth + 1, sub.nested.get())) return r;
        } else {
            int r = Look(&in.p, [&] {
                return Qst_PasteFromClip(Store(), ps.format, &in.p, ps.end, nullptr, 0, 3,
                                         ps.window);
            });
            if (r < -1) return r;
            sub.qst = r > 0 ? r : 0;
        }
        if (i.rescale > 0) {
            sub.rescale = in.p;
            int r = Look(&in.p, [&] {
                return Rescale_FromClip(Rescale_ProjectList(), ps.format, &in.p, ps.end, 0, 3,
                                        ps.window);
            });
            if (r < -1) return r;
            sub.rescaleFound = r;
        }
        i.label = in.Str(kQGroupNameMax);
        if (kind == QG_KIND_POINTS) i.points = static_cast<float*>(in.Block());
        if (!in.ok) return -2;
    }
    if (kind != QG_KIND_SCALES) {
        out->g.binEdges = static_cast<float*>(in.Block());
        out->g.labels = static_cast<PACKEDSTR*>(in.Block());
        out->g.legends = static_cast<char*>(in.Block());
        out->g.values = static_cast<float*>(in.Block());
    }
    if (!in.ok || !QGroup_BlocksSound(&out->g)) return -2;
    *p = in.p;
    return Pending(u) ? -3 : 0;
}

// The list's group identical to g: first the one at the number it was
// copied as (1 for none), then every other from 1 upward; 0 for none.
int FindIdentical(const QGROUP_LIST* list, const QGROUP* g, int srcNum) {
    MORVELL_UTIL* u = U();
    const int first = srcNum > 0 ? srcNum : 1;
    if (first <= list->count && QGroup_IsIdentical(QGroup_Get(list, first), g)) return first;
    for (int n = 1; n <= list->count && !Pending(u); ++n)
        if (n != first && QGroup_IsIdentical(QGroup_Get(list, n), g)) return n;
    return 0;
}

// Pastes a parsed group by the mode: what it refers to first (nested
// groups in mode 1, rescales in mode 1; mode 3 only looks for them), then
// the group itself. The results of QGroup_FromClip.
int Commit(const PASTE& ps, PARSED* node, int position, int mode) {
    MORVELL_UTIL* u = U();
    if (node->empty) return 0;
    QGROUP& g = node->g;
    const int inner = mode == 3 ? 3 : 1;
    for (int k = 0; k < g.itemCount; ++k) {
        QGROUP_ITEM& i = g.items[k];
        PARSED::SUB& sub = node->subs[size_t(k)];
        if (sub.nested) {
            int r = Commit(ps, sub.nested.get(), 0, inner);
            if (r < 0 || Pending(u)) return r < 0 ? r : -1;
            i.item = r > 0 ? ITEM_REF(r | ITEM_REF_QGROUP) : 0;
        } else {
            // A question with no identical one in this project leaves the
            // item naming none: the group reports a missing question.
            i.item = ITEM_REF(sub.qst);
        }
        if (sub.rescale) {
            int r = sub.rescaleFound;
            if (mode != 3 && r <= 0) {
                const uint8_t* q = sub.rescale;
                r = Rescale_FromClip(Rescale_ProjectList(), ps.format, &q, ps.end, 0, 1, ps.window);
            }
            if (r < 0 || Pending(u)) return r < 0 ? r : -1;
            i.rescale = int16_t(r);
        }
    }
    const int found = FindIdentical(ps.list, &g, node->srcNum);
    if (Pending(u)) return -1;
    if (mode == 3 || (mode == 1 && found)) return found ? found : -1;
    if (found) {
        char* copy = CopyOfName(g.name);
        g.name = FreeBlk(u, g.name);
        g.name = copy;
    }
    if (App_CheckObjLimit(ps.window, OBJ_QGROUP, nullptr, nullptr) || Pending(u)) return -1;
    const int at = QGroup_Insert(ps.list, &g, position, 0);
    if (QGROUP* pasted = QGroup_Get(ps.list, at)) QGroup_Refresh(pasted, nullptr, nullptr, 0);
    return at > 0 ? at : -1;
}

} // namespace

int QGroup_SizeClip(const QGROUP_LIST* list, uint32_t format, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClip)) return 0;
    if (format != Clip_FullFormat()) return Fail(u, kSrcSizeClip, 0xD005), 0;
    Walk w(list, format, nullptr);
    w.Group(n);
    return Leave(u, kSrcSizeClip) ? 0 : w.Size();
}

void QGroup_ToClip(const QGROUP_LIST* list, uint32_t format, uint8_t** cursor, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClip)) return;
    if (format != Clip_FullFormat()) return void(Fail(u, kSrcToClip, 0xD005));
    if (!cursor || !*cursor) return void(Fail(u, kSrcToClip, 0xD002));
    Walk w(list, format, cursor);
    w.Group(n);
    Leave(u, kSrcToClip);
}

int QGroup_FromClip(QGROUP_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                    int position, int mode, pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromClip)) return 0;
    if (!window) return Fail(u, kSrcFromClip, 0xD001), 0;
    if (!cursor || !*cursor || !end) return Fail(u, kSrcFromClip, 0xD002), 0;
    if (!list) return Fail(u, kSrcFromClip, 0xD003), 0;
    if (format != Clip_FullFormat() || mode < 1 || mode > 3)
        return Fail(u, kSrcFromClip, 0xD005), 0;
    const PASTE ps{list, format, end, window};
    const uint8_t* p = *cursor;
    PARSED node;
    int r = Parse(ps, &p, 1, &node);
    if (r == -3) return Leave(u, kSrcFromClip), -1;
    if (r) return r;
    r = Commit(ps, &node, position, mode);
    if (Pending(u)) return Leave(u, kSrcFromClip), r < 0 ? r : -1;
    *cursor = p;
    return r;
}
