/*
 * Turns one scale of a list into clipboard bytes or a line of plain text, and turns the private
 * bytes back into a scale. Sizing and writing are separate passes that must visit the same parts
 * in the same order, because the copy allocates by the first and refuses the result when the
 * second ends elsewhere. Reading decodes the record image, fetches the parts behind it through a
 * bounded reader, looks for an identical scale in the list and only then inserts a new record. A
 * pending error makes the public functions return early, so a chain of calls can be tested once at
 * its end.
 */
#include "questionnaire/scale_clip.h"

#include <cstring>
#include <string>
#include <vector>

#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/ui/system.h"
#include "project/projchange.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/sc_err.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_map.h"
#include "tiles/tile_clip.h"
#include "tiles/txsty.h"

using namespace pbase;

namespace {

constexpr uint16_t kSrcSizeClip = ScSrc(4, 0x70);
constexpr uint16_t kSrcToClip = ScSrc(4, 0x71);
constexpr uint16_t kSrcFromClip = ScSrc(4, 0x72);
constexpr uint16_t kSrcInsert = ScSrc(4, 0x73);

// Six bytes of item header and the record image: 6 + 96 = 102 bytes, which is also the whole
// private form when there is no scale.
constexpr int kItemSize = 6 + int(kScaleRcdSize); // the tagged item
// Bounds the name, pattern and n/a label on reading, and the name built for a copy. A longer text
// is cut, not refused.
constexpr int kMaxText = 200;

// The kinds whose own part is just the pattern string. Sizing, writing and reading all ask this,
// so a kind added here changes all three together.
bool KeepsPattern(int kind) {
    return kind == SC_WRITTEN || kind == SC_NUMBERS || kind == SC_DATETIME;
}

// A null block counts as 0 bytes, so in the private form it comes down to its 4-byte length.
int32_t SizeOf(const void* block) {
    return block ? ScUtil()->ShoSize(block) : 0;
}

// Counts the closing zero, so "abc" takes 4 bytes and a null text takes 1, the same as an empty
// one.
int StrSize(const char* s) {
    return int(s ? std::strlen(s) : 0) + 1;
}

// Without a project table one language sits in slot 0.
const LANG_TABLE* Table() {
    // Built once, on the first call. The slot numbers not set here stay 0, so the plain text reads
    // its labels from slot 0.
    static LANG_TABLE single = [] {
        LANG_TABLE t{};
        t.count = t.slots = 1;
        t.addedSlot = t.sourceSlot = -1;
        t.langNum[0] = 1;
        return t;
    }();
    const LANG_TABLE* t = Lang_ProjectTable();
    return t ? t : &single;
}

// ---- Plain text ----

// Walks the pieces of the plain-text form: each piece is handed to put with
// its clipboard string flags. Sizing and writing share the walk.
template <class PUT> void PlainPieces(const SCALE_RCD* s, PUT put) {
    constexpr uint16_t kPiece = CLIP_TAB | CLIP_PTC;
    constexpr uint16_t kLast = kPiece | CLIP_CRLF;
    if (!s) {
        put("[Scale Undefined]", kLast);
        return;
    }
    // Plain text carries one language only, the one in the table's clipboard slot.
    int slot = Table()->clipSlot;
    switch (Scale_Kind(s)) {
    case SC_RATING: {
        int m = s->rateMin, hi = s->rateMax;
        for (int i = m; i <= hi; ++i) {
            // Only the two ends and an exact middle have a label. From 1 to 5 the middle is 3, as
            // 2 * 3 = 1 + 5; from 1 to 4 the sum is odd, so no point gets the middle label and the
            // others show bare numbers.
            int label = -1;
            uint16_t flags = kPiece;
            if (i == m)
                label = 0;
            else if (2 * i == m + hi)
                label = 1;
            else if (i == hi) {
                label = 2;
                flags = kLast;
            }
            std::string piece = std::to_string(i) + " ";
            const char* text = label >= 0 ? Lang_GetLabel(s->endLabels, slot, label, 1) : nullptr;
            if (text) piece += text;
            put(piece.c_str(), flags);
        }
        return;
    }
    case SC_CHECKBOX:
    case SC_RANK: {
        bool boxes = Scale_Kind(s) == SC_CHECKBOX;
        int n = boxes ? s->boxCount : Scale_RankCount(s);
        // Plain text does not ask Carriable, so a checkbox scale may come here without its
        // sub-record; the label set is then null.
        const LANG_LABEL_SET* labels =
            boxes ? (s->boxes ? s->boxes->labels : nullptr) : s->rankLabels;
        for (int i = 0; i < n; ++i) {
            std::string piece = "[ ] ";
            if (const char* text = Lang_GetLabel(labels, slot, i, 1)) piece += text;
            put(piece.c_str(), i == n - 1 ? kLast : kPiece);
        }
        return;
    }
    default:
        // Kinds answered by writing something in have no boxes to draw, so they share one blank.
        put("______", kLast);
    }
}

// ---- Private form ----

// A scale the private form can carry: a checkbox scale needs its sub-record.
bool Carriable(const SCALE_RCD* s) {
    // KindPartSize and Scale_ToClip use the sub-record without testing it themselves, so both
    // public entry points must ask this before they size or write the private form.
    return Scale_Kind(s) != SC_CHECKBOX || s->boxes;
}

// Bytes of the part that depends on the kind, placed between the name and the mappings. It has to
// agree with what Scale_ToClip writes for the same kind.
int KindPartSize(const SCALE_RCD* s, uint32_t format) {
    const LANG_TABLE* t = Table();
    int kind = Scale_Kind(s);
    if (KeepsPattern(kind)) return StrSize(s->pattern);
    if (kind == SC_RATING) return Lang_SizeClipLabels(t, format, s->endLabels);
    // The leading 4 is the length before the sub-record image and the 12 are the lengths of the
    // three blocks. With blocks of 2, 40 and 24 bytes the sum is 4 + 32 + labels + 12 + 66.
    if (kind == SC_CHECKBOX)
        return 4 + int(kScBoxesSize) + Lang_SizeClipLabels(t, format, s->boxes->labels) + 12 +
               SizeOf(s->boxes->noAnswer) + SizeOf(s->boxes->values) + SizeOf(s->boxes->legends);
    // Here the 8 stands for two block lengths, since a rank scale has values and legends but no
    // cannot-answer bits.
    if (kind == SC_RANK)
        return Lang_SizeClipLabels(t, format, s->rankLabels) + 8 + SizeOf(s->rankValues) +
               SizeOf(s->rankLegends);
    return 0;
}

// CLIP_TERM asks for the closing zero, the byte that StrSize adds to the length.
void PutStr(uint8_t** cursor, const char* s) {
    ScUtil()->ToClipStr(cursor, s, CLIP_TERM);
}

// ---- Reading ----

// Bounded reads over the clipboard data; the first failure sticks.
struct Reader {
    // The next unread byte. It moves only after a part has been checked against end, so it never
    // passes it.
    const uint8_t* p;
    const uint8_t* end;
    // Once false, the reading methods return at once without moving, which lets ReadParts run
    // through its parts and test this at the end.
    bool ok = true;

