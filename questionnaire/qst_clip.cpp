// Questions and grids in clipboard data: stream size, write and read, and the
// pastes that reuse an identical question or grid or add the pasted one.
//
// A paste changes nothing when the stream is malformed: every part is read
// and checked before anything is added. Scales are first looked up without
// adding (scale mode 3), which also finds where each scale item ends; a scale
// that has no identical one is added only once the rest of the stream has
// been found sound.
#include "questionnaire/qst_clip.h"

#include <cstring>
#include <vector>

#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_clip.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_refs.h"

using namespace pbase;

namespace {

constexpr uint16_t kSrcSizeClip = 0x0328;
constexpr uint16_t kSrcToClip = 0x0329;
constexpr uint16_t kSrcFromClip = 0x0336;
constexpr uint16_t kSrcPaste = 0x032A;
constexpr uint16_t kSrcGridSize = 0x033C;
constexpr uint16_t kSrcGridTo = 0x033D;
constexpr uint16_t kSrcGridFrom = 0x033E;
constexpr uint16_t kSrcGridPaste = 0x033F;

constexpr int kRptLabelMax = kQstRptLabelMax;
constexpr int kTextMax = 2000;
constexpr int kGridNameMax = 200;

MORVELL_UTIL* U() {
    return ScUtil();
}

// The project's table; without one, one language in slot 0, and a paste
// maps the block's one language to it.
const LANG_TABLE* Table() {
    static LANG_TABLE single = [] {
        LANG_TABLE t{};
        t.count = t.slots = 1;
        t.addedSlot = t.sourceSlot = -1;
        t.langNum[0] = 1;
        t.pastedCount = 1;
        std::memset(t.pasteMap, 255, sizeof t.pasteMap);
        t.pasteMap[0] = 0;
        return t;
    }();
    const LANG_TABLE* t = Lang_ProjectTable();
    return t ? t : &single;
}

int SlotCount() {
    const LANG_TABLE* t = Table();
    return t->slots >= 1 && t->slots <= kLangMax ? t->slots : 1;
}

int32_t BlockSize(const void* b) {
    return b ? U()->ShoSize(b) : 0;
}

bool SameUid(const char* a, const char* b) {
    char x[kQstUidSize], y[kQstUidSize];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    x[kQstUidSize - 1] = y[kQstUidSize - 1] = 0;
    return MORVELL_UTIL::StrCmpi(x, y) == 0;
}

void Changed() {
    if (Proj_Get()) Proj_SetChanged(PROJ_CHG_STRUCT);
}

// ---- Record images ----
// Question image, 64 bytes: 0 utility, 4 kind word, 8 options, 12 flag
// word, 16 unique ID (14), 32 text, 36 report label, 40 scale, 42 grid,
// 44 minimum, 45 maximum, 48 cleaning slots, 52 export choices, 56 answer
// column, 58 answer scale, 60 written answers. Grid image, 72 bytes:
// 0 utility, 4 name, 8 unique ID (14), 22 flags, 24 rows, 28/32/36 row
// labels, report labels and marks, 40 columns, 44/48/52 column headings,
// report labels and marks, 56 matrix, 60 extra question, 64 automatic
// groups, 68 column values. Pointer places are zero. The question store's
// file code writes the same images.

void DecodeQst(const uint8_t* in, QST_RCD& q) {
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    q.util.Initialize(U());
    Qst_DecodeRcd(in, q);
}

void DecodeGrid(const uint8_t* in, GRID_RCD& g) {
    std::memset(static_cast<void*>(&g), 0, sizeof g);
    g.util.Initialize(U());
    Grid_DecodeRcd(in, kGridRcdImageSize, g);
}

// ---- Bounded reading ----

// Reads over [p, end); the first malformed part sets ok false. The language
// readers report what they refuse; those reports are taken back, so that a
// malformed stream is one refusal and leaves nothing on the error stack.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    template <class READ> bool Quiet(READ read) {
        if (!ok) return false;
        int depth = U()->ErrStat_HowMany();
        if (!read()) {
            while (U()->ErrStat_HowMany() > depth)
                U()->ErrStat_Clear(0);
            ok = false;
        }
        return ok;
    }
    LANG_TEXT_SET* Text(int max) {
        LANG_TEXT_SET* set = nullptr;
        Quiet([&] { return Lang_FromClipText(Table(), Lang_ClipFormat(), &p, end, &set, max); });
        return set;
    }
    LANG_LABEL_SET* Labels() {
        LANG_LABEL_SET* set = nullptr;
        Quiet([&] { return Lang_FromClipLabels(Table(), Lang_ClipFormat(), &p, end, &set); });
        return set;
    }
    // A block (i32 length and the bytes), checked against the data there.
    bool Block(const uint8_t** bytes, int32_t* len) {
        if (!ok) return false;
        ByteReader r(p, size_t(end - p));
        int32_t n = r.I32();
        const uint8_t* b = n >= 0 ? r.Take(size_t(n)) : nullptr;
        if (!r.Ok() || !b) return ok = false;
        *bytes = b;
        *len = n;
        p = r.Here();
        return true;
    }
    // A block into a sized heap block (null when empty).
    void* HeapBlock(const uint8_t** bytes, int32_t* len) {
        if (!Block(bytes, len) || !*len) return nullptr;
        void* b = nullptr;
        if (U()->ShoAlloc(&b, *len))
            std::memcpy(b, *bytes, size_t(*len));
        else
            ok = false;
        return b;
    }
    // A string and its zero, cut to max characters (null when empty).
    char* Str(int max) {
        if (!ok || p >= end) return Fail();
        const void* z = std::memchr(p, 0, size_t(end - p));
        if (!z) return Fail();
        size_t len = size_t(static_cast<const uint8_t*>(z) - p);
        size_t keep = len < size_t(max) ? len : size_t(max);
        char* s = nullptr;
        if (keep) {
            if (!U()->ShoAlloc(&s, int32_t(keep + 1))) return Fail();
            std::memcpy(s, p, keep);
            s[keep] = 0;
        }
        p += len + 1;
        return s;
    }
    char* Fail() {
        ok = false;
        return nullptr;
    }
};

