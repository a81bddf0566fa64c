// The publish log of a paged site: a plain text with CR LF line ends that
// the publish dialog shows, the project's publish history keeps and the
// publish writes as "publish_log.txt". Its head, written before any file,
// sums up the server setup, the project's settings, the survey and report
// addresses, respondent management, login, buttons and messages; the
// publish steps append their own lines after it.
//
// No password reaches the log: the control-panel password and a fixed
// respondent password show as eight asterisks.
#pragma once

#include <string>

#include "project/websettings.h"
#include "util/arrays.h"

struct DOCUMENT;

// Appends the head to the log, for the settings' document being published
// and the site (null: an own server without texts). Errors (source 0xD114):
// 0xD003 no settings, 0xD001 no log; an append that leaves an error pending
// ends the head.
int Web_WritePublishLogHead31(WEB_SETTINGS* w, VSTR* log, const SERVER_SITE* site);

// Log lines (each "   ...\r\n") for the pages of the document that still
// read the welcome or thanks text the survey started with; "" for none.
std::string Web_StarterTextNote(const DOCUMENT* d);
// For a 3.0 site: the survey's respondent login of the 3.1 format, which
// such a site has not (a sentence); "" when the survey has none.
std::string Web_LoginNote30(const WEB_SETTINGS* w);