    // A string of at most max characters into a sized heap string (null
    // when empty).
    char* Str(int max) {
        // Even an empty string needs its zero, so data that has run out is a failure and not an
        // empty text.
        if (!ok || p >= end) return Fail<char>();
        // The search stops at end, so a string without its zero is refused instead of being read
        // beyond the data.
        const void* z = std::memchr(p, 0, size_t(end - p));
        if (!z) return Fail<char>();
        size_t len = size_t(static_cast<const uint8_t*>(z) - p);
        // Only the copy is cut; the cursor still steps over the full text. Of 250 characters with
        // a limit of 200, 200 are kept and 251 bytes are passed, so the next part starts in the
        // right place.
        size_t keep = len < size_t(max) ? len : size_t(max);
        char* s = nullptr;
        if (keep && ScUtil()->ShoAlloc(&s, int32_t(keep + 1))) {
            std::memcpy(s, p, keep);
            s[keep] = 0;
        }
        p += len + 1;
        return s;
    }
    // A block's bytes; the length is checked against the data there.
    bool Block(const uint8_t** bytes, int32_t* len) {
        // The bytes handed out are a pointer into the clipboard data, not a copy, so they must be
        // used while that data lives.
        if (!ok || end - p < 4) return ok = false;
        int32_t n = LoadI32(p);
        // The length is compared with what is left instead of being added to the cursor first, so
        // a huge value cannot form a pointer outside the data. A negative one is refused before
        // that.
        if (n < 0 || end - p - 4 < n) return ok = false;
        *bytes = p + 4;
        *len = n;
        p += 4 + n;
        return true;
    }
    // A block into a sized heap block of at least min bytes (null for an
    // empty block).
    void* HeapBlock(int32_t min) {
        const uint8_t* bytes = nullptr;
        int32_t n = 0;
        if (!Block(&bytes, &n)) return nullptr;
        if (!n) return nullptr;
        // The caller's minimum follows from the number of boxes, by which these blocks are
        // indexed; a shorter block would later be read past its end. A longer one is kept whole.
        if (n < min) return Fail<void>();
        void* b = nullptr;
        if (ScUtil()->ShoAlloc(&b, n)) std::memcpy(b, bytes, size_t(n));
        return b;
    }
    LANG_LABEL_SET* Labels() {
        LANG_LABEL_SET* set = nullptr;
        if (!ok) return nullptr;
        // The language readers report what they refuse; the reader turns
        // that into one refusal of the whole item.
        int depth = ScUtil()->ErrStat_HowMany();
        if (!Lang_FromClipLabels(Table(), Lang_ClipFormat(), &p, end, &set)) {
            // Clears only down to the count taken before the call, so errors that were there
            // earlier remain.
            while (ScUtil()->ErrStat_HowMany() > depth)
                ScUtil()->ErrStat_Clear(0);
            ok = false;
        }
        // The set is returned even after a refusal. ReadParts stores it in the record, and
        // Scale_FromClip then frees it with the other parts.
        return set;
    }
    template <class T> T* Fail() {
        ok = false;
        return nullptr;
    }
};

// Holders of the packed record are taken through locals.
#define SET_FIELD(field, value)                                                                    \
    do {                                                                                           \
        auto v_ = (value);                                                                         \
        std::memcpy(static_cast<void*>(&(field)), &v_, sizeof v_);                                 \
    } while (0)

// Reads the parts that follow the record image into r; false when some part
// is malformed.
bool ReadParts(Reader& rd, SCALE_RCD* r) {
    // The parts carry no tags, so this order must be the one Scale_ToClip writes: name, kind part,
    // mappings, n/a label. Each part goes into the record as soon as it is read, so that after a
    // failure the caller can free everything through the record.
    SET_FIELD(r->name, rd.Str(kMaxText));
    int kind = Scale_Kind(r);
    if (KeepsPattern(kind)) SET_FIELD(r->pattern, rd.Str(kMaxText));
    if (kind == SC_RATING) SET_FIELD(r->endLabels, rd.Labels());
    if (kind == SC_CHECKBOX) {
        int n = r->boxCount;
        // The count comes from the clipboard and sets the block sizes below, so it is checked
        // before it is used.
        if (n < 0 || n > kScMaxBoxes) return false;
        const uint8_t* img = nullptr;
        int32_t len = 0;
        // The decoder takes an image of a fixed size, so a block of any other length is refused,
        // not cut or padded.
        if (!rd.Block(&img, &len) || len != int32_t(kScBoxesSize)) return false;
        SC_BOXES* b = nullptr;
        if (!ScUtil()->ShoAlloc(&b, int32_t(sizeof(SC_BOXES)))) return false;
        Scale_InitBoxes(b);
        // Attached before its own parts are read; if one of them fails, the sub-record is freed
        // together with the record.
        SET_FIELD(r->boxes, b);
        Scale_DecodeBoxes(img, *b);
        b->mu.Initialize(ScUtil());
        Scale_SetOwnPositions(b, n);
        SET_FIELD(b->labels, rd.Labels());
        // The minimum sizes for 10 boxes are (10 + 7) / 8 = 2 bytes of bits, 40 bytes of values
        // and 2 * 10 + 4 = 24 bytes of legends. An empty block is accepted and leaves a null
        // pointer.
        SET_FIELD(b->noAnswer, static_cast<uint8_t*>(rd.HeapBlock((n + 7) / 8)));
        SET_FIELD(b->values, static_cast<float*>(rd.HeapBlock(4 * n)));
        SET_FIELD(b->legends, static_cast<uint8_t*>(rd.HeapBlock(2 * n + 4)));
    }
    if (kind == SC_RANK) {
        int n = Scale_RankCount(r);
        SET_FIELD(r->rankLabels, rd.Labels());
        SET_FIELD(r->rankValues, static_cast<float*>(rd.HeapBlock(4 * n)));
        SET_FIELD(r->rankLegends, static_cast<uint8_t*>(rd.HeapBlock(2 * n + 4)));
    }
    void* maps = nullptr;
    // Skipped after an earlier failure, as the cursor may then stand in the middle of a part; the
    // record gets null mappings.
    if (rd.ok && !Scale_FromClipMaps(&rd.p, rd.end, &maps)) rd.ok = false;
    SET_FIELD(r->maps, maps);
    SET_FIELD(r->naLabel, rd.Str(kMaxText));
    // Bytes that read well are not enough: an error reported by a call underneath also makes the
    // record unusable.
    return rd.ok && !ScErr_Pending();
}

// ---- Identical scales ----
// What a paste needs of the comparison of two scales; the scale editing
// module's own comparison takes its place when it exists.

bool SameText(const char* a, const char* b) {
    // A null text and an empty one count as the same.
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}

// The first n bytes of two blocks; a block shorter than that is compared
// whole.
bool SameBytes(const void* a, const void* b, int32_t n) {
    // With no boxes there is nothing to compare, so a null block and a present one match.
    if (n <= 0) return true;
    if (!a || !b) return !a && !b;
    // Comparing n bytes would run past a block shorter than that, so such blocks match only when
    // size and content are both equal.
    if (SizeOf(a) < n || SizeOf(b) < n)
        return SizeOf(a) == SizeOf(b) && !std::memcmp(a, b, size_t(SizeOf(a)));
    return std::memcmp(a, b, size_t(n)) == 0;
}

// Unlike SameBytes this takes the length into account, so blocks that differ only in trailing
// bytes are different.
bool SameBlock(const void* a, const void* b) {
    if (!a || !b) return !a && !b;
    return SizeOf(a) == SizeOf(b) && std::memcmp(a, b, size_t(SizeOf(a))) == 0;
}

// Equal bits let a NaN match itself, which == denies; == in turn lets 0 match -0, whose bits
// differ.
bool SameFloat(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y || a == b;
}

// The limits come by value, so trimming changes only copies. One format serves both, because the
// caller has already found the two formats equal.
bool SameLimit(const DATETIME_FMT* f, DATETIME_ANS a, DATETIME_ANS b) {
    Scale_TrimAnsToFmt(f, &a);
    Scale_TrimAnsToFmt(f, &b);
    return std::memcmp(a.b, b.b, 5) == 0;
}

// Each kind compares only the fields that matter to it, so two records may differ in unused bytes
// and still match. Kind and name must agree in every case.
bool SameScale(const SCALE_RCD* a, const SCALE_RCD* b) {
    if (!a || !b) return !a && !b;
    int kind = Scale_Kind(a);
    if (kind != Scale_Kind(b) || !SameText(a->name, b->name)) return false;
    // True when both scales have an n/a box or both lack one. Together with the mappings and n/a
    // label below it is used by the rating, checkbox and rank cases only.
    bool na = Scale_HasNa(a) == Scale_HasNa(b);
    bool tail = Scale_IsSameImpExpMaps(a->maps, b->maps) && SameText(a->naLabel, b->naLabel);
    switch (kind) {
    case SC_WRITTEN: {
        uint32_t type = a->flags & 0x780;
        if (type == 0x80 || type == 0x100)
            return (a->flags & 0x17800) == (b->flags & 0x17800) && SameText(a->pattern, b->pattern);
        return type == (b->flags & 0x780);
    }
    case SC_NUMBERS:
        return SameFloat(a->numMin, b->numMin) && SameFloat(a->numMax, b->numMax) &&
               Scale_IsSameNumFmt(&a->numFmt, &b->numFmt) && SameText(a->pattern, b->pattern);
    case SC_RATING:
        return a->rateMin == b->rateMin && a->rateMax == b->rateMax && na &&
               (a->rankFlags & 1) == (b->rankFlags & 1) &&
               Lang_IsSameLabelSet(a->endLabels, b->endLabels) && tail;
    case SC_CHECKBOX: {
        int n = a->boxCount;
        // The counts must agree before anything else, since n sets how many bytes of both scales
        // are compared.
        if (n != b->boxCount || !na) return false;
        const SC_BOXES* x = a->boxes;
        const SC_BOXES* y = b->boxes;
        if (!x || !y) return !x && !y && tail;
        if ((x->flags & 0x26) != (y->flags & 0x26)) return false;
        if (!Lang_IsSameLabelSet(x->labels, y->labels) || !SameBlock(x->noAnswer, y->noAnswer))
            return false;
        // Only the two bytes of each box are compared; what a legend block holds after them does
        // not count.
        if (!SameBytes(x->legends, y->legends, 2 * n)) return false;
        // The order decides what else must match: bits 0 and 4 for order 0, the first-best bit for
        // 1 and 2, the set values for 3. Reading it from x alone is enough, as the mask 0x26 above
        // has already compared these bits.
        int order = int((x->flags & kBoxOrderMask) >> 1);
        if (order == 0 && (x->flags & 0x11) != (y->flags & 0x11)) return false;
        if ((order == 1 || order == 2) && (x->flags & kBoxFirstBest) != (y->flags & kBoxFirstBest))
            return false;
        if (order == 3 && !SameBytes(x->values, y->values, 4 * n)) return false;
        return tail;
    }
    case SC_DATETIME:
        return Scale_IsSameDateFmt(a->dtFmt.date, b->dtFmt.date) &&
               Scale_IsSameTimeFmt(a->dtFmt.time, b->dtFmt.time) &&
               SameLimit(&a->dtFmt, a->dtMin, b->dtMin) &&
               SameLimit(&a->dtFmt, a->dtMax, b->dtMax) && SameText(a->pattern, b->pattern);
    case SC_RANK: {
        int n = Scale_RankCount(a);
        if (n != Scale_RankCount(b) || (a->rankFlags & 0x1C) != (b->rankFlags & 0x1C) || !na)
            return false;
        if (!Lang_IsSameLabelsInUse(Table(), a->rankLabels, b->rankLabels) ||
            !SameBytes(a->rankValues, b->rankValues, 4 * n))
            return false;
        if (!SameBytes(a->rankLegends, b->rankLegends, 2 * n)) return false;
        return tail;
    }
    default:
        // A kind without a case of its own matches on kind and name.
        return true;
    }
}

// Inserts the record before position (0 or less, or past the end: at the
// end), the list taking its parts, with the item notices. The scale editing
// module's insertion takes its place when it exists.
int InsertRecord(SCALE_LIST* list, SCALE_RCD* r, int position) {
    if (list->count >= kScListMax) {
        ScErr_Report(kSrcInsert, 0xD009);
        return 0;
    }
    // Positions count from 1. In a list of 5, position 3 stays 3, while 0 or 9 becomes 6, the new
    // end.
    int at = position <= 0 || position > list->count ? list->count + 1 : position;
    // The first fixed records keep their places, so nothing may be put before or among them.
    if (at <= list->fixed) {
        ScErr_Report(kSrcInsert, MVERR_RANGE);
        return 0;
    }
    Scale_SetAnsSize(r);
    if (!Scale_AppendRecord(list, r)) return 0;
    // The count now includes the new record, which sits last. If it was meant for the end, nothing
    // has to move.
    if (at <= list->count - 1) {
        SCALE_RCD added;
        std::memcpy(static_cast<void*>(&added), &list->recs[list->count - 1], sizeof added);
        // Turns the tail by one place. With 5 scales and position 3 the count is now 6, so the 3
        // records at indexes 2 to 4 move to 3 to 5 and the new one goes to index 2. The records
        // are moved as bytes, so their parts go along and are not copied or freed.
        std::memmove(static_cast<void*>(&list->recs[at]), &list->recs[at - 1],
                     size_t(list->count - at) * sizeof(SCALE_RCD));
        std::memcpy(static_cast<void*>(&list->recs[at - 1]), &added, sizeof added);
        // Numbers follow places, so the new record and all those behind it are numbered again.
        for (int i = at; i <= list->count; ++i)
            list->recs[i - 1].number = uint8_t(i);
    }
    // The notices come last, when the list already has its final order and numbers.
    Proj_RenumberItems(OBJ_SCALE, 0, at);
    Proj_NotifyItemChanged(OBJ_SCALE, at);
    return at;
}

} // namespace

