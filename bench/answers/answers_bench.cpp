// The answer database over a project of 1,000,000 forms of 50 answers (20
// single checkboxes, 10 ratings, 8 numbers, 5 multi-answer checkboxes of 12
// boxes, 4 dates, 2 pooled and 1 long written answer) and one question no
// form answers, its answer section generated from the layout. Side by side,
// in one run with the file in the page cache:
//   BM_OpenProject, the whole File Open of the project file (Proj_ValidateOpen,
//     then Proj_OpenConvert, as File Open calls them: every section read and
//     checked, the answer section summed and mapped, the answered questions
//     marked), and BM_OpenAnswers, the answer section alone (Ans_ReadDb with
//     its checksum, then Ans_MapDbFile), against BM_PlainRead, a sequential
//     read() of the whole file in 64 KB pieces (BM_OpenProject runs both in
//     every iteration: per_read);
//   BM_SaveProject, File Save As of the opened project over an existing file
//     on the disk (every section and every answer column written into a
//     temporary file, synced, renamed over the target, the folder synced),
//     against BM_CopyWithSync, the file's bytes read and written to a new
//     file that is synced, renamed over its target and its folder synced: the
//     same syncs (BM_SaveProject runs both in every iteration:
//     per_copy_with_sync);
//   BM_TypedReads (every answer of every form through the typed reader of its
//     kind) against BM_PlainCells (the same cells copied out of a mapping of
//     the file, form by form);
//   BM_ResidentAfterOpen: anonymous resident memory (RssAnon) of the opened
//     project above the same project with an empty database;
//   BM_FormSelUpdate (a form select over a checkbox, a rating and a number
//     brought up to date, column by column) and BM_FormSelByForms (the same
//     rule through the form-by-form interpreter) against BM_HandWrittenSelect
//     (the same condition tested by hand on the mapped cells; BM_FormSelUpdate
//     runs both in every iteration: per_hand_written), and
//     BM_ResidentAfterSelect, the memory the evaluated select adds;
//   BM_SaveAppending1000 (the answer section written after answer entry
//     added 1,000 forms: every old column block-copied) against
//     BM_PlainCopyOfTheSection, the old section's bytes copied with a plain
//     read/write loop;
//   BM_SaveRewritingEveryCell (every question marked affected, every cell
//     written form by form) against BM_PlainCellCopy, the same cells copied
//     form by form into a buffered file;
//   the peak of RssAnon during each save, above the level before it.
// The pairs run side by side as bench/common/paired.h tells. Like for like,
// every side that writes a file writes a new one (a fresh name, the file of
// the iteration before removed untimed), never over its own last output,
// and the saves without their syncs are set against copies without them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "answers/rule.h"
#include "bench/common/million_forms.h"
#include "bench/common/paired.h"

namespace {

using namespace benchdb;

void BM_OpenAnswers(benchmark::State& state) {
    Bench& b = Project();
    uint8_t settings[kAnsSettingsSize] = {};
    pbase::StoreI32(settings + kAnsSettingsRevAt, kProjRevision);
    for (auto _ : state) {
        MV_HFILE h = nullptr;
        b.mu.FileOpen(b.path.c_str(), MV_GENERIC_READ, &h, 0);
        RCD_FILE rf{};
        Proj_RcdFileInitRead(&rf, h, b.path.c_str());
        rf.nRev = kProjRevision;
        b.mu.SetFilePos(h, b.answersAt);
        ANS_DB* db = nullptr;
        if (Ans_ReadDb(&rf, settings, static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]), &db) !=
            0)
            state.SkipWithError("read failed");
        Ans_MapDbFile(db, &rf);
        if (rf.hFile) Proj_RcdFileClose(&rf);
        Ans_FreeDb(&db);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * pbase::FileSize(b.path));
}

// The file read in 64 KB pieces into one buffer.
bool PlainRead(const std::string& path, std::vector<uint8_t>& buf) {
    pbase::File f;
    if (!f.Open(path, pbase::OpenMode::Read)) return false;
    int64_t n;
    while ((n = f.Read(buf.data(), buf.size())) > 0)
        benchmark::DoNotOptimize(buf.data());
    return n == 0;
}

