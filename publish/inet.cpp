/*
 * Talks to web servers in two ways: over FTP, to browse folders and move files, and over HTTP, to
 * fetch pages and post forms to a server script. Inet_NewFtp or Inet_OpenScript must come first,
 * as they start the network session that later calls test in gSession. Inet_FtpConnect then opens
 * the connection the FTP calls work on, and Note records their outcome in the record's lastError
 * and in gReason. On the script side, Inet_ScriptRequest builds the form and Inet_PostForm sends
 * it and keeps the answer, which Inet_AnswerValue and Inet_ScriptDownload read. The session, agent
 * name and last reason are shared by all connections.
 */
#include "publish/inet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"
#include "project/projutil.h"
#include "webgen/web_html.h"

using namespace projutil;

// A folder listing held whole in memory, so stepping through it asks the server nothing. The
// connection record owns it, one at a time, until Inet_FtpFindEnd.
struct INET_LISTING {
    std::string folder; // listed folder, ending with "/"
    std::vector<pnet::FtpEntry> entries;
    int index = -1; // the current entry, -1 before the first Inet_FtpFindNext
};

// Owns the reader but only borrows the connection record, where Inet_FileRead notes its failures;
// the record must therefore outlive the file.
struct INET_FILE {
    FTP_CONN* conn = nullptr;
    std::unique_ptr<pnet::FtpReader> reader;
};

namespace {

enum : uint16_t {
    kSrcNewFtp = 0xD180,
    kSrcConnect = 0xD181,
    kSrcMakeDirs = 0xD182,
    kSrcOpenScript = 0xD183,
    kSrcPost = 0xD185,
    kSrcCloseScript = 0xD186,
    kSrcFreeFtp = 0xD187,
    kSrcRequest = 0xD188,
    kSrcDownload = 0xD189,
};

const char kPlainFtpQuestion[] =
    "The FTP server %s does not offer an encrypted connection: the password and the files "
    "would be sent unencrypted.\r\n\r\nConnect anyway?";
const char kPlainHttpQuestion[] =
    "The server %s is not reached over an encrypted connection (https:): the password would "
    "be sent unencrypted.\r\n\r\nConnect anyway?";

bool gSession = false;
std::string gAgent;
// The reason of the last failure of each connection, kept out of the heap
// record (it may be long).
std::string gReason;

MORVELL_UTIL* U() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    return u ? u : App_GetUtil();
}

// Declared apart from its definition because GCC does not accept the attribute after the
// parameters of a definition. It lets the compiler check the arguments against the format.
void Put(char* out, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Put(char* out, int size, const char* format, ...) {
    if (!out || size < 1) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, size_t(size), format, args);
    va_end(args);
}

// Cuts the text to the buffer and ends it with a zero. With the default size, out must have room
// for INET_PATH_SIZE characters.
void Copy(char* out, const std::string& text, size_t size = INET_PATH_SIZE) {
    if (!out) return;
    std::snprintf(out, size, "%s", text.c_str());
}

// The limits of the settings for the next connection or request.
void ApplySettings() {
    // Read again before each connection or request, so a changed setting counts from the next one.
    // Values below 1 fall back to the defaults: a ConnectTimeout of 0 becomes 30.
    pui::Settings& s = App_GetSettings();
    pnet::Options o;
    o.connectTimeoutSec = s.GetInt("Internet", "ConnectTimeout", 30);
    o.lowSpeedLimit = s.GetInt("Internet", "LowSpeedLimit", 1);
    o.lowSpeedTimeSec = s.GetInt("Internet", "LowSpeedTime", 60);
    o.caFile = s.GetString("Internet", "CaFile");
    if (o.connectTimeoutSec < 1) o.connectTimeoutSec = 30;
    if (o.lowSpeedTimeSec < 1) o.lowSpeedTimeSec = 60;
    if (o.lowSpeedLimit < 1) o.lowSpeedLimit = 1;
    pnet::SetOptions(o);
}

bool StartSession(const char* agent) {
    // The first caller's agent name stays for the whole session; later ones are ignored until
    // Inet_EndSession. A failed start is tried again at the next call.
    if (!gSession) {
        gSession = pnet::StartNet();
        if (gSession && agent) gAgent = agent;
    }
    return gSession;
}

int CodeOf(const pnet::Status& s) {
    using R = pnet::Result;
    // Several results share a code: a missing file reads like the end of a listing, and a refused
    // encryption like a refused certificate. Results without a case of their own become
    // INET_ERR_EXTENDED.
    switch (s.result) {
    case R::Ok:
        return 0;
    case R::NotConnected:
        return INET_ERR_NO_CONNECTION;
    case R::NotFound:
        return INET_ERR_NO_MORE_FILES;
    case R::ConnectionLost:
        return INET_ERR_CONNECTION_RESET;
    case R::TimedOut:
        return INET_ERR_TIMEOUT;
    case R::LoginRefused:
        return INET_ERR_LOGIN;
    case R::ConnectFailed:
        return INET_ERR_CANNOT_CONNECT;
    case R::BadUrl:
        return INET_ERR_BAD_URL;
    case R::BadArgument:
        return INET_ERR_BAD_PATH;
    case R::TlsRefused:
    case R::CertRefused:
        return INET_ERR_SECURITY;
    case R::LocalFile:
        return INET_ERR_LOCAL_FILE;
    default:
        return INET_ERR_EXTENDED;
    }
}

