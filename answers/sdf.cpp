/*
 * Opens a survey data file, indexes its form records by number and reads single answers from them.
 * Ans_SdfOpen checks the header, gets the field layout (the project's own, or one read from an
 * import), places the fields and lets Ans_SdfScanIndex walk the records. Ans_SdfReadField then
 * serves answers from the form buffers or from a mapped view, finding records through
 * Ans_SdfFindForm. A file opened with type 2 becomes the session: it is kept in gSession and
 * registered with the access layer through kOps until Ans_SdfClose takes it back. Form buffers,
 * index window and last-hit hint all live in the SURVEY_DATA_FILE.
 */
#include "answers/sdf.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/ans_write.h"
#include "platform/base/bytesum.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "platform/base/mapping.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "project/sdfile.h"
#include "project/projfile_hdr.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/rcd_file.h"
#include "project/rcdio.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_list.h"
#include "util/progress.h"

using namespace projutil;

namespace {

// Origin codes handed to Refuse, Fail and Leave along with the error, so that a report can tell
// which operation raised it.
constexpr uint16_t kSrcReadHeader = 0x6500;
constexpr uint16_t kSrcOpen = 0x6504;
constexpr uint16_t kSrcReadLayout = 0x6505;
constexpr uint16_t kSrcClose = 0x6506;
constexpr uint16_t kSrcFind = 0x6507;
constexpr uint16_t kSrcScan = 0x6508;
constexpr uint16_t kSrcIndexAdd = 0x6509;
constexpr uint16_t kSrcMerge = 0x650A;
constexpr uint16_t kSrcInFile = 0x6516;
constexpr uint16_t kSrcReadField = 0x6517;

constexpr uint32_t kMagic = kSdfRcdMark;
constexpr int kOpenAttempts = 102;

SURVEY_DATA_FILE* gSession; // the file that answers in mode 2
// Holds 2 or 5 while such a file counts as the session's, otherwise 0. Type 1 is not recorded
// here.
int gOpenType;

MORVELL_UTIL* U() {
    MORVELL_UTIL* u = Proj_Get()->util;
    return u ? u : MORVELL_UTIL::Registered();
}

// The system refusing for a moment, as opposed to a missing or refused file.
bool Transient(int err) {
    return err == EAGAIN || err == EBUSY || err == EINTR || err == ETXTBSY || err == EMFILE ||
           err == ENFILE;
}

// Opens with the retries: only a transient refusal is tried again, 100 ms
// apart, 102 attempts in all.
int OpenRetrying(MORVELL_UTIL* u, const char* name, uint32_t access, MV_HFILE* h) {
    int rc = 0;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        rc = u->FileOpen(name, access, h, 0);
        // A zero result with no handle counts as a failure too, and comes back as 15 if nothing
        // better is known.
        if (!rc && *h) return 0;
        const int err = pbase::LastError();
        // Leaving on the last attempt saves a pointless sleep, so the waits add up to at most 101
        // times 100 ms, about 10 seconds.
        if (Pending(u) || !Transient(err) || attempt == kOpenAttempts) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return rc ? rc : 15;
}

// Reads the 2 + 432 header bytes and the checksum: 0, or 3 / 12 as the
// header reader gives them, or a file result. *len gets the record length.
int ReadHeaderRcd(MORVELL_UTIL* u, MV_HFILE h, uint8_t* header, int* len, bool* sumOk) {
    uint32_t cs = 0;
    std::memset(header, 0, 432);
    int rc = u->FileReadSizedRcd(h, header, len, 432, &cs);
    if (rc) return rc;
    uint8_t b[4];
    // A checksum that cannot be read is not an error here; it just leaves *sumOk false. Callers
    // can therefore look at the revision first and report a wrong revision ahead of a bad sum.
    rc = u->BlockRead(h, 4, b, nullptr);
    *sumOk = !rc && pbase::LoadU32(b) == cs;
    return 0;
}

// The settings block starts 36 bytes into the header, and the revision is taken from there.
int HeaderRevision(const uint8_t* header) {
    return Proj_HeaderRevision(header + 36);
}

ANS_DB* ProjectDb() {
    return Ans_ProjectDb();
}

// Walks the layout's field table: offsets, widths and which are texts.
void PlaceFields(SURVEY_DATA_FILE* f) {
    const ANS_DB* l = f->layout;
    const int n = l && l->fields ? l->fieldCount : 0;
    f->fldOffset.assign(size_t(n), 0);
    f->fldWidth.assign(size_t(n), 0);
    f->fldText.assign(size_t(n), 0);
    f->fldSlot.assign(size_t(n), -1);
    f->fldPart.assign(size_t(n), 0);
    int32_t at = 0;
    for (int i = 0; i < n; ++i) {
        const ANS_FLD& d = l->fields[i];
        const bool text = Ans_FldStorage(&d) != ANS_STORE_CELLS;
        const int w = d.colOffset == 0 ? 0 : text ? 4 : Ans_FldWidth(&d);
        f->fldOffset[size_t(i)] = at;
        f->fldWidth[size_t(i)] = w;
        f->fldText[size_t(i)] = text ? 1 : 0;
        f->fldPart[size_t(i)] = int16_t(Ans_FldPart(&d));
        at += w;
    }
    // Gives every field of a question its slot number: the run starts at the slot's first field
    // and goes on while the part number is not 0, since part 0 opens the next question. The bound
    // includes slotCount itself, and slots without a valid first field are passed over.
    for (int k = 0; l && l->slotIndex && k <= l->slotCount; ++k) {
        const int first = l->slotIndex[k];
        if (first < 0 || first >= n) continue;
        for (int i = first; i < n && (i == first || f->fldPart[size_t(i)] != 0); ++i)
            f->fldSlot[size_t(i)] = int16_t(k);
    }
    f->fixedSize = at;
}

// ---- the access layer's source ----

int OpsFormCount(void* src) {
    return static_cast<SURVEY_DATA_FILE*>(src)->formCount;
}

// Turns the in-file test into the access layer's answer: 0 when the form is there, -1 when not. No
// database record stands behind such a form, so *record is set to 0.
int OpsFindForm(void* src, int n, int, int, int* record) {
    if (record) *record = 0;
    return Ans_SdfIsFormInFile(static_cast<SURVEY_DATA_FILE*>(src), n) == 0 ? 0 : -1;
}

int OpsReadAns(void* src, int q, int p, int, int n, void* value, int) {
    auto* f = static_cast<SURVEY_DATA_FILE*>(src);
    std::memset(value, 0, kAnsValueSize);
    return Ans_SdfReadField(f, q, p, n, value);
}

int OpsEditFlags(void* src, uint32_t* flags) {
    auto* f = static_cast<SURVEY_DATA_FILE*>(src);
    *flags = 0;
    // The flags are the first 4 bytes of the fixed part of the form being edited, so there is
    // nothing to read once Ans_SdfBeginMerge has dropped the buffers.
    if (!f->buffers || f->edit.fixed.size() < 4) return 3;
    *flags = pbase::LoadU32(f->edit.fixed.data());
    return 0;
}

void OpsField(void*, int, int) {}

const ANS_SOURCE_OPS kOps = {OpsFormCount, OpsFindForm, OpsReadAns,
                             OpsEditFlags, OpsField,    OpsField};

} // namespace

