/*
 * Interprets answers by their scale record: it numbers the answer positions, gives their labels,
 * legends and statistical values, and clears, compares, sets and checks stored answers. Positions
 * run through the boxes first, then not-applicable, then Other, and the bits of a multi-answer
 * value follow the same order. A single answer is stored as its box number, with 253 for
 * not-applicable and 254 for Other, while the label walk uses 0xFFFD and 0xFFFE for these two. The
 * clearing and checking of multi-answer values rely on the byte size that Scale_SetAnsSize puts
 * into the record, so it must run after the boxes or their flags change.
 */
#include "questionnaire/scale.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "questionnaire/sc_err.h"

namespace {
constexpr uint16_t kSrcBoxCount = ScSrc(4, 1);
constexpr uint16_t kSrcPosCount = ScSrc(4, 2);
constexpr uint16_t kSrcNaLabel = ScSrc(4, 3);
constexpr uint16_t kSrcPosLabelCode = ScSrc(4, 5);
constexpr uint16_t kSrcInitLegends = ScSrc(4, 7);
constexpr uint16_t kSrcGetLegend = ScSrc(4, 8);
constexpr uint16_t kSrcClearAns = ScSrc(4, 0x10);
constexpr uint16_t kSrcAnsEmpty = ScSrc(4, 0x11);
constexpr uint16_t kSrcAnsEqual = ScSrc(4, 0x12);
constexpr uint16_t kSrcSetOther = ScSrc(4, 0x13);
constexpr uint16_t kSrcSetNa = ScSrc(4, 0x14);
constexpr uint16_t kSrcCheckAns = ScSrc(4, 0x15);

// The shared label buffer of Scale_GetPosLabelCode; valid until the next call.
char gPosLabel[2048];

// Three pairs of characters picked by offset in Scale_MakeDefLegend: 0 for no answer, 2 for Other,
// 4 for not-applicable.
const char kDefLegends[] = "naotxn";

bool Bit(const uint8_t* set, int i) {
    // Bits count from the lowest of each byte: bit 10 is byte 1, mask 4.
    return set[i / 8] & (1 << (i % 8));
}
void SetBit(uint8_t* set, int i, bool on) {
    if (on)
        set[i / 8] = static_cast<uint8_t>(set[i / 8] | (1 << (i % 8)));
    else
        set[i / 8] = static_cast<uint8_t>(set[i / 8] & ~(1 << (i % 8)));
}

// Bits of a multi-answer checkbox value: boxes, n/a, Other.
int MultiBits(const SCALE_RCD* s) {
    return s->boxCount + (Scale_HasNa(s) ? 1 : 0) + (Scale_HasOther(s) ? 1 : 0);
}
// Zero-based, so one below OtherPos: with 5 boxes and a not-applicable choice, Other is bit 6 but
// position 7.
int OtherBit(const SCALE_RCD* s) {
    return s->boxCount + (Scale_HasNa(s) ? 1 : 0);
}
int OtherPos(const SCALE_RCD* s) {
    return s->boxCount + 1 + (Scale_HasNa(s) ? 1 : 0);
}

// Box numbers start at 1. A missing bit set, or one too short to reach the box, means that the box
// can be answered.
bool CannotAnswer(const SCALE_RCD* s, int box) {
    const uint8_t* set = s->boxes ? s->boxes->noAnswer : nullptr;
    if (!set || box < 1) return false;
    int32_t bytes = ScUtil()->ShoSize(set);
    return (box - 1) / 8 < bytes && Bit(set, box - 1);
}

int RatingSteps(const SCALE_RCD* s) {
    // An end that is not set makes the count 0; otherwise both ends count, so 1 to 5 gives 5
    // steps.
    return s->rateMin == kScRatingEmpty || s->rateMax == kScRatingEmpty
               ? 0
               : s->rateMax - s->rateMin + 1;
}

void CopyLabel(const char* text) {
    ScUtil()->StrCpy(gPosLabel, text ? text : "", static_cast<int>(sizeof gPosLabel) - 1);
}

// Counts whole elements from the allocated size, so that readers are bounded by what the block
// holds and not by the box count.
int ArrayCount(const void* block, int size) {
    return block ? ScUtil()->ShoSize(block) / size : 0;
}
} // namespace

