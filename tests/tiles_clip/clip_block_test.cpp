// The private clipboard blocks: header bytes, tagged items, the block record
// over the layer's data objects, the language map of a pasted block, and the
// refusal of malformed blocks (with a fixed-seed mutation run).
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../questionnaire/lang_fixture.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "project/projhist.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/scale_clip.h"
#include "questionnaire/scale_list.h"
#include "tests/util/obj_counts.h"
#include "tiles/tile_clip.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixes what a block header depends on: the two format ids, a history record with a known save
// time, and an empty error stack from the base fixture. Tests build blocks by hand as byte
// vectors, so the layout is checked independently of the writer.
class ClipBlockTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        pui::EnsureApp();
        full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
        local = pui::RegisterClipboardFormat("Zentriq 5.0A Local");
        App_GetStart()->clipFormatFull = uint16_t(full);
        App_GetStart()->clipFormatLocal = uint16_t(local);
        std::memset(&hist, 0, sizeof hist);
        // The two halves differ, so a swapped pair shows up: the low half 0x89ABCDEF belongs at
        // header offset 4 and the high half 0x01234567 at offset 8.
        hist.saved = 0x0123456789ABCDEFull;
        Proj_Get()->slot[PS_HISTORY] = &hist;
    }
    void TearDown() override {
        // The slot points into this fixture object, so it has to be emptied before the object
        // goes; a later test would otherwise follow a dangling pointer.
        Proj_Get()->slot[PS_HISTORY] = nullptr;
        App_GetStart()->clipFormatFull = 0;
        App_GetStart()->clipFormatLocal = 0;
        LangTest::TearDown();
    }
    // The language block of the layout: tag 4096, the count, no data, then
    // each name with its zero.
    static Bytes LangBlock(std::initializer_list<const char*> names) {
        // Tag 4096 is 0x1000, stored low byte first. The count fills only the low byte of its i16,
        // so this helper serves lists of up to 255 names. For {"English"} the result is 6 + 8 = 14
        // bytes.
        Bytes b = {0x00, 0x10, 0, 0, uint8_t(names.size()), 0};
        for (const char* n : names)
            b.insert(b.end(), n, n + std::strlen(n) + 1);
        return b;
    }
    // Fills in only the fields at offsets 12 to 21. The instance and save time before them and the
    // two tile counts at 22 and 24 stay 0; a test that needs those stores them itself.
    static Bytes Header(uint32_t kind, int16_t count, int16_t doc = -4, int16_t tileKind = 0) {
        Bytes b(28, 0);
        pbase::StoreU32(&b[12], kind);
        pbase::StoreI16(&b[16], count);
        pbase::StoreI16(&b[18], doc);
        pbase::StoreI16(&b[20], tileKind);
        return b;
    }
    // A block record holding bytes, as obtained from a data object.
    void Hold(CLIP_BLOCK* b, const Bytes& bytes) {
        // This data object ends with the call while the callers go on reading b, so the tests rely
        // on the record keeping its bytes alive without it.
        pui::ClipData d;
        d.Set(full, bytes);
        Clip_InitBlock(b);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(Clip_GetBlockFromObject(b, full, &d), nullptr);
    }
    uint32_t full = 0, local = 0;
    PROJ_HISTORY hist;
};

