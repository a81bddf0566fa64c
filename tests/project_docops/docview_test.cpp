// Document view and settings helpers: view modes, scrolling to the
// selection, report decimals and refresh flags, automatic numbering, the
// kiosk frame, widths, the current selection's items and the view registry.
#include "docops_fixture.h"

#include "platform/base/codec.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/kiosk.h"
#include "project/websettings.h"
#include "tiles/tile_access.h"
#include "tiles/tile_select.h"

namespace {

// Checks the view side of documents: which view modes are accepted, where scrolling to the
// selection ends, how report, numbering and kiosk settings are packed, and which items the current
// selection names. The fixture makes document 1 a questionnaire, 2 a report with the RPT_EXSUMM
// flag and 3 a plain report, and the tests address them by those numbers. Scroll tests replace the
// view rectangle and scroll range hooks with fixed figures, so positions can be worked out by
// hand. Blocks the tests hang on a list by hand come from the utility's allocator through Alloc.
void* Alloc(int n) {
    void* b = nullptr;
    MORVELL_UTIL::Registered()->ShoAlloc(&b, n);
    return b;
}

class DocViewTest : public DocOpsTest {
protected:
    void SetUp() override {
        DocOpsTest::SetUp();
        AddDoc(DOC_QSTNR, "Q");
        AddDoc(DOC_RPT, "Executive Summary");
        Doc(2)->rpt->flags |= RPT_EXSUMM;
        AddDoc(DOC_RPT, "Custom");
    }
};

TEST_F(DocViewTest, ViewModeCommand) {
    DOCUMENT* q = Doc(1);
    Doc_NewWebSettings(q);
    q->viewMode = 0;
    // The counter is not reset between tests, so the checks use the difference from here.
    const int beeps = pui::BeepCount();
    // Page-graphic editing of a web questionnaire beeps and changes nothing.
    Doc_SetViewModeCmd(q, 1);
    EXPECT_EQ(q->viewMode, 0);
    EXPECT_EQ(pui::BeepCount() - beeps, 1);
    EXPECT_FALSE(Proj_IsChanged(0));
    Doc_SetViewModeCmd(q, 2);
    EXPECT_EQ(q->viewMode, 2);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
    // The generated report takes only the preview.
    Doc(2)->viewMode = 0;
    Doc_SetViewModeCmd(Doc(2), 2);
    EXPECT_EQ(Doc(2)->viewMode, 0);
    EXPECT_EQ(pui::BeepCount() - beeps, 2);
    // The plain report takes mode 1, so the refusals above depend on the document and not on the
    // mode alone.
    Doc_SetViewModeCmd(Doc(3), 1);
    EXPECT_EQ(Doc(3)->viewMode, 1);
    // The setter below the command reports a mode it does not know as an error, where the command
    // beeps.
    EXPECT_EQ(Doc_SetViewMode(q, 3, 1), 0xD005);
    Clear();
}

TEST_F(DocViewTest, ModeAndRefreshOfFileNewsReports) {
    EXPECT_EQ(Doc_SetViewMode(Doc(3), 0, 1), 0);
    EXPECT_EQ(Doc(3)->viewMode, 0);
    // The generated report does not take mode 1. The call still returns 0, and the mode reads 2
    // afterwards.
    EXPECT_EQ(Doc_SetViewModeCmd(Doc(2), 1), 0);
    EXPECT_EQ(Doc(2)->viewMode, 2);
    Doc_SetExSummRefresh(Doc(2), 1);
    EXPECT_EQ(Doc(2)->rpt->flags & RPT_EXSUMM_REFRESH, RPT_EXSUMM_REFRESH);
}

TEST_F(DocViewTest, LastPageViewMode) {
    DOCUMENT* d = Doc(3);
    d->viewMode = 1;
    d->lastPageViewMode = 2;
    Doc_SetViewMode(d, 0, 1);
    // Leaving mode 1 for mode 0 records 1 as the last page view.
    EXPECT_EQ(d->lastPageViewMode, 1);
    d->lastPageViewMode = 1;
    Doc_SetViewMode(d, 2, 0);
    // Leaving mode 0 records nothing, so the earlier 1 survives.
    EXPECT_EQ(d->lastPageViewMode, 1);
    EXPECT_EQ(d->viewMode, 2);
    // Two changes give one redraw: the first call passed 1 as its last argument, the second passed
    // 0.
    EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_INVALIDATE), 1);
}

