// The web survey themes dialog (dialog 1467): picks one of the eight ready-
// made looks of a paged web survey, or "None" for the look of a new survey,
// previews it and applies it to the Document Properties sheet's working
// copy and working pictures.
#pragma once

#include "platform/ui/ui.h"
#include "project/picture.h"

struct DOCUMENT;
struct WEB_SETTINGS;
class CDocDlg;

class CWexcTheme : public pui::Dialog {
public:
    enum : int { kTemplateId = 1467 };
    explicit CWexcTheme(pui::Wnd* parent = nullptr);
    // The document and the sheet's four working pictures (screen, survey,
    // header and footer backgrounds).
    void SetDocument(DOCUMENT* doc, PICTURE* screen, PICTURE* survey, PICTURE* header,
                     PICTURE* footer);
    // -1 none chosen yet, 0 "None", 1 to 8 a theme.
    int Chosen() const { return chosen_; }
    void DrawPreview();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    PICTURE* pics_[4] = {};
    int chosen_ = -1;
};

// "Apply Theme..." of the sheet's General page: runs the dialog on the
// sheet's working copy; the dialog's result.
int WexcTheme_Run(CDocDlg* sheet);
