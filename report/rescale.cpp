/*
 * Turns answers into the numbered outputs of a rescale, and keeps the project's list of rescale
 * records. An answer becomes an input number (Rescale_EdgeInput finds it for numbers and dates),
 * Rescale_MapInput looks that up in the record's byte map, and the output found selects a label, a
 * legend and a value. A record owns six separate blocks, so moving one between holders means
 * copying its bytes and then clearing the links in the giver. A positive source is the number of a
 * scale and follows that scale when it changes; the other sources are fixed kinds. Edits run on a
 * deep copy: Rescale_BeginEdit makes it, then Rescale_CommitEdit stores it or Rescale_EndEdit
 * drops it.
 */
#include "report/rescale.h"

#include <cstdio>
#include <cstring>

#include "answers/formsel.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "project/docnotice.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/rpt_util.h"
#include "util/renum.h"

using namespace rptutil;

namespace {

// Each code tells Refuse, Fail, Leave or a list helper which function of this unit is calling, so
// no two functions may share one.
enum : uint16_t {
    kSrcMapInput = 0x656B,
    kSrcMapEntry = 0x6569,
    kSrcOutputCount = 0x6596,
    kSrcOutputLabel = 0x6595,
    kSrcOutputLegend = 0x6598,
    kSrcFitsScale = 0x6590,
    kSrcCheckQuestion = 0x658F,
    kSrcIsMultiAnswer = 0x659E,
    kSrcIsMultiForScale = 0x657B,
    kSrcIsSame = 0x659C,
    kSrcFreeParts = 0x6280,
    kSrcNewList = 0x6582,
    kSrcFreeList = 0x6583,
    kSrcInsert = 0x6585,
    kSrcDelete = 0x6584,
    kSrcMove = 0x6587,
    kSrcCopyTo = 0x6586,
    kSrcCopyList = 0x62C0,
    kSrcRenumber = 0x6599,
    kSrcItemChanged = 0x659B,
    kSrcInUse = 0x659A,
    kSrcScaleEdited = 0x62BF,
    kSrcTreeText = 0x6562,
    kSrcBeginEdit = 0x6591,
    kSrcCheckEdit = 0x6592,
    kSrcCommitEdit = 0x6593,
    kSrcEndEdit = 0x6594,
};

const SCALE_LIST* Scales() {
    return static_cast<const SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
}

const SCALE_RCD* ScaleOf(int n) {
    return Scale_GetRecord(Scales(), n);
}

// The mask picks a four-bit field out of the scale's flags and wants it to hold exactly 2 (0x100
// >> 7), so testing the single bit 0x100 would also accept other field values.
bool IsWrittenMulti(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_WRITTEN && (s->flags & 0x780) == 0x100;
}

// A scale on which one answer may fall into several outputs of the rescale.
bool MultiOn(const RESCALE* r, const SCALE_RCD* s) {
    // A written scale can be multiple in two ways: by its own flags, or because a written rescale
    // is in token mode 1. The second depends on the rescale, which is why both records are needed
    // here.
    if (Scale_Kind(s) == SC_WRITTEN)
        return IsWrittenMulti(s) || (r->source == RESCALE_SRC_WRITTEN && Rescale_TokenMode(r) == 1);
    return Scale_Kind(s) == SC_CHECKBOX && Scale_IsMulti(s);
}

// Gives the place of an input in the map block. Three special inputs take bytes 0 to 2 and input 1
// starts at byte 3, so a full map is inputs + 3 bytes long: with 5 inputs, input 5 is at index 7
// of 8 bytes. Anything else gives -1. Rescale_IsSame compares that same length, so the two must
// change together.
int MapIndex(const RESCALE* r, int input) {
    if (input == 0xFFFF) return 0;
    if (input == 0xFFFD) return 1;
    if (input == 0xFFFE) return 2;
    if (input >= 1 && input <= r->inputs) return 2 + input;
    return -1;
}

// The edges of a number-bin rescale, bounded by the block.
int EdgeCount(const RESCALE* r, int size) {
    int32_t have = BlkSize(r->input);
    if (have < 2) return 0;
    int n = pbase::LoadU16(static_cast<const uint8_t*>(r->input));
    return 2 + int64_t(n) * size <= have ? n : 0;
}

bool SameName(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// The edge blocks of two bin rescales: both without, or the same count and
// edges.
bool SameEdges(const RESCALE* a, const RESCALE* b, int size) {
    // One missing block never equals a present one, even if the present one has a count of 0. Past
    // this point both pointers are set, and the comparison covers the count word as well as the
    // edges.
    if (!a->input || !b->input) return !a->input && !b->input;
    int n = EdgeCount(a, size);
    return n == EdgeCount(b, size) && SameBytes(a->input, b->input, 2 + n * size);
}

} // namespace

// ---- One rescale ----

void Rescale_InitRecord(RESCALE* r) {
    // The clearing must come first, because it would otherwise wipe what mu.Initialize sets up.
    if (!r) return;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->mu.Initialize(U());
}

// Gives a pointer into the map itself, so the caller can change the entry, and it is valid only
// while that block lives. Unlike Rescale_MapInput, an input outside the table raises an error
// here. A map block too short for a valid input gives null without one.
uint8_t* Rescale_GetMapEntry(const RESCALE* r, int input) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMapEntry)) return nullptr;
    if (!r) return Fail(u, kSrcMapEntry, 0xD003), nullptr;
    int at = MapIndex(r, input);
    if (at < 0) return Fail(u, kSrcMapEntry, 0xD005), nullptr;
    return at < BlkSize(r->map) ? r->map + at : nullptr;
}

