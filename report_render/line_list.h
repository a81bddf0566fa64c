// The line list: figures reported as running text (Text figures, the
// form-list Data Table) laid out as items of lines: headings, bulleted
// entries, labelled values and rows of values in columns; broken into
// pages, painted, written as HTML and as plain text.
//
// LINE_LIST (tiles/tile_rcd.h, 12 bytes in the tile; stored form 0 utility
// pointer, 4 flag word, 8 block array, pointers as zeros): flag bit 0 a mode
// the figure renderers keep, bits 1-5 block count, bits 6-7 kept when
// detaching. Behind it, in sized heap blocks, an array of LINE_BLOCK (the
// operations use the first) with its items and page breaks.
//
// Item texts are formatted text. An item with a label or several columns
// holds its parts back to back, each zero-terminated: for every line, for
// every column, the label part (when the item has a label width) and the
// text part.
//
// An item of kind 3 holds no text: its text is read when it is painted or
// written out, from the block's source (the written answers of a figure,
// kept as the forms and places they came from): its entries first to
// first + count - 1, joined by " ... ". Its wrap list is kept as for a text
// it owned. So a figure listing a million answers keeps no copy of them.
#pragma once

#include <cstdint>
#include <string>

#include "tiles/tile_rcd.h"
#include "util/textwrap.h"

struct PRINTPAINT;
struct TXSTY_RCD;
struct TILE_REF;
struct DOCUMENT;
struct WEB_OUT;
struct VSTR;

#pragma pack(push, 4)

struct LINE_ITEM {
    uint32_t flags; // LINEITEM_ bits
    char* text;
    TEXTWRAP* wrap; // the text wrapped at the item's text width, or null
    int32_t lines;
    uint16_t indent;
    uint16_t labelWidth; // 0: no label
    int32_t first;       // kind 3: its first entry of the source (from 0)
    int32_t count;       // and their number
};

// Page n (from 1) of the list starts at item number item (1-based), at its
// line line (1-based).
struct LINE_BREAK {
    int32_t item;
    int32_t line;
};

struct LINE_SOURCE;

struct LINE_BLOCK {
    int32_t key; // layout key of the figure's layout cache
    int32_t itemCount;
    LINE_ITEM* items;
    int32_t breakCount;
    LINE_BREAK* breaks;
    LINE_SOURCE* source; // the texts of its items of kind 3 (owned), or null
};

#pragma pack(pop)

enum : uint32_t {
    LINEITEM_KIND = 7u, // 0 blank, 1 text held elsewhere, 2 owned text, 3 read from the source
    LINEITEM_ALIGN = 3u << 3,
    LINEITEM_LABEL_ALIGN = 3u << 5,
    LINEITEM_BULLET = 1u << 7,
    LINEITEM_KEEP = 7u << 9, // keep with the next 0..7 items
    LINEITEM_GAP = 1u << 12, // HTML: a gap cell as wide as the font between columns
    LINEITEM_COLUMNS = 0xFu << 13,
    LINEITEM_BLANKS = 7u << 17, // blank lines before the item
    LINEITEM_LEADERS = 1u << 20,
};
inline int LineItem_Kind(const LINE_ITEM& i) {
    return int(i.flags & 7);
}
inline int LineItem_Columns(const LINE_ITEM& i) {
    const int n = int((i.flags >> 13) & 0xF);
    return n < 1 ? 1 : n;
}
inline int LineItem_Blanks(const LINE_ITEM& i) {
    return int((i.flags >> 17) & 7);
}

void LineList_Encode(const LINE_LIST& l, uint8_t* out); // 12 bytes
void LineList_Decode(const uint8_t* in, LINE_LIST& l);  // pointer null, block count 0
int LineList_BlockCount(const LINE_LIST* l);
LINE_BLOCK* LineList_Block(const LINE_LIST* l); // the first block, or null

