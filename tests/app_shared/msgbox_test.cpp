/*
 * Checks the program's message box and the small dialog helpers. The box is modal, so a Script is
 * given the answer for dialog 5001 before Dlg_MsgBox is called, plays it while the box runs, and
 * afterwards reports through Last() what was shown. A refused request comes back as 0 with an
 * entry on the error stack, which has to be cleared before another box can open.
 */
#include "app_fixture.h"

#include "appstate/dlg_helpers.h"

#include <gtest/gtest-spi.h>

namespace {

using pui::testing::Script;
using MsgBoxTest = AppFixture;

TEST_F(MsgBoxTest, CancelKeyAnswersAsTheSetSays) {
    struct Case {
        uint16_t style;
        int answer;
        std::vector<int> buttons;
    };
    // The low digit of the style picks the button set and the next one the icon: 0x24 is set 4,
    // buttons 6 and 7, with icon 0x20. Escape gives No, Cancel, OK or Abort, depending on the set.
    const Case cases[] = {
        {0x24, pui::kIdNo, {6, 7}},
        {0x41, pui::kIdCancel, {1, 2}},
        {0x30, pui::kIdOk, {1}},
        {0x12, pui::kIdAbort, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        Script s;
        s.Key(5001, pui::kKeyEscape);
        EXPECT_EQ(Dlg_MsgBox(&owner, 0, "Go on?", "Zentriq", c.style), c.answer) << c.style;
        EXPECT_EQ(s.Last().buttons, c.buttons);
        EXPECT_EQ(s.Last().icon, c.style & 0xF0);
    }
}

TEST_F(MsgBoxTest, TextIsAFormatAndOutsideTextAnArgument) {
    Script s;
    s.Press(5001, pui::kIdYes);
    const char* name = "100% sure %s"; // a user's name: an argument, never the format
    EXPECT_EQ(Dlg_MsgBox(&owner, 0, "Delete \"%s\" and its %d answers?", "Delete", 0x24, name, 3),
              pui::kIdYes);
    EXPECT_EQ(s.Last().text, "Delete \"100% sure %s\" and its 3 answers?");
    EXPECT_EQ(s.Last().caption, "Delete");
    EXPECT_EQ(s.Last().templateId, 5001);
    EXPECT_EQ(s.Last().defaultButton, pui::kIdYes);
    // Caption and text by string id.
    s.Press(5001, pui::kIdOk);
    EXPECT_EQ(Dlg_MsgBox(&owner, 0, MvIntResource(30001), "Check", DLG_MB_TEXT_ID | 0x30, "Name"),
              pui::kIdOk);
    EXPECT_EQ(s.Last().text, "Must supply a value for Name.");
}

TEST_F(MsgBoxTest, HelpMakesFourButtonsSixPixelsApartAndKeepsTheBox) {
    int topic = 0;
    pui::SetHelpHandler([&](int t) { topic = t; });
    Script s;
    s.Dialog(5001, [](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        std::vector<pui::Rect> r;
        for (int id : {6, 7, 2, 10}) {
            ASSERT_TRUE(d.Item(id).IsShown());
            r.push_back(d.Item(id).GetRect());
        }
        // Four buttons and three gaps of 6 take 4 * bw + 18, so the row starts 2 * bw + 9 left of
        // the centre. With bw = 50 that is 109, and the second button ends at -109 + 50 + 6 + 50 =
        // -3.
        int c = d.ClientRect().Width() / 2, bw = r[0].Width();
        EXPECT_EQ(r[0].left, c - 2 * bw - 9);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(r[i].left - r[i - 1].right, 6);
        EXPECT_EQ(r[1].right, c - 3); // symmetric about the centre
        EXPECT_EQ(r[2].left, c + 3);
        EXPECT_FALSE(d.Item(1).IsShown());
        // Help calls the handler with the topic and leaves the box open, so a second press is
        // needed to end it.
        d.Press(10);
        EXPECT_FALSE(w.IsEnded());
        d.Press(7);
    });
    EXPECT_EQ(Dlg_MsgBox(&owner, 321, "Save changes?", "Zentriq", 0x13 | 0x100), pui::kIdNo);
    EXPECT_EQ(topic, 321);
    EXPECT_EQ(s.Last().buttons, (std::vector<int>{2, 6, 7, 10}));
    EXPECT_EQ(s.Last().defaultButton, pui::kIdNo); // the second, with 0x100
    // The handler holds a reference to the local topic, so it must go before the test returns.
    pui::SetHelpHandler(nullptr);
}

// A message of every length the box takes, up to the longest allowed, shows
// whole inside the box, above its button, and the button lies wholly inside
// the box.
TEST_F(MsgBoxTest, TheBoxGrowsWithItsText) {
    const std::string words = "The answers of the survey could not be read from the file. ";
    for (size_t length : {size_t(60), size_t(290), size_t(350), size_t(511)}) {
        SCOPED_TRACE(length);
        std::string text;
        while (text.size() < length)
            text += words;
        text.resize(length);
        Script s;
        s.Dialog(5001, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            const pui::Rect box = d.ClientRect(), label = d.Item(5012).GetRect(),
                            ok = d.Item(pui::kIdOk).GetRect();
            EXPECT_TRUE(label.left >= 0 && label.right <= box.right && label.bottom <= ok.top)
                << label.bottom << " " << ok.top;
            EXPECT_TRUE(ok.left >= 0 && ok.top >= 0 && ok.right <= box.right &&
                        ok.bottom <= box.bottom)
                << ok.bottom << " " << box.bottom;
            d.Press(pui::kIdOk);
        });
        EXPECT_EQ(Dlg_MsgBox(&owner, 0, "%s", "Import", 0x30, text.c_str()), pui::kIdOk);
        EXPECT_EQ(s.Last().text, text);
    }
}

TEST_F(MsgBoxTest, RefusedRequestsShowNoBox) {
    Script s; // any box shown would be unscripted and fail the test
    std::string t512(512, 'a');
    EXPECT_EQ(Dlg_MsgBox(&owner, 0, "%s", "x", 0, t512.c_str()), 0);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x0110, 0x8051}}));
    // A pending error alone makes the next call return 0, so without clearing it the cases below
    // would pass whatever their own style did.
    util.ErrStat_Clear(3);
    EXPECT_EQ(Dlg_MsgBox(&owner, 0, "x", "x", 6), 0);
    util.ErrStat_Clear(3);
    EXPECT_EQ(Dlg_MsgBox(&owner, 0, "x", "x", 0x50), 0);
    util.ErrStat_Clear(3);
    EXPECT_EQ(Dlg_MsgBox(&owner, 0, "x", "x", 0x300), 0);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x0110, 0x8033}}));
    EXPECT_EQ(Dlg_MsgBox(&owner, 0, "x", "x", 0), 0); // pending: no box
    util.ErrStat_Clear(3);
    EXPECT_EQ(Dlg_MsgBox(nullptr, 0, "x", "x", 0), 0);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x0110, 0x8030}}));
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(MsgBoxTest, UnscriptedBoxFailsTheTestWithItsText) {
    // Needs exactly one non-fatal failure containing the text below, so the comparison inside has
    // to hold: an unscripted box still answers OK. The Script lives inside the block, so its
    // destruction falls within the capture too.
    EXPECT_NONFATAL_FAILURE(
        {
            Script s;
            EXPECT_EQ(Dlg_MsgBox(&owner, 0, "File %s is locked.", "File Notice", 0x30, "a.zq5"),
                      pui::kIdOk);
        },
        "unscripted modal dialog 5001 \"File Notice\": \"File a.zq5 is locked.\" icon 0x30");
}

