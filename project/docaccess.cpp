/*
 * Answers questions about a document and changes parts of its web settings: colours, column
 * sections and numbering, column widths as text, login questions, launch entries, kiosk frame
 * buttons and the pages of a paged survey. Web functions reach their data through Doc_WebSettings,
 * which gives null for anything but a questionnaire with web settings. The page list is derived
 * from the page numbers held in the body's tiles: Doc_BuildPageList makes it,
 * PageList_RefreshFlags then works out flags from its tile ranges, and the lookups read it.
 * Functions with a source code of their own first ask Refuse and do nothing if it says so. Many
 * results point into the document's own blocks, so they last only until that block is resized or
 * rebuilt.
 */
#include "project/docaccess.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/projutil.h"
#include "tiles/skip.h"
#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

using namespace projutil;
using pbase::LoadI16;
using pbase::LoadU16;
using pbase::LoadU32;
using pbase::StoreU32;

namespace {

// One source code for each function here that asks Refuse; the same code goes with the errors it
// reports, which tells the functions apart.
enum : uint16_t {
    kSrcSection = 0x520A,
    kSrcAutoNum = 0x520B,
    kSrcLoginAccess = 0xD1FE,
    kSrcFindLaunch = 0xD1E3,
    kSrcSetLaunch = 0xD1E4,
    kSrcNextPage = 0xD1AB,
    kSrcBuild = 0xD1AC,
    kSrcCheck = 0xD1AE,
    kSrcRefresh = 0xD207,
};

// Stands for an automatic width, so it must be tested for before any arithmetic on a twips value.
constexpr int kAuto = -32767;

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// The width left between the side margins. Wide margins can make it zero or negative, so test it
// before dividing by it.
int Usable(const DOCUMENT* d) {
    return d->paperWidth - d->margin[0] - d->margin[1];
}

// The list is a block of 16-bit question numbers that ends at its first zero or at the end of the
// block. With 12, 0, 15 only 12 is found, so a number must not be cleared in place without closing
// the gap.
bool InList(const uint8_t* list, int question) {
    if (!list || question == 0) return false;
    const long n = Size(U(), list) / 2;
    for (long i = 0; i < n; i++) {
        int q = LoadU16(list + 2 * i);
        if (q == 0) break;
        if (q == question) return true;
    }
    return false;
}

// A launch entry in memory. Bits 3-14 of the word hold the question and bits 15-17 the kind:
// question 5 with kind 3 is 40 + 98304 = 0x18028.
struct LAUNCH_RCD {
    uint32_t word;
    char text[WEB_LAUNCH_ENTRY_SIZE - 4];
};
// Reading, writing and the layout listing all go through this one description, so a change here
// changes the stored form of the entries.
template <class IO> void Fields(IO& io, LAUNCH_RCD& r) {
    io.U32("word", r.word);
    io.Bytes("text", r.text);
}

// A null entry yields a zeroed record, which the callers see as question 0 and kind 0, an unused
// entry.
LAUNCH_RCD LaunchRcd(const uint8_t* e) {
    LAUNCH_RCD r{};
    if (e) pbase::ReadFields(e, WEB_LAUNCH_ENTRY_SIZE, r);
    return r;
}
int LaunchQuestion(const uint8_t* e) {
    return int((LaunchRcd(e).word >> 3) & 0xFFF);
}
int LaunchKind(const uint8_t* e) {
    return int((LaunchRcd(e).word >> 15) & 7);
}

// Turns a null string into an empty one, because the button functions look at the first character
// without a test.
const char* PackedEntry(const PACKEDSTR* list, int pos) {
    const char* s = PACKEDSTR::GetStr(list, pos);
    return s ? s : "";
}

} // namespace

// ---- Colours, sections, numbering ----

int Doc_GetBackColor(const DOCUMENT* d, uint32_t* out) {
    if (!d || !out) return 0;
    *out = 0xFFFFFF;
    // The result tells whether one colour describes the background. Kinds 5 and 6 return 0 but
    // still leave white in out; kinds not named here are white and return 1.
    switch (Doc_BackgroundKind(d)) {
    case 2:
        *out = 0xDFFBFF;
        return 1;
    case 3:
        *out = GDIx_GetSysColor(15);
        return 1;
    case 4:
        *out = d->ownBackground;
        return 1;
    case 5:
    case 6:
        return 0;
    default:
        return 1;
    }
}

