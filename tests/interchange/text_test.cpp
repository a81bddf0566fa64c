// The question text import and the Import Questionnaire commands in the
// running program.
#include "import_fixture.h"

#include "interchange_ui/imp_qstsc_dlg.h"
#include "project/docaccess.h"

namespace {

// Brings questions in from text and XML files, first by calling the importer directly and then
// through the program's commands. The direct tests write a small file, run the import on the
// fixture's document and look at the tiles, the question store, the message and the undo stack;
// the matchup dialog then works on the import record that the run left behind. The command tests
// queue their answers in the script before they start a command, because the dialogs are modal and
// are answered while the command is still running.
struct TextImport : ImportTest {
    // The record of the previous run is released before it is set up afresh, so one test can
    // import several times. msg is emptied first, so an empty msg afterwards means this run
    // reported nothing.
    int Run(const std::string& text, int pos = 0) {
        QImp_Free(&imp);
        Imp_InitQstnrImportOpts(&imp);
        msg[0] = 0;
        return Qst_ImportTextFile(Doc(), &imp, Write(text, "in.txt").c_str(), pos, 0, msg);
    }
    char msg[400] = {};
};

// CR LF, LF and a lone CR all end a line. An empty line makes no question and a last line without
// an ending still counts, so the first file gives three questions and the second four.
TEST_F(TextImport, LinesBecomeQuestions) {
    struct Case {
        std::string file;
        std::vector<std::string> questions;
    } cases[] = {
        {"One\r\nTwo\r\n\r\nThree\r\n", {"One", "Two", "Three"}},
        {"A\nB\nC\nD", {"A", "B", "C", "D"}},
        {"Old Mac\rStyle\r", {"Old Mac", "Style"}},
    };
    for (const Case& c : cases) {
        Reset(0);
        EXPECT_EQ(Run(c.file), 0);
        EXPECT_STREQ(msg, "");
        ASSERT_EQ(Body()->count, int(c.questions.size())) << c.file;
        for (size_t i = 0; i < c.questions.size(); ++i) {
            EXPECT_EQ(Kind(int(i) + 1), TILE_KIND_QST);
            EXPECT_EQ(QText(QOf(int(i) + 1)), c.questions[i]);
            EXPECT_EQ(Qst_Get(Store(), QOf(int(i) + 1))->scale, 0);
        }
        EXPECT_EQ(imp.textImport, 1);
        EXPECT_EQ(imp.itemCount, int(c.questions.size()));
        EXPECT_EQ(imp.stepCount, int(c.questions.size()));
    }
    // The last file made two questions, and a single Undo brings the count from 2 to 0, so a run
    // is one undo step even when it adds several questions.
    ASSERT_TRUE(Undo_CanUndo(Undo_GetStack()));
    EXPECT_EQ(Undo_Undo(Undo_GetStack()), 0);
    EXPECT_EQ(Body()->count, 0);
}

// An empty file and one of 50001 characters both return 3 and leave neither tiles nor an undo
// step; 50000 is the largest size accepted.
TEST_F(TextImport, FilesOutsideTheLimitsChangeNothing) {
    for (const std::string& file : {std::string(), std::string(50001, 'x')}) {
        EXPECT_EQ(Run(file), 3) << file.size();
        EXPECT_EQ(Body()->count, 0);
        EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
    }
    EXPECT_EQ(Run(std::string(50000, 'x')), 0);
    EXPECT_EQ(Body()->count, 1);
}

TEST_F(TextImport, LongLinesAreCutAndTheLimitStops) {
    EXPECT_EQ(Run(std::string(2500, 'w') + "\r\n"), 0);
    EXPECT_STREQ(
        msg, "Import completed\r\n1 questions truncated at the question limit of 2000 characters");
    EXPECT_EQ(QText(QOf(1)).size(), 2000u);
    EXPECT_EQ(std::string(Qst_GetRptLabel(Qst_Get(Store(), QOf(1)), 0, 1)).size(), 200u);

    Reset(0);
    while (Qst_Count(Store()) > 0)
        Qst_Delete(Store(), Qst_Count(Store()));
    // 1999 questions leave room for one more, so "a" is stored as number 2000 and "b" to "e" are
    // dropped. The existing questions get a tile each, which keeps tile and question numbers equal
    // and lets QOf(2000) find the new one.
    AddQuestions(1999);
    for (int q = 1; q <= 1999; ++q)
        AddTile(0, q);
    EXPECT_EQ(Run("a\r\nb\r\nc\r\nd\r\ne\r\n"), 0);
    EXPECT_STREQ(msg, "Import stopped because maximum 2000 questions reached");
    EXPECT_EQ(Qst_Count(Store()), 2000);
    EXPECT_EQ(QText(QOf(2000)), "a");
}

TEST_F(TextImport, TheMatchupInItsTextFormMakesTextTiles) {
    ASSERT_EQ(Run("Heading only\r\nA question\r\n"), 0);
    const int likes = Checkboxes("Likes", {"Yes", "No"});
    // Queued before DoModal, which returns after the dialog has closed; the handler runs inside
    // that call.
    script.Dialog(CImpQstScDlg::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetText(), "Text Questionnaire Import Scale Setting");
        EXPECT_FALSE(d.Item(CImpQstScDlg::kSkip).IsShown());
        EXPECT_FALSE(d.Item(CImpQstScDlg::kImpInfo).IsShown());
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kItemText), "Heading only");
        const std::vector<std::string> rows = Rows(d, CImpQstScDlg::kScales);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), "Text tile - no scale");
        // The first item gives up being a question, so no scale applies and copying is disabled.
        // The same list takes a scale number on the next step.
        ChooseData(d, CImpQstScDlg::kScales, kQImpTextTileChoice);
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kScaleDef), "Not applicable");
        EXPECT_FALSE(d.Item(CImpQstScDlg::kCopy).IsEnabled());
        d.Press(CImpQstScDlg::kNext);
        ChooseData(d, CImpQstScDlg::kScales, likes);
        w.Press(pui::kIdOk);
    });
    CImpQstScDlg dlg(Frame(), &imp, Doc());
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    // OK carries out both choices: the heading's question is gone from the store and its text sits
    // in an inline tile, which leaves one question, on tile 2.
    EXPECT_EQ(Kind(1), TILE_KIND_INLINE);
    EXPECT_EQ(GraphicText(1), "Heading only");
    EXPECT_EQ(Kind(2), TILE_KIND_QST_BOXES);
    EXPECT_EQ(Qst_Get(Store(), QOf(2))->scale, likes);
    EXPECT_EQ(Qst_Count(Store()), 1);
}

