/*
 * Runs the tabbed properties sheet through which a document is inserted, edited or copied. Setup
 * opens a working copy and adds the first page, OnInitSheet works out the medium, copies the
 * pictures and adds the remaining tabs, and the pages then change the working data. On OK,
 * Validate checks that data and may correct it, and Commit pushes an undo step before handing it
 * to Doc_EditApply; Cancel ends in Discard. Doc_RunPropsSheet keeps this order, and the DocDlg_
 * entry points below choose its mode and caption.
 */
#include "editing/docdlg.h"
#include "editing/docdlg_pages.h"

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "app/childfrm.h"
#include "appstate/dlg_helpers.h"
#include "appstate/intl.h"
#include "app/mainfrm.h"
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "app/zqapp.h"
#include "editing/scale_util.h"
#include "platform/base/runstate.h"
#include "platform/base/timeutil.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/kiosk.h"
#include "project/newdoc.h"
#include "project/project.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "project/webtheme.h"
#include "questionnaire/languages.h"
#include "render/web_furniture.h"
#include "report/figure.h"
#include "tiles/tile_listops.h"
#include "tiles/txsty.h"
#include "util/hook_call.h"
#include "util/packedstr.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The pictures the sheet adds belong to the document edit it commits.
constexpr uint16_t kSrcEditApply = 0xD1F1;

// The page last active when a sheet closed, for the next sheet of the same
// document.
struct REMEMBERED {
    // The page is a tab position, not a DOCPG_ slot, so it has meaning only together with the
    // document's current tab list. Zero means nothing to restore, as the sheet opens on its first
    // tab anyway.
    int doc = 0;
    int page = 0;
};
// Written by Commit and Discard, read by the next OnInitSheet, and cleared when the run state is
// forgotten.
REMEMBERED gLast;
[[maybe_unused]] const bool gLastForgets = pbase::RunState_OnForget([] { gLast = {}; });

std::array<DOCDLG_PAGE_FACTORY, DOCPG_COUNT>& Factories();

// The page lists by kind and medium, in tab order; -1 ends a list.
constexpr int kPaperPages[] = {DOCPG_QSTGEN, DOCPG_TITLE,   DOCPG_LOGO,    DOCPG_FOOTER,
                               DOCPG_HEADER, DOCPG_QPAPERL, DOCPG_AUTONUM, -1};
// The first entry of each list must be the page that Setup adds, because BuildPageList leaves that
// tab in place and starts at the second entry.
constexpr int kWeb30Pages[] = {DOCPG_QSTGEN,  DOCPG_WEXC, DOCPG_WELCOME, DOCPG_THANKS, DOCPG_LOGO,
                               DOCPG_AUTONUM, -1};
constexpr int kPagedPages[] = {DOCPG_QSTGEN,
                               DOCPG_PG_WX31,
                               DOCPG_BTNS_WX31,
                               DOCPG_HEADER_WX31,
                               DOCPG_FOOTER_WX31,
                               DOCPG_AUTONUM,
                               -1};
constexpr int kKioskPages[] = {DOCPG_QSTGEN,       DOCPG_DQ_SCREENS31, DOCPG_DQ_FRAMEDLGS31,
                               DOCPG_WELCOME,      DOCPG_THANKS,       DOCPG_LOGO,
                               DOCPG_DQ_FRAMEBTNS, DOCPG_AUTONUM,      -1};
// The three report lists begin with the three slots that ReportFirstSlot can return; a change to
// one side needs the same change on the other.
constexpr int kCustomRptPages[] = {DOCPG_RPTGEN, DOCPG_TITLE,   DOCPG_LOGO,    DOCPG_FOOTER,
                                   DOCPG_HEADER, DOCPG_AUTONUM, DOCPG_RPAPERL, -1};
constexpr int kExSummPages[] = {DOCPG_EXSUMM, DOCPG_TITLE,  DOCPG_LOGO,
                                DOCPG_FOOTER, DOCPG_HEADER, -1};
constexpr int kDataTablePages[] = {DOCPG_RAWANS, DOCPG_TITLE,  DOCPG_LOGO,
                                   DOCPG_FOOTER, DOCPG_HEADER, -1};

// Bits of the report settings flags. ReportFirstSlot tests kRptExSumm first, so flags of 0x50,
// with both set, open on the Executive Summary page.
constexpr uint32_t kRptExSumm = 0x10, kRptDataTable = 0x40;

// The number of entries on the error stack, taken before a call that may add some and later given
// to DropErrors, so that errors from before the call are kept.
int Depth() {
    return App_GetUtil()->ErrStat_HowMany();
}

// A picture record can exist without holding a picture: a null pointer or a zero width or height
// counts as absent.
bool PicPresent(const PICTURE* p) {
    return p && p->widthPx != 0 && p->heightPx != 0;
}

// The slot of a report's first page by its report settings.
int ReportFirstSlot(const DOCUMENT* d) {
    // A report without settings reads as flags 0 and so gets the general report page.
    const uint32_t f = d && d->rpt ? d->rpt->flags : 0;
    return (f & kRptExSumm) ? DOCPG_EXSUMM : (f & kRptDataTable) ? DOCPG_RAWANS : DOCPG_RPTGEN;
}

int Ask(pui::Wnd* owner, const char* text) {
    return pui::MessageBox(owner, text, "Document Properties",
                           pui::kMbOkCancel | pui::kMbIconWarning);
}

// A copy of a picture of the project's list, or a cleared picture.
void WorkPicFrom(PICTURE* p, int n, bool wanted) {
    // The record is initialised before any early return, since FreeWork later frees all four work
    // pictures whether or not one was copied in. Picture numbers start at 1, so 0 stands for no
    // picture.
    Pic_Init(p, 0);
    PIC_LIST* list = Pic_ProjectList();
    if (!wanted || !list || n < 1 || n > list->count) return;
    if (const PICTURE* s = Pic_Get(list, n)) Pic_Copy(s, p);
}

} // namespace

