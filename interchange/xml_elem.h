// The reader and escaper of the questionnaire and translation XML files.
//
// The reader works on a whole file held in memory as one zero-terminated
// text (Windows-1252) and keeps no state between calls. It knows no document
// type: it finds tags by their angle brackets, an element's end by searching
// for its end tag, and children by searching for their names. The documents
// the program accepts are exactly those these operations read, which is
// narrower than XML in some points (no blank right after "<" or between "/"
// and ">", no comments, no character references) and wider in others.
//
// An element name or attribute text longer than kXmlNameMax characters makes
// the element unusable: it is never copied past its buffer. Positions are
// pointers into the text; a position "after" an element is null when the
// element ends the text. Strings the operations hand out are sized heap
// blocks of the utility object that the caller frees (Xml_FreeElement and
// Xml_FreeList free what they name).
//
// Escaping: & < > ' and the double quote are written as the entities
// "&amp;" "&lt;" "&gt;" "&apos;" "&quot;"; on reading the five are
// recognised without regard to case and every other ampersand is kept.
//
// Every operation does nothing while an error is pending. Errors report
// under module 0x69: Xml_ReadTag 0x69A5, Xml_SplitContent 0x69A6,
// Xml_ReadElement 0x697F, Xml_FindChild 0x6999, Xml_ChildText 0x6995,
// Xml_AttrValues 0x699B, Xml_SplitList 0x6989, Xml_Unescape 0x697E,
// Xml_Escape 0x697C, XmlPub_EscapedText 0x699C; 0xD001/0xD002 a missing
// argument, 0xD005 a bad value, 0xD006 an escaped text past its limit. A
// result of 0 ("not usable") is no error: the caller words it with
// Xml_ErrorExcerpt.
#pragma once

#include <cstdint>

struct QSTNR_IMPORT;
struct VSTR;

constexpr int kXmlNameMax = 100;     // element name and attribute text
constexpr int kXmlExcerptMax = 5000; // message with its excerpt

// What a tag read gives.
struct XML_TAG {
    char name[kXmlNameMax + 1];  // empty at the end of the elements
    char attrs[kXmlNameMax + 1]; // everything after the first blank up to ">" or "/>"
    const char* content;         // just after the start tag; null for an empty element
    const char* endTag;          // the "</" of the end tag; null for an empty element
    const char* after;           // just after the element; null at the end of the text
    int32_t length;              // characters from the position read to just after the element
};

// What an element read gives.
struct XML_ELEMENT {
    char name[kXmlNameMax + 1];
    char attrs[kXmlNameMax + 1];
    char* text;        // the leading text, only when it holds more than blanks, tabs, CR, LF
    char* children;    // the child elements' raw texts one after the other; null when none
    const char* after; // as in XML_TAG
};

// The element at pos: 1, or 0 when the text there is no usable element. The
// character at pos itself is never looked at, so a tag may follow one other
// character. Without a further "<" or ">" the result is 1 with an empty name
// (the end of the elements).
int Xml_ReadTag(QSTNR_IMPORT* ctx, const char* pos, XML_TAG* tag);
// The text of content up to its first "<" (*text, only when it holds more
// than white space) and the position of that "<" (*firstChild, null when
// none); 1 for a non-empty content.
int Xml_SplitContent(QSTNR_IMPORT* ctx, const char* content, char** text, const char** firstChild);
// Reads the element at pos with its leading text and children: 1, or 0 when
// unusable (a tag that does not read, or text after a child). The element's
// strings are freed by Xml_FreeElement, also after a result of 0.
int Xml_ReadElement(QSTNR_IMPORT* ctx, const char* pos, XML_ELEMENT* e);
void Xml_FreeElement(QSTNR_IMPORT* ctx, XML_ELEMENT* e);

// The first element in text whose tag begins with "<" and name (name cut to
// 299 characters, compared without regard to case: "L" also finds
// "<LowBest"). 1 found, 2 no such child, 0 unusable; attrs (kXmlNameMax + 1)
// gets its attribute text, textOut (textLimit + 1) its decoded and trimmed
// leading text, childrenOut (childrenLimit + 1) its children cut to the
// limit, *after (optional) the position after it. An empty name or a limit
// below 1 is 0xD005.
int Xml_FindChild(QSTNR_IMPORT* ctx, const char* text, const char* name, char* attrs, char* textOut,
                  int textLimit, char* childrenOut, int childrenLimit, const char** after);
// As Xml_FindChild for a child that must have no children (0 when it has);
// 2 also for a null or empty text.
int Xml_ChildText(QSTNR_IMPORT* ctx, const char* text, const char* name, char* attrs, char* textOut,
                  int textLimit, const char** after);

// The values of an attribute text (1 to 1000 characters): the text between
// its first two double quotes split as a list. No list (and 0) when there is
// no quoted value.
int Xml_AttrValues(QSTNR_IMPORT* ctx, const char* attrs, char*** list, int* count);
// The items of a list text separated by "|", each decoded and trimmed of
// blanks, tabs, CR and LF (an empty item is an empty string). *list is a
// heap block of *count string pointers; an empty or null text gives no list
// and 0. Answers *count.
int Xml_SplitList(QSTNR_IMPORT* ctx, const char* text, char*** list, int* count);
// Frees every string of the list and the list, and clears the holder.
void Xml_FreeList(QSTNR_IMPORT* ctx, char*** list);
// Item i of a list (null outside it). A heap block is only 4-byte aligned,
// so its pointers are read through this, never by indexing.
const char* Xml_ListItem(char** list, int i);

// Decodes the five entities of text into out (limit + 1 characters; limit 0
// for none), trimming blanks, tabs, CR and LF at both ends when trim is set.
// out may be text itself. 1 when the text was cut at the limit, else 0.
int Xml_Unescape(QSTNR_IMPORT* ctx, const char* text, char* out, int limit, int trim);
// Escapes text into out (limit + 1 characters); 0xD006 when the escaped text
// would pass the limit (out is then not usable), 0xD005 when out is text.
// Answers out.
char* Xml_Escape(QSTNR_IMPORT* ctx, const char* text, char* out, int limit);
// Appends text escaped to out, whatever its length.
void XmlPub_EscapedText(QSTNR_IMPORT* ctx, VSTR* out, const char* text);

// Writes message, CR LF and an excerpt of fileText around pos into out
// (kXmlExcerptMax + 1 characters): "..." up to 8 characters before pos, the
// character at pos, then count + 1 characters after it, "..."; each run of
// blanks, tabs, CR and LF is quoted as one blank and counts as one
// character. Nothing is written when pos is missing or outside fileText, or
// count is below 1.
void Xml_ErrorExcerpt(const char* fileText, const char* pos, const char* message, int count,
                      char* out);

// A file text declared as UTF-8 (a byte-order mark, or encoding="UTF-8" in
// its XML declaration) converted in place to Windows-1252; characters the
// code page lacks become "?". Other texts are left as they are. 1 when the
// text was converted.
int Xml_FileTextToAnsi(char* text);
