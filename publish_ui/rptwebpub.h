// The report web publishing dialog (1357): where a report's web pages
// (mode 0) or printable figure images (mode 1) go and how they are made,
// kept in the report settings; then the publish and its results.
#pragma once

#include "platform/ui/ui.h"

struct DOCUMENT;
struct REPORT_ON;

class CRptWebPubDlg : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1357,
        kFolder = 3809,
        kBase = 3810,
        kWidth = 3811,
        kLeft = 3812,
        kCenter = 3813,
        kRight = 3814,
        kBrowse = 3815,
        kStepCurrent = 4540,
        kStepsOnePage = 4541,
        kStepsPages = 4542,
        kStepsGroup = 4543,
        kForSize = 4578,
        kForQuality = 4579,
        kTiff = 4580,
        kDib = 4581,
        kJpeg = 4582,
        kTabbed = 4589,
        kImages = 4590,
        kDpi300 = 4586,
        kDpi600 = 4587,
        kAllTiles = 4595,
        kSelectedTiles = 4596,
    };
    explicit CRptWebPubDlg(pui::Wnd* parent = nullptr);
    // False (and nothing to run) for a document without report settings.
    bool SetReport(DOCUMENT* doc, int mode);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool Refuse(const char* text, int focus);
    DOCUMENT* doc_ = nullptr;
    int mode_ = 0;
    REPORT_ON* rpton_ = nullptr; // when its steps take part
};

// Document > Publish Report > Web Html (mode 0) and Printable Images (1)
// for report document doc, once the project is saved.
void Pub_RunReportWebPub(pui::Wnd* owner, DOCUMENT* doc, int mode);
