// File Open: opening the project file, the body reader, and the two steps of
// the open with their questions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "appstate/appglob.h"
#include "interchange/pml_project.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/ui/resources.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "pmlformat/pml_uid.h"
#include "project/doclist.h"
#include "project/proj_convert20.h"
#include "project/proj_kinds.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/projfile_int.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/rcdio.h"
#include "project/undo.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/grid_autogrp.h"
#include "util/hook_call.h"
#include "util/progress.h"

using namespace projutil;

namespace {

// A function passes its own code to Refuse on entry and to Leave, Fail or Report afterwards, so an
// error stays tied to the place that raised it.
constexpr uint16_t kSrcOpenForRead = 0x6607;
constexpr uint16_t kSrcOpenOld = 0x6604;
constexpr uint16_t kSrcReadFile = 0x6608;
constexpr uint16_t kSrcValidateOpen = 0x7207;
constexpr uint16_t kSrcOpenConvert = 0x7208;

constexpr char kTitleOpen[] = "File Open";

// Falls back on the registered utility when the project has none, so the open functions can report
// errors before a project is set up.
MORVELL_UTIL* Util() {
    MORVELL_UTIL* u = Proj_Get()->util;
    return u ? u : MORVELL_UTIL::Registered();
}

// The buffer holds the format, the path and 16 bytes more, which is ample for a string resource
// with a single %s. A resource with a second conversion would read an argument that is not passed.
// A null path prints as empty text.
std::string Format(int id, const char* path) {
    std::string fmt = pui::LoadString(id);
    std::vector<char> buf(fmt.size() + std::strlen(path ? path : "") + 16);
    std::snprintf(buf.data(), buf.size(), fmt.c_str(), path ? path : "");
    return buf.data();
}

int Ask(void* window, const std::string& text, uint32_t style) {
    return pui::MessageBox(static_cast<pui::Wnd*>(window), text, kTitleOpen, style);
}

// What a section read needs, tied to one target project. io and file stand for the same open file,
// so a section starts wherever the last Seek or the last section left the position. p is the open
// project for File Open and a temporary one for an import.
struct Reader {
    PROJECT* p;
    MORVELL_UTIL* u;
    RCD_FILE* file;
    PROJ_RCDFILE_IO io;
    FILE_PROGRESS* progress;
    const uint8_t* header; // the 392 bytes of the header record, which the answers keep

    // A position of zero or below cannot be a section, since the header record starts at offset 1;
    // it gives 3, the code for damaged data, without touching the file.
    int Seek(int32_t pos) { return pos > 0 ? u->SetFilePos(file->hFile, pos) : 3; }

    // One section into its manager's slot through the reader its manager
    // kind registered; a damaged section gives its code.
    int Section(ProjSection s) {
        PROJ_SECTION_IO sio{io, file, header};
        int rc = Proj_ReadSection(p, s, sio);
        // The general 3 becomes the section's own code, so the message can tell which part is
        // damaged. Other results, such as an error of the file itself, pass unchanged.
        if (rc == 3) return Proj_SectionErrorCode(s);
        return rc;
    }
};

// The sections from import setups to the document list, in file order, with
// the position field that sets the progress before each (-1: none).
constexpr struct {
    // No seek comes between these sections: each starts where the one before it ended, so the rows
    // must keep the order of the file. The position field moves only the progress display and does
    // not place the read.
    ProjSection sec;
    int pos;
} kBody[] = {
    {PROJ_SEC_IMPORTS, -1},
    {PROJ_SEC_EXPORTS, -1},
    {PROJ_SEC_STYLES, -1},
    {PROJ_SEC_LANGUAGES, PROJ_POS_LANGUAGES},
    {PROJ_SEC_PICTURES, PROJ_POS_PICTURES},
    {PROJ_SEC_SCALES, PROJ_POS_SCALES},
    {PROJ_SEC_QSTORE, PROJ_POS_QSTORE},
    {PROJ_SEC_FORMSELS, PROJ_POS_FORMSELS},
    {PROJ_SEC_QGROUPS, PROJ_POS_QGROUPS},
    {PROJ_SEC_RESCALES, PROJ_POS_RESCALES},
    {PROJ_SEC_BANNERS, PROJ_POS_BANNERS},
    {PROJ_SEC_RPTLABELS, -1},
    {PROJ_SEC_FILLSETS, -1},
    {PROJ_SEC_FIGURES, PROJ_POS_FIGURES},
    {PROJ_SEC_DOCUMENTS, PROJ_POS_DOCUMENTS},
    {PROJ_SEC_ACCESS, -1},
};

} // namespace

