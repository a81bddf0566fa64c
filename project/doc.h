// The document record: one questionnaire or report of the project with its
// name, its two tile lists, paper, margins, column sections, numbering,
// fonts, colours and guide lines, its settings and the state of its view.
//
// Header record, 226 bytes (little-endian; pointers are 4 zero bytes): 0
// utility, 4 flags (bits 0-2 kind, 3 facing pages, 4 alternate shading, 5
// header only, 6/7 own footer/header texts, 8-11 background kind), 8 name,
// 12 page graphics, 16 body, 20 owner number, 22 content language, 24-30
// margins (left, right, top, bottom), 32 footer and 34 header distance, 36
// first page number, 38 number of column sections, 40 column sections, 44
// numbering, 48 face preferences (counts at 48, 50, 60 and 72), 80/84
// shading colours, 88 questionnaire settings, 92 report settings, 96 window
// placement, 100 horizontal and 140 vertical guide lines [20], 180 snap
// grid, 184 view mode, 188 zoom setting, 190 previous zoom setting, 192
// view origin saved with the zoom setting [3],
// 204 reserved, 208 paper height, 210 paper width, 212 page setup, 216
// background picture, 218 reserved, 220 own background colour, 224 mark
// 0xABCD. The older header of 218 bytes has its mark at 216.
//
// COL_SECTION, 24 bytes: 0 holder, 4 flags (bits 0-2 columns, 3 equal, 4
// line between, 5 own margins), 6/8 left and right margin, 10 gaps [3], 16
// widths [3], 22 reserved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/docsettings.h"
#include "tiles/tile_list.h"
#include "tiles/txsty.h"
#include "util/morvell_util.h"

struct WEB_SETTINGS;

enum : size_t {
    DOC_HEADER_SIZE = 226,
    DOC_HEADER_SIZE_OLD = 218,
    DOC_HEADER_SIZE_20 = 275,
    COL_SECTION_SIZE = 24,
    DOC_DEVMODE_SIZE = 148,
    DOC_PAPER_ROWS = 38,
};
enum : int { DOC_QSTNR = 1, DOC_RPT = 2 };
enum : uint32_t {
    DOC_KIND_MASK = 7,
    DOC_FACING = 1u << 3,
    DOC_ALT_SHADE = 1u << 4,
    DOC_HEADER_ONLY = 1u << 5,
    DOC_OWN_FOOTER = 1u << 6,
    DOC_OWN_HEADER = 1u << 7,
};
constexpr uint16_t DOC_MARK = 0xABCD;
constexpr int16_t DOC_AUTO = -32767;

#pragma pack(push, 4)
// Mode 0 none, 1 move, 2 width, 3 height, 5 band, 10 anchor. Rectangles are
// view pixels, positions page and twips. flags: bit 0 the moved tiles go
// beside the marker tile, bit 1 the pointer is on a page, bits 2-4 the
// automatic-scroll direction (1 up, 2 down, 3 right, 4 left), bit 5 a
// scroll happened since the trackers were last drawn.
struct DOC_DRAG {
    int32_t mode;
    int16_t resizePage;
    int16_t offX, offY;
    int16_t insertAt;
    TILE_RECT prevRect, rect, prevMarker, marker;
    int32_t drop[3];
    int16_t markerPage;
    int16_t tile;
    int32_t minPos, naturalPos;
    TILE_RECT area;
    int32_t bandStart[3], bandEnd[3];
    uint16_t flags;
};

struct COL_SECTION {
    void* holder;
    uint16_t flags;
    int16_t left;
    int16_t right;
    int16_t gap[3];
    int16_t width[3];
    uint16_t reserved;
};

