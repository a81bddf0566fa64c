// The questionnaire General page (dialog 1038): the document's name, its
// medium and the settings of the medium.
#include "editing/docdlg_pages.h"
#include "publish_ui/rspmgmt.h"
#include "publish_ui/web_theme.h"

#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docview.h"
#include "project/kiosk.h"
#include "project/logins.h"
#include "project/newdoc.h"
#include "project/websettings.h"
#include "tiles/skip.h"
#include "util/packedstr.h"
#include "webgen/web_site.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using scaleutil::Trim;

namespace {

// Ids of the controls within the dialog. The handlers, the lists in ShowControls and the layout
// code all find controls by these numbers, so they have to agree with the dialog resource.
enum : int {
    kName = 2177,
    kPaperRadio = 2140,
    kOmr = 2141,
    kWeb = 2143,
    kKioskRadio = 2146,
    kServerGroup = 4479,
    kServerLabel = 4526,
    kAsp = 4529,
    kPerl = 4528,
    kLogins = 5146,
    kTitleLabel = 5163,
    kWebTitle = 5149,
    kFrameGroup = 3746,
    kWidthLabel = 3751,
    kWidth = 3752,
    kPosLabel = 3747,
    kPosLeft = 3748,
    kPosCenter = 3749,
    kPosRight = 3750,
    kTheme = 5147,
    kRunLabel = 4616,
    kPopup = 4617,
    kFull = 4618,
    kSetupGroup = 3559,
    kTop = 3551,
    kBottom = 3552,
    kLeft = 3553,
    kRight = 3554,
    kTopLabel = 3555,
    kBottomLabel = 3556,
    kLeftLabel = 3557,
    kRightLabel = 3558,
    kPrintSetup = 2157,
    kPaperSize = 3560,
};

// Bits of the questionnaire's own flags that say which screens are on. Both are set when web or
// kiosk settings are first created. The logo bits in welcomeFlags and thanksFlags belong to other
// fields, even where the shift is the same.
constexpr uint16_t kWelcomeOn = 1u << 5, kThanksOn = 1u << 6;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

char* Replaced(char* old, const char* text) {
    return DocDlg_ReplaceText(old, text);
}
bool Empty(const char* t) {
    return !t || !*t;
}

// The paper style sits in bits 1 to 3 of the flags: flags of 0x0064 give (0x64 >> 1) & 7 = 2. A
// document without settings counts as style 0.
int PaperStyle(const QSTNR_SETTINGS* qs) {
    return qs ? (qs->flags >> 1) & 7 : 0;
}

// Reads the four bits from 11 up. Without a login record the result is 0, which lies outside the
// range 2 to 7 that callers test for when they set the welcome password bit.
int LoginFilter(const WEB_SETTINGS* w) {
    return w && w->login ? int((w->login->flags >> 11) & 15) : 0;
}

// Every paged survey has its respondent login and the button area of its
// other pages, and a page list, before the respondent management sheet
// edits the working copy.
void MakeLogins(WEB_SETTINGS* web) {
    // An existing login ends the function, so the second record and the default texts are dealt
    // with only while the first is absent. If creating a record fails, its pointer stays null and
    // a later call tries again.
    if (web->login) return;
    LOGIN_REC* l = nullptr;
    if (!Doc_NewLoginRec(&l, 1, 0)) web->login = l;
    if (!web->login2) {
        LOGIN_REC* r = nullptr;
        if (!Doc_NewLoginRec(&r, 0, 0)) web->login2 = r;
    }
    Doc_WebDefaultTexts(web);
}

// The records and the page list are made before the sheet runs, because it works on the same
// document copy.
void EditLogins(pui::Wnd* page, DOCUMENT* w) {
    WEB_SETTINGS* web = Doc_WebSettings(w);
    if (!web) return;
    MakeLogins(web);
    if (!Doc_GetPageList(w)) Doc_BuildPageList(w);
    Pub_RunRespondentMgmt(page, 0, w);
}

} // namespace

