// The online report sheet through the interaction seam: the slot by mode,
// the page set by report kind, the checks on OK and storing, and the
// Questions and Groups page's rows, Show column, captions and entries.
#include "../editing/editing_fixture.h"
#include "grid_fixture.h"
#include "project/pipes.h"
#include "questionnaire/grid_autogrp.h"
#include "report_dialogs/instrpt.h"

#include <cstddef>
#include <functional>

namespace {

using SheetAct = std::function<void(CInstantRpt&)>;

// Runs the report sheet without a user. SetUp leaves four questions, one per scale kind, and empty
// report slots; a test fills slots with AddReport, queues what to do in the sheet and how to
// answer the message boxes, and then calls Run, which plays that queue while the sheet is up. The
// result is read back from the slots in the web settings, so the queue must be filled before Run
// and the slots read after it.
struct InstRptTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        Reset(1);
        // The last question goes first and the count is read again each time. The names given
        // below are count + 1, so they start at Q1 because the store is empty by then.
        while (Qst_Count(Store()) > 0)
            Qst_Delete(Store(), Qst_Count(Store()));
        // Q1 written, Q2 rating, Q3 checkboxes, Q4 numbers.
        for (int kind : {SC_WRITTEN, SC_RATING, SC_CHECKBOX, SC_NUMBERS})
            AddQ(("Q" + std::to_string(Qst_Count(Store()) + 1)).c_str(), ScaleOf(kind));
        Paged({{1, 2, 3, 4}});
        // The survey's own reports go: the tests fill the slots.
        for (int n = 1; n <= WEB_REPORTS; ++n) {
            WEB_RPT* r = Slot(n);
            Doc_FreeWebRpt(&r);
            // The free call above works on a local copy of the pointer, so without this the slot
            // would still hold the address of a freed report.
            PutSlot(n, nullptr);
        }
    }
    WEB_SETTINGS* Web() { return Doc()->qstnr->web; }
    WEB_RPT* Slot(int n) {
        WEB_RPT* r = nullptr;
        // Slots count from 1 and n is not checked: slot 3 is read two pointers past the start of
        // reports, and slot 0 would read in front of it. Copying bytes puts no demand on how the
        // array is aligned.
        std::memcpy(&r,
                    reinterpret_cast<char*>(Web()) + offsetof(WEB_SETTINGS, reports) +
                        size_t(n - 1) * sizeof r,
                    sizeof r);
        return r;
    }
    void PutSlot(int n, WEB_RPT* r) {
        // The old pointer is overwritten, not freed, so a slot in use has to be freed first, as
        // SetUp does.
        std::memcpy(reinterpret_cast<char*>(Web()) + offsetof(WEB_SETTINGS, reports) +
                        size_t(n - 1) * sizeof r,
                    &r, sizeof r);
    }
    // A report in slot n: kind 1 (instant online) unless told.
    void AddReport(int n, const char* name, uint32_t kind = 1) {
        WEB_RPT* r = nullptr;
        ASSERT_EQ(WebRpt_New(&r), 0);
        // The kind is or-ed in, which keeps whatever flags a new report starts with.
        r->flags |= kind;
        char* text = nullptr;
        // The report needs a copy of its own, because the caller's text may be a temporary, as it
        // is for the "R1", "R2" names of the full table.
        App_GetUtil()->ShoStrCpy(&text, name);
        r->name = text;
        PutSlot(n, r);
    }
    // An empty slot and a report without a name both give "", so a test that must tell them apart
    // checks Slot(n) as well.
    std::string Name(int n) { return Slot(n) && Slot(n)->name ? Slot(n)->name : ""; }

    // The sheet's turn in the script: the action, then Escape unless it
    // ended the sheet.
    InstRptTest& OnSheet(SheetAct a) {
        // The action is captured by value because it runs later, inside Run, when OnSheet has long
        // returned.
        script.Sheet([a](pui::PropertySheet& s) {
            auto* sh = dynamic_cast<CInstantRpt*>(&s);
            ASSERT_NE(sh, nullptr);
            a(*sh);
            // A sheet the action left open is cancelled here, so that Run can return, with 0.
            if (!s.IsEnded()) s.PressKey(pui::kKeyEscape);
        });
        return *this;
    }
    // The tests use mode 1 for a new report, 2 to edit slot n and 5 to copy it. The result is the
    // slot that was stored, or 0 when the sheet was cancelled or refused.
    int Run(int mode, int n) { return InstRpt_RunSheet(Frame(), mode, "Report", n, Web(), Doc()); }
    static pui::Dialog& Page(CInstantRpt& s) { return *s.GetActivePage(); }
    static pui::GridCtl& Rows(CInstantRpt& s) { return s.qgs.Grid(4796); }
    static std::vector<std::string> Column(CInstantRpt& s, int col) {
        std::vector<std::string> v;
        for (int r = 1; r <= Rows(s).GetRowCount(); ++r)
            v.push_back(Rows(s).GetValue(r, col));
        return v;
    }
    // Pairs of item and flags in stored order; an empty slot gives no pairs, just like a report
    // without entries.
    std::vector<std::pair<int, uint32_t>> Entries(int n) {
        std::vector<std::pair<int, uint32_t>> v;
        const WEB_RPT* r = Slot(n);
        for (int i = 0; r && i < r->count; ++i)
            v.emplace_back(int(r->entries[i].item), r->entries[i].flags);
        return v;
    }

    // Shown() records sheets as well as message boxes, so after a Run that opened a sheet the
    // first box is at index 1.
    Script script;
};