int Rescale_MapInput(const RESCALE* r, int input) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMapInput)) return 0;
    if (!r) return Fail(u, kSrcMapInput, 0xD003), 0;
    // An input outside the table has no output: the figures report it as a
    // value out of range.
    int at = MapIndex(r, input);
    return at >= 0 && at < BlkSize(r->map) ? r->map[at] : 0;
}

// Finds the bin of a value, counted from 1; c edges make c + 1 bins. A value equal to an edge
// belongs to the bin below it, except at the first edge, where it opens bin 2. With edges 10, 20
// and 30, the value 5 gives 1, both 10 and 20 give 2, 25 gives 3 and 31 gives 4. A null argument
// or a source without edges gives 0.
int Rescale_EdgeInput(const RESCALE* r, const void* value, const DATETIME_FMT* valueFmt) {
    if (!r || !value) return 0;
    const bool number = r->source == RESCALE_SRC_NUMBERS;
    if (!number && r->source != RESCALE_SRC_DATETIME) return 0;
    const int size = number ? 4 : 5;
    const int c = EdgeCount(r, size);
    const auto* e = static_cast<const uint8_t*>(r->input) + 2;
    // The sign of the value against edge j (1-based).
    auto cmp = [&](int j) {
        // Date edges are 5 bytes wide and so not aligned, which is why edges are read through
        // LoadF32 or memcpy and not by casting the pointer.
        const uint8_t* edge = e + (j - 1) * size;
        if (number) {
            const float v = pbase::LoadF32(static_cast<const uint8_t*>(value));
            const float ej = pbase::LoadF32(edge);
            return v < ej ? -1 : v > ej ? 1 : 0;
        }
        DATETIME_ANS ev, av;
        std::memcpy(ev.b, edge, 5);
        std::memcpy(av.b, value, 5);
        // The call compares the edge with the value, each in its own format, so the sign is turned
        // round to match the number branch.
        return -Scale_CmpDateTimeAns(&r->dtFmt, &ev, valueFmt, &av);
    };
    // With no edges everything falls into the single bin 1. The strict test here is what sends a
    // value equal to the first edge on to bin 2.
    if (c == 0 || cmp(1) < 0) return 1;
    for (int j = 2; j <= c; ++j)
        if (cmp(j) <= 0) return j;
    return c + 1;
}

int Rescale_GetOutputCount(const RESCALE* r) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOutputCount)) return 0;
    if (!r) return Fail(u, kSrcOutputCount, 0xD003), 0;
    return r->outputs;
}

