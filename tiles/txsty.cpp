// Text styles: the list, its built-in styles, measuring, fitting, the file
// section, the clipboard item and the dialog's working record.
#include "tiles/txsty.h"
#include "tiles/textblock.h"
#include "tiles/tile_err.h"
#include "tiles/tile_ref.h"

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "project/projchange.h"
#include "tiles/tile_clip.h"

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "tiles/tile_rcd_layouts.h"

#include <cstdio>
#include <cstring>
#include <vector>

using pbase::ByteReader;
using pbase::SpanWriter;

namespace {

// ---- Source codes (module 0x0E) ----
enum : uint16_t {
    kSrcNewList = 0x0E01,
    kSrcFreeList = 0x0E02,
    kSrcFreeRcd = 0x0E03,
    kSrcInitRcd = 0x0E04,
    kSrcAddDefaults = 0x0E05,
    kSrcWriteSection = 0x0E06,
    kSrcReadSection = 0x0E07,
    kSrcReadCurrent = 0x0E08,
    kSrcReadOld = 0x0E09,
    kSrcDelete = 0x0E0A,
    kSrcInsert = 0x0E0B,
    kSrcCopyRcd = 0x0E0C,
    kSrcCopyList = 0x0E0D,
    kSrcReplaceRcd = 0x0E0E,
    kSrcMove = 0x0E0F,
    kSrcClipSize = 0x0E11,
    kSrcToClip = 0x0E12,
    kSrcFromClip = 0x0E13,
    kSrcGetName = 0x0E15,
    kSrcApplyOldPreset = 0x0E16,
    kSrcHtmlSize = 0x0E17,
    kSrcEditBegin = 0x0E18,
    kSrcEditValidate = 0x0E19,
    kSrcEditApply = 0x0E1A,
    kSrcEditCommit = 0x0E1B,
    kSrcEditFree = 0x0E1C,
    kSrcFillObjTree = 0x0E1E,
    kSrcTreeLabel = 0x0E1F,
    kSrcLoadRichEdit = 0x0E21,
    kSrcUnloadRichEdit = 0x0E22,
    kSrcGetLineHeight = 0x0E23,
    kSrcSelectFont = 0x0E24,
    kSrcSelectFontByIndex = 0x0E25,
    kSrcCalcMetrics = 0x0E26,
    kSrcMakeLogFont = 0x0E27,
    kSrcDropOldTitles = 0x0E28,
    kSrcFitWrapWidth = 0x0E29,
    kSrcFitEllipsis = 0x0E2B,
    kSrcTwipsToPixels = 0x0E2C,
};

// Serves as the kind in project broadcasts and in the tree's item data, and also as a bit tested
// in the changed-kinds mask.
constexpr int kObjKindTextStyle = 2;
constexpr uint32_t kClipTagTextStyle = 2;
// Limits the names built by CopyOfName and those read from the clipboard. Names from the file
// section are not cut to it.
constexpr int kMaxNameChars = 200;

// ---- Services ----

// The project's item broadcast and in-use question for text styles.
void ProjRenumber(int from, int to) {
    // The pair tells what happened: (0, at) a style was inserted, (n, 0) style n was deleted, and
    // two nonzero numbers a move.
    Proj_RenumberItems(uint32_t(kObjKindTextStyle), from, to);
}
void ProjNotify(int n) {
    Proj_NotifyItemChanged(uint32_t(kObjKindTextStyle), n);
}
int ProjInUse(int n) {
    return Proj_IsItemInUse(uint32_t(kObjKindTextStyle), n);
}
// Not owned: the object given to TxSty_SetFonts is used by address, so it must stay alive until it
// is replaced or cleared with null.
TXSTY_FONTS* gFonts = nullptr;
// The installed fonts, else the utility library's.
TXSTY_FONTS* Fonts() {
    return gFonts ? gFonts : TxSty_UtilFonts();
}

// ---- Built-in styles (string resources 22136 to 22147) ----
struct BuiltIn {
    // The size is in points; TxSty_AddDefaults multiplies it by 20 to get the twips a style
    // stores.
    const char* name;
    int points;
    uint32_t attrs;
};
// A row's position is the style's number, so rows must not be reordered. TxSty_DropOldTitleStyles,
// for one, sends texts to styles 1, 2 and 3 by number.
const BuiltIn kBuiltIns[TXSTY_BUILTIN] = {
    {"Question", 11, 0},
    {"Scale", 10, 0},
    {"Graphic Text", 12, 0},
    {"Report Figure", 9, 0},
    {"Report Name", 16, TXSTY_BOLD},
    {"Report Caption", 11, 0},
    {"Slide Figure", 12, 0},
    {"Slide Name", 36, TXSTY_BOLD},
    {"Slide Caption", 13, 0},
    {"Title", 18, TXSTY_ITALIC},
    {"Header-Footer", 9, TXSTY_ITALIC},
    {"Frame Buttons", 11, 0},
};

// Old preset codes 1-13 (bits 4-7 of an older style's flags).
const char kTimes[] = "Times New Roman"; // string 22133
const char kCourier[] = "Courier New";   // string 22135
// Point sizes for codes 1 to 6, which are bold. The two tables after it both serve codes 7 to 13,
// and the fixed-pitch flag chooses between them.
const int kPresetBold[6] = {25, 18, 14, 12, 9, 7};
const int kPresetFixed[7] = {7, 8, 10, 12, 15, 20, 30};
const int kPresetTimes[7] = {8, 10, 12, 14, 18, 24, 36};

// ---- Helpers ----

bool Enter(uint16_t src) {
    // True means the caller must leave at once without doing its work.
    return TErr_Enter(src);
}

// Numbers start at 1. The header styles -2 and -3 are not found here; TxSty_GetRcd handles them.
// The pointer must not be kept across ResizeStyles, which may move the block.
TXSTY_RCD* At(const TXSTY_LIST* l, int n) {
    return (l && l->styles && n >= 1 && n <= l->count) ? &l->styles[n - 1] : nullptr;
}

// Resizes the style block to count records.
bool ResizeStyles(TXSTY_LIST* l, int count) {
    // The block may move, so the pointer is written back whatever the outcome. The list's count is
    // left to the caller.
    void* v = l->styles;
    TUtil()->ShoReSize(&v, int32_t(count * sizeof(TXSTY_RCD)));
    l->styles = static_cast<TXSTY_RCD*>(v);
    return !TErr_Pending();
}

char* DupStr(const char* s) {
    // Null and empty strings both give null, so an empty name is stored as no name. Otherwise the
    // caller owns the new block.
    char* h = nullptr;
    if (s && *s) TUtil()->ShoStrCpy(&h, s);
    return h;
}

// "Copy of " and a name, at most 200 characters.
char* CopyOfName(const char* name) {
    char buf[kMaxNameChars + 1];
    // The prefix takes 8 characters, which leaves 192 for the name; a longer one is cut at its
    // end.
    std::snprintf(buf, sizeof buf, "Copy of %s", name ? name : "");
    return DupStr(buf);
}

// A block read from outside as a string: made zero-terminated within itself.
bool TerminateBlock(char** holder) {
    char* s = *holder;
    if (!s) return true;
    int32_t n = TSho_Size(s);
    if (n > 0 && TextBlock_IsSound(s)) return true;
    void* v = s;
    TUtil()->ShoReSize(&v, n + 1);
    *holder = static_cast<char*>(v);
    return !TErr_Pending();
}

} // namespace

// ---- Codecs ----

