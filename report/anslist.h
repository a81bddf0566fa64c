// Lists of distinct answers (ANS_VALUE_LIST): every different answer the
// forms give to one question, sorted and without repeats: written texts
// (kind 1, and the Other texts of a checkbox question, kind 6) in a packed
// string list compared without regard to case, numbers (kind 2) as 32-bit
// floats, dates and times (kind 7) as packed 5-byte answers compared by the
// scale's format. The question store keeps one per question as its
// written-answer list; reports count written answers through it and label
// number and date rows by it.
//
// Positions are 1-based. A list that met a problem while collecting keeps
// the problem code (flag bits 5-11) and no entries; its accessors then give
// null, the empty marker or zeros.
//
// Every operation does nothing while an error is pending and reports its
// failures as (0x66xx, code).
#pragma once

#include <vector>

#include <cstdint>
#include <cstring>

#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "util/vellcore.h"

struct SCALE_RCD;
struct QST_RCD;

enum : uint16_t {
    ANSLIST_KIND_MASK = 0x1F,
    ANSLIST_PROBLEM_SHIFT = 5,
    ANSLIST_PROBLEM_MASK = 0x7F << 5,
    ANSLIST_BORROWED = 1u << 12,
    ANSLIST_KEEP = 1u << 13, // kept by Tally_ReleaseComputed
};

// Figure problem codes the lists give.
enum : int {
    TP_SCALE_MISFIT = 38,
    TP_SPACE = 40,
    TP_OVER_250 = 74,
    TP_LABEL_LENGTH = 75,
};

// The empty value of the float fields of reports: the numbers scales'
// no-value marker.
float Tally_EmptyValue();
inline bool Tally_IsEmptyValue(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b == kScNoValueBits;
}

#pragma pack(push, 4)
struct ANS_VALUE_LIST {
    P_MORVELL_UTIL util;
    void* values; // PACKEDSTR for kinds 1 and 6, else capacity entries
    // Counted in 32 bits: a number question can have as many different
    // answers as forms.
    uint32_t capacity;
    uint32_t count;
    uint16_t flags;
    DATETIME_FMT dtFmt;
};
#pragma pack(pop)

inline int AnsList_Kind(const ANS_VALUE_LIST* l) {
    return l ? l->flags & ANSLIST_KIND_MASK : 0;
}
inline int AnsList_Problem(const ANS_VALUE_LIST* l) {
    return l ? (l->flags & ANSLIST_PROBLEM_MASK) >> ANSLIST_PROBLEM_SHIFT : 0;
}
inline bool AnsList_IsText(const ANS_VALUE_LIST* l) {
    return AnsList_Kind(l) == 1 || AnsList_Kind(l) == 6;
}

// Whether the scale's answers split into several answers: checkbox scales
// that allow several boxes, written scales of the short multiple sub-kind.
bool Tally_SplitsAnswers(const SCALE_RCD* scale);

// ---- making and freeing ----
// An empty list of the scale's kind: 0, or 38 for a missing scale or one of
// kind 3, 4 or 5 (nothing made).
int Tally_NewAnsList(ANS_VALUE_LIST** holder, const SCALE_RCD* scale);
// The distinct answers of question q over every form of the answer source
// (whatever its status). mode is the token mode of written answers (1 word
// by word); trim shrinks the values to the entries. The problem code, also
// kept in the list.
int Tally_CollectAnsList(ANS_VALUE_LIST** holder, int q, int mode, int trim);
// A list of the kind over a packed list that stays the caller's.
int Tally_WrapAnsList(ANS_VALUE_LIST** holder, int kind, void* packed);
int Tally_OwnAnsList(ANS_VALUE_LIST* list);
int Tally_CopyAnsList(const ANS_VALUE_LIST* list, ANS_VALUE_LIST** out);
void Tally_TrimAnsList(ANS_VALUE_LIST* list);
void Tally_FreeAnsList(ANS_VALUE_LIST** holder);

