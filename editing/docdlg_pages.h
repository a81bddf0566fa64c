// The pages of the Document Properties sheet: the questionnaire and report
// General pages, the Executive Summary and Data Table pages, the Autonumber
// and Layout pages, the Footer, Header, Title and Logo pages, and the
// Welcome and Thanks pages of screen questionnaires.
#pragma once

#include "app/dlg_grid.h"
#include "editing/docdlg.h"
#include "project/docsettings.h"

#include <string>
#include <utility>
#include <vector>

struct DOC_AUTO_BAND;

// Fills the factories of the pages below (the other slots stay empty).
void DocDlg_DefaultFactories(DOCDLG_PAGE_FACTORY* table);

// A heap text of the working copy replaced by a copy of text (null for an
// empty text); the old one is freed. The records are packed, so their text
// fields are replaced by value, never bound by address.
char* DocDlg_ReplaceText(char* old, const char* text);
// A whole decimal number, the whole text of a box (blanks around it aside).
bool DocDlg_WholeNumber(const std::string& text, long* v);
// Loads a formatted text into a rich edit of a page through the text palette
// (on its style), or on the style alone when the palette has no place left.
void DocDlg_LoadRich(pui::RichCtl* c, const char* text, int style, DOCUMENT* doc);

// The title and logo placement controls the Title, Logo, Welcome and Thanks
// pages share.
namespace docdlg_ids {
enum : int {
    kBackLabel = 2670,
    kWell = 2668,
    kBox = 2672,
    kLine = 2673,
    kPlaceGroup = 2657,
    kLeft = 2654,
    kCenter = 2655,
    kRight = 2656,
    kCenterBelow = 2659, // "Center Above" on the Logo page
    kToRight = 2661,
    kToLeft = 2669,
    kConvert = 2667,
};
} // namespace docdlg_ids

class CDocDlg_QstGen : public CDocDlg_Page {
public:
    explicit CDocDlg_QstGen(CDocDlg* sheet);
    bool Leave() override { return CheckPage(); }
    void SetPaper(int omr);
    bool IsOMR() const;
    void ShowControls();
    void BuildPageList();
    bool CheckPage();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void SetWeb();
    void SetKiosk();
    void RestoreRadios();
    void ShowFrameRadios();
    void ShowWebTitle();
    bool HasTiles() const;
    bool HasSkips() const;
    // The reminder before a medium change: true to go ahead.
    bool Remind(const char* text, const char* skips, const char* to, const char* caption);
    void CarryLogoToScreens();
    void ScreenFonts(int medium);
    void SetServer(int mode);
    void CarryTexts();
    void KeepScreenAccess(uint16_t before);
    bool wasPaper_ = true;
    // The screens' welcome password while the medium is a paged web survey
    // (whose welcome options' password bit tells the respondent login's).
    bool screenAccess_ = false;
    // The controls below the paper setup with their places, and the rise
    // that takes them into its place while it is hidden.
    std::vector<std::pair<pui::Control*, pui::Rect>> below_;
    int rise_ = 0;
};

class CDocDlg_AutoNum : public CDocDlg_Page {
public:
    explicit CDocDlg_AutoNum(CDocDlg* sheet);
    bool Leave() override;
    void ShowControls();
    void LoadStandard();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    bool Pixels() const;
    std::string ReadTemplate(int i);
    pui::RichCtl* levels_[3] = {};
};

class CDocDlg_QPaperL : public CDocDlg_Page {
public:
    explicit CDocDlg_QPaperL(CDocDlg* sheet);
    bool Leave() override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
};

class CDocDlg_RPaperL : public CDocDlg_Page {
public:
    explicit CDocDlg_RPaperL(CDocDlg* sheet);
    bool Leave() override;

protected:
    bool OnSetActive() override;
};

// The Footer and Header pages: one band of page furniture each.
class CDocDlg_Band : public CDocDlg_Page {
public:
    CDocDlg_Band(int templateId, CDocDlg* sheet, bool header);
    bool Leave() override;
    void LoadTexts();
    void StoreTexts();
    void ShowControls();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    DOC_AUTO_BAND& Band() const;
    uint32_t OwnTextsBit() const;
    bool Custom() const;
    void KindClicked(int kind);
    void StyleChosen();
    void StyleButton(int mode);
    void FillStyles();
    bool header_;
    pui::RichCtl* edits_[3] = {};
};

class CDocDlg_Footer : public CDocDlg_Band {
public:
    explicit CDocDlg_Footer(CDocDlg* sheet) : CDocDlg_Band(1032, sheet, false) {}
};

class CDocDlg_Header : public CDocDlg_Band {
public:
    explicit CDocDlg_Header(CDocDlg* sheet) : CDocDlg_Band(1034, sheet, true) {}
};

