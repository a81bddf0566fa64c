// Value walks and pair walks.
#include "report/valwalk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "questionnaire/scale_parse.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

using namespace projutil;

namespace {

// Source codes passed to Refuse, Fail and Leave. Each entry point passes its own code;
// ValWalk_MapOutputs keeps kSrcMap even when it runs inside ValWalk_Init.
constexpr uint16_t kSrcInit = 0x6431;
constexpr uint16_t kSrcLoad = 0x6433;
constexpr uint16_t kSrcNext = 0x6434;
constexpr uint16_t kSrcHasOutput = 0x6443;
constexpr uint16_t kSrcMap = 0x6449;
constexpr uint16_t kSrcDup = 0x6563;
constexpr uint16_t kSrcGetNumber = 0x657A;
constexpr uint16_t kSrcPairNew = 0x643F;
constexpr uint16_t kSrcPairLoad = 0x6440;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

// Bits are numbered from 1, lowest bit of the first byte first: k = 1 is bit 0 of byte 0, k = 10
// is bit 1 of byte 1. k must be at least 1, since nothing is checked here.
bool HasBit(const uint8_t* bits, int k) {
    return (bits[(k - 1) >> 3] >> ((k - 1) & 7)) & 1;
}
void SetBit(uint8_t* bits, int k) {
    bits[(k - 1) >> 3] = uint8_t(bits[(k - 1) >> 3] | (1 << ((k - 1) & 7)));
}

// Asks for at least one entry, so that a scale without positions still gets a block and a null
// result can only mean a failed allocation. The zero fill matters: 0 is the "not decided yet" code
// that ValWalk_MapOutputs looks for.
int32_t* NewMap(MORVELL_UTIL* u, int n) {
    const size_t bytes = sizeof(int32_t) * size_t(std::max(1, n));
    auto* m = AllocBlk<int32_t>(u, long(bytes));
    if (m) std::memset(m, 0, bytes);
    return m;
}

// The bytes of the output bits of a walk: a bit for each output.
size_t OutBitsBytes(const VAL_WALK* w) {
    // Depends on w->outputs, so the count must not change between the allocation in ValWalk_Init
    // and the clearing in ValWalk_LoadForm. The + 1 covers the part byte that the division drops.
    return size_t(std::max(int(w->outputs), kVwOutputBits)) / 8 + 1;
}

bool IsMultiWritten(const SCALE_RCD* sc) {
    return Scale_Kind(sc) == SC_WRITTEN && (sc->flags & (0x80 | 0x100));
}

// False for a scale without a no-answer set and for a k outside the boxes, so callers may pass a
// null scale or any position.
bool HiddenBox(const SCALE_RCD* sc, int k) {
    const uint8_t* set = sc && sc->boxes ? sc->boxes->noAnswer : nullptr;
    return set && k >= 1 && k <= sc->boxCount && HasBit(set, k);
}

// The walk's input position of a scale position of a checkbox or rank
// scale: boxes in order, then the Other box, then the n/a box last.
int InputOfScalePos(const VAL_WALK* w, int pos) {
    const SCALE_RCD* sc = w->scale;
    // With an Other box and an n/a box and 7 inputs, 253 gives 7 and 254 gives 6. A special code
    // whose box the walk lacks gives 0, which ValWalk_PosOutput then treats as no output.
    if (pos == 253 || pos == 0xFFFD || (Scale_HasNa(sc) && pos == sc->boxCount + 1))
        return (w->flags & VW_NA_BOX) ? w->inputs : 0;
    if (pos == 254 || pos == 0xFFFE || Scale_IsOtherPos(sc, pos))
        return (w->flags & VW_OTHER_BOX) ? w->inputs - ((w->flags & VW_NA_BOX) ? 1 : 0) : 0;
    return pos;
}

// The place of a text in the walk's answer list, 0 when absent.
int ListPlace(const VAL_WALK* w, const void* value) {
    if (!w->ansList) return 0;
    int found = 0;
    Tally_FindAnsListValue(w->ansList, value, &found, nullptr);
    return found;
}

// The answer list of the walk's question (built when missing): problems 76
// and the list's own.
int TakeAnsList(VAL_WALK* w) {
    QST_RCD* r = Qst_Get(Qst_ProjectStore(), w->question);
    w->ansList = r ? Qst_GetWritAnsList(r, 1) : nullptr;
    // A 0 here may also mean an error is pending, so the caller has to test Pending before it
    // relies on the list.
    if (Pending(U())) return 0;
    if (!w->ansList) return TP_NO_TABULATION;
    return AnsList_Problem(w->ansList);
}

// Rows of the item's own tally entry and where each came from: an input
// position or an extra written answer of a walk that keeps all positions.
struct RowSource {
    // At most one of the two is filled, and an input position wins over a written answer. Both 0
    // means that nothing in the walk explains the row.
    int input = 0, written = 0;
};

// Single coded answers and numbers read straight from the view when the
// question's stored answers are in its own slot under its present scale.
void TakeCells(VAL_WALK* w) {
    // Any mismatch simply returns with w->cells null, and ValWalk_LoadForm then reads through the
    // Ans_ calls instead. So this is a shortcut that must never change an answer, only where it is
    // read from.
    const SCALE_RCD* sc = w->scale;
    const bool single = w->scaleKind == SC_RATING || w->scaleKind == SC_RANK ||
                        w->scaleKind == SC_NUMBERS ||
                        (w->scaleKind == SC_CHECKBOX && !(w->flags & VW_MULTI));
    ANS_DB* db = Ans_ProjectDb();
    if (!single || !sc || Ans_DataRevision(db) < 2910) return;
    int width = 0, storage = -1, forms = 0;
    const uint8_t* cells = Ans_OwnColumn(w->question, 0, &width, &storage, &forms);
    const ANS_FLD* f = cells ? Ans_GetFld(db, w->question, 0) : nullptr;
    const SCALE_RCD* saved = f ? Ans_GetDbScale(db, f->scale) : nullptr;
    // The saved scale must be of the same kind and the cell as wide as the present scale's answer,
    // because ReadCell picks the type from the present kind and steps through the column by this
    // width.
    if (storage != ANS_STORE_CELLS || !saved || Scale_Kind(saved) != Scale_Kind(sc) ||
        width != sc->ansSize)
        return;
    w->cells = cells;
    w->cellWidth = width;
    w->cellForms = forms;
}

// The loaded form's answer from its cell: 0, or -1 for none.
int ReadCell(VAL_WALK* w, int form) {
    // Forms count from 1. Values are copied out with memcpy, as a cell is only a run of bytes and
    // need not be aligned for its type.
    const uint8_t* c = w->cells + int64_t(w->cellWidth) * (form - 1);
    switch (w->scaleKind) {
    case SC_RATING: {
        int16_t v;
        std::memcpy(&v, c, 2);
        if (v == kScRatingEmpty) return -1;
        // The cell holds ten times the rating, so 70 gives 7. The empty mark is tested first,
        // since dividing it would make it look like a rating.
        w->coded = v / 10;
        return 0;
    }
    case SC_NUMBERS: {
        float v;
        std::memcpy(&v, c, 4);
        if (Tally_IsEmptyValue(v)) return -1;
        w->number = v;
        return 0;
    }
    default:
        // One byte holds the box or rank code, and 0 means unanswered.
        w->coded = c[0];
        return c[0] ? 0 : -1;
    }
}

} // namespace

// Turns a selection number into a TALLY_SEL for callers that don't hold one; the rest is
// ValWalk_Init.
int ValWalk_Begin(VAL_WALK* w, const ITEM_REF* item, int rescale, int keepAll, const BIN_SORT* bins,
                  int selNumber, int doc) {
    TALLY_SEL sel = 0;
    Tally_SelFromNumber(&sel, selNumber, doc);
    return ValWalk_Init(w, item, rescale, keepAll, bins, sel, doc);
}

