#include "fixture.h"

#include "platform/ui/resources.h"

namespace {

TEST(Resources, ReadsDialogsControlsAndStrings) {
    uitest::LoadTemplates();
    const pui::DialogTemplate* t = pui::FindDialogTemplate(100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Options");
    EXPECT_EQ(t->width, 240);
    EXPECT_EQ(t->height, 190);
    EXPECT_EQ(t->helpTopic, 77);
    // Documented order is creation order; the group box comes before its members.
    std::vector<int> ids;
    for (const auto& c : t->controls)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 103, 104, 105, -1, 110, 111, 112, 120, 130, 131, 1,
                                     2, 9}));
    EXPECT_EQ(t->Find(102)->limit, 8);
    EXPECT_TRUE(t->Find(104)->styles & pui::kStyleNumber);
    EXPECT_TRUE(t->Find(1)->styles & pui::kStyleDefault);
    EXPECT_EQ(pui::LoadString(30001), "Must supply a value for %s.");
    EXPECT_EQ(pui::LoadString(30002), "caf\xE9"); // a Windows-1252 byte
    std::string s;
    EXPECT_FALSE(pui::LoadString(39999, s));
}

TEST(Resources, SyntaxErrorsNameTheLineAndAddNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"dialog 900 \"X\" 10 {\n}", "fixture2:1: expected the dialog height"},
        {"dialog 900 \"X\" 10 10 {\n  bogus 1\n}", "fixture2:2: unknown item 'bogus'"},
        {"dialog 900 \"X\" 10 10 {\n edit 5\n edit 5 }", "fixture2:3: control id 5 used twice"},
        {"dialog 900 \"X\" 10 10 { label \"abc }", "fixture2:1: unterminated string"},
        {"dialog 900 \"X\" 10 10 { custom 4 }", "fixture2:1: a custom control needs class="},
        {"strings { 5 }", "fixture2:1: expected the string's text"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(pui::AddResourceText(c.text, "fixture2", &err)) << c.text;
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(pui::FindDialogTemplate(900), nullptr);
    }
}

TEST(Resources, LayoutFollowsTheDocumentedRules) {
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(R"(
dialog 910 "L" 200 130 {
    row { label 1 "Name:" edit 2 }
    check 3 "A"
    check 4 "B"
    list 5
    buttons { button 6 "OK" button 7 "Cancel" }
}
dialog 911 "Right" 200 60 {
    edit 1
    buttons right { button 2 "OK" button 3 "Cancel" }
    static 4 "placed" at 10 40 50 8
}
dialog 912 "Tight" 50 20 { list 1 h=40 }
dialog 913 "Over the buttons" 100 50 {
    label 1 "First"  label 2 "Second"  label 3 "Third"
    static 4 "placed beside the buttons" at 7 29 30 8
    buttons { button 5 "OK" }
}
)",
                                     "layout", &err))
        << err;
    const pui::DialogTemplate* t = pui::FindDialogTemplate(910);
    auto r = [&](int id) { return t->Find(id)->rect; };
    // Margins of 7; the label takes its text's width, the edit the rest.
    EXPECT_EQ(r(1).x, 7);
    EXPECT_EQ(r(2).x, r(1).x + r(1).w + 4);
    EXPECT_EQ(r(2).x + r(2).w, 193);
    // The label is centred on the edit's line.
    EXPECT_EQ(r(1).y, 7 + 3);
    EXPECT_EQ(r(2).h, 14);
    // Check boxes 2 apart; the list takes the height that is left.
    EXPECT_EQ(r(3).y, 7 + 14 + 4);
    EXPECT_EQ(r(4).y, r(3).y + 10 + 2);
    EXPECT_EQ(r(5).y, r(4).y + 10 + 4);
    // Buttons along the bottom, right-aligned, 50 x 14, 4 apart.
    EXPECT_EQ(r(7).x + r(7).w, 193);
    EXPECT_EQ(r(7).y + r(7).h, 123);
    EXPECT_EQ(r(6).x, r(7).x - 4 - 50);
    EXPECT_EQ(r(5).y + r(5).h, r(7).y - 7);
    EXPECT_TRUE(t->warnings.empty());

    const pui::DialogTemplate* t2 = pui::FindDialogTemplate(911);
    EXPECT_EQ(t2->Find(2)->rect.x, 200 - 7 - 50);
    EXPECT_EQ(t2->Find(3)->rect.y, 7 + 14 + 4);
    EXPECT_EQ(t2->Find(1)->rect.x + t2->Find(1)->rect.w, 200 - 7 - 50 - 7);
    EXPECT_EQ(t2->Find(4)->rect.x, 10);
    EXPECT_EQ(t2->Find(4)->rect.y, 40);

    const pui::DialogTemplate* t3 = pui::FindDialogTemplate(912);
    ASSERT_EQ(t3->warnings.size(), 1u);
    EXPECT_NE(t3->warnings[0].find("control 1 does not fit"), std::string::npos);

    // Within the dialog but reaching down onto its button bar: the third
    // label does not fit; a control placed out of the flow may stand there.
    const pui::DialogTemplate* t4 = pui::FindDialogTemplate(913);
    ASSERT_EQ(t4->warnings.size(), 1u);
    EXPECT_NE(t4->warnings[0].find("control 3 does not fit"), std::string::npos);
}

} // namespace
