/*
 * Makes import runs for the tests and releases them afterwards. NewRun puts each run it makes into
 * the runs list; Opened and OpenedTable build on it, and TearDown frees what the list holds before
 * the export fixture is taken down. LogText and Sample turn a missing run, log or sample into an
 * empty string, so tests can compare without null checks.
 */
#include "import_fixture.h"

#include <cstring>
#include <fstream>

#include "interchange/ado_db.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

using rptutil::AllocBlk;
using rptutil::U;

void ImportRunTest::TearDown() {
    for (IMPORT_RUN*& r : runs)
        Imp_FreeRun(&r);
    Imp_TakePending();
    ExportTest::TearDown();
}

std::string ImportRunTest::WriteSource(const std::string& name, const std::string& bytes) {
    const std::string p = Path(name);
    // The stream is a temporary, so the file is closed before the path is returned. Binary mode
    // keeps the given line ends.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

IMPORT_RUN* ImportRunTest::NewRun(int kind, const std::string& path, int tab) {
    IMPORT_RUN* r = nullptr;
    Imp_NewRun(&r, kind, tab);
    EXPECT_NE(r, nullptr);
    if (!r) return nullptr;
    Imp_SetSourcePath(r, path.c_str());
    runs.push_back(r);
    return r;
}

IMPORT_RUN* ImportRunTest::Opened(int kind, const std::string& name, const std::string& bytes,
                                  int* rc, int tab) {
    // With no run made, the result is -99 instead of an open's own code.
    IMPORT_RUN* r = NewRun(kind, WriteSource(name, bytes), tab);
    *rc = r ? Imp_OpenSource(r, nullptr, 0) : -99;
    return r;
}

IMPORT_RUN* ImportRunTest::OpenedTable(const std::string& file) {
    IMPORT_RUN* r = NewRun(IMP_KIND_MDB, file);
    ADO_DB* db = nullptr;
    EXPECT_EQ(Ado_NewDb(&db), 0);
    if (!r || !db) return nullptr;
    r->db = db;
    EXPECT_EQ(Ado_OpenMdb(db, file.c_str()), 0) << db->message;
    int16_t fields = 0;
    uint32_t records = 0;
    PACKEDSTR* names = nullptr;
    EXPECT_EQ(Ado_OpenTable(db, 0, &fields, &records, &names), 0) << db->message;
    r->fieldNames = names;
    EXPECT_EQ(Imp_OpenSource(r, nullptr, 0), 0);
    return r;
}

void ImportRunTest::ClearQstSettings(IMPORT_RUN* run) {
    const int n = Qst_Count(Qst_ProjectStore());
    // Settings already loaded are kept.
    if (run->qstSettings) return;
    run->qstSettings = AllocBlk<uint32_t>(U(), n * 4);
    std::memset(run->qstSettings, 0, size_t(n) * 4);
    run->qstSettingsCount = n;
}

std::string ImportRunTest::LogText(const IMPORT_RUN* run) const {
    return run && run->log.pText ? std::string(run->log.pText, size_t(run->log.nLength)) : "";
}

std::string ImportRunTest::Sample(const IMPORT_RUN* run, int field) const {
    // Fields count from 1, the packed strings from 0.
    const char* s = run ? PACKEDSTR::GetStr(run->samples, field - 1) : nullptr;
    return s ? s : "";
}

uint16_t ImportRunTest::TakeError() {
    // Read first, because the clear removes it.
    const uint16_t e = TopError();
    mu.ErrStat_Clear(3);
    return e;
}
