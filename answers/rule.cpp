// The selection rule compiler and the two scanners of rule texts.
#include "answers/rule.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "platform/base/codec.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "report/rescale.h"
#include "report/rpt_util.h"

using namespace projutil;
using rptutil::U;

namespace {

// Selects compiled through FS operands at this moment, outermost first.
int gChain = 0;

// The bits stored for "No Answer" in a number relation. CompileValue refuses a typed number with
// the same bits, so the two cannot be confused.
constexpr uint32_t kNoNumber = 0x013E8EE5;
// Longest value text in characters, after doubled quotes are folded.
constexpr int kTokenMax = 80;

// Read as unsigned so that bytes above 127 do not count as blanks. The closing zero is not blank
// either, which ends the skipping loops.
bool IsBlank(char c) {
    return uint8_t(c) >= 1 && uint8_t(c) <= 32;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Up(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}
char Low(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}
// w must be in capitals. This tests a beginning, not a whole word: NOTQ1=1 is read as NOT followed
// by Q1=1. The end of the text differs from any letter of w, so the scan stops there.
bool Word(const char* p, const char* w) {
    for (; *w; ++p, ++w)
        if (Up(*p) != *w) return false;
    return true;
}
bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Low(*a) != Low(*b)) return false;
    return *a == *b;
}
// The "No Answer" test: the whole text, or with leading a non-empty leading
// part of it.
bool IsNoAnswer(const std::string& t, bool leading) {
    static const char kNa[] = "no answer";
    // Tested before the loop, which indexes kNa by the position in t. With leading set, "no" or
    // even "n" passes.
    if (t.size() > sizeof kNa - 1) return false;
    if (!leading && t.size() != sizeof kNa - 1) return false;
    if (t.empty()) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (Low(t[i]) != kNa[i]) return false;
    return true;
}
// A whole decimal integer (optional minus), bounded so that it cannot
// overflow.
bool ReadInt(const std::string& t, long* out) {
    size_t i = t[0] == '-' ? 1 : 0;
    // Refuses an empty text and a lone minus.
    if (i >= t.size()) return false;
    long v = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) return false;
        // Further digits are still checked but no longer added; a value that large fails the range
        // tests of the callers.
        if (v < 100000000000L) v = v * 10 + (t[i] - '0');
    }
    *out = t[0] == '-' ? -v : v;
    return true;
}
// Digits at p (at most 9 kept): the number, or -1 when there are none; p moves
// past every digit.
long ReadNum(const char** p) {
    if (!IsDigit(**p)) return -1;
    long v = 0;
    int n = 0;
    for (; IsDigit(**p); ++*p)
        if (n++ < 9) v = v * 10 + (**p - '0');
    // More than nine digits give a number too large for the callers' ranges, even when the extra
    // ones are leading zeros: 0000000001 gives 1000000000.
    return n > 9 ? 1000000000L : v;
}

// What ParseOperand found left of the relation sign. CompileValue picks the syntax of the value by
// vk, with scale, rescale and fmt as its help; PushRelation writes part, operand and question into
// the program.
struct Operand {
    // 0 the answer itself or the form number, 1 a text (FC, or the W of a question), 2 FD or FT, 3
    // FID, 4 DOC, 5 a form select.
    int part = 0;
    // The question's number for Q, the select's for FS, and the negated rescale number for R,
    // whose question goes into the next field.
    int16_t operand = 0;
    int16_t question = 0;
    bool rescaled = false;
    RULE_VKIND vk = VK_NONE;
    const SCALE_RCD* scale = nullptr;
    const RESCALE* rescale = nullptr;
    long low = 1, noAns = 0;
    DATETIME_FMT fmt{};
};

// One compiled value. The longest is a date and time with 13 bytes; n tells how many are used. The
// two marks are not written to the program but let Relation refuse such values in a range.
struct Value {
    uint8_t b[16];
    int n = 0;
    bool noAnswer = false;
    bool contains = false;
};

// A one-pass recursive descent compiler: the methods move p through the text and append postfix
// code to prog, operands before their operator. Each parsing method returns false once something
// has failed, and the callers pass that straight up.
struct Compiler {
    const char* text;
    const char* p;
    RULE_PROGRAM* prog;
    int texts = 0;
    int depth = 0;
    int32_t err = 0;
    // Start of the value list of the current relation; faults in any of its values are reported
    // there.
    const char* valPos = nullptr;

