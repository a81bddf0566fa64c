// The page flow of a questionnaire: its body tiles placed row by row down
// the columns of their column sections and onto pages, tiles beside each
// other on one line, rows aligned, handles and keyed-entry line codes given,
// and the parts of the view that changed invalidated. A flow restarts at the
// first tile with pending work (or the start of its row), so that an edit
// near the end of a long questionnaire re-flows only the tail.
//
// Page geometry by medium: paper pages run from the top margin to the paper
// height less the bottom margin; kiosk screens start below the border and
// top margin and end (entry style 6 only) at the frame height; web pages are
// one long page from 1080 twips, a paged survey's pages come from its page
// list and start below the web page header.
//
// Errors: 0x3B for the flow, 0x52 for the column span.
#pragma once

#include <cstdint>
#include <vector>

#include "project/doc.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

// View flags of a document that the flow keeps.
enum : uint16_t {
    DOC_VIEW_LIVE = 0x20,     // the view shows the document and wants invalidation
    DOC_VIEW_REZOOM = 0x80,   // apply the zoom again after the next layout
    DOC_VIEW_DUP_QST = 0x100, // a question or grid is shown by more than one tile
    // The user cancelled the document's layout: it waits, marked to be laid
    // out, until it is asked for again (Fmt_LayoutAsked).
    DOC_VIEW_LAYOUT_CANCELLED = 0x1000,
};

// Document-list state bit 5: a page list was made during a pass; the pass
// runs again.
constexpr uint16_t DOCLIST_STATE_FORMAT_AGAIN = 1u << 5;

// The saved head of one tile (what the flow end compares with).
struct FLOW_SAVED_TILE {
    TILE_POS pos;
    uint16_t flags;
};

// What the flow start hands to the loop.
struct FLOW_STATE {
    int restart; // first tile to place (beyond the last: nothing to place)
    int page;
    int32_t y;
    int32_t sectionTop;
    int32_t lowest;
    int column;
    int section;
    int columns;
};

// Left and right edges of column `column` (0 the whole text width) of section
// `section` on a page; right is never below left. 0 or an error code.
int Fmt_GetColumnSpan(const DOCUMENT* d, int section, int page, int column, int32_t* left,
                      int32_t* right);
// The column count of section n of a document (1 for section 0 or a number
// that names no section).
int Fmt_SectionColumns(const DOCUMENT* d, int section);
// True when a tile of the list has pending-update flags (a report list is
// also checked against its report-on step once reports are laid out).
bool TileList_NeedsLayout(const TILE_LIST* list);

// Flows the body list when tile a (the last when a is 0 or out of range)
// has pending work; returns the page count reached, or the stored one.
// invalidated (may be null: nothing is invalidated) becomes 1 when part of
// the view was invalidated.
int Qstnr_Paginate(TILE_LIST* list, PRINTPAINT* painter, int a, int doc, int* invalidated);
// The two halves around the flow loop. saved must be empty on entry. The
// end invalidates what moved when invalidate is set and the view is live;
// it answers 1 when it invalidated something.
int Qstnr_FlowBegin(TILE_LIST* list, int a, DOCUMENT* d, std::vector<FLOW_SAVED_TILE>* saved,
                    FLOW_STATE* out);
int Qstnr_FlowEnd(TILE_LIST* list, DOCUMENT* d, const std::vector<FLOW_SAVED_TILE>& saved,
                  int restart, int invalidate);

// Tells the managers that document doc's layout changes (the item notice
// of kind 0x20000). Laying a document out is no change of the project: a
// project without changes stays without them.
void Fmt_NotifyLayoutChanged(int doc);

// Keyed-entry line code of a tile with a box layout (low byte the line,
// high byte the letter base); 0 for a tile without one.
int Qst_TileLineCode(const TILE_REF* ref);
