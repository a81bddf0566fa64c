/*
 * Edits one cell of a survey header or footer, which is clear or holds text or a picture, with its
 * size, alignment, background and padding. SetCell copies the caller's cell into work_, and the
 * controls then change work_ and pic_, each size or picture change redrawing the sample. OnOK
 * checks everything and only then writes work_ back to the cell, so closing the dialog any other
 * way leaves the cell as it was. The flags word packs the choices: bits 0 to 2 the kind, 3 and 4
 * across, 5 and 6 down, 7 the fixed size, 8 and 9 the background.
 */
#include "publish_ui/hdrftr_cell.h"

#include "app/dlg_pickers.h"
#include "app/textpal.h"
#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "project/webrpt_help.h"
#include "project/websettings.h"
#include "publish_ui/web_picbox.h"
#include "questionnaire/numfmt.h"
#include "resources/gdix_icons.h"
#include "tiles/txsty.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

enum : int {
    kClearCell = 4935,
    kText = 4934,
    kPicture = 4936,
    kStyleLabel = 4932,
    kStyle = 4928,
    kNew = 4929,
    kMod = 4930,
    kCopy = 4931,
    kRich = 4933,
    kFile = 4946,
    kNote = 4945,
    kSample = 4947,
    kFileLabel = 4948,
    kBgGroup = 5216,
    kTransparent = 5217,
    kColour = 5218,
    kWell = 5219,
    kSizeGroup = 4966,
    kWidthLabel = 4967,
    kHeightLabel = 4968,
    kWidth = 4937,
    kKeep = 4961,
    kHeight = 4938,
    kAcrossGroup = 4969,
    kLeft = 4963,
    kCenter = 4964,
    kRight = 4965,
    kDownGroup = 4970,
    kTop = 2340,
    kMiddle = 2342,
    kBottom = 2076,
    kPadGroup = 4971,
    kPadLabels = 4972, // "Top:", "Bottom:", "Left:", "Right:"
    kPadTop = 4939,
    kPadBottom = 4941,
    kPadLeft = 4940,
    kPadRight = 4942,
    kWidthNote = 5213,
};

// Set when width and height both apply as typed; it is the opposite of the "keep" check box. When
// it is clear, the height is not used and a width of 0 means auto.
constexpr uint32_t kFixed = 1u << 7;
constexpr const char* kCaption = "Header";
// The padding boxes in the order they are checked, with their place in the
// cell's padding (left, top, right, bottom).
struct PAD {
    int id, slot;
    const char* fault;
};
// The boxes run top, bottom, left, right, but the padding is stored left, top, right, bottom; slot
// joins the two, so the top box goes to pad[1]. With several bad values the first in this order is
// reported.
constexpr PAD kPads[4] = {
    {kPadTop, 1, "The top padding is not 0 to 63 pixels."},
    {kPadBottom, 3, "The bottom padding is not 0 to 63 pixels."},
    {kPadLeft, 0, "The left padding is not 0 to 63 pixels."},
    {kPadRight, 2, "The right padding is not 0 to 63 pixels."},
};

MORVELL_UTIL* U() {
    return App_GetUtil();
}

const TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// The records are packed: a text field is freed through a copy of it.
char* Freed(char* text) {
    // ShoFree wants the address of a pointer, which must not be that of a packed field. The null
    // returned lets a caller free and clear a field in one assignment.
    U()->ShoFree(&text);
    return nullptr;
}

// Gives null for null or empty text and also when the allocation fails. The length includes the
// end mark, so "abc" takes 4 bytes. The copy is released through Freed.
char* Dup(const char* text) {
    if (!text || !*text) return nullptr;
    char* p = nullptr;
    const int32_t n = int32_t(std::strlen(text)) + 1;
    if (!U()->ShoAlloc(&p, n)) return nullptr;
    std::memcpy(p, text, size_t(n));
    return p;
}

} // namespace

