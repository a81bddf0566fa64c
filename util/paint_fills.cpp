// Report fills: colours and patterns from the section "Report" of an INI
// file, with built-in defaults.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

namespace {

// These codes go to vc::Enter, vc::Leave and _ErrStat_report, so each entry point must pass its
// own.
constexpr uint16_t kSrcCreate = 0x221A;
constexpr uint16_t kSrcSetDefaults = 0x221B;
constexpr uint16_t kSrcGetFillBrush = 0x221C;

// The defaults exactly as the program holds them.
const char kFillCF[] = "16777215,255,16711935,16711680,16776960,65280,65535,255,16711935,"
                       "16711680,16776960,65280,65535,255,16711935,16711680";
// Some entries have a blank before the comma. LoadKey stops at the first non-digit, so "8421504 "
// still reads as 8421504.
const char kFillCS[] = "8421504 ,128,8388736 ,8388608 ,8421376 ,32768,32896,128,8388736 ,"
                       "8388608 ,8421376 ,32768,32896,128,8388736 ,8388608";
const char kFillGF[] = "26, 1,14, 4,18, 2,15, 5,16, 3,13, 6,17,24,19,25";
const char kFillGS[] = "21,21,22,21,23,22,21,22,21,23,22,23,22,22,23,22";

// Longest value kept from the file, in characters. ReadIniValue drops the rest before LoadKey
// splits the list.
constexpr size_t kMaxValue = 300;

bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    // The equal lengths checked above keep both indexes in range. The uint8_t casts matter because
    // tolower is undefined for negative char values.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    // '\r' is cut only at the end, so files with CRLF line ends parse like those with LF. A line
    // of blanks becomes empty.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// A relative INI name lies in the user's settings folder.
std::string IniPath(const char* ini) {
    // An empty path means "no file" to ReadIniValue, which makes LoadKey use the built-in list.
    if (!ini || !*ini) return {};
    if (ini[0] == '/') return ini;
    return pbase::ConfigFolder() + "/" + ini;
}

// The value of key in section "Report"; false when the file or key is absent.
bool ReadIniValue(const char* ini, const char* key, std::string* value) {
    std::string path = IniPath(ini);
    if (path.empty()) return false;
    pbase::File f;
    if (!f.Open(path, pbase::OpenMode::Read)) return false;
    int64_t size = f.Size();
    // An empty file or one above 1 MiB counts as absent, which also bounds the buffer below.
    if (size <= 0 || size > (1 << 20)) return false;
    std::string text(static_cast<size_t>(size), '\0');
    if (!f.ReadAll(text.data(), text.size())) return false;
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack a newline.
        if (end == std::string::npos) end = text.size();
        std::string line = Trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line[0] == '[') {
            size_t close = line.find(']');
            // For "[Report]" close is 7, so substr(1, 6) gives "Report". Text after the bracket is
            // ignored, and a header without one ends the current section.
            inSection = close != std::string::npos &&
                        EqualNoCase(Trimmed(line.substr(1, close - 1)), "Report");
            continue;
        }
        size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos) continue;
        if (!EqualNoCase(Trimmed(line.substr(0, eq)), key)) continue;
        *value = Trimmed(line.substr(eq + 1));
        // One pair of quotes is removed after trimming, so blanks inside them survive. The size
        // test keeps a lone quote from matching as both ends.
        if (value->size() >= 2 && value->front() == '"' && value->back() == '"')
            *value = value->substr(1, value->size() - 2);
        if (value->size() > kMaxValue) value->resize(kMaxValue);
        // The first match wins; later duplicates of the key are not read.
        return true;
    }
    return false;
}

// Pieces at commas, each read as a decimal number: leading blanks skipped,
// an optional sign, digits up to the first other character (none give 0).
template <class T> void LoadKey(const char* ini, const char* key, const char* def, T* out) {
    std::string s;
    if (!ReadIniValue(ini, key, &s)) s = def;
    // A key present with an empty value does not bring back the default: the array keeps what it
    // held, which is zeros when called from Create.
    if (s.empty()) return;
    size_t pos = 0;
    // out must have room for 16 entries. A shorter list leaves the remaining ones untouched, while
    // "7,,9" stores 7, 0, 9. With pos == size allowed, a trailing comma yields one more 0.
    for (int i = 0; i < 16 && pos <= s.size(); ++i) {
        size_t end = s.find(',', pos);
        if (end == std::string::npos) end = s.size();
        size_t k = pos;
        while (k < end && (s[k] == ' ' || s[k] == '\t'))
            ++k;
        bool neg = false;
        if (k < end && (s[k] == '+' || s[k] == '-')) neg = s[k++] == '-';
        int64_t v = 0;
        // Stopping once v reaches 2^40 keeps the multiplication far from int64 overflow; surplus
        // digits are skipped with the rest of the piece.
        while (k < end && s[k] >= '0' && s[k] <= '9' && v < (int64_t(1) << 40))
            v = v * 10 + (s[k++] - '0');
        // Only the low 32 bits are kept, so -1 becomes 0xFFFFFFFF before the conversion to T.
        out[i] = T(uint32_t(neg ? -v : v));
        pos = end + 1;
    }
}

} // namespace

int Create(MORVELL_UTIL* util, RPT_FILLS** fills, const char* iniFile) {
    MORVELL_UTIL* u = util ? util : vc::Util();
    if (!vc::Enter(u, kSrcCreate)) return 0;
    if (!fills) {
        u->_ErrStat_report(kSrcCreate, MVERR_NULL_HOLDER);
        return 0;
    }
    RPT_FILLS* f = static_cast<RPT_FILLS*>(u->ShoAlloc(fills, int32_t(sizeof(RPT_FILLS))));
    if (!f) return 0;
    // Zeroing must come before the holder is initialised and the flag set, or it would wipe both.
    std::memset(static_cast<void*>(f), 0, sizeof *f);
    f->utilHolder.Initialize(u);
    f->fillFlags |= 1;
    // SetDefaults takes its util from utilHolder, so the holder has to be ready. Each call loads
    // one pair of arrays, hence two calls.
    f->SetDefaults(1, iniFile);
    f->SetDefaults(0, iniFile);
    vc::Leave(u, kSrcCreate);
    return vc::Pending(u) ? 0 : 1;
}

void RPT_FILLS::SetDefaults(int colours, const char* iniFile) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcSetDefaults)) return;
    // Each key falls back to its default separately, so an INI file may override just one of them.
    if (colours) {
        LoadKey(iniFile, "FillCF", kFillCF, colourFirst);
        LoadKey(iniFile, "FillCS", kFillCS, colourSecond);
    } else {
        LoadKey(iniFile, "FillGF", kFillGF, patternFirst);
        LoadKey(iniFile, "FillGS", kFillGS, patternSecond);
    }
}

HBRUSH RPT_FILLS::GetFillBrush(int colour, int second, int index) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcGetFillBrush)) return nullptr;
    // Fill 0 stands alone; fills 1 to 15 repeat.
    if (index > 15) index = ((index - 1) % 15) + 1;
    if (index < 0) index = 0;
    // With colour 0 the brush is black whatever the index. The caller owns the new brush and frees
    // it with MvGdi_DeleteObject.
    COLORREF c = colour ? (second ? colourSecond[index] : colourFirst[index]) : 0;
    HBRUSH b = MvGdi_CreateBrush(LOGBRUSH{0, c, 0});
    if (!b) u->_ErrStat_report(kSrcGetFillBrush, MVERR_GDI);
    return b;
}
