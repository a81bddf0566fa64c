/*
 * Turns style requests into class attributes and later writes the matching rules. A register
 * function passes Check, builds its style text and hands it to Register, which numbers the text or
 * stores it for a page area; padding classes do their own search and growth. WebCss_SpanOpen names
 * a text style on first use and keeps the state of the running conversion in the registry.
 * SheetWriter reads the same tables back, so class prefixes and positions must agree on both
 * sides. WebCss_Begin has to run first, as it sets the document, utility object and name slots
 * that the other calls need, and WebCss_WriteStyleSheet clears them again.
 */
#include "webgen/web_css.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "project/project.h"
#include "project/picture.h"
#include "project/projutil.h"
#include "project/websettings.h"
#include "webgen/web_paths.h"
#include "webgen/webgen_util.h"

using namespace projutil;

namespace {

// Error sources, passed along with each failure so that it can be told which function reported it.
// WebCss_StyleProps has no number of its own and reports under kSrcFontFamily.
enum : uint16_t {
    kSrcBegin = 0xD1B8,
    kSrcSpanOpen = 0xD1B9,
    kSrcStyleSheet = 0xD1BC,
    kSrcBgColor = 0xD1C1,
    kSrcFontFamily = 0xD1C4,
    kSrcBgImage = 0xD1C7,
    kSrcMisc = 0xD1D3,
    kSrcPadBkgnd = 0xD1E1,
};

// 121 bytes give 968 bits. Bit 0 is unused because styles count from 1, so 967 is the highest
// style that can be marked.
constexpr int kCellBits = int(sizeof(WEB_CSS_REG::cellBits)) * 8;

// Names a text style may not take. A style called "wxauto header" would turn into "wxauto-header"
// and change the look of the page header, so it becomes "wxauto-header-1".
const char* const kReserved[] = {
    "wxauto-ans-summ-box", "wxauto-rpt-colhdrcell", "wxauto-rpt-rowcell", "wxauto-activitytable",
    "wxauto-one-pixel",    "wxauto-page-buttons",   "wxauto-logins",      "wxauto-header",
    "wxauto-footer",       "wxauto-input-select",   "wxauto-input-text",  "wxauto-tint-odd",
    "wxauto-tint-even",    "wxauto-progress",       "wxauto-noticeinfo",  "wxauto-noticeerr",
    "wxauto-anserr",       "wxauto-pagenum"};
// In the order of the area kinds, so index kind - 1 fits both this table and WEB_CSS_REG::area.
// Register and SheetWriter::Run both rely on that order.
const char* const kAreaNames[4] = {"wxauto-header", "wxauto-footer", "wxauto-logins",
                                   "wxauto-page-buttons"};

// The list is fetched from the current project at each use and not kept in the registry; null
// without a project or without a style list.
TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// The entry checks of the register functions; 0 when the call may go on.
int Check(WEB_CSS_REG* reg, uint16_t src, char* out, int kind) {
    MORVELL_UTIL* u = WebCssUtil(reg);
    // Emptied before any check can fail, so that a caller who ignores the error still writes a tag
    // without a stray attribute.
    if (out) out[0] = 0;
    if (Refuse(u, src)) return TopErr(u);
    if (!reg) return Fail(u, src, MVERR_NULL_OBJECT);
    // The document is null before WebCss_Begin and again after the style sheet is written, so a
    // registration outside a publish ends here.
    if (!reg->doc || !out) return Fail(u, src, MVERR_NULL_ARG);
    // Register uses kind - 1 as an index into the area tables, so this range check must come
    // before it.
    if (kind < 0 || kind > 4) return Fail(u, src, MVERR_RANGE);
    return 0;
}

// The class number of text in a numbered table, the text added at its end
// when no stored one equals it; 0 when the table could not grow.
int AddNumbered(WEB_CSS_REG* reg, int* count, char** table, const std::string& text) {
    // The table is null while the count is 0; the loop then does not run and the used length comes
    // out as 0.
    const char* p = *table;
    for (int i = 1; i <= *count; ++i) {
        if (text == p) return i;
        p += std::strlen(p) + 1;
    }
    // After the loop p stands just past the last terminator, which gives the used length. With "a"
    // and "bc" stored, 2 + 3 = 5 bytes are used, and adding "d" asks for 5 + 1 + 1 = 7.
    const long used = long(p - *table);
    char* grown = ReSizeBlk(reg->util, *table, used + long(text.size()) + 1);
    // The new block is stored before the error check, since the old pointer may no longer be valid
    // once the resize has succeeded. The count stays as it was on failure, so the stored classes
    // keep their numbers.
    if (grown) *table = grown;
    if (!grown || Pending(reg->util)) return 0;
    std::memcpy(grown + used, text.c_str(), text.size() + 1);
    // The count goes up only after the text is in place; its new value is the 1-based class
    // number.
    return ++*count;
}

// Puts ` class="name"` (or, with n above 0, ` class="name-n"`) into out as
// the attribute buffer takes it; by hand, as this runs for most cells.
void ClassAttr(char* out, const char* name, int n) {
    // 24 bytes beyond the attribute size cover the 8 opening characters, the hyphen, up to 10
    // digits and the closing quote around a name cut to 48.
    char text[WEBCSS_ATTR_SIZE + 24];
    const size_t k = std::min(std::strlen(name), size_t(WEBCSS_ATTR_SIZE));
    char* p = text;
    std::memcpy(p, " class=\"", 8);
    p += 8;
    std::memcpy(p, name, k);
    p += k;
    if (n > 0) {
        *p++ = '-';
        p = std::to_chars(p, text + sizeof text, n).ptr;
    }
    *p++ = '"';
    // The caller's buffer holds WEBCSS_ATTR_SIZE bytes, so at most 47 characters are copied and
    // the last byte is left for the zero.
    const size_t len = std::min(size_t(p - text), size_t(WEBCSS_ATTR_SIZE - 1));
    std::memcpy(out, text, len);
    out[len] = '\0';
}

// Registers a style text in table (of class prefix) or as an area's text.
int Register(WEB_CSS_REG* reg, uint16_t src, int* count, char** table, const char* prefix,
             const std::string& text, int kind, char* out) {
    // Only numbered classes are compared and shared. An area has a single text, which ShoStrCpy
    // replaces, and its class name carries no number.
    if (kind == WEBCSS_NUMBERED) {
        int n = AddNumbered(reg, count, table, text);
        if (!n) return Leave(reg->util, src);
        ClassAttr(out, prefix, n);
        return 0;
    }
    reg->util->ShoStrCpy(&reg->area[kind - 1], text.c_str());
    if (Pending(reg->util)) return Leave(reg->util, src);
    ClassAttr(out, kAreaNames[kind - 1], 0);
    return 0;
}

// The extra text becomes part of the stored style text, so the same colour with different extras
// gives different classes.
std::string WithExtra(std::string text, const char* extra) {
    if (extra && *extra) text += std::string(" ") + extra;
    return text;
}

// A file name as an unquoted url() may hold it.
std::string UrlName(const char* stored) {
    // Everything up to the last slash or backslash is dropped, so the sheet names the picture
    // without a folder. "pics\my logo(1).png" ends up as "my%20logo%281%29.png".
    const char* name = stored;
    for (const char* s = stored; *s; ++s)
        if (*s == '/' || *s == '\\') name = s + 1;
    std::string out;
    for (const char* s = name; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        // The percent sign is escaped too; otherwise a name that already holds something like
        // "%20" would be decoded to a different file name. Bytes from 128 up pass unchanged.
        if (c <= 32 || c == 127 || std::strchr("\"'()\\%", c)) {
            char e[4];
            std::snprintf(e, sizeof e, "%%%02X", c);
            out += e;
        } else {
            out += char(c);
        }
    }
    return out;
}

// The number is checked against the slots made by WebCss_Begin and against the present list, as
// the list is read afresh and may have a different length by now. A result other than null also
// means that the style has a slot.
const TXSTY_RCD* StyleOf(const WEB_CSS_REG* reg, int n) {
    TXSTY_LIST* list = Styles();
    if (!reg || !reg->slots || n < 1 || n > reg->slotCount || !list || n > list->count)
        return nullptr;
    return TxSty_GetRcd(list, n);
}

// Slots without a name yet hold an empty text, which cannot equal a candidate because
// MakeClassName never offers an empty one. Names therefore depend on the order of first use: the
// style used first gets the plain name.
bool NameTaken(const WEB_CSS_REG* reg, int n, const std::string& candidate) {
    for (const char* r : kReserved)
        if (MORVELL_UTIL::StrCmpi(r, candidate.c_str()) == 0) return true;
    for (int m = 1; m <= reg->slotCount; ++m)
        if (m != n &&
            MORVELL_UTIL::StrCmpi(reg->slots + WEBCSS_SLOT_SIZE * (m - 1), candidate.c_str()) == 0)
            return true;
    return false;
}

void MakeClassName(WEB_CSS_REG* reg, int n, const TXSTY_RCD* style) {
    // A style named "Main Title (2)" gives "main-title-2": blanks become hyphens and the
    // parentheses are dropped. If another style already holds that name, this one becomes
    // "main-title-2-1".
    std::string base;
    for (const char* s = style->name; s && *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if ((c >= '0' && c <= '9') || c == '-')
            base += char(c);
        else if (c == ' ' || c < 32 || c >= 128)
            base += '-';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            base += char(c | 0x20);
    }
    if (base.empty()) base = "style";
    // Room for a suffix of up to 4 characters in the slot.
    if (base.size() > 25) base.resize(25);
    // The suffix is always added to the base and not to the last candidate, so the third style of
    // one name gets "-2" and not "-1-2".
    std::string candidate = base;
    for (int k = 1; NameTaken(reg, n, candidate); ++k)
        candidate = base + "-" + std::to_string(k);
    std::snprintf(reg->slots + WEBCSS_SLOT_SIZE * (n - 1), WEBCSS_SLOT_SIZE, "%s",
                  candidate.c_str());
}

// The class name as a selector: a leading digit (alone or after "-") is
// escaped, as a selector cannot start with one.
std::string Selector(const char* name) {
    std::string s = name;
    // A hyphen followed by a digit is not a valid start either, so the digit after a leading
    // hyphen is the one to escape. A lone hyphen has no digit and is handled below.
    size_t at = s.size() > 1 && s[0] == '-' ? 1 : 0;
    // Written as a hexadecimal escape of the digit: "2nd" becomes "\32 nd". The blank ends the
    // escape; without it a following letter from a to f would be read as part of the code.
    if (at < s.size() && s[at] >= '0' && s[at] <= '9')
        s.replace(at, 1, std::string("\\3") + s[at] + " ");
    else if (s == "-")
        s = "\\-";
    return s;
}

// Appends to out, and leaves the property name there when the face list fails, so callers drop the
// text on false.
bool FontFamily(WEB_CSS_REG* reg, const TXSTY_RCD* style, std::string* out) {
    *out += "font-family: ";
    if (!WebFaceList(reg->doc, style->face, style->size > 260, true, out)) return false;
    *out += "; ";
    return true;
}

// Builds the declarations shared by the activity-cell classes, the named classes and
// WebCss_StyleProps, so a change here shows in all three.
bool StyleProps(WEB_CSS_REG* reg, const TXSTY_RCD* style, std::string* out) {
    if (!FontFamily(reg, style, out)) return false;
    char part[64];
    std::snprintf(part, sizeof part, " font-size: %dpx;", WebPixels(style->size));
    *out += part;
    // Colour 0, which is black, writes no property, so such text takes the colour of the element
    // around it.
    if (style->colour) *out += std::string(" color: ") + Web_ColorHex(style->colour) + ";";
    if (style->flags & TXSTY_BOLD) *out += " font-weight: bold;";
    if (style->flags & TXSTY_ITALIC) *out += " font-style: italic;";
    if (style->flags & TXSTY_UNDERLINE) *out += " text-decoration: underline;";
    return true;
}

// Frees through the utility object still held in the registry, so this must run before a new one
// is put in. The object itself is kept, so errors can still be reported on an emptied registry.
void Empty(WEB_CSS_REG* reg) {
    MORVELL_UTIL* u = reg->util;
    if (u) {
        u->ShoFree(&reg->slots);
        for (char*& a : reg->area)
            u->ShoFree(&a);
        u->ShoFree(&reg->bgColors);
        u->ShoFree(&reg->bgImages);
        u->ShoFree(&reg->misc);
        u->ShoFree(&reg->pads);
        u->ShoFree(&reg->padColours);
    }
    std::memset(reg, 0, sizeof *reg);
    reg->util = u;
}

// The style sheet in its order; false at the first failed write (rc).
struct SheetWriter {
    WEB_CSS_REG* reg;
    WEB_OUT* out;
    int rc = 0;

