// The automatic content of new documents and the conversions between paper,
// disk/kiosk and web questionnaires.
#include "pages_fixture.h"
#include "project/newdoc.h"
#include "project/pagecmd.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_pwd.h"
#include "tests/support/listed_doc.h"
#include "tiles/skip.h"
#include "tiles/tile_copy.h"
#include "project/docops.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_graphic.h"

namespace {

using Ints = std::vector<int>;

// A sized heap string in place of old (the records are 4-byte packed, so
// their text fields are set by value).
char* Re(char* old, const char* text) {
    // old is freed before text is copied, so text must not point into it. The field that held old
    // is stale until the caller stores the result, hence the pattern field = Re(field, text).
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    void* h = old;
    u->ShoFree(&h);
    char* t = nullptr;
    u->ShoStrCpy(&t, text);
    return t;
}

int Bits(uint32_t word, int at, int width) {
    // Bits(flags, 1, 3) shifts by 1 and masks with 7: a word of 0xA gives 5. width must stay below
    // 32, since shifting 1u by 32 is undefined.
    return int((word >> at) & ((1u << width) - 1));
}

// Fixture for the path from the Document Properties data to a document. d is the document, work
// the edited copy with the same number, and a the automatic content. Paper and Work build the two
// documents, Doc_TakeEdits moves the copy into d, and the Doc_AutoApply functions then make the
// automatic tiles. Types, Ref and Text read the outcome by tile number, counted from 1.
class NewDocTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        Doc_AutoInit(&a);
    }
    void TearDown() override {
        Doc_AutoFree(&a);
        // A test that never calls Work leaves work zeroed, and it is freed all the same.
        Doc_Free(&work);
        PagesTest::TearDown();
    }
    void Paper(int kind = DOC_QSTNR) {
        // This initialises d without freeing it first, so a test that calls Paper again calls
        // Doc_Free(&d) before. An ASSERT that fails here leaves the helper, not the test.
        ASSERT_EQ(Doc_InitDefaults(&d, kind, "Q"), 0);
        d.owner = 1;
        d.body->owner = 1;
        d.pageGraphics->owner = 1;
    }
    // The automatic type of every tile of the list.
    static Ints Types(TILE_LIST* l) {
        Ints v;
        for (int n = 1; n <= l->count; n++) {
            TILE_REF r = {};
            Tile_GetRef(l, &r, n, nullptr);
            // A type of 0 marks a tile that is not automatic, such as a question tile.
            v.push_back(Tile_GetAutoType(&r));
        }
        return v;
    }
    static TILE_REF Ref(TILE_LIST* l, int n) {
        TILE_REF r = {};
        Tile_GetRef(l, &r, n, nullptr);
        return r;
    }
    static std::string Text(TILE_LIST* l, int n) {
        TILE_REF r = Ref(l, n);
        // A tile without a graphic and a graphic without text both give an empty string.
        return r.graphic && r.graphic->text ? r.graphic->text : "";
    }

    void Logo(const char* name) {
        // The string goes to the content, which Doc_AutoFree releases. A second call on the same
        // content would lose the first string. Flag 4 switches the logo on.
        a.logoPic = new std::string(name);
        a.logoFlags |= 4;
    }
    // A working copy of the same document number, of the given kind: 0
    // paper, 1 disk/kiosk, a web survey mode otherwise.
    void Work(int kind) {
        ASSERT_EQ(Doc_InitDefaults(&work, DOC_QSTNR, "Work"), 0);
        // The same number 1 as in Paper: Doc_TakeEdits refuses a working copy whose owner differs
        // from the document's.
        work.owner = 1;
        work.body->owner = 1;
        work.pageGraphics->owner = 1;
        if (kind == 1) {
            ASSERT_EQ(Doc_NewKioskSettings(&work, 1), 0);
        }
        if (kind > 1) {
            ASSERT_EQ(Doc_NewWebSettings(&work), 0);
            Web_SetSurveyMode(work.qstnr->web, kind);
        }
    }
    void WorkTile(int kind = TILE_KIND_QST) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        // Inserting at count + 1 appends the tile.
        ASSERT_GT(Tile_Insert(work.body, &r, work.body->count + 1, 0, nullptr, 1, 1, 1), 0);
    }

    DOC_AUTO_CONTENT a = {};
    DOCUMENT work = {};
};

