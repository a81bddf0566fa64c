/*
 * Forwards the figure writers' font and text calls to the shared web writer and passes its result
 * back unchanged.
 */
#include "report_render/fig_web.h"

#include "webgen/web_html.h"

int Web_FontOpen(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style) {
    return Web_WriteStyleOpen(doc, out, style);
}

int Web_FontClose(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style) {
    return Web_WriteStyleClose(doc, out, style);
}

int Web_WriteStyledText(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style, const char* text) {
    return Web_WritePtc(doc, out, style, text, 0, 0);
}
