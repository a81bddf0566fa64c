// The questions fixture's paged survey (mode 22, being published, digits 4,
// 3 and 4) with a respondent login, the eight server sites, a page list and
// skip records made by hand, and helpers for scales, logins, reports and
// pipes; the publish paths are prepared for site 1 and the output goes into
// the test folder's "Project/" folder.
#pragma once

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../webgen_questions/questions_fixture.h"
#include "appstate/appglob.h"
#include "platform/ui/system.h"
#include "platform/base/codec.h"
#include "project/logins.h"
#include "project/pagelist.h"
#include "project/pipes.h"
#include "publish/sites_def.h"
#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_roles.h"
#include "tests/support/listed_doc.h"
#include "tiles/skip.h"
#include "util/packedstr.h"
#include "webgen/web_config.h"
#include "webgen/web_config_pages.h"
#include "webgen/web_config_pipes.h"
#include "webgen/web_publog.h"

// Tests change fields of web, or add scales, questions and tiles, and then call a writer. Strings
// and records hung on the document come from its allocator so that it can free them, while
// settings, env, listed and projectList belong to the fixture and are given up in TearDown.
class ConfigTest : public QuestionsTest {
protected:
    void SetUp() override {
        QuestionsTest::SetUp();
        // Process-wide state: the key folder, the app environment and the publish paths are set
        // here and undone in TearDown, so that one test's folder does not leak into the next.
        Site_SetKeyFolder(dir.c_str());
        settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", dir + "cfg");
        settings->WriteString("Hosting", "WebHost", "https://kv.example.com/s");
        settings->WriteString("Hosting", "ControlPanel", "https://kv.example.com/cp/");
        env.settings = settings.get();
        // The address of the member is registered, so it has to be replaced with null before this
        // fixture object goes away.
        App_SetEnv(&env);
        paged.owner = 1;
        paged.body->owner = 1;
        if (!web->login) DOCSET_VIA(web->login, Doc_NewLoginRec(&via_, 1, 0));
        if (!web->login2) DOCSET_VIA(web->login2, Doc_NewLoginRec(&via_, 0, 0));
        // Reports and report logins are made by the tests.
        DOCSET_VIA(web->rptLogins[0], Login_Free(&via_));
        // An empty first slot matters because Report and RptLogin assign their slot's pointer
        // without freeing what it held.
        DOCSET_VIA(web->reports[0], Doc_FreeWebRpt(&via_));
        // The skip records find their survey in the project's list.
        listed = std::make_unique<ListedDoc>(&paged, 1);
        SERVER_SITE* s = nullptr;
        Util().ShoAlloc(&s, int32_t(sizeof(SERVER_SITE) * SERVER_SITE_COUNT));
        ASSERT_NE(s, nullptr);
        // Each of the sites is initialised before web->sites points at the block, so that Site can
        // call Doc_FreeSite on the first one straight away.
        for (size_t i = 0; i < SERVER_SITE_COUNT; ++i)
            Doc_InitSite(&s[i]);
        web->sites = s;
        // Puts 1 into the four bits 9 to 12 and leaves the other bits of flagsC as they were.
        web->flagsC = (web->flagsC & ~(15u << 9)) | (1u << 9);
        std::filesystem::create_directories(dir + "Project");
        // 2024-03-05 14:07:08 UTC, and 09:07:08 as the local second time.
        const MV_FILETIME utc = FileTime(133541212280000000ull);
        // A fixed stamp keeps the publish time out of the clock's hands, so that output showing it
        // is the same on each run.
        Web_SetPublishStamp(&utc);
        OwnSite();
    }
    void TearDown() override {
        Util().ShoFree(reinterpret_cast<void**>(&projectList));
        // The list entry points at paged, so it goes while the base fixture still holds the
        // survey.
        listed.reset();
        Web_ClearPublishPaths();
        Site_SetKeyFolder(nullptr);
        App_SetEnv(nullptr);
        QuestionsTest::TearDown();
    }

