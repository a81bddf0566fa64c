// The forced-rank scale dialog and the level data it edits, which the
// editor keeps so that it outlives switches to other kinds.
#include "appstate/appglob.h"
#include "app/textpal.h"
#include "editing/scale_dlg.h"
#include "editing/scale_util.h"
#include "questionnaire/languages.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale.h"
#include "util/packedstr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace scaleutil;

namespace {

// Edits a forced-rank scale whose levels each have a label, a legend of one or two characters and
// a point value. LoadRanks unpacks the scale record into the editor's level arrays, the dialog
// works on those arrays through the grid, and StoreRanks packs them back. Legends and points can
// each be automatic: the grid then shows computed values and StoreRanks leaves the record's array
// null, which LoadRanks reads as automatic again. Labels are stored as cells are edited, whereas
// typed legends and points stay in the grid until ReadCells or Store collects them.
enum : int { kColLabel = 1, kColLgd = 2, kColPts = 3, kCols = 3 };
constexpr int kLabelMax = 200;
constexpr uint32_t kRankTies = 0x4, kRankSkipping = 0x8, kRankRequireAll = 0x10;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

// Puts the same text in each language slot in use. A null text gives a set with nothing filled in,
// and the result is null if no set could be created.
LANG_TEXT_SET* NewLabel(const char* text) {
    LANG_TEXT_SET* set = nullptr;
    Lang_CreateTextSet(&set, LangSlots(), 1);
    if (set && text)
        for (int s : SlotsInUse())
            Lang_SetText(set, s, text);
    return set;
}

void DefLegend(int n, char* out) {
    char l[3] = {};
    Scale_MakeDefLegend(n, nullptr, l);
    out[0] = l[0];
    out[1] = l[1];
    out[2] = 0;
}

} // namespace

// ---- The level data ----

void CScDlg_Rank::LoadRanks(CScEditor* ed) {
    SCALE_RCD* w = ed ? ed->Working() : nullptr;
    if (!w) return;
    ed->FreeLevelLabels();
    // Levels that get no value further down keep this mark, such as level 5 when rankValues has
    // only 4 entries.
    for (float& p : ed->levelPoints)
        p = Scale_NoValue();
    if (Scale_Kind(w) == SC_RANK) {
        ed->autoLegends = !w->rankLegends;
        ed->autoPoints = !w->rankValues;
        int count = Scale_RankCount(w);
        if (count > CScEditor::kMaxLevels) count = CScEditor::kMaxLevels;
        // The sizes come from the blocks themselves, so a block too short for the rank count is
        // not read past its end.
        const int values = w->rankValues ? U()->ShoSize(w->rankValues) / 4 : 0;
        const int legendRoom = w->rankLegends ? U()->ShoSize(w->rankLegends) : 0;
        for (int j = 1; j <= count; ++j) {
            LANG_TEXT_SET* set = nullptr;
            Lang_NewTextSetFromLabel(w->rankLabels, &set, j - 1);
            ed->levelLabels[j - 1] = set ? set : NewLabel(nullptr);
            // The first choice is worth the most: with 5 levels, level 1 gets 5 and level 5 gets
            // 1.
            if (ed->autoPoints)
                ed->levelPoints[j - 1] = float(count - j + 1);
            else if (j <= values)
                ed->levelPoints[j - 1] = w->rankValues[j - 1];
            char* lg = ed->levelLegends[j - 1];
            // Level j has its characters at bytes 2j+2 and 2j+3, so level 1 uses bytes 4 and 5 and
            // needs a block of at least 6. A zero first character counts as no legend and gives
            // the default.
            if (w->rankLegends && 2 * j + 4 <= legendRoom && w->rankLegends[2 * j + 2]) {
                lg[0] = char(w->rankLegends[2 * j + 2]);
                lg[1] = char(w->rankLegends[2 * j + 3]);
                lg[2] = 0;
            } else {
                DefLegend(j, lg);
            }
        }
        return;
    }
    // A scale of another kind starts with two choices, so that the rank dialog has rows to show
    // after a switch. If the kind stays another, StoreRanks sets the count back to 0.
    ed->levelLabels[0] = NewLabel("First");
    ed->levelLabels[1] = NewLabel("Second");
    DefLegend(1, ed->levelLegends[0]);
    DefLegend(2, ed->levelLegends[1]);
    ed->levelPoints[0] = 2;
    ed->levelPoints[1] = 1;
    ed->autoLegends = ed->autoPoints = true;
    Scale_SetRankCount(w, 2);
}

