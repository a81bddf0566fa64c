// Report labels: built-in texts and the user's defaults, the parts of a
// footnoted label and the note list, statistics' labels, the checked
// formatting of the labels that take a number, and the section.
#include <functional>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../tiles/txsty_fixture.h"
#include "report_fixture.h"

namespace {

// Fixture for tests that work on one label set: Own or RptLbl_NewSet fills it, and Text and Stat
// read labels back from it.
class RptLblTest : public ReportTest {
protected:
    void TearDown() override {
        RptLbl_FreeSet(&set);
        ReportTest::TearDown();
    }
    // A set whose label n has the text (the others empty).
    void Own(std::vector<std::pair<int, std::string>> texts) {
        // A test may call Own twice, so the earlier set goes first; on a first call the pointer is
        // still null.
        RptLbl_FreeSet(&set);
        ASSERT_EQ(RptLbl_NewSet(&set, 1), 0);
        // Labels count from 1 and slots from 0, so label 24 goes to slots[23]. A slot left empty
        // makes the label fall back to its built-in text.
        std::vector<std::string> slots(kRptLblCount);
        for (auto& [n, t] : texts)
            slots[size_t(n - 1)] = t;
        // The pointers are collected after the last assignment to slots, because assigning to a
        // string can invalidate its c_str().
        std::vector<const char*> ptrs;
        for (auto& s : slots)
            ptrs.push_back(s.c_str());
        PACKEDSTR* p = nullptr;
        Create(&p, kRptLblCount, int(sizeof(const char*)), ptrs.data());
        // From here the list belongs to the set; nothing in the fixture frees it separately.
        set->texts = p;
    }
    // Part 0 is the whole text, 1 the label with "*" if it has a note, 2 the note alone. The
    // buffer is filled beforehand so that a refused call, which writes nothing, can be told from
    // an empty label.
    std::string Text(int n, int part = 0, uint8_t* notes = nullptr, int* rc = nullptr) {
        char out[kRptLblTextSize] = "untouched";
        int r = RptLbl_GetText(set, n, out, part, notes);
        if (rc) *rc = r;
        return out;
    }
    // The buffer is not filled beforehand: a bit without a label must still yield an empty string.
    std::string Stat(uint32_t bit, int counts = 0) {
        char out[kRptLblTextSize];
        RptLbl_GetStatText(set, bit, counts, out, 1, nullptr);
        return out;
    }
    RPT_LABEL_SET* set = nullptr;
};

TEST_F(RptLblTest, ASetWithoutTextsShowsTheBuiltInOnes) {
    ASSERT_EQ(RptLbl_NewSet(&set, 1), 0);
    EXPECT_EQ(Val(set->texts), nullptr);
    // The built-in text of label 5 starts with '|', so its label part is empty and part 1 is just
    // "*". Label 13 has no '|', hence no star and an empty part 2.
    const struct {
        int n, part;
        const char* want;
    } cases[] = {
        {1, 0, "Percents"},
        {2, 0, "Counts"},
        {5, 0, "|Multiple answer percentage-count totals not meaningful"},
        {5, 1, "*"},
        {5, 2, "Multiple answer percentage-count totals not meaningful"},
        {13, 1, "Mean"},
        {13, 2, ""},
        {35, 1, "Mean Err(68)*"},
        {39, 0, "Difference in "},
        {42, 0, "[Continuing table]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.n, c.part), c.want) << c.n << " part " << c.part;
    // Out of range: refused, the buffer left alone.
    for (auto [n, part] : std::vector<std::pair<int, int>>{{0, 0}, {43, 0}, {1, 3}}) {
        // The pairs lie just past the limits: labels run from 1 to 42 and parts from 0 to 2.
        EXPECT_EQ(Text(n, part), "untouched") << n << " " << part;
        EXPECT_EQ(TopErr(), 0xD005);
        // Cleared each round, so that the next pair is judged by its own error.
        Clear();
    }
}

TEST_F(RptLblTest, FootnotedLabelsEnterTheNoteListOnce) {
    Own({{1, "Pcts|Shares of the forms"}});
    // The note list is eight label numbers, with 0 for a free place. Label 35 is already in it, so
    // asking for it again changes nothing.
    uint8_t notes[8] = {5, 29, 35, 0, 0, 0, 0, 0};
    int rc = -1;
    EXPECT_EQ(Text(35, 1, notes, &rc), "Mean Err(68)*");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Bytes(notes, notes + 8), (Bytes{5, 29, 35, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Text(1, 2, notes, &rc), "Shares of the forms");
    // Asking for the note part also enters the label: 1 takes the first free place, after 35.
    EXPECT_EQ(Bytes(notes, notes + 8), (Bytes{5, 29, 35, 1, 0, 0, 0, 0}));
    Text(13, 1, notes, &rc); // no note
    EXPECT_EQ(notes[4], 0);
    // All eight places are taken and 24 is not among them, so a footnoted label 24 finds no room.
    uint8_t full[8] = {5, 29, 35, 36, 37, 38, 40, 1};
    EXPECT_EQ(Text(24, 1, full, &rc), "Rated %d"); // no '|': nothing to note
    EXPECT_EQ(rc, 0);
    Own({{24, "Rated %d|as 1 to 5"}});
    EXPECT_EQ(Text(24, 1, full, &rc), "Rated %d*");
    EXPECT_EQ(rc, 50); // the text comes all the same
    // A full list is reported by the return code 50 alone; no error is recorded.
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RptLblTest, StatisticsHaveTheirLabelsAndBoxCounts) {
    ASSERT_EQ(RptLbl_NewSet(&set, 1), 0);
    // Counts holds two box counts: the low four bits for the top boxes, the high four for the
    // bottom ones. 0x23 therefore gives "Bottom 2 Boxes", and a count of 1 drops the number. Bit 4
    // has no label and 3 sets two bits; both give an empty text.
    const struct {
        uint32_t bit;
        int counts;
        const char* want;
    } cases[] = {
        {1, 0, "Replies"},
        {32, 0, "Mean"},
        {8192, 0, "Two Std Devs"},
        {2048, 1, "Top Box"},
        {2048, 3, "Top 3 Boxes"},
        {4096, 0x10, "Bottom Box"},
        {4096, 0x23, "Bottom 2 Boxes"},
        {0x4000, 0, "Mean Err(68)*"},
        {0x1000000, 0, "ChiSq Significance"},
        {4, 0, ""},
        {3, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stat(c.bit, c.counts), c.want) << std::hex << c.bit;
}

TEST_F(RptLblTest, NumberLabelsFormatOnlyThroughTheCheckedHelper) {
    // A text is used if it has exactly one conversion of a kind its label accepts; otherwise the
    // built-in text of that label is formatted. "%%" is a literal and does not count, so "Level %d
    // (%%)" passes, while "Yes %d" for label 26 becomes "Yes at 12.3%".
    const struct {
        int n;
        const char* text;
        double value;
        const char* want;
    } cases[] = {
        {24, "Rated %d", 4, "Rated 4"},
        {24, "Note %d%% of %d", 4, "Rated 4"}, // two conversions
        {24, "Rated %s", 4, "Rated 4"},
        {24, "Rated %n", 4, "Rated 4"},
        {24, "Rated %5d", 4, "Rated 4"},
        {24, "Rated", 4, "Rated 4"}, // none
        {24, "Rated %", 4, "Rated 4"},
        {24, "Level %d (%%)", 4, "Level 4 (%)"},
        {26, "Yes %.2f%%", 12.346, "Yes 12.35%"},
        {26, "Yes %d", 12.345, "Yes at 12.3%"},
        {26, "Yes %.123f", 12.345, "Yes at 12.3%"},
        {27, "Below %f", 50, "Below 50.000000"},
        {33, "Best %d", 3, "Best 3"},
        {13, "100% Mean", 0, "100% Mean"}, // not a number label: as it is
    };
    for (const auto& c : cases) {
        char out[kRptLblTextSize];
        RptLbl_FormatValue(c.n, 0, c.text, c.value, out, int(sizeof out));
        EXPECT_STREQ(out, c.want) << c.n << " \"" << c.text << "\"";
    }
    // A project's own text goes through it on the way to a statistic's label.
    Own({{33, "Top %s Boxes"}, {34, "Lowest %d"}});
    // "%s" is refused, so the built-in text of label 33 takes the 4; "Lowest %d" below is accepted
    // and takes the 5 from the high bits of 0x50.
    EXPECT_EQ(Stat(2048, 4), "Top 4 Boxes");
    EXPECT_EQ(Stat(4096, 0x50), "Lowest 5");
}

TEST_F(RptLblTest, ANewSetTakesTheUsersDefaultsTrimmed) {
    settings->WriteString("Report", "RptLbl1", "  Pcts  ");
    settings->WriteString("Report", "RptLbl42", "(more)");
    // With 0 the set reads the user's defaults. Two entries are enough for a full list of 42
    // texts, the others being empty.
    ASSERT_EQ(RptLbl_NewSet(&set, 0), 0);
    ASSERT_NE(Val(set->texts), nullptr);
    EXPECT_EQ(PACKEDSTR::Count(set->texts), kRptLblCount);
    EXPECT_EQ(Text(1), "Pcts");
    EXPECT_EQ(Text(2), "Counts"); // no default of its own
    EXPECT_EQ(Text(42), "(more)");
    char builtIn[kRptLblMax + 1], user[kRptLblMax + 1];
    ASSERT_EQ(RptLbl_LoadDefault(&set->mu, 39, builtIn, user, 1), 0);
    // The default comes without the trailing blank that the label itself has in "Difference in ".
    EXPECT_STREQ(builtIn, "Difference in");
    EXPECT_STREQ(user, "");
    // Without any default the set has no texts.
    settings->DeleteSection("Report");
    RptLbl_FreeSet(&set);
    ASSERT_EQ(RptLbl_NewSet(&set, 0), 0);
    EXPECT_EQ(Val(set->texts), nullptr);
}

// Adds a second set, back, for what is read, so that it can be compared with the set that was
// written.
class RptLblFileTest : public RptLblTest {
protected:
    Bytes Write(const RPT_LABEL_SET* s) {
        MemIO io(5001);
        EXPECT_EQ(RptLbl_WriteSet(s, io), 0);
        return io.out;
    }
    int Read(const Bytes& b, int rev = 5001) {
        // The result of the previous read goes first, so a null check after a refused read cannot
        // be met by an old set.
        RptLbl_FreeSet(&back);
        MemIO io(rev, b);
        return RptLbl_ReadSet(io, &back);
    }
    void TearDown() override {
        RptLbl_FreeSet(&back);
        RptLblTest::TearDown();
    }
    RPT_LABEL_SET* back = nullptr;
};

TEST_F(RptLblFileTest, WithoutTextsTheSectionIsTheSetBlockAnEmptyBlockAndTheChecksum) {
    ASSERT_EQ(RptLbl_NewSet(&set, 1), 0);
    // Length, set record of 12 bytes, length of the empty text block, checksum: 24 bytes, with the
    // checksum at 4 + 12 + 4 = 20.
    Bytes want(4 + 12 + 4 + 4, 0);
    want[0] = 12;
    want[20] = 12; // the sum of the length bytes
    EXPECT_EQ(Write(set), want);
    ASSERT_EQ(Read(want), 0);
    EXPECT_EQ(Val(back->texts), nullptr);
}

TEST_F(RptLblFileTest, TextsRoundTripAndDamageIsRefused) {
    Own({{1, "Pcts"}, {24, "Rated %d|scale of 5"}});
    set->reserved = 0x01020304; // kept as read
    const Bytes a = Write(set);
    ASSERT_EQ(Read(a), 0);
    // Writing the set just read must give the same bytes, which covers the texts and the record
    // together.
    EXPECT_EQ(Write(back), a);
    EXPECT_EQ(Val(back->reserved), 0x01020304u);

    // A list of 41 texts: damaged from revision 2920, dropped before it.
    Stream s;
    Bytes rec(12, 0);
    s.Block(rec);
    // One text fewer than the 42 a set holds; the packed list itself is sound.
    std::vector<const char*> t(41, "x");
    PACKEDSTR* p = nullptr;
    Create(&p, 41, int(sizeof(const char*)), t.data());
    s.Block(
        Bytes(reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + Util().ShoSize(p)));
    Util().ShoFree(&p);
    s.Checksum();
    EXPECT_EQ(Read(s.bytes, 2920), 3);
    EXPECT_EQ(back, nullptr);
    ASSERT_EQ(Read(s.bytes, 2919), 0);
    EXPECT_EQ(Val(back->texts), nullptr);

    // In the written bytes the set record occupies 4 to 15 and the text list starts at 20, after
    // its length.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"set record of 8 bytes",
         [](Bytes& b) {
             // Takes the last four bytes of the record; the length byte is lowered to 8 to agree
             // with it.
             b.erase(b.begin() + 12, b.begin() + 16);
             b[0] = 8;
         }},
        {"texts unsound", [](Bytes& b) { pbase::StoreI32(&b[20 + 8], 0x7FFF); }},
        {"checksum", [](Bytes& b) { b.back() ^= 1; }},
    };
    for (const auto& c : cases) {
        // Each damage is done to a fresh copy, so the cases do not add up.
        Bytes b = a;
        c.damage(b);
        EXPECT_EQ(Read(b), 3) << c.what;
        EXPECT_EQ(back, nullptr) << c.what;
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RptLblFileTest, AnEmptySetBlockTakesTheUsersDefaults) {
    settings->WriteString("Report", "RptLbl2", "Number");
    // Three zero words: an empty set block, an empty text block and their checksum of 0.
    const Bytes empty = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Read(empty), 0);
    // Text reads from set, so the set is moved there; back is cleared so that TearDown frees it
    // once.
    set = back;
    back = nullptr;
    EXPECT_EQ(Text(2), "Number");
}

TEST_F(RptLblFileTest, OlderFilesHold40TextsWithoutLabels23And42) {
    Stream s;
    s.wordBlocks = true;
    s.Block({1, 2, 3, 4});
    // A 2.0 packed list: size word, count, offsets from the count, strings.
    std::vector<std::string> old;
    for (int i = 1; i <= 40; ++i)
        old.push_back("Old " + std::to_string(i));
    // The count and 40 offsets take 2 + 80 = 82 bytes, so the first string starts at offset 82.
    Bytes list(2 + 2 * old.size(), 0);
    pbase::StoreU16(list.data(), uint16_t(old.size()));
    for (size_t i = 0; i < old.size(); ++i) {
        // The offset is stored before the string is appended, while the list's size is still the
        // string's start.
        pbase::StoreU16(&list[2 + 2 * i], uint16_t(list.size()));
        list.insert(list.end(), old[i].begin(), old[i].end());
        list.push_back(0);
    }
    // The size word counts two-byte words, so an odd list is padded: 82 + 271 bytes of strings =
    // 353, padded to 354, which is 177 words.
    if (list.size() % 2) list.push_back(0);
    uint8_t w[2];
    pbase::StoreU16(w, uint16_t(list.size() / 2));
    s.Put(w, 2);
    s.Put(list.data(), list.size());
    s.Checksum();
    MemIO io(2900, s.bytes);
    ASSERT_EQ(RptLbl_ReadOldSet(io, &set), 0);
    EXPECT_EQ(Text(1), "Old 1");
    // Old texts 1 to 22 keep their numbers and 23 to 40 move up by one; 23 and 42 show their
    // built-in texts.
    EXPECT_EQ(Text(22), "Old 22");
    EXPECT_EQ(Text(23), "Not Applicable");
    EXPECT_EQ(Text(24), "Old 23");
    EXPECT_EQ(Text(41), "Old 40");
    EXPECT_EQ(Text(42), "[Continuing table]");
}

} // namespace
