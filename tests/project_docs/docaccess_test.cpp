// Document settings accessors and the page lists of paged surveys built from
// the body tiles.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "questionnaire/qst_pwd.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

// Each test works on one document held by value. Tests fill it through the project calls, and
// TearDown releases it once, so a test calls Doc_Free itself only when it wants to set up a second
// document in the same variable.
class DocAccessTest : public TilesTest {
protected:
    void TearDown() override {
        // The document has to go before the blocks are counted, and the count has to come before
        // the base class tears down. In this order a block that Doc_Free misses fails the test
        // that caused it.
        Doc_Free(&d);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // Builds the smallest paged survey: a questionnaire with web settings in mode 22. The web
    // settings must exist before the mode is set, because the mode is written through
    // d.qstnr->web.
    void PagedSurvey() {
        ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
        ASSERT_EQ(Doc_NewWebSettings(&d), 0);
        Web_SetSurveyMode(d.qstnr->web, 22);
    }
    // Appends a question tile on page p (0: a tile the layout has not placed).
    void AddTile(int page) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
        // The page is written to the record before the insert and again to the record the body
        // holds afterwards, so the page the test asked for stands whatever position the insert
        // stored.
        static_cast<TILE_QST*>(r.owned)->head.pos.page = page;
        // Tile places count from 1, so count + 1 appends. The tiles array counts from 0, so the
        // new tile is found at count - 1 once the insert has raised the count.
        ASSERT_GT(Tile_Insert(d.body, &r, d.body->count + 1, page, nullptr, 1, 1, 0), 0);
        static_cast<TILE_QHEAD*>(d.body->tiles[d.body->count - 1].rcd)->pos.page = page;
    }
    std::string Fmt(int twips) {
        char b[16];
        Doc_FmtWidthText(&d, b, twips);
        return b;
    }
    DOCUMENT d = {};
};

