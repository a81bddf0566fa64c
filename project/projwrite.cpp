// File Save: the project file writer, the temporary file, the backup and the
// replace.
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "interchange/imp_run.h"
#include "platform/base/timeutil.h"
#include "answers/ans_write.h"
#include "answers/sdf.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "platform/ui/resources.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "pmlformat/pml_uid.h"
#include "project/doclist.h"
#include "project/proj_kinds.h"
#include "project/projchange.h"
#include "project/proj_convert20.h"
#include "project/projfile.h"
#include "project/projfile_int.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/rcdio.h"
#include "project/undo.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "project/docformat.h"
#include "project/pic_file.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_text.h"
#include "questionnaire/scale_list.h"
#include "report/rpt_suspend.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/tally.h"
#include "util/hook_call.h"
#include "util/progress.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcSaveAs = 0x7206;
constexpr uint16_t kSrcOpenSaveTemp = 0x6603;
constexpr uint16_t kSrcWriteFile = 0x6601;
constexpr uint16_t kSrcRebind = 0x660A;

PROJFILE_HOOKS gHooks;
PROJ_PREFS gPrefs;
PROJ_FILE_HDR gOpenHdr;
bool gHaveOpenHdr;

// Positions noted in the header while the sections are written.
struct Writer {
    MORVELL_UTIL* u;
    RCD_FILE* file;
    PROJ_RCDFILE_IO io;
    PROJ_FILE_HDR* hdr;
    FILE_PROGRESS* progress;

    int64_t Pos() { return MORVELL_UTIL::FileGetPos(file->hFile); }
    void Note(ProjHdrPos field) { hdr->pos[field] = int32_t(Pos()); }

    int Section(PROJECT* p, ProjSection s) {
        PROJ_SECTION_IO sio{io, file, nullptr};
        return Proj_WriteSection(p, s, sio);
    }
};

// The history's times at a save (the temporary file's last-write time).
void StampHistory(PROJ_HISTORY* h, const char* tempPath, bool changed) {
    if (!h) return;
    uint64_t t = 0;
    pbase::GetWriteTime(tempPath, t);
    h->saved = t;
    if (!h->createdAs || !*h->createdAs) {
        h->created = t;
        h->createdAs = FreeBlk(h->util, h->createdAs);
        h->createdAs = DupStr(h->util, kProjCreatedAsNew);
    }
    if (changed || h->changedSaved == 0) h->changedSaved = t;
}

// Every document laid out and painted again: all its tiles, laid out at
// once, or only those whose texts hold variables (with what follows them),
// which the views lay out before they paint and a save before it writes.
void Relayout(DOC_LIST* l, bool variablesOnly) {
    if (!l) return;
    for (int n = 1; n <= l->count; ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) continue;
        for (TILE_LIST* t : {d->body, d->pageGraphics})
            if (t && t->count > 0 && variablesOnly)
                Tile_MarkVariableTexts(t, n);
            else if (t && t->count > 0)
                Tile_MarkUpdFrom(t, 1, 4, n);
    }
    if (!variablesOnly) Fmt_FormatDocs(l, nullptr, 0, 0);
    for (int n = 1; n <= l->count; ++n)
        View_InvalidateDoc(Proj_GetDoc(l, n), n, nullptr);
}

int CloseAndDropTemp(PROJ_SAVE_CTX* ctx) {
    // A save that failed on an error still pending: the record file's close
    // refuses to run then, so the file is closed by the utility itself.
    if (ctx->file.hFile) {
        if (MORVELL_UTIL* u = MORVELL_UTIL::Registered())
            u->FileClose(&ctx->file.hFile);
        else
            Proj_RcdFileClose(&ctx->file);
    }
    if (ctx->tempPath[0]) pbase::DeleteFile(ctx->tempPath);
    ctx->tempPath[0] = 0;
    return 0;
}

} // namespace

// ---- program-wide state ----

void ProjFile_SetHooks(const PROJFILE_HOOKS* hooks) {
    gHooks = hooks ? *hooks : PROJFILE_HOOKS{};
}

const PROJFILE_HOOKS& ProjFile_Hooks() {
    return gHooks;
}

PROJ_PREFS Proj_Prefs() {
    return gPrefs;
}

void Proj_SetPrefs(const PROJ_PREFS& prefs) {
    gPrefs = prefs;
}

PROJ_PREFS* Proj_PrefsRecord() {
    return &gPrefs;
}

