// Internet transfer: the program's one network transport. An FTP
// connection (FTP_CONN) lists, makes, renames and removes folders and sends
// and fetches files on a web server; a script connection (SCRIPT_CONN) posts
// form-encoded requests to one server script and reads the values of its
// answers; Inet_GetPage reads any web page. Everything is synchronous.
//
// Every function returns at once while an error is pending on the utility
// object; the ones with a source code (0xD180 to 0xD189) report it then
// under their own code. Texts are Windows-1252; remote paths use "/" (a
// backslash in a put or get path is turned into one in the caller's text)
// and are taken from the current remote folder when they are relative.
// Server folders the functions give back end with "/".
//
// Connections ask for explicit TLS. An FTP server that does not offer it
// gets the user's permission first, once per site definition (the answer
// "FtpPlainOk" in the definition's section, bound by Inet_FtpBindSite); a
// password posted to a plain http:// address of another machine likewise
// ("HttpPlainOk", Inet_ScriptBindSite). A certificate that does not verify
// is refused. The limits come from the settings section "Internet":
// "ConnectTimeout" (seconds, 30), "LowSpeedLimit" (bytes a second, 1),
// "LowSpeedTime" (seconds, 60) and "CaFile" (a CA bundle in place of the
// system's). Passwords and request bodies never reach a message.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

namespace pnet {
class FtpSession;
class FtpReader;
class HttpClient;
} // namespace pnet
namespace pui {
class Wnd;
}

enum : int {
    INET_PATH_SIZE = 261,  // remote paths and names with their zero
    INET_VALUE_SIZE = 301, // answer values with their zero
    INET_MSG_SIZE = 1400,  // failure texts: room for the server's reason
    INET_SECTION_SIZE = 20,
};

// Codes of Inet_FtpFindFirst and Inet_FtpLastError, as the system numbers
// them.
enum : int {
    INET_ERR_NO_MORE_FILES = 18,
    INET_ERR_BAD_PATH = 161,
    INET_ERR_NO_CONNECTION = 1229,
    INET_ERR_TIMEOUT = 12002,
    INET_ERR_EXTENDED = 12003, // the server refused; its reason in Inet_FtpLastReason
    INET_ERR_BAD_URL = 12005,
    INET_ERR_LOGIN = 12014,
    INET_ERR_CANNOT_CONNECT = 12029,
    INET_ERR_CONNECTION_RESET = 12031,
    INET_ERR_SECURITY = 12157,
    INET_ERR_LOCAL_FILE = 2,
};

// Attribute bits of a listed entry.
enum : uint32_t {
    INET_ATTR_READONLY = 0x01,
    INET_ATTR_DIRECTORY = 0x10,
    INET_ATTR_NORMAL = 0x80,
};

struct INET_LISTING;
struct INET_FILE;

#pragma pack(push, 4)
// One FTP connection, in a sized heap block held by its owner.
struct FTP_CONN {
    P_MORVELL_UTIL util;
    pnet::FtpSession* connection; // null when not connected
    char home[INET_PATH_SIZE];    // the folder the server started in, ending with "/"
    int32_t homeLen;
    INET_LISTING* listing;           // the current listing, or null
    char current[INET_PATH_SIZE];    // the current remote folder, ending with "/"
    char section[INET_SECTION_SIZE]; // the site definition asked about plain FTP, "" none
    int32_t lastError;               // code of the last failed operation, 0 after success
};

// One connection to one server script, in a sized heap block.
struct SCRIPT_CONN {
    P_MORVELL_UTIL util;
    pnet::HttpClient* connection;
    char objectPath[301]; // the script's path on its server
    int32_t secure;       // 1 for https
    char* address;        // sized heap text: the whole address (for messages)
    char* answer;         // sized heap block: the last answer and a zero
    int32_t answerLen;
    int32_t attachment; // the last answer's Content-Disposition named a file
    char section[INET_SECTION_SIZE];
    pui::Wnd* owner; // of the plain-http question (null: the main window)
};
#pragma pack(pop)

// ---- FTP ----