// Frees every manager the project holds, in the close order.
uint16_t ProjFile_ChangeBits() {
    // Asks for each bit on its own and gathers those that are set into one mask, the form in which
    // Proj_ReadFile can hand them back to Proj_SetChanged after a failed read.
    uint16_t bits = 0;
    for (uint16_t b : {PROJ_CHG_STRUCT, PROJ_CHG_CONTENT, PROJ_CHG_OTHER, PROJ_CHG_OLD_REV})
        if (Proj_IsChanged(b)) bits |= b;
    return bits;
}

// Works on any PROJECT, the temporary one of an import included. Empty slots are skipped, so a
// half-read project can be freed. A manager that has been handed to a caller must have its slot
// set to null first, or it is freed here under its new owner.
void ProjFile_FreeSlots(PROJECT* p) {
    static constexpr PROJ_SLOT kOrder[] = {
        PS_ANS_DB,   PS_TXSTY,     PS_DOC_LIST,   PS_PICTURES,  PS_QST_STORE,
        PS_SCALES,   PS_FORM_SELS, PS_FIGURES,    PS_BANNERS,   PS_QGROUPS,
        PS_RESCALES, PS_TALLY,     PS_RPT_LABELS, PS_FILL_SETS, PS_IMP_SETUPS,
        PS_EXP_MAPS, PS_LANG,      PS_HISTORY,    PS_ACCESS,
    };
    for (PROJ_SLOT s : kOrder)
        if (p->slot[s]) Proj_GetManagerOps(s)->free(p, &p->slot[s], 1);
}

// ---- opening ----

int Proj_OpenFileForRead(const char* path, const char* keepName, PROJ_FILE_HDR* hdr, int create,
                         RCD_FILE* ctx) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcOpenForRead)) return TopErr(u);
    if (!ctx || !hdr || !path) return Fail(u, kSrcOpenForRead, 0xD001);
    // Cleared before anything can fail, because callers look at hFile to decide whether there is a
    // file to close.
    std::memset(ctx, 0, sizeof *ctx);
    if (create) {
        PROJ_FILE_HDR h;
        Proj_MakeNewHeader(path, &h);
        uint8_t b[3 + kProjHdrSize];
        // The new file is one sized record: a leading byte, which Proj_ReadFile skips by seeking
        // to 1, a 16-bit size and the header. With the header's 392 bytes that makes 395 in all.
        // It is then opened for reading like any existing file.
        b[0] = 1;
        pbase::StoreI16(b + 1, int16_t(kProjHdrSize));
        Proj_EncodeHeader(h, b + 3);
        pbase::File f;
        if (!f.Open(path, pbase::OpenMode::CreateNew)) return 15;
        bool ok = f.Write(b, sizeof b) && f.Flush();
        f.Close();
        // The time is read after the file is closed, so the three history times equal the time the
        // file carries on disk and not a clock reading taken nearby. A write that fails and a time
        // that cannot be read both give 7.
        uint64_t t = 0;
        if (!ok || !pbase::GetWriteTime(path, t)) return 7;
        if (PROJ_HISTORY* hist = Proj_History(Proj_Get())) {
            hist->created = hist->changedSaved = hist->saved = t;
            hist->createdAs = FreeBlk(hist->util, hist->createdAs);
            hist->createdAs = DupStr(hist->util, kProjCreatedAsNew);
        }
        *hdr = h;
    }
    MV_HFILE h = nullptr;
    if (u->FileOpen(path, MV_GENERIC_READ, &h, 0) || !h)
        return Pending(u) ? Leave(u, kSrcOpenForRead) : 15;
    Proj_RcdFileInitRead(ctx, h, path);
    // A negative revision means the caller has none to give, and the context keeps what
    // Proj_RcdFileInitRead set. The revision matters later: it decides which record sizes are
    // accepted and which sections are expected.
    if (hdr->revision >= 0) ctx->nRev = hdr->revision;
    if (keepName) std::snprintf(ctx->szName, sizeof ctx->szName, "%s", keepName);
    int rc = Leave(u, kSrcOpenForRead);
    if (rc) Proj_RcdFileClose(ctx);
    return rc;
}

