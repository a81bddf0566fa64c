/*
 * Runs the scale editor against scripted dialogs and checks both what the dialogs show and what
 * ends up in the project's scale list. A test first queues handlers with On and message box
 * answers with Box, then calls Edit, which runs the queued handlers before it returns. Switching
 * the kind of scale inside a dialog closes it and opens another one with a different id, so a
 * switch needs a further On in the queue. Edit returns the number of the saved scale, or 0 when
 * nothing was saved, and the checks after it read the list again by that number. Helpers that
 * build scales directly give the tests a known starting point without going through the dialogs.
 */
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "editing/edit_ops.h"
#include "editing/edit_tree.h"
#include "editing/scale_dlg.h"
#include "editing_fixture.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_boxlist.h"
#include "questionnaire/scale_edit.h"

#include <functional>

namespace {

// Ids by which On expects a dialog; they must match the dialog that the editor opens at that point
// of the script.
enum : int {
    kCB = 1185,
    kRating = 1191,
    kDT = 1186,
    kNum = 1188,
    kPatt = 1189,
    kRank = 1190,
};
using Act = std::function<void(pui::Dialog&)>;

// One row for AddBoxScale. A value of 0 stands for "no value", so a box whose value really is 0
// can't be described with it.
struct BOX {
    const char* label;
    const char* legend = "";
    float value = 0;
    bool heading = false;
};

// Scale numbers count from 1, so the scale added last has the number Count(). Scales() and Sc()
// look the list up anew at each call, which matters after an edit has changed the list.
struct ScaleEditTest : EditingTest {
    SCALE_LIST* Scales() { return Store()->scales; }
    int Count() { return Scales()->count; }
    SCALE_RCD* Sc(int n) { return Scale_GetRecord(Scales(), n); }

    // Queues a handler for the next dialog and returns the fixture, so that calls chain in the
    // order in which the dialogs open. The action is copied into the queued lambda, but whatever
    // it captures by reference must live until Edit returns.
    ScaleEditTest& On(int id, Act a) {
        script.Dialog(id, [a](pui::TopWnd& w) { a(*w.AsDialog()); });
        return *this;
    }
    // Queues the answer to one message box, OK unless told otherwise.
    ScaleEditTest& Box(int answer = pui::kIdOk) {
        script.MsgBox(answer);
        return *this;
    }
    // Mode 1 makes a new scale, 2 edits scale n and 5 copies scale n. The question set matters for
    // a new scale, which can take its name from the question.
    int Edit(int mode, int n, QST_EDIT_SET* q = nullptr) {
        return Scale_RunEditDlg(Frame(), mode, n, q);
    }
    // The text of the n-th message box shown so far (from the end: -1 last).
    std::string Message(int back = -1) {
        // Counts message boxes down from the newest and skips dialogs. With back = -2 the newest
        // box makes k -1, which doesn't match, and the one before makes it -2 and is returned. Too
        // few boxes give an empty string.
        int k = 0;
        const auto& shown = script.Shown();
        for (size_t i = shown.size(); i-- > 0;)
            if (shown[i].kind == pui::RequestKind::MessageBox && --k == back) return shown[i].text;
        return "";
    }

    // A checkbox scale put into the list directly; flags as the box list's.
    int AddBoxScale(const char* name, const std::vector<BOX>& boxes,
                    uint16_t flags = kBoxEditNoLegends) {
        // Builds the record on the stack, fills its boxes through the same edit list type that the
        // box functions work on, and appends the result. The return value is the new scale's
        // number.
        SCALE_RCD r{};
        Scale_InitRecord(&r, SC_CHECKBOX, 1);
        Scale_SetName(&r, name);
        BOX_EDIT_LIST* l = nullptr;
        Scale_MakeBoxEditList(&r, &l);
        l->flags = flags;
        for (size_t i = 0; i < boxes.size(); ++i) {
            BOX_EDIT_ENTRY& e = l->entries[i];
            Scale_InitBoxEntry(&e);
            Lang_SetText(e.labels, 0, boxes[i].label);
            // At most two characters are copied; a shorter legend is padded with zero bytes, so
            // "c" is stored as 'c' followed by 0.
            std::strncpy(e.legend, boxes[i].legend, 2);
            // Zero is turned into the special no-value mark here, which keeps a box without a
            // value apart from one with a number.
            e.value = boxes[i].value ? boxes[i].value : Scale_NoValue();
            if (boxes[i].heading) e.flags |= kBoxEntryNoAnswer;
        }
        // The entries are filled first and the count then says how many of them are in use.
        l->count = int16_t(boxes.size());
        // The edits must reach the record before the list is freed, since the labels, legends and
        // values are held only in the list until then.
        Scale_ApplyBoxEdits(&r, l, nullptr);
        Scale_FreeBoxEditList(&l);
        Scale_SetAnsSize(&r);
        // Position Count() + 1 is just past the end, so existing scales keep their numbers and
        // Count() afterwards is the number of the new one.
        Scale_InsertRecord(Scales(), &r, Count() + 1, 1);
        return Count();
    }
    // Appends a rating scale with the given range and returns its number. The limits are narrowed
    // to 16 bits, so pass values that fit.
    int AddRating(const char* name, int lo, int hi) {
        SCALE_RCD r{};
        Scale_InitRecord(&r, SC_RATING, 0);
        Scale_SetName(&r, name);
        r.rateMin = int16_t(lo);
        r.rateMax = int16_t(hi);
        Scale_SetAnsSize(&r);
        Scale_InsertRecord(Scales(), &r, Count() + 1, 1);
        return Count();
    }
    // Reads the stored labels of one language slot, from the rank labels for a rank scale and from
    // the boxes otherwise. A scale without boxes gives an empty vector, and a missing label
    // becomes "" so that lists can be compared whole.
    static std::vector<std::string> Labels(const SCALE_RCD* s, int slot = 0) {
        std::vector<std::string> v;
        const LANG_LABEL_SET* set = Scale_Kind(s) == SC_RANK ? s->rankLabels
                                    : s->boxes               ? s->boxes->labels
                                                             : nullptr;
        const int n = Scale_Kind(s) == SC_RANK ? Scale_RankCount(s) : s->boxCount;
        for (int i = 0; i < n; ++i) {
            const char* t = Lang_GetLabel(set, slot, i, 1);
            v.push_back(t ? t : "");
        }
        return v;
    }
    static pui::GridCtl& G(pui::Dialog& d) { return d.Grid(kScGrid); }
    static std::string Cell(pui::Dialog& d, int r, int c) { return G(d).GetValue(r, c); }
    // Reads one column from row 1 down, including an empty last row. In the check box grid the
    // columns are 1 label, 2 heading, 3 legend and 4 value; in the rank grid they are 1 label, 2
    // legend and 3 points.
    static std::vector<std::string> Column(pui::Dialog& d, int c) {
        std::vector<std::string> v;
        for (int r = 1; r <= G(d).GetRowCount(); ++r)
            v.push_back(Cell(d, r, c));
        return v;
    }
    // The buffer starts out empty, so the result is a valid string even if no menu text is written
    // into it.
    std::string UndoText() {
        char text[64] = "";
        Undo_UndoMenuText(Undo_GetStack(), text);
        return text;
    }

