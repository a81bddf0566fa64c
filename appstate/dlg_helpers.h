// The program's message box (dialog 5001) and the helpers the dialogs of
// every area share: item ranges, window texts, sheet and wizard buttons,
// list entry lengths, font units, radio ranges, combo and list entries, the
// text clipboard, and the marks of the question editor's edit set.
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>

// Message box style bits of the program beyond the system's: the caption
// (0x4000) or the text (0x8000) is a string id (MvIntResource) instead of
// a text.
enum : uint16_t { DLG_MB_CAPTION_ID = 0x4000, DLG_MB_TEXT_ID = 0x8000 };
enum : int { DLG_ID_HELP = 10 };

// The text is a printf format filled with the further arguments: pass names
// and other outside text as arguments ("%s"), never as the format. Answers
// the id of the pressed button, 0 when the request is refused.
int Dlg_MsgBox(pui::Wnd* owner, uint16_t helpTopic, const char* text, const char* caption,
               uint16_t style, ...) __attribute__((format(printf, 3, 6)));

void Dlg_CenterOnScreen(pui::Wnd* w);
void Dlg_EnableItemRange(pui::Dialog* dlg, int first, int last, int flag);
int Dlg_ShowItemRange(pui::Dialog* dlg, int after, int first, int last, int flag);
void Dlg_GetWndText(pui::Wnd* w, char* buffer, int length);
void Dlg_DrawBitmapItem(pui::Dialog* dlg, int item, int bitmapId, int buttonFace);
void Dlg_ShowWizFinish(pui::PropertySheet* sheet);
void Dlg_EnableWizButtons(pui::PropertySheet* sheet, int back, int next, int finish);
void Dlg_HideApplyButton(pui::PropertySheet* sheet);
void Dlg_MakeCloseOnly(pui::TopWnd* w);
int Dlg_FitItemTextLen(int count, int wanted);
void Dlg_GetFontUnits(pui::Wnd* w, void* font, int* horizontal, int* vertical);
void Dlg_CheckRadioInRange(pui::Dialog* dlg, int first, int last, int check);
void Dlg_RepaintChildren(pui::Wnd* w);
void Dlg_SetComboItemText(pui::Control* combo, int index, const char* text);
void Dlg_SetListItemText(pui::Control* list, int index, const char* text);
intptr_t Dlg_GetComboSelData(pui::Control* combo);
uint16_t Dlg_GetComboItemRef(uint16_t* out, pui::Control* combo);

// Puts the text on the clipboard; nothing for a null or empty text.
void App_CopyTextToClip(const char* text);

// The marks of an edit of questions: the property mask (200 bits in a
// 26-byte field), its saved copy, the lowest and highest marked question
// number, and one bit per question number 1 to 2000.
#pragma pack(push, 4)
struct QST_EDIT_MARKS {
    uint8_t propMask[26];
    uint8_t savedMask[26];
    int32_t lowMark;
    int32_t highMark;
    uint8_t qstMarks[250];
};
#pragma pack(pop)

int Edit_PropMaskTest(const QST_EDIT_MARKS* set, int item, int only);
void Edit_PropMaskFill(QST_EDIT_MARKS* set, int flag);
void Edit_PropMaskClear(QST_EDIT_MARKS* set, int item);
void Edit_PropMaskSave(QST_EDIT_MARKS* set);
void Edit_PropMaskRestore(QST_EDIT_MARKS* set);
void Edit_MarkQst(QST_EDIT_MARKS* set, int question);
int Edit_NextMarkedQst(const QST_EDIT_MARKS* set, int start);