// The open session of a record, or null; a session the server broke off is
// closed here, so that the record reads as not connected.
pnet::FtpSession* Open(FTP_CONN* c) {
    if (!c || !c->connection) return nullptr;
    // Closing deletes the session object and the listing, so a session pointer fetched earlier
    // must not be used once this has returned null.
    if (!c->connection->IsOpen()) {
        Inet_FtpClose(c);
        return nullptr;
    }
    return c->connection;
}

// What a failure's message says of it: the server's own reply where the
// server refused, else the transfer library's text.
const std::string& ReasonOf(const pnet::Status& s) {
    return s.reply.empty() ? s.reason : s.reply;
}

bool Note(FTP_CONN* c, const pnet::Status& s) {
    // Success is recorded too, as 0, so lastError tells of the latest noted call and not of the
    // latest failure. The record must not be null here.
    c->lastError = CodeOf(s);
    gReason = ReasonOf(s);
    if (!s.Ok()) Open(c); // closes a broken session
    return s.Ok();
}

bool NotConnected(FTP_CONN* c) {
    // Returns false so that callers can pass the result straight on as their 0.
    if (c) c->lastError = INET_ERR_NO_CONNECTION;
    gReason.clear(); // no server was asked
    return false;
}

// An absolute remote path: a relative one is taken from the current folder;
// backslashes count as slashes and runs of them as one.
std::string Resolve(const FTP_CONN* c, const char* path) {
    // With the current folder "/u/web/", the path "img\\\\a.gif" typed with two backslashes
    // becomes "img/a.gif" and then "/u/web/img/a.gif". The join needs no slash of its own, because
    // the stored folder ends with one. Parts such as ".." are left as they are.
    std::string p;
    for (const char* s = path; *s; ++s) {
        char ch = *s == '\\' ? '/' : *s;
        if (ch == '/' && !p.empty() && p.back() == '/') continue;
        p += ch;
    }
    if (p.empty() || p[0] != '/') p = std::string(c->current[0] ? c->current : "/") + p;
    return p;
}

std::string WithSlash(std::string p) {
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// Changes the caller's own buffer, which is why Inet_FtpPut and Inet_FtpGet take the remote path
// as writable text.
void Backslashes(char* text) {
    for (char* s = text; *s; ++s)
        if (*s == '\\') *s = '/';
}

bool Blank(const char* s) {
    return !s || !*s;
}

const INET_LISTING* Current(FTP_CONN* c) {
    // Before the first Inet_FtpFindNext the index is -1, so the Inet_FtpFound calls give empty
    // results until then.
    if (!c || !c->listing || c->listing->index < 0 ||
        c->listing->index >= int(c->listing->entries.size()))
        return nullptr;
    return c->listing;
}

bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

} // namespace

// ---- FTP ----

int Inet_NewFtp(FTP_CONN** holder, const char* agent) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewFtp)) return TopErr(u);
    if (!holder) return Fail(u, kSrcNewFtp, 0xD002);
    // A holder that is already filled is refused, since overwriting it would lose the record it
    // points to.
    if (*holder) return Fail(u, kSrcNewFtp, 0xD005);
    FTP_CONN* c = AllocBlk<FTP_CONN>(u, long(sizeof(FTP_CONN)));
    if (!c) return Pending(u) ? Leave(u, kSrcNewFtp) : Fail(u, kSrcNewFtp, 0xD012);
    std::memset(c, 0, sizeof *c);
    c->util.Initialize(u);
    *holder = c;
    // The holder is set by now, so after this failure the caller still has a record to release
    // with Inet_FreeFtp.
    if (!StartSession(agent)) return Fail(u, kSrcNewFtp, 0xEF02);
    return 0;
}

int Inet_FreeFtp(FTP_CONN** holder) {
    MORVELL_UTIL* u = U();
    // Returns 0 only when refused; an empty holder counts as done and gives 1.
    if (Refuse(u, kSrcFreeFtp)) return 0;
    if (!holder || !*holder) return 1;
    // The record is a plain memory block whose release runs no destructors, so the session and
    // listing have to be deleted first.
    Inet_FtpClose(*holder);
    *holder = FreeBlk(u, *holder);
    return 1;
}

void Inet_FtpBindSite(FTP_CONN* c, const char* section) {
    // The section is where Inet_FtpConnect remembers the user's consent to an unencrypted
    // connection. With an empty one, it asks each time.
    if (c) Copy(c->section, section ? section : "", sizeof c->section);
}

