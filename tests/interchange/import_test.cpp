// The questionnaire XML import: what the reader and the parse refuse before
// anything is made, and the tiles, questions and grids it makes.
#include "import_fixture.h"

#include "project/websettings.h"
#include "questionnaire/qst_edit.h"

namespace {

using Reading = ImportTest;

// Runs each unusable file through Import and compares the first line of the message, as the
// following lines may carry details of the place. The cases share one document without a reset:
// this works because a refusal leaves no tile, question or undo level, and the checks inside the
// loop would show a leftover from an earlier case. Several files put a good question before the
// bad element, which proves that the whole file is judged before the first tile is made.
TEST_F(Reading, RefusalsCreateNothing) {
    struct Case {
        std::string file, head;
    } cases[] = {
        {"", "The XML file is empty"},
        {"<Questionnaire>\r\n</Questionnaire>\r\n",
         "The file is not a recognized Zentriq XML file"},
        {Root(Qst("One") + "< Question>\r\nTwo\r\n</Question>\r\n"),
         "Illegal blank or new line in XML element found in"},
        {Root(Qst("One") + "<Question>\r\nTwo\r\n</ Question>\r\n"),
         "Illegal blank or new line in XML element found in"},
        {Root("<Page>0\r\n" + Qst("One") + "</Page>\r\n"), "The <Page> number is not usable:"},
        {Root("<Grid />\r\n"), "XML Grid element is not usable"},
        {Root(""), "There were no tiles to be imported from this XML file or the XML was unusable"},
        // An element error in the middle stops the parse before any tile is made.
        {Root(Qst("One") + "<Other>\r\nx\r\n</Other>\r\n" + Qst("Three")),
         "This XML element unexpected or is not usable:"},
        {Root(Qst("One") + "<Question a=\"1\">\r\nTwo\r\n</Question>\r\n"),
         "XML has unexpected attributes:"},
        {Root(Qst("One", "   <Colours>red</Colours>\r\n")), "Scale XML not usable:"},
        {Root(Qst("One", "   <Ratings>5 to 1<Name>R</Name></Ratings>\r\n")),
         "Scale XML not usable:"},
        {Root("<InlineText>\r\nText\r\n<L>x</L></InlineText>\r\n"), "XML not usable:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Head(Import(c.file)), c.head) << c.file;
        EXPECT_EQ(Body()->count, 0) << c.file;
        EXPECT_EQ(Qst_Count(Store()), 0) << c.file;
        EXPECT_FALSE(Undo_CanUndo(Undo_GetStack())) << c.file;
    }
    // The excerpt quotes the place of the blank.
    const std::string m = Import(Root(Qst("One") + "< Question>\r\nTwo\r\n</Question>\r\n"));
    // The excerpt turns each run of line ends into one blank. The \r\n\r\n between "</Question>"
    // and "< Question>" becomes the blank after "...ion>", and the \r\n before "Two" becomes
    // another.
    EXPECT_NE(m.find("\r\n...ion> < Question> Two..."), std::string::npos) << m;
}

TEST_F(Reading, AFileOverTheSizeLimitIsRefusedUnread) {
    const std::string p = Path("big.xml");
    {
        std::ofstream f(p, std::ios::binary);
        // Seeking to the limit and writing one byte makes a file of kQImpFileMax + 1 bytes, the
        // smallest size over the limit, without building the content in memory. The block closes
        // the stream, so the full size is on disk before the reader looks.
        f.seekp(kQImpFileMax);
        f.put('x');
    }
    note[0] = message[0] = 0;
    // Called directly, since Import would write its own text to in.xml. The refusal comes as a
    // message with return code 0, not as a failure code.
    EXPECT_EQ(QImp_ReadXmlFile(&imp, Doc(), p.c_str(), note, message), 0);
    EXPECT_NE(std::string(message).find("too large"), std::string::npos) << message;
    const char* text = imp.fileText;
    // A null text shows that the size was tested before the content was loaded.
    EXPECT_EQ(text, nullptr);
    // Removed at once because of its size.
    std::remove(p.c_str());
}

// Imports the same kind of element into two documents. On paper, fixed texts go to the page
// graphics and each one is moved 200 units right and down, so that they do not cover each other.
// In a web survey they are refused.
TEST_F(Reading, PageTextsStepDownThePageButNotInAWebSurvey) {
    const std::string three = Root("<Page>1\r\n<FixedText>\r\nA\r\n</FixedText>\r\n"
                                   "<FixedText>\r\nB\r\n</FixedText>\r\n"
                                   "<FixedText>\r\nC\r\n</FixedText>\r\n</Page>\r\n");
    EXPECT_EQ(Import(three), "");
    TILE_LIST* pages = Doc()->pageGraphics;
    ASSERT_EQ(pages->count, 3);
    for (int n = 1; n <= 3; ++n) {
        TILE_REF r = Tile(n, pages);
        // Text n sits at (n - 1) * 200 in both directions: A at 0, B at 200, C at 400.
        EXPECT_EQ(Tile_GetPosPtr(&r)->left, (n - 1) * 200);
        EXPECT_EQ(Tile_GetPosPtr(&r)->top, (n - 1) * 200);
        EXPECT_EQ(GraphicText(n, pages), std::string(1, char('A' + n - 1)));
    }
    Reset(2);
    EXPECT_EQ(Import(Root(Qst("One") + "<FixedText>\r\nA\r\n</FixedText>\r\n")),
              "Web surveys do not allow <FixedText> tiles.\r\nPlease remove them or convert "
              "them\r\nto <InlineText> before importing");
    // The question ahead of the fixed text is not made either, so the refusal covers the whole
    // file.
    EXPECT_EQ(Body()->count, 0);
}

using Creating = ImportTest;

// Follows one file with a text, a question and a grid through the tiles, the stored questions and
// the items kept in imp. Tiles count from 1 and items from 0, so the question is tile 2 but item
// 1.
TEST_F(Creating, TextsQuestionsAndGridsInFileOrder) {
    const std::string file =
        Root("<InlineText>\r\nWelcome &amp; thanks\r\n</InlineText>\r\n\r\n" +
             Qst("  Why?  ", "   <Answers>?</Answers>\r\n") +
             "<Grid>\r\nRate\r\n   <Row>Speed</Row>\r\n   <Row>About us<Heading /></Row>\r\n"
             "   <Row>Price</Row>\r\n   <Column>Now\r\n      <Answers>?</Answers>\r\n"
             "   </Column>\r\n   <Column>Then\r\n   </Column>\r\n</Grid>\r\n");
    EXPECT_EQ(Import(file), "");
    ASSERT_EQ(Body()->count, 3);
    EXPECT_EQ(Kind(1), TILE_KIND_INLINE);
    EXPECT_EQ(GraphicText(1), "Welcome & thanks");
    ASSERT_EQ(Kind(2), TILE_KIND_QST);
    EXPECT_EQ(QText(QOf(2)), "  Why?"); // trailing blanks go with the line end
    // An answers part holding just "?" leaves the question without a scale.
    EXPECT_EQ(Qst_Get(Store(), QOf(2))->scale, 0);
    ASSERT_EQ(Kind(3), TILE_KIND_GRID);
    TILE_REF g = Tile(3);
    const GRID_RCD* grid = Grid_TileGetGrid(&g);
    ASSERT_NE(grid, nullptr);
    EXPECT_STREQ(grid->name, "Rate");
    EXPECT_EQ(grid->rows, 2); // the heading row is no grid row
    EXPECT_EQ(grid->cols, 2);
    // One single question plus 2 grid rows times 2 columns gives 5 stored questions.
    EXPECT_EQ(Qst_Count(Store()), 1 + 4);
    // The items as the matchup sees them: one step per question and column.
    EXPECT_EQ(imp.stepCount, 3);
    const char* qstText = imp.items[1].text;
    const char* gridText = imp.items[2].text;
    // The item text loses the blanks on both sides, while the stored question above keeps its
    // leading two.
    EXPECT_STREQ(qstText, "Why?");
    // The heading row is listed here although the grid does not count it among its rows.
    EXPECT_STREQ(gridText, "Grid rows:\r\n     Speed\r\n     About us\r\n     Price");
    // One undo level takes it all back.
    EXPECT_EQ(Undo_Undo(Undo_GetStack()), 0);
    EXPECT_EQ(Doc()->body->count, 0);
    EXPECT_EQ(Qst_Count(Store()), 0);
}

// 2500 characters are cut to 2000 and the import still counts as successful. That is why the
// message stays empty and the cut is reported in note.
TEST_F(Creating, ALongQuestionIsCutAndNoted) {
    EXPECT_EQ(Import(Root(Qst(std::string(2500, 'q')))), "");
    ASSERT_EQ(Body()->count, 1);
    EXPECT_EQ(QText(QOf(1)).size(), 2000u);
    EXPECT_STREQ(note, "\r\n1 questions truncated at the limit of 2000 characters");
}

// With 1990 questions in the store, 10 of the 20 imported ones fit below the limit of 2000.
// Questions 11 to 20 fail one after another without ending the import, and the message left at the
// end names the last of them.
TEST_F(Creating, TheQuestionLimitStopsQuestionsOneByOne) {
    AddQuestions(1990);
    std::string qs;
    for (int i = 1; i <= 20; ++i)
        qs += Qst("Q" + std::to_string(i));
    EXPECT_EQ(Import(Root(qs)), "Too many total questions at imported question 20");
    // AddQuestions makes no tiles, so the body holds just the 10 imported ones.
    EXPECT_EQ(Body()->count, 10);
    EXPECT_EQ(QText(QOf(10)), "Q10");
}

// The grid needs 30 rows times 10 columns, 300 questions, and 1800 + 300 is over 2000. A grid is
// made whole or not at all: the 200 questions that would still fit must not stay behind. The
// question after the grid needs one place and is made.
TEST_F(Creating, AGridPastTheLimitIsRemovedAgainAndLaterItemsAreMade) {
    // 1800 questions shown by tiles, so that none is dropped as unused.
    AddQuestions(1800);
    for (int q = 1; q <= 1800; ++q)
        AddTile(0, q);
    std::string grid = "<Grid>\r\nBig\r\n";
    for (int r = 1; r <= 30; ++r)
        grid += "   <Row>R" + std::to_string(r) + "</Row>\r\n";
    for (int c = 1; c <= 10; ++c)
        grid += "   <Column>C" + std::to_string(c) + "\r\n   </Column>\r\n";
    grid += "</Grid>\r\n\r\n";
    EXPECT_EQ(Import(Root(grid + Qst("After"))), "Too many total questions at imported grid 1");
    ASSERT_EQ(Body()->count, 1801);
    EXPECT_EQ(Kind(1801), TILE_KIND_QST);
    EXPECT_EQ(QText(QOf(1801)), "After");
    // 1800 from before plus "After": no cell of the removed grid is left in the store.
    EXPECT_EQ(Qst_Count(Store()), 1801);
}

// The next number is one above the highest already used in a grid name of the form "Imported n",
// whatever its case. Here that is 7 + 1 = 8. "Other 9" does not count, otherwise the first new
// grid would be number 10.
TEST_F(Creating, UnnamedGridsTakeTheNextImportedNumbers) {
    const std::string two = Root("<Grid>\r\n\r\n   <Row>A</Row>\r\n   <Column>X\r\n   </Column>\r\n"
                                 "</Grid>\r\n\r\n");
    for (const char* name : {"Imported 3", "imported 7", "Other 9"}) {
        ASSERT_EQ(Import(two), "");
        // Without a position the new grid goes to the end of the body, so the last tile is the one
        // to rename.
        TILE_REF r = Tile(Body()->count);
        GRID_RCD* g = Grid_TileGetGrid(&r);
        ASSERT_NE(g, nullptr);
        // ShoStrCpy takes the address of the pointer and may change it, so the result is stored
        // back into the grid.
        char* h = g->name;
        App_GetUtil()->ShoStrCpy(&h, name);
        g->name = h;
    }
    EXPECT_EQ(Import(Root("<Grid>\r\n\r\n   <Row>A</Row>\r\n   <Column>X\r\n   </Column>\r\n"
                          "</Grid>\r\n<Grid>\r\n\r\n   <Row>B</Row>\r\n   <Column>Y\r\n"
                          "   </Column>\r\n</Grid>\r\n")),
              "");
    // The loop left three grids, which makes the two new ones tiles 4 and 5. The second must count
    // the first, although both come from one file.
    TILE_REF a = Tile(4), b = Tile(5);
    EXPECT_STREQ(Grid_TileGetGrid(&a)->name, "Imported 8");
    EXPECT_STREQ(Grid_TileGetGrid(&b)->name, "Imported 9");
}

// Position 5 puts the three new questions at tiles 5 to 7 and moves "Q5" from 5 to 8. The fixed
// text between them goes to the page graphics and takes no place in the body, so 6 + 3 gives 9
// tiles. The first new question also gets number 5 in the store, not the next free number 7.
TEST_F(Creating, TilesGoBeforeTheInsertionPosition) {
    Paper({{1, 2, 3, 4, 5, 6}});
    AddQuestions(6);
    EXPECT_EQ(Import(Root(Qst("New 1") + "<FixedText>\r\nPage text\r\n</FixedText>\r\n" +
                          Qst("New 2") + Qst("New 3")),
                     5),
              "");
    ASSERT_EQ(Body()->count, 9);
    for (int t = 5; t <= 7; ++t)
        EXPECT_EQ(QText(QOf(t)), "New " + std::to_string(t - 4)) << t;
    EXPECT_EQ(QText(QOf(8)), "Q5");
    EXPECT_EQ(Doc()->pageGraphics->count, 1);
    // The store follows the tiles.
    EXPECT_EQ(QOf(5), 5);
}

// An empty Grid element is refused while reading, but one that has rows gets as far as the second
// pass. There the grid alone fails: the question after it is made, and the message about the grid
// still stands at the end.
TEST_F(Creating, AGridWithRowsButNoColumnsPassesTheReaderButMakesNoGrid) {
    EXPECT_EQ(Import(Root("<Grid>\r\nRows only\r\n   <Row>A</Row>\r\n   <Row>B</Row>\r\n</Grid>"
                          "\r\n" +
                          Qst("After"))),
              "Import failed at Grid 1");
    ASSERT_EQ(Body()->count, 1);
    EXPECT_EQ(QText(QOf(1)), "After");
}

} // namespace

namespace {

// Every kind of element and scale definition in one file (also a seed of the
// import's fuzz target).
TEST_F(Creating, EveryDefinitionKindReads) {
    // Opened in binary mode so that the line ends reach the import unchanged.
    std::ifstream in(std::string(ZQ_TEST_DATA) + "/../fuzz/seeds/qstnr_import/full.xml",
                     std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty, so the test stops here with a clear cause.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Import(file), "");
    EXPECT_EQ(Body()->count, 8);
    EXPECT_EQ(Doc()->pageGraphics->count, 1);
    // In file order: the six scales belong to items 2 to 7, hence the i + 2 below.
    const int kinds[] = {SC_CHECKBOX, SC_RATING, SC_DATETIME, SC_NUMBERS, SC_RANK, SC_WRITTEN};
    for (int i = 0; i < 6; ++i) {
        const IMPORTED_SCALE* s = ItemScale(i + 2);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->kind, kinds[i]) << i;
    }
    // A description lists each label on its own line and marks heading rows. The text ends with a
    // line end and the indent of a next label.
    EXPECT_EQ(ImpScale_DescribeText(ItemScale(2)),
              "Checkbox scale, with explicit NA, other blank, allow multiple answers:\r\n   Yes "
              "[heading]\r\n   No\r\n   Maybe\r\n   ");
    EXPECT_EQ(ImpScale_DescribeText(ItemScale(3)),
              "Rating scale:  Bad 1 to Good 5, low best, with explicit NA");
    EXPECT_EQ(ImpScale_DescribeText(ItemScale(7)),
              "Written answers, short countable answers, with email filter");
}

} // namespace

