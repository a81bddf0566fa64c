// Answer-field names of the built-in naming styles.
#include "questionnaire/qst_fields.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interchange/imp_map.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "util/packedstr.h"

// Steps through the answer fields of a question store, builds their labels and names, and manages
// the store's numbered field-name sets. A field is a question, part and box triple that
// Qst_NextAnsFld advances in place; Qst_GetFldLabel and Qst_GetFldName take the same triple.
// Built-in styles compose a name from question and scale facts, while numbered sets look it up by
// key. Composed names share one static buffer, so a name must be copied before the next is asked
// for. Calls that check the error status return at once when an error is already pending.
const char* Qst_FldKindLetters(int kind, int multi, int hasDate, int hasTime) {
    switch (kind) {
    case QST_SCK_WRITTEN:
        return "W";
    case QST_SCK_NUMBER:
        return "N";
    case QST_SCK_RATING:
        return "R";
    case QST_SCK_CHECKBOX:
        return multi ? "M" : "C";
    case QST_SCK_DATETIME:
        return hasDate ? (hasTime ? "DT" : "D") : (hasTime ? "T" : "");
    case QST_SCK_RANK:
        return "K";
    default:
        return "";
    }
}

// Only question fields need f, so it may be null for the form number and the header fields. out is
// emptied before the other checks, so a refused call leaves an empty string; a name longer than
// size is cut by snprintf.
int Qst_FormatFldName(const QST_FLD_FACTS* f, int style, int q, int part, int box, char* out,
                      size_t size) {
    if (!out || size == 0) return 0xD001;
    out[0] = '\0';
    if (style < QST_STYLE_ID || style > QST_STYLE_QNUM || part < 0 || box < 0 || (part && box))
        return 0xD005;
    if (q < 0) {
        std::snprintf(out, size, "FNUM");
        return 0;
    }
    if (q == 0) {
        static const char* const kHeader[4] = {"FDOC", "FSRC", "FDT", "FID"};
        if (part > 3) return 0xD005;
        std::snprintf(out, size, "%s", kHeader[part]);
        return 0;
    }
    if (!f) return 0xD005;
    // The number width depends on the question count: question 7 is Q07 among 50 questions, Q007
    // among 500 and Q0007 from 1000 on. Crossing a limit therefore changes the names built from
    // question numbers.
    int w = f->qstCount < 100 ? 2 : f->qstCount < 1000 ? 3 : 4;
    char suffix[16] = "";
    if (part == 1)
        std::snprintf(suffix, sizeof suffix, "O");
    else if (box > 0)
        std::snprintf(suffix, sizeof suffix, "M%03d", box);
    const char* uid = f->uid ? f->uid : "";
    switch (style) {
    case QST_STYLE_QNUM:
        std::snprintf(out, size, "Q%0*d%s", w, q, suffix);
        break;
    case QST_STYLE_ID:
        std::snprintf(out, size, "[%s]%s", uid, suffix);
        break;
    default: {
        // In the scale styles the kind letters already carry the M of a multi-answer scale, so the
        // tail is digits alone. With small counts, box 2 of question 7 on scale 3 gives
        // Q07S03M002, where the plain number style gives Q07M002.
        int sw = f->scaleCount < 100 ? 2 : 3;
        char tail[16] = "";
        if (part == 1)
            std::snprintf(tail, sizeof tail, "O");
        else if (box > 0)
            std::snprintf(tail, sizeof tail, "%03d", box);
        char id[64] = "";
        if (style == QST_STYLE_QSCALE_ID) std::snprintf(id, sizeof id, "[%s]", uid);
        std::snprintf(out, size, "Q%0*dS%0*d%s%s%s", w, q, sw, f->scaleNum,
                      f->kinds ? f->kinds : "", id, tail);
    }
    }
    return 0;
}

// ---- Fields of a question store ----