void Inet_FtpClose(FTP_CONN* c) {
    if (!c) return;
    // The section and lastError are left alone, so the reason for a broken connection can still be
    // read after the close.
    Inet_FtpFindEnd(c);
    delete c->connection;
    c->connection = nullptr;
    c->home[0] = 0;
    c->homeLen = 0;
    c->current[0] = 0;
}

bool Inet_FtpIsConnected(FTP_CONN* c) {
    return Open(c) != nullptr;
}

bool Inet_FtpIsEncrypted(FTP_CONN* c) {
    pnet::FtpSession* s = Open(c);
    return s && s->Encrypted();
}

int Inet_FtpConnect(FTP_CONN* c, pui::Wnd* parent, const char* server, const char* user,
                    const char* password, uint16_t port, int passive) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcConnect)) return 0;
    if (!c) return Fail(u, kSrcConnect, 0xD003), 0;
    if (!server || !user || !password) return Fail(u, kSrcConnect, 0xD001), 0;
    // An empty field or port 0 gives 0 without error or message, and leaves an existing connection
    // open.
    if (!*server || !*user || !*password || port == 0) return 0;
    if (!gSession) return Fail(u, kSrcConnect, 0xD011), 0;

    // Filled inside the block and shown after it, so that the wait cursor is gone when the failure
    // message appears.
    std::string text;
    bool declined = false;
    {
        pui::WaitCursor wait;
        Inet_FtpClose(c);
        ApplySettings();
        pnet::FtpLogin login;
        login.host = server;
        login.port = port;
        login.user = user;
        login.password = password;
        login.passive = passive != 0;
        // Encryption is demanded at first. Only the answer TlsRefused leads to the question about
        // a plain connection; a refused certificate ends as a normal failure.
        login.requireTls = true;
        auto session = std::make_unique<pnet::FtpSession>();
        pnet::Status s = session->Connect(login);
        if (s.result == pnet::Result::TlsRefused) {
            pui::Settings& st = App_GetSettings();
            // A stored 1 for this site skips the question. Only a yes is stored, so a no is asked
            // again next time.
            bool allowed = c->section[0] && st.GetInt(c->section, "FtpPlainOk", 0) == 1;
            if (!allowed) {
                char q[INET_MSG_SIZE];
                Put(q, sizeof q, kPlainFtpQuestion, server);
                allowed = pui::MessageBox(parent, q, "Connecting FTP",
                                          pui::kMbYesNo | pui::kMbIconQuestion) == pui::kIdYes;
                if (allowed && c->section[0]) st.WriteInt(c->section, "FtpPlainOk", 1);
            }
            if (allowed) {
                login.requireTls = false;
                s = session->Connect(login);
            } else {
                declined = true;
            }
        }
        // Overwrites this copy of the password at its full length; it waits until here because the
        // second attempt needs it too.
        login.password.assign(login.password.size(), '\0');
        // After a no, s still holds the TlsRefused result, so lastError is INET_ERR_SECURITY
        // although no message is shown.
        c->lastError = CodeOf(s);
        gReason = ReasonOf(s);
        if (declined) {
            // the user's answer: no connection and no box
        } else if (!s.Ok()) {
            // Only the message is shortened; gReason keeps the full reply for Inet_FtpLastReason.
            std::string reason = gReason.substr(0, 1024);
            char msg[INET_MSG_SIZE];
            if (reason.empty())
                Put(msg, sizeof msg, "Unable to connect to the FTP server %s.", server);
            else
                Put(msg, sizeof msg, "Unable to connect to the FTP server %s.\r\n%s", server,
                    reason.c_str());
            text = msg;
        } else if (session->Home().empty() || session->Home().size() + 1 >= INET_PATH_SIZE) {
            // The home folder is unknown, or too long for its field together with an added slash
            // and the closing zero.
            char msg[INET_MSG_SIZE];
            Put(msg, sizeof msg, "Unable to access the FTP server %s.", server);
            text = msg;
        } else {
            std::string home = WithSlash(session->Home());
            // Stored with its final slash, which homeLen counts. Inet_FtpMakeDirs relies on this
            // when it compares the start of a path.
            Copy(c->home, home);
            c->homeLen = int32_t(home.size());
            Copy(c->current, home);
            // Ownership passes to the record only here; on the other ways out the unique_ptr
            // deletes the session.
            c->connection = session.release();
        }
    }
    if (declined) return 0;
    if (!text.empty()) {
        Inet_FtpClose(c);
        pui::MessageBox(parent, text, "Connecting FTP", pui::kMbOk | pui::kMbIconWarning);
        return 0;
    }
    return 1;
}

