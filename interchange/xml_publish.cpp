/*
 * Turns a questionnaire into XML by walking its body tiles and appending elements to one growing
 * text. XmlPub_Publish stores the document, page list and language in ctx, which the tile writers
 * read, then XmlPub_WalkBody opens and closes pages and calls back for page texts and tiles.
 * Questions and grids gather their children in a text of their own before XmlPub_Element wraps
 * them, and scales go in as a full definition or a one-line summary. Nothing reaches the disk
 * until the whole text stands without an error.
 */
#include "interchange/xml_publish.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interchange/pub_text.h"
#include "interchange/translation.h"
#include "interchange/xml_elem.h"
#include "project/doc.h"
#include "project/projutil.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_list.h"
#include "tiles/tile_select.h"
#include "util/arrays.h"
#include "util/paint.h"

using projutil::Fail;
using projutil::Leave;
using projutil::Refuse;

namespace {

enum : uint16_t {
    kSrcPublish = 0x6979,
    kSrcScale = 0x697A,
    kSrcElement = 0x697D,
    kSrcSummary = 0x6997,
    kSrcTextTile = 0x699E,
    kSrcQuestion = 0x699F,
    kSrcGrid = 0x69A0,
};

constexpr int kTextMax = 2100;   // plain texts of tiles, questions, rows
constexpr int kNumberMax = 2000; // automatic number of a tile
constexpr int kRowNumberMax = 100;
// XmlPub_Scale drops a longer indent altogether instead of cutting it.
constexpr int kIndentMax = 20;

// This encoding name keeps Xml_FileTextToAnsi from converting the file when it is read back.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n";
const char kRoot[] = "ZentriqQuestionnaire_1";

MORVELL_UTIL* U(QSTNR_IMPORT* ctx) {
    return QImp_Util(ctx);
}

// For markup and for text already escaped; anything a user typed must go through AddEscaped, or a
// "<" in it would be read as a tag.
void Add(QSTNR_IMPORT* ctx, VSTR* out, const std::string& s) {
    if (out->AddStrs(s.c_str())) Fail(U(ctx), kSrcElement, MVERR_LIMIT);
}

void AddEscaped(QSTNR_IMPORT* ctx, VSTR* out, const std::string& s) {
    XmlPub_EscapedText(ctx, out, s.c_str());
}

SCALE_RCD* ScaleOf(int n) {
    QST_STORE* st = Qst_ProjectStore();
    return st ? Scale_GetRecord(st->scales, n) : nullptr;
}

const char* Label(const LANG_LABEL_SET* set, int i) {
    return Lang_GetLabel(set, 0, i, 1);
}

// Bits 7 to 10 of the flags: 0x100 gives 2.
int WrittenSubKind(const SCALE_RCD* s) {
    return int((s->flags >> 7) & 0xF);
}
// Bits 11 to 14 of the flags: 0x1800 gives 3, which AddDefinition writes as <PIN5 />.
int InputFilter(const SCALE_RCD* s) {
    return int((s->flags >> 11) & 0xF);
}
constexpr uint32_t kScPassword = 0x10000;

// The list a checkbox or ranking scale labels its answers with.
const LANG_LABEL_SET* LabelsOf(const SCALE_RCD* s) {
    if (Scale_Kind(s) == SC_RANK) return s->rankLabels;
    return s->boxes ? s->boxes->labels : nullptr;
}

// A value as "%g", a blank for none.
std::string Value(float v) {
    // The blank keeps the place of a missing value in a list separated by bars; Xml_SplitList
    // trims it to an empty item.
    if (Scale_IsNoValue(v)) return " ";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// The legend pair of a position: 1 to count the boxes or ranks, count + 1
// the n/a box, count + 2 the other special box (Other for checkboxes, no
// answer for ranks). The block holds the two special pairs first.
std::string LegendAt(const SCALE_RCD* s, const uint8_t* block, long size, int p, int count) {
    // With 3 boxes, positions 1 to 3 are at offsets 4, 6 and 8, position 4 (n/a) at 0 and position
    // 5 (Other) at 2. For ranks the two special pairs are the other way round, so positions 4 and
    // 5 are at 2 and 0.
    const bool rank = Scale_Kind(s) == SC_RANK;
    long off;
    if (p <= count)
        off = 2L * p + 2;
    else if (p == count + 1)
        off = rank ? 2 : 0;
    else
        off = rank ? 0 : 2;
    // A block too short for the position gives an empty item, so the later items keep their
    // places.
    if (off < 0 || off + 2 > size) return "";
    std::string pair;
    for (long k = off; k < off + 2 && block[k]; ++k)
        pair += char(block[k]);
    return pair;
}

// Box n (1-based) of a checkbox scale is a heading label.
bool IsHeadingBox(MORVELL_UTIL* u, const SCALE_RCD* s, int n) {
    // One bit per box, lowest bit first: box 10 is bit 1 of byte 1. Boxes past the end of the
    // bitmap are no headings.
    const uint8_t* bits = s->boxes ? s->boxes->noAnswer : nullptr;
    if (!bits || n < 1 || (n - 1) / 8 >= projutil::Size(u, bits)) return false;
    return bits[(n - 1) / 8] & (1u << ((n - 1) % 8));
}

} // namespace

// Only text is escaped here. attrs and children go in as they are, so they must be escaped
// already, and children must bring their own indents and line ends.
void XmlPub_Element(QSTNR_IMPORT* ctx, VSTR* out, const char* indent, const char* name,
                    const char* attrs, const char* text, const char* children) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcElement)) return;
    if (!out || !name || !*name) return (void)Fail(u, kSrcElement, MVERR_NULL_ARG);
    const std::string in = indent ? indent : "";
    // The blank is needed because Xml_ReadTag ends an element name only there.
    const std::string a = attrs && *attrs ? std::string(" ") + attrs : "";
    const bool hasText = text && *text, hasChildren = children && *children;
    // Null and empty count the same, so a tile without text still leaves an element such as
    // <InlineText />.
    if (!hasText && !hasChildren) {
        Add(ctx, out, in + "<" + name + a + " />\r\n");
        return;
    }
    Add(ctx, out, in + "<" + name + a + ">\r\n");
    if (hasText) {
        // The text gets lines of its own without an indent; the line breaks around it are trimmed
        // when Xml_FindChild or Xml_ChildText decodes it.
        XmlPub_EscapedText(ctx, out, text);
        Add(ctx, out, "\r\n");
    }
    if (hasChildren) Add(ctx, out, children);
    Add(ctx, out, in + "</" + name + ">\r\n");
    Leave(u, kSrcElement);
}