TEST_F(DocAccessTest, BackgroundAndShading) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    uint32_t c = 0;
    EXPECT_EQ(Doc_GetBackColor(&d, &c), 1);
    EXPECT_EQ(c, 0xFFFFFFu);
    Doc_SetBackgroundKind(&d, 2);
    EXPECT_EQ(Doc_GetBackColor(&d, &c), 1);
    EXPECT_EQ(c, 0xDFFBFFu);
    Doc_SetBackgroundKind(&d, 4);
    d.ownBackground = 0x102030;
    EXPECT_EQ(Doc_GetBackColor(&d, &c), 1);
    EXPECT_EQ(c, 0x102030u);
    Doc_SetBackgroundKind(&d, 5);
    EXPECT_EQ(Doc_GetBackColor(&d, &c), 0);
    // A result of 0 still writes the colour. c held 0x102030 from the step before, so white here
    // shows that kind 5 overwrites it rather than leaving it alone.
    EXPECT_EQ(c, 0xFFFFFFu);
    EXPECT_EQ(Doc_GetBackColor(nullptr, &c), 0);

    EXPECT_EQ(Doc_GetRowShade(&d, 0, &c), 1);
    EXPECT_EQ(c, 0xFFDFDFu);
    // Without DOC_ALT_SHADE row 1 is reported as unshaded, yet it still gets a grey value. With
    // the flag set the same row returns 1 and a colour of its own.
    EXPECT_EQ(Doc_GetRowShade(&d, 1, &c), 0);
    EXPECT_EQ(c, 0xC0C0C0u);
    d.flags |= DOC_ALT_SHADE;
    EXPECT_EQ(Doc_GetRowShade(&d, 1, &c), 1);
    EXPECT_EQ(c, 0xDFFBFFu);
    const char* style = nullptr;
    int hang = -1;
    // Outputs the caller does not need are passed as null and skipped. The result 0 comes together
    // with filled outputs here, so it must not be read as a failure.
    EXPECT_EQ(Doc_GetAutoNum(&d, &style, nullptr, &hang, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(style, "(1)\t(B)\t(iii)");
    EXPECT_EQ(hang, 1);
}

TEST_F(DocAccessTest, WidthsInPixels) {
    // -32767 stands for an automatic width, and the second argument is what the caller gets for
    // it. Other widths convert at 15 twips to the pixel: 1507 / 15 is 100.47 and gives 100.
    EXPECT_EQ(Doc_TwipsToPixels(-32767, 7), 7);
    EXPECT_EQ(Doc_TwipsToPixels(1507, 0), 100);
    EXPECT_EQ(Doc_PixelsToTwips(100), 1500);
    ASSERT_EQ(Doc_InitDefaultsFor(&d, DOC_QSTNR, "Q", 1), 0);
    EXPECT_EQ(Fmt(1500), ""); // a paper questionnaire shows no pixels
    ASSERT_EQ(Doc_NewWebSettings(&d), 0);
    EXPECT_EQ(Fmt(-32767), "auto");
    EXPECT_EQ(Fmt(1500), "100");
    int t = 5;
    // The last argument says whether an automatic width is acceptable. With 1 the word matches in
    // any case and with blanks around it; with 0 both the word and an empty text are refused with
    // 1.
    EXPECT_EQ(Doc_ParseWidthText(&d, " Auto ", &t, 1), 0);
    EXPECT_EQ(t, -32767);
    EXPECT_EQ(Doc_ParseWidthText(&d, "auto", &t, 0), 1);
    EXPECT_EQ(Doc_ParseWidthText(&d, "", &t, 0), 1);
    t = 5;
    EXPECT_EQ(Doc_ParseWidthText(&d, "wide", &t, 1), 1);
    // A refused text leaves the caller's value untouched, so the 5 set just before must still be
    // there.
    EXPECT_EQ(t, 5);
    EXPECT_EQ(Doc_ParseWidthText(&d, "0", &t, 1), 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(Doc_ParseWidthText(&d, "100", &t, 1), 0);
    EXPECT_EQ(t, 1500);
    // The questionnaire is released before the same variable is set up as a report; otherwise its
    // blocks would be lost and the count in TearDown would fail.
    Doc_Free(&d);

    // A report published 760 pixels wide on Letter with 1-inch margins.
    ASSERT_EQ(Doc_InitDefaultsFor(&d, DOC_RPT, "R", 1), 0);
    ASSERT_EQ(d.rpt->pageWidth, 760);
    // Report pixels are a share of the text width, not a fixed 15 twips. Letter less two margins
    // is 12240 - 2 * 1440 = 9360 twips for 760 pixels, so 4680 twips is half of it, 380 pixels,
    // and parsing 380 gives 4680 back.
    EXPECT_EQ(Fmt(4680), "380");
    EXPECT_EQ(Doc_ParseWidthText(&d, "380", &t, 0), 0);
    EXPECT_EQ(t, 4680);
    // With a page width of 0 pixels there is no scale to convert by, so parsing is refused.
    d.rpt->pageWidth = 0;
    EXPECT_EQ(Doc_ParseWidthText(&d, "380", &t, 0), 1);
    // One margin as wide as the paper leaves no text width, and the page width is still 0 from the
    // step before. The formatted text is then empty.
    d.margin[0] = 12240;
    EXPECT_EQ(Fmt(4680), "");
}

TEST_F(DocAccessTest, LaunchEntries) {
    PagedSurvey();
    WEB_SETTINGS* w = d.qstnr->web;
    EXPECT_EQ(WebSet_SetLaunchQst(w, 5, 3, "abcdefghijklmnopqrstuvwxyz"), 0xD005); // 26 characters
    Clear();
    ASSERT_EQ(WebSet_SetLaunchQst(w, 5, 1, nullptr), 0);
    ASSERT_EQ(WebSet_SetLaunchQst(w, 7, 3, "seven"), 0);
    ASSERT_EQ(WebSet_SetLaunchQst(w, 9, 2, nullptr), 0);
    EXPECT_EQ(w->launchCount, 3);
    const uint8_t* e = WebSet_FindLaunchQst(w, 7);
    ASSERT_NE(e, nullptr);
    // The first word of an entry packs the question number from bit 3 and the second argument from
    // bit 15: for 7 and 3 that is 56 + 98304 = 98360. The text starts right after these four
    // bytes.
    EXPECT_EQ(pbase::LoadU32(e), (7u << 3) | (3u << 15));
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 4), "seven");
    // A value of 0 removes the entry instead of storing one, and the entries behind it close the
    // gap.
    ASSERT_EQ(WebSet_SetLaunchQst(w, 7, 0, nullptr), 0);
    EXPECT_EQ(w->launchCount, 2);
    EXPECT_EQ(WebSet_FindLaunchQst(w, 7), nullptr);
    // The entries after it moved to the front.
    EXPECT_EQ(pbase::LoadU32(PtrOf(w->launch) + 32), (9u << 3) | (2u << 15));
    // Removing the last entry also releases the block, so an empty list has a null pointer as well
    // as a count of 0.
    ASSERT_EQ(WebSet_SetLaunchQst(w, 5, 0, nullptr), 0);
    ASSERT_EQ(WebSet_SetLaunchQst(w, 9, 0, nullptr), 0);
    EXPECT_EQ(w->launchCount, 0);
    EXPECT_EQ(PtrOf(w->launch), nullptr);
    // A count beyond the block is refused.
    w->launchCount = 3;
    EXPECT_EQ(WebSet_SetLaunchQst(w, 5, 1, nullptr), 0xD011);
    // The count is put back to match the missing block before TearDown frees the settings.
    w->launchCount = 0;
    Clear();
}

