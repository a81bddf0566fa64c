/*
 * Drives the Document Properties sheet on questionnaire 1 and checks what its pages show, what
 * they refuse and what OK writes into the document. A test queues the answers to dialogs and
 * message boxes in the script first, because the sheet is modal and calls the test's function
 * while it runs. Inside that function the pages work on a copy, reached through CDocDlg's Work()
 * and Auto(); OK commits it and Cancel drops it. Afterwards the test reads the document itself, or
 * has the fixture read the automatic title, logo, header and footer back from the tiles.
 */
#include "editing/docdlg.h"
#include "editing/edit_tree.h"
#include "editing/edit_ops.h"
#include "docdlg_fixture.h"
#include "appstate/intl.h"
#include "appstate/objkind.h"
#include "project/doc.h"
#include "project/newdoc.h"
#include "project/webtheme.h"
#include "project/picture.h"
#include "tiles/tile_auto.h"
#include "util/packedstr.h"

#include <cmath>
#include <functional>

namespace {

using docdlg_test::SheetAct;

// Items of the General page. Numbers are unique within a page but not across the sheet: 2141 is
// kOmr here and a starting number on the Autonumber page, so the right page must be at hand before
// an item is looked up.
enum : int {
    kName = 2177,
    kPaper = 2140,
    kOmr = 2141,
    kWeb = 2143,
    kKiosk = 2146,
    kAsp = 4529,
    kPerl = 4528,
    kWidth = 3752,
    kTop = 3551,
    kBottom = 3552,
    kLeft = 3553,
    kRight = 3554,
};

// Fixture that starts every test with document 1 as an empty paper questionnaire, with lengths in
// inches, and with the sheet set to open on its first page.
struct DocDlgTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        List()->activeDoc = 1;
        UseInches();
        Paper({});
        // The page a sheet of an earlier test closed on is not this test's.
        Edit([](pui::PropertySheet& s) {
            s.SetActivePage(0);
            s.Press(pui::kIdCancel);
        });
        // Taken after the sheet above has run, so that its request is not counted. Shown(0) is
        // then the first sheet, dialog or message of the test itself.
        base = script.Shown().size();
    }
    size_t base = 0;
    const pui::Request& Shown(size_t i) { return script.Shown()[base + i]; }
    size_t ShownCount() { return script.Shown().size() - base; }
    void TearDown() override {
        // auto_ owns texts and pictures once it has been read. They are released while the project
        // still exists, and only if a test called ReadAuto.
        if (autoRead_) Doc_AutoFree(&auto_);
        EditingTest::TearDown();
    }
    Script script;

    DOC_AUTO_CONTENT auto_{};
    // Edits doc 1 through the sheet from its General page (or the page it
    // opens on); its result.
    int Edit(SheetAct act, bool fromStart = true) {
        return docdlg_test::RunSheet(script, Frame(), 1, std::move(act), fromStart);
    }
    static std::string Captions(pui::PropertySheet& s) { return docdlg_test::Captions(s); }
    static pui::Dialog& Active(pui::PropertySheet& s) { return *s.GetActivePage(); }
    // Shows the page with that caption.
    static pui::Dialog& Show(pui::PropertySheet& s, const std::string& caption) {
        return docdlg_test::Show(s, caption);
    }
    // The text of the latest request, or an empty string when there has been none, since Last()
    // needs at least one.
    std::string LastText() { return script.Shown().empty() ? "" : script.Last().text; }
    // Leaving the active page for the first one (or the second from the
    // first) expecting a refusal: its message, the page kept.
    std::string LeaveRefused(pui::PropertySheet& s) { return docdlg_test::LeaveRefused(script, s); }
    // Tries to leave the active page and tells whether it let go. Going to page 1 from page 0 and
    // to page 0 from elsewhere makes sure that the page really changes.
    bool Leaves(pui::PropertySheet& s) {
        const int at = s.GetActiveIndex();
        return s.SetActivePage(at == 0 ? 1 : 0);
    }
    // A picture of w x h pixels of one colour.
    static void Solid(PICTURE* p, int w, int h) {
        // A bitmap in memory: a header of 40 bytes, then 4 bytes for each pixel. Rows of 32-bit
        // pixels need no padding, so 40 x 20 pixels take 40 + 3200 = 3240 bytes.
        std::vector<uint8_t> dib(40 + size_t(w) * size_t(h) * 4, 0);
        // Writes a number with its lowest byte first, as the bitmap header requires on any
        // machine: 40 becomes 28 00 00 00 in hex.
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                dib[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        put32(0, 40);
        put32(4, uint32_t(w));
        put32(8, uint32_t(h));
        // One plane and 32 bits per pixel. Both are 16-bit fields whose high bytes are already
        // zero, and the zeros in the rest of the header mean no compression.
        dib[12] = 1;
        dib[14] = 32;
        // The bytes of a pixel are blue, green and red; the fourth stays zero.
        for (size_t i = 40; i < dib.size(); i += 4)
            dib[i] = 0xC0, dib[i + 1] = 0x40, dib[i + 2] = 0x20;
        // A fatal assertion returns from Solid alone and not from the test that called it, which
        // would go on with the picture as it is.
        ASSERT_EQ(Pic_SetDib(p, dib.data(), int32_t(dib.size())), 1);
        ASSERT_GT(p->widthPx, 0);
    }
    // Formats a length as the program does in the current units, so that a test can type a limit
    // given in twips.
    static std::string Twips(int t) {
        char b[40] = "";
        Intl_FmtTwips(Intl_Current(), b, t);
        return b;
    }
    bool autoRead_ = false;
    // Reads the automatic content afresh from the committed document. An earlier reading is freed
    // first, so pointers taken from it are no longer valid after a second call.
    DOC_AUTO_CONTENT* ReadAuto() {
        if (autoRead_) Doc_AutoFree(&auto_);
        autoRead_ = true;
        // Init comes before the reads, so that they start from an empty record and not from the
        // pointers just freed.
        Doc_AutoInit(&auto_);
        Doc_AutoReadTitle(&auto_, Doc());
        Doc_AutoReadHdrFtr(&auto_, Doc());
        return &auto_;
    }
};