// ==== Page factories ====

namespace {
// The table is built on the first call, so DocDlg_SetPageFactory finds the defaults already filled
// in even if it is called during static initialisation, and its replacement is not overwritten
// later.
std::array<DOCDLG_PAGE_FACTORY, DOCPG_COUNT>& Factories() {
    static std::array<DOCDLG_PAGE_FACTORY, DOCPG_COUNT> f = [] {
        std::array<DOCDLG_PAGE_FACTORY, DOCPG_COUNT> a{};
        DocDlg_DefaultFactories(a.data());
        return a;
    }();
    return f;
}
} // namespace

// A sheet reads the table in its constructor, so a change reaches only sheets made afterwards. A
// null factory empties the slot, and that page then gets no tab.
void DocDlg_SetPageFactory(int slot, DOCDLG_PAGE_FACTORY factory) {
    if (slot >= 0 && slot < DOCPG_COUNT) Factories()[size_t(slot)] = factory;
}

DOCDLG_PAGE_FACTORY DocDlg_PageFactory(int slot) {
    return slot >= 0 && slot < DOCPG_COUNT ? Factories()[size_t(slot)] : nullptr;
}

// ==== Page protocol ====

bool CDocDlg_Page::OnKillActive() {
    // TakeHold is asked first: when it answers true the page stays active and Leave does not run.
    return !sh_->TakeHold() && Leave();
}

// Validate passes any page that is not the active one, so the checks run once however many pages
// are asked.
bool CDocDlg_Page::OnApply() {
    return sh_->Validate(this) != 0;
}

void CDocDlg_Page::OnOK() {
    sh_->Commit(this);
}

void CDocDlg_Page::OnReset() {
    sh_->Discard(this);
}

// Leave has to run before Validate, which tests the working data and not the controls. Commit
// follows only when both have agreed.
bool CDocDlg_Page::OnWizardFinish() {
    if (!Leave() || !sh_->Validate(this)) return false;
    sh_->Commit(this);
    return true;
}

void CDocDlg_Page::OnHelp() {
    sh_->ShowHelp();
}

DOCUMENT* CDocDlg_Page::Work() const {
    return sh_->Work();
}
DOC_AUTO_CONTENT* CDocDlg_Page::Auto() const {
    return sh_->Auto();
}
bool CDocDlg_Page::IsReport() const {
    return Doc_Kind(Work()) == DOC_RPT;
}
bool CDocDlg_Page::ExSumm() const {
    const DOCUMENT* d = Work();
    return IsReport() && d->rpt && (d->rpt->flags & kRptExSumm);
}
// This and ExSumm test separate bits and can both be true for one report, unlike ReportFirstSlot,
// which settles on a single page.
bool CDocDlg_Page::DataTable() const {
    const DOCUMENT* d = Work();
    return IsReport() && d->rpt && (d->rpt->flags & kRptDataTable);
}

// The text is in the units of the current international settings. ParseTwips compares against this
// same form to recognise an untouched field.
std::string CDocDlg_Page::FmtTwips(int twips) const {
    char b[40] = "";
    Intl_FmtTwips(Intl_Current(), b, twips);
    return b;
}

int CDocDlg_Page::ParseTwips(int id, bool autoOk, int* twips, int current) {
    const std::string text = scaleutil::Trim(GetItemText(id));
    *twips = DOC_AUTO;
    const int bad = Intl_ParseTwips(Intl_Current(), text.c_str(), twips, autoOk ? 1 : 0);
    // Text that still equals the formatted current value returns that value exactly, so opening
    // and closing a page does not shift it by rounding. With two decimals, for example, 1000 twips
    // would show as 0.69 inches and parse back as about 994. Passing DOC_AUTO_NONE as current
    // turns this off.
    if (!bad && current != DOC_AUTO_NONE && text == FmtTwips(current)) *twips = current;
    return bad;
}

// An id that is not in the list clears the whole group.
void CDocDlg_Page::CheckOnly(std::initializer_list<int> ids, int id) {
    for (int i : ids)
        CheckItem(i, i == id ? 1 : 0);
}

// Gives the first checked id in list order, or 0 when none is checked.
int CDocDlg_Page::CheckedOf(std::initializer_list<int> ids) {
    for (int id : ids)
        if (IsItemChecked(id) == 1) return id;
    return 0;
}

void CDocDlg_Page::Warn(const std::string& text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

namespace {
// The array order matters to CheckMargins: top and bottom come first so that the height can be
// tested at index 1, then left and right so that the width can be tested at index 3.
struct MARGIN {
    int id, slot;
    const char* text;
};
// In the order they are tested; slot is the place in DOCUMENT::margin.
constexpr MARGIN kMargins[4] = {{3551, 2, "Top margin must be a positive number"},
                                {3552, 3, "Bottom margin must be a positive number"},
                                {3553, 0, "Left margin must be a positive number"},
                                {3554, 1, "Right margin must be a positive number"}};
} // namespace

void CDocDlg_Page::ShowMargins() {
    DOCUMENT* w = Work();
    if (!w) return;
    for (const MARGIN& m : kMargins)
        SetItemText(m.id, FmtTwips(w->margin[m.slot]));
    DocPage_ShowPaperSize(this);
}

// Works in two passes: all four fields are parsed and tested before any is stored, so a refused
// entry leaves the working margins as they were. The first bad field ends the test with its own
// message.
bool CDocDlg_Page::CheckMargins(const char* caption) {
    DOCUMENT* w = Work();
    if (!w) return true;
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const char* bad = nullptr;
        // 1440 twips are one inch. On paper 15840 high, margins of 7200 and 7200 leave exactly an
        // inch and pass, while 7200 and 7201 are refused. A margin of 0 is refused as well.
        if (ParseTwips(kMargins[i].id, false, &v[i], w->margin[kMargins[i].slot]) || v[i] < 1)
            bad = kMargins[i].text;
        else if (i == 1 && w->paperHeight < v[0] + v[1] + 1440)
            bad = "Top and bottom margins leave less than an inch for survey.";
        else if (i == 3 && w->paperWidth < v[2] + v[3] + 1440)
            bad = "Left and right margins leave less than an inch for survey.";
        if (bad) {
            Warn(bad, caption);
            return false;
        }
    }
    for (int i = 0; i < 4; ++i)
        w->margin[kMargins[i].slot] = int16_t(v[i]);
    return true;
}

