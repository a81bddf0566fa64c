// The publish of a whole paged site: which files are written, in which
// folder and upload list, the history entry and the log, the variants by
// site kind and settings, and the failures.
#include "publish_fixture.h"
#include "pmlformat/pml_file.h"

namespace {

using SitePublish = PublishTest;

// The order counts here: the publish test compares this list as it stands with the upload list,
// and sorted with the folder listing. A page that is written earlier or later therefore has to
// move here too, even if the set of files stays the same. The stylesheet comes last, which fits
// the CSS line that ends the log.
const std::vector<std::string> kOwnContent = {"survey.asp",
                                              "survey-zq-download.asp",
                                              "svr-local-to-utc.asp",
                                              "survey-cp-download.asp",
                                              "survey-cp.asp",
                                              "survey-pause.asp",
                                              "survey-error.asp",
                                              "survey-resume.asp",
                                              "wxspacer.gif",
                                              "wx_checkmark.gif",
                                              "wx_no_checkmark.gif",
                                              "survey.js",
                                              "wxpb_survey_start.gif",
                                              "wxpb_survey_done.gif",
                                              "wxpb_survey_togo.gif",
                                              "wxpb_survey_end.gif",
                                              "wxcp.css",
                                              "wxcp_backtohome.gif",
                                              "wxcp_bb_1_over.gif",
                                              "wxcp_bb_2_over.gif",
                                              "wxcp_dblue_curve.gif",
                                              "wxcp_help.gif",
                                              "wxcp_logo.gif",
                                              "wxcp_logoff3.gif",
                                              "index.asp",
                                              "index.htm",
                                              "survey-index.asp",
                                              "survey-1.asp",
                                              "survey-2.asp",
                                              "survey-3.asp",
                                              "reports.asp",
                                              "reports-rpt-login-1.asp",
                                              "reports-rpt-1.asp",
                                              "survey.css"};

TEST_F(SitePublish, OwnServerSurveyOfThreePages) {
    ASSERT_EQ(Publish(), 0) << errName;
    EXPECT_STREQ(errName, "");
    // Compared unsorted, so this checks the upload order as well as the set. The folder listings
    // further down are compared sorted, because there only the set matters.
    EXPECT_EQ(Names(Site()->pending1), kOwnContent);
    EXPECT_EQ(Names(Site()->pending2),
              (std::vector<std::string>{"survey.pm3", "index.htm", "survey.cfg"}));
    // Every file written is listed, and nothing else is there.
    EXPECT_EQ(Listing(content), Sorted(kOwnContent));
    EXPECT_EQ(Listing(projectDir), Sorted({"survey.pm3", "index.htm", "survey.cfg"}));
    EXPECT_EQ(Listing(pub), Sorted({"Content", "Project", "publish_log.txt"}));
    // This global has to be null again after a publish that succeeds as well as after one that
    // fails; the failure test makes the same check.
    EXPECT_EQ(Web_ContentUploads, nullptr);

    // The script is a byte for byte copy of a shipped file that has another name in the program
    // folder.
    EXPECT_EQ(ReadFile(content + "survey.js"), ReadFile(ZQ_SHIPPED_PROGRAM_DIR "Wexform.js"));
    // Both folders get an index.htm, but from different templates: the content folder's from the
    // one here, the project folder's from the one in the next check. Swapping them would leave
    // every listing unchanged, so only the bytes tell.
    EXPECT_EQ(ReadFile(content + "index.htm"),
              ReadFile(ZQ_SHIPPED_PROGRAM_DIR "Template_WX_indextosvy.txt"));
    EXPECT_EQ(ReadFile(projectDir + "index.htm"),
              ReadFile(ZQ_SHIPPED_PROGRAM_DIR "Template_WX_indexnosvy.txt"));
    const std::string cfg = ReadFile(projectDir + "survey.cfg");
    // The stamp is read from the global after the publish has returned, so it must still hold the
    // value that went into the file.
    EXPECT_TRUE(Has(cfg, "Published_UTC\t" + std::string(Web_PublishStamp)));
    EXPECT_TRUE(Has(cfg, "EndCfg\r\n"));

    // The log, its copy beside the site and the history entry.
    const std::string text = Log();
    const std::string tail = "\r\n    Output CSS file\r\n";
    // An assertion rather than an expectation, because the subtraction in the next line is
    // unsigned: a log shorter than the tail would wrap round to a huge start position and substr
    // would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The copy beside the site must equal the whole log, so nothing may be added to the log after
    // the copy is written without the copy getting it too.
    EXPECT_EQ(ReadFile(pub + "publish_log.txt"), text);
    EXPECT_FALSE(Has(text, "Pw-Secret-77"));
    ASSERT_EQ(history->publishCount, 1);
    const PROJ_HIST_ENTRY& e = history->publishes[0];
    // Only the low four bits are compared; the other flag bits of the entry are left open.
    EXPECT_EQ(e.flags & 0xF, 2u);
    // The entry names the site by its folder and base name, without an extension.
    EXPECT_STREQ(e.text, (pub + "survey").c_str());
    EXPECT_STREQ(e.log, text.c_str());

    // What the publish leaves in the settings and the site.
    EXPECT_EQ(web->flagsC & 0x1FF, 4u | 3u << 3 | 4u << 6);
    EXPECT_EQ(WebSet_Doc(web), nullptr);
    EXPECT_FALSE(WebSet_IsStatic(web));
    // The two halves are joined with a bitwise or, so the check holds as soon as either of them is
    // set.
    EXPECT_NE(Site()->lastPublish[0] | Site()->lastPublish[1], 0u);
    EXPECT_EQ(Web_LineBuf, nullptr);

    // The HTML pages parse; server blocks are blanked out first.
    for (const std::string& name : Listing(content)) {
        if (name.find(".asp") == std::string::npos && name.find(".htm") == std::string::npos)
            continue;
        const std::string page = ReadFile(content + name);
        if (page.find("<html") == std::string::npos) continue; // a pure server script
        const PARSED_PAGE parsed = ParsePage(page);
        std::vector<std::string> real;
        for (const std::string& m : parsed.errors)
            if (!Has(m, "Unexpected end tag")) real.push_back(m); // ends inside script strings
        // The first message is read only when the expectation fails, as the streamed part of the
        // macro is not evaluated otherwise; with an empty list real[0] would be out of range.
        EXPECT_TRUE(real.empty()) << name << ": " << real[0];
    }
}

TEST_F(SitePublish, HostingService) {
    UseSite(hosted);
    // These three names belong to the other kind of site. They are planted beforehand so that the
    // comparison of folder and list below proves the publish deletes them, not merely that it does
    // not write them.
    for (const char* stale : {"survey-cp.asp", "index.htm", "survey.js"})
        ASSERT_TRUE(pbase::WriteFileAtomic(content + stale, "stale"));
    ASSERT_EQ(Publish(), 0) << errName;
    const std::vector<std::string> listed = Names(Site()->pending1);
    // The expected set is taken from the upload list itself, so a leftover file fails here just as
    // a listed file that was not written does.
    EXPECT_EQ(Listing(content), Sorted(listed));
    for (const char* gone : {"survey-cp.asp", "survey-cp-download.asp", "index.htm", "survey.js"})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), gone), 0) << gone;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "kv-pre-upload.asp"), 1);
    // A marker comment stands in the page for this kind of site; the access page test of the
    // report logins looks for a similar one in place of the include lines.
    EXPECT_TRUE(Has(ReadFile(content + "survey.asp"), "<!-- _KV_LIBINCLUDES_SVY_ -->"));
    EXPECT_FALSE(Has(Log(), "Pw-Secret-77"));
    EXPECT_EQ(ReadFile(pub + "publish_log.txt"), Log());
}

