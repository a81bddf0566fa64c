// The raw-input pages' shared editing (list, undo, delete, clear), the
// Written Answers page and the Number Inputs page.
#include "appstate/appglob.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/rescale.h"
#include "report_dialogs/rescale_dlg.h"

#include <cmath>
#include <cstring>

namespace {

// The first four ids are wired by HookEditButtons for the raw pages that call it; the written and
// number pages connect the Add button beside the typed text themselves, since each reads that text
// differently.
enum : int {
    kList = 4146,
    kUndo = 3318,
    kDelete = 4147,
    kClear = 4131,
    kTyped = 4148,
    kAddTyped = 3319,
};

// Replaces the three-bit decimals field that starts at bit 14 and keeps the other flags: d = 2
// stores 0x8000. The mask on d stops a larger number from spilling into the bits above. A null
// record is ignored.
void SetDecimals(RESCALE* r, int d) {
    if (r) r->flags = (r->flags & ~RESCALE_DECIMALS) | (uint32_t(d & 7) << 14);
}

} // namespace

// ==== The raw-input pages ====

void CRsDlg_RawPage::HookEditButtons() {
    On(pui::Notify::Clicked, kDelete, [this] { DeleteLine(); });
    On(pui::Notify::Clicked, kClear, [this] { ClearAll(); });
    On(pui::Notify::Clicked, kUndo, [this] { UndoLast(); });
    On(pui::Notify::SelChange, kList, [this] { UpdateButtons(); });
}

// The editing list is filled from the sheet's rows on each activation, so edits made here reach
// the other pages only through Rebuild when this page is left or applied.
bool CRsDlg_RawPage::OnSetActive() {
    CRsDlg_Page::OnSetActive();
    RsRaw_Init(&cur_, sh_, this);
    RsRaw_Init(&undo_, sh_, this);
    RsRaw_TakeRows(&cur_);
    Refill();
    return true;
}

void CRsDlg_RawPage::FreeRaw() {
    RsRaw_Free(&cur_);
    RsRaw_Free(&undo_);
}

void CRsDlg_RawPage::OnDestroy() {
    FreeRaw();
}

// There is one level of undo: each edit overwrites the previous snapshot. Callers take it after
// their input checks and before touching the list, so a rejected entry does not cost the user the
// last undo.
void CRsDlg_RawPage::UndoCopy() {
    RsRaw_CopyTo(&cur_, &undo_);
}

// Rebuilds the whole list box from cur_. A selection outside the new lines is dropped, which
// covers -1 for none as well as a line that has just vanished. The buttons come last because they
// depend on the selection and on the counts.
void CRsDlg_RawPage::Refill(int select) {
    pui::Control& list = Item(kList);
    list.ResetContent();
    const int n = LineCount();
    for (int i = 0; i < n; ++i)
        list.AddString(LineText(i));
    if (select >= 0 && select < n) list.SetCurSel(select);
    UpdateButtons();
}

void CRsDlg_RawPage::UpdateButtons() {
    EnableItem(kClear, cur_.Count() > 0);
    EnableItem(kDelete, Item(kList).GetCurSel() >= 0);
    EnableItem(kUndo, undo_.Count() > 0);
}

void CRsDlg_RawPage::DeleteLine() {
    const int line = Item(kList).GetCurSel();
    if (line < 0) return;
    UndoCopy();
    const bool written = PageRole() == Role::Raw && TemplateId() == RSDLG_WRITTEN;
    // A bin line n removes edge n; line 0, the bin below the first edge,
    // removes edge 1.
    RsRaw_Delete(&cur_, written ? line + 1 : std::max(line, 1));
    // Keeping the same line number selects the answer that followed the deleted one, so repeated
    // deletes walk down the list. After the last line is deleted the number is out of range and
    // nothing is selected.
    Refill(written ? line : -1);
}

void CRsDlg_RawPage::ClearAll() {
    UndoCopy();
    RsRaw_Free(&cur_);
    Refill();
}

// Moves the snapshot back instead of copying it, so an undo cannot itself be undone and the Undo
// button goes grey. UndoRestore lets a page bring back what it saved beside the list, before the
// lines are rebuilt.
void CRsDlg_RawPage::UndoLast() {
    cur_.entries = std::move(undo_.entries);
    RsRaw_Free(&undo_);
    UndoRestore();
    Refill();
}

