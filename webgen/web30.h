// The older 3.0 web survey site: one page file per questionnaire page (an
// ASP page run by the 3.0 server library, or a plain HTML form posting to
// the site's perl script "wexc_p1b.pl"), the main and administrative ASP
// pages, the configuration file the server scripts read, the publish log
// and the publish driver that writes them all.
//
// Variants, from the settings' mode word (survey mode bits 21-25, hosting
// flag bits 18-20):
//   perl       mode 3, no hosting   pages "htm" in content/, revision p1b
//   ASP A1B    mode 4, no hosting   pages "asp" in content/
//   ASP D1O    mode 6, no hosting   pages "asp" in content/
//   hosting    mode 6, hosting      pages "asp" in the publish folder
// An ASP variant is any survey mode from 4 to 22; modes 8 to 22 belong to
// the paged site and are refused by every writer here.
//
// The 3.0 publish texts are the settings' notice texts 0 to 14 (0 publish
// folder, 1 base name, 2 perl script URL, 3 perl project sub-directory, 4
// content directory, 5 survey name, 6-9 messages, 10 content URL, 11 done
// go-to URL, 12 administrator password, 13 library virtual sub-directory,
// 14 project directory). The per-question web flags: bit 0 forward the
// answer, bit 1 must answer, bit 2 answer test; their messages are entry
// q - 1 of questionTexts1 (must answer) and questionTexts2 (answer test).
//
// Pages: a page ends before a tile that carries the "New Page" flag and
// stands first in its group of side-by-side tiles. The page of a tile, the
// page count and every page number written (configuration rules, page
// files, "Page n of N") are those of this split.
//
// Question sets are bit sets of WEB30_QSET_SIZE bytes, bit n for question n.
#pragma once

#include <string>

#include <cstdint>

#include "project/doc.h"
#include "project/websettings.h"
#include "tiles/tile_ref.h"
#include "util/arrays.h"
#include "webgen/web_out.h"
#include "webgen/web_qnames.h"

enum : int {
    WEB30_QSET_SIZE = 2001,
    WEB30_ERRNAME_SIZE = 261,
};

// Mode word bits 18-20: the hosting flag (1 for the hosting service).
inline int Web30_HostingFlag(const WEB_SETTINGS* w) {
    return w ? int((w->flagsB >> 18) & 7) : 0;
}
void Web30_SetHostingFlag(WEB_SETTINGS* w, int flag);
// An ASP variant: survey mode 4 to 22.
bool Web30_IsAsp(const WEB_SETTINGS* w);
// The hosting variant: the hosting flag with an ASP mode.
bool Web30_IsHosted(const WEB_SETTINGS* w);
// The variant is one the 3.0 publish writes (not mode 5, not 8 to 22, not
// the hosting flag with modes 4, 5 or 7).
bool Web30_IsPublishable(const WEB_SETTINGS* w);
// "D1O" for survey mode 6, "A1B" for mode 4, "p1b" otherwise.
const char* Web30_Revision(const WEB_SETTINGS* w);
// The variant's name for messages: "Perl", "ASP with the A1B library",
// "ASP with the D1O library", "Kestrova", or "no scripting system" for a
// mode of no variant.
const char* Web30_FormatName(const WEB_SETTINGS* w);
// Publish text n ("" when empty or absent).
const char* Web30_Text(const WEB_SETTINGS* w, int n);
// The administrator password (text 12) as typed: the settings hold it
// protected (Site_ProtectPassword), or clear as an older file kept it. ""
// when there is none or it cannot be opened.
std::string Web30_AdminPassword(const WEB_SETTINGS* w);
// Text 12 as the settings keep the password typed: protected, the stored
// text kept when it opens to the same password. False when the key cannot
// be had.
bool Web30_StoredAdminPassword(const WEB_SETTINGS* w, const char* typed, std::string* stored);

// Flag word A bits of the 3.0 format.
constexpr uint32_t WEB30_A_CARRY_PWD = 1u << 6;  // password test on; carry its question
constexpr uint32_t WEB30_A_PWD_REUSE = 1u << 7;  // passwords may be used again
constexpr uint32_t WEB30_A_DONE_GOTO = 1u << 12; // the last page has a form (done go-to URL)

// The 3.0 page of every body tile (entry t for tile t, entry 0 unused) and
// the page count, by the "New Page" split above.
struct WEB30_PAGES {
    int count;
    int tiles;
    int16_t* pageOf; // sized heap block, tiles + 1 entries
};
int Web30_SplitPages(DOCUMENT* doc, WEB30_PAGES* out);
void Web30_FreePages(WEB30_PAGES* p);
// The split the running publish uses (set by Web_Publish30; the writers
// split the document themselves when none is set).
const WEB30_PAGES* Web30_CurrentPages();
void Web30_SetCurrentPages(const WEB30_PAGES* p);

