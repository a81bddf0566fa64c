/*
 * Turns formatted text, in which a 0xFF byte starts a code, into runs of a rich text control and
 * back. Loading keeps a current format that starts at the base, changes it at format codes and
 * appends the gathered text in it; unloading walks the runs and writes a format code only where an
 * ordinary run differs from the format last written. Variables cross as struck-out names, which
 * MatchVariables finds again. Both directions build the base with the same function, so equal
 * arguments give the same starting format.
 */
#include "app/richedit.h"

#include "tiles/txsty.h"
#include "util/ptc.h"
#include "util/vc_internal.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

enum : uint16_t {
    kSrcLoadCode = 0x2413,
    kSrcLoad = 0x2414,
    kSrcUnload = 0x2415,
    kSrcMatcher = 0x241D,
};
constexpr uint16_t kErrBadCode = 0xEF01;
constexpr size_t kRunMax = 200;

int HexDigit(char c) {
    // Readers accept both cases: above '9' up to 'F' is A to F, above 'F' a to f.
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= '9') return u - '0';
    if (u <= 'F') return u - 'A' + 10;
    return u - 'a' + 10;
}

int Number(const char* p, int digits, int base) {
    int v = 0;
    for (int i = 0; i < digits; ++i)
        v = v * base + (base == 16 ? HexDigit(p[i]) : p[i] - '0');
    return v;
}

// Goes from the file face to the face that renders it and on to that face's system name. A null
// name becomes an empty string, since std::string cannot be built from null.
std::string SysFaceOf(MORVELL_UTIL* u, int fileFace, MV_FACE_PREFS* prefs) {
    const char* n = u->GetSysFaceName(u->GetFileFaceRenderAs(fileFace, prefs, 0));
    return n ? n : "";
}

pui::CharFormat Base(MORVELL_UTIL* u, int face, MV_FACE_PREFS* prefs, int size, int bold,
                     int italic, int underline, uint32_t colour) {
    pui::CharFormat f;
    f.mask = pui::CharFormat::kAll;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.sizeTwips = size;
    f.colour = colour;
    f.face = SysFaceOf(u, face, prefs);
    return f;
}

// Line breaks: the formatted text's CR LF (or a lone CR) is a paragraph break
// of the control.
std::string ToControl(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The output of an unload: every write keeps room for the terminator.
struct Out {
    char* p;
    int size;
    int len = 0;
    bool full = false;
    // One byte is held back for the terminator: with size 10 and len 6, 3 more bytes fit and 4 do
    // not. Once full is set, a later, shorter code is refused too.
    bool Fits(int n) const { return !full && len + n <= size - 1; }
    bool Put(const char* s, int n) {
        if (!Fits(n)) {
            full = true;
            return false;
        }
        std::memcpy(p + len, s, size_t(n));
        len += n;
        return true;
    }
    bool Code(unsigned char code, const char* payload = "") {
        char b[16];
        b[0] = char(0xFF);
        b[1] = char(code);
        int n = int(std::strlen(payload));
        std::memcpy(b + 2, payload, size_t(n));
        return Put(b, 2 + n);
    }
    // Copies as many of the control's characters as fit; false when not all
    // did.
    bool Chars(const std::string& s) {
        // Unlike Put, this writes part of the text: with room for 3 of 5 characters it copies 3
        // and sets full.
        int room = size - 1 - len;
        int n = int(s.size()) < room ? int(s.size()) : room;
        for (int i = 0; i < n; ++i)
            p[len++] = PtcTextChar(s[size_t(i)]);
        if (n < int(s.size())) full = true;
        return !full;
    }
};

// Finds the recognised variable names in struck-out text and writes them as
// variable codes; other characters are copied.
bool MatchVariables(MORVELL_UTIL* u, const std::string& text, uint16_t flags, Out& out) {
    // Bits 0 and 4 exclude each other; the false result ends the unload with what was written
    // before.
    if ((flags & 1) && (flags & 16)) {
        u->_ErrStat_report(kSrcMatcher, MVERR_RANGE);
        return false;
    }
    bool known[kPtcNumVars] = {};
    if (flags & 1) {
        for (int v = 1; v <= 10; ++v)
            known[v] = true;
        if (flags & 2)
            for (int v = 16; v <= 21; ++v)
                known[v] = true;
        if (flags & 4)
            known[22] = known[23] = true;
        else if (flags & 8)
            known[23] = true;
    } else if (flags & 16) {
        for (int v = kPtcVarAutoFirst; v <= kPtcVarAutoLast; ++v)
            known[v] = true;
    } else {
        return out.Chars(text);
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t best = std::string::npos, bestLen = 0;
        int bestVar = -1;
        // Each known name offers its first occurrence from pos, in either case. The earliest wins,
        // and at the same place the longest, so a name that begins with a shorter one is matched
        // whole.
        for (int v = 0; v < kPtcNumVars; ++v) {
            if (!known[v]) continue;
            size_t n = std::strlen(sPtcVarNames[v]);
            // An empty name would match at pos with length 0, and pos would not move on.
            if (!n) continue;
            for (size_t at = pos; at + n <= text.size(); ++at) {
                if (strncasecmp(text.data() + at, sPtcVarNames[v], n) != 0) continue;
                if (at < best || (at == best && n > bestLen)) {
                    best = at;
                    bestLen = n;
                    bestVar = v;
                }
                break;
            }
        }
        if (bestVar < 0) return out.Chars(text.substr(pos));
        // "I" and "A" are upper- or lower-case auto-numbers by the matched letter.
        if (bestLen == 1 && (bestVar == 12 || bestVar == 13 || bestVar == 14 || bestVar == 15)) {
            // The search ignores case, so it cannot tell the pairs apart: "I" becomes 12 and "i"
            // 13, "A" 14 and "a" 15.
            bool upper = std::isupper(static_cast<unsigned char>(text[best]));
            bool roman = std::toupper(static_cast<unsigned char>(text[best])) == 'I';
            bestVar = roman ? (upper ? 12 : 13) : (upper ? 14 : 15);
        }
        if (!out.Chars(text.substr(pos, best - pos))) return false;
        char num[2] = {char(bestVar), 0};
        if (!out.Put("\xFF\xD3", 2) || !out.Put(num, 1)) return false;
        pos = best + bestLen;
    }
    return true;
}

int HookLoad(int face, void* prefs, int size, int bold, int italic, int underline, uint32_t colour,
             const char* text, void* control) {
    return LoadRichEdit(face, static_cast<MV_FACE_PREFS*>(prefs), size, bold, italic, underline,
                        colour, text, static_cast<pui::RichCtl*>(control));
}

int HookUnload(int face, void* prefs, int size, int bold, int italic, int underline,
               uint32_t colour, char* buffer, int bufSize, int flag, void* control) {
    return UnloadRichEdit(face, static_cast<MV_FACE_PREFS*>(prefs), size, bold, italic, underline,
                          colour, buffer, bufSize, uint16_t(flag),
                          static_cast<pui::RichCtl*>(control));
}

} // namespace

