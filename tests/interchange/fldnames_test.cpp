// The field-name sets dialog and the scale import-export map dialog, each
// run modally and answered by the seam's script.
#include "import_fixture.h"
#include "interchange/exp_map.h"
#include "interchange_ui/fldnames_dlg.h"
#include "interchange_ui/scimpexp_dlg.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/scale_map.h"
#include "util/packedstr.h"

#include <functional>

namespace {

// Identifies a grid row by question, part and box number. A question below 1 marks a row of a form
// field instead of a question.
struct Field {
    int q, part, box;
};

class FldNamesTest : public ImportTest {
protected:
    // Prepares the dialog; when it may open, runs it with the action (which
    // ends it) and gives the set it saved, else -1.
    int Run(int mode, int set, int exportFlag, int split, const PACKEDSTR* db,
            std::function<void(CFldNames&)> action, int messages = 0) {
        // The dialog is a local, so it is gone when Run returns; tests must read its cells and
        // texts inside the action.
        CFldNames d(nullptr);
        // Leaving before the script is filled keeps a refused dialog from leaving an unused answer
        // behind for the next one.
        if (!d.Prepare(mode, set, exportFlag, split, db)) return -1;
        script.Dialog(CFldNames::kTemplate,
                      [&](pui::TopWnd& w) { action(static_cast<CFldNames&>(*w.AsDialog())); });
        // The boxes are queued behind the dialog because they come up while its action is still
        // running. A test passes the number of refusals it expects.
        for (int i = 0; i < messages; ++i)
            script.MsgBox(pui::kIdOk);
        return d.Run();
    }
    static pui::GridCtl& G(CFldNames& d) { return *d.GridCntl().Grid(); }
    // Reads the key back from the texts of columns 4, 5 and 6. An empty cell gives 0 through atoi.
    static Field RowField(CFldNames& d, int r) {
        return {std::atoi(G(d).GetValue(r, 4).c_str()), std::atoi(G(d).GetValue(r, 5).c_str()),
                std::atoi(G(d).GetValue(r, 6).c_str())};
    }
    // The row of a question's answer.
    static int RowOf(CFldNames& d, int q) {
        // Grid rows count from 1, so 0 can stand for "no such row". The part must be 0 as well,
        // since one question may have rows for other parts.
        for (int r = 1; r <= G(d).GetRowCount(); ++r)
            if (RowField(d, r).q == q && RowField(d, r).part == 0) return r;
        return 0;
    }
    FLD_NAME_SET* Set(int n) { return FldSet_Get(Store(), n, 1); }
    // The number of names is kept as a bit field inside the set's flags, so it is masked first and
    // then shifted down.
    int SetCount(int n) { return int((Set(n)->flags & FLD_SET_KEYS_MASK) >> FLD_SET_KEYS_SHIFT); }
    std::string LastText() { return script.Shown().back().text; }