using Commands = ImportTest;

TEST_F(Commands, XmlFileThroughTheMatchup) {
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    for (int command : {33122, 33123})
        EXPECT_TRUE(Frame()->QueryCommand(command).enabled) << command;
    // Made before the import so that the answers named in the file find an existing scale and the
    // matchup has nothing left to ask.
    const int a = Checkboxes("Unique A", {"a1", "a2"});
    const std::string path =
        Write(Root(Qst("Imported", "   <Answers>[Unique A] = a1; a2</Answers>\r\n")));
    script.OpenFile(path).Dialog(CImpQstScDlg::kTemplate, [&](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(CImpQstScDlg::kStepLabel),
                  "All tiles matched scales unambiguously");
        w.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Frame()->RunCommand(33123));
    ASSERT_EQ(Body()->count, 1);
    EXPECT_EQ(Qst_Get(Store(), QOf(1))->scale, a);
    EXPECT_EQ(Kind(1), TILE_KIND_QST_BOXES);
    // A refused file says why and makes nothing.
    script.OpenFile(Write(Root("<Page>0\r\n</Page>\r\n"))).MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(33123));
    EXPECT_EQ(script.Last().caption, "Import XML Questionnaire");
    EXPECT_EQ(Body()->count, 1);
}

TEST_F(Commands, TextFileBeforeTheSelectedTile) {
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    AddQuestions(2);
    Paper({{1, 2}});
    // Tile 2 is the insertion point: Q1 stays first, the two new questions take tiles 2 and 3, and
    // Q2 moves to 4.
    Tile_Select(Body(), 2, 0, 1);
    script.OpenFile(Write("New one\r\nNew two\r\n", "in.txt"))
        .MsgBox(pui::kIdYes)
        .Dialog(CImpQstScDlg::kTemplate,
                [&](pui::TopWnd& w) {
                    pui::Dialog& d = *w.AsDialog();
                    d.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(33122));
    ASSERT_EQ(Body()->count, 4);
    EXPECT_EQ(QText(QOf(2)), "New one");
    EXPECT_EQ(QText(QOf(3)), "New two");
    EXPECT_EQ(QText(QOf(4)), "Q2");
    bool asked = false;
    for (const auto& r : script.Shown())
        if (r.kind == pui::RequestKind::MessageBox && r.caption == "Import Text")
            asked = r.text == "Imported questions will be added before the selected tile.\r\n\r\n"
                              "Yes to do so, No to insert at end or Cancel to stop import";
    EXPECT_TRUE(asked);
}

// "No" (at the end) in a paged survey puts the questions on the last page
// that is answered, before the closing page that only thanks; one Undo takes
// the whole import back.
TEST_F(Commands, XmlAtTheEndOfAPagedSurvey) {
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    AddQuestions(2);
    // The 0 puts a text tile alone on page 3. The role check below makes sure the program takes it
    // for the closing page, or the test would prove nothing.
    Paged({{1}, {2}, {0}});
    ASSERT_EQ(Doc_PageRole(Doc(), 3), 5);
    Tile_Select(Body(), 1, 0, 1);
    std::string file;
    for (int i = 1; i <= 3; ++i)
        file += Qst("New " + std::to_string(i));
    script.OpenFile(Write(Root(file)))
        .MsgBox(pui::kIdNo)
        .Dialog(CImpQstScDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdOk); })
        .MsgBox(pui::kIdOk); // steps left without a scale
    EXPECT_TRUE(Frame()->RunCommand(33123));
    ASSERT_EQ(Body()->count, 6);
    // Tile 3 is New 1, tile 4 New 2 and tile 5 New 3; the closing text is pushed from tile 3 to 6
    // but stays on page 3.
    for (int t = 3; t <= 5; ++t) {
        EXPECT_EQ(QText(QOf(t)), "New " + std::to_string(t - 2)) << t;
        EXPECT_EQ(Tile_GetPageOf(Body(), t), 2) << t;
    }
    EXPECT_EQ(Kind(6), TILE_KIND_INLINE);
    EXPECT_EQ(Tile_GetPageOf(Body(), 6), 3);
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    EXPECT_EQ(Body()->count, 3);
    EXPECT_EQ(Qst_Count(Store()), 2);
}

