// Feeds arbitrary bytes to the picture readers: the picture section of the
// current and the 4.0 revision, the graphics section of 2.0 files, and a
// picture item of the private clipboard format or a packed DIB. The first
// byte chooses the reader. Every input must end in a result code, never a
// crash or an out-of-bounds access.
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/appglob.h"
#include "platform/base/codec.h"
#include "project/project.h"
#include "render/pic_clip.h"
#include "render/pic_file.h"
#include "tests/project_file/project_builder.h"
#include "tiles/tile_clip.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

// The record-file reads over the bytes: sized records, blocks of the
// revision's form, raw bytes and checksums, with the running byte sum.
class BytesIO : public TILE_RCDIO {
public:
    BytesIO(int revision, const uint8_t* data, size_t size) : rev_(revision), r_(data, size) {}
    int Revision() const override { return rev_; }
    int ReadSized(void* buf, int* len, int max, uint32_t* cs) override {
        *len = 0;
        if (!r_.Has(2)) return 5;
        const uint8_t* l = r_.Take(2);
        int n = int16_t(pbase::LoadU16(l));
        if (n < 0 || n > max) return 3;
        if (!r_.Has(size_t(n))) return 5;
        std::memcpy(buf, r_.Take(size_t(n)), size_t(n));
        Sum(cs, l, 2);
        Sum(cs, static_cast<uint8_t*>(buf), size_t(n));
        *len = n;
        return 0;
    }
    int ReadBlock(void** holder, uint32_t* cs) override {
        int32_t n;
        if (rev_ > 2917) {
            if (!r_.Has(4)) return 5;
            const uint8_t* l = r_.Take(4);
            n = pbase::LoadI32(l);
            Sum(cs, l, 4);
        } else {
            if (!r_.Has(2)) return 5;
            const uint8_t* l = r_.Take(2);
            n = (pbase::LoadU16(l) & 0x3FFF) * 2;
            Sum(cs, l, 2);
        }
        MORVELL_UTIL* u = MORVELL_UTIL::Registered();
        if (n < 0) return 3;
        if (n == 0) {
            u->ShoFree(holder);
            return 0;
        }
        if (!r_.Has(size_t(n))) return 5;
        if (!u->ShoReSize(holder, n)) return 1;
        return ReadBytes(*holder, n, cs);
    }
    int ReadBytes(void* buf, int n, uint32_t* cs) override {
        if (n < 0) return 3;
        if (!r_.Has(size_t(n))) return 5;
        std::memcpy(buf, r_.Take(size_t(n)), size_t(n));
        Sum(cs, static_cast<uint8_t*>(buf), size_t(n));
        return 0;
    }
    int ReadCS(uint32_t expected) override {
        if (!r_.Has(4)) return 5;
        return pbase::LoadU32(r_.Take(4)) == expected ? 0 : 3;
    }
    int WriteSized(const void*, int, uint32_t*) override { return 7; }
    int WriteBlock(const void*, uint32_t*) override { return 7; }
    int WriteBytes(const void*, int, uint32_t*) override { return 7; }
    int WriteCS(uint32_t) override { return 7; }

private:
    static void Sum(uint32_t* cs, const uint8_t* p, size_t n) {
        if (cs)
            for (size_t i = 0; i < n; ++i)
                *cs += p[i];
    }
    int rev_;
    pbase::ByteReader r_;
};

constexpr uint32_t kFull = 0xC400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    static bool ready = [] {
        if (!Proj_StartForFiles(mu, progress)) return false;
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        App_GetStart()->clipFormatFull = uint16_t(kFull);
        return true;
    }();
    if (!ready || size < 1) return 0;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 5) {
    case 0:
    case 1: {
        BytesIO io(data[0] % 5 == 0 ? 5001 : 2917, body, n);
        PIC_LIST* l = nullptr;
        Pic_ReadList(io, &l, 0, "/nonexistent/fuzz.zq5");
        mu.ErrStat_Clear(3);
        Pic_FreeList(&l);
        break;
    }
    case 2: {
        BytesIO io(2900, body, n);
        GFX20_LIST* l = nullptr;
        Gfx20_ReadList(io, &l);
        mu.ErrStat_Clear(3);
        Gfx20_FreeList(&l);
        break;
    }
    default: {
        // A copy of exactly the input's size, so that a read past it shows.
        std::vector<uint8_t> item(body, body + n);
        const uint8_t* cursor = item.data();
        Pic_FromClip(Pic_ProjectList(), data[0] % 5 == 3 ? kFull : kClipFmtDib, &cursor,
                     item.data() + item.size(), 2);
        mu.ErrStat_Clear(3);
        // Pasted pictures are dropped again so that the list stays small.
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        mu.ErrStat_Clear(3);
        break;
    }
    }
    return 0;
}
