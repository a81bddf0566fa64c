// The rescale sheet through the interaction seam: the kind dialog, the
// working and raw lists, the five pages, the save check and the commit.
#include "../editing/editing_fixture.h"
#include "appstate/objkind.h"
#include "editing/edit_ops.h"
#include "editing/edit_tree.h"
#include "project/projhist.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "report/anslist.h"
#include "report/rescale.h"
#include "report_dialogs/rescale_dlg.h"
#include "report_dialogs/rescale_sheet.h"
#include "util/packedstr.h"

#include <functional>

namespace {

using SheetAct = std::function<void(CRsDlg&, pui::PropertySheet&)>;

// Opens the rescale sheet under a script and compares its working lists with what gets stored. A
// test queues its steps with OnSheet, script.Dialog and script.MsgBox in the order the windows
// will come up, and then calls Run with mode 1 for insert, 2 for edit or 5 for copy. Run gives the
// number of the stored rescale, or 0 after a cancel. The rows, outputs and raw lists belong to the
// open sheet and are checked inside the action; the stored record, the labels and the undo count
// are checked after Run.
struct RescaleSheetTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        // The sheet remembers the page last left beyond the life of one sheet. Without this a test
        // could open on a page chosen by the test before it.
        CRsDlg::ForgetLast();
    }

    RESCALE_LIST* Rescales() { return Rescale_ProjectList(); }
    int Count() { return Rescales()->count; }
    RESCALE* Rs(int n) { return Rescale_Get(Rescales(), n); }
    int16_t UndoCount() { return Undo_GetStack()->count; }

    int AddRating(int lo, int hi) {
        SCALE_RCD r{};
        Scale_InitRecord(&r, SC_RATING, 0);
        Scale_SetName(&r, "Rating");
        r.rateMin = int16_t(lo);
        r.rateMax = int16_t(hi);
        Scale_SetAnsSize(&r);
        // Inserting at count + 1 appends the scale, which is why the new count is also its number.
        Scale_InsertRecord(Store()->scales, &r, Store()->scales->count + 1, 1);
        return Store()->scales->count;
    }

    // The sheet opened by the next modal run; the action must end it.
    RescaleSheetTest& OnSheet(SheetAct a) {
        // The action is captured by value because it runs later, inside the modal loop, when the
        // parameter of OnSheet is gone.
        script.Sheet([a](pui::PropertySheet& s) {
            // The cast fails for a sheet of another kind. The ASSERT then returns from this
            // callback alone, and the action is not called.
            auto* rs = dynamic_cast<CRsDlg*>(&s);
            ASSERT_NE(rs, nullptr);
            a(*rs, s);
            // A sheet that the action left open is cancelled, so an action that only reads values
            // makes Run give 0 and stores nothing.
            if (!s.IsEnded()) s.PressKey(pui::kKeyEscape);
        });
        return *this;
    }
    int Run(int mode, int n, int scale) { return Rescale_RunSheet(Frame(), mode, n, scale); }

    // Gives the text of a message box counted from the end: -1 is the last one, -2 the one before.
    // The loop walks the shown windows backwards and k falls by one for each box until it equals
    // back. With too few boxes the result is an empty string.
    std::string Message(int back = -1) {
        int k = 0;
        const auto& shown = script.Shown();
        for (size_t i = shown.size(); i-- > 0;)
            if (shown[i].kind == pui::RequestKind::MessageBox && --k == back) return shown[i].text;
        return "";
    }
    static pui::Dialog& Page(pui::PropertySheet& s) { return *s.GetActivePage(); }
    // The default id is the list of bins or answers on the input pages. The kind dialog has its
    // list under 4144 and passes that instead.
    static std::vector<std::string> Lines(pui::Dialog& d, int id = 4146) {
        std::vector<std::string> v;
        for (int i = 0; i < d.Item(id).GetCount(); ++i)
            v.push_back(d.Item(id).GetItemText(i));
        return v;
    }
    static void Type(pui::Dialog& d, int id, const char* text, int button) {
        d.Item(id).Type(text);
        d.Press(button);
    }
    static std::vector<std::string> OutputLabels(const CRsDlg& rs) {
        std::vector<std::string> v;
        for (const RS_OUTPUT& o : rs.outputs)
            v.push_back(o.label);
        return v;
    }
    // Finish (wizard) or OK, from the Output Bins page with the name given.
    static void Finish(pui::PropertySheet& s, const char* name) {
        // Output Bins is the last page in both the wizard and the tabbed form, so it is reached by
        // the page count and not by a fixed index, which varies with the kind of input.
        if (s.GetActivePage()->TemplateId() != RSDLG_OUTPUTS) s.SetActivePage(s.GetPageCount() - 1);
        Page(s).Item(4145).Type(name);
        // A new rescale opens as a wizard and ends with Finish; an edit or a copy is tabbed and
        // ends with OK.
        s.Press(s.IsWizard() ? pui::kIdWizFinish : pui::kIdOk);
    }

    // A stored number rescale with edges 10 and 20 and one output per bin.
    int AddNumberRescale() {
        // Two edges make three bins: below 10, 10 to 20, and above 20.
        OnSheet([](CRsDlg& rs, pui::PropertySheet& s) {
            Type(Page(s), 4148, "10", 3319);
            Type(Page(s), 4148, "20", 3319);
            Finish(s, "Ages");
        });
        return Run(1, 0, ScaleOf(SC_NUMBERS));
    }

    Script script;
};

