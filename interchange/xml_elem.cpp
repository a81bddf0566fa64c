/*
 * Cuts single elements out of an XML text in memory and converts text to and from its escaped
 * form. Xml_ReadTag finds the bounds of one element; Xml_ReadElement walks its content and joins
 * the raw texts of the children into one block. Callers search that block with Xml_FindChild or
 * Xml_ChildText, so nesting is unpacked one level per call instead of into a tree. Text stays
 * escaped until a value is handed out, since decoding it earlier would turn an escaped "<" into a
 * tag.
 */
#include "interchange/xml_elem.h"

#include <cstring>
#include <string>

#include "interchange/qstnr_import.h"
#include "platform/base/cp1252.h"
#include "project/projutil.h"
#include "util/arrays.h"

using projutil::Fail;
using projutil::Leave;
using projutil::Refuse;

namespace {

enum : uint16_t {
    kSrcEscape = 0x697C,
    kSrcUnescape = 0x697E,
    kSrcReadElement = 0x697F,
    kSrcSplitList = 0x6989,
    kSrcChildText = 0x6995,
    kSrcFindChild = 0x6999,
    kSrcAttrValues = 0x699B,
    kSrcEscapedText = 0x699C,
    kSrcReadTag = 0x69A5,
    kSrcSplitContent = 0x69A6,
};

constexpr int kChildNameMax = 299;
constexpr int kAttrTextMax = 1000;
constexpr int kPiece = 1000;           // escaped in pieces of this many characters
// The longest entities, "&apos;" and "&quot;", take 6 characters, so 1000 characters can grow to
// at most 6000.
constexpr int kPieceRoom = 6 * kPiece; // what an escaped piece can grow to
constexpr int kExcerptBack = 8;

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool HasNonWhite(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!IsWhite(s[i])) return true;
    return false;
}

// The text is kept in lower case because EntityAt lowers only the character it reads from the
// input.
struct ENTITY {
    const char* text;
    size_t len;
    char ch;
};
constexpr ENTITY kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'},
};

// The character an entity at p stands for (its length in *len), 0 when p
// starts none of the five.
char EntityAt(const char* p, size_t* len) {
    for (const ENTITY& e : kEntities) {
        size_t k = 0;
        // The test of p[k] stops at the terminator, so an entity broken off by the end of the text
        // is no match.
        while (k < e.len && p[k] && pbase::Cp1252Lower(uint8_t(p[k])) == uint8_t(e.text[k]))
            ++k;
        if (k == e.len) {
            *len = e.len;
            return e.ch;
        }
    }
    return 0;
}

// Null means that the character is written as it is.
const char* EntityFor(char c) {
    for (const ENTITY& e : kEntities)
        if (e.ch == c) return e.text;
    return nullptr;
}

// A heap copy of n characters of s (an empty string is a block too).
char* HeapCopy(MORVELL_UTIL* u, const char* s, size_t n) {
    char* b = projutil::AllocBlk<char>(u, long(n + 1));
    if (!b) return nullptr;
    if (n) std::memcpy(b, s, n);
    b[n] = 0;
    return b;
}

void CopyCut(char* out, const char* s, int limit) {
    size_t n = s ? std::strlen(s) : 0;
    if (n > size_t(limit)) n = size_t(limit);
    if (n) std::memcpy(out, s, n);
    out[n] = 0;
}

// Runs before any early return, because callers pass the element to Xml_FreeElement whatever the
// result and would otherwise free stray pointers.
void ClearElement(XML_ELEMENT* e) {
    e->name[0] = e->attrs[0] = 0;
    e->text = e->children = nullptr;
    e->after = nullptr;
}

