/*
 * Shows the answer fields a data pipe can carry as rows of a grid and turns the filled rows back
 * into the pipe's item array. Activating the page builds the grid again when the pipe's layout or
 * split flag differs from the one it was built for, and leaving the page stores the rows. Hidden
 * columns hold the question, part and box of a row, so the code reads a row's identity from the
 * grid itself. Moving the current cell sets row_ and scale_, which decide whether the map list and
 * its buttons work for that row. The field map text is made from the stored items, not from the
 * grid, so the rows must be stored before it is copied.
 */
#include "publish_ui/pipe_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/log_text.h"
#include "interchange_ui/scimpexp_dlg.h"
#include "project/doc.h"
#include "publish_ui/pipe_dlg.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "questionnaire/scale_map.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_refs.h"
#include "util/packedstr.h"
#include "webgen/web_config_pipes.h"

namespace {

enum : int {
    kGrid = 4751,
    kMapLabel = 4788,
    kMapList = 4733,
    kCopyMap = 4734,
    kInsMap = 4735,
    kModMap = 4736,
    kDelMap = 4737,
    kFillNext = 5307,
    kFieldMap = 5308,
};

// With this bit set, BuildGrid asks the field walk to split answers, and a multi-answer checkbox
// scale no longer takes a map.
constexpr uint32_t kSeparate = 1u << 4;
// Makes AnswerValues describe checkbox and rank answers by their labels instead of their numbers.
constexpr uint32_t kLabels = 1u << 5;
// Masks bits 7 to 10 of a scale's flags. The masked bits are compared in place, without shifting,
// with 0x100 and 0x180.
constexpr uint32_t kWrittenSubKind = 0x780;

// Heading and cell kind of the first column, and the widths of the eight columns in percent. A
// width of 0 hides a column, as for the question, part and box columns.
struct LAYOUT_DEF {
    const char* field;
    int fieldKind;
    uint16_t widths[8];
};
// Indexed by the PIPE_LAYOUT_ values, so the order here must follow that enum. The last two
// layouts give the key column no width, because AddFieldRow fills no key for them.
const LAYOUT_DEF kLayouts[5] = {
    {"Field Name", GRID_KIND_EDIT, {28, 8, 32, 24, 0, 0, 0, 8}},
    {"Field Name", GRID_KIND_EDIT, {28, 8, 32, 24, 0, 0, 0, 8}},
    {"Field Number", GRID_KIND_EDIT, {20, 8, 36, 26, 0, 0, 0, 8}},
    {"Field Name", GRID_KIND_EDIT, {28, 0, 38, 26, 0, 0, 0, 8}},
    {"Field Out", GRID_KIND_CHECK, {18, 0, 44, 30, 0, 0, 0, 8}},
};

MORVELL_UTIL* U() {
    return App_GetUtil();
}

// Plain text of formatted text, at most n characters.
std::string Plain(const char* ptc, int n = 200) {
    if (!ptc || !*ptc) return {};
    // One byte more than n leaves room for the closing zero, which the strlen below needs to find
    // the real length.
    std::string out(size_t(n) + 1, '\0');
    U()->PtcToAnsi(out.data(), ptc, n);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A null scale gives false, so callers can pass the result of a failed lookup.
bool IsMultiCheckbox(const SCALE_RCD* s) {
    return s && Scale_Kind(s) == SC_CHECKBOX && Scale_IsMulti(s);
}

// Whether a question's answer field can be the key: not a multi-answer
// checkbox scale, not a short multi-answer written scale.
bool KeyableScale(const SCALE_RCD* s) {
    // A question without a scale passes both tests and so counts as keyable.
    if (IsMultiCheckbox(s)) return false;
    return !(s && Scale_Kind(s) == SC_WRITTEN && (s->flags & kWrittenSubKind) == 0x100);
}

// The text is cut at 63 characters. A format with one %d ignores b, so one-number callers can
// leave it out.
std::string Fmt(const char* f, int a, int b = 0) {
    char t[64];
    std::snprintf(t, sizeof t, f, a, b);
    return t;
}

} // namespace

// The low four bits of the flags are the pipe's kind, and for kind 1 bit 6 decides between names
// and plain output. Flags 0x41 give PIPE_LAYOUT_ASCII_NAMES and 0x01 gives
// PIPE_LAYOUT_ASCII_PLAIN. A null pipe counts as kind 0, and kinds other than 0, 1 and 4 share the
// SQL layout.
int CWexPipeFields::LayoutOf(const DATA_PIPE* p) {
    switch (p ? p->flags & 0xF : 0) {
    case 0:
        return PIPE_LAYOUT_ASCII_IN;
    case 1:
        return (p->flags & (1u << 6)) ? PIPE_LAYOUT_ASCII_NAMES : PIPE_LAYOUT_ASCII_PLAIN;
    case 4:
        return PIPE_LAYOUT_STATUS;
    default:
        return PIPE_LAYOUT_SQL;
    }
}

bool CWexPipeFields::OnInitDialog() {
    sheet_->SetHelp(kHelp);
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    attached_ = true;
    Item(kCopyMap).SetImage(GDIx_iconCamera());
    Item(kInsMap).SetImage(GDIx_iconInsH());
    Item(kModMap).SetImage(GDIx_iconModH());
    Item(kDelMap).SetImage(GDIx_iconDelH());
    // What stands above is done again for each new window, while the handlers below would be
    // registered twice if a second build got past this test.
    if (!FirstBuild()) return true;
    // The row travels in the low 16 bits of lp and the column in the next 16, so 0x00010003 means
    // row 3, column 1.
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        CurrentMoved(int(uint16_t(lp)), int(uint16_t(lp >> 16)));
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        const int row = int(uint16_t(lp)), col = int(uint16_t(lp >> 16));
        // A chosen radio cell holds "0". SetKey writes "-1" into the other rows, and as those
        // changes fail this test they do not call SetKey again.
        if (col == kColKey && grid_.Grid()->GetValue(row, kColKey) == "0") SetKey(row);
        return intptr_t(0);
    });
    On(pui::Notify::SelChange, kMapList, [this] {
        pui::Control& l = Item(kMapList);
        int sel = l.GetCurSel();
        // The item data is the map number, with 0 for the scale's own numbers and labels.
        if (sel >= 0) SetRowMap(int(l.GetItemData(sel)));
    });
    On(pui::Notify::Clicked, kCopyMap, [this] { EditScaleMap(CScImpExpDlg::kModeCopy); });
    On(pui::Notify::Clicked, kInsMap, [this] { EditScaleMap(CScImpExpDlg::kModeNew); });
    On(pui::Notify::Clicked, kModMap, [this] { EditScaleMap(CScImpExpDlg::kModeEdit); });
    On(pui::Notify::Clicked, kDelMap, [this] { DeleteMap(); });
    On(pui::Notify::Clicked, kFillNext, [this] { FillNext(); });
    On(pui::Notify::Clicked, kFieldMap, [this] { CopyFieldMap(); });
    return true;
}