TEST_F(InstRptTest, AFullTableRefusesNewAndCopyButEdits) {
    for (int n = 1; n <= WEB_REPORTS; ++n)
        AddReport(n, ("R" + std::to_string(n)).c_str(), 2);
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    // Both runs are refused before a sheet opens: two requests are recorded, and both are boxes.
    EXPECT_EQ(Run(1, 0), 0);
    EXPECT_EQ(Run(5, 3), 0);
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].text, "Report table is full, cannot add a new one");
    EXPECT_EQ(script.Shown()[0].caption, "ZWeb Report");
    EXPECT_EQ(script.Shown()[1].text, "Report table is full, cannot add the copy");
    OnSheet([](CInstantRpt& s) {
        s.gen.Item(4712).Type("Renamed");
        s.Press(pui::kIdOk);
    });
    // Editing needs no free slot, so slot 7 can still be changed while the table is full.
    EXPECT_EQ(Run(2, 7), 7);
    EXPECT_EQ(Name(7), "Renamed");
}

TEST_F(InstRptTest, TheKindDecidesThePagesAndANewReportStoresWithoutAName) {
    OnSheet([](CInstantRpt& s) {
        EXPECT_EQ(s.GetPageCount(), 1);
        pui::Dialog& p = Page(s);
        EXPECT_TRUE(p.Item(4712).IsShown());
        for (int id : {5181, 5182, 5191, 5184, 5186, 5183})
            EXPECT_FALSE(p.Item(id).IsShown()) << id;
        // This kind brings the second page and its own controls; the click on 2340 below takes
        // both away again and shows a different set.
        p.Item(5188).Click();
        EXPECT_EQ(s.GetPageCount(), 2);
        EXPECT_TRUE(p.Item(5181).IsShown());
        p.Item(2340).Click();
        EXPECT_EQ(s.GetPageCount(), 1);
        EXPECT_FALSE(p.Item(5181).IsShown());
        EXPECT_TRUE(p.Item(5191).IsShown());
        EXPECT_TRUE(p.Item(5183).IsShown());
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Run(1, 0), 0);
    // Cancel must leave the slot empty, not holding a half-made report.
    EXPECT_EQ(Slot(1), nullptr);
    OnSheet([](CInstantRpt& s) { s.Press(pui::kIdOk); });
    EXPECT_EQ(Run(1, 0), 1);
    ASSERT_NE(Slot(1), nullptr);
    EXPECT_EQ(Slot(1)->flags & IRPT_KIND, 0u);
    EXPECT_EQ(Name(1), "");
    // "Required responses:": a typed 1 is stored and shows as nothing.
    OnSheet([](CInstantRpt& s) {
        s.gen.Item(2340).Click();
        s.gen.Item(4723).Type("1");
        s.Press(pui::kIdOk);
    });
    // Slot 1 was taken by the run before, so this one lands in slot 2.
    EXPECT_EQ(Run(1, 0), 2);
    EXPECT_EQ(Slot(2)->spare16, 1u);
    OnSheet([](CInstantRpt& s) { EXPECT_EQ(s.gen.GetItemText(4723), ""); });
    EXPECT_EQ(Run(2, 2), 0);
}

TEST_F(InstRptTest, AnInstantReportNeedsANameAndAFigure) {
    AddReport(2, "");
    OnSheet([](CInstantRpt& s) {
        // OK is pressed from the second page on purpose: the refusal has to bring the page with
        // the name field to the front.
        s.SetActivePage(1);
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(s.GetActivePage(), &s.gen);
        s.gen.Item(4712).Type("Sales");
        s.SetActivePage(1);
        s.qgs.Press(4725); // Show None
        s.SetActivePage(0);
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(s.GetActivePage(), &s.qgs);
        s.Press(pui::kIdOk);
    });
    // The answers are used in the order the boxes come: OK to the missing name, No to saving
    // without figures, which keeps the sheet open on the figures page, then Yes to the same
    // question, which stores.
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdNo).MsgBox(pui::kIdYes);
    EXPECT_EQ(Run(2, 2), 2);
    const auto& shown = script.Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].text, "A name is required for the report");
    EXPECT_EQ(shown[1].caption, "Report");
    EXPECT_EQ(shown[2].text,
              "There are no figures defined for this report yet.  Save the definition anyway?");
    EXPECT_EQ(Name(2), "Sales");
    // Show None hid the four questions, and a hidden row is stored as an entry, so there are four.
    EXPECT_EQ(Entries(2).size(), 4u);
}

