// Texts set at run time show whole: labels widen and wrap, pushing what lies
// below them down and growing their dialog or sheet; what cannot fit shows
// elided with the whole text as its tool tip; the fit check finds the rest.
#include "fixture.h"

#include "platform/base/files.h"
#include "platform/ui/toolwnd.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <functional>

namespace {

using pui::testing::Script;

void LoadFitTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    static const char* kText = R"(
dialog 700 "Fit" 160 80 {
    row { button 702 "Set" w=24 static 701 "" }
    label 705 ""
    label 703 "Below"
    check 704 "Tick"
    buttons { button 1 "OK" default  button 2 "Cancel" }
}
dialog 710 "Fit page" 160 60 {
    label 711 ""
    edit 712 ""
}
dialog 720 "Other page" 160 60 { label 721 "Short" }
dialog 730 "Overlap" 160 90 {
    row { label 731 "Name:" w=30  edit 732 "" }
    group 733 "Kind" { check 734 "Inside the group" }
    button 735 "Covering" at 10 7 20 8
    label 736 "Twin" hidden at 7 9 28 8
    buttons { button 1 "OK" default  button 2 "Cancel" }
}
dialog 740 "Overlap page" 160 60 { label 741 "Top"  edit 742 "" }
dialog 750 "Entries" 200 110 {
    row { label "Numbers:" w=40  combo 751 "" w=40 }
    row { combo 752 "" w=40  button 753 "Go" }
    group 754 "Questionnaire Autonumbers" w=40 { check 755 "On" }
    row { button 756 "Questionnaire Autonumbers" w=30  button 757 "Next" }
    buttons { button 1 "OK" default  button 2 "Cancel" }
}
dialog 770 "Long page" 160 60 {
    label 771 "A page whose own text takes more lines in the dialog font than its place gives"
    edit 772 ""
    edit 773 ""
}
dialog 780 "Crosstab" 260 90 {
    row {
        group 781 "By" { combo 782 ""  edit 783 "" }
        group 784 "Modifiers" w=80 { check 785 "None" }
    }
    buttons { button 1 "OK" default  button 2 "Cancel" }
}
dialog 760 "Columns" 300 90 {
    row {
        column {
            group 761 "Numbering" w=136 { row { label "Numbers:" w=40  combo 762 "" w=80 } }
            group 763 "Other" w=136 { check 764 "On" }
        }
        group 765 "Axis" { edit 766 "" }
    }
    buttons { button 1 "OK" default  button 2 "Cancel" }
}
)";
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(kText, "fit", &err)) << err;
}

class CFit_Dlg : public pui::Dialog {
public:
    CFit_Dlg() : Dialog(700) {}
    std::string state, tick;

protected:
    bool OnInitDialog() override {
        SetItemText(701, state);
        SetItemText(705, "A label that was sized for no text");
        if (!tick.empty()) SetItemText(704, tick);
        return true;
    }
};

const std::string kLong = "Supervisory and Questionnaire Editing:  n/a, and a good deal more text "
                          "that takes several lines in a dialog of this width";

TEST(TextFit, LabelWrapsAndThePlacesBelowMoveDown) {
    LoadFitTemplates();
    Script s;
    CFit_Dlg plain;
    pui::Rect belowBefore, dialogBefore;
    s.Dialog(700, [&](pui::TopWnd& w) {
        belowBefore = w.AsDialog()->Item(703).GetRect();
        dialogBefore = w.GetRect();
        w.Press(pui::kIdOk);
    });
    plain.DoModal();

    CFit_Dlg dlg;
    dlg.state = kLong;
    s.Dialog(700, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        const pui::Rect label = d.Item(701).GetRect(), set = d.Item(702).GetRect();
        // Right of the Set button, within the dialog, it takes lines.
        EXPECT_GE(label.left, set.right);
        EXPECT_LE(label.right, w.GetRect().Width());
        EXPECT_GT(label.Height(), 2 * belowBefore.Height());
        // A label sized for no text widens to show its text on one line.
        EXPECT_EQ(d.Item(705).GetRect().Height(), belowBefore.Height());
        EXPECT_GT(d.Item(705).GetRect().Width(), 4 * belowBefore.Width());
        const int grown = d.Item(703).GetRect().top - belowBefore.top;
        EXPECT_GT(grown, 0);
        EXPECT_EQ(w.GetRect().Height() - dialogBefore.Height(), grown);
        EXPECT_EQ(d.Item(702).GetRect().top, set.top); // beside it: stays
        EXPECT_EQ(d.GetItemText(701), kLong);
        EXPECT_TRUE(pui::FindTextMisfits(w).empty());
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
}

TEST(TextFit, TextsThatCannotFitAreElidedWithTheirWholeTextAsTip) {
    LoadFitTemplates();
    Script s;
    CFit_Dlg dlg;
    dlg.tick = "&Tick this box to keep every answer of every form in the project file as it was";
    s.Dialog(700, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetItemText(704), dlg.tick);
        EXPECT_TRUE(pui::FindTextMisfits(w).empty());
        // A shorter text set later shows whole again.
        d.SetItemText(704, "Tick");
        EXPECT_EQ(d.GetItemText(704), "Tick");
        w.Press(pui::kIdOk);
    });
    dlg.DoModal();
}

