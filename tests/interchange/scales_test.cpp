// Imported scale definitions: sharing, matching project scales, describing,
// new scales from a record, the choices applied, the matchup dialog and the
// round trip through the XML publish.
#include "import_fixture.h"

#include "interchange_ui/imp_qstsc_dlg.h"
#include "questionnaire/scale_edit.h"

namespace {

using Scales = ImportTest;

// One scale part used by two tests. The lower-case "maybe" matters: it gives the first test a
// label that differs in case from the last question's.
const std::string kThreeBoxes =
    "   <Checkboxes>   <Name>Likes</Name><L>Yes</L><L>No</L><L>maybe</L>\r\n   </Checkboxes>\r\n";

// Records are shared when their definitions are equal without regard to case, in the name as well
// as in the labels. All 21 questions therefore point to record 0, yet each one keeps its own step,
// as each can be given a different scale.
TEST_F(Scales, EqualDefinitionsShareOneRecord) {
    std::string qs;
    for (int i = 1; i <= 20; ++i)
        qs += Qst("Q" + std::to_string(i), kThreeBoxes);
    // Differing from the others only in the case of its labels.
    qs += Qst("Q21", "   <Checkboxes><Name>likes</Name><L>YES</L><L>no</L><L>Maybe</L>"
                     "</Checkboxes>\r\n");
    ASSERT_EQ(Import(Root(qs)), "");
    EXPECT_EQ(imp.scaleCount, 1);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(imp.items[i].scale, 0) << i;
    EXPECT_EQ(imp.stepCount, 21);
    // A question without a scale part has its own record, never shared.
    ASSERT_EQ(Import(Root(Qst("A") + Qst("B"))), "");
    EXPECT_EQ(imp.scaleCount, 2);
}

// Compares imported definitions with the scales of the project, which is stricter than the sharing
// of records: labels have to agree in case here. For a summary in brackets the name alone decides,
// without regard to case, so "[COLOURS] = Checkboxes: a; b" fits a rating scale called "Colours".
TEST_F(Scales, MatchingProjectScales) {
    const int likes = Checkboxes("Likes", {"Yes", "No", "Maybe"});
    const int colours = Rating("Colours", 1, 3);
    const int five = Rating("Five", 1, 5), seven = Rating("Seven", 1, 7);
    struct Case {
        const char* part;
        std::vector<int> match, noMatch;
        // Null leaves the description unchecked for that case.
        const char* describe;
    } cases[] = {
        // A summary matches by name whatever the kind.
        {"<Answers>[COLOURS] = Checkboxes: a; b</Answers>",
         {colours},
         {likes, five},
         "[COLOURS] = Checkboxes: a; b"},
        // A third label differing in case matches nothing.
        {"<Checkboxes><Name>Likes</Name><L>Yes</L><L>No</L><L>maybe</L></Checkboxes>",
         {},
         {likes},
         "Checkbox scale:\r\n   Yes\r\n   No\r\n   maybe\r\n   "},
        {"<Checkboxes><Name>Likes</Name><L>Yes</L><L>No</L><L>Maybe</L></Checkboxes>",
         {likes},
         {},
         nullptr},
        // A rating without a range matches any rating scale; a range only its own.
        {"<Ratings><Name>R</Name></Ratings>", {five, seven, colours}, {likes}, "Rating scale:  "},
        {"<Ratings>1 to 5<Name>R</Name></Ratings>",
         {five},
         {seven, colours},
         "Rating scale:  1 to 5"},
    };
    // Each pass adds another question to the body, but the project scales and their numbers stay
    // the same. Item 0 is the question of the latest file.
    for (const Case& c : cases) {
        ASSERT_EQ(Import(Root(Qst("Q", std::string("   ") + c.part + "\r\n"))), "") << c.part;
        // Valid until the next Import, so it is fetched anew in each pass.
        const IMPORTED_SCALE* s = ItemScale(0);
        ASSERT_NE(s, nullptr);
        for (int n : c.match)
            EXPECT_EQ(ImpScale_Matches(s, Doc(), 0, n), 1) << c.part << " " << n;
        for (int n : c.noMatch)
            EXPECT_EQ(ImpScale_Matches(s, Doc(), 0, n), 0) << c.part << " " << n;
        if (c.describe) {
            EXPECT_EQ(ImpScale_DescribeText(s), c.describe) << c.part;
        }
    }
    // A summary's name is the only thing matched: the single proposal.
    ASSERT_EQ(Import(Root(Qst("Q", "   <Answers>[Likes] = text answers</Answers>\r\n"))), "");
    // The scale "Likes" has checkboxes and the summary speaks of text answers, yet it is still
    // proposed, and as the only match.
    EXPECT_EQ(SingleMatch(ItemScale(0)), likes);
}

TEST_F(Scales, RefusedDefinitions) {
    // Each part sits in a question that is fine otherwise, so the message can come from the scale
    // alone. Only its first line is compared, because the lines after it vary with the part.
    for (const char* part : {
             "<Ratings>1 to 5<Name>R</Name><L>a</L><L>b</L></Ratings>", // two labels
             "<Ratings>-901 to 5<Name>R</Name></Ratings>",
             "<Checkboxes><L>a</L><L>b</L><Unordered /><LastBest /></Checkboxes>",
             "<Checkboxes><L>a</L><L>b</L>\r\n<SetValues>1</SetValues></Checkboxes>",
             "<Checkboxes><L>a</L><L>b</L>\r\n<Headings>3</Headings></Checkboxes>",
             "<Text><Name>T</Name><EMail /><PIN4 /></Text>",
             "<Numbers>not a format<Name>N</Name></Numbers>",
             "<Answers>x<L>y</L></Answers>",
         })
        EXPECT_EQ(Head(Import(Root(Qst("Q", std::string("   ") + part + "\r\n")))),
                  "Scale XML not usable:")
            << part;
}

// Turns two imported records into project scales: one that has nothing but a summary, and one with
// a full definition. The first can supply just its name, the second also its boxes, flags and
// headings.
TEST_F(Scales, NewScalesFromRecords) {
    ASSERT_EQ(Import(Root(Qst("A", "   <Answers>[Moods] = whatever</Answers>\r\n") +
                          Qst("B", "   <Checkboxes><Name>Pick</Name><L>One</L><L>Two</L>"
                                   "<MultiAns /><Other />\r\n<Headings>1</Headings>"
                                   "</Checkboxes>\r\n"))),
              "");
    SCALE_RCD made, defaults;
    Scale_InitRecord(&made, -1, 0);
    Scale_InitRecord(&defaults, -1, 0);
    // Serves as the yardstick for the box count, so the test does not depend on how many boxes a
    // new checkbox scale starts with.
    Scale_InitRecord(&defaults, SC_CHECKBOX, 1);
    // A description alone gives a checkbox scale with its name and default boxes.
    ImpScale_MakeScale(ItemScale(0), &made);
    EXPECT_EQ(Scale_Kind(&made), SC_CHECKBOX);
    EXPECT_STREQ(made.name, "Moods");
    EXPECT_EQ(made.boxCount, defaults.boxCount);
    // The parts of the first result are released and the record is blanked before it is used
    // again. Filling it directly would lose the pointers it still holds.
    Scale_FreeParts(&made, -1);
    Scale_InitRecord(&made, -1, 0);
    ImpScale_MakeScale(ItemScale(1), &made);
    EXPECT_EQ(Scale_Kind(&made), SC_CHECKBOX);
    EXPECT_EQ(made.boxCount, 2);
    EXPECT_TRUE(Scale_IsMulti(&made));
    EXPECT_TRUE(Scale_HasOther(&made));
    EXPECT_STREQ(Scale_GetBoxLabel(&made, 2, 0, nullptr), "Two");
    const uint8_t* headings = made.boxes->noAnswer;
    ASSERT_NE(headings, nullptr);
    // The two low bits belong to the two boxes. A result of 1 means that the first is a heading
    // and the second is not.
    EXPECT_EQ(headings[0] & 3, 1);
    // The new scale goes into the list and matches its record.
    ASSERT_EQ(Scale_AppendRecord(Store()->scales, &made), 1);
    // An appended scale gets the highest number, so the single match has to equal the count. The
    // match shows that nothing the comparison looks at was lost on the way from the record to the
    // scale.
    EXPECT_EQ(SingleMatch(ItemScale(1)), Store()->scales->count);
    // Never put into a list, so its parts are freed here. made is not freed after the append, just
    // as NewScale does not free its record.
    Scale_FreeParts(&defaults, -1);
}

// Applies choices to tiles that the import has already made. Items are addressed from 0 and tiles
// from 1: item 0 is tile 1, item 2 is the grid in tile 3. The order matters, because the last step
// relies on the scale given to the first question.
TEST_F(Scales, ChoicesApplied) {
    const int likes = Checkboxes("Likes", {"Yes", "No", "Maybe"});
    const int stars = Rating("Stars", 1, 5);
    ASSERT_EQ(Import(Root(Qst("First") + Qst("  Second  ") +
                          "<Grid>\r\nG\r\n   <Row>R1</Row>\r\n   <Row>R2</Row>\r\n"
                          "   <Column>C1\r\n   </Column>\r\n   <Column>C2\r\n   </Column>\r\n"
                          "</Grid>\r\n")),
              "");
    ASSERT_EQ(Body()->count, 3);
    QImp_ApplyQstScale(&imp, 0, likes);
    EXPECT_EQ(Qst_Get(Store(), QOf(1))->scale, likes);
    // Assigning a checkbox scale changes the tile's kind as well, not just the question's scale
    // number.
    EXPECT_EQ(Kind(1), TILE_KIND_QST_BOXES);
    // The text-tile choice: an in-line text in the question's place.
    const int before = Qst_Count(Store());
    // The question leaves the store and its text moves into the new tile, with the leading blanks
    // kept. Before the choice there are 2 + 4 = 6 questions, afterwards 5.
    QImp_ApplyQstScale(&imp, 1, kQImpTextTileChoice);
    EXPECT_EQ(Kind(2), TILE_KIND_INLINE);
    EXPECT_EQ(GraphicText(2), "  Second");
    EXPECT_EQ(Qst_Count(Store()), before - 1);
    // One scale number for each column, from left to right; 0 leaves the column without a scale.
    const int cols[] = {stars, 0};
    QImp_ApplyGridScales(&imp, 2, cols, 2);
    TILE_REF g = Tile(3);
    GRID_RCD* grid = Grid_TileGetGrid(&g);
    ASSERT_NE(grid, nullptr);
    for (int r = 1; r <= 2; ++r) {
        // The cell holds a question number. Every row of the column gets the scale, so both rows
        // are checked.
        EXPECT_EQ(Qst_Get(Store(), *Grid_GetCellPtr(grid, r, 1))->scale, stars);
        EXPECT_EQ(Qst_Get(Store(), *Grid_GetCellPtr(grid, r, 2))->scale, 0);
    }
    // A choice that does not fit changes nothing and says so.
    QImp_ApplyQstScale(&imp, 0, stars);
    EXPECT_EQ(Util_PendingErr(), 0xD005);
    // Takes the expected error off the stack once it has been checked.
    App_GetUtil()->ErrStat_Clear(3);
    EXPECT_EQ(Qst_Get(Store(), QOf(1))->scale, likes);
}

// ---- The matchup dialog ----

struct Matchup : ImportTest {
    // The base set-up must come first, as it empties the document. Each summary then names exactly
    // one project scale, so both steps start with a clear proposal: a for "One" and b for "Two".
    void SetUp() override {
        ImportTest::SetUp();
        a = Checkboxes("Unique A", {"a1", "a2"});
        b = Checkboxes("Unique B", {"b1", "b2"});
        ASSERT_EQ(Import(Root(Qst("One", "   <Answers>[Unique A] = x</Answers>\r\n") +
                              Qst("Two", "   <Answers>[Unique B] = y</Answers>\r\n"))),
                  "");
    }
    int a = 0, b = 0;
};

// When every step has a single match the dialog opens with the skip box checked and no step to
// show. The handler is registered before DoModal, because it runs while the dialog is open.
TEST_F(Matchup, EveryStepMatchedOpensInSkipMode) {
    script.Dialog(CImpQstScDlg::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetText(), "XML Questionnaire Import Scale Matchup");
        EXPECT_EQ(d.IsItemChecked(CImpQstScDlg::kSkip), 1);
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kStepLabel),
                  "All tiles matched scales unambiguously");
        for (int id : {CImpQstScDlg::kItemText, CImpQstScDlg::kImpInfo, CImpQstScDlg::kScales,
                       CImpQstScDlg::kCopy})
            EXPECT_FALSE(d.Item(id).IsShown()) << id;
        // Clearing the box shows step 1 with its proposal chosen.
        EXPECT_TRUE(d.Press(CImpQstScDlg::kSkip));
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kStepLabel), "For Question:");
        EXPECT_TRUE(d.Item(CImpQstScDlg::kScales).IsShown());
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kItemText), "One");
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kListLabel), "Assign Scale (* are best matches):");
        pui::Control& list = d.Item(CImpQstScDlg::kScales);
        EXPECT_EQ(list.GetItemText(0), "* Unique A");
        // The list entry carries the scale's number as its data, which is what links the chosen
        // line to the project scale.
        EXPECT_EQ(list.GetItemData(list.GetCurSel()), a);
        w.Press(pui::kIdOk);
    });
    CImpQstScDlg dlg(Frame(), &imp, Doc());
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(Qst_Get(Store(), QOf(1))->scale, a);
    // Step 2 was never shown, yet its proposal is applied on OK just like that of step 1.
    EXPECT_EQ(Qst_Get(Store(), QOf(2))->scale, b);
}

