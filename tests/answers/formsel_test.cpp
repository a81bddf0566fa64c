// Form selects as the project keeps them: the list and its broadcasts, the
// project-file section against its layout, the clipboard item, the edit set
// and the sample weights.
#include <cmath>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../tiles/txsty_fixture.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "formsel_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "project/projchange.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "report/edit_kinds.h"
#include "report/item_lookup.h"
#include "report/rescale.h"
#include "tiles/tile_clip.h"

namespace {

std::string RuleOf(const FORM_SEL* s) {
    return s && s->rule ? s->rule : "";
}

Bytes Text(const char* t) {
    return Bytes(t, t + std::strlen(t) + 1);
}

} // namespace

TEST_F(FormSelTest, TheListRefusesAFullInsertAndADeleteInUseAndMovesAsTold) {
    // Number 0 is answered quietly, while 1 in an empty list puts an error on the stack.
    EXPECT_EQ(FormSel_Get(List(), 0), nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(FormSel_Get(List(), 1), nullptr);
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrs();

    for (int i = 1; i <= 6; ++i)
        AddSel(std::to_string(i).c_str(), "Q1 = 1");
    // The second argument is the place to insert before, the third the select to move: 1 2 3 4 5 6
    // becomes 1 3 4 2 5 6. Place 0 in the next move means the end, giving 3 4 2 5 6 1.
    ASSERT_EQ(FormSel_Move(List(), 5, 2), 0);
    EXPECT_STREQ(Sel(4)->name, "2");
    ASSERT_EQ(FormSel_Move(List(), 0, 1), 0);
    EXPECT_STREQ(Sel(6)->name, "1");

    // A select named by another's rule stays.
    const int named = AddSel("Named", "Q2 = \"x\"");
    AddSel("User", ("FS" + std::to_string(named) + " = T").c_str());
    EXPECT_NE(FormSel_Delete(List(), named), 0);
    EXPECT_EQ(TopError(), 0xD010);
    ClearErrs();
    // The user has to go first, since its rule is what holds the named select in the list.
    EXPECT_EQ(FormSel_Delete(List(), named + 1), 0);
    EXPECT_EQ(FormSel_Delete(List(), named), 0);

    while (List()->count < kFormSelMax)
        AddSel(nullptr, "Q1 = 2");
    EXPECT_EQ(AddSel("one too many", "Q1 = 3"), 0);
    EXPECT_EQ(TopError(), 0xD009);
    ClearErrs();
}

TEST_F(FormSelTest, RenumberingRewritesTheReferencesOfItsKind) {
    const int a = AddSel("A", "Q3 = 1 AND Q2 = \"Q3\"");
    const int b = AddSel("B", "Q9 = 1 OR R1(Q1) = 2");
    const int c = AddSel("C", "FS2 = True");
    ASSERT_EQ(FormSel_Update(Sel(a)), 0);
    // Question numbers from 3 up move by one, but the Q3 inside quotes is answer text and stays.
    Proj_RenumberItems(KIND_QST, 0, 3); // a question before question 3
    EXPECT_EQ(RuleOf(Sel(a)), "Q4 = 1 AND Q2 = \"Q3\"");
    EXPECT_FALSE(Sel(a)->flags & FORMSEL_EVALUATED);
    EXPECT_EQ(RuleOf(Sel(b)), "Q10 = 1 OR R1(Q1) = 2"); // the text grows
    // New number 0 stands for a deletion: the rule stays whole and now refers to R0.
    Proj_RenumberItems(KIND_RESCALE, 1, 0);             // the rescale deleted
    EXPECT_EQ(RuleOf(Sel(b)), "Q10 = 1 OR R0(Q1) = 2");
    // A select inserted before select 2, with its broadcasts.
    FORM_SEL s;
    FormSel_InitRecord(&s);
    s.rule = projutil::DupStr(&mu, "Q1 = 4");
    // The last argument is 0 where AddSel passes 1, so this insert sends its broadcasts. C moves
    // from 3 to 4, and its FS2 becomes FS3 because B, the select it names, moved from 2 to 3.
    EXPECT_EQ(FormSel_Insert(List(), &s, 2, 0), 2);
    EXPECT_EQ(RuleOf(Sel(c + 1)), "FS3 = True");
    // The weighting list's questions follow too.
    uint8_t* w = Targets(50, 50);
    FormSel_SetWeights(Sel(1), w);
    FormWgt_Free(&w);
    // Deleting question 1 moves the list's question 4 down to 3. The select reads its own list
    // here, as the caller's block was freed above.
    Proj_RenumberItems(KIND_QST, 1, 0);
    EXPECT_EQ(FormWgt_Question(Sel(1)->weights, 0), 3);
}

TEST_F(FormSelTest, ItemNoticesReachTheSelectsThatUseTheItem) {
    const int one = AddSel("One", "Q1 = 1");
    const int user = AddSel("User", "FS1 = T AND Q5 > 1");
    const int other = AddSel("Other", "Q2 = \"a\"");
    for (int n : {one, user, other})
        ASSERT_EQ(FormSel_Update(Sel(n)), 0);
    EXPECT_TRUE(Proj_IsItemInUse(KIND_QST, 1));
    EXPECT_TRUE(Proj_IsItemInUse(KIND_FORM_SEL, one));
    EXPECT_FALSE(Proj_IsItemInUse(KIND_FORM_SEL, user));
    Proj_NotifyItemChanged(KIND_QST, 1);
    EXPECT_FALSE(Sel(one)->flags & FORMSEL_EVALUATED);
    EXPECT_FALSE(Sel(user)->flags & FORMSEL_EVALUATED); // through FS1
    EXPECT_TRUE(Sel(other)->flags & FORMSEL_EVALUATED);
    // Selects naming each other are each told once.
    AddSel("A", "FS5 = T");
    AddSel("B", "FS4 = T");
    // The two rules form a ring, from 4 to 5 and back to 4, and the notice has to end in spite of
    // it.
    Proj_NotifyItemChanged(KIND_FORM_SEL, 4);

    // Edits of a rescale the rule uses, and of an answered question the
    // weights use, ask for a check.
    const int r = AddSel("R", "R1(Q1) = 1");
    FormSel_MarkItemUsers(List(), KIND_RESCALE, 1);
    EXPECT_TRUE(Sel(r)->flags & FORMSEL_RECHECK);
    EXPECT_FALSE(Sel(one)->flags & FORMSEL_RECHECK);
    uint8_t* w = Targets(50, 50);
    FormSel_SetWeights(Sel(other), w);
    FormWgt_Free(&w);
    // The rule of this select names only Q2, so the check flag can come only from its weights,
    // which hold 2 boxes for Q4 while the scale now has 3.
    Scale_GetRecord(static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]), single)->boxCount = 3;
    FormSel_MarkItemUsers(List(), KIND_SCALE, single);
    EXPECT_TRUE(FormWgt_Flags(Sel(other)->weights) & WGT_CHECK);
}

