#include "webgen/web_publish.h"

#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange/exp_pml.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "project/docaccess.h"
#include "project/project.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/webrpt_help.h"
#include "publish/sites_def.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_ref.h"
#include "webgen/web_assets.h"
#include "webgen/web_config.h"
#include "webgen/web_config_pages.h"
#include "webgen/web_css.h"
#include "webgen/web_gfx.h"
#include "webgen/web_page.h"
#include "webgen/web_pagetiles.h"
#include "webgen/web_paths.h"
#include "webgen/web_publog.h"
#include "webgen/web_qint.h"
#include "webgen/web_qnames.h"
#include "webgen/web_rptpages.h"
#include "webgen/web_site.h"
#include "webgen/web_sitepages.h"
#include "webgen/web_userfiles.h"
#include "webgen/web_framepages.h"

using namespace projutil;
using webq::Fmt;
using webq::Put;

namespace {

enum : uint16_t { kSrcPublish = 0xD1A3, kSrcPreview = 0xD1A4, kSrcReports = 0xD167 };

bool Hosted(const SERVER_SITE* s) {
    return s && (s->flags & SITE_ACCESS_MASK) == SITE_HOSTED;
}

// Embedded launch (mode word bits 12-14): 2 is "only".
bool LaunchOnly(const WEB_SETTINGS* w) {
    return ((w->flagsB >> 12) & 7) == 2;
}

// The local clock's reading as a file time (the UTC time shifted by the
// zone offset of that moment).
uint64_t LocalShifted(uint64_t utc) {
    pbase::LocalTime lt;
    if (!pbase::FileTimeToLocal(utc, lt)) return utc;
    // Days from 1601-01-01 of the civil date (proleptic Gregorian).
    const int y = lt.month <= 2 ? lt.year - 1 : lt.year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (lt.month + (lt.month > 2 ? -3 : 9)) + 2) / 5 + lt.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days1970 = int64_t(era) * 146097 + doe - 719468;
    const int64_t secs = days1970 * 86400 + lt.hour * 3600 + lt.minute * 60 + lt.second;
    return pbase::kFileTimeUnixEpoch + uint64_t(secs) * 10000000ULL +
           uint64_t(lt.millisecond) * 10000ULL + utc % 10000ULL;
}

// The state of one publish: the step's path (named in the error-name buffer
// when the step fails) and what the clean-up closes and frees.
struct PUBLISH_RUN {
    WEB_SETTINGS* w;
    DOCUMENT* doc;
    MORVELL_UTIL* u;
    char* errName;
    VSTR* log;
    SERVER_SITE* site = nullptr;
    std::string step; // path of the file being written
    WEB_OUT* page = nullptr;
    WEB_OUT* cfg = nullptr;
    VSTR ansTests{};
    PROJ_HIST_ENTRY hist{};
    bool histMade = false;
    int gridSets = 0, scSets = 0;

    // The result of a step: its own, else the error it left pending.
    int Check(int rc) {
        if (rc) return rc;
        return Pending(u) ? Leave(u, kSrcPublish) : 0;
    }
    // A path of folder and name; 3 when it would pass 260 characters.
    int Path(std::string* out, const char* folder, const std::string& name) {
        *out = std::string(folder) + name;
        step = *out;
        return out->size() > size_t(WEB_PATH_MAX) ? 3 : 0;
    }
    // A copy of a file the program ships: a failure names the shipped file
    // when that is what is missing or unreadable, else the copy.
    int Copy(const std::string& from, const std::string& to) {
        step = to;
        if (from.size() > size_t(WEB_PATH_MAX) || to.size() > size_t(WEB_PATH_MAX)) return 3;
        const int rc = Check(WebOut_CopyFile(u, from.c_str(), to.c_str()));
        if (rc && !pbase::File().Open(from, pbase::OpenMode::Read)) step = from;
        return rc;
    }
    static void Delete(const std::string& path) { WebOut_Delete(path.c_str()); }
};