SURVEY_DATA_FILE* Ans_SdfSession() {
    return gSession;
}

int Ans_SdfOpenType() {
    return gOpenType;
}

// True when the last scan of the session's file met a form whose number is not above the header's
// form count, that is, one the database already counts.
bool Ans_SdfChangesDbForms() {
    return gSession && gSession->knownForm;
}

// ---- header and layout ----

int Ans_SdfReadHeader(const char* name, MV_FILETIME* lastWrite, MV_FILETIME* creation,
                      uint8_t* settings392, uint8_t* header432) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadHeader)) return TopErr(u);
    if (!name || !*name) return Fail(u, kSrcReadHeader, MVERR_RANGE);
    if (!pbase::FileExists(name)) return 15;
    MV_HFILE h = nullptr;
    int rc = OpenRetrying(u, name, MV_GENERIC_READ, &h);
    if (rc) return Pending(u) ? Leave(u, kSrcReadHeader) : rc;
    uint8_t header[432];
    int len = 0;
    bool sumOk = false;
    rc = ReadHeaderRcd(u, h, header, &len, &sumOk);
    u->FileClose(&h);
    if (rc) return Pending(u) ? Leave(u, kSrcReadHeader) : rc;
    // Copied before the checks below, so a caller has the bytes even when the result is -4, 12 or
    // 3. The file times are set only on full success.
    if (settings392) std::memcpy(settings392, header + 36, 392);
    if (header432) std::memcpy(header432, header, 432);
    const int rev = HeaderRevision(header);
    if (rev < 2918 || rev > kSdfRevision) return -4;
    if (len != 432) return 12;
    if (!sumOk) return 3;
    uint64_t t = 0;
    pbase::GetWriteTime(name, t);
    const MV_FILETIME ft{uint32_t(t), uint32_t(t >> 32)};
    if (lastWrite) *lastWrite = ft;
    if (creation) *creation = ft; // the system keeps no creation time here
    return 0;
}

