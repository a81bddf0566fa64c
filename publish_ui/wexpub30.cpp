// The 3.0 publish sheet: preparing the working state, the pages' shared
// framework behaviour, the URL check, the checks before a run and the run.
#include "publish_ui/wexpub30.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "publish_ui/pubresults.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "util/arrays.h"
#include "webgen/web30.h"
#include "webgen/web_publog.h"

using namespace projutil;

namespace {

constexpr const char* kCheckCaption = "Publish Wexform";
constexpr const char* kNoticeCaption = "Wexform Publish";
constexpr int kNoticeCount = 48;
// The widths of publish texts 0 to 14.
constexpr int kWidths[CWexPubDlg_30::kTexts] = {260,  30,   80, 80, 260, 200, 1000, 1000,
                                                1000, 1000, 80, 80, 25,  260, 260};

void Wipe(std::vector<char>& v) {
    std::fill(v.begin(), v.end(), '\0');
}

void Wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

bool HasPrefixNoCase(const char* s, const char* prefix) {
    for (; *prefix; ++s, ++prefix)
        if (std::tolower(uint8_t(*s)) != std::tolower(uint8_t(*prefix))) return false;
    return true;
}

// "www." (any case) with a "." somewhere after it.
bool HasWwwHost(const char* s) {
    for (const char* p = s; *p; ++p)
        if (HasPrefixNoCase(p, "www.")) return std::strchr(p + 4, '.') != nullptr;
    return false;
}

// A packed list of the texts (null entries read as empty).
PACKEDSTR* PackTexts(const std::vector<const char*>& texts) {
    PACKEDSTR* list = nullptr;
    Create(&list, int(texts.size()), int(sizeof(const char*)), texts.data());
    return list;
}

// The settings are packed records: their block pointers are taken and set
// by value.
PACKEDSTR* Freed(PACKEDSTR* list) {
    void* block = list;
    if (block) DocSet_Util()->ShoFree(&block);
    return nullptr;
}

// Puts w in the document's place for its web settings, without freeing
// what was there; hands that back. (The settings record is packed.)
WEB_SETTINGS* SwapWebSettings(DOCUMENT* doc, WEB_SETTINGS* w) {
    char* at = reinterpret_cast<char*>(doc->qstnr) + offsetof(QSTNR_SETTINGS, web);
    WEB_SETTINGS* old = nullptr;
    std::memcpy(&old, at, sizeof old);
    std::memcpy(at, &w, sizeof w);
    return old;
}

} // namespace

// ---- the pages' shared behaviour ----

void CWexPub30Page::Link(CWexPubDlg_30* sheet, DOCUMENT* doc, WEB_SETTINGS* web) {
    sheet_ = sheet;
    doc_ = doc;
    web_ = web;
    SetHelpTopic(CWexPubDlg_30::kHelpTopic);
}

void CWexPub30Page::Warn(const std::string& text) {
    pui::MessageBox(this, text, kCheckCaption, pui::kMbOk | pui::kMbIconWarning);
}

bool CWexPub30Page::OnSetActive() {
    if (!sheet_) return true;
    sheet_->helpTopic = CWexPubDlg_30::kHelpTopic;
    if (!sheet_->IsWizardRun()) return true;
    const int index = sheet_->GetPageIndex(this);
    const bool last = this == &sheet_->ansTests;
    if (last) sheet_->finishEnabled = 1;
    // Finish stands beside Next on every page of this wizard.
    sheet_->Item(pui::kIdWizNext).Show(true);
    sheet_->ShowFinish(true);
    Dlg_EnableWizButtons(sheet_, index > 0, !last, sheet_->finishEnabled);
    return true;
}

bool CWexPub30Page::OnApply() {
    return !sheet_ || sheet_->CheckBeforeRun(this);
}

void CWexPub30Page::OnOK() {
    if (sheet_) sheet_->RunPublish(this);
}

void CWexPub30Page::OnReset() {
    if (sheet_) sheet_->NoteCancel(this);
}

bool CWexPub30Page::OnWizardFinish() {
    if (!sheet_) return true;
    // The sheet ran the page's check (Validate) before Finish.
    if (!sheet_->CheckBeforeRun(this)) return false;
    sheet_->RunPublish(this);
    return true;
}

