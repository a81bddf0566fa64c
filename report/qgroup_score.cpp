// Question groups: the refresh that derives a group's outputs from its
// items, the output accessors and the scoring of one form.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report/qgroup_edit.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "report/valwalk.h"

using namespace rptutil;

namespace {

// Source numbers that go with Refuse, Fail and Leave, so that an error carries the routine it was
// raised in. They have no other use here.
enum : uint16_t {
    kSrcItemLegendPos = 0x622E,
    kSrcItemLegend = 0x622F,
    kSrcRefresh = 0x623C,
    kSrcValueKind = 0x623D,
    kSrcScore = 0x623E,
    kSrcItemText = 0x6249,
    kSrcPosLabel = 0x6D77,
    kSrcPosValue = 0x6D78,
    kSrcOutLabel = 0x6D7A,
    kSrcOutLegend = 0x6D7B,
    kSrcOutValue = 0x6D7C,
    kSrcOutRange = 0x6D84,
    kSrcMapOutput = 0x6D85,
    kSrcItemsTally = 0x6DD3,
    kSrcLoop = 0x6DDA,
};

// Highest group number the loop test can mark. At one bit per number the map takes 2000 bytes.
constexpr int kLoopBits = 16000;
// The depth counts the starting group too, so a path of 32 groups passes and one of 33 ends the
// refresh with QG_LETTER_ITEM_GROUP.
constexpr int kMaxNesting = 32;

float Empty() {
    return Tally_EmptyValue();
}
bool IsEmpty(float v) {
    return Tally_IsEmptyValue(v);
}
// The byte comparison treats two identical bit patterns as equal even where == would not, as with
// NaN, while == lets 0 and -0 match.
bool SameF(float a, float b) {
    return a == b || std::memcmp(&a, &b, 4) == 0;
}
// A value the refresh keeps: finite and within 1e15.
float Sane(float v) {
    // The range test is negated on purpose: a NaN fails both comparisons and so becomes empty,
    // which a plain "out of range" test would let through.
    return IsEmpty(v) || !(v <= 1e15f && v >= -1e15f) ? Empty() : v;
}

// How bins get values: 1 gives the bin's number, 2 the number counted from the other end, 3 a
// stored entry of g->values. It matters only while QG_BINS is set.
int BinValues(const QGROUP* g) {
    return int((g->options & QG_BIN_VALUES) >> 3);
}
// What an unanswered item does to a weighted score: 0 counts it at its lower end score, 1 at its
// higher one, and 2 leaves it out of both the sum and the weight.
int MissingRule(const QGROUP* g) {
    return int((g->options & QG_MISSING) >> 6);
}
int MinAnswered(const QGROUP* g) {
    return int((g->options & QG_MIN_ANSWERED) >> 11);
}

QGROUP_LIST* List() {
    return QGroup_ProjectList();
}

// Gives null for a number outside 1 to the question count, so callers can tell a usable question
// from a stale reference.
const SCALE_RCD* QstScale(int q) {
    QST_STORE* s = Qst_ProjectStore();
    return q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
}
int QstScaleNumber(int q) {
    QST_STORE* s = Qst_ProjectStore();
    const QST_RCD* r = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
    return r ? r->scale : 0;
}

const SCALE_RCD* ScaleRecord(int n) {
    QST_STORE* s = Qst_ProjectStore();
    return s && s->scales && n > 0 ? Scale_GetRecord(s->scales, n) : nullptr;
}

// Stricter than the test in RefreshItem, which also takes SC_NUMBERS as ordered. This one feeds
// QG_C_UNORDERED, the other one QGI_UNORDERED, so the two should not be merged.
bool OrderedScale(const SCALE_RCD* sc) {
    const int k = Scale_Kind(sc);
    return k == SC_RATING || k == SC_RANK || (k == SC_CHECKBOX && Scale_BoxOrder(sc) != 0);
}

// Both ends count: a rating from 1 to 5 has 5 steps, one from 0 to 10 has 11.
int RatingSteps(const SCALE_RCD* sc) {
    return sc->rateMax - sc->rateMin + 1;
}

// The items the refresh and the loop walk look at: the editor's when given.
struct Items {
    const QGROUP* g;
    const QGRP_ITEM_EDIT* e;
    int Count() const { return e ? e->count : (g ? g->itemCount : 0); }
    // Hands out a writable item even from a const group, because the refresh stores flags, ranges
    // and points through it. The loop walk and QGroup_GetWeightedRange share this path and must
    // only read.
    QGROUP_ITEM* At(int i) const {
        return e ? &e->entries[i].item : const_cast<QGROUP_ITEM*>(&g->items[i]);
    }
};

// The walk of the loop test: visiting group x marks it and walks its group
// items; a group met a second time ends the walk with x.
struct LoopWalk {
    const QGROUP_LIST* list;
    // One bit per group number, counted from 1: group 10 sits in byte 1, bit 1. Each LoopWalk
    // starts with a clear map.
    std::vector<uint8_t> seen = std::vector<uint8_t>(kLoopBits / 8, 0);
    // Number 0, used for a working copy outside the list, is never seen, so it cannot by itself
    // close a loop.
    bool Seen(int n) const {
        return n >= 1 && n <= kLoopBits && (seen[(n - 1) >> 3] >> ((n - 1) & 7)) & 1;
    }
    void Mark(int n) {
        if (n >= 1 && n <= kLoopBits) seen[(n - 1) >> 3] |= uint8_t(1 << ((n - 1) & 7));
    }
    int depth = 0, deepest = 0;
    // Depth-first walk. Marks stay set when a branch is left, so no listed group within the map is
    // walked twice, and a group reached along two branches counts as met a second time. The result
    // is 0 when nothing was met twice.
    int Visit(int x, const Items& items, int only) {
        Mark(x);
        deepest = std::max(deepest, ++depth);
        int r = 0;
        for (int i = 0; i < items.Count() && !r; ++i) {
            // Limits the top level to one item, numbered from 1. The nested call passes 0, so the
            // groups below are searched in full; a number outside the item count also means all
            // items.
            if (only >= 1 && only <= items.Count() && i != only - 1) continue;
            const int y = ItemRef_GroupNum(items.At(i)->item);
            if (!y) continue;
            if (Seen(y)) {
                // The start may have number 0, which would read as "no loop", so the group that
                // was met again is returned in its place.
                r = x ? x : y;
                break;
            }
            const QGROUP* gy = QGroup_Get(list, y);
            if (gy) r = Visit(y, Items{gy, nullptr}, 0);
        }
        --depth;
        return r;
    }
};

// A walk from a group that need not stand in the list (a working copy):
// self is its number, 0 for one that nothing can use yet. deepest, when
// given, receives the number of groups along the longest path.
int FindLoopFrom(const QGROUP_LIST* list, int self, const Items& items, int only,
                 int* deepest = nullptr) {
    // Set before the early return, so the caller gets a defined depth of 0 even without a list.
    if (deepest) *deepest = 0;
    if (!list) return 0;
    LoopWalk w{list};
    const int r = w.Visit(self, items, only);
    if (deepest) *deepest = w.deepest;
    return r;
}

// The letter's end of a refresh: the refreshed bit is set in every case.
int Finish(QGROUP* g, int letter) {
    g->letter = int16_t(letter);
    // The accessors refresh only while this bit is clear, so a group that failed keeps its letter
    // and is not worked out again on each call. Exits on a pending error do not come through here
    // and leave the bit as it was.
    g->options |= QG_REFRESHED;
    return letter;
}

// The refresh calls this only for QG_KIND_SCALES, whose outputs it derives anew. For the other
// kinds labels, edges and values are input that the refresh reads, and freeing them would lose the
// bins.
void FreeOutputs(MORVELL_UTIL* u, QGROUP* g) {
    g->binEdges = FreeBlk(u, g->binEdges);
    g->labels = FreeBlk(u, g->labels);
    g->legends = FreeBlk(u, g->legends);
    g->values = FreeBlk(u, g->values);
}

void SetPositions(QGROUP_ITEM* it, int n) {
    // The count is held to 0 to 255 before it is shifted into place; a larger one would spill into
    // the flag bits above it. 300 positions are stored as 255.
    it->flags = (it->flags & ~QGI_POSITIONS) | (uint32_t(std::min(std::max(n, 0), 255)) << 2);
}

// The outputs a kind 1 refresh collects from the first item and checks
// against the others.
struct Outputs {
    std::vector<std::string> labels;
    std::vector<char> legends;
    std::vector<float> values;
    bool sameValues = true;
};

// One buffer for the labels of all rating steps. The next rating label overwrites it, so a caller
// that needs two labels at once must copy the first.
char gRated[40];

// Kind 1: the items' positions, labels, legends and values. 0 or a letter.
int CollectPositions(QGROUP* g, const Items& items, Outputs* out) {
    // -1 means that no item has set the position count yet. The first item not passed over sets
    // it, and a later item with another count gives QG_LETTER_POSITIONS.
    int p = -1;
    for (int i = 0; i < items.Count(); ++i) {
        QGROUP_ITEM* it = items.At(i);
        // The preview passes over what it marked as broken.
        if (it->flags & (QGI_REFERS_NOTHING | QGI_RESCALE_MISFIT | QGI_LOOPS_BACK)) continue;
        int pi = 0;
        // Asking a subgroup for its outputs may refresh it, which recurses through nested groups.
        // That ends because loops were ruled out first, or, in a preview, because items that loop
        // back are passed over above.
        if (int gn = ItemRef_GroupNum(it->item)) {
            QGROUP* sub = QGroup_Get(List(), gn);
            pi = QGroup_GetOutputCount(sub);
            g->sharedScale = 0;
            // RefreshItem does not object to a rescale number on a group item. It is dropped here,
            // so the labels and values come from the subgroup's outputs.
            it->rescale = 0;
            if (QGroup_HasUnorderedItems(sub)) g->computed |= QG_C_UNORDERED;
        } else if (it->rescale) {
            const RESCALE* r = Rescale_Get(Rescale_ProjectList(), it->rescale);
            g->sharedScale = 0;
            // The same fit test as in RefreshItem. A missing rescale and one that does not fit end
            // the same way.
            if (!r || Rescale_FitsScale(r, QstScaleNumber(ItemRef_QstNum(it->item))) != 1)
                return QG_LETTER_RESCALE;
            pi = Rescale_GetOutputCount(r);
            if (Rescale_ValueKind(r) == 0) g->computed |= QG_C_UNORDERED;
        } else {
            const SCALE_RCD* sc = QstScale(ItemRef_QstNum(it->item));
            pi = sc ? Scale_GetAnsPosCount(sc) : 0;
            if (!OrderedScale(sc)) g->computed |= QG_C_UNORDERED;
        }
        if (p < 0) {
            p = pi;
        } else if (pi != p) {
            return QG_LETTER_POSITIONS;
        }
        const bool first = out->labels.empty();
        for (int j = 0; p >= 1 && j <= p; ++j) {
            const char* label = QGroupItem_GetPosLabel(it, j);
            // Copied at once, since the pointer may be into gRated, which the next rating label
            // overwrites.
            const std::string l = label ? label : "";
            char legend[3];
            QGroupItem_GetPosLegend(it, j, legend);
            const float v = QGroupItem_GetPosValue(it, j);
            if (first) {
                out->labels.push_back(l);
                out->legends.push_back(legend[0]);
                out->legends.push_back(legend[1]);
                out->values.push_back(v);
                continue;
            }
            if (out->labels[size_t(j)] != l) return QG_LETTER_POSITIONS;
            if (std::memcmp(&out->legends[size_t(2 * j)], legend, 2) != 0)
                return QG_LETTER_POSITIONS;
            if (!SameF(out->values[size_t(j)], v)) out->sameValues = false;
        }
    }
    return 0;
}

// Kind 1 without an editor: the collected outputs become the group's.
void TakeOutputs(MORVELL_UTIL* u, QGROUP* g, const Outputs& o) {
    g->computed |= QG_C_OWN_POSITIONS;
    // The group is marked as having its own positions even when there are none to store; its
    // labels then stay null and its output count is 0.
    if (o.labels.empty()) return;
    std::vector<const char*> texts;
    // These pointers borrow from the strings in o, so o must stay unchanged until Create has run.
    for (const std::string& s : o.labels)
        texts.push_back(s.c_str());
    PACKEDSTR* labels = nullptr;
    Create(&labels, int(texts.size()), int(sizeof(const char*)), texts.data());
    g->labels = labels;
    // A failed allocation just leaves the block null. QGroup_Refresh looks for a pending error
    // afterwards and gives up there.
    g->legends = AllocBlk<char>(u, long(o.legends.size()));
    if (g->legends) std::memcpy(g->legends, o.legends.data(), o.legends.size());
    // Items that agree on labels but not on values still form a group, only without output values.
    // QG_C_STATS then stays clear and QGroup_GetOutputValue returns empty.
    if (o.sameValues) {
        g->values = AllocBlk<float>(u, 4L * long(o.values.size()));
        if (g->values) std::memcpy(g->values, o.values.data(), 4 * o.values.size());
    }
}

// Kind 2: the point values, their range into raw low and high. 0 or 'O'.
int RefreshPoints(MORVELL_UTIL* u, QGROUP* g, const Items& items, QGRP_ITEM_EDIT* editor, int mode,
                  double* rawLow, double* rawHigh) {
    for (int i = 0; i < items.Count(); ++i) {
        QGROUP_ITEM* it = items.At(i);
        const int positions = QGroupItem_Positions(it);
        const bool usable = positions > 0 && it->points;
        // Mode 1 tolerates an item whose points are not filled in yet; modes 0 and 2 end with the
        // letter.
        if (!usable && mode != 1) return QG_LETTER_POINTS;
        if (!usable && positions <= 0) continue;
        // Fits the array to the current position count, with one more entry for "no answer" at
        // index 0. With 3 entries kept and 5 positions the block grows to 6 floats, and entries 3
        // to 5 start empty.
        if (editor) {
            QGRP_EDIT_ENTRY& en = editor->entries[i];
            // The smaller of the editor's count and the block's real size, so entries that were
            // never stored are not taken for points.
            const int had = it->points ? std::min<int>(en.points, int(Size(u, it->points) / 4)) : 0;
            float* pts = it->points ? ReSizeBlk(u, it->points, 4L * (positions + 1))
                                    : AllocBlk<float>(u, 4L * (positions + 1));
            if (!pts) return 0;
            for (int j = std::max(had, 0); j <= positions; ++j)
                pts[j] = Empty();
            // Only a brand new array gets 0 points for "no answer"; in an existing one entry 0
            // keeps what was entered.
            if (had == 0) pts[0] = 0;
            it->points = pts;
            en.points = int16_t(positions + 1);
        }
        // points is not null here: an unusable item has either returned, been skipped, or, in mode
        // 1, which requires an editor, just been given a block.
        const int n = std::min<int>(positions + 1, int(Size(u, it->points) / 4));
        bool any = false;
        float lo = 0, hi = 0;
        // Entry 0 takes part in the range, since an unanswered item scores it. Items spanning 0 to
        // 4 and 1 to 3 add up to a raw range of 1 to 7.
        for (int j = 0; j < n; ++j) {
            float& v = it->points[j];
            v = Sane(v);
            if (IsEmpty(v)) {
                if (mode != 1) return QG_LETTER_POINTS;
                continue;
            }
            if (!any || v < lo) lo = v;
            if (!any || v > hi) hi = v;
            any = true;
        }
        // Catches a block that is shorter than the positions need, which the loop above cannot
        // notice because it stops at the block's end.
        if (n < positions + 1 && mode != 1) return QG_LETTER_POINTS;
        if (any) {
            *rawLow += lo;
            *rawHigh += hi;
        }
    }
    return 0;
}

// Kind 3: item slopes and offsets, the group's transform. 0 or 'P'.
int RefreshWeights(QGROUP* g, const Items& items, QGRP_ITEM_EDIT* editor, int mode,
                   QGRP_BIN_EDIT* range) {
    // Cleared first, so that an exit with a letter, or mode 1, leaves no transform from an earlier
    // refresh behind.
    g->offset = g->slope = Empty();
    for (int i = 0; i < items.Count(); ++i) {
        QGROUP_ITEM* it = items.At(i);
        it->offset = it->slope = Empty();
        it->weight = Sane(it->weight);
        it->lowScore = Sane(it->lowScore);
        it->highScore = Sane(it->highScore);
        const bool missing = IsEmpty(it->weight) || IsEmpty(it->lowScore) || IsEmpty(it->highScore);
        const double valueRange = double(it->highValue) - it->lowValue;
        const double scoreRange = missing ? 0 : double(it->highScore) - it->lowScore;
        const bool noValues = IsEmpty(it->lowValue) || IsEmpty(it->highValue);
        // An item without a usable value range cannot be stretched. It is accepted only if its two
        // end scores are equal, and then it gives that score for any value, with slope 0.
        const bool flat = noValues || std::fabs(valueRange) < 1e-15;
        // Modes 0 and 2 insist on complete items with one ordered answer, since the slope needs a
        // single value on a line.
        if (mode != 1 && ((it->flags & (QGI_UNORDERED | QGI_MULTI)) || missing ||
                          (flat && std::fabs(scoreRange) >= 1e-15)))
            return QG_LETTER_WEIGHTS;
        if (missing) continue;
        g->totalWeight += it->weight;
        // Maps the value range onto the end scores. Values 1 to 5 scored 0 to 100 give slope 25
        // and offset -25, so an answer of 3 scores 50. A high score below the low one gives a
        // negative slope, which is how an item is reversed.
        const double slope = flat ? 0.0 : scoreRange / valueRange;
        it->slope = float(slope);
        it->offset = float(it->lowScore - slope * (noValues ? 0.0 : double(it->lowValue)));
    }
    // Mode 1 stops at the items: weights or scores may still be missing, so the group's own slope
    // and offset stay empty.
    if (mode == 1) return 0;
    float total = 0, L = 0, H = 0;
    if (!QGroup_GetWeightedRange(g, editor, &total, &L, &H) || IsEmpty(g->targetLow) ||
        IsEmpty(g->targetHigh))
        return QG_LETTER_WEIGHTS;
    const double span = double(H) - L;
    const double target = double(g->targetHigh) - g->targetLow;
    double slope = 0;
    // When all attainable means coincide, only a target of a single point can be met. The slope
    // stays 0 and the offset becomes that point.
    if (std::fabs(span) < 1e-15) {
        if (std::fabs(target) >= 1e-15) return QG_LETTER_WEIGHTS;
    } else {
        slope = target / span;
    }
    // Takes the weighted mean to the target range. Means from 20 to 100 with a target of 1 to 5
    // give slope 0.05 and offset 0, so a mean of 60 becomes 3.
    g->slope = float(slope);
    g->offset = float(g->targetLow - slope * L);
    if (range) {
        range->rawLow = g->targetLow;
        range->rawHigh = g->targetHigh;
    }
    return 0;
}

// One item's positions, flags and value range. 0 or a letter.
int RefreshItem(QGROUP* g, QGROUP_ITEM* it, int index, const Items& items, int self, int mode,
                bool* ordered) {
    MORVELL_UTIL* u = U();
    // Clears bits 2 to 15, the position count among them, and keeps bits 0 and 1 and the upper
    // half. Flags from an earlier refresh would otherwise pile up.
    it->flags &= ~0xFFFCu;
    it->lowValue = it->highValue = Empty();
    if (!it->item) {
        if (mode == 0) return QG_LETTER_MISSING;
        it->flags |= QGI_REFERS_NOTHING;
    }
    // Previews mark the single item that leads back and carry on. In mode 0 the whole group was
    // tested before any item was refreshed, so this is not repeated.
    if (mode != 0 && it->item && FindLoopFrom(List(), self, items, index + 1))
        it->flags |= QGI_LOOPS_BACK;
    const int q = ItemRef_QstNum(it->item);
    const int gn = ItemRef_GroupNum(it->item);
    const SCALE_RCD* sc = gn ? nullptr : QstScale(q);
    QGROUP* sub = gn ? QGroup_Get(List(), gn) : nullptr;
    // This call also refreshes the subgroup, so its count and range can be read below. A group
    // that is not found yields a letter as well and ends here; in a preview an item that loops
    // back may go on without one.
    if (gn && QGroup_GetValueKind(sub) != 0) {
        if (mode == 0 || !(it->flags & QGI_LOOPS_BACK)) return QG_LETTER_ITEM_GROUP;
    }
    if (it->rescale) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), it->rescale);
        SetPositions(it, r ? Rescale_GetOutputCount(r) : 0);
        if (r && q && sc && Rescale_FitsScale(r, QstScaleNumber(q)) == 1) {
            if (Rescale_GetOutputCount(r) == 0) it->flags |= QGI_NO_POSITIONS;
            // Unlike CollectPositions, which takes only kind 0 as unordered, this test includes
            // kind 1 too.
            if (Rescale_ValueKind(r) <= 1) it->flags |= QGI_UNORDERED;
            if (Rescale_IsMultiAnswer(r, q)) it->flags |= QGI_MULTI;
            Rescale_GetValueRange(r, &it->lowValue, &it->highValue);
        } else if (!gn) {
            if (mode == 0) return QG_LETTER_RESCALE;
            it->flags |= QGI_RESCALE_MISFIT;
        }
    } else if (sc) {
        const int n = Scale_GetAnsPosCount(sc);
        SetPositions(it, n);
        if (n == 0) it->flags |= QGI_NO_POSITIONS;
        const int k = Scale_Kind(sc);
        if (!(k == SC_NUMBERS || k == SC_RATING || k == SC_RANK ||
              (k == SC_CHECKBOX && Scale_BoxOrder(sc) != 0)))
            it->flags |= QGI_UNORDERED;
        if (Scale_IsMulti(sc) || (k == SC_WRITTEN && (sc->flags & 0x100))) it->flags |= QGI_MULTI;
        Scale_GetStatValueRange(sc, &it->lowValue, &it->highValue);
    } else if (sub) {
        const int n = QGroup_GetOutputCount(sub);
        SetPositions(it, n);
        if (n == 0) it->flags |= QGI_NO_POSITIONS;
        // A subgroup counts as ordered only when its outputs have values, since these are what the
        // outer group would average.
        if (!QGroup_HasOutputValues(sub)) it->flags |= QGI_UNORDERED;
        QGroup_GetOutputRange(sub, &it->lowValue, &it->highValue);
    }
    // Several calls above can leave an error pending. Nothing is concluded about the shared scale
    // then, and the caller checks the error itself.
    if (Pending(u)) return 0;
    // The shared scale: the first item's, kept while every later item is a
    // question on a scale of the same make.
    if (index == 0) {
        if (sc && !it->rescale) {
            g->sharedScale = int16_t(QstScaleNumber(q));
            const int k = Scale_Kind(sc);
            // Provisional: if a later item breaks the shared scale, QGroup_Refresh clears this bit
            // and the one for Other again.
            if (Scale_HasNa(sc) && (k == SC_RATING || k == SC_CHECKBOX || k == SC_RANK))
                g->computed |= QG_C_NA_BOX;
            if (Scale_HasOther(sc)) g->computed |= QG_C_OTHER_BOX;
            const int order = Scale_BoxOrder(sc);
            if ((k == SC_RATING && (sc->rankFlags & 1)) ||
                (k == SC_CHECKBOX && (order == 1 || order == 2) &&
                 (sc->boxes->flags & kBoxFirstBest)))
                g->options |= QG_DIRECTION;
        }
    } else if (g->sharedScale) {
        const SCALE_RCD* s0 = ScaleRecord(g->sharedScale);
        const int k = Scale_Kind(sc);
        bool same = sc && !it->rescale && s0 && k == Scale_Kind(s0) &&
                    Scale_HasNa(sc) == Scale_HasNa(s0) && Scale_HasOther(sc) == Scale_HasOther(s0);
        // Two rating scales match by their limits, so 1 to 5 under two scale numbers is still
        // shared. Checkbox and rank scales must be the very same scale, as their box texts matter.
        if (same && k == SC_RATING) same = sc->rateMin == s0->rateMin && sc->rateMax == s0->rateMax;
        if (same && (k == SC_CHECKBOX || k == SC_RANK)) same = QstScaleNumber(q) == g->sharedScale;
        if (!same) g->sharedScale = 0;
    }
    // A single unordered item is enough to keep a QG_KIND_SCALES group from having output values.
    if (it->flags & QGI_UNORDERED) *ordered = false;
    // Points belong to QG_KIND_POINTS alone. Previews leave them in place, and only a mode 0
    // refresh drops them.
    if (mode == 0 && QGroup_Kind(g) != QG_KIND_POINTS && it->points)
        it->points = FreeBlk(u, it->points);
    return 0;
}

