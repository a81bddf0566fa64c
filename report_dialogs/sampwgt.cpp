/*
 * Edits the weights of a form select for up to three questions, one set of figures per question.
 * The figures live in sets_ as doubles, and the grid shows one set at a time, chosen by shown_. In
 * target mode a weight is the target percent divided by the sample percent; in direct mode it is
 * typed. Cell edits go to sets_ at once, Refill redraws the grid from there, and CheckAndSave
 * tests the sets and packs them into a new list for the select. SetSelect has to come before the
 * dialog opens, since OnInitDialog reads the stored weights from the select.
 */
#include "report_dialogs/sampwgt.h"

#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "appstate/appglob.h"
#include "appstate/intl.h"
#include "editing/scale_util.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report_dialogs/rptdlg_util.h"

#include <cstring>

namespace {

constexpr const char* kTitle = "Weights";
constexpr int kCellMax = 100;
constexpr int kListMax = 50;

bool IsNoValue(double v) {
    // The marker for no value is a float bit pattern, so the double is narrowed before the test.
    return Scale_IsNoValue(float(v));
}

// A figure of the grid at its places.
std::string Fixed(double v, int places) {
    return Intl_FixedText(v, places);
}

// Builds the marker from its bits, with no numeric conversion that could change them.
float Marker() {
    float v;
    std::memcpy(&v, &kScNoValueBits, sizeof v);
    return v;
}

// Load and Store copy bytes because the figures lie inside a byte list, where a float need not be
// aligned.
float Load(const float* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store(float* p, float v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace

CSampWgtDlg::CSampWgtDlg(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    SetHelpTopic(kHelpTopic);
    for (int k = 1; k <= kSets; ++k) {
        On(pui::Notify::Clicked, RadioId(k), [this, k] { Show(k); });
        On(pui::Notify::SelChange, ListId(k), [this, k] { QuestionChosen(k); });
    }
    On(pui::Notify::Clicked, kTarget, [this] { ModeChosen(0); });
    On(pui::Notify::Clicked, kDirect, [this] { ModeChosen(1); });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        CellEdited(scaleutil::GridRow(lp), scaleutil::GridCol(lp));
        return intptr_t(0);
    });
    // Enter in a cell ends its line: the value is taken and the next row of
    // the column opens, as down a list typed one value a line.
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t lp) {
        pui::GridCtl* g = grid_.Grid();
        // The low word of the parameter is the key. Other keys, and Enter while the grid is being
        // filled or no set is shown, are left alone.
        if ((lp & 0xFFFF) != pui::kKeyEnter || busy_ || !shown_ || !g) return intptr_t(0);
        int row = 0, col = 0;
        if (!g->GetCurrentCell(row, col)) return intptr_t(0);
        // Editing ends before the cell changes, so the typed value is taken for the row it was
        // typed in.
        if (g->IsEditing()) g->EndEdit();
        const int n = Positions(shown_);
        // Only the editable column moves down, and it stops at the last answer, before the Total
        // row.
        if (col == (direct_ ? 2 : 3) && row >= 1 && row < n) g->SetCurrentCell(row + 1, col);
        return intptr_t(1);
    });
}

void CSampWgtDlg::SetSelect(FORM_SEL* s, int editing) {
    sel_ = s;
    editing_ = editing;
}

int CSampWgtDlg::ListId(int set) {
    // The control numbers do not follow each other, so they come from a table; set counts from 1.
    static constexpr int kIds[kSets] = {4462, 3956, 3957};
    return kIds[set - 1];
}

int CSampWgtDlg::RadioId(int set) {
    static constexpr int kIds[kSets] = {4463, 2340, 4464};
    return kIds[set - 1];
}

// Starts a set afresh for a question, or empties it when question is 0 or less. Weights begin at
// 1, and in target mode the targets begin equal to the sample percents, which fits a weight of 1.
// Figures typed for the set before are lost.
void CSampWgtDlg::SetupSet(int question, int set) {
    if (set < 1 || set > kSets) return;
    SET& s = sets_[set - 1];
    s.question = int16_t(question > 0 ? question : 0);
    EnableItem(RadioId(set), s.question > 0);
    // The arrays hold every answer position of the scale, its n/a and
    // Other boxes included.
    const int n = s.question > 0 ? FormWgt_GetBoxCount(s.question, 0) : 0;
    s.sample.assign(size_t(n), 0.0);
    s.target.assign(size_t(n), 0.0);
    s.weight.assign(size_t(n), 1.0);
    if (!direct_ && n > 0 && sel_) {
        std::vector<double> pct(size_t(n), 0.0);
        int passing = 0;
        // The percents are taken only when the test succeeds; otherwise sample and target stay at
        // zero.
        if (FormSel_Test(sel_, editing_, s.question, pct.data(), &passing, nullptr, nullptr) == 0) {
            s.sample = pct;
            s.target = pct;
        }
    }
    for (int id : {4472, 4468, 4469, 4470, 4471})
        ShowItem(id, false);
}