TEST(DialogHelpers, TextLengthsAndEditMarks) {
    MORVELL_UTIL util;
    ASSERT_EQ(util.InitInstance(nullptr, nullptr, nullptr, "t"), 1);
    EXPECT_EQ(Dlg_FitItemTextLen(2000, 209), 30);
    EXPECT_EQ(Dlg_FitItemTextLen(5, 209), 209);
    EXPECT_EQ(Dlg_FitItemTextLen(100, 5), 0);
    EXPECT_EQ(util.ErrStat_GetErr(0), 0xD005);
    util.ErrStat_Clear(3);

    QST_EDIT_MARKS m{};
    EXPECT_EQ(Edit_NextMarkedQst(&m, 0), 0);
    Edit_MarkQst(&m, 2001);
    EXPECT_EQ(m.lowMark, 0);
    EXPECT_EQ(util.ErrStat_GetErr(0), 0xD005);
    EXPECT_EQ(util.ErrStat_GetSrc(0), 0x0218);
    util.ErrStat_Clear(3);
    // Marks set out of order are walked in ascending order. lowMark and highMark bound them, and 0
    // serves both as the starting point and as the answer when no mark follows.
    for (int q : {40, 7, 2000})
        Edit_MarkQst(&m, q);
    EXPECT_EQ(m.lowMark, 7);
    EXPECT_EQ(m.highMark, 2000);
    EXPECT_EQ(Edit_NextMarkedQst(&m, 0), 7);
    EXPECT_EQ(Edit_NextMarkedQst(&m, 7), 40);
    EXPECT_EQ(Edit_NextMarkedQst(&m, 40), 2000);
    EXPECT_EQ(Edit_NextMarkedQst(&m, 2000), 0);

    Edit_PropMaskFill(&m, 0);
    EXPECT_EQ(Edit_PropMaskTest(&m, 5, 0), 0);
    // Item n is bit (n - 1) % 8 of byte (n - 1) / 8: item 5 is bit 4 of byte 0, item 200 the top
    // bit of byte 24, and 201 would fall in byte 25.
    m.propMask[0] = 0x10; // item 5
    EXPECT_EQ(Edit_PropMaskTest(&m, 5, 1), 1);
    Edit_PropMaskSave(&m);
    Edit_PropMaskFill(&m, 1);
    EXPECT_EQ(Edit_PropMaskTest(&m, 200, 0), 1);
    // Item 5's bit is set here too, but with 1 as the last argument the answer is 1 when the item
    // stands alone in the mask, as above, and 0 in a full one.
    EXPECT_EQ(Edit_PropMaskTest(&m, 5, 1), 0);
    EXPECT_EQ(Edit_PropMaskTest(&m, 201, 0), 0);
    EXPECT_EQ(m.propMask[25], 0); // the 26th byte is not part of the mask
    Edit_PropMaskRestore(&m);
    Edit_PropMaskClear(&m, 5);
    Edit_PropMaskClear(&m, 0); // ignored
    EXPECT_EQ(Edit_PropMaskTest(&m, 5, 0), 0);
    util.ExitInstance();
}