void CScDlg_Rank::StoreRanks(CScEditor* ed) {
    SCALE_RCD* w = ed ? ed->Working() : nullptr;
    if (!w) return;
    if (Scale_Kind(w) != SC_RANK) {
        SC_VIA(w->rankLabels, Lang_FreeLabelSet(&p_));
        w->rankLabels = nullptr;
        SC_VIA(w->rankValues, U()->ShoFree(&p_));
        w->rankValues = nullptr;
        SC_VIA(w->rankLegends, U()->ShoFree(&p_));
        w->rankLegends = nullptr;
        Scale_SetRankCount(w, 0);
        return;
    }
    const int count = Scale_RankCount(w);
    if (!w->rankLabels) SC_VIA(w->rankLabels, Lang_CreateLabelSet(&p_, LangSlots()));
    for (int slot : SlotsInUse()) {
        if (!w->rankLabels || slot >= Lang_LabelSetEntries(w->rankLabels)) break;
        std::vector<const char*> texts;
        // A label missing in this language becomes an empty string, so that positions in the list
        // still match the levels.
        for (int j = 0; j < count; ++j) {
            const char* t =
                ed->levelLabels[j] ? Lang_GetText(ed->levelLabels[j], slot, 1) : nullptr;
            texts.push_back(t ? t : "");
        }
        PACKEDSTR* list = nullptr;
        if (count > 0) ::Create(&list, count, int(sizeof(const char*)), texts.data());
        Lang_SetLabelList(w->rankLabels, slot, &list);
        U()->ShoFree(&list);
    }
    if (ed->autoPoints) {
        SC_VIA(w->rankValues, U()->ShoFree(&p_));
        w->rankValues = nullptr;
    } else {
        // The array has one entry more than there are levels, for the closing no-value mark: 3
        // levels take 16 bytes, with the mark at index 3.
        SC_VIA(w->rankValues, U()->ShoReSize(&p_, int32_t(4 * (count + 1))));
        if (w->rankValues) {
            for (int j = 0; j < count; ++j)
                w->rankValues[j] = ed->levelPoints[j];
            w->rankValues[count] = Scale_NoValue();
        }
    }
    if (ed->autoLegends) {
        SC_VIA(w->rankLegends, U()->ShoFree(&p_));
        w->rankLegends = nullptr;
    } else {
        Scale_InitLegends(w);
        for (int j = 1; w->rankLegends && j <= count; ++j) {
            w->rankLegends[2 * j + 2] = uint8_t(ed->levelLegends[j - 1][0]);
            w->rankLegends[2 * j + 3] = uint8_t(ed->levelLegends[j - 1][1]);
        }
    }
}

// ---- The dialog ----

CScDlg_Rank::CScDlg_Rank(CScEditor* editor, pui::Wnd* parent)
    : CScDlg_Labels(1190, SC_RANK, 199, editor, parent) {
    const struct {
        int id;
        uint32_t bit;
    } bits[] = {{kTies, kRankTies}, {kSkipping, kRankSkipping}, {kRequireAll, kRankRequireAll}};
    for (const auto& b : bits) {
        // The handler runs long after the loop has ended, so it captures copies of the id and the
        // bit.
        const int id = b.id;
        const uint32_t bit = b.bit;
        On(pui::Notify::Clicked, id, [this, id, bit] {
            if (!filling_)
                sc_->rankFlags = IsItemChecked(id) ? sc_->rankFlags | bit : sc_->rankFlags & ~bit;
        });
    }
    for (int id : {kAutoPoints, kAutoLegends})
        On(pui::Notify::Clicked, id, [this, id] {
            if (filling_) return;
            // The cells have to be read under the old setting, since ReadCells skips automatic
            // columns. Typed points are thus kept when automatic points go on, and shown again
            // when they go off.
            ReadCells();
            (id == kAutoPoints ? ed_->autoPoints : ed_->autoLegends) = IsItemChecked(id) != 0;
            RedrawAll();
        });
    On(pui::Notify::Changed, kCount, [this] { CountTyped(false); });
    On(pui::Notify::KillFocus, kCount, [this] { CountTyped(true); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (filling_) return intptr_t(0);
        const int row = GridRow(lp), col = GridCol(lp);
        if (col == kColLabel) {
            if (row != row_) SelectRow(row);
        } else if (row_) {
            SelectRow(0);
        }
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        if (!filling_ && GridCol(lp) == kColLabel) LabelCellStored(GridRow(lp));
        return intptr_t(0);
    });
}

