/*
 * Runs the web survey setup dialog, which sums up the login, test, report, embedding and server
 * settings in five lines and opens an editor for each. Pub_RunWebSetup turns away surveys of other
 * formats, calls Prepare, runs the dialog and then saves the project. The dialog keeps a document
 * number and looks the settings up anew each time. Prepare makes one FTP connection, which the
 * server and transfer dialogs share until the dialog is destroyed. Edits pass through one helper
 * that asks about the design lock first and rebuilds the summary afterwards.
 */
#include "publish_ui/websetup.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "app/pwddlg.h"
#include "appstate/appglob.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/webrpt_help.h"
#include "project/websettings.h"
#include "publish/sites_def.h"
#include "publish/web_field.h"
#include "publish_ui/anstest_lines.h"
#include "publish_ui/anstests_wx.h"
#include "publish_ui/dwnld_imp.h"
#include "publish_ui/embedded.h"
#include "publish_ui/pipe_page.h"
#include "publish_ui/proj_server.h"
#include "publish_ui/reports_wx.h"
#include "publish_ui/rspmgmt.h"
#include "publish_ui/wexpub30.h"
#include "publish_ui/xfer_adv.h"
#include "publish_ui/xfer_grid.h"
#include "questionnaire/qst_store.h"
#include "util/packedstr.h"
#include "webgen/web30.h"

