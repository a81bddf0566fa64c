// The 1,000,000-form project of the answer benches: 50 answers a form (20
// single checkboxes of 5 boxes, 10 ratings, 8 numbers, 5 multi-answer
// checkboxes of 12 boxes, 4 dates, 2 pooled and 1 long written answer) and
// a 51st question no form answers, its answer section generated from the
// layout into a saved project that is then opened, in a folder of the
// run's own.
//
// Questions 1 to 20 are the single checkboxes, 21 to 30 the ratings, 31 to
// 38 the numbers, 39 to 43 the multi-answer checkboxes, 44 to 47 the dates,
// 48 and 49 the pooled and 50 the long written answers; the single checkbox
// of form n answers n % 6 (0 none). Question 51, a single checkbox like
// them, has its column of empty cells (a question added after the forms
// came in, or one every form skipped).
#pragma once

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

#include "bench/common/bench_start.h"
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

namespace benchdb {

// ZQ_BENCH_FORMS makes a smaller project of the same mix, for profiling
// runs (callgrind); the figures are measured on the million.
inline int FormsToMake() {
    const char* v = std::getenv("ZQ_BENCH_FORMS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 1000000;
}
inline const int kForms = FormsToMake();
constexpr int kPool = 20; // strings of each pooled field

enum Kind { BOX, RATING, NUMBER, MULTI, DATE, POOLED, LONGTEXT, UNANSWERED };
constexpr struct {
    Kind kind;
    int count;
} kMix[] = {{BOX, 20}, {RATING, 10}, {NUMBER, 8},   {MULTI, 5},
            {DATE, 4}, {POOLED, 2},  {LONGTEXT, 1}, {UNANSWERED, 1}};

// The run's own folder (half a gigabyte of files), removed when the run ends.
struct RunFolder {
    std::string dir = "/tmp/zqansbench" + std::to_string(::getpid());
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

inline const std::string& Folder() {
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
inline long RssAnonKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    long kb = -1;
    char line[256];
    while (kb < 0 && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "RssAnon:", 8) == 0) kb = std::atol(line + 8);
    std::fclose(f);
    return kb;
}

inline int AddScale(int kind, int boxes, bool multi, uint32_t flags) {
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

inline std::string LongText(int n) {
    char t[32];
    std::snprintf(t, sizeof t, "answer %07d", n);
    return t;
}

// The cell of form n of a fixed or pooled-index field.
inline void Cell(Kind k, int n, uint8_t* out) {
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
    case UNANSWERED:
        out[0] = 0;
        break;
    }
}

// Writes the project file: the saved project with its empty answer section
// replaced by the generated one.
inline bool WriteProject(Bench& b, const std::string& saved) {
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
        const int width[] = {1, 2, 4, 2, 5, 2, 4, 1};
        const int storage = k == POOLED     ? ANS_STORE_POOL_INDEX
                            : k == LONGTEXT ? ANS_STORE_LONG_TEXT
                                            : 0;
        const int kind[] = {SC_CHECKBOX, SC_RATING,  SC_NUMBERS, SC_CHECKBOX,
                            SC_DATETIME, SC_WRITTEN, SC_WRITTEN, SC_CHECKBOX};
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

// Opens the project file as File Open does (Proj_ValidateOpen, then
// Proj_OpenConvert); false when it failed or the forms are not all there.
inline bool OpenProject(const std::string& path) {
    return Bench_OpenProject(path) && Ans_GetFormCount() == kForms;
}

inline Bench& Project() {
    static Bench b;
    static bool ready = [] {
        Bench_StartProgram(b.mu, b.progress);
        pbase::CreateDir(Folder(), true);
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        b.scaleOf = {AddScale(SC_CHECKBOX, 5, false, 0),   AddScale(SC_RATING, 0, false, 0),
                     AddScale(SC_NUMBERS, 0, false, 0),    AddScale(SC_CHECKBOX, 12, true, 0),
                     AddScale(SC_DATETIME, 0, false, 0),   AddScale(SC_WRITTEN, 0, false, 0x80),
                     AddScale(SC_WRITTEN, 0, false, 0x180)};
        b.scaleOf.push_back(b.scaleOf[BOX]);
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
        if (!OpenProject(b.path)) return false;
        b.rssOpen = RssAnonKb();
        return true;
    }();
    if (!ready) std::fprintf(stderr, "the project could not be made\n");
    return b;
}

} // namespace benchdb
