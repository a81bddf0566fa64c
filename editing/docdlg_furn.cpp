// The pages of a document's automatic furniture: Footer (1032) and Header
// (1034), Title (1047) and Logo Graphic (1037).
#include "editing/docdlg_pages.h"

#include "appstate/appglob.h"
#include "app/dlg_pickers.h"
#include "appstate/intl.h"
#include "app/textpal.h"
#include "editing/pic_pick.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "project/doc.h"
#include "project/newdoc.h"
#include "project/project.h"
#include "project/webtheme.h"
#include "questionnaire/numfmt.h"
#include "resources/gdix_icons.h"
#include "tiles/txsty.h"
#include "util/hook_call.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using scaleutil::Trim;

namespace {

// The pages report under the sheet's source.
constexpr uint16_t kSrcLogo = 0xD1F1;
constexpr int kRichMax = 2000;
// Four bytes for each character the edits accept, plus one for the terminating zero: 2000 * 4 + 1
// = 8001.
constexpr int kUnloadSize = kRichMax * 4 + 1;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

// Null while no project is open; FillStyles tests for that and then leaves the combo empty.
const TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// Callers store the result back into the field that old came from, so the field does not keep the
// earlier pointer.
char* Replaced(char* old, const std::string& text) {
    return DocDlg_ReplaceText(old, text.c_str());
}

// The formatted text of a rich edit on its style.
std::string Unload(pui::RichCtl* c, int style, DOCUMENT* w, int flag) {
    // A missing control gives an empty text, which the caller then stores like any other.
    if (!c) return "";
    std::string buf(size_t(kUnloadSize), '\0');
    // The depth of the error stack is taken before the unload, so that DropErrors can return to it
    // and the unload leaves no errors behind.
    const int depth = U()->ErrStat_HowMany();
    TxSty_UnloadRichEdit(Styles(), style, w ? &w->faces : nullptr, buf.data(), kUnloadSize, flag,
                         c);
    scaleutil::DropErrors(depth);
    // Cuts the string at the first zero; without this it would keep its full 8001 bytes, zeros
    // included.
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// The variables the automatic texts (header, footer, title, introduction)
// take: a questionnaire's page, date and file variables, the page count and
// the form numbers; a report's also the report-on labels, so that a page
// header or title can name the step each printed or published step shows.
// The palette offers them, the unloader keeps them as variables.
int PalOptions(bool report) {
    return report
               ? CTextEditDlg::kOptRptVars | CTextEditDlg::kOptPagesForms | CTextEditDlg::kOptRptOn
               : CTextEditDlg::kOptQstnrVars | CTextEditDlg::kOptPagesForms;
}
// 11 for a report and 13 for a questionnaire: bit 2 stands in the one where bit 4 stands in the
// other. Change this together with PalOptions, or the palette offers variables that the unloader
// does not keep.
int UnloadFlags(bool report) {
    return report ? 1 | 2 | 8 : 1 | 4 | 8;
}

// Null and the empty string count as equal, so a text that was never set matches an empty one.
bool Same(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Looks at the logo without making one, unlike CDocDlg_Logo::Logo, so showing or checking the page
// does not add a picture to the document.
const PICTURE* LogoOf(const DOC_AUTO_CONTENT* a) {
    return a ? static_cast<const PICTURE*>(a->logoPic) : nullptr;
}

} // namespace

using namespace docdlg_ids;

// ==== Footer and Header ====

namespace {
enum : int {
    kLabelStdL = 2688,
    kLabelStdC = 2689,
    kLabelStdR = 2690,
    kLabelOwnL = 2701,
    kLabelOwnC = 2702,
    kLabelOwnR = 3463,
    kLayoutGroup = 2680,
    kStyleGroup = 2699,
    kStyleCombo = 2698,
    kStyleIns = 3310,
    kStyleMod = 3312,
    kStyleCpy = 3314,
};
// Left, centre and right, in the same order as the band's text array: index i of the combos, of
// the edits and of the texts belongs together.
constexpr int kCombos[3] = {2215, 2219, 2223};
constexpr int kEdits[3] = {2695, 2696, 2697};

// The control numbers in which the two pages differ, so that one class serves both. The two tables
// below are filled by position, so a new field needs a value at the same place in each.
struct BAND_IDS {
    int title, none, standard, custom, line, page1, distLabel, dist;
};
constexpr BAND_IDS kFooterIds = {2691, 2692, 2693, 2694, 3177, 2676, 2679, 2678};
constexpr BAND_IDS kHeaderIds = {2711, 2712, 2713, 2714, 2715, 2685, 2686, 2687};
} // namespace

CDocDlg_Band::CDocDlg_Band(int templateId, CDocDlg* sheet, bool header)
    : CDocDlg_Page(templateId, sheet), header_(header) {
    const BAND_IDS& ids = header ? kHeaderIds : kFooterIds;
    for (auto [id, kind] :
         {std::pair{ids.none, 0}, std::pair{ids.standard, 1}, std::pair{ids.custom, 2}}) {
        // In C++17 a lambda cannot capture a structured binding, so the kind is copied to a plain
        // constant first.
        const int k = kind;
        On(pui::Notify::Clicked, id, [this, k] {
            // Setting the radio buttons from code while the page is filled must not count as a
            // click, since KindClicked stores texts and changes flags.
            if (!filling_) KindClicked(k);
        });
    }
    On(pui::Notify::SelChange, kStyleCombo, [this] {
        if (!filling_) StyleChosen();
    });
    // The numbers are the modes handed on to Style_RunEditDlg: 1 starts from no style, 2 and 5
    // from the band's own, and 5 asks for a confirmation first.
    On(pui::Notify::Clicked, kStyleIns, [this] { StyleButton(1); });
    On(pui::Notify::Clicked, kStyleMod, [this] { StyleButton(2); });
    On(pui::Notify::Clicked, kStyleCpy, [this] { StyleButton(5); });
}

// Needs a non-null Auto(); OnInitDialog, OnSetActive and Leave test for that before they come
// here.
DOC_AUTO_BAND& CDocDlg_Band::Band() const {
    return header_ ? Auto()->header : Auto()->footer;
}
// The choice between standard and own texts is kept in the document's flags, while the on bit is
// in the band's flags; both are needed to know which of the three radio buttons applies.
uint32_t CDocDlg_Band::OwnTextsBit() const {
    return header_ ? DOC_OWN_HEADER : DOC_OWN_FOOTER;
}
bool CDocDlg_Band::Custom() const {
    return (Work()->flags & OwnTextsBit()) != 0;
}

bool CDocDlg_Band::OnInitDialog() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return true;
    // The custom edits take three rows from the top of the standard labels
    // down to the Layout group.
    const pui::Rect left = Item(kLabelStdL).GetRect();
    const pui::Rect layout = Item(kLayoutGroup).GetRect();
    const pui::Rect combo = Item(kCombos[2]).GetRect();
    const int w = Item(kLabelOwnR).GetRect().Width();
    const int x = left.left, top = left.top;
    // A third of the height between the standard labels and the Layout group, for example 60 / 3 =
    // 20, but at least 12 so that a low page still gives usable rows.
    const int row = std::max(12, (layout.top - top) / 3);
    // Each edit starts one unit right of its own label. With x = 10 and w = 40 the labels start at
    // 10, 30 and 50 and end at 50, 70 and 90, so the edits start at 51, 71 and 91.
    const int starts[3] = {x + w + 1, x + 3 * w / 2 + 1, x + 2 * w + 1};
    // All three edits take the width that the third one has up to the right edge of the last
    // combo, so none of them reaches past it.
    const int width = std::max(20, combo.right - starts[2]);
    const int labels[3] = {kLabelOwnL, kLabelOwnC, kLabelOwnR};
    const int lx[3] = {x, x + w / 2, x + w};
    for (int i = 0; i < 3; ++i) {
        pui::Control& l = Item(labels[i]);
        const int lh = l.GetRect().Height();
        l.Move(pui::Rect{lx[i], top + i * row, lx[i] + w, top + i * row + lh});
        Item(kEdits[i]).Move(
            pui::Rect{starts[i], top + i * row, starts[i] + width, top + (i + 1) * row - 2});
    }
    DOC_AUTO_BAND& b = Band();
    // With header and footer off, a band without texts starts with the
    // default texts (still off).
    if (!(a->footer.flags & 1) && !(a->header.flags & 1) && !b.text[0] && !b.text[1] &&
        !b.text[2]) {
        // The centre text is entry 1 for both kinds of document; a report also gets entry 3 at the
        // left and entry 7 at the right. They go into the working copy, and the band's on bit
        // stays clear.
        if (IsReport()) {
            b.text[0] = Replaced(b.text[0], DocDlg_StdHdrFtrText(3));
            b.text[2] = Replaced(b.text[2], DocDlg_StdHdrFtrText(7));
        }
        b.text[1] = Replaced(b.text[1], DocDlg_StdHdrFtrText(1));
    }
    const int options = PalOptions(IsReport());
    for (int i = 0; i < 3; ++i) {
        // The edits are registered even when the band shows standard texts, because a click on the
        // custom button loads them without another init. Each registration is undone in OnDestroy.
        edits_[i] = &Rich(kEdits[i]);
        edits_[i]->SetLimit(kRichMax);
        filling_ = true;
        TextPal_Get().RegisterEdit(edits_[i], b.text[i] ? b.text[i] : "", b.textStyle, 1, options,
                                   0, sh_->DocNumber(), this, true);
        filling_ = false;
    }
    for (int id : kCombos) {
        pui::Control& c = Item(id);
        // The entries are added in number order because LoadTexts and StoreTexts take the combo's
        // index as the entry number.
        for (int e = 0; e < 8; ++e) {
            char shown[301] = "";
            const int depth = U()->ErrStat_HowMany();
            // The list shows the text with its variables filled in from the preview context. What
            // gets stored is the unexpanded entry, which StoreTexts fetches again by its number.
            U()->ExpandVariables(shown, DocDlg_StdHdrFtrText(e), &sh_->PreviewContext(), 300, 1);
            scaleutil::DropErrors(depth);
            c.AddString(shown, e);
        }
    }
    Item(kStyleIns).SetImage(GDIx_iconInsV());
    Item(kStyleMod).SetImage(GDIx_iconModH());
    Item(kStyleCpy).SetImage(GDIx_iconCamera());
    return true;
}

void CDocDlg_Band::OnDestroy() {
    // Taken by reference so that the members themselves become null; the null tests in the other
    // methods then skip the edits.
    for (pui::RichCtl*& c : edits_) {
        if (c) TextPal_Get().UnregisterEdit(c);
        c = nullptr;
    }
}

void CDocDlg_Band::FillStyles() {
    pui::Control& c = Item(kStyleCombo);
    c.ResetContent();
    const TXSTY_LIST* l = Styles();
    for (int i = 1; l && i <= l->count; ++i) {
        char b[120];
        const char* name = TxSty_GetName(l, i);
        std::snprintf(b, sizeof b, "%d: %s", i, name ? name : "");
        c.AddString(b, i);
    }
    const int s = Band().textStyle;
    // Styles count from 1 and combo entries from 0, so style 3 selects index 2. A style outside
    // the list selects nothing.
    c.SetCurSel(s >= 1 && s <= c.GetCount() ? s - 1 : -1);
}

bool CDocDlg_Band::OnSetActive() {
    if (!Auto()) return true;
    sh_->SetHelp(ExSumm() ? 477 : DataTable() ? 480 : 59);
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizBack | pui::kWizNext);
    const BAND_IDS& ids = header_ ? kHeaderIds : kFooterIds;
    DOC_AUTO_BAND& b = Band();
    // Held until the controls are filled, so that setting them does not run the click and
    // selection handlers, which would write to the band being read.
    filling_ = true;
    const bool on = b.flags & 1;
    CheckOnly({ids.none, ids.standard, ids.custom}, !on        ? ids.none
                                                    : Custom() ? ids.custom
                                                               : ids.standard);
    FillStyles();
    LoadTexts();
    // The band's flag bits: 1 is on, 2 the convert box, 4 the line and 8 the page 1 box. Leave
    // writes them back in the same way.
    CheckItem(ids.line, (b.flags & 4) ? 1 : 0);
    CheckItem(ids.page1, (b.flags & 8) ? 1 : 0);
    CheckItem(kConvert, (b.flags & 2) ? 1 : 0);
    const int dist = header_ ? Work()->headerDist : Work()->footerDist;
    SetItemText(ids.dist, FmtTwips(dist));
    filling_ = false;
    ShowControls();
    return true;
}