class CFitPage : public pui::PropertyPage {
public:
    CFitPage() : PropertyPage(710) {}

protected:
    bool OnInitDialog() override {
        // More lines than the room the page keeps at its bottom.
        SetItemText(711, kLong + "; " + kLong);
        return true;
    }
};

TEST(TextFit, AGrowingPageGrowsItsSheet) {
    LoadFitTemplates();
    Script s;
    CFitPage fit;
    pui::PropertyPage other(720);
    pui::PropertySheet sheet("Fit");
    sheet.AddPage(&other);
    sheet.AddPage(&fit);
    s.Sheet([&](pui::PropertySheet& sh) {
        const pui::Rect okBefore = sh.Item(pui::kIdOk).GetRect();
        ASSERT_TRUE(sh.SetActivePage(1));
        const pui::Rect edit = fit.Item(712).GetRect();
        EXPECT_GT(edit.top, fit.Item(711).GetRect().top + 20);
        EXPECT_GT(sh.Item(pui::kIdOk).GetRect().top, okBefore.top);
        EXPECT_LE(fit.GetRect().Height(), sh.Item(pui::kIdOk).GetRect().top);
        EXPECT_TRUE(pui::FindTextMisfits(sh).empty());
        sh.Press(pui::kIdCancel);
    });
    sheet.DoModal();
}

// A sheet is as large as its largest page with the texts of its template,
// whichever page it opens on: its buttons stay put as the pages are shown.
// A page set in a sheet larger than itself takes its texts' lines from the
// room at its bottom.
TEST(TextFit, ASheetOpensAtOneSizeWhicheverPageShowsFirst) {
    LoadFitTemplates();
    Script s;
    std::vector<pui::Rect> seen;
    for (int start : {0, 1, 0}) {
        SCOPED_TRACE(start);
        pui::PropertyPage other(720), longer(770);
        pui::PropertySheet sheet("Fit");
        sheet.AddPage(&other);
        sheet.AddPage(&longer);
        sheet.SetStartPage(start);
        s.Sheet([&](pui::PropertySheet& sh) {
            const pui::Rect ok = sh.Item(pui::kIdOk).GetRect();
            seen.push_back(ok);
            ASSERT_TRUE(sh.SetActivePage(1 - start));
            EXPECT_EQ(sh.Item(pui::kIdOk).GetRect(), ok);
            EXPECT_LE(longer.Item(773).GetRect().bottom, longer.GetRect().Height());
            EXPECT_TRUE(pui::FindSheetFaults(sh).empty());
            sh.Press(pui::kIdCancel);
        });
        sheet.DoModal();
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
}

// A dialog that fills a combo box once it has hidden what depends on the
// choice, and shows it after.
class CCrosstab_Dlg : public pui::Dialog {
public:
    CCrosstab_Dlg() : Dialog(780) {}

protected:
    bool OnInitDialog() override {
        ShowItem(784, false);
        ShowItem(785, false);
        Item(782).AddString("Q1: How much do you agree that the service was quick?");
        return true;
    }
};

// A combo box that widens takes the boxes of its column along, and what it
// pushes over widens the dialog though it is hidden for now: shown later,
// it lies inside the dialog. The check finds a control cut by the dialog's
// edge.
TEST(TextFit, AWideningComboTakesItsColumnAndMakesRoomForWhatIsHidden) {
    LoadFitTemplates();
    const pui::DialogTemplate* t = pui::FindDialogTemplate(780);
    ASSERT_NE(t, nullptr);
    Script s;
    CCrosstab_Dlg dlg;
    s.Dialog(780, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        const pui::Rect combo = d.Item(782).GetRect();
        EXPECT_GT(combo.Width(), pui::DluToPixels(t->Find(782)->rect).Width());
        EXPECT_EQ(d.Item(783).GetRect().left, combo.left);
        EXPECT_EQ(d.Item(783).GetRect().right, combo.right);
        d.ShowItem(784, true);
        d.ShowItem(785, true);
        EXPECT_TRUE(pui::FindSheetFaults(w).empty());
        EXPECT_TRUE(pui::FindOverlaps(w).empty());
        // Pushed past the edge, it is found.
        const pui::Rect g = d.Item(784).GetRect();
        d.Item(784).Move(pui::Rect{g.left + 40, g.top, g.right + 40, g.bottom});
        const auto found = pui::FindSheetFaults(w);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].rfind("dialog 780: control 784 lies outside its dialog (", 0), 0u)
            << found[0];
        d.Item(784).Move(g);
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
}

