// The respondent management sheet and its Login-Resume Rules page.
#include "publish_ui/rspmgmt.h"
#include "publish_ui/rspmgmt_int.h"

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/linkqst_dlg.h"
#include "editing/workdoc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/undo.h"
#include "publish_ui/pin_dlg.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"

#include <cstdio>
#include <cstring>

using namespace rspmgmt;

namespace {

// Runs the sheet that edits a survey's respondent login on a working copy, with the first page's
// choices of method, password source, linked questions and resume rules. InitForDocument makes the
// copy, and the pages reach it through Web(), Login() and Pwd(). On the login page SetMethod
// switches the method, ShowControls fits the controls to it, and StoreSettings writes the controls
// back when the page loses focus. ValidateApply and CommitOK read the stored settings rather than
// the controls, so storing has to come first. Apply, OK and Cancel reach the sheet from each page,
// but it acts on the first page's call alone.
enum : int {
    kNoPwd = 5070,
    kShared = 2340,
    kIdFile = 5071,
    kNamePwd = 2345,
    kLaunch = 5171,
    kRid = 5172,
    kPairsGroup = 5040,
    kNameUnique = 5036,
    kPwdUnique = 5037,
    kPairUnique = 5038,
    kStrict = 5039,
    kResumeGroup = 5125,
    kBookmarkLabel = 5257,
    kResumePaused = 5258,
    kActsFailed = 5259,
    kSendsNew = 5260,
    kCookie = 5124,
    kRemember = 4576,
    kLeftGroup = 5073,
    kLeftCap = 5074,
    kLeftLabel = 5075,
    kLeftText = 5088,
    kLeftLink = 5076,
    kRightGroup = 5077,
    kRightCap = 5078,
    kRightLabel = 5079,
    kRightText = 5089,
    kRightLink = 5080,
    kValuesGroup = 5081,
    kTyped = 5169,
    kFromFile = 5170,
    kCase = 5082,
    kOneTime = 5084,
    kPinFile = 5083,
    kBrowse = 5086,
    kMakeFile = 5085,
    kValues = 4978,
};

// Tested in flagsA, while kPopupMask applies to flagsB. The two share bit 27 in value but not in
// storage, so they don't clash.
constexpr uint32_t kCookieBit = 1u << 27;
constexpr uint32_t kPopupMask = 7u << 26;

const char* const kBookmark = "If you are going to be completing this survey later from this "
                              "computer please bookmark this page or add it to your favorites.";
const char* const kRidSentence = "\r\n\r\nYou can also re-enter from any other computer using your "
                                 "personal access code _SERVER_SET_RID which you might want to "
                                 "write down.";

// Methods 5 to 7, which form one unbroken range; renumbering the enum would break this test.
// SetMethod uses it to decide whether the bookmark text needs the access code sentence.
bool ReturnCode(int m) {
    return m >= RSP_OPEN_RID && m <= RSP_LAUNCH_ID;
}

// The first written scale whose flags match: the written sub-kind (bits
// 0x780) or the input filter (bits 11-14).
int FirstWritten(uint32_t mask, uint32_t value) {
    const QST_STORE* s = Qst_ProjectStore();
    const SCALE_LIST* l = s ? s->scales : nullptr;
    for (int n = 1; l && n <= l->count; n++) {
        const SCALE_RCD* r = Scale_GetRecord(l, n);
        if (r && Scale_Kind(r) == SC_WRITTEN && (r->flags & mask) == value) return n;
    }
    return 0;
}

} // namespace

// Reads four bits: flags 0x2000 gives 0x2000 >> 11 = 4, RSP_NAME_PWD. A null login counts as
// RSP_NONE, so callers may ask before any login exists. The result can reach 15 although the named
// methods end at 7.
int Login_Method(const LOGIN_REC* l) {
    return l ? int((l->flags >> 11) & 15) : 0;
}

// ---- Pages' common part ----

CRspPage::CRspPage(int templateId, CRspMgmtWX* sheet, int helpTopic)
    : pui::PropertyPage(templateId), mgmt_(sheet), help_(helpTopic) {
    SetHelpTopic(helpTopic);
}

// The three forwards below pass the page itself, so that the sheet can tell by IsFirst which call
// to act on. Without that test, a sheet with four pages would validate and commit up to four
// times.
bool CRspPage::OnApply() {
    return mgmt_->ValidateApply(this);
}

void CRspPage::OnOK() {
    mgmt_->CommitOK(this);
}

void CRspPage::OnReset() {
    mgmt_->CancelEdits(this);
}

void CRspPage::OnHelp() {
    App_WebHelpTopic(help_);
}

