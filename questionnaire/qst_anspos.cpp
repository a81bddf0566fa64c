// Answer positions and box orders of answer areas.
#include "questionnaire/qst_anspos.h"

#include "appstate/appglob.h"
#include "platform/base/random.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/websettings.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qtile_int.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lays out the answer positions of rating, checkbox and rank scales and turns a position into a
// value, a box code or a label. Qst_BuildBoxPositions fills the BOX_LAYOUT with the position
// count, the places of the special positions and, for reordered or partly hidden checkbox scales,
// a byte list of box numbers. The position queries only read that layout, so it must have been
// built for the same scale first. Qst_MarkRandomOrderTiles flags the tiles whose boxes are
// shuffled, and Qst_RebuildMarkedBoxOrders runs the build again for flagged tiles.
enum : uint16_t {
    kSrcBuild = 0x3D60,
    kSrcToValue = 0x3D61,
    kSrcToCode = 0x3D62,
    kSrcNextPos = 0x3D63,
    kSrcLabel = 0x3D64,
    kSrcMarkRandom = 0x3A70,
    kSrcRebuild = 0x3A71,
};

// Order-list entries of the special positions.
enum : uint8_t { kEntryNoAnswer = 0, kEntryNa = 253, kEntryOther = 254, kNoPlace = 255 };

// Null stands for "not a web document" throughout this file, including when there is no document
// or it has no questionnaire settings.
const WEB_SETTINGS* WebOf(const DOCUMENT* doc) {
    return doc && doc->qstnr ? doc->qstnr->web : nullptr;
}

bool IsBoxKind(int kind) {
    return kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK;
}

// Checkbox scales shown in their value order keep the scale's order.
bool ValueOrdered(const SCALE_RCD* s) {
    int o = Scale_BoxOrder(s);
    return o == 1 || o == 2;
}

// Bit n-1 of a bit set held in a sized block (bits past the block are clear).
bool BitSet(const uint8_t* bits, int n) {
    // Box 9, for example, is bit 0 of byte 1; a one-byte set ends before it, so the box counts as
    // not set.
    if (!bits || n < 1) return false;
    int byte = (n - 1) / 8;
    if (byte >= ScUtil()->ShoSize(bits)) return false;
    return (bits[byte] >> ((n - 1) % 8)) & 1;
}

// The question of a question tile when it must be answered (a minimum above 0).
bool MustBeAnswered(const TILE_REF* ref) {
    // A grid reference carries neither question record, so a grid column never counts as one that
    // must be answered.
    if (!ref->qst && !ref->qstBoxes) return false;
    int q = Tile_GetQstNum(ref);
    if (q < 1 || q > Qst_Count(ref->store)) return false;
    const QST_RCD* r = Qst_Get(ref->store, q);
    return r && r->minAns > 0;
}

// The extra box is for web checkbox layouts whose scale has no N/A position of its own and takes a
// single answer. In a paged survey the tile's own choice (1 yes, 2 no) overrides everything below
// it; automatic falls through to the survey-wide flag and then to the question's minimum. Outside
// paged mode the tile's choice is ignored.
bool AddsNoAnswerBox(const TILE_REF* ref, const SCALE_RCD* scale, const BOX_LAYOUT* box,
                     const DOCUMENT* doc) {
    const WEB_SETTINGS* web = WebOf(doc);
    if (Scale_HasNa(scale) || Scale_IsMulti(scale) || !web ||
        Ans_Layout(ref->ans) != ENTRY_CHECKBOXES)
        return false;
    const bool paged = Web_IsPagedMode(Web_SurveyMode(web));
    if (paged) {
        int choice = Box_WebNaChoice(box);
        if (choice == 1) return true;
        if (choice == 2) return false;
    }
    if (web->flagsA & WEB_A_NO_NA_BUTTON) return false;
    if (paged && MustBeAnswered(ref)) return false;
    return true;
}