// Opens a file of revision 2900 or older for conversion. The revision stored in the context is
// what later sends Proj_OpenConvert to Proj_Convert20 instead of Proj_ReadFile. Closing the file
// after an error is left to the caller.
int Proj_OpenOldFile(const char* path, PROJ_FILE_HDR* hdr, RCD_FILE* ctx) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcOpenOld)) return TopErr(u);
    if (!ctx || !hdr || !path) return Fail(u, kSrcOpenOld, 0xD001);
    std::memset(ctx, 0, sizeof *ctx);
    MV_HFILE h = nullptr;
    if (u->FileOpen(path, MV_GENERIC_READ, &h, 0) || !h)
        return Pending(u) ? Leave(u, kSrcOpenOld) : 15;
    Proj_RcdFileInitRead(ctx, h, path);
    ctx->nRev = hdr->revision;
    return Leave(u, kSrcOpenOld);
}

// ---- the body ----

int Proj_ReadFile(PROJECT* p, RCD_FILE* ctx, void* window, int mode, QST_STORE** qstOut,
                  void** ansOut, DOC_LIST** docsOut) {
    // Reads in stages: header, sections, mapping of the answers, upgrades, and only then the
    // exchange of projects. Once past Refuse the function disposes of ctx: it is closed on failure
    // and passes to the answer database on success, so the caller must not go on using the file as
    // its own.
    MORVELL_UTIL* u = p ? p->util : Util();
    if (Refuse(u, kSrcReadFile)) return TopErr(u);
    // An import must have all three result pointers, as its managers go to the caller. An open
    // must have none, as its managers stay in the project. A mixed call is refused, and the file
    // is closed all the same.
    const bool outs = qstOut && ansOut && docsOut;
    const bool anyOut = qstOut || ansOut || docsOut;
    if (!p || !ctx || !ctx->hFile || (mode != PROJ_READ_OPEN && mode != PROJ_READ_IMPORT) ||
        (mode == PROJ_READ_IMPORT && !outs) || (mode == PROJ_READ_OPEN && anyOut)) {
        if (ctx && ctx->hFile) Proj_RcdFileClose(ctx);
        return Fail(u, kSrcReadFile, 0xD005);
    }

    // An open reads into the project with its managers put aside, so that a
    // failed read leaves the project as it was.
    PROJECT old{};
    // Taken before any reading, since the marks do not belong to the slots and would not come back
    // with them after a failure.
    uint16_t oldChanges = ProjFile_ChangeBits();
    PROJECT imp{};
    PROJECT* into = p;
    if (mode == PROJ_READ_OPEN) {
        old = *p;
        // From here until the exchange, old is the only holder of the previous managers. An early
        // return added below this point would lose them, so every failure has to go through the rc
        // block further down.
        std::memset(p->slot, 0, sizeof p->slot);
    } else {
        Proj_Init(&imp, u);
        into = &imp;
    }
    uint8_t rec[kProjHdrSize] = {};
    Reader r{into, u, ctx, PROJ_RCDFILE_IO(u, ctx), Proj_GetFileProgress(), rec};
    PROJ_FILE_HDR hdr{};
    uint32_t hdrCs = 0;
    int rc = u->SetFilePos(ctx->hFile, 1);
    if (!rc) {
        int len = 0;
        rc = r.io.ReadSized(rec, &len, kProjHdrSize, &hdrCs);
        if (rc == 3) rc = 101;
        // The shorter header is accepted only from revisions up to 2917. The length read is passed
        // to the decoder, which needs it to know which fields are there.
        if (!rc && !(len == kProjHdrSize || (len == kProjHdrOldSize && ctx->nRev <= 2917)))
            rc = 101;
        if (!rc) Proj_DecodeHeader(rec, len, &hdr);
        // Revisions 2901 to 5099 go on. 2900 gives 12 here because such files belong to the
        // converter, while 5050 is tried even though it may be newer than this reader.
        if (!rc && (!Proj_HasSignature(hdr.signature, sizeof hdr.signature, kProjSignature) ||
                    hdr.revision < 2901 || hdr.revision > 5099))
            rc = 12;
    }
    bool started = false;
    if (!rc && (hdr.flags & PROJ_HDR_NEW_EMPTY)) {
        // A new empty project file holds the header only.
        if (mode == PROJ_READ_OPEN) {
            // The slots are already empty, so the reset builds a fresh project in place while the
            // previous one still waits in old. An import has nothing to take from such a file and
            // fails with 3.
            Proj_Reset(p, PROJ_NEW_DOCS);
            rc = Pending(u) ? TopErr(u) : 0;
        } else {
            rc = 3;
        }
    } else if (!rc && mode == PROJ_READ_IMPORT) {
        // A progress display that a caller has already started is left alone. started records that
        // this call owns it, and only then is it moved or ended here.
        if (r.progress && window && !r.progress->IsStarted()) {
            r.progress->StartFP(static_cast<MV_HWND>(window), hdr.pos[PROJ_POS_END], "Import", "",
                                ctx->szName);
            started = true;
        }
        // The order follows the links: the question store refers to the scales, and the document
        // list is read against the question store. Scales and store lie next to each other in the
        // file, so one seek serves both.
        rc = r.Seek(hdr.pos[PROJ_POS_SCALES]);
        if (!rc) rc = r.Section(PROJ_SEC_SCALES);
        if (!rc) rc = r.Section(PROJ_SEC_QSTORE);
        if (!rc) rc = r.Seek(hdr.pos[PROJ_POS_DOCUMENTS]);
        if (!rc)
            rc = Proj_ReadDocList(r.io, reinterpret_cast<DOC_LIST**>(&imp.slot[PS_DOC_LIST]), 0, 1,
                                  imp.slot[PS_QST_STORE]);
        // Section has already turned its own 3 into a section code, so a 3 that is left comes from
        // a seek or from the document list, and is reported as damage to the documents.
        if (rc == 3) rc = Proj_SectionErrorCode(PROJ_SEC_DOCUMENTS);
        if (!rc) rc = r.Seek(hdr.pos[PROJ_POS_ANSWERS_SEEK]);
        if (!rc) rc = r.Section(PROJ_SEC_ANSWERS);
        if (!rc) rc = r.Seek(hdr.pos[PROJ_POS_END]);
        // Only the header record was added to hdrCs, so this checksum at the end position vouches
        // for the header and not for the sections between.
        if (!rc && r.io.ReadCS(hdrCs)) rc = Proj_SectionErrorCode(PROJ_SEC_CHECKSUM);
    } else if (!rc) {
        if (r.progress && window && !r.progress->IsStarted()) {
            r.progress->StartFP(static_cast<MV_HWND>(window), hdr.pos[PROJ_POS_END], "File Open",
                                "", ctx->szName);
            started = true;
        }
        // Later files carry a build record between the header and the first section. Its content
        // is not used, but it must be read to bring the position to the import setups. The null
        // checksum pointer keeps it out of the header's sum.
        if (ctx->nRev > 3002) {
            char build[kProjBuildRcdSize + 1];
            int len = 0;
            rc = r.io.ReadSized(build, &len, kProjBuildRcdSize, nullptr);
            if (rc == 3 || (!rc && len != kProjBuildRcdSize)) rc = 104;
        }
        for (const auto& s : kBody) {
            if (rc || Pending(u)) break;
            // Files before revision 3000 have no fill sets: the list starts
            // with its "Standard Set", before the documents that choose one.
            if (s.sec == PROJ_SEC_FILLSETS && ctx->nRev < 3000) {
                Proj_GetManagerOps(PS_FILL_SETS)->create(into, &into->slot[PS_FILL_SETS]);
                continue;
            }
            // The header's position of the section serves as the progress value, on the scale
            // whose end was set from PROJ_POS_END.
            if (s.pos >= 0 && started) r.progress->SetValue(hdr.pos[s.pos]);
            rc = r.Section(s.sec);
        }
        if (!rc && !Pending(u)) {
            rc = r.Seek(hdr.pos[PROJ_POS_PREFBITS]);
            if (!rc) rc = ProjFile_ReadPrefBits(r.io);
        }
        if (!rc && !Pending(u)) rc = r.Seek(hdr.pos[PROJ_POS_ANSWERS_SEEK]);
        if (!rc && !Pending(u)) rc = r.Section(PROJ_SEC_ANSWERS);
        // The history is read without a seek because it follows the answers directly, so the
        // answers reader must leave the position at its own end.
        if (!rc && !Pending(u)) rc = r.Section(PROJ_SEC_HISTORY);
        if (!rc && !Pending(u)) {
            rc = r.Seek(hdr.pos[PROJ_POS_END]);
            if (!rc && r.io.ReadCS(hdrCs)) rc = Proj_SectionErrorCode(PROJ_SEC_CHECKSUM);
        }
        // The managers whose sections are not in the file.
        for (int s = 0; !rc && !Pending(u) && s < PS_COUNT; ++s)
            if (!p->slot[s]) Proj_GetManagerOps(PROJ_SLOT(s))->create(p, &p->slot[s]);
    }
    // A reader can return 0 and still leave an error pending. Taking it into rc here keeps such a
    // project from being accepted.
    if (!rc && Pending(u)) rc = TopErr(u);
    // The answer database takes the open file over and answers from a view
    // of it from now on.
    if (!rc) {
        Ans_MapDbFile(static_cast<ANS_DB*>(into->slot[PS_ANS_DB]), ctx);
        if (Pending(u)) rc = TopErr(u);
    }
    // The upgrades of older files and the grid repair run on the new
    // project before it replaces the one that was open: one that fails is a
    // failed read, which leaves that project as it was and closes the file
    // (the answer database that holds it goes with the new managers).
    // What the grid repair changed stays to be saved.
    bool repaired = false;
    // In this mode into and p are the same, so these calls work on the new store while the
    // previous project is still in old. An import skips them and hands its store over as read.
    if (!rc && mode == PROJ_READ_OPEN) {
        if (auto* store = static_cast<QST_STORE*>(p->slot[PS_QST_STORE])) {
            Qst_MarkAnswered(store);
            // Files before 2918 kept the role questions of collection in
            // their older form.
            Qst_UpgradeRoleQsts(store, int(hdr.revision));
            repaired = Grid_RepairAll(store) != 0;
            if (hdr.revision <= 3002) Qst_MarkUnplacedQsts(store);
        }
        if (Pending(u)) rc = TopErr(u);
    }

    if (rc) {
        // A damaged file of a later revision reads as a revision mismatch.
        if ((rc == 3 || rc >= 100) && hdr.revision > 5001) rc = 12;
        {
            // The file is closed with the error put aside too: a close that
            // refused would leave it open.
            ProjErrAside aside(u);
            ProjFile_FreeSlots(into);
            if (ctx->hFile) Proj_RcdFileClose(ctx);
        }
        if (mode == PROJ_READ_OPEN) {
            // The new managers were freed just above; the other order would free the restored
            // ones. The change marks are then put back exactly as they were before the read.
            std::memcpy(p->slot, old.slot, sizeof p->slot);
            Proj_ClearChanged();
            if (oldChanges) Proj_SetChanged(oldChanges);
        }
        if (started) r.progress->EndFP();
        if (Pending(u)) Report(u, kSrcReadFile, TopErr(u));
        return rc;
    }

    if (mode == PROJ_READ_IMPORT) {
        *qstOut = static_cast<QST_STORE*>(imp.slot[PS_QST_STORE]);
        *docsOut = static_cast<DOC_LIST*>(imp.slot[PS_DOC_LIST]);
        *ansOut = imp.slot[PS_ANS_DB];
        // The caller owns these three now. Clearing the slots keeps ProjFile_FreeSlots from
        // freeing them with the rest of the temporary project.
        imp.slot[PS_QST_STORE] = imp.slot[PS_DOC_LIST] = imp.slot[PS_ANS_DB] = nullptr;
        // The scales stay with the store that links them.
        imp.slot[PS_SCALES] = nullptr;
        ProjFile_FreeSlots(&imp);
        if (started) r.progress->EndFP();
        return Leave(u, kSrcReadFile);
    }

    // The project that was open goes now that the new one is complete.
    {
        ProjErrAside aside(u);
        Proj_Close(&old, 1);
    }
    if (!(hdr.flags & PROJ_HDR_NEW_EMPTY)) Proj_EnsureDefaultReports(p);
    // Cleared first, so that the marks which remain are those with a reason in this file: an older
    // revision, or grids that were repaired.
    Proj_ClearChanged();
    if (hdr.revision < kProjRevision) Proj_SetChanged(PROJ_CHG_OLD_REV);
    if (repaired) Proj_SetChanged(PROJ_CHG_CONTENT);
    ProjFile_SetOpenHeader(&hdr);
    if (started) r.progress->EndFP();
    return Leave(u, kSrcReadFile);
}

