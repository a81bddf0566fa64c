// The painter: PRINTPAINT draws documents in twips on a screen, a printer or
// a bitmap, with DOCRECT (a page code and a rectangle in twips), the shared
// drawing objects GDIx_, the report fills RPT_FILLS and the wrapped-line
// records it fills.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"
#include "util/paint_win.h"
#include "util/textwrap.h"
#include "util/vellcore_export.h"

#pragma pack(push, 4)

// A rectangle of a document in twips and the page code of its tile.
struct DOCRECT {
    // The page code names a tile rather than a device page, and the rectangle stays in twips until
    // a painter converts it.
    int32_t page;
    int32_t left, top, right, bottom;
};

// Report fills: 16 fill colours with darker second colours, and 16 pattern
// numbers for black-and-white output.
struct VELLCORE_API RPT_FILLS {
    P_MORVELL_UTIL utilHolder;
    uint8_t fillFlags; // bit 0: fills in colour
    uint8_t spare;
    uint8_t patternFirst[16];
    uint8_t patternSecond[16];
    COLORREF colourFirst[16];
    COLORREF colourSecond[16];

    void SetDefaults(int colours, const char* iniFile);
    HBRUSH GetFillBrush(int colour, int second, int index);
};


// Pens and brushes chosen by description are made late: the setters store the description and
// clear a selected bit in flags, and Realise makes and selects the object when a shape needs it.
// Pens and brushes given as handles are selected at once and stay the caller's.
struct VELLCORE_API PRINTPAINT {
    // A painter starts cleared, so that a set-up can tell whether it still
    // holds objects of an earlier job.
    PRINTPAINT();

    P_MORVELL_UTIL utilHolder;
    int32_t kind; // 1 screen or measuring, 2 printer, 3 bitmap
    HDC hdc;
    MV_FACE_PREFS* facePrefs;
    int32_t fontSize;   // twips
    int32_t lineHeight; // twips
    int32_t originX, originY;
    int32_t twipsPerPixX, twipsPerPixY; // screen painters
    int32_t dpiX, dpiY;
    RECT clip; // device pixels
    int32_t page;
    uint16_t flags;
    LOGFONT logFont;
    int16_t fontFace;
    int16_t baseFace;
    int16_t baseSize;
    HFONT prevFont;
    COLORREF textColour;
    COLORREF prevTextColour;
    // SetBkColor stores the colour and clears kFontSelected; nothing is sent to the device context
    // at that point.
    COLORREF bkColour;
    int32_t prevBkMode;
    // Unlike the background colour, a new mode goes to the device context as soon as SetBkMode is
    // called.
    int32_t bkMode;
    int32_t* charWidths;
    int32_t emSquare;
    HDC measureDc;
    int32_t measureDpiX, measureDpiY;
    // Describes the pen to make next, or the painter's own pen while that is selected. Selecting a
    // caller's pen clears it, so its width then reads 0, which Rectangle and Ellipse count as 1
    // pixel.
    LOGPEN penSpec;
    LOGBRUSH brushSpec;
    // The brush that was last selected with success, either made by Realise or given by the
    // caller. Box fills pass it by handle, and they use the stock black brush when it is null.
    HBRUSH fillBrush;
    // The pen the context held before the painter's first selection. While it is null, the next
    // pen selected out is recorded here instead of being deleted; prevBrush works the same way.
    HPEN prevPen;
    HBRUSH prevBrush;
    // Made on first use and kept for later calls. They are selected as caller's pens, so replacing
    // them in the context does not delete them.
    HPEN halfPtPen, onePtPen;
    HBITMAP bitmap;
    HBITMAP prevBitmap;
    int32_t colour;
    RPT_FILLS* fills;
    int32_t bmpOriginX, bmpOriginY;

    // Flags bits.
    enum : uint16_t {
        kFontSelected = 1 << 0,
        kWidthsCurrent = 1 << 1,
        // While this bit is clear, the next call of Realise makes a pen from penSpec;
        // kBrushSelected does the same for brushSpec.
        kPenSelected = 1 << 2,
        kBrushSelected = 1 << 3,
        // Lets Dib draw from a cached one-bit copy, provided that its item argument is not 0.
        kFastPaint = 1 << 5,
        // The pen in the context belongs to the caller, so it must not be deleted when another one
        // takes its place.
        kCallersPen = 1 << 6,
        kCallersBrush = 1 << 7,
        kInverse = 1 << 8,
        kCallerFlag = 1 << 9,
    };

