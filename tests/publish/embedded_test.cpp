// The Embedded Wexform sheet driven through the seam: the exit targets taken
// apart and built again, the target checks, the launch settings, the data
// piping lists, and what OK and Cancel leave behind.
#include "embedded_fixture.h"

#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/undo.h"
#include "publish_ui/embedded.h"

namespace {

// Drives the Embedded Wexform property sheet through a script and checks what it leaves in the web
// settings of document 1. A test first prepares the settings, then queues an action for the sheet
// and answers for its messages, and Pub_RunEmbeddedSheet uses them up while it runs. Expectations
// inside an action see the live pages; those after the run see what was stored. The bit fields in
// flagsB, flagsD and the login record are read directly, so these tests also pin down the stored
// layout.
class EmbeddedSheet : public EmbeddedTest {
protected:
    // Runs the sheet of document 1; the action ends it. Each message it
    // shows gets the answer.
    void Run(std::function<void(CEmbeddedWX&)> action, std::vector<int> answers = {}) {
        // The sheet is queued before the run starts, because Pub_RunEmbeddedSheet comes back only
        // after the action has pressed OK or Cancel. The reference to action stays valid for that
        // reason.
        script.Sheet([&](pui::PropertySheet& s) { action(static_cast<CEmbeddedWX&>(s)); });
        for (int a : answers)
            script.MsgBox(a);
        Pub_RunEmbeddedSheet(nullptr, 1);
    }
    // Replaces a stored string: the former one is freed first, then the new one is copied into the
    // local handle and written back. Null text copies nothing, which the tests use to start
    // without a stored target.
    static void SetText(char** field, const char* text) {
        char* h = Web_Load(field);
        if (h) App_GetUtil()->ShoFree(reinterpret_cast<void**>(&h));
        if (text) App_GetUtil()->ShoStrCpy(&h, text);
        Web_Store(field, h);
    }
    std::string Complete() { return Str(Web_Load(&Web()->completeText)); }
    std::string Incomplete() { return Str(Web_Load(&Web()->incompleteText)); }
    // Null becomes "(null)", so a target that was never set can be told from an empty one.
    static std::string Str(const char* t) { return t ? t : "(null)"; }
    static void Leave(CEmbeddedWX& s) { s.SetActivePage(0); }
    std::string UndoText() {
        char t[64] = "";
        Undo_UndoMenuText(Undo_GetStack(), t);
        return t;
    }
    // The method is the four-bit number at bit 11 of the login flags. The old number is cleared
    // before the new one is put in, so 3 after 7 gives 3 and not a mix of both; the other flags
    // stay.
    void SetLoginMethod(int m) {
        LOGIN_REC* l = Web_Load(&Web()->login);
        l->flags = (l->flags & ~(15u << 11)) | (uint32_t(m) << 11);
    }
};

// Takes each stored target apart on the page and has OK build it again. P1=EL0 in either case
// counts as the embedded option only right after the "?": "done.asp?p1=el0&x=1" gives the URL
// done.asp, the option on and the fixed part x=1, while in "a=1&P1=EL0" it stays fixed text.
TEST_F(EmbeddedSheet, StoredTargetsComeBackAsTheyWere) {
    struct Case {
        const char* stored;
        const char* url;
        int embedded, fixedOn;
        const char* fixed;
        const char* again; // stored after OK without changes
    } cases[] = {
        {"done.asp?", "done.asp", 0, 0, "", "done.asp?"},
        {"done.asp??", "done.asp", 0, 0, "", "done.asp?"},
        {"done.asp?P1=EL0&x=1", "done.asp", 1, 1, "x=1", "done.asp?P1=EL0&x=1"},
        {"done.asp?p1=el0&x=1", "done.asp", 1, 1, "x=1", "done.asp?P1=EL0&x=1"},
        {"done.asp?P1=EL0", "done.asp", 1, 0, "", "done.asp?P1=EL0"},
        {"done.asp?a=1&P1=EL0", "done.asp", 0, 1, "a=1&P1=EL0", "done.asp?a=1&P1=EL0"},
    };
    for (const Case& c : cases) {
        SetText(&Web()->completeText, c.stored);
        Run([&](CEmbeddedWX& s) {
            // Index 1 goes with ComplPage, 2 with IncomplPage and 3 with PipesPage. The sheet
            // opens on index 0, the launch page, so tests use that one without switching.
            s.SetActivePage(1);
            pui::Dialog& p = s.ComplPage();
            // 5049 is unchecked because a target is stored. Tests that start without one click it
            // before they type a URL.
            EXPECT_EQ(p.IsItemChecked(5049), 0) << c.stored;
            EXPECT_EQ(p.GetItemText(5051), c.url) << c.stored;
            EXPECT_EQ(p.IsItemChecked(5269), c.embedded) << c.stored;
            EXPECT_EQ(p.IsItemChecked(5157), c.fixedOn) << c.stored;
            EXPECT_EQ(p.GetItemText(5053), c.fixed) << c.stored;
            EXPECT_EQ(p.Item(5053).IsShown(), c.fixedOn != 0) << c.stored;
            s.Press(pui::kIdOk);
        });
        EXPECT_EQ(Complete(), c.again);
    }
    // The fixed part with and without its "&" stores the same target; no
    // options store the URL with a lone "?".
    struct Edit {
        int embedded;
        const char* fixed;
        const char* stored;
    } edits[] = {{1, "&x=1", "done.asp?P1=EL0&x=1"},
                 {1, "x=1", "done.asp?P1=EL0&x=1"},
                 {0, "", "done.asp?"}};
    for (const Edit& e : edits) {
        // Each edit must start from no target. With the one from the round before still stored,
        // 5049 would already be unchecked and the click below would turn it on again.
        SetText(&Web()->completeText, nullptr);
        Run([&](CEmbeddedWX& s) {
            s.SetActivePage(1);
            pui::Dialog& p = s.ComplPage();
            p.Item(5049).Click();
            p.Item(5051).Type("done.asp");
            if (e.embedded) p.Item(5269).Click();
            if (*e.fixed) {
                // The field for the fixed part is shown only while 5157 is checked, so the click
                // comes before the typing.
                p.Item(5157).Click();
                p.Item(5053).Type(e.fixed);
            }
            s.Press(pui::kIdOk);
        });
        EXPECT_EQ(Complete(), e.stored) << e.fixed;
    }
}

// A page with a refused target cannot be left: SetActivePage returns false and the index stays 2.
TEST_F(EmbeddedSheet, TargetChecks) {
    // Each typed target, what the page says, and whether it may be left.
    struct Case {
        const char* typed;
        const char* message;
        int answer;
    } cases[] = {
        {"done",
         "URL is not a usable http:// or https:// or just a page name.ext.  Please edit or "
         "switch back to Default.",
         pui::kIdOk},
        {"  ",
         "URL is missing.  Either type a full one in from http:// or https://, type a "
         "name.ext only, or switch back to Default.",
         pui::kIdOk},
        {"ftp://host/x.asp",
         "URL is not a usable http:// or https:// or just a page name.ext.  "
         "Please edit or switch back to Default.",
         pui::kIdOk},
        // A full URL that names no page, with values to send.
        {"https://example.com/app/",
         "URL target does not look like a page for handling the "
         "query.\r\n\r\nYes to use it anyway, No to edit it.",
         pui::kIdNo},
    };
    for (const Case& c : cases) {
        Run(
            [&](CEmbeddedWX& s) {
                s.SetActivePage(2);
                pui::Dialog& p = s.IncomplPage();
                p.Item(5049).Click();
                p.Item(5051).Type(c.typed);
                p.Item(5269).Click();
                EXPECT_FALSE(s.SetActivePage(0)) << c.typed;
                EXPECT_EQ(s.GetActiveIndex(), 2);
                // The single queued answer went to the refused page change, so the sheet is ended
                // by Cancel.
                s.Press(pui::kIdCancel);
            },
            {c.answer});
        // Shown() keeps growing over the runs of one test, so the latest message is taken from the
        // back.
        EXPECT_EQ(script.Shown().back().text, c.message);
        EXPECT_EQ(script.Shown().back().caption, "Incompletes");
    }
    // A name with a dot needs no URL check; Yes keeps a URL without a page.
    Run(
        [&](CEmbeddedWX& s) {
            s.SetActivePage(2);
            pui::Dialog& p = s.IncomplPage();
            p.Item(5049).Click();
            p.Item(5051).Type("oops.htm");
            // This page change must raise no message: the one answer queued is Yes, and it is
            // meant for the question that OK brings up about the other page.
            s.SetActivePage(1);
            pui::Dialog& c = s.ComplPage();
            c.Item(5049).Click();
            c.Item(5051).Type("https://example.com/app");
            c.Item(5269).Click();
            s.Press(pui::kIdOk);
        },
        {pui::kIdYes});
    EXPECT_EQ(Incomplete(), "oops.htm?");
    // The option adds P1=EL0 after a "?" even though the URL names no page, since Yes accepted it
    // as typed.
    EXPECT_EQ(Complete(), "https://example.com/app?P1=EL0");
    EXPECT_EQ(UndoText().find("Embedded Edit") != std::string::npos, true) << UndoText();
}

TEST_F(EmbeddedSheet, PassedBackValuesAreTheCheckedRows) {
    Run([&](CEmbeddedWX& s) {
        s.SetActivePage(2);
        pui::Dialog& p = s.IncomplPage();
        pui::GridCtl& g = *s.IncomplPage().GridCntl().Grid();
        // Questions on the pages, then the twelve status rows.
        ASSERT_EQ(g.GetRowCount(), 3 + 12);
        EXPECT_EQ(g.GetValue(1, 1), "Q1: Colour");
        EXPECT_EQ(g.GetValue(15, 1), "Project is live");
        p.Item(5049).Click();
        p.Item(5051).Type("err.asp");
        p.Item(5156).Click();
        // Rows 1 to 3 are the questions and status rows follow, so row 3 is question 3 and row 8
        // is the fifth status row.
        g.ClickCell(3, 2);
        g.ClickCell(8, 2);
        s.SetActivePage(1);
        // The completion page offers only four status rows below the same three questions.
        EXPECT_EQ(s.ComplPage().GridCntl().Grid()->GetRowCount(), 3 + 4);
        s.Press(pui::kIdOk);
    });
    // The stored list is a run of 16-bit codes closed by 0. A question is stored as its number and
    // a status row as its negative position, so rows 3 and 8 give 3, -5, 0.
    const uint8_t* list = Web_Load(&Web()->passIncomplete);
    ASSERT_NE(list, nullptr);
    std::vector<int> codes;
    // The block size bounds the loop, and the closing 0 ends it earlier, so bytes behind the
    // terminator are not compared.
    for (int i = 0; i < App_GetUtil()->ShoSize(list) / 2; i++) {
        codes.push_back(pbase::LoadI16(list + 2 * i));
        if (!codes.back()) break;
    }
    EXPECT_EQ(codes, (std::vector<int>{3, -5, 0}));
    // The checked rows live in the list alone; the target text gains nothing but the lone "?".
    EXPECT_EQ(Incomplete(), "err.asp?");
    // Reopened, the rows are checked again.
    Run([&](CEmbeddedWX& s) {
        s.SetActivePage(2);
        pui::GridCtl& g = *s.IncomplPage().GridCntl().Grid();
        EXPECT_EQ(g.GetValue(3, 2), "1");
        EXPECT_EQ(g.GetValue(8, 2), "1");
        EXPECT_EQ(s.IncomplPage().IsItemChecked(5156), 1);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(EmbeddedSheet, LaunchValuesAndOptions) {
    // Gives question 1 launch mode 2, which the grid below shows as "2" with a read-only
    // "Required" in the value column.
    ASSERT_EQ(WebSet_SetLaunchQst(Web(), 1, 2, ""), 0);
    Web()->flagsB |= 1u << 12; // preload Optional
    Web()->flagsD |= (1u << 3) | (1u << 4) | (1u << 9);
    SetLoginMethod(3);
    Run(
        [&](CEmbeddedWX& s) {
            pui::Dialog& p = s.LaunchPage();
            pui::GridCtl& g = *s.LaunchPage().GridCntl().Grid();
            EXPECT_FALSE(p.Item(5173).IsShown());
            EXPECT_EQ(p.IsItemChecked(5058), 1);
            // The bits in flagsD work the other way round from the boxes: a set bit shows as an
            // unchecked box. Checking 5262 later therefore clears bit 3.
            EXPECT_EQ(p.IsItemChecked(5262), 0);
            EXPECT_EQ(p.IsItemChecked(5310), 0);
            ASSERT_EQ(g.GetRowCount(), 3);
            EXPECT_EQ(g.GetValue(1, 2), "2");
            EXPECT_EQ(g.GetValue(1, 3), "Required");
            EXPECT_EQ(g.GetCellKind(1, 3), pui::GridCtl::CellKind::ReadOnly);
            // Mode 3 is the one with a value of its own, so the cell beside it becomes editable
            // and can be typed into.
            g.ChooseCell(3, 2, 3);
            EXPECT_EQ(g.GetCellKind(3, 3), pui::GridCtl::CellKind::Edit);
            g.TypeCell(3, 3, std::string(26, 'x'));
            // 26 characters are one too many: the message takes the queued OK and the page stays.
            // With 25 the later OK goes through.
            EXPECT_FALSE(s.SetActivePage(1));
            g.TypeCell(3, 3, std::string(25, 'x'));
            p.Item(5262).Click();
            s.Press(pui::kIdOk);
        },
        {pui::kIdOk});
    // Entry 0 of Shown() is the sheet itself, so the first message is entry 1.
    EXPECT_EQ(script.Shown()[1].text, "Passed value for Q3 cannot be more than 25 characters");
    const uint8_t* e = WebSet_FindLaunchQst(Web(), 3);
    ASSERT_NE(e, nullptr);
    // An entry starts with a 32-bit word that holds the mode in three bits from bit 15; the value
    // follows as text at byte 4.
    EXPECT_EQ((pbase::LoadU32(e) >> 15) & 7, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 4)), std::string(25, 'x'));
    // 5262 now checked, 3392 and 5310 left unchecked.
    EXPECT_EQ(Web()->flagsD & ((1u << 3) | (1u << 4) | (1u << 9)), (1u << 4) | (1u << 9));

    // With preload No everything below it is hidden, and leaving the page
    // clears the three bits but keeps the stored values.
    Run([&](CEmbeddedWX& s) {
        pui::Dialog& p = s.LaunchPage();
        p.Item(5057).Click();
        EXPECT_FALSE(p.Item(5055).IsShown());
        EXPECT_FALSE(p.Item(5310).IsShown());
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Web()->flagsD & ((1u << 3) | (1u << 4) | (1u << 9)), 0u);
    EXPECT_NE(WebSet_FindLaunchQst(Web(), 3), nullptr);

    // A survey that is not paged clears them too.
    Web()->flagsB |= 1u << 12;
    // The run above stored preload No and cleared the bits, so both settings are made again. With
    // preload back at Optional, only the survey mode can be what clears bit 9.
    Web()->flagsD |= 1u << 9;
    Web_SetSurveyMode(Web(), 3);
    Run([&](CEmbeddedWX& s) { s.Press(pui::kIdOk); });
    EXPECT_EQ(Web()->flagsD & (1u << 9), 0u);
}

TEST_F(EmbeddedSheet, OutsideLaunchLoginForcesOnly) {
    // With method 7 the sheet checks 5059 and locks all three preload choices. OK then stores 2 in
    // the three-bit preload field at bit 12, though the test never clicked a choice.
    SetLoginMethod(7);
    Run([&](CEmbeddedWX& s) {
        pui::Dialog& p = s.LaunchPage();
        EXPECT_EQ(p.IsItemChecked(5059), 1);
        EXPECT_TRUE(p.Item(5173).IsShown());
        for (int id : {5057, 5058, 5059})
            EXPECT_FALSE(p.Item(id).IsEnabled()) << id;
        EXPECT_TRUE(p.Item(5310).IsShown());
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ((Web()->flagsB >> 12) & 7, 2u);
}

TEST_F(EmbeddedSheet, CancelLeavesSettingsAndUndoAlone) {
    AddPipe(Web(), 1, "Keep");
    const uint32_t b = Web()->flagsB, d = Web()->flagsD;
    // The record's address is kept as well as its flags, to show that Cancel does not put another
    // record in its place.
    WEB_SETTINGS* before = Web();
    Run(
        [&](CEmbeddedWX& s) {
            s.LaunchPage().Item(5059).Click();
            s.SetActivePage(3);
            pui::Dialog& p = s.PipesPage();
            p.Item(4699).Choose(0);
            // The delete asks first and gets the queued OK, so the pipe is really gone from the
            // sheet before Cancel. The count of 1 below shows that the document kept it.
            p.Item(4706).Click();
            s.SetActivePage(1);
            s.ComplPage().Item(5049).Click();
            s.ComplPage().Item(5051).Type("x.asp");
            s.Press(pui::kIdCancel);
        },
        {pui::kIdOk});
    EXPECT_EQ(Web(), before);
    EXPECT_EQ(Web()->flagsB, b);
    EXPECT_EQ(Web()->flagsD, d);
    EXPECT_EQ(Web()->pipeOutCount, 1);
    EXPECT_EQ(Complete(), "(null)");
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(EmbeddedSheet, PipeListsLimitDeleteInsertAndMove) {
    for (int i = 0; i < 25; i++)
        AddPipe(Web(), 1, ("Out" + std::to_string(i + 1)).c_str());
    AddPipe(Web(), 0, "OnlyIn");
    // Run() can queue only messages after the sheet. Here another sheet comes between the
    // messages, so the queue is filled by hand.
    script.Sheet([&](pui::PropertySheet& sheet) {
        auto& s = static_cast<CEmbeddedWX&>(sheet);
        s.SetActivePage(3);
        pui::Dialog& p = s.PipesPage();
        EXPECT_EQ(p.Item(4699).GetCount(), 26); // and the empty row
        p.Item(4702).Click();                   // insert: the limit
        p.Item(4699).Choose(3);
        p.Item(4708).Click(); // copy: the limit
        p.Item(4704).Click(); // edit opens
        // Up on the first and Down on the last do nothing.
        p.Item(4699).Choose(0);
        EXPECT_FALSE(p.Item(4739).IsEnabled());
        p.Item(4739).Click();
        p.Item(4699).Choose(24);
        EXPECT_FALSE(p.Item(3317).IsEnabled());
        p.Item(4699).Choose(1);
        p.Item(4739).Click();
        // The selection moves along with the pipe, so a second Up would act on the same one.
        EXPECT_EQ(p.Item(4699).GetCurSel(), 0);
        EXPECT_EQ(p.Item(4699).GetItemText(0), "Out2");
        // The only pipe-in deleted: the empty row stays, the buttons go.
        p.Item(4687).Choose(0);
        p.Item(4693).Click();
        EXPECT_EQ(p.Item(4687).GetCount(), 1);
        EXPECT_EQ(p.Item(4687).GetCurSel(), 0);
        for (int id : {4687, 4691, 4693, 4695, 4738, 3316})
            EXPECT_FALSE(p.Item(id).IsEnabled()) << id;
        // Insert stays enabled on an empty list, as it is the way to fill it again.
        EXPECT_TRUE(p.Item(4689).IsEnabled());
        // Copy() is what the sheet edits until OK. The two refused additions must have left it at
        // 25.
        EXPECT_EQ(s.Copy()->pipeOutCount, 25);
        s.Press(pui::kIdOk);
    });
    // The answers follow the clicks above: two limit messages, the pipe sheet that edit opens,
    // then the delete question. Moving a click means moving its answer.
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    script.Sheet([](pui::PropertySheet& s) { s.Press(pui::kIdCancel); });
    script.MsgBox(pui::kIdOk);
    Pub_RunEmbeddedSheet(nullptr, 1);
    ASSERT_GE(script.Shown().size(), 5u);
    EXPECT_EQ(script.Shown()[1].text, "Unable to add more than 25 pipes");
    EXPECT_EQ(script.Shown()[1].caption, "Pipes");
    EXPECT_EQ(script.Shown()[2].text, "Unable to add more than 25 pipes");
    EXPECT_EQ(script.Shown()[3].kind, pui::RequestKind::Sheet);
    EXPECT_EQ(script.Shown()[4].text, "You asked to delete Pipe-In 1: OnlyIn.  Ok?");
    EXPECT_EQ(Web()->pipeInCount, 0);
    EXPECT_EQ(Names(Web()->pipeOut, 3), "Out2,Out1,Out3");

    AddPipe(Web(), 0, "First");
    Run([&](CEmbeddedWX& s) {
        s.SetActivePage(3);
        pui::Dialog& p = s.PipesPage();
        // The inner sheet is queued while the outer one is already running, so it is next in line
        // when the insert button opens it.
        script.Sheet([](pui::PropertySheet& sheet) {
            auto& ps = static_cast<CWexPipeDlg&>(sheet);
            ps.AsciiPage().Item(5041).Type("New");
            ps.AsciiPage().Item(4759).Type("/in.csv");
            ps.SetActivePage(1);
            pui::GridCtl& g = *ps.FieldsPage().GridCntl().Grid();
            g.TypeCell(1, 1, "1");
            g.ChooseCell(1, 2, 0);
            g.TypeCell(2, 1, "2");
            ps.Press(pui::kIdOk);
        });
        // Insert with the first pipe selected puts the new one first.
        p.Item(4687).Choose(0);
        p.Item(4689).Click();
        EXPECT_EQ(p.Item(4687).GetCurSel(), 0);
        s.Press(pui::kIdOk);
    });
    // The name typed in the inner sheet reaches the document only through the outer OK.
    EXPECT_EQ(Names(Web()->pipeIn, Web()->pipeInCount), "New,First");
}

} // namespace