// Returns false so that a check can end with "return Refuse(...)". Pass control 0 to leave the
// focus where it is; an id not on the page is skipped too.
bool CRspPage::Refuse(const char* text, const char* caption, int control) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
    if (control && FindItem(control)) GotoItem(control);
    return false;
}

// ---- The sheet ----

CRspMgmtWX::CRspMgmtWX(pui::Wnd* parent, const char* caption)
    : pui::PropertySheet(caption, parent), login_(this), layout_(this), notices_(this),
      bramw_(this), rptLogin_(this), rptNotices_(this) {
    Qst_InitPwdQst(&pwd_);
}

// held_ tells whether work_ still belongs to the sheet. CommitOK and CancelEdits clear it once
// they have freed or handed over the copy, which prevents a second free here. The report login's
// password is wiped before its record is released.
CRspMgmtWX::~CRspMgmtWX() {
    WipePwd();
    if (held_) Doc_Free(&work_);
    if (rpt_) {
        WipeLoginPwd(rpt_);
        Login_Free(&rpt_);
    }
}

// The text is wiped while the pointer to it still exists; after Qst_FreePwdQst it would be too
// late.
void CRspMgmtWX::WipePwd() {
    WipeText(pwd_.text);
    Qst_FreePwdQst(&pwd_);
}

// Null in respondent mode once CommitOK or CancelEdits has cleared web_, so Login_Method then
// reports RSP_NONE.
LOGIN_REC* CRspMgmtWX::Login() const {
    if (report_) return rpt_;
    return web_ ? web_->login : nullptr;
}

// In report mode a login without a password record gets one on first use, so a mere read can
// change rpt_. Null comes back just when there is no report login or the record could not be made.
PWD_QST* CRspMgmtWX::Pwd() {
    if (!report_) return &pwd_;
    if (rpt_ && !rpt_->pwd) Login_SetPwdValue(rpt_, 0, nullptr);
    return rpt_ ? static_cast<PWD_QST*>(rpt_->pwd) : nullptr;
}

bool CRspMgmtWX::InitForDocument(int n, DOCUMENT* holder) {
    WipePwd();
    Qst_InitPwdQst(&pwd_);
    report_ = false;
    // Exactly one source must be given. n = 3 with a holder compares true with true and is
    // refused, as is n = 0 without one; n = 3 alone or n = 0 with a holder goes on.
    if ((n >= 1) == (holder != nullptr)) return false;
    const DOCUMENT* src = n >= 1 ? Proj_GetDoc(App_DocList(), n) : holder;
    const WEB_SETTINGS* w = Doc_WebSettings(src);
    if (!w || !w->login) return false;
    if (n >= 1) {
        if (!Edit_CopyDoc(n, &work_)) {
            Doc_Free(&work_);
            return false;
        }
    } else {
        work_ = DOCUMENT{};
        Doc_Copy(holder, &work_, 1, 0, 0);
        work_.owner = holder->owner;
    }
    // From here on the destructor frees work_, so the later failure return needs no cleanup of its
    // own. The failed copy above frees it by hand because held_ is not set yet.
    held_ = true;
    docN_ = n;
    holder_ = holder;
    // Points into work_, not into the source document, so it must be cleared whenever work_ is
    // freed or handed over.
    web_ = Doc_WebSettings(&work_);
    if (!web_ || !web_->login) return false;
    Doc_WebDefaultTexts(web_);
    // The password settings are edited in pwd_, apart from the login record, which keeps its old
    // ones until CommitOK calls Login_TakePwdQst.
    if (web_->login->pwd) Qst_CopyPwdQst(static_cast<const PWD_QST*>(web_->login->pwd), &pwd_);
    AddPage(&login_);
    UpdatePages();
    return true;
}

// Keeps the page order by taking off the tail, adding the page and putting the tail back. With
// pages login, notices and a call for layout at 1, notices comes off, layout goes on, then notices
// again. A page already present is left where it is.
void CRspMgmtWX::AddIfMissing(pui::PropertyPage* page, int at) {
    if (GetPageIndex(page) >= 0) return;
    // Pages after the place move behind the new one.
    std::vector<pui::PropertyPage*> after;
    while (GetPageCount() > at) {
        after.push_back(GetPage(at));
        RemovePage(at);
    }
    AddPage(page);
    for (pui::PropertyPage* p : after)
        AddPage(p);
}

