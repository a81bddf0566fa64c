/*
 * Puts a web survey's settings back to a base look and then dresses them in one of eight numbered
 * themes. Web_ApplyTheme drives the work: it resets the logins, makes a fresh header and footer,
 * rewrites text styles 10 and 11 and clears the backgrounds; for a theme above 0, ApplyRow then
 * copies a table row into each band and ApplyLook fills the cells and overrides some of what the
 * row set. Pictures are reached through the function table in gPics, so Web_SetPicOps has to run
 * before a theme that loads them. Errors collect on the shared utility's stack, and the steps test
 * it with Pending.
 */
#include "project/webtheme.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "project/docsettings.h"
#include "project/logins.h"
#include "project/project.h"
#include "project/projutil.h"
#include "tiles/txsty.h"
#include "util/hook_call.h"

using namespace projutil;

namespace {

enum : uint16_t { kSrcTheme = 0xD202, kSrcPicCell = 0xD203 };

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// Held by value for the whole program, so the table given to Web_SetPicOps need not outlive that
// call. It is empty at start.
WEB_PIC_OPS gPics = {};

constexpr const char* kTitle = "Your Survey Title Here";
// The two escapes are single bytes of a one-byte character set, not UTF-8. Each must be followed
// by a character that is no hex digit, or the compiler would take that character into the escape.
constexpr const char* kFooter =
    "Footer with your privacy, \xA9, \xAE and survey help contact notices";

// Alignments: horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1
// middle, 2 bottom.
enum { L = 0, C = 1, R = 2, TOP = 0, MID = 1, BOT = 2 };
// The four cells of a band.
enum { FULL = 0, LEFT = 1, MIDDLE = 2, RIGHT = 3 };

// One band's settings in table form; ApplyRow packs them into the band's flag word and fields. The
// style may be null in a footer row only, because ApplyRow prints it for headers.
struct BAND_ROW {
    bool line;
    int background; // 0 transparent, 1 own colour
    uint32_t colour;
    int progress; // 0 none, 1 below the cells, 2 inside the right cell
    int bandSpace;
    const char* style;
    int weight;
    uint32_t lineColour;
    int edgeSpace; // top space of a header, bottom space of a footer
};

// Row theme - 1 belongs to a theme: theme 5 reads kHeaders[4], which has its own colour 0x000099
// and progress below the cells, and theme 6 reads kHeaders[5], with progress inside the right
// cell.
const BAND_ROW kHeaders[WEB_THEMES] = {
    {false, 0, 0, 1, 20, "bevel_blue", 1, 0, 20},
    {false, 0, 0, 1, 20, "bevel_silver", 1, 0, 20},
    {false, 0, 0, 1, 20, "bevel_red", 1, 0, 0},
    {false, 0, 0, 1, 20, "bevel_green", 1, 0, 0},
    {false, 1, 0x000099, 1, 20, "bevel_tan", 1, 0, 0},
    {false, 0, 0, 2, 20, "bevel_tan", 1, 0, 0},
    {false, 1, 0x990000, 1, 20, "bevel_blue", 1, 0, 0},
    {false, 0, 0, 2, 20, "bevel_blue", 1, 0, 0},
};
const BAND_ROW kFooters[WEB_THEMES] = {
    {false, 0, 0, 0, 20, nullptr, 1, 0, 20},        {false, 0, 0, 0, 20, nullptr, 1, 0, 20},
    {true, 0, 0xFFFFFF, 0, 20, nullptr, 1, 0, 20},  {true, 0, 0xFFFFFF, 0, 20, nullptr, 1, 0, 20},
    {true, 0, 0, 0, 20, nullptr, 10, 0x4B4B89, 20}, {true, 0, 0, 0, 20, nullptr, 10, 0x4B4B89, 20},
    {true, 0, 0, 0, 20, nullptr, 3, 0x990000, 20},  {true, 0, 0, 0, 20, nullptr, 3, 0x990000, 20},
};

// Entry 0 is an empty filler, so these names and the button sets below are indexed by the theme
// number itself, unlike the band rows, which start at theme 1.
const char* const kNames[WEB_THEMES + 1] = {
    "",        "Blue",           "Silver",    "Smoky Gray",      "Smoky Green",
    "Red-Tan", "Red-Tan + logo", "Blue-Grey", "Blue-Grey + logo"};
const char* const kButtonSets[WEB_THEMES + 1] = {"",           "vcr_purp",    "vcr_silver",
                                                 "bevel_gray", "bevel_green", "bevel_tan",
                                                 "bevel_tan",  "vcr_purp",    "vcr_purp"};

// Replaces one bit field and leaves the rest of the word alone. A value too large for the field is
// trimmed, so it cannot spill into its neighbours. For at 13, width 2 and value 1 the mask is
// 0x6000 and the field becomes 0x2000. The width must stay below 32, where the shift would be
// undefined.
void PutBits(uint32_t& word, int at, int width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1) << at;
    word = (word & ~mask) | ((value << at) & mask);
}

