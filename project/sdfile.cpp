// The survey data file writer.
#include "project/sdfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_write.h"
#include "answers/sdf.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "project/docsettings.h"
#include "project/doclist.h"
#include "project/kiosk.h"
#include "project/project.h"
#include "project/projfile_int.h"
#include "project/rcd_file.h"
#include "project/rcdio.h"
#include "project/undo.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/scale_file.h"
#include "tiles/txsty.h"
#include "util/progress.h"

namespace {

constexpr uint16_t kSrcWriteSdf = 0x660D;
constexpr int kSdfBuildAt = 438;
constexpr int kTrailerHead = 20;

SDF_WRITE_HOOKS gHooks{};

// Numbers run from 1; 0 stands for a null document, a missing list or a document not in the list.
int DocNumber(PROJECT* p, const DOCUMENT* doc) {
    auto* l = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
    for (int n = 1; doc && l && n <= l->count; ++n)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

int FrameMode(const DOCUMENT* d) {
    return d && d->qstnr && d->qstnr->kiosk ? int(d->qstnr->kiosk->flagsA & 7) : 0;
}

// The preload form record: head, form, sum of both.
int WriteTrailer(TILE_RCDIO& io) {
    const uint8_t* form = nullptr;
    int32_t size = 0;
    PROJ_PREFS settings{};
    Ans_PreloadFormBytes(io.Position(), &form, &size, &settings);
    // Without a usable form the record is still written, as a head with no form bytes. The head
    // stores size + 26: 126 for a 100-byte form, 26 for none.
    if (!form || size < 0) size = 0;
    // The form record's head; the sized record writes its size word.
    SDF_RCD_HEAD rh{int16_t(kTrailerHead), kSdfFormMagic, size + 26, -1, settings};
    uint8_t head[kSdfRecordHead];
    Sdf_EncodeRcdHead(rh, head);
    uint32_t cs = 0;
    // Skips the encoded head's own size word, since WriteSized writes one. cs runs on from here
    // through the form bytes, so the order of the three writes matters.
    int rc = io.WriteSized(head + 2, kTrailerHead, &cs);
    if (!rc && size > 0) rc = io.WriteBytes(form, size, &cs);
    if (!rc) rc = io.WriteCS(cs);
    return rc;
}

// An empty file of our own in the target's folder, made exclusively.
bool MakeTemp(const std::string& target, std::string* temp) {
    // Using the target's own folder lets the final rename replace the target without moving data.
    // "/a/b" gives "/a/sdf0.tmp", a bare name uses ".", and "/b" gives an empty folder and so
    // "/sdf0.tmp".
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    for (int n = 0; n < 1000; ++n) {
        std::string name = folder + "/sdf" + std::to_string(n) + ".tmp";
        pbase::File f;
        if (f.Open(name, pbase::OpenMode::CreateNew)) {
            *temp = name;
            return true;
        }
        // A taken name leads to the next number; another error, such as a missing folder, would
        // only recur, so it ends the search.
        if (pbase::LastError() != EEXIST) return false;
    }
    return false;
}

// Joins a progress run that is already going, or begins one if there is a window. started is set
// only in the second case, so the destructor ends its own run and leaves a joined one open. With
// no run, Bump does nothing.
struct Progress {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    bool started = false;
    Progress(void* window, const char* path) {
        if (!fp) return;
        if (fp->IsStarted()) {
            fp->ResetBogey(1);
            fp->ResetStage("Write SDE");
        } else if (window) {
            // A run needs the window that owns the progress box.
            fp->StartFP(window, 1, "Write SDE", nullptr, path);
            started = fp->IsStarted() != 0;
        }
    }
    void Bump() {
        if (fp && fp->IsStarted()) fp->DoBump(1);
    }
    ~Progress() {
        if (started) fp->EndFP();
    }
};

// Every section in file order, noting their positions in the header.
int WriteBody(PROJECT* p, RCD_FILE& rf, TILE_RCDIO& io, int docNumber, SDF_HEADER& h,
              Progress& progress) {
    MORVELL_UTIL* u = p->util;
    auto here = [&rf] { return int32_t(MORVELL_UTIL::FileGetPos(rf.hFile)); };
    uint8_t img[kSdfHeaderSize];
    Sdf_EncodeHeader(h, img);
    // This header only holds the place, its positions still zero, and the 4 zero bytes after it do
    // the same for the checksum. Both are overwritten at the end, once the positions are known, so
    // no sum is taken yet.
    int rc = io.WriteSized(img, kSdfHeaderSize, nullptr);
    uint8_t zero[4] = {};
    if (!rc) rc = io.WriteBytes(zero, 4, nullptr);
    char text[64];
    std::snprintf(text, sizeof text, "Build:  %s", ProjFile_BuildText());
    char build[kProjBuildRcdSize];
    Proj_MakeBuildRecord(text, build);
    if (!rc) rc = io.WriteSized(build, kProjBuildRcdSize, nullptr);
    if (rc) return rc;
    h.pos[0] = here();
    rc = TxSty_WriteSection(static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]), io);
    progress.Bump();
    // This table gets no entry in pos: it directly follows the section that pos[0] marks and ends
    // where pos[1] is taken.
    if (!rc) rc = Lang_WriteTable(static_cast<LANG_TABLE*>(p->slot[PS_LANG]), io);
    if (!rc) {
        h.pos[1] = here();
        rc = gHooks.writePictures(io, h.pos[1]);
    }
    if (!rc) {
        h.pos[2] = here();
        rc = Scale_WriteList(static_cast<SCALE_LIST*>(p->slot[PS_SCALES]), io);
    }
    if (!rc) {
        h.pos[3] = here();
        rc = Qst_WriteStore(static_cast<QST_STORE*>(p->slot[PS_QST_STORE]), io);
    }
    if (!rc) {
        h.pos[4] = here();
        rc = Proj_WriteDocList(static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]), io, 1, docNumber);
    }
    if (!rc) {
        h.pos[5] = here();
        rc = Ans_SdfWriteAnswers(io);
    }
    progress.Bump();
    if (!rc) {
        h.pos[6] = here();
        rc = WriteTrailer(io);
    }
    // An error can be on the utility stack although the steps returned 0; it becomes 1 here,
    // before the header is completed.
    if (rc || u->ErrStat_HowMany()) return rc ? rc : 1;
    // The header again, now with its positions, and its checksum.
    if (u->SetFilePos(rf.hFile, 0)) return 1;
    Sdf_EncodeHeader(h, img);
    uint32_t cs = 0;
    rc = io.WriteSized(img, kSdfHeaderSize, &cs);
    if (!rc) rc = io.WriteCS(cs);
    // The rewritten header and checksum must end exactly where the build record begins; any other
    // position means they do not fill the place held for them.
    if (!rc && MORVELL_UTIL::FileGetPos(rf.hFile) != kSdfBuildAt) rc = 7;
    return rc;
}

} // namespace

