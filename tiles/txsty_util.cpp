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

    // The table in the section: a 2-byte count, then the block of 34-byte
    // entries, through the section's own record file (the utility object's
    // table reader works on a plain file, not on a record file with its
    // read-ahead).
    int WriteFileFaces(TILE_RCDIO& io, uint32_t* cs) override {
        MORVELL_UTIL* u = U();
        uint8_t n[2];
        pbase::StoreI16(n, u->m_nFileFaces);
        int rc = io.WriteBytes(n, 2, cs);
        return rc ? rc : io.WriteBlock(u->m_pFileFaces, cs);
    }
    int ReadFileFaces(TILE_RCDIO& io, uint32_t* cs) override {
        MORVELL_UTIL* u = U();
        uint8_t b[2];
        int rc = io.ReadBytes(b, 2, cs);
        if (rc) return rc;
        int n = pbase::LoadI16(b);
        if (n < 0 || n > 1000) return 3;
        void* block = nullptr;
        if ((rc = io.ReadBlock(&block, cs))) {
            u->ShoFree(&block);
            return rc;
        }
        // A block holding fewer entries than the count gives the entries it
        // holds; names are kept terminated.
        int32_t size = block ? u->ShoSize(block) : 0;
        if (n * kFaceBytes > size) n = size / kFaceBytes;
        auto* faces = static_cast<MV_FACE*>(block);
        for (int i = 0; i < n; i++)
            faces[i].name[sizeof faces[i].name - 1] = 0;
        u->ShoFree(&u->m_pFileFaces);
        u->m_pFileFaces = faces;
        u->m_nFileFaces = int16_t(n);
        // Each face's rendering face, as the table reader of the utility
        // object sets them up.
        MV_FACE_PREFS& prefs = u->m_FacePrefs;
        if (n > 0 && (prefs.renderCount < n || !prefs.renderAs)) {
            int old = prefs.renderAs ? prefs.renderCount : 0;
            if (!u->ShoReSize(&prefs.renderAs, n * 2)) return 1;
            for (int i = old; i < n; i++)
                prefs.renderAs[i] = 0;
            prefs.renderCount = int16_t(n);
        }
        for (int i = 1; i <= n; i++)
            u->SetRenderAs(i, &prefs);
        return u->ErrStat_HowMany() ? 1 : 0;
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
    static constexpr int kFaceBytes = 34;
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
