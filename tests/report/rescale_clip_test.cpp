// The rescale's clipboard item: the three paste modes, the scale it brings,
// the object limit and malformed items.
#include "clip_fixture.h"
#include "questionnaire/scale_clip.h"
#include "questionnaire/scale_edit.h"

namespace {

// Copies rescales out of a list as clipboard bytes and pastes them into the fixture's list,
// checking what is found, added or refused. Most tests build the copied rescale in a second list,
// so the receiving list starts without a match. Copy turns that list's rescale into bytes; Paste
// reads them back and gives both the result and the number of bytes consumed. A positive result is
// the rescale's number in the receiving list. The second list is made after the base fixture is up
// and freed before it goes down.
class RescaleClipTest : public ReportClipTest {
protected:
    void SetUp() override {
        ReportClipTest::SetUp();
        ASSERT_EQ(Rescale_NewList(&other), 0);
    }
    void TearDown() override {
        Rescale_FreeList(&other);
        ReportClipTest::TearDown();
    }
    Bytes Copy(const RESCALE_LIST* from, int n) {
        int size = Rescale_SizeClip(from, full, n);
        // The 8 spare bytes keep a small overrun inside the buffer, so the pointer check below can
        // report it.
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        Rescale_ToClip(from, full, &p, n);
        EXPECT_EQ(p - b.data(), size);
        b.resize(size_t(size));
        return b;
    }
    int Paste(const Bytes& b, int mode, size_t* used = nullptr, size_t len = size_t(-1)) {
        const uint8_t* p = b.data();
        // The default length is the largest size_t and is capped to the whole buffer; a smaller
        // one moves the end forward to imitate a cut item.
        const uint8_t* end = b.data() + (len < b.size() ? len : b.size());
        int r = Rescale_FromClip(rescales, full, &p, end, 0, mode, &owner);
        if (used) *used = size_t(p - b.data());
        return r;
    }
    RESCALE_LIST* other = nullptr;
};

TEST_F(RescaleClipTest, ModesReuseCopyOrOnlyLook) {
    RESCALE r = Make(RESCALE_SRC_WRITTEN, 2, 2, "Age groups");
    r.input = Texts({"old", "young"});
    ASSERT_EQ(Rescale_Insert(other, &r, 0, 1), 1);
    const Bytes b = Copy(other, 1);
    size_t used = 0;
    EXPECT_EQ(Paste(b, 3, &used), -1);
    EXPECT_EQ(rescales->count, 0);
    EXPECT_EQ(Paste(b, 1, &used), 1);
    EXPECT_EQ(used, b.size());
    EXPECT_EQ(Paste(b, 1), 1); // the second paste finds the first
    EXPECT_EQ(rescales->count, 1);
    // Mode 2 adds a copy although an identical rescale is there; the look that follows still
    // answers with the first one.
    EXPECT_EQ(Paste(b, 2), 2);
    EXPECT_STREQ(Rescale_Get(rescales, 2)->name, "Copy of Age groups");
    EXPECT_EQ(Paste(b, 3), 1);
    EXPECT_EQ(rescales->count, 2);
}

TEST_F(RescaleClipTest, AScaleSourceBringsItsScaleWhenTheProjectLacksIt) {
    const int sc = AddScale(SC_CHECKBOX, 3);
    Scale_SetName(Scale(sc), "Colours");
    Insert(Make(int16_t(sc), 3, 2, "Warm or cold"));
    const Bytes b = Copy(rescales, 1);
    EXPECT_EQ(Paste(b, 1), 1);
    const int scales = Scales()->count;

    // The project's scale changed: nothing identical is there.
    Scale_SetName(Scale(sc), "Colours of the rainbow");
    // The rescale is still listed, but its scale no longer equals the one in the item, so the pair
    // does not count as found.
    EXPECT_EQ(Paste(b, 3), -1);
    EXPECT_EQ(Scales()->count, scales); // a look adds no scale
    EXPECT_EQ(Paste(b, 1), 2);
    ASSERT_EQ(Scales()->count, scales + 1);
    EXPECT_EQ(Rescale_Get(rescales, 2)->source, scales + 1);
    EXPECT_STREQ(Scale(scales + 1)->name, "Colours");
    // Pasted again it finds both.
    EXPECT_EQ(Paste(b, 1), 2);
    EXPECT_EQ(Scales()->count, scales + 1);
}

TEST_F(RescaleClipTest, AFullListShowsTheLimitAndAddsNothing) {
    while (rescales->count < kRescaleMax)
        Insert(Make(RESCALE_SRC_WRITTEN, 1, 1, nullptr));
    RESCALE r = Make(RESCALE_SRC_WRITTEN, 2, 2, "New");
    ASSERT_EQ(Rescale_Insert(other, &r, 0, 1), 1);
    const Bytes b = Copy(other, 1);
    pui::testing::Script script;
    // The limit is told in a message box, so its answer must be scripted before the paste.
    script.Press(5001, pui::kIdOk);
    EXPECT_EQ(Paste(b, 1), -1);
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(rescales->count, kRescaleMax);
}

TEST_F(RescaleClipTest, MalformedItemsAreRefusedAndChangeNothing) {
    const int sc = AddScale(SC_CHECKBOX, 3);
    Scale_SetName(Scale(sc), "Colours");
    RESCALE r = Make(int16_t(sc), 3, 2, "On colours");
    ASSERT_EQ(Rescale_Insert(other, &r, 0, 1), 1);
    const Bytes b = Copy(other, 1);
    Scale_SetName(Scale(sc), "Renamed"); // a paste would add the scale
    const int scales = Scales()->count;
    for (size_t len = 0; len < b.size(); ++len) {
        size_t used = 99;
        int got = Paste(b, 1, &used, len);
        // Under 4 bytes the item is not recognised and gives 0; from 4 bytes on it is recognised
        // but broken and gives -2. Neither moves the read pointer.
        EXPECT_EQ(got, len < 4 ? 0 : -2) << len;
        EXPECT_EQ(used, 0u) << len;
        ASSERT_EQ(Errors(), 0) << len;
    }
    // A record whose blocks do not cover its outputs.
    RESCALE bad = Make(RESCALE_SRC_WRITTEN, 3, 2, "Short labels");
    // Make sized the blocks for 2 outputs, so a count of 5 reaches past them.
    bad.outputs = 5;
    ASSERT_EQ(Rescale_Insert(other, &bad, 0, 1), 2);
    EXPECT_EQ(Paste(Copy(other, 2), 1), -2);
    // Another item is not a rescale's.
    Bytes foreign = b;
    foreign[0] = 2;
    size_t used = 99;
    EXPECT_EQ(Paste(foreign, 1, &used), 0);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(rescales->count, 0);
    EXPECT_EQ(Scales()->count, scales);
}

TEST_F(RescaleClipTest, ARescaleOfNoSourceIsJustItsItem) {
    RESCALE none;
    Rescale_InitRecord(&none);
    ASSERT_EQ(Rescale_Insert(other, &none, 0, 1), 1);
    const Bytes b = Copy(other, 1);
    EXPECT_EQ(b.size(), 62u);
    size_t used = 0;
    EXPECT_EQ(Paste(b, 1, &used), 0);
    // The item is consumed although nothing is added; the moved pointer tells this 0 from the 0 of
    // a foreign item.
    EXPECT_EQ(used, 62u);
    EXPECT_EQ(rescales->count, 0);
}

} // namespace
