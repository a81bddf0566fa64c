// Disk/kiosk settings: defaults, the 216-byte layout, the file form and the
// older forms by revision.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/kiosk.h"
#include "util/packedstr.h"

namespace {

using Bytes = std::vector<uint8_t>;

class KioskTest : public TilesTest {
protected:
    void TearDown() override {
        Kiosk_FreeSettings(&k);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    KIOSK_SETTINGS* k = nullptr;
};

// A block in the form of the file's revision: up to 2917 a 16-bit count of
// 16-bit words, later a 32-bit length.
void PutBlock(pbase::ByteWriter& w, const Bytes& b, int rev = 5001) {
    if (rev <= 2917)
        w.U16(uint16_t(b.size() / 2));
    else
        w.U32(uint32_t(b.size()));
    w.Bytes(b.data(), b.size());
}

Bytes TextBlock(const char* s) {
    Bytes b(s, s + std::strlen(s) + 1);
    b.resize((b.size() + 3) & ~size_t(3));
    return b;
}

TEST_F(KioskTest, DefaultsAndLayout) {
    ASSERT_EQ(Kiosk_NewSettings(&k, 1), 0);
    const char* captions[] = {"Start",  "Next", "Back",   "Quit",     "Comment",
                              "Record", "Help", "Finish", "File/Form"};
    ASSERT_EQ(PACKEDSTR::Count(k->buttons), 18);
    for (int n = 1; n <= 9; n++)
        EXPECT_STREQ(PACKEDSTR::GetStr(k->buttons, 2 * n - 2), captions[n - 1]);
    EXPECT_STREQ(PACKEDSTR::GetStr(k->buttons, 17), "New File or Find Form");

    uint8_t b[KIOSK_SETTINGS_SIZE];
    Kiosk_Encode(*k, b);
    EXPECT_EQ(pbase::LoadU32(b + 0), 0u); // pointers are zero in the file
    EXPECT_EQ(pbase::LoadU32(b + 36), 0u);
    EXPECT_EQ(pbase::LoadU32(b + 4), 0x11608u); // type 1, colour 3, options 12 and 16
    EXPECT_EQ(pbase::LoadU32(b + 8), 8u);
    EXPECT_EQ(pbase::LoadU32(b + 16), 0xC0C0C0u);
    EXPECT_EQ(pbase::LoadI16(b + 20), 9600);
    EXPECT_EQ(pbase::LoadI16(b + 22), 7200);
    EXPECT_EQ(pbase::LoadI16(b + 84), 12);
    EXPECT_EQ(pbase::LoadI16(b + 96), 10);
    EXPECT_EQ(pbase::LoadI16(b + 98), 10);
    EXPECT_EQ(pbase::LoadI16(b + 102), 60);
    EXPECT_EQ(pbase::LoadI16(b + 144), 15);
    EXPECT_EQ(pbase::LoadI16(b + 146), 720);
    EXPECT_EQ(pbase::LoadI16(b + 148), 288);
}

TEST_F(KioskTest, WriteThenReadCurrentForm) {
    ASSERT_EQ(Kiosk_NewSettings(&k, 1), 0);
    k->questionCount = 2;
    k->flagsB |= KIOSK_B_LAID_OUT | 0x300; // run-time bits are not kept
    k->runtime184 = 7;
    k->dialogColours[0] = 0x123456;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    void* flags = nullptr;
    u->ShoAlloc(&flags, 4);
    pbase::StoreU16(static_cast<uint8_t*>(flags), 0xFF);
    pbase::StoreU16(static_cast<uint8_t*>(flags) + 2, 0x05);
    k->questionFlags = static_cast<uint16_t*>(flags);
    MemIO out(5001);
    ASSERT_EQ(Kiosk_WriteSettings(k, out, nullptr), 0);

    // Record, then blocks 36, 88, 92, 116, 120, 124; the record holds its
    // run-time state as a reader leaves it, so a save of a laid-out survey
    // and one of the survey read again are the same bytes.
    uint8_t rec[KIOSK_SETTINGS_SIZE];
    Kiosk_Encode(*k, rec);
    pbase::StoreU32(rec + 8, KIOSK_B_HELP_INACTIVE);
    pbase::StoreU32(rec + 184, 0);
    EXPECT_EQ(Bytes(out.out.begin() + 4, out.out.begin() + 4 + 216), Bytes(rec, rec + 216));
    // So do the question flags, the last block: their high bits are run-time.
    EXPECT_EQ(Bytes(out.out.end() - 4, out.out.end()), (Bytes{0x07, 0, 0x05, 0}));

    KIOSK_READ_LINK link{2, 0, 0, 0, 0};
    MemIO in(5001, out.out);
    KIOSK_SETTINGS* r = nullptr;
    ASSERT_EQ(Kiosk_ReadSettings(&r, in, &link, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r->flagsB, uint32_t(KIOSK_B_HELP_INACTIVE));
    EXPECT_EQ(r->dialogColours[0], 0x123456u);
    EXPECT_EQ(r->questionFlags[0], 7);
    EXPECT_EQ(r->questionFlags[1], 5);
    EXPECT_STREQ(PACKEDSTR::GetStr(r->buttons, 8), "Comment");
    EXPECT_EQ(link.setBackground, 0);
    Kiosk_FreeSettings(&r);

    // A question count that differs from the store's drops the blocks.
    link.questionCount = 3;
    MemIO again(5001, out.out);
    ASSERT_EQ(Kiosk_ReadSettings(&r, again, &link, nullptr), 0);
    EXPECT_EQ(PtrOf(r->questionFlags), nullptr);
    EXPECT_EQ(r->questionCount, 3);
    Kiosk_FreeSettings(&r);

    KIOSK_SETTINGS* c = nullptr;
    ASSERT_EQ(Kiosk_CopySettings(&c, k), 0);
    EXPECT_NE(PtrOf(c->questionFlags), PtrOf(k->questionFlags));
    EXPECT_EQ(c->questionFlags[1], 5);
    Kiosk_FreeSettings(&c);
}

// A 140-byte record of revision 2904-2917, then its blocks: buttons, six text
// blocks (no per-question blocks before 2918).
Bytes Old140File(uint16_t comments, int rev) {
    Bytes rec(140, 0);
    pbase::StoreU16(rec.data() + 4, 0x0609); // mode 1, type 1, background 0, colour 3
    rec[6] = 0x11;
    pbase::StoreU32(rec.data() + 8, 0x00FF00FF);
    pbase::StoreU32(rec.data() + 12, 0x00ABCDEF);
    for (int i = 0; i < 7; i++)
        pbase::StoreU16(rec.data() + 16 + 2 * i, uint16_t(100 + i));
    const int from[7] = {80, 104, 112, 114, 116, 118, 120};
    for (int i = 0; i < 7; i++)
        pbase::StoreU16(rec.data() + from[i], uint16_t(200 + i));
    pbase::StoreU16(rec.data() + 122, comments);
    Bytes file;
    pbase::ByteWriter w(file);
    PutBlock(w, rec, rev);
    w.U16(0); // no button texts
    const char* texts[6] = {"Label", "Comment note", "Quit note", "Four", "Five", "Six"};
    for (const char* t : texts)
        PutBlock(w, TextBlock(t), rev);
    return file;
}

TEST_F(KioskTest, Old140ByteRecordByRevision) {
    KIOSK_READ_LINK link{4, 0, 0, 0, 0};
    MemIO late(2914, Old140File(3, 2914));
    Bytes shortRec(136, 0);
    Bytes f;
    pbase::ByteWriter w(f);
    PutBlock(w, shortRec, 2914);
    MemIO wrong(2914, f);
    EXPECT_EQ(Kiosk_ReadSettings(&k, wrong, &link, nullptr), 3);
    EXPECT_EQ(k, nullptr);

    ASSERT_EQ(Kiosk_ReadSettings(&k, late, &link, nullptr), 0);
    EXPECT_TRUE(late.AtEnd());
    EXPECT_EQ(k->oldBackground, 0x00FF00FFu);
    EXPECT_EQ(k->frameColour, 0x00ABCDEFu);
    EXPECT_EQ(k->frameWidth, 100);
    EXPECT_EQ(k->value32, 106);
    EXPECT_EQ(k->labelStyle, 200);
    uint8_t rec[KIOSK_SETTINGS_SIZE];
    Kiosk_Encode(*k, rec);
    const int moved[8][2] = {{84, 200}, {96, 201},  {98, 202},  {100, 203},
                             {102, 60}, {104, 204}, {106, 205}, {108, 206}};
    for (const auto& m : moved)
        EXPECT_EQ(pbase::LoadI16(rec + m[0]), m[1]) << m[0];
    // Marked for the new defaults.
    EXPECT_EQ(k->buttonSize, 720);
    EXPECT_EQ(k->value96[3], 60);
    EXPECT_EQ(k->value144, 15);
    // The frame colour code 3 becomes 4; the background moved to the document.
    EXPECT_EQ((k->flagsA >> 9) & 7, 4u);
    EXPECT_EQ(link.setBackground, 1);
    EXPECT_EQ(link.backgroundColour, 0x00FF00FFu);
    EXPECT_EQ(link.commentsQuestion, 3);
    EXPECT_EQ(k->commentsQuestion, 0);
    EXPECT_EQ(k->flagsB & KIOSK_B_NO_COMMENT, 0u);
    EXPECT_EQ(k->questionCount, 4);
    ASSERT_EQ(PACKEDSTR::Count(k->texts), 3);
    EXPECT_STREQ(PACKEDSTR::GetStr(k->texts, 2), "Quit note");
    ASSERT_EQ(PACKEDSTR::Count(k->moreTexts), 11);
    EXPECT_STREQ(PACKEDSTR::GetStr(k->moreTexts, 1), "Four");
    EXPECT_STREQ(PACKEDSTR::GetStr(k->moreTexts, 8), "Five");
    EXPECT_STREQ(PACKEDSTR::GetStr(k->moreTexts, 9), "Six");
    EXPECT_EQ(PACKEDSTR::GetStr(k->moreTexts, 10), nullptr); // empty entries
    Kiosk_FreeSettings(&k);

    // Before 2914 a record of another size is taken as far as it goes.
    Bytes file = Old140File(0, 2912);
    pbase::StoreU16(file.data(), 136 / 2);
    file.erase(file.begin() + 2 + 136, file.begin() + 2 + 140);
    MemIO early(2912, file);
    KIOSK_READ_LINK none{0, 0, 0, 0, 0};
    ASSERT_EQ(Kiosk_ReadSettings(&k, early, &none, nullptr), 0);
    EXPECT_EQ(k->frameWidth, 100);
    EXPECT_NE(k->flagsB & KIOSK_B_NO_COMMENT, 0u); // no comments question
}

TEST_F(KioskTest, RecordBefore3004ClearsEveryColourGroup) {
    Bytes rec(216, 0);
    for (int o = 152; o < 216; o += 4)
        pbase::StoreU32(rec.data() + o, 0x00111111);
    pbase::StoreU32(rec.data() + 4, 0xFE000000u | (4u << 6));
    Bytes file;
    pbase::ByteWriter w(file);
    PutBlock(w, rec);
    for (int i = 0; i < 6; i++)
        w.U32(0);
    MemIO in(3003, file);
    KIOSK_READ_LINK link{0, 0, 0, 0, 0};
    ASSERT_EQ(Kiosk_ReadSettings(&k, in, &link, nullptr), 0);
    for (uint32_t c : k->touchColours)
        EXPECT_EQ(c, 0u);
    for (uint32_t c : k->frameButtonColours)
        EXPECT_EQ(c, 0u);
    for (uint32_t c : k->dialogColours)
        EXPECT_EQ(c, 0u);
    for (uint32_t c : k->progressColours)
        EXPECT_EQ(c, 0u);
    EXPECT_EQ(k->runtime184, 0u);
    EXPECT_EQ(k->flagsA & 0xFE000000u, 0u); // bits 25-31 cleared
    EXPECT_EQ(link.backgroundKind, 5);
}

TEST_F(KioskTest, NullRecordIsAnEmptyBlock) {
    MemIO out(5001);
    ASSERT_EQ(Kiosk_WriteSettings(nullptr, out, nullptr), 0);
    EXPECT_EQ(out.out, (Bytes{0, 0, 0, 0}));
    MemIO in(5001, out.out);
    EXPECT_EQ(Kiosk_ReadSettings(&k, in, nullptr, nullptr), 0);
    EXPECT_EQ(k, nullptr);
}

} // namespace
