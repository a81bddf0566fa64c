#include "platform/base/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A record as the program keeps them: packed to 4, a pointer that takes no
// reference, a nested record, spare bytes and a word with run-time bits.
#pragma pack(push, 4)
struct FT_INNER {
    int16_t a;
    uint16_t b;
};
struct FT_RCD {
    uint8_t kind;
    uint8_t spare[3];
    uint32_t flags; // bits 0-2 pending (read as 4), bit 5 run-time
    FT_INNER inner[2];
    int16_t values[3];
    uint16_t cache; // run-time
    char* text;
    double number;
};
#pragma pack(pop)

template <class IO> void Fields(IO& io, FT_INNER& r) {
    io.I16("a", r.a);
    io.U16("b", r.b);
}
template <class IO> void Fields(IO& io, FT_RCD& r) {
    io.U8("kind", r.kind);
    io.Bytes("spare", r.spare);
    io.RunTimeBits("flags", r.flags, uint32_t(0x27), uint32_t(4));
    io.Subs("inner", r.inner);
    io.Array("values", r.values);
    io.RunTime("cache", r.cache);
    io.At(24);
    ZQ_PTR(io, "text", r.text);
    io.Zero("unused", 2);
    io.F64("number", r.number);
}

namespace {

FT_RCD Sample() {
    static char text[] = "x";
    FT_RCD r{};
    r.kind = 7;
    r.spare[1] = 0xEE;
    r.flags = 0x1000 | 0x20 | 0x3;
    r.inner[0] = {-2, 3};
    r.inner[1] = {5, 0xFFFF};
    r.values[0] = 1, r.values[1] = -1, r.values[2] = 300;
    r.cache = 99;
    r.text = text;
    r.number = 2.5;
    return r;
}

TEST(BaseFields, OneDescriptionWritesReadsAndListsTheLayout) {
    const FT_RCD r = Sample();
    uint8_t out[38];
    ASSERT_TRUE(pbase::WriteFields(out, sizeof out, r));
    const uint8_t want[38] = {7, 0,    0xEE, 0, 0x04, 0x10, 0,    0,    0xFE, 0xFF, 3,    0,   5,
                              0, 0xFF, 0xFF, 1, 0,    0xFF, 0xFF, 0x2C, 0x01, 0,    0,    0,   0,
                              0, 0,    0,    0, 0,    0,    0,    0,    0,    0,    0x04, 0x40};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 38), std::vector<uint8_t>(want, want + 38));

    FT_RCD back;
    std::memset(&back, 0x5A, sizeof back);
    ASSERT_TRUE(pbase::ReadFields(out, sizeof out, back));
    EXPECT_EQ(back.flags, 0x1004u); // pending bits as a reader sets them, bit 5 clear
    EXPECT_EQ(back.inner[1].b, 0xFFFF);
    EXPECT_EQ(back.values[2], 300);
    EXPECT_EQ(back.cache, 0);
    EXPECT_EQ(back.text, nullptr);
    EXPECT_EQ(back.number, 2.5);
    EXPECT_EQ(back.spare[1], 0xEE);

    // What a reader leaves is what the writer stores: the run-time state is
    // stated once, in the description.
    FT_RCD cleared = r;
    pbase::ClearRunTime(cleared);
    uint8_t again[38];
    ASSERT_TRUE(pbase::WriteFields(again, sizeof again, cleared));
    EXPECT_EQ(0, std::memcmp(out, again, 38));
    EXPECT_EQ(cleared.flags, 0x1004u);
    EXPECT_EQ(cleared.text, nullptr);

    EXPECT_EQ(pbase::LayoutText<FT_RCD>("FT_RCD"),
              "FT_RCD 38\n"
              "      0    1 stored   kind\n"
              "      1    3 stored   spare[3]\n"
              "      4    4 stored   flags (run-time bits 0x27 read as 0x4)\n"
              "      8    2 stored   inner[0].a\n"
              "     10    2 stored   inner[0].b\n"
              "     12    2 stored   inner[1].a\n"
              "     14    2 stored   inner[1].b\n"
              "     16    6 stored   values[3]\n"
              "     22    2 run-time cache\n"
              "     24    4 pointer  text\n"
              "     28    2 zero     unused\n"
              "     30    8 stored   number\n");
}

