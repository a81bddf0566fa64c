// The first pages of the three kinds of report: the custom report's General
// page (1041), the Executive Summary page (1355) and the Data Table page
// (1356). The Executive Summary and Data Table settings are the project's,
// kept in the document list: each page edits a copy of its record and a bit
// set of hidden questions, which the sheet's commit writes back.
#include "editing/docdlg_pages.h"

#include "answers/ans_access.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "editing/xlate_dlg.h"
#include "report_dialogs/fillset_dlg.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "questionnaire/qst_store.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_refs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using scaleutil::Trim;

namespace {

// Runs the opening pages of three kinds of report, two of which share a grid of questions with a
// "Show" column. The custom report page edits the working document directly. The other two take
// the project's record into a member when constructed, gather their controls into it in CheckPage,
// and hand it back in WriteBack. Hidden questions travel from question flags to grid cells, from
// there to a bit set in CheckPage, and back to the flags in WriteBack. Since activation clears or
// reloads that bit set, CheckPage has to run before WriteBack.
enum : int {
    kName = 2177,
    kPaperRadio = 2140,
    kSlides = 2144,
    kFillCombo = 4361,
    kFillIns = 4363,
    kFillMod = 4364,
    kFillCpy = 4362,
    kPrintSetup = 2157,
    kLangLabel = 2775,
    kLangCombo = 2167,
    kLangEdit = 2776,
    kCounts = 3562,
    kPercents = 3563,
    kStats = 3564,
    // Executive Summary and Data Table
    kStyleCombo = 3309,
    kStyleIns = 3310,
    kStyleMod = 3312,
    kGrid = 3808,
    kShowAll = 4730,
    kShowNone = 4731,
    kQstNum = 3794,
    kTableBar = 3817,
    kAllText = 3801,
    kPercent = 3795,
    kCount = 3796,
    kNoAnswers = 2160,
    kReplies = 3791,
    kMean = 3797,
    kStdDev = 3799,
    kMaxBoxes = 3798,
    kGroups = 3818,
    kEach = 3819,
    kBoth = 3820,
    kMaster = 4518,
    kAll = 3815,
    kFrom = 3816,
    kFirst = 3788,
    kLast = 3789,
    kOf = 3790,
    kNumbers = 3804,
    kLegends = 3805,
    kLabels = 3806,
    kOtherText = 3807,
};

constexpr uint32_t kSlidesBit = 1u << 3;
// Each report has its own bit in the question flags, so a question can be hidden in one and shown
// in the other.
constexpr uint32_t kQstHideExSumm = 1u << 4, kQstHideDataTable = 1u << 5;
// Bounds the hidden bit set, which takes 2000 / 8 = 250 bytes. QstCount clamps to it, so loops
// over the questions stay inside the set.
constexpr int kMaxQsts = 2000;
// Serves twice: as the length of the range proposed for a larger database, and as the number of
// forms above which a changed selection must be confirmed.
constexpr int kLargeRange = 200;

// The Executive Summary's contents bits by check box.
constexpr std::pair<int, uint32_t> kContents[6] = {{kReplies, 1u << 0},  {kNoAnswers, 1u << 3},
                                                   {kMean, 1u << 5},     {kStdDev, 1u << 7},
                                                   {kPercent, 1u << 18}, {kCount, 1u << 19}};
// The form properties of the Data Table after the questions.
constexpr const char* kFormProps[4] = {"Form Created By", "Form Creation Date",
                                       "Form Questionnaire", "Form Unique ID"};

QST_STORE* Store() {
    return Qst_ProjectStore();
}
int QstCount() {
    return std::min(Qst_Count(Store()), kMaxQsts);
}

// Describes one decimals box: its control, its largest value, the document's getter and setter,
// and the refusal text. A negative value from the getter means automatic; the setter's last
// argument is 0 for automatic and 1 for a typed number.
struct DIGITS {
    int id;
    int max;
    int (*get)(const DOCUMENT*);
    int (*set)(DOCUMENT*, int, int);
    const char* text;
};
constexpr DIGITS kDigits[3] = {
    {kCounts, 3, Doc_RptCountDecimals, Doc_SetRptCountDecimals,
     "Digits for Counts must be between 0 and 3, or blank for automatic"},
    {kPercents, 7, Doc_RptPercentDecimals, Doc_SetRptPercentDecimals,
     "Digits for Percents must be between 0 and 7, or blank for automatic"},
    {kStats, 7, Doc_RptStatDecimals, Doc_SetRptStatDecimals,
     "Digits for Statistics must be between 0 and 7, or blank for automatic"},
};

} // namespace