TEST_F(NewDocTest, TitleGroupOfAPaperQuestionnaire) {
    Paper();
    // An ordinary question tile, to show that the title group is put in front of it and leaves it
    // in place.
    AddTile(0);
    a.titleText = Re(a.titleText, "Customer Survey");
    Logo("logo.gif");
    a.titleFlags = uint16_t((a.titleFlags & ~(3u << 2)) | (2u << 2)); // beside the logo
    ASSERT_EQ(Doc_AutoApplyTitle(&a, &d), 0);
    EXPECT_EQ(Types(d.body), (Ints{AUTO_LOGO, AUTO_TITLE, AUTO_TITLE_UNDER, 0}));
    EXPECT_EQ(Text(d.body, 2), "Customer Survey");
    TILE_REF logo = Ref(d.body, 1), title = Ref(d.body, 2), under = Ref(d.body, 3);
    EXPECT_EQ(Tile_GetKind(&logo), TILE_KIND_INLINE);
    EXPECT_EQ(logo.graphic->picNum, 1);
    EXPECT_EQ(logo.graphic->flags & 7, 1u);
    EXPECT_EQ(Tile_GetBeside(&title), 1);
    EXPECT_EQ(Tile_GetHAlign(&logo, 0), 0);
    EXPECT_EQ(title.graphic->textStyle, 10);
    EXPECT_EQ(Tile_GetEdgeTop(&under, 0), 1);
    EXPECT_EQ(Tile_GetEdgeBottom(&under, 0), 0);
    // The content is updated with the tile number the title received: 2, as the logo is tile 1.
    EXPECT_EQ(a.titleIndex, 2);

    // A new title text keeps the three tiles themselves.
    void* kept[3] = {d.body->tiles[0].rcd, d.body->tiles[1].rcd, d.body->tiles[2].rcd};
    a.titleText = Re(a.titleText, "Customer Survey 2027");
    ASSERT_EQ(Doc_AutoApplyTitle(&a, &d), 0);
    for (int i = 0; i < 3; i++) {
        void* now = d.body->tiles[i].rcd; // a packed field: compared through a copy
        EXPECT_EQ(now, kept[i]) << i;
    }
    EXPECT_EQ(Text(d.body, 2), "Customer Survey 2027");

    // Without the logo the automatic tiles are made again: Title, Underline.
    a.logoFlags &= uint16_t(~4u);
    ASSERT_EQ(Doc_AutoApplyTitle(&a, &d), 0);
    EXPECT_EQ(Types(d.body), (Ints{AUTO_TITLE, AUTO_TITLE_UNDER, 0}));
    EXPECT_EQ(Tile_GetKind(&(title = Ref(d.body, 3))), TILE_KIND_QST);
    // The picture stays in the project's list although no tile shows it any more.
    EXPECT_EQ(PicList().size(), 1u);

    // Read back from the tiles.
    DOC_AUTO_CONTENT b;
    Doc_AutoInit(&b);
    ASSERT_EQ(Doc_AutoReadTitle(&b, &d), 0);
    EXPECT_STREQ(b.titleText, "Customer Survey 2027");
    EXPECT_EQ(b.titleIndex, 1);
    EXPECT_EQ(b.titleUnderIndex, 2);
    // Flag 32 stands for the underline: the report test clears it and gets a title without one.
    EXPECT_NE(b.titleFlags & 32, 0);
    Doc_AutoFree(&b);
}

TEST_F(NewDocTest, ReportsTakeTheirIntroInReportGraphics) {
    Paper(DOC_RPT);
    a.titleText = Re(a.titleText, "Results");
    // Without the underline flag the title and the intro are the only two tiles expected.
    a.titleFlags &= uint16_t(~32u);
    a.introText = Re(a.introText, "About these results");
    a.introFlags |= 2;
    ASSERT_EQ(Doc_AutoApplyTitle(&a, &d), 0);
    EXPECT_EQ(Types(d.body), (Ints{AUTO_TITLE, AUTO_REPORT_INTRO}));
    TILE_REF intro = Ref(d.body, 2);
    EXPECT_EQ(Tile_GetKind(&intro), TILE_KIND_RPT_GRAPHIC);
    EXPECT_EQ(intro.graphic->textStyle, 6);
    // Intro tiles belong to reports only.
    Doc_Free(&d);
    Paper();
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
    EXPECT_EQ(Doc_AutoApplyTile(&a, &d, &r, AUTO_REPORT_INTRO, 0), 0xD005);
    Clear();
    // The refused tile was never inserted into a list, so the test still owns it and has to clear
    // it.
    Tile_ClearRef(&r, 1);
}

