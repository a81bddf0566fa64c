/*
 * Runs the whole program inside the test process and checks it through its main frame, its
 * document list and its settings store. Except for the check of the current CZQDoc, a test makes a
 * Script and then calls Start, which opens a new project with four documents. Answers to dialogs
 * and message boxes are queued on the Script before the command that raises them, because the
 * command returns after they are answered. The test then compares the frames, the records and the
 * Script's list of what was shown. Commands go in by number, as a menu would send them.
 */
#include "app_fixture.h"

#include "app/objtree.h"
#include "interchange_ui/imp_qstsc_dlg.h"
#include "project/docview.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "tests/support/tree_entry.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

#include <cstring>

namespace {

using pui::testing::Script;

// A text block of a packed record, set through an aligned holder.
void SetBlock(char** field, const char* text) {
    // The field lies in a packed record and may not be aligned, so its pointer is copied out and
    // back bytewise instead of being read through field. The old block is freed first, as the new
    // pointer overwrites the last reference to it.
    char* old = nullptr;
    std::memcpy(&old, field, sizeof old);
    App_GetUtil()->ShoFree(&old);
    char* block = nullptr;
    // The extra byte holds the closing zero: a name of 30 characters needs a block of 31.
    App_GetUtil()->ShoAlloc(&block, int32_t(std::strlen(text) + 1));
    std::memcpy(block, text, std::strlen(text) + 1);
    std::memcpy(field, &block, sizeof block);
}

TEST_F(AppFrameTest, StartsInOrderWithFileNewsFourDocuments) {
    Script s;
    ASSERT_TRUE(Start());
    // The whole list is compared, so a step that is missing, added or out of place fails the test.
    const std::vector<std::string> order = {
        "names",     "globals",    "window classes", "options",  "startup settings",
        "templates", "main frame", "placement",      "file new",
    };
    EXPECT_EQ(app->startSteps, order);
    EXPECT_EQ(App_GetMainFrame(), Frame());
    EXPECT_EQ(app->askSaveFirst, 1);

    auto frames = DocFrames();
    // This has to stop the test on failure, since the loop below indexes four frames.
    ASSERT_EQ(frames.size(), 4u);
    const char* captions[] = {"1: Questionnaire", "2: Executive Summary", "3: Data Table",
                              "4: Custom Report"};
    // The questionnaire has a menu of its own, 203; the other three documents share 204.
    const int menus[] = {203, 204, 204, 204};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frames[i]->Caption(), captions[i]);
        EXPECT_EQ(frames[i]->MenuId(), menus[i]);
        EXPECT_EQ(frames[i]->DocIndex(), i + 1);
        // Each frame's view shows its document.
        EXPECT_EQ(frames[i]->View()->Doc(), Proj_GetDoc(App_DocList(), i + 1));
        // Copied to a local first: EXPECT_EQ takes its arguments by reference, and a pointer
        // inside a packed record may not be aligned for that.
        void* frame = Proj_GetDoc(App_DocList(), i + 1)->frame;
        EXPECT_EQ(frame, frames[i]);
    }
    EXPECT_TRUE(frames[0]->IsMaximized());
    EXPECT_EQ(App_DocList()->activeDoc, 1);
    EXPECT_EQ(Frame()->ActiveChild(), frames[0]);
    EXPECT_EQ(Frame()->CurrentMenuId(), 203);
    EXPECT_EQ(Frame()->GetText(), "Untitled - Zentriq");
    EXPECT_EQ(Frame()->pendingActivation, 0);
    EXPECT_TRUE(Frame()->HasTimer(CMainFrame::kWatchdogTimer));
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(AppFrameTest, WindowPlacementIsKeptAcrossRuns) {
    {
        // The inner block ends the first run's Script before the second run makes its own. The
        // settings object belongs to the fixture, so it outlives the first program and carries the
        // placement over.
        Script s;
        ASSERT_TRUE(Start());
        pui::Placement p;
        p.left = 40, p.top = 30, p.right = 840, p.bottom = 630;
        Frame()->SetPlacement(p);
        Stop();
    }
    pui::Placement saved;
    ASSERT_TRUE(pui::ParsePlacement(settings->GetString("Desktop", "WindowPos"), saved));
    // The width is checked as a difference: 840 - 40 = 800.
    EXPECT_EQ(saved.right - saved.left, 800);
    // The bar state goes under "Menu60"; start-up does not read it back.
    EXPECT_EQ(settings->GetInt("Menu60-ToolBarManager", "CoolLook"), 1);

    Script s;
    ASSERT_TRUE(Start());
    pui::Placement now = Frame()->GetPlacement();
    EXPECT_EQ(now.left, 40);
    EXPECT_EQ(now.right - now.left, 800);
}