int ProjFile_ReadPrefBits(TILE_RCDIO& io) {
    uint8_t bits[kProjPrefBitsSize] = {};
    int len = 0;
    uint32_t cs = 0;
    int rc = io.ReadSized(bits, &len, kProjPrefBitsSize, &cs);
    if (!rc && len != kProjPrefBitsSize) rc = 3;
    if (!rc) rc = io.ReadCS(cs);
    if (!rc) pbase::ReadFields(bits, sizeof bits, gPrefs);
    return rc;
}

int ProjFile_WritePrefBits(TILE_RCDIO& io) {
    uint8_t bits[kProjPrefBitsSize];
    pbase::WriteFields(bits, sizeof bits, gPrefs);
    uint32_t cs = 0;
    int rc = io.WriteSized(bits, kProjPrefBitsSize, &cs);
    if (!rc) rc = io.WriteCS(cs);
    return rc;
}

std::string Proj_PrefLayouts() {
    return pbase::LayoutText<PROJ_PREFS>("PROJ_PREFS", kProjPrefBitsSize);
}

void ProjFile_SetOpenHeader(const PROJ_FILE_HDR* hdr) {
    gHaveOpenHdr = hdr != nullptr;
    if (hdr) gOpenHdr = *hdr;
}

const PROJ_FILE_HDR* ProjFile_OpenHeader() {
    return gHaveOpenHdr ? &gOpenHdr : nullptr;
}

bool ProjFile_HasZq5Extension(const char* path) {
    std::string ext = pbase::PathExtension(path ? path : "");
    for (char& c : ext)
        c = char(std::tolower(uint8_t(c)));
    return ext == ".zq5";
}

const char* ProjFile_BuildText() {
    const char* t = App_GetBuildText();
    const size_t label = std::strlen("Build:  ");
    return std::strncmp(t, "Build:  ", label) == 0 ? t + label : t;
}

void ProjFile_FollowDataFolder(const char* path) {
    APP_OPTIONS* o = App_GetOptions();
    if (o->flags & APP_OPT_KEEP_DATA_DIR) return;
    std::string d = pbase::PathFolder(path ? path : "");
    if (d.empty()) return;
    if (d.back() != '/') d += '/';
    if (d.size() < size_t(APP_DIR_LEN)) std::snprintf(o->dataDir, APP_DIR_LEN, "%s", d.c_str());
}

// ---- names ----

void Proj_BackupName(const char* path, char* out, size_t size) {
    if (!out || size == 0) return;
    std::string p = path ? path : "";
    std::string folder = pbase::PathFolder(p);
    std::string name = pbase::PathName(p);
    name = name.substr(0, name.find('.')) + ".bak";
    std::snprintf(out, size, "%s", (folder.empty() ? name : pbase::PathJoin(folder, name)).c_str());
}

// ---- save ----

int Proj_FloppyNotice(void* window, const char* path) {
    if (!path || std::strlen(path) < 2 || path[1] != ':') return 1;
    char drive = char(std::toupper(uint8_t(path[0])));
    if (drive != 'A' && drive != 'B') return 1;
    char text[1200];
    std::snprintf(text, sizeof text, pui::LoadString(23547).c_str(), path, drive);
    std::string all = std::string(text) + pui::LoadString(23548);
    int answer = pui::MessageBox(static_cast<pui::Wnd*>(window), all, "File Notice",
                                 pui::kMbOkCancel | pui::kMbIconInformation);
    return answer == pui::kIdCancel ? 0 : 1;
}