TEST_F(NewDocTest, HeaderAndFooter) {
    Paper();
    a.header.flags = 1 | 4; // on, line, not on page 1
    a.header.text[0] = Re(a.header.text[0], "Left head");
    a.footer.flags = 1 | 8; // on, no line, on page 1
    a.footer.text[1] = Re(a.footer.text[1], "Page \xFF\xD3\x01");
    ASSERT_EQ(Doc_AutoApplyHdrFtr(&a, &d), 0);
    // A text's type is its line's type plus 1 plus its index, so footer text[1] gives + 2 and
    // header text[0] gives + 1. The footer has no line, which leaves three tiles.
    EXPECT_EQ(Types(d.pageGraphics),
              (Ints{AUTO_FOOTER_LINE + 2, AUTO_HEADER_LINE, AUTO_HEADER_LINE + 1}));
    TILE_REF line = Ref(d.pageGraphics, 2), left = Ref(d.pageGraphics, 3),
             centre = Ref(d.pageGraphics, 1);
    EXPECT_EQ(line.graphic->flags & 7, 2u);
    // Flag 8 decides the page: the header, without it, gets -1, and the footer, with it, gets 0.
    EXPECT_EQ(line.pageGraphic->pos.page, -1);
    EXPECT_EQ(centre.pageGraphic->pos.page, 0);
    EXPECT_EQ(Tile_GetHAlign(&centre, 0), 1);
    EXPECT_EQ(left.graphic->textStyle, 11);

    DOC_AUTO_CONTENT b;
    Doc_AutoInit(&b);
    ASSERT_EQ(Doc_AutoReadHdrFtr(&b, &d), 0);
    EXPECT_EQ(b.header.flags & 15, 1 | 4);
    EXPECT_EQ(b.footer.flags & 15, 1 | 8);
    EXPECT_STREQ(b.header.text[0], "Left head");
    // Index 0 belongs to the line and not to the left text: the line is tile 2 and the text tile
    // 3.
    EXPECT_EQ(b.header.index[0], 2);
    // The header's convert flag leaves its tiles as ordinary page graphics;
    // the footer is switched off and goes.
    b.header.flags |= 2;
    b.footer.flags &= uint16_t(~1u);
    ASSERT_EQ(Doc_AutoApplyHdrFtr(&b, &d), 0);
    // The two remaining tiles are the header's line and left text, now with type 0. With the
    // footer tile gone each moves down by one, so the text is found at 2.
    EXPECT_EQ(Types(d.pageGraphics), (Ints{0, 0}));
    EXPECT_EQ(Text(d.pageGraphics, 2), "Left head");
    Doc_AutoFree(&b);

    // The content in a was accepted above. Only the facing flag has changed what the call is asked
    // to do, and the document is now refused.
    d.flags |= DOC_FACING;
    EXPECT_EQ(Doc_AutoApplyHdrFtr(&a, &d), 0xD011);
    Clear();
}

TEST_F(NewDocTest, PaperToSingleScreenWebSurvey) {
    Paper();
    AddTile(0);
    a.header.flags = 1 | 4;
    ASSERT_EQ(Doc_AutoApplyHdrFtr(&a, &d), 0);
    // The header has its line switched on but no texts, which makes one page graphic.
    ASSERT_EQ(d.pageGraphics->count, 1);
    // A goto between the question tiles would not survive the conversion.
    Work(5);
    WorkTile();
    WorkTile();
    ListedDoc listed(&d, 1);
    ASSERT_EQ(Skip_Set(work.body, SKIP_TYPE_GOTO, 1, 0, 0, 2, nullptr, nullptr, nullptr), 0);
    Doc_SetBackgroundKind(&work, 4);
    work.ownBackground = 0x123456;
    work.bgPicture = 3;
    // The flags after the two documents say, as used in these tests: to web, to disk/kiosk, was
    // paper before; the last one keeps the skips. Here a paper questionnaire becomes a web survey.
    ASSERT_EQ(Doc_TakeEdits(&d, &work, 1, 0, 1, 0, 0), 0);
    EXPECT_FALSE(Skip_HasAny(d.body));
    EXPECT_EQ(Doc_BackgroundKind(&d), 4);
    EXPECT_EQ(d.ownBackground, 0x123456u);
    // The background kind and colour are taken over from the copy, but its picture number 3 is
    // not.
    EXPECT_EQ(d.bgPicture, 0);
    EXPECT_STREQ(d.name, "Work");
    ASSERT_TRUE(d.qstnr->web != nullptr);
    // The web settings move rather than being shared. With the copy's pointer null, freeing both
    // documents releases them once.
    EXPECT_TRUE(work.qstnr->web == nullptr);

    a.welcomeTitle = Re(a.welcomeTitle, "Welcome");
    a.thanksMessage = Re(a.thanksMessage, "Thank you");
    // Bit 5 asks for a welcome page and bit 6 for a thanks page. The texts set above have no tiles
    // to go to unless these are on.
    d.qstnr->flags |= (1u << 5) | (1u << 6);
    ASSERT_EQ(Doc_AutoApplyScreens(&a, &d), 0);
    for (int m : {0, 1, 2, 3})
        EXPECT_EQ(d.margin[m], 1080) << m;
    // The header line made for paper is removed when the screens are applied.
    EXPECT_EQ(d.pageGraphics->count, 0);
    // The two tiles of type 0 are those of the working copy. The single tile added to d at the
    // start was replaced by them.
    EXPECT_EQ(Types(d.body), (Ints{AUTO_WELCOME_TITLE, 0, 0, AUTO_THANKS_MESSAGE}));
    TILE_REF thanks = Ref(d.body, 4);
    EXPECT_EQ(Tile_GetNewPage(&thanks), 1);
}

