/*
 * Keeps the project's documents in a numbered list and creates, copies, frees, reads and writes
 * that list. Numbers count from 1 and a document's slot is its number less one, so every loop and
 * stored reference depends on slots staying in step with the count. Errors gather in the shared
 * utility record: functions refuse to start while one is pending and return it when they leave.
 * Reading builds a fresh list and takes one of two paths, split at revision 2901, with a running
 * checksum passed through the reads in file order. The table at the end gives the project these
 * operations as one of its managers.
 */
#include "project/doclist.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "platform/ui/seam.h"
#include "project/docnotice.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_listops.h"
#include "tiles/textblock.h"
#include "util/hook_call.h"

using namespace projutil;
using pbase::LoadI16;
using pbase::LoadU16;
using pbase::StoreI16;
using pbase::StoreU16;

// The international formats from the list separator on, 72 bytes, as the
// list record holds them at 16 and the old record at 108: one description
// for the reader, the writer and the layout listing. Texts keep every byte of
// their fields and end with a zero when read.
constexpr size_t kIntlStoredSize = 72;
// The order of these calls fixes the byte position of each field, so adding, removing or resizing
// one moves all that follow and breaks stored files. The sizes must still come to kIntlStoredSize.
template <class IO> void Fields(IO& io, INTL_SETTINGS& s) {
    io.U8("listSep", s.listSep);
    io.U8("currency", s.currency);
    io.U8("thousandSep", s.thousandSep);
    io.U8("decimalSep", s.decimalSep);
    io.U16("numberWord", s.numberWord);
    io.Chars("shortDate", s.shortDate);
    io.Chars("longDate", s.longDate);
    io.U8("timeSep", s.timeSep);
    io.Chars("amSuffix", s.amSuffix);
    io.Chars("pmSuffix", s.pmSuffix);
    io.Zero("spare69", 1);
    io.U16("timeWord", s.timeWord);
}

// The list's record: the utility places are zero and a reader leaves the
// record's own.
// The options a file keeps, as a reader leaves them: the low byte without
// the tile-insert rule (bits 5-6), which holds for the session that chose it.
constexpr uint16_t kStoredOptions = uint16_t(0xFFu & ~uint32_t(DOCLIST_OPT_INSERT_RULE));

// Only plain values and the regional settings are described here. The blocks the list points to
// (the documents, twPath, carried, printWithData) are written after the record by
// Proj_WriteDocList. The mask given for the options is the complement of kStoredOptions, so it
// marks the bits that belong to the session and not to the file.
template <class IO> void Fields(IO& io, DOC_LIST& l) {
    io.I16("count", l.count);
    io.U16("reserved", l.reserved);
    io.Zero("optHolder", 4);
    io.RunTimeBits("options", l.options, uint16_t(~kStoredOptions));
    io.I16("curQstnr", l.curQstnr);
    io.Zero("intl.util", 4);
    io.Sub("intl", l.intl);
    io.I16("activeDoc", l.activeDoc);
    io.I16("lastWindowed", l.lastWindowed);
    io.Zero("twPath", 4);
}

namespace {

// Codes handed to Refuse, Fail, Leave and Hook_Call to tell which operation an error belongs to.
enum : uint16_t {
    kSrcCurQstnr = 0xD112,
    kSrcSetCurQstnr = 0xD111,
    kSrcTwPath = 0xD131,
    kSrcNew = 0x5241,
    kSrcFree = 0x5242,
    kSrcNumber = 0x524A,
    kSrcRead = 0x5248,
    kSrcReadDocs = 0x5249,
    kSrcWrite = 0x523F,
    kSrcAdd = 0x34D1,
    kSrcDup = 0x5228,
};

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// Null for a number outside the list, for a document that is no report, and for a report without
// settings, so callers need only the one test.
const RPT_SETTINGS* RptOf(const DOC_LIST* l, int n) {
    const DOCUMENT* d = Proj_GetDoc(l, n);
    return d && Doc_Kind(d) == DOC_RPT ? d->rpt : nullptr;
}

// The number of the first report with a bit of flag set, or 0; a second match is not looked for.
int FindRpt(const DOC_LIST* l, uint32_t flag) {
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT))
        if (const RPT_SETTINGS* r = RptOf(l, n))
            if (r->flags & flag) return n;
    return 0;
}