TEST_F(InstRptTest, BarColoursFollowTheFigureTypeAndACustomColourWarnsOnce) {
    AddReport(1, "");
    OnSheet([](CInstantRpt& s) {
        pui::Control& bars = s.gen.Item(4789);
        EXPECT_EQ(bars.GetCount(), 7);
        EXPECT_EQ(bars.GetCurSel(), 0); // red
        // This figure type leaves the colour list one entry and disables it; going back to 4686
        // restores the seven entries with the first one selected.
        s.gen.Item(4687).Click();
        EXPECT_EQ(bars.GetCount(), 1);
        EXPECT_FALSE(bars.IsEnabled());
        s.gen.Item(4686).Click();
        EXPECT_EQ(bars.GetCount(), 7);
        EXPECT_EQ(bars.GetCurSel(), 0);
        bars.ChooseText("Custom");
        // The warning does not let a report without a name through.
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        s.gen.Item(4712).Type("Colours");
        // The second OK must not warn about the colour again. Two boxes in total, one for the
        // colour and one for the name, prove it.
        s.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    EXPECT_EQ(Run(2, 1), 1);
    const auto& shown = script.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "You have changed to a custom bar color.  This will require you to "
                             "supply an appropriate .gif for it.");
    EXPECT_EQ(shown[2].text, "A name is required for the report");
    EXPECT_EQ(Slot(1)->flags & IRPT_BAR, 0u);
    EXPECT_EQ(Name(1), "Colours");
}

TEST_F(InstRptTest, WithoutNumberedCaptionsTheCaptionControlsRest) {
    AddReport(1, "Plain");
    OnSheet([](CInstantRpt& s) {
        s.SetActivePage(1);
        EXPECT_EQ(Rows(s).GetValue(1, CInstRptQGS::kColCaption), "Q1: Q1");
        s.SetActivePage(0);
        s.gen.Item(4793).Click();
        EXPECT_FALSE(s.gen.Item(4794).IsEnabled());
        s.SetActivePage(1);
        EXPECT_EQ(Column(s, CInstRptQGS::kColCaption), (std::vector<std::string>(4, "")));
        EXPECT_EQ(s.qgs.GetItemText(4802), "No Captions");
        EXPECT_FALSE(s.qgs.Item(4792).IsEnabled());
        EXPECT_FALSE(s.qgs.Item(4791).IsEnabled());
        // The listing mode already chosen changes nothing.
        Rows(s).ClickCell(1, CInstRptQGS::kColShow);
        s.qgs.Item(4798).Click();
        EXPECT_EQ(Rows(s).GetValue(1, CInstRptQGS::kColShow), "0");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, 1), 1);
    EXPECT_EQ(Slot(1)->flags & IRPT_CAPTIONS, 0u);
}

TEST_F(InstRptTest, ACopyTakesTheFirstFreeSlotUnderANewName) {
    AddReport(1, "Other");
    // Slots 1 and 3 are in use, which makes 2 the first free one; the copy goes there and the
    // source in slot 3 keeps its name.
    AddReport(3, "Sales");
    OnSheet([](CInstantRpt& s) {
        EXPECT_EQ(s.gen.GetItemText(4712), "Copy of Sales");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(5, 3), 2);
    EXPECT_EQ(Name(2), "Copy of Sales");
    EXPECT_EQ(Name(3), "Sales");
}

TEST_F(InstRptTest, ShowButtonsNumberTheFiguresAndOnlyHiddenAndCustomRowsKeepEntries) {
    AddReport(1, "Figures");
    OnSheet([](CInstantRpt& s) {
        s.SetActivePage(1);
        EXPECT_EQ(Column(s, CInstRptQGS::kColItem),
                  (std::vector<std::string>{"Q1: Q1", "Q2: Q2", "Q3: Q3", "Q4: Q4"}));
        EXPECT_EQ(Column(s, CInstRptQGS::kColFig), (std::vector<std::string>{"1", "2", "3", "4"}));
        s.qgs.Press(4726); // Show Tabs: the rating and the checkboxes
        EXPECT_EQ(Column(s, CInstRptQGS::kColShow), (std::vector<std::string>{"0", "1", "1", "0"}));
        EXPECT_EQ(Column(s, CInstRptQGS::kColFig), (std::vector<std::string>{"", "1", "2", ""}));
        s.qgs.Press(4724);
        Rows(s).ClickCell(2, CInstRptQGS::kColShow);
        // Figure numbers count shown rows, so hiding row 2 moves rows 3 and 4 up to figures 2 and
        // 3.
        EXPECT_EQ(Column(s, CInstRptQGS::kColFig), (std::vector<std::string>{"1", "", "2", "3"}));
        // A custom caption, back to the default, and customised again.
        Rows(s).SetCurrentCell(3, CInstRptQGS::kColItem);
        EXPECT_EQ(s.qgs.GetItemText(4802), "Caption Edit for Row 3");
        EXPECT_EQ(s.qgs.Rich(4790).GetText(), "Q3: Q3");
        s.qgs.Item(4792).Click();
        s.qgs.Rich(4790).Type("Liked most");
        EXPECT_EQ(Rows(s).GetValue(3, CInstRptQGS::kColCaption), "Liked most");
        // Going back to the default caption sets the typed text aside without dropping it;
        // choosing a custom caption again brings "Liked most" back.
        s.qgs.Item(4791).Click();
        EXPECT_EQ(s.qgs.Rich(4790).GetText(), "Q3: Q3");
        EXPECT_FALSE(s.qgs.Item(4790).IsEnabled());
        s.qgs.Item(4792).Click();
        EXPECT_EQ(s.qgs.Rich(4790).GetText(), "Liked most");
        s.SetActivePage(0);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, 1), 1);
    // Rows 1 and 4 are shown with default captions and leave no entry. That makes row 3 the second
    // entry, at index 1.
    EXPECT_EQ(Entries(1),
              (std::vector<std::pair<int, uint32_t>>{{2, IRPT_HIDDEN}, {3, IRPT_CUSTOM}}));
    EXPECT_STREQ(Slot(1)->entries[1].caption, "Liked most");
}

TEST_F(InstRptTest, TheListingModeKeepsTheSettingsOfTheOtherMode) {
    // A grid of Q5 and Q6 on the checkbox scale, in a grid tile after Q4.
    const int box = ScaleOf(SC_CHECKBOX);
    AddQ("Q5", box);
    AddQ("Q6", box);
    const int gn = AddTestGrid(Store(), "Taste", 2, 1, {5, 6});
    ASSERT_GT(gn, 0);
    // The row for the grid stands for its automatic column group, so the groups have to exist
    // before the number for column 1 is asked for.
    ASSERT_EQ(Grid_SyncAutoGroups(Store(), gn, 0), 0);
    const int group = Grid_GetColAutoGroup(Qst_GridSlot(Store(), gn), 1);
    ASSERT_GT(group, 0);
    TILE_REF t;
    Tile_NewRef(&t, TILE_KIND_GRID, 1, nullptr, nullptr);
    static_cast<TILE_GRID*>(t.owned)->gridNum = int16_t(gn);
    static_cast<TILE_QHEAD*>(t.owned)->pos.page = 1;
    ASSERT_GT(Tile_Insert(Doc()->body, &t, Doc()->body->count + 1, 1, nullptr, 1, 1, 1), 0);
    AddReport(1, "Grid");
    const std::string groupRow = "Grid " + std::to_string(gn) + ":1: ";
    OnSheet([&](CInstantRpt& s) {
        s.SetActivePage(1);
        // Four single questions and one row for the grid's column; Separate splits that row into
        // Q5 and Q6, which makes six.
        ASSERT_EQ(Rows(s).GetRowCount(), 5);
        EXPECT_EQ(Rows(s).GetValue(5, 1).substr(0, groupRow.size()), groupRow);
        Rows(s).ClickCell(5, CInstRptQGS::kColShow);
        s.qgs.Item(4799).Click(); // Separate
        EXPECT_EQ(
            Column(s, CInstRptQGS::kColItem),
            (std::vector<std::string>{"Q1: Q1", "Q2: Q2", "Q3: Q3", "Q4: Q4", "Q5: Q5", "Q6: Q6"}));
        Rows(s).ClickCell(6, CInstRptQGS::kColShow);
        s.qgs.Item(4798).Click(); // Grouped: the group row is hidden again
        ASSERT_EQ(Rows(s).GetRowCount(), 5);
        EXPECT_EQ(Rows(s).GetValue(5, CInstRptQGS::kColShow), "0");
        s.qgs.Item(4799).Click();
        EXPECT_EQ(Rows(s).GetValue(6, CInstRptQGS::kColShow), "0");
        // Ending in Grouped decides what is stored: the group's hidden row is kept, while Q6,
        // hidden in Separate, leaves no entry. The item is the group number with 0x2000 set, so
        // group 1 would be 0x2001.
        s.qgs.Item(4798).Click();
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, 1), 1);
    // Leaving the page keeps the rows of the mode it shows.
    EXPECT_EQ(Entries(1), (std::vector<std::pair<int, uint32_t>>{{0x2000 | group, IRPT_HIDDEN}}));
}

} // namespace
