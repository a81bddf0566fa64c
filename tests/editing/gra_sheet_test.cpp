/*
 * Drives the property sheet that edits page and in-line graphics the way a user would and checks
 * what ends up in the tiles. A test places graphics, selects them and hands a lambda to the
 * script; the lambda runs once the sheet opens, sets controls and presses a button. After the
 * sheet has closed, the test fetches the tile again and compares its stored values, mostly in
 * twips, 1440 to the inch. Answers to message boxes and file dialogs have to be queued before the
 * click that brings them up.
 */
#include "editing/gra_sheet.h"
#include "editing_fixture.h"
#include "appstate/intl.h"
#include "render/gfx_layout.h"
#include "project/picture.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"

#include <functional>

namespace {

using SheetAct = std::function<void(pui::PropertySheet&)>;

constexpr int kAuto = TILE_AUTO;

struct GraSheetTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        List()->activeDoc = 1;
        Doc()->viewMode = 1;
        // Numbers typed in the tests are inches with a decimal point, and the expected values rest
        // on that: "0.5" becomes 720 twips.
        INTL_LOCALE us;
        us.metric = false;
        us.decimal = '.';
        Intl_LoadSettings(&inches, &us);
        Intl_SetCurrent(&inches);
        Paper({});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // Graphics() without checking it for null.
        ASSERT_NE(Doc()->pageGraphics, nullptr);
    }
    void TearDown() override {
        // The current settings were given as the address of a member of this fixture, so they are
        // taken back before the fixture goes away.
        Intl_SetCurrent(nullptr);
        EditingTest::TearDown();
    }
    INTL_SETTINGS inches;
    Script script;

    TILE_LIST* Graphics() { return Doc()->pageGraphics; }
    // Appends a page graphic of the kind at (x, y) on page 1 and selects it.
    int AddGraphic(int kind, int x = 1440, int y = 1440, const char* text = nullptr) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
        Tile_SetGraphicKind(&r, kind);
        if (text) Tile_SetGraphicText(&r, text);
        // OK refuses a box that has neither lines nor a background color, so boxes start out with
        // an outline and can pass in the tests about other settings.
        if (kind == GFX_BOX) Tile_SetOutline(&r, 2, 0);
        // Two inches wide and half an inch high: the default position gives left 1440, top 1440,
        // right 4320 and bottom 2160.
        Tile_SetPos(&r, 1, x, y, x + 2880, y + 720);
        // Tile numbers start at 1, so count + 1 appends. In an empty list the first graphic
        // becomes 1 and the next 2, the numbers the tests pass to Select and Ref.
        const int n = Tile_Insert(Graphics(), &r, Graphics()->count + 1, 1, nullptr, 1, 1, 1);
        EXPECT_GT(n, 0);
        return n;
    }
    // The ref is returned by value, but its graphic pointer leads to the stored graphic.
    // PictureFileAndSizing changes the sizing through it, and the next sheet shows the change.
    TILE_REF Ref(int n) {
        TILE_REF r{};
        Tile_GetRef(Graphics(), &r, n, nullptr);
        return r;
    }
    TILE_REF BodyRef(int n) {
        TILE_REF r{};
        Tile_GetRef(Doc()->body, &r, n, Store());
        return r;
    }
    void Select(std::initializer_list<int> tiles) {
        // Clearing first makes the given numbers the whole selection; otherwise the graphic that
        // AddGraphic selected last would stay in it.
        Tile_ClearSel(Graphics(), 1);
        for (int t : tiles)
            Tile_Select(Graphics(), t, 0, 1);
    }
    // Edits the selected page graphics (mode 2) or inserts one (mode 1).
    void RunPage(int mode, SheetAct act) {
        // The act has to be queued before the call below, since that call opens the sheet and the
        // act is what closes it again.
        script.Sheet(std::move(act));
        Gra_RunPageSheet(Frame(), mode == 1 ? "Place New Page Graphic" : "Edit Page Graphic", mode,
                         mode == 1);
    }
    // An in-line graphic of the kind as the only tile of a web questionnaire
    // (pixels) or a paper one, selected for an edit.
    void Inline(int kind, bool web) {
        if (web) Screen({{0}});
        else Paper({{0}});
        // In-line graphics are edited in view mode 2, page graphics in the mode 1 that SetUp sets.
        Doc()->viewMode = 2;
        TILE_REF r = BodyRef(1);
        Tile_SetGraphicKind(&r, kind);
        Tile_ClearSel(Doc()->body, 1);
        Tile_Select(Doc()->body, 1, 0, 1);
    }
    // Edits in mode 2 with both flags false. The report test needs mode 1 and a true first flag,
    // so it calls Gra_RunInlineSheet itself.
    void RunInline(SheetAct act) {
        script.Sheet(std::move(act));
        Gra_RunInlineSheet(Frame(), "Edit Inline Text/Graphic", 2, false, false);
    }
    static pui::Dialog& Page(pui::PropertySheet& s, int i) { return *s.GetPage(i); }
    // Joins the captions in page order, as in "Text,Tile", so one comparison checks the number,
    // the order and the kind of the pages.
    static std::string Captions(pui::PropertySheet& s) {
        std::string c;
        for (int i = 0; i < s.GetPageCount(); ++i)
            c += (i ? "," : "") + s.GetPage(i)->Caption();
        return c;
    }
    // Types into a box of the active page.
    static void Set(pui::PropertySheet& s, int id, const std::string& text) {
        // The same id can occur on two pages: 2557 is a line weight on the content page and on the
        // Tile page. Which one gets the text depends on the active page, so a test must activate
        // the right page first.
        pui::Control& c = s.GetActivePage()->Item(id);
        c.SetText(text);
    }
    std::string LastText() { return script.Shown().empty() ? "" : script.Last().text; }
    // Presses OK expecting a refusal: its message text, the sheet left open.
    std::string Refused(pui::PropertySheet& s) {
        script.MsgBox(pui::kIdOk);
        // Comparing the count before and after keeps an older message from passing for a new one.
        // If OK brings up nothing, the result is empty and the caller's comparison fails.
        const size_t before = script.Shown().size();
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        return script.Shown().size() > before ? LastText() : "";
    }
    // No answer is queued here, so a caller that expects a question on OK queues its own first, as
    // BlankInAnInlineTextAsks does.
    bool Passes(pui::PropertySheet& s) {
        s.Press(pui::kIdOk);
        return s.IsEnded();
    }
};

