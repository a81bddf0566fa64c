/*
 * Passes three notices about numbered project items, such as questions, text styles or documents,
 * to the places in a document list that refer to them: a number moved, an item changed, or is it
 * in use. In the general case a notice walks the documents in order, through their tiles first and
 * then their questionnaire settings or report data; renumbering and the use test finish with the
 * list's print-with-data block. A reference that renumbering turns into 0 has lost its item. The
 * question store must already hold its new count when a question notice arrives, because
 * per-question blocks are resized to it. Errors stay pending in the shared utility object, so the
 * steps check for one before going on.
 */
#include "project/docnotice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_refs.h"
#include "util/renum.h"
#include "report/rpton.h"
#include "report/tally.h"

using namespace projutil;

// The pointer arrays of packed records are read element by element: a
// reference to an element would be misaligned.
#define FOR_EACH_PTR(decl, arr)                                                                    \
    for (size_t i_ = 0; i_ < sizeof(arr) / sizeof((arr)[0]); i_++)                                 \
        if (decl = (arr)[i_]; true)

namespace {

// Source codes handed to Refuse, Fail and Leave, so that an error can be traced to the routine
// that met it.
enum : uint16_t {
    kSrcRenumber = 0x522B,
    kSrcKioskRenumber = 0x522C,
    kSrcListInUse = 0x522D,
    kSrcDocInUse = 0x522E,
    kSrcKioskInUse = 0x522F,
    kSrcItemChanged = 0x5231,
    kSrcWebRenumber = 0x52EA,
    kSrcWebChanged = 0x52EB,
    kSrcKioskChanged = 0xD123,
    kSrcPerQst = 0xD136,
    kSrcWebInUse = 0xD175,
};

// An online report's item reference: a question below 8192, or a question
// group with bit 13 set.
constexpr uint16_t kGroupRef = 0x2000;
// Online reports of content kind 1 list question and group items; one of
// content kind 3 shows a report document. The 16-bit value at 40 is the
// report's first text style, or for content kind 3 that document's number;
// the value at 42 is the second text style of a report of content kind 1.
constexpr int kRptItems = 1;
constexpr int kRptDocument = 3;

// The disk/kiosk settings' text styles: the frame label's (84) and the two
// at 96 and 98 that frame mode 3 uses; its four linked questions at 100,
// 104, 106 and 108.
int16_t* KioskStyle(KIOSK_SETTINGS* k, int i) {
    // Index 0 is the label style, 1 and 2 are value96[0] and value96[1], that is offsets 96 and
    // 98.
    return i == 0 ? &k->labelStyle : &k->value96[i - 1];
}

MORVELL_UTIL* U() {
    return DocSet_Util();
}

int ContentKind(const WEB_RPT* r) {
    return int(r->flags & 7);
}

// Works on a local copy and stores it back. Callers test for 0 afterwards, which means that the
// item is gone; many also skip values that were 0 beforehand, since those refer to nothing.
void Renum(int16_t* ref, int from, int to, int* changed) {
    short v = *ref;
    RenumberAnItem(&v, from, to, changed);
    *ref = v;
}

int QstCount() {
    return Qst_Count(Qst_ProjectStore());
}

// Null both without a block and for one too short to hold the question bits, so callers need a
// single test before they touch the bits.
uint8_t* PrintBlock(const DOC_LIST* l) {
    uint8_t* b = static_cast<uint8_t*>(l->printWithData);
    return b && Size(U(), b) >= long(PWD_OFF_QST_BITS + PWD_QST_BITS_SIZE) ? b : nullptr;
}

} // namespace

// ---- The print-with-data block ----

bool PRINT_DATA_SETUP::IsHidden(int q) const {
    // Question q is bit q % 8 of byte q / 8: question 10 is mask 0x04 in byte 1. Numbers outside
    // the bit array read as not hidden.
    return q >= 0 && q < kHiddenSize * 8 && (hidden[q / 8] & (1u << (q % 8)));
}

void PRINT_DATA_SETUP::SetHidden(int q, bool on) {
    // A number outside the bit array is ignored without an error, so a caller can't tell that
    // nothing was stored.
    if (q < 0 || q >= kHiddenSize * 8) return;
    const uint8_t bit = uint8_t(1u << (q % 8));
    hidden[q / 8] = on ? uint8_t(hidden[q / 8] | bit) : uint8_t(hidden[q / 8] & ~bit);
}

// The stored block, one description for the reader, the writer and the
// layout listing: the named settings, then the bytes after them kept as read.
template <class IO> void Fields(IO& io, PRINT_DATA_SETUP& d) {
    io.U32("flags", d.flags);
    io.At(PWD_OFF_MODE);
    io.I16("choice", d.choice);
    io.I16("formSel", d.formSel);
    io.I32("first", d.first);
    io.I32("last", d.last);
    io.At(PWD_OFF_TEXT_STYLE);
    io.I16("textStyle", d.textStyle);
    io.I16("sortKey", d.sortKey);
    io.At(PRINT_DATA_SETUP::kHiddenOffset);
    io.Bytes("hidden", d.hidden);
    constexpr size_t kRest = PRINT_DATA_SETUP::kHiddenOffset + PRINT_DATA_SETUP::kHiddenSize;
    // The tail starts right after the hidden bits and is carried through unchanged, so settings
    // without a name here survive a read followed by a write.
    io.Bytes("rest", d.raw + kRest, PRINT_DATA_SETUP::kSize - kRest);
}