// The walk output p of an item's walk as the item's position: scale order
// for a question without rescale (the walk puts Other before n/a), else p.
int ItemPosition(const VAL_WALK* w, int p) {
    if (p <= 0 || w->group || w->rescale || !w->scale) return p;
    // n/a, when present, is the last input and Other stands just before it. With 5 inputs and both
    // boxes, input 5 becomes 0xFFFD and input 4 becomes 0xFFFE; ScalePosition turns these codes
    // into places on the scale.
    const int na = (w->flags & VW_NA_BOX) ? 1 : 0;
    for (int i = 1; i <= w->inputs; ++i) {
        if (ValWalk_PosOutput(w, i) != p) continue;
        if (na && i == w->inputs) return 0xFFFD;
        if ((w->flags & VW_OTHER_BOX) && i == w->inputs - na) return 0xFFFE;
        return i;
    }
    return p;
}

// The scale position of a special code for an item's scale.
int ScalePosition(const SCALE_RCD* sc, int p) {
    // On the scale n/a follows the boxes and Other comes after it, the reverse of the walk. With 3
    // boxes n/a is position 4 and Other 5, or 4 where there is no n/a.
    if (p == 0xFFFD) return Scale_GetBoxCount(sc) + 1;
    if (p == 0xFFFE) return Scale_GetBoxCount(sc) + 1 + (Scale_HasNa(sc) ? 1 : 0);
    return p;
}

