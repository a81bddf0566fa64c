// A live project over fake managers that count their calls and live objects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/doclist.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/undo.h"
#include "tests/support/docfmt_recorder.h"
#include "util/vellcore.h"

// A fake manager: its slot and a serial number that copies renew.
#pragma pack(push, 4)
struct FAKE_MGR {
    int slot;
    int serial;
};
#pragma pack(pop)

struct FakeWorld {
    std::vector<std::string> calls; // "create:N", "free:N", "copy:N", "renumber:N", ...
    int live = 0;                   // fake managers allocated and not freed
    int serial = 0;
    int failCreateSlot = -1;   // create of this slot reports an error
    int failRenumberSlot = -1; // renumber of this slot reports an error
    int changedSlot = -1;      // renumber of this slot reports a change
    int inUseSlot = -1;        // in-use answer of this slot is 7
    std::vector<std::string> only(const std::string& verb) const;
};

FakeWorld& Fakes();
const char* SlotName(int slot);

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers fakes on every slot but the history and the access object.
    void UseFakes();
    MORVELL_UTIL* util() { return Proj_Get()->util; }
    int errors() { return util()->ErrStat_HowMany(); }
    uint16_t topErr() { return util()->ErrStat_GetErr(0); }
    uint16_t topSrc() { return util()->ErrStat_GetSrc(0); }
    bool stackHasSrc(uint16_t src);
    // A heap string for a packed record's field (which takes blocks by value).
    char* heapText(const char* text) {
        char* t = nullptr;
        util()->ShoStrCpy(&t, text);
        return t;
    }
    int heapBlocks();
    // The reminder's minutes in the program's options.
    static void setAutosave(int minutes);
    PROJ_HOOKS hooks{};
    uint64_t nowMs = 0; // the process clock while the test runs
};

// A project after File New with the real history and access objects.
class OpenProjectTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        h = Proj_History(Proj_Get());
        a = Proj_Access(Proj_Get());
    }
    DOC_LIST* docs() { return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); }
    // Documents 1 to 3: a questionnaire and two reports, with windowless
    // views (the recording layout stays installed until the test removes it).
    void addQstnrAndTwoReports() {
        DocFmtRecorder_Install();
        ASSERT_EQ(DocList_AddNewDoc(docs(), DOC_QSTNR, "Questionnaire", 0), 1);
        ASSERT_EQ(DocList_AddNewDoc(docs(), DOC_RPT, "One", 0), 2);
        ASSERT_EQ(DocList_AddNewDoc(docs(), DOC_RPT, "Two", 0), 3);
    }
    PROJ_HISTORY* h = nullptr;
    PROJ_ACCESS* a = nullptr;
};