bool Scale_HasOther(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_CHECKBOX && s->boxes && (s->boxes->flags & kBoxOther);
}
bool Scale_IsMulti(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_CHECKBOX && s->boxes && (s->boxes->flags & kBoxMulti);
}
int Scale_BoxOrder(const SCALE_RCD* s) {
    // The order field sits one bit up in the flags. Scale_GetBoxValue shows its values: 1 rising,
    // 2 falling, 3 a value stored per box.
    return s && s->boxes ? static_cast<int>((s->boxes->flags & kBoxOrderMask) >> 1) : 0;
}

// ---- Positions and counts ----

int Scale_GetBoxCount(const SCALE_RCD* s) {
    if (ScErr_Pending()) return 0;
    if (!s) {
        ScErr_Report(kSrcBoxCount, MVERR_NULL_OBJECT);
        return 0;
    }
    switch (Scale_Kind(s)) {
    case SC_RATING:
        return RatingSteps(s);
    case SC_CHECKBOX:
        return s->boxCount;
    case SC_RANK:
        return Scale_RankCount(s);
    }
    return 0;
}

int Scale_GetAnsPosCount(const SCALE_RCD* s) {
    if (ScErr_Pending()) return 0;
    if (!s) {
        ScErr_Report(kSrcPosCount, MVERR_NULL_OBJECT);
        return 0;
    }
    int k = Scale_Kind(s);
    // Kinds without fixed positions give 0 and report no error.
    if (k != SC_RATING && k != SC_CHECKBOX && k != SC_RANK) return 0;
    return Scale_GetBoxCount(s) + (Scale_HasNa(s) ? 1 : 0) + (Scale_HasOther(s) ? 1 : 0);
}

int Scale_IsOtherPos(const SCALE_RCD* s, int n) {
    if (!Scale_HasOther(s)) return 0;
    // Accepts the stored byte, the label code and the position itself; with 3 boxes and a
    // not-applicable choice the position is 5.
    return n == 254 || n == 0xFFFE || n == OtherPos(s);
}

int Scale_IsNaPos(const SCALE_RCD* s, int n) {
    if (!Scale_HasNa(s)) return 0;
    if (n == 0xFFFD || n == 253) return 1;
    switch (Scale_Kind(s)) {
    case SC_RATING:
        // Accepts the number after the top rating as well as the number after the last position.
        // For a scale from 1 to 5 both are 6; for one from 0 to 10 they are 11 and 12.
        return n == s->rateMax + 1 || n == s->rateMax - s->rateMin + 2;
    case SC_CHECKBOX:
        return n == s->boxCount + 1;
    case SC_RANK:
        return n == Scale_RankCount(s) + 1;
    }
    return 0;
}

// ---- Labels ----

const char* Scale_GetNaLabel(const SCALE_RCD* s, const SC_ANS_LABELS* doc) {
    if (ScErr_Pending()) return nullptr;
    // The revision check once ended the program; a mismatch is reported and
    // the label is still given.
    if (MORVELL_UTIL::RevToInt("5.0A") != 5001) ScErr_Report(kSrcNaLabel, MVERR_DATA);
    int k = Scale_Kind(s);
    if (!Scale_HasNa(s) || (k != SC_RATING && k != SC_CHECKBOX && k != SC_RANK)) return nullptr;
    // A label from the document wins when it is not empty; otherwise the fixed text is used.
    if (doc && doc->na && doc->na[0]) return doc->na;
    return "N/A";
}

const char* Scale_GetBoxLabel(const SCALE_RCD* s, int n, int slot, const SC_ANS_LABELS* doc) {
    if (ScErr_Pending() || !s) return nullptr;
    int k = Scale_Kind(s);
    if (k == SC_CHECKBOX) {
        // Not-applicable and Other have to be recognised before the range check, because their
        // numbers lie above the box count and would come out as "No Answer".
        if (Scale_HasNa(s) && (n == 0xFFFD || n == 253 || n == s->boxCount + 1))
            return Scale_GetNaLabel(s, doc);
        // With a document its Other label is returned as it stands, without the fallback that the
        // not-applicable label has.
        if (Scale_IsOtherPos(s, n)) return doc ? doc->other : "Other";
        if (n < 1 || n > s->boxCount) return "No Answer";
        return Lang_GetLabel(s->boxes ? s->boxes->labels : nullptr, slot, n - 1, 0);
    }
    if (k == SC_RANK) {
        int r = Scale_RankCount(s);
        if (Scale_HasNa(s) && (n == 0xFFFD || n == 253 || n == r + 1))
            return Scale_GetNaLabel(s, doc);
        if (n < 1 || n > r) return "No Answer";
        return Lang_GetLabel(s->rankLabels, slot, n - 1, 0);
    }
    // Ratings have no stored box labels and end here with null; Scale_GetPosLabelCode words them
    // itself.
    return nullptr;
}

