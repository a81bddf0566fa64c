// The question-group section of the project file: the documented layout
// and its older forms, read back and written, and damaged sections.
#include <functional>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../report/section_bytes.h"
#include "../tiles/txsty_fixture.h"
#include "groups_fixture.h"

namespace {

constexpr uint32_t kNone = 0x013E8EE5;

// One weighted-scores group "Spend" with three outputs and two items, as
// the layout gives it; each part may be changed before it is put together.
struct Layout {
    int rev = 5001;
    int16_t count = 1;
    int recLen = 68;
    // The low bits, 3, read back as QG_KIND_WEIGHTED, and the field from bit 11 up holds the least
    // number of answered items, here 2.
    uint32_t options = 3u | QG_BINS | (2u << 11);
    uint32_t computed = 1u << 2; // its own number
    int16_t items = 2;
    int itemLen = 52;
    Bytes name = {'S', 'p', 'e', 'n', 'd', 0};
    // These four parts must agree. Four labels are the no-answer output and three bins, and three
    // bins need two edges; legends take two bytes a label, 8 in all, and values one float a label,
    // 4 in all. A case that changes the labels has to resize the other parts, or more than one of
    // them is wrong.
    Bytes edges = Floats({10.0f, 20.0f});
    Bytes labels = Packed({"None", "Low", "Mid", "High"});
    Bytes legends = {'N', 'A', 'L', 'o', 'M', 'i', 'H', 'i'};
    Bytes values = Floats({0, 1, 2, 3});
    Bytes itemLabel = {'O', 'w', 'n', 0};
    bool trailing = false; // the block that revision 2918 and older add
    bool flipChecksum = false;

