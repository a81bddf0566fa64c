// The page table of the figure sheet: one entry per page kind, in the order
// of FIG_PAGE_SLOT; null where the page is not built yet.
#include "report_dialogs/figpage_caption.h"
#include "report_dialogs/figpage_cmpgrp.h"
#include "report_dialogs/figpage_crossby.h"
#include "report_dialogs/figpage_general.h"
#include "report_dialogs/figpage_indiv.h"
#include "report_dialogs/figpage_layout.h"
#include "report_dialogs/figpage_line.h"
#include "report_dialogs/figpage_qst.h"
#include "report_dialogs/figpage_stats.h"
#include "report_dialogs/figsheet.h"

namespace {
template <class PAGE> std::unique_ptr<CFigPage> Make() {
    return std::make_unique<PAGE>();
}
} // namespace

const FIG_PAGE_FACTORY kFigPageFactories[FIGPG_COUNT] = {
    Make<CFigDlg_General>,      // FIGPG_GENERAL
    Make<CFigDlg_For_QGS>,      // FIGPG_FOR_QGS
    Make<CFigDlg_For_Indiv>,    // FIGPG_FOR_INDIV
    Make<CFigDlg_For_CmpGrp>,   // FIGPG_FOR_CMPGRP
    Make<CFigDlg_For_LineCG>,   // FIGPG_FOR_LINECG
    Make<CFigDlg_For_LineXtb>,  // FIGPG_FOR_LINEXTB
    Make<CFigDlg_Stat_Tbl_Txt>, // FIGPG_STAT_TBL_TXT
    Make<CFigDlg_Stat_Bar>,     // FIGPG_STAT_BAR
    Make<CFigDlg_Stat_TblBar>,  // FIGPG_STAT_TBLBAR
    Make<CFigDlg_CrossBy>,      // FIGPG_CROSSBY
    Make<CFigDlg_Layout_Txt>, // FIGPG_LAYOUT_TXT
    Make<CFigDlg_Layout_Tbl>, // FIGPG_LAYOUT_TBL
    Make<CFigDlg_Layout_TblBar>, // FIGPG_LAYOUT_TBLBAR
    Make<CFigDlg_Layout_Bar>, // FIGPG_LAYOUT_BAR
    Make<CFigDlg_Layout_Pie>, // FIGPG_LAYOUT_PIE
    Make<CFigDlg_Layout_Stk>, // FIGPG_LAYOUT_STK
    Make<CFigDlg_Layout_Cmp>, // FIGPG_LAYOUT_CMP
    Make<CFigDlg_Layout_Line>, // FIGPG_LAYOUT_LINE
    Make<CFigDlg_Layout_Indiv>, // FIGPG_LAYOUT_INDIV
    Make<CFigDlg_Caption>,      // FIGPG_CAPTION
};