// Works on the full record size, which is why ReadPrintBlock hands over a padded buffer and not
// the possibly shorter block itself.
void PrintData_Decode(const uint8_t* b, PRINT_DATA_SETUP* out) {
    pbase::ReadFields(b, PRINT_DATA_SETUP::kSize, *out);
}

void PrintData_Encode(const PRINT_DATA_SETUP* in, uint8_t* b) {
    pbase::WriteFields(b, PRINT_DATA_SETUP::kSize, *in);
}

std::string PrintData_Layouts() {
    return pbase::LayoutText<PRINT_DATA_SETUP>("PRINT_DATA_SETUP", PRINT_DATA_SETUP::kSize);
}

namespace {

// The list's print-with-data block through its description; false without
// a block that holds the questions' bits. A block shorter than the record
// is read as far as it goes and written back as far.
bool ReadPrintBlock(const DOC_LIST* l, PRINT_DATA_SETUP* s) {
    const uint8_t* b = PrintBlock(l);
    if (!b) return false;
    // Zero filled first, so that settings beyond the end of a short block decode as zeros and not
    // as leftover stack bytes.
    uint8_t whole[PRINT_WITH_DATA_SIZE] = {};
    std::memcpy(whole, b, size_t(std::min<long>(Size(U(), b), long(sizeof whole))));
    PrintData_Decode(whole, s);
    return true;
}
void WritePrintBlock(const DOC_LIST* l, const PRINT_DATA_SETUP& s) {
    uint8_t* b = PrintBlock(l);
    if (!b) return;
    uint8_t whole[PRINT_WITH_DATA_SIZE];
    PrintData_Encode(&s, whole);
    // Copies no more than the block holds. The block keeps its size, so values beyond its end are
    // dropped here.
    std::memcpy(b, whole, size_t(std::min<long>(Size(U(), b), long(sizeof whole))));
}

// ---- Renumbering of the settings records ----

// The item entries of an online report follow a change of question or
// question-group numbers; entries whose item went are removed.
void RenumberRptEntries(WEB_RPT* r, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (!r->entries || r->count <= 0) return;
    // The stored count is held to what the block can really contain, so a count that is too large
    // can't lead the loop past its end.
    const long room = Size(u, r->entries) / long(sizeof(WEB_RPT_ENTRY));
    const int count = int(r->count < room ? r->count : room);
    int kept = 0;
    for (int i = 0; i < count; i++) {
        WEB_RPT_ENTRY e = r->entries[i];
        const bool group = (e.item & kGroupRef) != 0;
        // Questions and groups share one field and are told apart by bit 13, so each kind moves
        // its own entries alone. An item such as 0x4005, without bit 13 but not below 8192,
        // belongs to neither and is kept as it stands.
        if ((kind == KIND_QST && !group && e.item < 8192) || (kind == KIND_QGROUP && group)) {
            int16_t v = int16_t(e.item & 0x1FFF);
            Renum(&v, from, to, changed);
            if (v == 0) {
                // The entry owns its caption block, which has to be freed before the entry is
                // dropped, or nothing would point to it any more.
                e.caption = FreeBlk(u, e.caption);
                continue;
            }
            // Puts the group bit back after the bare number was moved: group 5 is stored as
            // 0x2005, is renumbered as 5, and if it becomes 4 is stored as 0x2004.
            e.item = uint16_t(v | (group ? kGroupRef : 0));
        }
        // Closing the gaps in place works because kept never runs ahead of i, so no entry is
        // overwritten before it has been read.
        r->entries[kept++] = e;
    }
    r->count = kept;
    // The block isn't shrunk when some entries remain; the count alone tells how many are valid.
    if (kept == 0) r->entries = FreeBlk(u, r->entries);
}

// A pipe's item list: entries whose question went are removed, an empty list
// is freed and a shorter one resized.
void RenumberPipe(DATA_PIPE* p, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (!p || !p->items || p->itemCount <= 0) return;
    const long room = Size(u, p->items) / long(sizeof(PIPE_ITEM));
    const int count = int(p->itemCount < room ? p->itemCount : room);
    int kept = 0;
    for (int i = 0; i < count; i++) {
        PIPE_ITEM it = p->items[i];
        // Items without a positive question number refer to no question and stay in the list,
        // whatever goes.
        if (it.question > 0) {
            Renum(&it.question, from, to, changed);
            if (it.question == 0) {
                it.text = FreeBlk(u, it.text);
                continue;
            }
        }
        p->items[kept++] = it;
    }
    p->itemCount = int16_t(kept);
    if (kept == 0)
        p->items = FreeBlk(u, p->items);
    else if (kept < count)
        p->items = ReSizeBlk(u, p->items, long(kept) * long(sizeof(PIPE_ITEM)));
}

// A zero-terminated list of 16-bit question numbers. A question that went is
// taken out of the list, so that the numbers after it stay in the list.
void RenumberQstList(uint8_t* list, int from, int to, int* changed) {
    if (!list) return;
    // The block size bounds the walk as well, so a list that fills its block without a closing
    // zero is still read correctly.
    const long n = Size(U(), list) / 2;
    long out = 0;
    for (long i = 0; i < n; i++) {
        int16_t v = pbase::LoadI16(list + 2 * i);
        if (v == 0) break;
        // Negative values are not question numbers; they are copied along unchanged and keep their
        // place in the order.
        if (v > 0) {
            Renum(&v, from, to, changed);
            if (v == 0) continue;
        }
        pbase::StoreI16(list + 2 * out++, v);
    }
    // Ends the shortened list anew. If 5 goes from 3, 5, 7, 0 and 7 becomes 6, the list reads 3,
    // 6, 0. A list that still fills the whole block gets no zero, as there is no room for one.
    if (out < n) pbase::StoreI16(list + 2 * out, 0);
}

// Unlike pipe items, a launch entry whose question went stays in place with question 0, so the
// number and order of the entries don't change. Entries that have no question are passed over.
void RenumberLaunch(WEB_SETTINGS* w, int from, int to, int* changed) {
    if (!w->launch || w->launchCount <= 0) return;
    const long room = Size(U(), w->launch) / long(WEB_LAUNCH_ENTRY_SIZE);
    for (long i = 0; i < w->launchCount && i < room; i++) {
        uint8_t* e = w->launch + WEB_LAUNCH_ENTRY_SIZE * size_t(i);
        int16_t q = int16_t(WebSet_LaunchEntry(e).question);
        if (q <= 0) continue;
        Renum(&q, from, to, changed);
        WebSet_SetLaunchQuestion(e, q);
    }
}

// Serves text styles and questions; other kinds leave the record alone. Question fields holding 0
// are unset and skipped, and the password question is reached through Login_PwdQstRef, which may
// give null.
void RenumberLogin(LOGIN_REC* l, uint32_t kind, int from, int to, int* changed) {
    if (!l) return;
    if (kind == KIND_TXSTY) Renum(&l->textStyle, from, to, changed);
    if (kind != KIND_QST) return;
    if (l->nameQuestion) Renum(&l->nameQuestion, from, to, changed);
    if (l->idQuestion) Renum(&l->idQuestion, from, to, changed);
    if (int16_t* q = Login_PwdQstRef(l))
        if (*q) Renum(q, from, to, changed);
}

// Cells count only while the low two flag bits are 1, and among them only text cells have a style
// to move.
void RenumberHdrFtrStyles(WEB_HDRFTR* h, int from, int to, int* changed) {
    if (!h || (h->flags & 3) != 1) return;
    FOR_EACH_PTR(WEB_HDRFTR_CELL * c, h->cells)
    if (c && (c->flags & 7) == HDRFTR_TEXT) Renum(&c->textStyle, from, to, changed);
}

void RenumberWeb(DOCUMENT* d, WEB_SETTINGS* w, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (kind != KIND_DOC && kind != KIND_TXSTY && kind != KIND_QST && kind != KIND_QGROUP) return;
    FOR_EACH_PTR(WEB_RPT * r, w->reports) {
        if (!r) continue;
        const int ck = ContentKind(r);
        // The value at 40 is a document number or a text style depending on the content kind, so
        // the kind must be tested first. Otherwise a style change would redirect a report that
        // shows a document.
        if (kind == KIND_DOC && ck == kRptDocument) Renum(&r->value40, from, to, changed);
        if (kind == KIND_TXSTY) {
            if (ck == kRptItems) Renum(&r->value42, from, to, changed);
            if (ck != kRptDocument) Renum(&r->value40, from, to, changed);
        }
        if ((kind == KIND_QST || kind == KIND_QGROUP) && ck == kRptItems)
            RenumberRptEntries(r, kind, from, to, changed);
    }
    if (kind == KIND_TXSTY) {
        RenumberHdrFtrStyles(w->header, from, to, changed);
        RenumberHdrFtrStyles(w->footer, from, to, changed);
        RenumberLogin(w->login, kind, from, to, changed);
        RenumberLogin(w->login2, kind, from, to, changed);
    }
    if (kind == KIND_QST) {
        // The per-question data is renumbered once per questionnaire: by the
        // disk/kiosk settings when it has them.
        if (!d->qstnr->kiosk) Doc_ReorderPerQstData(d, from, to, changed);
        FOR_EACH_PTR(DATA_PIPE * p, w->pipeIn) RenumberPipe(p, from, to, changed);
        FOR_EACH_PTR(DATA_PIPE * p, w->pipeOut) RenumberPipe(p, from, to, changed);
        RenumberPipe(w->textPipeOut, from, to, changed);
        RenumberLogin(w->login, kind, from, to, changed);
        RenumberLogin(w->login2, kind, from, to, changed);
        RenumberLaunch(w, from, to, changed);
        RenumberQstList(w->passComplete, from, to, changed);
        RenumberQstList(w->passIncomplete, from, to, changed);
    }
    Leave(u, kSrcWebRenumber);
}

// Moves the three text styles in every frame mode, even though KioskUses counts two of them in
// mode 3 alone. For questions it also reorders the per-question data, which RenumberWeb then
// leaves to this routine.
void RenumberKiosk(DOCUMENT* d, KIOSK_SETTINGS* k, uint32_t kind, int from, int to, int* changed) {
    if (kind == KIND_TXSTY)
        for (int i = 0; i < 3; i++)
            Renum(KioskStyle(k, i), from, to, changed);
    if (kind == KIND_QST) {
        for (int i = 0; i < 4; i++)
            Renum(Kiosk_LinkedQst(k, i), from, to, changed);
        Doc_ReorderPerQstData(d, from, to, changed);
    }
    Leave(U(), kSrcKioskRenumber);
}

void RenumberPrintWithData(DOC_LIST* l, uint32_t kind, int from, int to, int* changed) {
    PRINT_DATA_SETUP s;
    if (!ReadPrintBlock(l, &s)) return;
    // formSel is a form selection number only in this mode; in another mode its value must not be
    // moved.
    if (kind == KIND_FORM_SEL && s.choice == PWD_MODE_FORM_SEL && s.formSel > 0)
        Renum(&s.formSel, from, to, changed);
    if (kind == KIND_TXSTY) Renum(&s.textStyle, from, to, changed);
    if (kind == KIND_QST) {
        if (s.sortKey != 0) Renum(&s.sortKey, from, to, changed);
        uint8_t old[PWD_QST_BITS_SIZE];
        uint8_t* bits = s.hidden;
        // The bits are rebuilt from a copy. Moving them in place could set a bit that the loop has
        // yet to reach, and the same question would then be moved twice.
        std::memcpy(old, bits, sizeof old);
        std::memset(bits, 0, sizeof old);
        // Looks one number past the store's present count, so that a question that had the highest
        // number before one was removed is still carried over. With 10 questions left, bits 1 to
        // 11 are read; bit 0 and bits beyond the limit end up cleared.
        const int last = QstCount() + 1;
        for (int i = 1; i <= last && i < int(8 * sizeof old); i++) {
            if (!(old[i / 8] & (1u << (i % 8)))) continue;
            int16_t v = int16_t(i);
            Renum(&v, from, to, changed);
            if (v > 0 && v < int(8 * sizeof old)) bits[v / 8] |= uint8_t(1u << (v % 8));
        }
    }
    WritePrintBlock(l, s);
}

// ---- Item-changed reactions ----

bool HasPerQstText(const PACKEDSTR* list) {
    // An empty string counts as no text, so a list that merely has a slot for each question
    // doesn't trigger a reaction.
    const int n = PACKEDSTR::Count(list);
    for (int i = 0; i < n; i++) {
        const char* s = PACKEDSTR::GetStr(list, i);
        if (s && *s) return true;
    }
    return false;
}

// Only the flags in mask matter, and the walk is held to the smaller of count and the size of the
// block.
bool AnyFlagBits(const uint16_t* flags, int count, uint16_t mask) {
    if (!flags) return false;
    const long room = Size(U(), flags) / 2;
    for (long i = 0; i < count && i < room; i++)
        if (flags[i] & mask) return true;
    return false;
}

bool PipeHasQst(const DATA_PIPE* p, int q) {
    if (!p || !p->items) return false;
    const long room = Size(U(), p->items) / long(sizeof(PIPE_ITEM));
    for (long i = 0; i < p->itemCount && i < room; i++)
        if (p->items[i].question == q) return true;
    return false;
}

// Whether an online report refers to the item, as renumbering sees it.
bool RptRefersTo(const WEB_RPT* r, uint32_t kind, int n) {
    const int ck = ContentKind(r);
    if (kind == KIND_DOC) return ck == kRptDocument && r->value40 == n;
    if (kind == KIND_TXSTY)
        return (ck == kRptItems && r->value42 == n) || (ck != kRptDocument && r->value40 == n);
    if ((kind != KIND_QST && kind != KIND_QGROUP) || ck != kRptItems || !r->entries) return false;
    const long room = Size(U(), r->entries) / long(sizeof(WEB_RPT_ENTRY));
    for (long i = 0; i < r->count && i < room; i++) {
        const uint16_t it = r->entries[i].item;
        // The group bit is checked before the numbers are compared: 0x2005 is group 5 and must not
        // match question 5.
        if (kind == KIND_QST && !(it & kGroupRef) && it < 8192 && it == n) return true;
        if (kind == KIND_QGROUP && (it & kGroupRef) && (it & 0x1FFF) == n) return true;
    }
    return false;
}

// Sets flag word A bit 10 where the item touches the per-question tests;
// true when the questionnaire must also be laid out again.
bool WebReacts(WEB_SETTINGS* w, uint32_t kind, int n) {
    if (kind != KIND_DOC && kind != KIND_TXSTY && kind != KIND_QST && kind != KIND_QGROUP)
        return false;
    bool refresh = false;
    auto tests = [&]() -> bool {
        FOR_EACH_PTR(const WEB_RPT* r, w->reports)
        if (r && RptRefersTo(r, kind, n)) return true;
        // The remaining tests concern questions alone. Text and flags are checked for the whole
        // questionnaire and not for question n, so a change of any question reacts once one of
        // them has such a setting.
        if (kind != KIND_QST) return false;
        if (HasPerQstText(w->questionTexts1) || HasPerQstText(w->questionTexts2)) return true;
        // Paged surveys and the other modes look at different flag bits: 0x18 when paged, 0x07
        // otherwise.
        const bool paged = Web_IsPagedMode(Web_SurveyMode(w));
        if (AnyFlagBits(w->questionFlags, w->questionCount, paged ? 0x18 : 0x07)) return true;
        if (w->login && n > 0 && (w->login->nameQuestion == n || w->login->idQuestion == n))
            return true;
        FOR_EACH_PTR(const DATA_PIPE* p, w->pipeIn)
        if (PipeHasQst(p, n)) return true;
        FOR_EACH_PTR(const DATA_PIPE* p, w->pipeOut)
        if (PipeHasQst(p, n)) return true;
        return PipeHasQst(w->textPipeOut, n);
    };
    if (tests()) w->flagsA |= WEB_A_TESTS_DROPPED;
    // The login questions are tested a second time because they ask for more than the flag: the
    // result must also be true, so that the caller lays the questionnaire out again.
    if (kind == KIND_QST && w->login && n > 0 &&
        (w->login->nameQuestion == n || w->login->idQuestion == n))
        refresh = true;
    if (kind == KIND_TXSTY) {
        if (HdrFtr_UsesTextStyle(w->header, n) || HdrFtr_UsesTextStyle(w->footer, n))
            refresh = true;
        if ((w->login && w->login->textStyle == n) || (w->login2 && w->login2->textStyle == n))
            refresh = true;
    }
    Leave(U(), kSrcWebChanged);
    return refresh;
}

// A changed question sets the rebuild flag but returns false, as it needs no new layout here; only
// the label's text style does. Style 0 means no style and never matches.
bool KioskReacts(KIOSK_SETTINGS* k, uint32_t kind, int n) {
    bool refresh = false;
    if (kind == KIND_TXSTY && n != 0 && k->labelStyle == n) refresh = true;
    if (kind == KIND_QST && (HasPerQstText(k->questionTexts1) || HasPerQstText(k->questionTexts2) ||
                             AnyFlagBits(k->questionFlags, k->questionCount, 0x03)))
        k->flagsB |= KIOSK_B_REBUILD;
    Leave(U(), kSrcKioskChanged);
    return refresh;
}

// Document n changed: every tile is laid out again and its view repainted.
void DocChanged(DOC_LIST* l, int n) {
    // Each of the two tile lists may be absent. Both are marked from the start before either is
    // told of the change, and the view is invalidated last.
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d) return;
    if (d->body) Tile_MarkUpdFrom(d->body, 0, 4, n);
    if (d->pageGraphics) Tile_MarkUpdFrom(d->pageGraphics, 0, 4, n);
    if (d->body) Tile_ItemChanged(d->body, int(KIND_DOC), n, n);
    if (d->pageGraphics) Tile_ItemChanged(d->pageGraphics, int(KIND_DOC), n, n);
    View_InvalidateDoc(d, n, nullptr);
    App_InvalidateObjTree();
}

