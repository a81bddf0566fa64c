// The export sheet's field selection, field matchup and key pages, driven
// through the sheet as a user does it: the sheet is prepared for its kind
// (an SQL target gets its fields from the test), run modally and answered
// by the seam's script.
#include "import_fixture.h"
#include "interchange/ado_db.h"
#include "interchange/exp_fields_sql.h"
#include "interchange/exp_job.h"
#include "interchange/exp_key.h"
#include "interchange/exp_map.h"
#include "interchange/exp_sheet.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/scale_map.h"
#include "util/packedstr.h"

#include <functional>

namespace {

PACKEDSTR* Packed(const std::vector<std::string>& texts) {
    std::vector<const char*> p;
    for (const std::string& t : texts)
        p.push_back(t.c_str());
    PACKEDSTR* list = nullptr;
    ::Create(&list, int(p.size()), int(sizeof(const char*)), p.data());
    return list;
}

class ExpPagesTest : public ImportTest {
protected:
    // Prepares the sheet of the kind; a file target is chosen in the test's
    // folder, an SQL target gets these fields and records and counts as
    // connected.
    void Prepare(CExpDlg& dlg, int kind, const std::vector<std::string>& fields = {},
                 uint32_t records = 0) {
        if (kind != EXP_KIND_SQL) script.SaveFile(Path("out.txt"));
        ASSERT_EQ(dlg.PrepareExport(kind, 0, nullptr), 1);
        EXP_JOB* job = dlg.Job();
        if (kind != EXP_KIND_SQL) return;
        std::vector<std::string> descs;
        for (size_t i = 0; i < fields.size(); ++i)
            descs.push_back(std::to_string(i + 1) + ": " + fields[i]);
        job->targetFieldCount = int16_t(fields.size());
        job->targetNames = Packed(fields);
        job->targetDescs = Packed(descs);
        job->targetRecordCount = records;
        job->db->flags |= ADO_OPEN | ADO_TABLE_OPEN;
    }
    // Runs the prepared sheet; the action ends it.
    void Run(CExpDlg& dlg, std::function<void(pui::PropertySheet&)> action, int messages = 0) {
        script.Sheet(std::move(action));
        for (int i = 0; i < messages; ++i)
            script.MsgBox(pui::kIdOk);
        dlg.DoModal();
        if (dlg.Job() && dlg.Job()->db) dlg.Job()->db->flags &= ~(ADO_OPEN | ADO_TABLE_OPEN);
    }
    static void Next(pui::PropertySheet& s) { s.Press(pui::kIdWizNext); }
    static void Back(pui::PropertySheet& s) { s.Press(pui::kIdWizBack); }

    static pui::GridCtl& G(CExpFieldsPage* p) { return *p->GridCntl().Grid(); }
    static int RowOf(CExpFieldsPage* p, int q, int part = 0) {
        for (int r = 1; r <= G(p).GetRowCount(); ++r) {
            int rq, rp, rb;
            p->RowField(r, &rq, &rp, &rb);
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
        FLD_NAME_SET* s = nullptr;
        const int n = FldSet_New(Store(), &s);
        EXPECT_GT(n, 0);
        App_GetUtil()->ShoStrCpy(&s->name, name);
        std::vector<std::string> texts;
        uint8_t* keys = nullptr;
        App_GetUtil()->ShoAlloc(&keys, int32_t(names.size() * 4));
        for (size_t k = 0; k < names.size(); ++k) {
            keys[4 * k] = uint8_t(names[k].first);
            keys[4 * k + 1] = 0;
            keys[4 * k + 2] = uint8_t(EXP_FLD_IN_USE & 0xFF);
            keys[4 * k + 3] = uint8_t(EXP_FLD_IN_USE >> 8);
            texts.push_back(names[k].second);
        }
        s->keys = keys;
        s->names = Packed(texts);
        s->flags |= uint32_t(names.size()) << FLD_SET_KEYS_SHIFT;
        return n;
    }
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
        const int n = G(p).GetRowCount();
        EXPECT_GE(n, 45) << "the form fields and the 40 questions";
        EXPECT_EQ(Col(p, 1), std::vector<std::string>(size_t(n), "1"));
        EXPECT_FALSE(p->Item(2973).IsShown()) << "no field names are written";
        Back(s);
        EXPECT_TRUE(job->working.flds == nullptr);
        EXPECT_EQ(job->working.fldCount, 0);

        Next(s);
        const int off = RowOf(p, 10);
        ASSERT_TRUE(G(p).ClickCell(off, 1));
        EXPECT_EQ(G(p).GetValue(off, 1), "0");
        for (int r = 1; r <= n; ++r) {
            int q, part, box;
            p->RowField(r, &q, &part, &box);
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
                EXP_MAP& m = job->working;
                EXP_FLD* two = nullptr;
                App_GetUtil()->ShoAlloc(&two, 8);
                m.flds = two;
                m.flds[0] = {1, EXP_FLD_IN_USE};
                m.flds[1] = {3, EXP_FLD_IN_USE};
                m.fldCount = 2;
                Next(s);
                auto* p = static_cast<CExpPage*>(s.GetActivePage());
                p->Press(2970);
                s.Press(finish ? pui::kIdWizFinish : pui::kIdWizBack);
                stayed = !s.IsEnded() && s.GetActivePage() == (finish ? p : s.GetPage(0));
                s.EndDialog(pui::kIdCancel);
            },
            finish ? 1 : 0);
        EXPECT_TRUE(stayed) << finish;
        const std::vector<std::string> want = finish ? std::vector<std::string>{"-", "-"}
                                                     : std::vector<std::string>{"1.0.0", "3.0.0"};
        EXPECT_EQ(Entries(job), want);
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "No questions are marked to have data included the output file."});
}

} // namespace
