// Pastes arbitrary bytes as a banner's clipboard item into a project that
// holds questions, a rescale, groups, a form select and a banner to be
// matched: every input must end in a result (a banner, 0, -1 or -2), never a
// crash or an out-of-bounds read, and malformed data adds nothing.
//
// Input: byte 0 chooses the paste mode (1 to 3), the rest is the item.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/banner.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "tests/fuzz/report_start.h"

namespace {

uint32_t gFull = 0;
pui::Dialog* gOwner = nullptr;
constexpr int kKept = 64;

// File New, then two questions on a rating scale, a rescale, a group of
// the first question, a form select and a banner of a 2D and a 3D item.
bool Fill() {
    if (!FuzzNewProject()) return false;
    FuzzAddRatingQuestions(2);
    FuzzAddWrittenRescale();
    FuzzAddGroup(QG_KIND_SCALES, 1, 0);
    FuzzAddSelect();
    BANNER* b = nullptr;
    Banner_Resize(&b, 2);
    b->flags = 2;
    b->sortOn = 1;
    b->items[0].flags = BANNER_KIND_2D;
    b->items[0].part1 = 1;
    b->items[0].rescale1 = 1;
    b->items[1].flags = BANNER_KIND_3D;
    b->items[1].part1 = ITEM_REF(1 | ITEM_REF_QGROUP);
    b->items[1].part2 = 2;
    b->items[1].formSel = 1;
    BannerList_Insert(BannerList_ProjectList(), &b, 0);
    return FuzzUtil().ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = FuzzReportStart(9956, Fill, &gOwner, &gFull);
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    if (size < 1) return 0;
    MORVELL_UTIL& u = FuzzUtil();
    const int mode = 1 + data[0] % 3;
    // The item in a block of its own, so that a read past it is caught.
    uint8_t* item = static_cast<uint8_t*>(std::malloc(size - 1 + 1));
    std::memcpy(item, data + 1, size - 1);
    const uint8_t* p = item;
    const int groups = QGroup_ProjectList()->count;
    const int selects = FormSel_ProjectList()->count;
    const int banners = BannerList_ProjectList()->count;
    const int r =
        Banner_FromClip(BannerList_ProjectList(), gFull, &p, item + size - 1, 0, mode, gOwner);
    if (p < item || p > item + size - 1) __builtin_trap();
    if (r == -2 &&
        (p != item || QGroup_ProjectList()->count != groups ||
         FormSel_ProjectList()->count != selects || BannerList_ProjectList()->count != banners))
        __builtin_trap();
    // A pasted banner answers every text and label run.
    if (const BANNER* b = BannerList_Get(BannerList_ProjectList(), r > 0 ? r : 0)) {
        for (int k = 1; k <= Banner_Count(b); ++k) {
            int first = 0, last = 0;
            Banner_GetXtabText(b, k, 1);
            Banner_GetOuterText(b, k, 1);
            Banner_GetFilterLabel(b, k, &first, &last, 0, nullptr, nullptr);
            for (int level = 1; level <= 4; ++level)
                Banner_GetHeaderLabel(b, level, k, &first, &last);
        }
    }
    std::free(item);
    u.ErrStat_Clear(3);
    // Pastes add banners, groups, rescales and scales: start again before
    // they pile up.
    if ((QGroup_ProjectList()->count > kKept || BannerList_ProjectList()->count > kKept) && !Fill())
        __builtin_trap();
    u.ErrStat_Clear(3);
    return 0;
}