// ---- the project-file section ----

class FormSelFileTest : public FormSelTest {
protected:
    Bytes Write(const FORM_SEL_LIST* l) {
        MemIO io(5001);
        EXPECT_EQ(FormSel_WriteSection(l, io), 0);
        return io.out;
    }
    int Read(const Bytes& b, FORM_SEL_LIST** out, int rev = 5001) {
        MemIO io(rev, b);
        return FormSel_ReadSection(io, out);
    }
    // A section of one select with the given weighting block.
    static Bytes One(const Bytes& weights, int16_t count = 1) {
        // The count is written low byte first and is independent of the body, which always holds
        // one select. That lets a case claim 2001 selects, or -1 as two 0xFF bytes.
        Stream s;
        s.Sized({uint8_t(count), uint8_t(count >> 8)});
        s.Block(Text("Men"));
        s.Block(Text("Q4 == 1")); // whole heap steps of 4 bytes
        s.Block(weights);
        s.Checksum();
        return s.bytes;
    }
    // A weighting list: the head, then the boxes as given.
    static Bytes Weights(uint16_t flags, int entries, int16_t q, uint8_t boxes,
                         const std::vector<float>& values) {
        // The head takes 24 bytes and the values follow as 4-byte floats. Only entry 0 gets a
        // question and a box count.
        Bytes b(24, 0);
        pbase::StoreU32(&b[0], 0xDEADBEEF); // a stale pointer place
        pbase::StoreU16(&b[4], flags);
        pbase::StoreU16(&b[6], uint16_t(entries));
        pbase::StoreI16(&b[8], q);
        b[20] = boxes;
        for (float v : values) {
            uint8_t f[4];
            pbase::StoreF32(f, v);
            b.insert(b.end(), f, f + 4);
        }
        return b;
    }
};

