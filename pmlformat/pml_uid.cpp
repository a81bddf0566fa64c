#include "pmlformat/pml_uid.h"

#include "platform/base/random.h"
#include "platform/base/timeutil.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

const char PML_UID_ALPHABET[27] = "0123456789cdfghjkmnprtvwxy";
const char PML_PIN_SET[27] = "0123456789CDFGHJKMNPRTVWXY";

namespace {

constexpr int kCounterWrap = 26 * 26 * 26;   // the counter runs 0 to 17,575
constexpr double kTimeModulo = 8031810176.0; // 26 to the 7th

// Places (0-based, in the 13 characters) of the seven time digits, most
// significant first, and of the three counter digits. Places 4 and 9 hold "-"
// and place 0 the check character.
constexpr int kTimePlace[7] = {3, 7, 11, 1, 12, 5, 8};
constexpr int kCounterPlace[3] = {2, 6, 10};
constexpr int kDigitPlace[10] = {1, 2, 3, 5, 6, 7, 8, 10, 11, 12};

struct UidState {
    bool started = false;
    int counter = 0;
    int start = 0;
    int64_t lastTick = -1; // the time value of the last identifier made
};
UidState g_uid;

// The digit of a character of the alphabet, -1 for any other: looked up by
// table, as every character of every identifier a tagged file holds is.
int DigitValue(char c) {
    static const std::array<int8_t, 256> kValue = [] {
        std::array<int8_t, 256> v{};
        v.fill(-1);
        for (int d = 0; d < 26; ++d)
            v[uint8_t(PML_UID_ALPHABET[d])] = int8_t(d);
        return v;
    }();
    return kValue[uint8_t(c)];
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

void StartCounter() {
    if (g_uid.started) return;
    // Not a secret: the counter only keeps identifiers of one tick apart.
    pbase::CRandom gen(uint32_t(pbase::NowFileTime() / 10000));
    g_uid.counter = gen.Next() % kCounterWrap;
    g_uid.start = g_uid.counter;
    g_uid.started = true;
}

// The clock as the time digits hold it: hundredths of a second since 1970
// (seconds times 100 plus the milliseconds plus 5 divided by 10), read once
// so that its second and milliseconds agree; and the nanoseconds until it
// next changes.
int64_t NowTick(int64_t* toNextNs) {
    const int64_t ns = pbase::FileTimeToUnixNs(pbase::NowFileTime());
    const int64_t ms = ns / 1000000;
    const int64_t tick = (ms / 1000) * 100 + ((ms % 1000) + 5) / 10;
    // The tick is (ms + 5) / 10: the next one begins at 10 x tick + 5 ms.
    *toNextNs = std::max<int64_t>((10 * tick + 5) * 1000000 - ns, 1000);
    return tick;
}

char CheckChar(const char* id) {
    int sum = 0;
    for (int p : kDigitPlace)
        sum += uint8_t(id[p]);
    return PML_UID_ALPHABET[sum % 26];
}

} // namespace

void GetMorvellUID(char* out) {
    StartCounter();
    if (!out) return;
    g_uid.counter = (g_uid.counter + 1) % kCounterWrap;
    int64_t toNext = 0;
    int64_t tick = NowTick(&toNext);
    if (g_uid.counter == g_uid.start) {
        // A full round of the counter ends at the next tick of the time
        // digits: every identifier of the new round then holds a later time
        // than any of the rounds before, so none repeats. What is left of the
        // tick is slept.
        while (tick == g_uid.lastTick) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(toNext));
            tick = NowTick(&toNext);
        }
    }
    g_uid.lastTick = tick;
    char time[8], count[4];
    DblToBase26(std::fmod(double(tick), kTimeModulo), time, 7);
    DblToBase26(double(g_uid.counter), count, 3);
    char id[14];
    id[4] = '-';
    id[9] = '-';
    for (int i = 0; i < 7; ++i)
        id[kTimePlace[i]] = time[i];
    for (int i = 0; i < 3; ++i)
        id[kCounterPlace[i]] = count[i];
    id[0] = CheckChar(id);
    id[13] = 0;
    std::memcpy(out, id, 14);
}

char ChkCharBase26(char c, int strict) {
    c = Lower(c);
    if (!strict) {
        switch (c) {
        case 'i':
        case 'l':
            c = '1';
            break;
        case 'o':
        case 'q':
            c = '0';
            break;
        case 's':
            c = '5';
            break;
        case 'z':
            c = '2';
            break;
        case 'b':
            c = '8';
            break;
        case 'u':
            c = 'v';
            break;
        default:
            break;
        }
    }
    return DigitValue(c) >= 0 ? c : 0;
}

int TestMorvellUID(const char* text, int strict) {
    if (!text) return 0;
    char id[14];
    for (int i = 0; i < 13; ++i) {
        if (!text[i]) return 0;
        if (i == 4 || i == 9) {
            if (text[i] != '-') return 0;
            id[i] = '-';
            continue;
        }
        id[i] = ChkCharBase26(text[i], strict);
        if (!id[i]) return 0;
    }
    return CheckChar(id) == id[0] ? 1 : 0;
}

int DblToBase26(double number, char* out, int n) {
    if (!out || n < 1) return 0;
    double v = std::floor(number < 0 ? 0 : number);
    for (int i = n - 1; i >= 0; --i) {
        double q = std::floor(v / 26.0);
        int d = int(v - q * 26.0);
        if (d < 0 || d > 25) d = 0;
        out[i] = PML_UID_ALPHABET[d];
        v = q;
    }
    out[n] = 0;
    return 0;
}

int Base26ToDbl(const char* text, int length, double* out) {
    if (!out) return 0;
    double v = 0;
    for (int i = 0; text && i < length && text[i] && uint8_t(text[i]) <= 127; ++i) {
        int d = DigitValue(Lower(text[i]));
        if (d < 0) return 0;
        v = v * 26.0 + d;
    }
    *out = v;
    return 1;
}

int MakePIN(int kind, char* out) {
    if (!out) return 0;
    int len, set;
    if (kind == 2 || kind == 3) {
        len = kind == 2 ? 4 : 5;
        set = 26;
    } else if (kind <= -1 && kind >= -49) {
        len = -kind;
        set = 10;
    } else {
        return 0;
    }
    for (int i = 0; i < len; ++i)
        out[i] = PML_PIN_SET[pbase::SecureRandomBelow(uint32_t(set))];
    out[len] = 0;
    return 1;
}
