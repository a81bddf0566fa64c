// The disk/kiosk pages of the Document Properties sheet (Buttons, Screens,
// Frame/Dialogs) driven through the seam on a questionnaire switched to
// disk/kiosk screens.
#include "../editing/docdlg_fixture.h"
#include "editing/docdlg.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/kiosk.h"
#include "util/packedstr.h"

#include <cstdio>
#include <string>

namespace {

using docdlg_test::SheetAct;

// Works the controls of the kiosk pages by id and checks what reaches the questionnaire's
// KIOSK_SETTINGS. SetUp itself runs the sheet once and clicks the kiosk medium, because the
// settings must exist before a test starts. A test then calls Edit, shows a page by its caption,
// changes controls and ends the sheet with OK or Cancel; checks after Edit read the stored record.
// Ids are unique only within a page: 3014, 2234 and 4612 each name controls on two pages, so an id
// is meaningful only with the right page shown.
enum : int {
    kKioskMedium = 2146,
    // Buttons
    kCommentOn = 3307,
    kHelpOn = 3308,
    kRecordOn = 3188,
    kQuitCaption = 2172,
    kCommentCaption = 2211,
    kHelpCaption = 2230,
    kNextHint = 2217,
    kQuitNotice = 3013,
    kCommentNotice = 3014,
    kReset = 2227,
    // Screens
    kWhite = 2229,
    kTiled = 2234,
    kWatermark = 4631,
    kPaste = 2632,
    kFile = 2634,
    kPreview = 2639,
    kNa = 2160,
    kUse = 4604,
    kSize = 3124,
    kGap = 3125,
    kTouchWindows = 4611,
    kTouchCustom = 4612,
    kTouchFace = 3014,
    // Frame/Dialogs
    kFrameWhite = 2235,
    kFrameCustom = 2239,
    kFrameWell = 3010,
    kFrameLabel = 2234,
    kProgNone = 4620,
    kProgBar = 4622,
    kProgCustom = 2240,
    kProgWell = 3015,
    kDlgCustom = 4612,
    kDlgBack = 2232,
};

// Both are bits of flagsA. The unsigned literal matters for bit 31, where a signed shift would be
// a trap.
constexpr uint32_t kOwnTouch = 1u << 25, kOwnProgress = 1u << 31;

struct KioskPagesTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        List()->activeDoc = 1;
        UseInches();
        Paper({{0}});
        Edit([this](pui::PropertySheet& s) {
            // The answer must be queued before the click, which raises the box at once or by OK.
            script.MsgBox(pui::kIdYes); // the reminder of the change to screens
            s.GetActivePage()->Item(kKioskMedium).Click();
            s.Press(pui::kIdOk);
        });
        // A fatal failure in SetUp skips the test body, so the tests can use Kiosk() without
        // checking for null.
        ASSERT_NE(Kiosk(), nullptr);
    }
    Script script;

    KIOSK_SETTINGS* Kiosk() { return Doc()->qstnr ? Doc()->qstnr->kiosk : nullptr; }
    int Edit(SheetAct act) { return docdlg_test::RunSheet(script, Frame(), 1, std::move(act)); }
    static pui::Dialog& Show(pui::PropertySheet& s, const std::string& caption) {
        return docdlg_test::Show(s, caption);
    }
    std::string LeaveRefused(pui::PropertySheet& s) { return docdlg_test::LeaveRefused(script, s); }
    // Steps to another page and back, so the page's own check runs and the page is current again
    // afterwards. From index 6 it goes to 0 and returns to 6; from 0 it goes by way of 1. A
    // refused step gives false.
    bool Leaves(pui::PropertySheet& s) {
        const int at = s.GetActiveIndex();
        return s.SetActivePage(at == 0 ? 1 : 0) && s.SetActivePage(at);
    }
    // The sheet's working copy, for checks before OK; Kiosk() still shows the stored settings
    // then. The cast relies on the sheet being a CDocDlg.
    static KIOSK_SETTINGS* WorkKiosk(pui::PropertySheet& s) {
        return static_cast<CDocDlg&>(s).Work()->qstnr->kiosk;
    }
    // A null entry is returned as "", so the two cannot be told apart here.
    std::string Entry(int i) {
        const char* t = PACKEDSTR::GetStr(Kiosk()->buttons, i);
        return t ? t : "";
    }
};

