/*
 * Packs, reads and renumbers 16-bit references to questions and question groups, and holds the
 * short value list through which references of old files are taken in. RefList_ReadOld fills a
 * list with raw old values. They stay raw until RefList_GetItemRef passes one through
 * ItemRef_FromOld, which relies on the group count set beforehand with ItemRef_SetOldGroupCount.
 */
#include "report/itemref.h"

#include <cstring>

#include "platform/base/codec.h"
#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"
#include "report/rpt_util.h"
#include "tiles/txsty.h"
#include "util/renum.h"

using namespace rptutil;

namespace {

constexpr uint16_t kSrcInit = 0x6200;
constexpr uint16_t kSrcFree = 0x6201;
constexpr uint16_t kSrcSet = 0x6203;
constexpr uint16_t kSrcReadOld = 0x6208;

int gOldGroupCount = 0;

} // namespace

const char* ItemRef_GetText(const ITEM_REF* ref) {
    if (!ref) return nullptr;
    if (int q = ItemRef_QstNum(*ref)) return Qst_GetText(Qst_Get(Qst_ProjectStore(), q), 0, 1);
    if (int g = ItemRef_GroupNum(*ref)) {
        const QGROUP* r = QGroup_Get(QGroup_ProjectList(), g);
        return r ? r->name : nullptr;
    }
    return nullptr;
}

bool ItemRef_IsEqual(const ITEM_REF* a, const ITEM_REF* b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

bool ItemRef_Is(uint32_t kind, const ITEM_REF* ref, int n) {
    if (!ref || n <= 0) return false;
    if (kind == KIND_QST) return ItemRef_QstNum(*ref) == n;
    if (kind == KIND_QGROUP) return ItemRef_GroupNum(*ref) == n;
    return false;
}

// The number is taken out of the reference, shifted as a plain number and packed again with its
// flag. With an insertion (0, 3), the group reference 0x2005 gives n = 5, then 6, and is stored as
// 0x2006.
void ItemRef_Renumber(uint32_t kind, ITEM_REF* ref, int from, int to, int* changed) {
    if (!ref || from == to || (from <= 0 && to <= 0)) return;
    int n = kind == KIND_QST      ? ItemRef_QstNum(*ref)
            : kind == KIND_QGROUP ? ItemRef_GroupNum(*ref)
                                  : 0;
    if (!n) return;
    short v = short(n);
    RenumberAnItem(&v, from, to, changed);
    const int m = v & ITEM_REF_NUMBER;
    // A deleted item leaves no flag behind: 0, never a bare group flag.
    *ref = ITEM_REF(m == 0 ? 0 : kind == KIND_QGROUP ? (m | ITEM_REF_QGROUP) : m);
}

void ItemRef_SetOldGroupCount(int count) {
    gOldGroupCount = count;
}

// Bit 15 is tested before bit 14, so it wins when both are set; bit 13 alone gives 0. With 12 old
// groups, 0x4003 becomes 3 + 12 = 15 and is stored as 0x200F.
ITEM_REF ItemRef_FromOld(uint16_t old) {
    const int n = old & ITEM_REF_NUMBER;
    if (n <= 0) return 0;
    if (!(old & ITEM_REF_KINDS)) return ITEM_REF(n);
    if (old & 0x8000) return ITEM_REF(n | ITEM_REF_QGROUP);
    if (old & 0x4000) return ITEM_REF(((n + gOldGroupCount) & ITEM_REF_NUMBER) | ITEM_REF_QGROUP);
    return 0;
}

// Overwrites the block pointer without freeing it, so a list in use must go through RefList_Free
// first, as RefList_ReadOld does.
int RefList_Init(REF_LIST* list) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return TopErr(u);
    if (!list) return Fail(u, kSrcInit, 0xD003);
    list->mu.Initialize(u);
    list->value = 0;
    list->block = nullptr;
    list->count = 0;
    return 0;
}

void RefList_Free(REF_LIST* list) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree) || !list) return;
    if (list->block) list->block = FreeBlk(u, list->block);
    list->count = 0;
    list->value = 0;
}

// Copies the values, so the caller keeps its array. That array must not lie in the list's own
// block, which may be resized or freed before the values are read.
int RefList_Set(REF_LIST* list, int n, const uint16_t* values) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSet)) return TopErr(u);
    if (!list) return Fail(u, kSrcSet, 0xD003);
    if (n < 0 || n > kRefListMax || (n > 0 && !values)) return Fail(u, kSrcSet, 0xD005);
    if (n >= 2) {
        uint16_t* b = list->count >= 2 && list->block ? ReSizeBlk(u, list->block, 2L * n)
                                                      : AllocBlk<uint16_t>(u, 2L * n);
        if (!b) return Leave(u, kSrcSet);
        std::memcpy(b, values, size_t(2 * n));
        list->block = b;
        list->count = n;
        list->value = 0;
        return 0;
    }
    // The old block goes before the count and value are set, because RefList_Free zeroes both.
    RefList_Free(list);
    list->count = n;
    list->value = n == 1 ? values[0] : 0;
    return Leave(u, kSrcSet);
}

int RefList_Get(const REF_LIST* list, int n) {
    if (!list || n < 1 || n > list->count) return 0;
    if (list->count > 1) return list->block ? list->block[n - 1] : 0;
    return list->value;
}

// A number outside the list gives 0 from RefList_Get, and so a reference that names nothing.
ITEM_REF* RefList_GetItemRef(const REF_LIST* list, ITEM_REF* out, int n) {
    if (out) *out = ItemRef_FromOld(uint16_t(RefList_Get(list, n)));
    return out;
}

int RefList_ReadOld(REF_LIST* list, TILE_RCDIO& io, int, uint32_t* checksum) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadOld)) return TopErr(u);
    if (!list) return Fail(u, kSrcReadOld, 0xD003);
    if (io.Revision() > 2900) return Fail(u, kSrcReadOld, 0xD005);
    RefList_Free(list);
    RefList_Init(list);
    uint8_t rec[4];
    int len = 0;
    if (int rc = io.ReadSized(rec, &len, 4, checksum)) return rc;
    if (len != 4) return 3;
    const uint32_t v = pbase::LoadU32(rec);
    // Zero is a value here, not an empty list: v = 0 gives one entry of 0. The first v that calls
    // for a block is 0x10000.
    if (v <= 0xFFFF) {
        const uint16_t one = uint16_t(v);
        RefList_Set(list, 1, &one);
        return Leave(u, kSrcReadOld);
    }
    void* h = nullptr;
    int rc = io.ReadBlock(&h, checksum);
    const auto* b = static_cast<const uint8_t*>(h);
    const int32_t size = BlkSize(h);
    const int n = !rc && size >= 2 ? pbase::LoadU16(b) : 0;
    // The count is checked against the block size before any value is read: n = 3 needs 2 + 2 * 3
    // = 8 bytes.
    if (!rc && (size < 2 || n > kRefListMax || 2 + 2 * int64_t(n) > size)) rc = 3;
    if (!rc && n > 0) {
        uint16_t* values = AllocBlk<uint16_t>(u, 2L * n);
        if (values) {
            for (int i = 0; i < n; ++i)
                values[i] = pbase::LoadU16(b + 2 + 2 * i);
            RefList_Set(list, n, values);
            // RefList_Set has made its own copy, so the scratch array is released whether or not
            // that call succeeded.
            FreeBlk(u, values);
        }
    }
    if (h) FreeBlk(u, h);
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadOld);
    return rc;
}
