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

#include "project/websettings.h"
#include "util/arrays.h"

// Appends the head to the log, for the settings' document being published
// and the site (null: an own server without texts). Errors (source 0xD114):
// 0xD003 no settings, 0xD001 no log; an append that leaves an error pending
// ends the head.
int Web_WritePublishLogHead31(WEB_SETTINGS* w, VSTR* log, const SERVER_SITE* site);
