// Web-survey settings: defaults and the 748-byte layout, the default report
// login, the file form of paged and single-page surveys, older forms built
// as bytes, deep copies and freeing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/docsettings.h"
#include "project/websettings.h"
#include "project/sites.h"
#include "util/packedstr.h"

namespace {

using Bytes = std::vector<uint8_t>;

// w is the record a test builds and r the one it reads or copies. TearDown frees both, whichever
// were used, so the free has to accept a null record and leave the pointer null: the deep copy
// test frees w itself before TearDown does so again. The block count then shows any block that
// neither record owned.
class WebSettingsTest : public TilesTest {
protected:
    void TearDown() override {
        Doc_FreeWebSettings(&w);
        Doc_FreeWebSettings(&r);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    std::string Text(const uint8_t* p) { return reinterpret_cast<const char*>(p); }
    void* BlockZero(int n) { return Block(n, 0); }
    // Frees a block held by a packed record's field (given by value).
    void Drop(void* block) { mu.ShoFree(&block); }
    WEB_SETTINGS* w = nullptr;
    WEB_SETTINGS* r = nullptr;
};

TEST_F(WebSettingsTest, NewRecordDefaultsAndLayout) {
    ASSERT_EQ(Web_NewSettings(&w), 0);
    uint8_t b[WEB_SETTINGS_SIZE];
    Web_Encode(*w, b);
    EXPECT_EQ(pbase::LoadU32(b + 4), (1u << 8) | (1u << 17) | (1u << 22));
    // The six captions stand in slots of 21 bytes, the terminating zero included: 12 + 21 = 33, 33
    // + 21 = 54, and so on to 117.
    EXPECT_EQ(Text(b + 12), "Start");
    EXPECT_EQ(Text(b + 33), "Send Answers");
    EXPECT_EQ(Text(b + 54), "Finished");
    EXPECT_EQ(Text(b + 75), "");
    EXPECT_EQ(Text(b + 96), "Clear All");
    EXPECT_EQ(Text(b + 117), "");
    EXPECT_EQ(pbase::LoadI16(b + 148), 760);
    EXPECT_EQ(pbase::LoadU32(b + 180), 0x0000FFu);
    EXPECT_EQ(pbase::LoadU32(b + 184), 0xFF0000u);
    EXPECT_EQ(pbase::LoadU32(b + 236), 1u << 9);
    EXPECT_EQ(pbase::LoadI16(b + 240), 10);
    EXPECT_EQ(pbase::LoadU32(b + 488), 3u);
    // Pointer slots are zero in the stored form.
    for (int off : {0, 140, 164, 200, 232, 248, 252, 492, 652})
        EXPECT_EQ(pbase::LoadU32(b + off), 0u) << off;

    // The list is 13 captions followed by 13 descriptions, so the description of caption n is
    // entry n + 13: Show Report is 12 and its description 25.
    ASSERT_EQ(PACKEDSTR::Count(w->buttonTexts), 26);
    EXPECT_STREQ(PACKEDSTR::GetStr(w->buttonTexts, 12), "Show Report");
    EXPECT_STREQ(PACKEDSTR::GetStr(w->buttonTexts, 25), "Display the selected report");
    EXPECT_STREQ(PACKEDSTR::GetStr(w->notices, 17),
                 "Welcome back!  Please check the page below and proceed with the survey.");
    EXPECT_EQ(PACKEDSTR::GetStr(w->notices, 5), nullptr);
    ASSERT_NE(PtrOf(w->header), nullptr);
    ASSERT_NE(PtrOf(w->footer), nullptr);
    EXPECT_TRUE(w->footer->flags & HDRFTR_FOOTER);
    EXPECT_EQ(PtrOf(w->login), nullptr);

    // The default report login and its report.
    LOGIN_REC* l = w->rptLogins[0];
    ASSERT_NE(l, nullptr);
    EXPECT_EQ((l->flags >> 11) & 15, 2u);
    EXPECT_TRUE(l->flags & LOGIN_SHOW_CODE);
    EXPECT_STREQ(PtrOf(l->name), "reports");
    EXPECT_STREQ(PACKEDSTR::GetStr(l->texts, 1), "Enter password (all letters)");
    // The password is held protected; it opens to the 5 letters.
    EXPECT_TRUE(Site_IsProtected(Login_GetPwdValue(l)));
    const std::string typed = Login_PwdText(l);
    const char* pwd = typed.c_str();
    ASSERT_EQ(std::strlen(pwd), 5u);
    // Checks the form of the password and not its value: each letter must be one of these
    // consonants. Stopping at the terminating zero matters, as strchr would find that in the
    // alphabet too.
    for (const char* p = pwd; *p; p++)
        EXPECT_NE(std::strchr("BCFGHJKMNPRSTVWXYZ", *p), nullptr) << *p;
    // The list shows the kind of login, never the password itself.
    EXPECT_EQ(std::string(PtrOf(l->description)).find(pwd), std::string::npos);
    ASSERT_NE(PtrOf(w->reports[0]), nullptr);
    EXPECT_STREQ(PtrOf(w->reports[0]->name), "Activity Report");
    EXPECT_STREQ(PtrOf(w->reports[0]->heading), "Respondent activity to date:");
    EXPECT_EQ(w->reports[0]->flags & 0xF, 2u | 8u);
    EXPECT_EQ(w->reports[0]->kind, 1);
}

TEST_F(WebSettingsTest, ResumeNoticeFollowsTheAccessKind) {
    ASSERT_EQ(Web_NewSettings(&w), 0);
    ASSERT_EQ(DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0)), 0);
    w->login->flags |= 5u << 11;
    // Web_NewSettings made its notices while the record had no login, so they are dropped and the
    // field cleared to have the default texts built again, now with kind 5 in the login.
    Drop(w->notices);
    w->notices = nullptr;
    ASSERT_EQ(Doc_WebDefaultTexts(w), 0);
    std::string n15 = PACKEDSTR::GetStr(w->notices, 15);
    EXPECT_NE(n15.find("bookmark this page"), std::string::npos);
    EXPECT_NE(n15.find("\r\n\r\nYou can also re-enter from any other computer"), std::string::npos);
}

