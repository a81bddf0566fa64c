/*
 * Runs the two pages for general survey settings, HTML Page and Web Page, and supplies the base
 * class helpers that the other web pages use too. Each page fills its controls in OnSetActive and
 * writes them back in Leave, which warns and returns false at the first value it cannot accept.
 * Values stored before that point stay in the working document. On the Web Page page the
 * background radios change the document at once, while the HTML Page page reads them in Leave.
 * DocDlgWeb_Install registers the factories by which the sheet creates the pages.
 */
#include "publish_ui/docdlg_web.h"

#include "appstate/appglob.h"
#include "editing/pic_pick.h"
#include "editing/scale_util.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/projfile.h"
#include "project/websettings.h"
#include "publish_ui/web_picbox.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

enum : int {
    kWhite = 2229,
    kBuff = 2230,
    kBrowser = 3524,
    kCustom = 2233,
    kTiled = 2234,
    kOwnWell = 3007,
    kSurveyWell = 3008,
    kOddWell = 3011,
    kEvenWell = 3012,
    kClear = 3522,
    kColored = 3523,
    kOther = 2159,
    kNa = 2160,
    kCombo = 2161,
    kAddNa = 3160,
    // Web Page
    kScreenFile = 2634,
    kScreenBox = 2639,
    kScreenLabel = 3729,
    kScreenTop = 3756,
    kTransparent = 2231,
    kSurveyColour = 2235,
    kSurveyTiled = 2236,
    kSurveyFile = 2635,
    kSurveyBox = 2640,
    kSurveyLabel = 3730,
    kPosLeft = 3748,
    kPosCenter = 3749,
    kWidth = 5214,
    kSide = 3753,
    kHeaderSpace = 3754,
    kFooterSpace = 3755,
    kErrWell = 5161,
    kInfoWell = 5162,
};

constexpr const char* kWexcCaption = "WexC Properties";
constexpr const char* kWebCaption = "Wexform Properties";
// The position plus one is the document's background kind: 1 white, 2 buff, 3 browser, 4 own
// colour, 5 tiled. Reordering a row would change what its radio buttons store.
constexpr int kScreenKinds[] = {kWhite, kBuff, kBrowser, kCustom, kTiled};
constexpr int kHtmlKinds[] = {kWhite, kBuff, kBrowser, kCustom};
// This row counts from 0, unlike the two above: 0 transparent, 1 colour, 2 tiled.
constexpr int kSurveyKinds[] = {kTransparent, kSurveyColour, kSurveyTiled};

// The survey background sits in bits 13 and 14 of flagsC. Missing settings read as 0, transparent.
int SurveyBgKind(const WEB_SETTINGS* w) {
    return w ? int((w->flagsC >> 13) & 3) : 0;
}
void SetSurveyBgKind(WEB_SETTINGS* w, int kind) {
    w->flagsC = (w->flagsC & ~(3u << 13)) | (uint32_t(kind & 3) << 13);
}

// The size includes the closing zero, so longer text is cut to size - 1 characters and the field
// is always terminated.
void Store(char* field, size_t size, const std::string& text) {
    std::snprintf(field, size, "%s", text.c_str());
}

// "Clear" and "Colored" of both pages: the flag at once, the even well with it.
void TintRadios(CDocDlg_Page* page, const bool* filling) {
    for (int id : {kClear, kColored})
        page->On(pui::Notify::Clicked, id, [page, filling, id] {
            DOCUMENT* w = page->DocSheet()->Work();
            // The flag is read through the pointer at the time of the click, so the page can block
            // these handlers while it fills its controls.
            if (*filling || !w) return;
            w->flags = id == kColored ? w->flags | DOC_ALT_SHADE : w->flags & ~DOC_ALT_SHADE;
            page->CheckItem(kClear, id == kClear ? 1 : 0);
            page->CheckItem(kColored, id == kColored ? 1 : 0);
            page->EnableItem(kEvenWell, id == kColored);
        });
}

// The default labels of both pages (the combo prompt on the Web Page page
// only) and the N/A check box.
void ShowLabels(pui::Dialog& d, const QSTNR_SETTINGS* qs, const WEB_SETTINGS* web, bool combo) {
    // These limits are the ones StoreLabels cuts to, so keep the two places equal.
    d.Item(kOther).SetLimit(25);
    d.Item(kNa).SetLimit(16);
    d.SetItemText(kOther, qs->other);
    if (combo) {
        d.Item(kCombo).SetLimit(30);
        d.SetItemText(kCombo, qs->comboPrompt);
    }
    // StoreLabels refuses an empty label, so an unset one is shown with a usable text that leaving
    // the page then stores.
    d.SetItemText(kNa, qs->noAnswer[0] ? qs->noAnswer : "N/A");
    // The flag means that the button is left out, so the check box shows its opposite.
    d.CheckItem(kAddNa, (web->flagsA & WEB_A_NO_NA_BUTTON) ? 0 : 1);
}

