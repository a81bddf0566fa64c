// Pastes arbitrary bytes as a figure's clipboard record into a project that
// holds questions, a group, a form select and a banner to be matched: every
// input must end in a result (a figure, -1 or -2), never a crash or an
// out-of-bounds read, and a refused record leaves the cursor where it was
// and adds nothing, neither a figure nor what the record would bring along.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "report/banner.h"
#include "report/figure.h"
#include "report/qgroup.h"
#include "report_render/figclip.h"
#include "tests/fuzz/report_start.h"

namespace {

uint32_t gFull = 0;
pui::Dialog* gOwner = nullptr;
constexpr int kKept = 64;

// File New, then two rating questions, a group of the first, a form select
// and a banner crossing the group.
bool Fill() {
    if (!FuzzNewProject()) return false;
    FuzzAddRatingQuestions(2);
    FuzzAddGroup(QG_KIND_SCALES, 1, 0);
    FuzzAddSelect();
    BANNER* b = nullptr;
    Banner_Resize(&b, 1);
    b->flags = 1;
    b->sortOn = 1;
    b->items[0].flags = BANNER_KIND_2D;
    b->items[0].part1 = ITEM_REF(1 | ITEM_REF_QGROUP);
    b->items[0].formSel = 1;
    BannerList_Insert(BannerList_ProjectList(), &b, 0);
    return FuzzUtil().ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = FuzzReportStart(9957, Fill, &gOwner, &gFull);
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    MORVELL_UTIL& u = FuzzUtil();
    // The record in a block of its own, so that a read past it is caught.
    uint8_t* rec = static_cast<uint8_t*>(std::malloc(size + 1));
    if (size) std::memcpy(rec, data, size);
    const uint8_t* p = rec;
    FIG_LIST* figs = Fig_ProjectList();
    const int figures = figs->count;
    const int groups = QGroup_ProjectList()->count;
    const int selects = FormSel_ProjectList()->count;
    const int banners = BannerList_ProjectList()->count;
    const FIG_PASTE_CTX ctx{rec + size, nullptr, gOwner};
    char msg[80] = "";
    const int r = Fig_FromClip(figs, gFull, &p, &ctx, msg);
    if (p < rec || p > rec + size) __builtin_trap();
    if (r < 0 &&
        (p != rec || figs->count != figures || QGroup_ProjectList()->count != groups ||
         FormSel_ProjectList()->count != selects || BannerList_ProjectList()->count != banners))
        __builtin_trap();
    if (r > 0 && (r != figures + 1 || figs->count != figures + 1)) __builtin_trap();
    // A pasted figure answers its title and writes itself out again.
    if (r > 0) {
        Fig_GetTitle(Fig_Get(figs, r));
        const int n = Fig_SizeClip(figs, gFull, r);
        if (n > 0) {
            uint8_t* out = static_cast<uint8_t*>(std::malloc(size_t(n)));
            uint8_t* w = out;
            Fig_ToClip(figs, gFull, &w, r);
            if (!u.ErrStat_HowMany() && w != out + n) __builtin_trap();
            std::free(out);
        }
    }
    std::free(rec);
    u.ErrStat_Clear(3);
    // Pastes add figures, banners and groups: start again before they pile up.
    if ((figs->count > kKept || QGroup_ProjectList()->count > kKept ||
         BannerList_ProjectList()->count > kKept) &&
        !Fill())
        __builtin_trap();
    u.ErrStat_Clear(3);
    return 0;
}