// Each medium or server radio leads to a Set method, which changes the sheet's medium word and
// then refreshes the controls and the page list. These handlers do nothing while filling_ is set,
// so code that checks radios itself must set it first, or a mere refresh could be taken for a
// change of medium.
CDocDlg_QstGen::CDocDlg_QstGen(CDocDlg* sheet) : CDocDlg_Page(1038, sheet) {
    On(pui::Notify::Clicked, kPaperRadio, [this] {
        if (!filling_) SetPaper(0);
    });
    On(pui::Notify::Clicked, kOmr, [this] {
        if (!filling_) SetPaper(1);
    });
    On(pui::Notify::Clicked, kWeb, [this] {
        if (!filling_) SetWeb();
    });
    On(pui::Notify::Clicked, kKioskRadio, [this] {
        if (!filling_) SetKiosk();
    });
    On(pui::Notify::Clicked, kPerl, [this] {
        if (!filling_) SetServer(WEB_MODE_PERL);
    });
    On(pui::Notify::Clicked, kAsp, [this] {
        if (!filling_) SetServer(WEB_MODE_NEW);
    });
    for (auto [id, full] : {std::pair{kPopup, 0}, std::pair{kFull, 1}}) {
        // A plain copy, because a lambda cannot capture a structured binding before C++20.
        const int f = full;
        On(pui::Notify::Clicked, id, [this, f] {
            DOCUMENT* w = Work();
            if (!filling_ && w && w->qstnr && w->qstnr->kiosk)
                Kiosk_SetFrameSize(w->qstnr->kiosk, 1, f);
        });
    }
    On(pui::Notify::Clicked, kPrintSetup, [this] { DocPage_OnPrintSetup(this); });
    On(pui::Notify::Clicked, kTheme, [this] { WexcTheme_Run(sh_); });
    On(pui::Notify::Clicked, kLogins, [this] { EditLogins(this, Work()); });
}

// Sets defaults for a document without web settings and records the layout while the controls
// still stand where the dialog placed them. ShowControls depends on these measurements.
bool CDocDlg_QstGen::OnInitDialog() {
    CheckOnly({kPosLeft, kPosCenter, kPosRight}, kPosLeft);
    SetItemText(kWidth, "760");
    // The controls below the paper setup, and how far they move up into its
    // place while it is hidden.
    const pui::Rect setup = Item(kSetupGroup).GetRect();
    const pui::Rect server = Item(kServerGroup).GetRect();
    // The distance between the tops of the two groups. With the paper setup at 100 and the server
    // group at 180 it is 80, so a control at 200 moves to 120 when the paper setup is hidden. The
    // lower bound of 0 keeps controls from moving down.
    rise_ = std::max(0, server.top - setup.top);
    below_.clear();
    for (pui::Control* c : Controls())
        if (c->GetRect().top >= server.top) below_.push_back({c, c->GetRect()});
    return true;
}

// Styles 2 and 4 both count as OMR, though SetPaper writes only 2. A paper document of style 4
// therefore keeps its style when the OMR radio is clicked again.
bool CDocDlg_QstGen::IsOMR() const {
    const int s = PaperStyle(Work() ? Work()->qstnr : nullptr);
    return s == 2 || s == 4;
}

// Page graphics count as well as body tiles, since a conversion can affect either. The caller must
// have made sure there is a working copy.
bool CDocDlg_QstGen::HasTiles() const {
    const DOCUMENT* w = Work();
    return (w->body && w->body->count > 0) || (w->pageGraphics && w->pageGraphics->count > 0);
}

bool CDocDlg_QstGen::HasSkips() const {
    return Work()->body && Skip_HasAny(Work()->body);
}

// Asks before a conversion and returns true only on Yes. The sentence about skip patterns is added
// only if the body has some, and the target name completes the question, as in "Go ahead with the
// change to paper?".
bool CDocDlg_QstGen::Remind(const char* text, const char* skips, const char* to,
                            const char* caption) {
    std::string msg = text;
    if (HasSkips()) msg += skips;
    msg += std::string("\r\n\r\nGo ahead with the change to ") + to + "?";
    return pui::MessageBox(this, msg, caption, pui::kMbYesNo | pui::kMbIconWarning) == pui::kIdYes;
}

void CDocDlg_QstGen::BuildPageList() {
    sh_->BuildPageList();
}

