// The painter's fonts, the font-width cache, text wrap and text output.
// Widths are font design units from the cache; only final positions are
// converted to device pixels, so lines break the same on every device.
#include <cmath>
#include <cstring>

#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

namespace {

// These ids go to vc::Enter, vc::Leave and _ErrStat_report, so a reported error tells which call
// or step it came from.
constexpr uint16_t kSrcSetFont = 0x2305;
constexpr uint16_t kSrcLineWrap = 0x2307;
constexpr uint16_t kSrcLineOut = 0x2308;
constexpr uint16_t kSrcOutVert = 0x2309;
constexpr uint16_t kSrcOutAngled = 0x230A;
constexpr uint16_t kSrcOutLine = 0x230B;
constexpr uint16_t kSrcOutWrapped = 0x230C;
constexpr uint16_t kSrcOutLines = 0x230D;
constexpr uint16_t kSrcDrawLine = 0x230E;
constexpr uint16_t kSrcCode = 0x230F;
constexpr uint16_t kSrcMeasure = 0x2310;
constexpr uint16_t kSrcSelectFont = 0x2311;
constexpr uint16_t kSrcSetAngle = 0x2312;
constexpr uint16_t kSrcCacheMake = 0x2314;
constexpr uint16_t kSrcCacheFind = 0x2315;
constexpr uint16_t kSrcWrap = 0x2400;
constexpr uint16_t kSrcFileToSys = 0x2412;
constexpr uint16_t kSrcTruncate = 0x020B;

// Bytes after which a run without a blank is cut into a further word. Codes count too and are
// taken whole, so a word of 48 bytes followed by a 5-byte code ends at 53.
constexpr int kWordMax = 50;
// The size TextWrap will not grow its block beyond; a text that needs more lines ends there with
// result 1.
constexpr int kWrapMaxBytes = 64000;
// An indent of this value means none is set; TextWrap and the wrapped TextOutA turn it into 0
// before they compute.
constexpr int kNoIndent = -32767;
constexpr double kDegree10 = 0.0017453; // tenths of a degree to radians

// Both bits are cleared together when a code changes the format, as the widths belong to the font
// that was selected.
constexpr uint16_t kFontBits = PRINTPAINT::kFontSelected | PRINTPAINT::kWidthsCurrent;

// Returns -1 for a character that is no digit, the NUL included, so a reader of digits stops at
// the end of the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Twips of u design units, any fraction counting as a whole twip.
int UpTwips(int64_t u, int fontSize, int em) {
    // For example, 1000 units at 240 twips and an em of 2048 are 117.19 and give 118, while 1024
    // units are exactly 120 and stay 120.
    return int(double(u) * fontSize / em + 0.9999);
}

// A tab is no blank here: it is measured as an ordinary character and gets no share of the
// justification.
inline bool Blank(char c) {
    return c == ' ';
}

} // namespace

// ---- font state ----

int PRINTPAINT::SelectFont(uint16_t src) {
    // Creates a font from logFont, selects it and sets the colours that go with it. Returns 0, or
    // 1 after reporting an error. As the colours reach the device here, a change of colour must
    // clear kFontSelected to be seen.
    MORVELL_UTIL* u = Util();
    HFONT font = MvGdi_CreateFont(logFont);
    HGDIOBJ out = font ? MvGdi_SelectObject(hdc, font) : nullptr;
    if (!out) {
        MvGdi_DeleteObject(font);
        u->_ErrStat_report(src, MVERR_GDI);
        return 1;
    }
    // The first font displaced was in the HDC before the painter's own, so it is kept. Later ones
    // were created here, and are deleted once they are out of the HDC, since GDI does not delete a
    // selected font.
    if (!prevFont)
        prevFont = out;
    else
        MvGdi_DeleteObject(out);
    flags |= kFontSelected;
    emSquare = MvGdi_GetEmSquare(hdc);
    if (emSquare < 1) {
        u->_ErrStat_report(src, MVERR_FONT_METRICS);
        return 1;
    }
    // Inverse text swaps the two colours and needs an opaque background to show. The earlier mode
    // is remembered unless it was opaque already, so selecting a second inverse font does not
    // overwrite it; the other branch puts it back.
    if (flags & kInverse) {
        MvGdi_SetTextColor(hdc, bkColour);
        int old = MvGdi_SetBkMode(hdc, kBkOpaque);
        if (old && old != kBkOpaque) bkMode = old;
        MvGdi_SetBkColor(hdc, textColour);
    } else {
        MvGdi_SetTextColor(hdc, textColour);
        if (bkMode) MvGdi_SetBkMode(hdc, bkMode);
        MvGdi_SetBkColor(hdc, bkColour);
    }
    return 0;
}

void PRINTPAINT::SelectFontToHdc() {
    if (!(flags & kFontSelected)) SelectFont(kSrcSelectFont);
}

namespace {

// Pixel height of a size in twips by the painter's kind.
int PixHeight(PRINTPAINT* p, int tw) {
    // Kind 1 divides whole numbers and drops the rest: 250 twips at 15 per pixel give 16. A scale
    // below 1 gives 0 instead of a division by zero.
    if (p->kind == 1) return p->twipsPerPixY < 1 ? 0 : tw / p->twipsPerPixY;
    return int(p->TwipToPixHt(tw));
}

// An unchanged value leaves the selected font in use. T is deduced from both the field and the
// value, which is why callers cast the value to the field's exact type.
template <class T> void Set(T& field, T value, uint16_t* flags) {
    if (field != value) {
        field = value;
        *flags &= uint16_t(~PRINTPAINT::kFontSelected);
    }
}

} // namespace

