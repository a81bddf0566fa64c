/*
 * Checks how the binning and sorting controls of two dialogs, the banner item and the figure page,
 * agree with the output record of an item. Dlg_UpdateBinControls works in two directions: with 1
 * as its second argument it turns the record into shown and checked radios, with 0 it takes the
 * checked radio into the record. Dlg_ReadBinControls then checks the width and drops what the item
 * cannot use. Sorting has the same course: Dlg_FillSortCombo fills, Dlg_OnSortChoice follows a
 * choice and Dlg_ReadSortCount reads the threshold. Both halves share the record's options word,
 * where bit 0 means "not automatically coded" and the bits above it hold the threshold.
 */
#include "app/dlg_bins.h"
#include "pickers_fixture.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using Texts = std::vector<std::string>;

// Which binning controls show: the radios by kind, the date and time radios
// with their labels, the width edit, the rescale combo with its buttons.
enum : int {
    // Each value is a bit of its own, so Shown() can combine them and a table row can name the
    // whole expected set.
    SHOW_NONE = 1,
    SHOW_RESCALE = 2,
    SHOW_AUTO = 4,
    SHOW_NUM = 8,
    SHOW_DATES = 16,
    SHOW_TIMES = 32,
    SHOW_WIDTH = 64,
    SHOW_COMBO = 128,
};
// A radio of the set: 0 none, 1 rescale, 2 automatic coding, 3 number
// bins, 10 + i date radio i, 20 + i time radio i.
int RadioId(const BIN_CTRL_IDS& ids, int slot) {
    switch (slot) {
    case 0:
        return ids.none;
    case 1:
        return ids.rescale;
    case 2:
        return ids.autoCode;
    case 3:
        return ids.numBins;
    default:
        // The slot must be 10 to 14 or 20 to 25 here, as it becomes an array index: 12 is date[2]
        // and 21 is time[1].
        return slot >= 20 ? ids.time[slot - 20] : ids.date[slot - 10];
    }
}
const BIN_CTRL_IDS* const kIdSets[] = {&BNITEM_BIN_IDS, &FIGPAGE_BIN_IDS};

class BinsTest : public PickersTest {
protected:
    int Shown(const BIN_CTRL_IDS& ids) {
        // Id 0 stands for a control that the set does not have. It counts as hidden and is not
        // looked up in the dialog.
        auto on = [this](int id) { return id && C(id).IsShown(); };
        int m = (on(ids.none) ? SHOW_NONE : 0) | (on(ids.rescale) ? SHOW_RESCALE : 0) |
                (on(ids.autoCode) ? SHOW_AUTO : 0) | (on(ids.numBins) ? SHOW_NUM : 0) |
                (on(ids.width) ? SHOW_WIDTH : 0) | (on(ids.rescaleCombo) ? SHOW_COMBO : 0);
        // The first radio speaks for its group, and the loops below make sure that the others
        // agree with it.
        if (on(ids.date[0])) m |= SHOW_DATES;
        if (on(ids.time[0])) m |= SHOW_TIMES;
        // Each group shows or hides as one.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(on(ids.date[i]), bool(m & SHOW_DATES)) << i;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(on(ids.time[i]), bool(m & SHOW_TIMES)) << i;
        // A set may lack this label. Without the test, id 0 would count as hidden and fail
        // whenever the dates show.
        if (ids.dateLabel) {
            EXPECT_EQ(on(ids.dateLabel), bool(m & SHOW_DATES));
        }
        if (ids.timeLabel) {
            EXPECT_EQ(on(ids.timeLabel), bool(m & SHOW_TIMES));
        }
        for (int b : ids.rescaleButtons)
            EXPECT_EQ(on(b), bool(m & SHOW_COMBO));
        return m;
    }
    // The one checked radio of the set as a slot, -1 when none or several.
    int Checked(const BIN_CTRL_IDS& ids) {
        // Both parts of the comma expression below depend on the condition. The count is needed
        // because the last radio found would otherwise hide that several are checked.
        int found = -1, count = 0;
        for (int slot : {0, 1, 2, 3, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25})
            if (C(RadioId(ids, slot)).GetCheck() == 1) found = slot, ++count;
        return count == 1 ? found : -1;
    }
    // Sets the state of all radios directly, including hidden ones. A test uses it to drop the
    // choice made for one item before it shows another.
    void CheckAll(const BIN_CTRL_IDS& ids, int state) {
        for (int slot : {0, 1, 2, 3, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25})
            C(RadioId(ids, slot)).SetCheck(state);
    }
    // The default format fills both parts; the part not wanted is then zeroed, which is how a
    // format without a date or without a time is made.
    int DateTimeScale(bool date, bool time) {
        int sc = AddScale(SC_DATETIME);
        Scale_SetDefaultFmt(&Scale(sc)->dtFmt, 0, 1);
        if (!date) std::memset(Scale(sc)->dtFmt.date, 0, 4);
        if (!time) std::memset(Scale(sc)->dtFmt.time, 0, 4);
        return sc;
    }
};

