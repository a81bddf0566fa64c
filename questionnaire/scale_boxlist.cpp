/*
 * Turns the boxes of a checkbox scale into a list of entries that can be edited, and writes the
 * edited list back into the scale. Making the list stamps each entry with its place in that list
 * and with its position in the older numbering kept by the renumber map. Applying it compares
 * those stamps with the new order, so entries must carry them along when they are moved. Labels,
 * no-answer bits, legends and values are then rebuilt from the entries, and the renumber map is
 * refilled when the structure changed. Both directions stop once an error is pending.
 */
#include "questionnaire/scale_boxlist.h"

#include <cstring>

#include "questionnaire/sc_err.h"
#include "questionnaire/scale_file.h"

namespace {

constexpr uint16_t kSrcMakeList = ScSrc(4, 0x80);
constexpr uint16_t kSrcApply = ScSrc(4, 0x81);

// The flag bits a list shares with the sub-record. kBoxNoValue stays out because applying a list
// works it out afresh from the entries.
constexpr uint32_t kBoxStructBits = 0x1F; // multi, order, first best, Other

int32_t SizeOf(const void* block) {
    return block ? ScUtil()->ShoSize(block) : 0;
}

// A missing table or a slot count out of range falls back to one slot.
int SlotCount() {
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->slots >= 1 && t->slots <= kLangMax ? t->slots : 1;
}

// Start with slot at -1. Without a project table the walk yields slot 0 once and then ends, so
// label loops still run for a single language.
bool Walk(int* slot) {
    const LANG_TABLE* t = Lang_ProjectTable();
    if (t) return Lang_NextSlot(t, slot) != 0;
    if (*slot >= 0) return false;
    *slot = 0;
    return true;
}

// Null and empty text count as equal, so an untranslated label is not taken for an edit.
bool SameText(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Bits past the end of the block read as clear. Bit 9 is mask 0x02 of byte 1.
bool BitOf(const uint8_t* set, int i) {
    return set && i / 8 < SizeOf(set) && (set[i / 8] & (1 << (i % 8)));
}

// The legend with the blanks at both ends cut.
void TrimLegend(char* l) {
    // A lone character moves to the front: blank and A become A and 0, two blanks become two
    // zeros.
    if (l[0] == ' ' || l[0] == 0) {
        l[0] = l[1] == ' ' ? 0 : l[1];
        l[1] = 0;
    }
    if (l[1] == ' ') l[1] = 0;
}

// Whether the box structure changed since the list was made.
bool StructureChanged(const SCALE_RCD* s, const BOX_EDIT_LIST* list) {
    const SC_BOXES* b = s->boxes;
    // A renumber map already present counts as a change, so that it gets refilled for the new
    // order.
    if (!b || list->count != s->boxCount || b->renumber ||
        (list->flags & kBoxStructBits) != (b->flags & kBoxStructBits))
        return true;
    for (int i = 1; i <= s->boxCount; ++i) {
        const BOX_EDIT_ENTRY& e = list->entries[i - 1];
        // Catches moved entries and also new ones, whose oldPos is 0.
        if (e.oldPos != i) return true;
        for (int slot = -1; Walk(&slot);)
            if (!SameText(Lang_GetText(e.labels, slot, 1),
                          Lang_GetLabel(b->labels, slot, i - 1, 1)))
                return true;
    }
    return false;
}

// A box-label set with room for every slot: a smaller one is moved into a
// new set.
LANG_LABEL_SET* LabelSetFor(SC_BOXES* b) {
    LANG_LABEL_SET* set = b->labels;
    int want = SlotCount();
    int have = Lang_LabelSetEntries(set);
    if (set && have >= want) return set;
    LANG_LABEL_SET* grown = nullptr;
    Lang_CreateLabelSet(&grown, want);
    if (!grown) return nullptr;
    for (int i = 0; i < have; ++i) {
        grown->list[i] = set->list[i];
        // The string list now belongs to the new set; clearing the old place keeps the free below
        // from taking it along.
        set->list[i] = nullptr;
    }
    Lang_FreeLabelSet(&set);
    b->labels = grown;
    return grown;
}

// The list of a slot: string i the label of entry i + 1, an untranslated
// label an empty string; sized first, then filled.
PACKEDSTR* BuildList(const BOX_EDIT_LIST* list, int slot) {
    int k = 0;
    long total = 0;
    for (int i = 0; i < list->count; ++i) {
        const char* t = Lang_GetText(list->entries[i].labels, slot, 1);
        if (!PackedStrAccumSizes(t ? int(std::strlen(t)) : 0, &k, &total)) {
            ScErr_Report(kSrcApply, MVERR_LIMIT);
            return nullptr;
        }
    }
    // AddStr wants room for a terminator even for an empty string, so the
    // list gets one spare byte and is trimmed afterwards.
    PACKEDSTR* built = nullptr;
    Create(&built, list->count, total + 1);
    for (int i = 0; built && i < list->count && !ScErr_Pending(); ++i) {
        const char* t = Lang_GetText(list->entries[i].labels, slot, 1);
        PACKEDSTR::AddStr(built, t ? t : "");
    }
    if (built && !ScErr_Pending()) Trim(&built);
    if (ScErr_Pending()) ScUtil()->ShoFree(&built);
    return built;
}

void FreeSubRecord(SCALE_RCD* s) {
    SC_BOXES* b = s->boxes;
    if (!b) return;
    Scale_FreeBoxes(b);
    ScUtil()->ShoFree(&b);
    s->boxes = nullptr;
}

} // namespace

// The entry is overwritten without freeing its labels, so pass a fresh or already freed one.
void Scale_InitBoxEntry(BOX_EDIT_ENTRY* e) {
    if (ScErr_Pending() || !e) return;
    std::memset(static_cast<void*>(e), 0, sizeof *e);
    e->mu.Initialize(ScUtil());
    e->value = Scale_NoValue();
    LANG_TEXT_SET* labels = nullptr;
    Lang_CreateTextSet(&labels, SlotCount(), 1);
    e->labels = labels;
}

void Scale_FreeBoxEntry(BOX_EDIT_ENTRY* e) {
    if (!e) return;
    LANG_TEXT_SET* labels = e->labels;
    Lang_FreeTextSet(&labels);
    e->labels = nullptr;
}

// Runs even while an error is pending, so a list that failed half way can still be released.
void Scale_FreeBoxEditList(BOX_EDIT_LIST** list) {
    if (!list || !*list) return;
    int n = (*list)->count;
    for (int i = 0; i < n && i < kScMaxBoxes; ++i)
        Scale_FreeBoxEntry(&(*list)->entries[i]);
    ScUtil()->ShoFree(list);
}

// The holder must be null on entry. A scale of another kind, or one without boxes, gives an empty
// list flagged as having no legends.
void Scale_MakeBoxEditList(SCALE_RCD* s, BOX_EDIT_LIST** out) {
    if (ScErr_Pending()) return;
    if (!out || *out) {
        ScErr_Report(kSrcMakeList, MVERR_NULL_HOLDER);
        return;
    }
    if (!ScUtil()->ShoAlloc(out, int32_t(sizeof(BOX_EDIT_LIST)))) return;
    BOX_EDIT_LIST* l = *out;
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->mu.Initialize(ScUtil());
    l->flags = kBoxEditNoLegends;
    int n = Scale_Kind(s) == SC_CHECKBOX ? s->boxCount : 0;
    if (n <= 0) return;
    SC_BOXES* b = s->boxes;
    if (!b || n > kScMaxBoxes) {
        ScErr_Report(kSrcMakeList, MVERR_DATA);
        return;
    }
    l->count = l->countMade = int16_t(n);
    l->flags = uint16_t((b->flags & kBoxStructBits) | (b->legends ? 0 : kBoxEditNoLegends));
    // An existing map is left alone because oldPos is looked up in it below.
    if (!b->renumber) Scale_SetOwnPositions(b, n);
    int legendRoom = SizeOf(b->legends);
    int valueCount = SizeOf(b->values) / 4;
    for (int i = 1; i <= n && !ScErr_Pending(); ++i) {
        BOX_EDIT_ENTRY& e = l->entries[i - 1];
        e.mu.Initialize(ScUtil());
        LANG_TEXT_SET* labels = nullptr;
        Lang_NewTextSetFromLabel(b->labels, &labels, i - 1);
        e.labels = labels;
        if (BitOf(b->noAnswer, i - 1)) e.flags |= kBoxEntryNoAnswer;
        e.value = b->values && i <= valueCount ? b->values[i - 1] : Scale_NoValue();
        // The legend of box i sits at bytes 2i + 2 and 2i + 3, so box 1 needs a block of at least
        // 6 bytes. In a shorter block the legend stays zero.
        if (b->legends && 2 * i + 4 <= legendRoom) {
            e.legend[0] = char(b->legends[2 * i + 2]);
            e.legend[1] = char(b->legends[2 * i + 3]);
        } else if (!b->legends) {
            char num[3] = {};
            Scale_MakeNumLegend(num, i, 0);
            e.legend[0] = num[0];
            e.legend[1] = num[1];
        }
        // The map runs from old position to present box, so it is searched backwards. With map
        // bytes 0, 2, 1, box 1 is found at j = 2 and gets oldPos 2. A box not found keeps 0,
        // meaning it is new.
        if (b->renumber) {
            int positions = SizeOf(b->renumber) - 1;
            if (positions > b->renumberCount) positions = b->renumberCount;
            for (int j = 1; j <= positions && !e.oldPos; ++j)
                if (b->renumber[j] == i) e.oldPos = uint8_t(j);
        } else {
            e.oldPos = uint8_t(i);
        }
        e.boxNum = int16_t(i);
    }
}

// The caller owns the map returned through oldToNew. It is null when every remaining entry kept
// its place, and the holder is written only when the boxes were rebuilt without error, so set it
// to null beforehand.
void Scale_ApplyBoxEdits(SCALE_RCD* s, BOX_EDIT_LIST* list, int16_t** oldToNew) {
    if (ScErr_Pending() || !s) return;
    bool boxes = Scale_Kind(s) == SC_CHECKBOX;
    if (boxes && !list) {
        ScErr_Report(kSrcApply, MVERR_NULL_ARG);
        return;
    }
    int count = list ? list->count : 0;
    if (count < 0 || count > kScMaxBoxes) {
        ScErr_Report(kSrcApply, MVERR_RANGE);
        return;
    }
    // Must come before boxCount and the flags are overwritten, since it compares the list with
    // their old values.
    bool changed = boxes && StructureChanged(s, list);
    s->boxCount = int16_t(count);
    if (!boxes || count == 0) {
        FreeSubRecord(s);
        return;
    }

    SC_BOXES* b = s->boxes;
    if (!b) {
        if (!ScUtil()->ShoAlloc(&b, int32_t(sizeof(SC_BOXES)))) return;
        Scale_InitBoxes(b);
        s->boxes = b;
        changed = true;
    }
    uint32_t f = (b->flags & ~(kBoxStructBits | kBoxNoValue)) | (list->flags & kBoxStructBits);
    // Multiple answers or an Other box rule out an order, and first best needs order 1 or 2. Flags
    // 0x0D lose the order to give 0x09, then first best to give 0x01.
    if (f & (kBoxMulti | kBoxOther)) f &= ~kBoxOrderMask;
    int order = int((f & kBoxOrderMask) >> 1);
    if (order != 1 && order != 2) f &= ~kBoxFirstBest;
    b->flags = f;

    LANG_LABEL_SET* labels = LabelSetFor(b);
    for (int slot = -1; labels && Walk(&slot) && !ScErr_Pending();) {
        PACKEDSTR* built = BuildList(list, slot);
        if (built) Lang_SetLabelList(labels, slot, &built);
        ScUtil()->ShoFree(&built);
    }
    if (ScErr_Pending()) return;

    bool noAnswer = false, values = false, moved = false;
    bool legends = !(list->flags & kBoxEditNoLegends);
    // A first pass finds which optional blocks are needed, so that all allocation is done before
    // any entry is written.
    for (int w = 0; w < count; ++w) {
        BOX_EDIT_ENTRY& e = list->entries[w];
        noAnswer |= (e.flags & kBoxEntryNoAnswer) != 0;
        values |= order == 3 && e.value != Scale_NoValue();
        moved |= e.boxNum != w + 1;
        if (legends) TrimLegend(e.legend);
    }

    if (noAnswer) {
        SC_RESIZE_FIELD(b->noAnswer, (count + 7) / 8);
    } else {
        SC_FREE_FIELD(b->noAnswer);
    }
    if (legends) {
        Scale_InitLegends(s);
    } else {
        SC_FREE_FIELD(b->legends);
    }
    if (values) SC_RESIZE_FIELD(b->values, 4 * count);
    // Byte 0 is spare and one byte follows per old position. Wiping is possible because the
    // entries already hold the old numbering in oldPos; positions of removed boxes stay 0.
    if (changed) {
        SC_RESIZE_FIELD(b->renumber, b->renumberCount + 1);
        if (b->renumber) std::memset(b->renumber, 0, size_t(b->renumberCount) + 1);
    }
    int16_t* map = nullptr;
    // Unlike renumber, this map starts from the numbering at the time the list was made. Boxes 1,
    // 2, 3 edited to 3, 1 give map[3] = 1, map[1] = 2 and map[2] = 0 for the removed box.
    if (moved && oldToNew) {
        if (ScUtil()->ShoAlloc(&map, int32_t(kBoxMapEntries * sizeof(int16_t))))
            std::memset(map, 0, kBoxMapEntries * sizeof(int16_t));
    }
    // One check covers all the allocations above; the map has not been handed over yet, so it is
    // freed here.
    if (ScErr_Pending()) {
        ScUtil()->ShoFree(&map);
        return;
    }

    if (noAnswer || values || changed || map || legends) {
        for (int w = 0; w < count; ++w) {
            const BOX_EDIT_ENTRY& e = list->entries[w];
            bool cannot = (e.flags & kBoxEntryNoAnswer) != 0;
            if (b->noAnswer) {
                uint8_t bit = uint8_t(1 << (w % 8));
                // The bit is cleared as well as set, since a resized block can still hold bits of
                // the former order.
                b->noAnswer[w / 8] =
                    uint8_t(cannot ? b->noAnswer[w / 8] | bit : b->noAnswer[w / 8] & ~bit);
            }
            if (values) b->values[w] = e.value;
            if (changed && b->renumber && e.oldPos && e.oldPos <= b->renumberCount)
                b->renumber[e.oldPos] = uint8_t(w + 1);
            if (map && e.boxNum > 0 && e.boxNum < kBoxMapEntries) map[e.boxNum] = int16_t(w + 1);
            if (legends && b->legends) {
                b->legends[2 * w + 4] = uint8_t(e.legend[0]);
                b->legends[2 * w + 5] = uint8_t(e.legend[1]);
            }
            // One box that cannot be answered, or that lacks a value while set values are in use,
            // marks the whole sub-record.
            if (cannot || (values && e.value == Scale_NoValue())) b->flags |= kBoxNoValue;
        }
    }
    if (oldToNew) *oldToNew = map;
}
