/*
 * Reads a questionnaire or translation XML file and brings its tiles into the open questionnaire
 * document. QImp_ReadXmlFile loads and converts the text, finds the root, counts the elements and
 * sizes the item and scale arrays; QImp_ImportXml then parses that text. A questionnaire is parsed
 * completely into items before CreateItemTiles makes questions, grids and text tiles, while a
 * translation is applied to the existing tiles element by element. The QSTNR_IMPORT record carries
 * the state between the calls and owns the file text, items and scales until QImp_Free. Plain text
 * import fills the same items through QImp_InitForText and QImp_AddTextQst.
 */
#include "interchange/qstnr_import.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interchange/imp_scale.h"
#include "interchange/translation.h"
#include "interchange/xml_elem.h"
#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "project/curqst.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

using projutil::Fail;
using projutil::Leave;
using projutil::Pending;
using projutil::Refuse;

namespace {

// Source numbers handed to the error-status stack, so that a pending error shows which step
// reported it.
enum : uint16_t {
    kSrcInitOpts = 0x697B,
    kSrcImport = 0x6980,
    kSrcFree = 0x6982,
    kSrcRead = 0x6985,
    kSrcParseText = 0x6986,
    kSrcParseQst = 0x6987,
    kSrcParseGrid = 0x6988,
    kSrcInitItem = 0x698A,
    kSrcFreeItem = 0x698B,
    kSrcNewText = 0x698C,
    kSrcNewQst = 0x698D,
    kSrcNewGrid = 0x698E,
    kSrcParseTop = 0x69A1,
    kSrcCreate = 0x69A2,
    kSrcInitText = 0x69A3,
    kSrcAddText = 0x69A4,
};

// The longest row or column label and the longest child text that ParseGrid takes from one Row or
// Column element; its buffers add one byte for the terminating zero.
constexpr int kLabelMax = 200;
constexpr int kChildrenMax = 10000;
constexpr int kGridNameMax = 200;
// Each imported page text is placed this much further right and down than the one before, so that
// they do not lie exactly on top of each other.
constexpr int kPageTextStep = 200;
constexpr int kExcerptShort = 39, kExcerptLong = 65, kExcerptBlank = 13;

// The roots are searched with strstr and must match exactly, case included.
const char kQstnrRoot[] = "<ZentriqQuestionnaire_1>";
const char kQstnrEnd[] = "</ZentriqQuestionnaire_1>";
const char kTransRoot[] = "<ZentriqTranslation_1>";
const char kTransEnd[] = "</ZentriqTranslation_1>";

// Any one of these in a questionnaire file sets scaleMarkers. The entries without a closing
// bracket match the beginning of a tag, so attributes or a self-closing form do not hide it.
const char* const kMarkers[] = {
    "<MultiAns",  "<Passwords",  "<EMail",     "<PIN4",           "<PIN5",      "<ZipPostal",
    "<L>",        "<ExplicitNA", "<AllLevels", "<SkipsOk",        "<TiesOk",    "<Other",
    "<Unordered", "<LastBest",   "<FirstBest", "<Headings",       "<SetValues", "<Legends",
    "<LowBest",   "<HighBest",   "<Pattern",   "<ShortCountable", "<D>",        "<T>",
    "<Min>",      "<Max>",
};

MORVELL_UTIL* U(const QSTNR_IMPORT* r) {
    return QImp_Util(r);
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
const char* SkipWhite(const char* p) {
    while (p && IsWhite(*p))
        ++p;
    return p;
}

void Put(char* buf, const std::string& s) {
    // The buffer must have room for kQImpMessageMax characters and the terminating zero; longer
    // text is cut. A null buffer is accepted, which lets callers pass an optional one straight
    // through.
    if (buf) std::snprintf(buf, size_t(kQImpMessageMax) + 1, "%s", s.c_str());
}

QST_STORE* Store() {
    return Qst_ProjectStore();
}

int DocNum(const QSTNR_IMPORT* r) {
    return r && r->body ? r->body->owner : 0;
}

// Grid number of a grid record of the store.
int GridNumOf(QST_STORE* s, const GRID_RCD* g) {
    // Grid numbers start at 1 and are the position in the slot array, so the third slot is grid 3.
    // A pointer outside the array gives 0, no grid.
    if (!s || !g || !s->grids || g < s->grids || g >= s->grids + s->gridSlots) return 0;
    return int(g - s->grids) + 1;
}

// Frees a string array; answers null for its holder.
char** FreeStrings(MORVELL_UTIL* u, char** list, int count) {
    if (!list) return nullptr;
    // The count must be the one the array was made with, because the array itself carries no
    // length.
    for (int i = 0; i < count; ++i)
        list[i] = projutil::FreeBlk(u, list[i]);
    delete[] list;
    return nullptr;
}

char** CopyStrings(MORVELL_UTIL* u, const std::vector<std::string>& v) {
    if (v.empty()) return nullptr;
    char** list = new char*[v.size()];
    // Empty strings are stored as null to spare the block, so readers of the row and column labels
    // must check each entry.
    for (size_t i = 0; i < v.size(); ++i)
        list[i] = v[i].empty() ? nullptr : projutil::DupStr(u, v[i].c_str());
    return list;
}

// Rule 7 of the format: the leading text of a top-level element trimmed
// before decoding. crLimit is the number of CR characters removed from the
// end (-1 without limit).
std::string TrimElementText(const char* text, bool textTile, int crLimit, bool grid) {
    if (!text) return "";
    std::string t = text;
    size_t a = 0;
    if (grid) {
        // A grid drops all leading CR LF pairs. Other elements drop one pair at most, and a text
        // tile without such a pair drops a single leading blank instead.
        while (t.compare(a, 2, "\r\n") == 0)
            a += 2;
    } else if (t.compare(0, 2, "\r\n") == 0) {
        a = 2;
    } else if (textTile && !t.empty() && t[0] == ' ') {
        a = 1;
    }
    size_t b = t.size();
    int crs = 0;
    // Blanks and line feeds are dropped freely and the CRs are counted. With limit 1, "abc", CR
    // LF, CR LF keeps one CR LF, because the loop ends right after the CR that reaches the limit.
    // For the same reason a blank in front of that CR stays.
    while (b > a) {
        const char c = t[b - 1];
        if (c == ' ' || c == '\n') {
            --b;
        } else if (c == '\r' && (crLimit < 0 || crs < crLimit)) {
            --b;
            if (++crs == crLimit) break;
        } else {
            break;
        }
    }
    return t.substr(a, b - a);
}

// Decodes text with the element limit; a cut text is counted.
std::string Decode(QSTNR_IMPORT* r, const std::string& text, int limit) {
    std::string out(text.size() + 1, '\0');
    // cutTexts counts over the whole import; QImp_ImportXml reports it in the note at the end.
    if (Xml_Unescape(r, text.c_str(), out.data(), limit, 0)) ++r->cutTexts;
    out.resize(std::strlen(out.c_str()));
    return out;
}

const char* FindNoCase(const char* from, const char* needle) {
    return QImp_FindNoCase(from, needle);
}

int CountNoCase(const char* from, const char* needle) {
    int n = 0;
    // The search goes on one character after each hit. Needles such as "<Question" leave the tag
    // open, so elements with attributes are counted as well.
    for (const char* p = FindNoCase(from, needle); p; p = FindNoCase(p + 1, needle))
        ++n;
    return n;
}

bool BeginsNoCase(const char* text, const char* prefix) {
    // The end of text is tested first, so a text shorter than the prefix does not match and is not
    // read past its end.
    for (; *prefix; ++text, ++prefix)
        if (!*text || pbase::Cp1252Lower(uint8_t(*text)) != pbase::Cp1252Lower(uint8_t(*prefix)))
            return false;
    return true;
}

// Room for count more items.
void GrowItems(QSTNR_IMPORT* r, int count) {
    // The array only grows. Used items are copied member by member with their pointers, so the new
    // array owns the strings and the old one is deleted without QImp_FreeItem. The remaining slots
    // are initialized, because QImp_Free later walks the whole room.
    if (count <= r->itemRoom) return;
    QSTNR_IMPORT_ITEM* items = new QSTNR_IMPORT_ITEM[size_t(count)];
    for (int i = 0; i < count; ++i) {
        if (i < r->itemCount)
            items[i] = r->items[i];
        else
            QImp_InitItem(r, &items[i]);
    }
    delete[] r->items;
    r->items = items;
    r->itemRoom = count;
}

} // namespace

const char* QImp_FindNoCase(const char* from, const char* needle) {
    const size_t n = needle ? std::strlen(needle) : 0;
    // A null text, a null needle or an empty needle finds nothing. The characters go through
    // uint8_t so that accented letters above 127 are compared by their code page value and not as
    // negative numbers.
    for (const char* p = from; n && p && *p; ++p) {
        size_t k = 0;
        while (k < n && p[k] &&
               pbase::Cp1252Lower(uint8_t(p[k])) == pbase::Cp1252Lower(uint8_t(needle[k])))
            ++k;
        if (k == n) return p;
    }
    return nullptr;
}

MORVELL_UTIL* QImp_Util(const QSTNR_IMPORT* r) {
    // The record's own utility object comes first, then the registered one. Without either the
    // program ends, so callers use the result without a null check.
    if (r && r->mu.m_pUtil) return r->mu.m_pUtil;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

void Imp_InitQstnrImportOpts(QSTNR_IMPORT* r) {
    // The record is not read for its utility object here, since its memory may still be
    // uninitialized.
    MORVELL_UTIL* u = QImp_Util(nullptr);
    if (u->ErrStat_HowMany() > 0) {
        u->_ErrStat_report(kSrcInitOpts, u->ErrStat_GetErr(0));
        return;
    }
    if (!r) {
        u->_ErrStat_report(kSrcInitOpts, MVERR_NULL_OBJECT);
        return;
    }
    // This clears pointers without freeing what they refer to. A record that has been used must go
    // through QImp_Free first, as QImp_InitForText does.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->mu.Initialize(u);
}

void QImp_Message(QSTNR_IMPORT* r, char* message, const char* text, const char* pos, int count) {
    if (!message) return;
    message[0] = 0;
    const char* file = r ? r->fileText : nullptr;
    // An excerpt is possible only when the position lies inside the loaded file text. In other
    // cases, or when the excerpt comes back empty, the plain text alone becomes the message.
    if (file && pos && pos >= file && pos < file + std::strlen(file))
        Xml_ErrorExcerpt(file, pos, text, count, message);
    if (!message[0]) Put(message, text);
}

// ---- Items ----

void QImp_InitItem(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* item) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcInitItem)) return;
    if (!item) return (void)Fail(u, kSrcInitItem, MVERR_NULL_ARG);
    // Like the record's initialization this overwrites the pointers, so an item in use is passed
    // to QImp_FreeItem beforehand.
    std::memset(static_cast<void*>(item), 0, sizeof *item);
    item->mu.Initialize(u);
    // -1 means none yet: no scale parsed, no tile made, no question or grid number given.
    item->scale = item->tile = item->number = -1;
}

