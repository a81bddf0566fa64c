/*
 * Edits one set of field names in a grid with a row for each answer field of the project. The
 * caller runs Prepare, which stores the mode and refuses what cannot be done, and then Run, which
 * shows the dialog and answers the number of the saved set or 0. OnInitDialog fills the rows and
 * keeps each answer field in hidden columns, from which OnOK builds the keys that tie the names to
 * their fields. Nothing in the project changes before OnOK has passed its checks.
 */
#include "interchange_ui/fldnames_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "appstate/appglob.h"
#include "interchange/exp_map.h"
#include "interchange/log_text.h"
#include "platform/ui/seam.h"
#include "project/projchange.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"
#include "util/packedstr.h"

using namespace rptutil;

namespace {

enum : int {
    kGrid = 2936,
    kSetName = 2937,
    kDbNames = 2942,
    kDbLabel = 3707,
    kClipboard = 3512,
};
// Columns 4 to 6 have zero width and hold the answer field of the row as text, which OnOK reads
// back as numbers.
enum : int { kColName = 1, kColLabel = 2, kColScale = 3, kColQ = 4, kColPart = 5, kColBox = 6 };
constexpr int kLabelLen = 70;

int CellInt(const CDlgGridCntl& g, int row, int col) {
    return std::atoi(g.GetCellText(row, col).c_str());
}

} // namespace

CFldNames::CFldNames(pui::Wnd* parent) : Dialog(kTemplate, parent) {
    On(pui::Notify::SelChange, kDbNames, [this] { CopyDbName(); });
    On(pui::Notify::Clicked, kClipboard, [this] { CopyToClipboard(); });
    SetHelpTopic(150);
}