// ==== Shared ====

void DocPage_AddRptPages(CDocDlg_Page* page) {
    CDocDlg* sh = page ? page->DocSheet() : nullptr;
    // The pages call this at every activation. The count test lets the list be built while the
    // sheet still has its first page alone, and keeps later visits from building it again.
    if (sh && sh->GetPageCount() == 1) sh->BuildPageList();
}

// Adds the rows once, to an empty combo, and then selects by item data, because rows and codes
// differ in order: row 2 holds code 3. A code without a row, such as 6, leaves nothing selected.
void Dlg_FillQstNumCombo(pui::Control* combo, int code) {
    static const std::pair<const char*, int> kStyles[6] = {{"None", 0},
                                                           {"Questionnaire Autonumbers", 1},
                                                           {"Questionnaire Tile as T#:", 3},
                                                           {"Questionnaire Tile as (#)", 5},
                                                           {"Database Q as Q#:", 2},
                                                           {"Database Q as (#)", 4}};
    if (!combo || combo->IsNull()) return;
    if (combo->GetCount() == 0)
        for (const auto& [text, value] : kStyles)
            combo->AddString(text, value);
    int sel = -1;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemData(i) == code) sel = i;
    combo->SetCurSel(sel);
}

// Counterpart of Dlg_FillQstNumCombo. With no selection, or no combo, it answers 1, the
// questionnaire autonumbers.
int Dlg_GetQstNumStyle(pui::Control* combo) {
    const int sel = combo && !combo->IsNull() ? combo->GetCurSel() : -1;
    return sel < 0 ? 1 : int(combo->GetItemData(sel));
}

// ==== Report General ====

CDocDlg_RptGen::CDocDlg_RptGen(CDocDlg* sheet) : CDocDlg_Page(1041, sheet) {
    for (auto [id, slides] : {std::pair{kPaperRadio, false}, std::pair{kSlides, true}}) {
        // A plain copy is made because a lambda could not capture a structured binding before
        // C++20. The other loops over pairs in these constructors do the same.
        const bool on = slides;
        On(pui::Notify::Clicked, id, [this, on] {
            DOCUMENT* w = Work();
            if (filling_ || !w || !w->rpt) return;
            w->rpt->flags = on ? w->rpt->flags | kSlidesBit : w->rpt->flags & ~kSlidesBit;
        });
    }
    On(pui::Notify::SelChange, kFillCombo, [this] {
        DOCUMENT* w = Work();
        const int sel = Item(kFillCombo).GetCurSel();
        // Fill sets are numbered from 1 and combo rows from 0, so the first row stores set 1.
        if (!filling_ && w && w->rpt && sel >= 0) w->rpt->fillSet = int16_t(sel + 1);
    });
    for (auto [id, mode] : {std::pair{kFillIns, 1}, {kFillMod, 2}, {kFillCpy, 5}}) {
        const int m = mode;
        On(pui::Notify::Clicked, id, [this, m] {
            DOCUMENT* w = Work();
            if (!w || !w->rpt) return;
            // Mode 1 inserts and starts from set 0; modes 2 and 5, modify and copy, start from the
            // report's current set.
            const int n = Fill_RunEditor(this, m, m == 1 ? 0 : w->rpt->fillSet);
            // Modifying keeps the report on the same set, and a result of 0 or less brings no new
            // one. Otherwise the report moves to the returned set and the combo is refilled to
            // list it.
            if (m == 2 || n <= 0) return;
            w->rpt->fillSet = int16_t(n);
            // The combo filler takes a pointer. Giving it a local copy keeps anything it writes
            // there out of the report's record.
            int16_t set = w->rpt->fillSet;
            filling_ = true;
            Dlg_FillFillSetCombo(this, kFillCombo, &set, 0);
            filling_ = false;
        });
    }
    On(pui::Notify::Clicked, kPrintSetup, [this] { DocPage_OnPrintSetup(this); });
    On(pui::Notify::Clicked, kLangEdit, [this] { EditTranslations(); });
}

