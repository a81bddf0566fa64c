#include "webgen/web_qnames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "project/docaccess.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "webgen/web_paths.h"
#include "webgen/web_qint.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcGetInfo = 0xD19D,
    kSrcInputName = 0xD1AA,
};

QST_STORE* StoreOf(const TILE_REF* ref) {
    return ref && ref->store ? ref->store : Qst_ProjectStore();
}

// Bit p of a bit set held in a sized block (bits past the block are clear).
bool PosBit(MORVELL_UTIL* u, const void* bits, int p) {
    if (!bits || p < 0 || p / 8 >= u->ShoSize(bits)) return false;
    return (static_cast<const uint8_t*>(bits)[p / 8] >> (p % 8)) & 1;
}

void FillQst(QST_STORE* st, int q, WEB_QINFO* info) {
    info->qstNum = int16_t(q);
    if (q < 1 || q > Qst_Count(st)) return;
    info->qst = st->qsts[q - 1].rcd;
    if (!info->qst) return;
    info->scaleNum = info->qst->scale;
    info->scale = Scale_GetRecord(st->scales, info->scaleNum);
    info->scaleKind = int16_t(Scale_Kind(info->scale));
}

} // namespace

namespace webq {

int Enter(WEB_SETTINGS* w, uint16_t src) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, src)) return TopErr(u);
    if (!w) return Fail(u, src, MVERR_NULL_OBJECT);
    if (!Web_IsPagedMode(Web_SurveyMode(w)) || !WebSet_Doc(w)) return Fail(u, src, MVERR_DATA);
    return 0;
}

std::string Fmt(const char* format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < int(sizeof buf)) return std::string(buf, size_t(n < 0 ? 0 : n));
    std::string s(size_t(n) + 1, '\0');
    va_start(ap, format);
    std::vsnprintf(&s[0], s.size(), format, ap);
    va_end(ap);
    s.resize(size_t(n));
    return s;
}

std::string QRef(const WEB_SETTINGS* w, int q) {
    return Fmt("Q%0*d", WebSet_QstDigits(w), q);
}

std::string NamePart(const WEB_SETTINGS* w, int q, int s) {
    return Fmt("Q%0*dS%0*d", WebSet_QstDigits(w), q, WebSet_ScDigits(w), s);
}

std::string KindLetters(const SCALE_RCD* s) {
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
        return "W";
    case SC_NUMBERS:
        return "N";
    case SC_RATING:
        return "R";
    case SC_CHECKBOX:
        return Scale_IsMulti(s) ? "M" : "C";
    case SC_DATETIME:
        return std::string(s->dtFmt.date[0] ? "D" : "") + (s->dtFmt.time[0] ? "T" : "");
    case SC_RANK:
        return "K";
    default:
        return "";
    }
}

bool IsHeading(const SCALE_RCD* s, int code) {
    if (Scale_Kind(s) != SC_CHECKBOX || !s->boxes || code < 1 || code > s->boxCount) return false;
    const uint8_t* bits = s->boxes->noAnswer;
    return PosBit(MORVELL_UTIL::Registered(), bits, code - 1);
}

int BoxValue(const SCALE_RCD* s, int code) {
    switch (code) {
    case ANS_BOX_NO_ANSWER:
        return 999;
    case ANS_BOX_OTHER:
        return 254;
    case ANS_BOX_NA:
        return 253;
    default:
        return Scale_Kind(s) == SC_RATING ? s->rateMin + code - 1 : code;
    }
}

int LineBegin(MORVELL_UTIL* u, uint16_t src, const std::string& text) {
    if (!Web_LineBuf) return Fail(u, src, MVERR_DATA);
    Web_LineBuf[0] = 0;
    return LineAppend(u, src, text);
}

int LineAppend(MORVELL_UTIL* u, uint16_t src, const std::string& text) {
    if (!Web_LineBuf) return Fail(u, src, MVERR_DATA);
    const size_t used = std::strlen(Web_LineBuf);
    if (used + text.size() >= size_t(WEB_LINEBUF_SIZE)) return Fail(u, src, MVERR_LIMIT);
    std::memcpy(Web_LineBuf + used, text.c_str(), text.size() + 1);
    return 0;
}

