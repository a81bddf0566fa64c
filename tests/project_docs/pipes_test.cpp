// Data pipes and online reports: defaults, layouts and file forms.
#include <cstring>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/pipes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills data pipes and online reports, writes them to memory, compares the bytes with a form built
// by hand and reads them back. Texts and arrays hung on a record come from the MORVELL_UTIL heap,
// because freeing the record releases them too. This fixture has no teardown of its own, so the
// file form tests free their records and check the block count themselves.
class PipesTest : public TilesTest {
protected:
    char* Str(const char* s) {
        char* h = nullptr;
        MORVELL_UTIL::Registered()->ShoStrCpy(&h, s);
        return h;
    }
};

TEST_F(PipesTest, NewPipeDefaultsAndLayout) {
    DATA_PIPE p;
    ASSERT_EQ(Pipe_Init(&p, 0), 0);
    uint8_t b[DATA_PIPE_SIZE];
    Pipe_Encode(p, b);
    EXPECT_EQ(pbase::LoadU32(b + 4), 0x40u);
    EXPECT_EQ(pbase::LoadI16(b + 20), 1);
    EXPECT_EQ(pbase::LoadI16(b + 22), ',');
    EXPECT_EQ(pbase::LoadI16(b + 24), -1);
    EXPECT_EQ(pbase::LoadI16(b + 26), -1);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 36), "Untitled");
    // Kinds 0 and 3 are accepted in these tests; 5 is refused.
    EXPECT_EQ(Pipe_Init(&p, 5), 0xD005);
    Clear();
}

