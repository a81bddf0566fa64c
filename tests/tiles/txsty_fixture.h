// Services the text styles need, with fixed behaviour for the tests: a file-
// face table, fonts whose line height is 23/20 of their size, a painter
// whose characters are all 100 twips wide, and a record file over bytes.
#pragma once

#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "tests/support/managers.h"
#include "tests/util/obj_counts.h"
#include "tiles/txsty.h"
#include "tiles_fixture.h"

// A record file in memory, in the utility library's forms: a sized record is
// a 16-bit length and its bytes; a block a 32-bit length and its bytes (files
// of revisions up to 2917: a 16-bit word count); checksums sum every byte.
class MemIO : public TILE_RCDIO {
public:
    explicit MemIO(int revision) : rev_(revision) {}
    // The reader takes its pointer from in_, not from the parameter, which has been moved from by
    // then.
    MemIO(int revision, std::vector<uint8_t> bytes)
        : rev_(revision), in_(std::move(bytes)), r_(in_.data(), in_.size()) {}

    std::vector<uint8_t> out;

    int Revision() const override { return rev_; }
    // The readers share their return codes: 0 for success, 5 when the bytes run out, 3 when a
    // value is unacceptable. The length is reported as 0 unless the whole record was read.
    int ReadSized(void* buf, int* len, int max, uint32_t* cs) override {
        *len = 0;
        if (!r_.Has(2)) return 5;
        int n = r_.U16();
        if (n > max) return 3;
        if (!r_.Has(size_t(n))) return 5;
        const uint8_t* p = r_.Take(size_t(n));
        std::memcpy(buf, p, size_t(n));
        *len = n;
        // Both length bytes count towards the checksum: a length of 300 is 0x012C and adds 0x2C +
        // 0x01 = 45 before the data. WriteSized must use the same sum.
        Sum(cs, uint32_t(n & 0xFF) + uint32_t(n >> 8), p, n);
        return 0;
    }
    // The length field has 16 bits, so len must lie between 0 and 65535.
    int WriteSized(const void* data, int len, uint32_t* cs) override {
        pbase::ByteWriter w(out);
        w.U16(uint16_t(len));
        w.Bytes(data, size_t(len));
        Sum(cs, uint32_t(len & 0xFF) + uint32_t(len >> 8), data, len);
        return 0;
    }
    int ReadBlock(void** holder, uint32_t* cs) override {
        int n;
        if (rev_ > 2917) {
            if (!r_.Has(4)) return 5;
            // The position is noted before the length is read, because the checksum needs its raw
            // bytes and reading moves past them.
            const uint8_t* l = r_.Here();
            n = r_.I32();
            if (n < 0) return 3;
            Sum(cs, 0, l, 4);
        } else {
            if (!r_.Has(2)) return 5;
            const uint8_t* l = r_.Here();
            // The low 14 bits count words of two bytes: 0xC005 gives 5 words, 10 bytes. The top
            // two bits do not affect the size but still enter the checksum.
            n = (r_.U16() & 0x3FFF) * 2;
            Sum(cs, 0, l, 2);
        }
        MORVELL_UTIL* u = MORVELL_UTIL::Registered();
        // An empty block is stored as no block, so whatever the holder had is released.
        if (n == 0) {
            u->ShoFree(holder);
            return 0;
        }
        // Checked before resizing, so a short file leaves the caller's block as it was.
        if (!r_.Has(size_t(n))) return 5;
        u->ShoReSize(holder, n);
        const uint8_t* p = r_.Take(size_t(n));
        std::memcpy(*holder, p, size_t(n));
        Sum(cs, 0, p, n);
        return 0;
    }
    // A null block is written as length 0. The length is 32 bits whatever the revision, a form
    // ReadBlock expects only above revision 2917.
    int WriteBlock(const void* block, uint32_t* cs) override {
        int32_t n = block ? MORVELL_UTIL::Registered()->ShoSize(block) : 0;
        uint8_t l[4];
        pbase::StoreI32(l, n);
        return WriteBytes(l, 4, cs) || WriteBytes(block, n, cs);
    }
    int ReadBytes(void* buf, int n, uint32_t* cs) override {
        if (!r_.Has(size_t(n))) return 5;
        const uint8_t* p = r_.Take(size_t(n));
        std::memcpy(buf, p, size_t(n));
        Sum(cs, 0, p, n);
        return 0;
    }
    int WriteBytes(const void* data, int n, uint32_t* cs) override {
        pbase::ByteWriter(out).Bytes(data, size_t(n));
        Sum(cs, 0, data, n);
        return 0;
    }
    // The stored checksum is not itself added to any sum. A missing one gives 5, a different one
    // 3.
    int ReadCS(uint32_t expected) override {
        if (!r_.Has(4)) return 5;
        return r_.U32() == expected ? 0 : 3;
    }
    int WriteCS(uint32_t cs) override {
        pbase::ByteWriter(out).U32(cs);
        return 0;
    }
    bool AtEnd() const { return r_.Ok() && r_.Remaining() == 0; }

private:
    // A null cs means the caller keeps no checksum. Bytes are added unsigned, and the sum wraps at
    // 32 bits.
    static void Sum(uint32_t* cs, uint32_t extra, const void* p, int n) {
        if (!cs) return;
        *cs += extra;
        for (int i = 0; i < n; i++)
            *cs += static_cast<const uint8_t*>(p)[i];
    }
    int rev_;
    // Must stay declared before r_: members are initialised in this order, and r_ points into this
    // vector. A copied MemIO would still read from the original's bytes.
    std::vector<uint8_t> in_;
    pbase::ByteReader r_;
};