void LineList_Init(LINE_LIST* l);
// As LineList_Init, then one empty block (what the layout cache gives a
// list that it keeps).
void LineList_InitBlock(LINE_LIST* l);
void LineList_Reset(LINE_LIST* l, int mode);
void LineList_Free(LINE_LIST* l);
void LineList_FreeBlock(LINE_BLOCK* b);
void FigDraw_DetachRows(LINE_LIST* l);
void LineList_Copy(const LINE_LIST* src, LINE_LIST* dst, int deep);
void LineList_CopyBlock(const LINE_BLOCK* src, LINE_BLOCK* dst);
// Takes the item in (its text and wrap list pass to the list).
void LineList_Append(LINE_LIST* l, LINE_ITEM* item);
// Rebuilds the page breaks; 1, or 0 when the first item must start on a
// later page. *usedLast: the height used on the last page.
int LineList_Paginate(LINE_LIST* l, int lineHeight, int pageHeight, int usedFirst, int* usedLast,
                      int splitFreely);
int LineList_Paint(LINE_LIST* l, PRINTPAINT* pp, const TXSTY_RCD* style, const TILE_REF* ref,
                   DOCUMENT* doc);
int LineList_WriteHtml(LINE_LIST* l, WEB_OUT* out, const TXSTY_RCD* style, const TILE_REF* ref,
                       DOCUMENT* doc, int level);
void LineList_WriteText(LINE_LIST* l, VSTR* text);

// The whole text of item n (from 0): its own, or read from the source into
// *buf; null for none.
const char* LineList_ItemText(LINE_BLOCK* b, const LINE_ITEM& it, std::string* buf);
// Lines from to to (1-based) of a wrapped item: *text and *wrap such that
// line 1 of *wrap is the item's line from; an item of kind 3 reads them into
// *buf and *part (freed by the caller with LineList_FreeWrap), any other
// gives its own text and wrap. False when none can be given.
bool LineList_ItemLines(LINE_BLOCK* b, const LINE_ITEM& it, int from, int to, std::string* buf,
                        TEXTWRAP** part, const char** text, TEXTWRAP** wrap);
void LineList_FreeWrap(TEXTWRAP** wrap);

struct ANS_LISTING;
// The block's source, made on first use (null on a failure).
LINE_SOURCE* LineList_Source(LINE_BLOCK* b);
// Takes a reader (Tally_ListingReader) for the entries added after it; its
// number, -1 on a failure (the reader is then ended).
int LineSource_AddReader(LINE_SOURCE* s, ANS_LISTING* reader);
// Adds an entry read by the reader from place k of the form, length bytes
// long; its number (from 0).
int32_t LineSource_Add(LINE_SOURCE* s, int reader, int form, int k, int32_t length);
int32_t LineSource_Count(const LINE_SOURCE* s);
// What one listing gave: its entries first to first + count - 1, the widest
// answer's width on one line, the listing's result.
struct LINE_LISTED {
    int32_t question, first, count, widest, result;
    int64_t ink; // the widths of the answers' characters other than spaces, each less one
    bool plain;  // no answer holds a formatting code
};
void LineSource_AddListed(LINE_SOURCE* s, const LINE_LISTED& listed);
// The next listing kept from an earlier try of the same layout, when it is of
// the question; the kept ones are dropped at the first that is not.
bool LineSource_NextKept(LINE_SOURCE* s, int question, LINE_LISTED* out);
// The block's source taken out (null for none), and put in again with its
// listings to be taken from the first.
LINE_SOURCE* LineList_TakeSource(LINE_BLOCK* b);
void LineList_KeepSource(LINE_BLOCK* b, LINE_SOURCE* s);
int32_t LineSource_Length(const LINE_SOURCE* s, int32_t n);
// Appends entry n's text to *out, exactly as long as it was when added (an
// answer changed since is cut or padded with spaces to that length).
void LineSource_Read(LINE_SOURCE* s, int32_t n, std::string* out);
// The separator of the entries of one item.
constexpr const char* kLineSourceSeparator = " ... ";
constexpr int kLineSourceSeparatorLen = 5;

void LineItem_Init(LINE_ITEM* i, int kind);
void LineItem_Free(LINE_ITEM* i);
void LineItem_AppendPart(LINE_ITEM* i, const char* text, int* pos, int last);
