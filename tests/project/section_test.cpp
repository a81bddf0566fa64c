// The history and access sections against bytes built here from their layouts.
#include "project_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "project/projhist.h"
#include "tiles/txsty.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds section bytes the way the record files lay them out: a sized record
// is a 16-bit length and the bytes, a block a 32-bit length (a 16-bit word
// count up to revision 2917) and the bytes, a checksum the 32-bit byte sum of
// everything since the section began, lengths included, stored unsummed.
struct Layout {
    Bytes b;
    uint32_t sum = 0;
    // Every byte that enters the checksum has to pass through here, because b and sum must grow
    // together. Bytes appended to b directly stay out of the sum.
    void put(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            sum += p[i], b.push_back(p[i]);
    }
    void u16(uint16_t v) {
        uint8_t t[2] = {uint8_t(v), uint8_t(v >> 8)};
        put(t, 2);
    }
    void u32(uint32_t v) {
        uint8_t t[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(t, 4);
    }
    void rcd(const Bytes& r) {
        u16(uint16_t(r.size()));
        put(r.data(), r.size());
    }
    void block(const Bytes& d) {
        u32(uint32_t(d.size()));
        put(d.data(), d.size());
    }
    // The count is in 16-bit words, so d must have an even size: the four bytes of "web" and its
    // zero are stored with the length 2.
    void oldBlock(const Bytes& d) {
        u16(uint16_t(d.size() / 2));
        put(d.data(), d.size());
    }
    // Pushes straight into b, since put would add the checksum's own bytes to sum. The low byte
    // goes first, as in u32.
    void checksum() {
        uint32_t s = sum;
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(s >> (8 * i)));
    }
};

// The bytes after the text stay zero. blockSize must be at least one more than the length of t, or
// the block holds no closing zero: "web" needs 4, "out.xml" needs 8.
Bytes Text(const char* t, size_t blockSize) {
    Bytes d(blockSize, 0);
    std::memcpy(d.data(), t, std::strlen(t));
    return d;
}

// The record-file operations over a byte buffer, as the record files behave.
class MemFile : public TILE_RCDIO {
public:
    // Reading starts at pos 0 of the given bytes while writing appends to the end of b. The read
    // operations return 0 for success, 5 when the bytes run out and 3 when a value is
    // unacceptable.
    MemFile(MORVELL_UTIL* u, int revision, Bytes bytes = {})
        : b(std::move(bytes)), u_(u), rev_(revision) {}
    Bytes b;
    size_t pos = 0;