namespace {

constexpr uint16_t kSrcNextFld = 0x0362;
constexpr uint16_t kSrcLabel = 0x0363;
constexpr uint16_t kSrcName = 0x035E;
constexpr uint16_t kSrcCopy = 0x0395;
constexpr uint16_t kSrcGet = 0x035A;
constexpr uint16_t kSrcNew = 0x035B;
constexpr uint16_t kSrcDelete = 0x035C;
constexpr uint16_t kSrcNextStyle = 0x035D;
constexpr int kLabelMax = 200;
constexpr int kCodeNa = 253;
constexpr int kCodeOther = 254;

char gName[256];

const SCALE_RCD* ScaleOf(QST_STORE* s, int q) {
    return Qst_GetScale(s, q);
}
// A null scale counts as not multi-answer, so questions without a scale can be tested too.
bool IsMulti(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
}

// The next answer position of a checkbox scale after box b: boxes 1..n, then
// 253 with an explicit n/a box, then 254 with an Other box, then 0.
int NextPos(const SCALE_RCD* sc, int b) {
    // With three boxes, n/a and Other the steps are 0, 1, 2, 3, 253, 254, 0; without n/a, 3 goes
    // straight to 254. The tests against 253 and 254 keep the walk from returning to a special box
    // it has passed.
    int n = sc->boxCount;
    if (b < n && b >= 0) return b + 1;
    if (b < kCodeNa && Scale_HasNa(sc)) return kCodeNa;
    if (b < kCodeOther && Scale_HasOther(sc)) return kCodeOther;
    return 0;
}

// The first question from n on that has a scale, 0 when none: the walk's
// questions.
int Scaled(QST_STORE* s, int n) {
    for (const int count = Qst_Count(s); n <= count; ++n)
        if (ScaleOf(s, n)) return n;
    return 0;
}

// Enters question n (part 0, box 1 or 0).
int Enter(QST_STORE* s, int n, int split, int* q, int* part, int* box) {
    *q = n;
    *part = 0;
    *box = split && IsMulti(ScaleOf(s, n)) ? 1 : 0;
    return 1;
}

// Sets are numbered from 1, the array from 0. A null store and a number out of range both give
// null, so callers test the result, not the arguments.
FLD_NAME_SET* SetOf(QST_STORE* s, int n) {
    return s && n >= 1 && n <= kQstFldSets ? &s->fldSets[n - 1] : nullptr;
}

// The code of box b of a multi-answer scale: 253 for its explicit n/a
// position, 254 for its Other position, else a box within the count; 0 when
// refused.
int BoxCode(const SCALE_RCD* sc, int b) {
    if (Scale_IsNaPos(sc, b)) return kCodeNa;
    if (Scale_IsOtherPos(sc, b)) return kCodeOther;
    return b >= 1 && b <= sc->boxCount ? b : 0;
}

// Stops once the string holds length characters, so a longer text is cut without notice.
void Append(std::string* s, const char* text, int length) {
    for (const char* p = text; *p && int(s->size()) < length; ++p)
        s->push_back(*p);
}

} // namespace

// The triple is the whole state of the walk, so a caller must leave it alone between calls and
// keep the same options. A split three-box scale with n/a and Other gives boxes 1, 2, 3, 253 and
// 254, then the Other text if wanted, then the next question.
int Qst_NextAnsFld(QST_STORE* s, int order, int splitBoxes, int otherTexts, int special, int* q,
                   int* part, int* box) {
    if (QErr_Enter(kSrcNextFld)) return 0;
    if (!s || !q || !part || !box) {
        QErr_Report(kSrcNextFld, s ? 0xD001 : 0xD003);
        return 0;
    }
    int count = Qst_Count(s);
    auto header = [&](int p) {
        *q = 0;
        *part = p;
        *box = 0;
        return 1;
    };
    // Past the last question.
    auto afterQuestions = [&]() -> int {
        if (!special) return order ? 0 : 0;
        return header(0);
    };
    auto enterFirst = [&]() -> int {
        const int first = Scaled(s, 1);
        if (!first) return special || !order ? header(0) : 0;
        return Enter(s, first, splitBoxes, q, part, box);
    };
    // The form number opens the walk only when both order and special are set. Otherwise it opens
    // on the first question with a scale, or on the headers when no question has one.
    if (*q < -1) {
        if (order && special) {
            *q = -1;
            *part = *box = 0;
            return 1;
        }
        if (!Scaled(s, 1)) return header(0);
        return enterFirst();
    }
    // The form number begins one order and ends the other, so order decides between going on and
    // stopping.
    if (*q == -1) return order ? enterFirst() : 0;
    if (*q == 0) {
        if (*part < 3) return header(*part + 1);
        if (order) return 0;
        *q = -1;
        *part = *box = 0;
        return 1;
    }
    int n = *q;
    if (*part == 0) {
        const SCALE_RCD* sc = ScaleOf(s, n);
        // With order clear, standing on a question without a scale is an error; with order set the
        // walk just moves on.
        if (!sc && !order) {
            QErr_Report(kSrcNextFld, 0xD005);
            return 0;
        }
        if (sc && splitBoxes && IsMulti(sc)) {
            int next = NextPos(sc, *box);
            if (next) {
                *box = next;
                return 1;
            }
        }
        // Reached only when the boxes are used up, because a part 1 field has box 0 and no longer
        // holds a box position. Single-answer checkbox scales with an Other box get this field
        // too.
        if (sc && otherTexts && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc)) {
            *part = 1;
            *box = 0;
            return 1;
        }
    }
    const int next = n >= count ? 0 : Scaled(s, n + 1);
    if (!next) {
        // Besides giving a result, this moves the triple to header part 0 when special fields are
        // wanted, so it must run before the return below.
        int r = afterQuestions();
        // Order clear: the result past the last question is the special
        // fields value itself.
        if (!order && special) return special;
        return r;
    }
    return Enter(s, next, splitBoxes, q, part, box);
}