// One scale item: looked up without adding; on success the cursor is past
// it. 0 no scale, n an identical scale, -1 none identical (the item is
// sound), -2 malformed (nothing left on the error stack).
int ProbeScale(QST_STORE* s, Reader& rd, pui::Wnd* context) {
    if (!rd.ok) return -2;
    int depth = U()->ErrStat_HowMany();
    const uint8_t* at = rd.p;
    int r = Scale_FromClip(s->scales, Lang_ClipFormat(), &rd.p, rd.end, 0, 3, context);
    if (r == -2 || U()->ErrStat_HowMany() > depth) {
        // Only a malformed item is a refusal of the stream; any other error
        // stays for the caller.
        if (U()->ErrStat_HowMany() > depth && U()->ErrStat_GetErr(0) != MVERR_DATA) return -3;
        while (U()->ErrStat_HowMany() > depth)
            U()->ErrStat_Clear(0);
        rd.p = at;
        rd.ok = false;
        return -2;
    }
    return r;
}

// Adds the scale item at p (known sound and without an identical scale).
int AddScale(QST_STORE* s, const uint8_t* p, const uint8_t* end, pui::Wnd* context) {
    return Scale_FromClip(s->scales, Lang_ClipFormat(), &p, end, 0, 1, context);
}

// The cleaning-slot block: a slot count and one 32-bit entry per slot.
bool CleanBlockSound(const uint8_t* b, int32_t n) {
    if (!n) return true;
    if (n < 4) return false;
    uint32_t count = LoadU32(b);
    return count <= uint32_t(QST_CLEAN_MAX_SLOT + 1) && int64_t(n) >= 4 + 4 * int64_t(count);
}
// The export-choices block: a count byte and that many choice bytes.
bool ExpBlockSound(const uint8_t* b, int32_t n) {
    return !n || n >= 1 + int32_t(b[0]);
}

// ---- Reading a question ----

