/*
 * Reads a paged survey's report slots, logins and report entries without changing the settings.
 * The slot walks share NextFilled, whose cursor counts filled slots, so gaps in the arrays do not
 * matter. For one report, WebRpt_NextItem steps through the items it can show, WebRpt_MapEntries
 * fills two tables from item number to entry index, WebRpt_GetEntry looks an item up in those
 * tables, and WebRpt_ItemSettings turns the entry into settings, falling back to the report's own
 * values. The cell size, picture size and prompt helpers stand apart from that path.
 */
#include "project/webrpt_help.h"

#include <cstdio>
#include <cstring>

#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"
#include "tiles/tile_rcd.h"

using namespace projutil;

namespace {

enum : uint16_t { kSrcMapEntries = 0xD174, kSrcNextItem = 0xD176 };
enum : int { kCursorLimit = 40 };

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// The low three flag bits hold the content kind. The item walk and the entry tables work on kind 1
// alone.
int ContentKind(const WEB_RPT* r) {
    return int(r->flags & 7);
}

int GroupCount() {
    const QGROUP_LIST* l = QGroup_ProjectList();
    return l ? int(l->count) : 0;
}

// Slot i of a pointer array inside a settings record: the records lie in
// 4-byte aligned heap blocks, so the pointers are copied out.
template <typename T> T* SlotAt(T* const* slots, int i) {
    T* p;
    std::memcpy(&p, reinterpret_cast<const char*>(slots) + size_t(i) * sizeof p, sizeof p);
    return p;
}

// Steps over the filled slots of an array of n pointers the way the report
// and login walks do.
template <typename T, typename Match>
int NextFilled(T* const* slots, int n, int* cursor, T** out, Match match) {
    if (out) *out = nullptr;
    // A cursor at the limit ends the walk before a slot is looked at, and a negative one starts it
    // from the first slot.
    if (!slots || !cursor || *cursor >= kCursorLimit) return 0;
    if (*cursor < 0) *cursor = 0;
    // With slots 0, 3 and 5 filled and the cursor at 1, slot 0 counts as 1 and is passed over,
    // slot 3 counts as 2, and the cursor becomes 2 before the match is tried.
    int filled = 0;
    for (int i = 0; i < n; i++) {
        T* s = SlotAt(slots, i);
        if (!s) continue;
        if (++filled <= *cursor) continue;
        *cursor = filled;
        // The cursor has already moved past this slot, so one of another kind is not looked at
        // again on the next call.
        if (match(s)) {
            if (out) *out = s;
            return 1;
        }
    }
    return 0;
}

// Reads the report's entries one by one (the block lies in a 4-byte aligned
// heap block, so the entries are copied out).
WEB_RPT_ENTRY EntryAt(const WEB_RPT* r, int i) {
    WEB_RPT_ENTRY e;
    std::memcpy(&e, reinterpret_cast<const char*>(r->entries) + size_t(i) * sizeof e, sizeof e);
    return e;
}

int EntryCount(const WEB_RPT* r) {
    if (!r || !r->entries || r->count <= 0) return 0;
    // The stored count is capped by what the block can hold, so a count larger than the block
    // cannot lead EntryAt past its end.
    long room = Size(U(), r->entries) / long(sizeof(WEB_RPT_ENTRY));
    return int(r->count < room ? r->count : room);
}

} // namespace

int Doc_CountWebRpts(const WEB_SETTINGS* w, int kind) {
    if (!w) return 0;
    int n = 0;
    for (int i = 0; i < WEB_REPORTS; i++) {
        const WEB_RPT* r = SlotAt(w->reports, i);
        if (r && (kind <= 0 || r->kind == kind)) n++;
    }
    return n;
}

int Doc_NextWebRpt(const WEB_SETTINGS* w, int* cursor, int kind, WEB_RPT** out) {
    if (out) *out = nullptr;
    if (!w) return 0;
    return NextFilled(w->reports, WEB_REPORTS, cursor, out,
                      [&](const WEB_RPT* r) { return kind <= 0 || r->kind == kind; });
}

int Doc_NextRptLogin(const WEB_SETTINGS* w, int* cursor, LOGIN_REC** out) {
    if (out) *out = nullptr;
    if (!w) return 0;
    return NextFilled(w->rptLogins, WEB_RPT_LOGINS, cursor, out,
                      [](const LOGIN_REC*) { return true; });
}

int Doc_WebRptKinds(const WEB_SETTINGS* w, uint8_t* bits) {
    if (bits) bits[0] = bits[1] = 0;
    // The bits are cleared before this test, so a survey that is not paged gives 0 and two zero
    // bytes even when report slots are filled.
    if (!w || !Web_IsPagedMode(Web_SurveyMode(w))) return 0;
    int n = 0;
    for (int i = 0; i < WEB_REPORTS; i++) {
        const WEB_RPT* r = SlotAt(w->reports, i);
        if (!r) continue;
        n++;
        // Kind 10 gives k = 9, which is bit 1 of byte 1. A kind outside 1 to 16 sets no bit but is
        // still counted in the answer.
        const int k = r->kind - 1;
        if (bits && k >= 0 && k < 16) bits[k / 8] |= uint8_t(1u << (k % 8));
    }
    return n;
}