int Inet_FtpPut(FTP_CONN* c, const char* localPath, char* remotePath) {
    // A blank path or a pending error gives 0 and leaves lastError as it was, so lastError
    // explains a 0 only when the call got further.
    if (Pending(U()) || Blank(localPath) || Blank(remotePath)) return 0;
    Backslashes(remotePath);
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c);
    return Note(c, s->Put(localPath, Resolve(c, remotePath))) ? 1 : 0;
}

int Inet_FtpGet(FTP_CONN* c, char* remotePath, const char* localPath) {
    if (Pending(U()) || Blank(localPath) || Blank(remotePath)) return 0;
    Backslashes(remotePath);
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c);
    return Note(c, s->Get(Resolve(c, remotePath), localPath)) ? 1 : 0;
}

int Inet_FtpMakeDirs(FTP_CONN* c, const char* path) {
    MORVELL_UTIL* u = U();
    // The results are 0 when at least one folder was made, 2 when all were there already and 1 for
    // a failure, so a plain test for zero misreads the 2.
    if (Refuse(u, kSrcMakeDirs)) return 1;
    if (!path) return Fail(u, kSrcMakeDirs, 0xD001), 1;
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c), 1;
    // Skips leading blanks and control characters. The cast keeps bytes above 0x7F from counting
    // as negative and being skipped too.
    while (*path && static_cast<unsigned char>(*path) <= ' ')
        ++path;
    std::string p = Resolve(c, path);
    // The home folder is taken as it is; only the levels below it are walked.
    size_t start = 1;
    // With the home "/u/web/" and the path "/u/web/a/b", the walk starts behind the home folder
    // and tests "/u/web/a", then "/u/web/a/b". A path elsewhere starts behind the root slash.
    if (c->homeLen > 0 && p.compare(0, size_t(c->homeLen), c->home) == 0)
        start = size_t(c->homeLen);
    std::string folder = p.substr(0, start);
    bool made = false;
    size_t i = start;
    while (i < p.size()) {
        size_t end = p.find('/', i);
        if (end == std::string::npos) end = p.size();
        if (end > i) {
            folder += p.substr(i, end - i);
            if (!Inet_FtpDirExists(c, folder.c_str())) {
                if (!Note(c, s->MakeDir(folder))) return 1;
                made = true;
            }
            folder += '/';
        }
        i = end + 1;
        if (!Open(c)) return 1;
    }
    // Looking into an empty parent folder leaves INET_ERR_NO_MORE_FILES behind, which would be
    // misleading after success.
    c->lastError = 0;
    return made ? 0 : 2;
}

int Inet_FtpSetDir(FTP_CONN* c, const char* folder) {
    if (Pending(U()) || Blank(folder)) return 0;
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c);
    std::string p = WithSlash(Resolve(c, folder));
    // The length is tested before the server is asked, because Copy would cut a longer folder
    // without a word. On either failure the current folder stays.
    if (p.size() >= INET_PATH_SIZE || !Note(c, s->CheckDir(p))) return 0;
    Copy(c->current, p);
    return 1;
}

int Inet_FtpGetDir(FTP_CONN* c, char* out) {
    if (out) out[0] = 0;
    if (Pending(U()) || !out || !Open(c)) return NotConnected(c);
    Copy(out, c->current);
    return 1;
}

int Inet_FtpDirExists(FTP_CONN* c, const char* path) {
    // Looks for the name in a listing of its parent folder. This uses the connection's single
    // listing, so one the caller was stepping through is lost.
    if (Pending(U()) || Blank(path) || !Open(c)) return 0;
    std::string p;
    for (const char* s = path; *s; ++s)
        p += *s == '\\' ? '/' : *s;
    if (!p.empty() && p.back() == '/') p.pop_back();
    size_t cut = p.rfind('/');
    // A name without any slash is not taken from the current folder but gives 0, and so does the
    // root, which is empty once its slash is dropped.
    if (cut == std::string::npos) return 0;
    std::string name = p.substr(cut + 1), parent = p.substr(0, cut + 1);
    if (name.empty()) return 0;
    int found = 0;
    if (Inet_FtpFindFirst(c, parent.c_str()) == 0) {
        bool more = true;
        while (more && !found) {
            // The flag tells whether another entry follows, so the entry just reached must be
            // tested even when it turns false.
            more = Inet_FtpFindNext(c) != 0;
            char entry[INET_PATH_SIZE];
            Inet_FtpFoundName(c, entry);
            if ((Inet_FtpFoundAttributes(c) & INET_ATTR_DIRECTORY) &&
                MORVELL_UTIL::StrCmpi(entry, name.c_str()) == 0)
                found = 1;
        }
    }
    Inet_FtpFindEnd(c);
    return found;
}

