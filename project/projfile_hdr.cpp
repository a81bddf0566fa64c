/*
 * Recognises a project file by its first bytes and turns the header record into a struct and back.
 * Proj_ReadFileHeader reads the start of the file once, tries the record layouts from the current
 * one down to the oldest, and lets the tagged-file reader look when none of them fits. Accepted
 * records go through Proj_DecodeHeader; a 216-byte record is first rearranged into the current
 * layout by Proj_ConvertAdvEdHeader. One Fields template serves both directions, so a change of
 * offset there reaches reader, writer and layout listing together.
 */
#include "project/projfile_hdr.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "answers/ans_db.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "pmlformat/pml_read.h"
#include "pmlformat/pml_uid.h"
#include "util/vc_internal.h"

const char kProjSignature[] = "ZENTRIQNEX (tm) Win32 REV ";
// Proj_MakeNewHeader stores the RevToInt value of this text as the revision, while
// Proj_ReadFileHeader answers PROJ_HDR_LATER for a revision above kProjRevision. The two have to
// be raised together, or newly written files are refused.
const char kProjRevText[] = "5.0A";
const char kAdvEdSignature[] = "ZENTRIQNEX (tm) AdvEd REV ";

// Tries the signature at each offset where it still fits: the 26 characters of kAdvEdSignature in
// a 34-byte field can start at 0 to 8. A NUL in the text never equals a signature character, so no
// match reaches across the end of the text.
bool Proj_HasSignature(const char* text, size_t n, const char* signature) {
    const size_t len = std::strlen(signature);
    for (size_t i = 0; i + len <= n; ++i) {
        size_t k = 0;
        while (k < len && std::tolower(uint8_t(text[i + k])) == std::tolower(uint8_t(signature[k])))
            ++k;
        if (k == len) return true;
        if (!text[i]) break;
    }
    return false;
}

namespace {

constexpr uint16_t kSrcReadHeader = 0x660B;
constexpr uint16_t kSrcConvertAdvEd = 0x660C;

const char kOldestAdvSignature[] = "Z-TRQ ADV ED REV ";
const char kOldestSignatures[2][20] = {"ZENTRIQNEX REV ", "Z-TRQ STD ED REV "};

// Copies a NUL-terminated text of at most max bytes (the rest zero).
void CopyText(char* dst, size_t dstSize, const uint8_t* src, size_t max) {
    // The count also stops at dstSize - 1, so the zero fill leaves a terminating NUL even when the
    // source is cut.
    size_t n = 0;
    while (n < max && n + 1 < dstSize && src[n])
        ++n;
    std::memset(dst, 0, dstSize);
    std::memcpy(dst, src, n);
}

// Whether the NUL-terminated text within the first max bytes holds needle.
const char* FindIn(const uint8_t* text, size_t max, const char* needle) {
    // The search for the NUL is bounded by max, because a foreign or damaged record may hold none.
    // Unlike Proj_HasSignature, the match is exact in case.
    size_t n = 0;
    while (n < max && text[n])
        ++n;
    std::string_view hay(reinterpret_cast<const char*>(text), n);
    size_t at = hay.find(needle);
    return at == std::string_view::npos ? nullptr : reinterpret_cast<const char*>(text) + at;
}

std::string BaseName(const char* path) {
    std::string p = path ? path : "";
    size_t slash = p.find_last_of('/');
    if (slash != std::string::npos) p.erase(0, slash + 1);
    // Only the last extension is dropped, so "dir/a.b.zq5" gives "a.b". A dot in first place is
    // kept, otherwise a name like ".zq5" would become empty.
    size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && dot > 0) p.erase(dot);
    return p;
}

} // namespace

int Proj_SectionErrorCode(ProjSection s) {
    // Indexed by ProjSection, so a new section needs its code at the same place here. The codes do
    // not rise with the file order: figures (120) come after fill sets (122), and documents have
    // 112.
    static const int kCodes[PROJ_SEC_COUNT] = {104, 105, 106, 107, 108, 109, 110,
                                               111, 116, 117, 118, 119, 121, 122,
                                               120, 112, 0,   0,   115, 0,   130};
    return s >= 0 && s < PROJ_SEC_COUNT ? kCodes[s] : 0;
}

