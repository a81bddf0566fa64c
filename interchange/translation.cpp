/*
 * Writes the questionnaire as an XML form for translators and puts the translated texts back into
 * the open project. Publishing walks the pages and body tiles and writes a placeholder for each
 * text with the original beside it in a Was element; the attributes hold tile numbers, record
 * numbers, unique ids and scale numbers. The apply functions use those attributes to find the same
 * tile again and refuse an element that no longer fits. Translations replace the text in language
 * slot 0. Two bit sets in the import context keep a scale or page text from being written twice,
 * so on import a missing scale part is normal.
 */
#include "interchange/translation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interchange/imp_scale.h"
#include "interchange/pub_text.h"
#include "interchange/xml_elem.h"
#include "interchange/xml_publish.h"
#include "platform/base/cp1252.h"
#include "project/doc.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_select.h"
#include "util/arrays.h"
#include "util/paint.h"

using projutil::Fail;
using projutil::Leave;
using projutil::Pending;
using projutil::Refuse;

namespace {

constexpr uint16_t kSrcPublish = 0x6979;
constexpr int kTextMax = 2100;
constexpr int kLabelMax = 200;
constexpr int kChildrenMax = 10000;

// Written line by line ahead of the content. The last entry opens the root element, which
// XmlTr_Publish closes after the walk.
const char* const kDocType[] = {
    "<!DOCTYPE ZentriqTranslation_1 [\r\n",
    "   <!ELEMENT Page (#PCDATA | InlineText | FixedText | Question | Grid)* >\r\n",
    "   <!ELEMENT InlineText (#PCDATA | Was)* >\r\n",
    "   <!ATTLIST InlineText T CDATA #REQUIRED>\r\n",
    "   <!ELEMENT FixedText (#PCDATA | Was)* >\r\n",
    "   <!ATTLIST FixedText T CDATA #REQUIRED>\r\n",
    "   <!ELEMENT Question (#PCDATA | Was | Checkboxes | Ratings | Rankings)* >\r\n",
    "   <!ATTLIST Question Q CDATA #REQUIRED>\r\n",
    "   <!ELEMENT Grid (Row* | Column*)* >\r\n",
    "   <!ATTLIST Grid G CDATA #REQUIRED>\r\n",
    "   <!ELEMENT Row (#PCDATA | Was)* >\r\n",
    "   <!ELEMENT Column (#PCDATA | Was | Checkboxes | Ratings | Rankings)* >\r\n",
    "   <!ATTLIST Grid C CDATA #REQUIRED>\r\n",
    "   <!ELEMENT Checkboxes (L+, Was)>\r\n",
    "   <!ATTLIST Checkboxes S CDATA #REQUIRED>\r\n",
    "   <!ELEMENT Ratings (L+, Was)>\r\n",
    "   <!ATTLIST Ratings S CDATA #REQUIRED>\r\n",
    "   <!ELEMENT Rankings (L+, Was)>\r\n",
    "   <!ATTLIST Rankings S CDATA #REQUIRED>\r\n",
    "]>\r\n\r\n",
    "<ZentriqTranslation_1>\r\n\r\n",
};

MORVELL_UTIL* U(const QSTNR_IMPORT* r) {
    return QImp_Util(r);
}

QST_STORE* Store() {
    return Qst_ProjectStore();
}

SCALE_RCD* ProjectScale(int n) {
    QST_STORE* s = Store();
    return s && s->scales ? Scale_GetRecord(s->scales, n) : nullptr;
}

void Add(QSTNR_IMPORT* ctx, VSTR* out, const std::string& s) {
    if (out->AddStrs(s.c_str())) Fail(U(ctx), kSrcPublish, MVERR_LIMIT);
}

// Works through a temporary string that is released before returning; a null buffer gives an empty
// result.
std::string Escaped(QSTNR_IMPORT* ctx, const std::string& text) {
    VSTR v;
    v.Initialize(0);
    XmlPub_EscapedText(ctx, &v, text.c_str());
    std::string s = v.pText ? v.pText : "";
    v.DeAlloc();
    return s;
}

// A text graphic (or a graphic tile without a graphic part).
bool IsTextGraphic(const TILE_REF& ref) {
    return !ref.graphic || (ref.graphic->flags & 7) == 0;
}

std::string GraphicText(const TILE_REF& ref) {
    return ref.graphic ? Pub_PlainText(ref.graphic->text, kTextMax) : "";
}

// Sets and tests bit n of a bit set held in *set (grown as needed).
bool TestAndSet(QSTNR_IMPORT* ctx, uint8_t** set, int n) {
    MORVELL_UTIL* u = U(ctx);
    // A negative number and a failed allocation both answer true, so the callers treat the item as
    // already written and skip it.
    if (n < 0) return true;
    // Bit 10 lies in byte 1 as bit 2, so the set needs 10 / 8 + 1 = 2 bytes.
    const long need = n / 8 + 1;
    if (projutil::Size(u, *set) < need) {
        const long old = projutil::Size(u, *set);
        uint8_t* grown =
            *set ? projutil::ReSizeBlk(u, *set, need) : projutil::AllocBlk<uint8_t>(u, need);
        if (!grown) return true;
        // Clears just the added bytes; the bits set earlier must survive the growth.
        std::memset(grown + old, 0, size_t(need - old));
        *set = grown;
    }
    const bool was = (*set)[n / 8] & (1u << (n % 8));
    (*set)[n / 8] |= uint8_t(1u << (n % 8));
    return was;
}

// The translation form of a scale part.
void ScalePart(QSTNR_IMPORT* ctx, const char* indent, VSTR* out, int scale) {
    const SCALE_RCD* s = ProjectScale(scale);
    const std::string in = indent;
    // A scale that is missing or has kind 0 is shown as a question mark, with nothing to
    // translate.
    if (!s || Scale_Kind(s) == 0) {
        Add(ctx, out, in + "<Answers>?</Answers>\r\n");
        return;
    }
    const int kind = Scale_Kind(s);
    if (kind != SC_RATING && kind != SC_CHECKBOX && kind != SC_RANK) return;
    // The first question or grid column that uses a scale carries its labels. Later users name the
    // scale by number in their attributes and write no part, so each label is translated once.
    if (TestAndSet(ctx, &ctx->writtenScales, scale)) return;
    const LANG_LABEL_SET* labels = kind == SC_RATING ? s->endLabels
                                   : kind == SC_RANK ? s->rankLabels
                                   : s->boxes        ? s->boxes->labels
                                                     : nullptr;
    // A rating scale counts three labels, left, middle and right, even when some are empty. The
    // count goes into the S attribute, for example 12|3 for scale 12, and XmlTr_ApplyScale
    // compares it with the labels it parses.
    int count = kind == SC_RATING ? 3 : kind == SC_RANK ? Scale_RankCount(s) : s->boxCount;
    // A rating scale without end labels has nothing to translate and gets no element.
    if (kind == SC_RATING && !Lang_GetLabelList(s->endLabels, 0)) return;
    char attrs[64];
    std::snprintf(attrs, sizeof attrs, "S=\"%d|%d\"", scale, count);
    const char* name = XmlPub_ScaleStart(ctx, in.c_str(), s, attrs, out);
    std::string was;
    for (int i = 0; i < count; ++i) {
        const std::string label = Pub_PlainText(Lang_GetLabel(labels, 0, i, 1), kTextMax);
        if (kind == SC_RATING) {
            static const char* const kEnds[] = {"Translate left label here",
                                                "Translate middle label here",
                                                "Translate right label here"};
            // An empty end label still writes an empty L element, which keeps the number of
            // elements at three and the others in their places.
            Add(ctx, out, std::string("<L>") + (label.empty() ? "" : kEnds[i]) + "</L>");
        } else {
            Add(ctx, out, "<L>Translate label " + std::to_string(i + 1) + " here</L>");
        }
        // Empty labels keep their separators: Poor, nothing and Good become "Poor; ; Good".
        was += (i ? "; " : "") + label;
    }
    Add(ctx, out, "<Was>" + Escaped(ctx, was) + "</Was>\r\n");
    Add(ctx, out, "\r\n" + in + "</" + name + ">\r\n");
}

void TextTile(QSTNR_IMPORT* ctx, bool pageText, int n, const TILE_REF& ref, VSTR* out) {
    if (!IsTextGraphic(ref)) return;
    // n is the tile's position in its own list, the page graphics or the body. The element name
    // tells the two apart, since both lists count from 1.
    const std::string attrs = "T=\"" + std::to_string(n) + "\"";
    const std::string kids = "<Was>" + Escaped(ctx, GraphicText(ref)) + "</Was>";
    XmlPub_Element(ctx, out, "", pageText ? "FixedText" : "InlineText", attrs.c_str(),
                   "Translate text here", kids.c_str());
    Add(ctx, out, "\r\n");
}

// Called for one page at a time. A text that appears on several pages is written with the first of
// them that is published.
void PageTexts(QSTNR_IMPORT* ctx, int page, VSTR* out) {
    TILE_LIST* list = ctx->pages;
    for (int n = 1; list && n <= list->count && !Pending(U(ctx)); ++n) {
        TILE_REF ref;
        Tile_GetRef(list, &ref, n, nullptr);
        if (!ref.pageGraphic || !IsTileOnPage(ref.pageGraphic->pos.page, page)) continue;
        // The order of these tests matters: the bit is set after the tile has proved to be on this
        // page and to be a text, so a text on a later page is not marked too early.
        if (!IsTextGraphic(ref) || TestAndSet(ctx, &ctx->writtenPageTexts, n)) continue;
        TextTile(ctx, true, n, ref, out);
    }
}

void Question(QSTNR_IMPORT* ctx, int n, TILE_REF* ref, VSTR* out) {
    QST_STORE* st = Store();
    const int q = Tile_GetQstNum(ref);
    const QST_RCD* rcd = Qst_Get(st, q);
    if (!rcd) return (void)Fail(U(ctx), kSrcPublish, MVERR_DATA);
    char attrs[kXmlNameMax + 1];
    // Tile number, question number, unique id and scale number, as in 5|12|id|3.
    // XmlTr_ApplyQuestion expects exactly these four values in this order.
    std::snprintf(attrs, sizeof attrs, "Q=\"%d|%d|%s|%d\"", n, q, rcd->uid, rcd->scale);
    VSTR kids;
    kids.Initialize(0);
    Add(ctx, &kids,
        "<Was>" + Escaped(ctx, Pub_PlainText(Lang_GetText(rcd->text, 0, 1), kTextMax)) + "</Was>");
    ScalePart(ctx, "   ", &kids, rcd->scale);
    XmlPub_Element(ctx, out, "", "Question", attrs, "Translate question here", kids.pText);
    Add(ctx, out, "\r\n");
    kids.DeAlloc();
}

void Grid(QSTNR_IMPORT* ctx, int n, TILE_REF* ref, VSTR* out) {
    QST_STORE* st = Store();
    const GRID_RCD* g = Grid_TileGetGrid(ref);
    if (!g || !st) return (void)Fail(U(ctx), kSrcPublish, MVERR_DATA);
    // The grid number is the record's place in the store's array, counted from 1: the third record
    // gives 3. The import looks the record up again by this number.
    const int number = int(g - st->grids) + 1;
    char attrs[kXmlNameMax + 1];
    std::snprintf(attrs, sizeof attrs, "G=\"%d|%d|%s|%d|%d\"", n, number, g->uid, g->rows, g->cols);
    VSTR kids;
    kids.Initialize(0);
    for (bool ok = Grid_TileRestartRows(ref); ok; ok = Grid_TileNextRow(ref, nullptr)) {
        // Must select the same rows as the loop in XmlTr_ApplyGrid. Row elements carry no number
        // and are matched purely by sequence, so a difference would shift the labels that follow.
        if (!Grid_TileRowIsHeading(ref) && !Grid_TileRowHasItem(ref)) continue;
        const std::string label = Pub_PlainText(Grid_TileRowLabel(ref, 0, 1), kLabelMax);
        Add(ctx, &kids,
            "   <Row>\r\n      Translate label here\r\n      <Was>" + Escaped(ctx, label) +
                "</Was>\r\n   </Row>\r\n");
    }
    for (bool ok = Grid_TileRestartCols(ref); ok; ok = Grid_TileNextCol(ref, nullptr)) {
        // The columns are matched by sequence too, so this test has its twin in XmlTr_ApplyGrid.
        if (!Grid_TileColHasItem(ref)) continue;
        const int scale = Grid_TileColScaleNum(ref);
        const std::string label = Pub_PlainText(Grid_TileColLabel(ref, 0, 1), kLabelMax);
        const std::string head = "   <Column S=\"" + std::to_string(scale) + "\">\r\n";
        // A column without a label gets neither a placeholder nor a Was of its own, but its scale
        // part is still written.
        if (!label.empty())
            Add(ctx, &kids,
                head + "      Translate label here\r\n      <Was>" + Escaped(ctx, label) +
                    "</Was>\r\n");
        else
            Add(ctx, &kids, head);
        ScalePart(ctx, "      ", &kids, scale);
        Add(ctx, &kids, "   </Column>\r\n");
    }
    XmlPub_Element(ctx, out, "", "Grid", attrs, nullptr, kids.pText);
    Add(ctx, out, "\r\n");
    kids.DeAlloc();
}

// The values of an attribute text whose name begins with letter: exactly
// want values, else empty.
std::vector<std::string> Values(QSTNR_IMPORT* r, const char* attrs, char letter, size_t want) {
    if (!attrs || attrs[0] != letter) return {};
    char** list = nullptr;
    int count = 0;
    Xml_AttrValues(r, attrs, &list, &count);
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) {
        // A missing item becomes an empty string, so the values keep their places and Number later
        // turns it into -1.
        const char* item = Xml_ListItem(list, i);
        v.push_back(item ? item : "");
    }
    // Freed before the count is tested, so neither return leaves the list behind.
    Xml_FreeList(r, &list);
    if (v.size() != want) return {};
    return v;
}