// Builds the whole line unescaped and escapes it once at the end. The length test for labels
// therefore counts plain characters, and no branch may add escaped text, which would be escaped
// twice.
void XmlPub_ScaleSummary(QSTNR_IMPORT* ctx, const SCALE_RCD* s, VSTR* out) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcSummary)) return;
    if (!s || !out) return (void)Fail(u, kSrcSummary, MVERR_NULL_ARG);
    std::string t = "[" + Pub_PlainText(s->name, kTextMax) + "] = ";
    // Labels go in while each fits within the summary's length.
    auto labels = [&](const LANG_LABEL_SET* set, int count) {
        // listed ends as the number of labels that fit: 7 of 10 closes the list with "; ... and 3
        // more ...". When not even the first fits, the note stands alone without the semicolon.
        int listed = 0;
        for (; listed < count; ++listed) {
            const std::string l = Pub_PlainText(Label(set, listed), kTextMax);
            if (t.size() + l.size() > size_t(kXmlPubSummaryLabels)) break;
            t += (listed ? "; " : "") + l;
        }
        if (listed < count)
            t += std::string(listed ? "; " : "") + "... and " + std::to_string(count - listed) +
                 " more ...";
    };
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
        t += "text answers";
        break;
    case SC_NUMBERS: {
        char num[80] = {};
        // A sample number with thousands and decimals, so that the format shows in the text.
        Scale_FmtNumber(num, 1234.56f, s->numFmt);
        u->Trim(num);
        t += std::string("Numbers like ") + num;
        break;
    }
    case SC_RATING:
        t += "Numeric ratings from " + std::to_string(s->rateMin) + " to " +
             std::to_string(s->rateMax) + ", ";
        // Bit 0 of rankFlags means lowest best for ratings; AddDefinition reads the same bit for
        // <LowBest />.
        t += (s->rankFlags & 1) ? "lowest best" : "highest best";
        break;
    case SC_CHECKBOX: {
        const bool multi = Scale_IsMulti(s);
        t += multi ? "Multi-answer checkboxes" : "Checkboxes";
        // Orders 0 (unordered) and 3 (values set one by one) add no words here.
        const int order = Scale_BoxOrder(s);
        if (order == 1) t += ", last box is best";
        if (order == 2) t += ", first box is best";
        t += ": ";
        labels(LabelsOf(s), s->boxCount);
        break;
    }
    case SC_DATETIME: {
        char sample[160] = {};
        // A part is present when the first entry of its format is not zero. The last branch also
        // takes a format with neither part.
        const bool date = s->dtFmt.date[0], time = s->dtFmt.time[0];
        if (date && time) {
            t += "Date-times like ";
            Scale_FmtDateTimeSample(&s->dtFmt, sample, 0);
        } else if (date) {
            t += "Dates like ";
            Scale_FmtDateSample(&s->dtFmt, sample, 0);
        } else {
            t += "Times like ";
            Scale_FmtTimeSample(&s->dtFmt, sample, 0);
        }
        u->Trim(sample);
        t += sample;
        break;
    }
    case SC_RANK:
        t += "Rankings: ";
        labels(s->rankLabels, Scale_RankCount(s));
        break;
    default:
        break;
    }
    AddEscaped(ctx, out, t);
    Leave(u, kSrcSummary);
}

