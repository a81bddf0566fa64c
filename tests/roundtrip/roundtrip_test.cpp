// What the program saved, it opens again, whole: each kind of object a user
// makes and renames through its dialog or sheet is made with a long name,
// renamed shorter, saved, opened again and found as it was; a save of the
// reopened project gives the bytes of the file it was read from, up to the
// project history. Also a file whose renamed scale carries the old name's
// bytes after its terminator, and the recovery file of the internal-error
// box.
#include "../app_frame/app_reopen.h"

#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "answers_ui/formsel_dlg.h"
#include "app/objtree.h"
#include "appstate/objkind.h"
#include "editing/scale_dlg.h"
#include "editing/txsty_dlg.h"
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "interchange_ui/exp_general.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/codec.h"
#include "project/doclist.h"
#include "project/pipes.h"
#include "project/projfile_hdr.h"
#include "project/projhist.h"
#include "project/websettings.h"
#include "publish/sites_def.h"
#include "publish_ui/pipe_dlg.h"
#include "publish_ui/pipe_page.h"
#include "publish_ui/twtpl.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/banner.h"
#include "report/figure.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/figpage_caption.h"
#include "report_dialogs/fillset_dlg.h"
#include "report_dialogs/qgroup_sheet.h"
#include "report_dialogs/rescale_dlg.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

namespace {

using pui::testing::Script;
using Names = std::function<std::vector<std::string>()>;

constexpr int kCmdInsertScale = 32922;
constexpr int kCmdInsertRescale = 32928;
constexpr int kCmdDocProperties = 32857;
constexpr int kCmdInsertGroup = 32927;
constexpr int kCmdInsertGrid = 32932;
constexpr int kCmdInsertQuestion = 32933;
constexpr int kCmdInsertTableFigure = 33044;
constexpr int kCmdImportComma = 32838;
constexpr int kCmdExportComma = 32848;
constexpr int kCmdWebSetup = 33105;
constexpr int kDocName = 2177; // the General page of the document sheet

// The blocks of a file that hold the text and its terminator (a 4-byte
// length, then the bytes, rounded up to at most 8 more): how many there are,
// or -1 when one holds anything but zeros after the terminator.
int TextBlocks(const std::vector<uint8_t>& b, const std::string& text) {
    const std::string z = text + '\0';
    int found = 0;
    for (auto at = b.begin(); (at = std::search(at, b.end(), z.begin(), z.end())) != b.end();
         ++at) {
        const size_t p = size_t(at - b.begin());
        if (p < 4) continue;
        const int32_t n = pbase::LoadI32(&b[p - 4]);
        if (n < int32_t(z.size()) || n > int32_t(z.size()) + 8 || p + size_t(n) > b.size())
            continue;
        if (!std::all_of(at + long(z.size()), at + n, [](uint8_t c) { return c == 0; })) return -1;
        ++found;
    }
    return found;
}

// Whether the file holds the short name followed by its terminator and the
// rest of the long one: what a name set shorter in place leaves behind.
bool HoldsOldTail(const std::vector<uint8_t>& b, const std::string& shortName,
                  const std::string& longName) {
    if (longName.size() <= shortName.size() + 1) return false;
    const std::string stale = shortName + '\0' + longName.substr(shortName.size() + 1);
    return std::search(b.begin(), b.end(), stale.begin(), stale.end()) != b.end();
}

std::string Text(const char* s) {
    return s ? s : "";
}

struct RoundTripTest : AppReopenTest {
    using AppFrameTest::Frame;
    using AppFrameTest::root;
    using AppFrameTest::settings;

    void SetUp() override {
        AppReopenTest::SetUp();
        Site_SetKeyFolder((root + "/cfg").c_str());
        ASSERT_TRUE(Start());
    }
    void TearDown() override {
        AppReopenTest::TearDown();
        Site_SetKeyFolder(nullptr);
    }

