// The conversion of one import record into a form's answers.
#include "interchange/imp_conv.h"

#include <cctype>
#include <cstring>

#include "interchange/ado_db.h"
#include "interchange/imp_fix.h"
#include "interchange/imp_run.h"
#include "pmlformat/pml_file.h"
#include "report/rpt_util.h"
#include "util/scanfile.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcFieldText = 0x6938,
    kSrcNoteError = 0x6939,
    kSrcRecordOfForm = 0x693A,
    kSrcSourceText = 0x693B,
};

// Copies a value trimmed of blanks and controls at both ends; -1 when
// nothing is left.
int TrimmedCopy(const char* from, int maxLen, int* truncated, char* text) {
    size_t n = from ? std::strlen(from) : 0;
    size_t b = 0;
    while (b < n && uint8_t(from[b]) <= 32)
        ++b;
    while (n > b && uint8_t(from[n - 1]) <= 32)
        --n;
    n -= b;
    if (n > size_t(maxLen)) {
        n = size_t(maxLen);
        if (truncated) *truncated = 1;
    }
    if (n) std::memcpy(text, from + b, n);
    text[n] = 0;
    return n ? 0 : -1;
}

} // namespace

int Imp_GetFieldText(IMPORT_RUN* run, int32_t record, int field, int part, int maxLen,
                     int* truncated, char* text) {
    MORVELL_UTIL* u = U();
    if (truncated) *truncated = 0;
    if (text) text[0] = 0;
    if (Refuse(u, kSrcFieldText)) return TopErr(u);
    if (!run) return Fail(u, kSrcFieldText, 0xD003);
    if (!text || maxLen < 0) return Fail(u, kSrcFieldText, 0xD001);
    switch (Imp_RunKind(run)) {
    case IMP_KIND_DELIMITED:
    case IMP_KIND_WEBFORM: {
        if (!run->scan) return Fail(u, kSrcFieldText, 0xD011);
        std::string buf(size_t(maxLen) + 1, '\0');
        const int rc = run->scan->GetRcdData(record, field, maxLen, buf.data());
        if (rc > 0) return rc;
        if (Pending(u)) return Leave(u, kSrcFieldText);
        if (rc == -1 && truncated) *truncated = 1;
        return TrimmedCopy(buf.c_str(), maxLen, truncated, text);
    }
    case IMP_KIND_SQL:
    case IMP_KIND_MDB: {
        if (!run->db) return Fail(u, kSrcFieldText, 0xD011);
        // One byte more than the caller takes, so a cut value is seen.
        std::string buf(size_t(maxLen) + 2, '\0');
        const int rc = Ado_ReadFieldText(run->db, record, field, maxLen + 2, buf.data());
        if (rc > 0) return rc;
        if (Pending(u)) return Leave(u, kSrcFieldText);
        if (rc == -1) return -1;
        return TrimmedCopy(buf.c_str(), maxLen, truncated, text);
    }
    case IMP_KIND_POLLMARK:
    case IMP_KIND_OPTIREAD: {
        if (!run->pml) return Fail(u, kSrcFieldText, 0xD011);
        int rc = run->pml->GotoRecord(record);
        if (rc > 0) return rc;
        const char* value = nullptr;
        rc = run->pml->GetFieldValueStr(field, part > 0 ? 1 : 0, &value, 0);
        if (rc > 0) return rc;
        if (rc < 0 || !value) return -1;
        return TrimmedCopy(value, maxLen, truncated, text);
    }
    default:
        return Fail(u, kSrcFieldText, 0xD011);
    }
}