// ---- Mappings ----

namespace {

// The record-file operations over clipboard bytes, so that mappings go to
// the clipboard in the form the file gives them (blocks with a 4-byte
// length, no checksums). Writing with a null start only counts.
class ClipBytesIO : public TILE_RCDIO {
public:
    // With a null buffer the same calls only add up their lengths, which is how the mappings are
    // sized.
    explicit ClipBytesIO(uint8_t* out) : out_(out) {}
    ClipBytesIO(const uint8_t* in, const uint8_t* end) : in_(in), end_(end) {}
    int32_t Written() const { return written_; }
    const uint8_t* Pos() const { return in_; }

    int Revision() const override { return 5001; }
    // The sized operations are refused. Any result other than 0 is a failure to the callers below.
    int ReadSized(void*, int*, int, uint32_t*) override { return 3; }
    int WriteSized(const void*, int, uint32_t*) override { return 3; }
    int ReadBlock(void** holder, uint32_t*) override {
        if (!in_ || end_ - in_ < 4) return 5;
        int32_t n = LoadI32(in_);
        // The length is checked against the remaining bytes before the holder is touched or the
        // cursor moved.
        if (n < 0 || end_ - in_ - 4 < n) return 3;
        const uint8_t* from = in_ + 4;
        in_ += 4 + n;
        // An empty block means no data, so what the holder had is freed and no block of size 0 is
        // made.
        if (!n) {
            ScUtil()->ShoFree(holder);
            return 0;
        }
        if (!ScUtil()->ShoReSize(holder, n)) return 13;
        std::memcpy(*holder, from, size_t(n));
        return 0;
    }
    int WriteBlock(const void* block, uint32_t*) override {
        // The length is taken from the heap block itself; a null block goes out as a length of 0,
        // which ReadBlock turns back into no block.
        int32_t n = block ? ScUtil()->ShoSize(block) : 0;
        if (out_) {
            StoreI32(out_ + written_, n);
            if (n) std::memcpy(out_ + written_ + 4, block, size_t(n));
        }
        // Counted with or without a buffer, so sizing and writing give the same total.
        written_ += 4 + n;
        return 0;
    }
    int ReadBytes(void* buf, int n, uint32_t*) override {
        if (!in_ || n < 0 || end_ - in_ < n) return 5;
        std::memcpy(buf, in_, size_t(n));
        in_ += n;
        return 0;
    }
    int WriteBytes(const void* data, int n, uint32_t*) override {
        if (out_ && n > 0) std::memcpy(out_ + written_, data, size_t(n));
        written_ += n;
        return 0;
    }
    int ReadCS(uint32_t) override { return 0; }
    int WriteCS(uint32_t) override { return 0; }

private:
    // Each constructor sets only its own direction. The input pointer of a writing object stays
    // null, and its reads then return 5.
    uint8_t* out_ = nullptr;
    int32_t written_ = 0;
    const uint8_t* in_ = nullptr;
    const uint8_t* end_ = nullptr;
};

} // namespace

