// The title and caption page of the figure sheet (dialog 1241).
#include "report_dialogs/figpage_caption.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "app/dlg_pickers.h"
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "editing/docdlg_pages.h"
#include "editing/txsty_dlg.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "report/fig_tile.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_number.h"
#include "tiles/tile_rcd.h"
#include "tiles/txsty.h"

#include <cstring>
#include <string>

namespace {

// The palette's options of both boxes: report text variables and the
// report-on labels.
constexpr int kPalOptions = CTextEditDlg::kOptRptVars | CTextEditDlg::kOptRptOn;
// The figure part's flag bit that numbers the title rather than the caption.
constexpr uint32_t kNumberTitle = 1u << 8;

// The index is the justification value kept in the tile: 0 left, 1 centre, 2 right, 3 full.
// SaveCaption uses the same pairs in another order.
constexpr int kJustify[] = {CFigDlg_Caption::kLeft, CFigDlg_Caption::kCenter,
                            CFigDlg_Caption::kRight, CFigDlg_Caption::kFully};
// The index is the automatic numbering level, with 0 for none.
constexpr int kLevels[] = {CFigDlg_Caption::kNumNone, CFigDlg_Caption::kNum1,
                           CFigDlg_Caption::kNum2, CFigDlg_Caption::kNum3};

const TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// The box's formatted text, on no style of its own, at most max characters.
std::string Unload(pui::RichCtl* c, DOCUMENT* doc, int max) {
    if (!c) return {};
    // One character more than max, for the terminator; the zero fill keeps the result a valid
    // empty string if nothing is written.
    std::string buf(size_t(max) + 1, '\0');
    TxSty_UnloadRichEdit(Styles(), -1, doc ? &doc->faces : nullptr, buf.data(), max + 1, 3, c);
    // Drops the unused zeros: a five-character title shrinks the string from 101 characters to 5.
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

} // namespace

// Caption and title share their handlers, and a bool says which one is meant. A style choice goes
// into the tile at once, while the texts, justification, position and numbering stay in the
// controls until SaveCaption.
CFigDlg_Caption::CFigDlg_Caption() : CFigPage(kTemplateId) {
    for (bool caption : {true, false}) {
        const bool c = caption;
        On(pui::Notify::SelChange, c ? kCaptionStyle : kTitleStyle, [this, c] { StyleChosen(c); });
        On(pui::Notify::Clicked, c ? kCaptionIns : kTitleIns, [this, c] { StyleButton(c, 1); });
        On(pui::Notify::Clicked, c ? kCaptionMod : kTitleMod, [this, c] { StyleButton(c, 2); });
        On(pui::Notify::Clicked, c ? kCaptionCpy : kTitleCpy, [this, c] { StyleButton(c, 5); });
        // The palette shows the formatting where the caret is.
        On(pui::Notify::SelChange, c ? kCaption : kTitle, [this, c] {
            pui::RichCtl* box = c ? caption_ : title_;
            if (box && TextPal_Get().IsCurrentEdit(box)) TextPal_Get().Refresh(false);
        });
    }
}

// Types count from 1 and the table from 0, so type 3 gives 445. Any other type falls back on the
// sheet's own topic, or 0 without a sheet.
int CFigDlg_Caption::HelpFor(int type) const {
    static constexpr int kTopics[] = {429, 439, 445, 451, 694, 456, 461, 468, 465};
    if (type >= 1 && type <= 9) return kTopics[type - 1];
    return sh_ ? sh_->HelpContext() : 0;
}

bool CFigDlg_Caption::OnInitDialog() {
    const uint32_t styles =
        pui::kStyleBorder | pui::kStyleVScroll | pui::kStyleMultiLine | pui::kStyleWantReturn;
    // Both controls are replaced before their addresses are taken, so caption_ and title_ point at
    // the rich text boxes.
    Item(kCaption).ReplaceWith(pui::CtlKind::Rich, styles);
    Item(kTitle).ReplaceWith(pui::CtlKind::Rich, styles);
    caption_ = &Rich(kCaption);
    title_ = &Rich(kTitle);
    GDIx_SetPickerIcons(*this, kCaptionIns, kCaptionMod, kCaptionCpy);
    GDIx_SetPickerIcons(*this, kTitleIns, kTitleMod, kTitleCpy);
    return true;
}

// The palette has to forget the boxes before they go away. Clearing registered_ makes a later Load
// register the new ones.
void CFigDlg_Caption::OnDestroy() {
    for (pui::RichCtl** c : {&caption_, &title_}) {
        if (*c) TextPal_Get().UnregisterEdit(*c);
        *c = nullptr;
    }
    registered_ = false;
}

// Finds the sheet's document by pointer; 0 when there is no sheet or document, or it is not
// listed.
int CFigDlg_Caption::DocNumber() const {
    const DOCUMENT* doc = sh_ ? sh_->Doc() : nullptr;
    DOC_LIST* l = App_DocList();
    for (int n = 0; doc && Proj_NextDoc(l, &n, 0);)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

int CFigDlg_Caption::GetStyle(bool caption) const {
    return caption ? Fig_GetCaptionStyle1(Tile()) : Fig_GetTitleStyle(Tile());
}

void CFigDlg_Caption::SetStyle(bool caption, int style) {
    caption ? Fig_SetCaptionStyle1(Tile(), style) : Fig_SetTitleStyle(Tile(), style);
}

void CFigDlg_Caption::Load() {
    FIGURE* f = Fig();
    TILE_REF* t = Tile();
    if (!f || !t || !caption_ || !title_) return;
    CTextEditDlg& pal = TextPal_Get();
    caption_->SetLimit(kCaptionMax);
    title_->SetLimit(kTitleMax);
    // Only the first Load after the boxes are made registers them; later ones just replace the
    // text, so no box is registered twice.
    if (!registered_) {
        const int doc = DocNumber();
        pal.RegisterEdit(caption_, f->caption ? f->caption : "", -1, 0, kPalOptions, 0, doc, this,
                         true, -5, 50);
        pal.RegisterEdit(title_, f->title ? f->title : "", -1, 0, kPalOptions, 0, doc, this, true,
                         -5, 50);
        registered_ = true;
    } else {
        pal.LoadEditText(caption_, f->caption ? f->caption : "", -1);
        pal.LoadEditText(title_, f->title ? f->title : "", -1);
    }
    for (bool caption : {true, false}) {
        // The combo filler may change this value through the pointer, so the stored one is kept
        // beside it for comparison.
        int16_t style = int16_t(GetStyle(caption));
        const int stored = style;
        Dlg_FillTextStyleCombo(&Item(caption ? kCaptionStyle : kTitleStyle), &style);
        // A style the project no longer holds gives way to the one listed.
        if (style != stored && style > 0) SetStyle(caption, style);
    }
    const int just = Fig_GetCaptionBits15(t);
    for (int k = 0; k < 4; ++k)
        CheckItem(kJustify[k], k == just ? 1 : 0);
    const bool above = Fig_GetCaptionBit14(t) != 0;
    CheckItem(kBelow, above ? 0 : 1);
    CheckItem(kAbove, above ? 1 : 0);
    int level = Tile_GetAutoNumLevel(t, 0);
    // A level outside 0 to 3 has no button and is shown as none.
    if (level < 0 || level > 3) level = 0;
    for (int k = 0; k < 4; ++k)
        CheckItem(kLevels[k], k == level ? 1 : 0);
    // A tile without a header shows its numbering on the caption.
    const bool onTitle = t->rhead && (t->rhead->flags & kNumberTitle);
    CheckItem(kOnCaption, onTitle ? 0 : 1);
    CheckItem(kOnTitle, onTitle ? 1 : 0);
}

// With no figure, tile or boxes there is nothing to write, and that also counts as success, so the
// page can still be left.
int CFigDlg_Caption::SaveCaption() {
    FIGURE* f = Fig();
    TILE_REF* t = Tile();
    if (!f || !t || !caption_ || !title_) return 1;
    DOCUMENT* doc = sh_ ? sh_->Doc() : nullptr;
    // The old text is handed over and the pointer returned takes its place, so the old pointer
    // must not be used after this.
    f->caption = DocDlg_ReplaceText(f->caption, Unload(caption_, doc, kCaptionMax).c_str());
    f->title = DocDlg_ReplaceText(f->title, Unload(title_, doc, kTitleMax).c_str());
    // The first justification ticked, in the order the buttons were made.
    for (auto [id, v] : {std::pair{kLeft, 0}, {kRight, 2}, {kCenter, 1}, {kFully, 3}})
        if (IsItemChecked(id) == 1) {
            Fig_SetCaptionJustify(t, v);
            break;
        }
    Fig_SetCaptionAbove(t, IsItemChecked(kAbove) == 1 ? 1 : 0);
    // If no level is ticked, the tile keeps the one it had.
    for (int k = 0; k < 4; ++k)
        if (IsItemChecked(kLevels[k]) == 1) Tile_SetAutoNumLevel(t, 0, k);
    if (t->rhead) {
        uint32_t& w = t->rhead->flags;
        // Changes only the title bit and keeps the others: with the caption chosen, flags 0x105
        // become 0x005.
        w = IsItemChecked(kOnTitle) == 1 ? w | kNumberTitle : w & ~kNumberTitle;
    }
    return 1;
}

void CFigDlg_Caption::StyleChosen(bool caption) {
    pui::Control& list = Item(caption ? kCaptionStyle : kTitleStyle);
    const int sel = list.GetCurSel();
    // No selection is -1 and leaves the tile's style alone.
    if (sel >= 0) SetStyle(caption, int(list.GetItemData(sel)));
}

// The modes are 1 for insert, 2 for modify and 5 for copy.
void CFigDlg_Caption::StyleButton(bool caption, int mode) {
    // Copying shows its reminder first, and any answer but 1 drops the command.
    if (mode == 5 && Edit_RemindObjCopy(App_GetOptions(), OBJ_TXSTY, this) != 1) return;
    // A new style starts from number 0, the other modes from the style in use. A result of 0
    // leaves the tile unchanged.
    const int s = Style_RunEditDlg(this, mode, mode == 1 ? 0 : GetStyle(caption), DocNumber());
    if (!s) return;
    SetStyle(caption, s);
    // Only a new style changes the list; the others leave it as it shows.
    if (mode == 1) {
        int16_t style = int16_t(s);
        Dlg_FillTextStyleCombo(&Item(caption ? kCaptionStyle : kTitleStyle), &style);
    }
}