// A whole decimal number, else -1.
int Number(const std::string& s) {
    // Nine digits at most, so the largest value, 999999999, fits an int. Signs and blanks are
    // refused, which leaves -1 free to mean no number.
    if (s.empty() || s.size() > 9) return -1;
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::atoi(s.c_str());
}

// A plain search through the raw child text, so a Was nested deeper counts as well. Texts,
// questions and grids are refused without one before anything is changed.
bool HasWas(const char* children) {
    return children && std::strstr(children, "<Was>");
}

void MarkLayout(TILE_REF* ref) {
    Tile_SetUpdFlags(ref, 4, 1);
}

} // namespace

int XmlTr_Publish(QSTNR_IMPORT* ctx, DOCUMENT* doc, int selectedOnly, const char* path) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcPublish)) return 0;
    if (!ctx || !doc || !doc->body) return Fail(u, kSrcPublish, MVERR_NULL_OBJECT), 0;
    ctx->doc = doc;
    ctx->body = doc->body;
    ctx->pages = doc->pageGraphics;
    ctx->language = 0;
    ctx->translation = 1;
    // Both sets start empty for each run. Bits left from an earlier run would make this one leave
    // out scales and page texts.
    ctx->writtenScales = projutil::FreeBlk(u, ctx->writtenScales);
    ctx->writtenPageTexts = projutil::FreeBlk(u, ctx->writtenPageTexts);
    VSTR text;
    text.Initialize(0);
    Add(ctx, &text, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n");
    for (const char* line : kDocType)
        Add(ctx, &text, line);
    XmlPub_WalkBody(
        ctx, doc->body, selectedOnly, true, &text,
        [&](int page) { PageTexts(ctx, page, &text); },
        [&](int n, TILE_REF* ref) {
            const int kind = Tile_GetKind(ref);
            // A tile with a graphic part is handled as text whatever its kind; TextTile itself
            // then drops pictures, lines and boxes.
            if (ref->graphic || kind == TILE_KIND_INLINE)
                TextTile(ctx, false, n, *ref, &text);
            else if (kind == TILE_KIND_GRID)
                Grid(ctx, n, ref, &text);
            else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES)
                Question(ctx, n, ref, &text);
        });
    Add(ctx, &text, "</ZentriqTranslation_1>\r\n");
    int result = 0;
    // Without a path, or with an error pending, the text is discarded and the result stays 0.
    if (!Pending(u) && path) result = Pub_WriteTextFile(path, text.pText, size_t(text.nLength));
    text.DeAlloc();
    Leave(u, kSrcPublish);
    return result;
}