TEST(BaseFields, ARecordOfAnotherSizeFails) {
    FT_RCD r = Sample();
    uint8_t out[39] = {};
    ASSERT_TRUE(pbase::WriteFields(out, 38, r));
    FT_RCD back{};
    EXPECT_FALSE(pbase::ReadFields(out, 37, back)); // one byte short
    EXPECT_FALSE(pbase::ReadFields(out, 39, back)); // a byte too many for the record
    uint8_t small[37];
    EXPECT_FALSE(pbase::WriteFields(small, sizeof small, r));
}

} // namespace

// Texts in fixed fields, a gap to an offset, a run-time field with the value
// a reader gives it, a field the file holds but a reader does not keep, and a
// record whose older forms end early.
#pragma pack(push, 4)
struct FT_TEXTS {
    char name[6];
    char uid[4];
    int16_t shortest; // run-time, 9999 as read
    uint16_t count;   // stored as it stands, left as it was when read
    uint32_t flags;
    uint8_t last;
};
#pragma pack(pop)

template <class IO> void Fields(IO& io, FT_TEXTS& r) {
    io.Text("name", r.name);
    io.Chars("uid", r.uid);
    io.RunTime("shortest", r.shortest, int16_t(9999));
    io.Unkept("count", r.count);
    io.ZeroTo("spare", 16);
    io.U32("flags", r.flags);
    io.U8("last", r.last);
}

// A word a reader takes and the writer never writes back, and an 8-byte
// value at a 4-byte place.
#pragma pack(push, 4)
struct FT_RESERVED {
    uint32_t reserved;
    uint64_t time;
    uint8_t k;
};
#pragma pack(pop)
template <class IO> void Fields(IO& io, FT_RESERVED& r) {
    io.ReadOnly("reserved", r.reserved);
    ZQ_PACKED(io, "time", r.time);
    io.U8("k", r.k);
}

TEST(BaseFields, TextsGapsAndShortForms) {
    FT_TEXTS r{};
    std::memcpy(r.name, "ab\0xyz", 6); // bytes after the terminator are not stored
    std::memcpy(r.uid, "k\0mn", 4);    // every byte kept
    r.shortest = 12;
    r.count = 0x0506;
    r.flags = 0x01020304;
    r.last = 9;
    uint8_t out[21];
    ASSERT_TRUE(pbase::WriteFields(out, sizeof out, r));
    const uint8_t want[21] = {'a',  'b', 0, 0, 0, 0, 'k', 0, 'm', 'n', 0x0F,
                              0x27, 6,   5, 0, 0, 4, 3,   2, 1,   9};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 21), std::vector<uint8_t>(want, want + 21));

    FT_TEXTS back;
    std::memset(&back, 0x5A, sizeof back);
    uint8_t unterminated[21];
    std::memcpy(unterminated, out, 21);
    std::memset(unterminated, 'q', 10);
    ASSERT_TRUE(pbase::ReadFields(unterminated, 21, back));
    EXPECT_STREQ(back.name, "qqqqq"); // a text read ends with a zero
    EXPECT_STREQ(back.uid, "qqq");
    EXPECT_EQ(back.shortest, 9999);
    EXPECT_EQ(back.count, 0x5A5A);
    EXPECT_EQ(back.flags, 0x01020304u);

    struct Case {
        size_t len;
        bool ok;
        uint32_t flags;
        uint8_t last;
    };
    const Case cases[] = {
        {21, true, 0x01020304u, 9},  // whole
        {20, true, 0x01020304u, 7},  // ends before the last byte: it keeps its value
        {18, true, 0x11111111u, 7},  // ends inside a field: that one too
        {22, false, 0x01020304u, 9}, // longer than the record
    };
    uint8_t longer[22] = {};
    std::memcpy(longer, out, 21);
    for (const Case& c : cases) {
        FT_TEXTS p{};
        p.flags = 0x11111111u;
        p.last = 7;
        EXPECT_EQ(pbase::ReadFieldsPrefix(longer, c.len, p), c.ok) << c.len;
        EXPECT_EQ(p.flags, c.flags) << c.len;
        EXPECT_EQ(p.last, c.last) << c.len;
        EXPECT_STREQ(p.name, "ab") << c.len;
    }

    EXPECT_EQ(pbase::LayoutText<FT_TEXTS>("FT_TEXTS"),
              "FT_TEXTS 21\n"
              "      0    6 stored   name[6] text\n"
              "      6    4 stored   uid[4] chars\n"
              "     10    2 run-time shortest (read as 0x270F)\n"
              "     12    2 unkept   count\n"
              "     14    2 zero     spare\n"
              "     16    4 stored   flags\n"
              "     20    1 stored   last\n");
}

