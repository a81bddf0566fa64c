// Feeds arbitrary bytes to the picture readers: the picture section of the
// current and the 4.0 revision, the graphics section of 2.0 files, and a
// picture item of the private clipboard format or a packed DIB. The first
// byte chooses the reader. Every input must end in a result code, never a
// crash or an out-of-bounds access.
#include <cstdint>
#include <cstring>
#include <vector>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "project/pic_file.h"
#include "project/project.h"
#include "render/pic_clip.h"
#include "tests/fuzz/bytes_io.h"
#include "tests/project_file/project_builder.h"
#include "tiles/tile_clip.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

constexpr uint32_t kFull = 0xC400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    static bool ready = [] {
        if (!Proj_StartForFiles(mu, progress)) return false;
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        App_GetStart()->clipFormatFull = uint16_t(kFull);
        return true;
    }();
    if (!ready || size < 1) return 0;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 5) {
    case 0:
    case 1: {
        BytesIO io(data[0] % 5 == 0 ? 5001 : 2917, body, n);
        PIC_LIST* l = nullptr;
        Pic_ReadList(io, &l, 0, "/nonexistent/fuzz.zq5");
        mu.ErrStat_Clear(3);
        Pic_FreeList(&l);
        break;
    }
    case 2: {
        BytesIO io(2900, body, n);
        GFX20_LIST* l = nullptr;
        Gfx20_ReadList(io, &l);
        mu.ErrStat_Clear(3);
        Gfx20_FreeList(&l);
        break;
    }
    default: {
        // A copy of exactly the input's size, so that a read past it shows.
        std::vector<uint8_t> item(body, body + n);
        const uint8_t* cursor = item.data();
        Pic_FromClip(Pic_ProjectList(), data[0] % 5 == 3 ? kFull : kClipFmtDib, &cursor,
                     item.data() + item.size(), 2);
        mu.ErrStat_Clear(3);
        // Pasted pictures are dropped again so that the list stays small.
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        mu.ErrStat_Clear(3);
        break;
    }
    }
    return 0;
}