// Sets up a walk in a fixed order: item and rescale, then inputs and flags from the group or
// scale, then the output map, then the blocks sized by the final output count. Returns a positive
// problem code, or 0. As 0 is also returned when an error was raised, callers must test Pending as
// well. After any failure the walk owns no blocks.
int ValWalk_Init(VAL_WALK* w, const ITEM_REF* item, int rescale, int keepAll, const BIN_SORT* bins,
                 TALLY_SEL sel, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return 0;
    if (!w) return Fail(u, kSrcInit, 0xD003), 0;
    // Must come before anything can fail: ValWalk_End frees whatever pointers it finds, so they
    // have to be null until filled.
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    w->util.Initialize(u);
    w->value = Tally_EmptyValue();
    if (!item || !*item) return TP_NO_ITEM;
    if (Proj_IsChanged(PROJ_CHG_STRUCT) || Ans_GetSourceMode() != 1 || !Ans_ProjectDb())
        return Fail(u, kSrcInit, 0xD011), 0;
    w->item = *item;
    if (bins) w->bins = *bins;
    if (keepAll & 1) w->flags |= VW_KEEP_ALL;
    w->doc = doc;
    w->sel = sel;
    QST_STORE* s = Qst_ProjectStore();
    const int q = ItemRef_QstNum(*item);
    w->question = int16_t(q);
    // A question number outside the project leaves the scale null, which ends below as
    // TP_SCALE_MISFIT unless the item is a group.
    w->scale = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    w->scaleKind = int16_t(Scale_Kind(w->scale) & 0xF);
    w->rescaleNum = int16_t(rescale);
    if (rescale) {
        const RESCALE_LIST* l = Rescale_ProjectList();
        w->rescale = l && rescale >= 1 && rescale <= l->count ? Rescale_Get(l, rescale) : nullptr;
        // The returns up to here need no ValWalk_End, because nothing has been allocated yet.
        if (!w->rescale || (w->rescale->flags & RESCALE_INVALID)) return TP_RESCALE_CHECK;
    }
    int rc = 0;
    w->groupScore = Tally_EmptyValue();
    // A group has no question or scale of its own. Clearing them keeps the code that tests
    // w->scale or w->question from acting on the item's number.
    if (const int gn = ItemRef_GroupNum(*item)) {
        w->question = 0;
        w->scale = nullptr;
        w->scaleKind = 0;
        w->group = QGroup_Get(QGroup_ProjectList(), gn);
        if (!w->group) return Fail(u, kSrcInit, 0xD011), 0;
        rc = QGroup_GetValueKind(w->group);
        const int kind = QGroup_Kind(w->group);
        if (!rc && kind == QG_KIND_SCALES) w->flags |= VW_GROUP_SHARES;
        if (!rc && w->rescale) {
            // A rescale works on a group only when its items share one scale that the rescale
            // fits; otherwise there is no common set of inputs to map.
            const int shared = QGroup_GetScale(w->group);
            if (kind != QG_KIND_SCALES || !shared || Rescale_FitsScale(w->rescale, shared) != 1)
                rc = TP_GROUP_RESCALE;
            else {
                w->inputs = w->outputs = Rescale_GetOutputCount(w->rescale);
                if (Rescale_IsMultiForScale(w->rescale, shared)) w->flags |= VW_MULTI;
            }
        } else if (!rc) {
            w->inputs = w->outputs = QGroup_GetOutputCount(w->group);
        }
        // One entry more than there are outputs, as LoadGroupForm goes through outputs + 1 shares
        // for each form.
        if (!rc && !Pending(u) && (w->flags & VW_GROUP_SHARES)) {
            const long n = long(sizeof(QGROUP_SHARE)) * (w->outputs + 1);
            w->groupShares = AllocBlk<QGROUP_SHARE>(u, n);
            w->scoreShares = AllocBlk<QGROUP_SHARE>(u, n);
            if (w->groupShares) std::memset(static_cast<void*>(w->groupShares), 0, size_t(n));
            if (w->scoreShares) std::memset(static_cast<void*>(w->scoreShares), 0, size_t(n));
        }
    } else if (!w->scale) {
        rc = TP_SCALE_MISFIT;
    } else {
        const SCALE_RCD* sc = w->scale;
        switch (w->scaleKind) {
        case SC_WRITTEN:
            // Each piece of such an answer can give its own output, so the walk collects outputs
            // in a bit row instead of one code.
            if (sc->flags & 0x100) w->flags |= VW_MULTI;
            // The rescale brings its own list of texts, so the question's answer list isn't built.
            // TextInput makes the same choice when it looks a text up.
            if (w->rescale) {
                w->inputs = w->rescale->inputs;
                break;
            }
            if ((rc = TakeAnsList(w))) break;
            w->inputs = Tally_AnsListCount(w->ansList);
            if (w->inputs > kVwCut && !(w->flags & VW_KEEP_ALL) && (w->bins.binFlags & 1))
                rc = TP_TOO_MANY;
            break;
        case SC_NUMBERS:
        case SC_DATETIME:
            // A bin size comes first, then a rescale, then the plain list of different answers.
            if (w->bins.bin != 0 && !Tally_IsEmptyValue(w->bins.bin)) {
                rc = ValWalk_AutoBin(w);
            } else if (w->rescale) {
                w->inputs = w->rescale->inputs;
            } else if (!(rc = TakeAnsList(w))) {
                w->inputs = Tally_AnsListCount(w->ansList);
                if (w->inputs > kVwCut && !(w->flags & VW_KEEP_ALL) && (w->bins.binFlags & 1))
                    rc = TP_TOO_MANY;
            }
            break;
        case SC_RATING:
        case SC_RANK:
            // The count includes the n/a position, which InputOfScalePos and ValWalk_Next expect
            // to find last.
            w->inputs = Scale_GetAnsPosCount(sc);
            if (sc->flags & kScHasNa) w->flags |= VW_NA_BOX;
            break;
        case SC_CHECKBOX:
            if (sc->boxes && (sc->boxes->flags & kBoxMulti)) w->flags |= VW_MULTI;
            w->inputs = Scale_GetAnsPosCount(sc);
            if (sc->boxes && (sc->boxes->flags & kBoxOther)) w->flags |= VW_OTHER_BOX;
            if (sc->flags & kScHasNa) w->flags |= VW_NA_BOX;
            // Written Other answers become outputs of their own only without a rescale and with
            // bit 0 of binFlags clear. Otherwise writCount stays 0 and they all count under the
            // Other box.
            if ((w->flags & VW_OTHER_BOX) && !(w->bins.binFlags & 1) && !w->rescale &&
                !(rc = TakeAnsList(w)))
                w->writCount = Tally_AnsListCount(w->ansList);
            break;
        default:
            rc = TP_SCALE_MISFIT;
            break;
        }
        if (!rc && !Pending(u)) {
            // With a rescale the outputs are the rescale's own. Other and n/a then get no output
            // flags, because they enter it as inputs 0xFFFE and 0xFFFD and land wherever it maps
            // them.
            if (w->rescale) {
                rc = Rescale_CheckQuestion(w->rescale, q);
                w->outputs = w->rescale->outputs;
                if (!rc && Rescale_IsMultiAnswer(w->rescale, q)) w->flags |= VW_MULTI;
            } else {
                w->outputs = w->inputs;
                if (w->flags & VW_OTHER_BOX) w->flags |= VW_OTHER_OUTPUT;
                if (w->flags & VW_NA_BOX) w->flags |= VW_NA_OUTPUT;
            }
        }
    }
    // The map goes before the bit row because it can change w->outputs, which OutBitsBytes uses
    // for the size.
    if (!rc && !Pending(u)) rc = ValWalk_MapOutputs(w);
    if (!rc && !Pending(u)) TakeCells(w);
    if (!rc && !Pending(u) && !w->group && ((w->flags & VW_MULTI) || IsMultiWritten(w->scale))) {
        w->outBits = AllocBlk<uint8_t>(u, long(OutBitsBytes(w)));
        if (w->outBits) std::memset(w->outBits, 0, OutBitsBytes(w));
    }
    // Whatever was allocated before the failure is freed here, so a caller needs no ValWalk_End
    // after a failed start.
    if (rc || Pending(u)) {
        ValWalk_End(w);
        if (Pending(u)) return Leave(u, kSrcInit), 0;
    }
    return rc;
}

