// The whole project file: the bytes of a new project's file, saving and
// reopening, the revision gates, the names a save accepts, the backup, and
// damaged files.
#include <cstring>
#include <cstdio>
#include <functional>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "pmlformat/pml_uid.h"
#include "project/docview.h"
#include "project/proj_kinds.h"
#include "project/projchange.h"
#include "project/rcdio.h"
#include "project_builder.h"
#include "projfile_fixture.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_suspend.h"
#include "tiles/tile_listops.h"
#include "project/doc.h"
#include "tiles/txsty.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Sum(const Bytes& b, size_t from, size_t to) {
    uint32_t s = 0;
    for (size_t i = from; i < to; ++i)
        s += b[i];
    return s;
}

int32_t PosField(const Bytes& b, int offset) {
    return pbase::LoadI32(&b[3 + size_t(offset)]);
}

TEST_F(ProjFileTest, NewProjectFileBytes) {
    pui::testing::Script s;
    const std::string path = Path("survey.zq5");
    ASSERT_EQ(Save(path), 1);
    Bytes b = Read(path);
    ASSERT_GT(b.size(), 400u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0x88);
    EXPECT_EQ(b[2], 0x01);
    const uint8_t* h = &b[3];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h)), "ZENTRIQNEX (tm) Win32 REV 5.0A");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 34)), "survey");
    EXPECT_EQ(pbase::LoadI32(h + 296), 5001);
    EXPECT_EQ(pbase::LoadU16(h + 300), 0); // no flag bits: a file with a body
    EXPECT_EQ(PosField(b, 304), 1);
    EXPECT_EQ(PosField(b, 344), 0);
    EXPECT_EQ(PosField(b, 364), PosField(b, 368));
    EXPECT_EQ(TestMorvellUID(reinterpret_cast<const char*>(h + 376), 1), 1);
    // The position fields grow in file order, the documents behind the figures.
    int last = PosField(b, 304);
    for (int off : {308, 312, 316, 320, 324, 328, 332, 336, 340, 348, 352, 356, 360, 364, 372}) {
        EXPECT_GT(PosField(b, off), last) << "field " << off;
        last = PosField(b, off);
    }
    // The build record at 395: 31 bytes beginning "Build:  ".
    EXPECT_EQ(pbase::LoadI16(&b[395]), 31);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[397]), 8), "Build:  ");
    // The header checksum: the bytes 1 to 394, in the last 4 bytes at field 372.
    EXPECT_EQ(size_t(PosField(b, 372)), b.size() - 4);
    EXPECT_EQ(pbase::LoadU32(&b[b.size() - 4]), Sum(b, 1, 395));

    // Sections of managers that are not part of the program yet, in their
    // empty forms: a count record of 0 and its checksum (2 = the length word).
    const Bytes emptyCount = {2, 0, 0, 0, 2, 0, 0, 0};
    for (int off : {316, 328, 332, 336, 340, 352}) {
        size_t at = size_t(PosField(b, off));
        EXPECT_EQ(Bytes(b.begin() + long(at), b.begin() + long(at + 8)), emptyCount)
            << "field " << off;
    }
    // The import setups and export maps directly behind the build record.
    Bytes list12(18, 0);
    list12[0] = 12;
    list12[14] = 12;
    EXPECT_EQ(Bytes(b.begin() + 428, b.begin() + 428 + 18), list12);
    EXPECT_EQ(Bytes(b.begin() + 446, b.begin() + 446 + 18), list12);
    EXPECT_EQ(PosField(b, 308), 464);
    // The preference bits: a 6-byte record and its checksum.
    size_t pref = size_t(PosField(b, 360));
    EXPECT_EQ(pbase::LoadI16(&b[pref]), 6);
    EXPECT_EQ(pbase::LoadU32(&b[pref + 8]), Sum(b, pref, pref + 8));
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(ProjFileTest, EmptyTileListSectionIs62Bytes) {
    TILE_LIST* list = nullptr;
    Tile_NewList(&list, TILE_LIST_QST);
    ASSERT_NE(list, nullptr);
    list->owner = 1;
    std::vector<uint8_t> out;
    struct Out : TILE_RCDIO {
        MORVELL_UTIL* u;
        Bytes* b;
        int Revision() const override { return 5001; }
        int ReadSized(void*, int*, int, uint32_t*) override { return 5; }
        int WriteSized(const void* d, int n, uint32_t* cs) override {
            uint8_t l[2];
            pbase::StoreI16(l, int16_t(n));
            return WriteBytes(l, 2, cs) || WriteBytes(d, n, cs);
        }
        int ReadBlock(void**, uint32_t*) override { return 5; }
        int WriteBlock(const void* blk, uint32_t* cs) override {
            int32_t n = blk ? u->ShoSize(blk) : 0;
            uint8_t l[4];
            pbase::StoreI32(l, n);
            return WriteBytes(l, 4, cs) || WriteBytes(blk, n, cs);
        }
        int ReadBytes(void*, int, uint32_t*) override { return 5; }
        int WriteBytes(const void* d, int n, uint32_t* cs) override {
            auto* p = static_cast<const uint8_t*>(d);
            for (int i = 0; i < n; ++i) {
                b->push_back(p[i]);
                if (cs) *cs += p[i];
            }
            return 0;
        }
        int ReadCS(uint32_t) override { return 3; }
        int WriteCS(uint32_t cs) override {
            uint8_t c[4];
            pbase::StoreU32(c, cs);
            return WriteBytes(c, 4, nullptr);
        }
    } io;
    io.u = &mu;
    io.b = &out;
    uint32_t docSum = 0;
    EXPECT_EQ(Doc_WriteTileList(list, io, &docSum), 0);
    ASSERT_EQ(out.size(), 62u);
    EXPECT_EQ(pbase::LoadI16(out.data()), 56);
    EXPECT_EQ(pbase::LoadU32(&out[58]), Sum(out, 0, 58));
    Tile_FreeList(&list);
}

