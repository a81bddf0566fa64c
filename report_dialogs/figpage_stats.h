// The statistics pages of the figure sheet: the statistics a Text or Table
// figure reports for its item or each of its stub items (dialog 1242), the
// one statistic a Bar Graph draws with its range (1254), and both for a
// Table + Bar figure: its table's statistics and its bar's (1253). Each
// page edits a statistics block copied from the working figure when it
// becomes active and writes it back when it is left.
#pragma once

#include "report_dialogs/figsheet.h"

#include <cstdint>

class CFigDlg_StatPage : public CFigPage {
public:
    const FIG_ITEM& Block() const { return block_; }

protected:
    explicit CFigDlg_StatPage(int templateId);
    // The block of item n (0 the figure's own).
    void LoadBlock(int n);
    void SortChosen();

    FIG_ITEM block_{};
    uint32_t avail_ = 0;
    int groupXtab_ = 0;
    int sortCtx_ = 0;
};

class CFigDlg_Stat_Tbl_Txt : public CFigDlg_StatPage {
public:
    enum : int { kTemplateId = 1242, kItemText = 2462, kItemList = 2461, kApplyAll = 2463 };
    CFigDlg_Stat_Tbl_Txt();
    int HelpFor(int type) const override { return type == 1 ? 433 : 436; }
    // The stub item shown, 0 for the figure's own item.
    int ShownItem() const { return item_; }

protected:
    void Load() override;
    bool Store() override;

private:
    void ItemChosen();
    void ApplyToAll();

    int item_ = 0;
};

// The single choice of the bar: on the block's own selection (Bar Graph) or
// on the bar portion of the Table + Bar tile.
class CFigDlg_ChoicePage : public CFigDlg_StatPage {
protected:
    explicit CFigDlg_ChoicePage(int templateId);
    virtual STAT_SEL* Choice() = 0;
    void Chosen(int id, uint32_t bit);
    void BoxChosen(bool top);
};

class CFigDlg_Stat_Bar : public CFigDlg_ChoicePage {
public:
    enum : int { kTemplateId = 1254 };
    CFigDlg_Stat_Bar();
    int HelpFor(int) const override { return 448; }

protected:
    void Load() override;
    bool Store() override;
    STAT_SEL* Choice() override { return &block_.stat; }
};

class CFigDlg_Stat_TblBar : public CFigDlg_ChoicePage {
public:
    enum : int { kTemplateId = 1253 };
    CFigDlg_Stat_TblBar();
    int HelpFor(int) const override { return 442; }
    const STAT_SEL& Bar() const { return bar_; }

protected:
    void Load() override;
    bool Store() override;
    STAT_SEL* Choice() override { return &bar_; }

private:
    // The bar portion's selection lives at offset 88 of the tile's record:
    // the statistic word, then the box counts in the next byte.
    STAT_SEL bar_{};
};