// A walk of one item for scoring: the written Other answers of a checkbox
// scale are not broken out.
int BeginItemWalk(VAL_WALK* w, const QGROUP_ITEM* it, int rescale) {
    BIN_SORT bins{};
    bins.binFlags = 1;
    return ValWalk_Begin(w, &it->item, rescale, 1, &bins, 0, 0);
}

// A legend's start: the buffer cleared; false after a report (no buffer,
// no record) or with an error pending.
bool LegendStart(char* out, const void* record, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (!out) return Fail(u, src, 0xD001), false;
    // Cleared before the checks, so a caller whose request is refused still holds an empty string.
    // The buffer must have room for three characters.
    out[0] = out[1] = out[2] = 0;
    if (Refuse(u, src)) return false;
    if (!record) return Fail(u, src, 0xD003), false;
    return true;
}

bool Refreshed(QGROUP* g) {
    // True means only that no error is pending. The group may still have ended with a letter, so
    // callers that need a usable group must look at g->letter as well.
    if (!(g->options & QG_REFRESHED)) QGroup_Refresh(g, nullptr, nullptr, 0);
    return !Pending(U());
}

} // namespace

// ---- the refresh ----

int QGroup_Refresh(QGROUP* g, QGRP_ITEM_EDIT* editor, QGRP_BIN_EDIT* range, int mode) {
    // Mode 0 is the final refresh and keeps its result; modes 1 and 2 preview an editor's items, 1
    // leniently and 2 with the strict checks on points and weights. The steps run in a fixed
    // order: reset, loop test, single items, then the work for the group's kind. The result is 0
    // or a letter; 0 with an error pending means the refresh was broken off.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRefresh)) return 0;
    if (!g) return Fail(u, kSrcRefresh, 0xD003), 0;
    if (mode < 0 || mode > 2 || (mode != 0 && !editor)) return Fail(u, kSrcRefresh, 0xD005), 0;
    // The stored letter answers repeated calls. An editor or another mode forces the work to be
    // done again.
    if (mode == 0 && !editor && (g->options & QG_REFRESHED)) return g->letter;
    g->sharedScale = 0;
    g->letter = 0;
    g->computed &=
        ~(QG_C_OWN_POSITIONS | QG_C_UNORDERED | QG_C_NA_BOX | QG_C_OTHER_BOX | QG_C_STATS);
    g->options &= ~QG_DIRECTION;
    g->totalWeight = 0;
    if (range) range->rawLow = range->rawHigh = Empty();
    // Done before the first exit with a letter, so a group that fails does not keep outputs from
    // its former items.
    if (QGroup_Kind(g) == QG_KIND_SCALES) FreeOutputs(u, g);
    const Items items{g, editor};
    const int self = editor ? editor->group : QGroup_NumberOf(List(), g);
    bool ordered = true;
    if (items.Count() == 0) return Finish(g, QG_LETTER_MISSING);
    int deepest = 0;
    // Has to come before the items are refreshed. The refreshed bit is set only at the end, so two
    // groups that contain each other would keep refreshing one another.
    if (mode == 0 && FindLoopFrom(List(), self, items, 0, &deepest))
        return Finish(g, QG_LETTER_LOOP);
    // Groups nest in refreshes and form scores: a nesting deeper than any
    // report needs is refused rather than walked.
    if (deepest > kMaxNesting) return Finish(g, QG_LETTER_ITEM_GROUP);
    for (int i = 0; i < items.Count(); ++i) {
        if (int letter = RefreshItem(g, items.At(i), i, items, self, mode, &ordered))
            return Finish(g, letter);
        if (Pending(u)) return Leave(u, kSrcRefresh), 0;
    }
    // The two box bits describe the shared scale and mean nothing without one. MapOutput would
    // otherwise reserve outputs for n/a and Other.
    if (!g->sharedScale) g->computed &= ~(QG_C_NA_BOX | QG_C_OTHER_BOX);
    int letter = 0;
    switch (QGroup_Kind(g)) {
    case QG_KIND_SCALES: {
        FreeOutputs(u, g);
        // Such a group takes its outputs from its items, so bins and a minimum of answered items
        // do not apply.
        g->options &= ~(QG_BINS | QG_MIN_ANSWERED);
        Outputs o;
        letter = CollectPositions(g, items, &o);
        // With an editor the positions are only checked; the group itself receives no outputs.
        if (!letter && !editor) TakeOutputs(u, g, o);
        // Averages need both an order in every item and one set of values that all items share.
        if (!letter && ordered && g->values) g->computed |= QG_C_STATS;
        break;
    }
    case QG_KIND_POINTS: {
        double lo = 0, hi = 0;
        letter = RefreshPoints(u, g, items, editor, mode, &lo, &hi);
        if (range) {
            range->rawLow = float(lo);
            range->rawHigh = float(hi);
        }
        break;
    }
    case QG_KIND_WEIGHTED:
        letter = RefreshWeights(g, items, editor, mode, range);
        break;
    case QG_KIND_SHEET:
        letter = QG_LETTER_SPREADSHEET;
        break;
    default:
        Fail(u, kSrcRefresh, 0xD011);
        return 0;
    }
    if (Pending(u)) return Leave(u, kSrcRefresh), 0;
    if (letter) return Finish(g, letter);
    const int kind = QGroup_Kind(g);
    if ((kind == QG_KIND_POINTS || kind == QG_KIND_WEIGHTED) && (g->options & QG_BINS)) {
        // Numbered bins have values by definition, while rule 3 needs the stored list.
        const int bv = BinValues(g);
        if (bv == 1 || bv == 2 || (bv == 3 && g->values)) g->computed |= QG_C_STATS;
    }
    // Reached only when everything else is in order, so a more specific letter takes precedence. A
    // preview that gets this far clears the mark, and a later mode 0 refresh can then succeed.
    if (mode == 0 && (g->options & QG_CONVERTED)) return Finish(g, QG_LETTER_CONVERTED);
    if (mode != 0) g->options &= ~QG_CONVERTED;
    return Finish(g, 0);
}

