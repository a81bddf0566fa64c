/*
 * Works the header and footer pages of the Document Properties sheet, and the cell dialog opened
 * from them, by scripted user actions. A test fills the document's band records, opens the sheet
 * through Edit and compares the controls with the sheet's working copy, reached through Work.
 * Boxes, file choices and nested dialogs are queued on the shared script before the click that
 * raises them. Where a test ends in Cancel, stored results are read inside the callback; the one
 * that presses OK also reads the document afterwards.
 */
#include "web_look_fixture.h"

#include "platform/ui/toolwnd.h"
#include "publish_ui/hdrftr_cell.h"

namespace {

// Ids are unique only within one dialog: 4939 is kCells on the band page and kPadTop in the cell
// dialog, and 4940 is kHtml and kPadLeft.
enum : int {
    kNone = 4938,
    kCells = 4939,
    kHtml = 4940,
    kHtmlBox = 4956,
    kWeight = 4994,
    kHeight = 4954,
    kSpaceAbove = 4955,
    kBarStyle = 4790,
    kBarSample = 4927,
    kBelow = 4943,
    kInRight = 3388,
    kFullBox = 2640,
    kRightBox = 2643,
    kFullEdit = 4944,
    kRightEdit = 3318,
    // Cell dialog
    kClearCell = 4935,
    kTextCell = 4934,
    kPictureCell = 4936,
    kRich = 4933,
    kFile = 4946,
    kNote = 4945,
    kWidth = 4937,
    kKeep = 4961,
    kPadTop = 4939,
    kPadBottom = 4941,
    kPadLeft = 4940,
    kPadRight = 4942,
};

struct HdrFtrTest : WebLookTest {
    void SetUp() override {
        // The base must run first: it sets images and creates the folder that Bar writes into.
        WebLookTest::SetUp();
        Bar("default");
    }
    // A progress-bar set of the five pictures, 12 pixels high but those given
    // (a negative height leaves the picture out).
    void Bar(const std::string& name, const std::map<std::string, int>& heights = {}) {
        for (const char* part : {"start", "done", "slider", "togo", "end"}) {
            const auto h = heights.find(part);
            if (h != heights.end() && h->second < 0) continue;
            Picture(images + "wxpb_" + name + "_" + part + ".gif", 6,
                    h == heights.end() ? 12 : h->second);
        }
    }
    WEB_HDRFTR* Header() { return Web()->header; }
    WEB_HDRFTR* Footer() { return Web()->footer; }
    void TextCell(WEB_HDRFTR_CELL* c, const char* text) { HdrFtr_SetTextCell(c, 3, 0, 0, text); }
    static int UsedPictures() {
        // Picture numbers start at 1, so the loop includes count. Entries without PIC_USED are
        // left out, which makes the result differ from the list's length.
        int n = 0;
        for (int i = 1; i <= Pic_ProjectList()->count; ++i)
            n += (Pic_Get(Pic_ProjectList(), i)->flags & PIC_USED) ? 1 : 0;
        return n;
    }
    static std::string Padding(const WEB_HDRFTR_CELL& c) {
        return std::to_string(c.pad[0]) + "," + std::to_string(c.pad[1]) + "," +
               std::to_string(c.pad[2]) + "," + std::to_string(c.pad[3]);
    }
};

// The low two bits of flags hold the band's kind: 0 none, 1 cells, 2 passthrough HTML. The header
// starts with 3, outside these; the footer is none but still carries other fields and a cell text.
TEST_F(HdrFtrTest, RecordsAreNormalisedWhenThePagesOpen) {
    Header()->flags = (Header()->flags & ~3u) | 3u; // read as none
    Footer()->flags = (Footer()->flags & ~3u) | (2u << 3) | (2u << 8);
    TextCell(Footer()->cells[1], "Left");
    std::snprintf(Footer()->style, 52, "kept");
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& h = Show(s, "Header");
        EXPECT_EQ(h.Item(kNone).GetCheck(), 1);
        EXPECT_FALSE(h.Item(kHeight).IsShown());
        pui::Dialog& f = Show(s, "Footer");
        EXPECT_EQ(f.Item(kNone).GetCheck(), 1);
        s.Press(pui::kIdCancel);
    });
    // The working copy was normalised; the document keeps its records.
    EXPECT_EQ(Footer()->flags & 3u, 0u);
    // A band without contents loses its cells, background and locations;
    // a header keeps its progress style and label.
    Footer()->flags = (Footer()->flags & ~0x7FFu) | (2u << 3) | (2u << 8);
    // The mask 0x7FF clears bits 0 to 10, the kind among them, so the band is none. The three-bit
    // field at bit 5 is the progress bar's place, and 2 there means in the right cell.
    Header()->flags = (Header()->flags & ~0x7FFu) | (2u << 3) | (2u << 5);
    TextCell(Header()->cells[0], "Title");
    std::snprintf(Header()->label, 101, "Done so far");
    Edit([&](pui::PropertySheet& s) {
        Show(s, "Header");
        WEB_HDRFTR* h = Work(s)->qstnr->web->header;
        EXPECT_EQ(h->flags & (3u << 3), 0u);
        EXPECT_EQ(h->cells[0]->flags & 7u, 0u);
        EXPECT_EQ(h->cells[0]->text, nullptr);
        EXPECT_STREQ(h->style, "default");
        EXPECT_STREQ(h->label, "Done so far");
        Show(s, "Footer");
        WEB_HDRFTR* f = Work(s)->qstnr->web->footer;
        EXPECT_EQ(f->flags & (7u << 8), 0u);
        EXPECT_EQ(f->flags & (3u << 3), 0u);
        // With a null expectation EXPECT_STREQ passes only if the text is null too; an empty
        // string would fail.
        EXPECT_STREQ(f->cells[1]->text, nullptr);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(HdrFtrTest, NumbersFallBackWhenThePageIsLeft) {
    struct CASE {
        const char* height;
        int stored;
    };
    // Bad input gives a fixed 20, not the last good value: "(7)" comes after "12.6", which stored
    // 13, and still yields 20. Fractions are rounded, and the comma in "1,000" is read as a
    // thousands separator.
    const CASE cases[] = {{"auto", 20}, {"", 20},     {"AUTO", 20}, {"-4", 20},
                          {"x1", 20},   {"12.6", 13}, {"(7)", 20},  {"1,000", 1000}};
    Header()->flags |= 1u;
    Header()->lineWeight = 0;
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Header");
        WEB_HDRFTR* h = Work(s)->qstnr->web->header;
        EXPECT_EQ(p.GetItemText(kWeight), "1");
        EXPECT_EQ(h->lineWeight, 1);
        for (const CASE& c : cases) {
            p.SetItemText(kHeight, c.height);
            // Leaving the page moves the typed text into the record. It has to succeed for bad
            // numbers too, since they are replaced and not refused.
            ASSERT_TRUE(Leaves(s));
            EXPECT_EQ(h->bandHeight, c.stored) << c.height;
        }
        p.SetItemText(kWeight, "0");
        p.SetItemText(kSpaceAbove, "-3");
        ASSERT_TRUE(Leaves(s));
        EXPECT_EQ(h->lineWeight, 1);
        EXPECT_EQ(h->spaces[0], 0);
        p.SetItemText(kSpaceAbove, "4.5");
        p.Item(kHtml).Click();
        EXPECT_TRUE(p.Item(kHtmlBox).IsShown());
        EXPECT_FALSE(p.Item(kHeight).IsShown());
        p.SetItemText(kHtmlBox, "<b>Our own</b>");
        ASSERT_TRUE(Leaves(s));
        s.Press(pui::kIdOk);
    });
    // Passthrough HTML is kept as the author wrote it.
    EXPECT_STREQ(Header()->html, "<b>Our own</b>");
    EXPECT_EQ(Header()->flags & 3u, 2u);
}

