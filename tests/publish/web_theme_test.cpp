/*
 * Scripted tests for the theme dialog, number 1467, both when run directly and when opened from a
 * property sheet page. Each dialog's answers are queued as a lambda before the press or DoModal
 * that shows it, because that call returns only after the dialog has closed. A theme applied in
 * the sheet changes the copy reached through Work(s), and Cancel on the sheet leaves the document
 * behind Web() as it was.
 */
#include "web_look_fixture.h"

#include "publish_ui/web_theme.h"

#include <cmath>

namespace {

// The ids do not follow the preview numbers: in the fitting test kNone goes with ThemePreview0,
// kBlue with ThemePreview1 and kSilver with ThemePreview2.
enum : int { kApplyTheme = 5147, kNone = 5170, kBlue = 5165, kSilver = 5166, kSample = 5168 };
enum : int { kFullBox = 2640, kMiddleBox = 2642 };

using WebThemeTest = WebLookTest;

TEST_F(WebThemeTest, ApplyNeedsAChoiceAndNoneResetsTheLook) {
    // 900 differs from the 760 that None applies, so the reset shows in the working copy and the
    // cancelled sheet shows in the document.
    Web()->width = 900;
    Edit([&](pui::PropertySheet& s) {
        script.Dialog(1467, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            EXPECT_EQ(d.GetItemText(kBlue), "Blue");
            EXPECT_EQ(Box(d, kSample).Message(), "Pick a theme");
            script.MsgBox(pui::kIdOk);
            d.Press(pui::kIdOk);
            EXPECT_EQ(LastText(), "No theme selected to apply.  Please select one or cancel.");
            EXPECT_EQ(script.Last().caption, "Themes");
            EXPECT_FALSE(d.IsEnded());
            EXPECT_TRUE(d.Item(kNone).Click());
            EXPECT_EQ(Box(d, kSample).Message(), "Theme File Missing");
            d.Press(pui::kIdOk);
        });
        EXPECT_TRUE(s.GetActivePage()->Item(kApplyTheme).Click());
        EXPECT_EQ(Work(s)->qstnr->web->width, 760);
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Web()->width, 900);
}

TEST_F(WebThemeTest, PreviewsAreFittedIntoTheBox) {
    Picture(images + "ThemePreview0.jpg", 1000, 500);
    Picture(images + "ThemePreview2.jpg", 20, 30);
    Bytes(images + "ThemePreview1.jpg", "not a picture");
    CWexcTheme dlg;
    dlg.SetDocument(Doc(), nullptr, nullptr, nullptr, nullptr);
    script.Dialog(1467, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        CWebPicBox& box = Box(d, kSample);
        const pui::Rect r = box.ClientRect();
        // The scale is the smaller of the two ratios, after five pixels a side are taken off. In a
        // box of 210 by 160, 1000x500 gives min(0.2, 0.3) and becomes 200x100 at x 5, while 20x30
        // gives min(10, 5) and is enlarged to 100x150 at y 5.
        for (const auto& [id, pw, ph] : {std::tuple{kNone, 1000, 500}, {kSilver, 20, 30}}) {
            EXPECT_TRUE(d.Item(id).Click());
            ASSERT_EQ(box.Pieces().size(), 1u) << id;
            const CWebPicBox::Piece& p = box.Pieces()[0];
            const double f = std::min(double(r.Width() - 10) / pw, double(r.Height() - 10) / ph);
            EXPECT_EQ(p.image.width, int(std::lround(pw * f))) << id;
            EXPECT_EQ(p.image.height, int(std::lround(ph * f))) << id;
            // Five pixels to spare along the limiting direction.
            EXPECT_TRUE(p.x == 5 || p.y == 5) << id << " " << p.x << "," << p.y;
        }
        // This preview file exists but cannot be decoded, which gets its own message, different
        // from the one for a missing file.
        EXPECT_TRUE(d.Item(kBlue).Click());
        EXPECT_EQ(box.Message(), "Theme No Preview");
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
}

TEST_F(WebThemeTest, HeaderAndFooterPagesShowTheThemesCells) {
    Picture(images + "blue_bar.gif", 740, 8);
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& b = Show(s, "Buttons");
        EXPECT_EQ(b.Item(5089).GetItemText(b.Item(5089).GetCurSel()), "Browser button labels");
        pui::Dialog& h = Show(s, "Header");
        EXPECT_EQ(Box(h, kFullBox).Message(), "");
        s.SetActivePage(0);
        script.Dialog(1467, [&](pui::TopWnd& w) {
            EXPECT_TRUE(w.AsDialog()->Item(kBlue).Click());
            w.Press(pui::kIdOk);
        });
        EXPECT_TRUE(s.GetActivePage()->Item(kApplyTheme).Click());
        // The references b and h outlive the page switches, so the pages must refresh their boxes
        // and lists when shown again.
        Show(s, "Header");
        EXPECT_EQ(Box(h, kFullBox).Message(), "Your Survey Title Here");
        ASSERT_EQ(Box(h, kMiddleBox).Pieces().size(), 1u);
        EXPECT_EQ(Box(h, kMiddleBox).Pieces()[0].image.height, 8);
        pui::Dialog& f = Show(s, "Footer");
        EXPECT_EQ(Box(f, kMiddleBox).Message(),
                  "Footer with your privacy, \xA9, \xAE and survey help contact notices");
        EXPECT_STREQ(Login_ButtonSet(Work(s)->qstnr->web->login), "vcr_purp");
        Show(s, "Buttons");
        EXPECT_EQ(b.Item(5089).GetItemText(b.Item(5089).GetCurSel()), "vcr_purp");
        s.Press(pui::kIdCancel);
    });
}

} // namespace