TEST_F(BinsTest, FirstTimeShowsTheBinsTheScaleAllowsAndChecksTheRecordsChoice) {
    int written = AddScale(SC_WRITTEN), numbers = AddScale(SC_NUMBERS);
    int rating = AddScale(SC_RATING), boxes = AddScale(SC_CHECKBOX);
    // The flag is what makes automatic coding available in the row for checkboxes below.
    Scale(boxes)->boxes->flags |= kBoxOther;
    int timeOnly = DateTimeScale(false, true), both = DateTimeScale(true, true);
    ITEM_REF qWritten = ITEM_REF(AddQ(written)), qNumbers = ITEM_REF(AddQ(numbers));
    ITEM_REF qRating = ITEM_REF(AddQ(rating)), qBoxes = ITEM_REF(AddQ(boxes));
    ITEM_REF qTime = ITEM_REF(AddQ(timeOnly)), qBoth = ITEM_REF(AddQ(both));
    // A reference is a question's number, or a group's number with the group bit added.
    ITEM_REF group = ITEM_REF(ITEM_REF_QGROUP | AddGroup("Spend", numbers));
    // The first rescale of the project, so the table's rescale value 1 means this one. Value 0
    // means no rescale.
    AddRescale("Top two", rating);

    struct Case {
        const char* what;
        ITEM_REF ref;
        int figType, noBinning;
        // The fields are bin, sort and options. A bin above 0 is the width of number bins. A
        // negative one is a date or time radio: -1 - i for date i and -10 - i for time i, so -3 is
        // date[2], slot 12, and -11 is time[1], slot 21.
        ITEM_OUTPUT in;
        int16_t rescale;
        // The None and Rescale radios show in every row; what the scale allows comes on top.
        int shown;
        bool noneEnabled;
        int checked;
        // Bit 0 ends up clear exactly where automatic coding is checked. The threshold above it
        // survives for the rating: options 6 are threshold 3, and 7 is the same with bit 0 set.
        // With noBinning the call drops all three, so {3, 5, 8} becomes {0, 0, 1}.
        ITEM_OUTPUT out;
    };
    const int base = SHOW_NONE | SHOW_RESCALE;
    const Case cases[] = {
        {"written: coded automatically",
         qWritten,
         4,
         0,
         {0, 0, 0},
         0,
         base | SHOW_AUTO,
         false,
         2,
         {0, 0, 0}},
        {"written in a Table: None stays offered",
         qWritten,
         2,
         0,
         {0, 0, 1},
         0,
         base | SHOW_AUTO,
         true,
         0,
         {0, 0, 1}},
        {"numbers in bins of 2.5",
         qNumbers,
         4,
         0,
         {2.5f, 0, 0},
         0,
         base | SHOW_AUTO | SHOW_NUM | SHOW_WIDTH,
         false,
         3,
         {2.5f, 0, 1}},
        {"a rating keeps its scale", qRating, 4, 0, {0, -1, 6}, 0, base, true, 0, {0, -1, 7}},
        {"checkboxes with an Other box",
         qBoxes,
         4,
         0,
         {0, 0, 0},
         0,
         base | SHOW_AUTO,
         true,
         2,
         {0, 0, 0}},
        {"a time-only format: 2 hours",
         qTime,
         4,
         0,
         {-11, 0, 0},
         0,
         base | SHOW_AUTO | SHOW_TIMES,
         false,
         21,
         {-11, 0, 1}},
        {"date and time: months",
         qBoth,
         4,
         0,
         {-3, 0, 0},
         0,
         base | SHOW_AUTO | SHOW_DATES | SHOW_TIMES,
         false,
         12,
         {-3, 0, 1}},
        {"a date bin on a time-only format goes",
         qTime,
         4,
         0,
         {-3, 0, 0},
         0,
         base | SHOW_AUTO | SHOW_TIMES,
         false,
         2,
         {0, 0, 0}},
        {"no binning", qWritten, 4, 1, {3, 5, 8}, 0, base, true, 0, {0, 0, 1}},
        {"a group is never coded nor binned", group, 4, 0, {0, 0, 0}, 0, base, true, 0, {0, 0, 1}},
        {"a rescale is chosen", qRating, 4, 0, {4, 0, 0}, 1, base | SHOW_COMBO, true, 1, {0, 0, 1}},
    };
    for (const BIN_CTRL_IDS* ids : kIdSets) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ids == &BNITEM_BIN_IDS ? " (banner item)" : ""));
            // The controls are shared by all rows, so the width of an earlier row would otherwise
            // remain where none is expected.
            C(ids->width).SetText("");
            // The call writes to the record, and the row is used again for the second id set.
            ITEM_OUTPUT out = c.in;
            int16_t rescale = c.rescale;
            Dlg_UpdateBinControls(&dlg, 1, c.figType, c.noBinning, &c.ref, &rescale, &out, *ids);
            EXPECT_EQ(Shown(*ids), c.shown);
            EXPECT_EQ(C(ids->none).IsEnabled(), c.noneEnabled);
            EXPECT_EQ(Checked(*ids), c.checked);
            EXPECT_EQ(out.bin, c.out.bin);
            EXPECT_EQ(out.sort, c.out.sort);
            EXPECT_EQ(out.options, c.out.options);
            EXPECT_EQ(rescale, c.rescale);
            // A bin above 0 goes into the width edit, shown or not.
            char width[32] = "";
            // Taken from the bin passed in, not from the result: the row without binning ends with
            // bin 0 but still leaves "3" in the hidden edit.
            if (c.in.bin > 0) std::snprintf(width, sizeof width, "%g", double(c.in.bin));
            EXPECT_EQ(C(ids->width).GetText(), width);
        }
    }
    // Reference 0 is no item. It hides every control of the set, and so does a null pointer.
    ITEM_REF none = 0;
    ITEM_OUTPUT out{};
    int16_t rescale = 0;
    Dlg_UpdateBinControls(&dlg, 1, 4, 0, &none, &rescale, &out, FIGPAGE_BIN_IDS);
    EXPECT_EQ(Shown(FIGPAGE_BIN_IDS), 0);
    Dlg_UpdateBinControls(&dlg, 1, 4, 0, nullptr, &rescale, &out, BNITEM_BIN_IDS);
    EXPECT_EQ(Shown(BNITEM_BIN_IDS), 0);
}