TEST_F(HdrFtrTest, ProgressBarSampleAndTheRightCellRule) {
    Bar("noslider", {{"slider", -1}});
    Bar("tall", {{"togo", 13}});
    // The bar is placed in the right cell (2) while that cell, cells[3], holds text. Opening the
    // page therefore moves the bar to 1, below, and disables the right cell choice.
    Header()->flags = (Header()->flags & ~(7u << 5)) | 1u | (2u << 5);
    TextCell(Header()->cells[3], "Right");
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Header");
        WEB_HDRFTR* h = Work(s)->qstnr->web->header;
        EXPECT_EQ((h->flags >> 5) & 7u, 1u);
        EXPECT_EQ(p.Item(kBelow).GetCheck(), 1);
        EXPECT_FALSE(p.Item(kInRight).IsEnabled());
        EXPECT_EQ(Rows(p, kBarStyle)[0], "<pick one>");
        // start, done, slider, togo, end
        CWebPicBox& bar = Box(p, kBarSample);
        ASSERT_EQ(bar.Pieces().size(), 5u);
        EXPECT_EQ(bar.Pieces()[1].image.width, 49);
        EXPECT_TRUE(p.Item(kBarStyle).ChooseText("noslider"));
        ASSERT_EQ(bar.Pieces().size(), 4u);
        // Without a slider the pieces are start, done, togo and end, so index 2 is togo. Its file
        // is 6 pixels wide; the sample stretches it to 31.
        EXPECT_EQ(bar.Pieces()[2].image.width, 31);
        // One part 13 pixels high among parts of 12 is enough for the sample to show a message in
        // place of the bar.
        EXPECT_TRUE(p.Item(kBarStyle).ChooseText("tall"));
        EXPECT_EQ(bar.Message(), "invalid togo image");
        EXPECT_TRUE(p.Item(kBarStyle).ChooseText("<pick one>"));
        EXPECT_EQ(h->style[0], 0);
        EXPECT_EQ((h->flags >> 5) & 7u, 0u);
        EXPECT_FALSE(p.Item(kBelow).IsEnabled());
        // Clearing the right cell frees its place on the next activation.
        EXPECT_TRUE(p.Item(kBarStyle).ChooseText("default"));
        script.Dialog(1446, [](pui::TopWnd& w) {
            w.AsDialog()->Item(kClearCell).Click();
            w.Press(pui::kIdOk);
        });
        EXPECT_TRUE(p.Item(kRightEdit).Click());
        EXPECT_TRUE(p.Item(kInRight).IsEnabled());
        EXPECT_TRUE(p.Item(kInRight).Click());
        EXPECT_EQ((h->flags >> 5) & 7u, 2u);
        s.Press(pui::kIdCancel);
    });
}