TEST_F(MsgBoxTest, WindowTextsAndRanges) {
    pui::Control& g = owner.Item(9901);
    (void)g;
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(R"(dialog 9910 "R" 200 100 {
        edit 20 "twenty-five characters!!!"
        radio 21 "a" radio 22 "b" radio 23 "c"
        combo 24
    })",
                                     "helpers", &err));
    pui::Dialog d(9910);
    ASSERT_TRUE(d.Create());
    // Ten characters and the terminator: the length passed to Dlg_GetWndText does not count the
    // latter.
    char buf[11];
    Dlg_GetWndText(&d.Item(20), buf, 10);
    EXPECT_STREQ(buf, "twenty-fiv");
    Dlg_GetWndText(nullptr, buf, 10);
    EXPECT_STREQ(buf, "");
    Dlg_CheckRadioInRange(&d, 21, 23, 22);
    EXPECT_EQ(d.GetCheckedRadio(21, 23), 22);
    Dlg_EnableItemRange(&d, 21, 23, 0);
    EXPECT_FALSE(d.Item(23).IsEnabled());
    // Showing the range also enables it again after the call above disabled it.
    EXPECT_EQ(Dlg_ShowItemRange(&d, 20, 21, 23, 1), 23);
    EXPECT_TRUE(d.Item(22).IsEnabled());
    pui::Control& combo = d.Item(24);
    combo.AddString("Q1: Age", 1);
    combo.AddString("Q2: Sex", 0x10002);
    combo.SetCurSel(1);
    // Changing the text keeps the selection and the item's data 0x10002, whose low 16 bits, 2, are
    // the reference read below.
    Dlg_SetComboItemText(&combo, 1, "Q2: Gender");
    EXPECT_EQ(combo.GetItemText(1), "Q2: Gender");
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(Dlg_GetComboSelData(&combo), 0x10002);
    uint16_t ref = 9;
    EXPECT_EQ(Dlg_GetComboItemRef(&ref, &combo), 2);
    EXPECT_EQ(ref, 2);
    int h = 0, v = 0;
    Dlg_GetFontUnits(&d, nullptr, &h, &v);
    EXPECT_GT(h, 0);
    EXPECT_GT(v, h);
}

} // namespace
