// The export sheet's field selection, field matchup and key pages, driven
// through the sheet as a user does it: the sheet is prepared for its kind
// (an SQL target gets its fields from the test), run modally and answered
// by the seam's script.
#include "import_fixture.h"
#include "interchange/ado_db.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange_ui/exp_fields_sql.h"
#include "interchange_ui/exp_key.h"
#include "interchange_ui/exp_sheet.h"
#include "interchange_ui/fldnames_dlg.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/scale_map.h"
#include "util/packedstr.h"

#include <functional>

namespace {

// The list is created from an array of pointers into `texts`, and that array is gone on return.
// The result belongs to whoever receives it: Prepare and MakeSet hang it on a job or a name set,
// while the scale map test frees it with ShoFree.
PACKEDSTR* Packed(const std::vector<std::string>& texts) {
    std::vector<const char*> p;
    for (const std::string& t : texts)
        p.push_back(t.c_str());
    PACKEDSTR* list = nullptr;
    ::Create(&list, int(p.size()), int(sizeof(const char*)), p.data());
    return list;
}

// A test calls Prepare, then Run, and looks at the job afterwards, while the sheet object still
// lives. Script answers are used up in the order they were queued, so the helpers queue theirs
// before the call that asks. An ASSERT that fails inside a helper leaves just that helper, and the
// test body goes on.
class ExpPagesTest : public ImportTest {
protected:
    // Prepares the sheet of the kind; a file target is chosen in the test's
    // folder, an SQL target gets these fields and records and counts as
    // connected.
    void Prepare(CExpDlg& dlg, int kind, const std::vector<std::string>& fields = {},
                 uint32_t records = 0) {
        // PrepareExport itself asks for the target file, so this answer has to be waiting before
        // the call. The SQL kind asks for no file, and an answer queued for it would be left over
        // for the next request.
        if (kind != EXP_KIND_SQL) script.SaveFile(Path("out.txt"));
        ASSERT_EQ(dlg.PrepareExport(kind, 0, nullptr), 1);
        EXP_JOB* job = dlg.Job();
        if (kind != EXP_KIND_SQL) return;
        std::vector<std::string> descs;
        // The descriptions number the fields from 1, the same numbers a user types in the matchup
        // grid: Gamma, Alpha, Beta become "1: Gamma", "2: Alpha", "3: Beta".
        for (size_t i = 0; i < fields.size(); ++i)
            descs.push_back(std::to_string(i + 1) + ": " + fields[i]);
        // Count, names and descriptions describe the same fields and must agree, because field
        // number n stands for entry n - 1 of both lists.
        job->targetFieldCount = int16_t(fields.size());
        job->targetNames = Packed(fields);
        job->targetDescs = Packed(descs);
        job->targetRecordCount = records;
        // These bits alone make the target count as connected; no database is opened behind them.
        // Run takes them away again after the sheet closes.
        job->db->flags |= ADO_OPEN | ADO_TABLE_OPEN;
    }
    // Runs the prepared sheet; the action ends it.
    void Run(CExpDlg& dlg, std::function<void(pui::PropertySheet&)> action, int messages = 0) {
        // The sheet's action is queued first and the OK answers behind it, since the message boxes
        // come up while the action is running. `messages` must equal the number of boxes the test
        // provokes.
        script.Sheet(std::move(action));
        for (int i = 0; i < messages; ++i)
            script.MsgBox(pui::kIdOk);
        dlg.DoModal();
        // The connection was pretended by Prepare, so the bits must not outlast the run and be
        // taken for a database that is really open. The job itself stays, and the tests read its
        // working map after this point.
        if (dlg.Job() && dlg.Job()->db) dlg.Job()->db->flags &= ~(ADO_OPEN | ADO_TABLE_OPEN);
    }
    static void Next(pui::PropertySheet& s) { s.Press(pui::kIdWizNext); }
    static void Back(pui::PropertySheet& s) { s.Press(pui::kIdWizBack); }