// Here i counts from 0, while the result is an output number from 1. With 3 outputs, i = 0 to 2
// return 1 to 3, and i = 3 or more returns 0xFFFF with string 0, the label of no answer. Passing
// 0xFFFF itself returns 0 and leaves the text null. The text points into the labels block, so it
// must not be freed or kept beyond that block.
int Rescale_GetOutputLabel(const RESCALE* r, int i, const char** text) {
    MORVELL_UTIL* u = U();
    if (text) *text = nullptr;
    if (Refuse(u, kSrcOutputLabel)) return 0;
    if (!r) return Fail(u, kSrcOutputLabel, 0xD003), 0;
    if (!text) return Fail(u, kSrcOutputLabel, 0xD002), 0;
    if (i < 0 || i > 0xFFFF) return Fail(u, kSrcOutputLabel, 0xD011), 0;
    if (i == 0xFFFF) return 0;
    int label = i < r->outputs ? i + 1 : 0;
    if (label < PACKEDSTR::Count(r->labels)) *text = PACKEDSTR::GetStr(r->labels, label);
    return label ? label : 0xFFFF;
}

void Rescale_GetOutputLegend(const RESCALE* r, int n, char* out) {
    MORVELL_UTIL* u = U();
    // The caller's buffer needs three bytes: two for the legend and one for the closing zero,
    // which the copy for no answer below relies on having been set here.
    if (out) out[0] = out[1] = out[2] = 0;
    if (Refuse(u, kSrcOutputLegend)) return;
    if (!r) return void(Fail(u, kSrcOutputLegend, 0xD003));
    if (!out) return void(Fail(u, kSrcOutputLegend, 0xD002));
    if (n == 0xFFFF) n = 0;
    int32_t have = BlkSize(r->legends);
    if (n == 0 && have >= 2) {
        out[0] = r->legends[0];
        out[1] = r->legends[1];
        return;
    }
    // The outputs' legends follow the two of no answer; a block too short
    // for output n gives the default legends.
    bool inside = n >= 1 && n <= 0xFFFC && have >= 2 + 2 * n;
    Scale_MakeDefLegend(n, inside ? r->legends + 2 : nullptr, out);
}

// The value of output n, where 0 stands for no answer. Kind 2 uses the output number, kind 3
// counts down from the top (with 5 outputs, output 1 is worth 5 and output 5 is worth 1), and
// kinds from 4 read the record's own table. No answer can have a value only in that table, at
// index 0. All other cases give Scale_NoValue.
float Rescale_GetOutputValue(const RESCALE* r, int n) {
    if (!r || n < 0 || n > r->outputs) return Scale_NoValue();
    int kind = Rescale_ValueKind(r);
    if (kind == 2 && n >= 1) return float(n);
    if (kind == 3 && n >= 1) return float(r->outputs - n + 1);
    if (kind >= 4 && r->values && BlkSize(r->values) >= 4 * (n + 1)) {
        float v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(r->values) + 4 * n, 4);
        return v;
    }
    return Scale_NoValue();
}

int Rescale_GetValueRange(const RESCALE* r, float* low, float* high) {
    float lo = Scale_NoValue(), hi = Scale_NoValue();
    int result = 0;
    int kind = Rescale_ValueKind(r);
    if (r && (kind == 2 || kind == 3)) {
        lo = 1.0f;
        hi = float(r->outputs);
    } else if (r && kind >= 4 && r->values) {
        // The start values lie at the wrong ends on purpose, so that the first real value replaces
        // both. Entries without a value are passed over, and the loop stops at the end of the
        // block if that comes before the last output. Index 0, the value of no answer, takes part
        // too.
        float a = 1e38f, b = -1e38f;
        int have = BlkSize(r->values) / 4;
        for (int i = 0; i <= r->outputs && i < have; ++i) {
            float v;
            std::memcpy(&v, reinterpret_cast<const uint8_t*>(r->values) + 4 * i, 4);
            if (Scale_IsNoValue(v)) continue;
            if (v < a) a = v;
            if (v > b) b = v;
            result = 1;
        }
        if (result) lo = a, hi = b;
    }
    if (low) *low = lo;
    if (high) *high = hi;
    return result;
}

