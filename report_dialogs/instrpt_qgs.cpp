/*
 * Runs the page that chooses which questions and grid column groups an online report shows, and
 * with what captions. BuildRows turns the working copy's entries into rows_, which the grid
 * mirrors; cur_ is the 1-based row whose caption is in the editor, 0 or less for none. Edits stay
 * in rows_ and the editor until WriteEntries replaces the entry block, on leaving the page or
 * changing mode. SaveCaption must run before the current row or its state changes, or typed text
 * is lost. While busy_ is set, the page ignores notifications caused by its own updates.
 */
#include "appstate/appglob.h"
#include "app/dlg_pickers.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "project/docaccess.h"
#include "project/project.h"
#include "project/webrpt_help.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/qgroup.h"
#include "report_dialogs/instrpt.h"
#include "report_dialogs/rptdlg_util.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_refs.h"
#include "tiles/txsty.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

enum : int {
    kGrouped = 4798,
    kSeparate = 4799,
    kShowAll = 4724,
    kShowTabs = 4726,
    kShowNone = 4725,
    kGrid = 4796,
    kBox = 4802,
    kCustomize = 4792,
    kDefault = 4791,
    kEdit = 4790,
};
constexpr int kCaptionMax = 2000;
constexpr int kCellMax = 100;
constexpr int kTypedMax = 300;
constexpr int kLabelMax = 50;
constexpr int kGridTileKind = 2;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

std::string Plain(const std::string& ptc, int n) {
    return scaleutil::OneLine(scaleutil::PlainOf(ptc.c_str(), n));
}

} // namespace

// The result owns its captions: a kept text is duplicated, so either block can be freed without
// touching the other. The caller releases it with WebRpt_FreeEntries.
WEB_RPT_ENTRY* WebRpt_CopyEntries(const WEB_RPT_ENTRY* entries, int n) {
    if (!entries || n <= 0) return nullptr;
    MORVELL_UTIL* u = U();
    // The count is held to what the block's size can contain, so a count larger than the block
    // does not read past its end.
    n = std::min(n, int(u->ShoSize(entries) / long(sizeof(WEB_RPT_ENTRY))));
    if (n <= 0) return nullptr;
    void* block = nullptr;
    u->ShoAlloc(&block, int32_t(sizeof(WEB_RPT_ENTRY) * size_t(n)));
    auto* out = static_cast<WEB_RPT_ENTRY*>(block);
    if (!out) return nullptr;
    for (int i = 0; i < n; ++i) {
        // The structure copy also copies the caption pointer, which must be replaced below or both
        // blocks would own one string.
        out[i] = entries[i];
        const WEB_RPT_ENTRY& e = entries[i];
        const bool keep = !(e.flags & IRPT_HIDDEN) && (e.flags & IRPT_CUSTOM) && e.item != 0 &&
                          e.caption && e.caption[0];
        char* caption = nullptr;
        if (keep) u->ShoStrCpy(&caption, e.caption);
        out[i].caption = caption;
    }
    return out;
}

CInstRptQGS::CInstRptQGS() : CInstRpt_Page(kTemplateId, kHelpTopic) {
    On(pui::Notify::Clicked, kGrouped, [this] { ModeChosen(false); });
    On(pui::Notify::Clicked, kSeparate, [this] { ModeChosen(true); });
    On(pui::Notify::Clicked, kShowAll, [this] { ShowAll(1); });
    On(pui::Notify::Clicked, kShowNone, [this] { ShowAll(0); });
    On(pui::Notify::Clicked, kShowTabs, [this] { ShowAll(2); });
    On(pui::Notify::Clicked, kCustomize, [this] { Customize(true); });
    On(pui::Notify::Clicked, kDefault, [this] { Customize(false); });
    On(pui::Notify::Changed, kEdit, [this] { CaptionTyped(); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (!busy_ && !grid_.IsReadOnlyLocked()) CurCell(scaleutil::GridRow(lp));
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        if (!busy_ && !grid_.IsReadOnlyLocked())
            ShowCellChanged(scaleutil::GridRow(lp), scaleutil::GridCol(lp));
        return intptr_t(0);
    });
}