void BM_OpenProject(benchmark::State& state) {
    Bench& b = Project();
    std::vector<uint8_t> buf(64 * 1024);
    benchpair::Run(state, {{"", [&] { return OpenProject(b.path); }, nullptr},
                           {"read", [&] { return PlainRead(b.path, buf); }, nullptr}});
    state.SetBytesProcessed(int64_t(state.iterations()) * pbase::FileSize(b.path));
}

void BM_SaveProject(benchmark::State& state) {
    Bench& b = Project();
    const std::string to = Folder() + "/saved.zq5", copied = Folder() + "/copied.zq5";
    if (Proj_SaveAs(to.c_str(), nullptr, 0, 0) != 1) state.SkipWithError("first save failed");
    std::vector<char> buf;
    benchpair::Run(
        state,
        {{"", [&] { return Proj_SaveAs(to.c_str(), nullptr, 0, 0) == 1; }, nullptr},
         {"copy_with_sync",
          [&] { return !benchpair::Copy(b.path, copied, benchpair::Sync::Replace, buf).empty(); },
          nullptr}});
    state.counters["file_bytes"] = double(pbase::FileSize(to));
    state.SetBytesProcessed(int64_t(state.iterations()) * pbase::FileSize(to));
    // The benches after this one read the generated file's project.
    if (!OpenProject(b.path)) state.SkipWithError("reopen failed");
}

void BM_CopyWithSync(benchmark::State& state) {
    Bench& b = Project();
    std::vector<char> buf;
    const std::string to = Folder() + "/copied.zq5";
    for (auto _ : state)
        if (benchpair::Copy(b.path, to, benchpair::Sync::Replace, buf).empty())
            state.SkipWithError("copy failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * pbase::FileSize(b.path));
}

void BM_PlainRead(benchmark::State& state) {
    Bench& b = Project();
    std::vector<uint8_t> buf(64 * 1024);
    for (auto _ : state)
        if (!PlainRead(b.path, buf)) state.SkipWithError("read failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * pbase::FileSize(b.path));
}

void BM_TypedReads(benchmark::State& state) {
    Bench& b = Project();
    const int q = int(b.questions.size());
    for (auto _ : state) {
        long answered = 0;
        for (int n = 1; n <= kForms; ++n) {
            for (int k = 1; k <= q; ++k) {
                int rc = 0;
                switch (b.questions[size_t(k - 1)]) {
                case BOX:
                case UNANSWERED:
                case RATING: {
                    int v = 0;
                    rc = Ans_GetCodedAns(k, 0, n, &v);
                    break;
                }
                case NUMBER: {
                    float v = 0;
                    rc = Ans_GetNumberAns(k, 0, n, &v);
                    break;
                }
                case MULTI: {
                    const uint8_t* bits = nullptr;
                    rc = Ans_GetMultiAnsBits(k, 0, n, &bits);
                    break;
                }
                case DATE: {
                    DATETIME_ANS v{};
                    rc = Ans_GetDateTimeAns(k, 0, n, &v);
                    break;
                }
                case POOLED:
                case LONGTEXT: {
                    const char* t = nullptr;
                    rc = Ans_GetAnsText(k, 0, n, 0, &t);
                    break;
                }
                }
                answered += rc == 0;
            }
        }
        benchmark::DoNotOptimize(answered);
        state.counters["answers"] = double(answered);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms * q);
}

void BM_PlainCells(benchmark::State& state) {
    Bench& b = Project();
    const ANS_DB* db = Ans_ProjectDb();
    pbase::MappedFile m;
    m.Open(b.path);
    const int q = int(b.questions.size());
    std::vector<std::pair<int32_t, int>> cols; // offset, width of each question's column
    for (int k = 1; k <= q; ++k) {
        const ANS_FLD* f = Ans_GetFld(db, k, 0);
        cols.emplace_back(f->colOffset, Ans_FldWidth(f));
    }
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int n = 0; n < kForms; ++n)
            for (const auto& c : cols) {
                uint8_t cell[8];
                std::memcpy(cell, m.Data() + c.first + int64_t(c.second) * n, size_t(c.second));
                sum += cell[0];
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms * q);
}

void BM_ResidentAfterOpen(benchmark::State& state) {
    Bench& b = Project();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.rssOpen);
    state.counters["rss_anon_empty_kb"] = double(b.rssEmpty);
    state.counters["rss_anon_open_kb"] = double(b.rssOpen);
    state.counters["rss_anon_extra_kb"] = double(b.rssOpen - b.rssEmpty);
}