bool CDocDlg_QstGen::OnSetActive() {
    DOCUMENT* w = Work();
    if (!w) return true;
    // The kind of medium on arrival is the baseline for the whole visit. The conversion reminders
    // compare against it, and CheckPage uses it to decide whether titles and texts must be carried
    // over.
    wasPaper_ = sh_->Paper();
    sh_->SetHelp(733);
    // Stays on during the whole fill, including the nested calls that save and restore it, so that
    // setting the radios does not convert the document.
    filling_ = true;
    Item(kName).SetLimit(200);
    SetItemText(kName, w->name ? w->name : "");
    RestoreRadios();
    ShowMargins();
    QSTNR_SETTINGS* qs = w->qstnr;
    WEB_SETTINGS* web = qs ? qs->web : nullptr;
    if (web) {
        // Bits 8 and 9 hold the frame position: 0 left, 1 center, 2 right. Flags of 0x0200 give 2
        // and check the right radio; the unused value 3 shows as left. CheckPage writes the same
        // bits back.
        const int pos = (web->flagsA >> 8) & 3;
        CheckOnly({kPosLeft, kPosCenter, kPosRight}, pos == 1   ? kPosCenter
                                                     : pos == 2 ? kPosRight
                                                                : kPosLeft);
        SetItemText(kWidth, std::to_string(web->width));
    }
    Item(kWebTitle).SetLimit(100);
    // The edit has to be emptied first, because ShowWebTitle leaves any text it finds there alone
    // and would keep the title from an earlier activation.
    SetItemText(kWebTitle, "");
    ShowWebTitle();
    if (web && (sh_->Medium() & CDocDlg::kPaged)) {
        // Login codes 2 to 7 turn on the welcome password bit here. Clearing it for other codes is
        // left to CheckPage.
        const int f = LoginFilter(web);
        if (f >= 2 && f <= 7) Auto()->accessFlags |= 1u << 2;
    }
    if (web) {
        const int mode = Web_SurveyMode(web);
        // Modes 4 to 22 share one radio. A mode that matches neither test leaves the server radios
        // as they are.
        if (mode >= 4 && mode <= 22) CheckOnly({kAsp, kPerl}, kAsp);
        if (mode == WEB_MODE_PERL) CheckOnly({kAsp, kPerl}, kPerl);
    }
    ShowFrameRadios();
    filling_ = false;
    ShowControls();
    BuildPageList();
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizNext);
    return true;
}

// The survey's title in its edit once the medium is paged web: a page
// activated on another medium, or on the 3.0 format, left it empty.
void CDocDlg_QstGen::ShowWebTitle() {
    const QSTNR_SETTINGS* qs = Work() ? Work()->qstnr : nullptr;
    const WEB_SETTINGS* web = qs ? qs->web : nullptr;
    // Text already in the edit is kept, so switching between media does not overwrite what the
    // user has typed. Entry 5 of the notices is also where CheckPage stores the title.
    if (!web || !(sh_->Medium() & CDocDlg::kPaged) || !GetItemText(kWebTitle).empty()) return;
    const char* t = PACKEDSTR::GetStr(web->notices, 5);
    SetItemText(kWebTitle, t ? t : "");
}

void CDocDlg_QstGen::ShowFrameRadios() {
    const QSTNR_SETTINGS* qs = Work()->qstnr;
    if (!qs || !qs->kiosk) return;
    int wide = 0;
    Doc_GetFrameSize(qs->kiosk, nullptr, nullptr, &wide);
    // The previous state is put back instead of false, because OnSetActive calls this in the
    // middle of its own fill while SetKiosk calls it outside one.
    const bool was = filling_;
    filling_ = true;
    CheckOnly({kPopup, kFull}, wide ? kFull : kPopup);
    filling_ = was;
}

// The radios of the medium the working copy has now.
void CDocDlg_QstGen::RestoreRadios() {
    // Paper is tested first, then either web format, and whatever remains shows as kiosk. Besides
    // refreshing the page, this undoes a click when the user declines a conversion or new settings
    // cannot be created, since the medium word is still unchanged then.
    const uint16_t m = sh_->Medium();
    const bool paper = (m & CDocDlg::kPaper) != 0;
    const int id = paper                                       ? (IsOMR() ? kOmr : kPaperRadio)
                   : (m & (CDocDlg::kWeb30 | CDocDlg::kPaged)) ? kWeb
                                                               : kKioskRadio;
    const bool was = filling_;
    filling_ = true;
    CheckOnly({kPaperRadio, kOmr, kWeb, kKioskRadio}, id);
    filling_ = was;
}