// The alternate colour counts only while DOC_ALT_SHADE is set. In the other cases the result is 0,
// yet out still receives a light grey, so a caller may paint with it without looking at the
// result.
int Doc_GetRowShade(const DOCUMENT* d, int which, uint32_t* out) {
    uint32_t c = 0xC0C0C0;
    int rc = 0;
    if (d && which == 0) {
        c = d->shade;
        rc = 1;
    } else if (d && which == 1 && (d->flags & DOC_ALT_SHADE)) {
        c = d->altShade;
        rc = 1;
    }
    if (out) *out = c;
    return rc;
}

// Tiles count from 1. Null means either that the tile lies in no section or that something failed;
// only a tile that cannot be read or a section number out of range is reported. The result points
// into the document's section array.
COL_SECTION* Doc_TileSection(const DOCUMENT* d, int tile) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSection)) return nullptr;
    if (!d || !d->sections || d->sectionCount <= 0) return nullptr;
    const TILE_LIST* body = d->body;
    void* rcd = body && tile >= 1 && tile <= body->count && body->tiles ? body->tiles[tile - 1].rcd
                                                                        : nullptr;
    TILE_REF ref = {};
    if (!rcd || Tile_BindNewRef(&ref, Tile_RcdKind(rcd), rcd) != 0) {
        Report(u, kSrcSection, 0xD005);
        return nullptr;
    }
    int s = Tile_GetSectionNum(&ref);
    // Cleared before the range check, so that the error return below does not leave the reference
    // bound.
    Tile_ClearRef(&ref, 0);
    if (s < 0 || s > d->sectionCount) {
        Report(u, kSrcSection, 0xD005);
        return nullptr;
    }
    // Section numbers count from 1 and 0 means none, hence the step down by one for the array.
    return s == 0 ? nullptr : &d->sections[s - 1];
}

// Every output may be null. They are filled even when numbering is switched off, which only the
// result tells; without a numbering record they stay untouched and the result is 0.
int Doc_GetAutoNum(const DOCUMENT* d, const char** styleName, const char* const** levels, int* hang,
                   int16_t indents[2], int* cumulative, int16_t starts[3]) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAutoNum)) return 0;
    const AUTONUM* a = d ? d->autoNum : nullptr;
    if (!a) return Fail(u, kSrcAutoNum, 0xD001), 0;
    // Shared by all calls on a thread: the next call overwrites the array, so the levels of two
    // documents cannot be held at once.
    static thread_local const char* levelPtrs[3];
    for (int i = 0; i < 3; i++)
        levelPtrs[i] = a->level[i];
    if (styleName) *styleName = a->styleName;
    if (levels) *levels = levelPtrs;
    if (hang) *hang = (a->flags & AUTONUM_HANG) ? 1 : 0;
    if (indents) indents[0] = a->indent[0], indents[1] = a->indent[1];
    if (cumulative) *cumulative = (a->flags & AUTONUM_CUMULATIVE) ? 1 : 0;
    if (starts)
        for (int i = 0; i < 3; i++)
            starts[i] = a->start[i];
    return (a->flags & AUTONUM_ON) ? 1 : 0;
}

int Doc_DefaultTextStyle(const DOCUMENT*) {
    return 2;
}

// ---- Widths ----

int Doc_TwipsToPixels(int twips, int autoValue) {
    if (twips == kAuto) return autoValue;
    // A pixel is 15 twips. Adding a half before the floor rounds to the nearest pixel below zero
    // as well: 22 gives 1, 23 gives 2 and -8 gives -1, where a plain cast of -8 / 15 would give 0.
    return int(std::floor(twips / 15.0 + 0.5));
}

int Doc_PixelsToTwips(int pixels) {
    return int(std::floor(pixels * 15.0 + 0.5));
}

// Takes twips, whatever the name says. A web questionnaire gets pixels; a report gets its share of
// the settings' page width, so 4680 of 9360 usable twips at page width 80 gives 40, fractions
// dropped. A document of neither sort gets autoValue, as an automatic width does.
int Doc_PixelsToText(const DOCUMENT* d, int twips, int autoValue) {
    if (!d || twips == kAuto) return autoValue;
    if (Doc_Kind(d) == DOC_QSTNR && Doc_WebSettings(d)) return Doc_TwipsToPixels(twips, autoValue);
    if (Doc_Kind(d) == DOC_RPT && d->rpt) {
        int usable = Usable(d);
        if (usable <= 0) return autoValue;
        return int(long(twips) * d->rpt->pageWidth / usable);
    }
    return autoValue;
}

