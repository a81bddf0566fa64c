// Feeds arbitrary formatted text (codes cut at the end, unknown codes, any
// bytes) to the two text converters of the web generator and to the plain
// line-break conversion, each into an output of exactly its room, so that
// any read or write outside the buffers is caught by the sanitizers.
//
// Input: byte 0 sets the room, byte 1 the options (own font, answer digits,
// quote form, text style, static form), the rest is the text.
#include <cstdint>
#include <string>
#include <vector>

#include "project/doc.h"
#include "project/project.h"
#include "project/websettings.h"
#include "tiles/txsty.h"
#include "util/vellcore.h"
#include "webgen/web_class.h"
#include "webgen/web_css.h"
#include "webgen/web_html.h"
#include "webgen/web_paths.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"

namespace {

MORVELL_UTIL gUtil;
DOCUMENT gPlain{}, gPaged{};

bool Start() {
    if (gUtil.InitInstance(nullptr, nullptr, nullptr, "Zentriq") != 1) return false;
    Proj_Init(Proj_Get(), &gUtil);
    UseProgramManagers();
    // The frame's side of closing and resetting, as the other tests have it.
    UseQuietFrame();
    if (Proj_Reset(Proj_Get(), 0)) return false;
    gUtil.OnNewFileFaces();
    gUtil.GetFileFaceNumber("Times New Roman", 18, 0);
    gUtil.GetFileFaceNumber("Courier New", 49, 0);
    gUtil.GetFileFaceNumber("Arial", 34, 0);
    if (Doc_InitDefaults(&gPlain, DOC_QSTNR, "Plain") ||
        Doc_InitDefaults(&gPaged, DOC_QSTNR, "Paged") || Doc_NewWebSettings(&gPaged))
        return false;
    WEB_SETTINGS* w = gPaged.qstnr->web;
    Web_SetSurveyMode(w, 22);
    PACKEDSTR* texts = w->notices;
    ReplaceStrIdxPS(&texts, "Title <&>", 5);
    w->notices = texts;
    TXSTY_LIST* styles = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    for (int n = 1; styles && n <= 2 && n <= styles->count; ++n) {
        TXSTY_RCD* r = TxSty_GetRcd(styles, n);
        r->face = int16_t(n == 1 ? 5 : 1);
    }
    return WebCss_Begin(WebCss_Reg(), &gPaged) == 0 && gUtil.ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Start();
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    if (size < 2) return 0;
    const int room = 10 + data[0] * 4;
    const int options = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const int digits = (options >> 1) % 6;

    TXSTY_RCD style{};
    style.face = int16_t(options & 0x40 ? 1 : 5);
    style.size = int16_t(100 + 20 * (options & 0x0F));
    style.flags = uint32_t(options >> 5) & TXSTY_ATTRS;
    std::vector<char> out(static_cast<size_t>(room));
    Web_PtcToHtml(&gPlain, text.c_str(), out.data(), room, &style, options & 1, digits);
    gUtil.ErrStat_Clear(3);

    WEB_SETTINGS* w = gPaged.qstnr->web;
    w->flagsA = options & 0x80 ? (w->flagsA | WEB_A_STATIC_FORM) : (w->flagsA & ~WEB_A_STATIC_FORM);
    std::vector<char> classOut(static_cast<size_t>(room));
    WEB_OUTCUR cur{classOut.data(), room, 0, 0};
    Web_PtcToClassHtml(&gPaged, text.c_str(), &cur, 1 + ((options >> 4) & 1), digits,
                       (options >> 2) % 3);
    gUtil.ErrStat_Clear(3);

    std::vector<char> breaks(static_cast<size_t>(data[0] % 64 + 1));
    Web_TextBreaksToHtml(text.c_str(), breaks.data(), int(breaks.size()));
    return 0;
}