// The element at the first case-insensitive "<name" of text: 1 read, 2 none,
// 0 unusable; e is filled (and freed by the caller) on 1 and 0.
int ReadChild(QSTNR_IMPORT* ctx, MORVELL_UTIL* u, const char* text, const char* name,
              XML_ELEMENT* e) {
    ClearElement(e);
    if (!text || !*text) return 2;
    // The needle has no closing bracket and is sought in the whole text, at any depth: looking for
    // "Heading" in "<Row>x<Heading /></Row>" finds the one inside the row.
    std::string needle = "<";
    needle.append(name, std::min(std::strlen(name), size_t(kChildNameMax)));
    const char* at = u->StrStr(text, needle.c_str(), 1);
    if (!at) return 2;
    return Xml_ReadElement(ctx, at, e);
}

} // namespace

// Takes the first "<" and ">" and makes one pass up to that ">", first over white space, then the
// name, then the attributes; after that it looks for the end tag. For <L A="x">hi</L> the name is
// L, the attributes A="x", content points at "hi" and length is 15.
int Xml_ReadTag(QSTNR_IMPORT* ctx, const char* pos, XML_TAG* tag) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcReadTag)) return 0;
    if (!tag) return Fail(u, kSrcReadTag, MVERR_NULL_HOLDER), 0;
    *tag = XML_TAG{};
    if (!pos) return Fail(u, kSrcReadTag, MVERR_NULL_ARG), 0;
    const char* lt = std::strchr(pos, '<');
    const char* gt = std::strchr(pos, '>');
    // The end of the elements is a success with an empty name, so a caller has to test the name or
    // endTag before using content.
    if (!lt || !gt) return 1;
    if (gt < lt) return 0;
    size_t nn = 0, na = 0;
    // The loop starts one past pos, so a "<" at pos itself must be noted here; otherwise only
    // white space may come before it.
    bool inTag = lt == pos, inAttrs = false;
    for (const char* p = pos + 1; p <= gt; ++p) {
        if (!inTag) {
            if (p == lt)
                inTag = true;
            else if (!IsWhite(*p))
                return 0;
            continue;
        }
        if (*p == '/') {
            // A slash is accepted only right before ">" and after a name, inside an attribute
            // value too: A="1/2" makes the element unusable.
            if (p[1] != '>' || nn == 0) return 0;
            // content and endTag keep their null from the reset above, which is how callers
            // recognise an empty element.
            tag->after = p[2] ? p + 2 : nullptr;
            tag->length = int32_t(p + 2 - pos);
            return 1;
        }
        if (*p == '>') {
            if (nn == 0) return 0;
            break;
        }
        // Only a blank ends the name; a tab or line break there becomes part of it. Later blanks
        // belong to the attributes.
        if (!inAttrs && *p == ' ') {
            inAttrs = true;
        } else if (!inAttrs) {
            // Refused rather than cut, since a shortened name would send the search below after
            // the wrong end tag.
            if (nn == size_t(kXmlNameMax)) return 0;
            tag->name[nn++] = *p;
            tag->name[nn] = 0;
        } else {
            if (na == size_t(kXmlNameMax)) return 0;
            tag->attrs[na++] = *p;
            tag->attrs[na] = 0;
        }
    }
    // The bracket is left off so that blanks may stand before it. The first match after the start
    // tag is the end, so an element must not hold another of its own name.
    std::string close = std::string("</") + tag->name;
    const char* end = std::strstr(gt, close.c_str());
    if (!end) return 0;
    const char* q = end + close.size();
    while (*q == ' ')
        ++q;
    if (*q != '>') return 0;
    tag->content = gt + 1;
    tag->endTag = end;
    tag->after = q[1] ? q + 1 : nullptr;
    // Counted from pos, not from "<", so it is the exact size of the element's text only when pos
    // is at its "<".
    tag->length = int32_t(q + 1 - pos);
    return 1;
}

// The text is a copy, still escaped; firstChild points into content. Content of white space alone
// gives 1 with no text, and empty content gives 0 with both holders cleared.
int Xml_SplitContent(QSTNR_IMPORT* ctx, const char* content, char** text, const char** firstChild) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcSplitContent)) return 0;
    if (!text || !firstChild) return Fail(u, kSrcSplitContent, MVERR_NULL_HOLDER), 0;
    *text = nullptr;
    *firstChild = nullptr;
    if (!content || !*content) return 0;
    const char* lt = std::strchr(content, '<');
    const size_t n = lt ? size_t(lt - content) : std::strlen(content);
    *firstChild = lt;
    if (HasNonWhite(content, n)) {
        *text = HeapCopy(u, content, n);
        if (Leave(u, kSrcSplitContent)) return 0;
    }
    return 1;
}