TEST_F(PipesTest, PipeFileForm) {
    DATA_PIPE* p = nullptr;
    // The pipe itself is a heap block here, unlike the local one above, because Pipe_FreeHeld
    // releases the record together with what it holds.
    MORVELL_UTIL::Registered()->ShoAlloc(reinterpret_cast<void**>(&p), sizeof(DATA_PIPE));
    Pipe_Init(p, 3);
    p->table = Str("answers");
    PIPE_ITEM* items = nullptr;
    MORVELL_UTIL::Registered()->ShoAlloc(reinterpret_cast<void**>(&items), 2 * sizeof(PIPE_ITEM));
    items[0] = PIPE_ITEM{0xF5, 7, {1, 2}, 9, Str("col1")};
    items[1] = PIPE_ITEM{0x3, 8, {0, 0}, 0, nullptr};
    p->items = items;
    p->itemCount = 2;
    // Bits 16 and 17 must not survive: the pipe read back has only its kind, 3, and the default
    // 0x40.
    p->flags |= 0x30000; // run-time
    MemIO out(5001);
    ASSERT_EQ(Pipe_Write(p, out, nullptr), 0);
    // The items block: two raw 16-byte items with zero text pointers.
    Bytes expect;
    pbase::ByteWriter w(expect);
    uint8_t rec[DATA_PIPE_SIZE];
    Pipe_Encode(*p, rec);
    w.U32(64), w.Bytes(rec, 64);
    w.U32(0), w.U32(0);
    w.U32(8), w.Bytes("answers", 8);
    w.U32(32);
    // Item flags are written whole, 0xF5, and the reader cuts them down to 5. The text pointer is
    // stored as zero; the text follows in a block of its own.
    w.U32(0xF5), w.U16(7), w.U16(1), w.U16(2), w.U16(9), w.U32(0);
    w.U32(3), w.U16(8), w.U16(0), w.U16(0), w.U16(0), w.U32(0);
    // Texts are padded to a multiple of four: col1 with its terminator is 5 bytes and takes 8,
    // while answers fills 8 exactly. The literal's own terminator supplies the last byte.
    w.U32(8), w.Bytes("col1\0\0\0", 8);
    // An item without a text still writes an empty block, which keeps texts and items in step.
    w.U32(0);
    EXPECT_EQ(out.out, expect);

    MemIO in(5001, out.out);
    DATA_PIPE* r = nullptr;
    ASSERT_EQ(Pipe_Read(&r, in, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r->flags, 3u | 0x40u);
    EXPECT_EQ(r->items[0].flags, 5u); // bits 0-3 kept
    EXPECT_STREQ(PtrOf(r->items[0].text), "col1");
    EXPECT_STREQ(PtrOf(r->table), "answers");
    Pipe_FreeHeld(&r);
    Pipe_FreeHeld(&p);

    // An item count beyond the items block is malformed.
    Bytes bad = expect;
    // The item count is at offset 28 of the record, after the 4-byte length. It now claims three
    // items where the block holds two.
    pbase::StoreI16(bad.data() + 4 + 28, 3);
    MemIO badIn(5001, bad);
    EXPECT_EQ(Pipe_Read(&r, badIn, nullptr), 3);
    Pipe_FreeHeld(&r);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(PipesTest, OnlineReportDefaults) {
    WEB_RPT* r = nullptr;
    ASSERT_EQ(WebRpt_New(&r), 0);
    uint8_t b[WEB_RPT_SIZE];
    WebRpt_Encode(*r, b);
    EXPECT_EQ(pbase::LoadU32(b + 4), (1u << 5) | (1u << 7) | (1u << 9) | (1u << 18) | (1u << 19));
    EXPECT_EQ(pbase::LoadU32(b + 32), 0x000C0021u);
    EXPECT_EQ(pbase::LoadU32(b + 36), 32u);
    EXPECT_EQ(pbase::LoadI16(b + 40), 4);
    EXPECT_EQ(pbase::LoadI16(b + 42), 4);

    r->flags = 1 | (1u << 6);
    // A value that differs from the default of 4 shows which calls reset this field.
    r->value40 = 9;
    ASSERT_EQ(WebRpt_SetDefaults(r, 1), 0);
    EXPECT_EQ(r->flags, 1 | (1u << 6)); // content kind 1 is left alone
    // For content kind 2 the call keeps the kind and value40 but clears bit 6.
    r->flags = 2 | (1u << 6);
    ASSERT_EQ(WebRpt_SetDefaults(r, 1), 0);
    EXPECT_EQ(r->flags & 7, 2u);
    EXPECT_EQ(r->flags & (1u << 6), 0u);
    EXPECT_EQ(r->value40, 9);
    // With 0 as the second argument everything checked here returns to its default, the content
    // kind included.
    ASSERT_EQ(WebRpt_SetDefaults(r, 0), 0);
    EXPECT_EQ(r->flags & 7, 0u);
    EXPECT_EQ(r->value40, 4);
    Doc_FreeWebRpt(&r);
    EXPECT_EQ(PtrOf(r), nullptr);
}

TEST_F(PipesTest, OnlineReportFileForm) {
    WEB_RPT* r = nullptr;
    WebRpt_New(&r);
    r->flags |= 1;
    r->name = Str("Activity Report");
    WEB_RPT_ENTRY* e = nullptr;
    MORVELL_UTIL::Registered()->ShoAlloc(reinterpret_cast<void**>(&e), sizeof(WEB_RPT_ENTRY));
    e[0] = WEB_RPT_ENTRY{0x4, 1, 2, Str("Cap"), 0x2003, 0};
    r->entries = e;
    r->count = 1;
    MemIO out(5001);
    ASSERT_EQ(WebRpt_Write(r, out, nullptr), 0);
    // Record, name, heading (empty), one 20-byte entry, its caption.
    const size_t entryAt = 4 + 48 + 4 + 16 + 4;
    // The entry block starts at 76, as the name takes 16 bytes with its terminator. The entry and
    // its 4-byte caption, each with a length, bring the file to 108 bytes.
    ASSERT_EQ(out.out.size(), entryAt + 4 + 20 + 4 + 4);
    EXPECT_EQ(pbase::LoadU32(out.out.data() + entryAt), 20u);
    // Offset 12 of the entry is the caption pointer, zero in the file; the 16-bit value after it
    // is kept.
    EXPECT_EQ(pbase::LoadU32(out.out.data() + entryAt + 4 + 12), 0u);
    EXPECT_EQ(pbase::LoadU16(out.out.data() + entryAt + 4 + 16), 0x2003);

    MemIO in(5001, out.out);
    WEB_RPT* back = nullptr;
    ASSERT_EQ(WebRpt_Read(&back, in, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back->count, 1);
    EXPECT_STREQ(PtrOf(back->entries[0].caption), "Cap");
    EXPECT_STREQ(PtrOf(back->name), "Activity Report");
    Doc_FreeWebRpt(&back);
    Doc_FreeWebRpt(&r);
    int32_t n = -1;
    WEB_RPT_ENTRY* none = nullptr;
    // A count of -1 with no entry block is refused.
    EXPECT_EQ(WebRpt_FreeEntries(&n, &none), 0xD005);
    Clear();
    EXPECT_EQ(Blocks(), 0);
}

} // namespace