// Runs the real writer without a buffer, so the size cannot drift from what Scale_ToClipMaps
// writes.
int Scale_SizeClipMaps(const void* maps) {
    ClipBytesIO io(nullptr);
    Scale_WriteImpExpMaps(static_cast<const SCALE_IMPEXP_MAPS*>(maps), io, nullptr);
    return io.Written();
}

void Scale_ToClipMaps(uint8_t** cursor, const void* maps) {
    if (ScErr_Pending() || !cursor || !*cursor) return;
    ClipBytesIO io(*cursor);
    // On failure the cursor stays where it was, although some bytes behind it may have been
    // written.
    if (Scale_WriteImpExpMaps(static_cast<const SCALE_IMPEXP_MAPS*>(maps), io, nullptr)) {
        ScErr_Report(kSrcToClip, MVERR_DATA);
        return;
    }
    *cursor += io.Written();
}

// The mappings as the file holds them: the block of entries, then for every
// entry with bit 0 set its name and its list as blocks, each checked; a
// malformed part gives 0 and changes nothing.
int Scale_FromClipMaps(const uint8_t** cursor, const uint8_t* end, void** maps) {
    if (ScErr_Pending() || !cursor || !*cursor || !maps) return 0;
    ClipBytesIO io(*cursor, end);
    SCALE_IMPEXP_MAPS* m = nullptr;
    if (Scale_ReadImpExpMaps(&m, io, nullptr)) {
        // The reader may have filled part of the mappings before it refused, so they are freed
        // here.
        Scale_FreeImpExpMaps(&m);
        return 0;
    }
    *maps = m;
    *cursor = io.Pos();
    return 1;
}