TEST_F(NewDocTest, EmptyScreenSurveysGetThePlaceholder) {
    struct {
        int kind;
        const char* ending;
    } cases[] = {
        {5, "Use more page breaks where needed for skips, branches and breaking up very long "
            "questionnaires."},
        {1, "Use more page breaks where needed for skips, branches and to limit screen "
            "scrolling."},
    };
    for (auto c : cases) {
        Paper();
        // No WorkTile follows, so the body taken over is empty. That is what brings in the
        // placeholder between the welcome and the thanks tile.
        Work(c.kind);
        ASSERT_EQ(Doc_TakeEdits(&d, &work, c.kind > 1, c.kind == 1, 1, 0, 0), 0);
        // Just the disk/kiosk case has kiosk settings; in the web case the pointer must not be
        // followed.
        if (c.kind == 1) d.qstnr->kiosk->flagsB |= 1u << 7; // no comment button
        a.welcomeTitle = Re(a.welcomeTitle, "Hello");
        a.thanksTitle = Re(a.thanksTitle, "Bye");
        d.qstnr->flags |= (1u << 5) | (1u << 6);
        ASSERT_EQ(Doc_AutoApplyScreens(&a, &d), 0);
        ASSERT_EQ(Types(d.body), (Ints{AUTO_WELCOME_TITLE, 0, AUTO_THANKS_TITLE})) << c.kind;
        const std::string text = Text(d.body, 2);
        // rfind with position 0 can match at the start alone, so this tests how the text begins.
        EXPECT_EQ(text.rfind("Start your own survey by inserting your first question", 0), 0u);
        EXPECT_NE(text.find("screens normally.\r\n\r\n"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.ending)), c.ending);
        TILE_REF p = Ref(d.body, 2), t = Ref(d.body, 3);
        EXPECT_EQ(Tile_GetNewPage(&p), 1);
        EXPECT_EQ(Tile_GetNewPage(&t), 1);
        EXPECT_EQ(Tile_GetOutline(&t, 0), 2); // thanks titles are always boxed
        // Paper and Work do not free what they overwrite, so both documents are released before
        // the next case. The content is reset too, or its texts would carry over.
        Doc_Free(&d);
        Doc_Free(&work);
        Doc_AutoFree(&a);
        Doc_AutoInit(&a);
    }
}

TEST_F(NewDocTest, KioskCommentsQuestion) {
    Paper();
    Work(1);
    ASSERT_EQ(Doc_TakeEdits(&d, &work, 0, 1, 1, 0, 0), 0);
    const int before = Qst_Count(store);
    ASSERT_EQ(Doc_AutoApplyScreens(&a, &d), 0);
    ASSERT_GT(store->popupQst, 0);
    EXPECT_STREQ(Qst_GetText(Qst_Get(store, store->popupQst), 0, 1), "Popup Diskvane Comments");
    EXPECT_EQ(Qst_Get(store, store->popupQst)->scale, 3);
    EXPECT_GT(store->screensQst, 0);
    // The two new questions are the ones stored in popupQst and screensQst.
    EXPECT_EQ(Qst_Count(store), before + 2);
}

