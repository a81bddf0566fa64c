// Lists of distinct answers and the answer writer's pools.
#include "report/anslist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_write.h"
#include "project/fmtprog.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "report/item_lookup.h"
#include "report/tally_groups.h"
#include "util/packedstr.h"
#include "util/progress.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcNew = 0x6601;
constexpr uint16_t kSrcCollect = 0x6602;
constexpr uint16_t kSrcAddForm = 0x6603;
constexpr uint16_t kSrcAddText = 0x6604;
constexpr uint16_t kSrcFind = 0x6605;
constexpr uint16_t kSrcInsert = 0x6606;
constexpr uint16_t kSrcGet = 0x6607;
constexpr uint16_t kSrcWrap = 0x6608;
constexpr uint16_t kSrcOwn = 0x6609;
constexpr uint16_t kSrcCopy = 0x660A;
constexpr uint16_t kSrcPool = 0x660B;

constexpr int kGrowBy = 500;
// The most numbers or dates a list holds: what one block takes.
constexpr int kValueMax = 0x7FFFFFFF / 8;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

int EntrySize(int kind) {
    return kind == SC_NUMBERS ? 4 : kind == SC_DATETIME ? 5 : 0;
}

PACKEDSTR* Packed(const ANS_VALUE_LIST* l) {
    return static_cast<PACKEDSTR*>(l->values);
}

void SetProblem(ANS_VALUE_LIST* l, int code) {
    l->flags = uint16_t((l->flags & ~ANSLIST_PROBLEM_MASK) |
                        ((code << ANSLIST_PROBLEM_SHIFT) & ANSLIST_PROBLEM_MASK));
}

// Gives each token of a text to add; 75 for a text holding a line break.
template <class Add> int EachToken(const char* text, int multi, int mode, Add add) {
    if (std::strchr(text, '\r') || std::strchr(text, '\n')) return TP_LABEL_LENGTH;
    const char* cursor = text;
    char token[kScAnsTokenMax + 4];
    for (;;) {
        const int r = Scale_NextAnsToken(&cursor, multi, mode, token);
        if (Pending(U())) return 0;
        if (r > 0) break;
        if (r < 0 || !token[0]) continue;
        add(token);
    }
    return 0;
}

// Adds each token of a text not yet in the list; 75 for a text holding a
// line break. A token too long for a label is left out.
int AddTokens(ANS_VALUE_LIST* l, const char* text, int multi, int mode) {
    return EachToken(text, multi, mode, [&](const char* token) {
        int found = 0, insert = 0;
        Tally_FindAnsListValue(l, token, &found, &insert);
        if (!found && insert) Tally_InsertAnsListValue(l, insert, token);
    });
}

// The distinct tokens a text list collects over the forms, in the list's
// order (without case) and kept to what a packed list holds, the first that
// come kept: the list is made from them once at the end. (Put into the
// packed list one at a time, each token moved the list's whole table: the
// answers of a question answered differently by every form took minutes.)
// Texts are told apart as the list's order tells them (StrCmpi: equal when
// they differ in the case of ASCII letters alone), by a hash of that form,
// and put in order once, when the list is made.
class TextSet {
public:
    // A packed list's most strings and bytes.
    static constexpr size_t kMaxStrings = 65534;
    static constexpr int64_t kMaxBytes = 10000000;

    // The text into the set: true when it was not there yet.
    bool Insert(std::string t) {
        if (!seen_.insert(Folded(t)).second) return false;
        texts_.push_back(std::move(t));
        return true;
    }
    size_t Size() const { return texts_.size(); }
    // The set as a packed list; null when empty or not made.
    PACKEDSTR* Pack() {
        if (texts_.empty()) return nullptr;
        std::sort(texts_.begin(), texts_.end(), [](const std::string& a, const std::string& b) {
            return MORVELL_UTIL::StrCmpi(a.c_str(), b.c_str()) < 0;
        });
        std::vector<const char*> texts;
        texts.reserve(texts_.size());
        for (const std::string& t : texts_)
            texts.push_back(t.c_str());
        PACKEDSTR* p = nullptr;
        Create(&p, int(texts.size()), int(sizeof(const char*)), texts.data());
        return p;
    }