int QGroup_GetValueKind(QGROUP* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcValueKind)) return 0;
    // No group counts as unusable. After an error the result is 0, the same as for a good group,
    // so callers have to check for a pending error too.
    if (!g) return QG_LETTER_POSITIONS;
    if (!Refreshed(g)) return Leave(u, kSrcValueKind), 0;
    return g->letter;
}

int QGroup_FindLoop(const QGROUP_LIST* list, int n, const QGRP_ITEM_EDIT* editor, int k) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoop)) return 0;
    const QGROUP* g = QGroup_Get(list, n);
    if (!g || k < 0) return 0;
    // k picks one item, counted from 1, and 0 walks them all. Group n must exist in the list even
    // when the items come from an editor.
    return FindLoopFrom(list, n, Items{g, editor}, k);
}

int QGroup_GetWeightedRange(const QGROUP* g, const QGRP_ITEM_EDIT* editor, float* total, float* low,
                            float* high) {
    if (total) *total = Empty();
    if (low) *low = Empty();
    if (high) *high = Empty();
    if (!g) return 0;
    const Items items{g, editor};
    double W = 0, lo = 0, hi = 0;
    bool ends = true;
    for (int i = 0; i < items.Count(); ++i) {
        const QGROUP_ITEM* it = items.At(i);
        // One missing weight makes the total meaningless, so all three results stay empty. Missing
        // end scores, in contrast, still let the total through.
        if (IsEmpty(it->weight)) return 0;
        W += it->weight;
        if (IsEmpty(it->lowScore) || IsEmpty(it->highScore)) {
            ends = false;
            continue;
        }
        // The lower and higher score are chosen per item, so reversed items widen the range
        // correctly. Scores 0 to 10 at weight 1 and 20 to 40 at weight 3 give means from 15 to
        // 32.5.
        lo += double(it->weight) * std::min(it->lowScore, it->highScore);
        hi += double(it->weight) * std::max(it->lowScore, it->highScore);
    }
    if (total) *total = float(W);
    // Without weight there is no mean to take.
    if (!ends || !(W > 1e-5)) return 0;
    if (low) *low = float(lo / W);
    if (high) *high = float(hi / W);
    return 1;
}

