/*
 * Creates, frees, copies, writes and reads one document of a project, either a questionnaire or a
 * report, together with the blocks its DOCUMENT record owns. The stored layouts are described once
 * by the Fields templates; Doc_Write puts out the header and then a fixed sequence of blocks, and
 * Doc_Read takes them back in that same sequence, converting older content on the way. Doc_ReadOld
 * serves the earlier format by laying an old record over a freshly made default document.
 * Initialising, reading and copying overwrite the target record without freeing it, so it must own
 * nothing when it is handed in. Errors travel both as result codes and as an error pending in the
 * shared utility, which later steps test before they go on.
 */
#include "project/doc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/ui/seam.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/kiosk.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "report/fillset.h"
#include "tiles/skip_check.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_file.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_move.h"
#include "tiles/tile_old.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rcd.h"
#include "report/rpton.h"
#include "tiles/textblock.h"
#include "util/hook_call.h"

using namespace projutil;
using pbase::LoadI16;
using pbase::LoadI32;
using pbase::LoadU16;
using pbase::LoadU32;
using pbase::StoreI16;
using pbase::StoreI32;
using pbase::StoreU16;
using pbase::StoreU32;

namespace {

// One code per entry point, handed to Refuse, Fail and Leave so that an error carries the place it
// came from. An entry point starts with Refuse and, when that says so, returns the top error
// without touching the document. A new entry point needs a code of its own here.
enum : uint16_t {
    kSrcInit = 0x5257,
    kSrcFonts = 0x5258,
    kSrcFree = 0x5226,
    kSrcCopy = 0x5227,
    kSrcWrite = 0x5256,
    kSrcRead = 0x525F,
    kSrcFixMarks = 0xD142,
    kSrcNewWeb = 0x533B,
    kSrcNewKiosk = 0x5339,
    kSrcPrinter = 0x34C2,
    kSrcReadOld = 0x5261,
};

MORVELL_UTIL* U() {
    return DocSet_Util();
}

const DOC_PAPER kPaper[DOC_PAPER_ROWS] = {
    {1, 12240, 15840, "Letter, 8.5 x 11 inch"},
    {5, 12240, 20160, "Legal, 8.5 x 14 inch"},
    {9, 11906, 16838, "A4, 210 x 297 mm"},
    {7, 10800, 15120, "Executive, 7.5 x 10.5 inch"},
    {3, 15840, 24480, "Tabloid, 11 x 17 inch"},
    {4, 24480, 15840, "Ledger, 17 x 11 inch"},
    {8, 16838, 23811, "A3, 297 x 420 mm"},
    {11, 8391, 11906, "A5, 148 x 210 mm"},
    {12, 14173, 20069, "B4, 250 x 354mm"},
    {13, 10318, 14570, "B5, 182 x 257 mm"},
    {2, 12240, 15840, "Letter Small 8 1/2 x 11 inch"},
    {6, 7920, 12240, "Statement 5 1/2 x 8 1/2 inch"},
    {10, 11906, 16838, "A4 Small 210 x 297 mm"},
    {14, 12240, 18720, "Folio 8 1/2 x 13 inch"},
    {15, 12189, 15591, "Quarto 215 x 275 mm"},
    {16, 14400, 20160, "10x14 inch"},
    {17, 15840, 24480, "11x17 inch"},
    {18, 12240, 15840, "Note 8 1/2 x 11 inch"},
    {19, 5580, 12780, "Envelope #9 3 7/8 x 8 7/8"},
    {20, 5940, 13680, "Envelope #10 4 1/8 x 9 1/2"},
    {21, 6480, 14940, "Envelope #11 4 1/2 x 10 3/8"},
    {22, 6480, 15840, "Envelope #12 4 \xBE x 11"},
    {23, 7200, 16560, "Envelope #14 5 x 11 1/2"},
    {27, 6236, 12472, "Envelope DL 110 x 220mm"},
    {29, 18369, 25965, "Envelope C3  324 x 458 mm"},
    {30, 12983, 18369, "Envelope C4  229 x 324 mm"},
    {28, 9184, 12983, "Envelope C5 162 x 229 mm"},
    {31, 6463, 9184, "Envelope C6  114 x 162 mm"},
    {32, 6463, 12983, "Envelope C65 114 x 229 mm"},
    {33, 14173, 20013, "Envelope B4  250 x 353 mm"},
    {34, 9978, 14173, "Envelope B5  176 x 250 mm"},
    {35, 9978, 7087, "Envelope B6  176 x 125 mm"},
    {36, 6236, 13039, "Envelope 110 x 230 mm"},
    {37, 5580, 10800, "Envelope Monarch 3.875 x 7.5"},
    {38, 5220, 9360, "6 3/4 Envelope 3 5/8 x 6 1/2"},
    {39, 21420, 15840, "US Std Fanfold 14 7/8 x 11"},
    {40, 12240, 17280, "German Std Fanfold 8.5 x 12"},
    {41, 12240, 18720, "German Legal Fanfold 8.5 x 13"},
};

// Two lead bytes that stand before a third byte in the texts below. As a literal of its own it
// ends the \xD3 escape, so characters that follow can't be taken as more hex digits.
// Doc_FixOldMarks compares document texts with these byte for byte, so changing a byte here
// changes which old headers and footers count as predefined.
#define PTC_VAR "\xFF\xD3"
// The predefined header and footer texts.
const char* const kHdrFtrTexts[8] = {
    "",
    "Page " PTC_VAR "\x01 of " PTC_VAR "\x02",
    "(" PTC_VAR "\x01)",
    PTC_VAR "\x06",
    PTC_VAR "\x07 " PTC_VAR "\x03",
    PTC_VAR "\x08 " PTC_VAR "\x04",
    PTC_VAR "\x09",
    "CONFIDENTIAL",
};

// Set through Doc_SetFramePlacementHook. Doc_Write calls it for a document with a view window; a
// nonzero result means the placement was filled and replaces the stored text in the file.
int (*gFramePlacement)(const DOCUMENT*, DOC_PLACEMENT*) = nullptr;

// Reads a block through an untyped pointer and stores it as the field's type. The field is
// overwritten even when the read fails, and what it held before isn't freed, so it must be empty
// beforehand and the caller stays responsible for it afterwards.
template <typename T> int ReadInto(TILE_RCDIO& io, T** field, uint32_t* cs) {
    void* h = nullptr;
    int rc = io.ReadBlock(&h, cs);
    *field = static_cast<T*>(h);
    return rc;
}

// Reads a block and drops it at once. The read can't be left out: it moves the reader to the next
// block and takes cs through the same steps as a block that is kept.
int SkipBlock(TILE_RCDIO& io, uint32_t* cs) {
    void* h = nullptr;
    int rc = io.ReadBlock(&h, cs);
    FreeBlk(U(), h);
    return rc;
}

// Zeroes the record from viewFlags to its end, so the order of the DOCUMENT members matters: a
// stored field moved behind viewFlags would lose the value just decoded from the header. Nothing
// is freed here.
void ClearInMemory(DOCUMENT* d) {
    std::memset(&d->viewFlags, 0,
                sizeof(DOCUMENT) - offsetof(DOCUMENT, viewFlags)); // after the header fields
}

// A questionnaire read with skip records: its next layout as a paged survey
// turns their tile sources into page sources.
void MarkSkipsRead(DOCUMENT* d) {
    // Both readers call this after the body list is in place. It can't come earlier, because
    // Doc_Read zeroes viewFlags after decoding the header and Doc_ReadOld clears the record
    // through Doc_InitDefaults. Reports and lists without skip slots stay unmarked.
    if (d->body && Tile_ListType(d->body) == TILE_LIST_QST && d->body->skipSlots > 0)
        d->viewFlags |= DOC_VIEW_SKIPS_TO_PAGES;
}

} // namespace

// ---- Paper ----

const DOC_PAPER* Doc_PaperRow(int row) {
    // The argument is a position in the table, not a paper code: row 2 is A4, whose code is 9. Any
    // position outside the table gives null.
    return row >= 0 && row < int(DOC_PAPER_ROWS) ? &kPaper[row] : nullptr;
}

// Turns a paper code into a row: code 9 gives 2 and code 1 gives 0, so 0 is a hit and a miss must
// be tested as negative. The table has no codes 24 to 26, which therefore give -1.
int Doc_FindPaper(int code) {
    for (int i = 0; i < int(DOC_PAPER_ROWS); i++)
        if (kPaper[i].code == code) return i;
    return -1;
}

// The order and width of these calls are the stored layout; inserting or reordering one shifts
// everything behind it. They put paperSize at byte 46, which the size check in Doc_SetPrinterSetup
// and the offsets used by Doc_ReadOld count on.
template <class IO> void Fields(IO& io, DOC_DEVMODE& m) {
    io.Bytes("deviceName", m.deviceName);
    io.U16("specVersion", m.specVersion);
    io.U16("driverVersion", m.driverVersion);
    io.U16("size", m.size);
    io.U16("driverExtra", m.driverExtra);
    io.U32("fields", m.fields);
    io.I16("orientation", m.orientation);
    io.I16("paperSize", m.paperSize);
    io.I16("paperLength", m.paperLength);
    io.I16("paperWidth", m.paperWidth);
    io.I16("scale", m.scale);
    io.I16("copies", m.copies);
    io.Bytes("rest", m.rest);
}