// ---- In use ----

bool WebUses(const WEB_SETTINGS* w, uint32_t kind, int n) {
    // Questions and question groups are not counted as used by web settings, although RptRefersTo
    // could find them. Only shown documents and text styles hold an item here.
    if (kind != KIND_DOC && kind != KIND_TXSTY) return false;
    FOR_EACH_PTR(const WEB_RPT* r, w->reports)
    if (r && RptRefersTo(r, kind, n)) return true;
    if (kind != KIND_TXSTY) return false;
    if (HdrFtr_UsesTextStyle(w->header, n) || HdrFtr_UsesTextStyle(w->footer, n)) return true;
    return (w->login && w->login->textStyle == n) || (w->login2 && w->login2->textStyle == n);
}

bool KioskUses(KIOSK_SETTINGS* k, uint32_t kind, int n) {
    if (kind == KIND_TXSTY) {
        if (k->labelStyle != 0 && k->labelStyle == n) return true;
        // The two further styles count only in frame mode 3; in other modes they may keep a number
        // without using it.
        if ((k->flagsA & 7) == 3 && (*KioskStyle(k, 1) == n || *KioskStyle(k, 2) == n)) return true;
    }
    if (kind == KIND_QST)
        for (int i = 0; i < 4; i++)
            if (*Kiosk_LinkedQst(k, i) == n) return true;
    return false;
}

} // namespace

