/*
 * Parses a memory-mapped text file of tags, followed behind the closing PML tag by data records
 * made of "&", a field code, "=" and a value. PML_StartReader opens and maps the file, checks the
 * header tag and rewinds; the tag readers then move one shared cursor, r->pos, forward by way of
 * PML_ReadNextTag, looping until it reports the end of the tag. Record reading needs dataStart,
 * which comes from an indexed open or from _PML_StartData. PML_EnumRecords walks the records in
 * file order, while PML_GotoRecord needs the index built by PML_StartDataRandom. Both set the
 * current record, curStart and curLen, in which the answer functions decode pairs. PML_WARN means
 * that input was accepted although something in it was passed over.
 */
#include "pmlformat/pml_read.h"

#include "pmlformat/pml_codec.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// Ties a tag name to the ids of its opening and closing forms; a close of 0 means there is no
// closing form. SL and SH share id 5, so a lookup by id finds the first row, SL, while a lookup by
// name gives 5 for both.
struct NameId {
    const char* name;
    int16_t open, close;
};
// The 18 tag names; the last seven have no closing tag.
const NameId kNames[] = {
    {"PML", 1, 2},       {"SCALES", 3, 7},           {"SCALE", 4, 6},
    {"FIELDS", 8, 11},   {"QUESTIONNAIRES", 12, 13}, {"QUESTIONNAIRE", 14, 15},
    {"PAGE", 16, 17},    {"FIELD", 9, 10},           {"QUESTION", 18, 23},
    {"PRIVATE", 24, 25}, {"TILE", 26, 27},           {"SL", 5, 0},
    {"SH", 5, 0},        {"ENTRY", 22, 0},           {"LAYOUT", 21, 0},
    {"GROUP", 20, 0},    {"FLDROW", 28, 0},          {"FLDCOL", 29, 0},
};

bool IsBlank(uint8_t c) {
    return c <= 0x20;
}

// Bytes that stop the scan inside a record: controls, blanks, bytes from
// 0x80 up and "&".
struct StopTable {
    // Indexed by the byte itself. CR and LF fall in the range up to 0x20, so the scan in
    // _PML_RecordBounds halts at a line end as well as at a field code.
    bool t[256];
    StopTable() {
        for (int i = 0; i < 256; ++i)
            t[i] = i <= 0x20 || i >= 0x80 || i == '&';
    }
};
const StopTable kStop;

// An empty file may have a null view: with size 0 no position lies below the size, so no byte is
// fetched. A null view with a size above 0 means the map was released.
bool Mapped(const PML_READER32* r) {
    return r && (r->view || r->size == 0);
}

void SkipBlanks(PML_READER32* r) {
    while (r->pos < r->size && IsBlank(r->view[r->pos]))
        ++r->pos;
}

// The name to search for a tag id: the name, or "/" and the name for a
// closing id.
bool SearchName(int id, char* out) {
    // The longest result is "/QUESTIONNAIRES", 15 characters and the terminator, which fits the
    // 20-byte buffers of the callers. A new, longer tag name must respect that size.
    for (const NameId& n : kNames) {
        if (n.open == id) {
            std::strcpy(out, n.name);
            return true;
        }
        // The test for 0 keeps id 0 from matching the rows that have no closing tag.
        if (n.close == id && id != 0) {
            out[0] = '/';
            std::strcpy(out + 1, n.name);
            return true;
        }
    }
    return false;
}

// Offset of the "<" of the next tag named target at or after from, or -1.
int32_t FindTag(const PML_READER32* r, const char* target, int32_t from) {
    // Only the file's bytes are folded to upper case, so target has to be given in upper case.
    size_t len = std::strlen(target);
    const uint8_t* v = r->view;
    int32_t p = from;
    while (p < r->size) {
        const void* lt = std::memchr(v + p, '<', size_t(r->size - p));
        if (!lt) return -1;
        p = int32_t(static_cast<const uint8_t*>(lt) - v);
        // Blanks between "<" and the name are allowed, as they are in PML_ReadNextTag.
        int32_t q = p + 1;
        while (q < r->size && IsBlank(v[q]))
            ++q;
        size_t k = 0;
        while (k < len && q + int32_t(k) < r->size &&
               uint8_t(std::toupper(v[q + k])) == uint8_t(target[k]))
            ++k;
        if (k == len) {
            int32_t e = q + int32_t(len);
            // The name must end here, or a search for SCALE would stop at "<SCALES=3>": after the
            // five matching letters comes "S", so the search goes on. A name cut off by the end of
            // the file counts as a match.
            if (e >= r->size || v[e] == '>' || v[e] == '=' || IsBlank(v[e])) return p;
        }
        ++p;
    }
    return -1;
}

// Gives the offset just behind the next ">", or -1 if there is none, which the callers report as
// PML_EOF.
int32_t AfterGt(const PML_READER32* r, int32_t from) {
    const void* gt = std::memchr(r->view + from, '>', size_t(r->size - from));
    return gt ? int32_t(static_cast<const uint8_t*>(gt) - r->view) + 1 : -1;
}

// Reads the first token of a tag that must be named head (case ignored).
int16_t ReadHead(PML_READER32* r, const char* head, char* value, int valueSize, int* end,
                 int* has) {
    // Holds the 50 characters PML_ReadNextTag accepts, "<" and "/" included, and the terminator.
    char name[51];
    int16_t rc = PML_ReadNextTag(r, name, value, valueSize, end, has);
    // A tag is required at this point, so running out of input is a format error here and not a
    // normal end.
    if (rc == PML_EOF) return PML_MALFORMED;
    if (rc != PML_OK) return rc;
    return strcasecmp(name, head) == 0 ? PML_OK : PML_MALFORMED;
}

// Reads a head of the form "<NAME=number" and checks the number against lo and hi, both included.
// *out is written only on success. The tag may still be open afterwards; *end tells the caller
// whether its ">" was read.
int16_t ReadCountTag(PML_READER32* r, const char* head, long lo, long hi, long* out, int* end) {
    char val[64];
    int has = 0;
    int16_t rc = ReadHead(r, head, val, sizeof val, end, &has);
    if (rc != PML_OK) return rc;
    long v;
    if (!has || !PmlParseInt(val, &v) || v < lo || v > hi) return PML_MALFORMED;
    *out = v;
    return PML_OK;
}

