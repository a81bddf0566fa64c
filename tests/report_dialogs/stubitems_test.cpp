// The stub items dialog through the interaction seam: the pick list, the
// row moves and their current row, the group buttons, and the list OK
// builds from the rows and the old items.
#include "../editing/editing_fixture.h"
#include "project/projutil.h"
#include "report/qgroup.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/qgroup_sheet.h"
#include "report_dialogs/stubitems.h"

#include <functional>

namespace {

using DlgAct = std::function<void(CStubItems&, pui::GridCtl&, pui::Control&)>;

// Holds the item list that the dialog edits and OK replaces. The dialog gets the address of
// `list`, so a test sees the new list through the same member, and a second run starts from what
// the first one saved.
struct StubItemsTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        // Clears what CGS remembers, so that one test's group sheet cannot affect the next.
        CGS::ForgetLast();
        FreshQuestions(4);
    }
    void TearDown() override {
        Fig_FreeItemList(&list);
        EditingTest::TearDown();
    }

    // Builds a group of one item, question 1, and returns its position in the project's list,
    // counted from 1. The name and items are allocated through App_GetUtil(), not pointed at a
    // literal or a local.
    int AddGroup(const char* name) {
        QGROUP g;
        QGroup_Init(&g);
        g.options = QG_KIND_SCALES;
        g.name = projutil::DupStr(App_GetUtil(), name);
        g.itemCount = 1;
        g.items = projutil::AllocBlk<QGROUP_ITEM>(App_GetUtil(), long(sizeof(QGROUP_ITEM)));
        QGroupItem_Init(&g.items[0]);
        g.items[0].item = 1;
        return QGroup_Insert(QGroup_ProjectList(), &g, 0, 1);
    }
    // The old list: one item per reference, item k with rescale 10 + k.
    void OldList(const std::vector<ITEM_REF>& refs) {
        Fig_SizeItemList(&list, int(refs.size()));
        list->count = int16_t(refs.size());
        for (size_t k = 0; k < refs.size(); ++k) {
            Fig_InitItem(&list->items[k]);
            list->items[k].item = refs[k];
            // The distinct rescale values act as tags. After OK they tell which old item a row was
            // built from, even when rows have moved: 11 is the first old item, 12 the second.
            list->items[k].rescale = int16_t(11 + k);
        }
    }
    // The dialog's turn in the script: the action, then Escape unless it
    // ended the dialog.
    StubItemsTest& Queue(DlgAct a) {
        script.Dialog(CStubItems::kTemplateId, [a](pui::TopWnd& w) {
            auto* d = dynamic_cast<CStubItems*>(w.AsDialog());
            ASSERT_NE(d, nullptr);
            a(*d, d->Grid(CStubItems::kGrid), d->Item(CStubItems::kPick));
            if (!d->IsEnded()) d->PressKey(pui::kKeyEscape);
        });
        return *this;
    }
    int Run(DlgAct a, const uint32_t* words = nullptr, bool fields = false) {
        Queue(std::move(a));
        return Open(words, fields);
    }
    int Open(const uint32_t* words = nullptr, bool fields = false) {
        CStubItems dlg(Frame());
        // Must come before DoModal(). `words` gives the starting settings for new items, and
        // `fields` decides whether form fields are offered in the pick list.
        CStubItems::SetList(&dlg, &list, words, fields);
        return dlg.DoModal();
    }
    static void PickText(pui::Control& pick, const std::string& text) {
        // Choosing an entry toggles it, so picking the same text twice takes it out of the
        // selection again. Pick texts have a colon, as in "Q1: Q1", while the grid shows "Q1 Q1".
        pick.Choose(pick.FindStringExact(text));
    }
    static std::vector<std::string> Items(pui::GridCtl& g) {
        std::vector<std::string> v;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            v.push_back(g.GetValue(r, CStubItems::kColItem));
        return v;
    }
    // k counts from 1, like the grid rows. It goes through `list` on each call, because a
    // reference kept from before a run may point into a list that OK has replaced.
    FIG_ITEM& It(int k) { return list->items[k - 1]; }
    std::string OwnLabel(int k) {
        const char* l = It(k).label;
        return l ? l : "";
    }

    FIG_ITEM_LIST* list = nullptr;
    Script script;
};

TEST_F(StubItemsTest, AnEmptyGridWarnsAndStays) {
    bool open = false;
    Queue([&](CStubItems& d, pui::GridCtl&, pui::Control&) {
        d.Press(pui::kIdOk);
        open = !d.IsEnded();
    });
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(Open(), pui::kIdCancel);
    EXPECT_TRUE(open);
    EXPECT_EQ(script.Last().text, "There are no items in the list to be saved");
    EXPECT_EQ(script.Last().caption, "Stub List");
    // The refused OK must not leave an empty list behind: the pointer stays null.
    EXPECT_EQ(list, nullptr);
}

