// The seeds of the fuzz targets over outside files: each input is built by
// the program's own writer or from the format's documented layout, must read
// back through the calls its target makes, and is kept for the target.
#include "platform/base/files.h"
#include "platform/paint/pictures.h"
#include "pmlformat/pml_flat.h"
#include "tests/fuzz/seed_out.h"
#include "tests/platform_paint/picture_files.h"
#include "util/scanfile.h"
#include "util/vellcore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using ppaint::PictureKind;

// Gives each test a scratch folder of its own under /tmp. SetUp makes it, the tests write through
// dir, and TearDown removes it with all it holds.
class FuzzSeeds : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // six X characters in place.
        char tmpl[] = "/tmp/zqseedsXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

// The first byte of a picture_files_fuzz input chooses the reader.
uint8_t KindByte(PictureKind k) {
    return uint8_t(k);
}

TEST_F(FuzzSeeds, PictureFilesOfEveryKindRead) {
    using namespace picture_files;
    // An uncompressed true-colour Targa: an 18-byte header, type 2 in byte 2, the low bytes of
    // width and height in 12 and 14, 24 bits a pixel in 16. 2 x 2 pixels of 3 bytes need the 12
    // bytes appended below.
    Bytes tga(18, 0);
    tga[2] = 2;
    tga[12] = tga[14] = 2;
    tga[16] = 24;
    tga.insert(tga.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    Bytes pcx = PcxHeader(16, 2, 1, 1, 2);
    // Run-length data: a byte with both top bits set is a count for the byte after it. 0xFF has
    // those bits itself, so it needs the count 0xC1 (one) before it, while 0x00 stands alone. The
    // rows decode to FF 00 0F 0F.
    pcx.insert(pcx.end(), {0xC1, 0xFF, 0x00, 0xC2, 0x0F});
    const struct {
        const char* name;
        PictureKind kind;
        Bytes file;
    } cases[] = {
        {"bmp8", PictureKind::Bmp, BmpFile(2, 2, 8, Bytes(1024, 0x40), Bytes(8, 1))},
        {"bmp24", PictureKind::Bmp, BmpFile(2, 1, 24, {}, {0, 0, 255, 255, 0, 0, 0, 0})},
        {"gif", PictureKind::Gif, GifFile(4, 2, {0, 1, 1, 0, 1, 0, 0, 1})},
        {"pcx", PictureKind::Pcx, pcx},
        {"tga", PictureKind::Targa, tga},
        {"jpeg", PictureKind::Jpeg, JpegFile(16, 8)},
        {"tiff", PictureKind::Tiff, TiffFile(8, 2, 0, {0xF0, 0x0F})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dib;
        // An assertion and not an expectation, so a file the reader refuses ends the test before
        // it is kept as a seed.
        ASSERT_EQ(ppaint::ReadPicture(c.file.data(), c.file.size(), c.kind, &dib), 0);
        FuzzSeed_Keep("picture_files_fuzz", c.name, FuzzSeed_With({KindByte(c.kind)}, c.file));
    }
}

TEST_F(FuzzSeeds, ScannedFilesIndexAndRead) {
    MORVELL_UTIL mu;
    ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Zentriq"), 1);
    // Byte 0: 0 comma (4 with a header line), 1 tab, 2 fixed width, 3 web
    // form; byte 1 the longest field less one.
    const struct {
        const char* name;
        uint8_t kind;
        std::string text;
        // Lines the index must count. The header line counts too: the comma case has one header
        // and two data lines, hence 3.
        long records;
    } cases[] = {
        {"comma", 4, "Name,Age\r\n\"Smith, J\",42\r\n\"Say \"\"hi\"\"\",7\r\n", 3},
        {"tab", 1, "a\tb\tc\n1\t2\t3\n", 2},
        {"fixed", 2, "0012ab\r\n0099cd\r\n", 2},
        {"post", 3, "Q1S1K=3&Q2S1T=Hello+there&FDT=2024-01-02\r\nQ1S1K=1&Q3M2=1\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".txt";
        ASSERT_TRUE(pbase::WriteFileAtomic(path, c.text));
        pbase::File file;
        ASSERT_TRUE(file.Open(path, pbase::OpenMode::Read));
        SCANFILE* sf = nullptr;
        ASSERT_EQ(CreateSF(&sf, &file), 0);
        long records = 0, failing = 0;
        short count = 0;
        int maxQst = 0;
        // Kinds 0, 1 and 4 share the delimited reader: only 1 takes the tab, and only 4 passes the
        // header flag.
        int rc = c.kind == 2 ? sf->ToFASCII(&records, &count, nullptr, &failing)
                 : c.kind == 3
                     ? sf->ToHTML(&records, &count, &maxQst, nullptr, &failing, 9999, 999, 999)
                     : sf->ToDASCII(c.kind == 1 ? '\t' : ',', 64, c.kind == 4, &records, &count,
                                    nullptr, &failing);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(records, c.records);
        char field[65] = {};
        EXPECT_EQ(sf->GetRcdData(1, 1, 64, field), 0);
        // The buffer starts zeroed, so a first character proves that the call filled it.
        EXPECT_NE(field[0], 0);
        // The index was created over the open file, so it is destroyed before that file is closed.
        DestroySF(&sf);
        file.Close();
        const Bytes text(c.text.begin(), c.text.end());
        FuzzSeed_Keep("scanfile_fuzz", c.name, FuzzSeed_With({c.kind, 63}, text));
    }
    mu.ExitInstance();
}

TEST_F(FuzzSeeds, TaggedFileWithARecordReopens) {
    PML_HANDLE h = nullptr;
    ASSERT_EQ(PmlCreateFileObject(&h), 0);
    ASSERT_EQ(PmlNew(h, "Seed", 0), 0);
    ASSERT_EQ(PmlInsertScale(h, "Boxes", 3, 1), 0);
    ASSERT_EQ(PmlSetScChkBoxRqd(h, 1, 4, 0, 1, 0), 0);
    ASSERT_EQ(PmlInsertScale(h, "Name", 2, 2), 0);
    ASSERT_EQ(PmlInsertField(h, 1, "Boxes", 1, nullptr), 0);
    ASSERT_EQ(PmlInsertField(h, 2, "Name", 2, nullptr), 0);
    const std::string path = dir + "/seed.pm3";
    ASSERT_EQ(PmlSaveAs(h, path.c_str(), "Seed", 0, 0, 1), 0);
    // A record is appended in three steps, start, set the fields, save, and only after PmlSaveAs
    // has given the definitions a file.
    ASSERT_EQ(PmlStartAppendRcd(h, "now", nullptr, nullptr, 0), 0);
    ASSERT_EQ(PmlSetFieldValueInt(h, 1, 2, 1), 0);
    ASSERT_EQ(PmlSetFieldValueStr(h, 2, 0, 0, "Smith"), 0);
    ASSERT_EQ(PmlSaveAppendRcd(h), 0);
    ASSERT_EQ(PmlClose(h, 0), 0);
    // Reopening by path makes the record count below come from what reached the disk.
    ASSERT_EQ(PmlOpen(h, path.c_str(), 1, 0), 0);
    int32_t records = 0;
    EXPECT_EQ(PmlGetRecordCount(h, &records), 0);
    EXPECT_EQ(records, 1);
    EXPECT_EQ(PmlClose(h, 1), 0);
    EXPECT_EQ(PmlFreeFileObject(&h), 0);
    Bytes file;
    ASSERT_TRUE(pbase::ReadFileBytes(path, file));
    // The same file is kept twice; only the leading byte differs, 0 or 1.
    FuzzSeed_Keep("pml_file_fuzz", "records", FuzzSeed_With({0}, file));
    FuzzSeed_Keep("pml_file_fuzz", "definitions", FuzzSeed_With({1}, file));
}

} // namespace