TEST_F(RescaleSheetTest, KindDialogListsKindsRangesAndScalesAndWantsAPick) {
    const int rating = AddRating(1, 7);
    AddRating(1, 7); // the same range is listed once
    std::vector<std::string> entries;
    script.Dialog(RSDLG_KIND, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        entries = Lines(d, 4144);
        // The refusal must keep the dialog open, since the same action goes on to pick an entry
        // and press OK again.
        w.Press(pui::kIdOk); // nothing picked
        const int i = d.Item(4144).FindStringExact("Any\t1 to 7 Rating Scale");
        ASSERT_GE(i, 0);
        // The two scales with the range 1 to 7 share one entry, and its item data is the number of
        // the first of them.
        EXPECT_EQ(d.Item(4144).GetItemData(i), rating);
        d.Item(4144).Choose(i);
        w.Press(pui::kIdOk);
    });
    // Queued after the dialog's action, as the box comes up while that action is running. The
    // sheet's action follows because the sheet opens last.
    script.MsgBox(pui::kIdOk);
    std::string caption;
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) { caption = s.GetText(); });
    EXPECT_EQ(Run(1, 0, 0), 0);
    // Window 0 is the kind dialog, 1 the box and 2 the sheet.
    EXPECT_EQ(script.Shown()[1].text, "No scale selected to be rescaled.");
    EXPECT_EQ(script.Shown()[1].caption, "Rescale");
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0], "Any\tWritten Answer Scale");
    EXPECT_EQ(entries[1], "Any\tNumber+Currency+% Scale");
    EXPECT_EQ(entries[2], "Any\tDate/Time Scale");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Any\t1 to 7 Rating Scale"), 1);
    // A checkbox scale is listed by its own number, as "S", the number and a colon, and not under
    // "Any" like the rating ranges. Searching with rfind from position 0 tests for this prefix.
    const std::string cb = "S" + std::to_string(ScaleOf(SC_CHECKBOX)) + ":\t";
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const std::string& e) { return e.rfind(cb, 0) == 0; }),
              1);
    // The caption shows the number the rescale would get, which is 1 for an empty list. The count
    // below stays 0 because the sheet was cancelled.
    EXPECT_EQ(caption, "Insert New Rescale as 1");
    EXPECT_EQ(Count(), 0);
}

TEST_F(RescaleSheetTest, NewRatingRangeHasAnOutputPerRowAndFinishStoresItAsOneUndoStep) {
    const int scale = AddRating(1, 5);
    const int16_t undo = UndoCount();
    std::vector<std::string> rows, outputs;
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        EXPECT_EQ(Page(s).TemplateId(), RSDLG_MAPPING);
        for (const RS_INPUT_ROW& r : rs.rows)
            rows.push_back(r.label + "@" + std::to_string(r.output));
        outputs = OutputLabels(rs);
        // Finish stays off until Output Bins has been shown, even though each row already has an
        // output.
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(Page(s).TemplateId(), RSDLG_OUTPUTS);
        EXPECT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        Finish(s, "  Five point  ");
    });
    EXPECT_EQ(Run(1, 0, scale), 1);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Rated 1@1", "Rated 2@2", "Rated 3@3", "Rated 4@4",
                                        "Rated 5@5", "Explicit Not Applicable@6", "No Answer@7"}));
    EXPECT_EQ(outputs,
              (std::vector<std::string>{"Rated 1", "Rated 2", "Rated 3", "Rated 4", "Rated 5",
                                        "Explicit Not Applicable", "No Answer"}));
    ASSERT_EQ(Count(), 1);
    RESCALE* r = Rs(1);
    // The blanks typed around the name are trimmed before it is stored.
    EXPECT_STREQ(r->name, "Five point");
    EXPECT_EQ(r->source, RESCALE_SRC_RATING);
    // The working list has seven outputs, but No Answer is not counted in the record: five ratings
    // and Explicit Not Applicable make 6.
    EXPECT_EQ(r->outputs, 6);
    EXPECT_EQ(Rescale_MapInput(r, 3), 3);
    // The two special input values go different ways: 0xFFFD lands on Explicit Not Applicable,
    // output 6, and 0xFFFF on output 0, which is No Answer.
    EXPECT_EQ(Rescale_MapInput(r, 0xFFFD), 6);
    EXPECT_EQ(Rescale_MapInput(r, 0xFFFF), 0);
    // No Answer is last in the working list but has label 0 in the record, so labels 1 to 6 line
    // up with the output numbers.
    EXPECT_STREQ(PACKEDSTR::GetStr(r->labels, 0), "No Answer");
    EXPECT_STREQ(PACKEDSTR::GetStr(r->labels, 1), "Rated 1");
    EXPECT_EQ(UndoCount(), undo + 1);
    char text[64] = "";
    Undo_UndoMenuText(Undo_GetStack(), text);
    EXPECT_NE(std::string(text).find("Rescale Insert"), std::string::npos) << text;
}

TEST_F(RescaleSheetTest, CheckboxScaleSkipsTheKindDialogAndOpensOnMapping) {
    const int cb = ScaleOf(SC_CHECKBOX);
    const SCALE_RCD* s = Scale_GetRecord(Store()->scales, cb);
    size_t rows = 0, outputs = 0;
    int active = 0;
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& sh) {
        active = Page(sh).TemplateId();
        rows = rs.rows.size();
        outputs = rs.outputs.size();
    });
    // The scale is given, so no answer for a kind dialog is queued; the sheet is the first window
    // to open.
    EXPECT_EQ(Run(1, 0, cb), 0);
    EXPECT_EQ(active, RSDLG_MAPPING);
    // One row for each answer position of the scale and one more for No Answer, each starting with
    // an output of its own.
    EXPECT_EQ(int(rows), Scale_GetAnsPosCount(s) + 1);
    EXPECT_EQ(outputs, rows);
    EXPECT_EQ(Count(), 0); // cancelled
}