    // Set-up and end.
    void Initialize();
    void InitializeFormat(HDC hdc, MV_FACE_PREFS* prefs, int twipsPerPixX, int twipsPerPixY,
                          int flag);
    void InitializeScreen(HDC hdc, MV_FACE_PREFS* prefs, RECT* clip, HWND wnd, COLORREF bk,
                          RPT_FILLS* fills, int twipsPerPixX, int twipsPerPixY, int flag);
    void InitializePrint(HDC hdc, MV_FACE_PREFS* prefs, RPT_FILLS* fills, double scale, int flag);
    void InitializeForBitmap(HDC hdc, int dpi, MV_FACE_PREFS* prefs, RECT area, int* width,
                             int* height, RPT_FILLS* fills);
    int EndJob();
    void EndPrintPage();
    RPT_FILLS* SwitchFills(RPT_FILLS* fills);
    void RestoreFills(RPT_FILLS* fills);

    // Conversions.
    long TwipToPixWd(long twips);
    long TwipToPixHt(long twips);
    long PixToTwipWd(long pixels);
    long PixToTwipHt(long pixels);
    long TwipToPixPosX(long x);
    long TwipToPixPosY(long y);
    int TwipToPix(POINT* out, POINT twips);
    // Rectangle, Ellipse and Dib draw nothing when this returns 0.
    int TwipToPix(RECT* out, RECT twips);
    int IsTileOnPage(int pageCode);
    int IsVisible(DOCRECT r);

    // Shapes, pens and brushes.
    void Polyline(POINT* points, int count, int pixels);
    // Takes 2 to 10 points; a higher count is reported as an error and draws nothing.
    void Polygon(POINT* points, int count, int pixels, int filled);
    void Rectangle(RECT r, int filled);
    void FillRect(RECT r, int pixels);
    void FillRect(RECT r, int pixels, HBRUSH brush);
    void ShadowBox(RECT r, int depth, int filled);
    void Ellipse(RECT r, int filled);
    // item is the key of the cached copy, together with the size in pixels; 0 draws straight from
    // the DIB.
    void Dib(RECT r, HGMEM dib, int item);
    // The width is in device pixels, and a value below 1 is taken as 1.
    void UsePen(int style, int width, COLORREF colour);
    void UsePen(LOGPEN desc);
    // The caller keeps ownership and gives the pen up through DeleteOwnPen, which takes it out of
    // the context before deleting it.
    void UsePen(HPEN pen);
    void UseHalfPtPen();
    void UseOnePtPen();
    void DeleteOwnPen(HPEN* pen);
    void UseBrush(LOGBRUSH desc);
    void UseBrush(HBRUSH brush);
    void DeleteOwnBrush(HBRUSH* brush);
    void SetBkColor(COLORREF colour);
    void SetBkMode(int mode);

    // Fonts and text.
    void SetFont(int sysFace, int sizeTw, int bold, int italic, int underline, COLORREF colour,
                 int lineHeight, int isBase);
    void SaveFont(int* sysFace, int* sizeTw, int* bold, int* italic, int* underline,
                  COLORREF* colour, int* lineHeight);
    void SetPixLF(int height);
    int GetPixLF();
    void SetAngle(int tenths);
    void SelectFontToHdc();
    int FileToSysFace(int fileFace, int arialForFirst);
    int TextWrap(const char* text, TEXTWRAP** wrap, POINT* extent, int width, int align,
                 int leftIndent, int firstIndent, int rightIndent, int* widestWord,
                 int* minOverflow, int* words);
    int TextLineWrap(const char* text, LINEWRAP* line, int* widestWord);
    int TextLineLen(const char* text);
    void TruncateAnsiAtLine(char* text, TEXTWRAP* wrap, int width, int line, const char* suffix);
    void TextLineOut(const char* text, LINEWRAP line, POINT at);
    int TextOutA(const char* text, POINT at, int align);
    int TextOutVert(const char* text, POINT at, int align);
    int TextOutAngled(const char* text, POINT at, int tenths);
    void TextOutA(const char* text, TEXTWRAP* wrap, POINT at, int width, int align, int leftIndent,
                  int firstIndent, int rightIndent);
    void TextOutA(const char* text, TEXTWRAP* wrap, POINT at, int first, int last);

    // Internal steps shared by the members.
    MORVELL_UTIL* Util();
    int Realise(uint16_t src); // the pending pen and brush; 0 on success
    int SelectFont(uint16_t src);
    int MeasureWidths(uint16_t src);
    int ApplyCode(const char* p, int* len);
    int DrawLine(const char* text, LINEWRAP line, POINT at, int target, int angle);
    int MeasureLine(const char* text, int limitTw, int first, LINEWRAP* line, int* widest,
                    int* minOverflow, int* words);
};