// Frees only the blocks the walk allocated. The answer list, scale, group, rescale and cells are
// borrowed and left alone. The VAL_WALK record itself isn't freed either, which matters for a copy
// from ValWalk_Dup, as that record is a block of its own.
void ValWalk_End(VAL_WALK* w) {
    if (!w) return;
    MORVELL_UTIL* u = U();
    // What a failure leaves is freed even with an error pending.
    rptutil::ErrAside aside;
    w->binLabels = FreeBlk(u, w->binLabels);
    w->binStarts = FreeBlk(u, w->binStarts);
    w->posMap = FreeBlk(u, w->posMap);
    w->writMap = FreeBlk(u, w->writMap);
    w->outMap = FreeBlk(u, w->outMap);
    w->groupShares = FreeBlk(u, w->groupShares);
    w->scoreShares = FreeBlk(u, w->scoreShares);
    w->outBits = FreeBlk(u, w->outBits);
    // Must drop to 0 with the bit row gone, since ValWalk_LoadForm clears outBits whenever bitsSet
    // isn't 0.
    w->bitsSet = 0;
}

int ValWalk_Dup(const VAL_WALK* w, VAL_WALK** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDup)) return 0;
    if (!w || !out) return Fail(u, kSrcDup, 0xD002), 0;
    auto* c = AllocBlk<VAL_WALK>(u, sizeof(VAL_WALK));
    if (!c) return Leave(u, kSrcDup), 0;
    // The plain copy carries over the loaded form and the place in its outputs, so the copy goes
    // on from where the source stands. For the moment it also holds the source's block pointers.
    std::memcpy(static_cast<void*>(c), w, sizeof *c);
    auto dup = [&](auto* b) -> decltype(b) {
        if (!b) return nullptr;
        void* h = nullptr;
        const int32_t n = u->ShoSize(b);
        u->ShoAlloc(&h, n);
        if (h) std::memcpy(h, b, size_t(n));
        return static_cast<decltype(b)>(h);
    };
    // Each block that ValWalk_End frees must be copied here, or both walks would free the same
    // one. A new owned block in VAL_WALK needs a line in both places. Borrowed pointers stay
    // shared.
    c->binLabels = dup(w->binLabels);
    c->binStarts = dup(w->binStarts);
    c->posMap = dup(w->posMap);
    c->writMap = dup(w->writMap);
    c->outMap = dup(w->outMap);
    c->groupShares = dup(w->groupShares);
    c->scoreShares = dup(w->scoreShares);
    c->outBits = dup(w->outBits);
    *out = c;
    return Leave(u, kSrcDup);
}

// ---- the output map ----

