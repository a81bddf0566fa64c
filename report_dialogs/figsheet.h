// The figure definition sheet ("Figure Definition"): inserts a report figure
// (a wizard) or edits the figure of the selected figure tile (a tabbed
// sheet). It works on a figure edit set of the report model: every page
// reads and writes the set's working FIGURE and working tile reference only;
// OK or Finish commits the set once (one undo step, "Figure Insert" or
// "Figure Edit"), Cancel throws the copy away.
//
// The General page picks the figure type; the other pages follow the type
// (SetPagesForType). The sheet owns one object of every page kind, made from
// the page table (figsheet_pages.cpp); a kind whose page is not built yet has
// no entry there and is left out of the sheet.
#pragma once

#include "platform/ui/ui.h"
#include "report/fig_edit.h"
#include "report/figure.h"

#include <cstdint>
#include <memory>

struct DOCUMENT;
struct QST_EDIT_SET;
struct TILE_REF;
class CFigDlg;

// The page kinds of the sheet, in the order the sheet holds them. The
// figure types' page lists name these.
enum FIG_PAGE_SLOT : int {
    FIGPG_GENERAL,      // 1240 General (type choice)
    FIGPG_FOR_QGS,      // 1255 question, question group or stub list
    FIGPG_FOR_INDIV,    // data table contents
    FIGPG_FOR_CMPGRP,   // compare groups
    FIGPG_FOR_LINECG,   // line graph of groups
    FIGPG_FOR_LINEXTB,  // line graph by crosstab
    FIGPG_STAT_TBL_TXT, // 1242 statistics of Text and Table
    FIGPG_STAT_BAR,     // 1254 statistic of Bar Graph
    FIGPG_STAT_TBLBAR,  // 1253 statistics of Table + Bar
    FIGPG_CROSSBY,      // 1243 crosstab and filter
    FIGPG_LAYOUT_TXT,   // layout pages
    FIGPG_LAYOUT_TBL,
    FIGPG_LAYOUT_TBLBAR,
    FIGPG_LAYOUT_BAR,
    FIGPG_LAYOUT_PIE,
    FIGPG_LAYOUT_STK,
    FIGPG_LAYOUT_CMP,
    FIGPG_LAYOUT_LINE,
    FIGPG_LAYOUT_INDIV,
    FIGPG_CAPTION, // 1241 Title-Caption
    FIGPG_COUNT
};

// What every page of the sheet shares: the sheet, the working figure and
// tile, and the protocol of the sheet's notices.
//   activation: the page's help topic becomes the sheet's, the wizard
//     buttons are set (Finish once a page that opens it was reached), then
//     Load() fills the controls from the working figure and tile;
//   leaving: Store() validates and writes back; false keeps the page (the
//     page shows its own message first);
//   OK: the sheet commits once, for the active page; Cancel: the sheet
//     remembers the active page; Finish: Store(), then the type check and
//     the commit.
class CFigPage : public pui::PropertyPage {
public:
    explicit CFigPage(int templateId);
    // Set when the sheet is built; every page is attached, shown or not.
    void Attach(CFigDlg* sheet) { sh_ = sheet; }
    CFigDlg* FigSheet() const { return sh_; }

    // The page's help topic for a figure type (0 none).
    virtual int HelpFor(int type) const { return HelpTopic(); }
    // Back and Next of the page in the wizard.
    virtual bool WizBack() const { return true; }
    virtual bool WizNext() const { return true; }
    // Reaching the page makes Finish available for the rest of the run.
    virtual bool OpensFinish() const { return false; }

protected:
    virtual void Load() {}
    virtual bool Store() { return true; }

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    bool OnWizardFinish() override;
    void OnHelp() override;

    // The working figure and tile reference (null before set-up).
    FIGURE* Fig() const;
    TILE_REF* Tile() const;
    // The working figure's type, 0 none.
    int FigType() const;

    CFigDlg* sh_ = nullptr;
};

