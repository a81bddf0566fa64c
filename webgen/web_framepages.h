// The frame pages of a paged (3.1) site that the server library sends
// instead of a survey page: the frame they share (with the report login and
// report pages), and the pause, error and resume pages of the respondent
// survey. The server decides which branch of the error page runs; every
// notice is written at publish time from the settings' texts (15 pause, 24
// resume question, 35 throttled, 36 invalid login, 37 error, 38-40 survey
// maintenance, not started, closed, 44-46 the same for reports), converted
// by the class-form converter in the notice text style.
//
// Returns as for the page writers (web_page.h); each page writer creates
// its file, writes it whole and closes it, also after a failure.
#pragma once

#include "project/sites.h"
#include "project/websettings.h"
#include "util/arrays.h"
#include "webgen/web_out.h"

// The text style of the notices.
enum : int { WEB_NOTICE_STYLE = 3 };

// Creates path and writes the frame of a frame page: head, body start,
// the form start (unless script is set: a script block instead), the header
// comment block, the page-sizing table and the page header. page is the
// report number on a report page (code -8), else 0; rptLogin the report
// login (1..12) of codes -4 and -8. The output stays open in *out for the
// caller, which closes it on success and on failure. Code -4 posts to the
// report login's access page: a login outside 1..12, missing or without a
// plain file base name is 0xD005. No holder: 0xD001. Source 0xD154.
int Web_WritePageFrame31(WEB_SETTINGS* w, const char* path, WEB_OUT** out, int page, int rptLogin,
                         int code, int script, const SERVER_SITE* site);

// Source 0xD143.
int Web_WritePausePage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site);
// Source 0xD15D.
int Web_WriteErrorPage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site);
// Source 0xD153.
int Web_WriteResumePage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site);
