// The layer's sessions over libcurl.
//
// An FtpSession drives one easy handle through a multi handle of its own:
// the multi handle keeps the control connection between operations, so one
// login serves every operation until Close. Each operation resets the easy
// handle and sets it up afresh. Commands without a transfer (MKD, RMD, DELE,
// RNFR/RNTO) go as quote commands on the server's root address with the
// absolute path, so that no CWD runs before them; transfers and listings
// address the path itself (one CWD to its folder, then the command).
#include "platform/net/net.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"

namespace pnet {

namespace {

// SetCommon and Begin read these for each operation, so changed options take effect from the next
// one on.
Options gOptions;
bool gStarted = false;

bool Started() {
    // The library is started on first need. If that fails the flag stays false and the next call
    // tries again; after EndNet the next use starts it anew.
    if (!gStarted) gStarted = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return gStarted;
}

// Folds libcurl's codes into the few results that callers act on. The session's Finish marks it
// closed on ConnectionLost, TimedOut and ConnectFailed, so moving a code into or out of those
// groups also changes when a session ends.
Result Classify(CURLcode rc) {
    switch (rc) {
    case CURLE_OK:
        return Result::Ok;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return Result::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return Result::ConnectFailed;
    case CURLE_USE_SSL_FAILED:
        return Result::TlsRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return Result::CertRefused;
    case CURLE_LOGIN_DENIED:
        return Result::LoginRefused;
    case CURLE_REMOTE_ACCESS_DENIED: // CWD refused
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return Result::NotFound;
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
        return Result::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return Result::TimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return Result::ConnectionLost;
    // A write callback that takes fewer bytes than it was offered gives CURLE_WRITE_ERROR, so a
    // local file that cannot be written in Get arrives here.
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
        return Result::LocalFile;
    case CURLE_FILESIZE_EXCEEDED:
        return Result::TooLarge;
    default:
        return Result::Failed;
    }
}

void SetCommon(CURL* h, char* errbuf, const char* protocols) {
    const Options& o = gOptions;
    // libcurl can fail without writing a message; clearing the first byte keeps the text of an
    // earlier operation out of MakeStatus.
    errbuf[0] = 0;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, o.connectTimeoutSec);
    // A transfer that stays below lowSpeedLimit bytes a second for lowSpeedTimeSec seconds ends as
    // CURLE_OPERATION_TIMEDOUT. No limit is set on the total time, so a long transfer may go on
    // while it keeps moving.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, o.lowSpeedLimit);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, o.lowSpeedTimeSec);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, o.caFile.c_str());
}

Status MakeStatus(CURL* h, CURLcode rc, const char* errbuf) {
    Status s;
    s.result = Classify(rc);
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    s.serverCode = int(code);
    if (rc != CURLE_OK) s.reason = errbuf && *errbuf ? errbuf : curl_easy_strerror(rc);
    return s;
}

Status Fail(Result r, const char* reason = "") {
    Status s;
    s.result = r;
    s.reason = reason;
    return s;
}

// A path that can go into an FTP command line.
bool SendablePath(const std::string& p) {
    // A CR or LF inside a path would end the command early and start another. The length 3 keeps
    // the NUL in the searched set; without it the string would be built only up to that character.
    return !p.empty() && p[0] == '/' &&
           p.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// The wire form (UTF-8) of a path, percent-encoded for an address.
std::string UrlPath(const std::string& path) {
    // The path comes in as Windows-1252: é is the byte E9, becomes C3 A9 in UTF-8 and goes out as
    // %C3%A9. Slashes stay bare because they divide the folders.
    std::string utf8 = pbase::Cp1252ToUtf8(path);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

size_t Discard(char*, size_t size, size_t n, void*) {
    // Reporting the full count tells libcurl to go on. Without a write callback it would send the
    // data to standard output.
    return size * n;
}

size_t Collect(char* p, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(p, size * n);
    return size * n;
}

constexpr size_t kReplyMax = 400;

// The server's replies on the FTP control connection, one line a call: the
// last whole reply is kept (the lines of a multi-line one joined by a
// space), without its line end and control characters, cut at kReplyMax.
struct FtpReplies {
    std::string last, building;
    void Clear() { last.clear(), building.clear(); }
    void Line(std::string_view line) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        std::string clean;
        for (char c : line)
            if (static_cast<unsigned char>(c) >= ' ') clean += c;
        if (!building.empty()) building += ' ';
        building += clean;
        if (building.size() > kReplyMax) building.resize(kReplyMax);
        // "ddd " ends a reply; "ddd-" and other lines continue it.
        const bool final = clean.size() >= 4 &&
                           std::isdigit(static_cast<unsigned char>(clean[0])) &&
                           std::isdigit(static_cast<unsigned char>(clean[1])) &&
                           std::isdigit(static_cast<unsigned char>(clean[2])) && clean[3] == ' ';
        // After "230-Welcome" and then "230 Ready" the kept reply is "230-Welcome 230 Ready",
        // which still starts with the code that Outcome compares. A bare code such as "226" has no
        // blank after it and ends a reply too.
        if (final || (clean.size() == 3 && std::isdigit(static_cast<unsigned char>(clean[0])))) {
            last = std::move(building);
            building.clear();
        }
    }
};

size_t CollectReply(char* p, size_t size, size_t n, void* user) {
    static_cast<FtpReplies*>(user)->Line(std::string_view(p, size * n));
    return size * n;
}

} // namespace

void SetOptions(const Options& o) {
    gOptions = o;
}

Options GetOptions() {
    return gOptions;
}

bool StartNet() {
    return Started();
}

void EndNet() {
    // libcurl expects its handles to be cleaned up before this, so sessions and HTTP clients must
    // be gone first.
    if (gStarted) curl_global_cleanup();
    gStarted = false;
}

// ---- addresses ----

int Url::DefaultPort() const {
    if (scheme == "ftp" || scheme == "ftps") return scheme == "ftp" ? 21 : 990;
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return 0;
}

bool ParseUrl(std::string_view text, Url* out) {
    if (!out || text.empty() || !Started()) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    CURLU* u = curl_url();
    if (!u) return false;
    std::string t(text);
    // The flag accepts schemes that libcurl itself cannot transfer, so callers have to check the
    // scheme, as Perform does.
    bool ok = curl_url_set(u, CURLUPART_URL, t.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    auto part = [&](CURLUPart p, std::string* v, unsigned flags = 0) {
        char* s = nullptr;
        // libcurl hands back its own allocation, which is copied and then released with curl_free.
        // For a part the address lacks this returns false and the target keeps its value.
        if (curl_url_get(u, p, &s, flags) != CURLUE_OK) return false;
        *v = s;
        curl_free(s);
        return true;
    };
    Url r;
    std::string port;
    ok =
        ok && part(CURLUPART_SCHEME, &r.scheme) && part(CURLUPART_HOST, &r.host) && !r.host.empty();
    if (ok) {
        for (char& c : r.scheme)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // An address without a port leaves r.port at its initial value; DefaultPort gives the
        // usual one for the scheme.
        if (part(CURLUPART_PORT, &port)) r.port = std::atoi(port.c_str());
        if (!part(CURLUPART_PATH, &r.path) || r.path.empty()) r.path = "/";
        part(CURLUPART_QUERY, &r.query);
        *out = std::move(r);
    }
    curl_url_cleanup(u);
    return ok;
}

// Connect puts the host into an address without escaping it, so a character such as "/" or "@"
// would change what that address means.
bool IsValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        if (host.back() != ']' || host.size() < 4) return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        return true;
    }
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

bool IsLoopbackHost(std::string_view host) {
    std::string h(host);
    for (char& c : h)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    // Asking for digits and exactly three dots keeps a host name that merely begins with "127."
    // from counting as loopback. The short form "127.1" is turned down as well.
    if (h.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : h) {
        if (c == '.')
            dots++;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

// ---- FTP ----

struct FtpSession::Impl {
    // A reader keeps a plain pointer to this object and works on both handles through it, so the
    // session must outlive its readers.
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    FtpLogin login;
    bool open = false;
    bool busy = false; // a reader holds the handle
    // Set by List once the server has refused MLSD, so that later listings go straight to LIST.
    // Connect clears it, as the next server may differ.
    bool noMlsd = false;
    std::string home;
    std::string base; // "ftp://host:port/"
    char errbuf[CURL_ERROR_SIZE] = {};
    FtpReplies replies; // of the operation running or last run

    ~Impl() { Drop(); }

    // The multi handle owns the cached connection, so cleaning it up closes the control
    // connection. With the pointers nulled a second Drop does nothing and Ready makes new handles.
    void Drop() {
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
        multi = nullptr;
        easy = nullptr;
        open = false;
        home.clear();
    }

    bool Ready() {
        if (!Started()) return false;
        if (!easy) easy = curl_easy_init();
        if (!multi) multi = curl_multi_init();
        return easy && multi;
    }

    // The easy handle set up for the next operation on an address.
    void Begin(const std::string& url) {
        // The reset also forgets pointers to locals of the last operation, such as the file of a
        // finished Put. Callers must therefore set their own options after Begin, not before.
        curl_easy_reset(easy);
        SetCommon(easy, errbuf, "ftp");
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_USERNAME, login.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, login.password.c_str());
        curl_easy_setopt(easy, CURLOPT_USE_SSL,
                         long(login.requireTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, gOptions.lowSpeedTimeSec);
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        // The "-" selects active mode and leaves it to libcurl to pick the local address the
        // server connects back to.
        if (!login.passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
        replies.Clear();
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, CollectReply);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &replies);
    }

    // The status of the operation run, with the server's refusal.
    Status Outcome(CURLcode rc) {
        Status s = MakeStatus(easy, rc, errbuf);
        // The kept reply is passed on only if it starts with the reported code. With code 550,
        // "550 No such folder" is taken, while a reply left by another command, say one starting
        // with 226, is not.
        if (!s.Ok() && s.serverCode >= 400 && !replies.last.empty() &&
            replies.last.compare(0, 3, std::to_string(s.serverCode)) == 0)
            s.reply = pbase::Utf8ToCp1252(replies.last);
        return s;
    }

    // Runs the operation set up to its end through the multi handle.
    CURLcode Run() {
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
        CURLcode rc = CURLE_OK;
        // Blocks until the operation ends. Starting at 1 makes the loop run at least once, and the
        // poll returns early on activity, so its 500 ms are only the longest wait.
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                rc = CURLE_FAILED_INIT;
                break;
            }
            if (running) curl_multi_poll(multi, nullptr, 0, 500, nullptr);
        }
        int left = 0;
        // The result has to be read before the handle is removed, since removal discards its
        // messages. Removing it allows the next operation to add it again; the connection stays
        // with the multi handle.
        while (CURLMsg* m = curl_multi_info_read(multi, &left))
            if (m->msg == CURLMSG_DONE) rc = m->data.result;
        curl_multi_remove_handle(multi, easy);
        return rc;
    }

