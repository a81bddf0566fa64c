/*
 * Decides whether a questionnaire may be previewed or published, and carries out the publish.
 * CheckBeforePublish runs the checks that both actions share and stops there for a preview; a
 * publish goes on to CheckPublish, which judges the server site, the logins and the pipe-outs,
 * makes the local folders and saves the project. The checks run in a fixed order and the first
 * failure shows its message and ends the run. Pub_CheckLogin and the folder step read the shared
 * Web_Paths(), so the paths are prepared before them. OnPublish then writes the survey, marks the
 * site with the outcome and hands the log to the results dialog.
 */
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <glob.h>

#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/websettings.h"
#include "publish/sites_def.h"
#include "publish/web_field.h"
#include "publish_ui/pubresults.h"
#include "publish_ui/rspmgmt.h"
#include "publish_ui/websetup.h"
#include "publish_ui/wexdone.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/skip_notice.h"
#include "render/web_furniture.h"
#include "util/arrays.h"
#include "util/packedstr.h"
#include "webgen/web_paths.h"
#include "webgen/web_publish.h"

namespace {

constexpr const char* kTitle = "Publish Wexform";
// The selected site's number sits in bits 9 to 12 of flagsC, counted from 1, with 0 for none. A
// masked value of 0x600 shifted right by 9 gives site 3, which is sites[2].
constexpr int kSiteShift = 9;
constexpr uint32_t kSiteMask = 15u << kSiteShift;
constexpr uint32_t kLoadNotices = 1u << 31;
constexpr uint32_t kUsesSurveyLogin = 1u << 15;
constexpr int kPopupShift = 26;
constexpr uint32_t kPopupMask = 7u << kPopupShift;
constexpr uint32_t kSiteSucceeded = 1u << 4;

std::string Text(const PACKEDSTR* ps, int n) {
    const char* t = ps ? PACKEDSTR::GetStr(ps, n) : nullptr;
    return t ? t : "";
}
// Gives null for a number outside 1 to the question count as well as for a missing store, so
// callers may pass an unset question number and read null as "question missing".
const SCALE_RCD* ScaleOfQst(int q) {
    QST_STORE* s = Qst_ProjectStore();
    return s && q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
}
// A null scale counts as not multiple answer, so this test alone does not show that the question
// exists.
bool Multi(const SCALE_RCD* s) {
    return s && Scale_IsMulti(s);
}
// The error_code form reports an unreadable or malformed path as "not a folder" instead of
// throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}
bool AnyMatch(const std::string& pattern) {
    glob_t g{};
    const bool found = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0;
    globfree(&g);
    return found;
}
// Quotes the characters glob would read as a pattern, so that a folder named "a[1]" is searched as
// "a\[1]" and matches only itself.
std::string Escaped(const std::string& t) {
    std::string out;
    for (char c : t) {
        if (std::strchr("*?[\\", c)) out += '\\';
        out += c;
    }
    return out;
}

} // namespace

