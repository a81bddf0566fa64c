/*
 * Edits the texts that stand for a scale's answer positions in an import or export file. Setup
 * checks the request and separates the mapping shown from the mapping written; Run then shows the
 * dialog and returns the number stored. OnInitDialog works out which rows are the no-answer and
 * Other rows, and the heading test and OnOK depend on those row numbers. OnOK packs the cells into
 * one string list and hands it to the scale. Setup must have succeeded before Run, because the
 * dialog cannot start without a scale.
 */
#include "interchange_ui/scimpexp_dlg.h"

#include <cstdio>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "interchange/log_text.h"
#include "platform/ui/seam.h"
#include "project/projchange.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_map.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

namespace {

enum : int { kScale = 3629, kGrid = 3628, kName = 3631, kHelp = 3630 };
enum : int { kColItem = 1, kColText = 2 };
constexpr char kHeading[] = "<heading>";
constexpr int kLabelLen = 200;

} // namespace

CScImpExpDlg::CScImpExpDlg(pui::Wnd* parent) : Dialog(kTemplate, parent) {
    SetHelpTopic(155);
    On(pui::Notify::Clicked, kHelp, [] { App_HelpTopic(155); });
}

void CScImpExpDlg::Warn(const char* text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

bool CScImpExpDlg::Setup(int mode, SCALE_RCD* scale, int n) {
    mode_ = mode;
    scale_ = scale;
    stored_ = 0;
    if (!scale || (mode != kModeNew && mode != kModeEdit && mode != kModeCopy)) return false;
    // New and copy both store an additional mapping and so need a free slot; edit writes back to
    // its own.
    if (mode != kModeEdit && !Scale_NextFreeImpExpMap(scale)) {
        Warn("No more room for maps on this scale.", "Import-Export Map");
        return false;
    }
    if (mode != kModeNew && !Scale_GetImpExpMap(scale, n)) return false;
    // Copying mapping 3 gives source_ 3 and map_ 0, editing it gives 3 and 3, and a new mapping
    // gives 0 and 0.
    source_ = mode == kModeNew ? 0 : n;
    map_ = mode == kModeEdit ? n : 0;
    return true;
}

int CScImpExpDlg::Run() {
    // Reset first, so that a cancelled run returns 0 and not the number of an earlier one.
    stored_ = 0;
    DoModal();
    return stored_;
}

// Looks the row up in the checkbox scale's noAnswer bit set: row r is bit (r - 1) % 8 of byte (r -
// 1) / 8, so row 10 is bit 1 of byte 1. Rows beyond the block are not headings. naRow_ and
// otherRow_ must be set before the first call.
bool CScImpExpDlg::IsHeading(int row) const {
    if (Scale_Kind(scale_) != SC_CHECKBOX || row == naRow_ || row == otherRow_) return false;
    const uint8_t* set = scale_->boxes ? scale_->boxes->noAnswer : nullptr;
    if (!set || row < 1) return false;
    const int bytes = int(rptutil::BlkSize(set));
    return (row - 1) / 8 < bytes && (set[(row - 1) / 8] & (1u << ((row - 1) % 8)));
}

bool CScImpExpDlg::OnInitDialog() {
    SCALE_RCD* s = scale_;
    if (!s) return false;
    SetItemText(kScale, std::string("On Scale ") + (s->name ? s->name : ""));
    const SCALE_IMPEXP_MAP* from = source_ ? Scale_GetImpExpMap(s, source_) : nullptr;
    std::string name;
    if (from && from->name) name = from->name;
    if (mode_ == kModeCopy) name = "Copy of " + name;
    if (mode_ == kModeNew) name.clear();
    // The cut follows the "Copy of " prefix, whose 8 characters can push a name over the limit.
    if (name.size() > size_t(kNameLen)) name.resize(size_t(kNameLen));
    Item(kName).SetLimit(kNameLen);
    SetItemText(kName, name);

    const int kind = Scale_Kind(s);
    const int rows = Scale_GetAnsPosCount(s);
    // Rows count from 1, so 0 means there is no such row. With 6 positions and both boxes, naRow_
    // is 6 and otherRow_ 5; without the no-answer box, Other is row 6.
    naRow_ = Scale_HasNa(s) ? rows : 0;
    otherRow_ = kind == SC_CHECKBOX && Scale_HasOther(s) ? rows - (naRow_ ? 1 : 0) : 0;

    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(2);
    grid_.SetColumn(kColItem, "Scale Items", 0, GRID_KIND_STATIC);
    grid_.SetColumn(kColText, "Import-Export File", 0, GRID_KIND_EDIT);
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        std::string item;
        if (r == naRow_)
            item = "Explicit No Answer";
        else if (r == otherRow_)
            item = "Other";
        else if (kind == SC_RATING)
            item = "Rating " + std::to_string(s->rateMin + r - 1);
        else
            item = scaleutil::PlainOf(Scale_GetBoxLabel(s, r, 0, nullptr), kLabelLen);
        g.SetValue(r, kColItem, item);
        if (IsHeading(r)) {
            g.SetValue(r, kColText, kHeading);
            g.SetCellKind(r, kColText, pui::GridCtl::CellKind::ReadOnly);
            g.SetCellColours(r, kColText, pui::Colour{}, scaleutil::FaceColour());
            continue;
        }
        const char* t = nullptr;
        // Element 0 of the list holds the no-answer text; other rows use their own number as the
        // index. OnOK writes the same layout.
        if (from) t = PACKEDSTR::GetStr(from->texts, r == naRow_ ? 0 : r);
        g.SetValue(r, kColText, t ? t : "");
    }
    g.EndUpdate();
    grid_.RestoreReadOnly(saved);
    static const uint16_t kPct[2] = {50, 50};
    grid_.SetColWidthsPct(kPct, 2);
    return true;
}

