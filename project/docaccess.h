// Read and write helpers over a document and its settings records that the
// layout, the painters, the dialogs and the web generator share, and the
// page-list operations of the paged web surveys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/kiosk.h"
#include "project/pagelist.h"
#include "project/websettings.h"
#include "util/morvell_util.h"

// ---- Colours, sections, numbering ----
int Doc_GetBackColor(const DOCUMENT* d, uint32_t* out);
int Doc_GetRowShade(const DOCUMENT* d, int which, uint32_t* out);
COL_SECTION* Doc_TileSection(const DOCUMENT* d, int tile);
int Doc_GetAutoNum(const DOCUMENT* d, const char** styleName, const char* const** levels, int* hang,
                   int16_t indents[2], int* cumulative, int16_t starts[3]);
int Doc_DefaultTextStyle(const DOCUMENT* d);

// ---- Widths: 15 twips per pixel; -32767 automatic ----
int Doc_TwipsToPixels(int twips, int autoValue);
int Doc_PixelsToTwips(int pixels);
int Doc_PixelsToText(const DOCUMENT* d, int twips, int autoValue);
// out holds at least 16 characters.
void Doc_FmtWidthText(const DOCUMENT* d, char* out, int twips);
// 0 when accepted (the out value set), 1 when refused.
int Doc_ParseWidthText(const DOCUMENT* d, const char* text, int* twips, int autoOk);

// ---- Web survey helpers ----
SERVER_SITE* Proj_GetServerSite(const WEB_SETTINGS* w, int n, int inUseOnly);
int Doc_LoginSessionQst(const WEB_SETTINGS* w);
// qsts: the fixed password, respondent ID and respondent name questions.
int Doc_GetLoginQsts(const WEB_SETTINGS* w, int qsts[3]);
int Doc_SetLoginAccess(WEB_SETTINGS* w, int kind);
// A launch-value entry of the web settings' launch list, as its one
// description reads and writes the stored form (WEB_LAUNCH_ENTRY_SIZE bytes):
// a word with the question in bits 3-14 and the kind in bits 15-17, then the
// text of a kind-3 entry (up to 25 characters, zeros after).
struct WEB_LAUNCH {
    int question;
    int kind;
    char text[WEB_LAUNCH_ENTRY_SIZE - 3]; // the stored bytes, zero-ended
};
// The entry at e (zero for null).
WEB_LAUNCH WebSet_LaunchEntry(const uint8_t* e);
// Gives the entry at e another question (bits 3-14 of its word), the rest as
// it was.
void WebSet_SetLaunchQuestion(uint8_t* e, int question);
std::string WebSet_LaunchLayouts();
// The 32-byte launch-value entry of a question in its stored form, or null.
uint8_t* WebSet_FindLaunchQst(const WEB_SETTINGS* w, int question);
int WebSet_SetLaunchQst(WEB_SETTINGS* w, int question, int kind, const char* text);
bool WebSet_PassBackOnComplete(const WEB_SETTINGS* w, int question);
bool WebSet_PassBackOnIncomplete(const WEB_SETTINGS* w, int question);

// ---- Disk/kiosk helpers ----
int Doc_GetFrameSize(const KIOSK_SETTINGS* k, int* width, int* height, int* wide);
void Kiosk_GetButtonRect(const KIOSK_SETTINGS* k, RECT* out, int button);
const char* Doc_GetFrameBtnText(const KIOSK_SETTINGS* k, int button);
const char* Doc_GetFrameBtnPrompt(const KIOSK_SETTINGS* k, int button);
bool Doc_UsesKiosk31(const DOCUMENT* d);

// ---- Page lists of the paged surveys ----
WEB_SETTINGS* Doc_WebSettings(const DOCUMENT* d);
bool Doc_IsPagedSurvey(const DOCUMENT* d);
bool Doc_IsPagedSurveyNum(const DOC_LIST* l, int n);
PAGE_LIST* Doc_GetPageList(const DOCUMENT* d);
PAGE_ENTRY* Doc_GetPage(const DOCUMENT* d, int page);
int Doc_NextPage(const DOCUMENT* d, int* page, PAGE_ENTRY** entry, int startAnyway,
                 int withSpecials);
int Doc_PageTiles(const DOCUMENT* d, int page, int* first, int* last, int* count);
int Doc_WebPageY(const DOCUMENT* d, int page);
int32_t* Doc_WebPageYPtr(const DOCUMENT* d, int page);
int PageList_RefreshFlags(PAGE_LIST* l, TILE_LIST* body);
int Doc_PageRole(const DOCUMENT* d, int page);
double Doc_PageProgress(const DOCUMENT* d, int page);
PAGE_LIST* Doc_BuildPageList(DOCUMENT* d);
int Doc_CheckPageList(const DOCUMENT* d);
