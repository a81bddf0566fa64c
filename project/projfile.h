// Reading and writing the whole project file (.zq5), File Open and File Save.
//
// Open runs in two steps: Proj_ValidateOpen classifies the file by its header,
// shows the refusals and opens the file for reading; between the steps the
// frame closes the old project; Proj_OpenConvert reads the body (or converts
// an older revision) and then asks to save converted, sample and read-only
// files under a new name and offers to merge an aborted answer-entry
// session's "Tmp*.sde" file.
//
// Save writes every section into a temporary file "zq5<n>.tmp" created
// exclusively in the target's folder, flushes it, makes the backup (the
// target's name up to its first '.' plus ".bak") as a copy of the old file,
// and then replaces the target atomically: a failure at any step leaves the
// old file whole.
//
// Results are 0 or a file result code (1 system failure, 3 bad length,
// checksum or revision, 4 read-only, 5 short read, 7 short write, 12 wrong
// signature or revision, 14 bad name, 15 unable to open, 17 extension not
// .zq5, 101 header length, 104 build record, 105-130 a damaged section).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/projfile_hdr.h"
#include "project/rcd_file.h"

struct ANS_DB;

struct PROJECT;
struct QST_STORE;
struct DOC_LIST;

// The write context of a save: the open temporary file (bound to the target
// name) and the temporary file's path.
struct PROJ_SAVE_CTX {
    RCD_FILE file;
    char tempPath[1024];
};

// What the project file asks of the frame and its dialogs.
struct PROJFILE_HOOKS {
    // Adds a saved path to the recent-file list.
    void (*addRecentFile)(const char* path);
    // The "File History" sheet, shown after opening when option 0x20 is set.
    void (*showFileHistory)(void* window);
    // The scale-change notice before a save: false when the user cancels.
    bool (*askDataWarn)(void* window);
    // The answer types of the written questions of the store (the project's
    // when null) that an opened 2.0 (mode 0x20) or tagged file (0x30 old,
    // 0x40 current generation) leaves untyped (interchange/opentype.h): 0
    // when the user cancelled, else 1. Where some question needs a type and
    // the hook is missing, the open fails (0xD011).
    int (*askWrittenTypes)(void* window, QST_STORE* store, int mode);
};
void ProjFile_SetHooks(const PROJFILE_HOOKS* hooks);
const PROJFILE_HOOKS& ProjFile_Hooks();

// The project's 6 bytes of preference bits, stored in the file behind the
// access object and in the head of every form record of a data file.
constexpr int kProjPrefBitsSize = 6;

// The preference bits as fields: the answer-entry options word (its bits the
// entry options and form protections), the word stored with it (set to -1
// when a data file's forms are read), and the question that new forms number
// on from the last form.
struct PROJ_PREFS {
    uint16_t entryOptions;
    int16_t companion;
    int16_t autoNumberQuestion;
    bool operator==(const PROJ_PREFS&) const = default;
};
template <class IO> void Fields(IO& io, PROJ_PREFS& p) {
    io.U16("entryOptions", p.entryOptions);
    io.I16("companion", p.companion);
    io.I16("autoNumberQuestion", p.autoNumberQuestion);
}
// The project's preference bits, and the project's own record of them (the
// answer-entry options word is changed in place by the preferences).
PROJ_PREFS Proj_Prefs();
void Proj_SetPrefs(const PROJ_PREFS& prefs);
PROJ_PREFS* Proj_PrefsRecord();
std::string Proj_PrefLayouts();

// ---- reading ----

// Opens (and with create first creates, as a new empty project file of the
// current revision) the file for reading into the context. keepName, when
// given, is kept with the context in place of the path. 0 or an error code.
int Proj_OpenFileForRead(const char* path, const char* keepName, PROJ_FILE_HDR* hdr, int create,
                         RCD_FILE* ctx);
// Opens a file of revision 1910 to 2900 read-only; 0, or 15.
int Proj_OpenOldFile(const char* path, PROJ_FILE_HDR* hdr, RCD_FILE* ctx);

enum : int { PROJ_READ_OPEN = 0, PROJ_READ_IMPORT = 1 };
// Reads the body of an open project file. Mode 0 reads into the project: its
// managers are put aside while the file is read and freed once it is read
// whole, so that a failed read leaves the project as it was. Mode 1 reads the
// scales, question store and document list of another project into the outs
// (all given in mode 1, none in mode 0); the store keeps its scale list
// (store->scales), which the caller frees with it, and the answer database,
// which the caller frees with Ans_FreeDb. Returns 0, -1 (the user refused an
// upgrade), or an error code. On success the answer database holds the file
// open (the context is cleared); on failure the context is closed.
int Proj_ReadFile(PROJECT* p, RCD_FILE* ctx, void* window, int mode, QST_STORE** qstOut,
                  void** ansOut, DOC_LIST** docsOut);

// File Open, first step: 1 when the second step is to run.
int Proj_ValidateOpen(const char* path, void* mainWnd, RCD_FILE* ctx, int* outcome, int* readOnly,
                      PROJ_FILE_HDR* hdr);
// File Open, second step: 1 when a project is open.
int Proj_OpenConvert(const char* path, void* mainWnd, RCD_FILE* ctx, int outcome, int readOnly,
                     PROJ_FILE_HDR* hdr);

// ---- writing ----

// File Save / Save As: path null asks through the Save As dialog. 1 when the
// project was saved.
int Proj_SaveAs(const char* path, void* window, int keepBackup, int closing);
// A copy of the project saved to path as a save that closes writes it,
// leaving the recent files and the data folder as they were.
int Proj_SaveCopyAs(const char* path, void* window);
// The floppy reminder for paths on drive A: or B:; 1 unless cancelled.
int Proj_FloppyNotice(void* window, const char* path);
// Creates the temporary file beside target and binds the context; 0 or an
// error code (14 bad name, 17 extension, 15 not created, 4 read-only).
int Proj_OpenSaveTemp(PROJECT* p, const char* target, int keepBackup, PROJ_SAVE_CTX* ctx);
// Writes every section into the temporary file and replaces the target; 0 or
// an error code. The context is closed either way.
int Proj_WriteFile(PROJECT* p, PROJ_SAVE_CTX* ctx, void* window, int keepBackup, int closing);
// 1 when it started a progress run, 0 when it joined one.
int Proj_StartSaveProgress(PROJECT* p, PROJ_SAVE_CTX* ctx, void* window);
// After a save: the project's answers come from the saved file, renumbered
// as they were written, and the change bits are cleared. written is the
// database of the section the save wrote (Ans_TakeWrittenDb), taken over
// with the file mapped; without it the preference bits and the answer
// section are read back from the file. 0, or an error.
int Proj_RebindAnswers(PROJECT* p, const char* path, const PROJ_FILE_HDR* hdr,
                       ANS_DB* written = nullptr);

// The backup name of a path: its folder, its file name up to the first '.',
// then ".bak".
void Proj_BackupName(const char* path, char* out, size_t size);

// ---- file errors ----

// The reason text of a code 1..23; null for other codes.
const char* Proj_FileErrorReason(int code);
// Builds the File Error box's text into out.
void Proj_FormatFileError(const char* action, const char* path, int code, long record, char* out,
                          size_t size);
// Shows the File Error box (title "File Error"). With a pending utility
// error other than memory exhausted nothing is shown.
void Proj_FileErrorBox(void* window, const char* path, const char* action, int code, long record);