void CSampWgtDlg::FillLists() {
    QST_STORE* store = Qst_ProjectStore();
    const int count = Qst_Count(store);
    for (int k = 1; k <= kSets; ++k) {
        pui::Control& list = Item(ListId(k));
        list.ResetContent();
        // "None" carries 0 as its data, which QuestionChosen passes on to empty the set.
        list.AddString("None", 0);
        int chosen = 0;
        for (int q = 1; q <= count; ++q) {
            // Questions without answer boxes have nothing to weight and are not offered.
            if (FormWgt_GetBoxCount(q, 0) <= 0) continue;
            char text[kListMax + 1];
            std::snprintf(text, sizeof text, "Q%d: ", q);
            if (const QST_RCD* r = Qst_Get(store, q)) Qst_CatRptLabelAnsi(r, text, kListMax);
            const int at = list.AddString(text, q);
            // AddString's position is kept, as skipped questions make it differ from the question
            // number.
            if (q == sets_[k - 1].question) chosen = at;
        }
        list.SetCurSel(chosen);
    }
}

bool CSampWgtDlg::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 1);
    const uint8_t* w = sel_ ? sel_->weights : nullptr;
    // The mode is settled before any SetupSet call, because SetupSet works out sample percents
    // only in target mode.
    direct_ = w && (FormWgt_Flags(w) & WGT_SHORT) ? 1 : 0;
    CheckRadio(kTarget, kDirect, direct_ ? kDirect : kTarget);
    const int entries = w ? FormWgt_EntryCount(w) : 0;
    shown_ = entries > 0 && FormWgt_Question(w, 0) > 0 ? 1 : 0;
    for (int k = 1; k <= kSets; ++k) {
        const int q = k <= entries ? FormWgt_Question(w, k - 1) : 0;
        // A stored question that no longer has boxes is dropped, and its set starts empty.
        const bool offered = q > 0 && FormWgt_GetBoxCount(q, 0) > 0;
        SetupSet(offered ? q : 0, k);
        if (!offered) continue;
        SET& s = sets_[k - 1];
        auto* list = const_cast<uint8_t*>(w);
        const int stored = FormWgt_Boxes(w, k - 1);
        // The stored list and the scale can differ in length. With 5 positions now and 4 stored,
        // the fifth keeps its starting weight of 1 and its starting target.
        for (int b = 1; b <= int(s.weight.size()) && b <= stored; ++b) {
            if (const float* p = FormWgt_WeightAt(list, k - 1, b))
                s.weight[size_t(b - 1)] = Load(p);
            if (direct_) continue;
            if (const float* p = FormWgt_TargetAt(list, k - 1, b))
                s.target[size_t(b - 1)] = Load(p);
        }
    }
    // The lists are filled after the sets, as they select each set's question.
    FillLists();
    Refill();
    return true;
}

void CSampWgtDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// Redraws the radios and the grid from sets_. A shown set without a question makes shown_ 0, which
// leaves the grid without rows.
void CSampWgtDlg::Refill() {
    if (shown_ < 1 || shown_ > kSets || sets_[shown_ - 1].question <= 0) shown_ = 0;
    for (int k = 1; k <= kSets; ++k) {
        CheckItem(RadioId(k), k == shown_ ? 1 : 0);
        EnableItem(RadioId(k), sets_[k - 1].question > 0);
    }
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    // While busy_ is set, CellEdited ignores the change messages that filling the grid can cause.
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    g->SetRowCount(0);
    if (direct_) {
        g->SetColCount(2);
        grid_.SetColumn(1, "Answers", 0, -1);
        grid_.SetColumn(2, "Weight", 2, GRID_KIND_EDIT);
    } else {
        g->SetColCount(4);
        grid_.SetColumn(1, "Answers", 0, -1);
        grid_.SetColumn(2, "Sample", 2, -1);
        grid_.SetColumn(3, "Target", 2, GRID_KIND_EDIT);
        grid_.SetColumn(4, "Weight", 2, -1);
    }
    if (shown_) {
        const SET& s = sets_[shown_ - 1];
        const int n = int(s.weight.size());
        const SCALE_RCD* scale = Qst_GetScale(Qst_ProjectStore(), s.question);
        // Target mode has one row more than there are answers, for the total.
        g->SetRowCount(direct_ ? n : n + 1);
        for (int j = 1; j <= n; ++j) {
            g->SetValue(j, 1, scaleutil::PlainOf(Scale_GetBoxLabel(scale, j, 0, nullptr), 200));
            const std::string weight = Fixed(s.weight[size_t(j - 1)], 3);
            if (direct_) {
                g->SetValue(j, 2, weight);
                continue;
            }
            g->SetValue(j, 2, Fixed(s.sample[size_t(j - 1)], 2));
            g->SetValue(j, 3, Fixed(s.target[size_t(j - 1)], 2));
            g->SetValue(j, 4, weight);
        }
        if (!direct_) {
            g->SetValue(n + 1, 1, "Total %");
            g->SetValue(n + 1, 2, "100.00");
            // The Target column is editable, so its total cell has to be closed separately.
            g->SetCellKind(n + 1, 3, pui::GridCtl::CellKind::ReadOnly);
        }
    }
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
    static constexpr uint16_t kDirectPct[] = {85, 15};
    static constexpr uint16_t kTargetPct[] = {64, 12, 12, 12};
    if (direct_)
        grid_.SetColWidthsPct(kDirectPct, 2);
    else
        grid_.SetColWidthsPct(kTargetPct, 4);
    busy_ = false;
    // The total comes last, once the answer rows and the Total row exist.
    if (shown_ && !direct_) ShowTotal();
}

