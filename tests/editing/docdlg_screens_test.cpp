// The Welcome and Thanks pages of screen questionnaires, the Link Question
// dialog and the Translations dialog.
#include "editing/docdlg.h"
#include "editing/linkqst_dlg.h"
#include "editing/xlate_dlg.h"
#include "docdlg_fixture.h"
#include "project/doc.h"
#include "project/newdoc.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_pwd.h"
#include "tiles/tile_refs.h"

#include <functional>

namespace {

enum : int {
    kWelcomeOn = 3023,
    kThanksOn = 3192,
    kTitle = 2203,
    kLogo = 3028,
    kMessage = 2241,
    kLeft = 2654,
    kCenterBelow = 2659,
    kToRight = 2661,
    kMsgCenter = 3026,
    kPassword = 3191,
    kLink = 3022,
    kConvert = 2667,
    kWell = 2668,
    // Link Question
    kGroup = 3017,
    kExisting = 3021,
    kCreate = 3020,
    kList = 3024,
    kStyleGroup = 3019,
    kPlain = 2251,
    kTick = 2254,
    kPattern = 2257,
    // Translations
    kXGrid = 2769,
    kXCopy = 2768,
    kXIns = 2772,
    kXDel = 2770,
};

struct ScreensTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        List()->activeDoc = 1;
        UseInches();
    }
    Script script;

    int Edit(docdlg_test::SheetAct act) {
        return docdlg_test::RunSheet(script, Frame(), 1, std::move(act));
    }
    static pui::Dialog& Show(pui::PropertySheet& s, const std::string& caption) {
        return docdlg_test::Show(s, caption);
    }
    // The automatic settings as the sheet reads them from document 1.
    DOC_AUTO_CONTENT* Auto(pui::PropertySheet& s) { return static_cast<CDocDlg&>(s).Auto(); }
    int AddScale(int kind, const char* pattern = nullptr, uint32_t flags = 0) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, kind, 0);
        r.flags |= flags;
        if (pattern) App_GetUtil()->ShoStrCpy(&r.pattern, pattern);
        Scale_SetAnsSize(&r);
        App_GetUtil()->ShoStrCpy(&r.name, pattern ? "Pattern" : "Plain");
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }
    // Runs the Link Question dialog on the record; its end code.
    int Link(int kind, LINK_QST_FIELDS& f, int o1, int o2, int o3,
             std::function<void(pui::Dialog&)> act) {
        script.Dialog(1060, [act = std::move(act)](pui::TopWnd& w) { act(*w.AsDialog()); });
        CDocDlg_AssignQu dlg(Frame());
        dlg.SetLink(kind, &f, o1, o2, o3);
        return dlg.DoModal();
    }
    static int Data(pui::Dialog& d, int id, const std::string& prefix) {
        pui::Control& c = d.Item(id);
        for (int i = 0; i < c.GetCount(); ++i)
            if (c.GetItemText(i).rfind(prefix, 0) == 0) return i;
        return -1;
    }
};

