// FTP connections, page requests and server scripts against the local
// servers.
#include <cstring>
#include <filesystem>

#include "publish_fixture.h"

namespace {

using pui::testing::Script;

// Exercises FTP sessions, web page requests and posts to server scripts against the local servers.
// The FTP tests share the fixture's ftp record: it is bound to a settings section, connected, used
// for listings or transfers, and reports its state through return codes and the record. The web
// tests open a script connection, post a request and then read values out of the stored answer.
// Boxes are expected through a Script, and failure texts of web calls come back in a buffer of the
// caller.
class InetFtp : public PublishNet {};

TEST_F(InetFtp, ConnectWithoutPasswordOrPortShowsNothing) {
    Script s; // any box fails the test
    // A missing password or a port of 0 is a plain refusal with result 0. Failures of a real
    // attempt, as in the tests below, show a box as well.
    EXPECT_EQ(Inet_FtpConnect(ftp, nullptr, "127.0.0.1", "zq", "", uint16_t(Port("ftps")), 1), 0);
    EXPECT_EQ(Inet_FtpConnect(ftp, nullptr, "127.0.0.1", "zq", "pw", 0, 1), 0);
    EXPECT_FALSE(Inet_FtpIsConnected(ftp));
}

TEST_F(InetFtp, ConnectsOverTlsAndReadsTheHome) {
    ASSERT_EQ(Connect("ftps"), 1);
    EXPECT_TRUE(Inet_FtpIsEncrypted(ftp));
    char home[INET_PATH_SIZE];
    Inet_FtpHomeDir(ftp, home);
    EXPECT_STREQ(home, "/");
    EXPECT_EQ(ftp->homeLen, 1);
    // Closing also forgets the home folder: its text becomes empty and its length goes from 1 to
    // 0, so a stale home cannot be used after the connection ended.
    Inet_FtpClose(ftp);
    Inet_FtpHomeDir(ftp, home);
    EXPECT_STREQ(home, "");
    EXPECT_EQ(ftp->homeLen, 0);
}

TEST_F(InetFtp, ServerRefusingItsFolderLeavesNoConnection) {
    Script s;
    s.MsgBox(pui::kIdOk);
    // The box says that the server cannot be accessed, not that it cannot be connected. The
    // half-made connection must be given up, so the record counts as not connected.
    EXPECT_EQ(Connect("nopwd"), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].text, "Unable to access the FTP server 127.0.0.1.");
    EXPECT_EQ(s.Shown()[0].caption, "Connecting FTP");
    EXPECT_FALSE(Inet_FtpIsConnected(ftp));
}

TEST_F(InetFtp, PlainServerAsksOncePerDefinition) {
    // Bound by hand to another section, because Connect would write FtpPlainOk=1 for its own
    // section and the question would never appear.
    Inet_FtpBindSite(ftp, "WX31_Site_002");
    {
        Script s;
        s.MsgBox(pui::kIdNo);
        EXPECT_EQ(Inet_FtpConnect(ftp, nullptr, "127.0.0.1", "zq", NetServers::Password(),
                                  uint16_t(Port("ftp")), 1),
                  0);
        ASSERT_EQ(s.Shown().size(), 1u); // the question, and no failure box after No
        EXPECT_EQ(s.Shown()[0].text,
                  "The FTP server 127.0.0.1 does not offer an encrypted connection: the password "
                  "and the files would be sent unencrypted.\r\n\r\nConnect anyway?");
        EXPECT_FALSE(Inet_FtpIsConnected(ftp));
        // No is not remembered: the setting stays 0, so the next attempt asks again, as the block
        // below relies on.
        EXPECT_EQ(settings->GetInt("WX31_Site_002", "FtpPlainOk", 0), 0);
    }
    {
        Script s;
        s.MsgBox(pui::kIdYes);
        EXPECT_EQ(Inet_FtpConnect(ftp, nullptr, "127.0.0.1", "zq", NetServers::Password(),
                                  uint16_t(Port("ftp")), 0), // active mode
                  1);
        EXPECT_FALSE(Inet_FtpIsEncrypted(ftp));
        // Yes is stored for the section the record is bound to, and that is why the last connect
        // of this test needs no answer.
        EXPECT_EQ(settings->GetInt("WX31_Site_002", "FtpPlainOk", 0), 1);
        EXPECT_EQ(Inet_FtpMakeDirs(ftp, "/active/"), 0); // a transfer in active mode works
    }
    Script quiet;
    // The script has no answers queued, so a second question would fail the test.
    EXPECT_EQ(Inet_FtpConnect(ftp, nullptr, "127.0.0.1", "zq", NetServers::Password(),
                              uint16_t(Port("ftp")), 1),
              1);
}

