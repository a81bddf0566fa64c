// Line lists: the record, its blocks and items, appending and page breaks.
#include "report_render/line_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "render/fmt_progress.h"
#include "report/anslist.h"
#include "report_render/rr_util.h"

using namespace rrutil;

namespace {

// Codes that the entry points below hand to Refuse on entry and to Report or Leave on the way out.
// LineList_Init and LineList_InitBlock share the first one.
constexpr uint16_t kSrcInit = 0xB401;
constexpr uint16_t kSrcFree = 0xB402;
constexpr uint16_t kSrcAppend = 0xB403;
constexpr uint16_t kSrcPaginate = 0xB405;
constexpr uint16_t kSrcCopy = 0xB406;
constexpr uint16_t kSrcItemInit = 0xB407;
constexpr uint16_t kSrcItemFree = 0xB408;
constexpr uint16_t kSrcItemPart = 0xB409;
constexpr uint16_t kSrcFreeBlock = 0x3A64;
constexpr uint16_t kSrcCopyBlock = 0x3A66;
constexpr uint16_t kSrcReset = 0x3A68;

constexpr uint32_t kBlockBits = LINE_LIST_BLOCKS;

// Bits 1 to 5 of flags hold the block count, so at most 31 fits; bit 0 is the mode set by
// LineList_Reset and must survive, hence the mask. For n = 3 the bits or-ed in are 6.
void SetBlockCount(LINE_LIST* l, int n) {
    l->flags = (l->flags & ~kBlockBits) | (uint32_t(n & 0x1F) << 1);
}

} // namespace

// The entries are the answers' places; their texts are read again through
// the readers (one per listing).
struct LINE_SOURCE {
    // Where one answer is found again: reader is an index into readers, form and k go to that
    // reader, and length is the byte length used at layout, which LineSource_Read reproduces
    // exactly.
    struct Entry {
        int32_t form;
        int32_t length;
        uint16_t k;
        uint16_t reader;
    };
    // Owned: the destructor ends each reader. A plain struct copy would end them twice, so
    // duplicates are made only through CopySource.
    std::vector<ANS_LISTING*> readers;
    std::vector<Entry> entries;
    std::vector<LINE_LISTED> listed;
    // Counts from the end of listed: the next kept listing is at listed.size() - kept. With 5
    // listings and 3 still kept, that is index 2.
    size_t kept = 0; // listings of an earlier try still to be taken
    ~LINE_SOURCE() {
        for (ANS_LISTING*& r : readers)
            Tally_EndAnsListing(&r);
    }
};

namespace {

void FreeSource(LINE_BLOCK* b) {
    delete b->source;
    b->source = nullptr;
}

// A copy of the source, its readers copied; null when one cannot be.
LINE_SOURCE* CopySource(const LINE_SOURCE* s) {
    // Reader order must stay the same because the entries refer to readers by index. The count of
    // kept listings is not carried over, so the copy starts with none to be taken.
    auto* c = new LINE_SOURCE;
    c->entries = s->entries;
    c->listed = s->listed;
    for (const ANS_LISTING* r : s->readers) {
        ANS_LISTING* dup = Tally_ListingReader(r);
        if (!dup) {
            // The destructor ends the readers copied so far.
            delete c;
            return nullptr;
        }
        c->readers.push_back(dup);
    }
    return c;
}

} // namespace

// Gives the block's source, creating an empty one at first use. The block keeps ownership and
// LineList_FreeBlock deletes it.
LINE_SOURCE* LineList_Source(LINE_BLOCK* b) {
    if (!b) return nullptr;
    if (!b->source) b->source = new LINE_SOURCE;
    return b->source;
}

// Takes over the reader in every case: when it is refused, it is ended here, so the caller must
// not use or end it after -1. The limit keeps indices at 0xFFFE or below, so they fit the 16-bit
// field of an entry and 0xFFFF never names a reader.
int LineSource_AddReader(LINE_SOURCE* s, ANS_LISTING* reader) {
    if (!s || !reader || s->readers.size() >= 0xFFFF) {
        Tally_EndAnsListing(&reader);
        return -1;
    }
    s->readers.push_back(reader);
    return int(s->readers.size()) - 1;
}

