// Helpers shared by the page writers of the paged survey pages
// (web_page.cpp, web_hdrftr.cpp, web_buttons.cpp, web_pagetiles.cpp); not for
// callers outside them. The indent, format, output and conversion helpers
// are the question writers' (web_qint.h).
#pragma once

#include <cstdint>
#include <string>

#include "project/docaccess.h"
#include "util/packedstr.h"
#include "webgen/web_page.h"
#include "webgen/web_paths.h"
#include "webgen/web_qint.h"

namespace webp {

using webq::Fmt;
using webq::Ind;
using webq::Put;

// The entry test of the page writers: 0 when the writer may go on, else the
// error left on the stack (a pending error chained under src; 0xD003 no
// settings; 0xD005 no output or no document being published).
int Enter(WEB_SETTINGS* w, const WEB_OUT* out, uint16_t src);

// The page count of the document's page list (0 without one).
int Pages(const DOCUMENT* doc);
// Whether p names a page kind: 1..pages, or -9..-1 but -5.
bool IsPageCode(const DOCUMENT* doc, int p);

// Survey text n of the settings ("" when empty or absent).
inline const char* Text(const WEB_SETTINGS* w, int n) {
    const char* t = w ? PACKEDSTR::GetStr(w->notices, n) : nullptr;
    return t ? t : "";
}

inline bool Hosted(const SERVER_SITE* site) {
    return site && (site->flags & SITE_ACCESS_MASK) == SITE_HOSTED;
}

// The page alignment of the flag word (bits 8-9): "center", "right" or "left".
inline const char* AlignName(const WEB_SETTINGS* w) {
    switch ((w->flagsA >> 8) & 3) {
    case 1:
        return "center";
    case 2:
        return "right";
    default:
        return "left";
    }
}

inline int PageWidth(const WEB_SETTINGS* w) {
    return w->width;
}
// The side margin in pixels, 0 for none.
inline int SideMargin(const WEB_SETTINGS* w) {
    return w->sideSpace > 0 ? w->sideSpace : 0;
}
// The doctype, the head (survey title, meta lines, base address, style
// sheet and, unless static, the site's script include) and the body start
// tag of a server page; a pending error after the title chains src.
int WriteHtmlHead(WEB_SETTINGS* w, WEB_OUT* out, const SERVER_SITE* site, uint16_t src);

// " colspan=\"3\"" while the page has side margins, else "".
const char* FullSpan();

// A space above of a login record: -32767 (automatic) and other negative
// values give 20.
inline int SpaceAbove(const LOGIN_REC* l) {
    return !l || l->spaceAbove < 0 ? 20 : l->spaceAbove;
}

// The login method of a login record (flags bits 11-14).
inline int Method(const LOGIN_REC* l) {
    return l ? int((l->flags >> 11) & 15) : 0;
}

// The laid-out space above a tile's contents in pixels (0 without the
// layout's answer).
int TileSpaceAbovePx(const DOCUMENT* doc, const TILE_REF* ref);

// The horizontal gap between tiles beside each other in twips (the
// questionnaire settings' third spacing value).
int TileGapTwips(const DOCUMENT* doc);

} // namespace webp