TEST_F(ProjFileTest, SaveReopenSaveGivesTheSameBytes) {
    pui::testing::Script s;
    Proj_BuildContent({60, 20, 40, 45});
    DOCUMENT* d = Proj_GetDoc(Docs(), 1);
    ASSERT_EQ(d->body->count, 45);
    ASSERT_NE(Skip_GetByNum(d->body, 1), nullptr);
    const std::string a = Path("first.zq5"), b = Path("second.zq5"), c = Path("third.zq5");
    ASSERT_EQ(Save(a), 1);
    EXPECT_FALSE(Proj_IsChanged(0));
    ASSERT_EQ(Open(a), 1);
    auto* store = static_cast<QST_STORE*>(Proj_Get()->slot[PS_QST_STORE]);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->count, 40);
    EXPECT_EQ(Qst_Get(store, 40)->grid, 1);
    EXPECT_EQ(static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES])->count, 60);
    d = Proj_GetDoc(Docs(), 1);
    EXPECT_EQ(d->body->count, 45);
    EXPECT_NE(Skip_GetByNum(d->body, 1), nullptr);
    // Read with its skips, the questionnaire is marked for their tile sources
    // to become page sources when next laid out as a paged survey; the
    // documents without skips are not.
    EXPECT_TRUE(d->viewFlags & DOC_VIEW_SKIPS_TO_PAGES);
    for (int n = 2; n <= Docs()->count; ++n)
        EXPECT_FALSE(Proj_GetDoc(Docs(), n)->viewFlags & DOC_VIEW_SKIPS_TO_PAGES) << n;
    EXPECT_EQ(static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY])->count, 20);
    EXPECT_EQ(Docs()->count, 4);
    EXPECT_FALSE(Proj_IsChanged(0));
    // A new project's first save writes its questions' answer columns as 0
    // (no answers stored yet); after it they follow the questions. From then
    // on a save and a reopen change nothing: every section is written back as
    // it was read, byte for byte.
    ASSERT_EQ(Save(b), 1);
    ASSERT_EQ(Open(b), 1);
    ASSERT_EQ(Save(c), 1);
    Bytes x = Read(b), y = Read(c);
    ASSERT_EQ(x.size(), y.size());
    std::memcpy(&x[3 + 34], "third", 6);
    auto same = [&](size_t from, size_t to, const char* what) {
        size_t at = from;
        while (at < to && x[at] == y[at])
            ++at;
        EXPECT_EQ(at, to) << what << ": first difference at " << at;
    };
    // The header with the unique id kept, then everything up to the history,
    // whose saved times differ.
    same(0, 3 + 376, "header");
    same(3 + 376, size_t(PosField(x, 364)), "build record to the history");
    EXPECT_TRUE(s.Shown().empty());
}