// ==== Sheet ====

CDocDlg::CDocDlg(const char* caption, pui::Wnd* parent)
    : PropertySheet(caption ? caption : "", parent), owner_(parent) {
    // A page is made for each slot that has a factory, whatever the document's medium;
    // BuildPageList later picks the ones to show. The factories run before Setup, so there is no
    // working document yet.
    for (int s = 0; s < DOCPG_COUNT; ++s)
        if (DOCDLG_PAGE_FACTORY f = DocDlg_PageFactory(s)) pages_[s] = f(this);
}

CDocDlg::~CDocDlg() {
    // The pages go before the working data they show.
    while (GetPageCount() > 0)
        RemovePage(0);
    // pages_ owns the page objects. RemovePage only takes a tab out, which is what lets
    // BuildPageList remove and add the same pages again.
    for (auto& p : pages_)
        p.reset();
    FreeWork();
}

// May run more than once: Setup starts with it and the destructor ends with it, and the cleared
// set_ and picsMade_ make a repeat do nothing. The pictures are freed only if OnInitSheet got as
// far as initialising them.
void CDocDlg::FreeWork() {
    if (set_) Doc_EditEnd(App_DocList(), &set_);
    set_ = nullptr;
    if (picsMade_)
        for (PICTURE& p : pics_)
            Pic_Free(&p);
    picsMade_ = false;
}

DOCUMENT* CDocDlg::Work() const {
    return set_ ? set_->work : nullptr;
}
DOC_AUTO_CONTENT* CDocDlg::Auto() const {
    return set_ ? set_->autoContent : nullptr;
}
// 0 when no working set is open; Work and Auto give null in that state.
int CDocDlg::DocNumber() const {
    return set_ ? set_->index : 0;
}
// Null until OnInitSheet has filled the work pictures, and for an index outside the range.
PICTURE* CDocDlg::WorkPicture(int which) {
    return which >= 0 && which < kPicCount && picsMade_ ? &pics_[which] : nullptr;
}

CDocDlg_Page* CDocDlg::Page(int slot) const {
    return slot >= 0 && slot < DOCPG_COUNT ? pages_[slot].get() : nullptr;
}

// Turns a page back into its fixed DOCPG_ slot, which differs from its tab position because the
// tabs depend on the medium. Gives -1 for null or for a page the sheet does not own.
int CDocDlg::SlotOf(const pui::PropertyPage* page) const {
    for (int s = 0; s < DOCPG_COUNT; ++s)
        if (page && pages_[s].get() == page) return s;
    return -1;
}

// False when the slot has no page, when its page is not among the current tabs, or when the switch
// itself is refused.
bool CDocDlg::ShowSlot(int slot) {
    CDocDlg_Page* p = Page(slot);
    const int i = p ? GetPageIndex(p) : -1;
    return i >= 0 && SetActivePage(i);
}

// Must succeed before the sheet is run. It returns 1 with the working set open and one tab added,
// or 0 with nothing left open.
int CDocDlg::Setup(int mode, int doc, int kind, int reserved, int wizard, int startPage) {
    FreeWork();
    mode_ = mode;
    medium_ = uint16_t((reserved ? kReserved : 0) | (wizard ? kWizard : 0));
    if (wizard) {
        pui::MessageBox(owner_, "Error: Document Properties not set up for wizard mode.",
                        "Document", pui::kMbOk);
        return 0;
    }
    start_ = startPage;
    const int depth = Depth();
    // Doc_EditBegin gets a copy it may change, so mode_ keeps the caller's value, from which
    // Commit names the undo step.
    int m = mode;
    if (!Doc_EditBegin(App_DocList(), &set_, &m, doc, kind) || !Work()) {
        // The message box below tells the user, so the entries added to the error stack are
        // dropped instead of being reported again.
        scaleutil::DropErrors(depth);
        set_ = nullptr;
        pui::MessageBox(owner_, "No document selected.", "Document Edit", pui::kMbOk);
        return 0;
    }
    DOCUMENT* w = Work();
    medium_ |= Doc_Kind(w) == DOC_QSTNR ? kQstnr : kReport;
    vars_ = PTCVARCONTEXT{};
    vars_.page = 1;
    vars_.pages = 1;
    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    // The path is copied because vars_ holds just a pointer; path_ keeps the characters alive as
    // long as the sheet and must not be changed while vars_ points into it.
    path_ = path ? path : "";
    vars_.filePath = path_.c_str();
    vars_.fileTime = pbase::NowFileTime();
    const int first = (medium_ & kQstnr) ? DOCPG_QSTGEN : ReportFirstSlot(w);
    // Without a page for the first slot there is nothing to open, so the working set is released
    // and 0 returned without a message.
    if (!Page(first)) {
        FreeWork();
        return 0;
    }
    AddPage(Page(first));
    return 1;
}

