/*
 * Checks the byte layouts in which the language table, text sets and label sets go to the record
 * file and to the clipboard, and how damaged input is refused. Expected images are built by hand
 * with the helpers below, compared with what the writers produce, and then fed to the readers.
 * File readers return 0 or 3 and keep a running byte sum, while clipboard readers return 1 or 0
 * and move the caller's cursor past what they took. Clipboard sets can be pasted only after a
 * table header has filled pastedCount and pasteMap, which decide the slot each pasted language
 * goes to.
 */
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "appstate/appglob.h"
#include "lang_fixture.h"
#include "platform/base/codec.h"
#include "questionnaire/lang_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The number these tests register as the clipboard's full format; SetUp stores it in the start
// data, and the calls that pass 1 instead get the plain text form.
constexpr uint32_t kFull = 0xC123;

// Bytes in the record file's forms with the running byte sum.
struct Stream {
    Bytes bytes;
    // Sum of the bytes put so far, length prefixes included, because the prefixes go through Put
    // as well.
    uint32_t cs = 0;
    void Put(const void* p, size_t n, bool sum = true) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        for (size_t i = 0; sum && i < n; i++)
            cs += b[i];
    }
    // A record: a 2-byte length, then the bytes.
    void Sized(const Bytes& r) {
        uint8_t l[2];
        pbase::StoreU16(l, uint16_t(r.size()));
        Put(l, 2);
        Put(r.data(), r.size());
    }
    // A block differs from a record in its 4-byte length; an empty one is just four zero bytes.
    void Block(const Bytes& b) {
        uint8_t l[4];
        pbase::StoreI32(l, int32_t(b.size()));
        Put(l, 4);
        Put(b.data(), b.size());
    }
    // The terminating zero is part of the block, so "Hello" has length 6, whereas a null text has
    // length 0.
    void Text(const char* s) { Block(s ? Bytes(s, s + std::strlen(s) + 1) : Bytes{}); }
    void Checksum(uint32_t delta = 0) {
        uint8_t c[4];
        pbase::StoreU32(c, cs + delta);
        // The checksum is left out of its own sum. A nonzero delta makes a section whose stored
        // sum is wrong.
        Put(c, 4, false);
    }
};

Bytes Z(const char* s) {
    return Bytes(s, s + std::strlen(s) + 1);
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A PACKEDSTR image from its documented layout.
Bytes Packed(std::initializer_list<const char*> strs) {
    // Eight header bytes and one 4-byte offset per string come before the text. For "Yes" and "No"
    // the text starts at 16, "No" is at 20 and the whole image takes 23 bytes.
    Bytes b(8 + 4 * strs.size(), 0);
    pbase::StoreU16(&b[0], uint16_t(strs.size()));
    int i = 0;
    for (const char* s : strs) {
        // An empty string gets no bytes and keeps offset 0.
        if (*s) {
            pbase::StoreI32(&b[8 + 4 * i], int32_t(b.size()));
            Bytes t = Z(s);
            b.insert(b.end(), t.begin(), t.end());
        }
        ++i;
    }
    // The total size is known only after the last string has been appended.
    pbase::StoreI32(&b[4], int32_t(b.size()));
    return b;
}

// The table record of two languages, English in slot 0 and French in slot 1.
Bytes TableImage(int16_t count = 2) {
    // The record is always 112 bytes. The count is at offset 4, the slots at 6, addedSlot at 8 and
    // sourceSlot at 10; one byte per slot from offset 32 gives the language number, so slot 1
    // holds language 2.
    Bytes r(112, 0);
    pbase::StoreI16(&r[4], count);
    pbase::StoreI16(&r[6], 2);
    pbase::StoreI16(&r[8], 1);
    pbase::StoreI16(&r[10], -1);
    pbase::StoreI16(&r[14], 0);
    r[32] = 1;
    r[33] = 2;
    return r;
}

Bytes TableSection(const Bytes& image, uint32_t csDelta = 0) {
    Stream s;
    s.Sized(image);
    s.Text("English");
    s.Text("French");
    // All sixteen names are written whatever the count, so two languages leave fourteen empty
    // blocks.
    for (int i = 2; i < 16; ++i)
        s.Text(nullptr);
    s.Checksum(csDelta);
    return s.bytes;
}

class LangFileTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        // Must be in place before a test calls the clipboard functions with kFull.
        App_GetStart()->clipFormatFull = kFull;
    }
    void TearDown() override {
        Lang_FreeTable(&read);
        App_GetStart()->clipFormatFull = 0;
        LangTest::TearDown();
    }
    // Freed in TearDown, so a test that stops at a failed ASSERT does not leak it.
    LANG_TABLE* read = nullptr;
};

