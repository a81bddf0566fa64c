#include "project_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "project/doclist.h"
#include "project/docview.h"
#include "project/projhist.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/txsty.h"

namespace {

using Names = std::vector<std::string>;

// The project's documents as "kind name view-mode rpt-flags", the report
// flags being the automatic kinds and their refresh flags.
Names Docs() {
    const auto* l = static_cast<const DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    Names out;
    for (int n = 1; const DOCUMENT* d = Proj_GetDoc(l, n); ++n) {
        unsigned f = Doc_Kind(d) == DOC_RPT && d->rpt ? d->rpt->flags : 0;
        const char* name = d->name;
        f &= RPT_EXSUMM | RPT_DATA_TABLE | RPT_EXSUMM_REFRESH | RPT_DATA_TABLE_REFRESH;
        out.push_back(std::to_string(Doc_Kind(d)) + " " + name + " " + std::to_string(d->viewMode) +
                      " " + std::to_string(f));
    }
    return out;
}

using ProjectObjectTest = ProjectTest;

TEST_F(ProjectObjectTest, ResetCreatesInOrderAndCloseFreesInOrder) {
    UseFakes();
    PROJECT* p = Proj_Get();
    ASSERT_EQ(Proj_Reset(p, 0), 0);
    for (int s = 0; s < PS_COUNT; ++s)
        EXPECT_NE(p->slot[s], nullptr) << SlotName(s);
    EXPECT_EQ(Fakes().only("create"),
              (Names{"impsetups", "expmaps", "txsty", "lang", "doclist", "pictures", "scales",
                     "qstore", "formsels", "ansdb", "tally", "qgroups", "banners", "rescales",
                     "figures", "rptlabels", "fillsets"}));
    EXPECT_EQ(Fakes().only("reset"), (Names{"scales", "txsty"}));
    EXPECT_EQ(Fakes().live, 17);
    EXPECT_FALSE(Proj_IsChanged(0));
    Fakes().calls.clear();
    ASSERT_EQ(Proj_Close(p, 1), 0);
    EXPECT_EQ(Fakes().only("free"),
              (Names{"ansdb", "txsty", "doclist", "pictures", "qstore", "scales", "formsels",
                     "figures", "banners", "qgroups", "rescales", "tally", "rptlabels", "fillsets",
                     "impsetups", "expmaps", "lang"}));
    for (int s = 0; s < PS_COUNT; ++s)
        EXPECT_EQ(p->slot[s], nullptr) << SlotName(s);
}

TEST_F(ProjectObjectTest, BuiltInManagersLeaveNothingBehind) {
    int before = heapBlocks();
    ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
    int open = heapBlocks();
    EXPECT_GE(open, before + PS_COUNT);
    // File New's text styles are the twelve built-in ones.
    EXPECT_EQ(static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY])->count, TXSTY_BUILTIN);
    ASSERT_EQ(Undo_Push(Undo_GetStack(), "Edit"), 0);
    Proj_NotifyItemChanged(KIND_TXSTY, 1);
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0); // File New on an open project
    EXPECT_EQ(heapBlocks(), open);
    Proj_Close(Proj_Get(), 1);
    EXPECT_EQ(heapBlocks(), before);
}

// A slot whose subsystem registered nothing is a fault of the program, not an
// empty manager: File New fails on it with the missing operation and frees
// the managers it made.
TEST_F(ProjectObjectTest, FileNewFailsOnASlotWithoutAManager) {
    UseFakes();
    Proj_RegisterManager(PS_BANNERS, nullptr);
    EXPECT_NE(Proj_Reset(Proj_Get(), 0), 0);
    EXPECT_TRUE(stackHasSrc(0x3114));
    bool missing = false;
    for (int d = 0; d < errors(); ++d)
        missing = missing || util()->ErrStat_GetErr(-d) == MVERR_NO_OPERATION;
    EXPECT_TRUE(missing);
    EXPECT_EQ(Fakes().live, 0);
    for (int s = 0; s < PS_COUNT; ++s)
        EXPECT_EQ(Proj_Get()->slot[s], nullptr) << SlotName(s);
    util()->ErrStat_Clear(3);
    UseFakes();
}

// The automatic reports start in the preview with their refresh flags on.
TEST_F(ProjectObjectTest, FileNewMakesTheFourDocumentsInOrder) {
    Proj_SetChanged(PROJ_CHG_CONTENT);
    ASSERT_EQ(Proj_Reset(Proj_Get(), 15), 0);
    const std::string exSumm = std::to_string(RPT_EXSUMM | RPT_EXSUMM_REFRESH);
    const std::string dataTable = std::to_string(RPT_DATA_TABLE | RPT_DATA_TABLE_REFRESH);
    const int custom =
        Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 4)->viewMode;
    EXPECT_EQ(Docs(), (Names{"1 Questionnaire 2 0", "2 Executive Summary 0 " + exSumm,
                             "2 Data Table 0 " + dataTable,
                             "2 Custom Report " + std::to_string(custom) + " 0"}));
    EXPECT_EQ(Proj_CurQstnrIndex(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST])), 1);
    EXPECT_FALSE(Proj_IsChanged(0));
    EXPECT_EQ(Proj_GetAutoSaveOk(), 0);
}