TEST_F(BinsTest, LaterCallsTakeTheCheckedRadioIntoTheRecord) {
    const BIN_CTRL_IDS& ids = BNITEM_BIN_IDS;
    int written = AddScale(SC_WRITTEN);
    ITEM_REF q = ITEM_REF(AddQ(written));
    AddRescale("Brands", written);
    AddRescale("Other scale", 0);
    ITEM_OUTPUT out{0, 0, 0};
    int16_t rescale = 0;
    // The first call checks automatic coding, since the options have bit 0 clear and written
    // answers can be coded.
    Dlg_UpdateBinControls(&dlg, 1, 4, 0, &q, &rescale, &out, ids);
    ASSERT_EQ(Checked(ids), 2);

    // The user picks "Rescale"; the dialog clears the bin and sets bit 0.
    ASSERT_TRUE(C(ids.rescale).Click());
    out.options |= ITEM_OUT_NOT_AUTOCODED;
    Dlg_UpdateBinControls(&dlg, 0, 4, 0, &q, &rescale, &out, ids);
    EXPECT_EQ(Shown(ids) & SHOW_COMBO, SHOW_COMBO);
    // Only rescales of the question's own scale are listed, so "Other scale" is missing. "None"
    // takes entry 0, and entry 1 is therefore the first rescale.
    EXPECT_EQ(Entries(ids.rescaleCombo), (Texts{"None", "R1: Brands"}));
    EXPECT_TRUE(C(ids.rescaleButtons[0]).IsEnabled());
    EXPECT_TRUE(C(ids.rescaleButtons[1]).IsEnabled());
    EXPECT_EQ(out.options & ITEM_OUT_NOT_AUTOCODED, 1);
    ASSERT_TRUE(C(ids.rescaleCombo).Choose(1));
    // Choosing an entry changes only the combo. The test stores the number as the dialog would,
    // and the next call must keep it and the selection.
    rescale = 1;
    Dlg_UpdateBinControls(&dlg, 0, 4, 0, &q, &rescale, &out, ids);
    EXPECT_EQ(rescale, 1);
    EXPECT_EQ(C(ids.rescaleCombo).GetCurSel(), 1);

    // Back to automatic coding: the rescale goes, bit 0 clears.
    ASSERT_TRUE(C(ids.autoCode).Click());
    Dlg_UpdateBinControls(&dlg, 0, 4, 0, &q, &rescale, &out, ids);
    EXPECT_EQ(Shown(ids) & SHOW_COMBO, 0);
    // The call itself resets the rescale here; the test changes nothing but the radio.
    EXPECT_EQ(rescale, 0);
    EXPECT_EQ(out.options & ITEM_OUT_NOT_AUTOCODED, 0);
}

