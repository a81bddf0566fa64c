// The layout page of Data Table figures (dialog 1252), and the forced break
// lists of a figure tile.
#include "report_dialogs/figpage_layout.h"

#include "appstate/intl.h"
#include "editing/scale_util.h"
#include "project/projutil.h"
#include "report/fig_items.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report/rpt_util.h"
#include "report_render/figdraw_datatbl.h"
#include "tiles/tile_rcd.h"

#include <bitset>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Used both as the limit of the edit and as the cut applied when saving, so the two must stay the
// same.
constexpr size_t kBreakTextMax = 2000;
// Break numbers run from 1 to this.
constexpr int kBreakMax = 999;
using BREAK_SET = std::bitset<kBreakMax + 1>;

// Reads a list of break numbers separated by spaces, commas or semicolons
// into the set; false for any other character and for a number outside the
// set. *any is set when a number was read.
bool ParseBreaks(const std::string& text, BREAK_SET* set, bool* any) {
    bool inNumber = false;
    int n = 0;
    // Closes the number being read, if there is one. Separators in a row are therefore harmless:
    // "3,, 5" gives 3 and 5.
    const auto end = [&] {
        if (!inNumber) return;
        set->set(size_t(n));
        *any = true;
        inNumber = false;
        n = 0;
    };
    for (char c : text) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // may hold for accented letters.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            n = n * 10 + (c - '0');
            // Testing after each digit keeps n small enough never to overflow and within the set.
            // "1000" is refused at its fourth digit, while "0007" is read as 7.
            if (n > kBreakMax) return false;
            inNumber = true;
        } else if (c == ' ' || c == ',' || c == ';') {
            end();
        } else {
            return false;
        }
    }
    // The last number usually has no separator after it, so it is closed here.
    end();
    return true;
}

// The data-table sizes: widths in twips (-32767 automatic) and line counts
// (0 automatic), as the records store them.
constexpr int kWidthMax = 32000;
constexpr int kLinesMax = 50;

} // namespace

// Writes each list as text that ParseBreaks can read back, such as "3,12". The second argument
// pair is walked as list 0 for columns and list 1 for rows, the order Fig_SaveBreaks stores them
// in. Without a tile the edits are emptied.
void Fig_LoadBreaks(pui::Dialog* page, TILE_REF* tile, int colId, int rowId) {
    for (int second : {0, 1}) {
        const int id = second ? rowId : colId;
        if (!id) continue;
        std::string text;
        // Each list starts with a fresh cursor, which carries the position from one
        // Fig_NextListValue call to the next until 0 ends the list.
        int32_t cursor = 0;
        if (tile)
            for (int v; (v = Fig_NextListValue(tile, &cursor, second)) != 0;) {
                if (!text.empty()) text += ',';
                text += std::to_string(v);
            }
        page->Item(id).SetLimit(int(kBreakTextMax));
        page->SetItemText(id, text);
    }
}

int Fig_SaveBreaks(pui::Dialog* page, TILE_REF* tile, int colId, int rowId) {
    static const char* const kTexts[2] = {
        "Column across breaks should be empty or list of numbers separated by commas or spaces",
        "Row down breaks should be empty or list of numbers separated by commas or spaces"};
    BREAK_SET sets[2];
    bool any = false;
    const int ids[2] = {colId, rowId};
    // Both texts are parsed before the tile is touched, so a mistake in the row list cannot leave
    // new column breaks behind. The index k picks the edit, the set and the message alike, with
    // columns first.
    for (int k = 0; k < 2; ++k) {
        if (!ids[k]) continue;
        std::string text = page->GetItemText(ids[k]);
        if (text.size() > kBreakTextMax) text.resize(kBreakTextMax);
        if (!ParseBreaks(scaleutil::Trim(text), &sets[k], &any)) {
            pui::MessageBox(page, kTexts[k], "Breaks", pui::kMbOk);
            page->GotoItem(ids[k]);
            return 0;
        }
    }
    if (!tile) return 1;
    // With no number in either text, the lists are set to null instead of to a block holding just
    // two end marks.
    if (!any) {
        Fig_SetBreakLists(tile, nullptr);
        return 1;
    }
    // Each list in ascending order, each ended by a 0; 0 itself is no break.
    std::vector<int16_t> v;
    // Going through the set sorts the numbers and drops duplicates. Columns "5,2,5" and rows "3"
    // give 2, 5, 0, 3, 0. The end mark is written for an empty list too, so that the row list can
    // still be found after the first 0.
    for (const BREAK_SET& s : sets) {
        for (int n = 1; n <= kBreakMax; ++n)
            if (s.test(size_t(n))) v.push_back(int16_t(n));
        v.push_back(0);
    }
    MORVELL_UTIL* u = rptutil::U();
    // The size is in bytes, two for each entry. This function frees the block itself once the
    // lists are set.
    auto* block = projutil::AllocBlk<int16_t>(u, long(v.size() * 2));
    if (!block) return 1;
    std::memcpy(block, v.data(), v.size() * 2);
    Fig_SetBreakLists(tile, block);
    projutil::FreeBlk(u, block);
    return 1;
}