bool CInstRptQGS::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(4);
    grid_.SetColumn(kColItem, "Questions and Groups", 0, -1);
    grid_.SetColumn(kColShow, "Show", 1, GRID_KIND_CHECK);
    grid_.SetColumn(kColFig, "Fig", 1, -1);
    grid_.SetColumn(kColCaption, "Figure Caption", 0, -1);
    pui::RichCtl& edit = Rich(kEdit);
    edit.SetLimit(kCaptionMax);
    TextPal_Get().RegisterEdit(&edit, "", CaptionStyle(), 1, 0, 0, sh_ ? sh_->DocNumber() : 0, this,
                               true);
    return true;
}

void CInstRptQGS::OnDestroy() {
    TextPal_Get().UnregisterEdit(&Rich(kEdit));
    // The page owns the entries kept from the last mode change, and they go with it.
    WebRpt_FreeEntries(&keptCount_, &kept_);
    rows_.clear();
    built_ = false;
    cur_ = -1;
}

bool CInstRptQGS::OnSetActive() {
    CInstRpt_Page::OnSetActive();
    // Rows already built are kept, because they may hold changes; rebuilding from the entries is
    // needed only after a mode change.
    if (built_) {
        // The caption placement may have changed on the other page.
        Number();
        RefreshCaption();
        return true;
    }
    if (!sh_ || !sh_->Work()) return true;
    const bool separate = sh_->Work()->flags & IRPT_SEPARATE;
    CheckRadio(kGrouped, kSeparate, separate ? kSeparate : kGrouped);
    BuildRows();
    return true;
}

bool CInstRptQGS::CaptionsOn() const {
    const WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    return r && (r->flags & IRPT_CAPTIONS) != 0;
}

int CInstRptQGS::CaptionStyle() const {
    const WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    return r ? r->value42 : 0;
}

std::string CInstRptQGS::DefaultCaption(uint16_t item) const {
    char out[8 + WEBRPT_LABEL_MAX + 1] = "";
    P_MORVELL_UTIL mu;
    mu.Initialize(U());
    WebRpt_ItemLabel(&mu, item, out);
    return out;
}