// The record starts zeroed and at most DOC_DEVMODE_SIZE bytes are looked at, so fields a short
// block doesn't reach stay 0 and bytes behind the known layout are ignored. A null block gives a
// record of zeros.
DOC_DEVMODE Doc_DecodeDevMode(const uint8_t* in, size_t size) {
    DOC_DEVMODE m{};
    if (in) pbase::ReadFieldsPrefix(in, std::min<size_t>(size, DOC_DEVMODE_SIZE), m);
    return m;
}

void Doc_EncodeDevMode(const DOC_DEVMODE& m, uint8_t* out) {
    pbase::WriteFields(out, DOC_DEVMODE_SIZE, m);
}

// The length comes from the allocation itself, since nothing else records it; a negative size
// counts as 0. Without a page setup the result is all zeros, so a paperSize of 0 can simply mean
// that there is none.
DOC_DEVMODE Doc_PageSetup(const DOCUMENT* d) {
    if (!d || !d->pageSetup) return DOC_DEVMODE{};
    return Doc_DecodeDevMode(d->pageSetup, size_t(std::max<long>(Size(U(), d->pageSetup), 0)));
}

// Writes into the block that is already there and never resizes it. A block of 48 bytes takes the
// fields up to and including paperSize and loses the rest; in one longer than DOC_DEVMODE_SIZE the
// bytes behind the known fields keep their values. A document without a block is left alone.
void Doc_SetPageSetup(DOCUMENT* d, const DOC_DEVMODE& m) {
    if (!d || !d->pageSetup) return;
    uint8_t whole[DOC_DEVMODE_SIZE];
    Doc_EncodeDevMode(m, whole);
    const long have = Size(U(), d->pageSetup);
    std::memcpy(d->pageSetup, whole, size_t(std::clamp<long>(have, 0, long(sizeof whole))));
}

std::string Doc_DevModeLayouts() {
    return pbase::LayoutText<DOC_DEVMODE>("DOC_DEVMODE (DOCUMENT.pageSetup)", DOC_DEVMODE_SIZE);
}

// Takes over a printer's setup together with the paper size it implies. The result is 0 when
// taken, 1 when the user was told that the paper is not supported (nothing has changed then), and
// otherwise an error code.
int Doc_SetPrinterSetup(DOCUMENT* d, const uint8_t* devmode, int size) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPrinter)) return TopErr(u);
    // The paper code at 46 must be there.
    if (!d || !devmode || size < 48) return Fail(u, kSrcPrinter, 0xD001);
    const DOC_DEVMODE given = Doc_DecodeDevMode(devmode, size_t(size));
    const int code = given.paperSize;
    // Codes 0 and 256 name no paper of the table and are refused without a search. Any other code
    // must have a row, because the paper's width and height are taken from there and not from the
    // printer's own lengths.
    const int row = code == 0 || code == 256 ? -1 : Doc_FindPaper(code);
    if (row < 0) {
        pui::MessageBox(nullptr, "Paper size selection is not supported.", "Print Setup",
                        pui::kMbIconWarning);
        return 1;
    }
    // Orientation 2 swaps the two sides: Letter becomes 15840 wide and 12240 high. Any other
    // value, 0 included, counts as upright.
    const bool landscape = given.orientation == 2;
    d->paperWidth = landscape ? kPaper[row].height : kPaper[row].width;
    d->paperHeight = landscape ? kPaper[row].width : kPaper[row].height;
    // The block is copied in its full given size, so bytes behind the decoded fields survive as
    // well. The old setup is freed only once the new block exists; a failed allocation leaves the
    // document with the setup it had.
    uint8_t* block = AllocBlk<uint8_t>(u, size);
    if (!block) return Leave(u, kSrcPrinter);
    std::memcpy(block, devmode, size_t(size));
    FreeBlk(u, d->pageSetup);
    d->pageSetup = block;
    return 0;
}

// ---- Codecs ----

// The stored layouts, one description each for the reader, the writer and
// the layout listing. The pointer places are zero and a reader leaves the
// record's own (its record starts cleared). The header holds the font
// preferences' counts as the writer had them; the preferences are read from
// their own record. The flag bits above 11 and the reserved word at 218
// are kept in the file as the writer had them and cleared when read. The
// zoom before the last one is kept for the view's anchor: without an anchor
// the view sets it to 0 when it next zooms (an open's first zoom among
// them), and the file holds that. The mark is stored as DOC_MARK whatever
// the record holds, and read as the file has it for the reader to check.
template <class IO> void Fields(IO& io, DOCUMENT& d) {
    // Each four-byte Zero keeps the place of a pointer, so the offsets stay fixed whatever the
    // pointer size of the program. Counted through, bgPicture stands at 216, ownBackground at 220
    // and the mark at 224; Doc_Read relies on these three when it widens an older header.
    io.Zero("util", 4);
    io.UnkeptBits("flags", d.flags, ~uint32_t(0xFFF));
    io.Zero("name", 4);
    io.Zero("pageGraphics", 4);
    io.Zero("body", 4);
    io.I16("owner", d.owner);
    io.I16("language", d.language);
    io.Array("margin", d.margin);
    io.I16("footerDist", d.footerDist);
    io.I16("headerDist", d.headerDist);
    io.I16("firstPage", d.firstPage);
    io.I16("sectionCount", d.sectionCount);
    io.Zero("sections", 4);
    io.Zero("autoNum", 4);
    io.Unkept("faces.bestCount[0]", d.faces.bestCount[0]);
    io.Unkept("faces.bestCount[1]", d.faces.bestCount[1]);
    io.Zero("faces.bestList", 8);
    io.Unkept("faces.targetCount", d.faces.targetCount);
    io.Zero("faces.spare14", 2);
    io.Zero("faces.targetList", 4);
    io.Zero("faces.targetFlags", 4);
    io.Unkept("faces.renderCount", d.faces.renderCount);
    io.Zero("faces.spare26", 2);
    io.Zero("faces.renderAs", 4);
    io.U32("shade", d.shade);
    io.U32("altShade", d.altShade);
    io.Zero("qstnr", 4);
    io.Zero("rpt", 4);
    io.Zero("placement", 4);
    io.Array("hGuides", d.hGuides);
    io.Array("vGuides", d.vGuides);
    io.I32("snapGrid", d.snapGrid);
    io.I32("viewMode", d.viewMode);
    io.I16("zoom", d.zoom);
    // A document that was never shown has anchor[0] at -9999 from Doc_InitDefaultsFor, which is
    // below -2, so its file holds 0 here whatever prevZoom is in memory.
    io.Packed(
        "prevZoom", [&] { return d.anchor[0] < -2 ? int16_t(0) : d.prevZoom; },
        [&](int16_t v) { d.prevZoom = v; });
    io.Array("anchor", d.anchor);
    io.U32("reserved204", d.reserved204);
    io.I16("paperHeight", d.paperHeight);
    io.I16("paperWidth", d.paperWidth);
    io.Zero("pageSetup", 4);
    io.I16("bgPicture", d.bgPicture);
    io.UnkeptBits("reserved218", d.reserved218, uint16_t(0xFFFF));
    io.U32("ownBackground", d.ownBackground);
    io.Packed(
        "mark", [] { return DOC_MARK; }, [&](uint16_t v) { d.mark = v; });
}

// The holder's place is zero in the file because it is an address in memory; both readers set it
// again on the first section.
template <class IO> void Fields(IO& io, COL_SECTION& s) {
    io.Zero("holder", 4);
    io.U16("flags", s.flags);
    io.I16("left", s.left);
    io.I16("right", s.right);
    io.Array("gap", s.gap);
    io.Array("width", s.width);
    io.U16("reserved", s.reserved);
}

void Doc_EncodeHeader(const DOCUMENT& d, uint8_t* o) {
    pbase::WriteFields(o, DOC_HEADER_SIZE, d);
}

// Clears the whole record, not just the stored part, before the fields are filled. Pointers it
// held are lost without being freed.
void Doc_DecodeHeader(const uint8_t* in, DOCUMENT& d) {
    std::memset(&d, 0, sizeof d);
    pbase::ReadFields(in, DOC_HEADER_SIZE, d);
}

void Doc_EncodeSection(const COL_SECTION& s, uint8_t* o) {
    pbase::WriteFields(o, COL_SECTION_SIZE, s);
}

void Doc_DecodeSection(const uint8_t* in, COL_SECTION& s) {
    std::memset(&s, 0, sizeof s);
    pbase::ReadFields(in, COL_SECTION_SIZE, s);
}

std::string Doc_Layouts() {
    return pbase::LayoutText<DOCUMENT>("DOCUMENT (header)", DOC_HEADER_SIZE) +
           pbase::LayoutText<COL_SECTION>("COL_SECTION", COL_SECTION_SIZE);
}

// ---- Tile lists ----

// A questionnaire's skips are repaired before its list is written, gotos
// allowed in a paged survey; a failed repair leaves its error for the writer,
// which then writes nothing.
int Doc_WriteTileList(const TILE_LIST* list, TILE_RCDIO& io, uint32_t*) {
    // The const is cast away because Skip_Check may repair the list in place: writing a
    // questionnaire can change the document in memory. A null list skips the check and is handed
    // on with document number 0.
    auto* l = const_cast<TILE_LIST*>(list);
    const int doc = l ? l->owner : 0;
    if (l && Tile_ListType(l) == TILE_LIST_QST)
        Skip_Check(l, doc, 1, Doc_IsPagedSurveyNum(App_DocList(), doc) ? 1 : 0);
    return Tile_WriteList(l, &io, doc);
}