// Compares the request with logFont piece by piece and creates a font once, at the end, if
// something differed. Repeating a call with the same values therefore costs no GDI work.
void PRINTPAINT::SetFont(int sysFace, int sizeTw, int bold, int italic, int underline, COLORREF c,
                         int lh, int isBase) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcSetFont)) return;
    if (!hdc) {
        u->_ErrStat_report(kSrcSetFont, MVERR_DATA);
        return;
    }
    // 80 to 2880 twips are 4 to 144 points, at 20 twips to the point.
    if (sizeTw < 80 || sizeTw > 2880) {
        u->_ErrStat_report(kSrcSetFont, MVERR_RANGE);
        return;
    }
    // These fields are not the caller's to choose. Rotation and strikeout left from earlier output
    // end here, so SetAngle has to come after SetFont, not before it.
    Set(logFont.lfWidth, 0, &flags);
    Set(logFont.lfOrientation, 0, &flags);
    Set(logFont.lfEscapement, 0, &flags);
    Set(logFont.lfStrikeOut, uint8_t(0), &flags);
    Set(logFont.lfOutPrecision, uint8_t(7), &flags);
    Set(logFont.lfClipPrecision, uint8_t(0), &flags);
    Set(logFont.lfQuality, uint8_t(0), &flags);
    // Face -1 is the built-in default: its name and pitch come from constants and its character
    // set is 0, with no lookup in the utility.
    const char* name = sysFace == -1 ? kDefaultFaceName : u->GetSysFaceName(sysFace);
    if (!name) {
        vc::Leave(u, kSrcSetFont);
        return;
    }
    if (std::strcmp(name, logFont.lfFaceName) != 0 || (isBase && sysFace != baseFace)) {
        // strncpy fills the rest of the copied range with zeros but does not write the last byte,
        // which has to be zero already.
        std::strncpy(logFont.lfFaceName, name, sizeof logFont.lfFaceName - 1);
        flags &= uint16_t(~kFontSelected);
    }
    fontFace = int16_t(sysFace);
    // The base face is what a face code with value 0 returns to; the base size below is what size
    // codes take their percentage of.
    if (isBase) baseFace = int16_t(sysFace);
    Set(logFont.lfWeight, int32_t(bold ? 700 : 400), &flags);
    Set(logFont.lfItalic, uint8_t(italic ? 1 : 0), &flags);
    Set(logFont.lfUnderline, uint8_t(underline ? 1 : 0), &flags);
    if (sizeTw != fontSize || (isBase && fontSize != baseSize)) {
        fontSize = sizeTw;
        if (isBase) baseSize = int16_t(sizeTw);
        // A negative height asks GDI for the character height, a positive one for the cell height
        // with its internal leading.
        logFont.lfHeight = -PixHeight(this, sizeTw);
        flags &= uint16_t(~kFontSelected);
    }
    int pf = sysFace == -1 ? kDefaultFacePitch : u->GetSysFacePitchFamily(sysFace);
    int cs = sysFace == -1 ? 0 : u->GetSysFaceCharSet(sysFace);
    Set(logFont.lfPitchAndFamily, uint8_t(pf), &flags);
    Set(logFont.lfCharSet, uint8_t(cs), &flags);
    // Asking for a colour also ends inverse text. The font is marked for selection because
    // SelectFont is what sets the colours in the HDC.
    if (c != textColour || (flags & kInverse)) {
        textColour = c;
        flags &= uint16_t(~(kInverse | kFontSelected));
    }
    if (lh != lineHeight) {
        lineHeight = lh;
        flags &= uint16_t(~kFontSelected);
    }
    if (!(flags & kFontSelected)) {
        // The widths are looked up again when next needed. If just the colour or line height
        // changed, the cache finds them under the same key.
        flags &= uint16_t(~kWidthsCurrent);
        SelectFont(kSrcSelectFont);
    }
    vc::Leave(u, kSrcSetFont);
}

void PRINTPAINT::SaveFont(int* sysFace, int* sizeTw, int* bold, int* italic, int* underline,
                          COLORREF* c, int* lh) {
    // Pointers may be null for values not wanted. What is returned is the current state, codes
    // applied so far included, so save before measuring or drawing text whose codes should not
    // last.
    if (sysFace) *sysFace = fontFace;
    if (sizeTw) *sizeTw = fontSize;
    if (bold) *bold = logFont.lfWeight == 700;
    if (italic) *italic = logFont.lfItalic;
    if (underline) *underline = logFont.lfUnderline;
    if (c) *c = textColour;
    if (lh) *lh = lineHeight;
}

void PRINTPAINT::SetPixLF(int height) {
    // The height goes in as given, without conversion from twips, and fontSize stays as it was.
    // The widths stay current too, since they are measured at one em square whatever the height.
    logFont.lfHeight = height;
    flags &= uint16_t(~kFontSelected);
}

int PRINTPAINT::GetPixLF() {
    return logFont.lfHeight;
}

void PRINTPAINT::SetAngle(int tenths) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcSetAngle)) return;
    if (!(flags & kFontSelected) && SelectFont(kSrcSetAngle)) return;
    // The turned font is created at the next selection, not here. kWidthsCurrent stays set,
    // because the width key leaves the rotation out.
    if (logFont.lfEscapement != tenths) {
        logFont.lfEscapement = tenths;
        flags &= uint16_t(~kFontSelected);
    }
}

int PRINTPAINT::FileToSysFace(int fileFace, int arialForFirst) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcFileToSys)) return 0;
    // Without face preferences arialForFirst has no effect, as 0 is passed in its place.
    int r = u->GetFileFaceRenderAs(fileFace, facePrefs, facePrefs ? arialForFirst : 0);
    vc::Leave(u, kSrcFileToSys);
    return r;
}

// ---- font-width cache ----

