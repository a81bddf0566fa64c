// The text palette: binding controls of dialogs (ten at most), following the
// focus and the windows that go away, the variables menus and their greyed
// entries, sizes, a variable that survives a change of the base style, and
// the character map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "app/charmap.h"
#include "app/richedit.h"
#include "app/textpal.h"
#include "platform/ui/testing/script.h"
#include "platform/ui/ui.h"
#include "project/project.h"
#include "tests/project_file/project_builder.h"
#include "tests/util/util_start.h"
#include "tiles/txsty.h"
#include "util/progress.h"

namespace {

// A dialog of six rich-text controls (100-105) and an ordinary edit (110).
constexpr char kEditors[] = R"(
dialog 9901 "Editor" 220 170 {
    rich 100 "" w=200 h=14
    rich 101 "" w=200 h=14
    rich 102 "" w=200 h=14
    rich 103 "" w=200 h=14
    rich 104 "" w=200 h=14
    rich 105 "" w=200 h=14
    edit 110 ""
}
)";

// Each test gets a freshly reset project, the rich-text control installed and one palette reached
// through TextPal_Get(). Tests bind controls of the dialog above, move the focus and read the
// result back from the palette or from the control's text.
class PaletteTest : public ::testing::Test {
protected:
    // The project must be started before it is reset, and the template must be loaded before a
    // test creates dialog 9901. An ASSERT that fails here ends the setup, and the test body is
    // then not run.
    void SetUp() override {
        pui::EnsureApp();
        ASSERT_TRUE(Proj_StartForFiles(mu, progress));
        mu.PaintStart();
        ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
        App_InstallRichEdit();
        std::string err;
        ASSERT_TRUE(pui::AddResourceText(kEditors, "palette_test", &err)) << err;
        ASSERT_TRUE(pal().CreatePalette(nullptr));
        pal().OnAppActivate(true);
    }
    // Dialogs go first, while the palette still exists. The error count is read before the stack
    // is cleared, so an error left behind by a test fails that test and does not reach the next
    // one.
    void TearDown() override {
        // A test may have destroyed its dialog itself, hence the check.
        for (auto& d : dialogs)
            if (d->Exists()) d->DestroyWindow();
        dialogs.clear();
        TextPal_Destroy();
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack:" << ErrStackText(mu);
        mu.ErrStat_Clear(3);
        Proj_Close(Proj_Get(), 1);
        Proj_SetHooks(nullptr);
        mu.PaintEnd();
        mu.ExitInstance();
    }
    static CTextEditDlg& pal() { return TextPal_Get(); }
    // The fixture owns the dialogs. The vector holds pointers, so a reference returned earlier
    // stays valid when a second dialog makes the vector grow. Both dialogs then use the same
    // control ids, and only the dialog tells two such controls apart.
    pui::Dialog& Editors() {
        dialogs.push_back(std::make_unique<pui::Dialog>(9901));
        EXPECT_TRUE(dialogs.back()->Create());
        return *dialogs.back();
    }
    // Binds with the defaults most tests need: style 3 and options 0, which offer no variables.
    // The dialog itself is passed as the owner.
    void Bind(pui::Dialog& d, int id, const char* text = "Some text", int options = 0,
              int style = 3) {
        pal().RegisterEdit(&d.Rich(id), text, style, 1, options, -1, 1, &d, false);
    }
    // Calls the palette's focus handler directly, with no window named as losing the focus, so the
    // result does not depend on the platform granting focus.
    void Focus(pui::Wnd& w) { pal().OnFocusChange(nullptr, &w); }
    bool On(int id) { return pal().Item(id).IsEnabled(); }
    // Turns the control's content back into stored text, measured against the face, size, flags
    // and colour of the given style. Pass the style the control is based on now: after a switch
    // from 3 to 4 that is 4.
    std::string Unload(pui::RichCtl& c, int style, uint16_t vars) {
        const TXSTY_RCD* r =
            TxSty_GetRcd(static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]), style);
        char out[400] = {};
        UnloadRichEdit(r->face, nullptr, r->size, r->flags & TXSTY_BOLD, r->flags & TXSTY_ITALIC,
                       r->flags & TXSTY_UNDERLINE, r->colour, out, sizeof out, vars, &c);
        return out;
    }

    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    std::vector<std::unique_ptr<pui::Dialog>> dialogs;
};

