/*
 * Drives property sheets and wizards without a user. Each test queues a handler with the Script,
 * then calls DoModal, which runs the handler on the open sheet; the handler presses buttons and
 * checks the state as it goes, and has to end the sheet itself. Checks after DoModal cover its
 * result and, in some tests, the requests recorded. The page classes are shared: one refuses to be
 * left while its name is empty, and that refusal raises a message box which needs a queued answer
 * of its own.
 */
#include "fixture.h"

namespace {

using pui::testing::Script;

// Returning false from OnKillActive keeps the page active. The test is on control 202 alone, so
// typing any text there lets the page go. The counter tells how often the sheet applied it.
class CPageOne : public pui::PropertyPage {
public:
    CPageOne() : PropertyPage(200) {}
    int applied = 0;
    bool OnKillActive() override {
        if (GetItemText(202).empty()) {
            pui::MessageBox(this, "Please type a name.", "Page One", pui::kMbIconStop);
            return false;
        }
        return true;
    }
    bool OnApply() override {
        ++applied;
        return true;
    }
};

// Counts each time it becomes the active page, so a return to it shows as a second activation.
class CPageTwo : public pui::PropertyPage {
public:
    CPageTwo() : PropertyPage(210) {}
    int activations = 0;
    bool OnSetActive() override {
        ++activations;
        return true;
    }
};

// Asks for Back and Finish without Next each time it is shown, which marks it as the last step of
// a wizard.
class CPageThree : public pui::PropertyPage {
public:
    CPageThree() : PropertyPage(220) {}
    bool OnSetActive() override {
        Sheet()->SetWizardButtons(pui::kWizBack | pui::kWizFinish);
        return true;
    }
};

TEST(Sheet, PageRefusesToLoseActivationWithItsMessage) {
    uitest::LoadTemplates();
    Script s;
    CPageOne one;
    CPageTwo two;
    // The sheet is given the pages' addresses, so the pages are declared before it and outlive it.
    pui::PropertySheet sheet("Settings");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    s.Sheet([&](pui::PropertySheet& sh) {
         EXPECT_EQ(sh.GetActiveIndex(), 0);
         EXPECT_FALSE(sh.SetActivePage(1)); // page one refuses: the name is empty
         EXPECT_EQ(sh.GetActiveIndex(), 0);
         EXPECT_TRUE(one.IsVisible());
         EXPECT_FALSE(two.Exists()); // never built
         one.Item(202).Type("Jo");
         EXPECT_TRUE(sh.SetActivePage(1));
         EXPECT_EQ(two.activations, 1);
         EXPECT_FALSE(one.IsVisible());
         EXPECT_FALSE(sh.Item(pui::kIdApply).IsEnabled());
         // Page two is the active one here; a change on a page that is not showing must still
         // enable Apply and be applied.
         one.SetModified();
         EXPECT_TRUE(sh.Press(pui::kIdApply));
         EXPECT_EQ(one.applied, 1);
         EXPECT_FALSE(sh.Item(pui::kIdApply).IsEnabled());
         sh.Press(pui::kIdOk);
     }).MsgBox(pui::kIdOk);
    EXPECT_EQ(sheet.DoModal(), pui::kIdOk);
    // Once by Apply and once more by OK, though nothing was marked as changed in between.
    EXPECT_EQ(one.applied, 2);
    // The sheet and one message box: leaving page one with a name typed raised no second message.
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[0].kind, pui::RequestKind::Sheet);
    EXPECT_EQ(s.Shown()[0].pages, (std::vector<int>{200, 210}));
    EXPECT_EQ(s.Shown()[1].text, "Please type a name.");
    EXPECT_EQ(s.Shown()[1].caption, "Page One");
}

TEST(Sheet, PagesAddedAndRemovedWhileOpenAndApplyHidden) {
    uitest::LoadTemplates();
    Script s;
    CPageOne one;
    CPageTwo two;
    CPageThree three;
    pui::PropertySheet sheet("Settings");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    s.Sheet([&](pui::PropertySheet& sh) {
        // Both places are taken before Apply is hidden, because Cancel then moves into Apply's
        // place and OK into Cancel's.
        pui::Rect apply = sh.Item(pui::kIdApply).GetRect();
        pui::Rect cancel = sh.Item(pui::kIdCancel).GetRect();
        sh.HideApplyButton();
        EXPECT_FALSE(sh.Item(pui::kIdApply).IsShown());
        EXPECT_EQ(sh.Item(pui::kIdCancel).GetRect(), apply);
        EXPECT_EQ(sh.Item(pui::kIdOk).GetRect(), cancel);
        // Without a name page one would refuse to be left, and this test queues no answer for its
        // message box.
        one.Item(202).Type("x");
        sh.AddPage(&three);
        EXPECT_EQ(sh.GetPageCount(), 3);
        EXPECT_TRUE(sh.SetActivePage(2));
        sh.RemovePage(&three); // the active one: the sheet moves to its neighbour
        EXPECT_EQ(sh.GetPageCount(), 2);
        EXPECT_EQ(sh.GetActivePage(), &two);
        // Removing a page before the active one keeps the same page active while its index drops
        // from 1 to 0.
        sh.RemovePage(0);
        EXPECT_EQ(sh.GetActivePage(), &two);
        EXPECT_EQ(sh.GetActiveIndex(), 0);
        sh.PressKey(pui::kKeyEscape);
    });
    EXPECT_EQ(sheet.DoModal(), pui::kIdCancel);
}

