// The survey configuration file of a paged site ("<base>.cfg" in the
// project folder), which the server's script library reads to run the
// survey: its head, the report-login and report lines and its tail. The
// lines of each page are web_config_pages.h, the data-pipe lines
// web_config_pipes.h.
//
// The file is 8-bit text with CR LF line ends; a key and its value are
// separated by one tab. It is written in pieces while the publish runs: the
// head before the pages, two groups of lines per page, the report lines
// after the pages and the tail last. Every value taken from the project
// drops carriage returns, line feeds and tabs, and every value inside
// double quotes has its double quotes doubled.
//
// The file carries what the server compares: the administrative password,
// a fixed respondent password and the report logins' passwords are written
// as the server reads them (for the hosting service the placeholder the
// service replaces). The file leaves the computer only with the upload of
// the site.
//
// The writers take the settings of the document being published
// (WebSet_Doc) and the publish state of web_paths.h. Each does nothing while
// an error is pending, reports its own failures on the error-status stack
// and returns 0, a file result of the output, 3 for missing required data,
// the result of a failed file copy, or the error it left on the stack.
#pragma once

#include <cstdint>

#include "project/websettings.h"
#include "util/arrays.h"
#include "webgen/web_out.h"

// Creates the configuration file on path (its output left in the holder)
// and writes the head: survey name, project, revision ("A2O", with " KV"
// for a site of the hosting service); content URL and folder; the
// administrative password; Respondent_Mgmt (and Cookie_Weeks); Popup_Window;
// Embedded_Launch; the completion and incomplete go-to lines; Embedded_Path;
// the login lines of the respondent login's method (copying a named PIN or
// password file into the project folder, error name "PIN file copy");
// Progress_Bar; the messages of translation 0, the report logins' messages
// and the date/time and ranking messages. Errors (source 0x52B4): 0xD003 no
// settings, 0xD001 no holder, 0xD005 no document being published, no path,
// a respondent login method outside 1 to 7 or a report login without its
// two messages, 0xD011 an embedded-launch mode outside 0 to 2. Result 3: a
// method 5 to 7 without session question, a method 2, 3, 4 or 6 without
// password question, a method 3 or 4 without PIN file. site may be null (an
// own server).
int Web_WriteConfigHead31(WEB_SETTINGS* w, const char* path, WEB_OUT** holder, char** projectList,
                          char* errName, const SERVER_SITE* site);

// The completion (which 0) or incomplete (1) go-to value into target (size
// bytes): the URL, trimmed of blanks and control characters, with the
// content URL before a relative one (at most 80 characters joined) and a
// trailing "?" removed; "VIA_FILE" or "VIA_URL" by the go-to kind; then the
// fields sent. plain clear: the configuration form (the URL in double
// quotes, fields as "Q0012" and keys such as "FID" after ","); plain set:
// the publish log's form (no quotes, fields as "Q0012" and descriptions
// such as "Form's unique ID" after ", "). The value is cut at 10000
// characters for a file go-to, else 250 (and at the target's size). An
// empty URL gives an empty value; a URL that begins with "?" is erased from
// the settings and gives an empty value; a trailing "?" of a URL that is not
// relative is removed from the settings' text too. 0, or the error (source
// 0x52C1): 0xD003 no settings, 0xD001 no target, 0xD005 which not 0 or 1.
int Web_FormatGotoUrl(WEB_SETTINGS* w, char* target, int size, int which, int plain);

// The line of report login i (1 to 12) when it owns online reports:
// RptLogin_i with its name, HTML file name, reports, login method fields
// and filter (a report login with bit 15 takes the respondent login's
// method, password record and filter). A named PIN or password file is
// copied into the project folder (error name "Report login file copy"; the
// line is then not written). Errors (source 0xD1FD): 0xD003 no settings,
// 0xD001 no login, 0xD002 no file, 0xD005 login method 7.
int Web_WriteConfigRptLogin31(WEB_SETTINGS* w, WEB_OUT* out, char** projectList, char* errName,
                              int i, const LOGIN_REC* login);

// The line of online report r (its ordinal among the reports in use).
// Errors (source 0xD168): 0xD003 no settings, 0xD001 no report, 0xD002 no
// file.
int Web_WriteConfigReport31(WEB_SETTINGS* w, WEB_OUT* out, int r, const WEB_RPT* report);

// The tail: FPAGES and FELAPSED; for the hosting product (the marker file
// beside the program) BW_Lead and the pass-through configuration text; the
// data pipes (pipe-ins, pipe-outs, the status pipe; a hosting site's SQL
// pipes as comments; a text-file pipe-in's file copied into the project
// folder, error name "Pipe-in file copy"); Random_Grids and Random_Scales
// with the publish's set counters; the throttle lines of a hosting site;
// Published_Local (the site's local publish time) and Published_UTC; the
// fixed-format block. The log gets the pass-through text and the DATA
// PIPING lines. Errors (source 0xD14D): 0xD005 no settings, file or project
// list; 0xD011 no document being published, or a status pipe without its
// key or status item (the error-name buffer then names the configuration
// file).
int Web_WriteConfigTail31(WEB_SETTINGS* w, WEB_OUT* out, VSTR* log, char** projectList,
                          char* errName, const SERVER_SITE* site, int gridSets, int scaleSets);
