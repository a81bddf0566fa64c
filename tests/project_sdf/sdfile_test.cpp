// The survey data file writer: the file's outer form against its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/kiosk.h"
#include "project/project.h"
#include "project/rcdio.h"
#include "project/sdfile.h"
#include "questionnaire/qst_file.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// These tests write survey data files into a temporary folder and check the raw bytes: where each
// section starts, its length prefix and its checksum. Sum recomputes that checksum, a plain 32-bit
// sum of the bytes from one offset up to but not including another. A small hook stands in for the
// pictures writer and can be told to fail, which drives the tests of what remains on disk after an
// error. The hooks must be installed before a file is written, as the writer refuses to start
// without them.
uint32_t Sum(const Bytes& b, size_t from, size_t to) {
    uint32_t s = 0;
    for (size_t i = from; i < to; ++i)
        s += b[i];
    return s;
}

// Opens a new project for each test and gives it a folder of its own, so that anything beside the
// target file must come from the writer.
class SdfTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        TxSty_SetFonts(&fonts);
        UseProgramManagers();
        UseQuietFrame();
        Proj_Init(Proj_Get(), &mu);
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        char tmpl[] = "/tmp/zq_sdf_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/survey.sde";
        hooks = {};
        // Writes an empty picture section of 8 bytes: a 2-byte length, the 2-byte count of 0 and a
        // 4-byte checksum. The layout test relies on that size.
        hooks.writePictures = [](TILE_RCDIO& io, int64_t) {
            uint32_t cs = 0;
            uint8_t count[2] = {};
            // Fails before writing anything. The tests expect this 7 to come back unchanged from
            // Proj_WriteSurveyDataFile.
            if (failPictures) return 7;
            int rc = io.WriteSized(count, 2, &cs);
            return rc ? rc : io.WriteCS(cs);
        };
        // The switch is static and keeps its value from one test to the next, so it is reset here.
        failPictures = false;
        Sdf_SetWriteHooks(&hooks);
    }
    void TearDown() override {
        // The hooks and the fonts are members of the fixture, so the program must let go of both
        // before the fixture is destroyed.
        Sdf_SetWriteHooks(nullptr);
        Proj_Close(Proj_Get(), 1);
        TxSty_SetFonts(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        TilesTest::TearDown();
    }
    // A failed read is not reported and normally shows as an empty result, so the tests check the
    // size before they index into it.
    Bytes File() {
        Bytes b;
        pbase::ReadFileBytes(path, b);
        return b;
    }
    // Files in the folder besides the target.
    int Others() {
        std::vector<pbase::DirEntry> list;
        pbase::ListDir(dir, "*", list);
        int n = 0;
        for (auto& e : list)
            if (e.name != "survey.sde") ++n;
        return n;
    }
    DOC_LIST* Docs() { return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); }

    // Static because the hook is a lambda without captures and can't reach members of the fixture.
    static inline bool failPictures = false;
    FakeFonts fonts;
    SDF_WRITE_HOOKS hooks;
    std::string dir, path;
};

// A project whose answer database holds no file: no kept header, no forms.
TEST_F(SdfTest, LayoutOfASessionFile) {
    MV_FILETIME t{};
    int rc = Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_SESSION, path.c_str(), 0,
                                      nullptr, &t);
    ASSERT_EQ(rc, 0);
    EXPECT_NE(t.dwHighDateTime, 0u);
    Bytes b = File();
    ASSERT_GT(b.size(), 500u);
    EXPECT_EQ(Others(), 0);
    // The header record, its checksum over the length and the 432 bytes, and
    // the build record.
    EXPECT_EQ(pbase::LoadU16(&b[0]), 432);
    // The sum covers the 2-byte length and the 432 bytes, 434 in all, and is stored right behind
    // them.
    EXPECT_EQ(pbase::LoadU32(&b[434]), Sum(b, 0, 434));
    EXPECT_EQ(pbase::LoadU16(&b[438]), 31);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[440])).rfind("Build:  ", 0), 0u);
    const uint8_t* h = &b[2];
    // The build record starts at 438 and takes a 2-byte length and 31 bytes: 438 + 2 + 31 = 471.
    // It has no checksum after it.
    EXPECT_EQ(pbase::LoadI32(h + 0), 471); // the text styles follow the build record
    for (int i = 1; i < 7; ++i)
        EXPECT_GT(pbase::LoadI32(h + 4 * i), pbase::LoadI32(h + 4 * (i - 1))) << i;
    EXPECT_EQ(pbase::LoadI32(h + 28), 0);
    // The place for a kept project header is filled with zeros when there is none, so the fields
    // after it do not move.
    EXPECT_EQ(std::count(h + 36, h + 36 + kProjHdrSize, 0), kProjHdrSize);
    EXPECT_EQ(pbase::LoadU32(h + 428), 2u);
    // The pictures section from its writer, the question store section as the
    // store writes it, the answers from theirs.
    size_t pics = size_t(pbase::LoadI32(h + 4)), scales = size_t(pbase::LoadI32(h + 8));
    EXPECT_EQ(scales - pics, 8u);
    // The store is written once more into memory and must match its section byte for byte. The
    // sizes are compared first, or std::equal could run past the end of the file.
    MemIO store(5001);
    ASSERT_EQ(Qst_WriteStore(static_cast<QST_STORE*>(Proj_Get()->slot[PS_QST_STORE]), store), 0);
    size_t q = size_t(pbase::LoadI32(h + 12)), docs = size_t(pbase::LoadI32(h + 16));
    ASSERT_EQ(docs - q, store.out.size());
    EXPECT_TRUE(std::equal(store.out.begin(), store.out.end(), b.begin() + long(q)));
    const size_t trailer = size_t(pbase::LoadI32(h + 24));
    // The trailer: the preload form's head, no form, the sum; then the end.
    ASSERT_EQ(b.size(), trailer + 2 + 20 + 4);
    // The head is 20 bytes behind a 2-byte length, so the sum covers 22 bytes and lies at trailer
    // + 22. Its 4 bytes end the file.
    EXPECT_EQ(pbase::LoadU16(&b[trailer]), 20);
    EXPECT_EQ(pbase::LoadU32(&b[trailer + 2]), kSdfFormMagic);
    EXPECT_EQ(pbase::LoadI32(&b[trailer + 6]), 26);
    EXPECT_EQ(pbase::LoadI32(&b[trailer + 10]), -1);
    EXPECT_EQ(pbase::LoadU32(&b[trailer + 22]), Sum(b, trailer, trailer + 22));
}