// A save repairs the questionnaire's skips before its tiles are written: a
// record that lost its source tile is dropped, and the reopened
// questionnaire, read without skip records, is not marked for them.
TEST_F(ProjFileTest, ASaveDropsASkipWithoutItsSourceTile) {
    pui::testing::Script s;
    Proj_BuildContent({60, 20, 40, 45});
    DOCUMENT* d = Proj_GetDoc(Docs(), 1);
    SKIP_RCD* r = Skip_GetByNum(d->body, 1);
    ASSERT_NE(r, nullptr);
    r->source = 0;
    const std::string a = Path("first.zq5");
    ASSERT_EQ(Save(a), 1);
    EXPECT_FALSE(Skip_HasAny(d->body));
    ASSERT_EQ(Open(a), 1);
    d = Proj_GetDoc(Docs(), 1);
    EXPECT_FALSE(Skip_HasAny(d->body));
    EXPECT_FALSE(d->viewFlags & DOC_VIEW_SKIPS_TO_PAGES);
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(ProjFileTest, AChangeGivesANewUniqueId) {
    pui::testing::Script s;
    const std::string path = Path("survey.zq5");
    ASSERT_EQ(Save(path), 1);
    Bytes first = Read(path);
    ASSERT_EQ(Save(path), 1);
    Bytes same = Read(path);
    EXPECT_EQ(0, std::memcmp(&first[3 + 376], &same[3 + 376], 14));
    Proj_SetChanged(PROJ_CHG_CONTENT);
    ASSERT_EQ(Save(path), 1);
    Bytes changed = Read(path);
    EXPECT_NE(0, std::memcmp(&first[3 + 376], &changed[3 + 376], 14));
}

// Reports held back since the first unsaved change of questions or answers
// are laid out again once the save has left nothing unsaved.
TEST_F(ProjFileTest, ASaveResumesTheSuspendedReports) {
    pui::testing::Script s;
    std::vector<int> reports;
    for (int n = 0; Proj_NextDoc(Docs(), &n, DOC_RPT);)
        reports.push_back(n);
    ASSERT_FALSE(reports.empty());
    Rpt_SuspendAll(Docs());
    for (int n : reports)
        ASSERT_NE(Proj_GetDoc(Docs(), n)->viewFlags & DOC_VIEW_RPT_SUSPENDED, 0) << n;
    ASSERT_EQ(Save(Path("survey.zq5")), 1);
    for (int n : reports)
        EXPECT_EQ(Proj_GetDoc(Docs(), n)->viewFlags & DOC_VIEW_RPT_SUSPENDED, 0) << n;
}

TEST_F(ProjFileTest, OnlyZq5ExtensionsAreSaved) {
    struct Case {
        const char* name;
        bool saved;
    } cases[] = {{"x.txt", false}, {"X.ZQ5", true}, {"y.Zq5", true}, {"noext", false}};
    for (const Case& c : cases) {
        pui::testing::Script s;
        if (!c.saved) s.MsgBox(pui::kIdOk);
        const std::string path = Path(c.name);
        EXPECT_EQ(Save(path), c.saved ? 1 : 0) << c.name;
        EXPECT_EQ(pbase::FileExists(path), c.saved) << c.name;
        if (!c.saved) {
            ASSERT_EQ(s.Shown().size(), 1u);
            EXPECT_EQ(s.Shown()[0].caption, "File Error");
            EXPECT_EQ(s.Shown()[0].text, "Error in starting save on file\r\n" + path +
                                             "\r\n\nCannot save unless extension is .zq5");
        }
    }
    // Nothing else was left in the folder: no temporary file.
    std::vector<pbase::DirEntry> files;
    pbase::ListDir(dir, "*", files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "X.ZQ5");
    EXPECT_EQ(files[1].name, "y.Zq5");
}

TEST_F(ProjFileTest, BackupIsTheNameUpToTheFirstDot) {
    pui::testing::Script s;
    const std::string path = Path("survey.old.zq5");
    ASSERT_EQ(Save(path, 1), 1);
    EXPECT_FALSE(pbase::FileExists(Path("survey.bak"))); // nothing to back up yet
    Bytes first = Read(path);
    Proj_SetChanged(PROJ_CHG_CONTENT);
    ASSERT_EQ(Save(path, 1), 1);
    EXPECT_EQ(Read(Path("survey.bak")), first);
    EXPECT_NE(Read(path), first);
    char bak[300];
    Proj_BackupName("/a/b.c/name.x.y", bak, sizeof bak);
    EXPECT_STREQ(bak, "/a/b.c/name.bak");
}

TEST_F(ProjFileTest, ReadOnlyTargetOrBackupStopsTheSave) {
    pui::testing::Script s;
    const std::string path = Path("survey.zq5");
    ASSERT_EQ(Save(path, 1), 1);
    Bytes before = Read(path);
    ASSERT_EQ(Save(path, 1), 1); // makes the backup
    ASSERT_TRUE(pbase::SetReadOnly(Path("survey.bak"), true));
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Save(path, 1), 0);
    EXPECT_NE(s.Last().text.find("Read-only or write-protected"), std::string::npos);
    EXPECT_EQ(Save(path, 0), 1); // without a backup the read-only one is ignored
    ASSERT_TRUE(pbase::SetReadOnly(Path("survey.bak"), false));
}