// The file of the web images folder, or "" when the folder is not known.
std::string WebImage(const char* file) {
    const char* dir = App_GetWebImagesDir();
    if (!dir || !*dir || !file) return "";
    std::string path = dir;
    if (path.back() != '/') path += '/';
    path += file;
    // The cut path is the one LoadWebImage then looks for.
    if (path.size() > 260) path.resize(260);
    return path;
}

// Loads a file of the web images folder into a picture; a missing folder,
// file or picture service is reported, never followed.
int LoadWebImage(void* pic, const char* file) {
    MORVELL_UTIL* u = U();
    const std::string path = WebImage(file);
    if (!pic || path.empty() || !pbase::FileExists(path)) return Fail(u, kSrcPicCell, 0xD011);
    // Success needs both a zero result and an empty error stack. When the load fails without
    // leaving an error, 0xD004 is recorded, so the caller finds a reason either way.
    if (Hook_Call(kSrcPicCell, gPics.loadFile, pic, path.c_str()) == 0 && !Pending(u)) return 0;
    return Pending(u) ? Leave(u, kSrcPicCell) : Fail(u, kSrcPicCell, 0xD004);
}

TXSTY_LIST* ProjectStyles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// Rewrites text style n of the project; a null name keeps the style's.
void SetStyle(int n, const char* name, int face, int size, uint32_t attrs, uint32_t colour) {
    // Works on a copy of the record: copy, change, recalculate, put back, free. An error before
    // the replace step leaves the project's style as it was.
    MORVELL_UTIL* u = U();
    TXSTY_LIST* list = ProjectStyles();
    if (Pending(u)) return;
    if (!list) return Report(u, kSrcTheme, 0xD003);
    TXSTY_RCD r;
    TxSty_CopyRcd(list, &r, n);
    if (Pending(u)) return;
    if (name) {
        // The copied record owns its name, so the old one is released before the new one is
        // duplicated into it.
        r.name = FreeBlk(u, r.name);
        r.name = DupStr(u, name);
    }
    // Zero means keep for the face and the size, while attributes and colour are replaced each
    // time. Theme 7 uses this: its call passes 0 for both and keeps face 1 and size 360 from
    // Web_ApplyTheme.
    if (face) r.face = int16_t(face);
    if (size) r.size = int16_t(size);
    // The whole attribute group is cleared first, so attrs is the complete new set and not an
    // addition to the old one.
    r.flags = (r.flags & ~uint32_t(TXSTY_ATTRS)) | attrs;
    r.colour = colour;
    // Has to follow the changes of face, size and attributes, from which the metrics are worked
    // out.
    TxSty_CalcMetrics(&r);
    if (!Pending(u)) TxSty_ReplaceRcd(list, &r, n);
    TxSty_FreeRcd(&r);
}

void ApplyRow(WEB_HDRFTR* h, const BAND_ROW& row, bool header) {
    // Rewrites bits 0 to 10 and keeps the higher ones. For the theme 5 header, 1 in bits 0-1,
    // background 1 at bit 3 and progress 1 at bit 5 give 1 + 8 + 32 = 0x29.
    uint32_t f = h->flags;
    PutBits(f, 0, 2, 1);
    PutBits(f, 2, 1, row.line ? 1 : 0);
    PutBits(f, 3, 2, uint32_t(row.background));
    PutBits(f, 5, 3, uint32_t(row.progress));
    PutBits(f, 8, 3, 0);
    h->flags = f;
    h->bandHeight = int16_t(row.bandSpace);
    h->background = row.colour;
    h->lineWeight = int16_t(row.weight);
    h->lineColour = row.lineColour;
    h->edgeSpace = int16_t(row.edgeSpace);
    if (header) {
        std::snprintf(h->style, sizeof h->style, "%s", row.style);
        std::snprintf(h->label, sizeof h->label, "%s", "Completed");
    }
}