// ---- Pages ----

TEST_F(GraSheetTest, PagesFollowTheGraphicKind) {
    // Differing kinds: only the Tile page.
    AddGraphic(GFX_TEXT);
    AddGraphic(GFX_LINE);
    Select({1, 2});
    RunPage(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "Tile");
        s.Press(pui::kIdCancel);
    });
    // One kind: its content page, then the Tile page; a change of the
    // content type replaces the content page.
    Select({1});
    RunPage(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "Text,Tile");
        EXPECT_TRUE(Page(s, 0).Item(2543).Click());
        EXPECT_EQ(Captions(s), "Line,Tile");
        // Page 0 is looked up again after the click, because the click put another page there; a
        // reference taken earlier would still mean the Text page.
        EXPECT_EQ(Page(s, 0).IsItemChecked(2543), 1);
        EXPECT_FALSE(Page(s, 0).Item(2540).IsShown()); // web answers: pixels only
        s.Press(pui::kIdCancel);
    });
    TILE_REF r = Ref(1);
    EXPECT_EQ(Gfx_Kind(r.graphic), GFX_TEXT); // cancelled
    // A web answer summary shows only its page; raw HTML drops the Tile page.
    Inline(GFX_ANS_SUMMARY, true);
    RunInline([&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "Web Answer Summary");
        EXPECT_TRUE(Page(s, 0).Item(2545).Click());
        EXPECT_EQ(Captions(s), "Text,Tile");
        EXPECT_TRUE(Page(s, 0).Item(4443).IsShown());
        // Item 4443 is a toggle: this click turns raw HTML on, which also hides 4444, and the
        // click further down turns it off and brings the Tile page back.
        EXPECT_TRUE(Page(s, 0).Item(4443).Click());
        EXPECT_EQ(Captions(s), "Text");
        EXPECT_FALSE(Page(s, 0).Item(4444).IsShown());
        EXPECT_TRUE(Page(s, 0).Item(4443).Click());
        EXPECT_EQ(Captions(s), "Text,Tile");
        s.Press(pui::kIdCancel);
    });
}