TEST_F(ProjectObjectTest, FileNewClosesTheWindowsBeforeFreeing) {
    UseFakes();
    ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
    hooks.closeDocWindows = [](void* list) {
        EXPECT_NE(list, nullptr);
        Fakes().calls.push_back("closewindows:doclist");
    };
    hooks.resetViewRegistry = [] { Fakes().calls.push_back("resetviews:doclist"); };
    Proj_SetHooks(&hooks);
    Fakes().calls.clear();
    ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
    const std::vector<std::string>& c = Fakes().calls;
    ASSERT_GE(c.size(), 5u);
    EXPECT_EQ(c[0], "closewindows:doclist");
    EXPECT_EQ(c[1], "free:ansdb");
    EXPECT_EQ(c[2], "free:txsty");
    EXPECT_EQ(c[3], "free:doclist");
    EXPECT_EQ(c[4], "resetviews:doclist");
}

TEST_F(ProjectObjectTest, EnsureDefaultReportsAddsTheMissingOnes) {
    // A file holding a questionnaire and an Executive Summary whose refresh
    // flag is off.
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_QSTNR | PROJ_NEW_EXSUMM), 0);
    auto* l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    Doc_SetExSummRefresh(Proj_GetDoc(l, 2), 0);
    ASSERT_EQ(Proj_EnsureDefaultReports(Proj_Get()), 0);
    // The new Data Table gets its refresh flag when made, the old summary too.
    const std::string exSumm = std::to_string(RPT_EXSUMM | RPT_EXSUMM_REFRESH);
    const std::string dataTable = std::to_string(RPT_DATA_TABLE | RPT_DATA_TABLE_REFRESH);
    const Names docs = Docs();
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[1], "2 Executive Summary 0 " + exSumm);
    EXPECT_EQ(docs[2], "2 Data Table 0 " + dataTable);
    EXPECT_EQ(docs[3].substr(0, 16), "2 Custom Report ");
    // Nothing is missing the second time.
    ASSERT_EQ(Proj_EnsureDefaultReports(Proj_Get()), 0);
    EXPECT_EQ(Docs().size(), 4u);
}

TEST_F(ProjectObjectTest, FailedResetLeavesTheProjectClosedWithTheError) {
    UseFakes();
    Fakes().failCreateSlot = PS_TALLY;
    EXPECT_NE(Proj_Reset(Proj_Get(), 15), 0);
    for (int s = 0; s < PS_COUNT; ++s)
        EXPECT_EQ(Proj_Get()->slot[s], nullptr) << SlotName(s);
    // The documents would have gone into the fake list: no File New
    // documents were made, or the sanitizer would have stopped here.
    EXPECT_EQ(Fakes().live, 0);
    EXPECT_EQ(topSrc(), 0x3110);
    EXPECT_EQ(topErr(), 0xD012);
    EXPECT_EQ(util()->ErrStat_GetSrc(-1), 0x7701);
    util()->ErrStat_Clear(3);
}

TEST_F(ProjectObjectTest, PendingErrorStopsReset) {
    util()->_ErrStat_report(0x1111, 0xD005);
    EXPECT_NE(Proj_Reset(Proj_Get(), 15), 0);
    EXPECT_EQ(topSrc(), 0x3110);
    EXPECT_EQ(Proj_Get()->slot[PS_HISTORY], nullptr);
    util()->ErrStat_Clear(3);
}

TEST_F(ProjectObjectTest, AddLanguageGrowsTheTextsOnlyForASlot) {
    ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
    PROJECT* p = Proj_Get();
    auto* table = static_cast<LANG_TABLE*>(p->slot[PS_LANG]);
    auto* scales = static_cast<SCALE_LIST*>(p->slot[PS_SCALES]);
    // The label set of the first built-in scale that has one.
    auto labels = [&]() -> const LANG_LABEL_SET* {
        for (int n = 1; n <= scales->count; ++n)
            if (const SCALE_RCD* s = Scale_GetRecord(scales, n))
                if (s->endLabels) return s->endLabels;
        return nullptr;
    };
    ASSERT_NE(labels(), nullptr);
    const int first = table->count;
    int entries = Lang_LabelSetEntries(labels());
    for (int added = first; added < kLangMax; ++added) {
        EXPECT_EQ(Proj_AddLanguage(p, 0), added) << "a free slot";
        EXPECT_GT(Lang_LabelSetEntries(labels()), entries);
        entries = Lang_LabelSetEntries(labels());
    }
    // A full table gives no slot and the texts stay as they are.
    EXPECT_EQ(Proj_AddLanguage(p, 0), -1);
    EXPECT_EQ(Lang_LabelSetEntries(labels()), entries);
    EXPECT_EQ(errors(), 0);
}

} // namespace