int WebRpt_NextItem(const WEB_RPT* r, int* cursor, const TILE_LIST* body, const WEB_SETTINGS* w,
                    int* question, int* grid) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextItem)) return 0;
    if (!r) return Fail(u, kSrcNextItem, 0xD003), 0;
    if (ContentKind(r) != 1) return Fail(u, kSrcNextItem, 0xD011), 0;
    if (!cursor || !body || !w || !question || !grid) return Fail(u, kSrcNextItem, 0xD001), 0;
    // The cursor is raised before use, so -3 makes the first position -2. A lower start is brought
    // to the same place.
    if (*cursor < -2) *cursor = -3;
    for (;;) {
        const int c = ++*cursor;
        *question = 0;
        *grid = 0;
        if (c <= 0) {
            // Positions -2, -1 and 0 are the login questions at qsts[0], qsts[1] and qsts[2]. One
            // that is not set is passed over within the same call.
            int qsts[3] = {};
            Doc_GetLoginQsts(w, qsts);
            if (qsts[c + 2] <= 0) continue;
            *question = qsts[c + 2];
            return 1;
        }
        if (c <= body->count) {
            // Position c is body tile c - 1. A tile that yields neither a question nor a grid
            // number is skipped, so a caller does not see the gap.
            const void* rcd = body->tiles ? body->tiles[c - 1].rcd : nullptr;
            const int kind = Tile_RcdKind(rcd);
            if (kind == TILE_KIND_QST)
                *question = static_cast<const TILE_QST*>(rcd)->qstNum;
            else if (kind == TILE_KIND_QST_BOXES)
                *question = static_cast<const TILE_QST_BOXES*>(rcd)->qstNum;
            else if (kind == TILE_KIND_GRID)
                *grid = static_cast<const TILE_GRID*>(rcd)->gridNum;
            if (*question > 0 || *grid > 0) return 1;
            continue;
        }
        const QST_STORE* s = Qst_ProjectStore();
        if (c == body->count + 1) *question = s ? s->webPagesQst : 0;
        if (c == body->count + 2) *question = s ? s->elapsedQst : 0;
        return *question > 0 ? 1 : 0;
    }
}

void WebRpt_MapEntries(const WEB_RPT* r, int16_t* qTable, int16_t* gTable) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMapEntries)) return;
    if (!r) return Report(u, kSrcMapEntries, 0xD003);
    if (!qTable || !gTable) return Report(u, kSrcMapEntries, 0xD001);
    // The caller's tables must hold this many elements. They are filled with -1 before the content
    // kind is tested, so a report of another kind leaves tables that find nothing.
    const int qsts = Qst_Count(Qst_ProjectStore());
    const int groups = GroupCount();
    for (int i = 0; i < qsts; i++)
        qTable[i] = -1;
    for (int i = 0; i < groups; i++)
        gTable[i] = -1;
    if (ContentKind(r) != 1) return;
    const int n = EntryCount(r);
    for (int i = 0; i < n; i++) {
        const int item = EntryAt(r, i).item;
        // Item 8197 is 0x2000 + 5, so it is group 5 and its index goes to gTable[4]. Numbers
        // beyond the project's questions or groups are ignored, and when two entries name the same
        // item the later one wins.
        const int num = item & ~WEBRPT_GROUP_BIT;
        if (item < 8192 && !(item & WEBRPT_GROUP_BIT)) {
            if (num >= 1 && num <= qsts) qTable[num - 1] = int16_t(i);
        } else if ((item & WEBRPT_GROUP_BIT) && num >= 1 && num <= groups) {
            gTable[num - 1] = int16_t(i);
        }
    }
}

const WEB_RPT_ENTRY* WebRpt_GetEntry(const WEB_RPT* r, int question, int group,
                                     const int16_t* qTable, const int16_t* gTable) {
    // One shared object serves each failed look-up, so the result is never null. It is cleared
    // again before it is handed out, and callers must not keep it as a record of their own.
    static WEB_RPT_ENTRY zero;
    int index = -1;
    if (question > 0 && qTable && qTable[question - 1] >= 0)
        index = qTable[question - 1];
    else if (group > 0 && gTable && gTable[group - 1] >= 0)
        index = gTable[group - 1];
    // The index is checked against the entry count again, because the tables may have been built
    // before the report changed. A found entry points into the report's block and lasts only as
    // long as that block.
    if (r && index >= 0 && index < EntryCount(r))
        return reinterpret_cast<const WEB_RPT_ENTRY*>(reinterpret_cast<const char*>(r->entries) +
                                                      size_t(index) * sizeof(WEB_RPT_ENTRY));
    zero = WEB_RPT_ENTRY{};
    return &zero;
}