TEST_F(GraSheetTest, ReopeningTheSameSelectionReturnsToThePage) {
    AddGraphic(GFX_BOX);
    AddGraphic(GFX_BOX);
    // Both graphics are boxes and have the same pages, so a different page at reopening can only
    // come from the changed selection.
    Select({1});
    RunPage(2, [&](pui::PropertySheet& s) {
        EXPECT_TRUE(s.SetActivePage(1));
        EXPECT_TRUE(Passes(s));
    });
    RunPage(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), 1);
        s.Press(pui::kIdCancel);
    });
    Select({2});
    RunPage(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), 0);
        s.Press(pui::kIdCancel);
    });
}

// ---- Tile page ----

TEST_F(GraSheetTest, TilePositionAndSize) {
    AddGraphic(GFX_BOX, 2880, 1440);
    Select({1});
    // "0.0007" inches is 1.008 twips, which rounds to 1. With width and height both 0 the message
    // names Height, so the height is checked first; the last case leaves the height empty to reach
    // the width.
    struct Case {
        const char* x;
        const char* w;
        const char* h;
        const char* refused; // the name in the message, or null
    } cases[] = {
        {"0.0007", "", "", "X Position"}, // 1 twip
        {"1", "0", "0", "Height"},
        {"1", "0", "", "Width"},
    };
    for (const Case& c : cases) {
        RunPage(2, [&](pui::PropertySheet& s) {
            s.SetActivePage(1);
            Set(s, 2575, c.x);
            Set(s, 2574, c.w);
            Set(s, 2572, c.h);
            EXPECT_EQ(Refused(s),
                      std::string("Cannot use setting for ") + c.refused + ".  Please correct.");
            EXPECT_EQ(script.Last().caption, "Tile Dimensions");
            // Cancel leaves the graphic untouched, so the next case and the move below start from
            // the same position.
            s.Press(pui::kIdCancel);
        });
    }
    // An empty X keeps the graphic where it is; Y moves it, keeping its height.
    TILE_POS was{};
    TILE_REF w = Ref(1);
    Tile_GetPos(&w, &was);
    RunPage(2, [&](pui::PropertySheet& s) {
        s.SetActivePage(1);
        Set(s, 2575, "");
        // Two inches put the top at 2880. The bottom has to follow by the same distance, which the
        // last check compares with the height measured before.
        Set(s, 2577, "2");
        EXPECT_TRUE(Passes(s));
    });
    TILE_POS pos{};
    TILE_REF r = Ref(1);
    Tile_GetPos(&r, &pos);
    EXPECT_EQ(pos.left, 2880);
    EXPECT_EQ(pos.right, was.right);
    EXPECT_EQ(pos.top, 2880);
    EXPECT_EQ(pos.bottom - pos.top, was.bottom - was.top);
}

TEST_F(GraSheetTest, PageRadiosStoreThePageCodes) {
    AddGraphic(GFX_BOX);
    Select({1});
    // The graphic starts on page 1 and keeps the result of each case, so the order matters: the
    // stored code changes every time, 1 to 0, -1, -3, -4, -5 and back to 1. With 3465 first, its
    // case would pass even if nothing were stored.
    const std::pair<int, int> cases[] = {{3467, 0}, {2703, -1}, {2705, -3},
                                         {2706, -4}, {2707, -5}, {3465, 1}};
    for (auto [radio, code] : cases) {
        RunPage(2, [&](pui::PropertySheet& s) {
            s.SetActivePage(1);
            EXPECT_TRUE(s.GetActivePage()->Item(radio).Click());
            EXPECT_TRUE(Passes(s));
        });
        TILE_POS pos{};
        TILE_REF r = Ref(1);
        Tile_GetPos(&r, &pos);
        EXPECT_EQ(pos.page, code) << radio;
    }
}