int Proj_OpenSaveTemp(PROJECT* p, const char* target, int keepBackup, PROJ_SAVE_CTX* ctx) {
    MORVELL_UTIL* u = p ? p->util : nullptr;
    if (!u || !ctx) return Fail(u ? u : MORVELL_UTIL::Registered(), kSrcOpenSaveTemp, 0xD001);
    if (Refuse(u, kSrcOpenSaveTemp)) return TopErr(u);
    std::memset(ctx, 0, sizeof *ctx);
    if (!target || !*target) return 14;
    char folder[1024] = {}, name[300] = {}, ext[300] = {};
    if (std::strlen(target) >= sizeof ctx->tempPath ||
        !u->ParseFileName(target, folder, name, ext) || !*name)
        return 14;
    if (!ProjFile_HasZq5Extension(target)) return 17;

    // The temporary file is created exclusively: a name another process took
    // between the probe and the create is never shared.
    std::string dir = pbase::PathFolder(target);
    int rc = 15;
    for (int n = 0; n < 32000; ++n) {
        std::string temp = pbase::PathJoin(dir, "zq5" + std::to_string(n) + ".tmp");
        pbase::File f;
        if (f.Open(temp, pbase::OpenMode::CreateNew)) {
            std::snprintf(ctx->tempPath, sizeof ctx->tempPath, "%s", temp.c_str());
            rc = 0;
            break;
        }
        if (!pbase::PathExists(temp)) break; // not a name clash: the folder refuses
    }
    if (rc) return rc;
    MV_HFILE h = nullptr;
    if (u->FileOpen(ctx->tempPath, MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 0) || !h) {
        CloseAndDropTemp(ctx);
        return Pending(u) ? Leave(u, kSrcOpenSaveTemp) : 15;
    }
    MORVELL_UTIL::FileGatherWrites(h);
    Proj_RcdFileInitWrite(&ctx->file, h, target);
    ctx->file.nRev = kProjRevision;

    rc = 0;
    if (pbase::FileExists(target) && (pbase::GetAttributes(target) & pbase::kAttrReadOnly)) rc = 4;
    if (!rc && keepBackup) {
        char bak[1024];
        Proj_BackupName(target, bak, sizeof bak);
        // An existing backup is replaced only when the new file is in place,
        // so that a failed save keeps it too.
        if (pbase::FileExists(bak) && (pbase::GetAttributes(bak) & pbase::kAttrReadOnly)) rc = 4;
    }
    if (!rc) rc = Leave(u, kSrcOpenSaveTemp);
    if (rc) CloseAndDropTemp(ctx);
    return rc;
}

int Proj_StartSaveProgress(PROJECT* p, PROJ_SAVE_CTX* ctx, void* window) {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    if (!fp || !p) return 0;
    auto* docs = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
    auto* scales = static_cast<SCALE_LIST*>(p->slot[PS_SCALES]);
    auto* qst = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
    auto* rescales = static_cast<RESCALE_LIST*>(p->slot[PS_RESCALES]);
    auto* groups = static_cast<QGROUP_LIST*>(p->slot[PS_QGROUPS]);
    int nDocs = docs ? docs->count : 0, nScales = scales ? scales->count : 0;
    int nQst = qst ? qst->count : 0, nRescales = rescales ? rescales->count : 0;
    int nGroups = groups ? groups->count : 0;
    // The managers that are not part of the program yet count 0 items.
    int32_t total = (nDocs + nScales / 5 + nQst / 10) * 2 + 7 + 1 + (nGroups / 20 + 1) +
                    (nRescales / 4 + 1) + 3 + 1 + Ans_WriteProgressUnits() + 1;
    // Without a window there is no progress to show.
    if (!window && !fp->IsStarted()) return 0;
    if (fp->IsStarted()) {
        fp->ResetBogey(total);
        fp->ResetStage("Saving ZQ5 file");
        return 0;
    }
    fp->StartFP(static_cast<MV_HWND>(window), total, "File Save", "", ctx ? ctx->file.szName : "");
    return 1;
}

