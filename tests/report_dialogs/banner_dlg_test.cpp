// The banner editor and its two item dialogs through the interaction seam:
// the rows and their slots, the Sort On mark, the checks at OK, the commit
// with its undo step, the binning of one part and the label overrides.
#include "qgroup_fixture.h"
#include "answers/formsel.h"
#include "appstate/objkind.h"
#include "editing/edit_ops.h"
#include "editing/edit_tree.h"
#include "project/projhist.h"
#include "report/banner.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/bnitem_dlg.h"
#include "report_dialogs/bnlbls_dlg.h"
#include "report_dialogs/rptdlg_util.h"

#include <functional>

namespace {

using BannerAct = std::function<void(CBannerDlg&, pui::GridCtl&)>;

// Filled by position in braces, so the order of the members matters. The defaults let
// {BANNER_KIND_FILTER} stand for a plain row over all forms.
struct ITEM_DEF {
    uint32_t flags;
    ITEM_REF part1 = 0;
    ITEM_REF part2 = 0;
    // A positive number is a form selection, 0 is all forms and -1 is the report's own Report-On
    // choice.
    int16_t formSel = 0;
    const char* header1 = nullptr;
};

// Runs the dialogs from scripted handlers: a test queues what to do in each window, then opens the
// dialog, which returns only once a handler has closed it. Banners in the project list and the
// loose items here are separate; only the loose items are freed by this fixture.
struct BannerDlgTest : QGroupSheetTest {
    void SetUp() override {
        QGroupSheetTest::SetUp();
        // Comes after the base set-up, so that the undo texts the tests read come from their own
        // steps.
        Undo_Clear(Undo_GetStack());
    }
    void TearDown() override {
        // Goes over all four slots, used or not; unused ones are still zeroed and have no strings.
        // The strings come from the application's util, so this runs before the base teardown.
        for (BANNER_ITEM& i : items)
            Banner_FreeItemStrings(&i);
        QGroupSheetTest::TearDown();
    }

    BANNER_LIST* Banners() { return BannerList_ProjectList(); }
    BANNER* B(int n) { return BannerList_Get(Banners(), n); }
    // Passes null through, so a definition without a header leaves the item's header pointer null
    // rather than an empty string.
    char* Dup(const char* s) { return s ? projutil::DupStr(App_GetUtil(), s) : nullptr; }

    int AddFormSel(const char* name) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = Dup(name);
        s.rule = Dup("Q1 > 0");
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    // Builds the banner outside the editor and appends it to the project list. The return value is
    // its number, counted from 1, as is sortOn.
    int AddBanner(const char* name, const std::vector<ITEM_DEF>& defs, int sortOn = 1) {
        BANNER* b = nullptr;
        EXPECT_EQ(Banner_Resize(&b, int(defs.size())), 0);
        // The item count is kept in the flags word, so it has to be set here for Banner_Count to
        // find the items.
        b->flags = uint32_t(defs.size());
        b->sortOn = int16_t(sortOn);
        b->name = Dup(name);
        for (size_t k = 0; k < defs.size(); ++k) {
            BANNER_ITEM& i = b->items[k];
            i.flags = defs[k].flags;
            i.part1 = defs[k].part1;
            i.part2 = defs[k].part2;
            i.formSel = defs[k].formSel;
            // Stores the text without setting BNI_HEADER1; a definition that starts a span must
            // pass that bit in its flags.
            i.header[0] = Dup(defs[k].header1);
        }
        return BannerList_Insert(Banners(), &b, Banners()->count + 1);
    }

