// The report objects' clipboard tests: the private full format registered,
// a window for the paste's messages, the language header's paste map of a
// one-language block, and the object limits counted from the project.
#pragma once

#include "appstate/objkind.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "questionnaire/languages.h"
#include "report/rpt_mgr.h"
#include "report_fixture.h"
#include "tiles/tile_clip.h"

class ReportClipTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
        App_GetStart()->clipFormatFull = uint16_t(full);
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9953 \"Owner\" 300 200 { }", "report clip", &err))
            << err;
        ASSERT_TRUE(owner.Create());
        LANG_TABLE* t = Lang_ProjectTable();
        ASSERT_NE(t, nullptr);
        t->pastedCount = 1;
        t->pasteMap[0] = 0;
        const OBJ_COUNT_HOOKS hooks{Rpt_ManagerCount, nullptr};
        App_SetObjCountHooks(&hooks);
    }
    void TearDown() override {
        App_SetObjCountHooks(nullptr);
        owner.DestroyWindow();
        App_GetStart()->clipFormatFull = 0;
        ReportTest::TearDown();
    }
    uint32_t full = 0;
    pui::Dialog owner{9953};
};