TEST_F(ProjFileTest, AFailedReplaceLeavesNoTemporaryFileAndSaysSo) {
    // A folder where the file should go: the new file cannot take its name.
    const std::string path = Path("taken.zq5");
    ASSERT_TRUE(pbase::CreateDir(path));
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Save(path), 0);
    EXPECT_EQ(s.Last().text, "Error in saving on file\r\n" + path +
                                 "\r\n\nFile I/O Error -- first check file name, punctuation "
                                 "and its length");
    EXPECT_TRUE(pbase::DirExists(path));
    std::vector<pbase::DirEntry> files;
    pbase::ListDir(dir, "zq5*.tmp", files);
    EXPECT_TRUE(files.empty());
    pbase::RemoveDir(path);
}

// A section whose manager kind lacks its writer or reader is a fault of the
// program, never a section left out: the save stops with the missing
// operation and keeps the file as it was; the open refuses the file.
TEST_F(ProjFileTest, ASectionWithoutItsWriterOrReaderStopsTheSaveOrTheOpen) {
    const std::string path = Path("survey.zq5");
    ASSERT_EQ(Save(path), 1);
    const Bytes before = Read(path);
    const PROJ_MGR_KIND banners = Proj_SlotKind(PS_BANNERS);
    auto missingReported = [&] {
        for (int d = 0; d < mu.ErrStat_HowMany(); ++d)
            if (mu.ErrStat_GetErr(-d) == MVERR_NO_OPERATION) return true;
        return false;
    };
    PROJ_MGR_KIND cut = banners;
    cut.writeSection = nullptr;
    Proj_RegisterKind(cut);
    {
        pui::testing::Script s;
        EXPECT_EQ(Save(path), 0);
    }
    EXPECT_TRUE(missingReported());
    EXPECT_EQ(Read(path), before);
    std::vector<pbase::DirEntry> files;
    pbase::ListDir(dir, "zq5*.tmp", files);
    EXPECT_TRUE(files.empty());
    ClearErrors();
    cut = banners;
    cut.readSection = nullptr;
    Proj_RegisterKind(cut);
    {
        pui::testing::Script s;
        EXPECT_EQ(Open(path), 0);
    }
    EXPECT_TRUE(missingReported());
    ClearErrors();
    Proj_RegisterKind(banners);
}

// Writes a file of the current form with another revision number (and the
// header checksum made again).
void SetRevision(Bytes& b, int32_t rev) {
    pbase::StoreI32(&b[3 + 296], rev);
    pbase::StoreU32(&b[b.size() - 4], Sum(b, 1, 395));
}

TEST_F(ProjFileTest, LaterRevisionIsRefused) {
    const std::string path = Path("later.zq5");
    Bytes b = SavedBytes(path);
    ASSERT_GT(b.size(), 400u);
    SetRevision(b, 5002);
    Write(path, b);
    DOC_LIST* before = Docs();
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Open(path), 0);
    EXPECT_EQ(s.Last().caption, "File Open");
    EXPECT_EQ(
        s.Last().text,
        "The file was saved by a later revision of Zentriq and cannot be opened in this one.");
    EXPECT_EQ(Docs(), before);
}