    // As Tally_InsertAnsListValue takes a token: none empty, too long for a
    // label or holding a line break.
    void Add(const char* t) {
        if (!*t || std::strlen(t) > size_t(kScAnsTokenMax) || std::strchr(t, '\r')) return;
        if (texts_.size() < kMaxStrings) Insert(t);
    }
    // Into the (empty) list.
    void Into(ANS_VALUE_LIST* l) {
        PACKEDSTR* p = Pack();
        if (!p || Pending(U())) return;
        l->values = p;
        l->count = uint32_t(PACKEDSTR::Count(p));
    }

private:
    // A text up to the end (or a zero, as StrCmpi reads it) with its ASCII
    // capitals made small.
    static std::string Folded(const std::string& t) {
        std::string f(t.c_str());
        for (char& c : f)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
        return f;
    }
    std::unordered_set<std::string> seen_;
    std::vector<std::string> texts_;
};

// Form f's answer (the text of part p) into the set: 0 or a problem.
int CollectText(TextSet* set, int f, int q, int p, int multi, int mode) {
    const char* text = nullptr;
    const int rc = Ans_GetAnsText(q, p, f, 0, &text);
    if (rc > 0) return rc;
    if (rc < 0 || !text || !*text) return 0;
    return EachToken(text, multi, mode, [&](const char* token) { set->Add(token); });
}

void AddValue(ANS_VALUE_LIST* l, const void* v) {
    int found = 0, insert = 0;
    Tally_FindAnsListValue(l, v, &found, &insert);
    if (!found && insert) Tally_InsertAnsListValue(l, insert, v);
}

// The distinct numbers or dates a list collects over the forms, gathered as
// they come and sorted once (put into the list one at a time, each moved the
// entries after it: a number question answered differently by each of many
// forms took ever longer); of answers that compare equal the first is kept.
class ValueSet {
public:
    explicit ValueSet(const ANS_VALUE_LIST* l)
        : fmt_(l->dtFmt), dates_(AnsList_Kind(l) == SC_DATETIME) {}
    // Form f's answer to question q: 0 or the answer access's problem.
    int Collect(int f, int q) {
        if (dates_) {
            DATETIME_ANS v{};
            const int rc = Ans_GetDateTimeAns(q, 0, f, &v);
            if (rc > 0) return rc;
            if (rc == 0 && Scale_AnsIsSet(&v)) dates_v_.push_back(v);
            return 0;
        }
        float v = 0;
        const int rc = Ans_GetNumberAns(q, 0, f, &v);
        if (rc > 0) return rc;
        // A number that equals no number (not a number) has no place.
        if (rc == 0 && !std::isnan(v)) numbers_.push_back(v);
        return 0;
    }
    // Into the (empty) list.
    void Into(ANS_VALUE_LIST* l) {
        if (dates_)
            Fill(l, dates_v_, [&](const DATETIME_ANS& a, const DATETIME_ANS& b) {
                return Scale_CmpDateTimeAns(&fmt_, &a, &fmt_, &b);
            });
        else
            Fill(l, numbers_, [](float a, float b) { return a < b ? -1 : a > b ? 1 : 0; });
    }

private:
    template <class T, class Cmp> static void Fill(ANS_VALUE_LIST* l, std::vector<T>& v, Cmp cmp) {
        std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) { return cmp(a, b) < 0; });
        v.erase(
            std::unique(v.begin(), v.end(), [&](const T& a, const T& b) { return cmp(a, b) == 0; }),
            v.end());
        const int size = EntrySize(AnsList_Kind(l));
        if (v.empty() || v.size() > size_t(kValueMax)) return;
        // Room as inserting the values one by one makes it.
        const size_t room =
            std::min((v.size() + kGrowBy - 1) / kGrowBy * kGrowBy, size_t(kValueMax));
        MORVELL_UTIL* u = U();
        void* h = nullptr;
        u->ShoAlloc(&h, int32_t(room * size_t(size)));
        if (!h || Pending(u)) return;
        auto* b = static_cast<uint8_t*>(h);
        for (size_t i = 0; i < v.size(); ++i)
            std::memcpy(b + i * size_t(size), &v[i], size_t(size));
        FreeBlk(u, l->values);
        l->values = h;
        l->count = uint32_t(v.size());
        l->capacity = uint32_t(room);
    }
    DATETIME_FMT fmt_;
    bool dates_;
    std::vector<float> numbers_;
    std::vector<DATETIME_ANS> dates_v_;
};

