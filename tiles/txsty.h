// Text styles: the project's list of named styles (face, size in twips, bold,
// italic, underline, colour) to which tiles, questions, answer areas and
// report parts refer by 1-based number. Styles 1..fixed are built in (12 in
// current projects) and can be neither deleted nor moved; at most 120 styles.
//
// Stored forms (little-endian):
//  TXSTY_RCD, 28 bytes: 0 utility pointer, 4 name (text block), 8 file face
//    (1-based, signed), 10 size in twips, 12 flags (bit 0 bold, 1 italic,
//    2 underline), 16 colour (COLORREF), 20 line height, 22 ascent,
//    24 unused.
//  TXSTY_LIST header, 68 bytes: 0 utility pointer, 4 count, 6 fixed count,
//    8 style block, 12 header style -2, 40 header style -3.
// Pointers are written as 4 zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/morvell_util.h"

#pragma pack(push, 4)

struct TXSTY_RCD {
    P_MORVELL_UTIL util;
    char* name; // sized heap string, owned by the record
    int16_t face;
    int16_t size;
    uint32_t flags;
    uint32_t colour;
    int16_t lineHeight;
    int16_t ascent;
    uint32_t unused24;
};

struct TXSTY_LIST {
    P_MORVELL_UTIL util;
    int16_t count;
    int16_t fixed;
    TXSTY_RCD* styles; // count records
    TXSTY_RCD header2; // style -2
    TXSTY_RCD header3; // style -3
};

#pragma pack(pop)

enum : uint32_t { TXSTY_BOLD = 1, TXSTY_ITALIC = 2, TXSTY_UNDERLINE = 4, TXSTY_ATTRS = 7 };
enum : int { TXSTY_MAX = 120, TXSTY_BUILTIN = 12 };
enum : size_t { TXSTY_RCD_SIZE = 28, TXSTY_LIST_SIZE = 68, TXSTY_OLD_RCD_SIZE = 46 };

void TxSty_EncodeRcd(const TXSTY_RCD& r, uint8_t* out);
void TxSty_DecodeRcd(const uint8_t* in, TXSTY_RCD& r);
void TxSty_EncodeListHeader(const TXSTY_LIST& l, uint8_t* out);
void TxSty_DecodeListHeader(const uint8_t* in, TXSTY_LIST& l);

// A logical font as the measuring code needs it (the LOGFONT of the system).
struct TXSTY_LOGFONT {
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
};

class TILE_RCDIO;

// What text styles need of the painting state of the utility library: the
// document's file-face table and font measuring on the screen's context.
class TXSTY_FONTS {
public:
    virtual ~TXSTY_FONTS() = default;
    // Resets the table: entry 1 "Best Sans Serif", entry 2 "Best Serif".
    virtual void OnNewFileFaces() = 0;
    // The 1-based face number of a name (-1: any pitch or charset), added
    // when unknown; 0 on failure.
    virtual int GetFileFaceNumber(const char* name, int pitchFamily, int charSet) = 0;
    // The face number for a face name of an older document, 1 when unknown.
    virtual int GetFileFaceFor20(const char* name) = 0;
    // Name, pitch-and-family and charset of face n (-1: "MS Sans Serif", 34, 0).
    virtual const char* GetFileFaceName(int face) = 0;
    virtual int GetFileFacePitchFamily(int face) = 0;
    virtual int GetFileFaceCharSet(int face) = 0;
    // The table in a record file: a 2-byte count, then a block of 34-byte
    // entries; file result codes.
    virtual int WriteFileFaces(TILE_RCDIO& io, uint32_t* checksum) = 0;
    virtual int ReadFileFaces(TILE_RCDIO& io, uint32_t* checksum) = 0;
    // The outline text metrics of a font (height in the font's own units,
    // negative for the character height): 0, or non-zero when the font cannot
    // be made or measured.
    virtual int MeasureFont(const TXSTY_LOGFONT& lf, int* height, int* externalLeading,
                            int* ascent) = 0;
};

// The painter (PRINTPAINT of the utility library) as text styles use it.
class TXSTY_PAINTER {
public:
    virtual ~TXSTY_PAINTER() = default;
    virtual void SetFont(int sysFace, int size, int bold, int italic, int underline,
                         uint32_t colour, int lineHeight, int baseFont) = 0;
    // The system face of a file face; with the flag, Arial stands in for face 1.
    virtual int FileToSysFace(int fileFace, int arialForFace1) = 0;
    // Wraps a formatted text at width twips into wrap: the widest line, the
    // number of lines and of words; 1 when the text cannot be wrapped.
    virtual int TextWrap(const char* text, void* wrap, int width, int* extentWidth, int* lines,
                         int* words) = 0;
    // Width in twips of the text's first line, -1 on failure.
    virtual int TextLineLen(const char* text) = 0;
};

