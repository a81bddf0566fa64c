/*
 * Runs the print setup from the kept settings to a finished list of form numbers. PrintData_Run
 * prepares the dialog, shows it and takes over the list; the control handlers write most choices
 * straight into setup, while the range boxes, grid, sort combo and page numbering are read on OK.
 * CheckAndConfirm then validates, builds the list, keeps the settings and asks for confirmation.
 * The list belongs to the dialog until PrintData_Run detaches it, so a cancelled run frees it in
 * the destructor. Sort keys share one signed number: 0 is the form number, positive values are
 * questions, -1 to -4 are other form properties.
 */
#include "answers_ui/prtdata.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "editing/txsty_dlg.h"
#include "platform/base/codec.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "resources/gdix_icons.h"

namespace {

// The ids from kAll to kBySel are handed to CheckRadio and GetCheckedRadio as one range, which
// also spans the two number boxes, so the three radios must keep the outer and middle places.
enum : int {
    kAll = 4074,
    kRange = 4075,
    kFrom = 4076,
    kTo = 4077,
    kBySel = 4078,
    kSelCombo = 4079,
    kSelIns = 4080,
    kSelMod = 4081,
    kSelCpy = 4082,
    kRenumber = 4083,
    kCumulative = 4084,
    kSortCombo = 4085,
    kStyleCombo = 4086,
    kStyleIns = 4087,
    kStyleMod = 4088,
    kStyleCpy = 4089,
    kGrid = 4555,
    kShowAll = 4556,
    kShowNone = 4557,
};
enum : int { kColQst = 1, kColShow = 2 };

constexpr const char* kNoList = "No forms were found for this selection criteria.";
constexpr const char* kBadSelect = "Form selection rule invalid";
constexpr const char* kDbProblem = "Database access problem";

MORVELL_UTIL* U() {
    return App_GetUtil();
}

// Text without leading digits gives 0, which the range check then refuses; "12abc" gives 12. The
// clamp keeps a huge entry from wrapping when long is wider than 32 bits.
int32_t ReadBox(pui::Dialog* d, int id) {
    const std::string t = d->GetItemText(id).substr(0, 50);
    const long v = std::strtol(t.c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// The limit handed on counts the prefix too: for question 7 and a label of 50, "Q7: " takes 4
// characters and the limit becomes 54. A question without a record yields the bare prefix.
std::string QstLine(int q, int label) {
    char t[300];
    std::snprintf(t, sizeof t, "Q%d: ", q);
    if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q))
        Qst_CatRptLabelAnsi(r, t, int(std::strlen(t)) + label);
    return t;
}

// Indexed by the negated sort key, so entry 0 is the form number. kKeyLines leaves that one out
// and is therefore shifted by one: key -2 is kKeyNames[2] and kKeyLines[1]. Both arrays must be
// changed together.
const char* const kKeyNames[] = {"form number", "form creator", "form creation date",
                                 "questionnaire number", "form ID"};
const char* const kKeyLines[] = {"By Form Creator", "By Form Creation Date",
                                 "By Questionnaire Number", "By Form ID"};

} // namespace

// ---- the block ----

bool PrintData_Kept(PRINT_DATA_SETUP* out) {
    DOC_LIST* l = App_DocList();
    const auto* kept = l ? static_cast<const uint8_t*>(l->printWithData) : nullptr;
    // The size is checked before decoding, since a block shorter than kSize does not hold all the
    // fields; it counts as no settings at all.
    if (!kept || projutil::Size(U(), kept) < PRINT_DATA_SETUP::kSize) return false;
    PrintData_Decode(kept, out);
    return true;
}

int PrintData_AnswerTextStyle() {
    PRINT_DATA_SETUP s;
    return PrintData_Kept(&s) ? s.textStyle : 0;
}

// ---- the dialog ----