TEST_F(ProjFileTest, MissingFileIsCreatedOnYes) {
    const std::string path = Path("fresh.zq5");
    pui::testing::Script s;
    s.MsgBox(pui::kIdYes);
    ASSERT_EQ(Open(path), 1);
    EXPECT_EQ(s.Shown()[0].text, "File " + path + "\r\ndoes not exist.\r\n\nCreate it?");
    EXPECT_EQ(Docs()->count, 4);
    Bytes b = Read(path);
    ASSERT_EQ(b.size(), 395u);
    EXPECT_EQ(pbase::LoadU16(&b[3 + 300]) & 1, 1);
    s.MsgBox(pui::kIdNo);
    EXPECT_EQ(Open(Path("other.zq5")), 0);
    EXPECT_FALSE(pbase::FileExists(Path("other.zq5")));
}

// Damaged files: each is refused with its code and leaves the open project
// as it was.
TEST_F(ProjFileTest, DamagedFilesAreRefusedWithTheirCode) {
    const std::string good = Path("good.zq5");
    const Bytes b = SavedBytes(good);
    ASSERT_GT(b.size(), 400u);
    const size_t formSels = size_t(PosField(b, 328));
    const size_t groups = size_t(PosField(b, 332));
    const size_t rescales = size_t(PosField(b, 336));
    const size_t labels = size_t(PosField(b, 348));
    // The label section: the set block, the texts block, the checksum; the
    // fill sets follow it.
    const size_t labelTexts = labels + 4 + size_t(pbase::LoadI32(&b[labels]));
    const size_t labelsCs = labelTexts + 4 + size_t(pbase::LoadI32(&b[labelTexts]));
    const size_t fillSets = labelsCs + 4;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* reason;
    } cases[] = {
        {"truncated", [](Bytes& f) { f.resize(f.size() - 30); }, "Unexpected end-of-file"},
        {"checksum byte", [](Bytes& f) { f[f.size() - 1] ^= 0x40; }, "Error number 130"},
        {"base name changed", [](Bytes& f) { f[3 + 34] ^= 0x01; }, "Error number 130"},
        {"build record length", [](Bytes& f) { pbase::StoreI16(&f[395], 30); }, "Error number 104"},
        {"block length past the end",
         [labels](Bytes& f) { pbase::StoreI32(&f[labels], 0x7FFFFFF0); }, "Unexpected end-of-file"},
        {"form-select count past its limit",
         [formSels](Bytes& f) { pbase::StoreI16(&f[formSels + 2], 2001); }, "Error number 116"},
        {"question-group count past its limit",
         [groups](Bytes& f) { pbase::StoreI16(&f[groups + 2], 2001); }, "Error number 117"},
        {"rescale count past its limit",
         [rescales](Bytes& f) { pbase::StoreI16(&f[rescales + 2], 1201); }, "Error number 118"},
        {"label checksum", [labelsCs](Bytes& f) { f[labelsCs] ^= 0x20; }, "Error number 121"},
        {"fill-set count past its limit",
         [fillSets](Bytes& f) { pbase::StoreI16(&f[fillSets + 2], 101); }, "Error number 122"},
    };
    DOC_LIST* before = Docs();
    void* styleList = Proj_Get()->slot[PS_TXSTY];
    for (const Case& c : cases) {
        Bytes f = b;
        c.damage(f);
        const std::string path = Path("damaged.zq5");
        Write(path, f);
        pui::testing::Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(Open(path), 0) << c.what;
        ClearErrors();
        ASSERT_FALSE(s.Shown().empty()) << c.what;
        EXPECT_EQ(s.Last().caption, "File Error") << c.what;
        EXPECT_NE(s.Last().text.find(c.reason), std::string::npos)
            << c.what << ": " << s.Last().text;
        EXPECT_EQ(Docs(), before) << c.what;
        EXPECT_EQ(Proj_Get()->slot[PS_TXSTY], styleList) << c.what;
    }
}