int Proj_RebindAnswers(PROJECT* p, const char* path, const PROJ_FILE_HDR* hdr, ANS_DB* written) {
    MORVELL_UTIL* u = p ? p->util : MORVELL_UTIL::Registered();
    if (Refuse(u, kSrcRebind)) {
        Ans_FreeDb(&written);
        return TopErr(u);
    }
    if (!p || !p->slot[PS_QST_STORE] || !p->slot[PS_SCALES] || !hdr ||
        hdr->pos[PROJ_POS_ANSWERS_SEEK] <= 0) {
        Ans_FreeDb(&written);
        return Fail(u, kSrcRebind, 0xD011);
    }
    auto* store = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
    auto* scales = static_cast<SCALE_LIST*>(p->slot[PS_SCALES]);
    MV_HFILE h = nullptr;
    if (u->FileOpen(path, MV_GENERIC_READ, &h, 0) || !h) {
        Ans_FreeDb(&written);
        return Pending(u) ? Leave(u, kSrcRebind) : 15;
    }
    RCD_FILE rf{};
    Proj_RcdFileInitRead(&rf, h, path);
    rf.nRev = hdr->revision;
    PROJ_RCDFILE_IO io(u, &rf);
    // The answers were written in question order: each question's answers
    // are now at its own number, under its own scale, and the database of
    // the old file goes.
    Qst_ResetAnsMap(store);
    Scale_RenumberList(scales);
    Proj_ClearChanged();
    Ans_SetSourceMode(1);
    Ans_FreeDb(reinterpret_cast<ANS_DB**>(&p->slot[PS_ANS_DB]));
    auto** db = reinterpret_cast<ANS_DB**>(&p->slot[PS_ANS_DB]);
    uint8_t settings[kProjHdrSize];
    Proj_EncodeHeader(*hdr, settings);
    int rc = 0;
    if (written) {
        // Nothing the save has in memory is read back: the preference bits
        // written are the ones here, and the database the save wrote takes
        // the settings and its copy of the scales as a read gives them.
        Ans_SetDbSettings(written, settings);
        written->scales = scales;
        *db = written;
        rc = Ans_OwnScaleList(written);
    } else {
        // The preference bits and the answers read back from the saved file.
        rc = u->SetFilePos(h, hdr->pos[PROJ_POS_PREFBITS]);
        if (!rc) rc = ProjFile_ReadPrefBits(io);
        if (!rc) rc = u->SetFilePos(h, hdr->pos[PROJ_POS_ANSWERS_SEEK]);
        if (!rc) rc = Ans_ReadDb(&rf, settings, scales, db);
    }
    if (!rc) Ans_MapDbFile(*db, &rf);
    if (!rc && Pending(u)) rc = TopErr(u);
    if (rc && !Pending(u)) {
        // The project keeps an empty database without a file.
        Ans_FreeDb(db);
        Ans_InitDb(db);
    }
    if (rf.hFile) Proj_RcdFileClose(&rf);
    if (!rc) {
        Qst_MarkAnswered(store);
        Proj_ClearChanged();
    }
    if (!rc) rc = Leave(u, kSrcRebind);
    return rc;
}

