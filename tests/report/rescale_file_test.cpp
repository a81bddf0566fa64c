// The rescale section of the project file: its bytes, reading the
// documented layout, the rules of older revisions and damaged sections.
#include <functional>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../tiles/txsty_fixture.h"
#include "report_fixture.h"
#include "section_bytes.h"

namespace {

// One number-bin rescale "Age" of 3 inputs and 2 outputs, as the layout
// gives it; each part may be changed before it is put together. Heap blocks
// keep their sizes in steps of 4 bytes, so a block is short for the reader
// when it lacks a step.
struct Layout {
    int16_t count = 1;
    int recLen = 56;
    // The value kind sits from bit 1 up, so kind 2 is stored as 4.
    uint32_t flags = 2u << 1; // ascending values
    Bytes name = {'A', 'g', 'e', 0};
    // Three fixed entries come first, for no answer, NA and other; inputs 1 to 3 then go to
    // outputs 1, 2 and 2.
    Bytes map = {0, 0, 0, 1, 2, 2};
    Bytes labels = Packed({"Other", "Young", "Old"});
    // Two characters per output, with the pair of the other output in front: NA, Yg, Od.
    Bytes legends = {'N', 'A', 'Y', 'g', 'O', 'd'};
    Bytes values = Floats({0, 1, 2});
    // A 2-byte count precedes the floats. Three inputs need two edges, here 18 and 65, which makes
    // a block of 10 bytes.
    Bytes edges = [] {
        Bytes e = {2, 0};
        Bytes f = Floats({18.0f, 65.0f});
        e.insert(e.end(), f.begin(), f.end());
        return e;
    }();
    bool flipChecksum = false;