void QImp_FreeItem(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* item) {
    MORVELL_UTIL* u = U(r);
    if (!item) return (void)Fail(u, kSrcFreeItem, MVERR_NULL_ARG);
    item->text = projutil::FreeBlk(u, item->text);
    // The label arrays are freed by rowCount and colCount, so the counts may be reset only after
    // both. Kind, scale, tile and number keep their values; QImp_InitItem resets those.
    item->rowLabels = FreeStrings(u, item->rowLabels, item->rowCount);
    item->colLabels = FreeStrings(u, item->colLabels, item->colCount);
    delete[] item->headingBits;
    item->headingBits = nullptr;
    delete[] item->colScales;
    item->colScales = nullptr;
    item->rowCount = item->colCount = item->questionRows = 0;
}

void QImp_Free(QSTNR_IMPORT* r) {
    MORVELL_UTIL* u = U(r);
    if (!r) return (void)Fail(u, kSrcFree, MVERR_NULL_OBJECT);
    // The loop covers itemRoom and not itemCount: an element refused during parsing leaves its
    // text in the slot at the cursor, which itemCount does not include yet.
    for (int i = 0; r->items && i < r->itemRoom; ++i)
        QImp_FreeItem(r, &r->items[i]);
    delete[] r->items;
    r->items = nullptr;
    r->itemCount = r->itemRoom = 0;
    for (int i = 0; r->scales && i < r->scaleCount; ++i)
        ImpScale_Free(r, &r->scales[i]);
    delete[] r->scales;
    r->scales = nullptr;
    r->scaleCount = r->scaleRoom = r->stepCount = 0;
    r->fileText = projutil::FreeBlk(u, r->fileText);
    // Both point into the file text just freed, so they must go with it.
    r->content = r->contentEnd = nullptr;
    r->writtenScales = projutil::FreeBlk(u, r->writtenScales);
    r->writtenPageTexts = projutil::FreeBlk(u, r->writtenPageTexts);
}