// ---- Data Table ----

CFigDlg_Layout_Indiv::CFigDlg_Layout_Indiv() : CFigLayoutPage(kTemplateId, false) {
    for (int id : {kBulleted, kVertLabels, kHorzLabels})
        On(pui::Notify::Clicked, id, [this, id] { SetForm(id); });
}

// Three buttons share two settings: the list flag in the data table record and the vertical label
// option of the tile. The flag is written first because ShowColumnGroups reads it from the record.
void CFigDlg_Layout_Indiv::SetForm(int button) {
    TILE_REF* t = Tile();
    if (!t) return;
    if (TILE_FIG_DATATBL* d = t->figDataTbl)
        d->word72 = button == kBulleted ? d->word72 | DTBL_FORM_LIST : d->word72 & ~DTBL_FORM_LIST;
    // The bulleted form leaves the label option as it was.
    if (button != kBulleted) Fig_SetOptBits0(t, button == kVertLabels ? 1 : 0);
    ShowColumnGroups();
}

// Chooses between three views: bulleted hides all column and break controls, a plain table shows
// one group of sizes, and full control adds a second group for repeating columns. SaveLayout skips
// hidden size edits, so this also decides which sizes get written.
void CFigDlg_Layout_Indiv::ShowColumnGroups() {
    TILE_REF* t = Tile();
    const FIGURE* f = Fig();
    TILE_FIG_DATATBL* d = t ? t->figDataTbl : nullptr;
    const bool bulleted = d && (d->word72 & DTBL_FORM_LIST);
    const bool groups = d && !bulleted && (d->word72 & DTBL_FULL_CONTROL);
    if (groups) {
        const int n = f && f->stubs ? f->stubs->count : 0;
        int r = int((d->word72 & DTBL_REPEAT) >> 13);
        // There cannot be more repeating columns than stubs, so a larger count is cut and written
        // back to the record, even though this is only a display update. With 5 stubs, a stored 7
        // becomes 5 and leaves 0 non-repeating; a stored 2 leaves 3.
        if (r > n) {
            r = n;
            d->word72 = (d->word72 & ~uint32_t(DTBL_REPEAT)) | (uint32_t(r) << 13);
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d Non-repeating Columns", n - r);
        Item(kColsBox).SetText(buf);
        std::snprintf(buf, sizeof buf, "%d Repeating Columns", r);
        Item(kRepBox).SetText(buf);
    } else {
        Item(kColsBox).SetText("Columns");
    }
    for (int id : {kRepBox, kRepMinLabel, kRepMinWidth, kRepMaxLabel, kRepMaxWidth, kRepLinesLabel,
                   kRepMaxLines})
        ShowItem(id, groups);
    for (int id : {kColsBox, kMinLabel, kMinWidth, kMaxLabel, kMaxWidth, kLinesLabel, kMaxLines,
                   kBreaksBox, kRowsLabel, kRowBreaks, kColsLabel, kColBreaks, kRowNumbers})
        ShowItem(id, !bulleted);
}

void CFigDlg_Layout_Indiv::Load() {
    TILE_REF* t = Tile();
    if (!t) return;
    TILE_FIG_DATATBL* d = t->figDataTbl;
    const uint32_t opts = d ? d->word72 : 0;
    const bool bulleted = (opts & DTBL_FORM_LIST) != 0;
    const bool vert = Fig_GetOptBits0(t) == 1;
    Check(kBulleted, bulleted);
    Check(kVertLabels, !bulleted && vert);
    Check(kHorzLabels, !bulleted && !vert);
    LoadTextStyle();
    // The display choice starts at bit 1 of the word, so a masked value of 4 means 2, labels.
    // SaveLayout shifts it back the same way.
    const int boxes = int((opts & DTBL_DISPLAY) >> 1);
    Check(kNumbers, boxes == 0);
    Check(kLegends, boxes == 1);
    Check(kLabels, boxes == 2);
    Check(kOtherText, (opts & DTBL_OTHER_TEXT) != 0);
    Check(kRowNumbers, (opts & DTBL_ROW_NUMBER) != 0);
    LoadQNum();
    Fig_LoadBreaks(this, t, kColBreaks, kRowBreaks);
    // The stored sizes are shown only for the table forms; in the bulleted form or without a
    // record each edit reads "auto".
    const bool sizes = d && !bulleted;
    const auto width = [&](int id, int v) {
        char buf[32] = "auto";
        if (sizes) Intl_FmtTwips(Intl_Current(), buf, v);
        SetItemText(id, buf);
    };
    const auto lines = [&](int id, int v) {
        SetItemText(id, sizes && v > 0 ? std::to_string(v) : std::string("auto"));
    };
    width(kMinWidth, d ? d->value108 : 0);
    width(kMaxWidth, d ? d->value110 : 0);
    lines(kMaxLines, d ? d->field76 : 0);
    width(kRepMinWidth, d ? d->value114 : 0);
    width(kRepMaxWidth, d ? d->value116 : 0);
    lines(kRepMaxLines, d ? d->field112 : 0);
    LoadDimensions();
    ShowColumnGroups();
}

int CFigDlg_Layout_Indiv::SaveLayout() {
    TILE_REF* t = Tile();
    if (!t) return 1;
    if (!SaveDimensions()) return 0;
    TILE_FIG_DATATBL* d = t->figDataTbl;
    const bool bulleted = d && (d->word72 & DTBL_FORM_LIST);
    // The break edits are hidden in the bulleted form, so they are neither checked nor stored and
    // the tile keeps its lists.
    if (!bulleted && !Fig_SaveBreaks(this, t, kColBreaks, kRowBreaks)) return 0;
    if (!d) {
        SaveQNum();
        return 1;
    }
    // Exactly one of the two pointers is set, and it decides how the text is parsed and where the
    // value goes.
    struct SIZE {
        int edit;
        const char* name;
        int16_t* width; // else lines
        uint16_t* lines;
    };
    const SIZE sizes[] = {
        {kMinWidth, "Minimum Column", &d->value108, nullptr},
        {kMaxWidth, "Maximum Column", &d->value110, nullptr},
        {kMaxLines, "Maximum Lines", nullptr, &d->field76},
        {kRepMinWidth, "Minimum Repeated Column", &d->value114, nullptr},
        {kRepMaxWidth, "Maximum Repeated Column", &d->value116, nullptr},
        {kRepMaxLines, "Maximum Repeated Lines", nullptr, &d->field112},
    };
    for (const SIZE& s : sizes) {
        // A hidden edit is passed over and its field keeps the stored value.
        if (!Item(s.edit).IsShown()) continue;
        int v = 0;
        bool ok;
        if (s.width) {
            // The records keep widths of 1 to 32000 twips.
            ok = Intl_ParseTwips(Intl_Current(), EditText(s.edit, 25).c_str(), &v, 1) == 0 &&
                 (v == -32767 || (v >= 1 && v <= kWidthMax));
        } else {
            const std::string text = TrimmedText(s.edit, 25);
            // An unreadable text such as "abc" also gives 0, the automatic value, so IsAuto is
            // asked again below to tell them apart. A typed 0 is refused; 1 to 50 are accepted.
            v = IsAuto(text) ? 0 : int(std::strtol(text.c_str(), nullptr, 10));
            ok = IsAuto(text) || (v >= 1 && v <= kLinesMax);
        }
        if (!ok) {
            pui::MessageBox(this, std::string(s.name) + " value is not usable.", "Layout",
                            pui::kMbIconWarning);
            GotoItem(s.edit);
            return 0;
        }
        // The checks above keep widths between -32767 and 32000, so the narrowing loses nothing.
        // The pointers lead straight into the record, and sizes already passed stay written if a
        // later one is refused.
        if (s.width)
            *s.width = int16_t(v);
        else
            *s.lines = uint16_t(v);
    }
    const int boxes = Checked(kLabels) ? 2 : Checked(kLegends) ? 1 : 0;
    d->word72 = (d->word72 & ~uint32_t(DTBL_DISPLAY)) | (uint32_t(boxes) << 1);
    d->word72 = Checked(kOtherText) ? d->word72 | DTBL_OTHER_TEXT : d->word72 & ~DTBL_OTHER_TEXT;
    // The bulleted form hides this box, and the row number flag then survives unchanged for a
    // return to a table form.
    if (Item(kRowNumbers).IsShown())
        d->word72 =
            Checked(kRowNumbers) ? d->word72 | DTBL_ROW_NUMBER : d->word72 & ~DTBL_ROW_NUMBER;
    SaveQNum();
    return 1;
}