int Doc_ReadTileList(TILE_LIST** holder, int type, int doc, void* qstStore, TILE_RCDIO& io,
                     uint32_t*) {
    return Tile_ReadList(&io, holder, type, doc, static_cast<QST_STORE*>(qstStore));
}

// The holder is emptied first, so a missing source list is a success with no list, and a caller
// never sees an old pointer in it.
int Doc_CopyTileList(const TILE_LIST* src, TILE_LIST** holder, int ownFigures, int keep) {
    *holder = nullptr;
    if (!src) return 0;
    return Tile_CopyList(const_cast<TILE_LIST*>(src), holder, ownFigures, keep);
}

// The list forms of files below revision 2901: a new list of the type, into
// which the early section is read.
int Doc_ReadOldTileList(TILE_LIST** holder, int type, DOCUMENT* d, int doc, void* qstStore,
                        const DOC_OLD_SOURCES* sources, TILE_RCDIO& io, uint32_t*) {
    // A call that reports no error but leaves no list also counts as a failure, since the next
    // line uses the list. The owner is set before reading, so the list already carries its
    // document's number while the tiles come in. Without sources both extra inputs are null.
    if (Tile_NewList(holder, type) || !*holder) return 1;
    (*holder)->owner = int16_t(doc);
    return Tile_ReadOldList(*holder, &io, type, d, static_cast<QST_STORE*>(qstStore),
                            sources ? sources->rptTiles : nullptr,
                            sources ? sources->graphics : nullptr);
}

int Doc_SkipOldTileList(int type, TILE_RCDIO& io, uint32_t*) {
    return Tile_SkipOldList(&io, type);
}

// ---- New documents ----

int Doc_InitDefaults(DOCUMENT* d, int kind, const char* name) {
    const DOC_LIST* l = App_DocList();
    // With no document list yet, the measure falls back to 1 instead of the inches bit of the
    // number settings.
    return Doc_InitDefaultsFor(d, kind, name, l ? l->intl.numberWord & INTL_INCHES : 1);
}

// Builds a complete empty document: two tile lists, the settings of its kind, the page setup, the
// font preferences and the automatic numbering. Doc_ReadOld uses it as the base it writes old
// values over. Only the questionnaire and report kinds are accepted.
int Doc_InitDefaultsFor(DOCUMENT* d, int kind, const char* name, int measure) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return TopErr(u);
    if (!d) return Fail(u, kSrcInit, 0xD003);
    if (kind != DOC_QSTNR && kind != DOC_RPT) return Fail(u, kSrcInit, 0xD005);
    // Whatever d pointed to is forgotten here, not freed; a document in use must go through
    // Doc_Free first.
    std::memset(d, 0, sizeof *d);
    d->util = u;
    if (name && *name) d->name = DupStr(u, name);
    DOCSET_VIA_V(d->pageGraphics, Tile_NewList(&via_, TILE_LIST_PAGE_GRAPHICS));
    // The document kind serves directly as the type of the body list, so the two sets of numbers
    // have to stay in step.
    if (!Pending(u)) DOCSET_VIA_V(d->body, Tile_NewList(&via_, kind));
    // The kind goes into the low bits of flags. Doc_Free leaves a record of kind 0 alone, so this
    // has to be set before anything can fail and need freeing.
    d->flags = uint32_t(kind) | (1u << 8);
    if (kind == DOC_QSTNR)
        d->qstnr = AllocBlk<QSTNR_SETTINGS>(u, long(sizeof(QSTNR_SETTINGS)));
    else
        d->rpt = AllocBlk<RPT_SETTINGS>(u, long(sizeof(RPT_SETTINGS)));

    // Margins, snap grid, paper code and paper size come from one row of defaults chosen by the
    // measure, which keeps the page setup made below in agreement with paperWidth and paperHeight.
    const DOC_PAPER_DEFAULTS* paper = Doc_GetPaperDefaults(measure);
    for (int i = 0; i < 4; i++)
        d->margin[i] = paper->margin[i];
    d->snapGrid = paper->snapGrid;
    d->footerDist = d->headerDist = DOC_AUTO;
    d->ownBackground = 0xFFFFFF;
    d->shade = 0xFFDFDF;
    d->altShade = 0xDFFBFF;
    d->firstPage = 1;
    d->viewMode = 2;
    d->lastPageViewMode = 2;
    d->fixedPage = -999;
    d->value99 = -99;
    d->scrollPos[0] = d->scrollPos[1] = -9999;
    d->anchor[0] = d->anchor[1] = d->anchor[2] = -9999;
    d->zoom = 3;
    d->drawScale = 1.0f;
    if (d->rpt) Rpt_InitSettings(d->rpt);
    if (d->qstnr) Qstnr_InitSettings(d->qstnr, paper);

    d->pageSetup = AllocBlk<uint8_t>(u, long(DOC_DEVMODE_SIZE));
    if (d->pageSetup) {
        DOC_DEVMODE m = Doc_PageSetup(d);
        m.size = uint16_t(DOC_DEVMODE_SIZE);
        // In a printer setup this mask names the members that are valid. Just the orientation (1,
        // portrait) and the paper size are filled, so just these two are announced.
        m.fields = DM_ORIENTATION | DM_PAPERSIZE;
        m.orientation = 1;
        m.paperSize = int16_t(paper->paperCode);
        Doc_SetPageSetup(d, m);
    }
    d->paperWidth = paper->width;
    d->paperHeight = paper->height;
    if (!Pending(u)) Doc_SetFontDefaults(d, 0, 0, 0);
    if (!Pending(u)) u->UpdateFacePrefs(&d->faces);
    d->autoNum = AllocBlk<AUTONUM>(u, long(sizeof(AUTONUM)));
    if (d->autoNum) Doc_InitAutoNum(d->autoNum, kind);
    // An error code of 0x8000 or more takes the half-built document down again; with a lower one
    // the document is kept as it is, and Leave reports the result either way.
    if (Pending(u) && TopErr(u) >= 0x8000) Doc_Free(d);
    return Leave(u, kSrcInit);
}

// Kind 0 only initialises the preferences, kind 2 adds one list of preferred faces and kind 3 two.
// With add set, the preferences in place are not initialised again and the lists of kind 3 are put
// into them; this is allowed for kind 3 without reset, and ReadQuestionnaire uses it for web
// fonts.
int Doc_SetFontDefaults(DOCUMENT* d, int kind, int reset, int add) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFonts)) return TopErr(u);
    if (!d) return Fail(u, kSrcFonts, 0xD003);
    if (kind != 0 && kind != 2 && kind != 3) return Fail(u, kSrcFonts, 0xD005);
    if (add) {
        if (kind != 3 || reset) return Fail(u, kSrcFonts, 0xD005);
    } else {
        if (reset) d->faces.DeAlloc();
        d->faces.Initialize();
    }
    // Packs three names into 96 bytes, 32 each. The buffer is cleared and at most 31 characters
    // are copied per name, so each one ends in a zero: "Georgia" starts at 0, "Times New Roman" at
    // 32 and "Times" at 64.
    auto names = [](const char* a, const char* b, const char* c, char* out) {
        std::memset(out, 0, 96);
        std::strncpy(out, a, 31);
        std::strncpy(out + 32, b, 31);
        std::strncpy(out + 64, c, 31);
    };
    char buf[96];
    const unsigned char sans[3] = {34, 34, 34}, serif[3] = {18, 18, 18}, cs[3] = {0, 0, 0};
    if (kind == 2) {
        names("Verdana", "Tahoma", "Arial", buf);
        d->faces.SetBest(1, 3, buf, sans, cs);
    } else if (kind == 3) {
        names("Verdana", "Arial", "Helvetica", buf);
        d->faces.SetBest(1, 3, buf, sans, cs);
        names("Georgia", "Times New Roman", "Times", buf);
        d->faces.SetBest(2, 3, buf, serif, cs);
    }
    return Leave(u, kSrcFonts);
}

// ---- Freeing ----

namespace {

// Frees what the settings own before the settings block itself. If that raises an error the block
// is kept and the pointer stays set, so the settings are not lost while parts of them may still be
// allocated.
void FreeQstnr(MORVELL_UTIL* u, QSTNR_SETTINGS** q) {
    if (!*q) return;
    Qstnr_FreeSettings(*q);
    if (!Pending(u)) *q = FreeBlk(u, *q);
}
void FreeRpt(MORVELL_UTIL* u, RPT_SETTINGS** r) {
    if (!*r) return;
    Rpt_FreeSettings(*r);
    if (!Pending(u)) *r = FreeBlk(u, *r);
}

} // namespace

// Frees the blocks a document owns but not the record itself, which belongs to the caller. The
// pointers take the result of the freeing calls, and the plain fields, the kind among them, keep
// their values.
int Doc_Free(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!d) return Fail(u, kSrcFree, 0xD003);
    // A record of kind 0, such as one that was only zeroed, counts as empty and is a success. Its
    // pointers aren't looked at, so a record must have its kind before it is given blocks.
    if (Doc_Kind(d) == 0) return 0;
    d->name = FreeBlk(u, d->name);
    if (d->pageGraphics) DOCSET_VIA_V(d->pageGraphics, Tile_FreeList(&via_));
    if (d->body) DOCSET_VIA_V(d->body, Tile_FreeList(&via_));
    d->sections = FreeBlk(u, d->sections);
    d->autoNum = FreeBlk(u, d->autoNum);
    d->faces.DeAlloc();
    DOCSET_VIA_V(d->qstnr, FreeQstnr(u, &via_));
    DOCSET_VIA_V(d->rpt, FreeRpt(u, &via_));
    d->placement = FreeBlk(u, d->placement);
    d->pageSetup = FreeBlk(u, d->pageSetup);
    d->pageLayout = FreeBlk(u, d->pageLayout);
    return Leave(u, kSrcFree);
}