int PRINTPAINT::MeasureWidths(uint16_t src) {
    // Points charWidths at the 256 widths of the current font, found in the utility's cache or
    // measured into it. SelectFont must have run first, since it sets emSquare. Returns 0, or 1
    // after reporting an error.
    MORVELL_UTIL* u = Util();
    if (emSquare < 1) {
        u->_ErrStat_report(src, MVERR_DATA);
        return 1;
    }
    if (!u->m_pWidthCache) {
        if (!u->ShoAlloc(&u->m_pWidthCache, kWidthCacheBytes)) {
            u->_ErrStat_report(kSrcCacheMake, MVERR_CALL_FAILED);
            return 1;
        }
        std::memset(u->m_pWidthCache, 0, kWidthCacheBytes);
        // m_WidthOrder lists the slots from the latest used to the longest unused: the low seven
        // bits are the slot number, and 0x80 marks it empty. At the start each slot is empty.
        for (int i = 0; i < kWidthSlots; ++i)
            u->m_WidthOrder[i] = uint8_t(0x80 | i);
    }
    // The key: the font at a height of one em square, unrotated; compared
    // up to the NUL that ends its face name.
    LOGFONT keyFont = logFont;
    // At this height one unit of width is one design unit, so a face at 12 and at 24 points shares
    // one slot.
    keyFont.lfHeight = -emSquare;
    keyFont.lfEscapement = 0;
    uint8_t key[kLogFontBytes];
    LogFontToBytes(keyFont, key);
    // The fields before the face name take 28 bytes, so "Arial" gives 28 + 5 + 1 = 34. What lies
    // after the NUL does not count in the comparison.
    size_t keyLen = 28 + strnlen(keyFont.lfFaceName, 31) + 1;
    uint8_t* keys = u->m_pWidthCache;
    // The block holds the keys of all slots first, then their tables of 256 widths.
    int32_t* tables = reinterpret_cast<int32_t*>(u->m_pWidthCache + kWidthSlots * kLogFontBytes);
    uint8_t* order = u->m_WidthOrder;
    int at = -1;
    for (int i = 0; i < kWidthSlots; ++i)
        if (!(order[i] & 0x80) && std::memcmp(keys + order[i] * kLogFontBytes, key, keyLen) == 0) {
            at = i;
            break;
        }
    bool hit = at >= 0;
    if (!hit) {
        // On a miss the first empty slot is taken, or if there is none the last in the order,
        // which is the longest unused.
        for (int i = 0; i < kWidthSlots && at < 0; ++i)
            if (order[i] & 0x80) at = i;
        if (at < 0) at = kWidthSlots - 1;
    }
    int slot = order[at] & 0x7F;
    // Moves the slot to the front. With the order 3 1 0 2 and at = 2, slot 0 is taken and the
    // order becomes 0 3 1 2. The slot number must be read before the shift overwrites it; storing
    // it bare also clears the empty mark.
    for (int i = at; i > 0; --i)
        order[i] = order[i - 1];
    order[0] = uint8_t(slot);
    int32_t* table = tables + slot * 256;
    if (!hit) {
        std::memcpy(keys + slot * kLogFontBytes, key, kLogFontBytes);
        HDC dc = hdc;
        bool scale = false;
        // Kind 1 measures on its own HDC. Other kinds use a separate measuring DC, fetched once
        // and kept with its resolution.
        if (kind != 1) {
            if (!measureDc) {
                HDC m = nullptr;
                u->m_HdcTrack.Get(nullptr, &m);
                measureDc = m;
                measureDpiX = MvGdi_GetDeviceCaps(measureDc, kCapLogPixelsX);
                measureDpiY = MvGdi_GetDeviceCaps(measureDc, kCapLogPixelsY);
            }
            // The key is already in the slot, so the slot is marked empty again before leaving;
            // otherwise the next search would hit a table that was not measured.
            if (!measureDc || measureDc == hdc) {
                order[0] |= 0x80;
                u->_ErrStat_report(kSrcMeasure, MVERR_DATA);
                return 1;
            }
            dc = measureDc;
            scale = measureDpiX != measureDpiY && measureDpiX > 0;
        }
        HFONT f = MvGdi_CreateFont(keyFont);
        HGDIOBJ old = f ? MvGdi_SelectObject(dc, f) : nullptr;
        int ok = old ? MvGdi_GetCharWidths(dc, table) : 0;
        // The earlier font goes back first, so that the measuring font is no longer selected when
        // it is deleted.
        if (old) MvGdi_SelectObject(dc, old);
        MvGdi_DeleteObject(f);
        if (!ok) {
            // The slot is given up, so that its key is not taken for measured.
            order[0] |= 0x80;
            u->_ErrStat_report(kSrcMeasure, MVERR_GDI);
            return 1;
        }
        // With unequal resolutions the widths are brought to the vertical scale that the em height
        // is in: at 600 by 1200 dpi, 500 becomes 1000. Entry 0 is left out, since a NUL ends the
        // text and is not looked up.
        if (scale)
            for (int c = 1; c < 256; ++c)
                table[c] = int32_t(std::lround(double(table[c]) * measureDpiY / measureDpiX));
    }
    (void)kSrcCacheFind;
    // This points into the cache and is no copy; the table belongs to the utility.
    charWidths = table;
    flags |= kWidthsCurrent;
    return 0;
}

// ---- formatting codes ----

namespace {
// Formatted-text code layout: 0xFF, the code byte (class in the low three
// bits, kind in the high four), then the code's own characters.
enum : int { kClassToggle = 1, kClassPair = 2, kClassValue = 3 };
} // namespace