TEST_F(ScreensTest, WelcomeAndThanksPages) {
    AddQuestions(1);
    Screen({{1}});
    Edit([&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetPageCount(), 6); // with the HTML Page
        pui::Dialog* w = &Show(s, "Welcome");
        DOC_AUTO_CONTENT* a = Auto(s);
        EXPECT_FALSE(w->Item(kTitle).IsVisible());
        w->Item(kWelcomeOn).Click();
        EXPECT_TRUE(w->Item(kTitle).IsVisible());
        // "Link to Question" goes with "Enable Password".
        EXPECT_FALSE(w->Item(kLink).IsVisible());
        w->Item(kPassword).Click();
        EXPECT_TRUE(w->Item(kLink).IsVisible());
        EXPECT_TRUE(a->accessFlags & 4);
        // The logo with the title placed left: centred below it.
        if (w->IsItemChecked(kLogo) == 1) w->Item(kLogo).Click();
        w->Item(kLeft).Click();
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ((a->welcomeFlags >> 1) & 3, 0);
        w = &Show(s, "Welcome");
        EXPECT_EQ(w->IsItemChecked(kLeft), 1);
        w->Item(kLogo).Click();
        EXPECT_EQ(w->IsItemChecked(kCenterBelow), 1);
        EXPECT_TRUE(w->Item(kCenterBelow).IsVisible());
        EXPECT_FALSE(w->Item(kLeft).IsVisible());
        EXPECT_EQ((a->welcomeFlags >> 1) & 3, 1);
        w->Rich(kTitle).SetText("Hello there");
        w->Item(kConvert).SetCheck(1);
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(a->welcomeFlags & 1, 1);
        EXPECT_NE(std::string(a->welcomeTitle ? a->welcomeTitle : "").find("Hello there"),
                  std::string::npos);
        // Off: every welcome control hidden, and leaving clears the convert
        // bit alone.
        w = &Show(s, "Welcome");
        w->Item(kWelcomeOn).Click();
        for (int id : {kTitle, kLogo, kMessage, kPassword, kLink, kCenterBelow, kConvert, kWell})
            EXPECT_FALSE(w->Item(id).IsVisible()) << id;
        const uint16_t before = a->welcomeFlags;
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(a->welcomeFlags, before & ~1u);
        EXPECT_TRUE(a->welcomeTitle != nullptr); // the texts stay
        // Thanks: the message placed in the centre.
        pui::Dialog& t = Show(s, "Thanks");
        if (t.IsItemChecked(kThanksOn) != 1) t.Item(kThanksOn).Click();
        EXPECT_TRUE(t.Item(kMessage).IsVisible());
        t.Rich(kMessage).SetText("Thank you");
        t.Item(kMsgCenter).Click();
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ((a->thanksFlags >> 3) & 3, 1);
        s.Press(pui::kIdOk);
    });
    EXPECT_FALSE(Doc()->qstnr->flags & (1u << 5));
    EXPECT_TRUE(Doc()->qstnr->flags & (1u << 6));
}

// The welcome screen's access password on a new question of the linked
// scale: the commit makes the question and the screen asks it, with no
// password value until the user gives one.
TEST_F(ScreensTest, WelcomeAccessQuestionIsMade) {
    AddQuestions(1);
    Paper({{1}});
    const int before = Qst_Count(Store());
    int scale = 0;
    Edit([&](pui::PropertySheet& s) {
        script.MsgBox(pui::kIdYes);
        s.GetPage(0)->Item(2146).Click(); // screens
        pui::Dialog& w = Show(s, "Welcome");
        if (w.IsItemChecked(kWelcomeOn) != 1) w.Item(kWelcomeOn).Click();
        w.Item(kPassword).Click();
        script.Dialog(1060, [](pui::TopWnd& d) { d.Press(pui::kIdOk); });
        w.Press(kLink);
        scale = Auto(s)->accessScale;
        EXPECT_GT(scale, 0);
        s.Press(pui::kIdOk);
    });
    ASSERT_GT(Qst_Count(Store()), before);
    EXPECT_TRUE(!Store()->pwd || !(Store()->pwd->flags & PWD_ACTIVE));
    DOC_AUTO_CONTENT a;
    Doc_AutoInit(&a);
    ASSERT_EQ(Doc_AutoReadScreens(&a, Doc()), 0);
    const int q = a.accessFlags & 4 ? a.accessQst : 0;
    Doc_AutoFree(&a);
    ASSERT_GT(q, 0);
    EXPECT_EQ(Qst_Get(Store(), q)->scale, scale);
    EXPECT_GT(Tile_FindQst(Doc()->body, q), 0); // the welcome screen asks it
}