int Proj_WriteFile(PROJECT* p, PROJ_SAVE_CTX* ctx, void* window, int keepBackup, int closing) {
    MORVELL_UTIL* u = p ? p->util : MORVELL_UTIL::Registered();
    if (!p || !ctx) return Fail(u, kSrcWriteFile, 0xD001);
    if (Refuse(u, kSrcWriteFile)) {
        CloseAndDropTemp(ctx);
        return TopErr(u);
    }
    if (!ctx->file.hFile) return Fail(u, kSrcWriteFile, 0xD005);
    const std::string target = ctx->file.szName;
    // The forms of answer entry's file are read through its map while the
    // writer merges them; the file closes once the new file is in place.
    SURVEY_DATA_FILE* session = *Proj_GetSessionDataFile();
    if (Ans_GetSourceMode() != 2) session = nullptr;
    if (session && Ans_SdfBeginMerge(session)) {
        CloseAndDropTemp(ctx);
        return Leave(u, kSrcWriteFile);
    }

    PROJ_FILE_HDR hdr{};
    Writer w{u, &ctx->file, PROJ_RCDFILE_IO(u, &ctx->file), &hdr, Proj_GetFileProgress()};
    int rc = u->SetFilePos(ctx->file.hFile, 0);
    const uint8_t marker = 1;
    if (!rc) rc = w.io.WriteBytes(&marker, 1, nullptr);

    // Modified: the structure changed, or the project did not come from a
    // file of the current generation. Changed: modified or any change bit.
    const PROJ_FILE_HDR* open = ProjFile_OpenHeader();
    const bool fromFile = open && open->revision > 2900;
    const bool modified = Proj_IsChanged(PROJ_CHG_STRUCT) || !fromFile;
    const bool changed = modified || Proj_IsChanged(0);
    Proj_MakeNewHeader(target.c_str(), &hdr);
    hdr.flags = 0;
    if (!changed && open && TestMorvellUID(open->uid, 1))
        std::memcpy(hdr.uid, open->uid, sizeof hdr.uid);

    int started = Proj_StartSaveProgress(p, ctx, window);
    uint8_t rec[kProjHdrSize];
    if (!rc) {
        hdr.pos[PROJ_POS_HEADER] = 1;
        Proj_EncodeHeader(hdr, rec);
        rc = w.io.WriteSized(rec, kProjHdrSize, nullptr);
    }
    if (!rc) {
        char build[kProjBuildRcdSize];
        char text[64];
        std::snprintf(text, sizeof text, "Build:  %s", ProjFile_BuildText());
        Proj_MakeBuildRecord(text, build);
        rc = w.io.WriteSized(build, kProjBuildRcdSize, nullptr);
    }
    // The sections in file order, each position noted before its section.
    static constexpr struct {
        ProjSection sec;
        int pos; // ProjHdrPos, or -1
    } kOrder[] = {
        {PROJ_SEC_IMPORTS, -1},
        {PROJ_SEC_EXPORTS, -1},
        {PROJ_SEC_STYLES, PROJ_POS_STYLES},
        {PROJ_SEC_LANGUAGES, PROJ_POS_LANGUAGES},
        {PROJ_SEC_PICTURES, PROJ_POS_PICTURES},
        {PROJ_SEC_SCALES, PROJ_POS_SCALES},
        {PROJ_SEC_QSTORE, PROJ_POS_QSTORE},
        {PROJ_SEC_FORMSELS, PROJ_POS_FORMSELS},
        {PROJ_SEC_QGROUPS, PROJ_POS_QGROUPS},
        {PROJ_SEC_RESCALES, PROJ_POS_RESCALES},
        {PROJ_SEC_BANNERS, PROJ_POS_BANNERS},
        {PROJ_SEC_RPTLABELS, PROJ_POS_RPTLABELS},
        {PROJ_SEC_FILLSETS, -1},
        {PROJ_SEC_FIGURES, PROJ_POS_FIGURES},
        {PROJ_SEC_DOCUMENTS, PROJ_POS_DOCUMENTS},
        {PROJ_SEC_ACCESS, -1},
    };
    for (const auto& s : kOrder) {
        if (rc || Pending(u)) break;
        if (s.pos >= 0) w.Note(ProjHdrPos(s.pos));
        rc = w.Section(p, s.sec);
        if (s.sec == PROJ_SEC_STYLES && w.progress) w.progress->DoBump(1);
    }
    if (!rc && !Pending(u)) {
        w.Note(PROJ_POS_PREFBITS);
        rc = ProjFile_WritePrefBits(w.io);
    }
    // The database of the answers written, for the project once the file
    // is in place.
    ANS_DB* written = nullptr;
    if (!rc && !Pending(u)) {
        w.Note(PROJ_POS_ANSWERS);
        w.Note(PROJ_POS_ANSWERS_SEEK);
        Ans_KeepWrittenDb(!closing);
        rc = w.Section(p, PROJ_SEC_ANSWERS);
        written = Ans_TakeWrittenDb();
    }
    // A pending import is complete once its answers are written: its log
    // becomes the text of its history entry before the history is written,
    // so that the saved file holds it.
    if (!rc && !Pending(u) && Imp_Pending()) {
        rc = Imp_FinishPending();
        PROJ_HISTORY* h = Proj_History(p);
        if (!rc && h && h->importCount > 0 && h->imports) {
            PROJ_HIST_ENTRY& e = h->imports[h->importCount - 1];
            e.log = FreeBlk(u, e.log);
            e.log = DupStr(u, Imp_Pending()->log.GetTxt(0) ? Imp_Pending()->log.GetTxt(0) : "");
            e.opTime = pbase::NowFileTime();
        }
        if (!rc && Pending(u)) rc = TopErr(u);
    }
    if (!rc && !Pending(u)) {
        StampHistory(Proj_History(p), ctx->tempPath, changed);
        rc = w.Section(p, PROJ_SEC_HISTORY);
    }
    if (!rc && !Pending(u)) {
        w.Note(PROJ_POS_END);
        uint32_t cs = 0;
        Proj_EncodeHeader(hdr, rec);
        rc = u->SetFilePos(ctx->file.hFile, 1);
        if (!rc) rc = w.io.WriteSized(rec, kProjHdrSize, &cs);
        if (!rc) rc = u->SetFilePos(ctx->file.hFile, hdr.pos[PROJ_POS_END]);
        if (!rc) rc = w.io.WriteCS(cs);
    }
    if (!rc && Pending(u)) rc = TopErr(u);
    if (ctx->file.hFile) {
        const int closed = Proj_RcdFileCloseWrite(&ctx->file);
        if (!rc) rc = closed;
    }

    // The replace: the backup is a copy of the old file made first, then the
    // new file is renamed over the target in one step. The old file stays
    // whole until that rename, and after a failed one.
    if (!rc && pbase::FileExists(target)) {
        if (keepBackup) {
            char bak[1024];
            Proj_BackupName(target.c_str(), bak, sizeof bak);
            if (!pbase::CopyFile(target, bak, true)) rc = 1;
        }
    }
    // The temporary file was synced at its close: it is renamed over the
    // target and the folder synced.
    if (!rc && !pbase::RenameFile(ctx->tempPath, target, true)) rc = 1;
    if (rc) {
        Ans_FreeDb(&written);
        CloseAndDropTemp(ctx);
        // A file import whose completion failed leaves no history entry.
        if (Imp_Pending()) Imp_AbandonPending();
        Undo_Clear(Undo_GetStack());
        if (started && w.progress) w.progress->EndFP();
        if (Pending(u)) return Leave(u, kSrcWriteFile);
        return rc;
    }
    ctx->tempPath[0] = 0;
    // The answers were written anew when the structure changed or answer
    // entry's forms were merged in: what was computed from them goes.
    const bool answersNew = modified || session != nullptr;
    if (session) Proj_CloseSessionDataFile(0);
    ProjFile_SetOpenHeader(&hdr);
    if (!closing) {
        int r = Proj_RebindAnswers(p, target.c_str(), &hdr, written);
        if (r > 0) rc = r;
    } else {
        Ans_FreeDb(&written);
    }
    if (!rc && !Pending(u)) Tally_AfterSave(answersNew ? 1 : 0);
    // Linked pictures are found again from where the saved file lies; when
    // one changed what the layout depends on, every document is laid out
    // again.
    if (!rc && !closing && !Pending(u) &&
        Pic_ReloadLinked(static_cast<PIC_LIST*>(p->slot[PS_PICTURES]), target.c_str()) == 1)
        Relayout(static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]), false);
    if (started && w.progress) w.progress->EndFP();
    if (!rc) rc = Leave(u, kSrcWriteFile);
    return rc;
}