int Inet_FtpFindFirst(FTP_CONN* c, const char* path) {
    // The earlier listing ends first, even when this call then fails.
    Inet_FtpFindEnd(c);
    if (Blank(path)) {
        if (c) c->lastError = INET_ERR_BAD_PATH;
        return INET_ERR_BAD_PATH;
    }
    pnet::FtpSession* s = Pending(U()) ? nullptr : Open(c);
    if (!s) {
        NotConnected(c);
        return INET_ERR_NO_CONNECTION;
    }
    std::string p = Resolve(c, path);
    std::string folder = p.substr(0, p.rfind('/') + 1), last = p.substr(folder.size());
    auto listing = std::make_unique<INET_LISTING>();
    listing->folder = folder;
    pnet::Status st = s->List(folder, &listing->entries);
    if (!Note(c, st)) return c->lastError;
    if (!last.empty()) {
        std::vector<pnet::FtpEntry> kept;
        for (pnet::FtpEntry& e : listing->entries)
            if (HasWildcard(last) ? pbase::WildcardMatch(last, e.name, true) : e.name == last)
                kept.push_back(std::move(e));
        listing->entries = std::move(kept);
    }
    // An empty result counts as an error and stores no listing, so a caller that gets 0 has at
    // least one entry.
    if (listing->entries.empty()) {
        c->lastError = INET_ERR_NO_MORE_FILES;
        return INET_ERR_NO_MORE_FILES;
    }
    c->listing = listing.release();
    return 0;
}

int Inet_FtpFindNext(FTP_CONN* c) {
    if (!c || !c->listing) return 0;
    INET_LISTING& l = *c->listing;
    // Moves first and then reports whether yet another entry follows. Three entries give 1, 1, 0,
    // and a single entry gives 0 at once although it is now current. Further calls stay on the
    // last entry.
    if (l.index + 1 < int(l.entries.size())) l.index++;
    return l.index + 1 < int(l.entries.size()) ? 1 : 0;
}

void Inet_FtpFindEnd(FTP_CONN* c) {
    if (!c) return;
    delete c->listing;
    c->listing = nullptr;
}

void Inet_FtpFoundName(FTP_CONN* c, char* out) {
    if (!out) return;
    const INET_LISTING* l = Current(c);
    Copy(out, l ? l->entries[size_t(l->index)].name : std::string());
}

void Inet_FtpFoundPath(FTP_CONN* c, char* out) {
    if (!out) return;
    const INET_LISTING* l = Current(c);
    Copy(out, l ? l->folder + l->entries[size_t(l->index)].name : std::string());
}

void Inet_FtpFoundTitle(FTP_CONN* c, char* out) {
    if (!out) return;
    const INET_LISTING* l = Current(c);
    std::string name = l ? l->entries[size_t(l->index)].name : std::string();
    size_t dot = name.rfind('.');
    // Cuts at the last dot: "a.tar.gz" gives "a.tar". A name that only begins with a dot, such as
    // ".htaccess", stays whole.
    Copy(out, dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

void Inet_FtpFoundTime(FTP_CONN* c, MV_FILETIME* out) {
    if (!out) return;
    const INET_LISTING* l = Current(c);
    // The 64-bit time is split into its two halves; without a current entry both are 0.
    uint64_t t = l ? l->entries[size_t(l->index)].writeTime : 0;
    out->dwLowDateTime = uint32_t(t);
    out->dwHighDateTime = uint32_t(t >> 32);
}

uint32_t Inet_FtpFoundAttributes(FTP_CONN* c) {
    const INET_LISTING* l = Current(c);
    if (!l) return 0;
    const pnet::FtpEntry& e = l->entries[size_t(l->index)];
    uint32_t a = (e.isDir ? uint32_t(INET_ATTR_DIRECTORY) : 0u) |
                 (e.readOnly ? uint32_t(INET_ATTR_READONLY) : 0u);
    // The normal attribute stands only where no other is set, so 0 is left to mean that there is
    // no current entry.
    return a ? a : INET_ATTR_NORMAL;
}

int Inet_FtpRename(FTP_CONN* c, const char* oldName, const char* newName) {
    if (Pending(U()) || Blank(oldName) || Blank(newName)) return 0;
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c);
    // Both names are resolved against the current folder, so a bare new name moves the file there
    // and does not keep it in the folder of the old one.
    return Note(c, s->Rename(Resolve(c, oldName), Resolve(c, newName))) ? 1 : 0;
}

int Inet_FtpRemoveDir(FTP_CONN* c, const char* folder) {
    if (Pending(U()) || Blank(folder)) return 0;
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c);
    std::string p = Resolve(c, folder);
    // The final slash is dropped, except when it is the whole path.
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return Note(c, s->RemoveDir(p)) ? 1 : 0;
}

int Inet_FtpDelete(FTP_CONN* c, const char* file) {
    if (Pending(U()) || Blank(file)) return 0;
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c);
    return Note(c, s->Delete(Resolve(c, file))) ? 1 : 0;
}

