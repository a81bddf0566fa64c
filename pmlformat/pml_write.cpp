/*
 * Writes a tagged file into a numbered working file and puts it in the target's place once it is
 * complete. PmlStartWrite makes the writer, opens the working file and writes the opening tag; the
 * tag and answer functions then append in the order they are called, without checking the nesting.
 * PmlFinishWriteAppend replaces the target, PmlAbortWriteAppend drops the work, and both free the
 * writer. Output passes through the 64 KB buffer of PML_OUTFILE, and much of it is first put
 * together in the one shared text buffer, so arguments must not point into that.
 */
#include "pmlformat/pml_write.h"

#include "pmlformat/pml_codec.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// An output file with its own write buffer. A failed write sets failed for good: later Put and
// Drain calls refuse, so a caller that missed the error still gets it from PmlCloseOutFile.
struct PML_OUTFILE {
    static constexpr size_t kCap = 1 << 16;
    pbase::File file;
    std::string path;
    char* buf = nullptr;
    size_t used = 0;
    bool failed = false;

    // Frees the buffer without writing it out; bytes not yet drained are lost unless
    // PmlCloseOutFile does the deleting.
    ~PML_OUTFILE() { delete[] buf; }
    bool Put(const void* p, size_t n) {
        if (failed) return false;
        // With 65,000 bytes held, a piece of 600 would pass 65,536, so the buffer is emptied first
        // and the piece then starts at 0.
        if (used + n > kCap) {
            if (!Drain()) return false;
            // After a drain, a piece as large as the buffer goes straight to the file. Draining
            // first keeps the bytes in order.
            if (n >= kCap) {
                failed = !file.Write(p, n);
                return !failed;
            }
        }
        std::memcpy(buf + used, p, n);
        used += n;
        return true;
    }
    bool Drain() {
        if (failed) return false;
        if (used && !file.Write(buf, used)) failed = true;
        used = 0;
        return !failed;
    }
};