// Closes a tag whose count has been read. Further attributes are read over and turn the result
// into PML_WARN; a failure while reading them is passed on.
int16_t SkipRestWarn(PML_READER32* r, int end) {
    if (end) return PML_OK;
    int16_t rc = _PML_SkipToTagEnd(r);
    return rc == PML_OK ? PML_WARN : rc;
}

} // namespace

bool PmlParseInt(const char* text, long* out) {
    if (!text || !*text) return false;
    char* e = nullptr;
    long v = std::strtol(text, &e, 10);
    // The whole text must be a number: "12x" fails at the "x". strtol would skip leading blanks,
    // so the first character is checked as well and " 5" fails too. A number too large for long is
    // clamped by strtol and not refused, which leaves the range check to the caller.
    if (*e || e == text ||
        !(text[0] == '-' || text[0] == '+' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    *out = v;
    return true;
}

// Turns a revision text into thousandths plus a letter offset. "1.2B" gives 1.2, then 1200, and
// "B" adds 66 - 64 = 2, so 1202. A lower case letter counts differently: "b" adds 98 - 64 = 34,
// giving 1234.
int32_t PmlRevisionNumber(const char* text) {
    if (!text) return 0;
    // A scale of 0 also means that no decimal point was seen yet; afterwards it is the weight of
    // the next decimal digit. A second point therefore ends the number.
    double v = 0, scale = 0;
    bool digits = false;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = true;
            if (scale == 0)
                v = v * 10 + (*p - '0');
            else
                v += (*p - '0') * scale, scale /= 10;
        } else if (*p == '.' && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    // Without digits the result is 0, which PML_FileTagIn refuses as malformed.
    if (!digits) return 0;
    // Rounding is needed because decimal fractions such as 0.1 have no exact binary form, and
    // truncation could lose one thousandth.
    int32_t n = int32_t(std::lround(v * 1000));
    for (const char* p = text; *p; ++p) {
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
            n += *p - 64;
            break;
        }
    }
    return n;
}

int16_t PML_StartReader(PML_READER32** reader, const char* name, int indexSections) {
    if (!reader || !name || !*name) return PML_BADARG;
    PML_READER32* r = new (std::nothrow) PML_READER32;
    if (!r) return PML_NOMEM;
    *reader = r;
    // *reader is already set, so from here on a failed start still hands the caller a reader,
    // which PML_EndReader with freeState set has to release.
    if (!r->file.Open(name, pbase::OpenMode::Read) || !r->map.Open(name)) return PML_FILEERR;
    // Positions are 32-bit throughout the format.
    if (r->map.Size() > 0x7FFFFFF0u) return PML_FILEERR;
    r->view = r->map.Data();
    r->size = int32_t(r->map.Size());
    // PML_WARN does not stop the start; it is kept in rc and becomes the final result.
    int16_t rc = PML_FileTagIn(r, &r->hdr);
    if (rc != PML_OK && rc != PML_WARN) return rc;
    if (indexSections) {
        // A file need not have a PRIVATE section; the others must be there.
        int32_t from = r->pos;
        int32_t p = FindTag(r, "PRIVATE", from);
        r->posPrivate = p < 0 ? 0 : p;
        // The order matters: each search begins behind the previous find, so a file with these
        // sections in another order ends in PML_EOF.
        const char* sections[] = {"SCALES", "FIELDS", "QUESTIONNAIRES", "/PML"};
        int32_t* slots[] = {&r->posScales, &r->posFields, &r->posQstnrs, &r->dataStart};
        for (int i = 0; i < 4; ++i) {
            p = FindTag(r, sections[i], from);
            if (p < 0) return PML_EOF;
            *slots[i] = p;
            from = p + 1;
        }
        // The search left dataStart at the "<" of the closing tag; the records begin behind its
        // ">".
        r->dataStart = AfterGt(r, r->dataStart);
        if (r->dataStart < 0) return PML_EOF;
    }
    // Back to the start of the file, so the caller reads the header tag again as the first step of
    // its own pass. A curStart of -1 stands for no current record.
    r->pos = 0;
    r->curStart = -1;
    return rc;
}

// With freeState 0 just the map and the record index go, while the file stays open and the size is
// kept, so PML_GetFileSize still answers. For a file that is not empty, PML_ReadNextTag then
// returns PML_FILEERR because the view is null.
int16_t PML_EndReader(PML_READER32** reader, int freeState) {
    if (!reader || !*reader) return PML_BADARG;
    PML_READER32* r = *reader;
    r->map.Close();
    r->view = nullptr;
    std::free(r->rcdStart);
    std::free(r->rcdLen);
    // The null pointers make a second call harmless to the freed arrays and make PML_GotoRecord
    // refuse record numbers.
    r->rcdStart = r->rcdLen = nullptr;
    r->indexRoom = 0;
    if (freeState) {
        r->file.Close();
        delete r;
        *reader = nullptr;
    }
    return PML_OK;
}

int32_t PML_GetFileSize(const PML_READER32* reader) {
    return reader && reader->file.IsOpen() ? reader->size : 0;
}

// Reads the header through a temporary reader over a heap copy, without mapping the file. *hdr
// stays zeroed unless the header is accepted, and the file position is put back afterwards. A
// PML_WARN from the header is reported as PML_OK.
int16_t PML_PeekFile(pbase::File* file, PML_FILEHDR* hdr) {
    if (!hdr) return PML_BADARG;
    std::memset(hdr, 0, sizeof *hdr);
    if (!file || !file->IsOpen()) return PML_BADARG;
    int64_t size = file->Size(), here = file->Tell();
    if (size < 0) return PML_FILEERR;
    // The header tag sits at the start; a megabyte holds it with room to spare.
    size_t n = size_t(size < (1 << 20) ? size : (1 << 20));
    // malloc(0) may return null, which would look like a lack of memory for an empty file.
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!buf) return PML_NOMEM;
    int16_t rc = PML_FILEERR;
    if (file->Seek(0) == 0 && file->Read(buf, n) == int64_t(n)) {
        PML_READER32 r;
        r.view = buf;
        r.size = int32_t(n);
        // Parsed into a local header first, since PML_FileTagIn fills in fields before it finds a
        // later error.
        PML_FILEHDR h;
        rc = PML_FileTagIn(&r, &h);
        if (rc == PML_WARN) rc = PML_OK;
        if (rc == PML_OK) *hdr = h;
    }
    if (here >= 0) file->Seek(here);
    std::free(buf);
    return rc;
}