    // Keeps the first error alone. The low four bits are the kind and the rest the position from
    // 1: kind 3 at offset 5 gives 3 + 16 * 6 = 99. The result is false so that callers can return
    // it directly.
    bool Fail(int kind, const char* at) {
        if (!err) err = int32_t(kind) + 16 * (1 + int32_t(at - text));
        return false;
    }
    bool Push(const void* b, int n) {
        // Tested before the copy, so the code cannot run past its array; a program that is too
        // long counts as too complex.
        if (prog->used + n > kRuleCodeMax) return Fail(5, p);
        std::memcpy(prog->code + prog->used, b, size_t(n));
        prog->used += n;
        return true;
    }
    bool PushOp(uint8_t code) { return Push(&code, 1); }
    void SkipBlanks() {
        while (IsBlank(*p))
            ++p;
    }

    bool Expr();
    bool Connective();
    bool Relation();
    bool ParseOperand(Operand& op);
    bool FormSelOperand(Operand& op, const char* start);
    bool Token(const Operand& op, std::string* tok, bool* quoted);
    bool CompileValue(const Operand& op, int rel, Value* v);
    bool PushRelation(const Operand& op, const Value& a, const Value* b, int rel);
};

// Counts one level for as long as it lives, so that every return from Expr gives the level back.
struct Nest {
    int& d;
    explicit Nest(int& depth) : d(depth) { ++d; }
    ~Nest() { --d; }
};

// Reads a parenthesis, a NOT or a relation, with whatever is joined to it. The right side of a
// connective is again a whole expression, so there is no precedence and grouping runs to the
// right: A AND B OR C means A AND (B OR C).
bool Compiler::Expr() {
    Nest nest(depth);
    while (*p && (IsBlank(*p) || uint8_t(*p) > 127))
        ++p;
    // Bounds the recursion. A flat chain counts too, since each AND or OR enters Expr one level
    // deeper.
    if (depth > kRuleNestMax) return Fail(5, p);
    if (!*p || *p == ')') return Fail(4, p);
    if (*p == '(') {
        ++p;
        if (!Expr()) return false;
        SkipBlanks();
        if (*p != ')') return Fail(6, p);
        ++p;
        return Connective();
    }
    if (Word(p, "NOT")) {
        // The inner Expr takes in the connectives as well, so NOT A AND B negates A AND B
        // together; (NOT A) AND B limits it to A.
        p += 3;
        return Expr() && PushOp(RULE_NOT);
    }
    return Relation() && Connective();
}

// Without AND or OR it succeeds and leaves p where it was, so the caller judges the rest: a
// closing parenthesis in Expr, or leftover text in Rule_Compile.
bool Compiler::Connective() {
    const char* q = p;
    while (IsBlank(*q))
        ++q;
    uint8_t code = 0;
    if (Word(q, "AND")) {
        p = q + 3;
        code = RULE_AND;
    } else if (Word(q, "OR")) {
        p = q + 2;
        code = RULE_OR;
    } else {
        return true;
    }
    // The operator is written after its right side: A AND B becomes A, B, AND.
    return Expr() && PushOp(code);
}

// Reads the number after FS and brings that select up to date, so that its result can be used.
// Faults are reported at the F, not at the number.
bool Compiler::FormSelOperand(Operand& op, const char* start) {
    long k = ReadNum(&p);
    FORM_SEL_LIST* list = FormSel_ProjectList();
    if (k < 1 || !list || k > list->count) return Fail(8, start);
    FORM_SEL* s = &list->recs[k - 1];
    if (s->weights) return Fail(9, start);
    // A busy select met here means that the references lead back to it.
    if (s->flags & FORMSEL_BUSY) return Fail(10, start);
    // Each select named compiles its own rule in turn: a chain too long to
    // follow is refused where it starts.
    if (gChain >= kRuleChainMax) return Fail(11, start);
    // Raised just around the update, so a select named in a nested rule sees how deep it stands.
    ++gChain;
    int r = FormSel_Update(s);
    --gChain;
    if (r != 0 || Pending(U())) return Fail(11, start);
    op.part = 5;
    op.operand = int16_t(k);
    op.vk = VK_FS;
    return true;
}

} // namespace

