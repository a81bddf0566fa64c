// Text styles: the File New list, inserts and deletes with their broadcasts,
// sizes, fitting, the file section in both forms and the clipboard item.
#include "txsty_fixture.h"

#include "project/project.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"

namespace {

// Bytes of a text-style section built from the documented layout.
class SectionBytes {
public:
    // current: the layout of revisions above 2900; oldBlocks: blocks with a
    // 16-bit word count (revisions up to 2917).
    explicit SectionBytes(bool current, bool oldBlocks = false)
        : oldBlocks_(oldBlocks || !current) {}
    // Every helper appends here, so the order of the calls is the order on disk. The finished
    // bytes either feed a MemIO for reading or serve as the expected output of a write.
    std::vector<uint8_t> b;

    // The length prefix is taken from the record itself, so a record resized beforehand still gets
    // a matching prefix. The 27-byte case below depends on that.
    void Sized(const std::vector<uint8_t>& rec) {
        pbase::ByteWriter w(b);
        w.U16(uint16_t(rec.size()));
        w.Bytes(rec.data(), rec.size());
    }
    // A name block: the string and its zero, in a block rounded up to 4 bytes
    // as the heap gives it; the old form counts 16-bit words.
    void Name(const std::string& s) {
        // "Body" takes 4 characters and a zero, 5 bytes, padded to 8. The old form then stores the
        // count 4, the current form 8.
        std::vector<uint8_t> d(s.begin(), s.end());
        d.push_back(0);
        while (d.size() % 4)
            d.push_back(0);
        pbase::ByteWriter w(b);
        // Both forms count the padding too; only the unit and the width of the count differ.
        if (oldBlocks_)
            w.U16(uint16_t(d.size() / 2));
        else
            w.I32(int32_t(d.size()));
        w.Bytes(d.data(), d.size());
    }
    void Raw(const std::vector<uint8_t>& d) { b.insert(b.end(), d.begin(), d.end()); }
    // Must be the last call on a section: bytes appended later would not be in the sum.
    void Checksum() {
        uint32_t cs = 0;
        for (uint8_t x : b)
            cs += x;
        // The loop has finished before these four bytes are appended, so the sum does not include
        // itself.
        pbase::ByteWriter(b).U32(cs);
    }

private:
    // Also true whenever the section is not current, so SectionBytes(false) writes 16-bit word
    // counts without the second argument.
    bool oldBlocks_;
};

// Builds the 28-byte style record. Offsets that the tests patch later: size at 10, line height at
// 20, ascent at 22. A nonzero junk fills both pointer fields, to show that a reader does not take
// them over.
std::vector<uint8_t> Rcd28(int face, int size, uint32_t flags, uint32_t colour, uint32_t junk) {
    std::vector<uint8_t> r;
    pbase::ByteWriter w(r);
    w.U32(junk); // utility pointer: meaningless on disk
    w.U32(junk); // name pointer
    w.I16(int16_t(face));
    w.I16(int16_t(size));
    w.U32(flags);
    w.U32(colour);
    // Line height and ascent, left at zero. A test that expects measured values must store them at
    // offsets 20 and 22 itself.
    w.I16(0);
    w.I16(0);
    w.U32(0);
    return r;
}

// Builds the 68-byte list header: 12 bytes with the two counts between pointer fields, then two
// 28-byte style records at offsets 12 and 40. Those two are the styles reached as -2 and -3.
std::vector<uint8_t> Header68(int count, int fixed, uint32_t junk) {
    std::vector<uint8_t> h;
    pbase::ByteWriter w(h);
    w.U32(junk);
    w.I16(int16_t(count));
    w.I16(int16_t(fixed));
    w.U32(junk);
    // Both header styles use face 3, so a test that reads them back adds Arial as the third face
    // first.
    std::vector<uint8_t> s2 = Rcd28(3, 200, 0, 0, junk), s3 = Rcd28(3, 280, 1, 0, junk);
    w.Bytes(s2.data(), 28);
    w.Bytes(s3.data(), 28);
    return h;
}

// The face table: a 2-byte count, then its block (rounded up to 4 bytes as
// the heap gives it; a 16-bit word count in the old block form).
std::vector<uint8_t> Faces(const FakeFonts& f, bool oldBlocks = false) {
    std::vector<uint8_t> d;
    pbase::ByteWriter w(d);
    // The padding goes on a copy of the table, so the face count written below stays the real
    // number of faces and only the block length includes the filler.
    std::vector<uint8_t> t = f.TableBytes();
    while (t.size() % 4)
        t.push_back(0);
    w.U16(uint16_t(f.faces.size()));
    if (oldBlocks)
        w.U16(uint16_t(t.size() / 2));
    else
        w.I32(int32_t(t.size()));
    w.Bytes(t.data(), t.size());
    return d;
}

// Builds the 46-byte record of the old form: 4 bytes of pointer, 32 of face name, 2 of size, 2 of
// flags and 6 zeros. It names its face directly, so an old section needs no face table.
std::vector<uint8_t> OldRcd46(const char* face, int size, uint16_t flags) {
    std::vector<uint8_t> r;
    pbase::ByteWriter w(r);
    w.U32(0xDEADBEEF);
    w.FixedStr(face, 32);
    w.I16(int16_t(size));
    w.U16(flags);
    w.Zeros(6);
    return r;
}

} // namespace