// ==== Written Answers ====

namespace {

// The position in this table is the combo box entry that MatchCode and MatchEntry translate: 0 and
// 1 are the whole-text modes, 2 to 15 the prefixes, 16 to 29 the suffixes. Reordering or inserting
// a text changes which code gets stored.
const char* const kMatchTexts[30] = {
    "Whole Answers",
    "Keywords",
    "Prefix to hyphen -",
    "Prefix to right parenthesis )",
    "Prefix to comma ,",
    "Prefix to decimal .",
    "Prefix to space",
    "Prefix of 1 character",
    "Prefix of 2 characters",
    "Prefix of 3 characters",
    "Prefix of 4 characters",
    "Prefix of 5 characters",
    "Prefix of 6 characters",
    "Prefix of 7 characters",
    "Prefix of 8 characters",
    "Prefix of 9 characters",
    "Suffix after hyphen -",
    "Suffix after left parenthesis )",
    "Suffix after comma ,",
    "Suffix after decimal .",
    "Suffix after space",
    "Suffix of 1 character",
    "Suffix of 2 characters",
    "Suffix of 3 characters",
    "Suffix of 4 characters",
    "Suffix of 5 characters",
    "Suffix of 6 characters",
    "Suffix of 7 characters",
    "Suffix of 8 characters",
    "Suffix of 9 characters",
};

enum : int { kMatch = 4130, kQuestion = 4129, kAddAll = 4132, kCaption = 4554 };

} // namespace

CRsDlg_RawWrit::CRsDlg_RawWrit() : CRsDlg_RawPage(RSDLG_WRITTEN, 540) {
    HookEditButtons();
    On(pui::Notify::SelChange, kMatch, [this] { MatchChosen(); });
    On(pui::Notify::SelChange, kQuestion, [this] { UpdateButtons(); });
    On(pui::Notify::Clicked, kAddAll, [this] { AddAnswers(); });
    On(pui::Notify::Clicked, kAddTyped, [this] { AddTyped(); });
}

// Turns a combo entry into the stored mode. Entries 0 and 1 are kept, 2 to 15 become 0x40 to 0x4D,
// and 16 to 29 become 0x80 to 0x8D; no selection counts as entry 0.
int CRsDlg_RawWrit::MatchCode(int entry) {
    if (entry <= 1) return entry < 0 ? 0 : entry;
    return entry <= 15 ? entry + 62 : entry + 112;
}

// The inverse of MatchCode: 0x41 gives entry 3 and 0x80 gives 16. A code that leads outside the 30
// texts falls back to entry 0, so the combo box can always show something.
int CRsDlg_RawWrit::MatchEntry(int code) {
    int e = code <= 1 ? code : code >= 0x40 && code <= 0x4F ? code - 62 : code - 112;
    return e < 0 || e > 29 ? 0 : e;
}

bool CRsDlg_RawWrit::OnInitDialog() {
    pui::Control& q = Item(kQuestion);
    q.AddString("<Pick One>", 0);
    QST_STORE* store = Qst_ProjectStore();
    const SCALE_LIST* scales = store ? store->scales : nullptr;
    // Question numbers start at 1. Only questions on a written scale are listed, so list positions
    // and question numbers differ; the number travels as item data. If Q3 and Q7 qualify,
    // positions 1 and 2 carry 3 and 7.
    for (int n = 1; store && n <= Qst_Count(store); ++n) {
        const QST_RCD* r = Qst_Get(store, n);
        if (!r || Scale_Kind(Scale_GetRecord(scales, r->scale)) != SC_WRITTEN) continue;
        char buf[256];
        std::snprintf(buf, sizeof buf, "Q%d: ", n);
        Qst_CatRptLabelAnsi(r, buf, 200);
        q.AddString(RptDlg_CutEllipsis(buf, 30), n);
    }
    q.SetCurSel(0);
    pui::Control& m = Item(kMatch);
    for (const char* t : kMatchTexts)
        m.AddString(t);
    m.SetCurSel(MatchEntry(Rescale_TokenMode(rs_)));
    Item(kTyped).SetLimit(200);
    return true;
}