TEST_F(DocAccessTest, LoginQuestionsAndSites) {
    PagedSurvey();
    WEB_SETTINGS* w = d.qstnr->web;
    int q[3];
    // The result has three cases: 0 without a login record, -1 with a record but no active
    // password question, and otherwise the question number.
    EXPECT_EQ(Doc_LoginSessionQst(w), 0);
    ASSERT_EQ(DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0)), 0);
    EXPECT_EQ(Doc_LoginSessionQst(w), -1);
    // The password setting is the question model's password question.
    PWD_QST* pwd = static_cast<PWD_QST*>(PtrOf(w->login->pwd));
    pwd->question = 12;
    EXPECT_EQ(Doc_LoginSessionQst(w), -1); // not active yet
    pwd->flags = PWD_ACTIVE;
    EXPECT_EQ(Doc_LoginSessionQst(w), 12);
    ASSERT_EQ(Login_SetPwdQst(w->login, 13), 0);
    // The pointer taken before the call sees the new number, so Login_SetPwdQst changes the
    // existing record in place.
    EXPECT_EQ(pwd->question, 13);
    EXPECT_EQ(Doc_LoginSessionQst(w), 13);
    ASSERT_EQ(Login_SetPwdQst(w->login, 12), 0);
    w->login->idQuestion = 4;
    ASSERT_EQ(Doc_SetLoginAccess(w, 6), 0);
    // The result is not the number of questions: it is 1 while two places are filled. The password
    // question comes first, the ID question second, and an unused place is 0.
    EXPECT_EQ(Doc_GetLoginQsts(w, q), 1);
    EXPECT_EQ(q[0], 12);
    EXPECT_EQ(q[1], 4);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(Doc_SetLoginAccess(w, 8), 0xD005);
    Clear();
    Web_SetSurveyMode(w, WEB_MODE_PERL);
    EXPECT_EQ(Doc_GetLoginQsts(w, q), 0);
    // The array still held 12 and 4, so a sum of 0 shows that the call clears it even when it has
    // nothing to report.
    EXPECT_EQ(q[0] + q[1] + q[2], 0);
    EXPECT_EQ(Proj_GetServerSite(w, 1, 0), nullptr);
}

