/*
 * Tests the open project's history (h) and its access record (a). History entries hand their heap
 * texts to the list, leave it from the oldest end by count or from the newest end one at a time,
 * and are found again by file name. In the access record, passwords decide which levels are open,
 * an open level is needed to take a lock off, and a lock moves the affected documents out of
 * editing. Both are also checked byte by byte in their stored form, whose numbers are
 * little-endian.
 */
#include "project_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/projhist.h"
#include "tests/support/docfmt_recorder.h"

namespace {

class HistoryTest : public OpenProjectTest {
protected:
    // Adds one import with its own heap texts. The list takes the texts over and the caller's
    // entry is left with a null text, so nothing is freed twice; its flags still hold the kind
    // from bit 4 up, for example 0x30 for kind 3.
    void addImport(const char* path, int kind) {
        PROJ_HIST_ENTRY e;
        ASSERT_EQ(Proj_InitImportHist(util(), &e, kind, 0), 0);
        e.text = heapText(path);
        e.log = heapText("log");
        ASSERT_EQ(Proj_AddImportHist(h, &e), 0);
        EXPECT_TRUE(e.text == nullptr);
        EXPECT_TRUE(e.flags == uint32_t(kind) << 4);
    }
    // Collects the texts from oldest to newest. The walk keeps its place in pos, which must start
    // at 0, and a missing text becomes an empty one because a string cannot be built from null.
    std::vector<std::string> importTexts() {
        std::vector<std::string> out;
        int pos = 0;
        PROJ_HIST_ENTRY* e = nullptr;
        while (Proj_NextHistEntry(h, &pos, &e) == 1)
            out.push_back(e->text ? e->text : "");
        return out;
    }
};

TEST_F(HistoryTest, EntriesAddRemoveAndDrop) {
    for (int i = 1; i <= 12; ++i)
        addImport(("C:/data/f" + std::to_string(i) + ".csv").c_str(), 3);
    EXPECT_TRUE(h->importCount == 12);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
    // Masked, as other kinds may be marked on the stack as well.
    EXPECT_EQ(Undo_GetStack()->changed & KIND_HISTORY, KIND_HISTORY);
    // The count is taken from the oldest end: 10 of 12 go, and f11 and f12 stay.
    ASSERT_EQ(Proj_RemoveImportHist(h, 10), 0);
    EXPECT_EQ(importTexts(), (std::vector<std::string>{"C:/data/f11.csv", "C:/data/f12.csv"}));
    ASSERT_EQ(Proj_DropLastImportHist(h), 0);
    EXPECT_EQ(importTexts(), (std::vector<std::string>{"C:/data/f11.csv"}));
    // One entry is left, so asking for two is refused and nothing is removed.
    EXPECT_EQ(Proj_RemoveImportHist(h, 2), 0xD005);
    util()->ErrStat_Clear(3);
    ASSERT_EQ(Proj_RemoveImportHist(h, 1), 0);
    EXPECT_TRUE(h->imports == nullptr); // n = count frees the array
    // Dropping from an empty list gives a different error from a count that is too large.
    EXPECT_EQ(Proj_DropLastImportHist(h), 0xD011);
    util()->ErrStat_Clear(3);
}

TEST_F(HistoryTest, PublishListEmptiedByCount) {
    for (int t = 1; t <= 3; ++t) {
        PROJ_HIST_ENTRY e;
        Proj_InitExportHist(util(), &e, t);
        ASSERT_EQ(Proj_AddExportHist(h, &e), 0);
    }
    // Removing exactly as many as there are leaves a null array, not an empty block.
    ASSERT_EQ(Proj_RemovePublishHist(h, 3), 0);
    EXPECT_TRUE(h->publishCount == 0);
    EXPECT_TRUE(h->publishes == nullptr);
}

TEST_F(HistoryTest, FindImportsByFileName) {
    addImport("/home/u/Surveys/Wave1.CSV", 3);
    addImport("/home/u/other.csv", 3);
    addImport("server|db|wave1.csv", 7);
    uint8_t* bits = nullptr;
    char name[261];
    // Only the last part of the path is compared, without regard to case, and a bar separates
    // parts just as a slash does. Entries 1 and 3 match, which sets bits 0 and 2 and so gives 0x5.
    EXPECT_TRUE(Proj_FindImportHistByFile(h, "/mnt/x/wave1.csv", &bits, name));
    EXPECT_STREQ(name, "wave1.csv");
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(util()->ShoSize(bits) >= 1, true);
    EXPECT_EQ(bits[0], 0x5);
    // The bit array is a heap block that the caller has to free.
    util()->ShoFree(&bits);
    EXPECT_FALSE(Proj_FindImportHistByFile(h, "C:\\none.txt", &bits, name));
    // The name is filled in even when nothing matches, while the bit array stays null.
    EXPECT_STREQ(name, "none.txt");
    EXPECT_EQ(bits, nullptr);
    EXPECT_FALSE(Proj_FindImportHistByFile(h, "x", &bits, nullptr));
    EXPECT_EQ(topErr(), 0xD001);
    util()->ErrStat_Clear(3);
}

TEST_F(HistoryTest, CopyIsDeep) {
    addImport("a.csv", 3);
    h->createdAs = heapText(kProjCreatedAsNew);
    h->saved = 0x01D2000011112222ULL;
    PROJ_HISTORY* c = nullptr;
    ASSERT_EQ(Proj_CopyHistory(h, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->createdAs, kProjCreatedAsNew);
    // Equal text at a different address: freeing the copy must not take the original's texts with
    // it.
    EXPECT_TRUE(c->createdAs != h->createdAs);
    ASSERT_TRUE(c->importCount == 1);
    EXPECT_STREQ(c->imports[0].text, "a.csv");
    EXPECT_TRUE(c->imports[0].text != h->imports[0].text);
    // The copied array is sized for exactly the one entry it holds.
    EXPECT_EQ(util()->ShoSize(c->imports), int32_t(sizeof(PROJ_HIST_ENTRY)));
    EXPECT_TRUE(c->saved == h->saved);
    Proj_FreeHistory(&c);
    EXPECT_EQ(c, nullptr);
}

TEST_F(HistoryTest, HistoryRecordAndEntryLayouts) {
    // Every byte differs within and between the three times, so a swapped or misplaced one shows
    // up.
    h->created = 0x0102030405060708ULL;
    h->changedSaved = 0x1112131415161718ULL;
    h->saved = 0x2122232425262728ULL;
    addImport("a.csv", 9);
    uint8_t rec[kProjHistRcdSize];
    Proj_EncodeHistRcd(h, rec);
    // Zeroed first, so that bytes not filled in below are checked to be zero in the record.
    uint8_t want[kProjHistRcdSize] = {};
    const uint8_t times[] = {8, 7, 6, 5, 4, 3, 2, 1};
    std::memcpy(want + 4, times, 8);
    // The second time fills bytes 16 to 23, from 0x18 down to 0x11, and the third fills 24 to 31,
    // from 0x28 down to 0x21.
    for (int i = 0; i < 8; ++i)
        want[16 + i] = uint8_t(0x18 - i), want[24 + i] = uint8_t(0x28 - i);
    want[32] = 1; // one import; the pointers at 12, 36, 44, 52 stay zero
    EXPECT_EQ(std::memcmp(rec, want, sizeof(want)), 0);
    h->imports[0].opTime = 0xAABBCCDD00112233ULL;
    uint8_t ent[kProjHistEntrySize];
    Proj_EncodeHistEntry(&h->imports[0], ent);
    // Kind 9 shifted by four gives 0x90 at byte 4, and the time follows at byte 8, lowest byte
    // first. Bytes 0 to 3 stay zero although the entry holds texts.
    const uint8_t wantEnt[kProjHistEntrySize] = {0,    0,    0,    0, 0x90, 0,    0,    0,
                                                 0x33, 0x22, 0x11, 0, 0xDD, 0xCC, 0xBB, 0xAA};
    EXPECT_EQ(std::memcmp(ent, wantEnt, sizeof(wantEnt)), 0);
}

TEST_F(HistoryTest, PasswordRules) {
    struct CASE {
        const char* text;
        bool ok;
    };
    // Lengths of 5, 6, 16 and 17 try both sides of each limit. The empty text passes because it
    // stands for no password.
    const CASE cases[] = {{"abcde", false},
                          {"abcdef", true},
                          {"abcdefghijklmnop", true},
                          {"abcdefghijklmnopq", false},
                          {"", true}};
    for (const CASE& c : cases) {
        // The same text is given twice, so a mismatch cannot be the reason for a refusal.
        const char* problem = Proj_NewPasswordProblem(c.text, c.text);
        if (c.ok)
            EXPECT_EQ(problem, nullptr) << c.text;
        else
            EXPECT_STREQ(problem, "Password must be between 6 and 16 characters long") << c.text;
    }
    // Seven characters are within the limits, which leaves the blank as the only thing to object
    // to.
    EXPECT_STREQ(Proj_NewPasswordProblem("abc def", "abc def"),
                 "Password cannot have any blanks in it.");
    EXPECT_STREQ(Proj_NewPasswordProblem("abcdefg", "abcdefh"),
                 "The password and repeated confirmation are not the same.");
}

TEST_F(HistoryTest, PasswordsAreKeptShiftedPerLevel) {
    // Two characters are accepted here, so this call does not apply the minimum of six that
    // Proj_NewPasswordProblem does.
    ASSERT_EQ(Proj_SetPassword(a, 2, "Ab", 1), 0);
    // Each word holds one character position for all levels: level 1 starts at bit 3 and level 2
    // eight bits higher, at bit 11.
    EXPECT_EQ(a->pwd[0], uint32_t('A') << 11);
    EXPECT_EQ(a->pwd[1], uint32_t('b') << 11);
    EXPECT_EQ(a->pwd[2], 0u);
    EXPECT_TRUE(Proj_HasPassword(a, 2));
    EXPECT_FALSE(Proj_HasPassword(a, 1));
    EXPECT_FALSE(Proj_HasAccess(a, 1)); // fitting a level-2 password closes level 1
    EXPECT_TRUE(Proj_HasAccess(a, 2));
    // Sixteen characters fill every position, so no zero is left to mark the end.
    ASSERT_EQ(Proj_SetPassword(a, 1, "abcdefghijklmnop", 0), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((a->pwd[i] >> 3) & 0xFF, uint32_t('a' + i));
    EXPECT_EQ(a->pwd[0] >> 11 & 0xFF, uint32_t('A')); // level 2 untouched
    // A level 1 password shuts all levels, even level 3, which has no password of its own.
    EXPECT_EQ(a->flags & ACC_OPEN_ALL, 0);
    // The first 16 characters are right, so the extra one must be noticed and not cut off; one
    // character too few must fail as well.
    EXPECT_FALSE(Proj_CheckPassword(a, 1, "abcdefghijklmnopq"));
    EXPECT_FALSE(Proj_CheckPassword(a, 1, "abcdefghijklmno"));
    EXPECT_TRUE(Proj_CheckPassword(a, 1, "abcdefghijklmnop"));
    // The level 1 password opens the higher levels too, although level 2 has its own.
    EXPECT_EQ(a->flags & ACC_OPEN_ALL, ACC_OPEN_ALL);
    EXPECT_EQ(Proj_SetPassword(a, 1, "abcdefghijklmnopq", 0), 0xD005);
    util()->ErrStat_Clear(3);
    EXPECT_EQ(Proj_SetPassword(a, 3, "has space", 0), 0xD005);
    util()->ErrStat_Clear(3);
    ASSERT_EQ(Proj_SetPassword(a, 1, "", 0), 0); // clearing opens the levels
    EXPECT_FALSE(Proj_HasPassword(a, 1));
    EXPECT_TRUE(Proj_CheckPassword(a, 1, ""));
}

TEST_F(HistoryTest, ChangeLocks) {
    ASSERT_TRUE(Proj_SetLock(a, 3, 1));
    // The number asked about is not simply the lock's number: lock 3 alone answers yes for 1, 3
    // and 4, but not for 2.
    EXPECT_TRUE(Proj_IsChangeLocked(a, 1));
    EXPECT_FALSE(Proj_IsChangeLocked(a, 2));
    EXPECT_TRUE(Proj_IsChangeLocked(a, 3));
    EXPECT_TRUE(Proj_IsChangeLocked(a, 4));
    // Without an access record, changes count as locked.
    EXPECT_TRUE(Proj_IsChangeLocked(nullptr, 2));
    ASSERT_TRUE(Proj_SetLock(a, 3, 0));
    EXPECT_FALSE(Proj_IsChangeLocked(a, 1));
    int entry = 0;
    *App_GetAnsEntryPtr() = &entry;
    // Answer entry locks even 2, which no lock covered above.
    EXPECT_TRUE(Proj_IsChangeLocked(a, 2));
    *App_GetAnsEntryPtr() = nullptr;
    // Unlocking needs the level open.
    ASSERT_TRUE(Proj_SetLock(a, 1, 1));
    a->flags &= uint16_t(~ACC_OPEN_1);
    EXPECT_FALSE(Proj_SetLock(a, 1, 0));
    // The refused call must leave the lock on.
    EXPECT_TRUE(Proj_GetLock(a, 1));
    // Levels start at 1, so 0 is refused with an error.
    EXPECT_FALSE(Proj_SetLock(a, 0, 1));
    EXPECT_EQ(topErr(), 0xD005);
    util()->ErrStat_Clear(3);
}

TEST_F(HistoryTest, LockSwitchesDocumentViews) {
    // A questionnaire and two reports, all editing.
    ASSERT_NO_FATAL_FAILURE(addQstnrAndTwoReports());
    DOC_LIST* l = docs();
    auto modes = [&] {
        std::vector<int> m;
        for (int n = 1; n <= 3; ++n)
            m.push_back(Proj_GetDoc(l, n)->viewMode);
        return m;
    };
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(Doc_SetViewMode(Proj_GetDoc(l, n), DOC_VIEW_INLINE, 1), 0);
    ASSERT_TRUE(Proj_SetLock(a, 1, 1));
    // Lock 1 takes only the questionnaire back to mode 0; the reports keep theirs until lock 3 is
    // set.
    EXPECT_EQ(modes(), (std::vector<int>{0, 2, 2}));
    ASSERT_TRUE(Proj_SetLock(a, 3, 1));
    EXPECT_EQ(modes(), (std::vector<int>{0, 0, 0}));
    DocFmt_SetHooks(nullptr);
}

TEST_F(HistoryTest, AccessRecordLayout) {
    uint8_t rec[kProjAccessRcdSize];
    Proj_EncodeAccess(a, rec);
    uint8_t want[kProjAccessRcdSize] = {};
    want[4] = 0x70; // flags 0x0070: all levels open, nothing locked, no passwords
    EXPECT_EQ(std::memcmp(rec, want, sizeof(want)), 0);
    // A stored questionnaire password opens the file with questionnaires locked.
    want[4] = 0x70;
    want[6] = 0x5A; // spare bytes are kept
    // The code of x is 0x78, and shifted by 3 it is 0x3C0: 0xC0 goes in this byte and 3 in the
    // next.
    want[8] = uint8_t('x' << 3);
    want[9] = uint8_t('x' >> 5);
    // Decoding does more than copy: finding a level 1 password, it closes that level and sets its
    // lock, whatever the stored flags say.
    Proj_DecodeAccess(a, want);
    EXPECT_TRUE(Proj_HasPassword(a, 1));
    EXPECT_TRUE(Proj_GetLock(a, 1));
    EXPECT_FALSE(Proj_HasAccess(a, 1));
    EXPECT_TRUE(Proj_HasAccess(a, 2));
    EXPECT_TRUE(Proj_HasAccess(a, 3));
    Proj_EncodeAccess(a, rec);
    // 0x70 went in and 0x62 comes out: 0x10 is gone with level 1 shut, and 0x2 has come with the
    // lock.
    EXPECT_EQ(rec[4], 0x2 | 0x20 | 0x40);
    EXPECT_EQ(rec[6], 0x5A);
    EXPECT_TRUE(Proj_CheckPassword(a, 1, "x"));
}

} // namespace
