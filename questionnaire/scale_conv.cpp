/*
 * Turns a collected answer into text, or into an answer of another scale. Scale_ConvAns picks the
 * route by the target's kind: a checkbox target is filled position by position, while other
 * targets take the value directly when the kinds are close and otherwise go through text that is
 * parsed again. The target value is cleared before conversion, and the result code tells whether
 * the answer fits. Written results are stored as a pointer, often into one shared buffer, so they
 * must be used or copied before the next conversion.
 */
#include "questionnaire/scale_conv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "questionnaire/calendar.h"
#include "questionnaire/sc_err.h"

namespace {
constexpr uint16_t kSrcFmtAns = ScSrc(4, 0x50);
constexpr uint16_t kSrcConvValue = ScSrc(4, 0x51);
constexpr uint16_t kSrcConvBoxes = ScSrc(4, 0x52);

// Converted texts returned by reference; valid until the next conversion.
char gConvBuf[kScAnsTextMax + 1];

// The kinds answered by picking a position; only these are asked for an n/a answer.
bool HasPositions(int k) {
    return k == SC_RATING || k == SC_CHECKBOX || k == SC_RANK;
}

void PlainAppend(std::string& out, const char* text) {
    if (!text) return;
    std::vector<char> plain(std::strlen(text) + 3);
    ScUtil()->PtcToAnsi(plain.data(), text, static_cast<int>(plain.size()));
    out += plain.data();
}

// A rating is an i16 in tenths, so 40 gives 4 and 35 gives 3: the fraction is dropped, not
// rounded. The bytes are copied out because the value need not be aligned.
int RatingWhole(const void* value) {
    int16_t r;
    std::memcpy(&r, value, 2);
    return r / 10;
}

// The selected positions of a checkbox value, in position order, as codes:
// box numbers, 0xFFFD n/a, 0xFFFE Other.
template <class Each> void ForEachSelected(const SCALE_RCD* s, const void* value, Each each) {
    const uint8_t* b = static_cast<const uint8_t*>(value);
    // A multi-answer value has one bit per box: box 10 is bit 1 of byte 1. A single-answer value
    // is one byte with the position, 0 for none.
    if (Scale_IsMulti(s)) {
        for (int i = 0; i < s->boxCount; ++i)
            if (b[i / 8] & (1 << (i % 8))) each(i + 1);
        if (Scale_AnsIsNa(s, value)) each(0xFFFD);
        if (Scale_AnsHasOther(s, value)) each(0xFFFE);
    } else if (b[0]) {
        each(Scale_IsNaPos(s, b[0]) ? 0xFFFD : Scale_IsOtherPos(s, b[0]) ? 0xFFFE : b[0]);
    }
}

std::vector<int> Selected(const SCALE_RCD* s, const void* value) {
    std::vector<int> v;
    ForEachSelected(s, value, [&](int code) { v.push_back(code); });
    return v;
}

// An empty result is a fault only when the options ask for a minimum number of answers; without
// options it is simply no answer.
int Required(const ANS_CHECK_OPTS* opts) {
    return opts && opts->minAns ? SC_ANS_TOO_FEW : SC_ANS_NONE;
}
} // namespace