namespace {

enum : int {
    kLine1 = 5141,
    kLine2 = 5142,
    kLine3 = 5143,
    kLine4 = 5144,
    kLine5 = 5145,
    kEditLogins = 5068,
    kEditTests = 3316,
    kEditReports = 3317,
    kEditEmbedded = 3318,
    kEditServer = 3319,
    kPreview = 4164,
    kPublish = 3950,
    kAdvUpload = 3951,
    kGetData = 3952,
    kAdvDownload = 3953,
    kLockLabel = 5240,
};
// The first four are bits of the web settings' flagsA; kAnswerOff and kMustOff belong to a
// question's own flag word, where a set bit switches the test off.
constexpr uint32_t kPublished = 1u << 11;
constexpr uint32_t kEditsMayAffect = 1u << 10;
constexpr uint32_t kCookieResumes = 1u << 27;
constexpr uint32_t kNoPause = 1u << 28;
// The chosen site's number sits in bits 9 to 12 of flagsC, with 0 for none: a flagsC of 0x600
// means site 3.
constexpr int kSiteShift = 9;
constexpr uint32_t kSiteMask = 15u << kSiteShift;
constexpr uint16_t kAnswerOff = 1u << 3;
constexpr uint16_t kMustOff = 1u << 4;

PROJ_ACCESS* Access() {
    PROJECT* p = Proj_Get();
    return p ? Proj_Access(p) : nullptr;
}
bool EditsLocked() {
    return Proj_IsChangeLocked(Access(), 1);
}

// A missing packed string or a missing item both read as "", so callers test for empty only.
std::string Text(const PACKEDSTR* ps, int n) {
    const char* t = ps ? PACKEDSTR::GetStr(ps, n) : nullptr;
    return t ? t : "";
}
std::string SiteText(const SERVER_SITE* s, int n) {
    return Text(Web_Load(&s->settings), n);
}
std::string DefText(const SERVER_SITE* s, int n) {
    return Text(Web_Load(&s->definition), n);
}
std::string Trim(const std::string& t) {
    const size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}
bool StartsNoCase(const std::string& t, const std::string& prefix) {
    return t.size() >= prefix.size() && strncasecmp(t.c_str(), prefix.c_str(), prefix.size()) == 0;
}
// Sites count from 1, so site 1 is element 0. Number 0, a number past the list or a missing list
// gives null.
SERVER_SITE* SiteAt(const WEB_SETTINGS* w, int n) {
    SERVER_SITE* sites = w ? Web_Load(&w->sites) : nullptr;
    return sites && n >= 1 && n <= int(SERVER_SITE_COUNT) ? &sites[n - 1] : nullptr;
}

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    // Longer results are cut at 1023 characters, so text of unlimited length, such as URLs and
    // folders, is joined as strings instead.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// ---- the summary lines ----

std::string LoginLine(WEB_SETTINGS* w) {
    // Indexed by the login method. Entry 0 is never printed, because method 0 returns the
    // UNDEFINED line first.
    static const char* const kMethods[] = {
        "<pick a scenario>",
        "Start without login password or name",
        "Fixed Password(s), not unique to each respondent",
        "Pre-assigned Respondent unique IDs",
        "Pre-assigned Respondent unique Name and ID pairs",
        "Server-assigned random unique resume codes",
        "Server-assigned random resume codes after password",
        "Embedded launch supplies respondent's unique ID",
    };
    const LOGIN_REC* login = Web_Load(&w->login);
    const int method = Login_Method(login);
    if (!login || method == 0) return "UNDEFINED login and resume rules and buttons";
    const char* bookmark = " Bookmark resumes, ";
    // Failing the login outranks a new login. When both are set the second is cleared here, so
    // building this line can change the settings.
    if (Web_BookmarkFails(w)) {
        bookmark = " Bookmark fails login, ";
        Web_SetBookmarkNewLogin(w, false);
    } else if (Web_BookmarkNewLogin(w)) {
        bookmark = " Bookmark new login, ";
    }
    return Format("%s.%s%s%s", method < 8 ? kMethods[method] : "", bookmark,
                  (w->flagsA & kCookieResumes) ? " cookie resumes" : " no cookie",
                  (w->flagsA & kNoPause) ? ", no Pause page." : ".");
}

// The must answer count is separate from the other two: 5 testable, 3 enabled and 1 must answer
// give "3 of 5 testable questions enabled.  One must answer test."
std::string TestsLine(int testable, int enabled, int must) {
    std::string t;
    if (testable == 0)
        t = "No testable questions.  ";
    else if (enabled == testable)
        t = Format("%d testable questions, all enabled.  ", testable);
    else
        t = Format("%d of %d testable questions enabled.  ", enabled, testable);
    if (must == 0) return t + "No must answer tests.";
    if (must == 1) return t + "One must answer test.";
    return t + Format("%d must answer tests.", must);
}

std::string ReportsLine(const WEB_SETTINGS* w) {
    const int defined = Doc_CountWebRpts(w, 0);
    int logins = 0;
    for (int cur = 0; Doc_NextRptLogin(w, &cur, nullptr);)
        logins++;
    // Connections are summed over the login pages, so the total can exceed the reports defined.
    // Two logins with 3 and 1 connections and 3 reports defined give "2 login pages with 4 reports
    // connected (3 defined)."
    int connected = 0;
    for (int n = 1; n <= logins; n++)
        for (int cur = 0; Doc_NextWebRpt(w, &cur, n, nullptr);)
            connected++;
    std::string suffix;
    // The suffix is left out when the connections equal the defined reports, as the number would
    // only be repeated.
    if (defined == 0)
        suffix = " and none defined";
    else if (connected != defined)
        suffix = Format(" (%d defined)", defined);
    const char* s = suffix.c_str();
    if (logins == 0) {
        if (defined == 0) return "None";
        if (defined == 1) return "One report defined but no login page for it.";
        return Format("%d online reports defined but no login pages for them.", defined);
    }
    if (logins == 1) {
        if (connected == 0) return Format("One login page but no reports connected%s.", s);
        if (connected == 1) return Format("One login page with a report connected%s.", s);
        return Format("One login page with %d reports connected%s.", connected, s);
    }
    if (connected == 0) return Format("%d login pages but no reports connected%s.", logins, s);
    if (connected == 1) return Format("%d login pages and one report connected%s.", logins, s);
    return Format("%d login pages with %d reports connected%s.", logins, connected, s);
}

std::string EmbeddedLine(const WEB_SETTINGS* w) {
    // Three bits of flagsB: 0 is no launch, 1 optional, and any value from 2 to 7 reads as always.
    const int launch = int((w->flagsB >> 12) & 7);
    std::string t = launch == 0   ? "No launch."
                    : launch == 1 ? "Launch optional."
                                  : "Launch always.";
    const bool done = Web_Load(&w->completeText) != nullptr;
    const bool fail = Web_Load(&w->incompleteText) != nullptr;
    t += done && fail ? " Has both completion returns."
         : done       ? " Has completion return."
         : fail       ? " Has incompletion return."
                      : " Default completions.";
    const int ins = w->pipeInCount;
    t += ins < 1 ? std::string(" No Pipe-Ins") : Format(" %d Pipe-Ins.", ins);
    // A non-zero Pipe_Status counts as one more Pipe-Out beside the stored count.
    const int outs = w->pipeOutCount + (Pipe_Status(w) ? 1 : 0);
    t += outs < 1 ? std::string(" No Pipe-Outs") : Format(" %d Pipe-Outs.", outs);
    return t;
}

std::string ServerLine(const WEB_SETTINGS* w, int n) {
    const SERVER_SITE* s = n ? SiteAt(w, n) : nullptr;
    if (!s) return "UNDEFINED target web site";
    if (!Site_IsCompatible(s))
        return "UNDEFINED because target web site is not compatible with this Wexform";
    const std::string folder = SiteText(s, SITE_UPLOAD_FOLDER);
    // The length is bounded by the array, so a name that fills it without an ending zero is still
    // read correctly.
    std::string name(s->name, strnlen(s->name, sizeof s->name));
    if ((s->flags & SITE_ACCESS_MASK) == SITE_HOSTED)
        return "On server named " + name + " using Kestrova folder " +
               (folder.empty() ? "??" : folder);
    const std::string url = DefText(s, SITE_T_SITE_URL);
    const std::string sub = url.empty() ? "" : DefText(s, SITE_T_SVY_SUB_URL);
    std::string t = "On site " + name + ", URL " + (url.empty() ? "??" : url) + sub + folder;
    // Only a last backslash is turned, so the shown URL ends in a slash.
    if (!t.empty() && t.back() == '\\') t.back() = '/';
    if (!Site_IsCurrentRevision(s)) t += " (earlier rev " + DefText(s, SITE_T_REVISION) + ")";
    return t;
}

} // namespace

