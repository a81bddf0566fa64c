// Keeps an input a test built as a seed of a fuzz target: written to
// <build>/fuzz_seeds/<target>/<name> when the test's build names that folder
// (ZQ_FUZZ_SEEDS), which tools/fuzz starts the target from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/files.h"

inline void FuzzSeed_Keep(const char* target, const std::string& name,
                          const std::vector<uint8_t>& bytes) {
#ifdef ZQ_FUZZ_SEEDS
    const std::string folder = std::string(ZQ_FUZZ_SEEDS) + "/" + target;
    pbase::CreateDir(ZQ_FUZZ_SEEDS);
    pbase::CreateDir(folder);
    pbase::WriteFileAtomic(folder + "/" + name, bytes.data(), bytes.size());
#else
    (void)target;
    (void)name;
    (void)bytes;
#endif
}

// The input of a target whose leading bytes choose its reader: those bytes,
// then the item.
inline std::vector<uint8_t> FuzzSeed_With(std::vector<uint8_t> lead,
                                          const std::vector<uint8_t>& item) {
    lead.insert(lead.end(), item.begin(), item.end());
    return lead;
}