// The order of the boxes that are placed (box numbers), by the rules in force.
std::vector<uint8_t> PlaceBoxes(int boxes, const uint8_t* hidden, bool random, bool drag,
                                bool reversed, const std::vector<uint8_t>& previous) {
    // Indexed by box number, so slot 0 is unused. Hidden boxes start out as placed, which keeps
    // them out of every ordering below.
    std::vector<bool> placed(size_t(boxes) + 1, false);
    for (int b = 1; b <= boxes; ++b)
        if (BitSet(hidden, b)) placed[size_t(b)] = true; // left out
    std::vector<uint8_t> order;
    auto place = [&](int b) {
        placed[size_t(b)] = true;
        order.push_back(uint8_t(b));
    };
    // Counting starts past slot 0, which is never marked and would otherwise add a box that does
    // not exist.
    int left = int(std::count(placed.begin() + 1, placed.end(), false));
    if (random) {
        // Each pass draws a rank n among the r boxes still unplaced and walks to the n-th of them.
        // With boxes 1, 3 and 4 left and a draw at half the range, n is 1 + 1 = 2 and box 3 is
        // placed. Because r always equals the number of unplaced boxes, each pass places exactly
        // one.
        for (int r = left; r >= 1; --r) {
            // The 32767 a draw can give would pick one past the last box.
            int n = 1 + int(int64_t(pbase::CRand()) * r / pbase::kCRandMax);
            n = std::clamp(n, 1, r);
            for (int b = 1; b <= boxes; ++b)
                if (!placed[size_t(b)] && --n == 0) {
                    place(b);
                    break;
                }
        }
    } else if (drag) {
        // The earlier arrangement is kept as far as it still applies: special entries, boxes
        // beyond the current count, hidden boxes and repeats are dropped. Boxes it lacks follow in
        // scale order, so a list of 3, 1, 254 over four boxes becomes 3, 1, 2, 4.
        for (uint8_t b : previous)
            if (b >= 1 && b <= boxes && !placed[b]) place(b);
        for (int b = 1; b <= boxes; ++b)
            if (!placed[size_t(b)]) place(b);
    } else if (reversed) {
        for (int b = boxes; b >= 1; --b)
            if (!placed[size_t(b)]) place(b);
    } else {
        for (int b = 1; b <= boxes; ++b)
            if (!placed[size_t(b)]) place(b);
    }
    return order;
}

// Entry of the position operations: the box layout, with 0 <= pos < P.
const BOX_LAYOUT* PosBox(uint16_t src, const TILE_REF* ref, int pos) {
    if (QErr_Enter(src)) return nullptr;
    const BOX_LAYOUT* b = ref && (ref->kindWord & TILE_REF_VALID) ? ref->box : nullptr;
    if (!b || pos < 0 || pos >= Box_PosCount(b)) {
        QErr_Report(src, 0xD005);
        return nullptr;
    }
    return b;
}

// The order-list entry of a position, or -1 without one.
int OrderEntry(const BOX_LAYOUT* b, const SCALE_RCD* scale, int pos) {
    if (Scale_Kind(scale) != SC_CHECKBOX || !b->boxOrder) return -1;
    // A position past the end of the list is treated as having no entry, and the callers then
    // compute the step instead.
    if (pos >= ScUtil()->ShoSize(b->boxOrder)) return -1;
    return b->boxOrder[pos];
}

// The step in scale order shown at a position that is no special one.
int StepAt(const BOX_LAYOUT* b, const SCALE_RCD* scale, int pos) {
    // With five boxes, position 0 gives step 4, the last box. This runs only without an order
    // list, since a list already holds its boxes reversed.
    if (Box_Ordering(b) == BOX_ORDER_REVERSED) return Scale_GetBoxCount(scale) - pos - 1;
    return pos;
}

// The special places are tested first because their positions lie after the ordinary ones and must
// not reach the step arithmetic. A rating scale starting at 3 gives 3 at position 0, while other
// scales give box numbers from 1.
int PosValue(const BOX_LAYOUT* b, const SCALE_RCD* scale, int pos) {
    if (pos == b->naPlace) return kEntryNa;
    if (pos == b->otherPlace) return kEntryOther;
    if (pos == b->noAnsPlace) return kEntryNoAnswer;
    int e = OrderEntry(b, scale, pos);
    if (e >= 0) return e;
    int step = StepAt(b, scale, pos);
    return Scale_Kind(scale) == SC_RATING ? scale->rateMin + step : step + 1;
}

// Constructing a std::string from a null pointer is undefined, so missing labels become empty
// text.
const char* OrEmpty(const char* t) {
    return t ? t : "";
}

// The rating end label of value v (null when v has none).
const char* RatingLabel(const SCALE_RCD* s, int v, int slot) {
    // Only the two ends and an exact middle have labels: a 1 to 5 scale labels 1, 3 and 5, a 1 to
    // 4 scale only 1 and 4. The low end is tested first, so a one-step scale takes its label.
    int lo = s->rateMin, hi = s->rateMax, idx = -1;
    int steps = Scale_GetBoxCount(s);
    if (v == lo)
        idx = 0;
    else if (v == hi)
        idx = 2;
    else if (steps % 2 == 1 && v == (lo + hi) / 2)
        idx = 1;
    return idx < 0 ? nullptr : Lang_GetLabel(s->endLabels, slot, idx, 1);
}

