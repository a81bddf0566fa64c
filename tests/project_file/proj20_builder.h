// Builds 2.0 project files (and their early tile lists) as bytes from the
// old layouts, for the tests and the fuzz seeds: sized records are a 16-bit
// length and the bytes, blocks a 16-bit word count and the bytes padded to
// an even length, and every section closes with the byte sum of its records
// and blocks (length words included).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codec.h"
#include "project/project.h"

namespace p20 {

using Bytes = std::vector<uint8_t>;

constexpr int kRevision = 2000;

class Writer {
public:
    Bytes out;
    uint32_t cs = 0;

    size_t Pos() const { return out.size(); }
    void Begin() { cs = 0; }
    void Raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
        for (size_t i = 0; i < n; ++i)
            cs += b[i];
    }
    void U16(uint16_t v) {
        uint8_t b[2];
        pbase::StoreU16(b, v);
        Raw(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        pbase::StoreU32(b, v);
        Raw(b, 4);
    }
    void Sized(const Bytes& rec) {
        U16(uint16_t(rec.size()));
        Raw(rec.data(), rec.size());
    }
    void Block(Bytes data) {
        if (data.size() % 2) data.push_back(0);
        U16(uint16_t(data.size() / 2));
        Raw(data.data(), data.size());
    }
    void Text(const std::string& t) {
        Bytes b(t.begin(), t.end());
        b.push_back(0);
        Block(b);
    }
    void Empty() { U16(0); }
    // The section's checksum (not part of any sum).
    void End() {
        uint8_t b[4];
        pbase::StoreU32(b, cs);
        out.insert(out.end(), b, b + 4);
        cs = 0;
    }
    void Count(int n) {
        Bytes r(2);
        pbase::StoreI16(r.data(), int16_t(n));
        Sized(r);
    }
};

inline void Put16(Bytes& r, int off, int v) {
    pbase::StoreI16(r.data() + off, int16_t(v));
}

// ---- Early tile lists ----

// A questionnaire entry (55 bytes) with its three blocks (box order list
// and two bit sets; empty when not given).
struct QstEntry {
    int qst = 0;
    uint16_t flags = 0;
    uint16_t answer = 0;
    int section = 0, width = 0, down = -1;
    int left = 0, first = 0, right = 0;
    int areaSize = 0, ansIndent = 0, entryWidth = 1440;
    int textStyle = 1, labelStyle = 2;
    Bytes blocks[3];
};

// A report entry (32 bytes) placing prepared tile n.
struct FigEntry {
    int tile = 1;
    uint16_t flags = 0;
    int section = 0, width = 0, down = -1, value = 0;
};

// A page graphic (35 bytes) of graphic n, with its anchor block.
struct PageEntry {
    int page = 1, left = 0, top = 0, right = 1440, bottom = 720;
    int graphic = 1;
    uint16_t flags = 0;
    int textLeft = 0, textFirst = 0, angle = 0, height = 0, width = 0, textStyle = 1;
    Bytes anchor;
};

inline void QstTile(Writer& w, const QstEntry& e) {
    Bytes r(55, 0);
    Put16(r, 10, e.qst);
    Put16(r, 15, e.flags);
    Put16(r, 17, e.answer);
    Put16(r, 19, e.section);
    Put16(r, 21, e.width);
    Put16(r, 23, e.down);
    Put16(r, 25, e.left);
    Put16(r, 27, e.first);
    Put16(r, 29, e.right);
    Put16(r, 31, e.areaSize);
    Put16(r, 33, e.ansIndent);
    Put16(r, 35, e.entryWidth);
    Put16(r, 51, e.textStyle);
    Put16(r, 53, e.labelStyle);
    w.Sized(r);
    for (const Bytes& b : e.blocks)
        b.empty() ? w.Empty() : w.Block(b);
}

inline void FigTile(Writer& w, const FigEntry& e) {
    Bytes r(32, 0);
    Put16(r, 18, e.tile);
    Put16(r, 22, e.flags);
    Put16(r, 24, e.section);
    Put16(r, 26, e.width);
    Put16(r, 28, e.down);
    Put16(r, 30, e.value);
    w.Sized(r);
}

inline void PageTile(Writer& w, const PageEntry& e) {
    Bytes r(35, 0);
    Put16(r, 0, e.page);
    Put16(r, 2, e.left);
    Put16(r, 4, e.top);
    Put16(r, 6, e.right);
    Put16(r, 8, e.bottom);
    Put16(r, 10, e.graphic);
    Put16(r, 15, e.flags);
    Put16(r, 17, e.textLeft);
    Put16(r, 19, e.textFirst);
    Put16(r, 23, e.angle);
    Put16(r, 25, e.height);
    Put16(r, 27, e.width);
    Put16(r, 33, e.textStyle);
    w.Sized(r);
    e.anchor.empty() ? w.Empty() : w.Block(e.anchor);
}

// One early list section: the 8-byte header (count, type), the entries the
// callback writes, the checksum.
template <class F> void TileList(Writer& w, int type, int count, F entries) {
    w.Begin();
    Bytes h(8, 0);
    Put16(h, 0, count);
    Put16(h, 2, type);
    w.Sized(h);
    entries(w);
    w.End();
}
inline void EmptyList(Writer& w, int type) {
    TileList(w, type, 0, [](Writer&) {});
}

// ---- Sections of the project file ----

// A graphic of the graphics list: type 1 text, 2 picture (a packed DIB),
// 3 line, 4 box; flag byte (bit 2 framed), line width and style word.
struct Graphic {
    int type = 1;
    std::string text;
    Bytes dib;
    uint8_t flagByte = 0;
    int lineWidth = 0;
    uint16_t style = 0;
};

// A packed 2 x 2 DIB of 24 bits.
inline Bytes SmallDib() {
    Bytes d(40 + 16, 0);
    pbase::StoreU32(d.data(), 40);
    pbase::StoreI32(d.data() + 4, 2);
    pbase::StoreI32(d.data() + 8, 2);
    pbase::StoreU16(d.data() + 12, 1);
    pbase::StoreU16(d.data() + 14, 24);
    pbase::StoreU32(d.data() + 20, 16);
    for (size_t i = 40; i < d.size(); ++i)
        d[i] = uint8_t(i * 7);
    return d;
}

inline void Graphics(Writer& w, const std::vector<Graphic>& gs) {
    w.Begin();
    Bytes c(4, 0);
    Put16(c, 0, int(gs.size()));
    w.Sized(c);
    for (const Graphic& g : gs) {
        Bytes r(38, 0);
        Put16(r, 4, g.type);
        r[12] = g.flagByte;
        if (g.type == 2) Put16(r, 22, 1);
        Put16(r, 32, g.lineWidth);
        pbase::StoreU16(r.data() + 34, g.style);
        w.Sized(r);
        w.Empty(); // data block
        if (g.type == 1) w.Text(g.text);
        if (g.type == 2) {
            w.U32(uint32_t(g.dib.size()));
            w.Raw(g.dib.data(), g.dib.size());
        }
    }
    w.End();
}

// Text styles: count records of 46 bytes (face at 4, size at 36), each with
// its name block.
inline void Styles(Writer& w, int count) {
    w.Begin();
    Bytes h(4, 0);
    Put16(h, 0, count);
    Put16(h, 2, count);
    w.Sized(h);
    for (int i = 1; i <= count; ++i) {
        Bytes r(46, 0);
        std::memcpy(r.data() + 4, "Arial", 5);
        Put16(r, 36, 200);
        w.Sized(r);
        w.Text("Style " + std::to_string(i));
    }
    w.End();
}

// Old scale codes: 0 none (the placeholder), 3 written, 5 rating, 13 check
// boxes.
struct Scale {
    int code = 0;
    bool multiWritten = false; // the written sub-kind "multiple"
    std::string name = "Scale";
};

inline void Scales(Writer& w, const std::vector<Scale>& ss) {
    w.Begin();
    Bytes h(6, 0);
    Put16(h, 0, int(ss.size()));
    w.Sized(h);
    for (const Scale& s : ss) {
        Bytes r(60, 0);
        pbase::StoreU32(r.data() + 6, uint32_t(s.code));
        r[8] = 1;
        if (s.multiWritten) r[10] = 1;
        if (s.code == 5) {
            Put16(r, 44, 1);
            Put16(r, 46, 5);
        }
        if (s.code == 13) Put16(r, 54, 2);
        w.Sized(r);
        w.Text(s.name);
        w.Sized({});
        if (s.code == 5) {
            w.U16(0); // end labels: no list
            w.Empty();
        }
        if (s.code == 13) {
            w.Sized(Bytes(32, 0));
            w.U16(0); // labels
            for (int k = 0; k < 6; ++k)
                w.Empty();
        }
    }
    w.End();
}

// Questions: (scale, text), each a 37-byte record (scale number in the high
// half of its first word), the report label, the text and one more block.
inline void Questions(Writer& w, const std::vector<std::pair<int, std::string>>& qs) {
    w.Begin();
    Bytes h(4, 0);
    Put16(h, 0, int(qs.size()));
    w.Sized(h);
    for (const auto& q : qs) {
        Bytes r(37, 0);
        pbase::StoreU32(r.data(), (uint32_t(q.first) << 16) | 0x202u);
        w.Sized(r);
        w.Empty();
        w.Text(q.second);
        w.Empty();
    }
    w.End();
}

// The sections of managers with nothing in them.
inline void EmptyCounts(Writer& w, int lists) {
    for (int i = 0; i < lists; ++i) {
        w.Begin();
        w.Count(0);
        w.End();
    }
}

// An old figure (93-byte record): its type (1 a table), the question it
// reports and its caption; title shown, no compare groups, rows, own banner
// or breaks.
struct Figure {
    int type = 1;
    int qst = 1;
    std::string caption;
};

inline void Figures(Writer& w, const std::vector<Figure>& fs) {
    w.Begin();
    w.Count(int(fs.size()));
    for (const Figure& f : fs) {
        Bytes r(93, 0);
        r[4] = uint8_t(f.type);
        Put16(r, 10, 2);
        pbase::StoreU16(r.data() + 22, 1u << 8);
        Put16(r, 26, 1000);
        Put16(r, 69, f.qst);
        w.Sized(r);
        w.Text("Title");
        w.Text(f.caption);
        for (int k = 0; k < 4; ++k)
            w.Empty();
    }
    w.End();
}

// One document of the old list (275-byte header): kind 1 questionnaire or
// 2 report, its number (the three hidden ones are -1 to -3), its name and
// its two lists, written by the callbacks.
template <class PG, class BODY>
void Document(Writer& w, int kind, int number, const std::string& name, PG pageGraphics,
              BODY body) {
    Bytes r(275, 0);
    Put16(r, 6, kind);
    Put16(r, 8, number);
    for (int i = 0; i < 4; ++i)
        Put16(r, 14 + 2 * i, 1440);
    Put16(r, 183, 15840);
    Put16(r, 185, 12240);
    pbase::StoreU16(r.data() + 273, 0xABCD);
    w.Sized(r);
    if (number < 0) {
        w.Empty();
        w.Empty();
    } else {
        w.Text(name);
        w.Empty();
    }
    Writer lists;
    pageGraphics(lists);
    body(lists);
    // The lists keep their own sums: they join the document's run as bytes.
    w.out.insert(w.out.end(), lists.out.begin(), lists.out.end());
    if (number < 0) {
        // Hidden documents: seven blocks (revision 2000).
        for (int k = 0; k < 7; ++k)
            w.Empty();
        return;
    }
    w.Empty(); // column sections
    w.Empty();
    if (kind == 2) {
        w.Empty(); // slide label
        w.Empty();
        w.Empty();
        w.Sized({}); // the old chart fills
        w.Empty();   // report-on
        w.Empty();
    } else {
        w.Block(Bytes(64, 0)); // the old screen settings
        w.Empty();
    }
}

// The whole file. The callbacks write the questionnaire's and the report's
// lists.
struct File {
    int revision = kRevision;
    std::vector<Graphic> graphics;
    std::vector<Scale> scales;
    std::vector<std::pair<int, std::string>> questions;
    int styles = 4;
    std::vector<QstEntry> qstTiles;
    std::vector<PageEntry> pageTiles;
    std::vector<Figure> figures;
    std::vector<FigEntry> rptTiles;
};

// Field offsets of the 216-byte header: the revision at 144, the position
// table from 152 (the header, the styles, -, then scales, questions, form
// selects, groups, rescales, banners; from 188 labels, figures, documents,
// preference bits, answers twice and the end).
enum : int {
    H_HEADER = 152,
    H_STYLES = 156,
    H_SCALES = 164,
    H_QSTORE = 168,
    H_FORMSELS = 172,
    H_QGROUPS = 176,
    H_RESCALES = 180,
    H_BANNERS = 184,
    H_RPTLABELS = 188,
    H_FIGURES = 192,
    H_DOCUMENTS = 196,
    H_PREFBITS = 200,
    H_ANSWERS = 204,
    H_ANSWERS_SEEK = 208,
    H_END = 212,
};

inline Bytes Build(const File& f) {
    Writer w;
    w.out.push_back(1);
    Bytes hdr(216, 0);
    const std::string sig = "ZENTRIQNEX (tm) AdvEd REV 2.0";
    std::memcpy(hdr.data(), sig.data(), sig.size());
    std::memcpy(hdr.data() + 135, "survey", 6);
    Put16(hdr, 144, f.revision);
    const size_t hdrAt = w.Pos();
    w.Sized(hdr);
    auto mark = [&](int field) {
        pbase::StoreI32(w.out.data() + hdrAt + 2 + field, int32_t(w.Pos()));
    };
    pbase::StoreI32(w.out.data() + hdrAt + 2 + H_HEADER, 1);
    mark(H_STYLES);
    Styles(w, f.styles);
    Graphics(w, f.graphics);
    mark(H_SCALES);
    Scales(w, f.scales);
    mark(H_QSTORE);
    Questions(w, f.questions);
    mark(H_FORMSELS);
    EmptyCounts(w, 1);
    mark(H_QGROUPS);
    EmptyCounts(w, 2);
    mark(H_RESCALES);
    EmptyCounts(w, 1);
    mark(H_BANNERS);
    EmptyCounts(w, 1);
    mark(H_RPTLABELS);
    w.Begin();
    w.Empty();
    w.End();
    mark(H_FIGURES);
    Figures(w, f.figures);
    mark(H_DOCUMENTS);
    w.Begin();
    Bytes list(179, 0);
    Put16(list, 0, 2);
    w.Sized(list);
    auto none = [](Writer&) {};
    Document(
        w, 1, -1, "", [](Writer& l) { EmptyList(l, 3); }, [](Writer& l) { EmptyList(l, 1); });
    Document(
        w, 2, -2, "", [](Writer& l) { EmptyList(l, 3); }, [](Writer& l) { EmptyList(l, 2); });
    Document(
        w, 1, -3, "", [](Writer& l) { EmptyList(l, 3); }, none);
    Document(
        w, 1, 1, "Questionnaire",
        [&](Writer& l) {
            TileList(l, 3, int(f.pageTiles.size()), [&](Writer& t) {
                for (const PageEntry& e : f.pageTiles)
                    PageTile(t, e);
            });
        },
        [&](Writer& l) {
            TileList(l, 1, int(f.qstTiles.size()), [&](Writer& t) {
                for (const QstEntry& e : f.qstTiles)
                    QstTile(t, e);
            });
        });
    Document(
        w, 2, 2, "Report", [](Writer& l) { EmptyList(l, 3); },
        [&](Writer& l) {
            TileList(l, 2, int(f.rptTiles.size()), [&](Writer& t) {
                for (const FigEntry& e : f.rptTiles)
                    FigTile(t, e);
            });
        });
    w.Empty();
    w.End();
    mark(H_PREFBITS);
    w.Begin();
    w.Sized(Bytes(6, 0));
    w.Block(Bytes(10, 0));
    w.End();
    mark(H_ANSWERS);
    mark(H_ANSWERS_SEEK);
    w.Begin();
    w.Sized(Bytes(16, 0)); // no fields, no forms, no slots
    w.Sized(Bytes{0xFF, 0xFF});
    w.Raw(Bytes(8, 0).data(), 8);
    w.End();
    mark(H_END);
    // The header record's sum: its length word and its bytes as they now are.
    uint32_t sum = 0;
    for (size_t i = hdrAt; i < hdrAt + 2 + 216; ++i)
        sum += w.out[i];
    w.cs = sum;
    w.End();
    return w.out;
}

} // namespace p20