INET_FILE* Inet_FtpOpenFile(FTP_CONN* c, const char* path, uint32_t access) {
    // Only reading is offered; any other access gives null without touching lastError.
    if (Pending(U()) || Blank(path) || access != MV_GENERIC_READ) return nullptr;
    pnet::FtpSession* s = Open(c);
    if (!s) return NotConnected(c), nullptr;
    pnet::Status st;
    std::unique_ptr<pnet::FtpReader> r = s->OpenRead(Resolve(c, path), &st);
    if (!Note(c, st) || !r) return nullptr;
    // Belongs to the caller, who releases it with Inet_FileClose.
    INET_FILE* f = new INET_FILE;
    f->conn = c;
    f->reader = std::move(r);
    return f;
}

int32_t Inet_FileRead(INET_FILE* f, void* buffer, int32_t n) {
    if (!f || !buffer || n < 0) return -1;
    long got = f->reader->Read(buffer, size_t(n));
    // Noting the failure may also close the connection, if the session broke off.
    if (got < 0) Note(f->conn, f->reader->Last());
    return int32_t(got);
}

void Inet_FileClose(INET_FILE** f) {
    if (!f || !*f) return;
    delete *f;
    *f = nullptr;
}

void Inet_FtpHomeDir(FTP_CONN* c, char* out) {
    if (!out) return;
    Copy(out, c ? c->home : "");
}

int Inet_FtpLastError(FTP_CONN* c) {
    return c ? c->lastError : INET_ERR_NO_CONNECTION;
}

const char* Inet_FtpLastReason(FTP_CONN*) {
    // The record is not looked at: one text serves all connections, and the pointer holds only
    // until a later call changes it.
    return gReason.c_str();
}

// ---- web pages ----

int Inet_GetPage(FTP_CONN* c, const char* url, char* answer, int size, char* fail, int failSize) {
    if (answer && size > 0) answer[0] = 0;
    if (fail && failSize > 0) fail[0] = 0;
    // The record only has to exist; no FTP connection is needed to fetch a page.
    if (Pending(U()) || !c || !gSession || !url) return 0;
    if (strncasecmp(url, "http", 4) != 0) return 0;
    ApplySettings();
    pnet::HttpRequest req;
    req.url = url;
    req.userAgent = gAgent;
    // One character of the buffer is held back for the closing zero.
    req.keep = answer && size >= 2 ? size_t(size - 1) : 0;
    pnet::HttpAnswer ans;
    pnet::HttpClient client;
    pnet::Status s = client.Perform(req, &ans);
    // Only a failure without any HTTP status gives 0 and a message. If the server did answer, its
    // status is returned along with whatever part of the page arrived.
    if (!s.Ok() && ans.status == 0) {
        std::string reason = s.reason.substr(0, 1024);
        if (reason.empty())
            Put(fail, failSize, "Unable to reach the web page %s.", url);
        else
            Put(fail, failSize, "Unable to reach the web page %s.\r\n%s", url, reason.c_str());
        return 0;
    }
    if (answer && size >= 2) {
        size_t n = std::min(ans.body.size(), size_t(size - 1));
        std::memcpy(answer, ans.body.data(), n);
        answer[n] = 0;
    }
    return ans.status;
}

// ---- server scripts ----

int Inet_OpenScript(SCRIPT_CONN** holder, const char* agent, const char* address, char* fail,
                    int failSize) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOpenScript)) return TopErr(u);
    if (!holder) return Fail(u, kSrcOpenScript, 0xD002);
    if (Blank(agent) || Blank(address) || !fail || failSize < 1)
        return Fail(u, kSrcOpenScript, 0xD001);
    fail[0] = 0;
    if (*holder) return Fail(u, kSrcOpenScript, 0xD005);
    pnet::Url url;
    // Tested before anything is allocated, so the holder stays empty. The return value is 0 here
    // as well: the caller must look at the fail text to tell this from success.
    if (strncasecmp(address, "http", 4) != 0) {
        Put(fail, failSize,
            "it is not an http: or https: URL.  May be an outdated server definition");
        return 0;
    }
    SCRIPT_CONN* c = AllocBlk<SCRIPT_CONN>(u, long(sizeof(SCRIPT_CONN)));
    if (!c) return Pending(u) ? Leave(u, kSrcOpenScript) : Fail(u, kSrcOpenScript, 0xD012);
    std::memset(c, 0, sizeof *c);
    c->util.Initialize(u);
    *holder = c;
    c->address = DupStr(u, address);
    if (!StartSession(agent)) return Fail(u, kSrcOpenScript, 0xEF02);
    // Unlike the first address test, this one leaves a record in the holder, without a connection.
    // Inet_PostForm refuses such a record and Inet_CloseScript releases it.
    if (!pnet::ParseUrl(address, &url) || (url.scheme != "http" && url.scheme != "https")) {
        Put(fail, failSize, "Unable to reach the web page %s.", address);
        return 0;
    }
    c->secure = url.scheme == "https";
    std::string object = url.path + (url.query.empty() ? "" : "?" + url.query);
    Copy(c->objectPath, object, sizeof c->objectPath);
    // A starting size only; Inet_PostForm enlarges the block when an answer needs more.
    c->answer = AllocBlk<char>(u, 10000);
    if (!c->answer) return Leave(u, kSrcOpenScript);
    c->answer[0] = 0;
    c->connection = new pnet::HttpClient;
    return 0;
}