TEST_F(KioskPagesTest, SheetListsTheKioskPagesInOrder) {
    Edit([&](pui::PropertySheet& s) {
        EXPECT_EQ(docdlg_test::Captions(s),
                  "General,Screens,Frame/Dialogs,Welcome,Thanks,Logo Graphic,Buttons,Autonumber");
        s.Press(pui::kIdCancel);
    });
}

// Comment and Help off let their captions (and the Comment notice) be empty;
// the other captions and the Quit notice never may.
TEST_F(KioskPagesTest, ButtonsCaptionsAndNotices) {
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Buttons");
        EXPECT_FALSE(p.Item(kRecordOn).IsShown());
        // Must hold for the rest to make sense: the click further down is meant to turn Comment
        // off.
        ASSERT_EQ(p.IsItemChecked(kCommentOn), 1);
        EXPECT_EQ(p.IsItemChecked(kHelpOn), 0);
        EXPECT_TRUE(p.Item(kCommentCaption).IsEnabled());
        // Comment is still on, so its caption is required and the page may not be left.
        p.SetItemText(kCommentCaption, "");
        EXPECT_EQ(LeaveRefused(s),
                  "One or more button labels empty.  Please supply the required label.");
        EXPECT_EQ(script.Last().caption, "Frame Buttons");
        p.Item(kCommentOn).Click();
        EXPECT_EQ(p.IsItemChecked(kCommentOn), 0);
        EXPECT_FALSE(p.Item(kCommentCaption).IsEnabled());
        EXPECT_FALSE(p.Item(kCommentNotice).IsEnabled());
        EXPECT_FALSE(p.Item(kHelpCaption).IsEnabled());
        // With Help and Comment off, these empty texts no longer count, which leaves the blank
        // Quit notice as the only reason for the next refusal.
        p.SetItemText(kHelpCaption, "");
        p.SetItemText(kCommentNotice, "");
        p.SetItemText(kQuitNotice, "  ");
        EXPECT_EQ(LeaveRefused(s),
                  "Quit button popup notice empty.  Please supply the required label.");
        // Blanks around this notice and the caption "  Stop  " are expected to be gone in the
        // stored texts.
        p.SetItemText(kQuitNotice, " Really quit? ");
        p.SetItemText(kQuitCaption, "");
        EXPECT_EQ(LeaveRefused(s),
                  "One or more button labels empty.  Please supply the required label.");
        p.SetItemText(kQuitCaption, "  Stop  ");
        // The hidden hint boxes: an empty one takes its button's default.
        p.SetItemText(kNextHint, "");
        EXPECT_TRUE(Leaves(s));
        s.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Kiosk()->flagsB & KIOSK_B_NO_COMMENT);
    EXPECT_TRUE(Kiosk()->flagsB & KIOSK_B_HELP_INACTIVE);
    // Entry 6 is the Quit caption; 8 and 12 are the two captions left empty; 3 is the hint that
    // fell back to its default.
    EXPECT_EQ(Entry(6), "Stop");
    EXPECT_EQ(Entry(8), "");
    EXPECT_EQ(Entry(12), "");
    EXPECT_EQ(Entry(3), "Next Screen");
    EXPECT_STREQ(PACKEDSTR::GetStr(Kiosk()->texts, 2), "Really quit?");
}