TEST_F(FormSelFileTest, TheSectionHoldsCountNameRuleAndWeights) {
    EXPECT_EQ(Write(List()), (Bytes{2, 0, 0, 0, 2, 0, 0, 0}));
    // 0x40 is a stray flag bit and the block starts with a stale pointer place; reading has to
    // clear both and keep the rest.
    const Bytes w = Weights(WGT_SHORT | WGT_COMPUTED | 0x40, 1, 4, 2, {1.5f, 0.5f});
    FORM_SEL_LIST* back = nullptr;
    ASSERT_EQ(Read(One(w), &back), 0);
    ASSERT_EQ(back->count, 1);
    FORM_SEL* s = &back->recs[0];
    EXPECT_STREQ(s->name, "Men");
    EXPECT_STREQ(s->rule, "Q4 == 1");
    EXPECT_FALSE(s->flags & FORMSEL_EVALUATED);
    EXPECT_EQ(FormWgt_Flags(s->weights), WGT_SHORT | WGT_COMPUTED); // bits 3-15 cleared
    EXPECT_EQ(pbase::LoadU32(s->weights), 0u);
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(s->weights, 0, 2), 0.5f);
    // Written again: the same bytes but for the pointer place and the flags.
    Stream fixed;
    fixed.Sized({1, 0});
    fixed.Block(Text("Men"));
    fixed.Block(Text("Q4 == 1"));
    Bytes wb = Weights(WGT_SHORT | WGT_COMPUTED, 1, 4, 2, {1.5f, 0.5f});
    pbase::StoreU32(&wb[0], 0);
    fixed.Block(wb);
    fixed.Checksum();
    EXPECT_EQ(Write(back), fixed.bytes);
    FormSel_FreeList(&back);
}

// Each case spoils one thing, and the reader must return 3 and hand back no list. In the box case
// the head claims 9 boxes while 2 values follow; in the head case 20 bytes stand where 24 are
// needed.
TEST_F(FormSelFileTest, DamagedSectionsGiveThree) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"count past the limit", One({}, 2001)},
        {"negative count", One({}, -1)},
        {"four entries", One(Weights(0, 4, 4, 2, {1, 2, 3, 4}))},
        {"boxes past the block", One(Weights(WGT_SHORT, 1, 4, 9, {1, 2}))},
        {"head cut short", One(Bytes(20, 0))},
        {"rule without its zero",
         [] {
             Stream s;
             s.Sized({1, 0});
             s.Block(Text("Men"));
             s.Block({'Q', '1', '=', '1'}); // a whole heap step, no zero
             s.Block({});
             s.Checksum();
             return s.bytes;
         }()},
        {"checksum",
         [] {
             // The section ends with its checksum, so a flipped bit in the last byte leaves the
             // contents intact and makes only the sum wrong.
             Bytes b = One({});
             b.back() ^= 1;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        FORM_SEL_LIST* back = nullptr;
        EXPECT_EQ(Read(c.bytes, &back), 3) << c.what;
        EXPECT_EQ(back, nullptr) << c.what;
        ClearErrs();
    }
}

