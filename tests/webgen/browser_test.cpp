// The preview pages and the page script in a real browser: headless
// Chromium run through its command line, each page's DOM read back after
// the page's scripts ran (--dump-dom), and a screenshot. A machine without
// Chromium fails these tests (tools/setup installs it).
#include <zlib.h>

#include <future>

#include "publish_fixture.h"
#include "tests/support/html_parse.h"
#include "webgen/web_qint.h"

namespace {

using webq::Fmt;

// Publishes a small preview, opens its pages in a real Chromium and checks what the browser made
// of them. FindChromium tries three program names in each PATH folder, and SetUp fails the test
// when it gives an empty path. RunAll starts the browser through Run in groups of three and
// returns the DOM texts in request order; screenshots go to files instead. Values picks strings
// out of a DOM, while ReadPng and LongDarkRows turn two screenshots into row counts that can be
// compared. The script test writes its own page beside a copy of the page script.
std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        for (const char* name : {"chromium", "chromium-browser", "chromium-headless-shell"}) {
            const std::string file = dirs.substr(at, end - at) + "/" + name;
            if (access(file.c_str(), X_OK) == 0) return file;
        }
        at = end + 1;
    }
    return "";
}

// The decoded pixels of an 8-bit RGB or RGBA PNG without interlace, as
// 0xRRGGBB; empty when the file is not such a PNG.
struct PNG_IMAGE {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
};
// Walks the chunks, joins the IDAT data, inflates it and then undoes the row filters from top to
// bottom, as a row may need the one above.
PNG_IMAGE ReadPng(const std::string& bytes) {
    PNG_IMAGE img;
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return img;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
    };
    std::string idat;
    int channels = 0;
    // A chunk takes 12 bytes besides its data: length, type and a checksum that is skipped here.
    // The header chunk with 13 data bytes moves at from 8 to 33.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t len = u32(at);
        const std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + len > bytes.size()) return {};
        if (type == "IHDR") {
            img.width = int(u32(at + 8));
            img.height = int(u32(at + 12));
            // Colour type 2 is RGB and 6 is RGBA. The byte at offset at + 20 is the interlace
            // method, which must be 0.
            const int depth = uint8_t(bytes[at + 16]), colour = uint8_t(bytes[at + 17]);
            if (depth != 8 || (colour != 2 && colour != 6) || bytes[at + 20]) return {};
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream, cut at arbitrary places, so they are
            // joined before inflating.
            idat += bytes.substr(at + 8, len);
        }
        at += 12 + len;
    }
    if (!channels || img.width < 1 || img.height < 1) return {};
    const size_t stride = size_t(img.width) * size_t(channels);
    std::vector<uint8_t> raw((stride + 1) * size_t(img.height));
    // uncompress takes the room as input and gives back the size; a stream that is too short
    // passes it and is caught by the comparison.
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()),
                   uLong(idat.size())) != Z_OK ||
        rawSize != raw.size())
        return {};
    // The first row has no row above, and the format counts that one as zeros.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    img.px.resize(size_t(img.width) * size_t(img.height));
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* in = &raw[size_t(y) * (stride + 1)];
        const int filter = in[0];
        for (size_t i = 0; i < stride; ++i) {
            // a is the same channel of the pixel to the left, b the byte above and c the one above
            // the left pixel, all already decoded. Outside the image they count as 0.
            const int a = i >= size_t(channels) ? cur[i - size_t(channels)] : 0, b = prev[i],
                      c = i >= size_t(channels) ? prev[i - size_t(channels)] : 0;
            int pred = 0;
            switch (filter) {
            case 1:
                pred = a;
                break;
            case 2:
                pred = b;
                break;
            case 3:
                pred = (a + b) / 2;
                break;
            case 4: {
                // The neighbour closest to a + b - c is used, with ties going to a, then b. For a
                // 100, b 110 and c 105 the estimate is 105, so c is taken.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            }
            // The sum wraps at 256, as the format requires: 250 plus a prediction of 10 gives 4.
            cur[i] = uint8_t(in[1 + i] + pred);
        }
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* q = &cur[size_t(x) * size_t(channels)];
            img.px[size_t(y) * size_t(img.width) + size_t(x)] =
                uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
        }
        prev = cur;
    }
    return img;
}

// The rows of the image that hold a run of more than length dark pixels
// (the edges of boxes and rules as wide as the page).
int LongDarkRows(const PNG_IMAGE& img, int length) {
    int rows = 0;
    for (int y = 0; y < img.height; ++y) {
        int best = 0;
        // run counts the current stretch and a single lighter pixel sets it back to 0, so separate
        // dark strokes do not add up. A pixel is dark when all three channels are below 160.
        for (int x = 0, run = 0; x < img.width; ++x) {
            const uint32_t c = img.px[size_t(y) * size_t(img.width) + size_t(x)];
            const bool dark =
                ((c >> 16) & 0xFF) < 160 && ((c >> 8) & 0xFF) < 160 && (c & 0xFF) < 160;
            run = dark ? run + 1 : 0;
            best = std::max(best, run);
        }
        rows += best > length;
    }
    return rows;
}