// Fills the combos or the edits, whichever the current kind uses. A band that is off leaves the
// controls as they are.
void CDocDlg_Band::LoadTexts() {
    DOC_AUTO_BAND& b = Band();
    if (!(b.flags & 1)) return;
    // OnSetActive calls this with filling_ already set. Putting back the earlier value, not false,
    // keeps the handlers quiet for the rest of its filling.
    const bool was = filling_;
    filling_ = true;
    for (int i = 0; i < 3; ++i) {
        if (Custom()) {
            if (edits_[i]) DocDlg_LoadRich(edits_[i], b.text[i], b.textStyle, Work());
        } else {
            // A text that matches none of entries 1 to 7 selects entry 0, and the next StoreTexts
            // then stores the text of entry 0.
            int entry = 0;
            for (int e = 1; e < 8 && !entry; ++e)
                if (Same(b.text[i], DocDlg_StdHdrFtrText(e))) entry = e;
            Item(kCombos[i]).SetCurSel(entry);
        }
    }
    filling_ = was;
}

// The opposite of LoadTexts. It reads the controls that the flags name at this moment, so it must
// run before the flags change. With the band off, the stored texts stay untouched.
void CDocDlg_Band::StoreTexts() {
    DOC_AUTO_BAND& b = Band();
    if (!(b.flags & 1)) return;
    for (int i = 0; i < 3; ++i) {
        if (Custom()) {
            // The style may have been changed in the edit itself, so the edit is asked first; a
            // result of 0 or less falls back to the band's style.
            const int style = edits_[i] ? TextPal_Get().GetEditStyle(edits_[i]) : b.textStyle;
            std::string t =
                Unload(edits_[i], style > 0 ? style : b.textStyle, Work(), UnloadFlags(IsReport()));
            b.text[i] = Replaced(b.text[i], t);
        } else {
            const int sel = Item(kCombos[i]).GetCurSel();
            b.text[i] = Replaced(b.text[i], DocDlg_StdHdrFtrText(sel < 0 ? 0 : sel));
        }
    }
}