TEST(BaseFields, AReadOnlyFieldIsReadAndStoredAsZero) {
    const uint8_t in[13] = {1, 2, 3, 4, 8, 7, 6, 5, 4, 3, 2, 1, 9};
    FT_RESERVED r{};
    ASSERT_TRUE(pbase::ReadFields(in, 13, r));
    EXPECT_EQ(r.reserved, 0x04030201u);
    const uint64_t time = r.time; // a packed field takes no reference
    EXPECT_EQ(time, 0x0102030405060708u);
    uint8_t out[13];
    ASSERT_TRUE(pbase::WriteFields(out, 13, r));
    const uint8_t want[13] = {0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 9};
    EXPECT_EQ(0, std::memcmp(out, want, 13));
    EXPECT_EQ(pbase::LayoutText<FT_RESERVED>("FT_RESERVED", 13), "FT_RESERVED 13\n"
                                                                 "      0    4 read     reserved\n"
                                                                 "      4    8 stored   time\n"
                                                                 "     12    1 stored   k\n");
    EXPECT_NE(pbase::LayoutText<FT_RESERVED>("FT_RESERVED", 14).find("stored size differs: 14"),
              std::string::npos);
}

// A flag word whose bits follow three rules at once.
struct FT_FLAGS {
    uint16_t flags;
};
template <class IO> void Fields(IO& io, FT_FLAGS& r) {
    pbase::FlagRules rules;
    rules.runTime = 0x000F;
    rules.runTimeAsRead = 0x0004;
    rules.unkept = 0xF000;
    rules.readOnly = 0x0F00;
    io.FlagBits("flags", r.flags, rules);
}

TEST(BaseFields, AFlagWordOfRunTimeUnkeptAndReadOnlyBits) {
    // Read: run-time bits as a reader leaves them, unkept bits dropped,
    // read-only and stored bits taken.
    const uint8_t in[2] = {0x5B, 0xA6}; // 0xA65B
    FT_FLAGS r{};
    ASSERT_TRUE(pbase::ReadFields(in, 2, r));
    EXPECT_EQ(r.flags, 0x0654);
    // Written: run-time bits as a reader leaves them, read-only bits zero,
    // unkept and stored bits as they stand.
    r.flags = 0xA65B;
    uint8_t out[2];
    ASSERT_TRUE(pbase::WriteFields(out, 2, r));
    EXPECT_EQ(out[0], 0x54);
    EXPECT_EQ(out[1], 0xA0);
    pbase::ClearRunTime(r);
    EXPECT_EQ(r.flags, 0x0654);
    EXPECT_EQ(pbase::LayoutText<FT_FLAGS>("FT_FLAGS", 2),
              "FT_FLAGS 2\n"
              "      0    2 stored   flags (run-time bits 0xF read as 0x4; unkept bits 0xF000 "
              "read as 0x0; read-only bits 0xF00 stored as 0)\n");
}