// Puts a view of 100 by 100 units over document 1, at ten twips to the unit, with one question
// tile that each test places and selects.
class ScrollTest : public DocViewTest {
protected:
    // Static, because the hook lambda has no capture through which to reach the fixture. It
    // outlives a test, so SetUp sets it again.
    static inline int rangeMax = 1000;
    void SetUp() override {
        DocViewTest::SetUp();
        DOC_FORMAT_HOOKS h = DocFmt_Hooks();
        h.clientRect = [](const DOCUMENT* d, DOC_VIEW_RECT* r) {
            *r = {d->xScroll, d->yScroll, d->xScroll + 100, d->yScroll + 100};
            return true;
        };
        h.scrollRange = [](const DOCUMENT*, int, int* min, int* max) {
            *min = 0;
            *max = rangeMax;
            return true;
        };
        DocFmt_SetHooks(&h);
        rangeMax = 1000;
        d = Doc(1);
        d->viewFlags |= DOC_VIEW_LAID_OUT;
        d->xDiv = d->yDiv = 10;
        d->xStep = d->yStep = 1;
        d->rowPitch = 2000;
        d->xScroll = d->yScroll = 0;
        AddQstTile(1, 0);
    }
    // Places the selected tile on page 1 (twips).
    void Place(int top, int bottom, int left = 0, int right = 400) {
        TILE_REF r;
        Tile_GetRef(d->body, &r, 1, s);
        Tile_SetPos(&r, 1, left, top, right, bottom);
        // Drops any earlier selection first, leaving tile 1 as the one selected.
        Tile_ClearSel(d->body, 1);
        Tile_Select(d->body, 1, 0, 1);
    }
    DOCUMENT* d = nullptr;
};

TEST_F(ScrollTest, BringsTheSelectionIntoSight) {
    // The tiles are in twips and the scroll positions in units of ten. Top 1000 and bottom 1400
    // are units 100 to 140; a view 100 high shows the bottom edge from position 40. Top 700 and
    // bottom 1500 are 70 to 150, whose middle half, 90 to 130, reaches into the view 0 to 100, so
    // nothing moves.
    struct Case {
        int top, bottom, startY;
        int wantY;
    } cases[] = {
        {1000, 1400, 0, 40},     // below: its bottom to the view's bottom
        {700, 1500, 0, 0},       // its middle half is in sight: no scroll
        {3000, 3400, 500, 300},  // above: its top to the view's top
        {20000, 30000, 0, 1000}, // beyond the range: the range's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        d->yScroll = int16_t(c.startY);
        Place(c.top, c.bottom);
        Doc_ScrollToSelection(d);
        EXPECT_EQ(d->yScroll, c.wantY);
        // The tile spans units 0 to 40 across, well inside the view, so the horizontal position
        // has no reason to change.
        EXPECT_EQ(d->xScroll, 0);
    }
    // A range of 6 units or less always shows its minimum.
    rangeMax = 6;
    d->yScroll = 3;
    Place(1000, 1400);
    Doc_ScrollToSelection(d);
    // Without the rule for small ranges, the wanted position 40 would be cut to 6, not 0.
    EXPECT_EQ(d->yScroll, 0);
}

TEST_F(ScrollTest, OnlyLaidOutInlineViews) {
    Place(1000, 1400);
    d->viewMode = 3;
    EXPECT_EQ(Doc_ScrollToSelection(d), 0xD011);
    Clear();
    d->viewMode = 2;
    d->viewFlags &= ~DOC_VIEW_LAID_OUT;
    // A view that is not laid out gives no error and does not scroll; one redraw request is logged
    // in its place.
    Doc_ScrollToSelection(d);
    EXPECT_EQ(d->yScroll, 0);
    EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_INVALIDATE), 1);
    // The bracket scrolls the active document when asked.
    d->viewFlags |= DOC_VIEW_LAID_OUT;
    l->activeDoc = 1;
    // The last argument of the end asks for the scroll. The result is 40, as for the same tile in
    // the test above.
    Proj_EndUpdate(l, Proj_BeginUpdate(l), nullptr, 1);
    EXPECT_EQ(d->yScroll, 40);
}