// Forgets the pointers without freeing them. That is right for a record whose blocks belong to
// another one, as in Doc_Copy straight after the assignment; on a document that owns its blocks it
// would leak them.
void Doc_NullPtrs(DOCUMENT* d) {
    if (!d) return;
    d->name = nullptr;
    d->pageGraphics = d->body = nullptr;
    d->sections = nullptr;
    d->autoNum = nullptr;
    d->qstnr = nullptr;
    d->rpt = nullptr;
    d->placement = nullptr;
    d->pageSetup = nullptr;
    d->pageLayout = nullptr;
    d->faces.NullPtrs();
    pbase::ClearRunTime(*d);
}

// Copies the record as a whole and then gives the copy its own blocks one by one. withTiles
// decides whether the tile lists come along. keepLinks keeps the copy tied to the place and
// windows of the source; without it the copy belongs to no document number and no window. What dst
// owned before is not freed.
int Doc_Copy(const DOCUMENT* src, DOCUMENT* dst, int withTiles, int ownFigures, int keepLinks) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!src) return Fail(u, kSrcCopy, 0xD003);
    if (!dst) return Fail(u, kSrcCopy, 0xD001);
    *dst = *src;
    dst->util = u;
    // Has to follow the assignment directly: until here both records point to the same blocks, and
    // freeing either one would destroy the other's.
    Doc_NullPtrs(dst);
    if (!keepLinks) {
        dst->viewFlags &= ~0x20;
        dst->serial = 0;
        dst->owner = 0;
        dst->viewWnd = nullptr;
        dst->sideWnd = nullptr;
    }
    dst->name = static_cast<char*>(DocSet_Dup(src->name));
    if (withTiles) {
        // Page graphics are copied with 0 for ownFigures; only the body passes on the caller's
        // wish. The body is not tried once an error is pending.
        DOCSET_VIA(dst->pageGraphics, Doc_CopyTileList(src->pageGraphics, &via_, 0, keepLinks));
        if (!Pending(u))
            DOCSET_VIA(dst->body, Doc_CopyTileList(src->body, &via_, ownFigures, keepLinks));
    }
    // The page layout is copied only along with the links; a free copy starts without one.
    if (keepLinks) dst->pageLayout = DocSet_Dup(src->pageLayout);
    dst->autoNum = static_cast<AUTONUM*>(DocSet_Dup(src->autoNum));
    MV_FACE_PREFS from = src->faces;
    from.Copy(&dst->faces);
    u->UpdateFacePrefs(&dst->faces);
    dst->sections = static_cast<COL_SECTION*>(DocSet_Dup(src->sections));
    dst->pageSetup = static_cast<uint8_t*>(DocSet_Dup(src->pageSetup));
    dst->placement = static_cast<char*>(DocSet_Dup(src->placement));
    // The settings go last and only while no error is pending. Each settings record owns blocks of
    // its own, which is why it is copied by its own function and not duplicated as one block.
    if (src->qstnr && !Pending(u)) {
        dst->qstnr = AllocBlk<QSTNR_SETTINGS>(u, long(sizeof(QSTNR_SETTINGS)));
        if (dst->qstnr) Qstnr_CopySettings(src->qstnr, dst->qstnr, keepLinks);
    }
    if (src->rpt && !Pending(u)) {
        dst->rpt = AllocBlk<RPT_SETTINGS>(u, long(sizeof(RPT_SETTINGS)));
        if (dst->rpt) Rpt_CopySettings(src->rpt, dst->rpt, keepLinks);
    }
    return Leave(u, kSrcCopy);
}

// ---- Face preferences in a record file ----

int Doc_WriteFacePrefs(const MV_FACE_PREFS* f, TILE_RCDIO& io, uint32_t* cs) {
    // A fixed record with the counts goes first, then the two best lists, the target list and the
    // target flags. Doc_ReadFacePrefs expects exactly this order and checks each count against the
    // block that follows. A failure stops the sequence.
    uint8_t rec[MV_FACE_PREFS_SIZE];
    FacePrefs_Encode(*f, rec);
    int rc = io.WriteSized(rec, int(sizeof rec), cs);
    if (!rc) rc = io.WriteBlock(f->bestList[0], cs);
    if (!rc) rc = io.WriteBlock(f->bestList[1], cs);
    if (!rc) rc = io.WriteBlock(f->targetList, cs);
    if (!rc) rc = io.WriteBlock(f->targetFlags, cs);
    return rc;
}

// Result 3 means that the data doesn't fit the format, here and in the readers below; 13 is their
// result for a failed allocation. A record of the wrong length is refused before f is touched.
int Doc_ReadFacePrefs(MV_FACE_PREFS* f, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    uint8_t rec[MV_FACE_PREFS_SIZE] = {};
    int len = 0;
    int rc = io.ReadSized(rec, &len, int(sizeof rec), cs);
    if (rc) return rc;
    if (len != int(sizeof rec)) return 3;
    f->NullPtrs();
    FacePrefs_Decode(rec, *f);
    // The file has no block for the render list, so its stored count would describe nothing. The
    // callers run UpdateFacePrefs after reading.
    f->renderCount = 0;
    rc = DOCSET_VIA(f->bestList[0], ReadInto(io, &via_, cs));
    if (!rc) rc = DOCSET_VIA(f->bestList[1], ReadInto(io, &via_, cs));
    if (!rc) rc = DOCSET_VIA(f->targetList, ReadInto(io, &via_, cs));
    if (!rc) rc = DOCSET_VIA(f->targetFlags, ReadInto(io, &via_, cs));
    const long face = long(sizeof(MV_FACE));
    // The counts come from the file and are held against the real block sizes before anyone
    // indexes with them. A target count of 3 needs three faces in the target list and at least 3
    // bytes of flags; a larger block is accepted.
    if (!rc && (f->bestCount[0] < 0 || f->bestCount[1] < 0 || f->targetCount < 0 ||
                f->bestCount[0] * face > Size(u, f->bestList[0]) ||
                f->bestCount[1] * face > Size(u, f->bestList[1]) ||
                f->targetCount * face > Size(u, f->targetList) ||
                f->targetCount > Size(u, f->targetFlags)))
        rc = 3;
    // A failed read leaves preferences that are empty but consistent: no lists and counts of 0, so
    // the document can still be freed.
    if (rc) {
        f->bestList[0] = FreeBlk(u, f->bestList[0]);
        f->bestList[1] = FreeBlk(u, f->bestList[1]);
        f->targetList = FreeBlk(u, f->targetList);
        f->targetFlags = FreeBlk(u, f->targetFlags);
        f->bestCount[0] = f->bestCount[1] = f->targetCount = 0;
    }
    return rc;
}

// ---- The document section ----

int Doc_Write(DOCUMENT* d, TILE_RCDIO& io, int surveyDataFile, int headerOnly, uint32_t* cs) {
    // The sequence is header, name, automatic numbering, face preferences, page graphics, body,
    // sections, placement, page setup and the settings of the kind. Blocks carry no names, so an
    // absent part is written as an empty block to keep its place. The only parts left out
    // altogether depend on the header-only flag and on surveyDataFile, and the reader has to be
    // told the latter.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!d) return Fail(u, kSrcWrite, 0xD003);
    // Whether the body follows is the write's to say.
    if (headerOnly || (surveyDataFile && Doc_Kind(d) == DOC_RPT))
        d->flags |= DOC_HEADER_ONLY;
    else
        d->flags &= ~DOC_HEADER_ONLY;
    uint8_t hdr[DOC_HEADER_SIZE];
    Doc_EncodeHeader(*d, hdr);
    int rc = io.WriteSized(hdr, int(sizeof hdr), cs);
    // The flag has gone out with the header, so Doc_Read knows that nothing follows. The flag also
    // stays set in the document in memory until the next full write.
    if (rc || (d->flags & DOC_HEADER_ONLY)) return rc;

    if ((rc = TextBlock_Write(io, d->name, cs))) return rc;
    if (d->autoNum) {
        uint8_t an[AUTONUM_SIZE];
        Doc_EncodeAutoNum(*d->autoNum, an);
        rc = DocSet_WriteRecord(io, an, int(sizeof an), cs);
    } else {
        rc = io.WriteBlock(nullptr, cs);
    }
    if (!rc) rc = Doc_WriteFacePrefs(&d->faces, io, cs);
    if (!rc) rc = Doc_WriteTileList(d->pageGraphics, io, cs);
    if (!rc) rc = Doc_WriteTileList(d->body, io, cs);
    if (rc) return rc;
    // A negative count is treated as no sections.
    const long n = d->sectionCount > 0 ? d->sectionCount : 0;
    if (n > 0 && Size(u, d->sections) >= n * long(sizeof(COL_SECTION))) {
        // Sections in memory have a pointer and may have a different size from the stored ones, so
        // they are first encoded into a block of COL_SECTION_SIZE bytes each. That block is freed
        // whether or not the write succeeds.
        uint8_t* b = AllocBlk<uint8_t>(u, n * long(COL_SECTION_SIZE));
        if (!b) return 13;
        for (long i = 0; i < n; i++)
            Doc_EncodeSection(d->sections[i], b + i * long(COL_SECTION_SIZE));
        rc = io.WriteBlock(b, cs);
        FreeBlk(u, b);
    } else {
        rc = io.WriteBlock(nullptr, cs);
    }
    if (!rc && !surveyDataFile) {
        // An open window's placement is taken afresh from its frame.
        DOC_PLACEMENT now{};
        char* fresh = nullptr;
        if (d->viewWnd && Hook_Call(kSrcWrite, gFramePlacement, d, &now)) {
            // Ten numbers of at most 11 characters, nine colons and the final zero make 120, so
            // 160 is enough for any placement.
            char text[160];
            Doc_FmtPlacement(&now, text, sizeof text);
            fresh = DupStr(u, text);
        }
        // The fresh text goes only into the file; the document keeps the placement it had in
        // memory.
        rc = io.WriteBlock(fresh ? fresh : d->placement, cs);
        FreeBlk(u, fresh);
        if (!rc) rc = io.WriteBlock(d->pageSetup, cs);
    }
    if (rc) return rc;
    if (Doc_Kind(d) == DOC_QSTNR) {
        // A questionnaire without settings is written with default ones, because ReadQstnrSettings
        // refuses a file in which this record is empty.
        QSTNR_SETTINGS none;
        Qstnr_InitSettings(&none, nullptr);
        const QSTNR_SETTINGS* q = d->qstnr ? d->qstnr : &none;
        rc = Qstnr_WriteSettingsRecord(q, io, cs);
        if (!rc) rc = Kiosk_WriteSettings(q->kiosk, io, cs);
        if (!rc) rc = Web_WriteSettings(q->web, io, cs);
        if (!rc) rc = io.WriteBlock(q->kept, cs);
    } else if (d->rpt) {
        rc = Rpt_WriteSettings(d->rpt, io, cs);
    } else {
        rc = io.WriteBlock(nullptr, cs);
    }
    if (!rc) rc = Leave(u, kSrcWrite);
    return rc;
}