// The program's own templates, read from its resource files.
const std::vector<int>& ProgramTemplates() {
    static std::vector<int> ids = [] {
        std::vector<int> out;
        const std::string folder = ZQ_SOURCE_TOP "/resources";
        std::vector<pbase::DirEntry> files;
        EXPECT_TRUE(pbase::ListDir(folder, "*.zqr", files));
        for (const pbase::DirEntry& f : files) {
            std::string text, err;
            EXPECT_TRUE(pbase::ReadFileText(pbase::PathJoin(folder, f.name), text)) << f.name;
            const std::vector<int> before = pui::DialogTemplateIds();
            EXPECT_TRUE(pui::AddResourceText(text, f.name, &err)) << err;
            for (int id : pui::DialogTemplateIds())
                if (std::find(before.begin(), before.end(), id) == before.end()) out.push_back(id);
        }
        return out;
    }();
    return ids;
}

std::string Place(const pui::Rect& r) {
    return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + " at " +
           std::to_string(r.left) + "," + std::to_string(r.top);
}

// Every dialog of the program, built from its template as it stands, shows
// each text whole inside it, and opens at one size: a dialog on its second
// opening as on its first; a sheet that holds it as a page beside a small
// one, whichever of the two it opens on and shows next (its buttons stay
// put).
TEST(TextFit, EveryProgramTemplateShowsItsTextsWholeAtOneSize) {
    LoadFitTemplates();
    const std::vector<int>& ids = ProgramTemplates();
    ASSERT_GT(ids.size(), 200u);
    for (int id : ids) {
        SCOPED_TRACE("dialog " + std::to_string(id) + " of " + pui::FindDialogTemplate(id)->source);
        std::string first;
        for (int opening = 0; opening < 2; ++opening) {
            pui::Dialog d(id);
            ASSERT_TRUE(d.Create());
            for (const pui::TextMisfit& m : pui::FindTextMisfits(d))
                ADD_FAILURE() << "control " << m.controlId << " shows \"" << m.text << "\" cut";
            for (const std::string& f : pui::FindSheetFaults(d))
                ADD_FAILURE() << f;
            for (pui::Control* c : d.Controls())
                if (c->IsShown() && !pui::ToolTipText(*c).empty())
                    ADD_FAILURE() << "control " << c->Id() << " shows \"" << c->GetText()
                                  << "\" cut, with its whole text as its tip ("
                                  << Place(c->GetRect()) << ")";
            if (opening == 0)
                first = Place(d.GetRect());
            else
                EXPECT_EQ(Place(d.GetRect()), first) << "on its second opening";
            d.DestroyWindow();
        }
        std::vector<std::string> oks;
        for (int start : {0, 1}) {
            pui::PropertyPage small(720), page(id);
            pui::PropertySheet sheet("Pages");
            sheet.AddPage(&small);
            sheet.AddPage(&page);
            sheet.SetStartPage(start);
            ASSERT_TRUE(sheet.Create());
            oks.push_back(Place(sheet.Item(pui::kIdOk).GetRect()));
            ASSERT_TRUE(sheet.SetActivePage(1 - start));
            EXPECT_EQ(Place(sheet.Item(pui::kIdOk).GetRect()), oks.back())
                << "OK as page " << 1 - start << " is shown";
            sheet.DestroyWindow();
        }
        EXPECT_EQ(oks[1], oks[0]) << "OK of the sheet opened on the other page";
    }
}