void CDocDlg_QstGen::ShowControls() {
    const uint16_t m = sh_->Medium();
    const bool paper = (m & CDocDlg::kPaper) != 0, web30 = (m & CDocDlg::kWeb30) != 0;
    const bool paged = (m & CDocDlg::kPaged) != 0, kiosk = (m & CDocDlg::kKiosk) != 0;
    for (int id :
         std::initializer_list<int>{kSetupGroup, kTopLabel, kTop, kBottomLabel, kBottom, kLeftLabel,
                                    kLeft, kRightLabel, kRight, kPrintSetup, kPaperSize})
        ShowItem(id, paper);
    for (int id : std::initializer_list<int>{kWidthLabel, kWidth, kPosLabel, kPosLeft, kPosCenter,
                                             kPosRight})
        ShowItem(id, web30);
    for (int id : std::initializer_list<int>{kRunLabel, kPopup, kFull})
        ShowItem(id, kiosk);
    ShowItem(kFrameGroup, web30 || kiosk);
    // Positions are worked out from the saved rectangles and not from the current ones, so
    // repeated calls do not add up the shift.
    for (const auto& [c, r] : below_)
        c->Move(paper ? r : pui::Rect{r.left, r.top - rise_, r.right, r.bottom - rise_});
    // Only the 3.0 web format shows the width edit, so only there does the caption name pixels.
    SetItemText(kFrameGroup, web30 ? "Target System Frame (pixels)" : "Target System Frame");
    for (int id : std::initializer_list<int>{kServerGroup, kServerLabel, kAsp, kPerl})
        ShowItem(id, web30 || paged);
    for (int id : std::initializer_list<int>{kLogins, kTheme, kTitleLabel, kWebTitle})
        ShowItem(id, paged);
}

void CDocDlg_QstGen::SetPaper(int omr) {
    DOCUMENT* w = Work();
    if (!w || !w->qstnr) return;
    // Clicking the paper kind that is already in force changes nothing and raises no question.
    if (sh_->Paper() && IsOMR() == (omr != 0)) return;
    // The question depends on the medium at activation, so a document that arrived as paper, went
    // to web and comes back during the same visit is not asked about.
    if (!wasPaper_ && HasTiles()) {
        if (!Remind("Reminder: The conversion of this document to paper from screens may adjust "
                    "layouts in ways that are not automatically reversible.",
                    "  The screen skip patterns will be removed since paper is by tiles not "
                    "screens.",
                    "paper", "Paper Document")) {
            const uint16_t m = sh_->Medium();
            filling_ = true;
            CheckItem(kPaperRadio, 0);
            CheckItem(kOmr, 0);
            CheckItem(kWeb, (m & (CDocDlg::kWeb30 | CDocDlg::kPaged)) ? 1 : 0);
            CheckItem(kKioskRadio, (m & CDocDlg::kKiosk) ? 1 : 0);
            filling_ = false;
            return;
        }
    }
    uint16_t& m = sh_->Medium();
    // m refers to the sheet's own medium word, so the old value must be copied before the
    // assignment. KeepScreenAccess compares that copy with the new medium and has to run after it.
    const uint16_t before = m;
    m = uint16_t((m | CDocDlg::kPaper) & ~(CDocDlg::kKiosk | CDocDlg::kPaged | CDocDlg::kWeb30));
    KeepScreenAccess(before);
    QSTNR_SETTINGS* qs = w->qstnr;
    // Replaces only the three style bits. Flags of 0x0060 become 0x0064 for OMR, and the welcome
    // and thanks bits 0x20 and 0x40 survive.
    qs->flags = uint16_t((qs->flags & ~(7u << 1)) | (uint32_t(omr ? 2 : 0) << 1));
    Doc_SetMediumFonts(w, 0, 1, 0);
    Doc_SetBackgroundKind(w, 1);
    if (!Pic_IsEmpty(static_cast<PICTURE*>(Auto()->logoPic)) && Auto()->logoPic)
        Auto()->logoFlags |= 1u << 2;
    RestoreRadios();
    ShowControls();
    BuildPageList();
}