// Returns the element name so that the caller can write the matching end tag; the names are
// constants and need no freeing. With attrs only the start tag is written and no name, whatever
// the kind.
const char* XmlPub_ScaleStart(QSTNR_IMPORT* ctx, const char* indent, const SCALE_RCD* s,
                              const char* attrs, VSTR* out) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcScale)) return "???";
    if (!s || !out) return Fail(u, kSrcScale, MVERR_NULL_ARG), "???";
    const int kind = Scale_Kind(s);
    const char* name = kind == SC_WRITTEN    ? "Text"
                       : kind == SC_NUMBERS  ? "Numbers"
                       : kind == SC_RATING   ? "Ratings"
                       : kind == SC_CHECKBOX ? "Checkboxes"
                       : kind == SC_DATETIME ? "DateTimes"
                       : kind == SC_RANK     ? "Rankings"
                                             : "???";
    const std::string in = indent ? indent : "";
    if (attrs && *attrs) {
        Add(ctx, out, in + "<" + name + " " + attrs + " >");
        return name;
    }
    Add(ctx, out, in + "<" + name + ">");
    // Numbers and ratings begin with a text, the sample or the range, and Xml_ReadElement refuses
    // text after a child. AddDefinition therefore writes their name after that text.
    if (kind != SC_NUMBERS && kind != SC_RATING) {
        Add(ctx, out, in + "<Name>");
        AddEscaped(ctx, out, Pub_PlainText(s->name, kTextMax));
        Add(ctx, out, "</Name>");
    }
    return name;
}