    // Keeps the write result in rc and gives true for 0, so calls can be chained with || and stop
    // at the first failure.
    bool Put(const char* text) { return !(rc = WebOut_Write(out, text)); }
    // Style texts must go in as arguments and never as the format, since picture names in them can
    // contain percent signs such as "%20".
    template <class... A> bool Printf(const char* format, A... args) {
        return !(rc = WebOut_Printf(out, format, args...));
    }

    bool Run() {
        // Without web settings the notice colours fall back to 0 and the side margin to its
        // minimum of 8 pixels.
        const WEB_SETTINGS* w = reg->doc->qstnr ? reg->doc->qstnr->web : nullptr;
        const TXSTY_LIST* list = Styles();
        // The smaller of the two counts, so that neither the slots nor the style list is read past
        // its end if they differ.
        const int styles = list ? std::min<int>(list->count, reg->slotCount) : 0;
        if (!Put("/* Establish basic styles used outside survey -- edit as desired */\r\n") ||
            !Printf("/* Published_UTC=%s */\r\n\r\n", Web_PublishStamp) ||
            !Put("h1    { font-family: Times New Roman,serif; font-size: 24pt; font-weight: bold; "
                 "font-style:italic }\r\n") ||
            !Put("h2    { font-family: Verdana,Arial,Helvetica,sans-serif; font-size: 20px; "
                 "font-weight: bold }\r\n") ||
            !Put("body, li, td, th, p { font-family: Verdana,Arial,Helvetica,sans-serif; "
                 "font-size: 15px }\r\n\r\n") ||
            !Put("a     { color:#0000FF; text-decoration:underline; font-style: normal; }\r\n") ||
            !Put("a:visited  { color:#7F007F; text-decoration:underline; font-style: normal; "
                 "}\r\n\r\n") ||
            !Put("/* Styles below built into scripts -- do not delete or change names -- ok to "
                 "edit appearance */\r\n\r\n") ||
            !Put(".wxauto-input-text { font-family: Verdana,Arial,Helvetica,sans-serif; "
                 "font-size: 14px; }\r\n") ||
            !Put(".wxauto-ans-summ-box { font-family: Verdana,Arial,Helvetica,sans-serif; "
                 "font-size: 14px; border: 1px solid #000000; padding: 3px; }\r\n") ||
            !Put(".wxauto-input-select { font-family: Verdana,Arial,Helvetica,sans-serif; "
                 "font-size: 13px; }\r\n") ||
            !Put(".wxauto-scale-space { font-family: sans-serif; font-size: 5px }\r\n") ||
            !Put(".wxauto-rpt-colhdrcell { vertical-align: top; padding-right: 4px; "
                 "padding-left: 4px; padding-top: 0px; padding-bottom: 4px; }\r\n") ||
            !Put(".wxauto-rpt-rowcell { vertical-align: bottom; padding-right: 4px; "
                 "padding-left: 4px; padding-top: 2px; padding-bottom: 0px; }\r\n") ||
            !Put(".wxauto-activitytable { border: 2px solid #999999; margin: 3px; padding: 0px; "
                 "border-collapse: collapse; border-spacing: 0px; }\r\n") ||
            !Put(".wxauto-zq-footer { text-align: center; color:#606060; font-family: "
                 "Verdana,Arial,Helvetica,sans-serif; font-size: 10px; font-weight: normal; "
                 "}\r\n") ||
            !Put(".wxauto-zq-footer a { color:#606060; }\r\n"))
            return false;
        for (int n = 1; n <= styles; ++n) {
            if (!(reg->cellBits[n / 8] & (1u << (n % 8)))) continue;
            std::string props;
            // A failure here leaves rc at 0, as nothing was written; WebCss_WriteStyleSheet then
            // takes the error from the utility object.
            if (!StyleProps(reg, TxSty_GetRcd(list, n), &props)) return false;
            if (!Printf(".wxauto-activitycell-%d { %s border: 1px solid #999999; }\r\n", n,
                        props.c_str()))
                return false;
        }
        const int margin = std::max<int>(w ? w->sideSpace : 0, 8);
        const char* pads = "padding-left: 8px; padding-top: 4px; padding-bottom: 4px; ";
        if (!Printf(".wxauto-noticeinfo { text-align: center; font-style: italic; color: %s; "
                    "}\r\n",
                    Web_ColorHex(w ? w->infoColour : 0)))
            return false;
        // Copied because Web_ColorHex returns a shared buffer; the text has to last through
        // several lines.
        std::string err = Web_ColorHex(w ? w->errorColour : 0);
        if (!Printf(".wxauto-noticeerr { text-align: center; font-style: italic; font-weight: "
                    "bold; color: %s; }\r\n",
                    err.c_str()) ||
            !Printf(".wxauto-anserr { font-weight: bold; color: %s; }\r\n", err.c_str()) ||
            !Printf(".wxauto-pagenum { color: #808080; font-size: 9px; padding-right: %dpx; "
                    "%s}\r\n",
                    margin, pads) ||
            !Printf(".wxauto-progress { font-family: Verdana,Arial,Helvetica,sans-serif; "
                    "font-size: 13px; padding-right: %dpx; %s}\r\n",
                    margin, pads) ||
            !Put(".wxauto-one-pixel { font-size: 1px }\r\n"))
            return false;
        for (int a = 0; a < 4; ++a)
            if (reg->area[a] && !Printf(".%s { %s }\r\n", kAreaNames[a], reg->area[a]))
                return false;
        if (reg->bgColorCount || reg->bgImageCount || reg->padCount || reg->miscCount) {
            if (!Put("/* Styles below are for background colors or images used in survey -- "
                     "edit as desired */\r\n\r\n") ||
                !Table("bgcolor", reg->bgColorCount, reg->bgColors) ||
                !Table("bgimage", reg->bgImageCount, reg->bgImages) || !PadLines() ||
                !Table("misc", reg->miscCount, reg->misc) || !Put("\r\n"))
                return false;
        }
        if (!Put("/* Styles below match the ones you named in Zentriq -- edit as desired */\r\n"))
            return false;
        for (int n = 1, named = 0; n <= styles; ++n) {
            const char* name = reg->slots + WEBCSS_SLOT_SIZE * (n - 1);
            // An empty slot means that no text used this style during the publish, so it gets no
            // rule.
            if (!*name) continue;
            std::string props;
            if (!StyleProps(reg, TxSty_GetRcd(list, n), &props)) return false;
            // A blank line goes before the first, fifth, ninth and so on of the rules written,
            // which groups them in fours. Skipped styles do not count.
            if (!Printf("%s.%s { %s}\r\n", named++ % 4 == 0 ? "\r\n" : "", Selector(name).c_str(),
                        props.c_str()))
                return false;
        }
        return true;
    }