// Reads the private question stream; scaleMode 1 adds a scale that has no
// identical one, 3 never adds. Results as Qst_FromClip; *present 0 when the
// stream said nothing follows.
int ReadQst(QST_STORE* s, const uint8_t** cursor, const uint8_t* end, int* srcNum, QST_RCD* q,
            int scaleMode, pui::Wnd* context, bool* present) {
    *present = false;
    const uint8_t* p = *cursor;
    if (p >= end) return -2;
    if (*p == 0) {
        *cursor = p + 1;
        if (srcNum) *srcNum = 0;
        return 0;
    }
    ++p;
    int16_t src = 0;
    uint8_t img[kQstImageSize];
    if (!Clip_ReadTagged(&p, end, kClipTagQst, &src, kQstImageSize, img)) return -2;
    QST_RCD r;
    DecodeQst(img, r);
    if ((r.kind & 0xFFF) != kQstRcdKind) return -2;
    r.flags &= ~QST_F_ANSWERED;

    Reader rd{p, end};
    r.rptLabel = rd.Text(kRptLabelMax);
    r.text = rd.Text(kTextMax);
    const uint8_t* scaleAt = rd.p;
    int scale = ProbeScale(s, rd, context);
    const uint8_t *clean = nullptr, *exp = nullptr;
    int32_t cleanLen = 0, expLen = 0;
    r.clean = static_cast<QST_CLEAN_SLOTS*>(rd.HeapBlock(&clean, &cleanLen));
    r.expChoices = static_cast<uint8_t*>(rd.HeapBlock(&exp, &expLen));
    if (scale == -3 || !rd.ok || !CleanBlockSound(clean, cleanLen) || !ExpBlockSound(exp, expLen)) {
        Qst_FreeMembers(&r);
        return scale == -3 ? -1 : -2;
    }
    if (scale == -1 && scaleMode == 1) scale = AddScale(s, scaleAt, end, context);
    if (scale < 0 || ScErr_Pending()) {
        Qst_FreeMembers(&r);
        // A look-up that finds no identical scale has read the whole stream.
        if (scale == -1 && scaleMode != 1 && !ScErr_Pending()) *cursor = rd.p;
        return -1;
    }
    r.scale = int16_t(scale);
    *cursor = rd.p;
    *present = true;
    if (srcNum) *srcNum = src >= 1 && src <= s->count ? src : 0;
    std::memcpy(static_cast<void*>(q), &r, sizeof r);
    return 0;
}

bool ArgsOk(uint16_t src, QST_STORE* s, const void* cursor, pui::Wnd* context, int mode) {
    if (!s) {
        QErr_Report(src, MVERR_NULL_OBJECT);
        return false;
    }
    if (!cursor) {
        QErr_Report(src, MVERR_NULL_HOLDER);
        return false;
    }
    if (!context) {
        QErr_Report(src, MVERR_NULL_ARG);
        return false;
    }
    if (mode < 1 || mode > 3) {
        QErr_Report(src, MVERR_RANGE);
        return false;
    }
    return true;
}

bool SameQst(QST_RCD* a, QST_RCD* b) {
    const LANG_TABLE* t = Table();
    return a->scale == b->scale && SameUid(a->uid, b->uid) && (a->grid != 0) == (b->grid != 0) &&
           Lang_IsSameTextInUse(t, a->rptLabel, b->rptLabel) &&
           Lang_IsSameTextInUse(t, a->text, b->text) && Qst_CleanSlotsEqual(a, b) &&
           Qst_ExpChoicesEqual(a, b);
}

// Whether a tile of the list other than a grid tile or an in-line graphic
// holds question n.
bool ListShowsQst(TILE_LIST* list, QST_STORE* s, int n) {
    for (int i = 1; list && i <= list->count; ++i) {
        int k = Tile_GetKindAt(list, i);
        if (k == TILE_KIND_GRID || k == TILE_KIND_INLINE) continue;
        TILE_REF r{};
        if (Tile_GetRef(list, &r, i, s) && Tile_GetQstNum(&r) == n) return true;
    }
    return false;
}

// Whether the store is full for n more questions; the limit message is shown
// over the context for a question paste (full is checked first).
bool QstFull(QST_STORE* s, int more) {
    return s->count + more > kQstMax;
}

} // namespace

// ---- Questions ----

int Qst_SizeClip(QST_STORE* s, uint32_t format, int n) {
    if (QErr_Enter(kSrcSizeClip)) return 0;
    if (!s) {
        QErr_Report(kSrcSizeClip, MVERR_NULL_OBJECT);
        return 0;
    }
    bool priv = format == Lang_ClipFormat();
    if (!priv && format != kClipFormatText) return 0;
    if (n == 0) return priv ? 1 : 0;
    QST_RCD* q = Qst_Get(s, n);
    if (!q) {
        if (!ScErr_Pending()) QErr_Report(kSrcSizeClip, MVERR_RANGE);
        return 0;
    }
    const LANG_TABLE* t = Table();
    int scale = q->scale >= 1 && s->scales && q->scale <= s->scales->count ? q->scale : 0;
    int size = Lang_SizeClipText(t, format, q->text) + Scale_SizeClip(s->scales, format, scale);
    if (priv)
        size += 1 + 6 + kQstImageSize + Lang_SizeClipText(t, format, q->rptLabel) + 8 +
                BlockSize(q->clean) + BlockSize(q->expChoices);
    return QErr_Exit(kSrcSizeClip) ? 0 : size;
}

