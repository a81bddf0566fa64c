// Shared helpers of scale layout and painting.
#include "render/scale_int.h"

#include <cstring>

#include "pmlformat/pml_patt.h"
#include "project/doc.h"
#include "project/kiosk.h"
#include "project/project.h"
#include "project/websettings.h"
#include "questionnaire/qst_anspos.h"
#include "render/scale_hooks.h"
#include "render/screen_style.h"
#include "util/hook_call.h"

namespace scl {

namespace {
// The answer painter (Scale_PaintEntry) that every answer style serves.
constexpr uint16_t kSrcPaintEntry = 0x04E0;
constexpr int kDefaultSpacing = 360;
constexpr uint32_t kKioskOwnTouchColours = 1u << 25;
constexpr int kLabelMax = 2048;

// A stored value counts only from 1 to 1440; zero, a negative or larger one, and missing settings
// give 360. The index is not checked here, so it must be one the settings' array holds.
int Spacing(const DOCUMENT* d, int i) {
    const QSTNR_SETTINGS* q = d ? d->qstnr : nullptr;
    int v = q ? q->spacing[i] : 0;
    return v >= 1 && v <= 1440 ? v : kDefaultSpacing;
}
} // namespace

// The block's own size is the limit, so the pointer must be a sized block of the utility object.
// Bit 10 is bit 2 of byte 1 and needs a block of at least 2 bytes.
bool BlockBit(const uint8_t* bits, int n) {
    if (!bits || n < 0) return false;
    if (n / 8 >= ScUtil()->ShoSize(bits)) return false;
    return (bits[n / 8] >> (n % 8)) & 1;
}

bool RightOfText(const TILE_REF* t) {
    return t && t->ans && (t->ans->flags & ANS_F_RIGHT_OF_TEXT);
}

int SetEntryWidth(const TILE_REF* t) {
    int e = Qst_AnsAreaEntryWidth(t);
    return e == kAutoWidth || e < 1 ? 0 : e;
}

const WEB_SETTINGS* Web(const DOCUMENT* d) {
    return d && d->qstnr ? d->qstnr->web : nullptr;
}
const KIOSK_SETTINGS* Kiosk(const DOCUMENT* d) {
    return d && d->qstnr ? d->qstnr->kiosk : nullptr;
}
bool Paged(const DOCUMENT* d) {
    const WEB_SETTINGS* w = Web(d);
    return w && Web_IsPagedMode(Web_SurveyMode(w));
}
int CheckboxStyle(const DOCUMENT* d) {
    return d && d->qstnr ? int((d->qstnr->flags >> 1) & 7) : 0;
}
int LineSpacing(const DOCUMENT* d) {
    return Spacing(d, 0);
}
int BoxHeight(const DOCUMENT* d) {
    return Spacing(d, 1);
}
int RightGap(const DOCUMENT* d) {
    return Spacing(d, 2);
}
bool TouchStyle(const DOCUMENT* d) {
    return CheckboxStyle(d) == 6 && Kiosk(d);
}
int ButtonSize(const DOCUMENT* d) {
    const KIOSK_SETTINGS* k = Kiosk(d);
    return k && k->buttonSize > 0 ? k->buttonSize : 720;
}
// A gap of 0 is a valid setting, unlike a button size of 0, so only a negative gap falls back to
// 288.
int ButtonGap(const DOCUMENT* d) {
    const KIOSK_SETTINGS* k = Kiosk(d);
    return k && k->buttonGap >= 0 ? k->buttonGap : 288;
}
const uint32_t* TouchColours(const DOCUMENT* d) {
    const KIOSK_SETTINGS* k = Kiosk(d);
    return k && (k->flagsA & kKioskOwnTouchColours) ? k->touchColours : nullptr;
}
// Adding 5 before the division rounds to the nearest twip: a box height of 360 gives 2885 / 10 =
// 288.
int CellPitch(const DOCUMENT* d) {
    return (BoxHeight(d) * 8 + 5) / 10;
}

const TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

const TXSTY_RCD* Style(int n) {
    const TXSTY_LIST* l = Styles();
    if (!l) return nullptr;
    if (n == -2) return &l->header2;
    if (n == -3) return &l->header3;
    return n >= 1 && n <= l->count && l->styles ? &l->styles[n - 1] : nullptr;
}

void Select(PRINTPAINT* p, const TXSTY_RCD* style) {
    if (!style) style = Style(2);
    if (!style || !p) return;
    TXSTY_PRINTPAINT tp(p);
    TxSty_SelectFont(style, &tp);
}

const TXSTY_RCD* LabelStyleOf(const TILE_REF* t) {
    const TXSTY_RCD* s = Style(Qst_AnsAreaLabelStyle(t));
    return s ? s : Style(2);
}

// The order decides who is asked: web questionnaires and painters of kind 1 are settled first, so
// the answer-entry lookup is called only for the remaining painters.
const TXSTY_RCD* AnswerStyle(PRINTPAINT* p, const DOCUMENT* d) {
    if (Web(d)) return Scr_FixedStyle();
    if (p && p->kind == 1) return Style(2);
    const TXSTY_RCD* s = Style(Hook_Call(kSrcPaintEntry, Scale_PaintLookups().answerTextStyle));
    return s ? s : Style(2);
}

void UsePenTw(PRINTPAINT* p, int twips, COLORREF colour) {
    int px = int(p->TwipToPixWd(twips));
    p->UsePen(0, px < 1 ? 1 : px, colour);
}

std::string PosLabel(const TILE_REF* t, int pos, const SCALE_RCD* s, const DOCUMENT* d, int form,
                     int* value) {
    // The buffer starts zeroed, so a call that writes nothing yields an empty label.
    std::vector<char> buf(kLabelMax);
    Qst_AnsPosLabel(t, pos, s, d, form, buf.data(), int(buf.size()), value);
    return buf.data();
}

// Box codes count from 1 but the bits from 0. A code outside 1 to the box count is never
// label-only.
bool IsLabelOnly(const SCALE_RCD* s, int code) {
    if (Scale_Kind(s) != SC_CHECKBOX || !s->boxes || code < 1 || code > s->boxCount) return false;
    return BlockBit(s->boxes->noAnswer, code - 1);
}

// The walk starts from -1, before the first position. A pending error ends it early and returns
// the positions found so far, so callers check for the error before they rely on the count.
std::vector<POS> Positions(const TILE_REF* t, const SCALE_RCD* s) {
    std::vector<POS> v;
    if (!t || !t->box) return v;
    int pos = -1;
    while (Qst_NextAnsPos(t, &pos)) {
        int code = Qst_AnsPosToBoxCode(t, pos, s);
        if (ScErr_Pending()) break;
        v.push_back({pos, code});
    }
    return v;
}

RECT BoxRect(const TILE_REF* t, int code, int dx, int dy) {
    // Starts empty, so a code for which the getter writes nothing is recognised by Empty().
    RECT r{0, 0, 0, 0};
    Qst_GetAnsBoxRect(t, &r, code, dx, dy);
    return r;
}

std::vector<PATT_ELEMENT> PatternElements(const SCALE_RCD* s) {
    std::vector<PATT_ELEMENT> v;
    if (!s || !s->pattern || !s->pattern[0]) return v;
    int pos = 0, up = 0, lo = 0, bad = 0;
    char lit[PML_PATT_MAX + 1];
    char ph = 0;
    while (EnumScPattern(s->pattern, &pos, lit, &ph, &up, &lo, nullptr, nullptr, &bad))
        v.push_back({ph, ph ? std::string() : std::string(lit)});
    if (bad) v.clear();
    return v;
}

// Literals do not count, but one unsupported placeholder anywhere clears both kinds: '0' with '?'
// gives 36 rows, '0' with '#' gives 0.
int BubbleRows(const std::vector<PATT_ELEMENT>& els, bool* digits, bool* letters) {
    bool d = false, l = false, other = false;
    for (const PATT_ELEMENT& e : els) {
        switch (e.placeholder) {
        case '0':
        case '9':
            d = true;
            break;
        case '?':
        case 'L':
            l = true;
            break;
        case 'A':
        case 'a':
            d = l = true;
            break;
        case 0:
            break;
        default:
            other = true;
            break;
        }
    }
    if (other) d = l = false;
    if (digits) *digits = d;
    if (letters) *letters = l;
    return d && l ? 36 : d ? 10 : l ? 26 : 0;
}

// ---- Wrapped labels ----

WRAPS::~WRAPS() {
    Resize(0);
}

// The vector holds raw pointers, so entries past n are freed before it shrinks; entries added by
// growing are null. Resizing to 0 is how the destructor frees the set.
void WRAPS::Resize(size_t n) {
    for (size_t i = n; i < w_.size(); ++i)
        if (w_[i]) ScUtil()->ShoFree(&w_[i]);
    w_.resize(n, nullptr);
}

int WRAPS::Widest(size_t i) const {
    const TEXTWRAP* w = w_[i];
    int m = 0;
    for (int k = 0; w && k < w->count; ++k)
        if (w->lines[k].width > m) m = w->lines[k].width;
    return m;
}

// A width of 0 or less fails before the painter is called and leaves both outputs as they were, so
// callers preset them. An error already pending also counts as failure, even when the wrap itself
// worked.
int Wrap(PRINTPAINT* p, const char* text, TEXTWRAP** slot, int width, int hang, int* minOverflow,
         int* widestWord) {
    if (width <= 0) return 1;
    POINT ext{0, 0};
    int words = 0, over = 0, widest = 0;
    int rc =
        p->TextWrap(text ? text : "", slot, &ext, width, 0, hang, -hang, 0, &widest, &over, &words);
    if (minOverflow) *minOverflow = over;
    if (widestWord) *widestWord = widest;
    return rc || ScErr_Pending() ? 1 : 0;
}

// Sizes are summed first, then the wraps are copied into one allocation. Nothing to store also
// returns null, just like a failed allocation.
void* MakeLabelBlock(const WRAPS& wraps, size_t from) {
    int32_t size = 0;
    for (size_t i = from; i < wraps.Size(); ++i)
        size += TEXTWRAP::SizeFor(wraps.Lines(i));
    void* block = nullptr;
    if (size <= 0 || !ScUtil()->ShoAlloc(&block, size)) return nullptr;
    uint8_t* at = static_cast<uint8_t*>(block);
    for (size_t i = from; i < wraps.Size(); ++i) {
        int n = wraps.Lines(i);
        int32_t bytes = TEXTWRAP::SizeFor(n);
        if (wraps[i] && n > 0) {
            std::memcpy(at, wraps[i], size_t(bytes));
        } else {
            // An entry without lines still gets a header with a zero count; leaving it out would
            // shift the index by which LabelAt finds the labels after it.
            TEXTWRAP head{};
            head.utilHolder.m_pUtil = ScUtil();
            std::memcpy(at, &head, size_t(kTextWrapHeader));
        }
        at += bytes;
    }
    return block;
}

// Wraps differ in length, so entry i is found by walking from the start. The result points into
// the block and is valid only while the block lives.
const TEXTWRAP* LabelAt(const void* block, int i) {
    if (!block || i < 0) return nullptr;
    const int32_t size = ScUtil()->ShoSize(block);
    const uint8_t* base = static_cast<const uint8_t*>(block);
    int32_t off = 0;
    for (int k = 0;; ++k) {
        if (off + kTextWrapHeader > size) return nullptr;
        int32_t count;
        std::memcpy(&count, base + off + sizeof(P_MORVELL_UTIL), 4);
        // The count is bounded by the bytes left, at 8 per line, before a size is computed from
        // it, so a damaged count cannot overflow the sum or lead past the block.
        if (count < 0 || count > (size - off) / 8) return nullptr;
        int32_t bytes = TEXTWRAP::SizeFor(count);
        if (off + bytes > size) return nullptr;
        if (k == i) return reinterpret_cast<const TEXTWRAP*>(base + off);
        off += bytes;
    }
}

void OutWrapped(PRINTPAINT* p, const char* text, const TEXTWRAP* wrap, POINT at) {
    if (!text || !*text || !wrap || wrap->count < 1) return;
    p->TextOutA(text, const_cast<TEXTWRAP*>(wrap), at, 1, wrap->count);
}

} // namespace scl