// Compares the file's counts with the open project and returns 1 when both agree. With three
// questions, a grid and a picture in the body the project side is 4, as pictures are not counted.
// Equal counts do not prove the same project, so the apply functions still check each tile. A
// message buffer needs kQImpMessageMax + 1 bytes.
int XmlTr_CheckTileCount(QSTNR_IMPORT* r, int pageTexts, int bodyTiles, char* message) {
    QST_STORE* st = Store();
    int pages = 0, body = 0;
    for (int n = 1; r->pages && n <= r->pages->count; ++n) {
        TILE_REF ref;
        Tile_GetRef(r->pages, &ref, n, nullptr);
        if (IsTextGraphic(ref)) ++pages;
    }
    for (int n = 1; r->body && n <= r->body->count; ++n) {
        TILE_REF ref;
        Tile_GetRef(r->body, &ref, n, st);
        const int k = Tile_GetKind(&ref);
        if (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES || k == TILE_KIND_GRID ||
            (k == TILE_KIND_INLINE && IsTextGraphic(ref)))
            ++body;
    }
    if (pages == pageTexts && body == bodyTiles) return 1;
    if (message)
        std::snprintf(message, size_t(kQImpMessageMax) + 1, "%s",
                      "This translator's XML file does not match the open project tile count.\r\n"
                      "Please open the matching survey project file before importing XML "
                      "translations.");
    return 0;
}

