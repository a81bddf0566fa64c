/*
 * Checks how scales go to the clipboard as plain text and in a private binary form, and how the
 * binary form is read back. Copy and Paste work on byte buffers, so a test can inspect or damage
 * an item between the two; one test goes through the platform clipboard instead. The paste mode
 * decides whether an identical scale is reused, a copy is added or the list is only searched. A
 * refused item has to leave the list as it was.
 */
#include <cstring>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "lang_fixture.h"
#include "platform/base/codec.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/script.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/scale_clip.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_map.h"
#include "tests/util/obj_counts.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Registered formats get their number at run time, so SetUp fills this in before a test uses it.
uint32_t kFull = 0;

class ScaleClipTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        pui::EnsureApp();
        kFull = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
        // The application state keeps the format number in 16 bits. Teardown sets it back to 0 so
        // that it does not reach later tests.
        App_GetStart()->clipFormatFull = uint16_t(kFull);
        std::string err;
        // The dialog text has to be registered before Create, which looks up dialog 9950.
        ASSERT_TRUE(pui::AddResourceText("dialog 9950 \"Owner\" 300 200 { }", "scale clip", &err))
            << err;
        ASSERT_TRUE(owner.Create());
        Scale_CreateList(&list);
        Scale_AddBuiltIns(list, 0, 0);
        TestCounts_Install(list);
        // As after the language header of a one-language project.
        table->pastedCount = 1;
        table->pasteMap[0] = 0;
    }
    void TearDown() override {
        TestCounts_Remove();
        Scale_FreeList(&list);
        owner.DestroyWindow();
        App_GetStart()->clipFormatFull = 0;
        LangTest::TearDown();
    }
    // The size call and the write call must agree to the byte. The 16 spare bytes let a slightly
    // long write show up as a wrong length instead of running past the buffer.
    Bytes Copy(const SCALE_LIST* from, uint32_t format, int n) {
        int size = Scale_SizeClip(from, format, n);
        Bytes b(size_t(size) + 16, 0xEE);
        uint8_t* p = b.data();
        Scale_ToClip(from, format, &p, n);
        EXPECT_EQ(p - b.data(), size) << "scale " << n;
        b.resize(size_t(size));
        return b;
    }
    std::string Plain(int n) {
        Bytes b = Copy(list, kClipFormatText, n);
        return std::string(b.begin(), b.end());
    }
    // Returns the number of the scale found or added, 0 for none, -1 when nothing was found, added
    // or readable, and -2 for an item in another form. The cursor is handed back through at,
    // because a caller reading several items goes on from there.
    int Paste(SCALE_LIST* to, const Bytes& b, int mode, const uint8_t** at = nullptr) {
        const uint8_t* p = b.data();
        int r = Scale_FromClip(to, kFull, &p, b.data() + b.size(), 0, mode, &owner);
        if (at) *at = p;
        return r;
    }
    // Gives 0 when the name is missing, and 0 then counts as "no scale" in the calls that take a
    // number, so a mistyped name does not stop the test at once.
    int Find(const char* name) {
        for (int i = 1; i <= list->count; ++i)
            if (!std::strcmp(Scale_GetRecord(list, i)->name, name)) return i;
        return 0;
    }
    SCALE_LIST* list = nullptr;
    pui::Dialog owner{9950};
};

TEST_F(ScaleClipTest, PlainTextPictures) {
    SCALE_RCD* rating = Scale_GetRecord(list, Find("-3 to 3 Rating (3 best)"));
    LANG_LABEL_SET* ends = nullptr;
    Lang_CreateLabelSet(&ends, 1);
    // The count of labels so far is the index of the next one, so each pass appends.
    for (const char* s : {"Low", "Mid", "High"})
        Lang_SetLabel(ends, 0, s, PACKEDSTR::Count(Lang_GetLabelList(ends, 0)));
    rating->endLabels = ends;
    EXPECT_EQ(Plain(Find("Yes/No (Yes best)")), "\t[ ] Yes\t[ ] No\r\n");
    EXPECT_EQ(Plain(Find("1 High to 5 Low Rating")), "\t1 High\t2 \t3 \t4 \t5 Low\r\n");
    // Three labels are spread over seven steps: the first, the middle one (0) and the last.
    EXPECT_EQ(Plain(Find("-3 to 3 Rating (3 best)")),
              "\t-3 Low\t-2 \t-1 \t0 Mid\t1 \t2 \t3 High\r\n");
    EXPECT_EQ(Plain(Find("Rank Best 3")), "\t[ ] First\t[ ] Second\t[ ] Third\r\n");
    EXPECT_EQ(Plain(Find("Number, no fraction")), "\t______\r\n");
    EXPECT_EQ(Plain(0), "\t[Scale Undefined]\r\n");
    rating->rateMin = rating->rateMax = 4; // its only step is the first
    EXPECT_EQ(Plain(Find("-3 to 3 Rating (3 best)")), "\t4 Low");
    // A label not given in the clipboard text slot adds nothing.
    Lang_SetLabel(Scale_GetRecord(list, Find("Yes/No (No best)"))->boxes->labels, 0,
                  Lang_GetNoTextMark(), 1);
    EXPECT_EQ(Plain(Find("Yes/No (No best)")), "\t[ ] Yes\t[ ] \r\n");
}