struct DOCUMENT {
    // ---- the header record ----
    MORVELL_UTIL* util;
    uint32_t flags;
    char* name;
    TILE_LIST* pageGraphics;
    TILE_LIST* body;
    int16_t owner;
    int16_t language;
    int16_t margin[4]; // left, right, top, bottom
    int16_t footerDist;
    int16_t headerDist;
    int16_t firstPage;
    int16_t sectionCount;
    COL_SECTION* sections;
    AUTONUM* autoNum;
    MV_FACE_PREFS faces;
    uint32_t shade;
    uint32_t altShade;
    QSTNR_SETTINGS* qstnr;
    RPT_SETTINGS* rpt;
    char* placement;
    int16_t hGuides[20];
    int16_t vGuides[20];
    int32_t snapGrid;
    int32_t viewMode;
    int16_t zoom;
    int16_t prevZoom;
    int32_t anchor[3]; // page, x, y; -9999 when none
    uint32_t reserved204;
    int16_t paperHeight;
    int16_t paperWidth;
    uint8_t* pageSetup; // a DEVMODE of DOC_DEVMODE_SIZE bytes, kept as stored
    int16_t bgPicture;
    uint16_t reserved218;
    uint32_t ownBackground;
    uint16_t mark;
    // ---- the in-memory part, never stored ----
    uint16_t viewFlags;
    int16_t pageCount; // as laid out; a paged survey's page-list count
    int16_t layout[2];
    void* pageLayout; // per-page layout block (width and height per page)
    void* viewWnd;
    int16_t xDiv, yDiv, xStep, yStep, xScroll, yScroll;
    int16_t across, rows, rowPitch, pagePitch, spreadOffset, pageWidthV, pageHeightV;
    int32_t scrollPos[2];
    float drawScale;
    int16_t value99;
    int32_t viewValue;
    int16_t fixedPage; // -999 none
    int32_t lastPageViewMode;
    void* sideWnd;
    void* frame;
    int16_t serial;
    int16_t numberWhenSaved;
    // The zoom's geometry (render/view_zoom.h): the factor, the gap between
    // pages, the spine gap of a spread, the top gap above the first page
    // (pixels), the left margin value of the arrangement, the hit tolerance
    // (twips), the page that thumbnails anchor on, the scroll ranges and page
    // steps of both bars (scroll units), the client rectangle (pixels) and the
    // page and page point (twips) at the view's top left.
    float zoomFactor;
    int16_t gapPx, spineGap, topGap, leftMargin, hitTol, thumbPage;
    int32_t scrollMin[2], scrollMax[2], scrollPageStep[2];
    int32_t viewRect[4];
    int32_t origin[3];
    // Written by the page painter: the first and last page the view shows (0
    // before the first paint). The depth of a paper page's drop shadow in
    // twips (0 takes 60).
    int16_t firstShown, lastShown;
    int16_t shadowDepth;
    // The mouse drag of the view while the left button is down (the edit
    // layer's view mouse input sets and reads it).
    DOC_DRAG drag;
};
#pragma pack(pop)

inline int Doc_Kind(const DOCUMENT* d) {
    return d ? int(d->flags & DOC_KIND_MASK) : 0;
}
inline int Doc_BackgroundKind(const DOCUMENT* d) {
    return d ? int((d->flags >> 8) & 15) : 0;
}
inline void Doc_SetBackgroundKind(DOCUMENT* d, int kind) {
    d->flags = (d->flags & ~(15u << 8)) | (uint32_t(kind & 15) << 8);
}

// One row of the paper-size table.
struct DOC_PAPER {
    int16_t code;
    int16_t width, height;
    const char* name;
};
const DOC_PAPER* Doc_PaperRow(int row);
// The row of a paper code, -1 when the code is not in the table.
int Doc_FindPaper(int code);
// Stores a printer setting in the document (the print set-up): the device's
// paper code gives the paper (exchanged for landscape, orientation 2) and the
// DEVMODE bytes become the page setup. Codes 0, 256 and codes not in the
// table warn "Paper size selection is not supported." and change nothing
// (1); 0 when stored.
int Doc_SetPrinterSetup(DOCUMENT* d, const uint8_t* devmode, int size);

void Doc_EncodeHeader(const DOCUMENT& d, uint8_t* out);
void Doc_DecodeHeader(const uint8_t* in, DOCUMENT& d);
void Doc_EncodeSection(const COL_SECTION& s, uint8_t* out);
void Doc_DecodeSection(const uint8_t* in, COL_SECTION& s);
// The records' layouts, as the layout listing keeps them.
std::string Doc_Layouts();