// A face table held as a list of names, where face n is entry n - 1. Looking up an unknown name
// adds it, so lookups change what WriteFileFaces later saves.
class FakeFonts : public TXSTY_FONTS {
public:
    std::vector<std::string> faces;

    void OnNewFileFaces() override { faces = {"Best Sans Serif", "Best Serif"}; }
    int GetFileFaceNumber(const char* name, int, int) override { return Find(name); }
    int GetFileFaceFor20(const char* name) override { return Find(name); }
    // Face -1 stands outside the table and has a fixed name; any other number out of range gives
    // an empty string, never null.
    const char* GetFileFaceName(int face) override {
        if (face == -1) return "MS Sans Serif";
        return face >= 1 && face <= int(faces.size()) ? faces[size_t(face - 1)].c_str() : "";
    }
    int GetFileFacePitchFamily(int) override { return 34; }
    int GetFileFaceCharSet(int) override { return 0; }
    // A 2-byte count, then a block of 34-byte entries (name, pitch, charset).
    int WriteFileFaces(TILE_RCDIO& io, uint32_t* cs) override {
        std::vector<uint8_t> b = TableBytes();
        uint8_t n[2];
        pbase::StoreU16(n, uint16_t(faces.size()));
        if (int rc = io.WriteBytes(n, 2, cs)) return rc;
        // The table is copied to a heap block because WriteBlock asks the heap for the size. Two
        // faces make a block of 68 bytes.
        void* block = nullptr;
        MORVELL_UTIL::Registered()->ShoAlloc(&block, int32_t(b.size()));
        if (block) std::memcpy(block, b.data(), b.size());
        int rc = io.WriteBlock(block, cs);
        MORVELL_UTIL::Registered()->ShoFree(&block);
        return rc;
    }
    int ReadFileFaces(TILE_RCDIO& io, uint32_t* cs) override {
        uint8_t n[2];
        if (int rc = io.ReadBytes(n, 2, cs)) return rc;
        void* block = nullptr;
        int rc = io.ReadBlock(&block, cs);
        int count = pbase::LoadU16(n);
        int32_t size = block ? MORVELL_UTIL::Registered()->ShoSize(block) : 0;
        // The block must hold every entry the count promises: 3 faces need 102 bytes, so a block
        // of 68 is refused and the old faces stay.
        if (!rc && size < count * 34) rc = 3;
        if (!rc) {
            faces.clear();
            for (int i = 0; i < count; i++)
                faces.emplace_back(static_cast<const char*>(block) + 34 * i);
        }
        MORVELL_UTIL::Registered()->ShoFree(&block);
        return rc;
    }
    // Takes a height of either sign: -200 and 200 both give a height of 230 and an ascent of 180.
    // Division truncates, so 210 gives 241. An empty name or "No Such Face" fails and leaves the
    // outputs untouched, which lets a test reach the failure path.
    int MeasureFont(const TXSTY_LOGFONT& lf, int* height, int* leading, int* ascent) override {
        if (!lf.faceName[0] || std::string(lf.faceName) == "No Such Face") return 1;
        int size = lf.height < 0 ? -lf.height : lf.height;
        *height = size * 23 / 20;
        *leading = 0;
        *ascent = size * 9 / 10;
        return 0;
    }

