// Selection rules: the language of a form select's rule, its compiler into
// a byte program and the program's evaluation against one form.
//
// A rule compares operands with values, joined by AND, OR, NOT and
// parentheses (AND and OR have equal rank and group to the right):
//   Qn       question n          Qnw     the Other-box text of question n
//   Rm(Qn)   question n through rescale m
//   FN FC FD/FT FID DOC   form number, creator, date and time, unique ID,
//                         questionnaire
//   FSk      form select k (= True or False only)
// Relations < <= = >= > <> ==; after = a range a..b and a list of values
// and ranges joined by commas.
//
// RULE_PROGRAM: the nodes in postfix order, read from the end. A relation
// is its value (a range: both), for a rescaled operand the question (i16),
// the operand (i16: minus the rescale, the question, the select, 0 for a
// form property), the part (u8: 0 question or Form Number, 1 Other text or
// Form Created By, 2 Form Date/Time, 3 Form's Unique ID, 4 Form's
// Questionnaire, 5 form select) and the relation (u8: 10 <, 11 <=, 12 =,
// 13 >=, 14 >, 15 <>, 16 range, 17 ==); AND 20, OR 21, NOT 22. Values: a
// text constant's number (4 bytes, 0 No Answer), f32, a rating (i16), an
// answer position or rescale output (u8), a date/time value and its format
// (5 + 8), a form number (i32), a document number (i16), True/False (u8).
//
// A failed compile gives kind + 16 x (1 + the offset where it stood), with
// kinds 1 to 11 (texts: Rule_ErrText).
#pragma once

#include <cstdint>

struct FORM_SEL;
struct FORM_SEL_LIST;
struct RESCALE;
struct SCALE_RCD;

constexpr int kRuleCodeMax = 500;
constexpr int kRuleTextsMax = 50;
// Nesting of parentheses and NOT, and the chain of selects compiled through
// FS operands, beyond which a rule is refused.
constexpr int kRuleNestMax = 200;
constexpr int kRuleChainMax = 64;

enum : uint8_t {
    RULE_LT = 10,
    RULE_LE = 11,
    RULE_EQ = 12,
    RULE_GE = 13,
    RULE_GT = 14,
    RULE_NE = 15,
    RULE_RANGE = 16,
    RULE_EQ_ONLY = 17,
    RULE_AND = 20,
    RULE_OR = 21,
    RULE_NOT = 22,
};

#pragma pack(push, 4)
// The kinds of value a relation compares, by its operand.
enum RULE_VKIND {
    VK_NONE,
    VK_TEXT,     // written scales, Form Created By, Form's Unique ID, Other texts
    VK_NUMBER,   // number scales
    VK_RATING,   // rating scales
    VK_CODED,    // checkbox and forced-rank positions
    VK_DATETIME, // date/time scales, Form Date/Time
    VK_FORMNUM,  // Form Number
    VK_QSTNR,    // Form's Questionnaire
    VK_FS,       // a form select
    VK_RESCALED, // an operand through a rescale
};
// The kind of value of a question on the scale (VK_NONE for other kinds).
RULE_VKIND Rule_ScaleValueKind(const SCALE_RCD* s);

struct RULE_PROGRAM {
    int32_t used;
    char* texts[kRuleTextsMax]; // sized heap strings, in the order met
    uint8_t code[kRuleCodeMax];
};
#pragma pack(pop)

inline int Rule_ErrKind(int32_t code) {
    return code & 0xF;
}
inline int Rule_ErrPos(int32_t code) {
    return code >> 4;
}
// "Invalid answer value" ... for kinds 1 to 12, the catch-all text beyond.
const char* Rule_ErrText(int kind);

// 0 (the program set, null for an empty rule) or kind + 16 x position.
int32_t Rule_Compile(FORM_SEL* s, const char* text, RULE_PROGRAM** out);
void Rule_FreeProgram(FORM_SEL* s, RULE_PROGRAM** holder);

// The next item reference of a rule text outside quotes: 1 with its kind
// (128 FS, 4 Q, 256 R) and digits (at most 15), the cursor after them; 0 at
// the end. With out, every character passed over is appended to *out (a
// std::string).
int FormSel_NextRef(const char** cursor, void* out, uint32_t* kind, char* digits);
// 0, or 1 + the offset after the first FS reference through which the
// select's rule reaches select a.
int FormSel_FindSelfRef(const FORM_SEL* s, int a);

// Evaluation of one form: 0 passes, -1 fails, -2 voided or deleted, or a
// problem code.
int Rule_TestForm(FORM_SEL* s, int n, const RULE_PROGRAM* prog);
int Rule_Eval(FORM_SEL* s, int n, const RULE_PROGRAM* prog, int* at);
// The n bytes before *at (moved back); 0 when fewer remain.
int Rule_Pop(const RULE_PROGRAM* prog, int* at, void* out, int n);
// A rescaled answer: the output in *out (or the output set in bits, 32
// bytes, when multi), 0, -1 when it maps to nothing, or a problem code.
int Rule_MapRescaled(const RESCALE* r, const SCALE_RCD* scale, int question, bool unanswered,
                     const void* raw, const char* text, int coded, bool multi, int* out,
                     uint8_t* bits);