// ---- The sheet ----

TEST_F(DocDlgTest, PagesOfEachMediumAndCancel) {
    AddQuestions(2);
    Paper({{1, 2}});
    const std::string name = Doc()->name ? Doc()->name : "";
    const int16_t top = Doc()->margin[2];
    // The whole encoded header is compared, which also catches a change in a field that the test
    // does not name.
    auto header = [&] {
        std::vector<uint8_t> b(DOC_HEADER_SIZE);
        Doc_EncodeHeader(*Doc(), b.data());
        return b;
    };
    const std::vector<uint8_t> before = header();
    const int tiles = Doc()->body->count, graphics = Doc()->pageGraphics->count;
    EXPECT_EQ(Edit([&](pui::PropertySheet& s) {
                  EXPECT_EQ(Captions(s),
                            "General,Title,Logo Graphic,Footer,Header,Layout,Autonumber");
                  EXPECT_EQ(Active(s).Item(kPaper).GetCheck(), 1);
                  Active(s).Item(kName).SetText("Changed");
                  Active(s).Item(kTop).SetText("2");
                  // Leaving the General page makes it pass its values to the working copy. Cancel
                  // then has to drop values already taken, not merely texts still in the controls.
                  Show(s, "Footer");
                  s.Press(pui::kIdCancel);
              }),
              0);
    EXPECT_EQ(Doc()->name ? Doc()->name : "", name);
    EXPECT_EQ(Doc()->margin[2], top);
    EXPECT_EQ(header(), before);
    EXPECT_EQ(Doc()->body->count, tiles);
    EXPECT_EQ(Doc()->pageGraphics->count, graphics);
    // Margins left as shown keep their value, though the text is rounded.
    Doc()->margin[0] = 1134;
    Edit([&](pui::PropertySheet& s) {
        // 1134 twips are 1134 / 1440 = 0.7875 inch, shown as 0.788. Converted back, 0.788 would
        // give 1134.72 twips, so a text that was not edited must not be read back into the margin.
        EXPECT_EQ(Active(s).GetItemText(kLeft), "0.788");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Doc()->margin[0], 1134);
    // Reopened on the page active at Cancel, once.
    Edit([&](pui::PropertySheet& s) {
        Show(s, "Footer");
        s.Press(pui::kIdCancel);
    });
    // The false at the end keeps the helper from going to page 0, so the sheet stays on the page
    // it opened with.
    Edit(
        [&](pui::PropertySheet& s) {
            EXPECT_EQ(s.GetActivePage()->Caption(), "Footer");
            s.Press(pui::kIdCancel);
        },
        false);
    Edit(
        [&](pui::PropertySheet& s) {
            EXPECT_EQ(s.GetActivePage()->Caption(), "Footer");
            s.Press(pui::kIdCancel);
        },
        false);
    // The other media; pages not part of the program yet are left out.
    Screen({});
    Edit([&](pui::PropertySheet& s) {
        // The medium decides both the pages and their order. Here the web radio goes with kPerl;
        // the paged survey below has other pages and goes with kAsp.
        EXPECT_EQ(Captions(s), "General,HTML Page,Welcome,Thanks,Logo Graphic,Autonumber");
        EXPECT_EQ(Active(s).Item(kWeb).GetCheck(), 1);
        EXPECT_EQ(Active(s).Item(kPerl).GetCheck(), 1);
        s.Press(pui::kIdCancel);
    });
    Paged({{0}});
    Edit([&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "General,Web Page,Buttons,Header,Footer,Autonumber");
        EXPECT_EQ(Active(s).Item(kAsp).GetCheck(), 1);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(DocDlgTest, OkCommitsOnceAsOneUndoStep) {
    const int docs = List()->count;
    EXPECT_EQ(Edit([&](pui::PropertySheet& s) {
                  // The blanks around the name are trimmed on OK, as the check below shows.
                  Active(s).Item(kName).SetText("  Renamed  ");
                  s.Press(pui::kIdOk);
              }),
              1);
    EXPECT_STREQ(Doc()->name, "Renamed");
    char text[64] = "";
    // The menu text names the step on top of the undo stack, so this shows that OK recorded the
    // edit there.
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), text));
    EXPECT_NE(std::string(text).find("Document Edit"), std::string::npos);
    // A copy is a new document named after the old one; its window opens.
    script.Sheet([&](pui::PropertySheet& s) {
        EXPECT_EQ(Active(s).GetItemText(kName), "Copy of Renamed");
        s.Press(pui::kIdOk);
    });
    // The return value is the number of the new document, which goes to the end of the list.
    EXPECT_EQ(DocDlg_Copy(Frame(), 1), docs + 1);
    EXPECT_EQ(List()->count, docs + 1);
    EXPECT_STREQ(Proj_GetDoc(List(), docs + 1)->name, "Copy of Renamed");
    // Request 0 was the edit above and request 1 is the sheet of the copy.
    EXPECT_EQ(Shown(1).caption, "Insert Copy of 1: Renamed");
}

