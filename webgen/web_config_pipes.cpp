/*
 * Turns a data pipe, which moves answers to or from a text file or a database or keeps a status,
 * into configuration lines for the server, and into a one-line description. The formatter builds
 * its text locally and appends it to the caller's string only on success; a status pipe has its
 * own short form and returns early. Field names and free text pass through the two public helpers
 * for names and cleaning, and lines with scale labels follow the items. Formatting is not
 * read-only: it can clear an option bit of the pipe and the mapping numbers of its items.
 */
#include "webgen/web_config_pipes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_map.h"
#include "webgen/web_cfgint.h"
#include "webgen/web_qint.h"

using namespace projutil;
using webq::Fmt;

namespace {

enum : uint16_t { kSrcPipeLines = 0xD172 };
// Despite its name a limit in characters, applied to the whole description with its heading and
// not to a number of items.
enum : int { kDescribeItemsMax = 100 };

// These bits share the flags word with the pipe's kind, which is read through PIPE_KIND_MASK.
// kOptNoEmptyBlank works in reverse: Empty_Blk=T is written when it is clear.
enum : uint32_t {
    kOptMultiSequential = 1u << 4,
    kOptLabelsOut = 1u << 5,
    kOptRecordOne = 1u << 6,
    kOptNoEmptyBlank = 1u << 7,
    kOptQuoteAll = 1u << 8,
    kOptSqlMissAdd = 1u << 9,
    kOptAnsMissAdd = 1u << 10,
    kOptSqlDupAll = 1u << 11,
    kOptReplaceEmpty = 1u << 12,
    kOptApplyNotEmpty = 1u << 13,
    kOptNoArchive = 1u << 14,
};

// Indexed by an item's first sub number, 0 to 3, when its question number is 0. Both the field
// names and the description read it, so callers check the range first.
const char* const kFixedFields[] = {"FDOC", "FSRC", "FDT", "FID"};

// The pipe's own utility object comes first, then that of the settings, then the registered one.
// Either argument may be null, so an error about a missing pipe can still be reported.
MORVELL_UTIL* PipeUtil(const DATA_PIPE* p, const WEB_SETTINGS* w) {
    if (p && p->util) return p->util;
    return w && w->util ? w->util : MORVELL_UTIL::Registered();
}

int Kind(const DATA_PIPE* p) {
    return int(p->flags & PIPE_KIND_MASK);
}

// The items the pipe's item block holds (the count bounded by the block).
int ItemCount(const DATA_PIPE* p) {
    // A count of 10 in a block with room for 6 items gives 6, which keeps the loops inside the
    // block. A missing pipe, block or count gives 0, so loops need no test of their own.
    if (!p || !p->items || p->itemCount <= 0) return 0;
    const long room = Size(PipeUtil(p, nullptr), p->items) / long(sizeof(PIPE_ITEM));
    return int(p->itemCount < room ? p->itemCount : room);
}

std::string Clean(const char* text) {
    std::string s;
    Web_CleanPipeText(text, &s);
    return s;
}

std::string FieldName(int q, int second, int third) {
    char name[WEB_PIPE_NAME_SIZE];
    Web_PipeFieldName(q, second, third, name);
    return name;
}

// A text trimmed of blanks and control characters, inner control
// characters dropped too.
std::string TrimAll(MORVELL_UTIL* u, const char* text) {
    // TrimAnsiCrLf changes its text in place, so it gets a copy. The extra byte is for the
    // terminator, which the copy includes; for a null text it is the whole buffer and gives "".
    std::vector<char> buf(std::strlen(text ? text : "") + 1);
    if (text) std::memcpy(buf.data(), text, buf.size());
    u->TrimAnsiCrLf(buf.data(), 1);
    return buf.data();
}

// The scale-label lines of the pipe's items; an item whose mapping cannot
// be used loses its mapping number.
std::string ScaleLabelLines(DATA_PIPE* p, int n, bool in) {
    MORVELL_UTIL* u = PipeUtil(p, nullptr);
    QST_STORE* store = Qst_ProjectStore();
    std::string t;
    bool any = false;
    for (int i = 0; i < ItemCount(p); ++i) {
        PIPE_ITEM& it = p->items[i];
        // The low four bits hold the mapping number, 1 to 15; 0 means that the item has none.
        const int map = int(it.flags & 15);
        if (!map) continue;
        // Set before the mapping is looked up, so the closing line break is written even if every
        // mapped item turns out unusable.
        any = true;
        const SCALE_RCD* sc = it.question > 0 ? Qst_GetScale(store, it.question) : nullptr;
        const int kind = Scale_Kind(sc);
        // A mapping counts only for an item that stands for the whole question, with neither sub
        // number above 0, on a rating, checkbox or rank scale.
        const SCALE_IMPEXP_MAP* m = (kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) &&
                                            it.sub[0] <= 0 && it.sub[1] <= 0
                                        ? Scale_GetImpExpMap(sc, map)
                                        : nullptr;
        if (!m) {
            // This changes the pipe itself, so a later pass takes the item as unmapped.
            it.flags &= ~15u;
            continue;
        }
        // The line break comes first and ends the previous line. Pipe 2 with question 15 gives
        // "SL_Pipe_In_2_15" or "SL_Pipe_Out_2_15", then a tab and the labels.
        t += Fmt("\r\nSL_Pipe_%s_%d_%d\t", in ? "In" : "Out", n, int(it.question));
        // Text 0 belongs to the not-applicable answer, so the loop starts at 1 and text 0 goes
        // last, if the scale has that answer. The texts "NA", "Yes", "No" come out as "Yes,No,NA".
        const int count = PACKEDSTR::Count(m->texts);
        for (int j = 1; j < count; ++j) {
            if (j > 1) t += ',';
            t += TrimAll(u, PACKEDSTR::GetStr(m->texts, j));
        }
        if (Scale_HasNa(sc)) t += "," + TrimAll(u, PACKEDSTR::GetStr(m->texts, 0));
    }
    if (any) t += "\r\n";
    return t;
}

} // namespace