void GetIntl(const uint8_t* in, INTL_SETTINGS& s) {
    pbase::ReadFields(in, kIntlStoredSize, s);
}

// Puts d at the end of the list. The list owns d only when this returns 0; after a failure the
// caller still has to free it.
int Append(DOC_LIST* l, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (l->count >= DOC_LIST_MAX) return Fail(u, kSrcAdd, 0xD009);
    DOC_SLOT* docs = ReSizeBlk(u, l->docs, long(l->count + 1) * long(sizeof(DOC_SLOT)));
    if (!docs) return Leave(u, kSrcAdd);
    // The old array pointer is replaced only once growing has worked, so a failure leaves the list
    // as it was.
    l->docs = docs;
    docs[l->count++].doc = d;
    // The count has just gone up, so it now equals the new document's number: the first document
    // in an empty list gets 1. The two tile lists carry the same number and must change with it.
    d->owner = l->count;
    if (d->pageGraphics) d->pageGraphics->owner = l->count;
    if (d->body) d->body->owner = l->count;
    return 0;
}

// Frees the contents first and then the block. If Doc_Free leaves an error pending, the block and
// its pointer stay, so the document is not lost to the caller.
void FreeDoc(MORVELL_UTIL* u, DOCUMENT** slot) {
    if (!*slot) return;
    Doc_Free(*slot);
    if (!Pending(u)) *slot = FreeBlk(u, *slot);
}

int WriteCarried(TILE_RCDIO& io, const char* text, uint32_t* cs) {
    return TextBlock_Write(io, text, cs);
}

// True only when the user answers Yes. The buffer is fixed, so a very long document name cuts the
// text short instead of overrunning it.
bool AskUpgrade(const DOCUMENT* d, int n) {
    char text[600];
    std::snprintf(text, sizeof text,
                  "Document %d-%s was last saved with Wexform 3.0.  Once it has been saved with "
                  "this Wexform it cannot be opened with Wexform 3.0, so you may want to save as a "
                  "new name after it opens.  Then use the Document Properties and Web Setup menus "
                  "for the new features.\r\n\r\nOpen file to upgrade it?",
                  n, d->name ? d->name : "");
    return pui::MessageBox(nullptr, text, "File Open", pui::kMbIconWarning | pui::kMbYesNo) ==
           pui::kIdYes;
}

} // namespace

// ---- Codec ----

void DocList_EncodeRecord(const DOC_LIST& l, uint8_t* o) {
    pbase::WriteFields(o, DOC_LIST_RCD_SIZE, l);
}

// Accepts the shorter records of older files: the bytes they lack are read as zero, and bytes past
// the current size are ignored.
void DocList_DecodeRecord(const uint8_t* in, int len, DOC_LIST& l) {
    uint8_t rec[DOC_LIST_RCD_SIZE] = {};
    std::memcpy(rec, in, size_t(len < int(DOC_LIST_RCD_SIZE) ? len : int(DOC_LIST_RCD_SIZE)));
    pbase::ReadFields(rec, DOC_LIST_RCD_SIZE, l);
}

std::string DocList_Layouts() {
    return pbase::LayoutText<DOC_LIST>("DOC_LIST", DOC_LIST_RCD_SIZE);
}

// ---- Iteration and counts ----

DOC_LIST* App_DocList() {
    // There must be a current project, as its slots are read without a test. An empty slot gives
    // null, which App_Doc can pass on because Proj_GetDoc accepts it.
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

DOCUMENT* App_Doc(int n) {
    return Proj_GetDoc(App_DocList(), n);
}

// Numbers run from 1 to the count; 0, a negative number or one past the end gives null. A slot
// within the range may hold null as well, so callers test the result.
DOCUMENT* Proj_GetDoc(const DOC_LIST* l, int n) {
    if (!l || !l->docs || n < 1 || n > l->count) return nullptr;
    return l->docs[n - 1].doc;
}

// Steps *n to the next document of the kind (0 for any kind). Start with *n at 0; the end returns
// 0 and also sets *n back to 0, so one more call would start over. With a questionnaire, a report
// and a questionnaire in the list, asking for reports gives 2 and then the end.
int Proj_NextDoc(const DOC_LIST* l, int* n, int kind) {
    if (!n) return 0;
    if (!l || l->count <= 0) {
        *n = 0;
        return 0;
    }
    int i = *n <= 0 ? 1 : *n + 1;
    for (; i <= l->count; i++) {
        const DOCUMENT* d = Proj_GetDoc(l, i);
        if (d && (kind == 0 || Doc_Kind(d) == kind)) {
            *n = i;
            return 1;
        }
    }
    *n = 0;
    return 0;
}

int Proj_CountQstnrs(const DOC_LIST* l) {
    int n = 0, c = 0;
    while (Proj_NextDoc(l, &n, DOC_QSTNR))
        c++;
    return c;
}

// With customOnly, reports flagged as executive summary or data table are left out; a report
// without settings still counts.
int Proj_CountRpts(const DOC_LIST* l, int customOnly) {
    int n = 0, c = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT)) {
        const RPT_SETTINGS* r = RptOf(l, n);
        if (customOnly && r && (r->flags & (RPT_EXSUMM | RPT_DATA_TABLE))) continue;
        c++;
    }
    return c;
}