bool HdrFtr_ReadNumber(const std::string& text, double* value) {
    const float f = Scale_ParseNumber(text.c_str());
    // On text that is no number *value stays untouched, so callers must test the result first.
    if (Scale_IsNoValue(f)) return false;
    *value = f;
    return true;
}

bool HdrFtr_IsAuto(const std::string& t) {
    // The length test makes the match exact: "AUTO" passes and "auto " does not, hence the
    // trimming by the caller. The cast below is needed because tolower is undefined for negative
    // char values.
    if (t.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(t[i])) != "auto"[i]) return false;
    return true;
}

CHdrFtrCell_WX31::CHdrFtrCell_WX31(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    Pic_Init(&pic_, 0);
    const int kinds[3] = {kClearCell, kText, kPicture};
    for (int k = 0; k < 3; ++k)
        On(pui::Notify::Clicked, kinds[k], [this, k] {
            // The handlers of kind, background, sizes and the keep box do nothing while filling_
            // is up, as the controls are then being set from work_ and not by the user.
            if (!filling_) SetKind(k);
        });
    for (int bg = 0; bg < 2; ++bg)
        On(pui::Notify::Clicked, bg ? kColour : kTransparent, [this, bg] {
            if (filling_) return;
            // A stored value of 2 or 3 is displayed as transparent and is replaced by 0 or 1 on
            // the first click.
            if (int((work_.flags >> 8) & 3) != bg)
                work_.flags = (work_.flags & ~(3u << 8)) | (uint32_t(bg) << 8);
            EnableItem(kWell, bg == 1);
        });
    On(pui::Notify::SelChange, kStyle, [this] {
        pui::Control& c = Item(kStyle);
        const int sel = c.GetCurSel();
        if (sel < 0) return;
        // The style number comes from the item's data, since the position in the list says nothing
        // about it.
        work_.textStyle = int16_t(c.GetItemData(sel));
        if (rich_) TextPal_Get().SetEditStyle(rich_, work_.textStyle);
        ShowControls();
    });
    On(pui::Notify::Clicked, kNew, [this] { StyleButton(1); });
    On(pui::Notify::Clicked, kMod, [this] { StyleButton(2); });
    On(pui::Notify::Clicked, kCopy, [this] { StyleButton(5); });
    On(pui::Notify::Changed, kWidth, [this] {
        if (!filling_) WidthTyped();
    });
    On(pui::Notify::Changed, kHeight, [this] {
        if (!filling_) HeightTyped();
    });
    On(pui::Notify::Clicked, kKeep, [this] {
        if (!filling_) KeepClicked();
    });
    On(pui::Notify::Clicked, kFile, [this] {
        const bool web = doc_ && doc_->qstnr && doc_->qstnr->web;
        WebPic_ChooseFile(this, &pic_, web, "accessing picture file");
        RefreshSample();
    });
}

CHdrFtrCell_WX31::~CHdrFtrCell_WX31() {
    FreeWork();
}

void CHdrFtrCell_WX31::FreeWork() {
    work_.text = Freed(work_.text);
    // Pic_Init leaves pic_ ready for use again, because SetCell also calls this to start on
    // another cell.
    Pic_Free(&pic_);
    Pic_Init(&pic_, 0);
}

bool CHdrFtrCell_WX31::SetCell(WEB_HDRFTR_CELL* cell, DOCUMENT* doc, const char* caption) {
    // OnInitDialog refuses to open without a cell, and it uses doc and its web settings without
    // testing them, so this must have succeeded before the dialog is run.
    if (!cell || !doc || !doc->qstnr || !doc->qstnr->web) return false;
    FreeWork();
    cell_ = cell;
    doc_ = doc;
    work_ = *cell;
    // The structure copy above also copied the cell's text pointer. It must be replaced at once by
    // a copy of the text, or FreeWork would free text the cell still owns.
    work_.text = (cell->flags & 7) == HDRFTR_TEXT ? Dup(cell->text) : nullptr;
    caption_ = std::string(caption ? caption : "").substr(0, 100);
    return true;
}