void Qst_ToClip(QST_STORE* s, uint32_t format, uint8_t** cursor, int n) {
    if (QErr_Enter(kSrcToClip)) return;
    if (!s) return QErr_Report(kSrcToClip, MVERR_NULL_OBJECT);
    if (!cursor || !*cursor) return QErr_Report(kSrcToClip, MVERR_NULL_HOLDER);
    bool priv = format == Lang_ClipFormat();
    if (!priv && format != kClipFormatText) return;
    if (n == 0) {
        if (priv) *(*cursor)++ = 0;
        return;
    }
    QST_RCD* q = Qst_Get(s, n);
    if (!q) {
        if (!ScErr_Pending()) QErr_Report(kSrcToClip, MVERR_RANGE);
        return;
    }
    const LANG_TABLE* t = Table();
    int scale = q->scale >= 1 && s->scales && q->scale <= s->scales->count ? q->scale : 0;
    if (!priv) {
        Lang_ToClipText(t, format, cursor, q->text);
        Scale_ToClip(s->scales, format, cursor, scale);
        QErr_Exit(kSrcToClip);
        return;
    }
    *(*cursor)++ = 1;
    uint8_t img[kQstImageSize];
    Qst_EncodeRcd(*q, img);
    Clip_WriteTagged(cursor, kClipTagQst, int16_t(n), kQstImageSize, img);
    Lang_ToClipText(t, format, cursor, q->rptLabel);
    Lang_ToClipText(t, format, cursor, q->text);
    Scale_ToClip(s->scales, format, cursor, scale);
    U()->ToClipSHOA(cursor, q->clean);
    U()->ToClipSHOA(cursor, q->expChoices);
    QErr_Exit(kSrcToClip);
}

int Qst_FromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                 int* srcNum, QST_RCD* q, int mode, pui::Wnd* context) {
    if (QErr_Enter(kSrcFromClip)) return 0;
    if (!ArgsOk(kSrcFromClip, s, cursor && *cursor ? cursor : nullptr, context, mode)) return 0;
    if (!q) {
        QErr_Report(kSrcFromClip, MVERR_NULL_ARG);
        return 0;
    }
    if (srcNum) *srcNum = 0;
    if (format == kClipFormatText) {
        Qst_Init(q);
        Qst_CheckUniqueId(s, q, nullptr, 0);
        return QErr_Exit(kSrcFromClip) ? 0 : 0;
    }
    if (format != Lang_ClipFormat() || !end) return -2;
    bool present = false;
    int r = ReadQst(s, cursor, end, srcNum, q, mode == 3 ? 3 : 1, context, &present);
    QErr_Exit(kSrcFromClip);
    return r;
}