// Brings the tabs in line with the login method; SetMethod calls it after each change. Respondent
// mode adds its further pages once, as soon as a method is chosen, and doesn't take them away
// again. Report mode both adds and removes pages.
void CRspMgmtWX::UpdatePages() {
    const LOGIN_REC* l = Login();
    const int m = Login_Method(l);
    if (!report_) {
        if (m != RSP_NONE && GetPageCount() < 2) {
            AddPage(&layout_);
            AddPage(&notices_);
            if (App_HasHostingExt()) AddPage(&bramw_);
        }
        return;
    }
    // Three cases follow for a report login: no method leaves neither extra page, "same as survey"
    // keeps the notices without the layout, and a method of its own has layout at 1 and notices at
    // 2.
    const bool same = l && (l->flags & LOGIN_SAME_AS_SURVEY);
    if (!same && m == 0) {
        for (pui::PropertyPage* p : {static_cast<pui::PropertyPage*>(&rptNotices_),
                                     static_cast<pui::PropertyPage*>(&layout_)})
            if (GetPageIndex(p) >= 0) RemovePage(p);
        return;
    }
    if (same) {
        if (GetPageIndex(&layout_) >= 0) RemovePage(&layout_);
        AddIfMissing(&rptNotices_, 1);
        return;
    }
    AddIfMissing(&layout_, 1);
    AddIfMissing(&rptNotices_, 2);
}

bool CRspMgmtWX::OnInitSheet() {
    Dlg_HideApplyButton(this);
    return true;
}

// Gathers the problems into one message and lets the user save anyway. True lets the apply go on;
// Cancel returns false and keeps the sheet open for changes. It works from the stored settings, so
// the login page must have stored its controls before.
bool CRspMgmtWX::ValidateApply(CRspPage* page) {
    if (!IsFirst(page)) return true;
    if (report_) return ValidateReportLogin();
    std::string text;
    const int m = Login_Method(web_->login);
    // Methods 2, 3, 4 and 6 need a password value or a PIN file name. Methods 1, 5 and 7 work
    // without one, so an empty text is no problem there.
    if ((m >= RSP_SHARED && m <= RSP_NAME_PWD) || m == RSP_SHARED_RID) {
        if (!pwd_.text || !*pwd_.text)
            text = std::string((pwd_.flags & PWD_FROM_FILE) ? "PIN file name" : "Password value") +
                   " is missing.";
    }
    DOC_AUTO_CONTENT& links = login_.Links();
    // Negative means a login question is missing or used twice, positive that a login question
    // also sits in a regular tile. A survey that isn't paged skips the check with 0.
    const int found = Doc_IsPagedSurvey(&work_) ? Doc_CheckLoginQsts(&links, &work_, web_) : 0;
    if (found < 0) {
        if (!text.empty()) text += " ";
        text += "A login question is missing or two use the same question. ";
    }
    if (!text.empty())
        text += " Settings will be required to publish the project to the web server.\r\n\r\n"
                "Click Ok to save now anyway; Cancel to set.";
    if (found > 0) {
        std::string qs;
        int count = 0;
        // A slot is in conflict when its tile number is above 0. If slots 0 and 2 hold questions 4
        // and 9, the list reads "Q4, Q9" and count is 2, which picks the plural wording.
        for (int i = 0; i < 3; i++)
            if (links.loginTile[i] > 0) {
                char b[16];
                std::snprintf(b, sizeof b, "Q%d", links.loginQst[i]);
                qs += (count++ ? ", " : "") + std::string(b);
            }
        if (!text.empty()) text += "\r\n\r\n";
        if (count <= 1)
            text += "The log-in question " + qs +
                    " is currently used in a regular questionnaire tile too.\r\n\r\nOk will delete "
                    "the extra conflicting questionnaire tile reference, or Cancel to change the "
                    "question linkage.";
        else
            text += "The log-in questions " + qs +
                    " are currently used in regular questionnaire tiles too.\r\n\r\nOk will delete "
                    "these extra conflicting questionnaire tile references, or Cancel to change "
                    "the question linkages.";
    }
    if (text.empty()) return true;
    if (pui::MessageBox(this, text, "Logins", pui::kMbOkCancel | pui::kMbIconWarning) == pui::kIdOk)
        return true;
    // The user chose to go back, so the tiles marked for deletion are forgotten.
    for (int16_t& t : links.loginTile)
        t = 0;
    return false;
}

