// Draws the pictures of the "Web Images" folder that ships beside the
// program (the spacer picture is a committed file beside them): the check marks of the survey
// pages, the report bar pictures, the progress-bar and button sets, the pictures of the web themes
// and their previews, and the control panel's pictures.
//
//   make_web_images <folder>
//
// Every picture is drawn the same on every machine (fixed shapes; texts in
// Liberation Sans), so a build reproduces the shipped set.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/paint/paint.h"
#include "platform/paint/picture_writers.h"

using namespace ppaint;

namespace {

// Prefix that Save puts straight in front of each picture name, so it must end in a slash. main
// sets it before the first drawing function runs.
std::string g_folder;
// Pictures that could not be written. A failure does not stop the run; main turns a non-zero count
// into exit code 1.
int g_failures = 0;

// Packs red into the lowest byte, so Rgb(255, 153, 0) is 0x0099FF. The parts are not masked: a
// value outside 0 to 255 would spill into the neighbouring channel.
constexpr Colour Rgb(int r, int g, int b) {
    return Colour(r) | Colour(g) << 8 | Colour(b) << 16;
}
// Goes num/den of the way from a to b, channel by channel, with integer division: 128 towards 255
// by 1/3 gives 128 + 42 = 170. den must not be 0, and num must stay within 0 to den or a channel
// leaves its byte.
Colour Mix(Colour a, Colour b, int num, int den) {
    auto ch = [&](int shift) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        return Colour(x + (y - x) * num / den) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

// The fill matters beyond clearing: callers leave edge pixels undrawn so that it shows through as
// a frame or as blank corners.
std::unique_ptr<DeviceContext> Canvas(int w, int h, Colour fill) {
    auto dc = DeviceContext::CreateBitmap(w, h, 96, 96);
    dc->FillRect(Rect{0, 0, w, h}, BrushSpec{kBrushSolid, fill, 0});
    return dc;
}
// The right and bottom edges are exclusive, so a single pixel is x, y, x + 1, y + 1.
void Fill(DeviceContext& dc, int l, int t, int r, int b, Colour c) {
    dc.FillRect(Rect{l, t, r, b}, BrushSpec{kBrushSolid, c, 0});
}
// Rows from top to bottom shaded from one colour to another.
void Shade(DeviceContext& dc, int l, int t, int r, int b, Colour top, Colour bottom) {
    // Dividing by the row count less one gives the last row exactly the bottom colour; the minimum
    // of 1 avoids a division by zero for a single row, which then gets the top colour.
    for (int y = t; y < b; ++y)
        Fill(dc, l, y, r, y + 1, Mix(top, bottom, y - t, std::max(1, b - t - 1)));
}
void Text(DeviceContext& dc, int x, int y, int px, const char* text, Colour c, bool bold = true) {
    FontSpec f;
    f.face = "Arial";
    f.height = -px;
    f.weight = bold ? 700 : 400;
    dc.SetFont(f);
    dc.SetTextColour(c);
    // Keeps the shading behind the letters visible.
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(x, y, text, int(std::strlen(text)));
}
// Needs no device context, so Buttons can size a picture before its canvas exists. "Finish Later"
// at 12 pixels gives 12 * 12 * 6 / 10 = 86.
int TextWidth(const char* text, int px) {
    // Close enough for centring: Arial bold averages 0.6 of the em.
    return int(std::strlen(text)) * px * 6 / 10;
}

// The name's ending picks the format, and transparent (a colour, or -1 for none) is used for GIF
// only. After the first failing step the later ones are skipped, so nothing is written from a
// failed encoding.
void Save(const std::string& name, DeviceContext& dc, int64_t transparent = -1) {
    std::vector<uint8_t> dib, bytes;
    // The length test comes first because size() - 4 would wrap around for a shorter name and make
    // compare throw.
    const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    int rc = dc.ToPackedDib(24, false, &dib);
    if (rc == 0)
        rc = jpeg ? EncodeJpeg(dib.data(), dib.size(), 85, &bytes)
                  : EncodeGif(dib.data(), dib.size(), &bytes, transparent);
    if (rc == 0) rc = WritePictureFile(g_folder + name, bytes);
    if (rc) {
        std::fprintf(stderr, "make_web_images: cannot write %s (%d)\n", name.c_str(), rc);
        ++g_failures;
    }
}

// The name becomes part of five file names, "wxpb_" + name + "_" + piece, so renaming a set
// renames its pictures.
struct BarSet {
    const char* name;
    Colour light, dark; // the done part
};
const BarSet kBars[] = {
    {"default", Rgb(120, 160, 220), Rgb(30, 60, 140)},
    {"bevel_blue", Rgb(140, 180, 255), Rgb(0, 40, 160)},
    {"bevel_silver", Rgb(240, 240, 245), Rgb(130, 130, 140)},
    {"bevel_red", Rgb(255, 150, 150), Rgb(150, 0, 0)},
    {"bevel_green", Rgb(160, 230, 160), Rgb(0, 110, 30)},
    {"bevel_tan", Rgb(240, 220, 180), Rgb(150, 110, 60)},
};

// Draws the pieces of a bar to be set side by side: a left cap, the done part, the slider, the
// part to go and a right cap. The done and to-go pieces are one pixel wide and can be repeated to
// any length without a seam.
void ProgressBars() {
    const int h = 14;
    const Colour frame = Rgb(64, 64, 64), empty = Rgb(235, 235, 235);
    for (const BarSet& s : kBars) {
        const std::string base = std::string("wxpb_") + s.name + "_";
        auto start = Canvas(4, h, frame);
        // Column 0 and the top and bottom rows stay in the frame colour; the right side is left
        // open so that the done part joins on.
        Shade(*start, 1, 1, 4, h - 1, s.light, s.dark);
        Save(base + "start.gif", *start);
        auto done = Canvas(1, h, frame);
        Shade(*done, 0, 1, 1, h - 1, s.light, s.dark);
        Save(base + "done.gif", *done);
        auto slider = Canvas(8, h, frame);
        // Shaded over the full height, with frame only in its side columns, so the slider stands
        // out from the framed rows beside it.
        Shade(*slider, 1, 0, 7, h, Rgb(255, 255, 255), s.dark);
        Save(base + "slider.gif", *slider);
        auto togo = Canvas(1, h, frame);
        Fill(*togo, 0, 1, 1, h - 1, empty);
        Save(base + "togo.gif", *togo);
        auto end = Canvas(4, h, frame);
        // Mirror of the start piece: the left side is open and column 3 closes the frame.
        Fill(*end, 0, 1, 3, h - 1, empty);
        Save(base + "end.gif", *end);
    }
}

struct ButtonSet {
    const char* name;
    Colour light, dark, text;
    bool round; // the "vcr" sets: rounded ends
};
const ButtonSet kButtons[] = {
    {"vcr_purp", Rgb(190, 150, 230), Rgb(90, 40, 140), Rgb(255, 255, 255), true},
    {"vcr_silver", Rgb(250, 250, 250), Rgb(150, 150, 160), Rgb(20, 20, 40), true},
    {"bevel_gray", Rgb(230, 230, 230), Rgb(120, 120, 120), Rgb(0, 0, 0), false},
    {"bevel_green", Rgb(170, 230, 170), Rgb(20, 110, 40), Rgb(255, 255, 255), false},
    {"bevel_tan", Rgb(245, 225, 190), Rgb(160, 120, 70), Rgb(40, 30, 10), false},
};
// The button suffixes and their captions.
const char* const kButtonParts[12][2] = {
    {"_loginnew", "Start"},  {"_loginresume", "Resume"},    {"_next", "Next >>"},
    {"_midlast", "<< Back"}, {"_midpause", "Finish Later"}, {"_finished", "Send Answers"},
    {"_endlast", "<< Back"}, {"_endpause", "Finish Later"}, {"_contnow", "Continue Now"},
    {"_rtngcont", "Resume"}, {"_rtngnew", "New Survey"},    {"_report", "Show Report"},
};

// Writes one picture for each pairing of set and caption, such as "wxbtn_vcr_purp_next.gif".
void Buttons() {
    const int h = 24, px = 12;
    for (const ButtonSet& s : kButtons) {
        for (const auto& part : kButtonParts) {
            // Leaves 12 pixels on either side of the estimated text: "Finish Later" gives 86 + 24
            // = 110, and "Start" 36 + 24 = 60, just the minimum.
            const int w = std::max(60, TextWidth(part[1], px) + 24);
            auto dc = Canvas(w, h, Rgb(255, 255, 255));
            // In a round set the full-height part stops 3 pixels short of both ends. The two
            // strips below are 2 pixels shorter at top and bottom, and the outermost columns stay
            // white, which steps the corners.
            Shade(*dc, s.round ? 3 : 0, 0, s.round ? w - 3 : w, h, s.light, s.dark);
            if (s.round) {
                Shade(*dc, 1, 2, 3, h - 2, s.light, s.dark);
                Shade(*dc, w - 3, 2, w - 1, h - 2, s.light, s.dark);
            } else {
                // Light edges first, dark edges after: the top right and bottom left corner pixels
                // belong to both and end up dark.
                Fill(*dc, 0, 0, w, 1, Rgb(255, 255, 255));
                Fill(*dc, 0, 0, 1, h, Rgb(255, 255, 255));
                Fill(*dc, 0, h - 1, w, h, Rgb(64, 64, 64));
                Fill(*dc, w - 1, 0, w, h, Rgb(64, 64, 64));
            }
            Text(*dc, (w - TextWidth(part[1], px)) / 2, (h - px) / 2 - 2, px, part[1], s.text);
            // White is passed as the transparent colour because the untouched corners of a round
            // button still have the white of the canvas.
            Save(std::string("wxbtn_") + s.name + part[0] + ".gif", *dc, Rgb(255, 255, 255));
        }
    }
}

void PagePictures() {
    for (int checked = 0; checked < 2; ++checked) {
        // The black canvas shows as a one-pixel border around the white inside.
        auto dc = Canvas(13, 13, Rgb(0, 0, 0));
        Fill(*dc, 1, 1, 12, 12, Rgb(255, 255, 255));
        if (checked) {
            // A tick from (3, 6) down to (5, 9) and up to (9, 3).
            for (int i = 0; i < 3; ++i)
                Fill(*dc, 3 + i, 6 + i, 4 + i, 8 + i, Rgb(0, 0, 0));
            // This stroke starts on column 5, rows 8 and 9, exactly where the first one ended, so
            // the tick has no gap.
            for (int i = 0; i < 5; ++i)
                Fill(*dc, 5 + i, 8 - i, 6 + i, 10 - i, Rgb(0, 0, 0));
        }
        Save(checked ? "wx_checkmark.gif" : "wx_no_checkmark.gif", *dc);
    }
    auto c0 = Canvas(8, 12, Rgb(0, 0, 128));
    Save("bar_c0.gif", *c0);
    const Colour bars[6] = {Rgb(0, 51, 153),  Rgb(204, 0, 0),   Rgb(0, 128, 0),
                            Rgb(255, 153, 0), Rgb(102, 0, 153), Rgb(0, 153, 153)};
    for (int i = 0; i < 6; ++i) {
        auto dc = Canvas(8, 12, bars[i]);
        // The top row is halfway to white: Rgb(0, 51, 153) starts as (127, 153, 204) and reaches
        // its own colour in the last row.
        Shade(*dc, 0, 0, 8, 12, Mix(bars[i], Rgb(255, 255, 255), 1, 2), bars[i]);
        Save("wxrpt_bar_c" + std::to_string(i + 1) + ".gif", *dc);
    }
}

void ThemePictures() {
    auto bar = [](const char* name, Colour a, Colour b) {
        auto dc = Canvas(740, 6, a);
        Shade(*dc, 0, 0, 740, 6, a, b);
        Save(name, *dc);
    };
    bar("blue_bar.gif", Rgb(90, 130, 210), Rgb(10, 40, 120));
    bar("silver_bar.gif", Rgb(235, 235, 240), Rgb(140, 140, 150));
    auto smoky = [](const char* tint, Colour base) {
        const std::string t = tint;
        auto bg = Canvas(64, 64, base);
        // The speckles come from arithmetic on the position, not from random numbers, so the
        // pattern is the same on every run. Pixel (11, 0) gives 77, a multiple of 11, and is
        // lightened.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (((x * 7 + y * 13) ^ (x * y)) % 11 == 0)
                    Fill(*bg, x, y, x + 1, y + 1, Mix(base, Rgb(255, 255, 255), 1, 4));
        Save("smoky_" + t + "_bg.gif", *bg);
        auto left = Canvas(120, 80, base);
        // The left part runs from light to dark and the right part from dark to light; the 0 is
        // black. For the gray tint the ends are 170 and 86.
        Shade(*left, 0, 0, 120, 80, Mix(base, Rgb(255, 255, 255), 1, 3), Mix(base, 0, 1, 3));
        Save("smoky_" + t + "_header_l.gif", *left);
        auto right = Canvas(120, 80, base);
        Shade(*right, 0, 0, 120, 80, Mix(base, 0, 1, 3), Mix(base, Rgb(255, 255, 255), 1, 3));
        Save("smoky_" + t + "_header_r.gif", *right);
    };
    smoky("gray", Rgb(128, 128, 128));
    smoky("green", Rgb(90, 140, 100));
    auto header = [](const char* name, Colour a, Colour b, int h) {
        auto dc = Canvas(760, h, a);
        Shade(*dc, 0, 0, 760, h, a, b);
        Save(name, *dc);
    };
    header("red-tan-header.gif", Rgb(153, 0, 0), Rgb(220, 190, 140), 90);
    header("blue-grey-header.gif", Rgb(40, 60, 110), Rgb(160, 170, 190), 90);
    // The header's colours swapped, so the footer begins with the shade in which the header ends.
    header("blue-grey-footer.gif", Rgb(160, 170, 190), Rgb(40, 60, 110), 30);
    auto logo = Canvas(150, 60, Rgb(255, 255, 255));
    Fill(*logo, 0, 0, 150, 2, Rgb(0, 0, 153));
    Fill(*logo, 0, 58, 150, 60, Rgb(0, 0, 153));
    Text(*logo, 24, 18, 20, "Your Logo", Rgb(0, 0, 153));
    Save("YourLogo.gif", *logo);
}

// Miniatures of the nine themes for the theme chooser: page colour, header
// band, a few question lines and the footer.
void ThemePreviews() {
    // The text colour is for the title in the header band; the question lines use fixed greys.
    struct Look {
        Colour page, header, footer, text;
    };
    // The position in this table is the number in the file name ThemePreview<n>.jpg, so entries
    // must not be reordered.
    const Look looks[9] = {
        {Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 0)},
        {Rgb(192, 192, 192), Rgb(30, 60, 140), Rgb(30, 60, 140), Rgb(255, 255, 255)},
        {Rgb(192, 192, 192), Rgb(150, 150, 160), Rgb(150, 150, 160), Rgb(0, 0, 0)},
        {Rgb(128, 128, 128), Rgb(100, 100, 100), Rgb(128, 128, 128), Rgb(255, 255, 255)},
        {Rgb(90, 140, 100), Rgb(70, 110, 80), Rgb(90, 140, 100), Rgb(255, 255, 255)},
        {Rgb(0x75, 0x9F, 0xAC), Rgb(153, 0, 0), Rgb(0x4B, 0x4B, 0x89), Rgb(255, 255, 255)},
        {Rgb(0x75, 0x9F, 0xAC), Rgb(220, 190, 140), Rgb(0x4B, 0x4B, 0x89), Rgb(0, 0, 153)},
        {Rgb(204, 204, 204), Rgb(40, 60, 110), Rgb(40, 60, 110), Rgb(255, 255, 255)},
        {Rgb(204, 204, 204), Rgb(160, 170, 190), Rgb(40, 60, 110), Rgb(153, 0, 0)},
    };
    for (int n = 0; n < 9; ++n) {
        const Look& l = looks[n];
        auto dc = Canvas(160, 120, l.page);
        // The white sheet goes down first because the header and footer bands are painted over its
        // top and bottom.
        Fill(*dc, 15, 8, 145, 112, Rgb(255, 255, 255));
        Fill(*dc, 15, 8, 145, 30, l.header);
        Text(*dc, 22, 12, 11, n ? "Survey Title" : "Plain", l.text);
        // Each question is a line with a small box under it, 15 pixels apart. The fourth box ends
        // at 96, clear of the footer at 102; a fifth would reach 111 and be covered.
        for (int q = 0; q < 4; ++q) {
            Fill(*dc, 22, 40 + 15 * q, 110, 43 + 15 * q, Rgb(90, 90, 90));
            Fill(*dc, 22, 46 + 15 * q, 30, 51 + 15 * q, Rgb(160, 160, 160));
        }
        Fill(*dc, 15, 102, 145, 112, l.footer);
        Save("ThemePreview" + std::to_string(n) + ".jpg", *dc);
    }
}

void ControlPanel() {
    // An empty text means a picture without a caption.
    struct Pic {
        const char* name;
        int w, h;
        Colour a, b;
        const char* text;
    };
    const Pic pics[] = {
        {"backtohome", 110, 22, Rgb(70, 100, 170), Rgb(20, 40, 100), "Back to Home"},
        {"bb_1_over", 110, 22, Rgb(120, 160, 230), Rgb(40, 80, 160), ""},
        {"bb_2_over", 110, 22, Rgb(160, 190, 240), Rgb(70, 110, 190), ""},
        {"dblue_curve", 20, 20, Rgb(0, 40, 120), Rgb(0, 40, 120), ""},
        {"help", 50, 22, Rgb(70, 100, 170), Rgb(20, 40, 100), "Help"},
        {"logo", 160, 40, Rgb(0, 40, 120), Rgb(60, 100, 180), "Control Panel"},
        {"logoff3", 70, 22, Rgb(170, 60, 60), Rgb(110, 20, 20), "Log off"},
    };
    for (const Pic& p : pics) {
        auto dc = Canvas(p.w, p.h, p.a);
        Shade(*dc, 0, 0, p.w, p.h, p.a, p.b);
        // Pixels further than the width from the top left corner turn white: (14, 14) gives 392
        // and stays blue, (15, 14) gives 421 against 400 and is cleared. Only the width is
        // compared, so the picture must stay square.
        if (std::strcmp(p.name, "dblue_curve") == 0) {
            // A quarter circle of white in the lower right corner.
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    if (x * x + y * y > p.w * p.w)
                        Fill(*dc, x, y, x + 1, y + 1, Rgb(255, 255, 255));
        }
        if (*p.text) Text(*dc, 6, (p.h - 12) / 2 - 1, 12, p.text, Rgb(255, 255, 255));
        Save(std::string("wxcp_") + p.name + ".gif", *dc);
    }
}

} // namespace

// Exit codes: 0 when all pictures were written, 1 when at least one failed, 2 for a wrong argument
// count.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_web_images <folder>\n");
        return 2;
    }
    g_folder = argv[1];
    // The empty test must come first, since back() is undefined on an empty string.
    if (g_folder.empty() || g_folder.back() != '/') g_folder += '/';
    PagePictures();
    ProgressBars();
    Buttons();
    ThemePictures();
    ThemePreviews();
    ControlPanel();
    // The count itself is not returned: systems that keep only 8 bits of an exit code would report
    // 256 failures as success.
    return g_failures ? 1 : 0;
}
