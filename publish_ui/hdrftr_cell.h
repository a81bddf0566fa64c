// The cell dialog of the web survey header and footer pages (dialog 1446):
// one cell cleared, a formatted text on a text style, or a picture, with its
// background, size, alignments and paddings. The dialog works on a copy of
// the cell and changes the cell only on OK.
#pragma once

#include "platform/ui/ui.h"
#include "project/hdrftr.h"
#include "project/picture.h"

#include <string>

struct DOCUMENT;

// A height, spacing or cell size box read as a numeric answer (blanks,
// grouping and currency characters skipped, a parenthesis as a minus sign,
// decimals allowed); false when the text gives no number.
bool HdrFtr_ReadNumber(const std::string& text, double* value);
// "auto" in any case.
bool HdrFtr_IsAuto(const std::string& text);

class CHdrFtrCell_WX31 : public pui::Dialog {
public:
    enum : int { kTemplateId = 1446, kTextMax = 2000 };
    explicit CHdrFtrCell_WX31(pui::Wnd* parent = nullptr);
    ~CHdrFtrCell_WX31() override;

    // Loads the dialog: false (the dialog is not to be shown) without the
    // cell or without the document's web-survey settings.
    bool SetCell(WEB_HDRFTR_CELL* cell, DOCUMENT* doc, const char* caption);
    // The number of the document in the list, for the text palette.
    void SetDocNumber(int n) { docNumber_ = n; }
    // The working copy and picture (for the sample and for tests).
    const WEB_HDRFTR_CELL& Working() const { return work_; }
    PICTURE* WorkingPicture() { return &pic_; }
    void RefreshSample();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    int Kind() const;
    bool Fixed() const;
    void SetKind(int kind);
    void ShowControls();
    void ShowPaddings();
    void WidthTyped();
    void HeightTyped();
    void KeepClicked();
    void StyleButton(int mode);
    void FillStyles();
    void FreeWork();

    WEB_HDRFTR_CELL* cell_ = nullptr;
    DOCUMENT* doc_ = nullptr;
    int docNumber_ = 0;
    std::string caption_;
    WEB_HDRFTR_CELL work_{};
    PICTURE pic_{};
    pui::RichCtl* rich_ = nullptr;
    bool filling_ = false;
};