// The stored layouts, one description each for the reader, the writer and
// the layout listing; the pointers come back null. A style keeps only its
// attribute flags from a file.
template <class IO> void Fields(IO& io, TXSTY_RCD& r) {
    // The order and widths of these calls are the stored layout, used by the file section as well
    // as the clipboard item. Changing one makes existing data unreadable.
    ZQ_PTR(io, "util", r.util);
    ZQ_PTR(io, "name", r.name);
    io.I16("face", r.face);
    io.I16("size", r.size);
    io.UnkeptBits("flags", r.flags, ~uint32_t(TXSTY_ATTRS));
    io.U32("colour", r.colour);
    io.I16("lineHeight", r.lineHeight);
    io.I16("ascent", r.ascent);
    io.U32("unused24", r.unused24);
}

template <class IO> void Fields(IO& io, TXSTY_LIST& l) {
    // The two header styles are stored inside the list header, so they travel without name blocks
    // of their own.
    ZQ_PTR(io, "util", l.util);
    io.I16("count", l.count);
    io.I16("fixed", l.fixed);
    ZQ_PTR(io, "styles", l.styles);
    io.Sub("header2", l.header2);
    io.Sub("header3", l.header3);
}

void TxSty_EncodeRcd(const TXSTY_RCD& r, uint8_t* out) {
    pbase::WriteFields(out, TXSTY_RCD_SIZE, r);
}
void TxSty_DecodeRcd(const uint8_t* in, TXSTY_RCD& r) {
    // The decoded record is not ready for use: the caller sets the utility link and the name, as
    // Append and TxSty_FromClip do.
    pbase::ReadFields(in, TXSTY_RCD_SIZE, r);
}
void TxSty_EncodeListHeader(const TXSTY_LIST& l, uint8_t* out) {
    pbase::WriteFields(out, TXSTY_LIST_SIZE, l);
}
void TxSty_DecodeListHeader(const uint8_t* in, TXSTY_LIST& l) {
    pbase::ReadFields(in, TXSTY_LIST_SIZE, l);
}

std::string TxSty_Layouts() {
    return pbase::LayoutText<TXSTY_RCD>("TXSTY_RCD", TXSTY_RCD_SIZE) +
           pbase::LayoutText<TXSTY_LIST>("TXSTY_LIST (header)", TXSTY_LIST_SIZE);
}

void TxSty_SetFonts(TXSTY_FONTS* fonts) {
    gFonts = fonts;
}

// ---- Records ----

void TxSty_InitRcd(TXSTY_RCD* r) {
    // The record is overwritten without freeing anything, so it must not own a name. Its defaults
    // are face 1 and 220 twips, which is 11 points. The line height stays 0 until
    // TxSty_CalcMetrics has run.
    if (Enter(kSrcInitRcd)) return;
    if (!r) {
        TErr_Report(kSrcInitRcd, 0xD003);
        return;
    }
    *r = {};
    r->util.m_pUtil = TUtil();
    r->face = 1;
    r->size = 220;
}

void TxSty_FreeRcd(TXSTY_RCD* r) {
    if (Enter(kSrcFreeRcd)) return;
    if (!r) {
        TErr_Report(kSrcFreeRcd, 0xD003);
        return;
    }
    // Releases the name alone; the record's own memory stays with the caller.
    r->name = TSho_Free(r->name);
    TErr_Exit(kSrcFreeRcd);
}

TXSTY_RCD* TxSty_GetRcd(const TXSTY_LIST* list, int n) {
    if (!list) return nullptr;
    // The header styles are part of the list struct and so exist even in an empty list. Other
    // numbers outside 1 to count give null without a report.
    if (n == -2) return const_cast<TXSTY_RCD*>(&list->header2);
    if (n == -3) return const_cast<TXSTY_RCD*>(&list->header3);
    return At(list, n);
}

const char* TxSty_GetName(const TXSTY_LIST* list, int n) {
    if (Enter(kSrcGetName)) return nullptr;
    const TXSTY_RCD* r = TxSty_GetRcd(list, n);
    return r ? r->name : nullptr;
}

// Name and measured values are left out of the comparison, but colour counts. Flag bits other than
// the attributes are masked off on both sides.
int TxSty_SameFont(const TXSTY_LIST*, const TXSTY_RCD* a, const TXSTY_RCD* b) {
    if (!a || !b) return 0;
    return a->face == b->face && a->size == b->size && a->colour == b->colour &&
           (a->flags & TXSTY_ATTRS) == (b->flags & TXSTY_ATTRS);
}

// ---- Fonts ----

void TxSty_MakeLogFont(const TXSTY_RCD* style, TXSTY_LOGFONT* lf) {
    // Leaves the height at 0 for the caller to set: TxSty_CalcMetrics wants the style's real size,
    // while TxSty_EditValidate tests the face at one set height.
    if (Enter(kSrcMakeLogFont)) return;
    if (!style || !lf) {
        TErr_Report(kSrcMakeLogFont, 0xD001);
        return;
    }
    *lf = {};
    lf->weight = (style->flags & TXSTY_BOLD) ? 700 : 400;
    lf->italic = (style->flags & TXSTY_ITALIC) ? 1 : 0;
    lf->underline = (style->flags & TXSTY_UNDERLINE) ? 1 : 0;
    lf->outPrecision = 7; // TrueType only
    TXSTY_FONTS* f = Fonts();
    const char* face = f->GetFileFaceName(style->face);
    std::snprintf(lf->faceName, sizeof lf->faceName, "%s", face ? face : "");
    lf->pitchAndFamily = uint8_t(f->GetFileFacePitchFamily(style->face));
    lf->charSet = uint8_t(f->GetFileFaceCharSet(style->face));
}

void TxSty_CalcMetrics(TXSTY_RCD* style) {
    const uint16_t src = kSrcCalcMetrics;
    if (Enter(src)) return;
    if (!style) {
        TErr_Report(src, 0xD003);
        return;
    }
    TXSTY_LOGFONT lf;
    TxSty_MakeLogFont(style, &lf);
    if (TErr_Exit(src)) return;
    // A negative height asks for the character height without internal leading, as is usual for
    // logical fonts.
    lf.height = -style->size;
    int height = 0, leading = 0, ascent = 0;
    // On failure the style keeps its earlier line height and ascent.
    if (Fonts()->MeasureFont(lf, &height, &leading, &ascent) != 0) {
        TErr_Report(src, 0xD801);
        return;
    }
    style->lineHeight = int16_t(height + leading);
    style->ascent = int16_t(ascent);
}

int TxSty_GetLineHeight(const TXSTY_LIST* list, int n) {
    if (Enter(kSrcGetLineHeight)) return 0;
    const TXSTY_RCD* r = At(list, n);
    if (!r) {
        TErr_Report(kSrcGetLineHeight, 0xD005);
        return 0;
    }
    return r->lineHeight;
}

void TxSty_SelectFont(const TXSTY_RCD* style, TXSTY_PAINTER* painter) {
    const uint16_t src = kSrcSelectFont;
    if (Enter(src)) return;
    if (!style) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (!painter) {
        TErr_Report(src, 0xD001);
        return;
    }
    // The allowed range of 80 to 1440 twips is 4 to 72 points.
    if (style->size < 80 || style->size > 1440) {
        TErr_Report(src, 0xD011);
        return;
    }
    // The painter is told whether the size is above 260 twips, which is 13 points, when it picks
    // the system face.
    int sys = painter->FileToSysFace(style->face, style->size > 260);
    // The line height passed on is the stored one, so TxSty_CalcMetrics must have run since the
    // last change of face, size or attributes.
    painter->SetFont(sys, style->size, (style->flags & TXSTY_BOLD) != 0,
                     (style->flags & TXSTY_ITALIC) != 0, (style->flags & TXSTY_UNDERLINE) != 0,
                     style->colour, style->lineHeight, 1);
    TErr_Exit(src);
}