class Browser : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        chromium = FindChromium();
        ASSERT_FALSE(chromium.empty()) << "Chromium is not installed (tools/setup installs it)";
        std::strcpy(Web_Paths()->baseName, "preview");
    }
    // Runs Chromium headless on a file of the preview folder with the
    // extra arguments; its standard output.
    std::string Run(const std::string& file, const std::string& args, int n) {
        // Browsers running at once cannot share a profile folder, so each run number gets its own.
        const std::string profile = dir + "profile" + std::to_string(n);
        const std::string cmd = "'" + chromium +
                                "' --headless --no-sandbox --disable-gpu --no-first-run "
                                "--allow-file-access-from-files --user-data-dir='" +
                                profile + "' " + args + " 'file://" + preview + file +
                                "' 2>/dev/null";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            for (size_t k; (k = fread(buf, 1, sizeof buf, p)) > 0;)
                out.append(buf, k);
            pclose(p);
        }
        return out;
    }
    // Runs each (file, arguments), three at a time; the outputs in order.
    std::vector<std::string> RunAll(const std::vector<std::pair<std::string, std::string>>& runs) {
        // The vector has its full size before any thread starts, so each one writes its own
        // element without a lock or a move of the storage.
        std::vector<std::string> out(runs.size());
        for (size_t first = 0; first < runs.size(); first += 3) {
            std::vector<std::future<void>> f;
            // The async policy forces a thread, as the default may run the task only at get. i is
            // copied, because the loop goes on while the task runs.
            for (size_t i = first; i < std::min(runs.size(), first + 3); ++i)
                f.push_back(std::async(std::launch::async, [this, &runs, &out, i] {
                    out[i] = Run(runs[i].first, runs[i].second, int(i));
                }));
            for (auto& x : f)
                x.get();
        }
        return out;
    }
    // The values of an XPath over an HTML text.
    static std::vector<std::string> Values(const std::string& html, const char* path) {
        return HTML_DOC(html, "UTF-8").Strings(path);
    }

    // The page script of the program folder, copied into the preview folder.
    bool ReadFileAndCopy() {
        // The test page loads the script by a relative name, so it has to lie in the same folder.
        return pbase::WriteFileAtomic(preview + "Wexform.js",
                                      ReadFile(ZQ_SHIPPED_PROGRAM_DIR "Wexform.js"));
    }

    std::string chromium;
};

TEST_F(Browser, PreviewPagesMenuFormsPlaceholderAndStyles) {
    std::strcpy(PageList_GetPage(web->pageList, 1)->name, "Welcome");
    Place(Graphic(GFX_ANS_SUMMARY), 3, 0, 6000);
    BuildPages();
    std::strcpy(PageList_GetPage(web->pageList, 1)->name, "Welcome");
    std::strcpy(PageList_GetPage(web->pageList, 2)->name, "Middle");
    char msg[WEB_PATH_MAX + 1] = {};
    ASSERT_EQ(Web_PublishPreview31(web, &paged, msg), 0) << msg;
    // A page of the folder that reports what the style sheet gives a named
    // text style and an answer-error class.
    ASSERT_TRUE(pbase::WriteFileAtomic(
        preview + "style_check.htm",
        "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"preview.css\"></head>"
        "<body><span id=\"s\" class=\"question\">Named</span>"
        "<span id=\"e\" class=\"wxauto-anserr\">Error</span><p id=\"out\"></p><script>"
        "var s = getComputedStyle(document.getElementById('s'));"
        "var e = getComputedStyle(document.getElementById('e'));"
        "document.getElementById('out').textContent = s.fontFamily + '|' + s.fontSize + '|' + "
        "e.color + '|' + e.fontWeight;</script></body></html>"));

    const std::string shot = " --window-size=900,1400 --hide-scrollbars --screenshot=";
    // The order is used below: index 0 is the menu, 1 to 3 are the pages of those numbers and 4 is
    // the style page. The last two runs are there for their picture files, and their output is not
    // read.
    const std::vector<std::string> out = RunAll({
        {"page_menu.htm", "--dump-dom"},
        {"preview-1.htm", "--dump-dom"},
        {"preview-2.htm", "--dump-dom"},
        {"preview-3.htm", "--dump-dom"},
        {"style_check.htm", "--dump-dom"},
        {"preview-3.htm", shot + dir + "p3.png"},
        {"preview-2.htm", shot + dir + "p2.png"},
    });

    // The menu names every page and points at its file.
    std::vector<std::string> entries, targets;
    for (int n = 1; n <= 3; ++n) {
        entries.push_back(Fmt("P%d: %s", n, PageList_GetPage(web->pageList, n)->name));
        targets.push_back(Fmt("preview-%d.htm", n));
    }
    EXPECT_EQ(Values(out[0], "//a"), entries);
    EXPECT_EQ(Values(out[0], "//a/@href"), targets);
    // Each page's one form holds the written-answer field of its question.
    std::set<std::string> fields;
    for (int n = 1; n <= 3; ++n) {
        const std::string& dom = out[size_t(n)];
        ASSERT_FALSE(dom.empty()) << n;
        EXPECT_EQ(Values(dom, "//form").size(), 1u) << n;
        // A written-answer field has ten characters such as Q0003S003W. The test on the letters
        // leaves out the other inputs of the form.
        std::vector<std::string> names;
        for (const std::string& v : Values(dom, "//form//input/@name"))
            if (v.size() == 10 && v[0] == 'Q' && v[5] == 'S' && v.back() == 'W') names.push_back(v);
        EXPECT_EQ(names.size(), 1u) << n;
        fields.insert(names.begin(), names.end());
    }
    EXPECT_EQ(fields.size(), 3u);
    EXPECT_TRUE(Has(out[3], "Printable Answer Summary Tile"));
    // The style sheet's classes apply.
    const std::vector<std::string> style = Values(out[4], "//p[@id='out']");
    ASSERT_EQ(style.size(), 1u);
    EXPECT_EQ(style[0], "Arial, Helvetica, sans-serif|16px|rgb(255, 0, 0)|700");
    // The placeholder's border shows: its top and bottom edges are rows of
    // dark pixels across the page that page 2 does not have.
    const PNG_IMAGE p3 = ReadPng(ReadFile(dir + "p3.png")), p2 = ReadPng(ReadFile(dir + "p2.png"));
    // A screenshot that cannot be decoded has width 0 and stops the test here.
    ASSERT_EQ(p3.width, 900);
    ASSERT_EQ(p2.width, 900);
    // Lines common to both pages cancel out, and the two edges add at least one row each.
    EXPECT_GE(LongDarkRows(p3, 400), LongDarkRows(p2, 400) + 2)
        << LongDarkRows(p3, 400) << " " << LongDarkRows(p2, 400);
}