bool CDocDlg_RptGen::OnInitDialog() {
    Item(kFillIns).SetImage(GDIx_iconInsH());
    Item(kFillMod).SetImage(GDIx_iconModH());
    Item(kFillCpy).SetImage(GDIx_iconCamera());
    // The translations dialog is reached only from this row.
    for (int id : {kLangLabel, kLangCombo, kLangEdit})
        ShowItem(id, true);
    return true;
}

bool CDocDlg_RptGen::OnSetActive() {
    DOCUMENT* w = Work();
    if (!w || !w->rpt) return true;
    sh_->SetHelp(213);
    filling_ = true;
    CheckOnly({kPaperRadio, kSlides}, (w->rpt->flags & kSlidesBit) ? kSlides : kPaperRadio);
    Item(kName).SetLimit(200);
    SetItemText(kName, w->name ? w->name : "");
    AddPages();
    ShowMargins();
    sh_->FillLangCombo(this);
    int16_t set = w->rpt->fillSet;
    Dlg_FillFillSetCombo(this, kFillCombo, &set, 0);
    for (const DIGITS& d : kDigits) {
        const int v = d.get(w);
        // CheckPage turns "auto" back into -1, so an untouched box makes the round trip unchanged.
        SetItemText(d.id, v < 0 ? std::string("auto") : std::to_string(v));
    }
    filling_ = false;
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizNext);
    return true;
}

void CDocDlg_RptGen::EditTranslations() {
    Xlate_RunDlg(this);
    // The dialog may have changed the languages, so the combo is filled again.
    sh_->FillLangCombo(this);
}

// Stores the name first and then the digits one box at a time. A refusal leaves what came before
// it in the working copy, and the focus goes to the box at fault.
bool CDocDlg_RptGen::CheckPage() {
    DOCUMENT* w = Work();
    if (!w) return true;
    // A report's name is kept as typed, blanks and all.
    std::string name = GetItemText(kName);
    if (name.size() > 199) name.resize(199);
    // The old name is freed here, and an empty name becomes null, which OnSetActive shows as an
    // empty box.
    w->name = DocDlg_ReplaceText(w->name, name.c_str());
    if (!CheckMargins("Margins")) return false;
    for (const DIGITS& d : kDigits) {
        const std::string text = Trim(GetItemText(d.id));
        // Blank and "auto" in any letter case both mean automatic, stored as -1.
        if (text.empty() || App_GetUtil()->StrCmpi(text.c_str(), "auto") == 0) {
            d.set(w, -1, 0);
            continue;
        }
        // A text that is not a number is refused as one out of range.
        long v = -1;
        // Zero is a valid answer, distinct from automatic. For counts, with a maximum of 3, "0"
        // and "3" pass and "4" is refused.
        if (!DocDlg_WholeNumber(text, &v) || v < 0 || v > d.max) {
            Warn(d.text, "Margins");
            GotoItem(d.id);
            return false;
        }
        d.set(w, int(v), 1);
    }
    return true;
}

bool CDocDlg_RptGen::Leave() {
    if (!CheckPage()) return false;
    // The language is stored after the checks have passed, so a refused page leaves it alone.
    sh_->StoreLangCombo(this);
    return true;
}

// ==== The question grid of the Executive Summary and Data Table ====

CDocDlg_RptQsts::CDocDlg_RptQsts(int templateId, CDocDlg* sheet, uint32_t hideFlag)
    : CDocDlg_Page(templateId, sheet), hideFlag_(hideFlag) {
    // One bit per question, with 0 meaning shown, so the set starts with nothing hidden.
    hidden_.assign(size_t(kMaxQsts / 8), 0);
    On(pui::Notify::Clicked, kShowAll, [this] { SetAllShow("1"); });
    On(pui::Notify::Clicked, kShowNone, [this] { SetAllShow("0"); });
    On(pui::Notify::Clicked, kPrintSetup, [this] { DocPage_OnPrintSetup(this); });
    // StyleField() is pure virtual here and the derived part does not exist yet in this
    // constructor. Calling it inside the handler puts it off until a click, when the page is
    // complete.
    On(pui::Notify::SelChange, kStyleCombo, [this] { StyleChosen(StyleField()); });
    On(pui::Notify::Clicked, kStyleIns, [this] { StyleButton(1, StyleField()); });
    On(pui::Notify::Clicked, kStyleMod, [this] { StyleButton(2, StyleField()); });
}