// The default format depends on the position, not the value: the first position shown puts its
// label before the number, as in "Poor 1", and the others after it, as in "5 Good". Format 3 drops
// the equals sign when there is no label.
std::string RatingText(int format, int pos, int v, const std::string& label) {
    const std::string num = std::to_string(v);
    switch (format) {
    case 0:
        return num;
    case 1:
    case 5:
        return num + " " + label;
    case 2:
        return label + "\r\n" + num;
    case 3:
        return label.empty() ? num : num + " = " + label;
    case 4:
        return label;
    default:
        return pos == 0 ? label + " " + num : num + " " + label;
    }
}

// The legend a box or rank value shows (the scale's legend positions name
// the specials by their 16-bit codes).
std::string Legend(const SCALE_RCD* s, int v) {
    // Room for a legend of two characters and the terminator.
    char out[3] = {};
    int n = v == kEntryOther ? 0xFFFE : v == kEntryNa ? 0xFFFD : v;
    Scale_GetPosLegend(s, n, out);
    return out;
}

SCALE_RCD* ScaleOfQst(QST_STORE* s, int q) {
    if (q < 1 || q > Qst_Count(s)) return nullptr;
    return Qst_GetScale(s, q);
}

// Gives null when the column entry has no scale number, so callers must accept a null scale.
SCALE_RCD* ScaleOfGridCol(const TILE_REF* ref, int entry) {
    if (!ref->gridRcd || !ref->store || entry < 1) return nullptr;
    int n = Grid_GetColScaleNum(ref->gridRcd, entry);
    return n > 0 ? Scale_GetRecord(ref->store->scales, n) : nullptr;
}

// A box layout whose boxes a random order moves.
bool ShowsRandomOrder(const BOX_LAYOUT* b, const SCALE_RCD* s) {
    // The same conditions under which Qst_BuildBoxPositions leaves a random ordering in force;
    // keep the two in step, or tiles are marked that do not shuffle.
    return b && Scale_Kind(s) == SC_CHECKBOX && !ValueOrdered(s) &&
           Box_Ordering(b) == BOX_ORDER_RANDOM;
}

// Calls f(ref) with the reference pointed at each item column of a grid tile
// (column-list entries above 0) and that column's scale.
template <class F> void ForEachItemColumn(TILE_REF* ref, F&& f) {
    // Moves the caller's reference from column to column and leaves it on the last one visited, so
    // f must read ref->box afresh on each call. The block size is halved because list entries are
    // 16-bit, and the smaller of that and colCount bounds the walk. A pending error ends it.
    TILE_GRID* g = ref->grid;
    int n = g->colList ? std::min<int>(g->colCount, ScUtil()->ShoSize(g->colList) / 2) : 0;
    for (int i = 0; i < n && !ScErr_Pending(); ++i) {
        int entry = g->colList[i];
        if (entry > 0 && QTile_PointAtColumn(ref, i)) f(ScaleOfGridCol(ref, entry));
    }
}

// Without a project, document list or owner number the result is null, which WebOf then treats as
// not being a web document.
const DOCUMENT* DocOfList(const TILE_LIST* list) {
    PROJECT* p = Proj_Get();
    auto* l = p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    return l && list->owner > 0 ? Proj_GetDoc(l, list->owner) : nullptr;
}

} // namespace