// Puts the edits in place, for a project questionnaire as an undo step, or for a caller's copy by
// replacing that copy without one. Afterwards the sheet owns no document, and web_ is null because
// it pointed into work_.
void CRspMgmtWX::CommitOK(CRspPage* page) {
    if (!IsFirst(page)) return;
    if (report_) return CommitReportLogin();
    LOGIN_REC* l = web_->login;
    // The login takes a copy of the working settings (which are wiped with
    // the sheet); the login questions then name their questions in it.
    Login_TakePwdQst(l, &pwd_);
    if (Doc_IsPagedSurvey(&work_)) Doc_ApplyLoginQsts(&login_.Links(), &work_, web_, l);
    if (docN_ >= 1) {
        // The undo entry is pushed before the commit changes the document, so the two calls must
        // keep this order.
        Undo_Push(Undo_GetStack(), "Logins Edit");
        Proj_CommitDocEdits(App_DocList(), docN_, &work_, 0);
        Doc_Free(&work_);
    } else {
        // The struct assignment moves everything work_ owns to the holder. The holder's old
        // contents are freed first, and work_ is then emptied so that two structs don't own the
        // same data.
        Doc_Free(holder_);
        *holder_ = work_;
        work_ = DOCUMENT{};
    }
    held_ = false;
    web_ = nullptr;
}

// Clears held_ and web_ after freeing, so that the destructor leaves work_ alone. In report mode
// rpt_ stays for the destructor to wipe and free.
void CRspMgmtWX::CancelEdits(CRspPage* page) {
    if (!IsFirst(page)) return;
    WipePwd();
    if (report_) return;
    if (held_) Doc_Free(&work_);
    held_ = false;
    web_ = nullptr;
}

// A caller's copy is edited in a plain modal sheet, since the project doesn't change until the
// caller commits it. A project questionnaire runs through Edit_RunInUpdate.
void Pub_RunRespondentMgmt(pui::Wnd* owner, int n, DOCUMENT* holder) {
    CRspMgmtWX sheet(owner);
    if (!sheet.InitForDocument(n, holder)) return;
    if (n < 1)
        sheet.DoModal();
    else
        Edit_RunInUpdate(sheet, owner, 0);
}

// ---- Login-Resume Rules ----

CRspLoginWX::CRspLoginWX(CRspMgmtWX* sheet) : CRspPage(1459, sheet, 754) {
    Doc_AutoInit(&links_);
    linksMade_ = true;
    // All six buttons share one handler, because the return ID box combines with two of the others
    // to make the method. While filling_ is set, the code is setting the controls and clicks are
    // ignored.
    for (int id : {kNoPwd, kShared, kIdFile, kNamePwd, kLaunch, kRid})
        On(pui::Notify::Clicked, id, [this] {
            if (!filling_) ChooseMethod();
        });
    ConnectLoginChoices(
        this, sheet, &filling_, [this] { SaveLabels(); }, [this] { ShowControls(); });
    On(pui::Notify::Clicked, kLeftLink, [this] {
        // The left box takes the name in method 4, the shared password in methods 2 and 6, and
        // otherwise the unique ID.
        const int m = Method();
        LinkQuestion(m == RSP_NAME_PWD                          ? LINK_NAME_LOGIN
                     : (m == RSP_SHARED || m == RSP_SHARED_RID) ? LINK_SHARED_PWD
                                                                : LINK_UNIQUE_ID);
    });
    On(pui::Notify::Clicked, kRightLink,
       [this] { LinkQuestion(Method() == RSP_NAME_PWD ? LINK_PWD_LOGIN : LINK_UNIQUE_ID); });
    On(pui::Notify::Clicked, kMakeFile, [this] { MakeFile(); });
    On(pui::Notify::Clicked, kBrowse, [this] { BrowsePin(); });
}

// Doc_AutoInit in the constructor is paired with this free; linksMade_ records that it ran.
CRspLoginWX::~CRspLoginWX() {
    if (linksMade_) Doc_AutoFree(&links_);
}

int CRspLoginWX::Method() const {
    return Login_Method(mgmt_->Login());
}

bool CRspLoginWX::PwdUnique() const {
    const LOGIN_REC* l = mgmt_->Login();
    return l && (l->flags & LOGIN_UNIQUE_MASK) == LOGIN_PWD_UNIQUE;
}

// Method 4: the unique field is the record's ID entry, the other field its
// name entry; the left box is the respondent's name, the right the password.
int CRspLoginWX::LeftSlot() const {
    switch (Method()) {
    case RSP_SHARED:
    case RSP_SHARED_RID:
        return 0;
    case RSP_NAME_PWD:
        return PwdUnique() ? 2 : 1;
    default:
        return 1;
    }
}

// Where both boxes are shown they get different slots: method 6 has 0 and 1, method 4 has 1 and 2,
// or 2 and 1 when the password is the unique field.
int CRspLoginWX::RightSlot() const {
    return Method() == RSP_NAME_PWD ? (PwdUnique() ? 1 : 2) : 1;
}