// The buffer needs at least 16 bytes. It ends up empty when the document has no unit for widths.
void Doc_FmtWidthText(const DOCUMENT* d, char* out, int twips) {
    out[0] = 0;
    if (twips == kAuto) {
        std::strcpy(out, "auto");
        return;
    }
    // A value no width can take marks "none".
    const int none = INT32_MIN;
    int v = Doc_PixelsToText(d, twips, none);
    if (v == none) return;
    std::snprintf(out, 16, "%d", v);
}

// The reverse of Doc_FmtWidthText: 0 when a width was stored, 1 when the text is refused, with
// twips left as it was. Blank text means the same as "auto" and is taken only with autoOk.
int Doc_ParseWidthText(const DOCUMENT* d, const char* text, int* twips, int autoOk) {
    std::string t(text ? text : "");
    if (t.size() > 79) t.resize(79);
    size_t a = t.find_first_not_of(" \t\r\n");
    size_t b = t.find_last_not_of(" \t\r\n");
    t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    bool isAuto = t.size() == 4 && MORVELL_UTIL::StrCmpi(t.c_str(), "auto") == 0;
    if (t.empty() || isAuto) {
        if (!autoOk) return 1;
        *twips = kAuto;
        return 0;
    }
    const bool web = d && Doc_Kind(d) == DOC_QSTNR && Doc_WebSettings(d);
    const bool rpt = d && Doc_Kind(d) == DOC_RPT && d->rpt;
    if (!web && !rpt) return 1;
    int n = std::atoi(t.c_str());
    // atoi also gives 0 for text that is no number, so a zero counts only if the text starts with
    // the digit: "0" passes and "abc" is refused. Text after a number is ignored, so "12px" reads
    // as 12.
    if (n == 0 && t[0] != '0') return 1;
    if (web) {
        *twips = Doc_PixelsToTwips(n);
        return 0;
    }
    if (d->rpt->pageWidth < 1) return 1;
    *twips = int(long(n) * Usable(d) / d->rpt->pageWidth);
    return 0;
}

// ---- Web survey helpers ----

SERVER_SITE* Proj_GetServerSite(const WEB_SETTINGS* w, int n, int inUseOnly) {
    if (!w || !w->sites || n < 1 || n > int(SERVER_SITE_COUNT)) return nullptr;
    // The block may hold fewer sites than the highest number allowed, so its real size is checked
    // before the entry is touched.
    if (Size(U(), w->sites) < long(n) * long(sizeof(SERVER_SITE))) return nullptr;
    SERVER_SITE* s = &w->sites[n - 1];
    if (inUseOnly && !(s->flags & SITE_IN_USE)) return nullptr;
    return s;
}

// Three answers: 0 when there is no password record, -1 when there is one but its flag bit 0 is
// off or it names no question, otherwise the question's number.
int Doc_LoginSessionQst(const WEB_SETTINGS* w) {
    if (!w || !w->login || !w->login->pwd) return 0;
    int q = Login_GetPwdQst(w->login);
    return (Login_GetPwdFlags(w->login) & 1) && q > 0 ? q : -1;
}

int Doc_GetLoginQsts(const WEB_SETTINGS* w, int qsts[3]) {
    qsts[0] = qsts[1] = qsts[2] = 0;
    if (!w || !Web_IsPagedMode(Web_SurveyMode(w)) || !w->login) return 0;
    int p = Doc_LoginSessionQst(w);
    // The -1 would count as a question in the result below, so it becomes 0, which means no
    // question.
    if (p < 0) p = 0;
    const LOGIN_REC* l = w->login;
    // The same four bits that Doc_SetLoginAccess writes. Kind 6 with password question 4 and id
    // question 9 gives 4, 9, 0; kinds 5 and 7 leave the password question out.
    switch ((l->flags >> 11) & 15) {
    case 2:
        qsts[0] = p;
        break;
    case 3:
        qsts[1] = p;
        break;
    case 4:
        qsts[1] = p;
        qsts[2] = l->nameQuestion;
        break;
    case 5:
    case 7:
        qsts[1] = l->idQuestion;
        break;
    case 6:
        qsts[0] = p;
        qsts[1] = l->idQuestion;
        break;
    default:
        break;
    }
    return qsts[0] || qsts[1] || qsts[2];
}