TEST_F(GraSheetTest, OutlineChecks) {
    AddGraphic(GFX_TEXT, 1440, 1440, "Hello");
    Select({1});
    struct Case {
        int kind; // radio
        const char* width;
        const char* inset;
        bool sides;
        const char* refused;
    } cases[] = {
        {2596, "0.5", "1", true, nullptr},
        {2596, "18", "auto", true, nullptr},
        {2596, "0.4", "", true, "Line weight must be between 0.5 and 18 points"},
        {2596, "18.5", "", true, "Line weight must be between 0.5 and 18 points"},
        {2596, "1", "1.01",  true,
         "Edge space must be Auto or blank, or greater than 0 and less than or equal 1 inch"},
        {2595, "1", "", false, "No edge line(s) selected.  Please pick one or more."},
    };
    for (const Case& c : cases) {
        RunPage(2, [&](pui::PropertySheet& s) {
            s.SetActivePage(1);
            pui::Dialog& t = *s.GetActivePage();
            EXPECT_TRUE(t.Item(c.kind).Click());
            // The side boxes are touched only for radio 2595, where the lines are picked one by
            // one; clearing all four leaves no line to draw.
            if (c.kind == 2595)
                for (int id : {2597, 3441, 3442, 3443})
                    t.CheckItem(id, c.sides ? 1 : 0);
            Set(s, 2557, c.width);
            Set(s, 2555, c.inset);
            if (c.refused) {
                EXPECT_EQ(Refused(s), c.refused) << c.width << " " << c.inset;
                EXPECT_EQ(script.Last().caption, "Outline");
                s.Press(pui::kIdCancel);
            } else {
                EXPECT_TRUE(Passes(s)) << c.width;
            }
        });
    }
    TILE_REF r = Ref(1);
    EXPECT_EQ(Tile_GetOutline(&r, 0), 2);
    // The refused cases were cancelled, so the last accepted one remains: 18 points at 20 twips
    // each are 360.
    EXPECT_EQ(Tile_GetLineWidth(&r, 0), 360);
    // 100 pixels pass as edge space of an in-line text of a web questionnaire.
    Inline(GFX_TEXT, true);
    RunInline([&](pui::PropertySheet& s) {
        s.SetActivePage(1);
        EXPECT_TRUE(s.GetActivePage()->Item(2596).Click());
        Set(s, 2555, "100");
        EXPECT_TRUE(Passes(s)) << LastText();
    });
    r = BodyRef(1);
    // A pixel counts as 15 twips, so 100 pixels give 1500. That is more than the one inch, 1440
    // twips, at which the page graphic's edge space ends.
    EXPECT_EQ(Tile_GetInset(&r, 0), 1500);
}

// ---- Text page ----

TEST_F(GraSheetTest, RawHtmlBalance) {
    // A "<" between quotes is text and opens no tag, so this string is balanced.
    EXPECT_EQ(Gra_HtmlImbalance("<b>x</b> \"a<\""), "");
    EXPECT_EQ(Gra_HtmlImbalance("<b x"), "tag <>");
    EXPECT_EQ(Gra_HtmlImbalance("say \"hi"), "string \"\"");
    // The open quote swallows the ">", so the string and the tag are both left open and both are
    // named.
    EXPECT_EQ(Gra_HtmlImbalance("<a href=\"x>"), "string \"\" and tag <>");
    Inline(GFX_TEXT, true);
    RunInline([&](pui::PropertySheet& s) {
        s.SetActivePage(0);
        pui::Dialog& t = Page(s, 0);
        EXPECT_TRUE(t.Item(4443).Click());
        Set(s, 2501, "<b bold");
        // The result of Gra_HtmlImbalance, here "tag <>", stands in the middle of the message.
        EXPECT_EQ(Refused(s), "HTML has unbalanced tag <> sets.  Please correct to save.");
        Set(s, 2501, "<b>bold</b>");
        EXPECT_TRUE(Passes(s));
    });
    TILE_REF r = BodyRef(1);
    EXPECT_STREQ(r.graphic->text, "<b>bold</b>");
    EXPECT_TRUE(r.graphic->flags & GFX_WEB_PLAIN);
}