int CHdrFtrCell_WX31::Kind() const {
    const int k = int(work_.flags & 7);
    // The three bits can hold 3 to 7 as well; those count as a clear cell.
    return k > 2 ? 0 : k;
}

bool CHdrFtrCell_WX31::Fixed() const {
    return (work_.flags & kFixed) != 0;
}

bool CHdrFtrCell_WX31::OnInitDialog() {
    if (!cell_) return false;
    filling_ = true;
    SetText(caption_);
    const int bg = int((work_.flags >> 8) & 3);
    CheckItem(kTransparent, bg == 1 ? 0 : 1);
    CheckItem(kColour, bg == 1 ? 1 : 0);
    EnableItem(kWell, bg == 1);
    Item(kWell).SetColour(bg == 1 ? work_.background : pui::Rgb(255, 255, 255));
    Item(kNew).SetImage(GDIx_iconInsV());
    Item(kMod).SetImage(GDIx_iconModH());
    Item(kCopy).SetImage(GDIx_iconCamera());
    const int kind = Kind();
    CheckItem(kClearCell, kind == 0 ? 1 : 0);
    CheckItem(kText, kind == 1 ? 1 : 0);
    CheckItem(kPicture, kind == 2 ? 1 : 0);
    FillStyles();
    // The placeholder becomes the rich-text box, 65 pixels taller.
    pui::Rect r = Item(kRich).GetRect();
    // The rectangle is read before the control is replaced, and from here on rich_ is the control
    // to use for the text.
    rich_ = static_cast<pui::RichCtl*>(&Item(kRich).ReplaceWith(
        pui::CtlKind::Rich,
        pui::kStyleBorder | pui::kStyleMultiLine | pui::kStyleVScroll | pui::kStyleWantReturn));
    r.bottom += 65;
    rich_->Move(r);
    rich_->SetLimit(kTextMax);
    // The registration is undone in OnDestroy. A cell of another kind starts with an empty box,
    // ready in case the user switches to text.
    TextPal_Get().RegisterEdit(rich_, kind == 1 && work_.text ? work_.text : "", work_.textStyle, 1,
                               1, 0, docNumber_, this, false);
    // Flags of 0x28 have bits 3 and 5 set, giving 1 and 1: centre and middle. The values 2 and 3
    // both show as right or bottom, so one button of each group is always checked.
    const int h = int((work_.flags >> 3) & 3), v = int((work_.flags >> 5) & 3);
    CheckItem(kLeft, h == 0 ? 1 : 0);
    CheckItem(kCenter, h == 1 ? 1 : 0);
    CheckItem(kRight, h >= 2 ? 1 : 0);
    CheckItem(kTop, v == 0 ? 1 : 0);
    CheckItem(kMiddle, v == 1 ? 1 : 0);
    CheckItem(kBottom, v >= 2 ? 1 : 0);
    // Leftovers that do not fit the kind are removed from work_ on opening, here and below: the
    // fixed size, the picture number and the paddings, so that the controls show values that
    // count.
    if (kind != 2) work_.flags &= ~kFixed;
    CheckItem(kKeep, Fixed() ? 0 : 1);
    if (kind == 0 || work_.width < 0) work_.width = 0;
    // A width of 0 shows as "auto", or as an empty box with a fixed size, where auto is not
    // possible.
    SetItemText(kWidth, work_.width ? std::to_string(work_.width) : Fixed() ? "" : "auto");
    // A height is kept only for a picture of fixed size; otherwise it starts at 0, shown as an
    // empty box.
    if (!(kind == 2 && Fixed() && work_.height >= 0)) work_.height = 0;
    SetItemText(kHeight, work_.height ? std::to_string(work_.height) : "");
    if (kind == 0)
        for (int16_t& p : work_.pad)
            p = 0;
    ShowPaddings();
    if (kind != 2) work_.picture = 0;
    if (work_.picture > 0)
        if (const PICTURE* s = Pic_Get(Pic_ProjectList(), work_.picture)) Pic_Copy(s, &pic_);
    const WEB_SETTINGS* web = doc_->qstnr->web;
    char note[160];
    if (web->sideSpace > 0)
        std::snprintf(note, sizeof note,
                      "Survey width is %d pixels less two side margins of %d pixels", web->width,
                      web->sideSpace);
    else
        std::snprintf(note, sizeof note, "Survey width is %d pixels with no side margins",
                      web->width);
    SetItemText(kWidthNote, note);
    filling_ = false;
    ShowControls();
    RefreshSample();
    return true;
}

