// The answer database over a project of 1,000,000 forms of 50 answers (20
// single checkboxes, 10 ratings, 8 numbers, 5 multi-answer checkboxes of 12
// boxes, 4 dates, 2 pooled and 1 long written answer), its answer section
// generated from the layout. Side by side, in one run with the file in the
// page cache:
//   BM_OpenAnswers (Ans_ReadDb with its checksum, then Ans_MapDbFile) against
//     BM_PlainRead, a sequential read() of the whole file;
//   BM_TypedReads (every answer of every form through the typed reader of its
//     kind) against BM_PlainCells (the same cells copied out of a mapping of
//     the file, form by form);
//   BM_ResidentAfterOpen: anonymous resident memory (RssAnon) of the opened
//     project above the same project with an empty database;
//   BM_FormSelUpdate (a form select over a checkbox, a rating and a number
//     brought up to date) against BM_HandWrittenSelect (the same condition
//     tested by hand on the mapped cells), and BM_ResidentAfterSelect, the
//     memory the evaluated select adds;
//   BM_SaveAppending1000 (the answer section written after answer entry
//     added 1,000 forms: every old column block-copied) against
//     BM_PlainCopyOfTheSection, the old section's bytes copied with a plain
//     read/write loop;
//   BM_SaveRewritingEveryCell (every question marked affected, every cell
//     written form by form) against BM_PlainCellCopy, the same cells copied
//     form by form into a buffered file;
//   the peak of RssAnon during each save, above the level before it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/ans_write.h"
#include "answers/formsel.h"
#include "answers/sdf.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/mapping.h"
#include "platform/ui/system.h"
#include "project/projfile.h"
#include "project/projutil.h"
#include "project/project.h"
#include "project/sdfile.h"
#include "render/pic_clip.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tests/project_file/project_builder.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

constexpr int kForms = 1000000;
constexpr int kPool = 20; // strings of each pooled field

enum Kind { BOX, RATING, NUMBER, MULTI, DATE, POOLED, LONGTEXT };
constexpr struct {
    Kind kind;
    int count;
} kMix[] = {{BOX, 20}, {RATING, 10}, {NUMBER, 8},  {MULTI, 5},
            {DATE, 4}, {POOLED, 2},  {LONGTEXT, 1}};

// The run's own folder (half a gigabyte of files), removed when the run ends.
struct RunFolder {
    std::string dir = "/tmp/zqansbench" + std::to_string(::getpid());
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const std::string& Folder() {
    static const RunFolder folder;
    return folder.dir;
}

// A field of the generated section.
struct Field {
    Kind kind;
    int scale;
    int width, storage, partKind;
};

struct Bench {
    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    std::vector<Kind> questions; // question q's kind at q - 1
    std::vector<int> scaleOf;    // by kind
    std::string path;
    int32_t answersAt = 0;
    long rssEmpty = 0, rssOpen = 0;
};

// The status file reports a size of 0, so it is read line by line.
long RssAnonKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    long kb = -1;
    char line[256];
    while (kb < 0 && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "RssAnon:", 8) == 0) kb = std::atol(line + 8);
    std::fclose(f);
    return kb;
}

int AddScale(int kind, int boxes, bool multi, uint32_t flags) {
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
    r.flags |= flags;
    if (kind == SC_RATING) {
        r.rateMin = 1;
        r.rateMax = 10;
    }
    if (kind == SC_CHECKBOX) {
        r.boxCount = int16_t(boxes);
        if (multi) r.boxes->flags |= kBoxMulti;
    }
    Scale_SetAnsSize(&r);
    Scale_AppendRecord(scales, &r);
    return scales->count;
}

// Buffered writes with the running byte sum.
struct Out {
    pbase::File f;
    std::vector<uint8_t> buf;
    uint32_t sum = 0;
    int64_t pos = 0;
    void Put(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i)
            sum += b[i];
        buf.insert(buf.end(), b, b + n);
        pos += int64_t(n);
        if (buf.size() >= (1u << 20)) Flush();
    }
    void U16(uint16_t v) {
        uint8_t b[2];
        pbase::StoreU16(b, v);
        Put(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        pbase::StoreU32(b, v);
        Put(b, 4);
    }
    void Flush() {
        f.Write(buf.data(), buf.size());
        buf.clear();
    }
};

std::string LongText(int n) {
    char t[32];
    std::snprintf(t, sizeof t, "answer %07d", n);
    return t;
}

