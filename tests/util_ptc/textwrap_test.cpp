// Text wrap records and the wrap array.
#include <cstddef>
#include <cstring>
#include <vector>

#include "tests/util_ptc/util_fixture.h"
#include "util/textwrap.h"

namespace {

// Checks single text wrap records and the array that stores them in one block. MakeWrap allocates
// a record and keeps it in wraps_; AddWrap copies its bytes into twa_, where a table of offsets
// from the start of the block locates each copy. AddWrap and TrimTWA take the address of the
// pointer and may change the block's size, so pointers from GetWrapPtr are fetched again after
// them. The fixture frees the array and the source records before the base class ends the utility
// object that allocated them.
class TextWrapTest : public UtilTest {
protected:
    void TearDown() override {
        mv()->ShoFree(&twa_);
        for (TEXTWRAP*& w : wraps_)
            mv()->ShoFree(&w);
        UtilTest::TearDown();
    }
    // A wrap of n lines whose line i takes 10 + i bytes and is tag twips wide.
    TEXTWRAP* MakeWrap(int n, int tag) {
        TEXTWRAP* w = nullptr;
        mv()->ShoAlloc(&w, TEXTWRAP::SizeFor(n));
        w->utilHolder.Initialize(mv());
        w->count = n;
        for (int i = 0; i < n; ++i)
            w->lines[i] =
                LINEWRAP{uint32_t(10 + i) | uint32_t(i) << 12 | 1u << 22, uint16_t(tag), 0};
        wraps_.push_back(w);
        return w;
    }
    int32_t Off(int i) const { return twa_->Offsets()[i]; }