// ---- accessors ----

int QGroup_GetOutputCount(QGROUP* g) {
    if (!g || !Refreshed(g)) return 0;
    const int n = PACKEDSTR::Count(g->labels);
    // Entry 0 of the labels stands for "no answer" and is not counted: 6 labels mean 5 outputs.
    return n > 0 ? n - 1 : 0;
}

int QGroup_MapOutput(QGROUP* g, int output) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMapOutput)) return 0;
    if (!g) return Fail(u, kSrcMapOutput, 0xD003), 0;
    if (!Refreshed(g)) return Leave(u, kSrcMapOutput), 0;
    const int d = PACKEDSTR::Count(g->labels);
    const bool other = g->computed & QG_C_OTHER_BOX, na = g->computed & QG_C_NA_BOX;
    // 0xFFFF stands for no output and maps to entry 0.
    if (output == 0xFFFF) return 0;
    // The shared scale's order: the boxes, n/a, then Other last.
    if (output == 0xFFFE && other) return d - 1;
    // With 7 labels and both boxes, Other is output 6 and n/a output 5; without Other n/a moves up
    // to 6. A special code for a box that the group lacks falls through to the range check.
    if (output == 0xFFFD && na) return d - 1 - (other ? 1 : 0);
    if (output >= 0 && output <= d - 1) return output;
    return Fail(u, kSrcMapOutput, 0xD005), 0;
}

