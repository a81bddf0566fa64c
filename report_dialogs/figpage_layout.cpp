// The groups the figure sheet's layout pages share, and the Bar Graph
// layout page (dialog 1248).
#include "report_dialogs/figpage_layout.h"

#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "appstate/intl.h"
#include "editing/docdlg.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/numfmt.h"
#include "report/banner.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report_dialogs/figstats.h"
#include "report_dialogs/fillset_dlg.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Figure types as bits of a mask.
constexpr unsigned T(int type) {
    // The figure type is a bit number, so a table row can serve several types and one AND tests
    // membership. Type 6 gives 0x40, which is in kAllTypes but not in kChartTypes.
    return 1u << type;
}
// Bits 1 to 9 are set, so a figure of type 0 matches no row of the dimension table and its page
// loads and saves no lengths.
constexpr unsigned kAllTypes = 0x3FEu;
constexpr unsigned kChartTypes = T(4) | T(5) | T(7) | T(8);

// One row ties an edit control to the getter and setter of a tile length. LoadDimensions and
// SaveDimensions walk the same table, so a new row is shown, checked and stored without further
// code. The name is used in the message for a refused value.
struct DIM_FIELD {
    int id;
    unsigned types;
    int low; // the smallest length accepted; the paper width is the largest
    const char* name;
    int (*get)(const TILE_REF*);
    void (*set)(TILE_REF*, int);
};

// In the order they are checked: the common three, then the type's own.
const DIM_FIELD kDims[] = {
    {CFigLayoutPage::kTileWidth, kAllTypes, 120, "Tile width", Tile_GetWidth, Tile_SetWidth},
    {CFigLayoutPage::kDownFromTop, kAllTypes, 0, "Figure top space", Tile_GetDownFromTop,
     Tile_SetDownFromTop},
    {CFigLayoutPage::kIndent, kAllTypes, 0, "Figure left indent", Fig_GetTileValue34,
     Fig_SetTileValue34},
    {CFigLayoutPage::kLeftLabels, T(2), 120, "Left label width", Fig_GetK7Value72,
     Fig_SetK7Value72},
    {CFigLayoutPage::kColWidths, T(2), 120, "Column widths", Fig_GetK7Value74, Fig_SetK7Value74},
    {CFigLayoutPage::kPieDiameter, T(6), 120, "Pie diameter", Fig_GetK9Value82, Fig_SetK9Value82},
    {CFigLayoutPage::kAxisIndent, kChartTypes, 0, "Axis indentation", Fig_GetChartValue,
     Fig_SetChartValue},
    {CFigLayoutPage::kAxisLength, kChartTypes, 120, "Axis length",
     [](const TILE_REF* t) { return Fig_GetAxisShort(t, 0); },
     [](TILE_REF* t, int v) { Fig_SetAxisShort(t, 0, v); }},
};

// Fill set of the figure part: flag word A bits 24-30.
constexpr uint32_t kFillShift = 24;
// Seven bits, so the field can hold 0 to 127. Bit 31 and the 24 low bits carry other flags and
// must survive a change of the set.
constexpr uint32_t kFillMask = 0x7Fu << kFillShift;
// The group component order: bits 9-10 of a figure item, bits 11-12 of a
// banner item.
constexpr int kItemOrderShift = 9;
// The same two-bit order sits at different places in the two record types, so each must be read
// and written with its own shift.
constexpr int kBannerOrderShift = 11;

bool NoValue(float v) {
    return Scale_IsNoValue(v);
}

} // namespace

// ---- The shared groups ----

bool CFigLayoutPage::IsAuto(const std::string& s) {
    // A blank edit and the word "auto" in any case mean the same. The length test comes first,
    // which keeps the index into the literal in range and rejects longer words such as
    // "automatic".
    if (s.empty()) return true;
    if (s.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != "auto"[i]) return false;
    return true;
}

// The buttons share one handler per group and tell it apart by mode: 1 starts from nothing, 2
// edits the current entry in place, 5 copies it. Pages built without a fill set get neither the
// fill handlers nor the fill icons.
CFigLayoutPage::CFigLayoutPage(int templateId, bool fillSet)
    : CFigPage(templateId), fillSet_(fillSet) {
    On(pui::Notify::SelChange, kStyle, [this] { StyleChosen(); });
    On(pui::Notify::Clicked, kStyleIns, [this] { StyleButton(1); });
    On(pui::Notify::Clicked, kStyleMod, [this] { StyleButton(2); });
    On(pui::Notify::Clicked, kStyleCpy, [this] { StyleButton(5); });
    if (fillSet) {
        On(pui::Notify::SelChange, kFill, [this] { FillChosen(); });
        On(pui::Notify::Clicked, kFillIns, [this] { FillButton(1); });
        On(pui::Notify::Clicked, kFillMod, [this] { FillButton(2); });
        On(pui::Notify::Clicked, kFillCpy, [this] { FillButton(5); });
    }
    On(pui::Notify::SelChange, figstat::kSortCombo, [this] { SortChosen(); });
}

