/*
 * Maps Windows face names to installed font families and supplies their glyph numbers and metrics
 * for single-byte text. A name goes through the alias table or straight to the list of installed
 * families; the resolved family, style and encoding then select a cached face, built on first use.
 * Family list and face cache are shared state under one mutex, which the public functions take and
 * the helpers expect to be held already. Enumeration rereads the installed families, while other
 * calls use the list as last read.
 */
#include "platform/paint/fonts_p.h"

#include "platform/base/cp1252.h"
#include "platform/paint/paint_p.h"

#include <QFont>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace ppaint {

namespace {

// The one alias table: each Windows face name the system's documents and
// code use, the installed families that stand in for it (the first one
// installed wins), and the pitch-and-family and character-set bytes the
// face reports. Faces that are not listed (MS Sans Serif, a bitmap face)
// resolve for drawing but are not offered as TrueType families.
struct Alias {
    const char* name;
    // Tried from left to right; a null ends the list early.
    const char* families[4];
    uint8_t pitchFamily;
    uint8_t charSet;
    bool listed;
};

// Searched from the top without regard to case, so a name must appear only once.
const Alias kAliases[] = {
    {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans", nullptr}, 0x22, 0, true},
    {"Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif", nullptr}, 0x12, 0, true},
    {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", nullptr}, 0x31, 0, true},
    {"Verdana", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}, 0x22, 0, true},
    {"Tahoma", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}, 0x22, 0, true},
    {"Georgia", {"DejaVu Serif", "Liberation Serif", nullptr, nullptr}, 0x12, 0, true},
    {"Symbol", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}, 0x12, 2, true},
    {"Wingdings", {"DejaVu Sans", "Liberation Sans", nullptr, nullptr}, 0x02, 2, true},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr, nullptr}, 0x22, 0, false},
    {"Times", {"Liberation Serif", "DejaVu Serif", nullptr, nullptr}, 0x12, 0, false},
    {"Helvetica", {"Liberation Sans", "DejaVu Sans", nullptr, nullptr}, 0x22, 0, false},
    {"Courier", {"Liberation Mono", "DejaVu Sans Mono", nullptr, nullptr}, 0x31, 0, false},
};