TEST_F(RescaleSheetTest, NumberInputsDescribeBinsRaiseDecimalsAndEndEveryRange) {
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        pui::Dialog& p = Page(s);
        ASSERT_EQ(p.TemplateId(), RSDLG_NUMBERS);
        Type(p, 4148, "10", 3319);
        Type(p, 4148, "20", 3319);
        // The first bounded bin takes in both its edges, so 10 and 20 both belong to it. Later
        // bins leave out their lower edge, as "Above 20 to include 30" shows.
        EXPECT_EQ(Lines(p),
                  (std::vector<std::string>{"Below 10", "10 to 20 inclusive", "Above 20"}));
        Type(p, 4148, "30", 3319);
        EXPECT_EQ(Lines(p)[2], "Above 20 to include 30");
        EXPECT_EQ(Lines(p)[3], "Above 30");
        // Deleting the inclusive bin removes edge 10.
        p.Item(4146).Choose(1);
        p.Press(4147);
        EXPECT_EQ(Lines(p)[0], "Below 20");
        p.Press(4131);
        // A range: 11 edges, 0 to 100.
        p.Item(4149).Type("0");
        p.Item(4150).Type("100");
        Type(p, 3197, "10", 3320);
        // Both ends of the range become edges: 0, 10 and so on to 100 makes 11, not 10.
        EXPECT_EQ(rs.num.Current().Count(), 11);
        EXPECT_EQ(Lines(p).back(), "Above 100");
        // A typed 2.5 raises the decimals to 1; Undo Last takes both back.
        Type(p, 4148, "2.5", 3319);
        EXPECT_EQ(Rescale_Decimals(rs.Work()), 1);
        EXPECT_EQ(p.Item(4163).GetCurSel(), 1);
        // One undo has to restore the list and the decimals together. Restoring only the list
        // would leave the format at one decimal.
        p.Press(3318);
        EXPECT_EQ(Rescale_Decimals(rs.Work()), 0);
        EXPECT_EQ(rs.num.Current().Count(), 11);
        // Lowering the decimals merges edges, the first keeping its output.
        p.Press(4131);
        p.Item(4163).Choose(2);
        Type(p, 4148, "1.25", 3319);
        Type(p, 4148, "1.75", 3319);
        // Without decimals 1.25 and 1.75 both become 1, so a single edge is left. The second is
        // cut and not rounded, as rounding would give 2 and keep two edges.
        p.Item(4163).Choose(0);
        EXPECT_EQ(Lines(p), (std::vector<std::string>{"Below 1", "Above 1"}));
        // Where Step is below the float's resolution the range still ends.
        p.Press(4131);
        p.Item(4149).Type("16777216");
        p.Item(4150).Type("16777300");
        Type(p, 3197, "1", 3320);
        // At 16777216, which is 2 to the power 24, neighbouring floats are 2 apart, so adding 1
        // gives the same value again. A loop that waits to pass the To value would not end; here
        // one edge is made and the range stops.
        EXPECT_EQ(rs.num.Current().Count(), 1);
        // 70,000 steps stop at the full list with one message.
        p.Press(4131);
        p.Item(4149).Type("0");
        p.Item(4150).Type("70000");
        Type(p, 3197, "1", 3320);
        // From 0 to 70000 by 1 would need 70001 edges. Those made before the limit are kept.
        EXPECT_EQ(rs.num.Current().Count(), kRsRawMaxEdges);
    });
    script.MsgBox(pui::kIdOk);
    Run(1, 0, ScaleOf(SC_NUMBERS));
    EXPECT_EQ(Message(), "Raw input list is full with 64,000 items.");
    // The sheet and one box. A message for each edge over the limit would show up here as more
    // windows.
    EXPECT_EQ(script.Shown().size(), 2u);
}

TEST_F(RescaleSheetTest, NumberRangeMessages) {
    struct CASE {
        const char *from, *to, *step, *message;
    };
    const CASE cases[] = {
        {"", "1", "1", "The From Bin Edge value is empty."},
        {"1", "", "1", "The To Bin Edge value is empty."},
        {"1", "2", "", "The Step Bin Edge value is empty."},
        {"3.500001e-38", "2", "1", "The From Bin Edge value is not usable."},
        {"2", "2", "1", "The To Bin Edge is less than or equal to the From Bin Edge."},
        {"1", "2", "-1", "The Step Bin Edge must be greater than zero."},
    };
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        pui::Dialog& p = Page(s);
        // The cases run one after another in the same sheet, so each fills in all three fields and
        // nothing carries over from the case before.
        for (const CASE& c : cases) {
            p.Item(4149).Type(c.from);
            p.Item(4150).Type(c.to);
            Type(p, 3197, c.step, 3320);
        }
        // A refused range adds no edges at all, not even its From value.
        EXPECT_EQ(rs.num.Current().Count(), 0);
    });
    // Each case brings up one box, so as many answers are queued before the sheet runs.
    for (size_t i = 0; i < std::size(cases); ++i)
        script.MsgBox(pui::kIdOk);
    Run(1, 0, ScaleOf(SC_NUMBERS));
    ASSERT_EQ(script.Shown().size(), std::size(cases) + 1);
    // Window 0 is the sheet itself, which puts the box of case i at i + 1.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(script.Shown()[i + 1].text, cases[i].message);
}