    Script script;
};

// ---- The editor ----

TEST_F(ScaleEditTest, SwitchingKindsKeepsEveryFieldAndCancelLeavesAll) {
    // Goes through check boxes, rating and numbers twice and then cancels. The second visit to a
    // kind must show what was typed on the first, though none of it has been saved.
    const int before = Count();
    const std::string undo = UndoText();
    // Cleared just before the run, so that a changed flag afterwards could only come from the
    // editor.
    Proj_ClearChanged();
    On(kCB,
       [](pui::Dialog& d) {
           d.Item(kScName).Type("Mine");
           G(d).TypeCell(1, 1, "Yes");
           d.Press(kScTypeRatings);
       })
        .On(kRating,
            [](pui::Dialog& d) {
                EXPECT_EQ(d.GetItemText(kScName), "Mine");
                d.Item(CScDlg_Rating::kMin).Type("1");
                // Neither "x" here nor "abc" below is a usable number. Switching kinds must carry
                // the raw text along instead of checking or converting it.
                d.Item(CScDlg_Rating::kMax).Type("x");
                d.Press(kScTypeNumbers);
            })
        .On(kNum,
            [](pui::Dialog& d) {
                EXPECT_EQ(d.GetItemText(kScName), "Mine");
                d.Press(2748);
                d.Item(2749).Type("abc");
                d.Press(kScTypeCheckboxes);
            })
        .On(kCB,
            [](pui::Dialog& d) {
                // A new scale starts with one row, but a dialog opened on existing labels adds an
                // empty row below them, hence the second, empty entry.
                EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Yes", ""}));
                d.Press(kScTypeRatings);
            })
        .On(kRating,
            [](pui::Dialog& d) {
                EXPECT_EQ(d.GetItemText(CScDlg_Rating::kMin), "1");
                EXPECT_EQ(d.GetItemText(CScDlg_Rating::kMax), "x");
                d.Press(kScTypeNumbers);
            })
        .On(kNum, [](pui::Dialog& d) {
            EXPECT_EQ(d.IsItemChecked(2748), 1);
            EXPECT_EQ(d.GetItemText(2749), "abc");
            d.Press(pui::kIdCancel);
        });
    EXPECT_EQ(Edit(1, 0), 0);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(UndoText(), undo);
    EXPECT_FALSE(Proj_IsChanged(0));
}

TEST_F(ScaleEditTest, BuiltInScalesOpenOnlyForCopying) {
    // Asking to edit built-in scale 1 returns 0 without opening anything, so no handler is queued
    // for it. Copying a built-in scale does open the dialog.
    EXPECT_EQ(Edit(2, 1), 0);
    EXPECT_TRUE(script.Shown().empty());
    On(kCB, [](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kScName).rfind("Copy of ", 0), 0u);
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Edit(5, ScaleOf(SC_CHECKBOX)), 0);
}

TEST_F(ScaleEditTest, NamesMustBeUniqueButAScaleKeepsItsOwn) {
    const int agree = AddRating("Agree", 1, 5);
    // OK is pressed three times in one dialog. The taken name and the blank name each bring up a
    // message and leave the dialog open; "agree" differs from "Agree" in case and is accepted.
    On(kRating,
       [](pui::Dialog& d) {
           EXPECT_EQ(d.GetItemText(kScName), "Copy of Agree");
           d.Item(kScName).Type("Agree");
           d.Press(pui::kIdOk);
           d.Item(kScName).Type("  ");
           d.Press(pui::kIdOk);
           d.Item(kScName).Type("agree");
           d.Press(pui::kIdOk);
       })
        .Box()
        .Box();
    // The original was the last scale, so its copy gets the next number.
    EXPECT_EQ(Edit(5, agree), agree + 1);
    EXPECT_EQ(Message(-2),
              "The name \"Agree\" has already been used for another scale.  Names must be unique.");
    EXPECT_EQ(Message(), "A name is required for the scale.");
    EXPECT_STREQ(Sc(agree + 1)->name, "agree") << "another letter case is another name";
    EXPECT_EQ(UndoText(), "&Undo Scale Copy\tCtrl+Z");

    // Saves under the unchanged name. No message box is queued, because the scale's own name must
    // not count as a duplicate of itself.
    On(kRating, [](pui::Dialog& d) { d.Press(pui::kIdOk); });
    EXPECT_EQ(Edit(2, agree), agree);
    EXPECT_EQ(UndoText(), "&Undo Scale Edit\tCtrl+Z");
}