// Each method keeps its own question links, so trying another method and coming back restores
// them. The & 7 keeps the index inside the eight entries, since Login_Method can return up to 15.
void CRspLoginWX::Remember(int method) {
    MEMORY& m = memory_[method & 7];
    m.links = links_.loginLinks;
    for (int i = 0; i < 3; i++) {
        m.qst[i] = links_.loginQst[i];
        m.scale[i] = links_.loginScale[i];
    }
}

// A method not yet visited recalls zeros, meaning unlinked slots, which DefaultScales may then
// fill.
void CRspLoginWX::Recall(int method) {
    const MEMORY& m = memory_[method & 7];
    links_.loginLinks = m.links;
    for (int i = 0; i < 3; i++) {
        links_.loginQst[i] = m.qst[i];
        links_.loginScale[i] = m.scale[i];
    }
}

bool CRspLoginWX::OnInitDialog() {
    filling_ = true;
    PlaceValuesEdit(this);
    LOGIN_REC* l = mgmt_->Login();
    WEB_SETTINGS* w = mgmt_->Web();
    // A caller's working copy is read through its web settings, a project questionnaire through
    // the whole working document.
    if (mgmt_->OnSheetsCopy())
        Doc_AutoReadLoginSlots(&links_, w);
    else
        Doc_AutoReadLogins(&links_, mgmt_->Work());
    const int m = Method();
    // Seeds the memory with the links just read; without it, a switch away and back would still
    // work, as SetMethod remembers the old method first, but the entry is empty until then.
    Remember(m);
    CheckItem(kNoPwd, m == RSP_OPEN || m == RSP_OPEN_RID);
    CheckItem(kShared, m == RSP_SHARED || m == RSP_SHARED_RID);
    CheckItem(kIdFile, m == RSP_ID_FILE);
    CheckItem(kNamePwd, m == RSP_NAME_PWD);
    CheckItem(kLaunch, m == RSP_LAUNCH_ID);
    CheckItem(kRid, m == RSP_OPEN_RID || m == RSP_SHARED_RID);
    FillLabels(mgmt_, l, m);
    Item(kLeftLabel).SetLimit(1000);
    Item(kRightLabel).SetLimit(1000);
    CheckUniqueness(this, l);
    CheckItem(kStrict, (l->flags & LOGIN_STRICT) ? 1 : 0);
    // The box has the opposite sense of the flag: ticked means codes may not be reused.
    // StoreSettings turns it round again.
    CheckItem(kOneTime, (w->flagsA & WEB_A_REUSE_CODES) ? 0 : 1);
    const PWD_QST* p = mgmt_->Pwd();
    const bool active = p->flags & PWD_ACTIVE, file = p->flags & PWD_FROM_FILE;
    // The same stored text is a file name or a typed password, so it goes to just one of the two
    // fields. Methods 3 and 4 show it as a file whatever the flags say; a shared password goes by
    // PWD_FROM_FILE.
    if (m == RSP_ID_FILE || m == RSP_NAME_PWD ||
        ((m == RSP_SHARED || m == RSP_SHARED_RID) && active && file))
        SetItemText(kPinFile, p->text ? p->text : "");
    if ((m == RSP_SHARED || m == RSP_SHARED_RID) && !file)
        SetItemText(kValues, p->text ? p->text : "");
    CheckItem(kCase, active && !(p->flags & PWD_NO_CASE) ? 1 : 0);
    CheckItem(kTyped, file ? 0 : 1);
    CheckItem(kFromFile, file ? 1 : 0);
    CheckItem(kCookie, (w->flagsA & kCookieBit) ? 1 : 0);
    CheckItem(kSendsNew, Web_BookmarkNewLogin(w));
    CheckItem(kActsFailed, Web_BookmarkFails(w));
    // Not stored as such: this choice stands for neither of the other two, so StoreSettings writes
    // just those two.
    CheckItem(kResumePaused, !Web_BookmarkNewLogin(w) && !Web_BookmarkFails(w));
    CheckItem(kRemember, (l->flags & LOGIN_REMEMBER) ? 1 : 0);
    filling_ = false;
    ShowControls();
    return true;
}

void CRspLoginWX::ChooseMethod() {
    int m = RSP_NONE;
    // The return ID box counts with "no password" and with a shared password, turning 1 into 5 and
    // 2 into 6. For the other methods its state is ignored.
    const bool rid = IsItemChecked(kRid);
    if (IsItemChecked(kNoPwd))
        m = rid ? RSP_OPEN_RID : RSP_OPEN;
    else if (IsItemChecked(kShared))
        m = rid ? RSP_SHARED_RID : RSP_SHARED;
    else if (IsItemChecked(kIdFile))
        m = RSP_ID_FILE;
    else if (IsItemChecked(kNamePwd))
        m = RSP_NAME_PWD;
    else if (IsItemChecked(kLaunch))
        m = RSP_LAUNCH_ID;
    if (m == RSP_NONE || m == Method()) return;
    // Must come before SetMethod, because SaveLabels files the texts under the current Method(),
    // which is still the old one here. ShowControls later loads the labels of the new method.
    SaveLabels();
    SetMethod(m);
}