void TxSty_SelectFontByIndex(const TXSTY_LIST* list, TXSTY_PAINTER* painter, int n) {
    const uint16_t src = kSrcSelectFontByIndex;
    if (Enter(src)) return;
    // -2 and -3 are the two styles the list's header keeps.
    const TXSTY_RCD* r = TxSty_GetRcd(list, n);
    if (!r) {
        TErr_Report(src, 0xD005);
        return;
    }
    TxSty_SelectFont(r, painter);
    TErr_Exit(src);
}

// Finds a narrow width at which the text still wraps into the wanted lines. Call it first with
// lines = 1, which fills *width and *words. A later call with more lines starts from those two
// values, leaves them unchanged and returns the width found.
int TxSty_FitWrapWidth(const TXSTY_RCD* style, TXSTY_PAINTER* painter, void* wrap, const char* text,
                       int lines, int* width, int* words, int precision) {
    const uint16_t src = kSrcFitWrapWidth;
    if (Enter(src)) return 0;
    if (!painter || !width || !words) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    if (lines < 1 || precision < 1) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    if (!text || !*text) {
        *width = 0;
        *words = 0;
        return 0;
    }
    // One wrap at W: false when it fails (error pending) ; fit tells whether
    // the text wrapped into the wanted lines.
    int extent = 0, got = 0, count = 0;
    auto wrapAt = [&](int w, bool* fit) {
        TxSty_SelectFont(style, painter);
        if (TErr_Exit(src)) return false;
        int failed = painter->TextWrap(text, wrap, w, &extent, &got, &count);
        if (!failed && !wrap) {
            TErr_Report(src, 0xD011);
            return false;
        }
        *fit = !failed;
        return true;
    };
    bool fit = false;
    if (lines == 1) {
        // The single line is tried at the largest 16-bit width, and that width is also the answer
        // if the text does not fit even there.
        if (!wrapAt(32767, &fit)) return 0;
        *words = count;
        *width = fit ? extent : 32767;
        return *width;
    }
    int w = *width;
    // A single word offers no place to break, so more lines cannot make it narrower.
    if (*words <= 1) return w;
    int step = w, best = w;
    bool shrink = true;
    // Halves the step each round, going narrower after a fit and wider after a failure. From 1000
    // it tries 500; if that fails, 750; if that fits using 740, it goes on from 740 with 740 - 125
    // = 615. The search ends after the first step below precision.
    do {
        step /= 2;
        w = shrink ? w - step : w + step;
        if (!wrapAt(w, &fit)) return best;
        if (!fit || got > lines) {
            shrink = false;
        } else {
            shrink = true;
            // Continues from the width the lines really used, which can be less than the width
            // tried.
            best = w = extent;
            // With as many lines as words each word already stands alone, so no narrower width is
            // worth trying.
            if (got == *words) break;
        }
    } while (step >= precision);
    return best;
}

// Finds how many characters can be kept before an ellipsis so that the text fits. *kept stays 0
// when the whole text fits or is empty, so 0 means that no shortening is needed.
void TxSty_FitEllipsis(const TXSTY_RCD* style, TXSTY_PAINTER* painter, void* wrap, const char* text,
                       int* width, int lines, int* kept, int* usedWidth) {
    const uint16_t src = kSrcFitEllipsis;
    if (Enter(src)) return;
    if (!painter || !width || !kept || !usedWidth) {
        TErr_Report(src, 0xD001);
        return;
    }
    if (!wrap) {
        TErr_Report(src, 0xD002);
        return;
    }
    MORVELL_UTIL* u = TUtil();
    int len = text ? int(std::strlen(text)) : 0;
    if (lines < 1 || u->NumPlainTextChars(text) > 1200) {
        TErr_Report(src, 0xD005);
        return;
    }
    *kept = 0;
    *usedWidth = 0;
    int n = text ? u->PtcToAnsi(nullptr, text, 1200) : 0;
    if (n == 0) return;
    int extent = 0, got = 0, words = 0;
    TxSty_SelectFont(style, painter);
    if (TErr_Exit(src)) return;
    if (!painter->TextWrap(text, wrap, *width, &extent, &got, &words) && got <= lines) {
        *usedWidth = extent;
        return;
    }
    // The shortened text: at most the codes of the whole text, o characters
    // and "...".
    std::vector<char> buf(size_t(len) + 4);
    // One character with the ellipsis is the shortest form allowed. If even that is too wide,
    // *width is raised to hold it, so callers must read *width again.
    u->PtcCpyEllipsis(buf.data(), text, 1);
    if (TErr_Exit(src)) return;
    int w1 = painter->TextLineLen(buf.data());
    *usedWidth = w1;
    *kept = 1;
    if (w1 > *width) {
        *width = w1;
        return;
    }
    // Texts of up to three characters are not searched further and stay at one kept character.
    if (n <= 3) return;
    // Bisects between lo and hi, starting in the middle and rounding up. With n = 10 it tries 6;
    // if that fits, 8; if that fails, 7; if that fits, 8 once more, whose failure gives no smaller
    // candidate and ends the loop with 7 kept.
    int hi = n, lo = 1, o = (n + 2) / 2;
    for (;;) {
        u->PtcCpyEllipsis(buf.data(), text, o);
        TxSty_SelectFont(style, painter);
        if (TErr_Exit(src)) return;
        int w = 0;
        bool fits;
        if (lines == 1) {
            // For one line the plain text length is enough; a negative length counts as not
            // fitting.
            w = painter->TextLineLen(buf.data());
            fits = w >= 0 && w <= *width;
        } else {
            fits = !painter->TextWrap(buf.data(), wrap, *width, &w, &got, &words) && got <= lines;
        }
        int next;
        if (fits) {
            // A count can be tried twice, so the result is changed only by a longer text that
            // fits.
            if (o > *kept) {
                *kept = o;
                *usedWidth = w;
            }
            next = (o + hi + 1) / 2;
            if (o >= next || lo == next) break;
            lo = o;
        } else {
            next = (o + lo + 1) / 2;
            if (next >= o || next == hi) break;
            hi = o;
        }
        o = next;
    }
}

int TxSty_TwipsToHtmlSize(int size) {
    if (Enter(kSrcHtmlSize)) return 2;
    // Each bound belongs to the next size up: 220 twips give 2, 230 give 3, and 510 or more give
    // 7.
    if (size < 170) return 1;
    if (size < 230) return 2;
    if (size < 290) return 3;
    if (size < 350) return 4;
    if (size < 430) return 5;
    if (size < 510) return 6;
    return 7;
}

int TxSty_HtmlSizeOf(const TXSTY_RCD* style) {
    return style ? TxSty_TwipsToHtmlSize(style->size) : 2;
}

int TxSty_TwipsToPixels(int size) {
    if (size < 80 || size > 1440) {
        TErr_Report(kSrcTwipsToPixels, 0xD005);
        return 15;
    }
    // 15 twips make a pixel at 96 dots per inch, and adding 7 rounds to the nearest: 220 gives 227
    // / 15 = 15. That is also the value returned for a size out of range.
    return (size + 7) / 15;
}

// ---- Rich-edit controls ----

namespace {
// Until operations are set, loading and unloading return 0 without touching the control.
TXSTY_RICHEDIT gRich = {nullptr, nullptr};

// The base format of style n, or of no style (n = -1); false after reporting
// 0xD005 for another n without a style.
bool BaseFormat(const TXSTY_LIST* list, int n, uint16_t src, TXSTY_RCD* base) {
    *base = {};
    // No style means face -1 and 180 twips, which is 9 points, with no attributes and colour 0.
    if (n == -1) {
        base->face = -1;
        base->size = 180;
        return true;
    }
    // The caller gets a flat copy that shares the name pointer with the list, so it must not free
    // that name.
    const TXSTY_RCD* r = At(list, n);
    if (!r) {
        TErr_Report(src, 0xD005);
        return false;
    }
    *base = *r;
    return true;
}
} // namespace