// ---- Per-question data ----

int Doc_ReorderPerQstData(DOCUMENT* d, int from, int to, int* changed) {
    // Brings the texts and flags kept per question into the new question order. It first builds a
    // map from old to new index, then applies it to both text lists and the flags, and stores the
    // new count last. Only one settings record is handled: the disk/kiosk one if there is one,
    // else the web one.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPerQst)) return TopErr(u);
    if (!d) return Fail(u, kSrcPerQst, 0xD003);
    KIOSK_SETTINGS* k = d->qstnr ? d->qstnr->kiosk : nullptr;
    WEB_SETTINGS* w = d->qstnr ? d->qstnr->web : nullptr;
    if (!k && !w) return Fail(u, kSrcPerQst, 0xD005);
    PACKEDSTR* texts[2] = {k ? k->questionTexts1 : w->questionTexts1,
                           k ? k->questionTexts2 : w->questionTexts2};
    uint16_t* flags = k ? k->questionFlags : w->questionFlags;
    // A reference into the chosen record, so assigning to it updates the stored count itself.
    int16_t& stored = k ? k->questionCount : w->questionCount;
    const int count = QstCount();
    // Without per-question blocks the count alone follows the store.
    if (!texts[0] && !texts[1] && !flags) {
        stored = int16_t(count);
        return 0;
    }
    const int sc = stored > 0 ? stored : 0;
    // A text list can be longer than the stored count. The map covers the longest one, and
    // positions beyond the count keep -1, so they are dropped.
    int longest = sc;
    for (const PACKEDSTR* t : texts)
        if (PACKEDSTR::Count(t) > longest) longest = PACKEDSTR::Count(t);
    std::vector<int> map(size_t(longest), -1);
    bool moved = false;
    for (int i = 0; i < sc; i++) {
        short v = short(i + 1);
        int dummy = 0;
        RenumberAnItem(&v, from, to, &dummy);
        // Index is number minus 1, so a question that went (0) gives -1, and so does a number
        // above the present count. With 4 stored and 3 left, if question 2 goes and 3 and 4 move
        // down, the map is 0, -1, 1, 2.
        map[size_t(i)] = v - 1 < count ? v - 1 : -1;
        if (map[size_t(i)] != i) moved = true;
        // Losing a question marks the settings for a rebuild even if the blocks held nothing for
        // it.
        if (v == 0) {
            if (k)
                k->flagsB |= KIOSK_B_REBUILD;
            else
                w->flagsA |= WEB_A_TESTS_DROPPED;
        }
    }
    // Nothing moved and the length fits, so the caller's changed mark stays as it was. This is why
    // the loop above gives RenumberAnItem a dummy.
    if (!moved && sc == count) return 0;
    if (changed) *changed = 1;
    for (PACKEDSTR*& t : texts)
        if (t) PACKEDSTR::ReOrder(t, &t, map.data(), count);
    if (Pending(u)) return Leave(u, kSrcPerQst);
    // ReOrder may hand back another block through its second argument, so the pointers must be
    // written back to the record.
    if (k) {
        k->questionTexts1 = texts[0];
        k->questionTexts2 = texts[1];
    } else {
        w->questionTexts1 = texts[0];
        w->questionTexts2 = texts[1];
    }
    if (flags) {
        // Only the flag bits meant for storing are carried over; the others are cleared whenever
        // the flags are rebuilt.
        const uint16_t keep = k ? KIOSK_QST_FLAGS_STORED : WEB_QST_FLAGS_STORED;
        const long room = Size(u, flags) / 2;
        // The new order is collected in a separate array before the block is resized, since
        // shrinking it first could cut off flags not yet read. Questions without an old entry
        // start with 0.
        std::vector<uint16_t> out(size_t(count), 0);
        for (int i = 0; i < sc && i < room; i++)
            if (map[size_t(i)] >= 0) out[size_t(map[size_t(i)])] = uint16_t(flags[i] & keep);
        uint16_t* nf = count > 0 ? ReSizeBlk(u, flags, long(count) * 2) : FreeBlk(u, flags);
        if (Pending(u)) return Leave(u, kSrcPerQst);
        if (nf) std::memcpy(nf, out.data(), out.size() * 2);
        if (k)
            k->questionFlags = nf;
        else
            w->questionFlags = nf;
    }
    stored = int16_t(count);
    return 0;
}