    static pui::GridCtl& G(CExpFieldsPage* p) { return *p->GridCntl().Grid(); }
    // Finds the grid row of a question's part by asking fldgrid which field a row stands for. Rows
    // count from 1, and rows of single boxes (box not 0) are passed over. Without a match the test
    // is marked failed but goes on with row 0, which is no data row.
    static int RowOf(CExpFieldsPage* p, int q, int part = 0) {
        for (int r = 1; r <= G(p).GetRowCount(); ++r) {
            int rq, rp, rb;
            fldgrid::RowField(p->GridCntl(), r, &rq, &rp, &rb);
            if (rq == q && rp == part && rb == 0) return r;
        }
        ADD_FAILURE() << "no row of Q" << q;
        return 0;
    }
    static std::vector<std::string> Col(CExpFieldsPage* p, int c) {
        std::vector<std::string> v;
        for (int r = 1; r <= G(p).GetRowCount(); ++r)
            v.push_back(G(p).GetValue(r, c));
        return v;
    }
    // The used entries of the working map's list: "q.part.box" each.
    static std::vector<std::string> Entries(const EXP_JOB* job) {
        // Unused entries are kept as "-", so that positions stay meaningful: with an SQL target,
        // entry i belongs to target field i + 1. A map without a list gives an empty vector, which
        // differs from a list whose entries are all cleared.
        std::vector<std::string> v;
        const EXP_MAP& m = job->working;
        for (int i = 0; m.flds && i < m.fldCount; ++i) {
            const EXP_FLD& e = m.flds[i];
            v.push_back(ExpFld_InUse(e)
                            ? std::to_string(e.question) + "." + std::to_string(ExpFld_Part(e)) +
                                  "." + std::to_string(ExpFld_Box(e))
                            : "-");
        }
        return v;
    }
    // A field-name set naming answer fields of questions.
    int MakeSet(const char* name, const std::vector<std::pair<int, std::string>>& names) {
        // Fills a new set by hand in its stored form: a key array and a packed list of names in
        // the same order, plus the count in the flags. The set's number is returned, and it is
        // what a map's nameSet holds.
        FLD_NAME_SET* s = nullptr;
        const int n = FldSet_New(Store(), &s);
        EXPECT_GT(n, 0);
        App_GetUtil()->ShoStrCpy(&s->name, name);
        std::vector<std::string> texts;
        uint8_t* keys = nullptr;
        App_GetUtil()->ShoAlloc(&keys, int32_t(names.size() * 4));
        for (size_t k = 0; k < names.size(); ++k) {
            // A key takes four bytes: the question number in the first, zero in the second, then
            // the in-use flag with its low byte first. For {4, "Gamma"} the first two bytes are 4
            // and 0. One byte for the question means numbers up to 255.
            keys[4 * k] = uint8_t(names[k].first);
            keys[4 * k + 1] = 0;
            keys[4 * k + 2] = uint8_t(EXP_FLD_IN_USE & 0xFF);
            keys[4 * k + 3] = uint8_t(EXP_FLD_IN_USE >> 8);
            texts.push_back(names[k].second);
        }
        s->keys = keys;
        s->names = Packed(texts);
        // The number of keys lives in the upper part of the flags. It is or-ed in, so this works
        // on a fresh set whose count bits are still zero, not on one that already has keys.
        s->flags |= uint32_t(names.size()) << FLD_SET_KEYS_SHIFT;
        return n;
    }
    // The text of a combo's entry with that data.
    static std::string TextOf(pui::Dialog& d, int id, intptr_t data) {
        // Looks an entry up by its data rather than its position, so a test doesn't depend on the
        // order of the list. "(none)" lets a test prove that an entry has gone.
        pui::Control& c = d.Item(id);
        for (int i = 0; i < c.GetCount(); i++)
            if (c.GetItemData(i) == data) return c.GetItemText(i);
        return "(none)";
    }
    // Shown() also records save-file requests, sheets and dialogs; they are filtered out here.
    // Texts pile up over all runs that share the fixture's script.
    std::vector<std::string> Texts() {
        std::vector<std::string> v;
        for (const pui::Request& r : script.Shown())
            if (r.kind == pui::RequestKind::MessageBox) v.push_back(r.text);
        return v;
    }