void TxSty_SetRichEdit(const TXSTY_RICHEDIT* ops) {
    gRich = ops ? *ops : TXSTY_RICHEDIT{nullptr, nullptr};
}

int TxSty_LoadRichEdit(const TXSTY_LIST* list, int n, void* facePrefs, const char* text,
                       void* control) {
    const uint16_t src = kSrcLoadRichEdit;
    if (Enter(src)) return 0;
    TXSTY_RCD b;
    // Load and unload both take their font values from BaseFormat, so the same n has to be given
    // to both for the same base.
    if (!BaseFormat(list, n, src, &b) || !gRich.load) return 0;
    int rc = gRich.load(b.face, facePrefs, b.size, (b.flags & TXSTY_BOLD) != 0,
                        (b.flags & TXSTY_ITALIC) != 0, (b.flags & TXSTY_UNDERLINE) != 0, b.colour,
                        text, control);
    TErr_Exit(src);
    return rc;
}

int TxSty_UnloadRichEdit(const TXSTY_LIST* list, int n, void* facePrefs, char* buffer, int size,
                         int flag, void* control) {
    const uint16_t src = kSrcUnloadRichEdit;
    if (Enter(src)) return 0;
    TXSTY_RCD b;
    if (!BaseFormat(list, n, src, &b) || !gRich.unload) return 0;
    int rc = gRich.unload(b.face, facePrefs, b.size, (b.flags & TXSTY_BOLD) != 0,
                          (b.flags & TXSTY_ITALIC) != 0, (b.flags & TXSTY_UNDERLINE) != 0, b.colour,
                          buffer, size, flag, control);
    TErr_Exit(src);
    return rc;
}

// ---- List ----

void TxSty_NewList(TXSTY_LIST** out) {
    const uint16_t src = kSrcNewList;
    if (Enter(src)) return;
    if (!out) {
        TErr_Report(src, 0xD002);
        return;
    }
    auto* l = TSho_Alloc<TXSTY_LIST>(int32_t(sizeof(TXSTY_LIST)));
    if (TErr_Exit(src) || !l) return;
    l->util.m_pUtil = TUtil();
    int arial;
    // The file faces are announced before the first face number is looked up; both header styles
    // depend on that number.
    Fonts()->OnNewFileFaces();
    arial = Fonts()->GetFileFaceNumber("Arial", -1, -1);
    TxSty_InitRcd(&l->header2);
    l->header2.face = int16_t(arial);
    // The header styles are 10 points and, in bold, 14 points. They have no names and are not part
    // of the count.
    l->header2.size = 200;
    TxSty_InitRcd(&l->header3);
    l->header3.face = int16_t(arial);
    l->header3.size = 280;
    l->header3.flags = TXSTY_BOLD;
    // Measured here because TxSty_Insert measures only the styles it adds, and TxSty_SelectFont
    // uses the stored line height.
    TxSty_CalcMetrics(&l->header2);
    TxSty_CalcMetrics(&l->header3);
    *out = l;
    TErr_Exit(src);
}

void TxSty_FreeList(TXSTY_LIST** holder) {
    const uint16_t src = kSrcFreeList;
    if (Enter(src)) return;
    if (!holder) {
        TErr_Report(src, 0xD002);
        return;
    }
    TXSTY_LIST* l = *holder;
    if (!l) return;
    // The names go first, since their only pointers lie in the style block that is freed after the
    // loop.
    for (int i = 1; i <= l->count; i++) {
        TXSTY_RCD* r = At(l, i);
        if (!r) break;
        r->name = TSho_Free(r->name);
        if (TErr_Exit(src)) return;
    }
    l->styles = TSho_Free(l->styles);
    l->header2.name = TSho_Free(l->header2.name);
    l->header3.name = TSho_Free(l->header3.name);
    if (TErr_Exit(src)) return;
    *holder = TSho_Free(l);
    TErr_Exit(src);
}

