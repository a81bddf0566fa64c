/*
 * Opens the properties dialog of a page and the dialogs of the automatic pages directly, and
 * checks what they show, refuse and store. PagePropTest::Run plays the part of the page list: it
 * gives the dialog a copy of the page entry along with pointers to the live document, and copies
 * the entry back only after OK. A change can therefore reach the document in two ways, through
 * that entry or by the dialog's own writes to flags and texts. Message boxes are queued behind the
 * dialog that raises them.
 */
#include "editing/pagelist_dlg.h"
#include "editing/pageprop_dlg.h"
#include "editing_fixture.h"
#include "util/packedstr.h"

#include <functional>

namespace {

enum : int {
    kName = 4915,
    kHeader = 4966,
    kProgress = 4967,
    kFooter = 4968,
    kPercentLabel = 5224,
    kPercent = 5225,
    kExplicit = 5274,
    kAuto = 5266,
    kFinish = 5267,
    kThanks = 5268,
    kSummary = 5323,
};
using Action = std::function<void(pui::Dialog&)>;

struct PagePropTest : EditingTest {
    // Runs the dialog over doc 1 itself as the page list does (the entry
    // written back on OK); boxes message boxes are answered OK. Answers the
    // dialog's result.
    int Run(CPageDlgBase& dlg, int page, Action action, int boxes = 0) {
        // The flags are refreshed before the entry is copied, since the copy would not see a later
        // change.
        PageList_RefreshFlags(Pages(), Doc()->body);
        dlg.entry = *Doc_GetPage(Doc(), page);
        dlg.doc = Doc();
        dlg.web = Doc()->qstnr->web;
        script.Dialog(dlg.TemplateId(), [action](pui::TopWnd& w) { action(*w.AsDialog()); });
        for (int i = 0; i < boxes; i++)
            script.MsgBox(pui::kIdOk);
        const int rc = dlg.DoModal();
        if (rc == pui::kIdOk) *Doc_GetPage(Doc(), page) = dlg.entry;
        return rc;
    }
    int RunProps(int p, Action action, int boxes = 0) {
        CPagePropDlg dlg(Frame());
        dlg.page = p;
        dlg.pageCount = Pages()->pages;
        dlg.body = Doc()->body;
        return Run(dlg, p, action, boxes);
    }
    uint32_t Flags(int p) { return Doc_GetPage(Doc(), p)->flags; }
    std::string Text(PACKEDSTR* list, int n) {
        const char* t = PACKEDSTR::GetStr(list, n);
        return t ? t : "";
    }
    std::string Notice(int n) { return Text(Doc()->qstnr->web->notices, n); }
    Script script;
};

TEST_F(PagePropTest, PercentCompleted) {
    AddQuestions(3);
    Paged({{1}, {2}, {3}, {0}});
    struct Case {
        const char* typed;
        bool accepted;
        uint32_t stored; // percent + 1, 0 automatic
    };
    // The stored field is the percent plus 1, which keeps 0 free for automatic: "0" is stored as
    // 1, " 55 " as 56 and "100" as 101. Blanks around the number and the case of auto do not
    // matter, and "abc" counts as 0 percent.
    const Case cases[] = {
        {"AuTo", true, 0},  {"  ", true, 0},   {"0", true, 1},   {" 55 ", true, 56},
        {"100", true, 101}, {"101", false, 0}, {"-1", false, 0}, {"abc", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An accepted case writes its value to page 2, so the field is cleared for the next one to
        // open at "auto". A refused case then has to read 0 afterwards.
        Doc_GetPage(Doc(), 2)->flags &= ~PAGE_PERCENT_MASK;
        const size_t shown = script.Shown().size();
        const int rc = RunProps(
            2,
            [&](pui::Dialog& d) {
                EXPECT_EQ(d.GetItemText(kPercent), "auto");
                d.Item(kPercent).Type(c.typed);
                d.Press(pui::kIdOk);
                // A refused value keeps the dialog open, so Cancel has to end it, and DoModal then
                // returns 0.
                if (!c.accepted) d.Press(pui::kIdCancel);
            },
            c.accepted ? 0 : 1);
        EXPECT_EQ(rc, c.accepted ? pui::kIdOk : 0);
        if (!c.accepted) {
            EXPECT_EQ(script.Shown()[shown + 1].text,
                      "Percent completed is not 1 to 100, or blank or auto");
            EXPECT_EQ(script.Shown()[shown + 1].caption, "Page Properties");
        }
        EXPECT_EQ((Flags(2) & PAGE_PERCENT_MASK) >> PAGE_PERCENT_SHIFT, c.stored);
    }
    // 0 shows again as 0; a page without progress shows "auto".
    Doc_GetPage(Doc(), 2)->flags |= 1u << PAGE_PERCENT_SHIFT;
    // Page 3 gets the same stored value as page 2, but page 4 holds no question and is
    // done-thanks, which makes page 3 the finishing page, one without progress.
    Doc_GetPage(Doc(), 3)->flags |= 1u << PAGE_PERCENT_SHIFT;
    for (int p : {2, 3})
        RunProps(p, [p](pui::Dialog& d) {
            EXPECT_EQ(d.GetItemText(kPercent), p == 2 ? "0" : "auto");
            d.Press(pui::kIdCancel);
        });
}

TEST_F(PagePropTest, ControlsByPageAndRole) {
    AddQuestions(3);
    Paged({{1}, {2}, {3}, {0}});
    struct Case {
        int page;
        bool progress; // the progress controls apply
        const char* autoText;
        bool finishOn, thanksOn;
    };
    // Page 1 is the login page and cannot take an exit role. The done-thanks role needs a page
    // without a question, so page 4 alone offers it.
    const Case cases[] = {
        {1, false, "Automatic: login page", false, false},
        {2, true, "Automatic: mid-survey page", true, false},
        {3, false, "Automatic: mid-survey page", true, false}, // finishing, holds a question
        {4, false, "Automatic: mid-survey page", true, true},  // graphics only
    };
    Pages()->flags |= PAGELIST_EXPLICIT_ROLES;
    Doc_GetPage(Doc(), 3)->flags |= PAGE_FINAL;
    Doc_GetPage(Doc(), 4)->flags |= PAGE_CLOSING;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        RunProps(c.page, [&](pui::Dialog& d) {
            EXPECT_EQ(d.GetText(), "Properties of Page " + std::to_string(c.page) + " of 4");
            for (int id : {kPercentLabel, kProgress, kPercent})
                EXPECT_EQ(d.Item(id).IsEnabled(), c.progress) << id;
            EXPECT_EQ(d.IsItemChecked(kProgress), c.progress ? 1 : 0);
            EXPECT_EQ(d.GetItemText(kAuto), c.autoText);
            EXPECT_TRUE(d.Item(kAuto).IsShown());
            EXPECT_EQ(d.Item(kFinish).IsEnabled(), c.finishOn);
            EXPECT_EQ(d.Item(kThanks).IsEnabled(), c.thanksOn);
            d.Press(pui::kIdCancel);
        });
    }
    // The header off takes the progress bar with it; the progress bar off
    // leaves the percent box disabled.
    RunProps(2, [](pui::Dialog& d) {
        d.Press(kProgress);
        EXPECT_FALSE(d.Item(kPercent).IsEnabled());
        EXPECT_TRUE(d.Item(kProgress).IsEnabled());
        d.Press(kHeader);
        EXPECT_FALSE(d.Item(kProgress).IsEnabled());
        d.Press(kFooter);
        d.Press(kSummary);
        d.Press(pui::kIdOk);
    });
    // The flags work in reverse: a box that is switched off sets its PAGE_NO_ flag, so one press
    // on each of the four boxes sets all four.
    EXPECT_EQ(Flags(2) & (PAGE_NO_HEADER | PAGE_NO_PROGRESS | PAGE_NO_FOOTER | PAGE_NO_SUMMARY),
              PAGE_NO_HEADER | PAGE_NO_PROGRESS | PAGE_NO_FOOTER | PAGE_NO_SUMMARY);
}

TEST_F(PagePropTest, AdvancedExitSettingsKeepAndClearRoles) {
    AddQuestions(2);
    Paged({{1}, {2}, {0}});
    ASSERT_EQ(Doc_PageRole(Doc(), 3), PAGE_ROLE_CLOSING);
    // Page 1 turns them on: page 3 stays done-thanks and page 2 finishing,
    // now as flags.
    RunProps(1, [](pui::Dialog& d) {
        // Run writes back the entry of page 1 only, so the flags expected on pages 2 and 3 have to
        // come from the dialog itself, which turns the computed roles into flags.
        EXPECT_FALSE(d.Item(kAuto).IsShown());
        d.Press(kExplicit);
        EXPECT_TRUE(d.Item(kAuto).IsShown());
        EXPECT_EQ(d.IsItemChecked(kAuto), 1);
        d.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Pages()->flags & PAGELIST_EXPLICIT_ROLES);
    EXPECT_EQ(Flags(3) & 3, PAGE_CLOSING);
    EXPECT_EQ(Flags(2) & 3, PAGE_FINAL);
    EXPECT_EQ(Doc_PageRole(Doc(), 2), PAGE_ROLE_FINAL);
    EXPECT_EQ(Doc_PageRole(Doc(), 3), PAGE_ROLE_CLOSING);
    // Page 2 becomes a mid-survey page by its radio.
    RunProps(2, [](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(kFinish), 1);
        d.Press(kAuto);
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Flags(2) & 3, 0u);
    // Turning them off clears every page's role flags.
    RunProps(3, [](pui::Dialog& d) {
        // The entry of page 3 is written back after OK, so its role flags have to be cleared in
        // the dialog's copy too, or they would return.
        EXPECT_EQ(d.IsItemChecked(kThanks), 1);
        d.Press(kExplicit);
        d.Press(pui::kIdOk);
    });
    EXPECT_FALSE(Pages()->flags & PAGELIST_EXPLICIT_ROLES);
    for (int p = 1; p <= 3; p++)
        EXPECT_EQ(Flags(p) & 3, 0u) << p;
}

TEST_F(PagePropTest, NameIsRequiredAndCancelKeepsTheEntry) {
    AddQuestions(2);
    Paged({{1}, {2}});
    const int rc = RunProps(
        2,
        [](pui::Dialog& d) {
            // A name of blanks counts as missing. OK is refused, and the footer change is dropped
            // with the entry on Cancel.
            d.Item(kName).Type("   ");
            d.Press(kFooter);
            d.Press(pui::kIdOk);
            d.Press(pui::kIdCancel);
        },
        1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(script.Shown()[1].text, "Required page name missing");
    EXPECT_STREQ(Doc_GetPage(Doc(), 2)->name, "Page 2");
    EXPECT_EQ(Flags(2) & PAGE_NO_FOOTER, 0u);
}

TEST_F(PagePropTest, SpecialPagesStoreChangedTexts) {
    AddQuestions(1);
    Paged({{1}});
    WEB_SETTINGS* w = Doc()->qstnr->web;
    const std::string busy = Notice(35);
    PACKEDSTR* notices = w->notices;
    // The call gets the address of the pointer and may change it, so the result has to be stored
    // back in the settings.
    ReplaceStrIdxPS(&notices, "Line one\r\nline two", 36);
    w->notices = notices;
    CPageErrorDlg errors(Frame());
    Run(errors, -1, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(5159), busy);
        // The box shows the line break as a single line feed. Writing the untouched text back
        // would cost notice 36 its CR LF.
        EXPECT_EQ(d.GetItemText(5160), "Line one\nline two");
        d.Item(5164).Type("Closed for good.");
        d.Press(kFooter);
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Notice(40), "Closed for good.");
    EXPECT_EQ(Notice(36), "Line one\r\nline two"); // unchanged, so not replaced
    EXPECT_EQ(Notice(35), busy);
    EXPECT_EQ(Flags(-1) & (PAGE_NO_HEADER | PAGE_NO_FOOTER), PAGE_NO_FOOTER);

    CPageResumeDlg resume(Frame());
    Run(resume, -3, [](pui::Dialog& d) {
        d.Item(3199).Type("Start over");
        d.Item(3200).Type("Carry on");
        d.Item(3201).Type("Welcome back");
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Text(w->login->texts, 6), "Start over");
    EXPECT_EQ(Text(w->login->texts, 5), "Carry on");
    EXPECT_EQ(Notice(24), "Welcome back");

    CPageSelRptDlg reports(Frame());
    Run(reports, -4, [](pui::Dialog& d) {
        d.Press(kHeader);
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Flags(-4) & PAGE_NO_HEADER, PAGE_NO_HEADER);
}

TEST_F(PagePropTest, DisabledPausingPageKeepsItsSettings) {
    AddQuestions(1);
    Paged({{1}});
    WEB_SETTINGS* w = Doc()->qstnr->web;
    const std::string message = Notice(15);
    const uint32_t flags = Flags(-2);
    CPagePauseDlg pause(Frame());
    Run(pause, -2, [](pui::Dialog& d) {
        // A tick in 4999 means that the pausing page is off. The text and the header change made
        // before it is pressed must be lost, although the dialog ends with OK.
        EXPECT_EQ(d.IsItemChecked(4999), 0);
        d.Item(5158).Type("Come back soon");
        d.Press(kHeader);
        d.Press(4999); // disabled at once
        // A braced list in a for loop needs a single type, so the enumerators are cast to int to
        // go with the plain numbers.
        for (int id : {int(kHeader), int(kFooter), 5164, 5158})
            EXPECT_FALSE(d.Item(id).IsShown()) << id;
        d.Press(pui::kIdOk);
    });
    EXPECT_TRUE(w->flagsA & WEB_A_NO_PAUSE_PAGE);
    EXPECT_EQ(Notice(15), message);
    EXPECT_EQ(Flags(-2), flags);

    CPagePauseDlg again(Frame());
    Run(again, -2, [](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(4999), 1);
        // With the pausing page enabled again, the same two edits are stored on OK.
        d.Press(4999);
        EXPECT_TRUE(d.Item(5158).IsShown());
        d.Item(5158).Type("Come back soon");
        d.Press(kHeader);
        d.Press(pui::kIdOk);
    });
    EXPECT_FALSE(w->flagsA & WEB_A_NO_PAUSE_PAGE);
    EXPECT_EQ(Notice(15), "Come back soon");
    EXPECT_EQ(Flags(-2) & PAGE_NO_HEADER, PAGE_NO_HEADER);
}

} // namespace
