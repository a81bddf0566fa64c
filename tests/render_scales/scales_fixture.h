// The project of the question tile tests with the File New text styles, the
// installed fonts, the scale text styles and the answers of form 1 given
// through the answer tables; painters for measuring (fixed metrics) and for
// drawing into 96-dpi bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "project/project.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/scale_edit.h"
#include "render/scale_hooks.h"
#include "render/scale_layout.h"
#include "render/scale_paint.h"
#include "tests/questionnaire_tiles/qtiles_fixture.h"
#include "tests/util_paint/text_canvas.h"
#include "tiles/tile_access.h"
#include "util/paint.h"

// The answers of form 1: per question and part a box number, a bit set or
// a text.
struct FORM_ANSWERS {
    std::map<std::pair<int, int>, int> coded;
    std::map<std::pair<int, int>, std::vector<uint8_t>> bits;
    std::map<std::pair<int, int>, std::string> text;
    std::vector<int> skipped;
    int answerStyle = 0; // the answer-entry state's style of written answers
};
inline FORM_ANSWERS& Answers() {
    static FORM_ANSWERS a;
    return a;
}

// The answer layer's source of form 1, as a data file of answer entry gives
// its answers: a box number in the value's first byte, the bit set, or a
// pointer to the text; -1 for no answer.
inline int ReadFormAnswer(void*, int q, int p, int, int n, void* value, int) {
    const FORM_ANSWERS& a = Answers();
    auto* v = static_cast<uint8_t*>(value);
    if (n != 1) return -1;
    if (auto it = a.text.find({q, p}); it != a.text.end()) {
        const char* t = it->second.c_str();
        std::memcpy(v, &t, sizeof t);
        return 0;
    }
    if (auto it = a.bits.find({q, p}); it != a.bits.end()) {
        std::memset(v, 0, kAnsValueSize);
        std::copy(it->second.begin(), it->second.end(), v);
        return 0;
    }
    if (auto it = a.coded.find({q, p}); it != a.coded.end()) {
        v[0] = uint8_t(it->second);
        return 0;
    }
    return -1;
}

// A bitmap of w x h pixels at 96 dpi (15 twips a pixel), white, with a
// painter over it: kind 3, or a screen painter (kind 1) when asked.
struct Bitmap96 {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    PRINTPAINT p;
    int w, h;
    Bitmap96(MORVELL_UTIL& mu, int width, int height, bool screen = false) : w(width), h(height) {
        mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
        bmp = MvGdi_CreateBitmap(w, h, 0);
        old = MvGdi_SelectObject(dc, bmp);
        HBRUSH white = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
        MvGdi_FillRect(dc, RECT{0, 0, w, h}, white);
        MvGdi_DeleteObject(white);
        if (screen) {
            p.InitializeFormat(dc, nullptr, 15, 15, 0);
        } else {
            int bw, bh;
            p.InitializeForBitmap(dc, 96, nullptr, RECT{0, 0, w * 15 - 1, h * 15 - 1}, &bw, &bh,
                                  nullptr);
        }
        MvGdi_SetBkMode(dc, kBkTransparent);
    }
    ~Bitmap96() {
        p.EndJob();
        MvGdi_SelectObject(dc, old);
        MvGdi_DeleteObject(bmp);
        MORVELL_UTIL::Registered()->m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    }
    COLORREF At(int x, int y) const { return MvGdi_GetPixel(dc, x, y); }
    // Pixels not white inside a rectangle of pixels.
    int Ink(RECT r) const {
        int n = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(h, int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(w, int(r.right)); ++x)
                if (At(x, y) != 0xFFFFFF) ++n;
        return n;
    }
    // The same for a rectangle in twips.
    int InkTw(RECT r) const {
        return Ink(RECT{r.left / 15, r.top / 15, r.right / 15, r.bottom / 15});
    }
};

