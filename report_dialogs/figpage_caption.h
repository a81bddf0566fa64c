// The title and caption page of the figure sheet ("Title-Caption", dialog
// 1241), the last page of every figure type: the figure's title and
// caption as formatted text in two rich text boxes on the text palette,
// their text styles, how the caption is justified and placed, and the
// tile's automatic numbering. Reaching it makes Finish available; leaving
// it never refuses.
#pragma once

#include "report_dialogs/figsheet.h"

class CFigDlg_Caption : public CFigPage {
public:
    enum : int {
        kTemplateId = 1241,
        kCaption = 2413,
        kCaptionStyle = 4276,
        kCaptionIns = 4277,
        kCaptionMod = 4278,
        kCaptionCpy = 4279,
        kLeft = 2414,
        kCenter = 2415,
        kRight = 2416,
        kFully = 2417,
        kBelow = 2015,
        kAbove = 2021,
        kTitle = 2412,
        kTitleStyle = 3394,
        kTitleIns = 3396,
        kTitleMod = 3399,
        kTitleCpy = 3400,
        kNumNone = 2418,
        kNum1 = 2419,
        kNum2 = 2420,
        kNum3 = 2421,
        kOnCaption = 3923,
        kOnTitle = 3924,
    };
    // Longest texts, in characters.
    enum : int { kCaptionMax = 2000, kTitleMax = 100 };

    CFigDlg_Caption();
    int HelpFor(int type) const override;
    bool WizNext() const override { return false; }
    bool OpensFinish() const override { return true; }
    // Writes the page into the working figure and tile; always 1.
    int SaveCaption();

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void Load() override;
    bool Store() override { return SaveCaption() != 0; }

private:
    int DocNumber() const;
    void StyleChosen(bool caption);
    void StyleButton(bool caption, int mode);
    void SetStyle(bool caption, int style);
    int GetStyle(bool caption) const;

    pui::RichCtl* caption_ = nullptr;
    pui::RichCtl* title_ = nullptr;
    bool registered_ = false;
};