// Record-file operations of the utility library that the section code uses
// (sized records, size-prefixed blocks, checksums), on one open file.
class TILE_RCDIO {
public:
    virtual ~TILE_RCDIO() = default;
    virtual int Revision() const = 0;
    virtual int ReadSized(void* buf, int* len, int max, uint32_t* checksum) = 0;
    virtual int WriteSized(const void* data, int len, uint32_t* checksum) = 0;
    // Reads a block into the holder (resized; an empty block leaves it null).
    virtual int ReadBlock(void** holder, uint32_t* checksum) = 0;
    virtual int WriteBlock(const void* block, uint32_t* checksum) = 0;
    virtual int ReadBytes(void* buf, int n, uint32_t* checksum) = 0;
    virtual int WriteBytes(const void* data, int n, uint32_t* checksum) = 0;
    virtual int ReadCS(uint32_t expected) = 0;
    virtual int WriteCS(uint32_t checksum) = 0;
    // The position in the file, for progress; -1 when not known.
    virtual int64_t Position() const { return -1; }
};

// Text styles broadcast their renumbering and changes to the project (item
// kind 2), ask it whether a style is in use, check the object limit of the
// project's styles and travel in the full private clipboard format.
// The fonts the styles measure with (null: the utility object's,
// TxSty_UtilFonts).
void TxSty_SetFonts(TXSTY_FONTS* fonts);

// The fonts of the utility library: the registered utility object's file-face
// table, and metrics from the font files of the drawing layer. A face that no
// installed family draws (such as "Best Sans Serif") is measured as the font
// mapper would draw it: by its pitch and family, in the Arial, Times New Roman
// or Courier New family.
TXSTY_FONTS* TxSty_UtilFonts();

struct PRINTPAINT;
// The utility library's painter as a TXSTY_PAINTER; the wrap argument of its
// TextWrap is the painter's TEXTWRAP** holder.
class TXSTY_PRINTPAINT : public TXSTY_PAINTER {
public:
    explicit TXSTY_PRINTPAINT(PRINTPAINT* painter) : pp_(painter) {}
    void SetFont(int sysFace, int size, int bold, int italic, int underline, uint32_t colour,
                 int lineHeight, int baseFont) override;
    int FileToSysFace(int fileFace, int arialForFace1) override;
    int TextWrap(const char* text, void* wrap, int width, int* extentWidth, int* lines,
                 int* words) override;
    int TextLineLen(const char* text) override;

private:
    PRINTPAINT* pp_;
};

// ---- List and records ----
void TxSty_InitRcd(TXSTY_RCD* r);
void TxSty_FreeRcd(TXSTY_RCD* r);
void TxSty_NewList(TXSTY_LIST** out);
void TxSty_FreeList(TXSTY_LIST** holder);
void TxSty_CopyList(const TXSTY_LIST* list, TXSTY_LIST** out);
void TxSty_AddDefaults(TXSTY_LIST* list, int unused, int fromFixed);
int TxSty_Insert(TXSTY_LIST* list, TXSTY_RCD* style, int at);
void TxSty_Delete(TXSTY_LIST* list, int n);
void TxSty_Move(TXSTY_LIST* list, int to, int from);
void TxSty_CopyRcd(const TXSTY_LIST* list, TXSTY_RCD* out, int n);
void TxSty_ReplaceRcd(TXSTY_LIST* list, const TXSTY_RCD* rec, int n);
const char* TxSty_GetName(const TXSTY_LIST* list, int n);
TXSTY_RCD* TxSty_GetRcd(const TXSTY_LIST* list, int n);
int TxSty_SameFont(const TXSTY_LIST* list, const TXSTY_RCD* a, const TXSTY_RCD* b);

// ---- Fonts and measuring ----
void TxSty_MakeLogFont(const TXSTY_RCD* style, TXSTY_LOGFONT* lf);
void TxSty_CalcMetrics(TXSTY_RCD* style);
int TxSty_GetLineHeight(const TXSTY_LIST* list, int n);
void TxSty_SelectFont(const TXSTY_RCD* style, TXSTY_PAINTER* painter);
void TxSty_SelectFontByIndex(const TXSTY_LIST* list, TXSTY_PAINTER* painter, int n);
// The narrowest width at which text takes at most lines lines: with lines 1
// the text's one-line width (32767 when it cannot be wrapped) and its words;
// with more, a halving search from width down to a step below precision.
// wrap is the painter's wrap holder.
int TxSty_FitWrapWidth(const TXSTY_RCD* style, TXSTY_PAINTER* painter, void* wrap, const char* text,
                       int lines, int* width, int* words, int precision);
// Shortens text with "..." until it fits width in lines lines: kept is the
// number of characters kept (0 when the whole text fits), usedWidth its
// width; a width narrower than one character and "..." widens to it.
void TxSty_FitEllipsis(const TXSTY_RCD* style, TXSTY_PAINTER* painter, void* wrap, const char* text,
                       int* width, int lines, int* kept, int* usedWidth);
int TxSty_TwipsToHtmlSize(int size);
int TxSty_HtmlSizeOf(const TXSTY_RCD* style);
int TxSty_TwipsToPixels(int size);