const char* QGroup_GetOutputLabel(QGROUP* g, int output) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOutLabel)) return nullptr;
    if (!g) return Fail(u, kSrcOutLabel, 0xD003), nullptr;
    const int i = QGroup_MapOutput(g, output);
    if (Pending(u)) return Leave(u, kSrcOutLabel), nullptr;
    // The count is checked again because code 0xFFFF maps to entry 0 even when the group has no
    // labels.
    return i < PACKEDSTR::Count(g->labels) ? PACKEDSTR::GetStr(g->labels, i) : nullptr;
}

void QGroup_GetOutputCode(QGROUP* g, int output, char* out) {
    MORVELL_UTIL* u = U();
    if (!LegendStart(out, g, kSrcOutLegend) || !Refreshed(g)) return;
    // Without stored legends the output is passed on unmapped, as the default legend is made from
    // the caller's own number.
    const int i = g->legends ? QGroup_MapOutput(g, output) : output;
    if (Pending(u)) return;
    // Legends are stored as pairs of characters without a terminator: output 3 uses bytes 6 and 7.
    // LegendStart has already cleared the third character.
    if (g->legends && 2L * i + 1 < Size(u, g->legends)) {
        out[0] = g->legends[2 * i];
        out[1] = g->legends[2 * i + 1];
        return;
    }
    Scale_MakeDefLegend(output, nullptr, out);
}

float QGroup_GetOutputValue(QGROUP* g, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOutValue)) return Empty();
    if (!g) return Fail(u, kSrcOutValue, 0xD003), Empty();
    if (n < 0) return Fail(u, kSrcOutValue, 0xD005), Empty();
    if (!Refreshed(g)) return Empty();
    const bool bins = g->options & QG_BINS;
    const int bv = BinValues(g);
    if (bins && bv == 1) return n == 0 ? Empty() : float(n);
    // Counts from the far end: with 5 outputs, output 1 is worth 5 and output 5 is worth 1.
    if (bins && bv == 2) return n == 0 ? Empty() : float(QGroup_GetOutputCount(g) - n + 1);
    if (QGroup_Kind(g) == QG_KIND_SCALES || (bins && bv == 3)) {
        const int i = QGroup_MapOutput(g, n);
        if (Pending(u)) return Leave(u, kSrcOutValue), Empty();
        // The list may be missing or shorter than the labels, so the block's size decides whether
        // the entry exists.
        return g->values && 4L * (i + 1) <= Size(u, g->values) ? g->values[i] : Empty();
    }
    return Empty();
}

int QGroup_GetOutputRange(QGROUP* g, float* low, float* high) {
    MORVELL_UTIL* u = U();
    if (low) *low = Empty();
    if (high) *high = Empty();
    if (Refuse(u, kSrcOutRange)) return 0;
    if (!g) return Fail(u, kSrcOutRange, 0xD003), 0;
    if (!Refreshed(g)) return 0;
    const bool bins = g->options & QG_BINS;
    const int bv = BinValues(g);
    const int n = QGroup_GetOutputCount(g);
    if ((QGroup_Kind(g) == QG_KIND_SCALES || (bins && bv == 3)) && g->values) {
        float lo = 1e38f, hi = -1e38f;
        // Includes entry 0, the value for "no answer", as far as the block reaches.
        const int count = std::min<int>(n + 1, int(Size(u, g->values) / 4));
        bool any = false;
        for (int i = 0; i < count; ++i) {
            const float v = g->values[i];
            if (IsEmpty(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = true;
        }
        // Keeps the starting bounds of 1e38 from leaving the function when all entries are empty.
        if (!any) return 0;
        if (low) *low = lo;
        if (high) *high = hi;
        return 1;
    }
    if (bins && (bv == 1 || bv == 2)) {
        // Both numbering directions cover the same range, from 1 to the number of outputs.
        if (low) *low = 1;
        if (high) *high = float(n);
        return 1;
    }
    return 0;
}

int QGroup_GetScale(QGROUP* g) {
    return g && Refreshed(g) ? g->sharedScale : 0;
}
int QGroup_IsItemBased(QGROUP* g) {
    return g && Refreshed(g) && (g->computed & QG_C_OWN_POSITIONS) ? 1 : 0;
}
int QGroup_HasUnorderedItems(QGROUP* g) {
    return g && Refreshed(g) && (g->computed & QG_C_UNORDERED) ? 1 : 0;
}
int QGroup_HasOutputValues(QGROUP* g) {
    // Like its neighbours, it answers 0 both for "no" and for a failed refresh, so only a pending
    // error tells them apart.
    return g && Refreshed(g) && (g->computed & QG_C_STATS) ? 1 : 0;
}
int QGroup_HasScaleDirFlag(QGROUP* g) {
    return g && Refreshed(g) && (g->options & QG_DIRECTION) ? 1 : 0;
}
int QGroup_HasRankScale(QGROUP* g) {
    if (!g || !Refreshed(g) || !g->sharedScale) return 0;
    return Scale_Kind(ScaleRecord(g->sharedScale)) == SC_RANK ? 1 : 0;
}
int QGroup_IsNumeric(QGROUP* g) {
    if (QGroup_HasOutputValues(g)) return 1;
    const int k = QGroup_Kind(g);
    // Without bins such a group yields the score itself, which is a number although there are no
    // outputs to hold values.
    return (k == QG_KIND_POINTS || k == QG_KIND_WEIGHTED) && !(g->options & QG_BINS) ? 1 : 0;
}

QGROUP_ITEM* QGroup_GetEditItem(QGROUP* g, int n, QGRP_ITEM_EDIT* editor) {
    // Items are numbered from 1. With an editor the stored group is not consulted at all, not even
    // for a number the editor lacks.
    if (editor) return n >= 1 && n <= editor->count ? &editor->entries[n - 1].item : nullptr;
    return QGroup_GetItem(g, n);
}

const char* QGroup_GetItemText(QGROUP* g, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemText)) return nullptr;
    const QGROUP_ITEM* it = QGroup_GetItem(g, n);
    if (!it) return Fail(u, kSrcItemText, 0xD003), nullptr;
    return QGroupItem_GetText(it, 0);
}

void QGroup_GetItemLegend(QGROUP* g, int n, char* out, QGRP_ITEM_EDIT* editor) {
    MORVELL_UTIL* u = U();
    if (!out) {
        Fail(u, kSrcItemLegend, 0xD001);
        return;
    }
    // Stands as the answer for each early return below, so callers with a buffer always get a
    // printable text.
    std::memcpy(out, "na", 3);
    if (Refuse(u, kSrcItemLegend) || !g) return;
    const QGROUP_ITEM* it = QGroup_GetEditItem(g, n, editor);
    if (!it) return;
    if (g->options & QG_TYPED_LEGENDS) {
        out[0] = it->legend[0];
        // A blank first character ends the legend, so a leftover second one is not copied.
        out[1] = it->legend[0] ? it->legend[1] : 0;
        out[2] = 0;
        return;
    }
    Scale_MakeDefLegend(n, nullptr, out);
}