// Kind 4 takes no maps, so the map controls go with it. Filling in the next number makes sense for
// kind 0 alone, whose fields are matched by number.
void CWexPipeFields::ShowButtons() {
    const int kind = Kind();
    for (int id : {kMapLabel, kMapList, kCopyMap, kInsMap, kModMap, kDelMap})
        ShowItem(id, kind != 4);
    ShowItem(kFillNext, kind == 0);
    ShowItem(kFieldMap, kind <= 1 && App_HasHostingExt());
}

bool CWexPipeFields::OnSetActive() {
    ShowButtons();
    const bool split = (pipe_->flags & kSeparate) != 0;
    // Both the set of rows and the meaning of the first column depend on the layout and the split
    // flag, so a change in either makes the present grid useless. Otherwise the grid keeps what
    // was typed.
    if (!built_ || layout_ != LayoutOf(pipe_) || split_ != split) BuildGrid();
    // With no row to make current, the row state and the map controls are reset directly.
    if (grid_.Grid()->GetRowCount() > 0)
        grid_.Grid()->SetCurrentCell(1, kColField);
    else
        CurrentMoved(0, 0);
    return true;
}

bool CWexPipeFields::OnKillActive() {
    StoreItems();
    return true;
}

// Drops the rows without storing them. A caller that wants to keep what was typed calls StoreItems
// first.
void CWexPipeFields::DiscardGrid() {
    if (!built_) return;
    // Cleared before the focus moves and the rows go, so that a StoreItems call from then on
    // returns at once and leaves the pipe's items alone.
    built_ = false;
    if (Exists()) {
        GotoItem(kMapList);
        grid_.Grid()->SetRowCount(0);
    }
    // scale_ points into the scale store and belongs to the current row, so neither value may
    // outlive the rows.
    row_ = 0;
    scale_ = nullptr;
}