TEST_F(WebSettingsTest, PagedSurveyFileFormRoundTrip) {
    ASSERT_EQ(Web_NewSettings(&w), 0);
    Web_SetSurveyMode(w, 22);
    ASSERT_EQ(DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0)), 0);
    ASSERT_EQ(DOCSET_VIA(w->login2, Doc_NewLoginRec(&via_, 0, 0)), 0);
    ASSERT_EQ(DOCSET_VIA(w->pageList, PageList_New(&via_, 2)), 0);
    PageList_GetPage(w->pageList, 1)->tileCount = 0;
    w->pipeInCount = 1;
    w->pipeIn[0] = static_cast<DATA_PIPE*>(BlockZero(int(sizeof(DATA_PIPE))));
    Pipe_Init(w->pipeIn[0], 1);
    // Laid out (the mark and a page's top in the view), with a caption set
    // shorter in place: the file holds neither the layout's values nor the
    // old caption's bytes.
    w->flagsA |= WEB_A_LAID_OUT;
    PageList_GetPage(w->pageList, 2)->top = 480;
    std::snprintf(w->submit[1], sizeof w->submit[1], "%s", "Next page, please");
    std::snprintf(w->submit[1], sizeof w->submit[1], "%s", "Next");
    MemIO out(5001);
    ASSERT_EQ(Web_WriteSettings(w, out, nullptr), 0);
    // The record block leads with its 748 bytes.
    EXPECT_EQ(pbase::LoadU32(out.out.data()), 748u);
    // Skips the block length and the first 4 bytes of the record. The word must equal that of a
    // new record, so the laid-out bit set above has not been stored.
    EXPECT_EQ(pbase::LoadU32(out.out.data() + 4 + 4), (1u << 8) | (1u << 17) | (1u << 22));
    Bytes caption(21, 0);
    std::memcpy(caption.data(), "Next", 4);
    // submit[1] lies at offset 33 of the record, 21 bytes wide. In memory the words "page, please"
    // still follow the zero after Next, while the file must have 17 zeros there.
    EXPECT_EQ(Bytes(out.out.begin() + 4 + 33, out.out.begin() + 4 + 54), caption);

    MemIO in(5001, out.out);
    WEB_READ_LINK link = {};
    ASSERT_EQ(Web_ReadSettings(&r, in, &link, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Web_SurveyMode(r), 22);
    EXPECT_EQ(r->pipeInCount, 1);
    ASSERT_NE(PtrOf(r->pipeIn[0]), nullptr);
    ASSERT_NE(PtrOf(r->pageList), nullptr);
    EXPECT_EQ(r->pageList->pages, 2);
    EXPECT_EQ(PageList_GetPage(r->pageList, 2)->top, 0);
    EXPECT_EQ(link.pageCount, 2);
    EXPECT_STREQ(PtrOf(r->rptLogins[0]->name), "reports");
    EXPECT_STREQ(PtrOf(r->reports[0]->name), "Activity Report");
    // Page tops were not stored, and the record comes back marked for its pages to be rebuilt. The
    // converted mark stays off, as a 5001 file needs no conversion.
    EXPECT_TRUE(r->flagsD & WEB_D_REBUILD_PAGES);
    EXPECT_FALSE(r->flagsD & WEB_D_CONVERTED);
    EXPECT_NE(PtrOf(r->login), nullptr);
    EXPECT_EQ(link.setBackground, 0);
}