int Proj_FindExSumm(const DOC_LIST* l) {
    return FindRpt(l, RPT_EXSUMM);
}

int Proj_FindDataTable(const DOC_LIST* l) {
    return FindRpt(l, RPT_DATA_TABLE);
}

// Checks on each call that the stored number still names a questionnaire. If it does not, an error
// is reported and 0 returned, which is no document's number.
int Proj_CurQstnrIndex(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCurQstnr)) return 0;
    const DOCUMENT* d = l ? Proj_GetDoc(l, l->curQstnr) : nullptr;
    if (!d || Doc_Kind(d) != DOC_QSTNR) {
        Report(u, kSrcCurQstnr, 0xD011);
        return 0;
    }
    return l->curQstnr;
}

// Refuses a number that does not name a questionnaire and keeps the earlier choice, so the check
// in Proj_CurQstnrIndex holds right after a successful call.
int Proj_SetCurQstnrIndex(DOC_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetCurQstnr)) return TopErr(u);
    const DOCUMENT* d = l ? Proj_GetDoc(l, n) : nullptr;
    if (!d || Doc_Kind(d) != DOC_QSTNR) return Fail(u, kSrcSetCurQstnr, 0xD005);
    l->curQstnr = int16_t(n);
    return 0;
}

// The old text is freed first, so null or empty text simply clears the path.
int Proj_SetTwTemplatePath(DOC_LIST* l, const char* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTwPath)) return TopErr(u);
    if (!l) return Fail(u, kSrcTwPath, 0xD003);
    l->twPath = FreeBlk(u, l->twPath);
    if (text && *text) l->twPath = DupStr(u, text);
    return Leave(u, kSrcTwPath);
}

// ---- Creation and freeing ----

int Proj_NewDocList(DOC_LIST** holder) {
    // *holder is set only on success; on failure it keeps what it held before.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return TopErr(u);
    if (!holder) return Fail(u, kSrcNew, 0xD002);
    DOC_LIST* l = AllocBlk<DOC_LIST>(u, long(sizeof(DOC_LIST)));
    if (!l) return Leave(u, kSrcNew);
    l->util = u;
    l->optHolder = u;
    l->intl.util.Initialize(u);
    // A new list is marked as created and starts without a tile-insert rule, since that belongs to
    // the session.
    l->options = uint16_t((l->options | DOCLIST_OPT_CREATED) & ~DOCLIST_OPT_INSERT_RULE);
    l->state &= ~DOCLIST_STATE_TEMP;
    Proj_InitExSummOptions(&l->exSumm);
    Proj_InitDataTableOptions(&l->dataTable);
    *holder = l;
    return 0;
}

// Deletes the file that carried names, but only while the list is marked temporary.
// Proj_FreeDocList frees that text without touching the file, so this must be called before it.
void DocList_DeleteTempFile(DOC_LIST* l) {
    if (!l || !(l->state & DOCLIST_STATE_TEMP) || !l->carried) return;
    long n = Size(U(), l->carried);
    // The block's size limits the copy, so the text needs no closing zero; the next line then cuts
    // it at the first zero, if there is one.
    std::string path(l->carried, size_t(n));
    path = path.c_str();
    if (!path.empty() && pbase::FileExists(path)) pbase::DeleteFile(path);
}