// Checks number, name, size, flags and measured height of each built-in style, then the two header
// styles and the numbers just outside the list.
TEST_F(TxStyTest, FileNewListHasTheTwelveBuiltInStyles) {
    NewProjectList();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    struct Want {
        const char* name;
        int twips;
        uint32_t flags;
    };
    const Want want[12] = {
        {"Question", 220, 0},      {"Scale", 200, 0},         {"Graphic Text", 240, 0},
        {"Report Figure", 180, 0}, {"Report Name", 320, 1},   {"Report Caption", 220, 0},
        {"Slide Figure", 240, 0},  {"Slide Name", 720, 1},    {"Slide Caption", 260, 0},
        {"Title", 360, 2},         {"Header-Footer", 180, 2}, {"Frame Buttons", 220, 0},
    };
    // An assertion that stops the test, because the loop below dereferences the record of each of
    // the twelve numbers.
    ASSERT_EQ(list->count, 12);
    EXPECT_EQ(list->fixed, 12);
    for (int n = 1; n <= 12; n++) {
        const TXSTY_RCD* r = TxSty_GetRcd(list, n);
        SCOPED_TRACE(want[n - 1].name);
        EXPECT_STREQ(TxSty_GetName(list, n), want[n - 1].name);
        EXPECT_EQ(r->size, want[n - 1].twips);
        EXPECT_EQ(r->flags, want[n - 1].flags);
        EXPECT_EQ(r->face, 1);
        // The fake fonts measure a line as 23/20 of the size: 220 twips give 253. The sizes in the
        // table are multiples of 20, so the division is exact.
        EXPECT_EQ(r->lineHeight, want[n - 1].twips * 23 / 20) << "measured";
    }
    // The header styles: Arial (added to the new face table as face 3).
    EXPECT_EQ(fonts.faces.size(), 3u);
    // Negative numbers address the styles in the list header, while 0 and count + 1 give a null
    // record.
    EXPECT_EQ(TxSty_GetRcd(list, -2)->face, 3);
    EXPECT_EQ(TxSty_GetRcd(list, -2)->size, 200);
    EXPECT_EQ(TxSty_GetRcd(list, -3)->size, 280);
    EXPECT_EQ(TxSty_GetRcd(list, -3)->flags, TXSTY_BOLD);
    EXPECT_EQ(TxSty_GetRcd(list, 0), nullptr);
    EXPECT_EQ(TxSty_GetRcd(list, 13), nullptr);
}