void CWexPub30Page::OnHelp() {
    if (sheet_ && sheet_->helpTopic) App_WebHelpTopic(sheet_->helpTopic);
}

// ---- the sheet ----

CWexPubDlg_30::CWexPubDlg_30(pui::Wnd* parent) : pui::PropertySheet("Publish for Wexform", parent) {
    for (int n = 0; n < kTexts; ++n)
        texts_[n].assign(size_t(kWidths[n] + (n == 3 ? 3 : 1)), '\0');
    Qst_InitPwdQst(&pwd_);
}

CWexPubDlg_30::~CWexPubDlg_30() {
    FreeOwned();
}

void CWexPubDlg_30::FreeOwned() {
    Doc_FreeWebSettings(&web_);
    if (pwd_.text) std::memset(pwd_.text, 0, std::strlen(pwd_.text));
    Qst_FreePwdQst(&pwd_);
    for (std::vector<char>& t : texts_)
        Wipe(t);
    ResetPrompts(0);
}

void CWexPubDlg_30::ResetPrompts(int n) {
    for (std::string& s : mustPrompts_)
        Wipe(s);
    for (std::string& s : fixPrompts_)
        Wipe(s);
    mustPrompts_.assign(size_t(n > 0 ? n : 0), std::string());
    fixPrompts_.assign(size_t(n > 0 ? n : 0), std::string());
}

void CWexPubDlg_30::Clear() {
    FreeOwned();
    doc_ = nullptr;
    helpTopic = 0;
    finishEnabled = 0;
    wizard_ = 0;
    Qst_InitPwdQst(&pwd_);
}

char* CWexPubDlg_30::GetPubText(int n, int* width) {
    if (n < 0 || n >= kTexts) {
        if (width) *width = 0;
        return nullptr;
    }
    if (width) *width = kWidths[n];
    return texts_[n].data();
}