int Doc_SetLoginAccess(WEB_SETTINGS* w, int kind) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoginAccess)) return TopErr(u);
    if (!w || !w->login) return Fail(u, kSrcLoginAccess, 0xD001);
    if (kind < 0 || kind > 7) return Fail(u, kSrcLoginAccess, 0xD005);
    w->login->flags = (w->login->flags & ~(15u << 11)) | (uint32_t(kind) << 11);
    return 0;
}

WEB_LAUNCH WebSet_LaunchEntry(const uint8_t* e) {
    const LAUNCH_RCD r = LaunchRcd(e);
    WEB_LAUNCH l{};
    l.question = int((r.word >> 3) & 0xFFF);
    l.kind = int((r.word >> 15) & 7);
    std::memcpy(l.text, r.text, sizeof r.text);
    return l;
}

// Kind and text stay as they are. Only 12 bits are kept, so 4097 would become 1, and question 0
// turns the entry into a slot that WebSet_SetLaunchQst may reuse.
void WebSet_SetLaunchQuestion(uint8_t* e, int question) {
    if (!e) return;
    LAUNCH_RCD r = LaunchRcd(e);
    r.word = (r.word & ~(0xFFFu << 3)) | (uint32_t(question & 0xFFF) << 3);
    pbase::WriteFields(e, WEB_LAUNCH_ENTRY_SIZE, r);
}

std::string WebSet_LaunchLayouts() {
    return pbase::LayoutText<LAUNCH_RCD>("WEB_LAUNCH (WEB_SETTINGS.launch entry)",
                                         WEB_LAUNCH_ENTRY_SIZE);
}

uint8_t* WebSet_FindLaunchQst(const WEB_SETTINGS* w, int question) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFindLaunch)) return nullptr;
    if (!w || !w->launch || question <= 0) return nullptr;
    long held = Size(u, w->launch) / long(WEB_LAUNCH_ENTRY_SIZE);
    // Bounded by both the stored count and what the block really holds, so that a count too large
    // does not lead past the end.
    long n = w->launchCount < held ? w->launchCount : held;
    for (long i = 0; i < n; i++) {
        uint8_t* e = w->launch + i * long(WEB_LAUNCH_ENTRY_SIZE);
        // An entry of kind 0 counts as unused even if it still names the question.
        if (LaunchQuestion(e) == question && LaunchKind(e) != 0) return e;
    }
    return nullptr;
}

// Kind 0 removes the question's entry; kinds 1 to 3 add one or replace it. Adding can move the
// block, so entry pointers fetched earlier must not be used afterwards.
int WebSet_SetLaunchQst(WEB_SETTINGS* w, int question, int kind, const char* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetLaunch)) return TopErr(u);
    if (!w) return Fail(u, kSrcSetLaunch, 0xD003);
    if (kind < 0 || kind > 3 || (text && std::strlen(text) > 25) || question <= 0 ||
        question > 0xFFF)
        return Fail(u, kSrcSetLaunch, 0xD005);
    const long E = long(WEB_LAUNCH_ENTRY_SIZE);
    long held = Size(u, w->launch) / E;
    if (w->launchCount < 0 || w->launchCount > held) return Fail(u, kSrcSetLaunch, 0xD011);
    uint8_t* found = WebSet_FindLaunchQst(w, question);
    if (kind == 0) {
        if (found) std::memset(found, 0, size_t(E));
        long keep = 0;
        // Closes the gaps, which drops the entry just cleared and others without a question or
        // kind; the rest keep their order. Removing 7 from 4, 7, 9 leaves 4, 9 and a count of 2.
        for (long i = 0; i < w->launchCount; i++) {
            uint8_t* e = w->launch + i * E;
            if (!LaunchQuestion(e) || !LaunchKind(e)) continue;
            if (keep != i) std::memmove(w->launch + keep * E, e, size_t(E));
            keep++;
        }
        for (long i = keep; i < held; i++)
            std::memset(w->launch + i * E, 0, size_t(E));
        w->launchCount = int16_t(keep);
        if (keep == 0) w->launch = FreeBlk(u, w->launch);
        return 0;
    }
    uint8_t* e = found;
    long index = found ? (found - w->launch) / E : -1;
    if (!e) {
        // Takes the first slot that has no question or lies past the count, before the block is
        // made larger.
        for (long i = 0; i < held; i++) {
            uint8_t* c = w->launch + i * E;
            if (!LaunchQuestion(c) || i >= w->launchCount) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            // Ten entries are added at a time: with 10 held and all in use, the block grows to 20
            // and the new entry gets index 10. The added part is cleared because a zero question
            // marks a free slot.
            uint8_t* grown = ReSizeBlk(u, w->launch, (held + 10) * E);
            if (!grown) return Leave(u, kSrcSetLaunch);
            w->launch = grown;
            std::memset(grown + held * E, 0, size_t(10 * E));
            index = held;
        }
        e = w->launch + index * E;
    }
    // Built from zero, so replacing an entry also wipes its old text and the low three bits of its
    // word. Text is kept for kind 3 only.
    LAUNCH_RCD r{};
    r.word = (uint32_t(question) << 3) | (uint32_t(kind) << 15);
    if (kind == 3 && text) std::strcpy(r.text, text);
    pbase::WriteFields(e, WEB_LAUNCH_ENTRY_SIZE, r);
    // Filling a hole inside the list leaves the count alone; only a slot past the end raises it.
    if (index + 1 > w->launchCount) w->launchCount = int16_t(index + 1);
    return 0;
}