void CHdrFtrCell_WX31::FillStyles() {
    Dlg_FillTextStyleCombo(&Item(kStyle), &work_.textStyle);
}

void CHdrFtrCell_WX31::ShowPaddings() {
    // This ends with filling_ down, so OnInitDialog calls it after the controls whose handlers
    // test the flag have been set.
    filling_ = true;
    for (const PAD& p : kPads)
        SetItemText(p.id, std::to_string(work_.pad[p.slot]));
    filling_ = false;
}

void CHdrFtrCell_WX31::ShowControls() {
    const int kind = Kind();
    const bool text = kind == 1, pic = kind == 2, some = kind != 0;
    for (int id : {kStyleLabel, kStyle, kNew, kMod, kCopy})
        ShowItem(id, text);
    if (rich_) rich_->Show(text);
    // Modify and copy need an existing style to start from; a new one can be made without.
    const bool styled = work_.textStyle > 0;
    EnableItem(kMod, styled);
    EnableItem(kCopy, styled);
    for (int id : {kFile, kSample, kNote, kFileLabel, kKeep, kHeightLabel, kHeight})
        ShowItem(id, pic);
    EnableItem(kHeight, Fixed());
    for (int id :
         {kBgGroup,     kTransparent, kColour, kWell,      kSizeGroup, kWidthLabel, kWidth,
          kAcrossGroup, kLeft,        kCenter, kRight,     kDownGroup, kTop,        kMiddle,
          kBottom,      kPadGroup,    kPadTop, kPadBottom, kPadLeft,   kPadRight,   kWidthNote})
        ShowItem(id, some);
    // The four labels have consecutive numbers, 4972 to 4975.
    for (int i = 0; i < 4; ++i)
        ShowItem(kPadLabels + i, some);
}

void CHdrFtrCell_WX31::SetKind(int kind) {
    // Clicking the button already chosen must not put the paddings back to their defaults.
    if (Kind() == kind) return;
    work_.flags = (work_.flags & ~7u) | uint32_t(kind);
    // Text starts with 8 pixels at the sides and 4 above and below, a picture with none. Switching
    // to clear leaves the paddings alone. The text box is hidden and not emptied, so switching
    // back brings the text up again.
    if (kind == 1) {
        work_.pad[0] = 8;
        work_.pad[1] = 4;
        work_.pad[2] = 8;
        work_.pad[3] = 4;
        ShowPaddings();
    } else if (kind == 2) {
        for (int16_t& p : work_.pad)
            p = 0;
        ShowPaddings();
    }
    ShowControls();
    RefreshSample();
}

void CHdrFtrCell_WX31::WidthTyped() {
    const std::string t = scaleutil::Trim(GetItemText(kWidth));
    // Empty or "auto" gives 0 without a fixed size. Anything else must be a number from 0 to
    // 32767, the most an int16_t holds, or the width becomes -1, the mark for unusable. With a
    // fixed size 0.4 rounds to 0 and is marked too. The mark lets typing go on; the sample's note
    // and OnOK report it.
    if (Fixed() || !(t.empty() || HdrFtr_IsAuto(t))) {
        double v = 0;
        if (!HdrFtr_ReadNumber(t, &v) || v < 0 || v > 32767) {
            work_.width = -1;
        } else {
            const long n = std::lround(v);
            work_.width = Fixed() && n < 1 ? int16_t(-1) : int16_t(n);
        }
    } else {
        work_.width = 0;
    }
    RefreshSample();
}