void QImp_InitForText(QSTNR_IMPORT* r, DOCUMENT* doc, int count) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcInitText)) return;
    if (!r || !doc) return (void)Fail(u, kSrcInitText, MVERR_NULL_ARG);
    // Freeing has to come before the initialization, which would otherwise zero the pointers and
    // lose the blocks. The record must therefore have been initialized once before this call.
    QImp_Free(r);
    Imp_InitQstnrImportOpts(r);
    r->doc = doc;
    r->body = doc->body;
    r->pages = doc->pageGraphics;
    r->language = 0;
    r->textImport = 1;
    // Room for at least one item is made, so the items array exists even for a count of 0. The
    // count is only an estimate, as QImp_AddTextQst grows the array when needed.
    GrowItems(r, count > 0 ? count : 1);
    Leave(u, kSrcInitText);
}

void QImp_AddTextQst(QSTNR_IMPORT* r, int qst, const char* text, int tile) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcAddText)) return;
    if (!r) return (void)Fail(u, kSrcAddText, MVERR_NULL_ARG);
    // GrowItems may replace the array, so the item pointer is taken after it. The call does
    // nothing while the expected count given to QImp_InitForText suffices.
    GrowItems(r, r->itemCount + 1);
    QSTNR_IMPORT_ITEM* it = &r->items[r->itemCount++];
    QImp_InitItem(r, it);
    it->kind = QIMP_QUESTION;
    // The question already exists in this path: its number and tile come from the caller, and the
    // item only records them with the text.
    it->number = qst;
    it->tile = tile;
    it->text = projutil::DupStr(u, text ? text : "");
    ++r->stepCount;
    Leave(u, kSrcAddText);
}

// ---- Reading the file ----

