// The Welcome (1049) and Thanks (1046) pages of screen questionnaires: the
// standard first and last screens, made as automatic tiles from the
// document's automatic tile settings.
#include "editing/docdlg_pages.h"

#include "appstate/appglob.h"
#include "app/textpal.h"
#include "editing/linkqst_dlg.h"
#include "editing/scale_util.h"
#include "project/doc.h"
#include "project/newdoc.h"
#include "project/project.h"
#include "tiles/txsty.h"

#include <cstring>
#include <string>

using namespace docdlg_ids;

namespace {

// Runs one dialog page class for both the first and the last screen of a questionnaire, with
// thanks_ choosing which fields, flags and controls it works on. Activation loads the automatic
// content into the controls; clicks on the screen, logo and password boxes write their bits at
// once and refresh what is visible; Leave stores the texts, styles, colour and remaining choices.
// The on/off state sits in the questionnaire's flags, the rest in the automatic content. While
// filling_ is set the handlers of those boxes do nothing, so loading the controls does not write
// back.
enum : int {
    kWelcomeOn = 3023,
    kThanksOn = 3192,
    kTitleGroup = 3030,
    kTitle = 2203,
    kLogo = 3028,
    kWelcomeGroup = 3822,
    kThanksGroup = 3031,
    kMessage = 2241,
    kPlaceLabel = 3825,
    kMsgLeft = 3025,
    kMsgCenter = 3026,
    kPassword = 3191,
    kLink = 3022,
};

constexpr uint16_t kWelcomeBit = 1u << 5, kThanksBit = 1u << 6;
constexpr uint16_t kPasswordBit = 1u << 2;
constexpr int kTitleMax = 200, kMessageMax = 2000;

const TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// The formatted text of a rich edit on its style, at most max characters.
std::string Unload(pui::RichCtl* c, int style, DOCUMENT* w, int max) {
    if (!c) return "";
    // The buffer is zero-filled and one longer than max, so the length scan below ends even if
    // nothing was written. The error depth is taken before the unload because DropErrors needs the
    // earlier count.
    std::string buf(size_t(max) + 1, '\0');
    const int depth = App_GetUtil()->ErrStat_HowMany();
    TxSty_UnloadRichEdit(Styles(), style, w ? &w->faces : nullptr, buf.data(), max + 1, 1, c);
    scaleutil::DropErrors(depth);
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// Replaces the field of width bits at shift and keeps the other bits; a value too wide for the
// field is cut, not spilled into its neighbours. With v 9, shift 1, width 2 and value 2 the mask
// is 6, so 9 keeps its bits and gains 4, giving 13.
uint16_t WithBits(uint16_t v, int shift, int width, int value) {
    const uint32_t mask = ((1u << width) - 1) << shift;
    return uint16_t((v & ~mask) | ((uint32_t(value) << shift) & mask));
}

} // namespace

CDocDlg_Screen::CDocDlg_Screen(int templateId, CDocDlg* sheet, bool thanks)
    : CDocDlg_Page(templateId, sheet), thanks_(thanks) {
    On(pui::Notify::Clicked, thanks ? kThanksOn : kWelcomeOn, [this] {
        if (!filling_) ScreenClicked();
    });
    On(pui::Notify::Clicked, kLogo, [this] {
        if (!filling_) LogoClicked();
    });
    if (!thanks) {
        On(pui::Notify::Clicked, kPassword, [this] {
            if (filling_ || !Auto()) return;
            DOC_AUTO_CONTENT* a = Auto();
            a->accessFlags = IsItemChecked(kPassword) == 1 ? a->accessFlags | kPasswordBit
                                                           : a->accessFlags & ~kPasswordBit;
            ShowControls();
        });
        On(pui::Notify::Clicked, kLink, [this] { LinkQuestion(); });
    }
}

// Callers must have checked Auto() first, since it is dereferenced here without a test. The
// returned reference lets them change the stored word in place.
uint16_t& CDocDlg_Screen::Flags() const {
    return thanks_ ? Auto()->thanksFlags : Auto()->welcomeFlags;
}

// A missing document or questionnaire record counts as switched off.
bool CDocDlg_Screen::ScreenOn() const {
    const DOCUMENT* w = Work();
    return w && w->qstnr && (w->qstnr->flags & (thanks_ ? kThanksBit : kWelcomeBit));
}

bool CDocDlg_Screen::OnInitDialog() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return true;
    const int options = 17;
    for (auto [id, out] : {std::pair{kTitle, &title_}, std::pair{kMessage, &message_}}) {
        Item(id).ReplaceWith(pui::CtlKind::Rich, pui::kStyleBorder | pui::kStyleMultiLine |
                                                     pui::kStyleVScroll | pui::kStyleWantReturn);
        *out = &Rich(id);
        (*out)->SetLimit(kMessageMax);
    }
    filling_ = true;
    const char* title = thanks_ ? a->thanksTitle : a->welcomeTitle;
    const char* message = thanks_ ? a->thanksMessage : a->accessPrompt;
    TextPal_Get().RegisterEdit(title_, title ? title : "",
                               thanks_ ? a->thanksStyle : a->welcomeStyle, 1, options, 0,
                               sh_->DocNumber(), this, true);
    TextPal_Get().RegisterEdit(message_, message ? message : "",
                               thanks_ ? a->thanksMsgStyle : a->accessStyle, 1, options, 0,
                               sh_->DocNumber(), this, true);
    filling_ = false;
    sh_->AlignPlaceRadios(this);
    return true;
}