// The stored layout, one description for the reader, the writer and the
// layout listing. The unused place of the table is stored as zero. The
// flag bits above PROJ_HDR_KEPT_FLAGS are kept in the file as the writer
// had them and cleared when read.
template <class IO> void Fields(IO& io, PROJ_FILE_HDR& h) {
    io.Text("signature", h.signature);
    io.Text("baseName", h.baseName);
    io.Zero("spare294", 2);
    io.I32("revision", h.revision);
    io.UnkeptBits("flags", h.flags, uint16_t(~PROJ_HDR_KEPT_FLAGS));
    io.Zero("spare302", 2);
    for (int i = 0; i < PROJ_POS_COUNT; ++i) {
        const std::string name = "pos[" + std::to_string(i) + "]";
        if (i == PROJ_POS_UNUSED)
            io.ReadOnly(name.c_str(), h.pos[i]);
        else
            io.I32(name.c_str(), h.pos[i]);
    }
    // Starts at offset 376, exactly where the older record ends, so reading that record as a
    // prefix stops before it.
    io.Text("uid", h.uid); // not in the older, shorter form
    io.Zero("spare390", 2);
}

void Proj_EncodeHeader(const PROJ_FILE_HDR& h, uint8_t out[kProjHdrSize]) {
    pbase::WriteFields(out, kProjHdrSize, h);
}

bool Proj_DecodeHeader(const uint8_t* in, int size, PROJ_FILE_HDR* h) {
    // A refused record leaves *h as it was; an accepted one starts from a cleared header, so
    // fields that the shorter form lacks do not keep old values.
    if (!in || !h || (size != kProjHdrSize && size != kProjHdrOldSize)) return false;
    *h = PROJ_FILE_HDR{};
    pbase::ReadFieldsPrefix(in, size_t(size), *h);
    return true;
}

// The revision stands at offset 296 in both sizes, so the shorter prefix is enough. The caller
// must supply at least 376 bytes.
int Proj_HeaderRevision(const uint8_t* in) {
    PROJ_FILE_HDR h{};
    pbase::ReadFieldsPrefix(in, kProjHdrOldSize, h);
    return h.revision;
}

std::string Proj_HeaderLayouts() {
    return pbase::LayoutText<PROJ_FILE_HDR>("PROJ_FILE_HDR", kProjHdrSize);
}

void Proj_MakeNewHeader(const char* path, PROJ_FILE_HDR* h) {
    *h = PROJ_FILE_HDR{};
    std::snprintf(h->signature, sizeof h->signature, "%s%s", kProjSignature, kProjRevText);
    std::string base = BaseName(path);
    // Cut to 259 bytes; the cleared header supplies the terminating NUL.
    std::memcpy(h->baseName, base.data(), std::min(base.size(), sizeof h->baseName - 1));
    h->revision = MORVELL_UTIL::RevToInt(kProjRevText);
    h->flags = PROJ_HDR_NEW_EMPTY;
    // The marker byte takes offset 0, so the record's length word starts at 1.
    h->pos[PROJ_POS_HEADER] = 1;
    GetMorvellUID(h->uid);
}

void Proj_MakeBuildRecord(const char* buildText, char out[kProjBuildRcdSize]) {
    std::memset(out, 0, kProjBuildRcdSize);
    // At most 30 of the 31 bytes are filled, which keeps the last one as the NUL.
    if (buildText) std::memcpy(out, buildText, std::min(std::strlen(buildText), size_t(30)));
}