void WebRpt_ItemSettings(const WEB_RPT* r, const WEB_RPT_ENTRY* e, int* kind, uint32_t* value1,
                         uint32_t* value2, int* opt1, int* opt2, int* opt3) {
    int k = 0, o1 = 0, o2 = 0, o3 = 0;
    uint32_t v1 = 0, v2 = 0;
    WEB_RPT_ENTRY entry = {};
    // The entry may lie at a 4-byte aligned address, so it is copied before its fields are read.
    if (e) std::memcpy(&entry, e, sizeof entry);
    // Flag bit 2 says that the entry has settings of its own, and then all of them come from the
    // entry. Otherwise all come from the report, which has no third option, so opt3 stays 0.
    if (e && (entry.flags & 4)) {
        k = int((entry.flags >> 3) & 15);
        v1 = entry.value4;
        v2 = entry.value8;
        o1 = int((entry.flags >> 7) & 1);
        o2 = int((entry.flags >> 8) & 1);
        o3 = int((entry.flags >> 9) & 1);
    } else if (r) {
        k = int((r->flags >> 14) & 15);
        v1 = r->value32;
        v2 = r->value36;
        o1 = int((r->flags >> 18) & 1);
        o2 = int((r->flags >> 19) & 1);
    }
    if (kind) *kind = k;
    if (value1) *value1 = v1;
    if (value2) *value2 = v2;
    if (opt1) *opt1 = o1;
    if (opt2) *opt2 = o2;
    if (opt3) *opt3 = o3;
}

void WebRpt_ItemLabel(const P_MORVELL_UTIL* holder, int item, char* out) {
    if (!holder || !holder->m_pUtil) MORVELL_UTIL::FatalExit();
    MORVELL_UTIL* u = holder->m_pUtil;
    if (!out) return;
    out[0] = 0;
    const int num = item & ~WEBRPT_GROUP_BIT;
    const char* text = nullptr;
    int len = 0;
    if (item >= 1 && item < 8192 && !(item & WEBRPT_GROUP_BIT)) {
        // The length returned here is where the label text starts: item 12 writes "Q12: " and the
        // text goes to out + 5. When the question does not exist or has no label, the prefix
        // stands alone.
        len = std::snprintf(out, 16, "Q%d: ", item);
        QST_STORE* s = Qst_ProjectStore();
        QST_RCD* q = item <= Qst_Count(s) ? Qst_Get(s, item) : nullptr;
        text = q ? Qst_GetRptLabel(q, 0, 1) : nullptr;
    } else if ((item & WEBRPT_GROUP_BIT) && num > 0) {
        len = std::snprintf(out, 16, "QG%d: ", num);
        const QGROUP* g = num <= GroupCount() ? QGroup_Get(QGroup_ProjectList(), num) : nullptr;
        text = g ? g->name : nullptr;
    }
    if (text && *text) u->PtcToAnsi(out + len, text, WEBRPT_LABEL_MAX);
}

WEB_CELL_SIZE Doc_CellSizeOf(const uint8_t* cell) {
    WEB_CELL_SIZE s = {};
    if (!cell) return s;
    s.fixed = (cell[0] & 0x80) != 0;
    s.width = pbase::LoadI16(cell + 2);
    s.height = pbase::LoadI16(cell + 4);
    return s;
}

int Doc_CellPicSize(const WEB_CELL_SIZE* cell, int picWidth, int picHeight, int* width,
                    int* height) {
    if (width) *width = -1;
    if (height) *height = -1;
    if (!cell || !width || !height || picWidth <= 0 || picHeight <= 0) return 0;
    // Without a width and a height, only two cases go on: neither is given, which keeps the
    // picture's own size, or just the width is given, which scales the height. A fixed cell needs
    // both.
    if (cell->width <= 0 || cell->height <= 0) {
        if (cell->fixed || cell->height > 0) return 0;
    }
    // A fixed cell stretches the picture to its own size. With only the width to go by, the height
    // is rounded to the nearest pixel by doubling: a 3 x 2 picture in a cell 100 wide gives (2 *
    // 100 * 2 + 3) / 6 = 67.
    if (cell->fixed) {
        *width = cell->width;
        *height = cell->height;
    } else if (cell->width <= 0) {
        *width = picWidth;
        *height = picHeight;
    } else {
        *width = cell->width;
        *height = int((long(picHeight) * cell->width * 2 + picWidth) / (2L * picWidth));
    }
    return 1;
}

const char* Doc_BadAnswerPrompt(const SCALE_RCD* scale) {
    switch (scale ? Scale_Kind(scale) : 0) {
    case SC_DATETIME:
        return "The time answer below is not usable because _ERR_DETAIL_";
    case SC_RANK:
        return "The ranking below is not usable because _ERR_DETAIL_";
    default:
        return "Your answer below is not usable";
    }
}

const char* Doc_ReqAnswerPrompt() {
    return "An answer is required below";
}