// Frees the list and what it holds, and clears *holder. An empty holder is no error, so a second
// call does nothing.
int Proj_FreeDocList(DOC_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    DOC_LIST* l = *holder;
    if (!l) return 0;
    for (int i = 0; i < l->count && l->docs && !Pending(u); i++)
        DOCSET_VIA_V(l->docs[i].doc, FreeDoc(u, &via_));
    // If a document could not be freed, the list and its array stay in place and *holder still
    // points to them.
    if (Pending(u)) return Leave(u, kSrcFree);
    l->docs = FreeBlk(u, l->docs);
    l->count = 0;
    l->carried = FreeBlk(u, l->carried);
    l->twPath = FreeBlk(u, l->twPath);
    l->treeSel = FreeBlk(u, l->treeSel);
    // No count is kept for these documents; it comes from the size of their block, one DOC_SLOT
    // each.
    long entries = Size(u, l->entryDocs) / long(sizeof(DOC_SLOT));
    for (long i = 0; i < entries && !Pending(u); i++)
        DOCSET_VIA_V(l->entryDocs[i].doc, FreeDoc(u, &via_));
    l->entryDocs = FreeBlk(u, l->entryDocs);
    l->printWithData = FreeBlk(u, l->printWithData);
    *holder = FreeBlk(u, l);
    return Leave(u, kSrcFree);
}

// Forgets the blocks without freeing them. It is meant for a list whose pointers are not its own,
// such as a byte copy; on a list that owns its blocks they would leak. Bits 6 to 14 of the state
// are cleared too.
void Proj_DocListNullPtrs(DOC_LIST* l) {
    if (!l) return;
    l->docs = nullptr;
    l->carried = nullptr;
    l->twPath = nullptr;
    l->printWithData = nullptr;
    l->treeSel = nullptr;
    l->treeState = nullptr;
    l->entryDocs = nullptr;
    l->reservedWord = 0;
    l->state &= ~uint16_t(0x1FF << 6);
}

// Records each document's present number in the document itself; empty slots are passed over but
// still use up a number.
int Proj_NumberDocs(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNumber)) return TopErr(u);
    if (!l) return Fail(u, kSrcNumber, 0xD003);
    for (int n = 1; n <= l->count; n++)
        if (DOCUMENT* d = Proj_GetDoc(l, n)) d->numberWhenSaved = int16_t(n);
    return 0;
}

// Returns the new document's number, or 0 with the error left pending. rptFlag takes effect only
// when the kind has report settings.
int DocList_AddNewDoc(DOC_LIST* l, int kind, const char* name, uint32_t rptFlag) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAdd)) return 0;
    if (!l) return Fail(u, kSrcAdd, 0xD003), 0;
    if (l->count >= DOC_LIST_MAX) return Fail(u, kSrcAdd, 0xD009), 0;
    DOCUMENT* d = AllocBlk<DOCUMENT>(u, long(sizeof(DOCUMENT)));
    if (!d) return Leave(u, kSrcAdd), 0;
    // The list's own regional settings decide whether the new document starts in inches.
    Doc_InitDefaultsFor(d, kind, name, l->intl.numberWord & INTL_INCHES);
    if (!Pending(u) && d->rpt) d->rpt->flags |= rptFlag;
    if (!Pending(u)) Append(l, d);
    if (Pending(u)) {
        // Allocation failures end the program; the half-made document goes.
        FreeBlk(u, d);
        return Leave(u, kSrcAdd), 0;
    }
    return l->count;
}

