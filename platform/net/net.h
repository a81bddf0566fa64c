// FTP and HTTP(S) sessions of the layer, over libcurl (its headers stay in
// this folder). Everything runs synchronously on the calling thread.
//
// Remote paths of FtpSession are absolute ("/a/b/file"); they go into the
// URL percent-encoded, and into FTP commands as they are: a path holding a
// CR, an LF or a NUL is refused before anything is sent. Passwords reach
// curl only through its user and password options, never a URL or a text
// this layer gives back.
//
// Every connection verifies the server's certificate (CA file of Options,
// else the system's store); there is no switch to skip that. The proxy
// variables of the environment (http_proxy, https_proxy, no_proxy, ...)
// apply as curl reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pnet {

// Limits that apply to every later connection and transfer.
struct Options {
    long connectTimeoutSec = 30;
    // A transfer slower than lowSpeedLimit bytes a second for lowSpeedTimeSec
    // seconds is given up; so is a server that leaves a command unanswered
    // that long.
    long lowSpeedLimit = 1;
    long lowSpeedTimeSec = 60;
    std::string caFile; // empty: the system's certificate store
};
void SetOptions(const Options& o);
Options GetOptions();

enum class Result {
    Ok,
    BadArgument,    // a path or host that cannot be sent
    BadUrl,         // an address curl cannot use
    NotConnected,   // the session is closed
    ConnectFailed,  // the server could not be reached
    TlsRefused,     // the FTP server offers no encrypted connection
    CertRefused,    // the server's certificate does not verify
    LoginRefused,   // user or password refused
    NotFound,       // the file or folder is not there
    Refused,        // the server refused the command
    ConnectionLost, // the connection broke during the operation
    TimedOut,       // a time limit of Options ran out
    LocalFile,      // the local file could not be read or written
    TooLarge,       // an answer beyond the caller's limit
    Failed,         // anything else
};

struct Status {
    Result result = Result::Ok;
    int serverCode = 0; // the last FTP or HTTP response code, 0 when none came
    std::string reason; // curl's own text of the failure; empty on success
    // A failed FTP operation the server answered with a refusal (code 400
    // and above): its reply as the server wrote it, code and text
    // ("550 Not enough privileges."), Windows-1252; empty otherwise.
    std::string reply;
    bool Ok() const { return result == Result::Ok; }
};

// An absolute address split into its parts. port is the explicit port, 0
// when the address names none.
struct Url {
    std::string scheme; // lower case
    std::string host;
    int port = 0;
    std::string path; // as written, "/" when the address has none
    std::string query;
    int DefaultPort() const; // of the scheme: 21, 80 or 443; 0 for others
};
// False when the text is no absolute address with a scheme and a host.
bool ParseUrl(std::string_view text, Url* out);
// A host name or address literal that may go into an address.
bool IsValidHost(std::string_view host);
// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(std::string_view host);

// One entry of an FTP listing.
struct FtpEntry {
    std::string name;
    bool isDir = false;
    bool readOnly = false;
    uint64_t writeTime = 0; // Windows file time, UTC (LIST times are taken as UTC)
    int64_t size = -1;
};
// One line of an MLSD answer, or of a LIST answer in the Unix or the DOS
// form; false for a line that is no entry (totals, blanks, "." and "..").
// now (a Windows file time) gives the year of Unix lines that name none.
bool ParseMlsdLine(std::string_view line, FtpEntry* out);
bool ParseListLine(std::string_view line, uint64_t now, FtpEntry* out);

struct FtpLogin {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    bool passive = true;
    // Explicit TLS (AUTH TLS, then protected data connections) when set; a
    // server that does not offer it gives TlsRefused.
    bool requireTls = true;
};

class FtpReader;

class FtpSession {
public:
    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Logs in and reads the folder the server starts in.
    Status Connect(const FtpLogin& login);
    void Close();
    bool IsOpen() const;
    bool Encrypted() const;
    // The starting folder the server reported; empty when it did not say.
    const std::string& Home() const;

    // NotFound when the folder cannot be entered.
    Status CheckDir(const std::string& path);
    Status MakeDir(const std::string& path);
    Status RemoveDir(const std::string& path);
    Status Delete(const std::string& path);
    Status Rename(const std::string& from, const std::string& to);
    // Binary transfers. Get replaces the local file only once the whole file
    // arrived.
    Status Put(const std::string& localPath, const std::string& remotePath);
    Status Get(const std::string& remotePath, const std::string& localPath);
    // The entries of a folder, by MLSD, or by LIST where the server has no
    // MLSD. Names holding "/", a NUL, a CR or an LF are left out.
    Status List(const std::string& folder, std::vector<FtpEntry>* out);
    // A file read as a stream; null with the status on failure. Only one
    // operation runs at a time: the session waits until the reader is gone.
    std::unique_ptr<FtpReader> OpenRead(const std::string& path, Status* status);

    struct Impl;

private:
    friend class FtpReader;
    std::unique_ptr<Impl> impl_;
};

class FtpReader {
public:
    ~FtpReader(); // an unfinished transfer is broken off
    // Up to n bytes; 0 at the end, -1 on failure (Last() tells).
    long Read(void* buffer, size_t n);
    const Status& Last() const;

    struct Impl;
    explicit FtpReader(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

struct HttpRequest {
    std::string url; // http or https only
    bool post = false;
    std::vector<std::string> headers; // "Name: value"
    std::string body;                 // posts
    std::string userAgent;
    // Only the first keep bytes of the answer are wanted: the transfer stops
    // there (the status and headers have come by then).
    size_t keep = SIZE_MAX;
    // An answer announcing or reaching more bytes than this is TooLarge.
    size_t limit = size_t(512) << 20;
};

struct HttpAnswer {
    int status = 0;
    int64_t contentLength = -1; // -1 when the answer names none
    std::string disposition;    // Content-Disposition, empty when none
    std::string body;           // the whole answer (or its first keep bytes)
};

// Keeps its connection between requests to the same server.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    // GET follows redirections within http and https (at most 5); a POST
    // answers the status it got.
    Status Perform(const HttpRequest& request, HttpAnswer* answer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Starts the library when it is not started yet; false when it cannot.
bool StartNet();
// Ends it (the program's exit); sessions still open are no longer usable.
void EndNet();

} // namespace pnet