bool CFigLayoutPage::OnInitDialog() {
    GDIx_SetPickerIcons(*this, kStyleIns, kStyleMod, kStyleCpy);
    if (fillSet_) GDIx_SetPickerIcons(*this, kFillIns, kFillMod, kFillCpy);
    return true;
}

// Text beyond max is cut without a message, so the callers parse just the first max characters.
std::string CFigLayoutPage::EditText(int id, size_t max) {
    std::string s = GetItemText(id);
    if (s.size() > max) s.resize(max);
    return s;
}

// The cut comes before the trim, so leading blanks count towards max.
std::string CFigLayoutPage::TrimmedText(int id, size_t max) {
    return scaleutil::Trim(EditText(id, max));
}

// An absent value becomes the word that IsAuto recognises, so an untouched automatic edit is read
// back as automatic. Numbers get up to six significant digits, without trailing zeros: 2.50 shows
// as 2.5.
std::string CFigLayoutPage::FmtValue(float v) {
    if (NoValue(v)) return "auto";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// Gives 0 when there is no sheet or document. As this is the upper limit in SaveDimensions, a
// field with a low limit of 120 then has no ordinary length that passes.
int CFigLayoutPage::PaperWidth() const {
    const DOCUMENT* doc = sh_ ? sh_->Doc() : nullptr;
    return doc ? doc->paperWidth : 0;
}

// Finds the list number of the sheet's document by comparing pointers, as the style editor wants a
// number. The result is 0 when there is no document or the list does not hold it.
int CFigLayoutPage::DocNumber() const {
    const DOCUMENT* doc = sh_ ? sh_->Doc() : nullptr;
    DOC_LIST* l = App_DocList();
    for (int n = 0; doc && Proj_NextDoc(l, &n, 0);)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

void CFigLayoutPage::LoadDimensions() {
    TILE_REF* t = Tile();
    if (!t || !sh_) return;
    const unsigned type = T(FigType());
    for (const DIM_FIELD& d : kDims) {
        if (!(d.types & type)) continue;
        char buf[32];
        Intl_FmtTwips(Intl_Current(), buf, d.get(t));
        SetItemText(d.id, buf);
    }
    // Marks that the edits now hold real lengths. SaveDimensions does nothing without this flag,
    // since it would otherwise parse controls that were never filled.
    sh_->Flags() |= CFigDlg::kLayoutWidths;
}

// Returns 1 to go on and 0 when a field was refused. Having no tile, no sheet or no loaded lengths
// counts as success, so that closing the page is not blocked.
int CFigLayoutPage::SaveDimensions() {
    TILE_REF* t = Tile();
    if (!t || !sh_ || !(sh_->Flags() & CFigDlg::kLayoutWidths)) return 1;
    const unsigned type = T(FigType());
    const int paper = PaperWidth();
    for (const DIM_FIELD& d : kDims) {
        if (!(d.types & type)) continue;
        int v = 0;
        const std::string text = EditText(d.id, 25);
        // The parser returns 0 on success. The value -32767 passes outside the range test; other
        // values must lie between the row's low limit and the paper width, both included. On paper
        // 12240 wide, a tile width of 119 is refused and 120 is taken.
        const bool ok = Intl_ParseTwips(Intl_Current(), text.c_str(), &v, 1) == 0 &&
                        (v == -32767 || (v >= d.low && v <= paper));
        if (!ok) {
            pui::MessageBox(this, std::string(d.name) + " value is not usable.", "Dimensions",
                            pui::kMbIconWarning);
            GotoItem(d.id);
            return 0;
        }
        // Each length is stored as soon as it passes, so when a later row is refused the earlier
        // ones are already in the working tile.
        d.set(t, v);
    }
    return 1;
}

void CFigLayoutPage::LoadQNum() {
    // A code the list does not hold shows as "None".
    const int code = Fig_GetQstNumStyle(Tile());
    Dlg_FillQstNumCombo(&Item(kQNum), code >= 0 && code <= 5 ? code : 0);
}

void CFigLayoutPage::SaveQNum() {
    if (Tile()) Fig_SetQstNumStyle(Tile(), Dlg_GetQstNumStyle(&Item(kQNum)));
}

// The combo filler gets the style by address and may change it, so a positive result is written
// back to keep the tile in step with the list. Edit and copy need a selected entry.
void CFigLayoutPage::LoadTextStyle() {
    TILE_REF* t = Tile();
    if (!t) return;
    int16_t style = int16_t(Fig_GetTextStyle(t));
    Dlg_FillTextStyleCombo(&Item(kStyle), &style);
    if (style > 0) Fig_SetTextStyle(t, style);
    const bool chosen = Item(kStyle).GetCurSel() >= 0;
    EnableItem(kStyleMod, chosen);
    EnableItem(kStyleCpy, chosen);
}

void CFigLayoutPage::StyleChosen() {
    pui::Control& list = Item(kStyle);
    const int sel = list.GetCurSel();
    // The style number comes from the entry's item data, not from its row, unlike the fill set
    // combo.
    if (sel >= 0 && Tile()) Fig_SetTextStyle(Tile(), int(list.GetItemData(sel)));
    EnableItem(kStyleMod, sel >= 0);
    EnableItem(kStyleCpy, sel >= 0);
}

void CFigLayoutPage::StyleButton(int mode) {
    TILE_REF* t = Tile();
    if (!t) return;
    const int current = Fig_GetTextStyle(t);
    // Copying needs a style to copy from. Mode 1 passes 0 instead of the current style, and a
    // result of 0 from the dialog leaves the tile as it was.
    if (mode == 5 && current <= 0) return;
    const int s = Style_RunEditDlg(this, mode, mode == 1 ? 0 : current, DocNumber());
    if (!s) return;
    Fig_SetTextStyle(t, s);
    // A style edited in place keeps its entry; a new one is listed.
    if (mode != 2) {
        int16_t style = int16_t(s);
        Dlg_FillTextStyleCombo(&Item(kStyle), &style);
        EnableItem(kStyleMod, true);
        EnableItem(kStyleCpy, true);
    }
}

// The one place that writes the fill set bits. It ignores numbers outside 0 to kFillSetMax, and
// keeps edit and copy disabled for set 0, which FillButton refuses for those modes too. Set 3 is
// stored as 0x03000000.
void CFigLayoutPage::SetFillSet(int set) {
    TILE_REF* t = Tile();
    if (!t || !t->rhead || set < 0 || set > kFillSetMax) return;
    t->rhead->flags = (t->rhead->flags & ~kFillMask) | (uint32_t(set) << kFillShift);
    EnableItem(kFillMod, set > 0);
    EnableItem(kFillCpy, set > 0);
}

void CFigLayoutPage::LoadFillSet() {
    TILE_REF* t = Tile();
    if (!t || !t->rhead) return;
    int16_t set = int16_t((t->rhead->flags & kFillMask) >> kFillShift);
    Dlg_FillFillSetCombo(this, kFill, &set, 1);
    // The filler may have changed the number, so it is stored again; this also sets the state of
    // the two buttons.
    SetFillSet(set);
}

void CFigLayoutPage::FillChosen() {
    const int sel = Item(kFill).GetCurSel();
    // Here the row is itself the set number, so the combo must list the sets in number order
    // starting with 0.
    if (sel >= 0) SetFillSet(sel);
}

void CFigLayoutPage::FillButton(int mode) {
    TILE_REF* t = Tile();
    if (!t || !t->rhead) return;
    const int current = int((t->rhead->flags & kFillMask) >> kFillShift);
    if (mode != 1 && current == 0) return;
    const int n = Fill_RunEditor(this, mode, mode == 1 ? 0 : current);
    // An edit in place keeps the set's number, so neither the list nor the tile needs an update.
    // For the other modes a result of 0 or less means there is no new set to select.
    if (mode == 2 || n <= 0) return;
    int16_t set = int16_t(n);
    Dlg_FillFillSetCombo(this, kFill, &set, 1);
    SetFillSet(set);
}

// The order controls appear only when the figure has a group to sort, and the statistic found with
// that group completes the two sort captions.
void CFigLayoutPage::LoadGroupOrder() {
    const FIG_ITEM* item = nullptr;
    const BANNER_ITEM* bitem = nullptr;
    const char* stat = "";
    const bool group = Fig() && Tile() &&
                       Fig_GetGroupSortInfo(Fig(), Tile(), nullptr, &item, &bitem, nullptr, &stat);
    for (int id : {kOrderBox, kOrderLabel, kOrder})
        ShowItem(id, group);
    if (!group) return;
    pui::Control& list = Item(kOrder);
    list.ResetContent();
    list.AddString("Group Item Order");
    list.AddString(std::string("Ascending on ") + stat);
    list.AddString(std::string("Descending on ") + stat);
    // A banner item takes precedence over the figure item, and SaveGroupOrder must choose the same
    // way. Banner flags of 0x1000 shifted by 11 give 2, the descending row. The unused value 3
    // falls back to row 0.
    int order = bitem  ? int(bitem->flags >> kBannerOrderShift) & 3
                : item ? int(item->flags >> kItemOrderShift) & 3
                       : 0;
    list.SetCurSel(order <= 2 ? order : 0);
    EnableItem(kOrder, true);
}

// The group is looked up again rather than remembered from loading, so the order goes to the
// record that is current at the time of saving. Without a group nothing is written.
void CFigLayoutPage::SaveGroupOrder() {
    const FIG_ITEM* item = nullptr;
    const BANNER_ITEM* bitem = nullptr;
    if (!Fig() || !Tile() ||
        !Fig_GetGroupSortInfo(Fig(), Tile(), nullptr, &item, &bitem, nullptr, nullptr))
        return;
    int order = Item(kOrder).GetCurSel();
    if (order < 0 || order > 2) order = 0;
    // The records belong to the working figure (the info hands them out
    // read-only).
    if (bitem) {
        auto* b = const_cast<BANNER_ITEM*>(bitem);
        // Both bits are cleared before the new order goes in; otherwise a change from 1 to 2 would
        // leave 3.
        b->flags = (b->flags & ~(3u << kBannerOrderShift)) | (uint32_t(order) << kBannerOrderShift);
    } else if (item) {
        auto* i = const_cast<FIG_ITEM*>(item);
        i->flags = (i->flags & ~(3u << kItemOrderShift)) | (uint32_t(order) << kItemOrderShift);
    }
}

void CFigLayoutPage::LoadLabelLines() {
    // The setting has two bits: automatic or 1 to 3 lines.
    pui::Control& list = Item(kLabelLines);
    list.ResetContent();
    for (const char* s : {"Auto", "1", "2", "3"})
        list.AddString(s);
    // The row equals the stored value: 0 is automatic and 1 to 3 are line counts. SaveLabelLines
    // relies on this and stores the row directly.
    const int v = Fig_GetChartOpt6(Tile());
    list.SetCurSel(v >= 0 && v < list.GetCount() ? v : 0);
}

void CFigLayoutPage::SaveLabelLines() {
    int v = Item(kLabelLines).GetCurSel();
    if (v < 0 || v > 3) v = 0;
    if (Tile()) Fig_SetChartOpt6(Tile(), v);
}

void CFigLayoutPage::LoadAxis(int a, const AXIS_IDS& ids) {
    TILE_REF* t = Tile();
    if (!t) return;
    SetItemText(ids.start, FmtValue(Fig_GetAxisFloat1(t, a)));
    SetItemText(ids.end, FmtValue(Fig_GetAxisFloat2(t, a)));
    const int ticks = Fig_GetAxisInt(t, a);
    SetItemText(ids.ticks, ticks > 0 ? std::to_string(ticks) : std::string("auto"));
}

// Reads start, end and tick count for axis a, and returns 0 after a message with the focus on the
// refused edit. Start and end are stored as they are read, so a refusal further on leaves them
// changed in the working tile.
int CFigLayoutPage::SaveAxis(int a, const char* caption, const char* prefix,
                             const AXIS_IDS& ids) {
    TILE_REF* t = Tile();
    if (!t) return 1;
    const auto refuse = [&](int id, const char* text) {
        pui::MessageBox(this, std::string(prefix) + text, caption, pui::kMbOk);
        GotoItem(id);
        return 0;
    };
    float ends[2];
    static const char* const kEndTexts[2] = {
        "Axis Start must be valid number or blank for automatic.",
        "Axis End must be valid number or blank for automatic."};
    const int edits[2] = {ids.start, ids.end};
    for (int k = 0; k < 2; ++k) {
        const std::string s = TrimmedText(edits[k], 14);
        if (IsAuto(s)) {
            ends[k] = Scale_NoValue();
        } else {
            ends[k] = Scale_ParseNumber(s.c_str());
            // The parser reports bad text with the same no-value that stands for automatic, so
            // automatic text has to be sorted out before parsing.
            if (NoValue(ends[k])) return refuse(edits[k], kEndTexts[k]);
        }
        k == 0 ? Fig_SetAxisFloat1(t, a, ends[0]) : Fig_SetAxisFloat2(t, a, ends[1]);
    }
    // The ends are compared only when both are fixed. Start 10 with end 5 passes, while 5 and 5 is
    // refused.
    if (!NoValue(ends[0]) && !NoValue(ends[1]) && ends[0] == ends[1])
        return refuse(ids.start, "Axis Start and End cannot be the same.");
    const std::string s = TrimmedText(ids.ticks, 14);
    int ticks = 0;
    if (!IsAuto(s)) {
        // The conversion takes leading digits and drops the rest: "2.7" gives 2, and "abc" gives
        // 0, which is refused. An automatic count skips this and is stored as 0, which LoadAxis
        // shows as "auto".
        ticks = int(std::strtol(s.c_str(), nullptr, 10));
        if (ticks < 1)
            return refuse(ids.ticks,
                          "Axis tick number must be one 1 or more, or blank for automatic.");
    }
    Fig_SetAxisInt(t, a, ticks);
    return 1;
}

void CFigLayoutPage::LoadSort() {
    // Fills sortCtx_, which SortChosen later passes on with the user's choice, so a page must load
    // its sort controls before that handler runs.
    if (Fig()) figstat::FillSort(this, Fig(), &Fig()->item, &sortCtx_);
}

int CFigLayoutPage::SaveSortCount() {
    return Fig() && !figstat::ReadSort(this, &Fig()->item) ? 0 : 1;
}

void CFigLayoutPage::LoadAnswers() {
    if (!Fig()) return;
    Check(kNoAnswers, (Fig()->item.flags & FIGITEM_NO_ANSWERS) != 0);
    LoadSort();
}

int CFigLayoutPage::SaveAnswersAndDimensions() {
    FIGURE* f = Fig();
    if (!f) return 1;
    // The sort count is checked before the lengths, and the answers flag changes only once both
    // have passed.
    if (!SaveSortCount() || !SaveDimensions()) return 0;
    f->item.flags = Checked(kNoAnswers) ? f->item.flags | FIGITEM_NO_ANSWERS
                                        : f->item.flags & ~uint32_t(FIGITEM_NO_ANSWERS);
    return 1;
}

void CFigLayoutPage::LoadContentGroups() {
    if (fillSet_) LoadFillSet();
    LoadTextStyle();
    LoadQNum();
    LoadGroupOrder();
    LoadDimensions();
}

void CFigLayoutPage::SortChosen() {
    if (Fig()) figstat::TakeSortChoice(this, &Fig()->item, sortCtx_);
}

// ---- Bar Graph ----

CFigDlg_Layout_Bar::CFigDlg_Layout_Bar() : CFigLayoutPage(kTemplateId, true) {
    On(pui::Notify::Clicked, kHorz, [this] { ShowLabelChoices(); });
    On(pui::Notify::Clicked, kVert, [this] { ShowLabelChoices(); });
    // This box and the next write to the tile at the click, so SaveLayout does not read them.
    // While differences are on, the second box is disabled.
    On(pui::Notify::Clicked, kDiffs, [this] {
        const bool on = IsItemChecked(kDiffs) == 1;
        if (Tile()) Fig_SetDiffs(Tile(), on ? 1 : 0);
        EnableItem(kWire, !on);
    });
    On(pui::Notify::Clicked, kWire, [this] {
        // The box shows the opposite of the bit: ticking it clears the bit and unticking sets it.
        // Load inverts it in the same way.
        if (Tile()) Fig_SetK8Bit16(Tile(), IsItemChecked(kWire) == 1 ? 0 : 1);
    });
}

// A figure counts as crosstabbed with either a banner number or a banner of its own.
bool CFigDlg_Layout_Bar::Crosstabbed() const {
    const FIGURE* f = Fig();
    return f && (f->banner != 0 || f->ownBanner != nullptr);
}

bool CFigDlg_Layout_Bar::WholeGroupShown() const {
    const FIGURE* f = Fig();
    TILE_REF* t = Tile();
    if (!f || !t) return false;
    // Bars of an own banner (not a group used as crosstab) with a graph
    // per step leave no room for the whole group.
    const BANNER* own = f->ownBanner;
    // The count test must stay ahead of the look at items[0], as an empty banner has no first
    // item.
    if (!f->banner && Banner_Count(own) >= 1 && BannerItem_Kind(&own->items[0]) != 4 &&
        !Fig_GetK8Bit1(t))
        return false;
    const QGROUP* g = QGroup_Get(QGroup_ProjectList(), ItemRef_GroupNum(f->item.item));
    // The group must be of the scales kind and the figure item must carry FIGITEM_GROUP_AS; a
    // missing group also gives false.
    return g && QGroup_Kind(g) == QG_KIND_SCALES && (f->item.flags & FIGITEM_GROUP_AS) != 0;
}

void CFigDlg_Layout_Bar::ShowLabelChoices() {
    ShowItem(kStacked, IsItemChecked(kVert) == 1);
}

void CFigDlg_Layout_Bar::Load() {
    TILE_REF* t = Tile();
    if (!t || !Fig()) return;
    const bool d3 = Fig_GetChartOpt1(t) != 0;
    CheckItem(k2D, d3 ? 0 : 1);
    CheckItem(k3D, d3 ? 1 : 0);
    const bool vert = Fig_GetChartOpt2(t) != 0;
    CheckItem(kHorz, vert ? 0 : 1);
    CheckItem(kVert, vert ? 1 : 0);

    const bool xtab = Crosstabbed();
    for (int id : {kStepsBox, kSeparate, kBarsEach})
        ShowItem(id, xtab);
    if (xtab) {
        const bool each = Fig_GetK8Bit1(t) != 0;
        CheckItem(kSeparate, each ? 0 : 1);
        CheckItem(kBarsEach, each ? 1 : 0);
    }

    // The answer is kept for SaveLayout, which uses it to decide whether the two group settings
    // may stay.
    whole_ = WholeGroupShown();
    for (int id : {kWholeBox, kDiffs, kWire})
        ShowItem(id, whole_);
    const bool diffs = Fig_GetK8Bit0(t) != 0;
    CheckItem(kDiffs, whole_ && diffs ? 1 : 0);
    CheckItem(kWire, whole_ && !Fig_GetK8Bit16(t) ? 1 : 0);
    EnableItem(kWire, !diffs);

    LoadGroupOrder();

    const int place = Fig_GetChartOpt5(t);
    CheckItem(kStacked, vert && place == 2 ? 1 : 0);
    CheckItem(kCoded, place == 0 ? 1 : 0);
    CheckItem(kAtBottom, place == 1 ? 1 : 0);
    // Must follow the setting of the direction radios, because it reads kVert to show or hide the
    // stacked choice.
    ShowLabelChoices();

    CheckItem(kCounts, Fig_GetChartCounts(t) ? 1 : 0);
    CheckItem(kValues, Fig_GetChartValues(t) ? 1 : 0);

    LoadLabelLines();
    LoadFillSet();
    LoadTextStyle();
    LoadQNum();
    LoadAxis(0);
    LoadDimensions();
}

int CFigDlg_Layout_Bar::SaveLayout() {
    TILE_REF* t = Tile();
    if (!t || !Fig()) return 1;
    // The steps that can refuse input come first, so a refusal returns before the choices below
    // are stored.
    if (!SaveDimensions()) return 0;
    if (!SaveAxis(0, "Bar Chart")) return 0;
    const bool d3 = IsItemChecked(k3D) == 1;
    Fig_SetChartOpt1(t, d3);
    Fig_SetChartDepth(t, d3);
    const bool vert = IsItemChecked(kVert) == 1;
    Fig_SetChartOpt2(t, vert);
    // The step radios are hidden and not loaded without a crosstab, so their state must not
    // overwrite the stored setting then.
    if (Crosstabbed()) Fig_SetK8Bit1(t, IsItemChecked(kBarsEach) == 1);
    // With the group boxes hidden the user could not switch these settings off, so they are
    // cleared here.
    if (!whole_) {
        Fig_SetDiffs(t, 0);
        Fig_SetK8Bit16(t, 0);
    }
    SaveGroupOrder();
    // Stacked counts only with vertical bars, even if its hidden box is still ticked; then comes
    // the bottom placement, and otherwise 0.
    const int place = vert && IsItemChecked(kStacked) == 1 ? 2
                      : IsItemChecked(kAtBottom) == 1      ? 1
                                                           : 0;
    Fig_SetChartOpt5(t, place);
    Fig_SetChartCounts(t, IsItemChecked(kCounts) == 1);
    Fig_SetChartValues(t, IsItemChecked(kValues) == 1);
    SaveLabelLines();
    SaveQNum();
    return 1;
}