TEST_F(GraSheetTest, IndentsAndLength) {
    AddGraphic(GFX_TEXT, 1440, 1440, "Hello");
    Select({1});
    RunPage(2, [&](pui::PropertySheet& s) {
        pui::Dialog& t = Page(s, 0);
        Set(s, 2582, "0");
        EXPECT_TRUE(t.Item(3569).Click());
        Set(s, 3570, "0.5");
        Set(s, 2580, "auto");
        EXPECT_TRUE(Passes(s)) << LastText();
    });
    TILE_REF r = Ref(1);
    EXPECT_EQ(r.graphic->leftIndent, 720);
    EXPECT_EQ(r.graphic->firstIndent, -720);
    EXPECT_EQ(r.graphic->picWidth, kAuto);
    RunPage(2, [&](pui::PropertySheet& s) {
        pui::Dialog& t = Page(s, 0);
        EXPECT_EQ(t.GetItemText(2582), "0");
        EXPECT_EQ(t.GetItemText(3570), "0.5");
        EXPECT_EQ(t.IsItemChecked(3569), 1);
        // The first line cannot stand left of 0.
        Set(s, 2582, "-0.5");
        EXPECT_EQ(Refused(s), "Combined indents value is not usable.");
        // The indent is put right again so that the text length is the one setting left to refuse;
        // 0.068 x 1440 is 97.92, rounded to 98 twips.
        Set(s, 2582, "0");
        Set(s, 2580, "0.068"); // 98 twips
        EXPECT_EQ(Refused(s), "Text length value is not usable.");
        s.Press(pui::kIdCancel);
    });
}

TEST_F(GraSheetTest, AlignmentPlacesTheContentsAlongTheAngle) {
    AddGraphic(GFX_TEXT, 1440, 1440, "Up");
    Select({1});
    RunPage(2, [&](pui::PropertySheet& s) {
        pui::Dialog& t = Page(s, 0);
        EXPECT_TRUE(t.Item(2591).Click()); // 90
        EXPECT_TRUE(t.Item(2507).Click()); // right
        EXPECT_TRUE(Passes(s));
    });
    TILE_REF r = Ref(1);
    // Angles are stored in tenths of a degree. At 90 degrees the choice of right alignment ends up
    // in the vertical alignment of the tile, here as 0.
    EXPECT_EQ(r.graphic->angle, 900);
    EXPECT_EQ(Tile_GetVAlign(&r, 0), 0);
}

TEST_F(GraSheetTest, BlankInAnInlineTextAsks) {
    Inline(GFX_TEXT, false);
    TILE_REF r = BodyRef(1);
    Tile_SetGraphicText(&r, "Name: ____");
    RunInline([&](pui::PropertySheet& s) {
        // Even while the content type changes, the question comes.
        script.MsgBox(pui::kIdNo);
        // Answering No stops the change of type, so the Text page stays. Answering Yes at OK below
        // accepts the blank, and the text keeps its underscores.
        EXPECT_TRUE(Page(s, 0).Item(2539).Click());
        EXPECT_EQ(Captions(s), "Text,Tile");
        EXPECT_EQ(script.Last().caption, "In-line Graphic");
        script.MsgBox(pui::kIdYes);
        EXPECT_TRUE(Passes(s));
    });
    r = BodyRef(1);
    EXPECT_NE(std::string(r.graphic->text ? r.graphic->text : "").find("____"), std::string::npos);
}

// ---- Picture page ----