// Returns 0 when the text was replaced and 1 when the element was refused or an error is pending.
int XmlTr_ApplyTextTile(QSTNR_IMPORT* r, int pageText, const char* text, const char* attrs,
                        const char* children) {
    if (!HasWas(children)) return 1;
    const std::vector<std::string> v = Values(r, attrs, 'T', 1);
    if (v.empty()) return 1;
    TILE_LIST* list = pageText ? r->pages : r->body;
    const int n = Number(v[0]);
    if (!list || n < 1 || n > list->count) return 1;
    TILE_REF ref;
    if (!Tile_GetRef(list, &ref, n, Store())) return 1;
    const int kind = Tile_GetKind(&ref);
    // The number alone could hit a tile of another kind in a changed project, so the kind must
    // suit the list it was taken from.
    if (pageText ? kind != TILE_KIND_PAGE_GRAPHIC : kind != TILE_KIND_INLINE) return 1;
    // IsTextGraphic also accepts a tile without a graphic part, which has no text to replace,
    // hence the second test.
    if (!IsTextGraphic(ref) || !ref.graphic) return 1;
    Tile_SetGraphicText(&ref, text ? text : "");
    MarkLayout(&ref);
    return Pending(U(r)) ? 1 : 0;
}

// Checks the whole identity of the question before touching it. Result 1 means the element does
// not fit or an error is pending, 4 that its scale part was not accepted, and 0 that text and
// scale went through.
int XmlTr_ApplyQuestion(QSTNR_IMPORT* r, const char* text, const char* attrs,
                        const char* children) {
    if (!HasWas(children)) return 1;
    const std::vector<std::string> v = Values(r, attrs, 'Q', 4);
    if (v.empty()) return 1;
    QST_STORE* st = Store();
    // For 5|12|id|3 this gives tile 5, question 12 and scale 3. A value that is no number becomes
    // -1 and fails one of the comparisons below.
    const int t = Number(v[0]), q = Number(v[1]), scale = Number(v[3]);
    if (!r->body || t < 1 || t > r->body->count) return 1;
    TILE_REF ref;
    if (!Tile_GetRef(r->body, &ref, t, st)) return 1;
    const int kind = Tile_GetKind(&ref);
    if ((kind != TILE_KIND_QST && kind != TILE_KIND_QST_BOXES) || Tile_GetQstNum(&ref) != q)
        return 1;
    QST_RCD* rcd = Qst_Get(st, q);
    // The unique id catches a different question that now has the same number; the scale must also
    // still be the one published.
    if (!rcd || std::strcmp(rcd->uid, v[2].c_str()) != 0 || rcd->scale != scale) return 1;
    Qst_SetText(rcd, text ? text : "", 0);
    if (Pending(U(r))) return 1;
    if (!XmlTr_ApplyScale(r, children, rcd->scale)) return 4;
    MarkLayout(&ref);
    Proj_NotifyItemChanged(KIND_QST, q);
    return Pending(U(r)) ? 1 : 0;
}