// The target must have room for WEB_PIPE_NAME_SIZE characters; a longer name would be cut. It is
// emptied at the start, and an empty name is the answer for a negative question or an unknown
// fixed field.
void Web_PipeFieldName(int q, int second, int third, char* target) {
    if (!target) return;
    target[0] = 0;
    std::string s;
    const QST_STORE* store = Qst_ProjectStore();
    if (q == 0) {
        if (second >= 0 && second <= 3) s = kFixedFields[second];
    } else if (q < 0) {
        // No answer field (the status field of a status pipe).
    } else if (store && q == store->webPagesQst) {
        // The two counter questions are tested before the scale is looked up, so they get their
        // fixed names whatever scale they have.
        s = "FPAGES";
    } else if (store && q == store->elapsedQst) {
        s = "FELAPSED";
    } else {
        const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), q);
        const int kind = Scale_Kind(sc);
        const bool multi = kind == SC_CHECKBOX && Scale_IsMulti(sc);
        // The order of the tests matters, as an earlier one takes the case. For a multiple-answer
        // checkbox of question 12, a third number of 3 gives "Q0012M003", both numbers 0 give
        // "Q0012M", and a second number above 0 gives "Q0012MO". On other scales a second number
        // above 0 gives "Q0012CO".
        if (multi && second <= 0 && third != 0)
            s = Fmt("Q%04dM%03d", q, third);
        else if (multi && second == 0 && third == 0)
            s = Fmt("Q%04dM", q);
        else if (multi && second > 0)
            s = Fmt("Q%04dMO", q);
        else if (second > 0)
            s = Fmt("Q%04dCO", q);
        else {
            // Indexed by scale kind. A zero entry, or a kind outside 1 to 8, adds no letter:
            // question 12 is "Q0012W" for kind 1 and "Q0012" for kind 4.
            static const char kLetters[] = {0, 'W', 'N', 'R', 0, 0, 'C', 'D', 'K'};
            s = Fmt("Q%04d", q);
            if (kind >= 1 && kind <= 8 && kLetters[kind]) s += kLetters[kind];
        }
    }
    std::snprintf(target, WEB_PIPE_NAME_SIZE, "%s", s.c_str());
}

