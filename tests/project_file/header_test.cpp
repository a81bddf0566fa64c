/*
 * Writes small made-up files to the temp directory and checks what Proj_ReadFileHeader returns and
 * decodes for each header generation. The static builders of the fixture lay out the bytes, Write
 * puts them on disk, and the tests compare the outcome code and the PROJ_FILE_HDR fields. The last
 * test needs no input file: it checks new headers, build records and section error codes. Each
 * test runs between InitInstance and ExitInstance on the same util object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/projfile_hdr.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

struct HeaderTest : ::testing::Test {
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_EQ(util.InitInstance(nullptr, nullptr, &progress, "Zentriq"), 1);
        dir = ::testing::TempDir() + "/zqhdr";
        pbase::CreateDir(dir, true);
    }
    void TearDown() override { util.ExitInstance(); }

    // CreateAlways replaces a file left by an earlier run. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir + "/" + name;
        pbase::File f;
        EXPECT_TRUE(f.Open(path, pbase::OpenMode::CreateAlways));
        EXPECT_TRUE(f.Write(bytes.data(), bytes.size()));
        return path;
    }
    // Marker, length word and a header record of `len` bytes with the text,
    // revision and flags at their places, then some body.
    static std::vector<uint8_t> Current(int len, const char* sig, int32_t rev, uint16_t flags) {
        // Three lead bytes, the record and 200 zero bytes: 595 bytes for a length of 392.
        std::vector<uint8_t> b(3 + size_t(len) + 200, 0);
        b[0] = 1;
        pbase::StoreI16(&b[1], int16_t(len));
        uint8_t* r = &b[3];
        std::memcpy(r, sig, std::strlen(sig));
        // The name starts at 34, so the signature may have at most 33 characters to keep its
        // closing zero; the longest one used here has 30.
        std::memcpy(r + 34, "survey", 6);
        // Positions are 32-bit values from 304. The end position at 372 is therefore index (372 -
        // 304) / 4 = 17.
        if (len >= 300) {
            pbase::StoreI32(r + 296, rev);
            pbase::StoreU16(r + 300, flags);
            pbase::StoreI32(r + 304, 1);
            pbase::StoreI32(r + 372, 12345);
        }
        // Only the 392-byte form has room for the identifier: 376 + 13 = 389, which leaves three
        // zero bytes to end it.
        if (len == 392) std::memcpy(r + 376, "abcd-efgh-ijk", 13);
        return b;
    }
    static std::vector<uint8_t> AdvEd(int len, const char* sig, int revAt, int16_t rev) {
        // The buffer has the same size for every len; only the length word tells the 216-byte form
        // from the 164-byte one. The revision is 16 bits wide here, and its place differs between
        // the two, hence revAt.
        std::vector<uint8_t> b(3 + 392 + 100, 0);
        b[0] = 1;
        pbase::StoreI16(&b[1], int16_t(len));
        uint8_t* r = &b[3];
        std::memcpy(r, sig, std::strlen(sig));
        pbase::StoreI16(r + revAt, rev);
        if (len == 216) {
            std::memcpy(r + 135, "OLDNAME", 7);
            r[146] = 0x02;
            // Sixteen positions from 152 end exactly at 216. Each value names its slot, so 1003
            // can only have come from offset 152 + 4 * 3 = 164.
            for (int i = 0; i < 16; ++i)
                pbase::StoreI32(r + 152 + 4 * i, 1000 + i);
        }
        return b;
    }
    static std::vector<uint8_t> Oldest(const std::string& text) {
        // This form has no marker byte: the length word comes first, then the text, with spaces up
        // to 500 bytes.
        std::vector<uint8_t> b(500, ' ');
        pbase::StoreI16(&b[0], int16_t(text.size()));
        std::memcpy(&b[2], text.data(), text.size());
        return b;
    }

    MORVELL_UTIL util;
    FILE_PROGRESS progress;
    std::string dir;
};

TEST_F(HeaderTest, GenerationsAreRecognised) {
    const char* sig = "ZENTRIQNEX (tm) Win32 REV 5.0A";
    const char* adv = "ZENTRIQNEX (tm) AdvEd REV 2.0";
    std::string pml = "<PML REVISION=\"0.9J\" CREATEDBY=\"T\">\r\n" + std::string(600, ' ');
    // A revision of 0 means that the header fields are not compared for that case.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int outcome;
        int32_t revision;
        uint16_t flags;
    };
    // Several cases sit on either side of a limit: revision 5001 against 5002, 3007 against 3008
    // for the sample bit, and a text of 119 against 120 characters for the tilde. In the oldest
    // texts the letter adds its place in the alphabet, so 1.1B gives 1100 + 2 = 1102 and no letter
    // gives 1000.
    std::vector<Case> cases = {
        {"current", Current(392, sig, 5001, 0), 0, 5001, 0},
        {"later", Current(392, sig, 5002, 0), -10, 0, 0},
        {"four", Current(392, sig, 4001, 0x0081), 0, 4001, 0x0001}, // high bits dropped
        {"sample", Current(392, sig, 3008, 0x0002), -1, 3008, 0x0002},
        {"oldsample", Current(392, sig, 3007, 0x0002), 0, 3007, 0}, // bit 1 cleared
        {"tooearly392", Current(392, sig, 2917, 0), -8, 0, 0},
        {"short376", Current(376, sig, 2910, 0), 0, 2910, 0},
        {"late376", Current(376, sig, 2918, 0), -8, 0, 0},
        {"nosig", Current(392, "ZENTRIQNEX Win32", 5001, 0), -8, 0, 0},
        {"adved", AdvEd(216, adv, 144, 2000), -2, 2000, 0x0002},
        {"adved-old", AdvEd(216, "something", 144, 1800), -5, 0, 0},
        {"adved-164", AdvEd(164, adv, 94, 1500), -5, 0, 0},
        {"oldest-11", Oldest("Z-TRQ ADV ED REV 1.1B"), -6, 1102, 0},
        {"oldest-12", Oldest("Z-TRQ ADV ED REV 1.2A"), -7, 1201, 0},
        {"single", Oldest("ZENTRIQNEX REV 1.0"), -3, 1000, 0},
        {"single-std", Oldest("Z-TRQ STD ED REV 1.5C"), -3, 1503, 0},
        {"tilde", Oldest("ZENTRIQNEX REV 1.0~" + std::string(101, 'x')), -8, 0, 0},
        {"tilde-ok", Oldest("ZENTRIQNEX REV 1.0~" + std::string(100, 'x')), -3, 1000, 0},
        {"tagged", std::vector<uint8_t>(pml.begin(), pml.end()), -4, 0, 0},
        {"garbage", std::vector<uint8_t>(600, 'q'), -8, 0, 0},
        {"tiny", std::vector<uint8_t>(100, 0), 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write(c.name, c.bytes);
        PROJ_FILE_HDR h;
        // The fill pattern keeps a field that the reader never sets from passing as zero.
        std::memset(&h, 0x55, sizeof h);
        int ro = -1, shared = -1;
        MV_FILETIME ft{};
        EXPECT_EQ(Proj_ReadFileHeader(path.c_str(), &ft, &h, &ro, &shared), c.outcome);
        // Both start at -1, so a 0 proves that the reader stored it, for rejected files too.
        EXPECT_EQ(ro, 0);
        EXPECT_EQ(shared, 0);
        EXPECT_NE(ft.dwHighDateTime, 0u);
        if (c.revision) {
            EXPECT_EQ(h.revision, c.revision);
            EXPECT_EQ(h.flags, c.flags);
        }
        // A refused file is told by the return value alone; no error may be left on the util
        // object.
        EXPECT_EQ(util.ErrStat_HowMany(), 0);
    }
    // A null path and a missing file have different codes, and both calls pass null for every
    // output.
    EXPECT_EQ(Proj_ReadFileHeader(nullptr, nullptr, nullptr, nullptr, nullptr), 14);
    EXPECT_EQ(Proj_ReadFileHeader((dir + "/none.zq5").c_str(), nullptr, nullptr, nullptr, nullptr),
              -9);
}

TEST_F(HeaderTest, FieldsAndConversionsKeepTheirPlaces) {
    std::string path = Write("fields", Current(392, "ZENTRIQNEX (tm) Win32 REV 5.0A", 5001, 0));
    PROJ_FILE_HDR h;
    ASSERT_EQ(Proj_ReadFileHeader(path.c_str(), nullptr, &h, nullptr, nullptr), 0);
    EXPECT_STREQ(h.signature, "ZENTRIQNEX (tm) Win32 REV 5.0A");
    EXPECT_STREQ(h.baseName, "survey");
    EXPECT_STREQ(h.uid, "abcd-efgh-ijk");
    EXPECT_EQ(h.pos[PROJ_POS_HEADER], 1);
    EXPECT_EQ(h.pos[PROJ_POS_END], 12345);
    // Encoding gives back the same 392 bytes.
    std::vector<uint8_t> raw = Current(392, "ZENTRIQNEX (tm) Win32 REV 5.0A", 5001, 0);
    // The comparison starts at raw[3] because the encoder writes the record without the marker and
    // length word.
    uint8_t out[kProjHdrSize];
    Proj_EncodeHeader(h, out);
    EXPECT_EQ(std::memcmp(out, &raw[3], kProjHdrSize), 0);

    // A 376-byte header reads with an empty identifier.
    path = Write("old376", Current(376, "ZENTRIQNEX (tm) Win32 REV 2.9J", 2910, 0));
    // h still holds the identifier from the first read, so the empty string below shows that the
    // reader clears it.
    ASSERT_EQ(Proj_ReadFileHeader(path.c_str(), nullptr, &h, nullptr, nullptr), 0);
    EXPECT_STREQ(h.uid, "");

    // The 216-byte header: name, sample bit and the moved positions.
    path = Write("adv", AdvEd(216, "ZENTRIQNEX (tm) AdvEd REV 2.0", 144, 2000));
    // The outcome is -2, yet the header is filled in and converted to the current layout.
    ASSERT_EQ(Proj_ReadFileHeader(path.c_str(), nullptr, &h, nullptr, nullptr), -2);
    EXPECT_STREQ(h.signature, "ZENTRIQNEX (tm) AdvEd REV 2.0");
    EXPECT_STREQ(h.baseName, "OLDNAME");
    EXPECT_EQ(h.flags, PROJ_HDR_SAMPLE);
    EXPECT_EQ(h.pos[PROJ_POS_HEADER], 1000); // old 152
    EXPECT_EQ(h.pos[PROJ_POS_STYLES], 1001); // old 156
    EXPECT_EQ(h.pos[PROJ_POS_LANGUAGES], 0); // none in the old file
    EXPECT_EQ(h.pos[PROJ_POS_PICTURES], 0);
    EXPECT_EQ(h.pos[PROJ_POS_SCALES], 1003);  // old 164
    EXPECT_EQ(h.pos[PROJ_POS_BANNERS], 1008); // old 184
    EXPECT_EQ(h.pos[PROJ_POS_UNUSED], 0);
    EXPECT_EQ(h.pos[PROJ_POS_RPTLABELS], 1009); // old 188
    EXPECT_EQ(h.pos[PROJ_POS_END], 1015);       // old 212
    EXPECT_STREQ(h.uid, "");
}

TEST_F(HeaderTest, NewHeadersAndBuildRecords) {
    PROJ_FILE_HDR h;
    // The base name loses both directory and extension but keeps its space.
    Proj_MakeNewHeader("/tmp/some where/My Survey.zq5", &h);
    EXPECT_STREQ(h.signature, "ZENTRIQNEX (tm) Win32 REV 5.0A");
    EXPECT_STREQ(h.baseName, "My Survey");
    EXPECT_EQ(h.revision, 5001);
    EXPECT_EQ(h.flags, PROJ_HDR_NEW_EMPTY);
    EXPECT_EQ(h.pos[PROJ_POS_HEADER], 1);
    // Fatal on failure, since the next lines index into the text. The dashes at 4 and 9 split it
    // into groups of 4, 4 and 3.
    ASSERT_EQ(std::strlen(h.uid), 13u);
    EXPECT_EQ(h.uid[4], '-');
    EXPECT_EQ(h.uid[9], '-');

    char rec[kProjBuildRcdSize];
    // This text has 29 characters, so index 30 lies beyond its closing zero and must be cleared as
    // well.
    Proj_MakeBuildRecord("Build:  Dec 15, 2026 at 08:30", rec);
    EXPECT_STREQ(rec, "Build:  Dec 15, 2026 at 08:30");
    EXPECT_EQ(rec[30], 0);
    // Longer text is cut to 30 characters and still terminated.
    Proj_MakeBuildRecord(std::string(40, 'b').c_str(), rec);
    EXPECT_EQ(std::strlen(rec), 30u);

    EXPECT_EQ(Proj_SectionErrorCode(PROJ_SEC_BUILD), 104);
    EXPECT_EQ(Proj_SectionErrorCode(PROJ_SEC_FORMSELS), 116);
    EXPECT_EQ(Proj_SectionErrorCode(PROJ_SEC_FIGURES), 120);
    EXPECT_EQ(Proj_SectionErrorCode(PROJ_SEC_DOCUMENTS), 112);
    EXPECT_EQ(Proj_SectionErrorCode(PROJ_SEC_CHECKSUM), 130);
}

} // namespace