    Status Finish(CURLcode rc) {
        Status s = Outcome(rc);
        // A broken connection ends the session: its owner decides whether to
        // connect again.
        if (s.result == Result::ConnectionLost || s.result == Result::TimedOut ||
            s.result == Result::ConnectFailed)
            open = false;
        return s;
    }

    bool Usable(Status* s) {
        // A reader in progress also gives NotConnected: another operation would reset the easy
        // handle in the middle of its transfer.
        if (!open || busy) {
            *s = Fail(Result::NotConnected);
            return false;
        }
        return true;
    }

    Status Quote(std::initializer_list<std::string> commands) {
        Status s;
        if (!Usable(&s)) return s;
        curl_slist* list = nullptr;
        for (const std::string& c : commands)
            list = curl_slist_append(list, pbase::Cp1252ToUtf8(c).c_str());
        Begin(base);
        // Without a body the quote commands are the whole operation. libcurl stops at the first
        // one refused, so Rename sends no RNTO after a failed RNFR.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_QUOTE, list);
        s = Finish(Run());
        // libcurl keeps only a pointer to the list, so the list must live until Run has returned,
        // and the option is cleared before the list is freed.
        curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(list);
        return s;
    }
};

FtpSession::FtpSession() : impl_(std::make_unique<Impl>()) {}
FtpSession::~FtpSession() = default;