// Scales outside these cases give VK_NONE, and CompileValue then refuses any value for them.
RULE_VKIND Rule_ScaleValueKind(const SCALE_RCD* s) {
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
    case SC_ONEBYTE:
        return VK_TEXT;
    case SC_NUMBERS:
        return VK_NUMBER;
    case SC_RATING:
        return VK_RATING;
    case SC_CHECKBOX:
    case SC_RANK:
        return VK_CODED;
    case SC_DATETIME:
        return VK_DATETIME;
    default:
        return VK_NONE;
    }
}

namespace {

// Reads the left side of a relation, in either letter case, and sets vk, which decides what values
// may follow. Numbers must name an existing item, so later steps can use the scale and rescale
// without testing them again.
bool Compiler::ParseOperand(Operand& op) {
    SkipBlanks();
    const char* start = p;
    QST_STORE* store = Qst_ProjectStore();
    const int qCount = store ? Qst_Count(store) : 0;
    switch (Up(*p)) {
    case 'F':
        switch (Up(p[1])) {
        case 'N':
            p += 2;
            op.vk = VK_FORMNUM;
            return true;
        case 'C':
            p += 2;
            op.part = 1;
            op.vk = VK_TEXT;
            return true;
        case 'D':
        case 'T':
            p += 2;
            op.part = 2;
            op.vk = VK_DATETIME;
            // A form's date has no scale to take a format from, so the default one is set here for
            // CompileValue.
            Ans_SetDefDateTimeFmt(&op.fmt);
            return true;
        case 'I':
            if (Up(p[2]) != 'D') return Fail(3, start);
            p += 3;
            op.part = 3;
            op.vk = VK_TEXT;
            return true;
        case 'S':
            p += 2;
            return FormSelOperand(op, start);
        default:
            return Fail(8, start);
        }
    case 'D':
        if (Up(p[1]) != 'O' || Up(p[2]) != 'C') return Fail(3, start);
        p += 3;
        op.part = 4;
        op.vk = VK_QSTNR;
        return true;
    case 'Q': {
        ++p;
        long n = ReadNum(&p);
        if (n < 1 || n > qCount) return Fail(3, start);
        op.operand = int16_t(n);
        op.scale = Qst_GetScale(store, int(n));
        if (Up(*p) == 'W') {
            ++p;
            // The W asks for the written text of the Other answer, which just a checkbox scale
            // with Other has.
            if (Scale_Kind(op.scale) != SC_CHECKBOX || !Scale_HasOther(op.scale))
                return Fail(3, start);
            op.part = 1;
            op.vk = VK_TEXT;
            return true;
        }
        op.vk = Rule_ScaleValueKind(op.scale);
        return true;
    }
    case 'R': {
        ++p;
        long m = ReadNum(&p);
        RESCALE_LIST* rl = Rescale_ProjectList();
        if (m < 1 || !rl || m > rl->count) return Fail(7, start);
        const RESCALE* r = Rescale_Get(rl, int(m));
        SkipBlanks();
        if (*p != '(') return Fail(7, start);
        ++p;
        SkipBlanks();
        if (Up(*p) != 'Q') return Fail(3, start);
        ++p;
        long n = ReadNum(&p);
        if (n < 1 || n > qCount) return Fail(3, start);
        if (Up(*p) == 'W') {
            ++p;
            op.part = 1;
        }
        SkipBlanks();
        // The rescale must fit the question, otherwise its output numbers would mean nothing for
        // it.
        if (Rescale_CheckQuestion(r, int(n)) != 0 || Pending(U())) return Fail(7, start);
        if (*p != ')') return Fail(3, start);
        ++p;
        op.rescaled = true;
        // The sign tells rescales from questions in the program: R2(Q5) stores operand -2 and
        // question 5.
        op.operand = int16_t(-m);
        op.question = int16_t(n);
        op.scale = Qst_GetScale(store, int(n));
        op.rescale = r;
        op.vk = VK_RESCALED;
        // "No Answer" comes right after the outputs: 5 for a rescale with four.
        op.noAns = Rescale_GetOutputCount(r) + 1;
        return true;
    }
    default:
        return Fail(3, start);
    }
}

// The characters an unquoted value may hold. Text gets no more than digits here and is refused
// later for want of quotes.
bool Accepts(RULE_VKIND vk, char c) {
    if (IsDigit(c)) return true;
    switch (vk) {
    case VK_NUMBER:
        return c == 'E' || c == '-' || c == '.';
    case VK_RATING:
        return c == '-' || c == '.';
    case VK_DATETIME:
        return c == '-' || c == '.' || c == '/' || c == ':' || (Up(c) >= 'A' && Up(c) <= 'Z');
    case VK_FS:
        // Single letters are enough for T and F; the whole words True and False need quotes, as
        // their other letters are not accepted.
        return c == 't' || c == 'T' || c == 'f' || c == 'F';
    default:
        return false;
    }
}

bool Compiler::Token(const Operand& op, std::string* tok, bool* quoted) {
    SkipBlanks();
    tok->clear();
    *quoted = *p == '"';
    if (*quoted) {
        ++p;
        for (;;) {
            if (!*p) return Fail(1, valPos);
            if (*p == '"') {
                // Two quotes in a row stand for one inside the text; a single one ends it.
                if (p[1] != '"') break;
                ++p;
            }
            tok->push_back(*p++);
            if (int(tok->size()) > kTokenMax) return Fail(1, valPos);
        }
        ++p;
        return true;
    }
    // Two dots end the value although a number may hold a dot, so 1.5..3 splits into 1.5 and 3.
    while (*p && Accepts(op.vk, *p) && !(p[0] == '.' && p[1] == '.')) {
        tok->push_back(*p++);
        if (int(tok->size()) > kTokenMax) return Fail(1, valPos);
    }
    if (tok->empty()) return Fail(1, valPos);
    // Something must separate an unquoted value from what follows: 5x is refused rather than read
    // as 5.
    if (*p && !IsBlank(*p) && *p != ')' && *p != ',' && !(p[0] == '.' && p[1] == '.'))
        return Fail(1, valPos);
    return true;
}

// A questionnaire by name: the first whose name equals the text, unless two
// that merely begin with it come first.
int FindQstnr(const std::string& name) {
    auto* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    int prefixes = 0;
    for (int i = 1; docs && i <= docs->count; ++i) {
        const DOCUMENT* d = Proj_GetDoc(docs, i);
        if (!d || Doc_Kind(d) != DOC_QSTNR || !d->name) continue;
        int m = Scale_MatchLabelText(name.c_str(), d->name);
        if (m == 2) return prefixes >= 2 ? 0 : i;
        if (m == 1) ++prefixes;
    }
    // A name that merely begins with the text does not count as found, unlike a label in
    // FindOutput.
    return 0;
}

// An output of a rescale by its label: the exact label, else the only one
// the text begins; "No Answer" is the last.
long FindOutput(const RESCALE* r, const std::string& t) {
    const int outs = Rescale_GetOutputCount(r);
    long exact = 0, prefix = 0;
    int prefixes = 0;
    // One round more than there are outputs, for "No Answer"; results count from 1, so its number
    // equals the operand's noAns.
    for (int i = 0; i <= outs; ++i) {
        const char* label = "No Answer";
        if (i < outs) Rescale_GetOutputLabel(r, i, &label);
        int m = label ? Scale_MatchLabelText(t.c_str(), label) : 0;
        if (m == 2 && !exact) exact = i + 1;
        if (m == 1) {
            prefix = i + 1;
            ++prefixes;
        }
    }
    // With the labels Low and Lower, "Low" finds the first exactly, while a beginning shared by
    // both gives 0, which CompileValue refuses.
    return exact ? exact : prefixes == 1 ? prefix : 0;
}

void Put16(Value* v, long x) {
    pbase::StoreI16(v->b, int16_t(x));
    v->n = 2;
}

// Reads one value and turns it into the bytes its kind needs: 4 for text, number and form number,
// 2 for rating and questionnaire, 1 for coded, rescaled and select, 13 for date and time. Values
// are checked against the current project here, at compile time.
bool Compiler::CompileValue(const Operand& op, int rel, Value* v) {
    std::string t;
    bool quoted = false;
    if (!Token(op, &t, &quoted)) return false;
    long x = 0;
    switch (op.vk) {
    case VK_TEXT: {
        if (!quoted) return Fail(1, valPos);
        v->n = 4;
        // Texts are numbered from 1, so reference 0 is free to mean no answer.
        if (t.empty() || SameNoCase(t.c_str(), "No Answer")) {
            std::memset(v->b, 0, 4);
            v->noAnswer = true;
            return true;
        }
        if (t[0] == '~') {
            // A leading tilde asks for "contains", which goes with a plain = alone; a range passes
            // RULE_RANGE as rel and so fails here. The tilde stays in the stored text.
            if (rel != RULE_EQ) return Fail(1, valPos);
            v->contains = true;
        }
        if (texts >= kRuleTextsMax) return Fail(5, p);
        char* s = DupStr(U(), t.c_str());
        if (!s) {
            // The failed allocation is reported as a too complex rule, so the error state is
            // cleared.
            U()->ErrStat_Clear(3);
            return Fail(5, p);
        }
        // The program owns the copy and FreeTexts releases it. The first text goes to slot 0 and
        // is referred to as 1.
        prog->texts[texts++] = s;
        pbase::StoreI32(v->b, texts);
        return true;
    }
    case VK_NUMBER: {
        float f = 0;
        if (quoted && IsNoAnswer(t, true)) {
            v->noAnswer = true;
            pbase::StoreU32(v->b, kNoNumber);
        } else {
            f = Scale_ParseNumber(t.c_str());
            uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            if (bits == kNoNumber) return Fail(1, valPos);
            pbase::StoreU32(v->b, bits);
        }
        v->n = 4;
        return true;
    }
    case VK_RATING: {
        const long hi = op.scale->rateMax;
        // On a scale up to 5, n/a is 6 and "No Answer" 7; without n/a, "No Answer" is 6. The
        // numbers may also be typed directly.
        const long noAns = hi + (Scale_HasNa(op.scale) ? 2 : 1);
        if (quoted) {
            const bool na = IsNoAnswer(t, true);
            const char* naLabel =
                Scale_HasNa(op.scale) ? Scale_GetNaLabel(op.scale, nullptr) : nullptr;
            const bool isNa = naLabel && Scale_MatchLabelText(t.c_str(), naLabel) >= 1;
            // A short text can begin both "No Answer" and the scale's own n/a label; such a text
            // is refused instead of choosing one.
            if (na && isNa) return Fail(1, valPos);
            if (na)
                x = noAns;
            else if (isNa)
                x = hi + 1;
            else if (!ReadInt(t, &x))
                return Fail(1, valPos);
        } else if (!ReadInt(t, &x)) {
            return Fail(1, valPos);
        }
        if (x < op.scale->rateMin || x > noAns) return Fail(1, valPos);
        v->noAnswer = x == noAns;
        Put16(v, x);
        return true;
    }
    case VK_CODED:
    case VK_RESCALED: {
        long noAns = 0;
        if (op.vk == VK_RESCALED) {
            noAns = op.noAns;
            if (quoted)
                x = FindOutput(op.rescale, t);
            else if (!ReadInt(t, &x))
                return Fail(1, valPos);
        } else {
            const int positions = Scale_GetAnsPosCount(op.scale);
            noAns = positions + 1;
            if (quoted) {
                x = Scale_FindPosByLabel(t.c_str(), op.scale, nullptr);
                // 253 and 254 are codes, not positions. On a checkbox scale n/a follows the boxes;
                // with 5 boxes it is 6. Other is the last position.
                if (x == 253)
                    x = Scale_Kind(op.scale) == SC_CHECKBOX ? Scale_GetBoxCount(op.scale) + 1
                                                            : positions;
                else if (x == 254)
                    x = positions;
                // The scale's own labels go first; "No Answer" is tried when none of them fits.
                if (x == 0 && IsNoAnswer(t, true)) x = noAns;
            } else if (!ReadInt(t, &x)) {
                return Fail(1, valPos);
            }
        }
        // The upper limit of 255 is there because the position is stored in one byte.
        if (x < 1 || x > noAns || x > 255) return Fail(1, valPos);
        v->noAnswer = x == noAns;
        v->b[0] = uint8_t(x);
        v->n = 1;
        return true;
    }
    case VK_DATETIME: {
        DATETIME_FMT f = op.fmt;
        if (op.scale) f = op.scale->dtFmt;
        const DATETIME_FMT own = f;
        DATETIME_ANS d{};
        if (quoted && IsNoAnswer(t, true)) {
            v->noAnswer = true;
        } else {
            bool ok = Scale_ParseDateTimeAns(&f, &d, t.c_str(), nullptr, nullptr) != 0;
            // A combined format also takes a date or a time alone: the whole is tried first, then
            // the date part, then the time part. f keeps the format that worked and is stored with
            // the value.
            if (!ok && own.date[0] && own.time[0]) {
                f = own;
                std::memset(f.time, 0, sizeof f.time);
                ok = Scale_ParseDateTimeAns(&f, &d, t.c_str(), nullptr, nullptr) != 0;
                if (!ok) {
                    f = own;
                    std::memset(f.date, 0, sizeof f.date);
                    ok = Scale_ParseDateTimeAns(&f, &d, t.c_str(), nullptr, nullptr) != 0;
                }
            }
            // Failed tries may leave an error pending; the rule error reports the fault instead.
            if (Pending(U())) U()->ErrStat_Clear(3);
            if (!ok || !Scale_CanCmpDateTimeFmts(&f, &own)) return Fail(1, valPos);
        }
        // Five bytes of answer and eight of format; for "No Answer" the five are zero.
        std::memcpy(v->b, d.b, 5);
        std::memcpy(v->b + 5, &f, 8);
        v->n = 13;
        return true;
    }
    case VK_FORMNUM:
        if (quoted || !ReadInt(t, &x) || x < 1 || x > Ans_GetFormCount()) return Fail(1, valPos);
        pbase::StoreI32(v->b, int32_t(x));
        v->n = 4;
        return true;
    case VK_QSTNR: {
        if (quoted) {
            x = FindQstnr(t);
            if (!x) return Fail(1, valPos);
        } else {
            auto* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
            if (!ReadInt(t, &x) || x < 1 || !docs || x > docs->count) return Fail(1, valPos);
        }
        Put16(v, x);
        return true;
    }
    case VK_FS:
        if (t.size() > 1) {
            if (SameNoCase(t.c_str(), "True"))
                x = 1;
            else if (SameNoCase(t.c_str(), "False"))
                x = 0;
            else
                return Fail(1, valPos);
        } else if (t == "1" || t == "t" || t == "T") {
            x = 1;
        } else if (t == "0" || t == "f" || t == "F") {
            x = 0;
        } else {
            return Fail(1, valPos);
        }
        v->b[0] = uint8_t(x);
        v->n = 1;
        return true;
    default:
        return Fail(1, valPos);
    }
}

// Writes the values first, then the rescaled question if there is one, the operand, the part and
// the relation. Q3=2 on a checkbox scale takes 1 + 2 + 1 + 1 = 5 bytes; a rescaled operand fills
// all six bytes of tail.
bool Compiler::PushRelation(const Operand& op, const Value& a, const Value* b, int rel) {
    uint8_t tail[6];
    int n = 0;
    if (op.rescaled) {
        pbase::StoreI16(tail, op.question);
        n = 2;
    }
    pbase::StoreI16(tail + n, op.operand);
    tail[n + 2] = uint8_t(op.part);
    tail[n + 3] = uint8_t(rel);
    return Push(a.b, a.n) && (!b || Push(b->b, b->n)) && Push(tail, n + 4);
}

// One operand, its sign and the values. A plain = may be followed by a list of values and ranges,
// the other signs by one value.
bool Compiler::Relation() {
    Operand op;
    if (!ParseOperand(op)) return false;
    const char* after = p;
    while (*p == ' ')
        ++p;
    int rel = 0;
    // The two-character signs are tested before their first character alone, or <= would be read
    // as < with a bad value.
    if (p[0] == '<' && p[1] == '=')
        rel = RULE_LE, p += 2;
    else if (p[0] == '<' && p[1] == '>')
        rel = RULE_NE, p += 2;
    else if (p[0] == '<')
        rel = RULE_LT, p += 1;
    else if (p[0] == '=' && p[1] == '=')
        rel = RULE_EQ_ONLY, p += 2;
    else if (p[0] == '=')
        rel = RULE_EQ, p += 1;
    else if (p[0] == '>' && p[1] == '=')
        rel = RULE_GE, p += 2;
    else if (p[0] == '>')
        rel = RULE_GT, p += 1;
    if (!rel || (op.vk == VK_FS && rel != RULE_EQ)) return Fail(2, after);
    valPos = p;
    if (rel != RULE_EQ) {
        Value v;
        return CompileValue(op, rel, &v) && PushRelation(op, v, nullptr, rel);
    }
    int items = 0;
    for (;;) {
        // Each item compiles to a relation of its own that repeats the operand: Q3=1,4..6 becomes
        // Q3 = 1 and Q3 in 4 to 6, joined by one OR.
        Value a;
        if (!CompileValue(op, rel, &a)) return false;
        const char* q = p;
        while (IsBlank(*q))
            ++q;
        if (q[0] == '.' && q[1] == '.') {
            p = q + 2;
            Value b;
            if (op.vk == VK_FS || a.contains) return Fail(1, valPos);
            if (!CompileValue(op, RULE_RANGE, &b)) return false;
            // "No Answer" has no place in an order of values, so it cannot be an end of a range.
            if (a.noAnswer || b.noAnswer || b.contains) return Fail(1, valPos);
            if (!PushRelation(op, a, &b, RULE_RANGE)) return false;
        } else if (!PushRelation(op, a, nullptr, rel)) {
            return false;
        }
        q = p;
        while (IsBlank(*q))
            ++q;
        if (*q != ',') break;
        p = q + 1;
        ++items;
    }
    // The ORs follow after all the relations: three values give a, b, c, OR, OR.
    for (int i = 0; i < items; ++i)
        if (!PushOp(RULE_OR)) return false;
    return true;
}

void FreeTexts(MORVELL_UTIL* u, RULE_PROGRAM* prog) {
    // Goes through all slots instead of a count; the program was zeroed when made, so unused slots
    // are null even after a failed compile.
    for (int i = 0; i < kRuleTextsMax; ++i)
        if (prog->texts[i]) prog->texts[i] = FreeBlk(u, prog->texts[i]);
}

} // namespace