TEST_F(BinsTest, LaterCallsOnAFigurePageKeepADateBinAndShowTheWidthForNumberBins) {
    const BIN_CTRL_IDS& ids = FIGPAGE_BIN_IDS;
    ITEM_REF qDate = ITEM_REF(AddQ(DateTimeScale(true, false)));
    ITEM_REF qNum = ITEM_REF(AddQ(AddScale(SC_NUMBERS)));
    ITEM_OUTPUT out{0, 0, 0};
    int16_t rescale = 0;
    Dlg_UpdateBinControls(&dlg, 1, 4, 0, &qDate, &rescale, &out, ids);
    ASSERT_TRUE(C(ids.date[1]).Click()); // "Weeks"
    // The bin that belongs to date[1] by the rule -1 - i. The test leaves bit 0 alone this time,
    // so the check below shows that the call sets it.
    out.bin = -2;
    Dlg_UpdateBinControls(&dlg, 0, 4, 0, &qDate, &rescale, &out, ids);
    EXPECT_EQ(out.bin, -2.0f);
    EXPECT_EQ(out.options & ITEM_OUT_NOT_AUTOCODED, 1);

    // The "Weeks" radio would otherwise stay checked, although a number question has no date bins.
    CheckAll(ids, 0);
    // The record still carries bin -2 from the date question, which number answers do not offer.
    // Number bins are thus not chosen, and the width stays hidden until their radio is clicked.
    Dlg_UpdateBinControls(&dlg, 1, 4, 0, &qNum, &rescale, &out, ids);
    EXPECT_EQ(Shown(ids) & SHOW_WIDTH, 0);
    ASSERT_TRUE(C(ids.numBins).Click());
    out.bin = 1;
    Dlg_UpdateBinControls(&dlg, 0, 4, 0, &qNum, &rescale, &out, ids);
    EXPECT_EQ(Shown(ids) & SHOW_WIDTH, SHOW_WIDTH);
    EXPECT_EQ(out.bin, 1.0f);
}