namespace {

// The <L> list of a label set.
void AddLabels(QSTNR_IMPORT* ctx, VSTR* out, const LANG_LABEL_SET* set, int count) {
    // An empty label still gets its <L></L>, because a label is identified only by its place in
    // the list.
    for (int i = 0; i < count; ++i) {
        Add(ctx, out, "<L>");
        AddEscaped(ctx, out, Pub_PlainText(Label(set, i), kTextMax));
        Add(ctx, out, "</L>");
    }
}

// The flag elements that apply, the first after a new line (d).
void AddFlags(QSTNR_IMPORT* ctx, VSTR* out, const std::string& d, const SCALE_RCD* s) {
    // Gathered first so that the line break in d is written only when some flag applies.
    std::string flags;
    if (Scale_HasNa(s)) flags += "<ExplicitNA />";
    // Rankings take their options from bits of rankFlags, while checkboxes are asked through the
    // Scale functions; the order of the boxes is written for checkboxes only.
    if (Scale_Kind(s) == SC_RANK) {
        if (s->rankFlags & 0x10) flags += "<AllLevels />";
        if (s->rankFlags & 0x08) flags += "<SkipsOk />";
        if (s->rankFlags & 0x04) flags += "<TiesOk />";
    } else {
        if (Scale_IsMulti(s)) flags += "<MultiAns />";
        if (Scale_HasOther(s)) flags += "<Other />";
        switch (Scale_BoxOrder(s)) {
        case 0:
            flags += "<Unordered />";
            break;
        case 1:
            flags += "<LastBest />";
            break;
        case 2:
            flags += "<FirstBest />";
            break;
        default:
            break; // the values are set: SetValues carries them
        }
    }
    if (!flags.empty()) Add(ctx, out, d + flags);
}

// d carries the line break and indent that set the list on its own line. The bars between the
// items pass through escaping unchanged.
void AddList(QSTNR_IMPORT* ctx, VSTR* out, const std::string& d, const char* name,
             const std::string& items) {
    Add(ctx, out, d + "<" + name + ">");
    AddEscaped(ctx, out, items);
    Add(ctx, out, std::string("</") + name + ">");
}

// Boxes and ranks are numbered from 1 here, unlike labels. Three positions with the second unset
// give "1| |3".
void AddSetValues(QSTNR_IMPORT* ctx, VSTR* out, const std::string& d, const SCALE_RCD* s,
                  int count) {
    std::string items;
    for (int n = 1; n <= count; ++n)
        items += (n > 1 ? "|" : "") + Value(Scale_GetBoxValue(s, n));
    AddList(ctx, out, d, "SetValues", items);
}

void AddLegends(QSTNR_IMPORT* ctx, VSTR* out, const std::string& d, const SCALE_RCD* s, int count) {
    const uint8_t* block = Scale_GetLegendBlock(s);
    // No element at all when the scale has no legends, as opposed to a list of empty items.
    if (!block) return;
    const long size = projutil::Size(U(ctx), block);
    std::string items;
    // The two extra positions are the special boxes, so 3 boxes always give 5 items, even when the
    // scale has neither n/a nor Other.
    for (int p = 1; p <= count + 2; ++p)
        items += (p > 1 ? "|" : "") + LegendAt(s, block, size, p, count);
    AddList(ctx, out, d, "Legends", items);
}

// A number limit in the scale's format ("%0.*f", 5 decimals for the
// general format).
std::string Limit(const SCALE_RCD* s, float v) {
    const int decimals = Scale_NumFmtStyle(s->numFmt) == 7 ? 5 : Scale_NumFmtDecimals(s->numFmt);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.*f", decimals, double(v));
    return buf;
}

// The whole definition of a scale after its start tag.
void AddDefinition(QSTNR_IMPORT* ctx, VSTR* out, const std::string& in, const SCALE_RCD* s) {
    MORVELL_UTIL* u = U(ctx);
    // Begins a new line three blanks deeper than the scale's own tags.
    const std::string d = "\r\n" + in + "   ";
    switch (Scale_Kind(s)) {
    case SC_WRITTEN: {
        const int sub = WrittenSubKind(s);
        // Kind 2 is kind 1 with several answers, so it gets both flags.
        if (sub == 1 || sub == 2) Add(ctx, out, "<ShortCountable />");
        if (sub == 2) Add(ctx, out, "<MultiAns />");
        if (s->flags & kScPassword) Add(ctx, out, "<Passwords />");
        // The empty first entry lets the filter number serve as the index; the test below keeps
        // larger numbers out of the array.
        static const char* const kFilters[] = {"", "<EMail />", "<PIN4 />", "<PIN5 />",
                                               "<ZipPostal />"};
        const int f = InputFilter(s);
        if (f >= 1 && f <= 4) Add(ctx, out, kFilters[f]);
        break;
    }
    case SC_NUMBERS: {
        char fmt[80] = {};
        Scale_FmtNumSample(s->numFmt, fmt);
        // The sample has to come before the first child, as ReadElement allows leading text only.
        AddEscaped(ctx, out, fmt);
        Add(ctx, out, "<Name>");
        AddEscaped(ctx, out, Pub_PlainText(s->name, kTextMax));
        Add(ctx, out, "</Name>");
        // Limits are optional, and a missing element stands for no limit.
        if (!Scale_IsNoValue(s->numMin)) Add(ctx, out, "<Min>" + Limit(s, s->numMin) + "</Min>");
        if (!Scale_IsNoValue(s->numMax)) Add(ctx, out, "<Max>" + Limit(s, s->numMax) + "</Max>");
        break;
    }
    case SC_RATING:
        // Leading text again, for example "1 to 5", and so ahead of the name.
        Add(ctx, out, std::to_string(s->rateMin) + " to " + std::to_string(s->rateMax));
        Add(ctx, out, "<Name>");
        AddEscaped(ctx, out, Pub_PlainText(s->name, kTextMax));
        Add(ctx, out, "</Name>");
        // A rating has three end labels. They are written together or, without a list in slot 0,
        // not at all.
        if (Lang_GetLabelList(s->endLabels, 0)) AddLabels(ctx, out, s->endLabels, 3);
        Add(ctx, out, d + ((s->rankFlags & 1) ? "<LowBest />" : "<HighBest />"));
        if (Scale_HasNa(s)) Add(ctx, out, "<ExplicitNA />");
        break;
    case SC_CHECKBOX: {
        AddLabels(ctx, out, LabelsOf(s), s->boxCount);
        AddFlags(ctx, out, d, s);
        // Headings are listed by their box number from 1, for example "1|5"; their labels are
        // already among the <L> elements above.
        std::string headings;
        for (int n = 1; n <= s->boxCount; ++n)
            if (IsHeadingBox(u, s, n))
                headings += (headings.empty() ? "" : "|") + std::to_string(n);
        if (!headings.empty()) AddList(ctx, out, d, "Headings", headings);
        // Order 3 has no flag element, so the list of values is the only sign of it.
        if (Scale_BoxOrder(s) == 3) AddSetValues(ctx, out, d, s, s->boxCount);
        AddLegends(ctx, out, d, s, s->boxCount);
        break;
    }
    case SC_DATETIME: {
        char text[160] = {};
        if (s->dtFmt.date[0]) {
            Scale_FmtDatePattern(&s->dtFmt, text);
            Add(ctx, out, "<D>");
            AddEscaped(ctx, out, text);
            Add(ctx, out, "</D>");
        }
        if (s->dtFmt.time[0]) {
            // Emptied first, because the buffer still holds the date pattern when the format has
            // both parts.
            text[0] = 0;
            Scale_FmtTimePattern(&s->dtFmt, text);
            Add(ctx, out, "<T>");
            AddEscaped(ctx, out, text);
            Add(ctx, out, "</T>");
        }
        for (const DATETIME_ANS* v : {&s->dtMin, &s->dtMax}) {
            if (!Scale_AnsIsSet(v)) continue;
            Scale_FmtDateTimeAns(&s->dtFmt, v, text);
            // The tag is chosen by address and not by content, so equal limits still give one Min
            // and one Max.
            const char* tag = v == &s->dtMin ? "Min" : "Max";
            Add(ctx, out, std::string("<") + tag + ">");
            AddEscaped(ctx, out, text);
            Add(ctx, out, std::string("</") + tag + ">");
        }
        break;
    }
    case SC_RANK: {
        const int ranks = Scale_RankCount(s);
        AddLabels(ctx, out, s->rankLabels, ranks);
        AddFlags(ctx, out, d, s);
        // Ranks have no order to test as boxes do; their values are written whenever the scale has
        // a block of them.
        if (s->rankValues) AddSetValues(ctx, out, d, s, ranks);
        AddLegends(ctx, out, d, s, ranks);
        break;
    }
    default:
        break;
    }
    // Applies to every kind, so it stands after the switch and follows all other children.
    if (s->pattern && *s->pattern) {
        Add(ctx, out, "\r\n" + in + "<Pattern>");
        AddEscaped(ctx, out, s->pattern);
        Add(ctx, out, "</Pattern>\r\n");
    }
}

} // namespace