int Qst_PasteFromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                      TILE_LIST* target, int pos, int mode, pui::Wnd* context) {
    if (QErr_Enter(kSrcPaste)) return 0;
    if (!ArgsOk(kSrcPaste, s, cursor && *cursor ? cursor : nullptr, context, mode)) return 0;
    if (mode == 2 && !target) {
        QErr_Report(kSrcPaste, MVERR_NULL_ARG);
        return 0;
    }
    QST_RCD r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    int src = 0;
    bool present = true;
    // A full store adds no scale: only an identical question can come of
    // the paste then, and it has an identical scale.
    bool full = QstFull(s, 1);
    int res;
    if (format == kClipFormatText) {
        res = Qst_FromClip(s, format, cursor, end, &src, &r, mode, context);
    } else if (format != Lang_ClipFormat() || !end) {
        res = -2;
    } else {
        res = ReadQst(s, cursor, end, &src, &r, full || mode == 3 ? 3 : 1, context, &present);
    }
    if (ScErr_Pending()) {
        Qst_FreeMembers(&r);
        QErr_Exit(kSrcPaste);
        return 0;
    }
    if (res < 0 || !present) {
        if (res == -1 && full && mode != 3) App_CheckObjLimit(context, OBJ_QST, nullptr, nullptr);
        return res;
    }

    int found = 0;
    int first = src ? src : 1;
    if (QST_RCD* e = Qst_Get(s, first); e && SameQst(e, &r)) found = first;
    for (int i = 1; !found && i <= s->count; ++i) {
        QST_RCD* e = i != first ? Qst_Get(s, i) : nullptr;
        if (e && SameQst(e, &r)) found = i;
    }
    bool copy = false;
    if (found && (mode != 2 || !ListShowsQst(target, s, found))) {
        Qst_FreeMembers(&r);
        return QErr_Exit(kSrcPaste) ? 0 : found;
    }
    if (!found && mode == 3) {
        Qst_FreeMembers(&r);
        return -1;
    }
    copy = found != 0;
    if (full || App_CheckObjLimit(context, OBJ_QST, nullptr, nullptr) || ScErr_Pending()) {
        if (full) App_CheckObjLimit(context, OBJ_QST, nullptr, nullptr);
        Qst_FreeMembers(&r);
        QErr_Exit(kSrcPaste);
        return -1;
    }
    if (copy) {
        char label[kRptLabelMax + 1] = "Copy of ";
        const char* old = Qst_GetRptLabel(&r, 0, 1);
        U()->StrCat(label, old ? old : "", kRptLabelMax);
        Qst_SetRptLabel(&r, label, 0);
    }
    // A pasted question stands alone: the grid number of the source project
    // names nothing here.
    r.grid = 0;
    GetMorvellUID(r.uid);
    Qst_CheckUniqueId(s, &r, nullptr, 0);
    int n = ScErr_Pending() ? 0 : Qst_Insert(s, &r, pos, 0);
    if (!n) {
        Qst_FreeMembers(&r);
        QErr_Exit(kSrcPaste);
        return 0;
    }
    Changed();
    return QErr_Exit(kSrcPaste) ? 0 : n;
}

// ---- Grids ----