int PRINTPAINT::ApplyCode(const char* p, int* len) {
    // Applies the code at p to logFont, the colour or the flags and sets *len to the bytes to step
    // over, on refusal too. Bit 8 means on: 0x19 turns bold on, 0x11 off. Returns 0, or 1 if the
    // code fails. No font is created here; callers select before the next character, so several
    // codes in a row cost one font.
    MORVELL_UTIL* u = Util();
    uint8_t code = uint8_t(p[1]);
    int cls = code & 7, kindBits = code & 0xF0;
    bool on = (code & 8) != 0;
    auto refuse = [&](int n) {
        *len = n;
        u->_ErrStat_report(kSrcCode, MVERR_BAD_CODE);
        return 1;
    };
    // Colour and inverse need this as well as the font fields, since they take effect in
    // SelectFont.
    auto changed = [&]() { flags &= uint16_t(~kFontBits); };
    if (code < 0x10) return refuse(2);
    if (cls == kClassToggle) {
        *len = 2;
        switch (kindBits) {
        case 0x10:
            logFont.lfWeight = on ? 700 : 400;
            break;
        case 0x20:
            logFont.lfUnderline = on;
            break;
        case 0x30:
            logFont.lfItalic = on;
            break;
        case 0x40:
            if (on)
                flags |= kInverse;
            else
                flags &= uint16_t(~kInverse);
            break;
        case 0x60:
            logFont.lfStrikeOut = on;
            break;
        default:
            return refuse(2);
        }
        changed();
        return 0;
    }
    if (cls == kClassPair) return refuse(kindBits >= 0x10 && kindBits <= 0x40 ? 4 : 2);
    if (cls == kClassValue) {
        // Reads n digits after the code byte. A NUL is no digit, so the loop does not run past the
        // end of the text, and base 10 turns down the letters that HexDigit accepts.
        auto digits = [&](int n, int base, int* v) {
            *v = 0;
            for (int i = 0; i < n; ++i) {
                int d = HexDigit(p[2 + i]);
                if (d < 0 || d >= base) return false;
                *v = *v * base + d;
            }
            return true;
        };
        int v = 0;
        switch (kindBits) {
        case 0x70: {
            *len = 5;
            if (!digits(3, 16, &v)) return refuse(5);
            const char* name = nullptr;
            int pf = 0, cs = 0;
            // A value above 0 is a file face: the name comes from the system face it maps to, but
            // pitch and character set from the file face itself. Value 0 goes back to the base
            // face.
            if (v > 0) {
                int sys = FileToSysFace(v, 0);
                name = sys == -1 ? kDefaultFaceName : u->GetSysFaceName(sys);
                pf = u->GetFileFacePitchFamily(v);
                cs = u->GetFileFaceCharSet(v);
            } else {
                name = baseFace == -1 ? kDefaultFaceName : u->GetSysFaceName(baseFace);
                pf = baseFace == -1 ? kDefaultFacePitch : u->GetSysFacePitchFamily(baseFace);
                cs = baseFace == -1 ? 0 : u->GetSysFaceCharSet(baseFace);
            }
            if (!name) return 1;
            std::memset(logFont.lfFaceName, 0, sizeof logFont.lfFaceName);
            std::strncpy(logFont.lfFaceName, name, sizeof logFont.lfFaceName - 1);
            logFont.lfPitchAndFamily = uint8_t(pf);
            logFont.lfCharSet = uint8_t(cs);
            changed();
            return 0;
        }
        case 0x80:
            *len = 5;
            if (!digits(3, 10, &v)) return refuse(5);
            // The three digits are a percentage of the base size, not of the current one, so size
            // codes do not multiply: "050" with a base of 240 gives 120 twips.
            logFont.lfHeight = -PixHeight(this, int(v * 0.01 * baseSize));
            changed();
            return 0;
        case 0xC0:
            *len = 8;
            if (!digits(6, 16, &v)) return refuse(8);
            // Read as one number: the first pair is blue, the last red.
            textColour = COLORREF(v);
            changed();
            return 0;
        case 0xB0:
            return refuse(8);
        case 0xF0:
            return refuse(4);
        case 0xD0: {
            // A text variable left unexpanded is passed over whole.
            int n = vc::PtcCodeSpan(p);
            *len = n > 0 ? n : 2;
            return 0;
        }
        default:
            return refuse(2);
        }
    }
    *len = 2;
    return 0;
}

// ---- measuring ----

namespace {
// A code must lie whole inside the text; its terminator may not cut it.
bool CodeFits(const char* p, int len) {
    // Stops at the first NUL, so a length reaching beyond the text does not lead to reading beyond
    // it.
    for (int k = 1; k < len; ++k)
        if (!p[k]) return false;
    return true;
}
} // namespace