int16_t PML_GetFilePos(PML_READER32* r, int32_t* pos) {
    if (!r || !pos || !r->file.IsOpen()) return PML_BADARG;
    if (!r->map.IsOpen()) return PML_FILEERR;
    *pos = r->pos;
    return PML_OK;
}

int16_t PML_SetFilePos(PML_READER32* r, int32_t pos, int mode) {
    if (!r) return PML_BADARG;
    // Mode 1 is relative to the cursor, other modes count from the start. The sum is made in 64
    // bits so that it cannot overflow; a position equal to the size is valid and means the end of
    // the file.
    int64_t p = mode == 1 ? int64_t(r->pos) + pos : pos;
    if (p < 0 || p > r->size) return PML_BADARG;
    r->pos = int32_t(p);
    return PML_OK;
}

int16_t _PML_BuffGetChar(PML_READER32* r, uint8_t* byte) {
    if (!r || !byte) return PML_BADARG;
    if (r->pos >= r->size) return PML_EOF;
    *byte = r->view[r->pos++];
    return PML_OK;
}

int16_t PML_ReadNextTag(PML_READER32* r, char* name, char* value, int valueSize, int* tagEnd,
                        int* hasValue) {
    // The outputs are cleared before anything can fail, so callers may pass uninitialised flags
    // and read them after an error.
    if (tagEnd) *tagEnd = 0;
    if (hasValue) *hasValue = 0;
    if (value && valueSize > 0) value[0] = 0;
    if (!r || !name) return PML_BADARG;
    name[0] = 0;
    if (!Mapped(r)) return PML_FILEERR;
    const uint8_t* v = r->view;
    // One call takes one token, with its value if it has one. <SCALE=3 NAME="x"> gives "<SCALE"
    // with "3", and on the next call "NAME" with "x" and *tagEnd set. On failure the cursor stays
    // where the scan stopped.
    SkipBlanks(r);
    if (r->pos >= r->size) return PML_EOF;
    size_t n = 0;
    if (v[r->pos] == '<') {
        name[n++] = '<';
        ++r->pos;
        SkipBlanks(r);
        if (r->pos < r->size && v[r->pos] == '/') {
            name[n++] = '/';
            ++r->pos;
            SkipBlanks(r);
        }
    }
    while (r->pos < r->size) {
        uint8_t c = v[r->pos];
        if (IsBlank(c) || c == '=' || c == '>') break;
        // The limit includes "<" and "/", and matches the 51-byte name buffers of the callers.
        // Longer names are refused, not cut.
        if (n >= 50) {
            name[n] = 0;
            return PML_MALFORMED;
        }
        name[n++] = char(c);
        ++r->pos;
    }
    // The name is empty if the token starts with "=" or ">". Either character is consumed below,
    // so loops that skip empty names still move forward.
    name[n] = 0;
    SkipBlanks(r);
    if (r->pos < r->size && v[r->pos] == '=') {
        ++r->pos;
        SkipBlanks(r);
        // Set for "X=" as well, so a caller can tell an empty value from a missing one.
        if (hasValue) *hasValue = 1;
        int32_t start, len;
        if (r->pos < r->size && v[r->pos] == '"') {
            start = r->pos + 1;
            // A quoted value runs to the next quote and may hold blanks, line breaks and ">".
            // Without a closing quote the result is PML_EOF.
            const void* q = std::memchr(v + start, '"', size_t(r->size - start));
            if (!q) return PML_EOF;
            len = int32_t(static_cast<const uint8_t*>(q) - v) - start;
            r->pos = start + len + 1;
        } else {
            start = r->pos;
            while (r->pos < r->size && !IsBlank(v[r->pos]) && v[r->pos] != '>') {
                if (v[r->pos] == '"') return PML_MALFORMED;
                ++r->pos;
            }
            len = r->pos - start;
        }
        // Callers that pass no buffer read over a value of any length. With a buffer, a value that
        // does not fit together with its terminator is an error and is not shortened.
        if (value) {
            if (len > valueSize - 1) return PML_MALFORMED;
            std::memcpy(value, v + start, size_t(len));
            value[len] = 0;
        }
        SkipBlanks(r);
    }
    if (r->pos < r->size && v[r->pos] == '>') {
        ++r->pos;
        if (tagEnd) *tagEnd = 1;
    }
    return PML_OK;
}

// Looks ahead without moving the cursor: it reads the next token, restores r->pos and gives the id
// of the opening or closing form. A token that does not begin with "<" or has an unknown name is
// PML_MALFORMED.
int16_t PML_NextTagIs(PML_READER32* r) {
    if (!r) return PML_BADARG;
    int32_t keep = r->pos;
    char name[51];
    int end = 0;
    int16_t rc = PML_ReadNextTag(r, name, nullptr, 0, &end);
    r->pos = keep;
    if (rc == PML_EOF) return rc;
    if (rc != PML_OK || name[0] != '<') return PML_MALFORMED;
    bool closing = name[1] == '/';
    const char* bare = name + (closing ? 2 : 1);
    for (const NameId& t : kNames) {
        if (strcasecmp(bare, t.name) == 0) {
            if (!closing) return t.open;
            // A closing form of a tag that has none, such as "</ENTRY>", is malformed.
            return t.close ? t.close : PML_MALFORMED;
        }
    }
    return PML_MALFORMED;
}

// Leaves the cursor at the "<" of the tag, or behind its ">" if through is set. If the tag is not
// found, the cursor does not move.
int16_t PML_SkipToTag(PML_READER32* r, int id, int through) {
    char target[20];
    if (!r || !SearchName(id, target)) return PML_BADARG;
    int32_t p = FindTag(r, target, r->pos);
    if (p < 0) return PML_EOF;
    if (through) {
        p = AfterGt(r, p);
        if (p < 0) return PML_EOF;
    }
    r->pos = p;
    return PML_OK;
}