int LineAddQuoted(MORVELL_UTIL* u, uint16_t src, WEB_RND_STATE* st, const std::string& quoted) {
    const bool first = !st || st->index == 0;
    if (st) ++st->index;
    return LineAppend(u, src, (first ? "" : ",") + quoted);
}

int LineAddStr(MORVELL_UTIL* u, uint16_t src, WEB_RND_STATE* st, const std::string& body) {
    return LineAddQuoted(u, src, st, "\"" + body + "\"");
}

int PosCount(const TILE_REF* ref) {
    int n = 0;
    for (int p = -1; ref && ref->box && Qst_NextAnsPos(ref, &p);)
        ++n;
    return n;
}

std::string VbsBody(const std::string& text) {
    std::string s;
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        s += c;
        if (c == '"') s += '"';
    }
    return s;
}

std::string HtmlText(const std::string& text) {
    std::string s;
    for (unsigned char c : text) {
        char buf[16];
        char* p = buf;
        if (Web_CharToHtml(c, int(sizeof buf) - 1, &p) > 0) s.append(buf, size_t(p - buf));
    }
    return s;
}

} // namespace webq

using namespace webq;

void WebSet_SetDigits(WEB_SETTINGS* w, int question, int scale, int answer) {
    if (!w) return;
    w->flagsC = (w->flagsC & ~0x1FFu) | uint32_t(question & 7) | (uint32_t(scale & 7) << 3) |
                (uint32_t(answer & 7) << 6);
}

int WebQ_InitInfo(WEB_SETTINGS* w, int q, WEB_QINFO* info) {
    if (int rc = Enter(w, kSrcGetInfo)) return rc;
    if (!info) return Fail(w->util, kSrcGetInfo, MVERR_RANGE);
    info->qst = nullptr;
    info->scale = nullptr;
    info->scaleNum = info->scaleKind = 0;
    FillQst(Qst_ProjectStore(), q, info);
    return 0;
}

int WebQ_GetInfo(WEB_SETTINGS* w, const TILE_REF* ref, WEB_QINFO* info) {
    if (int rc = Enter(w, kSrcGetInfo)) return rc;
    return FillInfo(w, ref, info, kSrcGetInfo, false);
}

namespace webq {

int FillInfo(WEB_SETTINGS* w, const TILE_REF* ref, WEB_QINFO* info, uint16_t src, bool otherApart) {
    MORVELL_UTIL* u = UtilOf(w);
    if (!ref || !info || !(ref->kindWord & TILE_REF_VALID)) return Fail(u, src, MVERR_RANGE);
    *info = WEB_QINFO{};
    info->doc = WebSet_Doc(w);
    QST_STORE* st = StoreOf(ref);
    if (ref->grid) {
        TILE_POS cell{}, ans{};
        Grid_TileCellAreas(ref, &cell, &ans);
        info->width = int16_t(ans.right - ans.left);
        if (!Grid_TileColHasItem(ref)) {
            info->columns = 1;
            return Leave(u, src);
        }
        info->scaleNum = int16_t(Grid_TileColScaleNum(ref));
        info->scale = Scale_GetRecord(st ? st->scales : nullptr, info->scaleNum);
        info->scaleKind = int16_t(Scale_Kind(info->scale));
    } else if (ref->qst || ref->qstBoxes) {
        FillQst(st, Tile_GetQstNum(ref), info);
        const RECT r = Qst_AnsAreaRect(ref);
        info->width = int16_t(r.right - r.left);
    } else {
        return Fail(u, src, MVERR_RANGE);
    }
    const BOX_LAYOUT* box = ref->box;
    info->layout = int16_t(Qst_AnsAreaLayout(ref));
    info->labelStyle = int16_t(box ? (box->flags & BOX_F_LABEL_STYLE) >> 12 : 0);
    const int kind = info->scaleKind;
    info->hasOther = Scale_HasOther(info->scale) ? 1 : 0;
    info->hasNa =
        (kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) && Scale_HasNa(info->scale)
            ? 1
            : 0;
    const bool above = info->labelStyle >= 2 && info->labelStyle <= 6;
    if (info->layout != ENTRY_CHECKBOXES || (box && box->layout24 > 0)) {
        info->rows = int16_t(1 + info->hasOther);
        info->otherRow = int16_t(info->hasOther ? 2 : 0);
        info->columns = 1;
    } else {
        const int n = PosCount(ref);
        if (above) {
            info->rows = 1;
            info->columns = int16_t(otherApart ? n - info->hasOther : n);
        } else {
            info->columns = int16_t(box ? (box->flags & BOX_F_COLUMNS_USED) >> 6 : 0);
            int rows = 0, count = 0;
            const int walk = info->hasOther ? n - 1 : n;
            for (int p = 0; p < walk; ++p) {
                ++count;
                if (PosBit(u, box->listBuf, p)) {
                    rows = std::max(rows, count);
                    count = 0;
                }
            }
            // A last column the laid-out breaks leave open ends at the last box.
            info->rows = int16_t(std::max(rows, count));
        }
        if (info->hasOther) {
            ++info->rows;
            info->otherRow = info->rows;
        }
    }
    if (info->hasOther && info->hasNa) ++info->rows;
    return Leave(u, src);
}

} // namespace webq