TEST_F(Browser, PageScriptFunctions) {
    ASSERT_EQ(ReadFileAndCopy(), true);
    const std::string page =
        "<html><head><script src=\"Wexform.js\"></script></head><body><form name=\"f\">"
        "<input type=\"checkbox\" name=\"Q0001S001M001\" checked>"
        "<input type=\"checkbox\" name=\"Q0001S001M002\" checked>"
        "<input type=\"checkbox\" name=\"Q0001S001M254\" checked>"
        "<input type=\"text\" name=\"Q0001S001MO\" value=\"other text\">"
        "<input type=\"checkbox\" name=\"Q0001S001M253\" checked>"
        "<input type=\"checkbox\" name=\"Q0009S001M001\" checked>"
        "<input type=\"radio\" name=\"Q0002S002C\" value=\"1\" checked>"
        "<input type=\"radio\" name=\"Q0002S002C\" value=\"254\">"
        "<input type=\"text\" name=\"Q0002S002CO\">"
        "<textarea name=\"Q0003S003W\"></textarea></form><pre id=\"out\"></pre><script>"
        "var asked = [];"
        "window.confirm = function(t) { asked.push(t); return false; };"
        "var f = document.forms[0], lines = [];"
        "function boxes() { var s = ''; for (var i = 0; i < f.elements.length; i++) {"
        "  var e = f.elements[i]; s += e.type == 'text' || e.type == 'textarea' ?"
        "  '[' + e.value.length + ']' : (e.checked ? '1' : '0'); } return s; }"
        "clearexplicitna(f, 'Q0001S001'); lines.push('clearexplicitna ' + boxes());"
        "f.Q0001S001M253.checked = true; clearques(f, 'Q0001S001');"
        "lines.push('clearques ' + boxes());"
        "setradio(f, 'Q0002S002', '254'); lines.push('setradio ' + boxes());"
        "f.Q0003S003W.value = new Array(12001).join('x'); textlimit(f.Q0003S003W, 10000);"
        "lines.push('textlimit ' + f.Q0003S003W.value.length);"
        "var quiet = asksend('Send your answers now?'); g_wassendans = true;"
        "var sent = asksend('Send your answers now?');"
        "lines.push('asksend ' + quiet + ' ' + sent + ' ' + asked.join(','));"
        "document.getElementById('out').textContent = lines.join('\\n');"
        "</script></body></html>";
    ASSERT_TRUE(pbase::WriteFileAtomic(preview + "script_check.htm", page));
    const std::vector<std::string> out = RunAll({{"script_check.htm", "--dump-dom"}});
    // In the expected lines clearques leaves M253 and the box of question 9 checked, and setradio
    // moves the check from value 1 to 254. The first asksend gives true without asking; once
    // g_wassendans is set the replaced confirm is called and its false is returned.
    const std::vector<std::string> text = Values(out[0], "//pre[@id='out']");
    ASSERT_EQ(text.size(), 1u) << out[0];
    // Boxes in order: M001 M002 M254 [MO] M253 other-question M001, the
    // two radios, [CO], [text area].
    EXPECT_EQ(text[0], "clearexplicitna 111[10]0110[0][0]\n"
                       "clearques 000[0]1110[0][0]\n"
                       "setradio 000[0]1101[0][0]\n"
                       "textlimit 10000\n"
                       "asksend true false Send your answers now?");
}

} // namespace