TEST_F(DocDlgTest, TreeEditAndAddCopyOfAQuestionnaire) {
    ASSERT_TRUE(Edit_TreeHasEditor(OBJ_DOCS, EDIT_EDIT));
    ASSERT_TRUE(Edit_TreeHasEditor(OBJ_DOCS, EDIT_ADD_COPY));
    script.Sheet([&](pui::PropertySheet& s) { s.Press(pui::kIdCancel); });
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_DOCS, 2, 1, nullptr, Frame()));
    // The caption continues with the document's name, so only its beginning is compared.
    EXPECT_EQ(Shown(0).caption.rfind("Properties of Questionnaire 1: ", 0), 0u);
    const int docs = List()->count;
    script.Sheet([&](pui::PropertySheet& s) { s.Press(pui::kIdOk); });
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_DOCS, 5, 1, nullptr, Frame()));
    EXPECT_EQ(Shown(1).caption.rfind("Insert Copy of 1: ", 0), 0u);
    EXPECT_EQ(List()->count, docs + 1);
}

TEST_F(DocDlgTest, InsertAtTheLimitShowsTheLimitMessage) {
    OBJ_COUNT_HOOKS full{};
    // The hook answers for kind 1 alone and reports 1000 objects. For other kinds it returns
    // false, so no count is supplied for them.
    full.managerCount = [](uint32_t kind, int* count) {
        if (kind != 1) return false;
        *count = 1000;
        return true;
    };
    App_SetObjCountHooks(&full);
    script.Press(5001, pui::kIdOk);
    const int docs = List()->count;
    // The limit is met before the sheet is opened: the result is 0, the list does not grow, and
    // the one request shown is the limit dialog answered above.
    EXPECT_EQ(DocDlg_Insert(Frame(), DOC_QSTNR), 0);
    ASSERT_EQ(ShownCount(), 1u);
    EXPECT_EQ(Shown(0).caption, "Insert");
    EXPECT_EQ(Shown(0).text.rfind("1000 documents are already defined.", 0), 0u);
    EXPECT_EQ(List()->count, docs);
}

TEST_F(DocDlgTest, CommandsRunTheSheet) {
    const int docs = List()->count;
    // New Questionnaire inserts a document and opens its window.
    script.Sheet([&](pui::PropertySheet& s) {
        // A new questionnaire starts as a paper one, with the paper pages and an empty name. The
        // name must be filled in, because the page refuses a blank one.
        EXPECT_EQ(Captions(s), "General,Title,Logo Graphic,Footer,Header,Layout,Autonumber");
        EXPECT_EQ(Active(s).GetItemText(kName), "");
        Active(s).Item(kName).SetText("Second");
        s.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->QueryCommand(32864).enabled);
    Frame()->RunCommand(32864);
    EXPECT_EQ(List()->count, docs + 1);
    EXPECT_EQ(Shown(0).caption, "Insert Questionnaire");
    // The document's frame pointer is set once it has a window, so this is the sign that the
    // insertion opened one.
    const void* frame = Proj_GetDoc(List(), docs + 1)->frame;
    EXPECT_NE(frame, nullptr);
    // Document > Properties of the active document.
    List()->activeDoc = 1;
    // Properties acts on the active document. The insertion has just opened another window, so
    // document 1 is made active and shown first.
    Frame()->OpenDocWindow(1);
    ASSERT_TRUE(Frame()->QueryCommand(32857).enabled);
    script.Sheet([&](pui::PropertySheet& s) { s.Press(pui::kIdCancel); });
    Frame()->RunCommand(32857);
    ASSERT_EQ(ShownCount(), 2u);
    EXPECT_EQ(Shown(1).caption.rfind("Properties of Questionnaire 1: ", 0), 0u);
    // Edit > Modify on a managed tile: the title made by the sheet.
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& t = Show(s, "Title");
        // Switching the title on and pressing OK makes a tile that the sheet manages. It becomes
        // tile 1 of the body, since the document was empty.
        t.Item(3183).Click();
        t.Rich(2203).SetText("Heading");
        s.Press(pui::kIdOk);
    });
    Doc()->viewMode = 2;
    // The earlier selection is cleared so that the managed tile is the one selected. Modify then
    // runs the sheet for it.
    Tile_ClearSel(Doc()->body, 1);
    Tile_Select(Doc()->body, 1, 0, 1);
    ASSERT_TRUE(Frame()->QueryCommand(32883).enabled);
    script.Sheet([&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetActivePage()->Caption(), "Title"); // the page it closed on
        s.Press(pui::kIdCancel);
    });
    Frame()->RunCommand(32883);
    // The last thing shown was the sheet and not another editor, so the command recognised the
    // managed tile.
    EXPECT_EQ(script.Last().kind, pui::RequestKind::Sheet);
}

// ---- The check on OK ----

TEST_F(DocDlgTest, LogoWithoutPictureAsks) {
    Screen({});
    // The thanks screen with its logo on, as the Thanks page leaves them.
    auto turnOn = [](pui::PropertySheet& s) {
        // The working copy is changed directly, without visiting the Thanks page, so that the
        // check made on OK is tested by itself.
        auto* sheet = static_cast<CDocDlg*>(&s);
        sheet->Work()->qstnr->flags |= 1u << 6;
        sheet->Auto()->thanksFlags |= 1u << 7;
    };
    Edit([&](pui::PropertySheet& s) {
        turnOn(s);
        // Cancel in the question keeps the sheet open and brings up the page where a picture can
        // be supplied. OK in the second round turns the logo off and lets the sheet end.
        script.MsgBox(pui::kIdCancel);
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(s.GetActivePage()->Caption(), "Logo Graphic");
        EXPECT_EQ(LastText().rfind("A logo is enabled but no picture has been supplied.", 0), 0u);
        script.MsgBox(pui::kIdOk);
        s.Press(pui::kIdOk);
        EXPECT_TRUE(s.IsEnded());
        EXPECT_EQ(static_cast<CDocDlg*>(&s)->Auto()->thanksFlags & (1u << 7), 0);
    });
    // The sheet itself and the question asked twice.
    EXPECT_EQ(ShownCount(), 3u);
}