void CDocDlg_Band::KindClicked(int kind) {
    // Must come before the flags change, since it reads the controls of the old kind. Going from
    // standard to custom with entry 3 chosen stores the text of entry 3, and LoadTexts below puts
    // it into the edit as the start of the own text.
    StoreTexts();
    DOC_AUTO_BAND& b = Band();
    DOCUMENT* w = Work();
    if (kind == 0) {
        // The texts stay in the band; the next click on standard or custom loads them again.
        b.flags &= uint16_t(~1u);
        w->flags &= ~OwnTextsBit();
    } else {
        b.flags |= 1;
        w->flags = kind == 2 ? w->flags | OwnTextsBit() : w->flags & ~OwnTextsBit();
    }
    LoadTexts();
    ShowControls();
}

// Three groups: the combos for standard texts, the edits for own texts, and the layout and style
// controls for either. With the band off, all of them are hidden.
void CDocDlg_Band::ShowControls() {
    const bool on = Band().flags & 1, custom = on && Custom();
    const BAND_IDS& ids = header_ ? kHeaderIds : kFooterIds;
    for (int id : std::initializer_list<int>{kLabelStdL, kLabelStdC, kLabelStdR, kCombos[0],
                                             kCombos[1], kCombos[2]})
        ShowItem(id, on && !custom);
    for (int id : std::initializer_list<int>{kLabelOwnL, kLabelOwnC, kLabelOwnR, kEdits[0],
                                             kEdits[1], kEdits[2]})
        ShowItem(id, custom);
    for (int id :
         std::initializer_list<int>{kLayoutGroup, ids.line, ids.page1, ids.distLabel, ids.dist,
                                    kStyleGroup, kStyleCombo, kStyleIns, kStyleMod, kStyleCpy})
        ShowItem(id, on);
    // Leave reads this box even while it is hidden. OnSetActive has set it from the band, so the
    // bit goes back unchanged.
    ShowItem(kConvert, on && !ExSumm() && !DataTable());
}

