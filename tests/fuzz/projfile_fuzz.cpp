// Feeds arbitrary bytes to the project file reader as a project file: every
// input must end in a result code, never a crash or an out-of-bounds access.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "project/project.h"
#include "util/progress.h"
#include "tests/fuzz/quiet_seam.h"
#include "tests/project_file/project_builder.h"
#include "util/vellcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    static QuietSeam seam;
    // The grid repair after an open may tell the user what it did.
    static bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        pui::EnsureApp();
        pui::SetSeam(&seam);
        return Proj_StartForFiles(mu, progress);
    }();
    (void)ready;
    static const std::string path = "/tmp/zq5fuzz" + std::to_string(::getpid()) + ".zq5";
    pbase::WriteFileAtomic(path, data, size);
    PROJ_FILE_HDR hdr{};
    int outcome = Proj_ReadFileHeader(path.c_str(), nullptr, &hdr, nullptr, nullptr);
    if (outcome == 0 && hdr.revision > 2900) {
        RCD_FILE ctx{};
        if (Proj_OpenFileForRead(path.c_str(), nullptr, &hdr, 0, &ctx) == 0)
            Proj_ReadFile(Proj_Get(), &ctx, nullptr, PROJ_READ_OPEN, nullptr, nullptr, nullptr);
    }
    mu.ErrStat_Clear(3);
    return 0;
}