    int Revision() const override { return rev_; }
    int WriteSized(const void* d, int len, uint32_t* cs) override {
        uint8_t l[2] = {uint8_t(len), uint8_t(len >> 8)};
        return WriteBytes(l, 2, cs) || WriteBytes(d, len, cs);
    }
    // The length comes from the heap block itself, so a text is written with its closing zero. A
    // null block becomes four zero bytes and no data. The length is 32 bits wide at any revision,
    // unlike what ReadBlock expects up to 2917.
    int WriteBlock(const void* block, uint32_t* cs) override {
        int32_t n = block ? u_->ShoSize(block) : 0;
        uint8_t l[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        return WriteBytes(l, 4, cs) || WriteBytes(block, n, cs);
    }
    int WriteBytes(const void* d, int n, uint32_t* cs) override {
        auto* p = static_cast<const uint8_t*>(d);
        b.insert(b.end(), p, p + n);
        Add(cs, p, size_t(n));
        return 0;
    }
    int WriteCS(uint32_t cs) override {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(cs >> (8 * i)));
        return 0;
    }
    // The length is signed, so 0xFFFF reads as -1 and is refused. The range is checked before the
    // data is copied, which keeps an oversized record from overrunning buf. The checksum and *len
    // change only once the whole record has been read.
    int ReadSized(void* buf, int* len, int max, uint32_t* cs) override {
        uint8_t l[2];
        if (!take(l, 2)) return 5;
        int n = int16_t(l[0] | (l[1] << 8));
        if (n < 0 || n > max) return 3;
        if (!take(buf, size_t(n))) return 5;
        Add(cs, l, 2);
        Add(cs, static_cast<uint8_t*>(buf), size_t(n));
        *len = n;
        return 0;
    }
    int ReadBlock(void** block, uint32_t* cs) override {
        uint8_t l[4];
        int32_t n;
        if (rev_ > 2917) {
            if (!take(l, 4)) return 5;
            Add(cs, l, 4);
            n = int32_t(l[0] | (l[1] << 8) | (l[2] << 16) | (uint32_t(l[3]) << 24));
        } else {
            if (!take(l, 2)) return 5;
            Add(cs, l, 2);
            // Only the low 14 bits count words, so an old block has at most 0x3FFF * 2 = 32766
            // bytes.
            n = ((l[0] | (l[1] << 8)) & 0x3FFF) * 2;
        }
        if (n < 0) return 3;
        // An empty block leaves *block as it was, so a pointer that began as null stays null.
        if (n == 0) return 0;
        // Compares the length with the bytes left before resizing, so a damaged length gives 5
        // instead of a huge allocation.
        if (b.size() - pos < size_t(n)) return 5;
        u_->ShoReSize(block, n);
        return ReadBytes(*block, n, cs);
    }
    int ReadBytes(void* buf, int n, uint32_t* cs) override {
        if (!take(buf, size_t(n))) return 5;
        Add(cs, static_cast<uint8_t*>(buf), size_t(n));
        return 0;
    }
    // The stored value is compared with the caller's sum and is not added to it.
    int ReadCS(uint32_t cs) override {
        uint8_t l[4];
        if (!take(l, 4)) return 5;
        uint32_t v = l[0] | (l[1] << 8) | (l[2] << 16) | (uint32_t(l[3]) << 24);
        return v == cs ? 0 : 3;
    }

private:
    // A null cs means the caller keeps no checksum. The sum wraps at 32 bits.
    static void Add(uint32_t* cs, const uint8_t* p, size_t n) {
        if (cs != nullptr)
            for (size_t i = 0; i < n; ++i)
                *cs += p[i];
    }
    // Either takes all n bytes or leaves pos alone. pos never passes the end of b here, so the
    // subtraction cannot wrap.
    bool take(void* out, size_t n) {
        if (b.size() - pos < n) return false;
        std::memcpy(out, b.data() + pos, n);
        pos += n;
        return true;
    }
    MORVELL_UTIL* u_;
    int rev_;
};

class SectionTest : public OpenProjectTest {
protected:
    MemFile file(int revision, Bytes b = {}) { return MemFile(util(), revision, std::move(b)); }
    // Returns the history even when the read fails as expected, and the caller must free it with
    // Proj_FreeHistory. The file is passed by reference so that a test can look at pos afterwards.
    PROJ_HISTORY* readHistory(MemFile& f, int expect) {
        PROJ_HISTORY* r = nullptr;
        EXPECT_EQ(Proj_NewHistory(util(), &r), 0);
        EXPECT_EQ(Proj_ReadHistoryIo(r, f), expect);
        return r;
    }
    // Builds the 56-byte first record with its three counts, low byte first. The exports count at
    // offset 40 is for entries added by Proj_AddDataExpHist; those added by Proj_AddExportHist are
    // counted under publishes at 48.
    static Bytes HistRcd(int32_t imports, int32_t exports, int32_t publishes) {
        Bytes r(56, 0);
        auto put = [&](int off, int32_t v) {
            for (int i = 0; i < 4; ++i)
                r[size_t(off + i)] = uint8_t(uint32_t(v) >> (8 * i));
        };
        put(32, imports);
        put(40, exports);
        put(48, publishes);
        return r;
    }
    // The flags sit at offset 4 and all else is zero. A size other than 32 makes the short and
    // overlong entries.
    static Bytes Entry(uint32_t flags, size_t size = 32) {
        Bytes e(size, 0);
        for (int i = 0; i < 4; ++i)
            e[size_t(4 + i)] = uint8_t(flags >> (8 * i));
        return e;
    }
};

// The size is 2 length bytes, 72 record bytes and 4 checksum bytes. The checksum comes to 72 +
// 0x70 = 184, as the length is summed too.
TEST_F(SectionTest, NewAccessSectionIs78Bytes) {
    MemFile f = file(5001);
    ASSERT_EQ(Proj_WriteAccessIo(a, f), 0);
    Layout want;
    Bytes rec(72, 0);
    rec[4] = 0x70;
    want.rcd(rec);
    want.checksum();
    EXPECT_EQ(f.b.size(), 78u);
    EXPECT_EQ(f.b, want.b);
}