    // Splits the 64-bit count of 100-nanosecond units; the cast to uint32_t keeps the lower half,
    // the shift yields the upper half.
    static MV_FILETIME FileTime(uint64_t t) { return MV_FILETIME{uint32_t(t), uint32_t(t >> 32)}; }
    std::unique_ptr<ListedDoc> listed;

    // ---- the site and the publish paths ----
    static PACKEDSTR* List(const std::vector<std::pair<int, std::string>>& texts) {
        // Starts from null and lets each ReplaceStrIdxPS call build the list up, so an empty
        // vector gives null. The caller owns the result.
        PACKEDSTR* l = nullptr;
        for (const auto& t : texts)
            ReplaceStrIdxPS(&l, t.second.c_str(), t.first);
        return l;
    }
    // Refills the first site slot and prepares the publish paths from it. It can be called again,
    // as HostedSite does after SetUp has run OwnSite, because the old contents are freed first and
    // the flags are assigned whole.
    SERVER_SITE* Site(uint32_t access, const std::vector<std::pair<int, std::string>>& project,
                      const std::vector<std::pair<int, std::string>>& server) {
        SERVER_SITE* s = &web->sites[0];
        Doc_FreeSite(s);
        s->flags = SITE_IN_USE | access;
        std::snprintf(s->name, sizeof s->name, "%s",
                      access == SITE_HOSTED ? "Kestrova" : "Our server");
        s->settings = List(project);
        s->definition = List(server);
        // This is 180000000000 units below the publish stamp, which is 18000 seconds or five
        // hours: 09:07:08 against 14:07:08.
        const MV_FILETIME local = FileTime(133541032280000000ull);
        s->lastPublish[0] = 0;
        // The time is kept in halves, the low one in element 2 and the high one in element 3.
        s->lastPublish[2] = local.dwLowDateTime;
        s->lastPublish[3] = local.dwHighDateTime;
        char msg[WEB_MSG_SIZE] = "";
        Web_PreparePublishPaths(web, s, msg, sizeof msg);
        // The message starts empty, so a text in it means the paths could not be prepared, and the
        // test reports that here and not as odd output later.
        EXPECT_STREQ(msg, "");
        site = s;
        return s;
    }
    SERVER_SITE* OwnSite() {
        return Site(SITE_FTP, {{0, dir}, {1, "svy"}, {2, "svy/"}, {3, "svy\\"}, {6, "Adm1nPw"}},
                    {{3, "http://www.example.com/"},
                     {4, SITE_PROGRAM_REVISION},
                     {5, "surveys/"},
                     {6, "/wxlib/"},
                     {7, "D:\\web\\"},
                     {8, "D:\\data\\"},
                     {9, "/htdocs/surveys/"},
                     {10, "/data/"}});
    }
    // Gives no addresses or folders of a server. The head then carries marks such as _KV_CONTURL_
    // where an own server's values would stand.
    SERVER_SITE* HostedSite() {
        return Site(SITE_HOSTED, {{0, dir}, {1, "svy"}, {2, "acme42"}},
                    {{4, SITE_PROGRAM_REVISION}});
    }