TEST_F(DocDlgTest, PagedHeaderPatternWithoutPictureTurnsTransparent) {
    Paged({{0}});
    WEB_HDRFTR* h = Doc()->qstnr->web->header;
    ASSERT_NE(h, nullptr);
    // Cells only (no progress bar), on a pattern background.
    h->flags = (h->flags & ~3u & ~(3u << 3) & ~(7u << 5)) | 1u | (2u << 3);
    // Without a picture the pattern chosen above has nothing to draw, and this is what the check
    // on OK must notice.
    h->picture = 0;
    Edit([&](pui::PropertySheet& s) {
        Active(s).Item(5149).SetText("Our survey");
        script.MsgBox(pui::kIdOk);
        s.Press(pui::kIdOk);
        EXPECT_TRUE(s.IsEnded());
        EXPECT_EQ(LastText().rfind("A header background pattern was requested", 0), 0u);
    });
    // Bits 3 and 4 hold the kind of background: 2 was the pattern, 0 is transparent. The header is
    // fetched again through Doc() because the commit may have replaced the settings h pointed to.
    EXPECT_EQ((Doc()->qstnr->web->header->flags >> 3) & 3, 0u);
}

// ---- General page ----

TEST_F(DocDlgTest, MediumChangesAndTheirReminders) {
    // Without tiles: no reminder.
    Edit([&](pui::PropertySheet& s) {
        // The click changes the pages at once, before the General page is left.
        EXPECT_TRUE(Active(s).Item(kWeb).Click());
        EXPECT_EQ(Captions(s), "General,Web Page,Buttons,Header,Footer,Autonumber");
        EXPECT_TRUE(Active(s).Item(kAsp).GetCheck() == 1);
        EXPECT_TRUE(Active(s).Item(kAsp).IsShown());
        EXPECT_FALSE(Active(s).Item(kTop).IsShown());
        s.Press(pui::kIdCancel);
    });
    // The sheet was the only request, so no reminder was shown.
    EXPECT_TRUE(ShownCount() == 1);
    // With tiles: asked; No keeps medium and radios.
    AddQuestions(1);
    Paper({{1}});
    Edit([&](pui::PropertySheet& s) {
        // The click has already moved the radio when the question comes, so No must put it back as
        // well as keep the medium.
        script.MsgBox(pui::kIdNo);
        Active(s).Item(kWeb).Click();
        EXPECT_EQ(script.Last().caption, "Wexform");
        EXPECT_EQ(Active(s).Item(kPaper).GetCheck(), 1);
        EXPECT_EQ(Active(s).Item(kWeb).GetCheck(), 0);
        EXPECT_EQ(Captions(s), "General,Title,Logo Graphic,Footer,Header,Layout,Autonumber");
        // Yes, and back to paper in the same visit: asked once.
        script.MsgBox(pui::kIdYes);
        Active(s).Item(kWeb).Click();
        // Counted after the first question, to show that going back to a paper medium adds no
        // second one during the same visit.
        const size_t asked = script.Shown().size();
        Active(s).Item(kOmr).Click();
        EXPECT_EQ(script.Shown().size(), asked);
        EXPECT_EQ(Active(s).Item(kOmr).GetCheck(), 1);
        EXPECT_EQ(Captions(s), "General,Title,Logo Graphic,Footer,Header,Layout,Autonumber");
        s.Press(pui::kIdCancel);
    });
    // Survey mode 3 in the working copy gives the 3.0 format; other modes
    // outside 8-22 become 22.
    for (auto [mode, perl, after] : {std::tuple{3, true, 3}, std::tuple{5, false, 22}}) {
        Paper({});
        // The document stays a paper one but gets web settings holding the mode, so that the
        // switch to web finds something to take over.
        ASSERT_EQ(Doc_NewWebSettings(Doc()), 0);
        Web_SetSurveyMode(Doc()->qstnr->web, mode);
        int kept = 0;
        Edit([&](pui::PropertySheet& s) {
            // The medium is still paper: the web settings wait in the copy.
            auto* sheet = static_cast<CDocDlg*>(&s);
            // Sets the working medium to paper and removes both web bits. Otherwise the settings
            // just made could have it start as a web document, and the click would change nothing.
            sheet->Medium() = uint16_t((sheet->Medium() | CDocDlg::kPaper) &
                                       ~(CDocDlg::kWeb30 | CDocDlg::kPaged));
            // SetCheck sets the mark without acting as a click, so the radio agrees with the
            // medium forced above.
            Active(s).Item(kPaper).SetCheck(1);
            Active(s).Item(kWeb).Click();
            EXPECT_EQ(Active(s).Item(kPerl).GetCheck(), perl ? 1 : 0) << mode;
            EXPECT_EQ(Active(s).Item(kAsp).GetCheck(), perl ? 0 : 1) << mode;
            // Read inside the function because Cancel drops the working copy. Mode 3 stays 3,
            // while mode 5 has become 22.
            kept = Web_SurveyMode(sheet->Work()->qstnr->web);
            s.Press(pui::kIdCancel);
        });
        EXPECT_EQ(kept, after);
        // Cancel leaves the settings that the test put on the document itself. They are freed here
        // so that the next round and the next test start without any.
        Doc_FreeWebSettings(&Doc()->qstnr->web);
    }
}