TEST_F(SectionTest, ReadingAccessLocksThePasswordedLevels) {
    Layout l;
    Bytes rec(72, 0);
    rec[4] = 0x0E;                  // all locks stored as set, no level open
    // 'p' is 112, and 112 << 3 is 0x380, so byte 10 gets 0x80 and byte 11 gets 0x03. Together they
    // are 112 shifted up by 19 in the 32-bit word at offset 8.
    rec[8 + 2] = uint8_t('p' << 3); // level 3, first character: bits 19-26
    rec[8 + 3] = uint8_t('p' >> 5);
    l.rcd(rec);
    l.checksum();
    MemFile f = file(5001, l.b);
    ASSERT_EQ(Proj_ReadAccessIo(a, f), 0);
    EXPECT_TRUE(Proj_HasPassword(a, 3));
    // Levels 1 and 2 have no password, so reading opens them although their locks were stored as
    // set.
    EXPECT_TRUE(Proj_HasAccess(a, 1));
    EXPECT_TRUE(Proj_HasAccess(a, 2));
    EXPECT_FALSE(Proj_HasAccess(a, 3));
    EXPECT_TRUE(Proj_GetLock(a, 3));
    EXPECT_TRUE(Proj_CheckPassword(a, 3, "p"));

    Layout bad = l;
    bad.b.back() ^= 1;
    MemFile g = file(5001, bad.b);
    EXPECT_EQ(Proj_ReadAccessIo(a, g), 3);
    // The checksum of this section is right, so the 3 can only come from the record being shorter
    // than 72 bytes.
    Layout shortRec;
    shortRec.rcd(Bytes(70, 0));
    shortRec.checksum();
    MemFile s = file(5001, shortRec.b);
    EXPECT_EQ(Proj_ReadAccessIo(a, s), 3);
}

TEST_F(SectionTest, HistorySectionLayout) {
    MemFile f = file(5001);
    ASSERT_EQ(Proj_WriteHistoryIo(h, f), 0);
    Layout empty;
    empty.rcd(HistRcd(0, 0, 0));
    empty.block({});
    empty.checksum();
    EXPECT_EQ(f.b, empty.b);

    PROJ_HIST_ENTRY e;
    // The arguments 4, 0 and 1 are expected to come out as the flags 0x14 in the entry below.
    Proj_InitDataExpHist(util(), &e, 4, 0, 1);
    e.text = heapText("out.xml"); // 8 bytes with its zero
    Proj_AddDataExpHist(h, &e);
    h->saved = 0x0102030405060708ULL;
    MemFile g = file(5001);
    ASSERT_EQ(Proj_WriteHistoryIo(h, g), 0);
    Layout want;
    Bytes rec = HistRcd(0, 1, 0);
    // The 64-bit saved value lies at offset 24, low byte first: 8, 7, down to 1.
    for (int i = 0; i < 8; ++i)
        rec[size_t(24 + i)] = uint8_t(8 - i);
    want.rcd(rec);
    want.block({});
    want.rcd(Entry(0x14));
    want.block(Text("out.xml", 8));
    want.block({});
    want.checksum();
    EXPECT_EQ(g.b, want.b);
}

// The first entry turns 0x18B into 0x38: kind 3 moves up to 0x30, the tab bit 0x8 stays and bits
// 7-8 are dropped. This happens at revision 5001 as well, so the revision alone does not decide
// whether an entry is converted.
TEST_F(SectionTest, OldImportKindsMoveUp) {
    for (int rev : {3001, 5001}) {
        Layout l;
        l.rcd(HistRcd(2, 0, 0));
        l.block({});
        l.rcd(Entry(0x3 | 0x8 | 0x180)); // kind 3 in bits 0-2, tab, stray bits 7-8
        l.block(Text("a.txt", 8));
        l.block({});
        l.rcd(Entry(0x30)); // current layout
        l.block({});
        l.block({});
        l.checksum();
        MemFile f = file(rev, l.b);
        PROJ_HISTORY* r = readHistory(f, 0);
        ASSERT_TRUE(r->importCount == 2);
        EXPECT_EQ(r->imports[0].flags, 0x38u) << rev;
        EXPECT_STREQ(r->imports[0].text, "a.txt");
        // A file older than 3002 always holds the kind low.
        EXPECT_EQ(r->imports[1].flags, rev < 3002 ? 0x0u : 0x30u) << rev;
        EXPECT_EQ(util()->ShoSize(r->imports), int32_t(2 * sizeof(PROJ_HIST_ENTRY)));
        Proj_FreeHistory(&r);
    }
}

