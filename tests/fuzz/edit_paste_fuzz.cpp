// Feeds arbitrary bytes to the object tree's paste and move readers: the
// first two bytes give the length of the full block, the rest is the local
// block, whose header is stamped as this program's so that the move reads
// it. Every input must end in a refusal or a whole paste or move, never a
// crash or an out-of-bounds access; each change is undone again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/appglob.h"
#include "app/objkind.h"
#include "app/startup_hooks.h"
#include "editing/edit_paste.h"
#include "platform/base/files.h"
#include "platform/ui/ui.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/undo.h"
#include "tiles/tile_clip.h"

namespace {

// Answers every message box with its first button and cancels the rest.
class QuietSeam : public pui::Seam {
public:
    int RunModal(pui::TopWnd&, const pui::Request&) override { return pui::kIdCancel; }
    int MessageBox(pui::Wnd*, const pui::Request& r, uint32_t) override {
        return r.buttons.empty() ? pui::kIdOk : r.buttons[0];
    }
    bool FileDialog(pui::Wnd*, const pui::Request&, pui::FileDialogArgs&) override { return false; }
    bool FolderDialog(pui::Wnd*, const pui::Request&, std::string&) override { return false; }
    bool ColourDialog(pui::Wnd*, const pui::Request&, pui::Colour&) override { return false; }
    bool FontDialog(pui::Wnd*, const pui::Request&, pui::FontChoice&) override { return false; }
    bool PrintDialog(pui::Wnd*, const pui::Request&, pui::PrintChoice&) override { return false; }
    uint32_t DragDrop(pui::Wnd*, const pui::Request&, const pui::ClipData&, uint32_t) override {
        return pui::kDropNone;
    }
};

bool Start() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    static QuietSeam seam;
    pui::SetSeam(&seam);
    const std::string root = "/tmp/zqeditfuzz" + std::to_string(::getpid());
    for (const char* d : {"", "/prog", "/docs", "/cfg"})
        pbase::CreateDir(root + d);
    pbase::WriteFileAtomic(root + "/prog/zq50", reinterpret_cast<const uint8_t*>("x"), 1);
    static pui::Settings settings("Morvell Software", "Zentriq5", root + "/cfg");
    static APP_ENV env;
    env.programFile = root + "/prog/zq50";
    env.documentsFolder = root + "/docs";
    env.settings = &settings;
    env.styleInstalled = [](const char*, bool, bool) { return true; };
    env.trueTypeCount = [] { return 40; };
    App_SetEnv(&env);
    App_SetOptionDefaults();
    if (App_Start(nullptr, nullptr, "Zentriq", "Zentriq 5.0A Full", "Zentriq 5.0A Local") != 1)
        return false;
    App_LoadStartupSettings(nullptr);
    StartupHooks_Install();
    Undo_Init(Undo_GetStack(), 1);
    return Proj_Reset(Proj_Get(), PROJ_NEW_DOCS) == 0;
}

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Start();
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
