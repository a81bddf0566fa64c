// The saved project of the export tests (questions 1 rating with n/a,
// 2 written, 3 multi-answer checkbox with an Other box, 4 number, 5 date,
// 6 ranked) and the import runs made on it, with their source files written
// into the test's folder.
#pragma once

#include <string>
#include <vector>

#include "interchange/imp_run.h"
#include "tests/interchange_export/export_fixture.h"

class ImportRunTest : public ExportTest {
protected:
    void TearDown() override;

    // A file of the test folder with these bytes; its path.
    std::string WriteSource(const std::string& name, const std::string& bytes);
    // A run of the kind on the path (freed at the end of the test).
    IMPORT_RUN* NewRun(int kind, const std::string& path, int tab = 0);
    // A run opened on a file of these bytes: the open's result in *rc.
    IMPORT_RUN* Opened(int kind, const std::string& name, const std::string& bytes, int* rc,
                       int tab = 0);
    // A run on table 1 of a database file, opened as the import sheet opens
    // it (the connection, the table and its names, then the source).
    IMPORT_RUN* OpenedTable(const std::string& file);
    // The run's per-question settings, one clear entry per project question,
    // as the import sheet leaves them for a map without settings.
    void ClearQstSettings(IMPORT_RUN* run);
    std::string LogText(const IMPORT_RUN* run) const;
    std::string Sample(const IMPORT_RUN* run, int field) const;
    // The top error code, taken off the stack.
    uint16_t TakeError();

    std::vector<IMPORT_RUN*> runs;
};
