// The layer's FTP and HTTP sessions against the local servers, and its
// readers of addresses and listing lines.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>

#include "net_servers.h"
#include "platform/base/timeutil.h"
#include "platform/net/net.h"

namespace {

using pnet::Result;

// Gives a UTC calendar time in the unit of FtpEntry::writeTime. std::tm counts years from 1900 and
// months from 0, so January 2024 is stored as 124 and 0. timegm, unlike mktime, ignores the local
// time zone, which keeps the expected values the same on every machine.
uint64_t Ft(int y, int mo, int d, int h, int mi, int s = 0) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi;
    t.tm_sec = s;
    return pbase::UnixNsToFileTime(int64_t(timegm(&t)) * 1000000000LL);
}

TEST(NetListing, LinesOfEachForm) {
    // A fixed present makes the year guessed for short dates independent of the day the test runs:
    // seen from 10 March 2024, "Jan 5" is in 2024, but "Nov 20" would lie ahead and so belongs to
    // 2023.
    const uint64_t now = Ft(2024, 3, 10, 12, 0);
    // In the expected values a time of 0 and a size of -1 mean that the line gave none. Rows with
    // ok false leave the remaining fields out, as they are not compared.
    struct Case {
        const char* line;
        bool mlsd, ok;
        const char* name;
        bool dir, readOnly;
        uint64_t time;
        int64_t size;
    } cases[] = {
        {"type=file;size=1200;modify=20240105120030;perm=radfw; data file.sdh", true, true,
         "data file.sdh", false, false, Ft(2024, 1, 5, 12, 0, 30), 1200},
        {"type=dir;modify=20231231235959.123;perm=flcdmpe; Content", true, true, "Content", true,
         false, Ft(2023, 12, 31, 23, 59, 59), -1},
        {"Type=File;Perm=r; locked.cfg\r", true, true, "locked.cfg", false, true, 0, -1},
        {"type=cdir;perm=el; /home/zq", true, false},
        {"type=pdir; ..", true, false},
        {"size=3", true, false},
        {"-rw-r--r--   1 zq  users     1234 Jan  5 12:30 a b.txt", false, true, "a b.txt", false,
         false, Ft(2024, 1, 5, 12, 30), 1234},
        // A date without a year lies in the last twelve months.
        {"drwxr-xr-x 2 zq users 4096 Nov 20 08:00 Project", false, true, "Project", true, false,
         Ft(2023, 11, 20, 8, 0), 4096},
        {"-r--r--r-- 1 zq users 10 Feb  1  2019 old.txt", false, true, "old.txt", false, true,
         Ft(2019, 2, 1, 0, 0), 10},
        {"lrwxrwxrwx 1 zq users 7 Mar  1 10:00 link -> target", false, true, "link", false, false,
         Ft(2024, 3, 1, 10, 0), 7},
        {"-rw-r--r-- 1 4000 4000 99 Mar  9 23:59 owner numbers", false, true, "owner numbers",
         false, false, Ft(2024, 3, 9, 23, 59), 99},
        {"01-05-24  03:04PM       <DIR>          Backup", false, true, "Backup", true, false,
         Ft(2024, 1, 5, 15, 4), -1},
        {"12-31-1999  12:15AM              5120 y2k.dat", false, true, "y2k.dat", false, false,
         Ft(1999, 12, 31, 0, 15), 5120},
        {"total 12", false, false},
        {"drwxr-xr-x 2 zq users 4096 Jan  5 12:30 .", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        pnet::FtpEntry e;
        // Only the LIST form needs the present time, because MLSD lines carry the full year.
        bool ok = c.mlsd ? pnet::ParseMlsdLine(c.line, &e) : pnet::ParseListLine(c.line, now, &e);
        ASSERT_EQ(ok, c.ok) << c.line;
        if (!ok) continue;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.isDir, c.dir) << c.line;
        EXPECT_EQ(e.readOnly, c.readOnly) << c.line;
        EXPECT_EQ(e.writeTime, c.time) << c.line;
        EXPECT_EQ(e.size, c.size) << c.line;
    }
}