std::string CRsDlg_RawWrit::LineText(int i) {
    return cur_.entries[size_t(i)].text;
}

void CRsDlg_RawWrit::UpdateButtons() {
    CRsDlg_RawPage::UpdateButtons();
    // Position 0 is the "<Pick One>" line, so a real question needs a selection above it.
    EnableItem(kAddAll, Item(kQuestion).GetCurSel() > 0);
    SetItemText(kCaption, RptDlg_Fmt("%d Raw Answers as Inputs", cur_.Count()));
}

void CRsDlg_RawWrit::MatchChosen() {
    const int sel = Item(kMatch).GetCurSel();
    if (!rs_ || sel < 0) return;
    // The mode sits in the flags from bit 4 up. The old mode is cleared first, as OR alone would
    // mix the two codes; entry 16 has code 0x80 and is stored as 0x800.
    rs_->flags = (rs_->flags & ~RESCALE_TOKEN_MODE) | (uint32_t(MatchCode(sel)) << 4);
}

void CRsDlg_RawWrit::AddAnswers() {
    pui::Control& q = Item(kQuestion);
    const int sel = q.GetCurSel();
    if (sel <= 0) return;
    UndoCopy();
    RsRaw_AddQuestionAnswers(&cur_, int(q.GetItemData(sel)));
    Refill();
}

void CRsDlg_RawWrit::AddTyped() {
    std::string t = GetItemText(kTyped).substr(0, 200);
    App_GetUtil()->TrimAnsiCrLf(t.data(), 1);
    // The trim works on the character buffer and cannot change the string's own length, so the
    // length is taken again from the terminator. Without this, the empty test below could miss a
    // text that was all blanks.
    t.resize(std::strlen(t.c_str()));
    if (t.empty()) return;
    UndoCopy();
    if (RsRaw_AddText(&cur_, t.c_str(), 0) < 0) Note("Raw input list is full with 64,000 items.");
    Refill();
}

// ==== Number Inputs ====

namespace {
enum : int { kDecimals = 4163, kFrom = 4149, kTo = 4150, kStep = 3197, kAddRange = 3320 };
constexpr int kRangeMaxValues = 64000;
} // namespace

CRsDlg_RawNum::CRsDlg_RawNum() : CRsDlg_RawPage(RSDLG_NUMBERS, 542) {
    HookEditButtons();
    On(pui::Notify::Clicked, kAddTyped, [this] { AddTyped(); });
    On(pui::Notify::Clicked, kAddRange, [this] { AddRange(); });
    On(pui::Notify::SelChange, kDecimals, [this] { DecimalsChosen(); });
}

bool CRsDlg_RawNum::OnInitDialog() {
    // Each entry's position equals its number of decimals, which lets ShowDecimals and
    // DecimalsChosen use the selection index directly.
    for (int d = 0; d <= 6; ++d)
        Item(kDecimals).AddString(std::to_string(d));
    ShowDecimals();
    return true;
}

bool CRsDlg_RawNum::OnSetActive() {
    // -1 means that no decimals have been saved since this activation, and UndoRestore then leaves
    // the current setting alone.
    savedDecimals_ = -1;
    return CRsDlg_RawPage::OnSetActive();
}

// filling_ marks a selection made by the code, so DecimalsChosen does not take it for a user's
// choice and overwrite the undo snapshot.
void CRsDlg_RawNum::ShowDecimals() {
    filling_ = true;
    Item(kDecimals).SetCurSel(Rescale_Decimals(rs_));
    filling_ = false;
}

// Lowering the decimals can alter and merge edges, so the list and its decimals are saved as a
// pair.
void CRsDlg_RawNum::UndoCopy() {
    CRsDlg_RawPage::UndoCopy();
    savedDecimals_ = Rescale_Decimals(rs_);
}

void CRsDlg_RawNum::UndoRestore() {
    if (savedDecimals_ >= 0) SetDecimals(rs_, savedDecimals_);
    ShowDecimals();
}