// The welcome access question gets no password value nobody was shown: the
// user gives one where the survey is published, and a later welcome tile
// asks the question that setting names.
TEST_F(NewDocTest, WelcomePasswordQuestionGetsNoMadeUpPassword) {
    Paper();
    Work(5);
    ASSERT_EQ(Doc_TakeEdits(&d, &work, 1, 0, 1, 0, 0), 0);
    // With the thanks page off and no tiles in the copy, the access question is the only tile to
    // expect.
    d.qstnr->flags = uint16_t((d.qstnr->flags | (1u << 5)) & ~(1u << 6)); // no thanks page
    a.accessPrompt = Re(a.accessPrompt, "Your access code");
    a.accessFlags |= 4;
    ASSERT_EQ(Doc_AutoApplyScreens(&a, &d), 0);
    ASSERT_EQ(Types(d.body), (Ints{AUTO_WELCOME_PASSWORD}));
    TILE_REF r = Ref(d.body, 1);
    ASSERT_EQ(Tile_GetKind(&r), TILE_KIND_QST);
    const int q = r.qst->qstNum;
    // Applying the content also records the new question's number in it.
    EXPECT_EQ(q, a.accessQst);
    EXPECT_STREQ(Qst_GetText(Qst_Get(store, q), 0, 1), "Your access code");
    EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(store, q), 0, 1), "Your access code");
    EXPECT_EQ(r.ans->flags & 31, 3);
    EXPECT_EQ(r.tail->entryWidth, 2000);
    // Either form is accepted: no password record at all, or one that is not active.
    EXPECT_TRUE(!store->pwd || !(store->pwd->flags & PWD_ACTIVE));
    // The user's setting for that question: a second tile reuses the
    // question and leaves the value as it was given.
    PWD_QST p;
    Qst_InitPwdQst(&p);
    p.question = int16_t(q);
    Qst_SetPwdQstValue(&p, PWD_ACTIVE, "7391");
    Qst_SetPwdQst(store, &p);
    // p is freed before the value is checked, so the text compared at the end is the one the store
    // holds.
    Qst_FreePwdQst(&p);
    DOC_AUTO_CONTENT b;
    Doc_AutoInit(&b);
    // The new content carries neither prompt nor question number. The number q found below can
    // therefore come only from the password setting in the store.
    b.accessFlags = 4;
    TILE_REF again;
    Tile_NewRef(&again, TILE_KIND_QST, 1, nullptr, nullptr);
    ASSERT_EQ(Doc_AutoApplyTile(&b, &d, &again, AUTO_WELCOME_PASSWORD, 0), 0);
    EXPECT_EQ(again.qst->qstNum, q);
    // The tile was filled but not inserted, so it is cleared here.
    Tile_ClearRef(&again, 1);
    Doc_AutoFree(&b);
    ASSERT_TRUE(store->pwd && store->pwd->text);
    EXPECT_STREQ(store->pwd->text, "7391");
}

TEST_F(NewDocTest, PagedWebSurveyGetsWelcomeAndThanksPages) {
    Paper();
    AddTile(0);
    AddTile(0);
    Work(22);
    WorkTile();
    WorkTile();
    ASSERT_EQ(Doc_TakeEdits(&d, &work, 1, 0, 1, 0, 0), 0);
    ASSERT_EQ(Doc_AutoApplyPaged(&a, &d), 0);
    EXPECT_EQ(d.margin[2], 1080);
    // The pages are welcome, questions and thanks. Both question tiles share page 2, which gives
    // the tile pages 1, 2, 2, 3.
    ASSERT_EQ(Doc_GetPageList(&d)->pages, 3);
    EXPECT_EQ(d.pageCount, 3);
    EXPECT_EQ(Text(d.body, 1),
              "Welcome to the ??? survey!\r\n\r\nWe value your input. Instructions, etc...");
    EXPECT_EQ(
        Text(d.body, 4),
        "Thanks for taking the ??? survey!\r\n\r\nThe results will be published/used to/etc...");
    EXPECT_EQ(TilePages(), (Ints{1, 2, 2, 3}));
    EXPECT_EQ(Doc_GetPage(&d, 3)->firstTile, 4);
    TILE_REF w = Ref(d.body, 1);
    EXPECT_EQ(w.graphic->textStyle, 3);
    EXPECT_EQ(Tile_GetHAlign(&w, 0), 1);
    ASSERT_TRUE(d.qstnr->web->sites != nullptr);

    // A paged survey whose body holds a welcome title cannot be edited.
    Tile_SetAutoType(&w, AUTO_WELCOME_TITLE);
    EXPECT_EQ(Doc_AutoReadLogins(&a, &d), 0xD011);
    Clear();
    // Not a paged survey.
    Doc_Free(&d);
    Paper();
    EXPECT_EQ(Doc_AutoApplyPaged(&a, &d), 0xD005);
    Clear();
}