// Returns the first item that matches on all three numbers, or null with the index at -1. The
// pointer leads into the pipe's own block, so changes through it change the pipe.
PIPE_ITEM* Web_FindPipeItem(const DATA_PIPE* p, int q, int second, int third, int* index) {
    if (index) *index = -1;
    for (int i = 0; i < ItemCount(p); ++i) {
        PIPE_ITEM& it = p->items[i];
        if (it.question == q && it.sub[0] == second && it.sub[1] == third) {
            if (index) *index = i;
            return &it;
        }
    }
    return nullptr;
}

// The order is fixed: trim the ends, take off one outer pair of quotes, then drop line breaks and
// tabs and double the quotes that remain. The text "a"b" in its outer quotes becomes a""b. The
// target is cleared first, so the source must not point into it.
void Web_CleanPipeText(const char* source, std::string* target) {
    if (!target) return;
    target->clear();
    if (!source) return;
    const char* b = source;
    // The cast keeps bytes above 127 from turning negative where char is signed; they would then
    // be trimmed like blanks.
    while (*b && static_cast<unsigned char>(*b) <= 32)
        ++b;
    const char* e = b + std::strlen(b);
    while (e > b && static_cast<unsigned char>(e[-1]) <= 32)
        --e;
    // The length test keeps a single quote from being taken as both ends of a pair; it stays and
    // is doubled. Blanks just inside the pair are kept, since trimming is already done.
    if (e - b >= 2 && *b == '"' && e[-1] == '"') ++b, --e;
    for (const char* c = b; c < e; ++c) {
        if (*c == '\r' || *c == '\n' || *c == '\t') continue;
        if (*c == '"') *target += '"';
        *target += *c;
    }
}