// Steps through the positions: prev is the code returned last, 0 to start, and the result is the
// next code, with its label in text. With 2 boxes, not-applicable and Other the walk gives 1, 2,
// 0xFFFD, 0xFFFE, 0xFFFF and then 0 for the end.
int Scale_GetPosLabelCode(const SCALE_RCD* s, int prev, int slot, const SC_ANS_LABELS* doc,
                          const char** text) {
    if (ScErr_Pending()) return 0;
    gPosLabel[0] = 0;
    // The emptied buffer is handed out before the arguments are checked, so text is a valid string
    // after a reported error too. When an error was already pending on entry, text is left
    // untouched.
    if (text) *text = gPosLabel;
    int k = Scale_Kind(s);
    if (prev < 0 || prev > 0xFFFF || !s || (k != SC_CHECKBOX && k != SC_RATING && k != SC_RANK)) {
        if (prev == 0xFFFF && s) return 0;
        ScErr_Report(kSrcPosLabelCode, MVERR_DATA);
        return 0;
    }
    if (prev == 0xFFFF) return 0;
    int count = Scale_GetBoxCount(s);
    int code;
    if (prev < count) {
        code = prev + 1;
        if (k == SC_RATING) {
            // Here prev is the zero-based step, so on a scale starting at 3 the first call gives
            // "Rated 3" with code 1.
            std::snprintf(gPosLabel, sizeof gPosLabel, "Rated %d", s->rateMin + prev);
        } else {
            const LANG_LABEL_SET* set = k == SC_RANK ? s->rankLabels
                                        : s->boxes   ? s->boxes->labels
                                                     : nullptr;
            CopyLabel(Lang_GetLabel(set, slot, prev, 0));
        }
        return code;
    }
    // The next three tests must stay in this order. A choice the scale lacks lets the same prev
    // fall through to the following test, so a scale with neither goes from its last box straight
    // to "No Answer".
    if (prev == count && Scale_HasNa(s)) {
        CopyLabel(Scale_GetNaLabel(s, doc));
        return 0xFFFD;
    }
    if ((prev == count || prev == 0xFFFD) && Scale_HasOther(s)) {
        CopyLabel("Other");
        return 0xFFFE;
    }
    if (prev == count || prev == 0xFFFD || (prev == 0xFFFE && k == SC_CHECKBOX)) {
        CopyLabel("No Answer");
        return 0xFFFF;
    }
    ScErr_Report(kSrcPosLabelCode, MVERR_DATA);
    return 0;
}

int Scale_GetPosLabel(const SCALE_RCD* s, int prev, int slot, const SC_ANS_LABELS* doc,
                      const char** text) {
    if (prev == 254)
        prev = 0xFFFE;
    else if (prev == 253)
        prev = 0xFFFD;
    // Runs the same walk with byte-sized codes, widened before the call and narrowed after it. The
    // "No Answer" step comes back as 0, so a loop ends there, and passing that 0 in again would
    // start over.
    int code = Scale_GetPosLabelCode(s, prev, slot, doc, text);
    return code == 0xFFFE ? 254 : code == 0xFFFD ? 253 : code == 0xFFFF ? 0 : code;
}

// ---- Legends ----

uint8_t* Scale_GetLegendBlock(const SCALE_RCD* s) {
    int k = Scale_Kind(s);
    if (k == SC_CHECKBOX) return s->boxes ? s->boxes->legends : nullptr;
    if (k == SC_RANK) return s->rankLegends;
    return nullptr;
}

void Scale_InitLegends(SCALE_RCD* s) {
    if (ScErr_Pending()) return;
    int k = Scale_Kind(s);
    if (k != SC_RANK && !(k == SC_CHECKBOX && s->boxes)) {
        ScErr_Report(kSrcInitLegends, MVERR_RANGE);
        return;
    }
    // Two characters for each box after a head of four: 5 boxes take 14 bytes.
    int size = 2 * (k == SC_RANK ? Scale_RankCount(s) : s->boxCount) + 4;
    uint8_t* block = Scale_GetLegendBlock(s);
    // The resize may move the block, so the new pointer goes back into the record before any check
    // that could return early.
    ScUtil()->ShoReSize(&block, size);
    if (k == SC_RANK)
        s->rankLegends = block;
    else
        s->boxes->legends = block;
    if (!block || ScErr_Pending()) return;
    // All box legends start out empty, and legends held before are lost.
    std::memset(block, 0, size);
    // The head starts with the no-answer legend. The second pair is Other for checkboxes and
    // not-applicable for ranks, which is how Scale_GetLegend reads it.
    std::memcpy(block, k == SC_CHECKBOX ? "naot" : "naxn", 4);
}