TEST_F(WebSettingsTest, SinglePageSurveyWritesOnlyTheFirstSteps) {
    ASSERT_EQ(Web_NewSettings(&w), 0);
    Web_SetSurveyMode(w, WEB_MODE_PERL);
    ASSERT_EQ(DOCSET_VIA(w->pageList, PageList_New(&via_, 1)), 0); // not written for this mode
    MemIO out(5001);
    ASSERT_EQ(Web_WriteSettings(w, out, nullptr), 0);
    MemIO plain(5001);
    // The page list, header and footer are taken away and the record is written again. Equal bytes
    // show that none of the three reaches the file in this mode. The comparison also needs any
    // protected password in the output to be written as held, since protecting it anew would use
    // another nonce.
    Web_FreePageList(w);
    DOCSET_VIA(w->header, HdrFtr_Free(&via_));
    DOCSET_VIA(w->footer, HdrFtr_Free(&via_));
    ASSERT_EQ(Web_WriteSettings(w, plain, nullptr), 0);
    EXPECT_EQ(out.out, plain.out);

    MemIO in(5001, out.out);
    ASSERT_EQ(Web_ReadSettings(&r, in, nullptr, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(PtrOf(r->sites), nullptr);
    EXPECT_EQ(PtrOf(r->pageList), nullptr);
    EXPECT_EQ(PtrOf(r->textPipeOut), nullptr);
    // Post-processing gives every web survey its logins, header and footer.
    EXPECT_NE(PtrOf(r->login), nullptr);
    EXPECT_NE(PtrOf(r->login2), nullptr);
    EXPECT_NE(PtrOf(r->header), nullptr);
    EXPECT_NE(PtrOf(r->footer), nullptr);
    EXPECT_EQ(Web_SurveyMode(r), WEB_MODE_PERL);
}

// The 3.0 site's administrator password (notice 12) is stored protected as a
// server site's is; an older file's clear one opens, is held protected and
// is saved protected.
TEST_F(WebSettingsTest, TheAdministratorPasswordIsStoredProtected) {
    ASSERT_EQ(Web_NewSettings(&w), 0);
    Web_SetSurveyMode(w, WEB_MODE_PERL);
    const std::string typed = "Adm1nPw8";
    DOCSET_VIA(w->notices, ReplaceStrIdxPS(&via_, typed.c_str(), 12));
    MemIO out(5001);
    ASSERT_EQ(Web_WriteSettings(w, out, nullptr), 0);
    const std::string bytes(out.out.begin(), out.out.end());
    EXPECT_EQ(bytes.find(typed), std::string::npos);
    const size_t at = bytes.find("ZQ$1 ");
    ASSERT_NE(at, std::string::npos);
    std::string open;
    ASSERT_TRUE(Site_OpenPassword(bytes.c_str() + at, &open));
    EXPECT_EQ(open, typed);

    // The same bytes as an older file wrote them: the password clear, in
    // the place and length of the protected text.
    const std::string clear(std::strlen(bytes.c_str() + at), 'k');
    std::vector<uint8_t> older = out.out;
    // Filling exactly the length of the protected text keeps its closing zero and leaves every
    // position in the list valid, so the altered bytes still read as a well-formed file.
    std::memcpy(older.data() + at, clear.data(), clear.size());
    MemIO in(5001, older);
    ASSERT_EQ(Web_ReadSettings(&r, in, nullptr, nullptr), 0);
    const char* held = PACKEDSTR::GetStr(r->notices, 12);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(Site_IsProtected(held));
    ASSERT_TRUE(Site_OpenPassword(held, &open));
    EXPECT_EQ(open, clear);
    MemIO again(5001);
    ASSERT_EQ(Web_WriteSettings(r, again, nullptr), 0);
    EXPECT_EQ(std::string(again.out.begin(), again.out.end()).find(clear), std::string::npos);
    // Saved twice, it keeps its bytes.
    MemIO twice(5001);
    ASSERT_EQ(Web_WriteSettings(r, twice, nullptr), 0);
    // Both files hold the same protected text, because the read protected the clear password once
    // and each write then stores the held text as it is.
    EXPECT_EQ(twice.out, again.out);
}

TEST_F(WebSettingsTest, RecordSizesByRevision) {
    struct Case {
        int rev;
        int size;
        int rc;
    };
    // Revision 5001 takes a record of 748 bytes, and 12 bytes more or 4 fewer is refused. The same
    // 600-byte record gives 3 at revision 3006 but 12 at 3005, so the code depends on the revision
    // as well as the size. Revision 3007 accepts 752 bytes.
    const Case cases[] = {
        {5001, 760, 3}, {5001, 744, 3}, {3006, 600, 3}, {3005, 600, 12}, {3007, 752, 0},
    };
    for (const Case& c : cases) {
        Bytes f;
        pbase::ByteWriter wr(f);
        wr.U32(uint32_t(c.size));
        Bytes rec(size_t(c.size), 0);
        // The survey mode starts at bit 21 of the word at offset 8. The Perl mode keeps the record
        // to the short single-page form, so the rest of the input can be a run of empty blocks.
        pbase::StoreU32(rec.data() + 8, uint32_t(WEB_MODE_PERL) << 21);
        wr.Bytes(rec.data(), rec.size());
        for (int i = 0; i < 5 + 52; i++)
            wr.U32(0);
        MemIO in(c.rev, f);
        EXPECT_EQ(Web_ReadSettings(&r, in, nullptr, nullptr), c.rc) << c.rev << " " << c.size;
        Doc_FreeWebSettings(&r);
    }
}

TEST_F(WebSettingsTest, ShortButtonListsAreUpgraded) {
    ASSERT_EQ(Web_NewSettings(&w), 0);
    Web_SetSurveyMode(w, WEB_MODE_PERL);
    // The list as older files kept it: 24 texts without "Show Report".
    const char* texts[24];
    // k moves on only for a kept text, so leaving out 12 and 25 gives 12 captions and then 12
    // descriptions.
    for (int i = 0, k = 0; i < 26; i++)
        if (i != 12 && i != 25) texts[k++] = i < 12 ? "caption" : "description";
    Drop(w->buttonTexts);
    PACKEDSTR* list = nullptr;
    Create(&list, 24, int(sizeof(char*)), texts);
    w->buttonTexts = list;
    MemIO out(5001);
    ASSERT_EQ(Web_WriteSettings(w, out, nullptr), 0);
    MemIO in(5001, out.out);
    ASSERT_EQ(Web_ReadSettings(&r, in, nullptr, nullptr), 0);
    ASSERT_EQ(PACKEDSTR::Count(r->buttonTexts), 26);
    // Putting Show Report in at 12 moves the old descriptions up by one, from 12..23 to 13..24,
    // and the new description follows at 25. Caption 11 stays where it was.
    EXPECT_STREQ(PACKEDSTR::GetStr(r->buttonTexts, 11), "caption");
    EXPECT_STREQ(PACKEDSTR::GetStr(r->buttonTexts, 12), "Show Report");
    EXPECT_STREQ(PACKEDSTR::GetStr(r->buttonTexts, 24), "description");
    EXPECT_STREQ(PACKEDSTR::GetStr(r->buttonTexts, 25), "Display the selected report");
}

// The 4.0 record of 188 bytes, built from its layout, and its four blocks.
Bytes Record40(uint32_t a, uint32_t b, int16_t width) {
    Bytes f;
    pbase::ByteWriter wr(f);
    wr.U32(188);
    Bytes rec(188, 0);
    pbase::StoreU32(rec.data(), a);
    pbase::StoreU32(rec.data() + 4, b);
    std::memcpy(rec.data() + 8, "Go", 2);
    std::memcpy(rec.data() + 29, "More", 4);
    std::memcpy(rec.data() + 50, "Done", 4);
    std::memcpy(rec.data() + 92, "Reset", 5);
    pbase::StoreU32(rec.data() + 132, 0x123456);
    pbase::StoreI16(rec.data() + 136, width);
    pbase::StoreI16(rec.data() + 148, 7);
    wr.Bytes(rec.data(), rec.size());
    for (int i = 0; i < 4; i++)
        wr.U32(0);
    return f;
}

TEST_F(WebSettingsTest, FourPointZeroRecordConverts) {
    // The low three bits of the first word hold the page background kind, 4 here, which the checks
    // below expect in the link and cleared from flagsA. Bit 7 of the same word has to stay.
    MemIO in(3002, Record40(4u | (1u << 7), 1u << 8, 640));
    WEB_READ_LINK link = {};
    // The link works both ways: the question count goes in here and is copied to the record, while
    // the background and font results come out through it.
    link.questionCount = 7;
    ASSERT_EQ(Web_ReadSettings(&r, in, &link, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_STREQ(r->submit[0], "Go");
    EXPECT_STREQ(r->submit[1], "More");
    EXPECT_STREQ(r->submit[2], "Done");
    EXPECT_STREQ(r->reset[1], "Reset");
    EXPECT_EQ(r->width, 640);
    EXPECT_EQ(r->questionCount, 7);
    EXPECT_EQ(r->errorColour, 0x0000FFu);
    EXPECT_EQ(r->infoColour, 0xFF0000u);
    EXPECT_EQ(PACKEDSTR::Count(r->buttonTexts), 26);
    EXPECT_NE(PACKEDSTR::GetStr(r->notices, 6), nullptr);
    // The old page background moves into the document.
    EXPECT_EQ(link.setBackground, 1);
    EXPECT_EQ(link.backgroundKind, 4);
    EXPECT_EQ(link.ownColour, 0x123456u);
    EXPECT_EQ(r->flagsA & 7, 0u);
    EXPECT_TRUE(r->flagsA & (1u << 7));
    EXPECT_TRUE(r->flagsA & (1u << 8));
    // A mode of the old single-page generation becomes the paged mode 22.
    EXPECT_EQ(Web_SurveyMode(r), 22);
    EXPECT_EQ(link.webFonts, 1);
    EXPECT_NE(PtrOf(r->login), nullptr);
}

TEST_F(WebSettingsTest, DeepCopyOwnsEveryBlock) {
    ASSERT_EQ(Web_NewSettings(&w), 0);
    Web_SetSurveyMode(w, 22);
    ASSERT_EQ(DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0)), 0);
    ASSERT_EQ(DOCSET_VIA(w->pageList, PageList_New(&via_, 3)), 0);
    w->sites = static_cast<SERVER_SITE*>(BlockZero(int(sizeof(SERVER_SITE) * SERVER_SITE_COUNT)));
    w->sites[2].flags = SITE_IN_USE;
    w->sites[2].settings = static_cast<PACKEDSTR*>(BlockZero(16));
    ASSERT_EQ(Doc_CopyWebSettings(w, &r, 0), 0);
    ASSERT_NE(r, nullptr);
    // Different addresses with equal contents are what make this a deep copy; a shared block would
    // be freed twice in the end.
    EXPECT_NE(PtrOf(r->buttonTexts), PtrOf(w->buttonTexts));
    EXPECT_EQ(PACKEDSTR::IsEqual(r->buttonTexts, w->buttonTexts), 1);
    EXPECT_NE(PtrOf(r->rptLogins[0]), PtrOf(w->rptLogins[0]));
    EXPECT_STREQ(Login_GetPwdValue(r->rptLogins[0]), Login_GetPwdValue(w->rptLogins[0]));
    EXPECT_NE(PtrOf(r->pageList), PtrOf(w->pageList));
    EXPECT_EQ(r->pageList->pages, 3);
    ASSERT_NE(PtrOf(r->sites), nullptr);
    EXPECT_NE(PtrOf(r->sites[2].settings), PtrOf(w->sites[2].settings));
    EXPECT_NE(PtrOf(r->header), PtrOf(w->header));
    // Freeing the source leaves the copy whole.
    Doc_FreeWebSettings(&w);
    EXPECT_STREQ(PtrOf(r->reports[0]->name), "Activity Report");
    // A null source leaves the target alone.
    WEB_SETTINGS* keep = r;
    ASSERT_EQ(Doc_CopyWebSettings(nullptr, &r, 0), 0);
    EXPECT_EQ(r, keep);
}

} // namespace