TEST_F(BinsTest, ReadingChecksTheWidthAndFitsSortingToTheCategories) {
    const BIN_CTRL_IDS& ids = FIGPAGE_BIN_IDS;
    int numbers = AddScale(SC_NUMBERS), rating = AddScale(SC_RATING);
    int ordered = AddScale(SC_CHECKBOX), written = AddScale(SC_WRITTEN);
    // Ordered categories have their own fixed order. Reading drops any sorting for them, as the
    // table below shows for a rating, for these boxes and for an ascending rescale.
    Scale(ordered)->boxes->flags |= 0x2; // ascending order
    ITEM_REF qNum = ITEM_REF(AddQ(numbers)), qRating = ITEM_REF(AddQ(rating));
    ITEM_REF qOrdered = ITEM_REF(AddQ(ordered)), qWritten = ITEM_REF(AddQ(written));
    ITEM_REF gUnordered = ITEM_REF(ITEM_REF_QGROUP | AddGroup("Mixed", numbers, 1));
    ITEM_REF gOrdered = ITEM_REF(ITEM_REF_QGROUP | AddGroup("Ratings", rating, 0));
    // These become rescales 1 and 2, the numbers used in the table. The last argument is 0 for no
    // order and 2 for ascending.
    AddRescale("Unordered", rating, 0);
    AddRescale("Ascending", rating, 2);

    struct Width {
        const char* text;
        const char* message;
        float bin;
    };
    // The whole text has to be one number above 0, with spaces around it allowed: "2x" fails for
    // its last letter. 1e60 fails because it is far beyond the largest float, about 3.4e38.
    const Width widths[] = {
        {"", "Must specify a width for each number bin", 0},
        {"   ", "Must specify a width for each number bin", 0},
        {"0", "Number bin width must be a positive number", 0},
        {"-3", "Number bin width must be a positive number", 0},
        {"abc", "Number bin width must be a positive number", 0},
        {"2x", "Number bin width must be a positive number", 0},
        {"1e60", "Number bin width must be a positive number", 0},
        {" 2.5 ", nullptr, 2.5f},
    };
    // The width is read only while the number radio is checked.
    C(ids.numBins).SetCheck(1);
    for (const Width& w : widths) {
        SCOPED_TRACE(w.text);
        C(ids.width).SetText(w.text);
        ITEM_OUTPUT out{0, 0, 1};
        int16_t rescale = 0;
        const char* msg = Dlg_ReadBinControls(&dlg, &qNum, &rescale, &out, ids.numBins, ids.width);
        // EXPECT_STREQ takes two null pointers as equal, so a null message, meaning success, can
        // stand in the table.
        EXPECT_STREQ(msg, w.message);
        // A refused width leaves the bin at the 0 it had.
        EXPECT_EQ(out.bin, w.bin);
    }
    // The rows below are about the record alone. With the radio off, the text left in the width
    // edit is not read, and no row may return a message.
    C(ids.numBins).SetCheck(0);

    struct Fit {
        const char* what;
        ITEM_REF ref;
        int16_t rescale;
        ITEM_OUTPUT in, out;
    };
    // In the options column 9 is threshold 4 with bit 0 set, so a rating's {-2, 5, 9} becomes {0,
    // 0, 1}: bin, sorting and threshold go while bit 0 stays. "Biggest n" and a threshold exclude
    // each other, and the threshold wins: {0, 5, 7} loses sort 5 and keeps threshold 3.
    const Fit fits[] = {
        {"numbers keep their bin and sorting", qNum, 0, {2, -1, 9}, {2, -1, 9}},
        {"a rating is not sorted", qRating, 0, {-2, 5, 9}, {0, 0, 1}},
        {"ordered checkboxes are not sorted", qOrdered, 0, {0, -1, 6}, {0, 0, 0}},
        {"a threshold needs a count choice", qWritten, 0, {0, 5, 7}, {0, 0, 7}},
        {"biggest n without a threshold stays", qWritten, 0, {0, 5, 1}, {0, 5, 1}},
        {"a written bin goes", qWritten, 0, {3, -1, 0}, {0, -1, 0}},
        {"an unordered rescale", qNum, 1, {2, -1, 5}, {0, -1, 5}},
        {"an ascending rescale", qWritten, 2, {0, -1, 5}, {0, 0, 1}},
        {"a group of unordered items", gUnordered, 0, {2, 4, 0}, {2, 4, 0}},
        {"a group of ordered items", gOrdered, 0, {0, -1, 4}, {0, 0, 0}},
        {"no item", 0, 0, {2, -1, 4}, {0, 0, 0}},
    };
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.what);
        ITEM_OUTPUT out = f.in;
        EXPECT_EQ(Dlg_ReadBinControls(&dlg, &f.ref, &f.rescale, &out, ids.numBins, ids.width),
                  nullptr);
        EXPECT_EQ(out.bin, f.out.bin);
        EXPECT_EQ(out.sort, f.out.sort);
        EXPECT_EQ(out.options, f.out.options);
    }
}