// Rebuilds the position count, special places and order list together, since the queries combine
// all three. A missing scale or box layout, or another kind of scale, leaves the layout untouched.
void Qst_BuildBoxPositions(TILE_REF* ref, const SCALE_RCD* scale, BOX_LAYOUT* box,
                           const DOCUMENT* doc) {
    const uint16_t src = kSrcBuild;
    if (!QTile_Enter(src, ref)) return;
    const int kind = Scale_Kind(scale);
    if (!scale || !box || !IsBoxKind(kind)) return;
    int count = Scale_GetAnsPosCount(scale);
    if (QErr_Exit(src)) return;
    // 255 marks a special position as absent; the places that exist are filled in at the end, once
    // the final count is known.
    box->naPlace = box->otherPlace = box->noAnsPlace = kNoPlace;
    const bool noAnswer = AddsNoAnswerBox(ref, scale, box, doc);
    if (noAnswer) ++count;

    const int ordering = Box_Ordering(box);
    // In a web document or while answer entry is open the random setting stays stored but no
    // shuffle takes place, so the boxes keep scale order.
    bool random = ordering == BOX_ORDER_RANDOM && !WebOf(doc) && !App_IsAnsEntryOpen();
    bool drag = ordering == BOX_ORDER_DRAG;
    if (kind != SC_CHECKBOX || ValueOrdered(scale)) {
        // These scales cannot be shuffled or dragged, so the stored setting itself is put back to
        // scale order. A reversed ordering is kept.
        if (ordering == BOX_ORDER_RANDOM || ordering == BOX_ORDER_DRAG)
            Box_SetOrdering(box, BOX_ORDER_SCALE);
        random = drag = false;
    }

    if (kind == SC_CHECKBOX) {
        const int boxes = Scale_GetBoxCount(scale);
        int hidden = 0;
        for (int b = 1; b <= boxes; ++b)
            if (BitSet(box->boxBits1, b)) ++hidden;
        // The previous list is read before the block goes.
        std::vector<uint8_t> previous;
        if (box->boxOrder) {
            const uint8_t* p = box->boxOrder;
            previous.assign(p, p + ScUtil()->ShoSize(p));
        }
        SC_FREE_FIELD(box->boxOrder);
        // Without a list the queries derive the box from the position, which covers plain and
        // reversed order. Hidden boxes leave gaps that this arithmetic cannot express, so they
        // need a list even when nothing is reordered.
        if (random || drag || hidden > 0) {
            count -= hidden;
            std::vector<uint8_t> order = PlaceBoxes(boxes, box->boxBits1, random, drag,
                                                    ordering == BOX_ORDER_REVERSED, previous);
            // Other, then N/A or no answer, must end the list in this order to agree with the
            // places assigned from the end of the count below.
            if (Scale_HasOther(scale)) order.push_back(kEntryOther);
            if (Scale_HasNa(scale))
                order.push_back(kEntryNa);
            else if (noAnswer)
                order.push_back(kEntryNoAnswer);
            uint8_t* list = QSho_Alloc<uint8_t>(int32_t(order.size()));
            if (QErr_Exit(src) || !list) return;
            std::memcpy(list, order.data(), order.size());
            box->boxOrder = list;
        }
    }

    // Places are handed out from the end. Starting from a count of 7 for five boxes, Other and
    // N/A, hiding box 2 leaves 6: the list is 1, 3, 4, 5, 254, 253, N/A is at place 5 and Other at
    // 4.
    int last = count - 1;
    if (Scale_HasNa(scale))
        box->naPlace = uint8_t(last--);
    else if (noAnswer)
        box->noAnsPlace = uint8_t(last--);
    if (kind == SC_CHECKBOX && Scale_HasOther(scale)) box->otherPlace = uint8_t(last);
    Box_SetPosCount(box, count);
}

// A no-answer position and a failed call both give 0, so the pending error is what tells them
// apart.
int Qst_AnsPosToValue(const TILE_REF* ref, int pos, const SCALE_RCD* scale) {
    const BOX_LAYOUT* b = PosBox(kSrcToValue, ref, pos);
    return b ? PosValue(b, scale, pos) : 0;
}

// Codes count boxes from 1 even on a rating scale: on one starting at 3, position 0 has value 3
// but code 1. Listed checkbox entries are box numbers already and serve as codes unchanged.
int Qst_AnsPosToBoxCode(const TILE_REF* ref, int pos, const SCALE_RCD* scale) {
    const BOX_LAYOUT* b = PosBox(kSrcToCode, ref, pos);
    if (!b) return 0;
    if (pos == b->naPlace) return ANS_BOX_NA;
    if (pos == b->otherPlace) return ANS_BOX_OTHER;
    if (pos == b->noAnsPlace) return ANS_BOX_NO_ANSWER;
    int e = OrderEntry(b, scale, pos);
    return e >= 0 ? e : StepAt(b, scale, pos) + 1;
}

// Start with a negative *pos; starting with 0 would skip the first position. When it returns 0 at
// the end, *pos has gone past the last position.
int Qst_NextAnsPos(const TILE_REF* ref, int* pos) {
    const uint16_t src = kSrcNextPos;
    if (QErr_Enter(src)) return 0;
    const BOX_LAYOUT* b = ref && (ref->kindWord & TILE_REF_VALID) ? ref->box : nullptr;
    if (!b || !pos) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    *pos = *pos < 0 ? 0 : *pos + 1;
    return *pos < Box_PosCount(b) ? 1 : 0;
}