void CFldNames::Warn(const std::string& text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

// Must answer true before Run is called. The database names are kept as a pointer and not copied,
// so the caller has to keep them alive until the dialog has closed.
bool CFldNames::Prepare(int mode, int set, int exportFlag, int split, const PACKEDSTR* dbNames) {
    mode_ = mode;
    set_ = set;
    export_ = exportFlag ? 1 : 0;
    split_ = split ? 1 : 0;
    dbNames_ = dbNames;
    saved_ = false;
    const char* caption = export_ ? "Export" : "Import";
    QST_STORE* s = Qst_ProjectStore();
    switch (mode) {
    case kModeInsert:
    case kModeCopy:
        // A new or copied set needs a free slot, and checking now spares the user typing names
        // that could not be stored.
        if (s && Qst_HasFreeFldNameSet(s)) return true;
        Warn(mode == kModeInsert ? "Cannot add since all the slots for field names are in use."
                                 : "Cannot copy since all the slots for field names are in use.",
             caption);
        return false;
    case kModeModify:
        if (set < 0) {
            Warn("This is a stock naming rule that cannot be modified.", caption);
            return false;
        }
        // A set made for the other split-boxes setting is refused without a message, since its
        // keys would not match the rows that this setting lists.
        return s && FldSet_Get(s, set, 1) && FldSet_IsSplitBoxes(s, set) == split_;
    }
    return false;
}

// For an added or copied set OnOK replaces set_ with the new number, so the answer is the set just
// made and not the one copied from. Leaving without saving gives 0.
int CFldNames::Run() {
    saved_ = false;
    DoModal();
    return saved_ ? set_ : 0;
}

bool CFldNames::OnInitDialog() {
    QST_STORE* s = Qst_ProjectStore();
    std::string name;
    if (mode_ == kModeModify || mode_ == kModeCopy) {
        const char* n = s ? Qst_GetNamingStyleName(s, set_) : nullptr;
        name = n ? n : "";
        if (mode_ == kModeCopy) name = "Copy of " + name;
    }
    // The limit is applied after "Copy of " is put in front, so a long name loses its end and not
    // the prefix.
    if (name.size() > size_t(kSetNameLen)) name.resize(size_t(kSetNameLen));
    Item(kSetName).SetLimit(kSetNameLen);
    SetItemText(kSetName, name);

    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(6);
    grid_.SetColumn(kColName, "Field Name", 0, GRID_KIND_EDIT);
    grid_.SetColumn(kColLabel, "Zentriq Question", 0, GRID_KIND_STATIC);
    grid_.SetColumn(kColScale, "Its Scale", 0, GRID_KIND_STATIC);
    for (int c = kColQ; c <= kColBox; ++c)
        grid_.SetColumn(c, "", 0, GRID_KIND_STATIC);
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(0);
    // These three values are the cursor of the walk and are handed back unchanged to each call for
    // the next field.
    int q = -2, part = 0, box = 0, row = 0;
    while (s && Qst_NextAnsFld(s, 1, split_, 1, export_, &q, &part, &box) == 1) {
        g.SetRowCount(++row);
        g.SetValue(row, kColQ, std::to_string(q));
        g.SetValue(row, kColPart, std::to_string(part));
        g.SetValue(row, kColBox, std::to_string(box));
        // A non-zero set supplies the starting names, stock styles included, so a copy begins
        // filled in; with 0 the name column starts blank.
        if (set_ != 0) {
            const char* fn = Qst_GetFldName(s, set_, q, part, box);
            g.SetValue(row, kColName, fn ? fn : "");
        }
        char label[kLabelLen + 1] = "";
        Qst_GetFldLabel(s, label, kLabelLen, export_, q, part, box);
        g.SetValue(row, kColLabel, label);
        // The scale is named on the question's first field only, that is part 0 and box 0 or 1.
        if (q > 0 && part == 0 && box <= 1) {
            const SCALE_RCD* sc = Qst_GetScale(s, q);
            g.SetValue(row, kColScale, sc && sc->name ? sc->name : "");
        }
    }
    g.EndUpdate();
    grid_.RestoreReadOnly(saved);
    // The name, the question and the scale in the proportions 30 : 55 : 35.
    static const uint16_t kPct[6] = {25, 46, 29, 0, 0, 0};
    // The percentages come from a total of 120: 30 is 25 percent, 55 about 46 and 35 about 29,
    // which together make 100.
    grid_.SetColWidthsPct(kPct, 6);

    pui::Control& list = Item(kDbNames);
    list.ResetContent();
    // A null list is allowed and means there are no database names; the list box and its label are
    // then hidden.
    const int names = dbNames_ ? PACKEDSTR::Count(dbNames_) : 0;
    for (int i = 0; i < names; ++i) {
        const char* t = PACKEDSTR::GetStr(dbNames_, i);
        list.AddString(t ? t : "");
    }
    ShowItem(kDbNames, dbNames_ != nullptr);
    ShowItem(kDbLabel, dbNames_ != nullptr);
    return true;
}

void CFldNames::CopyDbName() {
    pui::Control& list = Item(kDbNames);
    const int i = list.GetCurSel();
    int row = 0, col = 0;
    pui::GridCtl& g = *grid_.Grid();
    // Needs both a picked name and a current row; otherwise it beeps and the grid stays as it was.
    if (i >= 0 && g.GetCurrentCell(row, col) && row >= 1 && row <= g.GetRowCount()) {
        const int saved = grid_.UnlockReadOnly();
        g.SetValue(row, kColName, list.GetItemText(i));
        grid_.RestoreReadOnly(saved);
    } else {
        pui::Beep();
    }
    // The selection is cleared so that picking the same name again for another row counts as a
    // change.
    list.SetCurSel(-1);
}

// Gives a heading, a blank line and then one tab-separated line per row, rows without a name
// included. Names are trimmed as OnOK does, so the text matches what would be saved.
std::string CFldNames::ClipText() const {
    const pui::GridCtl* g = grid_.Grid();
    const int rows = g ? g->GetRowCount() : 0;
    if (rows < 1) return std::string();
    std::string text = "Field Name\tQuestion\tIts Scale\r\n\r\n";
    for (int r = 1; r <= rows; ++r)
        text += logtext::Trimmed(grid_.GetCellText(r, kColName)) + "\t" +
                grid_.GetCellText(r, kColLabel) + "\t" + grid_.GetCellText(r, kColScale) + "\r\n";
    return text;
}

void CFldNames::CopyToClipboard() {
    const std::string text = ClipText();
    if (text.empty()) return;
    CLIP_BLOCK b;
    Clip_InitBlock(&b);
    // One byte more than the text, for the terminating null that the copy below includes.
    uint8_t* p = Clip_AllocBlock(&b, kClipFmtText, int32_t(text.size() + 1));
    if (!p) return;
    std::memcpy(p, text.c_str(), text.size() + 1);
    pui::ClipData source;
    Clip_PutBlockToSource(&b, &source, 0);
    if (b.handle) Clip_ReleaseBlock(&b);
    // The system clipboard is replaced only when the text really arrived in the source, so a
    // failure leaves its earlier contents alone.
    if (source.HasText()) pui::ClipboardSet(source);
}

// All checks come before the first change to the store. Each failed check shows a message and
// returns without ending the dialog, so the user's entries stay in the grid.
void CFldNames::OnOK() {
    QST_STORE* s = Qst_ProjectStore();
    pui::GridCtl& g = *grid_.Grid();
    const int rows = g.GetRowCount();
    std::vector<std::string> names(size_t(rows > 0 ? rows : 0));
    int count = 0;
    for (int r = 1; r <= rows; ++r) {
        std::string& n = names[size_t(r - 1)];
        // Kept at row minus one, so the second pass uses the very texts that were checked. A cell
        // holding only spaces trims to nothing and counts as unnamed.
        n = logtext::Trimmed(grid_.GetCellText(r, kColName));
        if (n.size() > size_t(kNameLen)) {
            char text[120];
            std::snprintf(text, sizeof text, "The name for Q%d is longer than the %d allowed.",
                          CellInt(grid_, r, kColQ), kNameLen);
            return Warn(text, "Field Names");
        }
        if (!n.empty()) ++count;
    }
    if (count == 0) return Warn("No field names were provided.", "Field Names");
    // The set keeps its count of names in 7 bits: more would be cut short.
    if (count > kNamesMax) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "A field name set holds at most %d names, but %d rows have one.  Clear "
                      "the names of %d rows before saving.",
                      kNamesMax, count, count - kNamesMax);
        return Warn(text, "Field Names");
    }
    std::string setName = GetItemText(kSetName);
    if (setName.size() > size_t(kSetNameLen)) setName.resize(size_t(kSetNameLen));
    // Trimmed after the cut, so a cut that falls just behind a space leaves no trailing blank.
    setName = logtext::Trimmed(setName);
    if (setName.empty()) return Warn("Field set must have a name before saving.", "Field Names");
    if (!s) return EndDialog(0);

    FLD_NAME_SET* set = nullptr;
    if (mode_ == kModeModify) {
        set = FldSet_Get(s, set_, 1);
    } else {
        const int n = FldSet_New(s, &set);
        if (n > 0) set_ = n;
    }
    // saved_ is still false here, so Run answers 0.
    if (!set) return EndDialog(0);

    MORVELL_UTIL* u = U();
    // A modified set still holds its old name, names and keys; they are released before the new
    // ones take their place.
    set->name = FreeBlk(u, set->name);
    set->names = FreeBlk(u, set->names);
    set->keys = FreeBlk(u, set->keys);
    char* nameHeap = nullptr;
    u->ShoStrCpy(&nameHeap, setName.c_str());
    set->name = nameHeap;
    // The old split and count bits are cleared first, since the new values are only ORed in and
    // would otherwise mix with them. The count is shifted in without a mask and relies on the
    // kNamesMax check above. Other flags of the set are kept.
    set->flags = (set->flags & ~(FLD_SET_SPLIT_BOXES | FLD_SET_KEYS_MASK)) | FLD_SET_IN_USE |
                 (split_ ? uint32_t(FLD_SET_SPLIT_BOXES) : 0u) |
                 (uint32_t(count) << FLD_SET_KEYS_SHIFT);
    // Each named row takes four bytes: two for the question and two for the part, box and in-use
    // bits.
    uint8_t* keys = AllocBlk<uint8_t>(u, long(count) * 4);
    std::vector<const char*> texts;
    if (keys) {
        std::memset(keys, 0, size_t(count) * 4);
        int k = 0;
        for (int r = 1; r <= rows; ++r) {
            const std::string& n = names[size_t(r - 1)];
            if (n.empty()) continue;
            const int q = CellInt(grid_, r, kColQ);
            const int part = CellInt(grid_, r, kColPart);
            const int box = CellInt(grid_, r, kColBox);
            // The masks keep part and box within their own bits, so an oversized value cannot
            // spill into its neighbour.
            const uint16_t flags =
                uint16_t((part & EXP_FLD_PART_MASK) |
                         ((box & EXP_FLD_BOX_MASK) << EXP_FLD_BOX_SHIFT) | EXP_FLD_IN_USE);
            uint8_t* e = keys + 4 * k++;
            // The low byte comes first, whatever the byte order of the machine: question 300,
            // 0x012C, is stored as 0x2C and 0x01.
            e[0] = uint8_t(uint16_t(q) & 0xFF);
            e[1] = uint8_t(uint16_t(q) >> 8);
            e[2] = uint8_t(flags & 0xFF);
            e[3] = uint8_t(flags >> 8);
            // Key and text are added in the same step, so entry n of the keys belongs to entry n
            // of the names. The pointers lead into the names vector, which must not change until
            // the packed list has been created.
            texts.push_back(n.c_str());
        }
    }
    set->keys = keys;
    PACKEDSTR* list = nullptr;
    if (!texts.empty()) ::Create(&list, int(texts.size()), int(sizeof(const char*)), texts.data());
    set->names = list;
    Proj_NotifyItemChanged(export_ ? KIND_EXP_MAP : KIND_IMP_SETUP, 0);
    Proj_SetChanged(1);
    // Set only after the set is complete and the project has been marked changed, because this
    // flag alone makes Run report a set.
    saved_ = true;
    EndDialog(set_);
}