// Changing a proposed scale marks the step as open, so skip mode comes back to it. With skipping
// off, Next goes on to "Two"; with skipping on again, "One" is the only step left to visit.
TEST_F(Matchup, AChangedChoiceStaysOpen) {
    script.Dialog(CImpQstScDlg::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        d.Press(CImpQstScDlg::kSkip);
        ChooseData(d, CImpQstScDlg::kScales, b);
        EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kItemText), "Two");
        d.Press(CImpQstScDlg::kSkip);
        EXPECT_EQ(d.IsItemChecked(CImpQstScDlg::kSkip), 1);
        // Only the changed first step is open now.
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kItemText), "One");
        // No other step is open, so Next stays where it is.
        d.Press(CImpQstScDlg::kNext);
        EXPECT_EQ(d.GetItemText(CImpQstScDlg::kItemText), "One");
        w.Press(pui::kIdOk);
    });
    CImpQstScDlg dlg(Frame(), &imp, Doc());
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    // The scale chosen by hand wins over the proposal a.
    EXPECT_EQ(Qst_Get(Store(), QOf(1))->scale, b);
}

// Both ways out ask first. OK is pressed and its question is answered with Cancel, which keeps the
// dialog open; then Cancel is pressed and answered with Yes, which closes it. The answers are
// queued in that order, so swapping the two presses would give each question the wrong answer.
TEST_F(Matchup, FinishAsksAboutUnassignedQuestionsAndCancelLeavesThem) {
    ASSERT_EQ(Import(Root(Qst("One") + Qst("Two") + Qst("Three", kThreeBoxes))), "");
    script
        .Dialog(CImpQstScDlg::kTemplate,
                [&](pui::TopWnd& w) {
                    pui::Dialog& d = *w.AsDialog();
                    d.Press(pui::kIdOk);
                    d.Press(pui::kIdCancel);
                })
        .MsgBox(pui::kIdCancel)
        .MsgBox(pui::kIdYes);
    CImpQstScDlg dlg(Frame(), &imp, Doc());
    // Leaving through Cancel returns 0 here, where the tests above get kIdOk.
    EXPECT_EQ(dlg.DoModal(), 0);
    const auto& shown = script.Shown();
    std::vector<std::string> boxes;
    // The list of shown windows can hold more than message boxes, so those are picked out before
    // the texts are compared.
    for (const auto& r : shown)
        if (r.kind == pui::RequestKind::MessageBox) boxes.push_back(r.caption + ": " + r.text);
    ASSERT_EQ(boxes.size(), 2u);
    // All three steps count as unassigned: two questions have no scale part, and the boxes of the
    // third match neither "Unique A" nor "Unique B".
    EXPECT_EQ(boxes[0],
              "Finish Import XML Scales: 3 steps have not had scales assigned and their\r\n"
              "imported scale information will be lost if you Finish now.\r\nAll the question "
              "tiles have been imported.\r\n\r\nOk to finish?");
    // The first 26 characters are the caption with its colon and blank, so the wording of the
    // question itself is left open.
    EXPECT_EQ(boxes[1].substr(0, 26), "Cancel Import XML Scales: ");
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(Qst_Get(Store(), QOf(t))->scale, 0);
}

