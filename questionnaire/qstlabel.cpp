/*
 * Joins a question's number and its plain text into one line in the caller's buffer. The number is
 * formatted first, converted straight into the buffer and measured there before the text follows,
 * so the returned width covers the number alone. Text and report label both pass through the same
 * conversion to plain text. The shared utility object carries the error state, which is looked at
 * on entry, after the number is made and on leaving; a pending error makes the result 0.
 */
#include "questionnaire/qstlabel.h"

#include <cstring>
#include <string>
#include <vector>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/projutil.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_number.h"

using namespace projutil;

namespace {

enum : uint16_t { kSrcQstLabel = 0x3EF0 };
constexpr int kMinCapacity = 30;
constexpr int kNumberMax = 30;

MORVELL_UTIL* Util() {
    MORVELL_UTIL* u = Proj_Get() ? Proj_Get()->util : nullptr;
    return u ? u : MORVELL_UTIL::Registered();
}

DOC_LIST* Docs() {
    return Proj_Get() ? static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]) : nullptr;
}

// A formatted text as plain text, trimmed of blanks and control characters
// (those inside too).
std::string Plain(MORVELL_UTIL* u, const char* text) {
    if (!text || !*text) return {};
    std::vector<char> plain(std::strlen(text) * 2 + 1, 0);
    u->PtcToAnsi(plain.data(), text, int(plain.size()) - 1);
    u->TrimAnsiCrLf(plain.data(), 1);
    return plain.data();
}

} // namespace

int Fmt_GetQstLabel(const TILE_REF* owner, PRINTPAINT* painter, int q, int questionText, int style,
                    DOCUMENT* doc, char* out, int capacity) {
    MORVELL_UTIL* u = Util();
    // The buffer is emptied before the checks, so a refused call leaves an empty string.
    if (out && capacity >= 0) out[0] = 0;
    if (Refuse(u, kSrcQstLabel)) return 0;
    if (!owner) return Fail(u, kSrcQstLabel, 0xD003), 0;
    QST_STORE* store = Qst_ProjectStore();
    // The minimum of 30 matches the number's own limit, so the number needs no further check
    // against capacity.
    if (q < 1 || q > Qst_Count(store) || capacity < kMinCapacity)
        return Fail(u, kSrcQstLabel, 0xD005), 0;
    if (!out) return Fail(u, kSrcQstLabel, 0xD001), 0;
    const QST_RCD* rcd = Qst_Get(store, q);
    if (!rcd) return Leave(u, kSrcQstLabel), 0;

    TILE_LIST* list = nullptr;
    int docNum = 0;
    if (doc) {
        list = doc->body;
        docNum = doc->owner;
    } else if (DOC_LIST* docs = Docs()) {
        docNum = Proj_CurQstnrIndex(docs);
        if (DOCUMENT* d = Proj_GetDoc(docs, docNum)) list = d->body;
    }
    char number[kNumberMax + 1] = {};
    Tile_FmtQstLabel(list, q, style, docNum, number, kNumberMax + 1);
    if (Pending(u)) return Leave(u, kSrcQstLabel), 0;
    u->PtcToAnsi(out, number, kNumberMax);
    const int width = painter && out[0] ? painter->TextLineLen(out) : 0;

    std::string text = questionText ? Plain(u, Qst_GetText(rcd, 0, 1)) : std::string();
    if (text.empty()) text = Plain(u, Qst_GetRptLabel(rcd, 0, 1));
    const size_t len = std::strlen(out);
    // The count leaves out the closing zero: with capacity 30 and a number of 4 characters, up to
    // 26 are added and the zero lands in out[30].
    if (len < size_t(capacity)) std::strncat(out, text.c_str(), size_t(capacity) - len);
    if (Leave(u, kSrcQstLabel)) return 0;
    return width > 0 ? width : 0;
}