// What a 2.0 project hands the reader of its documents: the report tiles
// made from its figures (one per figure; an entry that places one takes it
// over) and the temporary list of its pictures and graphics. Null members
// (and a null record, for files that are not 2.0 projects) hold nothing.
struct FIG_OLD_TILES;
struct GFX20_LIST;
struct DOC_OLD_SOURCES {
    FIG_OLD_TILES* rptTiles;
    GFX20_LIST* graphics;
};

// The tile lists inside a document, read, written and copied by the tile
// engine's list section code. Each list carries its own checksum, so the
// document's running checksum does not cover it.
int Doc_WriteTileList(const TILE_LIST* list, TILE_RCDIO& io, uint32_t* checksum);
int Doc_ReadTileList(TILE_LIST** holder, int type, int doc, void* qstStore, TILE_RCDIO& io,
                     uint32_t* checksum);
int Doc_CopyTileList(const TILE_LIST* src, TILE_LIST** holder, int ownFigures, int keep);
int Doc_ReadOldTileList(TILE_LIST** holder, int type, DOCUMENT* d, int doc, void* qstStore,
                        const DOC_OLD_SOURCES* sources, TILE_RCDIO& io, uint32_t* checksum);
int Doc_SkipOldTileList(int type, TILE_RCDIO& io, uint32_t* checksum);

// A new document on the paper of the project's measure (its document list's;
// inches when there is none).
int Doc_InitDefaults(DOCUMENT* d, int kind, const char* name);
// The same with the paper of the given measure (1 inches, 0 metric).
int Doc_InitDefaultsFor(DOCUMENT* d, int kind, const char* name, int measure);
int Doc_SetFontDefaults(DOCUMENT* d, int kind, int reset, int add);
int Doc_Free(DOCUMENT* d);
void Doc_NullPtrs(DOCUMENT* d);
// Deep copy into a caller's record (overwritten, not freed).
int Doc_Copy(const DOCUMENT* src, DOCUMENT* dst, int withTiles, int ownFigures, int keepLinks);

// The face preferences in a record file: a 32-byte record (the counts at 0,
// 2 and 12), then the four lists as blocks.
int Doc_WriteFacePrefs(const MV_FACE_PREFS* f, TILE_RCDIO& io, uint32_t* checksum);
int Doc_ReadFacePrefs(MV_FACE_PREFS* f, TILE_RCDIO& io, uint32_t* checksum);

int Doc_Write(DOCUMENT* d, TILE_RCDIO& io, int surveyDataFile, int headerOnly, uint32_t* checksum);
int Doc_Read(DOCUMENT* d, TILE_RCDIO& io, int number, uint32_t* checksum, int surveyDataFile,
             int stripReports, void* qstStore);
int Doc_FixOldMarks(DOCUMENT* d, TILE_RCDIO& io);
// One document section of a file below revision 2901.
int Doc_ReadOld(DOCUMENT* d, TILE_RCDIO& io, int number, void* qstStore, uint32_t* checksum,
                const DOC_OLD_SOURCES* sources = nullptr);

// WINDOWPLACEMENT after its length: flags, show command, minimised x and y,
// maximised x and y, normal rectangle.
struct DOC_PLACEMENT {
    uint32_t length;
    int32_t v[10];
};
int Doc_GetWindowPlacement(const DOCUMENT* d, DOC_PLACEMENT* out);
// The placement of an open document's child frame (1 when it has one), which
// the frame installs at start-up. The writer stores it in place of the
// document's own text, which a frame frees once it has used it.
void Doc_SetFramePlacementHook(int (*framePlacement)(const DOCUMENT* d, DOC_PLACEMENT* out));
void Doc_FmtPlacement(const DOC_PLACEMENT* p, char* out, size_t size);
int Doc_ParsePlacement(DOC_PLACEMENT* out, const char* text);

int Doc_NewWebSettings(DOCUMENT* d);
int Doc_NewKioskSettings(DOCUMENT* d, int defaults);
