// The data pipe sheet driven through the seam: the source pages' storing
// rules, the checks of OK, where a stored pipe goes, and the field matchups
// page's rows, key, Fill Next and field map.
#include "embedded_fixture.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/projfile.h"
#include "questionnaire/scale_list.h"
#include "questionnaire/scale_map.h"
#include "questionnaire/qst_store.h"
#include "webgen/web_config_pipes.h"

namespace {

using K = pui::GridCtl::CellKind;

TEST_F(EmbeddedTest, PipeOutFileNameGetsTheDelimitersExtension) {
    struct Case {
        const char* typed;
        int delimiter; // entry of the delimiter list
        const char* stored;
    } cases[] = {{"  answers ", 0, "answers.csv"},
                 {"answers", 1, "answers.asc"},
                 {"answers", 3, "answers.asc"},
                 {"answers.txt", 2, "answers.txt"}};
    for (const Case& c : cases) {
        int n = EditPipe(Web(), PIPE_MODE_INSERT, PIPE_LIST_OUT, 0, 1, [&](CWexPipeDlg& s) {
            pui::Dialog& a = s.AsciiPage();
            a.Item(4759).Type(c.typed);
            a.Item(4744).Choose(c.delimiter);
            pui::GridCtl& g = Fields(s);
            // No field names: the first record is data, and a field goes
            // out when its box is ticked. An ASCII pipe-out needs no key.
            EXPECT_EQ(g.GetValue(0, 1), "Field Name");
            s.SetActivePage(0);
            a.Item(4760).Click();
            Fields(s);
            EXPECT_EQ(g.GetValue(0, 1), "Field Out");
            g.ClickCell(RowOf(g, 1), 1);
            Ok(s);
        });
        // A new pipe goes before the one selected.
        EXPECT_EQ(n, 1) << c.typed;
        const DATA_PIPE* p = Out(0);
        EXPECT_STREQ(p->fileName, c.stored) << c.typed;
        ASSERT_EQ(p->itemCount, 1);
        EXPECT_EQ(p->items[0].question, 1);
        EXPECT_EQ(p->items[0].value, 1);
    }
}

TEST_F(EmbeddedTest, OkChecksInOrderAndTurnsToThePageToMend) {
    // A pipe-out name with a folder is refused on the source page; a pipe-in
    // may name a full path but needs a numbered key.
    EditPipe(
        Web(), PIPE_MODE_INSERT, PIPE_LIST_OUT, 0, 1,
        [&](CWexPipeDlg& s) {
            s.AsciiPage().Item(4759).Type("data/answers.csv");
            Ok(s);
            EXPECT_EQ(s.GetActiveIndex(), 0);
            // From the field page, the sheet turns back to the source page.
            Fields(s);
            Ok(s);
            EXPECT_EQ(s.GetActiveIndex(), 0);
            s.Press(pui::kIdCancel);
        },
        2);
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[1].text,
              "Pipe Out files are always in the project folder, so specify name only.");
    EXPECT_EQ(script.Shown()[1].caption, "Piping");
    EXPECT_EQ(Web()->pipeOutCount, 0);

    int n = EditPipe(
        Web(), PIPE_MODE_INSERT, PIPE_LIST_IN, 0, 0,
        [&](CWexPipeDlg& s) {
            s.AsciiPage().Item(4759).Type("/srv/data/people.csv");
            Ok(s);
            // A field without a key: the sheet turns to the field page.
            EXPECT_EQ(s.GetActiveIndex(), 1);
            pui::GridCtl& g = G(s);
            g.TypeCell(RowOf(g, 1), 1, "4");
            g.ChooseCell(RowOf(g, 0, 3), 2, 0);
            g.TypeCell(RowOf(g, 0, 3), 1, "1");
            Ok(s);
        },
        1);
    EXPECT_EQ(script.Shown().back().text,
              "Key is required to be designated and a number supplied for it");
    ASSERT_EQ(n, 1);
    const DATA_PIPE* p = In(0);
    EXPECT_STREQ(p->fileName, "/srv/data/people.csv");
    EXPECT_EQ(p->keyQuestion, 0);
    EXPECT_EQ(p->keyPart, 3);
}