void CScDlg_Rank::InitKind() {
    AttachGrid(
        {{"Label", 0, GRID_KIND_EDIT}, {"Lgd", 1, GRID_KIND_EDIT}, {"Pts", 2, GRID_KIND_EDIT}});
    pui::GridCtl& g = *grid_.Grid();
    int count = Scale_RankCount(sc_);
    if (count < kMinLevels) count = kMinLevels;
    if (count > kMaxLevels) count = kMaxLevels;
    SetItemText(kCount, std::to_string(count));
    Item(kSpin).SetRange(kMinLevels, kMaxLevels);
    Item(kSpin).SetPos(count);
    CheckItem(kScHasNaBox, Scale_HasNa(sc_) ? 1 : 0);
    CheckItem(kTies, (sc_->rankFlags & kRankTies) ? 1 : 0);
    CheckItem(kSkipping, (sc_->rankFlags & kRankSkipping) ? 1 : 0);
    CheckItem(kRequireAll, (sc_->rankFlags & kRankRequireAll) ? 1 : 0);
    CheckItem(kAutoPoints, ed_->autoPoints ? 1 : 0);
    CheckItem(kAutoLegends, ed_->autoLegends ? 1 : 0);
    SetRowCount(count);
    static const uint16_t kPct[kCols] = {80, 10, 10};
    grid_.SetColWidthsPct(kPct, kCols);
    g.SetCurrentCell(1, kColLabel);
    SelectRow(1);
}

LANG_TEXT_SET* CScDlg_Rank::LabelOf(int row) const {
    return row >= 1 && row <= kMaxLevels ? ed_->levelLabels[row - 1] : nullptr;
}

// Covers the whole array and not just the rows shown, so a language change also fills the labels
// of levels beyond the present count.
std::vector<LANG_TEXT_SET*> CScDlg_Rank::AllLabels() const {
    std::vector<LANG_TEXT_SET*> out;
    for (LANG_TEXT_SET* set : ed_->levelLabels)
        if (set) out.push_back(set);
    return out;
}

void CScDlg_Rank::RedrawAll() {
    for (int n = 1; n <= Scale_RankCount(sc_); ++n)
        FillRow(n);
}

const char* CScDlg_Rank::CaptionFormat(bool palette) const {
    return palette ? "Edit label for choice %d:" : "Extended edit for label of choice %d:";
}

// Enter moves to the next row only.
void CScDlg_Rank::EnterKey() {
    int r = 0, c = 0;
    if (grid_.Grid()->GetCurrentCell(r, c) && r < grid_.Grid()->GetRowCount())
        grid_.Grid()->SetCurrentCell(r + 1, c);
}

// Level data past the new count stays in the editor. Going from 5 rows to 3 and back to 5 shows
// the old labels of 4 and 5 again, because FillRow makes a label only where there is none.
void CScDlg_Rank::SetRowCount(int count) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    if (count < kMinLevels) count = kMinLevels;
    if (count > kMaxLevels) count = kMaxLevels;
    // Removing or refilling rows would lose typed legends and points, so they are read first. The
    // count is set before FillRow runs, because automatic points are worked out from it.
    ReadCells();
    Scale_SetRankCount(sc_, count);
    const int rows = g->GetRowCount();
    const bool was = filling_;
    filling_ = true;
    int current = 0;
    if (rows > count) {
        // The text has to be saved while its row is still selected. With row_ at 0, the SelectRow
        // at the end does not store it again.
        if (row_ > count) {
            StoreExtEdit();
            row_ = 0;
        }
        g->RemoveRows(count + 1, rows - count);
        current = count;
    } else if (rows < count) {
        g->InsertRows(rows + 1, count - rows);
        current = rows + 1;
    }
    // Automatic points follow the count on every row.
    for (int n = 1; n <= count; ++n)
        FillRow(n);
    // When the grid had no rows before, the selection is left to the caller: InitKind sets the
    // cell and the row itself.
    if (current && rows) g->SetCurrentCell(current, kColLabel);
    filling_ = was;
    if (current && rows) SelectRow(current);
}

