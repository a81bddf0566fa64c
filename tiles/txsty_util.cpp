// The text styles' services on the utility library: its file-face table, font
// measuring from the drawing layer's font files, and its painter.
#include "tiles/txsty.h"

#include "platform/base/codec.h"
#include "platform/paint/fonts.h"
#include "util/paint.h"

#include <cstring>
#include <string>

namespace {

// The family the font mapper gives a face of no installed family, by the
// family bits of its pitch-and-family byte.
const char* MappedFace(int pitchFamily) {
    switch (pitchFamily & 0xF0) {
    case 0x10:
        return "Times New Roman";
    case 0x30:
        return "Courier New";
    default:
        return "Arial";
    }
}

class UtilFonts : public TXSTY_FONTS {
public:
    void OnNewFileFaces() override { U()->OnNewFileFaces(); }
    int GetFileFaceNumber(const char* name, int pitchFamily, int charSet) override {
        return U()->GetFileFaceNumber(name, pitchFamily, charSet);
    }
    int GetFileFaceFor20(const char* name) override { return U()->GetFileFaceFor20(name); }
    const char* GetFileFaceName(int face) override { return U()->GetFileFaceName(face); }
    int GetFileFacePitchFamily(int face) override { return U()->GetFileFacePitchFamily(face); }
    int GetFileFaceCharSet(int face) override { return U()->GetFileFaceCharSet(face); }

    // The utility object writes and reads its table on the file itself; the
    // running checksum is its long.
    int WriteFileFaces(TILE_RCDIO& io, uint32_t* cs) override {
        if (io.File())
            return WithLong(cs, [&](long* l) { return U()->WriteFileFaces(io.File(), l); });
        // Records that are not a file: the same bytes, the count and the block.
        MORVELL_UTIL* u = U();
        uint8_t n[2];
        pbase::StoreI16(n, u->m_nFileFaces);
        int rc = io.WriteBytes(n, 2, cs);
        return rc ? rc : io.WriteBlock(u->m_pFileFaces, cs);
    }
    int ReadFileFaces(TILE_RCDIO& io, uint32_t* cs) override {
        if (!io.File()) return 1;
        return WithLong(cs,
                        [&](long* l) { return U()->ReadFileFaces(io.File(), io.Revision(), l); });
    }

    int MeasureFont(const TXSTY_LOGFONT& lf, int* height, int* leading, int* ascent) override {
        std::string face(lf.faceName, strnlen(lf.faceName, sizeof lf.faceName));
        if (ppaint::ResolveFace(face).empty()) face = MappedFace(lf.pitchAndFamily);
        ppaint::DesignMetrics m;
        if (ppaint::GetDesignMetrics(face, lf.weight, lf.italic != 0, lf.charSet, &m) != 0 ||
            m.emSquare < 1)
            return 1;
        // A negative height asks for the character height: the em square.
        int64_t size = lf.height < 0 ? -int64_t(lf.height) : lf.height;
        if (lf.height > 0) size = size * m.emSquare / (m.ascent + m.descent);
        auto scale = [&](int64_t v) { return int((v * size + m.emSquare / 2) / m.emSquare); };
        *height = scale(m.ascent + m.descent);
        *ascent = scale(m.ascent);
        *leading = 0;
        return 0;
    }

private:
    static MORVELL_UTIL* U() {
        MORVELL_UTIL* u = MORVELL_UTIL::Registered();
        if (!u) MORVELL_UTIL::FatalExit();
        return u;
    }
    template <class F> static int WithLong(uint32_t* cs, F&& f) {
        long l = cs ? long(*cs) : 0;
        int rc = f(cs ? &l : nullptr);
        if (cs) *cs = uint32_t(l);
        return rc;
    }
};

UtilFonts gUtilFonts;

} // namespace

TXSTY_FONTS* TxSty_UtilFonts() {
    return &gUtilFonts;
}

void TXSTY_PRINTPAINT::SetFont(int sysFace, int size, int bold, int italic, int underline,
                               uint32_t colour, int lineHeight, int baseFont) {
    pp_->SetFont(sysFace, size, bold, italic, underline, colour, lineHeight, baseFont);
}

int TXSTY_PRINTPAINT::FileToSysFace(int fileFace, int arialForFace1) {
    return pp_->FileToSysFace(fileFace, arialForFace1);
}

int TXSTY_PRINTPAINT::TextWrap(const char* text, void* wrap, int width, int* extentWidth,
                               int* lines, int* words) {
    auto** holder = static_cast<TEXTWRAP**>(wrap);
    POINT extent{0, 0};
    int widest = 0, over = 0, n = 0;
    int rc = pp_->TextWrap(text, holder, &extent, width, 0, 0, 0, 0, &widest, &over, &n);
    if (extentWidth) *extentWidth = extent.x;
    if (lines) *lines = holder && *holder ? (*holder)->count : 0;
    if (words) *words = n;
    return rc;
}

int TXSTY_PRINTPAINT::TextLineLen(const char* text) {
    return pp_->TextLineLen(text);
}
