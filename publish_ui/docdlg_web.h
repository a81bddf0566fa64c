// The web look pages of the Document Properties sheet: the HTML Page page
// of a web questionnaire that is not paged, and the Web Page, Buttons,
// Header and Footer pages of a paged web survey. Every page works on the
// sheet's working copy of the document and on its working pictures.
#pragma once

#include "editing/docdlg.h"

#include <string>
#include <vector>

struct WEB_SETTINGS;
struct WEB_HDRFTR;
struct QSTNR_SETTINGS;

// The set names of the web images folder's files that match the pattern
// (wxbtn_*_loginnew.gif, wxpb_*_start.gif): each name cut at its last
// underscore, what follows its first one; in the folder listing's order.
std::vector<std::string> WebImages_SetNames(const char* pattern);

// Installs the factories of the five pages into the sheet's slots.
void DocDlgWeb_Install();

// What the web pages share: the settings they edit and the number boxes.
class CDocDlg_WebPage : public CDocDlg_Page {
public:
    using CDocDlg_Page::CDocDlg_Page;

protected:
    QSTNR_SETTINGS* Qs() const;
    WEB_SETTINGS* Web() const;
    // The control's text cut to limit characters, blanks removed at both ends.
    std::string Text(int id, int limit);
    // The leading decimal integer of the text (blanks and a sign first); a
    // text that does not begin with a number counts as 0.
    static long Leading(const std::string& text);
    // Checks and stores the default labels and the N/A check box (the
    // combo prompt too on the Web Page page); false after a warning.
    bool StoreLabels(const char* caption, bool combo);
    // The picture file choice into a working picture.
    void ChoosePicture(PICTURE* target);
    // Shows a picture group: box, button and label, the picture at its own
    // size or "No picture".
    void ShowPictureGroup(int box, int button, int label, PICTURE* pic, bool shown);
};

// Dialog 1035 "HTML Page".
class CDocDlg_WexC : public CDocDlg_WebPage {
public:
    explicit CDocDlg_WexC(CDocDlg* sheet);
    bool Leave() override;

protected:
    bool OnSetActive() override;
};

// Dialog 1409 "Web Page".
class CDocDlg_Pg_WX31 : public CDocDlg_WebPage {
public:
    explicit CDocDlg_Pg_WX31(CDocDlg* sheet);
    bool Leave() override;
    void RefreshPictures();

protected:
    bool OnSetActive() override;

private:
    void ScreenKind(int kind);
    void SurveyKind(int kind);
};

// Dialog 1444 "Buttons".
class CDocDlg_Btns_WX31 : public CDocDlg_WebPage {
public:
    enum : int { kEntries = 26, kEntryMax = 40 };
    explicit CDocDlg_Btns_WX31(CDocDlg* sheet);
    bool Leave() override;
    void DrawSample();
    const std::string& Entry(int i) const { return table_[i]; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    bool Graphic() const;
    void ShowTexts();
    void ReadTexts();
    void FillStyles();
    void StyleChosen();
    std::string table_[kEntries];
};

// Dialogs 1445 "Header" and 1447 "Footer".
class CDocDlg_HdrFtr_WX31 : public CDocDlg_WebPage {
public:
    CDocDlg_HdrFtr_WX31(int templateId, CDocDlg* sheet, bool footer);
    bool Leave() override;
    void ShowForKind();
    void RefreshBackground();
    void DrawCells();
    void DrawProgress();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    WEB_HDRFTR* Rec() const;
    PICTURE* Picture() const;
    int Kind() const;
    bool RightRule() const;
    void ApplyRightRule();
    void EditCell(int i);
    void FillStyles();
    void StyleChosen();
    bool footer_;
};

class CDocDlg_Header_WX31 : public CDocDlg_HdrFtr_WX31 {
public:
    explicit CDocDlg_Header_WX31(CDocDlg* sheet) : CDocDlg_HdrFtr_WX31(1445, sheet, false) {}
};

class CDocDlg_Footer_WX31 : public CDocDlg_HdrFtr_WX31 {
public:
    explicit CDocDlg_Footer_WX31(CDocDlg* sheet) : CDocDlg_HdrFtr_WX31(1447, sheet, true) {}
};
