// A published survey's server sites against the local servers of
// svr_site.py: web settings with three sites of the survey "svy" (1 an own
// server over FTP, 2 the hosting service, 3 a folder site), their
// definitions in the test's settings store, the publish folder in the
// test's folder, and helpers that write the answers of the server scripts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "../publish_net/publish_fixture.h"
#include "project/websettings.h"
#include "publish/sites_def.h"
#include "publish/svr_status.h"
#include "util/packedstr.h"
#include "webgen/web_paths.h"

// The sites, their definitions and the script answers, for a fixture that
// has started the utility object (u) and made the web settings.
struct SiteBench {
    enum { kOwn = 1, kHosted = 2, kLocal = 3 };

    static NetServers& Servers() { return NetServers::Get(); }
    static int ServerPort(const char* name) { return Servers().Port(name); }

    // The settings store and key folder in folder, the servers' CA, the
    // three sites in web (site 1 selected) and the publish folder.
    void StartBench(const std::string& folder, MORVELL_UTIL& u, WEB_SETTINGS* w) {
        root = folder;
        web = w;
        ASSERT_TRUE(Servers().Ok()) << "the local servers did not start";
        Servers().ClearRoot();
        std::error_code ec;
        std::filesystem::remove_all(Servers().Work() + "/http", ec);
        std::filesystem::create_directories(Servers().Work() + "/http");
        if (!settings) {
            store =
                std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", folder + "/cfg");
            env.settings = store.get();
            App_SetEnv(&env);
            Site_SetKeyFolder(folder.c_str());
            settings = store.get();
        }
        settings->WriteString("Internet", "CaFile", Servers().Text("ca"));
        const std::string https = "https://127.0.0.1:" + std::to_string(ServerPort("https"));
        settings->WriteString("Hosting", "WebHost", https);
        settings->WriteString("Hosting", "ControlPanel", https + "/kvcp/");
        pub = folder + "/pub/";
        folderServer = folder + "/server/";
        for (const std::string& d :
             {pub + "Project/DataArchive", pub + "Project/Backup", pub + "Content",
              folderServer + "data/svy", folderServer + "www/svy"})
            std::filesystem::create_directories(d);
        ReplaceStrIdxPS(&web->notices, "Visitor survey", 5);
        if (!web->sites) {
            void* block = nullptr;
            u.ShoAlloc(&block, int32_t(SERVER_SITE_COUNT * sizeof(SERVER_SITE)));
            ASSERT_NE(block, nullptr);
            web->sites = static_cast<SERVER_SITE*>(block);
            for (size_t i = 0; i < SERVER_SITE_COUNT; i++)
                Doc_InitSite(&web->sites[i]);
        }
        const std::string http = "http://127.0.0.1:" + std::to_string(ServerPort("http")) + "/";
        Define(kOwn, "Our server", 2, http, "www/", "data/",
               "ftp://127.0.0.1:" + std::to_string(ServerPort("ftp")) + "/");
        Define(kHosted, "Kestrova", 3, "", "", "",
               "ftp://127.0.0.1:" + std::to_string(ServerPort("ftps")) + "/");
        Define(kLocal, "Office folder", 1, http, folderServer + "www/", folderServer + "data/", "");
        Select(kOwn);
    }
    void StopBench() {
        Web_ClearPublishPaths();
        if (store) {
            Site_SetKeyFolder(nullptr);
            App_SetEnv(nullptr);
            settings = nullptr;
            store.reset();
        }
    }

