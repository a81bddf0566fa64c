// Cleaning-settings slots and the answer-count controls.
#include "questionnaire/qst_clean.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/dialog.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"

namespace {

// Packs four small settings per answer source into one 32-bit word of a question's slot block and
// moves the answer-count limits into and out of dialog controls. The public getters and setters
// pass a Setting descriptor to Get and Set, which do the masking, and both measure the block
// through Slots before touching an entry. Set creates or grows the block, while Qst_ClearCleanSlot
// can free it. The dialog pair shares one rule for choosing combos or check box, so both calls
// need the same scale and grid.
constexpr uint16_t kSrcClear = 0x0374;
constexpr uint16_t kSrcInFilter = 0x0375;
constexpr uint16_t kSrcValueMap = 0x0376;
constexpr uint16_t kSrcCorr = 0x0377;
constexpr uint16_t kSrcCorrAlt = 0x0378;
constexpr int kMinSlots = 3;

// The bits of one setting and its largest value.
struct Setting {
    int shift;
    uint32_t mask;
    int max;
};
// Masks are in place, not shifted down, and max can be below what the bits hold: the input
// filter's two bits could store 3, but Set refuses it.
constexpr Setting kInFilter{0, 0x3, 2};
constexpr Setting kValueMap{2, 0x3C, 15};
constexpr Setting kCorr{6, 0xC0, 2};
constexpr Setting kCorrAlt{8, 0x300, 2};

// Skips the 4-byte count word. The pointer must not be null, so callers check the slot count or
// allocate first.
uint32_t* Entries(QST_CLEAN_SLOTS* c) {
    return reinterpret_cast<uint32_t*>(c) + 1;
}

// The slot count as far as the block really holds it.
int Slots(const QST_CLEAN_SLOTS* c) {
    if (!c) return 0;
    int32_t size = ScUtil()->ShoSize(c);
    // A 16-byte block holds (16 - 4) / 4 = 3 entries, so a stored count of 5 is read as 3.
    int held = size >= 4 ? (size - 4) / 4 : 0;
    return int(c->count) < held ? int(c->count) : held;
}

// Unlike Set, reports no error: a null question or a slot out of range simply gives 0.
int Get(const QST_RCD* q, int slot, const Setting& s) {
    if (!q || !q->clean || slot < 0 || slot >= Slots(q->clean)) return 0;
    return int((Entries(q->clean)[slot] & s.mask) >> s.shift);
}

void Set(QST_RCD* q, int slot, int value, const Setting& s, uint16_t src) {
    if (QErr_Enter(src)) return;
    if (!q) {
        QErr_Report(src, 0xD003);
        return;
    }
    if (slot < 0 || slot > QST_CLEAN_MAX_SLOT || value < 0 || value > s.max) {
        QErr_Report(src, 0xD005);
        return;
    }
    QST_CLEAN_SLOTS* c = q->clean;
    int count = Slots(c);
    if (slot >= count) {
        // An absent slot already reads as 0, so storing 0 there needs no allocation.
        if (value == 0) return;
        // Slot 0 on an empty question gives 3 entries (16 bytes); slot 5 gives 6 entries (28
        // bytes).
        int n = slot + 1 > kMinSlots ? slot + 1 : kMinSlots;
        c = QSho_ReSize(c, int32_t(4 + 4 * n));
        if (QErr_Exit(src) || !c) return;
        // New entries must start at zero, because the update below keeps every bit outside the
        // mask.
        std::memset(Entries(c) + count, 0, size_t(n - count) * 4);
        c->count = uint32_t(n);
        q->clean = c;
    }
    uint32_t& e = Entries(c)[slot];
    // Replaces one field and keeps the others: with entry 0x15 (filter 1, mapping 5), setting
    // mapping 3 clears to 0x01, then adds 0x0C, giving 0x0D.
    e = (e & ~s.mask) | (uint32_t(value) << s.shift);
}

} // namespace

