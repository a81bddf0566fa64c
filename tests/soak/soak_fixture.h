// The whole program on a project of every kind of content, walked by a
// random user: a paper questionnaire and a paged web survey of questions on
// the built-in scales, the reports of a new project and answers imported
// from a comma-delimited file, saved in a folder of the test's own. The walk
// runs enabled commands of the current menus; every dialog it opens is
// answered by the script's random user with files of that folder only.
#pragma once

#include "../editing/editing_fixture.h"
#include "answers/ans_access.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/codec.h"
#include "platform/ui/docview.h"
#include "platform/ui/resources.h"
#include "project/projfile.h"
#include "project/projfile_hdr.h"
#include "project/websettings.h"
#include "render/qstnr_flow.h"
#include "tiles/tile_access.h"

#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class SoakTest : public EditingTest {
protected:
    // Whatever the program asks while no script of the test answers fails
    // the test (answered as cancelled) where the program's own modal loop
    // would wait for a user that never comes. The walk's user, when there is
    // one, answers until the program has closed.
    void SetUp() override {
        guard_ = std::make_unique<Script>();
        EditingTest::SetUp();
    }
    void TearDown() override {
        EditingTest::TearDown();
        user_.reset();
        guard_.reset();
    }
    std::unique_ptr<Script> guard_, user_;

    std::string Folder() { return root + "/docs/soak"; }
    std::string Fixture() { return Folder() + "/Soak.zq5"; }

    // The fixture project, built through the program and saved; the program
    // is then started again on it.
    void BuildFixture() {
        ASSERT_TRUE(pbase::CreateDir(Folder()));
        FreshQuestions(2);
        for (int kind : {SC_RATING, SC_WRITTEN, SC_NUMBERS, SC_DATETIME})
            if (const int sc = ScaleOf(kind)) AddQ(("Q" + std::to_string(kind)).c_str(), sc);
        if (const int many = ScaleOf(SC_CHECKBOX, true)) AddQ("Many", many);
        for (int q = 1; q <= Qst_Count(Store()); ++q)
            ASSERT_GT(Qst_Get(Store(), q)->scale, 0) << q;
        const int count = Qst_Count(Store());
        std::vector<int> first, second;
        for (int q = 1; q <= count; ++q)
            (q <= count / 2 ? first : second).push_back(q);
        second.push_back(0);
        Paper({first, second});
        // A paged web survey of the same questions.
        const int web = DocList_AddNewDoc(List(), DOC_QSTNR, "Web Survey", 0);
        ASSERT_GT(web, 0);
        DOCUMENT* w = Proj_GetDoc(List(), web);
        ASSERT_EQ(Doc_NewWebSettings(w), 0);
        Web_SetSurveyMode(w->qstnr->web, 22);
        for (int q = 1; q <= count; ++q) {
            TILE_REF r;
            Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
            static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
            const int page = q <= count / 2 ? 1 : 2;
            static_cast<TILE_QHEAD*>(r.owned)->pos.page = int16_t(page);
            ASSERT_GT(Tile_Insert(w->body, &r, w->body->count + 1, page, nullptr, 1, 1, 1), 0);
            static_cast<TILE_QHEAD*>(w->body->tiles[w->body->count - 1].rcd)->pos.page =
                int16_t(page);
        }
        w->pageCount = 2;
        ASSERT_NE(Doc_BuildPageList(w), nullptr);
        Undo_Clear(Undo_GetStack());
        {
            Script s;
            s.SaveFile(Fixture());
            ASSERT_TRUE(Frame()->RunCommand(32946));
        }
        ImportAnswers();
        ASSERT_EQ(Ans_GetFormCount(), 3);
        Stop();
        Script s;
        ASSERT_TRUE(Start({Fixture()}));
        ASSERT_EQ(app->Document()->GetPathName(), Fixture());
        ASSERT_EQ(Ans_GetFormCount(), 3);
        ASSERT_EQ(List()->count, 5);
        ASSERT_EQ(Util_PendingErr(), 0);
    }

    // Three forms from a comma-delimited file, through Database > Import
    // from > Comma Delimited ASCII: the written and the numbers questions.
    void ImportAnswers() {
        const std::string csv = Folder() + "/answers.csv";
        std::ofstream(csv) << "Notes,Count\r\nhello,5\r\nworld,7\r\n\xE9t\xE9,-1\r\n";
        const int written = QuestionOn(SC_WRITTEN), numbers = QuestionOn(SC_NUMBERS);
        ASSERT_GT(written, 0);
        ASSERT_GT(numbers, 0);
        if (APP_OPTIONS* o = App_GetOptions()) o->remindersShown |= 64u;
        Script s;
        s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
            auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
            ASSERT_TRUE(general);
            general->CheckItem(CImp_General::kFirstData, false);
            general->CheckItem(CImp_General::kFirstNames, true);
            ASSERT_TRUE(w.Press(pui::kIdWizNext));
            auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
            ASSERT_TRUE(fields);
            SetField(fields, written, "1");
            SetField(fields, numbers, "2");
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
            w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Answers");
            w.Press(pui::kIdYes);
        });
        s.Press(CImpExpDone::kTemplate, pui::kIdOk);
        ASSERT_TRUE(Frame()->RunCommand(32838));
    }
    int QuestionOn(int kind) {
        for (int q = 1; q <= Qst_Count(Store()); ++q)
            if (Scale_Kind(Qst_GetScale(Store(), q)) == kind) return q;
        return 0;
    }
    static void SetField(CImp_Fields* page, int q, const char* text) {
        CDlgGridCntl& g = page->GridCntl();
        for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
            if (g.GetCellText(r, CImp_Fields::kColQ) == std::to_string(q) &&
                g.GetCellText(r, CImp_Fields::kColQ + 1) == "0") {
                g.Grid()->SetValue(r, CImp_Fields::kColField, text);
                return;
            }
        ADD_FAILURE() << "no row of question " << q;
    }

    // ---- The walk ----

    // Commands a walk leaves out: File > Exit, the help pages, and what
    // reaches other hosts (the web survey's setup and uploads, the report's
    // web publishing, SQL databases, the survey server's data).
    static bool LeftOut(int id) {
        static const std::set<int> kOut = {57665, 33099, 33111, 33041, 33105,
                                           32860, 32840, 32852, 32837, 33086};
        return kOut.count(id) != 0;
    }
    // The enabled commands of the menu bar as it shows now.
    std::vector<int> EnabledCommands() {
        std::vector<int> out;
        const pui::MenuResource* m = pui::FindMenu(Frame()->CurrentMenuId());
        if (!m) return out;
        std::function<void(const std::vector<pui::MenuItem>&)> walk =
            [&](const std::vector<pui::MenuItem>& items) {
                for (const pui::MenuItem& i : items) {
                    if (i.kind == pui::MenuItem::Kind::Popup && i.text != "&Help")
                        walk(i.items);
                    else if (i.kind == pui::MenuItem::Kind::Command && !LeftOut(i.id) &&
                             Frame()->QueryCommand(i.id).enabled)
                        out.push_back(i.id);
                }
            };
        walk(m->items);
        return out;
    }

    // What a step may not leave behind: an error on the stack, an internal
    // error shown, the watchdog ending the program.
    ::testing::AssertionResult Sound(const Script& s, size_t shownBefore) {
        if (const int e = Util_PendingErr()) {
            MORVELL_UTIL* u = App_GetUtil();
            std::ostringstream o;
            o << "error pending:";
            for (int d = -(u->ErrStat_HowMany() - 1); d <= 0; ++d)
                o << std::hex << " " << u->ErrStat_GetSrc(d) << ":" << u->ErrStat_GetErr(d);
            (void)e;
            return ::testing::AssertionFailure() << o.str();
        }
        for (size_t i = shownBefore; i < s.Shown().size(); ++i)
            if (s.Shown()[i].caption == "Internal Error")
                return ::testing::AssertionFailure() << "internal error: " << s.Shown()[i].text;
        return ::testing::AssertionSuccess();
    }

    // The section of the project file that holds the offset.
    static std::string Section(const std::string& path, size_t offset) {
        std::vector<uint8_t> b;
        pbase::ReadFileBytes(path, b);
        int best = -1;
        size_t start = 0;
        for (int i = 1; i < PROJ_POS_COUNT && b.size() >= size_t(3 + 304 + 4 * (i + 1)); ++i) {
            const size_t at = size_t(pbase::LoadI32(&b[3 + 304 + 4 * i]));
            if (at && at <= offset && at >= start) best = i, start = at;
        }
        return "(section " + std::to_string(best) + " from " + std::to_string(start) + ")";
    }

    // The file's bytes that a save of the same project writes again: from
    // the build record after the unique ID (a new one for every save of a
    // changed project) up to the answers (the header's name and the saved
    // times of the history differ).
    static std::vector<uint8_t> Comparable(const std::string& path) {
        std::vector<uint8_t> b;
        pbase::ReadFileBytes(path, b);
        const size_t from = 3 + 376 + 14, posAt = 3 + 304 + 4 * PROJ_POS_ANSWERS;
        if (b.size() < posAt + 4) return b;
        const size_t to = size_t(pbase::LoadI32(&b[posAt]));
        if (to < from || to > b.size()) return b;
        return std::vector<uint8_t>(b.begin() + from, b.begin() + to);
    }
};
