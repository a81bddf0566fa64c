// The automatic content of new documents and the conversions between paper,
// disk/kiosk and web questionnaires.
#include "pages_fixture.h"
#include "project/newdoc.h"
#include "project/pagecmd.h"
#include "questionnaire/qst_pwd.h"
#include "tiles/skip.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_graphic.h"

namespace {

using Ints = std::vector<int>;

class NewDocTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        Doc_AutoInit(&a);
    }
    void TearDown() override {
        Doc_AutoFree(&a);
        Doc_Free(&work);
        PagesTest::TearDown();
    }
    void Paper(int kind = DOC_QSTNR) {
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
        return r.graphic && r.graphic->text ? r.graphic->text : "";
    }
    // Texts of the record are sized heap strings.
    void Put(char** field, const char* text) {
        Util().ShoFree(reinterpret_cast<void**>(field));
        Util().ShoStrCpy(field, text);
    }
    void Logo(const char* name) {
        a.logoPic = new std::string(name);
        a.logoFlags |= 4;
    }
    // A working copy of the same document number, of the given kind: 0
    // paper, 1 disk/kiosk, a web survey mode otherwise.
    void Work(int kind) {
        ASSERT_EQ(Doc_InitDefaults(&work, DOC_QSTNR, "Work"), 0);
        work.owner = 1;
        work.body->owner = 1;
        work.pageGraphics->owner = 1;
        if (kind == 1) ASSERT_EQ(Doc_NewKioskSettings(&work, 1), 0);
        if (kind > 1) {
            ASSERT_EQ(Doc_NewWebSettings(&work), 0);
            Web_SetSurveyMode(work.qstnr->web, kind);
        }
    }
    void WorkTile(int kind = TILE_KIND_QST) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        ASSERT_GT(Tile_Insert(work.body, &r, work.body->count + 1, 0, nullptr, 1, 1, 1), 0);
    }

    DOC_AUTO_CONTENT a = {};
    DOCUMENT work = {};
};