TEST_F(FormSelFileTest, OldWeightingBlocksAreConverted) {
    // Byte 0 bit 0 the 4-byte kind; questions at 4, 6, 8; box counts at 16,
    // 17, 18; box d of entry k at 12 + 4(d + c).
    Bytes old(12 + 4 * 6, 0);
    old[0] = 1;
    pbase::StoreI16(&old[4], 4);
    pbase::StoreI16(&old[6], 0); // unused, its boxes still counted before
    pbase::StoreI16(&old[8], 4);
    // Here c is the number of boxes in the entries before. Entry 1 has c = 0, so its box 2 lies at
    // 12 + 4 * 2 = 20. Entry 3 has c = 2 + 1 = 3, so its boxes lie at 28 and 32, the last 8 of the
    // 36 bytes.
    old[16] = 2;
    old[17] = 1;
    old[18] = 2;
    // The first box's place is the box counts' own.
    for (int i = 2; i <= 5; ++i)
        pbase::StoreF32(&old[size_t(12 + 4 * i)], float(i));
    Stream s;
    s.wordBlocks = true;
    s.Sized({1, 0});
    s.Block(Text("Old"));
    s.Block(Text("Q4 = 1"));
    s.Block(old);
    s.Checksum();
    FORM_SEL_LIST* back = nullptr;
    ASSERT_EQ(Read(s.bytes, &back, 2900), 0);
    uint8_t* w = back->recs[0].weights;
    ASSERT_NE(w, nullptr);
    // The unused middle entry is dropped, so old entry 3 becomes index 1. Box 1 of the first entry
    // is not compared, because its bytes 16 to 19 hold the box counts.
    EXPECT_EQ(FormWgt_EntryCount(w), 2);
    EXPECT_EQ(FormWgt_Flags(w), WGT_SHORT);
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(w, 0, 2), 2.0f);
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(w, 1, 1), 4.0f); // after entry 2's box
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(w, 1, 2), 5.0f);
    FormSel_FreeList(&back);
    // Box values past the old block are refused.
    old[18] = 40;
    Stream t;
    t.wordBlocks = true;
    t.Sized({1, 0});
    t.Block(Text("Old"));
    t.Block(Text("Q4 = 1"));
    t.Block(old);
    t.Checksum();
    EXPECT_EQ(Read(t.bytes, &back, 2900), 3);
    ClearErrs();
}

// ---- the clipboard ----

class FormSelClipTest : public FormSelTest {
protected:
    void SetUp() override {
        FormSelTest::SetUp();
        full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
        App_GetStart()->clipFormatFull = uint16_t(full);
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9954 \"Owner\" 300 200 { }", "fs clip", &err))
            << err;
        ASSERT_TRUE(owner.Create());
        LANG_TABLE* t = Lang_ProjectTable();
        ASSERT_NE(t, nullptr);
        t->pastedCount = 1;
        t->pasteMap[0] = 0;
        OBJ_COUNT_HOOKS c{};
        c.managerCount = FormSel_ManagerCount;
        App_SetObjCountHooks(&c);
    }
    void TearDown() override {
        // The hooks and the format number belong to the application and not to the project, so
        // they are put back here, before the base class tears down.
        App_SetObjCountHooks(nullptr);
        owner.DestroyWindow();
        App_GetStart()->clipFormatFull = 0;
        FormSelTest::TearDown();
    }
    Bytes Copy(int n) {
        // Sized first, then written: the cursor check below holds FormSel_SizeClip and
        // FormSel_ToClip to the same byte count.
        Bytes b(size_t(FormSel_SizeClip(List(), full, n)));
        uint8_t* c = b.data();
        FormSel_ToClip(List(), full, &c, n);
        EXPECT_EQ(size_t(c - b.data()), b.size());
        return b;
    }
    // Offers at most len bytes of the item, so that a test can cut it short. The result is a
    // select number, 0 when the item holds nothing, -1 when no select is found or added, or -2 for
    // malformed data; used tells how far the read cursor moved.
    int Paste(const Bytes& b, int mode, size_t* used = nullptr, size_t len = SIZE_MAX) {
        const uint8_t* p = b.data();
        const uint8_t* end = b.data() + std::min(len, b.size());
        int r = FormSel_FromClip(List(), full, &p, end, 0, mode, &owner);
        if (used) *used = size_t(p - b.data());
        return r;
    }
    uint32_t full = 0;
    pui::Dialog owner{9954};
};