int Inet_NewFtp(FTP_CONN** holder, const char* agent);
int Inet_FreeFtp(FTP_CONN** holder);
// The site definition whose "FtpPlainOk" answers the plain-FTP question
// (null or "" for a server without a definition: asked every time).
void Inet_FtpBindSite(FTP_CONN* c, const char* section);
// 1 when connected; 0 after the failure box (or the user's No to plain FTP).
int Inet_FtpConnect(FTP_CONN* c, pui::Wnd* parent, const char* server, const char* user,
                    const char* password, uint16_t port, int passive);
void Inet_FtpClose(FTP_CONN* c);
bool Inet_FtpIsConnected(FTP_CONN* c);
// Whether the open connection is encrypted.
bool Inet_FtpIsEncrypted(FTP_CONN* c);
int Inet_FtpPut(FTP_CONN* c, const char* localPath, char* remotePath);
int Inet_FtpGet(FTP_CONN* c, char* remotePath, const char* localPath);
// 0 made at least one level, 2 every level existed, 1 failure.
int Inet_FtpMakeDirs(FTP_CONN* c, const char* path);
int Inet_FtpSetDir(FTP_CONN* c, const char* folder);
int Inet_FtpGetDir(FTP_CONN* c, char* out);
int Inet_FtpDirExists(FTP_CONN* c, const char* path);
// 0 when a listing started; 161, 1229, 18 (nothing matches), 12031 and the
// other codes above otherwise. A last part holding * or ? is a pattern (as
// "*.*", letters compared without case), a path ending in "/" lists the
// folder, any other names one entry.
int Inet_FtpFindFirst(FTP_CONN* c, const char* path);
int Inet_FtpFindNext(FTP_CONN* c);
void Inet_FtpFindEnd(FTP_CONN* c);
void Inet_FtpFoundName(FTP_CONN* c, char* out);
void Inet_FtpFoundPath(FTP_CONN* c, char* out);
void Inet_FtpFoundTitle(FTP_CONN* c, char* out);
void Inet_FtpFoundTime(FTP_CONN* c, MV_FILETIME* out);
// INET_ATTR_ bits of the current entry (0 without one).
uint32_t Inet_FtpFoundAttributes(FTP_CONN* c);
int Inet_FtpRename(FTP_CONN* c, const char* oldName, const char* newName);
int Inet_FtpRemoveDir(FTP_CONN* c, const char* folder);
int Inet_FtpDelete(FTP_CONN* c, const char* file);
// A remote file to read (access MV_GENERIC_READ only); null for a missing
// path, no connection, or the server's refusal (Inet_FtpLastError says).
// The connection serves nothing else until the file is closed.
INET_FILE* Inet_FtpOpenFile(FTP_CONN* c, const char* path, uint32_t access);
// Bytes read, 0 at the end, -1 on failure.
int32_t Inet_FileRead(INET_FILE* f, void* buffer, int32_t n);
void Inet_FileClose(INET_FILE** f);
void Inet_FtpHomeDir(FTP_CONN* c, char* out);
int Inet_FtpLastError(FTP_CONN* c);
// The server's or the library's reason for the last failure ("" none).
const char* Inet_FtpLastReason(FTP_CONN* c);

// ---- web pages and server scripts ----

// The HTTP status, or 0; the first size - 1 bytes of the answer go into the
// target (nothing below size 2). fail gets the reason when no status came.
int Inet_GetPage(FTP_CONN* c, const char* url, char* answer, int size, char* fail, int failSize);

int Inet_OpenScript(SCRIPT_CONN** holder, const char* agent, const char* address, char* fail,
                    int failSize);
int Inet_CloseScript(SCRIPT_CONN** holder);
// The definition asked about a password over plain http (and the owner of
// the question).
void Inet_ScriptBindSite(SCRIPT_CONN* c, const char* section, pui::Wnd* owner);
int Inet_PostForm(SCRIPT_CONN* c, const char* body, const char* purpose, char* fail, int failSize);
int Inet_ScriptRequest(SCRIPT_CONN* c, const char* password, const char* request,
                       const char* subPath, const char* name, const char* purpose, char* fail,
                       int failSize);
int Inet_ScriptDownload(SCRIPT_CONN* c, const char* password, const char* subPath,
                        const char* serverFile, const char* localPath, char* msg, int msgSize);
int Inet_AnswerValue(SCRIPT_CONN* c, const char* key, char* out);

// The program's exit: ends the session of the process.
void Inet_EndSession();