TEST_F(DocDlgTest, CommittedMediumKeepsOnlyItsSettings) {
    // To disk/kiosk screens: the settings with their three texts.
    Edit([&](pui::PropertySheet& s) {
        Active(s).Item(kKiosk).Click();
        EXPECT_EQ(Captions(s),
                  "General,Screens,Frame/Dialogs,Welcome,Thanks,Logo Graphic,Buttons,Autonumber");
        // The sum is 1 when exactly one of the two radios is set, whichever is the default.
        EXPECT_EQ(Active(s).IsItemChecked(4617) + Active(s).IsItemChecked(4618), 1);
        int limit = 0;
        // The texts are numbered from 0 to 2, and limit receives the longest length allowed for
        // the one asked. Number 3 is past the end and gives a null text and the limit 0.
        EXPECT_STREQ(static_cast<CDocDlg*>(&s)->GetKioskText(0, &limit), "Diskvane");
        EXPECT_EQ(limit, 50);
        EXPECT_EQ(static_cast<CDocDlg*>(&s)->GetKioskText(3, &limit), nullptr);
        EXPECT_EQ(limit, 0);
        s.Press(pui::kIdOk);
    });
    ASSERT_NE(Doc()->qstnr->kiosk, nullptr);
    EXPECT_EQ(Doc()->qstnr->web, nullptr);
    EXPECT_STREQ(PACKEDSTR::GetStr(Doc()->qstnr->kiosk->texts, 0), "Diskvane");
    EXPECT_EQ(std::string(PACKEDSTR::GetStr(Doc()->qstnr->kiosk->texts, 2)).rfind("The Quit", 0),
              0u);
    // Then to a paged web survey: the kiosk settings go, the logins come.
    Edit([&](pui::PropertySheet& s) {
        // Switching to another medium drops the settings of the old one on commit. A null kiosk
        // pointer afterwards also means that code must test it before use.
        Active(s).Item(kWeb).Click();
        Active(s).Item(5149).SetText("Our survey");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Doc()->qstnr->kiosk, nullptr);
    ASSERT_NE(Doc()->qstnr->web, nullptr);
    EXPECT_EQ(Web_SurveyMode(Doc()->qstnr->web), 22);
    EXPECT_TRUE(Doc()->qstnr->web->login != nullptr); // by value: the record is packed
    EXPECT_TRUE(Doc_IsPagedSurvey(Doc()));
}

TEST_F(DocDlgTest, WelcomeTitleGoesToPageOneOnPaper) {
    AddQuestions(1);
    Screen({{1}});
    Edit([&](pui::PropertySheet& s) {
        // Bit 5 switches the welcome screen on. A title is carried over to paper from a screen
        // that is in use.
        static_cast<CDocDlg*>(&s)->Work()->qstnr->flags |= 1u << 5;
        DOC_AUTO_CONTENT* a = static_cast<CDocDlg*>(&s)->Auto();
        // The old title is released and the new one allocated with the program's own functions,
        // because the sheet later frees it in the same way. "Hello there" has 11 letters, so 12
        // bytes leave room for the final zero.
        App_GetUtil()->ShoFree(&a->welcomeTitle);
        App_GetUtil()->ShoAlloc(&a->welcomeTitle, 12);
        std::strcpy(a->welcomeTitle, "Hello there");
        // The welcome title keeps its placement in bits 1 and 2, the page title in bits 2 and 3.
        // Placement 2 is stored here as 4 and must come out there as 8.
        a->welcomeFlags = uint16_t((a->welcomeFlags & ~(3u << 1)) | (2u << 1));
        script.MsgBox(pui::kIdYes);
        Active(s).Item(kPaper).Click();
        EXPECT_EQ(script.Last().caption, "Paper Document");
        // The title is looked at after the General page has been left, with the change to paper
        // already applied to the working copy.
        EXPECT_TRUE(Leaves(s));
        EXPECT_EQ(a->titleFlags & 1, 1);
        EXPECT_STREQ(a->titleText, "Hello there");
        EXPECT_EQ((a->titleFlags >> 2) & 3, 2);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(DocDlgTest, GeneralPageChecks) {
    struct Case {
        int id;
        const char* text;
        const char* refused; // null: taken
    };
    const Case cases[] = {
        {kName, "   ", "A name is required for the document."},
        {kTop, "0", "Top margin must be a positive number"},
        {kBottom, "auto", "Bottom margin must be a positive number"},
        {kLeft, "x", "Left margin must be a positive number"},
        {kTop, "10", "Top and bottom margins leave less than an inch for survey."},
        {kRight, "8", "Left and right margins leave less than an inch for survey."},
        {kTop, "4.5", nullptr},
    };
    // Each case gets a new sheet and is cancelled, so one bad value can't cause the refusal
    // expected for the next. "auto" is refused for a margin, though other pages take it for their
    // lengths.
    for (const Case& c : cases)
        Edit([&](pui::PropertySheet& s) {
            Active(s).Item(c.id).SetText(c.text);
            if (c.refused)
                EXPECT_EQ(LeaveRefused(s), c.refused) << c.text;
            else
                EXPECT_TRUE(Leaves(s)) << c.text;
            s.Press(pui::kIdCancel);
        });
    // Usable widths of the 3.0 web format.
    Screen({});
    // Both limits are tested from either side: 200 and 1500 are taken, 199 and 1501 are not.
    for (auto [text, ok] : {std::pair{"199", false}, std::pair{"200", true},
                            std::pair{"1500", true}, std::pair{"1501", false}})
        Edit([&](pui::PropertySheet& s) {
            Active(s).Item(kWidth).SetText(text);
            if (ok)
                EXPECT_TRUE(Leaves(s)) << text;
            else
                EXPECT_EQ(LeaveRefused(s), "Usable width in pixels not valid (760 is normal).");
            s.Press(pui::kIdCancel);
        });
}

// ---- Autonumber and Layout ----

TEST_F(DocDlgTest, AutonumberPage) {
    // These names hold in this test alone. Inside it kCustom and the others hide nothing of the
    // General page's list, which has different names.
    enum {
        kNone = 2723,
        kStandard = 2724,
        kCustom = 2726,
        kList = 2622,
        kStart1 = 2141,
        kIndent2 = 2136
    };
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Autonumber");
        p.Item(kStandard).Click();
        // Row 3 of the list is the fourth style; its name, with tabs between the levels, is what
        // the document stores.
        p.Item(kList).Choose(3);
        EXPECT_TRUE(Leaves(s));
        s.Press(pui::kIdOk);
    });
    const AUTONUM saved = *Doc()->autoNum;
    EXPECT_STREQ(saved.styleName, "I.\tB.\tiii.");
    EXPECT_TRUE(saved.flags & AUTONUM_ON);
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Autonumber");
        // On reopening, the page must find the row again from what was saved, not from a
        // remembered selection.
        EXPECT_EQ(p.Item(kList).GetCurSel(), 3);
        EXPECT_EQ(p.IsItemChecked(kStandard), 1);
        struct Case {
            int id;
            const char* text;
            const char* refused;
        };
        // The starting number may be 1 to 30000. After a refusal the page is still active and the
        // next text can be typed at once; after a success it must be brought back first.
        for (const Case& c : {Case{kStart1, "0", "Starting number must be 1 or greater"},
                              Case{kStart1, "30001", "Starting number must be 1 or greater"},
                              Case{kStart1, "30000", nullptr}, Case{kStart1, "1", nullptr},
                              Case{kIndent2, "abc", "Level indent not Auto or a number"},
                              Case{kIndent2, "auto", nullptr}}) {
            p.Item(c.id).SetText(c.text);
            if (c.refused) {
                EXPECT_EQ(LeaveRefused(s), c.refused) << c.text;
            } else {
                EXPECT_TRUE(Leaves(s)) << c.text;
                Show(s, "Autonumber");
            }
        }
        // Custom with an empty top level is refused.
        p.Item(kCustom).Click();
        pui::RichCtl& first = p.Rich(3118);
        // Blanks count as an empty template, which the top level may not have.
        first.SetText("   ");
        EXPECT_EQ(LeaveRefused(s), "A template is required for the top level");
        // No Autonumbers keeps the templates.
        p.Item(kNone).Click();
        // The empty top level no longer matters once numbering is off, so the page can be left
        // although it was refused just before.
        EXPECT_TRUE(Leaves(s));
        s.Press(pui::kIdOk);
    });
    EXPECT_FALSE(Doc()->autoNum->flags & AUTONUM_ON);
    // Switching off clears the flag but keeps the text, so the style is there when numbering is
    // switched on again. The blanks typed above were not saved.
    EXPECT_STREQ(Doc()->autoNum->level[0], saved.level[0]);
    EXPECT_EQ(Doc()->autoNum->indent[0], DOC_AUTO);
}