TEST_F(BinsTest, SortComboOffersWhatTheItemAllows) {
    int boxes = AddScale(SC_CHECKBOX), rating = AddScale(SC_RATING);
    int numbers = AddScale(SC_NUMBERS), written = AddScale(SC_WRITTEN);
    // More than the list can offer, to reach its upper limit: the entries stop at "Biggest 250".
    Scale(boxes)->boxCount = 300;
    ITEM_REF q300 = ITEM_REF(AddQ(boxes)), qRating = ITEM_REF(AddQ(rating));
    ITEM_REF qNum = ITEM_REF(AddQ(numbers)), qWritten = ITEM_REF(AddQ(written));
    // Six categories give "Biggest 2" to "Biggest 5", one less than there are, as the biggest six
    // would be all of them. Rescale 1 has four bins, so with it the list ends at "Biggest 3".
    ITEM_REF group = ITEM_REF(ITEM_REF_QGROUP | AddGroup("Brands", rating, 1, 6));
    AddRescale("Bands", rating, 0, 4);
    AddRescale("Ascending", rating, 2, 4);

    std::vector<std::string> biggest;
    for (int n = 2; n <= 250; ++n)
        biggest.push_back("Biggest " + std::to_string(n));
    auto with = [](Texts head, const Texts& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* what;
        ITEM_REF ref;
        int rescale;
        float bin;
        // Flags passed to the call. The first has an effect on a group but not on a question, as
        // two rows show; the last one removes both the threshold and the "Biggest n" entries.
        int na, crosstab, noThreshold;
        ITEM_OUTPUT rec;
        int sortable;
        Texts entries;
        // Entry 0 is the plain order and entry 1 the frequency, so "Biggest n" is at index n and
        // sort 7 selects entry 7. A number past the end of the list falls back to entry 1.
        int sel;
        // The options without bit 0, halved: 6 shows "3" and 10 shows "5". An empty text means
        // that the edit is off.
        std::string count; // the threshold edit's text
    };
    const Texts groupOrder = {"Output bin order", "Sort by frequency", "Biggest 2",
                              "Biggest 3",        "Biggest 4",         "Biggest 5"};
    const Case cases[] = {
        {"300 boxes: biggest 2 to 250",
         q300,
         0,
         0,
         0,
         0,
         0,
         {0, 7, 0},
         1,
         with({"Scale box order", "Sort by frequency"}, biggest),
         7,
         ""},
        {"a group with a rescale",
         group,
         1,
         0,
         0,
         0,
         0,
         {0, 0, 6},
         1,
         {"Output bin order", "Sort by frequency", "Biggest 2", "Biggest 3"},
         0,
         "3"},
        {"a group by frequency with a threshold",
         group,
         0,
         0,
         0,
         0,
         0,
         {0, -1, 10},
         1,
         groupOrder,
         1,
         "5"},
        {"a group without thresholds has no biggest n",
         group,
         0,
         0,
         0,
         0,
         1,
         {0, -1, 10},
         1,
         {"Output bin order", "Sort by frequency"},
         1,
         ""},
        {"a choice past the list selects frequency",
         group,
         0,
         0,
         0,
         0,
         0,
         {0, 9, 0},
         1,
         groupOrder,
         1,
         ""},
        {"numbers in bins",
         qNum,
         0,
         2.5f,
         0,
         0,
         0,
         {0, 0, 0},
         1,
         {"Sort by number", "Sort by frequency"},
         0,
         "0"},
        {"written answers",
         qWritten,
         0,
         0,
         0,
         0,
         0,
         {0, 0, 2},
         1,
         {"Sort alphabetically", "Sort by frequency"},
         0,
         "1"},
        {"numbers without bins", qNum, 0, 0, 0, 0, 0, {0, 0, 0}, 0, {"Ordered Scale"}, 0, ""},
        {"a rating", qRating, 0, 0, 0, 0, 0, {0, -1, 4}, 0, {"Ordered Scale"}, 0, ""},
        {"an ascending rescale", qRating, 2, 0, 0, 0, 0, {0, 0, 4}, 0, {"Ordered Bins"}, 0, ""},
        {"a group shown as n/a", group, 0, 0, 1, 0, 0, {0, 0, 4}, 0, {"n/a"}, 0, ""},
        {"a question is not n/a",
         qWritten,
         0,
         0,
         1,
         0,
         0,
         {0, 0, 0},
         1,
         {"Sort alphabetically", "Sort by frequency"},
         0,
         "0"},
        {"a crosstab", group, 0, 0, 0, 1, 0, {0, 0, 4}, 0, {"n/a, group as crosstab"}, 0, ""},
    };
    for (const SORT_CTRL_IDS* ids : {&BNITEM_SORT_IDS, &FIGPAGE_SORT_IDS}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Text that no row expects, so a call that forgets to set or clear the edit is
            // noticed.
            C(ids->count).SetText("stale");
            // Neither of the two valid results, so the check below also fails if the call leaves
            // it unset.
            int allowed = -1;
            EXPECT_EQ(Dlg_FillSortCombo(&dlg, *ids, c.na, c.crosstab, c.noThreshold, c.ref,
                                        c.rescale, c.bin, ItemOutput_SortWord(c.rec), &allowed),
                      c.sortable);
            EXPECT_EQ(Entries(ids->combo), c.entries);
            EXPECT_EQ(C(ids->combo).GetCurSel(), c.sel);
            EXPECT_EQ(C(ids->count).GetText(), c.count);
            EXPECT_EQ(C(ids->count).IsEnabled(), !c.count.empty());
            for (int id : {ids->label, ids->combo, ids->countLabel, ids->othersLabel})
                EXPECT_EQ(C(id).IsEnabled(), bool(c.sortable)) << id;
            EXPECT_EQ(allowed, c.sortable && !c.noThreshold);
            // The entries carry the sort choice: 0, 0xFFFF, then n.
            for (int i = 0; c.sortable && i < C(ids->combo).GetCount(); ++i)
                EXPECT_EQ(C(ids->combo).GetItemData(i), i == 1 ? 0xFFFF : i);
        }
    }
}

