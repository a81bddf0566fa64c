// Keys and wheel turns the program sees before a control does, and the
// sizes a form built inside another window is given.
#include "fixture.h"

namespace {

// Both tests call this, in whichever order they run; the static flag keeps template 4100 from
// being added twice in one process.
void LoadForm() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(R"(
dialog 4100 "" 160 80 {
    edit 4101 "" multiline wantreturn vscroll h=30
    edit 4102 ""
}
)",
                                     "input filter", &err))
        << err;
}

TEST(InputFilter, KeysAndTheWheelReachTheFilterFirst) {
    LoadForm();
    pui::Dialog host(4100);
    ASSERT_TRUE(host.Create());
    pui::Control& box = host.Item(4101);
    std::vector<std::pair<int, int>> keys;
    std::vector<int> turns;
    // The return value decides where a key goes: true keeps it from the box, false lets the box
    // handle it.
    box.SetKeyFilter([&](int key, int mods) {
        keys.push_back({key, mods});
        return key == pui::kKeyTab; // Tab is taken, the rest goes on
    });
    box.SetWheelFilter([&](int delta) {
        turns.push_back(delta);
        return true;
    });
    ASSERT_TRUE(box.Type("ab"));
    ASSERT_TRUE(box.PressKey(pui::kKeyTab));
    ASSERT_TRUE(box.PressKey(pui::kKeyTab, 2));
    ASSERT_TRUE(box.PressKey(pui::kKeyEnter, 2));
    using K = std::vector<std::pair<int, int>>;
    // Type("ab") leaves no entry here. Both Tabs are recorded and taken; Enter is recorded,
    // refused by the filter and so reaches the box as a newline.
    EXPECT_EQ(keys, (K{{pui::kKeyTab, 0}, {pui::kKeyTab, 2}, {pui::kKeyEnter, 2}}))
        << "Shift+Tab comes as Tab with Shift";
    EXPECT_EQ(box.GetText(), "ab\n") << "the Enter it left went into the box";
    ASSERT_TRUE(box.Wheel(-120));
    EXPECT_EQ(turns, std::vector<int>{-120});
}

TEST(InputFilter, AFormBuiltInsideAnotherIsToldItsSizes) {
    LoadForm();
    pui::Dialog host(4100), form(4100);
    ASSERT_TRUE(host.Create());
    host.Show();
    std::vector<std::pair<int, int>> sizes;
    form.OnMsg(pui::kMsgSize, [&](uintptr_t, intptr_t l) {
        // The size arrives packed in one number, width in the low 16 bits and height in the next
        // 16: 120 x 70 comes as 70 * 65536 + 120 = 4587640.
        sizes.push_back({int(l & 0xFFFF), int((l >> 16) & 0xFFFF)});
        return intptr_t(0);
    });
    ASSERT_TRUE(form.BuildAsChild(&host, pui::Rect{0, 0, 100, 50}));
    form.Show();
    form.Move(pui::Rect{0, 0, 120, 70});
    pui::ProcessEvents();
    // Stops the test before back() is called on an empty vector. Only the last size is compared,
    // since building and showing the form may report sizes of their own.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), std::make_pair(120, 70));
}

} // namespace