namespace {

// Reads what stands before the form records. It expects the file at its start, because the header,
// its checksum and the build record are read in sequence. Only type 1 goes on to load scales,
// questions, documents and answer layout from the file; other types borrow the project's layout
// and leave ownLayout false.
int ReadLayout(SURVEY_DATA_FILE* f, void* window, QST_STORE** qstOut, DOC_LIST** docsOut) {
    MORVELL_UTIL* u = f->mu.GetUtil();
    uint8_t* hdr = f->header;
    int len = 0;
    bool sumOk = false;
    int rc = ReadHeaderRcd(u, f->h, hdr, &len, &sumOk);
    if (rc) return rc;
    f->revision = HeaderRevision(hdr);
    if (len != 432) return 3;
    if (f->revision < 2900 || f->revision > 5999) return 12;
    if (!sumOk) return 3;
    SDF_HEADER head{};
    Sdf_DecodeHeader(hdr, head);
    f->firstForm = head.pos[6];
    f->headerForms = head.formCount;
    RCD_FILE rf{};
    Proj_RcdFileInitRead(&rf, f->h, f->name.c_str());
    rf.nRev = f->revision;
    PROJ_RCDFILE_IO io(u, &rf);
    // Files above revision 3002 carry a further record of exactly 31 bytes here. Its content is
    // not used, but it must be read and have the right length; damage in it is reported as 104.
    if (f->revision > 3002) {
        char build[64];
        int blen = 0;
        uint32_t cs = 0;
        rc = io.ReadSized(build, &blen, 31, &cs);
        if (rc == 0 && blen != 31) rc = 104;
        if (rc) return rc == 3 ? 104 : rc;
    }
    if (f->openType != 1) {
        f->layout = ProjectDb();
        return 0;
    }
    if (!qstOut || !docsOut) return Fail(u, kSrcReadLayout, MVERR_NULL_HOLDER);
    const int32_t scalesAt = head.pos[2], qstAt = head.pos[3], ansAt = head.pos[5];
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    bool started = false;
    // The progress display is started, moved and ended here only if nobody else has it running.
    // Its range is the start of the form records, since reading stops before them, and is at least
    // 1.
    if (fp && window && !fp->IsStarted()) {
        fp->StartFP(static_cast<MV_HWND>(window), f->firstForm > 0 ? f->firstForm : 1,
                    "File Import", "", f->name.c_str());
        started = fp->IsStarted() != 0;
    }
    auto note = [&] {
        if (started) fp->SetValue(int32_t(MORVELL_UTIL::FileGetPos(f->h)));
    };
    SCALE_LIST* scales = nullptr;
    if (scalesAt && qstAt && ansAt) rc = u->SetFilePos(f->h, scalesAt);
    note();
    if (!rc) {
        rc = Scale_ReadList(io, &scales);
        // A plain damage result 3 is turned into a number for the part that failed: 111 for the
        // scales, 112 for the question store, 113 for the document list.
        if (rc == 3) rc = 111;
    }
    note();
    if (!rc && qstAt) rc = u->SetFilePos(f->h, qstAt);
    if (!rc) {
        rc = Qst_ReadStore(io, scales, qstOut);
        if (rc == 3) rc = 112;
        // The store keeps the scale list once it links it, also when it was
        // read only in part.
        if (*qstOut && (*qstOut)->scales == scales) scales = nullptr;
    }
    note();
    if (!rc) {
        rc = Proj_ReadDocList(io, docsOut, 1, 0, *qstOut);
        if (rc == 3 || rc < 0) rc = 113;
    }
    note();
    if (!rc && ansAt) rc = u->SetFilePos(f->h, ansAt);
    if (!rc) {
        // The layout refers to the scales that the question store now holds, so without a store or
        // its list there is nothing to read it against.
        SCALE_LIST* own = *qstOut ? (*qstOut)->scales : nullptr;
        if (!own) rc = 112;
        if (!rc) rc = Ans_ReadDb(&rf, hdr + 36, own, &f->layout);
        if (!rc) f->ownLayout = true;
        // A partly read layout is released at once. As ownLayout is still false, Ans_SdfClose will
        // not release it a second time.
        if (rc && f->layout) {
            Ans_FreeDb(&f->layout);
        }
    }
    // Still set only if the question store did not take the list over, so it is not freed twice.
    if (scales) Scale_FreeList(&scales);
    if (started) fp->EndFP();
    return rc;
}

} // namespace

// ---- open and close ----

