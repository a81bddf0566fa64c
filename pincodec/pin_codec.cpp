// The PIN file codec.
#include "pincodec/pin_codec.h"

#include <cstdio>
#include <cstring>

#include "platform/base/files.h"

namespace {

// count numbers of three digits each, the last of eight, each followed by
// ','. Strict: digits only, as the writer makes them.
bool ParseNumbers(const uint8_t* p, size_t avail, int count, int* out) {
    // Each step takes the digits and their comma, and checks that both are there before reading.
    // Three numbers use 4 + 4 + 9 = 17 bytes. Eight digits reach 99999999 at most, which fits an
    // int. After a failure out may be partly filled.
    for (int k = 0; k < count; ++k) {
        const int digits = k == count - 1 ? 8 : 3;
        const size_t need = size_t(digits + 1);
        if (avail < need) return false;
        int v = 0;
        for (int d = 0; d < digits; ++d) {
            if (p[d] < '0' || p[d] > '9') return false;
            v = v * 10 + (p[d] - '0');
        }
        if (p[digits] != ',') return false;
        out[k] = v;
        p += need;
        avail -= need;
    }
    return true;
}

// out needs n + 1 bytes. A field of blanks gives an empty text, and blanks at the front are kept.
void CopyTrimmed(const uint8_t* p, int n, char* out) {
    while (n > 0 && p[n - 1] == ' ')
        --n;
    std::memcpy(out, p, size_t(n));
    out[n] = 0;
}

// Writes only the characters of text, with no ending zero; the blanks behind them are those of the
// template. A record filled before would keep the tail of a longer old value.
void PutField(char* dst, int width, const char* text) {
    if (!text) return;
    size_t n = strnlen(text, size_t(width));
    std::memcpy(dst, text, n);
}

} // namespace

size_t PinHdr_Length(const PIN_FILE_HDR& h) {
    return h.revision == 2 ? 37 : 29;
}

// With w = 10 a revision 1 record has 31 bytes; with m = 5 and t = 0 added, revision 2 has 38.
size_t PinHdr_RecordLength(const PIN_FILE_HDR& h) {
    return h.revision == 2 ? size_t(h.width + h.secondWidth + h.thirdWidth + 23)
                           : size_t(h.width + 21);
}

// "PIN rev 1,004,010,00000100," and CR LF give minimum 4, width 10 and count 100. The result is
// built in r and copied at the end, so h is untouched on failure.
int PinHdr_Parse(const uint8_t* data, size_t n, PIN_FILE_HDR* h) {
    if (!data || !h || n < 10) return 0;
    PIN_FILE_HDR r;
    int num[5] = {0, 0, 0, 0, 0};
    if (std::memcmp(data, "PIN rev 1,", 10) == 0) {
        if (!ParseNumbers(data + 10, n - 10, 3, num)) return 0;
        r.revision = 1;
        // In revision 1 the third number is the count, where revision 2 has the second width.
        r.count = num[2];
        num[2] = 0;
    } else if (std::memcmp(data, "PIN rev 2,", 10) == 0) {
        if (!ParseNumbers(data + 10, n - 10, 5, num)) return 0;
        r.revision = 2;
        r.secondWidth = num[2];
        r.thirdWidth = num[3];
        r.count = num[4];
    } else {
        return 0;
    }
    r.minLength = num[0];
    r.width = num[1];
    const size_t len = PinHdr_Length(r);
    if (n < len || data[len - 2] != '\r' || data[len - 1] != '\n') return 0;
    if (r.minLength < 1 || r.width < r.minLength || r.width > PIN_MAX_WIDTH ||
        r.secondWidth > PIN_MAX_WIDTH || r.thirdWidth > PIN_MAX_WIDTH || r.count < 1)
        return 0;
    *h = r;
    return r.revision;
}