// A 2 x 2 24-bit BMP file.
void WriteBmp(const std::string& path) {
    // Appends the low n bytes of x, lowest first, as BMP fields are stored: 70 in four bytes
    // becomes 70, 0, 0, 0.
    auto le = [](std::vector<uint8_t>& v, uint32_t x, int n) {
        for (int i = 0; i < n; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    };
    std::vector<uint8_t> b = {'B', 'M'};
    // File size: 14 bytes of file header, 40 of info header and 16 of pixels. The pixels start at
    // 54, after the two headers.
    le(b, 70, 4);
    le(b, 0, 4);
    le(b, 54, 4);
    le(b, 40, 4);
    le(b, 2, 4);
    le(b, 2, 4);
    le(b, 1, 2);
    le(b, 24, 2);
    le(b, 0, 4);
    le(b, 16, 4);
    // 2835 pixels per meter are about 72 per inch, across and down.
    le(b, 2835, 4);
    le(b, 2835, 4);
    le(b, 0, 4);
    le(b, 0, 4);
    for (int row = 0; row < 2; ++row) {
        for (int px = 0; px < 2; ++px) {
            // Pixels are stored blue, green, red, so each one is pure red.
            b.push_back(0);
            b.push_back(0);
            b.push_back(255);
        }
        // Rows are padded to a multiple of four bytes: two pixels take 6, and two more make 8,
        // which gives the 16 for both rows.
        b.push_back(0);
        b.push_back(0);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                std::streamsize(b.size()));
}

TEST_F(GraSheetTest, PictureFileAndSizing) {
    const std::string good = std::string(App_GetDataDir()) + "/red.bmp";
    const std::string bad = std::string(App_GetDataDir()) + "/bad.bmp";
    WriteBmp(good);
    // The file begins with the BMP signature but has no usable header after it, so a check of the
    // first two bytes alone would not catch it.
    std::ofstream(bad, std::ios::binary) << "BM this is no picture at all";
    AddGraphic(GFX_PICTURE);
    Select({1});
    RunPage(2, [&](pui::PropertySheet& s) {
        pui::Dialog& p = Page(s, 0);
        EXPECT_EQ(p.GetItemText(4122), "No picture");
        script.OpenFile(good);
        EXPECT_TRUE(p.Item(3342).Click());
        EXPECT_EQ(p.GetItemText(4122), "Preview at 100% size:");
        EXPECT_EQ(p.GetItemText(3728), "File: red.bmp");
        // Kept to show that the failed load below leaves the size alone, and later not compared
        // with a fixed number.
        const std::string width = p.GetItemText(2529);
        EXPECT_EQ(width.rfind("Width ", 0), 0u) << width;
        // A damaged file leaves the picture in place.
        script.OpenFile(bad);
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(p.Item(3342).Click());
        EXPECT_EQ(p.GetItemText(2529), width);
        EXPECT_EQ(p.GetItemText(3728), "File: red.bmp");
        // Percent up to 10000.
        EXPECT_EQ(p.GetItemText(2518), "100");
        Set(s, 2518, "10001");
        EXPECT_EQ(Refused(s), "Unable to use the Width % setting.  Please correct it.");
        EXPECT_EQ(script.Last().caption, "Picture Size");
        Set(s, 2518, "10000");
        EXPECT_TRUE(Passes(s));
    });
    TILE_REF r = Ref(1);
    ASSERT_GT(r.graphic->picNum, 0);
    PICTURE* pic = Pic_Get(Pic_ProjectList(), r.graphic->picNum);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(r.graphic->sizing, 0);
    // 10000 percent is a hundred times the picture's own width.
    EXPECT_EQ(r.graphic->picWidth, pic->widthTw * 100);
    // Fit to Tile with an automatic size, then Dimensions: the image's size.
    r.graphic->sizing = 2;
    // Written straight into the stored graphic, without a sheet. An automatic size holds no number
    // to show, so choosing Dimensions has to fill in the picture's own width.
    r.graphic->picWidth = r.graphic->picHeight = kAuto;
    RunPage(2, [&](pui::PropertySheet& s) {
        pui::Dialog& p = Page(s, 0);
        EXPECT_EQ(p.IsItemChecked(2534), 1);
        EXPECT_FALSE(p.Item(2518).IsEnabled());
        EXPECT_TRUE(p.Item(2517).Click());
        EXPECT_EQ("Width " + p.GetItemText(2518), p.GetItemText(2529));
        EXPECT_TRUE(Passes(s));
    });
    r = Ref(1);
    EXPECT_EQ(r.graphic->sizing, 1);
    EXPECT_EQ(r.graphic->picWidth, pic->widthTw);
    // Web questionnaires take pictures only from files.
    Inline(GFX_PICTURE, true);
    RunInline([&](pui::PropertySheet& s) {
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Page(s, 0).Item(3327).Click());
        EXPECT_EQ(LastText(), "Pictures used in HTML documents must be referenced by file name.");
        s.Press(pui::kIdCancel);
    });
}