TEST_F(FormSelClipTest, PastesReuseCopyOrOnlyLook) {
    uint8_t* w = nullptr;
    ASSERT_EQ(FormWgt_New(&w, 1, 2), 0);
    FormWgt_SetEntry(w, 0, 4, 0, 2);
    *FormWgt_WeightAt(w, 0, 1) = 2;
    const int men = AddSel("Men", "Q4 = 1", w);
    const Bytes b = Copy(men);
    // Modes 1 and 3 find the identical select and return its number without adding one; mode 2
    // adds a copy, which becomes number 2.
    EXPECT_EQ(Paste(b, 1), men);
    EXPECT_EQ(Paste(b, 3), men);
    EXPECT_EQ(Paste(b, 2), 2);
    EXPECT_STREQ(Sel(2)->name, "Copy of Men");
    EXPECT_EQ(RuleOf(Sel(2)), "Q4 = 1");
    EXPECT_TRUE(FormWgt_Flags(Sel(2)->weights) & WGT_COMPUTED); // arrives computed
    EXPECT_EQ(FormWgt_Question(Sel(2)->weights, 0), 4);
    // Changed here, the select is not found any more.
    Sel(1)->name = projutil::FreeBlk(&mu, Sel(1)->name);
    Sel(2)->name = projutil::FreeBlk(&mu, Sel(2)->name);
    EXPECT_EQ(Paste(b, 3), -1);
    // An empty rule travels as nothing.
    const int empty = AddSel("Empty", nullptr);
    // The item is 6 bytes long. A paste returns 0 for it but still steps over all 6, which leaves
    // the cursor at whatever follows.
    EXPECT_EQ(Copy(empty).size(), 6u);
    size_t used = 0;
    EXPECT_EQ(Paste(Copy(empty), 1, &used), 0);
    EXPECT_EQ(used, 6u);
}

TEST_F(FormSelClipTest, MalformedItemsAndAFullListAddNothing) {
    const int men = AddSel("Men", "Q4 = 1");
    const Bytes b = Copy(men);
    const int count = List()->count;
    // Each cut, from 0 bytes to one short of the whole, must give -2 with the read cursor unmoved
    // and the error stack empty.
    for (size_t len = 0; len < b.size(); ++len) {
        size_t used = 99;
        EXPECT_EQ(Paste(b, 2, &used, len), -2) << len;
        EXPECT_EQ(used, 0u) << len;
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << len;
    }
    EXPECT_EQ(List()->count, count);
    Bytes other = b;
    pbase::StoreU32(other.data(), 256);
    EXPECT_EQ(Paste(other, 2), -2);
    while (List()->count < kFormSelMax)
        AddSel(nullptr, "Q1 = 2");
    pui::testing::Script script;
    // The refusal for a full list shows a message, so its button press has to be scripted before
    // the paste.
    script.Press(5001, pui::kIdOk);
    EXPECT_EQ(Paste(b, 2), -1);
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(List()->count, kFormSelMax);
}

// ---- the edit set ----