TEST_F(ScreensTest, LinkQuestion) {
    AddQuestions(1); // no written question
    // Nothing suits "Select Existing": OK refuses.
    LINK_QST_FIELDS f;
    f.accessQst = 1;
    Link(LINK_WELCOME_ACCESS, f, 0, 0, 0, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kGroup), "Link Welcome to Access Question");
        EXPECT_EQ(d.IsItemChecked(kExisting), 1);
        ASSERT_EQ(d.Item(kList).GetCount(), 1);
        EXPECT_EQ(d.Item(kList).GetItemText(0), "No suitable existing questions found");
        EXPECT_FALSE(d.Item(kList).IsEnabled());
        script.MsgBox(pui::kIdOk);
        d.Press(pui::kIdOk);
        EXPECT_EQ(script.Last().text, "No question or scale selected for linkage.");
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(f.accessQst, 1);
    // The entry style by the scale: the pattern box needs a pattern.
    const int plain = AddScale(SC_WRITTEN), pattern = AddScale(SC_WRITTEN, "999");
    // Each case chooses a scale and an entry style, then perhaps another
    // scale (the style stays chosen).
    struct CASE {
        int scale, radio, then, option1, style;
    };
    const CASE cases[] = {
        {pattern, kPattern, 0, 0, 15}, {pattern, kPattern, plain, 0, 16},
        {plain, kTick, 0, 0, 16},      {plain, kPlain, 0, 0, 3},
        {pattern, 0, 0, 1, 3}, // the 3.0 web format keeps the plain box
    };
    auto choose = [&](pui::Dialog& d, int scale) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "S%d: ", scale);
        const int row = Data(d, kList, prefix);
        ASSERT_GE(row, 0);
        d.Item(kList).Choose(row);
    };
    for (const CASE& c : cases) {
        LINK_QST_FIELDS g;
        EXPECT_EQ(Link(LINK_WELCOME_ACCESS, g, c.option1, 0, 0,
                       [&](pui::Dialog& d) {
                           EXPECT_EQ(d.IsItemChecked(kCreate), 1);
                           EXPECT_EQ(d.Item(kStyleGroup).IsVisible(), c.option1 == 0);
                           choose(d, c.scale);
                           EXPECT_EQ(d.Item(kPattern).IsEnabled(), c.scale == pattern);
                           if (c.radio) d.Item(c.radio).Click();
                           if (c.then) choose(d, c.then);
                           d.Press(pui::kIdOk);
                       }),
                  pui::kIdOk);
        EXPECT_EQ(g.accessScale, c.then ? c.then : c.scale);
        EXPECT_EQ(g.accessQst, 0);
        EXPECT_EQ((g.accessFlags >> 3) & 0x1F, c.style) << c.scale << " " << c.radio;
        EXPECT_TRUE(g.accessFlags & (1u << 8)); // a new question
    }
    // Logins: with option 2 the "Name" and "Password" links swap their pairs.
    struct LOGIN {
        int kind, option2, pair, shift;
    };
    const LOGIN logins[] = {{LINK_NAME_LOGIN, 0, 1, 2},
                            {LINK_NAME_LOGIN, 1, 2, 4},
                            {LINK_PWD_LOGIN, 0, 2, 4},
                            {LINK_PWD_LOGIN, 1, 1, 2}};
    for (const LOGIN& l : logins) {
        LINK_QST_FIELDS g;
        Link(l.kind, g, 0, l.option2, 0, [&](pui::Dialog& d) {
            EXPECT_FALSE(d.Item(kStyleGroup).IsVisible());
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "S%d: ", plain);
            d.Item(kList).Choose(Data(d, kList, prefix));
            d.Press(pui::kIdOk);
        });
        EXPECT_EQ(g.loginScale[l.pair], plain) << l.kind << " " << l.option2;
        EXPECT_EQ(g.loginQst[l.pair], 0);
        EXPECT_EQ(g.loginLinks, 2u << l.shift);
    }
}