// Writes the target total. One unusable target makes the total "***", and each row with such a
// target gets weight 0 and shows "***"; the other rows keep their weights.
void CSampWgtDlg::ShowTotal() {
    pui::GridCtl* g = grid_.Grid();
    if (!g || !shown_ || direct_) return;
    SET& s = sets_[shown_ - 1];
    const int n = int(s.target.size());
    double sum = 0;
    bool unusable = false;
    for (double t : s.target) {
        if (IsNoValue(t)) unusable = true;
        sum += t;
    }
    // The earlier state is put back at the end, so a caller that had set busy_ keeps it.
    const bool was = busy_;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    if (unusable) {
        g->SetValue(n + 1, 3, "***");
        for (int j = 1; j <= n; ++j)
            if (IsNoValue(s.target[size_t(j - 1)])) {
                s.weight[size_t(j - 1)] = 0;
                g->SetValue(j, 4, "***");
            }
    } else {
        g->SetValue(n + 1, 3, Fixed(sum, 2));
    }
    grid_.RestoreReadOnly(saved);
    busy_ = was;
}

// Takes a typed cell into the shown set. With a sample of 20, a target of 30 gives the weight 30 /
// 20 = 1.5, shown as "1.500". Edits outside the answer rows or the editable column are ignored.
void CSampWgtDlg::CellEdited(int row, int col) {
    if (busy_ || !shown_) return;
    SET& s = sets_[shown_ - 1];
    const int n = int(s.weight.size());
    if (row < 1 || row > n || col != (direct_ ? 2 : 3)) return;
    pui::GridCtl* g = grid_.Grid();
    std::string text = grid_.GetCellText(row, col).substr(0, kCellMax);
    // A line break is noted before trimming removes it, since it decides below whether the next
    // row opens.
    const bool lineBreak = text.find_first_of("\r\n") != std::string::npos;
    std::vector<char> b(text.begin(), text.end());
    b.push_back(0);
    App_GetUtil()->TrimAnsiCrLf(b.data(), 1);
    const float v = Scale_ParseNumber(b.data());
    const size_t j = size_t(row - 1);
    if (direct_) {
        // In direct mode an unusable number is stored as it is, and CheckAndSave refuses it later.
        s.weight[j] = v;
    } else {
        busy_ = true;
        const int saved = grid_.UnlockReadOnly();
        if (!Scale_IsNoValue(v)) {
            s.target[j] = v;
            if (s.sample[j] > 0) {
                s.weight[j] = double(v) / s.sample[j];
                g->SetValue(row, 4, Fixed(s.weight[j], 3));
            } else {
                // With a sample of zero there is nothing to divide by, so the weight is 0 and
                // shows as "undef".
                s.weight[j] = 0;
                g->SetValue(row, 4, "undef");
            }
        } else {
            // The marker stands for the bad text, and ShowTotal then shows "***" in the row and
            // the total.
            s.target[j] = Marker();
        }
        grid_.RestoreReadOnly(saved);
        busy_ = false;
        ShowTotal();
    }
    if (lineBreak && row < n) g->SetCurrentCell(row + 1, col);
}

void CSampWgtDlg::Show(int set) {
    shown_ = int16_t(set);
    Refill();
}

void CSampWgtDlg::QuestionChosen(int set) {
    pui::Control& list = Item(ListId(set));
    const int at = list.GetCurSel();
    const int q = at >= 0 ? int(list.GetItemData(at)) : 0;
    // Choosing the same question again returns early, which keeps the figures already typed.
    if (q == sets_[set - 1].question) return;
    SetupSet(q, set);
    Show(set);
}