class CDocDlg_Title : public CDocDlg_Page {
public:
    explicit CDocDlg_Title(CDocDlg* sheet);
    bool Leave() override;
    void ShowControls();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    bool Intro() const { return ExSumm() || DataTable(); }
    pui::RichCtl* title_ = nullptr;
    pui::RichCtl* intro_ = nullptr;
};

class CDocDlg_Logo : public CDocDlg_Page {
public:
    explicit CDocDlg_Logo(CDocDlg* sheet);
    bool Leave() override;
    void ShowControls();
    void ShowPreview(bool reset);
    void ShowPercents();
    bool CheckSize();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    PICTURE* Logo() const;
    void Replace(PICTURE* fresh);
    void Paste();
    void File();
    bool Web30() const;
    bool screen_ = false;
};

// ---- Reports ----

// The report pages' shared pieces: the other report pages appended while the
// sheet holds only its first page.
void DocPage_AddRptPages(CDocDlg_Page* page);

class CDocDlg_RptGen : public CDocDlg_Page {
public:
    explicit CDocDlg_RptGen(CDocDlg* sheet);
    bool Leave() override;
    bool CheckPage();
    void AddPages() { DocPage_AddRptPages(this); }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void EditTranslations();
};

// The question grid of the Executive Summary and Data Table pages: "Show"
// cells of "1" or "0", and the bit set of the hidden questions.
class CDocDlg_RptQsts : public CDocDlg_Page {
public:
    CDocDlg_RptQsts(int templateId, CDocDlg* sheet, uint32_t hideFlag);
    bool Shown() const { return shown_; }
    bool Hidden(int q) const;
    CDlgGridCntl& GridCntl() { return grid_; }

protected:
    void AttachGrid(const char* firstHeader);
    // Rows 1 to the question count; extra rows follow them.
    void FillGrid(int extraRows);
    void SetWidths();
    void SetAllShow(const char* value);
    void SetShow(int row, bool show);
    void ReadHidden();
    void ClearHidden() { hidden_.assign(hidden_.size(), 0); }
    void SetHidden(int q, bool on);
    // The text style combo (3309) and its buttons, on the page's record.
    virtual int16_t* StyleField() = 0;
    void InitStyle(int16_t* style);
    void StyleChosen(int16_t* style);
    void StyleButton(int mode, int16_t* style);
    // Question flag bits written back from the hidden bits; true when any
    // question changed.
    bool WriteHiddenFlags();
    template <class OPT>
    void WriteBackRecord(const OPT& own, OPT& project, int (*same)(const OPT*, const OPT*),
                         int (*refresh)(DOCUMENT*, int));

    CDlgGridCntl grid_;
    bool shown_ = false;
    uint32_t hideFlag_;
    std::vector<uint8_t> hidden_;
};

class CDocDlg_ExSumm : public CDocDlg_RptQsts {
public:
    explicit CDocDlg_ExSumm(CDocDlg* sheet);
    bool Leave() override { return CheckPage(); }
    bool CheckPage();
    void WriteBack() override;
    void ShowGridRadios();
    const EXSUMM_OPTIONS& Settings() const { return ex_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    int16_t* StyleField() override { return &ex_.value12; }
    void MasterOnly();
    EXSUMM_OPTIONS ex_{};
};

class CDocDlg_RawAns : public CDocDlg_RptQsts {
public:
    explicit CDocDlg_RawAns(CDocDlg* sheet);
    bool Leave() override { return CheckPage(); }
    bool CheckPage();
    void WriteBack() override;
    const DATATABLE_OPTIONS& Settings() const { return dt_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    int16_t* StyleField() override { return &dt_.value12; }
    void ShowRange();
    DATATABLE_OPTIONS dt_{};
};

// ---- Welcome and Thanks screens ----

class CDocDlg_Screen : public CDocDlg_Page {
public:
    CDocDlg_Screen(int templateId, CDocDlg* sheet, bool thanks);
    bool Leave() override;
    void ShowControls();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    bool ScreenOn() const;
    uint16_t& Flags() const;
    uint16_t LogoBit() const { return thanks_ ? 1u << 7 : 1u << 5; }
    void ScreenClicked();
    void LogoClicked();
    void LinkQuestion();
    bool thanks_;
    pui::RichCtl* title_ = nullptr;
    pui::RichCtl* message_ = nullptr;
};

class CDocDlg_Welcome : public CDocDlg_Screen {
public:
    explicit CDocDlg_Welcome(CDocDlg* sheet) : CDocDlg_Screen(1049, sheet, false) {}
};

class CDocDlg_Thanks : public CDocDlg_Screen {
public:
    explicit CDocDlg_Thanks(CDocDlg* sheet) : CDocDlg_Screen(1046, sheet, true) {}
};