const char* Scale_GetLegend(const SCALE_RCD* s, int n) {
    if (ScErr_Pending()) return nullptr;
    int k = Scale_Kind(s);
    if (k != SC_CHECKBOX && k != SC_RANK) {
        ScErr_Report(kSrcGetLegend, MVERR_RANGE);
        return nullptr;
    }
    const uint8_t* block = Scale_GetLegendBlock(s);
    if (!block) return nullptr;
    int off;
    // A checkbox scale has no separate pair for not-applicable, so that position shares the
    // no-answer pair at offset 0.
    if (n == 0xFFFF || n == 0)
        off = 0;
    else if (k == SC_CHECKBOX && Scale_IsNaPos(s, n))
        off = 0;
    else if (k == SC_CHECKBOX && Scale_IsOtherPos(s, n))
        off = 2;
    else if (k == SC_RANK && Scale_IsNaPos(s, n))
        off = 2;
    else
        off = 2 * n + 2;
    // Box 1 sits at offset 4 and box 5 at 12, the last pair of a 14-byte block. A position beyond
    // the block is reported.
    if (off < 0 || off > ScUtil()->ShoSize(block) - 2) {
        ScErr_Report(kSrcGetLegend, MVERR_RANGE);
        return nullptr;
    }
    // The result points into the scale's own block at two characters without a closing zero, and a
    // later resize of the legends can make it stale.
    return reinterpret_cast<const char*>(block + off);
}

void Scale_MakeDefLegend(int n, const char* legends, char* out) {
    if (!out) return;
    out[0] = out[1] = out[2] = 0;
    if (n == 0 || n == 0xFFFF)
        std::memcpy(out, kDefLegends, 2);
    else if (n == 0xFFFE)
        std::memcpy(out, kDefLegends + 2, 2);
    else if (n == 0xFFFD)
        std::memcpy(out, kDefLegends + 4, 2);
    else if (legends) {
        // This array holds box pairs from its first byte, without the four-byte head of a stored
        // block, so box 1 is at offset 0 and n must be at least 1.
        out[0] = legends[2 * n - 2];
        out[1] = legends[2 * n - 1];
    } else if (n >= 1 && n <= 26) {
        out[0] = static_cast<char>('a' + n - 1);
    } else if (n > 26) {
        // From 27 on the letter moves to the second place and the first counts the rounds: 27 is
        // "0a", 53 is "1a", and 287 is "aa" once the digits are used up. After the capitals run
        // out at 1638, the legend is two dots.
        out[1] = static_cast<char>('a' + (n - 1) % 26);
        int d = (n - 1) / 26 - 1;
        if (d <= 9)
            out[0] = static_cast<char>('0' + d);
        else if (d <= 35)
            out[0] = static_cast<char>('a' + d - 10);
        else if (d <= 61)
            out[0] = static_cast<char>('A' + d - 36);
        else
            out[0] = out[1] = '.';
    }
}

void Scale_MakeNumLegend(char* out, int n, int terminate) {
    if (!out || n < 1 || n > kScMaxBoxes) return;
    if (n <= 9) {
        out[0] = static_cast<char>('0' + n);
        out[1] = 0;
        return;
    }
    if (n <= 99) {
        out[0] = static_cast<char>('0' + n / 10);
        out[1] = static_cast<char>('0' + n % 10);
    } else {
        // From 100 on, a capital stands for the tens: 100 is "A0" and 123 is "C3".
        out[0] = static_cast<char>('A' + n / 10 - 10);
        out[1] = static_cast<char>('0' + n % 10);
    }
    // Two-character legends are closed on request, which lets a caller write them into packed
    // pairs; the single-digit case fills both places by itself.
    if (terminate) out[2] = 0;
}

