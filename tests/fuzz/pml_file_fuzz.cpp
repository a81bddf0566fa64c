// Feeds arbitrary bytes to the tagged survey format reader as a file opened
// for reading (byte 0 bit 0: definitions only). After an open the scales,
// fields, questionnaires with their tiles and every record's field values
// are read. Every input must end in a result code, never a crash or an
// out-of-bounds access.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/base/files.h"
#include "pmlformat/pml_flat.h"

namespace {

// Walks a 1-based enumeration cursor: each step must move forward.
template <class Step> void Walk(Step step) {
    int16_t n = 0;
    for (int guard = 0; guard < 4096; ++guard) {
        // Besides a non-zero code, a cursor that stands still or goes back ends the walk, as does
        // a wrap from 32767 to a negative number. The guard bounds cursors that do advance.
        const int16_t was = n;
        if (step(&n) != 0 || n <= was) return;
    }
}

// One string variable serves the text getters throughout. It starts null because its address is
// passed in, and is freed once after the last read, so an early return added here would skip that.
void ReadAll(PML_HANDLE h) {
    PML_STR s = nullptr;
    Walk([&](int16_t* n) {
        const int16_t rc = PmlEnumScales(h, n);
        if (rc == 0) {
            int16_t type = 0;
            PmlGetScName(h, *n, &s);
            PmlGetScLabelNA(h, *n, &s);
            PmlGetScNumberFmt(h, *n, &s);
            PmlGetScDateTimeFmt(h, *n, &s);
            PmlGetScType(h, *n, &type);
            for (int16_t i = 0; i < 12; ++i)
                PmlGetScRatingLabel(h, *n, i, &s);
        }
        return rc;
    });
    int16_t fields = 0, highest = 0;
    PmlGetFldCount(h, &fields, &highest);
    Walk([&](int16_t* k) {
        const int16_t rc = PmlEnumFields(h, k);
        if (rc == 0) {
            int16_t scale = 0;
            PmlGetFldScale(h, *k, &scale);
        }
        return rc;
    });
    Walk([&](int16_t* q) {
        int16_t paper = 0;
        const int16_t rc = PmlEnumQstnrs(h, q, &paper);
        if (rc != 0) return rc;
        PmlGetQstName(h, *q, &s);
        PmlGetQstOther(h, *q, &s);
        // The tile walk has its own cursor, so the questionnaire's number stays fixed while its
        // tiles are read.
        const int16_t qstnr = *q;
        Walk([&](int16_t* t) {
            int16_t kind = 0;
            const int16_t r = PmlEnumTiles(h, qstnr, t, &kind);
            if (r == 0) {
                int16_t page = 0, k = 0, rows = 0, cols = 0, arr = 0;
                PmlGetTiPage(h, qstnr, *t, &page);
                PmlGetTiInlineText(h, qstnr, *t, &s);
                PmlGetTiField(h, qstnr, *t, 1, 1, &k);
                // These two strings belong to one tile and are freed before the next, apart from
                // the shared one.
                PML_STR name = nullptr, uid = nullptr;
                PmlGetGridProp(h, qstnr, *t, &rows, &cols, &arr, &name, &uid);
                PmlFreeStr(name);
                PmlFreeStr(uid);
            }
            return r;
        });
        return rc;
    });
    int32_t records = 0;
    if (PmlGetRecordCount(h, &records) == 0)
        for (int32_t n = 1; n <= records && n <= 256; ++n) {
            // A record that cannot be reached is skipped, and the later ones are still tried.
            if (PmlGotoRecord(h, n) != 0) continue;
            // The bound is the highest field number, not the count, so numbers in gaps are asked
            // for too.
            for (int16_t k = 1; k <= highest && k <= 256; ++k) {
                int16_t value = 0, box = 0;
                PmlGetFieldValueStr(h, k, 0, &s, 0);
                PmlGetFieldValueStr(h, k, 1, &s, 1);
                PmlGetFieldValueInt(h, k, &value);
                // Box 0 or a non-zero code ends this loop. Unlike Walk it does not check for
                // progress, so a repeating box is stopped only by the 64 rounds.
                for (int guard = 0; guard < 64 && PmlEnumMultiCbValues(h, k, &box) == 0 && box;
                     ++guard) {
                }
            }
        }
    PmlFreeStr(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string path = "/tmp/zqpmlfuzz" + std::to_string(::getpid()) + ".pm3";
    // A one-byte input gives an empty file.
    pbase::WriteFileAtomic(path, data + 1, size - 1);
    PML_HANDLE h = nullptr;
    if (PmlCreateFileObject(&h) != 0) return 0;
    if (PmlOpen(h, path.c_str(), 1, int16_t(data[0] & 1)) == 0) {
        // Closing goes with a successful open, while the file object is freed either way.
        ReadAll(h);
        PmlClose(h, 1);
    }
    PmlFreeFileObject(&h);
    return 0;
}