// kind is the low four bits of a Rule_Compile result. The compiler here raises kinds 1 to 11.
const char* Rule_ErrText(int kind) {
    static const char* const kTexts[] = {
        "Invalid answer value",  "Invalid relationship", "Invalid question number",
        "Invalid expression",    "Rule is too complex",  "Invalid parenthesis",
        "Invalid rescale",       "Invalid form select",  "Form select has weights",
        "Circular FS reference", "Nested FS invalid",    "No selection rule to save.",
    };
    if (kind >= 1 && kind <= 12) return kTexts[kind - 1];
    return "Undefined error -- contact technical support.";
}

// Gives 0 with a program in *out, 0 with null for an empty rule, or an error in the form
// Compiler::Fail builds. The caller owns the program and releases it with Rule_FreeProgram.
int32_t Rule_Compile(FORM_SEL* s, const char* text, RULE_PROGRAM** out) {
    MORVELL_UTIL* u = U();
    if (!out) return 5 + 16;
    *out = nullptr;
    if (!text || !*text) return 0;
    auto* prog = AllocBlk<RULE_PROGRAM>(u, sizeof(RULE_PROGRAM));
    if (!prog) {
        u->ErrStat_Clear(3);
        return 5 + 16;
    }
    // Must be zeroed before compiling: used starts at 0, and a failed compile frees whatever texts
    // it finds.
    std::memset(static_cast<void*>(prog), 0, sizeof *prog);
    Compiler c{text, text, prog};
    if (c.Expr()) {
        // Expr stops at the first thing it cannot join, so what is left decides the error: a stray
        // closing parenthesis or some other text.
        c.SkipBlanks();
        if (*c.p == ')')
            c.Fail(6, c.p);
        else if (*c.p)
            c.Fail(4, c.p);
    }
    if (!c.err && c.prog->used == 0) c.Fail(4, c.p);
    if (c.err) {
        Rule_FreeProgram(s, &prog);
        return c.err;
    }
    *out = prog;
    return 0;
}