bool WebSet_PassBackOnComplete(const WEB_SETTINGS* w, int question) {
    return w && InList(w->passComplete, question);
}

bool WebSet_PassBackOnIncomplete(const WEB_SETTINGS* w, int question) {
    return w && InList(w->passIncomplete, question);
}

// ---- Disk/kiosk helpers ----

int Doc_GetFrameSize(const KIOSK_SETTINGS* k, int* width, int* height, int* wide) {
    int wv = k ? k->frameWidth : 0, hv = k ? k->frameHeight : 0;
    if (width) *width = wv;
    if (height) *height = hv;
    if (wide) *wide = wv > 14400 ? 1 : 0;
    return k ? int((k->flagsA >> 3) & 7) : 1;
}

void Kiosk_GetButtonRect(const KIOSK_SETTINGS* k, RECT* out, int n) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    // Frame value 3, from the same bits that Doc_GetFrameSize returns, gives an empty rectangle
    // for each button.
    if (!k || n < 1 || n > 9 || ((k->flagsA >> 3) & 7) == 3) return;
    // The row at 40: its top, then the left edges; at 60 its bottom, then
    // the right edges.
    out->left = k->buttonRow[n];
    out->top = k->buttonRow[0];
    // Button 2, for example, runs from buttonRow[2] to buttonRow[12]; all nine share one top and
    // one bottom.
    out->right = k->buttonRow[10 + n];
    out->bottom = k->buttonRow[10];
}

const char* Doc_GetFrameBtnText(const KIOSK_SETTINGS* k, int n) {
    if (n < 1 || n > 9) return "";
    // Texts and prompts alternate in the packed list: button 3 has its text at entry 4 and its
    // prompt at entry 5. Button 9 falls back to a fixed text when it has none, also without kiosk
    // settings.
    const char* s = k ? PackedEntry(k->buttons, 2 * n - 2) : "";
    if (n == 9 && !*s) return "File/Form";
    return s;
}

const char* Doc_GetFrameBtnPrompt(const KIOSK_SETTINGS* k, int n) {
    if (n < 1 || n > 9) return "";
    const char* s = k ? PackedEntry(k->buttons, 2 * n - 1) : "";
    if (n == 9 && !*s) return "New File or Find Form";
    return s;
}

bool Doc_UsesKiosk31(const DOCUMENT* d) {
    const KIOSK_SETTINGS* k = d && d->qstnr ? d->qstnr->kiosk : nullptr;
    if (!k) return false;
    // Any one of these settings is enough. Bits 26-30 of flagsA are tested together, so any value
    // there other than zero counts.
    const int bg = Doc_BackgroundKind(d);
    return (k->flagsA & 7) == 3 || ((d->qstnr->flags >> 1) & 7) == 6 || bg == 5 || bg == 6 ||
           (k->flagsA & ((1u << 23) | (31u << 26))) ||
           (k->flagsB & ((1u << 3) | (1u << 4) | (1u << 6)));
}

// ---- Page lists ----

WEB_SETTINGS* Doc_WebSettings(const DOCUMENT* d) {
    return d && Doc_Kind(d) == DOC_QSTNR && d->qstnr ? d->qstnr->web : nullptr;
}

