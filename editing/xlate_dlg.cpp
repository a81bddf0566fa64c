/*
 * Edits the project's translations in a grid and writes them back on OK. A hidden code ties each
 * grid row to its slot in the language table; adding and deleting rows change the grid alone. OnOK
 * first checks the names, then compares the codes with the table to free, create, rename and
 * renumber slots. Row order matters, because a row's position becomes the number of its language.
 */
#include "editing/xlate_dlg.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "editing/scale_util.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/languages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using scaleutil::Trim;

namespace {

enum : int {
    kGrid = 2769,
    kCopy = 2768,
    kIns = 2772,
    kDel = 2770,
};
constexpr int kNameMax = 300;

// The grid's third, hidden column: slot + 1 for a translation of the table,
// 0 for a new empty one, -(slot + 1) for a new copy of that slot.
std::string CodeText(int code) {
    return std::to_string(code) + " ";
}

// The text is more than display: Delete takes an empty one to mean that no document uses the
// translation. It is made once, when the dialog opens.
std::string DocsUsing(int slot) {
    std::string docs;
    DOC_LIST* l = App_DocList();
    int n = 0;
    while (Proj_NextDoc(l, &n, 0)) {
        const DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d || d->language != slot) continue;
        if (!docs.empty()) docs += ", ";
        docs += std::to_string(n);
    }
    return docs;
}

} // namespace

CXlateDlg::CXlateDlg(pui::Wnd* parent) : Dialog(1215, parent) {
    On(pui::Notify::Clicked, kIns, [this] { AddRow(0); });
    On(pui::Notify::Clicked, kCopy, [this] { Copy(); });
    On(pui::Notify::Clicked, kDel, [this] { Delete(); });
}

void CXlateDlg::Warn(const char* text) {
    pui::MessageBox(this, text, "Translations", pui::kMbOk | pui::kMbIconWarning);
}

// The conversion stops at the blank that CodeText appends, so "3 " reads as 3. An empty cell reads
// as 0, the code of a new empty translation.
int CXlateDlg::Code(int row) const {
    return std::atoi(grid_.GetCellText(row, 3).c_str());
}

bool CXlateDlg::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(3);
    grid_.SetColumn(1, "Name of Translation", 0, GRID_KIND_EDIT);
    grid_.SetColumn(2, "Documents Using", 0, GRID_KIND_STATIC);
    grid_.SetColumn(3, "", 0, GRID_KIND_STATIC);
    // Without a language table one unnamed row for slot 0 is shown, and OnOK then ends the dialog
    // as cancelled.
    const LANG_TABLE* t = Lang_ProjectTable();
    const int n = t ? Lang_GetCount(t) : 1;
    const int saved = grid_.UnlockReadOnly();
    g.SetRowCount(n);
    for (int i = 1; i <= n; ++i) {
        const int slot = t ? Lang_GetSlotOfLang(t, i) : 0;
        const char* name = t && slot >= 0 && slot < kLangMax ? t->names[slot] : nullptr;
        g.SetValue(i, 1, name ? name : "");
        g.SetValue(i, 2, DocsUsing(slot));
        g.SetValue(i, 3, CodeText(slot + 1));
    }
    grid_.RestoreReadOnly(saved);
    static const uint16_t kPct[3] = {70, 30, 0};
    grid_.SetColWidthsPct(kPct, 3);
    return true;
}

void CXlateDlg::AddRow(int sourceRow) {
    pui::GridCtl& g = *grid_.Grid();
    const int rows = g.GetRowCount();
    if (rows >= kLangMax) {
        char text[100];
        std::snprintf(text, sizeof text,
                      "There is a maximum of %d translations in a survey project.", kLangMax);
        return Warn(text);
    }
    std::string name;
    int code = 0;
    // A row added in this session has a code of 0 or below and no slot to copy from yet, so
    // copying it appends an empty, unnamed translation.
    if (sourceRow >= 1 && sourceRow <= rows && Code(sourceRow) > 0) {
        name = "Copy of " + Trim(grid_.GetCellText(sourceRow, 1));
        if (name.size() > size_t(kNameMax)) name.resize(size_t(kNameMax));
        // Copying a row with code 3 gives -3, which OnOK turns back into source slot 2.
        code = -Code(sourceRow);
    }
    const int saved = grid_.UnlockReadOnly();
    g.SetRowCount(rows + 1);
    g.SetValue(rows + 1, 1, name);
    g.SetValue(rows + 1, 2, "");
    g.SetValue(rows + 1, 3, CodeText(code));
    grid_.RestoreReadOnly(saved);
}