bool CDocDlg::OnInitSheet() {
    DOCUMENT* w = Work();
    if (!w) return false;
    QSTNR_SETTINGS* qs = w->qstnr;
    // The medium bits are worked out afresh here, while the bits Setup stored for wizard,
    // reserved, questionnaire and report are kept.
    medium_ &= uint16_t(~(kWasPaperTiles | kWasPaged | kWeb30 | kPaged | kKiosk | kPaper));
    if (qs && qs->web) medium_ |= Web_IsPagedMode(Web_SurveyMode(qs->web)) ? kPaged : kWeb30;
    if (qs && qs->kiosk) medium_ |= kKiosk;
    // Paper is what remains when neither web nor kiosk settings exist, so a document without
    // questionnaire settings counts as paper too.
    if (!(medium_ & (kWeb30 | kPaged | kKiosk))) medium_ |= kPaper;
    // The two kWas bits record how the document stood when the sheet opened. Commit passes them to
    // Doc_EditApply beside the current medium.
    if ((medium_ & kPaper) && w->body && w->body->count > 0) medium_ |= kWasPaperTiles;
    if (medium_ & kPaged) medium_ |= kWasPaged;
    // The kiosk texts, each cut to its limit.
    char* texts[kKioskTexts] = {kiosk0_, kiosk1_, kiosk2_};
    for (int i = 0; i < kKioskTexts; ++i) {
        int limit = 0;
        GetKioskText(i, &limit);
        const char* t = qs && qs->kiosk ? PACKEDSTR::GetStr(qs->kiosk->texts, i) : nullptr;
        // The size includes the terminator, so a 60-character text with a limit of 50 keeps its
        // first 50 characters. A missing text becomes an empty string.
        std::snprintf(texts[i], size_t(limit) + 1, "%s", t ? t : "");
    }
    // The work pictures.
    const bool screens = (medium_ & (kKiosk | kPaged)) != 0;
    const int bg = Doc_BackgroundKind(w);
    // Background kinds 5 and 6 are the ones that use a picture; with any other kind the work
    // picture starts out cleared.
    WorkPicFrom(&pics_[kPicScreen], w->bgPicture, screens && (bg == 5 || bg == 6));
    WEB_SETTINGS* web = qs ? qs->web : nullptr;
    const bool paged = (medium_ & kPaged) && web;
    WorkPicFrom(&pics_[kPicFrame], paged ? web->bgPicture : 0, paged && web->bgPicture != 0);
    WorkPicFrom(&pics_[kPicHeader], paged && web->header ? web->header->picture : 0,
                paged && web->header && (web->header->flags & 3) == 1);
    WorkPicFrom(&pics_[kPicFooter], paged && web->footer ? web->footer->picture : 0,
                paged && web->footer && (web->footer->flags & 3) == 1);
    // Set only after all four records are initialised, because FreeWork and WorkPicture take it as
    // proof that they are.
    picsMade_ = true;
    // The first page's activation lists the other pages; they are listed
    // now so that the sheet can open on any of them.
    BuildPageList();
    // A start page of 1 asks for the header page and 2 for the footer page. If the document's
    // medium has no such tab the index is -1 and the sheet opens on its first tab.
    if (start_ == 1 || start_ == 2) {
        CDocDlg_Page* p = Page(start_ == 1 ? DOCPG_HEADER_WX31 : DOCPG_FOOTER_WX31);
        const int i = p ? GetPageIndex(p) : -1;
        if (i >= 0) SetStartPage(i);
        start_ = 0;
        // An explicit start also drops the remembered tab. Otherwise that tab is used once, for
        // the same document, and only if it still exists: a remembered 6 is passed over when there
        // are five tabs, 0 to 4.
        gLast.page = 0;
    } else if (!Wizard() && gLast.doc == DocNumber() && gLast.page > 0 &&
               gLast.page < GetPageCount()) {
        SetStartPage(gLast.page);
        gLast.page = 0;
    }
    if (Wizard())
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    return true;
}

// The medium bits are tested in the order paged, other web, kiosk, paper, so a questionnaire with
// both web and kiosk settings gets a web list. Calling it again rebuilds the tabs after the first
// one.
void CDocDlg::BuildPageList() {
    DOCUMENT* w = Work();
    if (!w || GetPageCount() == 0) return;
    const int* list = nullptr;
    if (medium_ & kQstnr)
        list = (medium_ & kPaged)   ? kPagedPages
               : (medium_ & kWeb30) ? kWeb30Pages
               : (medium_ & kKiosk) ? kKioskPages
                                    : kPaperPages;
    else
        list = ReportFirstSlot(w) == DOCPG_EXSUMM   ? kExSummPages
               : ReportFirstSlot(w) == DOCPG_RAWANS ? kDataTablePages
                                                    : kCustomRptPages;
    // Removing from the end keeps the other positions valid, and the first tab stays so that the
    // sheet is never without a page.
    while (GetPageCount() > 1)
        RemovePage(GetPageCount() - 1);
    for (const int* s = list + 1; *s >= 0; ++s) {
        if (Wizard() && (*s == DOCPG_AUTONUM || *s == DOCPG_QPAPERL || *s == DOCPG_RPAPERL))
            continue;
        // A slot without a page is skipped, so a tab's position need not match its place in the
        // list.
        if (CDocDlg_Page* p = Page(*s)) AddPage(p);
    }
}

// The limit counts characters without the terminator, so the three buffers must hold at least 51,
// 1001 and 1001 bytes. A bad index gives null and a limit of 0. The caller edits the sheet's own
// buffer, which Commit packs.
char* CDocDlg::GetKioskText(int index, int* limit) {
    static constexpr int kLimits[kKioskTexts] = {50, 1000, 1000};
    char* texts[kKioskTexts] = {kiosk0_, kiosk1_, kiosk2_};
    if (index < 0 || index >= kKioskTexts) {
        if (limit) *limit = 0;
        return nullptr;
    }
    if (limit) *limit = kLimits[index];
    return texts[index];
}

// Topics 733 to 736 go to the web help and other numbers to the ordinary help; 0 shows nothing.
void CDocDlg::ShowHelp() {
    if (help_ >= 733 && help_ <= 736)
        App_WebHelpTopic(help_);
    else if (help_)
        App_HelpTopic(help_);
}

// ---- OK, Cancel ----