int16_t* Kiosk_LinkedQst(KIOSK_SETTINGS* k, int i) {
    // Indexes into value96 for the offsets 100, 104, 106 and 108; index 3, at offset 102, is no
    // linked question. The mask keeps i within 0 to 3.
    static constexpr int kAt[4] = {2, 4, 5, 6};
    return &k->value96[kAt[i & 3]];
}

// ---- Header and footer ----

int HdrFtr_UsesPicture(const WEB_HDRFTR* h, int picture) {
    if (!h || (h->flags & 3) != 1) return 0;
    // Bits 3 and 4 with value 2 mean one picture for the whole header or footer; flags 0x11
    // satisfy both tests. If that picture doesn't match, the picture cells are searched.
    if (((h->flags >> 3) & 3) == 2 && h->picture == picture) return 1;
    FOR_EACH_PTR(const WEB_HDRFTR_CELL* c, h->cells)
    if (c && (c->flags & 7) == HDRFTR_PICTURE && c->picture == picture) return 1;
    return 0;
}

int HdrFtr_UsesTextStyle(const WEB_HDRFTR* h, int style) {
    if (!h || (h->flags & 3) != 1) return 0;
    FOR_EACH_PTR(const WEB_HDRFTR_CELL* c, h->cells)
    if (!c || (c->flags & 7) != HDRFTR_TEXT || c->textStyle != style) return 0;
    return 1;
}

