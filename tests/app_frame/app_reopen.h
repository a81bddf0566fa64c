// Saving and opening again as the user does (File Save As, File New, File
// Open) in the program the fixture started, and what two saves of the same
// project share.
#pragma once

#include "app_fixture.h"
#include "../support/window_places.h"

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
    // records the times of every save. The section runs from its 56-byte
    // record, which the block of the created-as text follows, to the end
    // position of the header's table.
    static std::vector<uint8_t> UpToHistory(std::vector<uint8_t> b) {
        constexpr size_t kTable = 1 + 2 + 304;
        if (b.size() < kTable + 4 * PROJ_POS_COUNT) return b;
        const size_t end = size_t(pbase::LoadI32(&b[kTable + 4 * PROJ_POS_END]));
        const std::string created = kProjCreatedAsNew;
        const size_t at =
            size_t(std::search(b.begin(), b.end(), created.begin(), created.end()) - b.begin());
        const size_t record = 2 + 56 + 4;
        if (at < b.size() && at >= record && end <= b.size() && end > at)
            std::fill(b.begin() + long(at - record), b.begin() + long(end), uint8_t(0));
        return b;
    }
    // A save's parts that a save of the same project reproduces: the header
    // but for its position table, the body's sections one by one, with the
    // history cleared (UpToHistory) and the documents section without the
    // places of the document windows. Those are what the frame reports at
    // the save, and the window area lays a document window out afresh as it
    // opens it (a maximised window without a normal place comes back as a
    // restored one of 1 by 1 pixel, the others where the area puts them), so
    // their texts and lengths differ from one open to the next.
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
        const size_t docs = size_t(pbase::LoadI32(&b[kTable + 4 * PROJ_POS_DOCUMENTS]));
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            if (at[i + 1] < at[i]) return {b};
            std::vector<uint8_t> part(b.begin() + long(at[i]), b.begin() + long(at[i + 1]));
            if (at[i] == docs) part = WithoutPlacements(part);
            parts.push_back(part);
        }
        return parts;
    }
    // The index in Parts of the documents section.
    static size_t DocumentsPart(const std::vector<uint8_t>& b) {
        constexpr size_t kTable = 1 + 2 + 304;
        if (b.size() < kTable + 4 * PROJ_POS_COUNT) return 0;
        size_t n = 2;
        for (int i = PROJ_POS_STYLES; i < PROJ_POS_DOCUMENTS; ++i)
            n += i != PROJ_POS_ANSWERS_SEEK && pbase::LoadI32(&b[kTable + 4 * size_t(i)]) > 0;
        return n;
    }
    static std::vector<uint8_t> WithoutPlacements(const std::vector<uint8_t>& b) {
        return WithoutWindowPlaces(b);
    }
    // Whether two saves of a project give the same parts; else the first
    // part that differs (0 the header, 1 the build record and the maps, then
    // the sections in file order).
    // With documents false the comparison ends before the documents section
    // (the answers that follow hold file positions, which move with it).
    static ::testing::AssertionResult SameUpToHistory(const std::vector<uint8_t>& a,
                                                      const std::vector<uint8_t>& b,
                                                      bool documents = true) {
        const auto x = Parts(a), y = Parts(b);
        // The documents section's checksum covers the places too: it may
        // differ, the 4 bytes of one word at most.
        auto same = [](const std::vector<uint8_t>& p, const std::vector<uint8_t>& q, bool docs) {
            if (p == q) return true;
            if (!docs || p.size() != q.size()) return false;
            size_t from = p.size(), to = 0;
            for (size_t k = 0; k < p.size(); ++k)
                if (p[k] != q[k]) from = std::min(from, k), to = k;
            return to < from + 4;
        };
        size_t i = 0;
        while (i < x.size() && i < y.size() && same(x[i], y[i], i == DocumentsPart(a)))
            ++i;
        if ((i == x.size() && i == y.size()) || (!documents && i >= DocumentsPart(a)))
            return ::testing::AssertionSuccess();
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