// Writes one scale as the children of a question or column. Only XMLPUB_FULL gives the definition;
// other choices give the summary inside <Answers>.
void XmlPub_Scale(QSTNR_IMPORT* ctx, int choice, const char* indent, VSTR* out, int scale) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcScale)) return;
    if (!out) return (void)Fail(u, kSrcScale, MVERR_NULL_ARG);
    std::string in = indent ? indent : "";
    if (in.size() > size_t(kIndentMax)) in.clear();
    const SCALE_RCD* s = ScaleOf(scale);
    // A number without a scale, or a scale without a kind, still gives an element, so the question
    // keeps a place for its answers.
    if (!s || Scale_Kind(s) == 0) {
        Add(ctx, out, in + "<Answers>?</Answers>\r\n");
    } else if (choice == XMLPUB_FULL) {
        const char* name = XmlPub_ScaleStart(ctx, in.c_str(), s, nullptr, out);
        AddDefinition(ctx, out, in, s);
        Add(ctx, out, "\r\n" + in + "</" + name + ">\r\n");
    } else {
        Add(ctx, out, in + "<Answers>");
        XmlPub_ScaleSummary(ctx, s, out);
        Add(ctx, out, "</Answers>\r\n");
    }
    Leave(u, kSrcScale);
}

void XmlPub_TextTile(QSTNR_IMPORT* ctx, int pageText, int tile, TILE_REF* ref, VSTR* out) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcTextTile)) return;
    if (!ctx || !ref || !out) return (void)Fail(u, kSrcTextTile, MVERR_NULL_ARG);
    const TILE_GRAPHIC* g = ref->graphic;
    // Only a graphic with the three lowest flag bits clear is text. Others are passed over without
    // an error and leave no trace in the file.
    if (g && (g->flags & 7) != 0) return; // pictures, lines, boxes, answer summaries
    // Page texts carry no automatic number; for body tiles it is put directly before the text and
    // becomes part of it.
    std::string text = pageText ? "" : Pub_AutoNumber(ref, 0, ctx->doc, kNumberMax);
    if (g) text += Pub_PlainText(g->text, kTextMax);
    XmlPub_Element(ctx, out, "", pageText ? "FixedText" : "InlineText", nullptr, text.c_str(),
                   nullptr);
    Add(ctx, out, "\r\n");
    Leave(u, kSrcTextTile);
}