// The kind's radio of a row of background radios (ids of kinds first,
// first + 1, ...), none for another kind.
template <size_t N> void CheckKind(pui::Dialog& d, const int (&ids)[N], int first, int kind) {
    // With first 1 and kind 5, the four HTML radios stand for 1 to 4 and all end up unchecked.
    for (size_t i = 0; i < N; ++i)
        d.CheckItem(ids[i], int(i) + first == kind ? 1 : 0);
}

void ShowTints(pui::Dialog& d, const DOCUMENT* w) {
    d.Item(kOddWell).SetColour(w->shade);
    d.Item(kEvenWell).SetColour(w->altShade);
    // The second tint applies only with DOC_ALT_SHADE set. Its well is greyed otherwise, but still
    // shows the stored colour.
    const bool colored = (w->flags & DOC_ALT_SHADE) != 0;
    d.CheckItem(kClear, colored ? 0 : 1);
    d.CheckItem(kColored, colored ? 1 : 0);
    d.EnableItem(kEvenWell, colored);
}

} // namespace

// ==== Shared ====

QSTNR_SETTINGS* CDocDlg_WebPage::Qs() const {
    DOCUMENT* w = Work();
    return w ? w->qstnr : nullptr;
}

// A result other than null proves that Work() and Qs() are not null either. Callers rely on this
// and test only the last link.
WEB_SETTINGS* CDocDlg_WebPage::Web() const {
    QSTNR_SETTINGS* qs = Qs();
    return qs ? qs->web : nullptr;
}

// The cut comes before the trim, so leading blanks use up the limit: two blanks and "ab" with
// limit 3 give "a". A limit of 0 or less means no cut.
std::string CDocDlg_WebPage::Text(int id, int limit) {
    std::string t = GetItemText(id);
    if (limit > 0 && t.size() > size_t(limit)) t.resize(size_t(limit));
    return scaleutil::Trim(t);
}

// Reads the whole number at the start of the text and ignores what follows: "12px" gives 12, "-5"
// gives -5, and "abc" or an empty text gives 0. A caller that must tell empty from 0 has to test
// the text itself.
long CDocDlg_WebPage::Leading(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    long v = 0;
    // Digits are dropped once v reaches 100000000, so the value stays below 1000000000 and cannot
    // overflow a 32-bit long. "1234567890123" ends as 123456789, still far too large for the range
    // tests.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (v < 100000000L) v = v * 10 + (text[i] - '0');
    return minus ? -v : v;
}

void CDocDlg_WebPage::ChoosePicture(PICTURE* target) {
    WebPic_ChooseFile(this, target, false, "accessing graphic file");
}

// Content is refreshed even when the group is hidden, so it is up to date when shown later. An
// absent picture gives a message in the box instead of a drawing.
void CDocDlg_WebPage::ShowPictureGroup(int box, int button, int label, PICTURE* pic, bool shown) {
    for (int id : {box, button, label})
        ShowItem(id, shown);
    if (CWebPicBox* b = WebPicBox_Of(*this, box)) {
        b->Clear();
        if (WebPic_Present(pic))
            b->AddPicture(pic, 0, 0, pic->widthPx, pic->heightPx);
        else
            b->SetMessage("No picture");
    }
    SetItemText(label, WebPic_FileName(pic));
}

// Shared end of both Leave methods, which have already made sure that Web() is not null. The
// caption names the page's own warning box, and combo is true only where the page has the prompt
// field.
bool CDocDlg_WebPage::StoreLabels(const char* caption, bool combo) {
    QSTNR_SETTINGS* qs = Qs();
    WEB_SETTINGS* web = Web();
    const std::string other = Text(kOther, 25);
    if (other.empty()) {
        Warn("Other label cannot be empty", caption);
        return false;
    }
    Store(qs->other, sizeof qs->other, other);
    // The field takes 30 characters and the closing zero. This label may be empty, unlike the two
    // around it.
    if (combo) Store(qs->comboPrompt, 31, Text(kCombo, 30));
    const std::string na = Text(kNa, 16);
    if (na.empty()) {
        Warn("Explicit NA label cannot be empty", caption);
        return false;
    }
    Store(qs->noAnswer, 17, na);
    web->flagsA = IsItemChecked(kAddNa) == 1 ? web->flagsA & ~WEB_A_NO_NA_BUTTON
                                             : web->flagsA | WEB_A_NO_NA_BUTTON;
    return true;
}