// Content Hi <A>1</A> <B /> gives the text "Hi " and the children <A>1</A><B />: white space
// between children is dropped, and their markup is kept for a later search.
int Xml_ReadElement(QSTNR_IMPORT* ctx, const char* pos, XML_ELEMENT* e) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcReadElement)) return 0;
    if (!e) return Fail(u, kSrcReadElement, MVERR_NULL_HOLDER), 0;
    ClearElement(e);
    XML_TAG tag;
    if (!Xml_ReadTag(ctx, pos, &tag)) return 0;
    std::memcpy(e->name, tag.name, sizeof e->name);
    std::memcpy(e->attrs, tag.attrs, sizeof e->attrs);
    e->after = tag.after;
    // An empty element, or the end of the elements, has nothing to walk; text and children stay
    // null.
    if (!tag.name[0] || !tag.endTag) return Leave(u, kSrcReadElement) ? 0 : 1;
    VSTR kids;
    kids.Initialize(0);
    bool anyChild = false;
    int result = 1;
    for (const char* p = tag.content; p && p < tag.endTag;) {
        char* text = nullptr;
        const char* lt = nullptr;
        // The content is not terminated at the end tag, but the end tag begins with "<", so the
        // leading text can never run past it.
        Xml_SplitContent(ctx, p, &text, &lt);
        if (text) {
            // Text is allowed only before the first child. This block has no owner yet, so it is
            // freed here, while whatever e already holds is left to the caller.
            if (anyChild || e->text) {
                projutil::FreeBlk(u, text);
                result = 0;
                break;
            }
            e->text = text;
        }
        if (!lt || lt >= tag.endTag) break;
        XML_TAG child;
        if (!Xml_ReadTag(ctx, lt, &child)) {
            result = 0;
            break;
        }
        // length limits the copy to this child; without it the rest of the file would be added.
        if (kids.AddStrs(lt, child.length)) Fail(u, kSrcReadElement, MVERR_LIMIT);
        anyChild = true;
        p = child.after;
        if (projutil::Pending(u)) break;
    }
    e->children = kids.GetTxt(1);
    kids.DeAlloc();
    if (Leave(u, kSrcReadElement)) return 0;
    return result;
}

// after points into the source text and is not owned by the element, so it is left alone.
void Xml_FreeElement(QSTNR_IMPORT* ctx, XML_ELEMENT* e) {
    if (!e) return;
    MORVELL_UTIL* u = QImp_Util(ctx);
    e->text = projutil::FreeBlk(u, e->text);
    e->children = projutil::FreeBlk(u, e->children);
}

int Xml_FindChild(QSTNR_IMPORT* ctx, const char* text, const char* name, char* attrs, char* textOut,
                  int textLimit, char* childrenOut, int childrenLimit, const char** after) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcFindChild)) return 0;
    if (!name || !*name || textLimit < 1 || childrenLimit < 1)
        return Fail(u, kSrcFindChild, MVERR_RANGE), 0;
    if (!attrs || !textOut || !childrenOut) return Fail(u, kSrcFindChild, MVERR_NULL_ARG), 0;
    // Cleared first so that results 0 and 2 leave empty strings and not the values of an earlier
    // call.
    attrs[0] = textOut[0] = childrenOut[0] = 0;
    if (after) *after = nullptr;
    XML_ELEMENT e;
    int result = ReadChild(ctx, u, text, name, &e);
    if (result == 1) {
        // Copies the whole array whatever the length of the text, so attrs must really have
        // kXmlNameMax + 1 characters.
        std::memcpy(attrs, e.attrs, sizeof e.attrs);
        Xml_Unescape(ctx, e.text ? e.text : "", textOut, textLimit, 1);
        // The children stay escaped because they will be searched again. The cut can fall inside
        // an element, so childrenLimit must allow for the longest list expected.
        CopyCut(childrenOut, e.children, childrenLimit);
        if (after) *after = e.after;
    }
    Xml_FreeElement(ctx, &e);
    if (Leave(u, kSrcFindChild)) return 0;
    return result;
}

