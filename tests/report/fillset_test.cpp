// Chart fill sets: the new project's set, the list operations, the edit set,
// the section, the clipboard item, older reports' fills and the fills a
// report document paints with.
#include <functional>

#include "../tiles/txsty_fixture.h"
#include "clip_fixture.h"
#include "project/doc.h"
#include "project/docsettings.h"

namespace {

// Tests work on the project's own list, fills, which starts with one set. Sections pass through
// Write and Read as whole byte strings, and clipboard items through Copy and Paste, where the
// distance the pointer moved tells how much was written or used.
class FillSetTest : public ReportClipTest {
protected:
    std::vector<std::string> Names() {
        std::vector<std::string> v;
        // A set may have no name; a null pointer is listed as an empty string.
        for (int i = 1; i <= fills->count; ++i)
            v.push_back(Fill_GetSet(fills, i)->name ? Fill_GetSet(fills, i)->name : "");
        return v;
    }
    // A set of the built-in fills named name, with its first colour changed.
    int Add(const char* name, uint32_t colour = 0x123456) {
        FILL_SET s;
        Fill_InitSet(&s);
        s.fills.colourFirst[0] = colour;
        Util().ShoStrCpy(&s.name, name);
        // Position 0 appends and the final 1 keeps the insertion quiet. The result is the new
        // set's number, or 0 when the list is full.
        return Fill_Insert(fills, &s, 0, 1);
    }
    Bytes Write(const FILL_SET_LIST* l) {
        MemIO io(5001);
        EXPECT_EQ(Fill_WriteList(l, io), 0);
        return io.out;
    }
    int Read(const Bytes& b, FILL_SET_LIST** out) {
        MemIO io(5001, b);
        return Fill_ReadList(io, out);
    }
    Bytes Copy(int n) {
        int size = Fill_SizeClip(fills, full, n);
        // The spare bytes leave some room should the writer go past the size announced by
        // Fill_SizeClip; the difference then shows in the pointer check below.
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        Fill_ToClip(fills, full, &p, n);
        EXPECT_EQ(p - b.data(), size);
        b.resize(size_t(size));
        return b;
    }
    int Paste(const Bytes& b, int mode, size_t* used = nullptr) {
        // The call advances p past what it consumed, so used stays 0 when the item is refused.
        const uint8_t* p = b.data();
        int r = Fill_FromClip(fills, full, &p, b.data() + b.size(), 0, mode, &owner);
        if (used) *used = size_t(p - b.data());
        return r;
    }
};

TEST_F(FillSetTest, ANewProjectHoldsTheStandardSetOfBuiltInFills) {
    ASSERT_EQ(fills->count, 1);
    const FILL_SET* s = Fill_GetSet(fills, 1);
    EXPECT_STREQ(s->name, "Standard Set");
    EXPECT_EQ(s->fills.fillFlags & 3, 3);
    RPT_FILLS* defaults = nullptr;
    ASSERT_EQ(Create(&Util(), &defaults, nullptr), 1);
    EXPECT_EQ(std::memcmp(s->fills.patternFirst, defaults->patternFirst, 32), 0);
    EXPECT_EQ(std::memcmp(s->fills.colourFirst, defaults->colourFirst, 128), 0);
    Util().ShoFree(&defaults);
    // Number 0 means no set and gives null quietly, whereas a number past the count gives null and
    // leaves an error on the stack.
    EXPECT_EQ(Fill_GetSet(fills, 0), nullptr);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(Fill_GetSet(fills, 2), nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(FillSetTest, ANewProjectsSectionHoldsItsWholeArrayBlockAndRoundTrips) {
    const Bytes a = Write(fills);
    // Count 1, the 880-byte block of room for 5, the name (its heap block of
    // 16 bytes), the checksum.
    ASSERT_EQ(a.size(), 4u + 4 + 880 + 4 + 16 + 4);
    // The count follows a two-byte record length, and the block's length comes next, which puts
    // the first set at byte 8.
    EXPECT_EQ(pbase::LoadI16(&a[2]), 1);
    EXPECT_EQ(pbase::LoadI32(&a[4]), 880);
    // A set takes 176 bytes (880 / 5): flags at 12, patterns from 14 and 128 bytes of colours from
    // 48. The places checked for zero would otherwise hold pointers, which mean nothing in a file.
    const uint8_t* set = &a[8];
    for (int at : {0, 4, 8}) // the holders and the name's place
        EXPECT_EQ(pbase::LoadU32(set + at), 0u) << at;
    EXPECT_EQ(pbase::LoadU16(set + 12), 3);
    EXPECT_EQ(set[14], 26); // "FillGF" begins 26, 1, 14
    EXPECT_EQ(set[15], 1);
    EXPECT_EQ(pbase::LoadU32(set + 48), 16777215u); // "FillCF" begins white, red
    EXPECT_EQ(pbase::LoadU32(set + 52), 255u);
    EXPECT_EQ(pbase::LoadU32(set + 112), 8421504u);
    // The four unused places are written too and must be zero, or the same project could give
    // different bytes.
    EXPECT_TRUE(std::all_of(set + 176, set + 880, [](uint8_t c) { return c == 0; }));
    // The block ends at 8 + 880 = 888; four bytes of length follow, so the name's text begins at
    // 892.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[892])), "Standard Set");
    FILL_SET_LIST* back = nullptr;
    ASSERT_EQ(Read(a, &back), 0);
    EXPECT_EQ(Write(back), a);
    EXPECT_EQ(Fill_IsSame(Fill_GetSet(back, 1), Fill_GetSet(fills, 1)), 1);
    Fill_FreeList(&back);
}

TEST_F(FillSetTest, DamagedSectionsGive3AndKeepNothing) {
    Add("Second");
    const Bytes good = Write(fills);
    // The name's length record follows the array block, whose size is read from the section
    // itself. The name damage below overwrites the last byte of that name's block.
    const size_t names = 8 + size_t(pbase::LoadI32(&good[4]));
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"count past the limit", [](Bytes& b) { pbase::StoreI16(&b[2], 101); }},
        {"count past the block", [](Bytes& b) { pbase::StoreI16(&b[2], 6); }},
        {"count record of 3 bytes", [](Bytes& b) { b[0] = 3; }},
        {"name without its zero",
         [names](Bytes& b) { b[names + 4 + size_t(pbase::LoadI32(&b[names])) - 1] = 'x'; }},
        {"checksum", [](Bytes& b) { b.back() ^= 0x10; }},
    };
    // Failure is told by the return value alone: the output pointer stays null and nothing is put
    // on the error stack.
    for (const auto& c : cases) {
        Bytes b = good;
        c.damage(b);
        FILL_SET_LIST* back = nullptr;
        EXPECT_EQ(Read(b, &back), 3) << c.what;
        EXPECT_EQ(back, nullptr) << c.what;
        EXPECT_EQ(Errors(), 0) << c.what;
    }
}

TEST_F(FillSetTest, MovesPutTheSetBeforeTheOneAtTheDestination) {
    Add("Two");
    Add("Three");
    const struct {
        int to, from;
        std::vector<std::string> order;
    } moves[] = {
        {3, 1, {"Two", "Standard Set", "Three"}},
        {0, 1, {"Standard Set", "Three", "Two"}},
    };
    // A destination of 3 puts set 1 before the old third, so it ends up second. Destination 0
    // means the end and is broadcast as 4, one past the count of 3.
    for (const auto& m : moves) {
        Seen().clear();
        EXPECT_EQ(Fill_Move(fills, m.to, m.from), 0);
        EXPECT_EQ(Names(), m.order);
        EXPECT_EQ(Seen(), (std::vector<SEEN>{{KIND_FILL_SET, m.from, m.to ? m.to : 4}}));
    }
    // The recording manager now claims set 2, so its deletion is refused and the list is
    // unchanged. Set 3 is not claimed and can go.
    InUse().insert({KIND_FILL_SET, 2});
    EXPECT_EQ(Fill_Delete(fills, 2), 0xD010);
    Clear();
    EXPECT_EQ(fills->count, 3);
    EXPECT_EQ(Fill_Delete(fills, 3), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Standard Set", "Three"}));
    while (fills->count < kFillSetMax)
        Add("More");
    EXPECT_EQ(Add("Too many"), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    Clear();
}

TEST_F(FillSetTest, TheEditorCopiesEditsAndMakesSets) {
    RPT_EDIT_SET* set = nullptr;
    // There is no set 5, so the copy of set 1 goes to the end and becomes number 2. Committing
    // also ends the edit and clears the pointer.
    ASSERT_EQ(Fill_BeginEdit(fills, &set, 5, 1), 0);
    ASSERT_EQ(Fill_CommitEdit(fills, &set), 0);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Standard Set", "Copy of Standard Set"}));
    // The fills agree, but the names differ, and that is enough to make the sets not the same.
    EXPECT_EQ(Fill_IsSame(Fill_GetSet(fills, 1), Fill_GetSet(fills, 2)), 0);

    // The same number as destination and source edits that set in place; the change is made in the
    // working copy and carried into the list by the commit.
    ASSERT_EQ(Fill_BeginEdit(fills, &set, 2, 2), 0);
    auto* w = static_cast<FILL_SET*>(set->work);
    w->fills.colourFirst[3] = 0xABCDEF;
    ASSERT_EQ(Fill_CommitEdit(fills, &set), 0);
    EXPECT_EQ(Fill_GetSet(fills, 2)->fills.colourFirst[3], 0xABCDEFu);

    ASSERT_EQ(Fill_BeginEdit(fills, &set, 1, 0), 0);
    w = static_cast<FILL_SET*>(set->work);
    EXPECT_EQ(Val(w->name), nullptr);
    // A source of 0 starts a new, unnamed set. It aims at the next free number, 3, although 1 was
    // passed, and ending without a commit adds nothing.
    EXPECT_EQ(Val(set->target), 3);
    Fill_EndEdit(&set);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(fills->count, 2);
}

TEST_F(FillSetTest, PastesReuseCopyOrOnlyLook) {
    Add("Two");
    Add("Three", 0x654321);
    const Bytes b = Copy(3);
    EXPECT_EQ(b.size(), 182u + 6);
    size_t used = 0;
    // Modes 1 and 3 find the equal set 3 and add nothing; mode 2 appends a renamed copy even
    // though an equal set exists.
    EXPECT_EQ(Paste(b, 1, &used), 3);
    EXPECT_EQ(used, b.size());
    EXPECT_EQ(Paste(b, 3), 3);
    EXPECT_EQ(fills->count, 3);
    EXPECT_EQ(Paste(b, 2), 4);
    EXPECT_EQ(Names().back(), "Copy of Three");
    EXPECT_EQ(Fill_IsSame(Fill_GetSet(fills, 4), Fill_GetSet(fills, 3)), 0);

    // Both the original and its copy are altered so that no set matches the item; mode 3 then
    // answers -1 and does not insert.
    Fill_GetSet(fills, 3)->fills.colourFirst[0] = 1;
    Fill_GetSet(fills, 4)->fills.colourFirst[0] = 1;
    EXPECT_EQ(Paste(b, 3), -1);
    // Short items, and items naming no set, change nothing.
    Bytes zero = b;
    pbase::StoreI16(&zero[4], 0);
    EXPECT_EQ(Paste(zero, 1), -2);
    // Fewer than four bytes give 0, while a longer item that has been cut gives -2. In both cases
    // the read pointer stays where it was.
    for (size_t len : {size_t(3), size_t(100), b.size() - 1}) {
        Bytes cut(b.begin(), b.begin() + long(len));
        EXPECT_EQ(Paste(cut, 1, &used), len < 4 ? 0 : -2) << len;
        EXPECT_EQ(used, 0u);
    }
    EXPECT_EQ(fills->count, 4);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FillSetTest, OlderReportsFillsBecomeFillSets) {
    // The old record of the built-in fills: flags, patterns, colours.
    uint8_t form[kFillFormSize];
    Fill_EncodeFills(Fill_GetSet(fills, 1), form);
    uint8_t old[162];
    // The form has two bytes between the patterns and the colours (4 + 34 = 38, colours at 40)
    // which the old record lacks, so the parts are copied separately: 34 + 128 = 162.
    std::memcpy(old, form + 4, 34);
    std::memcpy(old + 34, form + 40, 128);
    old[0] &= uint8_t(~2); // older files do not mark the program's sets
    EXPECT_EQ(Fill_MatchOldFills(fills, old), 1);
    // Byte 40 lies in the colours, which begin at 34. No set matches any more, so one is added,
    // and the repeated call finds that one instead of adding another.
    old[40] ^= 0x5A;
    EXPECT_EQ(Fill_MatchOldFills(fills, old), 2);
    EXPECT_EQ(Names().back(), "Untitled");
    EXPECT_EQ(Fill_MatchOldFills(fills, old), 2);
    EXPECT_EQ(fills->count, 2);
}

TEST_F(FillSetTest, AReportPaintsWithTheSetItsSettingsChoose) {
    Add("Two");
    DOCUMENT rpt{}, qstnr{};
    rpt.util = qstnr.util = &Util();
    ASSERT_EQ(Doc_InitDefaults(&rpt, 2, "Report"), 0);
    ASSERT_EQ(Doc_InitDefaults(&qstnr, 1, "Survey"), 0);
    EXPECT_EQ(Doc_GetFillSet(&rpt), &Fill_GetSet(fills, 1)->fills); // new reports choose 1
    rpt.rpt->fillSet = 2;
    EXPECT_EQ(Doc_GetFillSet(&rpt), &Fill_GetSet(fills, 2)->fills);
    // With two sets, 3 is just past the end. These settings give null without an error, unlike
    // Fill_GetSet for a number past the count.
    for (int16_t n : {0, 3, -1}) {
        rpt.rpt->fillSet = n;
        EXPECT_EQ(Doc_GetFillSet(&rpt), nullptr) << n;
    }
    EXPECT_EQ(Doc_GetFillSet(&qstnr), nullptr);
    EXPECT_EQ(Errors(), 0);
    Doc_Free(&rpt);
    Doc_Free(&qstnr);
}

TEST_F(FillSetTest, TreeTextNumbersTheName) {
    char text[1001];
    Fill_GetTreeText(fills, 1, text);
    EXPECT_STREQ(text, "1: Standard Set");
    // The number after the last set is the tree's row for adding one, so it is valid here.
    Fill_GetTreeText(fills, 2, text);
    EXPECT_STREQ(text, "Add New Fill Set");
}

} // namespace