void* DupBlkOf(MORVELL_UTIL* u, const void* b) {
    const int32_t size = u->ShoSize(b);
    void* h = nullptr;
    u->ShoAlloc(&h, size);
    if (h && size) std::memcpy(h, b, size_t(size));
    return h;
}

int QuestionNumber(const QST_RCD* rcd) {
    QST_STORE* s = Qst_ProjectStore();
    for (int q = 1; q <= Qst_Count(s); ++q)
        if (s->qsts[q - 1].rcd == rcd) return q;
    return 0;
}

} // namespace

bool Tally_SplitsAnswers(const SCALE_RCD* sc) {
    if (!sc) return false;
    if (Scale_Kind(sc) == SC_CHECKBOX) return sc->boxes && (sc->boxes->flags & kBoxMulti);
    // The written sub-kind is bits 7-10 of the flags: 2 short multiple
    // answers (1 single, 3 unique or long answers are not split).
    return Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x780) == 0x100;
}

// The empty value is the numbers scales' no-value marker.
float Tally_EmptyValue() {
    return Scale_NoValue();
}

int Tally_NewAnsList(ANS_VALUE_LIST** holder, const SCALE_RCD* scale) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return 0;
    if (!holder) return Fail(u, kSrcNew, 0xD002), 0;
    Tally_FreeAnsList(holder);
    const int kind = Scale_Kind(scale);
    if (!scale || kind == SC_RATING || kind == SC_ONEBYTE || kind == 5) return TP_SCALE_MISFIT;
    auto* l = AllocBlk<ANS_VALUE_LIST>(u, sizeof(ANS_VALUE_LIST));
    if (!l) return Leave(u, kSrcNew), 0;
    std::memset(l, 0, sizeof *l);
    l->util.Initialize(u);
    l->flags = uint16_t(kind & ANSLIST_KIND_MASK);
    l->dtFmt = scale->dtFmt;
    *holder = l;
    return 0;
}

int Tally_AnsListCount(const ANS_VALUE_LIST* l) {
    if (!l || AnsList_Problem(l)) return 0;
    return AnsList_IsText(l) ? PACKEDSTR::Count(Packed(l)) : l->count;
}

