// The navigation buttons and hidden fields of a paged survey page: the
// login block at the end of page 1 and of the report login pages, which asks
// for the respondent's password, PIN or check code by the login method, and
// the submit block at the end of every later page, of the pause page and of
// the returning page. Both blocks first close the contents row of the
// page-sizing table (web_page.h) and stand in a full-width row of it. The
// server decides from the posted fields and the name of the pressed button
// which page comes next.
//
// Buttons 0..12 have a caption (button text b of the settings), a hover text
// (button text b + 13) and a picture suffix ("wxbtn_" + base name + suffix +
// ".gif" for picture buttons, the settings' mode word bit 30). Login methods
// (login record flags bits 11-14): 1 none, 2 fixed password, 3 static PIN, 4
// static PIN with a check code, 5 assigned PIN, 6 password with an assigned
// PIN, 7 own unique ID, 8 own handle; 0 none set. Entry field kinds: 1
// password, 2 PIN, 3 check code.
//
// Returns as for the page writers (web_page.h); further refusals: 0xD005 a
// login index outside 0..12, report login method 7, a field kind the method
// does not use, a live login field without a linked question, a report
// field with the hidden flag; 0xD001 a missing report login record or
// second login record.
#pragma once

#include <string>

#include "project/websettings.h"
#include "webgen/web_out.h"

enum : int { WEB_BUTTONS = 13 };
enum : int { WEB_CLICK_NONE = 0, WEB_CLICK_SENDS = 1, WEB_CLICK_KEEPS = 2 };
enum : int { WEB_FIELD_PASSWORD = 1, WEB_FIELD_PIN = 2, WEB_FIELD_CHECK = 3 };

// The picture suffix of button b ("" for button 5 and outside 0..12).
const char* Web_ButtonSuffix(int b);

// Appends button b as an input element named name to out; click is one of
// the WEB_CLICK_ kinds (sends: the answers go with the press). Captions and
// hover texts go through the HTML character conversion. Source 0xD1DE.
int Web_FormatButton31(WEB_SETTINGS* w, std::string* out, int b, const char* name, int click);

// One respondent login entry field: its name is that of the answer input of
// the question the method links to the field (static form without one:
// "PWD", "RID" or "CHK"); hidden, else a text box, or a password box when
// secret and the respondent login does not show entries as plain text
// (flags bits 19-20). A hidden field is not written in the static form.
// Source 0xD1DD.
int Web_WriteLoginField31(WEB_SETTINGS* w, WEB_OUT* out, int kind, int hidden, int secret);
// One report login entry field ("RPT_LOGIN_PWD", "RPT_LOGIN_PIN",
// "RPT_LOGIN_CHK") for login method method of report login rec. Source
// 0xD1FC.
int Web_WriteRptLoginField31(WEB_SETTINGS* w, WEB_OUT* out, int kind, int method,
                             const LOGIN_REC* rec, int hidden);

// The login block of page 1 (login index 0, the respondent login) or of
// report login 1..12. Source 0xD1DB.
int Web_WriteLoginButtons31(WEB_SETTINGS* w, WEB_OUT* out, int login);
// The submit block of a middle or last survey page, the pause page (-2) or
// the returning page (-3); nothing for other pages. Source 0xD1DC.
int Web_WriteSubmitButtons31(WEB_SETTINGS* w, WEB_OUT* out, int page);
