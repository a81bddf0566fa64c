// The private clipboard blocks, their header and the tagged items.
#include "tiles/tile_clip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "tiles/tile_rcd_layouts.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "project/projhist.h"
#include "questionnaire/lang_file.h"
#include "tiles/tile_err.h"

namespace {

// Block record: module 0x17; header and tagged items: module 0x31.
constexpr uint16_t kSrcAllocBlock = 0x1701;
constexpr uint16_t kSrcPutBlock = 0x1702;
constexpr uint16_t kSrcGetBlock = 0x1703;
constexpr uint16_t kSrcReleaseBlock = 0x1704;
constexpr uint16_t kSrcPeekHeader = 0x3102;
constexpr uint16_t kSrcInitHeader = 0x3103;
constexpr uint16_t kSrcHeaderSize = 0x3104;
constexpr uint16_t kSrcWriteHeader = 0x3105;
constexpr uint16_t kSrcReadHeader = 0x3106;
constexpr uint16_t kSrcWriteTagged = 0x3107;
constexpr uint16_t kSrcReadTagged = 0x3108;

// A null block or header record is reported as kErrNoRecord, a null data source or object as
// kErrNoObject, an out-of-range or non-private argument as kErrBadArg, and a record without memory
// or size as kErrEmpty.
constexpr uint16_t kErrNoObject = 0xD001;
constexpr uint16_t kErrNoRecord = 0xD003;
constexpr uint16_t kErrBadArg = 0xD005;
constexpr uint16_t kErrEmpty = 0xD011;
constexpr uint16_t kErrNoMemory = 0x590B;

// Only empties the record and does not free the handle, so callers free the block first. The
// utility pointer is carried across the memset so that the record stays usable for the next block.
void Clear(CLIP_BLOCK* b) {
    MORVELL_UTIL* u = b->util.m_pUtil;
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    b->util.m_pUtil = u;
}

// The project's last-saved time; 0 without a history record.
uint64_t SavedTime() {
    PROJECT* p = Proj_Get();
    PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
    return h ? h->saved : 0;
}

// The header field holds 32 bits, so the instance pointer is cut to its low half. Clip_InitHeader
// and Clip_IsOwnHeader both go through this function, which keeps the two sides comparable.
uint32_t InstanceStamp() {
    return uint32_t(reinterpret_cast<uintptr_t>(App_GetInstance()));
}

// The smallest stream one object of each header kind can have: a tagged
// item, and a kind byte before it for tiles.
int MinObjectBytes(uint32_t kind) {
    switch (kind) {
    case OBJ_PAGE_TILE:
    case OBJ_QSTNR_TILE:
    case OBJ_RPT_TILE:
        return 7;
    case OBJ_TXSTY:
    case OBJ_SCALE:
    case OBJ_BANNER:
    case OBJ_FORM_SEL:
    case OBJ_RESCALE:
    case OBJ_QGROUP:
    case OBJ_FILL_SET:
        return 6;
    default:
        // Zero marks an unknown kind, and Clip_IsHeaderSound refuses the header on it. A new
        // object kind has to be listed above before a block of it can be opened.
        return 0;
    }
}

} // namespace

// The header's layout, one description for the reader, the writer and the
// layout listing.
template <class IO> void Fields(IO& io, CLIP_HEADER& h) {
    // The order of these calls is the stored order: four 4-byte fields take bytes 0 to 15 and six
    // 2-byte fields bytes 16 to 27, 28 in all. Moving or inserting one shifts the offsets after
    // it.
    io.U32("instance", h.instance);
    io.U32("savedLow", h.savedLow);
    io.U32("savedHigh", h.savedHigh);
    io.U32("kind", h.kind);
    io.I16("count", h.count);
    io.I16("doc", h.doc);
    io.I16("tileKind", h.tileKind);
    io.I16("qstTiles", h.qstTiles);
    io.I16("gridTiles", h.gridTiles);
    io.I16("figTiles", h.figTiles);
}

void Clip_EncodeHeader(const CLIP_HEADER& h, uint8_t* out) {
    pbase::WriteFields(out, kClipHeaderSize, h);
}