int16_t _PML_SkipToTagEnd(PML_READER32* r) {
    char name[51];
    int end = 0;
    while (!end) {
        // Reading token by token, instead of looking for ">", keeps a ">" inside a quoted value
        // from ending the tag too early.
        int16_t rc = PML_ReadNextTag(r, name, nullptr, 0, &end);
        if (rc != PML_OK) return rc;
    }
    return PML_OK;
}

// Reads a closing tag by its name ("</" and name); extra content is read over
// with -3.
int16_t PmlEndTagByName(PML_READER32* r, const char* bare) {
    char name[51];
    int end = 0, has = 0;
    int16_t rc = PML_ReadNextTag(r, name, nullptr, 0, &end, &has);
    if (rc == PML_EOF) return PML_MALFORMED;
    if (rc != PML_OK) return rc;
    if (name[0] != '<' || name[1] != '/' || strcasecmp(name + 2, bare) != 0) return PML_MALFORMED;
    // A value on a closing tag is tolerated: "</PML=1>" gives PML_WARN and "</PML>" gives PML_OK.
    if (has && end) return PML_WARN;
    int16_t s = SkipRestWarn(r, end);
    return (s == PML_OK && has) ? PML_WARN : s;
}

int16_t PML_EndTagIn(PML_READER32* r, int closeId) {
    if (!r) return PML_BADARG;
    for (const NameId& t : kNames)
        if (t.close == closeId && closeId != 0) return PmlEndTagByName(r, t.name);
    return PML_BADARG;
}

int16_t PML_CopyToTag(PML_READER32* r, PML_OUTFILE* out, int id, int through) {
    char target[20];
    if (!r || !out || !r->file.IsOpen() || !SearchName(id, target)) return PML_BADARG;
    int32_t p = FindTag(r, target, r->pos);
    if (p < 0) return PML_EOF;
    if (through && (p = AfterGt(r, p)) < 0) return PML_EOF;
    // Copies from the cursor up to the tag, or including it if through is set. The cursor moves
    // only after the write succeeds, so a failed write leaves it where it was.
    int16_t rc = PML_WriteBuff(out, r->view + r->pos, p - r->pos);
    if (rc != PML_OK) return rc;
    r->pos = p;
    return PML_OK;
}

int16_t PML_FileTagIn(PML_READER32* r, PML_FILEHDR* hdr) {
    if (!r || !hdr) return PML_BADARG;
    std::memset(hdr, 0, sizeof *hdr);
    char name[51];
    // Each token overwrites this buffer, so a value must be copied or decoded into the header
    // before the next one is read.
    char* val = PmlSharedBuffer();
    int end = 0, has = 0;
    int16_t rc = PML_ReadNextTag(r, name, val, PML_MAX_VALUE + 1, &end, &has);
    if (rc != PML_OK && rc != PML_EOF && rc != PML_MALFORMED) return rc;
    // The head must be a bare "<PML" with attributes to follow: both "<PML=1" and "<PML>" are
    // refused, as the revision and the creator are required.
    if (rc != PML_OK || strcasecmp(name, "<PML") != 0 || has || end) return PML_MALFORMED;
    bool warn = false, haveRev = false;
    while (!end) {
        rc = PML_ReadNextTag(r, name, val, PML_MAX_VALUE + 1, &end, &has);
        if (rc == PML_EOF) return PML_MALFORMED;
        if (rc != PML_OK) return rc;
        if (!name[0]) continue;
        size_t len = std::strlen(val);
        // Checks only the length of a date, 12 to 20 characters, and keeps the text as it stands.
        auto date = [&](char* field) {
            if (len < 12 || len > 20) return false;
            std::memcpy(field, val, len + 1);
            return true;
        };
        if (strcasecmp(name, "REVISION") == 0) {
            if (len < 3 || len > 5) return PML_MALFORMED;
            std::memcpy(hdr->revision, val, len + 1);
            haveRev = true;
        } else if (strcasecmp(name, "CREATEDON") == 0) {
            if (!date(hdr->createdOn)) return PML_MALFORMED;
        } else if (strcasecmp(name, "LASTON") == 0) {
            if (!date(hdr->lastOn)) return PML_MALFORMED;
        } else if (strcasecmp(name, "CREATEDBY") == 0 || strcasecmp(name, "LASTBY") == 0) {
            // Kept decoded, so that a rewrite encodes the name once again
            // rather than encoding its encoded form.
            char* field = (name[1] == 'R' || name[1] == 'r') ? hdr->createdBy : hdr->lastBy;
            // CREATEDBY and LASTBY are told apart by their second letter. Any result of the
            // decoder other than PML_OK refuses the whole header.
            if (len > 200 || _PML_TagToAnsi(val, field, 201, nullptr) != PML_OK)
                return PML_MALFORMED;
        } else if (strcasecmp(name, "CREATEDUID") == 0 || strcasecmp(name, "TEMPLATEUID") == 0) {
            // A value longer than an identifier is not kept.
            if (len > 13)
                warn = true;
            else
                std::memcpy(name[1] == 'R' || name[1] == 'r' ? hdr->createdUid : hdr->templateUid,
                            val, len + 1);
        } else {
            // Unknown attributes do not fail the header, but the caller learns of them through
            // PML_WARN.
            warn = true;
        }
    }
    if (!haveRev) return PML_MALFORMED;
    hdr->revNumber = PmlRevisionNumber(hdr->revision);
    if (hdr->revNumber == 0 || !hdr->createdBy[0]) return PML_MALFORMED;
    // PML_FAIL sets a well-formed header of a revision that is not read apart from a malformed
    // one. "0.904" gives 904 and passes, "0.903" does not, and 908 is excluded by itself. *hdr is
    // already filled in at this point.
    if (hdr->revNumber < 904 || hdr->revNumber == 908) return PML_FAIL;
    r->oldGen = hdr->revNumber <= PML_REV_OLD;
    return warn ? PML_WARN : PML_OK;
}