int ValWalk_MapOutputs(VAL_WALK* w) {
    // Decides which output each input position and written answer gets. A map entry is a positive
    // output number or one of the codes kVwDropped, kVwToOther and kVwToNa; 0 means not decided
    // yet. Other and n/a stay codes because their output numbers depend on the final count. A null
    // posMap means that position n is output n.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMap)) return 0;
    const SCALE_RCD* sc = w->scale;
    // Written Other answers that equal a box label count as that box.
    std::vector<int> boxOf(size_t(w->writCount) + 1, 0);
    if (w->writCount > 0) {
        w->writMap = NewMap(u, w->writCount);
        if (!w->writMap) return Leave(u, kSrcMap), 0;
        // Labels are tried in every language slot, so an answer typed in any of the project's
        // languages is matched to its box.
        for (int k = 1; k <= sc->boxCount; ++k) {
            for (int slot = 0; slot < Qst_LangCount(); ++slot) {
                const char* label = Scale_GetBoxLabel(sc, k, slot, nullptr);
                const int at = label && *label ? ListPlace(w, label) : 0;
                if (at) {
                    boxOf[at] = k;
                    // Any code but 0 would do for now: it keeps the numbering below from giving
                    // this answer an output of its own.
                    w->writMap[at - 1] = kVwDropped; // set to the box's output below
                }
            }
        }
    }
    // Has to run last. ValWalk_PosOutput needs the finished posMap, and works out Other and n/a
    // from the final w->outputs.
    auto boxAnswers = [&] {
        for (int j = 1; j <= w->writCount; ++j)
            if (boxOf[j]) w->writMap[j - 1] = ValWalk_PosOutput(w, boxOf[j]);
    };
    const int naBox = (w->flags & VW_NA_BOX) ? 1 : 0;
    const int otherBox = (w->flags & VW_OTHER_BOX) ? 1 : 0;
    // The Other and n/a boxes don't use up the limit: with both present, e is kVwCut + 2.
    const int e = kVwCut + naBox + otherBox;
    // A positive sort keeps that many of the most frequent rows, -1 puts all rows in order of
    // frequency, and 0 keeps the scale's order.
    int biggest = w->bins.sort;
    int minCount = ValWalk_MinCount(w->bins);
    // A rescale has at most 250 outputs: nothing to cut.
    const bool cut = !(w->flags & VW_KEEP_ALL) && !w->rescale && w->inputs + w->writCount > e &&
                     (biggest == 0 || biggest > e);
    bool hidden = false;
    for (int k = 1; !w->rescale && sc && k <= sc->boxCount && !hidden; ++k)
        hidden = HiddenBox(sc, k);
    // This also ends the recursion: the helper walk made below keeps all positions, so it never
    // asks for a tally entry itself.
    if (w->flags & VW_KEEP_ALL) biggest = minCount = 0;
    // Without a posMap, output and position are the same number, and w->outputs stays as
    // ValWalk_Init set it.
    if (!(w->flags & VW_OTHER_OUTPUT) && !hidden && !biggest && !minCount && !cut && !w->writCount)
        return 0;
    // A fixed number of rows overrules a minimum count; only unsorted rows or a sort of -1 still
    // use the minimum.
    if (biggest != 0 && biggest != -1) minCount = 0;
    w->posMap = NewMap(u, w->inputs);
    if (!w->posMap) return Leave(u, kSrcMap), 0;
    // Hidden boxes are marked before numbering, so the boxes after them close up: of four boxes
    // with the second hidden, 1, 3 and 4 become outputs 1, 2 and 3.
    if (!w->rescale)
        for (int k = 1; sc && k <= sc->boxCount && k <= w->inputs; ++k)
            if (HiddenBox(sc, k)) w->posMap[k - 1] = kVwDropped;
    const int otherPos = otherBox && !w->rescale ? w->inputs - naBox : 0;
    const int naPos = naBox && !w->rescale ? w->inputs : 0;
    int m = 0;
    if (biggest || minCount || cut) {
        // Frequency work from the item's own tally entry, counted with every
        // position kept.
        TALLY_KEY key;
        Tally_ClearKey(&key);
        key.options = 1;
        // Item, rescale, bin and selection must be those of this walk, or the counts would belong
        // to other rows. Only bit 0 of binFlags is passed on; the sort and the minimum are applied
        // here afterwards.
        key.row = w->item;
        key.rowRescale = w->rescaleNum;
        key.rowBins.bin = w->bins.bin;
        key.rowBins.binFlags = uint16_t(w->bins.binFlags & 1);
        key.selA = w->sel;
        key.selC = Tally_RptOnStepWord(w->doc);
        TALLY_CACHE* cache = Tally_ProjectCache();
        TALLY_ENTRY* ent = nullptr;
        int rc = Tally_GetEntry(cache, &key, w->doc, &ent);
        // From here on the entry is held, and each way out of this branch has to release it.
        if (rc || !ent) return Pending(u) ? Leave(u, kSrcMap) : rc;
        VAL_WALK all;
        // A second walk over the same item with all positions kept. Its output numbers are the
        // rows of the entry, which lets the loops below trace each row back to its position or
        // written answer.
        rc = ValWalk_Init(&all, &w->item, w->rescaleNum, 1, &key.rowBins, w->sel, w->doc);
        if (rc || Pending(u)) {
            Tally_ReleaseEntry(cache, ent);
            return Pending(u) ? Leave(u, kSrcMap) : rc;
        }
        // The Other and n/a rows are left out of the ranking; they get fixed places at the end,
        // whatever their counts.
        const int rows = ent->rows - ((ent->flags & TALLY_ROW_OTHER) ? 1 : 0) -
                         ((ent->flags & TALLY_ROW_NA) ? 1 : 0);
        std::vector<RowSource> src(size_t(std::max(0, int(ent->rows))) + 1);
        // The first position to reach a row keeps it.
        for (int i = 1; i <= all.inputs; ++i) {
            const int o = ValWalk_PosOutput(&all, i);
            if (o >= 1 && o <= ent->rows && !src[o].input) src[o].input = i;
        }
        for (int j = 1; j <= all.writCount; ++j) {
            // A written answer that equals a box label gives that box's row, which already has its
            // position, so it isn't recorded as a row of its own.
            const int o = ValWalk_WritOutput(&all, j);
            if (o >= 1 && o <= ent->rows && !src[o].input && !src[o].written) src[o].written = j;
        }
        ValWalk_End(&all);
        auto count = [&](int r) { return Tally_GetCount(ent, r, 0, 0); };
        std::vector<int> order;
        // byFreq lists row numbers in order of frequency. Its length comes from the block size,
        // and rows past the ordinary ones, such as Other and n/a, are skipped.
        if (ent->byFreq) {
            const int ranked = u->ShoSize(ent->byFreq) / int(sizeof *ent->byFreq);
            for (int i = 0; i < ranked; ++i)
                if (ent->byFreq[i] >= 1 && ent->byFreq[i] <= rows) order.push_back(ent->byFreq[i]);
        }
        const bool needOrder = biggest != 0 || cut;
        if (needOrder && !ent->byFreq) {
            Tally_ReleaseEntry(cache, ent);
            return TP_SORT;
        }
        std::vector<int32_t> code(size_t(std::max(rows, 0)) + 1, 0);
        // Goes down the ranking until e rows have been passed or the counts reach zero, and turns
        // the limit into either a number of rows or a higher minimum.
        if (cut) {
            int passed = 0;
            for (size_t i = 0; i < order.size(); ++i) {
                const float c = count(order[i]);
                if (c < 0.0001f) {
                    // All rows with answers fit, so only those are kept: if the first empty row is
                    // at index 12, biggest becomes 12.
                    if (!minCount) biggest = int(i);
                    break;
                }
                if (passed == e) {
                    if (minCount) {
                        // The minimum rises to the count of the first row that doesn't fit. Since
                        // only counts above the minimum are kept, rows tied with it go to Other
                        // too: if that row has 7, rows need 8 or more.
                        minCount = std::max(minCount, int(c + 0.5f));
                    } else {
                        biggest = e;
                    }
                    break;
                }
                ++passed;
            }
        }
        if (biggest == 0 || biggest >= 64000 || biggest == -1) {
            if (biggest == -1 && !minCount) {
                biggest = 64000; // every row numbered, in frequency order
            } else if (minCount) {
                // Outputs are numbered in the order in which rows are visited: by frequency for a
                // sort of -1, otherwise in the scale's order.
                std::vector<int> rowsInOrder;
                if (biggest == -1)
                    rowsInOrder = order;
                else
                    for (int r = 1; r <= rows; ++r)
                        rowsInOrder.push_back(r);
                for (int r : rowsInOrder) {
                    const float c = count(r);
                    // Counts may be fractions, so they are rounded before the test. With a minimum
                    // of 5, a count of 5.4 goes to Other and 5.5 gets an output. Rows with no
                    // answers are dropped and so can't bring up an empty Other.
                    if (c < 0.000001f)
                        code[r] = kVwDropped;
                    else if (int(c + 0.5f) > minCount)
                        code[r] = ++m;
                    else
                        code[r] = kVwToOther, w->flags |= VW_OTHER_OUTPUT;
                }
                biggest = 0;
            } else {
                biggest = 0;
            }
        }
        // Example with biggest = 2 and rows ranked 4, 1, 3, 2 with counts 30, 20, 5, 0: row 4
        // becomes output 1, row 1 becomes output 2, row 3 goes to Other and row 2 is dropped. m
        // ends at 2, and Other comes after it as output 3.
        if (biggest > 0) {
            int place = 0;
            for (int r : order) {
                const float c = count(r);
                if (src[r].written && (w->bins.binFlags & 1) && otherBox) {
                    code[r] = kVwToOther;
                    w->flags |= VW_OTHER_OUTPUT;
                } else if (place < biggest && c >= 0.0001f) {
                    code[r] = ++m;
                } else if (c < 0.0001f) {
                    code[r] = kVwDropped;
                } else {
                    code[r] = kVwToOther;
                    w->flags |= VW_OTHER_OUTPUT;
                }
                ++place;
            }
        }
        if (w->rescale) {
            // The rows are the rescale's outputs: they are numbered anew.
            w->outMap = NewMap(u, rows);
            // outMap is indexed by the rescale's output, not by input position as posMap is.
            // RescaleRow reads it after the rescale has done its mapping. Rows without a code are
            // dropped, so that 0 never stands in this map.
            for (int r = 1; w->outMap && r <= rows; ++r)
                w->outMap[r - 1] = code[r] ? code[r] : kVwDropped;
            Tally_ReleaseEntry(cache, ent);
            // A walk with a rescale has no n/a output, so Other, if there is one, is the last;
            // RescaleRow counts on that.
            w->outputs = m + ((w->flags & VW_OTHER_OUTPUT) ? 1 : 0);
            return Leave(u, kSrcMap);
        }
        for (int r = 1; r <= rows; ++r) {
            // Carries the code of each row back to the position or written answer it came from.
            if (!code[r]) continue;
            if (src[r].input && src[r].input <= w->inputs)
                w->posMap[src[r].input - 1] = code[r];
            else if (src[r].written && w->writMap && src[r].written <= w->writCount)
                w->writMap[src[r].written - 1] = code[r];
            else if (!src[r].input && !src[r].written) {
                // A row with no source means that the entry and the helper walk disagree about the
                // rows, so no map can be trusted and an error is raised.
                Tally_ReleaseEntry(cache, ent);
                return Fail(u, kSrcMap, 0xD011), 0;
            }
        }
        // Positions no row of the entry shows stay unanswered.
        for (int i = 1; i <= w->inputs; ++i)
            if (w->posMap[i - 1] == 0 && i != otherPos && i != naPos) w->posMap[i - 1] = kVwDropped;
        for (int j = 1; j <= w->writCount; ++j)
            if (w->writMap[j - 1] == 0 && !boxOf[j]) w->writMap[j - 1] = kVwDropped;
        Tally_ReleaseEntry(cache, ent);
        // Set after the row codes so that nothing above can replace them. The loop before this
        // leaves both positions out for the same reason.
        if (otherPos) w->posMap[otherPos - 1] = kVwToOther;
        if (naPos) w->posMap[naPos - 1] = kVwToNa;
    } else {
        // Set before the loop, which numbers only entries still at 0, so Other and n/a take no
        // number among the ordinary outputs.
        if (otherPos) w->posMap[otherPos - 1] = kVwToOther;
        if (naPos) w->posMap[naPos - 1] = kVwToNa;
        for (int i = 1; i <= w->inputs; ++i) {
            int32_t& c = w->posMap[i - 1];
            if (c == 0) c = ++m;
            if (c == kVwToOther) w->flags |= VW_OTHER_OUTPUT;
        }
        // Written answers are numbered after the boxes. Three boxes, an Other box, an n/a box and
        // two written answers give boxes 1 to 3, written answers 4 and 5, Other 6 and n/a 7.
        for (int j = 1; j <= w->writCount; ++j) {
            int32_t& c = w->writMap[j - 1];
            if (c == 0) c = ++m;
            if (c == kVwToOther) w->flags |= VW_OTHER_OUTPUT;
        }
    }
    if (w->rescale) {
        w->outputs = std::max(m, int(w->rescale->outputs));
        return Leave(u, kSrcMap);
    }
    // Other and n/a are added after the m numbered outputs, in the order ValWalk_PosOutput
    // expects.
    w->outputs = m + ((w->flags & VW_OTHER_OUTPUT) ? 1 : 0) + ((w->flags & VW_NA_OUTPUT) ? 1 : 0);
    boxAnswers();
    return Leave(u, kSrcMap);
}