int PinHdr_Check(const uint8_t* data, size_t n, int64_t fileSize, PIN_FILE_HDR* h) {
    PIN_FILE_HDR r;
    if (!PinHdr_Parse(data, n, &r) || fileSize < 0) return 0;
    // The header above with 100 records needs 29 + 100 * 31 = 3129 bytes. The sum is done in 64
    // bits because 99999999 records of up to 623 bytes go far past 32.
    const uint64_t want = uint64_t(PinHdr_Length(r)) + uint64_t(r.count) * PinHdr_RecordLength(r);
    if (uint64_t(fileSize) != want) return 0;
    if (h) *h = r;
    return r.revision;
}

// The widths decide the revision written, not h.revision, while the record functions go by
// h.revision; the caller keeps the two in step.
std::string PinHdr_Format(const PIN_FILE_HDR& h) {
    char buf[64];
    if (h.secondWidth > 0 || h.thirdWidth > 0)
        std::snprintf(buf, sizeof buf, "PIN rev 2,%03d,%03d,%03d,%03d,%08d,\r\n", h.minLength,
                      h.width, h.secondWidth, h.thirdWidth, int(h.count));
    else
        std::snprintf(buf, sizeof buf, "PIN rev 1,%03d,%03d,%08d,\r\n", h.minLength, h.width,
                      int(h.count));
    return buf;
}

// The fixed start is 18 bytes long, which is where the value begins in PinRcd_Fill and
// PinRcd_Read.
std::string PinRcd_Template(const PIN_FILE_HDR& h) {
    std::string t = "0,0,             ,";
    t.append(size_t(h.width), ' ');
    if (h.revision == 2) {
        t += ',';
        t.append(size_t(h.secondWidth), ' ');
        t += ',';
        t.append(size_t(h.thirdWidth), ' ');
    }
    t += ",\r\n";
    return t;
}

// rec must hold a whole template record. With w = 10 and m = 5 the second field starts at 29 and
// the third at 35, each just after a comma.
void PinRcd_Fill(const PIN_FILE_HDR& h, char* rec, const char* status, const char* value,
                 const char* second, const char* third) {
    if (status) {
        rec[0] = status[0] == ' ' ? '0' : status[0];
        rec[2] = status[1] == ' ' ? '0' : status[1];
        std::memcpy(rec + 4, status + 2, PIN_FORM_ID_SIZE);
    }
    PutField(rec + 18, h.width, value);
    if (h.revision == 2) {
        PutField(rec + 19 + h.width, h.secondWidth, second);
        PutField(rec + 20 + h.width + h.secondWidth, h.thirdWidth, third);
    }
}

// The status is copied as 15 plain bytes without an ending zero. In revision 1 the second and
// third texts come back empty, so callers need not test the revision.
void PinRcd_Read(const PIN_FILE_HDR& h, const uint8_t* rec, char* status, char* value, char* second,
                 char* third) {
    if (status) {
        status[0] = char(rec[0]);
        status[1] = char(rec[2]);
        std::memcpy(status + 2, rec + 4, PIN_FORM_ID_SIZE);
    }
    if (value) CopyTrimmed(rec + 18, h.width, value);
    const bool rev2 = h.revision == 2;
    if (second) {
        if (rev2)
            CopyTrimmed(rec + 19 + h.width, h.secondWidth, second);
        else
            second[0] = 0;
    }
    if (third) {
        if (rev2)
            CopyTrimmed(rec + 20 + h.width + h.secondWidth, h.thirdWidth, third);
        else
            third[0] = 0;
    }
}

int PinFile_TestHeader(pbase::File* f) {
    if (!f || !f->IsOpen()) return 0;
    uint8_t buf[PIN_HDR_PROBE];
    const int64_t size = f->Size();
    // The shortest valid file has 29 + 22 = 51 bytes, so asking for the full probe turns no valid
    // file away.
    if (size < int64_t(sizeof buf) || f->Seek(0) != 0) return 0;
    const bool read = f->ReadAll(buf, sizeof buf);
    f->Seek(0);
    if (!read) return 0;
    return PinHdr_Check(buf, sizeof buf, size, nullptr);
}