// ---- File Open ----

int Proj_ValidateOpen(const char* path, void* mainWnd, RCD_FILE* ctx, int* outcome, int* readOnly,
                      PROJ_FILE_HDR* hdr) {
    // First step of the open. 1 means go on to Proj_OpenConvert with the same ctx, outcome,
    // readOnly and hdr; 0 means stop, and the user has already been told or has declined.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcValidateOpen)) return 0;
    if (!ctx || !outcome || !readOnly || !hdr) {
        Report(u, kSrcValidateOpen, 0xD001);
        return 0;
    }
    std::memset(ctx, 0, sizeof *ctx);
    *hdr = PROJ_FILE_HDR{};
    int shared = 0;
    int code = Proj_ReadFileHeader(path, nullptr, hdr, readOnly, &shared);
    *outcome = code;
    bool create = false;
    switch (code) {
    case PROJ_HDR_LATER:
        Ask(mainWnd,
            "The file was saved by a later revision of Zentriq and cannot be opened in this one.",
            pui::kMbOk | pui::kMbIconInformation);
        return 0;
    case PROJ_HDR_NOT_PROJECT:
        Ask(mainWnd, Format(23533, path), pui::kMbOk | pui::kMbIconInformation);
        return 0;
    case PROJ_HDR_OLDEST:
    case PROJ_HDR_TOO_OLD:
        Ask(mainWnd, Format(23532, path), pui::kMbOk | pui::kMbIconInformation);
        return 0;
    case PROJ_HDR_SINGLE_FILE:
        Ask(mainWnd,
            "Zentriq 5.0 cannot open .SVY Files.  Please contact Technical Support for "
            "assistance.",
            pui::kMbOk | pui::kMbIconInformation);
        return 0;
    case PROJ_HDR_TAGGED:
        // No file is opened for this outcome and ctx stays zeroed, so Proj_OpenConvert has to test
        // the outcome before it looks at the context's revision.
        return 1; // the second step imports it
    case PROJ_HDR_MISSING:
        if (Ask(mainWnd, Format(23534, path), pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return 0;
        create = true;
        break;
    default:
        break;
    }
    // A positive code is a file error and goes to the error box below. Outcomes of zero or less
    // that the switch let through, such as a sample file, open normally.
    int rc = code > 0 ? code : 0;
    // Offsets in a project file are signed 32-bit numbers.
    if (!rc && !create && pbase::FileSize(path) >= (int64_t(1) << 31)) {
        Ask(mainWnd,
            std::string(path) + " is 2 GB or larger.  Zentriq reads project files smaller than "
                                "2 GB, so it cannot open this one.",
            pui::kMbOk | pui::kMbIconInformation);
        return 0;
    }
    if (!rc) {
        Undo_Clear(Undo_GetStack());
        // A new file needs no revision test. Otherwise 1909 is refused with 3, 1910 to 2900 open
        // for conversion, and 2901 upward open for the normal reader.
        if (create)
            rc = Proj_OpenFileForRead(path, nullptr, hdr, 1, ctx);
        else if (hdr->revision < 1910)
            rc = 3;
        else if (hdr->revision <= 2900)
            rc = Proj_OpenOldFile(path, hdr, ctx);
        else
            rc = Proj_OpenFileForRead(path, nullptr, hdr, 0, ctx);
    }
    if (rc || Pending(u)) {
        Proj_FileErrorBox(mainWnd, path, "open", rc ? rc : TopErr(u), 0);
        if (ctx->hFile) Proj_RcdFileClose(ctx);
        return 0;
    }
    return 1;
}

namespace {

// The Save-As questions of a converted, sample, read-only or modified file.
// 1 saved (or nothing to ask), 0 the open stops quietly; asked tells that a
// question was put.
int AskSaveAs(const char* path, void* w, int outcome, int readOnly, const PROJ_FILE_HDR* hdr,
              bool* asked) {
    *asked = true;
    // The first case that fits decides, and revision comes before the rest: a read-only file of
    // revision 4000 gets only the older-file question. A save that does not succeed returns 0 and
    // so stops the open like a refusal.
    const int rev = hdr->revision;
    const uint32_t yesNo = pui::kMbYesNo | pui::kMbIconQuestion;
    if (rev <= 2900) {
        if (Ask(w, Format(23535, path), yesNo) != pui::kIdYes) return 0;
        return Proj_SaveAs(nullptr, w, 0, 0);
    }
    if (rev <= 5000) {
        std::string text = std::string(path) + (rev <= 4000 ? " is a Zentriq 3.0 file.\r\n"
                                                            : " is a Zentriq 4.0 file.\r\n");
        const char* progDir = App_GetProgDir();
        std::string surveys = *progDir ? pbase::PathJoin(progDir, "My Surveys") : "";
        std::string proposal;
        if (!surveys.empty() && pbase::DirExists(surveys)) {
            // Only the last extension is replaced: Town.v2.old is proposed as Town.v2.zq5 in the
            // surveys folder. A name without a dot is kept whole, since substr then runs to the
            // end.
            std::string base = pbase::PathName(path);
            base = base.substr(0, base.rfind('.'));
            proposal = pbase::PathJoin(surveys, base + ".zq5");
            text += "\r\n      Click Yes to save as a new 5.0 file " + proposal +
                    "\r\n      Click No to SaveAs to another name";
        } else {
            text += "\r\n      Click Ok to SaveAs to a new .zq5 name";
        }
        text += "\r\n      Click Cancel to not open the file";
        if (!proposal.empty()) {
            int a = Ask(w, text, pui::kMbYesNoCancel | pui::kMbIconQuestion);
            if (a == pui::kIdYes) return Proj_SaveAs(proposal.c_str(), w, 0, 0);
            if (a == pui::kIdNo) return Proj_SaveAs(nullptr, w, 0, 0);
            return 0;
        }
        if (Ask(w, text, pui::kMbOkCancel | pui::kMbIconQuestion) != pui::kIdOk) return 0;
        return Proj_SaveAs(nullptr, w, 0, 0);
    }
    if (outcome == PROJ_HDR_IS_SAMPLE) {
        if (Ask(w, Format(23537, path), yesNo) != pui::kIdYes) return 0;
        return Proj_SaveAs(nullptr, w, 0, 0);
    }
    if (readOnly) {
        if (Ask(w, Format(23538, path), yesNo) != pui::kIdYes) return 0;
        return Proj_SaveAs(nullptr, w, 0, 0);
    }
    // Only the structure mark asks for a save here. A grid repair sets the content mark and waits
    // for the user's next save. A file with another extension cannot be saved in place, so a name
    // is asked for.
    if (Proj_IsChanged(PROJ_CHG_STRUCT)) {
        std::string text = std::string("File ") + path +
                           " needs to be re-saved to disk before using it.\r\n\r\nOk to save?";
        if (Ask(w, text, pui::kMbOkCancel | pui::kMbIconQuestion) != pui::kIdOk) return 0;
        return ProjFile_HasZq5Extension(path) ? Proj_SaveAs(path, w, 1, 0)
                                              : Proj_SaveAs(nullptr, w, 0, 0);
    }
    *asked = false;
    return 1;
}

// Offers the first answer-entry temporary file beside the project whose kept
// header matches the project's. 1 go on, 0 the open stops quietly.
int RecoverSessionFile(const char* path, void* w, const PROJ_FILE_HDR* hdr) {
    std::string folder = pbase::PathFolder(path);
    std::vector<pbase::DirEntry> files;
    if (!pbase::ListDir(folder, "Tmp*.sde", files)) return 1;
    uint8_t mine[kProjHdrSize];
    Proj_EncodeHeader(*hdr, mine);
    for (const auto& f : files) {
        if (f.isDir) continue;
        std::string tmp = pbase::PathJoin(folder, f.name);
        PROJ_FILE_HDR kept{};
        if (Ans_SdfReadKeptHeader(tmp.c_str(), &kept) != 0) continue;
        uint8_t theirs[kProjHdrSize];
        Proj_EncodeHeader(kept, theirs);
        // Both headers go through the same encoder and are compared as stored bytes, so padding in
        // the structures cannot make equal headers differ. One changed byte means the session
        // belongs to another state of the project, and the file is passed over.
        if (std::memcmp(mine, theirs, kProjHdrSize) != 0) continue;
        MV_FILETIME ft{uint32_t(f.writeTime), uint32_t(f.writeTime >> 32)};
        char when[128] = {};
        FmtFileTime(&ft, 0, when);
        std::string text = "Found a temporary file (" + f.name + " " + when +
                           ") that probably contains new or edited forms from an aborted answer "
                           "entry session into " +
                           pbase::PathName(path) +
                           ".\r\n\r\nDo you want to merge these edits into the survey file?";
        int a = Ask(w, text, pui::kMbYesNoCancel | pui::kMbIconQuestion);
        if (a == pui::kIdCancel) return 0;
        // No discards the session for good, so it is not offered again at the next open. Cancel
        // stops the open and leaves the file for another time.
        if (a == pui::kIdNo) {
            pbase::DeleteFile(tmp);
            return 1;
        }
        int rc = Ans_SdfOpenSessionMerge(tmp.c_str());
        if (rc) {
            Proj_FileErrorBox(w, tmp.c_str(), "open", rc, 0);
            return 1;
        }
        // The merged forms are a change of the project's answers until a
        // save takes them: one that is refused (a backup's name) leaves the
        // reports held back and the session file where it is.
        Proj_SetChanged(PROJ_CHG_STRUCT);
        // The session file goes only once the save has succeeded; until then it may be the only
        // copy of these forms on disk.
        if (Proj_SaveAs(path, w, 1, 0)) pbase::DeleteFile(tmp);
        return 1;
    }
    return 1;
}

} // namespace

int Proj_OpenConvert(const char* path, void* mainWnd, RCD_FILE* ctx, int outcome, int readOnly,
                     PROJ_FILE_HDR* hdr) {
    PROJECT* p = Proj_Get();
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcOpenConvert)) return 0;
    if (!ctx || !hdr || !path) {
        Report(u, kSrcOpenConvert, 0xD001);
        return 0;
    }
    Proj_SetAutoSaveOk(0);
    // Two ways to fail are kept apart: a positive rc is shown in the error box, while a negative
    // rc or quiet stops without a message because the user has already answered or been told.
    int rc = 0;
    bool quiet = false;
    {
        pui::WaitCursor wait;
        if (outcome == PROJ_HDR_TAGGED) {
            rc = PmlProj_OpenAsProject(path, mainWnd);
            if (rc < 0) quiet = true;
            // The save is attempted only after Ok. Declining the question and not completing the
            // save end alike, since a project imported this way has no project file of its own
            // yet.
            if (!rc && (Ask(mainWnd, Format(23544, path),
                            pui::kMbOkCancel | pui::kMbIconQuestion) != pui::kIdOk ||
                        !Proj_SaveAs(nullptr, mainWnd, 0, 0)))
                quiet = true;
        } else if (ctx->nRev > 2900) {
            rc = Proj_ReadFile(p, ctx, mainWnd, PROJ_READ_OPEN, nullptr, nullptr, nullptr);
            if (rc < 0) quiet = true;
        } else {
            rc = Proj_Convert20(p, ctx, mainWnd);
            if (rc < 0) quiet = true;
        }
    }
    if (!rc && !quiet) ProjFile_FollowDataFolder(path);
    if (!rc && !quiet && outcome != PROJ_HDR_TAGGED) {
        bool asked = false;
        if (!AskSaveAs(path, mainWnd, outcome, readOnly, hdr, &asked)) quiet = true;
        // hdr describes the file as it was found on disk. After a save question the project may
        // have been written anew, and its header would no longer match a session file, so the
        // search is limited to a current file opened as it is.
        if (!quiet && !asked && hdr->revision == kProjRevision &&
            !RecoverSessionFile(path, mainWnd, hdr))
            quiet = true;
    }
    if (quiet) {
        if (ctx->hFile) Proj_RcdFileClose(ctx);
        // By now the new project has replaced the previous one, so stopping means closing it. A
        // pending error is put aside during the close so that it cannot make the close refuse.
        ProjErrAside aside(u);
        Proj_Close(p, 0);
    }
    if (quiet) {
        Undo_Clear(Undo_GetStack());
        return 0;
    }
    if (rc > 0 || Pending(u)) {
        // The project that was open is back, and its undo steps with it.
        if (ctx->hFile) Proj_RcdFileClose(ctx);
        Proj_FileErrorBox(mainWnd, path, "open", rc > 0 ? rc : TopErr(u), 0);
        return 0;
    }
    Undo_Clear(Undo_GetStack());
    if (App_GetOptions()->flags & APP_OPT_HISTORY_OPEN)
        Hook_Call(kSrcOpenConvert, ProjFile_Hooks().showFileHistory, mainWnd);
    return 1;
}
