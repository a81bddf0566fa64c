// Feeds arbitrary bytes to the readers of the private clipboard items that
// tiles carry, in the program's state after its own start-up: a whole tile
// block pasted into the questionnaire, and one question, grid, scale or
// text-style item read on its own, or the text-style section of a file.
//
// Input: byte 0 chooses the reader, byte 1 the paste mode (1 to 3) or the
// section's revision, the rest is the block or item. Every input must end
// in a result (a paste, a refusal, a result code), never a crash or an
// out-of-bounds access; what a paste added is dropped again.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/dialog.h"
#include "questionnaire/qst_clip.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_clip.h"
#include "tests/editing_ops/edit_start.h"
#include "tests/fuzz/bytes_io.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_paste.h"
#include "tiles/txsty.h"

namespace {

DOCUMENT* Questionnaire() {
    return Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = EditOps_StartProgramState("zqclipfuzz");
    static std::unique_ptr<pui::Dialog> owner = [] {
        auto d = std::make_unique<pui::Dialog>(5001);
        d->Create();
        return d;
    }();
    if (!ready || size < 2) return 0;
    MORVELL_UTIL* u = App_GetUtil();
    DOCUMENT* doc = Questionnaire();
    if (!doc) return 0;
    const int mode = 1 + data[1] % 3;
    // A copy of exactly the item's size, so that a read past it shows.
    const std::vector<uint8_t> item(data + 2, data + size);
    const uint8_t* cursor = item.data();
    const uint8_t* end = item.data() + item.size();
    const uint32_t full = Clip_FullFormat();
    QST_STORE* store = Qst_ProjectStore();
    bool reset = true;
    switch (data[0] % 6) {
    case 0: {
        pui::ClipData clip;
        clip.Set(full, item);
        UNDO_STACK* undo = Undo_GetStack();
        Tile_PasteData(&clip, 1, 0, 0, 0, data[1] & 1, 0, owner.get());
        u->ErrStat_Clear(3);
        // The paste's own snapshot takes the project back.
        if (Undo_CanUndo(undo)) Undo_Undo(undo);
        reset = false;
        break;
    }
    case 1:
        Qst_PasteFromClip(store, full, &cursor, end, doc->body, 0, mode, owner.get());
        break;
    case 2:
        Grid_PasteFromClip(store, full, &cursor, end, doc, doc->body, mode, owner.get());
        break;
    case 3:
        Scale_FromClip(static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]), full, &cursor, end, 0,
                       mode, owner.get());
        break;
    case 4: {
        char msg[512] = {};
        TxSty_FromClip(static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]), full, &cursor, end, 0,
                       mode, msg);
        break;
    }
    default: {
        static const int revisions[] = {5001, 4000, 2985, 2917, 2901};
        BytesIO io(revisions[data[1] % 5], item.data(), item.size());
        TXSTY_LIST* list = nullptr;
        int oldTitles = 0;
        TxSty_ReadSection(io, &list, &oldTitles);
        u->ErrStat_Clear(3);
        TxSty_FreeList(&list);
        reset = false;
        break;
    }
    }
    u->ErrStat_Clear(3);
    if (reset) {
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        u->ErrStat_Clear(3);
    }
    return 0;
}