TEST_F(ScrollTest, ScrollBarsOfAllViews) {
    d->viewWnd = reinterpret_cast<void*>(1);
    d->xScroll = 3;
    d->yScroll = 7;
    Doc(3)->viewWnd = reinterpret_cast<void*>(2); // not laid out
    DocList_UpdateScrollBars(l);
    std::vector<std::vector<int>> seen;
    for (int i = 0; i < DocFmt_LogCount(); i++) {
        const DOCFMT_ENTRY* e = DocFmt_LogEntry(i);
        if (e->what == DOCFMT_SCROLL)
            seen.push_back({e->doc, e->list, e->first, e->last, e->count});
    }
    // Each axis logs its range first, with -1 as count, and then its position, with -1 as range.
    // Axis 0 has position 3 and axis 1 has 7. Document 3 adds nothing, as it is not laid out.
    EXPECT_EQ(seen,
              (std::vector<std::vector<int>>{
                  {1, 0, 0, 1000, -1}, {1, 0, -1, -1, 3}, {1, 1, 0, 1000, -1}, {1, 1, -1, -1, 7}}));
    EXPECT_EQ(Doc_HasView(l, 1), 1);
    EXPECT_EQ(Doc_HasView(l, 2), 0);
    // A document number past the end is answered with 0 and leaves no error, or TearDown would
    // fail.
    EXPECT_EQ(Doc_HasView(l, 9), 0);
}

TEST_F(DocViewTest, ReportDecimals) {
    DOCUMENT* r = Doc(3);
    // The value -1 means that there is no setting to read: here the document is not a report, and
    // below the report has no decimals of its own.
    EXPECT_EQ(Doc_RptCountDecimals(Doc(1)), -1);
    EXPECT_EQ(Doc_RptPercentDecimals(r), -1);
    Doc_SetRptPercentDecimals(r, 5, 1);
    EXPECT_EQ(Doc_RptPercentDecimals(r), 5);
    // Out of range: the own flag is set, the value kept.
    Doc_SetRptPercentDecimals(r, 9, 1);
    EXPECT_EQ(Doc_RptPercentDecimals(r), 5);
    // The count field is two bits wide, so 4 does not fit and the stored 0 stays.
    Doc_SetRptCountDecimals(r, 4, 1);
    EXPECT_EQ(Doc_RptCountDecimals(r), 0);
    Doc_SetRptCountDecimals(r, 3, 1);
    Doc_SetRptStatDecimals(r, 7, 1);
    // Counts sit in bits 10 and 11, percents in 12 to 14 and statistics in 15 to 17. Reading all
    // three shows that setting one leaves its neighbours alone.
    EXPECT_EQ((r->rpt->flags >> 10) & 3, 3u);
    EXPECT_EQ((r->rpt->flags >> 12) & 7, 5u);
    EXPECT_EQ((r->rpt->flags >> 15) & 7, 7u);
    Doc_SetRptStatDecimals(r, 2, 0);
    // With the own flag off the getter gives -1, whatever number was passed.
    EXPECT_EQ(Doc_RptStatDecimals(r), -1);
}

TEST_F(DocViewTest, GeneratedReportRefresh) {
    AddTile(2, TILE_KIND_FIG_TEXT);
    // Takes the mark made by adding the tile, so the one logged below comes from switching the
    // refresh on.
    FormatAll();
    Doc_SetExSummRefresh(Doc(2), 1);
    EXPECT_EQ(Doc(2)->rpt->flags & RPT_EXSUMM_REFRESH, RPT_EXSUMM_REFRESH);
    Fmt_FormatDocs(l, nullptr, 0, 0);
    EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_TILES), 1);
    Doc_SetExSummRefresh(Doc(2), 0);
    EXPECT_EQ(Doc(2)->rpt->flags & RPT_EXSUMM_REFRESH, 0u);
    // This report does not take the data table refresh, and the call is refused under its own
    // source.
    EXPECT_EQ(Doc_SetDataTableRefresh(Doc(2), 1), 0xD005);
    EXPECT_EQ(TopSrc(), 0x52EE);
    Clear();
}

