// Reads arbitrary bytes as a figure's group set: its stored form (both
// layouts, by the file's revision) and its clipboard form pasted into a
// project with groups, a rescale and a form select to be matched. Every
// input must end in a result, never a crash, an out-of-bounds read or a set
// whose counts run past its entries.
//
// Input: byte 0 bit 0 chooses the clipboard (1) or the file (0), bit 1 a
// file of revision 2900 (the older layout) or 5001; the rest is the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "answers/formsel.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/fig_items.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_mgr.h"
#include "tests/fuzz/report_start.h"
#include "tiles/txsty.h"
#include "util/vellcore.h"

namespace {

MORVELL_UTIL& gUtil = FuzzUtil();
uint32_t gFull = 0;
pui::Dialog* gOwner = nullptr;
constexpr int kGroupsKept = 64;

// Blocks and bytes over the input, as the record files give them: a block
// is a 32-bit length (revisions up to 2917: a 16-bit word count) and bytes.
class BytesIO : public TILE_RCDIO {
public:
    BytesIO(int rev, const uint8_t* p, const uint8_t* end) : rev_(rev), p_(p), end_(end) {}
    int Revision() const override { return rev_; }
    int ReadSized(void*, int* len, int, uint32_t*) override { return *len = 0, 5; }
    int WriteSized(const void*, int, uint32_t*) override { return 7; }
    int ReadBlock(void** holder, uint32_t*) override {
        int32_t n = 0;
        if (rev_ > 2917) {
            if (end_ - p_ < 4) return 5;
            n = pbase::LoadI32(p_);
            p_ += 4;
            if (n < 0) return 3;
        } else {
            if (end_ - p_ < 2) return 5;
            n = (pbase::LoadU16(p_) & 0x3FFF) * 2;
            p_ += 2;
        }
        if (n == 0) return gUtil.ShoFree(holder), 0;
        if (end_ - p_ < n) return 5;
        if (!gUtil.ShoReSize(holder, n)) return 13;
        std::memcpy(*holder, p_, size_t(n));
        p_ += n;
        return 0;
    }
    int WriteBlock(const void*, uint32_t*) override { return 7; }
    int ReadBytes(void* buf, int n, uint32_t*) override {
        if (end_ - p_ < n) return 5;
        std::memcpy(buf, p_, size_t(n));
        p_ += n;
        return 0;
    }
    int WriteBytes(const void*, int, uint32_t*) override { return 7; }
    int ReadCS(uint32_t) override { return 0; }
    int WriteCS(uint32_t) override { return 7; }

private:
    int rev_;
    const uint8_t* p_;
    const uint8_t* end_;
};

// File New, then a question on a rating scale, a rescale of its scale, two
// groups on it and a form select.
bool Fill() {
    if (!FuzzNewProject()) return false;
    FuzzAddRatingQuestions(1);
    FuzzAddWrittenRescale();
    FuzzAddGroup(QG_KIND_SCALES, 1, 0);
    FuzzAddGroup(QG_KIND_POINTS, 1, 0);
    FuzzAddSelect();
    return gUtil.ErrStat_HowMany() == 0;
}

// A set handed out must keep to its entries and carry sound labels.
void Check(const FIG_GROUPS* g) {
    if (!g) return;
    if (FigGroups_Count(g) > kFigGroupsMax) __builtin_trap();
    char label[kFigGroupLabelMax + 1];
    for (int e = 1; e <= FigGroups_Count(g); ++e)
        Fig_GetGroupLabel(g, e, label);
    Fig_GroupsNeedCountDecimal(g, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = FuzzReportStart(9955, Fill, &gOwner, &gFull);
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    if (size < 1) return 0;
    // The data in a block of its own, so that a read past it is caught.
    const size_t n = size - 1;
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(n + 1));
    std::memcpy(bytes, data + 1, n);
    FIG_GROUPS* set = nullptr;
    if (data[0] & 1) {
        const uint8_t* p = bytes;
        const FIG_PASTE_CTX ctx{bytes + n, nullptr, gOwner};
        Fig_GroupsFromClip(&p, &set, &ctx);
        if (p < bytes || p > bytes + n) __builtin_trap();
    } else {
        BytesIO io((data[0] & 2) ? 2900 : 5001, bytes, bytes + n);
        uint32_t cs = 0;
        Fig_ReadGroups(&io, &set, &cs);
    }
    Check(set);
    gUtil.ErrStat_Clear(3);
    Fig_FreeGroups(&set);
    std::free(bytes);
    gUtil.ErrStat_Clear(3);
    // Pastes add groups, rescales and selects: start again before they pile up.
    if (QGroup_ProjectList()->count > kGroupsKept && !Fill()) __builtin_trap();
    gUtil.ErrStat_Clear(3);
    return 0;
}
