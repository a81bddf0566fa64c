// The hook tables as the program's own start-up leaves them: every member
// whose real operation is part of the program holds it, not the module's
// stand-in default.
#include "../app_frame/app_fixture.h"
#include "project/docformat.h"
#include "project/docops.h"
#include "project/projfile.h"
#include "project/sdfile.h"
#include "questionnaire/qst_store.h"
#include "render/scale_hooks.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_prophooks.h"
#include "tiles/tile_refs.h"
#include "tiles/tile_select.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"
#include "webgen/web_page.h"
#include "webgen/web_publish.h"
#include "webgen/web_qhooks.h"
#include "webgen/webgen_hooks.h"

#include <cstddef>
#include <cstring>
#include <set>
#include <string>

namespace {

using pui::testing::Script;

class StartupHooksTest : public AppFrameTest {
protected:
    void SetUp() override {
        AppFrameTest::SetUp();
        Script s;
        ASSERT_TRUE(Start());
    }

    // The offsets (in pointer-sized words) of the members of a table that
    // still equal the defaults its setter installs for a null table; the
    // installed table is put back afterwards. Members listed in waiting are
    // left out: their real operation is not part of the program yet.
    template <class T>
    void ExpectInstalled(const char* name, const T& installed, void (*set)(const T*),
                         const T& (*get)(), std::set<size_t> waiting = {}) {
        const T kept = installed;
        set(nullptr);
        const T defaults = get();
        set(&kept);
        static_assert(sizeof(T) % sizeof(void*) == 0, "a table of pointer-sized members");
        const auto* a = reinterpret_cast<const unsigned char*>(&kept);
        const auto* d = reinterpret_cast<const unsigned char*>(&defaults);
        for (size_t off = 0; off < sizeof(T); off += sizeof(void*)) {
            if (waiting.count(off)) continue;
            EXPECT_NE(std::memcmp(a + off, d + off, sizeof(void*)), 0)
                << name << ": the member at byte " << off << " holds its default";
        }
        EXPECT_EQ(std::memcmp(&get(), &kept, sizeof(T)), 0) << name << " put back";
    }
};

// Adapts the tables whose getter answers a pointer.
template <class T, const T* (*Get)()> const T& Deref() {
    return *Get();
}

TEST_F(StartupHooksTest, EveryTableStartUpFillsHoldsTheRealOperations) {
    ExpectInstalled("TXSTY_HOOKS", TxSty_Hooks(), TxSty_SetHooks, TxSty_Hooks);
    EXPECT_EQ(TxSty_Hooks().clipFmtFull, Clip_FullFormat());
    EXPECT_NE(Clip_FullFormat(), 0u);

    ExpectInstalled("PROJ_HOOKS", Proj_Hooks(), Proj_SetHooks, Proj_Hooks);
    ExpectInstalled("PROJFILE_HOOKS", ProjFile_Hooks(), ProjFile_SetHooks, ProjFile_Hooks);
    ExpectInstalled("DOC_FORMAT_HOOKS", DocFmt_Hooks(), DocFmt_SetHooks, DocFmt_Hooks);
    ExpectInstalled("DOC_MODEL_HOOKS", Doc_ModelHooks(), Doc_SetModelHooks, Doc_ModelHooks);
    ExpectInstalled("SDF_WRITE_HOOKS", Sdf_WriteHooks(), Sdf_SetWriteHooks, Sdf_WriteHooks);
    ExpectInstalled("QST_STORE_HOOKS", Qst_StoreHooks(), Qst_SetStoreHooks, Qst_StoreHooks);
    ExpectInstalled("SCALE_ANS_HOOKS", Scale_AnsHooks(), Scale_SetAnsHooks, Scale_AnsHooks);
    ExpectInstalled("FRAME_OP_HOOKS", MainFrame_OpHooks(), MainFrame_SetOpHooks, MainFrame_OpHooks);
    ExpectInstalled("TILE_PROP_HOOKS", Tile_PropHooks(), Tile_SetPropHooks, Tile_PropHooks);
    ExpectInstalled("TILE_CLIP_HOOKS", Tile_ClipHooks(), Tile_SetClipHooks, Tile_ClipHooks);
    ExpectInstalled("TILE_ITEM_HOOKS", *Tile_ItemHooks(), Tile_SetItemHooks,
                    Deref<TILE_ITEM_HOOKS, Tile_ItemHooks>);
    ExpectInstalled("TILE_LAYOUT_HOOKS", *Tile_LayoutHooks(), Tile_SetLayoutHooks,
                    Deref<TILE_LAYOUT_HOOKS, Tile_LayoutHooks>);
    ExpectInstalled("WEBGEN_HOOKS", Web_GenHooks(), Web_SetGenHooks, Web_GenHooks);
    ExpectInstalled("WEB_PAGE_HOOKS", Web_PageHooks(), Web_SetPageHooks, Web_PageHooks);
    ExpectInstalled("WEB_QST_HOOKS", Web_QstHooks(), Web_SetQstHooks, Web_QstHooks);
    ExpectInstalled("WEB_PUBLISH_HOOKS", Web_PublishHooks(), Web_SetPublishHooks, Web_PublishHooks);
}

} // namespace