// Makes a full copy whose documents keep their numbers. *out is set before the documents are
// copied, so after an error it may hold a partial list that the caller has to free.
int Proj_DupDocList(const DOC_LIST* l, DOC_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDup)) return TopErr(u);
    if (!l) return Fail(u, kSrcDup, 0xD003);
    if (!out) return Fail(u, kSrcDup, 0xD002);
    // A list with bit 1, 2 or 4 of its state set cannot be copied. The mask 0x3E further down
    // covers bits 1 to 5, so of those only bits 3 and 5 can reach the copy.
    if (l->state & ((1u << 1) | (1u << 2) | (1u << 4))) return Fail(u, kSrcDup, 0xD011);
    DOC_LIST* c = static_cast<DOC_LIST*>(DocSet_Dup(l));
    if (!c) return Leave(u, kSrcDup);
    // The byte copy still points to the blocks of the original. They must be dropped before
    // anything can fail, or freeing the copy would free the original's documents.
    Proj_DocListNullPtrs(c);
    c->util = c->optHolder = u;
    c->intl.util.Initialize(u);
    // Append raises the count again document by document, so it must start from 0.
    c->count = 0;
    c->state = uint16_t(l->state & (0x3E | DOCLIST_STATE_TEMP));
    c->nesting = 0;
    c->entryCur = 0;
    *out = c;
    c->twPath = static_cast<char*>(DocSet_Dup(l->twPath));
    c->carried = static_cast<char*>(DocSet_Dup(l->carried));
    c->printWithData = DocSet_Dup(l->printWithData);
    for (int n = 1; n <= l->count && !Pending(u); n++) {
        const DOCUMENT* src = Proj_GetDoc(l, n);
        DOCUMENT* d = AllocBlk<DOCUMENT>(u, long(sizeof(DOCUMENT)));
        if (!d) break;
        // An empty slot becomes a blank document, which keeps the numbers after it unchanged.
        if (src) Doc_Copy(src, d, 1, 0, 1);
        // A document that did not get into the list has no owner, so it is freed here; those
        // already added stay with the copy.
        if (Pending(u) || Append(c, d)) {
            if (Doc_Kind(d) && !Pending(u)) Doc_Free(d);
            FreeBlk(u, d);
            break;
        }
    }
    return Leave(u, kSrcDup);
}

// ---- The section ----

int Proj_WriteDocList(DOC_LIST* l, TILE_RCDIO& io, int surveyDataFile, int singleDoc) {
    // Writes the record, the list's blocks, the documents and last the checksum. Proj_ReadDocList
    // reads them in this same order, so a block added here needs its place there, under a new
    // revision. The first failure stops the chain and its code is returned.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!l) return Fail(u, kSrcWrite, 0xD003);
    uint32_t cs = 0;
    // With the object tree active (or no document) a reopen activates the
    // last document that had a window: the file names that one, as both the
    // active and the last windowed document, which is what the reopen makes
    // of them.
    DOC_LIST stored = *l;
    // With activeDoc 0 and lastWindowed 3, both are stored as 3; with activeDoc 2, both are stored
    // as 2. If neither is positive they are stored unchanged. Only the local copy is altered, not
    // the list in use.
    const int16_t reopened = l->activeDoc > 0 ? l->activeDoc : l->lastWindowed;
    if (reopened > 0) stored.activeDoc = stored.lastWindowed = reopened;
    uint8_t rec[DOC_LIST_RCD_SIZE];
    DocList_EncodeRecord(stored, rec);
    int rc = io.WriteSized(rec, int(sizeof rec), &cs);
    if (!rc) rc = TextBlock_Write(io, l->twPath, &cs);
    if (!rc) rc = WriteCarried(io, l->carried, &cs);
    if (!rc) rc = Proj_WriteReportOptions(&l->exSumm, &l->dataTable, io, &cs);
    if (!rc) rc = io.WriteBlock(l->printWithData, &cs);
    for (int n = 1; n <= l->count && !rc; n++) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) return Fail(u, kSrcWrite, 0xD011);
        // The fourth argument is true for every document but the single one: with singleDoc 2 of
        // three, for 1 and 3. With singleDoc 0 it is false for all.
        rc = Doc_Write(d, io, surveyDataFile, singleDoc != 0 && singleDoc != n, &cs);
    }
    if (!rc) rc = io.WriteCS(cs);
    if (!rc) rc = Leave(u, kSrcWrite);
    return rc;
}