    Bytes Build() const {
        Stream s;
        s.Sized({uint8_t(count), uint8_t(count >> 8)});
        // With another count nothing but the checksum follows, so the reader has to refuse 1201 or
        // -1 on the count alone.
        if (count == 1) {
            Bytes rec(size_t(recLen), 0);
            pbase::StoreU32(&rec[4], flags);
            pbase::StoreU32(&rec[8], 0xDEADBEEF); // a stale pointer place
            pbase::StoreI16(&rec[12], RESCALE_SRC_NUMBERS);
            // The input and output counts end at byte 36; a shorter record has no room for them.
            if (recLen >= 36) {
                pbase::StoreU16(&rec[32], 3);
                pbase::StoreU16(&rec[34], 2);
            }
            if (recLen >= 56) pbase::StoreU32(&rec[40], 0xDEADBEEF);
            s.Sized(rec);
            // The order of the blocks is the order in which the reader takes them. Their sizes
            // come from the vectors, not from the record, which lets a test make the two disagree.
            for (const Bytes* b : {&name, &map, &labels, &legends, &values, &edges})
                s.Block(*b);
        }
        s.Checksum();
        // Flipping a bit after the sum is written leaves the data sound and only the checksum
        // wrong.
        if (flipChecksum) s.bytes.back() ^= 1;
        return s.bytes;
    }
};

class RescaleFileTest : public ReportTest {
protected:
    Bytes Write(const RESCALE_LIST* l) {
        MemIO io(5001);
        EXPECT_EQ(Rescale_WriteList(l, io), 0);
        return io.out;
    }
    int Read(const Bytes& b, RESCALE_LIST** out, int rev = 5001) {
        MemIO io(rev, b);
        return Rescale_ReadList(io, out);
    }
};

TEST_F(RescaleFileTest, AnEmptySectionIsACountOfZeroAndItsChecksum) {
    // Two bytes of length, the count of two bytes, then four bytes of checksum.
    EXPECT_EQ(Write(rescales), (Bytes{2, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(RescaleFileTest, ReadsTheDocumentedLayout) {
    Layout l;
    // The reader has to mask these off: only the value kind, 4, may be left in the flags.
    l.flags |= RESCALE_WORKING | 0xFFF00000u; // bits a file does not keep
    RESCALE_LIST* back = nullptr;
    ASSERT_EQ(Read(l.Build(), &back), 0);
    ASSERT_EQ(back->count, 1);
    const RESCALE* r = Rescale_Get(back, 1);
    EXPECT_EQ(r->flags, 4u);
    EXPECT_STREQ(r->name, "Age");
    EXPECT_EQ(r->source, RESCALE_SRC_NUMBERS);
    // Input 3 is entry 5 of the table, after the three fixed ones, and holds 2.
    EXPECT_EQ(Rescale_MapInput(r, 3), 2);
    const char* t = nullptr;
    // The label index counts from 0 and the result from 1, so index 1 is output 2, the third
    // stored label.
    EXPECT_EQ(Rescale_GetOutputLabel(r, 1, &t), 2);
    EXPECT_STREQ(t, "Old");
    EXPECT_EQ(Rescale_GetOutputValue(r, 2), 2.0f);
    char legend[3];
    Rescale_GetOutputLegend(r, 1, legend);
    EXPECT_STREQ(legend, "Yg");
    // The edges 18 and 65 are whole numbers, so no decimals are needed.
    EXPECT_EQ(Rescale_GetMaxDecimals(r), 0);
    Rescale_FreeList(&back);
}

TEST_F(RescaleFileTest, OneRescaleOfEachSourceRoundTripsByteForByte) {
    const int sc = AddScale(SC_CHECKBOX, 4);
    RESCALE box = Make(int16_t(sc), 4, 2, "Boxes", 2);
    box.reserved[1] = 7; // spare bytes are kept
    RESCALE text = Make(RESCALE_SRC_WRITTEN, 2, 2, "Texts");
    text.input = Texts({"no", "yes"});
    text.flags |= 1u << 4;
    RESCALE num = Make(RESCALE_SRC_NUMBERS, 3, 3, "Numbers", 4);
    num.input = Edges({10.0f, 20.5f});
    num.flags |= 1u << 14;
    RESCALE date = Make(RESCALE_SRC_DATETIME, 3, 2, "Dates");
    Scale_SetDateFmt(&date.dtFmt, '/', 'a', 'f', 'i');
    date.input = DateEdges(2);
    RESCALE rate = Make(RESCALE_SRC_RATING, 5, 2, "Rating", 3);
    rate.rateLow = 1;
    rate.rateHigh = 5;
    rate.flags |= RESCALE_REVERSE | RESCALE_LOW_BEST;
    RESCALE none;
    Rescale_InitRecord(&none);
    for (RESCALE* r : {&box, &text, &num, &date, &rate, &none})
        Insert(*r);

    const Bytes a = Write(rescales);
    // The pointer places of the first record are zero.
    const uint8_t* img = &a[6];
    // Memory addresses written here would make equal lists give different bytes.
    for (int at : {0, 8, 36, 40, 44, 48, 52})
        EXPECT_EQ(pbase::LoadU32(img + at), 0u) << at;
    EXPECT_EQ(img[27], 7);
    RESCALE_LIST* back = nullptr;
    ASSERT_EQ(Read(a, &back), 0);
    ASSERT_EQ(back->count, 6);
    // Writing the list again and comparing bytes covers fields that the single checks below do not
    // name.
    EXPECT_EQ(Write(back), a);
    const RESCALE* r = Rescale_Get(back, 5);
    EXPECT_EQ(r->rateLow, 1);
    EXPECT_EQ(r->rateHigh, 5);
    EXPECT_EQ(r->flags, (3u << 1) | RESCALE_REVERSE | RESCALE_LOW_BEST);
    EXPECT_EQ(Rescale_IsSame(Rescale_Get(back, 2), Rescale_Get(rescales, 2)), 1);
    EXPECT_EQ(Rescale_IsSame(Rescale_Get(back, 4), Rescale_Get(rescales, 4)), 1);
    EXPECT_EQ(Rescale_Get(back, 1)->source, sc);
    Rescale_FreeList(&back);
}

TEST_F(RescaleFileTest, FilesUpTo3003GetTheDecimalsTheirEdgesNeed) {
    Layout l;
    l.edges = {2, 0};
    // 1.25 needs two decimals and 2.5 one, so the larger need, 2, is what an old file gets. From
    // 3004 on the flags are taken as they stand, and here they say 0.
    Bytes f = Floats({1.25f, 2.5f});
    l.edges.insert(l.edges.end(), f.begin(), f.end());
    for (auto [rev, want] : std::vector<std::pair<int, int>>{{3003, 2}, {3004, 0}}) {
        RESCALE_LIST* back = nullptr;
        ASSERT_EQ(Read(l.Build(), &back, rev), 0) << rev;
        EXPECT_EQ(Rescale_Decimals(Rescale_Get(back, 1)), want) << rev;
        Rescale_FreeList(&back);
    }
}

TEST_F(RescaleFileTest, DamagedSectionsGive3AndKeepNothing) {
    const struct {
        const char* what;
        std::function<void(Layout&)> damage;
    } cases[] = {
        {"count past the limit", [](Layout& l) { l.count = 1201; }},
        {"negative count", [](Layout& l) { l.count = -1; }},
        {"record of 55 bytes", [](Layout& l) { l.recLen = 55; }},
        {"mapping table short",
         [](Layout& l) {
             // Six entries are needed; 2 bytes round up to a block of 4, which is still short.
             l.map = {0, 0};
         }},
        {"labels fewer than outputs + 1",
         [](Layout& l) {
             // Two outputs need three labels, as the other output has one too.
             l.labels = Packed({"a", "b"});
         }},
        {"labels unsound", [](Layout& l) { pbase::StoreI32(&l.labels[8], 999); }},
        {"legends short",
         [](Layout& l) {
             // Three pairs take 6 bytes, and 2 bytes round up to only 4.
             l.legends = {'N', 'A'};
         }},
        {"values short", [](Layout& l) { l.values.resize(8); }},
        {"edge count past its block", [](Layout& l) { l.edges[0] = 3; }},
        {"edge block without a count", [](Layout& l) { l.edges = {2}; }},
        {"name without its zero", [](Layout& l) { l.name.back() = 'x'; }},
        {"checksum", [](Layout& l) { l.flipChecksum = true; }},
    };
    for (const auto& c : cases) {
        Layout l;
        c.damage(l);
        RESCALE_LIST* back = nullptr;
        EXPECT_EQ(Read(l.Build(), &back), 3) << c.what;
        // A failed read must hand out no list, or the caller would own a half-filled one.
        EXPECT_EQ(back, nullptr) << c.what;
        // Damage is told by the result alone; no error is raised for it.
        EXPECT_EQ(Errors(), 0) << c.what;
        Clear();
    }
    // A section cut short ends the file early.
    Bytes cut = Layout{}.Build();
    // Six bytes take away the 4-byte checksum and the last two bytes of the edges.
    cut.resize(cut.size() - 6);
    RESCALE_LIST* back = nullptr;
    EXPECT_NE(Read(cut, &back), 0);
    EXPECT_EQ(back, nullptr);
}

// Revision 2900 and older: the 44-byte record, the old flags and mapping
// table, labels and texts as 2.0 lists, blocks with word counts.
class OldRescaleTest : public RescaleFileTest {
protected:
    Bytes Old(int16_t source, uint16_t a, uint16_t b, Bytes map, Bytes input,
              std::vector<std::string> labels = {"Other", "A", "B"}) {
        Stream s;
        // Set before the first block is written, since the blocks of these revisions carry word
        // counts.
        s.wordBlocks = true;
        s.Sized({1, 0});
        Bytes rec(44, 0);
        // In this record the source is at byte 4 and two 16-bit flag words are at 8 and 10; the
        // newer one has its flags at 4 and its source at 12.
        pbase::StoreI16(&rec[4], source);
        pbase::StoreU16(&rec[8], a);
        pbase::StoreU16(&rec[10], b);
        s.Sized(rec);
        s.Text("Old one");
        s.Block(map);
        Bytes l = Packed20(labels);
        s.Put(l.data(), l.size());
        s.Block({'N', 'A', 'a', 'a', 'b', 'b'});
        s.Block(Floats({0, 1, 2}));
        // Written texts go in as a bare 2.0 list like the labels; the other sources have their
        // input in a counted block.
        if (source == RESCALE_SRC_WRITTEN)
            s.Put(input.data(), input.size());
        else
            s.Block(input);
        s.Checksum();
        return s.bytes;
    }
    RESCALE_LIST* back = nullptr;
    void TearDown() override {
        // The list is freed before the base fixture goes down. It is still null after a refused
        // read.
        Rescale_FreeList(&back);
        RescaleFileTest::TearDown();
    }
};

TEST_F(OldRescaleTest, WrittenAnswersTakeTheirOtherEntryFromTheFront) {
    // Own values (old kind 3), word by word, 2 decimals, sorted low-best.
    const uint16_t a = (3u << 3) | (1u << 6), b = (2u << 5) | 2u;
    ASSERT_EQ(
        Read(Old(RESCALE_SRC_WRITTEN, a, b, {3, 1, 2, 0}, Packed20({"no", "yes"})), &back, 2900),
        0);
    const RESCALE* r = Rescale_Get(back, 1);
    // The old kind 3 becomes kind 4, and the settings of the two old words are gathered in one
    // flag field.
    EXPECT_EQ(r->flags, (4u << 1) | (1u << 4) | (2u << 14) | RESCALE_LOW_BEST);
    EXPECT_EQ(r->inputs, 2);
    EXPECT_EQ(r->outputs, 2);
    // The old table 3, 1, 2 starts with the entry for other. The new one has 0 for no answer and
    // NA, then 3 for other, then 1 and 2 for the inputs.
    EXPECT_EQ(Bytes(r->map, r->map + 5), (Bytes{0, 0, 3, 1, 2}));
    EXPECT_STREQ(PACKEDSTR::GetStr(static_cast<PACKEDSTR*>(r->input), 1), "yes");
    const char* t = nullptr;
    Rescale_GetOutputLabel(r, 0, &t);
    EXPECT_STREQ(t, "A");
}

TEST_F(OldRescaleTest, CheckboxScalesKeepOtherAfterTheInputs) {
    const int sc = AddScale(SC_CHECKBOX, 3);
    Scale(sc)->boxes->flags |= kBoxOther;
    ASSERT_EQ(Read(Old(int16_t(sc), 0, 0, {1, 2, 1, 2}, {}), &back, 2900), 0);
    const RESCALE* r = Rescale_Get(back, 1);
    EXPECT_EQ(r->inputs, 3);
    // Here the entry for other came last: of 1, 2, 1, 2 the final 2 moves to index 2 and the
    // inputs keep 1, 2, 1.
    EXPECT_EQ(Bytes(r->map, r->map + 6), (Bytes{0, 0, 2, 1, 2, 1}));
    EXPECT_EQ(r->flags & RESCALE_INVALID, 0u);
}

TEST_F(OldRescaleTest, AMissingScaleLeavesTheRescaleWithoutSourceAndMarked) {
    // Scale 900 does not exist in the project, yet the section is read and gives 0, so a lost
    // scale does not cost the user the file.
    ASSERT_EQ(Read(Old(900, 0, 0, {1, 2}, {}), &back, 2900), 0);
    const RESCALE* r = Rescale_Get(back, 1);
    EXPECT_EQ(r->source, RESCALE_SRC_NONE);
    EXPECT_EQ(r->flags & RESCALE_INVALID, RESCALE_INVALID);
    EXPECT_EQ(r->inputs, 0);
}

TEST_F(OldRescaleTest, AnOldTableShorterThanItsInputsIsDamaged) {
    // Four texts and the entry for other need 5 bytes, and the table has 2.
    EXPECT_EQ(
        Read(Old(RESCALE_SRC_WRITTEN, 0, 0, {3, 1}, Packed20({"a", "b", "c", "d"})), &back, 2900),
        3);
    EXPECT_EQ(back, nullptr);
}

} // namespace