int QImp_ReadXmlFile(QSTNR_IMPORT* r, DOCUMENT* doc, const char* path, char* note, char* message) {
    if (note) note[0] = 0;
    if (message) message[0] = 0;
    MORVELL_UTIL* u = U(r);
    // The result 0 alone does not mean a usable file: refusals also return 0 and fill the message,
    // and errors stay pending. 1 means the file could not be read, 5 that its length did not
    // match.
    if (Refuse(u, kSrcRead)) return 0;
    if (!r || !doc || !path || !message) return Fail(u, kSrcRead, MVERR_NULL_ARG), 0;
    if (Doc_Kind(doc) != DOC_QSTNR) return Fail(u, kSrcRead, MVERR_RANGE), 0;
    r->doc = doc;
    r->body = doc->body;
    r->pages = doc->pageGraphics;
    r->language = 0;
    r->translation = 0;
    const int64_t size = pbase::FileSize(path);
    if (size < 0) return 1;
    if (size == 0) return Put(message, "The XML file is empty"), 0;
    // Questionnaires stay far below this; a larger file is not read.
    if (size > kQImpFileMax)
        return Put(message, "The XML file is too large to be a questionnaire (more than 64 MB)"), 0;
    std::vector<uint8_t> bytes;
    if (!pbase::ReadFileBytes(path, bytes)) return 1;
    if (bytes.empty()) return Put(message, "The XML file is empty"), 0;
    // The size was asked for before reading. A different number of bytes means that the file
    // changed in between or was read only in part.
    if (int64_t(bytes.size()) != size) return 5;
    r->fileText = projutil::FreeBlk(u, r->fileText);
    r->fileText = projutil::AllocBlk<char>(u, long(bytes.size()) + 1);
    if (!r->fileText) return Leave(u, kSrcRead), 0;
    std::memcpy(r->fileText, bytes.data(), bytes.size());
    r->fileText[bytes.size()] = 0;
    // The conversion is done in place and before any search, so all positions kept from here on,
    // including those for error excerpts, refer to the converted text.
    Xml_FileTextToAnsi(r->fileText);

    const char* text = r->fileText;
    // The translation root is looked for first and decides when both are present. The end tag is
    // searched from the start tag onwards, so an earlier one does not count.
    const char* start = std::strstr(text, kTransRoot);
    const char* end = nullptr;
    if (start) {
        r->translation = 1;
        end = std::strstr(start, kTransEnd);
        r->content = start + std::strlen(kTransRoot);
    } else if ((start = std::strstr(text, kQstnrRoot))) {
        end = std::strstr(start, kQstnrEnd);
        r->content = start + std::strlen(kQstnrRoot);
    }
    if (!start || !end) return Put(message, "The file is not a recognized Zentriq XML file"), 0;
    // Blank space before the end tag is left out, so that the parse loop stops after the last
    // element.
    while (end > r->content && IsWhite(end[-1]))
        --end;
    r->contentEnd = end;
    const char* c = r->content;
    // Translations skip the scan; their scaleMarkers stays as it was.
    if (!r->translation)
        for (const char* m : kMarkers)
            if (FindNoCase(c, m)) {
                r->scaleMarkers = 1;
                break;
            }
    // A blank inside the brackets would keep a tag from being recognized later, so it is refused
    // here with its place while nothing has been parsed.
    for (const char* blank : {"< ", "/ >", "< /", "</ "})
        if (const char* at = std::strstr(c, blank))
            return QImp_Message(r, message, "Illegal blank or new line in XML element found in", at,
                                kExcerptBlank),
                   0;
    // This counting pass sizes the arrays for the parse pass. places is the number of spots that
    // can name a scale: one for each question and one for each grid column, so 3 questions and a
    // grid of 4 columns give 7.
    int fixed = 0, inl = 0, qsts = 0, grids = 0, places = 0;
    for (const char* p = FindNoCase(c, "<FixedText"); p; p = FindNoCase(p + 1, "<FixedText")) {
        if (doc->qstnr && doc->qstnr->web)
            return Put(message, "Web surveys do not allow <FixedText> tiles.\r\nPlease remove them "
                                "or convert them\r\nto <InlineText> before importing"),
                   0;
        ++fixed;
    }
    inl = CountNoCase(c, "<InlineText");
    qsts = CountNoCase(c, "<Question");
    places = qsts;
    for (const char* p = FindNoCase(c, "<Grid"); p; p = FindNoCase(p + 1, "<Grid")) {
        XML_ELEMENT e;
        const int ok = Xml_ReadElement(r, p, &e);
        const bool usable = ok == 1 && e.children && e.children[0];
        // The children belong to the element, so they are tested and counted before
        // Xml_FreeElement. A grid without children is refused at once.
        if (usable) places += CountNoCase(e.children, "<Column>");
        Xml_FreeElement(r, &e);
        if (Pending(u)) return Leave(u, kSrcRead), 0;
        if (!usable)
            return QImp_Message(r, message, "XML Grid element is not usable", p, kExcerptShort), 0;
        ++grids;
    }
    const int items = fixed + inl + qsts + grids;
    if (items == 0)
        return Put(message, "There were no tiles to be imported from this XML file or the XML was "
                            "unusable"),
               0;
    // A translation changes tiles that already exist, so it needs no items or scales; only its
    // tile counts are compared with the document.
    if (r->translation) {
        XmlTr_CheckTileCount(r, fixed, inl + qsts + grids, message);
        return Leave(u, kSrcRead), 0;
    }
    // Items of an earlier read are freed over their whole room before the array is replaced.
    for (int i = 0; r->items && i < r->itemRoom; ++i)
        QImp_FreeItem(r, &r->items[i]);
    delete[] r->items;
    r->items = nullptr;
    r->itemCount = r->itemRoom = 0;
    // The room is the exact element count. ParseTopElement refuses an element beyond it, so this
    // count must include every kind of element that takes an item.
    GrowItems(r, items);
    r->itemCount = 0;
    delete[] r->scales;
    // One entry is allocated even without places, but scaleRoom stays 0 then.
    r->scales = new IMPORTED_SCALE[size_t(places > 0 ? places : 1)];
    r->scaleRoom = places;
    r->scaleCount = 0;
    Leave(u, kSrcRead);
    return 0;
}

// ---- The parse pass ----

namespace {

// A grid's rows and columns into its item: 0, or the part refused (1 the
// grid, 2 a row, 3 a column, 4 a column's scale).
int ParseGrid(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* it, const std::string& name,
              const char* children) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcParseGrid)) return 1;
    it->kind = QIMP_GRID;
    // The kind and name are set before the children are checked. On a refusal they remain in the
    // item until it is freed or reused.
    it->text = projutil::FreeBlk(u, it->text);
    it->text = projutil::DupStr(u, name.c_str());
    if (!children || !*children) return 1;
    char attrs[kXmlNameMax + 1];
    std::vector<char> text(size_t(kLabelMax) + 1), kids(size_t(kChildrenMax) + 1);
    std::vector<std::string> rows, cols;
    std::vector<bool> headings;
    const char* p = children;
    for (;;) {
        const char* after = nullptr;
        // The result 2 means no further Row and ends the loop normally, 0 an unusable one. A row
        // with attributes is refused too.
        const int rc = Xml_FindChild(r, p, "Row", attrs, text.data(), kLabelMax, kids.data(),
                                     kChildrenMax, &after);
        if (Pending(u)) return Leave(u, kSrcParseGrid), 1;
        if (rc == 2) break;
        if (rc == 0 || attrs[0]) return 2;
        rows.push_back(text.data());
        // A row counts as a heading when its children contain a Heading tag; its columns then make
        // no questions.
        headings.push_back(FindNoCase(kids.data(), "<Heading") != nullptr);
        if (!after) break;
        p = after;
    }
    std::vector<int> scales;
    // The search starts again at the first child, since the row loop has already moved past the
    // elements.
    p = children;
    for (;;) {
        const char* after = nullptr;
        const int rc = Xml_FindChild(r, p, "Column", attrs, text.data(), kLabelMax, kids.data(),
                                     kChildrenMax, &after);
        if (Pending(u)) return Leave(u, kSrcParseGrid), 1;
        if (rc == 2) break;
        if (rc == 0 || attrs[0]) return 3;
        int index = -1;
        // index receives the scale's entry in the import's scale list and is kept for the column.
        // A failure is reported as part 4, or as the whole grid when an error is pending.
        if (!QImp_ParseScaleRef(r, kids.data(), 0, &index)) return Pending(u) ? 1 : 4;
        cols.push_back(text.data());
        scales.push_back(index);
        ++r->stepCount;
        if (!after) break;
        p = after;
    }
    it->rowCount = int32_t(rows.size());
    it->rowLabels = CopyStrings(u, rows);
    // One bit for each row, lowest bit first: row index 9 is bit 1 of byte 1. The extra byte
    // covers the remainder and keeps the array from being empty when there are no rows.
    it->headingBits = new uint8_t[rows.size() / 8 + 1]();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (headings[i])
            it->headingBits[i / 8] |= uint8_t(1u << (i % 8));
        else
            ++it->questionRows;
    }
    it->colCount = int32_t(cols.size());
    it->colLabels = CopyStrings(u, cols);
    it->colScales = new int32_t[cols.size() + 1];
    for (size_t i = 0; i < cols.size(); ++i)
        it->colScales[i] = scales[i];
    return Leave(u, kSrcParseGrid) ? 1 : 0;
}