// The n/a output is always the last and Other comes just before it, or is last itself when there
// is no n/a output. With 7 outputs and both present, n/a is 7 and Other 6. Returns 0 for a
// position out of range or dropped.
int ValWalk_PosOutput(const VAL_WALK* w, int position) {
    if (!w || position < 1 || position > w->inputs) return 0;
    const int32_t v = w->posMap ? w->posMap[position - 1] : position;
    if (v == kVwToNa) return w->outputs;
    if (v == kVwToOther) return w->outputs - ((w->flags & VW_NA_OUTPUT) ? 1 : 0);
    if (v == kVwDropped) return 0;
    return v;
}

// Takes a place in the answer list, not a scale position. 0 means that the answer has no output,
// also when the walk keeps no written answers apart.
int ValWalk_WritOutput(const VAL_WALK* w, int written) {
    if (!w || !w->writMap || written < 1 || written > w->writCount) return 0;
    const int32_t v = w->writMap[written - 1];
    if (v == kVwToOther) return w->outputs - ((w->flags & VW_NA_OUTPUT) ? 1 : 0);
    if (v == kVwDropped || v == kVwToNa) return 0;
    // A written answer mapped to a box shows in that box's output.
    return v;
}

// ---- forms ----

namespace {

int TextInput(VAL_WALK* w, const char* token) {
    if (w->rescale) {
        const auto* pats = static_cast<const PACKEDSTR*>(w->rescale->input);
        int found = 0;
        // The search needs the rescale's patterns to be in sorted order. A text that isn't among
        // them leaves 0, as ListPlace does.
        if (pats) PACKEDSTR::FindSorted(pats, token, &found, nullptr);
        return found;
    }
    return ListPlace(w, token);
}

// A rescale's output o as the walk gives it: numbered anew in the order of
// the counts when the walk did so, else as it is.
int RescaleRow(const VAL_WALK* w, int o) {
    if (w->outMap && o >= 1 && o <= U()->ShoSize(w->outMap) / int(sizeof(int32_t))) {
        // Only Other can stand for the last output here; a dropped row gives 0.
        const int c = w->outMap[o - 1];
        return c > 0 ? c : c == kVwToOther ? w->outputs : 0;
    }
    return o;
}

// The output of an input position; a rescale maps its inputs (0xFFFF no
// answer, 0xFFFD n/a, 0xFFFE Other) to its own outputs.
int OutputOf(VAL_WALK* w, int input) {
    if (w->rescale) {
        const int o = Rescale_MapInput(w->rescale, input);
        // Also sets w->value, so the last input mapped decides it. For several answers
        // ValWalk_Next sets the value anew for each output.
        w->value = o ? Rescale_GetOutputValue(w->rescale, o) : Tally_EmptyValue();
        return RescaleRow(w, o);
    }
    return ValWalk_PosOutput(w, input);
}

void SetOutputBit(VAL_WALK* w, int o) {
    if (o < 1 || o > w->outputs || !w->outBits) return;
    // Answers that fall on the same output count once, so bitsSet is the number of different
    // outputs and ValWalk_CountOutputs can return it as it is.
    if (!HasBit(w->outBits, o)) {
        SetBit(w->outBits, o);
        ++w->bitsSet;
    }
}

// A group's form: a kind 1 group's shares summed per output (group output
// 999), another group's score and output bin.
int LoadGroupForm(VAL_WALK* w, int form) {
    MORVELL_UTIL* u = U();
    w->groupScore = Tally_EmptyValue();
    w->groupOutput = 0;
    w->shareCursor = 0;
    int rc = 0;
    if (w->flags & VW_GROUP_SHARES) {
        const size_t n = size_t(w->outputs) + 1;
        if (w->groupShares)
            std::memset(static_cast<void*>(w->groupShares), 0, n * sizeof(QGROUP_SHARE));
        float mean = Tally_EmptyValue();
        // The scorer gets the address of a local copy and may change the pointer, so it is stored
        // back on the next lines.
        QGROUP_SHARE* shares = w->scoreShares; // the record is packed
        rc = QGroup_ScoreItemsForm(w->group, w->rescaleNum, form, &mean, &shares);
        w->scoreShares = shares;
        w->groupScore = mean;
        if (rc == 0 && w->groupShares) {
            for (size_t i = 0; i < n; ++i) {
                const QGROUP_SHARE& s = w->scoreShares[i];
                // Through a rescale the items' shares fall on its outputs.
                const int o = !s.output    ? 0
                              : w->rescale ? RescaleRow(w, s.output)
                                           : ValWalk_PosOutput(w, s.output);
                // Drops shares without an output. The negated test also throws out a share that
                // isn't a number, which would spoil the sum.
                if (o < 1 || o > w->outputs || !(s.share > 0)) continue;
                w->groupShares[o - 1].output = uint16_t(o);
                // Several shares may fall on one output: 0.5 and 0.25 on output 2 give 0.75 there.
                // Output o is kept at index o - 1, and ValWalk_Next skips entries whose output is
                // still 0.
                w->groupShares[o - 1].share += s.share;
            }
            w->groupOutput = 999;
        }
    } else {
        float score = Tally_EmptyValue();
        int bin = 0xFFFF;
        rc = QGroup_ScoreForm(w->group, form, &score, &bin);
        w->groupScore = score;
        w->groupOutput = int16_t(bin == 0xFFFF ? 0 : bin);
    }
    if (Pending(u)) return Leave(u, kSrcLoad), 0;
    if (rc > 0) return rc;
    // A group without any outputs isn't marked as unanswered, so its score still reaches the
    // caller through w->value.
    if (rc < 0 || (w->groupOutput == 0 && w->outputs > 0)) w->state = -2;
    return 0;
}

} // namespace