// Walks the tile's rows and then its columns in step with the Row and Column elements. Results: 1
// when the grid does not match or an error is pending at the end, 2 for a row and 3 for a column
// without its element, 4 for a scale that was not accepted, 0 when all was applied.
int XmlTr_ApplyGrid(QSTNR_IMPORT* r, const char* attrs, const char* children) {
    MORVELL_UTIL* u = U(r);
    if (!HasWas(children)) return 1;
    const std::vector<std::string> v = Values(r, attrs, 'G', 5);
    if (v.empty()) return 1;
    QST_STORE* st = Store();
    const int t = Number(v[0]), gn = Number(v[1]), rows = Number(v[3]), cols = Number(v[4]);
    if (!r->body || t < 1 || t > r->body->count) return 1;
    TILE_REF ref;
    if (!Tile_GetRef(r->body, &ref, t, st) || Tile_GetKind(&ref) != TILE_KIND_GRID) return 1;
    GRID_RCD* g = Qst_GridSlot(st, gn);
    // The numbered record must be in use and be the very one the tile shows. Equal row and column
    // counts are required because the labels are stored by index.
    if (!g || !(g->flags & GRID_F_IN_USE) || Grid_TileGetGrid(&ref) != g ||
        std::strcmp(g->uid, v[2].c_str()) != 0 || g->rows != rows || g->cols != cols)
        return 1;
    char attr[kXmlNameMax + 1];
    std::vector<char> text(size_t(kLabelMax) + 1), kids(size_t(kChildrenMax) + 1);
    // The Row elements follow the tile's rows that were written (headings and
    // grid rows); a grid row's label is replaced in slot 0, a heading keeps
    // its text.
    const char* p = children;
    for (bool ok = Grid_TileRestartRows(&ref); ok; ok = Grid_TileNextRow(&ref, nullptr)) {
        const bool heading = Grid_TileRowIsHeading(&ref);
        if (!heading && !Grid_TileRowHasItem(&ref)) continue;
        const char* after = nullptr;
        // Each search starts behind the element found last, so equal element names are taken one
        // after another.
        const int rc = Xml_FindChild(r, p, "Row", attr, text.data(), kLabelMax, kids.data(),
                                     kChildrenMax, &after);
        if (Pending(u) || rc != 1) return 2;
        int gridRow = 0;
        Grid_TileCellItems(&ref, &gridRow, nullptr);
        // Grid rows count from 1 and label indexes from 0, so the label of row 3 goes to index 2.
        if (!heading && gridRow >= 1 && gridRow <= g->rows) {
            if (!g->rowLabels) Lang_CreateLabelSet(&g->rowLabels, Qst_LangCount());
            Lang_SetLabel(g->rowLabels, 0, text.data(), gridRow - 1);
        }
        p = after ? after : "";
    }
    // Back to the start of the children: columns are searched by their own name, independent of
    // where the row search ended.
    p = children;
    for (bool ok = Grid_TileRestartCols(&ref); ok; ok = Grid_TileNextCol(&ref, nullptr)) {
        if (!Grid_TileColHasItem(&ref)) continue;
        const char* after = nullptr;
        const int rc = Xml_FindChild(r, p, "Column", attr, text.data(), kLabelMax, kids.data(),
                                     kChildrenMax, &after);
        if (Pending(u) || rc != 1) return 3;
        int gridCol = 0;
        Grid_TileCellItems(&ref, nullptr, &gridCol);
        if (gridCol >= 1 && gridCol <= g->cols && std::strstr(kids.data(), "<Was>")) {
            if (!g->colHeads) Lang_CreateLabelSet(&g->colHeads, Qst_LangCount());
            Lang_SetLabel(g->colHeads, 0, text.data(), gridCol - 1);
        }
        // Label elements are present just in the column that carried the scale when it was
        // published. Other columns using that scale skip this step.
        if (std::strstr(kids.data(), "<L>")) {
            const std::vector<std::string> s = Values(r, attr, 'S', 1);
            const int scale = s.empty() ? -1 : Number(s[0]);
            // The column must still use the scale named in the file, or the labels would go to a
            // scale this column does not show.
            if (scale < 0 || scale != Grid_TileColScaleNum(&ref)) return 4;
            if (!XmlTr_ApplyScale(r, kids.data(), scale)) return 4;
        }
        p = after ? after : "";
    }
    MarkLayout(&ref);
    Proj_NotifyItemChanged(KIND_GRID, gn);
    return Pending(u) ? 1 : 0;
}