// Returns the entry's index from 0, the numbering in which an item's first and count select their
// entries. A reader of -1 is stored as 0xFFFF, which matches no reader, so such an entry reads as
// blanks of its length.
int32_t LineSource_Add(LINE_SOURCE* s, int reader, int form, int k, int32_t length) {
    if (!s) return -1;
    s->entries.push_back(
        LINE_SOURCE::Entry{int32_t(form), length, uint16_t(std::min(k, 0xFFFF)), uint16_t(reader)});
    return int32_t(s->entries.size()) - 1;
}

void LineSource_AddListed(LINE_SOURCE* s, const LINE_LISTED& listed) {
    if (s) s->listed.push_back(listed);
}

// Hands out the listings of an earlier try in their order, as long as each belongs to the question
// asked for. Kept listings must be used up or dropped before LineSource_AddListed is called, since
// an added listing shifts the position worked out from the end of the list.
bool LineSource_NextKept(LINE_SOURCE* s, int question, LINE_LISTED* out) {
    if (!s || s->kept == 0) return false;
    const size_t at = s->listed.size() - s->kept;
    // The mismatching listing and those after it are dropped, but entries and readers stay, so
    // indices already given out remain valid.
    if (s->listed[at].question != question) {
        // Not the same listings: the rest is listed anew after the kept ones.
        s->listed.resize(at);
        s->kept = 0;
        return false;
    }
    *out = s->listed[at];
    --s->kept;
    return true;
}

// Ownership passes to the caller, so the source outlives a LineList_FreeBlock or LineList_Reset
// and can be put back with LineList_KeepSource.
LINE_SOURCE* LineList_TakeSource(LINE_BLOCK* b) {
    if (!b) return nullptr;
    LINE_SOURCE* s = b->source;
    b->source = nullptr;
    return s;
}

// Takes ownership of s in every case and marks all its listings as kept for LineSource_NextKept. s
// must already have been taken out of the block, because the source found there is deleted first.
void LineList_KeepSource(LINE_BLOCK* b, LINE_SOURCE* s) {
    if (!s) return;
    if (!b) {
        delete s;
        return;
    }
    delete b->source;
    b->source = s;
    s->kept = s->listed.size();
}

int32_t LineSource_Count(const LINE_SOURCE* s) {
    return s ? int32_t(s->entries.size()) : 0;
}

int32_t LineSource_Length(const LINE_SOURCE* s, int32_t n) {
    return s && n >= 0 && n < LineSource_Count(s) ? s->entries[size_t(n)].length : 0;
}

void LineSource_Read(LINE_SOURCE* s, int32_t n, std::string* out) {
    if (!s || !out || n < 0 || n >= LineSource_Count(s)) return;
    const LINE_SOURCE::Entry& e = s->entries[size_t(n)];
    const char* text = nullptr;
    if (e.reader < s->readers.size())
        Tally_ReadListedAnswer(s->readers[e.reader], e.form, e.k, &text);
    // The laid-out length, whatever the answer holds now: the item's lines
    // are counted in it.
    const size_t have = text ? std::strlen(text) : 0;
    // A length of 5 over the answer "abc" gives "abc" and two blanks; over "abcdefg" it gives
    // "abcde". LineList_ItemLines counts on exactly this many bytes for its offsets.
    const size_t want = size_t(std::max(0, e.length));
    out->append(text ? text : "", std::min(have, want));
    if (have < want) out->append(want - have, ' ');
}

// For kind 3 the text is put together in buf from the item's entries with separators between them,
// and the result points into buf: it holds only until buf is changed. Other kinds return their own
// text and leave buf alone.
const char* LineList_ItemText(LINE_BLOCK* b, const LINE_ITEM& it, std::string* buf) {
    if (LineItem_Kind(it) != 3) return it.text;
    if (!b || !buf) return nullptr;
    buf->clear();
    for (int32_t n = it.first; n < it.first + it.count; ++n) {
        if (n > it.first) buf->append(kLineSourceSeparator);
        LineSource_Read(b->source, n, buf);
    }
    return buf->c_str();
}

