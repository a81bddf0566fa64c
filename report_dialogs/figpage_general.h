// The General page of the figure sheet (dialog 1240): the figure type, with
// a sample picture of each type. The sheet's pages follow the choice at
// once; the working figure takes the type only when the page is left.
#pragma once

#include "report_dialogs/figsheet.h"

#include <cstdint>

class CFigDlg_General : public CFigPage {
public:
    enum : int { kTemplateId = 1240, kHelpTopic = 249, kGallery = 3418 };
    CFigDlg_General();
    int Chosen() const { return chosen_; }
    bool WizBack() const override { return false; }

protected:
    bool OnInitDialog() override;
    void Load() override;
    bool Store() override;
    int OnWizardNext() override;

private:
    void Choose(int type);
    void PaintSample();
    uint16_t chosen_ = 0;
};

// The name of the sample picture of figure type 1 to 10 ("TextFig", ...),
// empty for any other type.
const char* FigDlg_SamplePicture(int type);
