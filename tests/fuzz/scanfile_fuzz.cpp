// Feeds arbitrary bytes to the scanned import files: delimited (comma or
// tab, with or without a header line), fixed-width and web-form post files.
// Byte 0 chooses the kind and the options, byte 1 the longest field; the
// rest is the file, which is indexed and then read field by field and record
// by record. Every input must end in a result code, never a crash or an
// out-of-bounds access.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "util/scanfile.h"
#include "util/vellcore.h"

namespace {

void ReadRecords(SCANFILE* sf, long records, int fields, int maximum) {
    std::vector<char> buffer(size_t(maximum) + 1);
    std::vector<char> whole(size_t(std::max<int32_t>(sf->m_size, 10)) + 1);
    // No more reads than the file has bytes: an index of many empty records
    // stays quick.
    const long rows = std::min<long>(records, sf->m_size + 1);
    for (long n = 0; n <= rows + 1; ++n) {
        for (int f = 0; f <= fields + 1; ++f)
            sf->GetRcdData(n, f, maximum, buffer.data());
        sf->CopyRcdData(n, whole.data(), int(whole.size() - 1));
        sf->CompRcdData(n, "Q1S1K=1", -1);
        sf->CompRcdData(n, "Q1S1K=1", 7);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MORVELL_UTIL mu;
    static bool ready = mu.InitInstance(nullptr, nullptr, nullptr, "Zentriq") == 1;
    if (!ready || size < 2) return 0;
    static const std::string path = "/tmp/zqscanfuzz" + std::to_string(::getpid()) + ".txt";
    pbase::WriteFileAtomic(path, data + 2, size - 2);
    pbase::File file;
    if (!file.Open(path, pbase::OpenMode::Read)) return 0;
    SCANFILE* sf = nullptr;
    // An empty file gets its object too, with 15.
    if (CreateSF(&sf, &file) == 0 && sf) {
        const int maximum = 1 + data[1];
        long records = 0, failing = 0;
        switch (data[0] % 4) {
        case 0:
        case 1: {
            short fields = 0;
            if (sf->ToDASCII(data[0] % 4 ? '\t' : ',', maximum, (data[0] >> 2) & 1, &records,
                             &fields, nullptr, &failing) == 0)
                ReadRecords(sf, records, fields, maximum);
            break;
        }
        case 2: {
            short shortest = 0;
            if (sf->ToFASCII(&records, &shortest, nullptr, &failing) == 0)
                ReadRecords(sf, records, std::min<int>(shortest, 64), maximum);
            break;
        }
        default: {
            short names = 0;
            int maxQst = 0;
            if (sf->ToHTML(&records, &names, &maxQst, nullptr, &failing, 9999, 999, 999) == 0) {
                ReadRecords(sf, records, names, maximum);
                for (int p = 0; p <= names + 1; ++p)
                    sf->IsHtmlMultiVal(p);
            }
            break;
        }
        }
    }
    if (sf) DestroySF(&sf);
    mu.ErrStat_Clear(3);
    file.Close();
    return 0;
}