TEST_F(AppFrameTest, ShortPlacementTextIsIgnored) {
    // Five numbers, where a full placement text has ten. It is stored before Start so that
    // start-up meets it, and start-up must still open its four documents.
    settings->WriteString("Desktop", "WindowPos", "0:1:2:3:4");
    Script s;
    ASSERT_TRUE(Start());
    pui::Placement p;
    EXPECT_FALSE(pui::ParsePlacement("0:1:2:3:4", p));
    EXPECT_EQ(DocFrames().size(), 4u);
}

TEST_F(AppFrameTest, ChildCaptionAndTabTitle) {
    Script s;
    ASSERT_TRUE(Start());
    DOCUMENT* d = Proj_GetDoc(App_DocList(), 3);
    const std::string name = "A report with thirty letters!!"; // 30 characters
    ASSERT_EQ(name.size(), 30u);
    // The name is changed directly in the record, so the caption stays as it was until UpdateTitle
    // is called.
    SetBlock(&d->name, name.c_str());
    CChildFrame* f = DocFrames()[2];
    f->UpdateTitle(3);
    EXPECT_EQ(f->Caption(), "3: " + name);
    // The tab title is cut where the caption is not: "3: " and the first 19 characters of the name
    // make 22, and three dots bring it to 25. The full caption has 33.
    EXPECT_EQ(f->TabTitle(), "3: A report with thirt...");
    EXPECT_EQ(f->TabTitle().size(), 25u);
    // A number that names no document changes nothing.
    f->UpdateTitle(9);
    EXPECT_EQ(f->Caption(), "3: " + name);
}

TEST_F(AppFrameTest, StoredPlacementWinsOverMaximise) {
    Script s;
    ASSERT_TRUE(Start());
    CChildFrame* f = DocFrames()[1];
    // Closing the window leaves the document in the list and sets its frame pointer to null, so a
    // new frame can be made for it below.
    f->Close();
    DOCUMENT* d = Proj_GetDoc(App_DocList(), 2);
    void* gone = d->frame;
    ASSERT_EQ(gone, nullptr);
    // The last four numbers are left, top, right and bottom, here 10, 20, 310 and 220.
    const char* text = "0:1:-1:-1:-1:-1:10:20:310:220";
    SetBlock(&d->placement, text);
    Frame()->pendingActivation = 2;
    // A request to maximise is left waiting as well, to show that the stored placement overrules
    // it. Making the frame must still reset both requests to 0, or they would apply to the next
    // window.
    Frame()->maximiseNext = 1;
    CChildFrame* again = app->CreateDocFrame(app->rptTemplate, 2);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsMaximized());
    pui::Placement p = again->GetPlacement();
    EXPECT_EQ(p.left, 10);
    EXPECT_EQ(p.bottom, 220);
    // The placement is used once.
    const char* left = d->placement;
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(Frame()->pendingActivation, 0);
    EXPECT_EQ(Frame()->maximiseNext, 0);
}