// Tells whether the rescale can be used on answers of this scale. The fixed kinds need the
// matching source, and ratings also the same end points. Checkbox and rank rescales are tied to
// one scale by number and must still have as many inputs as it has boxes, so adding a box to the
// scale makes them stop fitting.
int Rescale_FitsScale(const RESCALE* r, int scale) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFitsScale)) return 0;
    if (!r) return Fail(u, kSrcFitsScale, 0xD003), 0;
    const SCALE_RCD* s = ScaleOf(scale);
    if (!s) return 0;
    bool fits = false;
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
        fits = r->source == RESCALE_SRC_WRITTEN;
        break;
    case SC_NUMBERS:
        fits = r->source == RESCALE_SRC_NUMBERS;
        break;
    case SC_RATING:
        fits = r->source == RESCALE_SRC_RATING && r->rateLow == s->rateMin &&
               r->rateHigh == s->rateMax;
        break;
    case SC_CHECKBOX:
    case SC_RANK:
        fits = r->source == scale && r->inputs == Scale_GetBoxCount(s);
        break;
    case SC_DATETIME:
        fits = r->source == RESCALE_SRC_DATETIME && Scale_CanCmpDateTimeFmts(&r->dtFmt, &s->dtFmt);
        break;
    default:
        break;
    }
    // Several outputs of one answer have no order: only own values count.
    int kind = Rescale_ValueKind(r);
    if (fits && MultiOn(r, s) && kind != 0 && kind < 4) fits = false;
    if (Leave(u, kSrcFitsScale)) return 0;
    return fits ? 1 : 0;
}

// Returns 0 when the rescale fits, otherwise the number of the message to show. Question 0 or one
// that is not in the store gives 35, while a negative number is an error of the caller. Errors
// also return 0, so they have to be told apart by the pending error.
int Rescale_CheckQuestion(const RESCALE* r, int question) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCheckQuestion)) return 0;
    if (question < 0) return Fail(u, kSrcCheckQuestion, 0xD005), 0;
    QST_STORE* store = Qst_ProjectStore();
    QST_RCD* q = question && store ? Qst_Get(store, question) : nullptr;
    if (!q) return 35; // "Rescale missing a question"
    int fits = Rescale_FitsScale(r, q->scale);
    if (Leave(u, kSrcCheckQuestion)) return 0;
    return fits ? 0 : 36; // "Rescale does not match question"
}

int Rescale_IsMultiForScale(const RESCALE* r, int scale) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsMultiForScale)) return 0;
    if (!r) return Fail(u, kSrcIsMultiForScale, 0xD003), 0;
    const SCALE_RCD* s = ScaleOf(scale);
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
        // A rescale of another source is a caller's error, not a plain no: this function expects a
        // pair that already belongs together.
        if (r->source != RESCALE_SRC_WRITTEN) return Fail(u, kSrcIsMultiForScale, 0xD005), 0;
        return MultiOn(r, s) ? 1 : 0;
    case SC_CHECKBOX:
        if (r->source <= 0) return Fail(u, kSrcIsMultiForScale, 0xD005), 0;
        return MultiOn(r, s) ? 1 : 0;
    default:
        return 0;
    }
}

int Rescale_IsMultiAnswer(const RESCALE* r, int question) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsMultiAnswer)) return 0;
    QST_STORE* store = Qst_ProjectStore();
    QST_RCD* q = store && question > 0 ? Qst_Get(store, question) : nullptr;
    int multi = q ? Rescale_IsMultiForScale(r, q->scale) : 0;
    if (Leave(u, kSrcIsMultiAnswer)) return 0;
    return multi;
}