// Questions count from 1 and bits from 0: question 10 is bit 9, found in byte 1 at position 1. A
// number outside 1 to 2000 reads as not hidden.
bool CDocDlg_RptQsts::Hidden(int q) const {
    return q >= 1 && q <= kMaxQsts && (hidden_[size_t(q - 1) / 8] >> ((q - 1) % 8)) & 1;
}

// Uses the same numbering as Hidden and ignores numbers outside the set, so callers need no range
// check of their own.
void CDocDlg_RptQsts::SetHidden(int q, bool on) {
    if (q < 1 || q > kMaxQsts) return;
    uint8_t& b = hidden_[size_t(q - 1) / 8];
    b = uint8_t(on ? b | (1u << ((q - 1) % 8)) : b & ~(1u << ((q - 1) % 8)));
}

void CDocDlg_RptQsts::AttachGrid(const char* firstHeader) {
    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    grid_.Grid()->SetColCount(2);
    grid_.SetColumn(1, firstHeader, 0, GRID_KIND_STATIC);
    grid_.SetColumn(2, "Show", 1, GRID_KIND_CHECK);
    SetWidths();
}

void CDocDlg_RptQsts::SetWidths() {
    static const uint16_t kPct[2] = {84, 16};
    grid_.SetColWidthsPct(kPct, 2);
}

// Rebuilds the rows from the project's questions and takes each "Show" cell and hidden bit from
// the question's flag. Cells the user had changed are replaced. The caller fills the extra rows,
// which follow the last question.
void CDocDlg_RptQsts::FillGrid(int extraRows) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    const int n = QstCount();
    // The lock has to be lifted for the writes and put back at the end with the value returned
    // here; after this point there is no early return.
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    g->SetRowCount(n + extraRows);
    for (int q = 1; q <= n; ++q) {
        const QST_RCD* r = Qst_Get(Store(), q);
        char b[120];
        std::snprintf(b, sizeof b, "Q%d: ", q);
        // Errors raised while a label is built are dropped back to this depth, so a faulty label
        // does not leave messages behind for the user.
        const int depth = App_GetUtil()->ErrStat_HowMany();
        // The longest prefix, "Q2000: ", has 7 characters, so the limit passed is at most 57, well
        // inside the 120 bytes of b.
        if (r) Qst_CatRptLabelAnsi(r, b, int(std::strlen(b)) + 50);
        scaleutil::DropErrors(depth);
        // A question whose record cannot be had still gets its row and counts as shown.
        const bool hide = r && (r->flags & hideFlag_);
        g->SetValue(q, 1, b);
        g->SetValue(q, 2, hide ? "0" : "1");
        SetHidden(q, hide);
    }
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
}

void CDocDlg_RptQsts::SetShow(int row, bool show) {
    if (pui::GridCtl* g = grid_.Grid()) g->SetValue(row, 2, show ? "1" : "0");
}

void CDocDlg_RptQsts::SetAllShow(const char* value) {
    // The helper's flag has the opposite sense to the cell text: "0", not shown, passes 1.
    Dlg_SetGridShowColumn(grid_, std::strcmp(value, "0") == 0 ? 1 : 0);
}

// Moves the user's choices from the cells into the bit set. The smaller of the question and row
// counts bounds the loop, so a missing or shorter grid is not read past its end, and the form
// property rows after the questions are left out.
void CDocDlg_RptQsts::ReadHidden() {
    const int n = std::min(QstCount(), grid_.Grid() ? grid_.Grid()->GetRowCount() : 0);
    for (int q = 1; q <= n; ++q)
        SetHidden(q, grid_.GetCellText(q, 2) == "0");
}