void Rule_FreeProgram(FORM_SEL*, RULE_PROGRAM** holder) {
    if (!holder || !*holder) return;
    MORVELL_UTIL* u = U();
    // The heap frees nothing while an error is pending.
    auto free = [&] {
        FreeTexts(u, *holder);
        *holder = FreeBlk(u, *holder);
    };
    if (!Pending(u)) return free();
    // Puts the pending error aside for this scope, so that the program is really freed.
    rptutil::ErrAside aside;
    free();
}

// Finds the next FS, Q or R number outside quotes. The text passed over and the letters go to out
// but the digits do not, so a caller can append a new number and go on from the cursor. At the end
// the remaining text has been copied and the result is 0.
int FormSel_NextRef(const char** cursor, void* out, uint32_t* kind, char* digits) {
    if (!cursor || !*cursor) return 0;
    auto* o = static_cast<std::string*>(out);
    const char* p = *cursor;
    bool quoted = false;
    while (*p) {
        if (*p == '"') {
            quoted = !quoted; // a doubled quote toggles twice and stays inside
        } else if (!quoted) {
            int letters = 0;
            uint32_t k = 0;
            // A digit must follow the letters, so FC, FS without a number or the R of OR pass as
            // plain text.
            if (Up(p[0]) == 'F' && Up(p[1]) == 'S' && IsDigit(p[2]))
                letters = 2, k = 128;
            else if (Up(p[0]) == 'Q' && IsDigit(p[1]))
                letters = 1, k = 4;
            else if (Up(p[0]) == 'R' && IsDigit(p[1]))
                letters = 1, k = 256;
            if (letters) {
                if (o) o->append(p, size_t(letters));
                p += letters;
                int n = 0;
                // All digits are skipped but at most 15 kept, so the buffer needs 16 bytes.
                for (; IsDigit(*p); ++p)
                    if (n < 15 && digits) digits[n++] = *p;
                if (digits) digits[n] = 0;
                if (kind) *kind = k;
                *cursor = p;
                return 1;
            }
        }
        if (o) o->push_back(*p);
        ++p;
    }
    *cursor = p;
    return 0;
}

