#include "appstate/intl.h"

#include "util/vc_internal.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

enum : uint16_t { kSrcParse = 0x5265, kSrcFmt = 0x5266, kSrcLoad = 0x5269 };

constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerMm = 56.693;

const INTL_SETTINGS* g_current = nullptr;

// Numbers are written and read in the C locale (the decimal point "."),
// whatever locale the toolkit set for the process.
class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", nullptr)) {
        if (c_) old_ = uselocale(c_);
    }
    ~CNumericLocale() {
        if (!c_) return;
        uselocale(old_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t old_ = nullptr;
};

// A length in inches ("%.3f") or millimetres ("%.1f") as it is first
// written, in the C locale.
void FmtUnits(char* out, int twips, bool inches) {
    const double v = (twips + 0.5) / (inches ? kTwipsPerInch : kTwipsPerMm);
    CNumericLocale c;
    std::snprintf(out, 32, inches ? "%.3f" : "%.1f", v);
}

void CopyField(char* dst, int size, const char* src) {
    std::snprintf(dst, size_t(size), "%s", src);
}

} // namespace

INTL_LOCALE Intl_UserLocale() {
    INTL_LOCALE l;
    locale_t loc = newlocale(LC_ALL_MASK, "", nullptr);
    if (!loc) return l;
    if (const char* radix = nl_langinfo_l(RADIXCHAR, loc); radix && radix[0]) l.decimal = radix[0];
#ifdef _NL_MEASUREMENT_MEASUREMENT
    // 1 metric, 2 US customary.
    if (const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc)) l.metric = m[0] == 1;
#endif
    // The order of day, month and year in the locale's date format.
    if (const char* f = nl_langinfo_l(D_FMT, loc)) {
        const char* d = std::strpbrk(f, "de");
        const char* m = std::strpbrk(f, "mbB");
        const char* y = std::strpbrk(f, "yYCG");
        if (d && m && y) {
            if (y < m && m < d)
                l.dateOrder = INTL_LOCALE::YMD;
            else if (d < m)
                l.dateOrder = INTL_LOCALE::DMY;
            else
                l.dateOrder = INTL_LOCALE::MDY;
        } else if (std::strstr(f, "%F")) {
            l.dateOrder = INTL_LOCALE::YMD;
        }
    }
    freelocale(loc);
    return l;
}

void Intl_LoadSettings(INTL_SETTINGS* s, const INTL_LOCALE* locale) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcLoad)) return;
    if (!s) {
        u->_ErrStat_report(kSrcLoad, MVERR_NULL_OBJECT);
        return;
    }
    const INTL_LOCALE l = locale ? *locale : Intl_UserLocale();
    std::memset(s, 0, sizeof *s);
    s->util.Initialize(u);
    // The defaults of the Windows [Intl] section, with the locale's
    // measurement, decimal character and date order. A comma as decimal
    // character takes the list and thousands separators that go with it.
    const bool comma = l.decimal == ',';
    s->decimalSep = l.decimal;
    s->listSep = comma ? ';' : ',';
    s->thousandSep = comma ? '.' : ',';
    s->currency = '$';
    s->timeSep = ':';
    CopyField(s->amSuffix, 8, "am");
    CopyField(s->pmSuffix, 8, "pm");
    switch (l.dateOrder) {
    case INTL_LOCALE::DMY:
        CopyField(s->shortDate, 16, "d/m/yy");
        CopyField(s->longDate, 30, "d mm yyyy");
        break;
    case INTL_LOCALE::YMD:
        CopyField(s->shortDate, 16, "yy/m/d");
        CopyField(s->longDate, 30, "yyyy mm d");
        break;
    default:
        CopyField(s->shortDate, 16, "m/d/yy");
        CopyField(s->longDate, 30, "mm d, yyyy");
        break;
    }
    uint16_t w = l.metric ? 0 : INTL_INCHES;
    w |= uint16_t((2 & 15) << 7);  // currency decimals
    w |= uint16_t((1 & 15) << 11); // number decimals
    s->numberWord = w;
    s->timeWord = 0;
    vc::Leave(u, kSrcLoad);
}