// The target is appended to, not replaced, and stays as it was on an error. filePath may be null;
// otherwise it is cleared once the arguments are checked and set only for a text pipe-in that has
// a file name.
int Web_FormatPipeLines(DATA_PIPE* p, int n, WEB_SETTINGS* w, std::string* target,
                        std::string* filePath) {
    MORVELL_UTIL* u = PipeUtil(p, w);
    if (Refuse(u, kSrcPipeLines)) return TopErr(u);
    if (!p) return Fail(u, kSrcPipeLines, MVERR_NULL_OBJECT);
    if (!target) return Fail(u, kSrcPipeLines, MVERR_NULL_ARG);
    const int kind = Kind(p);
    // PIPE_STATUS is the highest kind accepted; the branches below rely on that.
    if (kind > int(PIPE_STATUS)) return Fail(u, kSrcPipeLines, MVERR_RANGE);
    if (filePath) filePath->clear();
    const bool in = kind == int(PIPE_TEXT_IN) || kind == int(PIPE_DB_IN);
    const bool text = kind == int(PIPE_TEXT_IN) || kind == int(PIPE_TEXT_OUT);
    const uint32_t f = p->flags;
    std::string t = in                         ? Fmt("Pipe_In_%d\t", n)
                    : kind == int(PIPE_STATUS) ? std::string("Pipe_Out_Status\t")
                                               : Fmt("Pipe_Out_%d\t", n);
    if (!text) {
        // The connection text is kept protected; only the server gets it open.
        std::string conn;
        // A connection that cannot be opened does not stop the pipe: the line is written with an
        // empty SQL_Conn.
        if (!Pipe_OpenConnection(p, &conn)) conn.clear();
        t += "SQL_Conn=\"" + Clean(conn.c_str()) + "\",\r\n \tTable=\"" + Clean(p->table) + "\",";
    } else {
        if (!in && (f & kOptNoArchive)) t += "No_Archive=T,";
        // A pipe-in's file travels with the project: the server reads it by
        // its name.
        const std::string file =
            in ? webcfg::FileNameOf(p->fileName) : std::string(p->fileName ? p->fileName : "");
        t += "Ascii_File=\"" + Clean(file.c_str()) + "\",\r\n \t";
        // The line holds only the file's name, so the full path goes back to the caller
        // separately.
        if (in && filePath && p->fileName) *filePath = p->fileName;
    }

    if (kind == int(PIPE_STATUS)) {
        // A status pipe needs a key question of at least 1, an item for that key and an item with
        // question -1 for the status field; without one of them it is a data error. Key question
        // 12 with the texts "id" and "state" gives Key_Q=Q0012,Key_F="id",Status_F="state".
        const PIPE_ITEM* key = Web_FindPipeItem(p, p->keyQuestion, p->keyPart, 0, nullptr);
        const PIPE_ITEM* status = nullptr;
        for (int i = 0; !status && i < ItemCount(p); ++i)
            if (p->items[i].question == -1) status = &p->items[i];
        if (p->keyQuestion < 1 || !key || !status) return Fail(u, kSrcPipeLines, MVERR_DATA);
        t += Fmt("Key_Q=Q%04d,Key_F=\"%s\",Status_F=\"%s\",", int(p->keyQuestion),
                 Clean(key->text).c_str(), Clean(status->text).c_str());
        t += (f & kOptSqlMissAdd) ? "Key_SQL_Miss=Add" : "Key_SQL_Miss=Skip";
        *target += t;
        // The options and the item list below do not apply to a status pipe.
        return Leave(u, kSrcPipeLines);
    }

    if (in) t += Fmt("Page=%d,", int(p->page));
    if (in || kind == int(PIPE_DB_OUT)) {
        // A key that has no field name leaves the Key entry out altogether.
        const std::string key = FieldName(p->keyQuestion, p->keyPart, 0);
        if (!key.empty()) t += "Key=" + key + ",";
    }
    if (f & kOptMultiSequential) t += "Multi_CB=Sequential,";
    if (text) {
        switch (p->delimiter) {
        case '\t':
            t += "Delimiter=Tab,";
            break;
        case ',':
            t += "Delimiter=Comma,";
            break;
        case ';':
            t += "Delimiter=Semicolon,";
            break;
        case '|':
            t += "Delimiter=Pipe,";
            break;
        // Any other delimiter writes no entry.
        default:
            break;
        }
        if (f & kOptRecordOne) t += "Rcd_One=Labels,";
    }
    if (!in) {
        if (f & kOptLabelsOut) t += "CB_RK_As=Labels,";
        if (kind == int(PIPE_DB_OUT)) {
            if (f & kOptSqlMissAdd) t += "Key_SQL_Miss=Add,";
            if (f & kOptAnsMissAdd) t += "Key_Ans_Miss=Add,";
            // All duplicates and replacing by empty values exclude each other.
            if (f & kOptSqlDupAll) {
                t += "Key_SQL_Dup=All,";
                // The bit is cleared in the pipe, while f still holds the old flags. The next test
                // must therefore read p->flags; with f both entries would be written.
                p->flags &= ~kOptReplaceEmpty;
            }
            if (p->flags & kOptReplaceEmpty) t += "Replace_SQL=Empty,";
            if (f & kOptApplyNotEmpty) t += "Apply_Ans=Not_Empty,";
        } else {
            if (f & kOptQuoteAll) t += "Quotes=All,";
            if (!(f & kOptNoEmptyBlank)) t += "Empty_Blk=T,";
        }
    }
    // The tab at the end is what the item loop looks for to know that no comma is needed before
    // the first item.
    t += "\r\n \t";

    for (int i = 0; i < ItemCount(p); ++i) {
        const PIPE_ITEM& it = p->items[i];
        if (t.back() != '\t') t += ',';
        t += FieldName(it.question, it.sub[0], it.sub[1]);
        // A text pipe-in gives the item's number, "Q0012W=3". A text pipe-out without a label
        // record gives a bare "Q0012W=". The rest give the cleaned text in quotes.
        if (kind == int(PIPE_TEXT_IN))
            t += Fmt("=%d", int(it.value));
        else if (kind == int(PIPE_TEXT_OUT) && !(f & kOptRecordOne))
            t += "=";
        else
            t += "=\"" + Clean(it.text) + "\"";
    }
    t += "\r\n";
    // Has to follow the line break that ends the item list. It adds nothing when no item has a
    // mapping number.
    t += ScaleLabelLines(p, n, in);
    t += "\r\n";
    *target += t;
    return Leave(u, kSrcPipeLines);
}