int Tally_CmpAnsListEntry(const ANS_VALUE_LIST* l, const void* value, int index) {
    switch (AnsList_Kind(l)) {
    case SC_NUMBERS: {
        float a = *static_cast<const float*>(value), b;
        std::memcpy(&b, static_cast<const uint8_t*>(l->values) + 4 * index, 4);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    case SC_DATETIME: {
        DATETIME_ANS b;
        std::memcpy(b.b, static_cast<const uint8_t*>(l->values) + 5 * index, 5);
        return Scale_CmpDateTimeAns(&l->dtFmt, static_cast<const DATETIME_ANS*>(value), &l->dtFmt,
                                    &b);
    }
    default:
        return MORVELL_UTIL::StrCmpi(static_cast<const char*>(value),
                                     PACKEDSTR::GetStr(Packed(l), index));
    }
}

void Tally_FindAnsListValue(const ANS_VALUE_LIST* l, const void* value, int* found, int* insert) {
    MORVELL_UTIL* u = U();
    int f = 0, ins = 0;
    if (Refuse(u, kSrcFind)) {
    } else if (!l || !value) {
        Fail(u, kSrcFind, 0xD001);
    } else {
        const int n = Tally_AnsListCount(l);
        // Compare with the first entry, then the last, then bisect.
        int lo = 1, hi = n;
        if (n == 0) {
            ins = 1;
        } else {
            int c = Tally_CmpAnsListEntry(l, value, 0);
            if (c <= 0) {
                (c == 0 ? f : ins) = 1;
            } else if ((c = Tally_CmpAnsListEntry(l, value, n - 1)) >= 0) {
                (c == 0 ? f : ins) = c == 0 ? n : n + 1;
            } else {
                // Entry lo sorts before the value and entry hi after it.
                while (hi - lo > 1) {
                    const int mid = (lo + hi) / 2;
                    c = Tally_CmpAnsListEntry(l, value, mid - 1);
                    if (c == 0) {
                        f = mid;
                        break;
                    }
                    (c < 0 ? hi : lo) = mid;
                }
                if (!f) ins = hi;
            }
        }
    }
    if (found) *found = f;
    if (insert) *insert = ins;
}

int Tally_InsertAnsListValue(ANS_VALUE_LIST* l, int position, const void* value) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInsert)) return 0;
    if (!l || !value) return Fail(u, kSrcInsert, 0xD001), 0;
    if (l->flags & ANSLIST_BORROWED) return Fail(u, kSrcInsert, 0xD011), 0;
    const int n = Tally_AnsListCount(l);
    if (position < 1 || position > n + 1) return Fail(u, kSrcInsert, 0xD005), 0;
    if (AnsList_IsText(l)) {
        const char* t = static_cast<const char*>(value);
        if (!*t) return 0;
        if (std::strlen(t) > size_t(kScAnsTokenMax) || std::strchr(t, '\r')) return TP_LABEL_LENGTH;
        PACKEDSTR* p = Packed(l);
        const int ok = InsertStrPS(&p, t, position);
        l->values = p;
        if (Pending(u)) return Leave(u, kSrcInsert), 0;
        if (!ok) return TP_OVER_250;
        l->count = uint32_t(PACKEDSTR::Count(p));
        return 0;
    }
    const int size = EntrySize(AnsList_Kind(l));
    if (!size) return 0;
    if (n >= kValueMax) return TP_OVER_250;
    if (uint32_t(n) >= l->capacity || !l->values) {
        const int cap = int(std::min<int64_t>(int64_t(l->capacity) + kGrowBy, kValueMax));
        void* h = l->values;
        if (h)
            u->ShoReSize(&h, cap * size);
        else
            u->ShoAlloc(&h, cap * size);
        if (Pending(u)) return Leave(u, kSrcInsert), 0;
        l->values = h;
        l->capacity = uint32_t(cap);
    }
    auto* b = static_cast<uint8_t*>(l->values);
    std::memmove(b + position * size, b + (position - 1) * size, size_t(n - position + 1) * size);
    std::memcpy(b + (position - 1) * size, value, size);
    l->count = uint32_t(n + 1);
    return 0;
}

int Tally_AddFormAnswer(ANS_VALUE_LIST* l, int form, int q, int multiple, int mode) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddForm)) return 0;
    if (!l) return Fail(u, kSrcAddForm, 0xD001), 0;
    if (l->flags & ANSLIST_BORROWED) return Fail(u, kSrcAddForm, 0xD011), 0;
    switch (AnsList_Kind(l)) {
    case SC_WRITTEN:
    case SC_CHECKBOX: {
        const char* text = nullptr;
        const int rc = Ans_GetAnsText(q, AnsList_Kind(l) == SC_CHECKBOX ? 1 : 0, form, 0, &text);
        if (rc > 0) return rc;
        if (rc < 0 || !text || !*text) return 0;
        const std::string copy(text); // the access layer's buffer is reused
        return AddTokens(l, copy.c_str(), multiple, mode);
    }
    case SC_NUMBERS: {
        float v = 0;
        const int rc = Ans_GetNumberAns(q, 0, form, &v);
        if (rc > 0) return rc;
        if (rc == 0) AddValue(l, &v);
        return 0;
    }
    case SC_DATETIME: {
        DATETIME_ANS v{};
        const int rc = Ans_GetDateTimeAns(q, 0, form, &v);
        if (rc > 0) return rc;
        if (rc == 0 && Scale_AnsIsSet(&v)) AddValue(l, &v);
        return 0;
    }
    default:
        return 0;
    }
}