TEST_F(RescaleSheetTest, RebuiltBinsKeepTheirOutputsAndNewBinsGetTheirOwn) {
    ASSERT_EQ(AddNumberRescale(), 1);
    EXPECT_EQ(Rs(1)->outputs, 3);
    std::vector<std::string> rows, outputs;
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        EXPECT_EQ(s.GetText(), "Edit Rescale 1");
        pui::Dialog& p = Page(s);
        EXPECT_TRUE(rs.rows.empty()); // taken apart while the page is active
        EXPECT_EQ(Lines(p),
                  (std::vector<std::string>{"Below 10", "10 to 20 inclusive", "Above 20"}));
        // The edge 25 splits "Above 20" in two. The open-ended bin at the top keeps output 3 under
        // its old label, and the new bin between 20 and 25 gets an output of its own.
        Type(p, 4148, "25", 3319);
        // Leaving the input page builds the mapping rows again from the edges; until then the rows
        // are empty.
        s.SetActivePage(1);
        for (const RS_INPUT_ROW& r : rs.rows)
            rows.push_back(r.label + "@" + std::to_string(r.output));
        outputs = OutputLabels(rs);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, 1, 0), 1);
    // The new output goes in as 4, just before No Answer, which moves to 5. Outputs 1 to 3 keep
    // their numbers, so the mapping made earlier still holds.
    EXPECT_EQ(rows, (std::vector<std::string>{"1: Below 10@1", "2: 10 to 20 inclusive@2",
                                              "3: Above 20 to include 25@4", "4: Above 25@3",
                                              "No Answer@5"}));
    EXPECT_EQ(outputs, (std::vector<std::string>{"Below 10", "10 to 20 inclusive", "Above 20",
                                                 "Above 20 to include 25", "No Answer"}));
    EXPECT_EQ(Rs(1)->outputs, 4);
    // Input 4 is now "Above 25" and must still reach output 3, labelled "Above 20".
    EXPECT_EQ(Rescale_MapInput(Rs(1), 4), 3);
}

TEST_F(RescaleSheetTest, RawListsSortWithoutDuplicatesAndHoldAtMost64000) {
    RESCALE w{};
    w.source = RESCALE_SRC_WRITTEN;
    RS_RAW_LIST l;
    // The list works without a sheet but needs the working rescale, whose source is written
    // answers here.
    l.work = &w;
    // The result is the entry's position counted from 1, 0 when nothing was added, and -1 when the
    // list is full.
    EXPECT_EQ(RsRaw_AddText(&l, "Yes", 0), 1);
    EXPECT_EQ(RsRaw_AddText(&l, "yes", 0), 0);
    // Case and surrounding white space do not count when entries are compared, so this is "Yes"
    // again. Text that is blank after trimming, as in the next call, is not added either.
    EXPECT_EQ(RsRaw_AddText(&l, "  YES\t", 0), 0);
    EXPECT_EQ(RsRaw_AddText(&l, " \r\n", 0), 0);
    // "No" sorts before "Yes" and goes in at position 1, moving "Yes" to entries[1].
    EXPECT_EQ(RsRaw_AddText(&l, "No", 7), 1);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.entries[1].text, "Yes");
    EXPECT_EQ(l.entries[0].output, 7);
    // Outputs beyond the limit are kept as none.
    EXPECT_EQ(RsRaw_AddText(&l, "Maybe", 64001), 1);
    EXPECT_EQ(l.entries[0].output, 0);
    RsRaw_Free(&l);
    char t[16];
    // Fills the list directly up to one below the limit. The zero-padded numbers are already in
    // sorted order, which the sorted insert relies on.
    for (int i = 0; i < kRsRawMaxTexts - 1; ++i) {
        std::snprintf(t, sizeof t, "%05d", i);
        l.entries.push_back({t, 0, {}, 0});
    }
    // The letters sort after the digits, so this last free place is also the last position and the
    // result equals the limit.
    EXPECT_EQ(RsRaw_AddText(&l, "zz 64000th", 0), kRsRawMaxTexts);
    // The list is full now: the call gives -1 and the count stays as it was.
    EXPECT_EQ(RsRaw_AddText(&l, "zz 64001st", 0), -1);
    EXPECT_EQ(l.Count(), kRsRawMaxTexts);
}