void TxSty_CopyList(const TXSTY_LIST* list, TXSTY_LIST** out) {
    const uint16_t src = kSrcCopyList;
    if (Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (!out) {
        TErr_Report(src, 0xD002);
        return;
    }
    auto* c = TSho_Alloc<TXSTY_LIST>(int32_t(sizeof(TXSTY_LIST)));
    if (TErr_Exit(src) || !c) return;
    *c = *list;
    // After the flat copy the new list still points at the source's blocks. The pointers are
    // cleared before anything can fail, so that freeing the copy cannot free the source's memory.
    c->util.m_pUtil = TUtil();
    c->styles = nullptr;
    c->header2.name = nullptr;
    c->header3.name = nullptr;
    // The count starts at 0 and follows the records actually filled, so the list is consistent
    // wherever the loop stops.
    c->count = 0;
    if (list->count > 0 && !ResizeStyles(c, list->count)) {
        TErr_Exit(src);
        TxSty_FreeList(&c);
        return;
    }
    for (int i = 1; i <= list->count; i++) {
        c->styles[i - 1] = list->styles[i - 1];
        c->styles[i - 1].name = DupStr(list->styles[i - 1].name);
        c->count = int16_t(i);
        if (TErr_Pending()) break;
    }
    *out = c;
    TErr_Exit(src);
}

// Returns the new number, or 0 on failure. A style put into the list gives up its name to it; if
// the insertion fails earlier, the name is still the caller's. Freeing the record after a 0 is
// right in both cases, because a name that was handed over is null by then.
int TxSty_Insert(TXSTY_LIST* list, TXSTY_RCD* style, int at) {
    const uint16_t src = kSrcInsert;
    if (Enter(src)) return 0;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    if (!style) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    if (list->count >= TXSTY_MAX) {
        TErr_Report(src, 0xD009);
        return 0;
    }
    // Built-in places are closed to new styles. TxSty_AddDefaults gets past this by keeping the
    // fixed count below the number it is adding.
    if (at >= 1 && at <= list->fixed) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    // Measuring comes before any change to the list, so a font that cannot be measured leaves the
    // list as it was.
    TxSty_CalcMetrics(style);
    if (TErr_Exit(src)) return 0;
    if (style->lineHeight == 0) {
        TErr_Report(src, 0xD801);
        return 0;
    }
    int n = list->count;
    if (at <= 0 || at > n) at = n + 1;
    if (!ResizeStyles(list, n + 1)) {
        TErr_Exit(src);
        return 0;
    }
    // With 5 styles and at = 3, the three records 3 to 5 move to 4 to 6. When appending, at is n +
    // 1 and nothing moves.
    std::memmove(&list->styles[at], &list->styles[at - 1], size_t(n - at + 1) * sizeof(TXSTY_RCD));
    list->styles[at - 1] = *style;
    list->styles[at - 1].util.m_pUtil = TUtil();
    style->name = nullptr; // the list holds the name now
    list->count = int16_t(n + 1);
    // Existing references are renumbered before the change notice, so that number at already means
    // the new style when the notice goes out.
    ProjRenumber(0, at);
    ProjNotify(at);
    if (TErr_Exit(src)) return 0;
    return at;
}

void TxSty_Delete(TXSTY_LIST* list, int n) {
    const uint16_t src = kSrcDelete;
    if (Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (n <= list->fixed || n > list->count || !At(list, n)) {
        TErr_Report(src, 0xD005);
        return;
    }
    // A style that is still used cannot be deleted, as its users would be left with another
    // style's number.
    if (ProjInUse(n)) {
        TErr_Report(src, 0xD010);
        return;
    }
    // Saved first, because the move below overwrites the record that holds the only pointer to the
    // name.
    char* name = list->styles[n - 1].name;
    int count = list->count;
    std::memmove(&list->styles[n - 1], &list->styles[n], size_t(count - n) * sizeof(TXSTY_RCD));
    // The count drops before the block shrinks, so it does not run past the block's end.
    list->count = int16_t(count - 1);
    ResizeStyles(list, count - 1);
    TSho_Free(name);
    ProjRenumber(n, 0);
    TErr_Exit(src);
}

// The style goes in front of the one now numbered to, counted before the move. With from = 14 and
// to = 17 it ends up as 16, because taking it out shifts 15 and 16 down; with from = 17 and to =
// 14 it becomes 14.
void TxSty_Move(TXSTY_LIST* list, int to, int from) {
    const uint16_t src = kSrcMove;
    if (Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    int count = list->count;
    // "To the end" is the place after the last style, so that the broadcast
    // moves references of from to the last number.
    if (to <= 0 || to > count) to = count + 1;
    // Neither end may lie among the built-in styles, whose numbers have to stay as they are.
    if (from <= list->fixed || from > count || to <= list->fixed || !At(list, from)) {
        TErr_Report(src, 0xD005);
        return;
    }
    if (to == from) return;
    // The record is moved whole, name pointer included, so no block changes owner and nothing is
    // allocated.
    TXSTY_RCD moved = list->styles[from - 1];
    std::memmove(&list->styles[from - 1], &list->styles[from],
                 size_t(count - from) * sizeof(TXSTY_RCD));
    int place = from < to ? to - 1 : to;
    // The gap at from is closed by now. This opens one at place by shifting the count - place
    // records behind it up by one.
    std::memmove(&list->styles[place], &list->styles[place - 1],
                 size_t(count - place) * sizeof(TXSTY_RCD));
    list->styles[place - 1] = moved;
    ProjRenumber(from, to);
    TErr_Exit(src);
}

void TxSty_AddDefaults(TXSTY_LIST* list, int, int fromFixed) {
    const uint16_t src = kSrcAddDefaults;
    if (Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    // Either starts over at style 1 or continues after the built-in styles the list already has.
    // Styles of the user that lie at these places are pushed up by the insertions.
    int first = fromFixed ? list->fixed + 1 : 1;
    if (!fromFixed) list->fixed = 0;
    for (int i = first; i <= TXSTY_BUILTIN; i++) {
        const BuiltIn& b = kBuiltIns[i - 1];
        TXSTY_RCD r;
        TxSty_InitRcd(&r);
        r.size = int16_t(b.points * 20);
        r.flags = b.attrs;
        r.name = DupStr(b.name);
        TxSty_Insert(list, &r, i);
        if (TErr_Exit(src)) {
            TxSty_FreeRcd(&r);
            return;
        }
        // Raised one at a time, so a failure part way leaves a count that matches the built-in
        // styles really added.
        list->fixed = int16_t(i);
    }
    list->fixed = TXSTY_BUILTIN;
}

// out is overwritten without freeing its old name, so it must not own one. It gets a name of its
// own, which the caller has to free.
void TxSty_CopyRcd(const TXSTY_LIST* list, TXSTY_RCD* out, int n) {
    const uint16_t src = kSrcCopyRcd;
    if (Enter(src)) return;
    const TXSTY_RCD* r = At(list, n);
    if (!r || !out) {
        TErr_Report(src, out ? 0xD005 : 0xD001);
        return;
    }
    *out = *r;
    out->name = DupStr(r->name);
    TErr_Exit(src);
}

void TxSty_ReplaceRcd(TXSTY_LIST* list, const TXSTY_RCD* rec, int n) {
    const uint16_t src = kSrcReplaceRcd;
    if (Enter(src)) return;
    TXSTY_RCD* r = At(list, n);
    if (!r || !rec) {
        TErr_Report(src, rec ? 0xD005 : 0xD001);
        return;
    }
    // The new name is made before the old one is freed, so a failed copy leaves the style
    // unchanged, and rec may even be the style itself.
    char* name = DupStr(rec->name);
    if (TErr_Exit(src)) return;
    TSho_Free(r->name);
    *r = *rec;
    // Measured values come from rec as they are, and no notice is sent; both are left to the
    // caller.
    r->util.m_pUtil = TUtil();
    r->name = name;
    TErr_Exit(src);
}

// ---- File section ----

int TxSty_WriteSection(const TXSTY_LIST* list, TILE_RCDIO& io) {
    const uint16_t src = kSrcWriteSection;
    if (Enter(src)) return 1;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 1;
    }
    // One checksum runs through everything written: the header, each record followed by its name,
    // and the face table. It is stored last. ReadCurrent takes the parts in the same order, so the
    // two must change together.
    uint32_t cs = 0;
    uint8_t hdr[TXSTY_LIST_SIZE];
    TxSty_EncodeListHeader(*list, hdr);
    int rc = io.WriteSized(hdr, int(sizeof hdr), &cs);
    for (int i = 1; rc == 0 && i <= list->count; i++) {
        uint8_t rec[TXSTY_RCD_SIZE];
        TxSty_EncodeRcd(list->styles[i - 1], rec);
        rc = io.WriteSized(rec, int(sizeof rec), &cs);
        if (rc == 0) rc = TextBlock_Write(io, list->styles[i - 1].name, &cs);
    }
    if (rc == 0) rc = Fonts()->WriteFileFaces(io, &cs);
    if (rc == 0) rc = io.WriteCS(cs);
    TErr_Exit(src);
    return rc;
}

namespace {

// Replaces face and size of an older style by its preset code; false for the
// codes without a usable face (14 and 15), which keep the record's own.
bool ApplyOldPreset(int code, bool fixedPitch, char* face, int16_t* size, uint32_t* flags) {
    const char* f;
    int points;
    // Codes 1 to 6 replace all attributes by bold, while 7 to 13 leave them alone. Code 9 gives 12
    // points, so 240 twips, or 10 points in the fixed-pitch face.
    if (code >= 1 && code <= 6) {
        f = kTimes;
        points = kPresetBold[code - 1];
        *flags = TXSTY_BOLD;
    } else if (code >= 7 && code <= 13) {
        f = fixedPitch ? kCourier : kTimes;
        points = fixedPitch ? kPresetFixed[code - 7] : kPresetTimes[code - 7];
    } else {
        return false;
    }
    std::snprintf(face, 32, "%s", f);
    *size = int16_t(points * 20);
    return true;
}

int ReadName(TILE_RCDIO& io, TXSTY_RCD& r, uint32_t* cs) {
    void* v = nullptr;
    int rc = io.ReadBlock(&v, cs);
    // The block is attached before the result is checked, so a name that was only partly read
    // still has an owner that can free it.
    r.name = static_cast<char*>(v);
    if (rc == 0 && !TerminateBlock(&r.name)) rc = 1;
    return rc;
}

// Appends style r to list l whose block has room for it.
void Append(TXSTY_LIST* l, const TXSTY_RCD& r) {
    l->styles[l->count] = r;
    l->styles[l->count].util.m_pUtil = TUtil();
    l->count++;
}

int ReadCurrent(TILE_RCDIO& io, TXSTY_LIST* l) {
    const uint16_t src = kSrcReadCurrent;
    uint32_t cs = 0;
    uint8_t buf[TXSTY_LIST_SIZE];
    int len = 0;
    int rc = io.ReadSized(buf, &len, int(sizeof buf), &cs);
    if (rc) return rc;
    if (len != int(TXSTY_LIST_SIZE)) return 3;
    TXSTY_LIST h;
    TxSty_DecodeListHeader(buf, h);
    // An empty list is refused, as is a fixed count larger than the list. Result 3 stands for such
    // malformed contents throughout both readers.
    if (h.count <= 0 || h.fixed < 0 || h.fixed > h.count) return 3;
    // The header styles keep the list's own utility links and carry no names.
    l->header2 = h.header2;
    l->header3 = h.header3;
    l->header2.util.m_pUtil = TUtil();
    l->header3.util.m_pUtil = TUtil();
    // Makes room for all the styles at once, while the count stays 0 and rises with each Append.
    if (!ResizeStyles(l, h.count)) return 1;
    int rev = io.Revision();
    for (int i = 1; i <= h.count; i++) {
        uint8_t rec[TXSTY_RCD_SIZE];
        rc = io.ReadSized(rec, &len, int(sizeof rec), &cs);
        if (rc) return rc;
        if (len != int(TXSTY_RCD_SIZE)) return 3;
        TXSTY_RCD r;
        TxSty_DecodeRcd(rec, r);
        rc = ReadName(io, r, &cs);
        // Appended even when reading the name failed, so that the list owns the block and releases
        // it with the other names.
        Append(l, r);
        if (rc) return rc;
        // Up to this revision styles 4 to 6 take set sizes of 9, 16 and 11 points, the same as the
        // built-in report styles, whatever the record says.
        if (rev <= 2913) {
            static const int16_t kSizes456[3] = {180, 320, 220};
            if (i >= 4 && i <= 6) l->styles[i - 1].size = kSizes456[i - 4];
        }
    }
    l->fixed = h.fixed;
    // The face table follows the styles and has to be read before any measuring, because the face
    // numbers refer to it.
    rc = Fonts()->ReadFileFaces(io, &cs);
    if (rc) return rc;
    rc = io.ReadCS(cs);
    if (rc) return rc;
    // The stored line heights and ascents are replaced by values measured with the fonts at hand.
    for (int i = 1; i <= l->count && !TErr_Pending(); i++)
        TxSty_CalcMetrics(&l->styles[i - 1]);
    TxSty_CalcMetrics(&l->header2);
    TxSty_CalcMetrics(&l->header3);
    TErr_Exit(src);
    return 0;
}

int ReadOld(TILE_RCDIO& io, TXSTY_LIST* l, int* oldTitles) {
    const uint16_t src = kSrcReadOld;
    uint32_t cs = 0;
    uint8_t head[4];
    int len = 0;
    int rc = io.ReadSized(head, &len, int(sizeof head), &cs);
    if (rc) return rc;
    if (len != 4) return 3;
    int count = pbase::LoadI16(head), fixed = pbase::LoadI16(head + 2);
    if (count <= 0 || fixed < 0 || fixed > count) return 3;
    if (!ResizeStyles(l, count)) return 1;
    for (int i = 1; i <= count; i++) {
        uint8_t rec[TXSTY_OLD_RCD_SIZE];
        rc = io.ReadSized(rec, &len, int(sizeof rec), &cs);
        if (rc) return rc;
        if (len != int(TXSTY_OLD_RCD_SIZE)) return 3;
        // 0 ignored, 4 face name (32, zero-terminated), 36 size, 38 flags
        // (0-2 attributes, 4-7 preset code, 8 fixed-pitch preset), 40 ignored.
        char face[33] = {};
        // The buffer has one zeroed byte more than the stored name, so a face name that fills all
        // 32 bytes still ends.
        std::memcpy(face, rec + 4, 32);
        TXSTY_RCD r;
        TxSty_InitRcd(&r);
        r.size = pbase::LoadI16(rec + 36);
        uint16_t oldFlags = pbase::LoadU16(rec + 38);
        r.flags = oldFlags & TXSTY_ATTRS;
        r.colour = 0;
        int code = (oldFlags >> 4) & 0xF;
        if (code) {
            // The result can be ignored: for codes 14 and 15 face and size keep what the record
            // gave.
            ApplyOldPreset(code, (oldFlags & 0x100) != 0, face, &r.size, &r.flags);
            // Tells the caller that style 10 or 11 came from a preset.
            if ((i == 10 || i == 11) && oldTitles) *oldTitles = 1;
        }
        // Older records name their face, so the name is turned into a file face number here. No
        // face table follows, and the style can be measured straight away.
        r.face = int16_t(Fonts()->GetFileFaceFor20(face));
        rc = ReadName(io, r, &cs);
        Append(l, r);
        if (rc) return rc;
        TxSty_CalcMetrics(&l->styles[i - 1]);
        if (TErr_Pending()) break;
    }
    l->fixed = int16_t(fixed);
    if (TErr_Exit(src)) return 1;
    return io.ReadCS(cs);
}

} // namespace

// Reads into a fresh list and sets *holder only on success, so the caller's list is untouched by a
// bad section. Zero is success. The new list supplies the header styles that the older layout does
// not store.
int TxSty_ReadSection(TILE_RCDIO& io, TXSTY_LIST** holder, int* oldTitles) {
    const uint16_t src = kSrcReadSection;
    if (Enter(src)) return 1;
    if (!holder) {
        TErr_Report(src, 0xD002);
        return 1;
    }
    if (oldTitles) *oldTitles = 0;
    TXSTY_LIST* l = nullptr;
    TxSty_NewList(&l);
    if (TErr_Exit(src) || !l) return 1;
    int rc = io.Revision() > 2900 ? ReadCurrent(io, l) : ReadOld(io, l, oldTitles);
    // A pending error makes the read fail even when the input itself was read without trouble.
    if (TErr_Exit(src)) rc = rc ? rc : 1;
    if (rc) {
        if (!TErr_Pending()) TxSty_FreeList(&l);
        return rc;
    }
    *holder = l;
    return 0;
}

// ---- Clipboard ----
// The item: tag 2 (4 bytes), the style number (2 bytes), the 28-byte record,
// then the name and a terminating zero.

int TxSty_ClipSize(const TXSTY_LIST* list, unsigned format, int n) {
    const uint16_t src = kSrcClipSize;
    if (Enter(src)) return 0;
    if (format != Clip_FullFormat()) return 0;
    const TXSTY_RCD* r = At(list, n);
    if (!r) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    // Tag, number and record make 4 + 2 + 28 = 34 bytes, and the zero adds one: a style named
    // "Title" takes 40. This must agree with what TxSty_ToClip writes, which does not check the
    // room it has.
    return 34 + int(r->name ? std::strlen(r->name) : 0) + 1;
}

void TxSty_ToClip(const TXSTY_LIST* list, unsigned format, uint8_t** cursor, int n) {
    const uint16_t src = kSrcToClip;
    if (Enter(src)) return;
    const TXSTY_RCD* r = At(list, n);
    if (format != Clip_FullFormat() || !r) {
        TErr_Report(src, 0xD005);
        return;
    }
    if (!cursor || !*cursor) {
        TErr_Report(src, 0xD002);
        return;
    }
    uint8_t img[TXSTY_RCD_SIZE];
    TxSty_EncodeRcd(*r, img);
    Clip_WriteTagged(cursor, kClipTagTextStyle, int16_t(n), int(TXSTY_RCD_SIZE), img);
    // The tagged write has moved the cursor past the record, so the name goes right behind it.
    uint8_t* p = *cursor;
    size_t len = r->name ? std::strlen(r->name) : 0;
    if (len) std::memcpy(p, r->name, len);
    p[len] = 0;
    *cursor = p + len + 1;
}

// Mode 1 reuses an identical style or inserts the new one, mode 2 inserts in either case, and mode
// 3 only looks and returns -1 if there is none. Otherwise the result is the style's number, 0
// after an error, -1 at the object limit (its text in msg) or -2 for data that is not such an
// item.
int TxSty_FromClip(TXSTY_LIST* list, unsigned format, const uint8_t** cursor, const uint8_t* end,
                   int at, int mode, char* msg) {
    const uint16_t src = kSrcFromClip;
    if (Enter(src)) return 0;
    if (format != Clip_FullFormat()) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    if (!msg) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    if (!cursor || !*cursor || !end || end < *cursor) {
        TErr_Report(src, 0xD002);
        return 0;
    }
    if (mode < 1 || mode > 3) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    // Reading goes through a local cursor, so on -2 the caller's cursor still stands at the item
    // and another reader can try it.
    const uint8_t* name = *cursor;
    int16_t srcValue = 0;
    uint8_t img[TXSTY_RCD_SIZE];
    if (!Clip_ReadTagged(&name, end, kClipTagTextStyle, &srcValue, int(TXSTY_RCD_SIZE), img))
        return -2;
    // The name ends inside the block; at most 200 of its characters are kept.
    const void* z = std::memchr(name, 0, size_t(end - name));
    if (!z) return -2;
    size_t stored = size_t(static_cast<const uint8_t*>(z) - name);
    char kept[kMaxNameChars + 1];
    // A longer name is cut, but the cursor later skips its full stored length, so the next item is
    // found correctly.
    size_t nameLen = stored < size_t(kMaxNameChars) ? stored : size_t(kMaxNameChars);
    std::memcpy(kept, name, nameLen);
    kept[nameLen] = 0;

    int srcNum = srcValue;
    // A source number that the target list does not have is no use as a first guess and is
    // dropped.
    if (srcNum < 1 || srcNum > list->count) srcNum = 0;
    TXSTY_RCD r;
    TxSty_DecodeRcd(img, r);
    r.util.m_pUtil = TUtil();
    r.name = DupStr(kept);
    if (TErr_Exit(src)) return 0;
    *cursor = name + stored + 1;

    // An identical style: same name without regard to case and same font;
    // the source number first.
    auto same = [&](int i) {
        const TXSTY_RCD* s = At(list, i);
        return s && MORVELL_UTIL::StrCmpi(s->name, r.name) == 0 && TxSty_SameFont(list, s, &r);
    };
    int found = 0;
    // Within one project the source number is most likely the very style copied, so it is
    // preferred over an equal style with a lower number.
    if (srcNum && same(srcNum)) found = srcNum;
    for (int i = 1; !found && i <= list->count; i++)
        if (i != srcNum && same(i)) found = i;

    if (mode == 3 || (mode == 1 && found)) {
        TxSty_FreeRcd(&r);
        return found ? found : -1;
    }
    if (mode == 2 && found) {
        // An identical style exists, so the new one is told apart by its name: "Title" becomes
        // "Copy of Title".
        char* copy = CopyOfName(r.name);
        TSho_Free(r.name);
        r.name = copy;
    }
    if (App_CheckObjLimit(App_GetMainFrame(), OBJ_TXSTY, nullptr, msg)) {
        TxSty_FreeRcd(&r);
        return -1;
    }
    int num = TxSty_Insert(list, &r, at);
    // After a successful insertion the list owns the name, so only a failed one is cleaned up
    // here.
    if (!num) TxSty_FreeRcd(&r);
    TErr_Exit(src);
    return num;
}

// ---- Dialog working record ----

namespace {
constexpr uint32_t kAllProps = 0x3FEu; // properties 1 to 9
inline uint32_t Bit(int p) {
    return 1u << p;
}
} // namespace

// Mode 1 prepares a new style, 2 changes style n and 5 starts from a copy of n. When n is out of
// range, mode 2 becomes 1 and the caller sees that in *mode, while mode 5 is refused. The record
// handed out is to be released with TxSty_EditFree or TxSty_EditCommit.
int TxSty_EditBegin(const TXSTY_LIST* list, TXSTY_EDIT** out, int* mode, int n, int qstnrSettings) {
    const uint16_t src = kSrcEditBegin;
    if (Enter(src)) return TErr_PendingCode();
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0xD003;
    }
    if (!out || !mode) {
        TErr_Report(src, 0xD002);
        return 0xD002;
    }
    if (*mode != 1 && *mode != 2 && *mode != 5) {
        TErr_Report(src, 0xD005);
        return 0xD005;
    }
    auto* e = TSho_Alloc<TXSTY_EDIT>(int32_t(sizeof(TXSTY_EDIT)));
    if (TErr_Exit(src) || !e) return TErr_PendingCode();
    TxSty_InitRcd(&e->style);
    e->propMask = kAllProps;
    // A new style cannot be placed among the built-in ones, so for mode 1 the valid numbers start
    // behind them.
    int first = *mode == 1 ? list->fixed + 1 : 1;
    if (n < first || n > list->count) {
        if (*mode == 5) {
            TSho_Free(e);
            TErr_Report(src, 0xD005);
            return 0xD005;
        }
        *mode = 1;
        // With 12 fixed styles of 15, n = 5 gives target 13, the first free place, while n = 0 or
        // n = 20 gives 16, the end.
        e->target = int16_t((n == 0 || n > list->fixed) ? list->count + 1 : list->fixed + 1);
        e->isNew = 1;
    } else if (*mode == 1) {
        e->target = int16_t(n);
        e->isNew = 1;
    } else if (*mode == 5) {
        TxSty_CopyRcd(list, &e->style, n);
        char* copy = CopyOfName(e->style.name);
        TSho_Free(e->style.name);
        e->style.name = copy;
        e->target = int16_t(list->count + 1);
        e->isNew = 1;
    } else {
        TxSty_CopyRcd(list, &e->style, n);
        e->target = int16_t(n);
        // Built-in styles can be changed but not renamed.
        if (n <= list->fixed) e->propMask &= ~Bit(TXSTY_PROP_NAME);
    }
    // Questionnaire settings do not edit face and size here; otherwise the dialog property is the
    // one left out. A property that is not in the mask is neither checked nor applied.
    if (qstnrSettings)
        e->propMask &= ~(Bit(TXSTY_PROP_FACE) | Bit(TXSTY_PROP_SIZE));
    else
        e->propMask &= ~Bit(TXSTY_PROP_DIALOG);
    *out = e;
    if (TErr_Exit(src)) return TErr_PendingCode();
    return 0;
}

int TxSty_EditValidate(const TXSTY_LIST*, const TXSTY_EDIT* edit) {
    if (Enter(kSrcEditValidate) || !edit) return 0;
    if (edit->propMask & Bit(TXSTY_PROP_FACE)) {
        TXSTY_LOGFONT lf;
        TxSty_MakeLogFont(&edit->style, &lf);
        // A set height keeps the size out of this test, so result 1 points to the face and result
        // 2 to the size.
        lf.height = -1000;
        int h = 0, l = 0, a = 0;
        if (Fonts()->MeasureFont(lf, &h, &l, &a) != 0) return 1;
    }
    if ((edit->propMask & Bit(TXSTY_PROP_SIZE)) &&
        (edit->style.size < 80 || edit->style.size > 1440))
        return 2;
    return 0;
}

void TxSty_EditApply(TXSTY_LIST* list, const TXSTY_EDIT* edit) {
    const uint16_t src = kSrcEditApply;
    if (Enter(src)) return;
    // The target is looked up again at this point, so it must still be the same style as when
    // editing began.
    TXSTY_RCD* r = edit ? At(list, edit->target) : nullptr;
    if (!r) {
        TErr_Report(src, 0xD005);
        return;
    }
    uint32_t m = edit->propMask;
    const TXSTY_RCD& s = edit->style;
    if (m & Bit(TXSTY_PROP_NAME)) {
        char* name = DupStr(s.name);
        if (TErr_Exit(src)) return;
        TSho_Free(r->name);
        r->name = name;
    }
    if (m & Bit(TXSTY_PROP_FACE)) r->face = s.face;
    if (m & Bit(TXSTY_PROP_SIZE)) r->size = s.size;
    auto attr = [&](int prop, uint32_t bit) {
        // Replaces one attribute bit and leaves the others: with only bold in the mask, italic
        // stays as the style had it.
        if (m & Bit(prop)) r->flags = (r->flags & ~bit) | (s.flags & bit);
    };
    attr(TXSTY_PROP_BOLD, TXSTY_BOLD);
    attr(TXSTY_PROP_ITALIC, TXSTY_ITALIC);
    attr(TXSTY_PROP_UNDERLINE, TXSTY_UNDERLINE);
    if (m & Bit(TXSTY_PROP_COLOUR)) r->colour = s.colour;
    // Face, size and attributes all affect the measures, so this has to follow the last of them.
    TxSty_CalcMetrics(r);
    if (TErr_Exit(src)) return;
    if (r->lineHeight == 0) TErr_Report(src, 0xD801);
}

void TxSty_EditFree(TXSTY_LIST*, TXSTY_EDIT** holder) {
    const uint16_t src = kSrcEditFree;
    // There is no entry check, so the record can be released while an error is pending. An empty
    // holder is accepted.
    if (!holder || !*holder) return;
    TXSTY_EDIT* e = *holder;
    e->style.name = TSho_Free(e->style.name);
    *holder = TSho_Free(e);
    TErr_Exit(src);
}

void TxSty_EditCommit(TXSTY_LIST* list, TXSTY_EDIT** holder) {
    const uint16_t src = kSrcEditCommit;
    if (Enter(src)) return;
    if (!holder || !*holder) {
        TErr_Report(src, 0xD002);
        return;
    }
    // From here on the record is used up whether the commit succeeds or not, and *holder must not
    // be used again.
    TXSTY_EDIT* e = *holder;
    if (TxSty_EditValidate(list, e) != 0) {
        TxSty_EditFree(list, holder);
        TErr_Report(src, 0xD011);
        return;
    }
    if (e->isNew) {
        // TxSty_Insert sends its own notices, whereas a change in place is announced below. As the
        // name has moved to the list, TxSty_EditFree then finds none to free.
        TxSty_Insert(list, &e->style, e->target); // takes the name over
    } else {
        TxSty_EditApply(list, e);
        if (!TErr_Pending()) ProjNotify(e->target);
    }
    TErr_Exit(src);
    TxSty_EditFree(list, holder);
}

// ---- Object tree ----

void TxSty_TreeLabel(const TXSTY_LIST* list, int n, char* out, int size) {
    const uint16_t src = kSrcTreeLabel;
    if (!out || size < 1) return;
    *out = 0;
    if (Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    // The number after the last style stands for the entry that adds one.
    if (n == list->count + 1) {
        std::snprintf(out, size_t(size), "Add New Text Style");
        return;
    }
    const TXSTY_RCD* r = At(list, n);
    if (!r) {
        TErr_Report(src, 0xD005);
        return;
    }
    std::snprintf(out, size_t(size), "%d: %s", n, r->name ? r->name : "");
}

void TxSty_FillObjTree(const TXSTY_LIST* list, TXSTY_TREE* tree, void* parent, uint8_t* inUse,
                       const TXSTY_TREE_STATE* state) {
    const uint16_t src = kSrcFillObjTree;
    if (Enter(src)) return;
    if (!list || !tree || !inUse || !state) {
        TErr_Report(src, 0xD001);
        return;
    }
    bool changed = false;
    // inUse is a bitmap indexed by style number, with bit 0 of the first byte unused: style 10 is
    // bit 2 of byte 1. Numbers up to 127 need 16 bytes.
    for (int i = 1; i <= list->count && i < 128; i++) {
        uint8_t bit = uint8_t(1u << (i % 8));
        bool used = ProjInUse(i) != 0;
        if (used != ((inUse[i / 8] & bit) != 0)) {
            inUse[i / 8] ^= bit;
            changed = true;
        }
    }
    // The bitmap is brought up to date and the tree marked stale even when the entries are not
    // rebuilt below.
    if (changed && state->markTreeStale) state->markTreeStale(state->docList);
    if (!state->changedKinds || !(state->changedKinds(state->docList) & kObjKindTextStyle)) return;
    // One entry per style and a last one to add a style; entries are reused
    // in order.
    int entries = list->count + 1;
    for (int i = 1; i <= entries; i++) {
        char label[kMaxNameChars + 16];
        TxSty_TreeLabel(list, i, label, int(sizeof label));
        if (TErr_Exit(src)) return;
        void* item = nullptr;
        if (i <= tree->ChildCount(parent)) {
            item = tree->Child(parent, i - 1);
            const char* old = tree->Label(item);
            // An entry whose label is already right is left alone.
            if (!old || std::strcmp(old, label) != 0) tree->SetLabel(item, label);
        } else {
            item = tree->Append(parent, label);
        }
        // Image 2 is an unused style or the entry that adds one, 4 a style in use, and 6 one used
        // by the selection.
        int image = 2;
        if (i <= list->count && (inUse[i / 8] & (1u << (i % 8)))) {
            image = 4;
            if (state->isItemUsedBySel &&
                state->isItemUsedBySel(state->docList, kObjKindTextStyle, i))
                image = 6;
        }
        tree->SetImage(item, image);
        // The item data: the kind in the low 20 bits, the number in the top 12.
        tree->SetData(item, (uint32_t(i) << 20) | uint32_t(kObjKindTextStyle));
    }
    // Surplus entries are deleted at the same index each time, because those behind move up.
    while (tree->ChildCount(parent) > entries)
        tree->Delete(tree->Child(parent, entries));
}

// ---- Conversion of older projects ----

void TxSty_DropOldTitleStyles(TXSTY_LIST* list, TILE_LIST* const* bodies, int nBodies) {
    const uint16_t src = kSrcDropOldTitles;
    if (Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    // Texts are moved off these two styles first; otherwise the in-use test further down would
    // keep both.
    auto old = [](int16_t s) { return s == 10 || s == 11; };
    for (int b = 0; bodies && b < nBodies; b++) {
        TILE_LIST* body = bodies[b];
        for (int i = 1; body && i <= body->count; i++) {
            TILE_REF ref;
            Tile_GetRef(body, &ref, i, nullptr);
            if (TErr_Exit(src)) return;
            // Only in-line graphics are switched. A style that something else still uses stays in
            // the list.
            if (ref.inl && old(ref.graphic->textStyle)) ref.graphic->textStyle = 3;
            if (ref.para && old(ref.para->textStyle)) ref.para->textStyle = 1;
            if (ref.ans && old(ref.ans->labelStyle)) ref.ans->labelStyle = 2;
        }
    }
    // Old style 10 is at 10; old 11 follows it at 10 once 10 is gone, else
    // at 11. A style still in use stays, and the fixed count keeps it.
    int fixed = list->fixed;
    int shrink = 0, at = 10;
    // TxSty_Delete refuses fixed styles, so the count is lifted during the deletions and set again
    // afterwards.
    list->fixed = 0;
    for (int orig = 10; orig <= 11; orig++) {
        if (at > list->count) break;
        if (ProjInUse(at)) {
            at++;
            continue;
        }
        TxSty_Delete(list, at);
        if (TErr_Pending()) break;
        // A deleted style lowers the fixed count only if it was a fixed one. With 12 fixed styles,
        // deleting both leaves 10; if 10 is in use and only 11 goes, 11 remain.
        if (orig <= fixed) shrink++;
    }
    list->fixed = int16_t(fixed - shrink);
    TErr_Exit(src);
}