    std::vector<uint8_t> TableBytes() const {
        std::vector<uint8_t> b;
        pbase::ByteWriter w(b);
        for (const auto& f : faces) {
            w.FixedStr(f, 32);
            w.U8(34);
            w.U8(0);
        }
        return b;
    }

private:
    // Case is ignored, and numbers start at 1. After OnNewFileFaces the first unknown name becomes
    // face 3.
    int Find(const char* name) {
        for (size_t i = 0; i < faces.size(); i++)
            if (MORVELL_UTIL::StrCmpi(faces[i].c_str(), name) == 0) return int(i) + 1;
        faces.emplace_back(name);
        return int(faces.size());
    }
};

// Every character is 100 twips wide; lines break between words.
class FakePainter : public TXSTY_PAINTER {
public:
    int fontSize = 0;
    int wraps = 0;

    void SetFont(int, int size, int, int, int, uint32_t, int, int) override { fontSize = size; }
    // Stays -1 until FileToSysFace is called, so a test can tell no call from a flag of 0.
    int arialFlag = -1;
    int FileToSysFace(int face, int arial) override {
        arialFlag = arial;
        return face;
    }
    // Works in two passes: word widths first, then filling lines. With width 600, "aa bbb c" gives
    // 200, 300 and 100; the first two fit exactly as 200 + 100 + 300, the third starts a new line,
    // so there are 2 lines and the extent is 600.
    int TextWrap(const char* text, void*, int width, int* extent, int* lines, int* words) override {
        wraps++;
        std::vector<int> w;
        for (const char* p = text; *p;) {
            while (*p == ' ')
                p++;
            int n = 0;
            while (p[n] && p[n] != ' ')
                n++;
            if (n) w.push_back(n * 100);
            p += n;
        }
        *words = int(w.size());
        *lines = 0;
        *extent = 0;
        // -1 means no line is open yet, so the first word is placed without a space before it.
        int line = -1;
        for (int x : w) {
            // A word is never split, so one wider than the line fails the call. The word count is
            // already complete, but lines and extent cover only the words before it.
            if (x > width) return 1;
            if (line >= 0 && line + 100 + x <= width) {
                line += 100 + x;
            } else {
                if (line > *extent) *extent = line;
                line = x;
                ++*lines;
            }
        }
        // The loop measures a line only when the next one starts, so the last is measured here.
        if (line > *extent) *extent = line;
        return 0;
    }
    int TextLineLen(const char* text) override { return int(std::strlen(text)) * 100; }
};

// The utility library's fonts; no project around, so the broadcasts reach no
// manager and nothing is in use.
inline void UseUtilityServices() {
    TxSty_SetFonts(nullptr);
}