    // The prefix has to be the one the register function passes to Register, and i has to run in
    // storage order, or the rules would not meet the attributes already written into pages.
    bool Table(const char* prefix, int count, const char* p) {
        for (int i = 1; i <= count; ++i, p += std::strlen(p) + 1)
            if (!Printf(".%s-%d { %s }\r\n", prefix, i, p)) return false;
        return true;
    }

    bool PadLines() {
        for (int i = 1; i <= reg->padCount; ++i) {
            const int16_t* v = reg->pads + 4 * (i - 1);
            const char* colour = reg->padColours + 8 * (i - 1);
            // The colour text is either "#RRGGBB" or blanks, so its first character tells whether
            // there is a background.
            std::string bg = colour[0] == '#' ? std::string(" background-color: ") + colour + ";"
                                              : std::string(" ");
            // Left and right are written only as a pair, and so are top and bottom. Paddings of
            // 10, 10, -1, -1 give the two side paddings and leave the vertical ones to other
            // rules.
            bool sides = v[0] >= 0 && v[1] >= 0, ends = v[2] >= 0 && v[3] >= 0;
            bool ok;
            if (sides && ends)
                ok = Printf(".pad-bkgnd-%d { padding-left: %dpx; padding-right: %dpx; "
                            "padding-top: %dpx; padding-bottom: %dpx;%s}\r\n",
                            i, v[0], v[1], v[2], v[3], bg.c_str());
            else if (sides)
                ok = Printf(".pad-bkgnd-%d { padding-left: %dpx; padding-right: %dpx;%s}\r\n", i,
                            v[0], v[1], bg.c_str());
            else if (ends)
                ok = Printf(".pad-bkgnd-%d { padding-top: %dpx; padding-bottom: %dpx;%s}\r\n", i,
                            v[2], v[3], bg.c_str());
            else
                ok = Printf(".pad-bkgnd-%d {%s}\r\n", i, bg.c_str());
            if (!ok) return false;
        }
        return true;
    }
};

} // namespace