// Needs kClipHeaderSize readable bytes at in; Clip_PeekHeader and Clip_ReadHeader both test the
// length before they call it.
void Clip_DecodeHeader(const uint8_t* in, CLIP_HEADER& h) {
    pbase::ReadFields(in, kClipHeaderSize, h);
}

std::string Clip_Layouts() {
    return pbase::LayoutText<CLIP_HEADER>("CLIP_HEADER", kClipHeaderSize);
}

uint32_t Clip_FullFormat() {
    return App_GetStart()->clipFormatFull;
}

uint32_t Clip_LocalFormat() {
    return App_GetStart()->clipFormatLocal;
}

bool Clip_IsPrivate(uint32_t format) {
    // Both registered formats are 0 before start-up, so without the test for 0 a format of 0 would
    // count as private then.
    return format != 0 && (format == Clip_FullFormat() || format == Clip_LocalFormat());
}

// ---- Block record ----

void Clip_InitBlock(CLIP_BLOCK* b) {
    // Works on raw memory and frees nothing, so a record that still owns a block would lose it. It
    // has to run before the first Clip_AllocBlock or Clip_GetBlockFromObject, because both read
    // the handle.
    if (!b) return;
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    b->util.m_pUtil = TUtil();
}

uint8_t* Clip_AllocBlock(CLIP_BLOCK* b, uint32_t format, int32_t n) {
    if (TErr_Enter(kSrcAllocBlock)) return nullptr;
    if (!b) {
        TErr_Report(kSrcAllocBlock, kErrNoRecord);
        return nullptr;
    }
    if (b->handle) std::free(b->handle); // a record still holding a block lets it go
    Clear(b);
    // The record keeps the format in 16 bits, so a larger value would be cut to a different
    // format. The old block is already gone here, and a refused call leaves the record empty.
    if (n < 1 || format == 0 || format > 0xFFFF) {
        TErr_Report(kSrcAllocBlock, kErrBadArg);
        return nullptr;
    }
    void* mem = std::calloc(size_t(n), 1);
    if (!mem) {
        TErr_Report(kSrcAllocBlock, kErrNoMemory);
        return nullptr;
    }
    b->format = uint16_t(format);
    b->size = n;
    b->handle = mem;
    b->data = static_cast<uint8_t*>(mem);
    return b->data;
}

void Clip_PutBlockToSource(CLIP_BLOCK* b, pui::ClipData* source, int renderId) {
    if (TErr_Enter(kSrcPutBlock)) return;
    if (!b) {
        TErr_Report(kSrcPutBlock, kErrNoRecord);
        return;
    }
    if (!source) {
        TErr_Report(kSrcPutBlock, kErrNoObject);
        return;
    }
    if (b->size < 1 || !b->handle) {
        TErr_Report(kSrcPutBlock, kErrEmpty);
        return;
    }
    // The layer's data source takes cached data only; delayed rendering has
    // no caller.
    (void)renderId;
    const uint8_t* d = b->data;
    if (b->format == kClipFmtText) {
        // The text block holds its terminating zero; the layer keeps the text.
        size_t len = strnlen(reinterpret_cast<const char*>(d), size_t(b->size));
        // strnlen stops at the first zero or at the block's size, so a 6-byte block holding abc
        // and three zeros passes on 3 characters.
        source->SetText(std::string_view(reinterpret_cast<const char*>(d), len));
    } else if (b->format == kClipFmtDib) {
        source->SetDib(std::vector<uint8_t>(d, d + b->size));
    } else {
        source->Set(b->format, std::vector<uint8_t>(d, d + b->size));
    }
    // The source was given its own copy of the bytes, so the record's memory can go. The early
    // returns above leave the block in the record, and the caller still has to release it.
    std::free(b->handle);
    Clear(b);
}

