#include "fixture.h"

#include <gtest/gtest-spi.h>

namespace {

using pui::testing::Script;

// A dialog as the system writes them: template by number, controls by id.
class COptions_Dlg : public pui::Dialog {
public:
    explicit COptions_Dlg(pui::Wnd* parent = nullptr) : Dialog(100, parent) {
        On(pui::Notify::Clicked, 120, [this] { EnableItem(130, IsItemChecked(120)); });
        On(pui::Notify::SelChange, 131, [this] { ++comboPicks; });
        On(pui::Notify::Changed, 102, [this] { ++nameChanges; });
    }
    std::string name;
    int kind = 0;
    int comboPicks = 0;
    int nameChanges = 0;
    int initCount = 0;

protected:
    bool OnInitDialog() override {
        ++initCount;
        SetItemText(102, name);
        CheckRadio(110, 112, 110);
        Item(130).AddString("pear", 3);
        Item(130).AddString("apple", 1);
        Item(130).AddString("Banana", 2);
        Item(131).AddString("red", 10);
        Item(131).AddString("green", 20);
        Item(131).SetCurSel(0); // the program's own choice sends nothing
        EnableItem(130, false);
        return true;
    }
    void OnOK() override {
        if (GetItemText(102).empty()) {
            pui::MessageBox(this, "Must supply a value for Name.", "Options", pui::kMbIconWarning);
            GotoItem(102);
            return;
        }
        name = GetItemText(102);
        kind = GetCheckedRadio(110, 112);
        EndDialog(pui::kIdOk);
    }
};

TEST(Dialog, ModalDialogAnsweredByScript) {
    uitest::LoadTemplates();
    Script s;
    COptions_Dlg dlg;
    dlg.name = "old";
    s.Dialog(100, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetItemText(102), "old");
        // Sorted list keeps item data with its entry.
        EXPECT_EQ(d.Item(130).GetItemText(0), "apple");
        EXPECT_EQ(d.Item(130).GetItemData(2), 3);
        EXPECT_FALSE(d.Item(130).IsEnabled());
        EXPECT_TRUE(d.Press(120)); // ticking enables the list
        EXPECT_TRUE(d.Item(130).IsEnabled());
        EXPECT_TRUE(d.Item(102).Type("a very long name")); // limit 8
        EXPECT_EQ(d.GetItemText(102), "a very l");
        EXPECT_TRUE(d.Press(112));
        EXPECT_EQ(d.IsItemChecked(110), 0); // radio group: one at a time
        EXPECT_TRUE(d.Item(131).Choose(1));
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(dlg.name, "a very l");
    EXPECT_EQ(dlg.kind, 112);
    EXPECT_EQ(dlg.comboPicks, 1);
    EXPECT_GE(dlg.nameChanges, 1);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].templateId, 100);
    EXPECT_EQ(s.Shown()[0].caption, "Options");
    EXPECT_EQ(s.Shown()[0].buttons, (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(s.Shown()[0].defaultButton, 1);
    // After the run the controls are gone; the dialog object keeps its data.
    EXPECT_FALSE(dlg.Exists());
    EXPECT_TRUE(dlg.Item(102).IsNull());
}

TEST(Dialog, RefusedOkShowsItsMessageAndKeepsTheDialog) {
    uitest::LoadTemplates();
    Script s;
    COptions_Dlg dlg;
    s.Dialog(100, [](pui::TopWnd& w) {
         w.Press(pui::kIdOk); // empty name: refused with a message
         EXPECT_FALSE(w.IsEnded());
         w.PressKey(pui::kKeyEscape);
     }).MsgBox(pui::kIdOk);
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[1].kind, pui::RequestKind::MessageBox);
    EXPECT_EQ(s.Shown()[1].text, "Must supply a value for Name.");
    EXPECT_EQ(s.Shown()[1].icon, 0x30);
}