void CDocDlg_Band::StyleChosen() {
    const int sel = Item(kStyleCombo).GetCurSel();
    if (sel < 0) return;
    Band().textStyle = int16_t(sel + 1);
    // A band has one style for its three texts, so the edits change together.
    for (pui::RichCtl* c : edits_)
        if (c) TextPal_Get().SetEditStyle(c, sel + 1);
}

void CDocDlg_Band::StyleButton(int mode) {
    DOC_AUTO_BAND& b = Band();
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), 2, this)) return;
    // Returns the style to use from now on; 0 leaves the band and its edits as they were.
    const int s = Style_RunEditDlg(this, mode, mode == 1 ? 0 : b.textStyle, sh_->DocNumber());
    if (!s) return;
    b.textStyle = int16_t(s);
    for (pui::RichCtl* c : edits_)
        if (c) TextPal_Get().SetEditStyle(c, s);
    // A new style is not yet in the combo, so the list is filled again with that style selected.
    if (mode == 1) {
        int16_t style = int16_t(s);
        Dlg_FillTextStyleCombo(&Item(kStyleCombo), &style);
    }
}

bool CDocDlg_Band::Leave() {
    if (!Auto()) return true;
    // Texts, line and page 1 bits are stored before the distance is tested, so they are already in
    // the working copy when a bad distance keeps the page open.
    StoreTexts();
    const BAND_IDS& ids = header_ ? kHeaderIds : kFooterIds;
    DOC_AUTO_BAND& b = Band();
    // The cast is needed because | and & give an int, while the flags have 16 bits.
    auto bit = [&](uint16_t mask, bool on) {
        b.flags = uint16_t(on ? b.flags | mask : b.flags & ~mask);
    };
    bit(4, IsItemChecked(ids.line) == 1);
    bit(8, IsItemChecked(ids.page1) == 1);
    DOCUMENT* w = Work();
    int v = DOC_AUTO;
    // Accepts automatic, or 1 up to and including half the paper height: with a height of 15840
    // twips, 7920 passes and 7921 is refused. The present distance is passed so that an untouched
    // text keeps its exact value.
    if (ParseTwips(ids.dist, true, &v, header_ ? w->headerDist : w->footerDist) ||
        (v != DOC_AUTO && (v < 1 || v > w->paperHeight / 2))) {
        Warn(header_ ? "Header distance below top must be auto, or greater than zero and less "
                       "than half page height"
                     : "Footer distance above bottom must be auto, or greater than zero and less "
                       "than half page height",
             header_ ? "Header" : "Footer");
        return false;
    }
    (header_ ? w->headerDist : w->footerDist) = int16_t(v);
    bit(2, IsItemChecked(kConvert) == 1);
    return true;
}

// ==== Title ====

namespace {
enum : int {
    kTitleOn = 3183,
    kTitleEdit = 2203,
    kEnhance = 2674,
    kIntroOn = 3184,
    kIntroEdit = 3802,
};
} // namespace

CDocDlg_Title::CDocDlg_Title(CDocDlg* sheet) : CDocDlg_Page(1047, sheet) {
    // Both boxes share one handler because ShowControls reads both and writes their state to the
    // flags.
    for (int id : std::initializer_list<int>{kTitleOn, kIntroOn})
        On(pui::Notify::Clicked, id, [this] {
            if (!filling_) ShowControls();
        });
}