// ---- The cell dialog ----

// The text box made in place of the template's placeholder takes the clicks
// on it (nothing of the layout stands over it).
TEST_F(HdrFtrTest, TheCellsTextBoxTakesTheFocus) {
    Header()->flags |= 1u;
    TextCell(Header()->cells[0], "Old title");
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Header");
        script.Dialog(1446, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            pui::RichCtl& rich = d.Rich(kRich);
            ASSERT_TRUE(rich.IsShown());
            // The centre and a point 4 pixels in from the bottom left corner are probed, so a
            // control covering the box at either place is caught.
            const pui::Rect r = rich.GetRect();
            EXPECT_EQ(pui::ControlAt(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2), &rich);
            EXPECT_EQ(pui::ControlAt(d, r.left + 4, r.bottom - 4), &rich);
            d.Press(pui::kIdCancel);
        });
        EXPECT_TRUE(p.Item(kFullEdit).Click());
        s.Press(pui::kIdCancel);
    });
}

TEST_F(HdrFtrTest, CellDialogChecksAndStoresOnlyOnOk) {
    Header()->flags |= 1u;
    TextCell(Header()->cells[0], "Old title");
    Picture(root + "/docs/logo.gif", 40, 20);
    const int pictures = UsedPictures();
    Edit([&](pui::PropertySheet& s) {
        pui::Dialog& p = Show(s, "Header");
        WEB_HDRFTR_CELL* cell = Work(s)->qstnr->web->header->cells[0];
        EXPECT_EQ(Box(p, kFullBox).Message(), "Old title");
        EXPECT_TRUE(Box(p, kFullBox).White());
        // An empty text is refused and the cell keeps its text.
        script.Dialog(1446, [&](pui::TopWnd& w) {
            // The cast gives access to Working(), the dialog's own copy of the cell, so paddings
            // can be read before OK stores them.
            auto& d = static_cast<CHdrFtrCell_WX31&>(*w.AsDialog());
            EXPECT_EQ(d.GetText(), "Header Full-Width Cell");
            d.Rich(kRich).SetText("   ");
            script.MsgBox(pui::kIdOk);
            d.Press(pui::kIdOk);
            EXPECT_EQ(LastText(), "There is no text for this cell.  Either enter some or "
                                  "switch to Clear cell before saving.");
            EXPECT_EQ(script.Last().caption, "Header");
            // Text to picture and back sets the paddings.
            EXPECT_EQ(Padding(d.Working()), "8,4,8,4");
            d.Item(kPictureCell).Click();
            EXPECT_EQ(Padding(d.Working()), "0,0,0,0");
            EXPECT_EQ(d.GetItemText(kPadLeft), "0");
            d.Item(kTextCell).Click();
            EXPECT_EQ(Padding(d.Working()), "8,4,8,4");
            d.Press(pui::kIdCancel);
        });
        EXPECT_TRUE(p.Item(kFullEdit).Click());
        EXPECT_STREQ(cell->text, "Old title");
        // A picture cell: width without "Keep proportions", paddings in
        // their order, then one picture stored by the mended OK.
        script.Dialog(1446, [&](pui::TopWnd& w) {
            auto& d = static_cast<CHdrFtrCell_WX31&>(*w.AsDialog());
            d.Item(kPictureCell).Click();
            script.OpenFile(root + "/docs/logo.gif");
            d.Item(kFile).Click();
            EXPECT_EQ(d.GetItemText(kNote), "Picture file 40 pixels wide by 20 high.");
            // Queues the box before pressing OK and checks that the dialog stays open, so the
            // caller can correct the field and press again.
            auto refused = [&] {
                script.MsgBox(pui::kIdOk);
                d.Press(pui::kIdOk);
                EXPECT_FALSE(d.IsEnded());
                return LastText();
            };
            d.Item(kKeep).Click();
            d.SetItemText(kWidth, "");
            EXPECT_EQ(refused(), "The width for this cell is not usable.");
            // The first click turned proportions off, which made a width necessary. This one turns
            // them on again, so the empty width is accepted and stored as 0.
            d.Item(kKeep).Click();
            d.SetItemText(kWidth, "");
            const struct {
                int id;
                const char* fault;
            } pads[] = {{kPadTop, "The top padding is not 0 to 63 pixels."},
                        {kPadBottom, "The bottom padding is not 0 to 63 pixels."},
                        {kPadLeft, "The left padding is not 0 to 63 pixels."},
                        {kPadRight, "The right padding is not 0 to 63 pixels."}};
            for (const auto& pad : pads)
                d.SetItemText(pad.id, "64");
            // All four boxes hold 64, one over the limit, but a press reports one fault. Top is
            // named first; once it is 63 the next press names bottom, then left, then right. The
            // table must therefore stay in the dialog's checking order.
            for (const auto& pad : pads) {
                EXPECT_EQ(refused(), pad.fault);
                d.SetItemText(pad.id, "63");
            }
            d.Press(pui::kIdOk);
            EXPECT_TRUE(d.IsEnded());
        });
        EXPECT_TRUE(p.Item(kFullEdit).Click());
        EXPECT_EQ(cell->flags & 7u, 2u);
        EXPECT_EQ(cell->width, 0);
        EXPECT_EQ(cell->text, nullptr);
        EXPECT_EQ(Padding(*cell), "63,63,63,63");
        EXPECT_EQ(cell->height, 0);
        ASSERT_GT(cell->picture, 0);
        EXPECT_EQ(WebPic_FileName(Pic_Get(Pic_ProjectList(), cell->picture)), "logo.gif");
        ASSERT_EQ(Box(p, kFullBox).Pieces().size(), 1u);
        // The stored width is 0, yet the sample has the picture at its own 40 pixels.
        EXPECT_EQ(Box(p, kFullBox).Pieces()[0].image.width, 40);
        s.Press(pui::kIdCancel);
    });
    // Five refused presses of OK precede the accepted one in the picture dialog, and still just
    // one picture is added. It stays marked as used even though the sheet was cancelled.
    EXPECT_EQ(UsedPictures(), pictures + 1);
}

} // namespace
