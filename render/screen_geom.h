// Page geometry of screen documents: web questionnaires (paged and not
// paged) and disk/kiosk questionnaires. Page sizes and foot space, the kiosk
// frame margins and frame buttons, the kiosk screen list, the buttons of a
// web page, the three bands of every page of a paged survey, and the
// printed-page split that cuts screen pages into paper pages.
//
// The printed-page split is a heap block of PRINT_SPLIT_ENTRY records ended
// by a record of zeros, kept with the printed-page count and the print scale
// (screen twips x scale = paper twips) in the web or kiosk settings. It is
// derived data: every layout and every zoom clears the printed-pages bit of
// the settings (web flag word A bit 3, kiosk flag word B bit 2) and the
// split sets it again, together with the screens' view offsets (pixels) that
// the page arrangement reads.
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "project/kiosk.h"
#include "project/websettings.h"

struct PRINTPAINT;
struct MV_DCREC;
class MORVELL_UTIL;

// Ends a painter's job and gives its device context back, also while an error
// is pending: the error stack is set aside while they go and put back as it
// was.
void Scr_ReleasePainter(MORVELL_UTIL* u, PRINTPAINT* painter, MV_DCREC** dc);

#pragma pack(push, 4)
// 16 bytes: flags (bit 0 the piece starts its screen page, bit 1 it ends
// it), the piece's first and last tile, its screen page and printed page,
// and its vertical offset on the printed page in screen twips.
struct PRINT_SPLIT_ENTRY {
    uint16_t flags;
    int16_t firstTile;
    int16_t lastTile;
    int16_t screenPage;
    int16_t printedPage;
    int16_t spare;
    int32_t offset;
};
// One kiosk screen (40 bytes): its tiles, the right and bottom extents of
// its tiles (twips) and its vertical offset in the view (pixels), which the
// printed-page split writes, and the frame buttons the screen shows (bit
// b - 1 for button b), which the screen's painter writes.
struct KIOSK_SCREEN {
    MORVELL_UTIL* util;
    int16_t firstTile;
    int16_t lastTile;
    int32_t right;
    int32_t bottom;
    int32_t viewOffset;
    uint16_t buttons;
    uint8_t spare[14];
};
#pragma pack(pop)
static_assert(sizeof(PRINT_SPLIT_ENTRY) == 16, "a split entry is 16 bytes");
static_assert(sizeof(KIOSK_SCREEN) == 40, "a kiosk screen record is 40 bytes");

enum : uint16_t { SPLIT_STARTS_PAGE = 1, SPLIT_ENDS_PAGE = 2 };

// Web button codes of a page that is not paged.
enum : int {
    WEBBTN_NEW = 0,
    WEBBTN_RETURNING = 1,
    WEBBTN_FORWARD = 2,
    WEBBTN_BACK = 3,
    WEBBTN_PAUSE = 4,
    WEBBTN_EXTRA = 5,
    WEBBTN_FINISH = 6,
    WEBBTN_LAST_BACK = 7,
    WEBBTN_LAST_PAUSE = 8,
};

// The medium of a questionnaire: 1 web, 2 kiosk, 0 paper (or a report).
int Doc_ScreenKind(const DOCUMENT* d);

// Page n's size (twips), its left offset and its foot space; any output may
// be null. 0, or the error code.
int Doc_GetPageSize(const DOCUMENT* d, int* width, int* height, int page, int* leftOffset,
                    int* footSpace);
int Doc_GetPageFootSpace(const DOCUMENT* d, int page);
// The laid-out extents of page n when the document has them, else its size.
int Doc_GetPageExtent(const DOCUMENT* d, int* width, int* height, int page);

// The margins and frame-button geometry of a kiosk frame, measured on the
// screen. 0, or the error code.
int Kiosk_LayoutFrame(KIOSK_SETTINGS* k, DOCUMENT* d);
// One screen record per page; the number of screens (0 after an error).
int Kiosk_BuildScreenList(KIOSK_SETTINGS* k, DOCUMENT* d);
// The kiosk screens and their number (null when there are none).
KIOSK_SCREEN* Kiosk_GetScreens(const KIOSK_SETTINGS* k, int* count);

// The buttons of page n (-1: a middle page as the generator sees it) of a
// web questionnaire that is not paged: codes (room for 4, ended by -1), the
// extra-button setting and whether the returning-respondent button was
// added; a positive number when the page shows buttons, else 0.
int WebPage_GetButtons(const DOCUMENT* d, int page, int* codes, int* setting, int* login);
// The two button captions of page n; true when the page shows them.
bool WebPage_GetButtonTexts(const DOCUMENT* d, int page, const char** first, const char** second);
// The header, button-or-login and footer bands of every page of a paged
// survey. 0, or the error code.
int WebPage_LayoutCells(DOCUMENT* d);

// The printed-page split; the vertical scroll maximum of the view (scroll
// units), -1 after an error.
int Doc_SplitScreenPages(DOCUMENT* d);
int Doc_SplitWebPages(DOCUMENT* d);

// The split of a web or kiosk questionnaire: its entries (null when not
// computed), the printed-page count and the print scale.
const PRINT_SPLIT_ENTRY* Doc_GetPrintSplit(const DOCUMENT* d, int* printedPages, float* scale);
// Makes the split of a laid-out web or kiosk questionnaire that its view has
// not made yet (printed or pictured before the view showed it); true when
// none is needed or it was made.
bool Doc_EnsurePrintSplit(DOCUMENT* d);

// A split under construction.
struct PRINT_SPLIT {
    MORVELL_UTIL* util;
    PRINT_SPLIT_ENTRY* entries; // heap block
    int count;                  // entries used, the end record not counted
    int printedPages;
};
// Starts a new entry: flags, screen page, printed page and offset; the
// entry's tiles are added with PrintSplit_AddTiles. 0, or the error code.
int PrintSplit_AddPage(PRINT_SPLIT* s, int flags, int screenPage, int printedPage, int offset);
// Adds tiles first..last to the current entry.
int PrintSplit_AddTiles(PRINT_SPLIT* s, int first, int last);