TEST_F(PaletteTest, TenControlsAreBoundAndAnEleventhIsNot) {
    pui::Dialog& a = Editors();
    pui::Dialog& b = Editors();
    for (int id = 100; id <= 105; ++id)
        Bind(a, id);
    for (int id = 100; id <= 105; ++id)
        Bind(b, id);
    // Twelve calls were made: six for the first dialog and four for the second fill the ten
    // places, and the calls for 104 and 105 bind nothing. They must also be quiet, as TearDown
    // accepts no error on the stack.
    EXPECT_EQ(pal().BoundCount(), 10);
    EXPECT_EQ(pal().GetEditStyle(&b.Rich(104)), 0) << "the eleventh is not bound";
    EXPECT_EQ(pal().GetEditStyle(&b.Rich(105)), 0);
    EXPECT_EQ(pal().GetEditStyle(&b.Rich(103)), 3);
    Focus(b.Rich(103));
    EXPECT_TRUE(pal().IsCurrentEdit(&b.Rich(103)));
    EXPECT_TRUE(On(3322));
    Focus(b.Rich(104));
    // Slot 0 means that the palette serves no control. An unbound rich-text control counts as any
    // other window here, so focusing it ends the service to 103.
    EXPECT_EQ(pal().CurrentSlot(), 0);
    // A slot freed is taken by the next control.
    pal().UnregisterEdit(&a.Rich(100));
    Bind(b, 104);
    EXPECT_EQ(pal().GetEditStyle(&b.Rich(104)), 3);
}

TEST_F(PaletteTest, TheFocusDecidesWhatThePaletteServes) {
    pui::Dialog& d = Editors();
    pui::Dialog& companion = Editors();
    Bind(d, 100);
    // The companion comes from the same template, so it has an edit 110 too. The focus on that one
    // keeps the service, while the focus on the edit 110 of the bound dialog ends it.
    pal().AddCompanion(&companion);
    Focus(d.Rich(100));
    EXPECT_TRUE(pal().IsCurrentEdit(&d.Rich(100)));
    EXPECT_TRUE(On(2310));
    EXPECT_TRUE(pal().IsShown()) << "placed beside its owner";
    // A picture of the palette serving the control, when pictures are asked for.
    if (const char* dir = std::getenv("ZQ_DLGSHOT_DIR"))
        pui::SaveWindowPng(pal(), std::string(dir) + "/1205-serving.png");
    // Into the palette itself or a companion: still serving the control.
    Focus(pal().Item(2314));
    EXPECT_TRUE(pal().IsCurrentEdit(&d.Rich(100)));
    Focus(companion.Item(110));
    EXPECT_TRUE(pal().IsCurrentEdit(&d.Rich(100)));
    // An ordinary control of the same dialog: the palette's controls disable.
    Focus(d.Item(110));
    EXPECT_EQ(pal().CurrentSlot(), 0);
    EXPECT_FALSE(On(3322));
    EXPECT_FALSE(On(2310));
    EXPECT_FALSE(On(2314));
    // A disabled control keeps the palette's controls disabled.
    pal().EnableEdit(&d.Rich(100), false);
    // The control is still bound, so it is the disabling alone that keeps the button off.
    Focus(d.Rich(100));
    EXPECT_FALSE(On(2310));
}

TEST_F(PaletteTest, TheRealFocusIsFollowed) {
    pui::Dialog& d = Editors();
    d.Show(true);
    Bind(d, 101);
    // Goes through the platform, unlike Focus(): the palette hears of the change by itself once
    // the events are processed.
    d.Rich(101).SetFocus();
    pui::ProcessEvents();
    // The skip leaves only the test body; TearDown still runs and destroys the dialog.
    if (!d.Rich(101).HasFocus()) GTEST_SKIP() << "the platform gives no focus";
    EXPECT_TRUE(pal().IsCurrentEdit(&d.Rich(101)));
    d.Item(110).SetFocus();
    pui::ProcessEvents();
    EXPECT_EQ(pal().CurrentSlot(), 0);
}

TEST_F(PaletteTest, ADestroyedDialogsControlIsUnbound) {
    pui::Dialog& d = Editors();
    Bind(d, 100);
    Bind(d, 102);
    Focus(d.Rich(102));
    ASSERT_EQ(pal().BoundCount(), 2);
    ASSERT_TRUE(pal().IsShown());
    d.DestroyWindow(); // without unbinding its controls
    EXPECT_EQ(pal().BoundCount(), 0);
    EXPECT_EQ(pal().CurrentSlot(), 0);
    EXPECT_FALSE(pal().Flags() & CTextEditDlg::kFlagBound);
    EXPECT_FALSE(pal().IsShown()) << "the last one gone, the palette hides";
}