enum { kTopText, kTopQst, kTopGrid };

// One top-level tile element: 1 parsed, 0 refused (message written).
int ParseTopElement(QSTNR_IMPORT* r, const XML_ELEMENT& e, const char* place, char* message) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcParseTop)) return 0;
    const std::string name = e.name;
    const bool fixed = name == "FixedText", inl = name == "InlineText", qst = name == "Question",
               grid = name == "Grid";
    if (!fixed && !inl && !qst && !grid)
        return QImp_Message(r, message, "XML not recognized:", place, kExcerptShort), 0;
    const bool tr = r->translation != 0;
    // Translations find their tile through the attributes, so they must have them, while a
    // questionnaire's elements must have none.
    if (tr && !e.attrs[0])
        return QImp_Message(r, message, "XML missing attributes:", place, kExcerptShort), 0;
    if (!tr && e.attrs[0])
        return QImp_Message(r, message, "XML has unexpected attributes:", place, kExcerptShort), 0;
    const bool textTile = fixed || inl;
    // The trailing CRs removed differ by kind: one for text tiles, two for questions and no limit
    // for grids.
    const std::string text = Decode(r,
                                    TrimElementText(e.text, textTile,
                                                    textTile ? 1
                                                    : qst    ? 2
                                                             : -1,
                                                    grid),
                                    kQImpTextMax);
    const int kindOf = textTile ? kTopText : qst ? kTopQst : kTopGrid;
    int refused = 0; // 0 none, else the part (see below)
    if (tr) {
        if (fixed) ++r->pageTexts;
        if (inl) ++r->inlineTexts;
        if (qst) ++r->questions;
        if (grid) ++r->grids;
        // Translated text goes straight into the project here, so a refusal further down the file
        // leaves the earlier elements already changed.
        refused = textTile ? XmlTr_ApplyTextTile(r, fixed, text.c_str(), e.attrs, e.children)
                  : qst    ? XmlTr_ApplyQuestion(r, text.c_str(), e.attrs, e.children)
                           : XmlTr_ApplyGrid(r, e.attrs, e.children);
    } else {
        if (r->cursor >= r->itemRoom) {
            refused = 1;
        } else {
            QSTNR_IMPORT_ITEM* it = &r->items[r->cursor];
            // The slot may still hold the contents of an earlier attempt, which the initialization
            // would otherwise lose.
            QImp_FreeItem(r, it);
            QImp_InitItem(r, it);
            if (textTile) {
                fixed ? ++r->pageTexts : ++r->inlineTexts;
                // Fixed and in-line texts carry text only; child elements refuse them.
                if (e.children && e.children[0]) {
                    refused = 1;
                } else {
                    it->kind = fixed ? QIMP_PAGE_TEXT : QIMP_INLINE;
                    it->text = projutil::DupStr(u, text.c_str());
                }
            } else if (qst) {
                ++r->questions;
                it->kind = QIMP_QUESTION;
                it->text = projutil::DupStr(u, text.c_str());
                int index = -1;
                if (!QImp_ParseScaleRef(r, e.children, 0, &index)) {
                    refused = 4;
                } else {
                    it->scale = index;
                    ++r->stepCount;
                }
            } else {
                ++r->grids;
                refused =
                    ParseGrid(r, it, text.size() <= size_t(kGridNameMax) ? text : text, e.children);
            }
        }
    }
    if (Pending(u)) return Leave(u, kSrcParseTop), 0;
    // A grid whose second column names an unusable scale comes back from ParseGrid as 4 and reads
    // "Scale XML not usable:" with the longer excerpt. For a question every code but 4 becomes
    // "Question XML".
    if (refused) {
        // The part refused: 1 the element, 2 a row, 3 a column, 4 a scale.
        static const char* const kQst[] = {"", "Question XML", "Row XML", "Column XML",
                                           "Scale XML"};
        static const char* const kGrid[] = {"", "Grid XML", "Row XML", "Column XML", "Scale XML"};
        std::string head = kindOf == kTopText  ? "XML"
                           : kindOf == kTopQst ? kQst[refused == 4 ? 4 : 1]
                                               : kGrid[refused];
        head += tr ? " unusable or did not match the open project tile:" : " not usable:";
        QImp_Message(r, message, head.c_str(), place,
                     kindOf == kTopText ? kExcerptShort : kExcerptLong);
        return 0;
    }
    // The cursor moves only after success, so itemCount covers exactly the elements parsed
    // completely.
    if (!tr) {
        ++r->cursor;
        r->itemCount = r->cursor;
    }
    return 1;
}