TEST_F(RescaleSheetTest, WrittenAnswersMatchCodesAndTypedAnswers) {
    // Entry 6 is "Prefix to space" (0x44), entry 29 "Suffix of 9 characters".
    EXPECT_EQ(CRsDlg_RawWrit::MatchCode(6), 0x44);
    EXPECT_EQ(CRsDlg_RawWrit::MatchEntry(0x44), 6);
    EXPECT_EQ(CRsDlg_RawWrit::MatchEntry(0x8D), 29);
    // Going from entry to code and back must give the same entry for all 30, so no two entries can
    // share a code.
    for (int e = 0; e < 30; ++e)
        EXPECT_EQ(CRsDlg_RawWrit::MatchEntry(CRsDlg_RawWrit::MatchCode(e)), e);
    int code = -1;
    std::vector<std::string> captions;
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        pui::Dialog& p = Page(s);
        ASSERT_EQ(p.TemplateId(), RSDLG_WRITTEN);
        p.Item(4130).ChooseText("Keywords");
        // Read from the working rescale while the page is open: the choice is stored at once and
        // not on commit.
        code = Rescale_TokenMode(rs.Work());
        s.Press(pui::kIdWizNext); // an empty list is refused
        EXPECT_EQ(Page(s).TemplateId(), RSDLG_WRITTEN);
        Type(p, 4148, "Yes", 3319);
        Type(p, 4148, "  yes ", 3319);
        Type(p, 4148, "No", 3319);
        // The second "yes" differs only in case and blanks, so the caption counts 2 answers and
        // not 3.
        captions.push_back(p.GetItemText(4554));
        p.Press(4131);
        EXPECT_TRUE(Lines(p).empty());
        // Clearing can be undone as well: both answers come back in sorted order.
        p.Press(3318);
        EXPECT_EQ(Lines(p), (std::vector<std::string>{"No", "Yes"}));
        p.Item(4146).Choose(1);
        p.Press(4147);
        EXPECT_EQ(p.Item(4146).GetCurSel(), -1); // the last line went
        // Brings "Yes" back, so the outputs checked next include it.
        p.Press(3318);
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(OutputLabels(rs), (std::vector<std::string>{"No", "Yes", "No Answer"}));
        Finish(s, "Replies");
    });
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(Run(1, 0, ScaleOf(SC_WRITTEN)), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Message(), "No answers specified for input -- use Add buttons to fill it.");
    EXPECT_EQ(captions, (std::vector<std::string>{"2 Raw Answers as Inputs"}));
    // A stored code opens selected.
    Rs(1)->flags = (Rs(1)->flags & ~RESCALE_TOKEN_MODE) | (0x44u << 4);
    std::string shown;
    OnSheet([&](CRsDlg&, pui::PropertySheet& s) {
        shown = Page(s).Item(4130).GetItemText(Page(s).Item(4130).GetCurSel());
    });
    Run(2, 1, 0);
    EXPECT_EQ(shown, "Prefix to space");
}

TEST_F(RescaleSheetTest, DateTimeInputsAutomaticEdgesModesAndFormatChanges) {
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        pui::Dialog& p = Page(s);
        ASSERT_EQ(p.TemplateId(), RSDLG_DATETIME);
        EXPECT_EQ(p.IsItemChecked(4156), 1);
        EXPECT_FALSE(p.Item(4164).IsShown());
        // The date format is four characters, compared by length so that no terminator is needed.
        EXPECT_EQ(std::string(rs.Work()->dtFmt.date, 4), std::string("-afh", 4));
        p.Item(4149).Type("1-May-04");
        p.Item(4150).Type("3-May-04");
        p.Press(4161); // Days
        // Both ends count: 1, 2 and 3 May give three edges and so four bins.
        EXPECT_EQ(rs.dt.Current().Count(), 3);
        EXPECT_EQ(Lines(p).size(), 4u);
        // These edges are all in the list already, so nothing is added and the note checked at the
        // end comes up. It is the only box this test expects.
        p.Press(4161); // the same days again
        // Months from 15 March to 10 June: the last days of February to May.
        p.Press(4131);
        p.Item(4149).Type("15-Mar-04");
        p.Item(4150).Type("10-Jun-04");
        p.Press(4152);
        // The edges are 29 February, 31 March, 30 April and 31 May, so the months around the range
        // are covered on both sides.
        EXPECT_EQ(rs.dt.Current().Count(), 4);
        EXPECT_EQ(Lines(p)[0], "Before 29-Feb-04");
        // A month-only date half: every edge keeps day 1 and the year 2000.
        p.Item(4151).Choose(28); // "/f  "
        // The four edges lie in four different months, so none of them merge when the day and the
        // year are dropped.
        EXPECT_EQ(rs.dt.Current().Count(), 4);
        p.Press(3318); // undo restores the format and the edges
        EXPECT_EQ(std::string(rs.Work()->dtFmt.date, 4), std::string("-afh", 4));
        // Edges made from dates mean nothing as times, so the switch empties the undo list too. A
        // later undo could otherwise bring dates back into a list of times.
        p.Item(4158).Click(); // Times Only
        EXPECT_EQ(rs.dt.Current().Count(), 0);
        EXPECT_EQ(rs.dt.UndoList().Count(), 0);
        EXPECT_FALSE(p.Item(3318).IsEnabled());
        EXPECT_FALSE(p.Item(4151).IsShown());
        EXPECT_TRUE(p.Item(4155).IsShown());
        // The same button made days before; its caption follows the mode.
        EXPECT_EQ(p.GetItemText(4161), "12 Hours");
    });
    script.MsgBox(pui::kIdOk);
    Run(1, 0, ScaleOf(SC_DATETIME));
    EXPECT_EQ(Message(), "Note: these auto-binning rules produced no new edges.");
}

TEST_F(RescaleSheetTest, DroppedDayAndMonthMakeStorableEdges) {
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        pui::Dialog& p = Page(s);
        for (const char* d : {"3-May-04", "9-May-04", "2-Jun-05"})
            Type(p, 4148, d, 3319);
        // "/h  ": a two-digit year alone.
        int yearOnly = -1;
        // Looks for the format by its item data and not by its place in the list. The first
        // character is in the low byte and the second in the byte above it.
        for (int i = 0; i < p.Item(4151).GetCount(); ++i)
            if (p.Item(4151).GetItemData(i) == intptr_t('/' | ('h' << 8))) yearOnly = i;
        ASSERT_GE(yearOnly, 0);
        p.Item(4151).Choose(yearOnly);
        // The two dates in May 2004 become the same edge once day and month are dropped, so three
        // dates leave two edges, 2004 and 2005.
        ASSERT_EQ(rs.dt.Current().Count(), 2);
        for (const RS_RAW_ENTRY& e : rs.dt.Current().entries) {
            int day = 0, month = 0, doy = 0, y2 = 0, year = 0;
            Scale_SplitDate(&e.dt, &day, &month, &doy, &y2, &year);
            // The dropped parts are set to 1 and not 0, so each edge is still a real date.
            EXPECT_EQ(day, 1);
            EXPECT_EQ(month, 1);
        }
        EXPECT_EQ(Lines(p),
                  (std::vector<std::string>{"Before 04", "04 to 05 inclusive", "After 05"}));
    });
    Run(1, 0, ScaleOf(SC_DATETIME));
}

