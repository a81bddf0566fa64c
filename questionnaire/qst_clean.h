// A question's data-cleaning settings per answer source, and the dialog
// helpers of the minimum and maximum answer counts.
//
// QST_CLEAN_SLOTS is a sized block: a 32-bit slot count, then one 32-bit
// entry per slot (slot 0 answer entry, slot s = 1..127 import setup s). Bits
// of an entry: 0-1 input-filter mode (0 test, 1 expand the pattern, 2 accept
// all), 2-5 value-mapping number (0 none, 1..15), 6-7 corrections mode (0
// none, 1 review all, 2 mismatches only), 8-9 the second corrections mode.
// A slot beyond the count reads as 0 in every setting; a question holds no
// block while no slot holds a setting.
#pragma once

#include <cstdint>

struct QST_RCD;
struct QST_STORE;
struct PWD_QST;
struct SCALE_RCD;
namespace pui {
class Dialog;
}

struct QST_CLEAN_SLOTS {
    uint32_t count;
    // count entries follow
};
// The bits of a slot's word a file does not keep (run-time).
constexpr uint32_t QST_CLEAN_RUNTIME_BITS = 0xF800;

constexpr int QST_CLEAN_MAX_SLOT = 127;

int Qst_GetInFilterMode(const QST_RCD* q, int slot);
int Qst_GetValueMapNum(const QST_RCD* q, int slot);
int Qst_GetCorrMode(const QST_RCD* q, int slot);
int Qst_GetCorrModeAlt(const QST_RCD* q, int slot);
void Qst_SetInFilterMode(QST_RCD* q, int slot, int mode);
void Qst_SetValueMapNum(QST_RCD* q, int slot, int number);
void Qst_SetCorrMode(QST_RCD* q, int slot, int mode);
void Qst_SetCorrModeAlt(QST_RCD* q, int slot, int mode);
void Qst_ClearCleanSlot(QST_RCD* q, int slot);
// Equal blocks (two without a block are equal). Bits 11-15 of slot 0 are
// cleared in both blocks first, which changes them.
int Qst_CleanSlotsEqual(QST_RCD* a, QST_RCD* b);

// The store's password settings when they are active, belong to question n
// and (for the slot form) do not ignore the slot; null otherwise.
PWD_QST* Qst_GetPwdQstForSlot(QST_STORE* s, int n, int slot);
PWD_QST* Qst_GetPwdQstFor(QST_STORE* s, int n);

// The answer-count controls of the question and grid dialogs: for a grid
// (grid above 0) or a multi-answer checkbox scale two combos of the minimum
// and maximum, else the must-answer check box.
void Qst_ShowAnsCountCtrls(pui::Dialog* dlg, const SCALE_RCD* scale, int grid, int enabled,
                           int curMin, int curMax, int minCombo, int maxCombo, int mustCheck,
                           int minCaption, int maxCaption);
void Qst_GetAnsCountCtrls(pui::Dialog* dlg, const SCALE_RCD* scale, int grid, int* minOut,
                          int* maxOut, int minCombo, int maxCombo, int mustCheck);
