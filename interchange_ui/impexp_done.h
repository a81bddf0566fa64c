// The small dialogs the import and export sheets share: the results of a
// run with its log (1120), the name of a map being saved (1327), the files
// of the same name imported before (1371) and the choice of one table of a
// connected database (1010).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

struct ADO_DB;
struct EXP_MAP;
struct IMPORT_MAP;

// The results of an import, export or publish. The log is the caller's
// Windows-1252 text; it is shown whole when the edit takes it, else its
// first kLogShown characters and a note, and "Copy to Clipboard" always
// copies all of it.
class CImpExpDone : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1120,
        kHeader = 3001,
        kCopy = 3513,
        kLog = 3506,
        kLock = 4029,
        kHelp = 9,
        kLogLimit = 32767, // what the log edit takes
        kLogShown = 9900,
    };
    explicit CImpExpDone(pui::Wnd* parent = nullptr);
    void SetResults(const char* log, int success, int test, const char* operation, const char* note,
                    int offerLock, int helpTopic);
    // 1 when the user left the lock box checked (after DoModal).
    int LockResult() const { return lock_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    const char* log_ = nullptr;
    int success_ = 0;
    int test_ = 0;
    const char* operation_ = nullptr;
    const char* note_ = nullptr;
    int offerLock_ = 0;
    int lock_ = 0;
};

// The results of a questionnaire publish (log, note and help topic as for
// SetResults): a success offers to lock questionnaire designs while they
// are not locked, and a ticked lock box locks them.
void ImpExp_ShowPublishResults(pui::Wnd* owner, const char* log, int success, const char* operation,
                               const char* note, int helpTopic);

// Asks for the name of a map being saved; DoModal gives kIdYes (the name
// was set), kIdNo or kIdCancel.
class CImpExpSaveDlg : public pui::Dialog {
public:
    enum : int { kTemplate = 1327, kName = 3651, kNameMax = 200, kHelpTopic = 155 };
    explicit CImpExpSaveDlg(pui::Wnd* parent = nullptr);
    void SetImportMap(IMPORT_MAP* map);
    void SetExportMap(EXP_MAP* map);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    const char* Name() const;
    void SetName(const char* text);
    IMPORT_MAP* imp_ = nullptr;
    EXP_MAP* exp_ = nullptr;
};

// The import-history entries (bit i - 1 of the bitmap for entry i) of files
// named like the one being imported; DoModal gives kIdOk to go on.
class CImpPriors : public pui::Dialog {
public:
    enum : int { kTemplate = 1371, kHeader = 4036, kList = 4035, kHelpTopic = 730 };
    explicit CImpPriors(pui::Wnd* parent = nullptr);
    // bits: one bit per entry, count entries.
    void SetPriors(const uint8_t* bits, int count, const char* fileName);

protected:
    bool OnInitDialog() override;

private:
    std::string bits_;
    std::string fileName_;
};

// One table of a connected database; DoModal gives its 0-based index or -1.
class CDbTables : public pui::Dialog {
public:
    enum : int { kTemplate = 1010, kList = 2996 };
    explicit CDbTables(pui::Wnd* parent = nullptr);
    void SetDb(ADO_DB* db) { db_ = db; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    ADO_DB* db_ = nullptr;
};
