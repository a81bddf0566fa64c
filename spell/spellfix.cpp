// Corrections of the current word: replace, change all, delete; for a list
// entry, a heap text and a caller's buffer.
#include "spell/lw_internal.h"

#include <cstring>
#include <type_traits>

using namespace lw;

namespace {

// Replaces the current word by the replacement. Formatting codes inside the
// old word keep their character positions: the old bytes are walked, a code
// is copied as it is and every other byte gives way to the replacement's
// next character; a longer replacement goes on after the last code, a
// shorter one leaves the remaining codes in place. -1 when the text would
// grow past its limit or an invalid code is met.
int ReplaceWord(char* text, int16_t* wordStart, int16_t* wordLen, int16_t* scan, int16_t* diff,
                const char* repl) {
    int len = static_cast<int>(std::strlen(text));
    int ws = *wordStart, wl = *wordLen;
    int rlen = static_cast<int>(std::strlen(repl));
    char merged[LW_MAX_TEXT + LW_MAX_WORD + 8];
    int out = 0, ci = 0, ri = 0;
    while (ci < wl || ri < rlen) {
        if (ci < wl && static_cast<uint8_t>(text[ws + ci]) == 0xFF) {
            int n = CodeBytes(text + ws + ci);
            if (n <= 0 || ci + n > wl) {
                if (!Pending()) Report(SRC_CORRECT, ERR_STATE);
                return -1;
            }
            std::memcpy(merged + out, text + ws + ci, static_cast<size_t>(n));
            out += n;
            ci += n;
        } else if (ci < wl) {
            ++ci;
            if (ri < rlen) merged[out++] = repl[ri++];
        } else {
            merged[out++] = repl[ri++];
        }
    }
    if (len - wl + out > LW_MAX_TEXT) {
        Report(SRC_CORRECT, ERR_BAD_ARG);
        return -1;
    }
    std::memmove(text + ws + out, text + ws + wl, static_cast<size_t>(len - ws - wl + 1));
    std::memcpy(text + ws, merged, static_cast<size_t>(out));
    *diff = static_cast<int16_t>(out - wl);
    *wordLen = static_cast<int16_t>(wl + *diff);
    *scan = static_cast<int16_t>(*scan + *diff);
    return 1;
}

} // namespace

// The correction common to the three holders: 1 the text changed, 0 it did
// not, -1 refused (the error is on the stack).
int LwSession::Correct(CProxSpell* s, int action, const char* replacement) {
    if (action < LW_CHANGE || action > LW_DELETE) {
        Report(SRC_CORRECT, ERR_BAD_ARG);
        return -1;
    }
    if (action != LW_CHANGE_MORE) {
        if (!replacement) replacement = "";
        if (std::strlen(replacement) > static_cast<size_t>(LW_MAX_WORD)) {
            Report(SRC_CORRECT, ERR_BAD_ARG);
            return -1;
        }
        std::strcpy(s->m_szRepl, replacement);
        // Without a current word there is nothing to correct.
        if (s->m_bNoWord || !s->m_szWord[0]) return 0;
        if (action != LW_DELETE && std::strcmp(s->m_szWord, s->m_szRepl) == 0) return 0;
    }
    if (action == LW_CHANGE)
        return ReplaceWord(s->m_szText, &s->m_nWordStart, &s->m_nWordLen, &s->m_nScan,
                           &s->m_nLenDiff, s->m_szRepl);
    if (action == LW_DELETE) {
        int from = s->m_nWordStart - s->m_nSkipped, to = s->m_nScan;
        int len = static_cast<int>(std::strlen(s->m_szText));
        std::memmove(s->m_szText + from, s->m_szText + to, static_cast<size_t>(len - to + 1));
        s->m_nScan = static_cast<int16_t>(from);
        s->m_nWordStart = static_cast<int16_t>(from);
        s->m_nWordLen = 0;
        s->m_nLenDiff = static_cast<int16_t>(from - to);
        s->m_bNoWord = 1;
        pspell::CheckNoteDeletion(&s->m_check);
        return 1;
    }
    if (action == LW_CHANGE_ALL) {
        std::strcpy(s->m_szChangeAll, s->m_szWord);
        s->m_nChangeAllPos = s->m_nWordStart;
    }
    if (!s->m_szText[0]) return 0;
    ResetScan(s);
    int made = 0;
    for (;;) {
        int r = Scan(s);
        if (Pending()) return -1;
        if (r == SCAN_END) break;
        if (r != SCAN_WORD || std::strcmp(s->m_szWord, s->m_szChangeAll) != 0) continue;
        int start = s->m_nWordStart;
        if (ReplaceWord(s->m_szText, &s->m_nWordStart, &s->m_nWordLen, &s->m_nScan, &s->m_nLenDiff,
                        s->m_szRepl) < 0)
            return -1;
        if (s->m_nLenDiff && s->m_nChangeAllPos > start)
            s->m_nChangeAllPos = static_cast<int16_t>(s->m_nChangeAllPos + s->m_nLenDiff);
        made = 1;
    }
    return made;
}