void CSampWgtDlg::ModeChosen(int direct) {
    // Only a real change redraws. The sets are not set up again, so typed figures stay in them.
    if (direct_ == uint32_t(direct)) return;
    direct_ = uint32_t(direct);
    Refill();
}

void CSampWgtDlg::Note(const char* text) {
    pui::MessageBox(this, text, kTitle, pui::kMbOk | pui::kMbIconInformation);
}

// Tests every set, then builds and hands over the list. Any failure returns 0 after showing the
// set at fault, and nothing reaches the select before all sets have passed.
int CSampWgtDlg::CheckAndSave() {
    // Each pair of sets is compared once, and the later one is shown, as the set to change.
    for (int a = 0; a < kSets; ++a)
        for (int b = a + 1; b < kSets; ++b)
            if (sets_[a].question > 0 && sets_[a].question == sets_[b].question) {
                Show(b + 1);
                Note("Cannot weight on the same question more than once");
                return 0;
            }
    int used = 0, total = 0;
    for (int k = 1; k <= kSets; ++k) {
        const SET& s = sets_[k - 1];
        const int n = int(s.weight.size());
        // Sets without a question or positions are skipped here and in the filling loop below, so
        // total matches what is written.
        if (s.question <= 0 || n <= 0) continue;
        ++used;
        total += n;
        // Formats take the box first and the set second; the result is 0, so a caller can return
        // it directly.
        auto fail = [&](const char* format, int box) {
            Show(k);
            Note(RptDlg_Fmt(format, box, k).c_str());
            return 0;
        };
        double sum = 0;
        for (int j = 1; j <= n; ++j) {
            const size_t i = size_t(j - 1);
            if (direct_) {
                if (IsNoValue(s.weight[i]))
                    return fail("Weight for box %d of set %d is not a usable number", j);
                if (s.weight[i] < 0)
                    return fail("Weight for box %d of set %d cannot be negative", j);
                // Direct weights have no total to meet, so the checks on percents are passed over.
                continue;
            }
            if (IsNoValue(s.target[i]))
                return fail("Percent target for box %d of set %d is not a usable number", j);
            if (s.target[i] < 0)
                return fail("Percent target for box %d of set %d cannot be negative", j);
            // No weight can bring up an answer that nobody gave, so the user decides; any reply
            // but Yes stops the save.
            if (s.target[i] > 0 && s.sample[i] == 0) {
                Show(k);
                const std::string ask = RptDlg_Fmt(
                    "Non-zero percent target for box %d of set %d when actual data has zero "
                    "answers to re-weight.\r\n\r\nSave it anyway?",
                    j, k);
                if (pui::MessageBox(this, ask, kTitle, pui::kMbYesNo | pui::kMbIconQuestion) !=
                    pui::kIdYes)
                    return 0;
            }
            sum += s.target[i];
        }
        // The margin allows for rounding: three targets of 33.33 add to about 99.99 and pass,
        // while three of 33.3 add to 99.9 and are refused.
        if (!direct_ && (sum < 99.99 || sum > 100.01)) {
            Show(k);
            Note(RptDlg_Fmt("Target percents for set %d must add to 100%%", k).c_str());
            return 0;
        }
    }
    if (!used) {
        Note("No questions selected to weight or selections do not have any checkboxes.");
        return 0;
    }
    uint8_t* w = nullptr;
    if (FormWgt_New(&w, direct_ ? 1 : 0, total) != 0 || !w) return 0;
    int entry = 0;
    for (const SET& s : sets_) {
        const int n = int(s.weight.size());
        if (s.question <= 0 || n <= 0) continue;
        // Entries are packed from 0 without gaps. With sets 1 and 3 in use they become entries 0
        // and 1, so set 3's question comes back as set 2 when the dialog opens again.
        FormWgt_SetEntry(w, entry, s.question, 0, n);
        for (int b = 1; b <= n; ++b) {
            // The doubles are narrowed to float only here.
            if (float* p = FormWgt_WeightAt(w, entry, b)) Store(p, float(s.weight[size_t(b - 1)]));
            if (direct_) continue;
            if (float* p = FormWgt_TargetAt(w, entry, b)) Store(p, float(s.target[size_t(b - 1)]));
        }
        ++entry;
    }
    // Without a select the result counts as a failure. The list built here is freed either way.
    const int rc = sel_ ? FormSel_SetWeights(sel_, w) : -1;
    FormWgt_Free(&w);
    return rc == 0 ? 1 : 0;
}

void CSampWgtDlg::OnOK() {
    // The dialog stays open until the weights have been handed over.
    if (CheckAndSave() == 1) EndDialog(pui::kIdOk);
}
