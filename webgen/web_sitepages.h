// The pages of a paged (3.1) site around its survey pages: the main survey
// page that respondents open (it includes the page the server library
// chooses), the server and plain index pages, the short service pages that
// each call one server library routine, and the control-panel page through
// which the survey owner administers a survey on an own server.
//
// Every writer takes the web-survey settings whose document being
// published is set (WebSet_Doc) and the publish state of web_paths.h,
// creates its file, writes it whole and closes it, also after a failure. It
// returns 0, the output's file result (what was written stays), or the
// error left on the stack: nothing while an error is pending, 0xD003
// without settings, 0xD005 without a path or a document being published.
//
// Texts that stand inside a VBScript string of the server script (titles,
// throttle texts, folders, names, addresses) have their double quotes
// doubled and line ends dropped, so each stays one string.
#pragma once

#include "project/sites.h"
#include "project/websettings.h"
#include "util/arrays.h"
#include "webgen/web_out.h"

// Publish word (flagsC) bit 31: the throttle texts 30 and 31 are in force.
// Flag word A bit 27: respondents may come back through a cookie.
constexpr uint32_t WEB_C_THROTTLE = 1u << 31;
constexpr uint32_t WEB_A_COOKIE = 1u << 27;

// Opens an output at path for writing (access and create are the utility
// library's; the output always creates or replaces its file). 0 or the
// output's result; the settings' utility object must be set.
int WebSet_FileOpen(WEB_SETTINGS* w, const char* path, int access, WEB_OUT** holder, int create);

// Whether a custom library module name (the site's project text 7) may be
// included: empty, or a relative ".asp" name of letters, digits, '-' and
// '_' in folders below the library sub-URL (no "..", no leading separator,
// no empty folder). msg (msgSize bytes; may be null) gets the reason.
bool Web_CheckCustomModule(const char* name, char* msg, int msgSize);

// The main survey page: the library includes, the throttle test (with the
// redirect address, when given, else the error page) and the Select Case
// that includes the page the server library picks. The site's custom module
// must pass Web_CheckCustomModule (else 0xD005 and the reason in the log).
// Source 0xD128.
int Web_WriteMainPage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site,
                        const char* redirect = nullptr);

// The server index "index.asp" (plain 0) or the plain index (plain 1) that
// opens the main page in the same window or a popup window (mode word bits
// 26-28: 1 same window, 2 popup with menu bar, 3 without). Source 0xD151.
int Web_WriteIndexPage31(WEB_SETTINGS* w, const char* path, int plain, VSTR* log,
                         const SERVER_SITE* site);

// The download page, the control-panel download page (when its path is
// given), the local-to-UTC page and the pre-upload page (when its path is
// given), in this order. Source 0xD204.
int Web_WriteServicePages31(WEB_SETTINGS* w, const char* download, const char* preUpload,
                            const char* localToUtc, const char* cpDownload, VSTR* log,
                            const SERVER_SITE* site);

// The control-panel page of an own server. Source 0xD129.
int Web_WriteControlPanel31(WEB_SETTINGS* w, const char* path, VSTR* log);