WEB_CSS_REG* WebCss_Reg() {
    static WEB_CSS_REG reg{};
    return &reg;
}

int WebCss_Begin(WEB_CSS_REG* reg, DOCUMENT* doc) {
    MORVELL_UTIL* u = WebCssUtil(reg);
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!reg) return Fail(u, kSrcBegin, MVERR_NULL_OBJECT);
    if (!doc) return Fail(u, kSrcBegin, MVERR_NULL_ARG);
    // Frees what an unfinished publish left behind, using the old utility object, before the one
    // of the new document takes its place.
    Empty(reg);
    reg->util = WebDocUtil(doc);
    reg->doc = doc;
    const TXSTY_LIST* list = Styles();
    const int n = list ? list->count : 0;
    if (n > 0) {
        reg->slots = AllocBlk<char>(reg->util, long(WEBCSS_SLOT_SIZE) * n);
        // The count is set only when the block was obtained. With a count of 0, StyleOf and
        // WebCss_StyleSlot turn down every style number.
        if (reg->slots) reg->slotCount = n;
    }
    return Leave(reg->util, kSrcBegin);
}

int WebCss_BgColorClass(WEB_CSS_REG* reg, uint32_t colour, const char* extra, int kind, char* out) {
    if (int rc = Check(reg, kSrcBgColor, out, kind)) return rc;
    // Web_ColorHex's buffer is copied into the string at once, so a later colour call cannot alter
    // the text.
    std::string text =
        WithExtra(std::string("background-color: ") + Web_ColorHex(colour) + ";", extra);
    return Register(reg, kSrcBgColor, &reg->bgColorCount, &reg->bgColors, "bgcolor", text, kind,
                    out);
}