TEST_F(ClipBlockTest, HeaderFollowsTheLayoutAndKnowsItsOwnProject) {
    CLIP_HEADER h;
    // The 1 asks for the instance and save time to be filled in; with 0, as near the end of this
    // test, the instance stays 0.
    Clip_InitHeader(&h, OBJ_QSTNR_TILE, 1, 3, 2, 0);
    h.qstTiles = 2;
    h.gridTiles = 1;
    EXPECT_EQ(Clip_HeaderSize(&h, full), 28);
    Bytes out(28);
    uint8_t* p = out.data();
    Clip_WriteHeader(&h, full, &p);
    EXPECT_EQ(p, out.data() + 28);
    Bytes want(28, 0);
    // The header has four bytes for the instance, so a wider pointer is cut to its low 32 bits.
    pbase::StoreU32(&want[0], uint32_t(reinterpret_cast<uintptr_t>(App_GetInstance())));
    pbase::StoreU32(&want[4], 0x89ABCDEFu);
    pbase::StoreU32(&want[8], 0x01234567u);
    // A literal rather than OBJ_QSTNR_TILE, so that a change to the constant, which would alter
    // the stored format, fails here.
    pbase::StoreU32(&want[12], 0x8000);
    want[16] = 3;
    want[18] = 2;
    want[22] = 2;
    want[24] = 1;
    EXPECT_EQ(out, want);
    EXPECT_TRUE(Clip_IsOwnHeader(&h));

    // Read back from bytes built by hand; short data is not read.
    CLIP_HEADER r;
    const uint8_t* q = want.data();
    // 27 bytes are one short of a header. The cursor must stay put, because the next read starts
    // from the same q.
    EXPECT_EQ(Clip_ReadHeader(&r, full, &q, want.data() + 27), 0);
    EXPECT_EQ(q, want.data());
    EXPECT_EQ(Clip_ReadHeader(&r, local, &q, want.data() + 28), 1);
    EXPECT_EQ(r.kind, 0x8000u);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.gridTiles, 1);

    // Saved since the copy, or made by another instance: not own data.
    hist.saved += 1;
    EXPECT_FALSE(Clip_IsOwnHeader(&h));
    // Puts the save time back so that the next mismatch can come only from the instance.
    hist.saved -= 1;
    h.instance ^= 0x10;
    EXPECT_FALSE(Clip_IsOwnHeader(&h));
    EXPECT_FALSE(Clip_IsOwnHeader(nullptr));
    // Without a history record the time compared is 0.
    Proj_Get()->slot[PS_HISTORY] = nullptr;
    Clip_InitHeader(&h, OBJ_SCALE, 1, 1, -4, 0);
    // The OR of the two halves is 0 only when both are 0.
    EXPECT_EQ(h.savedLow | h.savedHigh, 0u);
    EXPECT_TRUE(Clip_IsOwnHeader(&h));
    Clip_InitHeader(&h, OBJ_SCALE, 0, 1, -4, 0);
    EXPECT_EQ(h.instance, 0u);

    // Header operations on other formats.
    EXPECT_EQ(Clip_HeaderSize(&h, kClipFmtText), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(ClipBlockTest, TaggedItems) {
    // The filler is not 0, so a zero byte that the writer forgot to store, such as the upper half
    // of a tag, is noticed.
    Bytes b(16, 0xEE);
    uint8_t* p = b.data();
    Clip_WriteTagged(&p, 4096, 2, 0, nullptr);
    EXPECT_EQ(p - b.data(), 6);
    const uint8_t data[3] = {7, 8, 9};
    Clip_WriteTagged(&p, 0x100000, -3, 3, data);
    // The first item takes 4 bytes of tag and 2 of value, 6 in all; the second takes 6 + 3 = 9
    // more, which ends it at 15.
    EXPECT_EQ(p - b.data(), 15);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 15),
              (Bytes{0, 0x10, 0, 0, 2, 0, 0, 0, 0x10, 0, 0xFD, 0xFF, 7, 8, 9}));

    const uint8_t* q = b.data();
    int16_t v = 0;
    uint8_t got[3] = {};
    // A foreign tag leaves the cursor for the next try at the same place.
    EXPECT_FALSE(Clip_ReadTagged(&q, b.data() + 15, 2, &v, 0, nullptr));
    EXPECT_EQ(q, b.data());
    EXPECT_TRUE(Clip_ReadTagged(&q, b.data() + 15, 4096, &v, 0, nullptr));
    EXPECT_EQ(v, 2);
    // An item that would run past the end is not read.
    EXPECT_FALSE(Clip_ReadTagged(&q, b.data() + 14, 0x100000, &v, 3, got));
    EXPECT_EQ(q, b.data() + 6);
    EXPECT_TRUE(Clip_ReadTagged(&q, b.data() + 15, 0x100000, &v, 3, got));
    EXPECT_EQ(v, -3);
    EXPECT_EQ(got[2], 9);
    EXPECT_EQ(q, b.data() + 15);

    struct Bad {
        int n;
        bool data;
        bool value;
    };
    // A negative length, a length with no buffer, and no place for the value. The tag at the start
    // does match 4096, so each refusal comes from the arguments and is reported as an error,
    // unlike a foreign tag or short data.
    for (Bad c : {Bad{-1, true, true}, Bad{2, false, true}, Bad{0, false, false}}) {
        q = b.data();
        EXPECT_FALSE(Clip_ReadTagged(&q, b.data() + 15, 4096, c.value ? &v : nullptr, c.n,
                                     c.data ? got : nullptr));
        EXPECT_EQ(TopErr(), 0xD005);
        Clear();
    }
    p = b.data();
    // Four bytes are promised but none supplied: the writer must not leave a half-written item, so
    // even the tag is held back and the cursor stays.
    Clip_WriteTagged(&p, 2, 0, 4, nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    EXPECT_EQ(p, b.data());
    Clear();
}