TEST_F(LangFileTest, TableSectionFollowsTheLayout) {
    Languages({"English", "French"});
    // Languages() adds French with slot 0 as its source, but the expected image has -1 there.
    table->sourceSlot = -1;
    MemIO out(3003);
    ASSERT_EQ(Lang_WriteTable(table, out), 0);
    EXPECT_EQ(out.out, TableSection(TableImage()));

    MemIO in(3003, TableSection(TableImage()));
    ASSERT_EQ(Lang_ReadTable(in, &read), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read->count, 2);
    EXPECT_EQ(read->slots, 2);
    EXPECT_EQ(read->addedSlot, 1);
    EXPECT_EQ(Lang_GetSlotOfLang(read, 2), 1);
    EXPECT_STREQ(read->names[1], "French");
    EXPECT_EQ(read->names[2], nullptr);
}

TEST_F(LangFileTest, MalformedTableSectionsGive3) {
    Bytes shortRcd = TableImage();
    shortRcd.resize(110);
    Bytes badName = TableSection(TableImage());
    // English's block loses its terminating zero.
    badName[2 + 112 + 4 + 7] = 'x';
    // The short record and the count of 17 are summed after the change, so their checksums still
    // match and the refusal must come from the length or the count.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"110-byte record", TableSection(shortRcd)},
        {"checksum", TableSection(TableImage(), 1)},
        {"17 languages", TableSection(TableImage(17))},
        {"name without its zero", badName},
    };
    for (const Case& c : cases) {
        MemIO in(3003, c.bytes);
        EXPECT_EQ(Lang_ReadTable(in, &read), 3) << c.what;
        // The reader refuses a pointer that already holds a table, so read has to be emptied
        // before the next case.
        Lang_FreeTable(&read);
    }
    // Bad file data is reported through the result alone. Passing a table pointer already in use,
    // as below, also gives 3 but raises 0xD011.
    EXPECT_EQ(TopErr(), 0);
    MemIO in(3003, TableSection(TableImage()));
    LANG_TABLE* held = table;
    EXPECT_EQ(Lang_ReadTable(in, &held), 3);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(LangFileTest, SetRecordsHoldOneBlockPerLanguage) {
    Languages({"English", "French"});
    LANG_TEXT_SET* text = nullptr;
    Lang_CreateTextSet(&text, 2, 1);
    Lang_SetText(text, 0, "Hello");
    Stream want;
    // A set starts with a 1-byte record of 1 and then has a block for each slot, with the marker
    // and its zero for an unset text. A null set is a record of 0 with no blocks.
    want.Sized({1});
    want.Text("Hello");
    want.Block({0xFF, 0xD3, 0});
    want.Sized({0});
    MemIO out(3003);
    uint32_t cs = 0;
    ASSERT_EQ(Lang_WriteTextSet(text, out, &cs), 0);
    ASSERT_EQ(Lang_WriteTextSet(nullptr, out, &cs), 0);
    EXPECT_EQ(out.out, want.bytes);
    EXPECT_EQ(cs, want.cs);

    MemIO in(3003, want.bytes);
    LANG_TEXT_SET* back = nullptr;
    LANG_TEXT_SET* none = nullptr;
    // The reader adds to the sum it is given, so it must start from 0 to be comparable with the
    // writer's.
    cs = 0;
    ASSERT_EQ(Lang_ReadTextSet(in, &back, &cs), 0);
    ASSERT_EQ(Lang_ReadTextSet(in, &none, &cs), 0);
    EXPECT_EQ(cs, want.cs);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Lang_IsSameTextSet(text, back), 1);

    Stream labels;
    labels.Sized({1});
    labels.Block(Packed({"Yes", "No"}));
    labels.Block({});
    MemIO lin(3003, labels.bytes);
    LANG_LABEL_SET* ls = nullptr;
    ASSERT_EQ(Lang_ReadLabelSet(lin, &ls, nullptr), 0);
    EXPECT_STREQ(Lang_GetLabel(ls, 0, 1, 0), "No");
    // An empty block is read back as no list at all, not as a list without labels.
    EXPECT_EQ(Lang_GetLabelList(ls, 1), nullptr);
    Lang_FreeLabelSet(&ls);

    Bytes broken = Packed({"Yes", "No"});
    broken.back() = 'x'; // the last string runs to the end without its zero
    Stream bad;
    bad.Sized({1});
    bad.Block(broken);
    bad.Block({});
    Stream twoByte;
    // The leading record must be exactly one byte long.
    twoByte.Sized({1, 0});
    for (const Bytes& b : {bad.bytes, twoByte.bytes}) {
        MemIO in2(3003, b);
        EXPECT_EQ(Lang_ReadLabelSet(in2, &ls, nullptr), 3);
        Lang_FreeLabelSet(&ls);
    }
    Lang_FreeTextSet(&back);
    Lang_FreeTextSet(&text);
}