// Measures one line starting at text with a limit in twips. 0 done, 1 the
// first word alone is too wide (the line is then empty), -1 an error.
int PRINTPAINT::MeasureLine(const char* text, int limitTw, int first, LINEWRAP* line, int* widest,
                            int* minOverflow, int* words) {
    (void)first;
    // The limit in design units, rounded down: 1440 twips at size 240 and an em of 2048 are 12288.
    // Callers make sure that fontSize is at least 1.
    const int64_t limit = int64_t(emSquare) * limitTw / fontSize;
    int64_t width = 0;
    int bytes = 0, blanks = 0, result = 0;
    const char* p = text;
    for (;;) {
        // One word: its leading blanks, then characters up to a blank, CR,
        // the end, or a hyphen (taken in), at most 50 bytes.
        const char* q = p;
        int lead = 0;
        int64_t w = 0, visible = 0;
        // Blanks belong to the word after them. If that word does not fit, its blanks are not in
        // the line's width but become trailing bytes: "ab cd" broken after "ab" has one trailing
        // blank, and the next line starts at "c".
        while (Blank(*q)) {
            if (!(flags & kFontSelected) && SelectFont(kSrcSelectFont)) return -1;
            if (!(flags & kWidthsCurrent) && MeasureWidths(kSrcMeasure)) return -1;
            w += charWidths[uint8_t(*q)];
            ++lead;
            ++q;
        }
        if (!*q || *q == '\r') break;
        int held = 0;
        while (*q && !Blank(*q) && *q != '\r' && held < kWordMax) {
            if (uint8_t(*q) == 0xFF) {
                int len = 0;
                if (ApplyCode(q, &len)) return -1;
                if (!CodeFits(q, len)) return -1;
                q += len;
                held += len;
                continue;
            }
            // Checked for each character, since a code inside the word may have cleared either
            // bit.
            if (!(flags & kFontSelected) && SelectFont(kSrcSelectFont)) return -1;
            if (!(flags & kWidthsCurrent) && MeasureWidths(kSrcMeasure)) return -1;
            int cw = charWidths[uint8_t(*q)];
            w += cw;
            // Without the leading blanks, for the widest-word result.
            visible += cw;
            ++held;
            // The hyphen stays with its word, and the line may break after it.
            if (*q++ == '-') break;
        }
        if (held == 0) break; // only codes up to the end
        int wordBytes = int(q - p);
        // Besides the width, the counts end a line: the blanks are packed into ten bits, which
        // hold no more than 1023.
        if (width + w > limit || bytes + wordBytes > 4000 || blanks + lead > 1023) {
            if (bytes == 0) result = 1;
            if (minOverflow) {
                // Keeps the smallest excess over the lines measured so far, with -1 for none yet.
                // A break caused by the counts can give 0 or less, which TextWrap reports as 0.
                int64_t over = width + w - limit;
                if (*minOverflow < 0 || over < *minOverflow) *minOverflow = int(over);
            }
            break;
        }
        bytes += wordBytes;
        blanks += lead;
        width += w;
        if (words) ++*words;
        if (widest && visible > *widest) *widest = int(visible);
        p = q;
    }
    // Trailing bytes: blanks and codes after the last word, then the line end.
    const char* t = text + bytes;
    int trailing = 0;
    for (;;) {
        if (Blank(*t) && trailing < 1000) {
            ++t;
            ++trailing;
        } else if (uint8_t(*t) == 0xFF && trailing < 1000) {
            int len = 0;
            if (ApplyCode(t, &len) || !CodeFits(t, len)) return -1;
            t += len;
            trailing += len;
        } else {
            break;
        }
    }
    // CR, or CR and LF together, is one line end. An LF without a CR before it is measured as a
    // character like others.
    if (*t == '\r') {
        ++t;
        ++trailing;
        if (*t == '\n') ++trailing;
    }
    // Total bytes go in from bit 0, blanks from bit 12, trailing bytes from bit 22. "ab cd" with
    // CR LF, all fitting, has 5 + 2 = 7 bytes, 1 blank and 2 trailing.
    line->bits = uint32_t(bytes + trailing) | (uint32_t(blanks) << 12) | (uint32_t(trailing) << 22);
    line->width = uint16_t(UpTwips(width, fontSize, emSquare));
    line->spare = 0;
    return result;
}

int PRINTPAINT::TextLineWrap(const char* text, LINEWRAP* line, int* widestWord) {
    MORVELL_UTIL* u = Util();
    // Measures a single line against the largest limit, 32767 twips. Returns 1 when the first word
    // alone exceeds it, otherwise 0, which covers errors too. Codes are applied on the way and
    // their effect remains in the font state.
    if (!vc::Enter(u, kSrcLineWrap)) return 0;
    if (!line) {
        u->_ErrStat_report(kSrcLineWrap, MVERR_NULL_ARG);
        return 0;
    }
    *line = LINEWRAP{0, 0, 0};
    if (widestWord) *widestWord = 0;
    if (!(flags & kFontSelected) && hdc) SelectFont(kSrcSelectFont);
    if (fontSize < 1 || emSquare < 1) {
        u->_ErrStat_report(kSrcLineWrap, MVERR_DATA);
        return 0;
    }
    if (!text || !*text) return 0;
    int widest = 0;
    int r = MeasureLine(text, 32767, 1, line, &widest, nullptr, nullptr);
    if (widestWord) *widestWord = UpTwips(widest, fontSize, emSquare);
    vc::Leave(u, kSrcLineWrap);
    return r == 1 ? 1 : 0;
}

int PRINTPAINT::TextLineLen(const char* text) {
    // Width in twips without trailing blanks; 0 for no text, -1 when the first word is too wide.
    if (!text || !*text) return 0;
    LINEWRAP l;
    if (TextLineWrap(text, &l, nullptr) == 1) return -1;
    return l.width;
}