TEST(Dialog, EnterPressesTheDefaultButtonAndF1OpensItsTopic) {
    uitest::LoadTemplates();
    int topic = 0;
    pui::SetHelpHandler([&](int t) { topic = t; });
    Script s;
    COptions_Dlg dlg;
    dlg.name = "x";
    s.Dialog(100, [](pui::TopWnd& w) {
        w.PressKey(pui::kKeyF1);
        EXPECT_FALSE(w.IsEnded());
        w.PressKey(pui::kKeyEnter);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(topic, 77);
    pui::SetHelpHandler(nullptr);
}

TEST(Dialog, UnscriptedRequestsFailWithTheirDescription) {
    uitest::LoadTemplates();
    EXPECT_NONFATAL_FAILURE(
        {
            Script s;
            EXPECT_EQ(pui::MessageBox(nullptr, "Delete 3 questions?", "Confirm",
                                      pui::kMbYesNo | pui::kMbIconQuestion),
                      pui::kIdNo); // answered as the Cancel key would
        },
        "unscripted message box \"Confirm\": \"Delete 3 questions?\" icon 0x20 buttons 6,7");
    EXPECT_NONFATAL_FAILURE(
        {
            Script s;
            COptions_Dlg dlg;
            EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
        },
        "unscripted modal dialog 100 \"Options\"");
    EXPECT_NONFATAL_FAILURE(
        {
            Script s;
            s.MsgBox(pui::kIdOk);
            COptions_Dlg dlg;
            dlg.DoModal();
        },
        "the script expected a message box but the program showed modal dialog 100");
    EXPECT_NONFATAL_FAILURE(
        {
            Script s;
            s.Dialog(100, [](pui::TopWnd&) {});
            COptions_Dlg dlg;
            dlg.DoModal();
        },
        "the script left modal dialog 100");
    EXPECT_NONFATAL_FAILURE(
        {
            Script s;
            s.MsgBox(pui::kIdOk);
        },
        "never asked for");
}

TEST(Dialog, ControlsByIdSwapAndNotices) {
    uitest::LoadTemplates();
    COptions_Dlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Show(true);
    // Missing ids answer neutrally.
    EXPECT_TRUE(dlg.Item(9999).IsNull());
    EXPECT_EQ(dlg.Item(9999).GetCurSel(), -1);
    EXPECT_EQ(dlg.Item(9999).GetText(), "");
    // Number-only edit refuses letters as the user types them.
    dlg.Item(104).Type("12ab");
    EXPECT_EQ(dlg.GetItemText(104), "");
    dlg.Item(104).Type("12");
    bool ok = false;
    EXPECT_EQ(dlg.GetItemInt(104, &ok), 12);
    EXPECT_TRUE(ok);
    // The up-down steps its buddy.
    dlg.Item(105).SetRange(0, 20);
    dlg.Item(105).SetPos(5);
    EXPECT_EQ(dlg.GetItemText(104), "5");
    // Hide, retitle, move.
    pui::Rect r = dlg.Item(120).GetRect();
    dlg.Item(120).SetText("Active");
    EXPECT_EQ(dlg.GetItemText(120), "Active");
    dlg.ShowItem(120, false);
    EXPECT_FALSE(dlg.Item(120).IsVisible());
    EXPECT_FALSE(dlg.Item(120).Click()); // a hidden control cannot be pressed
    // Swap the check box for a static at the same place.
    dlg.ShowItem(120, true);
    pui::Control& st = dlg.Item(120).ReplaceWith(pui::CtlKind::Static);
    EXPECT_EQ(&st, &dlg.Item(120));
    EXPECT_EQ(st.Kind(), pui::CtlKind::Static);
    EXPECT_EQ(st.GetRect(), r);
    EXPECT_EQ(st.GetText(), "Active");
    // Focus notices reach the dialog.
    int killed = 0;
    dlg.On(pui::Notify::KillFocus, 102, [&] { ++killed; });
    pui::Wnd* gained = nullptr;
    int h = pui::AddFocusListener([&](pui::Wnd*, pui::Wnd* g) { gained = g; });
    dlg.Item(102).SetFocus();
    dlg.Item(104).SetFocus();
    pui::RemoveFocusListener(h);
    if (dlg.Item(104).HasFocus()) { // the offscreen platform activates windows
        EXPECT_EQ(killed, 1);
        EXPECT_EQ(gained, &dlg.Item(104));
    }
    dlg.DestroyWindow();
}

TEST(Dialog, ProgramSeamRunsTheModalLoop) {
    uitest::LoadTemplates();
    // No script: the real modal loop runs; a message posted before it ends it.
    struct Closing : pui::Dialog {
        Closing() : Dialog(200) {
            OnMsg(pui::kMsgUser + 1, [this](uintptr_t, intptr_t) {
                EndDialog(pui::kIdRetry);
                return intptr_t(0);
            });
        }
        bool OnInitDialog() override {
            PostMessage(pui::kMsgUser + 1);
            return true;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), pui::kIdRetry);
    EXPECT_FALSE(dlg.Exists());
}

TEST(Dialog, ListsMultiSelectTabStopsAndDoubleClicks) {
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(R"(dialog 150 "Lists" 200 180 {
        list 151 multi tabs=70,150
        list 152
        edit 153 password
        edit 154 readonly
        edit 155 multiline limit=5
    })",
                                     "lists", &err))
        << err;
    pui::Dialog dlg(150);
    ASSERT_TRUE(dlg.Create());
    dlg.Show(true);
    pui::Control& multi = dlg.Item(151);
    for (const char* t : {"Q1\tAge\t3", "Q2\tSex\t2", "Q3\tIncome\t5"})
        multi.AddString(t);
    int changes = 0, dbl = -1;
    dlg.On(pui::Notify::SelChange, 151, [&] { ++changes; });
    dlg.OnEvent(pui::Notify::DblClick, 152, [&](const pui::Event& e) {
        dbl = e.row;
        return intptr_t(0);
    });
    multi.SetSelected(0, true); // the program's: no notice
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(multi.Choose(2)); // a click adds to the selection
    EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{0, 2}));
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(multi.Choose(0)); // and a second click takes it away
    EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{2}));
    pui::Control& single = dlg.Item(152);
    single.AddString("one", 11);
    single.AddString("two", 22);
    EXPECT_TRUE(single.DoubleClick(1));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(single.GetCurSel(), 1);
    EXPECT_EQ(single.FindStringExact("TWO"), 1);
    EXPECT_TRUE(single.DeleteString(0));
    EXPECT_EQ(single.GetItemData(0), 22);
    // Password and read-only edits; the limit of a multi-line edit.
    dlg.Item(153).Type("secret");
    EXPECT_EQ(dlg.GetItemText(153), "secret");
    EXPECT_FALSE(dlg.Item(154).Type("x"));
    dlg.Item(155).Type("line1\nline2");
    EXPECT_EQ(dlg.GetItemText(155), "line1");
}