int Tally_AddAnsTextValues(ANS_VALUE_LIST* l, const SCALE_RCD* scale, const char* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddText)) return 0;
    if (!l) return Fail(u, kSrcAddText, 0xD001), 0;
    if (l->flags & ANSLIST_BORROWED) return Fail(u, kSrcAddText, 0xD011), 0;
    if (!text || !*text || AnsList_Problem(l)) return 0;
    if (AnsList_IsText(l)) {
        AddTokens(l, text, Tally_SplitsAnswers(scale), 0);
    } else if (AnsList_Kind(l) == SC_NUMBERS) {
        char* end = nullptr;
        const float v = std::strtof(text, &end);
        if (end != text) AddValue(l, &v);
    } else if (AnsList_Kind(l) == SC_DATETIME) {
        DATETIME_ANS v{};
        if (Scale_ParseDateTimeAns(&l->dtFmt, &v, text, nullptr, nullptr) == 1) AddValue(l, &v);
    }
    return 0;
}

int Tally_CollectAnsList(ANS_VALUE_LIST** holder, int q, int mode, int trim) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCollect)) return 0;
    if (!holder) return Fail(u, kSrcCollect, 0xD002), 0;
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    int rc = Tally_NewAnsList(holder, sc);
    if (rc || !*holder) return rc;
    ANS_VALUE_LIST* l = *holder;
    const int multi = Tally_SplitsAnswers(sc) ? 1 : 0;
    const int n = Ans_GetFormCount();
    CFmtProgressLines* progress = FmtProg_Running();
    if (n > 0) {
        uint8_t head[20] = {}; // the item head ShowTabulating reads: 20 bytes
        std::memcpy(head + 4, &q, 2);
        CFmtProgressLines::ShowTabulating(progress, head);
        // The answers of forms whose cells read alike are the same: with
        // the forms grouped, the first form of each group is read, in the
        // order the forms come (the values added are the same, in the same
        // order, and a problem comes at the same form).
        const bool text = AnsList_IsText(l);
        const int part = AnsList_Kind(l) == SC_CHECKBOX ? 1 : 0;
        TallyCellGroups groups;
        const bool grouped = groups.TakeQuestion(q, part) && groups.GroupAll(n);
        const size_t reads = grouped ? groups.Groups().size() : size_t(n);
        TextSet texts;
        ValueSet values(l);
        const bool valued = AnsList_Kind(l) == SC_NUMBERS || AnsList_Kind(l) == SC_DATETIME;
        for (size_t i = 0; i < reads && !Pending(u); ++i) {
            const int f = grouped ? groups.Groups()[i].first : int(i) + 1;
            if ((i & 63) == 0) CFmtProgressLines::ShowFormNumber(progress, f);
            rc = text     ? CollectText(&texts, f, q, part, multi, mode)
                 : valued ? values.Collect(f, q)
                          : Tally_AddFormAnswer(l, f, q, multi, mode);
            if (rc) {
                SetProblem(l, rc);
                PACKEDSTR* p = AnsList_IsText(l) ? Packed(l) : nullptr;
                l->values = p ? p : l->values;
                l->count = 0;
                break;
            }
        }
        if (text && !rc) texts.Into(l);
        if (valued && !rc && !Pending(u)) values.Into(l);
    }
    if (!rc && trim) Tally_TrimAnsList(l);
    CFmtProgressLines::ShowTabulating(progress, nullptr);
    if (Pending(u)) return Leave(u, kSrcCollect), 0;
    return rc;
}