bool CDocDlg_Title::OnInitDialog() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return true;
    const int options = PalOptions(IsReport());
    // The template's control is replaced before Rich() is called, because the pointer kept in
    // title_ must be that of the new rich edit.
    Item(kTitleEdit)
        .ReplaceWith(pui::CtlKind::Rich, pui::kStyleBorder | pui::kStyleMultiLine |
                                             pui::kStyleVScroll | pui::kStyleWantReturn);
    title_ = &Rich(kTitleEdit);
    title_->SetLimit(kRichMax);
    filling_ = true;
    TextPal_Get().RegisterEdit(title_, a->titleText ? a->titleText : "", a->titleStyle, 1, options,
                               0, sh_->DocNumber(), this, true);
    if (Intro()) {
        Item(kIntroEdit)
            .ReplaceWith(pui::CtlKind::Rich, pui::kStyleBorder | pui::kStyleMultiLine |
                                                 pui::kStyleVScroll | pui::kStyleWantReturn);
        intro_ = &Rich(kIntroEdit);
        intro_->SetLimit(kRichMax);
        // The introduction takes the report variables whatever the document is, and Leave unloads
        // it with the report flags to match.
        TextPal_Get().RegisterEdit(intro_, a->introText ? a->introText : "", a->introStyle, 1,
                                   PalOptions(true), 0, sh_->DocNumber(), this, true);
        CheckItem(kIntroOn, (a->introFlags & 2) ? 1 : 0);
        SetText("Title + Intro");
    } else {
        ShowItem(kIntroEdit, false);
        ShowItem(kIntroOn, false);
    }
    filling_ = false;
    sh_->AlignPlaceRadios(this);
    return true;
}

void CDocDlg_Title::OnDestroy() {
    // Goes over the addresses of the members so that each can be set to null. intro_ is already
    // null on a page without an introduction.
    for (pui::RichCtl** c : {&title_, &intro_}) {
        if (*c) TextPal_Get().UnregisterEdit(*c);
        *c = nullptr;
    }
}

bool CDocDlg_Title::OnSetActive() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return true;
    sh_->SetHelp(ExSumm() ? 475 : DataTable() ? 478 : 57);
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizBack | pui::kWizNext);
    filling_ = true;
    CheckItem(kTitleOn, (a->titleFlags & 1) ? 1 : 0);
    DocDlg_LoadRich(title_, a->titleText, a->titleStyle, Work());
    // Bit 2 of logoFlags says the logo is on, bits 4 and 5 hold its place, and bits 2 and 3 of
    // titleFlags hold the title's: 0 left, 1 centre, 2 right. A logo at left gives the title 2 <<
    // 2 = 8. Any other place centres both: 16 in logoFlags and 4 in titleFlags.
    if (a->logoFlags & (1u << 2)) {
        // A logo on page 1 and the title agree: centred above, or the title
        // to the right of a logo at left.
        if (((a->logoFlags >> 4) & 3) == 0) {
            a->titleFlags = uint16_t((a->titleFlags & ~(3u << 2)) | (2u << 2));
        } else {
            a->logoFlags = uint16_t((a->logoFlags & ~(3u << 4)) | (1u << 4));
            a->titleFlags = uint16_t((a->titleFlags & ~(3u << 2)) | (1u << 2));
        }
    }
    // Comes after the two places are made to agree, so that the controls show the agreed place.
    sh_->ShowPlacement(this);
    if (Intro() && intro_) DocDlg_LoadRich(intro_, a->introText, a->introStyle, Work());
    CheckItem(kConvert, (a->titleFlags & 2) ? 1 : 0);
    filling_ = false;
    ShowControls();
    return true;
}

void CDocDlg_Title::ShowControls() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return;
    // The check box decides, not the flag, and the flag follows it. The box must therefore be set
    // before this runs, as OnSetActive does.
    const bool on = IsItemChecked(kTitleOn) == 1;
    a->titleFlags = uint16_t(on ? a->titleFlags | 1u : a->titleFlags & ~1u);
    const bool logo = (a->logoFlags & (1u << 2)) != 0;
    for (int id : std::initializer_list<int>{kTitleEdit, kEnhance, kBox, kLine, kBackLabel, kWell,
                                             kPlaceGroup})
        ShowItem(id, on);
    // Without a logo the title has three places; beside a logo it has the two of the next loop.
    for (int id : std::initializer_list<int>{kLeft, kCenter, kRight})
        ShowItem(id, on && !logo);
    for (int id : std::initializer_list<int>{kCenterBelow, kToRight})
        ShowItem(id, on && logo);
    bool intro = false;
    if (Intro()) {
        intro = IsItemChecked(kIntroOn) == 1;
        a->introFlags = uint16_t(intro ? a->introFlags | 2u : a->introFlags & ~2u);
        ShowItem(kIntroEdit, intro);
    }
    // On a page with an introduction this box stays hidden, whatever the two check boxes say.
    ShowItem(kConvert, (on || intro) && !Intro());
}

