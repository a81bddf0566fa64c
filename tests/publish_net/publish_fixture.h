// The transfer modules with a settings store and a key folder of the
// test's own, the utility object started, the local servers and the CA of
// their certificates in the settings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../platform_net/net_servers.h"
#include "appstate/appglob.h"
#include "platform/ui/testing/script.h"
#include "platform/ui/ui.h"
#include "project/sites.h"
#include "publish/inet.h"
#include "tests/util/util_start.h"

class PublishNet : public ::testing::Test {
protected:
    void SetUp() override {
        pui::EnsureApp();
        ASSERT_TRUE(StartTestUtil(util));
        ASSERT_TRUE(S().Ok()) << "the local servers did not start";
        S().ClearRoot();
        char tmpl[] = "/tmp/zq_pubnet_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", dir + "/cfg");
        env.settings = settings.get();
        App_SetEnv(&env);
        Site_SetKeyFolder(dir.c_str());
        settings->WriteString("Internet", "CaFile", S().Text("ca"));
        ASSERT_EQ(Inet_NewFtp(&ftp, "Zentriq"), 0);
    }
    void TearDown() override {
        Inet_FreeFtp(&ftp);
        EXPECT_EQ(util.ErrStat_HowMany(), 0)
            << "error left: " << std::hex << util.ErrStat_GetErr(0);
        util.ErrStat_Clear(3);
        Site_SetKeyFolder(nullptr);
        App_SetEnv(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static NetServers& S() { return NetServers::Get(); }
    int Port(const char* server) { return S().Port(server); }
    // Connects the record to a server of the fixture; plain servers are
    // allowed for the section "WX31_Site_001".
    int Connect(const char* server, const char* password = NetServers::Password()) {
        settings->WriteInt("WX31_Site_001", "FtpPlainOk", 1);
        Inet_FtpBindSite(ftp, "WX31_Site_001");
        return Inet_FtpConnect(ftp, nullptr, "127.0.0.1", NetServers::User(), password,
                               uint16_t(Port(server)), 1);
    }
    std::string Root(const std::string& rel = "") { return S().Root() + rel; }
    std::string Http(const char* path, bool secure = false) {
        return std::string(secure ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(Port(secure ? "https" : "http")) + path;
    }

    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }
    MORVELL_UTIL& util = Util();
    std::string dir;
    std::unique_ptr<pui::Settings> settings;
    APP_ENV env;
    FTP_CONN* ftp = nullptr;
};