// ==== HTML Page ====

namespace {
// In these tables index 0 is survey page one, 1 the middle pages and 2 the last page, as in the
// submit and reset arrays of the settings.
constexpr int kSubmit[3] = {3154, 3156, 3158};
constexpr int kResetCheck[3] = {2265, 2266, 2267};
constexpr int kReset[3] = {3155, 3157, 3159};
} // namespace

CDocDlg_WexC::CDocDlg_WexC(CDocDlg* sheet) : CDocDlg_WebPage(1035, sheet) {
    // A click here changes only the controls. The document gets the new background when Leave
    // reads the radios.
    for (int id : kHtmlKinds)
        On(pui::Notify::Clicked, id, [this, id] {
            CheckOnly({kWhite, kBuff, kBrowser, kCustom}, id);
            EnableItem(kOwnWell, id == kCustom);
        });
    TintRadios(this, &filling_);
    // A reset label can be typed only while its check box is on, and the box alone decides in
    // Leave whether the label is kept.
    for (int i = 0; i < 3; ++i)
        On(pui::Notify::Clicked, kResetCheck[i],
           [this, i] { EnableItem(kReset[i], IsItemChecked(kResetCheck[i]) == 1); });
}

bool CDocDlg_WexC::OnSetActive() {
    DOCUMENT* w = Work();
    WEB_SETTINGS* web = Web();
    sh_->SetHelp(384);
    if (!w || !web) return true;
    filling_ = true;
    const int kind = Doc_BackgroundKind(w);
    // A tiled or watermark background has no button in this row, so none is checked for it.
    CheckKind(*this, kHtmlKinds, 1, kind);
    EnableItem(kOwnWell, kind == 4);
    Item(kOwnWell).SetColour(w->ownBackground);
    ShowTints(*this, w);
    static const char* const kShownEmpty[3] = {"", "Send Answers", "Finished"};
    for (int i = 0; i < 3; ++i) {
        Item(kSubmit[i]).SetLimit(20);
        Item(kReset[i]).SetLimit(20);
        // A missing label for the middle or last pages is shown as "Send Answers" or "Finished",
        // which Leave then stores like typed text.
        SetItemText(kSubmit[i], web->submit[i][0] ? web->submit[i] : kShownEmpty[i]);
        // There is no separate flag for a reset button: a label that is not empty means that it is
        // enabled.
        const bool has = web->reset[i][0] != 0;
        CheckItem(kResetCheck[i], has ? 1 : 0);
        EnableItem(kReset[i], has);
        SetItemText(kReset[i], web->reset[i]);
    }
    ShowLabels(*this, Qs(), web, false);
    filling_ = false;
    return true;
}

bool CDocDlg_WexC::Leave() {
    DOCUMENT* w = Work();
    WEB_SETTINGS* web = Web();
    if (!w || !web) return true;
    if (IsItemChecked(kCustom) == 1) {
        Doc_SetBackgroundKind(w, 4);
        // The colour is taken only with its radio checked, so the previous own colour is kept
        // under the other kinds.
        w->ownBackground = Item(kOwnWell).GetColour();
    } else {
        // Anything else, a tiled or watermark picture of the screens
        // included, becomes white here.
        Doc_SetBackgroundKind(w, IsItemChecked(kBuff) == 1      ? 2
                                 : IsItemChecked(kBrowser) == 1 ? 3
                                                                : 1);
    }
    w->shade = Item(kOddWell).GetColour();
    w->altShade = Item(kEvenWell).GetColour();
    static const char* const kNoSubmit[3] = {
        "A submit button label is required for survey page one.",
        "A submit button label is required for the middle survey pages.",
        "A submit button label is required for the last survey page."};
    // The labels are checked in page order and the first empty one ends the method, so the user
    // gets one warning at a time.
    for (int i = 0; i < 3; ++i) {
        const std::string t = Text(kSubmit[i], 20);
        Store(web->submit[i], sizeof web->submit[i], t);
        if (t.empty()) {
            Warn(kNoSubmit[i], kWexcCaption);
            return false;
        }
    }
    static const char* const kNoReset[3] = {
        "A Reset button is enabled for survey page 1 but has no label.  Type a label or disable.",
        "A Reset button is enabled for middle survey pages but has no label.  Type a label or "
        "disable.",
        "A Reset button is enabled for the last page but has no label.  Type a label or "
        "disable."};
    for (int i = 0; i < 3; ++i) {
        if (IsItemChecked(kResetCheck[i]) != 1) {
            // An emptied label is how a disabled button is stored, and OnSetActive reads it back
            // as an unchecked box.
            web->reset[i][0] = 0;
            continue;
        }
        const std::string t = Text(kReset[i], 20);
        Store(web->reset[i], sizeof web->reset[i], t);
        if (t.empty()) {
            Warn(kNoReset[i], kWexcCaption);
            return false;
        }
    }
    return StoreLabels(kWexcCaption, false);
}