// The matchup makes a scale for each of six imported questions, more than
// the five undo levels: the import is still one step, and one Undo takes
// the questions and their new scales back.
TEST_F(Commands, AnImportWhoseMatchupMakesSixScalesIsOneUndoStep) {
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    AddQuestions(1);
    Paper({{1}});
    // The scale list may be null while there are no scales, so null counts as 0 here and again
    // after the Undo.
    const int scales = Store()->scales ? Store()->scales->count : 0;
    std::string file;
    // The first label differs in each definition (a1, a2 and so on), so no question can reuse the
    // scale made for another.
    for (int i = 1; i <= 6; ++i)
        file += Qst("New " + std::to_string(i),
                    "   <Checkboxes>   <Name>Made " + std::to_string(i) + "</Name><L>a" +
                        std::to_string(i) + "</L><L>b</L>\r\n   </Checkboxes>\r\n");
    script.OpenFile(Write(Root(file))).Dialog(CImpQstScDlg::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        for (int step = 0; step < 6; ++step) {
            const std::string item = d.GetItemText(CImpQstScDlg::kItemText);
            // Insert opens a dialog of its own, whose answer has to be waiting before the button
            // is pressed.
            script.Dialog(0, [](pui::TopWnd& e) { e.Press(pui::kIdOk); });
            EXPECT_TRUE(d.Press(CImpQstScDlg::kInsert)) << item;
            EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
            // Next on the last item leaves the text as it was. The six texts differ, so an
            // unchanged one means there is nothing further to step to.
            if (d.GetItemText(CImpQstScDlg::kItemText) == item) break;
        }
        w.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Frame()->RunCommand(33123));
    EXPECT_EQ(script.Pending(), 0u);
    ASSERT_EQ(Body()->count, 7);
    ASSERT_EQ(Store()->scales->count, scales + 6);
    // New scales are numbered after the existing ones, so a number above the old count must be one
    // of the six.
    for (int t = 2; t <= 7; ++t)
        EXPECT_GT(Qst_Get(Store(), QOf(t))->scale, scales) << t;
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    EXPECT_EQ(Body()->count, 1);
    EXPECT_EQ(Qst_Count(Store()), 1);
    EXPECT_EQ(Store()->scales ? Store()->scales->count : 0, scales);
}

} // namespace