namespace {

// The list record of revision 2901 and later: 0, or the file code.
int ReadRecord(DOC_LIST* l, TILE_RCDIO& io, int* len, uint32_t* cs) {
    const int rev = io.Revision();
    uint8_t rec[DOC_LIST_RCD_SIZE] = {};
    if (int rc = io.ReadSized(rec, len, int(sizeof rec), cs)) return rc;
    // The two shorter records are valid only up to the revisions named here; any other length is
    // taken as a damaged file (code 3).
    bool ok = *len == int(DOC_LIST_RCD_SIZE) ||
              (*len == int(DOC_LIST_RCD_SIZE_88) && rev <= 2919) ||
              (*len == int(DOC_LIST_RCD_SIZE_92) && rev <= 3001);
    if (!ok) return 3;
    DocList_DecodeRecord(rec, *len, *l);
    // Checked before the caller sizes the document array by this count.
    if (l->count < 0 || l->count > DOC_LIST_MAX) return 3;
    return 0;
}

// The three special documents of files below revision 2901.
int SkipOldSpecialDocs(TILE_RCDIO& io, uint32_t* cs) {
    const int rev = io.Revision();
    for (int k = 0; k < 3; k++) {
        uint8_t rec[DOC_OLD_SPECIAL_SIZE];
        int len = 0;
        if (int rc = io.ReadSized(rec, &len, int(sizeof rec), cs)) return rc;
        // A special document has a negative number at 8, which sets it apart from an ordinary one;
        // a record without it, or with a wrong length or mark, is refused.
        if (len != int(DOC_OLD_SPECIAL_SIZE) || LoadU16(rec + 273) != DOC_MARK ||
            LoadI16(rec + 8) >= 0)
            return 3;
        const int number = LoadI16(rec + 8), kind = LoadI16(rec + 6);
        int blocks = 2;
        // Reads blocks only to drop them: the file position has to move past them and the checksum
        // has to take in their bytes.
        auto skip = [&](int n) {
            for (int i = 0; i < n; i++) {
                void* h = nullptr;
                int rc = io.ReadBlock(&h, cs);
                FreeBlk(U(), h);
                if (rc) return rc;
            }
            return 0;
        };
        if (int rc = skip(blocks)) return rc;
        if (int rc = Doc_SkipOldTileList(TILE_LIST_PAGE_GRAPHICS, io, cs)) return rc;
        // From revision 1921 on, the document numbered -3 has no second tile list, so reading one
        // would lose the place in the file.
        if (!(rev >= 1921 && number == -3))
            if (int rc = Doc_SkipOldTileList(kind == 2 ? TILE_LIST_RPT : TILE_LIST_QST, io, cs))
                return rc;
        // This comes to 5 blocks before revision 1914, 6 from 1914 to 1919, and 7 from 1920 on.
        blocks = 4 + (rev >= 1914 ? 1 : 0) + 1 + (rev >= 1920 ? 1 : 0);
        if (int rc = skip(blocks)) return rc;
    }
    return 0;
}

int ReadOldList(DOC_LIST* l, TILE_RCDIO& io, void* qstStore, const DOC_OLD_SOURCES* sources,
                uint32_t* cs) {
    // The regional settings at 108 run one byte past the record (the high
    // byte of their time word, whose low bits alone are kept): it reads 0.
    uint8_t rec[DOC_LIST_RCD_SIZE_20 + 1] = {};
    int len = 0;
    if (int rc = io.ReadSized(rec, &len, int(DOC_LIST_RCD_SIZE_20), cs)) return rc;
    if (len != int(DOC_LIST_RCD_SIZE_20) || rec[0] > 100) return 3;
    l->count = LoadI16(rec);
    if (l->count < 0 || l->count > 100) return 3;
    // This bit is not kept in the list: it becomes a lock in the project's access settings, if
    // there are any.
    if (rec[2] & 1) {
        PROJECT* p = Proj_Get();
        if (p && Proj_Access(p)) Proj_SetLock(Proj_Access(p), 1, 1);
    }
    l->options = uint16_t(LoadU16(rec + 4) & kStoredOptions);
    l->curQstnr = LoadI16(rec + 6);
    GetIntl(rec + 108, l->intl);
    l->intl.timeWord &= 3;
    MORVELL_UTIL* u = U();
    if (l->count > 0) {
        l->docs = AllocBlk<DOC_SLOT>(u, long(l->count) * long(sizeof(DOC_SLOT)));
        if (!l->docs) return 13;
    }
    const int count = l->count;
    // The count starts again from 0 and rises as slots are filled, so a list given up halfway
    // counts only documents it really has.
    l->count = 0;
    if (int rc = SkipOldSpecialDocs(io, cs)) return rc;
    for (int n = 1; n <= count; n++) {
        DOCUMENT* d = AllocBlk<DOCUMENT>(u, long(sizeof(DOCUMENT)));
        if (!d) return 13;
        d->util = u;
        // The document joins the list before it is read, so one that fails halfway is still freed
        // with the list.
        l->docs[n - 1].doc = d;
        l->count = int16_t(n);
        if (int rc = Doc_ReadOld(d, io, n, qstStore, cs, sources)) return rc;
    }
    // The last block of the section is not used, but it must be read for the checksum to match.
    void* h = nullptr;
    int rc = io.ReadBlock(&h, cs);
    FreeBlk(u, h);
    return rc;
}

} // namespace