int CDocDlg::Validate(CDocDlg_Page* page) {
    // Returns 1 to let the OK go on and 0 to stop it. Corrections the user accepts are written to
    // the working data at once, so they remain even if a later check stops the OK.
    if (GetActivePage() != page) return 1;
    DOCUMENT* w = Work();
    DOC_AUTO_CONTENT* a = Auto();
    if (!w || !a) return 0;
    // Shows the page where the problem can be put right, and sets the hold only if the active tab
    // really changed. The login tiles are cleared so that a refused OK leaves none noted for
    // replacement.
    auto fail = [&](int slot) {
        const int was = GetActiveIndex();
        if (ShowSlot(slot) && GetActiveIndex() != was) hold_ = true;
        for (int16_t& t : a->loginTile)
            t = 0;
        return 0;
    };
    const bool paper = Paper();
    QSTNR_SETTINGS* qs = w->qstnr;
    const uint16_t qf = qs ? qs->flags : 0;
    // Off paper, a logo counts as used when both the questionnaire's bit for the screen and the
    // logo bit in that screen's own flags are set. The logo bit is 5 for the welcome screen but 7
    // for the thanks screen.
    const bool welcomeLogo = (qf & (1u << 5)) && (a->welcomeFlags & (1u << 5));
    const bool thanksLogo = (qf & (1u << 6)) && (a->thanksFlags & (1u << 7));
    const bool used = paper ? (a->logoFlags & (1u << 2)) != 0 : welcomeLogo || thanksLogo;
    const bool present = PicPresent(static_cast<const PICTURE*>(a->logoPic));
    if (used && !present) {
        if (Ask(this, "A logo is enabled but no picture has been supplied.\r\n\r\nOk will disable "
                      "the missing logo.\r\nCancel lets you go back to specify a picture for the "
                      "logo.") != pui::kIdOk)
            return fail(DOCPG_LOGO);
        // All three logo bits are cleared, whatever the medium, so the missing picture is not
        // called for elsewhere in the document.
        a->thanksFlags &= uint16_t(~(1u << 7));
        a->welcomeFlags &= uint16_t(~(1u << 5));
        a->logoFlags &= uint16_t(~(1u << 2));
    } else if (!used && !paper && present) {
        // OK changes nothing here: the picture stays in the working data, unused.
        if (Ask(this, "A logo image is defined but is not used by either the welcome or thanks "
                      "screen.\r\n\r\nOk will ignore the image.\r\nCancel lets you go back to "
                      "specific which screen to use it on.") != pui::kIdOk)
            return fail(DOCPG_WELCOME);
    }
    const int bg = Doc_BackgroundKind(w);
    const bool paged = (medium_ & kPaged) != 0;
    if ((paged || (medium_ & kKiosk)) && (bg == 5 || bg == 6) && !PicPresent(&pics_[kPicScreen])) {
        if (Ask(this, "A screen background pattern was requested but no picture for it has been "
                      "supplied.\r\n\r\nOk will revert to white.\r\nCancel will let you go back "
                      "to specify a picture for the background.") != pui::kIdOk)
            return fail(paged ? DOCPG_PG_WX31 : DOCPG_DQ_SCREENS31);
        // Kind 1 is the white background that the message promises.
        Doc_SetBackgroundKind(w, 1);
    }
    WEB_SETTINGS* web = qs ? qs->web : nullptr;
    if (paged && web) {
        // Bits 13 and 14 together hold the frame's background choice, and 2 is the pattern: bit 14
        // set, bit 13 clear. Clearing both gives 0, transparent.
        if (((web->flagsC >> 13) & 3) == 2 && !PicPresent(&pics_[kPicFrame])) {
            if (Ask(this, "A frame background pattern was requested but no picture for it has "
                          "been supplied.\r\n\r\nOk will revert to transparent.\r\nCancel will "
                          "let you go back to specify a picture for the background.") != pui::kIdOk)
                return fail(DOCPG_PG_WX31);
            web->flagsC &= ~(3u << 13);
        }
        struct BAND {
            WEB_HDRFTR* rec;
            int pic, slot;
            const char* text;
        };
        const BAND bands[2] = {
            {web->header, kPicHeader, DOCPG_HEADER_WX31,
             "A header background pattern was requested but no picture for it has been "
             "supplied.\r\n\r\nOk will revert to transparent.\r\nCancel will let you go back to "
             "specify a picture for the background."},
            {web->footer, kPicFooter, DOCPG_FOOTER_WX31,
             "A footer background pattern was requested but no picture for it has been "
             "supplied.\r\n\r\nOk will revert to transparent.\r\nCancel will let you go back to "
             "specify a picture for the background."}};
        // A pattern needs a 1 in the two lowest bits and a 2 in bits 3 and 4. Flags of 0x11
        // qualify: 0x11 & 3 is 1 and (0x11 >> 3) & 3 is 2. A missing record is no pattern.
        auto pattern = [](const WEB_HDRFTR* h) {
            return h && (h->flags & 3) == 1 && ((h->flags >> 3) & 3) == 2;
        };
        for (const BAND& b : bands)
            if (pattern(b.rec) && !PicPresent(&pics_[b.pic])) {
                if (Ask(this, b.text) != pui::kIdOk) return fail(b.slot);
                b.rec->flags &= ~(3u << 3);
            }
        // A second loop, so that both questions are answered before either picture joins the
        // project's list; Cancel on the footer then leaves no header picture behind. A result of 0
        // keeps the record's old picture number.
        for (const BAND& b : bands)
            if (pattern(b.rec) && PicPresent(&pics_[b.pic]))
                if (const int n = Hook_Call(kSrcEditApply, Web_PicOps().addToList, &pics_[b.pic]))
                    b.rec->picture = int16_t(n);
        for (int footer = 0; footer < 2; ++footer) {
            const int depth = Depth();
            const char* problem = nullptr;
            const int ok = WebHF_Layout(w, footer, nullptr, &problem);
            scaleutil::DropErrors(depth);
            // The OK is stopped only when the failed layout also supplies a text to show. The
            // active tab stays where it is, so the login tiles are cleared here without going
            // through fail.
            if (!ok && problem) {
                std::string msg = footer ? "Footer " : "Header ";
                msg += problem;
                pui::MessageBox(this, msg, "Document Properties", pui::kMbOk | pui::kMbIconWarning);
                for (int16_t& t : a->loginTile)
                    t = 0;
                return 0;
            }
        }
    }
    if ((medium_ & kWeb30) && web) {
        const int depth = Depth();
        const int found = Doc_CheckLoginQsts(a, w, web);
        scaleutil::DropErrors(depth);
        // The message names the first tile found, even if there are more. After OK the noted tiles
        // stay in the automatic content, which is part of the set Commit applies.
        if (found > 0) {
            char text[400];
            std::snprintf(text, sizeof text,
                          "The welcome screen was linked to Q%d which is currently used in a "
                          "regular tile T%d.\r\n\r\nOk will replace this tile with the welcome "
                          "screen one, or Cancel to change the welcome linkage.",
                          a->accessQst, a->loginTile[0]);
            if (Ask(this, text) != pui::kIdOk) return fail(DOCPG_WELCOME);
        }
    }
    return 1;
}