// Either output may be null; one that is given needs 201 bytes, the size of the decoded text that
// is copied into it.
int16_t PML_PrivateTagIn(PML_READER32* r, char* name, char* revision) {
    if (!r) return PML_BADARG;
    if (name) name[0] = 0;
    if (revision) revision[0] = 0;
    char tok[51];
    char* val = PmlSharedBuffer();
    int end = 0, has = 0;
    int16_t rc = ReadHead(r, "<PRIVATE", nullptr, 0, &end, &has);
    if (rc != PML_OK) return rc;
    if (has) return PML_MALFORMED;
    bool warn = false, haveName = false;
    while (!end) {
        rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
        if (rc == PML_EOF) return PML_MALFORMED;
        if (rc != PML_OK) return rc;
        if (!tok[0]) continue;
        bool isName = strcasecmp(tok, "NAME") == 0;
        if (isName || strcasecmp(tok, "REVISION") == 0) {
            size_t len = std::strlen(val);
            if (len > 200) return PML_MALFORMED;
            char tmp[201];
            rc = PmlDecodePtc(reinterpret_cast<const uint8_t*>(val), len, false, tmp, sizeof tmp,
                              false, true, nullptr);
            if (rc == PML_FAIL) return PML_MALFORMED;
            if (rc == PML_WARN) warn = true;
            char* out = isName ? name : revision;
            if (out) std::strcpy(out, tmp);
            // The last NAME in the tag decides, and one that decodes to an empty text counts as
            // missing.
            if (isName) haveName = tmp[0] != 0;
        } else {
            warn = true;
        }
    }
    if (!haveName) return PML_MALFORMED;
    return warn ? PML_WARN : PML_OK;
}

int16_t PML_ScalesTagIn(PML_READER32* r, int16_t* count) {
    if (!r) return PML_BADARG;
    long v;
    int end;
    int16_t rc = ReadCountTag(r, "<SCALES", 0, 999, &v, &end);
    if (rc != PML_OK) return rc;
    // Stored before the rest of the tag is read, so the count is set even if that step then fails.
    if (count) *count = int16_t(v);
    return SkipRestWarn(r, end);
}

int16_t PML_FieldsTagIn(PML_READER32* r, int16_t* count) {
    if (!r) return PML_BADARG;
    long v;
    int end;
    int16_t rc = ReadCountTag(r, "<FIELDS", 0, 2000, &v, &end);
    if (rc != PML_OK) return rc;
    // Stricter than the SCALES tag: nothing may follow the count, so further attributes are an
    // error here and not a warning.
    if (!end) return PML_MALFORMED;
    if (count) *count = int16_t(v);
    return PML_OK;
}

int16_t PML_QstnrsTagIn(PML_READER32* r, int16_t* count, int* locked) {
    if (!r) return PML_BADARG;
    long v;
    int end;
    int16_t rc = ReadCountTag(r, "<QUESTIONNAIRES", 0, 99, &v, &end);
    if (rc != PML_OK) return rc;
    if (count) *count = int16_t(v);
    if (locked) *locked = 0;
    bool warn = false;
    char tok[51];
    int has;
    while (!end) {
        rc = PML_ReadNextTag(r, tok, nullptr, 0, &end, &has);
        if (rc == PML_EOF) return PML_MALFORMED;
        if (rc != PML_OK) return rc;
        if (!tok[0]) continue;
        // LOCKED counts only as a bare word. "LOCKED=1" is treated as an unknown attribute: it
        // gives PML_WARN and leaves *locked at 0.
        if (strcasecmp(tok, "LOCKED") == 0 && !has) {
            if (locked) *locked = 1;
        } else {
            warn = true;
        }
    }
    return warn ? PML_WARN : PML_OK;
}

int16_t PML_PageTagIn(PML_READER32* r, int16_t* page) {
    if (!r) return PML_BADARG;
    long v;
    int end;
    int16_t rc = ReadCountTag(r, "<PAGE", 1, 99, &v, &end);
    if (rc != PML_OK) return rc;
    if (page) *page = int16_t(v);
    return SkipRestWarn(r, end);
}

int16_t PML_DatabaseTagIn(PML_READER32* r, int32_t* count) {
    if (!r) return PML_BADARG;
    long v;
    int end;
    // This name is not in kNames, so PML_NextTagIs reports such a tag as malformed and it has to
    // be read by this method directly. The upper limit is the largest int32_t, so the cast below
    // loses nothing.
    int16_t rc = ReadCountTag(r, "<DATARECORDS", 0, 0x7FFFFFFF, &v, &end);
    if (rc != PML_OK) return rc;
    if (count) *count = int32_t(v);
    return SkipRestWarn(r, end);
}

// Finds the next PRIVATE section from the cursor on, or the next one named wanted, ignoring case.
// On success the cursor is behind the opening tag, inside the section, so the caller must get past
// its closing tag before calling again.
int16_t PML_EnumPrivates(PML_READER32* r, char* name, const char* wanted, char* revision) {
    if (!r) return PML_BADARG;
    if (r->pendingClose) return PML_WRONGPLACE;
    char tmpName[201];
    // The name is needed for the comparison with wanted even if the caller does not ask for it.
    char* nm = name ? name : tmpName;
    for (;;) {
        // Whatever is not an opening PRIVATE tag ends the enumeration, the end of the file
        // included.
        if (PML_NextTagIs(r) != PML_TAG_PRIVATE) return PML_END;
        int32_t at = r->pos;
        int16_t rc = PML_PrivateTagIn(r, nm, revision);
        if (rc != PML_OK && rc != PML_WARN) return rc;
        // Keeps the position of the first section met; 0 means none is known yet.
        if (!r->posPrivate) r->posPrivate = at;
        if (!wanted || strcasecmp(nm, wanted) == 0) return rc;
        rc = PML_SkipToTag(r, PML_TAG_PRIVATE_END, 1);
        if (rc != PML_OK) return PML_END;
    }
}

namespace {
// Common start of the three counted sections. Blanks are skipped first so that the stored position
// is that of the tag itself. The slot is null only when r is null, and that case returns before it
// is used.
int16_t StartSection(PML_READER32* r, int32_t* slot) {
    if (!r) return PML_BADARG;
    if (r->pendingClose) return PML_WRONGPLACE;
    r->elemCount = 0;
    SkipBlanks(r);
    *slot = r->pos;
    return PML_OK;
}
} // namespace