int Xml_ChildText(QSTNR_IMPORT* ctx, const char* text, const char* name, char* attrs, char* textOut,
                  int textLimit, const char** after) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcChildText)) return 0;
    if (!name || !*name || textLimit < 1) return Fail(u, kSrcChildText, MVERR_RANGE), 0;
    if (!attrs || !textOut) return Fail(u, kSrcChildText, MVERR_NULL_ARG), 0;
    attrs[0] = textOut[0] = 0;
    if (after) *after = nullptr;
    XML_ELEMENT e;
    int result = ReadChild(ctx, u, text, name, &e);
    // Tested before anything is copied, so a refused child leaves attrs and textOut empty and
    // *after null.
    if (result == 1 && e.children && *e.children) result = 0;
    if (result == 1) {
        std::memcpy(attrs, e.attrs, sizeof e.attrs);
        Xml_Unescape(ctx, e.text ? e.text : "", textOut, textLimit, 1);
        if (after) *after = e.after;
    }
    Xml_FreeElement(ctx, &e);
    if (Leave(u, kSrcChildText)) return 0;
    return result;
}

// The name before the quotes is not checked and anything after the second quote is ignored:
// Q="12|5|881|3" gives four items. The early returns leave *list untouched, so it must be null or
// an earlier list on entry.
int Xml_AttrValues(QSTNR_IMPORT* ctx, const char* attrs, char*** list, int* count) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcAttrValues)) return 0;
    if (!list || !count) return Fail(u, kSrcAttrValues, MVERR_NULL_HOLDER), 0;
    *count = 0;
    const size_t n = attrs ? std::strlen(attrs) : 0;
    if (n < 1 || n > size_t(kAttrTextMax)) return 0;
    const std::string copy(attrs, n);
    const size_t open = copy.find('"');
    if (open == std::string::npos) return 0;
    const size_t close = copy.find('"', open + 1);
    if (close == std::string::npos) return 0;
    const std::string values = copy.substr(open + 1, close - open - 1);
    Xml_SplitList(ctx, values.c_str(), list, count);
    if (Leave(u, kSrcAttrValues)) return 0;
    return *count;
}

int Xml_SplitList(QSTNR_IMPORT* ctx, const char* text, char*** list, int* count) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcSplitList)) return 0;
    if (!list || !count) return Fail(u, kSrcSplitList, MVERR_NULL_HOLDER), 0;
    *count = 0;
    if (!text || !*text) return 0;
    int bars = 0;
    for (const char* p = text; *p; ++p)
        if (*p == '|') ++bars;
    const int n = bars + 1;
    // Frees the list of an earlier call, so text must not be one of its items.
    Xml_FreeList(ctx, list);
    char** items = projutil::AllocBlk<char*>(u, long(sizeof(char*)) * n);
    if (!items) return Leave(u, kSrcSplitList), 0;
    std::string item;
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        const char* bar = std::strchr(p, '|');
        item.assign(p, bar ? size_t(bar - p) : std::strlen(p));
        // Decoding in place shortens the string but not item.size(). The copy below therefore uses
        // strlen, while the step to the next item uses the raw length.
        Xml_Unescape(ctx, item.c_str(), item.data(), 0, 1);
        char* copy = HeapCopy(u, item.c_str(), std::strlen(item.c_str()));
        std::memcpy(reinterpret_cast<char*>(items) + sizeof(char*) * size_t(i), &copy, sizeof copy);
        if (projutil::Pending(u)) break;
        p = bar ? bar + 1 : p + item.size();
    }
    *list = items;
    if (Leave(u, kSrcSplitList)) {
        // A list is handed out complete or not at all; the items made so far go with it.
        Xml_FreeList(ctx, list);
        *count = 0;
        return 0;
    }
    *count = n;
    return n;
}

