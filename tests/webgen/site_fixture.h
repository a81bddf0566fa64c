// The page writers' fixture with a survey of three pages titled "Visitor
// survey", the library sub-URL "/wxlib/", the project data folder
// "/srv/data/" as the server scripts see it, an own server site (remote by
// FTP) and a site of the hosting service whose assigned folder is "kv77",
// and helpers that run a page writer on a file of the test folder.
#pragma once

#include <functional>
#include <string>

#include "../webgen_pages/pages_web_fixture.h"
#include "project/sites.h"
#include "webgen/web_assets.h"
#include "webgen/web_rptpages.h"
#include "webgen/web_sitepages.h"
#include "webgen/web_framepages.h"

class SiteTest : public PagesWebTest {
protected:
    void SetUp() override {
        PagesWebTest::SetUp();
        std::strcpy(Web_Paths()->libraryUrl, "/wxlib/");
        std::strcpy(Web_Paths()->projectScriptFolder, "/srv/data/");
        std::strcpy(Web_Paths()->contentFolder, dir.c_str());
        for (int page = 1; page <= 3; ++page)
            Place(QstTile(AddQ(AddScale(SC_WRITTEN), "Q"), ENTRY_WRITE_IN), page, 0, 6000);
        BuildPages();
        SetText(&web->notices, 5, "Visitor survey");
        log.Initialize(0);
        for (SERVER_SITE* s : {&own, &hosted})
            ASSERT_EQ(Doc_InitSite(s), 0);
        own.flags = SITE_IN_USE | SITE_FTP;
        hosted.flags = SITE_IN_USE | SITE_HOSTED;
        SiteText(&hosted, SITE_UPLOAD_FOLDER, "kv77");
    }
    void TearDown() override {
        log.DeAlloc();
        Doc_FreeSite(&own);
        Doc_FreeSite(&hosted);
        PagesWebTest::TearDown();
    }

    static void SiteText(SERVER_SITE* s, int n, const char* text) {
        ReplaceStrIdxPS(&s->settings, text, n);
    }

    // Runs a writer on the file name of the test folder; its text.
    std::string Run(const std::function<int(const char*)>& write, int* result = nullptr,
                    const char* name = "page.asp") {
        const std::string path = dir + name;
        std::remove(path.c_str());
        const int rc = write(path.c_str());
        if (result)
            *result = rc;
        else
            EXPECT_EQ(rc, 0);
        return ReadFile(path);
    }
    std::string Log() const { return log.pText ? log.pText : ""; }

    VSTR log{};
    SERVER_SITE own{}, hosted{};
};