// Has no check that can fail, so the page can be left at any time. The on bits are not stored
// here, because ShowControls writes them at each click.
bool CDocDlg_Title::Leave() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return true;
    if (title_) {
        const int style = TextPal_Get().GetEditStyle(title_);
        // Stored before the text is unloaded, since the unload below works on a->titleStyle.
        if (style > 0) a->titleStyle = int16_t(style);
        a->titleText =
            Replaced(a->titleText, Unload(title_, a->titleStyle, Work(), UnloadFlags(IsReport())));
    }
    a->titleColour = Item(kWell).GetColour();
    auto bit = [&](uint16_t mask, bool set) {
        a->titleFlags = uint16_t(set ? a->titleFlags | mask : a->titleFlags & ~mask);
    };
    bit(1u << 4, IsItemChecked(kBox) == 1);
    bit(1u << 5, IsItemChecked(kLine) == 1);
    // The default is the centre, which also applies when no radio button is checked.
    int place = 1;
    if (a->logoFlags & (1u << 2))
        place = IsItemChecked(kToRight) == 1 ? 2 : 1;
    else
        place = IsItemChecked(kLeft) == 1 ? 0 : IsItemChecked(kRight) == 1 ? 2 : 1;
    // Clears the two place bits (12) and sets the new value: place 2 gives 8, place 1 gives 4.
    a->titleFlags = uint16_t((a->titleFlags & ~(3u << 2)) | (place << 2));
    if (Intro() && intro_) {
        const int style = TextPal_Get().GetEditStyle(intro_);
        if (style > 0) a->introStyle = int16_t(style);
        a->introText =
            Replaced(a->introText, Unload(intro_, a->introStyle, Work(), UnloadFlags(true)));
    }
    bit(2, IsItemChecked(kConvert) == 1);
    return true;
}

// ==== Logo ====

namespace {
enum : int {
    kLogoOn = 3185,
    kGetGroup = 2658,
    kPaste = 2632,
    kFile = 2634,
    kName = 3729,
    kPreviewLabel = 2660,
    kPreview = 2639,
    kPercentGroup = 2666,
    kWidthLabel = 2665,
    kWidth = 2640,
    kHeightLabel = 2662,
    kHeight = 2638,
    kCenterAbove = kCenterBelow,
};
} // namespace

CDocDlg_Logo::CDocDlg_Logo(CDocDlg* sheet) : CDocDlg_Page(1037, sheet) {
    On(pui::Notify::Clicked, kLogoOn, [this] {
        if (!filling_) ShowControls();
    });
    On(pui::Notify::Clicked, kPaste, [this] { Paste(); });
    On(pui::Notify::Clicked, kFile, [this] { File(); });
}

// Makes the picture on first need and leaves it in the working content. If the user then picks
// nothing, it stays there empty, and ShowPreview and CheckSize treat an empty picture like none.
PICTURE* CDocDlg_Logo::Logo() const {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return nullptr;
    if (!a->logoPic) a->logoPic = Hook_Call(kSrcLogo, Web_PicOps().make);
    return static_cast<PICTURE*>(a->logoPic);
}

bool CDocDlg_Logo::Web30() const {
    return (sh_->Medium() & CDocDlg::kWeb30) != 0;
}

bool CDocDlg_Logo::OnInitDialog() {
    sh_->AlignPlaceRadios(this);
    return true;
}

bool CDocDlg_Logo::OnSetActive() {
    DOC_AUTO_CONTENT* a = Auto();
    DOCUMENT* w = Work();
    if (!a || !w) return true;
    const uint16_t m = sh_->Medium();
    sh_->SetHelp(ExSumm()                ? 476
                 : DataTable()           ? 479
                 : (m & CDocDlg::kKiosk) ? 268
                 : (m & CDocDlg::kWeb30) ? 387
                                         : 58);
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizBack | pui::kWizNext);
    // Set first because the rest of the page depends on it. On a web or kiosk questionnaire the
    // logo counts as on, with no on box and no placement.
    screen_ = w->qstnr && (w->qstnr->web || w->qstnr->kiosk);
    filling_ = true;
    CheckItem(kLogoOn, screen_ || (a->logoFlags & (1u << 2)) ? 1 : 0);
    if (!screen_) {
        const bool title = a->titleFlags & 1;
        if (title) {
            // Here the title leads and the logo follows, the reverse of the Title page. With
            // titleFlags 9, (9 >> 2) & 3 is 2, a title at right, so the logo goes to the left; any
            // other title place centres both.
            if (((a->titleFlags >> 2) & 3) == 2) {
                a->logoFlags = uint16_t(a->logoFlags & ~(3u << 4));
            } else {
                a->logoFlags = uint16_t((a->logoFlags & ~(3u << 4)) | (1u << 4));
                a->titleFlags = uint16_t((a->titleFlags & ~(3u << 2)) | (1u << 2));
            }
        }
        SetItemText(kPlaceGroup, title ? "Place Logo vs Title" : "Place Logo To");
        // One place sets both groups of radio buttons, the three for a logo alone and the two for
        // a logo with a title; ShowControls shows the group that applies.
        const int pos = (a->logoFlags >> 4) & 3;
        CheckItem(kLeft, pos == 0 ? 1 : 0);
        CheckItem(kCenter, pos == 1 ? 1 : 0);
        CheckItem(kRight, pos == 2 ? 1 : 0);
        CheckItem(kCenterAbove, pos == 1 ? 1 : 0);
        CheckItem(kToLeft, pos == 0 ? 1 : 0);
    }
    CheckItem(kConvert, (a->logoFlags & (1u << 3)) ? 1 : 0);
    filling_ = false;
    ShowPercents();
    // Must run before ShowControls, which keeps the preview visible only if it is shown at that
    // point. False keeps the sizes stored in the document.
    ShowPreview(false);
    ShowControls();
    return true;
}