TEST_F(NewDocTest, ScreensToPaperDropsSkipsUnlessKept) {
    // The listing is made once, outside the loop, and refers to d by address; d itself is emptied
    // and filled again in each round.
    ListedDoc listed(&d, 1);
    struct {
        int keep;
        bool kept;
    } cases[] = {{0, false}, {1, true}};
    for (auto c : cases) {
        Paper();
        Work(0);
        WorkTile();
        WorkTile();
        ASSERT_EQ(Skip_Set(work.body, SKIP_TYPE_GOTO, 1, 0, 0, 2, nullptr, nullptr, nullptr), 0);
        Doc_SetBackgroundKind(&work, 4);
        // Was a screen survey (not paper): the move to paper loses the skips
        // and the background.
        ASSERT_EQ(Doc_TakeEdits(&d, &work, 0, 0, 0, 0, c.keep), 0);
        EXPECT_EQ(Skip_HasAny(d.body), c.kept);
        // The background is reset in both rounds: keeping the skips does not keep the screen
        // colour.
        EXPECT_EQ(Doc_BackgroundKind(&d), 1);
        EXPECT_EQ(d.ownBackground, 0xFFFFFFu);
        Doc_Free(&d);
        Doc_Free(&work);
    }
    // A paper questionnaire has no answer summaries.
    Paper();
    Work(0);
    WorkTile(TILE_KIND_INLINE);
    WorkTile();
    // The cast is valid because the first tile was inserted as TILE_KIND_INLINE. Bit 4 of its
    // graphic marks it as an answer summary, so of the two tiles just the question is left in d.
    static_cast<TILE_INLINE*>(work.body->tiles[0].rcd)->graphic.flags |= 4;
    ASSERT_EQ(Doc_TakeEdits(&d, &work, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(Types(d.body).size(), 1u);
    Doc_Free(&d);
    Doc_Free(&work);
    Paper();
    Work(0);
    // With owner 2 the copy no longer belongs to document 1 and is refused.
    work.owner = 2;
    EXPECT_EQ(Doc_TakeEdits(&d, &work, 0, 0, 1, 0, 0), 0xD005);
    Clear();
}

} // namespace

namespace {

// The Document Properties sheet's edit set over the project's document list.
class DocEditTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        ASSERT_NE(l, nullptr);
    }
    void TearDown() override {
        // Some tests end with the edit set still open. It is closed before the base fixture takes
        // down the project that l belongs to.
        Doc_EditEnd(l, &set);
        PagesTest::TearDown();
    }
    // Inserts a document through the sheet: begin, let the caller fill the
    // edit set, apply, end. Its number.
    template <typename Fill> int Insert(int kind, Fill fill) {
        int mode = DOC_EDIT_INSERT;
        EXPECT_EQ(Doc_EditBegin(l, &set, &mode, 0, kind), 1);
        // ASSERT cannot be used in a function that returns a value, so a failed begin is caught by
        // hand and returns 0, which is no document's number.
        if (!set) return 0;
        fill(set);
        EXPECT_EQ(Doc_EditApply(l, set, 0, 0, 1, 0), 0) << Stack();
        // The number is read before the end call, which frees the set and sets the pointer to
        // null. The next begin needs that null, as it refuses a pointer already in use.
        int n = set->index;
        Doc_EditEnd(l, &set);
        return n;
    }
    std::string Stack() {
        std::string t;
        char b[32];
        // Index 0 is the latest error and older ones have negative indexes. With three errors the
        // loop runs -2, -1, 0 and so lists the oldest first.
        for (int i = -(Errors() - 1); Errors() && i <= 0; i++) {
            std::snprintf(b, sizeof b, "%04X:%04X ", Util().ErrStat_GetSrc(i),
                          Util().ErrStat_GetErr(i));
            t += b;
        }
        return t;
    }
    std::string Name(int n) {
        const DOCUMENT* x = Proj_GetDoc(l, n);
        return x && x->name ? x->name : "";
    }

    DOC_LIST* l = nullptr;
    DOC_EDIT_SET* set = nullptr;
};

TEST_F(DocEditTest, NewDocumentsAndTheirNames) {
    const int q1 = Insert(DOC_QSTNR, [](DOC_EDIT_SET* s) {
        s->autoContent->titleText = Re(s->autoContent->titleText, "First Survey");
    });
    ASSERT_EQ(q1, 1);
    EXPECT_EQ(Name(1), "Questionnaire");
    DOCUMENT* d1 = Proj_GetDoc(l, 1);
    ASSERT_EQ(d1->body->count, 2); // Title and its underline
    TILE_REF r = {};
    Tile_GetRef(d1->body, &r, 1, nullptr);
    EXPECT_EQ(Tile_GetAutoType(&r), AUTO_TITLE);
    EXPECT_STREQ(r.graphic->text, "First Survey");
    EXPECT_EQ(d1->body->owner, 1);
    // A second questionnaire keeps the default name; the first report is
    // named "Report".
    const int q2 = Insert(DOC_QSTNR, [](DOC_EDIT_SET*) {});
    EXPECT_EQ(q2, 2);
    EXPECT_NE(Name(2), "Questionnaire");
    EXPECT_EQ(Name(Insert(DOC_RPT, [](DOC_EDIT_SET*) {})), "Report");
    EXPECT_EQ(l->count, 3);
}