TEST_F(AppFrameTest, OpenDocWindowActivatesOrReopens) {
    Script s;
    ASSERT_TRUE(Start());
    DocFrames()[3]->Close();
    ASSERT_EQ(DocFrames().size(), 3u);
    EXPECT_EQ(Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 4), 1);
    auto frames = DocFrames();
    ASSERT_EQ(frames.size(), 4u);
    // The reopened window is the last child, whatever its document number.
    EXPECT_EQ(frames.back()->Caption(), "4: Custom Report");
    EXPECT_EQ(App_DocList()->activeDoc, 4);
    // An open one is only activated.
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 2);
    EXPECT_EQ(DocFrames().size(), 4u);
    EXPECT_EQ(App_DocList()->activeDoc, 2);
}

TEST_F(AppFrameTest, TooLongNameIsRefusedQuietly) {
    Script s;
    ASSERT_TRUE(Start());
    const std::string name(261, 'a');
    // The refusal comes before the program touches the open project: the count of save questions
    // stays at the 1 from start-up, and the four documents stay open.
    EXPECT_EQ(app->OpenOrNewProject(name.c_str()), nullptr);
    EXPECT_EQ(app->askSaveFirst, 1);
    EXPECT_EQ(DocFrames().size(), 4u);
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(AppFrameTest, ImportAndExportCommandsReachTheirSheets) {
    // The commands are asked for their state and not run, so no answers are queued and nothing may
    // be shown.
    Script s;
    ASSERT_TRUE(Start());
    // The import and export sheets serve the Import from and Export to
    // commands and the batch imports.
    for (int id : {32838, 32844, 32836, 32840, 32845, 32841, 32842, 32843, 33022, 32837,
                   32848, 32849, 32851, 32852, 32853, 33037, 33038, 33084, 33085, 33086})
        EXPECT_TRUE(Frame()->QueryCommand(id).enabled) << id;
    EXPECT_TRUE(Frame()->QueryCommand(57600).enabled);
    EXPECT_TRUE(Frame()->QueryCommand(32946).enabled);
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(AppFrameTest, InsertFormSelectFilterOpensTheFormSelectsDialog) {
    Script s;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Frame()->QueryCommand(32923).enabled);
    // Queued before the command runs, because the dialog is answered while RunCommand is still at
    // work.
    s.Press(17971, pui::kIdCancel);
    EXPECT_TRUE(Frame()->RunCommand(32923));
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].caption, "Form Selects (Filters)");
}

TEST_F(AppFrameTest, ImportChecksComeBeforeTheSheet) {
    Script s;
    ASSERT_TRUE(Start());
    // A new project holds no questions, which is what triggers the refusal.
    s.MsgBox(pui::kIdOk);
    const size_t before = s.Shown().size();
    EXPECT_TRUE(Frame()->RunCommand(32838));
    // The refusal is all that comes up: no import sheet follows it.
    ASSERT_EQ(s.Shown().size(), before + 1);
    EXPECT_EQ(s.Last().caption, "Import");
    EXPECT_EQ(s.Last().text, "There are no questions in this project to import data into.");
}