void Scale_GetPosLegend(const SCALE_RCD* s, int n, char* out) {
    if (!out) return;
    out[0] = out[1] = out[2] = 0;
    if (ScErr_Pending() || !s) return;
    if (n == 0xFFFF) n = 0;
    int k = Scale_Kind(s);
    // Once a scale has a legend block, the stored legend decides even when it is empty, and no
    // default takes its place.
    if ((k == SC_CHECKBOX || k == SC_RANK) && Scale_GetLegendBlock(s)) {
        const char* l = Scale_GetLegend(s, n);
        if (l) {
            out[0] = l[0];
            // The second character is taken over when there is a first, so an empty legend stays
            // fully empty.
            out[1] = l[0] ? l[1] : 0;
        }
        return;
    }
    if (n == 0)
        std::memcpy(out, "na", 2);
    else if (n == 0xFFFE)
        std::memcpy(out, "ot", 2);
    else if (n == 0xFFFD)
        std::memcpy(out, "xn", 2);
    else if (k == SC_CHECKBOX && n <= s->boxCount)
        Scale_MakeNumLegend(out, n, 1);
    else if (k == SC_RATING && s->rateMin > 10 && s->rateMax < 100) {
        // Ratings between 11 and 99 show their own value, which fits two characters: on a scale
        // from 20 to 40, position 3 gives 22. Other ranges get letters.
        std::snprintf(out, 3, "%d", s->rateMin + n - 1);
    } else
        Scale_MakeDefLegend(n, nullptr, out);
}

// ---- Statistical values ----

float Scale_GetBoxValue(const SCALE_RCD* s, int n) {
    float none = Scale_NoValue();
    if (!s) return none;
    int k = Scale_Kind(s);
    if (k == SC_CHECKBOX) {
        int nb = s->boxCount;
        // Other counts directly after the boxes here, even when the scale has a not-applicable
        // choice, since that choice carries no statistical value. This differs from the numbering
        // of OtherPos.
        if (n < 1 || n > nb + (Scale_HasOther(s) ? 1 : 0)) return none;
        switch (Scale_BoxOrder(s)) {
        case 1:
            return static_cast<float>(n);
        case 2:
            // Falling order mirrors the numbers: of 5 boxes, box 2 counts 4.
            return static_cast<float>(nb - n + 1);
        case 3: {
            const float* v = s->boxes->values;
            return v && n <= ArrayCount(v, 4) ? v[n - 1] : none;
        }
        }
        return none;
    }
    if (k == SC_RANK) {
        int r = Scale_RankCount(s);
        if (n < 1 || n > r) return none;
        if (s->rankValues) return n <= ArrayCount(s->rankValues, 4) ? s->rankValues[n - 1] : none;
        // Without stored values the first rank weighs most: of 4 ranks, rank 1 counts 4 and rank 4
        // counts 1.
        return static_cast<float>(r - n + 1);
    }
    return none;
}

int Scale_GetStatValueRange(const SCALE_RCD* s, float* low, float* high) {
    float lo = Scale_NoValue(), hi = Scale_NoValue();
    int result = 0;
    auto scan = [&](const float* v, int n) {
        // A block shorter than the box count is read up to its end.
        n = n < ArrayCount(v, 4) ? n : ArrayCount(v, 4);
        bool any = false;
        for (int i = 0; i < n; ++i) {
            if (Scale_IsNoValue(v[i])) continue;
            // The first usable entry sets both ends, so the no-value marker is not compared with
            // real values. If there is no usable entry, both ends keep the marker and the result
            // is 0.
            if (!any || v[i] < lo) lo = v[i];
            if (!any || v[i] > hi) hi = v[i];
            any = true;
        }
        return any ? 1 : 0;
    };
    int k = Scale_Kind(s);
    if (k == SC_RATING) {
        lo = s->rateMin;
        hi = s->rateMax;
        result = 1;
    } else if (k == SC_CHECKBOX) {
        int order = Scale_BoxOrder(s);
        if (order == 1 || order == 2) {
            lo = 1;
            hi = static_cast<float>(s->boxCount);
            result = 1;
        } else if (order == 3 && s->boxes->values) {
            result = scan(s->boxes->values, s->boxCount + (Scale_HasOther(s) ? 1 : 0));
        }
    } else if (k == SC_RANK) {
        if (s->rankValues)
            result = scan(s->rankValues, Scale_RankCount(s));
        else {
            lo = 1;
            hi = static_cast<float>(Scale_RankCount(s));
        }
    }
    if (low) *low = lo;
    if (high) *high = hi;
    return result;
}

// ---- Answer values ----

const char* Scale_WrittenText(const void* value) {
    const char* p = nullptr;
    // The answer storage holds a pointer to the text. It is copied out because the storage may not
    // be aligned for a pointer.
    if (value) std::memcpy(&p, value, sizeof p);
    return p;
}

