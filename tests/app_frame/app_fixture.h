// The program started as zq50 starts it, on the offscreen platform, with a
// settings store, a program folder and a documents folder of the test's own.
#pragma once

#include "appstate/appglob.h"
#include "app/childfrm.h"
#include "app/docwnd.h"
#include "app/mainfrm.h"
#include "app/zqapp.h"
#include "app/zqdoc.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "project/projchange.h"
#include "project/project.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class AppFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        pui::EnsureApp();
        char tmpl[] = "/tmp/zqappframeXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root = tmpl;
        for (const char* d : {"/prog", "/docs", "/cfg"})
            ASSERT_TRUE(pbase::CreateDir(root + d));
        std::ofstream(root + "/prog/zq50") << "x";
        settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", root + "/cfg");
        env.programFile = root + "/prog/zq50";
        env.documentsFolder = root + "/docs";
        env.settings = settings.get();
        env.styleInstalled = [](const char*, bool, bool) { return true; };
        env.trueTypeCount = [] { return 40; };
        env.openHelpPage = [](const std::string&) { return true; };
        App_SetEnv(&env);
    }

    void TearDown() override {
        if (app) {
            App_GetUtil()->ErrStat_Clear(3);
            Proj_ClearChanged();
            if (CMainFrame* f = app->MainFrame()) f->Close();
            app->ExitInstance();
            app.reset();
        }
        App_SetEnv(nullptr);
        std::system(("rm -rf '" + root + "'").c_str());
    }

    // Starts the program with the command line; the script answers what it
    // shows.
    bool Start(const std::vector<std::string>& args = {}) {
        app = std::make_unique<CZQApp>();
        return app->InitInstance(args);
    }
    // Closes the program as the user does (its frame), and forgets it.
    void Stop() {
        app->MainFrame()->Close();
        app.reset();
    }

    CMainFrame* Frame() { return app->MainFrame(); }
    std::vector<CChildFrame*> DocFrames() {
        std::vector<CChildFrame*> out;
        for (pui::ChildFrame* c : Frame()->Children())
            if (auto* f = dynamic_cast<CChildFrame*>(c)) out.push_back(f);
        return out;
    }
    std::string DataDir() { return root + "/docs/Zentriq Projects"; }

    std::string root;
    std::unique_ptr<pui::Settings> settings;
    APP_ENV env;
    std::unique_ptr<CZQApp> app;
};
