/*
 * Carries the language table and the per-language text and label sets to and from the project's
 * record file and the clipboard. In the file, a set holds one block per project language, so the
 * project's table has to be in place before sets are read or written. The table section opens and
 * closes its own checksum, while sets add to one the caller keeps. On the clipboard, a size
 * function and its writer walk the slots in use in the same order, and the buffer depends on their
 * agreement. A paste starts with Lang_FromClipTable, which leaves pastedCount and pasteMap in the
 * target table; the text and label readers then use them to send each item to its slot.
 */
#include "questionnaire/lang_file.h"

#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/project.h"
#include "questionnaire/sc_err.h"
#include "tiles/textblock.h"
#include "tiles/tile_clip.h"
#include "tiles/txsty.h"
#include "util/progress.h"

using namespace pbase;

namespace {

constexpr int kFormatError = 3;
constexpr int kMaxNameChars = 200;

constexpr uint16_t kSrcReadTable = ScSrc(0x32, 0x40);
constexpr uint16_t kSrcReadTextSet = ScSrc(0x32, 0x41);
constexpr uint16_t kSrcReadLabelSet = ScSrc(0x32, 0x42);
constexpr uint16_t kSrcToClipTable = ScSrc(0x32, 0x43);
constexpr uint16_t kSrcFromClipTable = ScSrc(0x32, 0x44);
constexpr uint16_t kSrcToClipText = ScSrc(0x32, 0x45);
constexpr uint16_t kSrcFromClipText = ScSrc(0x32, 0x46);
constexpr uint16_t kSrcToClipLabels = ScSrc(0x32, 0x47);
constexpr uint16_t kSrcFromClipLabels = ScSrc(0x32, 0x48);

// A missing table or a count outside 1 to kLangMax reads as one language, so loops bounded by this
// run at least once and stay inside the slot arrays.
int CountOf(const LANG_TABLE* t) {
    return t && t->count >= 1 && t->count <= kLangMax ? t->count : 1;
}

// Taken from the project's table, not from the set, so that writer and reader agree on the number
// of blocks. If the count changed between the two, the reader would take blocks belonging to the
// next record.
int FileCount() {
    return CountOf(Lang_ProjectTable());
}

int32_t SizeOf(const void* block) {
    return block ? ScUtil()->ShoSize(block) : 0;
}

// Entry places of the sets sit at 4-byte places only, so blocks go in
// through a local holder.
#define PUT_ENTRY(place, block)                                                                    \
    do {                                                                                           \
        auto* old_ = (place);                                                                      \
        ScUtil()->ShoFree(&old_);                                                                  \
        (place) = static_cast<decltype(old_)>(block);                                              \
    } while (0)

// The entries of a slot that the walks over a table's slots in use take:
// a slot beyond the set is untranslated.
const char* EntryText(const LANG_TEXT_SET* set, int s) {
    // A null entry inside the set is passed on as null, which stands for an empty text, so callers
    // must cope with null. Only a slot past the end gives the mark.
    return s < Lang_TextSetEntries(set) ? set->text[s] : Lang_GetNoTextMark();
}
// Here a slot past the end gives null, which goes out as a block of length zero.
const PACKEDSTR* EntryList(const LANG_LABEL_SET* set, int s) {
    return s < Lang_LabelSetEntries(set) ? set->list[s] : nullptr;
}

// A string as a block of its characters and its terminating zero (heap
// blocks are rounded up; the padding does not go out). Null: an empty block.
int WriteStrBlock(TILE_RCDIO& io, const char* text, uint32_t* cs) {
    // The length counts the terminator: "ab" gives 3, an empty string that is not null gives 1,
    // and null gives 0 with no bytes after the length.
    int32_t n = text ? int32_t(std::strlen(text)) + 1 : 0;
    uint8_t len[4];
    StoreI32(len, n);
    if (int rc = io.WriteBytes(len, 4, cs)) return rc;
    return n ? io.WriteBytes(text, n, cs) : 0;
}

// The presence record of a set: 0 read (present set to 0 or 1), or a result.
int ReadPresence(TILE_RCDIO& io, uint32_t* cs, bool* present) {
    uint8_t b = 0;
    int len = 0;
    if (int rc = io.ReadSized(&b, &len, 1, cs)) return rc;
    // The record must be exactly one byte long; a non-zero value then counts as present.
    if (len != 1) return kFormatError;
    *present = b != 0;
    return 0;
}

// What the set reader needs of either kind of set; entries of a new set are
// null.
void MakeSet(LANG_TEXT_SET** out, int n) {
    // Fill 0 keeps the entries null, which SetEntry relies on.
    Lang_CreateTextSet(out, n, 0);
}
void MakeSet(LANG_LABEL_SET** out, int n) {
    Lang_CreateLabelSet(out, n);
}
// Overwrites the place without freeing what was there. That holds only for a new set whose entries
// are null and are each set once, as ReadSet does.
void SetEntry(LANG_TEXT_SET* set, int i, void* block) {
    set->text[i] = static_cast<char*>(block);
}
void SetEntry(LANG_LABEL_SET* set, int i, void* block) {
    set->list[i] = static_cast<PACKEDSTR*>(block);
}

// A set record: the presence record, then one block per language, each
// checked by blockOk. A set read in part stays with its owner.
template <class SET, class OK>
int ReadSet(TILE_RCDIO& io, SET** out, uint32_t* cs, uint16_t src, OK blockOk) {
    if (ScErr_Pending()) return kFormatError;
    // A holder that already has a set is refused, because overwriting the pointer would lose that
    // set's blocks.
    if (!out || *out) {
        ScErr_Report(src, MVERR_RANGE);
        return kFormatError;
    }
    bool present = false;
    if (int rc = ReadPresence(io, cs, &present)) return rc;
    // An absent set is a normal result: *out stays null and 0 is returned, so a null set survives
    // a save and load.
    if (!present) return 0;
    int n = FileCount();
    MakeSet(out, n);
    if (!*out) return kFormatError;
    for (int i = 0; i < n; ++i) {
        // Until SetEntry runs, the block belongs to this loop and is freed here on failure. If the
        // second of three blocks is malformed, the caller gets a result of 3 and a set with entry
        // 0 filled and entries 1 and 2 null, which it still has to free.
        void* block = nullptr;
        int rc = io.ReadBlock(&block, cs);
        if (!rc && !blockOk(block)) rc = kFormatError;
        if (rc) {
            ScUtil()->ShoFree(&block);
            return rc;
        }
        SetEntry(*out, i, block);
    }
    return 0;
}

// A stored string in clipboard data: the bytes up to a zero before end.
bool TakeStr(const uint8_t** p, const uint8_t* end, const char** s, size_t* len) {
    // Tested before the subtraction below, where a cursor past the end would turn into a huge
    // unsigned search length.
    if (*p >= end) return false;
    // The search stops at end, so text without a terminator is refused instead of being read past
    // the data. For the bytes 'D', 'E', 0, 'F' the length is 2 and the cursor moves by 3. The
    // string is not copied; it points into the clipboard data.
    const void* z = std::memchr(*p, 0, size_t(end - *p));
    if (!z) return false;
    *s = reinterpret_cast<const char*>(*p);
    *len = size_t(static_cast<const uint8_t*>(z) - *p);
    *p += *len + 1;
    return true;
}

// A clipboard block: i32 length and the bytes; false when it runs past end.
bool TakeBlock(const uint8_t** p, const uint8_t* end, const uint8_t** bytes, int32_t* len) {
    if (end - *p < 4) return false;
    int32_t n = LoadI32(*p);
    // The 4 is taken from the bytes left and not added to n, so a length near the 32-bit limit
    // can't overflow. With 10 bytes left, a length of 6 passes and 7 is refused. Length 0 is valid
    // and means no content.
    if (n < 0 || end - *p - 4 < n) return false;
    *bytes = *p + 4;
    *len = n;
    *p += 4 + n;
    return true;
}

bool IsPrivate(uint32_t format) {
    return format == Lang_ClipFormat();
}

// The text of the plain-text form: the clipboard text slot's, an
// untranslated text giving nothing.
const char* PlainText(const LANG_TABLE* t, const LANG_TEXT_SET* set) {
    int s = t->clipSlot;
    // The range test has to come first, as it guards the index into langNum. A clipboard slot that
    // no language uses gives no text.
    if (s < 0 || s >= kLangMax || !t->langNum[s]) return nullptr;
    const char* text = EntryText(set, s);
    return Lang_IsNoTextMark(text) ? nullptr : text;
}

// Ignores case and treats null as an empty name, so a pasted language without a name matches a
// slot without one.
bool SameName(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}

} // namespace

