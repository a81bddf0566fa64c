// The HTML pieces the figure writers share: a text style's font start and
// end, and a formatted text written in the style with every character of
// it escaped (the font-tag converter of webgen/web_html.h).
#pragma once

struct DOCUMENT;
struct WEB_OUT;
struct TXSTY_RCD;

// The style's <font> tag followed by <b>, <i>, <u> for its attributes, and
// the closing counterparts. 0 or a file or error result.
int Web_FontOpen(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style);
int Web_FontClose(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style);
// The text inside an open font of the style: only its departures from the
// style are tagged; '&', '<', '>' and '"' come out as entities.
int Web_WriteStyledText(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style, const char* text);