// Switches the working copy to another method: the old links are put away, the new method's links
// fetched, missing defaults filled in, and the pages and controls refreshed. Remember has to run
// before Recall, which overwrites links_.
void CRspLoginWX::SetMethod(int method) {
    WEB_SETTINGS* w = mgmt_->Web();
    LOGIN_REC* l = mgmt_->Login();
    const int old = Method();
    if (method == old) return;
    Remember(old);
    Doc_SetLoginAccess(w, method);
    Recall(method);
    const char* bookmark = PACKEDSTR::GetStr(w->notices, 15);
    // The bookmark text is replaced when empty or when the need for an access code changes. Going
    // from 2 to 3 keeps an edited text; going from 1 to 5 replaces it with the standard text plus
    // the access code sentence.
    if (!bookmark || !*bookmark || ReturnCode(old) != ReturnCode(method)) {
        std::string t = kBookmark;
        if (ReturnCode(method)) t += kRidSentence;
        DOCSET_VIA(w->notices, ReplaceStrIdxPS(&via_, t.c_str(), 15));
    }
    // A first method starts from plain resume rules. The controls are set along with the flags,
    // since StoreSettings later reads the controls and would otherwise write stale ticks back.
    if (old == RSP_NONE) {
        w->flagsA &= ~kCookieBit;
        Web_SetBookmarkFails(w, false);
        Web_SetBookmarkNewLogin(w, false);
        l->flags &= ~LOGIN_REMEMBER;
        filling_ = true;
        CheckItem(kCookie, 0);
        CheckItem(kActsFailed, 0);
        CheckItem(kSendsNew, 0);
        CheckItem(kResumePaused, 1);
        CheckItem(kRemember, 0);
        filling_ = false;
    }
    // Bits 26 to 28 hold one value; if it is 0, it becomes 1, and a value already chosen stays.
    if (!(w->flagsB & kPopupMask)) w->flagsB |= 1u << 26;
    DefaultScales(method);
    mgmt_->UpdatePages();
    ShowControls();
}

// Offers a fitting written scale for a slot that has neither question nor scale, so a link the
// user made is kept. Methods 1, 3 and 7 get no default.
void CRspLoginWX::DefaultScales(int method) {
    auto unlinked = [this](int slot) {
        return links_.loginQst[slot] <= 0 && links_.loginScale[slot] <= 0;
    };
    auto link = [this](int slot, int scale) {
        if (scale <= 0) return;
        links_.loginScale[slot] = int16_t(scale);
        // Each slot has two bits in loginLinks, and 2 there means a new question made from a
        // scale. For slot 2 and links 0x0001, bits 4-5 are cleared and 0x20 set, giving 0x0021.
        links_.loginLinks =
            uint16_t((links_.loginLinks & ~(3u << (2 * slot))) | (2u << (2 * slot)));
    };
    if ((method == RSP_SHARED || method == RSP_SHARED_RID) && unlinked(0))
        link(0, FirstWritten(0x780, 0x80));
    if ((method == RSP_OPEN_RID || method == RSP_SHARED_RID) && unlinked(1))
        link(1, FirstWritten(15u << 11, 3u << 11));
    if (method == RSP_NAME_PWD && unlinked(2)) link(2, FirstWritten(0x780, 0x180));
}

void CRspLoginWX::SaveLabels() {
    TakeLabels(this, mgmt_, Method(), kLeftLabel, kRightLabel);
}

void CRspLoginWX::LoadLabels() {
    PutLabels(this, mgmt_, Method(), kLeftLabel, kRightLabel);
}