TEST_F(ScaleEditTest, ANewScaleFromTheQuestionSheetIsNamedAfterTheQuestion) {
    QST_RCD q;
    Qst_Init(&q);
    Qst_SetRptLabel(&q, "Favourite colour", 0);
    QST_EDIT_SET set{};
    // The question being edited is handed over through the set, and its report label becomes the
    // suggested name of the new scale.
    set.work = &q;
    On(kCB, [](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kScName), "Favourite colour");
        G(d).TypeCell(1, 1, "Red");
        d.Press(pui::kIdOk);
    });
    const int n = Edit(1, 0, &set);
    // The question must stay intact while Edit runs, as the set points to it; its members are
    // released only after that.
    Qst_FreeMembers(&q);
    ASSERT_EQ(n, Count());
    EXPECT_EQ(Scale_Kind(Sc(n)), SC_CHECKBOX);
    EXPECT_EQ(Labels(Sc(n)), (std::vector<std::string>{"Red"}));
    EXPECT_EQ(UndoText(), "&Undo Scale Insert\tCtrl+Z");
}

// Reaches the editor by the two other routes, the frame's command and the tree, instead of calling
// it directly.
TEST_F(ScaleEditTest, InsertScaleAndTheTreeReachTheEditor) {
    EXPECT_TRUE(Frame()->QueryCommand(32922).enabled);
    EXPECT_TRUE(Edit_TreeHasEditor(OBJ_SCALE, EDIT_EDIT));
    On(kCB, [](pui::Dialog& d) { d.Press(pui::kIdCancel); });
    Frame()->RunCommand(32922);
    EXPECT_EQ(script.Shown().size(), 1u);

    // The tree's Add Copy puts the copy at the end, Insert New before the
    // chosen scale.
    const int agree = AddRating("Agree", 1, 5);
    On(kRating, [](pui::Dialog& d) { d.Press(pui::kIdOk); });
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_SCALE, 5, agree, nullptr, Frame()));
    ASSERT_EQ(Count(), agree + 1);
    EXPECT_STREQ(Sc(agree + 1)->name, "Copy of Agree");
    On(kCB, [](pui::Dialog& d) {
        d.Item(kScName).Type("Inserted");
        G(d).TypeCell(1, 1, "X");
        d.Press(pui::kIdOk);
    });
    // Inserting at the number of "Agree" puts the new scale there and moves the later ones up by
    // one: "Agree" goes from agree to agree + 1, and its copy to agree + 2.
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_SCALE, 1, agree, nullptr, Frame()));
    EXPECT_STREQ(Sc(agree)->name, "Inserted");
    EXPECT_STREQ(Sc(agree + 1)->name, "Agree");
}

// ---- Check boxes ----

