/*
 * Turns graphic tiles into HTML and publishes the pictures they point to. The copy run picks a
 * name for each linked picture in the target folder and records, in two file-level lists, which
 * pictures were renamed and which files were refused. FindPicture reads both lists, so the tile
 * writers name or leave out a picture as the last run decided, and the copy has to come before the
 * pages. The two tile writers check their arguments, gather the tile's settings and stop on a
 * pending error before they send markup. Text tiles go out in pieces, because the text writers
 * send their own output.
 */
#include "webgen/web_gfx.h"

#include <cmath>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/picture.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "render/gfx_layout.h"
#include "render/pagefurn.h"
#include "tiles/tile_graphic.h"
#include "webgen/web_class.h"
#include "webgen/web_css.h"
#include "webgen/web_escape.h"
#include "webgen/web_html.h"
#include "webgen/web_pageint.h"
#include "webgen/web_paths.h"
#include "webgen/web_userfiles.h"
#include "webgen/webgen_util.h"

using namespace projutil;
using webq::Fmt;
using webq::Ind;
using webq::Put;

namespace {

enum : uint16_t {
    kSrcCopy = 0xD115,
    kSrcTable = 0x52B1,
    kSrcTableOpen = 0xD1BF,
    kSrcRow = 0xD1A2,
};

// A graphic's text with its variables expanded: the 2000 characters of the
// stored text and six report-on labels of up to 250 each, with their codes.
constexpr int kShownMax = 8000;

// The names under which the last copy run published the pictures of a
// document, for the pictures whose own file name another file had taken.
struct PUBLISHED_PIC {
    // Only compared as an address, never dereferenced. The entry stays until the next copy run for
    // the same address.
    const DOCUMENT* doc;
    int picture;
    std::string source;
    std::string name;
};
// Holds an entry only where the published name differs from the file's own. A copy run drops the
// entries of its own document and keeps those of others, whereas the refusals below are emptied
// for all documents at once.
std::vector<PUBLISHED_PIC> g_published;
// The files the last copy run refused: the pages show them as missing.
std::vector<std::string> g_refused;

// Both separators count, so a path that mixes them still yields its last part. A path that ends in
// a separator gives an empty name.
std::string FileNameOf(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// "logo.gif" as "logo-<k>.gif".
std::string Numbered(const std::string& name, int k) {
    // Only the last dot counts: "archive.tar.gz" with 2 becomes "archive.tar-2.gz". A name without
    // a dot gets the number at its end.
    const size_t dot = name.rfind('.');
    const std::string suffix = "-" + std::to_string(k);
    return dot == std::string::npos ? name + suffix
                                    : name.substr(0, dot) + suffix + name.substr(dot);
}

// Pictures are looked for beside the project file first.
const char* ProjectDir() {
    const char* d = Ans_GetDataFileDir(Ans_ProjectDb());
    return d ? d : "";
}

// A file that cannot be read makes the answer false, so the copy run treats it as a different file
// and moves on to the next numbered name.
bool SameBytes(const std::string& a, const std::string& b) {
    std::vector<uint8_t> x, y;
    return pbase::ReadFileBytes(a, x) && pbase::ReadFileBytes(b, y) && x == y;
}

// A picture of a graphic: in use in the project's list, and its file when it
// is linked to one that is found.
struct PIC_FILE {
    PICTURE* pic = nullptr;
    // False covers three cases alike: the picture is not linked to a file, the file was not found,
    // or the last copy run refused it. The path and name below are filled only when this is true.
    bool found = false;
    std::string path; // the file found
    std::string name; // the name the pages give it
};

// Fails only when the number is not in the project's list or the picture is not in use, which the
// callers report as MVERR_DATA. A picture without a usable file still returns true with found left
// false, so the writers can show a placeholder and the copy run can log a warning.
bool FindPicture(const DOCUMENT* doc, int n, PIC_FILE* f) {
    f->pic = Pic_Get(Pic_ProjectList(), n);
    if (!f->pic || !(f->pic->flags & PIC_USED)) return false;
    if (!(f->pic->flags & PIC_LINKED) || !f->pic->name) return true;
    char found[kPicNameMax + 1] = {};
    if (!Pic_FindFile(f->pic, found, f->pic->name, ProjectDir())) return true;
    for (const std::string& r : g_refused)
        if (r == found) return true;
    f->found = true;
    f->path = found;
    f->name = FileNameOf(f->path);
    // The source path has to match as well, so a picture that now resolves to another file falls
    // back to its own file name. The loop runs to the end, which lets the latest entry win when
    // several tiles use the same picture.
    for (const PUBLISHED_PIC& p : g_published)
        if (p.doc == doc && p.picture == n && p.source == f->path) f->name = p.name;
    return true;
}

// " width=\"%d\" height=\"%d\"" of the graphic's size in the picture's pixels
// when the picture's natural size is known.
std::string SizeAttr(const PICTURE* p, const TILE_GRAPHIC* g) {
    // Guards both divisions and leaves the attributes out when a size is unknown, so the browser
    // uses the file's own size. With a picWidth of 1440, a widthTw of 2880 and a widthPx of 200,
    // the width is floor(0.5 * 200 + 0.5) = 100.
    if (p->widthTw <= 0 || p->heightTw <= 0 || g->picWidth <= 0 || g->picHeight <= 0) return "";
    const int w = int(std::floor(double(g->picWidth) / p->widthTw * p->widthPx + 0.5));
    const int h = int(std::floor(double(g->picHeight) / p->heightTw * p->heightPx + 0.5));
    return Fmt(" width=\"%d\" height=\"%d\"", w, h);
}

// The lowest byte is red and is printed first: 0x00112233 gives "332211". No "#" is added.
std::string Hex6(uint32_t c) {
    return Fmt("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Tests the graphic pointer too, so callers may read ref->graphic after a true result without a
// check of their own.
bool IsGraphicTile(const TILE_REF* ref) {
    const int kind = ref ? Tile_GetKind(ref) : 0;
    return ref && (ref->kindWord & TILE_REF_VALID) && ref->graphic &&
           (kind == TILE_KIND_INLINE || kind == TILE_KIND_RPT_GRAPHIC);
}

const char* GraphicText(const TILE_GRAPHIC* g) {
    return g->text && !Lang_IsNoTextMark(g->text) ? g->text : "";
}

// The entry test of the writers: 0 to go on.
int Begin(DOCUMENT* doc, const WEB_OUT* out, const TILE_REF* ref, uint16_t src) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    // Comes before the argument checks, so an error already pending is handed back instead of
    // being covered by a new one.
    if (Refuse(u, src)) return TopErr(u);
    if (!doc) return Fail(u, src, MVERR_NULL_OBJECT);
    if (!out || !IsGraphicTile(ref)) return Fail(u, src, MVERR_RANGE);
    return 0;
}

} // namespace

int Web_WriteTableOpen(DOCUMENT* doc, WEB_OUT* out, const TILE_REF* ref, int level, int percent) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcTableOpen)) return TopErr(u);
    if (!doc) return Fail(u, kSrcTableOpen, MVERR_NULL_OBJECT);
    // Begin is not used here, because it would turn away tiles that are not graphics; this start
    // tag needs only a valid reference.
    if (!out || !ref || !(ref->kindWord & TILE_REF_VALID))
        return Fail(u, kSrcTableOpen, MVERR_RANGE);
    // Every tile opens one: put together in place.
    std::string s;
    s.reserve(96);
    s.append(Ind(level)).append("<table width=\"").append(std::to_string(percent));
    s.append("%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">\r\n");
    return Put(out, s);
}