// A document the sheet adds takes the paper of the project's measure.
TEST_F(DocEditTest, NewDocumentsFollowTheProjectsMeasure) {
    const struct {
        bool inches;
        int width, height;
    } cases[] = {{false, 11906, 16838}, {true, 12240, 15840}};
    for (const auto& c : cases) {
        // The flag is set before Insert because the paper is chosen while the document is made.
        // Both cases add to the same list, and the returned number picks out the new document.
        l->intl.numberWord = uint16_t(c.inches ? l->intl.numberWord | INTL_INCHES
                                               : l->intl.numberWord & ~INTL_INCHES);
        const DOCUMENT* d = Proj_GetDoc(l, Insert(DOC_RPT, [](DOC_EDIT_SET*) {}));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->paperWidth, c.width) << c.inches;
        EXPECT_EQ(d->paperHeight, c.height) << c.inches;
    }
}

TEST_F(DocEditTest, CopiesAreNewDocuments) {
    // "Copy of " adds 8 characters to these 195, which makes 203. The copy's name is cut to 200,
    // so 192 of the n's remain.
    const std::string longName(195, 'n');
    const int n = Insert(DOC_RPT, [&](DOC_EDIT_SET* s) {
        s->work->name = Re(s->work->name, longName.c_str());
        s->work->rpt->flags |= RPT_EXSUMM;
    });
    ASSERT_EQ(n, 1);
    int mode = DOC_EDIT_COPY;
    ASSERT_EQ(Doc_EditBegin(l, &set, &mode, 1, 0), 1);
    // The set already names the copy's future number, although the list grows to 2 only when the
    // set is applied.
    EXPECT_EQ(set->index, 2);
    EXPECT_NE(set->flags & DOC_EDIT_NEW, 0);
    const std::string name = set->work->name;
    EXPECT_EQ(name.size(), 200u);
    EXPECT_EQ(name.rfind("Copy of nnn", 0), 0u);
    // The first report was given RPT_EXSUMM through the sheet; the copy must start without it.
    EXPECT_EQ(set->work->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE), 0u);
    ASSERT_EQ(Doc_EditApply(l, set, 0, 0, 1, 0), 0);
    EXPECT_EQ(l->count, 2);
    EXPECT_EQ(Proj_CountRpts(l, 1), 1);
}

TEST_F(DocEditTest, EditingConvertsAPaperQuestionnaireToAWebSurvey) {
    ASSERT_EQ(Insert(DOC_QSTNR, [](DOC_EDIT_SET* s) { s->autoContent->header.flags = 1 | 4; }), 1);
    ASSERT_EQ(Proj_GetDoc(l, 1)->pageGraphics->count, 1);
    int mode = DOC_EDIT_EDIT;
    ASSERT_EQ(Doc_EditBegin(l, &set, &mode, 1, 0), 1);
    // The begin call fills the content from the document's tiles. Index 0 is the header line, the
    // one page graphic there is.
    EXPECT_EQ(set->autoContent->header.index[0], 1); // read from the document
    // The settings are made on the working copy. The document itself stays a paper questionnaire
    // until Doc_EditApply is called with its web flag set.
    ASSERT_EQ(Doc_NewWebSettings(set->work), 0);
    Web_SetSurveyMode(set->work->qstnr->web, 5);
    set->work->qstnr->flags |= 1u << 5;
    set->autoContent->welcomeTitle = Re(set->autoContent->welcomeTitle, "Welcome!");
    ASSERT_EQ(Doc_EditApply(l, set, 1, 0, 1, 0), 0);
    const DOCUMENT* d1 = Proj_GetDoc(l, 1);
    ASSERT_TRUE(d1->qstnr->web != nullptr);
    EXPECT_EQ(Bits(d1->qstnr->flags, 1, 3), 5); // screen buttons
    // The header line existed on paper only. Like the margins, this shows that applying the set
    // also ran the step that builds the screens.
    EXPECT_EQ(d1->pageGraphics->count, 0);
    EXPECT_EQ(d1->margin[0], 1080);
    TILE_REF r = {};
    Tile_GetRef(d1->body, &r, 1, nullptr);
    EXPECT_EQ(Tile_GetAutoType(&r), AUTO_WELCOME_TITLE);
}