// ---- adding ----
// One form's answer to question q (multiple: split into several answers).
int Tally_AddFormAnswer(ANS_VALUE_LIST* list, int form, int q, int multiple, int mode);
// The values of an answer text typed in answer entry.
int Tally_AddAnsTextValues(ANS_VALUE_LIST* list, const SCALE_RCD* scale, const char* text);

// ---- a question's written-answer list ----
// The distinct answers of the project store's question into its writList:
// the list's count or its problem code (0 for a record not in the store).
int Tally_CollectWritList(QST_RCD* rcd);
// The values of an answer text added to the question's list (none without
// a list), on the question's scale.
int Tally_AddWritAns(QST_RCD* rcd, const char* text);

// ---- finding ----
// value: a text (kinds 1, 6), a float* (2) or a DATETIME_ANS* (7). Exactly
// one of found and insert is non-zero.
void Tally_FindAnsListValue(const ANS_VALUE_LIST* list, const void* value, int* found, int* insert);
// 0, 74 or 75 (a text too long or holding a carriage return).
int Tally_InsertAnsListValue(ANS_VALUE_LIST* list, int position, const void* value);
// Negative when the value sorts before entry index + 1.
int Tally_CmpAnsListEntry(const ANS_VALUE_LIST* list, const void* value, int index);

// ---- reading ----
const char* Tally_GetAnsListText(const ANS_VALUE_LIST* list, int n);
float Tally_GetAnsListNum(const ANS_VALUE_LIST* list, int n);
void Tally_GetAnsListDateTime(const ANS_VALUE_LIST* list, DATETIME_ANS* out, int n);
int Tally_AnsListCount(const ANS_VALUE_LIST* list);

// The answer writer's pool of part p of question q's stored answers over
// the forms it writes (a sorted PACKEDSTR the writer frees), texts trimmed
// and cut as the writer looks them up; multi splits ";"-lists. Null when
// the distinct answers pass a packed list's limits (65,534 texts, 10 MB):
// the writer then stores the field as long text. forms, when given, are the
// only forms read, in their order (the writer knows the others add nothing).
void* Tally_MakeAnsPool(int q, int p, int multi, const std::vector<int>* forms = nullptr);

// Installs the lists as the object pickers' distinct answers.
void Tally_InstallAnsListHooks();

// ---- answer listings ----
// The answers of one question that a figure cell does not show as rows,
// form by form over the forms of the cell (written answers listed under a
// figure): the column key's row and column items give the cell's column
// and layer outputs.
struct ANS_LISTING;

// A figure problem code; on a problem the listing is freed (*holder null).
int Tally_BeginAnsListing(ANS_LISTING** holder, int q, int rescale, const struct TALLY_KEY* colKey,
                          struct TALLY_ENTRY* itemEntry, int doc);
// 0 with *text (valid until the next call) for an answer; -1 after the last
// form (the listing starts again); 999 a text that cannot be split; 3 a
// number or date row item that is sorted or cut; else a problem code.
int Tally_NextListedAnswer(ANS_LISTING* listing, struct TALLY_ENTRY* itemEntry, int colOutput,
                           int layerOutput, const char** text, int doc);
void Tally_EndAnsListing(ANS_LISTING** holder);
// Where the answer the listing gave last came from: its form and its place
// (from 0) among the answers that form gave.
void Tally_ListedAnswerAt(const ANS_LISTING* listing, int* form, int* k);
// A listing that only reads answers again by their place (the question, the
// answer part, the splitting and the labels left out of the given one);
// ended with Tally_EndAnsListing. Null on a failure.
ANS_LISTING* Tally_ListingReader(const ANS_LISTING* listing);
// The answer at place k of the form, as the listing gave it: 0 with *text
// (valid until the next call), else a code (the form gives no such answer).
int Tally_ReadListedAnswer(ANS_LISTING* reader, int form, int k, const char** text);
