// Web-survey settings of a questionnaire: button captions and texts,
// respondent notices, page geometry and colours, the server sites, data
// pipes, page list, page header and footer, the respondent and report logins
// and up to 40 online reports.
//
// WEB_SETTINGS, 748 bytes in the file (little-endian; pointers are 4 zero
// bytes): 0 utility, 4 flag word A, 8 flag word B (bits 12-14 embedded
// launch, bits 21-25 survey mode), 12/33/54 submit captions [21], 75/96/117
// reset captions [21], 140 button texts, 144 old page background, 148
// survey width, 150 break count, 152 breaks, 156 top space, 158 run-time,
// 160 question count, 164 notices, 168/172 per-question texts, 176
// per-question flags, 180/184 notice colours, 188 old report count, 192
// run-time, 196 page tops, 200 server sites, 204 flag word C, 208 run-time,
// 212 pipe-in count, 216 run-time, 220 pipe-out count, 224 run-time, 228
// text pipe-out, 232 page list, 236 flag word D, 240 side spaces, 242
// background picture, 244 background colour, 248/252 header and footer,
// 256 respondent login, 260 second login, 264 pipe-ins [25], 364 pipe-outs
// [25], 464 launch-entry count, 468 launch entries, 472 completion text,
// 476 pass-back list, 480 incompletion text, 484 pass-back list, 488
// online-report option, 492 online reports [40], 652 report logins [12],
// 700 report-login page records [12]. Bytes not named are kept as read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/hdrftr.h"
#include "project/logins.h"
#include "project/pagelist.h"
#include "project/pipes.h"
#include "project/sites.h"
#include "tiles/tile_list.h"
#include "tiles/txsty.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

enum : size_t {
    WEB_SETTINGS_SIZE = 748,
    WEB_SETTINGS_SIZE_40 = 188,
    WEB_LAUNCH_ENTRY_SIZE = 32,
};
enum : int { WEB_REPORTS = 40, WEB_RPT_LOGINS = 12, WEB_PIPES = 25, WEB_BUTTON_TEXTS = 26 };
enum : uint32_t {
    WEB_A_LAID_OUT = 1u << 3,
    WEB_A_REUSE_CODES = 1u << 7,
    WEB_A_TESTS_DROPPED = 1u << 10,
    WEB_A_NO_NA_BUTTON = 1u << 17,
    WEB_A_DEFAULT_BUTTONS = 1u << 22,
    WEB_D_REBUILD_PAGES = 1u << 0,
    WEB_D_CONVERTED = 1u << 1,
};
enum : int { WEB_MODE_PERL = 3, WEB_MODE_NEW = 22 };

#pragma pack(push, 4)
// The bits of a question's flag word (questionFlags) a file keeps; the others
// are run-time.
constexpr uint16_t WEB_QST_FLAGS_STORED = 0x1F;

struct WEB_SETTINGS {
    MORVELL_UTIL* util;
    uint32_t flagsA;
    uint32_t flagsB;
    char submit[3][21]; // page 1, middle pages, last page
    char reset[3][21];
    uint16_t spare138;
    PACKEDSTR* buttonTexts;
    uint32_t oldBackground;
    int16_t width;
    int16_t breakCount;
    void* breaks;
    int16_t topSpace;
    int16_t runtime158;
    int16_t questionCount;
    uint16_t spare162;
    PACKEDSTR* notices;
    PACKEDSTR* questionTexts1;
    PACKEDSTR* questionTexts2;
    uint16_t* questionFlags; // one word per question
    uint32_t errorColour;
    uint32_t infoColour;
    int16_t oldReportCount;
    uint16_t spare190;
    uint32_t runtime192;
    int32_t* pageTops;  // run-time, one per page of a survey that is not paged
    SERVER_SITE* sites; // SERVER_SITE_COUNT records
    uint32_t flagsC;
    void* runtime208;
    int16_t pipeInCount;
    uint16_t spare214;
    uint32_t runtime216;
    int16_t pipeOutCount;
    uint16_t spare222;
    uint32_t runtime224;
    DATA_PIPE* textPipeOut;
    PAGE_LIST* pageList;
    uint32_t flagsD;
    int16_t sideSpace;
    int16_t bgPicture;
    uint32_t bgColour;
    WEB_HDRFTR* header;
    WEB_HDRFTR* footer;
    LOGIN_REC* login;
    LOGIN_REC* login2;
    DATA_PIPE* pipeIn[WEB_PIPES];
    DATA_PIPE* pipeOut[WEB_PIPES];
    int16_t launchCount;
    uint16_t spare466;
    uint8_t* launch; // WEB_LAUNCH_ENTRY_SIZE entries in their stored form
    char* completeText;
    uint8_t* passComplete; // zero-terminated 16-bit question numbers
    char* incompleteText;
    uint8_t* passIncomplete;
    uint32_t rptOption;
    WEB_RPT* reports[WEB_REPORTS];
    LOGIN_REC* rptLogins[WEB_RPT_LOGINS];
    void* rptLayouts[WEB_RPT_LOGINS]; // run-time page records
    // ---- run-time, never stored: the printed-page split of the pages
    // (render/screen_geom.h), its printed-page count and print scale ----
    void* printSplit;
    int32_t printedPages;
    float printScale;
};
#pragma pack(pop)

inline int Web_SurveyMode(const WEB_SETTINGS* w) {
    return w ? int((w->flagsB >> 21) & 31) : 0;
}
inline bool Web_IsPagedMode(int mode) {
    return mode >= 8 && mode <= 22;
}
void Web_SetSurveyMode(WEB_SETTINGS* w, int mode);

