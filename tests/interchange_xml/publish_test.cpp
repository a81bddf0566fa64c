// The questionnaire XML publish: the skeleton, tiles, pages, scale parts,
// well-formedness and reading back, and the file left alone by a failure.
#include "xml_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Publishes questionnaires built with the fixture's helpers and checks the XML written, character
// by character where the layout matters and through the XML reader where the content does. Xml
// publishes to Path() and hands back the file's text, so scales, questions and tiles must be in
// place before it is called. Summary and Part go straight to the writers of a single scale and
// need no file. Root and Content both take the root element's inside, one split into elements and
// the other as raw text. The last test uses a locked folder to see what a failed write leaves
// behind.
class Publish : public XmlTest {
protected:
    void Name(int scale, const char* name) {
        char* h = Sc(scale)->name;
        // ShoStrCpy works on the address of a string pointer, so the name goes through a local and
        // the pointer is stored back afterwards.
        Util().ShoStrCpy(&h, name);
        Sc(scale)->name = h;
    }
    // Hands the number back, so a scale can be created and named in one expression.
    int Named(int scale, const char* name) {
        Name(scale, name);
        return scale;
    }
    int BuiltIn(const char* name) {
        for (int n = 1; n <= store->scales->count; ++n)
            if (Sc(n)->name && std::string(Sc(n)->name) == name) return n;
        // A missing name fails the test but does not stop it: the caller carries on with scale 0.
        ADD_FAILURE() << "no scale " << name;
        return 0;
    }
    std::string Summary(int scale) {
        VSTR v;
        v.Initialize(0);
        XmlPub_ScaleSummary(&ctx, Sc(scale), &v);
        // pText may be null when nothing was written. The text is copied before DeAlloc releases
        // it.
        std::string s = v.pText ? v.pText : "";
        v.DeAlloc();
        return s;
    }
    std::string Part(int scale, int choice = XMLPUB_FULL) {
        VSTR v;
        v.Initialize(0);
        XmlPub_Scale(&ctx, choice, "   ", &v, scale);
        std::string s = v.pText ? v.pText : "";
        v.DeAlloc();
        return s;
    }
    // Thirty labels of thirty characters.
    static std::vector<std::string> Long() {
        std::vector<std::string> v;
        // Each label is 28 equal letters and two digits, so label 5 is 28 times 'f' and "05". The
        // letters repeat after 26 labels, and the digits keep all thirty different.
        for (int i = 1; i <= 30; ++i)
            v.push_back(std::string(28, 'a' + (i % 26)) + (i < 10 ? "0" : "") + std::to_string(i));
        return v;
    }
    // The content of the root element as the reader splits it.
    std::vector<READ> Root(const std::string& file) {
        const char* root = std::strstr(file.c_str(), "<ZentriqQuestionnaire_1>");
        EXPECT_NE(root, nullptr);
        if (!root) return {};
        XML_ELEMENT e;
        EXPECT_EQ(Xml_ReadElement(&ctx, root, &e), 1);
        // The children are copied out because freeing the element releases them.
        std::string kids = e.children ? e.children : "";
        Xml_FreeElement(&ctx, &e);
        return Elements(kids.c_str());
    }
    static std::string Content(const std::string& file) {
        const std::string open = "<ZentriqQuestionnaire_1>\r\n\r\n";
        const size_t a = file.find(open), b = file.find("</ZentriqQuestionnaire_1>");
        // If a root tag is missing the whole file is returned, so the failed comparison shows what
        // was really written.
        return a == std::string::npos || b == std::string::npos
                   ? file
                   : file.substr(a + open.size(), b - a - open.size());
    }
};