bool FtpSession::IsOpen() const {
    return impl_->open;
}

bool FtpSession::Encrypted() const {
    // With requireTls a login that cannot be encrypted fails, so an open session with that flag is
    // an encrypted one.
    return impl_->open && impl_->login.requireTls;
}

const std::string& FtpSession::Home() const {
    return impl_->home;
}

void FtpSession::Close() {
    impl_->Drop();
    // The password is overwritten in its own buffer first; after the reset on the next line there
    // would be nothing left to overwrite.
    impl_->login.password.assign(impl_->login.password.size(), '\0');
    impl_->login = FtpLogin{};
}

Status FtpSession::Connect(const FtpLogin& login) {
    // The old session goes first, so a refused argument also leaves the session closed.
    Close();
    Impl& m = *impl_;
    if (!IsValidHost(login.host) || login.port < 1 || login.port > 65535)
        return Fail(Result::BadArgument);
    for (const std::string* t : {&login.user, &login.password})
        if (t->find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return Fail(Result::BadArgument);
    if (!m.Ready()) return Fail(Result::Failed, "the network library could not start");
    m.login = login;
    m.login.user = pbase::Cp1252ToUtf8(login.user);
    m.login.password = pbase::Cp1252ToUtf8(login.password);
    m.base = "ftp://" + login.host + ":" + std::to_string(login.port) + "/";
    m.noMlsd = false;
    m.Begin(m.base);
    // The root address without a body is enough to log in. Outcome serves here instead of Finish
    // because open is not set until the login has succeeded.
    curl_easy_setopt(m.easy, CURLOPT_NOBODY, 1L);
    Status s = m.Outcome(m.Run());
    if (!s.Ok()) {
        const Status failed = s;
        Close();
        return failed;
    }
    // The pointer belongs to the handle, and the conversion copies its text. If the server reports
    // no absolute folder, Home stays empty.
    const char* entry = nullptr;
    if (curl_easy_getinfo(m.easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry &&
        *entry == '/')
        m.home = pbase::Utf8ToCp1252(entry);
    m.open = true;
    return s;
}

Status FtpSession::CheckDir(const std::string& path) {
    Status s;
    if (!impl_->Usable(&s)) return s;
    if (!SendablePath(path)) return Fail(Result::BadArgument);
    // The final slash makes libcurl enter the last part as a folder instead of asking for a file.
    // The "%2F" starts the path at the server's root, not at the login folder: "/a b" becomes
    // "%2Fa%20b/".
    std::string p = path.back() == '/' ? path : path + "/";
    impl_->Begin(impl_->base + "%2F" + UrlPath(p.substr(1)));
    curl_easy_setopt(impl_->easy, CURLOPT_NOBODY, 1L);
    return impl_->Finish(impl_->Run());
}

Status FtpSession::MakeDir(const std::string& path) {
    if (!SendablePath(path)) return Fail(Result::BadArgument);
    return impl_->Quote({"MKD " + path});
}

Status FtpSession::RemoveDir(const std::string& path) {
    if (!SendablePath(path)) return Fail(Result::BadArgument);
    return impl_->Quote({"RMD " + path});
}

Status FtpSession::Delete(const std::string& path) {
    if (!SendablePath(path)) return Fail(Result::BadArgument);
    return impl_->Quote({"DELE " + path});
}

Status FtpSession::Rename(const std::string& from, const std::string& to) {
    if (!SendablePath(from) || !SendablePath(to)) return Fail(Result::BadArgument);
    // RNTO is valid only right after its RNFR, so both go in one list and nothing can come between
    // them.
    return impl_->Quote({"RNFR " + from, "RNTO " + to});
}

namespace {

size_t ReadFile(char* p, size_t size, size_t n, void* user) {
    // Zero bytes mean the end of the file to libcurl, so a read error needs a value of its own;
    // otherwise a file cut short would pass for a complete one.
    int64_t got = static_cast<pbase::File*>(user)->Read(p, size * n);
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

size_t WriteFile(char* p, size_t size, size_t n, void* user) {
    return static_cast<pbase::AtomicFile*>(user)->Write(p, size * n) ? size * n : 0;
}

} // namespace

Status FtpSession::Put(const std::string& localPath, const std::string& remotePath) {
    Status s;
    if (!impl_->Usable(&s)) return s;
    if (!SendablePath(remotePath) || remotePath.back() == '/') return Fail(Result::BadArgument);
    // Opened before Begin, so a missing local file is found without any traffic. A local is enough
    // for READDATA because Run returns only when the transfer is over.
    pbase::File f;
    if (!f.Open(localPath, pbase::OpenMode::Read)) return Fail(Result::LocalFile);
    impl_->Begin(impl_->base + "%2F" + UrlPath(remotePath.substr(1)));
    curl_easy_setopt(impl_->easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(impl_->easy, CURLOPT_READFUNCTION, ReadFile);
    curl_easy_setopt(impl_->easy, CURLOPT_READDATA, &f);
    int64_t size = f.Size();
    // A negative size is not passed on; the upload then simply runs until ReadFile returns 0.
    if (size >= 0) curl_easy_setopt(impl_->easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    return impl_->Finish(impl_->Run());
}

Status FtpSession::Get(const std::string& remotePath, const std::string& localPath) {
    Status s;
    if (!impl_->Usable(&s)) return s;
    if (!SendablePath(remotePath) || remotePath.back() == '/') return Fail(Result::BadArgument);
    pbase::AtomicFile out;
    if (!out.Begin(localPath)) return Fail(Result::LocalFile);
    impl_->Begin(impl_->base + "%2F" + UrlPath(remotePath.substr(1)));
    curl_easy_setopt(impl_->easy, CURLOPT_WRITEFUNCTION, WriteFile);
    curl_easy_setopt(impl_->easy, CURLOPT_WRITEDATA, &out);
    s = impl_->Finish(impl_->Run());
    // Only a complete transfer is committed; a broken one returns its status without reaching
    // Commit.
    if (s.Ok() && !out.Commit()) return Fail(Result::LocalFile);
    return s;
}

Status FtpSession::List(const std::string& folder, std::vector<FtpEntry>* out) {
    Status s;
    out->clear();
    if (!impl_->Usable(&s)) return s;
    if (!SendablePath(folder)) return Fail(Result::BadArgument);
    std::string p = folder.back() == '/' ? folder : folder + "/";
    std::string url = impl_->base + "%2F" + UrlPath(p.substr(1));
    std::string text;
    bool mlsd = !impl_->noMlsd;
    for (;;) {
        // A second round happens only after a refused MLSD and starts with an empty text, so the
        // two listing forms cannot mix. By then mlsd is false, so there is no third.
        text.clear();
        impl_->Begin(url);
        if (mlsd) curl_easy_setopt(impl_->easy, CURLOPT_CUSTOMREQUEST, "MLSD");
        curl_easy_setopt(impl_->easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(impl_->easy, CURLOPT_WRITEDATA, &text);
        s = impl_->Finish(impl_->Run());
        // A server without MLSD answers 500 to 504: LIST then serves.
        if (mlsd && !s.Ok() && s.serverCode >= 500 && s.serverCode <= 504 && impl_->open) {
            impl_->noMlsd = true;
            mlsd = false;
            continue;
        }
        break;
    }
    if (!s.Ok()) return s;
    // Taken once for the whole listing, so that all lines without a year are judged against the
    // same moment.
    uint64_t now = pbase::NowFileTime();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        FtpEntry e;
        // Lines that are no entries, such as "total 12" or an empty one, are passed over without
        // failing the listing.
        if (!(mlsd ? ParseMlsdLine(line, &e) : ParseListLine(line, now, &e))) continue;
        // The names become local file names: one that would not name a
        // single entry in a folder here is left out.
        std::string name = pbase::Utf8ToCp1252(e.name, '\0');
        // Converting the name back must give the listed bytes, or a later command using it would
        // address a different entry.
        if (name.empty() || name.find_first_of(std::string("/\r\n\0", 4)) != std::string::npos ||
            pbase::Cp1252ToUtf8(name) != e.name)
            continue;
        e.name = std::move(name);
        out->push_back(std::move(e));
    }
    return s;
}

// ---- streamed reads ----

struct FtpReader::Impl {
    FtpSession::Impl* session = nullptr;
    std::string buffer;
    // Bytes before pos have been handed out; those from pos on wait for Read.
    size_t pos = 0;
    bool paused = false;
    bool done = false;
    Status last;

    static size_t Arrive(char* p, size_t size, size_t n, void* user) {
        Impl* r = static_cast<Impl*>(user);
        // The test comes before the append, so the buffer may pass 256 KiB by one chunk: with
        // 262143 bytes waiting, 16384 more are still taken. On a pause libcurl keeps the chunk and
        // offers it again after the transfer resumes.
        if (r->buffer.size() - r->pos >= 256 * 1024) {
            r->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        r->buffer.append(p, size * n);
        return size * n;
    }

    // Drives the transfer until bytes wait or it ended.
    void Pump() {
        CURLM* multi = session->multi;
        while (!done && pos >= buffer.size()) {
            buffer.clear();
            pos = 0;
            // The buffer is already empty here because curl_easy_pause may call Arrive at once
            // with the held chunk. For the same reason the flag is cleared before the call: Arrive
            // may set it again.
            if (paused) {
                paused = false;
                curl_easy_pause(session->easy, CURLPAUSE_CONT);
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                Finish(CURLE_FAILED_INIT);
                break;
            }
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) Finish(m->data.result);
            // If nothing runs any more and no message came, the transfer is taken as ended, so the
            // loop cannot wait for ever.
            if (!done && !running) Finish(CURLE_OK);
            if (!done && pos >= buffer.size() && !paused)
                curl_multi_poll(multi, nullptr, 0, 500, nullptr);
        }
    }

    void Finish(CURLcode rc) {
        // The first result counts. Once this has run the session is free for other operations,
        // even while unread bytes remain, because buffer and last belong to the reader.
        if (done) return;
        done = true;
        curl_multi_remove_handle(session->multi, session->easy);
        last = session->Finish(rc);
        session->busy = false;
    }
};

FtpReader::FtpReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FtpReader::~FtpReader() {
    if (!impl_->done) {
        // Breaking off leaves the control connection in the middle of a
        // transfer: it is closed, and the next operation logs in again.
        curl_multi_remove_handle(impl_->session->multi, impl_->session->easy);
        curl_multi_cleanup(impl_->session->multi);
        // The session's open flag and login data stay as they are, which is what lets the next
        // operation log in without a call to Connect.
        impl_->session->multi = curl_multi_init();
        impl_->session->busy = false;
    }
}

long FtpReader::Read(void* buffer, size_t n) {
    Impl& r = *impl_;
    // Pump returns at once while bytes wait, so a failure shows only after the bytes that came
    // before it. Fewer than n bytes may come back; 0 is the end and -1 a failure explained by
    // Last. Pass n above 0, as a 0 for an empty request looks like the end.
    r.Pump();
    if (r.pos >= r.buffer.size()) return r.last.Ok() ? 0 : -1;
    size_t take = std::min(n, r.buffer.size() - r.pos);
    std::memcpy(buffer, r.buffer.data() + r.pos, take);
    r.pos += take;
    return long(take);
}

const Status& FtpReader::Last() const {
    return impl_->last;
}

std::unique_ptr<FtpReader> FtpSession::OpenRead(const std::string& path, Status* status) {
    Impl& m = *impl_;
    Status dummy;
    Status& s = status ? *status : dummy;
    s = Status{};
    if (!m.Usable(&s)) return nullptr;
    if (!SendablePath(path) || path.back() == '/') {
        s = Fail(Result::BadArgument);
        return nullptr;
    }
    auto r = std::make_unique<FtpReader::Impl>();
    r->session = &m;
    m.Begin(m.base + "%2F" + UrlPath(path.substr(1)));
    curl_easy_setopt(m.easy, CURLOPT_WRITEFUNCTION, FtpReader::Impl::Arrive);
    // libcurl keeps the plain address of the reader's state. Moving the unique_ptr into the
    // FtpReader below does not change that address.
    curl_easy_setopt(m.easy, CURLOPT_WRITEDATA, r.get());
    if (curl_multi_add_handle(m.multi, m.easy) != CURLM_OK) {
        s = Fail(Result::Failed);
        return nullptr;
    }
    // Has to come before Pump: a short file can end inside it, and Finish then clears the flag.
    // Set afterwards, it would stay on and lock the session.
    m.busy = true;
    // The first bytes (or the refusal) arrive before the stream is handed out.
    r->Pump();
    // Only a failure met this early is reported through status; a later one shows in Read and
    // Last.
    if (r->done && !r->last.Ok()) {
        s = r->last;
        return nullptr;
    }
    return std::make_unique<FtpReader>(std::move(r));
}

// ---- HTTP ----

struct HttpClient::Impl {
    // Kept from one request to the next, which lets libcurl reuse open connections.
    CURL* easy = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    ~Impl() {
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

struct Receive {
    HttpAnswer* answer;
    // Reaching keep ends the body early as a success, while passing limit refuses the answer. The
    // two flags tell Perform which of them made a callback stop the transfer.
    size_t keep, limit;
    bool stopped = false, tooLarge = false;
};

// The name must be given in lower case, as only the line's letters are lowered. The value is a
// view into libcurl's buffer and has to be copied before the callback returns.
bool HeaderIs(std::string_view line, const char* name, std::string_view* value) {
    size_t n = std::strlen(name);
    if (line.size() <= n || line[n] != ':') return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    std::string_view v = line.substr(n + 1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
        v.remove_suffix(1);
    *value = v;
    return true;
}

size_t OnHeader(char* p, size_t size, size_t n, void* user) {
    Receive* r = static_cast<Receive*>(user);
    std::string_view line(p, size * n), v;
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirection or a 100 Continue).
        r->answer->disposition.clear();
        r->answer->contentLength = -1;
    } else if (HeaderIs(line, "content-disposition", &v)) {
        r->answer->disposition = std::string(v);
    } else if (HeaderIs(line, "content-length", &v)) {
        // Up to eighteen digits fit an int64_t. A length that is malformed or longer is ignored,
        // and OnBody still counts what arrives.
        bool digits = !v.empty() && v.size() <= 18;
        for (char c : v)
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits) {
            r->answer->contentLength = std::strtoll(std::string(v).c_str(), nullptr, 10);
            // A declared length above the limit ends the request before any of that body is taken,
            // even if keep would have stopped it sooner.
            if (uint64_t(r->answer->contentLength) > r->limit) {
                r->tooLarge = true;
                return 0;
            }
        }
    }
    return size * n;
}

size_t OnBody(char* p, size_t size, size_t n, void* user) {
    Receive* r = static_cast<Receive*>(user);
    std::string& body = r->answer->body;
    size_t len = size * n;
    // The limit goes first: a chunk that passes it is refused even if it would also reach keep.
    // With a limit of 5000, keep of 1000 and 900 bytes held, a chunk of 200 adds 100 and stops.
    if (body.size() + len > r->limit) {
        r->tooLarge = true;
        return 0;
    }
    if (body.size() + len >= r->keep) {
        body.append(p, r->keep - body.size());
        r->stopped = true;
        return 0;
    }
    body.append(p, len);
    return len;
}

} // namespace

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

Status HttpClient::Perform(const HttpRequest& req, HttpAnswer* answer) {
    *answer = HttpAnswer{};
    if (!Started()) return Fail(Result::Failed, "the network library could not start");
    Url u;
    if (!ParseUrl(req.url, &u) || (u.scheme != "http" && u.scheme != "https"))
        return Fail(Result::BadUrl);
    if (!impl_->easy) impl_->easy = curl_easy_init();
    CURL* h = impl_->easy;
    if (!h) return Fail(Result::Failed);
    curl_easy_reset(h);
    SetCommon(h, impl_->errbuf, "http,https");
    curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
    if (!req.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, req.userAgent.c_str());
    curl_slist* headers = nullptr;
    for (const std::string& line : req.headers)
        headers = curl_slist_append(headers, line.c_str());
    // A header without a value removes the "Expect: 100-continue" that libcurl may add to a larger
    // post.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (req.post) {
        // The size has to be set first, because COPYPOSTFIELDS copies at once and would otherwise
        // stop at the first NUL in the body.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        // Only a GET follows redirections, at most five; a post hands the redirecting answer back
        // to its caller.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    Receive r{answer, req.keep, req.limit};
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &r);
    CURLcode rc = curl_easy_perform(h);
    // The handle lives on for the next request, so the list is detached before it is freed.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    // OnBody stops at keep by returning 0, which libcurl reports as a write error; that wanted
    // stop becomes a success here.
    if (r.stopped && rc == CURLE_WRITE_ERROR) rc = CURLE_OK;
    Status s = MakeStatus(h, rc, impl_->errbuf);
    // A status such as 404 is not a failure of the request: the result is still Ok and the body is
    // kept, so callers must look at the status themselves.
    answer->status = s.serverCode;
    // Without this the stop made by a callback would be classed as LocalFile, like any other write
    // error.
    if (r.tooLarge) {
        s.result = Result::TooLarge;
        s.reason = "the answer is larger than " + std::to_string(req.limit) + " bytes";
    }
    if (!s.Ok()) answer->body.clear();
    return s;
}

} // namespace pnet