// Counts the decimals needed to show v, six at most, by printing it and dropping the zeros at the
// end. 2.5 prints as 2.500000 and gives 1; 3 gives 0. The buffer is ample, as the largest float
// has 39 digits before the point.
int Rescale_ValueDecimals(float v) {
    if (Scale_IsNoValue(v)) return 0;
    char text[64];
    std::snprintf(text, sizeof text, "%0.6f", double(v));
    const char* dot = std::strchr(text, '.');
    if (!dot) return 0;
    int n = int(std::strlen(dot + 1));
    // dot[n] is the n-th digit after the point, so the loop ends either at the last digit that is
    // not zero or at the point itself.
    while (n > 0 && dot[n] == '0')
        --n;
    return n;
}

int Rescale_GetMaxDecimals(const RESCALE* r) {
    if (!r || r->source != RESCALE_SRC_NUMBERS) return 0;
    int most = 0;
    int n = EdgeCount(r, 4);
    const uint8_t* e = static_cast<const uint8_t*>(r->input) + 2;
    for (int i = 0; i < n; ++i) {
        int d = Rescale_ValueDecimals(pbase::LoadF32(e + 4 * i));
        if (d > most) most = d;
    }
    return most;
}

// Compares content, not addresses, and looks only at what has an effect for the source at hand.
// Two null records are the same; one null is not. Flags left out of the comparison can differ
// without making the records different.
int Rescale_IsSame(const RESCALE* a, const RESCALE* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsSame)) return 0;
    if (!a || !b) return !a && !b;
    const uint32_t shared = RESCALE_VALUE_KIND | RESCALE_TOKEN_MODE;
    if (a->inputs != b->inputs || a->outputs != b->outputs || !SameName(a->name, b->name) ||
        a->source != b->source || (a->flags & shared) != (b->flags & shared))
        return 0;
    int kind = Rescale_ValueKind(a);
    // The low-best flag is compared only for value kinds 1 to 3; with other kinds a difference in
    // it is ignored.
    if (kind >= 1 && kind <= 3 && (a->flags & RESCALE_LOW_BEST) != (b->flags & RESCALE_LOW_BEST))
        return 0;
    if (!PACKEDSTR::IsEqual(a->labels, b->labels)) return 0;
    switch (a->source) {
    case RESCALE_SRC_RATING:
        if (a->rateLow != b->rateLow || a->rateHigh != b->rateHigh ||
            (a->flags & RESCALE_REVERSE) != (b->flags & RESCALE_REVERSE))
            return 0;
        break;
    case RESCALE_SRC_DATETIME:
        if (!Scale_IsSameDateFmt(a->dtFmt.date, b->dtFmt.date) ||
            !Scale_IsSameTimeFmt(a->dtFmt.time, b->dtFmt.time) || !SameEdges(a, b, 5))
            return 0;
        break;
    case RESCALE_SRC_NUMBERS:
        if ((a->flags & RESCALE_DECIMALS) != (b->flags & RESCALE_DECIMALS) || !SameEdges(a, b, 4))
            return 0;
        break;
    case RESCALE_SRC_WRITTEN:
        if (!PACKEDSTR::IsEqual(static_cast<const PACKEDSTR*>(a->input),
                                static_cast<const PACKEDSTR*>(b->input)))
            return 0;
        break;
    default:
        break;
    }
    // The lengths come from the counts of a, which is enough because the counts of both were found
    // equal above. Each block has extra room for the special inputs or for no answer.
    if (!SameBytes(a->map, b->map, a->inputs + 3) ||
        !SameBytes(a->legends, b->legends, 2 + 2 * a->outputs))
        return 0;
    if ((a->flags & 8) && !SameBytes(a->values, b->values, 4 + 4 * a->outputs)) return 0;
    return Leave(u, kSrcIsSame) ? 0 : 1;
}

void Rescale_FreeParts(RESCALE* r) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeParts) || !r) return;
    r->name = FreeBlk(u, r->name);
    r->legends = FreeBlk(u, r->legends);
    r->labels = FreeBlk(u, r->labels);
    r->map = FreeBlk(u, r->map);
    r->values = FreeBlk(u, r->values);
    r->input = FreeBlk(u, r->input);
}