// The logo goes to the screens that are on when no screen that is on uses it.
void CDocDlg_QstGen::CarryLogoToScreens() {
    DOC_AUTO_CONTENT* a = Auto();
    const uint16_t qf = Work()->qstnr->flags;
    const PICTURE* logo = static_cast<const PICTURE*>(a->logoPic);
    if (!logo || Pic_IsEmpty(logo)) return;
    // The logo bit is bit 5 for the welcome screen and bit 7 for the thanks screen. If both
    // screens are on and only thanks shows the logo, it counts as used and neither flag changes;
    // if neither shows it, both get it.
    const bool used = ((qf & kWelcomeOn) && (a->welcomeFlags & (1u << 5))) ||
                      ((qf & kThanksOn) && (a->thanksFlags & (1u << 7)));
    if (used) return;
    if (qf & kWelcomeOn) a->welcomeFlags |= 1u << 5;
    if (qf & kThanksOn) a->thanksFlags |= 1u << 7;
}

// SetWeb passes 3 and SetKiosk 2, while SetPaper calls Doc_SetMediumFonts itself with 0. The face
// preferences are updated after the fonts have been set for the new medium.
void CDocDlg_QstGen::ScreenFonts(int medium) {
    DOCUMENT* w = Work();
    Doc_SetMediumFonts(w, medium, 1, 0);
    U()->UpdateFacePrefs(&w->faces);
}

void CDocDlg_QstGen::SetWeb() {
    DOCUMENT* w = Work();
    if (!w || !w->qstnr) return;
    uint16_t& m = sh_->Medium();
    // Either web format counts as web already. Moving between the two is the work of SetServer.
    if (m & (CDocDlg::kWeb30 | CDocDlg::kPaged)) return;
    const uint16_t before = m;
    if (sh_->Paper() && wasPaper_ && HasTiles()) {
        if (!Remind("Reminder: The conversion of this document to Wexform will adjust layouts "
                    "to fit web HTML rules in ways that are not automatically reversible, and "
                    "will remove all page graphics.",
                    "  The paper skip patterns will be removed since Wexform is by pages not "
                    "tiles.",
                    "HTML", "Wexform"))
            return RestoreRadios();
    }
    QSTNR_SETTINGS* qs = w->qstnr;
    // Settings are created on the first switch to web and kept afterwards. The welcome and thanks
    // screens are turned on only then, so a later return to web does not override what the user
    // chose for them.
    if (!qs->web) {
        if (Doc_NewWebSettings(w) || !qs->web) return RestoreRadios();
        qs->flags |= kWelcomeOn | kThanksOn;
    }
    WEB_SETTINGS* web = qs->web;
    // The stored mode picks the format: a paged mode is kept, Perl leads to the 3.0 format, and
    // anything else, such as a mode not yet chosen, is set to WEB_MODE_NEW and becomes paged.
    const int mode = Web_SurveyMode(web);
    filling_ = true;
    if (Web_IsPagedMode(mode)) {
        m |= CDocDlg::kPaged;
        CheckOnly({kAsp, kPerl}, kAsp);
    } else if (mode == WEB_MODE_PERL) {
        m |= CDocDlg::kWeb30;
        CheckOnly({kAsp, kPerl}, kPerl);
    } else {
        m |= CDocDlg::kPaged;
        Web_SetSurveyMode(web, WEB_MODE_NEW);
        CheckOnly({kAsp, kPerl}, kAsp);
    }
    filling_ = false;
    m = uint16_t(m & ~(CDocDlg::kKiosk | CDocDlg::kPaper));
    KeepScreenAccess(before);
    CarryLogoToScreens();
    ScreenFonts(3);
    if (m & CDocDlg::kWeb30) {
        const int pos = (web->flagsA >> 8) & 3;
        filling_ = true;
        CheckOnly({kPosLeft, kPosCenter, kPosRight}, pos == 1   ? kPosCenter
                                                     : pos == 2 ? kPosRight
                                                                : kPosLeft);
        filling_ = false;
        // The 3.0 format uses fixed spacing. CheckPage writes the same values again, which also
        // covers documents that came to this format by another way than this method.
        web->sideSpace = 10;
        for (WEB_HDRFTR* h : {web->header, web->footer})
            if (h) h->bandHeight = 20;
        SetItemText(kWidth, std::to_string(web->width));
    }
    if (m & CDocDlg::kPaged) MakeLogins(web);
    // Must follow the change of medium, because the title is filled in only when the medium is
    // paged.
    ShowWebTitle();
    RestoreRadios();
    ShowControls();
    BuildPageList();
}