TEST_F(BinsTest, SortChoiceAndThresholdFollowEachOther) {
    const SORT_CTRL_IDS& ids = BNITEM_SORT_IDS;
    int boxes = AddScale(SC_CHECKBOX);
    Scale(boxes)->boxCount = 10;
    ITEM_REF q = ITEM_REF(AddQ(boxes));
    ITEM_OUTPUT out{0, 0, 1};
    // Options go from 1 to 7: threshold 3 above bit 0, which stays set.
    ItemOutput_SetThreshold(out, 3);
    int allowed = 0;
    ASSERT_EQ(Dlg_FillSortCombo(&dlg, ids, 0, 0, 0, q, 0, 0, ItemOutput_SortWord(out), &allowed),
              1);
    EXPECT_EQ(C(ids.count).GetText(), "3");

    // The biggest 5 clear the threshold and turn its edit off.
    ASSERT_TRUE(C(ids.combo).ChooseText("Biggest 5"));
    Dlg_OnSortChoice(&dlg, ids.combo, ids.count, &out, allowed);
    EXPECT_EQ(out.sort, 5);
    EXPECT_EQ(ItemOutput_Threshold(out), 0);
    // Clearing the threshold must leave bit 0 as it was, since both live in the same word.
    EXPECT_EQ(out.options & ITEM_OUT_NOT_AUTOCODED, 1);
    EXPECT_FALSE(C(ids.count).IsEnabled());
    EXPECT_EQ(C(ids.count).GetText(), "");

    // Back to a count choice: the threshold starts at 1, then takes what is typed.
    ASSERT_TRUE(C(ids.combo).ChooseText("Sort by frequency"));
    Dlg_OnSortChoice(&dlg, ids.combo, ids.count, &out, allowed);
    // The entry carries 0xFFFF, which is -1 in the signed 16-bit sort field.
    EXPECT_EQ(out.sort, -1);
    // The threshold was cleared by the choice before, so it starts again at 1 and not at the
    // earlier 3.
    EXPECT_EQ(ItemOutput_Threshold(out), 1);
    EXPECT_TRUE(C(ids.count).IsEnabled());
    EXPECT_EQ(C(ids.count).GetText(), "1");
    ASSERT_TRUE(C(ids.count).Type("12"));
    ASSERT_TRUE(C(ids.combo).ChooseText("Scale box order"));
    // This call moves the typed 12 into the record. Plain order and frequency both allow a
    // threshold, so changing between them keeps it.
    Dlg_OnSortChoice(&dlg, ids.combo, ids.count, &out, allowed);
    EXPECT_EQ(out.sort, 0);
    EXPECT_EQ(ItemOutput_Threshold(out), 12);
    EXPECT_EQ(C(ids.count).GetText(), "12");

    // Thresholds not allowed: the edit stays off.
    Dlg_OnSortChoice(&dlg, ids.combo, ids.count, &out, 0);
    // Sort 0 would allow a threshold, so here it is the last argument alone that turns the edit
    // off.
    EXPECT_FALSE(C(ids.count).IsEnabled());
    EXPECT_EQ(C(ids.count).GetText(), "");
}