const uint8_t* Clip_GetBlockFromObject(CLIP_BLOCK* b, uint32_t format,
                                       const pui::ClipData* object) {
    if (TErr_Enter(kSrcGetBlock)) return nullptr;
    if (!b) {
        TErr_Report(kSrcGetBlock, kErrNoRecord);
        return nullptr;
    }
    // The old block goes before the object is looked at, so a failure past this point leaves an
    // empty record, and data pointers from an earlier call are no longer valid.
    if (b->handle) std::free(b->handle);
    Clear(b);
    if (!object) {
        TErr_Report(kSrcGetBlock, kErrNoObject);
        return nullptr;
    }
    // A format that is not offered is an ordinary result: null comes back with no error reported,
    // unlike for a null object.
    if (format == 0 || format > 0xFFFF || !object->Has(format)) return nullptr;
    std::vector<uint8_t> text;
    const std::vector<uint8_t>* bytes = nullptr;
    if (format == kClipFmtText) {
        std::string t = object->Text();
        text.assign(t.begin(), t.end());
        // The string's bytes come without a terminator. Adding it also makes the block of an empty
        // text 1 byte long, so the test for empty data below does not refuse it.
        text.push_back(0);
        bytes = &text;
    } else {
        bytes = object->Get(format);
    }
    // The upper limit also keeps the size within the record's int32_t.
    if (!bytes || bytes->empty() || bytes->size() > size_t(kClipMaxBlock)) return nullptr;
    void* mem = std::malloc(bytes->size());
    if (!mem) {
        TErr_Report(kSrcGetBlock, kErrNoMemory);
        return nullptr;
    }
    std::memcpy(mem, bytes->data(), bytes->size());
    b->format = uint16_t(format);
    b->size = int32_t(bytes->size());
    b->handle = mem;
    b->data = static_cast<uint8_t*>(mem);
    return b->data;
}

void Clip_ReleaseBlock(CLIP_BLOCK* b) {
    // A pending error (a reader that failed on the block) still lets the
    // memory go: nothing else would free it.
    if (TErr_Enter(kSrcReleaseBlock)) {
        if (b && b->handle) std::free(b->handle);
        if (b) Clear(b);
        return;
    }
    if (!b) {
        TErr_Report(kSrcReleaseBlock, kErrNoRecord);
        return;
    }
    // With no error pending, releasing an empty record is itself reported. A block is therefore
    // released once, and not after a successful Clip_PutBlockToSource, which has already emptied
    // the record.
    if (!b->handle || b->size < 1) {
        TErr_Report(kSrcReleaseBlock, kErrEmpty);
        return;
    }
    std::free(b->handle);
    Clear(b);
}

// ---- Header ----

int Clip_PeekHeader(CLIP_HEADER* h, uint32_t format, const pui::ClipData* object) {
    if (TErr_Enter(kSrcPeekHeader)) return 0;
    if (!h) {
        TErr_Report(kSrcPeekHeader, kErrNoRecord);
        return 0;
    }
    std::memset(h, 0, sizeof *h);
    // The format only has to be one of the two private ones; it does not choose which block is
    // read.
    if (!Clip_IsPrivate(format) || !object) return 0;
    const std::vector<uint8_t>* bytes = nullptr;
    if (Clip_LocalFormat()) bytes = object->Get(Clip_LocalFormat());
    // The full block is tried only when the local one gave no bytes at all. A local block shorter
    // than a header ends in 0 without a second try.
    if (!bytes && Clip_FullFormat()) bytes = object->Get(Clip_FullFormat());
    if (!bytes || bytes->size() < size_t(kClipHeaderSize)) return 0;
    Clip_DecodeHeader(bytes->data(), *h);
    return 1;
}

bool Clip_IsOwnHeader(const CLIP_HEADER* h) {
    if (!h) return false;
    uint64_t saved = SavedTime();
    MV_FILETIME mine{uint32_t(saved), uint32_t(saved >> 32)};
    MV_FILETIME theirs{h->savedLow, h->savedHigh};
    // Both parts must match: once the project's saved time has changed, a header stamped earlier
    // no longer counts as own, even in the same program instance.
    return h->instance == InstanceStamp() && IsFileTimeEqual(&mine, &theirs);
}

void Clip_InitHeader(CLIP_HEADER* h, uint32_t kind, int stamp, int count, int doc, int tileKind) {
    if (TErr_Enter(kSrcInitHeader)) return;
    if (!h) {
        TErr_Report(kSrcInitHeader, kErrNoRecord);
        return;
    }
    std::memset(h, 0, sizeof *h);
    if (stamp) {
        h->instance = InstanceStamp();
        uint64_t saved = SavedTime();
        h->savedLow = uint32_t(saved);
        h->savedHigh = uint32_t(saved >> 32);
    }
    h->kind = kind;
    // These values narrow to 16 bits, so the caller must keep them in range, the count at 32767 or
    // less. The question, grid and figure counts stay 0 until the caller fills them in.
    h->count = int16_t(count);
    h->doc = int16_t(doc);
    h->tileKind = int16_t(tileKind);
}