// ---- The scale item ----

int Scale_SizeClip(const SCALE_LIST* list, uint32_t format, int n) {
    if (ScErr_Pending()) return 0;
    // 0 is a valid number and stands for an undefined scale. A null list counts as empty, so only
    // 0 passes with it.
    if (n < 0 || n > (list ? list->count : 0)) {
        ScErr_Report(kSrcSizeClip, MVERR_RANGE);
        return 0;
    }
    const SCALE_RCD* s = n ? Scale_GetRecord(list, n) : nullptr;
    if (format == kClipFormatText) {
        int size = 0;
        PlainPieces(s, [&](const char* piece, uint16_t flags) {
            size += ScUtil()->SizeClipStr(piece, flags);
        });
        return size;
    }
    // An unknown format is no error: it has size 0, and Scale_ToClip writes nothing for it.
    if (format != Lang_ClipFormat()) return 0;
    if (!s) return kItemSize;
    if (!Carriable(s)) {
        ScErr_Report(kSrcSizeClip, MVERR_DATA);
        return 0;
    }
    // The same parts in the same order as Scale_ToClip; a part added to one must be added to the
    // other.
    return kItemSize + StrSize(s->name) + KindPartSize(s, format) + Scale_SizeClipMaps(s->maps) +
           StrSize(s->naLabel);
}