// ==== Web Page ====

CDocDlg_Pg_WX31::CDocDlg_Pg_WX31(CDocDlg* sheet) : CDocDlg_WebPage(1409, sheet) {
    // The loop counts from 1 so that k is the background kind itself. The survey row below counts
    // from 0 for the same reason.
    for (int k = 1; k <= 5; ++k)
        On(pui::Notify::Clicked, kScreenKinds[k - 1], [this, k] {
            if (!filling_) ScreenKind(k);
        });
    for (int k = 0; k <= 2; ++k)
        On(pui::Notify::Clicked, kSurveyKinds[k], [this, k] {
            if (!filling_) SurveyKind(k);
        });
    TintRadios(this, &filling_);
    On(pui::Notify::Clicked, kScreenFile, [this] {
        ChoosePicture(sh_->WorkPicture(CDocDlg::kPicScreen));
        RefreshPictures();
    });
    On(pui::Notify::Clicked, kSurveyFile, [this] {
        ChoosePicture(sh_->WorkPicture(CDocDlg::kPicFrame));
        RefreshPictures();
    });
}

// Stores the kind and then updates what depends on it: the radios, the colour well and the picture
// group.
void CDocDlg_Pg_WX31::ScreenKind(int kind) {
    DOCUMENT* w = Work();
    if (!w) return;
    if (Doc_BackgroundKind(w) != kind) Doc_SetBackgroundKind(w, kind);
    // The colour well between the radios parts them: each is set here.
    CheckKind(*this, kScreenKinds, 1, kind);
    EnableItem(kOwnWell, kind == 4);
    RefreshPictures();
}

// The same steps for the survey's own background, where the colour well belongs to kind 1 and not
// 4.
void CDocDlg_Pg_WX31::SurveyKind(int kind) {
    WEB_SETTINGS* web = Web();
    if (!web) return;
    if (SurveyBgKind(web) != kind) SetSurveyBgKind(web, kind);
    CheckKind(*this, kSurveyKinds, 0, kind);
    EnableItem(kSurveyWell, kind == 1);
    RefreshPictures();
}

void CDocDlg_Pg_WX31::RefreshPictures() {
    DOCUMENT* w = Work();
    WEB_SETTINGS* web = Web();
    if (!w || !web) return;
    const int kind = Doc_BackgroundKind(w);
    // Kind 6 also uses the screen picture although it has no radio here, so its picture is shown
    // as well.
    ShowPictureGroup(kScreenBox, kScreenFile, kScreenLabel, sh_->WorkPicture(CDocDlg::kPicScreen),
                     kind == 5 || kind == 6);
    ShowPictureGroup(kSurveyBox, kSurveyFile, kSurveyLabel, sh_->WorkPicture(CDocDlg::kPicFrame),
                     SurveyBgKind(web) == 2);
}

bool CDocDlg_Pg_WX31::OnSetActive() {
    DOCUMENT* w = Work();
    WEB_SETTINGS* web = Web();
    sh_->SetHelp(734);
    if (!w || !web) return true;
    filling_ = true;
    const int kind = Doc_BackgroundKind(w);
    CheckKind(*this, kScreenKinds, 1, kind);
    EnableItem(kOwnWell, kind == 4);
    Item(kOwnWell).SetColour(w->ownBackground);
    SetItemText(kScreenTop, std::to_string(web->topSpace));
    const int sk = SurveyBgKind(web);
    CheckKind(*this, kSurveyKinds, 0, sk);
    EnableItem(kSurveyWell, sk == 1);
    Item(kSurveyWell).SetColour(web->bgColour);
    SetItemText(kWidth, std::to_string(web->width));
    SetItemText(kSide, std::to_string(web->sideSpace));
    // Without a header or footer record the box shows 20. Leave needs some valid number there even
    // though it has nowhere to store it.
    SetItemText(kHeaderSpace, std::to_string(web->header ? web->header->edgeSpace : 20));
    SetItemText(kFooterSpace, std::to_string(web->footer ? web->footer->edgeSpace : 20));
    // Bits 8 and 9 of flagsA hold the position. Only 1 is centred; the other values are shown as
    // left.
    const bool centred = ((web->flagsA >> 8) & 3) == 1;
    CheckItem(kPosCenter, centred ? 1 : 0);
    CheckItem(kPosLeft, centred ? 0 : 1);
    RefreshPictures();
    ShowTints(*this, w);
    Item(kErrWell).SetColour(web->errorColour);
    Item(kInfoWell).SetColour(web->infoColour);
    ShowLabels(*this, Qs(), web, true);
    filling_ = false;
    return true;
}