CPrintWithData::CPrintWithData(pui::Wnd* parent) : Dialog(1377, parent) {
    const int radios[] = {kAll, kRange, kBySel};
    // The loop index becomes the stored choice: 0 all, 1 range, 2 form select. BuildFormList and
    // UpdateChoice test these numbers, so the order of radios matters.
    for (int i = 0; i < 3; ++i)
        On(pui::Notify::Clicked, radios[i], [this, i] {
            setup.choice = int16_t(i);
            UpdateChoice();
        });
    On(pui::Notify::SelChange, kSelCombo, [this] {
        pui::Control& c = Item(kSelCombo);
        const int sel = c.GetCurSel();
        setup.formSel = sel >= 0 ? int16_t(c.GetItemData(sel)) : 0;
        UpdateChoice();
    });
    On(pui::Notify::Clicked, kSelIns, [this] { RunSelDlg(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kSelMod, [this] {
        if (setup.formSel > 0) RunSelDlg(FORMSEL_DLG_EDIT);
    });
    On(pui::Notify::Clicked, kSelCpy, [this] {
        if (setup.formSel > 0) RunSelDlg(FORMSEL_DLG_COPY);
    });
    On(pui::Notify::SelChange, kStyleCombo, [this] {
        pui::Control& c = Item(kStyleCombo);
        const int sel = c.GetCurSel();
        // With nothing selected the earlier style stays, unlike the form select above, which drops
        // to 0.
        if (sel >= 0) setup.textStyle = int16_t(c.GetItemData(sel));
    });
    On(pui::Notify::Clicked, kStyleIns, [this] { RunStyleDlg(1); });
    On(pui::Notify::Clicked, kStyleMod, [this] { RunStyleDlg(2); });
    On(pui::Notify::Clicked, kStyleCpy, [this] { RunStyleDlg(5); });
    On(pui::Notify::Clicked, kShowAll, [this] { SetAllShown(true); });
    On(pui::Notify::Clicked, kShowNone, [this] { SetAllShown(false); });
}

CPrintWithData::~CPrintWithData() {
    FreeForms();
}

// Also resets the count and page total, so they cannot describe a list that is gone. BuildFormList
// calls it first, which makes repeated OK attempts within one dialog replace the list instead of
// leaking it.
void CPrintWithData::FreeForms() {
    if (forms) forms = projutil::FreeBlk(U(), forms);
    formCount = 0;
    totalPages = 0;
}

// Must run before DoModal, because OnInitDialog fills the controls from setup. The form count is
// tested first, so an empty database gets its message whatever the document is.
int CPrintWithData::Prepare(DOCUMENT* d) {
    const int n = Ans_GetFormCount();
    if (n <= 0) {
        pui::MessageBox(Parent(), "There are no completed form to be printed", "Print with Data",
                        pui::kMbOk);
        return 0;
    }
    if (!d || Doc_Kind(d) != DOC_QSTNR) return 0;
    // A kept range survives only when the range choice was in use; otherwise the boxes propose the
    // whole database, for example 1 to 250 with 250 forms, even if fewer existed when the settings
    // were kept.
    if (!PrintData_Kept(&setup) || setup.choice != 1) {
        setup.first = 1;
        setup.last = n;
    }
    if (setup.textStyle == 0) setup.textStyle = 2;
    return 1;
}

bool CPrintWithData::OnInitDialog() {
    Item(kSelIns).SetImage(GDIx_iconInsH());
    Item(kSelMod).SetImage(GDIx_iconModH());
    Item(kSelCpy).SetImage(GDIx_iconCamera());
    Item(kStyleIns).SetImage(GDIx_iconInsH());
    Item(kStyleMod).SetImage(GDIx_iconModH());
    Item(kStyleCpy).SetImage(GDIx_iconCamera());
    char t[80];
    std::snprintf(t, sizeof t, "All %ld Forms in Database", long(Ans_GetFormCount()));
    SetItemText(kAll, t);
    SetItemInt(kFrom, setup.first);
    SetItemInt(kTo, setup.last);
    // The combo is filled before UpdateChoice because the fill is handed the address of formSel,
    // and UpdateChoice enables the modify and copy buttons by that value.
    Dlg_FillFormSelCombo(&Item(kSelCombo), &setup.formSel, 0);
    UpdateChoice();
    Dlg_FillTextStyleCombo(&Item(kStyleCombo), &setup.textStyle);

    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(2);
    grid_.SetColumn(kColQst, "Questions", 0, -1);
    grid_.SetColumn(kColShow, "Show", 1, GRID_KIND_CHECK);
    static const uint16_t kPct[] = {87, 13};
    grid_.SetColWidthsPct(kPct, 2);
    // The grid needs its columns before the questions are written into it; this call also fills
    // the sort combo, which lists the same questions.
    FillQuestionGrid();
    CheckRadio(kRenumber, kCumulative,
               (setup.flags & PRINT_DATA_CUMULATIVE) ? kCumulative : kRenumber);
    return true;
}

// One pass over the questions fills both the grid and the sort combo, so their texts agree. The
// item data of the combo carries the sort key: 0, then the question number, then -1 to -4 for the
// form properties.
void CPrintWithData::FillQuestionGrid() {
    pui::GridCtl& g = *grid_.Grid();
    const int count = Qst_Count(Qst_ProjectStore());
    const pui::Colour face = pui::GetSysColour(pui::SysColour::ButtonFace);
    const pui::Colour text = pui::GetSysColour(pui::SysColour::ButtonText);
    g.BeginUpdate();
    g.SetRowCount(count);
    pui::Control& sort = Item(kSortCombo);
    sort.ResetContent();
    sort.AddString("By form number", 0);
    for (int q = 1; q <= count; ++q) {
        const std::string line = QstLine(q, 50);
        g.SetValue(q, kColQst, line);
        g.SetValue(q, kColShow, setup.IsHidden(q) ? "0" : "1");
        g.SetCellColours(q, kColShow, text, face);
        sort.AddString(line, q);
    }
    for (int k = 0; k < 4; ++k)
        sort.AddString(kKeyLines[k], -(k + 1));
    g.EndUpdate();
    // The kept key is looked up by item data, not by position. A key that is no longer listed,
    // such as question 12 when 10 remain, leaves pick at 0, the first entry.
    int pick = 0;
    for (int i = 0; i < sort.GetCount(); ++i)
        if (int(sort.GetItemData(i)) == setup.sortKey) pick = i;
    sort.SetCurSel(pick);
}

void CPrintWithData::SetAllShown(bool shown) {
    // The argument runs opposite to the bool: 0 for showing all, 1 for showing none. The marks
    // live in the grid alone until CheckAndConfirm reads them into setup.hidden.
    Dlg_SetGridShowColumn(grid_, shown ? 0 : 1);
}

// Brings radios and enabled states in line with setup, so it is called after each change to choice
// or formSel. Any choice other than 1 or 2 shows as all forms. Modify and copy also need a select
// to work on.
void CPrintWithData::UpdateChoice() {
    CheckRadio(kAll, kBySel, setup.choice == 1 ? kRange : setup.choice == 2 ? kBySel : kAll);
    const bool range = setup.choice == 1, bySel = setup.choice == 2;
    EnableItem(kFrom, range);
    EnableItem(kTo, range);
    EnableItem(kSelCombo, bySel);
    EnableItem(kSelIns, bySel);
    EnableItem(kSelMod, bySel && setup.formSel > 0);
    EnableItem(kSelCpy, bySel && setup.formSel > 0);
}

void CPrintWithData::RunSelDlg(int mode) {
    const int r = FormSel_RunDlg(this, mode, setup.formSel);
    // A result of 0 or less leaves setup and the combo as they were; a positive one is the number
    // of the select to use from now on.
    if (r <= 0) return;
    setup.formSel = int16_t(r);
    Dlg_FillFormSelCombo(&Item(kSelCombo), &setup.formSel, 0);
    UpdateChoice();
}

void CPrintWithData::RunStyleDlg(int mode) {
    // Mode 1 starts from no style, so it passes 0; the other modes work from the current one.
    const int r = Style_RunEditDlg(this, mode, mode == 1 ? 0 : setup.textStyle);
    if (r <= 0) return;
    setup.textStyle = int16_t(r);
    // A modified style keeps its place in the list.
    if (mode != 2) Dlg_FillTextStyleCombo(&Item(kStyleCombo), &setup.textStyle);
}

// Works in two passes for a form select: the first finds the lowest and highest passing form to
// size the block, the second tests again and collects. The members are set only at the very end,
// so after a problem forms is null and both totals are 0.
const char* CPrintWithData::BuildFormList() {
    FreeForms();
    // Choosing by select without naming one means all forms. The radios are updated only if the
    // dialog's controls exist.
    if (setup.choice == 2 && setup.formSel <= 0) {
        setup.choice = 0;
        if (FindItem(kAll)) UpdateChoice();
    }
    const int n = Ans_GetFormCount();
    int32_t first = 1, last = n;
    FORM_SEL* sel = nullptr;
    MORVELL_UTIL* u = U();
    if (setup.choice == 1) {
        first = setup.first;
        last = setup.last;
    } else if (setup.choice == 2) {
        sel = FormSel_Get(FormSel_ProjectList(), setup.formSel);
        if (!sel) return kBadSelect;
        // Answer entry changes forms: the select is evaluated over them as
        // they are now.
        FormSel_InvalidateAll(FormSel_ProjectList());
        if (FormSel_Update(sel) || !(sel->flags & FORMSEL_EVALUATED)) return kBadSelect;
        // This pair is an empty range: if no form passes, first stays 0 and the check below
        // reports that no forms were found.
        first = 0;
        last = -1;
        for (int f = 1; f <= n; ++f) {
            const int t = FormSel_TestForm(sel, f);
            // A test result of 0 means the form passes, a negative one that it does not, and a
            // positive one is a failure. A pending error of the utility object counts as failure
            // too.
            if (t > 0 || projutil::Pending(u)) return kBadSelect;
            if (t != 0) continue;
            if (!first) first = f;
            last = f;
        }
    }
    if (first < 1 || last < first) return kNoList;
    // Sized for the whole span, an upper bound on what is collected. If forms 3, 5 and 9 pass, 7
    // entries are allocated and 3 used.
    auto* list = projutil::AllocBlk<int32_t>(u, long(last - first + 1) * 4);
    if (!list) return kDbProblem;
    DOC_LIST* docs = App_DocList();
    SORT_KEYS keys{};
    keys.key[0] = setup.sortKey;
    int32_t count = 0, pages = 0;
    const char* problem = nullptr;
    for (int32_t f = first; f <= last && !problem; ++f) {
        if (sel) {
            const int t = FormSel_TestForm(sel, f);
            if (t > 0 || projutil::Pending(u)) {
                problem = kBadSelect;
                break;
            }
            if (t != 0) continue;
        }
        uint32_t flags = 0;
        if (Ans_GetFormFlags(f, &flags)) {
            problem = kDbProblem;
            break;
        }
        // Forms with any of these status bits are left out under every choice, so a range of 10
        // forms may give fewer than 10 entries.
        if (flags & FORM_STATUS_MASK) continue;
        if (setup.sortKey == 0) {
            list[count] = f;
        } else {
            int found = 0, insert = 0;
            // The list is kept sorted as it grows. The insert position is 1-based and must be at
            // least 1; a form reported as already found is treated as a database problem.
            Ans_FindSortPos(&keys, f, list, count, &found, &insert);
            if (found || insert < 1 || projutil::Pending(u)) {
                problem = kDbProblem;
                break;
            }
            // Opens a gap for the new entry. With 3 entries and insert 2, the entries at index 1
            // and 2 move to 2 and 3, and the form goes to index 1. There is room because count is
            // below the number of forms visited so far.
            std::memmove(list + insert, list + insert - 1, size_t(count - insert + 1) * 4);
            list[insert - 1] = f;
        }
        ++count;
        // The questionnaire number is packed in the form's flags, so pages are counted from the
        // questionnaire each form belongs to, with at least 1 page per form.
        const int d = int((flags >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK);
        const DOCUMENT* doc = Proj_GetDoc(docs, d);
        if (!doc) {
            problem = kDbProblem;
            break;
        }
        pages += std::max<int32_t>(doc->pageCount, 1);
    }
    if (!problem && count == 0) problem = kNoList;
    if (problem) {
        projutil::FreeBlk(u, list);
        return problem;
    }
    forms = list;
    formCount = count;
    totalPages = pages;
    return nullptr;
}

// The checks run in order and the first problem stops the later ones, so the grid is not read
// after a bad range and no list is built without a shown question. A problem leaves the dialog
// open and the kept settings untouched.
int CPrintWithData::CheckAndConfirm() {
    pui::WaitCursor wait;
    const int n = Ans_GetFormCount();
    const char* problem = nullptr;
    char text[200];
    if (GetCheckedRadio(kAll, kBySel) == kRange) setup.choice = 1;
    if (setup.choice == 1) {
        setup.first = ReadBox(this, kFrom);
        setup.last = ReadBox(this, kTo);
        if (setup.first <= 0)
            problem = "From form must be a number greater than 1.";
        else if (setup.last <= 0)
            problem = "To form must be a number greater than 1.";
        else if (setup.last < setup.first)
            problem = "To form cannot be less than from form.";
        else if (setup.last > n) {
            std::snprintf(text, sizeof text,
                          "To form cannot be bigger than the total number of forms %ld.", long(n));
            problem = text;
        }
    }
    int shown = 0;
    const int count = Qst_Count(Qst_ProjectStore());
    if (!problem) {
        // Cleared as a whole before the marks are read, so bits of questions that no longer exist
        // do not survive into the kept settings.
        std::memset(setup.hidden, 0, sizeof setup.hidden);
        pui::GridCtl& g = *grid_.Grid();
        for (int q = 1; q <= count; ++q) {
            const bool on = g.GetValue(q, kColShow) == "1";
            shown += on ? 1 : 0;
            if (!on) setup.SetHidden(q, true);
        }
        if (shown == 0) problem = "No questions marked in list to use their data.";
    }
    if (!problem) {
        pui::Control& sort = Item(kSortCombo);
        const int sel = sort.GetCurSel();
        setup.sortKey = sel >= 0 ? int16_t(sort.GetItemData(sel)) : 0;
        if (IsItemChecked(kCumulative))
            setup.flags |= PRINT_DATA_CUMULATIVE;
        else
            setup.flags &= ~PRINT_DATA_CUMULATIVE;
        problem = BuildFormList();
    }
    if (problem) {
        pui::MessageBox(this, problem, "Print With Data", pui::kMbOk | pui::kMbIconWarning);
        return 0;
    }
    // The settings are kept whatever the answer.
    uint8_t block[PRINT_DATA_SETUP::kSize];
    // Encoded after BuildFormList, which may have changed the choice to all forms.
    PrintData_Encode(&setup, block);
    DocList_SetPrintWithData(App_DocList(), block);

    std::string how = "all";
    if (shown < count) how = std::to_string(shown);
    std::string key;
    if (setup.sortKey > 0)
        key = "Q" + std::to_string(setup.sortKey);
    else
        key = kKeyNames[std::clamp(-setup.sortKey, 0, 4)];
    // 400 leaves room for the fixed text and the form count besides the two inserted strings;
    // resize then cuts the string to the length snprintf returned.
    std::string ask(400 + how.size() + key.size(), '\0');
    ask.resize(size_t(std::snprintf(
        ask.data(), ask.size(),
        "This setup will print %ld forms, with answers from %s questions, sorted on %s.  If this "
        "will print a large number of pages you might want to split the job.\r\n\r\nContinue "
        "with printing?",
        long(formCount), how.c_str(), key.c_str())));
    return pui::MessageBox(this, ask, "Print with Data", pui::kMbYesNo | pui::kMbIconQuestion) ==
           pui::kIdYes;
}

void CPrintWithData::OnOK() {
    if (CheckAndConfirm()) EndDialog(pui::kIdOk);
}

bool PrintData_Run(DOCUMENT* d, int32_t** forms, int32_t* count, int32_t* totalPages,
                   int32_t* continuous) {
    CPrintWithData dlg(App_GetMainFrame());
    // On any of these exits the caller's outputs stay unwritten.
    if (!dlg.Prepare(d) || dlg.DoModal() != pui::kIdOk || !dlg.forms) return false;
    *forms = dlg.forms;
    *count = dlg.formCount;
    *totalPages = dlg.totalPages;
    *continuous = (dlg.setup.flags & PRINT_DATA_CUMULATIVE) ? 1 : 0;
    // Detaches the list before dlg is destroyed; otherwise its destructor would free the block the
    // caller has just received.
    dlg.forms = nullptr;
    return true;
}