TEST_F(RescaleSheetTest, MappingSelectsWholeOutputsCombinesAndWantsLabels) {
    const int scale = AddRating(1, 5);
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        pui::Dialog& p = Page(s);
        pui::GridCtl& g = p.Grid(4126);
        g.ClickCell(1, CRsDlg_Mapping::kColIn);
        g.ClickCell(2, CRsDlg_Mapping::kColIn);
        g.ClickCell(3, CRsDlg_Mapping::kColIn);
        EXPECT_TRUE(p.Item(3318).IsEnabled());
        // The button with id 3318 is Undo Last on the input pages but Combine on this one.
        p.Press(3318); // Combine without an output: one new output
        // Outputs 1 to 3 went with their inputs: Rated 4, Rated 5, Explicit
        // Not Applicable, the new one, No Answer.
        ASSERT_EQ(rs.outputs.size(), 5u);
        // A new output has no label yet. It is left empty on purpose, so that the save check at
        // the end has something to refuse.
        EXPECT_EQ(rs.outputs[3].label, "");
        EXPECT_EQ(rs.rows[0].output, 4);
        EXPECT_EQ(rs.rows[2].output, 4);
        // Rated 4 was output 4. With outputs 1 to 3 gone it moves up to 1, Rated 5 to 2 and
        // Explicit Not Applicable to 3.
        EXPECT_EQ(rs.rows[3].output, 1);
        // Ticking the output box of one row of output 4 ticks all three.
        g.ClickCell(2, CRsDlg_Mapping::kColOut);
        int ticked = 0;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            ticked += g.GetValue(r, CRsDlg_Mapping::kColOut) == "1";
        EXPECT_EQ(ticked, 3);
        EXPECT_EQ(static_cast<CRsDlg_Mapping&>(p).SelectedOutput(), 4);
        EXPECT_TRUE(p.Item(3950).IsEnabled());  // three inputs to split
        EXPECT_FALSE(p.Item(4136).IsEnabled()); // just before No Answer
        EXPECT_TRUE(p.Item(4139).IsEnabled());
        // A click on a row's text ticks its output box too: No Answer's output
        // cannot move.
        g.ClickCell(g.GetRowCount(), CRsDlg_Mapping::kColOutput);
        // Lets the events waiting after the click be handled before the selection is read.
        pui::ProcessEvents();
        EXPECT_EQ(static_cast<CRsDlg_Mapping&>(p).SelectedOutput(), 5);
        for (int id : {4139, 4136, 4137, 4138})
            EXPECT_FALSE(p.Item(id).IsEnabled()) << id;
        // Output order, Up on output 3: its rows show as output 2, ticked.
        p.Press(4125);
        // Finds a row by the output number it shows, because output order has changed which input
        // stands on which row. One row is enough, as ticking it selects the whole output.
        for (int r = 1; r <= g.GetRowCount(); ++r)
            if (g.GetValue(r, CRsDlg_Mapping::kColOutPos) == "3") {
                g.ClickCell(r, CRsDlg_Mapping::kColOut);
                break;
            }
        p.Press(4139);
        // Row index 5 is Explicit Not Applicable, which changes places with Rated 5 and goes from
        // output 3 to 2. The selection follows the output and not its old number.
        EXPECT_EQ(rs.rows[5].output, 2);
        EXPECT_EQ(g.GetValue(1, CRsDlg_Mapping::kColOut), "0");
        EXPECT_EQ(static_cast<CRsDlg_Mapping&>(p).SelectedOutput(), 2);
        s.Press(pui::kIdWizNext);
        Finish(s, "Grouped");
        // The missing label stops Finish, so the page is still up. The Escape that follows makes
        // Run give 0.
        EXPECT_EQ(Page(s).TemplateId(), RSDLG_OUTPUTS);
        s.PressKey(pui::kKeyEscape);
    });
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(Run(1, 0, scale), 0);
    EXPECT_EQ(Message(), "The output bin 4 needs a label before saving.");
    EXPECT_EQ(Count(), 0);
}

TEST_F(RescaleSheetTest, SaveCheckAllows250OutputsAndTurnsTo251OnMapping) {
    const int fits = AddRating(1, 249), over = AddRating(1, 250);
    int active = 0;
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        // The range 1 to 249 gives 249 outputs, and Explicit Not Applicable and No Answer make
        // 251. No Answer does not count towards the limit, so this is exactly the 250 allowed.
        EXPECT_EQ(rs.outputs.size(), 251u);
        Finish(s, "Wide");
    });
    EXPECT_EQ(Run(1, 0, fits), 1);
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        s.SetActivePage(1);
        pui::Dialog& p = Page(s);
        // With 251 counted outputs the grid gives way to a text that states the number. The name
        // can still be typed, but the choice of values is off.
        EXPECT_FALSE(p.Item(4140).IsShown());
        EXPECT_NE(p.GetItemText(4553).find("The number of outputs is 251,"), std::string::npos);
        EXPECT_FALSE(p.Item(4141).IsEnabled());
        EXPECT_TRUE(p.Item(4145).IsEnabled());
        Finish(s, "Too wide");
        // The refused save turns to Answer Mapping, where bins can be combined, although Finish
        // was pressed on Output Bins.
        active = Page(s).TemplateId();
    });
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(Run(1, 0, over), 0);
    EXPECT_EQ(active, RSDLG_MAPPING);
    EXPECT_EQ(Message(), "The number of outputs must be at or less than 250.  Use Answer Mapping "
                         "to combine bins.");
    EXPECT_EQ(script.Last().caption, "Rescale Edit");
}