void Scale_ToClip(const SCALE_LIST* list, uint32_t format, uint8_t** cursor, int n) {
    if (ScErr_Pending()) return;
    if (!cursor || !*cursor) {
        ScErr_Report(kSrcToClip, MVERR_NULL_HOLDER);
        return;
    }
    if (n < 0 || n > (list ? list->count : 0)) {
        ScErr_Report(kSrcToClip, MVERR_RANGE);
        return;
    }
    const SCALE_RCD* s = n ? Scale_GetRecord(list, n) : nullptr;
    if (format == kClipFormatText) {
        PlainPieces(s, [&](const char* piece, uint16_t flags) {
            ScUtil()->ToClipStr(cursor, piece, flags);
        });
        return;
    }
    if (format != Lang_ClipFormat()) return;
    // Stays zero when there is no scale, which gives the item its zero payload.
    uint8_t img[kScaleRcdSize] = {};
    // Checked before the first byte goes out, so a refusal leaves the cursor unmoved.
    if (s && !Carriable(s)) {
        ScErr_Report(kSrcToClip, MVERR_DATA);
        return;
    }
    if (s) Scale_EncodeRcd(*s, img);
    // The scale's number goes along so that a paste can try the same place in its list first.
    Clip_WriteTagged(cursor, kClipTagScale, int16_t(n), int(kScaleRcdSize), img);
    if (!s) return;
    const LANG_TABLE* t = Table();
    PutStr(cursor, s->name);
    int kind = Scale_Kind(s);
    if (KeepsPattern(kind)) PutStr(cursor, s->pattern);
    if (kind == SC_RATING) Lang_ToClipLabels(t, format, cursor, s->endLabels);
    if (kind == SC_CHECKBOX) {
        uint8_t box[kScBoxesSize];
        Scale_EncodeBoxes(*s->boxes, box);
        // The image is a local array and not a heap block, so its length and bytes are stored by
        // hand in the form the reader's Block expects.
        StoreI32(*cursor, int32_t(kScBoxesSize));
        std::memcpy(*cursor + 4, box, kScBoxesSize);
        *cursor += 4 + kScBoxesSize;
        Lang_ToClipLabels(t, format, cursor, s->boxes->labels);
        ScUtil()->ToClipSHOA(cursor, s->boxes->noAnswer);
        ScUtil()->ToClipSHOA(cursor, s->boxes->values);
        ScUtil()->ToClipSHOA(cursor, s->boxes->legends);
    }
    if (kind == SC_RANK) {
        Lang_ToClipLabels(t, format, cursor, s->rankLabels);
        ScUtil()->ToClipSHOA(cursor, s->rankValues);
        ScUtil()->ToClipSHOA(cursor, s->rankLegends);
    }
    Scale_ToClipMaps(cursor, s->maps);
    PutStr(cursor, s->naLabel);
}