// ---- Project file ----

// The table's stored layout, one description for the reader, the writer and
// the layout listing; the utility holder and the name places are zero.
template <class IO> void Fields(IO& io, LANG_TABLE& t) {
    // The order of these calls is the stored layout: 4 bytes, six 2-byte numbers, two 16-byte
    // arrays and sixteen 4-byte places, 4 + 12 + 32 + 64 = 112. Moving, adding or resizing a field
    // changes the file format and no longer fits kLangTableRcdSize.
    io.Zero("mu", 4);
    io.I16("count", t.count);
    io.I16("slots", t.slots);
    io.I16("addedSlot", t.addedSlot);
    io.I16("sourceSlot", t.sourceSlot);
    io.I16("clipSlot", t.clipSlot);
    io.I16("pastedCount", t.pastedCount);
    io.Bytes("pasteMap", t.pasteMap);
    io.Bytes("langNum", t.langNum);
    ZQ_PTRS(io, "names", t.names, kLangMax);
}

// The caller provides kLangTableRcdSize bytes at out.
void Lang_EncodeTable(const LANG_TABLE& t, uint8_t* out) {
    WriteFields(out, kLangTableRcdSize, t);
}

std::string Lang_FileLayouts() {
    return LayoutText<LANG_TABLE>("LANG_TABLE", kLangTableRcdSize);
}