TEST(TextFit, TheCheckNamesTheDialogTheControlAndTheText) {
    LoadFitTemplates();
    Script s;
    CFit_Dlg dlg;
    s.Dialog(700, [&](pui::TopWnd& w) {
        // Past the fitting: the label squeezed back to a sliver.
        pui::Control& c = w.AsDialog()->Item(703);
        pui::Rect r = c.GetRect();
        c.Move(pui::Rect{r.left, r.top, r.left + 3, r.bottom});
        const auto misfits = pui::FindTextMisfits(w);
        ASSERT_EQ(misfits.size(), 1u);
        EXPECT_EQ(misfits[0].dialogId, 700);
        EXPECT_EQ(misfits[0].controlId, 703);
        EXPECT_EQ(misfits[0].text, "Below");
        w.Press(pui::kIdOk);
    });
    EXPECT_NONFATAL_FAILURE(dlg.DoModal(), "dialog 700, control 703");
}

// Entries set at run time in combo boxes, and template texts in a group's
// caption and a push button that are too long for them in the dialog font.
class CEntries_Dlg : public pui::Dialog {
public:
    CEntries_Dlg() : Dialog(750) {}

protected:
    bool OnInitDialog() override {
        for (int id : {751, 752})
            for (const char* e : {"None", "Questionnaire Autonumbers"})
                Item(id).AddString(e);
        Item(752).SetCurSel(1);
        return true;
    }
};

const std::string kEntry = "Questionnaire Autonumbers";