namespace {

// The scale of the question in row 1 of column c (0 when none).
int ColScale(QST_STORE* s, const GRID_RCD* g, int c) {
    int q = Grid_GetColQstNum(g, c);
    QST_RCD* r = q >= 1 && q <= s->count ? Qst_Get(s, q) : nullptr;
    if (!r || !s->scales || r->scale < 1 || r->scale > s->scales->count) return 0;
    return r->scale;
}

bool GridSlotOk(uint16_t src, QST_STORE* s, int n, GRID_RCD** out) {
    if (!s) {
        QErr_Report(src, MVERR_NULL_OBJECT);
        return false;
    }
    *out = Qst_GridSlot(s, n);
    if (!*out) {
        QErr_Report(src, MVERR_RANGE);
        return false;
    }
    return true;
}

int GridCells(const GRID_RCD* g) {
    return g->rows > 0 && g->cols > 0 ? g->rows * g->cols : 0;
}

// A grid stream read in full: the record, each column's scale (0, a
// number, or -1 for a sound item without an identical scale, with where the
// item starts) and the cell IDs.
struct READ_GRID {
    GRID_RCD g;
    int src = 0;
    std::vector<int> scales;
    std::vector<const uint8_t*> scaleAt;
    const uint8_t* ids = nullptr;
};

// Results as Grid_FromClip (1 for a slot not in use); rg.g holds the grid's
// members only on 0, and then the cursor is past the stream. Scales are only
// looked up here.
int ParseGrid(QST_STORE* s, const uint8_t** cursor, const uint8_t* end, pui::Wnd* context,
              READ_GRID& rg) {
    const uint8_t* p = *cursor;
    if (p >= end) return -2;
    if (*p == 0) {
        *cursor = p + 1;
        return 1;
    }
    ++p;
    int16_t src = 0;
    uint8_t img[kGridImageSize];
    if (!Clip_ReadTagged(&p, end, kClipTagGrid, &src, kGridImageSize, img)) return -2;
    GRID_RCD& g = rg.g;
    DecodeGrid(img, g);
    Grid_ClearPtrs(&g);
    // The extra question is a number of the source project and does not
    // travel: the pasted grid has none.
    g.extra = 0;
    int64_t cells = int64_t(g.rows) * g.cols;
    if (!(g.flags & GRID_F_IN_USE) || g.rows < 0 || g.cols < 0 || cells > kQstMax) return -2;
    rg.src = src >= 1 && src <= s->gridSlots ? src : 0;

    Reader rd{p, end};
    g.name = rd.Str(kGridNameMax);
    g.rowLabels = rd.Labels();
    g.rowRptLabels = rd.Labels();
    const uint8_t* bytes = nullptr;
    int32_t len = 0;
    g.rowMarks = static_cast<uint8_t*>(rd.HeapBlock(&bytes, &len));
    g.colHeads = rd.Labels();
    g.colRptLabels = rd.Labels();
    g.colMarks = static_cast<uint8_t*>(rd.HeapBlock(&bytes, &len));
    for (int c = 0; rd.ok && c < g.cols; ++c) {
        rg.scaleAt.push_back(rd.p);
        int r = ProbeScale(s, rd, context);
        if (r == -3) {
            Grid_Free(&g);
            return -1;
        }
        rg.scales.push_back(r);
    }
    if (rd.ok && end - rd.p < cells * kGridCellIdSize) rd.ok = false;
    if (!rd.ok) {
        Grid_Free(&g);
        return -2;
    }
    rg.ids = rd.p;
    *cursor = rd.p + cells * kGridCellIdSize;
    return 0;
}

// Finishes a parsed grid: adds the missing column scales when scaleMode is
// 1 and hands out the blocks. 0, or -1 (a scale refused; nothing handed out,
// the grid freed).
int FinishGrid(QST_STORE* s, const uint8_t* end, pui::Wnd* context, int scaleMode, READ_GRID& rg,
               int16_t** colScales, char** cellIds) {
    GRID_RCD& g = rg.g;
    for (int c = 0; c < g.cols; ++c) {
        if (rg.scales[size_t(c)] == -1 && scaleMode == 1)
            rg.scales[size_t(c)] = AddScale(s, rg.scaleAt[size_t(c)], end, context);
        if (rg.scales[size_t(c)] < 0 || ScErr_Pending()) {
            Grid_Free(&g);
            return -1;
        }
    }
    int cells = GridCells(&g);
    int16_t* sc = g.cols > 0 ? QSho_Alloc<int16_t>(2 * g.cols) : nullptr;
    char* ids = cells ? QSho_Alloc<char>(cells * kGridCellIdSize) : nullptr;
    if ((g.cols > 0 && !sc) || (cells && !ids)) {
        QSho_Free(sc);
        QSho_Free(ids);
        Grid_Free(&g);
        return -1;
    }
    for (int c = 0; c < g.cols; ++c)
        sc[c] = int16_t(rg.scales[size_t(c)]);
    if (cells) std::memcpy(ids, rg.ids, size_t(cells) * kGridCellIdSize);
    for (int i = 0; i < cells; ++i)
        ids[i * kGridCellIdSize + kGridCellIdSize - 1] = 0;
    *colScales = sc;
    *cellIds = ids;
    return 0;
}

// The start of both grid reads: ParseGrid in the private format (-2 in any
// other); a slot not in use moves the caller's cursor past its byte.
int OpenGrid(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t** p,
             const uint8_t* end, pui::Wnd* context, READ_GRID& rg) {
    if (format != Lang_ClipFormat() || !end) return -2;
    int r = ParseGrid(s, p, end, context, rg);
    if (r == 1) *cursor = *p;
    return r;
}

bool CellIdsMatch(QST_STORE* s, const GRID_RCD* e, const char* ids) {
    int cells = GridCells(e);
    if (cells && (!e->matrix || BlockSize(e->matrix) < 2 * cells)) return false;
    for (int i = 0; i < cells; ++i) {
        int q = e->matrix[i];
        QST_RCD* r = q >= 1 && q <= s->count ? Qst_Get(s, q) : nullptr;
        const char* id = ids + i * kGridCellIdSize;
        if (r ? !SameUid(r->uid, id) : *id != 0) return false;
    }
    return true;
}

bool SameGrid(QST_STORE* s, GRID_RCD* e, GRID_RCD* g, const int16_t* scales, const char* ids) {
    if (!e || !(e->flags & GRID_F_IN_USE) || !Grid_IsEqual(g, e)) return false;
    for (int c = 1; c <= g->cols; ++c)
        if (ColScale(s, e, c) != scales[c - 1]) return false;
    return CellIdsMatch(s, e, ids);
}

} // namespace