namespace {

// follow: the recent files and the data folder take the saved path.
int SaveAs(const char* path, void* window, int keepBackup, int closing, bool follow) {
    PROJECT* p = Proj_Get();
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, kSrcSaveAs)) return 0;
    auto* owner = static_cast<pui::Wnd*>(window);
    std::string chosen = path ? path : "";
    if (chosen.empty()) {
        pui::FileDialogArgs a;
        a.save = true;
        a.filter = "Zentriq Family Project 5.0 (.zq5)|*.zq5||";
        a.filterIndex = 1;
        a.initialFolder = App_GetDataDir();
        a.defaultExt = "zq5";
        a.flags = pui::kPathMustExist | pui::kHideReadOnly | pui::kOverwritePrompt;
        if (!pui::FileDialog(owner, a)) return 0;
        chosen = a.fileName;
    }
    if (!Proj_FloppyNotice(window, chosen.c_str())) return 0;
    Undo_Clear(Undo_GetStack());
    if (!Hook_Call(kSrcSaveAs, gHooks.askDataWarn, window)) return 0;

    pui::WaitCursor wait;
    const char* old = Ans_GetDataFilePath(Ans_ProjectDb());
    const std::string was = old ? old : "";
    PROJ_SAVE_CTX ctx;
    int rc = Proj_OpenSaveTemp(p, chosen.c_str(), keepBackup, &ctx);
    if (rc) {
        if (Imp_Pending()) Imp_AbandonPending();
        Proj_FileErrorBox(window, chosen.c_str(), "starting save", rc, 0);
        return 0;
    }
    rc = Proj_WriteFile(p, &ctx, window, keepBackup, closing);
    if (rc) {
        Proj_FileErrorBox(window, chosen.c_str(), "saving", rc, 0);
        return 0;
    }
    DOC_LIST* l = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
    // Texts that show the file's name or path were laid out with the old
    // one: under another name they are laid out again, for the views and the
    // next save.
    const char* now = Ans_GetDataFilePath(Ans_ProjectDb());
    if (!closing && was != (now ? now : "")) Relayout(l, true);
    // Reports suspended since the first unsaved change are laid out again.
    if (!Proj_IsChanged(0)) Rpt_ResumeAll(l);
    if (follow) {
        Hook_Call(kSrcSaveAs, gHooks.addRecentFile, chosen.c_str());
        ProjFile_FollowDataFolder(chosen.c_str());
    }
    return 1;
}

} // namespace

int Proj_SaveAs(const char* path, void* window, int keepBackup, int closing) {
    return SaveAs(path, window, keepBackup, closing, true);
}

int Proj_SaveCopyAs(const char* path, void* window) {
    return SaveAs(path, window, 0, 1, false);
}