const char* QGroupItem_GetPosLabel(const QGROUP_ITEM* i, int p) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPosLabel)) return nullptr;
    if (!i) return Fail(u, kSrcPosLabel, 0xD003), nullptr;
    // Group items are settled first, so a rescale number on one has no effect on its label. The
    // legend and value lookups keep the same order and must agree with this one.
    if (int gn = ItemRef_GroupNum(i->item)) return QGroup_GetOutputLabel(QGroup_Get(List(), gn), p);
    if (i->rescale) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), i->rescale);
        if (!r || !r->labels || p < 0 || p >= PACKEDSTR::Count(r->labels)) return nullptr;
        return PACKEDSTR::GetStr(r->labels, p);
    }
    const SCALE_RCD* sc = QstScale(ItemRef_QstNum(i->item));
    if (!sc) return nullptr;
    if (Scale_Kind(sc) == SC_RATING) {
        // Position 1 is the lowest rating: on a scale from 0 to 10 it reads "Rated 0". Positions
        // outside the steps, 0 included, get the n/a label.
        if (p >= 1 && p <= RatingSteps(sc)) {
            std::snprintf(gRated, sizeof gRated, "Rated %d", sc->rateMin + p - 1);
            return gRated;
        }
        return Scale_GetNaLabel(sc, nullptr);
    }
    return Scale_GetBoxLabel(sc, ScalePosition(sc, p), 0, nullptr);
}

void QGroupItem_GetPosLegend(const QGROUP_ITEM* i, int p, char* out) {
    if (!LegendStart(out, i, kSrcItemLegendPos)) return;
    if (int gn = ItemRef_GroupNum(i->item)) {
        QGroup_GetOutputCode(QGroup_Get(List(), gn), p, out);
        return;
    }
    if (i->rescale) {
        Rescale_GetOutputLegend(Rescale_Get(Rescale_ProjectList(), i->rescale), p, out);
        return;
    }
    const SCALE_RCD* sc = QstScale(ItemRef_QstNum(i->item));
    Scale_GetPosLegend(sc, sc ? ScalePosition(sc, p) : p, out);
}

float QGroupItem_GetPosValue(const QGROUP_ITEM* i, int p) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPosValue)) return Empty();
    if (!i) return Fail(u, kSrcPosValue, 0xD003), Empty();
    if (p < 0) return Fail(u, kSrcPosValue, 0xD005), Empty();
    if (int gn = ItemRef_GroupNum(i->item)) return QGroup_GetOutputValue(QGroup_Get(List(), gn), p);
    if (i->rescale)
        return Rescale_GetOutputValue(Rescale_Get(Rescale_ProjectList(), i->rescale), p);
    const SCALE_RCD* sc = QstScale(ItemRef_QstNum(i->item));
    if (Scale_Kind(sc) == SC_RATING)
        return p >= 1 && p <= RatingSteps(sc) ? float(sc->rateMin + p - 1) : Empty();
    return Scale_GetBoxValue(sc, ScalePosition(sc, p));
}

// ---- scoring one form ----

int QGroup_ScoreItemsForm(QGROUP* g, int r, int form, float* mean, QGROUP_SHARE** shares) {
    // Returns 0 for a tallied form, -1 when the form has nothing to count, or a letter or the
    // walk's code. A block allocated into *shares belongs to the caller, who can pass it in again
    // for the next form.
    MORVELL_UTIL* u = U();
    if (mean) *mean = Empty();
    if (Refuse(u, kSrcItemsTally)) return 0;
    if (!g) return Fail(u, kSrcItemsTally, 0xD003), 0;
    if (form < 1 || form > Ans_GetFormCount() || QGroup_Kind(g) != QG_KIND_SCALES)
        return Fail(u, kSrcItemsTally, 0xD005), 0;
    if (!shares) return Fail(u, kSrcItemsTally, 0xD002), 0;
    if (!Refreshed(g)) return Leave(u, kSrcItemsTally), 0;
    if (g->letter) return g->letter;
    int n = 0;
    const RESCALE* rs = nullptr;
    if (r) {
        rs = Rescale_Get(Rescale_ProjectList(), r);
        // One rescale for the whole group makes sense only if all items are on the same scale, so
        // a shared scale is required.
        if (!g->sharedScale || !rs || Rescale_FitsScale(rs, g->sharedScale) != 1)
            return QG_LETTER_RESCALE;
        n = Rescale_GetOutputCount(rs);
    } else if (g->computed & QG_C_OWN_POSITIONS) {
        n = QGroup_GetOutputCount(g);
    }
    if (!*shares) {
        *shares = AllocBlk<QGROUP_SHARE>(u, long(sizeof(QGROUP_SHARE)) * (n + 1));
        if (!*shares) return Leave(u, kSrcItemsTally), 0;
    } else if (Size(u, *shares) < long(sizeof(QGROUP_SHARE)) * (n + 1)) {
        return Fail(u, kSrcItemsTally, 0xD005), 0;
    }
    QGROUP_SHARE* s = *shares;
    // Zeroed each time because the shares are summed up. One entry more than the outputs is
    // cleared and stays zero.
    if (n) std::memset(static_cast<void*>(s), 0, sizeof(QGROUP_SHARE) * size_t(n + 1));
    const bool values = g->computed & QG_C_STATS;
    int answered = 0, valued = 0;
    double sum = 0;
    bool lastPositional = false, anyValue = false;
    VAL_WALK w;
    for (int i = 0; i < g->itemCount; ++i) {
        const QGROUP_ITEM* it = &g->items[i];
        // The caller's rescale overrides the item's own for this tally.
        int rc = BeginItemWalk(&w, it, r ? r : it->rescale);
        if (!rc && !Pending(u)) rc = ValWalk_LoadForm(&w, form);
        bool itemAnswered = false, itemValued = false;
        while (!rc && !Pending(u)) {
            int p = 0;
            float share = 1;
            // A position of 0 or less means that the item has no answer to count.
            if ((rc = ValWalk_Next(&w, &p, &share)) || p <= 0) break;
            itemAnswered = true;
            if (n) {
                // The item's position in its scale's order is the group's
                // output (the items share their positions).
                const int o =
                    w.rescale || w.group ? p : ScalePosition(w.scale, ItemPosition(&w, p));
                if (o >= 1 && o <= n) {
                    // Output 1 is kept in entry 0. Only outputs that were chosen get their number
                    // filled in, so an untouched entry still has output 0.
                    s[o - 1].output = uint16_t(o);
                    s[o - 1].share += share;
                }
            }
            if (ValWalk_IsPositional(&w) && values && !IsEmpty(w.value)) {
                // A multiple answer adds each value by its share, so the item as a whole weighs no
                // more than its shares add up to.
                sum += double(w.value) * share;
                itemValued = true;
            }
        }
        lastPositional = ValWalk_IsPositional(&w) != 0;
        // Scales without positions give no value during the walk; their number is fetched once
        // after it.
        if (!rc && !Pending(u) && !lastPositional && values) {
            int empty = 1;
            const float v = ValWalk_GetNumber(&w, form, &empty);
            if (!empty) {
                sum += v;
                itemValued = true;
            }
        }
        {
            ErrAside aside;
            ValWalk_End(&w);
        }
        // Checked only after the walk has been ended, so a failed item does not leave its walk
        // open.
        if (Pending(u)) return Leave(u, kSrcItemsTally), 0;
        if (rc) return rc;
        answered += itemAnswered ? 1 : 0;
        valued += itemValued ? 1 : 0;
        anyValue = anyValue || itemValued;
    }
    // The mean is over items that gave a value, not over all items: values 4 and 2 with a third
    // item blank give 3.
    if (valued && mean) *mean = float(sum / valued);
    if (answered == 0 && (lastPositional || !anyValue)) return -1;
    // Turns the sums into parts of the answered items. Two items answered with outputs 2 and 3
    // give each 0.5; both on output 2 give it 1.
    for (int o = 0; o < n && answered; ++o)
        s[o].share /= float(answered);
    return 0;
}