int Ans_SdfOpen(void* window, const char* name, int openType, SURVEY_DATA_FILE** out, int* damaged,
                QST_STORE** qstOut, DOC_LIST** docsOut) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOpen)) return TopErr(u);
    if (!out) return Fail(u, kSrcOpen, MVERR_NULL_HOLDER);
    if (*out || !name || !*name || !damaged || (openType != 1 && openType != 2 && openType != 5))
        return Fail(u, kSrcOpen, MVERR_RANGE);
    auto* f = new (std::nothrow) SURVEY_DATA_FILE{};
    if (!f) return Fail(u, kSrcOpen, MVERR_MISSING_BLOCK);
    f->mu.Initialize(u);
    f->openType = openType;
    f->entries = -1;
    f->lastForm = -1;
    // The open type names the session's file; an export beside it leaves
    // it, and so does a file opened to be imported, which is read through
    // its own object and never counts or answers for the project's forms.
    if (openType == 2 || (openType == 5 && !gSession)) gOpenType = openType;
    int rc = 0;
    if (!pbase::FileExists(name)) rc = 15;
    if (!rc) {
        const uint32_t access =
            openType == 1 ? MV_GENERIC_READ : MV_GENERIC_READ | MV_GENERIC_WRITE;
        rc = OpenRetrying(u, name, access, &f->h);
    }
    if (!rc) f->name = name;
    // An export is laid out by the project, so the header alone is enough and ReadLayout is not
    // called.
    if (!rc && openType == 5) {
        f->layout = ProjectDb();
        // The header tells where the forms begin.
        bool sumOk = false;
        int len = 0;
        rc = ReadHeaderRcd(u, f->h, f->header, &len, &sumOk);
        if (!rc && (len != 432 || !sumOk)) rc = 3;
        SDF_HEADER head{};
        Sdf_DecodeHeader(f->header, head);
        f->firstForm = head.pos[6];
        f->headerForms = head.formCount;
        f->revision = HeaderRevision(f->header);
    } else if (!rc) {
        rc = ReadLayout(f, window, qstOut, docsOut);
        // The session's file must have been made for the same number of forms as the project has
        // now. A mismatch gives 12 if the file's revision is newer than this code knows, otherwise
        // 3.
        if (!rc && openType == 2 && f->headerForms != Ans_SdfFormCount())
            rc = f->revision > kSdfRevision ? 12 : 3;
    }
    if (!rc && !f->layout) rc = Fail(u, kSrcOpen, MVERR_DATA);
    if (!rc) {
        PlaceFields(f);
        f->buffers = openType == 2 || openType == 5;
        // The session needs three images of a form: as stored, as edited and the last one. An
        // export gets only the stored one.
        if (openType == 2) {
            f->stored.fixed.assign(size_t(f->fixedSize), 0);
            f->edit.fixed.assign(size_t(f->fixedSize), 0);
            f->last.fixed.assign(size_t(f->fixedSize), 0);
            f->stored.texts.assign(f->fldOffset.size(), {});
            f->edit.texts.assign(f->fldOffset.size(), {});
            f->last.texts.assign(f->fldOffset.size(), {});
        } else if (openType == 5) {
            f->stored.fixed.assign(size_t(f->fixedSize), 0);
            f->stored.texts.assign(f->fldOffset.size(), {});
        }
        // Mode 0 starts the index window at the wanted form, which suits an import read upwards.
        // Mode 1 puts the wanted form near the middle, so neighbours on both sides are found
        // without a new scan.
        f->windowMode = openType == 1 ? 0 : 1;
        if (openType == 1) {
            f->scan = new (std::nothrow) pbase::MappedFile;
            const pbase::File* pf = MORVELL_UTIL::FileObject(f->h);
            if (!f->scan || !pf || !f->scan->Open(*pf)) rc = 3;
        }
        // The session's scan aims at the header's last form and also loads preferences, preload
        // form and last form. The other types start at form 1 and load nothing.
        if (!rc)
            rc = Ans_SdfScanIndex(f, openType == 2 ? f->headerForms : 1, damaged, openType == 2);
    }
    if (!rc && Pending(u)) rc = TopErr(u);
    if (rc) {
        SURVEY_DATA_FILE* g = f;
        Ans_SdfClose(&g, 0);
        return rc;
    }
    *out = f;
    // Registered last, so the access layer never gets a file whose opening failed.
    if (openType == 2) {
        gSession = f;
        Ans_SetDataFileSource(&kOps, f, openType);
    }
    return 0;
}

// Closes the file, frees what the object owns and clears the holder; an empty holder is fine. With
// erase set the file itself may go too. entries is -1 until a scan has run, so a file that failed
// to open before that is not taken for an empty one.
int Ans_SdfClose(SURVEY_DATA_FILE** holder, int erase) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return 0;
    SURVEY_DATA_FILE* f = *holder;
    // The mapped view is dropped before the handle it was opened on.
    delete f->scan;
    f->scan = nullptr;
    if (f->h) u->FileClose(&f->h);
    // A file with no form record (the preload form aside) is all the
    // session left: it goes. One whose index is only a window holds forms.
    if (erase && !f->name.empty() && f->entries == 0 && !f->below && !f->above)
        pbase::DeleteFile(f->name);
    if (f->ownLayout) Ans_FreeDb(&f->layout);
    // Without the session's file the answers come from the database again
    // (mode 1).
    if (gSession == f) {
        // The access layer holds a bare pointer to f, so it has to be detached before f is
        // deleted.
        gSession = nullptr;
        Ans_SetDataFileSource(nullptr, nullptr, 0);
    }
    delete f;
    *holder = nullptr;
    // Closing an import or export beside the session leaves the session's open type in place.
    if (!gSession) gOpenType = 0;
    return 0;
}