TEST_F(InetFtp, CertificateOfAnotherAuthorityIsRefused) {
    // Replaces the authority that the fixture set, and has to come before Connect. The settings
    // belong to this test alone, so nothing needs to be put back.
    settings->WriteString("Internet", "CaFile", S().Text("otherCa"));
    Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Connect("ftps"), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    const std::string& text = s.Shown()[0].text;
    // Searching backwards from position 0 is a test for a prefix. The reason that follows on the
    // next line is not fixed text, so only its presence is checked, by the length.
    EXPECT_EQ(text.rfind("Unable to connect to the FTP server 127.0.0.1.\r\n", 0), 0u) << text;
    EXPECT_GT(text.size(), std::strlen("Unable to connect to the FTP server 127.0.0.1.\r\n"));
    // The reason is shown to the user, so the password may not slip into it.
    EXPECT_EQ(text.find(NetServers::Password()), std::string::npos);
}

TEST_F(InetFtp, MakeDirsBelowTheHome) {
    ASSERT_EQ(Connect("ftps"), 1);
    // Both kinds of divider are accepted in one path, and both levels are created in one call. The
    // results are 0 for made, 2 for already there and 1 without a connection.
    EXPECT_EQ(Inet_FtpMakeDirs(ftp, "/One\\Two/"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Root("/One/Two")));
    // Leading blanks are skipped and the closing slash is optional, so this names the folder just
    // made.
    EXPECT_EQ(Inet_FtpMakeDirs(ftp, "  /One/Two"), 2);
    EXPECT_EQ(Inet_FtpDirExists(ftp, "/one/"), 1); // names compare without case
    NetServers::WriteFile(Root("/One/file"), "x");
    // A file of that name does not count as a folder.
    EXPECT_EQ(Inet_FtpDirExists(ftp, "/One/file"), 0);
    EXPECT_EQ(Inet_FtpDirExists(ftp, "nowhere"), 0);
    ASSERT_EQ(Inet_FtpSetDir(ftp, "/One"), 1);
    char cur[INET_PATH_SIZE];
    ASSERT_EQ(Inet_FtpGetDir(ftp, cur), 1);
    // The current folder is reported with a closing slash although it was set without one.
    EXPECT_STREQ(cur, "/One/");
    // A failed change must leave the current folder alone: the next call uses a relative name and
    // expects the folder at /One/Three.
    EXPECT_EQ(Inet_FtpSetDir(ftp, "Missing"), 0);
    EXPECT_EQ(Inet_FtpMakeDirs(ftp, "Three"), 0); // relative to the current folder
    EXPECT_TRUE(std::filesystem::is_directory(Root("/One/Three")));
    Inet_FtpClose(ftp);
    EXPECT_EQ(Inet_FtpMakeDirs(ftp, "/x"), 1);
}