void Proj_MarkKindsChanged(DOC_LIST* l, uint32_t kinds) {
    // The list keeps the low 20 kind bits, while the undo stack gets the full value, and gets it
    // even without a list.
    if (l) l->changedKinds |= kinds & 0xFFFFF;
    Undo_NoteTreeKinds(Undo_GetStack(), kinds, 0);
}

// ---- The three notices ----

int DocList_OnRenumber(DOC_LIST* l, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!l) return Fail(u, kSrcRenumber, 0xD003);
    int local = 0;
    // Callers may pass null; the steps below can then write to changed without testing it.
    if (!changed) changed = &local;
    Proj_MarkKindsChanged(l, kind);
    std::vector<uint8_t> entered;
    if (kind == KIND_DOC) {
        *changed = 1;
        if (l->curQstnr != 0) Renum(&l->curQstnr, from, to, changed);
        // The active and the last windowed document follow their documents
        // (a deleted one is none), as the file names the one a reopen
        // activates.
        int moved = 0;
        if (l->activeDoc > 0) Renum(&l->activeDoc, from, to, &moved);
        if (l->lastWindowed > 0) Renum(&l->lastWindowed, from, to, &moved);
        // Forms keep the questionnaire's number when saved: when one was
        // entered with a questionnaire whose number now changes, the project
        // must be saved again.
        if (!Proj_IsChanged(PROJ_CHG_STRUCT)) {
            // One bit for each questionnaire number up to 1023, which covers the limit of 1000
            // documents. Left empty when the project is already marked as changed, since the
            // search would add nothing.
            entered.assign(1024 / 8, 0);
            const int forms = Ans_GetFormCount();
            for (int f = 1; f <= forms; f++) {
                uint32_t flags = 0;
                if (Ans_GetFormFlags(f, &flags) != 0) return Leave(u, kSrcRenumber);
                if (Form_IsNormal(flags)) {
                    const int q = Form_Qstnr(flags);
                    entered[size_t(q / 8)] |= uint8_t(1u << (q % 8));
                }
            }
        }
    }
    // Turned off at the first hit, because one is enough to mark the project for saving.
    bool looking = !entered.empty();
    for (int e = 1; e <= l->count && !Pending(u); e++) {
        DOCUMENT* d = Proj_GetDoc(l, e);
        if (!d) continue;
        if (kind == KIND_DOC) {
            // A document's number is its position, so the owner numbers are simply set from it.
            // The list must therefore already be in its new order when a document notice arrives.
            d->owner = int16_t(e);
            if (d->pageGraphics) d->pageGraphics->owner = int16_t(e);
            if (d->body) d->body->owner = int16_t(e);
        }
        if (looking) {
            // Compared by the number from the last save and not by position, since the forms were
            // entered under that number.
            const int s = d->numberWhenSaved;
            if (s > 0 && s < 1024 && (entered[size_t(s / 8)] & (1u << (s % 8)))) {
                Proj_SetChanged(PROJ_CHG_STRUCT);
                looking = false;
            }
        }
        if (d->pageGraphics) Tile_RenumberList(d->pageGraphics, int(kind), from, to, e, changed);
        if (d->body) Tile_RenumberList(d->body, int(kind), from, to, e, changed);
        if (Doc_Kind(d) == DOC_QSTNR && d->qstnr) {
            if (d->qstnr->kiosk) RenumberKiosk(d, d->qstnr->kiosk, kind, from, to, changed);
            if (d->qstnr->web && !Pending(u))
                RenumberWeb(d, d->qstnr->web, kind, from, to, changed);
        } else if (Doc_Kind(d) == DOC_RPT && d->rpt) {
            if (d->rpt->reportOn)
                RptOn_Renumber(static_cast<REPORT_ON*>(d->rpt->reportOn), kind, from, to, changed);
            if (kind == KIND_FILL_SET) Renum(&d->rpt->fillSet, from, to, changed);
        }
    }
    if (!Pending(u)) RenumberPrintWithData(l, kind, from, to, changed);
    App_InvalidateObjTree();
    return Leave(u, kSrcRenumber);
}

