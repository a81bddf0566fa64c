// Feeds arbitrary bytes to the object tree's paste and move readers: the
// first two bytes give the length of the full block, the rest is the local
// block, whose header is stamped as this program's so that the move reads
// it. Every input must end in a refusal or a whole paste or move, never a
// crash or an out-of-bounds access; each change is undone again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "appstate/objkind.h"
#include "editing/edit_paste.h"
#include "tests/editing_ops/edit_start.h"
#include "tiles/tile_clip.h"

namespace {

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = EditOps_StartProgramState("zqeditfuzz");
    static std::unique_ptr<pui::Dialog> owner = [] {
        auto d = std::make_unique<pui::Dialog>(5001);
        d->Create();
        return d;
    }();
    if (!ready || size < 2) return 0;
    const size_t fullSize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    std::vector<uint8_t> full(data + 2, data + 2 + fullSize);
    std::vector<uint8_t> local(data + 2 + fullSize, data + size);
    if (local.size() >= size_t(kClipHeaderSize)) {
        CLIP_HEADER own;
        Clip_InitHeader(&own, 0, 1, 0, kClipTreeDoc, 0);
        uint8_t stamp[kClipHeaderSize];
        Clip_EncodeHeader(own, stamp);
        std::copy(stamp, stamp + 12, local.begin());
    }
    pui::ClipData clip;
    clip.Set(Clip_FullFormat(), full);
    if (!local.empty()) clip.Set(Clip_LocalFormat(), local);
    // Before scale 10, or at the end of the text styles.
    const uint32_t entry = full.size() > 12 && full[12] == OBJ_TXSTY
                               ? ObjTree_MakeItemData(OBJ_TXSTY, 13)
                               : ObjTree_MakeItemData(OBJ_SCALE, 10);
    UNDO_STACK* undo = Undo_GetStack();
    Docs()->activeDoc = -4;
    if (Edit_DoPasteDrop(Docs(), &clip, &entry, 7, 0, owner.get()) > 0 && Undo_CanUndo(undo))
        Undo_Undo(undo);
    App_GetUtil()->ErrStat_Clear(3);
    Docs()->activeDoc = -4;
    if (Edit_TreeMove(Docs(), &clip, &entry, owner.get()) > 0 && Undo_CanUndo(undo))
        Undo_Undo(undo);
    App_GetUtil()->ErrStat_Clear(3);
    return 0;
}