void Intl_FmtTwips(const INTL_SETTINGS* s, char* out, int twips) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcFmt)) return;
    if (!s || !out) {
        u->_ErrStat_report(kSrcFmt, s ? MVERR_NULL_ARG : MVERR_NULL_OBJECT);
        return;
    }
    if (twips == INTL_AUTO) {
        std::strcpy(out, "auto");
        return;
    }
    FmtUnits(out, twips, s->numberWord & INTL_INCHES);
    char* dot = std::strchr(out, '.');
    if (!dot) return;
    char* end = out + std::strlen(out);
    while (end > dot + 1 && end[-1] == '0')
        *--end = 0;
    if (end == dot + 1)
        *dot = 0;
    else
        *dot = s->decimalSep ? s->decimalSep : '.';
}

int Intl_ParseTwips(const INTL_SETTINGS* s, const char* text, int* twips, int autoOk) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcParse)) return 0;
    if (!s || !twips) {
        u->_ErrStat_report(kSrcParse, s ? MVERR_NULL_ARG : MVERR_NULL_OBJECT);
        return 0;
    }
    *twips = INTL_AUTO;
    char buf[101];
    CopyField(buf, sizeof buf, text ? text : "");
    char* b = buf;
    while (*b == ' ')
        ++b;
    for (char* e = b + std::strlen(b); e > b && e[-1] == ' ';)
        *--e = 0;
    if (!*b || strcasecmp(b, "auto") == 0) return autoOk ? 0 : 1;
    if (char* sep = std::strchr(b, s->decimalSep ? s->decimalSep : '.')) *sep = '.';
    double v;
    {
        CNumericLocale c;
        v = std::strtod(b, nullptr); // a text that starts with no number reads as 0
    }
    const bool inches = s->numberWord & INTL_INCHES;
    double t = v * (inches ? kTwipsPerInch : kTwipsPerMm) + 0.5;
    // The largest length is shown rounded up ("22.223" in for 32000 twips):
    // that text reads back as the largest length, so a stored one can be
    // saved again as it is shown.
    if (t > INTL_MAX_TWIPS) {
        char shown[32];
        FmtUnits(shown, INTL_MAX_TWIPS, inches);
        CNumericLocale c;
        if (v <= std::strtod(shown, nullptr)) t = INTL_MAX_TWIPS;
    }
    if (!(t > -INTL_MAX_TWIPS - 1) || !(t < INTL_MAX_TWIPS + 1)) return 2;
    const int n = int(t); // toward zero
    if (n < -INTL_MAX_TWIPS || n > INTL_MAX_TWIPS) return 2;
    *twips = n;
    return 0;
}

void Intl_FmtFixed(char* out, size_t size, double v, int places) {
    if (!out || size == 0) return;
    places = places < 0 ? 0 : places > 15 ? 15 : places;
    CNumericLocale c;
    if (!std::isfinite(v)) {
        std::snprintf(out, size, "%.*f", places, v);
        return;
    }
    // The 15 significant digits d1..d15 of |v| = 0.d1d2...d15 x 10^(exp + 1).
    char e[40];
    std::snprintf(e, sizeof e, "%.14e", std::fabs(v));
    char digits[16] = {};
    digits[0] = e[0];
    std::memcpy(digits + 1, e + 2, 14);
    const int exp = std::atoi(std::strchr(e, 'e') + 1);
    // Digits kept: those down to the last place shown.
    const int kept = exp + 1 + places;
    if (kept > 15) {
        // More places than the value has digits: nothing to round.
        std::snprintf(out, size, "%.*f", places, v);
        return;
    }
    long long n = 0;
    for (int i = 0; i < kept; ++i)
        n = n * 10 + (digits[i] - '0');
    if (kept >= 0 && digits[kept] >= '5') ++n;
    // n / 10^places, written out digit by digit.
    char whole[24];
    std::snprintf(whole, sizeof whole, "%0*lld", places + 1, n);
    const size_t len = std::strlen(whole);
    std::string text = v < 0 && n != 0 ? "-" : "";
    text.append(whole, len - size_t(places));
    if (places > 0) text.append(".").append(whole + len - size_t(places));
    std::snprintf(out, size, "%s", text.c_str());
}

std::string Intl_FixedText(double v, int places) {
    char out[352];
    Intl_FmtFixed(out, sizeof out, v, places);
    return out;
}

void Intl_SetCurrent(const INTL_SETTINGS* s) {
    g_current = s;
}

const INTL_SETTINGS* Intl_Current() {
    static INTL_SETTINGS own{};
    static bool loaded = false;
    if (g_current) return g_current;
    if (!loaded && MORVELL_UTIL::Registered()) {
        Intl_LoadSettings(&own);
        loaded = true;
    }
    return &own;
}