int LoadRichEdit(int face, MV_FACE_PREFS* prefs, int size, int bold, int italic, int underline,
                 uint32_t colour, const char* text, pui::RichCtl* control) {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) return 0xD003;
    if (!vc::Enter(u, kSrcLoad)) return 1;
    if (!control || control->IsNull() || (face <= 0 && face != -1)) {
        u->_ErrStat_report(kSrcLoad, MVERR_RANGE);
        return 1;
    }
    const pui::CharFormat base = Base(u, face, prefs, size, bold, italic, underline, colour);
    control->SetRuns({});
    control->SetDefaultFormat(base);
    pui::CharFormat cur = base;
    std::string run;
    // Appends the gathered text in the current format, so it has to run before cur changes;
    // otherwise text already read would take on the new format.
    auto flush = [&] {
        if (!run.empty()) control->AppendRun({ToControl(run), cur});
        run.clear();
    };
    int result = 0;
    for (const char* p = text ? text : ""; *p;) {
        if (static_cast<unsigned char>(*p) != 0xFF) {
            run += *p++;
            if (run.size() >= kRunMax) flush();
            continue;
        }
        unsigned char code = static_cast<unsigned char>(p[1]);
        int len = PtcCodeSpan(p);
        if (len == 0) break; // the terminator falls inside the code: the text ends
        int cls = code & 7;
        // Such codes leave the format alone: 0x14 has low bits 4, so it is dropped with its 0xFF
        // and the text goes on.
        if (cls < 1 || cls > 3) { // no code of ours: the code byte goes with it
            p += p[1] ? 2 : 1;
            continue;
        }
        flush();
        bool ok = len > 0;
        int kind = code >> 4;
        // The high four bits choose the attribute and bit 3 its state: 0x19 has kind 1 and bit 3
        // set, bold on; 0x11 is bold off.
        if (ok && cls == 1 && kind >= 1 && kind <= 3) {
            bool on = code & 8;
            (kind == 1 ? cur.bold : kind == 2 ? cur.underline : cur.italic) = on;
        } else if (ok && code == kPtcFace) {
            int n = Number(p + 2, 3, 16);
            cur.face = n == 0 ? base.face : SysFaceOf(u, n, prefs);
        } else if (ok && code == kPtcSize) {
            // The percentage applies to the base size, not the current one, so size codes do not
            // compound: on a base of 200 twips, 150 gives 300 and a following 050 gives 100.
            cur.sizeTwips = int(base.sizeTwips * Number(p + 2, 3, 10) * 0.01);
        } else if (ok && code == kPtcColour) {
            cur.colour = uint32_t(Number(p + 2, 6, 16));
        } else if (ok && code == kPtcVar) {
            int v = static_cast<unsigned char>(p[2]);
            // The name shows struck out, in its own run.
            pui::CharFormat var = cur;
            // The strike-out is what lets the unload find the name again. It is set on a copy so
            // that the text after the variable is not struck out. A number beyond the name table
            // adds nothing, and the load goes on.
            var.strikeOut = true;
            if (v < kPtcNumVars) control->AppendRun({sPtcVarNames[v], var});
        } else {
            // A malformed span or an unknown code ends the load here. The flush above has already
            // put in the text before it; the rest is dropped.
            u->_ErrStat_report(kSrcLoadCode, kErrBadCode);
            result = 1;
            break;
        }
        p += len;
    }
    flush();
    vc::Leave(u, kSrcLoad);
    return result;
}