TEST_F(DocEditTest, Refusals) {
    int mode = DOC_EDIT_EDIT;
    EXPECT_EQ(Doc_EditBegin(l, &set, &mode, 1, 0), 0); // no document 1
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    mode = DOC_EDIT_INSERT;
    EXPECT_EQ(Doc_EditBegin(l, &set, &mode, 0, 3), 0);
    Clear();
    ASSERT_EQ(Doc_EditBegin(l, &set, &mode, 0, DOC_QSTNR), 1);
    // again is a copy of the open set's pointer. The refused call must leave that set alone, as it
    // is still used and ended through set below.
    DOC_EDIT_SET* again = set;
    EXPECT_EQ(Doc_EditBegin(l, &again, &mode, 0, DOC_QSTNR), 0); // pointer not null
    Clear();
    // The web flag is set but the working copy has no web settings, so there is nothing to convert
    // to.
    EXPECT_EQ(Doc_EditApply(l, set, 1, 0, 1, 0), 0xD005); // no web settings to make
    Clear();
    set->work->firstPage = 0;
    // The check alone reports 3. Applying the same set turns that into error 0xD011, distinct from
    // the 0xD005 of the wrong web flag.
    EXPECT_EQ(Doc_EditCheckKind(l, set, 0, 0), 3);
    EXPECT_EQ(Doc_EditApply(l, set, 0, 0, 1, 0), 0xD011);
    Clear();
    Doc_EditEnd(l, &set);
    EXPECT_EQ(set, nullptr);
}

} // namespace

namespace {

// Takes over the fixture unchanged, so these tests use the same d and a under a suite name of
// their own.
class LoginQstTest : public NewDocTest {};

TEST_F(LoginQstTest, SlotsOfAPagedSurvey) {
    Paged({3});
    AddQ("old");
    AddQ("old");
    AddQ("other");
    WEB_SETTINGS* w = d.qstnr->web;
    ASSERT_EQ(Doc_SetLoginAccess(w, 6), 0); // a shared password and a resume ID
    a.loginQst[0] = 1;
    a.loginQst[1] = 2;
    a.loginScale[1] = 1;
    // Besides its result, the check fills loginTile with the tiles that ask the linked questions.
    // It gives 2 here, with two slots in use, and -1 where the links are refused.
    ASSERT_EQ(Doc_CheckLoginQsts(&a, &d, w), 2);
    EXPECT_EQ(a.loginTile[0], 1);
    EXPECT_EQ(a.loginTile[1], 2);
    // Each slot has two bits in loginLinks, at twice its index: 3u << 2 is the value 3 for index
    // 1. There loginScale[1] becomes the question's scale.
    a.loginLinks = 3u << 2; // slot 2 is re-scaled
    ASSERT_EQ(Doc_ApplyLoginQsts(&a, &d, w, w->login), 0);
    // Slot 0 has the link value 0, yet its question also takes the slot's fixed text in place of
    // "old".
    EXPECT_STREQ(Qst_GetText(Qst_Get(store, 1), 0, 1), "Login Shared Password");
    EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(store, 2), 0, 1), "Login Assigned Resume ID");
    EXPECT_EQ(Qst_Get(store, 2)->scale, 1);
    EXPECT_EQ(w->login->idQuestion, 2);
    int qsts[3];
    Doc_GetLoginQsts(w, qsts);
    EXPECT_EQ(qsts[0], 1);
    EXPECT_EQ(qsts[1], 2);
    EXPECT_EQ(TileQsts(), (Ints{3})); // the login tiles went
    // Two slots linked to the same question.
    a.loginQst[1] = 1;
    EXPECT_EQ(Doc_CheckLoginQsts(&a, &d, w), -1);
    // Method 4 needs its password slot.
    ASSERT_EQ(Doc_SetLoginAccess(w, 4), 0);
    a.loginQst[1] = 3;
    // Index 2 is left without a question, which is what the check refuses. It clears the unused
    // slot 0 even though it fails.
    a.loginQst[2] = a.loginScale[2] = 0;
    EXPECT_EQ(Doc_CheckLoginQsts(&a, &d, w), -1);
    EXPECT_EQ(a.loginQst[0], 0); // not used by method 4
    // Making new questions for the slots.
    a.loginLinks = (2u << 2) | (2u << 4);
    const int before = Qst_Count(store);
    ASSERT_EQ(Doc_ApplyLoginQsts(&a, &d, w, w->login), 0);
    EXPECT_EQ(Qst_Count(store), before + 2);
    EXPECT_STREQ(Qst_GetText(Qst_Get(store, w->login->nameQuestion), 0, 1), "Login Password");
}

} // namespace