TEST_F(DocDlgTest, TemplatesShowWithEveryPageOpen) {
    // Footer, Header, Title and Autonumber bind ten rich edits to the palette.
    Edit([&](pui::PropertySheet& s) {
        for (const char* c : {"Title", "Footer", "Header", "Layout", "Logo Graphic"})
            Show(s, c);
        // The custom choice brings up the three-part rich edits, which are hidden while the footer
        // is off or standard.
        Show(s, "Footer").Item(2694).Click();
        Show(s, "Header").Item(2714).Click();
        pui::Dialog& p = Show(s, "Autonumber");
        // The Autonumber page is opened last, with the edits of the other pages already alive, and
        // its template must still have its text.
        EXPECT_NE(p.Rich(3120).GetText(), "");
        s.Press(pui::kIdCancel);
    });
}

TEST_F(DocDlgTest, LayoutPageChecksInOrder) {
    enum { kStartPage = 2710, kSpacing = 2164, kBox = 3123, kOther = 2159 };
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Layout");
        // Two fields are made wrong together to find out which is checked first. The line height
        // is reported before the box height, and that before the empty label, which stays wrong
        // until its own turn comes.
        p.Item(kOther).SetText("  ");
        p.Item(kSpacing).SetText("0");
        EXPECT_EQ(LeaveRefused(s), "Blank line height must be greater than zero and less than "
                                   "one inch.");
        p.Item(kSpacing).SetText("1");
        p.Item(kBox).SetText("1.01");
        EXPECT_EQ(LeaveRefused(s), "Entry box height must be greater than zero and less than "
                                   "one inch.");
        p.Item(kBox).SetText("0.25");
        EXPECT_EQ(LeaveRefused(s), "Other label cannot be empty");
        p.Item(kOther).SetText("Else");
        p.Item(kStartPage).SetText("0");
        EXPECT_EQ(LeaveRefused(s), "Starting page must be 1 or more.");
        p.Item(kStartPage).SetText("3");
        EXPECT_TRUE(Leaves(s));
        s.Press(pui::kIdOk);
    });
    EXPECT_STREQ(Doc()->qstnr->other, "Else");
    // The 1 inch typed above, stored as 1440 twips.
    EXPECT_EQ(Doc()->qstnr->spacing[0], 1440);
    EXPECT_EQ(Doc()->firstPage, 3);
}

// ---- Footer and Header ----