// Forgets the blocks without freeing them. Call it once another record has taken them over, or
// after a plain byte copy that still points at someone else's blocks; on a record that is their
// only owner it would leak them. It also drops the working flag and the top twelve flag bits.
void Rescale_ClearLinks(RESCALE* r) {
    if (!r) return;
    r->name = nullptr;
    r->input = nullptr;
    r->map = nullptr;
    r->labels = nullptr;
    r->legends = nullptr;
    r->values = nullptr;
    r->flags &= ~(RESCALE_WORKING | 0xFFF00000u);
}

// Makes a deep copy. The old contents of `out` are overwritten and not freed, so it must not own
// any blocks on entry. After an error it may hold some of the copies, and the caller has to free
// them with Rescale_FreeParts.
int Rescale_CopyRecord(const RESCALE* from, RESCALE* out) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return TopErr(u);
    if (!from || !out) return 0xD003;
    std::memcpy(static_cast<void*>(out), from, sizeof *out);
    // Right after the byte copy both records point at the same blocks. Clearing the links before
    // the first DupBlk means `out` never shares a block with `from`, so freeing it after a failure
    // cannot harm the source.
    Rescale_ClearLinks(out);
    // Rescale_ClearLinks has just removed some flags; a copy keeps them all.
    out->flags = from->flags;
    out->name = static_cast<char*>(DupBlk(from->name));
    out->input = DupBlk(from->input);
    out->map = static_cast<uint8_t*>(DupBlk(from->map));
    out->labels = static_cast<PACKEDSTR*>(DupBlk(from->labels));
    out->legends = static_cast<char*>(DupBlk(from->legends));
    out->values = static_cast<float*>(DupBlk(from->values));
    return Pending(u) ? TopErr(u) : 0;
}

// ---- The list ----

int Rescale_NewList(RESCALE_LIST** out) {
    return ListNew(out, kSrcNewList);
}

void Rescale_FreeList(RESCALE_LIST** holder) {
    ListFree(holder, Rescale_FreeParts, kSrcFreeList);
}

// Numbers start at 1. The pointer leads into the list's own array, so fetch it again after the
// list has changed.
RESCALE* Rescale_Get(const RESCALE_LIST* list, int n) {
    if (!list || !list->recs || n < 1 || n > list->count) return nullptr;
    return &list->recs[n - 1];
}

RESCALE_LIST* Rescale_ProjectList() {
    return static_cast<RESCALE_LIST*>(Proj_Get()->slot[PS_RESCALES]);
}

// On success the list owns the blocks and r is left without links, so the caller can free r as
// usual. When the result is 0, r still owns everything.
int Rescale_Insert(RESCALE_LIST* list, RESCALE* r, int position, int noBroadcast) {
    int at = ListInsert(list, r, position, kRescaleMax, kSrcInsert, KIND_RESCALE, noBroadcast);
    if (at) Rescale_ClearLinks(r);
    return at;
}

int Rescale_Delete(RESCALE_LIST* list, int n) {
    return ListDelete(list, n, kSrcDelete, KIND_RESCALE, Rescale_FreeParts);
}

int Rescale_Move(RESCALE_LIST* list, int to, int from) {
    return ListMove(list, to, from, kSrcMove, KIND_RESCALE);
}

int Rescale_CopyTo(const RESCALE_LIST* list, RESCALE* out, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyTo)) return TopErr(u);
    if (!list || !out) return Fail(u, kSrcCopyTo, 0xD003);
    if (n < 1 || n > list->count) return Fail(u, kSrcCopyTo, 0xD005);
    Rescale_CopyRecord(&list->recs[n - 1], out);
    return Leave(u, kSrcCopyTo);
}

int Rescale_CopyList(const RESCALE_LIST* list, RESCALE_LIST** out) {
    return ListCopy(list, out, Rescale_NewList, Rescale_FreeList, kSrcCopyList,
                    [](const RESCALE* from, RESCALE* to) { Rescale_CopyRecord(from, to); });
}

