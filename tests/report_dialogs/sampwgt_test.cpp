// The sample weights dialog through the interaction seam, over the answers
// of the form select fixture (Q4: two boxes, forms 1-30 box 1, 31-100 box
// 2): the samples and worked-out weights, the checks on OK and the list it
// hands the select.
#include "../answers/formsel_fixture.h"
#include "platform/ui/testing/script.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report_dialogs/sampwgt.h"

#include <functional>

namespace {

using DlgAct = std::function<void(CSampWgtDlg&, pui::GridCtl&)>;

// Runs the dialog on a select record of the fixture's own, so that tests can look at the weight
// list after OK or Cancel. A test queues its action and message box answers, then opens the
// dialog; `script` keeps the requests of all runs in one test, so later runs must count from where
// they began.
struct SampWgtTest : FormSelTest {
    void SetUp() override {
        FormSelTest::SetUp();
        // Added after the base fixture has set up its answers, so no form has answered this
        // three-box question and its samples are zero.
        three = AddQst(AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = 3; }));
        FormSel_InitRecord(&work);
        work.mu.Initialize(&mu);
    }
    void TearDown() override {
        // Releases the working record, with whatever weight list the last OK left in it, before
        // the base fixture is torn down.
        FormSel_FreeRecord(&work);
        FormSelTest::TearDown();
    }

    // The dialog's turn in the script: the action, then Escape unless it
    // ended the dialog.
    SampWgtTest& Queue(DlgAct a) {
        script.Dialog(CSampWgtDlg::kTemplateId, [a](pui::TopWnd& w) {
            auto* d = dynamic_cast<CSampWgtDlg*>(w.AsDialog());
            ASSERT_NE(d, nullptr);
            a(*d, d->Grid(CSampWgtDlg::kGrid));
            if (!d->IsEnded()) d->PressKey(pui::kKeyEscape);
        });
        return *this;
    }
    // Runs the dialog on the working select.
    int Open() {
        CSampWgtDlg dlg(nullptr);
        // The dialog works on the record through this pointer, so it has to be set before
        // DoModal(). The record must outlive the run.
        dlg.SetSelect(&work);
        return dlg.DoModal();
    }
    int Run(DlgAct a) { return Queue(std::move(a)).Open(); }
    // The select's list (the record is packed: read, not bound).
    uint8_t* Weights() const { return work.weights; }
    // Chooses question q for set k as the user does.
    static void Pick(CSampWgtDlg& d, int k, int q) {
        // Indexed by k - 1, so k must be 1 to 3. The question is matched by item data, not by its
        // place in the list; one that is not offered leaves the choice as it was, with no error
        // here.
        static constexpr int kLists[] = {4462, 3956, 3957};
        pui::Control& list = d.Item(kLists[k - 1]);
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItemData(i) == q) list.Choose(i);
    }
    std::string Said(size_t back = 1) const {
        const auto& s = script.Shown();
        // Counts from the end, 1 being the newest request. The size check keeps the very first
        // request, the dialog itself, from being returned: with two requests, back = 1 gives the
        // second and back = 2 gives an empty string.
        return s.size() >= back + 1 ? s[s.size() - back].text : "";
    }

    int three = 0;
    FORM_SEL work;
    pui::testing::Script script;
};