// The symbol encoding of the Symbol face where it differs from the Latin
// letters: Greek letters and the common mathematical signs.
char16_t SymbolToUnicode(uint8_t b) {
    // Indexed by the letter's distance from 'A': 'C' is entry 2, 0x3A7 (capital chi). The
    // lower-case table works the same way from 'a'.
    static const char16_t upper[26] = {
        0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399, 0x3D1, 0x39A, 0x39B, 0x39C,
        0x39D, 0x39F, 0x3A0, 0x398, 0x3A1, 0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    static const char16_t lower[26] = {
        0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9, 0x3D5, 0x3BA, 0x3BB, 0x3BC,
        0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1, 0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    if (b >= 'A' && b <= 'Z') return upper[b - 'A'];
    if (b >= 'a' && b <= 'z') return lower[b - 'a'];
    switch (b) {
    case 0x22:
        return 0x2200;
    case 0x24:
        return 0x2203;
    case 0x27:
        return 0x220B;
    case 0x2A:
        return 0x2217;
    case 0x2D:
        return 0x2212;
    case 0x40:
        return 0x2245;
    case 0x5C:
        return 0x2234;
    case 0x5E:
        return 0x22A5;
    case 0x7E:
        return 0x223C;
    case 0xA3:
        return 0x2264;
    case 0xA5:
        return 0x221E;
    case 0xAB:
        return 0x2194;
    case 0xAC:
        return 0x2190;
    case 0xAD:
        return 0x2191;
    case 0xAE:
        return 0x2192;
    case 0xAF:
        return 0x2193;
    case 0xB0:
        return 0x00B0;
    case 0xB1:
        return 0x00B1;
    case 0xB3:
        return 0x2265;
    case 0xB4:
        return 0x00D7;
    case 0xB7:
        return 0x2022;
    case 0xB8:
        return 0x00F7;
    case 0xB9:
        return 0x2260;
    case 0xBA:
        return 0x2261;
    case 0xBB:
        return 0x2248;
    case 0xD6:
        return 0x221A;
    case 0xE5:
        return 0x2211;
    case 0xF2:
        return 0x222B;
    default:
        // Digits, most punctuation and every other byte not named above keep their Windows-1252
        // meaning.
        return char16_t(pbase::Cp1252ToCodePoint(b));
    }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (pbase::Cp1252Lower(uint8_t(a[i])) != pbase::Cp1252Lower(uint8_t(b[i]))) return false;
    return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        uint8_t x = pbase::Cp1252Lower(uint8_t(a[i])), y = pbase::Cp1252Lower(uint8_t(b[i]));
        // The first differing lower-cased byte decides. When one name is the start of the other,
        // the shorter sorts first, so "Arial" comes before "Arial Black".
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Not recursive: code that holds it must call ResolveLocked, since ResolveFace would lock a second
// time and hang. Being a function static, it exists before its first use, whatever the order of
// start-up.
std::mutex& FontMutex() {
    static std::mutex m;
    return m;
}

// Installed scalable families by their Windows-1252 name.
std::vector<std::string>& Installed(bool refresh) {
    static std::vector<std::string> families;
    static bool made = false;
    if (!made || refresh) {
        // The font database needs a running GUI application object, so this comes before the first
        // query.
        EnsureGuiApp();
        families.clear();
        for (const QString& f : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(f) || !QFontDatabase::isSmoothlyScalable(f))
                continue;
            families.push_back(QStringToCp1252(f));
        }
        made = true;
    }
    return families;
}

const std::string* FindInstalled(std::string_view name) {
    for (const std::string& f : Installed(false))
        if (EqualNoCase(f, name)) return &f;
    return nullptr;
}

const Alias* FindAlias(std::string_view name) {
    for (const Alias& a : kAliases)
        if (EqualNoCase(a.name, name)) return &a;
    return nullptr;
}

// A name in the alias table resolves only through its listed families, and is empty when none of
// them is installed. Any other name must itself be an installed family. The result carries the
// spelling of the installed family, not that of the caller.
std::string ResolveLocked(std::string_view face) {
    if (const Alias* a = FindAlias(face)) {
        for (const char* f : a->families) {
            if (!f) break;
            if (const std::string* s = FindInstalled(f)) return *s;
        }
        return {};
    }
    if (const std::string* s = FindInstalled(face)) return *s;
    return {};
}

uint8_t GuessPitchFamily(const std::string& name, bool fixed) {
    // The fixed-pitch flag outranks the name, so a monospaced family is modern even with "sans" in
    // its name.
    if (fixed) return kFamilyModern | kFixedPitch;
    std::string lower;
    for (char c : name)
        lower += char(pbase::Cp1252Lower(uint8_t(c)));
    // "sans" is tested before "serif" because names such as "MS Sans Serif" hold both and belong
    // to the swiss family.
    if (lower.find("sans") != std::string::npos) return kFamilySwiss | kVariablePitch;
    if (lower.find("serif") != std::string::npos) return kFamilyRoman | kVariablePitch;
    return kFamilyDontCare | kVariablePitch;
}

// The Windows ascent and descent of the OS/2 table (usWinAscent at 74,
// usWinDescent at 76, big-endian) where the font has one, else the ones
// the font engine reports.
void ReadVerticalMetrics(const QRawFont& raw, DesignMetrics* m) {
    QByteArray os2 = raw.fontTable("OS/2");
    // The last byte read is at offset 77, hence 78. The bytes 0x07 0x3E at 74 give 7 * 256 + 62 =
    // 1854 font units.
    if (os2.size() >= 78) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(os2.constData());
        m->ascent = (p[74] << 8) | p[75];
        m->descent = (p[76] << 8) | p[77];
    } else {
        m->ascent = int32_t(std::lround(raw.ascent()));
        m->descent = int32_t(std::lround(raw.descent()));
    }
}

} // namespace