int Rescale_RenumberItems(RESCALE_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!list) return Fail(u, kSrcRenumber, 0xD003);
    if (kind != KIND_SCALE) return 0;
    // Only scale sources follow; the negative kinds name no scale.
    for (int i = 0; i < list->count; ++i) {
        RESCALE& r = list->recs[i];
        // Scale numbers are positive, so this check keeps the fixed kinds from being renumbered as
        // if they were scales.
        if (r.source <= 0) continue;
        short s = r.source;
        RenumberAnItem(&s, from, to, changed);
        r.source = s;
    }
    return 0;
}

// Passes a change of scale n on to the rescales built on it. The records themselves are not
// altered, in contrast to Rescale_ScaleEdited, which marks them invalid.
int Rescale_NotifyItemChanged(RESCALE_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemChanged)) return TopErr(u);
    if (!list) return Fail(u, kSrcItemChanged, 0xD003);
    if (kind != KIND_SCALE || n <= 0) return 0;
    for (int i = 1; i <= list->count && !Pending(u); ++i)
        if (list->recs[i - 1].source == n) Proj_NotifyItemChanged(KIND_RESCALE, i);
    return Leave(u, kSrcItemChanged);
}

int Rescale_IsItemInUse(const RESCALE_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInUse)) return 0;
    if (!list || kind != KIND_SCALE || n <= 0) return 0;
    for (int i = 0; i < list->count; ++i)
        if (list->recs[i].source == n) return 1;
    return 0;
}

// Marks each rescale built on the scale as invalid, then informs the form selections and the open
// documents that use it. The mark stays until an edit of the rescale is committed. A scale number
// of 0 or less touches nothing.
int Rescale_ScaleEdited(RESCALE_LIST* list, uint32_t kind, int scale) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcScaleEdited)) return TopErr(u);
    if (!list) return Fail(u, kSrcScaleEdited, 0xD003);
    if (kind != KIND_SCALE) return Fail(u, kSrcScaleEdited, 0xD005);
    for (int i = 1; i <= list->count && scale > 0 && !Pending(u); ++i) {
        RESCALE& r = list->recs[i - 1];
        if (r.source != scale) continue;
        r.flags |= RESCALE_INVALID;
        FormSel_MarkItemUsers(FormSel_ProjectList(), KIND_RESCALE, i);
        DocList_OnItemChanged(App_DocList(), KIND_RESCALE, i);
    }
    return Leave(u, kSrcScaleEdited);
}

// ---- The object tree ----

void Rescale_GetTreeText(const RESCALE_LIST* list, int n, char* out) {
    ListTreeText(list, n, out, "Add New Rescale", kSrcTreeText);
}

// ---- The edit set ----

namespace {

// Frees the working record's blocks, then the record, then the set; each step needs the pointer
// held by the next.
void FreeEditSet(RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    auto free = [&] {
        RPT_EDIT_SET* set = *holder;
        if (auto* w = static_cast<RESCALE*>(set->work)) Rescale_FreeParts(w);
        set->work = FreeBlk(u, set->work);
        *holder = FreeBlk(u, set);
    };
    if (!Pending(u)) return free();
    // Freeing has to work after a failure too, but Rescale_FreeParts does nothing while Refuse
    // turns it away. The pending error is therefore put aside for the length of this scope.
    ErrAside aside;
    free();
}

} // namespace