TEST(Dialog, PostedMessagesArriveInOrderFromTheEventLoop) {
    uitest::LoadTemplates();
    COptions_Dlg dlg;
    std::vector<intptr_t> got;
    dlg.OnMsg(pui::kMsgUser + 19, [&](uintptr_t w, intptr_t l) {
        got.push_back(intptr_t(w) * 10 + l);
        return intptr_t(7);
    });
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.SendMessage(pui::kMsgUser + 19, 1, 2), 7);
    dlg.PostMessage(pui::kMsgUser + 19, 3, 4);
    dlg.PostMessage(pui::kMsgUser + 19, 5, 6);
    EXPECT_EQ(got.size(), 1u);
    pui::ProcessEvents();
    EXPECT_EQ(got, (std::vector<intptr_t>{12, 34, 56}));
    dlg.SetTimer(7, 2000);
    EXPECT_TRUE(dlg.HasTimer(7));
    dlg.KillTimer(7);
    EXPECT_FALSE(dlg.HasTimer(7));
}

TEST(Dialog, TreeRichAndColourWell) {
    uitest::LoadTemplates();
    pui::Dialog dlg(400);
    ASSERT_TRUE(dlg.Create());
    pui::TreeCtl& t = dlg.Tree(401);
    auto a = t.InsertItem(pui::TreeCtl::kRoot, "Questions", 0, 1, 0x4);
    auto b = t.InsertItem(a, "Q1", 2, 2, (1 << 20) | 4);
    auto c = t.InsertItem(a, "Q0", 2, 2, 4, pui::TreeCtl::kFirst);
    EXPECT_EQ(t.GetChildItem(a), c);
    EXPECT_EQ(t.GetNextSibling(c), b);
    EXPECT_EQ(t.GetParentItem(b), a);
    EXPECT_EQ(t.GetItemData(b), (1 << 20) | 4);
    intptr_t picked = 0;
    dlg.OnEvent(pui::Notify::SelChange, 401, [&](const pui::Event& e) {
        picked = e.value;
        return 0;
    });
    t.SelectItem(c); // the program's choice: no notice
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(t.ChooseItem(b));
    EXPECT_EQ(picked, intptr_t(b));
    EXPECT_TRUE(t.DeleteItem(a));
    EXPECT_EQ(t.GetCount(), 0);

    pui::RichCtl& r = dlg.Rich(402);
    pui::CharFormat base;
    base.mask = pui::CharFormat::kAll;
    base.face = "Arial";
    base.sizeTwips = 240;
    r.SetRuns({{"Hello ", base}, {"world", base}});
    r.SetSel(6, 11);
    pui::CharFormat bold;
    bold.mask = pui::CharFormat::kBold | pui::CharFormat::kColour | pui::CharFormat::kStrikeOut;
    bold.bold = true;
    bold.strikeOut = true;
    bold.colour = pui::Rgb(255, 0, 0);
    r.SetCharFormat(bold);
    auto runs = r.GetRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Hello ");
    EXPECT_FALSE(runs[0].format.bold);
    EXPECT_EQ(runs[1].text, "world");
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_TRUE(runs[1].format.strikeOut);
    EXPECT_FALSE(runs[0].format.strikeOut);
    EXPECT_EQ(runs[1].format.colour, pui::Rgb(255, 0, 0));
    EXPECT_EQ(runs[1].format.face, "Arial");
    EXPECT_EQ(runs[1].format.sizeTwips, 240);
    r.SetSel(0, 11);
    pui::CharFormat mixed = r.GetCharFormat();
    EXPECT_FALSE(mixed.mask & pui::CharFormat::kBold);
    EXPECT_TRUE(mixed.mask & pui::CharFormat::kFace);

    // The colour well asks through the seam and tells the dialog.
    Script s;
    s.PickColour(pui::Rgb(0, 0, 255));
    int changed = 0;
    dlg.On(pui::Notify::SelChange, 403, [&] { ++changed; });
    dlg.Show(true);
    EXPECT_TRUE(dlg.Press(403));
    EXPECT_EQ(dlg.Item(403).GetColour(), pui::Rgb(0, 0, 255));
    EXPECT_EQ(changed, 1);
}

} // namespace