TEST_F(ScaleClipTest, NoScaleIs102Bytes) {
    Bytes b = Copy(list, kFull, 0);
    // Four bytes for the leading 8, two for the scale number and 96 for the record image make 102.
    // All but the first byte are zero.
    Bytes want(102, 0);
    want[0] = 8;
    EXPECT_EQ(b, want);
    const uint8_t* at = nullptr;
    EXPECT_EQ(Paste(list, b, 1, &at), 0);
    // A result of 0 still moves the cursor past the whole item, so whatever follows it can be
    // read.
    EXPECT_EQ(at, b.data() + 102);
    EXPECT_EQ(list->count, kScBuiltInCount);
    // A listed scale of kind 0 goes out with its name, mappings and n/a
    // label, and the reader steps past them.
    SCALE_RCD* undefined = Scale_GetRecord(list, 4);
    // The low four bits hold the kind. Clearing them leaves the rest of the record in place.
    undefined->flags &= ~0xFu;
    Bytes u = Copy(list, kFull, 4);
    // The name counts with its end byte, then come four bytes for the empty mappings length and
    // one for the absent n/a label.
    EXPECT_EQ(u.size(), 102 + std::strlen(undefined->name) + 1 + 4 + 1);
    EXPECT_EQ(Paste(list, u, 1, &at), 0);
    EXPECT_EQ(at, u.data() + u.size());
    EXPECT_EQ(Scale_SizeClip(list, 0x1234, 0), 0);
    Scale_SizeClip(list, kFull, kScBuiltInCount + 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

// The private form of "Yes/No (Unordered)" walked piece by piece.
TEST_F(ScaleClipTest, CheckboxScaleFollowsTheLayout) {
    int n = Find("Yes/No (Unordered)");
    const SCALE_RCD* s = Scale_GetRecord(list, n);
    Bytes b = Copy(list, kFull, n);
    // Each read moves the reader on, so the checks must keep the order of the item's parts.
    pbase::ByteReader r(b.data(), b.size());
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.I16(), n);
    const uint8_t* img = r.Take(96);
    EXPECT_EQ(pbase::LoadU16(img + 4), 0x203);
    EXPECT_EQ(pbase::LoadU32(img + 16) & 0xF, 6u);
    EXPECT_EQ(pbase::LoadI16(img + 76), 2);
    EXPECT_EQ(pbase::LoadU32(img + 80), 0u); // pointer places are zero
    // 18 characters and the end byte. The explicit length makes the comparison cover that zero
    // too.
    std::string name(reinterpret_cast<const char*>(r.Take(19)), 19);
    EXPECT_EQ(name, std::string("Yes/No (Unordered)", 19));
    EXPECT_EQ(r.I32(), 32); // the sub-record image
    const uint8_t* box = r.Take(32);
    EXPECT_EQ(pbase::LoadU32(box + 4), s->boxes->flags);
    EXPECT_EQ(r.U8(), 1); // box labels present, one block per language
    const PACKEDSTR* labels = Lang_GetLabelList(s->boxes->labels, 0);
    int32_t len = r.I32();
    ASSERT_EQ(len, mu.ShoSize(labels));
    EXPECT_EQ(std::memcmp(r.Take(size_t(len)), labels, size_t(len)), 0);
    EXPECT_EQ(r.I32(), 0); // no cannot-answer bits
    EXPECT_EQ(r.I32(), 0); // no set values
    EXPECT_EQ(r.I32(), 8); // legends: n/a, Other, Y, N
    EXPECT_EQ(std::memcmp(r.Take(8), "naotY\0N\0", 8), 0);
    EXPECT_EQ(r.I32(), 0); // no mappings
    EXPECT_EQ(r.U8(), 0);  // no n/a label
    // With no read past the end and no bytes left over, the pieces above account for the whole
    // item.
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST_F(ScaleClipTest, PasteModesFindTheIdenticalScale) {
    int n = Find("Yes/No (Yes best)");
    Bytes b = Copy(list, kFull, n);
    const uint8_t* at = nullptr;
    // Mode 1 reuses an identical scale, mode 3 only looks for one, and mode 2 adds a copy even
    // though one exists. The count is checked between them because neither 1 nor 3 may add here.
    EXPECT_EQ(Paste(list, b, 1, &at), n);
    EXPECT_EQ(at, b.data() + b.size());
    EXPECT_EQ(Paste(list, b, 3), n);
    EXPECT_EQ(list->count, kScBuiltInCount);
    EXPECT_EQ(Paste(list, b, 2), kScBuiltInCount + 1);
    const SCALE_RCD* added = Scale_GetRecord(list, kScBuiltInCount + 1);
    EXPECT_STREQ(added->name, "Copy of Yes/No (Yes best)");
    EXPECT_EQ(added->number, kScBuiltInCount + 1);
    EXPECT_EQ(added->boxes->flags, Scale_GetRecord(list, n)->boxes->flags);
    EXPECT_STREQ(Lang_GetLabel(added->boxes->labels, 0, 1, 0), "No");
    // No box edits pending: the positions are the boxes' own.
    EXPECT_EQ(added->boxes->renumberCount, added->boxCount);

    // A source number beyond the target list: compared from scale 1 on.
    pbase::StoreI16(&b[4], 900);
    EXPECT_EQ(Paste(list, b, 3), n);
    SCALE_LIST* empty = nullptr;
    Scale_CreateList(&empty);
    // The same item against an empty list parts the two modes: 3 finds nothing and gives -1, while
    // 1 adds it as scale 1.
    EXPECT_EQ(Paste(empty, b, 3), -1);
    EXPECT_EQ(Paste(empty, b, 1), 1);
    EXPECT_EQ(empty->count, 1);
    Scale_FreeList(&empty);
    EXPECT_EQ(Paste(list, b, 4), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(ScaleClipTest, CopyOfNameHoldsAtMost200Characters) {
    int n = Find("Number, no fraction");
    SCALE_RCD* s = Scale_GetRecord(list, n);
    std::string longName(195, 'x');
    mu.ShoStrCpy(&s->name, longName.c_str());
    Bytes b = Copy(list, kFull, n);
    int added = Paste(list, b, 2);
    ASSERT_GT(added, 0);
    // "Copy of " takes 8 of the 200 characters, which leaves 192 of the 195 in the old name.
    EXPECT_EQ(std::string(Scale_GetRecord(list, added)->name),
              "Copy of " + longName.substr(0, 192));
}

TEST_F(ScaleClipTest, FullListRefusesWithTheLimitMessage) {
    SCALE_LIST* other = nullptr;
    Scale_CreateList(&other);
    Scale_AddBuiltIns(other, 0, 0);
    SCALE_RCD* s = Scale_GetRecord(other, 5);
    // The new name keeps the scale from matching one in the target list, so mode 1 has to try to
    // add it.
    mu.ShoStrCpy(&s->name, "Only here");
    Bytes b = Copy(other, kFull, 5);
    Scale_FreeList(&other);

    // Whole sets are added while they fit. The call after the loop is given more than there is
    // room for and stops at the limit.
    while (list->count + kScBuiltInCount <= kScListMax)
        Scale_AddBuiltIns(list, 0x60, 0);
    Scale_AddBuiltIns(list, 0x60, 0);
    ASSERT_EQ(list->count, kScListMax);
    {
        pui::testing::Script script;
        // One button press is queued for each of the two pastes, as each shows its own message.
        script.Press(5001, pui::kIdOk).Press(5001, pui::kIdOk);
        EXPECT_EQ(Paste(list, b, 1), -1);
        EXPECT_EQ(Paste(list, b, 2), -1);
        EXPECT_EQ(script.Shown().size(), 2u);
    }
    EXPECT_EQ(list->count, kScListMax);
}

TEST_F(ScaleClipTest, MalformedItemsAreRefusedAndChangeNothing) {
    int n = Find("Agree/Disagree -- 5 levels");
    Bytes good = Copy(list, kFull, n);
    Bytes foreign = good;
    foreign[0] = 2;
    const uint8_t* at = nullptr;
    // A first byte other than 8 marks a foreign item, not a broken one: the result is -2, no error
    // is raised and the cursor stays.
    EXPECT_EQ(Paste(list, foreign, 1, &at), -2);
    EXPECT_EQ(at, foreign.data());
    EXPECT_EQ(TopErr(), 0);

    Bytes tooMany = good;
    pbase::StoreI16(&tooMany[6 + 76], 251);
    Bytes lyingBlock = good;
    // The sub-record length follows the 6 leading bytes, the image and the name with its end byte:
    // 6 + 96 + 27 = 129.
    size_t sub = 6 + 96 + std::strlen("Agree/Disagree -- 5 levels") + 1;
    pbase::StoreI32(&lyingBlock[sub], 33); // the sub-record image is 32 bytes
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut short", Bytes(good.begin(), good.end() - 20)},
        {"251 boxes", tooMany},
        {"sub-record length", lyingBlock},
        {"no name end", Bytes(good.begin(), good.begin() + 110)},
    };
    // Mode 2 would add any readable scale, so an unchanged count shows that the damage stopped it.
    // The last case keeps 110 bytes, which is 8 characters of the name and no end.
    for (const Case& c : cases) {
        EXPECT_EQ(Paste(list, c.bytes, 2, &at), -1) << c.what;
        EXPECT_EQ(at, c.bytes.data()) << c.what;
        EXPECT_EQ(TopErr(), 0xD011) << c.what;
        Clear();
        EXPECT_EQ(list->count, kScBuiltInCount) << c.what;
    }
}

TEST_F(ScaleClipTest, ThroughThePlatformClipboard) {
    Languages({"English"});
    int n = Find("Excellence -- 4 levels");
    // One copy call offers both forms: the text is read directly below, and the paste calls take
    // the private one.
    ASSERT_EQ(Scale_CopyToClipboard(list, n), 1);
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    EXPECT_EQ(clip.Text(), "\t[ ] Excellent\t[ ] Good\t[ ] Fair\t[ ] Poor\r\n");
    EXPECT_EQ(Scale_PasteFromClipboard(list, 0, 1, &owner), n);
    EXPECT_EQ(Scale_PasteFromClipboard(list, 0, 2, &owner), kScBuiltInCount + 1);
    pui::ClipboardClear();
    EXPECT_EQ(Scale_PasteFromClipboard(list, 0, 1, &owner), -2);
}

} // namespace

namespace {

// A scale's import-export mappings travel with it, in the form the file
// gives them.
TEST_F(ScaleClipTest, MappingsTravelWithTheScale) {
    int n = Find("Yes/No (Yes best)");
    SCALE_RCD* s = Scale_GetRecord(list, n);
    PACKEDSTR* p = nullptr;
    // One string for the n/a box and one per position: grow until it fits.
    int got = 0;
    // Too few or too many strings make the call fail and may leave errors, so each pass frees the
    // old strings and clears the stack before the next size is tried.
    for (int k = 1; k <= 8 && !got; ++k) {
        std::vector<const char*> t;
        for (int i = 0; i < k; ++i)
            t.push_back(i ? "yes;y" : "na");
        mu.ShoFree(&p);
        Create(&p, int(t.size()), int(sizeof(const char*)), t.data());
        got = Scale_SetImpExpMap(s, 0, "Codes", p);
        mu.ErrStat_Clear(3);
    }
    mu.ShoFree(&p);
    ASSERT_EQ(got, 1);
    Bytes b = Copy(list, kFull, n);
    EXPECT_EQ(Paste(list, b, 3), n); // the identical scale, mappings included
    EXPECT_EQ(Paste(list, b, 2), kScBuiltInCount + 1);
    const SCALE_RCD* added = Scale_GetRecord(list, kScBuiltInCount + 1);
    ASSERT_NE(Scale_GetImpExpMap(added, 1), nullptr);
    EXPECT_STREQ(Scale_GetImpExpMap(added, 1)->name, "Codes");
    EXPECT_TRUE(Scale_IsSameImpExpMaps(added->maps, Scale_GetRecord(list, n)->maps));
    // A mappings part cut short is refused and adds nothing.
    Bytes cut(b.begin(), b.end() - 6);
    EXPECT_LE(Paste(list, cut, 2), 0);
    EXPECT_EQ(list->count, kScBuiltInCount + 1);
    mu.ErrStat_Clear(3);
}

} // namespace