TEST_F(DocViewTest, AutoNumbering) {
    DOCUMENT* q = Doc(1);
    const int starts[3] = {3, 1, 2};
    Doc_SetAutoNum(q, 2, nullptr, 1, -32767, 360, 0, starts, 1);
    // The second call rewrites the same block, which is why this pointer is still good for the
    // checks after it.
    const AUTONUM* a = q->autoNum;
    EXPECT_STREQ(a->styleName, "I:\tI-B:\tI-B-3:");
    EXPECT_STREQ(a->level[1], "\xFF\xD3\x0C-\xFF\xD3\x0E:  ");
    EXPECT_EQ(a->flags & 0xF, AUTONUM_HANG | AUTONUM_ON);
    EXPECT_EQ(a->indent[1], 360);
    EXPECT_EQ(a->start[0], 3);
    const char* custom[3] = {"#\xFF\xD3\x0B  ", "", "a-very-long-level-text-of-more-than-thirty"};
    // Style -1 takes the level texts from the caller, sets the custom flag and empties the style
    // name.
    Doc_SetAutoNum(q, -1, custom, 0, 0, 0, 1, starts, 0);
    EXPECT_EQ(a->flags & 0xF, AUTONUM_CUSTOM | AUTONUM_CUMULATIVE);
    EXPECT_STREQ(a->styleName, "");
    EXPECT_STREQ(a->level[0], custom[0]);
    // The text has 42 characters and is cut to 30.
    EXPECT_EQ(std::strlen(a->level[2]), 30u);
    Doc_SetAutoNum(Doc(3), 0, nullptr, 0, 0, 0, 0, starts, 1);
    EXPECT_STREQ(Doc(3)->autoNum->level[0], "Figure \xFF\xD3\x0B:  ");
    // ShoFree needs the address of a pointer, and packed fields are read through a copy. The field
    // is then set to null by hand, so the freed block is not reached again.
    void* held = Doc(3)->autoNum;
    Util().ShoFree(&held);
    Doc(3)->autoNum = nullptr;
    // A document without a numbering block gets an error; the call does not make a new block.
    EXPECT_EQ(Doc_SetAutoNum(Doc(3), 0, nullptr, 0, 0, 0, 0, starts, 1), 0xD001);
    EXPECT_EQ(TopSrc(), 0x5235);
    Clear();
}

TEST_F(DocViewTest, KioskFrame) {
    KIOSK_SETTINGS* k = nullptr;
    Kiosk_NewSettings(&k, 1);
    struct Case {
        int type, large, width, height;
        uint32_t options;
    } cases[] = {
        {1, 0, 9600, 7200, (1u << 12) | (1u << 16)},
        {1, 1, 18720, 14400, (1u << 12) | (1u << 16)},
        {2, 0, 5760, 4320, 1u << 15},
        {3, 1, 2880, 4320, 1u << 15},
    };
    for (const Case& c : cases) {
        // Sets all six option bits beforehand, so the check below also proves that stale ones are
        // cleared. Type 1 must leave bits 12 and 16, types 2 and 3 only bit 15.
        k->flagsA |= 0x3Fu << 12;
        ASSERT_EQ(Kiosk_SetFrameSize(k, c.type, c.large), 0);
        EXPECT_EQ(k->frameWidth, c.width);
        EXPECT_EQ(k->frameHeight, c.height);
        EXPECT_EQ(k->flagsA & (0x3Fu << 12), c.options);
        // The type shares the word with the options, in bits 3 to 5; the mode tested below uses
        // bits 0 to 2.
        EXPECT_EQ(int((k->flagsA >> 3) & 7), c.type);
    }
    EXPECT_EQ(k->value24[0], 0);
    EXPECT_EQ(k->value32, 100);
    EXPECT_EQ(Kiosk_SetFrameSize(k, 4, 0), 0xD005);
    Clear();
    Kiosk_SetFrameMode(k, 3);
    EXPECT_EQ(k->flagsA & 7, 3u);
    EXPECT_EQ(Kiosk_SetFrameMode(k, 4), 0xD005);
    Clear();
    // No document took these settings over, so the test frees them itself.
    Kiosk_FreeSettings(&k);
}