class ScalesTest : public QTilesTest {
protected:
    void SetUp() override {
        QTilesTest::SetUp();
        Util().PaintStart();
        TxSty_SetFonts(nullptr);
        TxSty_NewList(&styles);
        TxSty_AddDefaults(styles, 0, 0);
        Proj_Get()->slot[PS_TXSTY] = styles;
        Scale_ResetTextStyles();
        Scale_ResetDigitWidth();
        Answers() = FORM_ANSWERS();
        static const ANS_SOURCE_OPS kForms = {[](void*) { return 1; },
                                              [](void*, int n, int, int, int* record) {
                                                  *record = n;
                                                  return 0;
                                              },
                                              ReadFormAnswer,
                                              nullptr,
                                              nullptr,
                                              nullptr};
        Ans_SetImportSource(&kForms, nullptr);
        static const SCALE_PAINT_LOOKUPS kLookups = {[](int q) {
                                                         for (int s : Answers().skipped)
                                                             if (s == q) return 1;
                                                         return 0;
                                                     },
                                                     [] { return Answers().answerStyle; }};
        Scale_SetPaintLookups(&kLookups);
        ASSERT_EQ(Errors(), 0);
    }
    void TearDown() override {
        Ans_SetImportSource(nullptr, nullptr);
        Scale_SetPaintLookups(nullptr);
        Proj_Get()->slot[PS_TXSTY] = nullptr;
        TxSty_FreeList(&styles);
        Scale_ResetDigitWidth();
        QTilesTest::TearDown();
        Util().PaintEnd();
    }

    // The scale-label style (style 2) selected, then fixed metrics: every
    // character 20 twips wide.
    void Fix(TextCanvas& c) {
        TXSTY_PRINTPAINT tp(&c.p);
        TxSty_SelectFont(TxSty_GetRcd(styles, 2), &tp);
        c.FixMetrics();
    }
    int Lh() const { return TxSty_GetRcd(styles, 2)->lineHeight; }

    // Lays a tile out with pending content.
    void Lay(TILE_REF* t, const SCALE_RCD* s, DOCUMENT* d, int avail, PRINTPAINT* p) {
        Tile_SetUpdFlags(t, 4, 0);
        int ofs = 0, gap = 0, grid = 0;
        if (t->grid)
            Scale_LayoutAnsArea(s, p, t, d, avail, nullptr, nullptr, &grid);
        else
            Scale_LayoutAnsArea(s, p, t, d, avail, &ofs, &gap, nullptr);
        Tile_SetUpdFlags(t, 0, 0);
    }
    // A question tile with boxes on a question of a scale, with its label
    // style (LABEL_STYLE) set.
    TILE_REF* Boxes(int layout, int scale, int labelStyle) {
        int q = AddQ(scale);
        TILE_REF* t = BoxTile(layout, q);
        Tile_SetBoxScaleValB(t, labelStyle);
        return t;
    }
    TILE_REF* Written(int layout, int scale) {
        TILE_REF* t = New(TILE_KIND_QST);
        Qst_AnsAreaSetLayout(t, layout);
        t->qst->qstNum = int16_t(AddQ(scale));
        return t;
    }
    RECT Box(const TILE_REF* t, int code) {
        RECT r{};
        Qst_GetAnsBoxRect(t, &r, code, 0, 0);
        return r;
    }
    int Width(const TILE_REF* t) { return t->ans->ansWidth; }
    int Height(const TILE_REF* t) { return t->ans->ansHeight; }
    int ColumnsUsed(const TILE_REF* t) { return int((t->box->flags >> 6) & 0x3F); }
    void SetLabels(int scale, std::vector<const char*> labels) {
        SCALE_RCD* r = Sc(scale);
        LANG_LABEL_SET* old = r->boxes->labels;
        Lang_FreeLabelSet(&old);
        r->boxes->labels = Labels(labels);
        r->boxCount = int16_t(labels.size());
        Scale_SetAnsSize(r);
    }

    TXSTY_LIST* styles = nullptr;
};