// ---- the index ----

int Ans_SdfIndexAdd(SURVEY_DATA_FILE* f, int form, int64_t pos, int mode, int target) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIndexAdd)) return TopErr(u);
    if (!f) return Fail(u, kSrcIndexAdd, MVERR_NULL_OBJECT);
    if (mode < 0 || mode > 2 || pos < 0) return Fail(u, kSrcIndexAdd, MVERR_RANGE);
    if (f->entries < 0) f->entries = 0;
    auto& ix = f->index;
    // Counted before the window can turn the form away, because the scan derives formCount from
    // it.
    if (form > f->highest) f->highest = form;
    if (mode != 2) {
        const int low = mode == 0 ? target : std::max(1, target - kSdfIndexCapacity / 2);
        if (form < low) {
            f->below = 1;
            return 0;
        }
    }
    const bool full = ix.size() >= size_t(kSdfIndexCapacity);
    // In mode 2 a number outside a full window is only noted. A new number between its ends still
    // goes in and pushes out the last entry.
    if (mode == 2 && full) {
        if (form < ix.front().form) {
            f->below = 1;
            return 0;
        }
        if (form > ix.back().form) {
            f->above = 1;
            return 0;
        }
    }
    const SDF_INDEX_ENTRY e{form, int32_t(pos)};
    size_t at;
    if (ix.empty() || form < ix.front().form) {
        at = 0;
    } else if (form > ix.back().form) {
        if (full) {
            f->above = 1;
            return 0;
        }
        ix.push_back(e);
        f->entries = int32_t(ix.size());
        return 0;
    } else {
        // Searches from the end, as records mostly matter near it. With forms 3, 5, 9 and a new 7,
        // the walk stops after 5 and 7 goes in at entry 2.
        at = ix.size();
        while (at > 0 && ix[at - 1].form > form)
            --at;
        if (at > 0 && ix[at - 1].form == form) {
            ix[at - 1].pos = e.pos; // the later record wins
            return 0;
        }
    }
    ix.insert(ix.begin() + long(at), e);
    // The highest form gives way, so a full window keeps the lowest forms from its start upwards.
    if (ix.size() > size_t(kSdfIndexCapacity)) {
        ix.pop_back();
        f->above = 1;
    }
    f->entries = int32_t(ix.size());
    // An insertion shifts later entries, so the remembered entry may no longer match its form.
    // Appending at the end shifts nothing and keeps the hint.
    f->lastForm = -1;
    return 0;
}

// Rebuilds the index around target from the records on disk. The number of damaged spots is added
// to *damaged, not stored, so the caller must start it at 0. Rescans from Ans_SdfFindForm pass
// load 0, which keeps them from touching preferences or the loaded form.
int Ans_SdfScanIndex(SURVEY_DATA_FILE* f, int target, int* damaged, int load) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcScan)) return TopErr(u);
    if (!f || !f->h) return Fail(u, kSrcScan, MVERR_NULL_OBJECT);
    f->index.clear();
    f->entries = 0;
    f->below = f->above = 0;
    f->knownForm = 0;
    f->cut = false;
    f->preloadPos = 0;
    f->highest = 0;
    f->lastForm = -1;
    f->lastEntry = 0;
    // One sequential pass over a read-only view of the file as it is now.
    pbase::MappedFile own;
    const pbase::MappedFile* m = f->scan;
    if (!m) {
        const pbase::File* pf = MORVELL_UTIL::FileObject(f->h);
        if (!pf || !own.Open(*pf)) return 3;
        m = &own;
    }
    const uint8_t* b = m->Data();
    const int64_t size = int64_t(m->Size());
    int64_t p = f->firstForm;
    int count = 0;
    const bool typed12 = f->openType == 1 || f->openType == 2;
    auto headAt = [&](int64_t at) {
        const SDF_RCD_HEAD h = Sdf_DecodeRcdHead(b + at, size_t(std::min<int64_t>(size - at, 22)));
        return h.size == 20 && h.mark == kMagic;
    };
    bool ended = false;
    while (p >= 0 && p + kSdfRecordHead <= size) {
        const SDF_RCD_HEAD h = Sdf_DecodeRcdHead(b + p, kSdfRecordHead);
        const int16_t len = h.size;
        const int32_t form = h.form;
        // Form number -2 marks the end of the records; whatever follows is not looked at.
        if (len == 20 && form == -2) {
            ended = true;
            break;
        }
        const bool magic = len == 20 && h.mark == kMagic;
        const int32_t l = h.length;
        const bool validForm = form >= 1 || form == -1;
        // The tests are ordered so that the sum runs only over bytes known to lie in the view. The
        // last 4 bytes hold the sum of the ones before: for a length of 100, bytes 0 to 95 are
        // added up and compared with bytes 96 to 99.
        bool good = magic && validForm && l >= 30 && p + l <= size &&
                    pbase::ByteSum(b + p, size_t(l - 4)) == pbase::LoadU32(b + p + l - 4);
        if (good) {
            if (form == -1) {
                f->preloadPos = p;
            } else {
                if (int rc = Ans_SdfIndexAdd(f, form, p, f->windowMode, target)) return rc;
                if (typed12 && form <= f->headerForms) f->knownForm = 1;
            }
            if (load) {
                // Set for each good record in turn, so the preferences of the last one in the file
                // stay in force.
                PROJ_PREFS prefs = h.prefs;
                prefs.companion = -1;
                Proj_SetPrefs(prefs);
            }
            p += l;
            continue;
        }
        // A damaged spot (a head of a length below 30 among them): go on at
        // the next place where a record head stands.
        if (magic && validForm && l >= 30 && p + l > size) f->cut = true;
        // Counts the spot, not its bytes: the search below skips to the next head before anything
        // is counted again.
        ++count;
        ++p;
        // Six bytes, the size and the mark, are enough to recognize a head.
        while (p + 6 <= size && !headAt(p))
            ++p;
        if (p + 6 > size) {
            // Keeps the leftover bytes from being counted again as a cut tail below.
            ended = true;
            break;
        }
    }
    // Bytes after the last record too few for a record head: the file ends
    // inside a record.
    if (!ended && p >= 0 && p < size) {
        f->cut = true;
        ++count;
    }
    if (damaged) *damaged += count;
    f->formCount = f->highest;
    // For an import or the session the header's count is the lower limit, since forms need not
    // have a record in the file.
    if (typed12) f->formCount = std::max(f->formCount, f->headerForms);
    if (load && f->openType == 2) return Ans_SdfLoadPreloadAndLast(f);
    return 0;
}