int16_t PML_StartScales(PML_READER32* r, int16_t* count) {
    int16_t rc = StartSection(r, r ? &r->posScales : nullptr);
    if (rc != PML_OK) return rc;
    int16_t n = 0;
    rc = PML_ScalesTagIn(r, &n);
    // The position was stored before the tag was checked, so it is taken back to 0 if the tag
    // turns out to be unusable.
    if (rc != PML_OK && rc != PML_WARN) r->posScales = 0;
    r->nScales = n;
    if (count) *count = n;
    return rc;
}

int16_t PML_StartFields(PML_READER32* r, int16_t* count) {
    int16_t rc = StartSection(r, r ? &r->posFields : nullptr);
    if (rc != PML_OK) return rc;
    int16_t n = 0;
    rc = PML_FieldsTagIn(r, &n);
    if (rc != PML_OK && rc != PML_WARN) r->posFields = 0;
    r->nFields = n;
    if (count) *count = n;
    return rc;
}

int16_t PML_StartQstnrs(PML_READER32* r, int16_t* count, int* locked) {
    int16_t rc = StartSection(r, r ? &r->posQstnrs : nullptr);
    if (rc != PML_OK) return rc;
    int16_t n = 0;
    rc = PML_QstnrsTagIn(r, &n, locked);
    if (rc != PML_OK && rc != PML_WARN) r->posQstnrs = 0;
    r->nQstnrs = n;
    if (count) *count = n;
    return rc;
}

int16_t PML_SkipPastScales(PML_READER32* r) {
    if (!r) return PML_BADARG;
    // Skipping the whole section also abandons an element left open in it. Otherwise the next
    // section start would return PML_WRONGPLACE.
    r->pendingClose = 0;
    return PML_SkipToTag(r, PML_TAG_SCALES_END, 1);
}

int16_t PML_SkipPastFields(PML_READER32* r) {
    if (!r) return PML_BADARG;
    r->pendingClose = 0;
    return PML_SkipToTag(r, PML_TAG_FIELDS_END, 1);
}

int16_t PML_SkipPastQstnrs(PML_READER32* r) {
    if (!r) return PML_BADARG;
    r->pendingClose = 0;
    return PML_SkipToTag(r, PML_TAG_QSTNRS_END, 1);
}

// The cursor must be at the closing PML tag. Counters and the current record are reset, but the
// index arrays are left alone; PML_StartDataRandom frees them itself.
int16_t _PML_StartData(PML_READER32* r) {
    if (!r) return PML_BADARG;
    if (r->pendingClose) return PML_WRONGPLACE;
    int16_t id = PML_NextTagIs(r);
    if (id == PML_EOF) return id;
    if (id != PML_TAG_PML_END) return PML_WRONGPLACE;
    int16_t rc = PML_EndTagIn(r, PML_TAG_PML_END);
    if (rc != PML_OK && rc != PML_WARN) return rc;
    r->dataStart = r->pos;
    r->rcdCount = r->badCount = r->curRcd = 0;
    r->curStart = -1;
    r->curLen = 0;
    r->elemCount = 0;
    return PML_OK;
}

int16_t PML_StartDataEnum(PML_READER32* r, int* none) {
    int16_t rc = _PML_StartData(r);
    if (rc != PML_OK) return rc;
    if (none) {
        // Looks ahead with a copy of the cursor: *none is set if nothing but blanks is left in the
        // file.
        int32_t p = r->pos;
        while (p < r->size && IsBlank(r->view[p]))
            ++p;
        *none = p >= r->size;
    }
    return PML_OK;
}

// Finds the next record from the cursor on and leaves the cursor at its end. A malformed record
// also returns PML_OK, but with a start of -1, so callers can count it and go on; PML_END means
// that no record is left.
int16_t _PML_RecordBounds(PML_READER32* r, int32_t* start, int32_t* length) {
    if (!r) return PML_BADARG;
    const uint8_t* v = r->view;
    const int32_t size = r->size;
    int32_t p = r->pos;
    while (p < size && (v[p] <= 0x20 || v[p] >= 0x80))
        ++p;
    if (p >= size) {
        r->pos = p;
        return PML_END;
    }
    const int32_t s = p;
    // Once bad is set the scan still goes on, because the cursor has to reach the end of the line
    // before the next call.
    bool bad = false, seenFdt = false;
    while (p < size) {
        while (p < size && !kStop.t[v[p]])
            ++p;
        if (p >= size || v[p] != '&') break;
        PML_FIELDCODE fc;
        int len = 0;
        // The remaining byte count is passed because the mapped text has no terminator. If the
        // code is not valid, only the "&" is stepped over.
        if (PML_DecodeFieldN(reinterpret_cast<const char*>(v + p + 1), size - p - 1, &fc, &len) !=
            PML_OK) {
            bad = true;
            ++p;
            continue;
        }
        int32_t q = p + 1 + len;
        if (q < size && v[q] == '=') {
            if (fc.code == PML_FC_FDT) {
                if (seenFdt) {
                    // A second date starts the next record: this one ran
                    // into it without its line end.
                    r->pos = p;
                    if (start) *start = -1;
                    if (length) *length = 0;
                    return PML_OK;
                }
                seenFdt = true;
            }
            p = q + 1;
        } else {
            // A valid code without "=" behind it spoils the record; scanning resumes right behind
            // the code.
            bad = true;
            p = q;
        }
    }
    // The end of the file stands for the line end of a last record. A record
    // cut by another byte is malformed, and the rest of its line goes with
    // it rather than counting as a record of its own.
    if (p < size && v[p] != '\r' && v[p] != '\n') {
        bad = true;
        while (p < size && v[p] != '\r' && v[p] != '\n')
            ++p;
    }
    r->pos = p;
    if (start) *start = bad ? -1 : s;
    // The length leaves out the line end.
    if (length) *length = bad ? 0 : p - s;
    return PML_OK;
}