TEST_F(EmbeddedTest, StatusPipeTakesOnlyItsKeyAndStatusFields) {
    int n = EditPipe(
        Web(), PIPE_MODE_INSERT, PIPE_LIST_STATUS, 0, 4,
        [&](CWexPipeDlg& s) {
            pui::Dialog& q = s.SqlPage();
            EXPECT_FALSE(q.Item(4753).IsShown());
            EXPECT_FALSE(q.Item(5041).IsShown());
            q.Item(4638).Type("Driver=SQLite3;Database=/srv/s.db");
            q.Item(4639).Type("status");
            pui::GridCtl& g = Fields(s);
            // The page status row, the unique ID and the answers on the pages:
            // no boxes, no Other texts, no form source.
            EXPECT_EQ(RowTexts(g),
                      (std::vector<std::string>{"-1/0/0", "1/0/0", "2/0/0", "3/0/0", "0/3/0"}));
            EXPECT_EQ(g.GetValue(1, 3), "Page Status Code");
            EXPECT_EQ(g.GetCellKind(1, 2), K::ReadOnly);
            g.TypeCell(1, 1, "PSTATUS");
            g.TypeCell(RowOf(g, 0, 3), 1, "ID");
            g.ChooseCell(RowOf(g, 0, 3), 2, 0);
            g.TypeCell(RowOf(g, 3), 1, "Q3");
            Ok(s);
            EXPECT_EQ(s.GetActiveIndex(), 1);
            g.TypeCell(RowOf(g, 3), 1, "");
            Ok(s);
        },
        1);
    EXPECT_EQ(script.Shown()[1].text,
              "Page Status should only have names for Key and Status fields");
    EXPECT_EQ(n, 1);
    ASSERT_NE(Pipe_Status(Web()), nullptr);
    EXPECT_EQ(Pipe_Status(Web())->itemCount, 2);
    // Editing the status pipe gives position 1.
    EXPECT_EQ(
        EditPipe(Web(), PIPE_MODE_EDIT, PIPE_LIST_STATUS, 0, 0, [&](CWexPipeDlg& s) { Ok(s); }), 1);
}

TEST_F(EmbeddedTest, SwitchToSqlKeepsTheFieldsAndUpdateAllReplacesAlways) {
    DATA_PIPE* old = AddPipe(Web(), 0, "People");
    old->page = 2;
    int n = EditPipe(Web(), PIPE_MODE_EDIT, PIPE_LIST_IN, 0, 0, [&](CWexPipeDlg& s) {
        pui::GridCtl& g = Fields(s);
        EXPECT_EQ(g.GetValue(0, 1), "Field Number");
        g.TypeCell(RowOf(g, 3), 1, "2");
        g.TypeCell(RowOf(g, 0, 3), 1, "1");
        g.ChooseCell(RowOf(g, 0, 3), 2, 0);
        s.SetActivePage(0);
        s.AsciiPage().Item(4753).Click();
        s.DeliverPosted();
        ASSERT_EQ(s.GetPageCount(), 2);
        EXPECT_EQ(s.GetActivePage(), &s.SqlPage());
        pui::Dialog& q = s.SqlPage();
        EXPECT_EQ(q.GetItemText(5041), "People");
        EXPECT_EQ(q.Item(4758).GetCurSel(), 2);
        // The page was built again: its grid is a new one.
        pui::GridCtl& names = Fields(s);
        EXPECT_EQ(names.GetValue(0, 1), "Field Name");
        // The numbers a text-file pipe-in had are no names.
        names.TypeCell(RowOf(names, 3), 1, "RATE");
        names.TypeCell(RowOf(names, 0, 3), 1, "ID");
        s.SetActivePage(0);
        q.Item(4638).Type("Driver=SQLite3;Database=/srv/p.db");
        q.Item(4639).Type("people");
        // There and back again: each click switches once.
        q.Item(4752).Click();
        s.DeliverPosted();
        EXPECT_EQ(s.GetActivePage(), &s.AsciiPage());
        s.AsciiPage().Item(4753).Click();
        s.DeliverPosted();
        EXPECT_EQ(s.GetActivePage(), &s.SqlPage());
        Ok(s);
    });
    ASSERT_EQ(n, 1);
    DATA_PIPE* p = In(0);
    EXPECT_EQ(p->flags & 15, 2u);
    EXPECT_EQ(p->page, 2);
    ASSERT_EQ(p->itemCount, 2);
    EXPECT_STREQ(p->items[0].text, "RATE");

    AddPipe(Web(), 3, "Out");
    EditPipe(Web(), PIPE_MODE_EDIT, PIPE_LIST_OUT, 0, 3, [&](CWexPipeDlg& s) {
        pui::Dialog& q = s.SqlPage();
        q.Item(3388).Click();
        q.Item(4748).Click();
        EXPECT_EQ(q.IsItemChecked(4775), 1);
        EXPECT_FALSE(q.Item(3388).IsEnabled());
        s.Press(pui::kIdCancel);
    });
}