void CDocDlg_Logo::ShowControls() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return;
    bool on = screen_;
    if (!screen_) {
        on = IsItemChecked(kLogoOn) == 1;
        // Writes the on bit for paper documents; a screen questionnaire leaves it as it was.
        a->logoFlags = uint16_t(on ? a->logoFlags | (1u << 2) : a->logoFlags & ~(1u << 2));
    }
    for (int id :
         std::initializer_list<int>{kPreviewLabel, kGetGroup, kPaste, kFile, kName, kPercentGroup,
                                    kWidthLabel, kWidth, kHeightLabel, kHeight})
        ShowItem(id, on);
    ShowItem(kPreview, on && Item(kPreview).IsShown());
    ShowItem(kLogoOn, !screen_);
    const bool paperOn = !screen_ && on, title = a->titleFlags & 1;
    for (int id : std::initializer_list<int>{kPlaceGroup, kLeft, kCenter, kRight})
        ShowItem(id, paperOn && (id == kPlaceGroup || !title));
    for (int id : std::initializer_list<int>{kCenterAbove, kToLeft})
        ShowItem(id, paperOn && title);
    ShowItem(kConvert, paperOn && !ExSumm() && !DataTable());
}

void CDocDlg_Logo::ShowPercents() {
    DOC_AUTO_CONTENT* a = Auto();
    const PICTURE* p = LogoOf(a);
    const int pw = p ? p->widthTw : 0, ph = p ? p->heightTw : 0;
    auto show = [&](int id, int value, int image) {
        // The sizes are stored in twips and shown as a percentage of the picture: 720 stored for a
        // picture 1440 wide shows 50. Automatic (-32767) or a size of 0 or less shows 100. Without
        // a picture the box is empty and disabled.
        char b[24] = "";
        if (image > 0)
            std::snprintf(b, sizeof b, "%d",
                          value == -32767 || value <= 0 ? 100
                                                        : int(std::lround(value * 100.0 / image)));
        SetItemText(id, b);
        EnableItem(id, image > 0);
    };
    show(kWidth, a ? a->logoWidth : 0, pw);
    show(kHeight, a ? a->logoHeight : 0, ph);
}

void CDocDlg_Logo::ShowPreview(bool reset) {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return;
    if (reset) {
        // The old sizes were measured for the previous picture, so a new one starts at automatic,
        // which ShowPercents shows as 100.
        a->logoWidth = a->logoHeight = -32767;
        ShowPercents();
    }
    PICTURE* p = static_cast<PICTURE*>(a->logoPic);
    const bool usable = p && p->widthPx != 0 && p->heightPx != 0 && !Pic_IsEmpty(p);
    const bool on = screen_ || (a->logoFlags & (1u << 2));
    pui::Control& frame = Item(kPreview);
    if (on && usable) {
        char w[40] = "", h[40] = "", b[120];
        // The web medium gives the size in pixels, the others in the user's units of length.
        if (Web30()) {
            std::snprintf(w, sizeof w, "%d", p->widthPx);
            std::snprintf(h, sizeof h, "%d", p->heightPx);
        } else {
            Intl_FmtTwips(Intl_Current(), w, p->widthTw);
            Intl_FmtTwips(Intl_Current(), h, p->heightTw);
        }
        std::snprintf(b, sizeof b, "Preview logo at original %s wide by %s high:", w, h);
        SetItemText(kPreviewLabel, b);
        const pui::Rect r = frame.GetRect();
        frame.SetImage(PicPick_Preview(p, r.Width(), r.Height()));
        frame.Show(true);
    } else {
        frame.Show(false);
        SetItemText(kPreviewLabel, "No picture");
    }
    const std::string line = on ? PicPick_FileLine(p) : "";
    SetItemText(kName, line);
}

void CDocDlg_Logo::Paste() {
    if (Web30()) {
        Warn("Pictures used in HTML documents must be referenced by file name.", "Logo");
        return;
    }
    // Reached only when pasting is allowed, so a refused paste does not make a picture.
    if (PICTURE* p = Logo())
        if (PicPick_Paste(this, p, "Logo")) ShowPreview(true);
}