TEST_F(SampWgtTest, TargetsAgainstTheSamplesGiveWeightsAndAreHandedOver) {
    EXPECT_EQ(Run([](CSampWgtDlg& d, pui::GridCtl& g) {
                  Pick(d, 1, 4);
                  // Two boxes and the total row. Columns 2, 3 and 4 hold the sample percent, the
                  // target and the weight.
                  ASSERT_EQ(g.GetRowCount(), 3);
                  EXPECT_EQ(g.GetValue(1, 2), "30.00");
                  EXPECT_EQ(g.GetValue(2, 2), "70.00");
                  EXPECT_EQ(g.GetValue(3, 1), "Total %");
                  EXPECT_EQ(g.GetValue(3, 3), "100.00");
                  g.TypeCell(1, 3, "60");
                  g.TypeCell(2, 3, "40");
                  // The weight is the target divided by the sample: 60 / 30 = 2.000, and 40 / 70 =
                  // 0.571.
                  EXPECT_EQ(g.GetValue(1, 4), "2.000");
                  EXPECT_EQ(g.GetValue(2, 4), "0.571");
                  // Letters: no total, no weight.
                  g.TypeCell(2, 3, "forty");
                  EXPECT_EQ(g.GetValue(3, 3), "***");
                  EXPECT_EQ(g.GetValue(2, 4), "***");
                  g.TypeCell(2, 3, "40");
                  EXPECT_EQ(g.GetValue(3, 3), "100.00");
                  d.Press(pui::kIdOk);
              }),
              pui::kIdOk);
    const uint8_t* w = Weights();
    ASSERT_NE(w, nullptr);
    // Target percents are stored without WGT_SHORT; the directly typed weights further down are
    // stored with it.
    EXPECT_EQ(FormWgt_Flags(w) & WGT_SHORT, 0);
    EXPECT_EQ(FormWgt_EntryCount(w), 1);
    EXPECT_EQ(FormWgt_Question(w, 0), 4);
    EXPECT_EQ(FormWgt_Boxes(w, 0), 2);
    // FormWgt_TargetAt wants a pointer it could write through, hence the cast. The list is only
    // read here.
    auto* list = const_cast<uint8_t*>(w);
    EXPECT_FLOAT_EQ(*FormWgt_TargetAt(list, 0, 1), 60.0f);
    EXPECT_FLOAT_EQ(*FormWgt_TargetAt(list, 0, 2), 40.0f);
    EXPECT_FALSE(uint16_t(work.flags) & FORMSEL_EVALUATED);
    // Opened again, it shows the stored targets.
    EXPECT_EQ(Run([](CSampWgtDlg& d, pui::GridCtl& g) {
                  EXPECT_EQ(d.Shown(), 1);
                  EXPECT_EQ(g.GetValue(1, 3), "60.00");
              }),
              pui::kIdCancel);
}

// Enter in a target or weight cell takes its value and moves down to the
// next row of the column, as down a list; the dialog stays open.
TEST_F(SampWgtTest, EnterInACellTakesItAndMovesDownARow) {
    // Pass 0 types a target in column 3 and reads the weight worked out in column 4. Pass 1 types
    // the weight itself in column 2, where the text stays "60".
    for (const int direct : {0, 1}) {
        Run([direct](CSampWgtDlg& d, pui::GridCtl& g) {
            if (direct) d.Item(CSampWgtDlg::kDirect).Click();
            Pick(d, 1, 4);
            const int col = direct ? 2 : 3;
            // Edits key by key instead of through TypeCell, because the handling of Enter inside
            // the open cell editor is what is being checked.
            ASSERT_TRUE(g.BeginEdit(1, col));
            EXPECT_TRUE(g.TypeText("60"));
            g.PressCellKey(pui::kKeyEnter);
            int row = 0, at = 0;
            ASSERT_TRUE(g.GetCurrentCell(row, at));
            EXPECT_EQ(std::make_pair(row, at), std::make_pair(2, col)) << direct;
            EXPECT_EQ(g.GetValue(1, direct ? 2 : 4), direct ? "60" : "2.000");
            // On the last position Enter stays where it is.
            g.PressCellKey(pui::kKeyEnter);
            ASSERT_TRUE(g.GetCurrentCell(row, at));
            // Row 2 is the last position in both modes. The target grid has a third row, but that
            // is the total and Enter must not move into it.
            EXPECT_EQ(row, 2);
            EXPECT_FALSE(d.IsEnded());
        });
    }
}