// Rich-edit controls (the utility library's loader and unloader of formatted
// text, relative to a base format), installed by the user interface.
struct TXSTY_RICHEDIT {
    int (*load)(int face, void* facePrefs, int size, int bold, int italic, int underline,
                uint32_t colour, const char* text, void* control);
    int (*unload)(int face, void* facePrefs, int size, int bold, int italic, int underline,
                  uint32_t colour, char* buffer, int bufSize, int flag, void* control);
};
void TxSty_SetRichEdit(const TXSTY_RICHEDIT* ops);
// Loads text into (or unloads it from) a control with style n as the base
// format; n = -1: face -1, 180 twips, no attributes, colour 0. Another n
// without a style: 0xD005. The loader's result, 0 without one.
int TxSty_LoadRichEdit(const TXSTY_LIST* list, int n, void* facePrefs, const char* text,
                       void* control);
int TxSty_UnloadRichEdit(const TXSTY_LIST* list, int n, void* facePrefs, char* buffer, int size,
                         int flag, void* control);

// ---- File section ----
// Writes the current section; a file result code.
int TxSty_WriteSection(const TXSTY_LIST* list, TILE_RCDIO& io);
// Makes a new list in the holder and reads the section of the file's
// revision into it: 0, 3 for a malformed section, or a file result code.
// oldTitles reports that style 10 or 11 of an older file had a preset code.
int TxSty_ReadSection(TILE_RCDIO& io, TXSTY_LIST** holder, int* oldTitles);

// ---- Clipboard ----
// The cursor advances over what was written or read; a read never passes end.
int TxSty_ClipSize(const TXSTY_LIST* list, unsigned format, int n);
void TxSty_ToClip(const TXSTY_LIST* list, unsigned format, uint8_t** cursor, int n);
int TxSty_FromClip(TXSTY_LIST* list, unsigned format, const uint8_t** cursor, const uint8_t* end,
                   int at, int mode, char* msg);

// ---- Dialog working record ----
// Properties of the text-style dialog (bit numbers of the mask).
enum : int {
    TXSTY_PROP_NAME = 1,
    TXSTY_PROP_FACE = 2,
    TXSTY_PROP_SIZE = 3,
    TXSTY_PROP_BOLD = 4,
    TXSTY_PROP_ITALIC = 5,
    TXSTY_PROP_UNDERLINE = 6,
    TXSTY_PROP_DIALOG = 8,
    TXSTY_PROP_COLOUR = 9,
};
struct TXSTY_EDIT {
    TXSTY_RCD style;   // working copy
    uint32_t propMask; // bit p: property p can be edited
    int16_t target;    // the style number edited or made
    int16_t isNew;
};
int TxSty_EditBegin(const TXSTY_LIST* list, TXSTY_EDIT** out, int* mode, int n, int qstnrSettings);
int TxSty_EditValidate(const TXSTY_LIST* list, const TXSTY_EDIT* edit);
void TxSty_EditApply(TXSTY_LIST* list, const TXSTY_EDIT* edit);
void TxSty_EditCommit(TXSTY_LIST* list, TXSTY_EDIT** holder);
void TxSty_EditFree(TXSTY_LIST* list, TXSTY_EDIT** holder);

// ---- Conversion of older projects ----
struct TILE_LIST;
// For an older file whose style 10 or 11 carried a preset code: every tile of
// the given questionnaire bodies that uses style 10 or 11 moves to another
// (an in-line graphic's text to 3, a question's text to 1, its answer labels
// to 2), then the old styles 10 and 11 are deleted unless still in use, and
// the fixed count shrinks by the number of styles deleted.
void TxSty_DropOldTitleStyles(TXSTY_LIST* list, TILE_LIST* const* bodies, int nBodies);

// ---- Object tree ----
// "%d: " and the style's name; for n = count + 1 "Add New Text Style".
void TxSty_TreeLabel(const TXSTY_LIST* list, int n, char* out, int size);

// The "Text Styles" branch of the object tree as the styles fill it; the
// tree control of the user interface satisfies it.
class TXSTY_TREE {
public:
    virtual ~TXSTY_TREE() = default;
    virtual int ChildCount(void* parent) = 0;
    virtual void* Child(void* parent, int index) = 0; // 0-based
    virtual const char* Label(void* item) = 0;
    virtual void SetLabel(void* item, const char* text) = 0;
    virtual void SetImage(void* item, int image) = 0; // also when selected
    virtual void SetData(void* item, uint32_t data) = 0;
    virtual void* Append(void* parent, const char* text) = 0;
    virtual void Delete(void* item) = 0;
};
// What the branch needs of the document list: the stale mark of the tree's
// in-use marks, the object kinds changed since the tree was built, and
// whether the current selection uses an item.
struct TXSTY_TREE_STATE {
    void* docList;
    void (*markTreeStale)(void* docList);
    uint32_t (*changedKinds)(void* docList);
    int (*isItemUsedBySel)(void* docList, int kind, int n);
};
// inUse holds bit n for style n (at least 16 bytes); it is brought up to date
// and a change marks the tree stale. The branch is rebuilt under parent when
// the text styles are among the changed kinds.
void TxSty_FillObjTree(const TXSTY_LIST* list, TXSTY_TREE* tree, void* parent, uint8_t* inUse,
                       const TXSTY_TREE_STATE* state);
