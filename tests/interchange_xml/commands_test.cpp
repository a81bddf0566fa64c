// Document > Publish Questionnaire > Text File, Text to Clipboard and XML
// File in the running program, with the XML options dialog.
#include "../app_frame/app_fixture.h"

#include "interchange_ui/xml_pub_dlg.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_listops.h"

namespace {

using pui::testing::Script;

// Runs the publish commands through the program's main frame and checks the file, the clipboard
// and the message boxes that result. Each test starts the program, opens document 1 and adds a
// question tile, since the commands need tiles to work on. Answers to dialogs are queued in a
// Script before the command that will ask for them. The commands are 33093 for the text file,
// 33094 for the clipboard and 33120 for XML.
class PublishCommands : public AppFrameTest {
protected:
    DOCUMENT* Qstnr() { return Proj_GetDoc(App_DocList(), 1); }
    // Ends the questionnaire's body with a question tile asking a new
    // question on a written scale.
    void AddQuestion(const char* text) {
        QST_STORE* store = Qst_ProjectStore();
        QST_RCD q;
        Qst_Init(&q);
        q.scale = 1;
        Qst_SetText(&q, text, 0);
        const int n = Qst_Insert(store, &q, 0, 1);
        ASSERT_GT(n, 0);
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, store);
        // The number is only known once the question has been inserted, so the question goes into
        // the store before its tile is made.
        r.qst->qstNum = int16_t(n);
        ASSERT_GT(Tile_Insert(Qstnr()->body, &r, 0, 0, Qstnr()->pageGraphics, 1, 1, 0), 0);
    }
    bool Enabled(int command) { return Frame()->QueryCommand(command).enabled; }
};

TEST_F(PublishCommands, EnabledForAQuestionnaireWithTiles) {
    Script s;
    ASSERT_TRUE(Start());
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    // Whether the new document already has tiles is not assumed: the commands must be enabled
    // exactly when it has some.
    const bool tiles = Qstnr()->body->count > 0;
    for (int command : {33093, 33094, 33120})
        EXPECT_EQ(Enabled(command), tiles) << command;
    AddQuestion("Why?");
    for (int command : {33093, 33094, 33120})
        EXPECT_TRUE(Enabled(command)) << command;
    // A report is not published as a questionnaire.
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 2);
    for (int command : {33093, 33094, 33120})
        EXPECT_FALSE(Enabled(command)) << command;
}

TEST_F(PublishCommands, XmlFileThroughTheOptions) {
    Script s;
    ASSERT_TRUE(Start());
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    AddQuestion("Why & how?");
    const std::string path = DataDir() + "/q.xml";
    s.SaveFile(path).Dialog(CXmlPubQst::kTemplate, [](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.IsItemChecked(CXmlPubQst::kDescriptions), 1);
        EXPECT_EQ(d.IsItemChecked(CXmlPubQst::kAll), 1);
        EXPECT_EQ(d.IsItemChecked(CXmlPubQst::kByPages), 1);
        // "Selected" is offered only with a selection.
        EXPECT_FALSE(d.Item(CXmlPubQst::kSelected).IsEnabled());
        EXPECT_TRUE(d.Item(CXmlPubQst::kTranslation).IsEnabled());
        // The clicks build on each other. Translation ticks "by pages" and locks it, Descriptions
        // unlocks it, and Full clears it. Full comes last, so the publish below uses full
        // definitions without pages.
        struct {
            int radio, byPages;
            bool enabled;
        } clicks[] = {{CXmlPubQst::kSamples, 0, true},
                      {CXmlPubQst::kTranslation, 1, false},
                      {CXmlPubQst::kDescriptions, 1, true},
                      {CXmlPubQst::kFull, 0, true}};
        for (const auto& c : clicks) {
            EXPECT_TRUE(d.Press(c.radio));
            EXPECT_EQ(d.IsItemChecked(CXmlPubQst::kByPages), c.byPages) << c.radio;
            EXPECT_EQ(d.Item(CXmlPubQst::kByPages).IsEnabled(), c.enabled) << c.radio;
        }
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(33120));
    EXPECT_EQ(s.Last().caption, "Publish");
    EXPECT_EQ(s.Last().text, path + " published successfully.");
    std::string file;
    ASSERT_TRUE(pbase::ReadFileText(path, file));
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // beginning of the file.
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
                         "<ZentriqQuestionnaire_1>\r\n\r\n",
                         0),
              0u);
    EXPECT_NE(file.find("<Question>\r\nWhy &amp; how?\r\n   <Text>   <Name>"), std::string::npos)
        << file;
    EXPECT_EQ(file.find("<Page>"), std::string::npos); // full definitions: not by pages

    // "Selected" with a selection; cancelling the save dialog publishes nothing.
    Tile_Select(Qstnr()->body, Qstnr()->body->count, 0, 1);
    s.SaveFile(path).Dialog(CXmlPubQst::kTemplate, [](pui::TopWnd& w) {
        EXPECT_TRUE(w.AsDialog()->Item(CXmlPubQst::kSelected).IsEnabled());
        w.Press(pui::kIdCancel);
    });
    EXPECT_TRUE(Frame()->RunCommand(33120));
    // Only the save dialog is answered this time. The options dialog must not appear, as nothing
    // is queued for it.
    s.Cancel(pui::RequestKind::SaveFile);
    EXPECT_TRUE(Frame()->RunCommand(33120));
    // Nothing left over means that each queued answer was asked for.
    EXPECT_EQ(s.Pending(), 0u);
    EXPECT_EQ(Util_PendingErr(), 0);
}

TEST_F(PublishCommands, TextFileAndClipboard) {
    Script s;
    ASSERT_TRUE(Start());
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    AddQuestion("Name?");
    const std::string path = DataDir() + "/q.txt";
    s.SaveFile(path);
    EXPECT_TRUE(Frame()->RunCommand(33093));
    std::string file;
    ASSERT_TRUE(pbase::ReadFileText(path, file));
    EXPECT_NE(file.find("Name?\r\n________________\r\n\r\n"), std::string::npos) << file;
    EXPECT_TRUE(Frame()->RunCommand(33094));
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    // The clipboard must hold the same text as the file, line ends included.
    EXPECT_EQ(clip.Text(), file);
    // A file that cannot be written: the file error box, and nothing else.
    s.SaveFile(root + "/missing/q.txt").MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(33093));
    EXPECT_EQ(s.Last().caption, "File Error");
    EXPECT_NE(s.Last().text.find("publishing text file"), std::string::npos) << s.Last().text;
    EXPECT_EQ(Util_PendingErr(), 0);
}

} // namespace