// Returns a face owned by the cache, or null when the name resolves to nothing or the font cannot
// be loaded. Entries are never removed, so the pointer stays valid after the lock is released and
// callers must not delete it.
const ResolvedFace* GetResolvedFace(std::string_view face, bool bold, bool italic, bool symbol) {
    std::lock_guard<std::mutex> lock(FontMutex());
    EnsureGuiApp();
    std::string family = ResolveLocked(face);
    if (family.empty()) return nullptr;
    using Key = std::tuple<std::string, bool, bool, bool>;
    static std::map<Key, std::unique_ptr<ResolvedFace>> cache;
    // Keyed by the resolved family, not the requested name, so "Arial" and "Helvetica" share an
    // entry when both resolve to Liberation Sans. The symbol flag belongs in the key because it
    // changes which glyph each byte selects.
    Key key{family, bold, italic, symbol};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();

    QFont qf(Cp1252ToQString(family));
    qf.setWeight(bold ? QFont::Bold : QFont::Normal);
    qf.setItalic(italic);
    qf.setHintingPreference(QFont::PreferNoHinting);
    // Without NoFontMerging, characters the family lacks could be taken from another font, whose
    // glyph numbers mean nothing in this one.
    qf.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    qf.setPixelSize(100);
    QRawFont raw = QRawFont::fromFont(qf);
    // Failures are not cached, so a later call tries again.
    if (!raw.isValid()) return nullptr;
    auto r = std::make_unique<ResolvedFace>();
    int em = int(raw.unitsPerEm());
    if (em < 1) return nullptr;
    // With the pixel size equal to the em square, one pixel is one font unit. This must precede
    // the metrics below, because the fallback ascent and descent and the advances are all scaled
    // by the pixel size. The 100 set earlier only serves to load the font.
    raw.setPixelSize(em);
    r->raw = raw;
    r->metrics.emSquare = em;
    ReadVerticalMetrics(raw, &r->metrics);
    QList<quint32> glyphs;
    for (int b = 0; b < 256; ++b) {
        char16_t ch =
            symbol ? SymbolToUnicode(uint8_t(b)) : char16_t(pbase::Cp1252ToCodePoint(uint8_t(b)));
        QChar qc(ch);
        quint32 g = 0;
        int n = 1;
        raw.glyphIndexesForChars(&qc, 1, &g, &n);
        // Glyph 0, the font's missing-glyph shape, stays for a character it does not have. It is
        // appended as well, so that the position in the advance list remains the byte value.
        r->glyph[size_t(b)] = g;
        glyphs.append(g);
    }
    QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    for (int b = 0; b < 256 && b < adv.size(); ++b)
        r->metrics.advance[b] = int32_t(std::lround(adv[b].x()));
    const ResolvedFace* out = r.get();
    cache.emplace(key, std::move(r));
    return out;
}

std::vector<FaceInfo> EnumTrueTypeFaces() {
    std::vector<FaceInfo> out;
    {
        std::lock_guard<std::mutex> lock(FontMutex());
        // Picks up fonts installed or removed since the last call; the loop then walks that fresh
        // list.
        Installed(true);
        for (const std::string& f : Installed(false)) {
            QString qf = Cp1252ToQString(f);
            FaceInfo info;
            info.name = f;
            info.pitchFamily = GuessPitchFamily(f, QFontDatabase::isFixedPitch(qf));
            QList<QFontDatabase::WritingSystem> ws = QFontDatabase::writingSystems(qf);
            info.charSet = ws.contains(QFontDatabase::Symbol) && !ws.contains(QFontDatabase::Latin)
                               ? kSymbolCharSet
                               : kAnsiCharSet;
            out.push_back(info);
        }
        for (const Alias& a : kAliases) {
            // An alias is offered only if a substitute is installed, and skipped when a family of
            // that very name is already in the list from the loop above.
            if (!a.listed || ResolveLocked(a.name).empty() || FindInstalled(a.name)) continue;
            out.push_back(FaceInfo{a.name, a.pitchFamily, a.charSet});
        }
    }
    // Families that differ only in case compare equal and keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(), [](const FaceInfo& x, const FaceInfo& y) {
        return LessNoCase(x.name, y.name);
    });
    return out;
}

std::string ResolveFace(std::string_view face) {
    std::lock_guard<std::mutex> lock(FontMutex());
    return ResolveLocked(face);
}

std::vector<std::string> AliasedFaceNames() {
    std::vector<std::string> out;
    for (const Alias& a : kAliases)
        out.push_back(a.name);
    return out;
}

bool FaceStyleInstalled(std::string_view face, bool bold, bool italic) {
    // Takes and releases the lock by itself, so this function must be called without it. The
    // styles tested are those of the substitute family, not of the name asked for.
    std::string family = ResolveFace(face);
    if (family.empty()) return false;
    QString qf = Cp1252ToQString(family);
    for (const QString& style : QFontDatabase::styles(qf)) {
        bool b = QFontDatabase::weight(qf, style) >= QFont::DemiBold;
        bool i = QFontDatabase::italic(qf, style);
        // Both flags must match in one style: a family with separate bold and italic styles does
        // not count as having bold italic.
        if (b == bold && i == italic) return true;
    }
    return false;
}

int GetDesignMetrics(std::string_view face, int weight, bool italic, uint8_t charSet,
                     DesignMetrics* out) {
    if (!out) return 1;
    // Weights fold into two faces: 500 uses the normal one, 600 and above the bold one. The
    // results are in font units, to be scaled by emSquare: an advance of 1024 in an em of 2048 is
    // half the font size. On failure out is left untouched.
    const ResolvedFace* r = GetResolvedFace(face, weight >= 600, italic, charSet == kSymbolCharSet);
    if (!r) return 1;
    *out = r->metrics;
    return 0;
}

} // namespace ppaint
