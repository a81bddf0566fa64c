// The question group sheet's edit state: a working copy of the group in an
// edit set (object kind 1024), the list of questions and groups offered as
// items, the item editor and the output-bin editor. While the state exists
// the working group holds no items and no output blocks: they live in the
// two editors until the commit moves them back.
#pragma once

#include <cstdint>

#include "report/qgroup.h"
#include "report/rpt_edit.h"

namespace pui {
class Wnd;
}

constexpr int kQGrpTextMax = 200;
constexpr int kQGrpOfferLabelMax = 100;

// Heap blocks are 4-byte aligned: records that live in them are packed.
#pragma pack(push, 4)

// Questions and groups offered as items: entry q - 1 is question q, entry
// (question count + g - 1) group g.
struct QGRP_OFFER_ENTRY {
    ITEM_REF item;
    uint16_t reserved;
    char* label;      // "Q%d: " or "G%d: " and the text, cut to 100 characters
    char* scaleText;  // "S%d: " and the scale's name; "n/a" for a group
    uint16_t flags;   // bit 0 the group would make a loop
    int16_t position; // 1-based place among the edited group's items, 0 unused
    int16_t scale;
};
constexpr uint16_t kQGrpOfferLoops = 1;

struct QGRP_OFFER_LIST {
    int32_t count;
    QGRP_OFFER_ENTRY* entries;
    int16_t* order; // entry indexes: questions by scale number, then the groups
};

struct QGRP_EDIT_ENTRY {
    int16_t offered; // index in the offered list
    int16_t points;  // point values the item holds (positions + 1), 0 none
    char text[kQGrpTextMax + 4];
    QGROUP_ITEM item; // its label pointer is always null here
};

struct QGRP_ITEM_EDIT {
    int32_t count;
    QGRP_EDIT_ENTRY* entries;
    int16_t group; // the edited group's number, 0 for a new group or a copy
};

struct QGRP_BIN_ENTRY {
    uint8_t flags; // bit 0 the label was typed
    char legend[2];
    uint8_t reserved;
    char label[kQGrpTextMax + 4];
    float edge;
    float value;
};
constexpr uint8_t kQGrpBinTyped = 1;

struct QGRP_BIN_EDIT {
    uint16_t flags; // bit 0 legends are generated
    float rawLow;
    float rawHigh;
    int16_t count; // the bins, then "No Answer"; 1 without bins
    QGRP_BIN_ENTRY* entries;
};
#pragma pack(pop)
constexpr uint16_t kQGrpAutoLegends = 1;

// ---- the edit state ----
// Modes 1 new, 2 edit, 5 copy; *mode becomes 1 for a number outside the
// list. On failure the state is ended. 0 or an error code.
int QGroup_EditBegin(QGROUP_LIST* list, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items,
                     QGRP_OFFER_LIST* offer, QGRP_BIN_EDIT* bins, int* mode, int n);
// Stores the edit into the list and ends the state; the group's number, 0
// after a report.
int QGroup_EditCommit(QGROUP_LIST* list, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items,
                      QGRP_OFFER_LIST* offer, QGRP_BIN_EDIT* bins);
void QGroup_EditEnd(QGROUP_LIST* list, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items,
                    QGRP_OFFER_LIST* offer, QGRP_BIN_EDIT* bins);
inline QGROUP* QGroup_EditWork(RPT_EDIT_SET* set) {
    return set ? static_cast<QGROUP*>(set->work) : nullptr;
}

// ---- the offered list ----
int QGroup_OfferBuild(QGRP_OFFER_LIST* offer, int edited);
void QGroup_OfferFree(QGRP_OFFER_LIST* offer);
int QGroup_OfferIndexOf(const QGRP_OFFER_LIST* offer, ITEM_REF ref);

// ---- the item editor ----
int QGroup_EditLoadItems(QGRP_ITEM_EDIT* items, QGROUP* g, QGRP_OFFER_LIST* offer);
int QGroup_EditStoreItems(QGRP_ITEM_EDIT* items, QGROUP* g);
void QGroup_EditFreeItems(QGRP_ITEM_EDIT* items);
void QGroup_EditEntryInit(QGRP_EDIT_ENTRY* e);
void QGroup_EditEntryFree(QGRP_EDIT_ENTRY* e);
// out holds 201 characters.
void QGroup_EditEntryText(const QGRP_EDIT_ENTRY* e, char* out);
// The new entry's number, 0 when nothing was added.
int QGroup_EditAddItem(QGRP_ITEM_EDIT* items, int k, QGRP_OFFER_LIST* offer, pui::Wnd* window);
int QGroup_EditRemoveItem(QGRP_ITEM_EDIT* items, int b, QGRP_OFFER_LIST* offer);

// ---- the bin editor ----
int QGroup_BinLoad(QGRP_BIN_EDIT* bins, QGROUP* g);
int QGroup_BinStore(QGRP_BIN_EDIT* bins, QGROUP* g);
void QGroup_BinInit(QGRP_BIN_ENTRY* e);
void QGroup_BinFree(QGRP_BIN_EDIT* bins);
// out holds 201 characters.
void QGroup_BinLabel(const QGRP_BIN_EDIT* bins, int i, char* out);
int QGroup_BinLabelIsAuto(const QGRP_BIN_EDIT* bins, int i);
// The new bin's entry index, -1 after a report.
int QGroup_BinAdd(QGRP_BIN_EDIT* bins, float edge);
int QGroup_BinDelete(QGRP_BIN_EDIT* bins, int n);

inline int QGroup_BeginEdit(QGROUP_LIST* list, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items,
                            QGRP_OFFER_LIST* offer, QGRP_BIN_EDIT* bins, int* mode, int n) {
    return QGroup_EditBegin(list, set, items, offer, bins, mode, n);
}
inline int QGroup_AddEditBin(QGRP_BIN_EDIT* bins, float edge) {
    return QGroup_BinAdd(bins, edge);
}
inline void QGroup_FmtBinRange(const QGRP_BIN_EDIT* bins, int i, char* out) {
    QGroup_BinLabel(bins, i, out);
}

// ---- the sheet ----
// What the sheet works on while it runs. On acceptance it calls
// QGroup_SheetAccept, which pushes the undo snapshot and commits.
struct QGROUP_SHEET_CTX {
    pui::Wnd* parent;
    const char* caption;
    int mode; // 1 new, 2 edit, 5 copy
    QGROUP_LIST* list;
    RPT_EDIT_SET* set;
    QGRP_ITEM_EDIT items;
    QGRP_OFFER_LIST offer;
    QGRP_BIN_EDIT bins;
    int saved; // the committed group's number
};
// Runs the sheet modally; IDOK or IDCANCEL.
using QGROUP_SHEET_FN = int (*)(QGROUP_SHEET_CTX* ctx);
// The dialogs install the sheet at start-up; running none reports 0xD013.
void QGroup_SetSheet(QGROUP_SHEET_FN run);
// The undo snapshot ("Group Insert", "Group Edit", "Group Copy") and the
// commit; the group's number.
int QGroup_SheetAccept(QGROUP_SHEET_CTX* ctx);
// Opens the sheet for a new group (mode 1), group n (2) or a copy of it
// (5). The saved group's number, 0 or below when nothing was saved.
int QGroup_RunSheet(pui::Wnd* parent, const char* caption, int mode, int n);