    TEXTWRAPARRAY* twa_ = nullptr;
    std::vector<TEXTWRAP*> wraps_;
};

constexpr int32_t kHdr = sizeof(TEXTWRAPARRAY);

TEST_F(TextWrapTest, RecordLayout) {
    EXPECT_EQ(sizeof(LINEWRAP), 8u);
    EXPECT_EQ(TEXTWRAP::SizeFor(2), kTextWrapHeader + 16);
    EXPECT_EQ(offsetof(TEXTWRAP, lines), size_t(kTextWrapHeader));
    LINEWRAP l{3u | (1u << 12) | (2u << 22), 0, 0};
    EXPECT_EQ(LineBytes(l), 3);
    EXPECT_EQ(LineBlanks(l), 1);
    EXPECT_EQ(LineTrailing(l), 2);
    // All bits set show each mask's width: 12 bits give 4095 and the two 10-bit fields 1023.
    l.bits = 0xFFFFFFFFu;
    EXPECT_EQ(LineBytes(l), 4095);
    EXPECT_EQ(LineBlanks(l), 1023);
    EXPECT_EQ(LineTrailing(l), 1023);
}

TEST_F(TextWrapTest, CreateAndAppend) {
    ASSERT_EQ(CreateTWA(&twa_, 3), 1);
    ASSERT_NE(twa_, nullptr);
    EXPECT_EQ(mv()->ShoSize(twa_), kHdr + 12 * 3);
    EXPECT_EQ(twa_->nCount, 0);
    EXPECT_EQ(twa_->nSlots, 3);
    EXPECT_EQ(Off(0), kHdr + 12);
    EXPECT_EQ(Off(1), 0);
    EXPECT_EQ(twa_->GetWrapPtr(0), nullptr);

    TEXTWRAP* two = MakeWrap(2, 7);
    ASSERT_EQ(AddWrap(&twa_, two), 1);
    EXPECT_EQ(twa_->nCount, 1);
    EXPECT_EQ(Off(0), kHdr + 12);
    // The entry after the last wrap marks the end of the data, which is where the next wrap goes.
    EXPECT_EQ(Off(1), kHdr + 12 + TEXTWRAP::SizeFor(2));
    TEXTWRAP* copy = twa_->GetWrapPtr(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(copy) - reinterpret_cast<uint8_t*>(twa_), kHdr + 12);
    EXPECT_EQ(memcmp(copy, two, size_t(TEXTWRAP::SizeFor(2))), 0);
    EXPECT_EQ(twa_->GetWrapPtr(1), nullptr);
    EXPECT_EQ(twa_->GetWrapPtr(-1), nullptr);
    EXPECT_EQ(TEXTWRAPARRAY::GetWrapPtr(nullptr, 0), nullptr);

    // A full array grows by 10 slots: the stored wraps move up by 40 bytes.
    ASSERT_EQ(AddWrap(&twa_, MakeWrap(1, 8)), 1);
    ASSERT_EQ(AddWrap(&twa_, MakeWrap(0, 9)), 1);
    std::vector<int32_t> before = {Off(0), Off(1), Off(2)};
    ASSERT_EQ(AddWrap(&twa_, MakeWrap(3, 10)), 1);
    EXPECT_EQ(twa_->nSlots, 13);
    EXPECT_EQ(twa_->nCount, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Off(i), before[size_t(i)] + 40) << i;
    EXPECT_EQ(Off(3), Off(2) + TEXTWRAP::SizeFor(0));
    EXPECT_EQ(Off(4), Off(3) + TEXTWRAP::SizeFor(3));
    EXPECT_EQ(Off(5), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memcmp(twa_->GetWrapPtr(i), wraps_[size_t(i)],
                         size_t(TEXTWRAP::SizeFor(wraps_[size_t(i)]->count))),
                  0)
            << i;

    // Trimming to the 4 wraps moves the data down by 36 bytes and cuts the slack.
    int32_t end = Off(4);
    TrimTWA(&twa_);
    EXPECT_EQ(twa_->nSlots, 4);
    EXPECT_EQ(twa_->nCount, 4);
    EXPECT_EQ(Off(0), before[0] + 40 - 36);
    EXPECT_EQ(mv()->ShoSize(twa_), end - 36);
    // The tags 7 to 10 come back as widths in order. The third wrap has no lines, so reading its
    // lines[0] would land in its neighbour.
    for (int i = 0; i < 4; ++i)
        if (wraps_[size_t(i)]->count) {
            EXPECT_EQ(twa_->GetWrapPtr(i)->lines[0].width, 7 + i);
        }
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

TEST_F(TextWrapTest, EmptyArraysAndLimits) {
    ASSERT_EQ(CreateTWA(&twa_, 5), 1);
    TrimTWA(&twa_);
    EXPECT_EQ(twa_, nullptr);

    // The result is 1 here too, so only the null pointer and the stacked error tell that nothing
    // was made.
    EXPECT_EQ(CreateTWA(&twa_, 65535), 1);
    EXPECT_EQ(twa_, nullptr);
    EXPECT_EQ(Errors(), (ErrList{{0x2402, 0xD005}}));
    ClearErrors();

    ASSERT_EQ(CreateTWA(&twa_, 2), 1);
    EXPECT_EQ(ReSize(&twa_, 65535, 0), 0);
    // A wrap that would take the block past 10,000,000 bytes is refused.
    TEXTWRAP huge{};
    huge.utilHolder.Initialize(mv());
    // At 8 bytes a line the lines all but use up what the array header leaves, and the record
    // header goes past it. Only the head of this record exists in memory, so AddWrap has to refuse
    // before it copies anything.
    huge.count = (kTwaMaxBytes - kHdr) / 8;
    EXPECT_EQ(AddWrap(&twa_, &huge), 0);
    EXPECT_EQ(twa_->nCount, 0);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);

    // Argument errors are reported and give 1.
    TEXTWRAPARRAY* none = nullptr;
    struct Case {
        TEXTWRAPARRAY** pp;
        const TEXTWRAP* wrap;
        int err;
    } bad[] = {{nullptr, &huge, 0xD002}, {&none, &huge, 0xD001}, {&twa_, nullptr, 0xD005}};
    for (const Case& c : bad) {
        EXPECT_EQ(AddWrap(c.pp, c.wrap), 1);
        EXPECT_EQ(Errors(), (ErrList{{0x2403, c.err}}));
        ClearErrors();
    }
    TrimTWA(&none);
    EXPECT_EQ(Errors(), (ErrList{{0x2404, 0xD001}}));
    ClearErrors();
    // ReSize gives 1 for a null array and stacks nothing, unlike TrimTWA above.
    EXPECT_EQ(ReSize(&none, 0, 0), 1);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);

    ASSERT_EQ(CreateTWA(&twa_, 0), 1);
    EXPECT_EQ(twa_, nullptr);
}

TEST_F(TextWrapTest, CopyOfAWrap) {
    TEXTWRAP* copy = nullptr;
    TEXTWRAP::Create(nullptr, mv(), &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(mv()->ShoSize(copy), TEXTWRAP::SizeFor(0));
    EXPECT_EQ(copy->count, 0);
    EXPECT_EQ(copy->utilHolder.GetUtil(), mv());

    TEXTWRAP* src = MakeWrap(3, 5);
    // The pointer still holds the empty wrap, so Create has to accept a destination that is not
    // null.
    src->Create(mv(), &copy);
    EXPECT_EQ(mv()->ShoSize(copy), TEXTWRAP::SizeFor(3));
    EXPECT_EQ(memcmp(copy, src, size_t(TEXTWRAP::SizeFor(3))), 0);
    // This record is not in wraps_, so TearDown would not free it.
    mv()->ShoFree(&copy);
}

} // namespace