namespace {

// Reads the fixed settings record and brings an older, shorter one up to the present size before
// decoding. The kiosk, web and kept parts that follow in the file are read by ReadQuestionnaire.
int ReadQstnrSettings(DOCUMENT* d, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const int rev = io.Revision();
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    long size = Size(u, block);
    if (!rc && !block) rc = 3;
    // Older records of 68 to 76 bytes end before the drop-down prompt.
    bool grow = rev <= 3005 && size >= 68 && size <= 76;
    // Apart from the older sizes only the exact present size is accepted. The copy below relies on
    // that, since a longer block would not fit into rec.
    if (!rc && size != long(QSTNR_SETTINGS_SIZE) && !grow) rc = 3;
    if (rc) {
        FreeBlk(u, block);
        return rc;
    }
    uint8_t rec[QSTNR_SETTINGS_SIZE] = {};
    // Of an older record just the first 68 bytes count, even if it has 76; what stood behind them
    // is replaced by the default prompt.
    std::memcpy(rec, block, size_t(grow ? 68 : size));
    FreeBlk(u, block);
    // "Select One" takes 11 bytes with its final zero and starts at 68, so the record must stay at
    // least 79 bytes long.
    if (grow) std::strcpy(reinterpret_cast<char*>(rec + 68), "Select One");
    d->qstnr = AllocBlk<QSTNR_SETTINGS>(u, long(sizeof(QSTNR_SETTINGS)));
    if (!d->qstnr) return 13;
    Qstnr_DecodeSettings(rec, *d->qstnr);
    return 0;
}

// ---- Automatic tiles of older files ----
// Groups of automatic types: 1 title, 2 welcome, 3 thanks, 6 the sixth.
enum { kGrpTitle = 1, kGrpWelcome = 2, kGrpThanks = 3, kGrpSixth = 6 };
enum { kAutoTitle = 1, kAutoLogo = 2, kAutoWelcomePwd = 12, kAutoWelcomeQst = 14 };
constexpr int kQstTextMax = 2000;

// Also leaves the tile's reference in r, which callers go on to use for changing that same tile.
int AutoTypeAt(TILE_LIST* l, int n, TILE_REF* r) {
    Tile_GetRef(l, r, n, nullptr);
    return Tile_GetAutoType(r);
}

// Deletes the body tiles of the groups named by the mask (bit g), last first.
void DeleteGroups(TILE_LIST* l, TILE_LIST* pg, int doc, unsigned groups) {
    // Going from the last tile to the first keeps the numbers still to be visited valid, since a
    // deletion only shifts the tiles behind it. The mask for title alone is 2; the one for
    // welcome, thanks and sixth is 4 + 8 + 64 = 76. An error stops the loop.
    for (int n = l->count; n >= 1 && !Pending(U()); --n) {
        TILE_REF r;
        if (groups & (1u << Tile_AutoTypeGroup(AutoTypeAt(l, n, &r))))
            Tile_Delete(l, n, pg, doc, 1);
    }
}

// Screen and web surveys up to 2913: no title group; the welcome password
// moves into the question of the type-14 tile, which becomes the password
// tile.
void ConvertScreenTitles(DOCUMENT* d, QST_STORE* store, int doc) {
    TILE_LIST* l = d->body;
    // The title group goes before any tile is looked up, because deleting would shift the
    // positions found.
    DeleteGroups(l, d->pageGraphics, doc, 1u << kGrpTitle);
    int pwd = 0, ask = 0;
    for (int n = 1; n <= l->count; ++n) {
        TILE_REF r;
        int type = AutoTypeAt(l, n, &r);
        // The search ends at the first tile without an automatic type, so only the run of
        // automatic tiles at the head of the list is considered. The first tile found of each type
        // counts.
        if (type == 0) break;
        if (type == kAutoWelcomePwd && !pwd) pwd = n;
        if (type == kAutoWelcomeQst && !ask) ask = n;
    }
    if (!ask) return;
    if (pwd) {
        TILE_REF pr, ar;
        Tile_GetRef(l, &pr, pwd, nullptr);
        Tile_GetRef(l, &ar, ask, nullptr);
        const TILE_GRAPHIC* g = pr.graphic;
        const char* text = g && g->text ? g->text : "";
        QST_RCD* q = store ? Qst_Get(store, Tile_GetQstNum(&ar)) : nullptr;
        if (*text && q) {
            // The password text comes first, then an empty line, then the question's own text. The
            // whole is cut to 2000 bytes, so with a long password text it is the end of the
            // question that is lost.
            const char* old = Qst_GetText(q, 0, 1);
            std::string joined = std::string(text) + "\r\n\r\n" + (old ? old : "");
            if (joined.size() > size_t(kQstTextMax)) joined.resize(kQstTextMax);
            Qst_SetText(q, joined.c_str(), 0);
        }
        if (*text) {
            Tile_Delete(l, pwd, d->pageGraphics, doc, 1);
            // With the password tile at 2 and the question tile at 3, deleting tile 2 moves the
            // question to 2. Without this step the type would be set on the tile behind it.
            if (pwd < ask) --ask;
        }
    }
    // The reference is fetched anew because the one taken before the deletion may stand for an old
    // position.
    TILE_REF r;
    Tile_GetRef(l, &r, ask, nullptr);
    Tile_SetAutoType(&r, kAutoWelcomePwd);
}

// Paper questionnaires up to 2913: no welcome, thanks or sixth groups; the
// title and the logo become a pair laid out side by side or centred.
void ConvertPaperTitles(DOCUMENT* d, int doc) {
    TILE_LIST* l = d->body;
    // Deleting comes first here as well, and it can make title and logo neighbours that had such a
    // tile between them.
    DeleteGroups(l, d->pageGraphics, doc,
                 (1u << kGrpWelcome) | (1u << kGrpThanks) | (1u << kGrpSixth));
    int title = 0, logo = 0;
    for (int n = 1; n <= l->count; ++n) {
        TILE_REF r;
        int type = AutoTypeAt(l, n, &r);
        if (type == kAutoTitle && !title) title = n;
        if (type == kAutoLogo && !logo) logo = n;
    }
    if (!title || !logo) return;
    TILE_REF t, g;
    // A title and a logo that don't stand next to each other can't form the pair. Both become
    // ordinary tiles and keep their place and layout.
    if (title != logo + 1 && logo != title + 1) {
        Tile_GetRef(l, &t, title, nullptr);
        Tile_GetRef(l, &g, logo, nullptr);
        Tile_SetAutoType(&t, 0);
        Tile_SetAutoType(&g, 0);
        return;
    }
    // The pair is wanted with the logo first. Title 1 and logo 2 are exchanged in the list, then
    // the two variables too, so title is 2 and logo 1. Beside is cleared on both, which leads such
    // a pair into the centred layout below; only a pair that had the logo first can stay side by
    // side.
    if (title < logo) {
        Tile_SwapWithNext(l, title, doc);
        std::swap(title, logo);
        Tile_GetRef(l, &t, title, nullptr);
        Tile_GetRef(l, &g, logo, nullptr);
        Tile_SetBeside(&t, 0);
        Tile_SetBeside(&g, 0);
    }
    Tile_GetRef(l, &t, title, nullptr);
    Tile_GetRef(l, &g, logo, nullptr);
    Tile_SetWidth(&t, TILE_AUTO);
    if (Tile_GetBeside(&t)) {
        Tile_SetTextAlign(&t, 2);
        Tile_SetHAlign(&t, 2, 0);
        Tile_SetHAlign(&g, 0, 0);
        // The logo takes the width of its picture; without a graphic or with a width of 0 it is
        // left automatic.
        int w = g.graphic ? g.graphic->picWidth : 0;
        Tile_SetWidth(&g, w > 0 ? w : TILE_AUTO);
    } else {
        Tile_SetTextAlign(&t, 1);
        Tile_SetHAlign(&t, 1, 0);
        Tile_SetHAlign(&g, 1, 0);
        Tile_SetWidth(&g, TILE_AUTO);
    }
}

// The automatic tiles and the welcome and thanks screens of older files and
// of paged web surveys (bits 5 and 6 of the questionnaire settings: welcome
// screen, thanks screen). A paged survey's welcome and thanks are pages of
// its own, never managed tiles; a single-screen web survey keeps its screens
// as a disk/kiosk survey does.
void ConvertAutoTiles(DOCUMENT* d, int rev, QST_STORE* store, int doc) {
    QSTNR_SETTINGS* q = d->qstnr;
    TILE_LIST* l = d->body;
    // Web settings take precedence: a questionnaire with both web and kiosk settings is treated as
    // a web survey. One with neither is a paper questionnaire.
    const bool web = q->web != nullptr, screen = !web && q->kiosk != nullptr;
    if (l && rev <= 2913) {
        if (web || screen)
            ConvertScreenTitles(d, store, doc);
        else
            ConvertPaperTitles(d, doc);
    }
    // This case holds for files of any revision, unlike the two below. The tiles stay in the list
    // and only lose their automatic type.
    if (web && Web_IsPagedMode(Web_SurveyMode(q->web))) {
        q->flags &= ~0x60;
        for (int n = 1; l && n <= l->count; ++n) {
            TILE_REF r;
            int group = Tile_AutoTypeGroup(AutoTypeAt(l, n, &r));
            if (group == kGrpWelcome || group == kGrpThanks) Tile_SetAutoType(&r, 0);
        }
    } else if (rev <= 2916 && !screen) {
        // 0x60 is 0x20 for the welcome screen plus 0x40 for the thanks screen. Up to revision 2916
        // both are switched on for anything but a kiosk survey; later files keep the bits they
        // were stored with.
        q->flags |= 0x60;
    } else if (rev <= 2916) {
        q->flags &= ~0x60;
        for (int n = 1; l && n <= l->count && !(q->flags & 0x60); ++n) {
            TILE_REF r;
            int group = Tile_AutoTypeGroup(AutoTypeAt(l, n, &r));
            if (group == kGrpWelcome) q->flags |= 0x20;
            if (group == kGrpThanks) q->flags |= 0x40;
        }
    }
}

// Reads what Doc_Write puts out for a questionnaire: settings record, kiosk settings, web settings
// and the kept block. The body must have been read already, since the web settings are given it as
// a link. An early return leaves the parts read so far in the document.
int ReadQuestionnaire(DOCUMENT* d, TILE_RCDIO& io, uint32_t* cs, int questionCount,
                      void* qstStore) {
    const int rev = io.Revision();
    int rc = ReadQstnrSettings(d, io, cs);
    if (rc) return rc;
    QSTNR_SETTINGS* q = d->qstnr;
    KIOSK_READ_LINK kl = {};
    kl.questionCount = questionCount;
    rc = DOCSET_VIA(q->kiosk, Kiosk_ReadSettings(&via_, io, &kl, cs));
    // Kiosk settings can bring a page background that now belongs to the document. It is moved
    // over before the web link is filled, so the web settings start from the result, and a
    // background they set in turn wins.
    if (!rc && kl.setBackground) {
        Doc_SetBackgroundKind(d, kl.backgroundKind);
        d->ownBackground = kl.backgroundColour;
        d->bgPicture = 0;
    }
    if (rc) return rc;
    WEB_READ_LINK wl = {};
    wl.questionCount = questionCount;
    wl.qstStore = qstStore;
    wl.body = d->body;
    wl.backgroundKind = Doc_BackgroundKind(d);
    wl.ownColour = d->ownBackground;
    rc = DOCSET_VIA(q->web, Web_ReadSettings(&via_, io, &wl, cs));
    if (wl.setBackground) {
        Doc_SetBackgroundKind(d, wl.backgroundKind);
        d->ownBackground = wl.ownColour;
        d->bgPicture = 0;
    }
    // A negative page count means that the reader has none to give, and the document's value is
    // left as it is.
    if (wl.pageCount >= 0) d->pageCount = int16_t(wl.pageCount);
    // Adds the web faces to the preferences read earlier instead of replacing them.
    if (wl.webFonts && !rc) Doc_SetFontDefaults(d, 3, 0, 1);
    if (rc) return rc;
    if (q->web && rev <= 3005)
        for (int i = 0; i < 4; i++)
            d->margin[i] = 1080;
    if ((rc = DOCSET_VIA(q->kept, ReadInto(io, &via_, cs)))) return rc;
    // Files up to revision 3003 have one more block here. It is dropped, but it has to be read or
    // the next section would start at the wrong place.
    if (rev <= 3003 && (rc = SkipBlock(io, cs))) return rc;
    return 0;
}

} // namespace