void CDocDlg_Logo::File() {
    PICTURE* p = Logo();
    DOCUMENT* w = Work();
    // False leaves the page as it is; the sizes are reset only after a picture was really taken.
    if (!p || !PicPick_File(this, p, w && w->qstnr && w->qstnr->web,
                            "The file %s was not a currently supported type or uses options "
                            "that are not supported for display and printing."))
        return;
    ShowPreview(true);
}

// The reverse of ShowPercents: turns the two percentages back into twips. Either both sizes are
// stored or, when one is bad, neither.
bool CDocDlg_Logo::CheckSize() {
    DOC_AUTO_CONTENT* a = Auto();
    const PICTURE* p = LogoOf(a);
    // There is nothing to scale here, so the sizes become automatic and the check passes, whatever
    // the boxes hold.
    if (!p || (p->flags & (1u << 3)) || Pic_IsEmpty(p)) {
        a->logoWidth = a->logoHeight = -32767;
        return true;
    }
    const char* bad = nullptr;
    int16_t values[2] = {a->logoWidth, a->logoHeight};
    const struct {
        int id;
        int image;
        const char* name;
    } kBoxes[2] = {{kWidth, p->widthTw, "Width %"}, {kHeight, p->heightTw, "Height %"}};
    for (int i = 0; i < 2; ++i) {
        const std::string text = Trim(GetItemText(kBoxes[i].id));
        // An empty box counts as 0 and so fails the range test, which accepts 1 to 10000.
        const double v = text.empty() ? 0 : Scale_ParseNumber(text.c_str());
        if (v < 1 || v > 10000)
            bad = kBoxes[i].name; // a bad height names the height
        else
            values[i] = int16_t(std::min<long>(32767, std::lround(v * kBoxes[i].image / 100.0)));
    }
    if (bad) {
        char text[120];
        std::snprintf(text, sizeof text, "Unable to use the %s setting.  Please correct it.", bad);
        Warn(text, "Picture Size");
        return false;
    }
    a->logoWidth = values[0];
    a->logoHeight = values[1];
    return true;
}

bool CDocDlg_Logo::Leave() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return true;
    if (screen_) {
        // The convert box belongs to paper documents, so its bit is cleared for a screen
        // questionnaire; the on and place bits stay as they are.
        a->logoFlags &= uint16_t(~(1u << 3));
    } else {
        const bool on = IsItemChecked(kLogoOn) == 1;
        a->logoFlags = uint16_t(on ? a->logoFlags | (1u << 2) : a->logoFlags & ~(1u << 2));
        int pos = 1;
        if (a->titleFlags & 1) {
            pos = IsItemChecked(kToLeft) == 1 ? 0 : 1;
            // Keeps the title in step with the logo: a logo at left (0) puts the title at right
            // (2), a centred logo (1) centres the title.
            a->titleFlags = uint16_t((a->titleFlags & ~(3u << 2)) | ((pos == 0 ? 2u : 1u) << 2));
        } else {
            pos = IsItemChecked(kLeft) == 1 ? 0 : IsItemChecked(kRight) == 1 ? 2 : 1;
        }
        a->logoFlags = uint16_t((a->logoFlags & ~(3u << 4)) | (pos << 4));
        a->logoFlags = uint16_t(IsItemChecked(kConvert) == 1 ? a->logoFlags | (1u << 3)
                                                             : a->logoFlags & ~(1u << 3));
    }
    // The flags above are already stored when a bad percentage keeps the page open.
    return CheckSize();
}

// ==== The factories of this module's pages ====

namespace {
// Gives each page class a plain function of the factory type, so the class needs a constructor
// that takes just the sheet.
template <class T> std::unique_ptr<CDocDlg_Page> Make(CDocDlg* sheet) {
    return std::make_unique<T>(sheet);
}
} // namespace

// Fills the table by slot number, so the order of the lines does not matter. t must reach at least
// to DOCPG_AUTONUM, and slots not named here keep what they held.
void DocDlg_DefaultFactories(DOCDLG_PAGE_FACTORY* t) {
    t[DOCPG_QSTGEN] = Make<CDocDlg_QstGen>;
    t[DOCPG_QPAPERL] = Make<CDocDlg_QPaperL>;
    t[DOCPG_RPAPERL] = Make<CDocDlg_RPaperL>;
    t[DOCPG_FOOTER] = Make<CDocDlg_Footer>;
    t[DOCPG_HEADER] = Make<CDocDlg_Header>;
    t[DOCPG_TITLE] = Make<CDocDlg_Title>;
    t[DOCPG_LOGO] = Make<CDocDlg_Logo>;
    t[DOCPG_AUTONUM] = Make<CDocDlg_AutoNum>;
    t[DOCPG_RPTGEN] = Make<CDocDlg_RptGen>;
    t[DOCPG_EXSUMM] = Make<CDocDlg_ExSumm>;
    t[DOCPG_RAWANS] = Make<CDocDlg_RawAns>;
    t[DOCPG_WELCOME] = Make<CDocDlg_Welcome>;
    t[DOCPG_THANKS] = Make<CDocDlg_Thanks>;
}