// Checks and stores the fields one after the other, stopping at the first bad one. With a bad
// width, for example, the top space is already stored but the side space is not.
bool CDocDlg_Pg_WX31::Leave() {
    DOCUMENT* w = Work();
    WEB_SETTINGS* web = Web();
    if (!w || !web) return true;
    // The kind itself was stored at the click, so only the colour is left to fetch.
    if (Doc_BackgroundKind(w) == 4) w->ownBackground = Item(kOwnWell).GetColour();
    // A box that must not be empty and whose number lies in lo to hi.
    auto ranged = [this](int id, int limit, long lo, long hi, const char* text, long* out) {
        const std::string t = Text(id, limit);
        const long v = Leading(t);
        if (t.empty() || v < lo || v > hi) {
            Warn(text, kWebCaption);
            return false;
        }
        *out = v;
        return true;
    };
    long v = 0;
    if (!ranged(kScreenTop, 100, 0, 200, "Screen top space is not 0 to 200 pixels.", &v))
        return false;
    // The upper limits used here, at most 1500, all fit in int16_t, so the narrowing loses
    // nothing.
    web->topSpace = int16_t(v);
    if (SurveyBgKind(web) == 1) web->bgColour = Item(kSurveyWell).GetColour();
    // Both bits are cleared first, so a stored value of 2 or 3 becomes 0 unless the centre button
    // is checked.
    web->flagsA = (web->flagsA & ~(3u << 8)) | (IsItemChecked(kPosCenter) == 1 ? 1u << 8 : 0u);
    if (!ranged(kWidth, 100, 200, 1500,
                "Survey width not between 200 and 1500 pixels (760 is the default).", &v))
        return false;
    web->width = int16_t(v);
    if (!ranged(kSide, 100, 0, 200, "Survey side space is not 0 to 200 pixels.", &v)) return false;
    web->sideSpace = int16_t(v);
    if (!ranged(kHeaderSpace, 100, 0, 500, "Survey top space is not 0 to 500 pixels.", &v))
        return false;
    // The number is checked in any case, but stored only when there is a header record to hold it.
    if (web->header) web->header->edgeSpace = int16_t(v);
    if (!ranged(kFooterSpace, 100, 0, 500, "Survey bottom space is not 0 to 500 pixels.", &v))
        return false;
    if (web->footer) web->footer->edgeSpace = int16_t(v);
    w->shade = Item(kOddWell).GetColour();
    w->altShade = Item(kEvenWell).GetColour();
    web->errorColour = Item(kErrWell).GetColour();
    web->infoColour = Item(kInfoWell).GetColour();
    // The labels come last, so their warnings appear only when all the numbers are in order.
    return StoreLabels(kWebCaption, true);
}

// ==== Factories ====

namespace {
// Each page type gives its own plain function with the same signature, which is what the factory
// table takes. T needs a constructor that accepts the sheet alone.
template <class T> std::unique_ptr<CDocDlg_Page> Make(CDocDlg* sheet) {
    return std::make_unique<T>(sheet);
}
} // namespace

// Has to run before a sheet asks for one of these five pages. A new web page needs its own line
// here with its page number.
void DocDlgWeb_Install() {
    DocDlg_SetPageFactory(DOCPG_WEXC, Make<CDocDlg_WexC>);
    DocDlg_SetPageFactory(DOCPG_PG_WX31, Make<CDocDlg_Pg_WX31>);
    DocDlg_SetPageFactory(DOCPG_BTNS_WX31, Make<CDocDlg_Btns_WX31>);
    DocDlg_SetPageFactory(DOCPG_HEADER_WX31, Make<CDocDlg_Header_WX31>);
    DocDlg_SetPageFactory(DOCPG_FOOTER_WX31, Make<CDocDlg_Footer_WX31>);
}