    // The action is copied into the handler because it runs later, when the editor opens. The
    // handler is queued, so this must be called before whatever opens the dialog.
    BannerDlgTest& OnEditor(BannerAct a) {
        script.Dialog(CBannerDlg::kTemplateId, [a](pui::TopWnd& w) {
            auto* d = dynamic_cast<CBannerDlg*>(w.AsDialog());
            ASSERT_NE(d, nullptr);
            a(*d, d->Grid(CBannerDlg::kGrid));
            // Closes an editor that the action left open; otherwise the modal call would not
            // return to the test.
            if (!d->IsEnded()) d->PressKey(pui::kKeyEscape);
        });
        return *this;
    }
    // msgs: the message boxes the editor shows, each answered OK.
    int Run(int mode, int n, BannerAct a, int msgs = 0) {
        // The editor's handler is queued before the message box answers, in the order in which the
        // windows appear.
        OnEditor(std::move(a));
        for (int k = 0; k < msgs; ++k)
            script.MsgBox(pui::kIdOk);
        // Blocks until the editor closes, then gives the number of the stored banner, or 0 when it
        // was cancelled.
        return Banner_RunEditor(Frame(), mode, n);
    }
    // Returns the whole menu text, including the tab and the shortcut, so expected strings must
    // contain both.
    std::string UndoText() {
        char t[64] = "";
        Undo_UndoMenuText(Undo_GetStack(), t);
        return t;
    }
    static std::vector<std::string> RowTexts(pui::GridCtl& g) {
        std::vector<std::string> v;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            v.push_back(g.GetValue(r, CBannerDlg::kColText));
        return v;
    }
    // The cell holds "0" on the Sort On row and "-1" on the others, so a three-row banner sorted
    // on row 2 reads -1, 0, -1.
    static std::vector<std::string> SortMarks(pui::GridCtl& g) {
        std::vector<std::string> v;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            v.push_back(g.GetValue(r, CBannerDlg::kColSort));
        return v;
    }

    // A loose item for the two item dialogs.
    BANNER_ITEM& Item(uint32_t kind, ITEM_REF part1 = 0, ITEM_REF part2 = 0) {
        // Hands out the next of four slots. The reference stays valid for the whole test because
        // the array does not move; a test that needs more items has to reset used.
        BANNER_ITEM& i = items[used++];
        Banner_InitItem(&i);
        i.flags = kind;
        i.part1 = part1;
        i.part2 = part2;
        return i;
    }
    // Makes a null label comparable and keeps it distinct from an empty one; building a
    // std::string from null is undefined.
    static std::string Text(const char* s) { return s ? s : "(none)"; }

    BANNER_ITEM items[4] = {};
    int used = 0;
};

// In a 3D item part1 is the inner question and part2 the outer, yet the text names the outer
// first. Form selection 0 adds nothing to a 2D or 3D text but reads "All Forms" on a filter row.
TEST(BannerDescription, ReadsAsTheEditorListsIt) {
    struct Case {
        uint32_t kind;
        ITEM_REF p1;
        int16_t rs1;
        ITEM_REF p2;
        int16_t rs2;
        int16_t fs;
        const char* text;
    };
    const Case cases[] = {
        {BANNER_KIND_2D, 7, 2, 0, 0, 3, "2D on Q7-RS2 with FS3"},
        {BANNER_KIND_2D, ITEM_REF_QGROUP | 5, 0, 0, 0, 0, "2D on GS5"},
        {BANNER_KIND_2D, 0, 0, 0, 0, -1, "2D on ? using Report-On"},
        {BANNER_KIND_3D, 9, 0, ITEM_REF_QGROUP | 4, 0, -1,
         "3D on Outer GS4 and Inner Q9 using Report-On"},
        {BANNER_KIND_3D, 0, 0, 2, 1, 0, "3D on Outer Q2-RS1 and Inner ?"},
        {BANNER_KIND_FILTER, 0, 0, 0, 0, 0, "All Forms"},
        {BANNER_KIND_FILTER, 0, 0, 0, 0, 2, "FS2 only"},
        {BANNER_KIND_FILTER, 0, 0, 0, 0, -1, "Using Report-On"},
        {0, 3, 0, 0, 0, 2, ""},
    };
    // A kind of 0 is an empty row: its text is empty even though the last case sets a question and
    // a form selection.
    for (const Case& c : cases) {
        BANNER_ITEM i{};
        i.flags = c.kind;
        i.part1 = c.p1;
        i.rescale1 = c.rs1;
        i.part2 = c.p2;
        i.rescale2 = c.rs2;
        i.formSel = c.fs;
        EXPECT_EQ(Banner_ItemDescription(&i), c.text);
    }
}

TEST_F(BannerDlgTest, ANewBannerStartsWithOneFilterRowAndNeedsAName) {
    const int n = Run(
        BANNER_DLG_INSERT, 0,
        [&](CBannerDlg& d, pui::GridCtl& g) {
            EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"All Forms"}));
            EXPECT_EQ(SortMarks(g), (std::vector<std::string>{"0"}));
            EXPECT_EQ(d.CurrentRow(), 1);
            EXPECT_EQ(d.IsItemChecked(CBannerDlg::kFilterOnly), 1);
            // The only row stays.
            const int beeps = pui::BeepCount();
            // Delete on the only row does nothing and makes no beep either, so a banner in the
            // editor keeps at least one row.
            d.Press(CBannerDlg::kDel);
            EXPECT_EQ(g.GetRowCount(), 1);
            EXPECT_EQ(pui::BeepCount(), beeps);
            d.Press(pui::kIdOk);
            // A failed check at OK leaves the editor open, so the same run can type the name and
            // press OK again.
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(script.Last().text, "Banner requires a name.");
            EXPECT_EQ(script.Last().caption, "Banner");
            d.Item(CBannerDlg::kName).Type("Regions");
            d.Press(pui::kIdOk);
        },
        1);
    // The first banner in the project gets number 1, so the lookups below use that number.
    EXPECT_EQ(n, 1);
    ASSERT_NE(B(1), nullptr);
    EXPECT_EQ(Text(B(1)->name), "Regions");
    EXPECT_EQ(Banner_Count(B(1)), 1);
    EXPECT_EQ(BannerItem_Kind(&B(1)->items[0]), BANNER_KIND_FILTER);
    EXPECT_EQ(B(1)->sortOn, 1);
    EXPECT_EQ(UndoText(), "&Undo Banner Insert\tCtrl+Z");
}