int UnloadRichEdit(int face, MV_FACE_PREFS* prefs, int size, int bold, int italic, int underline,
                   uint32_t colour, char* outBuf, int outSize, uint16_t flags,
                   pui::RichCtl* control) {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (outBuf && outSize >= 1) outBuf[0] = 0; // the neutral result: an empty text
    if (!u) return 0;
    if (!vc::Enter(u, kSrcUnload)) return 0;
    if (!control || control->IsNull() || !outBuf || outSize < 1) {
        u->_ErrStat_report(kSrcUnload, MVERR_RANGE);
        return 0;
    }
    Out out{outBuf, outSize};
    std::vector<pui::RichCtl::Run> runs = control->GetRuns();
    // An empty control, or one whose first 100 characters are blank, unloads
    // as the empty text.
    std::string all;
    for (const auto& r : runs)
        all += r.text;
    bool blank = true;
    for (size_t i = 0; i < all.size() && i < 100 && blank; ++i)
        blank = static_cast<unsigned char>(all[i]) <= ' ';
    if (blank) {
        outBuf[0] = 0;
        return 0;
    }
    pui::CharFormat cur = Base(u, face, prefs, size, bold, italic, underline, colour);
    const std::string baseFace = cur.face;
    std::string gathered;
    bool go = true;
    // Neighbouring struck-out runs are joined before matching, since a name split over two runs
    // would not be found in either. A failed write stays recorded in go.
    auto matchGathered = [&] {
        if (!gathered.empty()) go = MatchVariables(u, gathered, flags, out) && go;
        gathered.clear();
    };
    for (const auto& r : runs) {
        if (!go) break;
        if (r.format.strikeOut) {
            gathered += r.text;
            continue;
        }
        // The struck-out text stands before this run, so it must be written ahead of the run's
        // format codes.
        matchGathered();
        if (!go) break;
        const pui::CharFormat& f = r.format;
        char buf[16];
        if (f.bold != cur.bold && !(go = out.Code(f.bold ? kPtcBoldOn : kPtcBoldOff))) break;
        cur.bold = f.bold;
        if (f.italic != cur.italic && !(go = out.Code(f.italic ? kPtcItalOn : kPtcItalOff))) break;
        cur.italic = f.italic;
        if (f.underline != cur.underline &&
            !(go = out.Code(f.underline ? kPtcUnderOn : kPtcUnderOff)))
            break;
        cur.underline = f.underline;
        if (f.colour != cur.colour) {
            // The load reads exactly six digits, so the value is cut to 24 bits and padded: 0xFF
            // is written as 0000FF.
            std::snprintf(buf, sizeof buf, "%06X", unsigned(f.colour & 0xFFFFFF));
            if (!(go = out.Code(kPtcColour, buf))) break;
            cur.colour = f.colour;
        }
        if (f.sizeTwips != cur.sizeTwips && size > 0) {
            // Rounded to the nearest percent of the base size: 220 twips on a base of 240 is
            // written as 092, which loads as 220 again. The test for a positive size keeps the
            // division valid.
            std::snprintf(buf, sizeof buf, "%03d", int(f.sizeTwips * 100.0 / size + 0.5));
            if (!(go = out.Code(kPtcSize, buf))) break;
            cur.sizeTwips = f.sizeTwips;
        }
        if (!f.face.empty() && strcasecmp(f.face.c_str(), cur.face.c_str()) != 0) {
            // The names that render file faces 1 and 2 are looked up when needed.
            int n = 0;
            // In the base face n stays 0, which the load takes as a return to that face. Other
            // names are tried as faces 1 and 2 before the lookup by name.
            if (strcasecmp(f.face.c_str(), baseFace.c_str()) != 0) {
                if (!strcasecmp(f.face.c_str(), SysFaceOf(u, 1, prefs).c_str()))
                    n = 1;
                else if (!strcasecmp(f.face.c_str(), SysFaceOf(u, 2, prefs).c_str()))
                    n = 2;
                else
                    n = u->GetFileFaceNumber(f.face.c_str(), -1, 0);
            }
            std::snprintf(buf, sizeof buf, "%03X", unsigned(n) & 0xFFF);
            if (!(go = out.Code(kPtcFace, buf))) break;
            cur.face = f.face;
        }
        // Paragraph breaks go back as the control gives them: CR LF.
        std::string text;
        for (char c : r.text)
            text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        go = out.Chars(text);
    }
    // Struck-out text at the very end has no ordinary run after it to trigger the match.
    if (go) matchGathered();
    outBuf[out.len] = 0;
    vc::Leave(u, kSrcUnload);
    return out.len;
}

void App_InstallRichEdit() {
    // Static, so that the address handed over stays valid after this function returns.
    static const TXSTY_RICHEDIT ops = {HookLoad, HookUnload};
    TxSty_SetRichEdit(&ops);
}