TEST_F(DocDlgTest, FooterPage) {
    enum { kNoneR = 2692, kStd = 2693, kCustomR = 2694, kCenterCombo = 2219, kDist = 2678 };
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Footer");
        DOC_AUTO_CONTENT* a = static_cast<CDocDlg*>(&s)->Auto();
        // Defaults on first opening, still off.
        EXPECT_EQ(p.IsItemChecked(kNoneR), 1);
        // Text 1 is the centre part. It is filled in when the page first opens, so that switching
        // the footer on has something to show, but filling it must not switch the footer on.
        EXPECT_STREQ(a->footer.text[1], DocDlg_StdHdrFtrText(1));
        EXPECT_FALSE(p.Item(kCenterCombo).IsShown());
        // The Header page fills its own texts the same way.
        Show(s, "Header");
        EXPECT_STREQ(a->header.text[1], DocDlg_StdHdrFtrText(1));
        EXPECT_FALSE(a->header.flags & 1);
        Show(s, "Footer");
        p.Item(kStd).Click();
        EXPECT_EQ(p.Item(kCenterCombo).GetCurSel(), 1);
        // The combo shows a sample with real numbers, while the rich edit further down shows the
        // names of the fields for the same text.
        EXPECT_EQ(p.Item(kCenterCombo).GetItemText(1), "Page 1 of 1");
        // A height of 10 inches fixes the limit at half of it, 7200 twips, whatever paper the
        // document had.
        static_cast<CDocDlg*>(&s)->Work()->paperHeight = 14400;
        const int half = 7200;
        // Exactly half the height is still taken and one twip more is not. 7201 twips are 5.0007
        // inches, so the text needs three decimals to differ from 5.
        for (auto [text, ok] : {std::pair<std::string, bool>{"0", false},
                                {"auto", true},
                                {Twips(half), true},
                                {Twips(half + 1), false}}) {
            p.Item(kDist).SetText(text);
            if (ok) {
                EXPECT_TRUE(Leaves(s)) << text;
                Show(s, "Footer");
            } else {
                EXPECT_EQ(LeaveRefused(s), "Footer distance above bottom must be auto, or greater "
                                           "than zero and less than half page height");
            }
        }
        // Standard to custom keeps the texts; an edited custom text is
        // entry 0 back in standard.
        p.Item(kCustomR).Click();
        pui::RichCtl& centre = p.Rich(2696);
        EXPECT_EQ(centre.GetText(), "Page Page of Pages");
        centre.SetText("Mine");
        p.Item(kStd).Click();
        // Entry 0 stands for a text that is not among the standard ones, so the user's own words
        // are kept and not replaced by the nearest choice.
        EXPECT_EQ(p.Item(kCenterCombo).GetCurSel(), 0);
        s.Press(pui::kIdCancel);
    });
}

// ---- Title and Logo ----

TEST_F(DocDlgTest, TitleAndLogoPlacementsAgree) {
    enum {
        kTitleOn = 3183,
        kToRight = 2661,
        kCenterBelow = 2659,
        kToLeft = 2669,
        kCenterAbove = 2659
    };
    // Turning the title on settles both placements. A logo at 2 moves to 1 with the title at 1,
    // and a logo at 0 stays there with the title at 2.
    for (auto [logoPos, wantLogo, wantTitle] : {std::tuple{2, 1, 1}, std::tuple{0, 0, 2}})
        Edit([&](pui::PropertySheet& s) {
            DOC_AUTO_CONTENT* a = static_cast<CDocDlg*>(&s)->Auto();
            // Bit 2 switches the logo on and bits 4 and 5 hold its place, so 2 is stored as 32.
            // This comes before the Title page is shown, which then finds the logo in use.
            a->logoFlags = uint16_t((a->logoFlags & ~(3u << 4)) | (1u << 2) | (logoPos << 4));
            pui::Dialog& p = Show(s, "Title");
            p.Item(kTitleOn).Click();
            EXPECT_EQ((a->logoFlags >> 4) & 3, wantLogo);
            EXPECT_EQ((a->titleFlags >> 2) & 3, wantTitle);
            EXPECT_EQ(p.IsItemChecked(wantTitle == 2 ? kToRight : kCenterBelow), 1);
            EXPECT_TRUE(p.Item(kCenterBelow).IsShown());
            // With a logo the title is placed relative to it, so the placement used without one is
            // hidden.
            EXPECT_FALSE(p.Item(2654).IsShown());
            s.Press(pui::kIdCancel);
        });
}

