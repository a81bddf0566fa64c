// Header and footer bands: defaults, normalising, layout and file forms.
#include <cstring>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/hdrftr.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Holds one band in h for the test and frees it before the blocks are counted. A test that
// replaces the band must free the earlier one itself.
class HdrFtrTest : public TilesTest {
protected:
    void TearDown() override {
        HdrFtr_Free(&h);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // Makes a text the band can own. The band's texts are released by the normalising and freeing
    // calls, so they must be allocated blocks and not string literals.
    char* Str(const char* s) {
        char* p = nullptr;
        MORVELL_UTIL::Registered()->ShoStrCpy(&p, s);
        return p;
    }
    WEB_HDRFTR* h = nullptr;
};

TEST_F(HdrFtrTest, NewHeaderAndFooter) {
    ASSERT_EQ(HdrFtr_New(&h, 0), 0);
    uint8_t b[WEB_HDRFTR_SIZE];
    HdrFtr_Encode(*h, b);
    EXPECT_EQ(pbase::LoadU32(b + 4), (1u << 2) | (1u << 5) | (1u << 8)); // contents 0
    EXPECT_EQ(pbase::LoadI16(b + 8), 20);
    EXPECT_EQ(pbase::LoadI16(b + 10), 20);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 32), "Completed");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 170), "default");
    // Each cell packs two alignment values into one word, at bit 3 and at bit 5, and the four
    // cells differ so that a mixed-up cell order is noticed.
    const uint32_t align[4] = {(1u << 3) | (0u << 5), (0u << 3) | (2u << 5), (1u << 3) | (2u << 5),
                               (2u << 3) | (2u << 5)};
    for (int i = 0; i < 4; i++) {
        uint8_t c[WEB_HDRFTR_CELL_SIZE];
        HdrFtr_EncodeCell(*h->cells[i], c);
        EXPECT_EQ(pbase::LoadU32(c), align[i]) << i;
        EXPECT_EQ(pbase::LoadI16(c + 16), 3);
    }
    HdrFtr_Free(&h);
    ASSERT_EQ(HdrFtr_New(&h, 1), 0);
    // A footer differs from a header in more than its kind bit: bit 13 is set as well, and its
    // label starts empty.
    EXPECT_EQ(h->flags & (HDRFTR_FOOTER | (1u << 13)), HDRFTR_FOOTER | (1u << 13));
    EXPECT_STREQ(h->label, "");
}

TEST_F(HdrFtrTest, NormalisingFreesWhatTheContentsDoNotUse) {
    ASSERT_EQ(HdrFtr_New(&h, 0), 0);
    // The low two bits select the contents: 1 for cells, 2 for HTML, 0 for none. Normalising keeps
    // what the selected contents use and frees the rest.
    h->flags |= 1;
    h->cells[2]->flags |= HDRFTR_TEXT;
    h->cells[2]->text = Str("Title");
    h->html = Str("<b>x</b>");
    ASSERT_EQ(Doc_NormHdrFtr(h), 0);
    EXPECT_STREQ(PtrOf(h->cells[2]->text), "Title");
    EXPECT_EQ(PtrOf(h->html), nullptr);
    // The HTML was freed by the first pass, so it is set again before the contents are switched to
    // 2.
    h->html = Str("<b>x</b>");
    h->flags = (h->flags & ~3u) | 2;
    ASSERT_EQ(Doc_NormHdrFtr(h), 0);
    EXPECT_EQ(PtrOf(h->cells[2]->text), nullptr);
    EXPECT_STREQ(PtrOf(h->html), "<b>x</b>");
    h->flags &= ~3u;
    ASSERT_EQ(Doc_NormHdrFtr(h), 0);
    EXPECT_EQ(PtrOf(h->html), nullptr);
}

TEST_F(HdrFtrTest, FileFormAndOlderSizes) {
    ASSERT_EQ(HdrFtr_New(&h, 0), 0);
    h->flags |= 1;
    h->cells[1]->flags |= HDRFTR_TEXT;
    h->cells[1]->text = Str("Left");
    MemIO out(5001);
    ASSERT_EQ(HdrFtr_Write(h, out, nullptr), 0);
    // Record, four 28-byte cells, the one text cell's text.
    ASSERT_EQ(out.out.size(), 4 + 444 + 4 * (4 + 28) + 4 + 8u);
    MemIO in(5001, out.out);
    WEB_HDRFTR* r = nullptr;
    ASSERT_EQ(HdrFtr_Read(in, &r, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_STREQ(PtrOf(r->cells[1]->text), "Left");
    EXPECT_STREQ(r->label, "Completed");
    HdrFtr_Free(&r);

    // A 364-byte record of 3006 is grown; at 5002 a short record is 3.
    Bytes small = out.out;
    pbase::StoreU32(small.data(), 364);
    small.erase(small.begin() + 4 + 364, small.begin() + 4 + 444);
    MemIO r3006(3006, small);
    ASSERT_EQ(HdrFtr_Read(r3006, &r, nullptr), 0);
    EXPECT_STREQ(r->style, "default");
    HdrFtr_Free(&r);
    MemIO late(5002, small);
    EXPECT_EQ(HdrFtr_Read(late, &r, nullptr), 3);
    // The pointer is freed after the refused read too, because it is used again below.
    HdrFtr_Free(&r);

    // Contents 3 reads as none.
    Bytes three = out.out;
    pbase::StoreU32(three.data() + 4 + 4, 3 | (1u << 5));
    // The cut also removes the 12 bytes of the cell's text. Cell 1 still has its text flag, so
    // reaching the end without an error shows that the text is not looked for when the contents
    // are none.
    three.resize(4 + 444 + 4 * 32);
    MemIO in3(5001, three);
    ASSERT_EQ(HdrFtr_Read(in3, &r, nullptr), 0);
    EXPECT_EQ(r->flags & 3, 0u);
    EXPECT_TRUE(in3.AtEnd());
    HdrFtr_Free(&r);
}

TEST_F(HdrFtrTest, Old84ByteRecordBecomesANewOneOfItsKind) {
    // Revision 3005: an 84-byte footer of cells, its middle cell a text cell
    // whose block follows and is skipped. (Files of this age count blocks
    // in 16-bit words.)
    Bytes f;
    pbase::ByteWriter w(f);
    Bytes rec(84, 0);
    pbase::StoreU32(rec.data() + 4, 1 | HDRFTR_FOOTER | (1u << 3));
    pbase::StoreI16(rec.data() + 8, 33);
    pbase::StoreU32(rec.data() + 52, 2);
    w.U32(84);
    w.Bytes(rec.data(), rec.size());
    w.U32(4);
    w.Bytes("abc", 4);
    MemIO in(3005, f);
    ASSERT_EQ(HdrFtr_Read(in, &h, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_NE(h->flags & HDRFTR_FOOTER, 0u);
    // Only the kind and the edge space carry over from the old record. Its contents were cells,
    // value 1, but the new band starts with none, as a newly made one does.
    EXPECT_EQ(h->edgeSpace, 33);
    EXPECT_EQ(h->flags & 3, 0u);
}

} // namespace