// Gives the text and wraps for lines from to to, counted from 1. Kind 3 items read only the
// entries these lines touch and get a new wrap in part, in which line from comes first; the caller
// frees it with LineList_FreeWrap. Other kinds return the whole text and the item's own wrap,
// leave part untouched, and are still indexed by the full line numbers.
bool LineList_ItemLines(LINE_BLOCK* b, const LINE_ITEM& it, int from, int to, std::string* buf,
                        TEXTWRAP** part, const char** text, TEXTWRAP** wrap) {
    if (!it.wrap || from < 1 || to < from || to > it.wrap->count) return false;
    if (LineItem_Kind(it) != 3) {
        *text = it.text;
        *wrap = it.wrap;
        return true;
    }
    // Where line from starts in the item's text and how far line to reaches.
    int64_t at = 0, need = 0;
    // With lines of 10, 12 and 8 bytes, from 2 and to 3, at becomes 10 and need 20.
    for (int line = 1; line <= to; ++line)
        (line < from ? at : need) += LineBytes(it.wrap->lines[line - 1]);
    buf->clear();
    int64_t pos = 0;
    for (int32_t n = it.first; n < it.first + it.count && int64_t(buf->size()) < need; ++n) {
        const int64_t sep = n > it.first ? kLineSourceSeparatorLen : 0;
        const int64_t len = sep + LineSource_Length(b->source, n);
        // Entries lying wholly before line from are passed over by their stored length, without
        // reading the answer. For at = 10, entries of 6, 9 and 20 bytes and a 2-byte separator,
        // the first is skipped, the second gives 11 - 4 = 7 bytes, the third gives 22, and the
        // resize below cuts the 29 bytes to need.
        if (pos + len <= at) {
            pos += len;
            continue;
        }
        std::string piece;
        if (sep) piece = kLineSourceSeparator;
        LineSource_Read(b->source, n, &piece);
        const int64_t skip = std::max<int64_t>(0, at - pos);
        buf->append(piece, size_t(skip), std::string::npos);
        pos += len;
    }
    if (int64_t(buf->size()) > need) buf->resize(size_t(need));
    MORVELL_UTIL* u = U();
    const int lines = to - from + 1;
    auto* w = AllocBlk<TEXTWRAP>(u, TEXTWRAP::SizeFor(lines));
    if (!w) return false;
    w->utilHolder.m_pUtil = u;
    w->count = lines;
    std::memcpy(w->lines, it.wrap->lines + (from - 1), sizeof(LINEWRAP) * size_t(lines));
    *part = w;
    *text = buf->c_str();
    *wrap = w;
    return true;
}

void LineList_FreeWrap(TEXTWRAP** wrap) {
    if (wrap && *wrap) *wrap = FreeBlk(U(), *wrap);
}

// The record's layout is the tile records' (one description there).
void LineList_Encode(const LINE_LIST& l, uint8_t* out) {
    Tile_EncodeLineList(l, out);
}

void LineList_Decode(const uint8_t* in, LINE_LIST& l) {
    Tile_DecodeLineList(in, l);
}

int LineList_BlockCount(const LINE_LIST* l) {
    return l && l->blocks ? int((l->flags & kBlockBits) >> 1) : 0;
}

LINE_BLOCK* LineList_Block(const LINE_LIST* l) {
    return LineList_BlockCount(l) > 0 ? static_cast<LINE_BLOCK*>(l->blocks) : nullptr;
}

// Overwrites the record without freeing, so a list that still holds blocks must go through
// LineList_Free first. The result has no block, and LineList_Append refuses it until
// LineList_InitBlock has run.
void LineList_Init(LINE_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return;
    if (!l) return Report(u, kSrcInit, 0xD003);
    *l = {};
    l->util.m_pUtil = u;
}

void LineList_InitBlock(LINE_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return;
    LineList_Init(l);
    if (Pending(u)) return;
    auto* b = AllocBlk<LINE_BLOCK>(u, sizeof(LINE_BLOCK));
    if (!b) return (void)Leave(u, kSrcInit);
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    l->blocks = b;
    SetBlockCount(l, 1);
}