TEST(Sheet, WizardButtonsFollowThePages) {
    uitest::LoadTemplates();
    Script s;
    CPageOne one;
    CPageTwo two;
    CPageThree three;
    pui::PropertySheet wiz("New Survey");
    wiz.SetWizardMode();
    wiz.AddPage(&one);
    wiz.AddPage(&two);
    wiz.AddPage(&three);
    s.Sheet([&](pui::PropertySheet& w) {
         // Sums up Back, Next and Finish, in that order, one character each: '-' hidden, 'E'
         // enabled, 'd' shown but disabled. "dE-" is thus Back disabled, Next enabled, Finish
         // hidden.
         auto state = [&] {
             std::string st;
             for (int id : {pui::kIdWizBack, pui::kIdWizNext, pui::kIdWizFinish}) {
                 pui::Control& c = w.Item(id);
                 st += !c.IsShown() ? '-' : c.IsEnabled() ? 'E' : 'd';
             }
             return st;
         };
         EXPECT_EQ(state(), "dE-"); // first page: no Back, no Finish
         EXPECT_FALSE(w.Item(pui::kIdApply).Exists());
         // Press reports that the button was pressed, not that the page changed, so the index is
         // checked separately.
         EXPECT_TRUE(w.Press(pui::kIdWizNext)); // refused: the name is empty
         EXPECT_EQ(w.GetActiveIndex(), 0);
         one.Item(202).Type("Jo");
         w.Press(pui::kIdWizNext);
         EXPECT_EQ(w.GetActiveIndex(), 1);
         EXPECT_EQ(state(), "EE-");
         w.PressKey(pui::kKeyEnter); // Enter: Next
         EXPECT_EQ(w.GetActiveIndex(), 2);
         EXPECT_EQ(state(), "E-E"); // the last page shows Finish in Next's place
         EXPECT_EQ(w.Item(pui::kIdWizFinish).GetRect(), w.Item(pui::kIdWizNext).GetRect());
         w.Press(pui::kIdWizBack);
         EXPECT_EQ(w.GetActiveIndex(), 1);
         // Once by Next from page one and once by Back from page three.
         EXPECT_EQ(two.activations, 2);
         w.Press(pui::kIdWizNext);
         w.Press(pui::kIdWizFinish);
     }).MsgBox(pui::kIdOk);
    EXPECT_EQ(wiz.DoModal(), pui::kIdWizFinish);
}

// A wizard of one page whose Next and Finish both stand: each runs the page's
// check, though no page follows.
TEST(Sheet, OnePageWizardChecksThePageOnNextAndFinish) {
    uitest::LoadTemplates();
    // Keeps the name check inherited from CPageOne and only overrides activation, to have Next and
    // Finish shown and enabled together.
    struct CLonePage : CPageOne {
        bool OnSetActive() override {
            Sheet()->Item(pui::kIdWizNext).Show(true);
            Sheet()->Item(pui::kIdWizNext).Enable(true);
            Sheet()->ShowFinish(true);
            Sheet()->Item(pui::kIdWizFinish).Enable(true);
            return true;
        }
    } one;
    Script s;
    pui::PropertySheet wiz("Publish");
    wiz.SetWizardMode();
    wiz.AddPage(&one);
    s.Sheet([&](pui::PropertySheet& w) {
         EXPECT_TRUE(w.Press(pui::kIdWizNext));
         EXPECT_EQ(s.Last().text, "Please type a name.");
         EXPECT_TRUE(w.Press(pui::kIdWizFinish));
         EXPECT_EQ(s.Last().text, "Please type a name.");
         // Two refusals, one of them on Finish, must leave the wizard open.
         EXPECT_FALSE(w.IsEnded());
         one.Item(202).Type("Jo");
         EXPECT_TRUE(w.Press(pui::kIdWizNext)); // passes, and nothing follows
         EXPECT_EQ(w.GetActiveIndex(), 0);
         w.Press(pui::kIdWizFinish);
     })
        .MsgBox(pui::kIdOk)
        .MsgBox(pui::kIdOk);
    EXPECT_EQ(wiz.DoModal(), pui::kIdWizFinish);
    // The sheet and two message boxes. Both messages have the same text, so this count is what
    // proves that Finish raised its own and that the accepted presses raised none.
    EXPECT_EQ(s.Shown().size(), 3u);
}

} // namespace