// A text the session cannot hold whole is refused rather than cut.
bool LwSession::LoadText(CProxSpell* s, uint16_t src, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<size_t>(LW_MAX_TEXT)) {
        Report(src, ERR_BAD_ARG);
        return false;
    }
    if (n) std::memcpy(s->m_szText, text, n);
    s->m_szText[n] = 0;
    s->m_bTextCut = 0;
    s->m_nMarkStart = s->m_nMarkEnd = 0;
    return true;
}

// A changed text that would not fit the holder, or a text StartString had
// to cut, is refused and the session is left exactly as it was: user text
// is never cut.
int LwSession::Apply(CProxSpell* s, uint16_t src, int action, int size, const char* replacement) {
    static_assert(std::is_trivially_copyable_v<CProxSpell>);
    alignas(CProxSpell) unsigned char before[sizeof(CProxSpell)];
    std::memcpy(before, static_cast<void*>(s), sizeof before);
    int r = Correct(s, action, replacement);
    if (r > 0 && (s->m_bTextCut || std::strlen(s->m_szText) > static_cast<size_t>(size))) {
        Report(src, ERR_BAD_ARG);
        r = -1;
    }
    if (r < 0) {
        std::memcpy(static_cast<void*>(s), before, sizeof before);
        return -1;
    }
    if (action == LW_CHANGE_ALL && r > 0) Mv()->ShoStrCpy(&s->m_pSavedText, s->m_szText);
    return r;
}

int CProxSpell::ChangeStr(int action, char* buffer, int size, const char* replacement) {
    if (Pending()) return 0;
    if (!buffer || size <= 1) {
        Report(SRC_CHANGESTR, ERR_BAD_ARG);
        return 0;
    }
    if (action == LW_CHANGE_MORE && !LwSession::LoadText(this, SRC_CHANGESTR, buffer)) return 0;
    int r = LwSession::Apply(this, SRC_CHANGESTR, action, size, replacement);
    if (r < 0) return 0;
    size_t n = std::strlen(m_szText);
    if (!m_bTextCut && n <= static_cast<size_t>(size)) std::memcpy(buffer, m_szText, n + 1);
    return r;
}

int CProxSpell::ChangeSHO(int action, char** text, int size, const char* replacement) {
    if (Pending()) return 0;
    if (!text || size <= 1) {
        Report(SRC_CHANGESHO, ERR_BAD_ARG);
        return 0;
    }
    if (action == LW_CHANGE_MORE && !LwSession::LoadText(this, SRC_CHANGESHO, *text)) return 0;
    int r = LwSession::Apply(this, SRC_CHANGESHO, action, size, replacement);
    if (r < 0) return 0;
    if (!m_bTextCut && std::strlen(m_szText) <= static_cast<size_t>(size))
        Mv()->ShoStrCpy(text, m_szText);
    return r;
}

void CProxSpell::EndChangeAll() {
    if (Pending()) return;
    if (m_pSavedText) {
        size_t n = std::strlen(m_pSavedText);
        std::memcpy(m_szText, m_pSavedText, n + 1);
        Mv()->ShoFree(&m_pSavedText);
    }
    LwSession::ResetScan(this);
    m_nMarkStart = m_nMarkEnd = 0;
    if (!m_szText[0]) return;
    int r;
    do
        r = LwSession::Scan(this);
    while (r != SCAN_END && !Pending() && m_nWordStart < m_nChangeAllPos);
}