// The object limit check counts the project's text styles through the count
// the frame installs: the tests install one that gives count.
inline void CountTextStyles(int count) {
    // Static because the hook is a plain function and can capture nothing; a later call simply
    // replaces the number.
    static int styles = 0;
    styles = count;
    OBJ_COUNT_HOOKS c{};
    c.managerCount = [](uint32_t kind, int* n) {
        if (kind != OBJ_TXSTY) return false;
        *n = styles;
        return true;
    };
    c.docTileCount = TestCounts_DocTiles;
    App_SetObjCountHooks(&c);
}

class TxStyTest : public TilesTest {
protected:
    // The project's broadcasts and in-use questions reach a listening manager
    // in the figures slot; the clipboard's full format is kFull.
    void SetUp() override {
        // The base comes first: it starts the utility object that the project is given below.
        TilesTest::SetUp();
        TxSty_SetFonts(&fonts);
        Proj_Init(Proj_Get(), &mu);
        Proj_RegisterManager(PS_FIGURES, &kListener);
        // No project is created here, so the listener's slot is filled by hand; TearDown frees it
        // the same way before unregistering.
        ASSERT_EQ(kListener.create(Proj_Get(), &Proj_Get()->slot[PS_FIGURES]), 0);
        App_GetStart()->clipFormatFull = uint16_t(kFull);
        CountTextStyles(0);
        calls.clear();
        inUse.clear();
    }
    void TearDown() override {
        TxSty_FreeList(&list);
        App_SetObjCountHooks(nullptr);
        App_GetStart()->clipFormatFull = 0;
        kListener.free(Proj_Get(), &Proj_Get()->slot[PS_FIGURES], 1);
        Proj_RegisterManager(PS_FIGURES, nullptr);
        Proj_Init(Proj_Get(), nullptr);
        TxSty_SetFonts(nullptr);
        // Counted after everything is released but before the base shuts the utility object down,
        // whose heap is being asked.
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // A File New list: the header styles and the twelve built-in ones.
    void NewProjectList() {
        TxSty_NewList(&list);
        TxSty_AddDefaults(list, 0, 0);
        // Drops the broadcasts made while the defaults were added, so a test sees only its own.
        calls.clear();
    }
    // The name is a heap block of its own. Something must release it or take it over, or the block
    // count in TearDown fails.
    TXSTY_RCD Style(const char* name, int size, uint32_t flags = 0) {
        TXSTY_RCD r;
        TxSty_InitRcd(&r);
        r.size = int16_t(size);
        r.flags = flags;
        if (name) mu.ShoStrCpy(&r.name, name);
        return r;
    }

    static constexpr unsigned kFull = 0xC101;
    // Static because the manager's callbacks are plain functions without access to the fixture
    // object. SetUp empties it, so nothing carries over between tests.
    static inline std::vector<std::string> calls;
    static inline std::vector<int> inUse;
    static int Renumber(void*, uint32_t k, int from, int to, int*) {
        calls.push_back("renumber " + std::to_string(k) + " " + std::to_string(from) + " " +
                        std::to_string(to));
        return 0;
    }
    static int Notify(void*, uint32_t k, int n) {
        calls.push_back("changed " + std::to_string(k) + " " + std::to_string(n));
        return 0;
    }
    // Answers yes only for kind 2 and a number the test has put in inUse.
    static int InUse(void*, uint32_t k, int n) {
        for (int u : inUse)
            if (k == 2 && u == n) return 1;
        return 0;
    }
    // A manager that holds nothing and records the broadcasts and in-use
    // questions it gets.
    static PROJ_MGR_OPS Listener() {
        PROJ_MGR_OPS ops = Fixture_ListeningMgr(Renumber, Notify);
        ops.inUse = InUse;
        return ops;
    }
    static inline const PROJ_MGR_OPS kListener = Listener();

    FakeFonts fonts;
    FakePainter painter;
    TXSTY_LIST* list = nullptr;
};