// Each control widens up to its neighbour on the right, or the dialog's
// margin, to show its text whole; one that cannot shows it cut with the whole
// text as its tip (a combo box: the chosen entry, while it is cut).
TEST(TextFit, ComboBoxesButtonsAndGroupCaptionsShowTheirTextsWhole) {
    LoadFitTemplates();
    const pui::DialogTemplate* t = pui::FindDialogTemplate(750);
    ASSERT_NE(t, nullptr);
    auto templateWidth = [t](int id) { return pui::DluToPixels(t->Find(id)->rect).Width(); };
    Script s;
    CEntries_Dlg dlg;
    s.Dialog(750, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_TRUE(pui::FindTextMisfits(w).empty());
        struct Case {
            int id;
            bool widens; // else it shows cut, with a tip
        };
        for (const Case& c :
             {Case{751, true}, Case{752, false}, Case{754, true}, Case{756, false}}) {
            SCOPED_TRACE(c.id);
            const pui::Rect r = d.Item(c.id).GetRect();
            if (c.widens) {
                EXPECT_GT(r.Width(), templateWidth(c.id) + 10);
                EXPECT_EQ(pui::ToolTipText(d.Item(c.id)), "");
            } else {
                EXPECT_EQ(pui::ToolTipText(d.Item(c.id)), kEntry);
            }
        }
        EXPECT_LT(d.Item(752).GetRect().right, d.Item(753).GetRect().left);
        EXPECT_LT(d.Item(756).GetRect().right, d.Item(757).GetRect().left);
        EXPECT_EQ(d.GetItemText(754), kEntry);
        EXPECT_EQ(d.GetItemText(756), kEntry);
        // The cut box's tip follows the chosen entry.
        d.Item(752).Choose(0);
        EXPECT_EQ(pui::ToolTipText(d.Item(752)), "");
        // An entry that comes later widens its box again.
        const int before = d.Item(751).GetRect().Width();
        d.Item(751).AddString("Questionnaire Autonumbers and Tile Numbers");
        EXPECT_GT(d.Item(751).GetRect().Width(), before);
        EXPECT_TRUE(pui::FindTextMisfits(w).empty());
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
}

// The check measures a combo box against its widest entry, whichever is
// chosen.
TEST(TextFit, TheCheckMeasuresACombosWidestEntry) {
    LoadFitTemplates();
    Script s;
    CEntries_Dlg dlg;
    s.Dialog(750, [&](pui::TopWnd& w) {
        pui::Control& c = w.AsDialog()->Item(751);
        c.SetCurSel(0);
        pui::Rect r = c.GetRect();
        c.Move(pui::Rect{r.left, r.top, r.left + 40, r.bottom});
        const auto misfits = pui::FindTextMisfits(w);
        ASSERT_EQ(misfits.size(), 1u);
        EXPECT_EQ(misfits[0].controlId, 751);
        EXPECT_EQ(misfits[0].text, kEntry);
        w.Press(pui::kIdOk);
    });
    EXPECT_NONFATAL_FAILURE(dlg.DoModal(), "dialog 750, control 751");
}

class CColumns_Dlg : public pui::Dialog {
public:
    CColumns_Dlg() : Dialog(760) {}

protected:
    bool OnInitDialog() override {
        Item(762).AddString("Numbers of the question");
        return true;
    }
};

// An entry a little too wide for its box, as the wider font makes it, takes
// the room from the dialog: its groups and the others of their column widen
// alike, what stands on their right moves over, and the dialog widens.
TEST(TextFit, AComboABitTooNarrowWidensItsColumnAndItsDialog) {
    LoadFitTemplates();
    const pui::DialogTemplate* t = pui::FindDialogTemplate(760);
    ASSERT_NE(t, nullptr);
    auto placed = [t](int id) { return pui::DluToPixels(t->Find(id)->rect); };
    Script s;
    CColumns_Dlg dlg;
    s.Dialog(760, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        const int grown = d.Item(761).GetRect().Width() - placed(761).Width();
        EXPECT_GT(grown, 0);
        EXPECT_EQ(d.Item(763).GetRect().Width() - placed(763).Width(), grown);
        EXPECT_EQ(d.Item(765).GetRect().left - placed(765).left, grown);
        EXPECT_EQ(w.GetRect().Width() - pui::DluToPixelsX(t->width), grown);
        EXPECT_EQ(pui::ToolTipText(d.Item(762)), "");
        EXPECT_TRUE(pui::FindTextMisfits(w).empty());
        EXPECT_TRUE(pui::FindOverlaps(w).empty());
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
}

// A dialog that hides or moves its controls at run time.
class COverlap_Dlg : public pui::Dialog {
public:
    COverlap_Dlg() : Dialog(730) {}
    std::function<void(pui::Dialog&)> init;

protected:
    bool OnInitDialog() override {
        if (init) init(*this);
        return true;
    }
};

// The check fails on two visible controls that overlap, a text covered by a
// button among them, but not on a group box around its controls nor on a
// hidden control; a button the user cannot see whole fails it too.
TEST(TextFit, TheCheckFindsOverlappingControls) {
    LoadFitTemplates();
    Script s;
    {
        COverlap_Dlg dlg;
        s.Dialog(730, [&](pui::TopWnd& w) {
            const auto found = pui::FindOverlaps(w);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(
                found[0].rfind("dialog 730: control 731 \"Name:\" and control 735 overlap (", 0),
                0u)
                << found[0];
            w.AsDialog()->Item(735).Show(false);
            w.Press(pui::kIdOk);
        });
        EXPECT_NONFATAL_FAILURE(dlg.DoModal(),
                                "dialog 730: control 731 \"Name:\" and control 735 overlap (");
    }
    {
        // Hidden, the covering button is no fault; shown again, the twin
        // label stacked on the first is one.
        COverlap_Dlg dlg;
        dlg.init = [](pui::Dialog& d) { d.Item(735).Show(false); };
        s.Dialog(730, [&](pui::TopWnd& w) {
            EXPECT_TRUE(pui::FindOverlaps(w).empty());
            w.AsDialog()->Item(736).Show(true);
            w.Press(pui::kIdOk);
        });
        EXPECT_NONFATAL_FAILURE(dlg.DoModal(),
                                "control 731 \"Name:\" and control 736 \"Twin\" overlap (");
    }
    {
        // A page whose control was pushed below the page, over OK.
        pui::PropertyPage page(740);
        pui::PropertySheet sheet("Overlap");
        sheet.AddPage(&page);
        s.Sheet([&](pui::PropertySheet& sh) {
            EXPECT_TRUE(pui::FindSheetFaults(sh).empty());
            pui::Control& edit = page.Item(742);
            const pui::Rect r = edit.GetRect();
            const int down = sh.Item(pui::kIdOk).GetRect().top - r.top;
            edit.Move(pui::Rect{r.left, r.top + down, r.right, r.bottom + down});
            sh.Press(pui::kIdCancel);
        });
        EXPECT_NONFATAL_FAILURE(sheet.DoModal(), "dialog 740: control 742 lies outside its page");
    }
}

} // namespace