TEST_F(SampWgtTest, TargetsMustAddToAHundredAndUnansweredPositionsAsk) {
    struct Case {
        const char* third;
        bool saved;
    };
    // With 50 and 30 typed before it, the third target gives a sum of 100.005, which is accepted,
    // or 99.98, which is refused. The check thus allows a small rounding difference.
    for (const Case& c : {Case{"20.005", true}, Case{"19.98", false}}) {
        SCOPED_TRACE(c.third);
        // Drops the list saved by the previous pass; otherwise the refused case would still find
        // weights and look saved.
        FormSel_SetWeights(&work, nullptr);
        const size_t from = script.Shown().size();
        // Set 2 on a question no form answered: every target asks first.
        script.Dialog(CSampWgtDlg::kTemplateId, [&](pui::TopWnd& w) {
            auto& d = *dynamic_cast<CSampWgtDlg*>(w.AsDialog());
            pui::GridCtl& g = d.Grid(CSampWgtDlg::kGrid);
            Pick(d, 2, three);
            g.TypeCell(1, 3, "50");
            // A target of 50 over a sample of zero has no quotient, so the cell shows "undef"
            // instead of a number.
            EXPECT_EQ(g.GetValue(1, 4), "undef");
            g.TypeCell(2, 3, "30");
            g.TypeCell(3, 3, c.third);
            d.Press(pui::kIdOk);
            if (!d.IsEnded()) d.PressKey(pui::kKeyEscape);
        });
        // One Yes for each of the three non-zero targets. The sum is checked only after these
        // questions, so the refused case needs one more answer, for its message.
        script.MsgBox(pui::kIdYes).MsgBox(pui::kIdYes).MsgBox(pui::kIdYes);
        if (!c.saved) script.MsgBox(pui::kIdOk);
        EXPECT_EQ(Open(), c.saved ? pui::kIdOk : pui::kIdCancel);
        const auto& shown = script.Shown();
        // Counted from `from`: the dialog, three questions and, when refused, the message about
        // the sum.
        ASSERT_EQ(shown.size(), from + (c.saved ? 4 : 5));
        EXPECT_EQ(shown[from + 1].text,
                  "Non-zero percent target for box 1 of set 2 when actual data has zero answers "
                  "to re-weight.\r\n\r\nSave it anyway?");
        EXPECT_EQ(shown[from + 1].caption, "Weights");
        if (!c.saved) EXPECT_EQ(shown.back().text, "Target percents for set 2 must add to 100%");
        EXPECT_EQ(Weights() != nullptr, c.saved);
        // Set 2 was the only one in use and is stored as entry 0, so an entry's index is not its
        // set number.
        if (c.saved) EXPECT_EQ(FormWgt_Question(Weights(), 0), three);
    }
    // No stops on that set without a further message.
    const size_t from = script.Shown().size();
    int shown = 0;
    FormSel_SetWeights(&work, nullptr);
    script.Dialog(CSampWgtDlg::kTemplateId, [&](pui::TopWnd& w) {
        auto& d = *dynamic_cast<CSampWgtDlg*>(w.AsDialog());
        Pick(d, 1, 4);
        Pick(d, 3, three);
        d.Grid(CSampWgtDlg::kGrid).TypeCell(1, 3, "10");
        d.Press(CSampWgtDlg::kTarget);
        d.Item(4463).Click();
        d.Press(pui::kIdOk);
        // The -1 marks a dialog that closed by mistake, so the later comparison with 3 fails
        // clearly.
        shown = d.IsEnded() ? -1 : d.Shown();
        d.PressKey(pui::kKeyEscape);
    });
    script.MsgBox(pui::kIdNo);
    EXPECT_EQ(Open(), pui::kIdCancel);
    EXPECT_EQ(shown, 3);
    // The dialog and one question. After No the checks stop, so no complaint about the sum
    // follows.
    EXPECT_EQ(script.Shown().size(), from + 2);
}

