// The document list's answers to the project's three item notices: items of
// a kind were inserted, deleted or moved (every reference that documents
// hold outside their tiles is renumbered, the tile lists renumber theirs),
// an item changed (documents whose settings or tiles use it are laid out
// again), and whether an item is still in use. Also the saved settings of
// printing questionnaires with their answers.
//
// PRINT_WITH_DATA, a sized heap block of 2024 bytes held by the document list
// and stored as one block (little-endian): 4 i16 which forms are printed (2
// the forms of one form select), 6 i16 that form select, 16 i16 text style,
// 18 i16 question to sort on (0 none), 20 [251] the questions chosen for
// printing, bit n (byte n / 8, bit n mod 8) for question n. The other bytes
// belong to the print dialog and are kept as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/doclist.h"

struct WEB_HDRFTR;
struct KIOSK_SETTINGS;

enum : size_t {
    PRINT_WITH_DATA_SIZE = 2024,
    PWD_OFF_MODE = 4,
    PWD_OFF_FORM_SEL = 6,
    PWD_OFF_TEXT_STYLE = 16,
    PWD_OFF_SORT_QST = 18,
    PWD_OFF_QST_BITS = 20,
    PWD_QST_BITS_SIZE = 251,
};
enum : int { PWD_MODE_FORM_SEL = 2 };

// The PRINT_WITH_DATA block, 2024 bytes, little-endian:
//    0 u32  flags: bit 0 page numbers run on through the job
//    4 i16  forms: 0 all, 1 a range, 2 a form select's
//    6 i16  that form select (0 none)
//    8 i32  first form of the range
//   12 i32  last form of the range
//   16 i16  text style of written answers
//   18 i16  sort key: 0 form number, q > 0 question q's answer, -1 form
//           creator, -2 creation date, -3 questionnaire number, -4 form ID
//   20 [251] questions whose answers are not shown: question q is bit
//           q mod 8 of byte q div 8 (the document list renumbers the same
//           251 bytes)
// The other bytes are kept as they were read.
struct PRINT_DATA_SETUP {
    enum : int {
        kSize = int(PRINT_WITH_DATA_SIZE),
        kHiddenOffset = int(PWD_OFF_QST_BITS),
        kHiddenSize = int(PWD_QST_BITS_SIZE)
    };
    uint32_t flags = 0;
    int16_t choice = 0;
    int16_t formSel = 0;
    int32_t first = 0, last = 0;
    int16_t textStyle = 0;
    int16_t sortKey = 0;
    uint8_t hidden[kHiddenSize] = {};
    uint8_t raw[kSize] = {}; // the block as read, for the bytes not named

    bool IsHidden(int q) const;
    void SetHidden(int q, bool on);
};
void PrintData_Decode(const uint8_t* block, PRINT_DATA_SETUP* out);
void PrintData_Encode(const PRINT_DATA_SETUP* in, uint8_t* block);
// The block's layout, as the layout listing keeps it.
std::string PrintData_Layouts();

int DocList_OnRenumber(DOC_LIST* l, uint32_t kind, int from, int to, int* changed);
int DocList_OnItemChanged(DOC_LIST* l, uint32_t kind, int n);
int DocList_IsItemInUse(DOC_LIST* l, uint32_t kind, int n);
int Doc_IsItemInUse(DOCUMENT* d, uint32_t kind, int n);
// The per-question texts and flag words of a questionnaire's disk/kiosk
// settings (or, without them, its web-survey settings) follow a change of
// question numbers and the store's present count.
int Doc_ReorderPerQstData(DOCUMENT* d, int from, int to, int* changed);
int HdrFtr_UsesPicture(const WEB_HDRFTR* h, int picture);
// A band of cells uses text style n only when all four cells are text cells
// in that style.
int HdrFtr_UsesTextStyle(const WEB_HDRFTR* h, int style);

// The four questions that disk/kiosk settings link (i 0 to 3).
int16_t* Kiosk_LinkedQst(KIOSK_SETTINGS* k, int i);

// Adds the kinds (low 20 bits) to the list's changed-kinds word, for the
// object tree's next rebuild, and notes them in the undo stack.
void Proj_MarkKindsChanged(DOC_LIST* l, uint32_t kinds);

// The broadcast handlers of the document list's manager.
int DocList_MgrRenumber(void* mgr, uint32_t kind, int from, int to, int* changed);
int DocList_MgrItemChanged(void* mgr, uint32_t kind, int n);
int DocList_MgrInUse(void* mgr, uint32_t kind, int n);