TEST_F(ScreensTest, TranslationsDialog) {
    AddQuestions(2);
    Paper({{1, 2}});
    LANG_TABLE* t = Lang_ProjectTable();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(Lang_GetCount(t), 1);
    auto run = [&](std::function<void(pui::Dialog&, pui::GridCtl&)> act) {
        script.Dialog(1215, [act = std::move(act)](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            act(d, d.Grid(kXGrid));
        });
        return Xlate_RunDlg(Frame());
    };
    std::string all;
    for (int n = 1; n <= List()->count; ++n)
        all += (n > 1 ? ", " : "") + std::to_string(n);
    // One translation may go without a name; two need both.
    EXPECT_EQ(run([&](pui::Dialog& d, pui::GridCtl& g) {
                  ASSERT_EQ(g.GetRowCount(), 1);
                  EXPECT_TRUE(g.IsColHidden(3));
                  EXPECT_EQ(g.GetValue(1, 2), all); // every document shows slot 0
                  d.Press(pui::kIdOk);
              }),
              pui::kIdOk);
    run([&](pui::Dialog& d, pui::GridCtl& g) {
        d.Press(kXIns);
        ASSERT_EQ(g.GetRowCount(), 2);
        g.TypeCell(2, 1, "French");
        script.MsgBox(pui::kIdOk);
        d.Press(pui::kIdOk);
        EXPECT_EQ(script.Last().text, "Please provide a name for each translation before saving.");
        g.TypeCell(1, 1, "English");
        // A copy of the first: "Copy of " and its name.
        g.SetCurrentCell(1, 1);
        d.Press(kXCopy);
        ASSERT_EQ(g.GetRowCount(), 3);
        EXPECT_EQ(g.GetValue(3, 1), "Copy of English");
        d.Press(pui::kIdOk);
    });
    ASSERT_EQ(Lang_GetCount(t), 3);
    const int copy = Lang_GetSlotOfLang(t, 3), french = Lang_GetSlotOfLang(t, 2);
    EXPECT_STREQ(t->names[Lang_GetSlotOfLang(t, 1)], "English");
    EXPECT_STREQ(t->names[french], "French");
    EXPECT_STREQ(t->names[copy], "Copy of English");
    // The copy has the texts of the first language in every question.
    for (int q = 1; q <= 2; ++q)
        EXPECT_STREQ(Qst_GetText(Qst_Get(Store(), q), copy, 1), ("Q" + std::to_string(q)).c_str());
    // Document 3 shows French: it cannot go; the copy can, and the others
    // keep their names, slots and order.
    Proj_GetDoc(List(), 3)->language = int16_t(french);
    run([&](pui::Dialog& d, pui::GridCtl& g) {
        EXPECT_EQ(g.GetValue(2, 2), "3");
        g.SetCurrentCell(2, 1);
        script.MsgBox(pui::kIdOk);
        d.Press(kXDel);
        EXPECT_EQ(script.Last().text, "Cannot delete a translation in use by any documents.");
        g.SetCurrentCell(3, 1);
        d.Press(kXDel);
        EXPECT_EQ(g.GetRowCount(), 2);
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Lang_GetCount(t), 2);
    EXPECT_EQ(Lang_GetSlotOfLang(t, 2), french);
    EXPECT_STREQ(t->names[french], "French");
    EXPECT_EQ(t->langNum[copy], 0);
    // No more than sixteen.
    run([&](pui::Dialog& d, pui::GridCtl& g) {
        for (int i = 0; i < 14; ++i)
            d.Press(kXIns);
        EXPECT_EQ(g.GetRowCount(), 16);
        script.MsgBox(pui::kIdOk);
        d.Press(kXIns);
        EXPECT_EQ(g.GetRowCount(), 16);
        EXPECT_EQ(script.Last().text, "There is a maximum of 16 translations in a survey project.");
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Lang_GetCount(t), 2);
    // The report General page lists them and its "Edit" opens the dialog.
    Proj_GetDoc(List(), 3)->language = 0;
    int report = 0;
    for (int n = 1; n <= List()->count && !report; ++n)
        if (Doc_Kind(Proj_GetDoc(List(), n)) == DOC_RPT &&
            !(Proj_GetDoc(List(), n)->rpt->flags & 0x50))
            report = n;
    ASSERT_GT(report, 0);
    script.Sheet([&](pui::PropertySheet& s) {
        pui::Dialog& g = *s.GetPage(0);
        EXPECT_EQ(Rows(g, 2167), (std::vector<std::string>{"English", "French"}));
        script.Press(1215, pui::kIdCancel);
        g.Press(2776);
        EXPECT_EQ(script.Last().kind, pui::RequestKind::Dialog);
        g.Item(2167).Choose(1);
        s.Press(pui::kIdOk);
    });
    DocDlg_Properties(Frame(), report, 0);
    EXPECT_EQ(Proj_GetDoc(List(), report)->language, french);
}

// The Link Question and Translations dialogs show (pictured with
// ZQ_DLGSHOT_DIR); the pages are pictured by the tests above.
TEST_F(ScreensTest, DialogsShow) {
    AddScale(SC_WRITTEN, "999");
    LINK_QST_FIELDS f;
    Link(LINK_WELCOME_ACCESS, f, 0, 0, 0, [&](pui::Dialog& d) {
        EXPECT_TRUE(d.IsVisible());
        d.Press(pui::kIdCancel);
    });
    script.Dialog(1215, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
    Xlate_RunDlg(Frame());
    Screen({});
    for (const char* page : {"Welcome", "Thanks"})
        Edit([&](pui::PropertySheet& s) {
            pui::Dialog& p = Show(s, page);
            const int on = std::string(page) == "Welcome" ? kWelcomeOn : kThanksOn;
            if (p.IsItemChecked(on) != 1) p.Item(on).Click();
            if (on == kWelcomeOn && p.IsItemChecked(kPassword) != 1) p.Item(kPassword).Click();
            EXPECT_TRUE(p.Item(kMessage).IsVisible());
            s.Press(pui::kIdCancel);
        });
}

} // namespace
