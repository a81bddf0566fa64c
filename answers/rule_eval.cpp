// Evaluation of compiled selection rules against the forms of the answer
// source, and the three entry points that bring a form select up to date.
#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "answers/rule.h"
#include "platform/base/codec.h"
#include "platform/base/cp1252.h"
#include "platform/ui/system.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

using namespace projutil;
using rptutil::U;

namespace {

constexpr uint16_t kSrcEvaluate = 0x4A30;
constexpr uint16_t kSrcUpdate = 0x4A31;
constexpr uint16_t kSrcTest = 0x4A32;
constexpr uint32_t kNoNumber = 0x013E8EE5;
constexpr uint32_t kWrittenSubKindMask = 0x780;
constexpr uint32_t kWrittenShortMulti = 0x100;

int ValueSize(RULE_VKIND k) {
    switch (k) {
    case VK_TEXT:
    case VK_NUMBER:
    case VK_FORMNUM:
        return 4;
    case VK_RATING:
    case VK_QSTNR:
        return 2;
    case VK_CODED:
    case VK_FS:
    case VK_RESCALED:
        return 1;
    case VK_DATETIME:
        return 13;
    default:
        return 0;
    }
}

uint8_t Lower(char c) {
    return pbase::Cp1252Lower(uint8_t(c));
}

// The answer's first len(s) characters against s, without regard to case.
int CmpLead(const char* a, const char* s) {
    for (; *s; ++a, ++s) {
        const int x = Lower(*a), y = Lower(*s);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool Contains(const char* a, const char* s) {
    const size_t n = std::strlen(s);
    for (; *a; ++a) {
        size_t k = 0;
        while (k < n && a[k] && Lower(a[k]) == Lower(s[k]))
            ++k;
        if (k == n) return true;
    }
    return n == 0;
}

bool ByRelation(int rel, int c) {
    switch (rel) {
    case RULE_LT:
        return c < 0;
    case RULE_LE:
        return c <= 0;
    case RULE_EQ:
    case RULE_EQ_ONLY:
        return c == 0;
    case RULE_GE:
        return c >= 0;
    case RULE_GT:
        return c > 0;
    case RULE_NE:
        return c != 0;
    default:
        return false;
    }
}

template <class T> bool CmpValues(int rel, T v, T x, T y) {
    if (rel == RULE_RANGE) return std::min(x, y) <= v && v <= std::max(x, y);
    return ByRelation(rel, v < x ? -1 : v > x ? 1 : 0);
}

bool TextTest(int rel, const char* a, const char* s, const char* s2) {
    if (rel == RULE_RANGE) {
        const int c1 = CmpLead(a, s), c2 = CmpLead(a, s2);
        return (c1 >= 0 && c2 <= 0) || (c1 <= 0 && c2 >= 0);
    }
    return ByRelation(rel, CmpLead(a, s));
}

bool IsMultiWritten(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_WRITTEN && (s->flags & kWrittenSubKindMask) == kWrittenShortMulti;
}

const char* ProgText(const RULE_PROGRAM* prog, int32_t k) {
    return k >= 1 && k <= kRuleTextsMax && prog->texts[k - 1] ? prog->texts[k - 1] : "";
}

bool Bit(const uint8_t* bits, int g) {
    return g >= 1 && g <= 256 && (bits[(g - 1) / 8] & (1 << ((g - 1) % 8)));
}

bool SetTest(int rel, const uint8_t* bits, int top, int v, int w) {
    auto any = [&](int lo, int hi) {
        for (int g = std::max(lo, 1); g <= std::min(hi, top); ++g)
            if (Bit(bits, g)) return true;
        return false;
    };
    switch (rel) {
    case RULE_EQ:
        return Bit(bits, v);
    case RULE_EQ_ONLY:
        return Bit(bits, v) && !any(1, v - 1) && !any(v + 1, top);
    case RULE_NE:
        return !Bit(bits, v);
    case RULE_LT:
        return any(1, v - 1);
    case RULE_LE:
        return any(1, v);
    case RULE_GT:
        return any(v + 1, top);
    case RULE_GE:
        return any(v, top);
    case RULE_RANGE:
        return any(std::min(v, w), std::max(v, w));
    default:
        return false;
    }
}

// The input number of a written answer token in a rescale's sorted list, 0
// when it is not there.
int WrittenInput(const RESCALE* r, const char* token) {
    int found = 0, insert = 0;
    PACKEDSTR::FindSorted(static_cast<const PACKEDSTR*>(r->input), token, &found, &insert);
    return found > 0 ? found : 0;
}

int MapOne(const RESCALE* r, int input) {
    return input ? Rescale_MapInput(r, input) : 0;
}

} // namespace

int Rule_Pop(const RULE_PROGRAM* prog, int* at, void* out, int n) {
    if (!prog || !at || *at < n || n <= 0) return 0;
    *at -= n;
    std::memcpy(out, prog->code + *at, size_t(n));
    return 1;
}

int Rule_MapRescaled(const RESCALE* r, const SCALE_RCD* scale, int question, bool unanswered,
                     const void* raw, const char* text, int coded, bool multi, int* out,
                     uint8_t* bits) {
    (void)question;
    if (unanswered) return -1;
    const int kind = Scale_Kind(scale);
    if (multi) {
        std::memset(bits, 0, 32);
        bool anyOut = false;
        auto add = [&](int o) {
            if (o >= 1 && o <= 256) {
                bits[(o - 1) / 8] = uint8_t(bits[(o - 1) / 8] | (1 << ((o - 1) % 8)));
                anyOut = true;
            }
        };
        if (r->source == RESCALE_SRC_WRITTEN) {
            const char* c = text ? text : "";
            char token[kScAnsTokenMax + 1];
            const int mode = Rescale_TokenMode(r) == 1 ? 1 : 0;
            for (int guard = 0; guard < 10000 && *c; ++guard) {
                int t = Scale_NextAnsToken(&c, 1, mode, token);
                if (t > 0) break;
                if (t == 0) add(MapOne(r, WrittenInput(r, token)));
            }
        } else if (kind == SC_CHECKBOX) {
            const auto* b = static_cast<const uint8_t*>(raw);
            const int boxes = Scale_GetBoxCount(scale), positions = Scale_GetAnsPosCount(scale);
            for (int g = 1; g <= positions && g <= 256; ++g) {
                if (!Bit(b, g)) continue;
                int input = g;
                if (Scale_IsNaPos(scale, g))
                    input = 0xFFFD;
                else if (Scale_IsOtherPos(scale, g))
                    input = 0xFFFE;
                else if (g > boxes)
                    continue;
                add(Rescale_MapInput(r, input));
            }
        }
        return anyOut ? 0 : -1;
    }
    int input = 0;
    switch (r->source) {
    case RESCALE_SRC_WRITTEN: {
        const char* c = text ? text : "";
        char token[kScAnsTokenMax + 1];
        if (Scale_NextAnsToken(&c, 0, 0, token) != 0) return -1;
        input = WrittenInput(r, token);
        break;
    }
    case RESCALE_SRC_NUMBERS:
    case RESCALE_SRC_DATETIME:
        input = Rescale_EdgeInput(r, raw, &scale->dtFmt);
        break;
    case RESCALE_SRC_RATING: {
        if (coded == 253 && Scale_HasNa(scale)) {
            input = 0xFFFD;
            break;
        }
        const bool reverse = ((r->flags & RESCALE_REVERSE) != 0) != ((scale->rankFlags & 1) != 0);
        const int in = reverse ? coded - scale->rateMin : scale->rateMax - coded;
        if (in + 1 < 1 || in + 1 > r->inputs) return FSP_OUT_OF_RANGE;
        input = in + 1;
        break;
    }
    default:
        if (coded == 253 && Scale_HasNa(scale))
            input = 0xFFFD;
        else if (coded == 254 && kind == SC_CHECKBOX && Scale_HasOther(scale))
            input = 0xFFFE;
        else if (coded >= 1 && coded <= r->inputs)
            input = coded;
        else if (coded == 0)
            return -1;
        else
            return FSP_OUT_OF_RANGE;
        break;
    }
    const int o = MapOne(r, input);
    if (o == 0) return -1;
    *out = o;
    return 0;
}

int Rule_Eval(FORM_SEL* s, int n, const RULE_PROGRAM* prog, int* at) {
    MORVELL_UTIL* u = U();
    uint8_t code = 0;
    if (!Rule_Pop(prog, at, &code, 1)) return -1;
    if (code == RULE_AND || code == RULE_OR) {
        const int f = Rule_Eval(s, n, prog, at);
        if (f > 0) return f;
        const int g = Rule_Eval(s, n, prog, at);
        if (g > 0) return g;
        if (code == RULE_AND) return f == 0 && g == 0 ? 0 : -1;
        return f == 0 || g == 0 ? 0 : -1;
    }
    if (code == RULE_NOT) {
        const int f = Rule_Eval(s, n, prog, at);
        return f < 0 ? 0 : f == 0 ? -1 : f;
    }
    const int rel = code;
    uint8_t part = 0;
    uint8_t opb[2];
    if (!Rule_Pop(prog, at, &part, 1) || !Rule_Pop(prog, at, opb, 2)) return -1;
    const int operand = pbase::LoadI16(opb);
    int q = operand;
    const RESCALE* rs = nullptr;
    if (operand < 0) {
        uint8_t qb[2];
        if (!Rule_Pop(prog, at, qb, 2)) return -1;
        q = pbase::LoadI16(qb);
        rs = Rescale_Get(Rescale_ProjectList(), -operand);
        if (!rs || part != 0 || q < 1) {
            *at = 0;
            return FSP_RESCALE;
        }
    }
    if (part == 5) q = 0;
    QST_STORE* store = Qst_ProjectStore();
    const SCALE_RCD* scale = q > 0 ? Qst_GetScale(store, q) : nullptr;

    // The value kind, which gives the value's size.
    RULE_VKIND vk = VK_NONE;
    if (part == 5)
        vk = VK_FS;
    else if (q == 0)
        vk = part == 0 ? VK_FORMNUM : part == 2 ? VK_DATETIME : part == 4 ? VK_QSTNR : VK_TEXT;
    else if (rs)
        vk = VK_RESCALED;
    else if (part == 1)
        vk = VK_TEXT;
    else
        vk = Rule_ScaleValueKind(scale);
    const int size = ValueSize(vk);
    if (size == 0) {
        // A question without a usable scale: the relation fails and nothing
        // after it can be read.
        *at = 0;
        return -1;
    }
    uint8_t second[16] = {}, first[16] = {};
    if (rel == RULE_RANGE && !Rule_Pop(prog, at, second, size)) return -1;
    if (!Rule_Pop(prog, at, first, size)) return -1;

    if (vk == VK_FS) {
        FORM_SEL_LIST* list = FormSel_ProjectList();
        const bool wantTrue = first[0] != 0;
        if (operand == 0) return wantTrue ? -1 : 0;
        FORM_SEL* k = FormSel_Get(list, operand);
        if (!k) return -1;
        if (!(k->flags & FORMSEL_EVALUATED)) {
            const int r = FormSel_Update(k);
            if (r) return r;
        }
        const int t = FormSel_TestForm(k, n);
        if (Pending(u)) return -1;
        return (t == 0) == wantTrue ? 0 : -1;
    }

    const bool multiBoxes = Scale_Kind(scale) == SC_CHECKBOX && Scale_IsMulti(scale);
    const bool multiWritten = IsMultiWritten(scale);
    // Read the answer.
    const char* text = nullptr;
    std::string textCopy;
    int coded = 0;
    uint8_t raw[kAnsValueSize] = {};
    int rc = 0;
    const int kind = Scale_Kind(scale);
    if (vk == VK_FORMNUM) {
        rc = 0;
    } else if ((part == 1 || part == 3) && !rs) {
        rc = Ans_GetAnsText(q, part, n, 0, &text);
    } else if ((kind == SC_WRITTEN || kind == SC_ONEBYTE) && q > 0) {
        rc = Ans_GetAnsText(q, 0, n, 0, &text);
    } else if ((kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) && !multiBoxes &&
               q > 0) {
        rc = Ans_GetCodedAns(q, part, n, &coded);
    } else {
        rc = Ans_GetRawAns(q, part == 4 ? 0 : part, n, raw, nullptr, 0);
    }
    if (Pending(u)) return -1;
    if (rc > 0) return rc;
    bool unanswered = rc < 0;
    if (text) textCopy = text;
    const char* answer = textCopy.c_str();

    // Rescaled operands: the output, or the set of outputs.
    bool multiSet = multiBoxes && !rs;
    uint8_t outBits[32] = {};
    const uint8_t* set = raw;
    int top = scale ? Scale_GetAnsPosCount(scale) : 0;
    if (rs) {
        const bool multi = Rescale_IsMultiAnswer(rs, q) == 1;
        if (Pending(u)) return -1;
        int out = 0;
        const int m =
            Rule_MapRescaled(rs, scale, q, unanswered, raw, answer, coded, multi, &out, outBits);
        if (m > 0) return m;
        unanswered = m < 0;
        coded = out;
        multiSet = multi;
        set = outBits;
        top = Rescale_GetOutputCount(rs);
    }

    // The "No Answer" value.
    bool noAnswerValue = false;
    switch (vk) {
    case VK_TEXT:
        noAnswerValue = pbase::LoadI32(first) == 0;
        break;
    case VK_NUMBER:
        noAnswerValue = pbase::LoadU32(first) == kNoNumber;
        break;
    case VK_RATING:
        noAnswerValue = pbase::LoadI16(first) == scale->rateMax + (Scale_HasNa(scale) ? 2 : 1);
        break;
    case VK_CODED:
        noAnswerValue = first[0] == Scale_GetAnsPosCount(scale) + 1;
        break;
    case VK_RESCALED:
        noAnswerValue = first[0] == Rescale_GetOutputCount(rs) + 1;
        break;
    case VK_DATETIME:
        noAnswerValue = !(first[4] & 0x80);
        break;
    default:
        break;
    }
    if (noAnswerValue) {
        const bool passUnanswered =
            rel == RULE_EQ || rel == RULE_EQ_ONLY || rel == RULE_LE || rel == RULE_GE;
        return unanswered == passUnanswered ? 0 : -1;
    }
    if (unanswered) return -1;

    bool pass = false;
    switch (vk) {
    case VK_NUMBER:
        pass = CmpValues(rel, pbase::LoadF32(raw), pbase::LoadF32(first), pbase::LoadF32(second));
        break;
    case VK_DATETIME: {
        DATETIME_FMT f1, f2;
        DATETIME_ANS v1, v2, av;
        std::memcpy(v1.b, first, 5);
        std::memcpy(&f1, first + 5, 8);
        std::memcpy(v2.b, second, 5);
        std::memcpy(&f2, second + 5, 8);
        std::memcpy(av.b, raw, 5);
        const DATETIME_FMT af = scale ? scale->dtFmt : f1;
        const int c = Scale_CmpDateTimeAns(&f1, &v1, &af, &av);
        if (rel == RULE_RANGE) {
            const int c2 = Scale_CmpDateTimeAns(&f2, &v2, &af, &av);
            pass = (c >= 0 && c2 <= 0) || (c <= 0 && c2 >= 0);
        } else {
            // c compares the constant with the answer: reversed against the
            // relation's reading of the answer.
            pass = ByRelation(rel, -c);
        }
        break;
    }
    case VK_TEXT: {
        const char* S = ProgText(prog, pbase::LoadI32(first));
        const char* S2 = ProgText(prog, pbase::LoadI32(second));
        if (S[0] == '~') {
            pass = Contains(answer, S + 1);
        } else if (rel == RULE_EQ_ONLY) {
            pass = MORVELL_UTIL::StrCmpi(answer, S) == 0;
        } else if (multiWritten && part == 0) {
            for (const char* a = answer; a && !pass;) {
                pass = TextTest(rel, a, S, S2);
                a = std::strchr(a, ';');
                if (a) {
                    ++a;
                    while (*a == ' ' || *a == '\t')
                        ++a;
                }
            }
        } else {
            pass = TextTest(rel, answer, S, S2);
        }
        break;
    }
    case VK_RATING:
    case VK_CODED:
    case VK_RESCALED:
    case VK_FORMNUM:
    case VK_QSTNR: {
        if (multiSet) {
            pass = SetTest(rel, set, top, first[0], second[0]);
            break;
        }
        long a = coded, g = 0, w = 0;
        if (vk == VK_RATING) {
            if (coded == 253) a = scale->rateMax + 1;
            g = pbase::LoadI16(first);
            w = pbase::LoadI16(second);
        } else if (vk == VK_CODED) {
            if (coded == 253) a = Scale_GetBoxCount(scale) + 1;
            if (coded == 254) a = Scale_GetAnsPosCount(scale);
            g = first[0];
            w = second[0];
        } else if (vk == VK_RESCALED) {
            g = first[0];
            w = second[0];
        } else if (vk == VK_FORMNUM) {
            a = n;
            g = pbase::LoadI32(first);
            w = pbase::LoadI32(second);
        } else {
            a = (pbase::LoadU32(raw) >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK;
            g = pbase::LoadI16(first);
            w = pbase::LoadI16(second);
        }
        pass = CmpValues(rel, a, g, w);
        break;
    }
    default:
        break;
    }
    return pass ? 0 : -1;
}

int Rule_TestForm(FORM_SEL* s, int n, const RULE_PROGRAM* prog) {
    const int status = Ans_GetFormStatus(n);
    if (status == 1 || status == 2) return -2;
    if (!prog || prog->used == 0) return 0;
    int at = prog->used;
    return Rule_Eval(s, n, prog, &at);
}

namespace {

// ---- evaluation by columns ----
//
// A rule whose every relation compares a question's own answer read
// straight from a cells column of the mapped database (a question in its
// saved slot, no rescale, no Other text, no form property, no select) is
// evaluated column by column: each relation over its column into one bit a
// form, then the AND, OR and NOT of the rule over the bit sets. A relation's
// result then depends only on the cell's bytes, so each distinct cell value
// is tested once, by the interpreter itself on the first form that holds
// it, and every other form takes that result. The same holds for an AND,
// OR or NOT whose relations all read one column (a list of values, a range
// and its exceptions): it is taken whole, in one pass over its column. A
// rule of any other form, a problem or an error on any form leave it to the
// interpreter, form by form from the first, which gives the result exactly
// as it always has.

struct ColNode {
    uint8_t op = 0;     // RULE_AND, RULE_OR, RULE_NOT, or 0 for one column's test
    int a = -1, b = -1; // the operands: the first evaluated, the second
    int end = 0;        // the test's place in the program (where it is read from)
    const uint8_t* column = nullptr;
    int width = 0;
};

// The node read from the program at *at, or -1 for a rule the columns do
// not evaluate.
int ParseCol(const RULE_PROGRAM* prog, int* at, const ANS_DB* db, std::vector<ColNode>* nodes,
             int depth) {
    if (depth > kRuleNestMax + 2) return -1;
    ColNode node;
    node.end = *at;
    uint8_t code = 0;
    if (!Rule_Pop(prog, at, &code, 1)) return -1;
    if (code == RULE_AND || code == RULE_OR || code == RULE_NOT) {
        node.op = code;
        node.a = ParseCol(prog, at, db, nodes, depth + 1);
        if (node.a < 0) return -1;
        if (code != RULE_NOT) {
            node.b = ParseCol(prog, at, db, nodes, depth + 1);
            if (node.b < 0) return -1;
        }
        // Operands that test one column (each then the last node made) are
        // one test of that column from here.
        const ColNode& a = (*nodes)[size_t(node.a)];
        if (!a.op && (code == RULE_NOT || (!(*nodes)[size_t(node.b)].op &&
                                           (*nodes)[size_t(node.b)].column == a.column))) {
            node.op = 0;
            node.column = a.column;
            node.width = a.width;
            nodes->resize(size_t(node.a));
        }
        nodes->push_back(node);
        return int(nodes->size()) - 1;
    }
    if (code < RULE_LT || code > RULE_EQ_ONLY) return -1;
    uint8_t part = 0, opb[2];
    if (!Rule_Pop(prog, at, &part, 1) || !Rule_Pop(prog, at, opb, 2)) return -1;
    const int q = pbase::LoadI16(opb);
    if (part != 0 || q < 1) return -1;
    QST_STORE* store = Qst_ProjectStore();
    const QST_RCD* rec = Qst_Get(store, q);
    if (!rec || rec->ansCol != q || (rec->flags & QST_F_ANS_MISFIT)) return -1;
    const RULE_VKIND vk = Rule_ScaleValueKind(Qst_GetScale(store, q));
    if (vk != VK_NUMBER && vk != VK_RATING && vk != VK_CODED && vk != VK_DATETIME) return -1;
    const int size = ValueSize(vk);
    uint8_t value[16];
    if (code == RULE_RANGE && !Rule_Pop(prog, at, value, size)) return -1;
    if (!Rule_Pop(prog, at, value, size)) return -1;
    node.column = Ans_CellColumn(db, q, 0, &node.width);
    if (!node.column || node.width < 1 || node.width > 8) return -1;
    nodes->push_back(node);
    return int(nodes->size()) - 1;
}

// The little-endian number in the bytes of a T at p, in one load.
template <class T> T LoadLE(const uint8_t* p) {
    static_assert(std::endian::native == std::endian::little);
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The cell of form i + 1 in a column of w-byte cells, as a number. Cells of
// three or more than four bytes are read with one eight-byte load up to the
// last form whose load stays inside the column (wide), byte by byte after.
template <int W> uint64_t CellKey(const uint8_t* col, int64_t i, int w, int64_t wide) {
    if constexpr (W == 1) {
        return col[i];
    } else if constexpr (W == 2) {
        return LoadLE<uint16_t>(col + 2 * i);
    } else if constexpr (W == 4) {
        return LoadLE<uint32_t>(col + 4 * i);
    } else {
        const uint8_t* c = col + int64_t(w) * i;
        if (i < wide) return LoadLE<uint64_t>(c) & (~uint64_t(0) >> (64 - 8 * w));
        uint64_t v = 0;
        for (int k = 0; k < w; ++k)
            v |= uint64_t(c[k]) << (8 * k);
        return v;
    }
}

// The interpreter's own run of the column's test read from end, on the form
// of index i: 1 passes, 0 fails; a problem or an error sets *failed (errors
// taken off). Kept out of line: it runs once per distinct cell value.
__attribute__((noinline)) uint8_t TestRelation(FORM_SEL* s, const RULE_PROGRAM* prog, int end,
                                               int64_t i, bool* failed) {
    MORVELL_UTIL* u = U();
    int at = end;
    const int r = Rule_Eval(s, int(i + 1), prog, &at);
    if (Pending(u)) {
        u->ErrStat_Clear(3);
        *failed = true;
    }
    if (r > 0) *failed = true;
    return r == 0 ? 1 : 0;
}

// A column's test on a cell value: 1 passes, 0 fails, kUnknown not tested
// yet.
constexpr uint8_t kUnknown = 2;

// Bit b of each byte of x, byte m to bit m. Byte m of the masked x lands on
// bit 56 + m of the product: every other product bit is below 56 or past
// 63, and no two of them coincide.
inline uint64_t PackBit(uint64_t x, int b) {
    return (((x >> b) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56;
}

// A column's bits, 64 forms a word: fast(i) gives form i's result from what
// is known without a branch (kUnknown when not known), eight results put
// side by side in a register and packed at once; only the forms it did not
// know go through known(i), which tests the value where it must. False when
// known(i) set *failed.
template <class Fast, class Known>
bool ColumnWords(int64_t forms, uint64_t* out, const bool* failed, Fast fast, Known known) {
    for (int64_t base = 0; base < forms; base += 64) {
        const int n = int(std::min<int64_t>(forms - base, 64));
        uint64_t word = 0, unknown = 0;
        for (int k = 0; k < n; k += 8) {
            uint64_t x = 0;
            if (k + 8 <= n) {
                for (int j = 0; j < 8; ++j)
                    x |= uint64_t(fast(base + k + j)) << (8 * j);
            } else {
                for (int j = 0; k + j < n; ++j)
                    x |= uint64_t(fast(base + k + j)) << (8 * j);
            }
            word |= PackBit(x, 0) << k;
            if (x & 0x0202020202020202ull) unknown |= PackBit(x, 1) << k;
        }
        for (; unknown; unknown &= unknown - 1) {
            const int j = std::countr_zero(unknown);
            word |= uint64_t(known(base + j)) << j;
            if (*failed) return false;
        }
        out[base >> 6] = word;
    }
    return true;
}

// The results of the cell values met in a column of cells wider than two
// bytes, by open addressing. The table is kept sparse (an eighth of its
// slots taken) so that nearly every value is found in its first slot, which
// is all the branch-free pass looks at; it grows to 2^20 slots, which then
// fill to half, and values met after that are tested where they stand.
template <class Key> struct ValueResults {
    static constexpr int kMaxBits = 20;
    static constexpr size_t kFirstSlots = size_t(1) << 12;
    // A value and its result side by side: one cache line a look-up.
    struct Slot {
        Key key = 0;
        uint8_t result = kUnknown; // kUnknown in an empty slot
    };
    std::vector<Slot> slots;
    size_t mask = kFirstSlots - 1;
    size_t held = 0;

    // Empty, with its first slots (those of its last use when it did not
    // grow, so that no allocation is made).
    void Reset() {
        if (slots.size() == kFirstSlots)
            std::fill(slots.begin(), slots.end(), Slot{});
        else
            std::vector<Slot>(kFirstSlots).swap(slots);
        mask = kFirstSlots - 1;
        held = 0;
    }
    // High bits of the product, taken by a fixed shift and the table's mask
    // (a shift by a variable count costs more in the pass over the cells).
    size_t Home(uint64_t v) const {
        return size_t((v * 0x9E3779B97F4A7C15ull) >> (64 - kMaxBits)) & mask;
    }
    // The result in v's first slot.
    uint8_t First(uint64_t v) const {
        const Slot& s = slots[Home(v)];
        return s.key == Key(v) ? s.result : kUnknown;
    }
    // v's slot, or the empty slot where it would go.
    size_t Find(uint64_t v) const {
        size_t k = Home(v);
        while (slots[k].result != kUnknown && slots[k].key != Key(v))
            k = (k + 1) & mask;
        return k;
    }
    void Add(size_t k, uint64_t v, uint8_t r) {
        // Half the slots at most are taken, so that a search always ends at
        // an empty one.
        if (held >= slots.size() / 2) return;
        slots[k] = {Key(v), r};
        ++held;
        if (held * 8 >= slots.size() && slots.size() < (size_t(1) << kMaxBits)) Grow();
    }
    void Grow() {
        std::vector<Slot> old(2 * slots.size());
        old.swap(slots);
        mask = slots.size() - 1;
        for (const Slot& s : old)
            if (s.result != kUnknown) slots[Find(s.key)] = s;
    }
};

// The buffers of the column evaluation, kept from one update to the next so
// that an update allocates, zeroes and gives back none of them (each is
// filled whole before it is read). A select that a rule reaches while
// another is evaluated (through the interpreter of its relations) takes the
// next ones and gives them back when it ends.
template <class T> class Pool {
public:
    T& Take() {
        if (used_ == items_.size()) items_.emplace_back();
        return items_[used_++];
    }
    size_t Mark() const { return used_; }
    void Release(size_t mark) { used_ = mark; }

private:
    std::deque<T> items_; // a deque keeps the items in place as it grows
    size_t used_ = 0;
};

struct Scratch {
    Pool<std::vector<uint64_t>> words;
    Pool<std::vector<uint8_t>> tables;
    Pool<ValueResults<uint32_t>> values4;
    Pool<ValueResults<uint64_t>> values8;
};
Scratch gScratch;

// What an evaluation took from the pools, given back when it ends.
struct ScratchFrame {
    size_t words = gScratch.words.Mark(), tables = gScratch.tables.Mark(),
           values4 = gScratch.values4.Mark(), values8 = gScratch.values8.Mark();
    ~ScratchFrame() {
        gScratch.words.Release(words);
        gScratch.tables.Release(tables);
        gScratch.values4.Release(values4);
        gScratch.values8.Release(values8);
    }
};

// n words of the pool, as the last user left them.
uint64_t* TakeWords(size_t n) {
    std::vector<uint64_t>& v = gScratch.words.Take();
    if (v.size() < n) v.resize(n);
    return v.data();
}

template <class Key> ValueResults<Key>& TakeValues() {
    if constexpr (sizeof(Key) == 4)
        return gScratch.values4.Take();
    else
        return gScratch.values8.Take();
}

// A column's test over its column: bit (n - 1) for form n passing (forms
// not live are cleared by the caller). Cells of one or two bytes have a result
// for every value in a table; wider ones keep the values met in a
// ValueResults. Each value is tested by the interpreter on the first form
// that holds it. False after a problem or an error (errors taken off).
template <int W>
bool EvalColumnW(FORM_SEL* s, const RULE_PROGRAM* prog, const ColNode& node, int forms,
                 uint64_t* out) {
    const int w = node.width;
    const uint8_t* col = node.column;
    // The forms below wide have their cell's eight-byte load inside the column.
    const int64_t wide = int64_t(w) * forms >= 8 ? (int64_t(w) * forms - 8) / w + 1 : 0;
    bool failed = false;
    auto key = [&](int64_t i) { return CellKey<W>(col, i, w, wide); };
    auto test = [&](int64_t i) { return TestRelation(s, prog, node.end, i, &failed); };
    if constexpr (W == 1 || W == 2) {
        std::vector<uint8_t>& table = gScratch.tables.Take();
        table.assign(size_t(1) << (8 * W), kUnknown);
        uint8_t* const t = table.data();
        return ColumnWords(
            forms, out, &failed, [&](int64_t i) { return t[key(i)]; },
            [&](int64_t i) {
                uint8_t& r = t[key(i)];
                if (r == kUnknown) r = test(i);
                return failed ? uint8_t(0) : r;
            });
    } else {
        auto& values = TakeValues<std::conditional_t<W == 4, uint32_t, uint64_t>>();
        values.Reset();
        const bool ok = ColumnWords(
            forms, out, &failed, [&](int64_t i) { return values.First(key(i)); },
            [&](int64_t i) {
                const uint64_t v = key(i);
                const size_t k = values.Find(v);
                if (values.slots[k].result != kUnknown) return values.slots[k].result;
                const uint8_t r = test(i);
                if (!failed) values.Add(k, v, r);
                return r;
            });
        // A table grown for many values is not kept.
        if (values.slots.size() > values.kFirstSlots) values.slots = {};
        return ok;
    }
}

bool EvalColumn(FORM_SEL* s, const RULE_PROGRAM* prog, const ColNode& node, int forms,
                uint64_t* out) {
    switch (node.width) {
    case 1:
        return EvalColumnW<1>(s, prog, node, forms, out);
    case 2:
        return EvalColumnW<2>(s, prog, node, forms, out);
    case 4:
        return EvalColumnW<4>(s, prog, node, forms, out);
    default:
        return EvalColumnW<8>(s, prog, node, forms, out);
    }
}

// The node's bits into every word of out (words of them).
bool EvalNode(FORM_SEL* s, const RULE_PROGRAM* prog, const std::vector<ColNode>& nodes, int at,
              int forms, uint64_t* out, size_t words) {
    const ColNode& node = nodes[size_t(at)];
    if (!node.op) return EvalColumn(s, prog, node, forms, out);
    if (!EvalNode(s, prog, nodes, node.a, forms, out, words)) return false;
    if (node.op == RULE_NOT) {
        for (size_t k = 0; k < words; ++k)
            out[k] = ~out[k];
        return true;
    }
    uint64_t* other = TakeWords(words);
    if (!EvalNode(s, prog, nodes, node.b, forms, other, words)) return false;
    for (size_t k = 0; k < words; ++k)
        out[k] = node.op == RULE_AND ? out[k] & other[k] : out[k] | other[k];
    return true;
}

} // namespace

int FormSel_EvaluateByColumns(FORM_SEL* s, const RULE_PROGRAM* prog) {
    MORVELL_UTIL* u = U();
    if (!s || !s->bits || !prog || prog->used <= 0 || Pending(u)) return 0;
    if (Ans_GetSourceMode() != 1 || Proj_IsChanged(PROJ_CHG_STRUCT)) return 0;
    ANS_DB* db = Ans_ProjectDb();
    const int forms = s->formsEval;
    if (!db || !db->view || forms <= 0 || forms != db->formCount) return 0;
    bool all = false;
    const uint64_t* live = Ans_LiveFormBits(db, &all);
    if (!live && !all) return 0;
    std::vector<ColNode> nodes;
    int at = prog->used;
    const int root = ParseCol(prog, &at, db, &nodes, 0);
    if (root < 0) return 0;
    const size_t words = size_t((int64_t(forms) + 63) / 64);
    ScratchFrame frame;
    uint64_t* bits = TakeWords(words);
    if (!EvalNode(s, prog, nodes, root, forms, bits, words)) return 0;
    // Forms that are not live never pass, nor bits past the last form.
    for (size_t k = 0; k < words; ++k) {
        if (!all) bits[k] &= live[k];
        if (k + 1 == words && forms % 64) bits[k] &= (uint64_t(1) << (forms % 64)) - 1;
    }
    int32_t pass = 0;
    const size_t bytes = size_t((int64_t(forms) + 7) / 8);
    // Form n's bit is bit (n - 1) % 8 of byte (n - 1) / 8 on both sides.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(s->bits, bits, bytes);
    for (size_t k = 0; k < words; ++k)
        pass += int32_t(__builtin_popcountll(bits[k]));
    s->formsPass = pass;
    return 1;
}

int FormSel_EvaluateByForms(FORM_SEL* s, const RULE_PROGRAM* prog) {
    MORVELL_UTIL* u = U();
    const int forms = s->formsEval;
    for (int n = 1; s->bits && n <= forms; ++n) {
        const int r = Rule_TestForm(s, n, prog);
        if (Pending(u)) break;
        if (r > 0) {
            s->result = int16_t(r);
            break;
        }
        if (r == 0) {
            s->bits[(n - 1) / 8] = uint8_t(s->bits[(n - 1) / 8] | (1 << ((n - 1) % 8)));
            ++s->formsPass;
        }
    }
    return s->result;
}

int FormSel_Evaluate(FORM_SEL* s, const RULE_PROGRAM* prog) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEvaluate)) return TopErr(u);
    if (!s) return Fail(u, kSrcEvaluate, 0xD003);
    const bool empty = !s->rule || !s->rule[0];
    if (!empty && !prog) return Fail(u, kSrcEvaluate, 0xD001);
    s->bits = FreeBlk(u, s->bits);
    const int forms = Ans_GetFormCount();
    s->formsEval = forms;
    s->formsPass = 0;
    if (empty || forms < 0) {
        // A source that has not counted its forms (-1) evaluates none.
        s->formsPass = forms;
    } else if (forms > 0) {
        // A new block reads zero; the columns write every byte of it.
        s->bits = AllocBlk<uint8_t>(u, (long(forms) + 7) / 8);
        if (!FormSel_EvaluateByColumns(s, prog)) {
            if (s->bits) std::memset(s->bits, 0, size_t((long(forms) + 7) / 8));
            s->formsPass = 0;
            FormSel_EvaluateByForms(s, prog);
        }
    }
    if (s->formsPass == s->formsEval) s->bits = FreeBlk(u, s->bits);
    s->flags |= FORMSEL_EVALUATED;
    return Leave(u, kSrcEvaluate);
}

int FormSel_Update(FORM_SEL* s) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcUpdate)) return 0;
    if (!s) return Fail(u, kSrcUpdate, 0xD003), 0;
    const bool empty = !s->rule || !s->rule[0];
    const bool evaluated = s->flags & FORMSEL_EVALUATED;
    if (evaluated && !empty && s->formsPass != s->formsEval && !s->bits && !s->result)
        return Fail(u, kSrcUpdate, 0xD011), 0;
    RULE_PROGRAM* prog = nullptr;
    if (!evaluated) {
        s->result = 0;
        s->formsEval = s->formsPass = 0;
        if (s->flags & FORMSEL_BUSY) {
            s->result = FSP_CALLS_ITSELF;
            return s->result;
        }
        s->flags |= FORMSEL_BUSY;
        bool stop = false;
        if (!empty) {
            const int32_t c = Rule_Compile(s, s->rule, &prog);
            if (c) {
                s->result = Rule_ErrKind(c) == 9 ? FSP_NESTED_WEIGHTS : FSP_RULE;
                s->flags |= FORMSEL_EVALUATED;
                stop = true;
            }
        }
        if (!stop && s->weights) {
            FormWgt_SetFlags(s->weights, FormWgt_Flags(s->weights) & uint16_t(~WGT_COMPUTED));
            if (FormWgt_BoxesChanged(s->weights)) {
                s->result = FSP_WGT_MISMATCH;
                s->flags |= FORMSEL_EVALUATED;
                stop = true;
            }
        }
        if (!stop) {
            FormSel_Evaluate(s, prog);
            stop = s->result != 0 || Pending(u);
        }
        if (!stop && s->weights) FormWgt_Compute(s);
    } else if (s->weights && !(FormWgt_Flags(s->weights) & WGT_COMPUTED) && !s->result) {
        FormWgt_Compute(s);
    }
    Rule_FreeProgram(s, &prog);
    s->flags &= uint16_t(~FORMSEL_BUSY);
    if (s->result || Pending(u)) s->bits = FreeBlk(u, s->bits);
    return s->result;
}