bool CWexPubDlg_30::Prepare(DOCUMENT* doc) {
    Clear();
    if (!doc || !doc->qstnr || !Doc_WebSettings(doc)) return false;
    if (!doc->body || doc->body->count <= 0) {
        pui::MessageBox(initialParent_, "No question tiles in survey to publish.", "Publish",
                        pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    // The generator adds the survey's hidden role questions (pages, elapsed
    // time) at the end of the store when they are missing. Made before the
    // settings are copied, they are counted with the answer tests from the
    // start, so that the next publish does not take them for a change of
    // the questionnaire. A problem with them is left to the generator to
    // report.
    QST_STORE* store = Qst_ProjectStore();
    MORVELL_UTIL* u = DocSet_Util();
    if (store && !Util_PendingErr(u)) {
        Qst_MakeWebRoleQsts(store);
        if (Util_PendingErr(u)) u->ErrStat_Clear(3);
    }
    doc_ = doc;
    if (Doc_CopyWebSettings(Doc_WebSettings(doc), &web_, 1) != 0 || !web_) {
        Doc_FreeWebSettings(&web_);
        doc_ = nullptr;
        return false;
    }
    // A 3.0 publish uses no server-site definition; the 3.1 survey's chosen
    // site stays selected for its own publishes.
    if (store && store->pwd && (store->pwd->flags & PWD_ACTIVE)) {
        Qst_CopyPwdQst(store->pwd, &pwd_);
        web_->flagsA |= WEB30_A_CARRY_PWD;
    } else {
        Qst_InitPwdQst(&pwd_);
        web_->flagsA &= ~WEB30_A_CARRY_PWD;
    }
    for (CWexPub30Page* p :
         std::initializer_list<CWexPub30Page*>{&server, &password, &notices, &ansTests})
        p->Link(this, doc, web_);
    server.LoadTexts();
    password.LoadTexts();
    notices.LoadTexts();
    ansTests.LoadPrompts();
    // The later pages come when the server page first lays out its fields.
    AddPage(&server);
    if (!(web_->flagsA & WEXPUB30_A_PUBLISHED)) {
        SetWizardMode(true);
        wizard_ = 1;
    }
    return true;
}

bool CWexPubDlg_30::OnInitSheet() {
    if (wizard_) Dlg_ShowWizFinish(this);
    if (web_ && (web_->flagsA & WEB_A_TESTS_DROPPED) && (web_->flagsA & WEXPUB30_A_TESTS_STORED))
        pui::MessageBox(this,
                        "Questionnaire edits may have affected the previous publish settings.  A "
                        "check of Respondent Access and Answer Tests is recommended before "
                        "clicking Ok.",
                        kNoticeCaption, pui::kMbOk | pui::kMbIconWarning);
    if (web_) web_->flagsA &= ~WEB_A_TESTS_DROPPED;
    // The respondent logins of the 3.1 format are not part of a 3.0 site.
    if (const std::string login = Web_LoginNote30(web_); !login.empty())
        pui::MessageBox(this,
                        login + "  Its respondents start the survey without logging in; the "
                                "Password page sets the one password a 3.0 site can ask for.",
                        kNoticeCaption, pui::kMbOk | pui::kMbIconWarning);
    return true;
}

void CWexPubDlg_30::AddLaterPages() {
    if (GetPageCount() >= 2) return;
    AddPage(&password);
    AddPage(&notices);
    AddPage(&ansTests);
}

bool CWexPubDlg_30::CheckUrl(char* text, const char* label, bool required, int width,
                             bool addSlash) {
    DocSet_Util()->TrimAnsiCrLf(text, 1);
    const std::string what = label ? label : "";
    if (!*text) {
        if (!required) return true;
        pui::MessageBox(this, "The required " + what + " is empty.  A full URL is required here.",
                        kCheckCaption, pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    static const char* const kExpected =
        " A full URL is expected here, normally beginning with http://www. or https://www. and "
        "ending with a type like .com or .ca, or when testing starting http://localhost.";
    const int len = int(std::strlen(text));
    const bool local =
        HasPrefixNoCase(text, "http://localhost") || HasPrefixNoCase(text, "https://localhost");
    const bool slashWanted = addSlash && text[len - 1] != '/';
    std::string complaint;
    if (len < 5 || (!HasWwwHost(text) && !local))
        complaint = "The " + what + " appears incomplete." + kExpected;
    else if (len > width || (slashWanted && len + 1 > width)) // no room for the slash
        complaint =
            "The " + what + " is more than the " + std::to_string(width) + " characters allowed.";
    else if (!HasPrefixNoCase(text, "http://") && !HasPrefixNoCase(text, "https://"))
        complaint = "The " + what + " does not begin with http:// or https://." + kExpected;
    else if (std::strchr(text, ' '))
        complaint = "The " + what + " should not contain any blanks.";
    else if (slashWanted)
        std::strcat(text, "/");
    if (complaint.empty()) return true;
    complaint += "\r\n\r\nDo you want to go back to fix this URL?";
    return pui::MessageBox(this, complaint, kCheckCaption, pui::kMbYesNo | pui::kMbIconQuestion) !=
           pui::kIdYes;
}

bool CWexPubDlg_30::MakeFolders(bool hosted) {
    std::string local = texts_[0].data();
    while (local.size() > 1 && local.back() == '/')
        local.pop_back();
    std::vector<std::string> folders = {local};
    if (!hosted) {
        // The generator writes into "content" and "project" below the folder.
        folders.push_back(local + "/content");
        folders.push_back(local + "/project");
    }
    // The question is about the publish folder itself: its missing
    // sub-folders are made without one.
    bool asked = pbase::DirExists(local);
    for (const std::string& f : folders) {
        if (pbase::DirExists(f)) continue;
        if (!asked) {
            asked = true;
            if (pui::MessageBox(
                    this, "Local publish-to directory " + local + " does not exist -- create it?",
                    kCheckCaption, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
                return false;
        }
        if (DocSet_Util()->MakeNewDir(f.c_str()) == 1 || !pbase::DirExists(f)) {
            pui::MessageBox(this, "Unable to create local directory " + f + ".", kNoticeCaption,
                            pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
    }
    return true;
}

bool CWexPubDlg_30::AskOverwrite(bool hosted) {
    const std::string local = texts_[0].data();
    const std::string pattern = std::string(texts_[1].data()) + "*.*";
    std::vector<std::string> places;
    places.push_back(hosted ? local : local + "content/");
    if (!hosted) places.push_back(local + "project/");
    for (const std::string& folder : places) {
        std::vector<pbase::DirEntry> found;
        if (!pbase::ListDir(folder, pattern, found)) continue;
        bool file = false;
        for (const pbase::DirEntry& e : found)
            file |= !e.isDir;
        if (!file) continue;
        return pui::MessageBox(this,
                               "Files like " + folder + pattern +
                                   " exist already.  Files will be replaced with new as publish "
                                   "needs.  However unused old ones will not be deleted.\r\n\r\nOk "
                                   "to overwrite?",
                               kCheckCaption, pui::kMbYesNo | pui::kMbIconQuestion) == pui::kIdYes;
    }
    return true;
}

bool CWexPubDlg_30::CheckBeforeRun(pui::PropertyPage* page) {
    if (page != GetActivePage() || !web_) return true;
    const bool hosted = Web30_HostingFlag(web_) != 0;
    if (!MakeFolders(hosted) || !AskOverwrite(hosted)) return false;
    const std::string local = texts_[0].data();
    if (hosted && (pbase::DirExists(local + "content") || pbase::DirExists(local + "project")))
        pui::MessageBox(this,
                        "The Local Directory contains \\Project or \\Content folders which were "
                        "probably created during a previous Wexform publish. These folders will "
                        "not be deleted, but they are not needed for posting your survey to "
                        "Kestrova.",
                        kCheckCaption, pui::kMbOk);
    if ((pwd_.flags & PWD_ACTIVE) && (pwd_.flags & PWD_FROM_FILE)) {
        const std::string file = pwd_.text ? pwd_.text : "";
        if (!pbase::FileExists(file)) {
            pui::MessageBox(this,
                            "Access code PIN file " + file +
                                " does not exist.  Please go to the Tools menu Make PIN File to "
                                "create it or change the file location.",
                            kNoticeCaption, pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
        if (Pin_GetFileRevision(file.c_str()) == 0) {
            pui::MessageBox(this,
                            "Access code PIN file " + file +
                                " is not a .pin file.  Please go to the Tools menu Make PIN File "
                                "to convert it.",
                            kNoticeCaption, pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
        pwd_.valueCol = -1;
    }
    return true;
}

void CWexPubDlg_30::RunPublish(pui::PropertyPage* page) {
    if (page != GetActivePage() || !web_ || !doc_) return;
    MORVELL_UTIL* u = DocSet_Util();
    QST_STORE* store = Qst_ProjectStore();
    const int n = Qst_Count(store);
    const int held = web_->questionFlags ? web_->questionCount : 0;
    if (n > held) {
        void* flags = web_->questionFlags;
        if (u->ShoReSize(&flags, int32_t(2 * n)))
            std::memset(static_cast<uint16_t*>(flags) + held, 0, size_t(2 * (n - held)));
        web_->questionFlags = static_cast<uint16_t*>(flags);
    }
    if (Web30_HostingFlag(web_) != 0)
        for (int t : {3, 14, 13, 12, 4, 10, 2})
            Wipe(texts_[t]);

    // The Perl project sub-directory is kept without its separators (the
    // server page shows them).
    {
        std::vector<char>& sub = texts_[3];
        std::string bare = sub.data();
        while (!bare.empty() && (bare.back() == '/' || bare.back() == '\\'))
            bare.pop_back();
        const size_t lead = bare.find_first_not_of("/\\");
        bare = lead == std::string::npos ? std::string() : bare.substr(lead);
        std::snprintf(sub.data(), sub.size(), "%s", bare.c_str());
    }
    // Entries 15 on are the paged format's notices and preview folder: kept
    // for the survey's 3.1 publishes.
    std::vector<std::string> kept(kNoticeCount);
    for (int t = kTexts; t < kNoticeCount; ++t)
        kept[size_t(t)] = Web30_Text(web_, t);
    // The administrator password is kept protected.
    std::string admin;
    if (!Web30_StoredAdminPassword(web_, texts_[12].data(), &admin)) {
        pui::MessageBox(this,
                        "The Administrator Password cannot be protected for the project file.",
                        "Publish Wexform", pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    std::vector<const char*> notices(kNoticeCount, "");
    for (int t = 0; t < kNoticeCount; ++t)
        notices[size_t(t)] = t == 12      ? admin.c_str()
                             : t < kTexts ? texts_[t].data()
                                          : kept[size_t(t)].c_str();
    web_->notices = Freed(web_->notices);
    web_->notices = PackTexts(notices);
    web_->questionCount = int16_t(n);

    // The prompts of the checks that are on; a list only when one is set.
    auto prompts = [&](PACKEDSTR* list, const std::vector<std::string>& from, uint16_t bit) {
        std::vector<const char*> v(size_t(n), "");
        bool any = false;
        for (int i = 0; i < n && i < int(from.size()); ++i)
            if (web_->questionFlags && (web_->questionFlags[i] & bit) && !from[size_t(i)].empty()) {
                v[size_t(i)] = from[size_t(i)].c_str();
                any = true;
            }
        Freed(list);
        return any ? PackTexts(v) : nullptr;
    };
    web_->questionTexts1 = prompts(web_->questionTexts1, mustPrompts_, 2);
    web_->questionTexts2 = prompts(web_->questionTexts2, fixPrompts_, 4);

    // The generator reads the password test from the question store: the
    // store takes the sheet's settings for the run and gets its own back
    // when the run fails.
    PWD_QST before;
    Qst_InitPwdQst(&before);
    if (store && store->pwd) Qst_CopyPwdQst(store->pwd, &before);
    if (store) Qst_SetPwdQst(store, &pwd_);
    web_->flagsA =
        (web_->flagsA & ~WEB_A_TESTS_DROPPED) | WEXPUB30_A_PUBLISHED | WEXPUB30_A_TESTS_STORED;

    // The site is written from the working copy; only a whole publish
    // hands it to the questionnaire, so that a failed run changes nothing.
    VSTR log{};
    log.Initialize(0);
    char failed[WEB30_ERRNAME_SIZE] = "";
    int rc = 0;
    {
        // The page writers read the settings through the document: it holds
        // the working copy for the run, and its own settings again after.
        pui::WaitCursor wait;
        WEB_SETTINGS* own = SwapWebSettings(doc_, web_);
        rc = Web_Publish30(web_, doc_, failed, &log);
        SwapWebSettings(doc_, own);
    }
    if (rc == 0 && !Util_PendingErr(u)) {
        WEB_SETTINGS* handed = web_;
        web_ = nullptr;
        // A paged survey stays paged: the 3.0 modes of the server page are
        // the run's (a survey read back in one of them is paged again), and
        // its pages, page skips and 3.1 settings are laid out for the paged
        // form. Document Properties, General, changes the format.
        const int own = Web_SurveyMode(Doc_WebSettings(doc_));
        if (Web_IsPagedMode(own)) Web_SetSurveyMode(handed, own);
        Doc_SetWebSettings(doc_, handed);
        Proj_NotifyItemChanged(KIND_DOC, doc_->owner);
        Qst_FreePwdQst(&before);
    } else {
        if (rc == 0) rc = int(TopErr(u));
        // Reported first, with what the run left on the error stack (the
        // report clears it): the store takes its settings back after.
        Pub_ReportPublishFailure(this, &log, rc, failed);
        if (store) Qst_SetPwdQst(store, &before);
        Qst_FreePwdQst(&before);
    }
    ImpExp_ShowPublishResults(this, log.GetTxt(0), rc == 0, "a Wexform publish",
                              "Next follow the Project Install documentation.  Be sure to test "
                              "before any html tuning.",
                              kResultsHelp);
    log.DeAlloc();
}

void CWexPubDlg_30::NoteCancel(pui::PropertyPage* page) {
    // Nothing was stored: the working state goes with the sheet.
    (void)page;
}

void Pub_RunWexPublish30(pui::Wnd* parent, DOCUMENT* doc) {
    CWexPubDlg_30 sheet(parent);
    if (!sheet.Prepare(doc)) return;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, parent, 0);
}