TEST_F(DocViewTest, WidthPercent) {
    DOCUMENT* q = Doc(1);
    Doc_NewWebSettings(q);
    // 1500 twips are 100 pixels of a web survey.
    EXPECT_EQ(Doc_WidthPercent(q, 1500, 0, 300), 33);
    // With 0 as third argument the width is in twips: 1500 become 100 pixels, half of 200. With 1,
    // as in the next check, it is compared with the total as given.
    EXPECT_EQ(Doc_WidthPercent(q, 1500, 0, 200), 50);
    EXPECT_EQ(Doc_WidthPercent(q, 1, 1, 8), 13); // 12.5 rounds up
    EXPECT_EQ(Doc_WidthPercent(q, -32767, 0, 100), 0);
    // A total of 0 gives 0 percent and must not lead to a division by zero.
    EXPECT_EQ(Doc_WidthPercent(q, 10, 1, 0), 0);
}

TEST_F(DocViewTest, SkipCheckReset) {
    DOCUMENT* q = Doc(1);
    q->body->skips = Alloc(16);
    q->body->skipSlots = 1;
    // Sets the bit by hand, so that its absence afterwards is the work of the reset.
    q->body->flags |= 1u << 7;
    DocList_ResetSkipCheck(l, 0);
    EXPECT_EQ(q->body->flags & (1u << 7), 0);
}

TEST_F(DocViewTest, TreeSelectionItems) {
    l->activeDoc = DOC_ACTIVE_TREE;
    // A block with room for six entries that holds three.
    uint8_t* b = static_cast<uint8_t*>(Alloc(24));
    // The block starts with a four-byte kind. Two-byte values follow: the document at 4, the entry
    // count at 8 and the entries from 10 on.
    pbase::StoreU32(b, KIND_TILE);
    pbase::StoreI16(b + 4, 1);
    pbase::StoreI16(b + 6, 1);
    pbase::StoreI16(b + 8, 3);
    for (int i = 0; i < 6; i++)
        pbase::StoreI16(b + 10 + 2 * i, int16_t(5 + i));
    l->treeSel = b;
    int cursor = 0;
    std::vector<int> items;
    // The cursor starts at 0 and is moved on by the call, and a result of 0 ends the loop. The
    // entries 8, 9 and 10 lie beyond the count of three and must not come out.
    while (int n = Proj_NextSelItem(l, &cursor, 0))
        items.push_back(n);
    EXPECT_EQ(items, (std::vector<int>{5, 6, 7}));
    cursor = -1;
    // An error also returns 0, so only the error stack tells a bad cursor from the end of the
    // selection.
    EXPECT_EQ(Proj_NextSelItem(l, &cursor, 0), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // Without a document of its own the tree's selection gives no items and
    // there is no active document.
    pbase::StoreI16(b + 4, 0);
    cursor = 0;
    EXPECT_EQ(Proj_NextSelItem(l, &cursor, 0), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(DocViewTest, ItemsUsedBySelection) {
    AddQs(3);
    AddQstTile(1, 2);
    AddQstTile(1, 3);
    DOCUMENT* q = Doc(1);
    l->activeDoc = 1;
    // Tile 2 shows question 3 and tile 1 question 2, so tile and question numbers cannot be
    // mistaken for each other below.
    Tile_Select(q->body, 2, 0, 1);
    int cursor = 0;
    // The items of a document's selection are tile numbers, so this is tile 2 and not question 2.
    EXPECT_EQ(Proj_NextSelItem(l, &cursor, 0), 2);
    EXPECT_EQ(Proj_NextSelItem(l, &cursor, 0), 0);
    EXPECT_EQ(Proj_IsItemUsedBySel(l, KIND_QST, 3), 1);
    // Question 2 is in the document, but its tile is not selected.
    EXPECT_EQ(Proj_IsItemUsedBySel(l, KIND_QST, 2), 0);
    EXPECT_EQ(Proj_IsItemUsedBySel(l, KIND_TILE, 2), 1);
    EXPECT_EQ(Proj_IsItemUsedBySel(l, KIND_BANNER, 3), 0);
    q->viewMode = 0;
    // Tile 2 is still selected, but in view mode 0 the selection no longer counts as using its
    // question.
    EXPECT_EQ(Proj_IsItemUsedBySel(l, KIND_QST, 3), 0);
}

} // namespace