TEST_F(NewDocTest, TitleGroupOfAPaperQuestionnaire) {
    Paper();
    AddTile(0);
    Put(&a.titleText, "Customer Survey");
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
    EXPECT_EQ(a.titleIndex, 2);

    // A new title text keeps the three tiles themselves.
    void* kept[3] = {d.body->tiles[0].rcd, d.body->tiles[1].rcd, d.body->tiles[2].rcd};
    Put(&a.titleText, "Customer Survey 2027");
    ASSERT_EQ(Doc_AutoApplyTitle(&a, &d), 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(d.body->tiles[i].rcd, kept[i]) << i;
    EXPECT_EQ(Text(d.body, 2), "Customer Survey 2027");

    // Without the logo the automatic tiles are made again: Title, Underline.
    a.logoFlags &= uint16_t(~4u);
    ASSERT_EQ(Doc_AutoApplyTitle(&a, &d), 0);
    EXPECT_EQ(Types(d.body), (Ints{AUTO_TITLE, AUTO_TITLE_UNDER, 0}));
    EXPECT_EQ(Tile_GetKind(&(title = Ref(d.body, 3))), TILE_KIND_QST);
    EXPECT_EQ(PicList().size(), 1u);

    // Read back from the tiles.
    DOC_AUTO_CONTENT b;
    Doc_AutoInit(&b);
    ASSERT_EQ(Doc_AutoReadTitle(&b, &d), 0);
    EXPECT_STREQ(b.titleText, "Customer Survey 2027");
    EXPECT_EQ(b.titleIndex, 1);
    EXPECT_EQ(b.titleUnderIndex, 2);
    EXPECT_NE(b.titleFlags & 32, 0);
    Doc_AutoFree(&b);
}

TEST_F(NewDocTest, ReportsTakeTheirIntroInReportGraphics) {
    Paper(DOC_RPT);
    Put(&a.titleText, "Results");
    a.titleFlags &= uint16_t(~32u);
    Put(&a.introText, "About these results");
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
    Tile_ClearRef(&r, 1);
}

TEST_F(NewDocTest, HeaderAndFooter) {
    Paper();
    a.header.flags = 1 | 4; // on, line, not on page 1
    Put(&a.header.text[0], "Left head");
    a.footer.flags = 1 | 8; // on, no line, on page 1
    Put(&a.footer.text[1], "Page \xFF\xD3\x01");
    ASSERT_EQ(Doc_AutoApplyHdrFtr(&a, &d), 0);
    EXPECT_EQ(Types(d.pageGraphics),
              (Ints{AUTO_FOOTER_LINE + 2, AUTO_HEADER_LINE, AUTO_HEADER_LINE + 1}));
    TILE_REF line = Ref(d.pageGraphics, 2), left = Ref(d.pageGraphics, 3),
             centre = Ref(d.pageGraphics, 1);
    EXPECT_EQ(line.graphic->flags & 7, 2u);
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
    EXPECT_EQ(b.header.index[0], 2);
    // The header's convert flag leaves its tiles as ordinary page graphics;
    // the footer is switched off and goes.
    b.header.flags |= 2;
    b.footer.flags &= uint16_t(~1u);
    ASSERT_EQ(Doc_AutoApplyHdrFtr(&b, &d), 0);
    EXPECT_EQ(Types(d.pageGraphics), (Ints{0, 0}));
    EXPECT_EQ(Text(d.pageGraphics, 2), "Left head");
    Doc_AutoFree(&b);

    d.flags |= DOC_FACING;
    EXPECT_EQ(Doc_AutoApplyHdrFtr(&a, &d), 0xD011);
    Clear();
}

TEST_F(NewDocTest, PaperToSingleScreenWebSurvey) {
    Paper();
    AddTile(0);
    a.header.flags = 1 | 4;
    ASSERT_EQ(Doc_AutoApplyHdrFtr(&a, &d), 0);
    ASSERT_EQ(d.pageGraphics->count, 1);
    // A goto between the question tiles would not survive the conversion.
    Work(5);
    WorkTile();
    WorkTile();
    static const SKIP_HOOKS kHooks = {[](const TILE_LIST*, SKIP_DOC* out) {
                                          *out = SKIP_DOC{1, 0, 1, 5};
                                      },
                                      nullptr};
    Skip_SetHooks(&kHooks);
    ASSERT_EQ(Skip_Set(work.body, SKIP_TYPE_GOTO, 1, 0, 0, 2, nullptr, nullptr, nullptr), 0);
    Doc_SetBackgroundKind(&work, 4);
    work.ownBackground = 0x123456;
    work.bgPicture = 3;
    ASSERT_EQ(Doc_TakeEdits(&d, &work, 1, 0, 1, 0, 0), 0);
    EXPECT_FALSE(Skip_HasAny(d.body));
    EXPECT_EQ(Doc_BackgroundKind(&d), 4);
    EXPECT_EQ(d.ownBackground, 0x123456u);
    EXPECT_EQ(d.bgPicture, 0);
    EXPECT_STREQ(d.name, "Work");
    ASSERT_TRUE(d.qstnr->web != nullptr);
    EXPECT_TRUE(work.qstnr->web == nullptr);

    Put(&a.welcomeTitle, "Welcome");
    Put(&a.thanksMessage, "Thank you");
    d.qstnr->flags |= (1u << 5) | (1u << 6);
    ASSERT_EQ(Doc_AutoApplyScreens(&a, &d), 0);
    for (int m : {0, 1, 2, 3})
        EXPECT_EQ(d.margin[m], 1080) << m;
    EXPECT_EQ(d.pageGraphics->count, 0);
    EXPECT_EQ(Types(d.body), (Ints{AUTO_WELCOME_TITLE, 0, 0, AUTO_THANKS_MESSAGE}));
    TILE_REF thanks = Ref(d.body, 4);
    EXPECT_EQ(Tile_GetNewPage(&thanks), 1);
    Skip_SetHooks(nullptr);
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
        Work(c.kind);
        ASSERT_EQ(Doc_TakeEdits(&d, &work, c.kind > 1, c.kind == 1, 1, 0, 0), 0);
        if (c.kind == 1) d.qstnr->kiosk->flagsB |= 1u << 7; // no comment button
        Put(&a.welcomeTitle, "Hello");
        Put(&a.thanksTitle, "Bye");
        d.qstnr->flags |= (1u << 5) | (1u << 6);
        ASSERT_EQ(Doc_AutoApplyScreens(&a, &d), 0);
        ASSERT_EQ(Types(d.body), (Ints{AUTO_WELCOME_TITLE, 0, AUTO_THANKS_TITLE})) << c.kind;
        const std::string text = Text(d.body, 2);
        EXPECT_EQ(text.rfind("Start your own survey by inserting your first question", 0), 0u);
        EXPECT_NE(text.find("screens normally.\r\n\r\n"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.ending)), c.ending);
        TILE_REF p = Ref(d.body, 2), t = Ref(d.body, 3);
        EXPECT_EQ(Tile_GetNewPage(&p), 1);
        EXPECT_EQ(Tile_GetNewPage(&t), 1);
        EXPECT_EQ(Tile_GetOutline(&t, 0), 2); // thanks titles are always boxed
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
    EXPECT_EQ(Qst_Count(store), before + 2);
}

