// Saving and opening again as the user does (File Save As, File New, File
// Open) in the program the fixture started, and what two saves of the same
// project share.
#pragma once

#include "app_fixture.h"

#include "platform/base/codec.h"
#include "platform/ui/system.h"
#include "util/morvell_util.h"

#include "project/projfile_hdr.h"
#include "project/projhist.h"

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

struct AppReopenTest : AppFrameTest {
    static constexpr int kCmdFileNew = 57600;
    static constexpr int kCmdFileOpen = 32947;
    static constexpr int kCmdFileSaveAs = 32946;
    static constexpr int kCmdFileClose = 57602;

    void SaveAs(const std::string& path) {
        script.SaveFile(path);
        ASSERT_TRUE(Frame()->RunCommand(kCmdFileSaveAs));
        ASSERT_TRUE(pbase::FileExists(path));
    }
    // File New, then File Open of the file; false when it did not open.
    bool Reopen(const std::string& path) {
        Frame()->RunCommand(kCmdFileNew);
        script.OpenFile(path);
        Frame()->RunCommand(kCmdFileOpen);
        return app->Document()->GetPathName() == path;
    }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::vector<uint8_t> b;
        pbase::ReadFileBytes(path, b);
        return b;
    }
    // The bytes of a project file with the history section cleared: it
    // records the times of every save. The section runs from the end of the
    // answers section (the closing field's column position, then the
    // checksum) to the end position of the header's table.
    static std::vector<uint8_t> UpToHistory(std::vector<uint8_t> b) {
        constexpr size_t kTable = 1 + 2 + 304;
        if (b.size() < kTable + 4 * PROJ_POS_COUNT) return b;
        const size_t end = size_t(pbase::LoadI32(&b[kTable + 4 * PROJ_POS_END]));
        const size_t at = AnswersEnd(b, size_t(pbase::LoadI32(&b[kTable + 4 * PROJ_POS_ANSWERS])));
        if (at && end <= b.size() && end > at)
            std::fill(b.begin() + long(at), b.begin() + long(end), uint8_t(0));
        return b;
    }
    // Where the answers section at a ends (0 when it does not hold what its
    // counts say): its header record, the slot index, the field table whose
    // closing field names the position after the columns, then the checksum.
    static size_t AnswersEnd(const std::vector<uint8_t>& b, size_t a) {
        if (a + 22 + 2 > b.size() || pbase::LoadI16(&b[a]) != 20) return 0;
        const int fields = pbase::LoadI16(&b[a + 2 + 4]), slots = pbase::LoadI16(&b[a + 2 + 12]);
        if (fields < 0 || slots < 0) return 0;
        const size_t closing = a + 22 + 2 + 2 * size_t(slots + 1) + 16 * size_t(fields);
        if (closing + 16 > b.size()) return 0;
        const int32_t columnsEnd = pbase::LoadI32(&b[closing + 4]);
        if (columnsEnd <= 0 || size_t(columnsEnd) + 4 > b.size()) return 0;
        return size_t(columnsEnd) + 4;
    }
    // The answers section as it reads wherever it stands in the file: its
    // columns and texts are named by file positions, which move with the
    // length of the sections before it. Each position becomes one from the
    // section's start, and the checksum (which sums the positions) zero.
    // (The part runs on over the history, which UpToHistory has cleared.)
    // A section that does not hold what its counts say stays as it is.
    static std::vector<uint8_t> AnswersWhereTheyStand(std::vector<uint8_t> a, size_t at) {
        auto i16 = [&](size_t o) { return pbase::LoadI16(&a[o]); };
        auto i32 = [&](size_t o) { return pbase::LoadI32(&a[o]); };
        if (a.size() < 22 + 2 + 4 || i16(0) != 20) return a;
        const int fields = i16(2 + 4), forms = i32(2 + 8), slots = i16(2 + 12);
        const size_t index = 22, table = index + 2 + 2 * size_t(std::max(slots + 1, 0));
        if (fields < 0 || forms < 0 || slots < 0 || i16(index) != 2 * (slots + 1) ||
            table + 16 * size_t(fields + 1) + 4 > a.size())
            return a;
        auto local = [&](size_t o) {
            const int32_t p = i32(o);
            if (p == 0) return true;
            if (size_t(p) < at || size_t(p) - at > a.size()) return false;
            pbase::StoreI32(&a[o], int32_t(size_t(p) - at));
            return true;
        };
        for (int f = 0; f <= fields; ++f) {
            const size_t d = table + 16 * size_t(f);
            const int32_t column = i32(d + 4);
            const int type = (pbase::LoadU16(&a[d + 14]) >> 5) & 3;
            if (!local(d + 4)) return a;
            // Long texts and multiple answers: a position per form.
            if (f < fields && (type == 1 || type == 3)) {
                const size_t c = size_t(column) - at;
                if (c + 4 * size_t(forms) > a.size()) return a;
                for (int n = 0; n < forms; ++n)
                    if (!local(c + 4 * size_t(n))) return a;
            }
        }
        // The checksum follows the columns (the history follows it).
        const size_t sum = size_t(i32(table + 16 * size_t(fields) + 4));
        if (sum + 4 <= a.size()) std::fill(a.begin() + long(sum), a.begin() + long(sum + 4), 0);
        return a;
    }
    // A save's parts that a save of the same project reproduces: the header
    // but for its position table, the body's sections one by one, with the
    // history cleared (UpToHistory) and the answers where they stand
    // (AnswersWhereTheyStand).
    static std::vector<std::vector<uint8_t>> Parts(const std::vector<uint8_t>& file) {
        const std::vector<uint8_t> b = UpToHistory(file);
        constexpr size_t kTable = 1 + 2 + 304;
        if (b.size() < kTable + 4 * PROJ_POS_COUNT) return {b};
        std::vector<size_t> at;
        for (int i = PROJ_POS_STYLES; i <= PROJ_POS_END; ++i) {
            const int32_t p = pbase::LoadI32(&b[kTable + 4 * size_t(i)]);
            if (i != PROJ_POS_ANSWERS_SEEK && p > 0 && size_t(p) <= b.size())
                at.push_back(size_t(p));
        }
        at.push_back(b.size());
        std::vector<std::vector<uint8_t>> parts;
        parts.emplace_back(b.begin(), b.begin() + long(kTable));
        const size_t first = at.empty() ? b.size() : at[0];
        parts.emplace_back(b.begin() + long(kTable + 4 * PROJ_POS_COUNT),
                           b.begin() + long(std::max(first, kTable + 4 * PROJ_POS_COUNT)));
        const size_t answers = size_t(pbase::LoadI32(&b[kTable + 4 * PROJ_POS_ANSWERS]));
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            if (at[i + 1] < at[i]) return {b};
            std::vector<uint8_t> part(b.begin() + long(at[i]), b.begin() + long(at[i + 1]));
            if (at[i] == answers) part = AnswersWhereTheyStand(part, at[i]);
            parts.push_back(part);
        }
        return parts;
    }
    // Whether two saves of a project give the same parts; else the first
    // part that differs (0 the header, 1 the build record and the maps, then
    // the sections in file order).
    static ::testing::AssertionResult SameUpToHistory(const std::vector<uint8_t>& a,
                                                      const std::vector<uint8_t>& b) {
        const auto x = Parts(a), y = Parts(b);
        size_t i = 0;
        while (i < x.size() && i < y.size() && x[i] == y[i])
            ++i;
        if (i == x.size() && i == y.size()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "sizes " << a.size() << " and " << b.size() << ", parts " << x.size() << " and "
               << y.size() << ", first differing part " << i;
    }

    // Shows document d as the user does (its window, painted); the error
    // codes that showing left, as source-code pairs.
    std::vector<std::string> Show(int d) {
        std::vector<std::string> errs;
        MORVELL_UTIL* u = App_GetUtil();
        Frame()->OpenDocWindow(d);
        pui::ProcessEvents();
        for (CChildFrame* f : DocFrames())
            f->Update();
        pui::ProcessEvents();
        for (int i = 0; i < u->ErrStat_HowMany(); ++i) {
            char t[32];
            std::snprintf(t, sizeof t, "doc %d: %04X-%04X", d, u->ErrStat_GetSrc(-i),
                          u->ErrStat_GetErr(-i));
            errs.push_back(t);
        }
        u->ErrStat_Clear(3);
        return errs;
    }
    std::vector<std::string> ShowAll() {
        std::vector<std::string> errs;
        for (int d = 1; d <= App_DocList()->count; ++d)
            for (const std::string& e : Show(d))
                errs.push_back(e);
        return errs;
    }

    pui::testing::Script script;
};