// Rebuilds what is visible, and the captions, from the stored method and flags, not from the
// buttons. Code that changes the method, a link or the password source therefore changes the
// settings first and then calls this.
void CRspLoginWX::ShowControls() {
    const int m = Method();
    const LOGIN_REC* l = mgmt_->Login();
    const PWD_QST* p = mgmt_->Pwd();
    const bool file = p->flags & PWD_FROM_FILE;
    const bool shared = m == RSP_SHARED || m == RSP_SHARED_RID;
    const bool left = m >= RSP_SHARED;
    const bool right = m == RSP_NAME_PWD || m == RSP_SHARED_RID;
    const bool values = shared || m == RSP_ID_FILE || m == RSP_NAME_PWD;
    const bool pairUnique = (l->flags & LOGIN_UNIQUE_MASK) == LOGIN_PAIR_UNIQUE;
    const char* leftCap = "";
    switch (m) {
    case RSP_SHARED:
    case RSP_SHARED_RID:
        leftCap = "Shared Password Entry";
        break;
    case RSP_ID_FILE:
        leftCap = "Respondent ID Entry";
        break;
    case RSP_NAME_PWD:
        leftCap = "Respondent \"Name\" Entry";
        break;
    case RSP_OPEN_RID:
        leftCap = "Resume Code Entry";
        break;
    case RSP_LAUNCH_ID:
        leftCap = "Respondent ID (hidden)";
        break;
    default:
        break;
    }
    for (int id : {kLeftGroup, kLeftText, kLeftLink})
        ShowItem(id, left);
    for (int id : {kLeftCap, kLeftLabel})
        ShowItem(id, left && m != RSP_LAUNCH_ID);
    SetItemText(kLeftGroup, leftCap);
    for (int id : {kRightGroup, kRightCap, kRightLabel, kRightText, kRightLink})
        ShowItem(id, right);
    SetItemText(kRightGroup,
                m == RSP_NAME_PWD ? "Respondent \"Password\" Entry" : "Resume Code Entry");
    LoadLabels();
    if (left) ShowLinkText(kLeftText, LeftSlot());
    if (right) ShowLinkText(kRightText, RightSlot());

    ShowItem(kValuesGroup, values);
    SetItemText(kValuesGroup, shared              ? "Password"
                              : m == RSP_NAME_PWD ? "Respondent Name-Password File"
                                                  : "Respondent ID File");
    ShowItem(kTyped, shared);
    ShowItem(kFromFile, shared);
    // The file controls appear for methods 3 and 4, and for a shared password when it comes from a
    // file. Otherwise a shared password shows the typed values field in their place.
    const bool pin = values && (!shared || file);
    for (int id : {kPinFile, kBrowse, kMakeFile})
        ShowItem(id, pin);
    ShowItem(kValues, shared && !file);
    ShowItem(kCase, values);
    ShowItem(kOneTime, m == RSP_ID_FILE || m == RSP_NAME_PWD || m == RSP_LAUNCH_ID);

    for (int id : {kPairsGroup, kNameUnique, kPwdUnique, kPairUnique})
        ShowItem(id, m == RSP_NAME_PWD);
    // Hidden when the name-password pair is the unique field; StoreSettings then forces the strict
    // flag by the same condition, so the two must change together.
    ShowItem(kStrict, m == RSP_NAME_PWD && !pairUnique);
    SetItemText(kStrict, PwdUnique() ? "Strict match to name" : "Strict match to password");
    ShowItem(kRid, m == RSP_OPEN || m == RSP_SHARED || m == RSP_OPEN_RID || m == RSP_SHARED_RID);
    for (int id : {kResumeGroup, kBookmarkLabel, kResumePaused, kActsFailed, kSendsNew, kCookie})
        ShowItem(id, m != RSP_NONE);
    ShowItem(kRemember, m >= RSP_SHARED);
    SetItemText(kRemember, m == RSP_SHARED     ? "Disable password re-check"
                           : m == RSP_NAME_PWD ? "Remember Name and Password"
                           : (m == RSP_OPEN_RID || m == RSP_SHARED_RID) ? "Remember return user ID"
                                                                        : "Remember Respondent ID");
}

// Shows what a slot is linked to, or a prompt if the link leads nowhere. Kind 2 names the scale of
// a question yet to be made; the others show an existing question's number.
void CRspLoginWX::ShowLinkText(int text, int slot) {
    const int kind = (links_.loginLinks >> (2 * slot)) & 3;
    const int q = links_.loginQst[slot];
    QST_STORE* s = Qst_ProjectStore();
    int scale = links_.loginScale[slot];
    bool ok = false;
    if (kind == 2) {
        ok = scale > 0;
    } else {
        ok = q >= 1 && q <= Qst_Count(s);
        // Kind 3 keeps the scale recorded with the link; for kinds 0 and 1 the question's own
        // scale is looked up. The range check on q comes first, so that Qst_Get gets a valid
        // number.
        if (ok && kind != 3) scale = Qst_Get(s, q)->scale;
    }
    const SCALE_RCD* r = ok && s ? Scale_GetRecord(s->scales, scale) : nullptr;
    if (!r) {
        SetItemText(text, "Link to question?");
        return;
    }
    char name[128] = "";
    App_GetUtil()->StrCatEllipsis(name, r->name ? r->name : "", 100);
    char b[160];
    if (kind == 2)
        std::snprintf(b, sizeof b, "New %s", name);
    else
        std::snprintf(b, sizeof b, "Q%d: %s", q, name);
    SetItemText(text, b);
}