TEST_F(DocDlgTest, LogoPercentsAndPaste) {
    enum { kLogoOn = 3185, kW = 2640, kH = 2638, kPaste = 2632 };
    Edit([&](pui::PropertySheet& s) {
        DOC_AUTO_CONTENT* a = static_cast<CDocDlg*>(&s)->Auto();
        // The content may have no picture yet. The one made here belongs to it from then on, so
        // the test does not free it.
        if (!a->logoPic) a->logoPic = Web_PicOps().make();
        Solid(static_cast<PICTURE*>(a->logoPic), 40, 20);
        pui::Dialog& p = Show(s, "Logo Graphic");
        p.Item(kLogoOn).Click();
        EXPECT_EQ(p.GetItemText(kW), "100");
        struct Case {
            const char* w;
            const char* h;
            const char* refused;
        };
        // Of the last two cases, both at 0 is reported as a wrong height, and 1 with 10000 is
        // taken.
        for (const Case& c : {Case{"0.5", "100", "Width %"}, Case{"10001", "100", "Width %"},
                              Case{"0", "0", "Height %"}, Case{"1", "10000", nullptr}}) {
            p.Item(kW).SetText(c.w);
            p.Item(kH).SetText(c.h);
            if (c.refused) {
                EXPECT_EQ(LeaveRefused(s), std::string("Unable to use the ") + c.refused +
                                               " setting.  Please correct it.");
            } else {
                EXPECT_TRUE(Leaves(s));
                const PICTURE* pic = static_cast<const PICTURE*>(a->logoPic);
                // The logo is stored as a size in twips, not as a percentage. For a picture 600
                // twips wide, 1 % gives 6, and for one 300 high, 10000 % gives 30000.
                EXPECT_EQ(a->logoWidth, int(std::lround(pic->widthTw / 100.0)));
                EXPECT_EQ(a->logoHeight, pic->heightTw * 100);
            }
        }
        s.Press(pui::kIdCancel);
    });
    // A file that cannot be read leaves the logo as it was.
    const std::string junk = root + "/docs/broken.bmp";
    {
        // The inner block closes the stream, so the file is complete on disk before the sheet
        // tries to read it. It begins like a bitmap but has no valid header.
        std::ofstream f(junk, std::ios::binary);
        f << "BM not a picture";
    }
    Edit([&](pui::PropertySheet& s) {
        DOC_AUTO_CONTENT* a = static_cast<CDocDlg*>(&s)->Auto();
        if (!a->logoPic) a->logoPic = Web_PicOps().make();
        Solid(static_cast<PICTURE*>(a->logoPic), 40, 20);
        pui::Dialog& p = Show(s, "Logo Graphic");
        p.Item(kLogoOn).Click();
        // Two answers are queued in the order they are needed: the file chosen, then the message
        // that it can't be used.
        script.OpenFile(junk).MsgBox(pui::kIdOk);
        p.Item(2634).Click();
        EXPECT_NE(LastText(), "");
        // The old picture and its percentage must both survive, so the new file has to be read
        // successfully before the logo is replaced.
        EXPECT_EQ(static_cast<const PICTURE*>(a->logoPic)->widthPx, 40);
        EXPECT_EQ(p.GetItemText(kW), "100");
        s.Press(pui::kIdCancel);
    });
    // A 3.0 web questionnaire takes pictures by file name only.
    Screen({});
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Logo Graphic");
        // The message comes from the medium and not from the clipboard, so the test needs to put
        // nothing there.
        script.MsgBox(pui::kIdOk);
        p.Item(kPaste).Click();
        EXPECT_EQ(LastText(), "Pictures used in HTML documents must be referenced by file name.");
        s.Press(pui::kIdCancel);
    });
}

TEST_F(DocDlgTest, AutomaticTilesFollowTheSettings) {
    Edit([&](pui::PropertySheet& s) {
        DOC_AUTO_CONTENT* a = static_cast<CDocDlg*>(&s)->Auto();
        if (!a->logoPic) a->logoPic = Web_PicOps().make();
        Solid(static_cast<PICTURE*>(a->logoPic), 40, 20);
        pui::Dialog& logo = Show(s, "Logo Graphic");
        logo.Item(3185).Click();
        pui::Dialog& title = Show(s, "Title");
        title.Item(3183).Click();
        title.Rich(2203).SetText("Our Survey");
        title.Item(2673).SetCheck(1);
        pui::Dialog& foot = Show(s, "Footer");
        foot.Item(2693).Click();
        // Row 7 of the left combo is the text CONFIDENTIAL, as read back below. The centre keeps
        // its default and the right part stays empty.
        foot.Item(2215).Choose(7);
        foot.Item(3177).SetCheck(1);
        s.Press(pui::kIdOk);
    });
    // Read from the document's tiles after the commit, so this checks what was built and not what
    // the pages held.
    DOC_AUTO_CONTENT* a = ReadAuto();
    EXPECT_TRUE(a->logoFlags & (1u << 2));
    EXPECT_TRUE(a->titleFlags & 1);
    // An index is the tile's position, and 0 means there is no such tile. The logo must come
    // first, the title after it and the line under the title last.
    EXPECT_GT(a->logoIndex, 0);
    EXPECT_GT(a->titleIndex, a->logoIndex);
    EXPECT_GT(a->titleUnderIndex, a->titleIndex);
    EXPECT_TRUE(a->footer.flags & 1);
    EXPECT_STREQ(a->footer.text[0], "CONFIDENTIAL");
    EXPECT_STREQ(a->footer.text[1], DocDlg_StdHdrFtrText(1));
    EXPECT_GT(a->footer.index[0], 0); // the line
    // Entry 0 is the line, so the text parts are one further on: text 0 has its tile in index 1
    // and text 1 in index 2. The empty right part gets none, and index 3 is 0.
    EXPECT_GT(a->footer.index[1], 0);
    EXPECT_GT(a->footer.index[2], 0);
    EXPECT_EQ(a->footer.index[3], 0);
}

} // namespace

namespace {

// Every page of each medium opens and shows (pictured with ZQ_DLGSHOT_DIR).
TEST_F(DocDlgTest, EveryPageShows) {
    AddQuestions(1);
    for (int medium = 0; medium < 3; ++medium) {
        if (medium == 0) Paper({{1}});
        if (medium == 1) Screen({{1}});
        if (medium == 2) Paged({{1}});
        // The first sheet only collects the captions. Each page is then opened in a sheet of its
        // own, so that nothing set on one page affects another.
        std::vector<std::string> pages;
        Edit([&](pui::PropertySheet& s) {
            for (int i = 0; i < s.GetPageCount(); ++i)
                pages.push_back(s.GetPage(i)->Caption());
            s.Press(pui::kIdCancel);
        });
        for (const std::string& caption : pages)
            Edit([&](pui::PropertySheet& s) {
                // Filled in before the General page is left, as in the other tests of paged
                // surveys.
                if (medium == 2) Active(s).Item(5149).SetText("Our survey");
                pui::Dialog& p = Show(s, caption);
                EXPECT_TRUE(p.IsVisible()) << caption;
                // These choices bring up controls that are hidden while the feature is off, so
                // that the page shows its full content.
                if (caption == "Footer" || caption == "Header") p.Item(2694).Click();
                if (caption == "Title") p.Item(3183).Click();
                if (caption == "Autonumber") p.Item(2724).Click();
                s.Press(pui::kIdCancel);
            });
    }
}

} // namespace
