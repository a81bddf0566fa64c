// The client of the server scripts of a published survey: the project's
// status on its server, the server's file lists and the fetch of its data,
// backup and log files, the archive of the on-line data, the check of the
// server folder before an upload, the server's offset from UTC and the
// clocks shown from it, and the connection a site needs for transfer.
//
// Own servers answer at the survey's download script, the content address
// followed by the base name and "-zq-download.asp"; the hosting service at
// its web host (setting "Hosting", "WebHost"), the hosting folder and the
// same script name. Requests are form posts (Inet_ScriptRequest); answers
// are "Key=value" lines ending with a carriage return.
//
// Data files of the server are named by the base name, up to two marks
// "_TEST" and "_PARTIALS" in either order, then "_" YYYYMMDD "_" hhmmss or
// "_WIP", the extension (".sdh"), and ".bak" for a backup. The marks, "_WIP",
// "bak" and the extension are compared without regard to case.
//
// Everything runs on the GUI thread. The request password is never put
// into a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/projhist.h"
#include "project/sites.h"
#include "project/websettings.h"
#include "publish/inet.h"

namespace pui {
class Wnd;
}

enum : int {
    SVR_PWD_SIZE = 101,
    SVR_STAMP_SIZE = 15,
    SVR_AUTO_TEXT_SIZE = 32,
    SVR_OFFSET_UNKNOWN = 5940, // minutes: the offset could not be read
    SVR_MSG_SIZE = INET_MSG_SIZE,
};

// The status of one project on its server, held by a download run.
struct SERVER_STATUS {
    WEB_SETTINGS* web;
    SERVER_SITE* site;
    FTP_CONN* ftp;
    SCRIPT_CONN* script; // the download script, reused by the run's later requests
    char password[SVR_PWD_SIZE];
    char cfgRev[4];
    int32_t newCfg;
    int32_t archived;
    int32_t hasArchivable;
    char archivedLocal[SVR_STAMP_SIZE];
    char archivedUtc[SVR_STAMP_SIZE];
    char autoArchive[SVR_AUTO_TEXT_SIZE];
    int16_t mode; // 1 test, 2 live, 3 closed, 0 none came
    int32_t closedFromTest;
    char switchedLocal[SVR_STAMP_SIZE];
    char switchedUtc[SVR_STAMP_SIZE];
    int32_t localToUtcMin;
    int32_t completions[3]; // the last day, the last week, before
    int32_t completionsSum;
    PROJ_HIST_ENTRY* lastDownload;    // newest download-and-import entry of site and survey
    PROJ_HIST_ENTRY* lastLocalImport; // newest Wexform import not made by a download
    MV_FILETIME cutOff;               // data files stamped later are new
};

// Clears the record (its script connection closed first).
void Pub_ClearServerStatus(SERVER_STATUS* st);
void Pub_CloseStatusScript(SERVER_STATUS* st);

// 1 when the status was read and the project is usable; else 0 after a
// "Download" box on the parent.
int Svr_ReadStatus(SERVER_STATUS* st, pui::Wnd* parent);
// kind 0 project, 1 data, 2 backup. Chosen names are appended to names,
// each followed by "|", and counted; msg receives a failure.
int Svr_ListFiles(SERVER_STATUS* st, int kind, int keepExisting, std::string* names, int* count,
                  char* msg, int msgSize);
// kind 0 data archive, 1 backup, 2 the on-line log, 3 plain. Each name of
// the bar list is copied into the project folder; progress (and for kind 2
// the log itself) goes into the text and, when given, the progress window.
// A name that would not stay a plain file name is refused. msg receives the
// first failure. 1 when every file came.
int Svr_FetchFiles(SERVER_STATUS* st, int kind, const char* names, std::string* progress,
                   pui::Wnd* progressWnd, char* msg, int msgSize);
// "/users/<user id>/<survey folder>/" of a hosting site; false (and an empty
// text) when either part is empty or would leave the folder.
bool Svr_HostUserFolder(const SERVER_SITE* site, std::string* out);
// 1 when the upload may go on; 0 with a message, or with an empty message
// when the user cancelled. The caller connects the site first
// (Svr_EnsureConnected); an FTP or hosting site still not connected is
// checked as far as its script allows and reported.
int Svr_PreUploadCheck(SERVER_SITE* site, pui::Wnd* parent, FTP_CONN* ftp, int* clearFolder,
                       char* msg, int msgSize, int* live);
// 1 when the server reports archivable forms; *script (null on entry) and
// the password are left for Svr_Archive.
int Svr_HasArchivable(SERVER_SITE* site, SCRIPT_CONN** script, char* password);
// msg stays empty on success.
void Svr_Archive(SERVER_SITE* site, SCRIPT_CONN* script, const char* password, char* msg,
                 int msgSize);
// Minutes to add to the server's local time to get UTC (-1440 to 1440), or
// SVR_OFFSET_UNKNOWN.
int Svr_LocalToUtcMin(SERVER_SITE* site);
// The six parts of YYYYMMDDhhmmss; a shorter text gives zeros.
void Svr_SplitStamp14(const char* text, int* year, int* month, int* day, int* hour, int* minute,
                      int* second);
// The local, server and UTC clocks as the window's text; the reference
// holds the UTC time last shown (nothing changes within its minute).
void Svr_ShowClock(int localToUtcMin, pui::Wnd* wnd, MV_FILETIME* reference);
// The clock text for a UTC moment.
std::string Svr_ClockText(int localToUtcMin, const MV_FILETIME& utc);

// 1 when the name follows the data-file naming rules. baseName and stamp
// (YYYYMMDD_hhmmss) need at least 261 and 16 bytes; the other targets may
// be null. A WIP name gives 1 and no file time.
int Pub_ParseDataFileName(const char* name, char* baseName, int* test, int* partials, int* wip,
                          int* backup, char* stamp, MV_FILETIME* time, char* ext);
// The file time of a 14-digit stamp (no time-zone change), else zero.
MV_FILETIME Pub_StampToFileTime(const char* text);
// The file time of a civil date and time as given; false for an invalid one
// (years 1600 to 2199).
bool Pub_CivilToFileTime(int year, int month, int day, int hour, int minute, int second,
                         MV_FILETIME* out);

// The names of a bar list ("|a|b|" or "a|b|"), empty names left out.
std::vector<std::string> Svr_BarNames(const std::string& list);

// The project download script's address and request password of a site
// whose publish paths are prepared; msg gets "Kestrova folder not set" for a
// hosting site without its folder.
bool Svr_ScriptAddress(const SERVER_SITE* site, const char* script, std::string* address,
                       std::string* password, char* msg, int msgSize);