void CScDlg_Rank::CountTyped(bool leaving) {
    if (filling_) return;
    bool ok = false;
    const long v = Item(kCount).GetInt(&ok);
    if (!ok) return;
    const int held = v < kMinLevels ? kMinLevels : v > kMaxLevels ? kMaxLevels : int(v);
    if (held != v) {
        // A count outside the spin's range is held to it once the box is left.
        if (!leaving) return;
        filling_ = true;
        SetItemText(kCount, std::to_string(held));
        filling_ = false;
    }
    Item(kSpin).SetPos(held);
    // Both counts are compared, so a call that changes nothing does not refill the rows.
    if (held != Scale_RankCount(sc_) || held != grid_.Grid()->GetRowCount()) SetRowCount(held);
}

// Automatic columns are skipped, so computed text does not replace values typed earlier. An empty
// point cell means no value, while text that is not a number leaves the earlier value in place.
void CScDlg_Rank::ReadCells() {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    for (int n = 1; n <= g->GetRowCount() && n <= kMaxLevels; ++n) {
        if (!ed_->autoLegends) {
            const std::string lg = Trim(grid_.GetCellText(n, kColLgd));
            char* l = ed_->levelLegends[n - 1];
            l[0] = lg.size() > 0 ? lg[0] : 0;
            l[1] = lg.size() > 1 ? lg[1] : 0;
            l[2] = 0;
        }
        if (!ed_->autoPoints) {
            const std::string p = Trim(grid_.GetCellText(n, kColPts));
            double d = 0;
            if (p.empty())
                ed_->levelPoints[n - 1] = Scale_NoValue();
            else if (ReadDecimal(p, &d))
                ed_->levelPoints[n - 1] = float(d);
        }
    }
}

void CScDlg_Rank::FillRow(int n) {
    pui::GridCtl* g = grid_.Grid();
    if (!g || n < 1 || n > kMaxLevels) return;
    // A null label marks a level not set up yet. It gets an empty label, no point value and the
    // default legend.
    if (!ed_->levelLabels[n - 1]) {
        ed_->levelLabels[n - 1] = NewLabel(nullptr);
        ed_->levelPoints[n - 1] = Scale_NoValue();
        DefLegend(n, ed_->levelLegends[n - 1]);
    }
    // The former state is put back, not false, because SetRowCount calls this with filling_
    // already on and needs it to stay on.
    const bool was = filling_;
    filling_ = true;
    const int saved = grid_.UnlockReadOnly();
    using K = pui::GridCtl::CellKind;
    LANG_TEXT_SET* set = ed_->levelLabels[n - 1];
    // A label with breaks is flattened to one line for its cell. The cell is read-only because
    // storing that text back would lose the breaks; the extended edit is the place to change it.
    const bool breaks = Lang_TextHasBreaks(Lang_ProjectTable(), set) != 0;
    g->SetValue(n, kColLabel, OneLine(PlainOf(Lang_GetText(set, ed_->CurLang(), 1), kLabelMax)));
    g->SetCellKind(n, kColLabel, breaks ? K::ReadOnly : K::Edit);
    const bool shaded = breaks || (n == row_ && PaletteOnExtEdit());
    if (shaded)
        g->SetCellColours(n, kColLabel, 0, FaceColour());
    else
        g->ClearCellColours(n, kColLabel);
    if (!ed_->autoLegends) {
        const char* l = ed_->levelLegends[n - 1];
        g->SetValue(n, kColLgd, std::string(l, strnlen(l, 2)));
    }
    if (!ed_->autoPoints) {
        const float p = ed_->levelPoints[n - 1];
        g->SetValue(n, kColPts, Scale_IsNoValue(p) ? std::string() : Fmt1(p));
    }
    grid_.RestoreReadOnly(saved);
    filling_ = was;
    RefreshRowCells(n);
}