// Returns the file position of form n's record, or -1 if there is none. For the preload form (-1)
// it is 0 when the file has none, so callers test for a value above 0. It may rescan the file and
// replace the whole index window.
int64_t Ans_SdfFindForm(SURVEY_DATA_FILE* f, int n) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return -1;
    if (!f) return Fail(u, kSrcFind, MVERR_NULL_OBJECT), -1;
    if (n == -1) return f->preloadPos;
    auto& ix = f->index;
    if (ix.empty() && (f->below || f->above)) Ans_SdfScanIndex(f, n, nullptr, 0);
    if (f->lastForm > 0 && !ix.empty()) {
        // Guesses the entry by assuming the forms in between are all present. If form 40 was entry
        // 12, form 43 is tried at entry 15, and taken only if that entry really is 43; otherwise
        // the normal search follows.
        const long e = long(f->lastEntry) + n - f->lastForm;
        if (e >= 0 && e < long(ix.size()) && ix[size_t(e)].form == n &&
            std::abs(n - f->lastForm) <= 1000) {
            f->lastForm = n;
            f->lastEntry = int(e);
            return ix[size_t(e)].pos;
        }
    }
    // Rescans only when n lies outside the window on a side where forms were left out. A gap
    // inside the window means the form has no record.
    if (!ix.empty() && ((n < ix.front().form && f->below) || (n > ix.back().form && f->above)))
        Ans_SdfScanIndex(f, n, nullptr, 0);
    if (Pending(u)) return -1;
    auto it = std::lower_bound(ix.begin(), ix.end(), n,
                               [](const SDF_INDEX_ENTRY& e, int v) { return e.form < v; });
    if (it == ix.end() || it->form != n) {
        f->lastForm = -1;
        return -1;
    }
    f->lastForm = n;
    f->lastEntry = int(it - ix.begin());
    return it->pos;
}

// Returns 0 for yes and -1 for no. The special numbers -1 and -2, the form in the buffers and
// numbers above the project's form count are answered without a search.
int Ans_SdfIsFormInFile(SURVEY_DATA_FILE* f, int n) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return -1;
    if (!f) return Fail(u, kSrcInFile, MVERR_NULL_OBJECT), -1;
    if (n == -1 || n == -2) return 0;
    if (f->buffers && n > 0 && pbase::LoadI32(f->head + 8) == n) return 0;
    if (n > Ans_SdfFormCount()) return 0;
    return Ans_SdfFindForm(f, n) > 0 ? 0 : -1;
}

const SCALE_RCD* Ans_SdfGetSlotScale(SURVEY_DATA_FILE* f, int q) {
    if (!f || !f->layout || q <= 0) return nullptr;
    const ANS_FLD* d = Ans_GetFld(f->layout, q, 0);
    return d ? Ans_GetDbScale(f->layout, d->scale) : nullptr;
}