TEST_F(AppFrameTest, DeleteDocumentRefusals) {
    Script s;
    ASSERT_TRUE(Start());
    // The only questionnaire: a beep and the reminder, every time.
    for (int round = 0; round < 2; ++round) {
        // Read again in each round, so the second pass proves that the beep and reminder are
        // repeated.
        const int beeps = pui::BeepCount();
        s.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Frame()->RunCommand(32867));
        EXPECT_EQ(pui::BeepCount(), beeps + 1);
    }
    const std::string onlyQstnr = s.Last().text;
    // The Executive Summary is managed by the program.
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 2);
    // Opening document 2 made it the active one, and the delete command acts on the active
    // document.
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(32867));
    EXPECT_NE(s.Last().text, onlyQstnr);
    EXPECT_EQ(App_DocList()->count, 4);

    // A custom report goes after the question, with an undo step.
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 4);
    // Cancel comes first to show that the count stays at 4; the same command with OK then takes it
    // to 3.
    s.MsgBox(pui::kIdCancel);
    EXPECT_TRUE(Frame()->RunCommand(32867));
    EXPECT_EQ(s.Last().caption, "Document Delete");
    EXPECT_EQ(s.Last().text,
              "You have asked to delete the report Custom Report from this project.  If you just "
              "want to hide it temporarily, then cancel here and close the tabbed window "
              "instead.\r\n\r\nOK to delete the report?");
    EXPECT_EQ(App_DocList()->count, 4);
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(32867));
    EXPECT_EQ(App_DocList()->count, 3);
    EXPECT_EQ(DocFrames().size(), 3u);
    pui::CmdState undo = Frame()->QueryCommand(57643);
    EXPECT_TRUE(undo.enabled);
    EXPECT_NE(undo.text.find("Document Delete"), std::string::npos);
    EXPECT_EQ(Util_PendingErr(), 0);
}

TEST_F(AppFrameTest, UndoItemFollowsTheStack) {
    Script s;
    ASSERT_TRUE(Start());
    // Nothing has been done yet, so the item is disabled and names no step. After a step its text
    // includes that step's name, as in the document delete test.
    pui::CmdState st = Frame()->QueryCommand(57643);
    EXPECT_FALSE(st.enabled);
    EXPECT_EQ(st.text, "&Undo\tCtrl+Z");
}

TEST_F(AppFrameTest, ViewCommandsToggleBarsAndOptions) {
    Script s;
    ASSERT_TRUE(Start());
    // The starting state is read rather than assumed; the command must flip both the tabs and the
    // option flag that records them.
    const bool tabs = Frame()->TabsShown();
    EXPECT_EQ(Frame()->QueryCommand(32990).checked, tabs ? 1 : 0);
    ASSERT_TRUE(Frame()->RunCommand(32990));
    EXPECT_NE(Frame()->TabsShown(), tabs);
    EXPECT_EQ((App_GetOptions()->flags & APP_OPT_DOC_TABS) != 0, !tabs);
    ASSERT_TRUE(Frame()->RunCommand(59393));
    EXPECT_FALSE(Frame()->IsStatusBarShown());
    EXPECT_EQ(Frame()->QueryCommand(59393).checked, 0);
}

TEST_F(AppFrameTest, OneDocumentInstance) {
    auto first = std::make_unique<CZQDoc>();
    EXPECT_EQ(ZQDoc_Get(), first.get());
    auto second = std::make_unique<CZQDoc>();
    EXPECT_EQ(ZQDoc_Get(), second.get());
    // The older object goes first: its destructor must not clear a pointer that already names the
    // newer one.
    first.reset();
    EXPECT_EQ(ZQDoc_Get(), second.get());
    second.reset();
    EXPECT_EQ(ZQDoc_Get(), nullptr);
}

} // namespace

