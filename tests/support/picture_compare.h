// Comparing a painted page with a picture kept in tests/data/: the share of
// pixels that differ by more than a channel tolerance must stay at or below
// a limit. On a failure the painted picture and a picture of the differences
// (red where a pixel differs) are written to the test's working folder.
// ZQ_REGENERATE_GOLDEN=1 in the environment writes the kept picture instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "render/page_shot.h"

struct PICTURE_TOLERANCE {
    double share = 0.005; // of all pixels
    int channel = 64;     // per colour channel
};

// golden: the kept picture's path.
inline ::testing::AssertionResult
ComparePictureAt(const PAGE_PICTURE& got, const std::string& golden, PICTURE_TOLERANCE tol = {}) {
    const std::string name = golden.substr(golden.rfind('/') + 1);
    const char* regen = std::getenv("ZQ_REGENERATE_GOLDEN");
    if (regen && *regen == '1') {
        if (!Page_WritePng(got, golden))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "regenerated " << golden;
    }
    PAGE_PICTURE want;
    if (!Page_ReadPng(golden, &want))
        return ::testing::AssertionFailure() << "cannot read " << golden;
    const std::string base = name.substr(0, name.rfind('.'));
    if (want.width != got.width || want.height != got.height) {
        Page_WritePng(got, base + "-got.png");
        return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height
                                             << ", kept " << want.width << "x" << want.height;
    }
    PAGE_PICTURE diff = got;
    long differ = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) {
        const uint32_t a = got.pixels[i], b = want.pixels[i];
        int worst = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        const bool off = worst > tol.channel;
        differ += off;
        diff.pixels[i] = off ? 0xFF0000u : (0xE0E0E0u & ((a >> 1) & 0x7F7F7F)) | 0x808080u;
    }
    const double share = double(differ) / double(std::max<size_t>(1, got.pixels.size()));
    if (share <= tol.share) return ::testing::AssertionSuccess();
    Page_WritePng(got, base + "-got.png");
    Page_WritePng(diff, base + "-diff.png");
    return ::testing::AssertionFailure()
           << differ << " pixels (" << share * 100 << "%) differ; pictures written as " << base
           << "-got.png and " << base << "-diff.png";
}

// A picture kept in tests/data/.
inline ::testing::AssertionResult ComparePicture(const PAGE_PICTURE& got, const std::string& name,
                                                 PICTURE_TOLERANCE tol = {}) {
    return ComparePictureAt(got, std::string(ZQ_TEST_DATA) + "/" + name, tol);
}