namespace {

// With several questionnaires an imported grid asks where else it goes,
// through the edit sets' hook that start-up installs (the dialog a sheet
// shows); without the hook the grid is not made and the import says so on
// the error stack.
TEST_F(Creating, AGridAsksWhereElseItGoesWithSeveralQuestionnaires) {
    // Document 1 is the fixture's own questionnaire, so the added one must get a higher number.
    const int other = DocList_AddNewDoc(App_DocList(), DOC_QSTNR, "Other", 0);
    ASSERT_GT(other, 1);
    const std::string grid = Root("<Grid>\r\nRate\r\n   <Row>Speed</Row>\r\n"
                                  "   <Column>Now\r\n      <Answers>?</Answers>\r\n"
                                  "   </Column>\r\n</Grid>\r\n");
    {
        // This script lives for the first import alone. It answers the question about the other
        // questionnaires, and the count of one shows that it is asked once for the grid.
        Script s;
        s.Press(1404, 4389); // all other questionnaires
        EXPECT_EQ(Import(grid), "");
        EXPECT_EQ(s.Shown().size(), 1u);
    }
    ASSERT_EQ(Body()->count, 1);
    EXPECT_EQ(Kind(1), TILE_KIND_GRID);
    TILE_LIST* otherBody = Proj_GetDoc(App_DocList(), other)->body;
    // The answer puts a second grid into the other body. Without it the grid would be in the
    // current questionnaire alone.
    ASSERT_EQ(otherBody->count, 1);
    TILE_REF copy = Tile(1, otherBody);
    EXPECT_EQ(Tile_GetKind(&copy), TILE_KIND_GRID);

    // The hooks are shared by the whole program, so a copy is kept and set again straight after
    // the import, before anything is checked.
    QST_EDIT_HOOKS kept = Qst_EditHooks();
    QST_EDIT_HOOKS h = kept;
    h.askInsertRules = nullptr;
    Qst_SetEditHooks(&h);
    // The message is not looked at, since the failure is reported on the error stack.
    Import(grid);
    Qst_SetEditHooks(&kept);
    // The one tile is the grid from the first import.
    EXPECT_EQ(Body()->count, 1);
    EXPECT_EQ(App_GetUtil()->ErrStat_GetErr(0), MVERR_NO_OPERATION);
    // The error was expected, so it is taken off the stack again and does not stay pending.
    App_GetUtil()->ErrStat_Clear(3);
}

} // namespace