// ---- page frame ----
// The header comment block of page kind n (1..pages page n, 0 main ASP page,
// -1 administrative page); VBScript comments in the ASP variants (inside a
// script block the caller opened; it ends the block), HTML comments in perl.
// Source 0xD12C.
int Web_WriteHeaderComments30(WEB_SETTINGS* w, WEB_OUT* out, int page, int withForm);
// Head, body, form start, comments, centring table and carried answers of
// page n. Source 0x52B2.
int Web_WritePageHead30(WEB_SETTINGS* w, WEB_OUT* out, uint8_t* carried, int page);
// The body start tag of the document (not for a paged survey). Source
// 0xD15B.
int Web_WriteBody30(DOCUMENT* doc, WEB_OUT* out);
// Hidden page fields, buttons, footer marker and closing tags of page n;
// closing kind 0 first page, 1 middle page, 2 last page. Source 0x52B3.
int Web_WritePageEnd30(WEB_SETTINGS* w, WEB_OUT* out, int page, int closing);

// ---- main and administrative ASP pages ----
// Both write and close the file at path; 0 without writing outside the ASP
// variants (and, for the administrative page, for the hosting service).
// Sources 0xD128 and 0xD129.
int Web_WriteMainPage30(WEB_SETTINGS* w, const char* path);
int Web_WriteAdminPage30(WEB_SETTINGS* w, const char* path);

// ---- tiles ----
// The group of tiles that starts at *index (set to the group's last tile).
// Source 0x52A8.
int Web_WriteTiles30(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* tiles, int* index,
                     const uint8_t* forwarded, uint8_t* carried, char* errName);
int Web_WriteQstTile30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, int level);
int Web_WriteQstTileBeside30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, int level);
int Web_WriteQstNumCell30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, int beside, int style,
                          int rowspan, int level);
int Web_WriteGridTile30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, int level);
// The cells of answer row `row` (1-based); attr is appended to the cells'
// attributes (empty, or a grid row's band colour). Source 0x52AA.
int Web_WriteAnsCells30(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* tile, const WEB_QINFO* info,
                        int row, const char* attr, int level);
// Fills the record for a question tile or the current grid column. Source
// 0x52D7.
int WebQ_GetInfo30(WEB_SETTINGS* w, const TILE_REF* tile, WEB_QINFO* info);
// The name attribute text: name="Q<d>S<s><kind>", the digits those of the
// publish word and the kind letters webq::KindLetters, then "O" for the
// Other text (other) or "%03d" of box (1-based answer position, or 253 and
// 254) for one box of a multiple-answer scale, then "_FWD" for a forwarded
// hidden field (forward). Static buffer until the next call. Refused
// (0xD005): the Other flag on a scale without an Other box, a box on any
// other scale or out of range. Source 0x52AE.
const char* Web_InputName30(WEB_SETTINGS* w, const WEB_QINFO* info, int other, int box,
                            int forward = 0);

// ---- configuration file and log ----
// Creates path into *file (null on entry), writes the head and fills the
// cleared forwarded set. Source 0x52B4.
int Web_WriteConfigHead30(WEB_SETTINGS* w, const char* path, WEB_OUT** file, uint8_t* forwarded);
// The lines of page k and its log block. Source 0x52E9.
int Web_WriteConfigPage30(WEB_SETTINGS* w, WEB_OUT* file, int page, VSTR* log,
                          const uint8_t* forwarded);
// The log head. Source 0xD114.
void Web_LogHead30(WEB_SETTINGS* w, VSTR* log);

// The address of the perl script's test installation carries this token;
// the server script expects it. A settings entry ("Web30", "TestToken")
// replaces it.
#define WEB30_TEST_TOKEN "TlvvRgmrNxn"
const char* Web30_TestToken();

// ---- the names and addresses of the site ----
// The server page's rule for the base file name (text 1), which the publish
// applies as well to a name read from a project file: not empty; on the
// hosting service not ending in "_TEST"; without "/", "\\" or "." (and for
// the ASP family a blank); without quotes, "<", ">", "%" or control
// characters, which could not stand in the pages' include directives; short
// enough with the local folder (may be null). 1 when it passes, else 0 with
// the page's message in msg (msgSize bytes; may be null).
int Web30_CheckBaseName(const char* name, bool asp, bool hosted, const char* folder, char* msg,
                        int msgSize);
// The server page's hard rules for what the publish writes into the
// pages' addresses and include directives, applied to the texts the
// settings hold: the base name; unless hosted, the library's virtual
// sub-directory (text 13, ASP family: not empty, without ":", quotes, "<",
// ">", "%" or control characters), the script URL (text 2, Perl) and the
// content URL (text 10), each a full URL ("http://" or "https://", no
// blanks or control characters). 1 when they pass, else 0 with the message.
int Web30_CheckTexts(const WEB_SETTINGS* w, char* msg, int msgSize);

// ---- the driver ----
// Publishes the document as a 3.0 site. 0, 3 for a questionnaire without
// tiles, else the failing step's result; errName (at least 261 bytes)
// receives the failing file. Texts that Web30_CheckTexts refuses end it
// before anything is written: 1, its message in the log and in errName.
// Source 0x52A7.
int Web_Publish30(WEB_SETTINGS* w, DOCUMENT* doc, char* errName, VSTR* log);