int PRINTPAINT::TextWrap(const char* text, TEXTWRAP** wrap, POINT* extent, int width, int align,
                         int left, int first, int right, int* widestWord, int* minOverflow,
                         int* words) {
    // Breaks the text into lines with MeasureLine and stores them in a block that grows through
    // the holder. Returns 0 when the text was broken without trouble, and 1 when a width, a word,
    // a code or the block size stopped it; lines found up to then are kept and counted.
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcWrap)) return 0;
    if (!wrap) {
        u->_ErrStat_report(kSrcWrap, MVERR_NULL_HOLDER);
        return 0;
    }
    if (!(flags & kFontSelected) && hdc) SelectFont(kSrcSelectFont);
    if (fontSize < 1 || emSquare < 1) {
        u->_ErrStat_report(kSrcWrap, MVERR_DATA);
        return 0;
    }
    if (left == kNoIndent) left = 0;
    if (first == kNoIndent) first = 0;
    if (right == kNoIndent) right = 0;
    // Centred (1) and right-aligned (2) text has no first-line indent. The wrapped TextOutA does
    // the same, and the two must agree.
    if (align == 1 || align == 2) first = 0;
    if (words) *words = 0;
    if (extent) *extent = POINT{0, 0};
    if (widestWord) *widestWord = 0;
    if (minOverflow) *minOverflow = 0;
    // With width 5000, left 300, right 200 and first 400, lines have 4500 twips and the first of a
    // paragraph 4100.
    int avail = width - left - right, firstAvail = avail - first;
    // The block: at least 24 bytes, zeroed, with the header.
    int32_t size = 24;
    TEXTWRAP* w = static_cast<TEXTWRAP*>(u->ShoReSize(wrap, size));
    if (!w) return 1;
    std::memset(w, 0, size_t(size));
    w->utilHolder.m_pUtil = u;
    // Tested after the block exists, so unusable indents or an empty text still leave the caller a
    // zeroed block without lines.
    if (avail < 0) return 1;
    if (!text || !*text) return 0;
    if (avail <= 0 || firstAvail < 0 || left < 0 || right < 0 || left + first < 0) return 1;
    int result = 0, count = 0, widest = 0, widestLine = 0, over = -1;
    bool firstLine = true;
    const char* p = text;
    while (*p) {
        int32_t need = kTextWrapHeader + (count + 1) * int32_t(sizeof(LINEWRAP));
        if (need > size) {
            // Grows by half the lines so far, but at least 20: from 10 to 30 lines, from 100 to
            // 150. At the byte cap it stops once not even one more line fits.
            int grow = count / 2 > 20 ? count / 2 : 20;
            int32_t newSize = kTextWrapHeader + (count + grow) * int32_t(sizeof(LINEWRAP));
            if (newSize > kWrapMaxBytes) newSize = kWrapMaxBytes;
            if (newSize < need) {
                result = 1;
                break;
            }
            // Resizing can return another address, so w is replaced here and the reference to the
            // line is taken afterwards. Just the added part is zeroed; the finished lines stay.
            w = static_cast<TEXTWRAP*>(u->ShoReSize(wrap, newSize));
            if (!w) return 1;
            std::memset(reinterpret_cast<uint8_t*>(w) + size, 0, size_t(newSize - size));
            size = newSize;
        }
        LINEWRAP& l = w->lines[count];
        int r =
            MeasureLine(p, firstLine ? firstAvail : avail, firstLine, &l, &widest, &over, words);
        if (r < 0) {
            result = 1;
            break;
        }
        ++count;
        // The extent counts the left and first-line indents, but not the right one.
        int x = l.width + left + (firstLine ? first : 0);
        if (x > widestLine) widestLine = x;
        if (r == 1) {
            result = 1;
            break;
        }
        int n = LineBytes(l);
        // A line that takes no bytes would repeat without end.
        if (n == 0) break;
        // A line after an LF begins a paragraph and gets the first-line limit again.
        firstLine = p[n - 1] == '\n';
        p += n;
    }
    w = static_cast<TEXTWRAP*>(vc::LoadPtr(wrap));
    if (w) w->count = count;
    if (extent) *extent = POINT{widestLine, count * lineHeight};
    if (widestWord) *widestWord = UpTwips(widest, fontSize, emSquare);
    // The least by which a word missed fitting: a box wider by this much would break at least one
    // line differently.
    if (minOverflow) *minOverflow = over > 0 ? UpTwips(over, fontSize, emSquare) : 0;
    // Gives back the unused lines but keeps room for one, even when there are none.
    u->ShoReSize(wrap, kTextWrapHeader + (count > 0 ? count : 1) * int32_t(sizeof(LINEWRAP)));
    vc::Leave(u, kSrcWrap);
    return result;
}

void PRINTPAINT::TruncateAnsiAtLine(char* text, TEXTWRAP* wrap, int width, int line,
                                    const char* suffix) {
    // Cuts the text in place at the given line, counted from 1, so that the suffix fits within
    // width. wrap must come from this same text. A line with room left for the suffix is not
    // changed.
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcTruncate)) return;
    if (!text || !wrap || !suffix) {
        u->_ErrStat_report(kSrcTruncate, MVERR_NULL_ARG);
        return;
    }
    if (line < 1 || line > wrap->count) {
        u->_ErrStat_report(kSrcTruncate, MVERR_RANGE);
        return;
    }
    if (!(flags & kFontSelected) && SelectFont(kSrcSelectFont)) return;
    if (!(flags & kWidthsCurrent) && MeasureWidths(kSrcTruncate)) return;
    char* p = text;
    size_t len = std::strlen(text);
    for (int i = 0; i < line - 1; ++i) {
        // An earlier line wider than the box, or longer than the text that is left, shows that
        // wrap does not belong to this text and width.
        if (wrap->lines[i].width > width || size_t(LineBytes(wrap->lines[i])) > len) {
            u->_ErrStat_report(kSrcTruncate, MVERR_RANGE);
            return;
        }
        p += LineBytes(wrap->lines[i]);
        len -= size_t(LineBytes(wrap->lines[i]));
    }
    int sl = TextLineLen(suffix);
    int avail = width - sl;
    if (sl < 0 || avail < 0) {
        u->_ErrStat_report(kSrcTruncate, MVERR_RANGE);
        return;
    }
    // Measuring the suffix applies its codes, which may have made the widths stale.
    if (!(flags & kWidthsCurrent) && MeasureWidths(kSrcTruncate)) return;
    int n = LineBytes(wrap->lines[line - 1]);
    size_t suffixLen = std::strlen(suffix);
    for (int i = 0; i < n && p[i]; ++i) {
        if (uint8_t(p[i]) == 0xFF) {
            u->_ErrStat_report(kSrcTruncate, MVERR_RANGE);
            return;
        }
        // Rounded up to twips for each character, so the sum errs towards cutting early. Reaching
        // exactly 0 cuts too.
        avail -= (charWidths[uint8_t(p[i])] * fontSize + emSquare - 1) / emSquare;
        if (avail <= 0) {
            // The suffix replaces this character and ends the text; the
            // text's own length bounds how much of it can be written.
            size_t room = len - size_t(i);
            size_t k = suffixLen < room ? suffixLen : room;
            std::memcpy(p + i, suffix, k);
            p[i + k] = 0;
            return;
        }
    }
}

// ---- drawing ----

