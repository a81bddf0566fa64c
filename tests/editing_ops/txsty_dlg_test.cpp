// The text style dialog: what it shows, what OK stores, the styles and
// documents that keep parts of a style, copies and the limit of styles.
#include "edit_fixture.h"

#include "editing/txsty_dlg.h"
#include "project/docaccess.h"

namespace {

// Runs the dialog through Style_RunEditDlg, whose second argument chooses the task: 1 makes a new
// style, 2 edits one and 5 copies one. The result is the style's number, or 0 when nothing was
// stored.
class StyleDlgTest : public EditTest {
protected:
    // The cast is unchecked, so this may be called only from a script for the style dialog.
    static CTxStyDlg& Dlg(pui::TopWnd& w) { return *static_cast<CTxStyDlg*>(w.AsDialog()); }
    const TXSTY_RCD* Style(int n) { return TxSty_GetRcd(Styles(), n); }
    // A style of the user's at the end, of the size in twips.
    int AddStyle(int twips) {
        TXSTY_RCD r;
        TxSty_InitRcd(&r);
        // A point is 20 twips, so 210 stands for 10.5 points.
        r.size = int16_t(twips);
        char* name = nullptr;
        App_GetUtil()->ShoStrCpy(&name, "Mine");
        r.name = name;
        return TxSty_Insert(Styles(), &r, 0);
    }
};

TEST_F(StyleDlgTest, HalfPointsShowAndStoreExactly) {
    const int n = AddStyle(210);
    Script s;
    // Both dialogs are queued now and answered in this order: the edit first, then the new style.
    s.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(CTxStyDlg::kHeight), "10.5");
        EXPECT_EQ(w.AsDialog()->GetItemText(CTxStyDlg::kTitle), "Editing Style 13");
        w.Press(pui::kIdOk);
    });
    s.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(CTxStyDlg::kTitle), "New Style 14");
        w.AsDialog()->Item(CTxStyDlg::kName).Type("Half");
        w.AsDialog()->Item(CTxStyDlg::kHeight).Type("12.5");
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(Style_RunEditDlg(Frame(), 2, n), n);
    // OK without a change must bring back 210, which shows that the trip through the text "10.5"
    // loses nothing.
    EXPECT_EQ(Style(n)->size, 210);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Text Style Edit");
    EXPECT_EQ(Style_RunEditDlg(Frame(), 1, 0), 14);
    // 12.5 points times 20 is 250 twips.
    EXPECT_EQ(Style(14)->size, 250);
    EXPECT_STREQ(Style(14)->name, "Half");
}

TEST_F(StyleDlgTest, TheSampleAndTheHtmlNoteFollowTheHeight) {
    struct Case {
        const char* typed;
        const char* note;
        const char* sample;
        // The size in twips at which the sample is drawn: 11.25 points give 225. Outside 4 to 72
        // points a message replaces the sample, at a fixed size of its own.
        int sampleSize;
    } cases[] = {
        {"12", "(perl default size 3; ASP 16px)", "AaBbCc 123", 240},
        {"11.25", "(perl size 2 as -1; ASP 15px)", "AaBbCc 123", 225},
        {"8", "(perl size 1 as -2; ASP 11px)", "AaBbCc 123", 160},
        {"30", "(perl size 7 as +4; ASP 40px)", "AaBbCc 123", 600},
        {"3.5", "(perl size 1 as -2)", "Under 4 points", 220},
        {"75", "(perl size 7 as +4)", "Over 72 points", 200},
    };
    Script s;
    s.Dialog(CTxStyDlg::kDlgId, [&](pui::TopWnd& w) {
        CTxStyDlg& d = Dlg(w);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // The field is emptied first so that it holds just this case's text.
            d.Item(CTxStyDlg::kHeight).SetText("");
            d.Item(CTxStyDlg::kHeight).Type(c.typed);
            // The pixel figure is the points times 4/3, rounded: 8 points give 10.67, shown as 11.
            // Heights out of range show no pixels.
            EXPECT_EQ(d.GetItemText(CTxStyDlg::kHtmlNote), c.note);
            EXPECT_EQ(d.SampleText(), c.sample);
            EXPECT_EQ(d.SampleSize(), c.sampleSize);
        }
        // OK refuses a size past 72 points, and the dialog stays.
        d.Item(CTxStyDlg::kName).Type("Big");
        // The last case left 75 in the height field, so this OK is refused with the message box
        // queued below.
        w.Press(pui::kIdOk);
        EXPECT_FALSE(w.IsEnded());
        w.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Style_RunEditDlg(Frame(), 1, 0), 0);
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[1].caption, "Text Styles");
    EXPECT_EQ(s.Shown()[1].text, "The height must be from 4 to 72 points.");
    EXPECT_EQ(Styles()->count, 12);
    EXPECT_EQ(Undo()->count, 0);
}

