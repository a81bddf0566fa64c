// The site pages' fixture (a three-page survey, an own server and a site of
// the hosting service) ready for a whole publish: the program folder and
// "Web Images" of the build tree (the files that ship), a publish folder
// with its content and project folders in the test folder, a preview
// folder and a project history; the survey is document 1 of the project's
// list.
#pragma once

#include <memory>
#include <set>

#include "project/projhist.h"
#include "publish/sites_def.h"
#include "site_fixture.h"
#include "webgen/web_publish.h"
#include "tests/support/listed_doc.h"

class PublishTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        saved = *App_GetOptions();
        std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%s", ZQ_SHIPPED_PROGRAM_DIR);
        std::snprintf(App_GetOptions()->webImagesDir, APP_DIR_LEN, "%s", ZQ_SHIPPED_WEB_IMAGES);
        pub = dir + "pub/";
        content = pub + "Content/";
        projectDir = pub + "Project/";
        preview = dir + "preview/";
        for (const std::string& d : {pub, content, projectDir, preview})
            ASSERT_TRUE(pbase::CreateDir(d));
        PUBLISH_PATHS* p = Web_Paths();
        std::snprintf(p->publishFolder, sizeof p->publishFolder, "%s", pub.c_str());
        std::snprintf(p->contentFolder, sizeof p->contentFolder, "%s", content.c_str());
        std::snprintf(p->projectFolder, sizeof p->projectFolder, "%s", projectDir.c_str());
        std::snprintf(p->previewFolder, sizeof p->previewFolder, "%s", preview.c_str());
        std::strcpy(p->adminPassword, "Pw-Secret-77");
        for (SERVER_SITE* s : {&own, &hosted}) {
            SiteText(s, SITE_PUBLISH_FOLDER, pub.c_str());
            SiteText(s, SITE_BASE_NAME, "survey");
            ReplaceStrIdxPS(&s->definition, SITE_PROGRAM_REVISION, SITE_T_REVISION);
        }
        ASSERT_EQ(Proj_NewHistory(&Util(), &history), 0);
        Proj_Get()->slot[PS_HISTORY] = history;
        UseSite(own);
        // The skip records find their survey in the project's list.
        listed = std::make_unique<ListedDoc>(&paged, 1);
    }
    void TearDown() override {
        listed.reset();
        Web_DropUploads();
        Proj_Get()->slot[PS_HISTORY] = nullptr;
        Proj_FreeHistory(&history);
        *App_GetOptions() = saved;
        SiteTest::TearDown();
    }

    // The settings' server site 1 becomes a copy of s.
    void UseSite(const SERVER_SITE& s) {
        // Through a local holder: the settings' field is not 8-byte aligned.
        SERVER_SITE* sites = web->sites;
        Site_FreeAll(&sites);
        SERVER_SITE* all = nullptr;
        Util().ShoAlloc(&all, int32_t(sizeof(SERVER_SITE) * SERVER_SITE_COUNT));
        ASSERT_NE(all, nullptr);
        for (size_t i = 1; i < SERVER_SITE_COUNT; ++i)
            Doc_InitSite(&all[i]);
        all[0] = s; // borrowed: the copy takes its own blocks
        ASSERT_EQ(Site_CopyAll(all, &sites), 0);
        Util().ShoFree(&all);
        web->sites = sites;
        web->flagsC = (web->flagsC & ~(15u << 9)) | (1u << 9);
    }
    SERVER_SITE* Site() { return &web->sites[0]; }

    int Publish() {
        log.DeAlloc();
        log.Initialize(0);
        errName[0] = 0;
        return Web_Publish31(web, &paged, errName, &log);
    }
    // The names of an upload list, in order.
    static std::vector<std::string> Names(const void* list) {
        std::vector<std::string> v;
        const char* s = static_cast<const char*>(list);
        for (const char* at = s ? s : ""; *at;) {
            const char* bar = std::strchr(at, '|');
            if (!bar) break;
            if (bar > at) v.emplace_back(at, size_t(bar - at));
            at = bar + 1;
        }
        return v;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    APP_OPTIONS saved{};
    PROJ_HISTORY* history = nullptr;
    std::unique_ptr<ListedDoc> listed;
    std::string pub, content, projectDir, preview;
    char errName[WEB_PATH_MAX + 1] = {};
};