// A group box is drawn as templates lay out what it holds: its frame's top
// runs through the middle of its caption's line, above the first row of
// controls in it (the toolkit's own frame started a half line lower and ran
// through that row), and the caption shows on the frame.
TEST(Dialog, AGroupsFrameRunsAboveTheFirstRowItHolds) {
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(R"(dialog 160 "Groups" 200 90 {
        group 161 "Table For" {
            radio 162 "A Question"
            radio 163 "A Question Group"
        }
    })",
                                     "groups", &err))
        << err;
    pui::Dialog dlg(160);
    ASSERT_TRUE(dlg.Create());
    dlg.Show(true);
    pui::ProcessEvents();
    const pui::Rect group = dlg.Item(161).GetRect(), first = dlg.Item(162).GetRect();
    const pui::Image img = pui::GrabWindow(dlg);
    ASSERT_FALSE(img.Empty());
    auto at = [&](int x, int y) { return img.argb[size_t(y) * size_t(img.width) + size_t(x)]; };
    // The frame's top: the first row from the group's top whose pixel at
    // the group's right end differs from the dialog's background there.
    const int x = group.right - 4;
    const uint32_t background = at(x, std::max(0, group.top - 2));
    int frameTop = -1;
    for (int y = group.top; y < group.bottom && frameTop < 0; ++y)
        if (at(x, y) != background) frameTop = y;
    ASSERT_GE(frameTop, group.top);
    EXPECT_LT(frameTop, first.top);
    // The caption's text is drawn across the frame's top line.
    int inked = 0;
    for (int cx = group.left; cx < group.left + 40; ++cx)
        inked += at(cx, frameTop) != at(x, frameTop) && at(cx, frameTop) != background;
    EXPECT_GT(inked, 0);
}