void CXlateDlg::Copy() {
    int row = 0, col = 0;
    if (!grid_.Grid()->GetCurrentCell(row, col) || row < 1)
        return Warn("Need to select a translation to copy.");
    AddRow(row);
}

void CXlateDlg::Delete() {
    pui::GridCtl& g = *grid_.Grid();
    if (g.GetRowCount() <= 1)
        return Warn("Cannot delete the only translation or one in use by any documents.");
    int row = 0, col = 0;
    if (!g.GetCurrentCell(row, col) || row < 1 || row > g.GetRowCount()) return;
    if (!Trim(grid_.GetCellText(row, 2)).empty())
        return Warn("Cannot delete a translation in use by any documents.");
    const int saved = grid_.UnlockReadOnly();
    g.RemoveRows(row, 1);
    grid_.RestoreReadOnly(saved);
}

void CXlateDlg::OnOK() {
    pui::GridCtl& g = *grid_.Grid();
    const int rows = g.GetRowCount();
    std::vector<std::string> names;
    std::vector<int> codes;
    for (int r = 1; r <= rows; ++r) {
        std::string name = grid_.GetCellText(r, 1);
        // Cutting comes before trimming, so a blank left at the cut end goes too.
        if (name.size() > size_t(kNameMax)) name.resize(size_t(kNameMax));
        name = Trim(name);
        // A single translation may stay unnamed; setName then stores a null pointer, which
        // OnInitDialog shows as an empty name.
        if (name.empty() && rows > 1)
            return Warn("Please provide a name for each translation before saving.");
        names.push_back(name);
        codes.push_back(Code(r));
    }
    PROJECT* p = Proj_Get();
    LANG_TABLE* t = Lang_ProjectTable();
    if (!p || !t || rows < 1) return EndDialog(pui::kIdCancel);
    MORVELL_UTIL* u = App_GetUtil();
    auto setName = [u, t](int slot, const std::string& name) {
        // The old name is released before the new one is allocated, through locals, and the table
        // entry is set last.
        char* old = t->names[slot];
        u->ShoFree(&old);
        char* fresh = nullptr;
        if (!name.empty()) u->ShoStrCpy(&fresh, name.c_str());
        t->names[slot] = fresh;
    };
    // Slots whose row was deleted are set free.
    for (int slot = 0; slot < kLangMax; ++slot) {
        // A language number of 0 marks a slot that is already free.
        if (!t->langNum[slot]) continue;
        bool kept = false;
        for (int c : codes)
            kept = kept || c == slot + 1;
        if (kept) continue;
        setName(slot, "");
        t->langNum[slot] = 0;
    }
    for (int i = 1; i <= rows; ++i) {
        int slot = codes[size_t(i - 1)] - 1;
        if (slot < 0) {
            // A new language takes the next number; its texts start as those
            // of the copied slot, or untranslated.
            t->count = int16_t(i - 1);
            // Code -3 gives source slot 2; code 0 gives -1, which means no source.
            const int source = codes[size_t(i - 1)] < 0 ? -codes[size_t(i - 1)] - 1 : -1;
            slot = Proj_AddLanguage(p, source);
            if (slot < 0 || slot >= kLangMax) continue;
        }
        if (slot >= kLangMax) continue;
        setName(slot, names[size_t(i - 1)]);
        t->langNum[slot] = uint8_t(i);
    }
    // Replaces the interim counts that the loop set before adding languages.
    t->count = int16_t(rows);
    Proj_SetChanged(1);
    EndDialog(pui::kIdOk);
}

int Xlate_RunDlg(pui::Wnd* parent) {
    CXlateDlg dlg(parent);
    return dlg.DoModal();
}