TEST_F(ScaleEditTest, CheckboxRows) {
    // Three presses of OK are traced here. With one empty row there are no boxes at all; with "A",
    // "", "C" the gap in row 2 is refused; with "A", "B", "C", "" only the empty last row is left,
    // which is dropped without a message.
    const int before = Count();
    On(kCB,
       [](pui::Dialog& d) {
           EXPECT_EQ(G(d).GetRowCount(), 1);
           EXPECT_FALSE(d.Item(CScDlg_CB::kDel).IsEnabled());
           d.Item(kScName).Type("Rows");
           d.Press(pui::kIdOk); // no boxes
           G(d).TypeCell(1, 1, "A");
           d.Press(CScDlg_CB::kAdd);
           d.Press(CScDlg_CB::kAdd); // an empty middle row
           G(d).TypeCell(3, 1, "C");
           EXPECT_EQ(G(d).GetRowCount(), 3);
           d.Press(pui::kIdOk);
           G(d).TypeCell(2, 1, "B");
           d.Press(CScDlg_CB::kAdd); // the empty last row is dropped
           d.Press(pui::kIdOk);
       })
        .Box()
        .Box();
    const int n = Edit(1, 0);
    ASSERT_EQ(n, before + 1);
    // Index 0 is the check box dialog itself, so the two messages are at 1 and 2.
    EXPECT_EQ(script.Shown()[1].text, "Scale has no checkboxes for answers.");
    EXPECT_EQ(script.Shown()[2].text,
              "Row 2 has no box label.  Please either delete row or supply a label.");
    EXPECT_EQ(Labels(Sc(n)), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ScaleEditTest, EnterInACellBeingTypedKeepsItsTextAndMovesOn) {
    On(kCB, [](pui::Dialog& d) {
        d.Item(kScName).Type("Typed");
        // ASSERT_TRUE inside a handler returns from the handler only; the rest of the test still
        // runs.
        ASSERT_TRUE(G(d).BeginEdit(1, 1));
        G(d).TypeText("Yes");
        // Enter has to store the text still in the cell editor before it moves on, and on the last
        // row it also adds a new one. After "No" this leaves a third, empty row, which is dropped
        // on OK.
        G(d).PressKey(pui::kKeyEnter);
        EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Yes", ""}));
        ASSERT_TRUE(G(d).BeginEdit(2, 1));
        G(d).TypeText("No");
        G(d).PressKey(pui::kKeyEnter);
        d.Press(pui::kIdOk);
    });
    const int n = Edit(1, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Labels(Sc(n)), (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(ScaleEditTest, TheLimitOf250Boxes) {
    std::vector<std::string> names;
    std::vector<BOX> boxes;
    // All names are made before any pointer to them is taken. Filling both vectors in one loop
    // would let a growing names vector move its strings and leave earlier label pointers dangling.
    for (int i = 1; i <= 250; ++i)
        names.push_back("B" + std::to_string(i));
    for (const std::string& s : names)
        boxes.push_back({s.c_str()});
    const int n = AddBoxScale("Many", boxes);
    On(kCB,
       [](pui::Dialog& d) {
           ASSERT_EQ(G(d).GetRowCount(), 250) << "no empty row past 250";
           EXPECT_EQ(Cell(d, 250, 1), "B250");
           // Automatic legends are the row number up to 99. From 100 on, a letter stands for the
           // tens and a digit for the rest: 105 is "A5", and 250 is 15 tens past 100, which gives
           // the sixteenth letter, so "P0".
           for (auto [row, legend] :
                {std::pair{7, "7"}, {42, "42"}, {100, "A0"}, {105, "A5"}, {250, "P0"}})
               EXPECT_EQ(Cell(d, row, 3), legend) << row;
           // Add, Insert and Enter on the last row all ask for another row, and the count must
           // stay at 250 after the three.
           d.Press(CScDlg_CB::kAdd);
           d.Press(CScDlg_CB::kIns);
           G(d).SetCurrentCell(250, 1);
           G(d).PressKey(pui::kKeyEnter);
           EXPECT_EQ(G(d).GetRowCount(), 250);
           d.Press(pui::kIdCancel);
       })
        .Box()
        .Box();
    // The beep counter is a running total, so it is read before the edit and only the difference
    // is checked.
    const int beeps = pui::BeepCount();
    EXPECT_EQ(Edit(2, n), 0);
    EXPECT_EQ(Message(), "There are already 250 checkboxes defined, so no more can be added.");
    EXPECT_EQ(pui::BeepCount(), beeps + 2);
}

TEST_F(ScaleEditTest, HeadingsWithAutomaticValues) {
    const int n = AddBoxScale("Heads", {{"Fruit", "", 0, true}, {"Apple"}, {"Pear"}});
    On(kCB,
       [](pui::Dialog& d) {
           EXPECT_EQ(Column(d, 2), (std::vector<std::string>{"1", "0", "0", "0"}));
           // A heading gets no legend but still uses up its row number, so "Apple" in row 2 has
           // "2" and not "1". The empty last row has none either.
           EXPECT_EQ(Column(d, 3), (std::vector<std::string>{"", "2", "3", ""}));
           d.Press(CScDlg_CB::kAscending);
           // Automatic values are given by row too, and the heading in row 1 gets 1.0. That
           // combination is what OK refuses below, while a switch to another kind lets it pass.
           EXPECT_EQ(Column(d, 4), (std::vector<std::string>{"1.0", "2.0", "3.0", ""}));
           EXPECT_FALSE(d.Item(CScDlg_CB::kMultiple).IsEnabled());
           d.Press(pui::kIdOk);
           d.Press(kScTypeRatings); // allowed when switching
       })
        .Box()
        .On(kRating, [](pui::Dialog& d) { d.Press(pui::kIdCancel); });
    EXPECT_EQ(Edit(2, n), 0);
    EXPECT_EQ(Message(), "Heading labels are not permitted with Automatic Ascending/Descending "
                         "values.  Either delete row or switch Automatic off.");
}

TEST_F(ScaleEditTest, RowsMovedInTheGridKeepTheirBoxes) {
    const int n = AddBoxScale("Moved", {{"C", "c", 3}, {"A", "a", 1}, {"B", "b", 2}},
                              uint16_t(kBoxOrderMask)); // own values, own legends
    On(kCB, [](pui::Dialog& d) {
        EXPECT_EQ(Column(d, 3), (std::vector<std::string>{"c", "a", "b", ""}));
        EXPECT_EQ(Column(d, 4), (std::vector<std::string>{"3.0", "1.0", "2.0", ""}));
        G(d).TypeCell(4, 1, "D");
        G(d).TypeCell(4, 3, "d");
        // Sorting changes the order of the rows, not just their labels. The saved boxes must
        // follow the grid, with legend and value still beside the label they belonged to: "C"
        // began in row 1 with value 3 and ends as box 3 with value 3.
        G(d).SortByCol(1, false);
        d.Press(pui::kIdOk);
    });
    ASSERT_EQ(Edit(2, n), n);
    const SCALE_RCD* s = Sc(n);
    EXPECT_EQ(Labels(s), (std::vector<std::string>{"A", "B", "C", "D"}));
    std::string legends;
    for (int b = 1; b <= 4; ++b)
        legends += Scale_GetLegend(s, b);
    EXPECT_EQ(legends, "abcd");
    EXPECT_EQ(Scale_GetBoxValue(s, 1), 1.0f);
    EXPECT_EQ(Scale_GetBoxValue(s, 3), 3.0f);
    // "D" was typed without a value and must be stored as having none, not as 0.
    EXPECT_TRUE(Scale_IsNoValue(Scale_GetBoxValue(s, 4)));
}

TEST_F(ScaleEditTest, ALabelWithABreakChangesOnlyInTheExtendedEdit) {
    const int n = AddBoxScale("Breaks", {{"Two\r\nlines"}, {"One"}});
    On(kCB, [](pui::Dialog& d) {
        // A label with a line break is read-only in its cell, so typing there fails and the text
        // can't lose its break by accident. Row 2 has no break and can be edited in place.
        EXPECT_EQ(G(d).GetCellKind(1, 1), pui::GridCtl::CellKind::ReadOnly);
        EXPECT_EQ(G(d).GetCellKind(2, 1), pui::GridCtl::CellKind::Edit);
        EXPECT_FALSE(G(d).TypeCell(1, 1, "Typed"));
        // The extended edit works on the current cell, so row 1 has to be selected before typing
        // into it. The cell then shows the new text.
        G(d).SetCurrentCell(1, 1);
        d.Rich(kScExtEdit).Type("Changed");
        EXPECT_EQ(Cell(d, 1, 1), "Changed");
        d.Press(pui::kIdOk);
    });
    ASSERT_EQ(Edit(2, n), n);
    EXPECT_EQ(Labels(Sc(n)), (std::vector<std::string>{"Changed", "One"}));
}

TEST_F(ScaleEditTest, BlanksInLabelsAskFirst) {
    const int n = AddBoxScale("Blanks", {{"Yes"}});
    On(kCB,
       [](pui::Dialog& d) {
           // A run of underscores in a label makes OK ask for confirmation. The first answer, No,
           // keeps the dialog open; the second, Yes, saves the label as typed.
           G(d).TypeCell(1, 1, "Other ____");
           d.Press(pui::kIdOk);
           EXPECT_FALSE(d.IsEnded());
           d.Press(pui::kIdOk);
       })
        .Box(pui::kIdNo)
        .Box(pui::kIdYes);
    ASSERT_EQ(Edit(2, n), n);
    EXPECT_EQ(Labels(Sc(n)), (std::vector<std::string>{"Other ____"}));
    EXPECT_EQ(script.Shown()[1].icon, 0x30);
}

TEST_F(ScaleEditTest, DeletingABoxOfAScaleInUseKeepsTheQuestionsAndTheirBoxData) {
    const int n = AddBoxScale("Used", {{"A"}, {"B"}, {"C"}});
    Paper({});
    const int q = AddQ("Q", n);
    AddTile(1, q);
    TILE_REF ref{};
    ASSERT_TRUE(Tile_GetRef(Doc()->body, &ref, 1, Store()));
    Qst_TileFitToScale(&ref, Sc(n), Doc());
    // The reference is fetched again after fitting the tile to the scale, since the fit may have
    // changed the tile that the first one described.
    ASSERT_TRUE(Tile_GetRef(Doc()->body, &ref, 1, Store()));
    ASSERT_EQ(Tile_GetKind(&ref), TILE_KIND_QST_BOXES);
    uint8_t* bits = nullptr;
    // One byte is enough for three boxes. The buffer is handed over to the tile's box data and
    // isn't freed here.
    App_GetUtil()->ShoAlloc(&bits, 1);
    bits[0] = 0x5; // boxes 1 and 3
    ref.box->boxBits2 = bits;
    On(kCB, [](pui::Dialog& d) {
        G(d).SetCurrentCell(2, 1);
        // Deletes the middle box, which moves box 3 to place 2 while box 1 stays.
        d.Press(CScDlg_CB::kDel);
        EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"A", "C", ""}));
        d.Press(pui::kIdOk);
    });
    ASSERT_EQ(Edit(2, n), n);
    EXPECT_EQ(Qst_Get(Store(), q)->scale, n);
    EXPECT_EQ(Labels(Sc(n)), (std::vector<std::string>{"A", "C"}));
    ASSERT_TRUE(Tile_GetRef(Doc()->body, &ref, 1, Store()));
    const uint8_t* after = ref.box->boxBits2;
    ASSERT_NE(after, nullptr);
    // The marks follow the boxes: 0x5 had bits 0 and 2 set, and bit 2 moves down to bit 1, giving
    // 0x3. Marks kept by position would still read 0x5.
    EXPECT_EQ(after[0], 0x3) << "old box 3 is box 2 now";
}

// ---- Ratings, numbers, dates and times, patterns ----

TEST_F(ScaleEditTest, RatingRanges) {
    struct Case {
        const char *lo, *hi, *message;
    };
    // The range 0 to 250 holds 251 whole numbers, one too many, while 1 to 1 holds just one and
    // fails at the other end.
    const Case cases[] = {
        {"1", "5", nullptr},
        {"1", "1", "Maximum must be at least 1 larger than the minimum."},
        {"0", "250",
         "Answer range is more than 250 steps.  Reduce difference between minimum and maximum."},
        {"1.5", "5", "Minimum of rating must be set to a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        // Starts from the range 2 to 4, which no case uses, so a minimum of 2 afterwards shows
        // that a refused edit left the record alone. The name is made from the case's limits to
        // keep it unique.
        const int n = AddRating(("R" + std::string(c.lo) + c.hi).c_str(), 2, 4);
        On(kRating, [&c](pui::Dialog& d) {
            d.Item(CScDlg_Rating::kMin).Type(c.lo);
            d.Item(CScDlg_Rating::kMax).Type(c.hi);
            d.Press(pui::kIdOk);
            // A refused OK leaves the dialog open, so these cases must cancel to let Edit return
            // 0.
            if (c.message) d.Press(pui::kIdCancel);
        });
        if (c.message) Box();
        EXPECT_EQ(Edit(2, n), c.message ? 0 : n);
        if (c.message) EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Sc(n)->rateMin, c.message ? 2 : 1);
    }
}

TEST_F(ScaleEditTest, RatingWithoutMinimumSwitchesKeepingItsRange) {
    const int n = AddRating("Keep", 2, 4);
    On(kRating,
       [](pui::Dialog& d) {
           // An empty minimum couldn't be saved as a rating, but it doesn't stop the switch to
           // check boxes.
           d.Item(CScDlg_Rating::kMin).Type("");
           d.Press(kScTypeCheckboxes);
       })
        .On(kCB, [](pui::Dialog& d) { d.Press(kScTypeRatings); })
        .On(kRating,
            [](pui::Dialog& d) {
                EXPECT_EQ(d.GetItemText(CScDlg_Rating::kMin), "") << "as typed";
                EXPECT_EQ(d.GetItemText(CScDlg_Rating::kMax), "4");
                d.Press(kScTypeCheckboxes);
            })
        .On(kCB, [](pui::Dialog& d) {
            G(d).TypeCell(1, 1, "X");
            d.Press(pui::kIdOk);
        });
    ASSERT_EQ(Edit(2, n), n);
    // The scale is saved as check boxes, yet its record still has the rating range. The emptied
    // minimum was kept only as text for the dialog and did not overwrite the stored 2.
    EXPECT_EQ(Sc(n)->rateMin, 2);
    EXPECT_EQ(Sc(n)->rateMax, 4);
}

TEST_F(ScaleEditTest, NumberLimitsAndFormats) {
    On(kCB,
       [](pui::Dialog& d) {
           d.Item(kScName).Type("Amount");
           d.Press(kScTypeNumbers);
       })
        .On(kNum,
            [](pui::Dialog& d) {
                EXPECT_EQ(d.Item(CScDlg_Num::kFormat).GetCount(), 6);
                d.Press(2748);
                d.Press(2753);
                // The text in 2749 ends up as numMin and that in 2751 as numMax. Equal limits are
                // refused first, then an empty maximum, and only 10 to 20 gets through.
                d.Item(2749).Type("10");
                d.Item(2751).Type("10");
                d.Press(pui::kIdOk);
                d.Item(2751).Type("");
                d.Press(pui::kIdOk);
                d.Item(2751).Type("20");
                d.Item(CScDlg_Num::kFormat).Choose(5);
                EXPECT_FALSE(d.Item(CScDlg_Num::kDigits).IsEnabled());
                d.Item(CScDlg_Num::kFormat).Choose(2);
                EXPECT_TRUE(d.Item(CScDlg_Num::kCurrency).IsEnabled());
                d.Item(CScDlg_Num::kCurrency).Choose(5);
                // Choosing a currency rewrites the sample text of format entry 2. \xA3 is the
                // pound sign in the Windows Latin character set, and the bracket after it ends the
                // hex escape.
                EXPECT_EQ(d.Item(CScDlg_Num::kFormat).GetItemText(2), "Currency     \xA3(123,456)");
                d.Item(CScDlg_Num::kFormat).Choose(5);
                d.Press(pui::kIdOk);
            })
        .Box()
        .Box();
    const int n = Edit(1, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(script.Shown()[2].text, "Maximum limit must be larger than Minimum.");
    EXPECT_EQ(script.Shown()[3].text, "Maximum limit setting missing.");
    const SCALE_RCD* s = Sc(n);
    EXPECT_EQ(Scale_Kind(s), SC_NUMBERS);
    EXPECT_EQ(Scale_NumFmtStyle(s->numFmt), 7);
    EXPECT_EQ(Scale_NumFmtDecimals(s->numFmt), 1);
    // The currency was chosen while entry 2 was selected and must survive the later change to
    // entry 5.
    EXPECT_EQ(Scale_NumFmtCurrency(s->numFmt), 5);
    EXPECT_EQ(s->numMin, 10.0f);
    EXPECT_EQ(s->numMax, 20.0f);
}

TEST_F(ScaleEditTest, DatesAndTimes) {
    SCALE_RCD r{};
    Scale_InitRecord(&r, SC_DATETIME, 0);
    Scale_SetName(&r, "Clock");
    // Only a time format is set on this record, and the dialog must open it as an elapsed time
    // with the date list hidden.
    Scale_SetTimeFmt(&r.dtFmt, ':', 'h', 'i', 0);
    Scale_SetAnsSize(&r);
    Scale_InsertRecord(Scales(), &r, Count() + 1, 1);
    const int elapsed = Count();
    On(kDT, [](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(CScDlg_DT::kElapsed), 1);
        EXPECT_FALSE(d.Item(CScDlg_DT::kDateList).IsShown());
        EXPECT_EQ(d.Item(CScDlg_DT::kTimeList).GetCount(), 5);
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Edit(2, elapsed), 0);

    On(kCB,
       [](pui::Dialog& d) {
           d.Item(kScName).Type("Days");
           d.Press(kScTypeDates);
       })
        .On(kDT,
            [](pui::Dialog& d) {
                EXPECT_EQ(d.IsItemChecked(CScDlg_DT::kDatesOnly), 1);
                EXPECT_EQ(d.Item(CScDlg_DT::kDateList).GetCount(), 29);
                EXPECT_FALSE(d.Item(CScDlg_DT::kTimeList).IsShown());
                d.Press(CScDlg_DT::kDatesTimes);
                EXPECT_EQ(d.Item(CScDlg_DT::kTimeList).GetCount(), 8);
                // The unusable limit makes the first OK fail. Before the second, 2748 is pressed
                // again and the kind is changed to elapsed, after which the dialog can close.
                d.Press(2748);
                d.Item(2749).Type("not a date");
                d.Press(pui::kIdOk);
                d.Press(2748);
                d.Press(CScDlg_DT::kElapsed);
                EXPECT_FALSE(d.Item(CScDlg_DT::kDateList).IsShown());
                d.Press(pui::kIdOk);
            })
        .Box();
    const int n = Edit(1, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Message(), "Earliest limit was not usable for these format settings.");
    EXPECT_EQ(Sc(n)->dtFmt.date[0], 0) << "elapsed times keep no date half";
    EXPECT_NE(Sc(n)->dtFmt.time[0], 0);
}

TEST_F(ScaleEditTest, PatternTestAndAnswerType) {
    struct Case {
        const char *pattern, *answer, *result, *shown;
    };
    // Mismatch positions count from 1, so "1a3" fails at 2. With ">LL0" the letters are put in
    // capitals before the answer is shown again, which turns "ab1" into "AB1".
    const Case cases[] = {
        {"", "12", "Pattern empty", "12"},
        {"000", "", "Answer empty", ""},
        {">LL0", "ab1", "Answer fits pattern", "AB1"},
        {"000", "1234", "Answer longer than pattern permits", "1234"},
        {"000", "1a3", "Mismatch at pattern character 2", "1a3"},
        {"000", "12a", "Mismatch at pattern character 3", "12a"},
    };
    On(kCB,
       [](pui::Dialog& d) {
           d.Item(kScName).Type("Codes");
           d.Press(kScTypePattern);
       })
        .On(kPatt,
            [&cases](pui::Dialog& d) {
                EXPECT_NE(d.GetItemText(CScDlg_Patt::kHints).find("& -- Any required character"),
                          std::string::npos);
                for (const Case& c : cases) {
                    d.Item(kScPattern).Type(c.pattern);
                    d.Item(kScTestAnswer).Type(c.answer);
                    d.Press(kScTestButton);
                    EXPECT_EQ(d.GetItemText(kScTestResult), c.result) << c.answer;
                    EXPECT_EQ(d.GetItemText(kScTestAnswer), c.shown);
                }
                d.Item(kScPattern).Type("0000");
                EXPECT_EQ(d.GetItemText(kScTestResult), "") << "a changed pattern clears it";
                // The pattern alone isn't enough: without an answer type OK shows a message and
                // stays open. Switching to numbers is still possible, and the pattern goes along,
                // already enabled there.
                d.Press(pui::kIdOk); // no answer type
                d.Press(kScTypeNumbers);
            })
        .Box()
        .On(kNum,
            [](pui::Dialog& d) {
                EXPECT_EQ(d.IsItemChecked(kScEnablePattern), 1);
                EXPECT_EQ(d.GetItemText(kScPattern), "0000");
                d.Press(kScTypePattern);
            })
        .On(kPatt, [](pui::Dialog& d) {
            d.Press(CScDlg_Patt::kUnique);
            d.Press(pui::kIdOk);
        });
    const int n = Edit(1, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Message(),
              "A choice is required for Answer type:  countable single or multiple, or unique.");
    // Only the bits under the mask are compared, so other flags of the scale don't affect the
    // check.
    EXPECT_EQ(Sc(n)->flags & 0x780u, 0x180u);
    EXPECT_STREQ(Sc(n)->pattern, "0000");
}

// ---- Forced rank ----

TEST_F(ScaleEditTest, ANewRankScaleAndItsLevels) {
    On(kCB,
       [](pui::Dialog& d) {
           d.Item(kScName).Type("Top");
           d.Press(kScTypeRank);
       })
        .On(kRank,
            [](pui::Dialog& d) {
                EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"First", "Second"}));
                EXPECT_EQ(Column(d, 2), (std::vector<std::string>{"a", "b"}));
                EXPECT_EQ(Column(d, 3), (std::vector<std::string>{"2", "1"}));
                EXPECT_EQ(d.IsItemChecked(CScDlg_Rank::kAutoPoints), 1);
                EXPECT_EQ(d.IsItemChecked(CScDlg_Rank::kAutoLegends), 1);
                // Typing a new count rebuilds the rows at once. Automatic points run down to 1, so
                // going from two to five levels raises the first from 2 to 5, and the fifth gets 1
                // and the legend "e".
                d.Item(CScDlg_Rank::kCount).Type("5");
                EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"First", "Second", "", "", ""}));
                EXPECT_EQ(Cell(d, 1, 3), "5");
                EXPECT_EQ(Cell(d, 5, 3), "1");
                EXPECT_EQ(Cell(d, 5, 2), "e");
                d.Item(CScDlg_Rank::kCount).Type("3");
                EXPECT_EQ(G(d).GetRowCount(), 3);
                d.Press(pui::kIdOk); // level 3 has no label
                d.Item(CScDlg_Rank::kCount).Type("300");
                d.Press(pui::kIdOk); // held to 249
                EXPECT_EQ(d.GetItemText(CScDlg_Rank::kCount), "249");
                EXPECT_EQ(G(d).GetRowCount(), 249);
                d.Item(CScDlg_Rank::kCount).Type("2");
                // Switching automatic points off leaves the current numbers as a start for typing,
                // now shown with a decimal. Emptying the second cell then stores that level as
                // having no value.
                d.Press(CScDlg_Rank::kAutoPoints);
                EXPECT_EQ(Column(d, 3), (std::vector<std::string>{"2.0", "1.0"}));
                G(d).TypeCell(2, 3, "");
                d.Press(pui::kIdOk);
            })
        .Box()
        .Box();
    const int n = Edit(1, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(script.Shown()[2].text, "Choice 3 does not have the required label.");
    const SCALE_RCD* s = Sc(n);
    EXPECT_EQ(Scale_Kind(s), SC_RANK);
    EXPECT_EQ(Labels(s), (std::vector<std::string>{"First", "Second"}));
    const float* points = s->rankValues;
    const uint8_t* legends = s->rankLegends;
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points[0], 2.0f);
    EXPECT_TRUE(Scale_IsNoValue(points[1]));
    // Automatic legends stayed on, and in that case no legend array is stored with the scale.
    EXPECT_EQ(legends, nullptr);

    On(kRank, [](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(CScDlg_Rank::kAutoPoints), 0);
        EXPECT_EQ(Column(d, 3), (std::vector<std::string>{"2.0", ""}));
        d.Press(kScTypeCheckboxes);
    }).On(kCB, [](pui::Dialog& d) {
        G(d).TypeCell(1, 1, "X");
        d.Press(pui::kIdOk);
    });
    ASSERT_EQ(Edit(2, n), n);
    // The record is looked up again, because the edit may have replaced the one that s pointed to.
    s = Sc(n);
    EXPECT_EQ(Scale_Kind(s), SC_CHECKBOX);
    // Saving as check boxes drops the rank data altogether, unlike the rating range, which stays
    // in the record after such a change.
    const void* parts[] = {s->rankLabels, s->rankValues, s->rankLegends};
    for (const void* p : parts)
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Scale_RankCount(s), 0);
}

