// The question group sheet: inserts a group (a wizard), edits one or copies
// one into a new number (a tabbed sheet), over the group edit state that
// QGroup_RunSheet begins (the working group, the offered questions and
// groups, the item editor and the bin editor). Nothing reaches the project
// until OK or Finish, which pushes one undo step through QGroup_SheetAccept.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/rptdlg_util.h"

#include <cstdint>
#include <string>

class CGS;

// Numbers of the pages' dialogs.
enum : int {
    CGSDLG_ITEMS = 1270,
    CGSDLG_WGTS = 1271,
    CGSDLG_CALC = 1273,
    CGSDLG_EDITS = 1274,
    CGSDLG_POINTS = 1275,
    CGSDLG_OUTPUTS = 1276,
};

// What every page shares: the sheet, the working group and the protocol of
// the sheet's notices (OK and Finish reach every page; the sheet acts once,
// for the active page).
class CGS_Page : public pui::PropertyPage {
public:
    CGS_Page(int templateId, int helpTopic);
    void Attach(CGS* sheet, QGROUP* work);
    int HelpTopicOf() const { return help_; }

protected:
    // Reads the page back into the working group; false keeps the page.
    virtual bool Store() { return true; }
    // Back and Next of the page in the wizard (Finish is the sheet's).
    virtual bool WizBack() const { return true; }
    virtual bool WizNext() const { return true; }

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void OnOK() override;
    bool OnWizardFinish() override;
    void OnReset() override;
    void OnHelp() override;
    void OnDestroy() override;

    // The page's rich label box (Edit Items, Output Bins): at most 200
    // characters, on the text palette until the page goes.
    void AttachLabelBox(int id);
    // The text the grid's editor left in a label cell, into the box.
    void LoadLabelFromCell(const CDlgGridCntl& grid, int row, int col);

    CGS* sh_ = nullptr;
    QGROUP* g_ = nullptr;
    int help_;
    int labelBox_ = 0;
};

// Select Items: the name, and every question and group with a tick for
// those in the group, in three row orders, with the item-order moves.
class CGS_Items : public CGS_Page {
public:
    CGS_Items();
    // Grid columns; the last two are hidden.
    enum : int { kColLabel = 1, kColScale, kColIn, kColItem, kColOffer, kColPos };
    int Order() const { return order_; }
    void FillGrid(int order);

protected:
    bool Store() override;
    bool WizBack() const override { return false; }
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnOK() override;
    bool OnWizardFinish() override;

private:
    void ShowMembership(int select);
    void UpdateButtons();
    int CurrentPos() const; // column 6 of the current row, -1 for none
    void BoxClicked(int row);
    void Move(int id);
    void Reorder(bool byScale);
    CDlgGridCntl grid_;
    int order_ = 0;
    int row_ = 0, col_ = 0;
    bool filling_ = false;
};

// Edit Items: each item's label (in a rich label box on the text palette),
// legend and rescale, the item order, the group kind and whether the item
// legends are automatic.
class CGS_Edits : public CGS_Page {
public:
    CGS_Edits();
    enum : int { kColLabel = 1, kColLegend, kColRescale };
    int Selected() const { return sel_; }
    // Every item's custom-label bit set exactly when its label is its own.
    void MarkCustomLabels();

protected:
    bool Store() override;
    bool WizNext() const override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnWizardFinish() override;

private:
    void ShowItems(int select);
    void ShowItemEdits();
    void StoreLabel();
    void StoreLegend(int row);
    void Select(int row);
    void FillLegends();
    std::string RescaleText(int n) const;
    void LabelChanged();
    void Move(int id);
    void KindChosen(int kind);
    void RescaleChosen();
    void RunRescale(int mode);
    QGRP_EDIT_ENTRY* Entry(int row);
    CDlgGridCntl grid_;
    int sel_ = 0;
    bool busy_ = false;
};

// Weighting: per item the score range its answers map into and its
// weight; for the group how items without values count, how many items
// need values and the range the weighted sum is stretched into.
class CGS_Wgts : public CGS_Page {
public:
    CGS_Wgts();
    enum : int { kColItem = 1, kColRaw, kColLow, kColHigh, kColWeight };

protected:
    bool Store() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void ShowTotals();
    void CellEdited(int row, int col);
    void Missing(int rule);
    CDlgGridCntl grid_;
    bool busy_ = false;
};