// Scans all records once and stores their offsets and lengths for PML_GotoRecord. Malformed ones
// are counted in badCount and get no number. If memory runs out, the result is PML_NOMEM, but the
// records indexed so far and their count remain usable.
int16_t PML_StartDataRandom(PML_READER32* r, int32_t* count, PmlProgressFn progress, void* context,
                            int commandId) {
    int16_t rc = _PML_StartData(r);
    if (rc != PML_OK) return rc;
    std::free(r->rcdStart);
    std::free(r->rcdLen);
    r->rcdStart = r->rcdLen = nullptr;
    r->indexRoom = 0;
    int32_t s, l;
    rc = PML_OK;
    while (_PML_RecordBounds(r, &s, &l) == PML_OK) {
        if (s < 0) {
            ++r->badCount;
            continue;
        }
        int32_t n = r->rcdCount + 1;
        if (n > r->indexRoom) {
            // The room grows in steps: 1000, 3000, 5000, 7000, 9000, 11000, then 21000 and on by
            // 10000.
            int32_t room = r->indexRoom == 0      ? 1000
                           : r->indexRoom < 10000 ? r->indexRoom + 2000
                                                  : r->indexRoom + 10000;
            // One entry more than the room, because records are numbered from 1 and entry 0 stays
            // unused.
            size_t bytes = size_t(room + 1) * sizeof(int32_t);
            int32_t* ns = static_cast<int32_t*>(std::realloc(r->rcdStart, bytes));
            // Stored at once, since realloc has already released the old block. If the second
            // array then fails, indexRoom still holds the smaller size, which is true of both.
            if (ns) r->rcdStart = ns;
            int32_t* nl = ns ? static_cast<int32_t*>(std::realloc(r->rcdLen, bytes)) : nullptr;
            if (nl) r->rcdLen = nl;
            if (!ns || !nl) {
                rc = PML_NOMEM;
                break;
            }
            // On the first round nothing is in use, so entry 0 is cleared along with the rest.
            size_t old = r->indexRoom ? size_t(r->indexRoom + 1) : 0;
            std::memset(ns + old, 0, bytes - old * sizeof(int32_t));
            std::memset(nl + old, 0, bytes - old * sizeof(int32_t));
            r->indexRoom = room;
        }
        r->rcdCount = n;
        r->rcdStart[n] = s;
        r->rcdLen[n] = l;
        if (progress) progress(context, commandId, s);
    }
    if (count) *count = r->rcdCount;
    r->curRcd = 0;
    // The scan selects no record; the answer functions refuse to work until one is chosen.
    r->curStart = -1;
    return rc;
}

int16_t _PML_SetRecord(PML_READER32* r, int32_t start, int32_t length, const char** text, char* buf,
                       int bufSize) {
    // The bounds are checked in 64 bits, so a large length cannot wrap round and pass.
    if (!r || r->dataStart <= 0 || start < r->dataStart || length < 1 ||
        int64_t(start) + length > r->size)
        return PML_BADARG;
    r->pos = start;
    r->curStart = start;
    r->curLen = length;
    if (buf && bufSize > 1) {
        // The copy is cut to fit and terminated. *text, in contrast, points into the map: it has
        // no terminator, ends after length bytes and is valid only while the map is open.
        int32_t k = length < bufSize - 1 ? length : bufSize - 1;
        std::memcpy(buf, r->view + start, size_t(k));
        buf[k] = 0;
    }
    if (text) *text = reinterpret_cast<const char*>(r->view + start);
    return PML_OK;
}

int16_t PML_EnumRecords(PML_READER32* r, int32_t* cursor, int32_t* length, char* buf, int bufSize) {
    if (!r || !cursor) return PML_BADARG;
    if (r->pendingClose) return PML_WRONGPLACE;
    if (r->dataStart <= 0) return PML_BADARG;
    // A cursor of 0 or less starts again at the first record. Otherwise its number is not used to
    // find the place: reading resumes behind the current record, so after PML_GotoRecord it goes
    // on from there.
    if (*cursor <= 0) {
        r->pos = r->dataStart;
        r->curRcd = 0;
    } else if (r->curStart >= 0) {
        // The answer functions move r->pos about inside the record, so it cannot serve as the
        // place to resume.
        r->pos = r->curStart + r->curLen;
    }
    int32_t s, l;
    for (;;) {
        int16_t rc = _PML_RecordBounds(r, &s, &l);
        if (rc != PML_OK) return rc;
        if (s >= 0) break;
        ++r->badCount;
    }
    ++r->curRcd;
    // Without an index the count grows with the records read; with one it already covers them.
    if (r->rcdCount < r->curRcd) r->rcdCount = r->curRcd;
    _PML_SetRecord(r, s, l, nullptr, buf, bufSize);
    *cursor = r->curRcd;
    if (length) *length = l;
    return PML_OK;
}

int16_t PML_GotoRecord(PML_READER32* r, int32_t number, int32_t* length, const char** text,
                       char* buf, int bufSize) {
    if (!r) return PML_BADARG;
    if (r->pendingClose) return PML_WRONGPLACE;
    // Needs the index from PML_StartDataRandom; numbers run from 1 to rcdCount.
    if (!r->rcdStart || number < 1 || number > r->rcdCount) return PML_BADARG;
    int16_t rc = _PML_SetRecord(r, r->rcdStart[number], r->rcdLen[number], text, buf, bufSize);
    if (rc != PML_OK) return rc;
    r->curRcd = number;
    if (length) *length = r->rcdLen[number];
    return PML_OK;
}

namespace {
// Reads the pair at p (an "&", a valid code and "=") of the current record;
// gives the code and the value's offset.
bool PairAt(const PML_READER32* r, int32_t p, int32_t end, PML_FIELDCODE* fc, int32_t* value) {
    if (p >= end || r->view[p] != '&') return false;
    int len = 0;
    if (PML_DecodeFieldN(reinterpret_cast<const char*>(r->view + p + 1), end - p - 1, fc, &len) !=
        PML_OK)
        return false;
    int32_t q = p + 1 + len;
    // The "=" must lie inside the record, but the value may be empty, in which case its offset
    // equals end.
    if (q >= end || r->view[q] != '=') return false;
    *value = q + 1;
    return true;
}
} // namespace