TEST_F(SdfTest, KindFlagWords) {
    // The low bits hold kind - 1. Kind 4 adds the document number from bit 6 up, and 8 in frame
    // mode 2: document 5 gives 0x140 + 8 + 3 = 0x14B, and 0x143 in mode 3. Document 1023 gives
    // 0xFFC0 + 3 = 0xFFC3. Kinds 2 and 3 ignore both the document and the frame.
    struct Case {
        int kind, doc, frame;
        uint32_t flags;
    } cases[] = {{1, 0, 0, 0},     {2, 0, 2, 1},         {3, 7, 2, 2}, {4, 5, 2, 0x14B},
                 {4, 5, 3, 0x143}, {4, 1023, 0, 0xFFC3}, {5, 0, 0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(Sdf_KindFlags(c.kind, c.doc, c.frame), c.flags) << c.kind << " " << c.doc;

    // Kind 4 of document 5, a questionnaire in frame mode 2, and only that
    // document in the file's document list.
    DOC_LIST* l = Docs();
    // Fills the list up to five documents, so that the number in the flag word is 5 as in the
    // table above.
    while (l->count < 5)
        ASSERT_GT(DocList_AddNewDoc(l, 1, "Screens", 0), 0);
    DOCUMENT* d = Proj_GetDoc(l, 5);
    QSTNR_SETTINGS* qs = d->qstnr;
    ASSERT_NE(qs, nullptr);
    KIOSK_SETTINGS* k = qs->kiosk;
    if (!k) {
        ASSERT_EQ(Kiosk_NewSettings(&k, 1), 0);
        qs->kiosk = k;
    }
    // The frame mode is in the three low bits. Mode 2 is what adds the 8 to the expected 0x14B.
    k->flagsA = (k->flagsA & ~7u) | 2;
    ASSERT_EQ(
        Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_KIOSK, path.c_str(), 0, d, nullptr),
        0);
    Bytes b = File();
    ASSERT_GT(b.size(), 434u);
    EXPECT_EQ(pbase::LoadU32(&b[2 + 428]), 0x14Bu);
    EXPECT_EQ(pbase::LoadI32(&b[2 + 28]), 0); // the form count is a session file's
}

// A reserved argument other than 0 and kind 4 without a document give 0xD011; kinds outside 1 to 5
// give 0xD005. The code returned is also the one on top of the error stack.
TEST_F(SdfTest, RefusalsWriteNothing) {
    struct Case {
        int kind, reserved;
        bool doc;
        int rc;
    } cases[] = {
        {1, 1, false, 0xD011}, {4, 0, false, 0xD011}, {0, 0, false, 0xD005}, {6, 0, false, 0xD005}};
    for (const Case& c : cases) {
        DOCUMENT* d = c.doc ? Proj_GetDoc(Docs(), 1) : nullptr;
        EXPECT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, c.kind, path.c_str(), c.reserved, d,
                                           nullptr),
                  c.rc);
        EXPECT_EQ(TopErr(), c.rc);
        Clear();
        EXPECT_FALSE(pbase::PathExists(path));
        EXPECT_EQ(Others(), 0);
    }
    // Without the pictures' writer no file is begun.
    Sdf_SetWriteHooks(nullptr);
    EXPECT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_EXPORT, path.c_str(), 0,
                                       nullptr, nullptr),
              MVERR_NO_OPERATION);
    EXPECT_EQ(TopErr(), MVERR_NO_OPERATION);
    Clear();
    EXPECT_FALSE(pbase::PathExists(path));
    EXPECT_EQ(Others(), 0);
}

// The failure comes from the pictures hook, in the middle of the write. Neither a partial target
// nor a working file may remain, and a file already at the path must keep its content.
TEST_F(SdfTest, FailedWriteLeavesNoFileBehind) {
    failPictures = true;
    EXPECT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_EXPORT, path.c_str(), 0,
                                       nullptr, nullptr),
              7);
    EXPECT_FALSE(pbase::PathExists(path));
    EXPECT_EQ(Others(), 0);
    // An older file at the path stays as it was.
    ASSERT_TRUE(pbase::WriteFileAtomic(path, "old"));
    EXPECT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_EXPORT, path.c_str(), 0,
                                       nullptr, nullptr),
              7);
    std::string text;
    ASSERT_TRUE(pbase::ReadFileText(path, text));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(Others(), 0);
    // A folder that does not exist.
    failPictures = false;
    std::string missing = dir + "/none/x.sde";
    // The pictures hook works again here, so the 1 comes from the folder and not from the hook.
    EXPECT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_EXPORT, missing.c_str(), 0,
                                       nullptr, nullptr),
              1);
    EXPECT_FALSE(pbase::PathExists(missing));
}

} // namespace