// Empties the first block but keeps the block itself, so items can be appended again at once; mode
// goes into bit 0 of flags.
void LineList_Reset(LINE_LIST* l, int mode) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReset)) return;
    if (!l) return Report(u, kSrcReset, 0xD003);
    LINE_BLOCK* b = LineList_Block(l);
    if (!b) return Report(u, kSrcReset, 0xD011);
    l->flags = (l->flags & ~1u) | (mode ? 1u : 0u);
    LineList_FreeBlock(b);
}

// Frees what the block holds, not the block: blocks are elements of one array that belongs to the
// list. Pointers and counts are cleared, so the block can be filled again.
void LineList_FreeBlock(LINE_BLOCK* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeBlock)) return;
    if (!b) return Report(u, kSrcFreeBlock, 0xD003);
    for (int i = 0; b->items && i < b->itemCount; ++i)
        LineItem_Free(&b->items[i]);
    b->items = FreeBlk(u, b->items);
    b->breaks = FreeBlk(u, b->breaks);
    b->itemCount = b->breakCount = 0;
    FreeSource(b);
}

void LineList_Free(LINE_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree)) return;
    if (!l) return Report(u, kSrcFree, 0xD003);
    auto* blocks = static_cast<LINE_BLOCK*>(l->blocks);
    const int n = int((l->flags & kBlockBits) >> 1);
    for (int i = 0; blocks && i < n; ++i)
        LineList_FreeBlock(&blocks[i]);
    l->blocks = FreeBlk(u, l->blocks);
    SetBlockCount(l, 0);
}

// Forgets the blocks without freeing them; another record must still own them, as the source list
// does in LineList_Copy.
void FigDraw_DetachRows(LINE_LIST* l) {
    if (!l) return;
    SetBlockCount(l, 0);
    l->blocks = nullptr;
}

void LineList_Copy(const LINE_LIST* src, LINE_LIST* dst, int deep) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return;
    if (!src) return Report(u, kSrcCopy, 0xD003);
    if (!dst) return Report(u, kSrcCopy, 0xD001);
    // A copy that is not deep is just an empty list without a block.
    if (!deep) return LineList_Init(dst);
    *dst = *src;
    // The assignment above made both records point at the same blocks. Detaching before the
    // allocation means that a failure leaves dst empty rather than sharing them.
    FigDraw_DetachRows(dst);
    dst->util.m_pUtil = u;
    const int n = LineList_BlockCount(src);
    if (n == 0) return;
    auto* blocks = AllocBlk<LINE_BLOCK>(u, long(n) * long(sizeof(LINE_BLOCK)));
    if (!blocks) return (void)Leave(u, kSrcCopy);
    // The zeroed blocks let LineList_Free run over all n of them even when copying stops part of
    // the way.
    std::memset(static_cast<void*>(blocks), 0, size_t(n) * sizeof(LINE_BLOCK));
    dst->blocks = blocks;
    SetBlockCount(dst, n);
    for (int i = 0; i < n && !Pending(u); ++i)
        LineList_CopyBlock(&static_cast<const LINE_BLOCK*>(src->blocks)[i], &blocks[i]);
    Leave(u, kSrcCopy);
}

void LineList_CopyBlock(const LINE_BLOCK* src, LINE_BLOCK* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyBlock)) return;
    if (!src) return Report(u, kSrcCopyBlock, 0xD003);
    if (!dst) return Report(u, kSrcCopyBlock, 0xD001);
    *dst = *src;
    // Cleared before anything can fail, so that freeing a half-made copy never reaches memory of
    // src.
    dst->items = nullptr;
    dst->breaks = nullptr;
    dst->source = nullptr;
    dst->itemCount = dst->breakCount = 0;
    if (src->source) {
        dst->source = CopySource(src->source);
        if (!dst->source) return Report(u, kSrcCopyBlock, 0xD011);
    }
    if (src->items) {
        dst->items = static_cast<LINE_ITEM*>(DupBlk(src->items));
        if (!dst->items) return (void)Leave(u, kSrcCopyBlock);
        // The duplicated items still hold pointers of src. Texts of kind 2 and all wraps are owned
        // by their item, so they are cleared before itemCount makes the items visible to
        // LineList_FreeBlock, then duplicated one by one. Texts of other kinds are not owned and
        // stay shared.
        for (int i = 0; i < src->itemCount; ++i) {
            LINE_ITEM& it = dst->items[i];
            if (LineItem_Kind(it) != 2) continue;
            it.text = nullptr;
        }
        for (int i = 0; i < src->itemCount; ++i)
            dst->items[i].wrap = nullptr;
        dst->itemCount = src->itemCount;
        for (int i = 0; i < src->itemCount && !Pending(u); ++i) {
            LINE_ITEM& it = dst->items[i];
            const LINE_ITEM& from = src->items[i];
            if (LineItem_Kind(it) == 2) it.text = static_cast<char*>(DupBlk(from.text));
            if (from.wrap) it.wrap = static_cast<TEXTWRAP*>(DupBlk(from.wrap));
        }
    }
    if (src->breaks) {
        dst->breaks = static_cast<LINE_BREAK*>(DupBlk(src->breaks));
        if (dst->breaks) dst->breakCount = src->breakCount;
    }
    Leave(u, kSrcCopyBlock);
}