// Reads one form's answer into the walk and sets it before the first output; ValWalk_Next then
// hands the outputs out. An unanswered form isn't a problem: it returns 0 with state -2. A
// positive result is a problem code.
int ValWalk_LoadForm(VAL_WALK* w, int form) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoad)) return 0;
    if (!w) return Fail(u, kSrcLoad, 0xD003), 0;
    w->value = Tally_EmptyValue();
    w->writOutput = 0;
    w->coded = 0;
    w->number = Tally_EmptyValue();
    std::memset(w->dateTime.b, 0, 5);
    // Done only when bits were set, which saves work for blank forms and leaves a walk without a
    // bit row alone.
    if (w->bitsSet) std::memset(w->outBits, 0, OutBitsBytes(w));
    w->bitsSet = 0;
    w->flags &= uint16_t(~VW_NO_ANSWER_MAPPED);
    w->state = 0;
    w->lastOutput = 0;
    if (w->group) return LoadGroupForm(w, form);
    const int q = w->question;
    const SCALE_RCD* sc = w->scale;
    int rc = 0;
    bool multi = (w->flags & VW_MULTI) != 0;
    // Written Other answers need the text as well as the code, and a form beyond the column has no
    // cell; both go through the Ans_ calls.
    const bool direct = w->cells && form >= 1 && form <= w->cellForms && !w->writCount;
    switch (direct ? -1 : int(w->scaleKind)) {
    case -1:
        rc = ReadCell(w, form);
        break;
    case SC_WRITTEN: {
        const char* text = nullptr;
        rc = Ans_GetAnsText(q, 0, form, 0, &text);
        if (rc == 0 && (!text || !*text)) rc = -1;
        if (rc != 0) break;
        const std::string t(text);
        const int mode = w->rescale ? Rescale_TokenMode(w->rescale) : 0;
        if (multi || IsMultiWritten(sc)) {
            multi = true;
            const char* cursor = t.c_str();
            char token[kScAnsTokenMax + 4];
            // A positive result ends the text. Negative results and empty pieces are skipped, so a
            // stray separator doesn't count as an answer.
            for (int r; (r = Scale_NextAnsToken(&cursor, 1, mode, token)) <= 0;) {
                if (r < 0 || !token[0]) continue;
                const int in = TextInput(w, token);
                if (in) SetOutputBit(w, OutputOf(w, in));
            }
        } else {
            // A text that isn't found gives 0, which stays an answered form here and is dealt with
            // in ValWalk_Next.
            w->coded = TextInput(w, t.c_str());
        }
        break;
    }
    case SC_CHECKBOX:
        if (multi) {
            const uint8_t* bits = nullptr;
            rc = Ans_GetMultiAnsBits(q, 0, form, &bits);
            if (rc != 0 || !bits) break;
            const int positions = Scale_GetAnsPosCount(sc);
            std::vector<int> checked;
            for (int k = 1; k <= positions && k <= 8 * kAnsTextBufSize; ++k)
                if (HasBit(bits, k)) checked.push_back(k);
            bool otherStands = false;
            for (int k : checked) {
                const bool isOther = Scale_IsOtherPos(sc, k);
                if (w->rescale) {
                    // The rescale knows Other and n/a only by these codes, not by their scale
                    // positions.
                    const int in = isOther ? 0xFFFE : Scale_IsNaPos(sc, k) ? 0xFFFD : k;
                    SetOutputBit(w, OutputOf(w, in));
                } else if (isOther && w->writCount) {
                    // Held back until the text has been read, so that the form isn't counted both
                    // under Other and under its written answers.
                    otherStands = true;
                } else {
                    SetOutputBit(w, OutputOf(w, InputOfScalePos(w, k)));
                }
            }
            if (otherStands) {
                // The form's written Other answers, each as its own output.
                const char* text = nullptr;
                bool any = false;
                if (Ans_GetAnsText(q, 1, form, 0, &text) == 0 && text && *text) {
                    const std::string t(text);
                    const char* cursor = t.c_str();
                    char token[kScAnsTokenMax + 4];
                    for (int r; (r = Scale_NextAnsToken(&cursor, 1, 0, token)) <= 0;) {
                        if (r < 0 || !token[0]) continue;
                        const int at = ListPlace(w, token);
                        const int o = at ? ValWalk_WritOutput(w, at) : 0;
                        if (o) SetOutputBit(w, o), any = true;
                    }
                }
                // With no text, or none that has an output, the checked Other box itself still
                // counts.
                if (!any) SetOutputBit(w, OutputOf(w, InputOfScalePos(w, 254)));
            }
            if (w->bitsSet == 0) w->state = -2;
        } else {
            rc = Ans_GetCodedAns(q, 0, form, &w->coded);
            if (rc == 0 && w->coded == 0) rc = -1;
            // The code says only that Other was chosen. If the text has an output of its own,
            // writOutput takes precedence in ValWalk_Next; if it stays 0, the Other box's output
            // is used.
            if (rc == 0 && (w->flags & VW_OTHER_BOX) && w->writCount && w->coded == 254) {
                const char* text = nullptr;
                if (Ans_GetAnsText(q, 1, form, 0, &text) == 0 && text && *text) {
                    const int at = ListPlace(w, text);
                    w->writOutput = at ? ValWalk_WritOutput(w, at) : 0;
                }
            }
        }
        break;
    case SC_RATING:
    case SC_RANK:
        rc = Ans_GetCodedAns(q, 0, form, &w->coded);
        // A rank of 0 means unanswered, while a rating of 0 can be a real answer.
        if (rc == 0 && w->scaleKind == SC_RANK && w->coded == 0) rc = -1;
        break;
    case SC_NUMBERS: {
        float v = 0;
        rc = Ans_GetNumberAns(q, 0, form, &v);
        if (rc == 0) w->number = v;
        break;
    }
    case SC_DATETIME:
        rc = Ans_GetDateTimeAns(q, 0, form, &w->dateTime);
        if (rc == 0 && !Scale_AnsIsSet(&w->dateTime)) rc = -1;
        break;
    default:
        rc = -1;
        break;
    }
    if (Pending(u)) return Leave(u, kSrcLoad), 0;
    if (rc > 0) return rc;
    if (rc < 0) {
        // A rescale may give "no answer" an output of its own. The form then counts as answered:
        // state stays 0 and ValWalk_Next feeds 0xFFFF to the rescale.
        if (w->rescale && Rescale_MapInput(w->rescale, 0xFFFF))
            w->flags |= VW_NO_ANSWER_MAPPED;
        else
            w->state = -2;
    } else if (multi && w->bitsSet == 0) {
        w->state = -2;
    }
    return 0;
}