// Looks for the question in the document's body. A missing document or body, or a question number
// below 1, gives false.
bool CWexPipeFields::OnQuestionnaire(int q) const {
    DOCUMENT* d = sheet_->Doc();
    return d && d->body && q > 0 && Tile_FindItemUser(d->body, 4, q, 0) > 0;
}

// The record stays owned by the scale store. Null comes back for question numbers below 1, for a
// question not found and for one without a scale.
SCALE_RCD* CWexPipeFields::ScaleOfQst(int q) const {
    QST_STORE* s = Qst_ProjectStore();
    const QST_RCD* r = q > 0 ? Qst_Get(s, q) : nullptr;
    return r && r->scale > 0 && s->scales ? Scale_GetRecord(s->scales, r->scale) : nullptr;
}

// Rating and rank scales take a map in every kind but 4. A checkbox scale takes one while its
// whole answer sits in one field, which means it is single-answer or the pipe does not split
// answers.
bool CWexPipeFields::ScaleTakesMap(const SCALE_RCD* s) const {
    if (!s || Kind() == 4) return false;
    const int k = Scale_Kind(s);
    if (k == SC_RATING || k == SC_RANK) return true;
    return k == SC_CHECKBOX && (!Scale_IsMulti(s) || !(pipe_->flags & kSeparate));
}

// Empty or non-numeric text reads as 0, so a blank map cell means no map.
int CWexPipeFields::CellInt(int row, int col) const {
    return std::atoi(grid_.GetCellText(row, col).c_str());
}

void CWexPipeFields::ReadOnlyCell(int row, int col) {
    pui::GridCtl& g = *grid_.Grid();
    g.SetCellKind(row, col, pui::GridCtl::CellKind::ReadOnly);
    g.SetCellColours(row, col, pui::GetSysColour(pui::SysColour::ButtonText),
                     pui::GetSysColour(pui::SysColour::ButtonFace));
}

void CWexPipeFields::BuildGrid() {
    pui::GridCtl& g = *grid_.Grid();
    const int layout = LayoutOf(pipe_);
    const LAYOUT_DEF& def = kLayouts[layout];
    // Recorded before rows are added, because AddFieldRow reads layout_ to decide how to fill the
    // first column.
    layout_ = layout;
    split_ = (pipe_->flags & kSeparate) != 0;
    row_ = 0;
    scale_ = nullptr;
    // Cells can be written while the read-only lock is off. The earlier state is put back once the
    // grid is filled.
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(0);
    g.SetColCount(kCols);
    grid_.SetColumn(kColField, def.field, def.fieldKind == GRID_KIND_CHECK ? 1 : 0, def.fieldKind);
    grid_.SetColumn(kColKey, "Key", 1, GRID_KIND_RADIO);
    // The single choice has an empty label, so the cell shows a bare button and a chosen row has
    // the choice index 0 as its value.
    g.SetColChoices(kColKey, {""});
    grid_.SetColumn(kColQuestion, "Question", 0, -1);
    grid_.SetColumn(kColScale, "Its Scale", 0, -1);
    for (int c : {int(kColQ), int(kColPart), int(kColBox)})
        grid_.SetColumn(c, "", 0, -1);
    grid_.SetColumn(kColMap, "Map", 1, -1);
    // The status code row has no question behind it. It carries question -1 and comes ahead of the
    // rows from the question store.
    if (pipe_->flags % 16 == 4) AddFieldRow(-1, 0, 0);
    QST_STORE* s = Qst_ProjectStore();
    // The walk keeps its position in these three variables and updates them in place, so the loop
    // body must not change them. Results with a negative question add no row.
    int q = -2, part = 0, box = 0;
    while (s && Qst_NextAnsFld(s, 1, split_ ? 1 : 0, 1, 1, &q, &part, &box) == 1)
        if (q >= 0) AddFieldRow(q, part, box);
    g.EndUpdate();
    grid_.SetColWidthsPct(def.widths, 8);
    grid_.RestoreReadOnly(saved);
    built_ = true;
}