const char* Tally_GetAnsListText(const ANS_VALUE_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGet)) return nullptr;
    if (!l || (!l->values && !AnsList_Problem(l))) return Fail(u, kSrcGet, 0xD001), nullptr;
    if (AnsList_Problem(l) || !AnsList_IsText(l)) return nullptr;
    if (n < 1 || n > Tally_AnsListCount(l)) return Fail(u, kSrcGet, 0xD005), nullptr;
    return PACKEDSTR::GetStr(Packed(l), n - 1);
}

float Tally_GetAnsListNum(const ANS_VALUE_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGet)) return Tally_EmptyValue();
    if (!l || (!l->values && !AnsList_Problem(l))) return Fail(u, kSrcGet, 0xD001), 0.0f;
    if (AnsList_Problem(l) || AnsList_Kind(l) != SC_NUMBERS) return Tally_EmptyValue();
    if (n < 1 || uint32_t(n) > l->count) return Fail(u, kSrcGet, 0xD005), Tally_EmptyValue();
    float v;
    std::memcpy(&v, static_cast<const uint8_t*>(l->values) + 4 * (n - 1), 4);
    return v;
}

void Tally_GetAnsListDateTime(const ANS_VALUE_LIST* l, DATETIME_ANS* out, int n) {
    MORVELL_UTIL* u = U();
    if (!out) return;
    std::memset(out->b, 0, 5);
    if (Refuse(u, kSrcGet)) return;
    if (!l || (!l->values && !AnsList_Problem(l))) return (void)Fail(u, kSrcGet, 0xD001);
    if (AnsList_Problem(l) || AnsList_Kind(l) != SC_DATETIME) return;
    if (n < 1 || uint32_t(n) > l->count) return (void)Fail(u, kSrcGet, 0xD005);
    std::memcpy(out->b, static_cast<const uint8_t*>(l->values) + 5 * (n - 1), 5);
}

int Tally_WrapAnsList(ANS_VALUE_LIST** holder, int kind, void* packed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrap)) return 0;
    if (!holder) return Fail(u, kSrcWrap, 0xD002);
    Tally_FreeAnsList(holder);
    auto* l = AllocBlk<ANS_VALUE_LIST>(u, sizeof(ANS_VALUE_LIST));
    if (!l) return Leave(u, kSrcWrap);
    std::memset(l, 0, sizeof *l);
    l->util.Initialize(u);
    l->flags = uint16_t((kind & ANSLIST_KIND_MASK) | ANSLIST_BORROWED);
    l->values = packed;
    l->count = uint32_t(PACKEDSTR::Count(static_cast<PACKEDSTR*>(packed)));
    *holder = l;
    return 0;
}

int Tally_OwnAnsList(ANS_VALUE_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOwn)) return 0;
    if (!l) return Fail(u, kSrcOwn, 0xD001);
    if (!(l->flags & ANSLIST_BORROWED)) return 0;
    const int32_t size = l->values ? u->ShoSize(l->values) : 0;
    void* h = nullptr;
    u->ShoAlloc(&h, std::max<int32_t>(size, 16));
    if (Pending(u)) return Leave(u, kSrcOwn);
    if (size) std::memcpy(h, l->values, size_t(size));
    l->values = h;
    l->flags &= uint16_t(~ANSLIST_BORROWED);
    return 0;
}

int Tally_CopyAnsList(const ANS_VALUE_LIST* l, ANS_VALUE_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return 0;
    if (!out) return Fail(u, kSrcCopy, 0xD002);
    *out = nullptr;
    if (!l) return 0;
    auto* c = AllocBlk<ANS_VALUE_LIST>(u, sizeof(ANS_VALUE_LIST));
    if (!c) return Leave(u, kSrcCopy);
    std::memcpy(static_cast<void*>(c), l, sizeof *c);
    c->util.Initialize(u);
    if (l->values && !(l->flags & ANSLIST_BORROWED)) {
        c->values = DupBlkOf(u, l->values);
        if (Pending(u)) {
            c->values = nullptr;
            FreeBlk(u, c);
            return Leave(u, kSrcCopy);
        }
    }
    *out = c;
    return 0;
}

