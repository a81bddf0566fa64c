// The report web publishing dialog through the interaction seam: what it
// offers from the report settings in each mode, the refusals that keep it
// open, the two questions, what it stores and the run with its results.
#include <gtest/gtest.h>

#include "platform/ui/testing/script.h"
#include "publish_ui/rptwebpub.h"
#include "tests/webgen/rptweb_fixture.h"

namespace {

using namespace rptweb_test;
using D = CRptWebPubDlg;

// Run drives one pass of the dialog: mode 0 offers the web page settings, mode 1 the printable
// images. The script lives as long as the test, so what it has shown adds up over several runs.
class RptWebPubDlg : public RptWebTest {
protected:
    // Runs the dialog in a mode; act drives it, answers are what comes after.
    void Run(int mode, std::function<void(pui::Dialog*)> act,
             std::function<void(pui::testing::Script&)> answers = {}) {
        script.Dialog(D::kTemplate, [act](pui::TopWnd& w) { act(w.AsDialog()); });
        // The answers go in after the dialog, since entries are used in order and the boxes appear
        // while act is still pressing buttons.
        if (answers) answers(script);
        Pub_RunReportWebPub(nullptr, Doc(rpt), mode);
    }
    // Collects the message boxes only: they have template id 0, while the dialog and the results
    // dialog 1120 have their own and are left out.
    std::vector<std::string> Texts() {
        std::vector<std::string> v;
        for (const pui::Request& r : script.Shown())
            if (r.templateId == 0) v.push_back(r.text);
        return v;
    }
    pui::testing::Script script;
};

TEST_F(RptWebPubDlg, WebPagesOfferTheStoredChoicesAndRefuseBadWidths) {
    Figures(1);
    // As an older project stored them: backslashes, a base name with ".HTM".
    std::string stored = out.substr(0, out.size() - 1);
    std::replace(stored.begin(), stored.end(), '/', '\\');
    RptWeb_SetTexts(Doc(rpt), 1, stored.c_str(), "Sales.HTM");
    // One OK for each of the two refused widths, then the results dialog of the run that goes
    // through.
    const auto answers = [](pui::testing::Script& s) {
        s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk).Press(1120, pui::kIdOk);
    };
    Run(
        0,
        [&](pui::Dialog* d) {
            // The stored backslashes come back as slashes, and ".HTM" is taken off the base name
            // although it is in capitals.
            EXPECT_EQ(d->GetItemText(D::kFolder), out.substr(0, out.size() - 1));
            EXPECT_EQ(d->GetItemText(D::kBase), "Sales");
            EXPECT_EQ(d->GetItemText(D::kWidth), "760");
            EXPECT_TRUE(d->Item(D::kWidth).IsVisible());
            EXPECT_FALSE(d->Item(D::kTiff).IsVisible());
            EXPECT_FALSE(d->Item(D::kStepsGroup).IsVisible()) << "no report-on steps";
            EXPECT_EQ(d->IsItemChecked(D::kForSize), 1);
            EXPECT_EQ(d->IsItemChecked(D::kLeft), 1);
            // 199 and 1501 lie just outside the range and are refused with the dialog still open;
            // 200 passes, so the lower limit itself is allowed.
            d->Item(D::kWidth).Type("199");
            d->Press(pui::kIdOk);
            d->Item(D::kWidth).Type("1501");
            d->Press(pui::kIdOk);
            d->Item(D::kWidth).Type("200");
            d->Item(D::kCenter).Click();
            d->Item(D::kForQuality).Click();
            d->Press(pui::kIdOk);
        },
        answers);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Usable width in pixels not valid (600 is normal).",
                                        "Usable width in pixels not valid (600 is normal)."}));
    const RPT_SETTINGS* s = Doc(rpt)->rpt;
    EXPECT_EQ(s->pageWidth, 200);
    // The value sits in bits 8 and 9 of flags; the shift and mask keep the other settings out of
    // the comparison.
    EXPECT_EQ((s->flags >> 8) & 3u, 1u);
    EXPECT_EQ(Web_FigureImageFormat(Doc(rpt), 0), 2);
    // The folder is stored with its closing slash again, though the field shows none.
    EXPECT_EQ(std::string(RptWeb_Folder(Doc(rpt), 1)), out);
    EXPECT_EQ(std::string(RptWeb_BaseName(Doc(rpt), 1)), "Sales");
    EXPECT_TRUE(pbase::FileExists(out + p + "Sales.htm"));
    ASSERT_EQ(script.Shown().back().templateId, 1120);
    EXPECT_NE(script.Shown().back().text.find("a Web Report Publish"), std::string::npos);
}