// The login switches that respondent management sets and the generator
// writes: main flag word (flagsB) bit 31, a returning bookmark acts like a
// failed login; second flag word (flagsD) bit 2, a returning bookmark starts
// a new survey login; site word (flagsC) bit 30, no survey-finished
// confirmation dialog.
constexpr uint32_t WEB_B_BOOKMARK_FAILS = 1u << 31;
constexpr uint32_t WEB_D_BOOKMARK_NEW_LOGIN = 1u << 2;
constexpr uint32_t WEB_C_CONFIRM_OFF = 1u << 30;
inline bool Web_BookmarkFails(const WEB_SETTINGS* w) {
    return w && (w->flagsB & WEB_B_BOOKMARK_FAILS);
}
inline bool Web_BookmarkNewLogin(const WEB_SETTINGS* w) {
    return w && (w->flagsD & WEB_D_BOOKMARK_NEW_LOGIN);
}
inline bool Web_ConfirmOff(const WEB_SETTINGS* w) {
    return w && (w->flagsC & WEB_C_CONFIRM_OFF);
}
inline void Web_SetBookmarkFails(WEB_SETTINGS* w, bool on) {
    w->flagsB = on ? (w->flagsB | WEB_B_BOOKMARK_FAILS) : (w->flagsB & ~WEB_B_BOOKMARK_FAILS);
}
inline void Web_SetBookmarkNewLogin(WEB_SETTINGS* w, bool on) {
    w->flagsD =
        on ? (w->flagsD | WEB_D_BOOKMARK_NEW_LOGIN) : (w->flagsD & ~WEB_D_BOOKMARK_NEW_LOGIN);
}
inline void Web_SetConfirmOff(WEB_SETTINGS* w, bool on) {
    w->flagsC = on ? (w->flagsC | WEB_C_CONFIRM_OFF) : (w->flagsC & ~WEB_C_CONFIRM_OFF);
}

void Web_Encode(const WEB_SETTINGS& w, uint8_t* out);
void Web_Decode(const uint8_t* in, WEB_SETTINGS& w);
// The record's layout, as the layout listing keeps it.
std::string Web_Layouts();

// A new record's per-question settings are sized for the project's questions.
int Web_NewSettings(WEB_SETTINGS** out);
int Web_InitSettings(WEB_SETTINGS* w);
int Doc_WebDefaultTexts(WEB_SETTINGS* w);
int Web_SetButtonTexts(WEB_SETTINGS* w, int upgrade);
int Web_AddReportLogin(WEB_SETTINGS* w);
int Doc_FreeWebSettings(WEB_SETTINGS** holder);
int Web_DetachOwned(WEB_SETTINGS* w);
int Web_ResetPublish(WEB_SETTINGS* w);
int Web_FreePageList(WEB_SETTINGS* w);
// Page records of the page formatter (216 bytes): a block pointer at 0 and a
// 3 x 3 table of block pointers at 4 (their 32-bit file slots).
int PageRec_FreeParts(void* rec);
int PageRec_Free(void** holder);
// A deep copy into the holder (unchanged for a null source); keep copies the
// run-time layout that flag word A bit 3 guards.
int Doc_CopyWebSettings(const WEB_SETTINGS* src, WEB_SETTINGS** holder, int keep);

// What reading needs of, and gives to, the questionnaire and its document.
struct WEB_READ_LINK {
    int questionCount;     // in: questions in the store
    const TILE_LIST* body; // in: the body tiles, for the page-list check
    int backgroundKind;    // in/out: the document's background kind
    uint32_t ownColour;    // in/out: the document's own background colour
    int setBackground;     // out: the two above were set (picture number 0)
    int pageCount;         // out: the page list's count, -1 when none was read
    int webFonts;          // out: the document takes the web font defaults
    void* qstStore;        // in: the question store (QST_STORE), or null
};

// A null record is a block of length 0. File codes: 3 a malformed or
// wrongly sized record, 12 a record too short for the form its revision
// claims.
int Web_WriteSettings(const WEB_SETTINGS* w, TILE_RCDIO& io, uint32_t* checksum);
int Web_ReadSettings(WEB_SETTINGS** holder, TILE_RCDIO& io, WEB_READ_LINK* link,
                     uint32_t* checksum);
int Web_WriteReports(const WEB_SETTINGS* w, TILE_RCDIO& io, uint32_t* checksum);
int Web_ReadReports(WEB_SETTINGS* w, TILE_RCDIO& io, uint32_t* checksum);
int Web_SkipOldReports(int reportCount, TILE_RCDIO& io, uint32_t* checksum);
int Web_ReadPipes(WEB_SETTINGS* w, TILE_RCDIO& io, int perPipe, uint32_t* checksum);

// The settings of an older survey, of survey mode mode, take the current
// form: the logins, header and footer every web survey has, and a paged
// survey mode in place of the older ones (the document then takes the web
// font defaults: link's flag).
void Web_TakeCurrentMode(WEB_SETTINGS* w, int mode, WEB_READ_LINK* link);

// The agreement of a page list with the body tiles' pages (the document's
// page count given); shared by the web-settings reader and Doc_CheckPageList.
int PageList_CheckTiles(const PAGE_LIST* l, const TILE_LIST* body, int docPages);
// The page of body tile n; false when the tile is not valid or has no
// position part.
bool Doc_BodyTilePage(const TILE_LIST* body, int n, int* page);
// The page field of body tile n's position record; null for a tile that has
// none.
int32_t* Doc_BodyTilePagePtr(const TILE_LIST* body, int n);