// Reads one document section into d, whose earlier content is forgotten, not freed. surveyDataFile
// must have the value used when writing, since it decides whether placement and page setup are
// expected. After a failure d still holds the parts read until then, with its other pointers null,
// so the caller can and must free it.
int Doc_Read(DOCUMENT* d, TILE_RCDIO& io, int number, uint32_t* cs, int surveyDataFile,
             int stripReports, void* qstStore) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!d) return Fail(u, kSrcRead, 0xD003);
    if (number < 1) return Fail(u, kSrcRead, 0xD005);
    const int rev = io.Revision();
    uint8_t hdr[DOC_HEADER_SIZE] = {};
    int len = 0;
    int rc = io.ReadSized(hdr, &len, int(sizeof hdr), cs);
    if (rc) return rc;
    bool older = len == int(DOC_HEADER_SIZE_OLD) && rev < 3004;
    if (older) {
        // The older header has no room for the background: its mark stands at 216, where bgPicture
        // is now. The mark moves to 224, bgPicture and the reserved word become 0 and
        // ownBackground becomes 0xFFFFFF. The mark must be moved first, because the next store
        // overwrites its old place.
        StoreU16(hdr + 224, LoadU16(hdr + 216));
        StoreU32(hdr + 216, 0);
        StoreU32(hdr + 220, 0xFFFFFF);
        len = int(DOC_HEADER_SIZE);
    }
    Doc_DecodeHeader(hdr, *d);
    d->util = u;
    // Must follow the decoding, which clears the whole record.
    if (older) Doc_SetBackgroundKind(d, 1);
    Doc_NullPtrs(d);
    ClearInMemory(d);
    // Checked only now so that even a refused header leaves a record without stray pointers, which
    // can be freed.
    if (len != int(DOC_HEADER_SIZE) || d->mark != DOC_MARK) return 3;

    const int kind = Doc_Kind(d);
    if (!(d->flags & DOC_HEADER_ONLY)) {
        d->fixedPage = -999;
        // A stored view mode outside 0 to 2 is replaced by 2, the value new documents start with.
        if (d->viewMode < 0 || d->viewMode > 2) d->viewMode = 2;
        d->lastPageViewMode = 2;
        rc = DOCSET_VIA(d->name, ReadInto(io, &via_, cs));
        void* an = nullptr;
        if (!rc) rc = io.ReadBlock(&an, cs);
        // An empty block is fine and means no automatic numbering; a block that is there must have
        // exactly the stored size.
        if (!rc && an && Size(u, an) != long(AUTONUM_SIZE)) rc = 3;
        if (!rc && an) {
            d->autoNum = AllocBlk<AUTONUM>(u, long(sizeof(AUTONUM)));
            if (d->autoNum) Doc_DecodeAutoNum(static_cast<const uint8_t*>(an), *d->autoNum);
        }
        FreeBlk(u, an);
        if (!rc) rc = Doc_ReadFacePrefs(&d->faces, io, cs);
        if (!rc) u->UpdateFacePrefs(&d->faces);
        if (!rc)
            rc = DOCSET_VIA(d->pageGraphics, Doc_ReadTileList(&via_, TILE_LIST_PAGE_GRAPHICS,
                                                              number, qstStore, io, cs));
        if (!rc)
            rc = DOCSET_VIA(d->body,
                            Doc_ReadTileList(&via_, kind == DOC_RPT ? TILE_LIST_RPT : TILE_LIST_QST,
                                             number, qstStore, io, cs));
        if (!rc) MarkSkipsRead(d);
        void* sec = nullptr;
        if (!rc) rc = io.ReadBlock(&sec, cs);
        const long n = d->sectionCount;
        // The count comes from the header and the data from its own block, and the two must agree
        // exactly. This also bounds the loop below, which reads one stored section per count.
        if (!rc && (n < 0 || Size(u, sec) != n * long(COL_SECTION_SIZE))) rc = 3;
        if (!rc && n > 0) {
            d->sections = AllocBlk<COL_SECTION>(u, n * long(sizeof(COL_SECTION)));
            if (d->sections) {
                for (long i = 0; i < n; i++)
                    Doc_DecodeSection(static_cast<const uint8_t*>(sec) + i * long(COL_SECTION_SIZE),
                                      d->sections[i]);
                // The first section points back at the field that holds the array, so this address
                // is good only while the document record stays where it is. Of the flags the low
                // six bits are kept.
                d->sections[0].holder = &d->sections;
                d->sections[0].flags &= 0x3F;
            }
        }
        FreeBlk(u, sec);
        // A survey data file has neither block. Reading them anyway would swallow the start of the
        // settings that follow.
        if (!rc && !surveyDataFile) {
            rc = DOCSET_VIA(d->placement, ReadInto(io, &via_, cs));
            if (!rc) rc = DOCSET_VIA(d->pageSetup, ReadInto(io, &via_, cs));
        }
        if (!rc && kind == DOC_RPT) {
            d->rpt = AllocBlk<RPT_SETTINGS>(u, long(sizeof(RPT_SETTINGS)));
            rc = d->rpt ? Rpt_ReadSettings(d->rpt, io, cs, number) : 13;
        } else if (!rc && kind == DOC_QSTNR) {
            // The per-question settings belong to the questions of the store
            // read with the document (the project's when none is given).
            QST_STORE* store = qstStore ? static_cast<QST_STORE*>(qstStore) : Qst_ProjectStore();
            // Questionnaire settings come after the body because both the reading and the
            // conversion of automatic tiles work on the tiles. The conversion reports through the
            // pending error only, hence the extra test after it.
            rc = ReadQuestionnaire(d, io, cs, Qst_Count(store), qstStore);
            if (!rc) ConvertAutoTiles(d, rev, static_cast<QST_STORE*>(qstStore), number);
            if (!rc && Pending(u)) rc = TopErr(u);
        }
    }

    // Whatever the result, the document knows its place.
    d->owner = int16_t(number);
    if (d->pageGraphics) d->pageGraphics->owner = int16_t(number);
    if (d->body) d->body->owner = int16_t(number);
    d->drawScale = 1.0f;
    d->numberWhenSaved = kind == DOC_QSTNR ? int16_t(number) : 0;
    u->UpdateFacePrefs(&d->faces);
    // The report was read in full first, so the reader stands at the next document; only then are
    // its name, tiles, sections and slide label dropped. The other report settings remain.
    if (!rc && stripReports && kind == DOC_RPT && !Pending(u)) {
        d->name = FreeBlk(u, d->name);
        if (d->pageGraphics) DOCSET_VIA_V(d->pageGraphics, Tile_FreeList(&via_));
        if (d->body) DOCSET_VIA_V(d->body, Tile_FreeList(&via_));
        d->sections = FreeBlk(u, d->sections);
        d->sectionCount = 0;
        if (d->rpt) d->rpt->slideLabel = FreeBlk(u, d->rpt->slideLabel);
    }
    if (!rc) rc = Leave(u, kSrcRead);
    return rc;
}