COnlineWX31::COnlineWX31(pui::Wnd* parent) : pui::Dialog(1454, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kEditLogins, [this] { OnEditLogins(); });
    On(pui::Notify::Clicked, kEditTests, [this] { OnEditAnswerTests(); });
    On(pui::Notify::Clicked, kEditReports, [this] { OnEditReports(); });
    On(pui::Notify::Clicked, kEditEmbedded, [this] { OnEditEmbedded(); });
    On(pui::Notify::Clicked, kEditServer, [this] { OnEditServer(); });
    On(pui::Notify::Clicked, kPreview, [this] { OnPreview(); });
    On(pui::Notify::Clicked, kPublish, [this] { OnPublish(); });
    On(pui::Notify::Clicked, kAdvUpload, [this] { OnAdvancedUpload(); });
    On(pui::Notify::Clicked, kGetData, [this] { OnGetLatestData(); });
    On(pui::Notify::Clicked, kAdvDownload, [this] { OnAdvancedDownload(); });
    // Takes the first action that OnInitDialog posts to the dialog itself.
    OnMsg(kMsgCommand, [this](uintptr_t command, intptr_t) {
        RunCommand(int(command));
        return intptr_t(0);
    });
}

COnlineWX31::~COnlineWX31() {
    FreeFtp();
}

// Called from Prepare, OnDestroy and the destructor, so it may run several times. The pointer's
// address is passed so that it can be cleared, which the repeated calls depend on.
void COnlineWX31::FreeFtp() {
    if (ftp_) Inet_FreeFtp(&ftp_);
}

// Looked up by number on each call instead of keeping a pointer, so a document that is gone after
// an editor ran gives null.
DOCUMENT* COnlineWX31::Doc() const {
    DOC_LIST* l = docNumber_ > 0 ? App_DocList() : nullptr;
    return l ? Proj_GetDoc(l, docNumber_) : nullptr;
}

WEB_SETTINGS* COnlineWX31::Web() const {
    DOCUMENT* d = Doc();
    return d && Doc_Kind(d) == DOC_QSTNR ? Doc_WebSettings(d) : nullptr;
}

int COnlineWX31::SiteNumber() const {
    const WEB_SETTINGS* w = Web();
    return w ? int((w->flagsC & kSiteMask) >> kSiteShift) : 0;
}

