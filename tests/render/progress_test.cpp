// The formatting progress dialog: its lines, the form and tally texts, no
// cancelling while it works, its caption, and the work done hidden without
// a parent.
#include "render_fixture.h"

#include <set>

#include "platform/ui/frame.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/script.h"

namespace {

using pui::testing::Script;

class ProgressTest : public RenderTest {
protected:
    // A running dialog, made modeless so that a test can read its lines.
    void Start(CFmtProgress& dlg, pui::Wnd* parent) {
        ASSERT_TRUE(dlg.Create(parent));
        ASSERT_EQ(FmtProg_Running(), &dlg);
    }
    std::string Line(CFmtProgress& dlg, int id) { return dlg.GetItemText(id); }
    // A tally item: a word, the item, by and and references with their
    // rescales, a last word.
    static std::vector<uint8_t> Item(uint16_t ref, uint16_t rescale, uint16_t by, uint16_t byR,
                                     uint16_t also, uint16_t alsoR, uint32_t last) {
        std::vector<uint8_t> v(20, 0);
        const uint16_t f[6] = {ref, rescale, by, byR, also, alsoR};
        for (int i = 0; i < 6; ++i) {
            v[size_t(4 + 2 * i)] = uint8_t(f[i]);
            v[size_t(5 + 2 * i)] = uint8_t(f[i] >> 8);
        }
        for (int i = 0; i < 4; ++i)
            v[size_t(16 + i)] = uint8_t(last >> (8 * i));
        return v;
    }
};

TEST_F(ProgressTest, DocumentTileAndTallyLines) {
    CFmtProgress dlg(nullptr);
    Start(dlg, nullptr);
    CFmtProgress::ShowDocument(&dlg, 3, 0);
    EXPECT_EQ(Line(dlg, 3890), "Automatic Layout:");
    EXPECT_EQ(Line(dlg, 3891), "Document 3");
    CFmtProgress::ShowTile(&dlg, 12);
    EXPECT_EQ(Line(dlg, 3892), "Tile 12");
    CFmtProgress::ShowDocument(&dlg, 4, 2);
    EXPECT_EQ(Line(dlg, 3891), "Document 4, Report On Step 2");
    EXPECT_EQ(Line(dlg, 3892), "");
    struct Case {
        std::vector<uint8_t> item;
        const char* line;
    } cases[] = {
        {Item(7, 0, 0, 0, 0, 0, 0), "For Q7 "},
        {Item(7, 2, 9, 0, 0, 0, 0), "For R2(Q7) by Q9 "},
        {Item(0, 0, 0, 0, 0, 0, 0), "For form properties"},
        {Item(0x2000, 0, 0, 0, 0, 0, 0), "For GS0 "},
        {Item(0x2005, 0, 0, 0, 4, 1, (3u << 3) | 1), "For GS5 and R1(Q4)  F3"},
        {Item(7, 0, 0, 0, 0, 0, 2), "For Q7  RO"},
    };
    for (const Case& c : cases) {
        CFmtProgress::ShowTabulating(&dlg, c.item.data());
        EXPECT_EQ(Line(dlg, 3893), "Tabulating:");
        EXPECT_EQ(Line(dlg, 3894), c.line);
    }
    CFmtProgress::ShowTabulating(&dlg, nullptr);
    EXPECT_EQ(Line(dlg, 3893), "");
    // Forms show at 1, 25, 50, 75, 100, 150, ... 300, 400.
    std::vector<std::string> shown;
    for (int n = 1; n <= 450; ++n) {
        CFmtProgress::ShowFormNumber(&dlg, n);
        if (shown.empty() || shown.back() != Line(dlg, 3895)) shown.push_back(Line(dlg, 3895));
    }
    const std::vector<std::string> forms = {"Form 1",   "Form 25",  "Form 50",  "Form 75",
                                            "Form 100", "Form 150", "Form 200", "Form 250",
                                            "Form 300", "Form 400"};
    EXPECT_EQ(shown, forms);
    CFmtProgress::ShowFigurePage(&dlg, 2);
    EXPECT_EQ(Line(dlg, 3895), "Figure Page 2");
    // Escape while it works does nothing.
    dlg.PressKey(pui::kKeyEscape);
    EXPECT_TRUE(dlg.IsRunning());
    EXPECT_TRUE(dlg.Exists());
    dlg.DestroyWindow();
    EXPECT_EQ(FmtProg_Running(), nullptr);
    // Without a running dialog the show operations do nothing.
    CFmtProgress::ShowTile(&dlg, 5);
    CFmtProgress::ShowTile(nullptr, 5);
}

TEST_F(ProgressTest, TheRunEndsByItselfWithACaptionFromTheList) {
    std::set<std::string> captions;
    for (int id = 24413; id <= 24425; ++id)
        captions.insert(pui::LoadString(id));
    ASSERT_EQ(captions.size(), 13u);
    pui::Wnd* parent = nullptr;
    pui::FrameWnd frame;
    ASSERT_TRUE(frame.Create(200, "Zentriq"));
    parent = &frame;
    {
        Script s;
        CFmtProgress dlg(parent);
        dlg.SetWritAnsMode();
        EXPECT_EQ(dlg.Run(), 0);
        EXPECT_TRUE(s.Shown().empty()) << "nothing is asked of the user";
        EXPECT_TRUE(s.EndedByThemselves().empty()) << "no modal run";
        EXPECT_EQ(FmtProg_Running(), nullptr);
    }
    {
        CFmtProgress dlg(parent);
        Start(dlg, parent);
        EXPECT_TRUE(captions.count(dlg.GetText())) << dlg.GetText();
        dlg.DestroyWindow();
    }
    {
        // Without a parent the work is done and nothing is shown.
        Script s;
        CFmtProgress dlg(nullptr);
        dlg.SetWritAnsMode();
        EXPECT_EQ(dlg.Run(), 0);
        EXPECT_TRUE(s.Shown().empty());
        EXPECT_TRUE(s.EndedByThemselves().empty());
        EXPECT_FALSE(dlg.IsRunning());
    }
}

} // namespace