// The cell of form n of a fixed or pooled-index field.
void Cell(Kind k, int n, uint8_t* out) {
    switch (k) {
    case BOX:
        out[0] = uint8_t(n % 6); // 0 none, else boxes 1 to 5
        break;
    case RATING:
        pbase::StoreI16(out, int16_t((1 + (n * 7) % 10) * 10));
        break;
    case NUMBER:
        pbase::StoreF32(out, float(n % 1000));
        break;
    case MULTI:
        pbase::StoreU16(out, uint16_t((uint32_t(n) * 2654435761u >> 7) & 0xFFF));
        break;
    case DATE: {
        DATETIME_ANS d{};
        Scale_SetDate(&d, 1 + n % 28, 1 + n % 12, 2000 + n % 20);
        std::memcpy(out, d.b, 5);
        break;
    }
    case POOLED:
        pbase::StoreU16(out, uint16_t(1 + n % kPool));
        break;
    case LONGTEXT:
        break;
    }
}

// Writes the project file: the saved project with its empty answer section
// replaced by the generated one.
bool WriteProject(Bench& b, const std::string& saved) {
    std::vector<uint8_t> s;
    if (!pbase::ReadFileBytes(saved, s)) return false;
    const int32_t at = pbase::LoadI32(&s[3 + 304 + 4 * PROJ_POS_ANSWERS]);
    const int32_t end = pbase::LoadI32(&s[3 + 304 + 4 * PROJ_POS_END]);
    const size_t emptySize = 2 + 20 + 2 + 2 + 16 + 4;
    b.answersAt = at;

    std::vector<Field> fields = {{LONGTEXT, 0, 4, 0, 5},
                                 {LONGTEXT, 0, 13, 0, 4},
                                 {LONGTEXT, 0, 5, 0, 7},
                                 {LONGTEXT, 0, 14, 0, 4}};
    for (Kind k : b.questions) {
        const int width[] = {1, 2, 4, 2, 5, 2, 4};
        const int storage = k == POOLED     ? ANS_STORE_POOL_INDEX
                            : k == LONGTEXT ? ANS_STORE_LONG_TEXT
                                            : 0;
        const int kind[] = {SC_CHECKBOX, SC_RATING,  SC_NUMBERS, SC_CHECKBOX,
                            SC_DATETIME, SC_WRITTEN, SC_WRITTEN};
        fields.push_back({k, b.scaleOf[k], width[k], storage, kind[k]});
    }
    const int nf = int(fields.size()), q = int(b.questions.size());
    std::vector<uint8_t> pool;
    {
        std::vector<std::string> strings;
        for (int i = 0; i < kPool; ++i)
            strings.push_back("choice " + std::string(1, char('a' + i)));
        const int32_t table = 8 + 4 * kPool;
        int32_t used = table;
        for (auto& t : strings)
            used += int32_t(t.size()) + 1;
        pool.resize(size_t(used));
        pbase::StoreU16(&pool[0], kPool);
        pbase::StoreI32(&pool[4], used);
        int32_t o = table;
        for (int i = 0; i < kPool; ++i) {
            pbase::StoreI32(&pool[8 + 4 * size_t(i)], o);
            std::memcpy(&pool[size_t(o)], strings[size_t(i)].c_str(),
                        strings[size_t(i)].size() + 1);
            o += int32_t(strings[size_t(i)].size()) + 1;
        }
    }
    int64_t textBytes = 0;
    for (int n = 1; n <= kForms; ++n)
        textBytes += int64_t(LongText(n).size()) + 1;
    // Column offsets, in field order after the table.
    std::vector<int32_t> offs;
    int64_t cur = at + 2 + 20 + 2 + 2 * (q + 1) + 16 * (nf + 1);
    for (const Field& f : fields) {
        offs.push_back(int32_t(cur));
        cur += int64_t(f.width) * kForms;
        if (f.storage == ANS_STORE_POOL_INDEX) cur += int64_t(pool.size());
        if (f.storage == ANS_STORE_LONG_TEXT) cur += textBytes;
    }
    offs.push_back(int32_t(cur));

    Out o;
    if (!o.f.Open(b.path, pbase::OpenMode::CreateAlways)) return false;
    o.f.Write(s.data(), size_t(at));
    o.pos = at;
    o.U16(20);
    o.U32(0);
    o.U16(uint16_t(nf));
    o.U16(0);
    o.U32(kForms);
    o.U16(uint16_t(q));
    o.U16(0);
    o.U32(0);
    o.U16(uint16_t(2 * (q + 1)));
    o.U16(0);
    for (int k = 1; k <= q; ++k)
        o.U16(uint16_t(3 + k));
    for (int i = 0; i <= nf; ++i) {
        o.U32(0);
        o.U32(uint32_t(offs[size_t(i)]));
        o.U32(0);
        if (i == nf) {
            o.U32(0);
            break;
        }
        const Field& f = fields[size_t(i)];
        o.U16(uint16_t(i < 4 ? 0 : f.scale));
        o.U16(uint16_t(f.width | (f.storage << 5) | ((i < 4 ? i : 0) << 7) | (f.partKind << 9)));
    }
    for (int i = 0; i < nf; ++i) {
        const Field& f = fields[size_t(i)];
        uint8_t cell[16] = {};
        if (i < 4) {
            for (int n = 1; n <= kForms; ++n) {
                std::memset(cell, 0, sizeof cell);
                if (i == 0) pbase::StoreU32(cell, 0x10);
                if (i == 1) std::memcpy(cell, "bench", 5);
                if (i == 2) Cell(DATE, n, cell);
                if (i == 3) std::memcpy(cell, "c2d3-f4g5-h6j", 13);
                o.Put(cell, size_t(f.width));
            }
        } else if (f.storage == ANS_STORE_LONG_TEXT) {
            int64_t text = offs[size_t(i)] + 4LL * kForms;
            for (int n = 1; n <= kForms; ++n) {
                o.U32(uint32_t(text));
                text += int64_t(LongText(n).size()) + 1;
            }
            for (int n = 1; n <= kForms; ++n) {
                const std::string t = LongText(n);
                o.Put(t.c_str(), t.size() + 1);
            }
        } else {
            for (int n = 1; n <= kForms; ++n) {
                Cell(f.kind, n, cell);
                o.Put(cell, size_t(f.width));
            }
            if (f.storage == ANS_STORE_POOL_INDEX) o.Put(pool.data(), pool.size());
        }
    }
    const uint32_t sectionSum = o.sum;
    o.U32(sectionSum);
    o.Flush();
    const int64_t delta = o.pos - (at + int64_t(emptySize));
    o.f.Write(s.data() + at + emptySize, size_t(end - at - int32_t(emptySize)));
    // The header with the new end, and its checksum at the end.
    uint8_t hdr[2 + kProjHdrSize];
    std::memcpy(hdr, &s[1], sizeof hdr);
    pbase::StoreI32(hdr + 2 + 304 + 4 * PROJ_POS_END, int32_t(end + delta));
    uint32_t hsum = 0;
    for (uint8_t c : hdr)
        hsum += c;
    uint8_t tail[4];
    pbase::StoreU32(tail, hsum);
    o.f.Write(tail, 4);
    o.f.Seek(1);
    o.f.Write(hdr, sizeof hdr);
    o.f.Close();
    return true;
}