// Decides first whether the field belongs in this kind of pipe, then appends a row and fills it
// from the matching pipe item, if there is one. A field that is not taken leaves the grid
// unchanged.
void CWexPipeFields::AddFieldRow(int q, int part, int box) {
    const int kind = Kind();
    const bool status = kind == 4, out = kind == 1 || kind == 3;
    QST_STORE* s = Qst_ProjectStore();
    const int* login = sheet_->LoginQsts();
    // The main answers of the three login questions are taken for every kind, even when the
    // question is not on the questionnaire.
    const bool isLogin =
        q > 0 && part == 0 && box == 0 && (q == login[0] || q == login[1] || q == login[2]);
    bool take = false;
    // Question 0 stands for the form's own fields, numbered by part as in FieldMapText. A status
    // pipe takes just part 3, the form's unique ID, and the other kinds take every part except 1,
    // the form source. The completed pages and elapsed time questions go into outgoing pipes of
    // kind 1 or 3 even when they are not on the questionnaire.
    if (q < 0)
        take = status;
    else if (q == 0)
        take = status ? part == 3 : part != 1;
    else if (isLogin)
        take = true;
    else if (s && (q == s->webPagesQst || q == s->elapsedQst))
        take = (out && !status) || OnQuestionnaire(q);
    else if (OnQuestionnaire(q))
        take = !status || (part == 0 && box == 0);
    if (!take) return;

    pui::GridCtl& g = *grid_.Grid();
    const int row = g.GetRowCount() + 1;
    g.SetRowCount(row);
    const int layout = layout_;
    // An item stored earlier for the same question, part and box supplies the field name or number
    // and the map.
    const PIPE_ITEM* it = Web_FindPipeItem(pipe_, q, part, box, nullptr);
    if (layout == PIPE_LAYOUT_ASCII_IN) {
        if (it && it->value >= 1) g.SetValue(row, kColField, std::to_string(it->value));
    } else if (layout == PIPE_LAYOUT_ASCII_PLAIN) {
        // Without an item the box stays blank, which StoreItems treats like "0".
        if (it) g.SetValue(row, kColField, it->value >= 1 ? "1" : "0");
    } else if (it && it->text) {
        g.SetValue(row, kColField, std::string(it->text).substr(0, 100));
    }
    SCALE_RCD* sc = ScaleOfQst(q);
    // Covers the SQL, status and numbered layouts, whose enum values are 0 to 2. Reordering the
    // enum would break this test.
    if (layout <= PIPE_LAYOUT_ASCII_IN) {
        // The form's own fields can always be the key. For a question just the main answer can,
        // and its scale must allow it.
        const bool keyable = q == 0 || (q > 0 && part == 0 && box == 0 && KeyableScale(sc));
        if (keyable)
            g.SetValue(row, kColKey,
                       q == pipe_->keyQuestion && part == pipe_->keyPart ? "0" : "-1");
        else
            ReadOnlyCell(row, kColKey);
    }
    if (q < 0) {
        g.SetValue(row, kColQuestion, "Page Status Code");
        g.SetValue(row, kColScale, "Number");
    } else {
        char label[96] = "";
        Qst_GetFldLabel(s, label, 80, 0, q, part, box);
        g.SetValue(row, kColQuestion, label);
        // When an answer is split into boxes, the scale's name appears on box 1 and is not
        // repeated on the boxes after it.
        if (q > 0 && part == 0 && box <= 1)
            g.SetValue(row, kColScale, sc && sc->name ? sc->name : "Scale Undefined");
    }
    // These cells are how SetKey, CurrentMoved and StoreItems learn later which field the row
    // stands for.
    g.SetValue(row, kColQ, std::to_string(q));
    g.SetValue(row, kColPart, std::to_string(part));
    g.SetValue(row, kColBox, std::to_string(box));
    // Only a question's answer carries a map (its Other text and its
    // single boxes have no scale values to map).
    if (q > 0 && part == 0 && box == 0 && ScaleTakesMap(sc)) {
        // The map number takes the low four bits of the item's flags, so it can be at most 15.
        // Zero is shown as a blank cell.
        const int map = it ? int(it->flags & 15) : 0;
        if (map > 0) g.SetValue(row, kColMap, std::to_string(map));
    } else {
        ReadOnlyCell(row, kColMap);
    }
}