void CDocDlg::Commit(CDocDlg_Page* page) {
    // result_ holds the document number after a commit, so it also stops a second one from the
    // same sheet.
    if (GetActivePage() != page || !set_ || result_) return;
    static const char* const kDesc[] = {"Document Insert", "Document Edit", "Document Copy"};
    // The undo step is pushed before anything in the project changes. Mode 1 is an insert, 2 an
    // edit, and any other value is named a copy.
    Undo_Push(Undo_GetStack(), kDesc[mode_ == 1 ? 0 : mode_ == 2 ? 1 : 2]);
    // The Data Table before the Executive Summary.
    for (int slot : {int(DOCPG_RAWANS), int(DOCPG_EXSUMM)})
        if (CDocDlg_Page* p = Page(slot)) p->WriteBack();
    DOCUMENT* w = Work();
    QSTNR_SETTINGS* qs = w->qstnr;
    if (qs && qs->kiosk) {
        const char* texts[kKioskTexts] = {kiosk0_, kiosk1_, kiosk2_};
        PACKEDSTR* list = qs->kiosk->texts;
        // The old list can be freed first because the new texts come from the sheet's buffers and
        // do not point into it. The new pointer must then be stored, or the settings would keep
        // the freed one.
        App_GetUtil()->ShoFree(&list);
        ::Create(&list, kKioskTexts, int(sizeof(char*)), texts);
        qs->kiosk->texts = list;
    }
    const bool paged = (medium_ & kPaged) != 0;
    const WEB_PIC_OPS& ops = Web_PicOps();
    if (paged || (medium_ & kKiosk)) {
        // Validate has already turned kinds 5 and 6 without a picture into white, so the screen
        // picture needs no test here. The picture numbers must be in the working document before
        // Doc_EditApply takes it.
        const int bg = Doc_BackgroundKind(w);
        if (bg == 5 || bg == 6)
            w->bgPicture = int16_t(Hook_Call(kSrcEditApply, ops.addToList, &pics_[kPicScreen]));
        WEB_SETTINGS* web = qs ? qs->web : nullptr;
        if (paged && web && ((web->flagsC >> 13) & 3) == 2 && PicPresent(&pics_[kPicFrame]))
            web->bgPicture = int16_t(Hook_Call(kSrcEditApply, ops.addToList, &pics_[kPicFrame]));
    }
    // The last two arguments describe the document as it was at opening, the two before them as it
    // is now.
    Doc_EditApply(App_DocList(), set_, (medium_ & (kWeb30 | kPaged)) ? 1 : 0,
                  (medium_ & kKiosk) ? 1 : 0, (medium_ & kWasPaperTiles) ? 1 : 0,
                  (medium_ & kWasPaged) ? 1 : 0);
    Proj_SetChanged(1);
    gLast.doc = DocNumber();
    gLast.page = GetActiveIndex();
    result_ = DocNumber();
}

// Cancel remembers the tab just as OK does, but leaves the document unchanged and result_ at 0.
void CDocDlg::Discard(CDocDlg_Page* page) {
    if (GetActivePage() != page) return;
    gLast.doc = DocNumber();
    gLast.page = GetActiveIndex();
    result_ = 0;
}

// ---- Title placement (Title, Welcome and Thanks pages) ----

using namespace docdlg_ids;

// Starts from the title's settings and replaces them for the Welcome and Thanks pages, whose flags
// hold the same choices at other bit positions.
void CDocDlg::ShowPlacement(CDocDlg_Page* page) {
    DOC_AUTO_CONTENT* a = Auto();
    if (!page || !a) return;
    const int slot = SlotOf(page);
    uint32_t colour = a->titleColour;
    bool box = (a->titleFlags >> 4) & 1, line = (a->titleFlags >> 5) & 1;
    // Two bits hold the placement: 0 left, 1 centre, 2 right. Title flags of 0x08, for example,
    // give 2. On the Welcome and Thanks pages the field starts at bit 1 instead of bit 2.
    int place = (a->titleFlags >> 2) & 3;
    bool logo = (a->logoFlags >> 2) & 1;
    if (slot == DOCPG_WELCOME) {
        colour = a->welcomeColour;
        box = (a->welcomeFlags >> 3) & 1;
        line = (a->welcomeFlags >> 4) & 1;
        place = (a->welcomeFlags >> 1) & 3;
        logo = (a->welcomeFlags >> 5) & 1;
    } else if (slot == DOCPG_THANKS) {
        colour = a->thanksColour;
        box = (a->thanksFlags >> 5) & 1;
        line = (a->thanksFlags >> 6) & 1;
        place = (a->thanksFlags >> 1) & 3;
        logo = (a->thanksFlags >> 7) & 1;
    }
    page->Item(kWell).SetColour(colour);
    page->CheckItem(kBox, box ? 1 : 0);
    page->CheckItem(kLine, line ? 1 : 0);
    page->SetItemText(kPlaceGroup, logo ? "Place Title vs Logo" : "Place Title To");
    page->CheckItem(kLeft, place == 0 ? 1 : 0);
    page->CheckItem(kCenter, place == 1 ? 1 : 0);
    page->CheckItem(kRight, place == 2 ? 1 : 0);
    // These radios stand for the same values as kCenter and kRight in the wording used beside a
    // logo, so both sets are kept in step.
    page->CheckItem(kCenterBelow, place == 1 ? 1 : 0);
    page->CheckItem(kToRight, place == 2 ? 1 : 0);
}