int FormSel_Test(FORM_SEL* work, int editing, int question, double* percent, int* passing,
                 int* errKind, int* errPos) {
    MORVELL_UTIL* u = U();
    if (passing) *passing = 0;
    if (errKind) *errKind = 0;
    if (errPos) *errPos = 0;
    if (Refuse(u, kSrcTest)) return 0;
    if (!work) return Fail(u, kSrcTest, 0xD003), 0;
    const SCALE_RCD* qs = question ? Qst_GetScale(Qst_ProjectStore(), question) : nullptr;
    if (question && (!percent || Scale_Kind(qs) != SC_CHECKBOX || Scale_IsMulti(qs)))
        return Fail(u, kSrcTest, 0xD005), 0;
    pui::WaitCursor wait;
    FORM_SEL* listed = editing ? FormSel_Get(FormSel_ProjectList(), editing) : nullptr;
    RULE_PROGRAM* prog = nullptr;
    bool marked = false;
    int answerRc = 0;
    auto finish = [&] {
        Rule_FreeProgram(work, &prog);
        if (marked) listed->flags &= uint16_t(~FORMSEL_BUSY);
        if (passing) *passing = work->formsPass;
        if (!work->result && answerRc > 0) work->result = int16_t(answerRc);
        return int(work->result);
    };
    if (listed) {
        if (listed->flags & FORMSEL_BUSY) {
            work->result = FSP_CALLS_ITSELF;
            return finish();
        }
        if (const int at = FormSel_FindSelfRef(work, editing)) {
            if (errKind) *errKind = 10;
            if (errPos) *errPos = at;
            work->result = FSP_CALLS_ITSELF;
            work->flags |= FORMSEL_EVALUATED;
            return finish();
        }
        listed->flags |= FORMSEL_BUSY;
        marked = true;
    }
    if (Pending(u)) return finish();
    const int32_t c = Rule_Compile(work, work->rule, &prog);
    if (c) {
        if (errKind) *errKind = Rule_ErrKind(c);
        if (errPos) *errPos = Rule_ErrPos(c);
        work->flags |= FORMSEL_EVALUATED;
        work->result = Rule_ErrKind(c) == 9 ? FSP_NESTED_WEIGHTS : FSP_RULE;
        return finish();
    }
    if (!(work->flags & FORMSEL_EVALUATED)) {
        work->result = 0;
        FormSel_Evaluate(work, prog);
    }
    if (work->result || Pending(u)) return finish();
    if (question) {
        const int positions = Scale_GetAnsPosCount(qs);
        long counts[kScMaxPositions + 1] = {};
        long total = 0;
        for (int n = 1; n <= work->formsEval; ++n) {
            if (FormSel_TestForm(work, n) != 0) continue;
            int a = 0;
            const int r = Ans_GetCodedAns(question, 0, n, &a);
            if (r > 0) {
                answerRc = r;
                break;
            }
            // The n/a and Other answers count at their positions.
            a = FormWgt_AnsPosition(question, positions, a);
            if (r < 0 || a < 1 || a > positions || a > kScMaxPositions) continue;
            ++counts[a];
            ++total;
        }
        for (int j = 0; j < positions; ++j)
            percent[j] = total && j + 1 <= kScMaxPositions
                             ? double(counts[j + 1]) * 100.0 / double(total)
                             : 0;
    }
    return finish();
}