void ResetLogin(LOGIN_REC* l, bool respondent) {
    MORVELL_UTIL* u = U();
    if (!l) return;
    l->flags &= ~0x3Fu;
    l->spaceAbove = -32767;
    l->background = 0;
    l->spare16 = 0;
    l->textStyle = 3;
    l->texts = FreeBlk(u, l->texts);
    // The second login ends here with no texts; only the respondent login gets the default ones
    // back.
    if (!respondent) return;
    // The default respondent texts are those of a new respondent login.
    LOGIN_REC* fresh = nullptr;
    if (Doc_NewLoginRec(&fresh, 1, 0) == 0 && fresh) {
        l->texts = fresh->texts;
        // The texts now belong to l. Without clearing this pointer, Login_Free below would release
        // them as part of the temporary record.
        fresh->texts = nullptr;
    }
    Login_Free(&fresh);
}

void SetButtonSet(LOGIN_REC* l, const char* name) {
    if (!l) return;
    // The button settings are read, changed and written back as one block, so everything but the
    // set name is kept. A long name is cut to its field.
    LOGIN_BUTTONS b = Login_Buttons(l);
    std::snprintf(b.set, sizeof b.set, "%s", name);
    Login_SetButtons(l, b);
}

// Step 11: the theme's own cells, pictures, colours and styles.
void ApplyLook(WEB_SETTINGS* w, int theme, DOCUMENT* d, void* screenPic, void* headerPic) {
    WEB_HDRFTR* hd = w->header;
    WEB_HDRFTR* ft = w->footer;
    if (!hd || !ft) return Report(U(), kSrcTheme, 0xD011);
    // The cell pointers of the bands are read through copies: the records
    // lie in 4-byte aligned heap blocks.
    WEB_HDRFTR_CELL* hc[4];
    WEB_HDRFTR_CELL* fc[4];
    std::memcpy(hc, reinterpret_cast<const char*>(hd) + offsetof(WEB_HDRFTR, cells), sizeof hc);
    std::memcpy(fc, reinterpret_cast<const char*>(ft) + offsetof(WEB_HDRFTR, cells), sizeof fc);
    // The document is optional: without one, the survey settings are still themed and only the
    // page background is skipped.
    auto docColour = [&](uint32_t colour, int kind) {
        if (!d) return;
        d->ownBackground = colour;
        Doc_SetBackgroundKind(d, kind);
    };
    // Sets the field at bits 13-14 that Web_ApplyTheme cleared; the survey colour itself stays the
    // 0xFFFFFF written there.
    auto surveyOwnColour = [&] { PutBits(w->flagsC, 13, 2, 1); };
    switch (theme) {
    case 1:
    case 2: {
        docColour(0xC0C0C0, 4);
        surveyOwnColour();
        HdrFtr_SetTextCell(hc[FULL], 10, C, TOP, kTitle);
        HdrFtr_SetPictureCell(hc[MIDDLE], C, BOT, theme == 1 ? "blue_bar.gif" : "silver_bar.gif",
                              0);
        // 740 equals the survey width of 760 less the side space of 10 on both sides, as
        // Web_ApplyTheme sets them.
        if (hc[MIDDLE]) hc[MIDDLE]->width = 740;
        // Reuses the number of the bar just loaded for the header instead of loading the file
        // again. If there is no number, the call has neither name nor picture and leaves the
        // footer cell alone.
        HdrFtr_SetPictureCell(fc[FULL], C, TOP, nullptr, hc[MIDDLE] ? hc[MIDDLE]->picture : 0);
        if (fc[FULL]) fc[FULL]->width = 740;
        HdrFtr_SetTextCell(fc[MIDDLE], 11, C, BOT, kFooter);
        break;
    }
    case 3:
    case 4: {
        const bool gray = theme == 3;
        docColour(0, 5);
        const char* bg = gray ? "smoky_gray_bg.gif" : "smoky_green_bg.gif";
        // The result is not tested: a failed load leaves its error on the stack and the layout
        // goes on.
        if (screenPic) LoadWebImage(screenPic, bg);
        if (headerPic) LoadWebImage(headerPic, bg);
        w->topSpace = 30;
        surveyOwnColour();
        // Overrides the background value 0 that ApplyRow took from the table, so ApplyRow must run
        // first.
        PutBits(hd->flags, 3, 2, 2);
        HdrFtr_SetPictureCell(hc[LEFT], L, MID,
                              gray ? "smoky_gray_header_l.gif" : "smoky_green_header_l.gif", 0);
        HdrFtr_SetTextCell(hc[MIDDLE], 10, C, MID, kTitle);
        if (hc[MIDDLE]) {
            PutBits(hc[MIDDLE]->flags, 8, 2, 1);
            hc[MIDDLE]->background = 0xFFFFFF;
        }
        HdrFtr_SetPictureCell(hc[RIGHT], R, MID,
                              gray ? "smoky_gray_header_r.gif" : "smoky_green_header_r.gif", 0);
        hd->spaces[2] = 30;
        HdrFtr_SetTextCell(fc[FULL], 11, C, BOT, kFooter);
        break;
    }
    case 5:
    case 6: {
        const bool logo = theme == 6;
        docColour(0x759FAC, 4);
        surveyOwnColour();
        HdrFtr_SetPictureCell(hc[FULL], C, TOP, "red-tan-header.gif", 0);
        HdrFtr_SetTextCell(hc[LEFT], 10, L, logo ? MID : BOT, kTitle);
        // Changes style 10 a second time, after the "Title" settings of Web_ApplyTheme; the null
        // name and zero size keep those.
        SetStyle(10, nullptr, 2, 0, TXSTY_BOLD, logo ? 0x000099 : 0xFFFFFF);
        if (logo) HdrFtr_SetPictureCell(hc[MIDDLE], L, MID, "YourLogo.gif", 0);
        HdrFtr_SetTextCell(fc[MIDDLE], 11, C, BOT, kFooter);
        if (fc[FULL]) fc[FULL]->width = 740;
        break;
    }
    case 7:
    case 8: {
        const bool logo = theme == 8;
        docColour(0xCCCCCC, 4);
        surveyOwnColour();
        HdrFtr_SetPictureCell(hc[FULL], C, TOP, "blue-grey-header.gif", 0);
        if (logo) {
            HdrFtr_SetTextCell(hc[LEFT], 10, L, MID, kTitle);
            SetStyle(10, nullptr, 2, 0, TXSTY_BOLD, 0x990000);
            HdrFtr_SetPictureCell(hc[MIDDLE], L, MID, "YourLogo.gif", 0);
        } else {
            HdrFtr_SetTextCell(hc[MIDDLE], 10, C, BOT, kTitle);
            SetStyle(10, nullptr, 0, 0, TXSTY_BOLD, 0xFFFFFF);
        }
        HdrFtr_SetTextCell(fc[FULL], 11, C, TOP, kFooter);
        HdrFtr_SetPictureCell(fc[MIDDLE], C, BOT, "blue-grey-footer.gif", 0);
        // Replaces the 20 that the footer row gave, so the bottom picture has no space under it.
        ft->edgeSpace = 0;
        break;
    }
    default:
        break;
    }
    // The index relies on Web_ApplyTheme having checked the range 1 to 8.
    SetButtonSet(w->login, kButtonSets[theme]);
    SetButtonSet(w->login2, kButtonSets[theme]);
}

} // namespace