TEST(NetUrl, Parts) {
    // One Url takes both addresses in turn, so the port 0 expected of the second also shows that
    // 8443 from the first does not linger.
    pnet::Url u;
    ASSERT_TRUE(pnet::ParseUrl("HTTPS://Example.org:8443/a/b.asp?x=1", &u));
    // The scheme is lowered, while the host keeps its capitals.
    EXPECT_EQ(u.scheme, "https");
    EXPECT_EQ(u.host, "Example.org");
    EXPECT_EQ(u.port, 8443);
    EXPECT_EQ(u.path, "/a/b.asp");
    EXPECT_EQ(u.query, "x=1");
    ASSERT_TRUE(pnet::ParseUrl("ftp://ftp.example.org", &u));
    // Port 0 means that the address named none; DefaultPort then derives 21 from the scheme.
    EXPECT_EQ(u.port, 0);
    EXPECT_EQ(u.path, "/");
    EXPECT_EQ(u.DefaultPort(), 21);
    // These lack a scheme or a host, or have a blank inside the host.
    for (const char* bad : {"www.example.org/x", "", "http://", "http://a b/", "/just/a/path"})
        EXPECT_FALSE(pnet::ParseUrl(bad, &u)) << bad;
    for (const char* h : {"127.0.0.1", "127.1.2.3", "localhost", "[::1]"})
        EXPECT_TRUE(pnet::IsLoopbackHost(h)) << h;
    // The first name merely begins like a loopback address, so comparing prefixes would not be
    // enough.
    for (const char* h : {"127.0.0.1.example.org", "10.0.0.1", "example.org"})
        EXPECT_FALSE(pnet::IsLoopbackHost(h)) << h;
    for (const char* h : {"ftp.example.org", "127.0.0.1", "[::1]"})
        EXPECT_TRUE(pnet::IsValidHost(h)) << h;
    // A slash, '@' or ':' would bring in a path, user or port where only a host belongs, and
    // brackets must hold an IPv6 address.
    for (const char* h : {"", "a/b", "user@host", "host:21", "a b", "[zz]"})
        EXPECT_FALSE(pnet::IsValidHost(h)) << h;
}

// Tests share one set of server processes and the process-wide options of pnet. SetUp therefore
// empties the FTP root and sets the options afresh, and TearDown puts the defaults back, so no
// test depends on the one before it.
class Net : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, which would otherwise try to
        // connect to port 0.
        ASSERT_TRUE(S().Ok()) << "the local servers did not start";
        // Only the FTP root is emptied. Files in Work() stay until the program ends, so a test
        // must write what it expects to find there.
        S().ClearRoot();
        opts = pnet::Options{};
        // Certificates of the TLS servers are checked against this file; tests that swap in
        // "otherCa" get CertRefused from the same servers.
        opts.caFile = S().Text("ca");
        pnet::SetOptions(opts);
    }
    void TearDown() override { pnet::SetOptions(pnet::Options{}); }
    static NetServers& S() { return NetServers::Get(); }
    // Returns a login by value that the named server accepts, so a test can spoil a single field
    // and know that the refusal comes from it.
    pnet::FtpLogin Login(const char* server, bool tls) {
        pnet::FtpLogin l;
        l.host = "127.0.0.1";
        l.port = S().Port(server);
        l.user = NetServers::User();
        l.password = NetServers::Password();
        l.requireTls = tls;
        return l;
    }
    // Gives the local path of what an FTP session calls rel; rel starts with a slash, as in
    // "/Data".
    std::string Root(const std::string& rel = "") { return S().Root() + rel; }
    pnet::Options opts;
};

