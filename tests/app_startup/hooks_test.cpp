// The hook tables as the program's own start-up leaves them: every member
// whose real operation is part of the program holds it, not the module's
// stand-in default.
#include "../app_frame/app_fixture.h"
#include "project/doc.h"
#include "project/docformat.h"
#include "project/docops.h"
#include "project/projfile.h"
#include "project/sdfile.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "render/tree_hooks.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_prophooks.h"
#include "tiles/tile_refs.h"
#include "tiles/tile_select.h"
#include "tiles/tile_paste.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"
#include "webgen/web_page.h"

#include <cstddef>
#include <cstdio>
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

// The members listed with a table wait for parts of the program that are
// not built yet; each goes from its list when its part is installed.
#define AT(T, m) offsetof(T, m)

TEST_F(StartupHooksTest, EveryTableStartUpFillsHoldsTheRealOperations) {
    EXPECT_NE(Clip_FullFormat(), 0u);

    // The view registry is not built.
    ExpectInstalled("PROJ_HOOKS", Proj_Hooks(), Proj_SetHooks, Proj_Hooks,
                    {AT(PROJ_HOOKS, resetViewRegistry)});
    ExpectInstalled("PROJFILE_HOOKS", ProjFile_Hooks(), ProjFile_SetHooks, ProjFile_Hooks);
    // The tile lists of the documents, the early forms of 2.0 projects
    // included.
    ExpectInstalled("DOC_FORMAT_HOOKS", DocFmt_Hooks(), DocFmt_SetHooks, DocFmt_Hooks);
    ExpectInstalled("SDF_WRITE_HOOKS", Sdf_WriteHooks(), Sdf_SetWriteHooks, Sdf_WriteHooks);
    ExpectInstalled("TILE_PROP_HOOKS", Tile_PropHooks(), Tile_SetPropHooks, Tile_PropHooks);
    ExpectInstalled("TILE_CLIP_HOOKS", Tile_ClipHooks(), Tile_SetClipHooks, Tile_ClipHooks);
    ExpectInstalled("TILE_PASTE_HOOKS", Tile_PasteHooks(), Tile_SetPasteHooks, Tile_PasteHooks);
    ExpectInstalled("TILE_LAYOUT_HOOKS", *Tile_LayoutHooks(), Tile_SetLayoutHooks,
                    Deref<TILE_LAYOUT_HOOKS, Tile_LayoutHooks>);
    // The object tree after a formatting run and before a paint.
    ExpectInstalled("FMT_TREE_HOOKS", Fmt_TreeHooks(), Fmt_SetTreeHooks, Fmt_TreeHooks);
    // Where else an imported grid goes.
    EXPECT_NE(Qst_EditHooks().askInsertRules, nullptr);
}

// A holder without its utility object ends the program with the warning box
// on screen, not only a line on standard error.
class BoxOnStandardError : public Script {
public:
    int MessageBox(pui::Wnd* owner, const pui::Request& r, uint32_t style) override {
        std::fprintf(stderr, "box[%s|%s|%d]", r.caption.c_str(), r.text.substr(0, 38).c_str(),
                     r.icon);
        return Script::MessageBox(owner, r, style);
    }
};

TEST_F(StartupHooksTest, TheFatalExitShowsItsBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BoxOnStandardError s;
            s.MsgBox(pui::kIdOk);
            MORVELL_UTIL::FatalExit();
        },
        ::testing::ExitedWithCode(0),
        "box\\[Application Exit\\|Internal error -- missing utility link\\|48\\]");
}

} // namespace