int PublishSteps(PUBLISH_RUN& r) {
    WEB_SETTINGS* w = r.w;
    DOCUMENT* doc = r.doc;
    MORVELL_UTIL* u = r.u;
    const PUBLISH_PATHS* p = Web_Paths();
    const std::string C = p->contentFolder, P = p->projectFolder, B = p->baseName;
    const std::string G = App_GetProgDir();
    const bool hosted = Hosted(r.site);
    char** content = &Web_ContentUploads;
    char** project = &Web_ProjectUploads;
    std::string path;
    int rc = 0;

    // Log head, the role questions, the line buffer and the name digits.
    if ((rc = r.Check(Web_WritePublishLogHead31(w, r.log, r.site)))) return rc;
    Qst_MakeWebRoleQsts(Qst_ProjectStore());
    if ((rc = r.Check(0))) return rc;
    if ((rc = r.Check(Web_AllocLineBuf(u)))) return rc;
    WebSet_SetDigits(w, 4, 3, 4);

    // Main survey page.
    if ((rc = r.Path(&path, C.c_str(), B + ".asp"))) return rc;
    if ((rc = r.Check(Web_WriteMainPage31(w, path.c_str(), r.log, r.site)))) return rc;
    Web_AddUploadName(content, B.c_str(), ".asp");

    // Service pages: the pre-upload page for the hosting service, the
    // control-panel download page for an own server.
    std::string download, utc, extra;
    if ((rc = r.Path(&download, C.c_str(), B + "-zq-download.asp")) ||
        (rc = r.Path(&utc, C.c_str(), "svr-local-to-utc.asp")) ||
        (rc = r.Path(&extra, C.c_str(), hosted ? "kv-pre-upload.asp" : B + "-cp-download.asp")))
        return rc;
    r.step = download;
    if ((rc = r.Check(Web_WriteServicePages31(w, download.c_str(), hosted ? extra.c_str() : nullptr,
                                              utc.c_str(), hosted ? nullptr : extra.c_str(), r.log,
                                              r.site))))
        return rc;
    Web_AddUploadName(content, B.c_str(), "-zq-download.asp");
    Web_AddUploadName(content, "svr-local-to-utc.asp", nullptr);
    if (hosted)
        Web_AddUploadName(content, "kv-pre-upload.asp", nullptr);
    else
        Web_AddUploadName(content, B.c_str(), "-cp-download.asp");

    // Control panel.
    if ((rc = r.Path(&path, C.c_str(), B + "-cp.asp"))) return rc;
    if (hosted) {
        PUBLISH_RUN::Delete(path);
    } else {
        if ((rc = r.Check(Web_WriteControlPanel31(w, path.c_str(), r.log)))) return rc;
        Web_AddUploadName(content, B.c_str(), "-cp.asp");
    }

    // Pause, error and resume pages.
    if ((rc = r.Path(&path, C.c_str(), B + "-pause.asp"))) return rc;
    if (w->flagsA & WEB_A_NO_PAUSE) {
        PUBLISH_RUN::Delete(path);
    } else {
        if ((rc = r.Check(Web_WritePausePage31(w, path.c_str(), r.log, r.site)))) return rc;
        Web_AddUploadName(content, B.c_str(), "-pause.asp");
    }
    if ((rc = r.Path(&path, C.c_str(), B + "-error.asp"))) return rc;
    if ((rc = r.Check(Web_WriteErrorPage31(w, path.c_str(), r.log, r.site)))) return rc;
    Web_AddUploadName(content, B.c_str(), "-error.asp");
    if ((rc = r.Path(&path, C.c_str(), B + "-resume.asp"))) return rc;
    if ((rc = r.Check(Web_WriteResumePage31(w, path.c_str(), r.log, r.site)))) return rc;
    Web_AddUploadName(content, B.c_str(), "-resume.asp");

    // The tagged-format copy of the questionnaire. The export replaces the
    // copy through the batch as the other files do, its syncs among the
    // batch's: a publish that fails later puts the old copy back.
    if ((rc = r.Path(&path, P.c_str(), B + ".pm3"))) return rc;
    pbase::SyncBatch* batch = WebOut_Batch();
    if ((rc = r.Check(ExpPml_WriteDefinitions(doc, path.c_str(), batch)))) return rc;
    Web_AddUploadName(project, B.c_str(), ".pm3");
    r.log->AddStrs("\r\n");

    // Project index.
    if ((rc = r.Path(&path, P.c_str(), "index.htm"))) return rc;
    if (p->sameFolder && !LaunchOnly(w)) {
        PUBLISH_RUN::Delete(path);
    } else {
        if ((rc = r.Copy(G + "Template_WX_indexnosvy.txt", path))) return rc;
        Web_AddUploadName(project, "index.htm", nullptr);
    }

    // The configuration file, open until its tail is written.
    if ((rc = r.Path(&path, P.c_str(), B + ".cfg"))) return rc;
    const std::string cfgPath = path;
    if ((rc = r.Check(Web_WriteConfigHead31(w, path.c_str(), &r.cfg, project, r.errName, r.site))))
        return rc;
    Web_AddUploadName(project, B.c_str(), ".cfg");

    // Images, the page script and the site's assets.
    for (const char* image : {"wxspacer.gif", "wx_checkmark.gif", "wx_no_checkmark.gif"}) {
        r.step.clear();
        if ((rc = r.Check(Web_CopySiteAsset(w, image, 0, image, content, r.errName)))) return rc;
    }
    // The script is published in the content folder, so a stale copy is
    // looked for there.
    if ((rc = r.Path(&path, C.c_str(), B + ".js"))) return rc;
    if (hosted) {
        PUBLISH_RUN::Delete(path);
    } else {
        r.step.clear();
        if ((rc = r.Check(
                 Web_CopySiteAsset(w, "Wexform.js", 1, (B + ".js").c_str(), content, r.errName))))
            return rc;
    }
    r.step.clear();
    if ((rc = r.Check(Web_CopySiteAssets31(w, content, r.site, r.errName)))) return rc;

    // The survey pages.
    PAGE_LIST* pl = w->pageList;
    std::vector<uint8_t> qstSet(WEB_QST_SET_BITS / 8);
    for (int n = 1; n <= pl->pages; ++n) {
        const PAGE_ENTRY* e = PageList_GetPage(pl, n);
        if (!e) return Fail(u, kSrcPublish, MVERR_DATA);
        if (n == 1) {
            if (LaunchOnly(w)) {
                if ((rc = r.Copy(G + "Template_WX_indexnosvy.txt", C + "index.htm"))) return rc;
                Web_AddUploadName(content, "index.htm", nullptr);
            } else {
                if ((rc = r.Path(&path, C.c_str(), "index.asp"))) return rc;
                if ((rc = r.Check(Web_WriteIndexPage31(w, path.c_str(), 0, r.log, r.site))))
                    return rc;
                Web_AddUploadName(content, "index.asp", nullptr);
                if (hosted) {
                    PUBLISH_RUN::Delete(C + "index.htm");
                } else {
                    if ((rc = r.Copy(G + "Template_WX_indextosvy.txt", C + "index.htm"))) return rc;
                    Web_AddUploadName(content, "index.htm", nullptr);
                }
            }
            if ((rc = r.Path(&path, C.c_str(), B + "-index.asp"))) return rc;
            if ((rc = r.Check(Web_WriteIndexPage31(w, path.c_str(), 1, r.log, r.site)))) return rc;
            Web_AddUploadName(content, B.c_str(), "-index.asp");
            r.step.clear();
            if ((rc = r.Check(Web_CopyGraphicFiles(doc, C.c_str(), r.log, r.errName, content))))
                return rc;
        }
        const int role = PageList_PageRole(pl, n);

        const std::string pageName = B + "-" + std::to_string(n) + ".asp";
        if ((rc = r.Path(&path, C.c_str(), pageName))) return rc;
        if ((rc = r.Check(WebSet_FileOpen(w, path.c_str(), MV_GENERIC_WRITE, &r.page, 1))))
            return rc;
        Web_AddUploadName(content, pageName.c_str(), nullptr);
        if ((rc = r.Check(Web_WritePageHead31(w, r.page, n, r.site)))) return rc;

        r.step = cfgPath;
        r.ansTests.DeAlloc();
        r.ansTests.Initialize(0);
        if ((rc = r.Check(Web_WriteConfigPage31(w, r.cfg, n, &r.ansTests, r.log)))) return rc;
        r.step = path;

        std::fill(qstSet.begin(), qstSet.end(), 0);
        if (n == 1 && role != PAGE_ROLE_CLOSING) {
            int login[3] = {};
            Doc_GetLoginQsts(w, login);
            for (int q : login)
                if (q > 0 && q < WEB_QST_SET_BITS) qstSet[size_t(q / 8)] |= uint8_t(1u << (q % 8));
        }
        for (int t = e->firstTile; t < e->firstTile + e->tileCount; ++t) {
            if (Web_IsAnsSummaryTile(doc->body, t)) {
                TILE_REF ref{};
                Tile_GetRef(doc->body, &ref, t, Qst_ProjectStore());
                rc = Web_WriteAnswerSummary31(w, r.page, doc->body, &ref, n, r.errName);
            } else {
                rc = Web_WriteTiles31(w, r.page, doc->body, &t, qstSet.data(), &r.gridSets,
                                      &r.scSets, r.ansTests.pText ? r.ansTests.pText : "",
                                      r.errName);
            }
            if ((rc = r.Check(rc))) return rc;
        }
        r.ansTests.DeAlloc();
        if ((rc = r.Check(Web_WritePageEnd31(w, r.page, n, 0, r.site)))) return rc;
        if ((rc = r.Check(WebSet_FileClose(w, &r.page)))) return rc;

        r.step = cfgPath;
        if ((rc = r.Check(Web_WriteConfigQuestions31(w, r.cfg, n, qstSet.data())))) return rc;
    }

    // Report pages, the configuration tail and the style sheet.
    r.step.clear();
    if ((rc = r.Check(
             Web_PublishReportPages31(w, r.cfg, r.log, content, project, r.site, r.errName))))
        return rc;
    r.step = cfgPath;
    if ((rc = r.Check(Web_WriteConfigTail31(w, r.cfg, r.log, project, r.errName, r.site, r.gridSets,
                                            r.scSets))))
        return rc;
    if ((rc = r.Check(WebSet_FileClose(w, &r.cfg)))) return rc;

    if ((rc = r.Path(&path, C.c_str(), B + ".css"))) return rc;
    if ((rc = r.Check(WebSet_FileOpen(w, path.c_str(), MV_GENERIC_WRITE, &r.page, 1)))) return rc;
    if ((rc = r.Check(WebCss_WriteStyleSheet(WebCss_Reg(), r.page)))) return rc;
    if ((rc = r.Check(WebSet_FileClose(w, &r.page)))) return rc;
    Web_AddUploadName(content, B.c_str(), ".css");
    r.log->AddStrs("\r\n    Output CSS file\r\n");

    // Every file of the content folder is written: a staged one takes its
    // place.
    if (batch && !batch->Commit(&r.step)) return 1;

    // The files of the user's copied from outside the project folder, and
    // those refused.
    r.log->AddStrs(Web_TakeFileNotes().c_str());

    // History entry: the publish folder and base name, the log so far and
    // the project file's last-write time.
    r.step.clear();
    const std::string where = std::string(p->publishFolder) + B;
    u->ShoStrCpy(&r.hist.text, where.c_str());
    u->ShoStrCpy(&r.hist.log, r.log->pText ? r.log->pText : "");
    r.hist.secondTime = logtext::ProjectSaved().time;
    if (PROJ_HISTORY* h = Proj_History(Proj_Get())) {
        if ((rc = r.Check(Proj_AddExportHist(h, &r.hist)))) return rc;
        r.histMade = false;
        std::memset(&r.hist, 0, sizeof r.hist);
    }

    // The publish log beside the site: best effort.
    const std::string logPath = std::string(p->publishFolder) + "publish_log.txt";
    const char* text = r.log->pText ? r.log->pText : "";
    if (logPath.size() > size_t(WEB_PATH_MAX) ||
        !pbase::WriteFileAtomic(logPath, text, std::strlen(text), WebOut_Batch()))
        r.log->AddStrs(("\r\n\r\nWARNING: Unable to write log as " + logPath + "\r\n").c_str());
    return 0;
}

} // namespace