bool Doc_IsPagedSurvey(const DOCUMENT* d) {
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    return w && Web_IsPagedMode(Web_SurveyMode(w));
}

bool Doc_IsPagedSurveyNum(const DOC_LIST* l, int n) {
    return Doc_IsPagedSurvey(Proj_GetDoc(l, n));
}

PAGE_LIST* Doc_GetPageList(const DOCUMENT* d) {
    return Doc_IsPagedSurvey(d) ? Doc_WebSettings(d)->pageList : nullptr;
}

PAGE_ENTRY* Doc_GetPage(const DOCUMENT* d, int page) {
    return PageList_GetPage(Doc_GetPageList(d), page);
}

int Doc_NextPage(const DOCUMENT* d, int* page, PAGE_ENTRY** entry, int startAnyway,
                 int withSpecials) {
    MORVELL_UTIL* u = U();
    if (entry) *entry = nullptr;
    if (Refuse(u, kSrcNextPage)) return 0;
    if (!Doc_IsPagedSurvey(d)) return Fail(u, kSrcNextPage, 0xD005), 0;
    const PAGE_LIST* l = Doc_GetPageList(d);
    if (!l) return Fail(u, kSrcNextPage, 0xD011), 0;
    // The tiles are checked only as a walk begins, with page 0 and without startAnyway; later
    // steps pass 1, which saves checking the whole list again for each page.
    int checked = page && *page == 0 && !startAnyway ? Doc_CheckPageList(d) : 1;
    return PageList_NextPage(l, page, entry, startAnyway, withSpecials, checked);
}

int Doc_PageTiles(const DOCUMENT* d, int page, int* first, int* last, int* count) {
    const PAGE_ENTRY* e = page >= 1 ? Doc_GetPage(d, page) : nullptr;
    int f = e ? e->firstTile : 0, c = e ? e->tileCount : 0;
    if (first) *first = f;
    if (count) *count = c;
    // With first tile 5 and 3 tiles the last is 7. An empty page has last 0 while first still
    // tells where it lies, so loop by count or test it first.
    if (last) *last = c > 0 ? f + c - 1 : 0;
    return e != nullptr;
}

// A paged survey keeps the top in its page entry, other web questionnaires in the pageTops array.
// Doc_BuildPageList frees the page list, so do not keep the pointer across it.
int32_t* Doc_WebPageYPtr(const DOCUMENT* d, int page) {
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    if (!w || page < 1) return nullptr;
    if (Doc_IsPagedSurvey(d)) {
        PAGE_ENTRY* e = PageList_GetPage(w->pageList, page);
        return e ? &e->top : nullptr;
    }
    if (!w->pageTops || page > d->pageCount) return nullptr;
    if (Size(U(), w->pageTops) < long(page) * 4) return nullptr;
    return &w->pageTops[page - 1];
}

int Doc_WebPageY(const DOCUMENT* d, int page) {
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    // Positions count only once the layout flag is set; until then each page answers 0, which can
    // also be a real position.
    if (!w || !(w->flagsA & WEB_A_LAID_OUT)) return 0;
    const int32_t* p = Doc_WebPageYPtr(d, page);
    return p ? *p : 0;
}

// Works out afresh the flags that depend on the tiles and skips, so it must run again after either
// changes. It relies on the tile ranges in the list being current.
int PageList_RefreshFlags(PAGE_LIST* l, TILE_LIST* body) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRefresh)) return TopErr(u);
    if (!l) return Fail(u, kSrcRefresh, 0xD003);
    for (int p = 1; p <= l->pages; p++) {
        PAGE_ENTRY* e = PageList_GetPage(l, p);
        if (!e) break;
        // A page holding a question, a grid or a tile that cannot be read is
        // no done-thanks page: its answers must be sent.
        e->flags &= ~uint32_t(PAGE_HAS_CONTENT);
        for (int n = e->firstTile; n < e->firstTile + e->tileCount; n++) {
            int page = 0;
            // The page lookup comes first because it vouches for the tile number before the tile
            // array is indexed.
            if (!Doc_BodyTilePage(body, n, &page) ||
                Tile_RcdKind(body->tiles[n - 1].rcd) != TILE_KIND_INLINE) {
                e->flags |= PAGE_HAS_CONTENT;
                break;
            }
        }
    }
    l->flags &= ~uint32_t(PAGELIST_SKIPS_TO_LAST);
    for (int p = 1; p < l->pages && body; p++) {
        const PAGE_ENTRY* e = PageList_GetPage(l, p);
        if (!e || (e->flags & 3)) continue;
        int cursor = 0;
        SKIP_RCD* r = nullptr;
        bool found = false;
        // Only the first skip in use that starts from this page is judged, by its furthest target;
        // if that is not the last page, the search moves on to the next page.
        while (Skip_Next(body, &cursor, &r)) {
            if (!Skip_InUse(r) || Skip_SourceKind(r) != SKIP_FROM_PAGE || r->source != p) continue;
            found = Skip_MaxTarget(r) == l->pages;
            break;
        }
        if (found) {
            l->flags |= PAGELIST_SKIPS_TO_LAST;
            break;
        }
    }
    return Leave(u, kSrcRefresh);
}