// Returns 0, a file code (3 damaged, 13 out of memory), -1 when the user declines an upgrade, or a
// pending error. Once the list has been made, *holder keeps it even when reading fails, so the
// caller must free it in either case.
int Proj_ReadDocList(TILE_RCDIO& io, DOC_LIST** holder, int surveyDataFile, int stripReports,
                     void* qstStore, const DOC_OLD_SOURCES* sources) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!holder) return Fail(u, kSrcRead, 0xD002);
    *holder = nullptr;
    if (int rc = Proj_NewDocList(holder)) return rc;
    DOC_LIST* l = *holder;
    const int rev = io.Revision();
    uint32_t cs = 0;
    int rc = 0;

    if (rev < 2901) {
        rc = ReadOldList(l, io, qstStore, sources, &cs);
        if (rc) return rc;
    } else {
        int len = 0;
        if ((rc = ReadRecord(l, io, &len, &cs))) return rc;
        // Must come before the blocks below are read, as it would drop the pointers they set.
        Proj_DocListNullPtrs(l);
        l->state &= ~DOCLIST_STATE_TEMP;
        l->toActivate = 0;
        // Files written before a deleted document's number left the record
        // may name one past the list: the first placed window then serves.
        if (len == int(DOC_LIST_RCD_SIZE))
            l->toActivate = l->activeDoc > 0      ? l->activeDoc
                            : l->lastWindowed > 0 ? l->lastWindowed
                                                  : 0;
        if (l->toActivate > l->count) l->toActivate = 0;
        // The stored numbers have already gone into toActivate, which must be worked out before
        // this line clears them.
        l->activeDoc = l->lastWindowed = 0;
        // The shortest record comes from files that had no such block, so the record's length
        // decides whether to read one.
        if (len != int(DOC_LIST_RCD_SIZE_88)) {
            void* h = nullptr;
            rc = io.ReadBlock(&h, &cs);
            l->twPath = static_cast<char*>(h);
        }
        if (!rc && rev >= 2908) {
            void* h = nullptr;
            rc = io.ReadBlock(&h, &cs);
            l->carried = static_cast<char*>(h);
        }
        if (!rc) rc = Proj_ReadReportOptions(&l->exSumm, &l->dataTable, io, &cs);
        void* html = nullptr;
        // In these revisions one HTML text served the whole list. It is held here until the
        // reports are read, and then given to those without their own.
        if (!rc && rev >= 2914 && rev <= 3003) rc = io.ReadBlock(&html, &cs);
        l->util = l->optHolder = u;
        l->intl.util.Initialize(u);
        l->intl.timeWord &= 3;
        if (!rc && rev >= 3004) rc = DOCSET_VIA(l->printWithData, io.ReadBlock(&via_, &cs));
        const int count = l->count;
        l->count = 0;
        if (!rc && count > 0) {
            l->docs = AllocBlk<DOC_SLOT>(u, long(count) * long(sizeof(DOC_SLOT)));
            if (!l->docs) rc = 13;
        }
        // Clears bits 2 to 4; bit 2 or 4 left set would make Proj_DupDocList refuse the list.
        l->state &= ~uint16_t(7u << 2);
        l->nesting = 0;
        for (int n = 1; n <= count && !rc; n++) {
            DOCUMENT* d = AllocBlk<DOCUMENT>(u, long(sizeof(DOCUMENT)));
            if (!d) {
                rc = 13;
                break;
            }
            d->util = u;
            l->docs[n - 1].doc = d;
            l->count = int16_t(n);
            if ((rc = Doc_Read(d, io, n, &cs, surveyDataFile, stripReports, qstStore))) break;
            // The empty document keeps its slot, so the numbers of those after it do not shift.
            if (surveyDataFile && Doc_Kind(d) == 0) continue;
            DOC_PLACEMENT wp;
            if (!l->toActivate && rev >= 3003 && Doc_GetWindowPlacement(d, &wp))
                l->toActivate = int16_t(n);
            if (rev <= 3002) Doc_FixOldMarks(d, io);
            if (!surveyDataFile && Doc_Kind(d) == DOC_RPT && d->rpt) {
                // Bit 3 of the report's flags is carried over to both of its tile lists as bit 6.
                if (d->rpt->flags & (1u << 3)) {
                    if (d->pageGraphics) d->pageGraphics->flags |= 1u << 6;
                    if (d->body) d->body->flags |= 1u << 6;
                }
                // Each report gets a copy of its own, since the shared text is freed after the
                // loop.
                if (html && !d->rpt->html36) d->rpt->html36 = DocSet_Dup(html);
            }
            const WEB_SETTINGS* w = d->qstnr ? d->qstnr->web : nullptr;
            if (w) {
                const int mode = Web_SurveyMode(w);
                // Perl surveys never ask. A paged one asks only if marked as converted, and any
                // other mode always asks. Answering No sets -1, which ends the loop and the
                // reading.
                if (mode != WEB_MODE_PERL &&
                    (!Web_IsPagedMode(mode) || (w->flagsD & WEB_D_CONVERTED)) && !AskUpgrade(d, n))
                    rc = -1;
            }
        }
        // Freed before the result is tested, so a failed read does not leak it.
        FreeBlk(u, html);
        if (rc) return rc;
        // For these two revisions the stored choice is not relied on: the first questionnaire
        // becomes the current one, and the option follows from whether there is more than one.
        if (rev == 2901 || rev == 2902) {
            int n = 0;
            if (Proj_NextDoc(l, &n, DOC_QSTNR)) Proj_SetCurQstnrIndex(l, n);
            if (Proj_CountQstnrs(l) > 1)
                l->options |= DOCLIST_OPT_KEEP_UNUSED;
            else
                l->options &= ~DOCLIST_OPT_KEEP_UNUSED;
        }
    }
    if ((rc = io.ReadCS(cs))) return rc;
    // Everything a list read from a file holds is new to the object tree,
    // whatever the revision it was read from.
    Hook_Call(kSrcRead, Proj_Hooks().markAllChanged, l);
    // Several questionnaires force the option on for every revision; with one or none it stays as
    // it was read.
    if (!(l->options & DOCLIST_OPT_KEEP_UNUSED) && Proj_CountQstnrs(l) > 1)
        l->options |= DOCLIST_OPT_KEEP_UNUSED;
    if (rev <= 3005) {
        // Files up to 3005 made the pop-up comments question of disk/kiosk
        // collection before it could take more than one line.
        QST_STORE* store = qstStore ? static_cast<QST_STORE*>(qstStore) : Qst_ProjectStore();
        // The question number counts from 1, so 0 means there is none. A number outside the store,
        // or a question without a record, changes nothing.
        int n = store ? store->popupQst : 0;
        if (n >= 1 && n <= store->count && store->qsts[n - 1].rcd)
            store->qsts[n - 1].rcd->options |= 0x0001;
    }
    // Catches errors that were only noted in the utility record and did not come back as a return
    // code.
    if (Pending(u)) return Leave(u, kSrcReadDocs);
    return 0;
}