    // ---- settings texts and words ----
    void Notice(int n, const char* text) {
        DOCSET_VIA_V(web->notices, ReplaceStrIdxPS(&via_, text, n));
    }
    // The method sits in bits 11 to 14, so method 5 is stored as 0x2800. The value isn't masked
    // and must be 0 to 15, or it would spill into the bits above.
    static void Method(LOGIN_REC* l, int m) {
        l->flags = (l->flags & ~(15u << 11)) | (uint32_t(m) << 11);
    }
    static void Text(LOGIN_REC* l, int n, const char* text) {
        DOCSET_VIA_V(l->texts, ReplaceStrIdxPS(&via_, text, n));
    }
    // mask is given unshifted: shift 12, mask 7 and value 2 clear bits 12 to 14 and set bit 13.
    // The value has to fit the mask.
    static void Bits(uint32_t& word, int shift, uint32_t mask, uint32_t value) {
        word = (word & ~(mask << shift)) | (value << shift);
    }
    // Sets the incomplete side when which is nonzero, else the completed side. Both pointers are
    // overwritten without a free, so a side that still holds an address needs ClearGoto first.
    void Goto(int which, const char* url, std::vector<int16_t> fields = {}) {
        char* t = nullptr;
        Util().ShoStrCpy(&t, url);
        uint8_t* f = nullptr;
        if (!fields.empty()) {
            // The list ends with a zero, so {12, -1} is stored as 12, -1, 0. Without fields the
            // pointer stays null.
            fields.push_back(0);
            f = reinterpret_cast<uint8_t*>(Block(fields));
        }
        if (which) {
            web->incompleteText = t;
            web->passIncomplete = f;
        } else {
            web->completeText = t;
            web->passComplete = f;
        }
    }
    void ClearGoto(int which) {
        if (which)
            DOCSET_VIA_V(web->incompleteText, Util().ShoFree(reinterpret_cast<void**>(&via_)));
        else
            DOCSET_VIA_V(web->completeText, Util().ShoFree(reinterpret_cast<void**>(&via_)));
    }
    // Embedded-launch entries: question and kind (1 optional, 2 required,
    // 3 a fixed text).
    void Launch(std::vector<std::tuple<int, int, std::string>> entries) {
        // Zero filling ends each text, provided it is shorter than the entry less its first four
        // bytes; the copy below checks no length.
        std::vector<uint8_t> b(entries.size() * WEB_LAUNCH_ENTRY_SIZE, 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& [q, kind, text] = entries[i];
            // The shifts bind tighter than the ors: question 2 of kind 2 gives 16 | 65536. The
            // question has the bits 3 to 14, so a number above 4095 would run into the kind.
            pbase::StoreU32(b.data() + i * WEB_LAUNCH_ENTRY_SIZE, uint32_t(q) << 3 | uint32_t(kind)
                                                                                         << 15);
            std::memcpy(b.data() + i * WEB_LAUNCH_ENTRY_SIZE + 4, text.c_str(), text.size());
        }
        web->launch = Block(b);
        web->launchCount = int16_t(entries.size());
    }

    // ---- logins and reports ----
    // A new respondent login record of method 1.
    void FreshLogin() {
        // Replacing the whole record also drops the password, the ID question and the name
        // question, so tests that need them set them again afterwards.
        DOCSET_VIA(web->login, Login_Free(&via_));
        DOCSET_VIA(web->login, Doc_NewLoginRec(&via_, 1, 0));
        Method(web->login, 1);
    }
    static void Password(LOGIN_REC* l, int q, uint32_t flags, const char* value) {
        // A question number of 0 is allowed and is how a test makes a login that has a value but
        // no password question.
        Login_SetPwdValue(l, PWD_ACTIVE | flags, value);
        Login_SetPwdQst(l, q);
    }
    // i counts from 1. The readable name goes into description and the short one into name.
    LOGIN_REC* RptLogin(int i, const char* name, const char* html, int method) {
        LOGIN_REC* l = nullptr;
        EXPECT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
        Method(l, method);
        l->description = Dup(name);
        l->name = Dup(html);
        web->rptLogins[i - 1] = l;
        return l;
    }
    WEB_RPT* Report(int slot, int kind, int login, const char* name) {
        WEB_RPT* r = nullptr;
        EXPECT_EQ(WebRpt_New(&r), 0);
        // The report's kind goes into the low three bits of flags, while the field called kind
        // takes the number of the report login. Report(2, 2, 1, ...) fills reports[1] with 2 in
        // the flag bits and 1 in that field.
        r->flags = (r->flags & ~7u) | uint32_t(kind);
        r->kind = int16_t(login);
        r->name = Dup(name);
        web->reports[slot - 1] = r;
        return r;
    }