int Web_WriteGraphicTable(DOCUMENT* doc, WEB_OUT* out, TILE_REF* ref, int level, char* errName,
                          int ansDigits) {
    if (int rc = Begin(doc, out, ref, kSrcTable)) return rc;
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (!errName) return Fail(u, kSrcTable, MVERR_RANGE);
    const TILE_GRAPHIC* g = ref->graphic;
    std::string bg;
    if (Tile_GetBackDrawn(ref, 0)) {
        const uint32_t c = Tile_GetBackColor(ref, 0);
        uint32_t page = 0;
        // The colour is written only when it differs from the page's background or the page has
        // none, which keeps needless attributes out of the markup.
        if (!Doc_GetBackColor(doc, &page) || page != c)
            bg = Fmt(" bgcolor=\"#%02X%02X%02X\"", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    const int outline = Tile_GetOutline(ref, 0);
    // Outline 1 draws single edges. This form has only horizontal rules for them, so the top and
    // bottom edges become rows of their own and the left and right ones are not read. Outline 2
    // becomes the table's border instead.
    const bool edges = outline == 1;
    const std::string align =
        std::string(Web_AlignAttr(Tile_GetHAlign(ref, 0))) + Web_VAlignAttr(Tile_GetVAlign(ref, 0));
    // One check covers all the tile getters above. It stands before the first Put, so an error in
    // them leaves no half-written table.
    if (Pending(u)) return Leave(u, kSrcTable);
    std::string s = Fmt("%s<table%s width=\"100%%\" cellspacing=\"0\" cellpadding=\"3\" "
                        "border=\"%d\">\r\n%s<tr>\r\n",
                        Ind(level), bg.c_str(), outline == 2 ? 1 : 0, Ind(level + 1));
    if (edges && Tile_GetEdgeTop(ref, 0))
        s += Fmt("%s<td><hr></td>\r\n%s</tr>\r\n%s<tr>\r\n", Ind(level + 2), Ind(level + 1),
                 Ind(level + 1));
    switch (Gfx_Kind(g)) {
    case GFX_TEXT: {
        s += Fmt("%s<td%s>", Ind(level + 2), align.c_str());
        // The text writer sends straight to out, so the opening markup has to leave first. The
        // string then restarts with the cell's end tag and collects the rest of the table.
        if (int rc = Put(out, s)) return rc;
        s = "</td>\r\n";
        PROJECT* p = Proj_Get();
        const TXSTY_RCD* style =
            TxSty_GetRcd(p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr, g->textStyle);
        // A report's in-line text shows what it shows printed: its variables'
        // values, among them the report-on labels of the step published.
        const char* text = GraphicText(g);
        // Declared outside the branch because text may point into it until Web_WritePtc has run.
        std::vector<char> shown;
        if (Tile_GetKind(ref) == TILE_KIND_RPT_GRAPHIC && u->HasVariables(text, 0)) {
            shown.assign(kShownMax + 1, 0);
            u->ExpandVariables(shown.data(), text, Doc_VarContext(doc), int(shown.size()), 0);
            if (Pending(u)) return Leave(u, kSrcTable);
            text = shown.data();
        }
        if (int rc = Web_WritePtc(doc, out, style, text, 1, ansDigits)) return rc;
        break;
    }
    case GFX_PICTURE: {
        PIC_FILE f;
        if (!FindPicture(doc, g->picNum, &f)) return Fail(u, kSrcTable, MVERR_DATA);
        if (f.found) {
            s += Fmt("%s<td%s><img src=\"%s\"%s alt=\"%s\"></td>\r\n", Ind(level + 2),
                     align.c_str(), Web_UrlAttr(f.name).c_str(), SizeAttr(f.pic, g).c_str(),
                     Web_HtmlAttr(f.name).c_str());
        } else {
            s += "<td>Graphic File?</td>\r\n";
        }
        break;
    }
    case GFX_LINE:
        s += Fmt("%s<td><hr></td>", Ind(level + 2));
        break;
    default:
        break;
    }
    if (edges && Tile_GetEdgeBottom(ref, 0))
        s += Fmt("%s</tr>\r\n%s<tr>\r\n%s<td><hr></td>\r\n", Ind(level + 1), Ind(level + 1),
                 Ind(level + 2));
    s += Fmt("%s</tr>\r\n%s</table>\r\n", Ind(level + 1), Ind(level));
    if (Pending(u)) return Leave(u, kSrcTable);
    return Put(out, s);
}

int Web_WriteGraphicRow(DOCUMENT* doc, WEB_OUT* out, TILE_REF* ref, int spacer, int level,
                        int ansDigits) {
    if (int rc = Begin(doc, out, ref, kSrcRow)) return rc;
    MORVELL_UTIL* u = WebDocUtil(doc);
    const TILE_GRAPHIC* g = ref->graphic;
    char bg[WEBCSS_ATTR_SIZE] = {};
    // The class registry fills the buffer only for a drawn background; otherwise bg stays empty
    // and adds nothing to the cell.
    if (Tile_GetBackDrawn(ref, 0))
        WebCss_BgColorClass(WebCss_Reg(), Tile_GetBackColor(ref, 0), "", WEBCSS_NUMBERED, bg);
    const char *row = Ind(level + 1), *cell = Ind(level + 2);
    std::string s;
    if (spacer) {
        const int above = webp::TileSpaceAbovePx(doc, ref);
        if (above > 5)
            s += Fmt("%s<tr>\r\n%s<td height=\"%d\">&nbsp;</td>\r\n%s</tr>\r\n", row, cell, above,
                     row);
    }
    s += Fmt("%s<tr>\r\n", row);

    // The cell style: padding by the inset, the outline as borders.
    const int inset = Doc_PixelsToText(doc, Tile_GetInset(ref, 0), 0);
    const std::string pad = inset >= 1 ? Fmt("padding:%dpx;", inset) : std::string();
    const int lineWidth = Doc_PixelsToText(doc, Tile_GetLineWidth(ref, 0), 1);
    // A border is at least 1 pixel wide, so a thin line does not vanish when it is converted.
    const int border = lineWidth < 1 ? 1 : lineWidth;
    const std::string colour = Web_ColorHex(Tile_GetLineColor(ref, 0));
    std::string style;
    switch (Tile_GetOutline(ref, 0)) {
    case 1:
        // The border shorthand also sets the style, so border-style has to follow it. Its four
        // values run top, right, bottom, left: a tile with only top and bottom edges ends in
        // "solid none solid none".
        style = Fmt(" style=\"%sborder:none %dpx %s;border-style:", pad.c_str(), border,
                    colour.c_str());
        style += Tile_GetEdgeTop(ref, 0) ? "solid" : "none";
        style += Tile_GetEdgeRight(ref, 0) ? " solid" : " none";
        style += Tile_GetEdgeBottom(ref, 0) ? " solid" : " none";
        style += Tile_GetEdgeLeft(ref, 0) ? " solid;\"" : " none;\"";
        break;
    case 2:
        style = Fmt(" style=\"%sborder:solid %dpx %s;\"", pad.c_str(), border, colour.c_str());
        break;
    default:
        if (!pad.empty()) style = Fmt(" style=\"%s\"", pad.c_str());
        break;
    }
    const int cellHeight = Doc_PixelsToText(doc, g->height, 1);
    const std::string height = cellHeight >= 1 ? Fmt(" height=%d", cellHeight) : std::string();
    const std::string align =
        std::string(Web_AlignAttr(Tile_GetHAlign(ref, 0))) + Web_VAlignAttr(Tile_GetVAlign(ref, 0));
    if (Pending(u)) return Leave(u, kSrcRow);

    std::string after;
    switch (Gfx_Kind(g)) {
    case GFX_PICTURE: {
        PIC_FILE f;
        if (!FindPicture(doc, g->picNum, &f)) return Fail(u, kSrcRow, MVERR_DATA);
        if (f.found) {
            s += Fmt("%s<td%s%s%s%s><img src=\"%s\"%s alt=\"%s\"></td>\r\n", cell, height.c_str(),
                     bg, align.c_str(), style.c_str(), Web_UrlAttr(f.name).c_str(),
                     SizeAttr(f.pic, g).c_str(), Web_HtmlAttr(f.name).c_str());
        } else {
            s += Fmt("<td%s>%s Graphic File?</td>\r\n", bg, Web_HtmlText(f.pic->name).c_str());
        }
        break;
    }
    case GFX_LINE: {
        const int width = Doc_PixelsToText(doc, g->picWidth, 0);
        s += Fmt("%s<td%s%s><hr size=\"%d\"%s noshade color=\"%s\" align=\"left\"></td>", cell,
                 height.c_str(), bg, lineWidth,
                 width >= 2 ? Fmt(" width=\"%d\"", width).c_str() : "",
                 Hex6(Tile_GetLineColor(ref, 0)).c_str());
        break;
    }
    case GFX_BOX:
        s += Fmt("%s<td%s%s%s>&nbsp;</td>\r\n", cell, height.c_str(), bg, style.c_str());
        break;
    case GFX_TEXT: {
        const int width = Doc_PixelsToText(doc, g->picWidth, 0);
        const std::string divStyle = width >= 2 ? Fmt("width:%dpx;", width) : std::string();
        const int first = Doc_PixelsToText(doc, g->firstIndent, 0);
        const int left = Doc_PixelsToText(doc, g->leftIndent, 0);
        std::string div;
        // The div is opened only when there is something to set. A first indent of 10, a left
        // indent of 20 and a width of 200 give "text-indent:10px; margin-left:20px; width:200px;".
        // The end tag further down depends on the same string being empty or not.
        if (first && left)
            div = Fmt("<div style=\"text-indent:%dpx; margin-left:%dpx; %s\">", first, left,
                      divStyle.c_str());
        else if (first)
            div = Fmt("<div style=\"text-indent:%dpx; %s\">", first, divStyle.c_str());
        else if (left)
            div = Fmt("<div style=\"margin-left:%dpx; %s\">", left, divStyle.c_str());
        else if (!divStyle.empty())
            div = Fmt("<div style=\"%s\">", divStyle.c_str());
        s += Fmt("%s<td%s%s%s%s>%s", cell, height.c_str(), bg, align.c_str(), style.c_str(),
                 div.c_str());
        if (int rc = Put(out, s)) return rc;
        s.clear();
        if (int rc = Web_WritePtcClass(doc, out, g->textStyle, GraphicText(g), ansDigits))
            return rc;
        if (Pending(u)) return Leave(u, kSrcRow);
        s = div.empty() ? "</td>\r\n" : "</div></td>\r\n";
        break;
    }
    default:
        break;
    }
    s += Fmt("%s</tr>\r\n", row);
    return Put(out, s);
}

int Web_CopyGraphicFiles(DOCUMENT* doc, const char* folder, VSTR* log, char* errName,
                         char** names) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!doc) return Fail(u, kSrcCopy, MVERR_NULL_OBJECT);
    if (!folder || !*folder || !errName) return Fail(u, kSrcCopy, MVERR_RANGE);
    // Names from an earlier run must not leak into this one, since the folder or the upload list
    // may differ.
    std::erase_if(g_published, [&](const PUBLISHED_PIC& p) { return p.doc == doc; });
    g_refused.clear();
    auto note = [&](const std::string& line) {
        if (log) log->AddStrs(line.c_str());
    };
    note(std::string("    In-line Graphic Tiles for ") + folder + "\r\n\r\n");

    // Candidates: the background picture (as tile 0), then the picture
    // graphics of the body.
    std::vector<std::pair<int, int>> candidates;
    const int kind = Doc_BackgroundKind(doc);
    if (kind == 5 || kind == 6) candidates.emplace_back(0, doc->bgPicture);
    for (int n = 1; doc->body && n <= doc->body->count; ++n) {
        TILE_REF r{};
        Tile_GetRef(doc->body, &r, n, nullptr);
        if (IsGraphicTile(&r) && Gfx_Kind(r.graphic) == GFX_PICTURE)
            candidates.emplace_back(n, r.graphic->picNum);
    }
    if (Pending(u)) return Leave(u, kSrcCopy);

    // Stands in for the upload list when the caller passes none, so names are still kept unique
    // within this call. It stays null otherwise.
    char* own = nullptr;
    char** list = names ? names : &own;
    int rc = 0;
    for (const auto& [n, picture] : candidates) {
        // A tile without a picture number is passed over without a warning, but it still counts as
        // a candidate for the closing "None found" line.
        if (!picture) continue;
        PIC_FILE f;
        if (!FindPicture(doc, picture, &f)) {
            rc = Fail(u, kSrcCopy, MVERR_DATA);
            break;
        }
        if (!(f.pic->flags & PIC_LINKED) || !f.pic->name) {
            note(Fmt("        Warning: T%d does not link to a file; cannot work with web\r\n", n));
            continue;
        }
        if (!f.found) {
            char looked[kPicNameMax + 1] = {};
            // Repeats the search only to have the file name for the log, because FindPicture keeps
            // its buffer to itself.
            Pic_FindFile(f.pic, looked, f.pic->name, ProjectDir());
            note(Fmt("        Warning: T%d's file %s does not exist\r\n", n, looked));
            continue;
        }
        // Only a picture leaves the computer.
        std::string why;
        if (!Web_PictureFileOk(f.path, &why)) {
            note(Fmt("        Warning: T%d's file %s is not a picture a web page shows; not "
                     "copied\r\n",
                     n, f.path.c_str()));
            Web_NoteRefusedFile(why);
            g_refused.push_back(f.path);
            continue;
        }
        // The picture's own name, or the first numbered one, that is free in
        // the list or already names this very file.
        const std::string base = FileNameOf(f.path);
        std::string name;
        bool copy = false;
        for (int k = 1; k <= 999 && name.empty(); ++k) {
            const std::string candidate = k == 1 ? base : Numbered(base, k);
            if (candidate.size() > size_t(WEB_UPLOAD_NAME_MAX)) break;
            // A name new to the list is taken and the file is copied. A name already there is
            // shared only if the file in the folder has the same bytes, and then nothing is
            // copied. Two different "logo.gif" files thus end as "logo.gif" and "logo-2.gif".
            if (Web_AddUploadName(list, candidate.c_str(), nullptr))
                copy = true, name = candidate;
            else if (Pending(u))
                break;
            else if (SameBytes(WebOut_Where(std::string(folder) + candidate), f.path))
                name = candidate;
        }
        if (Pending(u)) {
            rc = Leave(u, kSrcCopy);
            break;
        }
        // Reached when the names grew too long or all 999 were taken; the run goes on with the
        // next picture.
        if (name.empty()) continue;
        if (name != base) g_published.push_back({doc, picture, f.path, name});
        if (!copy) continue;
        if (WebOut_CopyFile(u, f.path.c_str(), (std::string(folder) + name).c_str()) != 0) {
            note(Fmt("        Warning: T%d's %s could not be copied\r\n", n, f.path.c_str()));
        } else {
            note(name != base
                     ? Fmt("        T%d's %s copied as %s\r\n", n, f.path.c_str(), name.c_str())
                     : Fmt("        T%d's %s copied\r\n", n, f.path.c_str()));
            Web_NoteCopiedFile(f.path);
        }
        if (Pending(u)) {
            rc = Leave(u, kSrcCopy);
            break;
        }
    }
    if (candidates.empty()) note("        None found to copy.\r\n");
    // Frees the call's own list. The caller's list is left alone, since own is still null in that
    // case.
    u->ShoFree(reinterpret_cast<void**>(&own));
    return rc ? rc : Leave(u, kSrcCopy);
}