TEST_F(InetFtp, ListingCodesAndEntries) {
    EXPECT_EQ(Inet_FtpFindFirst(ftp, "/*.*"), INET_ERR_NO_CONNECTION);
    ASSERT_EQ(Connect("ftps"), 1);
    EXPECT_EQ(Inet_FtpFindFirst(ftp, ""), INET_ERR_BAD_PATH);
    std::filesystem::create_directory(Root("/Content"));
    NetServers::WriteFile(Root("/Survey.cfg"), "cfg");
    NetServers::WriteFile(Root("/notes.txt"), "n");
    // A pattern without matches and a folder that does not exist give the same code, so a caller
    // cannot tell the two apart by it.
    EXPECT_EQ(Inet_FtpFindFirst(ftp, "/*.xyz"), INET_ERR_NO_MORE_FILES);
    EXPECT_EQ(Inet_FtpFindFirst(ftp, "/Missing/*.*"), INET_ERR_NO_MORE_FILES);
    ASSERT_EQ(Inet_FtpFindFirst(ftp, "/S*.CFG"), 0); // a pattern compares without case
    // The result tells whether more entries follow, not whether one was found. With a single match
    // it is 0 at once, yet Survey.cfg is now the current entry and can be read.
    EXPECT_EQ(Inet_FtpFindNext(ftp), 0);
    char name[INET_PATH_SIZE], path[INET_PATH_SIZE], title[INET_PATH_SIZE];
    Inet_FtpFoundName(ftp, name);
    Inet_FtpFoundPath(ftp, path);
    Inet_FtpFoundTitle(ftp, title);
    EXPECT_STREQ(name, "Survey.cfg");
    EXPECT_STREQ(path, "/Survey.cfg");
    EXPECT_STREQ(title, "Survey");
    MV_FILETIME t{};
    Inet_FtpFoundTime(ftp, &t);
    EXPECT_NE(t.dwHighDateTime, 0u);
    EXPECT_EQ(Inet_FtpFoundAttributes(ftp) & INET_ATTR_DIRECTORY, 0u);

    ASSERT_EQ(Inet_FtpFindFirst(ftp, "/*.*"), 0);
    Inet_FtpFoundName(ftp, name);
    EXPECT_STREQ(name, ""); // nothing current before the first step
    int entries = 0, folders = 0;
    // The entry is counted after the step even when the step returned 0, or the last one would be
    // lost. For Content, Survey.cfg and notes.txt the steps give nonzero, nonzero, 0 and the count
    // ends at 3.
    for (bool more = true; more; ++entries) {
        more = Inet_FtpFindNext(ftp) != 0;
        folders += (Inet_FtpFoundAttributes(ftp) & INET_ATTR_DIRECTORY) != 0;
    }
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(folders, 1);
    // Ending the search clears the current entry, so its name is empty again as it was before the
    // first step.
    Inet_FtpFindEnd(ftp);
    Inet_FtpFoundName(ftp, name);
    EXPECT_STREQ(name, "");

    // A server that breaks the connection off: the record is no longer connected.
    Inet_FtpClose(ftp);
    ASSERT_EQ(Connect("drop"), 1);
    // A broken connection has its own code, distinct from an empty listing, and the record must
    // notice it without a call to close.
    EXPECT_EQ(Inet_FtpFindFirst(ftp, "/*.*"), INET_ERR_CONNECTION_RESET);
    EXPECT_FALSE(Inet_FtpIsConnected(ftp));
}

TEST_F(InetFtp, PutAndGetTurnBackslashes) {
    ASSERT_EQ(Connect("ftps"), 1);
    ASSERT_EQ(Inet_FtpMakeDirs(ftp, "/Project/"), 0);
    std::string local = dir + "/Survey.sdh";
    // The length is given because of the zero byte inside. With the zero, the line end and the
    // byte 0xff, a transfer that converted text or stopped at a zero would change the file.
    std::string bytes("a\0b\r\nc\xff", 7);
    NetServers::WriteFile(local, bytes);
    // An array and not a literal, since the transfer turns the backslashes in the caller's own
    // buffer.
    char remote[] = "\\Project\\Survey.sdh";
    ASSERT_EQ(Inet_FtpPut(ftp, local.c_str(), remote), 1);
    EXPECT_STREQ(remote, "/Project/Survey.sdh");
    EXPECT_EQ(NetServers::ReadFile(Root("/Project/Survey.sdh")), bytes);
    // Without a leading slash the name is relative to the current folder, which is still the top
    // one.
    char back[] = "Project\\Survey.sdh";
    ASSERT_EQ(Inet_FtpGet(ftp, back, (dir + "/copy.sdh").c_str()), 1);
    EXPECT_EQ(NetServers::ReadFile(dir + "/copy.sdh"), bytes);
    char missing[] = "/Project/none.sdh";
    EXPECT_EQ(Inet_FtpGet(ftp, missing, (dir + "/none.sdh").c_str()), 0);
    EXPECT_NE(Inet_FtpLastError(ftp), 0);
    char empty[] = "";
    EXPECT_EQ(Inet_FtpPut(ftp, local.c_str(), empty), 0);

    INET_FILE* f = Inet_FtpOpenFile(ftp, "/Project/Survey.sdh", MV_GENERIC_READ);
    ASSERT_NE(f, nullptr);
    char buf[60000];
    // The read returns the bytes available, 7 here, even when the buffer is far larger. The next
    // read returns 0 for the end of the file.
    EXPECT_EQ(Inet_FileRead(f, buf, sizeof buf), 7);
    EXPECT_EQ(Inet_FileRead(f, buf, sizeof buf), 0);
    Inet_FileClose(&f);
    EXPECT_EQ(Inet_FtpOpenFile(ftp, "/Project/none.cfg", MV_GENERIC_READ), nullptr);

    EXPECT_EQ(Inet_FtpRename(ftp, "/Project/Survey.sdh", "/Project/Old.sdh"), 1);
    // Removing works only on an empty folder, so the renamed file has to be deleted before the
    // second attempt succeeds.
    EXPECT_EQ(Inet_FtpRemoveDir(ftp, "/Project"), 0); // not empty
    EXPECT_EQ(Inet_FtpDelete(ftp, "/Project/Old.sdh"), 1);
    EXPECT_EQ(Inet_FtpRemoveDir(ftp, "/Project/"), 1);
    EXPECT_FALSE(std::filesystem::exists(Root("/Project")));
}