    pui::TreeCtl* Tree() { return ObjTree_GetCtrl(ObjTree_GetWnd()); }
    // A tree command on an object (0: on its folder), as the user gives it:
    // the entry chosen, the right button, the command of the menu; answers
    // queues what the command shows.
    void TreeCommand(int folder, uint32_t kind, int n, int cmd,
                     const std::function<void()>& answers) {
        ObjTree_RefreshNow();
        pui::TreeCtl* tree = Tree();
        ASSERT_NE(tree, nullptr);
        pui::TreeCtl::Item item = ObjTree_GetState()->folder[folder];
        if (n) {
            const uint32_t data = ObjTree_MakeItemData(kind, n);
            pui::TreeCtl::Item c = tree->GetChildItem(item);
            while (c && uint32_t(tree->GetItemData(c)) != data)
                c = tree->GetNextSibling(c);
            ASSERT_TRUE(c) << "no tree entry for " << n;
            item = c;
        }
        ASSERT_TRUE(tree->ChooseItem(item));
        script.Popup(cmd);
        answers();
        ASSERT_TRUE(tree->RightClickItem(item));
    }
    void Dlg(int id, std::function<void(pui::Dialog&)> act) {
        script.Dialog(id, [act](pui::TopWnd& w) {
            act(*w.AsDialog());
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
    }
};

// ---- The kinds ----

struct KIND {
    const char* what;
    const char* longName;
    const char* shortName;
    // Makes one named longName as the user does.
    std::function<void(RoundTripTest&, const char*)> make;
    // Renames object n as the user does.
    std::function<void(RoundTripTest&, int, const char*)> rename;
    // The names of the kind's objects, in their order.
    Names names;
    // Whether the name is stored as a text block of its own (not as one
    // string of a packed list).
    bool ownBlock = true;
};

std::vector<std::string> ScaleNames() {
    std::vector<std::string> v;
    const SCALE_LIST* l = Qst_ProjectStore()->scales;
    for (int n = 1; l && n <= l->count; ++n)
        v.push_back(Text(Scale_GetRecord(l, n)->name));
    return v;
}

void RenameScale(RoundTripTest& t, int n, const char* name, int dialog) {
    t.TreeCommand(OTF_SCALES, OBJ_SCALE, n, OBJTREE_CMD_EDIT, [&] {
        t.Dlg(dialog, [name](pui::Dialog& d) {
            d.Item(kScName).SetText(name);
            d.Press(pui::kIdOk);
        });
    });
}

// Question 1, on the project's first rating scale: what a rule names.
void AddRatedQuestion() {
    const SCALE_LIST* l = Qst_ProjectStore()->scales;
    int scale = 1;
    while (l && scale < l->count && Scale_Kind(Scale_GetRecord(l, scale)) != SC_RATING)
        ++scale;
    QST_RCD r;
    Qst_Init(&r);
    r.scale = int16_t(scale);
    Qst_SetText(&r, "How was it?", 0);
    ASSERT_EQ(Qst_Insert(Qst_ProjectStore(), &r, 0, 1), 1);
}

// The answers of a dialog that sets the name field id and presses OK.
std::function<void(pui::Dialog&)> Named(int id, const char* name) {
    return [id, name](pui::Dialog& d) {
        d.Item(id).SetText(name);
        d.Press(pui::kIdOk);
    };
}

// A kind made and renamed through the object tree's Insert New and Edit.
KIND TreeKind(const char* what, const char* longName, const char* shortName, int folder,
              uint32_t kind, int dialog, int nameId, Names names) {
    return {what,
            longName,
            shortName,
            [=](RoundTripTest& t, const char* name) {
                t.TreeCommand(folder, kind, 0, OBJTREE_CMD_INSERT,
                              [&] { t.Dlg(dialog, Named(nameId, name)); });
            },
            [=](RoundTripTest& t, int n, const char* name) {
                t.TreeCommand(folder, kind, n, OBJTREE_CMD_EDIT,
                              [&] { t.Dlg(dialog, Named(nameId, name)); });
            },
            names};
}

// The rescale sheet's name, on its last page.
void NameRescale(pui::PropertySheet& s, const char* name) {
    s.SetActivePage(s.GetPageCount() - 1);
    s.GetActivePage()->Item(4145).SetText(name);
    s.Press(s.IsWizard() ? pui::kIdWizFinish : pui::kIdOk);
}

// Document > Properties of questionnaire 1, its name on the General page.
void NameDocument(RoundTripTest& t, const char* name) {
    t.script.Sheet([name](pui::PropertySheet& s) {
        s.GetActivePage()->Item(kDocName).SetText(name);
        s.Press(pui::kIdOk);
    });
    App_DocList()->activeDoc = 1;
    t.Frame()->OpenDocWindow(1);
    ASSERT_TRUE(t.Frame()->RunCommand(kCmdDocProperties));
}

// Questionnaire 1 active in its window, in the mode that edits its tiles.
void EditQuestionnaire(RoundTripTest& t) {
    App_DocList()->activeDoc = 1;
    t.Frame()->OpenDocWindow(1);
    Proj_GetDoc(App_DocList(), 1)->viewMode = 2;
}

// The grid sheet's name (General page) and, for a new grid, two rows on the
// first rating scale (Quick Set page).
void FillGridSheet(pui::PropertySheet& s, const char* name, bool rows) {
    s.SetActivePage(0);
    s.GetPage(0)->Item(3821).SetText(name);
    if (!rows) {
        s.Press(pui::kIdOk);
        return;
    }
    s.Press(pui::kIdWizNext);
    pui::Dialog& q = *s.GetPage(1);
    for (const char* row : {"Taste", "Price"}) {
        q.Press(3091);
        q.Grid(3449).TypeCell(q.Grid(3449).GetRowCount(), 1, row);
    }
    pui::Control& scales = q.Item(2365);
    for (int i = 0; i < scales.GetCount(); ++i)
        if (scales.GetItemText(i).find("Rating") != std::string::npos) {
            scales.Choose(i);
            break;
        }
    s.Press(pui::kIdWizFinish);
}

// Edit > Modify on the first tile of the kinds in questionnaire 1.
void ModifyTile(RoundTripTest& t, const std::vector<int>& kinds) {
    EditQuestionnaire(t);
    TILE_LIST* body = Proj_GetDoc(App_DocList(), 1)->body;
    int tile = 0;
    for (int i = 1; !tile && i <= body->count; ++i)
        if (std::count(kinds.begin(), kinds.end(), Tile_GetKindAt(body, i))) tile = i;
    ASSERT_GT(tile, 0);
    Tile_ClearSel(body, 1);
    Tile_Select(body, tile, 0, 1);
    ASSERT_TRUE(t.Frame()->RunCommand(FRAME_CMD_MODIFY));
}

// The question sheet's text and report label (Text page); for a new
// question also its scale, the project's first of the kind (Scale page).
void FillQuestionSheet(pui::PropertySheet& s, const char* text, bool scale, int kind);
void FillQuestionSheet(pui::PropertySheet& s, const char* text, bool scale) {
    FillQuestionSheet(s, text, scale, SC_CHECKBOX);
}
void FillQuestionSheet(pui::PropertySheet& s, const char* text, bool scale, int kind) {
    s.SetActivePage(0);
    s.GetPage(0)->Rich(2000).SetText(text);
    s.GetPage(0)->Rich(2033).SetText(text);
    if (!scale) {
        s.Press(pui::kIdOk);
        return;
    }
    s.Press(pui::kIdWizNext);
    const SCALE_LIST* l = Qst_ProjectStore()->scales;
    pui::Control& scales = s.GetPage(1)->Item(2017);
    for (int i = 0; i < scales.GetCount(); ++i) {
        const int n = int(scales.GetItemData(i));
        if (n > 0 && n <= l->count && Scale_Kind(Scale_GetRecord(l, n)) == kind) {
            scales.Choose(i);
            break;
        }
    }
    s.Press(pui::kIdWizFinish);
}

// A questionnaire tile's object made by an Insert command on questionnaire 1
// and renamed by Edit > Modify on its tile; fill answers the sheet (true for
// a new object).
KIND TileKind(const char* what, const char* longName, const char* shortName, int insert,
              std::vector<int> tiles, void (*fill)(pui::PropertySheet&, const char*, bool),
              Names names) {
    return {what,
            longName,
            shortName,
            [=](RoundTripTest& t, const char* name) {
                EditQuestionnaire(t);
                t.script.Sheet([=](pui::PropertySheet& s) { fill(s, name, true); });
                ASSERT_TRUE(t.Frame()->RunCommand(insert));
            },
            [=](RoundTripTest& t, int, const char* name) {
                t.script.Sheet([=](pui::PropertySheet& s) { fill(s, name, false); });
                ModifyTile(t, tiles);
            },
            names};
}

std::vector<std::string> GridNames() {
    std::vector<std::string> v;
    QST_STORE* st = Qst_ProjectStore();
    for (int g = 1; g <= st->gridSlots; ++g) {
        const GRID_RCD* r = Qst_GridSlot(st, g);
        v.push_back(r && (r->flags & GRID_F_IN_USE) ? Text(r->name) : "");
    }
    return v;
}

// The project's custom report (the automatic ones take no figures of the
// user's), active in the view that edits its tiles.
DOCUMENT* EditCustomReport() {
    int rpt = 0;
    for (int n = 1; !rpt && Proj_GetDoc(App_DocList(), n); ++n) {
        const DOCUMENT* d = Proj_GetDoc(App_DocList(), n);
        if (Doc_Kind(d) == DOC_RPT && !(d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE))) rpt = n;
    }
    if (!rpt) rpt = DocList_AddNewDoc(App_DocList(), DOC_RPT, "Report", 0);
    App_DocList()->activeDoc = int16_t(rpt);
    DOCUMENT* d = Proj_GetDoc(App_DocList(), rpt);
    if (d) d->viewMode = 2;
    return d;
}

// The figure sheet's title or caption, on its caption page.
void NameFigure(pui::PropertySheet& s, int field, const char* text) {
    for (int i = 0; i < s.GetPageCount(); ++i)
        if (s.GetPage(i) && s.GetPage(i)->TemplateId() == CFigDlg_Caption::kTemplateId) {
            s.SetActivePage(i);
            break;
        }
    pui::Dialog* p = s.GetActivePage();
    ASSERT_TRUE(p && p->TemplateId() == CFigDlg_Caption::kTemplateId);
    p->Item(field).SetText(text);
    s.Press(s.IsWizard() ? pui::kIdWizFinish : pui::kIdOk);
    if (!s.IsEnded()) s.PressKey(pui::kKeyEscape);
}

// A table figure's title or caption: made by Insert > Table Figure in the
// custom report (on a question of the project's), renamed by Edit > Modify
// on its tile.
KIND FigureKind(const char* what, const char* longName, const char* shortName, int field) {
    return {what,
            longName,
            shortName,
            [=](RoundTripTest& t, const char* name) {
                AddRatedQuestion();
                ASSERT_NE(EditCustomReport(), nullptr);
                t.script.Sheet([=](pui::PropertySheet& s) { NameFigure(s, field, name); });
                ASSERT_TRUE(t.Frame()->RunCommand(kCmdInsertTableFigure));
            },
            [=](RoundTripTest& t, int n, const char* name) {
                DOCUMENT* d = EditCustomReport();
                ASSERT_TRUE(d && d->body && d->body->count >= n);
                Tile_ClearSel(d->body, 1);
                Tile_Select(d->body, n, 0, 1);
                t.script.Sheet([=](pui::PropertySheet& s) { NameFigure(s, field, name); });
                ASSERT_TRUE(t.Frame()->RunCommand(FRAME_CMD_MODIFY));
            },
            [=] {
                std::vector<std::string> v;
                for (int n = 1; n <= Fig_Count(Fig_ProjectList()); ++n) {
                    const FIGURE* f = Fig_Get(Fig_ProjectList(), n);
                    v.push_back(Text(field == CFigDlg_Caption::kTitle ? f->title : f->caption));
                }
                return v;
            }};
}

// The project's languages through the custom report's Document Properties,
// General, Translations: the grid's row n holds language n (the first one
// named English as a second is added).
void NameLanguage(RoundTripTest& t, int n, const char* name) {
    DOCUMENT* d = EditCustomReport();
    ASSERT_NE(d, nullptr);
    t.Frame()->OpenDocWindow(App_DocList()->activeDoc);
    t.script.Sheet([&t, n, name](pui::PropertySheet& w) {
        ASSERT_TRUE(w.SetActivePage(0));
        t.script.Dialog(1215, [n, name](pui::TopWnd& top) {
            pui::Dialog& dlg = *top.AsDialog();
            pui::GridCtl& g = dlg.Grid(2769);
            if (n > Lang_GetCount(Lang_ProjectTable())) {
                if (n <= 2) g.TypeCell(1, 1, "English");
                while (g.GetRowCount() < n)
                    EXPECT_TRUE(dlg.Press(2772));
            }
            g.TypeCell(n, 1, name);
            top.Press(pui::kIdOk);
        });
        EXPECT_TRUE(w.GetPage(0)->Press(2776));
        EXPECT_TRUE(w.Press(pui::kIdOk));
    });
    ASSERT_TRUE(t.Frame()->RunCommand(kCmdDocProperties));
}

// Questionnaire 1's web page title on the General page of Document
// Properties; made by choosing the web medium there first. show: shown
// after, as the user sees it, laid out in its new medium.
void NameWebSurvey(RoundTripTest& t, const char* name, bool make, bool show = true) {
    EditQuestionnaire(t);
    t.script.Sheet([&t, name, make](pui::PropertySheet& s) {
        ASSERT_TRUE(s.SetActivePage(0));
        pui::Dialog& g = *s.GetPage(0);
        if (make) {
            const TILE_LIST* body = Proj_GetDoc(App_DocList(), 1)->body;
            if (body && body->count > 0) t.script.MsgBox(pui::kIdYes);
            EXPECT_TRUE(g.Item(2143).Click());
        }
        s.GetPage(0)->Item(5149).SetText(name);
        s.Press(pui::kIdOk);
        if (!s.IsEnded()) s.Press(pui::kIdCancel);
    });
    ASSERT_TRUE(t.Frame()->RunCommand(kCmdDocProperties));
    if (show) EXPECT_EQ(t.Show(1), std::vector<std::string>{});
}

// A saved import or export map of the comma-delimited kind, through the
// sheet of the command as the user does: made by leaving a new map's sheet
// and naming the map to keep (the map-name dialog); renamed on the General
// page's Name box, the sheet left and the changes kept. The import reads a
// small file of its own, the export writes one.
KIND MapKind(const char* what, const char* longName, const char* shortName, bool import) {
    auto files = [import](RoundTripTest& t) {
        if (import) {
            const std::string csv = t.root + "/docs/answers.csv";
            const std::string text = "1,2\r\n3,4\r\n";
            EXPECT_TRUE(pbase::WriteFileAtomic(csv, text.data(), text.size()));
            t.script.OpenFile(csv);
        } else {
            t.script.SaveFile(t.root + "/docs/answers.csv");
        }
    };
    const int command = import ? kCmdImportComma : kCmdExportComma;
    return {what,
            longName,
            shortName,
            [=](RoundTripTest& t, const char* name) {
                AddRatedQuestion();
                files(t);
                t.script.Sheet([](pui::PropertySheet& s) { s.Press(pui::kIdCancel); });
                t.script.Dialog(CImpExpSaveDlg::kTemplate, [name](pui::TopWnd& w) {
                    w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, name);
                    w.Press(pui::kIdYes);
                });
                ASSERT_TRUE(t.Frame()->RunCommand(command));
            },
            [=](RoundTripTest& t, int, const char* name) {
                files(t);
                t.script.Sheet([=, &t](pui::PropertySheet& s) {
                    ASSERT_TRUE(s.SetActivePage(0));
                    pui::Dialog& g = *s.GetPage(0);
                    const int select = import ? CImp_General::kSelect : CExpGeneral::kSelect;
                    pui::Control& maps = g.Item(select);
                    for (int i = 0; i < maps.GetCount(); ++i)
                        if (maps.GetItemText(i) == longName && maps.GetCurSel() != i)
                            EXPECT_TRUE(maps.Choose(i));
                    g.SetItemText(import ? CImp_General::kName : CExpGeneral::kName, name);
                    t.script.MsgBox(pui::kIdYes); // the changes kept on leaving
                    s.Press(pui::kIdCancel);
                });
                ASSERT_TRUE(t.Frame()->RunCommand(command));
            },
            [import] {
                std::vector<std::string> v;
                if (import) {
                    const IMPORT_MAP_LIST* l = ImpMaps_Project();
                    for (int n = 1; l && n <= l->count; ++n)
                        if (l->slots[n - 1].flags & IMP_MAP_DEFINED)
                            v.push_back(Text(l->slots[n - 1].name));
                } else {
                    const EXP_MAP_LIST* l = ExpMaps_Project();
                    for (int n = 1; l && n <= l->count; ++n)
                        if (l->slots[n - 1].name) v.push_back(Text(l->slots[n - 1].name));
                }
                return v;
            }};
}

// Questionnaire 1's web survey setup as the user reaches it: Document > Web
// Survey Setup, the button pressed there; answers queues what it shows.
void WebSetupWith(RoundTripTest& t, int button, const std::function<void()>& answers) {
    constexpr int kSetup = 1454;
    EditQuestionnaire(t);
    t.script.Dialog(kSetup, [button, answers](pui::TopWnd& w) {
        answers();
        EXPECT_TRUE(w.AsDialog()->Press(button));
        w.Press(pui::kIdCancel);
    });
    ASSERT_TRUE(t.Frame()->RunCommand(kCmdWebSetup));
}

// The same, the sheet the button shows answered by sheet.
void WebSetup(RoundTripTest& t, int button, const std::function<void(pui::PropertySheet&)>& sheet) {
    WebSetupWith(t, button, [&t, sheet] {
        t.script.Sheet([sheet](pui::PropertySheet& e) {
            sheet(e);
            if (!e.IsEnded()) e.Press(pui::kIdCancel);
        });
    });
}

// The sheet's page of the template, made the active one; null when none.
pui::Dialog* TurnTo(pui::PropertySheet& s, int templateId) {
    for (int i = 0; i < s.GetPageCount(); ++i)
        if (s.GetPage(i) && s.GetPage(i)->TemplateId() == templateId) s.SetActivePage(i);
    pui::Dialog* page = s.GetActivePage();
    return page && page->TemplateId() == templateId ? page : nullptr;
}

// The pipes-out of the web survey: Web Survey Setup, Embedded, the Data
// Piping page; button is pressed there (after choosing pipe n) and pipe
// answers the pipe sheet it shows.
void EditPipes(RoundTripTest& t, int n, int button, const std::function<void(CWexPipeDlg&)>& pipe) {
    constexpr int kEmbedded = 3318, kPipesPage = 1452, kOutList = 4699;
    WebSetup(t, kEmbedded, [&t, n, button, pipe](pui::PropertySheet& e) {
        pui::Dialog* page = TurnTo(e, kPipesPage);
        ASSERT_TRUE(page);
        if (n) EXPECT_TRUE(page->Item(kOutList).Choose(n - 1));
        t.script.Sheet([pipe](pui::PropertySheet& s) {
            pipe(static_cast<CWexPipeDlg&>(s));
            if (!s.IsEnded()) s.Press(pui::kIdCancel);
        });
        EXPECT_TRUE(page->Press(button));
        EXPECT_TRUE(e.Press(pui::kIdOk));
    });
}

// Questionnaire 1 made a web survey with a question of its own on its page
// (shown after, unless show is false).
void MakeWebSurveyWithAQuestion(RoundTripTest& t, bool show = true) {
    EditQuestionnaire(t);
    t.script.Sheet([](pui::PropertySheet& s) { FillQuestionSheet(s, "Colour", true, SC_RATING); });
    ASSERT_TRUE(t.Frame()->RunCommand(kCmdInsertQuestion));
    NameWebSurvey(t, "Piped survey", true, show);
}

// A kind of questionnaire 1's web survey settings: set makes one (n 0) on
// the survey, made a web survey with a question first, or renames object n.
KIND WebKind(const char* what, const char* longName, const char* shortName,
             const std::function<void(RoundTripTest&, int, const char*)>& set, Names names,
             bool ownBlock = true) {
    return {what,
            longName,
            shortName,
            [set](RoundTripTest& t, const char* name) {
                MakeWebSurveyWithAQuestion(t);
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
                set(t, 0, name);
            },
            set,
            std::move(names),
            ownBlock};
}

// A pipe-out of a web survey to a text file: made by Insert on the Data
// Piping page (its name, its file, question 1 piped), renamed by Edit.
KIND PipeKind() {
    constexpr int kInsertOut = 4702, kEditOut = 4704, kPipeName = 5041, kPipeFile = 4759;
    return {"PipeOut",
            "Answers to the agency",
            "Agency",
            [](RoundTripTest& t, const char* name) {
                MakeWebSurveyWithAQuestion(t);
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
                EditPipes(t, 0, kInsertOut, [name](CWexPipeDlg& s) {
                    pui::Dialog& a = s.AsciiPage();
                    a.Item(kPipeName).SetText(name);
                    a.Item(kPipeFile).SetText("answers");
                    s.SetActivePage(s.GetPageCount() - 1);
                    pui::GridCtl& g = *s.FieldsPage().GridCntl().Grid();
                    for (int r = 1; r <= g.GetRowCount(); r++)
                        if (g.GetValue(r, CWexPipeFields::kColQ) == "1")
                            g.TypeCell(r, CWexPipeFields::kColField, "colour");
                    EXPECT_TRUE(s.Press(pui::kIdOk));
                });
            },
            [](RoundTripTest& t, int n, const char* name) {
                EditPipes(t, n, kEditOut, [name](CWexPipeDlg& s) {
                    s.SetActivePage(0);
                    s.AsciiPage().Item(kPipeName).SetText(name);
                    EXPECT_TRUE(s.Press(pui::kIdOk));
                });
            },
            [] {
                std::vector<std::string> v;
                const DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
                const WEB_SETTINGS* w = d && d->qstnr ? d->qstnr->web : nullptr;
                for (int i = 0; w && i < w->pipeOutCount; ++i)
                    v.push_back(Pipe_Slot(w->pipeOut, i)->name);
                return v;
            },
            false};
}

// The respondent login's "already logged in" message (a login text) on
// the Notice Text page of Respondent Management (Web Survey Setup, Edit
// Logins), the login asking no password: set long, then shorter.
KIND LoginKind() {
    constexpr int kEditLogins = 5068, kOpenLogin = 5070, kNoticesPage = 1461, kLoggedIn = 5126,
                  kLoggedInText = 4;
    auto set = [](RoundTripTest& t, const char* text) {
        WebSetup(t, kEditLogins, [text](pui::PropertySheet& s) {
            // Login-Resume Rules: no password required.
            ASSERT_TRUE(s.SetActivePage(0));
            EXPECT_TRUE(s.GetPage(0)->Item(kOpenLogin).Click());
            pui::Dialog* page = TurnTo(s, kNoticesPage);
            ASSERT_TRUE(page);
            page->Item(kLoggedIn).SetText(text);
            EXPECT_TRUE(s.Press(pui::kIdOk));
        });
    };
    return WebKind(
        "RespondentLogin", "You are logged in already from another window", "Logged in",
        [set](RoundTripTest& t, int, const char* text) { set(t, text); },
        [] {
            const DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
            const WEB_SETTINGS* w = d && d->qstnr ? d->qstnr->web : nullptr;
            const char* text =
                w && w->login ? PACKEDSTR::GetStr(w->login->texts, kLoggedInText) : nullptr;
            return std::vector<std::string>{Text(text)};
        },
        false);
}

// The project's record of a site of the user's (Web Survey Setup, Server):
// the site is defined in the user's settings store under the long name and
// taken into the survey by "Use Site" with its folders and administrative
// password; it is renamed through Edit All Sites, which renames the
// survey's record with it. The project is saved once first, as the Server
// button needs a project file.
KIND SiteKind() {
    constexpr int kServer = 3319, kServerDlg = 1457, kSiteList = 4636, kSiteButton = 4861,
                  kEditAll = 5249, kLocalDir = 3042, kBaseName = 3043, kContentSub = 4867,
                  kDataSub = 4866, kPassword = 3054;
    constexpr int kSitesDlg = 1431, kModify = 5246, kSiteName = 4637, kRenameDlg = 1439,
                  kRenameEverywhere = 4952;
    return {"ServerSite",
            "Agency server of the spring wave",
            "Agency",
            [](RoundTripTest& t, const char* name) {
                char section[SITE_SECTION_SIZE];
                Site_SectionName(1, section);
                t.settings->WriteInt("WX31_Sites", "Highest", 1);
                t.settings->WriteString(section, "Name", name);
                t.settings->WriteInt(section, "Location", 1);
                t.settings->WriteString(section, "Revision", SITE_PROGRAM_REVISION);
                t.settings->WriteString(section, "SiteURL", "http://www.example.com/");
                t.settings->WriteString(section, "SvySubURL", "surveys/");
                t.settings->WriteString(section, "LibSubURL", "lib/");
                t.settings->WriteString(section, "SvyScriptDir", "/srv/www/surveys/");
                t.settings->WriteString(section, "ProjScriptDir", "/srv/data/");
                t.settings->WriteString(section, "SvyLoadDir", t.root + "/site/upload/");
                t.settings->WriteString(section, "ProjLoadDir", t.root + "/site/download/");
                MakeWebSurveyWithAQuestion(t);
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
                t.SaveAs(t.root + "/docs/Site.zq5");
                WebSetupWith(t, kServer, [&t, name] {
                    t.Dlg(kServerDlg, [&t, name](pui::Dialog& d) {
                        pui::Control& list = d.Item(kSiteList);
                        for (int i = 0; i < list.GetCount(); ++i)
                            if (list.GetItemText(i).rfind(name, 0) == 0)
                                EXPECT_TRUE(list.Choose(i));
                        EXPECT_TRUE(d.Press(kSiteButton)); // Use Site
                        d.SetItemText(kLocalDir, t.root + "/pub/");
                        d.SetItemText(kBaseName, "Spring");
                        d.SetItemText(kContentSub, "surveys/");
                        d.SetItemText(kDataSub, "data/");
                        d.SetItemText(kPassword, "pw-abc123");
                        d.Press(pui::kIdOk);
                    });
                });
            },
            [](RoundTripTest& t, int, const char* name) {
                WebSetupWith(t, kServer, [&t, name] {
                    t.Dlg(kServerDlg, [&t, name](pui::Dialog& d) {
                        t.script.Dialog(kSitesDlg, [name](pui::TopWnd& w) {
                            EXPECT_TRUE(w.Press(kModify));
                            w.AsDialog()->Item(kSiteName).Type(name);
                            EXPECT_TRUE(w.Press(pui::kIdOk));
                            w.Press(pui::kIdCancel); // Close
                        });
                        t.script.MsgBox(pui::kIdYes).Press(kRenameDlg, kRenameEverywhere);
                        EXPECT_TRUE(d.Press(kEditAll));
                        d.Press(pui::kIdOk);
                    });
                });
            },
            [] {
                std::vector<std::string> v;
                const DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
                const WEB_SETTINGS* w = d && d->qstnr ? d->qstnr->web : nullptr;
                for (size_t i = 0; w && w->sites && i < SERVER_SITE_COUNT; ++i)
                    if (w->sites[i].flags & SITE_IN_USE) v.push_back(w->sites[i].name);
                return v;
            },
            false};
}

// The Typewell template path of the project (Document > Publish
// Questionnaire > Typewell Template, command 32871): published to a long
// name, then again to a shorter one, in the documents folder. The publish
// saves the project first (here as the user did just before it).
KIND TypewellKind() {
    constexpr int kTypewellPublish = 32871;
    auto publish = [](RoundTripTest& t, const char* name) {
        t.SaveAs(t.root + "/docs/Template.zq5");
        const std::string path = t.root + "/docs/" + name;
        t.Dlg(CTwPubDlg::kTemplate, [path](pui::Dialog& d) {
            d.Item(CTwPubDlg::kPath).SetText(path);
            d.Press(pui::kIdOk);
        });
        t.script.Press(CImpExpDone::kTemplate, pui::kIdOk);
        ASSERT_TRUE(t.Frame()->RunCommand(kTypewellPublish));
    };
    return {"TypewellPath",
            "Template of the spring wave for the agency.sdt",
            "Spring.sdt",
            [publish](RoundTripTest& t, const char* name) {
                AddRatedQuestion();
                publish(t, name);
            },
            [publish](RoundTripTest& t, int, const char* name) { publish(t, name); },
            [] {
                // The file's name: the folder is the test's own.
                const std::string path = Text(App_DocList()->twPath);
                return std::vector<std::string>{path.substr(path.find_last_of('/') + 1)};
            },
            false};
}

// A report login of the survey's online reports (Web Survey Setup, Edit
// Reports, Insert Report Login; renamed by Edit Report Login): its name and
// web page, no password asked.
KIND ReportLoginKind() {
    constexpr int kReports = 3317, kReportsDlg = 1455, kLogins = 4690, kInsert = 4691,
                  kModify = 4692, kName = 5181, kPage = 5179, kNoPassword = 5070;
    auto edit = [](RoundTripTest& t, int n, const char* name) {
        WebSetupWith(t, kReports, [&t, n, name] {
            t.Dlg(kReportsDlg, [&t, n, name](pui::Dialog& d) {
                t.script.Sheet([n, name](pui::PropertySheet& s) {
                    ASSERT_TRUE(s.SetActivePage(0));
                    pui::Dialog& p = *s.GetPage(0);
                    if (!n) {
                        EXPECT_TRUE(p.Item(kNoPassword).Click());
                        p.SetItemText(kPage, "staff");
                    }
                    p.SetItemText(kName, name);
                    EXPECT_TRUE(s.Press(pui::kIdOk));
                    if (!s.IsEnded()) s.Press(pui::kIdCancel);
                });
                if (n) EXPECT_TRUE(d.Item(kLogins).Choose(n - 1));
                EXPECT_TRUE(d.Press(n ? kModify : kInsert));
                d.Press(pui::kIdOk);
            });
        });
    };
    return WebKind("ReportLogin", "Staff of the head office and the agency", "Staff", edit, [] {
        std::vector<std::string> v;
        const DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
        const WEB_SETTINGS* w = d && d->qstnr ? d->qstnr->web : nullptr;
        for (int i = 0; w && i < WEB_RPT_LOGINS && w->rptLogins[i]; ++i)
            v.push_back(Text(w->rptLogins[i]->description));
        return v;
    });
}

// A page name of the paged survey (Edit Page List, Page Properties): page 1
// named long, then shorter.
KIND PageNameKind() {
    constexpr int kEditPageList = 33104, kPageListDlg = 1442, kPages = 4912, kProperties = 4914,
                  kPageDlg = 1443, kName = 4915, kRowBias = 5;
    return WebKind(
        "PageName", "Opening page of the spring wave", "Opening",
        [](RoundTripTest& t, int n, const char* name) {
            const int page = n ? n : 1;
            EditQuestionnaire(t);
            t.Dlg(kPageListDlg, [&t, page, name](pui::Dialog& d) {
                pui::Control& list = d.Item(kPages);
                for (int i = 0; i < list.GetCount(); ++i)
                    if (int(list.GetItemData(i)) == page + kRowBias) EXPECT_TRUE(list.Choose(i));
                t.Dlg(kPageDlg, Named(kName, name));
                EXPECT_TRUE(d.Press(kProperties));
                d.Press(pui::kIdOk);
            });
            ASSERT_TRUE(t.Frame()->RunCommand(kEditPageList));
        },
        [] {
            std::vector<std::string> v;
            const DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
            const PAGE_LIST* l = d && d->qstnr && d->qstnr->web ? d->qstnr->web->pageList : nullptr;
            for (int p = 1; l && p <= l->pages; ++p)
                v.push_back(PageList_GetPage(l, p)->name);
            return v;
        },
        false);
}

const KIND kKinds[] = {
    {"RatingScale", "Rate 1-5 from poor to great", "Rate 1-5",
     [](RoundTripTest& t, const char* name) {
         t.Dlg(1185, [](pui::Dialog& d) { d.Press(kScTypeRatings); });
         t.Dlg(1191, [name](pui::Dialog& d) {
             d.Item(kScName).SetText(name);
             d.Item(CScDlg_Rating::kMin).SetText("1");
             d.Item(CScDlg_Rating::kMax).SetText("5");
             d.Press(pui::kIdOk);
         });
         ASSERT_TRUE(t.Frame()->RunCommand(kCmdInsertScale));
     },
     [](RoundTripTest& t, int n, const char* name) { RenameScale(t, n, name, 1191); }, ScaleNames},
    {"CheckboxScale", "Reasons for choosing us", "Reason",
     [](RoundTripTest& t, const char* name) {
         t.Dlg(1185, [name](pui::Dialog& d) {
             d.Item(kScName).SetText(name);
             d.Grid(kScGrid).TypeCell(1, 1, "Price");
             d.Grid(kScGrid).TypeCell(2, 1, "Service");
             d.Press(pui::kIdOk);
         });
         ASSERT_TRUE(t.Frame()->RunCommand(kCmdInsertScale));
     },
     [](RoundTripTest& t, int n, const char* name) { RenameScale(t, n, name, 1185); }, ScaleNames},
    TreeKind("TextStyle", "Headline of the page", "Head", OTF_TXSTY, OBJ_TXSTY, CTxStyDlg::kDlgId,
             CTxStyDlg::kName,
             [] {
                 std::vector<std::string> v;
                 const auto* l = static_cast<const TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
                 for (int n = 1; l && n <= l->count; ++n)
                     v.push_back(Text(TxSty_GetRcd(l, n)->name));
                 return v;
             }),
    TreeKind("FillSet", "Mine, in the colours of the brand", "Mine", OTF_FILL_SETS, OBJ_FILL_SET,
             CClrFillDlg::kTemplateId, CClrFillDlg::kName,
             [] {
                 std::vector<std::string> v;
                 const FILL_SET_LIST* l = Fill_ProjectList();
                 for (int n = 1; l && n <= l->count; ++n)
                     v.push_back(Text(Fill_GetSet(l, n)->name));
                 return v;
             }),
    {"FormSelect", "First forms of the morning", "First",
     [](RoundTripTest& t, const char* name) {
         AddRatedQuestion();
         t.TreeCommand(OTF_FORM_SELS, OBJ_FORM_SEL, 0, OBJTREE_CMD_INSERT, [&] {
             t.Dlg(FSDLG_TEMPLATE, [name](pui::Dialog& d) {
                 d.Item(FSDLG_NAME).SetText(name);
                 d.Item(FSDLG_RULE).SetText("Q1 = 1 OR Q1 = 2");
                 d.Press(pui::kIdOk);
             });
         });
     },
     [](RoundTripTest& t, int n, const char* name) {
         t.TreeCommand(OTF_FORM_SELS, OBJ_FORM_SEL, n, OBJTREE_CMD_EDIT, [&] {
             t.Dlg(FSDLG_TEMPLATE, [name](pui::Dialog& d) {
                 d.Item(FSDLG_NAME).SetText(name);
                 d.Item(FSDLG_RULE).SetText("Q1 = 1");
                 d.Press(pui::kIdOk);
             });
         });
     },
     [] {
         std::vector<std::string> v;
         const FORM_SEL_LIST* l = FormSel_ProjectList();
         for (int n = 1; l && n <= l->count; ++n)
             v.push_back(Text(FormSel_Get(l, n)->name));
         return v;
     }},
    {"Rescale", "Two bands of the rating", "Two",
     [](RoundTripTest& t, const char* name) {
         t.Dlg(RSDLG_KIND, [](pui::Dialog& d) {
             pui::Control& kinds = d.Item(4144);
             for (int i = 0; i < kinds.GetCount(); ++i)
                 if (kinds.GetItemText(i).find("Rating") != std::string::npos) kinds.Choose(i);
             d.Press(pui::kIdOk);
         });
         t.script.Sheet([name](pui::PropertySheet& s) { NameRescale(s, name); });
         ASSERT_TRUE(t.Frame()->RunCommand(kCmdInsertRescale));
     },
     [](RoundTripTest& t, int n, const char* name) {
         t.TreeCommand(OTF_RESCALES, OBJ_RESCALE, n, OBJTREE_CMD_EDIT, [&] {
             t.script.Sheet([name](pui::PropertySheet& s) { NameRescale(s, name); });
         });
     },
     [] {
         std::vector<std::string> v;
         const RESCALE_LIST* l = Rescale_ProjectList();
         for (int n = 1; l && n <= l->count; ++n)
             v.push_back(Text(Rescale_Get(l, n)->name));
         return v;
     }},
    TreeKind("Banner", "Regions of the country", "Regions", OTF_BANNERS, OBJ_BANNER,
             CBannerDlg::kTemplateId, CBannerDlg::kName,
             [] {
                 std::vector<std::string> v;
                 const BANNER_LIST* l = BannerList_ProjectList();
                 for (int n = 1; l && n <= l->count; ++n)
                     v.push_back(Text(BannerList_Get(l, n)->name));
                 return v;
             }),
    {"QuestionGroup", "Likes of the first wave", "Likes",
     [](RoundTripTest& t, const char* name) {
         AddRatedQuestion();
         t.script.Sheet([name](pui::PropertySheet& s) {
             s.GetActivePage()->Item(2435).SetText(name);
             s.GetActivePage()->Grid(2484).ClickCell(1, CGS_Items::kColIn);
             s.Press(pui::kIdWizNext);
             s.Press(pui::kIdWizFinish);
         });
         ASSERT_TRUE(t.Frame()->RunCommand(kCmdInsertGroup));
     },
     [](RoundTripTest& t, int n, const char* name) {
         t.TreeCommand(OTF_QGROUPS, OBJ_QGROUP, n, OBJTREE_CMD_EDIT, [&] {
             t.script.Sheet([name](pui::PropertySheet& s) {
                 s.SetActivePage(0);
                 s.GetActivePage()->Item(2435).SetText(name);
                 s.Press(pui::kIdOk);
             });
         });
     },
     [] {
         std::vector<std::string> v;
         const QGROUP_LIST* l = QGroup_ProjectList();
         for (int n = 1; l && n <= l->count; ++n)
             v.push_back(Text(QGroup_Get(l, n)->name));
         return v;
     }},
    TileKind("Grid", "Rooms of the house and garden", "Rooms", kCmdInsertGrid, {TILE_KIND_GRID},
             FillGridSheet, GridNames),
    TileKind("QuestionText", "How did you hear about the shop?", "Heard", kCmdInsertQuestion,
             {TILE_KIND_QST, TILE_KIND_QST_BOXES}, FillQuestionSheet,
             [] {
                 std::vector<std::string> v;
                 QST_STORE* st = Qst_ProjectStore();
                 for (int q = 1; q <= Qst_Count(st); ++q) {
                     char label[120] = "";
                     Qst_GetRptLabelAnsi(Qst_Get(st, q), label, int(sizeof label) - 1);
                     v.push_back(label);
                 }
                 return v;
             }),
    FigureKind("FigureTitle", "Visits of the year by month", "Visits", CFigDlg_Caption::kTitle),
    FigureKind("FigureCaption", "Counted over every form of the year", "Counted",
               CFigDlg_Caption::kCaption),
    {"LanguageName", "French of the Quebec panel", "French",
     [](RoundTripTest& t, const char* name) {
         NameLanguage(t, Lang_GetCount(Lang_ProjectTable()) + 1, name);
     },
     NameLanguage,
     [] {
         std::vector<std::string> v;
         const LANG_TABLE* lt = Lang_ProjectTable();
         for (int n = 1; n <= Lang_GetCount(lt); ++n) {
             const int slot = Lang_GetSlotOfLang(lt, n);
             v.push_back(Text(lt->names[slot]));
         }
         return v;
     }},
    {"WebPageTitle", "Our survey of the spring wave", "Spring",
     [](RoundTripTest& t, const char* name) { NameWebSurvey(t, name, true); },
     [](RoundTripTest& t, int, const char* name) { NameWebSurvey(t, name, false); },
     [] {
         const DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
         const WEB_SETTINGS* w = d && d->qstnr ? d->qstnr->web : nullptr;
         const char* title = w ? PACKEDSTR::GetStr(w->notices, 5) : nullptr;
         return std::vector<std::string>{Text(title)};
     },
     false},
    MapKind("ImportMap", "Answers of the spring wave by post", "Post", true),
    MapKind("ExportMap", "Answers for the agency in comma form", "Agency", false),
    LoginKind(),
    PipeKind(),
    SiteKind(),
    TypewellKind(),
    ReportLoginKind(),
    PageNameKind(),
    {"DocumentName", "Questionnaire of the spring wave", "Spring", NameDocument,
     [](RoundTripTest& t, int, const char* name) { NameDocument(t, name); },
     [] {
         std::vector<std::string> v;
         for (int n = 1; n <= App_DocList()->count; ++n)
             v.push_back(Text(Proj_GetDoc(App_DocList(), n)->name));
         return v;
     }},
};

void PrintTo(const KIND& k, std::ostream* os) {
    *os << k.what;
}

class KindRoundTrip : public RoundTripTest, public ::testing::WithParamInterface<KIND> {
protected:
    // Each document window chosen in turn, then the active one again; full:
    // each fills the window area when chosen.
    void ShowEachDocument(bool full = false) {
        const int active = App_DocList()->activeDoc;
        for (CChildFrame* f : DocFrames()) {
            f->Activate();
            if (full) EXPECT_TRUE(f->IsMaximized()) << f->Caption();
        }
        if (active >= 1) Frame()->OpenDocWindow(active);
    }
};

TEST_P(KindRoundTrip, RenamedShorterSavesAndOpensAgainWhole) {
    const KIND& k = GetParam();
    k.make(*this, k.longName);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> made = k.names();
    const auto at = std::find(made.begin(), made.end(), k.longName);
    ASSERT_NE(at, made.end()) << "not made";
    const int n = int(at - made.begin()) + 1;
    k.rename(*this, n, k.shortName);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> named = k.names();
    ASSERT_EQ(named[size_t(n - 1)], k.shortName);

    const std::string first = root + "/docs/Trip.zq5", resaved = root + "/cpy0/Trip.zq5";
    // Every document shown, as after the reopen below: a view keeps its
    // scroll state in the document.
    ShowEachDocument();
    SaveAs(first);
    // The short name's block holds nothing of the long one.
    if (k.ownBlock) EXPECT_GT(TextBlocks(Bytes(first), k.shortName), 0);
    EXPECT_FALSE(HoldsOldTail(Bytes(first), k.shortName, k.longName));
    // Saved again at once (a save makes the answers anew), and saved from
    // the reopened file, the project gives the bytes of the first save but
    // for the history's times (SameUpToHistory): the question store, the
    // tile lists, the question groups and the places of the windows too.
    // Each copy keeps the file's name, which the header holds.
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy0"));
    SaveAs(resaved);
    EXPECT_TRUE(SameUpToHistory(Bytes(first), Bytes(resaved)));

    ASSERT_TRUE(Reopen(first));
    EXPECT_EQ(k.names(), named);
    // The windows come back as they were saved: each fills the window area
    // when its tab is chosen, as a new project's do.
    EXPECT_FALSE(DocFrames().empty());
    ShowEachDocument(true);
    const std::string second = root + "/cpy1/Trip.zq5", third = root + "/cpy2/Trip.zq5";
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy1") && pbase::CreateDir(root + "/cpy2"));
    SaveAs(second);
    EXPECT_TRUE(SameUpToHistory(Bytes(first), Bytes(second)));
    ASSERT_TRUE(Reopen(second));
    EXPECT_EQ(k.names(), named);
    SaveAs(third);
    EXPECT_TRUE(SameUpToHistory(Bytes(second), Bytes(third)));
    EXPECT_EQ(Util_PendingErr(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindRoundTrip, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KIND>& i) { return i.param.what; });

// A project saved by a build that stored a renamed scale's whole block: the
// name "Rate 1-5", its terminator and three bytes of the name it had before.
TEST_F(RoundTripTest, AScaleNameWithTheOldNamesBytesAfterItOpens) {
    const std::string path = root + "/docs/stale.zq5";
    const std::vector<uint8_t> fixture = Bytes(ZQ_TEST_DATA "/roundtrip/renamed_scale.zq5");
    ASSERT_FALSE(fixture.empty());
    ASSERT_TRUE(pbase::WriteFileAtomic(path, fixture.data(), fixture.size()));
    script.OpenFile(path);
    ASSERT_TRUE(Frame()->RunCommand(kCmdFileOpen));
    ASSERT_EQ(app->Document()->GetPathName(), path);
    const std::vector<std::string> names = ScaleNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Rate 1-5"), names.end());
    // Saved again, the name's block holds zeros after the terminator.
    const std::string clean = root + "/docs/clean.zq5";
    SaveAs(clean);
    EXPECT_EQ(TextBlocks(Bytes(clean), "Rate 1-5"), 1);
    EXPECT_EQ(Util_PendingErr(), 0);
}

// A paged web survey saved before its pages are laid out and after: the
// reader marks the pages not laid out, and a layout sets their tops in the
// view (at the view's scale) and the mark again; neither is in the file, so
// a save after opening, one after the survey is shown again and the file
// they were read from are byte for byte the same.
TEST_F(RoundTripTest, APagedSurveySavesTheSameBeforeAndAfterItsLayout) {
    // Made a web survey and saved before it is shown again.
    MakeWebSurveyWithAQuestion(*this, false);
    ASSERT_FALSE(HasFatalFailure());
    const WEB_SETTINGS* w = Proj_GetDoc(App_DocList(), 1)->qstnr->web;
    ASSERT_TRUE(w && w->pageList);
    ASSERT_FALSE(w->flagsA & WEB_A_LAID_OUT);
    const std::string first = root + "/docs/Paged.zq5", second = root + "/cpy0/Paged.zq5",
                      third = root + "/cpy1/Paged.zq5";
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy0") && pbase::CreateDir(root + "/cpy1"));
    SaveAs(first);
    EXPECT_EQ(Show(1), std::vector<std::string>{});
    w = Proj_GetDoc(App_DocList(), 1)->qstnr->web;
    ASSERT_TRUE(w->flagsA & WEB_A_LAID_OUT);
    bool placed = false;
    for (int p = 2; p <= w->pageList->pages; ++p)
        placed = placed || PageList_GetPage(w->pageList, p)->top != 0;
    ASSERT_TRUE(placed); // the layout gave the pages their tops
    SaveAs(second);
    EXPECT_TRUE(SameUpToHistory(Bytes(first), Bytes(second)));
    // Read and saved again, shown or not.
    ASSERT_TRUE(Reopen(second));
    SaveAs(third);
    EXPECT_TRUE(SameUpToHistory(Bytes(second), Bytes(third)));
    EXPECT_EQ(Util_PendingErr(), 0);
}

// Every stored answer cell of the open project, form by form: the text of a
// text cell, the bytes of any other.
std::vector<std::string> AnswerCells() {
    std::vector<std::string> cells;
    ANS_DB* db = static_cast<ANS_DB*>(Proj_Get()->slot[PS_ANS_DB]);
    for (int q = 0; db && q <= db->slotCount; ++q)
        for (int part = 0; part < 4; ++part) {
            const ANS_FLD* f = Ans_GetFld(db, q, part);
            if (!f) continue;
            for (int n = 1; n <= db->formCount; ++n) {
                alignas(8) uint8_t v[64] = {};
                int text = 0;
                const int rc = Ans_ReadCell(db, q, part, n, v, 1, &text);
                const char* t = nullptr;
                if (text) std::memcpy(&t, v, sizeof t);
                cells.push_back(std::to_string(rc) + ":" +
                                (text ? Text(t) : std::string(v, v + (f->flags & 0x1F))));
            }
        }
    return cells;
}

// A project with answers whose documents section grows (a document renamed
// longer): the answers section moves, its file positions with it; it
// compares as the same section where it stands, and every answer reads as
// it did.
TEST_F(RoundTripTest, AnswersMovedByTheDocumentsBeforeThemReadAsTheyWere) {
    const std::vector<uint8_t> seed = Bytes(ZQ_TEST_DATA "/../fuzz/seeds/projfile/answers.zq5");
    ASSERT_FALSE(seed.empty());
    const std::string path = root + "/docs/Answers.zq5";
    ASSERT_TRUE(pbase::WriteFileAtomic(path, seed.data(), seed.size()));
    ASSERT_TRUE(Reopen(path));
    const std::string first = root + "/cpy0/Answers.zq5", second = root + "/cpy1/Answers.zq5";
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy0") && pbase::CreateDir(root + "/cpy1"));
    SaveAs(first);
    ASSERT_TRUE(Reopen(first));
    const std::vector<std::string> cells = AnswerCells();
    ASSERT_GT(cells.size(), 4u);
    NameDocument(*this, "Questionnaire of the spring wave, with a longer name");
    ASSERT_FALSE(HasFatalFailure());
    SaveAs(second);
    const std::vector<uint8_t> a = Bytes(first), b = Bytes(second);
    constexpr size_t kTable = 1 + 2 + 304;
    const int32_t at = pbase::LoadI32(&a[kTable + 4 * PROJ_POS_ANSWERS]);
    ASSERT_NE(at, pbase::LoadI32(&b[kTable + 4 * PROJ_POS_ANSWERS]));
    const auto x = Parts(a), y = Parts(b);
    ASSERT_EQ(x.size(), y.size());
    // Its place in Parts: after the header, the build record and the
    // sections the table places before it.
    size_t answers = 2;
    for (int i = PROJ_POS_STYLES; i < PROJ_POS_ANSWERS; ++i)
        answers += i != PROJ_POS_ANSWERS_SEEK && pbase::LoadI32(&a[kTable + 4 * size_t(i)]) > 0;
    ASSERT_LT(answers, x.size());
    ASSERT_EQ(pbase::LoadI16(x[answers].data()), 20); // its header record
    EXPECT_EQ(x[answers], y[answers]);
    ASSERT_TRUE(Reopen(second));
    EXPECT_EQ(AnswerCells(), cells);
    EXPECT_EQ(Util_PendingErr(), 0);
}

// The recovery file that the internal-error box writes opens again with the
// renamed scale.
TEST_F(RoundTripTest, TheRecoveryFileOfARenamedScaleOpens) {
    const KIND& k = kKinds[0];
    k.make(*this, k.longName);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> made = ScaleNames();
    const int n = int(made.size());
    ASSERT_EQ(made.back(), k.longName);
    k.rename(*this, n, k.shortName);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = root + "/docs/Work.zq5";
    SaveAs(path);

    Frame()->onFatal = [] {};
    App_GetUtil()->_ErrStat_report(0x7777, 0xD005);
    script.MsgBox(pui::kIdOk);
    Frame()->CheckPendingError();
    const std::string recovery = root + "/docs/Work recovered.zq5";
    ASSERT_TRUE(pbase::FileExists(recovery));
    App_GetUtil()->ErrStat_Clear(3);
    ASSERT_TRUE(Reopen(recovery));
    EXPECT_EQ(ScaleNames()[size_t(n - 1)], k.shortName);
    EXPECT_EQ(Util_PendingErr(), 0);
}

} // namespace

namespace {

// Projects of every make a user opens (answers and reports, figures, report
// objects, question groups, export maps, a converted 2.0 project): opened,
// each document shown as on the screen, then closed by File > Close and by
// Exit without a change, the program asks nothing.
class OpenedUnchanged : public RoundTripTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenedUnchanged, ClosesAndExitsWithoutAskingToSave) {
    const std::string name = GetParam();
    const std::vector<uint8_t> seed = Bytes(ZQ_TEST_DATA "/../fuzz/seeds/projfile/" + name);
    ASSERT_FALSE(seed.empty());
    std::string path = root + "/docs/" + name;
    ASSERT_TRUE(pbase::WriteFileAtomic(path, seed.data(), seed.size()));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sva") == 0) {
        // The old revision is converted and saved as a new file first.
        path = root + "/docs/Converted.zq5";
        script.OpenFile(root + "/docs/" + name).MsgBox(pui::kIdYes).SaveFile(path);
    } else {
        script.OpenFile(path);
    }
    ASSERT_TRUE(Frame()->RunCommand(kCmdFileOpen));
    ASSERT_EQ(app->Document()->GetPathName(), path) << script.Last().Describe();
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) ASSERT_TRUE(Reopen(path));
        EXPECT_EQ(ShowAll(), std::vector<std::string>{});
        Frame()->Move(pui::Rect{0, 0, 1400, 1000});
        for (CChildFrame* f : DocFrames())
            pui::SaveWindowPng(*f, root + "/view.png");
        pui::ProcessEvents();
        EXPECT_FALSE(Proj_IsChanged(0)) << name << " pass " << pass;
        const size_t shown = script.Shown().size();
        if (pass == 0) {
            EXPECT_TRUE(Frame()->RunCommand(kCmdFileClose));
        } else {
            EXPECT_TRUE(Frame()->Close());
            app.reset();
        }
        EXPECT_EQ(script.Shown().size(), shown) << name << ": " << script.Last().Describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenedUnchanged,
                         ::testing::Values("answers.zq5", "figures.zq5", "report_objects.zq5",
                                           "report_on.zq5", "question_groups.zq5",
                                           "export_maps.zq5", "v20_typed.sva"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

} // namespace
