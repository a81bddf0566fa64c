// Saves made to fail at each of their file operations, through the file
// layer's fault injection: the operations of one save are counted first,
// then the save is run again failing at each of them in turn.
#pragma once

#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace save_faults {

using Bytes = std::vector<uint8_t>;
// Every file below a folder by its path inside it, with its bytes.
using Tree = std::map<std::string, Bytes>;

inline Tree Snapshot(const std::string& folder, const std::string& prefix = "") {
    Tree t;
    std::vector<pbase::DirEntry> entries;
    pbase::ListDir(folder, "*", entries);
    for (const pbase::DirEntry& e : entries) {
        const std::string path = pbase::PathJoin(folder, e.name);
        if (e.isDir) {
            Tree sub = Snapshot(path, prefix + e.name + "/");
            t.insert(sub.begin(), sub.end());
            t[prefix + e.name + "/"];
        } else {
            pbase::ReadFileBytes(path, t[prefix + e.name]);
        }
    }
    return t;
}

inline std::vector<std::string> Names(const Tree& t) {
    std::vector<std::string> v;
    for (const auto& e : t)
        v.push_back(e.first);
    return v;
}

// The failure points tried of a save of n operations: every one when there
// are few; else the first and the last kEnds and kSpread between, evenly.
constexpr size_t kEnds = 40, kSpread = 40;
inline std::vector<size_t> FailurePoints(size_t n) {
    std::vector<size_t> v;
    if (n <= 2 * kEnds + kSpread) {
        for (size_t k = 1; k <= n; ++k)
            v.push_back(k);
        return v;
    }
    for (size_t k = 1; k <= kEnds; ++k)
        v.push_back(k);
    const size_t from = kEnds + 1, to = n - kEnds; // the middle, both ends in
    for (size_t i = 0; i < kSpread; ++i)
        v.push_back(from + (to - from) * i / (kSpread - 1));
    for (size_t k = n - kEnds + 1; k <= n; ++k)
        v.push_back(k);
    return v;
}

// The errors a failed operation reports, in turn.
inline int ErrorAt(size_t k) {
    static const int kErrors[] = {ENOSPC, EIO, EACCES};
    return kErrors[k % 3];
}

// The operations of one run of save, counted.
inline std::vector<pbase::FileOp> CountOps(const std::function<void()>& save) {
    pbase::FileFaults_Count();
    save();
    pbase::FileFaults_Disarm();
    return pbase::FileFaults_Trace();
}

// A save run at each failure point. save(fail) runs it, expecting it to
// fail when fail is set (its script answering the error it shows then), and
// returns whether it reported success. A folder's sync after a finished
// rename is not the save's failure (the file is whole either way): the save
// goes on there. check(fail) tests what must hold after the run. Says how
// many points were tried, under the name what.
inline void AtEveryFailure(const char* what, const std::function<bool(bool fail)>& save,
                           const std::function<void(bool fail)>& check) {
    std::vector<pbase::FileOp> ops;
    ops = CountOps([&] { EXPECT_TRUE(save(false)) << "the counted save"; });
    EXPECT_GE(ops.size(), 2u);
    const std::vector<size_t> points = FailurePoints(ops.size());
    for (size_t k : points) {
        SCOPED_TRACE("failing operation " + std::to_string(k) + " of " +
                     std::to_string(ops.size()));
        const pbase::FileOp op = ops[k - 1];
        const bool fail = op != pbase::FileOp::SyncFolder;
        pbase::FileFaults_Arm(int64_t(k), ErrorAt(k));
        const bool ok = save(fail);
        pbase::FileFaults_Disarm();
        EXPECT_EQ(pbase::FileFaults_Failed(), op) << "the same operations in the same order";
        EXPECT_EQ(ok, !fail);
        check(fail);
        // Then the same save again, as the user tries again.
        EXPECT_TRUE(save(false)) << "the save after the failure";
        if (::testing::Test::HasFailure()) break;
    }
    std::printf("%s: %zu failure points of %zu operations\n", what, points.size(), ops.size());
}

} // namespace save_faults