int WebCss_BgImageClass(WEB_CSS_REG* reg, int picture, int fixed, const char* extra, int kind,
                        char* out) {
    if (int rc = Check(reg, kSrcBgImage, out, kind)) return rc;
    // The stored file name of the project's picture, when it is there and in
    // use.
    const PICTURE* p = Pic_Get(Pic_ProjectList(), picture);
    // A picture that is missing or not marked as used counts as an error, so no rule points to it.
    const char* file = p && (p->flags & PIC_USED) ? p->name : nullptr;
    if (!file) return Fail(reg->util, kSrcBgImage, MVERR_DATA);
    std::string text =
        WithExtra("background-image: url(" + UrlName(file) +
                      "); background-attachment: " + (fixed ? "fixed" : "scroll") + ";",
                  extra);
    return Register(reg, kSrcBgImage, &reg->bgImageCount, &reg->bgImages, "bgimage", text, kind,
                    out);
}

int WebCss_MiscClass(WEB_CSS_REG* reg, const char* text, int kind, char* out) {
    if (int rc = Check(reg, kSrcMisc, out, kind)) return rc;
    // The output is already empty here. For an area kind this also means that an empty text does
    // not clear the area's earlier style.
    if (!text || !*text) return 0;
    return Register(reg, kSrcMisc, &reg->miscCount, &reg->misc, "misc", text, kind, out);
}