    Script script;
};

// The names are gathered from the grid while the dialog is open and compared afterwards with the
// set that was stored under the returned number.
TEST_F(FldNamesTest, CopyOfABuiltInStyleStartsWithItsNames) {
    AddQuestions(3);
    std::string name;
    std::vector<std::string> names;
    const int n = Run(CFldNames::kModeCopy, QST_STYLE_QNUM, 1, 0, nullptr, [&](CFldNames& d) {
        name = d.GetItemText(2937);
        for (int r = 1; r <= G(d).GetRowCount(); ++r) {
            const Field f = RowField(d, r);
            // The name function may give null for a field without a name; the grid shows that as
            // an empty cell.
            const char* want = Qst_GetFldName(Store(), QST_STYLE_QNUM, f.q, f.part, f.box);
            EXPECT_EQ(G(d).GetValue(r, 1), want ? want : "") << r;
            names.push_back(G(d).GetValue(r, 1));
        }
        EXPECT_EQ(G(d).GetValue(RowOf(d, 2), 1), "Q02");
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(name, "Copy of Question Numbers, eg Q39");
    ASSERT_GT(n, 0);
    ASSERT_NE(Set(n), nullptr);
    EXPECT_STREQ(Set(n)->name, "Copy of Question Numbers, eg Q39");
    // Equal counts mean that no row was dropped, and they keep the loop below within the stored
    // names.
    ASSERT_EQ(SetCount(n), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_STREQ(PACKEDSTR::GetStr(Set(n)->names, int(i)), names[i].c_str());
    // The number of a saved set works as a naming style, just as QST_STYLE_QNUM did above.
    EXPECT_STREQ(Qst_GetFldName(Store(), n, 3, 0, 0), "Q03");
}

// Runs the dialog once for import with database names and once for export without them. The export
// flag decides whether form fields get rows, the name list whether control 2942 is shown.
TEST_F(FldNamesTest, ImportSideListsNoFormFieldsAndOffersDatabaseNames) {
    AddQuestions(2);
    const char* texts[] = {"RESP_ID", "AGE"};
    // The packed names belong to the test. The dialog gets a pointer to them, so they are freed
    // after Run has returned.
    PACKEDSTR* db = nullptr;
    ::Create(&db, 2, int(sizeof(const char*)), texts);
    int n = Run(CFldNames::kModeInsert, 0, 0, 0, db, [&](CFldNames& d) {
        EXPECT_EQ(G(d).GetRowCount(), 2);
        EXPECT_EQ(RowField(d, 1).q, 1);
        EXPECT_TRUE(d.Item(2942).IsShown());
        EXPECT_EQ(Rows(d, 2942), (std::vector<std::string>{"RESP_ID", "AGE"}));
        // A name clicked with a current row goes into it.
        G(d).SetCurrentCell(2, 1);
        // The list counts from 0 and the grid from 1: entry 1 is the second name, AGE, and it
        // lands in row 2.
        d.Item(2942).Choose(1);
        EXPECT_EQ(G(d).GetValue(2, 1), "AGE");
        d.SetItemText(2937, "From the database");
        d.Press(pui::kIdOk);
    });
    ASSERT_GT(n, 0);
    // Row 1 was left without a name, so the set holds one entry although the grid had two rows.
    EXPECT_EQ(SetCount(n), 1);
    EXPECT_STREQ(Qst_GetFldName(Store(), n, 2, 0, 0), "AGE");
    App_GetUtil()->ShoFree(&db);

    Run(CFldNames::kModeInsert, 0, 1, 0, nullptr, [&](CFldNames& d) {
        EXPECT_EQ(G(d).GetRowCount(), 2 + 5) << "the form number and the four header fields";
        int formFields = 0;
        // Question numbers start at 1, so a lower number tells the five form fields from the two
        // question rows.
        for (int r = 1; r <= G(d).GetRowCount(); ++r)
            formFields += RowField(d, r).q < 1;
        EXPECT_EQ(formFields, 5);
        EXPECT_FALSE(d.Item(2942).IsShown());
        EXPECT_FALSE(d.Item(3707).IsShown());
        d.Press(pui::kIdCancel);
    });
}

// The names are typed in the order 30, 4, 17 but must be stored as 4, 17, 30. Blanks around a name
// and around the set's name are trimmed.
TEST_F(FldNamesTest, OnlyNamedRowsMakeTheSetInGridOrder) {
    AddQuestions(40);
    const int n = Run(CFldNames::kModeInsert, 0, 0, 0, nullptr, [&](CFldNames& d) {
        EXPECT_EQ(G(d).GetRowCount(), 40);
        G(d).SetValue(RowOf(d, 30), 1, "  late ");
        G(d).SetValue(RowOf(d, 4), 1, "early");
        G(d).SetValue(RowOf(d, 17), 1, "middle");
        d.SetItemText(2937, "  Three  ");
        d.Press(pui::kIdOk);
    });
    ASSERT_GT(n, 0);
    EXPECT_STREQ(Set(n)->name, "Three");
    ASSERT_EQ(SetCount(n), 3);
    EXPECT_EQ(PACKEDSTR::Count(Set(n)->names), 3);
    const char* want[] = {"early", "middle", "late"};
    const int qs[] = {4, 17, 30};
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(PACKEDSTR::GetStr(Set(n)->names, k), want[k]);
        // A key takes four bytes: the question number, low byte first, then the flags in the same
        // order. Entry 1 starts at byte 4 and holds 17, 0 for question 17.
        const uint8_t* e = Set(n)->keys + 4 * k;
        EXPECT_EQ(e[0] | e[1] << 8, qs[k]);
        // Comparing the whole value, not one bit, also shows that no other flag was set.
        EXPECT_EQ(e[2] | e[3] << 8, EXP_FLD_IN_USE);
    }
}

// Each case fills the dialog, presses OK and expects one message with the dialog still open. The
// last run then stays exactly at both limits and must succeed.
TEST_F(FldNamesTest, OkRefusesAndStaysOpen) {
    // More questions than the limit of names, so that 128 rows can be given one.
    AddQuestions(130);
    const std::string n255(255, 'n');
    struct Case {
        const char* what;
        std::function<void(CFldNames&)> fill;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no names", [](CFldNames& d) { d.SetItemText(2937, "Empty"); },
         "No field names were provided."},
        {"no set name", [](CFldNames& d) { G(d).SetValue(1, 1, "x"); },
         "Field set must have a name before saving."},
        {"a name of 256",
         [&](CFldNames& d) {
             // One character past the 255 allowed. The message names the question, not the row.
             G(d).SetValue(RowOf(d, 7), 1, n255 + "n");
             d.SetItemText(2937, "Long");
         },
         "The name for Q7 is longer than the 255 allowed."},
        // A set counts its names in 7 bits.
        {"128 names",
         [](CFldNames& d) {
             // 128 names are one more than 127, hence the "1 rows" in the message.
             for (int q = 1; q <= 128; ++q)
                 G(d).SetValue(RowOf(d, q), 1, "N" + std::to_string(q));
             d.SetItemText(2937, "Too many");
         },
         "A field name set holds at most 127 names, but 128 rows have one.  Clear the names of 1 "
         "rows before saving."},
    };
    for (const Case& c : cases) {
        bool open = false;
        const int n = Run(
            CFldNames::kModeInsert, 0, 0, 0, nullptr,
            [&](CFldNames& d) {
                c.fill(d);
                d.Press(pui::kIdOk);
                // Must be read before Cancel, which ends the dialog too and would hide an OK that
                // had wrongly closed it.
                open = !d.IsEnded();
                d.Press(pui::kIdCancel);
            },
            1);
        EXPECT_TRUE(open) << c.what;
        // 0 is the result of a cancelled dialog; -1 would mean that Prepare had refused to open
        // it.
        EXPECT_EQ(n, 0) << c.what;
        EXPECT_EQ(LastText(), c.message) << c.what;
        EXPECT_TRUE(Qst_HasFreeFldNameSet(Store()));
        // Set number 1 is still free, so a refused OK has not taken a slot and the next case
        // starts from the same state.
        EXPECT_EQ(Set(1), nullptr) << c.what;
    }
    // 127 names and a name of 255 characters fit.
    const int n = Run(CFldNames::kModeInsert, 0, 0, 0, nullptr, [&](CFldNames& d) {
        for (int q = 1; q <= 127; ++q)
            G(d).SetValue(RowOf(d, q), 1, q == 7 ? n255 : "N" + std::to_string(q));
        d.SetItemText(2937, "Full");
        d.Press(pui::kIdOk);
    });
    ASSERT_GT(n, 0);
    EXPECT_EQ(SetCount(n), 127);
    // Rows 1 to 127 are all named, so the name of question 7 is at index 6.
    EXPECT_EQ(std::strlen(PACKEDSTR::GetStr(Set(n)->names, 6)), 255u);
}

TEST_F(FldNamesTest, CopyToClipboardGivesEveryRow) {
    AddQuestions(2);
    Run(CFldNames::kModeInsert, 0, 0, 0, nullptr, [&](CFldNames& d) {
        G(d).SetValue(1, 1, " first ");
        // Copying leaves the dialog open, so it still has to be cancelled.
        d.Press(3512);
        d.Press(pui::kIdCancel);
    });
    const std::string sc = Sc(Qst_Get(Store(), 1)->scale)->name;
    char l1[80], l2[80];
    // The labels are limited to 70 characters, which fit the buffers of 80.
    Qst_GetFldLabel(Store(), l1, 70, 0, 1, 0, 0);
    Qst_GetFldLabel(Store(), l2, 70, 0, 2, 0, 0);
    // A heading, an empty line, then one line for each row. The row without a name is still listed
    // and begins with a tab.
    EXPECT_EQ(ClipText(), "Field Name\tQuestion\tIts Scale\r\n\r\nfirst\t" + std::string(l1) +
                              "\t" + sc + "\r\n\t" + l2 + "\t" + sc + "\r\n");
}

// Calls Prepare directly, since none of these dialogs is to run. The caption of a refusal follows
// the export flag: "Import" for 0, "Export" for 1.
TEST_F(FldNamesTest, PrepareRefusals) {
    AddQuestions(2);
    // A set of one split setting cannot be changed from the other's caller.
    FLD_NAME_SET* s = nullptr;
    const int set = FldSet_New(Store(), &s);
    ASSERT_GT(set, 0);
    s->flags |= FLD_SET_SPLIT_BOXES;
    CFldNames d(nullptr);
    EXPECT_FALSE(d.Prepare(CFldNames::kModeModify, set, 1, 0, nullptr));
    EXPECT_TRUE(d.Prepare(CFldNames::kModeModify, set, 1, 1, nullptr));
    // A mismatch of the split setting is refused without a message, unlike the refusals below.
    EXPECT_TRUE(script.Shown().empty());
    script.MsgBox(pui::kIdOk);
    EXPECT_FALSE(d.Prepare(CFldNames::kModeModify, QST_STYLE_QSCALE, 0, 0, nullptr));
    EXPECT_EQ(LastText(), "This is a stock naming rule that cannot be modified.");
    EXPECT_EQ(script.Shown().back().caption, "Import");
    // Takes set after set until no slot is left; a result of 0 or less ends the loop.
    while (FldSet_New(Store(), &s) > 0) {
    }
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    EXPECT_FALSE(d.Prepare(CFldNames::kModeInsert, 0, 1, 0, nullptr));
    EXPECT_EQ(LastText(), "Cannot add since all the slots for field names are in use.");
    EXPECT_EQ(script.Shown().back().caption, "Export");
    // A copy needs a slot of its own, so it is refused although the set to copy exists.
    EXPECT_FALSE(d.Prepare(CFldNames::kModeCopy, set, 1, 0, nullptr));
    EXPECT_EQ(LastText(), "Cannot copy since all the slots for field names are in use.");
}

// ---- scale import-export maps ----

class ScMapTest : public FldNamesTest {
protected:
    int RunMap(int mode, SCALE_RCD* sc, int n, std::function<void(CScImpExpDlg&)> action,
               int messages = 0) {
        CScImpExpDlg d(nullptr);
        // As in Run above, a refused Setup returns before the dialog is queued. The action is then
        // not called, so a test that expects the refusal may pass null.
        if (!d.Setup(mode, sc, n)) return -1;
        script.Dialog(CScImpExpDlg::kTemplate,
                      [&](pui::TopWnd& w) { action(static_cast<CScImpExpDlg&>(*w.AsDialog())); });
        for (int i = 0; i < messages; ++i)
            script.MsgBox(pui::kIdOk);
        return d.Run();
    }
    // Hides the function of the same name in the base class, so in these tests G takes the scale
    // map dialog.
    static pui::GridCtl& G(CScImpExpDlg& d) { return *d.GridCntl().Grid(); }
    static std::vector<std::string> Col(CScImpExpDlg& d, int c) {
        std::vector<std::string> v;
        for (int r = 1; r <= G(d).GetRowCount(); ++r)
            v.push_back(G(d).GetValue(r, c));
        return v;
    }
    // A null map gives an empty list, and a null text inside a map is read as an empty string.
    static std::vector<std::string> Texts(const SCALE_IMPEXP_MAP* m) {
        std::vector<std::string> v;
        for (int i = 0; m && i < PACKEDSTR::Count(m->texts); ++i)
            v.push_back(PACKEDSTR::GetStr(m->texts, i) ? PACKEDSTR::GetStr(m->texts, i) : "");
        return v;
    }
};

TEST_F(ScMapTest, OtherAndNoAnswerRowsComeLast) {
    const int n = Checkboxes("Fruit", {"Apple", "Pear"});
    SCALE_RCD* sc = Sc(n);
    sc->boxes->flags |= kBoxOther;
    sc->flags |= kScHasNa;
    // Called after the box and scale flags are changed and before the dialog reads the scale.
    Scale_SetAnsSize(sc);
    const int m = RunMap(CScImpExpDlg::kModeNew, sc, 0, [&](CScImpExpDlg& d) {
        EXPECT_EQ(d.GetItemText(3629), "On Scale Fruit");
        EXPECT_EQ(Col(d, 1),
                  (std::vector<std::string>{"Apple", "Pear", "Other", "Explicit No Answer"}));
        G(d).SetValue(1, 2, "A");
        G(d).SetValue(2, 2, " P ");
        G(d).SetValue(3, 2, "O");
        G(d).SetValue(4, 2, "NA");
        d.SetItemText(3631, "Letters");
        d.Press(pui::kIdOk);
    });
    ASSERT_EQ(m, 1);
    EXPECT_STREQ(Scale_GetImpExpMap(sc, 1)->name, "Letters");
    // The stored order is not the grid's. Index 0 holds the text for no answer, typed in row 4,
    // and rows 1 to 3 follow at indexes 1 to 3.
    EXPECT_EQ(Texts(Scale_GetImpExpMap(sc, 1)), (std::vector<std::string>{"NA", "A", "P", "O"}));

    // A copy starts from the map's texts; refusals keep the dialog open.
    const int c = RunMap(
        CScImpExpDlg::kModeCopy, sc, 1,
        [&](CScImpExpDlg& d) {
            EXPECT_EQ(d.GetItemText(3631), "Copy of Letters");
            EXPECT_EQ(Col(d, 2), (std::vector<std::string>{"A", "P", "O", "NA"}));
            // Cells of blanks count as empty, so this OK is refused for want of labels.
            for (int r = 1; r <= 4; ++r)
                G(d).SetValue(r, 2, " ");
            d.Press(pui::kIdOk);
            // The message is checked at once, because the next refusal replaces it as the last
            // text.
            EXPECT_EQ(LastText(), "There are no labels for the mapping.");
            G(d).SetValue(2, 2, "pear");
            d.SetItemText(3631, "");
            d.Press(pui::kIdOk);
            EXPECT_EQ(LastText(), "A name is required to identify this mapping.");
            d.SetItemText(3631, "Second");
            d.Press(pui::kIdOk);
        },
        2);
    ASSERT_EQ(c, 2);
    // One label is enough to save. Row 2 goes to index 2, and the cells left blank are kept as
    // empty texts in their places.
    EXPECT_EQ(Texts(Scale_GetImpExpMap(sc, 2)), (std::vector<std::string>{"", "", "pear", ""}));
}

TEST_F(ScMapTest, RatingRowsAndAFullScale) {
    const int n = Rating("Five", 0, 4);
    SCALE_RCD* sc = Sc(n);
    const char* five[] = {"", "a", "b", "c", "d", "e"};
    PACKEDSTR* texts = nullptr;
    ::Create(&texts, 6, int(sizeof(const char*)), five);
    // Map number 0 adds a map and returns its number, which is checked on each turn until the
    // scale is full.
    for (int i = 1; i <= kScMapsMax; ++i)
        ASSERT_EQ(Scale_SetImpExpMap(sc, 0, ("M" + std::to_string(i)).c_str(), texts), i);
    App_GetUtil()->ShoFree(&texts);
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    EXPECT_EQ(RunMap(CScImpExpDlg::kModeNew, sc, 0, nullptr), -1);
    EXPECT_EQ(LastText(), "No more room for maps on this scale.");
    EXPECT_EQ(script.Shown().back().caption, "Import-Export Map");
    EXPECT_EQ(RunMap(CScImpExpDlg::kModeCopy, sc, 3, nullptr), -1);
    // One message for each of the two refusals, and no dialog between them.
    EXPECT_EQ(script.Shown().size(), 2u);
    // Editing needs no new slot, so it works on a full scale and returns the number of the map it
    // changed.
    const int m = RunMap(CScImpExpDlg::kModeEdit, sc, 3, [&](CScImpExpDlg& d) {
        EXPECT_EQ(Col(d, 1), (std::vector<std::string>{"Rating 0", "Rating 1", "Rating 2",
                                                       "Rating 3", "Rating 4"}));
        EXPECT_EQ(d.GetItemText(3631), "M3");
        G(d).SetValue(5, 2, "E");
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(m, 3);
    // Row 5, "Rating 4", is index 5 because index 0 is set aside for no answer.
    EXPECT_EQ(Texts(Scale_GetImpExpMap(sc, 3)),
              (std::vector<std::string>{"", "a", "b", "c", "d", "E"}));
}

} // namespace