TEST_F(ClipBlockTest, BlockRecordOverTheLayersData) {
    CLIP_BLOCK b;
    Clip_InitBlock(&b);
    EXPECT_EQ(Clip_AllocBlock(&b, full, 0), nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    uint8_t* p = Clip_AllocBlock(&b, full, 5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + 5), Bytes(5, 0));
    EXPECT_EQ(b.size, 5);
    EXPECT_EQ(b.format, full);
    // Marks the last byte, so a hand-over that drops the end of the block is seen below.
    p[4] = 42;

    // A refused hand-over leaves the block with the record; the same b is put to a real source
    // just after.
    Clip_PutBlockToSource(&b, nullptr, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    pui::ClipData source;
    // Success passes the block to the source and empties the record, so the caller must not
    // release it afterwards.
    Clip_PutBlockToSource(&b, &source, 0);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.handle, nullptr);
    ASSERT_TRUE(source.Has(full));
    EXPECT_EQ(*source.Get(full), (Bytes{0, 0, 0, 0, 42}));
    // The record is now empty: nothing to hand over or release.
    Clip_PutBlockToSource(&b, &source, 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Clip_ReleaseBlock(&b);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();

    // The text block carries its zero; the layer keeps the text.
    char* t = reinterpret_cast<char*>(Clip_AllocBlock(&b, kClipFmtText, 4));
    // Copies four bytes: the three characters and the literal's own zero, filling the block
    // exactly.
    std::memcpy(t, "ab\r", 4);
    Clip_PutBlockToSource(&b, &source, 0);
    EXPECT_EQ(source.Text(), "ab\r");

    EXPECT_EQ(Clip_GetBlockFromObject(&b, local, &source), nullptr);
    EXPECT_EQ(b.size, 0);
    const uint8_t* got = Clip_GetBlockFromObject(&b, full, &source);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(b.size, 5);
    EXPECT_EQ(got[4], 42);
    Clip_ReleaseBlock(&b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(Clip_GetBlockFromObject(&b, full, nullptr), nullptr);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(ClipBlockTest, PeekPrefersTheLocalBlock) {
    CLIP_HEADER h;
    pui::ClipData d;
    EXPECT_EQ(Clip_PeekHeader(&h, full, &d), 0);
    Bytes f = Header(OBJ_QSTNR_TILE, 2, 1);
    Bytes l = Header(OBJ_QSTNR_TILE, 2, 7);
    d.Set(full, f);
    EXPECT_EQ(Clip_PeekHeader(&h, full, &d), 1);
    EXPECT_EQ(h.doc, 1);
    d.Set(local, l);
    // The full format is asked for, yet the header comes from the local block: doc is 7, not the 1
    // of the full block.
    EXPECT_EQ(Clip_PeekHeader(&h, full, &d), 1);
    EXPECT_EQ(h.doc, 7);
    EXPECT_EQ(Clip_PeekHeader(&h, kClipFmtText, &d), 0);
    // The failed peek clears the header, so the 7 from the call before cannot be mistaken for a
    // result.
    EXPECT_EQ(h.doc, 0);
    // A local block too short for a header.
    d.Set(local, Bytes(27, 1));
    // The full block is still in d, but it does not stand in for the short local one.
    EXPECT_EQ(Clip_PeekHeader(&h, local, &d), 0);
    EXPECT_EQ(h.kind, 0u);
}

TEST_F(ClipBlockTest, LanguagesTheProjectLacksMapToSlot255) {
    Languages({"English", "Francais"});
    Bytes block = Header(OBJ_SCALE, 0);
    // Order and letter case differ from the project's list on purpose: names are matched without
    // regard to case, and each entry of the map goes by the name's place in the block. FRANCAIS,
    // second here, finds slot 1.
    Bytes langs = LangBlock({"deutsch", "FRANCAIS", "English"});
    block.insert(block.end(), langs.begin(), langs.end());
    CLIP_BLOCK b;
    Hold(&b, block);
    CLIP_HEADER h;
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    ASSERT_EQ(Clip_OpenFullBlock(&b, &h, table, &p, &end), 1);
    // With a count of 0 nothing follows the languages, so the cursor they leave behind is already
    // the end.
    EXPECT_EQ(p, end);
    EXPECT_EQ(h.kind, uint32_t(OBJ_SCALE));
    EXPECT_EQ(table->pastedCount, 3);
    EXPECT_EQ(table->pasteMap[0], 255);
    EXPECT_EQ(table->pasteMap[1], 1);
    EXPECT_EQ(table->pasteMap[2], 0);
    Clip_ReleaseBlock(&b);
}

// Blocks from outside that the header or the language block make unsound:
// refused with -2, the paste map untouched and nothing left on the stack.
TEST_F(ClipBlockTest, MalformedBlocksAreRefused) {
    Languages({"English"});
    table->pastedCount = 1;
    table->pasteMap[0] = 0;
    Bytes langs = LangBlock({"English"});
    // The header is taken by value, so appending changes a copy and calls can be nested to join
    // three pieces.
    auto with = [&](Bytes h, const Bytes& rest) {
        h.insert(h.end(), rest.begin(), rest.end());
        return h;
    };
    Bytes tooMany = LangBlock({"English"});
    tooMany[4] = 17;
    Bytes noZero = {0x00, 0x10, 0, 0, 1, 0, 'E', 'n'};
    Bytes tileCounts = Header(OBJ_QSTNR_TILE, 1, 1);
    // One question tile and one grid tile make 2, more than the header's count of 1.
    pbase::StoreI16(&tileCounts[22], 1);
    pbase::StoreI16(&tileCounts[24], 1);
    struct Case {
        const char* what;
        Bytes block;
    };
    // Each case is meant to fail for its own reason, so the filler is chosen to fit: six bytes a
    // scale and seven a tile. Three scales would need 18 bytes and get 17, while the 30000 tiles
    // have all their bytes and fail on the limit.
    const Case cases[] = {
        {"shorter than a header", Bytes(20, 0)},
        {"header alone", Header(OBJ_SCALE, 1)},
        {"unknown object kind", with(Header(0x77, 1), with(langs, Bytes(16, 0)))},
        {"negative count", with(Header(OBJ_SCALE, -1), langs)},
        {"count beyond the bytes", with(Header(OBJ_SCALE, 3), with(langs, Bytes(17, 0)))},
        {"tile count beyond the limit",
         with(Header(OBJ_PAGE_TILE, 30000), with(langs, Bytes(7 * 30000, 0)))},
        {"tile counts beyond the count", with(tileCounts, with(langs, Bytes(7, 0)))},
        {"tile kind out of range", with(Header(OBJ_PAGE_TILE, 1, 1, 40), with(langs, Bytes(7, 0)))},
        {"too many languages", with(Header(OBJ_SCALE, 0), tooMany)},
        {"language name without its zero", with(Header(OBJ_SCALE, 0), noZero)},
        {"no language block", with(Header(OBJ_SCALE, 1), Bytes(6, 0))},
    };
    for (const Case& c : cases) {
        CLIP_BLOCK b;
        Hold(&b, c.block);
        CLIP_HEADER h{};
        const uint8_t* p = nullptr;
        const uint8_t* end = nullptr;
        EXPECT_EQ(Clip_OpenFullBlock(&b, &h, table, &p, &end), -2) << c.what;
        EXPECT_EQ(p, nullptr) << c.what;
        EXPECT_EQ(table->pastedCount, 1) << c.what;
        EXPECT_EQ(table->pasteMap[0], 0) << c.what;
        // Bad data from outside is refused through the return value alone; the error stack is kept
        // for faults of the program.
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << c.what;
        Clear();
        Clip_ReleaseBlock(&b);
    }
    // The sound form of the same opens.
    CLIP_BLOCK b;
    Hold(&b, with(Header(OBJ_SCALE, 1), with(langs, Bytes(6, 0))));
    CLIP_HEADER h{};
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    EXPECT_EQ(Clip_OpenFullBlock(&b, &h, table, &p, &end), 1);
    // The cursor stops right after the language names, leaving the six bytes of the one scale to
    // the caller.
    EXPECT_EQ(end - p, 6);
    Clip_ReleaseBlock(&b);
    // A block of another format is no full block.
    pui::ClipData d;
    d.Set(local, Bytes(40, 0));
    Clip_InitBlock(&b);
    ASSERT_NE(Clip_GetBlockFromObject(&b, local, &d), nullptr);
    EXPECT_EQ(Clip_OpenFullBlock(&b, &h, table, &p, &end), -2);
    Clip_ReleaseBlock(&b);
}

// Adds what a real scale copy and paste needs: a list with the built-in scales, object counts over
// that list, and a window to own messages.
class ClipScaleTest : public ClipBlockTest {
protected:
    void SetUp() override {
        ClipBlockTest::SetUp();
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9951 \"Owner\" 300 200 { }", "clip", &err)) << err;
        ASSERT_TRUE(owner.Create());
        Scale_CreateList(&list);
        Scale_AddBuiltIns(list, 0, 0);
        TestCounts_Install(list);
        Languages({"English"});
    }
    void TearDown() override {
        // The counts were installed over the list, so they are removed while it still exists.
        TestCounts_Remove();
        Scale_FreeList(&list);
        owner.DestroyWindow();
        ClipBlockTest::TearDown();
    }
    SCALE_LIST* list = nullptr;
    pui::Dialog owner{9951};
};

// The scale copy opens with the header of an object-tree copy of one scale.
TEST_F(ClipScaleTest, ScaleCopyWritesTheHeader) {
    ASSERT_EQ(Scale_CopyToClipboard(list, 3), 1);
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    const Bytes* b = clip.Get(full);
    ASSERT_TRUE(b);
    // Header, language item, "English" with its zero, the scale's tagged item, then at least 96
    // bytes more.
    ASSERT_GE(b->size(), 28u + 6 + 8 + 6 + 96);
    Bytes want = Header(OBJ_SCALE, 1);
    pbase::StoreU32(&want[0], uint32_t(reinterpret_cast<uintptr_t>(App_GetInstance())));
    pbase::StoreU32(&want[4], 0x89ABCDEFu);
    pbase::StoreU32(&want[8], 0x01234567u);
    EXPECT_EQ(Bytes(b->begin(), b->begin() + 28), want);
    EXPECT_EQ(Bytes(b->begin() + 28, b->begin() + 42), LangBlock({"English"}));
    EXPECT_EQ(pbase::LoadU32(b->data() + 42), 8u);
    EXPECT_EQ(pbase::LoadI16(b->data() + 46), 3);
    // Mode 1 finds the identical scale and gives its number, 3, instead of adding a copy; the
    // count at the end of the test confirms that.
    EXPECT_EQ(Scale_PasteFromClipboard(list, 0, 1, &owner), 3);

    // A block of another kind is not pasted as a scale.
    Bytes other = *b;
    pbase::StoreU32(&other[12], OBJ_TXSTY);
    // b points into clip, so it is not used after this replaces the block.
    clip.Set(full, other);
    ASSERT_TRUE(pui::ClipboardSet(clip));
    EXPECT_EQ(Scale_PasteFromClipboard(list, 0, 2, &owner), -2);
    EXPECT_EQ(list->count, kScBuiltInCount);
    pui::ClipboardClear();
}

// Mutated copies of a sound block (header, languages, a checkbox scale):
// each is either pasted or refused, never read past its end, and a refusal
// leaves the list as it was.
TEST_F(ClipScaleTest, MutatedBlocksNeverCrash) {
    // The pasted scales pile up past the scale limit, whose box is not what
    // this test is about: the scales go uncounted.
    TestCounts_Scales() = nullptr;
    int n = 0;
    for (int i = 1; i <= list->count && !n; ++i)
        if (std::strcmp(Scale_GetRecord(list, i)->name, "Yes/No (Unordered)") == 0) n = i;
    ASSERT_GT(n, 0);
    ASSERT_EQ(Scale_CopyToClipboard(list, n), 1);
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    const Bytes sound = *clip.Get(full);
    pui::ClipboardClear();

    // A fixed seed and plain remainders give the same rounds with every standard library, so the
    // round number in a failure is enough to repeat it.
    std::mt19937 rng(20261215);
    int pasted = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes m = sound;
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Taken anew for each edit, since an earlier one may have cut the block short. Cuts
            // keep at least one byte, so the remainder is never by 0.
            size_t at = rng() % m.size();
            switch (rng() % 4) {
            case 0:
                m[at] = uint8_t(rng());
                break;
            case 1:
                m[at] ^= uint8_t(1u << (rng() % 8));
                break;
            case 2:
                m.resize(at ? at : 1);
                break;
            default:
                pbase::StoreI32(&m[at < m.size() - 4 ? at : 0], int32_t(rng()));
                break;
            }
        }
        // Pasted scales stay in the list from round to round, so each round is measured against
        // the count it started with.
        int before = list->count;
        CLIP_BLOCK b;
        Hold(&b, m);
        CLIP_HEADER h;
        const uint8_t* p = nullptr;
        const uint8_t* end = nullptr;
        int r = -2;
        // h has no value until the open succeeds, so the kind is tested only after that.
        if (Clip_OpenFullBlock(&b, &h, table, &p, &end) == 1 && h.kind == OBJ_SCALE) {
            r = Scale_FromClip(list, full, &p, end, 0, 2, &owner);
            EXPECT_LE(p, end);
        }
        Clip_ReleaseBlock(&b);
        Clear();
        // A number above the old count means a scale was added, and by exactly one. Everything
        // else, including a block that did not open and left r at -2, must leave the count alone.
        if (r > before) {
            ++pasted;
            EXPECT_EQ(list->count, before + 1);
        } else {
            ++refused;
            EXPECT_EQ(list->count, before) << "round " << round;
        }
    }
    // Both outcomes have to occur, or the run would have tested only one of the two paths.
    EXPECT_GT(pasted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