void Scale_SetAnsSize(SCALE_RCD* s) {
    if (ScErr_Pending() || !s) return;
    int k = Scale_Kind(s);
    if (k == SC_CHECKBOX && s->boxes) {
        int order = Scale_BoxOrder(s);
        // In rising or falling order a scale can have neither Other nor several answers. The flags
        // go before the size is worked out, because Scale_IsMulti and MultiBits read them.
        if (order == 1 || order == 2) s->boxes->flags &= ~(kBoxOther | kBoxMulti);
    }
    int size = 0;
    switch (k) {
    case SC_WRITTEN:
    case SC_NUMBERS:
        size = 4;
        break;
    case SC_RATING:
        size = 2;
        break;
    case SC_CHECKBOX:
        // One bit per choice, rounded up to bytes: 6 boxes with not-applicable and Other make 8
        // bits and 1 byte, while 7 boxes make 9 bits and 2 bytes.
        size = Scale_IsMulti(s) ? (MultiBits(s) + 7) / 8 : 1;
        break;
    case SC_DATETIME:
        size = 5;
        break;
    case SC_RANK:
        size = 1;
        break;
    }
    s->ansSize = static_cast<uint8_t>(size);
}

void Scale_ClearAnsValue(const SCALE_RCD* s, void* value, int otherText) {
    if (ScErr_Pending()) return;
    if (!s || !value) {
        ScErr_Report(kSrcClearAns, s ? MVERR_NULL_ARG : MVERR_NULL_OBJECT);
        return;
    }
    int k = Scale_Kind(s);
    if (otherText) {
        if (k != SC_CHECKBOX) {
            ScErr_Report(kSrcClearAns, MVERR_RANGE);
            return;
        }
        // The pointer is zeroed but the text behind it is not freed, so a caller that owns the
        // text must release it first.
        std::memset(value, 0, sizeof(char*));
        return;
    }
    switch (k) {
    case SC_NUMBERS: {
        float f = Scale_NoValue();
        std::memcpy(value, &f, 4);
        return;
    }
    case SC_RATING: {
        int16_t e = kScRatingEmpty;
        std::memcpy(value, &e, 2);
        return;
    }
    case SC_WRITTEN:
        std::memset(value, 0, sizeof(char*));
        return;
    case SC_DATETIME:
        std::memset(value, 0, 5);
        return;
    case SC_ONEBYTE:
        std::memset(value, 0, 1);
        return;
    }
    // Checkbox and rank answers come here and depend on the recorded size; with a size of 0
    // nothing is cleared.
    if (s->ansSize) std::memset(value, 0, s->ansSize);
}

int Scale_IsAnsEmpty(const SCALE_RCD* s, const void* value, int otherText) {
    // A pending error or a null argument also counts as empty, so a result of 1 does not prove
    // that the value was looked at.
    if (ScErr_Pending() || !s || !value) return 1;
    int k = Scale_Kind(s);
    const uint8_t* b = static_cast<const uint8_t*>(value);
    if (otherText && k != SC_CHECKBOX) {
        ScErr_Report(kSrcAnsEmpty, MVERR_RANGE);
        return 1;
    }
    if (otherText || k == SC_WRITTEN) {
        const char* t = Scale_WrittenText(value);
        return !t || !t[0];
    }
    switch (k) {
    case SC_NUMBERS: {
        float f;
        std::memcpy(&f, value, 4);
        return Scale_IsNoValue(f);
    }
    case SC_RATING: {
        int16_t r;
        std::memcpy(&r, value, 2);
        return r == kScRatingEmpty;
    }
    case SC_ONEBYTE:
    case SC_RANK:
        return b[0] == 0;
    case SC_DATETIME:
        return !Scale_AnsIsSet(static_cast<const DATETIME_ANS*>(value));
    case SC_CHECKBOX:
        if (!Scale_IsMulti(s)) return b[0] == 0;
        // A not-applicable or Other bit counts as an answer too, while spare bits above the used
        // ones are ignored.
        for (int i = 0; i < MultiBits(s); ++i)
            if (Bit(b, i)) return 0;
        return 1;
    }
    ScErr_Report(kSrcAnsEmpty, MVERR_DATA);
    return 1;
}