    Script script;
};

// ---- Field Selection ----

TEST_F(ExpPagesTest, FieldSelectionKeepsNoListWhileEveryRowIsTicked) {
    AddQuestions(40);
    CExpDlg dlg("Comma Delimited ASCII Export");
    Prepare(dlg, EXP_KIND_TEXT);
    EXP_JOB* job = dlg.Job();
    std::vector<std::string> rows;
    Run(dlg, [&](pui::PropertySheet& s) {
        Next(s);
        auto* p = dynamic_cast<CExp_Fields*>(s.GetActivePage());
        ASSERT_NE(p, nullptr);
        // The count is taken once and used again further down, as the grid keeps the same rows
        // when the page is left and shown again.
        const int n = G(p).GetRowCount();
        EXPECT_GE(n, 45) << "the form fields and the 40 questions";
        EXPECT_EQ(Col(p, 1), std::vector<std::string>(size_t(n), "1"));
        EXPECT_FALSE(p->Item(2973).IsShown()) << "no field names are written";
        Back(s);
        // A null list means that everything is exported. Leaving with all rows ticked therefore
        // has to store no list at all, not a list that names each row.
        EXPECT_TRUE(job->working.flds == nullptr);
        EXPECT_EQ(job->working.fldCount, 0);

        Next(s);
        const int off = RowOf(p, 10);
        // One click turns the tick of question 10 off, and from then on the map needs a real list.
        ASSERT_TRUE(G(p).ClickCell(off, 1));
        EXPECT_EQ(G(p).GetValue(off, 1), "0");
        // The expected list is built from the grid itself: all rows but the unticked one, in grid
        // order and in the "q.part.box" form of Entries. The comparison after the run thus checks
        // the order of the entries as well as their choice.
        for (int r = 1; r <= n; ++r) {
            int q, part, box;
            fldgrid::RowField(p->GridCntl(), r, &q, &part, &box);
            if (r != off)
                rows.push_back(std::to_string(q) + "." + std::to_string(part) + "." +
                               std::to_string(box));
        }
        Back(s);
        // Shown again, the page ticks what the list holds.
        Next(s);
        EXPECT_EQ(G(p).GetValue(RowOf(p, 10), 1), "0");
        EXPECT_EQ(G(p).GetValue(RowOf(p, 11), 1), "1");
        s.EndDialog(pui::kIdCancel);
    });
    EXPECT_EQ(Entries(job), rows);
}

TEST_F(ExpPagesTest, FieldSelectionWithNothingTicked) {
    AddQuestions(5);
    // Finish refuses and keeps the page, the list's entries cleared; Back
    // leaves the page with the list as it was.
    for (bool finish : {true, false}) {
        CExpDlg dlg("Comma Delimited ASCII Export");
        Prepare(dlg, EXP_KIND_TEXT);
        EXP_JOB* job = dlg.Job();
        bool stayed = false;
        Run(
            dlg,
            [&](pui::PropertySheet& s) {
                // The list is put in place before the page is first shown, so the page starts with
                // questions 1 and 3 ticked. The 8 bytes are room for two entries of four bytes
                // each.
                EXP_MAP& m = job->working;
                EXP_FLD* two = nullptr;
                App_GetUtil()->ShoAlloc(&two, 8);
                m.flds = two;
                m.flds[0] = {1, EXP_FLD_IN_USE};
                m.flds[1] = {3, EXP_FLD_IN_USE};
                m.fldCount = 2;
                Next(s);
                auto* p = static_cast<CExpPage*>(s.GetActivePage());
                // After this press no row is ticked, which is the state that both ways of leaving
                // start from.
                p->Press(2970);
                s.Press(finish ? pui::kIdWizFinish : pui::kIdWizBack);
                // What counts as staying differs: after a refused Finish the same page must still
                // be active, after Back it must be the sheet's first page. In both cases the sheet
                // itself has to be still running.
                stayed = !s.IsEnded() && s.GetActivePage() == (finish ? p : s.GetPage(0));
                s.EndDialog(pui::kIdCancel);
            },
            finish ? 1 : 0);
        EXPECT_TRUE(stayed) << finish;
        // Finish clears the two entries in place, so the list keeps its length of 2 and reads "-",
        // "-". Back leaves questions 1 and 3 in it untouched.
        const std::vector<std::string> want = finish ? std::vector<std::string>{"-", "-"}
                                                     : std::vector<std::string>{"1.0.0", "3.0.0"};
        EXPECT_EQ(Entries(job), want);
    }
    // Both passes share one script, so a single text here shows that Finish complained once and
    // Back not at all.
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "No questions are marked to have data included the output file."});
}