// ---- Line and box pages ----

TEST_F(GraSheetTest, LineWeightAndInvisibleBox) {
    AddGraphic(GFX_LINE);
    AddGraphic(GFX_BOX);
    // A line graphic may be thinner than a tile outline, which refuses 0.4 points. The accepted
    // 0.4 is stored as 8 twips and is still there after the refused 18.1, since that run is
    // cancelled.
    for (auto [weight, ok] : {std::pair{"0.4", true}, std::pair{"18.1", false}}) {
        Select({1});
        RunPage(2, [&](pui::PropertySheet& s) {
            Set(s, 2557, weight);
            Set(s, 2580, "2");
            if (ok) {
                EXPECT_TRUE(Passes(s));
            } else {
                EXPECT_EQ(Refused(s), "Line weight value is not usable.");
                s.Press(pui::kIdCancel);
            }
        });
    }
    TILE_REF r = Ref(1);
    EXPECT_EQ(Tile_GetLineWidth(&r, 0), 8);
    Select({2});
    r = Ref(2);
    Tile_SetOutline(&r, 0, 0);
    // White counts as no background color, so without lines nothing of the box would show.
    // 0xFFFFFE below differs by one and is enough to pass.
    Tile_SetBackColor(&r, 0xFFFFFF, 0, 1);
    RunPage(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(Refused(s), "Box will be invisible since no lines or background color set.");
        s.Press(pui::kIdCancel);
    });
    Tile_SetBackColor(&r, 0xFFFFFE, 0, 1);
    RunPage(2, [&](pui::PropertySheet& s) { EXPECT_TRUE(Passes(s)); });
}

// ---- Commit ----

TEST_F(GraSheetTest, InsertSelectsTheNewGraphic) {
    RunPage(1, [&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "Text,Tile");
        Set(s, 2501, "New text");
        // The sheet for a new page graphic is closed with Finish, while the edit sheets close with
        // OK.
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_TRUE(s.IsEnded());
    });
    ASSERT_EQ(Graphics()->count, 1);
    EXPECT_EQ(Graphics()->selCount, 1);
    TILE_REF r = Ref(1);
    EXPECT_NE(std::string(r.graphic->text ? r.graphic->text : "").find("New text"),
              std::string::npos);
    char undo[64] = "";
    Undo_UndoMenuText(Undo_GetStack(), undo);
    // The menu text holds more than the name of the action, so it is searched and not compared
    // whole.
    EXPECT_NE(std::string(undo).find("Graphic Insert"), std::string::npos) << undo;
}