TEST_F(SampWgtTest, ChecksOnOkRefuseWithTheirMessages) {
    struct Case {
        const char* name;
        DlgAct act;
        const char* text;
    };
    const Case cases[] = {
        {"same question",
         [&](CSampWgtDlg& d, pui::GridCtl&) {
             Pick(d, 1, 4);
             Pick(d, 2, three);
             // Sets 1 and 3 share question 4 with another question between them, so comparing
             // neighbouring sets alone would miss the duplicate.
             Pick(d, 3, 4);
         },
         "Cannot weight on the same question more than once"},
        {"none", [](CSampWgtDlg&, pui::GridCtl&) {},
         "No questions selected to weight or selections do not have any checkboxes."},
        {"negative weight",
         [](CSampWgtDlg& d, pui::GridCtl& g) {
             d.Item(CSampWgtDlg::kDirect).Click();
             Pick(d, 1, 4);
             // Direct weights have no total row, so the two boxes give two rows where the target
             // grid has three.
             ASSERT_EQ(g.GetRowCount(), 2);
             // Zero in box 1 must pass, which is why the expected message names box 2.
             g.TypeCell(1, 2, "0");
             g.TypeCell(2, 2, "-1");
         },
         "Weight for box 2 of set 1 cannot be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queue([&](CSampWgtDlg& d, pui::GridCtl& g) {
            c.act(d, g);
            d.Press(pui::kIdOk);
        });
        script.MsgBox(pui::kIdOk);
        EXPECT_EQ(Open(), pui::kIdCancel);
        EXPECT_EQ(Said(), c.text);
        EXPECT_EQ(script.Shown().back().caption, "Weights");
        EXPECT_EQ(script.Shown().back().icon, 0x40);
        EXPECT_EQ(Weights(), nullptr);
    }
    // A weight of 0 is a weight.
    EXPECT_EQ(Run([](CSampWgtDlg& d, pui::GridCtl& g) {
                  d.Item(CSampWgtDlg::kDirect).Click();
                  Pick(d, 1, 4);
                  g.TypeCell(1, 2, "0");
                  d.Press(pui::kIdOk);
              }),
              pui::kIdOk);
    ASSERT_NE(Weights(), nullptr);
    EXPECT_TRUE(FormWgt_Flags(Weights()) & WGT_SHORT);
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(Weights(), 0, 1), 0.0f);
    // Box 2 was never typed in, so it is stored with the weight 1, which leaves its answers as
    // they count already.
    EXPECT_FLOAT_EQ(*FormWgt_WeightAt(Weights(), 0, 2), 1.0f);
}

TEST_F(SampWgtTest, AScaleOf250BoxesWithNaAndOtherKeepsAllItsPositions) {
    // The two flags add a position each to the 250 boxes, which makes 252. A signed byte would
    // turn that number into -4, so counts and row numbers this high show whether the full range is
    // kept.
    const int big = AddQst(AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
        s.boxCount = 250;
        s.flags |= 0x40;
        s.boxes->flags |= kBoxOther;
    }));
    // Repeats the run for the three sets in turn, as each has its own list control. The result is
    // read from entry 0 every time because just one set is in use.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        FormSel_SetWeights(&work, nullptr);
        EXPECT_EQ(Run([&](CSampWgtDlg& d, pui::GridCtl& g) {
                      d.Item(CSampWgtDlg::kDirect).Click();
                      Pick(d, k, big);
                      EXPECT_EQ(d.Positions(k), 252);
                      ASSERT_EQ(g.GetRowCount(), 252);
                      // Types into the very last row, so a list cut short at any lower position
                      // would lose this value.
                      g.TypeCell(252, 2, "2");
                      d.Press(pui::kIdOk);
                  }),
                  pui::kIdOk);
        ASSERT_NE(Weights(), nullptr);
        EXPECT_EQ(FormWgt_Boxes(Weights(), 0), 252);
        EXPECT_FLOAT_EQ(*FormWgt_WeightAt(Weights(), 0, 252), 2.0f);
    }
}

} // namespace