int DocList_OnItemChanged(DOC_LIST* l, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemChanged)) return TopErr(u);
    if (!l) return Fail(u, kSrcItemChanged, 0xD003);
    Proj_MarkKindsChanged(l, kind);
    if (kind == KIND_RELAYOUT) {
        int e = 0;
        // Reports are only repainted here; their tiles are not marked for a new layout.
        while (Proj_NextDoc(l, &e, DOC_RPT))
            View_InvalidateDoc(Proj_GetDoc(l, e), e, nullptr);
        App_InvalidateObjTree();
        return 0;
    }
    if (kind == KIND_RPT_LABEL) {
        int e = 0;
        // Each report is announced as a changed document through Proj_NotifyItemChanged instead of
        // being handled by DocChanged directly. An error ends the round.
        while (Proj_NextDoc(l, &e, DOC_RPT) && !Pending(u))
            Proj_NotifyItemChanged(KIND_DOC, e);
        return Leave(u, kSrcItemChanged);
    }
    if (kind == KIND_DOC) {
        DocChanged(l, n);
        return Leave(u, kSrcItemChanged);
    }
    for (int e = 1; e <= l->count && !Pending(u); e++) {
        DOCUMENT* d = Proj_GetDoc(l, e);
        if (!d) continue;
        // No tile refers to a tile list: a document's layout notice (sent on
        // every flow) needs no walk over the tiles.
        if (kind != KIND_TILE) {
            if (d->body) Tile_ItemChanged(d->body, int(kind), n, e);
            if (d->pageGraphics) Tile_ItemChanged(d->pageGraphics, int(kind), n, e);
        }
        bool changed = false;
        if (Doc_Kind(d) == DOC_QSTNR && d->qstnr) {
            if (d->qstnr->kiosk && KioskReacts(d->qstnr->kiosk, kind, n)) changed = true;
            if (d->qstnr->web && WebReacts(d->qstnr->web, kind, n)) changed = true;
        } else if (Doc_Kind(d) == DOC_RPT && d->rpt) {
            auto* r = static_cast<REPORT_ON*>(d->rpt->reportOn);
            // The report's selection is reset and its cached tallies are dropped before DocChanged
            // runs below, so the new layout doesn't start from results of the old item.
            if (r && RptOn_RefersToItem(r, kind, n)) {
                RptOn_Reset(r);
                Tally_DropRptOnEntries(Tally_ProjectCache(), e, 0);
                changed = true;
            }
            if (kind == KIND_FILL_SET && d->rpt->fillSet == n) changed = true;
        }
        // Called after all parts of the document have reacted, so a document hit in several places
        // is laid out again once.
        if (changed) DocChanged(l, e);
    }
    App_InvalidateObjTree();
    return Leave(u, kSrcItemChanged);
}

