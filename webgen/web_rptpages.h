// The online-report pages of a paged (3.1) site: for every report login
// that owns reports, its access page (base + ".asp", which lets the server
// library dispatch to the login-and-select page, a report page or the error
// page) and its login-and-select page (base + "-rpt-login-<n>.asp"); and
// each report's page (base + "-rpt-<r>.asp"): an instant figure report, one
// server figure call (WX_FigOut) per question or question group, or an
// activity report filled from the program folder's template.
//
// A report number is the report's position among all online reports in use
// (slot order); Web_LoginReports gives a login's reports with their numbers,
// the one enumeration that the access page's Case lines, the select page's
// radio values and the report page names share.
//
// The figure call's parameter text: "Q<qqqq>S<sss>" then, by scale kind,
// "W|" (written), "N|" or "D|" (numbers, dates), "R|", "M|", "C|", "K|"
// (rating, several checkboxes, one checkbox, ranking) and the words of the
// figure: QuestionText (no numbered caption, or in a group), Ellipsis or
// Bulleted, ColumnHeading, Totals, NoAnswer, Sort, Axis ... Bar or Bordered,
// ScaleLabels or QuestionLabel, Percents, Counts, Means, Replies. A group
// figure lists its members' items joined by ",". The checkbox figure's
// Other answers are a second call of the item with "O" after its letter.
//
// Returns as for the page writers (web_page.h); each page writer creates
// its file, writes it whole and closes it, also after a failure.
#pragma once

#include <cstdint>
#include <vector>

#include "project/sites.h"
#include "project/websettings.h"
#include "util/arrays.h"
#include "webgen/web_out.h"

struct SCALE_RCD;
struct QGROUP;
struct QGROUP_ITEM;
struct WEB_RPT_ENTRY;

// Report flags (WEB_RPT flags).
enum : uint32_t {
    WEBRPT_F_KIND = 7u,            // 1 instant figure report, 2 activity log
    WEBRPT_F_SEPARATE = 1u << 4,   // grid questions separately, not as groups
    WEBRPT_F_CAPTIONS = 3u << 5,   // 0x40 above the figures, 0x20 below
    WEBRPT_F_LINE = 1u << 7,       // a line between figures
    WEBRPT_F_CENTRED = 1u << 8,    // figures centred
    WEBRPT_F_BAR_COLOUR = 7u << 9, // 1..6 fixed colours, 7 custom
};
// Entry flags.
enum : uint32_t { WEBRPT_E_HIDDEN = 1u << 0, WEBRPT_E_CAPTION = 1u << 1 };
// Option bits of the figure calls.
enum : uint32_t {
    WEBRPT_O_REPLIES = 1u << 0,
    WEBRPT_O_NO_ANSWER = 1u << 3,
    WEBRPT_O_MEANS = 1u << 5,
    WEBRPT_O_PERCENTS = 1u << 18,
    WEBRPT_O_COUNTS = 1u << 19,
};

struct WEB_RPT_NUM {
    int number;
    WEB_RPT* report;
};
// The reports of report login n in slot order, with their report numbers.
std::vector<WEB_RPT_NUM> Web_LoginReports(const WEB_SETTINGS* w, int login);

// The access page of report login n (its record given; the site is
// required, 0xD001 without it). The login's file base name must be a plain
// file name and the site's custom module must pass Web_CheckCustomModule
// (else 0xD005). Source 0xD165.
int Web_WriteRptLoginAccess31(WEB_SETTINGS* w, const char* path, int n, const LOGIN_REC* login,
                              VSTR* log, const SERVER_SITE* site);
// The login-and-select page of report login n: 0xD003 when it owns no
// report. Source 0xD166.
int Web_WriteRptSelectPage31(WEB_SETTINGS* w, const char* path, int n, const LOGIN_REC* login,
                             VSTR* log, const SERVER_SITE* site);

// The page of instant figure report r (report number rptNo); chart and list
// are set when a table figure or an answer list is written (both required,
// 0xD001). A report of another kind is 0xD005. Source 0xD145.
int Web_WriteFigureReport31(WEB_SETTINGS* w, int rptNo, const WEB_RPT* r, const LOGIN_REC* login,
                            const char* path, VSTR* log, int* chart, int* list,
                            const SERVER_SITE* site);
// The page of activity report r from "Template_WX_AR.txt" of the program
// folder (3,000 to 9,999 bytes, else 3). Source 0xD1FB.
int Web_WriteActivityReport31(WEB_SETTINGS* w, int rptNo, int login, const WEB_RPT* r,
                              const char* path, VSTR* log, const SERVER_SITE* site);

// The parts of one figure on an open report page: the comment, optional
// line, spacer, table start and caption above; the figure row of a question
// (inGroup: a member of a group figure) or of a question group; the caption
// below, the table end and the next figure number. Sources 0xD177, 0xD169,
// 0xD16A, 0xD178.
int WebRpt_WriteCaptionAbove(WEB_SETTINGS* w, int q, int g, int figure, int style, const WEB_RPT* r,
                             const WEB_RPT_ENTRY* e, WEB_OUT* out);
int WebRpt_WriteQstFigure(WEB_SETTINGS* w, int q, int inGroup, const WEB_RPT* r,
                          const WEB_RPT_ENTRY* e, WEB_OUT* out, int* chart, int* list);
int WebRpt_WriteGroupFigure(WEB_SETTINGS* w, int g, const WEB_RPT* r, const WEB_RPT_ENTRY* e,
                            WEB_OUT* out, int* chart, int* list);
int WebRpt_WriteCaptionBelow(WEB_SETTINGS* w, int q, int g, int* figure, int style,
                             const WEB_RPT* r, const WEB_RPT_ENTRY* e, WEB_OUT* out);

// Cuts the options word and the sorted flag down to what the item (a
// question's scale, which may be null, or a question group) supports. A
// group that is not a figure group (value kind other than 0, or a kind
// other than 1) is 0xD011. Source 0xD20E.
int WebRpt_AllowedOptions(const WEB_RPT* r, uint32_t* options, int* sorted, const SCALE_RCD* scale,
                          const QGROUP* group);

// The member's item reference into *out (0 for a null member); returns out.
uint16_t* QGroup_MemberItem(const QGROUP_ITEM* member, uint16_t* out);