int Qst_GetInFilterMode(const QST_RCD* q, int slot) {
    return Get(q, slot, kInFilter);
}
int Qst_GetValueMapNum(const QST_RCD* q, int slot) {
    return Get(q, slot, kValueMap);
}
int Qst_GetCorrMode(const QST_RCD* q, int slot) {
    return Get(q, slot, kCorr);
}
int Qst_GetCorrModeAlt(const QST_RCD* q, int slot) {
    return Get(q, slot, kCorrAlt);
}
void Qst_SetInFilterMode(QST_RCD* q, int slot, int mode) {
    Set(q, slot, mode, kInFilter, kSrcInFilter);
}
void Qst_SetValueMapNum(QST_RCD* q, int slot, int number) {
    Set(q, slot, number, kValueMap, kSrcValueMap);
}
void Qst_SetCorrMode(QST_RCD* q, int slot, int mode) {
    Set(q, slot, mode, kCorr, kSrcCorr);
}
void Qst_SetCorrModeAlt(QST_RCD* q, int slot, int mode) {
    Set(q, slot, mode, kCorrAlt, kSrcCorrAlt);
}

void Qst_ClearCleanSlot(QST_RCD* q, int slot) {
    if (QErr_Enter(kSrcClear)) return;
    if (!q) {
        QErr_Report(kSrcClear, 0xD003);
        return;
    }
    if (slot < 0 || slot > QST_CLEAN_MAX_SLOT) {
        QErr_Report(kSrcClear, 0xD005);
        return;
    }
    QST_CLEAN_SLOTS* c = q->clean;
    if (!c) return;
    int count = Slots(c);
    if (slot < count) Entries(c)[slot] = 0;
    bool any = false;
    // 0x3FF is the union of the four setting masks, so higher bits alone do not keep the block
    // alive.
    for (int i = 0; i < count; ++i)
        if (Entries(c)[i] & 0x3FF) any = true;
    if (!any) q->clean = QSho_Free(c);
}

// A null question equals nothing, not even another null. Slot counts must match, so extra slots
// make blocks differ even when they are zero.
int Qst_CleanSlotsEqual(QST_RCD* a, QST_RCD* b) {
    if (!a || !b) return 0;
    int na = Slots(a->clean), nb = Slots(b->clean);
    if (na == 0 && nb == 0) return 1;
    if (na != nb) return 0;
    // Both counts are equal and above 0 here, so entry 0 exists in each block.
    Entries(a->clean)[0] &= ~QST_CLEAN_RUNTIME_BITS;
    Entries(b->clean)[0] &= ~QST_CLEAN_RUNTIME_BITS;
    return std::memcmp(Entries(a->clean), Entries(b->clean), size_t(na) * 4) == 0;
}

PWD_QST* Qst_GetPwdQstFor(QST_STORE* s, int n) {
    PWD_QST* p = s ? s->pwd : nullptr;
    // The n < 1 test keeps settings with question number 0 from matching a caller that passes 0.
    if (!p || !(p->flags & PWD_ACTIVE) || p->question != n || n < 1) return nullptr;
    return p;
}

PWD_QST* Qst_GetPwdQstForSlot(QST_STORE* s, int n, int slot) {
    PWD_QST* p = Qst_GetPwdQstFor(s, n);
    if (!p || slot < 0 || slot > QST_CLEAN_MAX_SLOT || Qst_PwdIgnoresSlot(p, slot)) return nullptr;
    return p;
}

namespace {

// The number of answers counted by the combos: a grid's rows, a multi-answer
// checkbox scale's answer positions with its extra boxes; 0 for neither.
int CountFor(const SCALE_RCD* scale, int grid) {
    if (grid > 0) {
        GRID_RCD* g = Qst_GridSlot(Qst_ProjectStore(), grid);
        return g ? g->rows : 0;
    }
    if (scale && Scale_IsMulti(scale)) return Scale_GetAnsPosCount(scale);
    // Qst_ShowAnsCountCtrls does not use this value, because its combos flag tests the same
    // conditions.
    return -1;
}

// Selects by item data, since an item's index differs from its value. With no match the fallback
// index is selected.
void SelectByData(pui::Control& combo, intptr_t value, int fallback) {
    int sel = fallback;
    for (int i = 0; i < combo.GetCount(); ++i)
        if (combo.GetItemData(i) == value) sel = i;
    combo.SetCurSel(sel);
}

} // namespace