TEST_F(BannerDlgTest, EmptyRowsAreDroppedAndNotCountedInTheMessages) {
    const int b = AddBanner("Mix", {{BANNER_KIND_FILTER}});
    const int n = Run(
        BANNER_DLG_EDIT, b,
        [&](CBannerDlg& d, pui::GridCtl& g) {
            d.Press(CBannerDlg::kAdd); // row 2 stays empty
            d.Press(CBannerDlg::kAdd);
            // Add puts the new row at the end and makes it current, so the type buttons that
            // follow act on row 3.
            EXPECT_EQ(d.CurrentRow(), 3);
            EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"All Forms", "", ""}));
            d.Press(CBannerDlg::kKind2D);
            EXPECT_EQ(g.GetValue(3, CBannerDlg::kColText), "2D on ?");
            d.Press(pui::kIdOk);
            // The message says item 2 although the grid row is 3: the empty row 2 is skipped in
            // the numbering, matching the position the item will have once stored.
            EXPECT_EQ(script.Last().text,
                      "2D Item 2 needs a crosstab question set.  Select one, or change type to "
                      "Filter Only, or delete the item row.");
            d.Press(CBannerDlg::kKind3D);
            // With the outer question chosen the item is still incomplete, so this checks that the
            // message asks for the inner one.
            ChooseData(d, 2359, 3); // the outer question only
            d.Press(pui::kIdOk);
            EXPECT_EQ(script.Last().text,
                      "3D Item 2 needs an inner crosstab question set.  Select one, or change type "
                      "to Filter or 2D type, or delete the item row.");
            ChooseData(d, 2361, 2);
            EXPECT_EQ(g.GetValue(3, CBannerDlg::kColText), "3D on Outer Q3 and Inner Q2");
            // The new rows take slots of their own.
            g.ClickCell(2, CBannerDlg::kColText);
            // Selecting row 2 must show an untouched item. If new rows shared a slot, the 3D
            // choice made on row 3 would appear here.
            EXPECT_EQ(BannerItem_Kind(d.CurrentItem()), 0);
            g.ClickCell(2, CBannerDlg::kColSort);
            // Clicking the sort column moves the mark; exactly one row holds "0".
            EXPECT_EQ(SortMarks(g), (std::vector<std::string>{"-1", "0", "-1"}));
            d.Press(pui::kIdOk);
            EXPECT_EQ(script.Last().text, "Item 2 is marked as Sort On, but it is an empty item.");
            // The mark goes to grid row 3, which becomes item 2 once the empty row is dropped.
            // That is why sortOn is stored as 2.
            g.ClickCell(3, CBannerDlg::kColSort);
            d.Press(pui::kIdOk);
        },
        3);
    EXPECT_EQ(n, b);
    ASSERT_EQ(Banner_Count(B(b)), 2);
    EXPECT_EQ(B(b)->sortOn, 2);
    // The inner question is stored first and the outer second, the reverse of the order in which
    // they were picked.
    EXPECT_EQ(B(b)->items[1].part1, 2);
    EXPECT_EQ(B(b)->items[1].part2, 3);
    EXPECT_EQ(UndoText(), "&Undo Banner Edit\tCtrl+Z");
}