TEST_F(EmbeddedTest, PipeRecordAsRead) {
    // A name runs to 25 characters; bytes 62 and 63 stay as they were; a
    // record with both "update all" and "replace only if empty" reads with
    // the replace rule "always".
    uint8_t raw[DATA_PIPE_SIZE] = {};
    pbase::StoreU32(raw + 4, 3u | PIPE_UPDATE_ALL | PIPE_REPLACE_IF_EMPTY);
    std::memset(raw + 36, 'n', 26);
    raw[62] = 0x5A;
    raw[63] = 0xA5;
    DATA_PIPE rec{};
    Pipe_Decode(raw, rec);
    EXPECT_EQ(std::string(rec.name), std::string(25, 'n'));
    EXPECT_EQ(rec.flags, 3u | PIPE_UPDATE_ALL);
    uint8_t again[DATA_PIPE_SIZE];
    Pipe_Encode(rec, again);
    EXPECT_EQ(again[61], 0);
    EXPECT_EQ(again[62], 0x5A);
    EXPECT_EQ(again[63], 0xA5);
}

TEST_F(EmbeddedTest, WhereStoredPipesGo) {
    for (const char* n : {"A", "B", "C"})
        AddPipe(Web(), 1, n);
    EXPECT_EQ(EditPipe(Web(), PIPE_MODE_INSERT, PIPE_LIST_OUT, 2, 1,
                       [&](CWexPipeDlg& s) {
                           s.AsciiPage().Item(5041).Type("New");
                           s.AsciiPage().Item(4759).Type("n");
                           pui::GridCtl& g = Fields(s);
                           g.TypeCell(RowOf(g, 1), 1, "COL");
                           Ok(s);
                       }),
              3);
    EXPECT_EQ(Names(Web()->pipeOut, Web()->pipeOutCount), "A,B,New,C");
    // A copy goes to the end, its name cut to 25 characters.
    std::snprintf(Out(0)->name, 26, "%s", "abcdefghijklmnopqrstuvwxy");
    Out(0)->fileName = nullptr;
    App_GetUtil()->ShoStrCpy(&Out(0)->fileName, "a.csv");
    int n = EditPipe(Web(), PIPE_MODE_COPY, PIPE_LIST_OUT, 0, 1, [&](CWexPipeDlg& s) {
        EXPECT_EQ(s.AsciiPage().GetItemText(5041), "Copy of abcdefghijklmnopq");
        pui::GridCtl& g = Fields(s);
        g.TypeCell(RowOf(g, 3), 1, "R");
        Ok(s);
    });
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(Out(4)->name, "Copy of abcdefghijklmnopq");
    EXPECT_STREQ(Out(4)->fileName, "a.csv");
    // Cancel stores nothing.
    EXPECT_EQ(EditPipe(Web(), PIPE_MODE_EDIT, PIPE_LIST_OUT, 1, 1,
                       [&](CWexPipeDlg& s) { s.Press(pui::kIdCancel); }),
              0);
    EXPECT_EQ(Web()->pipeOutCount, 5);
}

