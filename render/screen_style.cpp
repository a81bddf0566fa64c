#include "render/screen_style.h"

#include "tiles/txsty.h"
#include "util/paint.h"

namespace {

TXSTY_RCD gScreen;
TXSTY_RCD gFixed;
bool gScreenMade = false;
bool gFixedMade = false;

} // namespace

const TXSTY_RCD* Scr_TextStyle() {
    if (!gScreenMade) {
        TxSty_InitRcd(&gScreen);
        gScreen.size = 240;
        TxSty_CalcMetrics(&gScreen);
        gScreenMade = true;
    }
    return &gScreen;
}

const TXSTY_RCD* Scr_FixedStyle() {
    // The face number is one of the project's face table, which a new or an
    // opened project replaces: the style is made again when its number no
    // longer names the face.
    const int face = TxSty_UtilFonts()->GetFileFaceNumber("Courier New", -1, -1);
    if (!gFixedMade || (face > 0 && face != gFixed.face)) {
        TxSty_InitRcd(&gFixed);
        if (face > 0) gFixed.face = int16_t(face);
        gFixed.size = 200;
        TxSty_CalcMetrics(&gFixed);
        gFixedMade = true;
    }
    return &gFixed;
}

int Scr_LineHeight() {
    return Scr_TextStyle()->lineHeight;
}

void Scr_SelectTextStyle(PRINTPAINT* p) {
    if (!p) return;
    TXSTY_PRINTPAINT tp(p);
    TxSty_SelectFont(Scr_TextStyle(), &tp);
}