// Goes through the whole list of page graphics for each page, so a text that shows on several
// pages is written under each of them.
void XmlPub_PageTexts(QSTNR_IMPORT* ctx, int page, VSTR* out) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcTextTile)) return;
    if (!ctx || !out) return (void)Fail(u, kSrcTextTile, MVERR_NULL_ARG);
    TILE_LIST* list = ctx->pages;
    for (int n = 1; list && n <= list->count && !projutil::Pending(u); ++n) {
        TILE_REF ref;
        Tile_GetRef(list, &ref, n, nullptr);
        if (!ref.pageGraphic || !IsTileOnPage(ref.pageGraphic->pos.page, page)) continue;
        XmlPub_TextTile(ctx, 1, n, &ref, out);
    }
    Leave(u, kSrcTextTile);
}

void XmlPub_Question(QSTNR_IMPORT* ctx, int choice, int tile, TILE_REF* ref, VSTR* out) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcQuestion)) return;
    if (!ctx || !ref || !out) return (void)Fail(u, kSrcQuestion, MVERR_NULL_ARG);
    // A tile without a store of its own belongs to the project's store.
    QST_STORE* st = ref->store ? ref->store : Qst_ProjectStore();
    const QST_RCD* q = Qst_Get(st, Tile_GetQstNum(ref));
    // A tile whose question cannot be found is an error and ends the walk, so no file is written
    // for it.
    if (!q) return (void)Fail(u, kSrcQuestion, MVERR_DATA);
    const std::string text = Pub_AutoNumber(ref, 0, ctx->doc, kNumberMax) +
                             Pub_PlainText(Lang_GetText(q->text, ctx->language, 1), kTextMax);
    // The children must be complete before XmlPub_Element runs, since it decides between an empty
    // and a full element by looking at them. They are released only after it has copied them.
    VSTR children;
    children.Initialize(0);
    XmlPub_Scale(ctx, choice, "   ", &children, q->scale);
    XmlPub_Element(ctx, out, "", "Question", nullptr, text.c_str(), children.pText);
    Add(ctx, out, "\r\n");
    children.DeAlloc();
    Leave(u, kSrcQuestion);
}