void Tally_TrimAnsList(ANS_VALUE_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Pending(u) || !l || !l->values || (l->flags & ANSLIST_BORROWED)) return;
    if (AnsList_IsText(l)) {
        PACKEDSTR* p = Packed(l);
        Trim(&p);
        l->values = p;
        return;
    }
    const int size = EntrySize(AnsList_Kind(l));
    if (!size || l->capacity == l->count) return;
    void* h = l->values;
    u->ShoReSize(&h, std::max(1, int(l->count)) * size);
    if (Pending(u)) return;
    l->values = h;
    l->capacity = l->count;
}

void Tally_FreeAnsList(ANS_VALUE_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return;
    ANS_VALUE_LIST* l = *holder;
    if (l->values && !(l->flags & ANSLIST_BORROWED)) l->values = FreeBlk(u, l->values);
    u->ShoFree(holder);
}

// ---- the writer's pools ----

void* Tally_MakeAnsPool(int q, int p, int multi, const std::vector<int>* only) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPool)) return nullptr;
    // The distinct answers in list order, gathered whole and packed once;
    // past a packed list's limits the field goes as long text.
    TextSet pool;
    int64_t bytes = 8;
    int n = 0, written = 0;
    const int forms = Ans_GetFormCount();
    // A pass over every form: the save's window goes on answering meanwhile
    // (its bar moves with the column written after).
    FILE_PROGRESS* progress = Proj_GetFileProgress();
    for (int read = 0;; ++read) {
        if (only) {
            if (size_t(read) >= only->size() || Pending(u)) break;
            n = (*only)[size_t(read)];
            if (n < 1 || n > forms) break;
        } else if (Ans_NextWriteForm(&n, &written, 0, nullptr) || Pending(u) || n > forms) {
            break;
        }
        if (progress && read % 400 == 399 && progress->IsStarted()) progress->DoBump(0);
        if (Ans_GetFormStatus(n) != 0) continue; // voided forms keep no texts
        const char* text = nullptr;
        const int rc = Ans_GetAnsText(q, p, n, 0, &text);
        if (rc != 0 || !text || !*text) continue;
        const std::string all(text);
        for (size_t at = 0;;) {
            size_t end = multi ? all.find(';', at) : std::string::npos;
            const size_t stop = end == std::string::npos ? all.size() : end;
            // In the form the writer looks the answer up in.
            std::string key = Ans_PoolKey(all.data() + at, stop - at);
            const int64_t size = int64_t(key.size());
            if (size > 0 && pool.Insert(std::move(key))) {
                bytes += 4 + size + 1;
                if (pool.Size() > TextSet::kMaxStrings || bytes > TextSet::kMaxBytes)
                    return nullptr;
            }
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    if (Pending(u)) return Leave(u, kSrcPool), nullptr;
    PACKEDSTR* out = pool.Pack();
    if (Pending(u)) {
        if (out) u->ShoFree(&out);
        return Leave(u, kSrcPool), nullptr;
    }
    return out;
}

// ---- the hooks ----

int Tally_CollectWritList(QST_RCD* rcd) {
    const int q = QuestionNumber(rcd);
    if (!q) return 0;
    ANS_VALUE_LIST* l = nullptr;
    const int rc = Tally_CollectAnsList(&l, q, 0, 1);
    rcd->writList = l;
    return rc ? rc : Tally_AnsListCount(l);
}

int Tally_AddWritAns(QST_RCD* rcd, const char* text) {
    if (!rcd || !rcd->writList || !text) return 0;
    return Tally_AddAnsTextValues(rcd->writList,
                                  Qst_GetScale(Qst_ProjectStore(), QuestionNumber(rcd)), text);
}

void Tally_InstallAnsListHooks() {
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    look.collectAnsList = [](ANS_VALUE_LIST** out, int q, int wordMode, int trim) {
        return Tally_CollectAnsList(out, q, wordMode ? 1 : 0, trim);
    };
    look.ansListText = Tally_GetAnsListText;
    look.ansListNum = Tally_GetAnsListNum;
    look.ansListDateTime = Tally_GetAnsListDateTime;
}