TEST_F(BinsTest, ThresholdsFromZeroTo32767AreAccepted) {
    const SORT_CTRL_IDS& ids = FIGPAGE_SORT_IDS;
    struct Case {
        const char* text;
        int accepted;
        int threshold;
    };
    // An empty text counts as 0. Refused texts leave the threshold at the 4 set before the call.
    // The limit 32767 is the largest number that fits the 15 bits above bit 0 in a 16-bit word.
    const Case cases[] = {{"0", 1, 0},     {"32767", 1, 32767}, {" 25 ", 1, 25}, {"", 1, 0},
                          {"40000", 0, 4}, {"-1", 0, 4},        {"ten", 0, 4}};
    pui::testing::Script s;
    // One OK is queued for each text that will be refused, before the calls, because the message
    // appears within Dlg_ReadSortCount. Three of the seven rows need it, which matches the three
    // messages counted later.
    for (const Case& c : cases)
        if (!c.accepted) s.Press(5001, pui::kIdOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ITEM_OUTPUT out{0, -1, 1};
        ItemOutput_SetThreshold(out, 4);
        // An edit that is off is not read at all, as the last loop shows.
        C(ids.count).Enable(true);
        C(ids.count).SetText(c.text);
        EXPECT_EQ(Dlg_ReadSortCount(&dlg, ids.count, &out), c.accepted);
        EXPECT_EQ(ItemOutput_Threshold(out), c.threshold);
        EXPECT_EQ(out.options & ITEM_OUT_NOT_AUTOCODED, 1);
    }
    ASSERT_EQ(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[0].text, "Other threshold must be between 0 and 32767");
    EXPECT_EQ(s.Shown()[0].caption, "Statistics");

    // An edit that is off, or a choice without a count, clears the threshold.
    for (auto [enabled, sort] : {std::pair{false, int16_t(-1)}, std::pair{true, int16_t(5)}}) {
        // Options 9 are threshold 4 with bit 0 set; what remains must be 1, the bit alone.
        ITEM_OUTPUT out{0, sort, 9};
        C(ids.count).Enable(enabled);
        // A number that would be refused if it were read. The result 1 shows that the text is
        // ignored in both cases.
        C(ids.count).SetText("40000");
        EXPECT_EQ(Dlg_ReadSortCount(&dlg, ids.count, &out), 1);
        EXPECT_EQ(out.options, 1);
    }
}

} // namespace
