// The text palette: one modeless window, "Text Palette" (dialog 1205), that
// floats beside the dialogs which edit formatted text and acts on whichever
// of their bound rich-text controls has the focus: cut, copy, paste, paste
// as plain text and undo; bold, italic, underline, colour, face and size
// overrides; the control's base text style; the language being edited; text
// variables; and the character map (dialog 1005).
//
// Up to 10 controls are bound at once, from one or several dialogs. The
// palette follows the focus and the destruction of windows through the
// layer's notices, hides when no control is bound or the program is not
// active, and keeps its offset from each owning dialog.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"
#include "tiles/txsty.h"

class CTextEditDlg : public pui::Dialog {
public:
    enum : int { kTemplateId = 1205, kSlots = 10, kCompanions = 20, kHelpTopic = 193 };
    // Messages to the owning dialog of the current control: the first
    // formatting of a plain text (no arguments), and a language change
    // (old slot, new slot).
    enum : uint32_t { kMsgLanguage = 1040, kMsgFormatted = 1041 };
    // Bits of the options byte of a bound control.
    enum : uint8_t {
        kOptVarsMask = 7, // 1 questionnaire variables (menu 209), 2 report ones (menu 210)
        kOptQstnrVars = 1,
        kOptRptVars = 2,
        kOptPagesForms = 0x10, // "Number of Pages", "Form Number", "Total Forms"
        kOptRptOn = 0x20,      // the six report-on labels
    };
    // Flag bits of the palette.
    enum : uint16_t {
        kFlagBound = 1,
        kFlagBusy = 2,
        kFlagActive = 4,
        kFlagFormatted = 8,
        kFlagMoving = 16,
    };

    CTextEditDlg();
    ~CTextEditDlg() override;

    // Builds the window (the main frame does, when it is made) and starts
    // following the focus and the windows.
    bool CreatePalette(pui::Wnd* owner);

    void RegisterEdit(pui::RichCtl* control, const char* text, int style, int showStyle,
                      int options, int langSlot, int doc, pui::Dialog* owner, bool ownerIsPage,
                      int offsetX = -5, int offsetY = 50);
    void LoadEditText(pui::RichCtl* control, const char* text, int style);
    void UnregisterEdit(pui::RichCtl* control);
    void SetEditStyle(pui::RichCtl* control, int style);
    void EnableEdit(pui::RichCtl* control, bool enable);
    int GetEditStyle(pui::RichCtl* control) const;
    bool IsCurrentEdit(pui::RichCtl* control) const;
    void AddCompanion(pui::Wnd* w);
    void ClearCompanions();
    void FollowOwner(pui::Wnd* moved, bool isSheet);
    void InsertVariable(int var);
    void OnAppActivate(bool active);
    // The base text style of slot n (1-10) becomes style s.
    void SwitchStyle(int n, int s);
    void Refresh(bool placement);

    int CurrentSlot() const { return current_; }
    uint16_t Flags() const { return flags_; }
    int BoundCount() const;
    pui::RichCtl* SlotControl(int n) const;

    // The layer's notices (tests may deliver them too).
    void OnFocusChange(pui::Wnd* lost, pui::Wnd* gained);
    void OnWindowGone(pui::Wnd* w);

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    struct Slot {
        pui::RichCtl* control = nullptr;
        int16_t style = 0;
        bool hasStyle = false;
        TXSTY_RCD styleRcd{};
        int16_t charMapFace = 0;
        bool showStyle = false;
        bool disabled = false;
        uint8_t options = 0;
        int doc = 0;
        pui::Dialog* owner = nullptr;
        bool ownerIsPage = false;
        int ownerRight = 0, ownerTop = 0;
        int offsetX = -5, offsetY = 50;
        int16_t lang = -1;
    };

    int SlotOf(const pui::Wnd* control) const;
    Slot* Current();
    pui::Wnd* OwnerWindow(const Slot& s) const;
    void FreeSlot(Slot& s);
    void CopyStyle(Slot& s, int style);
    void LoadText(Slot& s, const char* text);
    bool ActiveSlot() const;
    void Place(Slot& s);
    void NoteUserMove();
    bool IsPaletteOrChild(const pui::Wnd* w) const;
    bool IsCompanion(const pui::Wnd* w) const;
    void FillFaces(Slot& s);
    void FillStyles();
    void FillLanguages(Slot& s);
    void ShowFormat(Slot& s);
    int StyleSize(const Slot& s) const;
    void Formatted();
    void Done(); // the end of every editing command
    // Editing commands.
    void Command(void (pui::RichCtl::*op)());
    void ToggleAttr(uint32_t bit);
    void SetColour();
    void SetFace();
    void SetSize();
    void ChooseStyle();
    void StyleDialog(int mode);
    void ChooseLanguage();
    void ShowVariables();
    void CharacterMap();

    Slot slots_[kSlots];
    int current_ = 0;
    uint16_t flags_ = 0;
    pui::Wnd* companions_[kCompanions] = {};
    int companionCount_ = 0;
    int focusListener_ = 0, destroyListener_ = 0, activationListener_ = 0;
    pui::Rect placedAt_{};
    pui::Wnd* placedFor_ = nullptr;
};

// The program's one palette.
CTextEditDlg& TextPal_Get();
// Made as a window with the main frame, taken down with it.
void TextPal_Create(pui::Wnd* mainFrame);
void TextPal_Destroy();