// The dialog edits a separate set of fields, and links_ takes them after OK, so Cancel leaves the
// links as they were.
void CRspLoginWX::LinkQuestion(int kind) {
    LINK_QST_FIELDS f;
    LinkQst_FromAuto(&links_, &f);
    CDocDlg_AssignQu dlg(this);
    dlg.SetLink(kind, &f, 0, (kind == LINK_NAME_LOGIN || kind == LINK_PWD_LOGIN) && PwdUnique(), 0);
    if (dlg.DoModal() == pui::kIdOk) LinkQst_ToAuto(&f, &links_);
    ShowControls();
}

void CRspLoginWX::MakeFile() {
    if (RunMakePin(this, mgmt_->Login(), Method() == RSP_NAME_PWD, kPinFile)) {
        // Making the file may change which field is unique, so the buttons are set again from the
        // login, with filling_ on to keep their handlers from treating it as a user's choice.
        filling_ = true;
        CheckUniqueness(this, mgmt_->Login());
        filling_ = false;
    }
    ShowControls();
}

void CRspLoginWX::BrowsePin() {
    BrowsePinFile(this, kPinFile);
}

void CRspLoginWX::OnDestroy() {
    // The typed values are secrets: the edit keeps no copy of them.
    if (FindItem(kValues)) SetItemText(kValues, "");
}

bool CRspLoginWX::OnKillActive() {
    StoreSettings();
    return true;
}

// Writes the page's controls into the working copy. A method below RSP_SHARED leaves the password
// settings untouched.
void CRspLoginWX::StoreSettings() {
    WEB_SETTINGS* w = mgmt_->Web();
    LOGIN_REC* l = mgmt_->Login();
    PWD_QST* p = mgmt_->Pwd();
    const int m = Method();
    SaveLabels();
    StoreLabels(mgmt_, l, m);
    if (m >= RSP_SHARED) {
        // True for methods 2, 3, 4 and 6, which check a password or file; methods 5 and 7 turn the
        // flag off but keep the stored text.
        const bool active = m <= RSP_NAME_PWD || m == RSP_SHARED_RID;
        p->flags = active ? (p->flags | PWD_ACTIVE) : (p->flags & ~PWD_ACTIVE);
        p->flags = IsItemChecked(kCase) ? (p->flags & ~PWD_NO_CASE) : (p->flags | PWD_NO_CASE);
        const bool shared = m == RSP_SHARED || m == RSP_SHARED_RID;
        // A shared password keeps the source already set in PWD_FROM_FILE, while methods 3 and 4
        // force it on. Typed values are cut at 200 characters, a file name at 260.
        if (shared && !(p->flags & PWD_FROM_FILE))
            SetPwdText(p, GetItemText(kValues).substr(0, 200));
        else if (shared || m == RSP_ID_FILE || m == RSP_NAME_PWD) {
            p->flags |= PWD_FROM_FILE;
            SetPwdText(p, GetItemText(kPinFile).substr(0, 260));
        }
    }
    // Reuse applies to methods 3, 4 and 7, where the box is shown; for the others the flag is
    // cleared.
    const bool codes = m == RSP_ID_FILE || m == RSP_NAME_PWD || m == RSP_LAUNCH_ID;
    if (codes && !IsItemChecked(kOneTime))
        w->flagsA |= WEB_A_REUSE_CODES;
    else
        w->flagsA &= ~WEB_A_REUSE_CODES;
    // Where the box is hidden the login counts as strict, whatever the hidden box says. It decides
    // just for method 4 with the name or the password as unique field.
    const bool strict = m != RSP_NAME_PWD || (l->flags & LOGIN_UNIQUE_MASK) == LOGIN_PAIR_UNIQUE ||
                        IsItemChecked(kStrict);
    l->flags = strict ? (l->flags | LOGIN_STRICT) : (l->flags & ~LOGIN_STRICT);
    w->flagsA = IsItemChecked(kCookie) ? (w->flagsA | kCookieBit) : (w->flagsA & ~kCookieBit);
    Web_SetBookmarkNewLogin(w, IsItemChecked(kSendsNew) != 0);
    Web_SetBookmarkFails(w, IsItemChecked(kActsFailed) != 0);
    // A hidden box says nothing about the user's wish, so the flag then stays as it was.
    if (Item(kRemember).IsShown())
        l->flags =
            IsItemChecked(kRemember) ? (l->flags | LOGIN_REMEMBER) : (l->flags & ~LOGIN_REMEMBER);
}
