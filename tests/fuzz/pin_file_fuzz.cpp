// Feeds arbitrary bytes to the PIN file reader and the PIN file recogniser.
// Byte 0 chooses the reader's options (keep flag, case-insensitive list,
// a list held before the read); the rest is the file. Every input must end
// in a result, never a crash or an out-of-bounds access; a file that reads
// must give a sorted list in which every value is found again, and must
// write back to a file that is recognised.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pincodec/pin_codec.h"
#include "platform/base/files.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_pwd.h"
#include "util/vellcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MORVELL_UTIL mu;
    static bool ready = mu.InitInstance(nullptr, nullptr, nullptr, "Zentriq") == 1;
    if (!ready || size < 1) return 0;
    static const std::string path = "/tmp/zqpinfuzz" + std::to_string(::getpid()) + ".pin";
    static const std::string back = path + ".out";
    const uint8_t options = data[0];
    pbase::WriteFileAtomic(path, data + 1, size - 1);

    PIN_FILE_HDR h;
    const int inMemory = PinHdr_Check(data + 1, size - 1, int64_t(size - 1), &h);
    const int onDisk = Pin_GetFileRevision(path.c_str());
    if (inMemory != onDisk) std::abort();

    PWD_QST p;
    Qst_InitPwdQst(&p);
    p.flags = PWD_ACTIVE | PWD_FROM_FILE | ((options & 2) ? PWD_NO_CASE : 0);
    p.valueCol = -1;
    mu.ShoStrCpy(&p.text, path.c_str());
    if (options & 4) Qst_LoadPwdList(&p, "held list", 9, nullptr);
    const int rc = Pin_ReadPinFile(&p, options & 1);
    if (rc == 0 && !mu.ErrStat_HowMany() && p.count > 0) {
        if (!onDisk) std::abort();
        for (int32_t i = 0; i < p.count; ++i) {
            const char* v = p.values + size_t(i) * size_t(p.longest + 1);
            if (i > 0 && std::strcmp(v - (p.longest + 1), v) >= 0) std::abort();
            if (Pin_FindValue(&p, v, nullptr) != i + 1) std::abort();
        }
        pbase::File out;
        if (out.Open(back, pbase::OpenMode::CreateAlways) && Pin_WritePinFile(&p, &out) == 0) {
            out.Close();
            if (!mu.ErrStat_HowMany() && Pin_GetFileRevision(back.c_str()) == 0) std::abort();
        }
    }
    mu.ErrStat_Clear(3);
    Qst_FreePwdQst(&p);
    mu.ErrStat_Clear(3);
    return 0;
}