int Grid_SizeClip(QST_STORE* s, uint32_t format, int n) {
    if (QErr_Enter(kSrcGridSize)) return 0;
    GRID_RCD* g = nullptr;
    if (!GridSlotOk(kSrcGridSize, s, n, &g)) return 0;
    if (format != Lang_ClipFormat()) return 0;
    if (!(g->flags & GRID_F_IN_USE)) return 1;
    const LANG_TABLE* t = Table();
    int size = 1 + 6 + kGridImageSize + int(g->name ? std::strlen(g->name) : 0) + 1 +
               Lang_SizeClipLabels(t, format, g->rowLabels) +
               Lang_SizeClipLabels(t, format, g->rowRptLabels) + 4 + BlockSize(g->rowMarks) +
               Lang_SizeClipLabels(t, format, g->colHeads) +
               Lang_SizeClipLabels(t, format, g->colRptLabels) + 4 + BlockSize(g->colMarks) +
               kGridCellIdSize * GridCells(g);
    for (int c = 1; c <= g->cols; ++c)
        size += Scale_SizeClip(s->scales, format, ColScale(s, g, c));
    return QErr_Exit(kSrcGridSize) ? 0 : size;
}

void Grid_ToClip(QST_STORE* s, uint32_t format, uint8_t** cursor, int n) {
    if (QErr_Enter(kSrcGridTo)) return;
    GRID_RCD* g = nullptr;
    if (!GridSlotOk(kSrcGridTo, s, n, &g)) return;
    if (!cursor || !*cursor) return QErr_Report(kSrcGridTo, MVERR_NULL_HOLDER);
    if (format != Lang_ClipFormat()) return;
    if (!(g->flags & GRID_F_IN_USE)) {
        *(*cursor)++ = 0;
        return;
    }
    *(*cursor)++ = 1;
    uint8_t img[kGridImageSize];
    Grid_EncodeRcd(*g, img);
    Clip_WriteTagged(cursor, kClipTagGrid, int16_t(n), kGridImageSize, img);
    const LANG_TABLE* t = Table();
    U()->ToClipStr(cursor, g->name, CLIP_TERM);
    Lang_ToClipLabels(t, format, cursor, g->rowLabels);
    Lang_ToClipLabels(t, format, cursor, g->rowRptLabels);
    U()->ToClipSHOA(cursor, g->rowMarks);
    Lang_ToClipLabels(t, format, cursor, g->colHeads);
    Lang_ToClipLabels(t, format, cursor, g->colRptLabels);
    U()->ToClipSHOA(cursor, g->colMarks);
    for (int c = 1; c <= g->cols; ++c)
        Scale_ToClip(s->scales, format, cursor, ColScale(s, g, c));
    int cells = GridCells(g);
    for (int i = 0; i < cells; ++i) {
        uint8_t* id = *cursor + i * kGridCellIdSize;
        std::memset(id, 0, kGridCellIdSize);
        int q = g->matrix && i < BlockSize(g->matrix) / 2 ? g->matrix[i] : 0;
        QST_RCD* r = q >= 1 && q <= s->count ? Qst_Get(s, q) : nullptr;
        if (r) std::memcpy(id, r->uid, kGridCellIdSize - 1);
    }
    *cursor += cells * kGridCellIdSize;
    QErr_Exit(kSrcGridTo);
}

int Grid_FromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                  int* srcNum, GRID_RCD* g, int16_t** colScales, char** cellIds, int mode,
                  pui::Wnd* context) {
    if (QErr_Enter(kSrcGridFrom)) return 0;
    if (!ArgsOk(kSrcGridFrom, s, cursor && *cursor ? cursor : nullptr, context, mode)) return 0;
    if (!g || !colScales || !cellIds) {
        QErr_Report(kSrcGridFrom, MVERR_NULL_ARG);
        return 0;
    }
    if (srcNum) *srcNum = 0;
    READ_GRID rg;
    const uint8_t* p = *cursor;
    int r = OpenGrid(s, format, cursor, &p, end, context, rg);
    if (r == 1) return 0;
    if (r == 0) r = FinishGrid(s, end, context, mode == 3 ? 3 : 1, rg, colScales, cellIds);
    if (r == 0) {
        std::memcpy(static_cast<void*>(g), &rg.g, sizeof rg.g);
        if (srcNum) *srcNum = rg.src;
        *cursor = p;
    }
    QErr_Exit(kSrcGridFrom);
    return r;
}