// Collects at most one problem: each later block runs only while problem is still empty, so the
// first one found is the one reported. A null login leaves msg empty and so passes. The question
// tests apply to the respondent login only (n 0); report logins are tested for their password,
// access file and name.
void Pub_CheckLogin(LOGIN_REC* l, int n, const WEB_SETTINGS* w, char* msg) {
    msg[0] = 0;
    if (!l) return;
    const int method = Login_Method(l);
    PWD_QST* pwd = static_cast<PWD_QST*>(Web_Load(&l->pwd));
    const bool active = pwd && (pwd->flags & PWD_ACTIVE);
    // Becomes 0 when the password settings are missing, inactive or without a question, so the
    // tests below need only look for 0.
    const int pwdQst = active && pwd->question > 0 ? pwd->question : 0;
    const bool respondent = n == 0;
    std::string problem, file;
    bool checkFile = false;
    if (active && (pwd->flags & PWD_FROM_FILE) && pwd->text) file = pwd->text;
    // These two methods take the password either from a file, which is checked further down, or
    // from the text in the settings, which must not be empty.
    if (method == 2 || method == 6) {
        if (respondent && (!pwdQst || !ScaleOfQst(pwdQst)))
            problem = "The login password question is missing.";
        else if (respondent && Multi(ScaleOfQst(pwdQst)))
            problem = "The login password question is multiple answer; must be single.";
        else if (!active)
            problem = "The login password question or its value is missing.";
        else if (pwd->flags & PWD_FROM_FILE) {
            if (file.empty())
                problem = "The login passwords file name is missing.";
            else
                checkFile = true;
        } else if (!pwd->text || !*pwd->text) {
            problem = "The login password question or its value is missing.";
        }
    } else if (method == 4) {
        if (respondent) {
            const int nameQst = l->nameQuestion;
            if (nameQst <= 0 || pwdQst <= 0 || nameQst == pwdQst || !ScaleOfQst(nameQst) ||
                !ScaleOfQst(pwdQst))
                problem = "The login respondent name and/or password question is missing or they "
                          "are the same question.";
            else if (Multi(ScaleOfQst(nameQst)) || Multi(ScaleOfQst(pwdQst)))
                problem = "The login respondent name and/or password question is multiple answer; "
                          "both must be single.";
        }
        // Methods 3 and 4 need an access file in every case, but it is looked at only once the
        // questions have passed.
        checkFile = problem.empty();
    } else if (method == 3) {
        if (respondent && !pwdQst)
            problem = "The login respondent ID question is missing.";
        else if (respondent && Multi(ScaleOfQst(pwdQst)))
            problem = "The login respondent ID is multiple answer; must be single.";
        checkFile = problem.empty();
    }
    // Method 6 comes through here as well as through the password block above: its password
    // settings are judged first, then its assigned ID question.
    if (problem.empty() && respondent && method >= 5 && method <= 7) {
        if (l->idQuestion < 1)
            problem = "The login assigned ID question is missing.";
        else if (Multi(ScaleOfQst(l->idQuestion)))
            problem = "The login assigned ID is multiple answer; must be single.";
    }
    // file is filled only from active password settings, so an empty name is caught first and pwd
    // cannot be null where valueCol is set. That write changes the login itself and marks its
    // passwords as coming from a PIN file.
    if (problem.empty() && checkFile) {
        if (file.empty())
            problem = "The login respondent access file name is missing.";
        else if (!std::filesystem::exists(file))
            problem = "The Login respondent access " + file + " does not exist.";
        else if (Pin_GetFileRevision(file.c_str()) == 0)
            problem = "Login respondent access file " + file + " is not a .pin file.";
        else
            pwd->valueCol = -1;
    }
    // The name comparison ignores case and reads baseName from the shared publish paths, which
    // must therefore be prepared before a report login is checked.
    if (problem.empty() && !respondent) {
        const PUBLISH_PATHS* p = Web_Paths();
        if ((l->flags & kUsesSurveyLogin) && Login_Method(Web_Load(&w->login)) == 7)
            problem = "A report login cannot use a survey login which gets its unique ID from "
                      "another application.";
        else if (l->name && strcasecmp(l->name, p->baseName) == 0)
            problem = "A report login cannot have the same name as that used for the survey "
                      "itself.";
    }
    if (problem.empty()) return;
    char tail[64];
    if (respondent)
        std::snprintf(tail, sizeof tail, "  Please edit survey Login before publishing.");
    else
        std::snprintf(tail, sizeof tail, "  Please edit Report Login %d before publishing.", n);
    // The buffer must hold PUB_LOGIN_MSG_SIZE bytes; longer text is cut. For n = 2 the message
    // ends with "Please edit Report Login 2 before publishing."
    std::snprintf(msg, PUB_LOGIN_MSG_SIZE, "%s%s", problem.c_str(), tail);
}

// ---- the checks ----

int COnlineWX31::CheckBeforePublish(int mode, DOCUMENT* doc) {
    // The settings may be null up to the page name test, which reports that case too; the button
    // check and everything after it rely on w being set.
    WEB_SETTINGS* w = doc ? Doc_WebSettings(doc) : nullptr;
    auto stop = [this](const std::string& text) {
        pui::MessageBox(this, text, "Publish Wexform", pui::kMbOk | pui::kMbIconWarning);
        return 0;
    };
    const WEB_HDRFTR* header = w ? Web_Load(&w->header) : nullptr;
    const WEB_HDRFTR* footer = w ? Web_Load(&w->footer) : nullptr;
    if (const char* p = header ? WebHF_Problem(header) : nullptr)
        return stop(std::string("Document's Header ") + p);
    if (!w || Text(w->notices, 5).empty())
        return stop("The survey does not have an HTML name for the pages.  Go to Document "
                    "Properties to enter one.");
    if (const char* p = footer ? WebHF_Problem(footer) : nullptr)
        return stop(std::string("Document's Footer ") + p);
    char problem[300] = "";
    if (!WebBtn_CheckSet(w, problem, int(sizeof problem), 0))
        return stop(std::string("Document's ") + problem);
    // A preview is written locally, so it needs no server site, login or saved project.
    if (mode == 0) return 1;
    return CheckPublish(doc, w);
}