TEST_F(RescaleSheetTest, EditReopensItsPageCancelChangesNothingCopyAppends) {
    const int scale = AddRating(1, 5);
    for (const char* name : {"A", "B", "C"}) {
        OnSheet([name](CRsDlg&, pui::PropertySheet& s) { Finish(s, name); });
        // The three inserts also leave Output Bins as their last page, yet the first edit below
        // opens on Answer Mapping: an insert does not set the page an edit opens on.
        ASSERT_GT(Run(1, 0, scale), 0);
    }
    const int16_t undo = UndoCount();
    std::vector<int> opened;
    // Edit 3 closes on Output Bins; editing it again opens there; Cancel
    // changes nothing.
    for (int i = 0; i < 2; ++i) {
        OnSheet([&](CRsDlg&, pui::PropertySheet& s) {
            opened.push_back(Page(s).TemplateId());
            // Moves to Output Bins, so that the second round shows whether that page was
            // remembered. It is remembered even though the sheet is cancelled.
            s.SetActivePage(1);
            Page(s).Item(4145).Type("Changed");
            s.Press(pui::kIdCancel);
        });
        EXPECT_EQ(Run(2, 3, 0), 0);
    }
    OnSheet([&](CRsDlg&, pui::PropertySheet& s) { opened.push_back(Page(s).TemplateId()); });
    // The remembered page belongs to rescale 3. Editing 2 starts on Answer Mapping again, the last
    // value in the list below.
    Run(2, 2, 0);
    EXPECT_EQ(opened, (std::vector<int>{RSDLG_MAPPING, RSDLG_OUTPUTS, RSDLG_MAPPING}));
    EXPECT_STREQ(Rs(3)->name, "C");
    EXPECT_EQ(UndoCount(), undo);
    // A copy of 2 goes in as 4, named after it; 2 stays.
    std::string caption;
    OnSheet([&](CRsDlg&, pui::PropertySheet& s) {
        caption = s.GetText();
        s.Press(pui::kIdOk);
    });
    // The copy goes to the end of the list, after 3, and not next to the rescale it was made from.
    EXPECT_EQ(Run(5, 2, 0), 4);
    EXPECT_EQ(caption, "Copy Rescale 2 into 4");
    EXPECT_STREQ(Rs(4)->name, "Copy of B");
    EXPECT_STREQ(Rs(2)->name, "B");
    // The expected count is held at 5, because the steps before this may already have brought the
    // stack there.
    EXPECT_EQ(UndoCount(), std::min(undo + 1, 5));
}

TEST_F(RescaleSheetTest, OutputBinsValuesLegendsAndLabels) {
    const int scale = AddRating(1, 3);
    OnSheet([&](CRsDlg& rs, pui::PropertySheet& s) {
        s.Press(pui::kIdWizNext);
        pui::Dialog& p = Page(s);
        pui::GridCtl& g = p.Grid(4140);
        p.Item(4141).ChooseText("Descending Values");
        std::vector<std::string> values;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            values.push_back(g.GetValue(r, CRsDlg_Outputs::kColValue));
        // Range 1 to 3 gives four counted outputs with Explicit Not Applicable, so the values run
        // down from 4. No Answer is the fifth row and has no value.
        EXPECT_EQ(values, (std::vector<std::string>{"4.00", "3.00", "2.00", "1.00", ""}));
        EXPECT_EQ(g.GetCellKind(1, CRsDlg_Outputs::kColValue), pui::GridCtl::CellKind::ReadOnly);
        p.Item(4141).ChooseText("Set Own Values");
        // The cell takes any text; whether it is a number is checked on saving, which is what
        // refuses the first Finish below.
        g.TypeCell(2, CRsDlg_Outputs::kColValue, "abc");
        EXPECT_EQ(g.GetValue(5, CRsDlg_Outputs::kColLegend), "na");
        p.Item(4143).Click(); // own legends
        g.TypeCell(1, CRsDlg_Outputs::kColLegend, " Lo ");
        // The label typed into the editor shows in its cell; Enter moves on.
        g.SetCurrentCell(1, CRsDlg_Outputs::kColLabel);
        // Without a carriage return the text already shows in the grid while the selection stays
        // on row 1. Adding one, as further down, moves on to row 2.
        p.Rich(3197).SetText("Low");
        EXPECT_EQ(g.GetValue(1, CRsDlg_Outputs::kColLabel), "Low");
        EXPECT_EQ(p.GetItemText(4142), "Extended edit for label of output bin 1:");
        EXPECT_EQ(p.GetItemText(4126), "Output 1 has input(s): Rated 1");
        p.Rich(3197).SetText("Low\r");
        EXPECT_EQ(static_cast<CRsDlg_Outputs&>(p).SelectedRow(), 2);
        EXPECT_EQ(rs.outputs[0].label, "Low");
        Finish(s, "Values");
        // "abc" in row 2 has stopped the save, and the sheet stays open for the correction.
        EXPECT_TRUE(s.IsEnded() == false);
        // A blank is accepted where text is not: it leaves output 2 out of the means.
        g.TypeCell(2, CRsDlg_Outputs::kColValue, "");
        s.Press(pui::kIdWizFinish);
    });
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(Run(1, 0, scale), 1);
    EXPECT_EQ(Message(), "The statistical value for output bin 2 must be a number, or blank to "
                         "be ingnored in means.");
    RESCALE* r = Rs(1);
    EXPECT_EQ(Rescale_ValueKind(r), 4);
    // The record is packed: its pointers are read into locals, not bound.
    const float* values = r->values;
    ASSERT_NE(values, nullptr);
    EXPECT_TRUE(Tally_IsEmptyValue(values[2])); // output 2: blank
    // Output 1 was not typed. It is stored as 1 and not as the 4.00 that the descending order had
    // shown for it.
    EXPECT_FLOAT_EQ(values[1], 1.0f);
    const char* legends = r->legends;
    ASSERT_NE(legends, nullptr);
    // Legends are two characters for each output with No Answer first, so output 1 starts at
    // offset 2. The blanks typed around "Lo" were trimmed.
    EXPECT_EQ(std::string(legends + 2, 2), "Lo");
    EXPECT_STREQ(PACKEDSTR::GetStr(r->labels, 1), "Low");
}