// Changes hideFlag_ alone, so the other report's choice in the same flags survives. With hideFlag_
// 0x20, flags of 0x10 become 0x30 for a hidden question. Records whose flags already match are not
// written and do not count as a change.
bool CDocDlg_RptQsts::WriteHiddenFlags() {
    bool changed = false;
    QST_STORE* s = Store();
    for (int q = 1; q <= QstCount(); ++q) {
        QST_RCD* r = Qst_Get(s, q);
        if (!r) continue;
        const uint32_t f = Hidden(q) ? r->flags | hideFlag_ : r->flags & ~hideFlag_;
        if (f != r->flags) {
            r->flags = f;
            changed = true;
        }
    }
    return changed;
}

// The page's record goes to the project's when they differ; either that or
// a change of the hidden questions alone marks the report for refresh.
template <class OPT>
void CDocDlg_RptQsts::WriteBackRecord(const OPT& own, OPT& project,
                                      int (*same)(const OPT*, const OPT*),
                                      int (*refresh)(DOCUMENT*, int)) {
    // A page that was never shown has an empty bit set; writing it back would make every hidden
    // question visible again.
    if (!shown_) return;
    // Done in a statement of its own, so the flags are written whether or not the records differ,
    // and one refresh covers both changes.
    const bool changed = WriteHiddenFlags();
    const int depth = App_GetUtil()->ErrStat_HowMany();
    const bool differs = !same(&own, &project);
    if (differs) project = own;
    if (differs || changed) refresh(Work(), 1);
    scaleutil::DropErrors(depth);
}

void CDocDlg_RptQsts::InitStyle(int16_t* style) {
    Dlg_FillTextStyleCombo(&Item(kStyleCombo), style);
    Item(kStyleIns).SetImage(GDIx_iconInsH());
    Item(kStyleMod).SetImage(GDIx_iconModH());
}

void CDocDlg_RptQsts::StyleChosen(int16_t* style) {
    // Without the test, filling the combo could store a passing selection as the user's choice.
    if (!filling_) *style = int16_t(Dlg_GetComboSelData(&Item(kStyleCombo)));
}

void CDocDlg_RptQsts::StyleButton(int mode, int16_t* style) {
    // Mode 1 makes a new style and starts from 0; mode 2 edits the current one. A result of 0
    // leaves both the record and the combo as they are.
    const int s = Style_RunEditDlg(this, mode, mode == 1 ? 0 : *style, sh_->DocNumber());
    if (!s) return;
    *style = int16_t(s);
    int16_t chosen = *style;
    filling_ = true;
    Dlg_FillTextStyleCombo(&Item(kStyleCombo), &chosen);
    filling_ = false;
}

// ==== Executive Summary ====

CDocDlg_ExSumm::CDocDlg_ExSumm(CDocDlg* sheet) : CDocDlg_RptQsts(1355, sheet, kQstHideExSumm) {
    // The project's record is copied, so edits stay in the page until WriteBack. Without a
    // document list the members keep their zeros.
    if (DOC_LIST* l = App_DocList()) ex_ = l->exSumm;
    On(pui::Notify::Clicked, kTableBar, [this] {
        if (filling_) return;
        // Bits 0 and 1 choose the form of the summary: zero for tables and bars, anything else for
        // text.
        ex_.bits &= ~3u;
        ShowGridRadios();
    });
    On(pui::Notify::Clicked, kAllText, [this] {
        if (filling_) return;
        ex_.bits = (ex_.bits & ~3u) | 1u;
        ShowGridRadios();
    });
    // Bits 2 and 3 are two switches: 4 for each, 8 for groups, and 12, their sum, for both.
    for (auto [id, bits] : {std::pair{kGroups, 8u}, std::pair{kEach, 4u}, std::pair{kBoth, 12u}}) {
        const uint32_t b = bits;
        On(pui::Notify::Clicked, id, [this, b] {
            if (filling_) return;
            ex_.bits = (ex_.bits & ~12u) | b;
            ShowGridRadios();
        });
    }
    On(pui::Notify::Clicked, kMaster, [this] { MasterOnly(); });
}