TEST_F(KioskPagesTest, ResetDefaultsRestoresEveryButtonText) {
    // Eighteen rows of four bytes: "xxx" and its terminator fill a row exactly, and the 4 passed
    // below is the row width.
    char table[18][4] = {};
    for (auto& row : table)
        std::snprintf(row, sizeof row, "xxx");
    ASSERT_EQ(Kiosk_SetButtonTexts(Kiosk(), &table[0][0], 4), 0);
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Buttons");
        EXPECT_EQ(p.GetItemText(kQuitCaption), "xxx");
        // The boxes change at once, before OK; the loop after Edit then checks the stored entries,
        // including those not looked at on the page.
        p.Item(kReset).Click();
        EXPECT_EQ(p.GetItemText(kQuitCaption), "Quit");
        EXPECT_EQ(p.GetItemText(2196), "File/Form");
        EXPECT_EQ(p.GetItemText(2197), "New File or Find Form");
        s.Press(pui::kIdOk);
    });
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(Entry(i), Kiosk_DefaultButtonText(i)) << i;
}

TEST_F(KioskPagesTest, TouchscreenSizeAndGapLimits) {
    // With ok false, leaving the page must be refused with the message that belongs to the field.
    struct CASE {
        int id;
        const char* text;
        bool ok;
    };
    // Size and gap have their own limits: a size of 0.125 passes and 0.1 fails, while a gap of 0
    // passes and 0.6 fails.
    const CASE cases[] = {
        {kSize, "0.1", false}, {kSize, "1.5", false}, {kSize, "0.125", true},
        {kSize, "1", true},    {kGap, "0", true},     {kGap, "0.6", false},
    };
    const char* const kSizeMsg =
        "Touchscreen button height/width must be between (roughly) 0.25 and 1 inch.";
    const char* const kGapMsg =
        "Touchscreen minimum gap between buttons must be between 0 and 0.5 inch.";
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Screens");
        EXPECT_FALSE(p.Item(kSize).IsEnabled());
        p.Item(kUse).Click();
        EXPECT_TRUE(p.Item(kSize).IsEnabled());
        for (const CASE& c : cases) {
            p.SetItemText(c.id, c.text);
            if (c.ok) {
                EXPECT_TRUE(Leaves(s)) << c.text;
            } else {
                EXPECT_EQ(LeaveRefused(s), c.id == kSize ? kSizeMsg : kGapMsg) << c.text;
                EXPECT_EQ(script.Last().caption, "Screen Properties");
                // Puts a good value back, or the next case would be refused for this field instead
                // of its own. It also leaves 1 and 0 as the values that OK stores.
                p.SetItemText(c.id, c.id == kSize ? "1" : "0");
            }
        }
        s.Press(pui::kIdOk);
    });
    // The size is stored in twips, 1440 to the inch, so the last "1" gives 1440.
    EXPECT_EQ(Kiosk()->buttonSize, 1440);
    EXPECT_EQ(Kiosk()->buttonGap, 0);
    // Bits 1 to 3 of the flags form one number: 6 with "Use" on, and 5 in the next test after it
    // is switched off.
    EXPECT_EQ((Doc()->qstnr->flags >> 1) & 7, 6);
}

// Custom touchscreen colours are stored with "Use" and dropped without it;
// an empty N/A label shows and stays "N/A".
TEST_F(KioskPagesTest, ScreensColoursAndLabels) {
    // Emptied directly in the document, since the page refuses an empty label typed by the user.
    Doc()->qstnr->noAnswer[0] = 0;
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Screens");
        EXPECT_EQ(p.GetItemText(kNa), "N/A");
        p.Item(kUse).Click();
        p.Item(kTouchCustom).Click();
        EXPECT_TRUE(p.Item(kTouchFace).IsEnabled());
        p.Item(kTouchFace).SetColour(0x123456);
        s.Press(pui::kIdOk);
    });
    EXPECT_STREQ(Doc()->qstnr->noAnswer, "N/A");
    EXPECT_TRUE(Kiosk()->flagsA & kOwnTouch);
    EXPECT_EQ(Kiosk()->touchColours[0], 0x123456u);
    EXPECT_EQ(Doc()->qstnr->spacing[1], 360);
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Screens");
        EXPECT_EQ(p.IsItemChecked(kTouchCustom), 1);
        // "Use" was stored as on, so this click turns it off and the touchscreen colour choice
        // with it.
        p.Item(kUse).Click();
        EXPECT_FALSE(p.Item(kTouchWindows).IsEnabled());
        p.SetItemText(kNa, "");
        EXPECT_EQ(LeaveRefused(s), "Explicit NA label cannot be empty");
        p.SetItemText(kNa, "n/a");
        s.Press(pui::kIdOk);
    });
    EXPECT_FALSE(Kiosk()->flagsA & kOwnTouch);
    EXPECT_EQ((Doc()->qstnr->flags >> 1) & 7, 5);
}