int Grid_PasteFromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                       const DOCUMENT* targetDoc, TILE_LIST* target, int mode, pui::Wnd* context) {
    if (QErr_Enter(kSrcGridPaste)) return 0;
    if (!ArgsOk(kSrcGridPaste, s, cursor && *cursor ? cursor : nullptr, context, mode)) return 0;
    if (mode == 2 && !target) {
        QErr_Report(kSrcGridPaste, MVERR_NULL_ARG);
        return 0;
    }
    READ_GRID rg;
    const uint8_t* p = *cursor;
    int r = OpenGrid(s, format, cursor, &p, end, context, rg);
    if (r == 1) return 0;
    if (r < 0) {
        QErr_Exit(kSrcGridPaste);
        return ScErr_Pending() ? 0 : -2;
    }
    GRID_RCD& g = rg.g;
    int cells = GridCells(&g);
    // A grid whose questions do not fit adds no scale either.
    bool full = QstFull(s, cells);
    int16_t* scales = nullptr;
    char* ids = nullptr;
    if (FinishGrid(s, end, context, full || mode == 3 ? 3 : 1, rg, &scales, &ids) < 0) {
        if (QErr_Exit(kSrcGridPaste)) return 0;
        return full && mode != 3 ? -1 : -2;
    }
    *cursor = p;
    auto drop = [&](int result) {
        Grid_Free(&g);
        QSho_Free(scales);
        QSho_Free(ids);
        return result;
    };

    int found = 0;
    int first = rg.src ? rg.src : 1;
    if (SameGrid(s, Qst_GridSlot(s, first), &g, scales, ids)) found = first;
    for (int i = 1; !found && i <= s->gridSlots; ++i)
        if (i != first && SameGrid(s, Qst_GridSlot(s, i), &g, scales, ids)) found = i;
    if (ScErr_Pending()) {
        QErr_Exit(kSrcGridPaste);
        return drop(0);
    }
    if (found && (mode != 2 || Tile_FindGrid(target, found) == 0)) return drop(found);
    if (!found && mode == 3) return drop(-1);
    if (full) return drop(-1);

    // The grid is added with new questions, column by column.
    g.matrix = cells ? QSho_Alloc<int16_t>(2 * cells) : nullptr;
    if (cells && !g.matrix) {
        QErr_Exit(kSrcGridPaste);
        return drop(0);
    }
    char name[kGridNameMax + 1] = "";
    if (found) U()->StrCpy(name, "Copy of ", kGridNameMax);
    U()->StrCat(name, g.name ? g.name : "", kGridNameMax);
    char* held = g.name;
    U()->ShoStrCpy(&held, name);
    g.name = held;
    int slot = targetDoc ? targetDoc->language : 0;
    if (slot < 0 || slot >= SlotCount()) slot = 0;
    for (int c = 1; c <= g.cols && !ScErr_Pending(); ++c) {
        for (int row = 1; row <= g.rows && !ScErr_Pending(); ++row) {
            QST_RCD q;
            Qst_Init(&q);
            Qst_CheckUniqueId(s, &q, nullptr, 0);
            q.scale = scales[c - 1];
            char label[kRptLabelMax + 1];
            Grid_GetCellName(&g, row, c, slot, label, sizeof label);
            Qst_SetRptLabel(&q, label, slot);
            int n = ScErr_Pending() ? 0 : Qst_Insert(s, &q, 0, 0);
            if (!n) {
                Qst_FreeMembers(&q);
                break;
            }
            g.matrix[(row - 1) + g.rows * (c - 1)] = int16_t(n);
        }
    }
    if (ScErr_Pending()) {
        QErr_Exit(kSrcGridPaste);
        return drop(0);
    }
    GetMorvellUID(g.uid);
    int n = Grid_Add(s, &g);
    if (!n) {
        QErr_Exit(kSrcGridPaste);
        return drop(0);
    }
    Changed();
    Grid_LinkQsts(s, n);
    Grid_ResyncAutoGroups(s, n, 0);
    drop(0);
    return QErr_Exit(kSrcGridPaste) ? 0 : n;
}