namespace {

// Gives the field's place in the layout table, which is also its place in the fld arrays. A field
// without width is not stored in the record and counts as not found.
int FieldIndex(const SURVEY_DATA_FILE* f, int q, int p) {
    const ANS_FLD* d = Ans_GetFld(f->layout, q, p);
    if (!d) return -1;
    const int i = int(d - f->layout->fields);
    return i >= 0 && i < int(f->fldOffset.size()) && f->fldWidth[size_t(i)] > 0 ? i : -1;
}

// The empty answer of a question field, or the header of a form that has no
// record (a voided one).
int EmptyField(SURVEY_DATA_FILE* f, int q, int p, int i, uint8_t* v) {
    std::memset(v, 0, kAnsValueSize);
    if (q == 0) {
        if (p == 0) {
            pbase::StoreU32(v, 1);
            return 0;
        }
        return -1;
    }
    // The scale decides what an empty value looks like, so it fills in the value although the
    // result is still -1.
    const SCALE_RCD* sc = Ans_SdfGetSlotScale(f, q);
    if (sc && !f->fldText[size_t(i)] && p == 0) Scale_ClearAnsValue(sc, v, 0);
    return -1;
}

// Tells an answer (0) from an empty value (-1). A text is empty when its pointer is null or its
// string has no characters; header fields, question 0, count as answered unless they are texts.
int FinishValue(SURVEY_DATA_FILE* f, int q, int p, int i, const uint8_t* v) {
    if (f->fldText[size_t(i)]) {
        const char* t = nullptr;
        std::memcpy(&t, v, sizeof t);
        return t && *t ? 0 : -1;
    }
    if (q == 0) return 0;
    const SCALE_RCD* sc = Ans_SdfGetSlotScale(f, q);
    if (!sc) return -1;
    return Scale_IsAnsEmpty(sc, v, p > 0) ? -1 : 0;
}

} // namespace

// Returns 0 with a value, -1 for an empty or absent field, or an error. For a text, value receives
// a char pointer into the form buffers or the mapped view, not a copy, so it must not be freed and
// does not outlast them.
int Ans_SdfReadField(SURVEY_DATA_FILE* f, int q, int p, int n, void* value) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadField)) return TopErr(u);
    if (!f || !f->layout) return Fail(u, kSrcReadField, MVERR_DATA);
    if (!value) return Fail(u, kSrcReadField, MVERR_NULL_ARG);
    auto* v = static_cast<uint8_t*>(value);
    const int i = FieldIndex(f, q, p);
    if (i < 0) return -1;
    const int32_t off = f->fldOffset[size_t(i)], w = f->fldWidth[size_t(i)];
    const bool text = f->fldText[size_t(i)] != 0;
    std::memset(v, 0, kAnsValueSize);
    if (f->buffers && !f->scan) {
        if (n == -2) return Fail(u, kSrcReadField, MVERR_DATA);
        // A number past the file's forms has no form to load.
        if (pbase::LoadI32(f->head + 8) != n && (n > f->formCount || n == 0))
            return EmptyField(f, q, p, i, v);
        // The number at head + 8 tells which form the buffers hold. Asking for a different one
        // loads it in place of the current form.
        if (pbase::LoadI32(f->head + 8) != n)
            if (int rc = Ans_SdfLoadForm(f, n, 0, nullptr)) return rc;
        if (text) {
            const std::string& t = f->edit.texts[size_t(i)];
            const char* ptr = t.empty() ? nullptr : t.c_str();
            std::memcpy(v, &ptr, sizeof ptr);
        } else {
            std::memcpy(v, f->edit.fixed.data() + off, size_t(w));
        }
        return FinishValue(f, q, p, i, v);
    }
    if (!f->scan) return Fail(u, kSrcReadField, MVERR_DATA);
    const int64_t r = Ans_SdfFindForm(f, n);
    if (Pending(u)) return Leave(u, kSrcReadField);
    if (r <= 0) return EmptyField(f, q, p, i, v);
    // The record was checked whole by the scan; its length bounds every read.
    const uint8_t* base = f->scan->Data();
    const int64_t size = int64_t(f->scan->Size());
    if (r + kSdfRecordHead + 4 > size) return 3;
    const int64_t l = Sdf_DecodeRcdHead(base + r, kSdfRecordHead).length;
    if (l < 30 || r + l > size) return 3;
    // The last 4 bytes are the checksum, so field data and texts must end before them.
    const int64_t end = r + l - 4;
    // A voided record, or one with status bits in its flags, is read for its header fields only;
    // its questions are answered as empty.
    const bool headerOnly =
        l == kSdfVoidedLength || (end - r - kSdfRecordHead >= 4 &&
                                  (pbase::LoadU32(base + r + kSdfRecordHead) & FORM_STATUS_MASK));
    if (headerOnly && q > 0) return EmptyField(f, q, p, i, v);
    const int64_t at = r + kSdfRecordHead + off;
    if (at + w > end) return 3;
    if (!text) {
        std::memcpy(v, base + at, size_t(w));
        return FinishValue(f, q, p, i, v);
    }
    const int32_t pos = pbase::LoadI32(base + at);
    if (pos == 0) return -1;
    // A text lies in the record's own text part and ends inside it.
    const int64_t texts = r + kSdfRecordHead + (headerOnly ? kSdfHeaderBytes : f->fixedSize);
    if (pos < texts || pos >= end) return 3;
    if (!std::memchr(base + pos, 0, size_t(end - pos))) return 3;
    const char* t = reinterpret_cast<const char*>(base + pos);
    std::memcpy(v, &t, sizeof t);
    return FinishValue(f, q, p, i, v);
}