TEST_F(KioskPagesTest, PictureControlsOnlyForPictureBackgrounds) {
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Screens");
        for (int kind : {kTiled, kWatermark}) {
            p.Item(kind).Click();
            for (int id : {kPaste, kFile, kPreview})
                EXPECT_TRUE(p.Item(id).IsShown()) << kind << " " << id;
        }
        p.Item(kWhite).Click();
        for (int id : {kPaste, kFile, kPreview})
            EXPECT_FALSE(p.Item(id).IsShown()) << id;
        // Read from the working copy, because Cancel follows and the document is not changed.
        EXPECT_EQ(Doc_BackgroundKind(static_cast<CDocDlg&>(s).Work()), 1);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(KioskPagesTest, FrameColourLabelAndProgress) {
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Frame/Dialogs");
        p.Item(kFrameCustom).Click();
        EXPECT_TRUE(p.Item(kFrameWell).IsEnabled());
        p.Item(kFrameWell).SetColour(0x00AA00);
        // Leaving the page writes its controls into the working copy, which the next line reads.
        EXPECT_TRUE(Leaves(s));
        // Bits 9 to 11 hold the frame colour choice: 4 for custom here, 1 once white has been
        // chosen.
        EXPECT_EQ((WorkKiosk(s)->flagsA >> 9) & 7, 4u);
        p.Item(kFrameWhite).Click();
        EXPECT_FALSE(p.Item(kFrameWell).IsEnabled());
        p.SetItemText(kFrameLabel, " ");
        EXPECT_EQ(LeaveRefused(s), "Run-time frame label empty.");
        EXPECT_EQ(script.Last().caption, "Frame/Dialog Properties");
        p.SetItemText(kFrameLabel, "Our Survey");
        p.Item(kProgBar).Click();
        p.Item(kProgCustom).Click();
        EXPECT_TRUE(p.Item(kProgWell).IsEnabled());
        p.Item(kProgWell).SetColour(0x0000FF);
        p.Item(kDlgCustom).Click();
        p.Item(kDlgBack).SetColour(0xABCDEF);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ((Kiosk()->flagsA >> 9) & 7, 1u);
    // The custom colour stays stored although white is now the choice.
    EXPECT_EQ(Kiosk()->frameColour, 0x00AA00u);
    // Bits 28 to 30 hold the kind of progress indicator; the mask of 7 keeps bit 31, the custom
    // colour flag, out of it.
    EXPECT_EQ((Kiosk()->flagsA >> 28) & 7, 2u);
    EXPECT_EQ(Kiosk()->progressColours[0], 0x0000FFu);
    EXPECT_EQ(Kiosk()->dialogColours[0], 0xABCDEFu);
    EXPECT_STREQ(PACKEDSTR::GetStr(Kiosk()->texts, 0), "Our Survey");
    EXPECT_TRUE(Doc_UsesKiosk31(Doc()));
    // No indicator: the custom progress colours are off the next time.
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Frame/Dialogs");
        p.Item(kProgNone).Click();
        EXPECT_FALSE(p.Item(kProgCustom).IsEnabled());
        s.Press(pui::kIdOk);
    });
    // Choosing no indicator only disables the custom choice. The flag outlasts this OK; the next
    // sheet opens with the choice unchecked, and its OK then clears the flag.
    EXPECT_TRUE(Kiosk()->flagsA & kOwnProgress);
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Frame/Dialogs");
        EXPECT_EQ(p.IsItemChecked(kProgCustom), 0);
        s.Press(pui::kIdOk);
    });
    EXPECT_FALSE(Kiosk()->flagsA & kOwnProgress);
}

} // namespace
