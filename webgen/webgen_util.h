// Helpers shared by the sources of webgen/ (not for callers outside it).
#pragma once

#include <algorithm>
#include <string>

#include "project/doc.h"
#include "project/projutil.h"
#include "tiles/txsty.h"
#include "webgen/web_css.h"
#include "webgen/web_out.h"

enum : int { WEB_FONT_TAG_SIZE = 1024 };

// The document's utility object, else the registered one.
inline MORVELL_UTIL* WebDocUtil(const DOCUMENT* doc) {
    return doc && doc->util ? doc->util : MORVELL_UTIL::Registered();
}

// The registry's utility object, else the registered one.
inline MORVELL_UTIL* WebCssUtil(const WEB_CSS_REG* reg) {
    return reg && reg->util ? reg->util : MORVELL_UTIL::Registered();
}

// A size in twips as CSS pixels, the size first brought into 80..1440.
inline int WebPixels(int twips) {
    return TxSty_TwipsToPixels(std::clamp(twips, 80, 1440));
}

// One character through Web_CharToHtml at the cursor, one byte of the room
// kept for the terminating zero; the count grows by one. False (full set)
// when its form does not fit.
bool WebCharOut(WEB_OUTCUR* cur, int ch);

// Appends the names of a face to out: for a face above 2 its name in the
// utility object's file-face table, followed with fallbacks set by generic
// fallbacks for a face of character set 0 (by its pitch and family); for face
// 1 or 2 at most 10 names of the document's best-face list of that number
// (list 1 from its second entry when skipFirst is set) joined by ",", then
// ",sans-serif" or ",serif". Characters that would end an attribute, a
// string or a style rule are left out of the names. False when the face has
// no entry (an error is then on the stack).
bool WebFaceList(DOCUMENT* doc, int face, int skipFirst, bool fallbacks, std::string* out);

// The frame of the writers that convert a text straight into the output:
// with the error-status checks (source src), an empty text writing nothing,
// and convert given a cursor over WEB_OUT_PIECE_MAX bytes of the output's
// room. What it wrote is kept only when no error is pending afterwards and
// it fitted (else 3, nothing written).
template <class F>
int WebWriteConverted(DOCUMENT* doc, WEB_OUT* out, const char* text, uint16_t src, F convert) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (projutil::Refuse(u, src)) return projutil::TopErr(u);
    if (!doc) return projutil::Fail(u, src, MVERR_NULL_OBJECT);
    if (!out) return projutil::Fail(u, src, MVERR_NULL_ARG);
    if (!text || !*text) return 0;
    int rc = 0;
    char* room = WebOut_Room(out, WEB_OUT_PIECE_MAX, &rc);
    if (!room) return rc;
    WEB_OUTCUR cur{room, WEB_OUT_PIECE_MAX, 0, 0};
    convert(&cur);
    if (projutil::Pending(u)) return projutil::Leave(u, src);
    if (cur.full) return 3;
    WebOut_Commit(out, int(cur.pos - room));
    return 0;
}