TEST_F(ProjFileTest, FileErrorTexts) {
    char text[512];
    Proj_FormatFileError("saving", "/x/a.zq5", 7, 0, text, sizeof text);
    EXPECT_STREQ(text, "Error in saving on file\r\n/x/a.zq5\r\n\nDisk is full");
    Proj_FormatFileError("open", "/x/a.zq5", 112, 0, text, sizeof text);
    EXPECT_STREQ(text, "Error in open on file\r\n/x/a.zq5\r\n\nDamaged in the file: its documents "
                       "and their tiles. It was not read, and the file is as it was.\r\nError "
                       "number 112");
    Proj_FormatFileError("open", "/x/a.zq5", 114, 0, text, sizeof text);
    EXPECT_STREQ(text, "Error in open on file\r\n/x/a.zq5\r\n\nError number 114");
    Proj_FormatFileError("open", "/x/a.zq5", 23, 12, text, sizeof text);
    EXPECT_STREQ(text, "Error in open on file\r\n/x/a.zq5\r\n\nZentriq or Collect file Form ID "
                       "invalid, missing or duplicated. Contact Technical Support. near record "
                       "number 12");
    EXPECT_STREQ(Proj_FileErrorReason(1),
                 "File I/O Error -- first check file name, punctuation and its length");
    EXPECT_EQ(Proj_FileErrorReason(24), nullptr);
    // Memory exhausted in the utility library shows as code 13; any other
    // pending error shows nothing.
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk);
    mu._ErrStat_report(0x1234, MVERR_NO_MEMORY);
    Proj_FileErrorBox(nullptr, "/x/a.zq5", "open", 5, 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_NE(s.Last().text.find("Out-of-memory"), std::string::npos);
    mu._ErrStat_report(0x1234, 0xD005);
    Proj_FileErrorBox(nullptr, "/x/a.zq5", "open", 5, 0);
    EXPECT_EQ(s.Shown().size(), 1u);
    ClearErrors();
}

} // namespace

namespace {

// A save takes the recent files and the data folder to the saved file
// (unless the options keep the folder); a recovery copy leaves both.
TEST_F(ProjFileTest, ASaveMovesTheDataFolderAndACopyLeavesIt) {
    static std::vector<std::string> recent;
    recent.clear();
    PROJFILE_HOOKS f = ProjFile_Hooks();
    f.addRecentFile = [](const char* path) { recent.push_back(path); };
    ProjFile_SetHooks(&f);
    APP_OPTIONS* o = App_GetOptions();
    const std::string dataDir = o->dataDir;
    const auto flags = o->flags;
    std::snprintf(o->dataDir, APP_DIR_LEN, "/elsewhere/");
    ASSERT_EQ(Proj_SaveCopyAs(Path("copy.zq5").c_str(), nullptr), 1);
    EXPECT_STREQ(o->dataDir, "/elsewhere/");
    EXPECT_TRUE(recent.empty());
    o->flags |= APP_OPT_KEEP_DATA_DIR;
    ASSERT_EQ(Proj_SaveAs(Path("kept.zq5").c_str(), nullptr, 0, 0), 1);
    EXPECT_STREQ(o->dataDir, "/elsewhere/");
    o->flags &= ~APP_OPT_KEEP_DATA_DIR;
    ASSERT_EQ(Proj_SaveAs(Path("moved.zq5").c_str(), nullptr, 0, 0), 1);
    EXPECT_EQ(std::string(o->dataDir), dir + "/");
    EXPECT_EQ(recent, (std::vector<std::string>{Path("kept.zq5"), Path("moved.zq5")}));
    o->flags = flags;
    std::snprintf(o->dataDir, APP_DIR_LEN, "%s", dataDir.c_str());
}

TEST_F(ProjFileTest, EarlierRevisionsAskToSaveAsANewFile) {
    APP_OPTIONS* o = App_GetOptions();
    const std::string progDir = o->progDir;
    const std::string programFolder = Path("prog");
    std::snprintf(o->progDir, APP_DIR_LEN, "%s", programFolder.c_str());
    const std::string path = Path("old4.zq5");
    Bytes b = SavedBytes(path);
    ASSERT_GT(b.size(), 400u);
    SetRevision(b, 4001);
    Write(path, b);
    const std::string surveys = programFolder + "/My Surveys";
    const std::string proposal = surveys + "/old4.zq5";

    // Without the folder: OK to Save As, Cancel not to open.
    {
        pui::testing::Script s;
        s.MsgBox(pui::kIdCancel);
        EXPECT_EQ(Open(path), 0);
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].caption, "File Open");
        EXPECT_EQ(s.Shown()[0].text, path +
                                         " is a Zentriq 4.0 file.\r\n\r\n      Click Ok to SaveAs "
                                         "to a new .zq5 name\r\n      Click Cancel to not open the "
                                         "file");
        EXPECT_EQ(s.Shown()[0].buttons.size(), 2u);
        EXPECT_EQ(Docs(), nullptr); // no project is left open
    }
    // With it: Yes saves there as a new file.
    ASSERT_TRUE(pbase::CreateDir(surveys, true));
    {
        pui::testing::Script s;
        s.MsgBox(pui::kIdYes);
        EXPECT_EQ(Open(path), 1);
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].text,
                  path +
                      " is a Zentriq 4.0 file.\r\n\r\n      Click Yes to save as a new 5.0 file " +
                      proposal +
                      "\r\n      Click No to SaveAs to another name\r\n      Click Cancel to not "
                      "open the file");
        EXPECT_EQ(s.Shown()[0].buttons.size(), 3u);
        Bytes saved = Read(proposal);
        ASSERT_GT(saved.size(), 400u);
        EXPECT_EQ(pbase::LoadI32(&saved[3 + 296]), 5001);
    }
    for (auto* p : {proposal.c_str()})
        pbase::DeleteFile(p);
    pbase::RemoveDir(surveys);
    pbase::RemoveDir(programFolder);
    std::snprintf(o->progDir, APP_DIR_LEN, "%s", progDir.c_str());
}