// Holds one script connection for a test and the buffer for failure texts. Open must come first,
// as the requests work on the connection it makes.
class InetHttp : public PublishNet {
protected:
    void TearDown() override {
        // Closed before the base class counts the errors left behind, so an error raised by
        // closing would still fail the test.
        Inet_CloseScript(&script);
        PublishNet::TearDown();
    }
    void Open(const std::string& address) {
        char fail[INET_MSG_SIZE];
        // The result alone does not show success: a refused address gives 0 too, but leaves the
        // connection null and puts a reason into the buffer. So all three are checked.
        ASSERT_EQ(Inet_OpenScript(&script, "Zentriq", address.c_str(), fail, sizeof fail), 0);
        ASSERT_NE(script, nullptr);
        ASSERT_STREQ(fail, "");
    }
    SCRIPT_CONN* script = nullptr;
    char fail[INET_MSG_SIZE] = "";
};

TEST_F(InetHttp, AddressesThatAreNoWebAddresses) {
    for (const char* a : {"ftp://127.0.0.1/x.asp", "127.0.0.1/x.asp"}) {
        EXPECT_EQ(Inet_OpenScript(&script, "Zentriq", a, fail, sizeof fail), 0);
        EXPECT_EQ(script, nullptr) << a;
        EXPECT_STREQ(fail,
                     "it is not an http: or https: URL.  May be an outdated server definition");
    }
    Open(Http("/script.asp?x=1", true));
    EXPECT_EQ(script->secure, 1);
    // The query stays part of the object path, while the scheme, host and port are split off.
    EXPECT_STREQ(script->objectPath, "/script.asp?x=1");
}

TEST_F(InetHttp, AnswerValues) {
    Open(Http("/script.asp", true));
    EXPECT_EQ(Inet_ScriptRequest(script, "pw", "file", "", "errors.txt", "", fail, sizeof fail),
              200);
    char v[INET_VALUE_SIZE];
    // A name whose value is empty is treated like a name that is missing.
    EXPECT_EQ(Inet_AnswerValue(script, "error=", v), 0); // empty
    EXPECT_EQ(Inet_AnswerValue(script, "Long=", v), 0);  // 301 characters
    // The limit is 300 characters: a value of exactly 300 is returned whole, and one of 301 is
    // refused, not cut.
    EXPECT_EQ(Inet_AnswerValue(script, "Edge=", v), 1);
    EXPECT_EQ(std::strlen(v), 300u);
    EXPECT_EQ(Inet_AnswerValue(script, "OK=", v), 1);
    EXPECT_STREQ(v, "fine");
    EXPECT_EQ(Inet_AnswerValue(script, "Missing=", v), 0);
    // A failed post leaves nothing to find.
    EXPECT_EQ(Inet_ScriptRequest(script, "pw", "file", "", "none.txt", "", fail, sizeof fail), 404);
    EXPECT_EQ(Inet_AnswerValue(script, "OK=", v), 0);
}

TEST_F(InetHttp, TheWireBodyOfAStatusRequest) {
    Open(Http("/script.asp"));
    // The password shows the form encoding: the blank becomes + and the & becomes %26, so it
    // cannot start a new field. Null folder and name are sent as empty fields, and the last
    // argument does not travel in the body.
    EXPECT_EQ(
        Inet_ScriptRequest(script, "a b&c", "status", nullptr, nullptr, "check", fail, sizeof fail),
        200);
    char v[INET_VALUE_SIZE];
    ASSERT_EQ(Inet_AnswerValue(script, "Mode=", v), 1);
    EXPECT_STREQ(v, "Live");
    char page[200];
    // This page returns the body the server received last, so the posted bytes can be compared as
    // they arrived.
    EXPECT_EQ(Inet_GetPage(ftp, Http("/lastbody").c_str(), page, sizeof page, fail, sizeof fail),
              200);
    EXPECT_STREQ(page, "pwd=a+b%26c&req=status&subpath=&name=");
}