// Reads the elements from p to end (the content of the root or of a Page)
// and parses them; 0 after a message.
int ParseElements(QSTNR_IMPORT* r, const char* p, const char* end, bool inPage, char* message) {
    MORVELL_UTIL* u = U(r);
    for (p = SkipWhite(p); p && *p && p < end && !Pending(u); p = SkipWhite(p)) {
        XML_ELEMENT e;
        // Messages show the file from the element's opening bracket, not from text that may stand
        // in front of it.
        const char* place = std::strchr(p, '<');
        if (!place) place = p;
        const int ok = Xml_ReadElement(r, p, &e);
        // The element is freed on this path as well, since a failed read may have filled part of
        // it.
        if (ok != 1) {
            Xml_FreeElement(r, &e);
            return QImp_Message(r, message, "This XML element is not usable:", place,
                                kExcerptShort),
                   0;
        }
        const std::string name = e.name;
        int good = 1;
        // An element without a name has nothing to import and is passed over.
        if (name.empty()) {
            good = 1;
        } else if (inPage) {
            // Inside a page only the four tile elements are accepted. A nested Page is refused
            // there, so the recursion goes one level deep at most.
            good = ParseTopElement(r, e, place, message);
        } else if (name.size() == 13 && BeginsNoCase(name.c_str(), "SampleAnswers")) {
            // Accepted and skipped. The length test together with the prefix test makes this a
            // whole-name comparison that ignores case.
            good = 1;
        } else if (name == "Page") {
            const std::string t = e.text ? e.text : "";
            char* stop = nullptr;
            const long n = std::strtol(t.c_str(), &stop, 10);
            // The page number must be a positive 32-bit value with nothing but white space after
            // it: "3" followed by a line break is accepted, "0", "3a" and an empty text are not.
            if (n < 1 || n > 0x7FFFFFFF || !stop || *SkipWhite(stop)) {
                QImp_Message(r, message, "The <Page> number is not usable:", place, kExcerptShort);
                good = 0;
            } else {
                r->page = int32_t(n);
                XML_TAG tag;
                const char* first = nullptr;
                char* lead = nullptr;
                // The tag is read again for the place of its end tag, and the content is split to
                // find the first child. The leading text is the page number already read, so it is
                // freed unused. A page without children is accepted.
                if (Xml_ReadTag(r, p, &tag) == 1 && tag.content && tag.endTag) {
                    Xml_SplitContent(r, tag.content, &lead, &first);
                    lead = projutil::FreeBlk(u, lead);
                    if (first && first < tag.endTag)
                        good = ParseElements(r, first, tag.endTag, true, message);
                }
            }
        } else if (name == "FixedText" || name == "InlineText" || name == "Question" ||
                   name == "Grid") {
            good = ParseTopElement(r, e, place, message);
        } else {
            QImp_Message(r, message, "This XML element unexpected or is not usable:", place,
                         kExcerptShort);
            good = 0;
        }
        // The next position is taken before the element is freed. A null position means that
        // nothing follows.
        p = e.after;
        Xml_FreeElement(r, &e);
        if (!good) return 0;
        if (!p) break;
    }
    return Pending(u) ? 0 : 1;
}

// ---- The creation pass ----

// A new text tile (kind 3 in-line, or 1 page graphic) with text.
void NewTextTile(QSTNR_IMPORT* r, int kind, const char* text, TILE_REF* ref) {
    Tile_NewRef(ref, kind, 1, nullptr, Store());
    Tile_SetGraphicKind(ref, 0);
    Tile_SetGraphicText(ref, text ? text : "");
    Leave(U(r), kSrcNewText);
}

int InsertBody(QSTNR_IMPORT* r, TILE_REF* ref, int pos, int page) {
    const int at = Tile_Insert(r->body, ref, pos, page, r->pages, DocNum(r), 0, 0);
    // After a failed insert the tile list has not taken over the tile, so its records are freed
    // here while the reference still owns them.
    if (Pending(U(r)) && ref->owned) Tile_FreeSubRcds(ref);
    return at;
}

// The question of an item and its tile at pos: the tile index, 0 on failure.
int NewQuestionTile(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* it, int pos, int page) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcNewQst)) return 0;
    QST_STORE* s = Store();
    QST_RCD q;
    Qst_Init(&q);
    // The question is added without a scale; the parsed scale index stays in the item.
    q.scale = 0;
    const char* text = it->text ? it->text : "";
    Qst_SetText(&q, text, r->language);
    // The report label is the beginning of the question text, cut at kQstRptLabelMax characters.
    std::string label(text, std::min(std::strlen(text), size_t(kQstRptLabelMax)));
    Qst_SetRptLabel(&q, label.c_str(), r->language);
    const int n = Qst_Add(s, &q, 0);
    if (Pending(u) || n < 1) {
        // Until Qst_Add succeeds the local record owns its texts, so a failure has to free them.
        Qst_FreeMembers(&q);
        return Leave(u, kSrcNewQst), 0;
    }
    // The store's record now owns the texts. The local pointers are cleared without freeing, so
    // that the blocks keep a single owner.
    Qst_ClearRcdPtrs(&q);
    it->number = n;
    TILE_REF ref;
    Tile_NewRef(&ref, TILE_KIND_QST, 1, nullptr, s);
    Tile_SetQstNum(&ref, n);
    const int at = InsertBody(r, &ref, pos, page);
    return Leave(u, kSrcNewQst) ? 0 : at;
}