TEST_F(ProjFileTest, SampleFileOffersACopy) {
    const std::string path = Path("sample.zq5"), copy = Path("mine.zq5");
    Bytes b = SavedBytes(path);
    ASSERT_GT(b.size(), 400u);
    pbase::StoreU16(&b[3 + 300], PROJ_HDR_SAMPLE);
    SetRevision(b, 5001);
    Write(path, b);
    pui::testing::Script s;
    s.MsgBox(pui::kIdYes).SaveFile(copy);
    EXPECT_EQ(Open(path), 1);
    EXPECT_EQ(s.Shown()[0].text, "File " + path +
                                     "\r\nis a protected sample file.\r\n\nSave a copy to "
                                     "experiment with?");
    Bytes c = Read(copy);
    ASSERT_GT(c.size(), 400u);
    EXPECT_EQ(pbase::LoadU16(&c[3 + 300]), 0); // the copy is not a sample
    EXPECT_EQ(Read(path), b);
}

// The questions asked before an operation that needs the project saved and
// before the project goes, and the saves they start: real saves, each of
// which puts the file on the recent list.
class SaveFirstTest : public ProjFileTest {
protected:
    void SetUp() override {
        ProjFileTest::SetUp();
        saves = 0;
        PROJFILE_HOOKS f = ProjFile_Hooks();
        f.addRecentFile = [](const char*) { ++saves; };
        ProjFile_SetHooks(&f);
        Proj_SetAutoSaveOk(0);
    }
    static std::vector<pui::Request> Boxes(const pui::testing::Script& s) {
        std::vector<pui::Request> out;
        for (const pui::Request& r : s.Shown())
            if (r.kind == pui::RequestKind::MessageBox) out.push_back(r);
        return out;
    }
    static const char* FilePath() { return Ans_GetDataFilePath(Ans_ProjectDb()); }
    inline static int saves = 0;
};