TEST_F(NewDocTest, WelcomePasswordQuestionGetsARandomPlaceholder) {
    std::vector<std::string> values;
    for (int run = 0; run < 2; run++) {
        Paper();
        Work(5);
        ASSERT_EQ(Doc_TakeEdits(&d, &work, 1, 0, 1, 0, 0), 0);
        d.qstnr->flags = uint16_t((d.qstnr->flags | (1u << 5)) & ~(1u << 6)); // no thanks page
        Put(&a.accessPrompt, "Your access code");
        a.accessFlags |= 4;
        ASSERT_EQ(Doc_AutoApplyScreens(&a, &d), 0);
        ASSERT_EQ(Types(d.body), (Ints{AUTO_WELCOME_PASSWORD}));
        TILE_REF r = Ref(d.body, 1);
        ASSERT_EQ(Tile_GetKind(&r), TILE_KIND_QST);
        const int q = r.qst->qstNum;
        EXPECT_EQ(q, a.accessQst);
        EXPECT_STREQ(Qst_GetText(Qst_Get(store, q), 0, 1), "Your access code");
        EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(store, q), 0, 1), "Your access code");
        EXPECT_EQ(r.ans->flags & 31, 3);
        EXPECT_EQ(r.tail->entryWidth, 2000);
        ASSERT_TRUE(store->pwd != nullptr);
        EXPECT_NE(store->pwd->flags & PWD_ACTIVE, 0u);
        EXPECT_EQ(store->pwd->question, q);
        ASSERT_TRUE(store->pwd->text != nullptr);
        values.push_back(store->pwd->text);
        EXPECT_EQ(values.back().size(), 4u);
        // The project's setting exists now: a second tile reuses its question.
        DOC_AUTO_CONTENT b;
        Doc_AutoInit(&b);
        b.accessFlags = 4;
        TILE_REF again;
        Tile_NewRef(&again, TILE_KIND_QST, 1, nullptr, nullptr);
        ASSERT_EQ(Doc_AutoApplyTile(&b, &d, &again, AUTO_WELCOME_PASSWORD, 0), 0);
        EXPECT_EQ(again.qst->qstNum, q);
        Tile_ClearRef(&again, 1);
        Doc_AutoFree(&b);
        // A fresh project for the next run.
        TearDown();
        SetUp();
    }
    EXPECT_NE(values[0], values[1]);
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
    static const SKIP_HOOKS kHooks = {[](const TILE_LIST*, SKIP_DOC* out) {
                                          *out = SKIP_DOC{1, 0, 1, 5};
                                      },
                                      nullptr};
    Skip_SetHooks(&kHooks);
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
        EXPECT_EQ(Doc_BackgroundKind(&d), 1);
        EXPECT_EQ(d.ownBackground, 0xFFFFFFu);
        Doc_Free(&d);
        Doc_Free(&work);
    }
    Skip_SetHooks(nullptr);
    Paper();
    Work(0);
    work.owner = 2;
    EXPECT_EQ(Doc_TakeEdits(&d, &work, 0, 0, 1, 0, 0), 0xD005);
    Clear();
}

} // namespace