// While the medium is a paged web survey the welcome options' password bit
// follows the respondent login's codes (the screens' Welcome page, where the
// user enables the password, is not offered): the screens' own setting is
// kept aside meanwhile and is what they get back, so that no welcome
// password comes to screens from a login.
void CDocDlg_QstGen::KeepScreenAccess(uint16_t before) {
    // Call this after the medium has changed, with the old value. Entering paged web saves the bit
    // and leaving it restores the bit; other moves do nothing. If the bit was clear on kiosk and a
    // login code set it during paged web, going back to kiosk clears it again.
    const uint16_t now = sh_->Medium();
    DOC_AUTO_CONTENT* a = Auto();
    constexpr uint16_t kBit = 1u << 2;
    if (!(before & CDocDlg::kPaged) && (now & CDocDlg::kPaged))
        screenAccess_ = (a->accessFlags & kBit) != 0;
    else if ((before & CDocDlg::kPaged) && !(now & CDocDlg::kPaged))
        a->accessFlags =
            screenAccess_ ? uint16_t(a->accessFlags | kBit) : uint16_t(a->accessFlags & ~kBit);
}

void CDocDlg_QstGen::SetKiosk() {
    DOCUMENT* w = Work();
    if (!w || !w->qstnr) return;
    uint16_t& m = sh_->Medium();
    if (m & CDocDlg::kKiosk) return;
    if (sh_->Paper() && wasPaper_ && HasTiles()) {
        if (!Remind("Reminder: The conversion of this document to screens may adjust layouts "
                    "in ways that are not automatically reversible.",
                    "  The paper skip patterns will be removed since Diskvane is by screens not "
                    "tiles.",
                    "Diskvane", "Diskvane"))
            return RestoreRadios();
    }
    QSTNR_SETTINGS* qs = w->qstnr;
    // As with web, the settings, the enabled screens and the standard texts are set up only once,
    // so edited texts survive a change to another medium and back.
    if (!qs->kiosk) {
        if (Doc_NewKioskSettings(w, 1) || !qs->kiosk) return RestoreRadios();
        qs->flags |= kWelcomeOn | kThanksOn;
        static const char* const kTexts[CDocDlg::kKioskTexts] = {
            "Diskvane",
            "Type any comments you wish below.  You can come back here to add more at any time "
            "during the survey.",
            "The Quit button stops the survey without recording the answers you have put in so "
            "far.  We value people's input and encourage you to finish, but if the topic does "
            "not seem relevant we thank you for taking the time to look.\r\n\r\nDo you want to "
            "stop taking this survey?"};
        for (int i = 0; i < CDocDlg::kKioskTexts; ++i) {
            int limit = 0;
            char* t = sh_->GetKioskText(i, &limit);
            // GetKioskText supplies both the buffer and its limit. The size passed is one more
            // than the limit, to leave room for the terminator, and a longer text is cut.
            std::snprintf(t, size_t(limit) + 1, "%s", kTexts[i]);
        }
    }
    const uint16_t before = m;
    m = uint16_t((m | CDocDlg::kKiosk) & ~(CDocDlg::kPaged | CDocDlg::kWeb30 | CDocDlg::kPaper));
    KeepScreenAccess(before);
    ShowFrameRadios();
    CarryLogoToScreens();
    ScreenFonts(2);
    RestoreRadios();
    ShowControls();
    BuildPageList();
}