TEST_F(AppFrameTest, AQuestionTextImportAsksBeforeItDeletesQuestionsOnNoTile) {
    Script s;
    ASSERT_TRUE(Start());
    // 1,999 questions that no tile uses and no form answers.
    QST_STORE* store = Qst_ProjectStore();
    for (int i = 0; i < 1999; ++i) {
        QST_RCD q;
        Qst_Init(&q);
        Qst_SetText(&q, "Unplaced", 0);
        ASSERT_GT(Qst_Add(store, &q, 0), 0);
        Qst_ClearRcdPtrs(&q);
    }
    // This count reappears at the start of the message checked below.
    ASSERT_EQ(Qst_Count(store), 1999);
    const std::string path = root + "/docs/one.txt";
    std::ofstream(path) << "How do you rate us?\r\n";
    // No: the import stops before anything changed.
    s.OpenFile(path).MsgBox(pui::kIdNo);
    EXPECT_TRUE(Frame()->RunCommand(33122));
    EXPECT_EQ(s.Last().caption, "Import Text");
    // Searching backwards from position 0 can match only at the start, so this tests the message's
    // opening words and leaves the rest free.
    EXPECT_EQ(s.Last().text.rfind("1999 questions are on no tile of the current questionnaire", 0),
              0u)
        << s.Last().text;
    EXPECT_EQ(Qst_Count(store), 1999);
    EXPECT_EQ(Proj_GetDoc(App_DocList(), 1)->body->count, 0);
    // Yes: the question is imported onto its tile and the others go.
    s.OpenFile(path).MsgBox(pui::kIdYes);
    s.Press(CImpQstScDlg::kTemplate, pui::kIdCancel).MsgBox(pui::kIdYes); // no scales now
    EXPECT_TRUE(Frame()->RunCommand(33122));
    // The 1999 unplaced questions are gone and the one line of the text file remains as a
    // question.
    ASSERT_EQ(Qst_Count(store), 1);
    EXPECT_EQ(Proj_GetDoc(App_DocList(), 1)->body->count, 1);
}

namespace {

TEST_F(AppFrameTest, ChoosingATileInTheObjectTreeSelectsItInItsShownDocument) {
    Script s;
    ASSERT_TRUE(Start());
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = Proj_GetDoc(l, 1);
    QST_STORE* store = Qst_ProjectStore();
    QST_RCD r;
    Qst_Init(&r);
    Qst_SetText(&r, "Age?", 0);
    const int q = Qst_Insert(store, &r, 0, 1);
    ASSERT_GT(q, 0);
    TILE_REF t;
    Tile_NewRef(&t, TILE_KIND_QST, 1, nullptr, store);
    Tile_SetQstNum(&t, q);
    // Inserted behind the last tile, so the new count is also the new tile's number: in an empty
    // body it goes in at 1 and the count becomes 1.
    Tile_Insert(d->body, &t, d->body->count + 1, 0, d->pageGraphics, 1, 1, 1);
    const int tile = d->body->count;
    // The questionnaire is in preview, the report in front of it.
    Doc_SetViewMode(d, DOC_VIEW_PREVIEW, 0);
    Frame()->OpenDocWindow(2);
    // The question and tile were put in directly, so the tree is told which kinds changed and
    // refreshed at once, before its entries are looked up.
    ObjTree_MarkKindsChanged(l, OBJ_BODY_TILES | OBJ_QST);
    ObjTree_RefreshNow();
    pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
    // Entries are found by kind and number together, which keeps a tile and a question with the
    // same number apart.
    pui::TreeCtl::Item entry = Tree_FindEntry(tree, ObjTree_MakeItemData(OBJ_BODY_TILES, tile));
    ASSERT_NE(entry, 0u);
    ASSERT_EQ(tree->GetParentItem(entry), Tree_FindEntry(tree, ObjTree_MakeItemData(OBJ_DOCS, 1)));

    ASSERT_TRUE(tree->ChooseItem(entry));
    // One choice in the tree has to do three things: bring document 1 in front of document 2, take
    // it out of preview, and select this tile alone.
    EXPECT_EQ(l->activeDoc, 1);
    EXPECT_EQ(Frame()->ActiveChild(), DocFrames()[0]);
    EXPECT_EQ(d->viewMode, DOC_VIEW_INLINE);
    EXPECT_EQ(d->body->selCount, 1);
    EXPECT_TRUE(Tile_IsSelected(d->body, tile));
    // The tree marks the question the selected tile asks.
    ObjTree_RefreshNow();
    EXPECT_EQ(tree->GetItemImage(Tree_FindEntry(tree, ObjTree_MakeItemData(OBJ_QST, q))), 6);
    EXPECT_TRUE(s.Shown().empty());
    EXPECT_EQ(App_GetUtil()->ErrStat_HowMany(), 0);
}

} // namespace