int Scale_AnsEqual(const SCALE_RCD* s, const void* a, const void* b, int otherText) {
    if (ScErr_Pending() || !s || !a || !b) return 0;
    int k = Scale_Kind(s);
    if (otherText || k == SC_WRITTEN) {
        if (otherText && k != SC_CHECKBOX) {
            ScErr_Report(kSrcAnsEqual, MVERR_DATA);
            return 0;
        }
        const char* x = Scale_WrittenText(a);
        const char* y = Scale_WrittenText(b);
        // A null text equals an empty one.
        return MORVELL_UTIL::StrCmpi(x ? x : "", y ? y : "") == 0;
    }
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    switch (k) {
    case SC_NUMBERS:
        // Numbers are compared as stored bytes, so two answers holding the same no-value pattern
        // are equal, whereas 0 and negative 0 are not.
        return std::memcmp(a, b, 4) == 0;
    case SC_RATING:
        return std::memcmp(a, b, 2) == 0;
    case SC_RANK:
        return x[0] == y[0];
    case SC_CHECKBOX:
        // Single answers are compared by their byte, so Other stored as 254 differs from Other
        // stored as its position until Scale_CheckAnsValue has turned the latter into 254.
        if (!Scale_IsMulti(s)) return x[0] == y[0];
        for (int i = 0; i < MultiBits(s); ++i)
            if (Bit(x, i) != Bit(y, i)) return 0;
        return 1;
    case SC_DATETIME: {
        DATETIME_ANS p, q;
        std::memcpy(&p, a, 5);
        std::memcpy(&q, b, 5);
        return Scale_CmpDateTimeAns(&s->dtFmt, &p, &s->dtFmt, &q) == 0;
    }
    }
    ScErr_Report(kSrcAnsEqual, MVERR_DATA);
    return 0;
}

int Scale_AnsHasOther(const SCALE_RCD* s, const void* value) {
    if (!Scale_HasOther(s) || !value) return 0;
    const uint8_t* b = static_cast<const uint8_t*>(value);
    if (Scale_IsMulti(s)) return Bit(b, OtherBit(s));
    // A single answer may hold Other in either form, as 254 or as its position number.
    return b[0] == 254 || b[0] == OtherPos(s);
}

int Scale_AnsIsNa(const SCALE_RCD* s, const void* value) {
    if (!Scale_HasNa(s) || !value) return 0;
    const uint8_t* b = static_cast<const uint8_t*>(value);
    switch (Scale_Kind(s)) {
    case SC_CHECKBOX:
        // The not-applicable bit follows directly after the last box, at index boxCount.
        if (Scale_IsMulti(s)) return Bit(b, s->boxCount);
        return b[0] == 253;
    case SC_RANK:
        return b[0] == 253;
    case SC_RATING: {
        int16_t r;
        std::memcpy(&r, value, 2);
        return r == kScRatingNa;
    }
    }
    return 0;
}

void Scale_SetAnsOther(const SCALE_RCD* s, void* value, int on) {
    if (ScErr_Pending() || !value) return;
    if (!Scale_HasOther(s)) {
        ScErr_Report(kSrcSetOther, MVERR_DATA);
        return;
    }
    uint8_t* b = static_cast<uint8_t*>(value);
    // In a multi-answer value the other bits stay as they are. In a single answer the byte is
    // replaced, so switching Other off empties the answer whatever it held.
    if (Scale_IsMulti(s))
        SetBit(b, OtherBit(s), on);
    else
        b[0] = on ? 254 : 0;
}

void Scale_SetAnsNa(const SCALE_RCD* s, void* value, int on) {
    if (ScErr_Pending() || !value) return;
    int k = Scale_Kind(s);
    if (!Scale_HasNa(s) || (k != SC_CHECKBOX && k != SC_RANK && k != SC_RATING)) {
        ScErr_Report(kSrcSetNa, MVERR_DATA);
        return;
    }
    uint8_t* b = static_cast<uint8_t*>(value);
    if (k == SC_RATING) {
        int16_t r = on ? kScRatingNa : kScRatingEmpty;
        std::memcpy(value, &r, 2);
    } else if (k == SC_CHECKBOX && Scale_IsMulti(s)) {
        // Not-applicable excludes every other choice, so the whole value is cleared first.
        // Switching it off therefore leaves an empty answer.
        std::memset(b, 0, s->ansSize);
        if (on) SetBit(b, s->boxCount, true);
    } else
        b[0] = on ? 253 : 0;
}