int Inet_CloseScript(SCRIPT_CONN** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCloseScript)) return TopErr(u);
    if (!holder) return Fail(u, kSrcCloseScript, 0xD002);
    SCRIPT_CONN* c = *holder;
    if (!c) return 0;
    // The parts go before the record, whose release would not free them.
    c->address = FreeBlk(u, c->address);
    c->answer = FreeBlk(u, c->answer);
    delete c->connection;
    c->connection = nullptr;
    *holder = FreeBlk(u, c);
    return Leave(u, kSrcCloseScript);
}

void Inet_ScriptBindSite(SCRIPT_CONN* c, const char* section, pui::Wnd* owner) {
    if (!c) return;
    Copy(c->section, section ? section : "", sizeof c->section);
    // The window is borrowed, as the parent of the question about an unencrypted password.
    c->owner = owner;
}

int Inet_PostForm(SCRIPT_CONN* c, const char* body, const char* purpose, char* fail, int failSize) {
    MORVELL_UTIL* u = U();
    if (fail && failSize > 0) fail[0] = 0;
    // The previous answer is wiped before any check, so a refused call cannot leave it to be read
    // as the new one.
    if (c) {
        c->attachment = 0;
        c->answerLen = 0;
        if (c->answer) c->answer[0] = 0;
    }
    if (Refuse(u, kSrcPost)) return 0;
    if (!c) return Fail(u, kSrcPost, 0xD003), 0;
    if (!body || !fail || failSize < 1) return Fail(u, kSrcPost, 0xD001), 0;
    if (!gSession || !c->connection || !c->answer) return Fail(u, kSrcPost, 0xD011), 0;
    ApplySettings();
    pnet::HttpRequest req;
    req.url = c->address;
    req.post = true;
    req.headers = {"Accept: text/*", "User-Agent: Wexform",
                   "Content-Type: application/x-www-form-urlencoded"};
    req.body = body;
    // The answer goes into a sized heap block.
    req.limit = size_t(256) << 20;
    pnet::HttpAnswer ans;
    pnet::Status s = c->connection->Perform(req, &ans);
    // The form may hold a password, so this copy is overwritten once it has been sent.
    req.body.assign(req.body.size(), '\0');
    if (!s.Ok()) {
        std::string reason = s.reason.substr(0, 1024);
        if (reason.empty())
            Put(fail, failSize, "Unable to access the server.");
        else if (purpose && *purpose)
            Put(fail, failSize, "Unable to access the server to %s.\r\n%s", purpose,
                reason.c_str());
        else
            Put(fail, failSize, "Unable to access the server.\r\n%s", reason.c_str());
        // The status can be other than 0 even though the request failed, so callers have to test
        // the fail text first.
        return ans.status;
    }
    // A file name in the disposition header marks the answer as a file; Inet_ScriptDownload takes
    // anything else for a message from the script.
    if (strcasestr(ans.disposition.c_str(), "filename=")) c->attachment = 1;
    long need = long(ans.body.size()) + 1;
    if (Size(u, c->answer) < need) {
        c->answer = ReSizeBlk(u, c->answer, need);
        // Catches both a null result and a block that is still too small, before the copy below
        // would overrun it.
        if (!c->answer || Size(u, c->answer) < need) return Leave(u, kSrcPost), 0;
    }
    std::memcpy(c->answer, ans.body.data(), ans.body.size());
    c->answer[ans.body.size()] = 0;
    // Kept because a downloaded file may contain zero bytes, at which a text length would stop.
    c->answerLen = int32_t(ans.body.size());
    return ans.status;
}