void Qst_ShowAnsCountCtrls(pui::Dialog* dlg, const SCALE_RCD* scale, int grid, int enabled,
                           int curMin, int curMax, int minCombo, int maxCombo, int mustCheck,
                           int minCaption, int maxCaption) {
    if (!dlg) return;
    pui::Control& mn = dlg->Item(minCombo);
    pui::Control& mx = dlg->Item(maxCombo);
    pui::Control& must = dlg->Item(mustCheck);
    int n = CountFor(scale, grid);
    bool combos = grid > 0 || (scale && Scale_IsMulti(scale));
    if (combos) {
        dlg->Item(minCaption)
            .SetText(grid > 0 ? "Row Answers -- Minimum:" : "Boxes Checked -- Minimum:");
        mn.ResetContent();
        mx.ResetContent();
        // When disabled, both combos stay empty; Qst_GetAnsCountCtrls turns a negative selection
        // into 0.
        if (enabled) {
            char num[16];
            mn.AddString("None", 0);
            // The full count n is not listed: with n = 5 the minimum offers None and 1 to 4, the
            // maximum 2 to 4 and All.
            for (int k = 1; k <= n - 1; ++k) {
                std::snprintf(num, sizeof num, "%d", k);
                mn.AddString(num, k);
            }
            SelectByData(mn, curMin, 0);
            for (int k = 2; k <= n - 1; ++k) {
                std::snprintf(num, sizeof num, "%d", k);
                mx.AddString(num, k);
            }
            // All carries data 0, meaning no upper limit. It is also the fallback, so a stored
            // maximum equal to n shows as All.
            int all = mx.AddString("All", 0);
            SelectByData(mx, curMax, all);
        }
        mn.Show(true);
        mx.Show(true);
        dlg->Item(minCaption).Show(true);
        dlg->Item(maxCaption).Show(true);
        must.Show(false);
    } else {
        // The check box is hidden only when the controls are enabled but no scale is chosen.
        bool showCheck = scale || !enabled;
        mn.Show(false);
        mx.Show(false);
        dlg->Item(minCaption).Show(false);
        dlg->Item(maxCaption).Show(false);
        must.Show(showCheck);
        // A nonzero minimum ticks the box, and it reads back as exactly 1.
        must.SetCheck(scale && enabled && curMin != 0 ? 1 : 0);
    }
    mn.Enable(enabled != 0);
    mx.Enable(enabled != 0);
    must.Enable(enabled != 0);
}

// Outputs are zeroed first, so a null dialog gives 0 for both, and in check box mode the maximum
// stays 0. Either output pointer may be null.
void Qst_GetAnsCountCtrls(pui::Dialog* dlg, const SCALE_RCD* scale, int grid, int* minOut,
                          int* maxOut, int minCombo, int maxCombo, int mustCheck) {
    if (minOut) *minOut = 0;
    if (maxOut) *maxOut = 0;
    if (!dlg) return;
    if (grid > 0 || (scale && Scale_IsMulti(scale))) {
        pui::Control& mn = dlg->Item(minCombo);
        pui::Control& mx = dlg->Item(maxCombo);
        int a = mn.GetCurSel(), b = mx.GetCurSel();
        if (minOut) *minOut = a >= 0 ? int(mn.GetItemData(a)) : 0;
        if (maxOut) *maxOut = b >= 0 ? int(mx.GetItemData(b)) : 0;
    } else if (minOut) {
        *minOut = dlg->Item(mustCheck).GetCheck() == 1 ? 1 : 0;
    }
}