// Changes made through the session are checked in the servers' folder on disk, and the folder and
// file names contain blanks, so quoting errors would show. The steps build on each other, hence
// the ASSERTs on those that later ones need.
TEST_F(Net, FtpRoundTripOverTls) {
    pnet::FtpSession f;
    pnet::Status s = f.Connect(Login("ftps", true));
    ASSERT_TRUE(s.Ok()) << s.reason;
    EXPECT_TRUE(f.Encrypted());
    EXPECT_EQ(f.Home(), "/");

    ASSERT_TRUE(f.MakeDir("/Survey Files").Ok());
    EXPECT_TRUE(std::filesystem::is_directory(Root("/Survey Files")));
    EXPECT_TRUE(f.CheckDir("/Survey Files/").Ok());
    EXPECT_EQ(f.CheckDir("/missing").result, Result::NotFound);
    EXPECT_EQ(f.MakeDir("/Survey Files").result, Result::Refused);

    std::string bytes;
    // Since 31 is odd, i * 31 runs through all 256 byte values every 256 steps. Zero, CR and LF
    // are thus included, and a transfer in text mode would alter the bytes.
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 31);
    NetServers::WriteFile(S().Work() + "/up.bin", bytes);
    ASSERT_TRUE(f.Put(S().Work() + "/up.bin", "/Survey Files/up 1.bin").Ok());
    EXPECT_EQ(NetServers::ReadFile(Root("/Survey Files/up 1.bin")), bytes);
    // The target already exists with other content, so Get has to replace it.
    NetServers::WriteFile(S().Work() + "/down.bin", "old");
    ASSERT_TRUE(f.Get("/Survey Files/up 1.bin", S().Work() + "/down.bin").Ok());
    EXPECT_EQ(NetServers::ReadFile(S().Work() + "/down.bin"), bytes);
    // A failed fetch leaves the local file as it was.
    EXPECT_EQ(f.Get("/Survey Files/none.bin", S().Work() + "/down.bin").result, Result::NotFound);
    EXPECT_EQ(NetServers::ReadFile(S().Work() + "/down.bin"), bytes);

    std::vector<pnet::FtpEntry> list;
    ASSERT_TRUE(f.List("/Survey Files/", &list).Ok());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "up 1.bin");
    EXPECT_EQ(list[0].size, 3000);
    // The exact time depends on when the test runs, so it is only checked to be present.
    EXPECT_NE(list[0].writeTime, 0u);

    ASSERT_TRUE(f.Rename("/Survey Files/up 1.bin", "/Survey Files/renamed.bin").Ok());
    EXPECT_TRUE(std::filesystem::exists(Root("/Survey Files/renamed.bin")));
    EXPECT_EQ(f.RemoveDir("/Survey Files").result, Result::Refused); // not empty
    ASSERT_TRUE(f.Delete("/Survey Files/renamed.bin").Ok());
    ASSERT_TRUE(f.RemoveDir("/Survey Files").Ok());
    EXPECT_FALSE(std::filesystem::exists(Root("/Survey Files")));

    // A closed session answers NotConnected; it does not connect again by itself.
    f.Close();
    EXPECT_EQ(f.MakeDir("/x").result, Result::NotConnected);
}

TEST_F(Net, FtpRefusesPathsThatWouldChangeTheCommand) {
    pnet::FtpSession f;
    // Connecting first ensures that the refusals below come from the path and not from a missing
    // connection.
    ASSERT_TRUE(f.Connect(Login("ftp", false)).Ok());
    // FTP commands end at a line break, so the first path would send a second command, DELE, after
    // the MKD.
    for (const char* p : {"/a\r\nDELE /b", "/a\nb", "relative/path", ""})
        EXPECT_EQ(f.MakeDir(p).result, Result::BadArgument) << p;
    // The length of 4 keeps the zero byte and the 'b' in the string; built from the literal alone
    // it would stop at "/a".
    EXPECT_EQ(f.Delete(std::string("/a\0b", 4)).result, Result::BadArgument);
    pnet::FtpLogin bad = Login("ftp", false);
    bad.host = "127.0.0.1/x";
    EXPECT_EQ(f.Connect(bad).result, Result::BadArgument);
}

TEST_F(Net, FtpListingsByMlsdAndByList) {
    std::filesystem::create_directories(Root("/Data/Sub"));
    NetServers::WriteFile(Root("/Data/a.txt"), "12345");
    NetServers::WriteFile(Root("/Data/ro.txt"), "r");
    // Without a further argument, permissions() replaces the rights, leaving the owner read only.
    // ClearRoot adds the owner's rights again before it removes entries.
    std::filesystem::permissions(Root("/Data/ro.txt"), std::filesystem::perms::owner_read);
    // The second server lacks MLSD, so List has to fall back to LIST lines. Apart from the
    // read-only mark, both ways must give the same entries.
    for (const char* server : {"ftp", "nomlsd"}) {
        pnet::FtpSession f;
        ASSERT_TRUE(f.Connect(Login(server, false)).Ok()) << server;
        std::vector<pnet::FtpEntry> list;
        pnet::Status s = f.List("/Data", &list);
        ASSERT_TRUE(s.Ok()) << server << ": " << s.reason;
        // Servers may list in different orders. Sorting by bytes puts capitals first, hence Sub,
        // a.txt, ro.txt.
        std::sort(list.begin(), list.end(),
                  [](const pnet::FtpEntry& a, const pnet::FtpEntry& b) { return a.name < b.name; });
        ASSERT_EQ(list.size(), 3u) << server;
        EXPECT_EQ(list[0].name, "Sub");
        EXPECT_TRUE(list[0].isDir);
        EXPECT_EQ(list[1].name, "a.txt");
        EXPECT_FALSE(list[1].isDir);
        EXPECT_EQ(list[1].size, 5);
        EXPECT_FALSE(list[1].readOnly);
        EXPECT_EQ(list[2].name, "ro.txt");
        // This server's MLSD perm fact gives the user's rights, not the file's.
        EXPECT_EQ(list[2].readOnly, std::string(server) == "nomlsd") << server;
        EXPECT_EQ(f.List("/Nowhere", &list).result, Result::NotFound) << server;
    }
}