TEST_F(ExpPagesTest, FieldSelectionNameSets) {
    AddQuestions(3);
    const int old = MakeSet("Old names", {{1, "one"}});
    CExpDlg dlg("Comma Delimited ASCII Export");
    Prepare(dlg, EXP_KIND_TEXT);
    EXP_JOB* job = dlg.Job();
    int made = 0;
    // The sheet is scripted directly instead of through Run, because Run starts the sheet at once
    // and leaves no place to queue the two name dialogs behind it.
    script.Sheet([&](pui::PropertySheet& s) {
        static_cast<pui::Dialog*>(s.GetActivePage())->Press(2983); // names record
        Next(s);
        auto* p = dynamic_cast<CExp_Fields*>(s.GetActivePage());
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->Item(CExpFieldsPage::kNameSets).IsShown());
        EXPECT_EQ(job->working.nameSet, QST_STYLE_QNUM) << "the first style when none was chosen";
        EXPECT_EQ(G(p).GetValue(RowOf(p, 2), 2), "Q02");
        // A style can't be deleted, so the button is off here; it comes on below, when a stored
        // set is chosen.
        EXPECT_FALSE(p->Item(CExpFieldsPage::kDel).IsEnabled());
        // The set names question 1 alone, so question 2 must lose its "Q02" and show an empty name
        // rather than keep the style's.
        ChooseData(*p, CExpFieldsPage::kNameSets, old);
        EXPECT_EQ(G(p).GetValue(RowOf(p, 1), 2), "one");
        EXPECT_EQ(G(p).GetValue(RowOf(p, 2), 2), "");
        // A copy cancelled changes nothing; a new set becomes the map's.
        p->Press(CExpFieldsPage::kCpy);
        EXPECT_EQ(job->working.nameSet, old);
        p->Press(CExpFieldsPage::kIns);
        // The number is noted while the old set still exists. That makes the later check that the
        // two numbers differ a real one, since the new set couldn't have taken over a freed
        // number.
        made = job->working.nameSet;
        EXPECT_EQ(G(p).GetValue(RowOf(p, 3), 2), "third");
        // The unused old set is deleted; shown again, the page moves the map
        // to the first style.
        ChooseData(*p, CExpFieldsPage::kNameSets, old);
        ASSERT_TRUE(p->Item(CExpFieldsPage::kDel).IsEnabled());
        p->Press(CExpFieldsPage::kDel);
        EXPECT_EQ(FldSet_Get(Store(), old, 1), nullptr);
        Back(s);
        Next(s);
        EXPECT_EQ(job->working.nameSet, QST_STYLE_QNUM);
        EXPECT_EQ(TextOf(*p, CExpFieldsPage::kNameSets, old), "(none)");
        s.EndDialog(pui::kIdCancel);
    });
    // The two dialogs are answered in the order the buttons are pressed: this Cancel belongs to
    // the copy, the next action to the new set.
    script.Dialog(1080, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
    script.Dialog(1080, [](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetItemText(2937), "");
        auto& f = static_cast<CFldNames&>(d);
        pui::GridCtl& g = *f.GridCntl().Grid();
        EXPECT_EQ(g.GetValue(1, 1), "") << "a new set starts without names";
        // Column 4 holds the question number as text, so the row of question 3 is found by
        // content, and the name is typed into column 1.
        for (int r = 1; r <= g.GetRowCount(); ++r)
            if (g.GetValue(r, 4) == "3") g.SetValue(r, 1, "third");
        d.SetItemText(2937, "Made here");
        w.Press(pui::kIdOk);
    });
    dlg.DoModal();
    EXPECT_GT(made, 0);
    EXPECT_NE(made, old);
}

// ---- Field Matchup ----

std::vector<std::string> Twelve() {
    std::vector<std::string> v;
    for (int i = 1; i <= 12; ++i)
        v.push_back("F" + std::to_string(i));
    return v;
}