// Both pointers end up null, which Unload and Leave take as no control.
void CDocDlg_Screen::OnDestroy() {
    for (pui::RichCtl** c : {&title_, &message_}) {
        if (*c) TextPal_Get().UnregisterEdit(*c);
        *c = nullptr;
    }
}

bool CDocDlg_Screen::OnSetActive() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a || !Work()) return true;
    const bool kiosk = (sh_->Medium() & CDocDlg::kKiosk) != 0;
    sh_->SetHelp(thanks_ ? (kiosk ? 270 : 386) : (kiosk ? 269 : 385));
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizBack | pui::kWizNext);
    filling_ = true;
    CheckItem(thanks_ ? kThanksOn : kWelcomeOn, ScreenOn() ? 1 : 0);
    DocDlg_LoadRich(title_, thanks_ ? a->thanksTitle : a->welcomeTitle,
                    thanks_ ? a->thanksStyle : a->welcomeStyle, Work());
    uint16_t& f = Flags();
    const bool logo = f & LogoBit();
    CheckItem(kLogo, logo ? 1 : 0);
    // Bits 1 and 2 hold the title placement. Value 0 is left, which is offered only without a
    // logo, so with a logo it becomes 1, centred below; this has to happen before ShowPlacement
    // sets up the placement controls.
    if (logo && ((f >> 1) & 3) == 0) f = WithBits(f, 1, 2, 1);
    sh_->ShowPlacement(this);
    DocDlg_LoadRich(message_, thanks_ ? a->thanksMessage : a->accessPrompt,
                    thanks_ ? a->thanksMsgStyle : a->accessStyle, Work());
    // The thanks page keeps its message placement in bits 3 and 4 of its own flags, the welcome
    // page in bits 0 and 1 of accessFlags. Thanks flags of 8 give 1 here and check the centre
    // button.
    const int place = thanks_ ? (a->thanksFlags >> 3) & 3 : a->accessFlags & 3;
    CheckItem(kMsgLeft, place == 0 ? 1 : 0);
    CheckItem(kMsgCenter, place == 1 ? 1 : 0);
    if (!thanks_) CheckItem(kPassword, (a->accessFlags & kPasswordBit) ? 1 : 0);
    CheckItem(kConvert, (f & 1) ? 1 : 0);
    filling_ = false;
    ShowControls();
    return true;
}

void CDocDlg_Screen::ShowControls() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return;
    const bool on = ScreenOn();
    const bool logo = (Flags() & LogoBit()) != 0;
    for (int id : std::initializer_list<int>{kTitleGroup, kTitle, kLogo, kPlaceGroup, kBackLabel,
                                             kWell, kBox, kLine, kPlaceLabel, kMsgLeft, kMsgCenter,
                                             kMessage, kConvert})
        ShowItem(id, on);
    ShowItem(thanks_ ? kThanksGroup : kWelcomeGroup, on);
    // The logo bit decides which placement set is visible: left, centre and right without a logo,
    // below or beside it with one.
    for (int id : {kLeft, kCenter, kRight})
        ShowItem(id, on && !logo);
    for (int id : {kCenterBelow, kToRight})
        ShowItem(id, on && logo);
    if (!thanks_) {
        ShowItem(kPassword, on);
        ShowItem(kLink, on && (a->accessFlags & kPasswordBit));
    }
}