TEST_F(RptWebPubDlg, RefusalsKeepTheDialogAndTheStoredTexts) {
    Figures(1);
    RptWeb_SetTexts(Doc(rpt), 1, out.c_str(), "Sales.jpg");
    // Together with out this makes exactly 260 characters, one more than is accepted.
    const std::string tooLong(260 - out.size(), 'x');
    const auto answers = [](pui::testing::Script& s) {
        // Five refusals: blank folder, blank base name, "../Sales", "a:b" and the name that is too
        // long.
        for (int k = 0; k < 5; ++k)
            s.MsgBox(pui::kIdOk);
        s.MsgBox(pui::kIdNo); // 259 characters pass: the folder question, No
    };
    Run(
        0,
        [&](pui::Dialog* d) {
            // Unlike ".HTM", the ending ".jpg" is kept as part of the base name.
            EXPECT_EQ(d->GetItemText(D::kBase), "Sales.jpg");
            // Blanks alone count as empty, for the folder here and for the base name below.
            d->Item(D::kFolder).Type("  ");
            d->Press(pui::kIdOk);
            // The valid folder is put back so that the refusals that follow can come only from the
            // base name.
            d->Item(D::kFolder).Type(out);
            d->Item(D::kBase).Type(" ");
            d->Press(pui::kIdOk);
            d->Item(D::kBase).Type("../Sales");
            d->Press(pui::kIdOk);
            d->Item(D::kBase).Type("a:b");
            d->Press(pui::kIdOk);
            d->Item(D::kBase).Type(tooLong);
            d->Press(pui::kIdOk);
            d->Item(D::kFolder).Type(out + "new");
            // The folder grows by "new/", 4 characters, and the name loses 5, so the total is 260
            // + 4 - 5 = 259. That passes the length check and leads on to the question about the
            // missing folder.
            d->Item(D::kBase).Type(tooLong.substr(5));
            d->Press(pui::kIdOk);
        },
        answers);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Target path name is empty.");
    EXPECT_EQ(texts[1], "Base file name is empty.");
    EXPECT_NE(texts[2].find("Base file name"), std::string::npos);
    EXPECT_NE(texts[3].find("Base file name"), std::string::npos);
    EXPECT_EQ(texts[4], "Base file name plus Target directory combined are too long.");
    EXPECT_EQ(texts[5], "Target directory " + out + "new/ does not exist -- create it?");
    EXPECT_EQ(std::string(RptWeb_BaseName(Doc(rpt), 1)), "Sales.jpg") << "texts unchanged";
    // Answering No must leave the disk as it was.
    EXPECT_FALSE(pbase::DirExists(out + "new"));
}

TEST_F(RptWebPubDlg, PrintableImagesAskBeforeFilesOfTheirKind) {
    Figures(2);
    // A file that matches "Sales*.jpg" has to exist before the run, or the overwrite question
    // would not come up.
    ASSERT_TRUE(pbase::WriteFileAtomic(out + "Sales_1.jpg", "x"));
    // Selects the second figure only, which decides the files expected from the second run.
    Tile_Select(Doc(rpt)->body, 2, 0, rpt);
    Run(
        1,
        [&](pui::Dialog* d) {
            EXPECT_FALSE(d->Item(D::kWidth).IsVisible());
            EXPECT_TRUE(d->Item(D::kTiff).IsVisible());
            EXPECT_EQ(d->IsItemChecked(D::kTabbed), 1);
            EXPECT_EQ(d->IsItemChecked(D::kDpi300), 1);
            EXPECT_EQ(d->IsItemChecked(D::kJpeg), 1);
            // Neither choice is preset, so the sum is 0 and the first OK is refused until one is
            // clicked.
            EXPECT_EQ(d->IsItemChecked(D::kAllTiles) + d->IsItemChecked(D::kSelectedTiles), 0);
            d->Press(pui::kIdOk);
            d->Item(D::kSelectedTiles).Click();
            d->Press(pui::kIdOk);
        },
        [](pui::testing::Script& s) { s.MsgBox(pui::kIdOk).MsgBox(pui::kIdNo); });
    // Taken before the second run, because the script would add that run's requests to the same
    // list.
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Please chose all tiles or just selected for output");
    EXPECT_EQ(texts[1], "Files like\r\n" + out +
                            "Sales*.jpg\r\nexist already\r\n\r\nOK to overwrite with new one(s)?");
    // As TIFF: no question, the selected figure published.
    Run(
        1,
        [&](pui::Dialog* d) {
            d->Item(D::kSelectedTiles).Click();
            d->Item(D::kTiff).Click();
            d->Item(D::kImages).Click();
            d->Item(D::kDpi600).Click();
            d->Press(pui::kIdOk);
        },
        [](pui::testing::Script& s) { s.Press(1120, pui::kIdOk); });
    // T2 stands for the selected second figure. The missing T1 file shows that the first figure
    // was left out.
    EXPECT_TRUE(pbase::FileExists(out + "Sales_" + p + "T2_1_P.tif"));
    EXPECT_FALSE(pbase::FileExists(out + "Sales_" + p + "T1_1_P.tif"));
    EXPECT_EQ(Web_FigureResolution(Doc(rpt)), 600);
    EXPECT_EQ(script.Shown().back().templateId, 1120);
    EXPECT_NE(script.Shown().back().text.find("a Report Figure Publish"), std::string::npos);
}

} // namespace