// Lists the report's items in the order WebRpt_NextItem gives them. An item without an entry gets
// the all-zero one from Entry, which reads as shown with the default caption.
void CInstRptQGS::BuildRows() {
    pui::GridCtl* g = grid_.Grid();
    const WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!g || !r) return;
    busy_ = true;
    rows_.clear();
    // With no current row, the CurCell call at the end cannot save the editor's old text into a
    // new row.
    cur_ = 0;
    const int saved = grid_.UnlockReadOnly();
    g->SetRowCount(0);
    const bool separate = r->flags & IRPT_SEPARATE;
    QST_STORE* store = Qst_ProjectStore();
    const QGROUP_LIST* groups = QGroup_ProjectList();
    std::set<int> grids, qsts;
    std::vector<std::string> labels;
    auto add = [&](uint16_t item, const std::string& label, const WEB_RPT_ENTRY* e) {
        ROW row;
        row.item = item;
        row.hidden = e->flags & IRPT_HIDDEN;
        row.custom = e->flags & IRPT_CUSTOM;
        row.caption = row.custom && e->caption && e->caption[0] ? std::string(e->caption)
                                                                : DefaultCaption(item);
        rows_.push_back(row);
        labels.push_back(label);
    };
    auto addQst = [&](int q) {
        // A question is listed once, at its first place, even if it stands alone and also belongs
        // to a grid's column group.
        if (q <= 0 || !qsts.insert(q).second) return;
        char label[kLabelMax + 1];
        std::snprintf(label, sizeof label, "Q%d: ", q);
        if (const QST_RCD* rc = q <= Qst_Count(store) ? Qst_Get(store, q) : nullptr)
            Qst_CatRptLabelAnsi(rc, label, kLabelMax);
        add(uint16_t(q), label, sh_->Entry(q, 0));
    };
    int cursor = -3, q = 0, grid = 0;
    const DOCUMENT* doc = sh_->Doc();
    while (doc && doc->body && sh_->Web() &&
           WebRpt_NextItem(r, &cursor, doc->body, sh_->Web(), &q, &grid)) {
        if (q > 0) {
            addQst(q);
            continue;
        }
        const GRID_RCD* gr = grid > 0 ? Qst_GridSlot(store, grid) : nullptr;
        if (!gr || !grids.insert(grid).second) continue;
        for (int c = 1; c <= gr->cols; ++c) {
            const int d = Grid_GetColAutoGroup(gr, c);
            const QGROUP* qg = d > 0 ? QGroup_Get(groups, d) : nullptr;
            // A column without an automatic group has nothing to report and gets no row.
            if (!qg) continue;
            // Grouped, a column is one row whose item is the group number with the group bit set,
            // which keeps group 5 apart from question 5. Separate, the column's questions become
            // rows of their own.
            if (!separate) {
                add(uint16_t(d | WEBRPT_GROUP_BIT),
                    RptDlg_Fmt("Grid %d:%d: ", grid, c) + scaleutil::PlainOf(qg->name, 200),
                    sh_->Entry(0, d));
                continue;
            }
            for (int k = 0; k < qg->itemCount; ++k)
                addQst(ItemRef_QstNum(qg->items[k].item));
        }
    }
    g->SetRowCount(int(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int row = int(i) + 1;
        g->SetValue(row, kColItem, labels[i]);
        g->SetValue(row, kColShow, rows_[i].hidden ? "0" : "1");
        g->SetValue(row, kColCaption, rows_[i].hidden ? "" : Plain(rows_[i].caption, kCellMax));
        g->SetCellColours(row, kColShow, pui::Colour(0), scaleutil::FaceColour());
    }
    grid_.RestoreReadOnly(saved);
    busy_ = false;
    static constexpr uint16_t kPct[] = {42, 8, 8, 42};
    grid_.SetColWidthsPct(kPct, 4);
    built_ = true;
    Number();
    if (rows_.empty()) {
        RefreshCaption();
        for (int id : {int(kCustomize), int(kDefault), int(kEdit)})
            EnableItem(id, false);
        return;
    }
    g->SetCurrentCell(1, kColItem);
    // Setting the current cell may already have reported row 1; the call is made here only if it
    // did not.
    if (cur_ != 1) CurCell(1);
}

// Figure numbers count the shown rows alone: shown, hidden, shown gives 1, blank, 2. Any change to
// a row's hidden state must therefore renumber the whole grid.
void CInstRptQGS::Number() {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    const bool captions = CaptionsOn();
    // The earlier state is put back at the end, so a caller that is already busy stays busy.
    const bool was = busy_;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    int figure = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int row = int(i) + 1;
        const ROW& r = rows_[i];
        g->SetValue(row, kColFig, r.hidden ? "" : std::to_string(++figure));
        g->SetValue(row, kColCaption, !r.hidden && captions ? Plain(r.caption, kCellMax) : "");
        for (int col : {int(kColFig), int(kColCaption)}) {
            if (r.hidden || (col == kColCaption && !captions))
                g->SetCellColours(row, col, pui::Colour(0), scaleutil::FaceColour());
            else
                g->ClearCellColours(row, col);
        }
    }
    grid_.RestoreReadOnly(saved);
    busy_ = was;
}

// Shows the current row's caption in the editor, which can be typed in only when the row is shown,
// has a custom caption and the report uses captions. SaveCaption tests the same conditions before
// it reads the editor back.
void CInstRptQGS::RefreshCaption() {
    const bool captions = CaptionsOn();
    ROW* row = cur_ >= 1 && cur_ <= int(rows_.size()) ? &rows_[size_t(cur_ - 1)] : nullptr;
    const bool none = !captions || !row || row->hidden;
    const bool custom = !none && row->custom;
    busy_ = true;
    // Loading the text may raise a change notification, which busy_ keeps from CaptionTyped. The
    // default caption is a temporary string that lives until this call returns.
    TextPal_Get().LoadEditText(&Rich(kEdit),
                               none     ? ""
                               : custom ? row->caption.c_str()
                                        : DefaultCaption(row->item).c_str(),
                               CaptionStyle());
    busy_ = false;
    if (!captions)
        SetItemText(kBox, "No Captions");
    else if (row)
        SetItemText(kBox,
                    RptDlg_Fmt(none ? "No Caption for Row %d" : "Caption Edit for Row %d", cur_));
    CheckItem(kCustomize, custom ? 1 : 0);
    CheckItem(kDefault, !none && !custom ? 1 : 0);
    EnableItem(kEdit, custom);
    const bool buttons = captions && row && !row->hidden;
    EnableItem(kCustomize, buttons);
    EnableItem(kDefault, buttons);
}