// Builds a 392-byte image in the current layout and decodes that, so the old record needs no
// struct of its own. old must point to 216 bytes, the last of which is read by the copy from 188.
// The conversion also runs when no utility object is registered.
void Proj_ConvertAdvEdHeader(PROJ_FILE_HDR* out, const uint8_t* old) {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if ((u && !vc::Enter(u, kSrcConvertAdvEd)) || !out || !old) return;
    uint8_t b[kProjHdrSize] = {};
    size_t sig = 0;
    while (sig < 33 && old[sig])
        ++sig;
    std::memcpy(b, old, sig);
    size_t name = 0;
    while (name < 8 && old[135 + name])
        ++name;
    // The old name field holds at most 8 characters; the image is zeroed, so the name stays
    // terminated.
    std::memcpy(b + 34, old + 135, name);
    pbase::StoreI32(b + 296, pbase::LoadI16(old + 144));
    pbase::StoreU16(b + 300, uint16_t(old[146] & 0x02));
    std::memcpy(b + 304, old + 152, 4);
    std::memcpy(b + 308, old + 156, 4);
    // Six positions, scales to banners (index 4 to 9). Languages and pictures (index 2 and 3,
    // offsets 312 and 316) receive nothing and stay zero.
    std::memcpy(b + 320, old + 164, 24);
    std::memset(b + 344, 0, 4);
    // Seven positions, report labels (index 11) to the end position (index 17).
    std::memcpy(b + 348, old + 188, 28);
    Proj_DecodeHeader(b, kProjHdrSize, out);
    out->uid[0] = 0;
}