// A grid item through an insert edit set: the tile index, 0 on failure.
int NewGrid(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* it, int pos, int page) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcNewGrid)) return 0;
    QST_STORE* s = Store();
    QST_EDIT_SET* set = nullptr;
    TILE_PAIRS* pairs = nullptr;
    int mode = 1, newQst = 0, doc = 0;
    uint16_t scope = 0;
    if (!Qst_EditBegin(s, &set, &mode, 0, &newQst, QST_EDIT_KIND_GRID, &scope, &pairs))
        return Leave(u, kSrcNewGrid), 0;
    Qst_EditPrepWork(s, set, 1, &doc, QST_EDIT_KIND_GRID, scope, QST_SCOPE_ALL, pairs);
    auto* w = static_cast<GRID_EDIT_WORK*>(set->work);
    int at = 0, asked = 1;
    if (!Pending(u) && w) {
        const size_t nameLen = it->text ? std::strlen(it->text) : 0;
        // A missing name or one over 200 characters is replaced by "Imported" and the next free
        // number. With "Imported 4" as the highest in the project this gives "Imported 5".
        std::string name = nameLen >= 1 && nameLen <= size_t(kGridNameMax)
                               ? std::string(it->text)
                               : "Imported " + std::to_string(++r->importedMax);
        char* h = projutil::DupStr(u, name.c_str());
        w->name = projutil::FreeBlk(u, w->name);
        w->name = h;
        // Row and column entries after the header entry the set begins with.
        auto plain = [&](const char* label, const char* fallback, int n) {
            // An empty label still gets a report label from its position, such as "Row 3" or
            // "Column 1". Other labels are reduced to one plain line for it.
            if (!label || !*label) return std::string(fallback) + " " + std::to_string(n);
            std::vector<char> line(200);
            Qst_TextToPlainLine(s, line.data(), label, 98);
            return std::string(line.data());
        };
        // The header entry uses one of the kGridEditMax places, so one row less fits; rows beyond
        // that are left out. The same holds for the columns.
        const int rows = std::min<int>(it->rowCount, kGridEditMax - 1);
        for (int i = 0; i < rows; ++i) {
            GRID_EDIT_ROW* row = &w->rows[w->rowCount++];
            Grid_InitEditRow(row, 0);
            const bool heading = it->headingBits && (it->headingBits[i / 8] & (1u << (i % 8)));
            // The kind bits are cleared first, because only a heading sets one; a question row has
            // none of them.
            row->flags = (row->flags & ~GRID_WORK_KIND) | (heading ? GRID_WORK_HEADING : 0);
            const char* label = it->rowLabels ? it->rowLabels[i] : nullptr;
            Lang_SetText(row->label, r->language, label ? label : "");
            Lang_SetText(row->rptLabel, r->language, plain(label, "Row", i + 1).c_str());
        }
        const int cols = std::min<int>(it->colCount, kGridEditMax - 1);
        for (int i = 0; i < cols; ++i) {
            GRID_EDIT_COL* col = &w->cols[w->colCount++];
            Grid_InitEditCol(col, 0);
            col->flags &= ~GRID_WORK_KIND;
            col->scale = 0;
            const char* label = it->colLabels ? it->colLabels[i] : nullptr;
            Lang_SetText(col->heading, r->language, label ? label : "");
            Lang_SetText(col->rptLabel, r->language, plain(label, "Column", i + 1).c_str());
        }
        QST_INSERT_RULES rules{}, none{};
        // The user is asked only when the preparation finds rules to decide. A negative answer
        // cancels, 0 makes no grid either, and without a question the empty rules are applied.
        const bool ask = !Pending(u) && Qst_PrepInsertRules(set, 1, DocNum(r), &rules) == 1;
        asked = ask ? Qst_AskInsertRules(&rules) : 1;
        // Position 0 stands for the end of the document, which is one past the present count.
        const int p = pos > 0 ? pos : r->body->count + 1;
        if (asked > 0 && !Pending(u)) {
            Qst_EditApply(s, set, QST_SCOPE_ALL, pairs, ask ? &rules : &none, p, page);
            at = p;
        }
    }
    // Reached after every successful Qst_EditBegin, whether the grid was applied or not, so the
    // set and its pairs are released in either case.
    Qst_EditEnd(s, &set);
    pairs = projutil::FreeBlk(u, pairs);
    // Without the question where else the grid goes, reported once the edit
    // set is freed (nothing is freed while an error is pending).
    if (asked < 0) return Fail(u, kSrcNewGrid, MVERR_NO_OPERATION), 0;
    if (Leave(u, kSrcNewGrid) || !at) return 0;
    TILE_REF ref;
    // The index is held within the list before the tile is read back, since the grid's number is
    // known only through the tile.
    if (at > r->body->count) at = r->body->count;
    Tile_GetRef(r->body, &ref, at, s);
    it->tile = at;
    it->number = GridNumOf(s, Grid_TileGetGrid(&ref));
    return at;
}

// The item's text after its tiles were made.
void SetItemText(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* it) {
    MORVELL_UTIL* u = U(r);
    std::string t = it->text ? it->text : "";
    if (it->kind == QIMP_GRID) {
        if (it->rowCount > 0) {
            // For a grid the name is replaced by its row labels, each on an indented line of its
            // own; only a grid without rows shows its name.
            t = "Grid rows:";
            for (int i = 0; i < it->rowCount; ++i)
                t += std::string("\r\n     ") +
                     (it->rowLabels && it->rowLabels[i] ? it->rowLabels[i] : "");
        } else {
            t = "Grid: " + t;
        }
    } else {
        // Other items lose the white space at both ends; a text of white space only becomes empty.
        const size_t a = t.find_first_not_of(" \t\r\n");
        t = a == std::string::npos ? "" : t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
    }
    it->text = projutil::FreeBlk(u, it->text);
    it->text = projutil::DupStr(u, t.c_str());
}