void Web_RndScStep(int code, WEB_RND_STATE* st, const WEB_QINFO* info) {
    if (!st) return;
    if (code >= 1) {
        if (IsHeading(info ? info->scale : nullptr, code)) {
            if (st->item > 0) {
                ++st->set;
                st->item = 0;
            }
        } else {
            ++st->item;
        }
    }
    st->index = 0;
}

const char* Web_InputName(WEB_SETTINGS* w, const WEB_QINFO* info, int other, int box, int bare,
                          WEB_RND_STATE* grid, WEB_RND_STATE* sc) {
    static char buf[400];
    buf[0] = 0;
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcInputName)) return buf;
    if (!w) return Fail(u, kSrcInputName, MVERR_NULL_OBJECT), buf;
    if (!info || (Active(grid) && Active(sc))) return Fail(u, kSrcInputName, MVERR_RANGE), buf;
    const SCALE_RCD* s = info->scale;
    std::string name = NamePart(w, info->qstNum, info->scaleNum) + KindLetters(s);
    const auto done = [&](const std::string& text) {
        std::snprintf(buf, sizeof buf, "%s", text.c_str());
        return buf;
    };
    const auto plain = [&](const std::string& n) { return bare ? n : "name=\"" + n + "\""; };
    if (other && !Scale_HasOther(s)) {
        Report(u, kSrcInputName, MVERR_RANGE);
        return done(plain(name));
    }
    if (other) name += 'O';
    if (box) {
        const bool special = box == 253 || box == 254;
        if (!Scale_IsMulti(s) || other || box < 0 || box > 254 ||
            (!special && box > Scale_GetAnsPosCount(s))) {
            Report(u, kSrcInputName, MVERR_RANGE);
            return done(plain(name));
        }
        const std::string full = name + Fmt("%03d", box);
        if (!special && ModeOf(sc) == WEB_RND_COLLECT) {
            LineAddQuoted(u, kSrcInputName, sc, "\"" + full + "\"");
            return done(plain(name));
        }
        if (!special && ModeOf(sc) == WEB_RND_WRITE)
            return done(std::string(bare ? "" : "name=") + Fmt("<%%=WX_RndScGetQtStr(%d,%d,%d)%%>",
                                                               sc->set - 1, sc->item, ++sc->index));
        name = full;
    }
    if (ModeOf(grid) == WEB_RND_COLLECT) return done("\"" + name + "\"");
    if (ModeOf(grid) == WEB_RND_WRITE)
        return done(std::string(bare ? "" : "name=") + Fmt("<%%=WX_RndGridGetQtStr(%d,%d,%d)%%>",
                                                           grid->set - 1, grid->item,
                                                           ++grid->index));
    return done(plain(name));
}