// Points: the points of every answer of every item (and of no answer), the
// copy to the items on the same scale, and the minimum of answered items.
class CGS_Points : public CGS_Page {
public:
    CGS_Points();
    enum : int { kColNumber = 1, kColAnswer, kColPoints };
    int Selected() const { return sel_; }
    // The list line of item n (1-based).
    std::string FmtItemLine(int n) const;

protected:
    bool Store() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void ShowItemPoints(int line);
    void StorePoint(int row, bool refresh);
    void StoreAllPoints();
    void RefreshLine(int n);
    void ApplyToSameScales();
    int ScaleOf(int n) const;
    QGRP_EDIT_ENTRY* Entry(int n) const;
    CDlgGridCntl grid_;
    int sel_ = 0;
    int row_ = 0;
    bool busy_ = false;
};

// Output Bins: the ranges a scored group's number is sorted into, with their
// labels, legends and statistical values.
class CGS_Outputs : public CGS_Page {
public:
    CGS_Outputs();
    enum : int { kColRange = 1, kColLabel, kColLegend, kColValue };
    bool Usable() const { return usable_; }

protected:
    bool Store() override;
    bool WizNext() const override { return false; }
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void ShowControls();
    void ShowBins(int select);
    void ShowLegends();
    void ShowValues();
    void StoreRow();
    void Select(int row);
    void LabelChanged();
    void AddBin();
    void DeleteBin();
    void ValueMode(int mode);
    QGRP_BIN_EDIT* Bins() const;
    CDlgGridCntl grid_;
    bool usable_ = false;
    int sel_ = 0;
    bool busy_ = false;
};

// Computation: the layout of the sheet a spreadsheet group is computed on.
class CGS_Calc : public CGS_Page {
public:
    CGS_Calc();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    CSpreadsheet sheet_;
};

// What the label boxes of Edit Items and Output Bins share: the text typed
// as its grid cell shows it (true when it held a line break, Enter), the
// stored form of a label, and a cell shaded read-only or white and open.
bool CGS_TypedLabel(pui::RichCtl& box, std::string* shown);
std::string CGS_CleanLabel(std::string text);
void CGS_ShadeCell(pui::GridCtl* grid, int row, int col, bool shaded);

// The drop-down of how many items must be answered (or have values) for a
// form to score: "Any one", "%d or more", "All %d", chosen from bits 11-18.
void CGS_FillMinAnswered(pui::Control& list, const QGROUP* g, int items);
void CGS_StoreMinAnswered(pui::Control& list, QGROUP* g);

// The item-order moves of the item editor (n 0-based); each keeps every
// offered entry's position equal to its item's place. Outside their ranges
// they do nothing.
void CGS_MoveItemUp(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n);
void CGS_MoveItemDown(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n);
void CGS_MoveItemFirst(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n);
void CGS_MoveItemLast(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n);

class CGS : public pui::PropertySheet {
public:
    CGS(const std::string& caption, pui::Wnd* parent);
    ~CGS() override;

    // Takes the begun edit state; 1.
    int Setup(QGROUP_SHEET_CTX* ctx);
    void SetKindPages();
    int IsKindPageVisited() const;
    int Validate(CGS_Page* page);
    void Commit(CGS_Page* page);
    void Cancel(CGS_Page* page);

    enum : uint16_t {
        kWizard = 1u << 1,
        kSeenEdits = 1u << 2,
        kSeenPoints = 1u << 3,
        kSeenWeights = 1u << 4,
        kReadOnly = 1u << 6,
    };
    uint16_t& State() { return state_; }
    bool Wizard() const { return state_ & kWizard; }
    bool ReadOnly() const { return state_ & kReadOnly; }
    int Mode() const { return ctx_ ? ctx_->mode : 0; }
    int& HelpTopicNow() { return help_; }
    QGROUP* Work() const { return work_; }
    QGROUP_SHEET_CTX* Ctx() const { return ctx_; }
    QGRP_ITEM_EDIT* Items() { return ctx_ ? &ctx_->items : nullptr; }
    QGRP_OFFER_LIST* Offer() { return ctx_ ? &ctx_->offer : nullptr; }
    int Saved() const { return saved_; }
    bool IsActive(const CGS_Page* p) const { return GetActivePage() == p; }
    // The page index an edit reopens on (tests reset it).
    static void ForgetLast();

    CGS_Items items;
    CGS_Edits edits;
    CGS_Wgts wgts;
    CGS_Calc calc;
    CGS_Points points;
    CGS_Outputs outputs;

protected:
    bool OnInitSheet() override;

private:
    void Detach();
    void AttachPages(QGROUP* work);
    QGROUP_SHEET_CTX* ctx_ = nullptr;
    QGROUP* work_ = nullptr;
    uint16_t state_ = 0;
    int help_ = 0;
    int saved_ = 0;
};

// The sheet behind QGroup_RunSheet: IDOK when a group was saved.
int CGS_Run(QGROUP_SHEET_CTX* ctx);
void CGS_Install();