TEST_F(ExpPagesTest, MatchupRefusesUnusableNumbersRowByRow) {
    AddQuestions(3);
    CExpDlg dlg("Export to SQL Database");
    Prepare(dlg, EXP_KIND_SQL, Twelve(), 0);
    EXP_JOB* job = dlg.Job();
    int r1 = 0, r2 = 0;
    bool stayed = false;
    Run(
        dlg,
        [&](pui::PropertySheet& s) {
            Next(s);
            auto* p = dynamic_cast<CExp_Fields_Sql*>(s.GetActivePage());
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Rows(*p, CExp_Fields_Sql::kTargetList).size(), 12u);
            r1 = RowOf(p, 1);
            r2 = RowOf(p, 2);
            // The target has 12 fields, so 13 is one too many. The typed text stays in the cell,
            // and Next then finds it again and refuses with a second message.
            G(p).TypeCell(r1, 1, "13"); // the cell's check speaks at once
            Next(s);
            stayed = s.GetActivePage() == p;
            G(p).TypeCell(r1, 1, "5");
            // The leading blank must not hide the clash: " 5" is field 5, which row r1 already
            // has.
            G(p).TypeCell(r2, 1, " 5");
            Next(s);
            stayed = stayed && s.GetActivePage() == p;
            // 12 is the last field of the target and still valid, so this Next goes through and
            // the numbers are stored.
            G(p).TypeCell(r2, 1, "12");
            Next(s);
            s.EndDialog(pui::kIdCancel);
        },
        3);
    EXPECT_TRUE(stayed);
    auto row = [](int r, const char* text) {
        return "Field setting in row " + std::to_string(r) + " " + text + ".";
    };
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           row(r1, "is not usable for this export file"),
                           row(r1, "is not a usable format"),
                           row(r2, "reuses a field number already assigned"),
                       }));
    // Entry 0 is the sheet itself, as an SQL target asks for no file; entry 1 is the first
    // message.
    EXPECT_EQ(script.Shown()[1].caption, "Export Field");
    std::vector<std::string> want(12, "-");
    // Field numbers count from 1 and the list from 0: question 1 typed as 5 lands in entry 4,
    // question 2 typed as 12 in entry 11.
    want[4] = "1.0.0";
    want[11] = "2.0.0";
    EXPECT_EQ(Entries(job), want);
}

TEST_F(ExpPagesTest, MatchupFillNextAndNamesMatchedByCase) {
    AddQuestions(4);
    // Question 3 has no name in this set, and "beta" differs from the target's "Beta" in case
    // only. Of the four questions just 1 and 4 can be matched.
    const int set = MakeSet("Target names", {{1, "Alpha"}, {2, "beta"}, {4, "Gamma"}});
    CExpDlg dlg("Export to SQL Database");
    Prepare(dlg, EXP_KIND_SQL, {"Gamma", "Alpha", "Beta"}, 0);
    EXP_JOB* job = dlg.Job();
    Run(dlg, [&](pui::PropertySheet& s) {
        Next(s);
        auto* p = dynamic_cast<CExp_Fields_Sql*>(s.GetActivePage());
        ASSERT_NE(p, nullptr);
        // The button needs a current cell to fill, and none has been chosen yet.
        EXPECT_FALSE(p->Item(CExp_Fields_Sql::kFillNext).IsEnabled());
        G(p).SetCurrentCell(1, 1);
        p->Press(CExp_Fields_Sql::kFillNext);
        EXPECT_EQ(G(p).GetValue(1, 1), "1");
        G(p).TypeCell(2, 1, "3");
        G(p).SetCurrentCell(4, 1);
        // The numbers so far are 1 and 3, and the fill gives 4: it goes on after the highest and
        // does not fall back to the free 2. The cursor then moves down to row 5, ready for the
        // next press.
        p->Press(CExp_Fields_Sql::kFillNext);
        EXPECT_EQ(G(p).GetValue(4, 1), "4");
        int row = 0, col = 0;
        G(p).GetCurrentCell(row, col);
        EXPECT_EQ(row, 5);

        // Choosing the set rebuilds the numbers from the names.
        ChooseData(*p, CExpFieldsPage::kNameSets, set);
        EXPECT_EQ(job->working.nameSet, set);
        // The value is the name's position in the target: Alpha is its second field, so question 1
        // gets 2, and Gamma is its first, so question 4 gets 1.
        EXPECT_EQ(G(p).GetValue(RowOf(p, 1), 1), "2");
        EXPECT_EQ(G(p).GetValue(RowOf(p, 2), 1), "") << "beta is not Beta";
        EXPECT_EQ(G(p).GetValue(RowOf(p, 4), 1), "1");
        EXPECT_EQ(G(p).GetValue(RowOf(p, 2), 2), "beta");
        EXPECT_EQ(G(p).GetValue(1, 1), "") << "numbers typed by hand are gone";
        s.EndDialog(pui::kIdCancel);
    });
    // The list runs by target field: field 1 is question 4, field 2 question 1, and Beta stays
    // unused. Choosing the set has written this to the working map, although the page was not left
    // with Next.
    EXPECT_EQ(Entries(job), (std::vector<std::string>{"4.0.0", "1.0.0", "-"}));
}