// Returns 1 when the answer is empty or something was removed from it, and 0 when it stands. A bad
// value without repair gives 0 as well, so a caller must look at the error state to tell the two
// apart.
int Scale_CheckAnsValue(const SCALE_RCD* s, void* value, int repair) {
    if (ScErr_Pending() || !s || !value) return 0;
    uint8_t* b = static_cast<uint8_t*>(value);
    // Shared ending for bad values: without repair it reports and gives 0, with repair it runs the
    // given correction and gives 1.
    auto bad = [&](auto fix) {
        if (!repair) {
            ScErr_Report(kSrcCheckAns, MVERR_DATA);
            return 0;
        }
        fix();
        return 1;
    };
    switch (Scale_Kind(s)) {
    case SC_NUMBERS: {
        float f;
        std::memcpy(&f, value, 4);
        if (Scale_IsNoValue(f)) return 1;
        if (f > 1e15f || f < -1e15f) return bad([&] { Scale_ClearAnsValue(s, value, 0); });
        return 0;
    }
    case SC_RATING: {
        int16_t r;
        std::memcpy(&r, value, 2);
        if (r == kScRatingEmpty) return 1;
        // Ratings are stored in tenths and must be whole steps. With repair, 47 is read as 4.7,
        // rounded to 5 and stored as 50, and the result is 0 because an answer remains.
        double tenth = r / 10.0;
        int whole = static_cast<int>(std::floor(tenth + 0.5));
        if (whole != tenth) {
            if (!repair) return bad([] {});
            int16_t w = static_cast<int16_t>(whole * 10);
            std::memcpy(value, &w, 2);
            return 0;
        }
        if (whole < s->rateMin || (whole > s->rateMax && !(whole == 253 && Scale_HasNa(s))))
            return bad([&] { Scale_ClearAnsValue(s, value, 0); });
        return 0;
    }
    case SC_RANK:
        if (b[0] == 0) return 1;
        if ((b[0] >= 1 && b[0] <= Scale_RankCount(s)) || (b[0] == 253 && Scale_HasNa(s))) return 0;
        return bad([&] { b[0] = 0; });
    case SC_DATETIME:
        return !Scale_AnsIsSet(static_cast<DATETIME_ANS*>(value));
    case SC_CHECKBOX:
        if (!Scale_IsMulti(s)) {
            int v = b[0];
            if (v == 0) return 1;
            // Other given as its position is rewritten to 254 even without repair. This must come
            // before the range test, which would reject a position above the box count.
            if (Scale_HasOther(s) && v == OtherPos(s)) {
                b[0] = 254;
                return 0;
            }
            bool good = (v >= 1 && v <= s->boxCount) || (v == 254 && Scale_HasOther(s)) ||
                        (v == 253 && Scale_HasNa(s));
            // The no-answer set is asked for real boxes and not for the codes 253 and 254, which
            // lie outside it.
            if (!good || (v <= s->boxCount && CannotAnswer(s, v))) return bad([&] { b[0] = 0; });
            return 0;
        } else {
            int bits = MultiBits(s);
            int result = 0;
            for (int i = 0; i < s->boxCount; ++i)
                if (Bit(b, i) && CannotAnswer(s, i + 1)) {
                    // Without repair the first bad bit is reported and ends the check; with repair
                    // the loop goes on and clears each one it finds.
                    if (!bad([&] { SetBit(b, i, false); })) return 0;
                    result = 1;
                }
            // The spare bits of the last byte must be zero: with 9 used bits in 2 bytes, bits 9 to
            // 15 are checked.
            int last = s->ansSize * 8;
            for (int i = bits; i < last; ++i)
                if (Bit(b, i)) {
                    if (!bad([&] { SetBit(b, i, false); })) return 0;
                    result = 1;
                }
            // This runs after the removals, so an answer that lost its last bit counts as empty.
            // If a bit is left, the result tells whether anything was removed.
            for (int i = 0; i < bits; ++i)
                if (Bit(b, i)) return result;
            return 1;
        }
    }
    ScErr_Report(kSrcCheckAns, MVERR_DATA);
    return 0;
}

void Scale_InitBoxes(SC_BOXES* boxes) {
    if (!boxes) return;
    // Zeroing drops pointers without freeing them, so a record already in use must go through
    // Scale_FreeBoxes first. The member set up on the next line would be wiped if the order were
    // reversed.
    std::memset(boxes, 0, sizeof *boxes);
    boxes->mu.Initialize(ScUtil());
}

// Frees what hangs from the record but not the record itself, which stays with the caller. Each
// field is written back after its free.
void Scale_FreeBoxes(SC_BOXES* boxes) {
    if (!boxes) return;
    LANG_LABEL_SET* labels = boxes->labels;
    Lang_FreeLabelSet(&labels);
    boxes->labels = labels;
    SC_FREE_FIELD(boxes->noAnswer);
    SC_FREE_FIELD(boxes->values);
    SC_FREE_FIELD(boxes->legends);
    SC_FREE_FIELD(boxes->renumber);
}