int Inet_ScriptRequest(SCRIPT_CONN* c, const char* password, const char* request,
                       const char* subPath, const char* name, const char* purpose, char* fail,
                       int failSize) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRequest)) return 0;
    if (!c) return Fail(u, kSrcRequest, 0xD003), 0;
    if (!request || !fail || failSize < 1) return Fail(u, kSrcRequest, 0xD001), 0;
    fail[0] = 0;
    auto encode = [](const char* text) {
        std::string v = text ? text : "";
        // Room for four characters per input byte and the closing zero. The buffer is overwritten
        // afterwards, as it may have held the password.
        std::vector<char> out(v.size() * 4 + 1);
        Web_EncodeFormValue(v.c_str(), out.data(), int(out.size()), int(v.size()));
        std::string r(out.data());
        std::fill(out.begin(), out.end(), '\0');
        return r;
    };
    // A password over plain http to another machine needs the user's leave.
    if (password && *password && c->address && strncasecmp(c->address, "http:", 5) == 0) {
        pnet::Url url;
        // The same machine needs no question. An address that cannot be taken apart counts as
        // plain, so the user is asked.
        bool plain = !pnet::ParseUrl(c->address, &url) || !pnet::IsLoopbackHost(url.host);
        pui::Settings& st = App_GetSettings();
        if (plain && !(c->section[0] && st.GetInt(c->section, "HttpPlainOk", 0) == 1)) {
            char q[INET_MSG_SIZE];
            Put(q, sizeof q, kPlainHttpQuestion, url.host.c_str());
            if (pui::MessageBox(c->owner ? c->owner : pui::GetMainWindow(), q, "Connecting",
                                pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes) {
                // Nothing has been sent at this point; the text in fail sets this 0 apart from
                // other failures.
                Put(fail, failSize, "The password was not sent to %s without encryption.",
                    url.host.c_str());
                return 0;
            }
            if (c->section[0]) st.WriteInt(c->section, "HttpPlainOk", 1);
        }
    }
    // The password, subpath and name are encoded, but request goes in as it stands, so it must not
    // contain characters with a meaning in a form, such as "&".
    std::string body = "pwd=" + encode(password) + "&req=" + request +
                       "&subpath=" + encode(subPath) + "&name=" + encode(name);
    int status = Inet_PostForm(c, body.c_str(), purpose, fail, failSize);
    body.assign(body.size(), '\0');
    if (Pending(u)) Leave(u, kSrcRequest);
    return status;
}

int Inet_ScriptDownload(SCRIPT_CONN* c, const char* password, const char* subPath,
                        const char* serverFile, const char* localPath, char* msg, int msgSize) {
    MORVELL_UTIL* u = U();
    if (msg && msgSize > 0) msg[0] = 0;
    if (Refuse(u, kSrcDownload)) return 0;
    if (!c) return Fail(u, kSrcDownload, 0xD003), 0;
    if (!serverFile || !localPath || !msg || msgSize < 1) return Fail(u, kSrcDownload, 0xD001), 0;
    std::string purpose = std::string("download the file\r\n") + serverFile;
    int status = Inet_ScriptRequest(c, password, "download", subPath, serverFile, purpose.c_str(),
                                    msg, msgSize);
    if (Pending(u)) return Leave(u, kSrcDownload), 0;
    // A text here means that the request itself failed, and it is passed on unchanged.
    if (msg[0]) return 0;
    if (status == 404) {
        Put(msg, msgSize, "Unable to download from %s because URL or file not found [%d]",
            c->address, status);
        return 0;
    }
    // Redirects pass this test as well: a 302 goes on, and the test for an attachment then
    // decides.
    if (status < 200 || status >= 400) {
        Put(msg, msgSize, "Unable to download from %s [%d]", c->address, status);
        return 0;
    }
    if (!c->attachment) {
        // The script reports its own failures as ordinary text with an "Error=" entry, whose value
        // is quoted in the message.
        char why[INET_VALUE_SIZE];
        if (Inet_AnswerValue(c, "Error=", why))
            Put(msg, msgSize, "Unable to download %s because %s", serverFile, why);
        else
            Put(msg, msgSize, "Unable to download %s", serverFile);
        return 0;
    }
    // The local file is replaced only once the whole answer is in it; the
    // codes are the utility's (1 refused, 7 short write).
    pbase::AtomicFile out;
    if (!out.Begin(localPath)) {
        Put(msg, msgSize, "Unable to open local %s (error %d) to download", serverFile, 1);
        return 0;
    }
    if (!out.Write(c->answer, size_t(c->answerLen))) {
        out.Abort();
        Put(msg, msgSize, "Unable to write local %s (error %d) to download", serverFile, 7);
        return 0;
    }
    if (!out.Commit()) {
        Put(msg, msgSize, "Unable to close local %s (error %d) to download", serverFile, 1);
        return 0;
    }
    return 1;
}

int Inet_AnswerValue(SCRIPT_CONN* c, const char* key, char* out) {
    if (out) out[0] = 0;
    if (!c || !key || !*key || !out || !c->answer) return 0;
    // Takes the first match anywhere in the answer, ignoring case, so the key should include its
    // "=". From "Error=No such file\r\n" the key "Error=" gives "No such file".
    const char* found = strcasestr(c->answer, key);
    if (!found) return 0;
    const char* value = found + std::strlen(key);
    const char* end = std::strchr(value, '\r');
    // A value must end with a carriage return. One that is unended, empty or too long for
    // INET_VALUE_SIZE gives 0 and leaves out empty instead of cutting it.
    if (!end || end == value || end - value > INET_VALUE_SIZE - 1) return 0;
    std::memcpy(out, value, size_t(end - value));
    out[end - value] = 0;
    return 1;
}

void Inet_EndSession() {
    if (gSession) pnet::EndNet();
    // Connecting and posting are refused from now on, until Inet_NewFtp or Inet_OpenScript starts
    // a new session. Open records are not closed here.
    gSession = false;
    gAgent.clear();
}