    // ---- pipes ----
    struct Item {
        int q, second, third, column;
        const char* text;
        // Comes last with a default, so that item lists can leave it out.
        uint32_t flags = 0;
    };
    DATA_PIPE* Pipe(int kind, uint32_t options, std::vector<Item> items = {}) {
        DATA_PIPE* p = nullptr;
        Util().ShoAlloc(reinterpret_cast<void**>(&p), int32_t(sizeof(DATA_PIPE)));
        EXPECT_EQ(Pipe_Init(p, kind), 0);
        // Options are added after Pipe_Init, so they join the flags it set. The pipe belongs to no
        // document until PipeIn, PipeOut or an assignment to textPipeOut attaches it.
        p->flags |= options;
        if (!items.empty()) {
            std::vector<PIPE_ITEM> v(items.size());
            for (size_t i = 0; i < items.size(); ++i)
                v[i] = PIPE_ITEM{items[i].flags,
                                 int16_t(items[i].q),
                                 {int16_t(items[i].second), int16_t(items[i].third)},
                                 int16_t(items[i].column),
                                 Dup(items[i].text)};
            p->items = Block(v);
            p->itemCount = int16_t(items.size());
        }
        return p;
    }
    DATA_PIPE* PipeIn(DATA_PIPE* p) {
        // Appends without a bounds check and returns the same pointer, which lets a caller set
        // further fields in one expression.
        web->pipeIn[web->pipeInCount++] = p;
        return p;
    }
    DATA_PIPE* PipeOut(DATA_PIPE* p) {
        web->pipeOut[web->pipeOutCount++] = p;
        return p;
    }
    static char* Dup(const char* text) {
        char* t = nullptr;
        // Null stays null, so an item without a text differs from one with an empty text.
        if (text) Util().ShoStrCpy(&t, text);
        return t;
    }

    // ---- scales ----
    int WrittenScale(int filter = 0) {
        const int n = AddScale(SC_WRITTEN);
        // The filter number starts at bit 11, so a filter of 1 sets just that bit.
        Sc(n)->flags |= uint32_t(filter) << 11;
        return n;
    }
    int NumberScale(float lo, float hi, const char* pattern = nullptr) {
        const int n = AddScale(SC_NUMBERS);
        Sc(n)->numMin = lo;
        Sc(n)->numMax = hi;
        if (pattern) Sc(n)->pattern = Dup(pattern);
        return n;
    }
    // A day-month-four-digit-year scale from lo to hi (day, month, year).
    int DateScale(std::array<int, 3> lo, std::array<int, 3> hi) {
        const int n = AddScale(SC_DATETIME);
        SCALE_RCD* r = Sc(n);
        Scale_SetDateFmt(&r->dtFmt, '/', 'b', 'e', 'i');
        // With the time part zeroed the format holds a date alone.
        std::memset(r->dtFmt.time, 0, sizeof r->dtFmt.time);
        Scale_SetDate(&r->dtMin, lo[0], lo[1], lo[2]);
        Scale_SetDate(&r->dtMax, hi[0], hi[1], hi[2]);
        return n;
    }
    int RankScale(int ranks, uint32_t bits) {
        const int n = AddScale(SC_RANK);
        Scale_SetRankCount(Sc(n), ranks);
        // Bits 2 to 4 are replaced by the given ones, which are passed already shifted: 0x10
        // leaves only bit 4 of the three set.
        Sc(n)->rankFlags = (Sc(n)->rankFlags & ~0x1Cu) | bits;
        return n;
    }
    int Q(int scale, const char* label = nullptr) {
        const int q = AddQ(scale);
        if (label) Qst_SetRptLabel(Qst_Get(store, q), label, 0);
        return q;
    }

