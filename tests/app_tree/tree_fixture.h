// A started program state over temporary folders: the utility object, the
// option block with a settings store of its own, and a project after File
// New (questionnaire and reports, the built-in scales and text styles).
#pragma once

#include "appstate/appglob.h"
#include "platform/ui/testing/script.h"
#include "project/doclist.h"
#include "project/projhist.h"
#include "project/project.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct TreeAppTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;
    // Starts the globals and the project (again, for a restart).
    void Start();
    void Stop();
    // Fills every table as the program's start-up does, keeping the
    // fixture's project file path, quiet frame and recording layout.
    void UseProgramTables();
    DOC_LIST* List() { return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); }
    PROJ_ACCESS* Access() { return Proj_Access(Proj_Get()); }
    // The fixture's entries over hooks: the project file path, the quiet
    // frame and the recording layout.
    void SetFixtureHooks(PROJ_HOOKS hooks);
    std::string root;
    std::unique_ptr<pui::Settings> settings;
    APP_ENV env;
};