// Lifts the alternative radios to the row of kLeft. Their horizontal place and height stay, which
// is why the height is taken before the top changes.
void CDocDlg::AlignPlaceRadios(CDocDlg_Page* page) {
    if (!page) return;
    const int top = page->Item(kLeft).GetRect().top;
    const bool logoPage = SlotOf(page) == DOCPG_LOGO;
    // The Logo page's pair is "Center Above" and "To Left".
    for (int id : std::initializer_list<int>{kCenterBelow, logoPage ? kToLeft : kToRight}) {
        pui::Control& c = page->Item(id);
        if (c.IsNull()) continue;
        pui::Rect r = c.GetRect();
        const int h = r.Height();
        r.top = top;
        r.bottom = top + h;
        c.Move(r);
    }
}

// ---- Content translation ----

void CDocDlg::FillLangCombo(CDocDlg_Page* page) {
    // Pages without this combo are passed over, so callers need not know which pages have one.
    if (!page || page->FindItem(2167) == nullptr) return;
    pui::Control& c = page->Item(2167);
    c.ResetContent();
    const LANG_TABLE* t = Lang_ProjectTable();
    const int n = t ? Lang_GetCount(t) : 1;
    const bool named = t && t->names[0] && *t->names[0];
    // One unnamed language offers no choice, so the combo stays empty and disabled. Past this test
    // the table cannot be null, since both conditions need one.
    const bool on = n > 1 || named;
    c.Enable(on);
    if (!on) return;
    const DOCUMENT* w = Work();
    int sel = -1;
    for (int i = 1; i <= n; ++i) {
        const int slot = Lang_GetSlotOfLang(t, i);
        const char* name = slot >= 0 && slot < kLangMax ? t->names[slot] : nullptr;
        // Languages are counted from 1 but the document stores a slot, so the slot travels as item
        // data. StoreLangCombo reads it back from there and not from the position.
        c.AddString(name ? name : "", slot);
        if (w && slot == w->language) sel = i - 1;
    }
    c.SetCurSel(sel);
}

void CDocDlg::StoreLangCombo(CDocDlg_Page* page) {
    DOCUMENT* w = Work();
    const LANG_TABLE* t = Lang_ProjectTable();
    // With a single language nothing is stored, even if FillLangCombo listed it by name. No
    // selection also leaves the document's language alone.
    if (!w || !page || !t || Lang_GetCount(t) <= 1 || page->FindItem(2167) == nullptr) return;
    pui::Control& c = page->Item(2167);
    const int sel = c.GetCurSel();
    if (sel >= 0) w->language = int16_t(c.GetItemData(sel));
}

// ==== Running ====

int Doc_RunPropsSheet(pui::Wnd* parent, const char* caption, int mode, int doc, int kind,
                      int reserved, int wizard, int startPage) {
    CDocDlg sheet(caption, parent);
    if (!sheet.Setup(mode, doc, kind, reserved, wizard, startPage)) return 0;
    // Editing adds no document, so the limit is tested just for inserts and copies. On this early
    // return the sheet's destructor releases the set that Setup opened.
    if (mode != 2 && App_CheckObjLimit(parent, 1, nullptr, nullptr)) return 0;
    DOC_LIST* l = App_DocList();
    // The whole run of the sheet lies inside one project update, and the level returned here must
    // be handed back to end it.
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, parent, 1);
    return sheet.ModalResult();
}

// Tests for the same first page that Setup needs, so a caller can give up before building a
// caption or a sheet.
bool DocDlg_CanRun(int doc) {
    const DOCUMENT* d = Proj_GetDoc(App_DocList(), doc);
    if (!d) return false;
    return DocDlg_PageFactory(Doc_Kind(d) == DOC_QSTNR ? DOCPG_QSTGEN : ReportFirstSlot(d)) !=
           nullptr;
}

namespace {
// "<prefix><name shortened to 100 characters>".
std::string WithName(const char* prefix, const DOCUMENT* d) {
    char b[400];
    std::snprintf(b, sizeof b, "%s", prefix);
    // The limit counts the whole string, so the prefix length is added: after a 25-character
    // prefix it is 125. The buffer leaves ample room for the prefixes used here.
    if (d && d->name) App_GetUtil()->StrCatEllipsis(b, d->name, int(std::strlen(b)) + 100);
    return b;
}
void RefreshFrame(int n) {
    // Looked up again by number, since the edit may have changed the document while the sheet was
    // open. One without a window needs no refresh.
    DOCUMENT* d = Proj_GetDoc(App_DocList(), n);
    if (auto* f =
            d ? static_cast<CChildFrame*>(static_cast<pui::ChildFrame*>(d->frame)) : nullptr) {
        f->UpdateTitle(n);
        f->Invalidate();
    }
}
CMainFrame* Frame() {
    CZQApp* app = ZQApp_Get();
    return app ? app->MainFrame() : nullptr;
}
} // namespace

// Mode 2 edits the document in place. The frame is refreshed after Cancel too.
int DocDlg_Properties(pui::Wnd* parent, int doc, int startPage) {
    const DOCUMENT* d = Proj_GetDoc(App_DocList(), doc);
    if (!d || !DocDlg_CanRun(doc)) return 0;
    char prefix[80];
    std::snprintf(prefix, sizeof prefix,
                  "Properties of %s %d: ", Doc_Kind(d) == DOC_RPT ? "Report" : "Questionnaire",
                  doc);
    const std::string caption = WithName(prefix, d);
    const int n = Doc_RunPropsSheet(parent, caption.c_str(), 2, doc, 0, 0, 0, startPage);
    RefreshFrame(doc);
    return n;
}