void Xml_FreeList(QSTNR_IMPORT* ctx, char*** list) {
    if (!list || !*list) return;
    MORVELL_UTIL* u = QImp_Util(ctx);
    char** items = *list;
    // The number of items is not stored but follows from the block size: 32 bytes with 8-byte
    // pointers are 4 items. The block must therefore never be larger than its pointers.
    const long n = projutil::Size(u, items) / long(sizeof(char*));
    for (long i = 0; i < n; ++i) {
        char* item = const_cast<char*>(Xml_ListItem(items, int(i)));
        projutil::FreeBlk(u, item);
    }
    *list = projutil::FreeBlk(u, items);
}

const char* Xml_ListItem(char** list, int i) {
    if (!list || i < 0) return nullptr;
    MORVELL_UTIL* u = QImp_Util(nullptr);
    if (long(i) >= projutil::Size(u, list) / long(sizeof(char*))) return nullptr;
    char* item;
    std::memcpy(&item, reinterpret_cast<const char*>(list) + sizeof(char*) * size_t(i),
                sizeof item);
    return item;
}

// The limit counts characters written, so an entity counts as one: "a&amp;bc" with limit 3 gives
// "a&b" and the result 1. Each entity is decoded once, so "&amp;lt;" becomes "&lt;" and not "<".
int Xml_Unescape(QSTNR_IMPORT* ctx, const char* text, char* out, int limit, int trim) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcUnescape)) return 0;
    if (!out) return Fail(u, kSrcUnescape, MVERR_NULL_ARG), 0;
    if (limit < 0) return Fail(u, kSrcUnescape, MVERR_RANGE), 0;
    if (!text) text = "";
    const char* p = text;
    if (trim)
        while (IsWhite(*p))
            ++p;
    // Decoding never lengthens the text, so out may be text itself.
    char* o = out;
    int written = 0, cut = 0;
    while (*p) {
        // Tested only while text is left, so a text of exactly limit characters is not reported as
        // cut.
        if (limit && written == limit) {
            cut = 1;
            break;
        }
        size_t len = 0;
        char c = *p == '&' ? EntityAt(p, &len) : 0;
        if (c) {
            *o++ = c;
            p += len;
        } else {
            *o++ = *p++;
        }
        ++written;
    }
    *o = 0;
    if (trim)
        while (o > out && IsWhite(o[-1]))
            *--o = 0;
    return cut;
}

char* Xml_Escape(QSTNR_IMPORT* ctx, const char* text, char* out, int limit) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcEscape)) return out;
    if (!out) return Fail(u, kSrcEscape, MVERR_NULL_ARG), nullptr;
    // Unlike decoding, escaping lengthens the text and would overwrite characters not yet read if
    // both were the same buffer.
    if (out == text || limit < 0) return Fail(u, kSrcEscape, MVERR_RANGE), out;
    int n = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char* entity = EntityFor(*p);
        const int len = entity ? int(std::strlen(entity)) : 1;
        // An entity is written whole or not at all. With limit 6, "a&b" stops at "a&amp;",
        // terminated, with the error set.
        if (n + len > limit) {
            out[n] = 0;
            Fail(u, kSrcEscape, MVERR_LIMIT);
            return out;
        }
        if (entity)
            std::memcpy(out + n, entity, size_t(len));
        else
            out[n] = *p;
        n += len;
    }
    out[n] = 0;
    return out;
}