namespace {

// Whether a tile list holds a picture graphic of picture n.
bool ListShowsPicture(TILE_LIST* list, int n) {
    for (int t = 1; list && t <= list->count; t++) {
        TILE_REF ref;
        // Tiles are numbered from 1 to count. Only a graphic whose low three flag bits are 1 has a
        // picture number to compare.
        Tile_GetRef(list, &ref, t, nullptr);
        if (ref.graphic && (ref.graphic->flags & 7) == 1 && ref.graphic->picNum == n) return true;
    }
    return false;
}

// A document's picture background, a picture graphic of its tiles, and a
// paged survey's tiled background and its header and footer pictures.
bool UsesPicture(DOCUMENT* d, int n) {
    const int bg = Doc_BackgroundKind(d);
    // The background picture counts only for these two background kinds; under another kind a
    // leftover number is no use of the picture.
    if ((bg == 5 || bg == 6) && d->bgPicture == n) return true;
    if (ListShowsPicture(d->pageGraphics, n) || ListShowsPicture(d->body, n)) return true;
    const WEB_SETTINGS* w = d->qstnr ? d->qstnr->web : nullptr;
    if (!w || !Doc_IsPagedSurvey(d)) return false;
    // Bits 13 and 14 of the flag word must hold 2, as in 0x4000, before the tiled background's
    // picture number counts.
    if (((w->flagsC >> 13) & 3) == 2 && w->bgPicture == n) return true;
    return HdrFtr_UsesPicture(w->header, n) || HdrFtr_UsesPicture(w->footer, n);
}

} // namespace

// Searches the cheapest way out, returning at the first user found. An error also gives 0, so a
// caller must check for a pending error before taking 0 to mean unused.
int Doc_IsItemInUse(DOCUMENT* d, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDocInUse)) return 0;
    if (!d) return Fail(u, kSrcDocInUse, 0xD003), 0;
    // Pictures have a path of their own, because they sit in backgrounds, graphics, headers and
    // footers that the search below doesn't look at.
    if (kind == KIND_PICTURE) {
        const bool used = UsesPicture(d, n);
        if (Pending(u)) return Leave(u, kSrcDocInUse), 0;
        return used ? 1 : 0;
    }
    const int facing = (d->flags & DOC_FACING) ? 1 : 0;
    if (d->pageGraphics && Tile_FindItemUser(d->pageGraphics, int(kind), n, facing)) return 1;
    if (d->body && Tile_FindItemUser(d->body, int(kind), n, 0)) return 1;
    if (Pending(u)) return Leave(u, kSrcDocInUse), 0;
    if (d->qstnr && d->qstnr->kiosk && KioskUses(d->qstnr->kiosk, kind, n)) return 1;
    if (d->qstnr && d->qstnr->web && WebUses(d->qstnr->web, kind, n)) return 1;
    if (d->rpt) {
        if (RptOn_RefersToItem(static_cast<const REPORT_ON*>(d->rpt->reportOn), kind, n)) return 1;
        if (kind == KIND_FILL_SET && d->rpt->fillSet == n) return 1;
    }
    return 0;
}

int DocList_IsItemInUse(DOC_LIST* l, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListInUse)) return 0;
    if (!l) return Fail(u, kSrcListInUse, 0xD003), 0;
    for (int e = 1; e <= l->count; e++) {
        DOCUMENT* d = Proj_GetDoc(l, e);
        if (d && Doc_IsItemInUse(d, kind, n)) return 1;
        // Tells a true 0 from one caused by an error; without this check the search would run on
        // with an error pending.
        if (Pending(u)) return Leave(u, kSrcListInUse), 0;
    }
    if (PRINT_DATA_SETUP s; ReadPrintBlock(l, &s)) {
        // As in renumbering, the form selection counts only while the block is in form selection
        // mode.
        if (kind == KIND_FORM_SEL && s.choice == PWD_MODE_FORM_SEL && s.formSel == n) return 1;
        if (kind == KIND_TXSTY && s.textStyle == n) return 1;
    }
    return 0;
}

// Adapters for callers that know the manager only as an untyped pointer; mgr must point to a
// DOC_LIST, as the cast can't check it.
int DocList_MgrRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return DocList_OnRenumber(static_cast<DOC_LIST*>(mgr), kind, from, to, changed);
}

int DocList_MgrItemChanged(void* mgr, uint32_t kind, int n) {
    return DocList_OnItemChanged(static_cast<DOC_LIST*>(mgr), kind, n);
}

int DocList_MgrInUse(void* mgr, uint32_t kind, int n) {
    return DocList_IsItemInUse(static_cast<DOC_LIST*>(mgr), kind, n);
}