TEST_F(StubItemsTest, RowsTakeOverTheOneOldItemOfTheirQuestionAndLabelsTheirOwn) {
    // Question 1 has one old item and question 2 has two, which decides whether a new row can take
    // over an old item. Reference 0 stands for a form field, told apart by the code in the flags.
    OldList({1, 2, 2, 0});
    It(1).flags |= FIGITEM_OWN_LABEL;
    It(1).label = projutil::DupStr(App_GetUtil(), "Mine");
    // The field code sits in the flags from bit 2 up, so code 3 is stored as 12 and read back by
    // masking and shifting right by 2.
    It(4).flags |= 3u << 2; // the questionnaire
    const uint32_t words[2] = {1u << 1, 0};
    EXPECT_EQ(
        Run(
            [](CStubItems& d, pui::GridCtl& g, pui::Control& pick) {
                EXPECT_EQ(Items(g),
                          (std::vector<std::string>{"Q1 Q1", "Q2 Q2", "Q2 Q2", "Questionnaire"}));
                EXPECT_EQ(g.GetValue(1, CStubItems::kColLabel), "Mine");
                EXPECT_EQ(pick.GetItemText(0), "Form Number");
                d.Press(CStubItems::kRemoveAll);
                for (const char* t : {"Q1: Q1", "Q2: Q2", "Form Number", "Q3: Q3"})
                    PickText(pick, t);
                d.Press(CStubItems::kAdd);
                // Add clears the picks once their rows are in. Insert does not, as the next test
                // shows.
                EXPECT_TRUE(pick.GetSelItems().empty());
                EXPECT_EQ(d.CurrentRow(), 0);
                // Typed over, and typed back to its report label.
                // Entries come in list order.
                EXPECT_EQ(Items(g),
                          (std::vector<std::string>{"Form Number", "Q1 Q1", "Q2 Q2", "Q3 Q3"}));
                g.TypeCell(2, CStubItems::kColLabel, "First");
                g.TypeCell(4, CStubItems::kColLabel, "Third");
                // Typing the report label back removes the row's own label, so OK stores neither
                // the flag nor a text for it.
                g.TypeCell(4, CStubItems::kColLabel, "Q3");
                d.Press(pui::kIdOk);
            },
            words, true),
        pui::kIdOk);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 4);
    // The form number is a form field: no reference, code 0.
    EXPECT_EQ(It(1).item, 0);
    EXPECT_EQ((It(1).flags & FIGITEM_PROPERTY) >> 2, 0u);
    // Q1 took over old item 1 (rescale 11) and has a label of its own.
    EXPECT_EQ(It(2).item, 1);
    EXPECT_EQ(It(2).rescale, 11);
    EXPECT_TRUE(It(2).flags & FIGITEM_OWN_LABEL);
    EXPECT_EQ(OwnLabel(2), "First");
    // Two old items name Q2: the row starts from the new-item words.
    EXPECT_EQ(It(3).item, 2);
    EXPECT_EQ(It(3).rescale, 0);
    // The first of the two words passed to the dialog arrives here as the item's statistics bits.
    EXPECT_EQ(It(3).stat.stats, 1u << 1);
    EXPECT_EQ(It(3).flags, 0u);
    EXPECT_FALSE(It(4).flags & FIGITEM_OWN_LABEL);
    EXPECT_EQ(OwnLabel(4), "");
    // Kept rows keep their items: the questionnaire field stays one.
    EXPECT_EQ(Run(
                  [](CStubItems& d, pui::GridCtl& g, pui::Control& pick) {
                      d.Press(CStubItems::kRemoveAll);
                      // The first run dropped the questionnaire item, so this row is new and its
                      // code 3 has to come from the picked entry, not from an old item.
                      PickText(pick, "Form Questionnaire");
                      d.Press(CStubItems::kAdd);
                      EXPECT_EQ(Items(g), (std::vector<std::string>{"Questionnaire"}));
                      d.Press(pui::kIdOk);
                  },
                  nullptr, true),
              pui::kIdOk);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(It(1).item, 0);
    EXPECT_EQ((It(1).flags & FIGITEM_PROPERTY) >> 2, 3u);
}