// Returns 1 when the scale part was accepted or there is none, and 0 when it was refused or an
// error is pending. expected is the scale number the question or column has now.
int XmlTr_ApplyScale(QSTNR_IMPORT* r, const char* part, int expected) {
    MORVELL_UTIL* u = U(r);
    std::string lastName, lastAttrs, lastKids;
    // Steps through the sibling elements and passes over others such as Was. If several scale
    // elements occur, the last one is used.
    for (const char* p = part; p && *p;) {
        XML_ELEMENT e;
        const int ok = Xml_ReadElement(r, p, &e);
        if (ok != 1) {
            Xml_FreeElement(r, &e);
            return 0;
        }
        if (!e.name[0]) {
            Xml_FreeElement(r, &e);
            break;
        }
        const std::string name = e.name;
        if (name == "Checkboxes" || name == "Ratings" || name == "Rankings") {
            // A scale element holds its labels in child elements, so direct text or missing
            // attributes mean a damaged part.
            if (e.text || !e.attrs[0]) {
                Xml_FreeElement(r, &e);
                return 0;
            }
            // Copied into strings because the element is released before its content is used.
            lastName = name;
            lastAttrs = e.attrs;
            lastKids = e.children ? e.children : "";
        }
        p = e.after;
        Xml_FreeElement(r, &e);
    }
    if (Pending(u)) return 0;
    // No scale element is a success: the labels were written with an earlier user of the same
    // scale, or the scale has none to translate.
    if (lastName.empty()) return 1;
    IMPORTED_SCALE rec;
    ImpScale_Init(r, &rec);
    int accepted = 0;
    const std::vector<std::string> v = Values(r, lastAttrs.c_str(), 'S', 2);
    const int n = v.empty() ? -1 : Number(v[0]), c = v.empty() ? -1 : Number(v[1]);
    SCALE_RCD* sc = n > 0 ? ProjectScale(n) : nullptr;
    // The labels have to be parsed before the count is compared, since parsing fills labelCount.
    // The declared count, the parsed count and the expected scale must all agree.
    if (sc && QImp_ParseLabels(r, &rec, lastKids.c_str()) && c == rec.labelCount && n == expected) {
        const int kind = Scale_Kind(sc);
        bool change = false;
        if (lastName == "Checkboxes") {
            accepted = kind == SC_CHECKBOX && Scale_GetBoxCount(sc) == c;
            change = accepted;
        } else if (lastName == "Rankings") {
            accepted = kind == SC_RANK && Scale_RankCount(sc) == c;
            change = accepted;
        } else if (kind == SC_RATING) {
            const bool ends = Lang_GetLabelList(sc->endLabels, 0) != nullptr;
            // A rating scale with end labels needs exactly three. One without them accepts a count
            // of 0, and then nothing is changed.
            accepted = ends ? c == 3 : c == 0;
            change = accepted && ends;
        }
        if (change) {
            ImpScale_SetLabels(&rec, sc);
            Proj_NotifyItemChanged(KIND_SCALE, n);
        }
    }
    // Reached by accepted and refused scales alike, so the parsed labels are released in both
    // cases.
    ImpScale_Free(r, &rec);
    return accepted && !Pending(u) ? 1 : 0;
}
