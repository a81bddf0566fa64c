/*
 * Gives the tests databases to run against: a private PostgreSQL server, an ODBC setup with a
 * SQLite data source, and SQLite files in temporary folders. The server and the ODBC setup are
 * each built once, at the first call of their accessor, and live in a function static until the
 * process ends, when their folders are removed. A failed setup is kept as flags and an error text
 * instead of being thrown, and the connection text then comes back empty. The ODBC setup changes
 * the process environment, so ask for it before connecting through its data source.
 */
#include "platform/db/testing/servers.h"

#include "platform/base/files.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace pdb::testing {

namespace {

std::vector<std::string> Glob(const std::string& pattern) {
    std::vector<std::string> out;
    glob_t g{};
    // No match is an error code to glob, so it ends as an empty list.
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i)
            out.emplace_back(g.gl_pathv[i]);
    globfree(&g);
    return out;
}

// The newest installed server's program, else one on the PATH.
std::string PgProgram(const char* name) {
    std::vector<std::string> found = Glob(std::string("/usr/lib/postgresql/*/bin/") + name);
    // Versions compare as numbers: as text "9.6" would sort after "16". atoi stops at the first
    // character that is no digit, so ".../16/bin/initdb" gives 16.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        auto ver = [](const std::string& p) {
            return std::atoi(p.c_str() + std::strlen("/usr/lib/postgresql/"));
        };
        return ver(a) < ver(b);
    });
    if (!found.empty()) return found.back();
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        size_t at = 0;
        // The last entry has no colon after it, so its end is the text's size and the next start
        // lies one past it. "/a:/b" is read at 0 and 3, and 6 ends the loop.
        while (at <= all.size()) {
            size_t end = all.find(':', at);
            if (end == std::string::npos) end = all.size();
            std::string p = all.substr(at, end - at) + "/" + name;
            if (!p.empty() && access(p.c_str(), X_OK) == 0) return p;
            at = end + 1;
        }
    }
    return {};
}