// Follows one list through inserts, deletes and moves. Each step relies on the count and the
// numbering that the step before it left, so the order of the blocks matters.
TEST_F(TxStyTest, InsertDeleteMoveAndTheirBroadcasts) {
    NewProjectList();
    TXSTY_RCD a = Style("Mine", 300);
    // Number 5 lies among the twelve built-in styles, so the insert is refused. It returns 0, and
    // the record still owns its name for the next try.
    EXPECT_EQ(TxSty_Insert(list, &a, 5), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x0E0B, 0xD005}}));
    Clear();
    // Position 0 means the end of the list, and the result is the new number.
    EXPECT_EQ(TxSty_Insert(list, &a, 0), 13);
    EXPECT_EQ(PtrOf(a.name), nullptr) << "the list took the name over";
    // A new style is announced as a renumbering from 0 to 13, followed by a change of 13. A delete
    // is the reverse, from 13 to 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"renumber 2 0 13", "changed 2 13"}));

    // An unmeasurable style is refused.
    TXSTY_RCD bad = Style("Bad", 300);
    bad.face = 9;
    EXPECT_EQ(TxSty_Insert(list, &bad, 0), 0);
    EXPECT_EQ(TopErr(), 0xD801);
    Clear();
    // A refused insert does not take the name over, so the caller still has to free the record.
    TxSty_FreeRcd(&bad);

    // Fills the list from 13 up to its limit of 120 styles. The results are asserted because the
    // counts checked further down depend on them.
    for (int n = 14; n <= 120; n++) {
        TXSTY_RCD r = Style(nullptr, 200);
        ASSERT_EQ(TxSty_Insert(list, &r, 0), n);
    }
    TXSTY_RCD over = Style("Over", 200);
    EXPECT_EQ(TxSty_Insert(list, &over, 0), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x0E0B, 0xD009}}));
    Clear();
    TxSty_FreeRcd(&over);

    // Deleting: a built-in style or one in use is refused.
    calls.clear();
    // 12 is the last built-in style, so this is the upper edge of the protected range.
    TxSty_Delete(list, 12);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // Makes the fixture report style 13 as used, so the refusal has a different code from that of
    // a built-in style.
    inUse = {13};
    TxSty_Delete(list, 13);
    EXPECT_EQ(TopErr(), 0xD010);
    Clear();
    inUse.clear();
    TxSty_Delete(list, 13);
    EXPECT_EQ(list->count, 119);
    // One message covers the whole delete; the styles that move down from 14 onwards are not
    // announced one by one.
    EXPECT_EQ(calls, (std::vector<std::string>{"renumber 2 13 0"}));

    // Moving style 13 to the end: references follow to the last number.
    TXSTY_RCD* first = TxSty_GetRcd(list, 13);
    // A size that no other style in the list has, so the record can be recognised wherever the
    // moves put it.
    first->size = 999;
    calls.clear();
    // The target comes first and the moved style second; target 0 is the end. With 119 styles the
    // message names 120, one past the end, while the record itself is then found at 119.
    TxSty_Move(list, 0, 13);
    EXPECT_EQ(TxSty_GetRcd(list, 119)->size, 999);
    EXPECT_EQ(calls, (std::vector<std::string>{"renumber 2 13 120"}));
    TxSty_Move(list, 14, 119);
    EXPECT_EQ(TxSty_GetRcd(list, 14)->size, 999);
    // A target inside the built-in range is refused, as it is for an insert.
    TxSty_Move(list, 3, 14);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(TxStyTest, HtmlSizesAndPixels) {
    // Pairs on both sides of each step: sizes change at 170, 230, 290, 350, 430 and 510 twips, and
    // the lower value still belongs to the smaller HTML size.
    const int cases[][2] = {{169, 1}, {170, 2}, {229, 2}, {230, 3}, {289, 3}, {290, 4},
                            {349, 4}, {350, 5}, {429, 5}, {430, 6}, {509, 6}, {510, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(TxSty_TwipsToHtmlSize(c[0]), c[1]) << c[0];
    // At 96 pixels per 1440 twips a pixel is 15 twips: 220 / 15 = 14.67, rounded up to 15.
    EXPECT_EQ(TxSty_TwipsToPixels(220), 15);
    EXPECT_EQ(TxSty_TwipsToPixels(1440), 96);
    // 79 twips would convert to about 5 pixels. The size is refused instead, and 15 comes back
    // along with the error.
    EXPECT_EQ(TxSty_TwipsToPixels(79), 15);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // Without the pending error 1000 twips would give 7, being above the last step at 510.
    mu._ErrStat_report(1, 0xD011);
    EXPECT_EQ(TxSty_TwipsToHtmlSize(1000), 2) << "2 while an error is pending";
    Clear();
}

// The fake painter counts 100 units per character, so the expected widths can be worked out by
// counting characters, spaces included.
TEST_F(TxStyTest, FitWrapWidthFindsTheNarrowestWidth) {
    TXSTY_RCD s = Style(nullptr, 220);
    int width = 0, words = 0;
    // One line has to hold all 15 characters, hence 1500.
    EXPECT_EQ(TxSty_FitWrapWidth(&s, &painter, &s, "aaa bbb ccc ddd", 1, &width, &words, 10), 1500);
    EXPECT_EQ(words, 4);
    // The best split is "aaa bbb" over "ccc ddd", 7 characters each; the space at the break takes
    // no width.
    EXPECT_EQ(TxSty_FitWrapWidth(&s, &painter, &s, "aaa bbb ccc ddd", 2, &width, &words, 10), 700);
    // The fitting selects the style's font into the painter and leaves it selected.
    EXPECT_EQ(painter.fontSize, 220);
    // Empty text still sets both outputs, so the word count of 4 from the earlier call does not
    // survive.
    EXPECT_EQ(TxSty_FitWrapWidth(&s, &painter, &s, "", 2, &width, &words, 10), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(words, 0);
    // Fitting into zero lines is an error, not an empty result.
    TxSty_FitWrapWidth(&s, &painter, &s, "x", 0, &width, &words, 10);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // 60 twips is too small a size for a style. Only the first entry of the error stack is
    // compared here.
    s.size = 60;
    TxSty_FitWrapWidth(&s, &painter, &s, "x", 1, &width, &words, 10);
    EXPECT_EQ(Stack().front(), (std::pair<uint16_t, uint16_t>{0x0E24, 0xD011}));
    Clear();
}

// Uses the same 100 units per character; the three dots cost 300.
TEST_F(TxStyTest, FitEllipsisKeepsWhatFits) {
    TXSTY_RCD s = Style(nullptr, 220);
    int kept = -1, used = -1, width = 550;
    TxSty_FitEllipsis(&s, &painter, &s, "abcdefghij", &width, 1, &kept, &used);
    // "ab..." takes 500 of the 550 units, and "abc..." would need 600.
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(used, 500); // "ab..."
    EXPECT_EQ(width, 550);
    // The whole text fits: nothing is cut.
    width = 2000;
    TxSty_FitEllipsis(&s, &painter, &s, "abcdefghij", &width, 1, &kept, &used);
    // Here 0 means that the text was not cut, not that no character is left; used then holds the
    // full 1000.
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(used, 1000);
    // Narrower than one character and "...": the width widens to it.
    width = 300;
    TxSty_FitEllipsis(&s, &painter, &s, "abcdefghij", &width, 1, &kept, &used);
    EXPECT_EQ(kept, 1);
    // The width is read and written: one character and the dots need 400, so the 300 passed in is
    // raised to that.
    EXPECT_EQ(width, 400);
    TxSty_FitEllipsis(&s, &painter, nullptr, "abc", &width, 1, &kept, &used);
    EXPECT_EQ(TopErr(), 0xD002);
    Clear();
    // A text of 1201 characters is refused for its length.
    std::string longText(1201, 'x');
    TxSty_FitEllipsis(&s, &painter, &s, longText.c_str(), &width, 1, &kept, &used);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(TxStyTest, CurrentSectionReadsFromItsBytes) {
    // The fake face table must hold Arial as face 3 before the bytes are built, because the header
    // styles and the second style refer to that number.
    fonts.OnNewFileFaces();
    fonts.faces.push_back("Arial");
    SectionBytes s(true);
    s.Sized(Header68(2, 1, 0xDEADBEEF));
    // The last hex digit 9 is binary 1001. Bit 0, bold, is kept; bit 3 and all bits above it are
    // dropped.
    s.Sized(Rcd28(2, 240, 0xFFFFFFF9, 0x0000FF, 0xDEADBEEF)); // flags reduce to 1
    s.Name("Body");
    s.Sized(Rcd28(3, 300, 2, 0x112233, 0));
    s.Name("Titles of Things");
    s.Raw(Faces(fonts));
    s.Checksum();

    MemIO io(5001, s.b);
    // Starts at -1 so that the 0 checked below proves the reader stored a value.
    int oldTitles = -1;
    ASSERT_EQ(TxSty_ReadSection(io, &list, &oldTitles), 0);
    // Together with the return value this shows that the reader consumed the checksum and stopped
    // exactly behind it.
    EXPECT_TRUE(io.AtEnd());
    EXPECT_EQ(oldTitles, 0);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->fixed, 1);
    const TXSTY_RCD* a = TxSty_GetRcd(list, 1);
    EXPECT_STREQ(a->name, "Body");
    EXPECT_EQ(a->face, 2);
    EXPECT_EQ(a->size, 240);
    EXPECT_EQ(a->flags, 1u);
    EXPECT_EQ(a->colour, 0xFFu);
    // The record on disk has 0 here; 240 * 23 / 20 = 276.
    EXPECT_EQ(a->lineHeight, 276) << "measured after reading";
    // The meaningless pointer from the record has been replaced by the live utility object.
    EXPECT_EQ(PtrOf(a->util.m_pUtil), &mu);
    EXPECT_STREQ(TxSty_GetName(list, 2), "Titles of Things");
    EXPECT_EQ(TxSty_GetRcd(list, -3)->flags, 1u);
    // The header styles have no name block, so the stale name pointer from disk has to become
    // null.
    EXPECT_EQ(PtrOf(TxSty_GetRcd(list, -3)->name), nullptr);
    // The table that was read has the three faces already known, so none is added a second time.
    EXPECT_EQ(fonts.faces.size(), 3u);

    // Writing the list gives the same bytes, its pointers as zeros.
    SectionBytes w(true);
    // Built with zero for the pointer fields, as the writer stores no addresses.
    std::vector<uint8_t> h = Header68(2, 1, 0);
    // The header styles as measured: line heights 230 and 322, ascents 180, 252.
    pbase::StoreI16(&h[12 + 20], 230);
    // The ascent is 9/10 of the size in the fake fonts: 200 gives 180 and 280 gives 252. The
    // offset is the start of the header style, 12 or 40, plus the field's place in the record.
    pbase::StoreI16(&h[12 + 22], 180);
    pbase::StoreI16(&h[40 + 20], 322);
    pbase::StoreI16(&h[40 + 22], 252);
    w.Sized(h);
    std::vector<uint8_t> r1 = Rcd28(2, 240, 1, 0xFF, 0), r2 = Rcd28(3, 300, 2, 0x112233, 0);
    // The same rules for the two styles: 240 gives 276 and 216, 300 gives 345 and 270.
    pbase::StoreI16(&r1[20], 276);
    pbase::StoreI16(&r1[22], 216);
    pbase::StoreI16(&r2[20], 345);
    pbase::StoreI16(&r2[22], 270);
    w.Sized(r1);
    w.Name("Body");
    w.Sized(r2);
    w.Name("Titles of Things");
    w.Raw(Faces(fonts));
    w.Checksum();
    MemIO out(5001);
    EXPECT_EQ(TxSty_WriteSection(list, out), 0);
    // Compares the whole section, so field order, padding, face table and checksum are all covered
    // at once.
    EXPECT_EQ(out.out, w.b);
}

TEST_F(TxStyTest, RevisionUpTo2913GetsTheReportSizes) {
    // Revisions up to 2917 store blocks with a 16-bit word count.
    fonts.OnNewFileFaces();
    fonts.faces.push_back("Arial");
    // Current records with old name and face blocks: the two choices are independent.
    SectionBytes s(true, true);
    s.Sized(Header68(6, 6, 0));
    for (int i = 0; i < 6; i++) {
        // A size that differs from each replacement, so a style that was changed can be told from
        // one left alone.
        s.Sized(Rcd28(1, 500, 0, 0, 0));
        s.Name("S");
    }
    s.Raw(Faces(fonts, true));
    s.Checksum();
    MemIO io(2913, s.b);
    ASSERT_EQ(TxSty_ReadSection(io, &list, nullptr), 0);
    // Styles 4 to 6 take the File New sizes of Report Figure, Report Name and Report Caption; 1 to
    // 3 keep what the file holds.
    const int want[6] = {500, 500, 500, 180, 320, 220};
    for (int n = 1; n <= 6; n++)
        EXPECT_EQ(TxSty_GetRcd(list, n)->size, want[n - 1]) << n;
}

// Each case damages one thing in a section built the normal way. The result is 3 for content that
// breaks the layout and 5 where the bytes run out.
TEST_F(TxStyTest, MalformedSectionsGiveTheirResults) {
    fonts.OnNewFileFaces();
    auto build = [&](int count, int fixed, size_t rcdLen) {
        SectionBytes s(true);
        s.Sized(Header68(count, fixed, 0));
        for (int i = 0; i < count; i++) {
            std::vector<uint8_t> r = Rcd28(1, 220, 0, 0, 0);
            // Resized before Sized writes the prefix, so the 27-byte case has a correct length for
            // a record of the wrong size.
            r.resize(rcdLen);
            s.Sized(r);
            s.Name("N");
        }
        s.Raw(Faces(fonts));
        s.Checksum();
        return s.b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int rc;
    };
    std::vector<uint8_t> flipped = build(2, 1, 28);
    // Alters the stored checksum only; the bytes it covers stay as they were.
    flipped.back() ^= 1;
    std::vector<uint8_t> shortHeader = build(2, 1, 28);
    // Changes the header's length prefix to 60 while its 68 bytes stay in place.
    pbase::StoreU16(&shortHeader[0], 60);
    std::vector<uint8_t> cut = build(2, 1, 28);
    // The prefix and the header take 70 bytes, so a cut at 40 ends inside the header.
    cut.resize(40);
    // The name's 32-bit length is at offset 100: 2 + 68 for the header with its prefix, 2 + 28 for
    // the record with its own.
    std::vector<uint8_t> longName = build(1, 0, 28);
    // A name block that claims more bytes than the file holds.
    pbase::StoreI32(&longName[2 + 68 + 2 + 28], 100000);
    const Case cases[] = {
        {"count 0", build(0, 0, 28), 3},
        {"fixed above count", build(2, 3, 28), 3},
        {"record of 27 bytes", build(2, 1, 27), 3},
        {"header of 60 bytes", shortHeader, 3},
        {"checksum", flipped, 3},
        {"file ends early", cut, 5},
        {"block past the end", longName, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemIO io(5001, c.bytes);
        TXSTY_LIST* l = nullptr;
        EXPECT_EQ(TxSty_ReadSection(io, &l, nullptr), c.rc);
        // A failed read hands out no list, so there is nothing to free, and the return code is the
        // only report: the error stack stays empty.
        EXPECT_EQ(l, nullptr);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    }
}

// Builds eleven old records whose flags carry a preset code from bit 4 upwards, and checks which
// of them override the face, size and flags stored beside them.
TEST_F(TxStyTest, OldSectionAppliesPresetCodes) {
    SectionBytes s(false);
    std::vector<uint8_t> head;
    // The old header is only these two counts, 4 bytes. Each temporary writer appends to the same
    // vector.
    pbase::ByteWriter(head).I16(11);
    pbase::ByteWriter(head).I16(11);
    s.Sized(head);
    for (int i = 1; i <= 11; i++) {
        uint16_t flags = 0;
        const char* face = "Arial";
        int size = 200;
        if (i == 1) flags = (3 << 4) | TXSTY_ITALIC; // Times New Roman 14 bold only
        // The same code 9 as in the next line, but with bit 0x100 set as well, and that selects a
        // different preset: Courier New 10 instead of Times New Roman 12.
        if (i == 2) flags = (9 << 4) | 0x100;        // Courier New 10
        if (i == 3) flags = (9 << 4);                // Times New Roman 12
        if (i == 4) flags = TXSTY_UNDERLINE;         // its own face and size
        if (i == 5) flags = 14 << 4;                 // no usable preset: its own
        if (i == 10) flags = 2 << 4;                 // a title style with a preset
        s.Sized(OldRcd46(face, size, flags));
        s.Name("Old " + std::to_string(i));
    }
    s.Checksum();
    MemIO io(2900, s.b);
    int oldTitles = 0;
    ASSERT_EQ(TxSty_ReadSection(io, &list, &oldTitles), 0);
    EXPECT_TRUE(io.AtEnd());
    EXPECT_EQ(oldTitles, 1);
    ASSERT_EQ(list->count, 11);
    EXPECT_EQ(list->fixed, 11);
    // Compares names instead of numbers, since a face's number depends on the order in which the
    // reader added it to the table.
    auto face = [&](int n) { return fonts.GetFileFaceName(TxSty_GetRcd(list, n)->face); };
    EXPECT_STREQ(face(1), "Times New Roman");
    EXPECT_EQ(TxSty_GetRcd(list, 1)->size, 280);
    // The preset replaces the flags as a whole: the italic bit stored with style 1 is gone.
    EXPECT_EQ(TxSty_GetRcd(list, 1)->flags, TXSTY_BOLD);
    EXPECT_STREQ(face(2), "Courier New");
    EXPECT_EQ(TxSty_GetRcd(list, 2)->size, 200);
    EXPECT_STREQ(face(3), "Times New Roman");
    EXPECT_EQ(TxSty_GetRcd(list, 3)->size, 240);
    EXPECT_STREQ(face(4), "Arial");
    EXPECT_EQ(TxSty_GetRcd(list, 4)->flags, TXSTY_UNDERLINE);
    EXPECT_STREQ(face(5), "Arial");
    EXPECT_EQ(TxSty_GetRcd(list, 5)->size, 200);
    EXPECT_EQ(TxSty_GetRcd(list, 10)->size, 360);
    EXPECT_STREQ(TxSty_GetName(list, 11), "Old 11");

    // A 45-byte style record is malformed.
    SectionBytes bad(false);
    bad.Sized(head);
    std::vector<uint8_t> r = OldRcd46("Arial", 200, 0);
    // The section ends right after this short record, with ten more announced. The result is still
    // 3, not 5, so the record's length is judged before more is read.
    r.pop_back();
    bad.Sized(r);
    MemIO badIo(2900, bad.b);
    TXSTY_LIST* l = nullptr;
    EXPECT_EQ(TxSty_ReadSection(badIo, &l, nullptr), 3);
}

TEST_F(TxStyTest, ClipboardItem) {
    NewProjectList();
    // The fixed part is 34 bytes: 4 for the tag, 2 for the style number and 28 for the record.
    // "Graphic Text" and its zero add 13.
    EXPECT_EQ(TxSty_ClipSize(list, kFull, 3), 34 + 13);
    EXPECT_EQ(TxSty_ClipSize(list, 1, 3), 0) << "other formats carry no styles";
    // Prefilled with a value other than zero, so a byte the writer skipped would show up in the
    // comparison.
    std::vector<uint8_t> buf(47, 0xEE);
    uint8_t* cur = buf.data();
    TxSty_ToClip(list, kFull, &cur, 3);
    // The writer advances the cursor by exactly the size announced by TxSty_ClipSize.
    EXPECT_EQ(cur, buf.data() + 47);
    // Tag 2, value 3, the record, the name and its zero.
    std::vector<uint8_t> want;
    pbase::ByteWriter w(want);
    w.U32(2);
    w.I16(3);
    // The pointer fields are zero in the clipboard record, as they are in the file.
    std::vector<uint8_t> rec = Rcd28(1, 240, 0, 0, 0);
    pbase::StoreI16(&rec[20], 276);
    pbase::StoreI16(&rec[22], 216);
    w.Bytes(rec.data(), 28);
    w.Bytes("Graphic Text", 13);
    EXPECT_EQ(buf, want);

    // Mode 1: the same name in another case and the same font is style 3.
    std::memcpy(&want[34], "GRAPHIC TEXT", 12);
    char msg[100] = "";
    const uint8_t* in = want.data();
    EXPECT_EQ(TxSty_FromClip(list, kFull, &in, want.data() + want.size(), 0, 1, msg), 3);
    // After a match the cursor is behind the item even though the list did not change.
    EXPECT_EQ(in, want.data() + want.size());
    EXPECT_EQ(list->count, 12);
    // Mode 2 adds a copy under a new name.
    in = want.data();
    EXPECT_EQ(TxSty_FromClip(list, kFull, &in, want.data() + want.size(), 0, 2, msg), 13);
    EXPECT_STREQ(TxSty_GetName(list, 13), "Copy of GRAPHIC TEXT");
    // Mode 3 only looks.
    pbase::StoreI16(&want[6 + 10], 250);
    in = want.data();
    // The size is at offset 16, 6 bytes before the record plus 10 within it. No style has 250
    // twips, so nothing matches; -1 says so and nothing is added.
    EXPECT_EQ(TxSty_FromClip(list, kFull, &in, want.data() + want.size(), 0, 3, msg), -1);
    EXPECT_EQ(list->count, 13);

    // Not a style item, or a name that runs past the block: -2, cursor kept.
    std::vector<uint8_t> other = want;
    // Changes the tag from 2 to another value, so the item is not taken for a style.
    other[0] = 4;
    in = other.data();
    EXPECT_EQ(TxSty_FromClip(list, kFull, &in, other.data() + other.size(), 0, 1, msg), -2);
    EXPECT_EQ(in, other.data());
    in = want.data();
    // The end is one byte early, which leaves the name without its zero inside the block.
    EXPECT_EQ(TxSty_FromClip(list, kFull, &in, want.data() + want.size() - 1, 0, 1, msg), -2);
    EXPECT_EQ(in, want.data());
    EXPECT_EQ(list->count, 13);
    // Neither refusal leaves an error on the stack; -2 is the whole report.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TxStyTest, ClipboardStopsAtTheLimit) {
    NewProjectList();
    while (list->count < 120) {
        TXSTY_RCD r = Style(nullptr, 200);
        TxSty_Insert(list, &r, 0);
    }
    // 34 fixed bytes plus "New" and its zero.
    std::vector<uint8_t> item(34 + 4);
    uint8_t* cur = item.data();
    // Style 1 is altered just long enough to write an item from it.
    TxSty_GetRcd(list, 1)->size = 500;
    // ShoStrCpy takes the address of the pointer and may change it, so a local copy is passed and
    // then stored back into the record.
    char* name = TxSty_GetRcd(list, 1)->name;
    mu.ShoStrCpy(&name, "New");
    TxSty_GetRcd(list, 1)->name = name;
    TxSty_ToClip(list, kFull, &cur, 1);
    // With the size back at 220 the item's 500 twips match no style, so mode 1 has to try to add
    // one and meets the limit.
    TxSty_GetRcd(list, 1)->size = 220;
    char msg[100] = "";
    const uint8_t* in = item.data();
    // The project counts 120 styles.
    CountTextStyles(list->count);
    EXPECT_EQ(TxSty_FromClip(list, kFull, &in, item.data() + item.size(), 0, 1, msg), -1);
    EXPECT_STREQ(msg, "120 text styles are already defined");
}

// Takes the dialog's edit set through editing, copying and adding. Begin allocates the set, and
// commit frees it and clears the pointer, whether or not the style is accepted.
TEST_F(TxStyTest, EditSetOfTheDialog) {
    NewProjectList();
    TXSTY_EDIT* e = nullptr;
    int mode = 2;
    ASSERT_EQ(TxSty_EditBegin(list, &e, &mode, 3, 0), 0);
    EXPECT_EQ(e->target, 3);
    // Bit n of the mask stands for property n; a clear bit means the property cannot be edited.
    EXPECT_FALSE(e->propMask & (1u << TXSTY_PROP_NAME)) << "a built-in style keeps its name";
    EXPECT_FALSE(e->propMask & (1u << TXSTY_PROP_DIALOG));
    e->style.size = 300;
    e->style.flags |= TXSTY_BOLD;
    calls.clear();
    TxSty_EditCommit(list, &e);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(TxSty_GetRcd(list, 3)->size, 300);
    EXPECT_EQ(TxSty_GetRcd(list, 3)->flags, TXSTY_BOLD);
    // The commit measures the style again: 300 * 23 / 20 = 345.
    EXPECT_EQ(TxSty_GetRcd(list, 3)->lineHeight, 345);
    // The style keeps its number, so a change is announced and no renumbering.
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 2 3"}));

    // Mode 5 copies; questionnaire documents keep face and size.
    mode = 5;
    ASSERT_EQ(TxSty_EditBegin(list, &e, &mode, 1, 1), 0);
    EXPECT_STREQ(e->style.name, "Copy of Question");
    // A copy goes to the end, one past the twelve styles, wherever its source is.
    EXPECT_EQ(e->target, 13);
    EXPECT_FALSE(e->propMask & (1u << TXSTY_PROP_SIZE));
    TxSty_EditCommit(list, &e);
    EXPECT_STREQ(TxSty_GetName(list, 13), "Copy of Question");

    // A new style within the built-in range goes after them; a bad size is
    // invalid and the record is freed.
    mode = 1;
    ASSERT_EQ(TxSty_EditBegin(list, &e, &mode, 4, 0), 0);
    // Style 13 already exists by now, so the new one would go in front of the copy made above.
    EXPECT_EQ(e->target, 13);
    e->style.size = 1500;
    // Validation only returns its verdict; the error is raised when the commit is tried
    // regardless.
    EXPECT_EQ(TxSty_EditValidate(list, e), 2);
    TxSty_EditCommit(list, &e);
    EXPECT_EQ(TopErr(), 0xD011);
    EXPECT_EQ(e, nullptr);
    Clear();
    mode = 4;
    // An unsupported mode is returned as the error code itself, unlike the 0 of a successful
    // start.
    EXPECT_EQ(TxSty_EditBegin(list, &e, &mode, 1, 0), 0xD005);
    Clear();

    char label[64];
    TxSty_TreeLabel(list, 2, label, sizeof label);
    EXPECT_STREQ(label, "2: Scale");
    // 14 is one past the 13 styles, the place of the entry for adding one. It also shows that the
    // refused commit added nothing.
    TxSty_TreeLabel(list, 14, label, sizeof label);
    EXPECT_STREQ(label, "Add New Text Style");
}

TEST_F(TxStyTest, DroppingOldTitleStylesCountsTheDeletes) {
    NewProjectList();
    // A thirteenth style, so that the final count of 12 shows a single delete.
    TXSTY_RCD u = Style("User", 200);
    TxSty_Insert(list, &u, 0);

    // A questionnaire body whose tiles use styles 10 and 11.
    TILE_LIST body{};
    body.util.m_pUtil = &mu;
    void* v = nullptr;
    // Allocated through the utility object because the test frees it the same way at the end.
    mu.ShoAlloc(&v, 2 * int32_t(sizeof(TILE_SLOT)));
    body.tiles = static_cast<TILE_SLOT*>(v);
    TILE_REF g, q;
    Tile_NewRef(&g, TILE_KIND_INLINE, 1, nullptr, nullptr);
    Tile_NewRef(&q, TILE_KIND_QST, 1, nullptr, nullptr);
    g.graphic->textStyle = 10;
    q.para->textStyle = 11;
    q.ans->labelStyle = 10;
    // The slots share the records with g and q, so the checks after the conversion can read the
    // new numbers through these two.
    body.tiles[0].rcd = g.owned;
    body.tiles[1].rcd = q.owned;
    body.count = 2;

    // Something the conversion does not move still uses style 10.
    inUse = {10};
    TILE_LIST* bodies[] = {&body};
    calls.clear();
    TxSty_DropOldTitleStyles(list, bodies, 1);
    // The replacement depends on where the style is used: the inline graphic gets 3, the question
    // text 1 and the answer labels 2.
    EXPECT_EQ(g.graphic->textStyle, 3);
    EXPECT_EQ(q.para->textStyle, 1);
    EXPECT_EQ(q.ans->labelStyle, 2);
    // Style 10 is in use from the start here, so nothing is deleted at 10:
    // old 11 is tried at 11 and goes; the fixed count shrinks by one only.
    EXPECT_EQ(list->count, 12);
    EXPECT_EQ(list->fixed, 11);
    EXPECT_STREQ(TxSty_GetName(list, 10), "Title");
    // Header-Footer was style 11; once it is gone, Frame Buttons moves down from 12.
    EXPECT_STREQ(TxSty_GetName(list, 11), "Frame Buttons");
    EXPECT_EQ(calls, (std::vector<std::string>{"renumber 2 11 0"}));
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    Tile_FreeSubRcds(&g);
    Tile_FreeSubRcds(&q);
    mu.ShoFree(&v);
}

namespace {

// An in-memory tree with a flat list of entries; the parent handle is ignored. An item's handle is
// its index plus one, so no item has a null handle. Deleting an entry shifts the handles of those
// behind it.
struct FakeTree : TXSTY_TREE {
    struct Entry {
        std::string label;
        int image = 0;
        uint32_t data = 0;
    };
    std::vector<Entry> items;
    // Counts the label writes, so a test can tell a label that was left alone from one rewritten
    // with the same text.
    int labelSets = 0;

    int ChildCount(void*) override { return int(items.size()); }
    void* Child(void*, int i) override { return reinterpret_cast<void*>(uintptr_t(i + 1)); }
    Entry& At(void* item) { return items[size_t(reinterpret_cast<uintptr_t>(item) - 1)]; }
    const char* Label(void* item) override { return At(item).label.c_str(); }
    void SetLabel(void* item, const char* t) override {
        At(item).label = t;
        labelSets++;
    }
    void SetImage(void* item, int image) override { At(item).image = image; }
    void SetData(void* item, uint32_t d) override { At(item).data = d; }
    void* Append(void*, const char* t) override {
        items.push_back({t});
        return Child(nullptr, int(items.size()) - 1);
    }
    void Delete(void* item) override {
        items.erase(items.begin() + long(reinterpret_cast<uintptr_t>(item) - 1));
    }
};

// Globals because the callbacks in the tree state are lambdas without captures. The test resets
// both before use.
int gStale = 0;
uint32_t gKinds = 0;

} // namespace

TEST_F(TxStyTest, ObjectTreeBranch) {
    NewProjectList();
    FakeTree tree;
    // Two entries more than the branch needs, 12 styles and the one for adding, so the update has
    // to delete some.
    for (int i = 0; i < 15; i++)
        tree.items.push_back({"old"});
    tree.items[0].label = "1: Question";
    uint8_t bits[16] = {};
    TXSTY_TREE_STATE st = {nullptr, [](void*) { gStale++; }, [](void*) { return gKinds; },
                           [](void*, int, int n) { return n == 3 ? 1 : 0; }};
    inUse = {2, 3};
    gStale = 0;
    gKinds = 0;
    TxSty_FillObjTree(list, &tree, nullptr, bits, &st);
    EXPECT_EQ(gStale, 1) << "the in-use marks changed";
    // Style n has bit n: styles 2 and 3 give 4 + 8 = 0x0C.
    EXPECT_EQ(bits[0], 0x0C);
    EXPECT_EQ(tree.items.size(), 15u) << "text styles did not change: the branch stays";

    // Now the callback reports that text styles changed, and only then is the branch rebuilt.
    gKinds = 2;
    TxSty_FillObjTree(list, &tree, nullptr, bits, &st);
    EXPECT_EQ(gStale, 1) << "no change of the marks this time";
    ASSERT_EQ(tree.items.size(), 13u);
    // 13 entries are needed and one label already matched, so 12 were written.
    EXPECT_EQ(tree.labelSets, 12) << "the first entry's label was already right";
    EXPECT_EQ(tree.items[1].label, "2: Scale");
    // The image shows the state of the style: 2 when unused, 4 when in use, and 6 for style 3, for
    // which the last callback also returns 1.
    EXPECT_EQ(tree.items[0].image, 2);
    EXPECT_EQ(tree.items[1].image, 4);
    EXPECT_EQ(tree.items[2].image, 6);
    EXPECT_EQ(tree.items[12].label, "Add New Text Style");
    // The item data has the style number from bit 20 upwards and 2 in the low bits.
    EXPECT_EQ(tree.items[4].data, (5u << 20) | 2u);
}

TEST_F(TxStyTest, CopiesOwnTheirNames) {
    NewProjectList();
    TXSTY_LIST* copy = nullptr;
    TxSty_CopyList(list, &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 12);
    EXPECT_EQ(copy->fixed, 12);
    // Compares the pointers: equal addresses would mean that both lists share one name and would
    // free it twice.
    EXPECT_NE(TxSty_GetName(copy, 1), TxSty_GetName(list, 1));
    TXSTY_RCD r = Style("Changed", 400, TXSTY_UNDERLINE);
    // Unlike an insert, this copies the record, so r keeps its own name and has to be freed by the
    // test.
    TxSty_ReplaceRcd(copy, &r, 1);
    TxSty_FreeRcd(&r);
    EXPECT_STREQ(TxSty_GetName(copy, 1), "Changed");
    EXPECT_STREQ(TxSty_GetName(list, 1), "Question");
    // Question and Report Caption differ in name only: both are face 1 at 220 twips without flags.
    EXPECT_TRUE(TxSty_SameFont(list, TxSty_GetRcd(list, 1), TxSty_GetRcd(list, 6)));
    EXPECT_FALSE(TxSty_SameFont(list, TxSty_GetRcd(list, 1), TxSty_GetRcd(copy, 1)));
    TXSTY_RCD out;
    TxSty_CopyRcd(copy, &out, 1);
    EXPECT_STREQ(out.name, "Changed");
    TxSty_FreeRcd(&out);
    TxSty_FreeList(&copy);
    EXPECT_EQ(copy, nullptr);

    // Selecting a font: Arial stands in for face 1 above 260 twips.
    TxSty_SelectFontByIndex(list, &painter, 1);
    EXPECT_EQ(painter.arialFlag, 0);
    // Style 5 has 320 twips, above the limit, while style 1 with 220 is below it.
    TxSty_SelectFontByIndex(list, &painter, 5);
    EXPECT_EQ(painter.arialFlag, 1);
    EXPECT_EQ(painter.fontSize, 320);
    // -3: the bold style of the list's header.
    TxSty_SelectFontByIndex(list, &painter, -3);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(painter.fontSize, 280);
    TxSty_SelectFontByIndex(list, &painter, 13);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(TxStyTest, RichEditBaseFormats) {
    NewProjectList();
    // Static so that the lambda below can write to it without a capture.
    static std::string seen;
    TXSTY_RICHEDIT ops = {
        [](int face, void*, int size, int b, int i, int u, uint32_t c, const char*, void*) {
            // Face, size, then bold, italic and underline as three digits, then the colour. Title
            // therefore reads "1 360 010 0".
            seen = std::to_string(face) + " " + std::to_string(size) + " " + std::to_string(b) +
                   std::to_string(i) + std::to_string(u) + " " + std::to_string(c);
            return 1;
        },
        nullptr};
    TxSty_SetRichEdit(&ops);
    EXPECT_EQ(TxSty_LoadRichEdit(list, 10, nullptr, "x", nullptr), 1);
    EXPECT_EQ(seen, "1 360 010 0");
    // -1 names no style of the list; the callback gets face -1 with 180 twips and no flags.
    TxSty_LoadRichEdit(list, -1, nullptr, "x", nullptr);
    EXPECT_EQ(seen, "-1 180 000 0");
    EXPECT_EQ(TxSty_LoadRichEdit(list, 0, nullptr, "x", nullptr), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // ops is a local variable, so it has to be unregistered before the test returns.
    TxSty_SetRichEdit(nullptr);
}

TEST_F(TxStyTest, ProjectManagerMakesTheFileNewList) {
    // The program's project with the program's managers: its reset reaches
    // the other managers' slots.
    PROJECT& p = *Proj_Get();
    // The figures slot is emptied through the fixture's own manager while that one is still
    // installed; after the next line the slots belong to the program's managers.
    kListener.free(&p, &p.slot[PS_FIGURES], 1);
    UseProgramManagers();
    UseQuietFrame();
    ASSERT_EQ(Proj_Reset(&p, 0), 0);
    auto* l = static_cast<TXSTY_LIST*>(p.slot[PS_TXSTY]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, 12);
    EXPECT_EQ(l->fixed, 12);
    const PROJ_MGR_OPS* ops = Proj_GetManagerOps(PS_TXSTY);
    void* copy = nullptr;
    EXPECT_EQ(ops->copy(&p, l, &copy, nullptr), 0);
    EXPECT_EQ(static_cast<TXSTY_LIST*>(copy)->count, 12);
    // The copy is separate from the project's slot, so closing the project would not free it.
    ops->free(&p, &copy, 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(Proj_Close(&p, 1), 0);
    EXPECT_EQ(p.slot[PS_TXSTY], nullptr);
}

// The utility library's own fonts: the File New list measured from the
// installed font files.
TEST_F(TilesTest, FileNewListWithTheUtilityFonts) {
    UseUtilityServices();
    TXSTY_LIST* list = nullptr;
    TxSty_NewList(&list);
    int base = Blocks(); // the list and the utility object's face tables
    // Called after the block count is taken, so what the twelve styles allocate has to be released
    // again for the last check to hold.
    TxSty_AddDefaults(list, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    ASSERT_EQ(list->count, 12);
    // Style 1 is face 1, "Best Sans Serif", measured in the Arial family:
    // Liberation Sans at 220 twips.
    EXPECT_STREQ(mu.GetFileFaceName(1), "Best Sans Serif");
    const TXSTY_RCD* q = TxSty_GetRcd(list, 1);
    // A range rather than one value, since real fonts are measured: 220 twips at about 1.15 give
    // roughly 253.
    EXPECT_GE(q->lineHeight, 240);
    EXPECT_LE(q->lineHeight, 260);
    EXPECT_GE(q->ascent, 190);
    EXPECT_LE(q->ascent, 205);
    // 720 twips are 3.27 times 220, so the line must be more than three times as high.
    EXPECT_GT(TxSty_GetRcd(list, 8)->lineHeight, 3 * q->lineHeight) << "Slide Name, 36 points";
    EXPECT_STREQ(mu.GetFileFaceName(TxSty_GetRcd(list, -2)->face), "Arial");
    TxSty_FreeList(&list);
    // The list already existed when base was taken, so freeing it with all its names ends one
    // block below.
    EXPECT_EQ(Blocks(), base - 1);
}

// The utility library's painter behind the fitting: a bitmap painter at 1440
// dots per inch (a twip is a pixel) with the installed fonts.
class TxStyPainterTest : public TilesTest {
protected:
    // The device context comes first, then the bitmap selected into it, and last the painter that
    // draws on both. TearDown undoes this from the painter outwards.
    void SetUp() override {
        TilesTest::SetUp();
        mu.PaintStart();
        mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
        bmp = MvGdi_CreateBitmap(64, 64, 0);
        old = MvGdi_SelectObject(dc, bmp);
        int w, h;
        pp.InitializeForBitmap(dc, 1440, nullptr, RECT{0, 0, 63, 63}, &w, &h, nullptr);
    }
    void TearDown() override {
        // ShoFree takes the address of a void pointer, so the typed member goes through a local
        // one.
        void* v = wrap;
        mu.ShoFree(&v);
        pp.EndJob();
        // GDI does not delete a bitmap properly while it is selected into a device context, so the
        // old object goes back first.
        MvGdi_SelectObject(dc, old);
        MvGdi_DeleteObject(bmp);
        mu.m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
        mu.PaintEnd();
        TilesTest::TearDown();
    }
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    PRINTPAINT pp;
    // Filled in by the wrapping calls, reused from one call to the next and freed in TearDown.
    TEXTWRAP* wrap = nullptr;
};

TEST_F(TxStyPainterTest, FitWrapWidthOnThePainter) {
    TXSTY_PRINTPAINT painter(&pp);
    TXSTY_RCD s;
    TxSty_InitRcd(&s);
    s.face = int16_t(mu.GetFileFaceNumber("Arial", -1, -1));
    // The face was changed after the record was initialised, so its measurements have to be taken
    // again before fitting.
    TxSty_CalcMetrics(&s);
    const char* text = "one two three four five six";
    int width = 0, words = 0;
    int one = TxSty_FitWrapWidth(&s, &painter, &wrap, text, 1, &width, &words, 20);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(words, 6);
    // On one line the narrowest width is the length of the text itself; the tolerance of 2 pixels
    // allows for rounding.
    EXPECT_NEAR(one, pp.TextLineLen(text), 2);
    int two = TxSty_FitWrapWidth(&s, &painter, &wrap, text, 2, &width, &words, 20);
    EXPECT_LT(two, one);
    EXPECT_GE(two, one / 2);
    // At that width the text takes two lines.
    int ext = 0, lines = 0, w = 0;
    // Wraps the text again at the width found, as a check that does not depend on the search.
    EXPECT_EQ(painter.TextWrap(text, &wrap, two, &ext, &lines, &w), 0);
    EXPECT_EQ(lines, 2);
    EXPECT_LE(ext, two);
}