int PRINTPAINT::DrawLine(const char* text, LINEWRAP line, POINT at, int target, int angle) {
    // Draws one line in runs of characters that share a font, and returns 0, or 1 on failure. The
    // start is in twips; a target above the line's width spreads the difference over its blanks.
    MORVELL_UTIL* u = Util();
    if (!(flags & kFontSelected) && SelectFont(kSrcDrawLine)) return 1;
    if (fontSize < 1 || emSquare < 1) {
        u->_ErrStat_report(kSrcDrawLine, MVERR_DATA);
        return 1;
    }
    int ox = int(TwipToPixPosX(at.x)), oy = int(TwipToPixPosY(at.y));
    int blanks = LineBlanks(line), total = LineBytes(line), trailing = LineTrailing(line);
    if (trailing > total) {
        u->_ErrStat_report(kSrcDrawLine, MVERR_LINE_MISMATCH);
        return 1;
    }
    // The extra of each blank in 1/256 design units; justified lines only
    // stretch.
    uint32_t extra = 0;
    // For example, 400 twips over 10 blanks at size 240 and an em of 2048 give 87381, or 341.3
    // units, which is 40 twips for each blank.
    if (blanks > 0 && target > line.width)
        extra = uint32_t(uint64_t(uint32_t(emSquare)) * uint32_t(target - line.width) * 256 /
                         uint32_t(blanks) / uint32_t(fontSize));
    double c = 1, s = 0;
    if (angle) {
        c = std::cos(angle * kDegree10);
        // Advances are in horizontal pixels, so the vertical share is scaled by the ratio of the
        // resolutions.
        s = std::sin(angle * kDegree10) * (dpiX ? double(dpiY) / dpiX : 1.0);
    }
    int drawn = total - trailing;
    // The sum from the start of the line. Positions are rounded from this total and not added up
    // from rounded widths, so rounding errors do not grow along the line.
    uint64_t run256 = 0;
    int prevPos = 0;
    char buf[200];
    int adv[200];
    int n = 0, runStart = 0;
    bool firstRun = true;
    auto flush = [&]() {
        if (n == 0) return;
        int dx = 0, dy = 0;
        if (!firstRun) {
            // Later runs start runStart pixels along the baseline; the vertical part is negative
            // because pixel rows count downwards.
            dx = int(runStart * c + 0.5);
            dy = int(-runStart * s + 0.5);
        }
        if (!(flags & kFontSelected)) SelectFont(kSrcDrawLine);
        MvGdi_TextOut(hdc, ox + dx, oy + dy, buf, n, adv);
        firstRun = false;
        n = 0;
    };
    for (int i = 0; i < total; ++i) {
        char ch = text[i];
        if (!ch) {
            flush();
            u->_ErrStat_report(kSrcDrawLine, MVERR_LINE_MISMATCH);
            return 1;
        }
        if (uint8_t(ch) == 0xFF) {
            // What is collected must go out before the code changes the font or colour.
            flush();
            int len = 0;
            if (ApplyCode(text + i, &len) || !CodeFits(text + i, len)) return 1;
            i += len - 1;
            continue;
        }
        // Trailing characters are not drawn, but the loop still passes them so that codes among
        // them apply to the next line.
        if (i >= drawn) continue;
        if (n == 0) runStart = prevPos;
        if (!(flags & kFontSelected) && SelectFont(kSrcDrawLine)) return 1;
        if (!(flags & kWidthsCurrent) && MeasureWidths(kSrcDrawLine)) return 1;
        run256 += uint64_t(charWidths[uint8_t(ch)]) * 256 + (Blank(ch) ? extra : 0);
        int64_t design = int64_t(run256 >> 8);
        // Half an em is added to round to the nearest twip: 1000 units at size 240 and an em of
        // 2048 give 117.
        int pos = int(TwipToPixWd(long((int64_t(fontSize) * design + emSquare / 2) / emSquare)));
        buf[n] = ch;
        // The advance is the step between two rounded positions: positions 7, 13 and 20 give 7, 6
        // and 7.
        adv[n] = pos - prevPos;
        prevPos = pos;
        if (++n == 200) flush();
    }
    flush();
    return 0;
}

void PRINTPAINT::TextLineOut(const char* text, LINEWRAP line, POINT at) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcLineOut) || !text) return;
    // For unrotated text; the line is drawn at its own width, without stretching.
    if (logFont.lfEscapement) {
        u->_ErrStat_report(kSrcLineOut, MVERR_RANGE);
        return;
    }
    DrawLine(text, line, at, line.width, 0);
    vc::Leave(u, kSrcLineOut);
}

namespace {
// The one-line forms: measure with the codes, put the font back, set the
// angle, move the start for the alignment, draw.
int OneLine(PRINTPAINT* p, const char* text, POINT at, int align, int angle, uint16_t src) {
    // Returns the width drawn in twips, or 0 when nothing was drawn.
    MORVELL_UTIL* u = p->Util();
    if (!vc::Enter(u, src)) return 0;
    // Justifying (3) needs a width to fill, which these forms do not have.
    if (align == 3 || align < 0 || align > 3) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return 0;
    }
    if (!text || !*text) return 0;
    int face, size, bold, italic, underline, lh;
    COLORREF colour;
    // Measuring applies the codes, and drawing will apply them again from the start, so the font
    // is saved before and put back between the two.
    p->SaveFont(&face, &size, &bold, &italic, &underline, &colour, &lh);
    LINEWRAP line;
    p->TextLineWrap(text, &line, nullptr);
    p->SetFont(face, size, bold, italic, underline, colour, lh, 0);
    // After SetFont, which sets the rotation to 0.
    p->SetAngle(angle);
    int half = line.width / 2;
    // At 900 the text runs upwards, so the start moves down: a width of 1000 centred on y 3000
    // starts at 3500. At angles other than 0 and 900 the start stays where it is.
    if (angle == 900) {
        if (align == 1) at.y += half;
        if (align == 2) at.y += line.width;
    } else if (angle == 0) {
        if (align == 1) at.x -= half;
        if (align == 2) at.x -= line.width;
    }
    // An error from measuring or setting the font leaves the text undrawn.
    int failed = vc::Pending(u) ? 1 : p->DrawLine(text, line, at, line.width, angle);
    if (angle) p->SetAngle(0);
    vc::Leave(u, src);
    return failed ? 0 : line.width;
}
} // namespace