TEST_F(RescaleSheetTest, InsertCommandAndTreeEditorReachTheSheet) {
    EXPECT_TRUE(Frame()->QueryCommand(32928).enabled);
    // The command gives no scale, so the kind dialog comes first. Cancelling it ends the insert,
    // and no sheet is shown.
    script.Cancel(pui::RequestKind::Dialog);
    Frame()->RunCommand(32928);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].templateId, RSDLG_KIND);
    EXPECT_TRUE(Edit_TreeHasEditor(OBJ_RESCALE, EDIT_EDIT));
    const int scale = AddRating(1, 2);
    OnSheet([](CRsDlg&, pui::PropertySheet& s) { Finish(s, "Two"); });
    ASSERT_EQ(Run(1, 0, scale), 1);
    std::string caption;
    OnSheet([&](CRsDlg&, pui::PropertySheet& s) { caption = s.GetText(); });
    // The sheet is cancelled by the fixture, yet the result is true: it says that the editor was
    // run, not that anything was saved.
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_RESCALE, 2, 1, nullptr, Frame()));
    EXPECT_EQ(caption, "Edit Rescale 1");
    // The tree's Add Copy and Insert New.
    OnSheet([&](CRsDlg&, pui::PropertySheet& s) {
        caption = s.GetText();
        s.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_RESCALE, 5, 1, nullptr, Frame()));
    EXPECT_EQ(caption, "Copy Rescale 1 into 2");
    EXPECT_EQ(Count(), 2);
    script.Cancel(pui::RequestKind::Dialog);
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_RESCALE, 1, 0, nullptr, Frame()));
    EXPECT_EQ(script.Last().templateId, RSDLG_KIND);
    // Reports locked: no insert.
    ASSERT_TRUE(Proj_SetLock(Proj_Access(Proj_Get()), 3, 1));
    EXPECT_FALSE(Frame()->QueryCommand(32928).enabled);
}

TEST_F(RescaleSheetTest, TabbedCheckTurnsToItsPageAndLaterMappingChangesAreKept) {
    const int scale = AddRating(1, 3);
    OnSheet([](CRsDlg&, pui::PropertySheet& s) { Finish(s, "Three"); });
    ASSERT_EQ(Run(1, 0, scale), 1);
    OnSheet([&](CRsDlg&, pui::PropertySheet& s) {
        s.SetActivePage(1);
        Page(s).Item(4145).Type("");
        s.SetActivePage(0);
        // The check looks at the name even though its page is not the active one, and it brings
        // that page up so that the name can be typed.
        s.Press(pui::kIdOk); // no name: Output Bins comes up and stays
        EXPECT_EQ(Page(s).TemplateId(), RSDLG_OUTPUTS);
        Page(s).Item(4145).Type("Three");
        s.SetActivePage(0);
        // Rated 1 joins Rated 2 after Output Bins was shown: output 1 goes.
        pui::GridCtl& g = Page(s).Grid(4126);
        g.ClickCell(1, CRsDlg_Mapping::kColIn);
        // Rated 1 is ticked as an input and the output of Rated 2 as the target, so Combine moves
        // the input there and makes no new output.
        g.ClickCell(2, CRsDlg_Mapping::kColOut);
        Page(s).Press(3318);
        s.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(Run(2, 1, 0), 1);
    EXPECT_EQ(Message(), "A name is required for the rescale.");
    RESCALE* r = Rs(1);
    EXPECT_STREQ(r->name, "Three");
    // Output 1 lost its only input and is dropped, so Rated 2, Rated 3 and Explicit Not Applicable
    // become 1, 2 and 3. The labels must move with them, although Output Bins had already been
    // shown with the old numbers.
    EXPECT_EQ(r->outputs, 3);
    EXPECT_STREQ(PACKEDSTR::GetStr(r->labels, 1), "Rated 2");
    EXPECT_STREQ(PACKEDSTR::GetStr(r->labels, 2), "Rated 3");
    // Inputs 1 and 2 now share the output that was 2 and is 1 after the renumbering.
    EXPECT_EQ(Rescale_MapInput(r, 1), 1);
    EXPECT_EQ(Rescale_MapInput(r, 2), 1);
}

} // namespace