// Switches the session's file from form buffers to reading through a mapped view, with the index
// starting at form 1. Calling it again does nothing. If the view cannot be opened the buffers are
// still untouched and the file goes on as before.
int Ans_SdfBeginMerge(SURVEY_DATA_FILE* f) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMerge)) return TopErr(u);
    if (!f) return Fail(u, kSrcMerge, MVERR_NULL_OBJECT);
    if (f->openType != 2) return Fail(u, kSrcMerge, MVERR_RANGE);
    if (f->scan) return 0;
    // Pending writes must reach the file before it is mapped and scanned.
    MORVELL_UTIL::FileFlush(f->h);
    f->scan = new (std::nothrow) pbase::MappedFile;
    const pbase::File* pf = MORVELL_UTIL::FileObject(f->h);
    if (!f->scan || !pf || !f->scan->Open(*pf)) {
        delete f->scan;
        f->scan = nullptr;
        return Fail(u, kSrcMerge, MVERR_DATA);
    }
    Ans_SdfFreeFormTexts(f);
    f->stored = SDF_FORM{};
    f->edit = SDF_FORM{};
    f->buffers = false;
    // With no form number left in the head, no later request can match a form whose buffers are
    // gone.
    std::memset(f->head + 8, 0, 4);
    f->windowMode = 0;
    return Ans_SdfScanIndex(f, 1, nullptr, 0);
}

// ---- the project file's and the writer's ----

int Ans_SdfReadKeptHeader(const char* path, PROJ_FILE_HDR* kept) {
    uint8_t settings[392];
    const int rc = Ans_SdfReadHeader(path, nullptr, nullptr, settings, nullptr);
    if (rc) return rc;
    return kept && Proj_DecodeHeader(settings, 392, kept) ? 0 : 3;
}

int Ans_SdfOpenSessionMerge(const char* path) {
    SURVEY_DATA_FILE** holder = Proj_GetSessionDataFile();
    // The holder has to be empty, because Ans_SdfOpen refuses one that is in use.
    if (*holder) Ans_SdfClose(holder, 0);
    int damaged = 0;
    int rc = Ans_SdfOpen(nullptr, path, 2, holder, &damaged, nullptr, nullptr);
    if (!rc) rc = Ans_SdfBeginMerge(*holder);
    if (rc && *holder) Ans_SdfClose(holder, 0);
    return rc;
}

bool Ans_SdfKeptHeader(PROJ_FILE_HDR* out) {
    const ANS_DB* db = ProjectDb();
    if (!Ans_DbFileOpen(db) || !out) return false;
    return Proj_DecodeHeader(db->settings, kAnsSettingsSize, out);
}

int Ans_SdfFormCount() {
    const ANS_DB* db = ProjectDb();
    return db ? db->formCount : 0;
}

int Ans_SdfWriteAnswers(TILE_RCDIO& io) {
    auto* rio = dynamic_cast<PROJ_RCDFILE_IO*>(&io);
    // The answer writer needs the underlying record file, so an io of another kind, or one without
    // a file, is refused.
    if (!rio || !rio->File()) return Fail(U(), kSrcOpen, MVERR_RANGE);
    return Ans_WriteDb(ProjectDb(), rio->File(), 1);
}

// ---- The form record's head ----

template <class IO> void Fields(IO& io, SDF_RCD_HEAD& h) {
    io.I16("size", h.size);
    io.U32("mark", h.mark);
    io.I32("length", h.length);
    io.I32("form", h.form);
    io.Sub("prefs", h.prefs);
    io.Zero("spare20", 2);
}

void Sdf_EncodeRcdHead(const SDF_RCD_HEAD& h, uint8_t out[kSdfRecordHead]) {
    pbase::WriteFields(out, kSdfRecordHead, h);
}

// Accepts fewer bytes than a whole head, which the scan relies on when it looks for a head close
// to the end of the file.
SDF_RCD_HEAD Sdf_DecodeRcdHead(const uint8_t* in, size_t n) {
    SDF_RCD_HEAD h{};
    pbase::ReadFieldsPrefix(in, std::min<size_t>(n, kSdfRecordHead), h);
    return h;
}

std::string Sdf_Layouts() {
    return pbase::LayoutText<SDF_RCD_HEAD>("SDF_RCD_HEAD", kSdfRecordHead);
}