// ---- Languages ----

struct ScaleLangTest : ScaleEditTest {
    // Two languages more, slots 1 and 2, with no texts of the scales.
    void AddLanguages() {
        LANG_TABLE* t = Lang_ProjectTable();
        // A failed ASSERT here leaves this helper only, so the calling test would carry on without
        // the languages.
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(Lang_AddLanguage(t, -1), 1);
        ASSERT_EQ(Lang_AddLanguage(t, -1), 2);
        // Comes after both languages exist, to give the scales already in the list room for labels
        // in the new slots.
        Scale_ExtendLabelSets(Scales());
    }
    // Sends the dialog the language change that it would otherwise get from the palette; both
    // arguments are language slots, the old one first.
    static void Switch(pui::Dialog& d, int from, int to) {
        d.SendMessage(CTextEditDlg::kMsgLanguage, uintptr_t(from), to);
    }
};

TEST_F(ScaleLangTest, LabelsFollowThePalettesLanguage) {
    const int n = AddBoxScale("Langs", {{"Yes"}, {"No"}});
    AddLanguages();
    On(kCB, [](pui::Dialog& d) {
        // Slot 1 has no labels yet and shows empty cells rather than falling back to "Yes" and
        // "No". The rows stay, since the boxes are the same in all slots.
        Switch(d, 0, 1);
        EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"", "", ""})) << "unset in slot 1";
        G(d).TypeCell(1, 1, "Oui");
        EXPECT_EQ(d.Rich(kScExtEdit).GetText(), "Oui");
        Switch(d, 1, 2); // neither is the document's: slot 2 takes slot 1's texts
        EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Oui", "", ""}));
        Switch(d, 2, 0);
        EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Yes", "No", ""}));
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Edit(2, n), 0);
}

