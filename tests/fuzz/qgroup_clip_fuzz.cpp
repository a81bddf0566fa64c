// Pastes arbitrary bytes as a question group's clipboard item into a
// project that holds questions, a rescale and groups to be matched: every
// input must end in a result (a group, 0, -1 or -2), never a crash, an
// out-of-bounds read or a runaway nesting.
//
// Input: byte 0 chooses the paste mode (1 to 3), the rest is the item.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_mgr.h"
#include "tests/fuzz/report_start.h"
#include "util/vellcore.h"

namespace {

MORVELL_UTIL& gUtil = FuzzUtil();
uint32_t gFull = 0;
pui::Dialog* gOwner = nullptr;
constexpr int kGroupsKept = 64;

// File New, then two questions on a rating scale, a written-answers
// rescale and two groups, the second using the first.
bool Fill() {
    if (!FuzzNewProject()) return false;
    FuzzAddRatingQuestions(2);
    FuzzAddWrittenRescale();
    FuzzAddGroup(QG_KIND_SCALES, 1, 1);
    FuzzAddGroup(QG_KIND_POINTS, ITEM_REF(1 | ITEM_REF_QGROUP), 0);
    return gUtil.ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = FuzzReportStart(9954, Fill, &gOwner, &gFull);
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    if (size < 1) return 0;
    const int mode = 1 + data[0] % 3;
    // The item in a block of its own, so that a read past it is caught.
    uint8_t* item = static_cast<uint8_t*>(std::malloc(size - 1 + 1));
    std::memcpy(item, data + 1, size - 1);
    const uint8_t* p = item;
    QGroup_FromClip(QGroup_ProjectList(), gFull, &p, item + size - 1, 0, mode, gOwner);
    if (p < item || p > item + size - 1) __builtin_trap();
    std::free(item);
    gUtil.ErrStat_Clear(3);
    // Pastes add groups, rescales and scales: start again before they pile up.
    if (QGroup_ProjectList()->count > kGroupsKept && !Fill()) __builtin_trap();
    gUtil.ErrStat_Clear(3);
    return 0;
}