// ---- Key and Scale Label Maps ----

TEST_F(ExpPagesTest, KeyPageWithoutTargetRecordsAddsEveryForm) {
    AddQuestions(2);
    CExpDlg dlg("Export to SQL Database");
    // The record count of 0 decides what the page offers: with nothing in the target to key into,
    // adding is the one choice left, so it is ticked and locked.
    Prepare(dlg, EXP_KIND_SQL, Twelve(), 0);
    Run(dlg, [&](pui::PropertySheet& s) {
        Next(s);
        auto* m = dynamic_cast<CExp_Fields_Sql*>(s.GetActivePage());
        G(m).TypeCell(RowOf(m, 1), 1, "1");
        Next(s);
        auto* p = dynamic_cast<CExp_Key_Sql*>(s.GetActivePage());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->IsItemChecked(CExp_Key_Sql::kAddAll), 1);
        EXPECT_FALSE(p->Item(CExp_Key_Sql::kAddAll).IsEnabled());
        EXPECT_EQ(p->GetItemText(CExp_Key_Sql::kKeyed),
                  "(Database target has no records to key into)");
        EXPECT_FALSE(p->Item(CExp_Key_Sql::kKeyed).IsEnabled());
        EXPECT_FALSE(p->Item(CExp_Key_Sql::kKeyField).IsShown());
        EXPECT_EQ(p->Item(CExp_Key_Sql::kScaleQsts).GetCount(), 0);
        EXPECT_EQ(p->Item(CExp_Key_Sql::kScaleMaps).GetCount(), 0);
        s.EndDialog(pui::kIdCancel);
    });
}