int WebCss_PadBkgndClass(WEB_CSS_REG* reg, int left, int right, int top, int bottom,
                         const uint32_t* colour, char* out) {
    // Padding classes are always numbered, so the kind is fixed at 0; the other checks still
    // apply.
    if (int rc = Check(reg, kSrcPadBkgnd, out, 0)) return rc;
    char text[8];
    // Both forms are 7 characters and a zero. Storing blanks for "no colour" keeps the entries at
    // 8 bytes and lets the search compare them like any other text.
    std::memcpy(text, colour ? Web_ColorHex(*colour) : "       ", sizeof text);
    const int16_t v[4] = {int16_t(left), int16_t(right), int16_t(top), int16_t(bottom)};
    int n = 0;
    for (int i = 1; i <= reg->padCount && !n; ++i)
        if (std::memcmp(reg->pads + 4 * (i - 1), v, sizeof v) == 0 &&
            MORVELL_UTIL::StrCmpi(reg->padColours + 8 * (i - 1), text) == 0)
            n = i;
    if (!n) {
        // Both arrays grow together, 5 classes at a time, but padRoom changes only when both have
        // succeeded. If the second resize fails, the first array is merely larger than recorded,
        // and the next call asks for both again.
        if (reg->padCount == reg->padRoom) {
            const int room = reg->padRoom + 5;
            int16_t* pads = ReSizeBlk(reg->util, reg->pads, long(sizeof v) * room);
            if (pads) reg->pads = pads;
            char* colours = pads ? ReSizeBlk(reg->util, reg->padColours, 8L * room) : nullptr;
            if (colours) reg->padColours = colours;
            if (!pads || !colours || Pending(reg->util)) return Leave(reg->util, kSrcPadBkgnd);
            reg->padRoom = room;
        }
        std::memcpy(reg->pads + 4 * reg->padCount, v, sizeof v);
        std::memcpy(reg->padColours + 8 * reg->padCount, text, 8);
        n = ++reg->padCount;
    }
    ClassAttr(out, "pad-bkgnd", n);
    return 0;
}