TEST_F(EmbeddedTest, PipeOutOffersThePagesAndElapsedQuestionsAlways) {
    // The role questions have their scales, as the web survey makes them.
    ASSERT_EQ(AddQ("Pages", ScaleOf(SC_WRITTEN)), 5);
    ASSERT_EQ(AddQ("Elapsed", ScaleOf(SC_NUMBERS)), 6);
    Store()->webPagesQst = 5;
    Store()->elapsedQst = 6;
    EditPipe(Web(), PIPE_MODE_INSERT, PIPE_LIST_OUT, 0, 3, [&](CWexPipeDlg& s) {
        pui::GridCtl& g = Fields(s);
        EXPECT_GT(RowOf(g, 5), 0);
        EXPECT_GT(RowOf(g, 6), 0);
        EXPECT_EQ(RowOf(g, 4), 0);    // on no page
        EXPECT_EQ(RowOf(g, 0, 1), 0); // the form source is never offered
        s.Press(pui::kIdCancel);
    });
    EditPipe(Web(), PIPE_MODE_INSERT, PIPE_LIST_IN, 0, 2, [&](CWexPipeDlg& s) {
        pui::GridCtl& g = Fields(s);
        EXPECT_EQ(RowOf(g, 5), 0);
        EXPECT_EQ(RowOf(g, 6), 0);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(EmbeddedTest, SeparateBoxesGiveOneRowPerBox) {
    EditPipe(Web(), PIPE_MODE_INSERT, PIPE_LIST_IN, 0, 2, [&](CWexPipeDlg& s) {
        pui::GridCtl& g = Fields(s);
        EXPECT_GT(RowOf(g, 2), 0);
        EXPECT_EQ(RowOf(g, 2, 0, 1), 0);
        s.SetActivePage(0);
        s.SqlPage().Item(4754).Click();
        Fields(s);
        const int box1 = RowOf(g, 2, 0, 1), box2 = RowOf(g, 2, 0, 2);
        ASSERT_GT(box1, 0);
        ASSERT_GT(box2, 0);
        EXPECT_EQ(g.GetValue(box1, 4), "Fruit");
        EXPECT_EQ(g.GetValue(box2, 4), "");
        // Single boxes are never the key and carry no map.
        EXPECT_EQ(g.GetCellKind(box1, 2), K::ReadOnly);
        EXPECT_EQ(g.GetCellKind(box1, 8), K::ReadOnly);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(EmbeddedTest, KeyFillNextAndEmptyPipeOut) {
    EditPipe(Web(), PIPE_MODE_INSERT, PIPE_LIST_IN, 0, 0, [&](CWexPipeDlg& s) {
        pui::GridCtl& g = Fields(s);
        ASSERT_GE(g.GetRowCount(), 5);
        // The multi-answer checkbox answer cannot be the key.
        EXPECT_EQ(g.GetCellKind(RowOf(g, 2), 2), K::ReadOnly);
        g.ChooseCell(RowOf(g, 1), 2, 0);
        g.ChooseCell(RowOf(g, 3), 2, 0);
        EXPECT_EQ(g.GetValue(RowOf(g, 1), 2), "-1");
        EXPECT_EQ(g.GetValue(RowOf(g, 3), 2), "0");
        EXPECT_EQ(s.Work()->keyQuestion, 3);

        g.SetCurrentCell(1, 1);
        s.FieldsPage().FillNext();
        EXPECT_EQ(g.GetValue(1, 1), "");
        g.SetValue(1, 1, "7");
        g.SetValue(3, 1, " 9 ");
        g.SetCurrentCell(4, 1);
        s.FieldsPage().FillNext();
        EXPECT_EQ(g.GetValue(4, 1), "10");
        int r = 0, c = 0;
        g.GetCurrentCell(r, c);
        EXPECT_EQ(r, 5);
        s.Press(pui::kIdCancel);
    });
    EditPipe(
        Web(), PIPE_MODE_INSERT, PIPE_LIST_OUT, 0, 1,
        [&](CWexPipeDlg& s) {
            s.AsciiPage().Item(4759).Type("out");
            s.AsciiPage().Item(4760).Click();
            Fields(s);
            Ok(s);
            s.Press(pui::kIdCancel);
        },
        1);
    EXPECT_EQ(script.Shown().back().text, "No question-fields are designated to be piped.");
}

TEST_F(EmbeddedTest, FieldMapCountsTheFieldsInItemOrder) {
    DATA_PIPE* in = AddPipe(Web(), 0, "In");
    EditPipe(Web(), PIPE_MODE_EDIT, PIPE_LIST_IN, 0, 0, [&](CWexPipeDlg& s) {
        pui::GridCtl& g = Fields(s);
        g.TypeCell(RowOf(g, 3), 1, "9");
        g.TypeCell(RowOf(g, 0, 3), 1, "4");
        s.FieldsPage().StoreItems();
        const std::string map = s.FieldsPage().FieldMapText();
        const SCALE_RCD* sc = Scale_GetRecord(Store()->scales, ScaleOf(SC_RATING));
        char rating[64];
        std::snprintf(rating, sizeof rating, "Rating number from %d to %d", sc->rateMin,
                      sc->rateMax);
        EXPECT_EQ(map,
                  "Field\tQNum\tQuestion Text\tScale Name\tAnswer Values (no response blank)\r\n"
                  "1\tQ0003\tRating\t" +
                      std::string(sc->name) + "\t" + rating +
                      "\r\n"
                      "2\tFID\tForm unique ID\t\tID like 758v-hrc6-39v\r\n");
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(in->itemCount, 0);
}

TEST_F(EmbeddedTest, ScaleMapsOfTheCurrentRow) {
    int stored = 0;
    EditPipe(Web(), PIPE_MODE_INSERT, PIPE_LIST_OUT, 0, 3, [&](CWexPipeDlg& s) {
        pui::GridCtl& g = Fields(s);
        pui::Dialog& f = s.FieldsPage();
        const int row = RowOf(g, 3);
        // A form field takes no map; the rating does.
        g.SetCurrentCell(RowOf(g, 0, 3), 1);
        EXPECT_EQ(f.Item(4733).GetCount(), 0);
        EXPECT_FALSE(f.Item(4735).IsEnabled());
        g.SetCurrentCell(row, 1);
        ASSERT_EQ(f.Item(4733).GetCount(), 1);
        EXPECT_EQ(f.Item(4733).GetItemText(0), "Scale's normal numbers and labels");
        EXPECT_FALSE(f.Item(4737).IsEnabled());
        script.Dialog(1323, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(3631).Type("Codes");
            d.Grid(3628).TypeCell(1, 2, "low");
            d.Press(pui::kIdOk);
        });
        f.Item(4735).Click();
        stored = std::atoi(g.GetValue(row, 8).c_str());
        EXPECT_GT(stored, 0);
        EXPECT_EQ(f.Item(4733).GetCount(), 2);
        EXPECT_EQ(f.Item(4733).GetCurSel(), 1);
        EXPECT_TRUE(f.Item(4737).IsEnabled());
        // Deleting takes the map off the scale at once.
        f.Item(4737).Click();
        EXPECT_EQ(g.GetValue(row, 8), "");
        EXPECT_EQ(f.Item(4733).GetCount(), 1);
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Scale_GetImpExpMap(Scale_GetRecord(Store()->scales, ScaleOf(SC_RATING)), stored),
              nullptr);
}

// The connection text of a database pipe never reaches the project file in
// the clear; the survey configuration gets it open.
TEST_F(EmbeddedTest, ConnectionTextIsStoredProtected) {
    DATA_PIPE* p = AddPipe(Web(), 3, "Db");
    const char* conn = "Driver=PostgreSQL;Server=db;Uid=ann;Pwd=Secret-42";
    ASSERT_EQ(Pipe_SetConnection(p, conn), 0);
    App_GetUtil()->ShoStrCpy(&p->table, "answers");
    EXPECT_EQ(std::string(p->connection).find("Secret-42"), std::string::npos);
    // A clear text, as an older file holds it.
    DATA_PIPE* older = AddPipe(Web(), 3, "Older");
    App_GetUtil()->ShoStrCpy(&older->connection, "Dsn=old;Pwd=Older-7");
    App_GetUtil()->ShoStrCpy(&older->table, "t");
    std::string desc(200, '\0');
    Web_DescribePipe(p, 1, desc.data(), 200);
    EXPECT_EQ(desc.find("Secret"), std::string::npos);

    const std::string path = DataDir() + "/pipes.zq5";
    ASSERT_TRUE(pbase::CreateDir(DataDir()));
    ASSERT_EQ(Proj_SaveAs(path.c_str(), nullptr, 0, 0), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pbase::ReadFileBytes(path, bytes));
    const std::string file(bytes.begin(), bytes.end());
    EXPECT_EQ(file.find("Secret-42"), std::string::npos);
    EXPECT_EQ(file.find("Older-7"), std::string::npos);

    RCD_FILE ctx{};
    PROJ_FILE_HDR hdr{};
    int outcome = 0, readOnly = 0;
    ASSERT_TRUE(Proj_ValidateOpen(path.c_str(), nullptr, &ctx, &outcome, &readOnly, &hdr));
    ASSERT_EQ(Proj_OpenConvert(path.c_str(), nullptr, &ctx, outcome, readOnly, &hdr), 1);
    ASSERT_NE(Web(), nullptr);
    ASSERT_EQ(Web()->pipeOutCount, 2);
    std::string lines, path2;
    ASSERT_EQ(Web_FormatPipeLines(Out(0), 1, Web(), &lines, &path2), 0);
    EXPECT_NE(lines.find(std::string("SQL_Conn=\"") + conn + "\""), std::string::npos) << lines;
    ASSERT_EQ(Web_FormatPipeLines(Out(1), 2, Web(), &lines, &path2), 0);
    EXPECT_NE(lines.find("SQL_Conn=\"Dsn=old;Pwd=Older-7\""), std::string::npos) << lines;
}

} // namespace
