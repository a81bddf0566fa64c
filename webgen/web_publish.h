// The publish of a paged (3.1) web survey site: every file the web server
// needs, written in a fixed order into the content and project folders that
// Web_PreparePublishPaths (web_paths.h) prepared, with the two upload lists
// handed to the site on success, a publish history entry and the publish
// log; and the browser preview, an off-line sample of every survey page in
// a frame set, written into the preview folder.
//
// Both run on the GUI thread and use the process-wide publish state of
// web_paths.h (paths, line buffer, stamp, upload lists) and the style-class
// registry (web_css.h); one publish or preview runs at a time. Files written
// before a failure stay on disk.
#pragma once

#include "project/doc.h"
#include "project/websettings.h"
#include "util/arrays.h"
#include "webgen/web_out.h"

// The tagged-format copy of the questionnaire ("<base>.pm3" in the project
// folder) is the export's (ExpPml_WriteDefinitions).

// Publishes the questionnaire doc with its settings w (the site chosen by
// the publish word's site number). errName (261 bytes) receives the name of
// the file or step that failed; log receives the publish log. 0 on success;
// 3 for a document without tiles or settings without a page list (nothing
// written); else the failing step's result or error (a pending error is
// chained under source 0xD1A3). Errors: 0xD003 no settings; 0xD005 no
// tile list, error-name buffer or log; 0xD011 no usable site.
int Web_Publish31(WEB_SETTINGS* w, DOCUMENT* doc, char* errName, VSTR* log);

// The report-login and online-report pages and their configuration lines,
// written into the content folder and the open configuration file cfg.
// Nothing without online reports. Errors (source 0xD167): 0xD003 no
// settings, 0xD001 no log or upload lists, 0xD002 no configuration file.
int Web_PublishReportPages31(WEB_SETTINGS* w, WEB_OUT* cfg, VSTR* log, char** contentList,
                             char** projectList, const SERVER_SITE* site, char* errName);

// The browser preview of questionnaire doc into the preview folder under
// the base name of PUBLISH_PATHS ("preview", as the preview dialog sets
// it): "<base>-<n>.htm" per page, the frame set "<base>.htm", "notice.htm",
// "page_menu.htm", "<base>.css" and the pictures the pages show. msg (261
// bytes) receives the failing file's name. 0; 3 for a questionnaire
// without tiles (nothing written); else the failing result. Errors (source
// 0xD1A4): 0xD003 no settings, 0xD005 no tile list or message text. The
// static-form bit of the settings stays set afterwards.
int Web_PublishPreview31(WEB_SETTINGS* w, DOCUMENT* doc, char* msg);