TEST_F(StubItemsTest, RemoveAndInsertKeepTheRowThatFollowsCurrent) {
    OldList({1, 2, 3, 4});
    Queue([](CStubItems& d, pui::GridCtl& g, pui::Control& pick) {
        // No row is current when the dialog opens, so Remove has nothing to act on and is
        // disabled.
        EXPECT_EQ(d.CurrentRow(), 0);
        EXPECT_FALSE(d.Item(CStubItems::kRemove).IsEnabled());
        g.SetCurrentCell(2, CStubItems::kColLabel);
        EXPECT_TRUE(d.Item(CStubItems::kInsert).IsEnabled());
        d.Press(CStubItems::kRemove);
        EXPECT_EQ(Items(g), (std::vector<std::string>{"Q1 Q1", "Q3 Q3", "Q4 Q4"}));
        // With row 2 gone, question 3 moves up into its place, so the current row number stays 2.
        EXPECT_EQ(d.CurrentRow(), 2);
        PickText(pick, "Q2: Q2");
        PickText(pick, "Q4: Q4");
        d.Press(CStubItems::kInsert);
        EXPECT_EQ(Items(g),
                  (std::vector<std::string>{"Q1 Q1", "Q2 Q2", "Q4 Q4", "Q3 Q3", "Q4 Q4"}));
        // The two picks went in above row 2, so question 3 moved down to 2 + 2 = 4 and is still
        // the current row.
        EXPECT_EQ(d.CurrentRow(), 4);
        // The last row removed leaves none current.
        g.SetCurrentCell(5, CStubItems::kColLabel);
        d.Press(CStubItems::kRemove);
        EXPECT_EQ(d.CurrentRow(), 0);
        EXPECT_EQ(Items(g), (std::vector<std::string>{"Q1 Q1", "Q2 Q2", "Q4 Q4", "Q3 Q3"}));
        // Entries still picked: Yes keeps the dialog open.
        EXPECT_EQ(pick.GetSelItems().size(), 2u);
        d.Press(pui::kIdOk);
        // Yes only returns to the dialog and adds no rows itself, so the second OK meets the same
        // question and the No lets it save four items.
        EXPECT_FALSE(d.IsEnded());
        d.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdYes).MsgBox(pui::kIdNo);
    EXPECT_EQ(Open(), pui::kIdOk);
    EXPECT_EQ(script.Shown()[1].text, "There are items selected in the \"from\" list.\r\n\r\n"
                                      "Did you want to add them before saving?");
    ASSERT_EQ(list->count, 4);
    // Old rows keep their items by place; the added Q2 and Q4 take the old
    // items whose rows were removed.
    EXPECT_EQ(It(1).rescale, 11);
    EXPECT_EQ(It(2).rescale, 12);
    // Row 3 is the inserted question 4. Its original row, the fifth, was removed, which left old
    // item 4 free to be taken over with its rescale of 14.
    EXPECT_EQ(It(3).rescale, 14);
    EXPECT_EQ(It(4).rescale, 13);
}

TEST_F(StubItemsTest, GroupButtonsActOnlyForOneSelectedGroup) {
    const int a = AddGroup("Alpha");
    AddGroup("Beta");
    std::string caption;
    script.Dialog(CStubItems::kTemplateId, [&](pui::TopWnd& w) {
        auto& d = *dynamic_cast<CStubItems*>(w.AsDialog());
        pui::Control& pick = d.Item(CStubItems::kPick);
        auto enabled = [&] {
            return d.Item(CStubItems::kGrpMod).IsEnabled() &&
                   d.Item(CStubItems::kGrpCpy).IsEnabled();
        };
        // Four questions and two groups.
        EXPECT_EQ(pick.GetCount(), 6); // no form fields offered
        PickText(pick, "Q1: Q1");
        EXPECT_FALSE(enabled());
        // The button is disabled here, so the press must do nothing. The request count at the end
        // would show a sheet opened by mistake.
        d.Press(CStubItems::kGrpMod);
        // Takes question 1 out of the selection again, leaving Alpha as the only pick after the
        // next line.
        PickText(pick, "Q1: Q1");
        PickText(pick, "G1: Alpha");
        EXPECT_TRUE(enabled());
        PickText(pick, "G2: Beta");
        EXPECT_FALSE(enabled());
        // Takes Beta out again, so that Alpha alone is selected and the button opens its sheet.
        PickText(pick, "G2: Beta");
        d.Press(CStubItems::kGrpMod);
        d.PressKey(pui::kKeyEscape);
    });
    // Answers the sheet that opens from inside the dialog's action, so it must be queued before
    // DoModal().
    script.Sheet([&](pui::PropertySheet& s) {
        caption = s.GetText();
        s.PressKey(pui::kKeyEscape);
    });
    CStubItems dlg(Frame());
    CStubItems::SetList(&dlg, &list, nullptr, false);
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
    EXPECT_EQ(caption, "Edit Group");
    // The dialog and one sheet: of the two presses on the button, only the enabled one opened
    // anything.
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(a, 1);
}

} // namespace
