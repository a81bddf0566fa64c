/*
 * Works the Web Page, HTML Page and Buttons pages of the Document Properties sheet by scripted
 * typing and clicking. A test prepares the document and picture files, then opens the sheet
 * through Edit, where leaving a page runs its checks. LeaveRefused expects the check to stop the
 * move and returns its message; Leaves reports whether the page could be left and entered again.
 * Stored values are read from the document after Edit returns, in the runs that pressed OK.
 */
#include "web_look_fixture.h"

namespace {

// The groups follow the pages, but kOther and kNa are also used on the HTML Page, in the reset
// button test.
enum : int {
    // Web Page
    kScreenTop = 3756,
    kWidth = 5214,
    kSide = 3753,
    kHeaderSpace = 3754,
    kFooterSpace = 3755,
    kScreenTiled = 2234,
    kScreenFile = 2634,
    kScreenBox = 2639,
    kScreenLabel = 3729,
    kTransparent = 2231,
    kSurveyTiled = 2236,
    kSurveyFile = 2635,
    kSurveyBox = 2640,
    kSurveyLabel = 3730,
    kCombo = 2161,
    kOther = 2159,
    kNa = 2160,
    // HTML Page
    kMidSubmit = 3156,
    kFirstResetCheck = 2265,
    kFirstReset = 3155,
    kMidResetCheck = 2266,
    kMidReset = 3157,
    // Buttons
    kStyle = 5089,
    kSample = 5090,
    kStartNew = 5094,
    kFirstGroup = 5091,
};

using WebPageTest = WebLookTest;

TEST_F(WebPageTest, WebPageNumbersAreCheckedInTheirRanges) {
    struct CASE {
        int id;
        const char* text;
        const char* refusal; // null: accepted
    };
    // The cases run in order on one open page, and the last accepted text of each field is what
    // the checks after Edit expect. Text after a number is ignored, so "760px" stores 760, while
    // "px760" has no leading number and is refused. The limits themselves pass, such as 0 and 200
    // for the spaces.
    const CASE cases[] = {
        {kWidth, "760px", nullptr},
        {kWidth, "", "Survey width not between 200 and 1500 pixels (760 is the default)."},
        {kWidth, "px760", "Survey width not between 200 and 1500 pixels (760 is the default)."},
        {kWidth, "1501", "Survey width not between 200 and 1500 pixels (760 is the default)."},
        {kSide, "", "Survey side space is not 0 to 200 pixels."},
        {kSide, "0", nullptr},
        {kScreenTop, "201", "Screen top space is not 0 to 200 pixels."},
        {kScreenTop, "", "Screen top space is not 0 to 200 pixels."},
        {kScreenTop, "200", nullptr},
        {kHeaderSpace, "501", "Survey top space is not 0 to 500 pixels."},
        {kHeaderSpace, "500", nullptr},
        {kFooterSpace, "", "Survey bottom space is not 0 to 500 pixels."},
        {kFooterSpace, "501", "Survey bottom space is not 0 to 500 pixels."},
        {kFooterSpace, "500", nullptr},
    };
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Web Page");
        for (const CASE& c : cases) {
            const std::string kept = p.GetItemText(c.id);
            p.SetItemText(c.id, c.text);
            if (c.refusal) {
                EXPECT_EQ(LeaveRefused(s), c.refusal) << c.id << " " << c.text;
                EXPECT_EQ(script.Last().caption, "Wexform Properties");
                // The old text goes back after a refusal, or the bad value would still block the
                // page in the next case.
                p.SetItemText(c.id, kept);
            } else {
                EXPECT_TRUE(Leaves(s)) << c.id << " " << c.text;
            }
        }
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Web()->width, 760);
    EXPECT_EQ(Web()->sideSpace, 0);
    EXPECT_EQ(Web()->topSpace, 200);
    // The survey's top and bottom space are edited on this page but stored in the header and
    // footer records.
    EXPECT_EQ(Web()->header->edgeSpace, 500);
    EXPECT_EQ(Web()->footer->edgeSpace, 500);
}