TEST_F(DocAccessTest, KioskFrameButtons) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    ASSERT_EQ(Doc_NewKioskSettings(&d, 0), 0);
    KIOSK_SETTINGS* k = d.qstnr->kiosk;
    EXPECT_STREQ(Doc_GetFrameBtnText(k, 9), "File/Form");
    EXPECT_STREQ(Doc_GetFrameBtnPrompt(k, 9), "New File or Find Form");
    EXPECT_STREQ(Doc_GetFrameBtnText(k, 3), "");
    for (int i = 0; i < 20; i++)
        k->buttonRow[i] = int16_t(100 * i);
    // Bits 3 to 5 are one field, so it is cleared before a new value goes in. Value 1 gives button
    // 2 a 1000 by 1000 rectangle at left 200, which is the 100 * 2 stored in its row entry; value
    // 3 gives it no width.
    k->flagsA = (k->flagsA & ~0x38u) | (1u << 3);
    RECT rc;
    Kiosk_GetButtonRect(k, &rc, 2);
    EXPECT_EQ(rc.left, 200);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, 1200);
    EXPECT_EQ(rc.bottom, 1000);
    k->flagsA = (k->flagsA & ~0x38u) | (3u << 3);
    Kiosk_GetButtonRect(k, &rc, 2);
    EXPECT_EQ(rc.right, 0);
    int wdt = 0, wide = 0;
    k->frameWidth = 15000;
    EXPECT_EQ(Doc_GetFrameSize(k, &wdt, nullptr, &wide), 3);
    EXPECT_EQ(wide, 1);
    // Null settings are accepted: the width is set to 0 and the result is 1. The outputs passed as
    // null are skipped.
    EXPECT_EQ(Doc_GetFrameSize(nullptr, &wdt, nullptr, nullptr), 1);
    EXPECT_EQ(wdt, 0);
    // The fields cleared here and in the next lines are emptied so that nothing but the frame mode
    // can decide the answer. The test then sets that mode alone and expects the answer to turn.
    k->flagsA &= ~0x7u;
    k->flagsB = 0;
    k->flagsA &= ~((1u << 23) | (31u << 26));
    EXPECT_FALSE(Doc_UsesKiosk31(&d));
    k->flagsA |= 3; // frame mode 3
    EXPECT_TRUE(Doc_UsesKiosk31(&d));
}

TEST_F(DocAccessTest, EmptyBodyBuildsOnePage) {
    PagedSurvey();
    PAGE_LIST* l = Doc_BuildPageList(&d);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pages, 1);
    EXPECT_EQ(d.pageCount, 1);
    int first, last, count;
    ASSERT_EQ(Doc_PageTiles(&d, 1, &first, &last, &count), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 0);
    // The last tile is first + count - 1, so a page without tiles has a last tile below its first:
    // 1 + 0 - 1 = 0. Loops from first to last then do nothing.
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Doc_PageRole(&d, 1), PAGE_ROLE_ONLY);
    // Negative numbers reach the special pages, which stand beside the numbered ones and are not
    // part of pageCount.
    EXPECT_STREQ(Doc_GetPage(&d, -4)->name, "Select Report");
    EXPECT_EQ(Doc_CheckPageList(&d), 1);
}