    // ---- tiles, pages and skips ----
    // A page list whose pages hold the given numbers of body tiles in order,
    // with explicit roles: the last page sends the answers, or with closing
    // set it is a final page shown after they were sent.
    void Pages(std::vector<int> counts, bool closing = false) {
        DOCSET_VIA(web->pageList, PageList_Free(&via_));
        DOCSET_VIA(web->pageList, PageList_New(&via_, int(counts.size())));
        PAGE_LIST* l = web->pageList;
        // Tile numbers run on from page to page. Counts of 2, 2, 1 and 0 give first tiles 1, 3, 5
        // and 6, so an empty last page starts one past the last tile. The tiles must be added in
        // page order to match.
        int tile = 1;
        for (size_t p = 0; p < counts.size(); ++p) {
            PAGE_ENTRY* e = PageList_GetPage(l, int(p) + 1);
            e->firstTile = int16_t(tile);
            e->tileCount = int16_t(counts[p]);
            tile += counts[p];
        }
        l->flags |= PAGELIST_EXPLICIT_ROLES;
        const int last = int(counts.size());
        if (closing) {
            PageList_GetPage(l, last)->flags |= PAGE_CLOSING;
            // The page before the closing one sends the answers: with four pages, page 4 is
            // closing and page 3 final. A single closing page has no final page.
            if (last > 1) PageList_GetPage(l, last - 1)->flags |= PAGE_FINAL;
        } else {
            PageList_GetPage(l, last)->flags |= PAGE_FINAL;
        }
        paged.pageCount = int16_t(counts.size());
    }
    // A skip record from page `page` on question q to target with its
    // entries (pairs for skips, triples for branches).
    void Skip(int type, int page, int q, int target, std::vector<int16_t> entries = {}) {
        TILE_LIST* b = paged.body;
        void* block = b->skips;
        // Resizing may move the block, so the pointer is stored back before the new last record is
        // reached through it.
        Util().ShoReSize(&block, int32_t((b->skipSlots + 1) * sizeof(SKIP_RCD)));
        b->skips = block;
        SKIP_RCD* r = static_cast<SKIP_RCD*>(b->skips) + b->skipSlots++;
        *r = SKIP_RCD{};
        // The type fills the low bits and the kind of source starts at bit 3.
        r->flags = uint32_t(type) | (SKIP_FROM_PAGE << 3) | SKIP_IN_USE;
        r->question = int16_t(q);
        r->source = int16_t(page);
        r->target = int16_t(target);
        const int width = type == SKIP_TYPE_BRANCH ? 3 : 2;
        // The count is of entries, not of numbers: {1, 3} is one pair for a skip. A go-to without
        // entries keeps a count of 0 and a null pointer.
        r->count = int16_t(entries.size() / size_t(width));
        if (!entries.empty()) r->entries = Block(entries);
    }

    // ---- output ----
    std::string CfgPath() const { return dir + "Project/svy.cfg"; }
    // The head written into the configuration file, and its result.
    std::string Head(int* result = nullptr) {
        // The output is closed and read back even when the head failed, so a test can look at the
        // return code through result. projectList carries over from call to call.
        WEB_OUT* out = nullptr;
        const int rc =
            Web_WriteConfigHead31(web, CfgPath().c_str(), &out, &projectList, errName, site);
        if (result) *result = rc;
        EXPECT_EQ(WebOut_Close(&out), 0);
        return ReadFile(CfgPath());
    }
    std::string LogText(VSTR& log) {
        const char* t = log.GetTxt(0);
        // A log without text may give null, from which no std::string can be built.
        return t ? t : "";
    }

    std::unique_ptr<pui::Settings> settings;
    APP_ENV env;
    // Points into web->sites and isn't owned.
    SERVER_SITE* site = nullptr;
    // File names between bars, such as "|data.txt|", gathered by the writers and freed in
    // TearDown.
    char* projectList = nullptr;
    // Set by the writers to the name of the file a failure concerns.
    char errName[WEB_PATH_MAX + 1] = "";
};