TEST_F(SaveFirstTest, SaveForOperationAsksOncePerProject) {
    pui::testing::Script s;
    ASSERT_EQ(Save(Path("survey.zq5")), 1);
    saves = 0;
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Proj_SaveForOperation(nullptr, 0));
    ASSERT_EQ(Boxes(s).size(), 1u);
    const pui::Request box = Boxes(s)[0];
    EXPECT_EQ(box.caption, "File Auto Save");
    EXPECT_EQ(box.text,
              "This operation, as others may later, requires that Zentriq save your changes to "
              "the open disk file.\r\n\nAutomatically save changes to survey.zq5 when needed?");
    EXPECT_EQ(box.icon, 0x20);
    EXPECT_EQ(box.buttons, (std::vector<int>{pui::kIdOk, pui::kIdCancel}));
    EXPECT_TRUE(Proj_SaveForOperation(nullptr, 0));
    EXPECT_EQ(Boxes(s).size(), 1u);
    EXPECT_EQ(saves, 2);
    // File New asks again, of a project that has no file yet.
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
    s.MsgBox(pui::kIdCancel);
    EXPECT_FALSE(Proj_SaveForOperation(nullptr, 0));
    ASSERT_EQ(Boxes(s).size(), 2u);
    EXPECT_NE(Boxes(s)[1].text.find("save changes to a file when needed?"), std::string::npos)
        << Boxes(s)[1].text;
    EXPECT_EQ(saves, 2);
    // Type 1 saves without asking; the save of a project without a file asks
    // for one, and cancelled there it fails.
    s.Cancel(pui::RequestKind::SaveFile);
    EXPECT_FALSE(Proj_SaveForOperation(nullptr, 1));
    EXPECT_EQ(Boxes(s).size(), 2u);
    EXPECT_EQ(s.Last().kind, pui::RequestKind::SaveFile);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(Proj_SaveForOperation(nullptr, 3)); // bad type: error, go on
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x3112);
    ClearErrors();
}

TEST_F(SaveFirstTest, AskSaveFirst) {
    pui::testing::Script s;
    ASSERT_EQ(Save(Path("survey.zq5")), 1);
    saves = 0;
    EXPECT_TRUE(Proj_AskSaveFirst(nullptr, 3)); // unchanged: no question
    EXPECT_TRUE(s.Shown().empty());
    Proj_SetChanged(PROJ_CHG_CONTENT);
    s.MsgBox(pui::kIdNo);
    EXPECT_TRUE(Proj_AskSaveFirst(nullptr, 4));
    ASSERT_EQ(Boxes(s).size(), 1u);
    const pui::Request box = Boxes(s)[0];
    EXPECT_EQ(box.text, "Save changes to survey.zq5 before exiting Zentriq?");
    EXPECT_EQ(box.caption, "File Save First");
    EXPECT_EQ(box.icon, 0x20);
    EXPECT_EQ(box.buttons, (std::vector<int>{pui::kIdYes, pui::kIdNo, pui::kIdCancel}));
    EXPECT_EQ(box.defaultButton, pui::kIdCancel);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(Proj_GetAutoSaveOk(), 1);
    EXPECT_TRUE(Proj_IsChanged(0));
    s.MsgBox(pui::kIdCancel);
    EXPECT_FALSE(Proj_AskSaveFirst(nullptr, 2));
    s.MsgBox(pui::kIdYes);
    EXPECT_TRUE(Proj_AskSaveFirst(nullptr, 6));
    EXPECT_EQ(Boxes(s).back().text, "Save changes to survey.zq5 before quiting answer entry?");
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(Proj_IsChanged(0));

    // A project without a file: Yes asks where to save it. Quitting answer
    // entry keeps the project open on the saved file; a save before the
    // project goes leaves it unbound.
    const std::string kept = Path("kept.zq5"), gone = Path("gone.zq5");
    for (int type : {6, 5}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
        Proj_SetChanged(PROJ_CHG_CONTENT);
        s.MsgBox(pui::kIdYes).SaveFile(type == 6 ? kept : gone);
        EXPECT_TRUE(Proj_AskSaveFirst(nullptr, type));
        EXPECT_EQ(Boxes(s).back().text.rfind("Save changes to a file before ", 0), 0u)
            << Boxes(s).back().text;
        EXPECT_TRUE(pbase::FileExists(type == 6 ? kept : gone));
        const char* now = FilePath();
        EXPECT_EQ(std::string(now ? now : ""), type == 6 ? kept : "");
    }
    EXPECT_EQ(saves, 3);
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
    Proj_SetChanged(PROJ_CHG_CONTENT);
    s.MsgBox(pui::kIdCancel);
    EXPECT_FALSE(Proj_AskSaveFirst(nullptr, 3));
    EXPECT_EQ(Boxes(s).back().text, "Save changes to a file before closing this file?");
}

} // namespace