// Gives the loaded form's outputs one call at a time: a positive output, or -1 once for a form
// with none, then 0 at the end. Stop at 0 and load a form before walking again. A positive return
// is a problem, with *output left at 0. w->value goes with the output just given.
int ValWalk_Next(VAL_WALK* w, int* output, float* share) {
    MORVELL_UTIL* u = U();
    if (output) *output = 0;
    if (share) *share = 1;
    if (Refuse(u, kSrcNext)) return 0;
    if (!w || !output) return Fail(u, kSrcNext, 0xD002), 0;
    if (w->state < 0) {
        // State -2 becomes output -1 on the first call; lastOutput then makes the second call give
        // 0.
        if (w->lastOutput == 0) *output = w->state + 1;
        w->lastOutput = -1;
        return 0;
    }
    if (w->flags & VW_GROUP_SHARES) {
        for (int o = w->shareCursor + 1; w->groupShares && o <= w->outputs; ++o) {
            if (w->groupShares[o - 1].output == 0) continue;
            w->shareCursor = int16_t(o);
            *output = w->lastOutput = o;
            if (share) *share = w->groupShares[o - 1].share;
            // Each share carries the same group score; only the share differs from output to
            // output.
            w->value = w->groupScore;
            return 0;
        }
        w->shareCursor = int16_t(w->outputs);
        if (w->lastOutput == 0) *output = -1;
        w->lastOutput = -1;
        return 0;
    }
    if (w->group) {
        if (w->lastOutput != 0) return 0;
        const int o = ValWalk_PosOutput(w, w->groupOutput);
        w->value = w->groupScore;
        *output = w->lastOutput = o > 0 ? o : -1;
        return 0;
    }
    // A mapped "no answer" has no bits set, so it goes on to the single answer path below.
    if ((w->flags & VW_MULTI) && !(w->flags & VW_NO_ANSWER_MAPPED)) {
        // Goes on after the last output given, so outputs come in rising order whatever the order
        // of the answers.
        for (int o = std::max(w->lastOutput, 0) + 1; w->outBits && o <= w->outputs; ++o) {
            if (HasBit(w->outBits, o)) {
                *output = w->lastOutput = o;
                w->value = w->rescale && !w->outMap ? Rescale_GetOutputValue(w->rescale, o)
                                                    : Tally_EmptyValue();
                return 0;
            }
        }
        if (w->lastOutput == 0) *output = -1;
        w->lastOutput = -1;
        return 0;
    }
    // A single answer gives one output; the second call ends here with 0.
    if (w->lastOutput != 0) return 0;
    int out = 0;
    w->value = Tally_EmptyValue();
    const SCALE_RCD* sc = w->scale;
    if (w->writOutput) {
        out = w->writOutput;
        w->value = Scale_GetBoxValue(sc, sc->boxCount);
    } else if (w->rescale) {
        // 253 and 254 mean n/a and Other only where the code is a scale code. For written answers
        // it is a place in a list, where 253 is an ordinary entry.
        int in = 0;
        if (w->flags & VW_NO_ANSWER_MAPPED)
            in = 0xFFFF;
        else if (w->coded == 253 && w->scaleKind != SC_WRITTEN)
            in = 0xFFFD;
        else if (w->coded == 254 && w->scaleKind != SC_WRITTEN)
            in = 0xFFFE;
        else {
            switch (w->rescale->source) {
            case RESCALE_SRC_RATING: {
                // On a scale from 1 to 7, a rating of 2 is input 2, or input 6 when reversed (7 -
                // 2 + 1).
                const bool reversed = (w->rescale->flags & RESCALE_REVERSE) != 0;
                in = (reversed ? sc->rateMax - w->coded : w->coded - sc->rateMin) + 1;
                if (in < 1 || in > w->rescale->inputs) return TP_OUT_OF_RANGE;
                break;
            }
            case RESCALE_SRC_NUMBERS:
                in = Rescale_EdgeInput(w->rescale, &w->number, nullptr);
                break;
            case RESCALE_SRC_DATETIME:
                in = Rescale_EdgeInput(w->rescale, w->dateTime.b, &sc->dtFmt);
                break;
            default:
                in = w->coded;
                if (in < 1 || in > w->rescale->inputs) return TP_OUT_OF_RANGE;
                break;
            }
        }
        out = OutputOf(w, in);
    } else {
        // Stays -1 when nothing matches, which is reported as no answer.
        int in = -1;
        if (w->scaleKind != SC_WRITTEN && w->coded == 253) {
            in = w->inputs;
        } else if (w->scaleKind != SC_WRITTEN && w->coded == 254) {
            in = w->inputs - ((w->flags & VW_NA_BOX) ? 1 : 0);
        } else {
            switch (w->scaleKind) {
            case SC_WRITTEN:
                in = w->coded;
                if (in == 0) in = -1;
                break;
            case SC_NUMBERS: {
                if (w->binStarts) {
                    // ValWalk_BinOf takes a 32-bit integer, so the number is passed as its raw
                    // bits and not converted, which would lose the fraction.
                    uint32_t bits;
                    std::memcpy(&bits, &w->number, 4);
                    in = ValWalk_BinOf(w, int32_t(bits));
                } else {
                    in = ListPlace(w, &w->number);
                }
                w->value = w->number;
                break;
            }
            case SC_RATING:
                in = w->coded - sc->rateMin + 1;
                if (in < 1 || in > w->inputs) return TP_OUT_OF_RANGE;
                w->value = float(w->coded);
                break;
            case SC_CHECKBOX:
            case SC_RANK:
                in = w->coded;
                // 0 is let through and ends as no answer; only a code beyond the positions is a
                // problem.
                if (in < 0 || in > w->inputs) return TP_OUT_OF_RANGE;
                w->value = Scale_GetBoxValue(sc, in);
                break;
            case SC_DATETIME:
                in = w->binStarts
                         ? ValWalk_BinOf(
                               w, ValWalk_DateBinNumber(int(w->bins.bin), &sc->dtFmt, &w->dateTime))
                         : ListPlace(w, &w->dateTime);
                break;
            default:
                in = -1;
            }
        }
        out = in > 0 ? ValWalk_PosOutput(w, in) : -1;
    }
    if (Pending(u)) return Leave(u, kSrcNext), 0;
    // A dropped position gives 0, but to the caller 0 means the end, so it is reported as no
    // answer.
    if (out == 0) out = -1;
    *output = out;
    w->lastOutput = out;
    return 0;
}

// With group shares this is the number of possible outputs, not of those the form has a share in.
// A single answer gives 1 even when the form is blank.
int ValWalk_CountOutputs(const VAL_WALK* w) {
    if (!w) return 0;
    if (w->flags & VW_GROUP_SHARES) return w->outputs;
    if (w->flags & VW_MULTI) return w->bitsSet;
    return 1;
}

// Tells whether inputs are places on a scale or in a rescale, rather than entries of a list of
// values. ValWalk_GetNumber gives nothing for a positional walk.
int ValWalk_IsPositional(const VAL_WALK* w) {
    if (!w || ItemRef_GroupNum(w->item)) return 0;
    return w->rescale || w->scaleKind == SC_RATING || w->scaleKind == SC_CHECKBOX ||
                   w->scaleKind == SC_RANK
               ? 1
               : 0;
}

// Gives the form's answer as a number, for a group, a numbers question or an elapsed time. *empty
// starts at 1 and is cleared only when there is a value. A group's score is that of the form last
// loaded; the form argument isn't used for it.
float ValWalk_GetNumber(VAL_WALK* w, int form, int* empty) {
    MORVELL_UTIL* u = U();
    if (empty) *empty = 1;
    if (Refuse(u, kSrcGetNumber) || !w) return Tally_EmptyValue();
    if (w->group) {
        if (Tally_IsEmptyValue(w->groupScore)) return w->groupScore;
        if (empty) *empty = 0;
        return w->groupScore;
    }
    if (ValWalk_IsPositional(w) || w->question == 0) return Tally_EmptyValue();
    if (w->scaleKind == SC_NUMBERS) {
        // The loaded number when this form is loaded, else read.
        float v = w->number;
        if (Tally_IsEmptyValue(v) && Ans_GetNumberAns(w->question, 0, form, &v) != 0)
            return Tally_EmptyValue();
        if (Tally_IsEmptyValue(v)) return v;
        if (empty) *empty = 0;
        return v;
    }
    if (w->scaleKind == SC_DATETIME && w->scale && Scale_IsElapsedFmt(&w->scale->dtFmt)) {
        DATETIME_ANS v{};
        if (Ans_GetDateTimeAns(w->question, 0, form, &v) != 0 || !Scale_AnsIsSet(&v))
            return Tally_EmptyValue();
        if (empty) *empty = 0;
        // Counted in tenths: 905 gives 90.5. The product is worked out in double and only then cut
        // to float.
        return float(double(Scale_DateTimeToTenths(&v)) * 0.1);
    }
    return Tally_EmptyValue();
}