void Web_SetPicOps(const WEB_PIC_OPS* ops) {
    gPics = ops ? *ops : WEB_PIC_OPS{};
}

const WEB_PIC_OPS& Web_PicOps() {
    return gPics;
}

const char* Web_ThemeName(int theme) {
    return theme >= 1 && theme <= WEB_THEMES ? kNames[theme] : "";
}

const char* Web_ThemeButtonSet(int theme) {
    return theme >= 1 && theme <= WEB_THEMES ? kButtonSets[theme] : "";
}

const char* Login_ButtonSet(const LOGIN_REC* l) {
    // The name in place (kept to a zero in its field by every writer).
    return l ? reinterpret_cast<const char*>(l->spare32 + kLoginButtonSetAt) : "";
}

void Login_SetButtonSet(LOGIN_REC* l, const char* name) {
    SetButtonSet(l, name ? name : "");
}

void HdrFtr_SetTextCell(WEB_HDRFTR_CELL* c, int style, int hAlign, int vAlign, const char* text) {
    MORVELL_UTIL* u = U();
    if (!c) return;
    // Bits 0-6 are rebuilt and the rest kept: cell kind, horizontal alignment at bit 3, vertical
    // at bit 5. Centre and bottom give 1 + 8 + 64 = 0x49.
    uint32_t f = c->flags & ~0x7Fu;
    f |= 1u | (uint32_t(hAlign & 3) << 3) | (uint32_t(vAlign & 3) << 5);
    c->flags = f;
    c->pad[0] = 8;
    c->pad[1] = 4;
    c->pad[2] = 8;
    c->pad[3] = 4;
    c->textStyle = int16_t(style);
    c->text = FreeBlk(u, c->text);
    c->text = DupStr(u, text);
}