int PRINTPAINT::TextOutA(const char* text, POINT at, int align) {
    return OneLine(this, text, at, align, 0, kSrcOutLine);
}

int PRINTPAINT::TextOutVert(const char* text, POINT at, int align) {
    return OneLine(this, text, at, align, 900, kSrcOutVert);
}

int PRINTPAINT::TextOutAngled(const char* text, POINT at, int tenths) {
    return OneLine(this, text, at, 0, tenths, kSrcOutAngled);
}

// Draws the lines that TextWrap stored. The text, width, alignment and indents should be those
// given to TextWrap, as the offsets are computed anew from them.
void PRINTPAINT::TextOutA(const char* text, TEXTWRAP* wrap, POINT at, int width, int align,
                          int left, int first, int right) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcOutWrapped)) return;
    if (!(flags & kFontSelected) && SelectFont(kSrcOutWrapped)) return;
    if (!text) return;
    bool any = false;
    // Text of blanks and control characters alone is not drawn. A code counts as content, since
    // 0xFF is above 32.
    for (const char* q = text; *q; ++q)
        if (uint8_t(*q) > 32) {
            any = true;
            break;
        }
    if (!any) return;
    if (left == kNoIndent) left = 0;
    if (first == kNoIndent) first = 0;
    if (right == kNoIndent) right = 0;
    if (align == 1 || align == 2) first = 0;
    // Both values start out for a first line; the loop takes the indent out and puts it back as
    // paragraphs come.
    int offset = left + first;
    int avail = width - left - first - right;
    if (!wrap || avail <= 0 || left < 0 || right < 0 || left + first < 0) {
        u->_ErrStat_report(kSrcOutWrapped, MVERR_RANGE);
        return;
    }
    // The rotation comes from the current font, so SetAngle has to be called beforehand.
    int angle = logFont.lfEscapement;
    double c = std::cos(angle * kDegree10), s = std::sin(angle * kDegree10);
    double ox = at.x, oy = at.y;
    int y = at.y;
    const char* p = text;
    size_t left_bytes = std::strlen(text);
    bool firstLine = true;
    for (int i = 0; i < wrap->count; ++i) {
        const LINEWRAP& l = wrap->lines[i];
        int n = LineBytes(l);
        if (size_t(n) > left_bytes) {
            u->_ErrStat_report(kSrcOutWrapped, MVERR_LINE_MISMATCH);
            return;
        }
        bool endsLf = n > 0 && p[n - 1] == '\n';
        bool last = i == wrap->count - 1;
        int alignOff = align == 1 ? (avail - l.width + 1) / 2 : align == 2 ? avail - l.width : 0;
        int target = l.width;
        // The last line and those ending a paragraph are stretched just when they fill over 95
        // percent already: with 4000 available, from 3801.
        if (align == 3 && (!(last || endsLf) || l.width > 0.95 * avail)) target = avail;
        int d = offset + alignOff;
        int failed;
        if (!angle) {
            failed = DrawLine(p, l, POINT{at.x + d, y}, target, 0);
            y += lineHeight;
        } else {
            failed =
                DrawLine(p, l, POINT{int(ox + d * c + 0.5), int(oy - d * s + 0.5)}, target, angle);
            // The next line lies at a right angle to the baseline: at 900 it moves right by the
            // line height. The position stays fractional so that rounding does not add up over the
            // lines.
            ox += lineHeight * s;
            oy += lineHeight * c;
        }
        if (failed) break;
        // With first 400, avail goes from 4100 to 4500 after the first line, and back to 4100
        // after a line ending in LF.
        if (firstLine) {
            offset -= first;
            avail += first;
        }
        firstLine = endsLf;
        if (endsLf) {
            offset += first;
            avail -= first;
        }
        p += n;
        left_bytes -= size_t(n);
    }
    vc::Leave(u, kSrcOutWrapped);
}

void PRINTPAINT::TextOutA(const char* text, TEXTWRAP* wrap, POINT at, int first, int last) {
    // Draws lines first to last, counted from 1 and both included, with the range cut to the lines
    // there are. The first line drawn is placed at the given point, whatever its number.
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcOutLines)) return;
    if (!wrap || last < first) {
        u->_ErrStat_report(kSrcOutLines, MVERR_RANGE);
        return;
    }
    if (logFont.lfEscapement) {
        u->_ErrStat_report(kSrcOutLines, MVERR_DATA);
        return;
    }
    if (!text) return;
    if (first < 1) first = 1;
    if (last > wrap->count) last = wrap->count;
    const char* p = text;
    size_t left_bytes = std::strlen(text);
    // Steps over the earlier lines by their byte counts alone; codes in them are not applied.
    for (int i = 1; i < first && i <= wrap->count; ++i) {
        size_t n = size_t(LineBytes(wrap->lines[i - 1]));
        if (n > left_bytes) return;
        p += n;
        left_bytes -= n;
    }
    int y = at.y;
    for (int i = first; i <= last; ++i) {
        const LINEWRAP& l = wrap->lines[i - 1];
        if (DrawLine(p, l, POINT{at.x, y}, l.width, 0)) break;
        size_t n = size_t(LineBytes(l));
        if (n > left_bytes) break;
        p += n;
        left_bytes -= n;
        y += lineHeight;
    }
    vc::Leave(u, kSrcOutLines);
}