    // Blocks in whole 4-byte steps, as the heap keeps them, so that what is
    // written back is the same bytes.
    static Bytes Pad(Bytes b) {
        // Rounds the size up to a multiple of 4 and fills with zeros: "Spend" with its zero is 6
        // bytes and becomes 8, and an empty block stays empty.
        b.resize((b.size() + 3) / 4 * 4, 0);
        return b;
    }
    Bytes Build() const {
        Stream s;
        s.wordBlocks = rev <= 2917;
        s.Sized({uint8_t(count), uint8_t(count >> 8)});
        // Writes at most one group whatever the count says: with 2001 one group follows and with
        // -1 none, so a damaged count can promise more than the section holds.
        for (int g = 0; g < count && g < 1; ++g) {
            Bytes rec(size_t(recLen), 0);
            pbase::StoreU32(&rec[4], options);
            pbase::StoreU32(&rec[8], computed);
            pbase::StoreI16(&rec[24], 0);
            pbase::StoreI16(&rec[26], items);
            // The targets sit at offsets 32 and 36. A 56-byte record gets them too, although the
            // 2915 test expects 0 and 100 back: at that revision the reader must not take them
            // from here.
            if (recLen >= 40) {
                pbase::StoreF32(&rec[32], 5.0f);
                pbase::StoreF32(&rec[36], 95.0f);
            }
            s.Sized(rec);
            s.Block(Pad(name));
            s.Block(Pad(edges));
            s.Block(Pad(labels));
            s.Block(Pad(legends));
            if (rev > 2915) s.Block(Pad(values));
            if (trailing) s.Block({1, 2, 3, 4});
            for (int i = 0; i < items; ++i) {
                Bytes it(size_t(itemLen), 0);
                pbase::StoreU32(&it[4], i == 0 ? 1u : 0u);
                pbase::StoreU16(&it[8], uint16_t(i + 1));
                pbase::StoreI16(&it[10], int16_t(i));
                it[16] = 'A';
                it[17] = char('1' + i);
                pbase::StoreF32(&it[24], 1.5f);
                pbase::StoreF32(&it[28], 0.0f);
                pbase::StoreF32(&it[32], 10.0f);
                // The bound on itemLen keeps the stores inside a shortened record. With 51 bytes
                // the place at 48 is left out, since 48 + 4 is past the end.
                for (int f = 36; f + 4 <= itemLen && f < 52; f += 4)
                    pbase::StoreU32(&it[size_t(f)], kNone);
                s.Sized(it);
                s.Block(i == 0 ? Pad(itemLabel) : Bytes{});
                s.Block({});
            }
        }
        s.Checksum();
        if (flipChecksum) s.bytes.back() ^= 1;
        return s.bytes;
    }
};

class QGroupFileTest : public GroupsTest {
protected:
    Bytes Write(const QGROUP_LIST* l) {
        MemIO io(5001);
        EXPECT_EQ(QGroup_WriteSection(l, io), 0);
        return io.out;
    }
    // Reads a section at the given revision and hands back the reader's result. After a success
    // the whole input must be used up, which catches a block left unread; after a refusal the
    // reader may have stopped anywhere, so the position is not looked at.
    int Read(const Bytes& b, QGROUP_LIST** out, int rev = 5001) {
        MemIO io(rev, b);
        int rc = QGroup_ReadSection(io, out);
        if (!rc) {
            EXPECT_TRUE(io.AtEnd());
        }
        return rc;
    }
};

TEST_F(QGroupFileTest, TheDocumentedLayoutReadsAndIsWrittenBackByteForByte) {
    Layout l;
    const Bytes b = l.Build();
    QGROUP_LIST* back = nullptr;
    ASSERT_EQ(Read(b, &back), 0);
    ASSERT_EQ(back->count, 1);
    const QGROUP* g = QGroup_Get(back, 1);
    EXPECT_STREQ(g->name, "Spend");
    EXPECT_EQ(QGroup_Kind(g), QG_KIND_WEIGHTED);
    EXPECT_EQ(Val(g->targetHigh), 95.0f);
    EXPECT_EQ(PACKEDSTR::Count(g->labels), 4);
    ASSERT_EQ(Val(g->itemCount), 2);
    EXPECT_STREQ(g->items[0].label, "Own");
    EXPECT_EQ(Val(g->items[1].item), 2);
    EXPECT_EQ(Val(g->items[1].rescale), 1);
    EXPECT_EQ(Val(g->items[0].weight), 1.5f);
    EXPECT_EQ(Write(back), b);
    QGroup_FreeList(&back);
}

TEST_F(QGroupFileTest, StoredBytesThatMemoryDoesNotKeepAreCleared) {
    Layout l;
    l.options |= QG_REFRESHED | 0x80000000u;
    // A number of 7 that is not the group's own, and a bit above the number field. Neither is
    // kept: computed reads back as 0, and the writer puts in the true number 1 again.
    l.computed = (7u << 2) | 0x10000u;
    // The record begins at byte 6: a 2-byte length, the 2-byte count, then the record's own 2-byte
    // length. Offset 20 in the record is thus byte 26 of the section.
    Bytes b = l.Build();
    // Stale pointer places and a reserved word in the record.
    for (int at : {20, 28, 48, 52, 56})
        pbase::StoreU32(&b[2 + 2 + 2 + size_t(at)], 0xDEADBEEF);
    Stream s; // the checksum made again

    // The last four bytes are the sum over the unchanged data. They are left off, as keeping them
    // would make the read fail with 3 like the checksum case.
    s.Put(b.data(), b.size() - 4);
    s.Checksum();
    QGROUP_LIST* back = nullptr;
    ASSERT_EQ(Read(s.bytes, &back), 0);
    const QGROUP* g = QGroup_Get(back, 1);
    EXPECT_EQ(Val(g->options), l.options & ~(QG_REFRESHED | 0x80000000u));
    EXPECT_EQ(Val(g->reserved), 0u);
    EXPECT_EQ(Val(g->computed), 0u);
    EXPECT_EQ(Write(back), Layout{}.Build());
    QGroup_FreeList(&back);
}

TEST_F(QGroupFileTest, AReReadListIsIdenticalWithItsRefreshedBitsClear) {
    QGROUP a = MakeGroup("Points", {1, 2}, QG_KIND_POINTS);
    const float pts[] = {0, 1, 2};
    a.items[0].points = Blk<float>(pts, sizeof pts);
    a.items[1].flags = QGI_OWN_LABEL;
    a.items[1].label = Blk<char>("Second", 7);
    a.options |= QG_REFRESHED;
    Add(a);
    AddNamed("Plain", {0x2001});
    for (int n = 0; n < 1030; ++n)
        AddNamed("Filler");
    const Bytes b = Write(groups);
    // A group stores its own number modulo 1024.
    uint8_t img[kQGroupRcdSize];
    QGroup_Encode(*G(1026), 1026, img);
    EXPECT_EQ(pbase::LoadU32(img + 8) >> 2 & 0x3FF, 2u);
    QGROUP_LIST* back = nullptr;
    ASSERT_EQ(Read(b, &back), 0);
    ASSERT_EQ(back->count, groups->count);
    for (int n = 1; n <= back->count; ++n) {
        EXPECT_TRUE(QGroup_IsIdentical(QGroup_Get(back, n), G(n))) << n;
        EXPECT_FALSE(QGroup_Get(back, n)->options & QG_REFRESHED) << n;
    }
    EXPECT_EQ(Write(back), b);
    QGroup_FreeList(&back);
}

TEST_F(QGroupFileTest, OlderRevisionsOfTheCurrentLayout) {
    {
        // 2918: 72-byte records and one more block per group.
        Layout l;
        l.rev = 2918;
        l.recLen = 72;
        l.trailing = true;
        QGROUP_LIST* back = nullptr;
        ASSERT_EQ(Read(l.Build(), &back, 2918), 0);
        EXPECT_EQ(Val(QGroup_Get(back, 1)->targetLow), 5.0f);
        QGroup_FreeList(&back);
        // The record length is tied to the revision: 2918 takes 72 bytes and refuses 60. Freeing
        // the list has set back to null, so the check that follows shows that a refused read
        // leaves it null.
        l.recLen = 60;
        EXPECT_EQ(Read(l.Build(), &back, 2918), 3);
        EXPECT_EQ(back, nullptr);
    }
    {
        // 2915: 56-byte records with the default targets, no values block.
        Layout l;
        l.rev = 2915;
        l.recLen = 56;
        l.trailing = true;
        QGROUP_LIST* back = nullptr;
        ASSERT_EQ(Read(l.Build(), &back, 2915), 0);
        const QGROUP* g = QGroup_Get(back, 1);
        EXPECT_EQ(Val(g->targetLow), 0.0f);
        EXPECT_EQ(Val(g->targetHigh), 100.0f);
        EXPECT_TRUE(g->values == nullptr);
        EXPECT_STREQ(g->items[0].label, "Own");
        QGroup_FreeList(&back);
        l.recLen = 72; // only 2918 has them
        EXPECT_EQ(Read(l.Build(), &back, 2915), 3);
    }
}

TEST_F(QGroupFileTest, DamagedSectionsGive3AndKeepNothing) {
    const struct {
        const char* what;
        std::function<void(Layout&)> damage;
    } cases[] = {
        {"count past the limit", [](Layout& l) { l.count = 2001; }},
        {"negative count", [](Layout& l) { l.count = -1; }},
        {"record of 67 bytes", [](Layout& l) { l.recLen = 67; }},
        {"item record of 51 bytes", [](Layout& l) { l.itemLen = 51; }},
        {"negative item count", [](Layout& l) { l.items = -1; }},
        {"name without its zero",
         [](Layout& l) {
             // Four characters fill a 4-byte block exactly, so Pad adds no zero byte. Five would
             // be padded to eight and come out properly ended.
             l.name = {'S', 'p', 'e', 'n'};
         }},
        {"name of 201 characters",
         [](Layout& l) {
             l.name.assign(201, 'x');
             l.name.push_back(0);
         }},
        {"item label of 201 characters",
         [](Layout& l) {
             l.itemLabel.assign(201, 'y');
             l.itemLabel.push_back(0);
         }},
        {"labels not a packed list", [](Layout& l) { l.labels = {9, 0, 0, 0, 200, 0, 0, 0}; }},
        {"legends short",
         [](Layout& l) {
             l.legends = {'N', 'A', 'L', 'o'};
         }},
        {"values short",
         [](Layout& l) {
             l.values = Floats({0, 1, 2});
         }},
        {"edges short",
         [](Layout& l) {
             // Six labels need four edges, and the two default edges remain. Legends and values
             // are resized to six so that they are not short as well.
             l.labels = Packed({"a", "b", "c", "d", "e", "f"});
             l.legends.assign(12, 'x');
             l.values = Floats({0, 1, 2, 3, 4, 5});
         }},
        {"checksum", [](Layout& l) { l.flipChecksum = true; }},
    };
    for (const auto& c : cases) {
        Layout l;
        c.damage(l);
        QGROUP_LIST* back = nullptr;
        EXPECT_EQ(Read(l.Build(), &back), 3) << c.what;
        EXPECT_EQ(back, nullptr) << c.what;
        EXPECT_EQ(Errors(), 0) << c.what;
        Clear();
    }
    // The output pointer has to be null on entry. A list already there is a mistake of the caller,
    // so it gives 0xD005 and not the 3 of damaged data.
    QGROUP_LIST* existing = groups;
    MemIO io(5001, Layout{}.Build());
    EXPECT_EQ(QGroup_ReadSection(io, &existing), 0xD005);
    Clear();
}

// Revision 2003: the old layout's two parts.
struct OldLayout {
    int rev = 2003;
    int refs = 300;
    bool trailingFull = false;

