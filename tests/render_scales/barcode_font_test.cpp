// The bar-code entry with its font: no free Code 39 font is packaged, so a
// fontconfig configuration of this program alone gives an installed font the
// face name "3 of 9 Barcode" before the font database starts.
#include "scales_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The first exact file name match wins, with /usr/share/fonts searched before
// /usr/local/share/fonts. An empty path means that neither holds the font.
fs::path FindFont(const char* name) {
    std::error_code ec;
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        if (!fs::exists(root, ec)) continue;
        // The error_code forms end the walk at a folder that can't be read, where the plain forms
        // would throw. This runs while a global is being constructed, and an exception there would
        // end the program before any test.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name) return it->path();
    }
    return {};
}

// Renames the face of a copy of Liberation Mono when fontconfig scans it.
struct BarcodeFace {
    bool ready = false;
    BarcodeFace() {
        fs::path font = FindFont("LiberationMono-Regular.ttf");
        if (font.empty()) return;
        std::error_code ec;
        fs::path dir = fs::temp_directory_path(ec) / ("zq-barcode-" + std::to_string(getpid()));
        fs::create_directories(dir / "fonts", ec);
        fs::create_directories(dir / "cache", ec);
        fs::copy_file(font, dir / "fonts" / font.filename(), fs::copy_options::overwrite_existing,
                      ec);
        // Each call above overwrites ec, so this tests the copy alone. A fonts folder that could
        // not be made shows up here too, because the copy then has no place to go.
        if (ec) return;
        std::ofstream conf(dir / "fonts.conf");
        // The system configuration is included, so the other installed fonts stay available. The
        // scan rule matches the copy by its full path, which leaves the original Liberation Mono
        // under its own family name.
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
             << "<fontconfig>\n  <cachedir>" << (dir / "cache").string() << "</cachedir>\n"
             << "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
             << "  <dir>" << (dir / "fonts").string() << "</dir>\n"
             << "  <match target=\"scan\">\n    <test name=\"file\"><string>"
             << (dir / "fonts" / font.filename()).string() << "</string></test>\n"
             << "    <edit name=\"family\" mode=\"assign\" binding=\"same\">"
             << "<string>3 of 9 Barcode</string></edit>\n  </match>\n</fontconfig>\n";
        // Closing flushes the text, so a failed write is already visible to good() on the next
        // line.
        conf.close();
        ready = conf.good() && setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1) == 0;
        path = dir;
    }
    ~BarcodeFace() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    // Stays empty when the constructor returns early, and the destructor then removes nothing.
    fs::path path;
};
// Being global, it sets FONTCONFIG_FILE before main runs, ahead of any font lookup made by a test.
BarcodeFace gFace;

} // namespace

TEST_F(ScalesTest, BarCodeEntryWithTheFontStoresItsCodeRectangle) {
    ASSERT_TRUE(gFace.ready) << "Liberation Mono is installed by tools/setup";
    ASSERT_GT(Scale_SetBarcodeStyle(), 0);
    Bitmap96 b(Util(), 300, 100);
    DOCUMENT* d = Paper();
    int sc = AddScale(SC_WRITTEN);
    char* pattern = nullptr;
    Util().ShoStrCpy(&pattern, "999");
    Sc(sc)->pattern = pattern;
    TILE_REF* t = Written(ENTRY_BAR_CODE, sc);
    Lay(t, Sc(sc), d, 5000, &b.p);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();

    TXSTY_PRINTPAINT tp(&b.p);
    TxSty_SelectFont(Scale_GetTextStyle(2), &tp);
    // Code 39 frames its text with an asterisk as start and stop sign, so the pattern 999 is
    // measured as five characters. The bar-code font must be selected first, since both values
    // depend on it.
    const int code = b.p.TextLineLen("*999*"), line = b.p.lineHeight;
    RECT r = Box(t, 1);
    EXPECT_EQ(r.left, 720);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right, 720 + code);
    EXPECT_EQ(r.bottom, 80 + line);
    // 720 twips, half an inch, stay free on each side of the code: 2 * 720 = 1440.
    EXPECT_EQ(Width(t), code + 1440);
    EXPECT_EQ(Height(t), line + 80 + Lh());

    Tile_SetPos(t, 1, 0, 0, Width(t), Height(t));
    Scale_PaintAnsArea(Sc(sc), &b.p, t, d, 0, 0, 0, nullptr);
    ASSERT_EQ(Errors(), 0);
    EXPECT_GT(b.InkTw(r), 0) << "the code";
    EXPECT_GT(b.InkTw(RECT{720, r.bottom, Width(t), Height(t)}), 0) << "the placeholders below";
}