    // Definition n in the settings store: the survey sub-address
    // "surveys/", the load folders and FTP address given, the servers'
    // account, plain FTP allowed.
    static void WriteDefinition(pui::Settings& st, int n, const std::string& name, int location,
                                const std::string& url, const std::string& svyLoad,
                                const std::string& projLoad, const std::string& ftpAddr) {
        char section[SITE_SECTION_SIZE];
        Site_SectionName(n, section);
        SITE_DEF def;
        def.name = name;
        def.location = location;
        def.revision = SITE_PROGRAM_REVISION;
        def.siteUrl = url;
        def.svySubUrl = "surveys/";
        def.libSubUrl = "/wxlib/";
        def.svyScriptDir = "/srv/www/";
        def.projScriptDir = "/srv/data/";
        def.svyLoadDir = svyLoad;
        def.projLoadDir = projLoad;
        if (Site_Highest() < n) st.WriteInt("WX31_Sites", "Highest", n);
        ASSERT_TRUE(Site_WriteDefinition(section, def));
        SITE_FTP_KEYS k;
        k.address = ftpAddr;
        k.user = NetServers::User();
        k.password = NetServers::Password();
        k.passive = 1;
        k.savePassword = 1;
        ASSERT_TRUE(Site_WriteFtp(section, k));
        st.WriteInt(section, "FtpPlainOk", 1);
    }
    // Definition n and site n of the settings (the survey folders "svy/").
    void Define(int n, const std::string& name, int location, const std::string& url,
                const std::string& svyLoad, const std::string& projLoad,
                const std::string& ftpAddr) {
        WriteDefinition(*settings, n, name, location, url, svyLoad, projLoad, ftpAddr);
        SERVER_SITE* s = &web->sites[n - 1];
        s->flags = SITE_IN_USE;
        std::snprintf(s->name, sizeof s->name, "%s", name.c_str());
        ReplaceStrIdxPS(&s->settings, pub.c_str(), SITE_PUBLISH_FOLDER);
        ReplaceStrIdxPS(&s->settings, "svy", SITE_BASE_NAME);
        ReplaceStrIdxPS(&s->settings, location == 3 ? "acme" : "svy/", SITE_UPLOAD_FOLDER);
        ReplaceStrIdxPS(&s->settings, "svy/", SITE_DOWNLOAD_FOLDER);
        ReplaceStrIdxPS(&s->settings, "Adm1n-Secret", SITE_ADMIN_PASSWORD);
        ASSERT_EQ(Site_LoadDefinition(s, 0, nullptr), 1);
    }
    SERVER_SITE* Site(int n) { return &web->sites[n - 1]; }
    void Select(int n) {
        web->flagsC = (web->flagsC & ~(15u << 9)) | (uint32_t(n) << 9);
        char msg[WEB_MSG_SIZE] = "";
        Web_PreparePublishPaths(web, Site(n), msg, sizeof msg);
        EXPECT_STREQ(msg, "");
    }

    // The folder of the survey's scripts on the web server of site n.
    static std::string ScriptFolder(int n) { return n == kHosted ? "acme/" : "surveys/svy/"; }
    // The answer of a script request ("status", "data_files", ...).
    static void Answer(int n, const std::string& script, const std::string& req,
                       const std::string& body) {
        NetServers::WriteFile(HttpPath(ScriptFolder(n) + script + "." + req), body);
    }
    static void StatusAnswer(int n, const std::string& body) {
        Answer(n, "svy-zq-download.asp", "status", body);
    }
    // A file the hosting service's download script serves (sub "DataArchive"
    // or "Backup").
    static void ScriptFile(const std::string& sub, const std::string& name,
                           const std::string& bytes) {
        NetServers::WriteFile(HttpPath(ScriptFolder(kHosted) + "files/" + sub + "/" + name), bytes);
    }
    static std::string HttpPath(const std::string& rel) {
        const std::string p = Servers().Work() + "/http/" + rel;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        return p;
    }
    static std::string Posts() {
        return NetServers::ReadFile(Servers().Work() + "/http/posts.log");
    }

    // A usable status: live mode, the revision of the program.
    static std::string LiveStatus(const std::string& extra = "") {
        return std::string("CfgRev=") + SITE_PROGRAM_REVISION +
               "\r\nMode=2\r\nNewCfg=F\r\nSwitchedLocal=20240101080000\r\n"
               "SwitchedUtc=20240101130000\r\n" +
               extra;
    }

    pui::Settings* settings = nullptr; // the fixture's own store, or this one's
    std::unique_ptr<pui::Settings> store;
    APP_ENV env;
    WEB_SETTINGS* web = nullptr;
    std::string root, pub, folderServer;
};

class SvrSites : public PublishNet, protected SiteBench {
protected:
    void SetUp() override {
        PublishNet::SetUp();
        if (HasFatalFailure()) return;
        SiteBench::settings = PublishNet::settings.get();
        WEB_SETTINGS* w = nullptr;
        ASSERT_EQ(Web_NewSettings(&w), 0);
        StartBench(dir, util, w);
    }
    void TearDown() override {
        StopBench();
        WEB_SETTINGS* w = SiteBench::web;
        Doc_FreeWebSettings(&w);
        PublishNet::TearDown();
    }
    using SiteBench::settings;
    using SiteBench::web;

    void StartStatus(SERVER_STATUS* st, int n) {
        Pub_ClearServerStatus(st);
        st->web = web;
        st->site = Site(n);
        st->ftp = ftp;
    }
};