    // A single value is stored in the 4-byte record itself. Otherwise the record holds 0x10000 and
    // a block follows with the count and the values in 16 bits: {3, 4} gives a 6-byte block of 2,
    // 3, 4.
    static void List(Stream& s, const std::vector<uint16_t>& v) {
        Bytes rec(4);
        pbase::StoreU32(rec.data(), v.size() == 1 ? v[0] : 0x10000u);
        s.Sized(rec);
        if (v.size() == 1) return;
        Bytes b(2 + 2 * v.size());
        pbase::StoreU16(b.data(), uint16_t(v.size()));
        for (size_t i = 0; i < v.size(); ++i)
            pbase::StoreU16(&b[2 + 2 * i], v[i]);
        s.Block(b);
    }
    Bytes Build() const {
        Stream s;
        s.wordBlocks = true;
        // One item-based group.
        s.Sized({1, 0});
        s.Text("Brands");
        s.Block({'a', 'A', 'b', 'B'});
        std::vector<uint16_t> r;
        for (int i = 0; i < refs; ++i)
            r.push_back(i == 1 ? 0x8001 : i == 2 ? 0x4001 : uint16_t(i + 1));
        List(s, r);
        s.Checksum();
        // The two parts carry a checksum of their own, so the running sum starts again from zero.
        s.cs = 0;
        // One computed group.
        s.Sized({1, 0});
        s.Sized({uint8_t(5 << 3), 0}); // five answered items at least
        s.Text("Score");
        List(s, {3, 4});
        List(s, {0, 2});
        const Bytes labels = Packed20({"None", "Low", "High"});
        s.Put(labels.data(), labels.size());
        s.Block({'N', 'A', 'L', 'o', 'H', 'i'});
        s.Block(Floats({50.0f}));
        s.Block(trailingFull ? Bytes{1, 0} : Bytes{});
        s.Checksum();
        return s.bytes;
    }
};

TEST_F(QGroupFileTest, TheOldLayoutComesInAsItemAndWeightedGroups) {
    OldLayout o;
    QGROUP_LIST* back = nullptr;
    ASSERT_EQ(Read(o.Build(), &back, o.rev), 0);
    ASSERT_EQ(back->count, 2);
    const QGROUP* items = QGroup_Get(back, 1);
    EXPECT_EQ(QGroup_Kind(items), QG_KIND_SCALES);
    EXPECT_STREQ(items->name, "Brands");
    ASSERT_EQ(Val(items->itemCount), 250); // the first 250 only
    EXPECT_EQ(Val(items->items[0].item), 1);
    // 0x8001 is the first item-based group and 0x4001 the first computed one. The joined list puts
    // the item-based groups first, so with one of them computed group 1 becomes group 2.
    EXPECT_EQ(Val(items->items[1].item), 0x2001);
    EXPECT_EQ(Val(items->items[2].item), 0x2002); // after the one item-based group
    EXPECT_EQ(std::string(items->items[1].legend, 2), "bB");
    EXPECT_EQ(std::string(items->items[2].legend, 2), std::string(2, '\0'));
    const QGROUP* score = QGroup_Get(back, 2);
    EXPECT_EQ(QGroup_Kind(score), QG_KIND_WEIGHTED);
    EXPECT_TRUE(score->options & QG_CONVERTED);
    EXPECT_TRUE(score->options & QG_BINS);
    EXPECT_EQ((Val(score->options) & QG_MIN_ANSWERED) >> 11, 5u);
    ASSERT_EQ(Val(score->itemCount), 2);
    EXPECT_EQ(Val(score->items[1].item), 4);
    EXPECT_EQ(Val(score->items[1].rescale), 2);
    EXPECT_EQ(Val(score->items[0].weight), Scale_NoValue());
    EXPECT_EQ(PACKEDSTR::Count(score->labels), 3);
    QGroup_FreeList(&back);
    // The count is set without naming a list, so freeing the list does not undo it. It goes back
    // to zero before the next read and again after the refused one, or it would carry over.
    ItemRef_SetOldGroupCount(0);

    // The last block of the computed group must be empty; two bytes in it are enough to refuse the
    // whole section.
    o.trailingFull = true;
    EXPECT_EQ(Read(o.Build(), &back, o.rev), 3);
    EXPECT_EQ(back, nullptr);
    ItemRef_SetOldGroupCount(0);
}

} // namespace