TEST_F(WebPageTest, WebPagePictureGroupsAndAnUnreadableFile) {
    // The file begins with a GIF signature but has no valid picture behind it, so its name and
    // first bytes alone do not give it away.
    Bytes(root + "/docs/broken.gif", "GIF89a not a picture at all");
    Picture(root + "/docs/tile.gif", 16, 12);
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Web Page");
        EXPECT_FALSE(p.Item(kScreenBox).IsShown());
        EXPECT_TRUE(p.Item(kScreenTiled).Click());
        EXPECT_EQ(Doc_BackgroundKind(Work(s)), 5);
        EXPECT_TRUE(p.Item(kScreenBox).IsShown());
        EXPECT_EQ(Box(p, kScreenBox).Message(), "No picture");
        script.OpenFile(root + "/docs/broken.gif").MsgBox(pui::kIdOk);
        EXPECT_TRUE(p.Item(kScreenFile).Click());
        EXPECT_EQ(script.Last().caption, "Graphic File");
        EXPECT_EQ(script.Last().icon, 0x30);
        EXPECT_EQ(script.Last().text, "The file " + root +
                                          "/docs/broken.gif was not a currently supported type "
                                          "or uses options that are not supported for display "
                                          "and printing.");
        EXPECT_EQ(Box(p, kScreenBox).Message(), "No picture");
        EXPECT_EQ(p.GetItemText(kScreenLabel), "broken.gif");
        // The survey's tiled picture: shown with its kind, kept when hidden.
        EXPECT_FALSE(p.Item(kSurveyBox).IsShown());
        EXPECT_TRUE(p.Item(kSurveyTiled).Click());
        EXPECT_TRUE(p.Item(kSurveyBox).IsShown());
        script.OpenFile(root + "/docs/tile.gif");
        EXPECT_TRUE(p.Item(kSurveyFile).Click());
        ASSERT_EQ(Box(p, kSurveyBox).Pieces().size(), 1u);
        EXPECT_EQ(Box(p, kSurveyBox).Pieces()[0].image.width, 16);
        EXPECT_EQ(p.GetItemText(kSurveyLabel), "tile.gif");
        EXPECT_TRUE(p.Item(kTransparent).Click());
        EXPECT_FALSE(p.Item(kSurveyBox).IsShown());
        EXPECT_TRUE(p.Item(kSurveyTiled).Click());
        EXPECT_EQ(Box(p, kSurveyBox).Pieces().size(), 1u);
        // The screen picture has a name but no image: the sheet asks.
        script.MsgBox(pui::kIdCancel);
        // Cancel in the question box keeps the sheet open, which is why a second Cancel is needed
        // to close it.
        s.Press(pui::kIdOk);
        EXPECT_NE(LastText().find("A screen background pattern was requested"), std::string::npos);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(WebPageTest, HtmlPageBackgroundLabelsAndResetButtons) {
    Reset(2);
    Doc_SetBackgroundKind(Doc(), 5);
    // An empty submit label makes the page offer "Send Answers", which OK then stores. A filled
    // reset label, set next, makes its check box start ticked.
    Web()->submit[1][0] = 0;
    std::snprintf(Web()->reset[0], 21, "Clear");
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "HTML Page");
        EXPECT_EQ(p.GetItemText(kMidSubmit), "Send Answers");
        EXPECT_EQ(p.Item(kFirstResetCheck).GetCheck(), 1);
        EXPECT_EQ(p.GetItemText(kFirstReset), "Clear");
        EXPECT_TRUE(p.Item(kFirstResetCheck).Click());
        EXPECT_FALSE(p.Item(kFirstReset).IsEnabled());
        p.SetItemText(kMidReset, "");
        // The test does not set the middle reset label, so the box is clicked only if it is not
        // ticked; a click on a ticked box would turn it off.
        if (p.Item(kMidResetCheck).GetCheck() != 1) {
            EXPECT_TRUE(p.Item(kMidResetCheck).Click());
        }
        EXPECT_EQ(LeaveRefused(s), "A Reset button is enabled for middle survey pages but has no "
                                   "label.  Type a label or disable.");
        EXPECT_EQ(script.Last().caption, "WexC Properties");
        EXPECT_TRUE(p.Item(kMidResetCheck).Click());
        for (int id : {kOther, kNa}) {
            // Spaces alone count as empty. The old text is put back so that the second pass meets
            // the NA fault and the final OK goes through.
            const std::string kept = p.GetItemText(id);
            p.SetItemText(id, "  ");
            EXPECT_EQ(LeaveRefused(s), id == kOther ? "Other label cannot be empty"
                                                    : "Explicit NA label cannot be empty");
            p.SetItemText(id, kept);
        }
        s.Press(pui::kIdOk);
    });
    // The tiled kind 5 set before the sheet opened does not survive OK on this kind of document.
    EXPECT_EQ(Doc_BackgroundKind(Doc()), 1);
    EXPECT_STREQ(Web()->submit[1], "Send Answers");
    // A reset button that is off is stored as an empty label: the record held "Clear", and
    // unticking the box dropped it.
    EXPECT_STREQ(Web()->reset[0], "");
    EXPECT_STREQ(Web()->reset[1], "");
    // The combo prompt of the Web Page page may be emptied.
    Paged({{0}});
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Web Page");
        p.SetItemText(kCombo, "");
        s.Press(pui::kIdOk);
    });
    EXPECT_STREQ(Doc()->qstnr->comboPrompt, "");
}

// ---- Buttons ----