// Moves the item into the first block: on success its text and wrap belong to the list and are
// cleared in the caller's record. On an error the caller still owns them. An item without a wrap
// whose LINEITEM_COLUMNS flag is set, or whose text is empty, keeps the line count the caller gave
// it.
void LineList_Append(LINE_LIST* l, LINE_ITEM* item) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAppend)) return;
    if (!item) return Report(u, kSrcAppend, 0xD001);
    if (LineItem_Kind(*item) > 3) return Report(u, kSrcAppend, 0xD005);
    LINE_BLOCK* b = LineList_Block(l);
    if (!b) return Report(u, kSrcAppend, 0xD003);
    const int kind = LineItem_Kind(*item);
    if (kind == 0)
        item->lines = 0;
    else if (item->wrap)
        item->lines = item->wrap->count;
    else if (!(item->flags & LINEITEM_COLUMNS) && item->text && *item->text)
        item->lines = 1;
    const long need = long(b->itemCount + 1) * long(sizeof(LINE_ITEM));
    if (Size(u, b->items) < need) {
        // Growing ahead saves a resize for each item: 10 items get room for 21, 100 items for 121.
        const int grow =
            b->itemCount >= 50 ? b->itemCount + b->itemCount / 5 + 1 : b->itemCount + 10 + 1;
        auto* items = ReSizeBlk(u, b->items, long(grow) * long(sizeof(LINE_ITEM)));
        if (!items) return (void)Leave(u, kSrcAppend);
        b->items = items;
    }
    b->items[b->itemCount++] = *item;
    item->text = nullptr;
    item->wrap = nullptr;
}