int QGroup_ScoreForm(QGROUP* g, int form, float* score, int* bin) {
    MORVELL_UTIL* u = U();
    float result = Empty();
    int outBin = 0xFFFF;
    // Each exit goes through here, so score and bin are set even on failure, to empty and 0xFFFF
    // unless something was worked out.
    auto done = [&](int rc) {
        if (score) *score = result;
        if (bin) *bin = outBin;
        return rc;
    };
    if (Refuse(u, kSrcScore)) return done(0);
    if (!g) return Fail(u, kSrcScore, 0xD003), done(0);
    if (form < 1 || form > Ans_GetFormCount() || QGroup_Kind(g) == QG_KIND_SCALES)
        return Fail(u, kSrcScore, 0xD005), done(0);
    if (!Refreshed(g)) return Leave(u, kSrcScore), done(0);
    if (g->letter) return done(g->letter);
    const int kind = QGroup_Kind(g);
    // The weighted mean divides by this total, and the negated test turns away NaN as well.
    if (kind == QG_KIND_WEIGHTED && !(g->totalWeight >= 0.00001f))
        return Fail(u, kSrcScore, 0xD011), done(0);
    const int rule = MissingRule(g);
    const int minAnswered = MinAnswered(g);
    // Under rule 2 the divisor starts at 0 and grows with each answered item; otherwise it is the
    // full weight.
    double D = rule == 2 ? 0.0 : double(g->totalWeight);
    double S = 0;
    // Counts down from all items. With 10 items and a minimum of 8, the third blank one brings it
    // to 7 and stops the scoring.
    int answered = g->itemCount;
    bool scored = true;
    VAL_WALK w;
    for (int i = 0; i < g->itemCount && scored; ++i) {
        const QGROUP_ITEM* it = &g->items[i];
        int rc = BeginItemWalk(&w, it, it->rescale);
        if (!rc && !Pending(u)) rc = ValWalk_LoadForm(&w, form);
        while (!rc && !Pending(u)) {
            int p = 0;
            float s = 1;
            if ((rc = ValWalk_Next(&w, &p, &s)) || p == 0) break;
            if (p < 0 && --answered < minAnswered) {
                scored = false;
                break;
            }
            if (kind == QG_KIND_POINTS) {
                const int pos = p < 0 ? 0 : ItemPosition(&w, p);
                const SCALE_RCD* sc = w.scale;
                // Points are stored in the scale's order, so the codes for n/a and Other must be
                // turned into positions first. Rescaled and group items already use their output
                // number.
                const int at = sc && !w.rescale ? ScalePosition(sc, pos) : pos;
                const long have = Size(u, it->points) / 4;
                const float pt = at >= 0 && at < have ? it->points[at] : Empty();
                // A position without points adds nothing to the score but does not prevent one.
                if (!IsEmpty(pt)) S += double(s) * pt;
            } else {
                if (IsEmpty(it->offset) || IsEmpty(it->slope)) {
                    Fail(u, kSrcScore, 0xD011);
                    break;
                }
                const float v = p < 0 ? Empty() : w.value;
                if (IsEmpty(v)) {
                    if (rule == 0)
                        S += double(s) * it->weight * std::min(it->lowScore, it->highScore);
                    else if (rule == 1)
                        S += double(s) * it->weight * std::max(it->lowScore, it->highScore);
                } else {
                    // Turns the answer's value into the item's score before weighting, with the
                    // slope and offset that RefreshWeights prepared.
                    S += (double(v) * it->slope + it->offset) * s * it->weight;
                    if (rule == 2) D += it->weight;
                }
            }
            // An unanswered item is counted once; going on would lower the answered count again.
            if (p < 0) break;
        }
        {
            ErrAside aside;
            ValWalk_End(&w);
        }
        if (Pending(u)) return Leave(u, kSrcScore), done(0);
        if (rc) return done(rc);
    }
    // Also covers rule 2 with no answered item, where the divisor is still 0, and a sum that is
    // NaN or beyond 1e15.
    if (answered < minAnswered || (rule == 2 && kind == QG_KIND_WEIGHTED && D < 0.00001) ||
        !(S <= 1e15 && S >= -1e15))
        scored = false;
    // Points are a plain sum. A weighted score is the mean moved to the target range: mean 60 with
    // slope 0.05 and offset 0 gives 3.
    if (scored) result = float(kind == QG_KIND_POINTS ? S : (S / D) * g->slope + g->offset);
    const int d = PACKEDSTR::Count(g->labels);
    // More than two labels are needed: entry 0 for "no answer" and at least two bins, which one
    // edge separates.
    if ((g->options & QG_BINS) && g->binEdges && d > 2) {
        const int bv = BinValues(g);
        if (!scored) {
            if (bv == 3) {
                if (!g->values) return Fail(u, kSrcScore, 0xD011), done(0);
                // An unscored form can still report the value set for "no answer", although the
                // function returns -1.
                result = g->values[0];
            }
        } else {
            int k = 1;
            const long edges = std::min<long>(d - 2, Size(u, g->binEdges) / 4);
            // Edges must rise, and a score on an edge belongs to the bin above it. With edges 10,
            // 20 and 30 a score of 20 passes two of them and lands in bin 3.
            for (long e = 0; e < edges && result >= g->binEdges[e]; ++e)
                ++k;
            outBin = k;
            // With bins the score is replaced by the bin's value. For 5 labels and bin 3 that is 3
            // under rule 1 and 2 under rule 2, the same as QGroup_GetOutputValue gives.
            result = bv == 1   ? float(k)
                     : bv == 2 ? float(d - k)
                     : bv == 3 ? (g->values && 4L * (k + 1) <= Size(u, g->values) ? g->values[k]
                                                                                  : Empty())
                               : Empty();
        }
    }
    return done(scored ? 0 : -1);
}
