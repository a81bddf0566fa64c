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

const char kNoTextMark[3] = {'\xFF', '\xD3', 0};

bool SlotInUse(int slot) {
    if (slot < 0 || slot >= kLangMax) return false;
    const LANG_TABLE* t = Lang_ProjectTable();
    return t ? t->langNum[slot] != 0 : slot == 0;
}

int ProjectCount() {
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->count >= 1 && t->count <= kLangMax ? t->count : 1;
}
} // namespace

const char* Lang_GetNoTextMark() {
    return kNoTextMark;
}

bool Lang_IsNoTextMark(const char* s) {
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
    t->count = t->slots = 1;
    t->addedSlot = t->sourceSlot = -1;
    t->langNum[0] = 1;
}

void Lang_FreeTable(LANG_TABLE** table) {
    if (!table || !*table) return;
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
    if (table->count < 1 || table->count > kLangMax) {
        ScErr_Report(kSrcGetCount, MVERR_DATA);
        return 0;
    }
    return table->count;
}

int Lang_GetSlotOfLang(const LANG_TABLE* table, int n) {
    if (!table || n < 1 || n > table->count) return -1;
    for (int s = 0; s < kLangMax; ++s)
        if (table->langNum[s] == n) return s;
    return -1;
}

int Lang_NextSlot(const LANG_TABLE* table, int* cursor) {
    if (!table || !cursor) return 0;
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
    table->addedSlot = table->sourceSlot = -1;
    if (sourceSlot >= kLangMax) {
        ScErr_Report(kSrcAddLanguage, MVERR_RANGE);
        return -1;
    }
    if (table->count >= kLangMax) return -1;
    int slot = 0;
    while (slot < kLangMax && table->langNum[slot])
        ++slot;
    if (slot == kLangMax) {
        ScErr_Report(kSrcAddLanguage, MVERR_DATA);
        return -1;
    }
    ++table->count;
    table->langNum[slot] = static_cast<uint8_t>(table->count);
    table->addedSlot = static_cast<int16_t>(slot);
    table->sourceSlot = static_cast<int16_t>(sourceSlot);
    if (slot >= table->slots) ++table->slots;
    return slot;
}

LANG_TABLE* Lang_ProjectTable() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<LANG_TABLE*>(p->slot[PS_LANG]) : nullptr;
}

int Lang_LabelSetEntries(const LANG_LABEL_SET* set) {
    if (!set) return 0;
    int32_t n = ScUtil()->ShoSize(set) - static_cast<int32_t>(offsetof(LANG_LABEL_SET, list));
    return n > 0 ? n / static_cast<int32_t>(sizeof(PACKEDSTR*)) : 0;
}

void Lang_CreateLabelSet(LANG_LABEL_SET** out, int n) {
    if (ScErr_Pending()) return;
    if (!out || *out) {
        ScErr_Report(kSrcCreateLabelSet, MVERR_NULL_HOLDER);
        return;
    }
    if (n < 1 || n > kLangMax) {
        ScErr_Report(kSrcCreateLabelSet, MVERR_RANGE);
        return;
    }
    int32_t size = static_cast<int32_t>(offsetof(LANG_LABEL_SET, list) + n * sizeof(PACKEDSTR*));
    if (!ScUtil()->ShoAlloc(out, size)) {
        if (!ScErr_Pending()) ScErr_Report(kSrcCreateLabelSet, MVERR_MISSING_BLOCK);
        return;
    }
    (*out)->mu.Initialize(ScUtil());
}

void Lang_FreeLabelSet(LANG_LABEL_SET** set) {
    if (!set || !*set) return;
    int n = Lang_LabelSetEntries(*set);
    for (int i = 0; i < n; ++i)
        SC_FREE_FIELD((*set)->list[i]);
    ScUtil()->ShoFree(set);
}

PACKEDSTR* Lang_GetLabelList(const LANG_LABEL_SET* set, int slot) {
    if (!set || !SlotInUse(slot) || slot >= Lang_LabelSetEntries(set)) return nullptr;
    return set->list[slot];
}

const char* Lang_GetLabel(const LANG_LABEL_SET* set, int slot, int i, int nullFlag) {
    const PACKEDSTR* list = Lang_GetLabelList(set, slot);
    const char* s = kNoTextMark;
    if (list) {
        s = i >= 0 && i < PACKEDSTR::Count(list) ? PACKEDSTR::GetStr(list, i) : nullptr;
        if (s && !s[0]) s = nullptr;
    }
    if (nullFlag && s && MORVELL_UTIL::StrCmpi(s, kNoTextMark) == 0) return nullptr;
    return s;
}

int Lang_SetLabel(LANG_LABEL_SET* set, int slot, const char* text, int i) {
    if (ScErr_Pending() || !set) return 0;
    if (slot < 0 || slot >= ProjectCount() || slot >= Lang_LabelSetEntries(set) || i < 0) {
        ScErr_Report(kSrcSetLabel, MVERR_RANGE);
        return 0;
    }
    PACKEDSTR* list = set->list[slot];
    ReplaceStrNumPS(&list, text ? text : "", i + 1);
    set->list[slot] = list;
    return !ScErr_Pending();
}

void Lang_CopyTable(const LANG_TABLE* table, LANG_TABLE** out) {
    if (ScErr_Pending() || !table || !out) return;
    Lang_FreeTable(out);
    if (!ScUtil()->ShoCopy(out, table)) return;
    for (int i = 0; i < kLangMax; ++i) {
        (*out)->names[i] = nullptr;
        char* n = nullptr;
        if (table->names[i]) ScUtil()->ShoCopy(&n, table->names[i]);
        (*out)->names[i] = n;
    }
}

void Lang_CopyLabelSet(const LANG_LABEL_SET* src, LANG_LABEL_SET** dst) {
    if (ScErr_Pending() || !dst) return;
    Lang_FreeLabelSet(dst);
    if (!src || !ScUtil()->ShoCopy(dst, src)) return;
    int n = Lang_LabelSetEntries(src);
    for (int i = 0; i < n; ++i) {
        (*dst)->list[i] = nullptr;
        PACKEDSTR* l = nullptr;
        if (src->list[i]) ScUtil()->ShoCopy(&l, src->list[i]);
        (*dst)->list[i] = l;
    }
}