Bench& Project() {
    static Bench b;
    static bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        pui::EnsureApp();
        Proj_StartForFiles(b.mu, b.progress);
        Ans_InstallHooks();
        pbase::CreateDir(Folder(), true);
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        b.scaleOf = {AddScale(SC_CHECKBOX, 5, false, 0),   AddScale(SC_RATING, 0, false, 0),
                     AddScale(SC_NUMBERS, 0, false, 0),    AddScale(SC_CHECKBOX, 12, true, 0),
                     AddScale(SC_DATETIME, 0, false, 0),   AddScale(SC_WRITTEN, 0, false, 0x80),
                     AddScale(SC_WRITTEN, 0, false, 0x180)};
        for (const auto& m : kMix)
            for (int i = 0; i < m.count; ++i) {
                QST_RCD r;
                Qst_Init(&r);
                r.scale = int16_t(b.scaleOf[m.kind]);
                Qst_Add(Qst_ProjectStore(), &r, 0);
                b.questions.push_back(m.kind);
            }
        const std::string saved = Folder() + "/empty.zq5";
        b.path = Folder() + "/million.zq5";
        if (Proj_SaveAs(saved.c_str(), nullptr, 0, 0) != 1 || !WriteProject(b, saved)) return false;
        b.rssEmpty = RssAnonKb();
        RCD_FILE ctx{};
        PROJ_FILE_HDR hdr{};
        int outcome = 0, readOnly = 0;
        if (!Proj_ValidateOpen(b.path.c_str(), nullptr, &ctx, &outcome, &readOnly, &hdr) ||
            !Proj_OpenConvert(b.path.c_str(), nullptr, &ctx, outcome, readOnly, &hdr))
            return false;
        b.rssOpen = RssAnonKb();
        return Ans_GetFormCount() == kForms;
    }();
    if (!ready) std::fprintf(stderr, "the project could not be made\n");
    return b;
}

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