bool CDocDlg_ExSumm::OnInitDialog() {
    // Allows WriteBackRecord to act, as the controls and the grid exist from here on.
    shown_ = true;
    filling_ = true;
    InitStyle(&ex_.value12);
    AttachGrid("Questions");
    // Limiting the list to the master questionnaire means something just when the project has more
    // than one.
    ShowItem(kMaster, Proj_CountQstnrs(App_DocList()) > 1);
    ShowMargins();
    CheckOnly({kTableBar, kAllText}, (ex_.bits & 3) ? kAllText : kTableBar);
    // A record with neither bit set falls back to groups. This alters the page's copy, so
    // WriteBack will find a difference even if the user changes nothing.
    if (!(ex_.bits & 12)) ex_.bits |= 8;
    for (const auto& [id, bit] : kContents)
        CheckItem(id, (ex_.figure & bit) ? 1 : 0);
    pui::Control& max = Item(kMaxBoxes);
    max.ResetContent();
    max.AddString("Unlimited", 0xFFFF);
    for (int i = 2; i <= 249; ++i)
        max.AddString(std::to_string(i), i);
    // Unlimited is the item value 0xFFFF, which an int16_t holds as -1. Without the cast to
    // uint16_t it would compare as -1 and never match the row.
    const int want = uint16_t(ex_.value14);
    // A stored limit that has no row shows as row 0, Unlimited.
    int sel = 0;
    for (int i = 0; i < max.GetCount(); ++i)
        if (max.GetItemData(i) == want) sel = i;
    max.SetCurSel(sel);
    Dlg_FillQstNumCombo(&Item(kQstNum), int((ex_.bits >> 5) & 7));
    filling_ = false;
    ShowGridRadios();
    return true;
}

// Brings the three table radio buttons in line with ex_.bits. For a text summary they are disabled
// and unchecked, but bits 2 and 3 stay as they are, so the former choice returns with the tables.
// The old filling_ is restored rather than cleared, so a caller that is itself filling is not
// disturbed.
void CDocDlg_ExSumm::ShowGridRadios() {
    const bool text = (ex_.bits & 3) != 0;
    const bool was = filling_;
    filling_ = true;
    for (int id : {kGroups, kEach, kBoth})
        EnableItem(id, !text);
    const uint32_t g = ex_.bits & 12;
    CheckOnly({kGroups, kEach, kBoth}, text      ? 0
                                       : g == 8  ? kGroups
                                       : g == 4  ? kEach
                                       : g == 12 ? kBoth
                                                 : 0);
    filling_ = was;
}

bool CDocDlg_ExSumm::OnSetActive() {
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizNext);
    sh_->SetHelp(471);
    DocPage_AddRptPages(this);
    // The cells hold the choices while the page is open; CheckPage fills the bit set from them
    // again.
    ClearHidden();
    // Filled once: the user's cells stay for the rest of the sheet's run.
    if (grid_.Grid() && grid_.Grid()->GetRowCount() == 0 && QstCount() > 0) FillGrid(0);
    SetWidths();
    return true;
}

// Unticks the questions that have no tile in the current questionnaire. It does not tick any, so
// questions hidden by hand stay hidden. With no such document, or one without a body, the whole
// list is unticked.
void CDocDlg_ExSumm::MasterOnly() {
    DOC_LIST* l = App_DocList();
    const DOCUMENT* master = Proj_GetDoc(l, Proj_CurQstnrIndex(l));
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    const int saved = grid_.UnlockReadOnly();
    const int n = std::min(QstCount(), g->GetRowCount());
    for (int q = 1; q <= n; ++q)
        if (!master || !master->body || Tile_FindQst(master->body, q) == 0) SetShow(q, false);
    grid_.RestoreReadOnly(saved);
}

// Gathers the controls into the page's copy. The margins come first because they alone can refuse,
// which leaves ex_ unchanged in that case.
bool CDocDlg_ExSumm::CheckPage() {
    if (!CheckMargins("Margins")) return false;
    // Rebuilt from the check boxes: Replies and Count together give 1 + 0x80000 = 0x80001.
    ex_.figure = 0;
    for (const auto& [id, bit] : kContents)
        if (IsItemChecked(id) == 1) ex_.figure |= bit;
    ex_.value14 = int16_t(Dlg_GetComboSelData(&Item(kMaxBoxes)));
    // The numbering style takes bits 5 to 7; style 5 is stored as 5 << 5 = 0xA0.
    ex_.bits = (ex_.bits & ~(7u << 5)) | (uint32_t(Dlg_GetQstNumStyle(&Item(kQstNum)) & 7) << 5);
    ReadHidden();
    return true;
}