// The mark belongs to the row number, not to the item. Before the delete it is on "Using
// Report-On" as row 2; afterwards row 2 is the form selection row, and that one is now sorted on.
TEST_F(BannerDlgTest, DeletingARowAboveTheSortOnRowLeavesTheMarkOnItsNumber) {
    const int fs = AddFormSel("Women");
    const int b = AddBanner("Three",
                            {{BANNER_KIND_FILTER},
                             {BANNER_KIND_FILTER, 0, 0, -1},
                             {BANNER_KIND_FILTER, 0, 0, int16_t(fs)}},
                            2);
    const int n = Run(BANNER_DLG_EDIT, b, [&](CBannerDlg& d, pui::GridCtl& g) {
        EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"All Forms", "Using Report-On",
                                                         RptDlg_Fmt("FS%d only", fs)}));
        // Clicking the text cell makes row 1 current without touching the Sort On mark; Delete
        // acts on the current row.
        g.ClickCell(1, CBannerDlg::kColText);
        d.Press(CBannerDlg::kDel);
        EXPECT_EQ(d.CurrentRow(), 1);
        EXPECT_EQ(d.SortRow(), 2);
        EXPECT_EQ(SortMarks(g), (std::vector<std::string>{"-1", "0"}));
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(n, b);
    ASSERT_EQ(Banner_Count(B(b)), 2);
    EXPECT_EQ(B(b)->sortOn, 2);
    EXPECT_EQ(B(b)->items[1].formSel, fs);
}

TEST_F(BannerDlgTest, CopyingMakesTheNextBannerNamedCopyOf) {
    // Five banners with the source in the middle show that the copy goes to the end as number 6,
    // not next to banner 3.
    for (const char* name : {"A", "B", "Regions", "D", "E"})
        AddBanner(name, {{BANNER_KIND_2D, 1}});
    const int n = Run(BANNER_DLG_COPY, 3, [&](CBannerDlg& d, pui::GridCtl& g) {
        EXPECT_EQ(d.GetItemText(CBannerDlg::kName), "Copy of Regions");
        EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"2D on Q1"}));
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(n, 6);
    EXPECT_EQ(Text(B(6)->name), "Copy of Regions");
    // The source keeps its name, so editing the copy does not write through to the original.
    EXPECT_EQ(Text(B(3)->name), "Regions");
    EXPECT_EQ(UndoText(), "&Undo Banner Copy\tCtrl+Z");
    // Cancel stores nothing.
    EXPECT_EQ(
        Run(BANNER_DLG_COPY, 3, [](CBannerDlg& d, pui::GridCtl&) { d.Press(pui::kIdCancel); }), 0);
    EXPECT_EQ(Banners()->count, 6);
}

// Add and Insert both have to refuse at the limit, each with one beep and one message, so two
// message boxes are scripted.
TEST_F(BannerDlgTest, AFullGridTakesNoMoreRows) {
    const int b =
        AddBanner("Full", std::vector<ITEM_DEF>(size_t(kBannerItemMax), {BANNER_KIND_FILTER}));
    Run(
        BANNER_DLG_EDIT, b,
        [&](CBannerDlg& d, pui::GridCtl& g) {
            const int beeps = pui::BeepCount();
            d.Press(CBannerDlg::kAdd);
            // The text contains the number 100, while the rows are counted with kBannerItemMax; a
            // change of the limit has to reach this string too.
            EXPECT_EQ(script.Last().text,
                      "There are already 100 banner items defined, so no more can be added.");
            g.ClickCell(1, CBannerDlg::kColText);
            d.Press(CBannerDlg::kIns);
            EXPECT_EQ(g.GetRowCount(), kBannerItemMax);
            EXPECT_EQ(pui::BeepCount(), beeps + 2);
            d.Press(pui::kIdCancel);
        },
        2);
}