// The label is gathered under the length limit and copied with its zero, so text needs room for
// length + 1 bytes. A refused field leaves text empty.
void Qst_GetFldLabel(QST_STORE* s, char* text, int length, int withoutKeyNote, int q, int part,
                     int box) {
    if (QErr_Enter(kSrcLabel)) return;
    if (!s || !text) {
        QErr_Report(kSrcLabel, s ? 0xD001 : 0xD003);
        return;
    }
    text[0] = '\0';
    if (length > kLabelMax) length = kLabelMax;
    if (length < 1) return;
    std::string out;
    if (q < 0) {
        Append(&out, "Form Number", length);
        if (!withoutKeyNote) Append(&out, " (key only)", length);
    } else if (q == 0) {
        static const char* const kHeads[4] = {"Form's Questionnaire Number",
                                              "Form's Originator Name", "Form's Origination Date",
                                              "Form's Unique ID"};
        if (part < 0 || part > 3) {
            QErr_Report(kSrcLabel, 0xD005);
            return;
        }
        Append(&out, kHeads[part], length);
        if (!withoutKeyNote) Append(&out, " (key or adds only)", length);
    } else {
        QST_RCD* r = Qst_Get(s, q);
        const SCALE_RCD* sc = ScaleOf(s, q);
        if (!r || part < 0 || box < 0 || (part && box) || (box > 0 && !IsMulti(sc))) {
            QErr_Report(kSrcLabel, 0xD005);
            return;
        }
        char buf[kLabelMax + 1];
        std::snprintf(buf, sizeof buf, "Q%d: ", q);
        // A suffix follows for a part or box, so the report label is given half the space: 100 of
        // 200 characters, with the rest left for the suffix.
        int cap = part || box ? length / 2 : length;
        // Even the number prefix can be too long: with a cap of 3, question 12 keeps just Q12.
        if (int(std::strlen(buf)) > cap) buf[cap] = '\0';
        Qst_CatRptLabelAnsi(r, buf, cap);
        if (QErr_Exit(kSrcLabel)) return;
        out = buf;
        if (sc) {
            if (part == 1) {
                Append(&out, " -- Other's written answer", length);
            } else if (box == kCodeOther) {
                Append(&out, " -- Other Checkbox", length);
            } else if (box == kCodeNa) {
                Append(&out, " -- Explicit n/a Checkbox", length);
            } else if (box > 0) {
                // Codes 253 and 254 were handled above, so a number beyond the box count has no
                // label here.
                if (box > sc->boxCount) {
                    QErr_Report(kSrcLabel, 0xD005);
                    return;
                }
                char m[24];
                std::snprintf(m, sizeof m, " -- M%d: ", box);
                Append(&out, m, length);
                char plain[kLabelMax + 1] = "";
                const char* lbl = Scale_GetBoxLabel(sc, box, 0, nullptr);
                if (lbl) ScUtil()->PtcToAnsi(plain, lbl, kLabelMax);
                plain[kLabelMax] = '\0';
                Append(&out, plain, length);
            }
        }
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
    QErr_Exit(kSrcLabel);
}

// The style picks the source: a positive one searches a stored set, the report-label style takes
// the question's label, and the others go through Qst_FormatFldName. Style 0 and a field missing
// from a set give null without reporting an error.
const char* Qst_GetFldName(QST_STORE* s, int style, int q, int part, int box) {
    if (QErr_Enter(kSrcName)) return nullptr;
    if (!s) {
        QErr_Report(kSrcName, 0xD003);
        return nullptr;
    }
    if (style < QST_STYLE_RPT_LABEL || style > kQstFldSets || part < 0 || box < 0 ||
        (part && box)) {
        QErr_Report(kSrcName, 0xD005);
        return nullptr;
    }
    if (style == 0) return nullptr;
    if (style > 0) {
        FLD_NAME_SET* set = SetOf(s, style);
        if (!(set->flags & FLD_SET_IN_USE)) {
            QErr_Report(kSrcName, 0xD005);
            return nullptr;
        }
        int keys = int((set->flags & FLD_SET_KEYS_MASK) >> FLD_SET_KEYS_SHIFT);
        // The key count comes from the flags, but the loop also stops at the entries the block
        // really holds, so a short block is not read past its end.
        int held = set->keys ? ScUtil()->ShoSize(set->keys) / 4 : 0;
        for (int k = 1; k <= keys && k <= held; ++k) {
            const uint8_t* e = set->keys + 4 * (k - 1);
            // A key is four bytes, low byte first: the signed question number, then a word with
            // the part in bits 0-1, the box code in bits 2-9 and bit 10 required. Bytes 07 00 0C
            // 04 mean question 7, box 3. Key k goes with string k - 1 of names, so both blocks
            // must keep the same order.
            int kq = int16_t(uint16_t(e[0] | e[1] << 8));
            unsigned kf = unsigned(e[2] | e[3] << 8);
            if (!(kf & 0x400) || kq != q) continue;
            if (box > 0 ? int((kf >> 2) & 0xFF) != box : int(kf & 3) != part) continue;
            return PACKEDSTR::GetStr(set->names, k - 1);
        }
        return nullptr;
    }
    int code = box;
    const SCALE_RCD* sc = nullptr;
    if (q >= 1) {
        sc = ScaleOf(s, q);
        if (!Qst_Get(s, q) || !sc || (box > 0 && !IsMulti(sc))) {
            QErr_Report(kSrcName, 0xD005);
            return nullptr;
        }
        if (box > 0 && !(code = BoxCode(sc, box))) {
            QErr_Report(kSrcName, 0xD005);
            return nullptr;
        }
    }
    if (style == QST_STYLE_RPT_LABEL) {
        if (q < 0) return "Form Number";
        if (q == 0) {
            static const char* const kHeads[4] = {"Form's Doc", "Form Source", "Form Created",
                                                  "Form's ID"};
            if (part > 3) {
                QErr_Report(kSrcName, 0xD005);
                return nullptr;
            }
            return kHeads[part];
        }
        char suffix[16] = "";
        if (part == 1)
            std::snprintf(suffix, sizeof suffix, "--Oth");
        else if (code > 0)
            std::snprintf(suffix, sizeof suffix, "M%03d", code);
        gName[0] = '\0';
        // Leaves room for the suffix: M002 takes 4 characters, so the label may use 251 and the
        // strcat still fits the 256 bytes with its zero.
        Qst_GetRptLabelAnsi(Qst_Get(s, q), gName, 255 - int(std::strlen(suffix)));
        if (QErr_Exit(kSrcName)) return nullptr;
        std::strcat(gName, suffix);
        return gName;
    }
    QST_FLD_FACTS f{};
    if (q >= 1) {
        const SCALE_LIST* list = s->scales;
        f.qstCount = Qst_Count(s);
        f.scaleCount = list ? list->count : 0;
        f.scaleNum = Qst_Get(s, q)->scale;
        f.multi = IsMulti(sc);
        f.kinds = Qst_FldKindLetters(Scale_Kind(sc), f.multi, sc->dtFmt.date[0] != 0,
                                     sc->dtFmt.time[0] != 0);
        f.uid = Qst_Get(s, q)->uid;
    }
    if (Qst_FormatFldName(q >= 1 ? &f : nullptr, style, q, part, code, gName, sizeof gName)) {
        QErr_Report(kSrcName, 0xD005);
        return nullptr;
    }
    return gName;
}

// Null means an unknown style or a set not in use; an empty string means a set in use that has no
// name.
const char* Qst_GetNamingStyleName(QST_STORE* s, int style) {
    switch (style) {
    case QST_STYLE_QNUM:
        return "Question Numbers, eg Q39";
    case QST_STYLE_QSCALE:
        return "Question/Scale, eg Q033S07C";
    case QST_STYLE_QSCALE_ID:
        return "Question/Scale/ID, eg Q033S07C[5jyh-np1f-n85]";
    case QST_STYLE_ID:
        return "Question's Internal ID, eg [5jyh-np1f-n85]";
    case QST_STYLE_RPT_LABEL:
        return "Question Report Labels";
    default: {
        FLD_NAME_SET* set = SetOf(s, style);
        return set && (set->flags & FLD_SET_IN_USE) ? (set->name ? set->name : "") : nullptr;
    }
    }
}

// Counts down from 0 to -5, then goes on with set 1. When nothing more is found, style keeps its
// value.
int Qst_NextNamingStyle(QST_STORE* s, int* style, int splitBoxes) {
    if (QErr_Enter(kSrcNextStyle)) return 0;
    if (!s || !style) {
        QErr_Report(kSrcNextStyle, s ? 0xD001 : 0xD003);
        return 0;
    }
    if (*style <= 0 && *style > QST_STYLE_RPT_LABEL) {
        --*style;
        return 1;
    }
    for (int n = *style < 0 ? 1 : *style + 1; n <= kQstFldSets; ++n) {
        const FLD_NAME_SET* set = &s->fldSets[n - 1];
        if ((set->flags & FLD_SET_IN_USE) &&
            ((set->flags & FLD_SET_SPLIT_BOXES) != 0) == (splitBoxes != 0)) {
            *style = n;
            return 1;
        }
    }
    return 0;
}

int Qst_IsNamingStyleValid(QST_STORE* s, int style) {
    if (style >= QST_STYLE_RPT_LABEL && style <= QST_STYLE_QNUM) return 1;
    FLD_NAME_SET* set = SetOf(s, style);
    return set && (set->flags & FLD_SET_IN_USE) ? 1 : 0;
}

// A number out of range gives null without an error, unlike in FldSet_Delete. The pointer leads
// into the store's own array.
FLD_NAME_SET* FldSet_Get(QST_STORE* s, int n, int onlyInUse) {
    if (QErr_Enter(kSrcGet)) return nullptr;
    FLD_NAME_SET* set = SetOf(s, n);
    if (!set || (onlyInUse && !(set->flags & FLD_SET_IN_USE))) return nullptr;
    return set;
}

// Takes the lowest free slot and gives its number from 1. A result of 0 with no error reported
// means that all sets are in use.
int FldSet_New(QST_STORE* s, FLD_NAME_SET** out) {
    if (out) *out = nullptr;
    if (QErr_Enter(kSrcNew)) return 0;
    if (!s) {
        QErr_Report(kSrcNew, 0xD003);
        return 0;
    }
    for (int n = 1; n <= kQstFldSets; ++n) {
        FLD_NAME_SET* set = &s->fldSets[n - 1];
        if (set->flags & FLD_SET_IN_USE) continue;
        FldSet_Free(set);
        set->flags = FLD_SET_IN_USE;
        if (out) *out = set;
        return n;
    }
    return 0;
}

void FldSet_Delete(QST_STORE* s, int n) {
    if (QErr_Enter(kSrcDelete)) return;
    FLD_NAME_SET* set = SetOf(s, n);
    // A set that an import setup or an export map names its fields with stays.
    if (!set || ImpMaps_NameSetInUse(n)) {
        QErr_Report(kSrcDelete, s ? 0xD005 : 0xD003);
        return;
    }
    // The flags are saved before the free and put back after it, so the other bits outlast the
    // deletion until FldSet_New takes the slot again.
    uint32_t keep = set->flags & ~FLD_SET_IN_USE;
    FldSet_Free(set);
    set->flags = keep;
}

// 0 stands for a missing or unused set as well as for one without the flag.
int FldSet_IsSplitBoxes(QST_STORE* s, int n) {
    FLD_NAME_SET* set = SetOf(s, n);
    return set && (set->flags & FLD_SET_IN_USE) && (set->flags & FLD_SET_SPLIT_BOXES) ? 1 : 0;
}

int FldSet_IsChanged(QST_STORE* s, int n) {
    FLD_NAME_SET* set = SetOf(s, n);
    return set && (set->flags & FLD_SET_IN_USE) && (set->flags & FLD_SET_CHANGED) ? 1 : 0;
}

void Qst_ClearFldNamesChanged(QST_STORE* s, int n) {
    FLD_NAME_SET* set = SetOf(s, n);
    if (set) set->flags &= ~FLD_SET_CHANGED;
}

// The target's old pointers are overwritten, not freed, so it must own no blocks. The copied
// blocks are its own and need their own release. A source not in use gives an all-zero target.
void FldSet_Copy(const FLD_NAME_SET* set, FLD_NAME_SET* target) {
    if (QErr_Enter(kSrcCopy)) return;
    if (!set || !target) {
        QErr_Report(kSrcCopy, set ? 0xD001 : 0xD003);
        return;
    }
    if (!(set->flags & FLD_SET_IN_USE)) {
        std::memset(static_cast<void*>(target), 0, sizeof *target);
        return;
    }
    target->flags = set->flags;
    target->name = QSho_Copy(set->name);
    target->names = QSho_Copy(set->names);
    target->keys = QSho_Copy(set->keys);
    QErr_Exit(kSrcCopy);
}