// Computed legends and points go to the grid only, so the values held in the level arrays survive
// while a column is automatic. With 5 levels, row 2 shows 5 - 2 + 1 = 4 points.
void CScDlg_Rank::RefreshRowCells(int n) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    const bool was = filling_;
    filling_ = true;
    const int saved = grid_.UnlockReadOnly();
    using K = pui::GridCtl::CellKind;
    if (ed_->autoLegends) {
        char l[3] = {};
        DefLegend(n, l);
        g->SetValue(n, kColLgd, l);
        g->SetCellKind(n, kColLgd, K::ReadOnly);
        g->SetCellColours(n, kColLgd, 0, FaceColour());
    } else {
        g->SetCellKind(n, kColLgd, K::Edit);
        g->ClearCellColours(n, kColLgd);
    }
    if (ed_->autoPoints) {
        g->SetValue(n, kColPts, std::to_string(Scale_RankCount(sc_) - n + 1));
        g->SetCellKind(n, kColPts, K::ReadOnly);
        g->SetCellColours(n, kColPts, 0, FaceColour());
    } else {
        g->SetCellKind(n, kColPts, K::Edit);
        g->ClearCellColours(n, kColPts);
    }
    grid_.RestoreReadOnly(saved);
    filling_ = was;
}

// With strict off, the rows are only collected and their problems go unreported. With strict on,
// the loop stops at the first row with a problem, which is shown, and the result is false.
bool CScDlg_Rank::Store(bool strict) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return false;
    // Text still in the extended edit and a count not yet taken up have to go in before the rows
    // are checked, as CountTyped can add or remove rows.
    StoreExtEdit();
    CountTyped(true);
    // Other bits of rankFlags are kept: 0x5 with only the skipping box checked becomes 0x1 and
    // then 0x9.
    uint32_t f = sc_->rankFlags & ~(kRankTies | kRankSkipping | kRankRequireAll);
    if (IsItemChecked(kTies)) f |= kRankTies;
    if (IsItemChecked(kSkipping)) f |= kRankSkipping;
    if (IsItemChecked(kRequireAll)) f |= kRankRequireAll;
    sc_->rankFlags = f;
    if (!ed_->CheckName(this, strict)) return false;
    std::string problem;
    bool blanks = false;
    char text[240];
    const int rows = g->GetRowCount();
    for (int i = 1; i <= rows && i <= kMaxLevels; ++i) {
        std::string found;
        // The limit here is 1000 and not kLabelMax, so that a label over 200 characters can be
        // told from one that just fits.
        const std::string label =
            PlainOf(Lang_GetText(ed_->levelLabels[i - 1], ed_->CurLang(), 1), 1000);
        if (label.empty()) {
            std::snprintf(text, sizeof text, "Choice %d does not have the required label.", i);
            found = text;
        } else if (label.size() > size_t(kLabelMax)) {
            std::snprintf(text, sizeof text,
                          "Choice %d has a label over 200 characters long.  Please shorten it", i);
            found = text;
        }
        if (label.find("____") != std::string::npos) blanks = true;
        if (!ed_->autoLegends) {
            const std::string lg = Trim(grid_.GetCellText(i, kColLgd));
            // found is still empty only if the label passed, so a label problem is reported ahead
            // of a legend problem. Without strict, a legend such as ABC is cut to AB below.
            if (strict && found.empty() && (lg.empty() || lg.size() > 2)) {
                std::snprintf(text, sizeof text,
                              "A 1 or 2 character legend is required for choice %d.", i);
                found = text;
            }
            char* l = ed_->levelLegends[i - 1];
            l[0] = lg.size() > 0 ? lg[0] : 0;
            l[1] = lg.size() > 1 ? lg[1] : 0;
            l[2] = 0;
        }
        if (!ed_->autoPoints) {
            const std::string p = Trim(grid_.GetCellText(i, kColPts));
            double d = 0;
            if (p.empty()) {
                ed_->levelPoints[i - 1] = Scale_NoValue();
            } else if (ReadDecimal(p, &d)) {
                ed_->levelPoints[i - 1] = float(d);
            } else if (strict && found.empty()) {
                std::snprintf(text, sizeof text,
                              "The point value for choice %d must be a number to use in totals "
                              "and other value statistics, or left blank to be ignored.",
                              i);
                found = text;
            }
        }
        if (problem.empty()) problem = found;
        if (strict && !problem.empty()) break;
    }
    if (!strict) return true;
    // The question about blanks comes up only when no row has a problem, and its answer becomes
    // the result.
    if (problem.empty() && blanks) {
        return AskBlanks("You may need a checkbox scale.");
    }
    if (problem.empty()) return true;
    LoadExtEdit();
    Problem(problem);
    return false;
}