void CDocDlg_ExSumm::WriteBack() {
    // ExSumm() guards the project's record, so a sheet opened for another kind of report does not
    // write to it.
    if (DOC_LIST* l = App_DocList(); l && ExSumm())
        WriteBackRecord(ex_, l->exSumm, Proj_SameExSummOptions, Doc_SetExSummRefresh);
}

// ==== Data Table ====

CDocDlg_RawAns::CDocDlg_RawAns(CDocDlg* sheet) : CDocDlg_RptQsts(1356, sheet, kQstHideDataTable) {
    if (DOC_LIST* l = App_DocList()) dt_ = l->dataTable;
    for (auto [id, on] : {std::pair{kAll, false}, std::pair{kFrom, true}}) {
        const bool edits = on;
        // The choice is not stored at the click. It just opens or closes the two number boxes, and
        // CheckPage reads the range later.
        On(pui::Notify::Clicked, id, [this, edits] {
            EnableItem(kFirst, edits);
            EnableItem(kLast, edits);
        });
    }
}

bool CDocDlg_RawAns::OnInitDialog() {
    shown_ = true;
    filling_ = true;
    InitStyle(&dt_.value12);
    ShowRange();
    // Layout of bits: 0 and 1 select numbers, legends or labels, bit 2 the other text, bits 3 to 5
    // the question numbering, and bit 6 says that the page has stored a range before.
    const uint32_t box = dt_.bits & 3;
    CheckOnly({kNumbers, kLegends, kLabels}, box == 2 ? kLabels : box == 1 ? kLegends : kNumbers);
    CheckItem(kOtherText, (dt_.bits & 4) ? 1 : 0);
    ShowMargins();
    AttachGrid("Questions and Form Properties");
    Dlg_FillQstNumCombo(&Item(kQstNum), int((dt_.bits >> 3) & 7));
    filling_ = false;
    return true;
}

// Fits the stored range to the present number of forms and shows it. A pair of zeros stands for
// all forms. With no range stored yet, 500 forms propose 1 to 200, while 150 forms give zeros, so
// All is checked and the disabled boxes read 1 and 150.
void CDocDlg_RawAns::ShowRange() {
    const int count = Ans_GetFormCount();
    int32_t first = int32_t(dt_.value4), last = int32_t(dt_.value8);
    char of[60] = "No data yet";
    bool from = false;
    if (count <= 0) {
        first = last = 0;
    } else {
        // Until a range is chosen here, a large database shows its first
        // forms only.
        if (!(dt_.bits & 0x40)) {
            first = count > kLargeRange ? 1 : 0;
            last = count > kLargeRange ? kLargeRange : 0;
        }
        // A range may outlast forms that are gone: 300 to 400 with 250 forms left becomes 250 to
        // 250. An end below the start is raised to the start, giving a single form.
        if (first && last) {
            from = true;
            first = std::min(first, int32_t(count));
            if (first <= 0) first = 1;
            last = last >= first ? std::min(last, int32_t(count)) : first;
        }
        std::snprintf(of, sizeof of, "of %ld forms", long(count));
    }
    // The fitted range goes back into the copy, so that CheckPage compares the user's entry with
    // what was shown and does not ask about a range nobody changed.
    dt_.value4 = uint32_t(first);
    dt_.value8 = uint32_t(last);
    CheckOnly({kAll, kFrom}, from ? kFrom : kAll);
    SetItemText(kFirst, std::to_string(from ? first : 1));
    SetItemText(kLast, std::to_string(from ? last : std::max(count, 0)));
    EnableItem(kFirst, from);
    EnableItem(kLast, from);
    EnableItem(kAll, count > 0);
    EnableItem(kFrom, count > 0);
    if (count <= 0) {
        SetItemText(kFirst, "");
        SetItemText(kLast, "");
    }
    SetItemText(kOf, of);
}

bool CDocDlg_RawAns::OnSetActive() {
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizNext);
    sh_->SetHelp(472);
    DocPage_AddRptPages(this);
    ClearHidden();
    // Refilled from the questions on every activation.
    const int n = QstCount();
    // Four extra rows take the form properties, matching the entries of kFormProps.
    FillGrid(4);
    SetWidths();
    if (pui::GridCtl* g = grid_.Grid()) {
        const int saved = grid_.UnlockReadOnly();
        for (int i = 0; i < 4; ++i) {
            // With 12 questions the properties are in rows 13 to 16. A set bit in flagSet means
            // hidden, so it shows as "0".
            g->SetValue(n + 1 + i, 1, kFormProps[i]);
            g->SetValue(n + 1 + i, 2, (dt_.flagSet >> i) & 1 ? "0" : "1");
        }
        grid_.RestoreReadOnly(saved);
    }
    return true;
}

