// Translation XML: a questionnaire written for translators and the
// translated file read back into the same project.
#include "import_fixture.h"

#include "questionnaire/scale_edit.h"

#include <cctype>

namespace {

// Writes a questionnaire out as translation XML, fills in its placeholders and reads it back,
// checking that the translated texts land in the open project and that files which do not fit are
// turned away. The setup builds a project with two languages, scales, four body tiles and a page
// text, then clears the undo stack so that a later Undo does not reach into the setup. Published
// gives the file as written and Translated the same file with translations; the tests import these
// or altered copies. Replacements go by first occurrence, so they must follow the order of the
// placeholders in the file.
struct Translation : ImportTest {
    void SetUp() override {
        ImportTest::SetUp();
        ASSERT_EQ(Lang_AddLanguage(Lang_ProjectTable(), -1), 1);
        Scale_ExtendLabelSets(Store()->scales);
        fruit = Checkboxes("Fruit", {"Apple", "Pear"});
        stars = Rating("Stars", 1, 5, {"Bad", "", "Good"});
        other = Checkboxes("Other two", {"X", "Y"});
        Second(Sc(fruit)->boxes->labels, {"Pomme", "Poire"});
        Second(Sc(stars)->endLabels, {"Mal", "", "Bien"});
        // Makes body tiles 1 to 4: the inline text, two questions and the grid; the fixed text
        // goes to the page texts instead. The second question holds & and < so that escaping is
        // tested in both directions.
        ASSERT_EQ(Import(Root("<InlineText>\r\nHello\r\n</InlineText>\r\n" + Qst("Why?") +
                              Qst("How &amp; &lt;when&gt;?") +
                              "<Grid>\r\nG\r\n   <Row>R1</Row>\r\n   <Row>R2</Row>\r\n"
                              "   <Column>C1\r\n   </Column>\r\n   <Column>C2\r\n   </Column>\r\n"
                              "</Grid>\r\n<FixedText>\r\nFooter\r\n</FixedText>\r\n")),
                  "");
        // These numbers count the items that take a scale, not the tiles: the inline text has
        // none, so 1 is the question on tile 2 and 3 is the grid.
        QImp_ApplyQstScale(&imp, 1, fruit);
        QImp_ApplyQstScale(&imp, 2, stars);
        const int cols[] = {fruit, stars};
        QImp_ApplyGridScales(&imp, 3, cols, 2);
        ASSERT_EQ(Util_PendingErr(), 0);
        for (int t = 1; t <= Body()->count; ++t) {
            TILE_REF r = Tile(t);
            Tile_GetPosPtr(&r)->page = 1;
        }
        TILE_REF p = Tile(1, Doc()->pageGraphics);
        p.pageGraphic->pos.page = 0; // on every page
        Undo_Clear(Undo_GetStack());
    }
    static void Second(LANG_LABEL_SET* set, const std::vector<std::string>& labels) {
        for (size_t i = 0; i < labels.size(); ++i)
            Lang_SetLabel(set, 1, labels[i].c_str(), int(i));
    }
    // Works with an import record of its own, so imp keeps what the setup put there. The file is
    // read in binary mode because the tests compare its CR LF line ends.
    std::string Published() {
        QSTNR_IMPORT pub;
        Imp_InitQstnrImportOpts(&pub);
        char msg[200] = {};
        EXPECT_EQ(XmlPub_Publish(&pub, Doc(), 0, 0, XMLPUB_TRANSLATION, Path("tr.xml").c_str(), msg,
                                 sizeof msg),
                  0);
        QImp_Free(&pub);
        std::ifstream in(Path("tr.xml"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A missing text fails the test but returns from this helper alone; the caller carries on with
    // s unchanged. As the replacements do not contain the placeholder, the next call finds the
    // following one.
    static void ReplaceFirst(std::string& s, const std::string& a, const std::string& b) {
        const size_t at = s.find(a);
        ASSERT_NE(at, std::string::npos) << a;
        s.replace(at, a.size(), b);
    }
    // The file with every placeholder translated.
    std::string Translated() {
        std::string f = Published();
        // The page's page texts come first.
        ReplaceFirst(f, "Translate text here", "Pied de page");
        ReplaceFirst(f, "Translate text here", "Bonjour");
        ReplaceFirst(f, "Translate question here", "Pourquoi ?");
        ReplaceFirst(f, "Translate question here", "Comment &amp; quand ?");
        for (const char* l : {"Ligne 1", "Ligne 2", "Col 1", "Col 2"})
            ReplaceFirst(f, "Translate label here", l);
        // The exclamation marks set these apart from Pomme and Poire, already stored for the
        // second language, so a label written to the wrong slot shows up.
        ReplaceFirst(f, "Translate label 1 here", "Pomme!");
        ReplaceFirst(f, "Translate label 2 here", "Poire!");
        ReplaceFirst(f, "Translate left label here", "Mauvais");
        ReplaceFirst(f, "Translate right label here", "Bon");
        return f;
    }
    std::string Label(const LANG_LABEL_SET* set, int slot, int i) {
        const char* l = Lang_GetLabel(set, slot, i, 1);
        return l ? l : "";
    }
    GRID_RCD* Grid() {
        TILE_REF r = Tile(4);
        return Grid_TileGetGrid(&r);
    }
    int fruit = 0, stars = 0, other = 0;
};

TEST_F(Translation, TheFileAsWritten) {
    const std::string f = Published();
    EXPECT_EQ(f.find("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<!DOCTYPE "
                     "ZentriqTranslation_1 [\r\n"),
              0u);
    EXPECT_NE(f.find("]>\r\n\r\n<ZentriqTranslation_1>\r\n\r\n<Page>1\r\n<FixedText T=\"1\">\r\n"
                     "Translate text here\r\n<Was>Footer</Was></FixedText>\r\n"),
              std::string::npos)
        << f;
    const QST_RCD* why = Qst_Get(Store(), QOf(2));
    char q[600];
    // Q carries the question number, its uid and the scale number, which tie the entry to one
    // question of the project; the scale number comes back in S.
    std::snprintf(q, sizeof q,
                  "<Question Q=\"2|%d|%s|%d\">\r\nTranslate question here\r\n<Was>Why?</Was>   "
                  "<Checkboxes S=\"%d|2\" ><L>Translate label 1 here</L><L>Translate label 2 "
                  "here</L><Was>Apple; Pear</Was>\r\n\r\n   </Checkboxes>\r\n</Question>\r\n\r\n",
                  QOf(2), why->uid, fruit, fruit);
    EXPECT_NE(f.find(q), std::string::npos) << f;
    EXPECT_NE(f.find("<Was>How &amp; &lt;when&gt;?</Was>"), std::string::npos);
    // Each scale once: the grid's columns carry no labels for them again.
    EXPECT_EQ(f.find("<Checkboxes", f.find("<Grid")), std::string::npos);
    EXPECT_NE(f.find("   <Column S=\"" + std::to_string(stars) +
                     "\">\r\n      Translate label here\r\n      <Was>C2</Was>\r\n   </Column>"),
              std::string::npos);
    const std::string end = "\r\n</Page>\r\n</ZentriqTranslation_1>\r\n";
    EXPECT_EQ(f.substr(f.size() - end.size()), end);
}

TEST_F(Translation, TranslatedTextsComeBackIntoSlotZeroAndOneUndoRestoresThem) {
    const std::string f = Translated();
    note[0] = message[0] = 0;
    // QImp_ReadXmlFile already marks the import as a translation; QImp_ImportXml has to follow
    // before the new texts can be checked.
    ASSERT_EQ(QImp_ReadXmlFile(&imp, Doc(), Write(f).c_str(), note, message), 0);
    ASSERT_STREQ(message, "");
    EXPECT_EQ(imp.translation, 1);
    QImp_ImportXml(&imp, 0, 0, note, message);
    ASSERT_STREQ(message, "");
    EXPECT_EQ(GraphicText(1), "Bonjour");
    EXPECT_EQ(GraphicText(1, Doc()->pageGraphics), "Pied de page");
    EXPECT_EQ(QText(QOf(2)), "Pourquoi ?");
    EXPECT_EQ(QText(QOf(3)), "Comment & quand ?");
    EXPECT_EQ(Label(Grid()->rowLabels, 0, 0), "Ligne 1");
    EXPECT_EQ(Label(Grid()->rowLabels, 0, 1), "Ligne 2");
    EXPECT_EQ(Label(Grid()->colHeads, 0, 1), "Col 2");
    EXPECT_EQ(Label(Sc(fruit)->boxes->labels, 0, 0), "Pomme!");
    EXPECT_EQ(Label(Sc(stars)->endLabels, 0, 2), "Bon");
    // The other language keeps its labels.
    EXPECT_EQ(Label(Sc(fruit)->boxes->labels, 1, 1), "Poire");
    EXPECT_EQ(Label(Sc(stars)->endLabels, 1, 0), "Mal");
    // Still four tiles: a translation replaces texts in place and adds nothing.
    EXPECT_EQ(Body()->count, 4);
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    EXPECT_EQ(GraphicText(1), "Hello");
    EXPECT_EQ(QText(QOf(2)), "Why?");
    EXPECT_EQ(Label(Sc(fruit)->boxes->labels, 0, 0), "Apple");
    EXPECT_EQ(Label(Grid()->colHeads, 0, 1), "C2");
}

TEST_F(Translation, FilesThatDoNotMatchAreRefused) {
    const std::string good = Translated();
    const QST_RCD* why = Qst_Get(Store(), QOf(2));
    std::string uid = why->uid;
    size_t letter = 0;
    // Digits have no case, so the first letter is looked up and its case flipped below. The casts
    // to uint8_t matter because the character functions are undefined for most negative values.
    while (letter < uid.size() && !std::isalpha(uint8_t(uid[letter])))
        ++letter;
    // Without a letter the altered file would equal the good one, and the refusal expected below
    // could not happen.
    ASSERT_LT(letter, uid.size()) << uid;
    std::string lower = uid;
    const char c = lower[letter];
    lower[letter] =
        char(std::islower(uint8_t(c)) ? std::toupper(uint8_t(c)) : std::tolower(uint8_t(c)));
    std::string caseDiffers = good, fewerLabels = good, otherScale = good;
    ReplaceFirst(caseDiffers, uid, lower);
    ReplaceFirst(fewerLabels, "<L>Poire!</L>", "");
    // The scale "Other two" also has two labels, so the scale number is the one thing that does
    // not fit here.
    ReplaceFirst(otherScale, "<Checkboxes S=\"" + std::to_string(fruit) + "|2\"",
                 "<Checkboxes S=\"" + std::to_string(other) + "|2\"");
    struct Case {
        const std::string* file;
        const char* head;
    } cases[] = {
        {&caseDiffers, "Question XML unusable or did not match the open project tile:"},
        {&fewerLabels, "Scale XML unusable or did not match the open project tile:"},
        {&otherScale, "Scale XML unusable or did not match the open project tile:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Head(Import(*c.file)), c.head);
        EXPECT_EQ(Label(Sc(fruit)->boxes->labels, 0, 0), "Apple");
    }
    // One tile more than the file knows of.
    TILE_REF r;
    // A fifth tile makes the otherwise good file miss by its count alone; the question text must
    // then stay as it was.
    Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
    Tile_SetGraphicText(&r, "Added");
    ASSERT_GT(Tile_Insert(Body(), &r, 0, 0, nullptr, 1, 1, 1), 0);
    const std::string before = QText(QOf(2));
    EXPECT_EQ(Import(good),
              "This translator's XML file does not match the open project tile count.\r\nPlease "
              "open the matching survey project file before importing XML translations.");
    EXPECT_EQ(QText(QOf(2)), before);
}

TEST_F(Translation, AHeadingRowKeepsTheGridRowLabelsInPlace) {
    Reset(0);
    // Three Row elements but two grid rows: the heading is a row of the file, not of the grid.
    ASSERT_EQ(
        Import(Root("<Grid>\r\nH\r\n   <Row>First</Row>\r\n   <Row>Part two<Heading /></Row>\r\n"
                    "   <Row>Second</Row>\r\n   <Column>C\r\n   </Column>\r\n</Grid>\r\n")),
        "");
    TILE_REF t = Tile(1);
    Tile_GetPosPtr(&t)->page = 1;
    TILE_LIST* pages = Doc()->pageGraphics;
    // Removes any page texts, last first, so that the file holds the grid alone.
    while (pages && pages->count > 0)
        Tile_Delete(pages, pages->count, nullptr, 1, 1);
    std::string f = Published();
    // The file order is row, heading, row, column. Kopf uses up the second placeholder, yet Zwei
    // must land at index 1 and not 2.
    for (const char* l : {"Eins", "Kopf", "Zwei", "Spalte"})
        ReplaceFirst(f, "Translate label here", l);
    EXPECT_EQ(Import(f), "");
    TILE_REF g = Tile(1);
    const GRID_RCD* grid = Grid_TileGetGrid(&g);
    ASSERT_EQ(grid->rows, 2);
    EXPECT_EQ(Label(grid->rowLabels, 0, 0), "Eins");
    EXPECT_EQ(Label(grid->rowLabels, 0, 1), "Zwei");
    EXPECT_EQ(Label(grid->colHeads, 0, 0), "Spalte");
}

} // namespace