// The header's stored layout, one description for the reader, the writer
// and the layout listing.
template <class IO> void Fields(IO& io, SDF_HEADER& h) {
    io.Array("pos", h.pos);
    io.I32("formCount", h.formCount);
    io.Zero("spare32", 4);
    io.Bytes("projHeader", h.projHeader);
    io.U32("flags", h.flags);
}

void Sdf_EncodeHeader(const SDF_HEADER& h, uint8_t out[kSdfHeaderSize]) {
    pbase::WriteFields(out, kSdfHeaderSize, h);
}

void Sdf_DecodeHeader(const uint8_t in[kSdfHeaderSize], SDF_HEADER& h) {
    pbase::ReadFields(in, kSdfHeaderSize, h);
}

std::string Sdf_HeaderLayouts() {
    return pbase::LayoutText<SDF_HEADER>("SDF_HEADER", kSdfHeaderSize);
}

uint32_t Sdf_KindFlags(int kind, int docNumber, int frameMode) {
    // The low three bits hold kind - 1, so kind 3 gives 2. A kiosk file adds bit 3 for frame mode
    // 2 and the document number in bits 6 to 15: document 5 adds 5 << 6 = 320. The mask leaves
    // room for numbers up to 1023.
    uint32_t f = uint32_t(kind - 1) & 7;
    if (kind == SDF_KIND_KIOSK) {
        if (frameMode == 2) f |= 1u << 3;
        f |= (uint32_t(docNumber) & 0x3FF) << 6;
    }
    return f;
}