void BM_PlainRead(benchmark::State& state) {
    Bench& b = Project();
    std::vector<uint8_t> buf(64 * 1024);
    for (auto _ : state) {
        pbase::File f;
        f.Open(b.path, pbase::OpenMode::Read);
        while (f.Read(buf.data(), buf.size()) > 0)
            benchmark::DoNotOptimize(buf.data());
    }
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

void BM_FormSelUpdate(benchmark::State& state) {
    Project();
    FORM_SEL& s = Select();
    for (auto _ : state) {
        FormSel_Invalidate(&s);
        if (FormSel_Update(&s) != 0) state.SkipWithError("update failed");
    }
    state.counters["passing"] = double(s.formsPass);
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// The same condition tested by hand on the same mapped cells, into bits.
void BM_HandWrittenSelect(benchmark::State& state) {
    Bench& b = Project();
    const ANS_DB* db = Ans_ProjectDb();
    pbase::MappedFile m;
    m.Open(b.path);
    const uint8_t* base = m.Data();
    const int32_t head = Ans_GetFld(db, 0, 0)->colOffset;
    const int32_t box = Ans_GetFld(db, 3, 0)->colOffset;
    const int32_t rate = Ans_GetFld(db, 25, 0)->colOffset;
    const int32_t num = Ans_GetFld(db, 33, 0)->colOffset;
    std::vector<uint8_t> bits(size_t(kForms + 7) / 8);
    long passing = 0;
    for (auto _ : state) {
        std::fill(bits.begin(), bits.end(), 0);
        passing = 0;
        for (int n = 0; n < kForms; ++n) {
            if (pbase::LoadU32(base + head + 4LL * n) & FORM_STATUS_MASK) continue;
            const int c = base[box + n];
            const int16_t r = pbase::LoadI16(base + rate + 2LL * n);
            const uint32_t v = pbase::LoadU32(base + num + 4LL * n);
            const bool a = c == 1 || (c >= 3 && c <= 5);
            const bool rated = r != kScRatingEmpty && r / 10 > 2;
            if (a && (rated || v == 0x013E8EE5u)) {
                bits[size_t(n) / 8] = uint8_t(bits[size_t(n) / 8] | (1 << (n % 8)));
                ++passing;
            }
        }
        benchmark::DoNotOptimize(bits.data());
    }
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

// Writes the answer section into a scratch file: 0 or the writer's code.
int WriteSection(Bench& b) {
    const std::string out = Folder() + "/section.bin";
    MV_HFILE h = nullptr;
    if (b.mu.FileOpen(out.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 1) || !h) return 1;
    RCD_FILE rf{};
    Proj_RcdFileInitWrite(&rf, h, out.c_str());
    const int rc = Ans_WriteDb(Ans_ProjectDb(), &rf, 0);
    // Closed without the save's flush to disk, which the plain copy it is
    // measured against does not do either.
    Proj_RcdFileClose(&rf);
    return rc;
}

// The bytes of the old answer section, copied with a plain read/write loop.
void PlainCopy(Bench& b, int64_t bytes) {
    std::vector<uint8_t> buf(64 * 1024);
    pbase::File in, out;
    in.Open(b.path, pbase::OpenMode::Read);
    out.Open(Folder() + "/plain.bin", pbase::OpenMode::CreateAlways);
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
    Ans_InstallSdfHooks();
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
    for (auto _ : state)
        peak = std::max(peak, PeakRssAnonKb([&] {
                            if (WriteSection(b)) state.SkipWithError("save failed");
                        }));
    Ans_SdfClose(&f, 0);
    state.counters["forms"] = double(kForms + 1000);
    state.counters["peak_rss_anon_kb"] = double(peak);
    state.SetBytesProcessed(int64_t(state.iterations()) * SectionBytes());
}

void BM_PlainCopyOfTheSection(benchmark::State& state) {
    Bench& b = Project();
    const int64_t bytes = SectionBytes();
    for (auto _ : state)
        PlainCopy(b, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_SaveRewritingEveryCell(benchmark::State& state) {
    Bench& b = Project();
    QST_STORE* s = Qst_ProjectStore();
    for (int k = 1; k <= Qst_Count(s); ++k)
        Qst_Get(s, k)->flags |= QST_F_ANS_MISFIT;
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, PeakRssAnonKb([&] {
                            if (WriteSection(b)) state.SkipWithError("save failed");
                        }));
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
    for (auto _ : state) {
        Out o;
        o.f.Open(Folder() + "/cells.bin", pbase::OpenMode::CreateAlways);
        for (const auto& c : cols)
            for (int n = 0; n < kForms; ++n)
                o.Put(m.Data() + c.first + int64_t(c.second) * n, size_t(c.second));
        o.Flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms * Qst_Count(Qst_ProjectStore()));
}

BENCHMARK(BM_OpenAnswers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypedReads)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainCells)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ResidentAfterOpen)->Iterations(1);
BENCHMARK(BM_SaveAppending1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainCopyOfTheSection)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveRewritingEveryCell)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainCellCopy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ResidentAfterSelect)->Iterations(1);
BENCHMARK(BM_FormSelUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandWrittenSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