int Web_Publish31(WEB_SETTINGS* w, DOCUMENT* doc, char* errName, VSTR* log) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (Refuse(u, kSrcPublish)) return TopErr(u);
    if (!w) return Fail(u, kSrcPublish, MVERR_NULL_OBJECT);
    if (!doc || !doc->body || !errName || !log) return Fail(u, kSrcPublish, MVERR_RANGE);
    if (doc->body->count < 1 || !w->pageList) return 3;

    PUBLISH_RUN r{w, doc, u, errName, log, nullptr, {}};
    Web_ClearFileNotes();
    WebSet_SetDoc(w, doc);
    errName[0] = 0;
    w->flagsD &= ~WEB_D_ANS_SUMMARY;
    w->flagsA &= ~WEB_A_STATIC_FORM;
    int rc = 0;
    const int n = int((w->flagsC >> 9) & 15);
    SERVER_SITE* site =
        w->sites && n >= 1 && n <= int(SERVER_SITE_COUNT) ? &w->sites[n - 1] : nullptr;
    if (!site || !site->settings || !site->definition || !WebSite_IsUsable(site)) {
        WebSet_SetDoc(w, nullptr);
        return Fail(u, kSrcPublish, MVERR_DATA);
    }
    r.site = site;
    // Every page head names the same saved project file.
    Web_HoldProjectFile();
    // The site's files replace their targets without a sync each; the
    // folders they went into are synced once, after the clean-up.
    pbase::SyncBatch batch;
    WebOut_SetBatch(&batch);
    // An empty content folder (the site's first publish) is written as a
    // whole beside it and appears at once when the publish has written
    // every page; so is an empty project folder, whose files then need no
    // names of their own on the way either. A project folder that holds the
    // server's data folders takes its few files one by one.
    batch.Stage(Web_Paths()->contentFolder);
    batch.Stage(Web_Paths()->projectFolder);
    Proj_InitExportHist(u, &r.hist, 2);
    r.histMade = true;
    WebCss_Begin(WebCss_Reg(), doc);
    if (!(rc = r.Check(0))) {
        u->ShoFree(&site->pending1);
        u->ShoFree(&site->pending2);
        Web_DropUploads();
        const uint64_t now = pbase::NowFileTime(), local = LocalShifted(now);
        site->lastPublish[0] = uint32_t(now);
        site->lastPublish[1] = uint32_t(now >> 32);
        site->lastPublish[2] = uint32_t(local);
        site->lastPublish[3] = uint32_t(local >> 32);
        // The history entry carries the site's publish time: the advanced
        // upload finds the log of the site's last publish by it.
        r.hist.opTime = now;
        const MV_FILETIME stamp{uint32_t(now), uint32_t(now >> 32)};
        Web_SetPublishStamp(&stamp);
        rc = PublishSteps(r);
    }

    // Clean-up, on success and failure alike.
    Web_ReleaseProjectFile();
    WebCss_WriteStyleSheet(WebCss_Reg(), nullptr);
    Web_FreeLineBuf();
    r.ansTests.DeAlloc();
    // A failed publish leaves the site as it was before it: the files it
    // replaced or removed are put back.
    for (WEB_OUT** out : {&r.page, &r.cfg}) {
        if (rc)
            WebOut_Discard(out);
        else
            WebOut_Close(out);
    }
    WebOut_SetBatch(nullptr);
    if (rc)
        batch.Revert();
    else
        batch.Finish();
    if (r.histMade) {
        u->ShoFree(&r.hist.text);
        u->ShoFree(&r.hist.log);
    }
    if (rc) {
        if (!errName[0]) std::snprintf(errName, WEB_PATH_MAX + 1, "%s", r.step.c_str());
        log->AddStrs(Web_TakeFileNotes().c_str());
        Web_DropUploads();
    } else {
        Web_HandUploadsToSite(site);
    }
    WebSet_SetDoc(w, nullptr);
    return rc;
}