// The key goes into the pipe at once rather than when the page is left. The radio button has a
// single choice per row, so the other rows must be cleared here to keep one key in the grid.
void CWexPipeFields::SetKey(int row) {
    pui::GridCtl& g = *grid_.Grid();
    pipe_->keyQuestion = int16_t(CellInt(row, kColQ));
    pipe_->keyPart = int16_t(CellInt(row, kColPart));
    for (int r = 1; r <= g.GetRowCount(); r++)
        if (r != row && g.GetValue(r, kColKey) == "0") g.SetValue(r, kColKey, "-1");
}

void CWexPipeFields::CurrentMoved(int row, int col) {
    pui::GridCtl& g = *grid_.Grid();
    // A row outside the grid becomes 0, which the map functions take as no current row.
    row_ = row >= 1 && row <= g.GetRowCount() ? row : 0;
    // Stays null unless the row is a question's main answer whose scale takes a map. A null scale
    // leaves the map list empty and its controls disabled.
    scale_ = nullptr;
    if (row_) {
        const int q = CellInt(row_, kColQ);
        if (q > 0 && CellInt(row_, kColPart) == 0 && CellInt(row_, kColBox) == 0) {
            SCALE_RCD* sc = ScaleOfQst(q);
            if (ScaleTakesMap(sc)) scale_ = sc;
        }
    }
    // Filling in the next number looks at the rows above, so the first row has nothing to continue
    // from.
    if (Kind() == 0) EnableItem(kFillNext, row_ >= 2 && col == kColField);
    FillMapList(row_ ? CellInt(row_, kColMap) : 0);
}

void CWexPipeFields::FillMapList(int n) {
    pui::Control& l = Item(kMapList);
    l.ResetContent();
    int sel = 0;
    if (scale_) {
        l.AddString("Scale's normal numbers and labels", 0);
        int pos = 0;
        // pos is the walk's cursor, and a map number of 0 ends the loop.
        while (int m = Scale_NextImpExpMap(scale_, &pos)) {
            const SCALE_IMPEXP_MAP* map = Scale_GetImpExpMap(scale_, m);
            int i = l.AddString(std::to_string(m) + ": " + (map && map->name ? map->name : ""), m);
            if (m == n) sel = i;
        }
        l.SetCurSel(sel);
    }
    // If the scale has no map n, the selection stays on the normal entry and the row's map is
    // blanked too. A cell holding 3 becomes empty once map 3 is gone.
    if (sel == 0) n = 0;
    SetRowMap(n);
}

// Writes the map number into the current row and sets the controls to match. Choosing or adding a
// map needs a row with a scale, while copying, editing and deleting also need a map to work on.
void CWexPipeFields::SetRowMap(int n) {
    const bool can = scale_ && row_;
    if (can) {
        const int saved = grid_.UnlockReadOnly();
        grid_.Grid()->SetValue(row_, kColMap, n > 0 ? std::to_string(n) : "");
        grid_.RestoreReadOnly(saved);
    }
    EnableItem(kMapList, can);
    EnableItem(kInsMap, can);
    for (int id : {kCopyMap, kModMap, kDelMap})
        EnableItem(id, can && n > 0);
}

void CWexPipeFields::EditScaleMap(int mode) {
    if (!scale_ || !row_) return;
    const int n = CellInt(row_, kColMap);
    CScImpExpDlg d(this);
    if (!d.Setup(mode, scale_, mode == CScImpExpDlg::kModeNew ? 0 : n)) return;
    const int stored = d.Run();
    // The stored map becomes the row's map, and the list is filled again to show it. A result of 0
    // or less leaves the list and the row as they were.
    if (stored > 0) FillMapList(stored);
}