// One entry of the page table: makes the page object of a kind.
using FIG_PAGE_FACTORY = std::unique_ptr<CFigPage> (*)();
// The page table (figsheet_pages.cpp): null where the page is not built.
extern const FIG_PAGE_FACTORY kFigPageFactories[FIGPG_COUNT];

class CFigDlg : public pui::PropertySheet {
public:
    explicit CFigDlg(pui::Wnd* parent = nullptr);
    ~CFigDlg() override;

    // Starts the edit set and chooses the pages; 1 when the sheet may be
    // shown, 0 when not (after its message).
    int Setup(pui::Wnd* parent, int mode, int type, int wizard);
    // Only General, then the pages of the type; the caption of the type.
    void SetPagesForType(int type);
    // After a line graph "For" page changed FIGURE flag bit 4.
    void SwitchLineMode();
    // stubs 0: the figure's own item; else stub item n (none outside
    // 1..count). Sets the current item number and scale.
    void SelectItem(int n, int stubs);
    // The working figure takes the type (the two caches); the saved stub
    // list is freed and the layout widths are loaded again. 0 on failure.
    int ChangeType(int type);
    // The notices of the active page: the type check, the commit and the
    // remembered page. Each does nothing for a page that is not active.
    void CheckTypeChosen(CFigPage* page);
    void Commit(CFigPage* page);
    void RememberPage(CFigPage* page);

    // Sheet flag bits.
    enum : uint16_t {
        kWizard = 1u << 2,
        kCanFinish = 1u << 3,
        kLayoutWidths = 1u << 4,
    };
    uint16_t& Flags() { return flags_; }
    // Set when the own banner's crosstab item is stored before its overall
    // item (the working copy holds the overall item first).
    int& BannerReorder() { return swapped_; }
    bool Wizard() const { return flags_ & kWizard; }
    int Mode() const { return mode_; }
    int& HelpContext() { return help_; }
    DOCUMENT* Doc() const { return doc_; }
    QST_EDIT_SET* EditSet() const { return set_; }
    FIGURE* Work() const { return Fig_EditFigure(set_); }
    TILE_REF* WorkTile() const;
    int WorkType() const;

    // The item the question page chose (Part of the statistics pages too).
    int16_t CurItemNum() const { return curNum_; }
    FIG_ITEM* CurItem() const { return cur_; }
    int16_t CurItemScale() const { return curScale_; }
    // The working figure's stub list while the question page keeps it aside.
    FIG_STUB_LIST*& SavedStubs() { return savedStubs_; }
    void FreeSavedStubs();

    // The page object of a kind (null when the kind is not built).
    CFigPage* Page(int slot) const;
    bool IsActive(const CFigPage* p) const { return GetActivePage() == p; }
    // Whether OK or Finish committed the edit set.
    bool Committed() const { return committed_; }
    // The page index the next edit opens on (it outlives the sheet).
    static int RememberedPage();
    static void ForgetPage();

    // (Statistic choice controls add their members below this line.)

protected:
    bool OnInitSheet() override;
    void OnSheetDestroy();

private:
    void AddSlot(int slot);
    void ConvertGroupXtab();
    void EndAll();

    std::unique_ptr<CFigPage> pages_[FIGPG_COUNT];
    int mode_ = 0;
    uint16_t flags_ = 0;
    int help_ = 0;
    DOCUMENT* doc_ = nullptr;
    QST_EDIT_SET* set_ = nullptr;
    int swapped_ = 0;
    FIGURE* figCache_[kFigEditTypes] = {};
    TILE_REF* tileCache_[kFigEditTypes] = {};
    int16_t curNum_ = 0;
    FIG_ITEM* cur_ = nullptr;
    int16_t curScale_ = 0;
    FIG_STUB_LIST* savedStubs_ = nullptr;
    bool committed_ = false;
};

// The figure sheet of a command: mode 1 insert (type 0 none, or 1 to 9
// preset), 2 edit the first selected figure tile; wizard for inserts.
void Fig_RunSheet(pui::Wnd* parent, int mode, int type, int wizard);