int Clip_HeaderSize(const CLIP_HEADER* h, uint32_t format) {
    if (TErr_Enter(kSrcHeaderSize)) return 0;
    if (!h) {
        TErr_Report(kSrcHeaderSize, kErrNoRecord);
        return 0;
    }
    if (!Clip_IsPrivate(format)) {
        TErr_Report(kSrcHeaderSize, kErrBadArg);
        return 0;
    }
    // The size is the same for both private formats; h is tested but not read.
    return kClipHeaderSize;
}

void Clip_WriteHeader(const CLIP_HEADER* h, uint32_t format, uint8_t** cursor) {
    if (TErr_Enter(kSrcWriteHeader)) return;
    if (!h) {
        TErr_Report(kSrcWriteHeader, kErrNoRecord);
        return;
    }
    // There is no end pointer to test against, so the caller must have reserved kClipHeaderSize
    // bytes at the cursor.
    if (!Clip_IsPrivate(format) || !cursor || !*cursor) {
        TErr_Report(kSrcWriteHeader, kErrBadArg);
        return;
    }
    Clip_EncodeHeader(*h, *cursor);
    *cursor += kClipHeaderSize;
}

int Clip_ReadHeader(CLIP_HEADER* h, uint32_t format, const uint8_t** cursor, const uint8_t* end) {
    if (TErr_Enter(kSrcReadHeader)) return 0;
    if (!h) {
        TErr_Report(kSrcReadHeader, kErrNoRecord);
        return 0;
    }
    if (!Clip_IsPrivate(format) || !cursor || !*cursor || !end) {
        TErr_Report(kSrcReadHeader, kErrBadArg);
        return 0;
    }
    // Too few bytes, say 27, give a quiet 0, while bad arguments are reported. A short block from
    // outside thus leaves no error pending.
    if (end < *cursor || end - *cursor < kClipHeaderSize) return 0;
    Clip_DecodeHeader(*cursor, *h);
    *cursor += kClipHeaderSize;
    return 1;
}

bool Clip_IsHeaderSound(const CLIP_HEADER* h, int64_t bytesAfter) {
    if (!h || bytesAfter < 0) return false;
    int min = MinObjectBytes(h->kind);
    // The product is taken in 64 bits and is a lower bound only: 3 tiles need at least 21 bytes,
    // so 20 remaining bytes refuse the header. A count of 0 passes even with nothing left.
    if (!min || h->count < 0 || int64_t(h->count) * min > bytesAfter) return false;
    bool tiles = h->kind == OBJ_PAGE_TILE || h->kind == OBJ_QSTNR_TILE || h->kind == OBJ_RPT_TILE;
    if (tiles) {
        if (h->count > OBJ_TILE_LIMIT || h->tileKind < 0 || h->tileKind > 16) return false;
        if (h->qstTiles < 0 || h->gridTiles < 0 || h->figTiles < 0) return false;
        // The three counts may add up to less than the total, since tiles of other kinds are not
        // counted. With 5 tiles, 2 + 1 + 1 passes and 3 + 2 + 1 does not.
        if (int(h->qstTiles) + h->gridTiles + h->figTiles > h->count) return false;
    }
    return true;
}

// ---- Tagged items ----

namespace {

// A tagged item's head, before the tag's fixed number of bytes.
struct CLIP_TAG {
    uint32_t tag;
    int16_t value;
};
// The stored size, 4 + 2 bytes without padding. sizeof(CLIP_TAG) is larger where the compiler pads
// the struct to its 4-byte alignment, so it must not be used for stream offsets.
constexpr int kClipTagSize = 6;

template <class IO> void Fields(IO& io, CLIP_TAG& t) {
    io.U32("tag", t.tag);
    io.I16("value", t.value);
}

} // namespace