int Doc_PageRole(const DOCUMENT* d, int page) {
    const PAGE_LIST* l = Doc_GetPageList(d);
    return l ? PageList_PageRole(l, page) : 0;
}

double Doc_PageProgress(const DOCUMENT* d, int page) {
    return PageList_PageProgress(Doc_GetPageList(d), page);
}

PAGE_LIST* Doc_BuildPageList(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBuild)) return nullptr;
    WEB_SETTINGS* w = Doc_WebSettings(d);
    if (!w || !Doc_IsPagedSurvey(d)) return Fail(u, kSrcBuild, 0xD011), nullptr;
    const TILE_LIST* body = d->body;
    const int count = body ? body->count : 0;
    // A questionnaire that was never paged (one that has just become a
    // paged survey) holds tiles of no page: each lies on the page of the
    // tile before it, the first on page 1.
    for (int n = 1, last = 1; n <= count; n++)
        if (int32_t* p = Doc_BodyTilePagePtr(body, n)) {
            // This writes to the tiles themselves, not just to the list: pages 0, 0, 2, 0 become
            // 1, 1, 2, 2.
            if (*p < 1) *p = last;
            last = *p;
        }
    // The last tile's page gives the number of pages, which relies on page numbers rising through
    // the body. An empty body still gets one page.
    int pages = 1;
    if (count > 0 && !Doc_BodyTilePage(body, count, &pages)) pages = 1;
    if (pages <= 0) return Fail(u, kSrcBuild, 0xD011), nullptr;
    // Page entries fetched before this are gone, even if making the new list then fails.
    Web_FreePageList(w);
    if (DOCSET_VIA(w->pageList, PageList_New(&via_, pages))) return nullptr;
    PAGE_LIST* l = w->pageList;
    l->holder = &w->pageList; // the list's holder is the field, not the local
    d->pageCount = int16_t(pages);
    // The loop below does not run for an empty body, so its single page is set up here.
    if (count == 0) {
        PAGE_ENTRY* e = PageList_GetPage(l, 1);
        e->firstTile = 1;
        e->tileCount = 0;
    }
    int started = 0;
    for (int n = 1; n <= count; n++) {
        int p = 0;
        // Tiles on pages 1, 1, 3 give page 1 two tiles from tile 1, page 2 none from tile 3 and
        // page 3 one from tile 3. A tile whose page is lower than the current one counts with the
        // current page, which keeps the ranges unbroken.
        if (Doc_BodyTilePage(body, n, &p) && p > started && p <= pages) {
            // Pages skipped over are empty and start where the next one does.
            for (int q = started + 1; q <= p; q++) {
                PAGE_ENTRY* e = PageList_GetPage(l, q);
                e->firstTile = int16_t(n);
                e->tileCount = 0;
            }
            started = p;
        }
        if (PAGE_ENTRY* e = started ? PageList_GetPage(l, started) : nullptr) e->tileCount++;
    }
    // Cleared only once the list is complete; the error returns above leave the flag as it was.
    w->flagsD &= ~WEB_D_CONVERTED;
    return l;
}

int Doc_CheckPageList(const DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCheck)) return 0;
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    if (!w || !Doc_IsPagedSurvey(d)) return Fail(u, kSrcCheck, 0xD011), 0;
    // The document's page count is compared too, so it has to stay in step with the list, as
    // Doc_BuildPageList sets it.
    return PageList_CheckTiles(w->pageList, d->body, d->pageCount);
}