// Tests whether a form has output a in walk w and output b in walk w2. A wanted 0xFFFF stands for
// no answer and 0xFFFE for the Other output. A null walk sets no condition. Both walks are left
// loaded with this form, so any walk under way on them is lost.
int ValWalk_FormHasOutput(int* result, int form, int a, VAL_WALK* w, int b, VAL_WALK* w2) {
    MORVELL_UTIL* u = U();
    if (result) *result = 0;
    if (Refuse(u, kSrcHasOutput)) return 0;
    if (!result) return Fail(u, kSrcHasOutput, 0xD002), 0;
    if (Ans_GetFormStatus(form) != 0) return 0;
    auto has = [&](VAL_WALK* v, int want, int* yes) -> int {
        *yes = 1;
        if (!v) return 0;
        *yes = 0;
        if (int rc = ValWalk_LoadForm(v, form)) return rc;
        // Found the same way as in ValWalk_PosOutput: the last output, or the one before it when
        // n/a is last.
        if (want == 0xFFFE) want = v->outputs - ((v->flags & VW_NA_OUTPUT) ? 1 : 0);
        for (;;) {
            int o = 0;
            if (int rc = ValWalk_Next(v, &o, nullptr)) return rc;
            if (o == 0) break;
            if ((o < 0 && want == 0xFFFF) || (o > 0 && o == want)) {
                *yes = 1;
                break;
            }
            if (o < 0) break;
        }
        return 0;
    };
    // The second walk is loaded only if the first one matched; yb starts at 1 so that one walk
    // alone can decide.
    int ya = 0, yb = 1;
    if (int rc = has(w, a, &ya)) return rc;
    if (ya && w2)
        if (int rc = has(w2, b, &yb)) return rc;
    *result = ya && yb ? 1 : 0;
    return Leave(u, kSrcHasOutput);
}

// ---- pair walks ----

int PairWalk_New(PAIR_WALK** out, const TALLY_KEY* key, int doc) {
    // Builds a walk over columns, layers or both, as the key asks. Bits 1 and 2 of flags record
    // which walks were started, and all later calls go by them. The caller gets *out only on
    // success and releases it with PairWalk_Free.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPairNew)) return 0;
    if (!out || !key) return Fail(u, kSrcPairNew, 0xD002), 0;
    *out = nullptr;
    auto* p = AllocBlk<PAIR_WALK>(u, sizeof(PAIR_WALK));
    if (!p) return Leave(u, kSrcPairNew), 0;
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->util.Initialize(u);
    int rc = 0;
    if (key->col) {
        rc = ValWalk_Init(&p->col, &key->col, key->colRescale, 0, &key->colBins, key->selB, doc);
        if (!rc && !Pending(u)) p->flags |= 1;
    }
    if (!rc && !Pending(u) && key->layer) {
        rc = ValWalk_Init(&p->layer, &key->layer, key->layerRescale, 0, &key->layerBins, key->selB,
                          doc);
        if (!rc && !Pending(u)) p->flags |= 2;
    }
    if (!rc && !Pending(u)) {
        // Room for each output, one spare place and the closing 0: 5 outputs take 7 entries. Both
        // lists are made even if one side isn't used, because PairWalk_LoadForm writes to the
        // start of both.
        p->colOut = AllocBlk<uint16_t>(u, 2L * (std::max<int>(p->col.outputs, 1) + 2));
        p->layerOut = AllocBlk<uint16_t>(u, 2L * (std::max<int>(p->layer.outputs, 1) + 2));
        // Share lists exist only for walks that give shares; without one, PairWalk_Next takes the
        // share as 1.
        if (p->col.flags & VW_GROUP_SHARES)
            p->colShare = AllocBlk<float>(u, 4L * (std::max<int>(p->col.outputs, 1) + 2));
        if (p->layer.flags & VW_GROUP_SHARES)
            p->layerShare = AllocBlk<float>(u, 4L * (std::max<int>(p->layer.outputs, 1) + 2));
    }
    if (rc || Pending(u)) {
        // Works on a half-built record: the zero fill leaves unmade parts null, and a walk whose
        // start failed has no flag and has already cleaned up after itself.
        PairWalk_Free(&p);
        return Pending(u) ? Leave(u, kSrcPairNew) : rc;
    }
    *out = p;
    return 0;
}

namespace {

// Loads the form and writes its outputs to the list, ended by 0, so that PairWalk_Next can go
// through them repeatedly without reading the answer again.
int CollectOutputs(VAL_WALK* w, uint16_t* list, float* shares, int form) {
    if (int rc = ValWalk_LoadForm(w, form)) return rc;
    int n = 0;
    for (;;) {
        int o = 0;
        float share = 1;
        if (int rc = ValWalk_Next(w, &o, &share)) return rc;
        if (o == 0) break;
        if (o < 0) {
            n = 0;
            if (shares) shares[n] = 1;
            // No answer is stored as one past the last output, since 0 closes the list: with 5
            // outputs it is 6.
            list[n++] = uint16_t(w->outputs + 1);
            break;
        }
        // Keeps one place free for the closing 0 whatever the walk returns.
        if (n <= w->outputs) {
            if (shares) shares[n] = share;
            list[n++] = uint16_t(o);
        }
    }
    list[n] = 0;
    return 0;
}

} // namespace

int PairWalk_LoadForm(PAIR_WALK* p, int form) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPairLoad)) return 0;
    if (!p) return Fail(u, kSrcPairLoad, 0xD003), 0;
    p->colAt = p->layerAt = 0;
    // Both lists are emptied first, so a problem with the column doesn't leave the previous form's
    // layer outputs behind.
    p->colOut[0] = p->layerOut[0] = 0;
    if (p->flags & 1)
        if (int rc = CollectOutputs(&p->col, p->colOut, p->colShare, form)) return rc;
    if (p->flags & 2)
        if (int rc = CollectOutputs(&p->layer, p->layerOut, p->layerShare, form)) return rc;
    return Leave(u, kSrcPairLoad);
}

// Lets the same form's pairs be walked again without loading it again.
void PairWalk_Reset(PAIR_WALK* p) {
    if (p) p->colAt = p->layerAt = 0;
}

// Returns 1 with a pair, or 0 when there are no more. A side that isn't in use gives 0 for its
// output.
int PairWalk_Next(PAIR_WALK* p, int* col, int* layer, float* share) {
    if (col) *col = 0;
    if (layer) *layer = 0;
    if (share) *share = 1;
    if (!p) return 0;
    const bool useCol = p->flags & 1, useLayer = p->flags & 2;
    // With neither side in use there is still one pair, so that the form is counted once; colAt
    // serves only as the mark that it was given.
    if (!useCol && !useLayer) {
        if (p->colAt) return 0;
        p->colAt = 1;
        return 1;
    }
    // Every column output with the first layer output, then the next.
    for (;;) {
        // With columns 2, 4 and layers 1, 3 the pairs are (2,1), (4,1), (2,3), (4,3). The walk
        // ends at the closing 0 of the layers or, without layers, of the columns.
        const uint16_t l = useLayer ? p->layerOut[p->layerAt] : 0;
        if (useLayer && l == 0) return 0;
        const uint16_t c = useCol ? p->colOut[p->colAt] : 0;
        if (useCol && c == 0) {
            if (!useLayer) return 0;
            p->colAt = 0;
            ++p->layerAt;
            continue;
        }
        if (col) *col = c;
        if (layer) *layer = l;
        // The shares are multiplied, so a column share of 0.5 and a layer share of 0.25 give the
        // pair 0.125.
        if (share)
            *share = (useCol && p->colShare ? p->colShare[p->colAt] : 1.0f) *
                     (useLayer && p->layerShare ? p->layerShare[p->layerAt] : 1.0f);
        if (useCol)
            ++p->colAt;
        else
            ++p->layerAt;
        return 1;
    }
}

void PairWalk_Free(PAIR_WALK** holder) {
    if (!holder || !*holder) return;
    MORVELL_UTIL* u = U();
    PAIR_WALK* p = *holder;
    // Only walks that were started are ended. The parts go before the record, because their
    // pointers are kept in it.
    if (p->flags & 1) ValWalk_End(&p->col);
    if (p->flags & 2) ValWalk_End(&p->layer);
    p->colOut = FreeBlk(u, p->colOut);
    p->layerOut = FreeBlk(u, p->layerOut);
    p->colShare = FreeBlk(u, p->colShare);
    p->layerShare = FreeBlk(u, p->layerShare);
    u->ShoFree(holder);
}