TEST_F(SitePublish, SettingsThatChangeTheFileSet) {
    const std::string nosvy = ReadFile(ZQ_SHIPPED_PROGRAM_DIR "Template_WX_indexnosvy.txt");
    // Each case changes the settings in set and looks at the result in check. The lambdas reach
    // web, content and the other fixture members through this when they run, so they see the
    // fixture as rebuilt for their own case, not the one that existed when the table was made.
    const struct {
        const char* name;
        std::function<void()> set;
        std::function<void()> check;
    } cases[] = {
        {"pause page disabled",
         [&] {
             web->flagsA |= WEB_A_NO_PAUSE;
             // A file from an earlier publish: the case has to show that the page is removed, not
             // only skipped. The assertion leaves just this lambda, so the publish still runs if
             // the write fails.
             ASSERT_TRUE(pbase::WriteFileAtomic(content + "survey-pause.asp", "stale"));
         },
         [&] {
             EXPECT_FALSE(pbase::FileExists(content + "survey-pause.asp"));
             EXPECT_FALSE(Has(static_cast<const char*>(Site()->pending1), "|survey-pause.asp|"));
         }},
        {"embedded launch only", [&] { web->flagsB = (web->flagsB & ~(7u << 12)) | 2u << 12; },
         [&] {
             // With the field at bits 12 to 14 set to 2, the content folder gets the template that
             // otherwise goes to the project folder alone, and index.asp is not written.
             EXPECT_EQ(ReadFile(content + "index.htm"), nosvy);
             EXPECT_FALSE(pbase::FileExists(content + "index.asp"));
             EXPECT_EQ(ReadFile(projectDir + "index.htm"), nosvy);
             EXPECT_TRUE(pbase::FileExists(content + "survey-index.asp"));
         }},
        {"same script folders",
         [&] {
             Web_Paths()->sameFolder = 1;
             ASSERT_TRUE(pbase::WriteFileAtomic(projectDir + "index.htm", "stale"));
         },
         [&] {
             // Both the planted file and its entry in the second upload list must be gone; the
             // other two names keep their order.
             EXPECT_FALSE(pbase::FileExists(projectDir + "index.htm"));
             EXPECT_EQ(Names(Site()->pending2),
                       (std::vector<std::string>{"survey.pm3", "survey.cfg"}));
         }},
        {"a report of another kind",
         [&] { web->reports[0]->flags = (web->reports[0]->flags & ~7u) | 3u; },
         [&] {
             // A kind of 3 in the low three bits gives the report no page of its own, yet the
             // login page is still written and the configuration still lists the report.
             EXPECT_FALSE(pbase::FileExists(content + "reports-rpt-1.asp"));
             EXPECT_TRUE(pbase::FileExists(content + "reports.asp"));
             EXPECT_TRUE(Has(ReadFile(projectDir + "survey.cfg"), "\r\nReport_1\t"));
         }},
        {"an instant report of a written question",
         [&] {
             WEB_RPT* r = web->reports[0];
             r->flags = (r->flags & ~7u) | 1u;
             // Through a local: the report's field is not 8-byte aligned.
             WEB_RPT_ENTRY* e =
                 projutil::AllocBlk<WEB_RPT_ENTRY>(&Util(), long(sizeof(WEB_RPT_ENTRY)));
             ASSERT_TRUE(e != nullptr);
             *e = WEB_RPT_ENTRY{};
             // Questions are numbered from 1, so this is the first one; the check finds it as
             // Q0001 in the figure call.
             e->item = 1;
             r->entries = e;
             r->count = 1;
         },
         [&] {
             EXPECT_TRUE(Has(ReadFile(content + "reports-rpt-1.asp"), "WX_FigOut(\"Q0001S"));
             EXPECT_TRUE(Has(ReadFile(projectDir + "survey.cfg"), "\r\nInstant_Reports\tW\r\n"));
         }},
        {"a report login without reports",
         [&] {
             LOGIN_REC* l = nullptr;
             ASSERT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
             l->name = projutil::DupStr(&Util(), "idle");
             // Index 1 holds login 2. No report is assigned to it, so its file base name must not
             // turn up in the content folder.
             web->rptLogins[1] = l;
         },
         [&] {
             // rfind with a start of 0 can match only at the beginning, so it returns 0 exactly
             // for names that start with the login's base name.
             for (const std::string& n : Listing(content))
                 EXPECT_NE(n.rfind("idle", 0), 0u) << n;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once before the body, so each round first tears down
        // what is there and then builds a fresh site. The last round is left standing for the
        // framework's own TearDown, which keeps the calls paired.
        TearDown();
        SetUp();
        c.set();
        // A failed publish ends the whole test here, so the cases after it are not run.
        ASSERT_EQ(Publish(), 0) << errName;
        c.check();
    }
}

TEST_F(SitePublish, LogThatCannotBeWritten) {
    // A folder with the log's name makes the write fail. The publish still returns 0: the failure
    // becomes a warning at the end of the log in memory, two blank lines below the last step, and
    // the upload lists are kept.
    ASSERT_TRUE(pbase::CreateDir(pub + "publish_log.txt"));
    ASSERT_EQ(Publish(), 0);
    EXPECT_TRUE(Has(Log(), "\r\n    Output CSS file\r\n\r\n\r\nWARNING: Unable to write log as " +
                               pub + "publish_log.txt\r\n"));
    EXPECT_TRUE(Site()->pending1 != nullptr);
}

TEST_F(SitePublish, FailurePartWayNamesTheFileAndKeepsNoLists) {
    // A folder where page 2 belongs: the page cannot replace it.
    ASSERT_TRUE(pbase::CreateDir(content + "survey-2.asp"));
    EXPECT_NE(Publish(), 0);
    // The message is the full path of the page that could not be written, not a general text.
    EXPECT_EQ(std::string(errName), content + "survey-2.asp");
    EXPECT_TRUE(Site()->pending1 == nullptr);
    EXPECT_TRUE(Site()->pending2 == nullptr);
    EXPECT_EQ(Web_ContentUploads, nullptr);
    // A failed publish leaves no entry in the history, so the count stays at zero.
    EXPECT_EQ(history->publishCount, 0);
    // What the publish wrote before the failure goes with it: the folder is as
    // it was before the publish.
    EXPECT_FALSE(pbase::FileExists(content + "survey-1.asp"));
    // The failed page's temporary is gone.
    for (const std::string& folder : {content, projectDir})
        for (const std::string& name : Listing(folder))
            EXPECT_NE(name[0], '.') << folder << name;
    EXPECT_EQ(WebSet_Doc(web), nullptr);
    EXPECT_EQ(Web_LineBuf, nullptr);
    Clear();
}

// A publish over a site that fails part way puts back every file it had
// replaced, the tagged copy that the export wrote among them.
TEST_F(SitePublish, AFailedRepublishLeavesThePreviousSite) {
    ASSERT_EQ(Publish(), 0) << errName;
    // The contents are kept in memory for comparison after the failure, when the files on disk
    // must be back to exactly these bytes.
    const std::string page1 = ReadFile(content + "survey-1.asp");
    const std::string tagged = ReadFile(projectDir + "survey.pm3");
    // Without this check an empty or unreadable file would make the later comparison of two empty
    // strings pass for no reason.
    ASSERT_FALSE(tagged.empty());
    // One question more: the export writes another copy.
    AddQ(AddScale(SC_WRITTEN), "Added");
    // The page from the first publish has to go first, since a folder cannot be created under the
    // name of an existing file.
    ASSERT_TRUE(pbase::DeleteFile(content + "survey-2.asp"));
    ASSERT_TRUE(pbase::CreateDir(content + "survey-2.asp"));
    EXPECT_NE(Publish(), 0);
    EXPECT_EQ(std::string(errName), content + "survey-2.asp");
    EXPECT_EQ(ReadFile(projectDir + "survey.pm3"), tagged);
    EXPECT_EQ(ReadFile(content + "survey-1.asp"), page1);
    for (const std::string& folder : {content, projectDir})
        for (const std::string& name : Listing(folder))
            EXPECT_NE(name[0], '.') << folder << name;
    Clear();
    // Once the page can be written, the new copy takes the old one's place.
    std::filesystem::remove(content + "survey-2.asp");
    ASSERT_EQ(Publish(), 0) << errName;
    // Also the proof that the added question does change the export. If both copies were equal,
    // the check after the failure could not tell a restored file from a replaced one.
    EXPECT_NE(ReadFile(projectDir + "survey.pm3"), tagged);
}

// The export cannot put the tagged copy in its place (a folder holds it):
// the publish stops at that step, names the copy, leaves no working file and
// hands nothing to the site.
TEST_F(SitePublish, AFailedTaggedExportStopsThePublish) {
    ASSERT_TRUE(pbase::CreateDir(projectDir + "survey.pm3"));
    EXPECT_NE(Publish(), 0);
    EXPECT_EQ(std::string(errName), projectDir + "survey.pm3");
    EXPECT_TRUE(pbase::DirExists(projectDir + "survey.pm3"));
    // The folder that blocks the name is the only thing left, so neither a temporary file nor
    // index.htm has been written.
    EXPECT_EQ(Listing(projectDir), Sorted({"survey.pm3"}));
    EXPECT_FALSE(pbase::FileExists(projectDir + "survey.cfg"));
    EXPECT_TRUE(Site()->pending1 == nullptr);
}

TEST_F(SitePublish, TaggedCopyHoldsTheSurveysFields) {
    ASSERT_EQ(Publish(), 0) << errName;
    CPmlFile* f = nullptr;
    ASSERT_EQ(CreatePmlFileObject(&f), 0);
    ASSERT_EQ(f->Open((projectDir + "survey.pm3").c_str(), 1, 0), 0);
    // The starting values differ from the expected results: -1 against 0 questionnaires, and 0
    // against a field count above zero. A call that leaves its output untouched is therefore
    // noticed.
    int16_t fields = 0, qstnrs = -1;
    EXPECT_EQ(f->GetFldCount(&fields, nullptr), 0);
    EXPECT_EQ(fields, Qst_Count(Qst_ProjectStore()));
    EXPECT_GT(fields, 0);
    EXPECT_EQ(f->GetQstCount(&qstnrs, nullptr), 0);
    EXPECT_EQ(qstnrs, 0);
    // The file object is released before the second publish below, which has to replace the same
    // file.
    FreePmlFileObject(&f);
    // Listed for the upload, and no backup beside it.
    EXPECT_EQ(Names(Site()->pending2),
              (std::vector<std::string>{"survey.pm3", "index.htm", "survey.cfg"}));
    ASSERT_EQ(Publish(), 0) << errName;
    EXPECT_EQ(Listing(projectDir), Sorted({"survey.pm3", "index.htm", "survey.cfg"}));
}

TEST_F(SitePublish, NothingToPublish) {
    PAGE_LIST* pages = web->pageList;
    // The pointer is taken out and put back around the call, so the fixture still has its own page
    // list for the next case and for the teardown.
    web->pageList = nullptr;
    EXPECT_EQ(Publish(), 3);
    web->pageList = pages;
    TILE_LIST* body = paged.body;
    TILE_LIST empty{};
    empty.count = 0;
    // The empty list lives on the stack, so the real body must be back in place before the test
    // ends and the fixture touches it.
    paged.body = &empty;
    EXPECT_EQ(Publish(), 3);
    paged.body = body;
    EXPECT_TRUE(Listing(content).empty());
    EXPECT_TRUE(Listing(projectDir).empty());
    // A site that is refused: nothing written either.
    ReplaceStrIdxPS(&Site()->definition, "A2B", SITE_T_REVISION);
    // A refused definition gives its own error code, unlike the result 3 of the two cases above.
    EXPECT_EQ(Publish(), MVERR_DATA);
    EXPECT_TRUE(Listing(content).empty());
    Clear();
}

} // namespace