void CScImpExpDlg::OnOK() {
    std::string name = GetItemText(kName);
    if (name.size() > size_t(kNameLen)) name.resize(size_t(kNameLen));
    name = logtext::Trimmed(name);
    if (name.empty()) return Warn("A name is required to identify this mapping.", "Map");
    pui::GridCtl& g = *grid_.Grid();
    const int rows = g.GetRowCount();
    std::vector<std::string> texts(size_t(rows + 1));
    bool any = false;
    for (int r = 1; r <= rows; ++r) {
        std::string t = logtext::Trimmed(grid_.GetCellText(r, kColText));
        // A heading's cell is not a label the user gave.
        if (!IsHeading(r)) any = any || !t.empty();
        // With 5 rows and naRow_ 5, row 5 goes to element 0 and rows 1..4 to elements 1..4;
        // element 5 stays empty and is popped below.
        if (r == naRow_)
            texts[0] = std::move(t);
        else
            texts[size_t(r)] = std::move(t);
    }
    if (!any) return Warn("There are no labels for the mapping.", "Map");
    // Without a no-answer row, element 0 stays empty; with one, the rows
    // above it are 1..rows-1.
    if (naRow_) texts.pop_back();
    // The pointers refer into texts, which must stay unchanged until Create has run.
    std::vector<const char*> ptrs;
    for (const std::string& t : texts)
        ptrs.push_back(t.c_str());
    PACKEDSTR* list = nullptr;
    ::Create(&list, int(ptrs.size()), int(sizeof(const char*)), ptrs.data());
    const int n = list ? Scale_SetImpExpMap(scale_, map_, name.c_str(), list) : 0;
    list = rptutil::FreeBlk(App_GetUtil(), list);
    // A failed store closes the dialog with stored_ still 0, so Run reports it just like a cancel.
    if (n <= 0) return EndDialog(0);
    Proj_SetChanged(1);
    stored_ = n;
    EndDialog(n);
}