// Finds the first pair with the code and other of *fc. A box above 0 must match as well, while 0
// accepts the first box found. *fc then receives the box of the answer, and a missing answer is
// PML_OK with an empty buffer and box 0.
int16_t PML_GetAnswer(PML_READER32* r, PML_FIELDCODE* fc, char* buf, int bufSize) {
    if (!r || !fc || !buf || bufSize < 1 || r->curStart < 0) {
        if (fc) fc->box = 0;
        if (buf && bufSize >= 1) buf[0] = 0;
        return PML_BADARG;
    }
    const int32_t end = r->curStart + r->curLen;
    const uint8_t* v = r->view;
    buf[0] = 0;
    for (int32_t p = r->curStart; p < end; ++p) {
        const void* amp = std::memchr(v + p, '&', size_t(end - p));
        if (!amp) break;
        p = int32_t(static_cast<const uint8_t*>(amp) - v);
        // A quick test before decoding: pairs whose code does not begin with "F" cannot match
        // here.
        if (p + 1 >= end || v[p + 1] != 'F') continue;
        PML_FIELDCODE got;
        int32_t val;
        if (!PairAt(r, p, end, &got, &val)) continue;
        if (got.code != fc->code || got.other != fc->other || (fc->box > 0 && got.box != fc->box))
            continue;
        int used = 0;
        int16_t rc = _PML_DataToAnsi(reinterpret_cast<const char*>(v + val), end - val, buf,
                                     bufSize - 1, &used);
        if (rc != PML_OK) {
            buf[0] = 0;
            fc->box = 0;
            return rc;
        }
        fc->box = got.box;
        // The cursor goes behind the answer, so that PML_EnumAnswers or PML_EnumAnsMultiCB can
        // continue with the pair that follows.
        r->pos = val + used;
        return PML_OK;
    }
    fc->box = 0;
    return PML_OK;
}

int16_t PML_EnumAnswers(PML_READER32* r, PML_FIELDCODE* fc, char* buf, int bufSize) {
    if (!r || !fc || !buf || bufSize < 1 || r->curStart < 0) return PML_BADARG;
    const int32_t end = r->curStart + r->curLen;
    if (r->pos >= end) return PML_END;
    int32_t val;
    // The cursor must be at an "&". If no pair starts there it does not move, so another call
    // gives PML_FAIL again.
    if (!PairAt(r, r->pos, end, fc, &val)) return PML_FAIL;
    int used = 0;
    int16_t rc = _PML_DataToAnsi(reinterpret_cast<const char*>(r->view + val), end - val, buf,
                                 bufSize - 1, &used);
    // Moves on even if decoding reported a problem, and leaves it to the caller to stop or
    // continue.
    r->pos = val + used;
    return rc;
}

// Gives the further marked boxes of the field in *fc, one per call, usually after PML_GetAnswer
// found the first.
int16_t PML_EnumAnsMultiCB(PML_READER32* r, PML_FIELDCODE* fc) {
    if (!r || !fc || r->curStart < 0) return PML_BADARG;
    const int32_t end = r->curStart + r->curLen;
    if (r->pos >= end) return PML_END;
    PML_FIELDCODE got;
    int32_t val;
    if (!PairAt(r, r->pos, end, &got, &val)) return PML_FAIL;
    // A pair of another field ends the list without being consumed, so PML_EnumAnswers can still
    // read it.
    if (got.code != fc->code || got.other != fc->other) return PML_END;
    // A mark is the single byte "1" or "T", which is why the cursor advances by exactly one byte
    // below.
    if (val >= end || (r->view[val] != '1' && r->view[val] != 'T')) return PML_FAIL;
    fc->box = got.box;
    r->pos = val + 1;
    return PML_OK;
}

int16_t PML_CompRcdData(PML_READER32* r, int32_t number, const char* record) {
    if (!r || !record || !r->rcdStart || number < 1 || number > r->rcdCount) return PML_BADARG;
    const char* rec = reinterpret_cast<const char*>(r->view + r->rcdStart[number]);
    int32_t len = r->rcdLen[number];
    const char* a = static_cast<const char*>(std::memchr(rec, '&', size_t(len)));
    const char* b = record[0] ? std::strchr(record + 1, '&') : nullptr;
    // Two records without any pair are equal; if only one of them has pairs they differ.
    if (!a && !b) return PML_OK;
    if (!a || !b) return PML_FAIL;
    size_t part = size_t(len - (a - rec));
    // The length test keeps memcmp inside the caller's text. Only the length of the stored part is
    // compared, so text that runs on behind it, such as a line end, does not count as a
    // difference.
    if (std::strlen(b) < part) return PML_FAIL;
    return std::memcmp(a, b, part) == 0 ? PML_OK : PML_FAIL;
}

int16_t _PML_ReadPtcFromPml(PML_READER32* r, const char* text, char* buf, int bufSize,
                            int keepStyles, int dropLineBreaks) {
    // Exactly one source must be given, the reader or a text; both or neither is an error.
    if ((r != nullptr) == (text != nullptr) || !buf || bufSize < 10) return PML_BADARG;
    size_t used = 0;
    if (r) {
        int16_t rc = PmlDecodePtc(r->view + r->pos, size_t(r->size - r->pos), true, buf,
                                  size_t(bufSize), keepStyles != 0, dropLineBreaks != 0, &used);
        // The cursor advances by what was consumed, whatever the result of the decoding.
        r->pos += int32_t(used);
        return rc;
    }
    return PmlDecodePtc(reinterpret_cast<const uint8_t*>(text), std::strlen(text),
                        std::strchr(text, '"') != nullptr, buf, size_t(bufSize), keepStyles != 0,
                        dropLineBreaks != 0, &used);
}

// Takes a byte from the reader if there is one, otherwise from the text at *cursor. At the
// terminator the cursor stays put, so further calls keep returning PML_EOF.
int16_t _PML_ReadPtcGetChar(PML_READER32* r, const char** cursor, uint8_t* byte) {
    if (!byte) return PML_BADARG;
    if (r) return _PML_BuffGetChar(r, byte);
    if (!cursor || !*cursor) return PML_BADARG;
    if (!**cursor) return PML_EOF;
    *byte = uint8_t(*(*cursor)++);
    return PML_OK;
}