void CDocDlg_Screen::ScreenClicked() {
    DOCUMENT* w = Work();
    if (!w || !w->qstnr) return;
    const uint16_t bit = thanks_ ? kThanksBit : kWelcomeBit;
    const bool on = IsItemChecked(thanks_ ? kThanksOn : kWelcomeOn) == 1;
    // The bit is written before ShowControls runs, because that reads it back through ScreenOn.
    w->qstnr->flags = uint16_t(on ? w->qstnr->flags | bit : w->qstnr->flags & ~bit);
    ShowControls();
}

void CDocDlg_Screen::LogoClicked() {
    if (!Auto()) return;
    uint16_t& f = Flags();
    const bool logo = IsItemChecked(kLogo) == 1;
    f = uint16_t(logo ? f | LogoBit() : f & ~LogoBit());
    SetItemText(kPlaceGroup, logo ? "Place Title vs Logo" : "Place Title To");
    if (logo && ((f >> 1) & 3) == 0) {
        f = WithBits(f, 1, 2, 1);
        CheckItem(kCenterBelow, 1);
        CheckItem(kToRight, 0);
    }
    ShowControls();
}

void CDocDlg_Screen::LinkQuestion() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return;
    // The dialog works on a copy of the link fields, so closing it with anything but OK leaves the
    // automatic content as it was.
    LINK_QST_FIELDS f;
    LinkQst_FromAuto(a, &f);
    CDocDlg_AssignQu dlg(this);
    dlg.SetLink(LINK_WELCOME_ACCESS, &f, (sh_->Medium() & CDocDlg::kWeb30) ? 1 : 0, 0, 0);
    if (dlg.DoModal() == pui::kIdOk) LinkQst_ToAuto(&f, a);
}

bool CDocDlg_Screen::Leave() {
    DOC_AUTO_CONTENT* a = Auto();
    if (!a) return true;
    uint16_t& f = Flags();
    // With the screen off only the convert bit is cleared; texts, styles and placement stay stored
    // for when it is switched on again.
    if (!ScreenOn()) {
        f &= uint16_t(~1u);
        return true;
    }
    // A missing control or a style of 0 from the palette keeps the stored style. The style must be
    // settled first, since Unload formats the text against it.
    int16_t& titleStyle = thanks_ ? a->thanksStyle : a->welcomeStyle;
    if (const int s = title_ ? TextPal_Get().GetEditStyle(title_) : 0) titleStyle = int16_t(s);
    const std::string title = Unload(title_, titleStyle, Work(), kTitleMax);
    if (thanks_)
        a->thanksTitle = DocDlg_ReplaceText(a->thanksTitle, title.c_str());
    else
        a->welcomeTitle = DocDlg_ReplaceText(a->welcomeTitle, title.c_str());
    if (thanks_)
        a->thanksColour = Item(kWell).GetColour();
    else
        a->welcomeColour = Item(kWell).GetColour();
    // Box and line take bits 5 and 6 on the thanks page, where 3 and 4 already hold the message
    // placement, and bits 3 and 4 on the welcome page.
    const int boxBit = thanks_ ? 5 : 3;
    f = WithBits(f, boxBit, 1, IsItemChecked(kBox) == 1);
    f = WithBits(f, boxBit + 1, 1, IsItemChecked(kLine) == 1);
    // Only the radio set that matches the logo bit is read. Left stores 0, centre and centred
    // below store 1, right and to the right store 2.
    int place = 1;
    if (f & LogoBit())
        place = IsItemChecked(kToRight) == 1 ? 2 : 1;
    else
        place = IsItemChecked(kLeft) == 1 ? 0 : IsItemChecked(kRight) == 1 ? 2 : 1;
    f = WithBits(f, 1, 2, place);
    int16_t& msgStyle = thanks_ ? a->thanksMsgStyle : a->accessStyle;
    if (const int s = message_ ? TextPal_Get().GetEditStyle(message_) : 0) msgStyle = int16_t(s);
    const std::string message = Unload(message_, msgStyle, Work(), kMessageMax);
    if (thanks_)
        a->thanksMessage = DocDlg_ReplaceText(a->thanksMessage, message.c_str());
    else
        a->accessPrompt = DocDlg_ReplaceText(a->accessPrompt, message.c_str());
    const int msgPlace = IsItemChecked(kMsgCenter) == 1 ? 1 : 0;
    if (thanks_)
        f = WithBits(f, 3, 2, msgPlace);
    else
        a->accessFlags = WithBits(a->accessFlags, 0, 2, msgPlace);
    f = WithBits(f, 0, 1, IsItemChecked(kConvert) == 1);
    return true;
}