// The commit tells a header span by its texts: rows that continue a span
// must come back continuing, and a row that ends one ending.
TEST_F(BannerDlgTest, HeaderSpansSurviveTheEditor) {
    // Only item 1 carries the header flag and a text. The three rows after it have neither, which
    // means they continue its span.
    const int b =
        AddBanner("Spans", {{uint32_t(BANNER_KIND_FILTER) | BNI_HEADER1, 0, 0, 0, "Region"},
                            {BANNER_KIND_FILTER},
                            {BANNER_KIND_FILTER},
                            {BANNER_KIND_FILTER}});
    Run(BANNER_DLG_EDIT, b, [&](CBannerDlg& d, pui::GridCtl& g) {
        // Queued from inside the editor's handler, so it is in place before the Labels button
        // opens the second dialog.
        script.Dialog(CBnLblsDlg::kTemplateId, [](pui::TopWnd& w) {
            pui::Dialog& l = *w.AsDialog();
            EXPECT_EQ(l.GetText(), "Item 3: All Forms");
            EXPECT_EQ(l.GetItemText(3974), "End");
            // Row 3 opens as continuing the span, and the neighbouring button offers to end it.
            EXPECT_EQ(l.IsItemChecked(3976), 1);
            l.Press(3974);
            l.Press(pui::kIdOk);
        });
        // The Labels button works on the current row, so row 3 has to be selected first.
        g.ClickCell(3, CBannerDlg::kColText);
        d.Press(CBannerDlg::kLabels);
        d.Press(pui::kIdOk);
    });
    const BANNER* w = B(b);
    ASSERT_EQ(Banner_Count(w), 4);
    std::vector<uint32_t> flags;
    for (int k = 0; k < 4; ++k)
        flags.push_back(w->items[k].flags & BNI_HEADER1);
    // The end of a span is stored as the flag without a text on row 3. Row 4 has no flag and
    // continues that state, so it has no header, while row 2 still finds "Region".
    EXPECT_EQ(flags, (std::vector<uint32_t>{BNI_HEADER1, 0, BNI_HEADER1, 0}));
    EXPECT_EQ(Text(Banner_GetHeaderLabel(w, 1, 2, nullptr, nullptr)), "Region");
    EXPECT_EQ(Text(Banner_GetHeaderLabel(w, 1, 4, nullptr, nullptr)), "(none)");
}

TEST_F(BannerDlgTest, InsertCommandAndTreeEditorReachTheEditor) {
    EXPECT_TRUE(Frame()->QueryCommand(32929).enabled);
    // The command opens the editor modally, so its cancel has to be queued before the command is
    // run.
    script.Cancel(pui::RequestKind::Dialog);
    Frame()->RunCommand(32929);
    // Must be an ASSERT, since the next line reads the first shown window.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].templateId, CBannerDlg::kTemplateId);
    EXPECT_TRUE(Edit_TreeHasEditor(OBJ_BANNER, EDIT_EDIT));
    const int b = AddBanner("Regions", {{BANNER_KIND_FILTER}});
    std::string name;
    OnEditor([&](CBannerDlg& d, pui::GridCtl&) {
        name = d.GetItemText(CBannerDlg::kName);
        d.Press(pui::kIdOk);
    });
    // Tree action 5 copies: the editor opens on the proposed name, and OK leaves two banners in
    // the list.
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_BANNER, 5, b, nullptr, Frame()));
    EXPECT_EQ(name, "Copy of Regions");
    EXPECT_EQ(Banners()->count, 2);
    // Reports locked: no insert.
    ASSERT_TRUE(Proj_SetLock(Proj_Access(Proj_Get()), 3, 1));
    // The same command was enabled at the start of the test, so the lock alone accounts for the
    // change.
    EXPECT_FALSE(Frame()->QueryCommand(32929).enabled);
}