// Runs a program as the user (-1: as we are), its output appended to log;
// the exit status, or -1.
int Run(const std::vector<std::string>& argv, uid_t uid, gid_t gid, bool asUser,
        const std::string& log) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The order matters: once setuid has given root up, the process may no longer change its
        // groups.
        if (asUser && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // Opened after the change of user, so that user must be able to write in the log's folder.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv returns only when it fails. _exit then leaves without running the parent's exit
        // handlers and static destructors in the child.
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then taken up again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A server that lives as long as this object. The constructor stops at the first step that fails,
// and the destructor undoes what was reached: it stops the server only if running was set and
// removes the folder only if root was.
struct PgHolder {
    PgServer s;
    std::string root, data, log, pgctl;
    bool asUser = false;
    uid_t uid = 0;
    gid_t gid = 0;

    PgHolder() {
        std::string initdb = PgProgram("initdb");
        pgctl = PgProgram("pg_ctl");
        // Without both programs no error is set, so a missing server can be told from one that
        // failed.
        s.installed = !initdb.empty() && !pgctl.empty();
        if (!s.installed) return;
        if (geteuid() == 0) {
            // The server refuses to run as root.
            struct passwd* pw = getpwnam("nobody");
            if (!pw) {
                s.error = "the tests run as root and there is no user nobody to run the server";
                return;
            }
            asUser = true;
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
        // Under /tmp: the socket path must be short, and a user other than
        // the tests' must reach it.
        char tmpl[] = "/tmp/zqpg-XXXXXX";
        if (!mkdtemp(tmpl)) {
            s.error = "no temporary folder for the server";
            return;
        }
        root = tmpl;
        data = root + "/data";
        log = root + "/server.log";
        // mkdtemp makes the folder for its owner alone, so nobody could not enter it while root
        // owns it.
        if (asUser && chown(root.c_str(), uid, gid) != 0) {
            s.error = "the server's folder cannot be given to nobody";
            return;
        }
        // With trust authentication no password is asked for, and ConnText carries none.
        if (Run({initdb, "-D", data, "-U", s.user, "-A", "trust", "-E", "UTF8", "--locale=C",
                 "--no-sync"},
                uid, gid, asUser, log) != 0) {
            s.error = "initdb failed: " + LogText();
            return;
        }
        s.socketDir = root;
        // With no listen address the server is reached only through the socket in its own folder,
        // so the port merely names the socket file and cannot clash with another server's. The
        // data is thrown away at the end, so flushing to disk is turned off.
        std::string opts = "-c listen_addresses= -k " + root + " -p " + std::to_string(s.port) +
                           " -c fsync=off -c full_page_writes=off -c synchronous_commit=off"
                           // Small buffers: a table of a few hundred rows is then scanned
                           // as the server scans a large one (from where the last scan
                           // of it stopped), so tests meet what large tables meet.
                           " -c shared_buffers=1MB";
        // -w waits up to 60 seconds until the server takes connections, so running means ready.
        if (Run({pgctl, "-D", data, "-l", log, "-w", "-t", "60", "-o", opts, "start"}, uid, gid,
                asUser, log + ".ctl") != 0) {
            s.error = "pg_ctl start failed: " + LogText();
            return;
        }
        s.running = true;
    }
    // An immediate stop skips the final checkpoint, as the data goes anyway; -w lets the server
    // end before its folder is removed. The error code keeps remove_all from throwing out of a
    // destructor.
    ~PgHolder() {
        if (s.running)
            Run({pgctl, "-D", data, "-m", "immediate", "-w", "stop"}, uid, gid, asUser,
                log + ".ctl");
        if (!root.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    }
    std::string LogText() const {
        std::string t, c;
        pbase::ReadFileText(log, t);
        pbase::ReadFileText(log + ".ctl", c);
        return t + c;
    }
};

// The patterns stand in order of preference; an empty text means that none matched.
std::string FirstOf(const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns) {
        std::vector<std::string> g = Glob(p);
        if (!g.empty()) return g.front();
    }
    return {};
}

struct OdbcHolder {
    OdbcSetup s;
    TempDir dir{"zqodbc"};

    OdbcHolder() {
        s.folder = dir.Path();
        std::string sqlite =
            FirstOf({"/usr/lib/*/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so",
                     "/usr/lib64/libsqlite3odbc.so"});
        std::string mdb = FirstOf({"/usr/lib/*/odbc/libmdbodbc.so", "/usr/lib/odbc/libmdbodbc.so",
                                   "/usr/lib64/libmdbodbc.so"});
        if (sqlite.empty()) {
            s.error = "the SQLite3 ODBC driver is not installed (package libsqliteodbc)";
            return;
        }
        std::string inst = "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + sqlite + "\n";
        // The MDBTools driver is optional; only a missing SQLite driver ends the setup.
        if (!mdb.empty()) inst += "\n[MDBTools]\nDescription=MDBTools Driver\nDriver=" + mdb + "\n";
        s.dsnFile = dir.File("dsn.db");
        std::string user = "[" + s.dsn + "]\nDriver=SQLite3\nDatabase=" + s.dsnFile + "\n";
        // The data source stands in the user's file alone, and the system's is left empty. The
        // folder "user" has to exist before the file in it is written.
        if (!pbase::WriteFileAtomic(dir.File("odbcinst.ini"), inst) ||
            !pbase::WriteFileAtomic(dir.File("odbc.ini"), std::string()) ||
            !pbase::CreateDir(dir.File("user")) ||
            !pbase::WriteFileAtomic(dir.File("user/odbc.ini"), user)) {
            s.error = "the ODBC configuration cannot be written";
            return;
        }
        // Set only once all files are written, so a failed setup leaves the environment as it was.
        setenv("ODBCSYSINI", s.folder.c_str(), 1);
        setenv("ODBCINI", dir.File("user/odbc.ini").c_str(), 1);
        s.ok = true;
    }
};

} // namespace

// mkdtemp writes the name it chose over the X's, hence a writable copy ended by a zero. If it
// fails the path stays empty and the destructor removes nothing.
TempDir::TempDir(const char* prefix) {
    std::string tmpl = "/tmp/" + std::string(prefix) + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string PgServer::ConnText(const std::string& database) const {
    return "Provider='QPSQL';Data Source='" + socketDir + ":" + std::to_string(port) +
           "';Initial Catalog='" + database + "';User ID='" + user + "'";
}

// The first call starts the server and may take a while; later calls return the same result, a
// failure included.
const PgServer& Postgres() {
    static PgHolder holder;
    return holder.s;
}

std::string DbName(const ::testing::TestParamInfo<Db>& info) {
    return info.param == Db::Sqlite ? "Sqlite" : info.param == Db::Postgres ? "Postgres" : "Dsn";
}

// Only the database asked for is set up. SQLite takes a file of no bytes as an empty database.
std::string ConnTextOf(Db db, const TempDir& dir) {
    switch (db) {
    case Db::Sqlite:
        if (!pbase::WriteFileAtomic(dir.File("t.db"), std::string())) return {};
        return "Provider='QSQLITE';Data Source='" + dir.File("t.db") + "'";
    case Db::Postgres:
        return Postgres().running ? Postgres().ConnText() : std::string();
    case Db::Dsn:
        return UseOdbc().ok ? "DSN=" + UseOdbc().dsn : std::string();
    }
    return {};
}

const OdbcSetup& UseOdbc() {
    static OdbcHolder holder;
    return holder.s;
}

} // namespace pdb::testing
