/*
 * Gives the publishers plain strings for formatted texts and tile numbers and writes their
 * finished text to disk in one atomic replace.
 */
#include "interchange/pub_text.h"

#include <cstring>
#include <memory>

#include "interchange/qstnr_import.h"
#include "platform/base/files.h"
#include "project/doc.h"
#include "questionnaire/languages.h"
#include "tiles/tile_number.h"
#include "util/morvell_util.h"

namespace {
constexpr size_t kMaxPath = 260;
} // namespace

std::string Pub_PlainText(const char* ptc, int limit) {
    if (!ptc || Lang_IsNoTextMark(ptc) || limit < 1) return "";
    MORVELL_UTIL* u = QImp_Util(nullptr);
    // The text is converted on the stack when its limit fits, as the
    // labels and question texts (2000 characters) of an export do, one or
    // two per field.
    char local[2048 + 1];
    std::unique_ptr<char[]> big;
    char* buf = local;
    // The stack buffer holds 2048 characters and the terminating zero, so a limit of 2049 is the
    // first to take the heap.
    if (size_t(limit) >= sizeof local) {
        big.reset(new char[size_t(limit) + 1]);
        buf = big.get();
    }
    buf[0] = 0;
    u->PtcToAnsi(buf, ptc, limit);
    return std::string(buf);
}

std::string Pub_AutoNumber(TILE_REF* ref, int row, const DOCUMENT* doc, int limit) {
    if (!doc || doc->owner < 1 || limit < 1) return "";
    std::string num(size_t(limit) + 1, '\0');
    // The size passed on includes the terminating zero; the resize afterwards drops the unused
    // zero bytes behind the number.
    Tile_ExpandAutoNum(ref, row, doc->owner, num.data(), limit + 1);
    num.resize(std::strlen(num.c_str()));
    return num;
}

int Pub_WriteTextFile(const char* path, const char* text, size_t n) {
    if (!path) return 1;
    std::string p = path;
    // A path of blanks only becomes empty here and is then refused by the length test.
    p.erase(0, p.find_first_not_of(' '));
    p.erase(p.find_last_not_of(' ') + 1);
    if (p.size() < 2 || p.size() > kMaxPath || p[0] != '/') return 1;
    return pbase::WriteFileAtomic(p, text ? text : "", text ? n : 0) ? 0 : 1;
}
