// Text wrap throughput with a cached font, and painting a page of text into
// a 150-dpi bitmap against decoding a 150-dpi JPEG of the same page size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/paint/pictures.h"
#include "util/paint.h"
#include "util/vellcore.h"

namespace {

// Measures wrapping of generated prose, painting a page of it by two routes, and decoding a JPEG
// of equal page size as a yardstick. The painting and wrapping benchmarks share one MORVELL_UTIL,
// made on the first call here and kept for the rest of the process, so its start-up is paid once
// and outside the timed loops. Text and picture come from fixed seeds, which keeps the input the
// same from run to run.
MORVELL_UTIL& Util() {
    static MORVELL_UTIL* mu = [] {
        auto* u = new MORVELL_UTIL;
        u->InitInstance(nullptr, nullptr, nullptr, "Bench");
        u->PaintStart();
        return u;
    }();
    return *mu;
}

// Plain prose of words of 1 to 12 letters, a paragraph end every 80 words.
std::string Prose(size_t bytes) {
    std::string s;
    unsigned seed = 12345;
    int words = 0;
    while (s.size() < bytes) {
        seed = seed * 1103515245 + 12345;
        // The length comes from the higher bits because the low bits of such a generator repeat
        // after short periods.
        int n = 1 + int((seed >> 16) % 12);
        for (int i = 0; i < n; ++i)
            s += char('a' + (seed >> (i % 16)) % 26);
        s += ++words % 80 == 0 ? "\r\n" : " ";
    }
    // The last word can overshoot the size, so the text is cut to exactly the bytes asked for,
    // even in mid-word.
    s.resize(bytes);
    return s;
}

void BM_TextWrap1MB(benchmark::State& state) {
    MORVELL_UTIL& mu = Util();
    HDC screen = nullptr;
    mu.m_HdcTrack.Get(nullptr, &screen);
    PRINTPAINT p;
    p.InitializeFormat(screen, nullptr, 0, 0, 0);
    p.SetFont(mu.GetSysFaceNumber("Times New Roman", -1, -1), 240, 0, 0, 0, 0, 276, 1);
    std::string text = Prose(1 << 20);
    // Paragraphs are wrapped one by one, as the layout does with tiles.
    std::vector<std::string> paras;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        // The line end stays with its paragraph: "ab\r\ncd" gives "ab\r\n" and then "cd". Without
        // a further line end the rest of the text is the last paragraph.
        end = end == std::string::npos ? text.size() : end + 2;
        paras.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    TEXTWRAP* wrap = nullptr;
    long lines = 0;
    for (auto _ : state) {
        for (const std::string& para : paras) {
            // The wrap width is 6 inches at 1440 units to the inch. The same wrap pointer goes
            // into every call and is freed once after the loop.
            p.TextWrap(para.c_str(), &wrap, nullptr, 6 * 1440, 0, 0, 0, 0, nullptr, nullptr,
                       nullptr);
            lines += wrap->count;
        }
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    mu.ShoFree(&wrap);
    p.EndJob();
    mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
}
BENCHMARK(BM_TextWrap1MB)->Unit(benchmark::kMillisecond);

// A letter page, 8.5 x 11 inches, with 60 lines of text in 10-point type.
void PaintLines(PRINTPAINT* p, const std::string& text, int face) {
    p->SetFont(face, 200, 0, 0, 0, 0, 240, 1);
    for (int i = 0; i < 60; ++i) {
        // Lines are plain slices of 90 characters, so callers must pass at least 60 * 90; a
        // shorter text would make substr throw once a start lies past its end.
        std::string line = text.substr(size_t(i) * 90, 90);
        // Positions are in 1440ths of an inch: half an inch from the left and top, then 240 a
        // line, which puts the last line at 14880 on a page 15840 high.
        p->TextOutA(line.c_str(), POINT{720, 720 + i * 240}, 0);
    }
}

// The page painted into a 150-dpi bitmap of the caller's.
void BM_PaintPage150Dpi(benchmark::State& state) {
    MORVELL_UTIL& mu = Util();
    std::string text = Prose(60 * 90);
    int face = mu.GetSysFaceNumber("Arial", -1, -1);
    RECT page{0, 0, 12240, 15840};
    for (auto _ : state) {
        HDC dc = nullptr;
        mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
        // At 150 dpi the page is 12240 * 150 / 1440 = 1275 by 1650 pixels; the bitmap has one more
        // each way. Making it is part of the measured time.
        HBITMAP bmp = MvGdi_CreateBitmap(1276, 1651, 0);
        HGDIOBJ old = MvGdi_SelectObject(dc, bmp);
        PRINTPAINT p;
        int w = 0, h = 0;
        p.InitializeForBitmap(dc, 150, nullptr, page, &w, &h, nullptr);
        PaintLines(&p, text, face);
        p.EndJob();
        // The old object goes back first, since a bitmap should not be deleted while it is
        // selected into a device context.
        MvGdi_SelectObject(dc, old);
        MvGdi_DeleteObject(bmp);
        mu.m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    }
}
BENCHMARK(BM_PaintPage150Dpi)->Unit(benchmark::kMillisecond);

// The same through the bitmap painter, ending in a packed 4-bit DIB.
void BM_PaintPage150DpiToDib(benchmark::State& state) {
    MORVELL_UTIL& mu = Util();
    std::string text = Prose(60 * 90);
    int face = mu.GetSysFaceNumber("Arial", -1, -1);
    for (auto _ : state) {
        PRINTPAINT* p = nullptr;
        CreateDib(&mu, &p, DOCRECT{1, 0, 0, 12240, 15840}, 150, 1);
        PaintLines(p, text, face);
        void* bits = nullptr;
        BITMAPINFO* info = nullptr;
        // EndDib hands over the bits and the header as two blocks, which are freed here in every
        // iteration.
        EndDib(&p, 0, &bits, nullptr, &info, nullptr);
        mu.ShoFree(&bits);
        mu.ShoFree(&info);
    }
}
BENCHMARK(BM_PaintPage150DpiToDib)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> PageJpeg() {
    const int w = 1275, h = 1650; // 8.5 x 11 inches at 150 dpi
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates its own and enlarges it as needed; it stays the
    // caller's to free.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    c.density_unit = 1;
    c.X_density = c.Y_density = 150;
    // The defaults depend on the input colour space, so that has to be set before this call.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    unsigned seed = 1;
    while (c.next_scanline < c.image_height) {
        // Text-like rows: dark strokes on white in bands of lines.
        bool band = (c.next_scanline / 10) % 2 == 0;
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            // In every other band of ten rows about one pixel in eight is dark; the rest are near
            // white.
            uint8_t v = band && ((seed >> 16) & 7) == 0 ? 20 : 250;
            row[size_t(x) * 3] = row[size_t(x) * 3 + 1] = row[size_t(x) * 3 + 2] = v;
        }
        JSAMPROW r = row.data();
        // Each call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress, so the copy waits for it.
    std::vector<uint8_t> out(buf, buf + size);
    jpeg_destroy_compress(&c);
    std::free(buf);
    return out;
}

void BM_DecodeJpegPage150Dpi(benchmark::State& state) {
    // Encoded before the loop, so only the decoding is timed.
    std::vector<uint8_t> jpeg = PageJpeg();
    std::vector<uint8_t> dib;
    for (auto _ : state) {
        ppaint::ReadPicture(jpeg.data(), jpeg.size(), ppaint::PictureKind::Jpeg, &dib);
        benchmark::DoNotOptimize(dib.data());
    }
}
BENCHMARK(BM_DecodeJpegPage150Dpi)->Unit(benchmark::kMillisecond);

} // namespace