TEST_F(FormSelTest, TheEditSetChecksAndCommits) {
    const int a = AddSel("A", "Q1 = 1");
    AddSel("B", "FS1 = T");
    RPT_EDIT_SET* set = nullptr;
    int mode = 2;
    ASSERT_EQ(FormSel_BeginEdit(List(), &set, &mode, a), 0);
    FORM_SEL* w = static_cast<FORM_SEL*>(set->work);
    int pos = 0;
    struct Case {
        const char* rule;
        int code, position;
    } cases[] = {
        {"  ", 12, 0},
        {"FS2 = T", 10, 4}, // select 2 names select 1 back
        {"Q1 = 9", 1, 5},
        {" Q1 = 3 ", 0, 0},
    };
    // Positions count from 0: in "Q1 = 9" the 9, outside the rating's 1 to 5, stands at 5. The
    // last case also shows that a good rule sets the position back to 0 after the case before it
    // left 5.
    for (const Case& c : cases) {
        w->rule = projutil::FreeBlk(&mu, w->rule);
        w->rule = projutil::DupStr(&mu, c.rule);
        EXPECT_EQ(FormSel_CheckEdit(List(), set, &pos), c.code) << c.rule;
        EXPECT_EQ(pos, c.position) << c.rule;
    }
    EXPECT_EQ(RuleOf(w), "Q1 = 3"); // trimmed
    ASSERT_EQ(FormSel_CommitEdit(List(), &set), 0);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(RuleOf(Sel(a)), "Q1 = 3");
    EXPECT_EQ(List()->count, 2);

    // Mode 5 starts from a copy: the target is 3, one past the two selects, and the commit appends
    // it.
    mode = 5;
    ASSERT_EQ(FormSel_BeginEdit(List(), &set, &mode, a), 0);
    EXPECT_STREQ(static_cast<FORM_SEL*>(set->work)->name, "Copy of A");
    EXPECT_EQ(set->target, 3);
    ASSERT_EQ(FormSel_CommitEdit(List(), &set), 0);
    EXPECT_EQ(List()->count, 3);

    // Without a rule only weights may be saved.
    mode = 1;
    ASSERT_EQ(FormSel_BeginEdit(List(), &set, &mode, 0), 0);
    // Even a refused commit ends the edit and nulls the set, so the weights-only check needs a new
    // one.
    EXPECT_NE(FormSel_CommitEdit(List(), &set), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrs();
    EXPECT_EQ(set, nullptr);
    ASSERT_EQ(FormSel_BeginEdit(List(), &set, &mode, 0), 0);
    uint8_t* t = Targets(50, 50);
    FormSel_SetWeights(static_cast<FORM_SEL*>(set->work), t);
    FormWgt_Free(&t);
    EXPECT_EQ(FormSel_CheckEdit(List(), set, &pos), 0);
    FormSel_EndEdit(List(), &set);
    EXPECT_EQ(set, nullptr);
}

// ---- sample weights ----

TEST_F(FormSelTest, TargetsGiveTheWeightsOfEachAnswer) {
    // Forms 1 to 30 chose box 1 and forms 31 to 100 box 2. Of these 100 forms, box 1 should stand
    // for 60, so 60 / 30 = 2, and box 2 for 40, so 40 / 70 = 0.5714286. The voided form 5 counts
    // among the 30.
    const int n = AddSel("All", nullptr, Targets(60, 40));
    EXPECT_EQ(FormSel_Update(Sel(n)), 0);
    uint8_t* w = Sel(n)->weights;
    EXPECT_TRUE(FormWgt_Flags(w) & WGT_COMPUTED);
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(w, 0, 1), 2.0f);
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(w, 0, 2), 0.5714286f);
    float wt = 0;
    EXPECT_EQ(FormWgt_GetFormWeight(w, 1, &wt), 0);
    EXPECT_FLOAT_EQ(wt, 2.0f);
    EXPECT_EQ(FormWgt_GetFormWeight(w, 31, &wt), 0);
    EXPECT_FLOAT_EQ(wt, 0.5714286f);
    EXPECT_EQ(FormWgt_GetFormWeight(w, 101, &wt), 0); // did not answer
    EXPECT_EQ(wt, 0.0f);

    // The scale gained a box: the list asks for a check, and the select
    // refuses to evaluate.
    Scale_GetRecord(static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]), single)->boxCount = 3;
    // The list was made for 2 boxes and the scale now has 3. From here a form's weight comes back
    // as a neutral 1 together with the check code.
    FormWgt_RefreshBoxes(w);
    EXPECT_EQ(FormWgt_GetFormWeight(w, 1, &wt), FSP_WGT_CHECK);
    EXPECT_EQ(wt, 1.0f);
    FormSel_Invalidate(Sel(n));
    EXPECT_EQ(FormSel_Update(Sel(n)), FSP_WGT_MISMATCH);
}