// The server choice also decides the web format: Perl means the 3.0 format, any other mode means
// paged. The two bits exclude each other, so setting one clears the other.
void CDocDlg_QstGen::SetServer(int mode) {
    DOCUMENT* w = Work();
    WEB_SETTINGS* web = w && w->qstnr ? w->qstnr->web : nullptr;
    if (!web) return;
    Web_SetSurveyMode(web, mode);
    uint16_t& m = sh_->Medium();
    const uint16_t before = m;
    if (mode == WEB_MODE_PERL)
        m = uint16_t((m | CDocDlg::kWeb30) & ~CDocDlg::kPaged);
    else
        m = uint16_t((m | CDocDlg::kPaged) & ~CDocDlg::kWeb30);
    KeepScreenAccess(before);
    ShowWebTitle();
    ShowControls();
    BuildPageList();
}

// Checks the page and stores it as it goes. Each part is written once its own check passes, or
// even before, as with the frame position, so a refusal further down leaves the earlier values in
// the working copy.
bool CDocDlg_QstGen::CheckPage() {
    DOCUMENT* w = Work();
    if (!w) return true;
    auto refuse = [&](const char* text) {
        Warn(text, "Margins");
        return false;
    };
    std::string name = GetItemText(kName);
    // The cut to 199 characters comes before trimming, so the stored name can be shorter still. A
    // name made only of blanks ends up empty and is refused.
    if (name.size() > 199) name.resize(199);
    name = Trim(name);
    if (name.empty()) return refuse("A name is required for the document.");
    w->name = Replaced(w->name, name.c_str());
    QSTNR_SETTINGS* qs = w->qstnr;
    WEB_SETTINGS* web = qs ? qs->web : nullptr;
    const uint16_t m = sh_->Medium();
    if ((m & CDocDlg::kPaged) && web) {
        const int mode = Web_SurveyMode(web);
        if (mode == 0) return refuse("Please select the scripting environment");
        // For these modes the password bit follows the login code both ways: 2 to 7 set it, any
        // other code clears it. Other modes leave it alone.
        if (mode >= 4 && mode <= 22) {
            const int f = LoginFilter(web);
            if (f >= 2 && f <= 7)
                Auto()->accessFlags |= 1u << 2;
            else
                Auto()->accessFlags &= uint16_t(~(1u << 2));
        }
        // The depth of the error stack is noted before the title is stored, so that DropErrors can
        // go back to it and the user sees only the page's own warning.
        const int depth = U()->ErrStat_HowMany();
        const int stored = Web_StoreNoticeText(web, &Item(kWebTitle), 5, 100);
        scaleutil::DropErrors(depth);
        if (!stored) return refuse("Required web page survey title is empty.");
        web->flagsB &= ~(7u << 18);
    }
    if ((m & CDocDlg::kPaper) && !CheckMargins("Margins")) return false;
    // Texts are carried only when the page changes between paper and the other media. Updating the
    // baseline at once keeps a second check, for instance after a refused width, from carrying
    // them again over later edits.
    if (sh_->Paper() != wasPaper_) {
        CarryTexts();
        wasPaper_ = sh_->Paper();
    }
    if ((m & CDocDlg::kWeb30) && web) {
        // Left needs no test of its own: anything but center or right is stored as 0.
        const int id = CheckedOf({kPosCenter, kPosRight});
        web->flagsA = (web->flagsA & ~(3u << 8)) | (uint32_t(id == kPosCenter  ? 1
                                                             : id == kPosRight ? 2
                                                                               : 0)
                                                    << 8);
        web->sideSpace = 10;
        for (WEB_HDRFTR* h : {web->header, web->footer})
            if (h) h->bandHeight = 20;
        const std::string text = Trim(GetItemText(kWidth));
        char* end = nullptr;
        const long width = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number from 200 to 1500. "760" passes, "760px" is refused
        // because parsing stops at the p, and "150" is too small. The upper bound also makes the
        // cast to 16 bits lossless.
        if (text.empty() || (end && *end) || width < 200 || width > 1500)
            return refuse("Usable width in pixels not valid (760 is normal).");
        web->width = int16_t(width);
    }
    return true;
}