int DocDlg_Copy(pui::Wnd* parent, int doc) {
    const DOCUMENT* d = Proj_GetDoc(App_DocList(), doc);
    if (!d || !DocDlg_CanRun(doc)) return 0;
    // A report copy must keep the project within its figures.
    if (Doc_Kind(d) == DOC_RPT) {
        // Counts the figures the copy would add: with 9990 in the project, a report with 10 passes
        // and one with 11 is refused.
        if (Fig_Count(Fig_ProjectList()) + Tile_CountFigures(d->body) > 10000) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Cannot copy this report because it would exceed the maximum %d "
                          "figures in a survey project.",
                          10000);
            pui::MessageBox(parent, text, "Report Copy", pui::kMbOk);
            return 0;
        }
    }
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "Insert Copy of %d: ", doc);
    const std::string caption = WithName(prefix, d);
    const int n = Doc_RunPropsSheet(parent, caption.c_str(), 5, doc, 0, 0, 0, 0);
    // A copy gets a window only after a commit gave it a number; 0 means that the sheet was
    // cancelled or could not open.
    if (n > 0)
        if (CMainFrame* f = Frame()) f->OpenDocWindow(n);
    return n;
}

// There is no document to look at yet, so the kind alone chooses the first page, and a new report
// starts on the general one.
int DocDlg_Insert(pui::Wnd* parent, int kind) {
    if (!DocDlg_PageFactory(kind == DOC_QSTNR ? DOCPG_QSTGEN : DOCPG_RPTGEN)) return 0;
    const int n = Doc_RunPropsSheet(
        parent, kind == DOC_QSTNR ? "Insert Questionnaire" : "Insert Report", 1, 0, kind, 0, 0, 0);
    if (n > 0)
        if (CMainFrame* f = Frame()) f->OpenDocWindow(n);
    return n;
}

void DocDlg_LoadRich(pui::RichCtl* c, const char* text, int style, DOCUMENT* doc) {
    if (!c) return;
    CTextEditDlg& pal = TextPal_Get();
    // A control that already has a place in the text palette is loaded through the palette, and
    // the function ends there.
    for (int n = 1; n <= CTextEditDlg::kSlots; ++n)
        if (pal.SlotControl(n) == c) return pal.LoadEditText(c, text ? text : "", style);
    // All of the palette's places are taken: the text goes in on its style.
    PROJECT* p = Proj_Get();
    // Failures while loading are dropped from the error stack, so the caller is not told of them.
    const int depth = App_GetUtil()->ErrStat_HowMany();
    TxSty_LoadRichEdit(p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr,
                       style > 0 ? style : -1, doc ? &doc->faces : nullptr, text ? text : "", c);
    scaleutil::DropErrors(depth);
}

// The whole trimmed text must be used up by the number: "12a" gives false although *v is already
// 12, and empty text gives false with 0. Signs are accepted.
bool DocDlg_WholeNumber(const std::string& text, long* v) {
    const std::string t = scaleutil::Trim(text);
    char* end = nullptr;
    *v = std::strtol(t.c_str(), &end, 10);
    return !t.empty() && end && !*end;
}

// Takes over the old text and returns its replacement, which the caller must store in place of the
// old pointer. The old text is freed first, so the new one must not point into it. Null means
// empty text or a failed allocation.
char* DocDlg_ReplaceText(char* old, const char* text) {
    MORVELL_UTIL* u = App_GetUtil();
    u->ShoFree(&old);
    if (!text || !*text) return nullptr;
    char* p = nullptr;
    const int32_t n = int32_t(std::strlen(text)) + 1;
    if (!u->ShoAlloc(&p, n)) return nullptr;
    std::memcpy(p, text, size_t(n));
    return p;
}

int Doc_SetMediumFonts(DOCUMENT* d, int medium, int reinit, int keep) {
    return Doc_SetFontDefaults(d, medium, reinit, keep);
}

// ==== Shared page operations ====

void DocPage_ShowPaperSize(CDocDlg_Page* page) {
    DOCUMENT* d = page && page->DocSheet() ? page->DocSheet()->Work() : nullptr;
    if (!d) return;
    char b[80];
    // 1440 twips to the inch: 12240 by 15840 reads "Paper 8.50 by 11.00 in Portrait". Square paper
    // counts as landscape.
    std::snprintf(b, sizeof b, "Paper %.2f by %.2f in %s", d->paperWidth / 1440.0,
                  d->paperHeight / 1440.0,
                  d->paperWidth < d->paperHeight ? "Portrait" : "Landscape");
    page->SetItemText(3560, b);
}

void DocPage_OnPrintSetup(CDocDlg_Page* page) {
    DOCUMENT* d = page && page->DocSheet() ? page->DocSheet()->Work() : nullptr;
    CZQApp* app = ZQApp_Get();
    if (!d || !app) return;
    // The setup works on the sheet's working document, so the size line is written again
    // afterwards.
    app->DoPrintSetup(d, 0);
    DocPage_ShowPaperSize(page);
}

// The result is static text that must not be freed, and an entry outside 0 to 7 gives an empty
// string. When editing these, keep hexadecimal digits from directly following an \x escape, as the
// compiler would take them into it.
const char* DocDlg_StdHdrFtrText(int entry) {
    static const char* const kTexts[8] = {
        "",
        "Page \xFF\xD3\x01 of \xFF\xD3\x02",
        "(\xFF\xD3\x01)",
        "\xFF\xD3\x06",
        "\xFF\xD3\x07 \xFF\xD3\x03",
        "\xFF\xD3\x08 \xFF\xD3\x04",
        "\xFF\xD3\x09",
        "CONFIDENTIAL",
    };
    return entry >= 0 && entry < 8 ? kTexts[entry] : "";
}