TEST_F(Net, FtpTlsRefusals) {
    pnet::FtpSession f;
    // This server offers no TLS. With requireTls set, the connection must fail rather than go on
    // in plain text.
    EXPECT_EQ(f.Connect(Login("ftp", true)).result, Result::TlsRefused);
    EXPECT_FALSE(f.IsOpen());
    opts.caFile = S().Text("otherCa");
    pnet::SetOptions(opts);
    pnet::Status s = f.Connect(Login("ftps", true));
    EXPECT_EQ(s.result, Result::CertRefused);
    EXPECT_FALSE(s.reason.empty());
    // The wrong CA file is still set here, so the password is tried on the plain server, where no
    // certificate is checked.
    pnet::FtpLogin wrong = Login("ftp", false);
    wrong.password = "wrong";
    s = f.Connect(wrong);
    EXPECT_EQ(s.result, Result::LoginRefused);
    // The reason may be shown to a user, so it must not repeat the password that was tried.
    EXPECT_EQ(s.reason.find("wrong"), std::string::npos);
}

// A refusal carries the server's own reply, which a success and a failure
// of the connection itself do not.
TEST_F(Net, FtpRefusalsKeepTheServersReply) {
    pnet::FtpSession f;
    pnet::Status s = f.Connect(Login("ftp", false));
    ASSERT_TRUE(s.Ok()) << s.reason;
    EXPECT_EQ(s.reply, "");
    s = f.MakeDir("/Made");
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(s.reply, "");
    s = f.MakeDir("/Made");
    EXPECT_EQ(s.result, Result::Refused);
    EXPECT_EQ(s.reply, "550 File exists.");
    s = f.Get("/Made/none.bin", S().Work() + "/none.bin");
    EXPECT_EQ(s.result, Result::NotFound);
    // Only the code is fixed here; the length check makes sure that some text follows "550 ".
    EXPECT_EQ(s.reply.rfind("550 ", 0), 0u) << s.reply;
    EXPECT_GT(s.reply.size(), 4u);
    EXPECT_TRUE(f.MakeDir("/Made/Sub").Ok()) << "the session goes on";
    pnet::FtpLogin wrong = Login("ftp", false);
    wrong.password = "wrong";
    s = f.Connect(wrong);
    EXPECT_EQ(s.result, Result::LoginRefused);
    EXPECT_EQ(s.reply, "530 Authentication failed.");
}

TEST_F(Net, FtpReadStream) {
    // The text repeats every 26 bytes, which does not divide the buffer of 7000 (7000 = 269 * 26 +
    // 6), so a buffer lost or read twice would shift the letters and show in the comparison.
    std::string big;
    for (int i = 0; i < 700000; ++i)
        big += char('a' + i % 26);
    NetServers::WriteFile(Root("/big.txt"), big);
    pnet::FtpSession f;
    ASSERT_TRUE(f.Connect(Login("ftps", true)).Ok());
    pnet::Status s;
    {
        auto r = f.OpenRead("/big.txt", &s);
        ASSERT_TRUE(r) << s.reason;
        EXPECT_EQ(f.MakeDir("/busy").result, Result::NotConnected); // one operation at a time
        std::string got;
        char buf[7000];
        long n;
        // Read may return less than the buffer holds, so only n counts. The loop also ends on a
        // negative result, and the check for 0 afterwards tells the end of the file from an error.
        while ((n = r->Read(buf, sizeof buf)) > 0)
            got.append(buf, size_t(n));
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got, big);
    }
    {
        // Just 100 of 700000 bytes are read before the reader goes out of scope. The session must
        // then be free for the next command.
        auto r = f.OpenRead("/big.txt", &s);
        ASSERT_TRUE(r);
        char buf[100];
        EXPECT_EQ(r->Read(buf, sizeof buf), 100);
    } // broken off
    EXPECT_TRUE(f.MakeDir("/after").Ok());
    // A failed OpenRead returns an empty pointer, and the cause is in the status.
    EXPECT_FALSE(f.OpenRead("/none.txt", &s));
    EXPECT_EQ(s.result, Result::NotFound);
}