int COnlineWX31::CheckPublish(DOCUMENT* doc, WEB_SETTINGS* w) {
    auto stop = [this](const std::string& text) {
        pui::MessageBox(this, text, kTitle, pui::kMbOk | pui::kMbIconWarning);
        return 0;
    };
    if (Skip_CheckBeforeStart(App_DocList(), this, docNumber_, "publish for Wexform")) return 0;
    const int n = int((w->flagsC & kSiteMask) >> kSiteShift);
    const LOGIN_REC* login = Web_Load(&w->login);
    // Worked out before the site test only to choose its wording: with both undefined the user
    // gets one message about both. A login missing on its own is reported after the site has
    // passed.
    const bool loginSet = login && Login_Method(login) != 0;
    SERVER_SITE* sites = Web_Load(&w->sites);
    // The range test has to come before the site is addressed as sites[n - 1].
    if (n < 1 || n > int(SERVER_SITE_COUNT) || !sites)
        return stop(loginSet ? "No server selected, so cannot publish yet.  Please select a server "
                               "configuration."
                             : "Login rules and server both undefined, so cannot publish yet.  "
                               "Please select a login and a server configuration.");
    SERVER_SITE* site = &sites[n - 1];
    Site_LoadDefinition(site, 0, nullptr);
    if (!Site_IsCompatible(site))
        return stop("The web site selected is not compatible with this Wexform.");
    if (!Site_IsCurrentRevision(site))
        return stop("The web site selected has an earlier server application revision so cannot "
                    "publish to it.  Please select a site matching this Wexform.");
    if (!loginSet)
        return stop("Login rules are undefined, so cannot publish yet.  Please select a login "
                    "configuration.");
    // A popup field of 0 is replaced by 1. This changes the questionnaire's own settings, and the
    // value stays even when a later check stops the publish.
    if ((w->flagsB & kPopupMask) == 0) w->flagsB |= 1u << kPopupShift;
    // Method 7 waits for an ID from another application, so bits 12 to 14 of flagsB must hold 2;
    // 0x2000, for example, gives 2.
    if (Login_Method(login) == 7 && ((w->flagsB >> 12) & 7) != 2)
        return stop("Login is for a unique ID supplied from another application, but the embedded "
                    "launch is not setup to supply it.  Please configure the embedded launch.");
    char msg[PUB_LOGIN_MSG_SIZE] = "";
    Web_PreparePublishPaths(w, site, msg, WEB_MSG_SIZE);
    if (msg[0]) return stop(msg);
    Pub_CheckLogin(Web_Load(&w->login), 0, w, msg);
    if (msg[0]) return stop(msg);
    // k counts the logins that exist, not their slots: with only slots 0 and 3 filled, slot 3 is
    // reported as Report Login 2. It starts at 1 because 0 would mean the respondent login.
    for (int i = 0, k = 0; i < WEB_RPT_LOGINS; i++) {
        LOGIN_REC* r = Web_Load(&w->rptLogins[i]);
        if (!r) continue;
        Pub_CheckLogin(r, ++k, w, msg);
        if (msg[0]) return stop(msg);
    }
    // Plain-text pipe-outs may not share a file.
    std::string pairs;
    const int outs = w->pipeOutCount;
    // Each pair is compared once, with j always above i, and both indexes stay within the array
    // even if the stored count is larger.
    for (int i = 0; i < outs && i < WEB_PIPES; i++)
        for (int j = i + 1; j < outs && j < WEB_PIPES; j++) {
            const DATA_PIPE* a = Web_Load(&w->pipeOut[i]);
            const DATA_PIPE* b = Web_Load(&w->pipeOut[j]);
            if (!a || !b || (a->flags & 15) > 1 || (b->flags & 15) > 1) continue;
            if (!a->fileName || !b->fileName) continue;
            if (strcasecmp(a->fileName, b->fileName) != 0) continue;
            char line[400];
            std::snprintf(line, sizeof line, "\r\n%d-%s and %d-%s share %s", i + 1, a->name, j + 1,
                          b->name, a->fileName);
            // Keeps the list short enough for one message, with 90 characters set aside for the
            // sentence in front. With 880 characters collected, a line of 40 is dropped, since 880
            // + 40 + 90 is over the limit. The first line is at most 399 characters and so always
            // fits, which is why an empty list means no clash.
            if (pairs.size() + std::strlen(line) + 90 < 1000) pairs += line;
        }
    if (!pairs.empty())
        return stop("One or more ASCII Pipe-Outs point to the same file name which is not "
                    "permitted:\r\n" +
                    pairs);
    if ((w->flagsC & kLoadNotices) &&
        (Text(w->notices, 30).empty() || Text(w->notices, 31).empty()))
        return stop("Server load email notices are enabled but no addresses are defined.  Please "
                    "edit Login Notice text.");
    // The local publish folders, made after one question.
    const PUBLISH_PATHS* p = Web_Paths();
    std::string pub = p->publishFolder;
    const std::string root =
        !pub.empty() && pub.back() == '/' ? pub.substr(0, pub.size() - 1) : pub;
    const std::string folders[] = {root, p->contentFolder, p->projectFolder, p->archiveFolder,
                                   p->backupFolder};
    bool asked = false;
    for (std::string f : folders) {
        // The closing slash is dropped for the test and the message, but a lone "/" is kept.
        if (f.size() > 1 && f.back() == '/') f.pop_back();
        if (IsFolder(f)) continue;
        // The question names the first missing folder only; a yes covers the remaining ones, and a
        // no ends the publish.
        if (!asked) {
            char q[400];
            std::snprintf(q, sizeof q, "Local publish-to directory %s does not exist -- create it?",
                          f.c_str());
            if (pui::MessageBox(this, q, kTitle, pui::kMbYesNo | pui::kMbIconQuestion) !=
                pui::kIdYes)
                return 0;
            asked = true;
        }
        // The folder is looked for again after the call, so a creation that reported no error but
        // left nothing behind also stops the publish.
        if (DocSet_Util()->MakeNewDir(f.c_str()) == 1 || !IsFolder(f)) {
            DocSet_Util()->ErrStat_Clear(3);
            return stop("Unable to create local directory " + f + ".");
        }
    }
    // Files of an earlier publish under the same name.
    const std::string base = Escaped(p->baseName) + "*";
    // Any file whose name begins with the base name counts: for "poll" that includes "poll2.htm".
    // The result only adds a sentence to the question below.
    const bool earlier =
        AnyMatch(Escaped(p->contentFolder) + base) || AnyMatch(Escaped(p->projectFolder) + base);
    // A project that has no file yet is saved with a null path. A save that fails or is cancelled
    // ends the publish before anything is written.
    const char* file = Ans_GetDataFilePath(Ans_ProjectDb());
    const bool hasFile = file && *file;
    char q[400];
    std::snprintf(q, sizeof q,
                  "Ready to publish.  The survey project file will be saved %s.%s\r\n\r\nContinue "
                  "with publish?",
                  hasFile ? "with the latest changes" : "first",
                  earlier ? "\r\nFiles from a previous publish with the same names will be "
                            "overwritten."
                          : "");
    if (pui::MessageBox(this, q, kTitle, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return 0;
    if (!Proj_SaveAs(hasFile ? file : nullptr, this, 1, 0)) return 0;
    Proj_SetAutoSaveOk(1);
    return 1;
}

void COnlineWX31::OnPublish() {
    if (!AskUnlockEdits(0)) return;
    DOCUMENT* d = Doc();
    WEB_SETTINGS* w = Web();
    if (!w || !CheckBeforePublish(1, d)) return;
    // The save may have replaced nothing, but read the settings afresh.
    w = Web();
    // Needs no test here because CheckPublish has already refused a missing site list and a number
    // outside it.
    const int n = SiteNumber();
    SERVER_SITE* site = &Web_Load(&w->sites)[n - 1];
    VSTR log;
    log.Initialize(0);
    char errName[WEB_PATH_MAX + 1] = "";
    int rc = 0;
    {
        pui::WaitCursor wait;
        rc = Web_Publish31(w, d, errName, &log);
    }
    // The mark follows the latest attempt, so a failed publish clears what an earlier success had
    // set.
    if (rc == 0)
        site->flags |= kSiteSucceeded;
    else
        site->flags &= ~kSiteSucceeded;
    int offerLock = 0;
    if (rc != 0) {
        Pub_ReportPublishFailure(this, &log, rc, errName);
    } else {
        // Locking the questionnaire is offered only after a success, and only when it is not
        // locked already.
        offerLock = Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1) ? 0 : 1;
    }
    const char* text = log.GetTxt(0);
    Pub_RunPublishResults(this, d, n, text ? text : "", rc == 0, offerLock, ftp_, &openAfter_);
    // The log is freed after the results dialog has returned, because the text shown there comes
    // from it. A failed publish leaves the setup dialog open so the user can correct the settings
    // and try again.
    log.DeAlloc();
    if (rc == 0) EndDialog(1);
}
