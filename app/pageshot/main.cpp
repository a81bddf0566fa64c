// pageshot FILE.zq5 DOCUMENT PAGE OUT.png [DPI [FORM]]
// Opens a project file, lays its documents out and writes page PAGE of
// document DOCUMENT (both from 1) as a picture at DPI dots per inch (96
// unless given), with the answers of form FORM when one is given, so that
// pages can be looked at without a display.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup_hooks.h"
#include "platform/ui/system.h"
#include "project/docformat.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "project/projfile_hdr.h"
#include "project/project.h"
#include "render/fmt_driver.h"
#include "render/page_shot.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

// Reads a whole decimal number or ends the program with status 2, so a caller gets back only a
// value from lo to hi. strtol stops at the first character it can't use, and anything left there
// is refused: "12x" stops at the x. Digits too large for a long come back as the largest long,
// which is above hi.
int Number(const char* text, int lo, int hi, const char* what) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < lo || v > hi) {
        std::fprintf(stderr, "pageshot: %s must be a number from %d to %d\n", what, lo, hi);
        std::exit(2);
    }
    return int(v);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 7) {
        std::fprintf(stderr, "usage: pageshot FILE.zq5 DOCUMENT PAGE OUT.png [DPI [FORM]]\n");
        return 2;
    }
    const int doc = Number(argv[2], 1, 1000, "DOCUMENT");
    const int page = Number(argv[3], 1, 2000, "PAGE");
    const int dpi = argc > 5 ? Number(argv[5], 11, 1999, "DPI") : 96;
    // Giving 0 is the same as leaving FORM out.
    const int form = argc > 6 ? Number(argv[6], 0, 1 << 30, "FORM") : 0;
    // Qt picks its display platform when the application object is made, so this has to come
    // before EnsureApp. The last argument 0 leaves a platform already set in the environment as it
    // is.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    if (mu.InitInstance(nullptr, nullptr, &progress, "Zentriq") != 1) {
        std::fprintf(stderr, "pageshot: cannot start\n");
        return 1;
    }
    Proj_Init(Proj_Get(), &mu);
    mu.PaintStart();
    StartupHooks_Install();
    // Each failing branch below just prints its message and leaves 1 here; only a written picture
    // sets 0. Wrong arguments have already ended with 2.
    int rc = 1;
    PROJ_FILE_HDR hdr{};
    RCD_FILE ctx{};
    // The steps stop at the first that fails. The header filled by the first goes into the second,
    // and the context opened there into the third.
    if (Proj_ReadFileHeader(argv[1], nullptr, &hdr, nullptr, nullptr) != 0 ||
        Proj_OpenFileForRead(argv[1], nullptr, &hdr, 0, &ctx) != 0 ||
        Proj_ReadFile(Proj_Get(), &ctx, nullptr, PROJ_READ_OPEN, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "pageshot: cannot open %s\n", argv[1]);
    } else {
        auto* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        DOCUMENT* d = Proj_GetDoc(docs, doc);
        PAGE_PICTURE pic;
        // The order of these tests matters: the layout runs inside the second one, before the
        // comma, so pageCount is read after it. A document with a pageCount of 0 still lets page 1
        // through, while page 2 is refused.
        if (!d) {
            std::fprintf(stderr, "pageshot: the project has no document %d\n", doc);
        } else if (Fmt_FormatDocs(docs, nullptr, 0, 0), mu.ErrStat_HowMany() > 0) {
            std::fprintf(stderr, "pageshot: document %d could not be laid out (error %04X)\n", doc,
                         unsigned(mu.ErrStat_GetErr(0)));
        } else if (page > std::max<int>(1, d->pageCount)) {
            std::fprintf(stderr, "pageshot: document %d has %d pages\n", doc, d->pageCount);
        } else if (Page_Shot(d, page, dpi, form, &pic) != 0) {
            std::fprintf(stderr, "pageshot: page %d could not be painted (error %04X)\n", page,
                         unsigned(mu.ErrStat_HowMany() ? mu.ErrStat_GetErr(0) : 0));
        } else if (!Page_WritePng(pic, argv[4])) {
            std::fprintf(stderr, "pageshot: cannot write %s\n", argv[4]);
        } else {
            rc = 0;
        }
    }
    // Success and failure both leave this way once the project has been set up. PaintEnd and
    // ExitInstance answer PaintStart and InitInstance in reverse order.
    mu.ErrStat_Clear(3);
    Proj_Close(Proj_Get(), 1);
    mu.PaintEnd();
    mu.ExitInstance();
    return rc;
}