// The dialog edits the item it is given directly, so the test can read i while the dialog is still
// open.
TEST_F(BannerDlgTest, TheItemDialogBinsOnePartInPlace) {
    const int age = AddQ("Age", ScaleOf(SC_NUMBERS));
    BANNER_ITEM& i = Item(BANNER_KIND_2D, ITEM_REF(age));
    script.Dialog(CBnItemDlg::kTemplateId, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetText(), "Item 1 Crosstab Q5: Age");
        EXPECT_TRUE(d.Item(4003).IsShown());
        EXPECT_TRUE(d.Press(4003));
        EXPECT_EQ(d.IsItemChecked(4002), 0);
        EXPECT_EQ(d.IsItemChecked(4003), 1);
        // Choosing number bins writes a width of 1 to the item at once, before OK.
        EXPECT_EQ(i.bins1.bin, 1.0f);
        // An emptied width is refused at OK and the dialog stays open; the second try with 10 goes
        // through.
        d.Item(4004).Type("");
        d.Press(pui::kIdOk);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(script.Last().text, "Must specify a width for each number bin");
        d.Item(4004).Type("10");
        d.Press(CBnItemDlg::kShowEmpty);
        d.Press(pui::kIdOk);
    });
    // Answers the message about the missing width. It may be queued after the dialog's handler
    // because nothing runs until DoModal.
    script.MsgBox(pui::kIdOk);
    CBnItemDlg dlg(Frame(), &i, 1, "Item 1 Crosstab Q5: Age");
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(i.bins1.bin, 10.0f);
    EXPECT_EQ(i.flags & BNI_SHOW_EMPTY, BNI_SHOW_EMPTY);
}

TEST_F(BannerDlgTest, AQuestionWithoutAScaleGetsNoNewRescale) {
    const int q = AddQ("Open", 0);
    BANNER_ITEM& i = Item(BANNER_KIND_3D, 1, ITEM_REF(q));
    // Only this dialog is scripted. Button 3971 must not open a rescale sheet, as there is no
    // scale to build one on.
    script.Dialog(CBnItemDlg::kTemplateId, [&](pui::TopWnd& w) {
        w.Press(3971); // no sheet follows
        w.Press(pui::kIdCancel);
    });
    // The argument 2 selects the outer part, which is the question without a scale, so rescale2 is
    // the field to watch.
    CBnItemDlg dlg(Frame(), &i, 2, "Item 1 3D Outer Q5: Open");
    dlg.DoModal();
    EXPECT_EQ(i.rescale2, 0);
    EXPECT_EQ(script.Pending(), 0u);
}

using LblAct = std::function<void(pui::Dialog&)>;

// One run of the label dialog: the item as stored beforehand, what is done in the dialog, and what
// the item must hold afterwards.
struct LabelCase {
    const char* name;
    uint32_t flags;
    bool firstRow;
    // The level 1 header running in from the rows above, or null when no span is open.
    const char* inherited;
    std::vector<const char*> labels; // stored order: crosstab, outer, filter, h1, h2, h3, column
    LblAct act;
    // Sees the item after the dialog has closed but before its strings are freed.
    std::function<void(const BANNER_ITEM&)> check;
};

