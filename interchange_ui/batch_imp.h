// Batch import of collection data files: the files of one collection that
// sit beside the file the user picked (Typewell .sde files, Diskvane .sdd
// files, Wexform .sdh page files grouped into respondent sets), found by
// CAskBatch::FindBatchFiles, offered by the Import Method dialog CAskBatch
// (1402) and imported one by one by the Batch Import dialog CBatchImp (1403),
// each file with its own run, the source's automatic matching and a project
// save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "questionnaire/calendar.h"

struct IMPORT_RUN;

// Flags of a listed file or set.
enum : uint16_t {
    BATCH_IN_HISTORY = 1u << 0,    // named by the project's import history
    BATCH_MISMATCH = 1u << 1,      // does not match the open project
    BATCH_EXTRA_PAGES = 1u << 2,   // a set with a page outside 1..expected
    BATCH_MISSING_PAGES = 1u << 3, // a set without one of pages 1..expected
    BATCH_SELECTED = 1u << 4,
};

constexpr int kBatchPageMax = 2000;

struct BATCH_FILE_ENTRY {
    uint16_t flags;
    // The file name without extension; for a Wexform set its base and stamp
    // followed by " Set".
    char name[261];
    // "Mon d, yyyy hh:mm:ss" of the last write (local time, 2-second
    // resolution); empty for a set.
    char timeText[26];
    DATETIME_ANS time;
    uint8_t pages[kBatchPageMax / 8]; // bit p - 1 for page p of a set
    // The file error code of a file that could not be read (0 none); such
    // a file is a mismatch named by its cause.
    int16_t fault;
};

using BATCH_FILE_LIST = std::vector<BATCH_FILE_ENTRY>;

// The caption of both batch dialogs for a source kind.
const char* Batch_Caption(int kind);
// The entry of the name in the sorted list (names of sets compare without
// case; files by time, then by name without case): its index, with *found
// set when the list holds it, else the index it is to be inserted at.
int Batch_FindEntry(const BATCH_FILE_LIST& list, int kind, const char* name,
                    const DATETIME_ANS& time, bool* found);
// Whether a name (without extension) follows the Wexform page-file rule:
// base, "_YYYYMMDD_HHMMSS_" and a page of at most 4 digits. Gives the base
// with its stamp (the set's file prefix without the last "_") and the page.
bool Batch_WexformName(const std::string& name, std::string* set, int* page);
// Whether a name follows the Diskvane rule: it ends in "[", an identifier of
// 13 or 17 characters and "]". Gives the base up to and including the "[".
bool Batch_DiskvaneName(const std::string& name, std::string* base);

class CBatchImp;

// The Import Method dialog and the discovery it is made with.
class CAskBatch : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1402,
        kSummary = 4376,
        kBatchAll = 4370,
        kBatchNew = 3318,
        kThisFile = 3950, // also the dialog's result for "This File Only"
        kProgressLabel = 4377,
        kProgress = 4378,
        kReminder = 4382,
        kHelpTopic = 707,
        kPathMax = 260,
    };
    explicit CAskBatch(pui::Wnd* parent = nullptr);

    // 1 when a batch was found; 0 with *message empty (nothing to say) or a
    // text for the user.
    int FindBatchFiles(int kind, const char* path, CBatchImp* batch, std::string* message);
    // Checks every listed file against the open project and hands the list
    // to the batch dialog.
    void ScanFiles(int newOnly);
    // Whether the file matches the open project.
    // 1 when the file fits the open project, else 0; *fault (may be null)
    // gets the file error code of a file that cannot be read (0 none).
    int FileMatches(const char* path, int* fault = nullptr);

    const BATCH_FILE_LIST& Entries() const { return entries_; }
    int EntryCount() const { return int(entries_.size()); }
    int PreviouslyImported() const { return before_; }
    int ExpectedPages() const { return expectedPages_; }
    int MostPages() const { return mostPages_; }
    int AcceptIrregular() const { return acceptIrregular_; }
    int TargetQstnr() const { return targetQstnr_; }

protected:
    bool OnInitDialog() override;

private:
    int PagesPerSet() const;
    std::string EntryPath(const BATCH_FILE_ENTRY& e) const;
    bool LookInHistory(const BATCH_FILE_ENTRY& e) const;
    int FindTarget(std::string* message);

    int kind_ = 0;
    std::string path_;
    int before_ = 0;
    BATCH_FILE_LIST entries_;
    std::string folder_;
    int expectedPages_ = 0;
    int mostPages_ = 0;
    int acceptIrregular_ = 0;
    int targetQstnr_ = -1;
    CBatchImp* batch_ = nullptr;
    pui::Wnd* owner_ = nullptr;
};

// The Batch Import dialog: the list with its Import checks, the key and the
// import of the chosen files.
class CBatchImp : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1403,
        kFilesLike = 4379,
        kGrid = 4371,
        kClearAll = 4373,
        kSetNotImported = 3318,
        kSetAll = 3950,
        kKeyGroup = 4383,
        kKeyList = 4375,
        kPinTest = 4380,
        kProgress = 4381,
        kHelpTopic = 707,
        kColImport = 1,
        kColDone = 2,
        kColFiles = 3,
        kColTime = 4,
        kColIndex = 5,
    };
    explicit CBatchImp(pui::Wnd* parent = nullptr);

    // The list found and checked by CAskBatch (taken over).
    void TakeList(BATCH_FILE_LIST&& entries, int kind, const std::string& path, int newOnly,
                  int pagesPerSet, int acceptIrregular, int targetQstnr, int before,
                  const std::string& folder);
    // Mode 0 clears every Import cell, 1 sets the usable ones, 2 sets the
    // usable ones not imported before.
    void SetChecks(int mode);
    // Imports one file; counts it as an error, as empty or as imported with
    // answer-scale mismatches.
    void ImportOneFile(const char* path, int* errors, int* empty, int* mismatches, int firstPage);

    const BATCH_FILE_LIST& Entries() const { return entries_; }
    int ChosenKey() const { return key_; }
    int PasswordFileQst() const { return pwdFileQst_; }
    CDlgGridCntl& GridCntl() { return grid_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool Usable(const BATCH_FILE_ENTRY& e) const;
    void OnKeyChange();
    void FillKeys();

    int kind_ = 0;
    std::string path_;
    int before_ = 0;
    BATCH_FILE_LIST entries_;
    std::string folder_;
    int pagesPerSet_ = 0;
    int acceptIrregular_ = 0;
    int targetQstnr_ = 0;
    int newOnly_ = 0;
    int key_ = 0;
    int pinTest_ = 0;
    int pwdFileQst_ = 0;
    CDlgGridCntl grid_;
};

// The import sheet's batch step: the discovery, the Import Method dialog
// and, for a batch, the Batch Import dialog. 1 when the sheet is to go on
// with the chosen file, 0 when the import ended here (imported as a batch,
// cancelled or declined).
int Batch_Offer(int kind, const char* path, pui::Wnd* parent);
