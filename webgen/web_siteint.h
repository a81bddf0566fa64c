// Helpers shared by the writers of a paged site's own pages (the main
// page, the index, service and control-panel pages, the frame pages and
// the report pages); not for callers outside them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "project/projutil.h"
#include "project/websettings.h"
#include "util/arrays.h"
#include "webgen/web_escape.h"
#include "webgen/web_out.h"
#include "webgen/web_pageint.h"

namespace webs {

using webq::Fmt;
using webq::Put;

extern const char* const kAspHead; // language and Option lines, a blank line
extern const char* const kDoctype; // the doctype and a blank line

// The body of a server-script string literal for a text (Web_VbsString):
// every text a server script gets inside "..." goes through it.
inline std::string Lit(const char* text) {
    return Web_VbsString(text);
}
inline std::string Lit(const std::string& text) {
    return Web_VbsString(text);
}

// Project text n of the site ("" without a site or text).
const char* SiteText(const SERVER_SITE* site, int n);

// The include line of library module name ("Utilities", "Survey", ...) of
// the library sub-URL and revision.
std::string LibInclude(const char* module);

// Throttle texts 30 and 31 as the server gets them: empty unless the
// throttle switch (publish word bit 31) is on.
std::string ThrottleText(const WEB_SETTINGS* w, int n);

// "If WX_Throttle(...) Then\r\n" of the project data folder, base name,
// throttle texts, survey title and, for the hosting service, its folder.
std::string ThrottleCall(const WEB_SETTINGS* w, const SERVER_SITE* site);

// The custom library module of the site (project text 7, else
// "WX_Custom_C1F.asp") into name; false when the site's text is not a
// plain ".asp" name below the library sub-URL (the log, when given, then
// gets the message).
bool CustomModule(const SERVER_SITE* site, std::string* name, VSTR* log);

// Creates the page at path, runs body on it and closes it also after a
// failure. The result: body's, else the close's, else the error left on
// the stack (chained under src).
int WritePage(WEB_SETTINGS* w, const char* path, uint16_t src,
              const std::function<int(WEB_OUT*)>& body);

// The entry test of the site page writers: 0 to go on, else the error left
// on the stack (pending error chained, 0xD003 without settings, 0xD005
// without a path or a document being published).
int Enter(WEB_SETTINGS* w, const char* path, uint16_t src);

inline void Log(VSTR* log, const char* line) {
    if (log) log->AddStrs(line);
}

} // namespace webs