// The mode picks the form: 0 or more gives labels, -1 numbers, -2 numbers with "na" and "ot" for
// the special boxes, -3 legends.
void Scale_FmtAnsText(const SCALE_RCD* s, const void* value, int mode, const SC_ANS_LABELS* doc,
                      char* out) {
    if (ScErr_Pending()) return;
    if (!out) {
        ScErr_Report(kSrcFmtAns, MVERR_NULL_ARG);
        return;
    }
    // Emptied before the checks, so an unanswered question and a refused scale both leave an empty
    // text.
    out[0] = 0;
    if (!s) {
        ScErr_Report(kSrcFmtAns, MVERR_NULL_OBJECT);
        return;
    }
    int k = Scale_Kind(s);
    if (k == SC_WRITTEN) {
        ScErr_Report(kSrcFmtAns, MVERR_RANGE);
        return;
    }
    if (!value || Scale_IsAnsEmpty(s, value, 0)) return;
    // Numbers, ratings and dates are short: they are made in place.
    switch (k) {
    case SC_NUMBERS: {
        float f;
        std::memcpy(&f, value, 4);
        uint16_t w = s->numFmt;
        int style = Scale_NumFmtStyle(w);
        // Negative modes clear the low three bits of the format for styles 2 to 6, and the result
        // is trimmed below.
        if (mode < 0 && style >= 2 && style <= 6) w = static_cast<uint16_t>(w & ~7);
        Scale_FmtNumber(out, f, w);
        if (mode < 0) ScUtil()->Trim(out);
        return;
    }
    case SC_RATING: {
        int v = RatingWhole(value);
        bool na = Scale_IsNaPos(s, v) || Scale_AnsIsNa(s, value);
        // Legends go by position, counted from 1: on a scale from 0 to 10 the value 4 has position
        // 5. The n/a legend comes right after the last one.
        if (mode == -3)
            Scale_GetPosLegend(s, na ? Scale_GetBoxCount(s) + 1 : v - s->rateMin + 1, out);
        else if (na && mode == -1)
            Scale_PutPaddedInt(out, s->rateMax + 1, 1);
        else if (na)
            std::memcpy(out, "na", 3);
        else
            Scale_PutPaddedInt(out, v, 1);
        return;
    }
    case SC_DATETIME:
        Scale_FmtDateTimeAns(&s->dtFmt, static_cast<const DATETIME_ANS*>(value), out);
        return;
    }
    std::string t;
    // Adds one selected position, in the form the mode asks for, to the text being built.
    auto put = [&](int code) {
        if (mode >= 0) {
            PlainAppend(t, Scale_GetBoxLabel(s, code, mode, doc));
        } else if (mode == -3) {
            char l[3];
            Scale_GetPosLegend(s, code, l);
            t += l;
        } else if (code == 0xFFFD) {
            if (mode == -2)
                t += "na";
            else
                t += std::to_string(Scale_GetBoxCount(s) + 1);
        } else if (code == 0xFFFE) {
            // The Other box is numbered after the n/a box when there is one: with 5 boxes it is 7,
            // and without n/a it is 6.
            if (mode == -2)
                t += "ot";
            else
                t += std::to_string(s->boxCount + 1 + (Scale_HasNa(s) ? 1 : 0));
        } else
            t += std::to_string(code);
    };
    switch (k) {
    case SC_CHECKBOX: {
        bool first = true;
        ForEachSelected(s, value, [&](int code) {
            // Numbers are parted by a space, as in "1 3 5", the other forms by "; ".
            if (!first) t += mode == -1 ? " " : "; ";
            first = false;
            put(code);
        });
        break;
    }
    case SC_RANK: {
        // In a rank answer 253 stands for n/a, so it is turned into the code that put knows.
        int r = static_cast<const uint8_t*>(value)[0];
        put(r == 253 ? 0xFFFD : r);
        break;
    }
    }
    // The text is built at full length and cut only here, so out needs room for kScAnsTextMax
    // characters and the zero.
    ScUtil()->StrCpy(out, t.c_str(), kScAnsTextMax);
}