void CHdrFtrCell_WX31::HeightTyped() {
    double v = 0;
    const bool ok = HdrFtr_ReadNumber(scaleutil::Trim(GetItemText(kHeight)), &v);
    // The range is tested before rounding, so that the result fits. No number, too large a number
    // or one that rounds to 0 or less all end as -1.
    const long n = ok && v <= 32767 ? std::lround(v) : 0;
    work_.height = n > 0 ? int16_t(n) : int16_t(-1);
    RefreshSample();
}

void CHdrFtrCell_WX31::KeepClicked() {
    work_.flags = IsItemChecked(kKeep) == 1 ? work_.flags & ~kFixed : work_.flags | kFixed;
    if (pic_.widthPx > 0 && pic_.heightPx > 0) {
        filling_ = true;
        // Sizes not yet positive are filled from the picture, so a fixed size starts out usable:
        // with a picture of 200 by 80 pixels and both sizes at 0, the boxes get 200 and 80. Sizes
        // the user typed stay.
        if (work_.width <= 0) {
            work_.width = int16_t(pic_.widthPx);
            SetItemText(kWidth, std::to_string(work_.width));
        }
        if (work_.height <= 0) {
            work_.height = int16_t(pic_.heightPx);
            SetItemText(kHeight, std::to_string(work_.height));
        }
        filling_ = false;
    }
    EnableItem(kHeight, Fixed());
    RefreshSample();
}

void CHdrFtrCell_WX31::StyleButton(int mode) {
    // Mode 1 makes a new style; the others work on the current one and need it to exist. Mode 5,
    // the copy, goes on only if Edit_RemindObjCopy agrees.
    if (mode != 1 && work_.textStyle <= 0) return;
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), 2, this)) return;
    const int s = Style_RunEditDlg(this, mode, mode == 1 ? 0 : work_.textStyle, docNumber_);
    // A result of 0 changes nothing. Otherwise the combo is filled again, as the edited or added
    // style may not be in its list as shown.
    if (!s) return;
    work_.textStyle = int16_t(s);
    FillStyles();
    if (rich_) TextPal_Get().SetEditStyle(rich_, s);
    ShowControls();
}

void CHdrFtrCell_WX31::RefreshSample() {
    CWebPicBox* box = WebPicBox_Of(*this, kSample);
    const bool present = WebPic_Present(&pic_);
    std::string note = "No picture";
    if (box) box->Clear();
    if (Kind() == 2 && present) {
        char b[200];
        std::snprintf(b, sizeof b, "Picture file %d pixels wide by %d high.", pic_.widthPx,
                      pic_.heightPx);
        note = b;
        // Bad sizes are explained in the note and the box stays empty. The tests match those of
        // OnOK, so a width of 0 is fine unless the size is fixed.
        if (Fixed() && (work_.width <= 0 || work_.height <= 0)) {
            note += "  Width or height set above not positive numbers.";
        } else if (work_.width < 0) {
            note += "  Width set above not a positive number or auto.";
        } else {
            // Without a fixed size the height goes in as 0, because a leftover such as -1 would
            // make the size unusable.
            const WEB_CELL_SIZE size{Fixed(), work_.width, Fixed() ? work_.height : int16_t(0)};
            int w = 0, h = 0;
            if (box && Doc_CellPicSize(&size, pic_.widthPx, pic_.heightPx, &w, &h))
                box->AddPicture(&pic_, 0, 0, w, h);
        }
        ShowItem(kSample, true);
    } else {
        ShowItem(kSample, false);
    }
    SetItemText(kNote, note);
    const std::string name = WebPic_FileName(&pic_);
    SetItemText(kFileLabel, Kind() == 2 && !name.empty() ? "File: " + name : "");
}