void Sdf_SetWriteHooks(const SDF_WRITE_HOOKS* hooks) {
    // The hooks are copied, so the caller's structure need not outlive the call. Null empties
    // them, after which Proj_WriteSurveyDataFile refuses with MVERR_NO_OPERATION.
    gHooks = hooks ? *hooks : SDF_WRITE_HOOKS{};
}

const SDF_WRITE_HOOKS& Sdf_WriteHooks() {
    return gHooks;
}

int Proj_WriteSurveyDataFile(PROJECT* p, void* window, int kind, const char* path, int reserved,
                             DOCUMENT* doc, MV_FILETIME* writeTime) {
    // With no project the registered utility object serves, so that the refusal further down can
    // still be reported.
    MORVELL_UTIL* u = p ? p->util : MORVELL_UTIL::Registered();
    if (!u) return MVERR_NULL_OBJECT;
    if (u->ErrStat_HowMany()) {
        uint16_t e = u->ErrStat_GetErr(0);
        u->_ErrStat_report(kSrcWriteSdf, e);
        return e;
    }
    auto refuse = [u](uint16_t code) {
        u->_ErrStat_report(kSrcWriteSdf, code);
        return int(code);
    };
    if (reserved || (kind == SDF_KIND_KIOSK && !doc)) return refuse(MVERR_DATA);
    if (kind < SDF_KIND_TEMPLATE || kind > SDF_KIND_OTHER) return refuse(MVERR_RANGE);
    if (!p || !path || !*path) return refuse(MVERR_RANGE);
    // Asked before the file is begun: without its pictures no file is made.
    if (!gHooks.writePictures) return refuse(MVERR_NO_OPERATION);

    Progress progress(window, path);
    std::string temp;
    if (!MakeTemp(path, &temp)) return 1;
    MV_HFILE h = nullptr;
    // MakeTemp has already created the file, so a failed open must delete it; success without a
    // handle counts as failure.
    if (u->FileOpen(temp.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 0) || !h) {
        pbase::DeleteFile(temp);
        return 1;
    }
    MORVELL_UTIL::FileGatherWrites(h);
    RCD_FILE rf;
    Proj_RcdFileInitWrite(&rf, h, path);
    rf.nRev = 0;
    PROJ_RCDFILE_IO io(u, &rf);

    // Starts all zero: the positions are filled in by WriteBody, and projHeader and formCount stay
    // zero when there is no kept header or the kind is not a session.
    SDF_HEADER hdr{};
    PROJ_FILE_HDR kept;
    if (Ans_SdfKeptHeader(&kept)) Proj_EncodeHeader(kept, hdr.projHeader);
    int docNumber = DocNumber(p, doc);
    hdr.flags = Sdf_KindFlags(kind, docNumber, FrameMode(doc));
    if (kind == SDF_KIND_SESSION) hdr.formCount = Ans_SdfFormCount();

    int rc = WriteBody(p, rf, io, docNumber, hdr, progress);
    const int closed = Proj_RcdFileCloseWrite(&rf);
    // The body's failure takes precedence over the close result. A disk found full only at the
    // close still gives 7 and prevents the rename, leaving the old target in place.
    if (!rc) rc = closed;
    // Synced at its close: renamed over the old file, the folder synced.
    if (!rc && !pbase::RenameFile(temp, path, true)) rc = 1;
    if (rc) {
        pbase::DeleteFile(temp);
    } else if (writeTime) {
        // Read from the final path after the rename, then split into halves: 0x100000002 gives low
        // 2 and high 1. On failure the caller's writeTime is left untouched.
        uint64_t t = 0;
        pbase::GetWriteTime(path, t);
        writeTime->dwLowDateTime = uint32_t(t);
        writeTime->dwHighDateTime = uint32_t(t >> 32);
    }
    UNDO_STACK* undo = Undo_GetStack();
    // Reached after success and failure alike once the body has been tried; the earlier returns
    // leave the undo stack as it was.
    if (undo && undo->util) Undo_Clear(undo);
    if (u->ErrStat_HowMany()) u->_ErrStat_report(kSrcWriteSdf, u->ErrStat_GetErr(0));
    return rc;
}