// Returns 1 when the dialog may run. The old connection and document number are dropped first, so
// a refused document leaves none set. The action is 0 for none, 1 for preview and 2 for publish;
// other values are refused.
int COnlineWX31::Prepare(int docNumber, int action) {
    FreeFtp();
    docNumber_ = 0;
    openAfter_.clear();
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = l && docNumber >= 1 ? Proj_GetDoc(l, docNumber) : nullptr;
    WEB_SETTINGS* w = d && Doc_Kind(d) == DOC_QSTNR ? Doc_WebSettings(d) : nullptr;
    if (!w || !Web_IsPagedMode(Web_SurveyMode(w)) || action < 0 || action > 2) return 0;
    docNumber_ = docNumber;
    action_ = action;
    Inet_NewFtp(&ftp_, "Zentriq");
    // Without a site list the stored site number would point at nothing, so it is cleared and the
    // survey mode set to new. Each site is initialised before the list is stored in the settings;
    // a failed allocation returns 0.
    if (!Web_Load(&w->sites)) {
        w->flagsC &= ~kSiteMask;
        Web_SetSurveyMode(w, WEB_MODE_NEW);
        void* block = nullptr;
        DocSet_Util()->ShoAlloc(&block, int32_t(SERVER_SITE_COUNT * sizeof(SERVER_SITE)));
        if (!block) return 0;
        SERVER_SITE* sites = static_cast<SERVER_SITE*>(block);
        for (size_t i = 0; i < SERVER_SITE_COUNT; i++)
            Doc_InitSite(&sites[i]);
        Web_Store(&w->sites, sites);
    }
    return 1;
}

bool COnlineWX31::OnInitDialog() {
    WEB_SETTINGS* w = Web();
    if (!w) return false;
    // The note needs both bits: published before, and edited since. The edit bit is cleared below
    // either way, so the note does not return at the next opening unless the bit is set again.
    if ((w->flagsA & kPublished) && (w->flagsA & kEditsMayAffect))
        pui::MessageBox(this,
                        "Note: Questionnaire edits may have affected the previously published "
                        "settings in Logins, Answer Tests, Reports and Embedding.",
                        "Wexform Publish", pui::kMbOk | pui::kMbIconWarning);
    w->flagsA &= ~kEditsMayAffect;
    UpdateSummary();
    ShowLockLabel();
    // The initial action runs once, from the queue, after the window shows.
    if (action_ == 1) PostMessage(kMsgCommand, kCmdPreview);
    if (action_ == 2) PostMessage(kMsgCommand, kCmdPublish);
    action_ = 0;
    return true;
}

void COnlineWX31::RunCommand(int command) {
    if (command == kCmdPreview) OnPreview();
    if (command == kCmdPublish) OnPublish();
}

// The 0 result makes Pub_RunWebSetup return before its save and browser step.
void COnlineWX31::OnCancel() {
    openAfter_.clear();
    EndDialog(0);
}

void COnlineWX31::OnHelp() {
    App_WebHelpTopic(kHelpTopic);
}

void COnlineWX31::OnDestroy() {
    FreeFtp();
}

void COnlineWX31::ShowLockLabel() {
    ShowItem(kLockLabel, EditsLocked());
}

// Returns 1 to go on. With edits set that needs an unlocked design, so answering No or failing the
// password gives 0; with edits 0 both still give 1. Cancel closes the whole setup dialog and gives
// 0 in either case.
int COnlineWX31::AskUnlockEdits(int edits) {
    if (EditsLocked()) {
        const int answer = pui::MessageBox(
            this,
            "The questionnaire design is locked to prevent edits.  Questionnaire edits are "
            "strongly not recommended\r\nonce a web survey goes \"live\" since they could affect "
            "your ability to import data from the server.\r\nServer file transfers are enabled "
            "without unlocking.\r\n\r\nDo you wish to unlock for editing?",
            "Web Setup", pui::kMbYesNoCancel | pui::kMbIconQuestion | pui::kMbDefButton2);
        if (answer == pui::kIdCancel) {
            EndDialog(0);
            return 0;
        }
        if (answer == pui::kIdYes && Proj_AskPassword(1)) {
            PROJ_ACCESS* a = Access();
            // Flips the lock; as this is reached only while the design is locked and the password
            // was accepted, it normally unlocks.
            Proj_SetLock(a, 1, Proj_GetLock(a, 1) ? 0 : 1);
        }
    }
    ShowLockLabel();
    // A design left locked is still published and previewed, as the
    // question says of the server transfers.
    return !edits || !EditsLocked() ? 1 : 0;
}

template <class F> void COnlineWX31::Edit(F run) {
    if (!AskUnlockEdits()) return;
    run();
    // The settings are looked up again, since the editor may have changed the project; without
    // them the old lines stay.
    if (Web()) UpdateSummary();
}

void COnlineWX31::OnEditLogins() {
    Edit([this] { Pub_RunRespondentMgmt(this, docNumber_, nullptr); });
}

void COnlineWX31::OnEditAnswerTests() {
    Edit([this] { Pub_RunAnswerTests(this, docNumber_); });
}