int Lang_WriteTable(const LANG_TABLE* table, TILE_RCDIO& io) {
    if (!table) return kFormatError;
    uint8_t img[kLangTableRcdSize];
    Lang_EncodeTable(*table, img);
    // One running checksum covers the table record and all the name blocks, so Lang_ReadTable has
    // to take the same pieces in the same order before it compares.
    uint32_t cs = 0;
    if (int rc = io.WriteSized(img, kLangTableRcdSize, &cs)) return rc;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    // Progress moves one step per table, and only when a progress object exists and has been
    // started.
    if (fp && (fp->m_wFlags & FP_STARTED)) fp->DoBump(1);
    // Every name place is written, used or not, so the reader takes kLangMax blocks without
    // looking at the count.
    for (int i = 0; i < kLangMax; ++i)
        if (int rc = WriteStrBlock(io, table->names[i], &cs)) return rc;
    return io.WriteCS(cs);
}

int Lang_ReadTable(TILE_RCDIO& io, LANG_TABLE** out) {
    if (ScErr_Pending()) return kFormatError;
    if (!out || *out) {
        ScErr_Report(kSrcReadTable, MVERR_DATA);
        return kFormatError;
    }
    uint8_t img[kLangTableRcdSize];
    int len = 0;
    uint32_t cs = 0;
    if (int rc = io.ReadSized(img, &len, kLangTableRcdSize, &cs)) return rc;
    // A record of another length can't be decoded: a shorter one would leave the end of img unset.
    if (len != kLangTableRcdSize) return kFormatError;
    LANG_TABLE read{};
    ReadFields(img, kLangTableRcdSize, read);
    // Every walk over the sets is bounded by these two.
    if (read.count < 1 || read.count > kLangMax || read.slots < 1 || read.slots > kLangMax)
        return kFormatError;
    // From here on the table is in the caller's holder. A later failure, including a checksum
    // mismatch in the last step, leaves it there partly or fully filled, so callers must go by the
    // result and not by the pointer.
    if (!ScUtil()->ShoAlloc(out, sizeof(LANG_TABLE))) return kFormatError;
    LANG_TABLE* t = *out;
    *t = read;
    // The assignment above also overwrote the utility holder, so it is set up after it. The names
    // are nulled before the loop so that a table read in part can still go to Lang_FreeTable.
    t->mu.Initialize(ScUtil());
    Lang_ClearNames(t);
    for (int i = 0; i < kLangMax; ++i) {
        void* block = nullptr;
        int rc = io.ReadBlock(&block, &cs);
        if (!rc && !TextBlock_IsSound(block)) rc = kFormatError;
        if (rc) {
            ScUtil()->ShoFree(&block);
            return rc;
        }
        t->names[i] = static_cast<char*>(block);
    }
    return io.ReadCS(cs);
}