// Walks the items, adding up the height used on the current page, and records a break wherever a
// new page starts, as item and line both counted from 1. Returns 0 with no breaks and usedLast
// equal to usedFirst when the first item should not start on this page; splitFreely rules that
// out. An error also returns 0.
int LineList_Paginate(LINE_LIST* l, int lineHeight, int pageHeight, int usedFirst, int* usedLast,
                      int splitFreely) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaginate)) return 0;
    LINE_BLOCK* b = LineList_Block(l);
    if (!b) return Report(u, kSrcPaginate, 0xD003), 0;
    if (!usedLast) return Report(u, kSrcPaginate, 0xD001), 0;
    if (lineHeight < 10 || pageHeight < 5 * lineHeight) return Report(u, kSrcPaginate, 0xD005), 0;
    const int perPage = pageHeight / lineHeight;
    b->breaks = FreeBlk(u, b->breaks);
    b->breakCount = 0;
    CFmtProgressLines* progress = FmtProg_Running();
    auto addBreak = [&](int item, int line) {
        const long need = long(b->breakCount + 1) * long(sizeof(LINE_BREAK));
        if (Size(u, b->breaks) < need) {
            auto* br = ReSizeBlk(u, b->breaks, need + 10 * long(sizeof(LINE_BREAK)));
            if (!br) return false;
            b->breaks = br;
        }
        b->breaks[b->breakCount++] = LINE_BREAK{item, line};
        CFmtProgress::ShowFigurePage(progress, b->breakCount);
        return true;
    };
    long used = usedFirst;
    int result = 1;
    for (int i = 0; i < b->itemCount && !Pending(u); ++i) {
        const LINE_ITEM& it = b->items[i];
        // The extra unit forgives a rounding loss: with a page of 1000, lines of 100 and 401 used,
        // 6 lines are still free instead of 5.
        const int free = int((pageHeight - used + 1) / lineHeight);
        const int n = it.lines, blanks = LineItem_Blanks(it);
        // Items of up to 3 lines are not split; longer ones need room for at least 2 lines to
        // start on this page.
        const int need = n > 3 ? 2 : n;
        if (n == 0) {
            // Blanks alone cause no break. They may push used past the page, and then the next
            // item with lines finds no room and starts a new one.
            used += long(blanks) * lineHeight;
            continue;
        }
        bool whole = free < blanks + need;
        // Bits 9 to 11 tell how many following items should stay with this one. The group moves to
        // the next page only if it does not fit, less than a third of the page is free, and the
        // group is small or this item short. With 60 lines a page, 12 free and a 2-line item
        // followed by a 12-line one, it moves; with 25 free it stays.
        const int keep = int((it.flags >> 9) & 7);
        if (!whole && keep && !splitFreely) {
            int group = n + blanks;
            for (int k = i + 1; k <= i + keep && k < b->itemCount; ++k)
                group += b->items[k].lines + LineItem_Blanks(b->items[k]);
            if (group > free && free < perPage / 3 && (group <= 10 || n <= 5)) whole = true;
        }
        if (!whole && n + blanks <= free) {
            used += long(n + blanks) * lineHeight;
            continue;
        }
        if (whole && i == 0 && !splitFreely) {
            result = 0;
            break;
        }
        // An item moved whole loses its leading blanks, as they are not counted on the new page.
        int placed = whole ? 0 : free - blanks;
        int rest = n - placed;
        // Keeps a single last line from standing alone: 4 lines with 3 free are split 2 and 2, not
        // 3 and 1.
        if (rest < 2 && placed > 2) {
            --placed;
            ++rest;
        }
        int line = placed + 1;
        if (!addBreak(i + 1, line)) break;
        while (rest > perPage) {
            line += perPage;
            rest -= perPage;
            if (!addBreak(i + 1, line)) break;
        }
        used = long(rest) * lineHeight;
    }
    CFmtProgress::ShowFigurePage(progress, 0);
    if (result == 0) {
        b->breaks = FreeBlk(u, b->breaks);
        b->breakCount = 0;
    }
    *usedLast = int(used);
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    return result;
}

void LineItem_Init(LINE_ITEM* i, int kind) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemInit)) return;
    if (!i) return Report(u, kSrcItemInit, 0xD001);
    if (kind < 0 || kind > 3) return Report(u, kSrcItemInit, 0xD005);
    *i = {};
    i->flags = uint32_t(kind);
}

// Frees what the item owns, not the record itself. Only kind 2 owns its text. The kind becomes 0,
// so freeing the item again does nothing more, while the other flags stay.
void LineItem_Free(LINE_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemFree)) return;
    if (!i) return Report(u, kSrcItemFree, 0xD001);
    const int kind = LineItem_Kind(*i);
    if (kind == 2) i->text = FreeBlk(u, i->text);
    if (kind >= 1) i->wrap = FreeBlk(u, i->wrap);
    i->flags &= ~LINEITEM_KIND;
    i->text = nullptr;
    i->wrap = nullptr;
    i->lines = 0;
}

// Only kind 2 is accepted, because its text is a block the item owns and may replace; pos must lie
// within that block. When no block comes back, the old text stays in place.
void LineItem_AppendPart(LINE_ITEM* i, const char* text, int* pos, int last) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemPart)) return;
    if (!i || !pos) return Report(u, kSrcItemPart, 0xD001);
    if (LineItem_Kind(*i) != 2 || *pos < 0 || *pos > Size(u, i->text))
        return Report(u, kSrcItemPart, 0xD005);
    char* block = AppendPart(u, i->text, text, pos, last);
    if (block) i->text = block;
    Leave(u, kSrcItemPart);
}