// Titles and texts between the paper title and the welcome and thanks
// screens, when the page is left with the other kind of medium.
void CDocDlg_QstGen::CarryTexts() {
    DOCUMENT* w = Work();
    DOC_AUTO_CONTENT* a = Auto();
    const uint16_t qf = w->qstnr ? w->qstnr->flags : 0;
    const uint16_t m = sh_->Medium();
    // Bit 0 says the paper title is on, and bits 2 and 3 hold its placement. The screens keep
    // theirs in bits 1 and 2, hence the different shifts: titleFlags of 0x0005 give place 1, which
    // becomes 0x0002 in welcomeFlags.
    const bool titleOn = a->titleFlags & 1;
    const int place = (a->titleFlags >> 2) & 3;
    const bool paperLogo = (a->logoFlags >> 2) & 1;
    // The medium has already changed, so this branch is the move from paper to screens. Only
    // screens that are on receive anything; a paper title replaces theirs, while the placeholder
    // titles and standard messages fill only empty texts.
    if (!sh_->Paper()) {
        if (qf & kWelcomeOn) {
            if (titleOn) {
                a->welcomeTitle = Replaced(a->welcomeTitle, a->titleText);
                a->welcomeFlags = uint16_t((a->welcomeFlags & ~(3u << 1)) | (place << 1));
            } else if (Empty(a->welcomeTitle)) {
                a->welcomeTitle = Replaced(a->welcomeTitle, "YourName Survey");
            }
            // The logo bit is copied from paper in both directions, so a logo that is off on paper
            // is turned off here too.
            a->welcomeFlags = uint16_t((a->welcomeFlags & ~(1u << 5)) | (paperLogo ? 1u << 5 : 0));
            // The standard greeting depends on the medium. Paged web gets none here, and an
            // existing prompt is kept.
            if (Empty(a->accessPrompt) && (m & CDocDlg::kKiosk))
                a->accessPrompt = Replaced(
                    a->accessPrompt,
                    "Welcome!  Your opinions are important to us.  Use the left mouse button to "
                    "set most answers or to select entry boxes for typing.\r\n\r\nThe buttons "
                    "along the bottom can get additional help.");
            else if (Empty(a->accessPrompt) && (m & CDocDlg::kWeb30))
                a->accessPrompt =
                    Replaced(a->accessPrompt, "Welcome!  Your opinions are important to us; "
                                              "please take a few minutes to let us know what "
                                              "you think.");
        }
        if (qf & kThanksOn) {
            if (titleOn) {
                a->thanksTitle = Replaced(a->thanksTitle, a->titleText);
                a->thanksFlags = uint16_t((a->thanksFlags & ~(3u << 1)) | (place << 1));
            } else if (Empty(a->thanksTitle)) {
                a->thanksTitle = Replaced(a->thanksTitle, "Your Survey Done");
            }
            a->thanksFlags = uint16_t((a->thanksFlags & ~(1u << 7)) | (paperLogo ? 1u << 7 : 0));
            if (Empty(a->thanksMessage))
                a->thanksMessage =
                    Replaced(a->thanksMessage, "Thanks for completing the survey.  The survey "
                                               "results will guide decisions/be published/...");
        }
        return;
    }
    // On the way to paper only the welcome screen supplies the title. It is switched on together
    // with its placement: an alignment of 2 makes the low bits of titleFlags 0x0009. An empty
    // welcome title leaves the paper title as it was.
    if ((qf & kWelcomeOn) && !Empty(a->welcomeTitle)) {
        const int align = (a->welcomeFlags >> 1) & 3;
        a->titleText = Replaced(a->titleText, a->welcomeTitle);
        a->titleFlags = uint16_t((a->titleFlags & ~(3u << 2)) | 1u | (align << 2));
    }
    if ((qf & kWelcomeOn) && (a->welcomeFlags & (1u << 5))) {
        const int align = (a->welcomeFlags >> 1) & 3;
        // Bit 2 turns the paper logo on, and bits 4 and 5 become 0 when the welcome alignment is 2
        // and 1 otherwise. Alignment 0 thus sets 0x14 and alignment 2 only 0x04. If the welcome
        // screen shows no logo, the paper setting is not touched.
        a->logoFlags =
            uint16_t((a->logoFlags & ~(3u << 4)) | (1u << 2) | ((align == 2 ? 0u : 1u) << 4));
    }
}