TEST_F(BannerDlgTest, LabelOverridesStartEndFreeAndSwitchOff) {
    const LabelCase cases[] = {
        {"row 1 with a header text but no flag opens with it as own",
         BANNER_KIND_FILTER,
         true,
         nullptr,
         {nullptr, nullptr, nullptr, "Top"},
         [](pui::Dialog& d) {
             // With no span open above, there is nothing to continue or end, so the choices read
             // None and Start.
             EXPECT_EQ(d.GetItemText(3974), "None");
             EXPECT_EQ(d.GetItemText(3975), "Start");
             EXPECT_EQ(d.IsItemChecked(3975), 1);
             EXPECT_EQ(d.Rich(3198).GetText(), "Top");
             d.Press(pui::kIdOk);
         },
         [this](const BANNER_ITEM& i) {
             // The stored text alone counted as a start; OK makes that explicit by setting the
             // flag.
             EXPECT_EQ(i.flags & BNI_HEADER1, BNI_HEADER1);
             EXPECT_EQ(Text(i.header[0]), "Top");
         }},
        {"End after a Region header keeps the flag without a text",
         BANNER_KIND_FILTER,
         false,
         "Region",
         {},
         [](pui::Dialog& d) {
             EXPECT_EQ(d.GetItemText(3974), "End");
             EXPECT_EQ(d.IsItemChecked(3976), 1);
             // A continuing row shows the inherited text, although its own header pointer is null.
             EXPECT_EQ(d.Rich(3198).GetText(), "Region");
             d.Press(3974);
             d.Press(pui::kIdOk);
         },
         [this](const BANNER_ITEM& i) {
             // Flag without text is the stored form of an ended span. Dropping the flag as well
             // would let "Region" run on.
             EXPECT_EQ(i.flags & BNI_HEADER1, BNI_HEADER1);
             EXPECT_EQ(Text(i.header[0]), "(none)");
         }},
        {"unchecking the outer override frees it and shows the generated text",
         uint32_t(BANNER_KIND_3D) | BNI_OUTER_LABEL,
         false,
         nullptr,
         {nullptr, "Mine"},
         [this](pui::Dialog& d) {
             EXPECT_EQ(d.Rich(3197).GetText(), "Mine");
             d.Press(CBnLblsDlg::kOuterCheck);
             // The item's outer part is question 2, so without an override the field falls back to
             // that question's label.
             EXPECT_EQ(d.Rich(3197).GetText(), Label(2));
             d.Press(pui::kIdOk);
         },
         [this](const BANNER_ITEM& i) {
             EXPECT_EQ(i.flags & BNI_OUTER_LABEL, 0u);
             EXPECT_EQ(Text(i.outerLabel), "(none)");
         }},
        {"an emptied crosstab override goes off and a typed header stays",
         uint32_t(BANNER_KIND_2D) | BNI_XTAB_LABEL,
         false,
         nullptr,
         {"Own"},
         [](pui::Dialog& d) {
             d.Press(3975);
             d.Rich(3198).Type("Top");
             // An emptied crosstab text is no error: at OK the override is switched off, as the
             // generated label can take its place.
             d.Rich(3202).Type("");
             d.Press(pui::kIdOk);
             EXPECT_TRUE(d.IsEnded());
         },
         [this](const BANNER_ITEM& i) {
             EXPECT_EQ(i.flags & BNI_XTAB_LABEL, 0u);
             EXPECT_EQ(Text(i.xtabLabel), "(none)");
             EXPECT_EQ(i.flags & BNI_HEADER1, BNI_HEADER1);
             EXPECT_EQ(Text(i.header[0]), "Top");
         }},
        {"a column label must not be empty",
         BANNER_KIND_FILTER,
         false,
         nullptr,
         {},
         [this](pui::Dialog& d) {
             // On a filter row the same check box controls the column label, and the outer one is
             // hidden because there is no outer question.
             EXPECT_EQ(d.GetItemText(CBnLblsDlg::kXtabCheck), "Set Column Label");
             EXPECT_FALSE(d.Item(CBnLblsDlg::kOuterCheck).IsShown());
             d.Press(CBnLblsDlg::kXtabCheck);
             // Queued here rather than by the loop, as this is the one case that shows a message
             // box.
             script.MsgBox(pui::kIdOk);
             d.Press(pui::kIdOk);
             // Unlike the crosstab override, an empty column label is refused at OK and the dialog
             // stays open.
             EXPECT_FALSE(d.IsEnded());
             EXPECT_EQ(script.Last().text, "Column needs a label or disable it");
             d.Press(pui::kIdCancel);
         },
         [this](const BANNER_ITEM& i) { EXPECT_EQ(Text(i.colLabel), "(none)"); }},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses slot 0, so the table may be longer than the four items of the fixture.
        used = 0;
        BANNER_ITEM& i = Item(c.flags, 1, 2);
        // The index follows the stored order given at LabelCase::labels; null entries pass through
        // Dup unchanged.
        for (size_t k = 0; k < c.labels.size(); ++k)
            BannerItem_SetLabel(&i, int(k), Dup(c.labels[k]));
        const char* inherited[3] = {c.inherited, nullptr, nullptr};
        script.Dialog(CBnLblsDlg::kTemplateId, [&c](pui::TopWnd& w) {
            c.act(*w.AsDialog());
            // An action that ends with the dialog still open is closed with Escape, so one failed
            // case does not block the rest.
            if (!w.IsEnded()) w.PressKey(pui::kKeyEscape);
        });
        CBnLblsDlg dlg(Frame(), "Item 1: x", &i, nullptr, c.firstRow, inherited);
        dlg.DoModal();
        c.check(i);
        // Freed here because the next case initialises the same slot again and would lose the
        // pointers. TearDown goes over the slot once more, so its strings must be left cleared.
        Banner_FreeItemStrings(&i);
    }
}

} // namespace
