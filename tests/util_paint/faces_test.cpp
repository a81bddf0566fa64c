/*
 * Checks how face numbers turn into installed faces, with the utility object as the shared state.
 * A file face number is a 1-based place in the file's own table, a system face number names an
 * installed face, and GetFileFaceRenderAs maps the first to the second through the face
 * preferences. The middle tests write the preferences and the file table through ScratchFile,
 * compare the bytes and read them back, some of them damaged on purpose. The last one fills
 * FakeList as a dialog's list would be filled.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/files.h"

#include "paint_fixture.h"

TEST_F(PaintTest, NewFileFaceTableHoldsTheTwoBestFaces) {
    ASSERT_EQ(mu.m_nFileFaces, 10);
    EXPECT_STREQ(mu.GetFileFaceName(1), "Best Sans Serif");
    EXPECT_EQ(mu.GetFileFacePitchFamily(1), 34);
    EXPECT_STREQ(mu.GetFileFaceName(2), "Best Serif");
    EXPECT_EQ(mu.GetFileFacePitchFamily(2), 18);
    // Entry n sits at index n - 1, and an empty name marks a free entry.
    for (int i = 3; i <= 10; ++i)
        EXPECT_EQ(mu.m_pFileFaces[i - 1].name[0], 0);
    EXPECT_STREQ(mu.GetFileFaceName(-1), "MS Sans Serif");
    EXPECT_EQ(mu.GetFileFacePitchFamily(-1), 34);
    EXPECT_EQ(mu.GetFileFaceName(3), nullptr); // an empty entry
    EXPECT_EQ(TopErr(), MVERR_DATA);
    mu.ErrStat_Clear(3);
    // A number past the ten entries gives MVERR_RANGE, while a free entry inside the table gives
    // MVERR_DATA.
    EXPECT_EQ(mu.GetFileFaceName(11), nullptr);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
}

TEST_F(PaintTest, WindowsFaceNamesAreSystemFaces) {
    // The alias table makes the Windows names installed faces.
    int arial = mu.GetSysFaceNumber("arial", -1, -1);
    // 0 means not found, so the test stops here rather than look up a face that does not exist.
    ASSERT_GT(arial, 0);
    EXPECT_STREQ(mu.GetSysFaceName(arial), "Arial");
    EXPECT_EQ(mu.GetSysFacePitchFamily(arial), 0x22);
    for (const char* name :
         {"Times New Roman", "Courier New", "Verdana", "Tahoma", "Georgia", "Symbol", "Wingdings"})
        EXPECT_GT(mu.GetSysFaceNumber(name, -1, -1), 0) << name;
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(mu.m_PrefFaces[i], 0) << i;
    EXPECT_EQ(mu.m_PrefFaces[0], arial);
    // The installed faces are in name order without regard to case; equal neighbours pass.
    for (int i = 1; i < mu.m_nSysFaces; ++i)
        EXPECT_LE(MORVELL_UTIL::StrCmpi(mu.m_pSysFaces[i - 1].name, mu.m_pSysFaces[i].name), 0);
    // A miss is an ordinary answer of 0 and logs no error.
    EXPECT_EQ(mu.GetSysFaceNumber("No Such Face", -1, -1), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, FileFacesAreAddedFoundAndGrown) {
    // The two -1 arguments leave pitch and char set open. Entries 1 and 2 hold the best faces, so
    // the new name lands in 3.
    int a = mu.GetFileFaceNumber("arial", -1, -1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(mu.GetFileFacePitchFamily(3), 0x22); // the installed face's
    // Finds entry 3 again instead of adding one: case is ignored, and 34 equals the 0x22 taken
    // from the installed face.
    EXPECT_EQ(mu.GetFileFaceNumber("ARIAL", 34, 0), 3);
    EXPECT_EQ(mu.GetFileFaceRenderAs(3, nullptr, 0), mu.GetSysFaceNumber("Arial", -1, -1));

    int m = mu.GetFileFaceNumber("Not Installed Face", -1, -1);
    EXPECT_EQ(m, 4);
    // With no installed face to copy from, the open values stay as 255, which is -1 cut to a byte.
    EXPECT_EQ(mu.GetFileFacePitchFamily(4), 255);
    EXPECT_EQ(mu.GetFileFaceCharSet(4), 255);

    char name[20];
    for (int i = 5; i <= 10; ++i) {
        std::snprintf(name, sizeof name, "Face %d", i);
        EXPECT_EQ(mu.GetFileFaceNumber(name, 34, 0), i);
    }
    // Entries 1 to 10 are now in use, so the eleventh name makes the table grow by ten, to 20.
    EXPECT_EQ(mu.GetFileFaceNumber("Face 11", 34, 0), 11);
    EXPECT_EQ(mu.m_nFileFaces, 20);
    // The render map has to grow with the file table, since it is looked up by file face number.
    EXPECT_GE(mu.m_FacePrefs.renderCount, 20);
    mu.SetFileFaceNotUsed(5);
    EXPECT_EQ(mu.GetFileFaceNumber("Face 12", 34, 0), 5); // the first free entry
    int added = 0;
    // Offers 1988 new names, more than the table can take, so the loop ends at the refused add
    // that returns 0.
    for (int i = 12; i < 2000; ++i) {
        std::snprintf(name, sizeof name, "Grow %d", i);
        if (!mu.GetFileFaceNumber(name, 34, 0)) break;
        ++added;
    }
    // Entries 1 to 11 were in use before the loop, 5 having been filled again, which leaves 989 of
    // the 1000.
    EXPECT_EQ(added, 1000 - 11);
    EXPECT_EQ(mu.m_nFileFaces, 1000);
    EXPECT_EQ(TopErr(), MVERR_DATA);
    EXPECT_EQ(mu.m_nFileFaces, 1000);
    mu.ErrStat_Clear(3);
}

TEST_F(PaintTest, RenderingChoiceFollowsTheFacePreferences) {
    int times = mu.GetSysFaceNumber("Times New Roman", -1, -1);
    int arial = mu.GetSysFaceNumber("Arial", -1, -1);
    int georgia = mu.GetSysFaceNumber("Georgia", -1, -1);
    EXPECT_EQ(mu.GetFileFaceRenderAs(1, nullptr, 0), arial);
    EXPECT_EQ(mu.GetFileFaceRenderAs(2, nullptr, 0), times);
    EXPECT_EQ(mu.GetFileFaceRenderAs(-1, nullptr, 0), -1);

    // A best list that names Georgia first.
    MV_FACE_PREFS prefs;
    prefs.Initialize();
    // Names go in as slots of 32 bytes, one after the other; the zeroed buffer ends each string.
    char names[64] = {};
    std::strcpy(names, "Georgia");
    std::strcpy(names + 32, "Times New Roman");
    unsigned char pf[2] = {18, 18}, cs[2] = {0, 0};
    prefs.SetBest(2, 2, names, pf, cs);
    // The order of the list is the order of preference: Georgia stands before Times New Roman, so
    // file face 2 changes from Times to Georgia.
    EXPECT_EQ(mu.GetFileFaceRenderAs(2, &prefs, 0), georgia);
    // pos is the cursor of the walk. Each call moves it on, and it must be set back to 0 before
    // another list is walked.
    int pos = 0;
    EXPECT_STREQ(prefs.EnumBestNames(2, &pos, 0), "Georgia");
    EXPECT_STREQ(prefs.EnumBestNames(2, &pos, 0), "Times New Roman");
    EXPECT_EQ(prefs.EnumBestNames(2, &pos, 0), nullptr);

    // Best list 1 names Verdana; Arial-for-first overrides it.
    std::strcpy(names, "Verdana");
    // The second slot still holds Times New Roman, but a count of 1 keeps it out of the list.
    prefs.SetBest(1, 1, names, pf, cs);
    pos = 0;
    EXPECT_EQ(prefs.EnumBestNames(1, &pos, 1), nullptr); // skipping the only entry
    mu.UpdateFacePrefs(&prefs);
    EXPECT_EQ(mu.GetFileFaceRenderAs(1, &prefs, 1), arial);

    // A symbol face that is not installed renders as the system default.
    int sym = mu.GetFileFaceNumber("Missing Symbols", 2, 2);
    EXPECT_EQ(mu.GetFileFaceRenderAs(sym, nullptr, 0), -1);
    // Same pitch and family as the serif face below, but char set 161 instead of 0, so no
    // substitute is picked by shape.
    int greek = mu.GetFileFaceNumber("Missing Greek", 18, 161);
    EXPECT_EQ(mu.GetFileFaceRenderAs(greek, nullptr, 0), -1);
    // A Latin face that is not installed takes a face of its pitch and family.
    int serif = mu.GetFileFaceNumber("Missing Serif", 18, 0);
    int r = mu.GetFileFaceRenderAs(serif, nullptr, 0);
    ASSERT_GT(r, 0);
    EXPECT_EQ(mu.GetSysFacePitchFamily(r), 18);

    MV_FACE_PREFS copy;
    prefs.Copy(&copy);
    MV_FACE* mine = copy.bestList[1];
    MV_FACE* theirs = prefs.bestList[1];
    int16_t* render = copy.renderAs;
    // The copy has its own list, so freeing one object leaves the other's faces in place; each
    // needs its own DeAlloc.
    EXPECT_NE(mine, theirs);
    EXPECT_STREQ(mine[0].name, "Georgia");
    EXPECT_EQ(render, nullptr);
    copy.DeAlloc();
    // Best lists are numbered 1 and 2, kept at indexes 0 and 1; list 3 is refused.
    prefs.SetBest(3, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    prefs.SetBest(1, 0, names, nullptr, nullptr);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    prefs.DeAlloc();
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, TargetFacesRestrictTheChoice) {
    MV_FACE_PREFS prefs;
    prefs.Initialize();
    char names[64] = {};
    std::strcpy(names, "Verdana");
    std::strcpy(names + 32, "Georgia");
    unsigned char pf[2] = {34, 18}, cs[2] = {0, 0}, flags[2] = {1, 2};
    prefs.SetDesTgt(2, names, pf, cs, flags);
    mu.UpdateFacePrefs(&prefs);
    // Without targets, faces 1 and 2 give Arial and Times. Neither is a target here, so each takes
    // the target with its own pitch and family: 34 picks Verdana, 18 picks Georgia.
    EXPECT_EQ(mu.GetFileFaceRenderAs(1, &prefs, 0), mu.GetSysFaceNumber("Verdana", -1, -1));
    EXPECT_EQ(mu.GetFileFaceRenderAs(2, &prefs, 0), mu.GetSysFaceNumber("Georgia", -1, -1));
    prefs.DeAlloc();
    // An installed name gets the first free entry, 3; one that is not installed falls back to
    // entry 1, the best sans serif.
    EXPECT_EQ(mu.GetFileFaceFor20("times new roman"), 3);
    EXPECT_EQ(mu.GetFileFaceFor20("Not Installed"), 1);
}

namespace {

// A scratch file for the file forms: written through the record-file
// operations, read back as bytes, or put down as bytes and opened to read.
struct ScratchFile {
    MORVELL_UTIL& mu;
    std::string path;
    // Bytes and Put replace this handle, so a copy taken before either call is stale.
    MV_HFILE h = nullptr;
    explicit ScratchFile(MORVELL_UTIL& u) : mu(u) {
        // The process id keeps test processes apart; two objects alive in one process would share
        // the file.
        path = testing::TempDir() + "faceio_" + std::to_string(getpid());
        if (path[0] != '/') path = "/tmp/faceio_" + std::to_string(getpid());
        mu.FileOpen(path.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 1);
    }
    ~ScratchFile() {
        mu.FileClose(&h);
        std::remove(path.c_str());
    }
    // Closes the handle first so that all written data is in the file, then reopens it for reading
    // only. A FileRead that follows starts at the first byte, and no more can be written through
    // h.
    std::vector<uint8_t> Bytes() {
        mu.FileClose(&h);
        std::vector<uint8_t> b;
        FILE* f = std::fopen(path.c_str(), "rb");
        // c is an int so that a byte of 0xFF is not taken for EOF.
        for (int c; (c = std::fgetc(f)) != EOF;)
            b.push_back(uint8_t(c));
        std::fclose(f);
        mu.FileOpen(path.c_str(), MV_GENERIC_READ, &h, 0);
        return b;
    }
    // Replaces the whole content, since "wb" cuts the file to nothing, and leaves h at the start
    // for the next read.
    void Put(const std::vector<uint8_t>& b) {
        mu.FileClose(&h);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        mu.FileOpen(path.c_str(), MV_GENERIC_READ, &h, 0);
    }
};

} // namespace

TEST_F(PaintTest, FacePreferencesFileForm) {
    MV_FACE_PREFS prefs;
    prefs.Initialize();
    char names[32] = "Georgia";
    unsigned char pf = 18, cs = 0, flag = 7;
    prefs.SetBest(2, 1, names, &pf, &cs);
    prefs.SetDesTgt(1, names, &pf, &cs, &flag);
    ScratchFile s(mu);
    uint32_t sumOut = 0;
    ASSERT_EQ(prefs.FileWrite(s.h, &sumOut), 0);
    std::vector<uint8_t> b = s.Bytes();
    // Sized record of 32, then blocks of 0, 36 (34 rounded up), 36 and 4 bytes.
    ASSERT_EQ(b.size(), 2u + 32 + 4 + (4 + 36) + (4 + 36) + (4 + 4));
    // Offsets: length word at 0, record at 2 to 33, then each block as a 4-byte length and its
    // data. The empty list 1 has its length at 34, list 2 its length at 38 and its face at 42.
    EXPECT_EQ(pbase::LoadU16(&b[0]), 32);
    EXPECT_EQ(pbase::LoadI16(&b[2]), 0);
    EXPECT_EQ(pbase::LoadI16(&b[4]), 1);
    EXPECT_EQ(pbase::LoadI16(&b[2 + 12]), 1);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(b[2 + size_t(i)], 0) << i; // pointers are zero
    EXPECT_EQ(pbase::LoadI32(&b[34]), 0);
    EXPECT_EQ(pbase::LoadI32(&b[38]), 36);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[42])), "Georgia");
    EXPECT_EQ(b[42 + 32], 18);
    // The running sum is a plain sum of every byte in the file, length words included, and reading
    // must arrive at the same value.
    uint32_t byteSum = 0;
    for (uint8_t c : b)
        byteSum += c;
    EXPECT_EQ(sumOut, byteSum);

    MV_FACE_PREFS back;
    back.Initialize();
    uint32_t sumIn = 0;
    ASSERT_EQ(back.FileRead(s.h, 5001, &sumIn), 0);
    EXPECT_EQ(sumIn, sumOut);
    int16_t n1 = back.bestCount[1], nt = back.targetCount;
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(nt, 1);
    MV_FACE* best = back.bestList[1];
    uint8_t* flags = back.targetFlags;
    EXPECT_STREQ(best[0].name, "Georgia");
    EXPECT_EQ(flags[0], 7);
    back.DeAlloc();

    // A record of 30 bytes gives 3 and reads no blocks.
    std::vector<uint8_t> bad = b;
    pbase::StoreU16(&bad[0], 30);
    s.Put(bad);
    EXPECT_EQ(back.FileRead(s.h, 5001, nullptr), 3);
    MV_FACE* none = back.bestList[1];
    EXPECT_EQ(none, nullptr);
    // A count its block does not hold gives 3 and empty lists.
    bad = b;
    // Offset 4 holds the count of list 2. Five faces of 34 bytes need 170, but the block holds 36.
    pbase::StoreI16(&bad[4], 5);
    s.Put(bad);
    EXPECT_EQ(back.FileRead(s.h, 5001, nullptr), 3);
    n1 = back.bestCount[1];
    EXPECT_EQ(n1, 0);
    // A block length past the end of the file: the file ended early.
    bad = b;
    pbase::StoreI32(&bad[38], 0x7FFFFFF0);
    s.Put(bad);
    // The length is positive, so only the file's real end shows it to be wrong; that gives 5
    // instead of 3.
    EXPECT_EQ(back.FileRead(s.h, 5001, nullptr), 5);
    prefs.DeAlloc();
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, FileFaceTableFileForm) {
    mu.GetFileFaceNumber("Arial", -1, -1);
    ScratchFile s(mu);
    ASSERT_EQ(mu.WriteFileFaces(s.h, nullptr), 0);
    std::vector<uint8_t> b = s.Bytes();
    // Count word, 4-byte length, then ten entries of 34 bytes: a 32-byte name, pitch and char set.
    // Free entries are written too.
    ASSERT_EQ(b.size(), 2u + 4 + 340);
    EXPECT_EQ(pbase::LoadI16(&b[0]), 10);
    EXPECT_EQ(pbase::LoadI32(&b[2]), 340);
    // The third entry starts two faces of 34 bytes after the 6-byte header.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[6 + 68])), "Arial");

    // Starts the table over, so that Arial in entry 3 has to come from the file.
    mu.OnNewFileFaces();
    ASSERT_EQ(mu.ReadFileFaces(s.h, 5001, nullptr), 0);
    EXPECT_EQ(mu.m_nFileFaces, 10);
    EXPECT_STREQ(mu.GetFileFaceName(3), "Arial");
    EXPECT_EQ(mu.GetFileFaceRenderAs(3, nullptr, 0), mu.GetSysFaceNumber("Arial", -1, -1));

    // A count beyond its block takes the entries the block holds; an old
    // form word gives the size in 16-bit words.
    std::vector<uint8_t> old = {3, 0, 0x11, 0x40}; // 3 faces, 17 words = 34 bytes
    old.insert(old.end(), b.begin() + 6, b.begin() + 6 + 34);
    s.Put(old);
    ASSERT_EQ(mu.ReadFileFaces(s.h, 2917, nullptr), 0);
    // The table shrinks to the one whole face in the block, although the count said 3.
    EXPECT_EQ(mu.m_nFileFaces, 1);
    EXPECT_STREQ(mu.GetFileFaceName(1), "Best Sans Serif");
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

namespace {

// A list control that records what the fillers put in it.
struct FakeList : MV_LISTCTL {
    std::vector<std::pair<std::string, intptr_t>> items;
    int sel = -1;
    void ResetContent() override { items.clear(); }
    int AddString(const char* text, intptr_t data) override {
        items.emplace_back(text, data);
        return int(items.size()) - 1;
    }
    // Compares only the length of text and ignores case, so "times" finds "Times New Roman". The
    // first match wins, and -1 means none.
    int FindStringPrefix(const char* text) override {
        for (size_t i = 0; i < items.size(); ++i)
            if (strncasecmp(items[i].first.c_str(), text, std::strlen(text)) == 0) return int(i);
        return -1;
    }
    int GetCount() override { return int(items.size()); }
    intptr_t GetItemData(int i) override { return items[size_t(i)].second; }
    void SetCurSel(int i) override { sel = i; }
};

} // namespace

TEST_F(PaintTest, FaceListsForTheDialogs) {
    int missing = mu.GetFileFaceNumber("Missing Face", 34, 0);
    FakeList list;
    mu.LoadSysFaceStyList(&list, nullptr, 0);
    ASSERT_GE(list.items.size(), 4u);
    EXPECT_EQ(list.items[0].first, "Best Sans Serif");
    // Item data packs three values: file face number in bits 0 to 9, system face number in bits 10
    // to 19, and bit 20 for a face that is not installed. Ten bits reach 1023, enough for a table
    // of 1000.
    EXPECT_EQ(list.items[0].second & 0x3FF, 1);
    EXPECT_EQ((list.items[0].second >> 10) & 0x3FF, mu.GetSysFaceNumber("Arial", -1, -1));
    EXPECT_EQ(list.sel, 0);
    EXPECT_EQ(list.items[2].first, "*Missing Face");
    EXPECT_EQ(list.items[2].second & 0x3FF, missing);
    EXPECT_TRUE(list.items[2].second & (1 << 20));
    bool arial = false;
    for (auto& it : list.items)
        if (it.first == "Arial") arial = (it.second & 0x3FF) == 0;
    EXPECT_TRUE(arial); // a system face with no file face

    FakeList combo;
    // Here the item data is the plain system face number, not the packed form of the style list.
    mu.LoadSysFaceEditCombo(&combo, nullptr, 2, mu.GetSysFaceNumber("Georgia", -1, -1));
    int times = mu.GetSysFaceNumber("Times New Roman", -1, -1);
    EXPECT_EQ(combo.items[0].first, "<Base = Times New Roman>");
    EXPECT_EQ(combo.items[0].second, times);
    // The base face already stands in the first item and must not appear again under its own name.
    for (size_t i = 1; i < combo.items.size(); ++i)
        EXPECT_NE(combo.items[i].second, times);
    ASSERT_GE(combo.sel, 0);
    EXPECT_EQ(combo.items[size_t(combo.sel)].first, "Georgia");
    // The same list is filled again, so the filler has to empty it first. With no base face the
    // first item carries no name and is selected.
    mu.LoadSysFaceEditCombo(&combo, nullptr, -1, -1);
    EXPECT_EQ(combo.items[0].first, "<Base Style>");
    EXPECT_EQ(combo.sel, 0);
    mu.LoadSysFaceStyList(nullptr, nullptr, 0);
    EXPECT_EQ(TopErr(), MVERR_NULL_ARG);
    mu.ErrStat_Clear(3);
}