namespace {

// Whether select k reaches select a through FS references; each select is
// explored once (a select met again either reached a already, and the
// search has ended, or did not).
bool Reaches(const FORM_SEL_LIST* list, int k, int a, std::vector<char>& seen) {
    // Marked before its rule is read, so references that run in a circle end here.
    if (k < 1 || k > list->count || seen[size_t(k)]) return false;
    seen[size_t(k)] = 1;
    const char* c = list->recs[k - 1].rule;
    uint32_t kind = 0;
    char digits[16];
    while (c && FormSel_NextRef(&c, nullptr, &kind, digits)) {
        if (kind != 128) continue;
        // Longer numbers cannot name a select and become 0, which the next call refuses; this also
        // keeps atol within its range.
        long j = std::strlen(digits) > 9 ? 0 : std::atol(digits);
        if (j == a || Reaches(list, int(j), a, seen)) return true;
    }
    return false;
}

} // namespace

// Looks for a reference in s that leads to select a, directly or through other selects. The result
// is one more than the offset just past that reference: in Q1=1 AND FS2=T a hit on FS2 gives 13. 0
// means there is none.
int FormSel_FindSelfRef(const FORM_SEL* s, int a) {
    if (!s || !s->rule) return 0;
    const FORM_SEL_LIST* list = FormSel_ProjectList();
    // One slot more than there are selects, as they count from 1; it is shared by all references
    // of the rule, so no select is searched twice.
    std::vector<char> seen(size_t(list ? list->count : 0) + 1, 0);
    const char* c = s->rule;
    uint32_t kind = 0;
    char digits[16];
    while (FormSel_NextRef(&c, nullptr, &kind, digits)) {
        if (kind != 128) continue;
        long k = std::strlen(digits) > 9 ? 0 : std::atol(digits);
        if (k == a || (list && Reaches(list, int(k), a, seen))) return 1 + int(c - s->rule);
    }
    return 0;
}