TEST_F(ExpPagesTest, KeyFieldsRulesAndScaleLabelMaps) {
    const int single = AddQ("Colour", ScaleOf(SC_CHECKBOX));
    const int multi = AddQ("Hobbies", Checkboxes("Pastimes", {"Golf", "Chess", "Song"}, true));
    const int scale = Rating("Agree", 1, 5);
    const int rated = AddQ("Agreement", scale);
    // The first of the six texts is empty, so "no" to "yes" sit at positions 1 to 5, the numbers
    // of the rating scale.
    PACKEDSTR* words = Packed({"", "no", "hardly", "some", "much", "yes"});
    // The returned 1 is the number of the new map, by which the test later chooses it in the list
    // and looks it up after deletion.
    ASSERT_EQ(Scale_SetImpExpMap(Sc(scale), 0, "Words", words), 1);
    App_GetUtil()->ShoFree(&words);
    CExpDlg dlg("Export to SQL Database");
    // With 7 records in the target the page allows keying, in contrast to the test before.
    Prepare(dlg, EXP_KIND_SQL, Twelve(), 7);
    EXP_JOB* job = dlg.Job();
    std::vector<std::string> keys, labelQsts;
    uint32_t uidRules = 0, qRules = 0;
    int uidKey = 0;
    Run(
        dlg,
        [&](pui::PropertySheet& s) {
            Next(s);
            auto* m = dynamic_cast<CExp_Fields_Sql*>(s.GetActivePage());
            G(m).TypeCell(RowOf(m, single), 1, "1");
            G(m).TypeCell(RowOf(m, multi), 1, "2");
            G(m).TypeCell(RowOf(m, rated), 1, "3");
            // Question 0 stands for the form's own fields. Its part 3 appears in the key list as
            // the form's unique ID, with -5 as the entry's data.
            G(m).TypeCell(RowOf(m, 0, 3), 1, "4");
            Next(s);
            auto* p = dynamic_cast<CExp_Key_Sql*>(s.GetActivePage());
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->IsItemChecked(CExp_Key_Sql::kAddAll), 1);
            EXPECT_FALSE(p->Item(CExp_Key_Sql::kKeyField).IsShown());
            // The lists are copied while the page is untouched, as mapping a scale further down
            // changes the entry texts.
            keys = Rows(*p, CExp_Key_Sql::kKeyField);
            labelQsts = Rows(*p, CExp_Key_Sql::kScaleQsts);

            // Keying without a key field refuses to leave the page.
            p->Press(CExp_Key_Sql::kKeyed);
            EXPECT_TRUE(p->Item(CExp_Key_Sql::kKeyField).IsShown());
            EXPECT_TRUE(p->Item(2960).IsShown());
            Back(s);
            EXPECT_EQ(s.GetActivePage(), p);

            // Another key field resets the rules.
            p->Press(4667);
            p->Press(4669);
            p->Press(2960);
            p->Press(2963);
            ChooseData(*p, CExp_Key_Sql::kKeyField, single);
            for (int id : {4666, 4668, 2961, 2962})
                EXPECT_EQ(p->IsItemChecked(id), 1) << id;
            for (int id : {4667, 4669, 2960, 2963})
                EXPECT_EQ(p->IsItemChecked(id), 0) << id;
            p->Press(2960);
            // SaveSettings stores the rules without leaving the page, so two key fields can be
            // tried in one visit. They are copied at once, because the next save overwrites them.
            EXPECT_EQ(p->SaveSettings(CExpPage::kSaveLeave), 1);
            qRules = job->working.keyRules;
            ChooseData(*p, CExp_Key_Sql::kKeyField, -5);
            p->Press(2960);
            EXPECT_EQ(p->SaveSettings(CExpPage::kSaveLeave), 1);
            uidRules = job->working.keyRules;
            uidKey = job->working.keyQst;

            // The rating question's map, then the map deleted from its scale.
            ChooseData(*p, CExp_Key_Sql::kScaleQsts, rated);
            // Nothing is mapped yet, so there is no map to delete. Choosing map 1 enables the
            // button and records the choice in slm under the question's number.
            EXPECT_FALSE(p->Item(CExp_Key_Sql::kMapDel).IsEnabled());
            ChooseData(*p, CExp_Key_Sql::kScaleMaps, 1);
            EXPECT_EQ(job->slm[rated], 1);
            EXPECT_EQ(TextOf(*p, CExp_Key_Sql::kScaleQsts, rated), "Q3 [Map 1: Words]: Agreement");
            EXPECT_TRUE(p->Item(CExp_Key_Sql::kMapDel).IsEnabled());
            // Deleting takes the map off the scale itself and must also set the question's choice
            // back to 0, or slm would point at a map that is gone.
            p->Press(CExp_Key_Sql::kMapDel);
            EXPECT_EQ(Scale_GetImpExpMap(Sc(scale), 1), nullptr);
            EXPECT_EQ(job->slm[rated], 0);
            EXPECT_EQ(TextOf(*p, CExp_Key_Sql::kScaleQsts, rated), "Q3 [not mapped]: Agreement");
            EXPECT_EQ(Rows(*p, CExp_Key_Sql::kScaleMaps),
                      std::vector<std::string>{"Scale's normal numbers and labels"});
            s.EndDialog(pui::kIdCancel);
        },
        1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Must select a target .zq5 Question to key on."});
    EXPECT_EQ(keys, (std::vector<std::string>{"Q1: Colour", "Q3: Agreement", "Form's unique ID"}))
        << "a multi-answer question is no key";
    EXPECT_EQ(labelQsts,
              (std::vector<std::string>{"Q1 [not mapped]: Colour", "Q2 [not mapped]: Hobbies",
                                        "Q3 [not mapped]: Agreement"}));
    // Last form, add, set all, add; the replace rule 2.
    EXPECT_EQ(qRules & 0x1FF, 0x159u);
    EXPECT_EQ(uidKey, -5);
    EXPECT_EQ(uidRules & 0x1FF, 0x149u) << "several records of one ID are an error";
    EXPECT_TRUE(job->working.flags & EXP_MAP_KEYED);
}

} // namespace