TEST_F(Net, DeadServerTimesOut) {
    // A server that takes the connection and never says a word.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one; getsockname below reads back which,
    // in network byte order.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The system completes connections to a listening socket without accept being called, so
    // clients connect and then wait for a reply in vain.
    ASSERT_EQ(listen(sock, 4), 0);
    socklen_t len = sizeof a;
    getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len);
    // Short limits keep the wait to seconds; the bound of 20 seconds below covers the FTP and the
    // HTTP attempt together.
    opts.lowSpeedTimeSec = 1;
    opts.connectTimeoutSec = 2;
    pnet::SetOptions(opts);
    pnet::FtpLogin l = Login("ftp", false);
    l.port = ntohs(a.sin_port);
    auto start = std::chrono::steady_clock::now();
    pnet::FtpSession f;
    pnet::Result r = f.Connect(l).result;
    EXPECT_TRUE(r == Result::TimedOut || r == Result::Failed) << int(r);
    pnet::HttpClient h;
    pnet::HttpAnswer ans;
    pnet::HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    EXPECT_EQ(h.Perform(req, &ans).result, Result::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    close(sock);
}

TEST_F(Net, HttpAnswersReadWhole) {
    pnet::HttpClient h;
    pnet::HttpAnswer a;
    // One request is reused throughout, so a field set for one step holds for the later ones until
    // it is set again.
    pnet::HttpRequest r;
    std::string http = "http://127.0.0.1:" + std::to_string(S().Port("http"));
    std::string https = "https://127.0.0.1:" + std::to_string(S().Port("https"));
    r.url = http + "/nolength";
    ASSERT_TRUE(h.Perform(r, &a).Ok());
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.contentLength, -1);
    EXPECT_EQ(a.body.size(), 70003u);
    r.url = https + "/exact";
    ASSERT_TRUE(h.Perform(r, &a).Ok());
    EXPECT_EQ(a.contentLength, 10000);
    EXPECT_EQ(a.body.size(), 10000u);
    // keep cuts the stored body and the call still succeeds, whereas limit makes the call fail.
    // The page has 10000 bytes, one more than the limit of 9999 set below, and keep is put back
    // first so that limit alone decides.
    r.keep = 10;
    ASSERT_TRUE(h.Perform(r, &a).Ok());
    EXPECT_EQ(a.body.size(), 10u);
    r.keep = SIZE_MAX;
    r.limit = 9999;
    EXPECT_EQ(h.Perform(r, &a).result, Result::TooLarge);
    EXPECT_TRUE(a.body.empty());
    r.limit = SIZE_MAX;
    r.url = http + "/redirect";
    ASSERT_TRUE(h.Perform(r, &a).Ok());
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "Status=OK\r\nMode=Live\r\nForms=12\r\n");
    r.url = http + "/status/404";
    // Ok() speaks of the exchange, not the page: an answer of 404 is a success whose status the
    // caller must look at.
    ASSERT_TRUE(h.Perform(r, &a).Ok());
    EXPECT_EQ(a.status, 404);
    r.url = https + "/echo";
    // post and body are not reset, so the requests after this one carry them too.
    r.post = true;
    r.body = "a=1&b=2";
    ASSERT_TRUE(h.Perform(r, &a).Ok());
    EXPECT_EQ(a.body, "Got=a=1&b=2\r\n");
    r.url = http + "/files/survey_20240105_120000.sdh";
    ASSERT_TRUE(h.Perform(r, &a).Ok());
    EXPECT_NE(a.disposition.find("filename="), std::string::npos);
    EXPECT_EQ(a.body.size(), 1030u);

    opts.caFile = S().Text("otherCa");
    // This client has already read the same page under the right CA file, so new options must also
    // reach a client in use.
    pnet::SetOptions(opts);
    r.url = https + "/exact";
    EXPECT_EQ(h.Perform(r, &a).result, Result::CertRefused);
    r.url = "ftp://127.0.0.1/";
    EXPECT_EQ(h.Perform(r, &a).result, Result::BadUrl);
}

} // namespace