int HdrFtr_SetPictureCell(WEB_HDRFTR_CELL* c, int hAlign, int vAlign, const char* file,
                          int picture) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPicCell)) return TopErr(u);
    if (!c || ((!file || !*file) && picture <= 0)) return 0;
    uint32_t f = c->flags & ~0x7Fu;
    f |= 2u | (uint32_t(hAlign & 3) << 3) | (uint32_t(vAlign & 3) << 5);
    // The cell becomes a picture cell before anything is loaded, so after a failed load it keeps
    // this kind and its earlier picture number.
    c->flags = f;
    for (int16_t& p : c->pad)
        p = 0;
    if (picture > 0) {
        c->picture = int16_t(picture);
        return 0;
    }
    void* pic = Hook_Call(kSrcPicCell, gPics.make);
    if (!pic) return Pending(u) ? Leave(u, kSrcPicCell) : Fail(u, kSrcPicCell, 0xD004);
    int rc = LoadWebImage(pic, file);
    if (rc == 0) {
        int n = Hook_Call(kSrcPicCell, gPics.addToList, pic);
        if (n > 0) c->picture = int16_t(n);
        rc = Leave(u, kSrcPicCell);
    }
    // Reached after a good and a failed load alike, so the temporary picture is released in both
    // cases.
    Hook_Call(kSrcPicCell, gPics.free, &pic);
    return rc;
}

int Web_ApplyTheme(WEB_SETTINGS* w, int theme, DOCUMENT* d, void* screenPic, void* headerPic) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTheme)) return TopErr(u);
    if (!w) return Fail(u, kSrcTheme, 0xD003);
    if (theme < 0 || theme > WEB_THEMES) return Fail(u, kSrcTheme, 0xD005);
    PutBits(w->flagsA, 8, 2, 1);
    PutBits(w->flagsB, 30, 1, theme >= 1 ? 1 : 0);
    w->width = 760;
    w->sideSpace = 10;
    ResetLogin(w->login, true);
    ResetLogin(w->login2, false);
    // Stops before the old header and footer are given up.
    if (Pending(u)) return Leave(u, kSrcTheme);
    for (LOGIN_REC* l : {w->login, w->login2}) {
        if (!l) continue;
        l->spare24 = 0;
        l->borderWeight = 0;
        l->borderColour = 0;
    }
    // The || makes the order: a new band is made only when freeing the old one returned 0. The
    // last argument is 0 for a header and 1 for a footer.
    DOCSET_VIA(w->header, HdrFtr_Free(&via_) || HdrFtr_New(&via_, 0));
    DOCSET_VIA(w->footer, HdrFtr_Free(&via_) || HdrFtr_New(&via_, 1));
    if (Pending(u)) return Leave(u, kSrcTheme);
    SetStyle(10, "Title", 1, 360, TXSTY_ITALIC, 0);
    SetStyle(11, "Header-Footer", 1, 180, TXSTY_ITALIC, 0);
    if (d) {
        d->ownBackground = 0xFFFFFF;
        d->bgPicture = 0;
        Doc_SetBackgroundKind(d, 1);
    }
    w->bgColour = 0xFFFFFF;
    w->bgPicture = 0;
    PutBits(w->flagsC, 13, 2, 0);
    if (theme >= 1) {
        // The rows go in before ApplyLook, which overrides some of their values. Theme 0 skips
        // this block and keeps the bare reset.
        ApplyRow(w->header, kHeaders[theme - 1], true);
        ApplyRow(w->footer, kFooters[theme - 1], false);
        w->footer->flags |= 1u << 13;
        ApplyLook(w, theme, d, screenPic, headerPic);
    }
    return Leave(u, kSrcTheme);
}