// Mode 1 starts a new rescale for the given scale, 2 edits rescale n and 5 starts a new one as a
// copy of n. The list is not changed here, and `out` is written only on success.
int Rescale_BeginEdit(RESCALE_LIST* list, RPT_EDIT_SET** out, int mode, int scale, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBeginEdit)) return TopErr(u);
    if (!out) return Fail(u, kSrcBeginEdit, 0xD002);
    if (!list) return Fail(u, kSrcBeginEdit, 0xD003);
    if (mode != 1 && mode != 2 && mode != 5) return Fail(u, kSrcBeginEdit, 0xD005);
    auto* set = AllocBlk<RPT_EDIT_SET>(u, sizeof(RPT_EDIT_SET));
    if (!set) return Leave(u, kSrcBeginEdit);
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->mu.Initialize(u);
    set->objKind = OBJ_RESCALE;
    auto* w = AllocBlk<RESCALE>(u, sizeof(RESCALE));
    set->work = w;
    if (w) Rescale_InitRecord(w);
    // Without a valid n there is nothing to edit or copy, so any mode becomes 1. This has to come
    // before the target is chosen. In a list of 4, mode 2 with n = 3 targets 3, mode 5 with n = 3
    // targets 5, and mode 2 with n = 9 becomes a new rescale at 5.
    if (n <= 0 || n > list->count) mode = 1;
    set->target = int16_t(mode == 2 ? n : list->count + 1);
    if (w && mode == 1) {
        set->flags |= kRptEditNew;
        const SCALE_RCD* s = ScaleOf(scale);
        switch (Scale_Kind(s)) {
        case SC_NUMBERS:
            w->source = RESCALE_SRC_NUMBERS;
            break;
        case SC_RATING:
            w->source = RESCALE_SRC_RATING;
            w->rateLow = s->rateMin;
            w->rateHigh = s->rateMax;
            break;
        case SC_CHECKBOX:
        case SC_RANK:
            w->source = int16_t(scale);
            break;
        case SC_DATETIME:
            w->source = RESCALE_SRC_DATETIME;
            break;
        default: // no scale, a written scale or one without a rescale of its own
            w->source = RESCALE_SRC_WRITTEN;
            break;
        }
    } else if (w) {
        Rescale_CopyRecord(&list->recs[n - 1], w);
        if (mode == 5) {
            set->flags |= kRptEditNew;
            // The new name is built from the old one, so the old block can be freed only
            // afterwards.
            char* copy = CopyOfName(w->name);
            FreeBlk(u, w->name);
            w->name = copy;
        }
    }
    // Covers every failure since the set was allocated, including a missing working record or a
    // half-made copy. The error code is taken before the set is freed.
    if (Pending(u)) {
        int e = Leave(u, kSrcBeginEdit);
        FreeEditSet(&set);
        return e;
    }
    *out = set;
    return 0;
}

// Checks only that the set belongs to a rescale edit; the contents of the working record are not
// looked at.
int Rescale_CheckEdit(const RPT_EDIT_SET* set) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCheckEdit)) return TopErr(u);
    if (!set || set->objKind != OBJ_RESCALE) return Fail(u, kSrcCheckEdit, 0xD011);
    return 0;
}

// Stores the working record and ends the edit. If it is refused at the start, the set stays with
// the caller; after that point the set is freed whether or not storing succeeded, so the caller
// must not use it again.
int Rescale_CommitEdit(RESCALE_LIST* list, RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return Fail(u, kSrcCommitEdit, 0xD002);
    if (Refuse(u, kSrcCommitEdit)) {
        return TopErr(u);
    }
    RPT_EDIT_SET* set = *holder;
    auto* w = static_cast<RESCALE*>(set->work);
    int rc = 0;
    if (set->objKind != OBJ_RESCALE || !w || !list) {
        rc = Fail(u, kSrcCommitEdit, 0xD011);
    } else {
        // Clears the mark left by Rescale_ScaleEdited. It is done before either branch, so the
        // stored record comes out without it.
        w->flags &= ~RESCALE_INVALID;
        if (set->flags & kRptEditNew) {
            Rescale_Insert(list, w, set->target, 0);
        } else if (RESCALE* old = Rescale_Get(list, set->target)) {
            // The order matters: the old blocks are freed before their pointers are overwritten,
            // and the links in w are cleared after the copy. Without that last step, FreeEditSet
            // below would free blocks the list now owns.
            Rescale_FreeParts(old);
            std::memcpy(static_cast<void*>(old), w, sizeof *old);
            Rescale_ClearLinks(w);
            Proj_NotifyItemChanged(KIND_RESCALE, set->target);
        } else {
            Fail(u, kSrcCommitEdit, 0xD005);
        }
        rc = Leave(u, kSrcCommitEdit);
    }
    // What the list did not take goes with the set.
    FreeEditSet(holder);
    return rc;
}

// Drops an edit without storing it. The list needs no undoing, because the working record is a
// separate deep copy.
void Rescale_EndEdit(RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEndEdit) || !holder || !*holder) return;
    FreeEditSet(holder);
}
