// The frame every page of a paged (3.1) web survey site shares, and the two
// page kinds built from it directly: survey page n of the respondent survey
// (an ASP page that the server's script library runs) and the off-line
// sample page of the browser preview.
//
// A survey page holds, in order: the doctype and head; the body start tag
// with the page background class; the form start; a script block with the
// header comment block; the page-sizing table (three cells a row when side
// margins are set: left margin, contents, right margin); the page header,
// which opens the contents cell; the notice call; the page's tiles; the
// login block (page 1) or the submit block, which close the contents row;
// the page footer, which ends the page-sizing table; the form end and the
// closing tags.
//
// Page codes: n >= 1 survey page n; -1 error page; -2 pause page; -3
// resuming page; -4 report login and select form; -6 main respondent page;
// -7 report login access page; -8 report page; -9 control-panel page. Page
// roles are the page list's (project/pagelist.h): 1 middle, 2 first, 3
// only, 4 last (its submit sends the answers), 5 a final page shown after
// the answers were sent (no form).
//
// Every writer takes the web-survey settings, whose document being
// published (WebSet_Doc) must be set, and an open output. Each returns 0,
// the output's write result (a failed write stops the page at once, what
// was written stays), or the error left on the stack: nothing while an
// error is pending, 0xD003 without settings, 0xD005 without an output or a
// document or for a page out of range.
//
// Static form (the settings' flag word bit 31, the preview): no server
// script calls. Within one page the side-margin cell and the
// contents-row-closed flag are kept here: the page-sizing table sets them,
// Web_CloseContentsRow31 closes the contents row once per page.
#pragma once

#include <cstdint>
#include <string>

#include "project/sites.h"
#include "project/websettings.h"
#include "tiles/tile_ref.h"
#include "webgen/web_out.h"

// Table kinds of Web_OpenTable31.
enum : int {
    WEB_TABLE_PAGE = 0,
    WEB_TABLE_HEADER = 1,
    WEB_TABLE_FOOTER = 2,
    WEB_TABLE_LOGINS = 3,
    WEB_TABLE_PAGE_BUTTONS = 4,
};

// The revision of the server script library the pages are written for.
#define WEB_LIBRARY_REVISION "V2A"

// Flag word A bit 28: no pause page and no pause button. Publish word
// (flagsC) bits 13-14 page background (1 colour, 2 picture), bit 30 no send
// confirmation on the last page; mode word (flagsB) bit 30 picture buttons.
constexpr uint32_t WEB_A_NO_PAUSE = 1u << 28;
constexpr uint32_t WEB_C_NO_CONFIRM = 1u << 30;
constexpr uint32_t WEB_B_IMAGE_BUTTONS = 1u << 30;

// The header comments name the project file and its last-write time. A
// whole-site publish writes dozens of pages from the same saved file: while
// a hold is in place they are read once, when it is taken; without one,
// every header reads them afresh. Holds do not nest.
void Web_HoldProjectFile();
void Web_ReleaseProjectFile();

// The header comment block of a page kind, inside a script block the caller
// opened ("<%"); it ends the block. report and rptLogin name the report and
// the report login of the kinds -8, -7 and -4. Page 0, -5 and codes below
// -9 are refused (0xD005). Source 0xD12C.
int Web_WriteHeaderComments31(WEB_SETTINGS* w, WEB_OUT* out, int page, int report, int rptLogin,
                              int withForm);

// The head of survey page n up to the notice call (site: the server site,
// may be null). Source 0xD1A8.
int Web_WritePageHead31(WEB_SETTINGS* w, WEB_OUT* out, int page, const SERVER_SITE* site);
// The head of the preview's sample of page n. Source 0xD1A9.
int Web_WriteSampleHead31(WEB_SETTINGS* w, WEB_OUT* out, int page);
// The body start tag with the document's background class (a paged survey
// only, else 0xD005). Source 0xD1C3.
int Web_WriteBody31(WEB_SETTINGS* w, WEB_OUT* out);
// One table start tag of a kind above; kind 0 also sets up the side margins
// and writes the top space. A kind outside 0..4 is 0xD005, a missing header,
// footer or login record 0xD001. Source 0xD1D2.
int Web_OpenTable31(WEB_SETTINGS* w, WEB_OUT* out, int kind);
// Appends a spacer row of the height to out (nothing for 0 or less); it
// spans the three cells of a row with side margins.
void Web_FormatSpacerRow31(std::string* out, int height);
// Closes the contents row unless it was closed already, then writes a
// spacer row of the height (below 0: 0xD005). Source 0xD1DF.
int Web_CloseContentsRow31(WEB_SETTINGS* w, WEB_OUT* out, int height);
// The end of page p: the login block (page 1, or a report login i of 1 or
// more) or the submit block, then the closing; a final page and the error
// page close without them. Source 0xD1A6.
int Web_WritePageEnd31(WEB_SETTINGS* w, WEB_OUT* out, int page, int rptLogin,
                       const SERVER_SITE* site);
// The same for a sample page. Source 0xD1A7.
int Web_WriteSampleEnd31(WEB_SETTINGS* w, WEB_OUT* out, int page, int rptLogin);
// The page footer, the form end (with withForm) and the closing tags.
// Source 0xD1D5.
int Web_WritePageClose31(WEB_SETTINGS* w, WEB_OUT* out, int page, int withForm,
                         const SERVER_SITE* site);

// The side-margin cell of the current page ("" without side margins).
const char* Web_SideMarginCell();