void CWexPipeFields::DeleteMap() {
    if (!scale_ || !row_) return;
    const int n = CellInt(row_, kColMap);
    if (n <= 0) return;
    // Maps belong to the scale: the deletion stands whatever the sheets do.
    Scale_ClearImpExpMap(scale_, n);
    FillMapList(0);
}

void CWexPipeFields::FillNext() {
    pui::GridCtl& g = *grid_.Grid();
    int row = 0, col = 0;
    if (!g.GetCurrentCell(row, col) || col != kColField || row < 2) return;
    // An open cell editor is closed first, so that its text is settled before the new number is
    // written.
    if (g.IsEditing()) g.EndEdit();
    int next = 1;
    // Searches upwards for the nearest row with a number of at least 1, passing over blank rows.
    // With 3 in row 4 and row 5 blank, row 6 gets 4. If no number is found, the row gets 1.
    for (int r = row - 1; r >= 1; r--) {
        const int v = std::atoi(logtext::Trimmed(g.GetValue(r, kColField).substr(0, 100)).c_str());
        if (v >= 1) {
            next = v + 1;
            break;
        }
    }
    g.SetValue(row, kColField, std::to_string(next));
    // Moving on to the next row lets repeated clicks number one row after another.
    if (row < g.GetRowCount()) g.SetCurrentCell(row + 1, kColField);
}

void CWexPipeFields::StoreItems() {
    // Without a built grid there is nothing to read, and going on would replace the pipe's items
    // with none.
    if (!built_ || !Exists()) return;
    pui::GridCtl& g = *grid_.Grid();
    // Text still in the cell editor has to reach the grid before the rows are read.
    if (g.IsEditing()) g.EndEdit();
    MORVELL_UTIL* u = U();
    const int layout = layout_;
    std::vector<int> rows;
    for (int r = 1; r <= g.GetRowCount(); r++) {
        const std::string t = logtext::Trimmed(g.GetValue(r, kColField));
        // A row counts as filled by the rule of its layout: a number of at least 1, a ticked box,
        // or a name that is not blank.
        const bool take = layout == PIPE_LAYOUT_ASCII_IN      ? std::atoi(t.c_str()) >= 1
                          : layout == PIPE_LAYOUT_ASCII_PLAIN ? t == "1"
                                                              : !t.empty();
        if (take) rows.push_back(r);
    }
    // The old items go; the new ones follow the row order.
    for (int i = 0; pipe_->items && i < pipe_->itemCount; i++)
        if (pipe_->items[i].text) u->ShoFree(reinterpret_cast<void**>(&pipe_->items[i].text));
    // The array goes after the item texts, because the pointers to them are stored in it.
    if (pipe_->items) u->ShoFree(reinterpret_cast<void**>(&pipe_->items));
    // Set here so that the two early returns below leave a pipe that counts no items.
    pipe_->itemCount = 0;
    if (rows.empty()) return;
    PIPE_ITEM* items = nullptr;
    u->ShoAlloc(reinterpret_cast<void**>(&items), int32_t(sizeof(PIPE_ITEM) * rows.size()));
    if (!items) return;
    // The block comes uninitialised. A zeroed item has a null text, which the free loop and
    // AddFieldRow both test for.
    std::memset(items, 0, sizeof(PIPE_ITEM) * rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        const int r = rows[i];
        PIPE_ITEM& it = items[i];
        std::string t = g.GetValue(r, kColField);
        if (layout == PIPE_LAYOUT_ASCII_IN) {
            it.value = int16_t(std::atoi(logtext::Trimmed(t).c_str()));
        } else if (layout == PIPE_LAYOUT_ASCII_PLAIN) {
            it.value = 1;
        } else {
            std::string name = t.substr(0, 1000);
            u->TrimAnsiCrLf(name.data(), 1);
            // Trimming shortens the text inside the buffer, so the string's length is taken again
            // from the closing zero.
            name.resize(std::strlen(name.c_str()));
            if (!name.empty()) u->ShoStrCpy(&it.text, name.c_str());
        }
        it.question = int16_t(CellInt(r, kColQ));
        it.sub[0] = int16_t(CellInt(r, kColPart));
        it.sub[1] = int16_t(CellInt(r, kColBox));
        it.flags = uint32_t(CellInt(r, kColMap)) & 15;
    }
    // The pipe gets the array once it is complete, and owns it and its texts from then on.
    pipe_->items = items;
    pipe_->itemCount = int16_t(rows.size());
}