void CInstRptQGS::SaveCaption() {
    if (!CaptionsOn() || cur_ < 1 || cur_ > int(rows_.size())) return;
    ROW& row = rows_[size_t(cur_ - 1)];
    // For such a row the editor holds an empty or default text, which must not overwrite the
    // custom caption the row still keeps.
    if (row.hidden || !row.custom) return;
    row.caption = InstRpt_ReadRich(Rich(kEdit), CaptionStyle(), sh_ ? sh_->Doc() : nullptr,
                                   kCaptionMax, true);
}

void CInstRptQGS::CurCell(int row) {
    // Saved while cur_ still names the row being left; afterwards the text would go to the new
    // row.
    SaveCaption();
    cur_ = row >= 1 && row <= int(rows_.size()) ? row : 0;
    RefreshCaption();
}

void CInstRptQGS::ShowCellChanged(int row, int col) {
    if (col != kColShow || row < 1 || row > int(rows_.size())) return;
    // Comes before the hidden flag changes, because SaveCaption skips a hidden row. The caption
    // stays in the row, so showing it again brings the text back.
    SaveCaption();
    rows_[size_t(row - 1)].hidden = grid_.GetCellText(row, kColShow) != "1";
    Number();
    RefreshCaption();
}

void CInstRptQGS::ShowAll(int how) {
    SaveCaption();
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    for (size_t i = 0; i < rows_.size(); ++i) {
        bool show = how == 1;
        // The choice follows the scale of the question the item refers to; an item of another
        // scale kind is hidden, even if it was shown before.
        if (how == 2) {
            const int kind = Scale_Kind(Qst_GetRefScaleRcd(rows_[i].item));
            show = kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK;
        }
        rows_[i].hidden = !show;
        g->SetValue(int(i) + 1, kColShow, show ? "1" : "0");
    }
    grid_.RestoreReadOnly(saved);
    busy_ = false;
    Number();
    RefreshCaption();
}

void CInstRptQGS::Customize(bool on) {
    if (cur_ < 1 || cur_ > int(rows_.size())) return;
    ROW& row = rows_[size_t(cur_ - 1)];
    if (on == row.custom) return;
    // The typed text is saved while the row still counts as custom. It stays in the row, so
    // choosing custom again restores it as long as the rows are not rebuilt.
    if (!on) SaveCaption();
    row.custom = on;
    RefreshCaption();
}

// Mirrors the typing in the grid cell as plain text. The row's caption itself changes later, when
// SaveCaption reads the formatted text.
void CInstRptQGS::CaptionTyped() {
    if (busy_ || cur_ < 1 || cur_ > int(rows_.size()) || !rows_[size_t(cur_ - 1)].custom) return;
    std::string t = Rich(kEdit).GetText();
    if (t.size() > size_t(kTypedMax)) t.resize(size_t(kTypedMax));
    std::string shown;
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 32) shown += c;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    grid_.Grid()->SetValue(cur_, kColCaption, shown);
    grid_.RestoreReadOnly(saved);
    busy_ = false;
}