TEST_F(ScaleLangTest, ALastBoxUnlabelledInTheCurrentLanguageIsKept) {
    const int n = AddBoxScale("Kept", {{"Yes"}, {"No"}});
    AddLanguages();
    On(kCB, [](pui::Dialog& d) {
        Switch(d, 0, 1);
        G(d).TypeCell(1, 1, "Oui");
        G(d).SetCurrentCell(3, 1);
        // Row 2 looks empty in slot 1 but still has "No" in slot 0. It must not be dropped like an
        // unused last row, which would lose that label, so OK reports the missing text instead.
        d.Press(CScDlg_CB::kDel); // "No" is the last row now
        d.Press(pui::kIdOk);
        d.Press(pui::kIdCancel);
    }).Box();
    EXPECT_EQ(Edit(2, n), 0);
    EXPECT_EQ(Message(), "Row 2 has no box label.  Please either delete row or supply a label.");
    EXPECT_EQ(Labels(Sc(n)), (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(ScaleLangTest, ALabelMissingInTheFirstLanguageKeepsTheDialogOpen) {
    AddLanguages();
    On(kCB, [](pui::Dialog& d) {
        d.Item(kScName).Type("Only second");
        Switch(d, 0, 1);
        // The only label is in slot 1, so the grid looks complete while slot 0 has nothing. OK
        // must check the other slots too and refuse.
        G(d).TypeCell(1, 1, "Oui");
        d.Press(pui::kIdOk);
        EXPECT_FALSE(d.IsEnded());
        d.Press(pui::kIdCancel);
    }).Box();
    const int before = Count();
    EXPECT_EQ(Edit(1, 0), 0);
    EXPECT_EQ(Count(), before);
    // Only the beginning is compared, as the message goes on after the language number. That
    // number counts from 1, so slot 0 is language 1.
    EXPECT_EQ(Message().rfind("Some checkbox labels are empty or over 200 characters long in "
                              "language 1: ",
                              0),
              0u)
        << Message();
}

TEST_F(ScaleLangTest, RatingEndLabelsFollowTheLanguage) {
    const int n = AddRating("Ends", 1, 5);
    AddLanguages();
    On(kRating, [](pui::Dialog& d) {
        // An end label is a single line: the break is taken out and the parts are joined, so
        // "Lo\nw" becomes "Low".
        d.Rich(CScDlg_Rating::kMinLabel).Type("Lo\nw");
        EXPECT_EQ(d.Rich(CScDlg_Rating::kMinLabel).GetText(), "Low") << "one line";
        Switch(d, 0, 1);
        EXPECT_EQ(d.Rich(CScDlg_Rating::kMinLabel).GetText(), "");
        d.Rich(CScDlg_Rating::kMinLabel).Type("Bas");
        Switch(d, 1, 2);
        EXPECT_EQ(d.Rich(CScDlg_Rating::kMinLabel).GetText(), "Bas");
        d.Press(pui::kIdOk);
    });
    ASSERT_EQ(Edit(2, n), n);
    EXPECT_STREQ(Lang_GetLabel(Sc(n)->endLabels, 0, 0, 1), "Low");
    EXPECT_STREQ(Lang_GetLabel(Sc(n)->endLabels, 1, 0, 1), "Bas");
    // Nothing was typed in slot 2. It took over "Bas" on the switch from slot 1, and that copy is
    // saved as a label of its own.
    EXPECT_STREQ(Lang_GetLabel(Sc(n)->endLabels, 2, 0, 1), "Bas");
}

} // namespace