namespace {

// The answer values of a question's answer, box or Other text.
std::string AnswerValues(const DATA_PIPE* p, const PIPE_ITEM& it, const SCALE_RCD* s,
                         const SC_ANS_LABELS* doc) {
    // Tests run from the narrowest case outwards: Other text, a single box, an import-export map,
    // and last the scale's kind. A later case relies on the earlier ones having returned.
    const int part = it.sub[0], box = it.sub[1];
    if (part == 1) return "Text";
    // A split box has a field of its own, so its one value is 1, explained by the box's label.
    if (box > 0) {
        const char* l = s ? Scale_GetBoxLabel(s, box, 0, doc) : nullptr;
        return "1 = " + Plain(l);
    }
    if (!s) return {};
    const int kind = Scale_Kind(s);
    const bool multi = Scale_IsMulti(s);
    const bool labels = (p->flags & kLabels) != 0;
    const char* oneOrMore = "One or more (semicolon delimited) ";
    const SCALE_IMPEXP_MAP* map =
        (it.flags & 15) ? Scale_GetImpExpMap(s, int(it.flags & 15)) : nullptr;
    if (map && map->texts) {
        std::string t = multi && kind == SC_CHECKBOX ? std::string(oneOrMore) + "labels from: "
                                                     : "One label from: ";
        // Entry 0 of a map's texts is the not-applicable text and the answers start at 1. With a
        // count of 4, texts 1 to 3 are listed, followed by text 0 if the scale has that answer.
        const int count = PACKEDSTR::Count(map->texts);
        auto text = [&](int i) {
            const char* x = PACKEDSTR::GetStr(map->texts, i);
            return std::string(x && *x ? x : "??");
        };
        for (int i = 1; i < count; i++)
            t += (i > 1 ? ", " : "") + text(i);
        if ((kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) && Scale_HasNa(s))
            t += ", " + text(0);
        return t;
    }
    switch (kind) {
    case SC_WRITTEN:
        return (s->flags & kWrittenSubKind) == 0x180 ? "Memo text" : "Text";
    case SC_NUMBERS:
        return "Number";
    case SC_RATING:
        return Fmt("Rating number from %d to %d", s->rateMin, s->rateMax);
    case SC_CHECKBOX: {
        std::string t = multi
                            ? std::string(oneOrMore) + (labels ? "labels from: " : "numbers from: ")
                        : labels ? "One label from: "
                                 : "One number from: ";
        // Box 2 labelled Blue reads as "Blue" when the pipe sends labels and as "2=Blue" when it
        // sends numbers.
        auto pos = [&](int n, const char* label) {
            return labels ? Plain(label) : std::to_string(n) + "=" + Plain(label);
        };
        const int boxes = Scale_GetBoxCount(s);
        for (int n = 1; n <= boxes; n++)
            t += (n > 1 ? ", " : "") + pos(n, Scale_GetBoxLabel(s, n, 0, doc));
        // The not-applicable and Other answers are not boxes in the count, so they are added after
        // the boxes under their own numbers, 253 and 254.
        if (Scale_HasNa(s)) t += ", " + pos(253, Scale_GetNaLabel(s, doc));
        if (Scale_HasOther(s)) t += ", " + pos(254, doc && doc->other ? doc->other : nullptr);
        return t;
    }
    case SC_DATETIME: {
        int day = 0, month = 0, doy = 0, y2 = 0, y4 = 0, wd = 0, h = 0, m = 0, sec = 0, ten = 0,
            el = 0;
        const bool date = Scale_GetDateParts(&s->dtFmt, &day, &month, &doy, &y2, &y4, &wd) != 0;
        const bool time = Scale_GetTimeParts(&s->dtFmt, &h, &m, &sec, &ten, &el) != 0;
        char sample[256] = "";
        Scale_FmtDateTimeSample(&s->dtFmt, sample, 0);
        // Cuts the sample at 200 characters.
        sample[200] = 0;
        return std::string(date && time ? "Date+Time like "
                           : date       ? "Date like "
                                        : "Time like ") +
               sample;
    }
    case SC_RANK: {
        const int ranks = Scale_RankCount(s);
        const char* na = Scale_GetNaLabel(s, doc);
        if (labels) {
            std::string t;
            for (int n = 1; n <= ranks; n++) {
                // Ranks count from 1 but their labels from 0.
                const char* l = Lang_GetLabel(s->rankLabels, 0, n - 1, 0);
                t += (n > 1 ? ", " : "") + std::string(l ? l : "");
            }
            if (Scale_HasNa(s)) t += ", " + std::string(na ? na : "");
            return t;
        }
        std::string t = Fmt("Ranking number from 1 to %d", ranks);
        if (Scale_HasNa(s)) t += " and 253=" + std::string(na ? na : "");
        return t;
    }
    default:
        return {};
    }
}

} // namespace