// ---- Round trip ----

TEST_F(Scales, PublishedDefinitionsComeBackMatchingTheirScales) {
    // Makes one scale of each kind, assigns them to questions and grid columns, publishes the
    // document and imports the result. Each definition read back must single out the scale it was
    // published from, so a detail that gets lost or changed on the way shows up as a missing
    // match.
    const int boxes = Checkboxes("RT boxes", {"Red", "Green", "Blue"}, true);
    Sc(boxes)->boxes->flags |= kBoxOther;
    Sc(boxes)->flags |= kScHasNa;
    // Checkboxes worked out the answer size before the two flags were added, so it has to be done
    // again.
    Scale_SetAnsSize(Sc(boxes));
    const int rating = Rating("RT rating", 1, 9, {"Bad", "", "Good"});
    const int rank = Ranking("RT ranks", {"First", "Second", "Third", "Fourth"});
    const int written = NewScale(SC_WRITTEN, "RT written");
    char* pattern = nullptr;
    App_GetUtil()->ShoStrCpy(&pattern, "[A-Z][0-9]");
    Sc(written)->pattern = pattern;
    Sc(written)->flags |= 3u << 7;
    const int numbers = NewScale(SC_NUMBERS, "RT numbers");
    Sc(numbers)->numFmt = uint16_t(3u << 3); // plain, 3 decimals
    // Both limits are exact in binary and need no more than 3 decimals, so they can pass through
    // text without rounding.
    Sc(numbers)->numMin = 1.5f;
    Sc(numbers)->numMax = 99.25f;
    const int dates = NewScale(SC_DATETIME, "RT dates");
    Scale_SetDefaultFmt(&Sc(dates)->dtFmt, 1, 1);
    Scale_SetDate(&Sc(dates)->dtMin, 2, 3, 2001);
    // The order sets the link for the rest of the test: entry i belongs to question item i and to
    // grid column i.
    const std::vector<int> scales = {boxes, rating, rank, written, numbers, dates};

    // The questions and columns are imported without scales, which are then assigned by number.
    // The first import thus does not depend on the definitions under test.
    std::string qs;
    for (size_t i = 0; i < scales.size(); ++i)
        qs += Qst("Question " + std::to_string(i + 1));
    qs += "<Grid>\r\nRT grid\r\n   <Row>Row one</Row>\r\n   <Row>Row two</Row>\r\n";
    for (size_t i = 0; i < scales.size(); ++i)
        qs += "   <Column>Col " + std::to_string(i + 1) + "\r\n   </Column>\r\n";
    qs += "</Grid>\r\n";
    ASSERT_EQ(Import(Root(qs)), "");
    for (size_t i = 0; i < scales.size(); ++i)
        QImp_ApplyQstScale(&imp, int(i), scales[i]);
    // The grid follows the six questions, so its item index equals the number of scales. The same
    // list serves as its column choices.
    QImp_ApplyGridScales(&imp, int(scales.size()), scales.data(), int(scales.size()));
    // A choice that does not fit changes nothing and leaves an error, so this check makes sure
    // that all scales were really assigned before publishing.
    ASSERT_EQ(Util_PendingErr(), 0);

    QSTNR_IMPORT pub;
    // Publishing uses a record of its own, set up before the call and freed after it, so imp is
    // left alone.
    Imp_InitQstnrImportOpts(&pub);
    char msg[200] = {};
    ASSERT_EQ(
        XmlPub_Publish(&pub, Doc(), 0, 0, XMLPUB_FULL, Path("full.xml").c_str(), msg, sizeof msg),
        0);
    QImp_Free(&pub);
    std::ifstream in(Path("full.xml"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Clears the tiles so that the counts below see the second import alone: 6 questions and 1
    // grid make 7. The scale numbers must still hold, as they are compared below.
    Reset(0);
    ASSERT_EQ(Import(file), "");
    ASSERT_EQ(Body()->count, int(scales.size()) + 1);
    for (size_t i = 0; i < scales.size(); ++i) {
        EXPECT_EQ(SingleMatch(ItemScale(int(i))), scales[i]) << "question " << i + 1;
        EXPECT_EQ(QText(QOf(int(i) + 1)), "Question " + std::to_string(i + 1));
    }
    const QSTNR_IMPORT_ITEM& grid = imp.items[scales.size()];
    // Asserted, not just expected, because the loop uses each column as an index into scales.
    ASSERT_EQ(grid.colCount, int(scales.size()));
    for (int c = 0; c < grid.colCount; ++c) {
        // A column holds an index into imp.scales, just as a question item does in its scale
        // field.
        const int k = grid.colScales[c];
        EXPECT_EQ(SingleMatch(&imp.scales[k]), scales[size_t(c)]) << "column " << c + 1;
    }
    TILE_REF g = Tile(Body()->count);
    EXPECT_STREQ(Grid_TileGetGrid(&g)->name, "RT grid");
    EXPECT_EQ(Grid_TileGetGrid(&g)->rows, 2);
}

} // namespace