TEST_F(SectionTest, ShortPublishEntriesOnlyInOldFiles) {
    for (int rev : {2917, 2918}) {
        Layout l;
        l.rcd(HistRcd(0, 0, 1));
        if (rev <= 2917)
            l.oldBlock({});
        else
            l.block({});
        // A 28-byte entry is followed by its text block alone, which is why the log stays null. At
        // revision 2918 the same entry is refused with 3.
        l.rcd(Entry(5, 28));
        if (rev <= 2917)
            l.oldBlock(Text("web", 4));
        else
            l.block(Text("web", 4));
        l.checksum();
        MemFile f = file(rev, l.b);
        PROJ_HISTORY* r = readHistory(f, rev <= 2917 ? 0 : 3);
        if (rev <= 2917) {
            ASSERT_TRUE(r->publishCount == 1);
            EXPECT_STREQ(r->publishes[0].text, "web");
            EXPECT_TRUE(r->publishes[0].log == nullptr);
        }
        Proj_FreeHistory(&r);
    }
}

// Most cases stop where the reader should give up. If it read on, it would run out of bytes and
// return 5 instead of 3.
TEST_F(SectionTest, DamagedHistorySections) {
    struct CASE {
        const char* what;
        Bytes bytes;
        int result;
    };
    std::vector<CASE> cases;
    {
        Layout l;
        l.rcd(Bytes(50, 0));
        cases.push_back({"short first record", l.b, 3});
    }
    {
        Layout l;
        l.rcd(HistRcd(-1, 0, 0));
        cases.push_back({"negative count", l.b, 3});
    }
    {
        Layout l;
        // The count promises far more than the single entry present, so the read has to end with 5
        // at the missing second entry.
        l.rcd(HistRcd(0x7FFFFFFF, 0, 0));
        l.block({});
        l.rcd(Entry(0x30));
        l.block({});
        l.block({});
        cases.push_back({"count past the data", l.b, 5});
    }
    {
        Layout l;
        l.rcd(HistRcd(1, 0, 0));
        l.block({});
        l.rcd(Entry(0x30, 40));
        cases.push_back({"entry of 40 bytes", l.b, 3});
    }
    {
        Layout l;
        l.rcd(HistRcd(0, 0, 0));
        l.block({});
        l.checksum();
        // The sum is 56, stored as 38 00 00 00 in hex. Flipping a bit in the third byte makes it
        // 0x100038.
        l.b[l.b.size() - 2] ^= 0x10;
        cases.push_back({"checksum", l.b, 3});
    }
    for (CASE& c : cases) {
        SCOPED_TRACE(c.what);
        MemFile f = file(5001, c.bytes);
        PROJ_HISTORY* r = readHistory(f, c.result);
        Proj_FreeHistory(&r);
    }
    // Damage is told by the return value alone and raises no error.
    EXPECT_EQ(errors(), 0);
}

TEST_F(SectionTest, HistoryRoundTripKeepsEveryList) {
    for (int i = 0; i < 3; ++i) {
        PROJ_HIST_ENTRY e;
        Proj_InitImportHist(util(), &e, 9, 0);
        e.text = heapText(("file" + std::to_string(i)).c_str());
        e.log = heapText("imported");
        Proj_AddImportHist(h, &e);
        Proj_InitExportHist(util(), &e, 5);
        Proj_AddExportHist(h, &e);
    }
    MemFile f = file(5001);
    ASSERT_EQ(Proj_WriteHistoryIo(h, f), 0);
    f.pos = 0;
    PROJ_HISTORY* r = readHistory(f, 0);
    // The three Proj_AddExportHist entries come back as publishes, and the data export list stays
    // empty.
    ASSERT_TRUE(r->importCount == 3 && r->publishCount == 3 && r->dataExpCount == 0);
    EXPECT_STREQ(r->imports[2].text, "file2");
    EXPECT_STREQ(r->imports[2].log, "imported");
    EXPECT_EQ(r->publishes[1].flags, 5u);
    // The reader must stop exactly behind the checksum, with no bytes left over.
    EXPECT_EQ(f.pos, f.b.size());
    Proj_FreeHistory(&r);
}

} // namespace