std::string Clip_TagLayouts() {
    return pbase::LayoutText<CLIP_TAG>("CLIP_TAG", kClipTagSize);
}

bool Clip_HasTag(const uint8_t* p, const uint8_t* end, uint32_t tag) {
    // Four bytes are enough to compare the tag, so an item cut off after its tag can still match
    // here and then be refused by Clip_ReadTagged.
    if (!p || !end || end < p || end - p < 4) return false;
    CLIP_TAG t{};
    pbase::ReadFieldsPrefix(p, size_t(std::min<int64_t>(end - p, kClipTagSize)), t);
    return t.tag == tag;
}

void Clip_WriteTagged(uint8_t** cursor, uint32_t tag, int16_t value, int n, const void* data) {
    if (TErr_Enter(kSrcWriteTagged)) return;
    if (!cursor || !*cursor || n < 0 || (n > 0 && !data)) {
        TErr_Report(kSrcWriteTagged, kErrBadArg);
        return;
    }
    uint8_t* p = *cursor;
    // n itself is not stored, so the reader must pass the same n for this tag. The caller provides
    // 6 + n bytes at the cursor; with n = 20 it moves on by 26.
    pbase::WriteFields(p, kClipTagSize, CLIP_TAG{tag, value});
    if (n > 0) std::memcpy(p + kClipTagSize, data, size_t(n));
    *cursor = p + kClipTagSize + n;
}

bool Clip_ReadTagged(const uint8_t** cursor, const uint8_t* end, uint32_t tag, int16_t* value,
                     int n, void* data) {
    if (TErr_Enter(kSrcReadTagged)) return false;
    if (!cursor || !*cursor || !end || !value || n < 0 || (n > 0 && !data)) {
        TErr_Report(kSrcReadTagged, kErrBadArg);
        return false;
    }
    const uint8_t* p = *cursor;
    CLIP_TAG t{};
    // The length is tested before anything is read, in 64 bits so that a large n cannot overflow
    // the sum. The value, the data and the cursor are written only once the tag has matched too.
    if (end < p || end - p < kClipTagSize + int64_t(n) || !pbase::ReadFields(p, kClipTagSize, t) ||
        t.tag != tag)
        return false;
    *value = t.value;
    if (n > 0) std::memcpy(data, p + kClipTagSize, size_t(n));
    *cursor = p + kClipTagSize + n;
    return true;
}

// ---- Full block ----

int Clip_OpenFullBlock(const CLIP_BLOCK* b, CLIP_HEADER* h, LANG_TABLE* langs,
                       const uint8_t** cursor, const uint8_t** end) {
    // Failures give -2 without a report of their own, and an error that was already pending stays
    // as it was for the caller.
    if (TErr_Pending()) return -2;
    if (!b || !h || !langs || !cursor || !end || !b->data || b->size < 1) return -2;
    uint32_t full = Clip_FullFormat();
    if (!full || b->format != full) return -2;
    const uint8_t* p = b->data;
    const uint8_t* e = b->data + b->size;
    // Read into a local so that the caller's header stays untouched until the language block and
    // the counts have passed as well.
    CLIP_HEADER got;
    if (!Clip_ReadHeader(&got, full, &p, e)) return -2;
    // The language block comes first and is checked here; the header's
    // count is held against the bytes that remain after it.
    uint8_t map[sizeof langs->pasteMap];
    // Lang_FromClipTable may change the paste map before a later test fails, so the map and its
    // count are saved here and put back on failure.
    std::memcpy(map, langs->pasteMap, sizeof map);
    int16_t pasted = langs->pastedCount;
    if (!Lang_FromClipTable(langs, full, &p, e) || TErr_Pending() ||
        !Clip_IsHeaderSound(&got, e - p)) {
        // The entry test ruled out older errors, so one pending here came from reading this block,
        // and clearing does not hide an error of the caller's.
        if (TErr_Pending()) TUtil()->ErrStat_Clear(3);
        std::memcpy(langs->pasteMap, map, sizeof map);
        langs->pastedCount = pasted;
        return -2;
    }
    *h = got;
    *cursor = p;
    *end = e;
    // The cursor and end point into the block's own memory, so the block must not be released
    // until the objects have been read.
    return 1;
}
