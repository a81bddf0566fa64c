// The whole program driven as a user drives it: commands chosen from the
// frame's menus (a disabled or missing item fails the test), every dialog
// answered by a script from inside a modal loop of its own, as on screen,
// so that what the program posted meanwhile is delivered where it would be.
#pragma once

#include "../app_frame/app_fixture.h"
#include "appstate/appglob.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/impexp_done.h"
#include "platform/ui/docview.h"
#include "project/docaccess.h"
#include "project/pagearr.h"
#include "questionnaire/qst_store.h"
#include "tiles/skip.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_refs.h"
#include "tiles/tile_select.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScenarioTest : public AppFrameTest {
protected:
    using Script = pui::testing::Script;

    void SetUp() override {
        AppFrameTest::SetUp();
        Script::SetModalLoops(true);
    }
    void TearDown() override {
        if (app) {
            EXPECT_EQ(Util_PendingErr(), 0) << "an error was left pending";
        }
        AppFrameTest::TearDown();
        pui::ProcessEvents();
        Script::SetModalLoops(false);
    }

    // Chooses the command from the current menus, as the user does.
    void Choose(int command) {
        ASSERT_TRUE(pui::testing::HasMenuItem(*Frame(), command))
            << "command " << command << " is not in menu " << Frame()->CurrentMenuId();
        ASSERT_TRUE(pui::testing::ChooseMenuItem(*Frame(), command))
            << "command " << command << " is disabled in menu " << Frame()->CurrentMenuId();
    }
    // One step of the user: the answers queued by answer, the command chosen,
    // control back in the event loop; whatever was shown is kept, and an
    // internal-error box or an error left pending fails the step.
    void Step(int command, const std::function<void(Script&)>& answer = nullptr) {
        {
            Script s;
            if (answer) answer(s);
            Choose(command);
            Idle();
            Keep(s);
        }
        ExpectSound(command);
    }
    // The same for what the user does in a window (a click, a key).
    void Act(const std::function<void()>& act,
             const std::function<void(Script&)>& answer = nullptr) {
        {
            Script s;
            if (answer) answer(s);
            act();
            Idle();
            Keep(s);
        }
        ExpectSound(0);
    }
    void Keep(const Script& s) { shown.insert(shown.end(), s.Shown().begin(), s.Shown().end()); }
    void ExpectSound(int command) {
        for (const pui::Request& r : shown)
            EXPECT_NE(r.caption, "Internal Error") << "after " << command << ": " << r.text;
        EXPECT_EQ(Util_PendingErr(), 0) << "after command " << command << ":" << ErrorStack();
    }
    static std::string ErrorStack() {
        MORVELL_UTIL* u = App_GetUtil();
        std::string out;
        for (int d = -(u->ErrStat_HowMany() - 1); u->ErrStat_HowMany() > 0 && d <= 0; ++d) {
            char pair[24];
            std::snprintf(pair, sizeof pair, " %04X:%04X", u->ErrStat_GetSrc(d),
                          u->ErrStat_GetErr(d));
            out += pair;
        }
        return out;
    }
    // A new project whose questionnaire (document 1) shows in its window,
    // its inline tiles in view and none on it.
    void StartEmpty() {
        {
            Script s;
            ASSERT_TRUE(Start());
        }
        ShowDoc(1);
        Step(32979); // Edit > Inline Question Tiles
        ASSERT_EQ(Doc(1)->body->count, 0);
    }
    // Insert > Question: its text and label, the scale named.
    void InsertQuestion(const std::string& text, const std::string& label,
                        const std::string& scale) {
        Step(32933, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                w.GetPage(0)->Rich(2000).SetText(text);
                w.GetPage(0)->Rich(2033).SetText(label);
                EXPECT_TRUE(w.Press(pui::kIdWizNext));
                pui::Control& list = w.GetPage(1)->Item(2017);
                bool found = false;
                for (int i = 0; i < list.GetCount() && !found; ++i)
                    if (list.GetItemText(i).find(scale) != std::string::npos)
                        found = list.Choose(i);
                EXPECT_TRUE(found) << scale;
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
        });
    }
    // The questions of a car owners' questionnaire: whether they own a car
    // (Yes/No), its make and their comments, both written.
    void InsertCarQuestions() {
        InsertQuestion("Do you own a car?", "Car", "Yes/No (Yes best)");
        InsertQuestion("Which make is it?", "Make", "Non-repeating or Long Memo");
        InsertQuestion("Any comments for us?", "Comments", "Non-repeating or Long Memo");
    }
    // Database > Import from > Comma Delimited ASCII with a new map, its
    // sheet answered by s: the reminder on leaving a new map (once a run),
    // the map saved as "Answers", the log's OK.
    void ImportCommaWithNewMap(Script& s) {
        if (!(App_GetOptions()->remindersShown & CImp_General::kRemindNewMap)) s.MsgBox(pui::kIdOk);
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
            w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Answers");
            w.Press(pui::kIdYes);
        });
        s.Press(CImpExpDone::kTemplate, pui::kIdOk);
        Choose(32838);
        Idle();
    }
    // Document > Skips of the questionnaire (document 1): a new skip from
    // question fromQst whose answer code goes to question toQst, each by the
    // tile that shows it.
    void AddSkip(int fromQst, int code, int toQst) {
        const int from = Tile_FindQst(Doc(1)->body, fromQst),
                  to = Tile_FindQst(Doc(1)->body, toQst);
        ASSERT_GT(from, 0);
        ASSERT_GT(to, 0);
        ChooseSkip(from, code, to);
        // The dialog's OK puts an edited list in the document's place.
        const SKIP_RCD* r = Skip_GetForTile(Doc(1)->body, from);
        ASSERT_NE(r, nullptr);
        int cursor = 0, c = 0, target = 0;
        ASSERT_TRUE(Skip_NextPair(r, &cursor, &c, &target));
        EXPECT_EQ(c, code);
        EXPECT_EQ(target, to);
    }
    // Document > Skips: a new skip from the source (a tile, in a paged
    // survey a page) whose answer code goes to the destination.
    void ChooseSkip(int from, int code, int to) {
        Step(33039, [&](Script& s) {
            s.Dialog(1346, [&](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                pui::Control& list = d.Item(3720);
                for (int i = 0; i < list.GetCount(); ++i)
                    if (list.GetItemData(i) == from) EXPECT_TRUE(list.Choose(i));
                EXPECT_TRUE(d.Press(5265));
                w.Press(pui::kIdOk);
            });
            s.Dialog(1347, [&](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                pui::Control& answers = d.Item(3726);
                for (int i = 0; i < answers.GetCount(); ++i)
                    if (answers.GetItemData(i) == code) EXPECT_TRUE(answers.Choose(i));
                pui::Control& dests = d.Item(3725);
                for (int i = 0; i < dests.GetCount(); ++i)
                    if (dests.GetItemData(i) == to) EXPECT_TRUE(dests.Choose(i));
                w.Press(pui::kIdOk);
            });
        });
    }
    // An export through its sheet to the file name in the documents folder,
    // every page taken as it comes: the map saved under the file's name, the
    // log's header kept in header when given. The file's path.
    std::string ExportFile(int command, const std::string& name, std::string* header = nullptr) {
        const std::string path = root + "/docs/" + name;
        Step(command, [&](Script& s) {
            s.SaveFile(path).Sheet([](pui::PropertySheet& w) {
                for (int guard = 0; guard < 10 && w.GetActiveIndex() + 1 < w.GetPageCount();
                     ++guard)
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                EXPECT_TRUE(w.Press(w.IsWizard() ? pui::kIdWizFinish : pui::kIdOk));
            });
            s.Dialog(CImpExpSaveDlg::kTemplate, [&](pui::TopWnd& w) {
                w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, name);
                w.Press(pui::kIdYes);
            });
            s.Dialog(CImpExpDone::kTemplate, [header](pui::TopWnd& w) {
                if (header) *header = w.AsDialog()->GetItemText(CImpExpDone::kHeader);
                w.Press(pui::kIdOk);
            });
        });
        return path;
    }
    // The import sheet's fields row of question q.
    static int ImportFieldRow(CImp_Fields* page, int q) {
        CDlgGridCntl& g = page->GridCntl();
        for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
            if (g.GetCellText(r, CImp_Fields::kColQ) == std::to_string(q) &&
                g.GetCellText(r, CImp_Fields::kColQ + 1) == "0")
                return r;
        return 0;
    }
    // The General and Field Matchup pages of a comma import's sheet: the
    // first record names the fields, field q goes to question q.
    static void MatchCommaByQuestion(pui::PropertySheet& w, int questions) {
        auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
        ASSERT_TRUE(general);
        general->CheckItem(CImp_General::kFirstData, false);
        general->CheckItem(CImp_General::kFirstNames, true);
        ASSERT_TRUE(w.Press(pui::kIdWizNext));
        auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
        ASSERT_TRUE(fields);
        for (int q = 1; q <= questions; ++q) {
            const int r = ImportFieldRow(fields, q);
            ASSERT_GT(r, 0) << q;
            fields->GridCntl().Grid()->SetValue(r, CImp_Fields::kColField,
                                                std::to_string(q).c_str());
        }
    }
    // The end of an import whose map is not kept: the log's text into log,
    // and its OK.
    static void LogWithoutMap(Script& s, std::string& log) {
        s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
        s.Dialog(CImpExpDone::kTemplate, [&log](pui::TopWnd& w) {
            log = w.AsDialog()->GetItemText(CImpExpDone::kLog);
            w.Press(pui::kIdOk);
        });
    }
    // Database > Import from > Comma Delimited ASCII with a new map: the
    // first record names the fields, field q goes to question q.
    void ImportCommaByQuestion(const std::string& csv, int questions) {
        Script s;
        s.OpenFile(csv).Sheet([questions](pui::PropertySheet& w) {
            MatchCommaByQuestion(w, questions);
            if (!::testing::Test::HasFatalFailure()) EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        ImportCommaWithNewMap(s);
        Keep(s);
        ExpectSound(32838);
    }
    // File > Print of the document in front to a PDF file in the documents
    // folder, on letter paper unless another paper code is given; its text
    // as laid out.
    std::string PrintReport(const std::string& name, int paper = 1) {
        const std::string pdf = root + "/docs/" + name;
        Step(57607, [&](Script& s) {
            pui::PrintChoice c;
            c.outputFile = pdf;
            c.paperCode = paper;
            s.Print(c);
        });
        return Shell("pdftotext -layout '" + pdf + "' -");
    }
    // Document > Properties of the report in front: the digits after the
    // decimal of its figures' percents and statistics.
    void SetReportDecimals(int percents, int statistics) {
        Step(32857, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                for (int i = 0; i < w.GetPageCount(); ++i)
                    if (w.GetPage(i)->Caption() == "General") {
                        ASSERT_TRUE(w.SetActivePage(i));
                        w.GetPage(i)->Item(3563).SetText(std::to_string(percents));
                        w.GetPage(i)->Item(3564).SetText(std::to_string(statistics));
                    }
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
    }
    // The program's shipped page templates and page script (from the
    // program folder of the build) in its folder, the web images beside
    // that folder.
    void LinkShippedWebFiles(const std::string& program, const std::string& images) {
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(program)) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && (name.rfind("Template_", 0) == 0 || name == "Wexform.js"))
                fs::create_symlink(e.path(), root + "/prog/" + name);
        }
        fs::create_directory_symlink(images, root + "/Web Images");
    }
    // Control back in the event loop between two steps of the user (in a
    // dialog's answer: in the dialog's modal loop).
    static void Idle() { pui::ProcessEvents(); }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string p = root + "/docs/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The standard output of a shell command.
    static std::string Shell(const std::string& command) {
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }

    // ---- the documents as the user sees them ----

    DOCUMENT* Doc(int n) { return Proj_GetDoc(App_DocList(), n); }
    // The document's window brought to the front, as a click on its tab.
    void ShowDoc(int n) {
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, n);
        Idle();
        ExpectSound(0);
    }
    pui::DocViewWnd* View(int n) {
        DOCUMENT* d = Doc(n);
        return d ? static_cast<pui::DocViewWnd*>(static_cast<pui::Wnd*>(d->viewWnd)) : nullptr;
    }
    // The index of the sheet's page made from the template, -1 when none.
    static int PageOf(pui::PropertySheet& w, int templateId) {
        for (int i = 0; i < w.GetPageCount(); ++i)
            if (w.GetPage(i)->TemplateId() == templateId) return i;
        return -1;
    }
    // Where tile t of the questionnaire (document 1) lies.
    TILE_POS TilePos(int t) {
        TILE_REF r;
        Tile_GetRef(Doc(1)->body, &r, t, nullptr);
        return *Tile_GetPosPtr(&r);
    }
    // A point of tile t of the questionnaire in its view, dx and dy twips
    // from the tile's top left corner.
    std::pair<int, int> ViewPoint(int t, int dx, int dy) {
        const TILE_POS p = TilePos(t);
        int l = 0, top = 0, right = 0, bottom = 0;
        Doc_PageBoxToView(Doc(1), &l, &top, &right, &bottom, p.page, p.left + dx, p.top + dy,
                          p.right, p.bottom);
        return {l, top};
    }
    // The labels of the questions the questionnaire's tiles show, in tile
    // order.
    std::string TileOrder() {
        std::string out;
        for (int t = 1; t <= Doc(1)->body->count; ++t) {
            TILE_REF r;
            Tile_GetRef(Doc(1)->body, &r, t, Qst_ProjectStore());
            char b[64] = "";
            if (const QST_RCD* q = Qst_Get(Qst_ProjectStore(), Tile_GetQstNum(&r)))
                Qst_GetRptLabelAnsi(q, b, 60);
            out += std::string(t > 1 ? " " : "") + b;
        }
        return out;
    }
    // A click on grip handle of tile t of the questionnaire (1 the one below, 2 the one beside):
    // the insertion point there.
    void ClickGrip(int t, int handle) {
        TILE_REF r;
        Tile_GetRef(Doc(1)->body, &r, t, Qst_ProjectStore());
        TILE_RECT grip{};
        ASSERT_TRUE(Tile_GetGripRect(&r, handle, 1, &grip));
        Act([&] {
            const int x = (grip.left + grip.right) / 2, y = (grip.top + grip.bottom) / 2;
            View(1)->UserMouse(0, x, y);
            View(1)->UserMouse(2, x, y);
        });
    }
    // A click on the middle of tile t of document n in its view (scrolled
    // into sight first, as the user scrolls).
    void ClickTile(int n, int t, uint32_t keys = 0) {
        DOCUMENT* d = Doc(n);
        ASSERT_NE(d, nullptr);
        TILE_REF r;
        pui::DocViewWnd* v = View(n);
        ASSERT_NE(v, nullptr);
        v->Grab(); // the page as it shows now, before the user points at it
        Tile_GetRef(d->body, &r, t, nullptr);
        const TILE_POS p = *Tile_GetPosPtr(&r);
        int l = 0, top = 0, right = 0, bottom = 0;
        Doc_PageBoxToView(d, &l, &top, &right, &bottom, p.page, p.left, p.top, p.right, p.bottom);
        const pui::Rect c = v->ViewClientRect();
        for (int i = 0; i < 200 && (top + bottom) / 2 > c.bottom - 40; ++i) {
            v->UserScroll(1, 1); // a line down
            Idle();
            Doc_PageBoxToView(d, &l, &top, &right, &bottom, p.page, p.left, p.top, p.right,
                              p.bottom);
        }
        for (int i = 0; i < 200 && (top + bottom) / 2 < c.top + 40; ++i) {
            v->UserScroll(1, 0); // a line up
            Idle();
            Doc_PageBoxToView(d, &l, &top, &right, &bottom, p.page, p.left, p.top, p.right,
                              p.bottom);
        }
        const int x = (l + right) / 2, y = (top + bottom) / 2;
        v->UserMouse(0, x, y, keys);
        v->UserMouse(2, x, y, keys);
        Idle();
        ExpectSound(0);
        ASSERT_TRUE(Tile_IsSelected(d->body, t)) << "tile " << t << " at " << x << "," << y;
    }

    // A click on the middle of the first piece of figure tile t of report n,
    // as the user selects a figure; the piece's rectangle in the view.
    pui::Rect ClickFigure(int n, int t) {
        DOCUMENT* d = Doc(n);
        pui::Rect v;
        TILE_REF r;
        TILE_POS p{};
        if (!d || !Tile_GetRef(d->body, &r, t, nullptr) ||
            !Doc_TilePieceRect(d, 0, &p, &r, nullptr)) {
            ADD_FAILURE() << "no figure tile " << t;
            return v;
        }
        Doc_PageBoxToView(d, &v.left, &v.top, &v.right, &v.bottom, p.page, p.left, p.top, p.right,
                          p.bottom);
        Act([&] {
            View(n)->UserMouse(0, (v.left + v.right) / 2, (v.top + v.bottom) / 2);
            View(n)->UserMouse(2, (v.left + v.right) / 2, (v.top + v.bottom) / 2);
        });
        EXPECT_TRUE(Tile_IsSelected(d->body, t)) << "tile " << t;
        return v;
    }

    std::vector<pui::Request> shown;
};