// ---- The manager ----

namespace {

int MgrCreate(PROJECT*, void** holder) {
    DOC_LIST* l = nullptr;
    int rc = Proj_NewDocList(&l);
    *holder = l;
    return rc;
}

// Reloads the regional settings only; the documents and the other options stay.
int MgrReset(PROJECT*, void* mgr, unsigned) {
    DOC_LIST* l = static_cast<DOC_LIST*>(mgr);
    if (!l) return 0;
    Intl_LoadSettings(&l->intl);
    l->intl.util.Initialize(U());
    return 0;
}

// Works on a local pointer and stores it back, so a list that could not be freed stays with the
// project.
void MgrFree(PROJECT*, void** holder, int) {
    DOC_LIST* l = static_cast<DOC_LIST*>(*holder);
    Proj_FreeDocList(&l);
    *holder = l;
}

// *out receives whatever was made, even along with an error code: null or a partial copy.
int MgrCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    DOC_LIST* c = nullptr;
    int rc = Proj_DupDocList(static_cast<const DOC_LIST*>(mgr), &c);
    *out = c;
    return rc;
}

} // namespace

// The entries are matched by position, so they must keep the order of the members of PROJ_MGR_OPS.
const PROJ_MGR_OPS DocList_MgrOps = {
    MgrCreate,       MgrReset, MgrFree, MgrCopy, DocList_MgrRenumber, DocList_MgrItemChanged,
    DocList_MgrInUse};