// Files up to revision 3002 don't record reliably whether a header, footer or numbering was the
// user's own, so it is worked out again by comparing with the predefined ones. Later files are
// left alone.
int Doc_FixOldMarks(DOCUMENT* d, TILE_RCDIO& io) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFixMarks)) return TopErr(u);
    if (!d) return Fail(u, kSrcFixMarks, 0xD003);
    if (io.Revision() > 3002) return 0;
    d->flags &= ~(DOC_OWN_FOOTER | DOC_OWN_HEADER);
    const TILE_LIST* pg = d->pageGraphics;
    for (int n = 1; pg && n <= pg->count && pg->tiles; n++) {
        const void* rcd = pg->tiles[n - 1].rcd;
        if (!rcd || Tile_RcdKind(rcd) != 1) continue;
        const TILE_PAGE_GRAPHIC* g = static_cast<const TILE_PAGE_GRAPHIC*>(rcd);
        // The type is in bits 8 to 12 of the flags: 0x0500 gives 5, a footer. Types 4 to 6 are
        // footers and 8 to 10 headers; other graphics have no bit and are passed over. Once a bit
        // is set, further graphics of that sort need no look.
        const int type = (g->flags >> 8) & 31;
        uint32_t bit = type >= 4 && type <= 6    ? DOC_OWN_FOOTER
                       : type >= 8 && type <= 10 ? DOC_OWN_HEADER
                                                 : 0u;
        if (!bit || (d->flags & bit)) continue;
        const char* text = g->graphic.text ? g->graphic.text : "";
        // A graphic without text is compared as an empty string, which is among the predefined
        // texts and so doesn't count as the user's own.
        bool predefined = false;
        for (const char* t : kHdrFtrTexts)
            predefined = predefined || std::strcmp(text, t) == 0;
        if (!predefined) d->flags |= bit;
    }
    if (AUTONUM* a = d->autoNum) {
        // The numbering counts as custom until a preset matches. A match takes the first three
        // levels together, character by character; levels behind them aren't compared.
        a->flags |= AUTONUM_CUSTOM;
        const int kind = Doc_Kind(d);
        for (int row = 0; row < Doc_AutoNumPresetCount(kind); row++) {
            const char* const* levels = nullptr;
            Doc_AutoNumPreset(kind, row, nullptr, nullptr, &levels);
            if (!std::strcmp(a->level[0], levels[0]) && !std::strcmp(a->level[1], levels[1]) &&
                !std::strcmp(a->level[2], levels[2])) {
                a->flags &= ~AUTONUM_CUSTOM;
                break;
            }
        }
    }
    return Leave(u, kSrcFixMarks);
}

// ---- Files below revision 2901 ----

namespace {

// Old sections are 18 bytes each: a flag byte, left at 2, right at 4, three gaps from 6 and three
// widths from 12. Their number follows from the block: 36 bytes are two sections, while 40 leave a
// remainder of 4 and give result 3. An empty block means no sections.
int ReadOldSections(DOCUMENT* d, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    const long size = Size(u, block);
    if (!rc && size % 18) rc = 3;
    const long n = size / 18;
    if (!rc && n > 0) {
        d->sections = AllocBlk<COL_SECTION>(u, n * long(sizeof(COL_SECTION)));
        if (!d->sections) rc = 13;
        for (long i = 0; i < n && !rc; i++) {
            const uint8_t* o = static_cast<const uint8_t*>(block) + 18 * i;
            COL_SECTION& s = d->sections[i];
            s.flags = uint16_t(o[0] & 0x3F);
            s.left = LoadI16(o + 2);
            s.right = LoadI16(o + 4);
            for (int k = 0; k < 3; k++) {
                s.gap[k] = LoadI16(o + 6 + 2 * k);
                s.width[k] = LoadI16(o + 12 + 2 * k);
            }
        }
        if (!rc) d->sections[0].holder = &d->sections;
    }
    FreeBlk(u, block);
    d->sectionCount = int16_t(n);
    return rc;
}

// The old screen settings: the page background, the no-answer label and
// the button captions move into the document and new web settings.
int ReadOldScreen(DOCUMENT* d, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const int rev = io.Revision();
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    const long size = Size(u, block);
    // The fields read below reach up to byte 60, so 61 bytes are enough for the early record;
    // above revision 2005 it must have 150, which takes in the colour at 144.
    if (!rc && size < (rev > 2005 ? 150 : 61)) rc = 3;
    if (!rc) rc = Doc_NewWebSettings(d);
    // The new settings take the survey mode of this revision at once, as the
    // settings of an older web survey do when read: a paged survey whose
    // page list is made from its tiles when it is first laid out.
    if (!rc && d->qstnr && d->qstnr->web) {
        WEB_SETTINGS* w = d->qstnr->web;
        w->flagsD |= WEB_D_CONVERTED;
        Web_TakeCurrentMode(w, Web_SurveyMode(w), nullptr);
        if (Pending(u)) rc = TopErr(u);
    }
    if (!rc && d->qstnr && d->qstnr->web) {
        const uint8_t* b = static_cast<const uint8_t*>(block);
        // With bit 1 of the first byte clear the background is kind 3, whatever colour is stored.
        // Otherwise two known colours become kinds of their own, and any other is kept as the
        // document's own colour under kind 4. A record too short for the colour (144 + 4 = 148)
        // keeps the default background.
        if (!(b[0] & 2)) {
            Doc_SetBackgroundKind(d, 3);
        } else if (size >= 148) {
            const uint32_t c = pbase::LoadU32(b + 144);
            if (c == 0xDFFBFF) {
                Doc_SetBackgroundKind(d, 2);
            } else if (c == 0xFFFFFF) {
                Doc_SetBackgroundKind(d, 1);
            } else {
                Doc_SetBackgroundKind(d, 4);
                d->ownBackground = c;
            }
        }
        // One byte longer than the 20 that are copied and zeroed to begin with, so the text ends
        // properly even if the old field was full. The second copy overwrites all 20 bytes,
        // leaving nothing of the first caption.
        char text[21] = {};
        std::memcpy(d->qstnr->noAnswer, b + 23, 16);
        d->qstnr->noAnswer[16] = 0;
        WEB_SETTINGS* w = d->qstnr->web;
        std::memcpy(text, b + 2, 20);
        std::strcpy(w->submit[0], text);
        std::strcpy(w->submit[1], text);
        std::memcpy(text, b + 40, 20);
        std::strcpy(w->reset[1], text);
        std::strcpy(w->submit[2], "Finished");
    }
    FreeBlk(u, block);
    if (!rc) rc = SkipBlock(io, cs);
    return rc;
}

} // namespace

