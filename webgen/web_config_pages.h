// The lines of each page of a paged survey in the survey configuration file
// (web_config.h): before the page's tiles are written its file, the rule
// that chooses the next page and the answer tests of its questions; after
// them the list of questions the page carries.
//
// The answer-test list that Web_WriteConfigPage31 fills holds one line per
// test entry, "\r\n\"Q<question><suffix>\",\"<message>\"" (suffixes em, pn,
// nm, dt, zp, ob, pa, fr, fs, ma, gm), which the page's tile writer searches
// for the messages of its answer-error rows.
#pragma once

#include <cstdint>

#include "project/websettings.h"
#include "util/arrays.h"
#include "webgen/web_out.h"

// Page n: Survey_Page_n, Next_From_n (not for a final page of role 5) and
// the test lines Test_EMail_n, Test_PIN_n, Test_Number_n, Test_DateTime_n,
// Test_ZipPostal_n, Test_Other_n, Test_Patt_n, Force_Rank_n, Force_Sum_n,
// Must_Ans_n and Grid_Must_Ans_n, each only when it has entries. The next
// page follows the skip records: the record that starts from page n and the
// branch that page n lies in; a destination page of role 5 is written
// negative. Fills the answer-test list and writes the page's notes to the
// log (which may be null). Errors (source 0x52E9): 0xD003 no settings,
// 0xD005 no file or answer-test list, 0xD011 no document being published or
// a forced-rank test on a question outside a grid.
int Web_WriteConfigPage31(WEB_SETTINGS* w, WEB_OUT* out, int n, VSTR* ansTests, VSTR* log);

// Questions_n with the questions of the page's question set (one bit per
// question number: bit q in byte q / 8 at bit q % 8, 2008 bits) in
// increasing order; nothing for an empty set. Errors (source 0xD173):
// 0xD003 no settings, 0xD005 no file.
int Web_WriteConfigQuestions31(WEB_SETTINGS* w, WEB_OUT* out, int n, const uint8_t* qstSet);