// The reader of PCX files of one bit per pixel.
struct VELLCORE_API mvPCX {
    P_MORVELL_UTIL utilHolder;
    void* file; // a pbase::File
    int32_t planes;
    int32_t bytesPerLine;
    int32_t xmin;
    int32_t xmaxPlus1;
    int32_t height;
    int32_t bufCount;
    int32_t bufPos;
    int32_t repeat;
    uint8_t buffer[31];
    uint8_t runByte; // the byte the current run repeats

    int Start(MORVELL_UTIL* util, void* file);
    int GetByte();
    int FileRead(void** dib);
};

// The reader of bilevel TIFF files.
struct VELLCORE_API mvTIFF {
    P_MORVELL_UTIL utilHolder;
    void* file; // a pbase::File
    int32_t littleEndian;
    int32_t width;
    int32_t height;
    int16_t compression;
    int32_t photometric;
    int32_t stripOffsetsPos;
    int32_t stripOffsetsType;
    int32_t stripCountsPos;
    int32_t stripCountsType;
    int32_t rowsPerStrip;
    int32_t strips;
    uint16_t largestStrip;
    int32_t xResolution, yResolution;
    int32_t resolutionUnit;

    int Start(MORVELL_UTIL* util, void* file);
    double GetTIFFValue(int type, unsigned char* bytes, int* result);
    int FileRead(void** dib);
};

#pragma pack(pop)

VELLCORE_API int IsTileOnPage(int pageCode, int page);
VELLCORE_API int CreateDib(MORVELL_UTIL* util, PRINTPAINT** painter, DOCRECT area, int dpi,
                           int colour);
VELLCORE_API void EndDib(PRINTPAINT** painter, int rle, void** bits, long* bitsSize,
                         BITMAPINFO** info, int* infoSize);
// points needs room for five entries, as the first corner is repeated at the end to close the
// figure.
VELLCORE_API void RectToPoly(POINT* points, RECT r);
VELLCORE_API int Create(MORVELL_UTIL* util, RPT_FILLS** fills, const char* iniFile);

// The shared drawing objects.
VELLCORE_API extern int GDIx_xcScreenColors, GDIx_xwInch, GDIx_xhInch, GDIx_pixLogicalX,
    GDIx_pixLogicalY, GDIx_xwLine, GDIx_xwScreen, GDIx_xhScreen, GDIx_xwCursor, GDIx_xhCursor,
    GDIx_nHotFrameWd, GDIx_nHotFrameHt;
// GDIx_SysColorChange deletes and remakes the button face, window and window text brushes and the
// pens in system colours, so read these variables at each use instead of keeping a copy of a
// handle.
VELLCORE_API extern HBRUSH GDIx_hbrLtGray, GDIx_hbrDkGray, GDIx_hbrGrDkGray, GDIx_hbrGrLtGray,
    GDIx_hbrHotTile, GDIx_hbrUnselIns, GDIx_hbrMove, GDIx_hbrBtnFace, GDIx_hbrWindow,
    GDIx_hbrWindowText, GDIx_hbrApp, GDIx_hbrDlg;
VELLCORE_API extern HPEN GDIx_hpenLtGray, GDIx_hpenDkGray, GDIx_hpenUnselTile, GDIx_hpenDrag,
    GDIx_hpenIns, GDIx_hpenSelect, GDIx_hpenBtnFace, GDIx_hpenBtnHighlight, GDIx_hpenBtnShadow,
    GDIx_hpenBtnText, GDIx_hpenWindow, GDIx_hpenWindowFrame, GDIx_hpenWindowText,
    GDIx_hpen3DDkShadow, GDIx_hpen3DShadow, GDIx_hpen3DLight, GDIx_hpen3DHilight;
VELLCORE_API extern HBITMAP GDIx_hbmpApp, GDIx_hbmpDlg;
VELLCORE_API extern HCURSOR GDIx_hcurMove, GDIx_hcurSizeH, GDIx_hcurSizeV;

VELLCORE_API COLORREF GDIx_GetSysColor(int index);
VELLCORE_API void GDIx_SysColorChange();
// Draws n nested one-step frames inward from the edge of r and leaves r itself unchanged.
VELLCORE_API void GDIx_BevelRect(HDC dc, RECT* r, HPEN light, HPEN dark, int n);
VELLCORE_API void GDIx_ShrinkRect(RECT* r, int n);
// A non-zero colourOnly remakes just the objects in system colours, which needs the screen
// measures of an earlier full call.
VELLCORE_API void GDIx_CreateObjects(int colourOnly);
VELLCORE_API void GDIx_DeleteObjects(int colourOnly);