TEST_F(Publish, SkeletonAndAQuestionWithoutScale) {
    // Scale 0 means the question has no scale, which gives "?" in place of a summary or
    // definition.
    PutQst(AddQ(0, "Why?"), 1, ENTRY_WRITE_IN);
    EXPECT_EQ(Xml(XMLPUB_DESCRIPTIONS),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
              "<ZentriqQuestionnaire_1>\r\n\r\n"
              "<Question>\r\nWhy?\r\n   <Answers>?</Answers>\r\n</Question>\r\n\r\n"
              "</ZentriqQuestionnaire_1>\r\n");
    for (int choice : {XMLPUB_SAMPLES, XMLPUB_FULL})
        EXPECT_NE(Xml(choice).find("<Question>\r\nWhy?\r\n   <Answers>?</Answers>\r\n</Question>"),
                  std::string::npos)
            << choice;
    // The samples list follows the tiles, a summary for every scale.
    const std::string samples = Xml(XMLPUB_SAMPLES);
    const size_t list = samples.find("</Question>\r\n\r\n\r\n\r\n<SampleAnswers>\r\n<Answers>[");
    ASSERT_NE(list, std::string::npos);
    size_t answers = 0;
    // The search starts at the samples list, so nothing written for the tiles is counted. Moving
    // on by one character finds the next match.
    for (size_t at = samples.find("<Answers>[", list); at != std::string::npos;
         at = samples.find("<Answers>[", at + 1))
        ++answers;
    EXPECT_EQ(int(answers), store->scales->count);
    EXPECT_NE(samples.find("</Answers>\r\n</SampleAnswers>\r\n\r\n</ZentriqQuestionnaire_1>\r\n"),
              std::string::npos);
}