void COnlineWX31::OnEditReports() {
    Edit([this] { Pub_RunOnlineReports(this, docNumber_); });
}

void COnlineWX31::OnEditEmbedded() {
    Edit([this] { Pub_RunEmbeddedSheet(this, docNumber_); });
}

void COnlineWX31::OnEditServer() {
    Edit([this] {
        // The server folders are kept beside the project file: a project
        // never saved is saved first.
        const char* file = Ans_GetDataFilePath(Ans_ProjectDb());
        // A cancelled or failed save leaves only this step; Edit still rebuilds the summary. The
        // document is fetched after the save, not before.
        if ((!file || !*file) && !Proj_SaveForOperation(this, 0)) return;
        if (DOCUMENT* d = Doc()) Pub_RunProjServer(this, d, ftp_);
    });
}

// Adds to the three counters, so the caller must start them at zero. A question can raise several
// of them at once.
void COnlineWX31::CountQstTests(int q, int* testable, int* enabled, int* must) const {
    const WEB_SETTINGS* w = Web();
    const uint16_t* flags = w ? Web_Load(&w->questionFlags) : nullptr;
    const uint16_t* word = flags && q >= 1 && q <= w->questionCount ? &flags[q - 1] : nullptr;
    if (AnsTest_Find(Doc(), q, nullptr, nullptr)) {
        ++*testable;
        if (!flags || !(*word & kAnswerOff)) ++*enabled;
    }
    QST_STORE* s = Qst_ProjectStore();
    const QST_RCD* r = s && q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
    // A question without a flag word counts as not switched off. It must also stand outside a grid
    // and have a minimum or maximum number of answers other than 0.
    if ((!flags || !word || !(*word & kMustOff)) && r && r->grid == 0 &&
        (r->minAns != 0 || r->maxAns != 0))
        ++*must;
}

// Cuts the user's own root from hosted upload folders: for the definition user "ab",
// "users\ab\study1" becomes "study1". Case is ignored, and a folder under another user's name is
// left alone.
void COnlineWX31::TrimHostedFolders() {
    WEB_SETTINGS* w = Web();
    for (int n = 1; n <= int(SERVER_SITE_COUNT); n++) {
        SERVER_SITE* s = SiteAt(w, n);
        if (!s || !(s->flags & SITE_IN_USE)) continue;
        const std::string folder = Trim(SiteText(s, SITE_UPLOAD_FOLDER));
        if (!StartsNoCase(folder, "users\\")) continue;
        // Loaded only for folders that begin with "users\"; the access kind and the user name
        // tested below are read after it.
        Site_LoadDefinition(s, 0, nullptr);
        if ((s->flags & SITE_ACCESS_MASK) != SITE_HOSTED) continue;
        const std::string prefix = "users\\" + DefText(s, SITE_DEF_USER) + "\\";
        if (!StartsNoCase(folder, prefix)) continue;
        PACKEDSTR* ps = Web_Load(&s->settings);
        // The replacement may move the packed string, so its pointer is passed by address and
        // stored back afterwards.
        ReplaceStrIdxPS(&ps, folder.substr(prefix.size()).c_str(), SITE_UPLOAD_FOLDER);
        Web_Store(&s->settings, ps);
    }
}

void COnlineWX31::UpdateSummary() {
    WEB_SETTINGS* w = Web();
    if (!w) return;
    // Comes before the lines are built, because the server line shows the folder. The definition
    // is loaded before that line for the same reason.
    TrimHostedFolders();
    const int n = SiteNumber();
    if (SERVER_SITE* s = n ? SiteAt(w, n) : nullptr) Site_LoadDefinition(s, 0, nullptr);
    SetItemText(kLine1, LoginLine(w));
    int testable = 0, enabled = 0, must = 0;
    for (int q : AnsTest_ListQsts(Doc(), true))
        CountQstTests(q, &testable, &enabled, &must);
    SetItemText(kLine2, TestsLine(testable, enabled, must));
    SetItemText(kLine3, ReportsLine(w));
    SetItemText(kLine4, EmbeddedLine(w));
    SetItemText(kLine5, ServerLine(w, n));
}