int Lang_WriteTextSet(const LANG_TEXT_SET* set, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t present = set ? 1 : 0;
    if (int rc = io.WriteSized(&present, 1, cs)) return rc;
    // A set with fewer entries than the project has languages is padded with empty blocks, since
    // the reader expects FileCount() of them. With 2 entries and 3 languages, the third block has
    // length 0.
    int have = Lang_TextSetEntries(set);
    for (int i = 0; set && i < FileCount(); ++i)
        if (int rc = WriteStrBlock(io, i < have ? set->text[i] : nullptr, cs)) return rc;
    return 0;
}

int Lang_ReadTextSet(TILE_RCDIO& io, LANG_TEXT_SET** out, uint32_t* cs) {
    // The decision on a null block is left to TextBlock_IsSound, whereas the label reader accepts
    // null itself.
    return ReadSet(io, out, cs, kSrcReadTextSet,
                   [](void* block) { return TextBlock_IsSound(block); });
}

bool Lang_IsPackedStrOk(const void* bytes, int32_t size) {
    return PackedStrIsSound(bytes, size);
}

int Lang_WriteLabelSet(const LANG_LABEL_SET* set, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t present = set ? 1 : 0;
    if (int rc = io.WriteSized(&present, 1, cs)) return rc;
    int have = Lang_LabelSetEntries(set);
    // A packed list goes out as a whole block. WriteStrBlock would measure it with strlen, which
    // stops at the first zero, and a list can hold several strings.
    for (int i = 0; set && i < FileCount(); ++i)
        if (int rc = io.WriteBlock(i < have ? set->list[i] : nullptr, cs)) return rc;
    return 0;
}

int Lang_ReadLabelSet(TILE_RCDIO& io, LANG_LABEL_SET** out, uint32_t* cs) {
    // A null block means the language has no list. Otherwise the offsets are checked against the
    // block's size before the list can enter the set.
    return ReadSet(io, out, cs, kSrcReadLabelSet,
                   [](void* block) { return !block || Lang_IsPackedStrOk(block, SizeOf(block)); });
}

// ---- Clipboard ----

uint32_t Lang_ClipFormat() {
    return Clip_FullFormat();
}

int Lang_SizeClipTable(const LANG_TABLE* table, uint32_t format) {
    if (ScErr_Pending() || !table || !IsPrivate(format)) return 0;
    // Six bytes for the tagged header, then each name with its zero; a null name still takes one
    // byte. "English" and a slot without a name give 6 + 8 + 1 = 15. Lang_ToClipTable must write
    // exactly this much.
    int size = 6;
    for (int s = -1; Lang_NextSlot(table, &s);)
        size += int(table->names[s] ? std::strlen(table->names[s]) : 0) + 1;
    return size;
}