int Scale_FromClip(SCALE_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                   int position, int mode, pui::Wnd* window) {
    if (ScErr_Pending()) return 0;
    if (format != Lang_ClipFormat() || mode < 1 || mode > 3) {
        ScErr_Report(kSrcFromClip, MVERR_RANGE);
        return 0;
    }
    if (!cursor || !*cursor || !end) {
        ScErr_Report(kSrcFromClip, MVERR_NULL_HOLDER);
        return 0;
    }
    if (!window) {
        ScErr_Report(kSrcFromClip, MVERR_NULL_ARG);
        return 0;
    }
    if (!list) {
        ScErr_Report(kSrcFromClip, MVERR_NULL_OBJECT);
        return 0;
    }
    // Works on a copy of the cursor; the caller's moves only when the item has been read or
    // deliberately skipped.
    const uint8_t* p = *cursor;
    int16_t srcNum = 0;
    uint8_t img[kScaleRcdSize];
    if (!Clip_ReadTagged(&p, end, kClipTagScale, &srcNum, int(kScaleRcdSize), img)) return -2;
    SCALE_RCD r;
    // Zeroed so that parts not yet read are null when a half-read record is freed.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    Scale_DecodeRcd(img, kScaleRcdSize, r);
    r.mu.Initialize(ScUtil());
    r.number = 0;
    if (Scale_Kind(&r) == 0) {
        // A listed scale of kind 0 (older files hold such scales) went out
        // with its name, mappings and n/a label: the cursor steps past them
        // when they are there, so that the next item can be read.
        if (srcNum != 0) {
            Reader rd{p, end};
            char* name = rd.Str(kMaxText);
            ScUtil()->ShoFree(&name);
            void* maps = nullptr;
            // The parts are read only to find where they end, and are freed at once.
            bool ok = rd.ok && Scale_FromClipMaps(&rd.p, end, &maps);
            auto* held = static_cast<SCALE_IMPEXP_MAPS*>(maps);
            Scale_FreeImpExpMaps(&held);
            char* na = ok ? rd.Str(kMaxText) : nullptr;
            ScUtil()->ShoFree(&na);
            // If those parts do not read well, the cursor goes just behind the tagged item and the
            // result is still 0.
            if (ok && rd.ok) p = rd.p;
        }
        *cursor = p;
        return 0;
    }
    // The source number is only a hint: in another list it may belong to a different scale, or to
    // none.
    int keep = srcNum >= 1 && srcNum <= list->count ? srcNum : 0;

    Reader rd{p, end};
    if (!ReadParts(rd, &r)) {
        Scale_FreeParts(&r, -1);
        // An error that is already pending is left to speak for itself.
        if (!ScErr_Pending()) ScErr_Report(kSrcFromClip, MVERR_DATA);
        return -1;
    }
    *cursor = rd.p;

    // The cursor is past the item by now, so even a refusal below lets the caller go on with the
    // next one.
    int found = 0;
    // The hinted scale is tried first and wins over an equal one with a lower number; otherwise
    // the first match in the list counts.
    if (keep && SameScale(Scale_GetRecord(list, keep), &r)) found = keep;
    for (int i = 1; !found && i <= list->count; ++i)
        if (i != keep && SameScale(Scale_GetRecord(list, i), &r)) found = i;
    // The record was needed only for the comparison here, so its parts are freed. Mode 3 ends here
    // with or without a match, mode 1 only with one.
    if (mode == 3 || (mode == 1 && found)) {
        Scale_FreeParts(&r, -1);
        return found ? found : -1;
    }
    if (mode == 2 && found) {
        // A scale named "Age" becomes "Copy of Age". The limit keeps the name within the length
        // the reader accepts.
        char name[kMaxText + 1] = "Copy of ";
        ScUtil()->StrCat(name, r.name ? r.name : "", kMaxText);
        // The name goes through a local holder, and the pointer is stored back because the copy
        // may have put the text into another block.
        char* held = r.name;
        ScUtil()->ShoStrCpy(&held, name);
        SET_FIELD(r.name, held);
    }
    // Asked only when a record will really be added, so reusing an identical scale works even at
    // the limit.
    if (App_CheckObjLimit(window, OBJ_SCALE, nullptr, nullptr) || ScErr_Pending()) {
        Scale_FreeParts(&r, -1);
        return -1;
    }
    int at = InsertRecord(list, &r, position);
    // After a successful insertion the list owns the parts; only after a failure are they still
    // ours to free.
    if (!at) Scale_FreeParts(&r, -1);
    return at;
}