void CreateItemTiles(QSTNR_IMPORT* r, int pos, int page, char* message) {
    MORVELL_UTIL* u = U(r);
    if (Refuse(u, kSrcCreate)) return;
    QST_STORE* s = Store();
    // Only a pending error ends the loop. An item that could not be made leaves its message and
    // the next one is still tried, so the message holds the last failure.
    for (int i = 0; i < r->itemCount && !Pending(u); ++i) {
        QSTNR_IMPORT_ITEM* it = &r->items[i];
        // The tile made (its index), or the message with the running count.
        auto made = [&](int at, const char* failure, int n) {
            if (at < 1) {
                char line[120];
                std::snprintf(line, sizeof line, failure, n);
                Put(message, line);
                return false;
            }
            it->tile = at;
            SetItemText(r, it);
            return true;
        };
        switch (it->kind) {
        case QIMP_INLINE: {
            // The count goes up before the attempt, so a message names the element by its place
            // among those of its kind, starting at 1.
            const int n = ++r->inlineTexts;
            TILE_REF ref;
            NewTextTile(r, TILE_KIND_INLINE, it->text, &ref);
            const int at = Pending(u) ? 0 : InsertBody(r, &ref, pos, page);
            // pos moves on only after a success and only when it is not 0. Starting at 5, three
            // tiles take 5, 6 and 7; with 0 each tile goes to the end.
            if (made(at, "Import failed at InlineText %d", n) && pos) ++pos;
            break;
        }
        case QIMP_QUESTION: {
            const int n = ++r->questions;
            if (Qst_Count(s) >= kQstMax)
                made(0, "Too many total questions at imported question %d", n);
            else if (made(NewQuestionTile(r, it, pos, page), "Import failed at Question %d", n) &&
                     pos)
                ++pos;
            break;
        }
        case QIMP_GRID: {
            const int n = ++r->grids;
            // The store refuses questions past its limit, and a grid needs a
            // column and a question row: such a grid is not made at all.
            if (Qst_Count(s) + it->colCount * it->questionRows > kQstMax) {
                made(0, "Too many total questions at imported grid %d", n);
                break;
            }
            const int at = it->colCount > 0 && it->questionRows > 0 ? NewGrid(r, it, pos, page) : 0;
            // The count is taken again after the insert, since the grid is built by the edit set.
            // If it is over the limit, the tile just made is deleted and the item marked as having
            // none.
            if (at > 0 && Qst_Count(s) > kQstMax) {
                made(0, "Too many total questions at imported grid %d", n);
                Tile_Delete(r->body, pos ? pos : r->body->count, r->pages, DocNum(r), 0);
                it->tile = it->number = -1;
                break;
            }
            if (made(at, "Import failed at Grid %d", n) && pos) ++pos;
            break;
        }
        case QIMP_PAGE_TEXT: {
            const int n = ++r->pageTexts;
            TILE_REF ref;
            NewTextTile(r, TILE_KIND_PAGE_GRAPHIC, it->text, &ref);
            if (TILE_POS* p = Tile_GetPosPtr(&ref)) {
                // The new tile keeps its default size and only its corner moves. A negative width
                // or height counts as 0.
                const int w = p->right - p->left, h = p->bottom - p->top;
                p->left = r->nextLeft;
                p->top = r->nextTop;
                p->right = p->left + (w > 0 ? w : 0);
                p->bottom = p->top + (h > 0 ? h : 0);
            }
            r->nextLeft += kPageTextStep;
            r->nextTop += kPageTextStep;
            // Page texts go to the end of the page graphics list, so pos and page do not apply to
            // them and pos does not move.
            const int at =
                Pending(u) || !r->pages
                    ? 0
                    : Tile_Insert(r->pages, &ref, r->pages->count + 1, 0, nullptr, DocNum(r), 0, 0);
            // A tile that was not inserted still belongs to the reference. It is freed only
            // without a pending error.
            if (at < 1 && ref.owned && !Pending(u)) Tile_FreeSubRcds(&ref);
            made(at, "Import failed at FixedText %d", n);
            break;
        }
        default:
            break;
        }
    }
    Leave(u, kSrcCreate);
}

} // namespace

int QImp_ImportXml(QSTNR_IMPORT* r, int pos, int page, char* note, char* message) {
    MORVELL_UTIL* u = U(r);
    if (message) message[0] = 0;
    if (Refuse(u, kSrcImport)) return 0;
    if (!r || !r->doc || !r->body || !message) return Fail(u, kSrcImport, MVERR_NULL_ARG), 0;
    if (!r->fileText || !r->content || !r->contentEnd) return Fail(u, kSrcImport, MVERR_DATA), 0;
    QST_STORE* s = Store();
    r->importedMax = 0;
    int gp = 0;
    GRID_RCD* g = nullptr;
    // Finds the highest number in use among grids named "Imported n", so that NewGrid's
    // replacement names do not repeat one.
    while (s && Grid_Next(s, &gp, &g) && g) {
        if (g->name && BeginsNoCase(g->name, "Imported ")) {
            const char* d = g->name + 9;
            int n = 0;
            // Nine digits at most are read, which keeps the value within an int. "Imported 12b"
            // counts as 12, a name without digits as 0.
            for (int k = 0; k < 9 && *d >= '0' && *d <= '9'; ++k, ++d)
                n = n * 10 + (*d - '0');
            if (n > r->importedMax) r->importedMax = n;
        }
    }
    // A translation changes tiles while it is being parsed, so its undo step must be set before
    // the first element.
    if (r->translation) Undo_Push(Undo_GetStack(), "Import XML");
    r->cursor = r->itemCount = 0;
    r->pageTexts = r->inlineTexts = r->questions = r->grids = 0;
    r->cutTexts = 0;
    const int parsed = ParseElements(r, r->content, r->contentEnd, false, message);
    // The document is reported as changed even when parsing stopped at a refused element, because
    // the translations before it are already in place.
    if (r->translation) {
        if (!Pending(u)) {
            Proj_NotifyItemChanged(KIND_TILE, DocNum(r));
            Proj_NotifyItemChanged(KIND_DOC, DocNum(r));
            Proj_SetChanged(3);
        }
    } else if (parsed && !Pending(u)) {
        // Parsing only filled the items, so the undo step is set just before the first tile is
        // made; a refused file adds no step.
        Undo_Push(Undo_GetStack(), "Import XML");
        // The parse pass used the same counters. They start again so that creation messages number
        // the elements from 1.
        r->pageTexts = r->inlineTexts = r->questions = r->grids = 0;
        r->nextLeft = r->nextTop = 0;
        CreateItemTiles(r, pos, page, message);
        if (!Pending(u)) Proj_SetChanged(3);
    }
    if (r->cutTexts && note) {
        char line[120];
        std::snprintf(line, sizeof line, "\r\n%d questions truncated at the limit of %d characters",
                      r->cutTexts, kQImpTextMax);
        // The note is copied first, because Put writes into the buffer being read. The line is
        // added to what the note already says, so it must hold a valid string on entry.
        std::string t = note;
        Put(note, t + line);
    }
    // The text is used up by one import. Calling again without a new QImp_ReadXmlFile reports
    // MVERR_DATA, while the items and scales stay for the caller until QImp_Free.
    r->fileText = projutil::FreeBlk(u, r->fileText);
    r->content = r->contentEnd = nullptr;
    if (!Pending(u)) Proj_SetCurQstnr(App_DocList(), 0);
    Leave(u, kSrcImport);
    // The result is 0 on every path; callers learn of a failure from the message or a pending
    // error.
    return 0;
}