// Returns the length of the text stored, without its terminator: a text of 25 characters in a
// buffer of 10 gives 9. A null target or a size below 1 gives 0 and touches nothing.
int Web_DescribePipe(const DATA_PIPE* p, int n, char* target, int size) {
    if (!target || size < 1) return 0;
    std::string s;
    if (!p) {
        s = "<none>";
    } else {
        const int kind = Kind(p);
        const QST_STORE* store = Qst_ProjectStore();
        const auto fixed = [](int type) {
            return type >= 0 && type <= 3 ? kFixedFields[type] : "";
        };
        // Stays empty for a text pipe-out, whose form has no key, and for a negative key question.
        std::string key;
        if (kind != int(PIPE_TEXT_OUT))
            key = p->keyQuestion > 0    ? Fmt("Q%d", int(p->keyQuestion))
                  : p->keyQuestion == 0 ? std::string(fixed(p->keyPart))
                                        : std::string();
        const std::string file = webcfg::FileNameOf(p->fileName);
        const char* table = p->table ? p->table : "";
        // Each form ends with an open bracket, which the end of the item list closes.
        switch (kind) {
        case PIPE_TEXT_OUT:
            s = Fmt("%d: ASCII [%s]%s%s[", n, file.c_str(),
                    (p->flags & kOptNoArchive) ? "[no archive]" : "",
                    (p->flags & PIPE_OPT_NO_PARTIALS) ? "[no partials]" : "");
            break;
        case PIPE_TEXT_IN:
            s = Fmt("%d: ASCII [%s][key=%s][", n, file.c_str(), key.c_str());
            break;
        case PIPE_STATUS:
            s = Fmt("[%s][key=%s][", table, key.c_str());
            break;
        default:
            s = Fmt("%d: SQL [%s][key=%s][", n, table, key.c_str());
            break;
        }
        bool cut = false, first = true;
        for (int i = 0; i < ItemCount(p); ++i) {
            const PIPE_ITEM& it = p->items[i];
            const char* text = it.text ? it.text : "";
            std::string item;
            if (kind == int(PIPE_STATUS) && it.question == -1) {
                item = std::string("Status=") + text;
            } else {
                // The numbered fields of one question would each repeat the same name, so only
                // those with a second sub number of 1 or less are shown.
                if (it.sub[1] > 1) continue;
                if (it.question == 0)
                    item = fixed(it.sub[0]);
                else if (store && it.question == store->webPagesQst)
                    item = "FPAGES";
                else if (store && it.question == store->elapsedQst)
                    item = "FELAPSED";
                else
                    item = Fmt("Q%d%s", int(it.question), it.sub[0] > 0 ? "O" : "");
                if (kind == int(PIPE_TEXT_IN))
                    item += Fmt("=%d", int(it.value));
                else if (kind != int(PIPE_TEXT_OUT) || (p->flags & kOptRecordOne))
                    item += std::string("=") + text;
            }
            // Tested before an item is added, so the text can pass 100 characters by one item. The
            // dots appear only when an item that would be shown is left out.
            if (s.size() > size_t(kDescribeItemsMax)) {
                cut = true;
                break;
            }
            if (!first) s += ',';
            first = false;
            s += item;
        }
        s += cut ? "..." : "]";
    }
    std::snprintf(target, size_t(size), "%s", s.c_str());
    // The full length is compared with the buffer because snprintf has cut the text to size - 1
    // characters.
    const int len = int(s.size());
    return len < size ? len : size - 1;
}