TEST_F(Publish, Summaries) {
    const int stars = Named(RatingScale(1, 5), "Stars");
    // The lowest bit of rankFlags turns "highest best" into "lowest best", as the -3 to 3 scale
    // below shows without it.
    Sc(stars)->rankFlags |= 1;
    const int multi = Named(CheckScale(2, false, false, true, 0, {"Red", "Blue"}), "Colours");
    const int amount = Named(AddScale(SC_NUMBERS), "Amount");
    Sc(amount)->numFmt = uint16_t(2 << 3); // plain, two decimals
    const int word = Named(AddScale(SC_WRITTEN), "A<B & \"C\"");
    // One scale for each form of wording. The three Yes/No scales have the same labels and differ
    // only in which box is best, and the written scale's name shows that names are escaped inside
    // the brackets.
    struct {
        int scale;
        std::string summary;
    } cases[] = {
        {stars, "[Stars] = Numeric ratings from 1 to 5, lowest best"},
        {BuiltIn("-3 to 3 Rating (3 best)"),
         "[-3 to 3 Rating (3 best)] = Numeric ratings from -3 to 3, highest best"},
        {multi, "[Colours] = Multi-answer checkboxes: Red; Blue"},
        {BuiltIn("Yes/No (Yes best)"),
         "[Yes/No (Yes best)] = Checkboxes, first box is best: Yes; No"},
        {BuiltIn("Yes/No (No best)"), "[Yes/No (No best)] = Checkboxes, last box is best: Yes; No"},
        {BuiltIn("Yes/No (Unordered)"), "[Yes/No (Unordered)] = Checkboxes: Yes; No"},
        {amount, "[Amount] = Numbers like 1234.56"},
        {word, "[A&lt;B &amp; &quot;C&quot;] = text answers"},
        {BuiltIn("Date like Apr 30, 2007"), "[Date like Apr 30, 2007] = Dates like Apr 30, 2007"},
        {BuiltIn("Rank Best 3"), "[Rank Best 3] = Rankings: First; Second; Third"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Summary(c.scale), c.summary);
    // The question's part under the descriptions.
    EXPECT_EQ(Part(stars, XMLPUB_DESCRIPTIONS),
              "   <Answers>[Stars] = Numeric ratings from 1 to 5, lowest best</Answers>\r\n");
}

TEST_F(Publish, LabelListsStopAt575Characters) {
    const int boxes = Named(CheckScale(30, false, false, false, 0, Long()), "Long");
    // Rank labels are kept apart from checkbox labels, so the limit is tried on both. The number
    // of ranks is set before the labels are given.
    const int ranks = Named(AddScale(SC_RANK), "Long");
    Scale_SetRankCount(Sc(ranks), 30);
    Sc(ranks)->rankLabels = Labels(Long());
    // 17 labels fit ("[Long] = Checkboxes: " and 17 x 30 characters joined
    // by "; " make 563; an 18th would pass 575).
    for (int scale : {boxes, ranks}) {
        // The heading for rankings is two characters shorter than the one for checkboxes, so 17
        // labels make 561 and an 18th would make 593. Both kinds therefore stop at the same label.
        const std::string s = Summary(scale);
        EXPECT_LE(s.size(), 575u + std::string("; ... and 13 more ...").size()) << s;
        // The vector counts from 0, so entry 16 is the 17th label, and 30 - 17 leaves the 13 that
        // are not shown.
        EXPECT_NE(s.find(Long()[16] + "; ... and 13 more ..."), std::string::npos) << s;
        EXPECT_EQ(s.find(Long()[17]), std::string::npos) << s;
    }
    // The first label alone too long: nothing listed.
    const int wide =
        Named(CheckScale(2, false, false, false, 0, {std::string(600, 'w'), "x"}), "W");
    // The first label has 600 characters and is over the limit by itself. It is counted among
    // those left out, so the number is 2.
    EXPECT_EQ(Summary(wide), "[W] = Checkboxes: ... and 2 more ...");
}

TEST_F(Publish, FullDefinitions) {
    const int pick = Named(CheckScale(3, true, true, true, 0, {"A", "B", "C"}), "Pick");
    Heading(pick, 2);
    const int valued = Named(CheckScale(3, false, false, false, 3, {"Lo", "Mid", "Hi"}), "Valued");
    // The middle box has no value. The writer puts a space in its place, "1| |2.5", so the third
    // value still belongs to the third box.
    Sc(valued)->boxes->values = Block(std::vector<float>{1.0f, Scale_NoValue(), 2.5f});
    Scale_InitLegends(Sc(valued));
    // The legends lie in slots of two bytes, short ones filled up with a zero: "na", "ot", "x",
    // "y", "zz". The first two slots are not for the labelled boxes and are written last, which
    // gives "x|y|zz|na|ot".
    std::memcpy(Sc(valued)->boxes->legends, "naotx\0y\0zz", 10);
    const int code = Named(AddScale(SC_WRITTEN), "Code");
    // Sets three separate things: answer kind 2 in bits 7 to 10, bit 16, and the number 3 from bit
    // 11 upwards.
    Sc(code)->flags |= (2u << 7) | 0x10000u | (3u << 11);
    char* pattern = nullptr;
    Util().ShoStrCpy(&pattern, "#&#");
    Sc(code)->pattern = pattern;
    const int amount = Named(AddScale(SC_NUMBERS), "Amount");
    Sc(amount)->numFmt = uint16_t(2 << 3);
    Sc(amount)->numMin = 1.5f;
    // A limit without a value is left out, so the part has a Min and no Max. The Min follows the
    // scale's two decimals: 1.5 becomes "1.50".
    Sc(amount)->numMax = Scale_NoValue();
    const int stars = Named(RatingScale(1, 5), "Stars");
    Sc(stars)->rankFlags |= 1;
    Sc(stars)->flags |= kScHasNa;
    // The end labels are removed so that the part has no labels to list. The pointer goes through
    // a local because the call takes its address.
    LANG_LABEL_SET* ends = Sc(stars)->endLabels;
    Lang_FreeLabelSet(&ends);
    Sc(stars)->endLabels = ends;
    const int top = Named(AddScale(SC_RANK), "Top");
    Scale_SetRankCount(Sc(top), 2);
    Sc(top)->rankLabels = Labels({"First", "Second"});
    // The five low bits are cleared first, so the two set here decide alone which of the rank
    // elements appear.
    Sc(top)->rankFlags = (Sc(top)->rankFlags & ~0x1Fu) | 0x10 | 0x04;
    struct {
        int scale;
        std::string part;
    } cases[] = {
        {pick, "   <Checkboxes>   <Name>Pick</Name><L>A</L><L>B</L><L>C</L>\r\n"
               "      <ExplicitNA /><MultiAns /><Other /><Unordered />\r\n"
               "      <Headings>2</Headings>\r\n"
               "   </Checkboxes>\r\n"},
        {valued, "   <Checkboxes>   <Name>Valued</Name><L>Lo</L><L>Mid</L><L>Hi</L>\r\n"
                 "      <SetValues>1| |2.5</SetValues>\r\n"
                 "      <Legends>x|y|zz|na|ot</Legends>\r\n"
                 "   </Checkboxes>\r\n"},
        {code,
         "   <Text>   <Name>Code</Name><ShortCountable /><MultiAns /><Passwords /><PIN5 />\r\n"
         "   <Pattern>#&amp;#</Pattern>\r\n\r\n"
         "   </Text>\r\n"},
        {amount, "   <Numbers>-1234.00<Name>Amount</Name><Min>1.50</Min>\r\n   </Numbers>\r\n"},
        {stars, "   <Ratings>1 to 5<Name>Stars</Name>\r\n      <LowBest /><ExplicitNA />\r\n"
                "   </Ratings>\r\n"},
        {top, "   <Rankings>   <Name>Top</Name><L>First</L><L>Second</L>\r\n"
              "      <AllLevels /><TiesOk />\r\n"
              "   </Rankings>\r\n"},
        {0, "   <Answers>?</Answers>\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Part(c.scale), c.part);
}

TEST_F(Publish, SelectedTilesInSelectionOrder) {
    for (const char* t : {"One", "Two", "Three"})
        PutQst(Text(t), 1, ENTRY_WRITE_IN);
    int rc = -1;
    Xml(XMLPUB_DESCRIPTIONS, 0, 1, &rc);
    // Publishing an empty selection is not an error: the result is 0, the reason goes into
    // message, and no file is made.
    EXPECT_EQ(rc, 0);
    EXPECT_STREQ(message, "No tiles were selected to be published");
    EXPECT_FALSE(pbase::FileExists(Path()));
    // The writer follows the order the list keeps its selection in (the tile
    // engine keeps it by tile number; here it is turned round).
    Tile_Select(Body(), 1, 0, 0);
    Tile_Select(Body(), 3, 0, 0);
    ASSERT_EQ(Body()->selCount, 2);
    // The order becomes 3, 1, which an ordering by tile number could not produce.
    std::swap(Body()->sel[0], Body()->sel[1]);
    std::vector<std::string> texts;
    for (const READ& r : Root(Xml(XMLPUB_DESCRIPTIONS, 0, 1)))
        texts.push_back(r.name + ":" + r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Question:Three", "Question:One"}));
    // A publish that works must leave message empty, so the text from the empty selection may not
    // linger.
    EXPECT_STREQ(message, "");
}

TEST_F(Publish, ByPages) {
    // Page 0 puts the text on every page. The tiles reach only page 2, so the text for page 3 must
    // not appear and must not create a third page.
    PutPageText("Every page", 0);
    PutPageText("Page three only", 3);
    PutGraphic("Hello", 0, 1);
    PutQst(Text("Why?"), 2, ENTRY_WRITE_IN);
    EXPECT_EQ(Content(Xml(XMLPUB_DESCRIPTIONS, 1)),
              "<Page>1\r\n"
              "<FixedText>\r\nEvery page\r\n</FixedText>\r\n\r\n"
              "<InlineText>\r\nHello\r\n</InlineText>\r\n\r\n"
              "\r\n</Page>\r\n"
              "<Page>2\r\n"
              "<FixedText>\r\nEvery page\r\n</FixedText>\r\n\r\n"
              "<Question>\r\nWhy?\r\n   <Answers>[Short Countable Written -- Single answer] = "
              "text answers</Answers>\r\n</Question>\r\n\r\n"
              "\r\n</Page>\r\n");
    // Without grouping no page texts are written.
    EXPECT_EQ(Content(Xml(XMLPUB_DESCRIPTIONS, 0)).find("FixedText"), std::string::npos);
}

TEST_F(Publish, GraphicsOtherThanTextAreLeftOut) {
    // The second argument is the graphic's kind. Kinds 1, 2 and 3 leave nothing in the file
    // although they carry a text here.
    PutGraphic("Picture", 1);
    PutGraphic("Line", 2);
    PutGraphic("Box", 3);
    // A text graphic without text is still written, as an empty element.
    PutGraphic(nullptr);
    PutGraphic("Shown");
    EXPECT_EQ(Content(Xml(XMLPUB_DESCRIPTIONS)),
              "<InlineText />\r\n\r\n<InlineText>\r\nShown\r\n</InlineText>\r\n\r\n");
}

// Every file is well-formed for xmllint and reads back with its texts.
TEST_F(Publish, WellFormedAndReadsBack) {
    // Ends with text that already looks escaped. Its "&" has to be escaped again, to "&amp;amp;",
    // or the text would read back as a plain "&".
    const std::string tricky = "Is 3 < 4 & \"yes\" or 'no'? <b>&amp;</b>";
    const int chk = Named(CheckScale(3, true, true, false, 0, {"A & B", "<C>", "\"D\""}), "Q&A");
    const int rate = RatingScale(1, 5, {"Low & <", "", "'High'"});
    PutPageText("Header & <title>", 0);
    PutGraphic("Intro <&> \"quoted\" 'single'");
    PutQst(AddQ(chk, tricky.c_str()));
    PutQst(AddQ(rate, "Rate it"), 2);
    PutQst(AddQ(0, "Free & easy"), 2, ENTRY_WRITE_IN);
    int16_t q[4];
    for (int16_t& n : q)
        n = int16_t(AddQ(chk));
    // Two rows by two columns, with a question of its own for each of the four cells.
    const int g = AddGrid(2, 2, {q[0], q[1], q[2], q[3]});
    GRID_RCD* gr = Qst_GridSlot(store, g);
    gr->rowLabels = Labels({"Row <1>", "Row & 2"});
    gr->colHeads = Labels({"Col \"1\"", "Col '2'"});
    // Row -1 is the heading row, which comes out as the first Row. Column 0 gives no Column
    // element, so two columns are expected and not three.
    TILE_REF* gt = GridTile(g, {-1, 1, 2}, {0, 1, 2}, ENTRY_CHECKBOXES);
    PACKEDSTR* heads = nullptr;
    ReplaceStrIdxPS(&heads, "Heading & more", 0);
    gt->grid->p96 = heads;
    Put(gt, 2);

    const std::vector<std::string> tops = {"InlineText:Intro <&> \"quoted\" 'single'",
                                           "Question:" + tricky, "Question:Rate it",
                                           "Question:Free & easy", "Grid:Grid"};
    // The three choices with and without pages make six files, and the same tiles in the same
    // order are expected from each.
    for (int choice : {XMLPUB_DESCRIPTIONS, XMLPUB_SAMPLES, XMLPUB_FULL})
        for (int byPages : {0, 1}) {
            const std::string file = Xml(choice, byPages);
            SCOPED_TRACE("choice " + std::to_string(choice) + " pages " + std::to_string(byPages));
            EXPECT_EQ(Lint(Path()), "");
            std::vector<std::string> seen;
            std::string gridKids;
            for (const READ& r : Root(file)) {
                if (r.name == "Page") {
                    // With pages the tiles sit one level deeper, so each page is opened up and its
                    // tiles join the same list. The page text is checked here and kept out of that
                    // list, because it exists only when grouping by pages.
                    for (const READ& t : Elements(r.children.c_str())) {
                        if (t.name == "Grid") gridKids = t.children;
                        if (t.name != "FixedText")
                            seen.push_back(t.name + ":" + t.text);
                        else
                            EXPECT_EQ(t.text, "Header & <title>");
                    }
                    continue;
                }
                if (r.name == "Grid") gridKids = r.children;
                // The samples list is not a tile and appears for one choice only, so it is left
                // out of the comparison.
                if (r.name != "SampleAnswers") seen.push_back(r.name + ":" + r.text);
            }
            EXPECT_EQ(seen, tops);
            // The grid's rows and columns with their texts.
            std::vector<std::string> parts;
            // A star marks a row whose only child is the empty Heading element, which sets the
            // heading row apart from the others.
            for (const READ& k : Elements(gridKids.c_str()))
                parts.push_back(k.name + ":" + k.text + (k.children == "<Heading />" ? "*" : ""));
            EXPECT_EQ(parts,
                      (std::vector<std::string>{"Row:Heading & more*", "Row:Row <1>", "Row:Row & 2",
                                                "Column:Col \"1\"", "Column:Col '2'"}));
        }
    // A full definition's labels read back through the child operations.
    const std::string file = Xml(XMLPUB_FULL);
    // The first definition in the file belongs to the first question, so it is the scale named
    // "Q&A".
    const char* def = std::strstr(file.c_str(), "<Checkboxes>");
    ASSERT_NE(def, nullptr);
    XML_ELEMENT e;
    ASSERT_EQ(Xml_ReadElement(&ctx, def, &e), 1);
    char attrs[kXmlNameMax + 1], text[201];
    const char* at = e.children;
    std::vector<std::string> labels;
    // Each call moves the position past the label it found, and any result other than 1 ends the
    // loop. The buffer is used again each time, so the label is copied into the list.
    while (Xml_ChildText(&ctx, at, "L>", attrs, text, 200, &at) == 1)
        labels.push_back(text);
    EXPECT_EQ(labels, (std::vector<std::string>{"A & B", "<C>", "\"D\""}));
    EXPECT_EQ(Xml_ChildText(&ctx, e.children, "Name", attrs, text, 200, nullptr), 1);
    EXPECT_STREQ(text, "Q&A");
    // The position used above points into the element's children, so the element is freed only
    // when all reading is done.
    Xml_FreeElement(&ctx, &e);
}

// Escaping goes into the growing text: no summary or label is too long.
TEST_F(Publish, QuotesAndAmpersandsEverywhere) {
    // Forty labels of fifty characters, quotes and ampersands in turn. Escaped, fifty ampersands
    // take 250 characters and fifty quotes 300.
    std::vector<std::string> labels;
    for (int i = 0; i < 40; ++i)
        labels.push_back(std::string(50, i % 2 ? '&' : '"'));
    const int s =
        Named(CheckScale(40, false, false, false, 0, labels), std::string(300, '&').c_str());
    PutQst(AddQ(s, std::string(3000, '"').c_str()));
    for (int choice : {XMLPUB_DESCRIPTIONS, XMLPUB_SAMPLES, XMLPUB_FULL}) {
        int rc = -1;
        const std::string file = Xml(choice, 0, 0, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(Lint(Path()), "") << choice;
        // The question text, cut to 2100 characters, escaped whole.
        std::string quotes;
        // The cut is made before escaping: 3000 quotes become 2100, and these become 12600
        // characters. Cutting afterwards could split an entity and leave the XML malformed.
        for (int i = 0; i < 2100; ++i)
            quotes += "&quot;";
        EXPECT_NE(file.find("<Question>\r\n" + quotes + "\r\n"), std::string::npos);
        if (choice == XMLPUB_FULL) {
            std::string amps;
            for (int i = 0; i < 50; ++i)
                amps += "&amp;";
            EXPECT_NE(file.find("<L>" + amps + "</L>"), std::string::npos);
        }
    }
}

// A failed write leaves the file that was there, and no temporary file.
TEST_F(Publish, FailedWriteLeavesTheOldFile) {
    PutQst(Text("Why?"), 1, ENTRY_WRITE_IN);
    const std::string folder = dir + "locked/";
    ASSERT_TRUE(pbase::CreateDir(folder));
    for (const char* name : {"q.xml", "q.txt"})
        ASSERT_TRUE(pbase::WriteFileAtomic(folder + name, std::string("old")));
    // The user that the child process changes to must be able to pass through the outer folder to
    // reach the locked one.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // although the files inside can still be read.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // Root writes anywhere: the publishes then run as nobody.
    auto run = [&](const std::function<int()>& publish) {
        if (geteuid() != 0) return publish();
        // The child works on its own copy of memory, so its result can only come back through the
        // pipe.
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // 99 comes back if the change of user fails, so that cannot be taken for a result of
            // the publish, which is expected to be 1.
            int r = 99;
            // The group has to change first: once the user is no longer root, the process may not
            // change its group.
            if (setgid(65534) == 0 && setuid(65534) == 0) r = publish();
            (void)!write(fds[1], &r, sizeof r);
            // Leaves at once, without the exit handlers inherited from the test program, which are
            // for the parent to run.
            _exit(0);
        }
        // The parent gives up its own writing end. Otherwise, if the child died without writing,
        // the read below would wait for ever instead of seeing the end of the pipe.
        close(fds[1]);
        int r = -1;
        if (read(fds[0], &r, sizeof r) != sizeof r) r = -1;
        close(fds[0]);
        // Collects the ended child, so that no dead process is left behind.
        waitpid(pid, nullptr, 0);
        return r;
    };
    const std::string xml = folder + "q.xml", txt = folder + "q.txt";
    // When this runs in a child, anything put into message stays in the child's memory, so only
    // the result is compared.
    EXPECT_EQ(run([&] {
                  return XmlPub_Publish(&ctx, Doc(), 0, 0, XMLPUB_FULL, xml.c_str(), message,
                                        sizeof message);
              }),
              1);
    EXPECT_EQ(run([&] { return Doc_PublishText(Doc(), txt.c_str()); }), 1);
    // The folder is made writable again so that it can be cleared away after the test.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadFile(xml), "old");
    EXPECT_EQ(ReadFile(txt), "old");
    // The exact listing shows that no temporary file was left next to the two old ones.
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"q.txt", "q.xml"}));
    // An unusable name is the same file result.
    EXPECT_EQ(XmlPub_Publish(&ctx, Doc(), 0, 0, 0, "relative.xml", message, sizeof message), 1);
    EXPECT_EQ(Doc_PublishText(Doc(), ""), 1);
}

} // namespace