TEST_F(PaletteTest, VariablesMenusGreyWhatTheOptionsDoNotAllow) {
    pui::Dialog& d = Editors();
    // Each row binds the control with its options and lists entries that must be greyed or
    // enabled. With 0x01 the entries 32996, 33016 and 33017 are greyed, and adding 0x10 enables
    // them; likewise the four greyed by 0x02 are enabled by 0x32.
    struct Case {
        int options;
        std::vector<int> greyed, offered;
    } cases[] = {
        {0x01, {32996, 33016, 33017}, {32995, 32997, 33004}},
        {0x11, {}, {32995, 32996, 33016, 33017}},
        {0x02, {32996, 33017, 33010, 33015}, {32995, 33003}},
        {0x32, {}, {32996, 33017, 33010, 33015}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Nothing is bound on the first pass, so this must also work for an unknown control. Later
        // passes need it to bind the same control with other options.
        pal().UnregisterEdit(&d.Rich(100));
        Bind(d, 100, "Hello ", c.options);
        Focus(d.Rich(100));
        pui::testing::Script s;
        // The answer has to be queued before the press, because the menu opens and closes within
        // Press(). The script is new on each pass, so it records one menu.
        s.Popup(32995);
        ASSERT_TRUE(pal().Press(3404));
        ASSERT_EQ(s.Shown().size(), 1u);
        const std::vector<int>& enabled = s.Shown()[0].buttons;
        auto has = [&](int id) {
            return std::find(enabled.begin(), enabled.end(), id) != enabled.end();
        };
        for (int id : c.greyed)
            EXPECT_FALSE(has(id)) << id;
        for (int id : c.offered)
            EXPECT_TRUE(has(id)) << id;
        // Checked for all rows, since the rows with 0x02 and 0x32 do not list this entry.
        EXPECT_EQ(has(33016), c.options == 0x11) << "Form Number is a questionnaire's";
    }
    // The chosen "Page Number" is in the text as a variable.
    d.Rich(100).SetSel(-1, -1);
    EXPECT_NE(Unload(d.Rich(100), 3, 3).find("\xFF\xD3\x01"), std::string::npos);
    // Options 0 offer no menu.
    pal().UnregisterEdit(&d.Rich(100));
    Bind(d, 100, "Hello", 0);
    Focus(d.Rich(100));
    EXPECT_FALSE(On(3404));
}

TEST_F(PaletteTest, ABaseStyleSwitchKeepsAVariable) {
    pui::Dialog& d = Editors();
    // The space after \x01 also ends the hex escape; a digit or a letter from a to f in its place
    // would be read as part of the number.
    Bind(d, 100, "Page \xFF\xD3\x01 of 9", CTextEditDlg::kOptQstnrVars, 3);
    Focus(d.Rich(100));
    pal().SetEditStyle(&d.Rich(100), 4);
    EXPECT_EQ(pal().GetEditStyle(&d.Rich(100)), 4);
    EXPECT_EQ(Unload(d.Rich(100), 4, 1), "Page \xFF\xD3\x01 of 9");
    // Without variables offered the name stays a word.
    pal().UnregisterEdit(&d.Rich(101));
    // With options 0 the three variable bytes are loaded as the plain word "Page", so after the
    // switch the text reads back as "Page Page" with no variable in it.
    Bind(d, 101, "Page \xFF\xD3\x01", 0, 3);
    pal().SetEditStyle(&d.Rich(101), 4);
    EXPECT_EQ(Unload(d.Rich(101), 4, 1), "Page Page");
}

TEST_F(PaletteTest, SizesInPercentOfTheStyle) {
    auto* styles = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    // 240 twips are 12 points, the 100 percent of this test. Set before binding, so that the
    // control is loaded with this size.
    TxSty_GetRcd(styles, 4)->size = 240;
    pui::Dialog& d = Editors();
    Bind(d, 100, "Twelve points", 0, 4);
    Focus(d.Rich(100));
    d.Rich(100).SetSel(0, -1);
    // 40 percent would be 96 twips and 250 percent 600. Both are refused and the text stays at
    // 240, while 150 percent below gives 240 * 1.5 = 360.
    for (const char* ignored : {"40", "250"}) {
        pal().Item(2315).SetText("");
        pal().Item(2315).Type(ignored);
        EXPECT_EQ(d.Rich(100).GetCharFormat().sizeTwips, 240) << ignored;
    }
    pal().Item(2315).SetText("");
    pal().Item(2315).Type("150");
    d.Rich(100).SetSel(0, -1);
    EXPECT_EQ(d.Rich(100).GetCharFormat().sizeTwips, 360);
}

TEST_F(PaletteTest, FormattingTellsTheOwnerOnce) {
    // Counts the notices and passes each message on, so the dialog still works normally. It is not
    // made by Editors(), so the test destroys it itself.
    struct Owner : pui::Dialog {
        Owner() : Dialog(9901) {}
        int told = 0;
        intptr_t OnMessage(uint32_t msg, uintptr_t w, intptr_t l) override {
            if (msg == CTextEditDlg::kMsgFormatted) ++told;
            return Dialog::OnMessage(msg, w, l);
        }
    } owner;
    ASSERT_TRUE(owner.Create());
    pal().RegisterEdit(&owner.Rich(100), "plain", 3, 1, 0, -1, 1, &owner, false);
    Focus(owner.Rich(100));
    owner.Rich(100).SetSel(0, 2);
    ASSERT_TRUE(pal().Press(2310));
    EXPECT_TRUE(owner.Rich(100).GetCharFormat().bold);
    ASSERT_TRUE(pal().Press(2311));
    // Two buttons were pressed, yet one notice came: it is not sent per change.
    EXPECT_EQ(owner.told, 1);
    // Bold across the whole selection is switched off again.
    owner.Rich(100).SetSel(0, 2);
    ASSERT_TRUE(pal().Press(2310));
    owner.Rich(100).SetSel(0, 2);
    EXPECT_FALSE(owner.Rich(100).GetCharFormat().bold);
    // Unbound while the owner still exists, since the owner is a local object and is gone before
    // TearDown.
    pal().UnregisterEdit(&owner.Rich(100));
    owner.DestroyWindow();
}

TEST_F(PaletteTest, TheCharacterMapInsertsThePickedCharacter) {
    pui::Dialog& d = Editors();
    Bind(d, 100, "ab", 0, 3);
    Focus(d.Rich(100));
    // An empty selection between "a" and "b", so the picked character must leave "a" in first
    // place.
    d.Rich(100).SetSel(1, 1);
    pui::testing::Script s;
    // Runs while the map is open inside Press(3400). A failed ASSERT in it leaves only this
    // function, not the test. Pending() being 0 afterwards shows that the map did open.
    s.Dialog(CCharMap::kTemplateId, [](pui::TopWnd& w) {
        auto* grid = w.AsDialog()->Custom(CCharMap::kGrid);
        ASSERT_NE(grid, nullptr);
        const pui::Rect r = grid->ClientRect();
        const pui::Rect g{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        // Row 3, column 1: character 32 + 3 * 32 + 1 = 129... row 5 column
        // 9 is 32 + 5 * 32 + 9 = 201 ('\xC9').
        const int x = g.left + (9 * g.Width() + g.Width() / 2) / 32;
        // The middle of the cell, multiplied before dividing to lose no precision. In a grid 70
        // high this is (350 + 35) / 7 = 55, within row 5 from 50 to 59.
        const int y = g.top + (5 * g.Height() + g.Height() / 2) / 7;
        EXPECT_EQ(CCharMap::HitTest(g, x, y), 201);
        grid->OnMouseDown(x, y);
    });
    ASSERT_TRUE(pal().Press(3400));
    EXPECT_EQ(s.Pending(), 0u);
    EXPECT_EQ(Unload(d.Rich(100), 3, 0).substr(0, 1), "a");
    EXPECT_NE(Unload(d.Rich(100), 3, 0).find('\xC9'), std::string::npos);
    EXPECT_EQ(CCharMap::HitTest(pui::Rect{0, 0, 320, 70}, 400, 10), 0) << "outside the grid";
    EXPECT_EQ(CCharMap::HitTest(pui::Rect{0, 0, 320, 70}, 0, 0), 32);
    // Cells are 10 by 10 here, so this point is row 6, column 31: 32 + 6 * 32 + 31 = 255, the last
    // character.
    EXPECT_EQ(CCharMap::HitTest(pui::Rect{0, 0, 320, 70}, 319, 69), 255);
}

} // namespace