// A form select over three questions of the mix: a single checkbox (Q3), a
// rating (Q25) and a number (Q33); AND and OR group to the right.
constexpr char kSelRule[] = "Q3 = 1, 3..5 AND Q25 > 2 OR Q33 = \"No Answer\"";

FORM_SEL& Select() {
    static FORM_SEL s = [] {
        FORM_SEL r;
        FormSel_InitRecord(&r);
        r.rule = projutil::DupStr(&Project().mu, kSelRule);
        return r;
    }();
    return s;
}

struct HandSelect;
HandSelect& Hand();
long HandRun(HandSelect& h);

void BM_FormSelUpdate(benchmark::State& state) {
    Project();
    FORM_SEL& s = Select();
    HandSelect& h = Hand();
    benchpair::Run(state, {{"",
                            [&] {
                                FormSel_Invalidate(&s);
                                return FormSel_Update(&s) == 0;
                            },
                            nullptr},
                           {"hand_written", [&] { return HandRun(h) >= 0; }, nullptr}});
    state.counters["passing"] = double(s.formsPass);
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// The same select evaluated form by form by the rule's interpreter, as every
// select was before the columns took the rules they can.
void BM_FormSelByForms(benchmark::State& state) {
    Project();
    FORM_SEL& s = Select();
    RULE_PROGRAM* prog = nullptr;
    if (Rule_Compile(&s, s.rule, &prog) != 0) state.SkipWithError("compile failed");
    const int bytes = (kForms + 7) / 8;
    std::vector<uint8_t> bits(size_t(bytes), 0);
    uint8_t* kept = s.bits;
    for (auto _ : state) {
        std::fill(bits.begin(), bits.end(), 0);
        s.bits = bits.data();
        s.formsEval = kForms;
        s.formsPass = 0;
        s.result = 0;
        if (FormSel_EvaluateByForms(&s, prog) != 0) state.SkipWithError("evaluation failed");
    }
    state.counters["passing"] = double(s.formsPass);
    s.bits = kept;
    FormSel_Invalidate(&s);
    Rule_FreeProgram(&s, &prog);
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// The same condition tested by hand on the same mapped cells, into bits.
struct HandSelect {
    pbase::MappedFile m;
    const uint8_t* base = nullptr;
    int32_t head = 0, box = 0, rate = 0, num = 0;
    std::vector<uint8_t> bits;
};

HandSelect& Hand() {
    static HandSelect h;
    if (!h.base) {
        Bench& b = Project();
        const ANS_DB* db = Ans_ProjectDb();
        h.m.Open(b.path);
        h.base = h.m.Data();
        h.head = Ans_GetFld(db, 0, 0)->colOffset;
        h.box = Ans_GetFld(db, 3, 0)->colOffset;
        h.rate = Ans_GetFld(db, 25, 0)->colOffset;
        h.num = Ans_GetFld(db, 33, 0)->colOffset;
        h.bits.resize(size_t(kForms + 7) / 8);
    }
    return h;
}

// The passing forms' count.
long HandRun(HandSelect& h) {
    const uint8_t* base = h.base;
    std::fill(h.bits.begin(), h.bits.end(), 0);
    long passing = 0;
    for (int n = 0; n < kForms; ++n) {
        if (pbase::LoadU32(base + h.head + 4LL * n) & FORM_STATUS_MASK) continue;
        const int c = base[h.box + n];
        const int16_t r = pbase::LoadI16(base + h.rate + 2LL * n);
        const uint32_t v = pbase::LoadU32(base + h.num + 4LL * n);
        const bool a = c == 1 || (c >= 3 && c <= 5);
        const bool rated = r != kScRatingEmpty && r / 10 > 2;
        if (a && (rated || v == 0x013E8EE5u)) {
            h.bits[size_t(n) / 8] = uint8_t(h.bits[size_t(n) / 8] | (1 << (n % 8)));
            ++passing;
        }
    }
    benchmark::DoNotOptimize(h.bits.data());
    return passing;
}

void BM_HandWrittenSelect(benchmark::State& state) {
    HandSelect& h = Hand();
    long passing = 0;
    for (auto _ : state)
        passing = HandRun(h);
    state.counters["passing"] = double(passing);
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// Anonymous resident memory of a select brought up to date, against the same
// select not evaluated: the form bits (125,000 bytes) and the program.
void BM_ResidentAfterSelect(benchmark::State& state) {
    Project();
    FORM_SEL& s = Select();
    FormSel_Invalidate(&s);
    const long before = RssAnonKb();
    FormSel_Update(&s);
    const long after = RssAnonKb();
    for (auto _ : state)
        benchmark::DoNotOptimize(after);
    state.counters["rss_anon_before_kb"] = double(before);
    state.counters["rss_anon_after_kb"] = double(after);
    state.counters["rss_anon_extra_kb"] = double(after - before);
}

// ---- saves ----

// The peak of RssAnon while work runs, sampled every millisecond, above the
// level before it.
template <class F> long PeakRssAnonKb(F work) {
    const long before = RssAnonKb();
    std::atomic<bool> done{false};
    std::atomic<long> peak{before};
    std::thread sampler([&] {
        while (!done) {
            const long now = RssAnonKb();
            if (now > peak) peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    work();
    done = true;
    sampler.join();
    return peak - before;
}

// A new file's name for a side's output, the file of its last iteration
// removed first (untimed where the caller pauses the clock around it).
std::string Fresh(std::string& last, const char* stem) {
    if (!last.empty()) pbase::DeleteFile(last);
    last = benchpair::FreshName(Folder(), stem);
    return last;
}

// Writes the answer section into a new scratch file: 0 or the writer's code.
int WriteSection(const std::string& out) {
    MV_HFILE h = nullptr;
    MORVELL_UTIL* u = Proj_Get()->util;
    if (u->FileOpen(out.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 1) || !h) return 1;
    RCD_FILE rf{};
    Proj_RcdFileInitWrite(&rf, h, out.c_str());
    const int rc = Ans_WriteDb(Ans_ProjectDb(), &rf, 0);
    // Closed without the save's flush to disk, which the plain copy it is
    // measured against does not do either.
    Proj_RcdFileClose(&rf);
    return rc;
}

// The bytes of the old answer section, copied with a plain read/write loop
// into a new file.
void PlainCopy(Bench& b, int64_t bytes, const std::string& to) {
    std::vector<uint8_t> buf(64 * 1024);
    pbase::File in, out;
    in.Open(b.path, pbase::OpenMode::Read);
    out.Open(to, pbase::OpenMode::CreateNew);
    in.Seek(b.answersAt);
    while (bytes > 0) {
        const int64_t n =
            in.Read(buf.data(), size_t(std::min<int64_t>(bytes, int64_t(buf.size()))));
        if (n <= 0) break;
        out.Write(buf.data(), size_t(n));
        bytes -= n;
    }
}

int64_t SectionBytes() {
    const ANS_DB* db = Ans_ProjectDb();
    return db ? int64_t(db->fields[db->fieldCount].colOffset) - Project().answersAt : 0;
}

// A session of answer entry that added 1,000 forms, read through its map as
// at a save.
SURVEY_DATA_FILE* Session(Bench& b) {
    static SURVEY_DATA_FILE* f = nullptr;
    if (f) return f;
    Pic_InstallHooks();
    const std::string sde = Folder() + "/Tmp0.sde";
    if (Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_SESSION, sde.c_str(), 0, nullptr,
                                 nullptr))
        return nullptr;
    int damaged = 0;
    if (Ans_SdfOpen(nullptr, sde.c_str(), 2, &f, &damaged, nullptr, nullptr)) return nullptr;
    for (int i = 0; i < 1000; ++i) {
        Ans_SdfLoadForm(f, f->formCount + 1, 1, "");
        Ans_SdfSetAnsText(f, 21, 0, 1, "3", 0, 0, 0);
        Ans_SdfWriteForm(f);
    }
    Ans_SdfBeginMerge(f);
    (void)b;
    return b.mu.ErrStat_HowMany() ? nullptr : f;
}

void BM_SaveAppending1000(benchmark::State& state) {
    Bench& b = Project();
    SURVEY_DATA_FILE* f = Session(b);
    if (!f) {
        state.SkipWithError("no session");
        return;
    }
    long peak = 0;
    std::string last;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = Fresh(last, "section");
        state.ResumeTiming();
        peak = std::max(peak, PeakRssAnonKb([&] {
                            if (WriteSection(out)) state.SkipWithError("save failed");
                        }));
    }
    pbase::DeleteFile(last);
    Ans_SdfClose(&f, 0);
    state.counters["forms"] = double(kForms + 1000);
    state.counters["peak_rss_anon_kb"] = double(peak);
    state.SetBytesProcessed(int64_t(state.iterations()) * SectionBytes());
}

void BM_PlainCopyOfTheSection(benchmark::State& state) {
    Bench& b = Project();
    const int64_t bytes = SectionBytes();
    std::string last;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = Fresh(last, "plain");
        state.ResumeTiming();
        PlainCopy(b, bytes, out);
    }
    pbase::DeleteFile(last);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_SaveRewritingEveryCell(benchmark::State& state) {
    Bench& b = Project();
    QST_STORE* s = Qst_ProjectStore();
    for (int k = 1; k <= Qst_Count(s); ++k)
        Qst_Get(s, k)->flags |= QST_F_ANS_MISFIT;
    long peak = 0;
    std::string last;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = Fresh(last, "section");
        state.ResumeTiming();
        peak = std::max(peak, PeakRssAnonKb([&] {
                            if (WriteSection(out)) state.SkipWithError("save failed");
                        }));
    }
    pbase::DeleteFile(last);
    for (int k = 1; k <= Qst_Count(s); ++k)
        Qst_Get(s, k)->flags &= ~QST_F_ANS_MISFIT;
    state.counters["peak_rss_anon_kb"] = double(peak);
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms * Qst_Count(s));
}

// The same cells copied form by form out of a mapping into a buffered file.
void BM_PlainCellCopy(benchmark::State& state) {
    Bench& b = Project();
    const ANS_DB* db = Ans_ProjectDb();
    pbase::MappedFile m;
    m.Open(b.path);
    std::vector<std::pair<int32_t, int>> cols;
    for (int i = 0; i < db->fieldCount; ++i)
        cols.emplace_back(db->fields[i].colOffset,
                          Ans_FldStorage(&db->fields[i]) ? 4 : Ans_FldWidth(&db->fields[i]));
    std::string last;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = Fresh(last, "cells");
        state.ResumeTiming();
        Out o;
        o.f.Open(out, pbase::OpenMode::CreateNew);
        for (const auto& c : cols)
            for (int n = 0; n < kForms; ++n)
                o.Put(m.Data() + c.first + int64_t(c.second) * n, size_t(c.second));
        o.Flush();
    }
    pbase::DeleteFile(last);
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms * Qst_Count(Qst_ProjectStore()));
}

BENCHMARK(BM_OpenProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAnswers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyWithSync)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypedReads)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainCells)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ResidentAfterOpen)->Iterations(1);
// The selects before the answer entry session of the save figures: the
// forms it merges are a change of structure, and until the next save a
// select goes form by form (the whole run measured the interpreter twice).
BENCHMARK(BM_ResidentAfterSelect)->Iterations(1);
BENCHMARK(BM_FormSelUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FormSelByForms)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandWrittenSelect)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SaveAppending1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainCopyOfTheSection)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveRewritingEveryCell)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainCellCopy)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
