// The client of the server scripts: data-file names and stamps, the status
// read and its messages, the file lists, the fetch of files (hostile names,
// a download cut off), the server's offset and clocks, and the pre-upload
// check over FTP and with the hosting service.
#include <chrono>
#include <filesystem>

#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "publish_ui/ftp_dlg.h"
#include "svr_fixture.h"

namespace {

using pui::testing::Script;

// A function that returns a value cannot use ASSERT, so a failed conversion is reported and the
// caller goes on with whatever t holds.
MV_FILETIME Civil(int y, int mo, int d, int h, int mi, int s) {
    MV_FILETIME t{};
    EXPECT_TRUE(Pub_CivilToFileTime(y, mo, d, h, mi, s, &t));
    return t;
}

// The rows cover TEST and PARTIALS in either order, outer blanks, a ".bak" ending that sets the
// backup mark while the extension stays "SDH", and work files without a stamp. Refused are a
// seven-digit date, month 13, an empty base, and a name with neither stamp nor WIP mark; their
// extension is still returned.
TEST(DataFileNames, ParseMarksStampsAndRefusals) {
    const struct {
        const char* name;
        int result, test, partials, wip, backup;
        const char* base;
        const char* stamp;
        const char* ext;
    } cases[] = {
        {"Survey_TEST_PARTIALS_20040315_142233.sdh", 1, 1, 1, 0, 0, "Survey", "20040315_142233",
         "sdh"},
        {"Survey_PARTIALS_TEST_20040315_142233.sdh", 1, 1, 1, 0, 0, "Survey", "20040315_142233",
         "sdh"},
        {"  Survey_20040315_142233.SDH.bak ", 1, 0, 0, 0, 1, "Survey", "20040315_142233", "SDH"},
        {"Survey_wip.sdh", 1, 0, 0, 1, 0, "Survey", "", "sdh"},
        {"Survey_TEST_WIP.log", 1, 1, 0, 1, 0, "Survey", "", "log"},
        {"Survey_2004031_142233.sdh", 0, 0, 0, 0, 0, "", "", "sdh"},
        {"Survey_20041315_142233.sdh", 0, 0, 0, 0, 0, "", "20041315_142233", "sdh"},
        {"_20040315_142233.sdh", 0, 0, 0, 0, 0, "", "", "sdh"},
        {"Survey.sdh", 0, 0, 0, 0, 0, "", "", "sdh"},
        {"", 0, 0, 0, 0, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        // Each output starts with junk, so a value the parser fails to write shows up, on refusals
        // too. The stamp buffer holds the 15 characters of "20040315_142233" and the terminator.
        char base[261] = "x", stamp[16] = "x", ext[261] = "x";
        int test = 9, partials = 9, wip = 9, backup = 9;
        MV_FILETIME t{1, 1};
        EXPECT_EQ(
            Pub_ParseDataFileName(c.name, base, &test, &partials, &wip, &backup, stamp, &t, ext),
            c.result)
            << c.name;
        EXPECT_EQ(test, c.test) << c.name;
        EXPECT_EQ(partials, c.partials) << c.name;
        EXPECT_EQ(wip, c.wip) << c.name;
        EXPECT_EQ(backup, c.backup) << c.name;
        EXPECT_STREQ(ext, c.ext) << c.name;
        // Base and stamp are compared for accepted names only, so the stamp in the month 13 row is
        // never checked.
        if (c.result) {
            EXPECT_STREQ(base, c.base) << c.name;
            EXPECT_STREQ(stamp, c.stamp) << c.name;
        }
        // The accepted rows with a stamp share the same one, so one expected time serves them.
        // Work files and refused names must overwrite the preset {1, 1} with zero.
        if (c.result && !c.wip) {
            const MV_FILETIME want = Civil(2004, 3, 15, 14, 22, 33);
            EXPECT_EQ(t.dwLowDateTime, want.dwLowDateTime) << c.name;
            EXPECT_EQ(t.dwHighDateTime, want.dwHighDateTime) << c.name;
        } else {
            EXPECT_EQ(t.dwLowDateTime | t.dwHighDateTime, 0u) << c.name;
        }
    }
}

// The expected number can be checked by hand: 15 March 2004 is day 12492 after 1 January 1970, and
// 12492 * 86400 + 51753 seconds for 14:22:33 gives 1079360553.
TEST(DataFileNames, FourteenDigitStamps) {
    const MV_FILETIME t = Pub_StampToFileTime("20040315142233");
    // 15 March 2004 14:22:33 with no zone change.
    EXPECT_EQ(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime,
              pbase::UnixNsToFileTime(int64_t(1079360553) * 1000000000));
    // One digit short, one digit too many, month 13 and a letter at the end must each give a zero
    // time.
    for (const char* bad :
         {"2004031514223", "200403151422330", "20041315142233", "2004031514223x"}) {
        const MV_FILETIME z = Pub_StampToFileTime(bad);
        EXPECT_EQ(z.dwLowDateTime | z.dwHighDateTime, 0u) << bad;
    }
    // The six values start uninitialized, so the sum also shows that the split writes them all for
    // a stamp it refuses.
    int y, mo, d, h, mi, s;
    Svr_SplitStamp14("2004031514223", &y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(y + mo + d + h + mi + s, 0);
}

class SvrStatus : public SvrSites {
protected:
    // st points at the web settings and the FTP connection of the base fixture, so it is cleared
    // before the base class frees them.
    void TearDown() override {
        Pub_ClearServerStatus(&st);
        SvrSites::TearDown();
    }
    // The status read of site n with the answer given; the box it must show
    // ("" none).
    int Read(int n, const std::string& answer, const std::string& message = "") {
        // Selecting the site prepares its publish paths, and StartStatus clears st, so nothing
        // from an earlier Read can pass for a value of this one. The answer file has to be in
        // place before Svr_ReadStatus sends its request.
        Select(n);
        StatusAnswer(n, answer);
        StartStatus(&st, n);
        Script s;
        if (!message.empty()) s.MsgBox(pui::kIdOk);
        const int r = Svr_ReadStatus(&st, nullptr);
        // Shown() can be empty when the expected box never came, so it is tested before its first
        // element is read.
        if (!message.empty() && !s.Shown().empty()) {
            EXPECT_EQ(s.Shown()[0].caption, "Download");
            EXPECT_EQ(s.Shown()[0].text, message) << answer;
        }
        return r;
    }
    // Zeroed from the start, because the first StartStatus, and TearDown if no read took place,
    // clear it through Pub_ClearServerStatus.
    SERVER_STATUS st{};
};

// Revisions A2D and A2O are accepted while A2C and A2P, just outside them, are refused. An answer
// without Mode is treated like NewCfg=true. A leading "HTTP 500" line makes the local server
// answer with that code, which then wins over the usable values after it.
TEST_F(SvrStatus, StatusValuesAndTheirMessages) {
    const std::string revMsg = "which is not compatible with this Wexform";
    const std::string notProcessed =
        "Newly uploaded project has not been processed by the Control Panel";
    const struct {
        std::string answer, message;
    } cases[] = {
        {"CfgRev=A2C\r\nMode=1\r\n", "Project on server is revision A2C " + revMsg},
        {"CfgRev=A2P\r\nMode=1\r\n", "Project on server is revision A2P " + revMsg},
        {"CfgRev=A2D\r\nMode=1\r\n", ""},
        {"CfgRev=A2O\r\nMode=3\r\n", ""},
        {"CfgRev=A2O\r\nMode=2\r\nNewCfg=true\r\n", notProcessed},
        {"CfgRev=A2O\r\n", notProcessed},
        {"CfgRev=A2O\r\nMode=2\r\nError=locked out\r\n",
         "Unable to read server status for this project because locked out"},
        {"HTTP 500\nCfgRev=A2O\r\nMode=2\r\n",
         "Unable to read server status for this project [500]"},
    };
    // A status that needs a message must also return 0, and one without a message 1.
    for (const auto& c : cases) {
        EXPECT_EQ(Read(kOwn, c.answer, c.message), c.message.empty() ? 1 : 0) << c.answer;
    }
    // No script at all names the address.
    std::filesystem::remove(HttpPath("surveys/svy/svy-zq-download.asp.status"));
    // Read would write the answer file again, so its steps are repeated here without that one. The
    // expected address is made of the site URL, "surveys/", the survey folder "svy/" and the
    // script name.
    Select(kOwn);
    StartStatus(&st, kOwn);
    Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Svr_ReadStatus(&st, nullptr), 0);
    EXPECT_EQ(s.Last().text,
              "Unable to read server status via http://127.0.0.1:" + std::to_string(Port("http")) +
                  "/surveys/svy/svy-zq-download.asp because URL or file not found "
                  "[404]");
}

TEST_F(SvrStatus, StatusFieldsAreTakenOver) {
    ASSERT_EQ(Read(kHosted, LiveStatus("CompletionsDayWkBefore=3,10,250\r\nAutoArchiveDay=1\r\n"
                                       "AutoArchiveHour=3\r\nArchivedLocal=20240102030405\r\n"
                                       "HasArchivableForms=t\r\nLocalToUtcMin=-60\r\n")),
              1);
    EXPECT_EQ(st.mode, 2);
    EXPECT_STREQ(st.cfgRev, SITE_PROGRAM_REVISION);
    EXPECT_EQ(st.completions[0], 3);
    EXPECT_EQ(st.completions[1], 10);
    EXPECT_EQ(st.completions[2], 250);
    // The sum is 3 + 10 + 250.
    EXPECT_EQ(st.completionsSum, 263);
    // Day 1 is Sunday, so days are counted from 1.
    EXPECT_STREQ(st.autoArchive, "on Sunday at 03:00");
    EXPECT_EQ(st.archived, 1);
    EXPECT_STREQ(st.archivedLocal, "20240102030405");
    // The answer has no UTC archive time, and a missing stamp reads as fourteen zeros.
    EXPECT_STREQ(st.archivedUtc, "00000000000000");
    EXPECT_EQ(st.hasArchivable, 1);
    EXPECT_EQ(st.localToUtcMin, -60);
    // LiveStatus sends the switch to live mode as 08:00 local and 13:00 UTC; the cut-off must come
    // from the UTC value.
    const MV_FILETIME cut = Civil(2024, 1, 1, 13, 0, 0);
    EXPECT_EQ(st.cutOff.dwLowDateTime, cut.dwLowDateTime);
    // The hosting service gets the account password and a bar, over https.
    EXPECT_NE(Posts().find("pwd=pw+secret%7C&req=status"), std::string::npos) << Posts();

    // One count where three are needed drops the whole list, so even the valid 3 is not kept. Day
    // 9 does not exist and turns automatic archiving off. The zero for archived also shows that
    // the hosted site's values are gone.
    ASSERT_EQ(Read(kOwn, LiveStatus("CompletionsDayWkBefore=3\r\nAutoArchiveDay=9\r\n"
                                    "AutoArchiveHour=3\r\n")),
              1);
    EXPECT_EQ(st.completionsSum, 0);
    EXPECT_EQ(st.completions[0], 0);
    EXPECT_STREQ(st.autoArchive, "disabled");
    EXPECT_EQ(st.archived, 0);
    // An own server is sent the site's admin password instead of the account password.
    EXPECT_NE(Posts().find("pwd=Adm1n-Secret&req=status"), std::string::npos);
}

TEST_F(SvrStatus, HostingSiteWithoutItsFolder) {
    // The script's answer is a usable one, so the failure can come only from the empty upload
    // folder.
    ReplaceStrIdxPS(&Site(kHosted)->settings, "", SITE_UPLOAD_FOLDER);
    EXPECT_EQ(Read(kHosted, LiveStatus(), "Kestrova folder not set"), 0);
}

TEST_F(SvrStatus, FileListsChooseNewDataFiles) {
    ASSERT_EQ(Read(kOwn, LiveStatus()), 1);
    // With the third argument 1, this local copy keeps the first listed file out. The file of 31
    // December 2023 lies before the cut-off of 1 January 2024 13:00 that the status read set, and
    // notadatafile.txt is no data-file name, so only the file of 4 January is left.
    NetServers::WriteFile(pub + "Project/DataArchive/svy_20240103_100000.sdh", "old");
    Answer(kOwn, "svy-zq-download.asp", "data_files",
           "FilesFound=4\r\nsvy_20240103_100000.sdh,12,x\r\nsvy_20240104_100000.sdh,1,2\r\n"
           "svy_20231231_100000.sdh,1,2\r\nnotadatafile.txt,1,2\r\n");
    std::string names;
    int count = 0;
    char msg[SVR_MSG_SIZE];
    EXPECT_EQ(Svr_ListFiles(&st, 1, 1, &names, &count, msg, sizeof msg), 1);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(names, "svy_20240104_100000.sdh|");
    EXPECT_EQ(count, 1);
    names.clear();
    count = 0;
    // With 0 the file already held locally is listed again, but the one before the cut-off and the
    // foreign name are still left out.
    EXPECT_EQ(Svr_ListFiles(&st, 1, 0, &names, &count, msg, sizeof msg), 1);
    EXPECT_EQ(names, "svy_20240103_100000.sdh|svy_20240104_100000.sdh|");

    // In the first answer the second line lacks its third field, and that one line makes the whole
    // list fail.
    const struct {
        std::string answer, message;
    } failures[] = {
        {"FilesFound=2\r\na_20240104_100000.sdh,1,2\r\nb_20240104_100000.sdh,1\r\n",
         "Unable to read data file list"},
        {"Error=no folder\r\nFilesFound=0\r\n",
         "Unable to get data file list for this project because no folder"},
        {"HTTP 503\nFilesFound=0\r\n", "Unable to get data file list for this project [503]"},
    };
    for (const auto& f : failures) {
        Answer(kOwn, "svy-zq-download.asp", "data_files", f.answer);
        EXPECT_EQ(Svr_ListFiles(&st, 1, 1, &names, &count, msg, sizeof msg), 0);
        EXPECT_EQ(std::string(msg), f.message);
    }
}

TEST_F(SvrStatus, FetchRefusesNamesThatLeaveTheFolder) {
    ASSERT_EQ(Read(kHosted, LiveStatus()), 1);
    ScriptFile("DataArchive", "svy_20240104_100000.sdh", "forms");
    std::string progress;
    char msg[SVR_MSG_SIZE];
    for (const char* bad : {"../../svy_20240104_100000.sdh", "a/svy_20240104_100000.sdh",
                            "c:svy_20240104_100000.sdh"}) {
        // The good name comes first, so it is fetched before the bad one stops the run: names are
        // checked one at a time, not for the whole list beforehand.
        const std::string list = std::string("svy_20240104_100000.sdh|") + bad + "|";
        EXPECT_EQ(Svr_FetchFiles(&st, 0, list.c_str(), &progress, nullptr, msg, sizeof msg), 0);
        EXPECT_EQ(std::string(msg), std::string("The server file name ") + bad +
                                        " cannot be used as a local file name.");
    }
    // progress is not cleared between the three runs and is appended to, so the good file appears
    // once for each.
    EXPECT_EQ(progress, "     svy_20240104_100000.sdh\r\n     svy_20240104_100000.sdh\r\n"
                        "     svy_20240104_100000.sdh\r\n");
    // From Project/DataArchive the name "../../svy_20240104_100000.sdh" would land in the publish
    // folder itself.
    EXPECT_FALSE(std::filesystem::exists(pub + "svy_20240104_100000.sdh"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/svy_20240104_100000.sdh"));
    EXPECT_EQ(NetServers::ReadFile(pub + "Project/DataArchive/svy_20240104_100000.sdh"), "forms");
}

TEST_F(SvrStatus, ADownloadCutOffLeavesNoFile) {
    ASSERT_EQ(Read(kHosted, LiveStatus()), 1);
    ScriptFile("DataArchive", "svy_20240104_100000.sdh", std::string(50000, 'f'));
    // The empty ".cut" file beside the data file makes the local server break off the download.
    NetServers::WriteFile(HttpPath("acme/files/DataArchive/svy_20240104_100000.sdh.cut"), "");
    std::string progress;
    char msg[SVR_MSG_SIZE];
    EXPECT_EQ(
        Svr_FetchFiles(&st, 0, "svy_20240104_100000.sdh|", &progress, nullptr, msg, sizeof msg), 0);
    EXPECT_NE(std::string(msg), "");
    // The request carries the account password, so the error text must not quote it.
    EXPECT_EQ(std::string(msg).find("pw secret"), std::string::npos);
    // The bench created this folder empty. Anything in it now, including a partial file under
    // another name, is a failure.
    for (const auto& e : std::filesystem::directory_iterator(pub + "Project/DataArchive"))
        ADD_FAILURE() << "left behind: " << e.path();
}

TEST_F(SvrStatus, FetchOverFtpAndFromAFolder) {
    // The connection is opened before Read, because StartStatus hands ftp to the status that the
    // fetches use.
    ASSERT_EQ(Connect("ftp"), 1);
    std::filesystem::create_directories(Root("/data/svy/Backup"));
    NetServers::WriteFile(Root("/data/svy/Backup/svy_20240104_100000.sdh.bak"), "backup");
    NetServers::WriteFile(Root("/data/svy/svy_WIP.log"), "line 1\r\nline 2");
    ASSERT_EQ(Read(kOwn, LiveStatus()), 1);
    std::string progress;
    char msg[SVR_MSG_SIZE];
    // The second argument selects the kind of file: 0 goes to Project/DataArchive, 1 to
    // Project/Backup, and 2 adds the text of a log to progress.
    EXPECT_EQ(
        Svr_FetchFiles(&st, 1, "svy_20240104_100000.sdh.bak|", &progress, nullptr, msg, sizeof msg),
        1)
        << msg;
    EXPECT_EQ(NetServers::ReadFile(pub + "Project/Backup/svy_20240104_100000.sdh.bak"), "backup");
    progress.clear();
    // other.log does not exist, yet the call succeeds: a missing log is passed over, while a
    // missing data file below is an error. The last log line gets the line end it lacked.
    EXPECT_EQ(Svr_FetchFiles(&st, 2, "svy_WIP.log|other.log|", &progress, nullptr, msg, sizeof msg),
              1);
    EXPECT_EQ(progress, "line 1\r\nline 2\r\n");
    EXPECT_EQ(
        Svr_FetchFiles(&st, 0, "svy_20240105_100000.sdh|", &progress, nullptr, msg, sizeof msg), 0);
    // The server's refusal says why.
    EXPECT_STREQ(msg, "Unable to FTP download file svy_20240105_100000.sdh (550 No such file or "
                      "directory.)");

    // With FTP closed, the files of the folder site can only come by copying from its load folder.
    Inet_FtpClose(ftp);
    ASSERT_EQ(Read(kLocal, LiveStatus()), 1);
    std::filesystem::create_directories(folderServer + "data/svy/DataArchive");
    NetServers::WriteFile(folderServer + "data/svy/DataArchive/svy_20240104_100000.sdh", "local");
    progress.clear();
    EXPECT_EQ(
        Svr_FetchFiles(&st, 0, "svy_20240104_100000.sdh|", &progress, nullptr, msg, sizeof msg), 1)
        << msg;
    EXPECT_EQ(NetServers::ReadFile(pub + "Project/DataArchive/svy_20240104_100000.sdh"), "local");
    EXPECT_EQ(
        Svr_FetchFiles(&st, 0, "svy_20240109_100000.sdh|", &progress, nullptr, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "Unable to copy file svy_20240109_100000.sdh [15]");
}

TEST_F(SvrStatus, ServerOffsetAndClocks) {
    Select(kOwn);
    // 5940 is the result for an offset that cannot be had: a lone sign, text, an HTTP error, or
    // 1441, one minute more than a day.
    const struct {
        const char* answer;
        int minutes;
    } cases[] = {
        {"LocalToUtcMin=-60\r\n", -60},  {"LocalToUtcMin=300\r\n", 300},
        {"LocalToUtcMin=-\r\n", 5940},   {"LocalToUtcMin=1441\r\n", 5940},
        {"LocalToUtcMin=abc\r\n", 5940}, {"HTTP 500\nLocalToUtcMin=60\r\n", 5940},
    };
    for (const auto& c : cases) {
        Answer(kOwn, "svr-local-to-utc.asp", "time", c.answer);
        EXPECT_EQ(Svr_LocalToUtcMin(Site(kOwn)), c.minutes) << c.answer;
    }
    // The offset is what is added to local time to get UTC, so -60 puts the server an hour ahead:
    // 14:07 UTC is 15:07 there.
    const MV_FILETIME utc = Civil(2024, 3, 5, 14, 7, 0);
    const std::string three = Svr_ClockText(-60, utc);
    EXPECT_NE(three.find("\r\nServer Mar 5 15:07\r\nUTC/GMT Mar 5 14:07"), std::string::npos)
        << three;
    // Without a usable offset the server line is left out. The local time depends on the zone of
    // the test machine, so only its month is checked; 5 March 14:07 UTC falls in March in every
    // zone.
    const std::string two = Svr_ClockText(5940, utc);
    EXPECT_EQ(two.find("Server"), std::string::npos);
    EXPECT_EQ(two.rfind("Local Mar ", 0), 0u);
    EXPECT_NE(two.find("\r\nUTC/GMT Mar 5 14:07"), std::string::npos);
}

class PreUpload : public SvrSites {
protected:
    // Site 1 with a configuration file of these bytes in its data folder.
    void Config(const std::string& bytes) {
        // This path is where site 1 looks: load folder "data/", download folder "svy/" and base
        // name "svy" with ".cfg".
        std::filesystem::create_directories(Root("/data/svy"));
        NetServers::WriteFile(Root("/data/svy/svy.cfg"), bytes);
    }
    int Check(int n, std::string* msg, int* clear = nullptr, int* live = nullptr) {
        // The preset "x" shows that the check itself empties the message when it has nothing to
        // say.
        char m[SVR_MSG_SIZE] = "x";
        int c = 0, l = 0;
        // Tests of the hosted site open no connection of their own, so it is made here before the
        // check needs it.
        Svr_EnsureConnected(Site(n), nullptr, ftp);
        const int r = Svr_PreUploadCheck(Site(n), nullptr, ftp, clear ? clear : &c, m, sizeof m,
                                         live ? live : &l);
        *msg = m;
        return r;
    }
};

TEST_F(PreUpload, LiveProjectBlocksTheUpload) {
    ASSERT_EQ(Connect("ftp"), 1);
    std::string msg;
    int live = 0;
    // The revision is current and the publish date long past, so only the live mode can stop this
    // upload.
    Config(std::string("Survey_Name\tsvy\r\nRevision\t") + SITE_PROGRAM_REVISION +
           "\r\nPublished_UTC\t20000101000000\r\nMode=LIVE\r\n");
    EXPECT_EQ(Check(kOwn, &msg, nullptr, &live), 0);
    EXPECT_EQ(msg.rfind("The project currently on-line in this server folder is in LIVE mode.  "
                        "The project must be closed\r\nor taken back to TEST mode",
                        0),
              0u);
    EXPECT_EQ(live, 1);

    Config(std::string("Survey_Name\tsvy\r\nRevision\t") + SITE_PROGRAM_REVISION +
           "\r\nMode=Test\r\n");
    // live still holds 1 from the check before, so the 0 below shows that it is written on each
    // call. A configuration without a publish date passes too.
    EXPECT_EQ(Check(kOwn, &msg, nullptr, &live), 1) << msg;
    EXPECT_EQ(live, 0);
    // An older revision is asked about; Cancel stops without a message.
    Config("Survey_Name\tsvy\r\nRevision\tA2K\r\nMode=Test\r\n");
    {
        Script s;
        s.MsgBox(pui::kIdCancel);
        // A result of 0 with an empty message marks the user's own Cancel, as against a refusal
        // that has to be explained.
        EXPECT_EQ(Check(kOwn, &msg), 0);
        EXPECT_EQ(msg, "");
        EXPECT_NE(s.Last().text.find("is for A2K rather than the current V2A."), std::string::npos);
    }
    // A later publish on the server.
    Config(std::string("Survey_Name\tsvy\r\nRevision\t") + SITE_PROGRAM_REVISION +
           "\r\nPublished_UTC\t21000101000000\r\nMode=Test\r\n");
    // A publish date in 2100 is later than any the project can have, so the check refuses without
    // asking.
    EXPECT_EQ(Check(kOwn, &msg), 0);
    EXPECT_EQ(msg, "The configuration file currently on the server was published at a later date "
                   "than this survey project file's last publish.");
}

TEST_F(PreUpload, AnUnreadableConfigurationIsTriedTwentyTimes) {
    ASSERT_EQ(Connect("ftp"), 1);
    std::filesystem::create_directories(Root("/data/noread"));
    NetServers::WriteFile(Root("/data/noread/svy.cfg"), "Mode=Test\r\n");
    // The site is pointed at a folder whose files the local FTP server lists but will not open.
    ReplaceStrIdxPS(&Site(kOwn)->settings, "noread/", SITE_DOWNLOAD_FOLDER);
    std::string msg;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(kOwn, &msg), 0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_EQ(msg,
              "The configuration file /data/noread/svy.cfg currently on the server could not be "
              "opened to be checked.");
    // Twenty tries have nineteen waits between them, and 1900 ms allows 100 ms for each. As only a
    // lower bound is set, a slow machine cannot fail the test.
    EXPECT_GE(ms, 1900);
    // The refused opens must not cost the connection.
    EXPECT_TRUE(Inet_FtpIsConnected(ftp));
}

TEST_F(PreUpload, HostingFolderOfAnotherProject) {
    Select(kHosted);
    // The script reports no conflict, so the question below comes from other.cfg, found in the
    // folder listing.
    Answer(kHosted, "kv-pre-upload.asp", "pre-upload", "IsLive=F\r\nIsDiffBase=F\r\n");
    std::filesystem::create_directories(Root("/users/zq/acme/images"));
    NetServers::WriteFile(Root("/users/zq/acme/other.cfg"), "x");
    std::string msg;
    int clear = 0;
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(Check(kHosted, &msg, &clear), 1) << msg;
        EXPECT_EQ(s.Last().text, "This Kestrova target folder has a different project in "
                                 "it.\r\n\r\nOk to clear it to continue upload?");
        EXPECT_EQ(s.Last().caption, "Upload Check");
    }
    EXPECT_EQ(clear, 1);
    // The server knows better: another base name.
    Answer(kHosted, "kv-pre-upload.asp", "pre-upload", "IsLive=F\r\nIsDiffBase=T\r\n");
    {
        Script s;
        s.MsgBox(pui::kIdCancel);
        // other.cfg is still there, but the script's IsDiffBase=T brings its own question. clear
        // enters as 1 from the last check and must come back as 0 after Cancel.
        EXPECT_EQ(Check(kHosted, &msg, &clear), 0);
        EXPECT_EQ(msg, "");
        EXPECT_EQ(s.Last().text, "This Kestrova on-line folder currently has a different project "
                                 "in it.\r\n\r\nOk to replace it with svy?");
    }
    EXPECT_EQ(clear, 0);
    // Files of this project only: asked whether to remove them.
    std::filesystem::remove(Root("/users/zq/acme/other.cfg"));
    // A name that begins with the survey's base name "svy" counts as its own file.
    NetServers::WriteFile(Root("/users/zq/acme/svy.css"), "x");
    Answer(kHosted, "kv-pre-upload.asp", "pre-upload", "IsLive=F\r\n");
    {
        Script s;
        // No keeps the old files and goes on: the result is 1 and clear stays 0.
        s.MsgBox(pui::kIdNo);
        EXPECT_EQ(Check(kHosted, &msg, &clear), 1) << msg;
        EXPECT_NE(s.Last().text.find("has previously published files in it."), std::string::npos);
    }
    EXPECT_EQ(clear, 0);
    // "true" is understood as well as the one-letter form, and a live project is refused without a
    // question, so no box is scripted.
    Answer(kHosted, "kv-pre-upload.asp", "pre-upload", "IsLive=true\r\n");
    EXPECT_EQ(Check(kHosted, &msg, &clear), 0);
    EXPECT_NE(msg.find("is in LIVE mode."), std::string::npos);
}

} // namespace