// Reads a document of the early format. The fixed record is checked, a default document of its
// kind is made, and the old values are then stored over it from their fixed offsets; fields the
// old format lacks keep their defaults. The blocks that follow come in a different order from that
// of Doc_Read. As there, a failure leaves a partly filled document for the caller to free.
int Doc_ReadOld(DOCUMENT* d, TILE_RCDIO& io, int number, void* qstStore, uint32_t* cs,
                const DOC_OLD_SOURCES* sources) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadOld)) return TopErr(u);
    if (!d) return Fail(u, kSrcReadOld, 0xD003);
    const int rev = io.Revision();
    uint8_t rec[DOC_HEADER_SIZE_20];
    int len = 0;
    int rc = io.ReadSized(rec, &len, int(sizeof rec), cs);
    if (rc) return rc;
    if (len != int(DOC_HEADER_SIZE_20) || LoadU16(rec + 273) != DOC_MARK || LoadI16(rec + 8) < 1)
        return 3;
    const int kind = LoadI16(rec + 6);
    if (kind != DOC_QSTNR && kind != DOC_RPT) return 3;
    char* name = nullptr;
    if ((rc = ReadInto(io, &name, cs))) {
        FreeBlk(u, name);
        return rc;
    }
    // The stored name may lack a final zero, so its length is taken from the block, and going
    // through c_str cuts it at the first zero inside. An absent name becomes an empty one.
    std::string nameText = name ? std::string(name, size_t(Size(u, name))).c_str() : "";
    FreeBlk(u, name);
    if ((rc = Doc_InitDefaults(d, kind, nameText.c_str()))) return rc;

    for (int i = 0; i < 4; i++)
        d->margin[i] = LoadI16(rec + 14 + 2 * i);
    d->firstPage = LoadI16(rec + 22);
    const uint32_t f = LoadU32(rec + 72);
    if (QSTNR_SETTINGS* q = d->qstnr) {
        q->spacing[0] = LoadI16(rec + 24);
        q->spacing[2] = LoadI16(rec + 26);
        std::memcpy(q->other, rec + 30, sizeof q->other - 1);
        q->other[sizeof q->other - 1] = 0;
        // Replaces the low four bits: bit 1 of the old word becomes bit 0, and its bits 13 to 15
        // become bits 1 to 3. An old word of 0x6002 gives 1 from the first part and 3 shifted to 6
        // from the second, together 7.
        q->flags = uint16_t((q->flags & ~0xFu) | ((f >> 1) & 1) | (((f >> 13) & 7) << 1));
    }
    if (RPT_SETTINGS* r = d->rpt) {
        // The low three bits come from byte 267 and bit 3 from bit 6 of the old word: a 5 there
        // with 0x40 set gives 5 + 8 = 13. The higher bits keep their defaults.
        r->flags = (r->flags & ~0xFu) | (rec[267] & 7u) | (((f >> 6) & 1) << 3);
        r->value8 = LoadI16(rec + 269);
        r->value10 = LoadI16(rec + 271);
    }
    if ((f & 1) && d->autoNum) {
        Doc_InitAutoNum(d->autoNum, kind);
        d->autoNum->flags = (d->autoNum->flags & ~AUTONUM_CUMULATIVE) | AUTONUM_ON | AUTONUM_HANG;
    }
    if (f & (1u << 5)) d->flags |= DOC_FACING;
    for (int i = 0; i < 20; i++) {
        d->hGuides[i] = LoadI16(rec + 74 + 2 * i);
        d->vGuides[i] = LoadI16(rec + 114 + 2 * i);
    }
    d->snapGrid = pbase::LoadI32(rec + 154);
    d->paperHeight = LoadI16(rec + 183);
    d->paperWidth = LoadI16(rec + 185);
    if (d->pageSetup) {
        DOC_DEVMODE m = Doc_PageSetup(d);
        // These three offsets lie as far apart as in the present layout: 233 for the paper code is
        // 187 + 46. Only these fields are taken over, and the rest of the default setup stays.
        m.fields = pbase::LoadU32(rec + 227);
        m.orientation = LoadI16(rec + 231);
        m.paperSize = LoadI16(rec + 233);
        Doc_SetPageSetup(d, m);
    }

    rc = SkipBlock(io, cs);
    // The empty lists made with the defaults have to go first, because Doc_ReadOldTileList creates
    // new ones for the same fields.
    if (d->pageGraphics) DOCSET_VIA_V(d->pageGraphics, Tile_FreeList(&via_));
    if (d->body) DOCSET_VIA_V(d->body, Tile_FreeList(&via_));
    if (!rc)
        rc = DOCSET_VIA(d->pageGraphics, Doc_ReadOldTileList(&via_, TILE_LIST_PAGE_GRAPHICS, d,
                                                             number, qstStore, sources, io, cs));
    if (!rc)
        rc = DOCSET_VIA(d->body,
                        Doc_ReadOldTileList(&via_, kind == DOC_RPT ? TILE_LIST_RPT : TILE_LIST_QST,
                                            d, number, qstStore, sources, io, cs));
    if (!rc) MarkSkipsRead(d);
    if (!rc) rc = ReadOldSections(d, io, cs);
    if (!rc) rc = SkipBlock(io, cs);
    if (!rc && kind == DOC_RPT) {
        // The slide label, two dropped blocks, the old chart fill, the report-on
        // record and one more block. The fill set stays the first.
        d->rpt->slideLabel = FreeBlk(u, d->rpt->slideLabel);
        rc = DOCSET_VIA(d->rpt->slideLabel, ReadInto(io, &via_, cs));
        if (!rc) rc = SkipBlock(io, cs);
        if (!rc) rc = SkipBlock(io, cs);
        d->rpt->fillSet = 1;
        // The fill record exists from revision 1914 on; an earlier file goes straight to the
        // report-on record. The report stays on fill set 1 if the record has another length, if
        // there is no project list or if no set comes back.
        if (!rc && rev >= 1914) {
            uint8_t fill[162];
            int n = 0;
            rc = io.ReadSized(fill, &n, int(sizeof fill), cs);
            // The report's own fills become a fill set of the project: an
            // identical one, or a new one.
            FILL_SET_LIST* sets = Fill_ProjectList();
            if (!rc && n == int(sizeof fill) && sets)
                if (int set = Fill_MatchOldFills(sets, fill)) d->rpt->fillSet = int16_t(set);
        }
        if (!rc) {
            REPORT_ON* r = nullptr;
            rc = RptOn_Read(io, &r, number, cs);
            // Stored whatever the result, so that anything RptOn_Read has left belongs to the
            // report settings and isn't lost.
            d->rpt->reportOn = r;
        }
        if (!rc) rc = SkipBlock(io, cs);
    } else if (!rc && kind == DOC_QSTNR && rev >= 1920) {
        rc = ReadOldScreen(d, io, cs);
    }
    d->owner = int16_t(number);
    if (d->pageGraphics) d->pageGraphics->owner = int16_t(number);
    if (d->body) d->body->owner = int16_t(number);
    d->numberWhenSaved = kind == DOC_QSTNR ? int16_t(number) : 0;
    if (!rc) rc = Leave(u, kSrcReadOld);
    return rc;
}

// ---- Window placement ----

int Doc_ParsePlacement(DOC_PLACEMENT* out, const char* text) {
    // Expects ten numbers separated by single colons. The record is cleared first and its length
    // is set only at the very end, so after a failure the length is 0 even though some numbers may
    // be filled in. Text behind the tenth number is ignored.
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    if (!text || std::strlen(text) <= 10) return 0;
    const char* p = text;
    for (int i = 0; i < 10; i++) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) return 0;
        out->v[i] = int32_t(v);
        p = end;
        if (i < 9) {
            if (*p != ':') return 0;
            p++;
        }
    }
    // Ten values of 4 bytes and the length itself make 44, the size Windows expects in a window
    // placement.
    out->length = 44;
    return 1;
}

// The counterpart of Doc_ParsePlacement. A null placement gives an empty string, and a buffer that
// is too small gets a shortened text, which would then not parse; 120 bytes hold any values.
void Doc_FmtPlacement(const DOC_PLACEMENT* p, char* out, size_t size) {
    if (!out || !size) return;
    out[0] = 0;
    if (!p) return;
    std::snprintf(out, size, "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i", p->v[0], p->v[1], p->v[2], p->v[3],
                  p->v[4], p->v[5], p->v[6], p->v[7], p->v[8], p->v[9]);
}

void Doc_SetFramePlacementHook(int (*framePlacement)(const DOCUMENT* d, DOC_PLACEMENT* out)) {
    gFramePlacement = framePlacement;
}

// A document without a stored placement gives 0 and leaves out untouched; with an unreadable one
// the result is also 0, but out has been cleared.
int Doc_GetWindowPlacement(const DOCUMENT* d, DOC_PLACEMENT* out) {
    if (!d || !d->placement) return 0;
    // The stored text need not be terminated: copy it into a string.
    long n = Size(U(), d->placement);
    std::string text(d->placement, size_t(n));
    return Doc_ParsePlacement(out, text.c_str());
}

// ---- Collection settings ----

int Doc_NewWebSettings(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewWeb)) return TopErr(u);
    // Only a questionnaire has these settings to attach to; a report, or a questionnaire whose
    // settings were not allocated, is refused. The same condition holds for the kiosk settings
    // below.
    if (!d || !d->qstnr) return Fail(u, kSrcNewWeb, 0xD011);
    return DOCSET_VIA(d->qstnr->web, Web_NewSettings(&via_));
}

int Doc_NewKioskSettings(DOCUMENT* d, int defaults) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewKiosk)) return TopErr(u);
    if (!d || !d->qstnr) return Fail(u, kSrcNewKiosk, 0xD011);
    return DOCSET_VIA(d->qstnr->kiosk, Kiosk_NewSettings(&via_, defaults));
}