TEST_F(DocAccessTest, PagesFromTheBodyTiles) {
    PagedSurvey();
    // The layout has two tiles on page 1, none on page 2 and four on page 3. The page count
    // follows the highest page number, so the empty page 2 still counts.
    for (int p : {1, 1, 3, 3, 3, 3})
        AddTile(p);
    ASSERT_NE(Doc_BuildPageList(&d), nullptr);
    ASSERT_EQ(d.pageCount, 3);
    int first, last, count;
    Doc_PageTiles(&d, 2, &first, &last, &count);
    EXPECT_EQ(first, 3); // an empty page starts where the next one does
    EXPECT_EQ(count, 0);
    Doc_PageTiles(&d, 3, &first, &last, &count);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 6);
    EXPECT_EQ(Doc_CheckPageList(&d), 1);
    // Progress is the share of tiles before the page: two of the six come before page 3.
    EXPECT_DOUBLE_EQ(Doc_PageProgress(&d, 3), 2.0 / 6.0);
    EXPECT_EQ(Doc_PageRole(&d, 1), PAGE_ROLE_FIRST);
    EXPECT_EQ(Doc_PageRole(&d, 2), PAGE_ROLE_FINAL);
    // This is the role before PageList_RefreshFlags has run on the list. Once the refresh marks
    // the page as having content, the same page becomes the final one.
    EXPECT_EQ(Doc_PageRole(&d, 3), PAGE_ROLE_CLOSING);

    // Stepping with the specials: 1 to 3, then -1 to -4, then the end.
    std::vector<int> steps;
    int page = 0;
    while (Doc_NextPage(&d, &page, nullptr, 0, 1))
        steps.push_back(page);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, -1, -2, -3, -4}));

    // A list that no longer agrees with the tiles fails the check.
    Doc_GetPage(&d, 1)->tileCount = 1;
    EXPECT_EQ(Doc_CheckPageList(&d), 0);
    page = 0;
    // With the fourth argument 0 the list is checked against the tiles before stepping, and a
    // mismatch stops the walk with 0xD011. With 1 the step goes ahead on the same damaged list.
    EXPECT_EQ(Doc_NextPage(&d, &page, nullptr, 0, 0), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(Doc_NextPage(&d, &page, nullptr, 1, 0), 1);
    Doc_GetPage(&d, 1)->tileCount = 2;

    // A tile that cannot be read and a question mark their pages; an empty
    // page and one of in-line graphics only are left clear.
    void* held = d.body->tiles[0].rcd;
    d.body->tiles[0].rcd = nullptr;
    PAGE_LIST* l = Doc_GetPageList(&d);
    EXPECT_EQ(PageList_RefreshFlags(l, d.body), 0);
    // The record goes back into its tile straight after the refresh, because the body must hold it
    // again when the document is freed.
    d.body->tiles[0].rcd = held;
    EXPECT_TRUE(Doc_GetPage(&d, 1)->flags & PAGE_HAS_CONTENT);
    EXPECT_FALSE(Doc_GetPage(&d, 2)->flags & PAGE_HAS_CONTENT);
    EXPECT_TRUE(Doc_GetPage(&d, 3)->flags & PAGE_HAS_CONTENT);
    EXPECT_EQ(Doc_PageRole(&d, 3), PAGE_ROLE_FINAL);
    // Tiles 3 to 6, all of page 3, have their question records exchanged for in-line ones. The
    // body no longer holds the old records, so each is bound to a reference and freed here;
    // otherwise TearDown would count them as left over.
    for (int n = 3; n <= 6; n++) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
        static_cast<TILE_QHEAD*>(r.owned)->pos.page = 3;
        void* old = d.body->tiles[n - 1].rcd;
        d.body->tiles[n - 1].rcd = r.owned;
        TILE_REF o;
        Tile_BindNewRef(&o, TILE_KIND_QST, old);
        Tile_FreeSubRcds(&o);
    }
    EXPECT_EQ(PageList_RefreshFlags(l, d.body), 0);
    EXPECT_FALSE(Doc_GetPage(&d, 3)->flags & PAGE_HAS_CONTENT);
    EXPECT_EQ(Doc_PageRole(&d, 3), PAGE_ROLE_CLOSING);
}

TEST_F(DocAccessTest, NotPagedSurveysHaveNoPageList) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    EXPECT_FALSE(Doc_IsPagedSurvey(&d));
    EXPECT_EQ(Doc_BuildPageList(&d), nullptr);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    int page = 0;
    // The two calls refuse an unpaged survey with different codes: building the list gives 0xD011
    // and stepping gives 0xD005. Asking for a role just returns 0.
    EXPECT_EQ(Doc_NextPage(&d, &page, nullptr, 1, 0), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(Doc_PageRole(&d, 1), 0);
}

} // namespace