// The output is emptied and the value zeroed before any check, so a failing call leaves both that
// way. The special positions ignore format; ratings use all of it, and other scales only tell
// format 5, which puts the legend in front, from the rest.
void Qst_AnsPosLabel(const TILE_REF* ref, int pos, const SCALE_RCD* scale, const DOCUMENT* doc,
                     int format, char* out, int size, int* value) {
    const uint16_t src = kSrcLabel;
    if (out && size > 0) out[0] = 0;
    if (value) *value = 0;
    if (QErr_Enter(src)) return;
    if (!scale || !doc || !out || size < 1) return QErr_Report(src, 0xD001);
    const BOX_LAYOUT* b = PosBox(src, ref, pos);
    if (!b) return;
    const int v = PosValue(b, scale, pos);
    const int slot = doc->language;
    const QSTNR_SETTINGS* q = doc->qstnr;
    const SC_ANS_LABELS labels = {q ? q->other : nullptr, q ? q->noAnswer : nullptr};
    std::string text;
    if (pos == b->naPlace) {
        text = OrEmpty(Scale_GetNaLabel(scale, &labels));
    } else if (pos == b->otherPlace) {
        text = labels.other && labels.other[0] ? labels.other : "Other";
    } else if (pos == b->noAnsPlace) {
        text = labels.na && labels.na[0] ? labels.na : "N/A";
    } else if (Scale_Kind(scale) == SC_RATING) {
        text = RatingText(format, pos, v, OrEmpty(RatingLabel(scale, v, slot)));
    } else {
        std::string label = OrEmpty(Scale_GetBoxLabel(scale, v, slot, &labels));
        text = format == 5 ? Legend(scale, v) + "=" + label : label;
    }
    if (QErr_Exit(src)) return;
    // Text that does not fit is cut to leave room for the terminator: with size 4, "Other" becomes
    // "Oth".
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    if (value) *value = v;
}

// Bit 4 asks for a new box order and goes only to tiles that show a random one. Bit 1 goes to the
// first such tile and to every tile after it: if only tile 2 of four is random, tile 1 gets
// nothing, tile 2 gets 5, and tiles 3 and 4 get 1. Returns 1 when such a tile was found.
int Qst_MarkRandomOrderTiles(TILE_LIST* list) {
    const uint16_t src = kSrcMarkRandom;
    if (QErr_Enter(src)) return 0;
    if (!list) {
        QErr_Report(src, 0xD003);
        return 0;
    }
    // Web documents are not shuffled by Qst_BuildBoxPositions, so there is nothing to mark.
    if (WebOf(DocOfList(list))) return 0;
    bool any = false;
    for (int n = 1; n <= list->count; ++n) {
        TILE_REF ref;
        Tile_GetRef(list, &ref, n, nullptr);
        if (QErr_Exit(src)) return 0;
        int add = 0;
        if (ref.qst || ref.qstBoxes) {
            if (ShowsRandomOrder(ref.box, ScaleOfQst(ref.store, Tile_GetQstNum(&ref)))) add = 4 | 1;
        } else if (ref.grid) {
            ForEachItemColumn(&ref, [&](const SCALE_RCD* s) {
                if (ShowsRandomOrder(ref.box, s)) add = 4;
            });
        }
        if (add) any = true;
        if (any) add |= 1;
        if (add && ref.qhead) Tile_SetUpdFlags(&ref, add, 1);
        if (QErr_Exit(src)) return 0;
    }
    return any ? 1 : 0;
}

// Acts on bit 4 alone and does not clear it, so another call with the bit still set draws new
// random orders. In a marked grid every item column is rebuilt, not just the random ones; the
// others come out in the same order as before if their settings are unchanged.
void Qst_RebuildMarkedBoxOrders(TILE_LIST* list, const DOCUMENT* doc) {
    const uint16_t src = kSrcRebuild;
    if (QErr_Enter(src)) return;
    if (!list) return QErr_Report(src, 0xD003);
    for (int n = 1; n <= list->count; ++n) {
        TILE_REF ref;
        Tile_GetRef(list, &ref, n, nullptr);
        if (QErr_Exit(src)) return;
        if (!(QTile_UpdFlags(ref.qhead) & 4)) continue;
        if (ref.qst || ref.qstBoxes) {
            Qst_BuildBoxPositions(&ref, ScaleOfQst(ref.store, Tile_GetQstNum(&ref)), ref.box, doc);
        } else if (ref.grid) {
            ForEachItemColumn(
                &ref, [&](const SCALE_RCD* s) { Qst_BuildBoxPositions(&ref, s, ref.box, doc); });
        }
        if (QErr_Exit(src)) return;
    }
}