namespace {

// One tag pair: the ids of its start and end tags, and the number of spaces PML_EndTagOut puts
// before the end tag.
struct TagInfo {
    const char* name;
    int16_t open, close, indent;
};
const TagInfo kTags[] = {
    {"PML", 1, 2, 0},       {"SCALES", 3, 7, 0},           {"SCALE", 4, 6, 3},
    {"FIELDS", 8, 11, 0},   {"QUESTIONNAIRES", 12, 13, 0}, {"QUESTIONNAIRE", 14, 15, 3},
    {"PAGE", 16, 17, 6},    {"FIELD", 9, 10, 3},           {"QUESTION", 18, 23, 9},
    {"PRIVATE", 24, 25, 0}, {"TILE", 26, 27, 9},
};

// Fixed English names keep the dates in the file independent of the system's language.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int16_t Out(PML_WRITER32* w, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats one piece of output into the shared buffer and appends it to the file. A string argument
// must therefore lie outside that buffer, or it would be overwritten while being read.
int16_t Out(PML_WRITER32* w, const char* fmt, ...) {
    if (!w || !w->file) return PML_BADARG;
    char* b = PmlSharedBuffer();
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(b, PML_SHARED_BUF, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length it needed, so text that was cut short is refused here before a
    // byte of it reaches the file.
    if (n < 0 || size_t(n) >= PML_SHARED_BUF) return PML_FAIL;
    return PML_WriteBuff(w->file, b, n);
}

bool HasFile(PML_WRITER32* w) {
    return w && w->file;
}

} // namespace

// Start and end ids give the same name: 4 and 6 both give SCALE. The tags in the switch have no
// entry in kTags, so PML_EndTagOut cannot close them.
const char* PmlTagName(int id) {
    for (const TagInfo& t : kTags)
        if (t.open == id || t.close == id) return t.name;
    switch (id) {
    case PML_TAG_LEVEL:
        return "SL";
    case PML_TAG_ENTRY:
        return "ENTRY";
    case PML_TAG_LAYOUT:
        return "LAYOUT";
    case PML_TAG_GROUP:
        return "GROUP";
    case PML_TAG_FLDROW:
        return "FLDROW";
    case PML_TAG_FLDCOL:
        return "FLDCOL";
    default:
        return nullptr;
    }
}

void PmlFormatDate(uint64_t fileTime, char* out21) {
    pbase::LocalTime lt;
    // A time that can't be converted is replaced by the present local time, so the date is never
    // left blank.
    if (!pbase::FileTimeToLocal(fileTime, lt) || lt.month < 1 || lt.month > 12)
        lt = pbase::LocalNow();
    // Month 9 gives (9 + 11) % 12 = 8, which is Sep; the remainder also keeps the index inside the
    // table for a month of 0. The result is cut to 20 characters and a terminator.
    std::snprintf(out21, 21, "%s %d, %d %02d:%02d", kMonths[(lt.month + 11) % 12], lt.day, lt.year,
                  lt.hour, lt.minute);
}

PML_OUTFILE* PmlOpenOutFile(const char* path, int exclusive) {
    if (!path || !*path) return nullptr;
    PML_OUTFILE* f = new (std::nothrow) PML_OUTFILE;
    if (!f) return nullptr;
    // In exclusive mode an existing file makes the open fail, and PmlStartWrite reads the cause
    // from LastError to decide whether to try another name.
    if (!f->file.Open(path,
                      exclusive ? pbase::OpenMode::CreateNew : pbase::OpenMode::CreateAlways)) {
        delete f;
        return nullptr;
    }
    f->path = path;
    f->buf = new (std::nothrow) char[PML_OUTFILE::kCap];
    // The file has already been created at this point, so it is removed again to leave nothing
    // behind.
    if (!f->buf) {
        f->file.Close();
        pbase::DeleteFile(path);
        delete f;
        return nullptr;
    }
    return f;
}

// Frees the file object and nulls the caller's pointer even when writing fails, so a second call
// is harmless and returns PML_OK.
int16_t PmlCloseOutFile(PML_OUTFILE** pf, bool flush) {
    if (!pf || !*pf) return PML_OK;
    PML_OUTFILE* f = *pf;
    bool ok = f->Drain() && (!flush || f->file.Flush());
    // Close stands to the left of the && so that it runs even when draining or flushing has
    // failed.
    ok = f->file.Close() && ok;
    delete f;
    *pf = nullptr;
    return ok ? PML_OK : PML_FILEERR;
}

uint64_t PmlOutFileTime(PML_OUTFILE* f) {
    uint64_t t = 0;
    if (f && !pbase::GetWriteTime(f->path, t)) t = pbase::NowFileTime();
    return t;
}

int PmlFileExists(const char* name) {
    if (!name || !*name) return 0;
    std::string n = name;
    // A name without * or ? is tested directly; otherwise the last part serves as a pattern in its
    // folder, and one match is enough.
    if (n.find_first_of("*?") == std::string::npos) return pbase::PathExists(n) ? 1 : 0;
    std::vector<pbase::DirEntry> list;
    std::string folder = pbase::PathFolder(n);
    if (!pbase::ListDir(folder.empty() ? "." : folder, pbase::PathName(n), list)) return 0;
    return list.empty() ? 0 : 1;
}

// Sets *writer as soon as the writer exists, so after a later failure the caller still holds it
// and must pass it to PmlAbortWriteAppend, which also removes the working file. An earlier failure
// leaves *writer untouched; start it as null.
int16_t PmlStartWrite(PML_WRITER32** writer, const char* target, PML_FILEHDR* hdr, int noBackup,
                      int oldGen, PmlClock clock, pbase::SyncBatch* batch) {
    if (!writer || !target || !*target || std::strlen(target) > 260 || !hdr) return PML_BADARG;
    PML_WRITER32* w = new (std::nothrow) PML_WRITER32();
    if (!w) return PML_NOMEM;
    *writer = w;
    std::strcpy(w->targetName, target);
    w->noBackup = noBackup ? 1 : 0;
    w->oldGen = oldGen ? 1 : 0;
    w->batch = batch;
    // The working file goes into the target's own folder, so that the final rename stays within
    // one file system. With a batch, the folder is taken from the path the batch gives for the
    // target.
    std::string folder = pbase::PathFolder(batch ? batch->Where(target) : std::string(target));
    // The first free number; the file is created exclusively, so a name that
    // another writer takes in the meantime is passed over, never overwritten.
    for (int i = 0; i <= 99999 && !w->file; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PML%05d.tmp", i);
        std::string path = folder.empty() ? std::string(name) : pbase::PathJoin(folder, name);
        if (path.size() > 260) return PML_FILEERR;
        if (pbase::PathExists(path)) continue;
        w->file = PmlOpenOutFile(path.c_str(), 1);
        // Only a name that is already taken leads to the next number. Another cause, such as a
        // folder that can't be written to, would most likely recur for all 100,000 names, so it
        // ends the search.
        if (w->file)
            std::strcpy(w->tempName, path.c_str());
        else if (pbase::LastError() != EEXIST)
            break;
    }
    if (!w->file) return PML_FILEERR;
    // One time serves both dates, and whatever the caller had in createdOn and lastOn is
    // overwritten. A clock passed in takes precedence over the file's own time.
    uint64_t t = clock ? clock() : PmlOutFileTime(w->file);
    PmlFormatDate(t, hdr->createdOn);
    PmlFormatDate(t, hdr->lastOn);
    return PML_FileTagStart(w, hdr);
}

// Frees the writer and nulls the pointer whatever the result, so there is nothing left to abort
// after a failure. Only a null writer returns early.
int16_t PmlFinishWriteAppend(PML_WRITER32** writer) {
    if (!writer || !*writer) return PML_BADARG;
    PML_WRITER32* w = *writer;
    int16_t rc = PML_OK;
    if (!w->file || !w->tempName[0] || !w->targetName[0]) {
        PmlCloseOutFile(&w->file);
        rc = PML_BADARG;
    } else if (PmlCloseOutFile(&w->file, !w->batch) != PML_OK) {
        pbase::DeleteFile(w->tempName);
        rc = PML_FILEERR;
    } else {
        std::string target = w->targetName;
        if (!w->noBackup && pbase::FileExists(target)) {
            std::string name = pbase::PathName(target);
            // Only the last extension is exchanged: forms/a.v2.pml is backed up as forms/a.v2.bak,
            // and a name without a dot just gains .bak.
            size_t dot = name.rfind('.');
            std::string bak = target.substr(0, target.size() - name.size()) +
                              (dot == std::string::npos ? name : name.substr(0, dot)) + ".bak";
            // The old file is copied to the backup and then replaced by one
            // rename, so the target is never missing and a failure keeps it.
            if (!pbase::CopyFile(target, bak, true, w->batch)) rc = PML_FILEERR;
        }
        if (rc == PML_OK && !(w->batch ? w->batch->Replace(w->tempName, target)
                                       : pbase::RenameFile(w->tempName, target, true)))
            rc = PML_FILEERR;
        // A failure leaves the target as it was, and no working file.
        if (rc != PML_OK) pbase::DeleteFile(w->tempName);
    }
    delete w;
    *writer = nullptr;
    return rc;
}

// Does nothing for a null writer, so cleanup code can call it even after PmlFinishWriteAppend. The
// result of closing is ignored because the file is deleted next.
int16_t PmlAbortWriteAppend(PML_WRITER32** writer) {
    if (!writer || !*writer) return PML_OK;
    PML_WRITER32* w = *writer;
    PmlCloseOutFile(&w->file);
    if (w->tempName[0]) pbase::DeleteFile(w->tempName);
    delete w;
    *writer = nullptr;
    return PML_OK;
}

// Both arguments are outputs and either may be null; revText needs room for five bytes. PML_END is
// returned only when there is nothing to fill.
int16_t PML_CvtRev(char* revText, int32_t* revNumber) {
    if (!revText && !revNumber) return PML_END;
    if (revText) std::strcpy(revText, "0.9J");
    if (revNumber) *revNumber = PML_REV_CURRENT;
    return PML_OK;
}

int16_t PML_WriteBuff(PML_OUTFILE* f, const void* bytes, int32_t count) {
    if (!f || count < 0 || (!bytes && count > 0)) return PML_BADARG;
    // An empty write succeeds even after an earlier failure; that failure still shows at the next
    // real write or at closing.
    if (count == 0) return PML_OK;
    return f->Put(bytes, size_t(count)) ? PML_OK : PML_FILEERR;
}

int16_t PML_WriteStr(PML_OUTFILE* f, const char* text) {
    if (!f) return PML_BADARG;
    if (!text || !*text) return PML_OK;
    return PML_WriteBuff(f, text, int32_t(std::strlen(text)));
}

int16_t PmlWriteRawQuoted(PML_OUTFILE* f, const char* text) {
    if (!f) return PML_BADARG;
    // A quoted value ends at the next double quote and knows no escape: one
    // inside the text is written as an apostrophe, which reads back as one.
    // Only such a text is copied.
    std::string raw;
    if (text && std::strchr(text, '"')) {
        raw = text;
        std::replace(raw.begin(), raw.end(), '"', '\'');
        text = raw.c_str();
    }
    // The three parts go to the file directly rather than through Out, so the shared buffer's size
    // doesn't limit the text. A null text gives an empty pair of quotes.
    int16_t rc = PML_WriteBuff(f, "\"", 1);
    if (rc == PML_OK) rc = PML_WriteStr(f, text);
    if (rc == PML_OK) rc = PML_WriteBuff(f, "\"", 1);
    return rc;
}

int16_t _PML_WritePtcToPml(PML_OUTFILE* f, const char* text, int attrForm) {
    if (!f) return PML_BADARG;
    char* b = PmlSharedBuffer();
    size_t n = 0;
    // Converts the whole text before writing, so a refused one leaves no partial output.
    int16_t rc = PmlPtcToPml(text, attrForm != 0, b, 9999, &n);
    if (rc != PML_OK) return rc;
    return PML_WriteBuff(f, b, int32_t(n));
}

// Checks and converts its values before the first Out, so a refused header writes nothing. The
// creator is required, while the person of the last change may be empty.
int16_t PML_FileTagStart(PML_WRITER32* w, const PML_FILEHDR* hdr) {
    if (!HasFile(w) || !hdr) return PML_BADARG;
    if (!hdr->createdBy[0]) return PML_BADARG;
    char by[256], last[256];
    int16_t rc = _PML_AnsiToTag(hdr->createdBy, by, sizeof by, nullptr);
    if (rc != PML_OK) return rc;
    if (hdr->lastBy[0] && (rc = _PML_AnsiToTag(hdr->lastBy, last, sizeof last, nullptr)) != PML_OK)
        return rc;
    // These four go between quotes unconverted, and a double quote inside would end the value
    // early.
    for (const char* raw : {hdr->createdOn, hdr->lastOn, hdr->createdUid, hdr->templateUid})
        if (std::strchr(raw, '"')) return PML_BADARG;
    rc = Out(w, "<PML REVISION=\"%s\"\r\n     CREATEDON=\"%s\" CREATEDBY=%s",
             w->oldGen ? "0.9G" : "0.9J", hdr->createdOn, by);
    // Both identifiers are left out of the 0.9G form, even when the header has them.
    if (rc == PML_OK && !w->oldGen && hdr->createdUid[0])
        rc = Out(w, " CREATEDUID=\"%s\"", hdr->createdUid);
    if (rc == PML_OK && !w->oldGen && hdr->templateUid[0])
        rc = Out(w, " TEMPLATEUID=\"%s\"", hdr->templateUid);
    // LASTON depends on lastBy: without a name the date is dropped too, although PmlStartWrite has
    // filled it in.
    if (rc == PML_OK && hdr->lastBy[0])
        rc = Out(w, "\r\n     LASTON=\"%s\" LASTBY=%s", hdr->lastOn, last);
    if (rc == PML_OK) rc = Out(w, "\r\n>\r\n\r\n");
    return rc;
}

int16_t PML_PrivateTagStart(PML_WRITER32* w, const char* name) {
    // A name with a double quote is refused here, not altered as PmlWriteRawQuoted would do.
    if (!HasFile(w) || !name || !*name || std::strlen(name) > 200 || std::strchr(name, '"'))
        return PML_BADARG;
    return Out(w, "<PRIVATE NAME=\"%s\">\r\n", name);
}

// The count stands ahead of the scales, so the caller must know it beforehand; nothing here
// compares it with the number written later. The fields and questionnaires tags work the same way.
int16_t PML_ScalesTagStart(PML_WRITER32* w, int count) {
    if (!HasFile(w) || count < 0 || count > 999) return PML_BADARG;
    return Out(w, "<SCALES=%d>\r\n\r\n", count);
}

int16_t PML_FieldsTagStart(PML_WRITER32* w, int count) {
    if (!HasFile(w) || count < 0 || count > 2000) return PML_BADARG;
    return Out(w, "<FIELDS=%d>\r\n\r\n", count);
}

int16_t PML_QstnrsTagStart(PML_WRITER32* w, int count, int locked) {
    if (!HasFile(w) || count < 0 || count > 99) return PML_BADARG;
    return Out(w, "<QUESTIONNAIRES=%d%s>\r\n\r\n", count, locked ? " LOCKED" : "");
}

int16_t PML_PageTagStart(PML_WRITER32* w, int page) {
    if (!HasFile(w) || page < 1 || page > 99) return PML_BADARG;
    return Out(w, "      <PAGE=%d>\r\n\r\n", page);
}

namespace {
// Writes only what differs from the default: beside 0 and width 1 give nothing, beside 1 and width
// 2 give TIRIGHT TIWIDTH=2.
int16_t Position(PML_WRITER32* w, int beside, int width) {
    int16_t rc = beside ? Out(w, " TIRIGHT") : PML_OK;
    if (rc == PML_OK && width > 1) rc = Out(w, " TIWIDTH=%d", width);
    return rc;
}
} // namespace

int16_t PML_TileTextTagStart(PML_WRITER32* w, int tile, int beside, int width) {
    // The older form gets no text tiles, so the caller has to pass over them or take the error.
    if (!HasFile(w) || w->oldGen || tile < 1 || tile > 3000) return PML_BADARG;
    int16_t rc = Out(w, "         <TILE=%d TEXT", tile);
    if (rc == PML_OK) rc = Position(w, beside, width);
    if (rc == PML_OK) rc = Out(w, ">\r\n");
    return rc;
}

int16_t PML_TileFieldTagStart(PML_WRITER32* w, int tile, int beside, int width, int field) {
    if (!HasFile(w) || field < 1 || field > 2000) return PML_BADARG;
    // The older form identifies a question by its field alone: tile 5 with field 12 becomes
    // QUESTION=12, and tile number and position are dropped unchecked. The end tag must match, id
    // 23 here and 27 for a tile.
    if (w->oldGen) return Out(w, "         <QUESTION=%d>\r\n", field);
    if (tile < 1 || tile > 3000) return PML_BADARG;
    int16_t rc = Out(w, "         <TILE=%d FIELD=%d", tile, field);
    if (rc == PML_OK) rc = Position(w, beside, width);
    if (rc == PML_OK) rc = Out(w, ">\r\n");
    return rc;
}

int16_t PML_TileGridTagStart(PML_WRITER32* w, int tile, int beside, int width, int rows, int cols,
                             int arrangement, const char* name, const char* uid) {
    // Arrangement 1 is the only one accepted, as the tag below always says SCALEDCOLS.
    if (!HasFile(w) || w->oldGen || tile < 1 || tile > 3000 || rows < 1 || cols < 1 ||
        arrangement != 1)
        return PML_BADARG;
    // An identifier is matched as it stands: one with a double quote is no
    // identifier of the system's.
    if (uid && std::strchr(uid, '"')) return PML_BADARG;
    int16_t rc =
        Out(w, "         <TILE=%d GRID SCALEDCOLS FLDROWS=%d FLDCOLS=%d", tile, rows, cols);
    if (rc == PML_OK) rc = Position(w, beside, width);
    if (rc == PML_OK && name && *name) {
        rc = Out(w, " NAME=");
        if (rc == PML_OK) rc = PmlWriteRawQuoted(w->file, name);
    }
    if (rc == PML_OK && uid && *uid) rc = Out(w, " UID=\"%s\"", uid);
    if (rc == PML_OK) rc = Out(w, ">\r\n");
    return rc;
}

// Entries -1 to -4 are written as words and boxes 1 to 251 as numbers; 0 is refused. Entry -2 at
// 10, 20, 30, 40 gives ENTRY=OTHERBOX AT=10,20,30,40.
int16_t PML_EntryTagOut(PML_WRITER32* w, int indent, int entry, int left, int top, int right,
                        int bottom) {
    if (!HasFile(w)) return PML_BADARG;
    char word[16];
    switch (entry) {
    case -1:
        std::strcpy(word, "OTHERBLANK");
        break;
    case -2:
        std::strcpy(word, "OTHERBOX");
        break;
    case -3:
        std::strcpy(word, "EXPLICITNA");
        break;
    case -4:
        std::strcpy(word, "NOANS");
        break;
    default:
        if (entry < 1 || entry > 251) return PML_BADARG;
        std::snprintf(word, sizeof word, "%d", entry);
    }
    // The indent affects only the layout of the file, so one out of range becomes 0 instead of an
    // error.
    if (indent < 0 || indent > 100) indent = 0;
    return Out(w, "%*s<ENTRY=%s AT=%d,%d,%d,%d>\r\n", indent, "", word, left, top, right, bottom);
}

// Looks up the end id, not the start id: 17 gives six spaces and the end tag of PAGE. An id that
// ends no tag in kTags writes nothing and returns PML_MALFORMED.
int16_t PML_EndTagOut(PML_WRITER32* w, int closeId) {
    if (!HasFile(w)) return PML_BADARG;
    for (const TagInfo& t : kTags)
        if (t.close == closeId) return Out(w, "%*s</%s>\r\n\r\n", t.indent, "", t.name);
    return PML_MALFORMED;
}

// Builds field code and value one after the other in the shared buffer and writes them in one go,
// so a failed conversion leaves no lone code in the file. The text must not lie in that buffer,
// since the code is encoded over its start first.
int16_t PML_AnsiAnsOut(PML_WRITER32* w, const PML_FIELDCODE* fc, const char* text) {
    if (!HasFile(w) || !fc) return PML_BADARG;
    char* b = PmlSharedBuffer();
    int16_t rc = PML_EncodeField(fc, b, 1);
    if (rc != PML_OK) return rc;
    size_t n = std::strlen(b);
    // The value gets what the code has left over: a code of 10 characters leaves PML_MAX_VALUE - 9
    // bytes.
    rc = _PML_AnsiToData(text, b + n, int(PML_MAX_VALUE + 1 - n));
    if (rc != PML_OK) return rc;
    return PML_WriteBuff(w->file, b, int32_t(std::strlen(b)));
}

// Fills a local buffer from its end backwards: -45 stores 5, then 4, then the minus sign. The
// longest value takes 11 characters and a terminator, well within 16.
int16_t PML_IntAnsOut(PML_WRITER32* w, const PML_FIELDCODE* fc, int value) {
    char num[16];
    char* e = num + sizeof num;
    *--e = 0;
    // Negating as unsigned also works for the lowest int, whose positive counterpart an int can't
    // hold.
    unsigned u = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // The loop body runs at least once, so 0 is written as one digit.
    do {
        *--e = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (value < 0) *--e = '-';
    return PML_AnsiAnsOut(w, fc, e);
}

int16_t PML_MultiCbAnsOut(PML_WRITER32* w, const PML_FIELDCODE* fc) {
    // fc is tested here as well because its box is read before PML_AnsiAnsOut can check it. The
    // box number selects the answer, and the value is always 1.
    if (!fc || fc->box < 1 || fc->box > 251) return PML_BADARG;
    return PML_AnsiAnsOut(w, fc, "1");
}