int Proj_ReadFileHeader(const char* path, MV_FILETIME* fileTime, PROJ_FILE_HDR* hdr, int* readOnly,
                        int* shared) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcReadHeader)) return 1;
    if (readOnly) *readOnly = 0;
    if (shared) *shared = 0;
    PROJ_FILE_HDR h{};
    int outcome = PROJ_HDR_NOT_PROJECT, io = 0;
    if (!path || !*path) return 14;
    if (!pbase::PathExists(path)) return PROJ_HDR_MISSING;

    // The bytes the classification looks at: the marker byte, the length
    // word and 392 bytes, then 47 more for the oldest generation.
    uint8_t buf[395 + 47] = {};
    int64_t got = 0;
    // A project file the answer database holds open is read through its
    // handle, which stays open.
    MV_HFILE held = Ans_HeldProjectFile(path);
    pbase::File own;
    if (held) {
        if (shared) *shared = 1;
        if (u->SetFilePos(held, 0) != 0) io = 1;
        // Read what is there, as a plain read would: a short file reads short.
        while (!io && got < int64_t(sizeof buf) && u->BlockRead(held, 1, buf + got, nullptr) == 0)
            ++got;
    } else {
        // Opening for writing is the test for a read-only file; nothing is written. The fallback
        // opens the file for reading and reports it through readOnly.
        if (!own.Open(path, pbase::OpenMode::ReadWrite)) {
            if (readOnly) *readOnly = 1;
            if (!own.Open(path, pbase::OpenMode::Read)) return 15;
        }
        got = own.Read(buf, sizeof buf);
        if (got < 0) io = 1;
    }
    if (!io && fileTime) {
        uint64_t t = 0;
        if (!pbase::GetWriteTime(path, t))
            io = 1;
        else
            *fileTime = MV_FILETIME{uint32_t(t), uint32_t(t >> 32)};
    }

    if (!io && got < 395) {
        io = 5; // short: only the tagged-file test is made
    } else if (!io) {
        const uint8_t* rec = buf + 3;
        int len = pbase::LoadI16(buf + 1);
        // The marker, the length word and the signature must all agree before the revision is
        // looked at. With kProjRevision 5001, a file of 5002 is PROJ_HDR_LATER and its header is
        // not decoded.
        if (buf[0] == 1 && len == kProjHdrSize && FindIn(rec, 34, kProjSignature)) {
            int rev = pbase::LoadI32(rec + 296);
            if (rev > kProjRevision) {
                outcome = PROJ_HDR_LATER;
            } else if (rev >= 2918) {
                Proj_DecodeHeader(rec, kProjHdrSize, &h);
                outcome = PROJ_HDR_OK;
            }
        } else if (buf[0] == 1 && len == kProjHdrOldSize && FindIn(rec, 34, kProjSignature)) {
            int rev = pbase::LoadI32(rec + 296);
            if (rev >= 2901 && rev <= 2917) {
                Proj_DecodeHeader(rec, kProjHdrOldSize, &h);
                outcome = PROJ_HDR_OK;
            }
        } else if (buf[0] == 1 && len == kProjAdvEdHdrSize) {
            // In this form the revision is a 16-bit word at 144, not the 32-bit one at 296.
            int rev = pbase::LoadI16(rec + 144);
            // The 2.0 signature is matched without regard to case.
            if (Proj_HasSignature(reinterpret_cast<const char*>(rec), 34, kAdvEdSignature) &&
                rev >= 1910 && rev <= 2099) {
                Proj_ConvertAdvEdHeader(&h, rec);
                outcome = PROJ_HDR_ADVED;
            } else if (rev >= 1700) {
                outcome = PROJ_HDR_TOO_OLD;
            }
        } else if (buf[0] == 1 && len == 164) {
            int rev = pbase::LoadI16(rec + 94);
            if (FindIn(rec, 34, kAdvEdSignature) && rev >= 1200 && rev <= 1904)
                outcome = PROJ_HDR_TOO_OLD;
        }
        if (outcome == PROJ_HDR_OK) {
            // Up to revision 3007 the sample bit does not count, so it is cleared before the test
            // and also in the header handed out.
            if (h.revision <= 3007) h.flags &= ~PROJ_HDR_SAMPLE;
            if (h.flags & PROJ_HDR_SAMPLE) outcome = PROJ_HDR_IS_SAMPLE;
        }
        if (outcome == PROJ_HDR_NOT_PROJECT) {
            // The oldest generation: a sized record at offset 0, no marker.
            int olen = pbase::LoadI16(buf);
            // A current file cannot pass as this form: its first bytes 01 88 01 read here as the
            // word 0x8801, which is negative.
            if (olen >= 10 && olen <= 140 && got >= olen + 2) {
                const uint8_t* text = buf + 2;
                // One byte longer than the longest record and zeroed, so the string functions
                // below always meet a NUL.
                char rcd[141] = {};
                std::memcpy(rcd, text, size_t(olen));
                const char* tilde = static_cast<const char*>(std::memchr(rcd, '~', size_t(olen)));
                bool tildeOk = !tilde || std::strlen(tilde + 1) <= 100;
                const char* sig = nullptr;
                int code = PROJ_HDR_NOT_PROJECT;
                if (const char* at = std::strstr(rcd, kOldestAdvSignature)) {
                    // Points just behind the signature, where the revision text begins that
                    // RevToInt reads.
                    sig = at + std::strlen(kOldestAdvSignature);
                    int rev = MORVELL_UTIL::RevToInt(sig);
                    code = rev >= 1102 && rev <= 1199 ? PROJ_HDR_OLDEST_1_1 : PROJ_HDR_OLDEST;
                } else {
                    for (const char* s : kOldestSignatures)
                        if (const char* at = std::strstr(rcd, s)) {
                            sig = at + std::strlen(s);
                            code = PROJ_HDR_SINGLE_FILE;
                            break;
                        }
                }
                if (sig && tildeOk) {
                    outcome = code;
                    CopyText(h.signature, sizeof h.signature, reinterpret_cast<const uint8_t*>(rcd),
                             size_t(olen));
                    h.revision = MORVELL_UTIL::RevToInt(sig);
                }
            }
        }
    }
    if (outcome == PROJ_HDR_NOT_PROJECT && io != 1) {
        pbase::File peek;
        pbase::File* f = &own;
        // PML_PeekFile needs a pbase::File, so a file held by the answer database is opened a
        // second time. Otherwise the handle already open is used again from offset 0.
        if (held || !own.IsOpen()) {
            if (peek.Open(path, pbase::OpenMode::Read)) f = &peek;
        }
        PML_FILEHDR ph;
        if (f->IsOpen() && f->Seek(0) == 0 && PML_PeekFile(f, &ph) == 0) {
            outcome = PROJ_HDR_TAGGED;
        }
    }
    own.Close();
    // The header is handed out only when no error is pending, and the early returns above do not
    // touch it.
    if (hdr && vc::Pending(u) == 0) *hdr = h;
    return io ? io : outcome;
}