void WebCss_MarkCellStyle(WEB_CSS_REG* reg, int n) {
    // Style 10 sets bit 2 of byte 1. Numbers outside the range are ignored without an error.
    if (reg && n >= 1 && n < kCellBits) reg->cellBits[n / 8] |= uint8_t(1u << (n % 8));
}

char* WebCss_StyleSlot(WEB_CSS_REG* reg, int n) {
    if (!reg || !reg->slots || n < 1 || n > reg->slotCount) return nullptr;
    // Points into the registry's own block, so it must not be used after the next WebCss_Begin or
    // WebCss_WriteStyleSheet.
    return reg->slots + WEBCSS_SLOT_SIZE * (n - 1);
}

int WebCss_SpanOpen(WEB_CSS_REG* reg, int n, WEB_OUTCUR* cur, const char* quote) {
    MORVELL_UTIL* u = WebCssUtil(reg);
    if (Refuse(u, kSrcSpanOpen)) return TopErr(u);
    if (!reg) return Fail(u, kSrcSpanOpen, MVERR_NULL_OBJECT);
    if (!cur || !quote) return Fail(u, kSrcSpanOpen, MVERR_NULL_ARG);
    if (!cur->pos) return Fail(u, kSrcSpanOpen, MVERR_NULL_HOLDER);
    const TXSTY_RCD* style = StyleOf(reg, n);
    if (!style) return Fail(u, kSrcSpanOpen, MVERR_DATA);
    char* slot = WebCss_StyleSlot(reg, n);
    // Making the name is also what brings the style into the sheet, as SheetWriter::Run skips
    // empty slots.
    if (!*slot) MakeClassName(reg, n, style);
    reg->curStyle = style;
    reg->curName = slot;
    // A copy, so that changes within a text alter the working style and leave the project's record
    // as it is. The name pointer is cleared since it would still refer to that record's text.
    reg->work = *style;
    reg->work.name = nullptr;
    reg->work.flags &= TXSTY_ATTRS;
    reg->spanOpen = reg->paraOpen = reg->inlineOpen = 0;
    // Any quote other than a single double quote counts as standing inside an ASP string, where a
    // double quote has to be doubled.
    reg->aspString = std::strcmp(quote, "\"") != 0;
    std::string tag = std::string("<span class=") + quote + slot + quote + ">";
    // The span is marked open only after the tag went out, so a full output leaves no closing tag
    // owed.
    if (Web_OutAppend(cur, tag.c_str())) return 1;
    reg->spanOpen = 1;
    return 0;
}