// Uses the row and column cursors kept in ref: each Restart call sets one to its first entry and
// each Next call moves it on. All rows are written before the columns, and each column brings its
// own scale.
void XmlPub_Grid(QSTNR_IMPORT* ctx, int choice, int tile, TILE_REF* ref, VSTR* out) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcGrid)) return;
    if (!ctx || !ref || !out) return (void)Fail(u, kSrcGrid, MVERR_NULL_ARG);
    const GRID_RCD* g = Grid_TileGetGrid(ref);
    if (!g) return (void)Fail(u, kSrcGrid, MVERR_DATA);
    VSTR kids;
    kids.Initialize(0);
    for (bool ok = Grid_TileRestartRows(ref); ok; ok = Grid_TileNextRow(ref, nullptr)) {
        const bool heading = Grid_TileRowIsHeading(ref);
        // Rows that are no heading and have no item are left out, so the rows in the file can be
        // fewer than those of the grid.
        if (!heading && !Grid_TileRowHasItem(ref)) continue;
        // The number 0 stands for the tile itself, as in XmlPub_Question, so rows are counted from
        // 1.
        const std::string row =
            Pub_AutoNumber(ref, Grid_TileCurRow(ref) + 1, ctx->doc, kRowNumberMax) +
            Pub_PlainText(Grid_TileRowLabel(ref, ctx->language, 1), kTextMax);
        Add(ctx, &kids, "   <Row>");
        AddEscaped(ctx, &kids, row);
        Add(ctx, &kids, heading ? "<Heading /></Row>\r\n" : "</Row>\r\n");
    }
    for (bool ok = Grid_TileRestartCols(ref); ok; ok = Grid_TileNextCol(ref, nullptr)) {
        // Columns have no headings; one without an item is simply skipped.
        if (!Grid_TileColHasItem(ref)) continue;
        Add(ctx, &kids, "   <Column>");
        AddEscaped(ctx, &kids, Pub_PlainText(Grid_TileColLabel(ref, ctx->language, 1), kNumberMax));
        Add(ctx, &kids, "\r\n");
        XmlPub_Scale(ctx, choice, "      ", &kids, Grid_TileColScaleNum(ref));
        Add(ctx, &kids, "   </Column>\r\n");
    }
    const std::string name = Pub_PlainText(g->name, kTextMax);
    XmlPub_Element(ctx, out, "", "Grid", nullptr, name.c_str(), kids.pText);
    Add(ctx, out, "\r\n");
    kids.DeAlloc();
    Leave(u, kSrcGrid);
}

// Calls tile for each tile in body order, or in selection order with selectedOnly, and pageTexts
// after each page it opens. Both callbacks write to the same text as this function, so their
// output falls between the page tags.
void XmlPub_WalkBody(QSTNR_IMPORT* ctx, TILE_LIST* body, int selectedOnly, bool byPages,
                     VSTR* out, const std::function<void(int page)>& pageTexts,
                     const std::function<void(int n, TILE_REF* ref)>& tile) {
    MORVELL_UTIL* u = U(ctx);
    QST_STORE* st = Qst_ProjectStore();
    int openPage = 0, cursor = 0;
    for (int i = 1; body && !projutil::Pending(u); ++i) {
        // The cursor holds the place in the selection between the calls, while i counts for the
        // whole body. A number below 1 means that no selected tile is left.
        const int n = selectedOnly ? Tile_NextSel(body, &cursor, 1) : i;
        if (n < 1 || n > body->count) break;
        TILE_REF ref;
        Tile_GetRef(body, &ref, n, st);
        TILE_POS pos;
        Tile_GetPos(&ref, &pos);
        // Compared only with the tile before, so tiles on pages 1, 1, 2, 1 give three Page
        // elements, and page 1 gets its texts twice. Tiles with page 0 stand outside any Page.
        if (byPages && pos.page != openPage) {
            if (openPage) Add(ctx, out, "\r\n</Page>\r\n");
            openPage = pos.page;
            if (openPage) {
                Add(ctx, out, "<Page>" + std::to_string(openPage) + "\r\n");
                pageTexts(openPage);
            }
        }
        tile(n, &ref);
    }
    // The loop closes a page only when the next one begins, so the last one is closed here.
    if (byPages && openPage) Add(ctx, out, "\r\n</Page>\r\n");
}