// Works in pieces so that two fixed buffers serve any length: 2500 characters go as 1000, 1000 and
// 500. Each character is escaped by itself, so a piece may end anywhere.
void XmlPub_EscapedText(QSTNR_IMPORT* ctx, VSTR* out, const char* text) {
    MORVELL_UTIL* u = QImp_Util(ctx);
    if (Refuse(u, kSrcEscapedText)) return;
    if (!out) return (void)Fail(u, kSrcEscapedText, MVERR_NULL_ARG);
    if (!text) return;
    char piece[kPiece + 1];
    char escaped[kPieceRoom + 1];
    for (size_t left = std::strlen(text); left;) {
        const size_t n = left < size_t(kPiece) ? left : size_t(kPiece);
        std::memcpy(piece, text, n);
        piece[n] = 0;
        Xml_Escape(ctx, piece, escaped, kPieceRoom);
        if (projutil::Pending(u)) break;
        if (out->AddStrs(escaped)) {
            Fail(u, kSrcEscapedText, MVERR_LIMIT);
            return;
        }
        text += n;
        left -= n;
    }
    Leave(u, kSrcEscapedText);
}

void Xml_ErrorExcerpt(const char* fileText, const char* pos, const char* message, int count,
                      char* out) {
    if (!out || !fileText || !pos || count < 1) return;
    const size_t len = std::strlen(fileText);
    // Compared as numbers because ordering pointers into different blocks has no defined meaning
    // in C++. The position of the terminator is still accepted.
    const auto at = reinterpret_cast<uintptr_t>(pos);
    const auto start = reinterpret_cast<uintptr_t>(fileText);
    if (at < start || at > start + len) return;
    const char* end = fileText + len;
    std::string s = message ? message : "";
    s += "\r\n...";
    const char* from = pos;
    for (int k = 0; k < kExcerptBack && from > fileText; ++k)
        --from;
    // Quotes the text from p on, a run of white space as one blank; stops
    // after the character at pos when upTo is set, else after n units.
    bool inRun = false;
    auto quote = [&](const char*& p, bool upTo, int n) {
        while (p < end && (upTo ? p <= pos : n > 0)) {
            if (IsWhite(*p)) {
                if (!inRun) {
                    s += ' ';
                    --n;
                }
                inRun = true;
            } else {
                s += *p;
                inRun = false;
                --n;
            }
            ++p;
        }
    };
    // With "abc  def", pos at the "d" and count 1, the first call quotes "abc d" and the second
    // "ef", giving "...abc def...".
    const char* p = from;
    quote(p, true, 0);
    // A run that goes on past the position is the one already quoted.
    while (inRun && p < end && IsWhite(*p))
        ++p;
    // Without this reset, the next separate run of white space could lose its blank.
    inRun = false;
    quote(p, false, count + 1);
    s += "...";
    CopyCut(out, s.c_str(), kXmlExcerptMax);
}

int Xml_FileTextToAnsi(char* text) {
    if (!text) return 0;
    size_t skip = 0;
    bool utf8 = false;
    // The && chain stops at the terminator, so a text shorter than three characters is not read
    // past its end.
    if (uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF) {
        utf8 = true;
        skip = 3;
    }
    const char* decl = text + skip;
    if (!utf8 && MORVELL_UTIL::StrCmpi(std::string(decl, strnlen(decl, 5)).c_str(), "<?xml") == 0) {
        const char* close = std::strstr(decl, "?>");
        // An unclosed declaration is searched for 200 characters at most.
        std::string head(decl, close ? size_t(close - decl) : strnlen(decl, 200));
        for (char& c : head)
            c = char(pbase::Cp1252Lower(uint8_t(c)));
        size_t e = head.find("encoding");
        if (e != std::string::npos) {
            e = head.find_first_of("\"'", e);
            if (e != std::string::npos) {
                const size_t q = head.find_first_of("\"'", e + 1);
                const std::string name =
                    head.substr(e + 1, q == std::string::npos ? std::string::npos : q - e - 1);
                utf8 = name == "utf-8" || name == "utf8";
            }
        }
    }
    if (!utf8) return 0;
    const std::string converted = pbase::Utf8ToCp1252(text + skip);
    // Fits in place because Windows-1252 takes one byte per character and UTF-8 at least one. The
    // mark is dropped but a declaration stays and still says UTF-8, so a text must be converted
    // only once.
    std::memcpy(text, converted.c_str(), converted.size() + 1);
    return 1;
}