// Works on locals until the range is accepted and, if need be, confirmed. A refusal therefore
// leaves dt_ as it was, and the next attempt again compares with the old range.
bool CDocDlg_RawAns::CheckPage() {
    auto refuse = [this](const char* text, int id) {
        Warn(text, "Data Table");
        if (id) GotoItem(id);
        return false;
    };
    if (!CheckMargins("Data Table")) return false;
    const long count = Ans_GetFormCount();
    const int32_t was[2] = {int32_t(dt_.value4), int32_t(dt_.value8)};
    int32_t first = 0, last = 0;
    bool changed = false;
    long selected = 0;
    // Covers both All and an empty database: the range becomes 0 to 0, and the number of forms
    // selected is the whole count.
    if (count <= 0 || IsItemChecked(kFrom) != 1) {
        changed = was[0] != 0 || was[1] != 0;
        selected = std::max(count, 0L);
    } else {
        char text[200];
        long v = 0;
        if (!DocDlg_WholeNumber(Trim(GetItemText(kFirst)), &v) || v < 1 || v > count) {
            std::snprintf(text, sizeof text,
                          "Start form number must be between 1 and %ld in database", count);
            return refuse(text, kFirst);
        }
        first = int32_t(v);
        // The start is settled first because it is the lower bound for the end.
        if (!DocDlg_WholeNumber(Trim(GetItemText(kLast)), &v) || v < first || v > count) {
            std::snprintf(text, sizeof text,
                          "Ending form number must be between %ld start and %ld in database",
                          long(first), count);
            return refuse(text, kLast);
        }
        last = int32_t(v);
        changed = first != was[0] || last != was[1];
        selected = long(last) - first + 1;
    }
    // Asks just for a changed range of more than 200 forms: 1 to 200 passes silently and 1 to 201
    // asks. Going from 1 to 200 over to All in a database of 500 asks as well. Any answer but Yes
    // keeps the user on the page.
    if (changed && selected > kLargeRange) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "The selection of %ld forms for this report can produce a large number of "
                      "pages.  Is this the form range setting you want?",
                      selected);
        if (pui::MessageBox(this, text, "Data Table", pui::kMbYesNo | pui::kMbIconQuestion) !=
            pui::kIdYes)
            return false;
    }
    dt_.value4 = uint32_t(first);
    dt_.value8 = uint32_t(last);
    const uint32_t box = IsItemChecked(kLabels) == 1 ? 2 : IsItemChecked(kLegends) == 1 ? 1 : 0;
    // Bits 0 to 5 are built anew and the higher ones kept. Labels, other text and numbering style
    // 5 give 2 + 4 + (5 << 3) = 46.
    dt_.bits = (dt_.bits & ~0x3Fu) | box | (IsItemChecked(kOtherText) == 1 ? 4u : 0u) |
               (uint32_t(Dlg_GetQstNumStyle(&Item(kQstNum)) & 7) << 3);
    ReadHidden();
    const int n = QstCount();
    // Clears the four property bits and keeps the upper four, which this page does not handle.
    uint8_t props = uint8_t(dt_.flagSet & ~0x0Fu);
    for (int i = 0; i < 4; ++i)
        if (grid_.GetCellText(n + 1 + i, 2) == "0") props |= uint8_t(1u << i);
    dt_.flagSet = props;
    // From now on ShowRange takes the stored range as chosen. Without this bit, a choice of All in
    // a large database would turn back into 1 to 200.
    dt_.bits |= 0x40;
    return true;
}

void CDocDlg_RawAns::WriteBack() {
    // DataTable() keeps sheets for other reports from writing to this record.
    if (DOC_LIST* l = App_DocList(); l && DataTable())
        WriteBackRecord(dt_, l->dataTable, Proj_SameDataTableOptions, Doc_SetDataTableRefresh);
}