TEST_F(GraSheetTest, EditOfSeveralChangesOnlyWhatWasSet) {
    for (int i = 0; i < 3; ++i)
        AddGraphic(GFX_BOX, 1440 * (i + 1), 1440);
    TILE_REF a = Ref(1);
    // Gives one of the three a different background, so the sheet has no common value to show and
    // must leave each graphic its own.
    Tile_SetBackColor(&a, 0x0000FF, 0, 1);
    Select({1, 2, 3});
    RunPage(2, [&](pui::PropertySheet& s) {
        pui::Dialog& b = Page(s, 0);
        EXPECT_FALSE(b.Item(2552).IsEnabled()); // the backgrounds differ
        EXPECT_TRUE(b.Item(2596).Click());
        Set(s, 2557, "2");
        s.SetActivePage(1);
        // The left edges are 1440, 2880 and 4320. Differing values show as an empty box, and an
        // empty box on OK changes nothing.
        EXPECT_EQ(s.GetActivePage()->GetItemText(2575), "");
        EXPECT_TRUE(Passes(s));
    });
    for (int i = 1; i <= 3; ++i) {
        TILE_REF r = Ref(i);
        TILE_POS pos{};
        Tile_GetPos(&r, &pos);
        EXPECT_EQ(pos.left, 1440 * i);
        EXPECT_EQ(Tile_GetOutline(&r, 0), 2);
        // Two points at 20 twips each, set in all three graphics.
        EXPECT_EQ(Tile_GetLineWidth(&r, 0), 40);
        EXPECT_EQ(Tile_GetBackColor(&r, 0) == 0x0000FFu, i == 1);
    }
}

} // namespace

TEST_F(GraSheetTest, ReportInlineGraphicsGoThroughTheFigureEditSet) {
    int rpt = 0;
    // Document numbers start at 1 and the list ends at the first null. If there are several
    // reports the last one is taken; if there is none, one is added below.
    for (int n = 1; Proj_GetDoc(List(), n); ++n)
        if (Doc_Kind(Proj_GetDoc(List(), n)) == DOC_RPT) rpt = n;
    if (!rpt) rpt = DocList_AddNewDoc(List(), DOC_RPT, "Report", 0);
    ASSERT_GT(rpt, 0);
    List()->activeDoc = int16_t(rpt);
    DOCUMENT* d = Proj_GetDoc(List(), rpt);
    d->viewMode = 2;
    // The report may already hold tiles, so the counts are compared with this one.
    const int before = d->body->count;
    script.Sheet([&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "Text,Tile");
        Set(s, 2501, "Report note");
        EXPECT_TRUE(Passes(s));
    });
    Gra_RunInlineSheet(Frame(), "Insert Inline Text/Graphic", 1, true, false);
    ASSERT_EQ(d->body->count, before + 1);
    int mode = 0;
    // The insert leaves the new graphic selected. That gives its number here and makes it the
    // target of the edit run below.
    const int at = Tile_GetNthSel(d->body, 1, &mode, nullptr);
    ASSERT_GT(at, 0);
    TILE_REF r{};
    Tile_GetRef(d->body, &r, at, nullptr);
    ASSERT_EQ(Tile_GetKind(&r), TILE_KIND_RPT_GRAPHIC);
    ASSERT_NE(r.graphic, nullptr);
    EXPECT_NE(std::string(r.graphic->text ? r.graphic->text : "").find("Report note"),
              std::string::npos);
    char undo[64] = "";
    Undo_UndoMenuText(Undo_GetStack(), undo);
    EXPECT_NE(std::string(undo).find("Graphic Insert"), std::string::npos) << undo;

    // Editing the selected graphic changes it in place.
    script.Sheet([&](pui::PropertySheet& s) {
        Set(s, 2501, "Changed note");
        EXPECT_TRUE(Passes(s));
    });
    Gra_RunInlineSheet(Frame(), "Edit Inline Text/Graphic", 2, true, false);
    // An unchanged count shows that the edit did not add a second graphic; the ref is then fetched
    // again to read the tile as it is after the edit.
    EXPECT_EQ(d->body->count, before + 1);
    Tile_GetRef(d->body, &r, at, nullptr);
    ASSERT_EQ(Tile_GetKind(&r), TILE_KIND_RPT_GRAPHIC);
    EXPECT_NE(std::string(r.graphic->text ? r.graphic->text : "").find("Changed note"),
              std::string::npos);
}
