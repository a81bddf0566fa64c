// Pastes arbitrary bytes as a banner's clipboard item into a project that
// holds questions, a rescale, groups, a form select and a banner to be
// matched: every input must end in a result (a banner, 0, -1 or -2), never a
// crash or an out-of-bounds read, and malformed data adds nothing.
//
// Input: byte 0 chooses the paste mode (1 to 3), the rest is the item.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/appglob.h"
#include "app/objkind.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "answers/formsel.h"
#include "report/banner.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_mgr.h"
#include "tests/fuzz/quiet_seam.h"
#include "util/vellcore.h"

namespace {

MORVELL_UTIL gUtil;
QuietSeam gSeam;
uint32_t gFull = 0;
pui::Dialog* gOwner = nullptr;
constexpr int kKept = 64;

// File New, then two questions on a rating scale, a written-answers
// rescale and two groups, the second using the first.
bool Fill() {
    if (Proj_Reset(Proj_Get(), 0)) return false;
    LANG_TABLE* t = Lang_ProjectTable();
    if (!t) return false;
    t->pastedCount = 1;
    t->pasteMap[0] = 0;
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    SCALE_RCD sc;
    Scale_InitRecord(&sc, -1, 0);
    Scale_InitRecord(&sc, SC_RATING, 0);
    Scale_AppendRecord(scales, &sc);
    for (int i = 0; i < 2; ++i) {
        QST_RCD q;
        Qst_Init(&q);
        q.scale = scales->count;
        Qst_Insert(Qst_ProjectStore(), &q, 0, 1);
    }
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_WRITTEN;
    Rescale_Insert(Rescale_ProjectList(), &r, 0, 1);
    for (int g = 1; g <= 2; ++g) {
        QGROUP grp;
        QGroup_Init(&grp);
        grp.options = uint32_t(g == 1 ? QG_KIND_SCALES : QG_KIND_POINTS);
        grp.itemCount = 1;
        void* items = nullptr;
        gUtil.ShoAlloc(&items, int32_t(sizeof(QGROUP_ITEM)));
        grp.items = static_cast<QGROUP_ITEM*>(items);
        QGroupItem_Init(grp.items);
        grp.items[0].item = ITEM_REF(g == 1 ? 1 : (1 | ITEM_REF_QGROUP));
        grp.items[0].rescale = int16_t(g == 1 ? 1 : 0);
        QGroup_Insert(QGroup_ProjectList(), &grp, 0, 1);
    }
    FORM_SEL s;
    FormSel_InitRecord(&s);
    FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    BANNER* b = nullptr;
    Banner_Resize(&b, 2);
    b->flags = 2;
    b->items[0].flags = BANNER_KIND_2D;
    b->items[0].part1 = 1;
    b->items[0].rescale1 = 1;
    b->items[1].flags = BANNER_KIND_3D;
    b->items[1].part1 = ITEM_REF(1 | ITEM_REF_QGROUP);
    b->items[1].part2 = 2;
    b->items[1].formSel = 1;
    BannerList_Insert(BannerList_ProjectList(), &b, 0);
    return gUtil.ErrStat_HowMany() == 0;
}

bool Start() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    pui::SetSeam(&gSeam);
    if (gUtil.InitInstance(nullptr, nullptr, nullptr, "Zentriq") != 1) return false;
    Proj_Init(Proj_Get(), &gUtil);
    gFull = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
    App_GetStart()->clipFormatFull = uint16_t(gFull);
    const OBJ_COUNT_HOOKS hooks{Rpt_ManagerCount, nullptr};
    App_SetObjCountHooks(&hooks);
    std::string err;
    if (!pui::AddResourceText("dialog 9954 \"Owner\" 300 200 { }", "fuzz", &err)) return false;
    gOwner = new pui::Dialog(9954);
    return gOwner->Create() && Fill();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Start();
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    if (size < 1) return 0;
    const int mode = 1 + data[0] % 3;
    // The item in a block of its own, so that a read past it is caught.
    uint8_t* item = static_cast<uint8_t*>(std::malloc(size - 1 + 1));
    std::memcpy(item, data + 1, size - 1);
    const uint8_t* p = item;
    const int groups = QGroup_ProjectList()->count;
    const int banners = BannerList_ProjectList()->count;
    const int r =
        Banner_FromClip(BannerList_ProjectList(), gFull, &p, item + size - 1, 0, mode, gOwner);
    if (p < item || p > item + size - 1) __builtin_trap();
    if (r == -2 && (p != item || QGroup_ProjectList()->count != groups ||
                    BannerList_ProjectList()->count != banners))
        __builtin_trap();
    std::free(item);
    gUtil.ErrStat_Clear(3);
    // Pastes add banners, groups, rescales and scales: start again before
    // they pile up.
    if ((QGroup_ProjectList()->count > kKept || BannerList_ProjectList()->count > kKept) &&
        !Fill())
        __builtin_trap();
    gUtil.ErrStat_Clear(3);
    return 0;
}
