/*
 * Manages the language table and the sets that hold one text or one packed label list per
 * language. A slot is a language's fixed place in every set, while langNum holds its number,
 * counted from 1, with 0 for a free slot. Adding a language takes two steps: Lang_AddLanguage
 * records the new and the source slot in the table, and the extend functions then apply them to
 * each set, which must happen before the next add overwrites them. In a text set the mark means
 * untranslated and null means empty. Sets own their entries, and while an error is pending the
 * functions that create, store or extend do nothing.
 */
#include "questionnaire/languages.h"

#include <cstring>

#include "project/project.h"
#include "questionnaire/sc_err.h"

namespace {
constexpr uint16_t kSrcCreateTable = ScSrc(0x32, 1);
constexpr uint16_t kSrcGetCount = ScSrc(0x32, 3);
constexpr uint16_t kSrcAddLanguage = ScSrc(0x32, 6);
constexpr uint16_t kSrcCreateLabelSet = ScSrc(0x32, 0x20);
constexpr uint16_t kSrcSetLabel = ScSrc(0x32, 0x25);
constexpr uint16_t kSrcSetLabelList = ScSrc(0x32, 0x26);
constexpr uint16_t kSrcFillLabels = ScSrc(0x32, 0x27);
constexpr uint16_t kSrcExtendLabels = ScSrc(0x32, 0x28);
constexpr uint16_t kSrcCreateTextSet = ScSrc(0x32, 0x10);
constexpr uint16_t kSrcCopyTextSet = ScSrc(0x32, 0x11);
constexpr uint16_t kSrcSetText = ScSrc(0x32, 0x12);
constexpr uint16_t kSrcPutText = ScSrc(0x32, 0x13);
constexpr uint16_t kSrcFillText = ScSrc(0x32, 0x14);
constexpr uint16_t kSrcTextFromLabel = ScSrc(0x32, 0x15);
constexpr uint16_t kSrcNewTextFromLabel = ScSrc(0x32, 0x16);
constexpr uint16_t kSrcExtendText = ScSrc(0x32, 0x17);

// A reserved non-empty string, stored in entries as an ordinary copy. It is therefore recognised
// by its content, never by its address.
const char kNoTextMark[3] = {'\xFF', '\xD3', 0};

// Without a table one language sits in slot 0.
bool InUse(const LANG_TABLE* t, int slot) {
    // Guards the index into langNum, so callers may pass any slot number.
    if (slot < 0 || slot >= kLangMax) return false;
    return t ? t->langNum[slot] != 0 : slot == 0;
}

bool SlotInUse(int slot) {
    return InUse(Lang_ProjectTable(), slot);
}

int CountOf(const LANG_TABLE* t) {
    return t && t->count >= 1 && t->count <= kLangMax ? t->count : 1;
}

int ProjectCount() {
    return CountOf(Lang_ProjectTable());
}

// Slots walked in ascending order; without a table only slot 0.
int NextInUse(const LANG_TABLE* t, int* cursor) {
    if (t) return Lang_NextSlot(t, cursor);
    // Without a table, a cursor of -1 gives slot 0 once; the next call sets it to kLangMax and
    // ends the walk, as Lang_NextSlot does.
    if (*cursor < 0) {
        *cursor = 0;
        return 1;
    }
    *cursor = kLangMax;
    return 0;
}

char* DupStr(const char* s) {
    char* c = nullptr;
    // Null and "" both come out as null, so an empty text has a single stored form.
    if (s && s[0]) ScUtil()->ShoStrCpy(&c, s);
    return c;
}

bool SameStr(const char* a, const char* b) {
    // Null equals "", in line with how DupStr stores empty texts.
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

const char* TextIn(const LANG_TABLE* t, const LANG_TEXT_SET* set, int slot, int nullFlag) {
    // The mark is the answer when there is no set, the slot isn't in use or the set is too short
    // for it. With nullFlag the mark becomes null, and the caller can no longer tell untranslated
    // from empty.
    const char* s = kNoTextMark;
    if (set && InUse(t, slot) && slot < Lang_TextSetEntries(set)) s = set->text[slot];
    if (nullFlag && s && MORVELL_UTIL::StrCmpi(s, kNoTextMark) == 0) return nullptr;
    return s;
}

PACKEDSTR* ListIn(const LANG_TABLE* t, const LANG_LABEL_SET* set, int slot) {
    if (!set || !InUse(t, slot) || slot >= Lang_LabelSetEntries(set)) return nullptr;
    return set->list[slot];
}

const char* LabelIn(const LANG_TABLE* t, const LANG_LABEL_SET* set, int slot, int i, int nullFlag) {
    const PACKEDSTR* list = ListIn(t, set, slot);
    const char* s = kNoTextMark;
    if (list) {
        // A missing list reads as untranslated, but an index outside an existing list reads as
        // null, the same as an empty label. For a list of 3 labels, index 3 gives null; with no
        // list at all it gives the mark.
        s = i >= 0 && i < PACKEDSTR::Count(list) ? PACKEDSTR::GetStr(list, i) : nullptr;
        if (s && !s[0]) s = nullptr;
    }
    if (nullFlag && s && MORVELL_UTIL::StrCmpi(s, kNoTextMark) == 0) return nullptr;
    return s;
}

// The copy is made before the old entry goes, so text may be that entry.
void StoreText(LANG_TEXT_SET* set, int slot, const char* text) {
    // An empty text leaves the entry null, while the mark is copied like any other string.
    char* copy = DupStr(text);
    char* old = set->text[slot];
    ScUtil()->ShoFree(&old);
    set->text[slot] = copy;
}

// The checks of the set extenders: 0 after a report.
bool ExtendArgsOk(const LANG_TABLE* t, uint16_t src) {
    if (!t) {
        ScErr_Report(src, MVERR_NULL_OBJECT);
        return false;
    }
    // A negative sourceSlot passes and means there is no language to copy from. An addedSlot of -1
    // is refused: no language was added, or the add failed. The last test makes sure that growing
    // a set to slots entries also covers the added one.
    if (t->addedSlot < 0 || t->addedSlot >= kLangMax || t->sourceSlot >= kLangMax || t->slots < 1 ||
        t->slots > kLangMax || t->addedSlot >= t->slots) {
        ScErr_Report(src, MVERR_RANGE);
        return false;
    }
    return true;
}

// A set block of n null entries (text and label sets share the layout: the
// utility holder, then one pointer per slot) into a null holder.
template <class SET> bool AllocSet(SET** out, int n, uint16_t src) {
    if (ScErr_Pending()) return false;
    // Refusing a holder in use keeps an existing set from being lost.
    if (!out || *out) {
        ScErr_Report(src, MVERR_NULL_HOLDER);
        return false;
    }
    if (n < 1 || n > kLangMax) {
        ScErr_Report(src, MVERR_RANGE);
        return false;
    }
    int32_t size = static_cast<int32_t>(sizeof(P_MORVELL_UTIL) + n * sizeof(void*));
    if (!ScUtil()->ShoAlloc(out, size)) {
        // The allocation can fail without an error pending, so one is reported here for callers
        // that look only at ScErr_Pending.
        if (!ScErr_Pending()) ScErr_Report(src, MVERR_MISSING_BLOCK);
        return false;
    }
    // Zeroing makes every entry null, so a set that is only partly filled can be freed. The
    // utility holder lies in the same block and has to be set up afterwards.
    std::memset(static_cast<void*>(*out), 0, size_t(size));
    (*out)->mu.Initialize(ScUtil());
    return true;
}

// Resizes a set block to n entries of a holder, new entries null.
template <class SET> bool Grow(SET** set, int entries, int n) {
    // Sets only grow. One that is longer than needed, as after a language was removed, is left
    // alone.
    if (entries >= n) return true;
    int32_t size = static_cast<int32_t>(sizeof(P_MORVELL_UTIL) + n * sizeof(void*));
    if (!ScUtil()->ShoReSize(set, size) || ScErr_Pending()) return false;
    // Read again after the resize, since the block may have moved. Only the added part is cleared:
    // going from 2 to 3 entries zeroes one pointer and keeps the first two.
    uint8_t* p = reinterpret_cast<uint8_t*>(*set);
    std::memset(p + sizeof(P_MORVELL_UTIL) + entries * sizeof(void*), 0,
                (n - entries) * sizeof(void*));
    return true;
}
} // namespace

const char* Lang_GetNoTextMark() {
    return kNoTextMark;
}

bool Lang_IsNoTextMark(const char* s) {
    // Null is an empty text and so does not count as the mark.
    return s && std::strcmp(s, kNoTextMark) == 0;
}

void Lang_CreateTable(LANG_TABLE** out) {
    if (ScErr_Pending()) return;
    if (!out || *out) {
        ScErr_Report(kSrcCreateTable, MVERR_NULL_HOLDER);
        return;
    }
    if (!ScUtil()->ShoAlloc(out, sizeof(LANG_TABLE))) return;
    LANG_TABLE* t = *out;
    t->mu.Initialize(ScUtil());
    // A new table has a single language, number 1 in slot 0. The -1 values say that no add is
    // waiting to be applied to the sets.
    t->count = t->slots = 1;
    t->addedSlot = t->sourceSlot = -1;
    t->langNum[0] = 1;
}

void Lang_FreeTable(LANG_TABLE** table) {
    if (!table || !*table) return;
    // Goes over all the name places, not just the slots in use.
    for (int i = 0; i < kLangMax; ++i)
        SC_FREE_FIELD((*table)->names[i]);
    ScUtil()->ShoFree(table);
}

int Lang_GetCount(const LANG_TABLE* table) {
    if (ScErr_Pending()) return 0;
    if (!table) {
        ScErr_Report(kSrcGetCount, MVERR_NULL_OBJECT);
        return 0;
    }
    // Stricter than CountOf, which turns a bad count into 1: here it is reported and gives 0.
    if (table->count < 1 || table->count > kLangMax) {
        ScErr_Report(kSrcGetCount, MVERR_DATA);
        return 0;
    }
    return table->count;
}

int Lang_GetSlotOfLang(const LANG_TABLE* table, int n) {
    // Languages are numbered from 1, and -1 means not found. With langNum 1, 0, 2, language 2 is
    // in slot 2.
    if (!table || n < 1 || n > table->count) return -1;
    for (int s = 0; s < kLangMax; ++s)
        if (table->langNum[s] == n) return s;
    return -1;
}

int Lang_NextSlot(const LANG_TABLE* table, int* cursor) {
    if (!table || !cursor) return 0;
    // Start the walk with a cursor of -1. For langNum 1, 0, 2 the calls give slots 0 and 2, then 0
    // as the result with the cursor at kLangMax, where it stays on further calls.
    for (int s = *cursor < 0 ? 0 : *cursor + 1; s < kLangMax; ++s)
        if (table->langNum[s]) {
            *cursor = s;
            return 1;
        }
    *cursor = kLangMax;
    return 0;
}

int Lang_AddLanguage(LANG_TABLE* table, int sourceSlot) {
    if (ScErr_Pending() || !table) return -1;
    // Cleared before any check, so that after a failed add the extend functions report an error
    // and don't repeat the previous one.
    table->addedSlot = table->sourceSlot = -1;
    if (sourceSlot >= kLangMax) {
        ScErr_Report(kSrcAddLanguage, MVERR_RANGE);
        return -1;
    }
    // A full table is an expected case and gives -1 without a report.
    if (table->count >= kLangMax) return -1;
    // The lowest free slot is taken, so the place of a removed language is used again.
    int slot = 0;
    while (slot < kLangMax && table->langNum[slot])
        ++slot;
    // No free slot although the count is below the limit means count and langNum disagree, which
    // is a data error.
    if (slot == kLangMax) {
        ScErr_Report(kSrcAddLanguage, MVERR_DATA);
        return -1;
    }
    // The new number is the raised count. With langNum 1, 0, 2 the language gets number 3 in slot
    // 1 and slots stays 3; with 1, 2 it gets number 3 in slot 2 and slots grows from 2 to 3.
    ++table->count;
    table->langNum[slot] = static_cast<uint8_t>(table->count);
    table->addedSlot = static_cast<int16_t>(slot);
    table->sourceSlot = static_cast<int16_t>(sourceSlot);
    if (slot >= table->slots) ++table->slots;
    return slot;
}

LANG_TABLE* Lang_ProjectTable() {
    PROJECT* p = Proj_Get();
    // Null without a project or without a table; the helpers above then work with one language in
    // slot 0.
    return p ? static_cast<LANG_TABLE*>(p->slot[PS_LANG]) : nullptr;
}

int Lang_LabelSetEntries(const LANG_LABEL_SET* set) {
    if (!set) return 0;
    // No entry count is stored. It follows from the size of the block, so resizing the block is
    // all it takes to change it.
    int32_t n = ScUtil()->ShoSize(set) - static_cast<int32_t>(offsetof(LANG_LABEL_SET, list));
    return n > 0 ? n / static_cast<int32_t>(sizeof(PACKEDSTR*)) : 0;
}

void Lang_CreateLabelSet(LANG_LABEL_SET** out, int n) {
    AllocSet(out, n, kSrcCreateLabelSet);
}

void Lang_FreeLabelSet(LANG_LABEL_SET** set) {
    if (!set || !*set) return;
    // Counts by the block, not by the project's languages, so lists of removed languages are freed
    // too.
    int n = Lang_LabelSetEntries(*set);
    for (int i = 0; i < n; ++i)
        SC_FREE_FIELD((*set)->list[i]);
    ScUtil()->ShoFree(set);
}

PACKEDSTR* Lang_GetLabelList(const LANG_LABEL_SET* set, int slot) {
    return ListIn(Lang_ProjectTable(), set, slot);
}

const char* Lang_GetLabel(const LANG_LABEL_SET* set, int slot, int i, int nullFlag) {
    return LabelIn(Lang_ProjectTable(), set, slot, i, nullFlag);
}

int Lang_SetLabel(LANG_LABEL_SET* set, int slot, const char* text, int i) {
    if (ScErr_Pending() || !set) return 0;
    if (slot < 0 || slot >= ProjectCount() || slot >= Lang_LabelSetEntries(set) || i < 0) {
        ScErr_Report(kSrcSetLabel, MVERR_RANGE);
        return 0;
    }
    PACKEDSTR* list = set->list[slot];
    // Labels count from 0 in this interface, and the packed-string routine is given i + 1. It gets
    // the address of a local pointer and may leave another block there, so the result is stored
    // back even after an error.
    ReplaceStrNumPS(&list, text ? text : "", i + 1);
    set->list[slot] = list;
    return !ScErr_Pending();
}

void Lang_CopyTable(const LANG_TABLE* table, LANG_TABLE** out) {
    if (ScErr_Pending() || !table || !out) return;
    // The target is freed before the copy is made, so table must not be the table that out holds.
    Lang_FreeTable(out);
    if (!ScUtil()->ShoCopy(out, table)) return;
    for (int i = 0; i < kLangMax; ++i) {
        (*out)->names[i] = nullptr;
        // The block copy also took over the source's name pointers. Each is cleared and replaced
        // by a copy of its own; otherwise both tables would free the same blocks.
        char* n = nullptr;
        if (table->names[i]) ScUtil()->ShoCopy(&n, table->names[i]);
        (*out)->names[i] = n;
    }
}

void Lang_CopyLabelSet(const LANG_LABEL_SET* src, LANG_LABEL_SET** dst) {
    if (ScErr_Pending() || !dst) return;
    Lang_FreeLabelSet(dst);
    // A null source is allowed and leaves the target without a set, whereas Lang_CopyTextSet
    // reports it.
    if (!src || !ScUtil()->ShoCopy(dst, src)) return;
    int n = Lang_LabelSetEntries(src);
    for (int i = 0; i < n; ++i) {
        (*dst)->list[i] = nullptr;
        // As with the table's names, each pointer taken over from the source has to be replaced by
        // a copy, so that no list has two owners.
        PACKEDSTR* l = nullptr;
        if (src->list[i]) ScUtil()->ShoCopy(&l, src->list[i]);
        (*dst)->list[i] = l;
    }
}

void Lang_ClearNames(LANG_TABLE* table) {
    if (!table) return;
    // Drops the pointers without freeing. It is meant for a table whose name places don't own
    // blocks yet, as in Lang_ReadTable; elsewhere the names would leak.
    for (int i = 0; i < kLangMax; ++i)
        table->names[i] = nullptr;
}

// ---- Text sets ----

int Lang_TextSetEntries(const LANG_TEXT_SET* set) {
    if (!set) return 0;
    int32_t n = ScUtil()->ShoSize(set) - static_cast<int32_t>(offsetof(LANG_TEXT_SET, text));
    return n > 0 ? n / static_cast<int32_t>(sizeof(char*)) : 0;
}

void Lang_CreateTextSet(LANG_TEXT_SET** out, int n, int fill) {
    if (!AllocSet(out, n, kSrcCreateTextSet)) return;
    // With fill the entries hold the mark and are untranslated; without it they stay null and
    // count as empty.
    for (int i = 0; fill && i < n && !ScErr_Pending(); ++i)
        StoreText(*out, i, kNoTextMark);
}

// Frees every entry the block holds: after a language was removed the set
// can hold strings beyond the language count, and they are the set's too.
void Lang_FreeTextSet(LANG_TEXT_SET** set) {
    if (!set || !*set) return;
    int n = Lang_TextSetEntries(*set);
    for (int i = 0; i < n; ++i)
        SC_FREE_FIELD((*set)->text[i]);
    ScUtil()->ShoFree(set);
}

int Lang_ClearTextSet(LANG_TEXT_SET* set) {
    if (ScErr_Pending() || !set) return 0;
    int n = ProjectCount();
    int entries = Lang_TextSetEntries(set);
    // Entries are set to the mark, not to empty. The result is the project's language count even
    // when the set has fewer entries.
    for (int i = 0; i < n && i < entries && !ScErr_Pending(); ++i)
        StoreText(set, i, kNoTextMark);
    return n;
}

void Lang_CopyTextSet(const LANG_TEXT_SET* src, LANG_TEXT_SET** dst) {
    if (ScErr_Pending()) return;
    if (!src) {
        ScErr_Report(kSrcCopyTextSet, MVERR_NULL_OBJECT);
        return;
    }
    if (!dst) {
        ScErr_Report(kSrcCopyTextSet, MVERR_NULL_HOLDER);
        return;
    }
    // The project decides the size, not the source. A target with enough entries is reused, and a
    // shorter one is freed and made anew. With 2 source entries and 3 languages, the third entry
    // of the copy is null.
    int n = ProjectCount();
    if (*dst && Lang_TextSetEntries(*dst) < n) Lang_FreeTextSet(dst);
    if (!*dst) Lang_CreateTextSet(dst, n, 0);
    if (!*dst) return;
    int have = Lang_TextSetEntries(src);
    for (int i = 0; i < n && !ScErr_Pending(); ++i)
        StoreText(*dst, i, i < have ? src->text[i] : nullptr);
}

const char* Lang_GetText(const LANG_TEXT_SET* set, int slot, int nullFlag) {
    return TextIn(Lang_ProjectTable(), set, slot, nullFlag);
}

int Lang_SetText(LANG_TEXT_SET* set, int slot, const char* text) {
    if (ScErr_Pending() || !set) return 0;
    if (slot < 0 || slot >= ProjectCount() || slot >= Lang_TextSetEntries(set)) {
        ScErr_Report(kSrcSetText, MVERR_RANGE);
        return 0;
    }
    // Stores a copy, so the caller keeps its text; null or "" makes the entry empty.
    StoreText(set, slot, text);
    return !ScErr_Pending();
}

int Lang_PutTextBlock(LANG_TEXT_SET* set, int slot, char** block) {
    if (ScErr_Pending() || !set || !block) return 0;
    if (slot < 0 || slot >= ProjectCount() || slot >= Lang_TextSetEntries(set)) {
        ScErr_Report(kSrcPutText, MVERR_RANGE);
        return 0;
    }
    // On success the set takes over the block and the caller's pointer is nulled. On every refusal
    // above the block stays with the caller. It has to come from ScUtil's allocator, because the
    // set frees it there.
    char* old = set->text[slot];
    ScUtil()->ShoFree(&old);
    set->text[slot] = *block;
    *block = nullptr;
    return 1;
}

int Lang_IsTextUnset(const LANG_TEXT_SET* set, int slot) {
    // A missing set or a slot outside it gives 0, although Lang_GetText would return the mark for
    // the same arguments.
    if (!set || slot < 0 || slot >= kLangMax || slot >= Lang_TextSetEntries(set)) return 0;
    return Lang_IsNoTextMark(set->text[slot]) ? 1 : 0;
}

void Lang_FillUnsetText(LANG_TEXT_SET* set, int n, int m) {
    if (ScErr_Pending() || !set) return;
    int count = ProjectCount();
    int entries = Lang_TextSetEntries(set);
    if (n < 0 || n >= count || m < 0 || m >= count || n >= entries || m >= entries) {
        ScErr_Report(kSrcFillText, MVERR_RANGE);
        return;
    }
    // An empty source text is null, not the mark, so it does get copied and n changes from
    // untranslated to empty. When n equals m the two tests exclude each other and nothing happens.
    if (Lang_IsNoTextMark(set->text[n]) && !Lang_IsNoTextMark(set->text[m]))
        StoreText(set, n, set->text[m]);
}

int Lang_IsSameTextSet(const LANG_TEXT_SET* a, const LANG_TEXT_SET* b) {
    if (!a || !b) return !a && !b;
    int n = ProjectCount();
    int ea = Lang_TextSetEntries(a), eb = Lang_TextSetEntries(b);
    for (int i = 0; i < n; ++i)
        if (!SameStr(i < ea ? a->text[i] : nullptr, i < eb ? b->text[i] : nullptr)) return 0;
    return 1;
}

int Lang_IsSameTextInUse(const LANG_TABLE* table, const LANG_TEXT_SET* a, const LANG_TEXT_SET* b) {
    if (!a || !b) return !a && !b;
    // Only slots in use are compared, and here a missing entry reads as the mark, so it differs
    // from an empty text.
    for (int s = -1; NextInUse(table, &s);)
        if (!SameStr(TextIn(table, a, s, 0), TextIn(table, b, s, 0))) return 0;
    return 1;
}

int Lang_TextHasBreaks(const LANG_TABLE* table, const LANG_TEXT_SET* set) {
    if (!set) return 0;
    for (int s = -1; NextInUse(table, &s);) {
        const char* t = TextIn(table, set, s, 0);
        // The mark itself contains the byte 0xFF searched for below, so without this test every
        // untranslated text would count as having breaks.
        if (!t || Lang_IsNoTextMark(t)) continue;
        if (std::strchr(t, 13) || std::strchr(t, '\xFF')) return 1;
    }
    return 0;
}

void Lang_SetTextFromLabel(const LANG_TABLE* table, LANG_TEXT_SET* set,
                           const LANG_LABEL_SET* labels, int i) {
    if (ScErr_Pending()) return;
    if (!set) {
        ScErr_Report(kSrcTextFromLabel, MVERR_NULL_ARG);
        return;
    }
    int entries = Lang_TextSetEntries(set);
    // Without a label set the texts become empty. With one, a slot that has no list gets the mark
    // from LabelIn and stays untranslated.
    for (int s = -1; NextInUse(table, &s) && !ScErr_Pending();)
        if (s < entries) StoreText(set, s, labels ? LabelIn(table, labels, s, i, 0) : nullptr);
}

void Lang_NewTextSetFromLabel(const LANG_LABEL_SET* labels, LANG_TEXT_SET** out, int i) {
    if (ScErr_Pending()) return;
    if (!out) {
        ScErr_Report(kSrcNewTextFromLabel, MVERR_NULL_HOLDER);
        return;
    }
    const LANG_TABLE* t = Lang_ProjectTable();
    int n = CountOf(t);
    // The holder must be null, as AllocSet refuses a set already there.
    Lang_CreateTextSet(out, n, 0);
    if (!*out) return;
    for (int lang = 1; lang <= n && !ScErr_Pending(); ++lang) {
        // Languages are taken by number and then turned into slots, which need not follow the same
        // order. The test on slot below keeps the store inside the n entries. Unlike in
        // Lang_SetTextFromLabel, missing labels give the mark here.
        int slot = t ? Lang_GetSlotOfLang(t, lang) : 0;
        if (slot >= 0 && slot < n) StoreText(*out, slot, LabelIn(t, labels, slot, i, 0));
    }
}

int Lang_TextEqualsLabel(const LANG_TABLE* table, const LANG_TEXT_SET* set,
                         const LANG_LABEL_SET* labels, int i) {
    if (!set) return !labels;
    // A missing entry and a missing list both read as the mark, so they match each other.
    for (int s = -1; NextInUse(table, &s);)
        if (!SameStr(TextIn(table, set, s, 0), LabelIn(table, labels, s, i, 0))) return 0;
    return 1;
}

void Lang_ExtendTextSet(const LANG_TABLE* table, LANG_TEXT_SET** set) {
    if (ScErr_Pending() || !set || !*set) return;
    if (!ExtendArgsOk(table, kSrcExtendText)) return;
    // Grown first, because the block may move and the source text must be looked up in the new
    // one.
    if (!Grow(set, Lang_TextSetEntries(*set), table->slots)) return;
    int from = table->sourceSlot;
    const char* text = kNoTextMark;
    // Without a source language the new entry gets the mark. With texts "Yes" and "Ja", source
    // slot 0 and added slot 2, the set becomes "Yes", "Ja", "Yes", and the third is a separate
    // copy.
    if (from >= 0) text = from < Lang_TextSetEntries(*set) ? (*set)->text[from] : nullptr;
    StoreText(*set, table->addedSlot, text);
}

// ---- More on label sets ----

int Lang_SetLabelList(LANG_LABEL_SET* set, int slot, PACKEDSTR** list) {
    if (ScErr_Pending() || !set || !list) return 0;
    if (slot < 0 || slot >= ProjectCount() || slot >= Lang_LabelSetEntries(set)) {
        ScErr_Report(kSrcSetLabelList, MVERR_RANGE);
        return 0;
    }
    // Ownership passes as in Lang_PutTextBlock: the old list is freed, and the caller's pointer is
    // nulled only on success.
    SC_FREE_FIELD(set->list[slot]);
    set->list[slot] = *list;
    *list = nullptr;
    return 1;
}

int Lang_IsLabelUnset(const LANG_LABEL_SET* set, int slot, int i) {
    if (!set) return 1;
    if (slot < 0 || slot >= kLangMax) return 0;
    // A missing set and a slot not in use count as unset, but a missing list or an index outside
    // it gives 0. This differs from LabelIn, which returns the mark for a missing list.
    if (!SlotInUse(slot)) return 1;
    const PACKEDSTR* list = slot < Lang_LabelSetEntries(set) ? set->list[slot] : nullptr;
    if (!list || i < 0 || i >= PACKEDSTR::Count(list)) return 0;
    return Lang_IsNoTextMark(PACKEDSTR::GetStr(list, i)) ? 1 : 0;
}

void Lang_FillUnsetLabels(LANG_LABEL_SET* set, int a, int b) {
    if (ScErr_Pending() || !set) return;
    int count = ProjectCount();
    int entries = Lang_LabelSetEntries(set);
    if (a < 0 || a >= count || b < 0 || b >= count || a >= entries || b >= entries) {
        ScErr_Report(kSrcFillLabels, MVERR_RANGE);
        return;
    }
    const PACKEDSTR* lb = set->list[b];
    const PACKEDSTR* la = set->list[a];
    if (!lb || a == b) return;
    // With no list of its own, language a gets a copy of b's whole list.
    if (!la) {
        PACKEDSTR* c = nullptr;
        ScUtil()->ShoCopy(&c, lb);
        set->list[a] = c;
        return;
    }
    int n = PACKEDSTR::Count(la);
    // Labels are paired by index, so lists of different length can't be merged.
    if (n != PACKEDSTR::Count(lb)) {
        ScErr_Report(kSrcFillLabels, MVERR_DATA);
        return;
    }
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = Lang_IsNoTextMark(PACKEDSTR::GetStr(la, i));
    // Without a mark in the list there is nothing to fill, and the rebuild is skipped.
    if (!any) return;
    // Chooses a's label unless it is the mark, then b's. With a holding "Yes" and the mark, and b
    // holding "Ja" and "Nein", the result is "Yes", "Nein".
    auto pick = [&](int i) {
        const char* s = PACKEDSTR::GetStr(la, i);
        return Lang_IsNoTextMark(s) ? PACKEDSTR::GetStr(lb, i) : s;
    };
    int k = 0;
    long total = 0;
    // Sizes are added up before anything is allocated, so exceeding the packed list's limit leaves
    // the set unchanged.
    for (int i = 0; i < n; ++i) {
        const char* s = pick(i);
        if (!PackedStrAccumSizes(s ? int(std::strlen(s)) : 0, &k, &total)) {
            ScErr_Report(kSrcFillLabels, MVERR_LIMIT);
            return;
        }
    }
    // AddStr wants room for a terminator even for an empty string: one
    // spare byte, trimmed afterwards.
    PACKEDSTR* built = nullptr;
    Create(&built, n, total + 1);
    for (int i = 0; built && i < n && !ScErr_Pending(); ++i)
        PACKEDSTR::AddStr(built, pick(i) ? pick(i) : "");
    if (built && !ScErr_Pending()) Trim(&built);
    if (ScErr_Pending()) {
        ScUtil()->ShoFree(&built);
        return;
    }
    // The old list goes last, because pick reads from it all through the rebuild and a failed
    // rebuild must leave it in place.
    SC_FREE_FIELD(set->list[a]);
    set->list[a] = built;
}

int Lang_IsSameLabelSet(const LANG_LABEL_SET* a, const LANG_LABEL_SET* b) {
    if (!a || !b) return !a && !b;
    int n = ProjectCount();
    int ea = Lang_LabelSetEntries(a), eb = Lang_LabelSetEntries(b);
    for (int i = 0; i < n; ++i)
        if (!PACKEDSTR::IsEqual(i < ea ? a->list[i] : nullptr, i < eb ? b->list[i] : nullptr))
            return 0;
    return 1;
}

int Lang_IsSameLabelsInUse(const LANG_TABLE* table, const LANG_LABEL_SET* a,
                           const LANG_LABEL_SET* b) {
    if (!a || !b) return !a && !b;
    // ListIn gives null for a slot past either set's end, so a set that is too short equals one
    // with no list in that slot.
    for (int s = -1; NextInUse(table, &s);)
        if (!PACKEDSTR::IsEqual(ListIn(table, a, s), ListIn(table, b, s))) return 0;
    return 1;
}

void Lang_ExtendLabelSet(const LANG_TABLE* table, LANG_LABEL_SET** set) {
    if (ScErr_Pending() || !set || !*set) return;
    if (!ExtendArgsOk(table, kSrcExtendLabels)) return;
    if (!Grow(set, Lang_LabelSetEntries(*set), table->slots)) return;
    int from = table->sourceSlot;
    PACKEDSTR* copy = nullptr;
    // Copied before the old entry is freed. Without a source the new slot stays null, not marked,
    // but LabelIn reads a missing list as the mark, so its labels still show as untranslated.
    if (from >= 0 && from < Lang_LabelSetEntries(*set) && (*set)->list[from])
        ScUtil()->ShoCopy(&copy, (*set)->list[from]);
    SC_FREE_FIELD((*set)->list[table->addedSlot]);
    (*set)->list[table->addedSlot] = copy;
}