struct ButtonsTest : WebLookTest {
    // A button set of the twelve pictures, all 30 x 12 but those given.
    void Set(const std::string& name, const std::map<std::string, int>& widths = {}) {
        // The sample looks for all twelve parts, so leaving one out, as with {"report", -1}, makes
        // it name the missing file.
        for (const char* part :
             {"loginnew", "loginresume", "next", "midlast", "midpause", "finished", "endlast",
              "endpause", "contnow", "rtngcont", "rtngnew", "report"}) {
            const auto w = widths.find(part);
            if (w != widths.end() && w->second < 0) continue; // left out
            Picture(images + "wxbtn_" + name + "_" + part + ".gif",
                    w == widths.end() ? 30 : w->second, 12);
        }
    }
    static std::vector<std::string> Styles(pui::Dialog& p) { return Rows(p, kStyle); }
};

TEST_F(ButtonsTest, SetsOfTheFolderAndAStoredName) {
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Buttons");
        EXPECT_EQ(Styles(p), std::vector<std::string>{"Browser button labels"});
        EXPECT_EQ(Box(p, kSample).Message(), "[uses browser's buttons]");
        s.Press(pui::kIdCancel);
    });
    // Bit 30 of flagsB marks picture buttons as in use. No files exist for "gone_set", yet the
    // list adds the stored name after the sets it found and selects it, at index 2.
    Web()->flagsB |= 1u << 30;
    Login_SetButtonSet(Web()->login, "gone_set");
    // The set's own name has an underscore, so wxbtn_vcr_silver_next.gif must not be cut at the
    // first underscore after the prefix.
    Set("vcr_silver");
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Buttons");
        EXPECT_EQ(Styles(p),
                  (std::vector<std::string>{"Browser button labels", "vcr_silver", "gone_set"}));
        EXPECT_EQ(p.Item(kStyle).GetCurSel(), 2);
        EXPECT_EQ(p.GetItemText(kFirstGroup), "First Login Page Hover Prompts");
        EXPECT_EQ(Box(p, kSample).Message(), "missing wxbtn_gone_set_loginnew.gif");
        s.Press(pui::kIdCancel);
    });
}

TEST_F(ButtonsTest, SwitchingKeepsLabelsAndPromptsAndChecksLabels) {
    Set("blue");
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Buttons");
        EXPECT_EQ(p.GetItemText(kStartNew), "Start");
        // One box shows the label or the hover prompt, whichever fits the chosen style, and the
        // two are kept apart. "Go on" is a label, so it must come back after the visit to "blue",
        // where the prompt is emptied.
        p.SetItemText(kStartNew, "Go on");
        EXPECT_TRUE(p.Item(kStyle).ChooseText("blue"));
        EXPECT_EQ(p.GetItemText(kFirstGroup), "First Login Page Hover Prompts");
        EXPECT_EQ(p.GetItemText(kStartNew), "Begin the survey");
        ASSERT_EQ(Box(p, kSample).Pieces().size(), 1u);
        EXPECT_EQ(Box(p, kSample).Pieces()[0].image.width, 30);
        p.SetItemText(kStartNew, "");
        EXPECT_TRUE(Leaves(s)); // a prompt may be empty
        EXPECT_TRUE(p.Item(kStyle).ChooseText("Browser button labels"));
        EXPECT_EQ(p.GetItemText(kStartNew), "Go on");
        p.SetItemText(kStartNew, "");
        EXPECT_EQ(LeaveRefused(s), "One or more browser button labels are missing.");
        p.SetItemText(kStartNew, "Begin");
        EXPECT_TRUE(p.Item(kStyle).ChooseText("blue"));
        // The prompt emptied on the first visit stays empty; the default "Begin the survey" does
        // not return.
        EXPECT_EQ(p.GetItemText(kStartNew), "");
        s.Press(pui::kIdOk);
    });
    // Entry 0 is the start button's label and entry 13 its hover prompt. Both are stored whichever
    // style is chosen, so the label "Begin" is kept although "blue" is in use.
    EXPECT_EQ(ButtonText(0), "Begin");
    EXPECT_EQ(ButtonText(13), "");
    EXPECT_EQ(ButtonText(5), "Completed");
    EXPECT_STREQ(Login_ButtonSet(Web()->login), "blue");
    EXPECT_TRUE(Web()->flagsB & (1u << 30));
}

TEST_F(ButtonsTest, SampleShowsTheSetCheck) {
    Set("noreport", {{"report", -1}});
    Set("tiny");
    // This must come after Set, to replace a good picture with a file of no bytes. The file
    // exists, so the message is "not usable" and not "missing".
    Bytes(images + "wxbtn_tiny_next.gif", "");
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Buttons");
        EXPECT_TRUE(p.Item(kStyle).ChooseText("noreport"));
        EXPECT_EQ(Box(p, kSample).Message(), "missing wxbtn_noreport_report.gif");
        EXPECT_TRUE(p.Item(kStyle).ChooseText("tiny"));
        EXPECT_EQ(Box(p, kSample).Message(), "wxbtn_tiny_next.gif not usable");
        s.Press(pui::kIdCancel);
    });
}

} // namespace