void CHdrFtrCell_WX31::OnOK() {
    auto fault = [this](const char* text) {
        pui::MessageBox(this, text, kCaption, pui::kMbOk | pui::kMbIconWarning);
    };
    const int kind = Kind();
    if (kind == 1) {
        // Room for four bytes for each character the box accepts, plus the end mark.
        std::string buf(size_t(kTextMax) * 4 + 1, '\0');
        const int depth = U()->ErrStat_HowMany();
        TxSty_UnloadRichEdit(Styles(), work_.textStyle, &doc_->faces, buf.data(), int(buf.size()),
                             1, rich_);
        scaleutil::DropErrors(depth);
        // Cut at the end mark; otherwise the unused zeros would count as text and an empty cell
        // would pass the test below.
        buf.resize(std::strlen(buf.c_str()));
        const std::string t = scaleutil::Trim(buf);
        if (t.empty())
            return fault("There is no text for this cell.  Either enter some or switch to Clear "
                         "cell before saving.");
        Freed(work_.text);
        work_.text = Dup(t.c_str());
    }
    if (kind == 2 && !WebPic_Present(&pic_))
        return fault("There is no picture for this cell.  Either click File for one or switch to "
                     "Clear cell before saving.");
    if (kind != 0) {
        // With neither of the first two buttons checked the value is 2, right or bottom. The mask
        // clears bits 3 to 6 together: centre and bottom give 8 + 64 = 72.
        const uint32_t h = IsItemChecked(kLeft) == 1 ? 0 : IsItemChecked(kCenter) == 1 ? 1 : 2;
        const uint32_t v = IsItemChecked(kTop) == 1 ? 0 : IsItemChecked(kMiddle) == 1 ? 1 : 2;
        work_.flags = (work_.flags & ~(0xFu << 3)) | (h << 3) | (v << 5);
        if ((Fixed() && work_.width <= 0) || (!Fixed() && work_.width < 0))
            return fault("The width for this cell is not usable.");
        if (Fixed() && work_.height <= 0) return fault("The height for this cell is not usable.");
        // A height counts only with the fixed size; one left from "Keep
        // proportions" would make the picture's size unusable.
        if (!Fixed()) work_.height = 0;
        if (((work_.flags >> 8) & 3) == 1) work_.background = Item(kWell).GetColour();
        // The values are gathered here and copied once all four are in range, so a refused one
        // leaves work_.pad whole. An empty box reads as 0.
        int16_t pads[4];
        for (const PAD& p : kPads) {
            std::string t = GetItemText(p.id);
            if (t.size() > 10) t.resize(10);
            const long n = std::strtol(t.c_str(), nullptr, 10);
            if (n < 0 || n > 63) return fault(p.fault);
            pads[p.slot] = int16_t(n);
        }
        std::memcpy(work_.pad, pads, sizeof pads);
    }
    work_.picture = 0;
    if (kind == 2) {
        const int depth = U()->ErrStat_HowMany();
        // The picture enters the project's list after the last check, so a refused OK adds nothing
        // to it. If it cannot be added, the cell gets picture number 0.
        const int n = Pic_AddToList(Pic_ProjectList(), &pic_);
        scaleutil::DropErrors(depth);
        work_.picture = int16_t(n > 0 ? n : 0);
    }
    if (kind != 1) work_.text = Freed(work_.text);
    // The cell's old text is freed before the copy overwrites its pointer. The new text then
    // belongs to the cell, so work_.text is set to null, or the destructor would free it.
    Freed(cell_->text);
    *cell_ = work_;
    work_.text = nullptr;
    EndDialog(pui::kIdOk);
}

void CHdrFtrCell_WX31::OnHelp() {
    App_WebHelpTopic(737);
}

void CHdrFtrCell_WX31::OnDestroy() {
    // The box is unregistered while it still exists, and the null keeps the other methods, which
    // test rich_, from using it afterwards.
    if (rich_) TextPal_Get().UnregisterEdit(rich_);
    rich_ = nullptr;
}