int Web_PublishReportPages31(WEB_SETTINGS* w, WEB_OUT* cfg, VSTR* log, char** contentList,
                             char** projectList, const SERVER_SITE* site, char* errName) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (Refuse(u, kSrcReports)) return TopErr(u);
    if (!w) return Fail(u, kSrcReports, MVERR_NULL_OBJECT);
    if (!log || !contentList || !projectList) return Fail(u, kSrcReports, MVERR_NULL_ARG);
    if (!cfg) return Fail(u, kSrcReports, MVERR_NULL_HOLDER);
    const int reports = Doc_CountWebRpts(w, 0);
    if (reports < 1) return 0;
    log->AddStrs(
        Fmt("\r\n    %d Login and Report pages defined for the project\r\n\r\n", reports).c_str());
    const std::string C = Web_Paths()->contentFolder;
    int chart = 0, list = 0;
    auto fail = [&](int rc, const std::string& path) {
        if (errName && !errName[0]) std::snprintf(errName, WEB_PATH_MAX + 1, "%s", path.c_str());
        return rc;
    };
    auto check = [&](int rc) { return rc ? rc : Pending(u) ? Leave(u, kSrcReports) : 0; };
    for (int i = 1; i <= WEB_RPT_LOGINS; ++i) {
        const std::vector<WEB_RPT_NUM> mine = Web_LoginReports(w, i);
        const LOGIN_REC* login = w->rptLogins[i - 1];
        if (mine.empty() || !login) continue;
        const std::string L = login->name ? login->name : "";
        std::string name = L + ".asp";
        if (int rc = check(Web_WriteRptLoginAccess31(w, (C + name).c_str(), i, login, log, site)))
            return fail(rc, C + name);
        Web_AddUploadName(contentList, name.c_str(), nullptr);
        name = Fmt("%s-rpt-login-%d.asp", L.c_str(), i);
        if (int rc = check(Web_WriteRptSelectPage31(w, (C + name).c_str(), i, login, log, site)))
            return fail(rc, C + name);
        Web_AddUploadName(contentList, name.c_str(), nullptr);
        if (int rc = check(Web_WriteConfigRptLogin31(w, cfg, projectList, errName, i, login)))
            return fail(rc, WebOut_Path(cfg));
        for (const WEB_RPT_NUM& r : mine) {
            name = Fmt("%s-rpt-%d.asp", L.c_str(), r.number);
            const std::string path = C + name;
            const int kind = int(r.report->flags & WEBRPT_F_KIND);
            int rc = 0;
            if (kind == 1)
                rc = Web_WriteFigureReport31(w, r.number, r.report, login, path.c_str(), log,
                                             &chart, &list, site);
            else if (kind == 2)
                rc = Web_WriteActivityReport31(w, r.number, i, r.report, path.c_str(), log, site);
            if ((rc = check(rc))) return fail(rc, path);
            if (kind == 1 || kind == 2) Web_AddUploadName(contentList, name.c_str(), nullptr);
            if ((rc = check(Web_WriteConfigReport31(w, cfg, r.number, r.report))))
                return fail(rc, WebOut_Path(cfg));
        }
    }
    if (chart || list) {
        const std::string line =
            Fmt("\r\nInstant_Reports\t%s%s\r\n", chart ? "D" : "", list ? "W" : "");
        if (int rc = check(Put(cfg, line))) return fail(rc, WebOut_Path(cfg));
    }
    return 0;
}