void Imp_CleanText(char* text, int keepCr) {
    if (!text) return;
    const char* in = text;
    while (*in && uint8_t(*in) <= 32)
        ++in;
    // A leading doubled quote of a text without line ends stays whole.
    const bool keepFirstPair = !keepCr && *in == '"';
    char* out = text;
    bool afterQuote = false;
    for (const char* p = in; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p[1] == '\n') ++p;
            *out++ = keepCr ? '\r' : '\\';
            afterQuote = false;
        } else if (c < 32) {
            afterQuote = false;
        } else if (c == '"' && afterQuote) {
            afterQuote = false; // the second of a pair
        } else {
            *out++ = char(c);
            afterQuote = c == '"' && !(keepFirstPair && p == in);
        }
    }
    while (out > text && uint8_t(out[-1]) <= 32)
        --out;
    *out = 0;
}

void Imp_NoteError(IMPORT_RUN* run, int32_t record, int code) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNoteError)) return;
    if (!run) return Report(u, kSrcNoteError, 0xD003);
    if (run->convErrors == 0) run->convFirstError = record;
    ++run->convErrors;
    if (code <= -1 && code >= -32) run->convErrorSet |= 1u << (-code - 1);
    run->convErrorSeen = 1;
}

int32_t Imp_RecordOfForm(IMPORT_RUN* run, int32_t form, int question, int part) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRecordOfForm)) return 0;
    if (!run) return -1;
    if (form < 1 || form > run->formsBefore + run->formsAdded)
        return Fail(u, kSrcRecordOfForm, 0xD005), 0;
    const int32_t* matched = run->matched;
    if (!matched || BlkSize(matched) < form * 4) return 0;
    const int32_t record = matched[form - 1];
    if (question == 0 && part == 3 && Imp_RecordMarked(run->keepIdMarks, record)) return 0;
    return record;
}

int Imp_SourceText(IMPORT_RUN* run, int32_t record, int field, int part, std::string* text,
                   int* cut) {
    MORVELL_UTIL* u = U();
    if (cut) *cut = 0;
    if (text) text->clear();
    if (Refuse(u, kSrcSourceText)) return TopErr(u);
    if (!run || !text) return Fail(u, kSrcSourceText, 0xD003);
    if (IMP_CORRECTIONS* corr = run->corrections) {
        const char* fixed = nullptr;
        if (ImpCorr_SlotOfField(corr, field) >= 0 && ImpCorr_GetText(corr, field, record, &fixed)) {
            if (!fixed || !*fixed) return -1;
            size_t n = std::strlen(fixed);
            if (n > size_t(kImpConvTextMax)) {
                n = size_t(kImpConvTextMax);
                if (cut) *cut = 1;
            }
            text->assign(fixed, n);
            return 0;
        }
        if (Pending(u)) return Leave(u, kSrcSourceText);
    }
    std::string buf(size_t(kImpConvTextMax) + 1, '\0');
    int truncated = 0;
    const int rc = Imp_GetFieldText(run, record, field, part, kImpConvTextMax, &truncated,
                                    buf.data());
    if (rc > 0) return rc;
    if (cut) *cut = truncated;
    if (rc < 0) return -1;
    text->assign(buf.c_str());
    return 0;
}

bool Imp_BoxMarked(const char* text) {
    if (!text) return false;
    if (std::tolower(uint8_t(text[0])) == 'o' && std::tolower(uint8_t(text[1])) == 'n' && !text[2])
        return true;
    return text[0] && std::strchr("YyTt1", text[0]) != nullptr;
}

int Imp_MultiAnswerText(const char* text, int other, std::string* out) {
    out->clear();
    if (!text) text = "";
    std::string codes;
    for (const char* p = text; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (std::isdigit(c) || c == '-' || c == '+') {
            codes += char(c);
        } else if (c < '!' || std::strchr(",;\t()[]{}", c)) {
            codes += ' ';
        } else {
            *out = text;
            if (other) *out += "; Other";
            return 0;
        }
    }
    if (other) codes += " 254";
    const size_t b = codes.find_first_not_of(' ');
    if (b != std::string::npos) *out = codes.substr(b, codes.find_last_not_of(' ') - b + 1);
    return 1;
}