// Makes a heading line and one line per stored item, in item order. What is typed in the grid
// counts once StoreItems has run.
std::string CWexPipeFields::FieldMapText() {
    QST_STORE* s = Qst_ProjectStore();
    const DOCUMENT* d = sheet_->Doc();
    const QSTNR_SETTINGS* qs = d ? d->qstnr : nullptr;
    // The document's own wording for Other and no answer is handed to the label functions. Both
    // are null when there is no document or it has no questionnaire settings.
    const SC_ANS_LABELS doc = {qs ? qs->other : nullptr, qs ? qs->noAnswer : nullptr};
    static const char* const kHeadNames[4] = {"FDOC", "FSRC", "FDT", "FID"};
    static const char* const kHeadTexts[4] = {"Document number", "Form source",
                                              "Form creation date-time", "Form unique ID"};
    static const char* const kHeadValues[4] = {
        "Number", "Number", "Date+Time like Mar 25 2007 13:44", "ID like 758v-hrc6-39v"};
    std::string t = "Field\tQNum\tQuestion Text\tScale Name\tAnswer Values (no response blank)\r\n";
    for (int i = 0; pipe_->items && i < pipe_->itemCount; i++) {
        const PIPE_ITEM& it = pipe_->items[i];
        const int q = it.question, part = it.sub[0], box = it.sub[1];
        // An item without a name is listed by its position, so the third item becomes "3".
        std::string field = it.text && *it.text ? it.text : std::to_string(i + 1);
        std::string qnum, text, scale, values;
        if (q == 0 && part >= 0 && part <= 3) {
            qnum = kHeadNames[part];
            text = kHeadTexts[part];
            values = kHeadValues[part];
        } else if (q > 0 && s && (q == s->webPagesQst || q == s->elapsedQst)) {
            const bool pages = q == s->webPagesQst;
            qnum = pages ? "FPAGES" : "FELAPSED";
            text = pages ? "Completed pages" : "Respondent Elapsed Time";
            values = "List like 1;3;4;Done";
        } else if (q > 0) {
            // For question 12 the main answer is Q0012, its box 3 is Q0012M003 and its Other text
            // is Q0012O.
            qnum = part == 1 ? Fmt("Q%04dO", q)
                   : box > 0 ? Fmt("Q%04dM%03d", q, box)
                             : Fmt("Q%04d", q);
            const QST_RCD* r = Qst_Get(s, q);
            char label[256] = "";
            if (r) Qst_GetRptLabelAnsi(r, label, 200);
            // The report label is preferred, the question's text stands in when the label is
            // empty, and a missing question leaves the column blank.
            text = label[0] ? label : (r ? Plain(Qst_GetText(r, 0, 1)) : std::string());
            if (box > 0) text += Fmt(" -- Box %d", box);
            if (part == 1) text += " -- Other blank";
            const SCALE_RCD* sc = ScaleOfQst(q);
            if (sc && sc->name) scale = sc->name;
            values = AnswerValues(pipe_, it, sc, &doc);
        }
        t += field + "\t" + qnum + "\t" + text + "\t" + scale + "\t" + values + "\r\n";
    }
    return t;
}

void CWexPipeFields::CopyFieldMap() {
    StoreItems();
    App_CopyTextToClip(FieldMapText().c_str());
    pui::Beep();
}
