// Web site definitions in a settings store and a key folder of the test's
// own, with the utility object started; and a local web site (http_site.py)
// serving a folder of the test.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "appstate/appglob.h"
#include "platform/ui/testing/script.h"
#include "platform/ui/ui.h"
#include "project/sites.h"
#include "publish/sites_def.h"
#include "tests/util/child_server.h"
#include "tests/util/util_start.h"

#ifndef ZQ_HTTP_SITE
// This becomes the first argument of the child's command line; a build that defines the macro
// keeps its own value.
#define ZQ_HTTP_SITE ""
#endif

// One server for the test program, serving a folder that the tests fill.
class HttpSite {
public:
    // The server starts at the first call and stops when the static is destroyed at program exit,
    // so files that one test writes are still served in later tests.
    static HttpSite& Get() {
        static HttpSite s;
        return s;
    }
    int Port() const { return port_; }
    const std::string& Root() const { return root_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path p = root_ + "/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

private:
    // A failed mkdtemp, or a first line from the child that does not begin with a number, leaves
    // Port() at 0; a line "8123" makes it 8123.
    HttpSite() {
        char tmpl[] = "/tmp/zq_site_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        root_ = tmpl;
        std::string line = child_.Start({ZQ_HTTP_SITE, root_});
        port_ = std::atoi(line.c_str());
    }
    // The child is stopped before its folder is removed. The error_code overload keeps a failed
    // removal from throwing out of a destructor.
    ~HttpSite() {
        child_.Stop(false);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string root_;
    ChildServer child_;
    int port_ = 0;
};

// A settings store and a key folder of the test's own, in a new folder.
struct SiteSettings {
    bool StartSettings() {
        char tmpl[] = "/tmp/zq_sites_XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir = tmpl;
        settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", dir + "/cfg");
        env.settings = settings.get();
        App_SetEnv(&env);
        Site_SetKeyFolder(dir.c_str());
        return true;
    }
    // App_SetEnv was given the address of env, a member of this fixture, so the global is set back
    // to null before the fixture goes away.
    void StopSettings() {
        Site_SetKeyFolder(nullptr);
        App_SetEnv(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static std::string Section(int n) {
        char s[SITE_SECTION_SIZE];
        Site_SectionName(n, s);
        return s;
    }
    std::string dir;
    std::unique_ptr<pui::Settings> settings;
    APP_ENV env;
};

class SiteStore : public ::testing::Test, protected SiteSettings {
protected:
    // A failed ASSERT here makes gtest skip the test body, but TearDown still runs. The hosting
    // address is set to the loopback interface, so no test using it can leave the machine.
    void SetUp() override {
        pui::EnsureApp();
        ASSERT_TRUE(StartTestUtil(Util()));
        ASSERT_TRUE(StartSettings());
        settings->WriteString("Hosting", "FtpAddr", "ftp://127.0.0.1:1/");
    }
    // An error left in the utility object fails the test that caused it. The object is a static
    // shared by all tests of this fixture, so the errors are then cleared to keep the next test
    // from being blamed.
    void TearDown() override {
        EXPECT_EQ(Util().ErrStat_HowMany(), 0)
            << "error left: " << std::hex << Util().ErrStat_GetErr(0);
        Util().ErrStat_Clear(3);
        StopSettings();
    }
    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }
    // A definition written as the dialog writes it; keys given override.
    void Define(int n, const std::string& name, int location, const std::string& revision,
                const std::map<std::string, std::string>& keys = {}) {
        std::string s = Section(n);
        // The number is only ever raised: defining site 3 and then site 1 leaves it at 3.
        if (Site_Highest() < n) settings->WriteInt("WX31_Sites", "Highest", n);
        settings->WriteString(s, "Name", name);
        settings->WriteInt(s, "Location", location);
        settings->WriteString(s, "Revision", revision);
        std::map<std::string, std::string> texts = {{"SiteURL", "http://www.example.com/"},
                                                    {"SvySubURL", "surveys/"},
                                                    {"LibSubURL", "lib/"},
                                                    {"SvyScriptDir", "/srv/www/surveys/"},
                                                    {"ProjScriptDir", "/srv/data/"},
                                                    {"SvyLoadDir", "www/surveys/"},
                                                    {"ProjLoadDir", "data/"}};
        // Keys missing from the table above are added, not ignored. As these writes come last, a
        // "Name" or "Revision" given here also replaces the one written from the parameters.
        for (const auto& [k, v] : keys)
            texts[k] = v;
        for (const auto& [k, v] : texts)
            settings->WriteString(s, k, v);
    }
    std::string Key(int n, const char* key) { return settings->GetString(Section(n), key); }
};