TEST_F(FormSelTest, ATargetThatNoPassingFormChoseFailsEveryForm) {
    // The rule lets only box 1 forms pass, so the target of 40 for box 2 has no form to carry it.
    // The error belongs to the whole select: form 1, which meets the rule, gets it too.
    const int n = AddSel("Box 1", "Q4 = 1", Targets(60, 40));
    EXPECT_EQ(FormSel_Update(Sel(n)), FSP_WGT_NO_ANSWERS);
    for (int f : {1, 31, 101})
        EXPECT_EQ(FormSel_TestForm(Sel(n), f), FSP_WGT_NO_ANSWERS);
    // A select with weights cannot be named by another rule.
    EXPECT_EQ(Rule_ErrKind(Compile("FS1 = T")), 9);
    const int user = AddSel("User", "FS1 = T");
    EXPECT_EQ(FormSel_Update(Sel(user)), FSP_NESTED_WEIGHTS);
    EXPECT_EQ(FormSel_TestForm(Sel(user), 3), FSP_NESTED_WEIGHTS); // for every form
}

TEST_F(FormSelTest, TypedWeightsStandThroughUpdates) {
    uint8_t* w = nullptr;
    ASSERT_EQ(FormWgt_New(&w, 1, 2), 0);
    FormWgt_SetEntry(w, 0, 4, 0, 2);
    *FormWgt_WeightAt(w, 0, 1) = 3;
    *FormWgt_WeightAt(w, 0, 2) = 0.25f;
    const int n = AddSel("Typed", "Q4 = 2", w);
    // Box 1 has a weight but no passing form. Unlike with targets that is no error, since typed
    // weights are not worked out from the answers.
    EXPECT_EQ(FormSel_Update(Sel(n)), 0);
    FormSel_Invalidate(Sel(n));
    EXPECT_EQ(FormSel_Update(Sel(n)), 0);
    float wt = 0;
    EXPECT_EQ(FormWgt_GetFormWeight(Sel(n)->weights, 40, &wt), 0);
    EXPECT_FLOAT_EQ(wt, 0.25f);
    // Passing forms are counted without their weights: 70, not 70 * 0.25 = 17.5.
    EXPECT_EQ(Sel(n)->formsPass, 70);
    // The percent of passing forms per answer of the single checkbox.
    double pct[2] = {};
    int passing = 0, kind = 0, pos = 0;
    FORM_SEL work;
    FormSel_CopySelect(Sel(n), &work, 0);
    EXPECT_EQ(FormSel_Test(&work, 0, 4, pct, &passing, &kind, &pos), 0);
    EXPECT_EQ(passing, 70);
    EXPECT_DOUBLE_EQ(pct[1], 100.0);
    FormSel_FreeRecord(&work);
}

// ---- the application's hooks ----

TEST_F(FormSelTest, TheApplicationReachesTheSelectsThroughItsHooks) {
    // The hooks are shared by the whole application, so the two resets at the end keep them from
    // reaching later tests.
    FormSel_InstallHooks();
    AddSel("Men", "Q4 = 1");
    AddSel("Women", "Q4 = 2");
    const ITEM_LOOKUP& look = Rpt_ItemLookup();
    ASSERT_NE(look.formSelCount, nullptr);
    EXPECT_EQ(look.formSelCount(), 2);
    EXPECT_STREQ(look.formSelName(2), "Women");
    EXPECT_EQ(look.formSelName(3), nullptr);
    EXPECT_EQ(Edit_KindCount(OBJ_FORM_SEL), 2);
    int count = 0;
    EXPECT_TRUE(FormSel_ManagerCount(OBJ_FORM_SEL, &count));
    EXPECT_EQ(count, 2);
    // The notice of an edited question with answers reaches the project's
    // selects.
    const int r = AddSel("R", "Q4 = 1 OR Q1 = 2");
    Qst_Get(Qst_ProjectStore(), 1)->flags |= 0x48;
    // R names Q1 and gets the flag; select 1 names only Q4 and must stay unmarked.
    FormSel_MarkItemUsers(FormSel_ProjectList(), KIND_QST, 1);
    EXPECT_TRUE(Sel(r)->flags & FORMSEL_RECHECK);
    EXPECT_FALSE(Sel(1)->flags & FORMSEL_RECHECK);
    Rpt_ResetItemLookup();
    Edit_ResetKinds();
}
