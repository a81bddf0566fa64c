// The report objects' sections in the whole project file: rescales,
// report labels and chart fill sets are saved and opened again.
#include "platform/base/codec.h"
#include "projfile_fixture.h"
#include "report/fillset.h"
#include "report/rescale.h"
#include "report/rptlbl.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets count from the fourth byte of b, so offset 336 reads the four bytes that begin at
// b[339]. b must reach that far, since nothing is checked here.
int32_t PosField(const Bytes& b, int offset) {
    return pbase::LoadI32(&b[3 + size_t(offset)]);
}

class ReportSectionsTest : public ProjFileTest {
protected:
    void SetUp() override {
        ProjFileTest::SetUp();
        RESCALE r;
        Rescale_InitRecord(&r);
        r.source = RESCALE_SRC_WRITTEN;
        r.inputs = 2;
        r.outputs = 1;
        mu.ShoStrCpy(&r.name, "Yes or no");
        const char* texts[] = {"no", "yes"};
        PACKEDSTR* input = nullptr;
        Create(&input, 2, int(sizeof(const char*)), texts);
        r.input = input;
        // The expected numbers depend on what the project starts with: the rescale becomes number
        // 1 in an empty list, while the fill set below becomes number 2 behind one that is already
        // there.
        ASSERT_EQ(Rescale_Insert(Rescale_ProjectList(), &r, 0, 1), 1);
        FILL_SET s;
        Fill_InitSet(&s);
        s.fills.colourFirst[1] = 0x00FF00;
        mu.ShoStrCpy(&s.name, "Greens");
        ASSERT_EQ(Fill_Insert(Fill_ProjectList(), &s, 0, 1), 2);
        const char* labels[kRptLblCount] = {};
        for (const char*& l : labels)
            l = "";
        labels[0] = "Shares";
        PACKEDSTR* own = nullptr;
        Create(&own, kRptLblCount, int(sizeof(const char*)), labels);
        // The project's set is changed in place. Between the free and the assignment its field
        // still holds the freed pointer, so nothing may read the labels until the new texts are
        // stored.
        RPT_LABEL_SET* set = RptLbl_ProjectSet();
        PACKEDSTR* old = set->texts;
        mu.ShoFree(&old);
        set->texts = own;
    }
};

TEST_F(ReportSectionsTest, RescalesLabelsAndFillSetsAreSavedAndOpened) {
    pui::testing::Script s;
    const std::string a = Path("a.zq5"), b = Path("b.zq5");
    ASSERT_EQ(Save(a), 1);
    ASSERT_EQ(Open(a), 1);
    // The lists are fetched after Open, so the checks see what was read from the file and not the
    // objects SetUp inserted.
    const RESCALE_LIST* rescales = Rescale_ProjectList();
    ASSERT_EQ(rescales->count, 1);
    EXPECT_STREQ(Rescale_Get(rescales, 1)->name, "Yes or no");
    const FILL_SET_LIST* fills = Fill_ProjectList();
    ASSERT_EQ(fills->count, 2);
    EXPECT_STREQ(Fill_GetSet(fills, 2)->name, "Greens");
    EXPECT_EQ(Fill_GetSet(fills, 2)->fills.colourFirst[1], 0x00FF00u);
    char text[kRptLblTextSize];
    // Labels are numbered from 1: label 1 is labels[0] of SetUp.
    RptLbl_GetText(RptLbl_ProjectSet(), 1, text, 0, nullptr);
    EXPECT_STREQ(text, "Shares");
    // Written again they are the same bytes.
    ASSERT_EQ(Save(b), 1);
    Bytes x = Read(a), y = Read(b);
    // Equal start and end positions must hold first, because one from/to pair cuts the compared
    // range out of both files. Bytes outside the two positions are not compared.
    ASSERT_EQ(PosField(x, 336), PosField(y, 336));
    ASSERT_EQ(PosField(x, 352), PosField(y, 352));
    const size_t from = size_t(PosField(x, 336)), to = size_t(PosField(x, 352));
    EXPECT_EQ(Bytes(x.begin() + long(from), x.begin() + long(to)),
              Bytes(y.begin() + long(from), y.begin() + long(to)));
    EXPECT_TRUE(s.Shown().empty());
}

} // namespace