void Lang_ToClipTable(const LANG_TABLE* table, uint32_t format, uint8_t** cursor) {
    if (ScErr_Pending() || !IsPrivate(format)) return;
    if (!table) {
        ScErr_Report(kSrcToClipTable, MVERR_NULL_OBJECT);
        return;
    }
    if (!cursor || !*cursor) {
        ScErr_Report(kSrcToClipTable, MVERR_NULL_HOLDER);
        return;
    }
    // The count is that of the names that follow, one per slot in use: the
    // texts and lists of every set go out slot by slot in the same walk, and
    // the reader takes this many of each. It is the language count except
    // after a language was removed.
    int16_t inUse = 0;
    for (int s = -1; Lang_NextSlot(table, &s);)
        ++inUse;
    Clip_WriteTagged(cursor, kClipTagLanguages, inUse, 0, nullptr);
    for (int s = -1; Lang_NextSlot(table, &s);) {
        const char* name = table->names[s] ? table->names[s] : "";
        size_t len = std::strlen(name);
        // Copies the terminator too. The cursor isn't checked against an end, so the buffer must
        // have been sized by Lang_SizeClipTable for the same table.
        std::memcpy(*cursor, name, len + 1);
        *cursor += len + 1;
    }
}

int Lang_FromClipTable(LANG_TABLE* table, uint32_t format, const uint8_t** cursor,
                       const uint8_t* end) {
    if (ScErr_Pending() || !IsPrivate(format)) return 0;
    if (!table) {
        ScErr_Report(kSrcFromClipTable, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!cursor || !*cursor) {
        ScErr_Report(kSrcFromClipTable, MVERR_NULL_HOLDER);
        return 0;
    }
    // Parsing moves a local cursor, and the caller's is updated only on success.
    const uint8_t* p = *cursor;
    int16_t count = 0;
    // The limit on count keeps the index into map inside the array.
    if (!Clip_ReadTagged(&p, end, kClipTagLanguages, &count, 0, nullptr) || count < 1 ||
        count > kLangMax) {
        ScErr_Report(kSrcFromClipTable, MVERR_DATA);
        return 0;
    }
    // The map is built aside and taken only when every name was there.
    uint8_t map[kLangMax];
    // 255 marks a pasted language without a counterpart here. It is above any possible entry
    // count, so the set readers drop such items with their ordinary slot test.
    std::memset(map, 255, sizeof map);
    for (int i = 0; i < count; ++i) {
        const char* stored = nullptr;
        size_t len = 0;
        if (!TakeStr(&p, end, &stored, &len)) {
            ScErr_Report(kSrcFromClipTable, MVERR_DATA);
            return 0;
        }
        char name[kMaxNameChars + 1];
        // A stored name is cut to 200 characters to fit the buffer with its zero. TakeStr has
        // already moved past the whole name, so the next one still starts in the right place.
        size_t keep = len < size_t(kMaxNameChars) ? len : size_t(kMaxNameChars);
        std::memcpy(name, stored, keep);
        name[keep] = 0;
        // The first slot with the same name wins. Pasting "English" and "French" where slot 0 is
        // "French" and slot 2 "english" gives a map of 2, 0, then 255s. Two pasted languages of
        // one name share a slot.
        for (int s = -1; Lang_NextSlot(table, &s);)
            if (SameName(name, table->names[s])) {
                map[i] = uint8_t(s);
                break;
            }
    }
    table->pastedCount = count;
    std::memcpy(table->pasteMap, map, sizeof map);
    *cursor = p;
    return 1;
}

int Lang_SizeClipText(const LANG_TABLE* table, uint32_t format, const LANG_TEXT_SET* set) {
    if (ScErr_Pending() || !table) return 0;
    if (format == kClipFormatText) {
        // Without a set the plain-text form takes no bytes, while the private form below still
        // takes its presence byte.
        if (!set) return 0;
        return ScUtil()->SizeClipStr(PlainText(table, set), CLIP_PTC | CLIP_CRLF);
    }
    if (!IsPrivate(format)) return 0;
    int size = 1;
    for (int s = -1; set && Lang_NextSlot(table, &s);) {
        // A null text costs only its terminator, so "Yes" and an empty text come to 1 + 4 + 1 = 6
        // bytes.
        const char* t = EntryText(set, s);
        size += int(t ? std::strlen(t) : 0) + 1;
    }
    return size;
}

void Lang_ToClipText(const LANG_TABLE* table, uint32_t format, uint8_t** cursor,
                     const LANG_TEXT_SET* set) {
    if (ScErr_Pending() || (format != kClipFormatText && !IsPrivate(format))) return;
    if (!table) {
        ScErr_Report(kSrcToClipText, MVERR_NULL_OBJECT);
        return;
    }
    if (!cursor || !*cursor) {
        ScErr_Report(kSrcToClipText, MVERR_NULL_HOLDER);
        return;
    }
    if (format == kClipFormatText) {
        // Text and flags must be the same as in Lang_SizeClipText, or the size reserved there
        // won't fit what is written.
        if (set) ScUtil()->ToClipStr(cursor, PlainText(table, set), CLIP_PTC | CLIP_CRLF);
        return;
    }
    *(*cursor)++ = set ? 1 : 0;
    // A string goes out for every slot in use, even past the set's end, where EntryText supplies
    // the mark. The reader counts strings by the table header, so leaving one out would shift the
    // rest to the wrong languages.
    for (int s = -1; set && Lang_NextSlot(table, &s);)
        ScUtil()->ToClipStr(cursor, EntryText(set, s), CLIP_TERM);
}

int Lang_FromClipText(const LANG_TABLE* table, uint32_t format, const uint8_t** cursor,
                      const uint8_t* end, LANG_TEXT_SET** out, int maxLen) {
    if (ScErr_Pending() || !IsPrivate(format)) return 0;
    if (!table) {
        ScErr_Report(kSrcFromClipText, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!cursor || !*cursor || !out) {
        ScErr_Report(kSrcFromClipText, MVERR_NULL_HOLDER);
        return 0;
    }
    // The check on pastedCount protects the index into pasteMap below.
    if (maxLen < 2 || table->pastedCount < 0 || table->pastedCount > kLangMax) {
        ScErr_Report(kSrcFromClipText, MVERR_RANGE);
        return 0;
    }
    const uint8_t* p = *cursor;
    if (!end || p >= end) {
        ScErr_Report(kSrcFromClipText, MVERR_DATA);
        return 0;
    }
    bool present = *p++ != 0;
    LANG_TEXT_SET* set = nullptr;
    // All slots start with the untranslated mark, so languages of the target that the pasted data
    // lacks stay recognisable as untranslated.
    if (present) Lang_CreateTextSet(&set, table->slots, 1);
    if (present && !set) return 0;
    int entries = Lang_TextSetEntries(set);
    for (int i = 0; present && i < table->pastedCount; ++i) {
        const char* stored = nullptr;
        size_t len = 0;
        // The string is taken before its slot is looked up, because an unmapped language's text
        // must still be passed over to reach the next one.
        if (!TakeStr(&p, end, &stored, &len)) {
            Lang_FreeTextSet(&set);
            ScErr_Report(kSrcFromClipText, MVERR_DATA);
            return 0;
        }
        int slot = table->pasteMap[i];
        if (slot >= entries) continue; // a language the target does not have
        char* text = nullptr;
        // An empty text is stored as null and replaces the mark, which keeps "empty" apart from
        // "untranslated".
        if (len) {
            // maxLen counts characters without the terminator: with a maxLen of 5, "Bonjour" is
            // kept as "Bonjo" in a block of 6 bytes.
            size_t keep = len < size_t(maxLen) ? len : size_t(maxLen);
            if (!ScUtil()->ShoAlloc(&text, int32_t(keep + 1))) break;
            std::memcpy(text, stored, keep);
            text[keep] = 0;
        }
        PUT_ENTRY(set->text[slot], text);
    }
    // With an error pending, the new set is dropped and the caller's set and cursor stay as they
    // were.
    if (ScErr_Pending()) {
        Lang_FreeTextSet(&set);
        return 0;
    }
    // The old set goes only now that the new one is complete. If the data said "no set", set is
    // null and the target ends up without one.
    Lang_FreeTextSet(out);
    *out = set;
    *cursor = p;
    return 1;
}

int Lang_SizeClipLabels(const LANG_TABLE* table, uint32_t format, const LANG_LABEL_SET* set) {
    if (ScErr_Pending() || !table || !IsPrivate(format)) return 0;
    int size = 1;
    // Each slot costs a 4-byte length plus its block, and a missing list just the length. A
    // 40-byte list and a missing one give 1 + 44 + 4 = 49.
    for (int s = -1; set && Lang_NextSlot(table, &s);)
        size += 4 + SizeOf(EntryList(set, s));
    return size;
}

void Lang_ToClipLabels(const LANG_TABLE* table, uint32_t format, uint8_t** cursor,
                       const LANG_LABEL_SET* set) {
    if (ScErr_Pending() || !IsPrivate(format)) return;
    if (!table) {
        ScErr_Report(kSrcToClipLabels, MVERR_NULL_OBJECT);
        return;
    }
    if (!cursor || !*cursor) {
        ScErr_Report(kSrcToClipLabels, MVERR_NULL_HOLDER);
        return;
    }
    *(*cursor)++ = set ? 1 : 0;
    // Same walk as in Lang_SizeClipLabels, with null for a slot without a list, so the reader
    // finds one block per name in the header.
    for (int s = -1; set && Lang_NextSlot(table, &s);)
        ScUtil()->ToClipSHOA(cursor, EntryList(set, s));
}

int Lang_FromClipLabels(const LANG_TABLE* table, uint32_t format, const uint8_t** cursor,
                        const uint8_t* end, LANG_LABEL_SET** out) {
    if (ScErr_Pending() || !IsPrivate(format)) return 0;
    if (!table) {
        ScErr_Report(kSrcFromClipLabels, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!cursor || !*cursor || !out) {
        ScErr_Report(kSrcFromClipLabels, MVERR_NULL_HOLDER);
        return 0;
    }
    if (table->pastedCount < 0 || table->pastedCount > kLangMax) {
        ScErr_Report(kSrcFromClipLabels, MVERR_RANGE);
        return 0;
    }
    const uint8_t* p = *cursor;
    if (!end || p >= end) {
        ScErr_Report(kSrcFromClipLabels, MVERR_DATA);
        return 0;
    }
    bool present = *p++ != 0;
    LANG_LABEL_SET* set = nullptr;
    if (present) Lang_CreateLabelSet(&set, table->slots);
    if (present && !set) return 0;
    int entries = Lang_LabelSetEntries(set);
    for (int i = 0; present && i < table->pastedCount && !ScErr_Pending(); ++i) {
        const uint8_t* bytes = nullptr;
        int32_t len = 0;
        // The packed list is checked while still in the clipboard data, before anything is
        // allocated for it. Length 0 skips the check, as it stands for no list.
        if (!TakeBlock(&p, end, &bytes, &len) || (len && !Lang_IsPackedStrOk(bytes, len))) {
            Lang_FreeLabelSet(&set);
            ScErr_Report(kSrcFromClipLabels, MVERR_DATA);
            return 0;
        }
        int slot = table->pasteMap[i];
        // Unmapped languages and empty blocks leave the entry as it is, null in a new set.
        if (slot >= entries || !len) continue;
        void* list = nullptr;
        if (!ScUtil()->ShoAlloc(&list, len)) break;
        std::memcpy(list, bytes, size_t(len));
        // Frees an earlier list in the same place, which happens when two pasted languages map to
        // one slot.
        PUT_ENTRY(set->list[slot], list);
    }
    if (ScErr_Pending()) {
        Lang_FreeLabelSet(&set);
        return 0;
    }
    // As with texts, the target's old set is replaced only after the whole item was read.
    Lang_FreeLabelSet(out);
    *out = set;
    *cursor = p;
    return 1;
}