// Replaces the working copy's entries with those of the rows. With modeChange set, it also carries
// over kept entries that the rows of the mode being left cannot represent.
void CInstRptQGS::WriteEntries(bool modeChange) {
    WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!r) return;
    SaveCaption();
    MORVELL_UTIL* u = U();
    int32_t count = r->count;
    WEB_RPT_ENTRY* entries = r->entries;
    // The record still points at the freed block until the end of this method, so nothing in
    // between may read its entries.
    WebRpt_FreeEntries(&count, &entries);
    const QGROUP_LIST* groups = QGroup_ProjectList();
    // Room for one entry per question and group, one spare, and the kept ones: 40 questions, 5
    // groups and 3 kept entries give 49. The block is cut to the used count below.
    const size_t room = size_t(std::max(Qst_Count(Qst_ProjectStore()), 0)) +
                        size_t(groups ? std::max(int(groups->count), 0) : 0) + 1 +
                        size_t(std::max(keptCount_, 0));
    void* block = nullptr;
    u->ShoAlloc(&block, int32_t(sizeof(WEB_RPT_ENTRY) * room));
    entries = static_cast<WEB_RPT_ENTRY*>(block);
    count = 0;
    auto put = [&](uint32_t flags, uint16_t item, const char* caption) {
        if (!entries || size_t(count) >= room) return;
        WEB_RPT_ENTRY e{};
        e.flags = flags;
        e.item = item;
        char* text = nullptr;
        if (caption && caption[0]) u->ShoStrCpy(&text, caption);
        e.caption = text;
        entries[count++] = e;
    };
    // A shown row with the default caption needs no entry, since a missing one reads back as just
    // that. A hidden row is written without its caption.
    for (const ROW& row : rows_) {
        if (row.hidden)
            put(IRPT_HIDDEN, row.item, nullptr);
        else if (row.custom)
            put(IRPT_CUSTOM, row.item, row.caption.c_str());
    }
    if (modeChange) {
        // The flag still names the mode being left. Leaving separate mode carries the group
        // entries, so a group hidden earlier is hidden again on return. Leaving grouped mode
        // carries entries of questions that sit in a grid tile; other questions have rows and were
        // written above.
        const bool separate = r->flags & IRPT_SEPARATE;
        TILE_LIST* body = sh_->Doc() ? sh_->Doc()->body : nullptr;
        for (int i = 0; i < keptCount_ && kept_; ++i) {
            const WEB_RPT_ENTRY& e = kept_[i];
            const bool group = e.item & WEBRPT_GROUP_BIT;
            bool carry = false;
            if (!separate && !group && body) {
                const int at = Tile_FindQst(body, e.item);
                carry = at > 0 && Tile_GetKindAt(body, at) == kGridTileKind;
            } else if (separate && group) {
                carry = true;
            }
            if (carry) put(e.flags, e.item, e.caption);
        }
        WebRpt_FreeEntries(&keptCount_, &kept_);
    }
    if (count == 0) {
        u->ShoFree(&block);
        entries = nullptr;
    } else {
        block = entries;
        // Resizing may move the block, so the pointer is taken again afterwards.
        u->ShoReSize(&block, int32_t(sizeof(WEB_RPT_ENTRY) * size_t(count)));
        entries = static_cast<WEB_RPT_ENTRY*>(block);
    }
    r->entries = entries;
    r->count = count;
}

void CInstRptQGS::Leave() {
    // A page that was never shown has no rows, and writing them would wipe the entries the report
    // came with.
    if (built_) WriteEntries(false);
}

void CInstRptQGS::ModeChosen(bool separate) {
    WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!r || busy_ || bool(r->flags & IRPT_SEPARATE) == separate) return;
    pui::WaitCursor wait;
    // The order matters: the rows are written under the old flag, then copied for the next change,
    // and only then does the flag switch. The maps must be rebuilt before BuildRows, which finds
    // the new entries through them.
    WriteEntries(true);
    kept_ = WebRpt_CopyEntries(r->entries, r->count);
    // Counted from the copy's own size, as the copy may hold fewer entries than the record's
    // count.
    keptCount_ = kept_ ? int32_t(U()->ShoSize(kept_) / long(sizeof(WEB_RPT_ENTRY))) : 0;
    r->flags = separate ? r->flags | IRPT_SEPARATE : r->flags & ~IRPT_SEPARATE;
    sh_->RemapEntries();
    BuildRows();
}