int Scale_ConvAnsValue(void* out, const SCALE_RCD* src, const SCALE_RCD* dst, const void* value,
                       const char* const* srcOther, const SC_ANS_LABELS* doc, const void* pwd,
                       const ANS_CHECK_OPTS* opts) {
    if (ScErr_Pending()) return SC_ANS_NONE;
    if (!value || !out) {
        ScErr_Report(kSrcConvValue, MVERR_NULL_ARG);
        return SC_ANS_NONE;
    }
    int dk = Scale_Kind(dst);
    if (!dst || dk == SC_CHECKBOX) {
        ScErr_Report(kSrcConvValue, MVERR_RANGE);
        return SC_ANS_NONE;
    }
    // Done before any test of the answer, so a result such as SC_ANS_BELOW leaves an empty value
    // behind.
    Scale_ClearAnsValue(dst, out, 0);
    if (!src) return Required(opts);
    int sk = Scale_Kind(src);
    // A source with an Other box needs the holder of its text even when no text was entered.
    if (Scale_HasOther(src) && !srcOther) {
        ScErr_Report(kSrcConvValue, MVERR_RANGE);
        return SC_ANS_NONE;
    }
    const char* other = srcOther ? *srcOther : nullptr;
    bool hasOther = Scale_HasOther(src) && other && other[0];
    // Text in the Other box counts as an answer even when nothing else is selected.
    if (Scale_IsAnsEmpty(src, value, 0) && !hasOther) return Required(opts);
    // An n/a answer becomes n/a or nothing; it is never turned into a number or a label.
    if (HasPositions(sk) && Scale_AnsIsNa(src, value)) {
        if (HasPositions(dk) && Scale_HasNa(dst)) {
            Scale_SetAnsNa(dst, out, 1);
            return SC_ANS_OK;
        }
        return Required(opts);
    }
    int filter = static_cast<int>((dst->flags >> 11) & 0xF);
    // A password, or a pattern or filter that the options leave switched on, is checked only by
    // the parser, so these answers must take the text route. Rating and rank targets are left out
    // of this.
    bool textChecks = dk != SC_RATING && dk != SC_RANK &&
                      (pwd || (opts && (opts->flags & 3) != 2 && (dst->pattern || filter)));
    if (!hasOther && !textChecks) {
        if (dk == SC_NUMBERS && (HasPositions(sk) || sk == SC_NUMBERS)) {
            float f = Scale_NoValue();
            if (sk == SC_NUMBERS)
                std::memcpy(&f, value, 4);
            else if (sk == SC_RATING) {
                int16_t r;
                std::memcpy(&r, value, 2);
                // Here the tenths survive: 35 becomes 3.5.
                f = r / 10.0f;
            } else if (Scale_IsMulti(src)) {
                std::vector<int> sel = Selected(src, value);
                // Of several boxes the first selected one counts, so 2 and 4 give 2. A code above
                // the box count is n/a or Other and gives no number.
                if (sel.empty() || sel[0] > src->boxCount) return Required(opts);
                f = static_cast<float>(sel[0]);
            } else
                f = static_cast<const uint8_t*>(value)[0];
            // The no-value marker in a limit means that side is open.
            if (!Scale_IsNoValue(dst->numMin) && f < dst->numMin) return SC_ANS_BELOW;
            if (!Scale_IsNoValue(dst->numMax) && f > dst->numMax) return SC_ANS_ABOVE;
            std::memcpy(out, &f, 4);
            return SC_ANS_OK;
        }
        if (dk == SC_DATETIME && sk == SC_DATETIME) {
            DATETIME_ANS v;
            std::memcpy(&v, value, 5);
            // Trimmed first, so parts the target does not keep cannot put the answer outside its
            // limits. If nothing is left, the answer counts as empty.
            Scale_TrimAnsToFmt(&dst->dtFmt, &v);
            if (!Scale_AnsIsSet(&v)) return Required(opts);
            if (Scale_AnsIsSet(&dst->dtMin) &&
                Scale_CmpDateTimeAns(&dst->dtFmt, &v, &dst->dtFmt, &dst->dtMin) < 0)
                return SC_ANS_BELOW;
            if (Scale_AnsIsSet(&dst->dtMax) &&
                Scale_CmpDateTimeAns(&dst->dtFmt, &v, &dst->dtFmt, &dst->dtMax) > 0)
                return SC_ANS_ABOVE;
            std::memcpy(out, &v, 5);
            return SC_ANS_OK;
        }
        if (dk == SC_WRITTEN && sk == SC_WRITTEN && (dst->flags & 0x180) != 0x100) {
            const char* text = Scale_WrittenText(value);
            if ((src->flags & 0x180) != 0x80) {
                bool unique = (dst->flags & 0x180) == 0x180;
                // The text may be used in place; it is copied to the shared buffer only when its
                // lines have to be joined or it is too long.
                if (std::strchr(text, '\r') && !unique) {
                    ScUtil()->StrCpy(gConvBuf, text, kScAnsTextMax);
                    Scale_JoinAnsLines(gConvBuf);
                    text = gConvBuf;
                }
                if ((dst->flags & 0x180) == 0x80 && std::strlen(text) > kScAnsTokenMax) {
                    // Joined text is already in the buffer and needs only the cut.
                    if (text != gConvBuf) ScUtil()->StrCpy(gConvBuf, text, kScAnsTokenMax);
                    gConvBuf[kScAnsTokenMax] = 0;
                    text = gConvBuf;
                }
            }
            // The value receives the pointer, not the characters. It leads to the source's own
            // text or to gConvBuf, whichever was used last.
            std::memcpy(out, &text, sizeof text);
            return SC_ANS_OK;
        }
        if (dk == SC_RATING && (sk == SC_RATING || sk == SC_NUMBERS)) {
            int v;
            if (sk == SC_RATING) {
                int16_t r;
                std::memcpy(&r, value, 2);
                v = r;
            } else {
                float f;
                std::memcpy(&f, value, 4);
                // Rounded to a whole point and then put in tenths: 3.6 becomes 4 and is stored as
                // 40. A rating source skips this and keeps its tenths.
                v = f >= -1600 && f <= 1600 ? static_cast<int>(std::floor(f + 0.5)) * 10 : 16383;
            }
            if (v < dst->rateMin * 10) return SC_ANS_BELOW;
            if (v > dst->rateMax * 10) return SC_ANS_ABOVE;
            int16_t r = static_cast<int16_t>(v);
            std::memcpy(out, &r, 2);
            return SC_ANS_OK;
        }
    }
    // The text route.
    std::string text;
    if (sk == SC_WRITTEN) {
        const char* w = Scale_WrittenText(value);
        text.assign(w ? w : "", w ? std::min<size_t>(std::strlen(w), kScAnsTextMax) : 0);
    } else {
        std::vector<char> o(kScAnsTextMax + 1);
        // Mode 0 gives labels, so the parser matches the target's positions by their wording, not
        // by number.
        Scale_FmtAnsText(src, value, 0, doc, o.data());
        text = o.data();
    }
    if (hasOther) {
        // The Other text is added like one more selected label, as in "Red; Blue; Green".
        if (!text.empty()) text += "; ";
        text += other;
    }
    // The parser is given the shared buffer too, so a written result may point into it.
    return Scale_ParseAnsText(dst, text.c_str(), out, 0, 0, pwd, opts, doc, gConvBuf);
}

