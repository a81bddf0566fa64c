// The password question: settings, the value list and matching.
#include "questionnaire/qst_pwd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "util/morvell_util.h"

namespace {

constexpr int kMaxValue = 200;

MORVELL_UTIL* Util() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

bool IsSeparator(uint8_t c) {
    return c <= ' ' || c == ';' || c == ',' || c == 0x7F;
}

void FreeBlock(char** p) {
    void* v = *p;
    Util()->ShoFree(&v);
    *p = nullptr;
}

std::string Folded(const char* text) {
    std::string s(text ? text : "");
    for (char& c : s)
        c = char(pbase::Cp1252Upper(uint8_t(c)));
    return s;
}

// 129 ignore bits: 16 whole bytes and bit 0 of the 17th.
bool IgnoreBitsEqual(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, 16) == 0 && ((a[16] ^ b[16]) & 1) == 0;
}

} // namespace

void Qst_InitPwdQst(PWD_QST* r) {
    if (!r) return;
    std::memset(r, 0, sizeof *r);
    r->shortest = 9999;
}

void Qst_FreePwdQst(PWD_QST* r) {
    if (!r) return;
    FreeBlock(&r->values);
    FreeBlock(&r->text);
    r->count = 0;
}

int Qst_LoadPwdList(PWD_QST* r, const char* data, int32_t size, int32_t* badRecord) {
    if (!r) return 0xD003;
    FreeBlock(&r->values);
    r->count = r->duplicates = 0;
    r->shortest = 9999;
    r->longest = 0;
    std::vector<std::string> vals;
    int32_t record = 0;
    bool skipHeader = (r->flags & PWD_HEADER) != 0;
    for (int32_t i = 0; data && i < size;) {
        while (i < size && IsSeparator(uint8_t(data[i])))
            ++i;
        int32_t start = i;
        while (i < size && !IsSeparator(uint8_t(data[i])))
            ++i;
        if (i == start) break;
        ++record;
        if (skipHeader && record == 1) continue;
        if (i - start > kMaxValue) {
            if (badRecord) *badRecord = record;
            return -2;
        }
        std::string v(data + start, size_t(i - start));
        if (r->flags & PWD_NO_CASE) v = Folded(v.c_str());
        vals.push_back(std::move(v));
    }
    if (vals.empty()) return -1;
    std::sort(vals.begin(), vals.end());
    size_t before = vals.size();
    vals.erase(std::unique(vals.begin(), vals.end()), vals.end());
    r->duplicates = int32_t(before - vals.size());
    for (const std::string& v : vals) {
        r->shortest = std::min<int16_t>(r->shortest, int16_t(v.size()));
        r->longest = std::max<int16_t>(r->longest, int16_t(v.size()));
    }
    size_t w = size_t(r->longest) + 1;
    void* block = nullptr;
    Util()->ShoAlloc(&block, int32_t(w * vals.size()));
    if (!block) return 0xD011;
    r->values = static_cast<char*>(block);
    std::memset(r->values, 0, w * vals.size());
    for (size_t k = 0; k < vals.size(); ++k)
        std::memcpy(r->values + k * w, vals[k].data(), vals[k].size());
    r->count = int32_t(vals.size());
    return 0;
}

// Typed text is folded the same way as the list when matching ignores case,
// so that a list held in upper case accepts what the respondent types.
int Qst_MatchPwdValue(const PWD_QST* r, const char* text) {
    if (!r || !text) return 0;
    bool noCase = (r->flags & PWD_NO_CASE) != 0;
    if (r->flags & PWD_FROM_FILE) {
        if (!r->values || r->count < 1) return 0;
        std::string key = noCase ? Folded(text) : std::string(text);
        size_t w = size_t(r->longest) + 1;
        int32_t lo = 0, hi = r->count - 1;
        while (lo <= hi) {
            int32_t mid = lo + (hi - lo) / 2;
            int c = std::strcmp(r->values + size_t(mid) * w, key.c_str());
            if (c == 0) return 1;
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return 0;
    }
    const char* fixed = r->text ? r->text : "";
    return noCase ? Folded(fixed) == Folded(text) : std::strcmp(fixed, text) == 0;
}

int Qst_PwdQstEqual(const PWD_QST* a, const PWD_QST* b) {
    bool aOn = a && (a->flags & PWD_ACTIVE), bOn = b && (b->flags & PWD_ACTIVE);
    if (!aOn || !bOn) return aOn == bOn;
    if (((a->flags ^ b->flags) & 0x3E) || a->question != b->question) return 0;
    if (std::strcmp(a->text ? a->text : "", b->text ? b->text : "") != 0) return 0;
    // Equal fixed-value settings are equal; a value file also needs the same
    // column and cleaning-slot exceptions.
    if (!(a->flags & PWD_FROM_FILE)) return 1;
    return a->valueCol == b->valueCol && IgnoreBitsEqual(a->ignore, b->ignore);
}