// ---- The platform clipboard ----

int Scale_CopyToClipboard(const SCALE_LIST* list, int n) {
    if (ScErr_Pending()) return 0;
    const LANG_TABLE* t = Table();
    uint32_t full = Lang_ClipFormat();
    CLIP_HEADER h;
    Clip_InitHeader(&h, OBJ_SCALE, 1, 1, kClipTreeDoc, 0);
    int size =
        Clip_HeaderSize(&h, full) + Lang_SizeClipTable(t, full) + Scale_SizeClip(list, full, n);
    int text = Scale_SizeClip(list, kClipFormatText, n);
    if (ScErr_Pending()) return 0;
    // One spare byte each, because a text of size 0 (a checkbox scale with no boxes) could
    // otherwise give a null pointer, which Scale_ToClip refuses.
    std::vector<uint8_t> data(size_t(size) + 1), plain(size_t(text) + 1);
    uint8_t* p = data.data();
    Clip_WriteHeader(&h, full, &p);
    Lang_ToClipTable(t, full, &p);
    Scale_ToClip(list, full, &p, n);
    uint8_t* q = plain.data();
    Scale_ToClip(list, kClipFormatText, &q, n);
    // Both cursors must end exactly where the sizes said; otherwise nothing reaches the clipboard.
    if (ScErr_Pending() || p != data.data() + size || q != plain.data() + text) return 0;
    // Drops the spare byte, so the private data has its exact length.
    data.resize(size_t(size));
    pui::ClipData clip;
    clip.Set(full, std::move(data));
    clip.SetText(std::string_view(reinterpret_cast<const char*>(plain.data()), size_t(text)));
    return pui::ClipboardSet(clip) ? 1 : 0;
}

int Scale_PasteFromClipboard(SCALE_LIST* list, int position, int mode, pui::Wnd* window) {
    if (ScErr_Pending()) return 0;
    pui::ClipData clip;
    uint32_t full = Lang_ClipFormat();
    // Unlike copying, pasting does not fall back to the single-language table: without a project
    // table the result is -2.
    LANG_TABLE* t = Lang_ProjectTable();
    if (!t || !pui::ClipboardGet(clip)) return -2;
    CLIP_BLOCK b;
    Clip_InitBlock(&b);
    if (!Clip_GetBlockFromObject(&b, full, &clip)) return -2;
    CLIP_HEADER h;
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    int r = -2;
    // Only the first item is read, even when the header counts more.
    if (Clip_OpenFullBlock(&b, &h, t, &p, &end) == 1 && h.kind == OBJ_SCALE && h.count >= 1)
        r = Scale_FromClip(list, full, &p, end, position, mode, window);
    // Released only now, after Scale_FromClip is done with p and end.
    Clip_ReleaseBlock(&b);
    return r;
}