// One pass with two uses: with otherPart 0 it fills the box value, otherwise it collects the texts
// that found no box, for the target's Other text.
int Scale_ConvAnsToBoxes(void* out, int otherPart, const SCALE_RCD* src, const SCALE_RCD* dst,
                         const void* value, const char* const* srcOther, int useMap,
                         const SC_ANS_LABELS* doc, const ANS_CHECK_OPTS* opts) {
    if (ScErr_Pending()) return SC_ANS_NONE;
    if (!out || !value) {
        ScErr_Report(kSrcConvBoxes, MVERR_NULL_ARG);
        return SC_ANS_NONE;
    }
    if (Scale_Kind(dst) != SC_CHECKBOX) {
        ScErr_Report(kSrcConvBoxes, MVERR_RANGE);
        return SC_ANS_NONE;
    }
    Scale_ClearAnsValue(dst, out, otherPart);
    if (!src) return Required(opts);
    int sk = Scale_Kind(src);
    if (Scale_HasOther(src) && !srcOther) {
        ScErr_Report(kSrcConvBoxes, MVERR_RANGE);
        return SC_ANS_NONE;
    }
    const char* other = srcOther ? *srcOther : nullptr;
    bool hasOther = other && other[0];
    bool multi = Scale_IsMulti(dst);
    // Enough for the largest scale: 250 boxes with the n/a and Other bits make 252 bits, and 32
    // bytes hold 256.
    uint8_t boxes[32] = {};
    int accepted = 0, single = 0;
    bool unmatched = false;
    std::string collected;
    // The Other box was ticked but has no text to match, so the tick itself is carried over to the
    // target's Other box if it has one.
    if (Scale_AnsHasOther(src, value) && !hasOther && !otherPart) unmatched = true;
    if (Scale_IsAnsEmpty(src, value, 0) && !hasOther) return Required(opts);
    if (HasPositions(sk) && Scale_AnsIsNa(src, value)) {
        if (otherPart) return Required(opts);
        if (Scale_HasNa(dst)) {
            Scale_SetAnsNa(dst, out, 1);
            return SC_ANS_OK;
        }
        return Required(opts);
    }
    const uint8_t* map = dst->boxes ? dst->boxes->renumber : nullptr;
    // Asking for the map on a scale that has none is an error, not a quiet return to matching by
    // label.
    if (useMap && !map) {
        ScErr_Report(kSrcConvBoxes, MVERR_DATA);
        return SC_ANS_NONE;
    }
    auto offer = [&](int t, const std::string& label) {
        // Takes a target position or notes the item as unmatched. 0 means not found, and 253 and
        // 254 are the n/a and Other positions, not boxes. A single-answer target accepts only its
        // first item.
        bool ok = t > 0 && t != 253 && t != 254 && (multi || (!accepted && !unmatched));
        if (ok && useMap) {
            // With the map a position may lie beyond the present boxes or on one that cannot be an
            // answer, so both are refused. A bit block too short to hold the box's bit does not
            // forbid it.
            const uint8_t* na = dst->boxes->noAnswer;
            ok = t <= dst->boxCount && !(na && (t - 1) / 8 < ScUtil()->ShoSize(na) &&
                                         (na[(t - 1) / 8] & (1 << ((t - 1) % 8))));
        }
        if (ok) {
            ++accepted;
            if (multi)
                boxes[(t - 1) / 8] =
                    static_cast<uint8_t>(boxes[(t - 1) / 8] | (1 << ((t - 1) % 8)));
            else
                single = t;
        } else if (otherPart) {
            if (!collected.empty()) collected += "; ";
            collected += label;
        } else
            unmatched = true;
    };
    auto matchText = [&](const char* text) {
        const char* cur = text;
        char tok[kScAnsTokenMax + 2];
        int r;
        // The loop runs until the result 1; only a result of 0 brings a token to match, and others
        // are passed over.
        while ((r = Scale_NextAnsToken(&cur, multi, 0, tok)) != 1)
            if (r == 0) offer(Scale_FindPosByLabel(tok, dst, doc), tok);
    };
    if (HasPositions(sk)) {
        std::vector<int> sel;
        if (sk == SC_CHECKBOX)
            sel = Selected(src, value);
        else if (sk == SC_RANK)
            sel.push_back(static_cast<const uint8_t*>(value)[0]);
        else
            sel.push_back(RatingWhole(value));
        for (int p : sel) {
            if (p == 0xFFFE) continue; // the Other box goes by its text
            std::string label;
            // A rating has no box labels of its own, so its number is matched against the target's
            // labels.
            if (sk == SC_RATING)
                label = std::to_string(p);
            else
                PlainAppend(label, Scale_GetBoxLabel(src, p, 0, doc));
            int t = 0;
            // Entry p - 1 holds the new position of box p. A 0 there, or a code outside the map,
            // falls through to matching by label.
            if (useMap && p >= 1 && p <= dst->boxes->renumberCount) t = map[p - 1];
            if (!t) t = Scale_FindPosByLabel(label.c_str(), dst, doc);
            offer(t, label);
        }
    } else if (!Scale_IsAnsEmpty(src, value, 0)) {
        if (sk == SC_WRITTEN)
            matchText(Scale_WrittenText(value));
        else {
            std::vector<char> o(kScAnsTextMax + 1);
            Scale_FmtAnsText(src, value, 0, doc, o.data());
            matchText(o.data());
        }
    }
    // The Other text is matched as well, so someone who wrote in the name of a box the target has
    // gets that box.
    if (hasOther) matchText(other);
    if (otherPart) {
        if (collected.empty()) return Required(opts);
        ScUtil()->StrCpy(gConvBuf, collected.c_str(), kScAnsTextMax);
        // The value is a reference to the text in the shared buffer, valid until the next
        // conversion.
        const char* ref = gConvBuf;
        std::memcpy(out, &ref, sizeof ref);
        return SC_ANS_OK;
    }
    if (unmatched && Scale_HasOther(dst)) {
        ++accepted;
        if (multi) {
            // The Other bit follows the boxes and the n/a bit: with 5 boxes it is bit 6, or bit 5
            // without n/a.
            int bit = dst->boxCount + (Scale_HasNa(dst) ? 1 : 0);
            boxes[bit / 8] = static_cast<uint8_t>(boxes[bit / 8] | (1 << (bit % 8)));
        } else
            single = 254;
    }
    if (!accepted) return Required(opts);
    if (multi)
        std::memcpy(out, boxes, dst->ansSize);
    else
        static_cast<uint8_t*>(out)[0] = static_cast<uint8_t>(single);
    // The limits are tested after the value is stored, so too few or too many answers are reported
    // with the value in place. The Other box counts as one answer.
    if (multi && opts) {
        if (opts->minAns && accepted < opts->minAns) return SC_ANS_TOO_FEW;
        if (opts->maxAns && accepted > opts->maxAns) return SC_ANS_TOO_MANY;
    }
    return SC_ANS_OK;
}

int Scale_ConvAns(void* out, int otherPart, const SCALE_RCD* src, const SCALE_RCD* dst,
                  const void* value, const char* const* srcOther, const SC_ANS_LABELS* doc,
                  const void* pwd, const ANS_CHECK_OPTS* opts) {
    // Only checkbox targets have an Other part, so otherPart is passed on here alone. The
    // renumbering map is not used on this way, and the password goes only to the other route.
    if (Scale_Kind(dst) == SC_CHECKBOX)
        return Scale_ConvAnsToBoxes(out, otherPart, src, dst, value, srcOther, 0, doc, opts);
    return Scale_ConvAnsValue(out, src, dst, value, srcOther, doc, pwd, opts);
}
