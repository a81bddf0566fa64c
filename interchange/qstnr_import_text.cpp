// The question text import: every non-empty line of a plain text file made
// into a question without a scale and a question tile.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interchange/qstnr_import.h"
#include "platform/base/files.h"
#include "project/curqst.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_access.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "util/ptc.h"

using projutil::Fail;
using projutil::Leave;
using projutil::Pending;
using projutil::Refuse;

namespace {
constexpr uint16_t kSrcImportText = 0xD201;
constexpr int64_t kTextFileMax = 50000;
constexpr int kLineMax = 2000;
} // namespace

// Reads and splits the whole file first, then adds one question and one tile per line. Results: 1
// when the file cannot be read, 3 when it is empty or larger than 50000 bytes, otherwise 0. A
// refused call or an error raised on the way also gives 0, so the caller has to look at the
// pending error as well.
int Qst_ImportTextFile(DOCUMENT* doc, QSTNR_IMPORT* r, const char* path, int pos, int page,
                       char* message) {
    if (message) message[0] = 0;
    MORVELL_UTIL* u = QImp_Util(r);
    if (Refuse(u, kSrcImportText)) return 0;
    if (!doc || !r || !path) return Fail(u, kSrcImportText, MVERR_NULL_ARG), 0;
    if (Doc_Kind(doc) != DOC_QSTNR || !doc->body) return Fail(u, kSrcImportText, MVERR_RANGE), 0;
    const int64_t size = pbase::FileSize(path);
    if (size < 0) return 1;
    if (size < 1 || size > kTextFileMax) return 3;
    std::string text;
    if (!pbase::ReadFileText(path, text)) return 1;
    // Measured again on the text actually read, which need not have the length reported before.
    if (text.empty() || int64_t(text.size()) > kTextFileMax) return 3;
    // Pushed after the last check that can turn the file away, so such a file leaves no undo step.
    Undo_Push(Undo_GetStack(), "Import Question Text");

    // Lines end at the next CR, or where there is none at the next LF.
    std::vector<std::string> lines;
    // For A CR LF CR LF B the first pass takes A and skips all four end characters, and the second
    // takes B up to the end of the text. Empty lines are therefore never collected.
    for (size_t a = 0; a < text.size();) {
        size_t b = text.find('\r', a);
        if (b == std::string::npos) b = text.find('\n', a);
        if (b == std::string::npos) b = text.size();
        if (b > a) lines.push_back(text.substr(a, b - a));
        a = b;
        while (a < text.size() && (text[a] == '\r' || text[a] == '\n'))
            ++a;
    }
    // An embedded zero ends a line's text: texts are zero-terminated. A line
    // is plain text made the question's formatted text: its characters start
    // no code.
    for (std::string& l : lines) {
        l.resize(std::strlen(l.c_str()));
        for (char& c : l)
            c = PtcTextChar(c);
    }
    // The count includes lines emptied by an embedded zero, so it is an upper bound for the
    // questions added.
    QImp_InitForText(r, doc, int(lines.size()));
    QST_STORE* s = Qst_ProjectStore();
    const int owner = doc->body->owner;
    int truncated = 0;
    bool full = false;
    for (std::string& line : lines) {
        if (Pending(u)) break;
        if (line.empty()) continue;
        if (Qst_Count(s) >= kQstMax) {
            full = true;
            break;
        }
        if (line.size() > size_t(kLineMax)) {
            line.resize(kLineMax);
            ++truncated;
        }
        QST_RCD q;
        Qst_Init(&q);
        q.scale = 0;
        Qst_SetText(&q, line.c_str(), 0);
        Qst_SetRptLabel(&q, line.substr(0, kQstRptLabelMax).c_str(), 0);
        // An error while setting the text or label keeps the record out of the store. Until the
        // store has taken it, the members of q belong to this loop and are freed here.
        const int n = Pending(u) ? 0 : Qst_Add(s, &q, 0);
        if (Pending(u) || n < 1) {
            Qst_FreeMembers(&q);
            break;
        }
        // The stored record holds these members from here on, so the local pointers are dropped,
        // not freed.
        Qst_ClearRcdPtrs(&q);
        TILE_REF ref;
        Tile_NewRef(&ref, TILE_KIND_QST, 1, nullptr, s);
        Tile_SetQstNum(&ref, n);
        // With pos 4, three lines land at 4, 5 and 6, because pos advances after each insert.
        // Without a position each tile goes behind the current last one.
        const int at = Tile_Insert(doc->body, &ref, pos > 0 ? pos : doc->body->count + 1, page,
                                   doc->pageGraphics, owner, 0, 0);
        if (Pending(u) || at < 1) {
            if (ref.owned && !Pending(u)) Tile_FreeSubRcds(&ref);
            break;
        }
        QImp_AddTextQst(r, n, line.c_str(), at);
        if (pos > 0) ++pos;
    }
    if (!Pending(u)) {
        Proj_SetChanged(3);
        Proj_SetCurQstnr(App_DocList(), 0);
    }
    char line[200];
    const std::string cut =
        truncated ? (std::snprintf(line, sizeof line,
                                   "\r\n%d questions truncated at the question limit of %d "
                                   "characters",
                                   truncated, kLineMax),
                     std::string(line))
                  : std::string();
    // The caller's buffer must hold 200 bytes. It stays empty when no line was cut and the
    // question limit was not met.
    if (message) {
        if (full) {
            std::snprintf(message, 200, "Import stopped because maximum %d questions reached%s",
                          kQstMax, cut.c_str());
        } else if (truncated) {
            std::snprintf(message, 200, "Import completed%s", cut.c_str());
        }
    }
    Leave(u, kSrcImportText);
    return 0;
}
