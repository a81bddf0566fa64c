// Site services of the web generator that the publishing dialogs call
// around a publish: the copy of an asset file once per publish, the
// replacement of a server site of the settings, the storing of notice texts
// from edit controls, and one-line helpers on the web-survey settings.
#pragma once

#include "project/sites.h"
#include "project/websettings.h"
#include "webgen/web_out.h"

namespace pui {
class Wnd;
}

// Copies an asset file the program ships into the site (error source
// 0xD1C6). The source is the program folder (fromProgDir set) or the web
// images folder followed by the name, which is never taken as a path. Under
// preview output (the settings' static-form bit) the target folder is the
// preview folder; otherwise it is the content folder, and the file is
// copied only when the target name is newly added to the content list (an
// asset named twice, in any case, is copied once: 0). Results: 0; 3 a path
// over 260 characters; 15 no source file; 1 the copy failed; the error code
// after reporting 0xD001 (no source or target name, no list without preview
// output), 0xD003 (no settings) or 0xD005 (a source or target name that is
// not a plain file name, Web_CheckFileName). On a non-zero result errName
// (261 bytes), when given, receives the source name as passed (the target
// name for a refused target).
int Web_CopySiteAsset(WEB_SETTINGS* w, const char* source, int fromProgDir, const char* target,
                      char** contentList, char* errName);
// The same for a file already found and checked (a picture of the
// project's): from is its path, copied as Web_CopySiteAsset copies.
int Web_CopyFoundAsset(WEB_SETTINGS* w, const char* from, const char* target, char** contentList,
                       char* errName);

// Replaces server site n (0 to 7) of the settings with a copy of entry n of
// sites, when that entry is in use: the settings' site is freed, the entry
// copied over it with its block pointers cleared and its flags cut to the
// low 8 bits, its project texts duplicated (nothing else of it is kept), and
// the project marked changed. A disabled entry changes nothing. Errors
// (source 0xD15C): 0xD003 no settings, 0xD001 no sites given, 0xD005 n
// outside 0..7, 0xD011 settings without sites.
int Web_SetSiteFromList(WEB_SETTINGS* w, int n, const SERVER_SITE* sites);
// The name under which the site dialogs store a slot.
inline int Web_StoreSiteSlot(WEB_SETTINGS* w, int n, const SERVER_SITE* sites) {
    return Web_SetSiteFromList(w, n, sites);
}

// Stores the text of a notice edit control as notice text n (0 to 47) of the
// settings, or as text n of the respondent login's texts. With the control
// missing or hidden, or maxLen not 1 to 1000, nothing happens and the result
// is 1. Otherwise the text (at most maxLen characters) is trimmed of leading
// and trailing blanks and control characters: empty gives 0 and changes
// nothing; else it replaces the stored text when different, and the result
// is 1. Errors: 0xD003 no settings, 0xD005 n out of range, 0xD011 no
// respondent login (sources 0xD15F and 0xD1E2).
int Web_StoreNoticeText(WEB_SETTINGS* w, pui::Wnd* edit, int n, int maxLen);
int Web_StoreLoginNoticeText(WEB_SETTINGS* w, pui::Wnd* edit, int n, int maxLen);
inline int Web_StoreLoginText(WEB_SETTINGS* w, pui::Wnd* edit, int n, int maxLen) {
    return Web_StoreLoginNoticeText(w, edit, n, maxLen);
}

// The utility object's copy, and the output's close and write, through the
// settings' utility pointer (a settings record without one ends the program
// through the utility's fatal exit). WebSet_AsciiWrite writes the text's
// terminating zero too when zero is set.
void WebSet_StrCpy(WEB_SETTINGS* w, char* target, const char* source);
int WebSet_FileClose(WEB_SETTINGS* w, WEB_OUT** out);
int WebSet_AsciiWrite(WEB_SETTINGS* w, WEB_OUT* out, const char* text, int zero);
// True for a survey mode (bits 21-25 of the mode word) of 4 to 22, the modes
// whose sites are ASP scripted; false for no settings.
bool WebSet_IsAspMode(const WEB_SETTINGS* w);
