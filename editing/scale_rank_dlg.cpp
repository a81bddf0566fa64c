// The forced-rank scale dialog and the level data it edits, which the
// editor keeps so that it outlives switches to other kinds.
#include "app/appglob.h"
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

enum : int { kColLabel = 1, kColLgd = 2, kColPts = 3, kCols = 3 };
constexpr int kLabelMax = 200;
constexpr uint32_t kRankTies = 0x4, kRankSkipping = 0x8, kRankRequireAll = 0x10;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

int SlotCount() {
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->slots >= 1 && t->slots <= kLangMax ? t->slots : 1;
}

// Every slot in use, in the table's order.
std::vector<int> SlotsInUse() {
    std::vector<int> out;
    const LANG_TABLE* t = Lang_ProjectTable();
    if (!t) return {0};
    for (int s = -1; Lang_NextSlot(t, &s);)
        out.push_back(s);
    return out;
}

LANG_TEXT_SET* NewLabel(const char* text) {
    LANG_TEXT_SET* set = nullptr;
    Lang_CreateTextSet(&set, SlotCount(), 1);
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

int RowOf(intptr_t lParam) {
    return int(uint16_t(uint32_t(lParam) & 0xFFFF));
}
int ColOf(intptr_t lParam) {
    return int(uint16_t(uint32_t(lParam) >> 16));
}

std::string OneLine(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

pui::Colour Face() {
    return pui::GetSysColour(pui::SysColour::ButtonFace);
}

} // namespace

// ---- The level data ----

void CScDlg_Rank::LoadRanks(CScEditor* ed) {
    SCALE_RCD* w = ed ? ed->Working() : nullptr;
    if (!w) return;
    ed->FreeLevelLabels();
    for (float& p : ed->levelPoints)
        p = Scale_NoValue();
    if (Scale_Kind(w) == SC_RANK) {
        ed->autoLegends = !w->rankLegends;
        ed->autoPoints = !w->rankValues;
        int count = Scale_RankCount(w);
        if (count > CScEditor::kMaxLevels) count = CScEditor::kMaxLevels;
        const int values = w->rankValues ? U()->ShoSize(w->rankValues) / 4 : 0;
        const int legendRoom = w->rankLegends ? U()->ShoSize(w->rankLegends) : 0;
        for (int j = 1; j <= count; ++j) {
            LANG_TEXT_SET* set = nullptr;
            Lang_NewTextSetFromLabel(w->rankLabels, &set, j - 1);
            ed->levelLabels[j - 1] = set ? set : NewLabel(nullptr);
            if (ed->autoPoints)
                ed->levelPoints[j - 1] = float(count - j + 1);
            else if (j <= values)
                ed->levelPoints[j - 1] = w->rankValues[j - 1];
            char* lg = ed->levelLegends[j - 1];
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
    if (!w->rankLabels) SC_VIA(w->rankLabels, Lang_CreateLabelSet(&p_, SlotCount()));
    for (int slot : SlotsInUse()) {
        if (!w->rankLabels || slot >= Lang_LabelSetEntries(w->rankLabels)) break;
        std::vector<const char*> texts;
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
    : CScDlg(1190, SC_RANK, 199, editor, parent) {
    const struct {
        int id;
        uint32_t bit;
    } bits[] = {{kTies, kRankTies}, {kSkipping, kRankSkipping}, {kRequireAll, kRankRequireAll}};
    for (const auto& b : bits) {
        const int id = b.id;
        const uint32_t bit = b.bit;
        On(pui::Notify::Clicked, id, [this, id, bit] {
            if (!filling_)
                sc_->rankFlags = IsItemChecked(id) ? sc_->rankFlags | bit : sc_->rankFlags & ~bit;
        });
    }
    On(pui::Notify::Clicked, kScHasNaBox, [this] {
        if (filling_) return;
        if (IsItemChecked(kScHasNaBox)) {
            sc_->flags |= kScHasNa;
            if (!sc_->naLabel || !sc_->naLabel[0]) SC_VIA(sc_->naLabel, U()->ShoStrCpy(&p_, "N/A"));
        } else {
            sc_->flags &= ~kScHasNa;
        }
    });
    for (int id : {kAutoPoints, kAutoLegends})
        On(pui::Notify::Clicked, id, [this, id] {
            if (filling_) return;
            ReadCells();
            (id == kAutoPoints ? ed_->autoPoints : ed_->autoLegends) = IsItemChecked(id) != 0;
            for (int n = 1; n <= Scale_RankCount(sc_); ++n)
                FillRow(n);
        });
    On(pui::Notify::Changed, kCount, [this] { CountTyped(false); });
    On(pui::Notify::KillFocus, kCount, [this] { CountTyped(true); });
    On(pui::Notify::Changed, kScExtEdit, [this] { ExtEditChanged(); });
    // The palette takes up the control after this notice: the caption
    // follows from the event loop.
    On(pui::Notify::SetFocus, kScExtEdit, [this] { PostMessage(kMsgCaption); });
    On(pui::Notify::KillFocus, kScExtEdit, [this] { PostMessage(kMsgCaption); });
    OnMsg(kMsgCaption, [this](uintptr_t, intptr_t) {
        SetCaption();
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (filling_) return intptr_t(0);
        const int row = RowOf(lp), col = ColOf(lp);
        if (col == kColLabel) {
            if (row != row_) SelectRow(row);
        } else if (row_) {
            SelectRow(0);
        }
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        if (filling_ || ColOf(lp) != kColLabel) return intptr_t(0);
        const int n = RowOf(lp);
        LANG_TEXT_SET* set = n >= 1 && n <= kMaxLevels + 1 ? ed_->levelLabels[n - 1] : nullptr;
        if (!set) return intptr_t(0);
        const std::string text = grid_.Grid()->GetValue(n, kColLabel);
        if (!text.empty() || Lang_GetText(set, ed_->CurLang(), 1))
            Lang_SetText(set, ed_->CurLang(), text.c_str());
        if (n == row_) LoadExtEdit();
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t key) {
        if (filling_ || key != pui::kKeyEnter) return intptr_t(0);
        if (grid_.Grid()->IsEditing()) grid_.Grid()->EndEdit();
        int r = 0, c = 0;
        if (grid_.Grid()->GetCurrentCell(r, c) && r < grid_.Grid()->GetRowCount())
            grid_.Grid()->SetCurrentCell(r + 1, c);
        return intptr_t(1);
    });
}

std::vector<pui::RichCtl*> CScDlg_Rank::LabelEdits() {
    return {&Rich(kScExtEdit)};
}

void CScDlg_Rank::InitKind() {
    RegisterLabelEdit(Rich(kScExtEdit), "");
    grid_.AttachToDlg(kScGrid, this, 0, 0, 1);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(kCols);
    grid_.SetColumn(kColLabel, "Label", 0, GRID_KIND_EDIT);
    grid_.SetColumn(kColLgd, "Lgd", 1, GRID_KIND_EDIT);
    grid_.SetColumn(kColPts, "Pts", 2, GRID_KIND_EDIT);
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

void CScDlg_Rank::SetRowCount(int count) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    if (count < kMinLevels) count = kMinLevels;
    if (count > kMaxLevels) count = kMaxLevels;
    ReadCells();
    Scale_SetRankCount(sc_, count);
    const int rows = g->GetRowCount();
    const bool was = filling_;
    filling_ = true;
    int current = 0;
    if (rows > count) {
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
    if (held != Scale_RankCount(sc_) || held != grid_.Grid()->GetRowCount()) SetRowCount(held);
}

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
    if (!ed_->levelLabels[n - 1]) {
        ed_->levelLabels[n - 1] = NewLabel(nullptr);
        ed_->levelPoints[n - 1] = Scale_NoValue();
        DefLegend(n, ed_->levelLegends[n - 1]);
    }
    const bool was = filling_;
    filling_ = true;
    const int saved = grid_.UnlockReadOnly();
    using K = pui::GridCtl::CellKind;
    LANG_TEXT_SET* set = ed_->levelLabels[n - 1];
    const bool breaks = Lang_TextHasBreaks(Lang_ProjectTable(), set) != 0;
    g->SetValue(n, kColLabel, OneLine(PlainOf(Lang_GetText(set, ed_->CurLang(), 1), kLabelMax)));
    g->SetCellKind(n, kColLabel, breaks ? K::ReadOnly : K::Edit);
    const bool shaded = breaks || (n == row_ && TextPal_Get().IsCurrentEdit(&Rich(kScExtEdit)));
    if (shaded)
        g->SetCellColours(n, kColLabel, 0, Face());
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
        g->SetCellColours(n, kColLgd, 0, Face());
    } else {
        g->SetCellKind(n, kColLgd, K::Edit);
        g->ClearCellColours(n, kColLgd);
    }
    if (ed_->autoPoints) {
        g->SetValue(n, kColPts, std::to_string(Scale_RankCount(sc_) - n + 1));
        g->SetCellKind(n, kColPts, K::ReadOnly);
        g->SetCellColours(n, kColPts, 0, Face());
    } else {
        g->SetCellKind(n, kColPts, K::Edit);
        g->ClearCellColours(n, kColPts);
    }
    grid_.RestoreReadOnly(saved);
    filling_ = was;
}

void CScDlg_Rank::SetCaption() {
    char text[80] = "Extended edit for label on level #:";
    if (row_) {
        const bool palette = TextPal_Get().IsCurrentEdit(&Rich(kScExtEdit));
        std::snprintf(
            text, sizeof text,
            palette ? "Edit label for choice %d:" : "Extended edit for label of choice %d:", row_);
    }
    SetItemText(kScExtCaption, text);
    if (row_) FillRow(row_);
}

void CScDlg_Rank::StoreExtEdit() {
    if (row_ < 1 || row_ > kMaxLevels || !ed_->levelLabels[row_ - 1]) return;
    LANG_TEXT_SET* set = ed_->levelLabels[row_ - 1];
    const std::string text = ReadLabelEdit(Rich(kScExtEdit));
    if (text.empty() && !Lang_GetText(set, ed_->CurLang(), 1)) return;
    Lang_SetText(set, ed_->CurLang(), text.c_str());
}

void CScDlg_Rank::LoadExtEdit() {
    LANG_TEXT_SET* set = row_ >= 1 && row_ <= kMaxLevels ? ed_->levelLabels[row_ - 1] : nullptr;
    const char* t = set ? Lang_GetText(set, ed_->CurLang(), 1) : nullptr;
    LoadLabelEdit(Rich(kScExtEdit), t ? t : "");
    EnableItem(kScExtEdit, set != nullptr);
}

void CScDlg_Rank::SelectRow(int row) {
    if (row_ && row_ != row) StoreExtEdit();
    const int old = row_;
    row_ = row >= 1 && row <= grid_.Grid()->GetRowCount() ? row : 0;
    LoadExtEdit();
    if (old && old != row_ && old <= grid_.Grid()->GetRowCount()) FillRow(old);
    SetCaption();
}

void CScDlg_Rank::ExtEditChanged() {
    if (filling_ || !row_) return;
    LANG_TEXT_SET* set = ed_->levelLabels[row_ - 1];
    if (!set) return;
    const std::string raw = ReadLabelEdit(Rich(kScExtEdit));
    const bool lineEnd = raw.find('\r') != std::string::npos || raw.find('\n') != std::string::npos;
    if (lineEnd) {
        Lang_SetText(set, ed_->CurLang(), OneLine(raw).c_str());
        LoadExtEdit();
    }
    const bool was = filling_;
    filling_ = true;
    const int saved = grid_.UnlockReadOnly();
    grid_.Grid()->SetValue(row_, kColLabel, OneLine(PlainOf(raw.c_str(), kLabelMax)));
    grid_.RestoreReadOnly(saved);
    filling_ = was;
    // A line end moves to the next level's label; it never adds a level.
    if (lineEnd && row_ < grid_.Grid()->GetRowCount()) {
        const int next = row_ + 1;
        filling_ = true;
        grid_.Grid()->SetCurrentCell(next, kColLabel);
        filling_ = was;
        SelectRow(next);
        GotoItem(kScExtEdit);
    }
}

void CScDlg_Rank::LanguageChanged(int, int newSlot) {
    if (!SlotInUse(newSlot) || newSlot == ed_->CurLang()) return;
    StoreExtEdit();
    const int cur = ed_->CurLang(), doc = ed_->DocLang();
    if (cur != doc && newSlot != doc)
        for (LANG_TEXT_SET* set : ed_->levelLabels)
            if (set) Lang_FillUnsetText(set, newSlot, cur);
    ed_->SetCurLang(newSlot);
    for (int n = 1; n <= Scale_RankCount(sc_); ++n)
        FillRow(n);
    LoadExtEdit();
}

bool CScDlg_Rank::Store(bool strict) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return false;
    StoreExtEdit();
    CountTyped(true);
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
    if (problem.empty() && blanks) {
        const int answer = pui::MessageBox(
            this,
            "One or more labels have ____ blanks.  If these are intended for 'other' answers "
            "there will be no data field for the answers.  You may need a checkbox scale."
            "\r\n\r\nSave this scale as labeled?",
            "Scale", pui::kMbYesNo | pui::kMbIconWarning);
        return answer == pui::kIdYes;
    }
    if (problem.empty()) return true;
    LoadExtEdit();
    Problem(problem);
    return false;
}