// Returns 1 when the chosen site is in use, named and compatible; otherwise it says why and
// returns 0. The operation completes the sentence "so cannot ...", so pass a phrase such as
// "advanced upload".
int COnlineWX31::CheckSiteSelected(const char* operation) {
    const int n = SiteNumber();
    SERVER_SITE* s = SiteAt(Web(), n);
    std::string msg;
    if (s && (s->flags & SITE_IN_USE) && s->name[0]) {
        // Loaded before the compatibility test, so that the test sees the site's definition.
        Site_LoadDefinition(s, 0, nullptr);
        if (!Site_IsCompatible(s))
            msg = Format("Web site selected is not compatible with this %s, so cannot %s.  "
                         "Please select a compatible site definition.",
                         "Wexform", operation);
    } else {
        msg = Format("No web site selected, so cannot %s.  Please select a site definition.",
                     operation);
    }
    if (msg.empty()) return 1;
    pui::MessageBox(this, msg, "Get Data", pui::kMbOk | pui::kMbIconWarning);
    return 0;
}

void COnlineWX31::OnAdvancedUpload() {
    if (!CheckSiteSelected("advanced upload")) return;
    // Locking the design is offered only while it is unlocked. The label is refreshed afterwards
    // because the sheet may have locked it.
    Pub_RunAdvancedUpload(this, Doc(), SiteNumber(), EditsLocked() ? 0 : 1, ftp_,
                          "Wexform Upload to Server", nullptr);
    ShowLockLabel();
}

void COnlineWX31::OnGetLatestData() {
    if (!CheckSiteSelected("get latest data")) return;
    {
        CWexDwnldImpDlg dlg(this);
        // The import dialog is skipped when its setup fails, but the summary is rebuilt in both
        // cases.
        if (dlg.SetUp(Doc(), SiteNumber(), ftp_)) dlg.DoModal();
    }
    UpdateSummary();
}

void COnlineWX31::OnAdvancedDownload() {
    if (!CheckSiteSelected("advanced download")) return;
    Pub_RunAdvancedDownload(this, Doc(), SiteNumber(), ftp_, "Wexform Download from Server");
}

// The survey mode decides the way: the Perl mode goes to the 3.0 publisher, modes 8 to 22 go on to
// the setup dialog, and the others get a message only. A document that is not a questionnaire, or
// has no web settings, ends quietly.
void Pub_RunWebSetup(pui::Wnd* parent, int docNumber, int action) {
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = l && docNumber >= 1 ? Proj_GetDoc(l, docNumber) : nullptr;
    const WEB_SETTINGS* w = d && Doc_Kind(d) == DOC_QSTNR ? Doc_WebSettings(d) : nullptr;
    if (!w) return;
    const int mode = Web_SurveyMode(w);
    if (mode == WEB_MODE_PERL) {
        Pub_RunWexPublish30(parent, d);
        return;
    }
    if (mode < 8 || mode > 22) {
        // A survey last published in the 3.0 site format: the setup is the
        // paged format's; say so and how to go either way.
        pui::MessageBox(parent,
                        "This web survey was last published in the Wexform 3.0 site format (" +
                            std::string(Web30_FormatName(w)) +
                            ").  Web Survey Setup, Browser Preview and Upload work on paged "
                            "surveys of the 3.1 site format.\r\n\r\nTo publish it again in the "
                            "3.0 format, use Document | Publish Questionnaire | Wexform 3.0 "
                            "Site.  To change it to the 3.1 format, use Document | Properties and "
                            "on the General page choose \"ASP (Kestrova or own server)\".",
                        "Wexform Publish", pui::kMbOk | pui::kMbIconInformation);
        return;
    }
    std::string openAfter;
    {
        COnlineWX31 dlg(parent);
        // Prepare must succeed before DoModal, as the dialog finds its document through it. A
        // refusal or a 0 result leaves without saving.
        if (!dlg.Prepare(docNumber, action) || dlg.DoModal() == 0) return;
        // Copied out because the dialog is destroyed at the end of this block, while the address
        // is needed after the save.
        openAfter = dlg.OpenAfter();
    }
    if (parent) parent->Update();
    {
        pui::WaitCursor wait;
        const char* file = Ans_GetDataFilePath(Ans_ProjectDb());
        // A project without a file yet passes null instead of a path. Automatic saving is marked
        // as allowed only after this save succeeded.
        if (Proj_SaveAs(file && *file ? file : nullptr, parent, 0, 0)) Proj_SetAutoSaveOk(1);
    }
    if (parent) parent->Update();
    // Comes last, when the dialog is gone and the save has been tried; a failed save does not stop
    // the page from opening.
    if (!openAfter.empty()) Pub_OpenInBrowser(openAfter);
}