// Returns 0 for a blank field, leaving *value untouched, -1 for the reserved no-value pattern and
// 1 otherwise. The pattern is compared as raw bits because it is one exact encoding, not a numeric
// range.
int CRsDlg_RawNum::ReadNumber(int id, float* value) {
    const std::string t = RptDlg_ItemText(this, id, 24);
    if (t.empty()) return 0;
    *value = RptDlg_ReadFloat(t, nullptr);
    uint32_t bits;
    std::memcpy(&bits, value, 4);
    return bits == kScNoValueBits ? -1 : 1;
}

// Only ever raises the setting, up to 6. With 1 decimal set, an edge needing 3 raises it to 3,
// while a whole number leaves it at 1.
void CRsDlg_RawNum::RaiseDecimals(int needed) {
    if (needed > 6) needed = 6;
    if (needed <= Rescale_Decimals(rs_)) return;
    SetDecimals(rs_, needed);
    ShowDecimals();
}

void CRsDlg_RawNum::AddTyped() {
    float v = 0;
    const int r = ReadNumber(kTyped, &v);
    if (r == 0) return;
    if (r < 0) return Note("The Add Bin Edge value is not usable.");
    // The snapshot comes before RaiseDecimals, so that undoing the new edge also brings back the
    // earlier decimals.
    UndoCopy();
    RaiseDecimals(Rescale_ValueDecimals(v));
    if (RsRaw_AddNumber(&cur_, v, 0) < 0) Note("Raw input list is full with 64,000 items.");
    Refill();
}

void CRsDlg_RawNum::AddRange() {
    float from = 0, to = 0, step = 0;
    const struct {
        int id;
        float* v;
        const char* name;
    } fields[] = {{kFrom, &from, "From"}, {kTo, &to, "To"}, {kStep, &step, "Step"}};
    for (const auto& f : fields) {
        const int r = ReadNumber(f.id, f.v);
        if (r == 0) return Note(RptDlg_Fmt("The %s Bin Edge value is empty.", f.name).c_str());
        if (r < 0) return Note(RptDlg_Fmt("The %s Bin Edge value is not usable.", f.name).c_str());
    }
    if (!(to > from)) return Note("The To Bin Edge is less than or equal to the From Bin Edge.");
    if (!(step > 0)) return Note("The Step Bin Edge must be greater than zero.");
    RaiseDecimals(std::max(Rescale_ValueDecimals(from), Rescale_ValueDecimals(step)));
    UndoCopy();
    // In single precision, as the edges are kept. The value stops growing
    // once Step falls below the float's resolution there: the range ends
    // then, and after a full list's worth of values.
    const float limit = to + step * 0.01f;
    float v = from;
    // The limit lies a hundredth of a step above To because repeated float addition drifts. From 0
    // to 1 by 0.1, the tenth sum is slightly over 1 and would be lost if compared with To itself.
    for (int n = 0; v <= limit && n < kRangeMaxValues; ++n) {
        if (RsRaw_AddNumber(&cur_, v, 0) < 0) {
            Note("Raw input list is full with 64,000 items.");
            break;
        }
        const float next = v + step;
        if (!(next > v)) break;
        v = next;
    }
    Refill();
}

void CRsDlg_RawNum::DecimalsChosen() {
    if (filling_) return;
    const int d = Item(kDecimals).GetCurSel();
    const int old = Rescale_Decimals(rs_);
    if (d < 0 || d == old) return;
    UndoCopy();
    SetDecimals(rs_, d);
    // More decimals leave the stored edges as they are; only a reduction has to rebuild the list.
    if (cur_.Count() > 0 && d < old) {
        // Each edge cut down to the new decimals; equal edges merge, the
        // first keeping its output.
        RS_RAW_LIST cut;
        RsRaw_Init(&cut, sh_, this);
        const float up = float(std::pow(10.0, d)), down = float(std::pow(0.1, d));
        // Scaling, flooring and scaling back cuts toward minus infinity: at 1 decimal, 2.37 and
        // 2.31 both become 2.3, while -2.37 becomes -2.4.
        for (const RS_RAW_ENTRY& e : cur_.entries)
            RsRaw_AddNumber(&cut, float(std::floor(e.num * up)) * down, e.output);
        cur_.entries = std::move(cut.entries);
    }
    Refill();
}