TEST_F(StyleDlgTest, CopyOfStyleFourOfTwelveMakesStyleThirteen) {
    // The titles and results below name style 13, which holds only if there are 12 styles now.
    ASSERT_EQ(Styles()->count, 12);
    const std::string name = Style(4)->name;
    Script s;
    s.Dialog(CTxStyDlg::kDlgId, [&](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(CTxStyDlg::kTitle), "Copy of Style 4 into 13");
        // A name holds at most 25 characters, so the copy's name is cut there when the prefix
        // makes it too long.
        EXPECT_EQ(w.AsDialog()->GetItemText(CTxStyDlg::kName), ("Copy of " + name).substr(0, 25));
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(Style_RunEditDlg(Frame(), 5, 4), 13);
    EXPECT_EQ(std::string(Style(13)->name), ("Copy of " + name).substr(0, 25));
    EXPECT_EQ(Style(13)->size, Style(4)->size);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Text Style Copy");
}

TEST_F(StyleDlgTest, BuiltInStylesKeepTheirNamesAndWebQuestionnairesFaceAndSize) {
    const std::string name = Style(2)->name;
    const int size = Style(2)->size;
    Script s;
    s.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) {
        pui::Dialog* d = w.AsDialog();
        EXPECT_FALSE(d->Item(CTxStyDlg::kName).IsEnabled());
        // The text is set in spite of the disabled field, so the unchanged name afterwards proves
        // that OK does not store it, while the bold flag is stored.
        d->SetItemText(CTxStyDlg::kName, "Renamed");
        d->Item(CTxStyDlg::kBold).Click();
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(Style_RunEditDlg(Frame(), 2, 2, 1), 2);
    EXPECT_EQ(std::string(Style(2)->name), name);
    EXPECT_TRUE(Style(2)->flags & TXSTY_BOLD);

    // From here document 1 has web settings, and the same call now keeps face and size as well.
    ASSERT_EQ(Doc_NewWebSettings(Doc(1)), 0);
    const int face = Style(2)->face;
    s.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) {
        pui::Dialog* d = w.AsDialog();
        EXPECT_FALSE(d->Item(CTxStyDlg::kHeight).IsEnabled());
        EXPECT_FALSE(d->Item(CTxStyDlg::kFace).IsEnabled());
        d->SetItemText(CTxStyDlg::kHeight, "30");
        d->Item(CTxStyDlg::kFace).SetCurSel(d->Item(CTxStyDlg::kFace).GetCount() - 1);
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(Style_RunEditDlg(Frame(), 2, 2, 1), 2);
    EXPECT_EQ(Style(2)->size, size);
    EXPECT_EQ(Style(2)->face, face);
}

TEST_F(StyleDlgTest, TheHundredAndTwentyFirstStyleGivesTheLimitAndNoDialog) {
    // A failed insertion leaves the test at once; without the assertion the count would stand
    // still and the loop would not end.
    while (Styles()->count < TXSTY_MAX)
        ASSERT_GT(AddStyle(200), 0);
    Script s;
    s.Press(5001, pui::kIdOk);
    EXPECT_EQ(Style_RunEditDlg(Frame(), 1, 0), 0);
    // The single request is the limit message, so the style dialog did not open.
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Last().templateId, 5001);
    EXPECT_NE(s.Last().text.find("120"), std::string::npos) << s.Last().text;
    EXPECT_EQ(Styles()->count, TXSTY_MAX);
    // Edit needs no new style.
    s.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
    // The result is 0 because the dialog was cancelled, not because of the limit.
    EXPECT_EQ(Style_RunEditDlg(Frame(), 2, 20), 0);
}

TEST_F(StyleDlgTest, InsertTextStyleCommandAndTheTreeRunTheDialog) {
    Script s;
    s.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) {
        w.AsDialog()->Item(CTxStyDlg::kName).Type("From the menu");
        w.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Frame()->RunCommand(32921));
    EXPECT_STREQ(Style(13)->name, "From the menu");
    // Edit > Modify on a style of the tree edits it.
    Choose(OBJ_TXSTY, {13});
    ASSERT_TRUE(Frame()->QueryCommand(32883).enabled);
    s.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(CTxStyDlg::kTitle), "Editing Style 13");
        w.Press(pui::kIdCancel);
    });
    EXPECT_TRUE(Frame()->RunCommand(32883));
    // A scale's Modify runs the scale editor.
    Choose(OBJ_SCALE, {FreeScales(1)[0]});
    // Only the enabled state is checked for the scale; its editor is not opened here.
    EXPECT_TRUE(Frame()->QueryCommand(32883).enabled);
}

} // namespace
