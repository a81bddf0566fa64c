// The online report sheet: creates, edits or copies one of the 40 report
// definitions of a questionnaire's web-survey settings on a working copy,
// with its Layout and Access page and, for instant online reports, its
// Questions and Groups page. The slot changes only when OK stores the
// working copy.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "project/pipes.h"
#include "project/websettings.h"

#include <cstdint>
#include <string>
#include <vector>

struct DOCUMENT;
class CInstantRpt;

// Flag bits of a report record that the sheet edits.
enum : uint32_t {
    IRPT_KIND = 7u,
    IRPT_PASS_URL = 1u << 3,
    IRPT_SEPARATE = 1u << 4,
    IRPT_CAPTIONS = 3u << 5, // 0 none, 1 below, 2 above
    IRPT_LINE = 1u << 7,
    IRPT_CENTRED = 1u << 8,
    IRPT_BAR = 7u << 9,       // 0 custom, 1 red to 6 cyan
    IRPT_FIGURES = 15u << 14, // 0 tables with bars, 1 tables
    IRPT_BLANK_OTHERS = 1u << 18,
    IRPT_SORTED = 1u << 19,
};
// Entry bits.
enum : uint32_t { IRPT_HIDDEN = 1u << 0, IRPT_CUSTOM = 1u << 1 };

// A new block of n entries copied from entries (none for n 0); a caption is
// copied only for a shown entry with a custom caption and an item.
WEB_RPT_ENTRY* WebRpt_CopyEntries(const WEB_RPT_ENTRY* entries, int n);

// The formatted text of a rich edit on text style n, at most max
// characters, trimmed of blanks and control characters at its ends (with
// inside set, also of the control characters inside).
std::string InstRpt_ReadRich(pui::RichCtl& c, int style, const DOCUMENT* doc, int max, bool inside);

class CInstRpt_Page : public pui::PropertyPage {
public:
    CInstRpt_Page(int templateId, int helpTopic);
    void Attach(CInstantRpt* sheet) { sh_ = sheet; }

protected:
    // Writes the page's fields into the working copy.
    virtual void Leave() {}
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    void OnHelp() override;

    CInstantRpt* sh_ = nullptr;
    int help_;
};

// Layout and Access (dialog 1430).
class CInstRptGen : public CInstRpt_Page {
public:
    enum : int { kTemplateId = 1430, kHelpTopic = 747 };
    CInstRptGen();
    void Leave() override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    void Load();
    void ShowKindControls();
    void FillBarColours();
    void FillStyles();
    void KindChosen(int kind);
    void CaptionsClicked(int id);
    void RunStyle(int mode, bool caption);
    bool filling_ = false;
    bool loaded_ = false;
};

// Questions and Groups (dialog 1429).
class CInstRptQGS : public CInstRpt_Page {
public:
    enum : int { kTemplateId = 1429, kHelpTopic = 774 };
    enum : int { kColItem = 1, kColShow, kColFig, kColCaption };
    CInstRptQGS();
    void Leave() override;
    int RowCount() const { return int(rows_.size()); }
    int CurrentRow() const { return cur_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    struct ROW {
        uint16_t item = 0;
        bool hidden = false;
        bool custom = false;
        std::string caption; // formatted text
    };
    void BuildRows();
    void Number();
    void RefreshCaption();
    void SaveCaption();
    void WriteEntries(bool modeChange);
    void ModeChosen(bool separate);
    void ShowAll(int how); // 0 none, 1 all, 2 rating, checkbox and rank items
    void Customize(bool on);
    void CaptionTyped();
    void CurCell(int row);
    void ShowCellChanged(int row, int col);
    bool CaptionsOn() const;
    int CaptionStyle() const;
    std::string DefaultCaption(uint16_t item) const;

    CDlgGridCntl grid_;
    std::vector<ROW> rows_;
    int cur_ = -1;
    bool built_ = false;
    bool busy_ = false;
    int32_t keptCount_ = 0;
    WEB_RPT_ENTRY* kept_ = nullptr;
};

class CInstantRpt : public pui::PropertySheet {
public:
    CInstantRpt(const std::string& caption, pui::Wnd* parent);
    ~CInstantRpt() override;

    // Picks the slot and the working copy; 0 when the sheet cannot open
    // (the table is full, after its message).
    int Setup(int mode, int report, WEB_SETTINGS* w, DOCUMENT* doc);
    // The page set for the working copy's kind.
    void SetPages();
    int Validate(CInstRpt_Page* page);
    void Store(CInstRpt_Page* page);
    void Cancel(CInstRpt_Page* page) {
        if (IsActive(page)) result_ = 0;
    }
    bool IsActive(const CInstRpt_Page* p) const { return GetActivePage() == p; }
    // The entry maps of the working copy, rebuilt; the entry of a question
    // (above 0) or else a group, all zeros without one.
    void RemapEntries();
    const WEB_RPT_ENTRY* Entry(int question, int group) const;
    // A page that validation turned to keeps the sheet on it once.
    bool TakeStay(const CInstRpt_Page* p);

    WEB_RPT* Work() const { return work_; }
    WEB_SETTINGS* Web() const { return web_; }
    DOCUMENT* Doc() const { return doc_; }
    int DocNumber() const;
    int Slot() const { return slot_; }
    int Result() const { return result_; }
    int& HelpTopicNow() { return help_; }

    CInstRptGen gen;
    CInstRptQGS qgs;

protected:
    bool OnInitSheet() override;

private:
    void TurnTo(CInstRpt_Page* page);
    // The figures the report would show: plain questions and grids with an
    // entry that is not hidden.
    int CountFigures();
    const CInstRpt_Page* stay_ = nullptr;
    int mode_ = 0;
    WEB_SETTINGS* web_ = nullptr;
    DOCUMENT* doc_ = nullptr;
    WEB_RPT* work_ = nullptr;
    int slot_ = 0;
    int barStart_ = 1;
    int builtKind_ = -1;
    int result_ = 0;
    int help_ = CInstRptGen::kHelpTopic;
    std::vector<int16_t> qMap_, gMap_;
};

// Mode 1 new, 2 edit report n, 5 copy report n into a new slot: the slot
// stored after OK, 0 after Cancel or when the sheet did not open.
int InstRpt_RunSheet(pui::Wnd* parent, int mode, const char* caption, int report, WEB_SETTINGS* w,
                     DOCUMENT* doc);
// The name the web survey's reports dialog calls it by.
inline int Rpt_RunOnlineRptSheet(pui::Wnd* parent, int mode, const char* caption, int report,
                                 WEB_SETTINGS* w, DOCUMENT* doc) {
    return InstRpt_RunSheet(parent, mode, caption, report, w, doc);
}