TEST_F(LangFileTest, ClipboardHeaderAndPasteMatching) {
    Languages({"English", "French"});
    // Byte 4 carries the number of languages and the zero-terminated names follow, so this header
    // is 6 + 8 + 7 = 21 bytes. The plain form has no header, hence the size of 0 below.
    Bytes header = Cat({{0x00, 0x10, 0, 0, 2, 0}, Z("English"), Z("French")});
    EXPECT_EQ(Lang_SizeClipTable(table, kFull), int(header.size()));
    EXPECT_EQ(Lang_SizeClipTable(table, 1), 0);
    Bytes buf(header.size());
    uint8_t* w = buf.data();
    Lang_ToClipTable(table, kFull, &w);
    EXPECT_EQ(buf, header);
    // After French was removed (its slot cleared, the count kept) the header
    // names one language and says so.
    table->langNum[1] = 0;
    Bytes one(Lang_SizeClipTable(table, kFull));
    w = one.data();
    Lang_ToClipTable(table, kFull, &w);
    EXPECT_EQ(one, Cat({{0x00, 0x10, 0, 0, 1, 0}, Z("English")}));
    table->langNum[1] = 2;

    // The target: english in slot 0, Spanish in slot 1.
    LANG_TABLE* target = nullptr;
    Lang_CreateTable(&target);
    Lang_AddLanguage(target, -1);
    mu.ShoStrCpy(&target->names[0], "english");
    mu.ShoStrCpy(&target->names[1], "Spanish");
    // The pasting calls below work on target, so the project points to it until the end of the
    // test.
    Proj_Get()->slot[PS_LANG] = target;

    Bytes data = Cat({header, {1}, Z("Hello"), Z("Bonjour")});
    const uint8_t* p = data.data();
    const uint8_t* end = p + data.size();
    ASSERT_EQ(Lang_FromClipTable(target, kFull, &p, end), 1);
    EXPECT_EQ(p, data.data() + header.size());
    EXPECT_EQ(target->pastedCount, 2);
    // Names match regardless of case, so English goes to slot 0. French has no counterpart here,
    // and 255 means its texts are dropped.
    EXPECT_EQ(target->pasteMap[0], 0);
    EXPECT_EQ(target->pasteMap[1], 255);
    LANG_TEXT_SET* set = nullptr;
    ASSERT_EQ(Lang_FromClipText(target, kFull, &p, end, &set, 3), 1);
    // The cursor passes every string completely, including the part of "Hello" beyond the limit
    // and the dropped "Bonjour".
    EXPECT_EQ(p, end);
    EXPECT_STREQ(Lang_GetText(set, 0, 0), "Hel"); // at most 3 characters
    EXPECT_EQ(Lang_IsTextUnset(set, 1), 1);
    Lang_FreeTextSet(&set);

    // Refused items change nothing and leave the cursor.
    Bytes foreign = Cat({{0x00, 0x20, 0, 0, 2, 0}, Z("English"), Z("French")});
    // Only the last name's terminating zero is missing.
    Bytes cut(header.begin(), header.end() - 1);
    for (const Bytes& b : {foreign, cut}) {
        const uint8_t* q = b.data();
        EXPECT_EQ(Lang_FromClipTable(target, kFull, &q, q + b.size()), 0);
        EXPECT_EQ(q, b.data());
        EXPECT_EQ(TopErr(), 0xD011);
        Clear();
        EXPECT_EQ(target->pasteMap[1], 255);
        EXPECT_EQ(target->pastedCount, 2);
    }
    Bytes shortText = Cat({{1}, Z("Hello"), {'B', 'o'}});
    const uint8_t* q = shortText.data();
    EXPECT_EQ(Lang_FromClipText(target, kFull, &q, q + shortText.size(), &set, 200), 0);
    EXPECT_EQ(q, shortText.data());
    EXPECT_EQ(set, nullptr);
    Clear();
    // A limit of 1 gives 0xD005, although limits of 3 and 200 were accepted as arguments above.
    EXPECT_EQ(Lang_FromClipText(target, kFull, &q, q + shortText.size(), &set, 1), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();

    // Put back before target is freed, or the project would be left with a dangling pointer.
    Proj_Get()->slot[PS_LANG] = table;
    Lang_FreeTable(&target);
}

TEST_F(LangFileTest, TextAndLabelForms) {
    Languages({"English", "French"});
    LANG_TEXT_SET* set = nullptr;
    Lang_CreateTextSet(&set, 2, 1);
    Lang_SetText(set, 0, "Hi \xFF\x11there"); // a 2-byte formatting code
    // No expected byte is 0xEE, so one the writer skipped would fail the comparison.
    Bytes plain(64, 0xEE);
    uint8_t* w = plain.data();
    int size = Lang_SizeClipText(table, 1, set);
    Lang_ToClipText(table, 1, &w, set);
    EXPECT_EQ(w - plain.data(), size);
    // Slot 1's marker never goes out; the code is stripped.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data()), size_t(size)), "Hi there\r\n");
    // The plain form carries one language, chosen by clipSlot.
    table->clipSlot = 1;
    EXPECT_EQ(Lang_SizeClipText(table, 1, set), 2); // only the line end
    table->clipSlot = 0;

    Bytes priv(64, 0xEE);
    w = priv.data();
    // The full form keeps the formatting code and the marker: 1 + 10 + 1 + 3 = 15 bytes.
    EXPECT_EQ(Lang_SizeClipText(table, kFull, set),
              1 + int(std::strlen("Hi \xFF\x11there")) + 1 + 3);
    Lang_ToClipText(table, kFull, &w, set);
    EXPECT_EQ(Bytes(priv.data(), w), Cat({{1}, Z("Hi \xFF\x11there"), {0xFF, 0xD3, 0}}));

    LANG_LABEL_SET* labels = nullptr;
    Lang_CreateLabelSet(&labels, 2);
    Lang_SetLabel(labels, 0, "Yes", 0);
    Lang_SetLabel(labels, 0, "No", 1);
    int lsize = Lang_SizeClipLabels(table, kFull, labels);
    Bytes lb(size_t(lsize), 0xEE);
    w = lb.data();
    Lang_ToClipLabels(table, kFull, &w, labels);
    ASSERT_EQ(w - lb.data(), lsize);
    const PACKEDSTR* list = Lang_GetLabelList(labels, 0);
    int32_t n = mu.ShoSize(list);
    // After the leading 1 each slot has a 4-byte size and the list exactly as it is in memory;
    // slot 1 has no list and so a size of 0.
    EXPECT_EQ(pbase::LoadI32(&lb[1]), n);
    EXPECT_EQ(std::memcmp(&lb[5], list, size_t(n)), 0);
    EXPECT_EQ(pbase::LoadI32(&lb[5 + n]), 0);

    table->pastedCount = 2;
    table->pasteMap[0] = 1; // pasted language 1 goes to slot 1
    table->pasteMap[1] = 255;
    const uint8_t* p = lb.data();
    LANG_LABEL_SET* back = nullptr;
    ASSERT_EQ(Lang_FromClipLabels(table, kFull, &p, lb.data() + lsize, &back), 1);
    EXPECT_STREQ(Lang_GetLabel(back, 1, 1, 0), "No");
    EXPECT_EQ(Lang_GetLabelList(back, 0), nullptr);
    Lang_FreeLabelSet(&back);

    Bytes lie = Bytes(lb.begin(), lb.begin() + lsize);
    pbase::StoreI32(&lie[1], 9999); // a block longer than the data
    // The cursor must stay at the start when the stated block length runs past the end.
    p = lie.data();
    EXPECT_EQ(Lang_FromClipLabels(table, kFull, &p, lie.data() + lie.size(), &back), 0);
    EXPECT_EQ(p, lie.data());
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Lang_FreeLabelSet(&labels);
    Lang_FreeTextSet(&set);
}

} // namespace