int WebCss_AspSpanOpen(WEB_CSS_REG* reg, int n, char* out, int room) {
    WEB_OUTCUR cur{out, room, 0, 0};
    int rc = WebCss_SpanOpen(reg, n, &cur, "\"\"");
    Web_OutEnd(&cur);
    // The state is cleared whether or not the tag fitted. It is the same state a running
    // conversion uses, so this must not be called in the middle of one.
    if (reg) {
        reg->curStyle = nullptr;
        reg->curName = nullptr;
        std::memset(&reg->work, 0, sizeof reg->work);
        reg->spanOpen = reg->paraOpen = reg->inlineOpen = reg->aspString = 0;
    }
    return rc;
}

int WebCss_FontFamily(WEB_CSS_REG* reg, const TXSTY_RCD* style, char* out, int size) {
    MORVELL_UTIL* u = WebCssUtil(reg);
    if (Refuse(u, kSrcFontFamily)) return TopErr(u);
    if (!reg) return Fail(u, kSrcFontFamily, MVERR_NULL_OBJECT);
    if (!reg->doc || !out || size < 1) return Fail(u, kSrcFontFamily, MVERR_NULL_ARG);
    if (!style) return Fail(u, kSrcFontFamily, MVERR_DATA);
    std::string text;
    if (!FontFamily(reg, style, &text)) return Leave(u, kSrcFontFamily);
    // Adds to what out already holds, so the caller must pass a terminated text, an empty one at
    // least.
    u->StrCat(out, text.c_str(), size - 1);
    return 0;
}

int WebCss_StyleProps(WEB_CSS_REG* reg, int n, char* out, int size) {
    MORVELL_UTIL* u = WebCssUtil(reg);
    if (!out || size < 1) return Fail(u, kSrcFontFamily, MVERR_NULL_ARG);
    out[0] = 0;
    if (Refuse(u, kSrcFontFamily)) return TopErr(u);
    if (!reg || !reg->doc) return Fail(u, kSrcFontFamily, MVERR_NULL_ARG);
    const TXSTY_RCD* style = StyleOf(reg, n);
    if (!style) return Fail(u, kSrcFontFamily, MVERR_DATA);
    std::string text;
    if (!StyleProps(reg, style, &text)) return Leave(u, kSrcFontFamily);
    // Replaces the contents of out, unlike WebCss_FontFamily, and cuts the text when it does not
    // fit.
    std::snprintf(out, size_t(size), "%s", text.c_str());
    return 0;
}

const char* Web_ColorHex(uint32_t colour) {
    static char buf[8];
    static const char kHex[] = "0123456789ABCDEF";
    buf[0] = '#';
    // Red, green, blue: the low byte first.
    for (int i = 0; i < 3; ++i) {
        // For 0x000080FF the bytes come out as FF, 80 and 00, which gives "#FF8000".
        const unsigned byte = (colour >> (8 * i)) & 0xFF;
        buf[1 + 2 * i] = kHex[byte >> 4];
        buf[2 + 2 * i] = kHex[byte & 0xF];
    }
    buf[7] = '\0';
    return buf;
}

int WebCss_WriteStyleSheet(WEB_CSS_REG* reg, WEB_OUT* out) {
    MORVELL_UTIL* u = WebCssUtil(reg);
    if (!reg) return Fail(u, kSrcStyleSheet, MVERR_NULL_OBJECT);
    int rc = 0;
    if (Refuse(u, kSrcStyleSheet)) {
        rc = TopErr(u);
    } else if (out && !reg->doc) {
        rc = Fail(u, kSrcStyleSheet, MVERR_NULL_ARG);
    } else if (out) {
        SheetWriter sheet{reg, out};
        // A write error is returned as it came; when nothing failed to write, the cause was a
        // style text and the error is on the utility object.
        if (!sheet.Run()) rc = sheet.rc ? sheet.rc : Leave(u, kSrcStyleSheet);
    }
    // Reached after success, after a failure and without an output, so the heap texts are freed
    // and the next publish starts its numbers at 1. The result is already in rc by then.
    Empty(reg);
    return rc;
}

char* Web_StrChr(WEB_CSS_REG* reg, const char* text, int ch) {
    return WebCssUtil(reg)->StrChr(text, ch);
}