TEST_F(InetHttp, PasswordOverPlainHttpToAnotherMachineIsAsked) {
    // Answered No, nothing is sent (the address is a documentation one).
    Open("http://192.0.2.1/script.asp");
    // The binding gives the question a section to store its answer in. No leaves HttpPlainOk at 0.
    Inet_ScriptBindSite(script, "WX31_Site_003", nullptr);
    Script s;
    s.MsgBox(pui::kIdNo);
    // A refusal counts as a failure with result 0 and a reason in the buffer, and that reason may
    // not contain the password. The loopback address is used over plain http in the test above
    // with no answer queued.
    EXPECT_EQ(Inet_ScriptRequest(script, "secret", "status", "", "", "", fail, sizeof fail), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_NE(s.Shown()[0].text.find("192.0.2.1"), std::string::npos);
    EXPECT_STRNE(fail, "");
    EXPECT_EQ(std::string(fail).find("secret"), std::string::npos);
    EXPECT_EQ(settings->GetInt("WX31_Site_003", "HttpPlainOk", 0), 0);
}

TEST_F(InetHttp, Downloads) {
    Open(Http("/script.asp", true));
    std::string local = dir + "/got.sdh";
    char msg[INET_MSG_SIZE];
    EXPECT_EQ(Inet_ScriptDownload(script, "pw", "Project/", "survey_20240105_120000.sdh",
                                  local.c_str(), msg, sizeof msg),
              1);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(NetServers::ReadFile(local),
              NetServers::ReadFile(std::string(ZQ_TEST_DATA) +
                                   "/publish_net/survey_20240105_120000.sdh"));
    // Three ways to fail: the server answers without a reason, with a reason that is added to the
    // message, or with an HTTP error that is shown with the full address.
    struct Case {
        const char* file;
        std::string text;
    } cases[] = {
        {"status.txt", "Unable to download status.txt"},
        {"refused.txt", "Unable to download refused.txt because Wrong password"},
        {"none.sdh", "Unable to download from " + Http("/script.asp", true) +
                         " because URL or file not found [404]"},
    };
    for (const Case& c : cases) {
        // An existing local file is put in place for each case, because a failed download must
        // leave it as it was.
        NetServers::WriteFile(local, "kept");
        EXPECT_EQ(Inet_ScriptDownload(script, "pw", "", c.file, local.c_str(), msg, sizeof msg), 0);
        EXPECT_EQ(msg, c.text);
        EXPECT_EQ(NetServers::ReadFile(local), "kept");
    }
}

TEST_F(InetHttp, AnswersAreReadWhole) {
    Open(Http("/exact", true));
    EXPECT_EQ(Inet_PostForm(script, "x=1", "", fail, sizeof fail), 200);
    EXPECT_EQ(script->answerLen, 10000);
    // The buffer needs one byte more than the 10000 of the answer, for the zero put behind it.
    EXPECT_GE(util.ShoSize(script->answer), 10001);
    EXPECT_EQ(script->answer[10000], 0);
    // Compares the last byte with the server's pattern: 9999 * 7 = 69993, and the remainder by 251
    // is 215. The casts matter, as 215 would be negative in a signed char.
    EXPECT_EQ(uint8_t(script->answer[9999]), uint8_t((9999 * 7) % 251));

    char page[11];
    // A size of 1 leaves room for the closing zero only. With 11 the page is cut to 10 characters,
    // and both calls still return 200, so the status does not reveal that text was cut.
    EXPECT_EQ(Inet_GetPage(ftp, Http("/nolength").c_str(), page, 1, fail, sizeof fail), 200);
    EXPECT_STREQ(page, "");
    EXPECT_EQ(Inet_GetPage(ftp, Http("/nolength").c_str(), page, sizeof page, fail, sizeof fail),
              200);
    EXPECT_STREQ(page, "AAAAAAAAAA");
    // Any status the server sends is returned as it is. A result of 0 means there was no usable
    // request or no answer: a wrong scheme, a null record or an unreachable port.
    EXPECT_EQ(Inet_GetPage(ftp, Http("/status/403").c_str(), page, sizeof page, fail, sizeof fail),
              403);
    EXPECT_EQ(Inet_GetPage(ftp, "ftp://127.0.0.1/", page, sizeof page, fail, sizeof fail), 0);
    EXPECT_EQ(Inet_GetPage(nullptr, Http("/exact").c_str(), page, sizeof page, fail, sizeof fail),
              0);
    // Nothing listens on port 1 of the loopback address.
    EXPECT_EQ(Inet_GetPage(ftp, "http://127.0.0.1:1/", page, sizeof page, fail, sizeof fail), 0);
    EXPECT_EQ(std::string(fail).rfind("Unable to reach the web page http://127.0.0.1:1/.\r\n", 0),
              0u)
        << fail;
}

} // namespace
