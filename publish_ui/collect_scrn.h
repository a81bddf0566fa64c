// The pages of the Document Properties sheet that a disk/kiosk
// questionnaire shows for its run-time program: the frame buttons' captions
// and popup notices (Buttons), the screen background, band tints, default
// labels and touchscreen big buttons (Screens), and the frame, frame-button,
// dialog-box and progress-indicator colours with the start and step options
// (Frame/Dialogs). Each page works on the sheet's working copy of the
// document, its questionnaire settings and its disk/kiosk settings.
#pragma once

#include "editing/docdlg.h"

#include <string>

struct KIOSK_SETTINGS;
struct QSTNR_SETTINGS;

// Installs the factories of the three pages into the sheet's slots.
void DocDlgKiosk_Install();

// What the three pages share: the settings they edit.
class CDocDlg_KioskPage : public CDocDlg_Page {
public:
    using CDocDlg_Page::CDocDlg_Page;

protected:
    QSTNR_SETTINGS* Qs() const;
    KIOSK_SETTINGS* Kiosk() const;
    // The control's text cut to limit characters; blanks and control
    // characters removed at both ends.
    std::string Text(int id, int limit);
    // A colour well showing the settings' colour while its switch is on,
    // else the default; enabled with the switch.
    void ShowWell(int id, bool own, uint32_t colour, uint32_t fallback);
    void SetHelpAndWizard(int topic);
};

// Dialog 1033 "Buttons".
class CDocDlg_DQ_FrameBtns : public CDocDlg_KioskPage {
public:
    explicit CDocDlg_DQ_FrameBtns(CDocDlg* sheet);
    bool Leave() override;
    void TakeChecks();
    void ShowLabels();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void FillStyles();
    void RunStyle(int mode);
};

// Dialog 1043 "Screens".
class CDocDlg_DQ_Screens31 : public CDocDlg_KioskPage {
public:
    explicit CDocDlg_DQ_Screens31(CDocDlg* sheet);
    bool Leave() override;
    void ShowPicture();

protected:
    bool OnSetActive() override;

private:
    bool Touch() const;
    void EnableTouch();
    void BackgroundKind(int kind);
};

// Dialog 1419 "Frame/Dialogs".
class CDocDlg_DQ_FrameDlgs31 : public CDocDlg_KioskPage {
public:
    explicit CDocDlg_DQ_FrameDlgs31(CDocDlg* sheet);
    bool Leave() override;
    void EnableFrameBtnColors();
    void EnableDialogColors();
    void EnableProgressColors();

protected:
    bool OnSetActive() override;

private:
    void ShowWells();
};