int XmlPub_Publish(QSTNR_IMPORT* ctx, DOCUMENT* doc, int selectedOnly, int byPages, int choice,
                   const char* path, char* message, int size) {
    MORVELL_UTIL* u = U(ctx);
    if (Refuse(u, kSrcPublish)) return 0;
    if (!ctx || !doc || !doc->body) return Fail(u, kSrcPublish, MVERR_NULL_OBJECT), 0;
    if (choice < XMLPUB_DESCRIPTIONS || choice > XMLPUB_TRANSLATION)
        return Fail(u, kSrcPublish, MVERR_RANGE), 0;
    if (message && size > 0) message[0] = 0;
    // Set before any tile is written: the writers number tiles through ctx->doc, XmlPub_PageTexts
    // reads ctx->pages, and question and grid texts follow ctx->language.
    ctx->doc = doc;
    ctx->body = doc->body;
    ctx->pages = doc->pageGraphics;
    ctx->language = 0;
    ctx->translation = 0;
    TILE_LIST* body = doc->body;
    int cursor = 0;
    // Only asks whether anything is selected; the walk starts over with a cursor of its own. An
    // empty selection is told through message and sets no error.
    if (selectedOnly && !Tile_NextSel(body, &cursor, 1)) {
        if (message && size > 0)
            std::snprintf(message, size_t(size), "%s", "No tiles were selected to be published");
        return 0;
    }
    // The translation form has its own root and attributes, always by pages.
    if (choice == XMLPUB_TRANSLATION) return XmlTr_Publish(ctx, doc, selectedOnly, path);
    VSTR text;
    text.Initialize(0);
    Add(ctx, &text, kDeclaration);
    Add(ctx, &text, std::string("<") + kRoot + ">\r\n\r\n");
    QST_STORE* st = Qst_ProjectStore();
    XmlPub_WalkBody(
        ctx, body, selectedOnly, byPages != 0, &text,
        [&](int page) { XmlPub_PageTexts(ctx, page, &text); },
        [&](int n, TILE_REF* ref) {
            const int kind = Tile_GetKind(ref);
            // Graphics are recognised by their record before the kind is looked at. A tile that is
            // neither graphic, grid nor question writes nothing.
            if (ref->graphic)
                XmlPub_TextTile(ctx, 0, n, ref, &text);
            else if (kind == TILE_KIND_GRID)
                XmlPub_Grid(ctx, choice, n, ref, &text);
            else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES)
                XmlPub_Question(ctx, choice, n, ref, &text);
        });
    // Lists every scale of the project, also with selectedOnly, so it can include scales that no
    // published tile uses. Scale n is record n - 1.
    if (choice == XMLPUB_SAMPLES) {
        Add(ctx, &text, "\r\n\r\n<SampleAnswers>\r\n");
        const SCALE_LIST* scales = st ? st->scales : nullptr;
        for (int n = 1; scales && n <= scales->count && !projutil::Pending(u); ++n) {
            Add(ctx, &text, "<Answers>");
            XmlPub_ScaleSummary(ctx, &scales->recs[n - 1], &text);
            Add(ctx, &text, "</Answers>\r\n");
        }
        Add(ctx, &text, "</SampleAnswers>\r\n\r\n");
    }
    Add(ctx, &text, std::string("</") + kRoot + ">\r\n");
    // After an error the text may be incomplete, so the file is left unwritten. Without a path the
    // text is built, which still brings out errors, and then dropped.
    int result = 0;
    if (!projutil::Pending(u) && path)
        result = Pub_WriteTextFile(path, text.pText, size_t(text.nLength));
    text.DeAlloc();
    Leave(u, kSrcPublish);
    return result;
}
