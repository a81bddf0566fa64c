// The spell-check session: creation, set-up, the token scan over formatted
// text, look-ups, suggestions, learning and the display marks.
#include "spell/lw_internal.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Checks text for misspelt words against a rule list, lexicons and user dictionaries that one
// session holds open. Lexwarden_SetGlobalMv must run first, then Create, StartInit, OpenClam for
// the custom dictionaries and FinishInit, which joins the open lists into one search list. After
// that StartString copies a text in, and repeated TestString calls move through it, stopping at
// words to show. The word found last stays in the session, where the suggestion, learning and
// display-mark methods pick it up. Without a search list, checking is refused with a report.
MORVELL_UTIL* g_pMv = nullptr;

// Engine rule codes switched by the options bits of the same value.
const uint32_t kOptionRules[] = {0x8000, 0x80, 0x100, 0x200, 0x1000, 0x400};

// The terminating 0 counts as a separator too, so loops that skip separators must test for the end
// of the text themselves.
bool IsSeparator(uint8_t c) {
    return c <= 32 || c == 0xA0;
}

bool IsAsciiAlnum(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsAddressChar(uint8_t c) {
    return IsAsciiAlnum(c) || c == '+' || c == '-' || c == '.' || c == '_';
}
bool InSet(const char* set, uint8_t c) {
    // strchr also finds the set's own terminator, so without the test of c a 0 byte would count as
    // a member.
    return c && std::strchr(set, c);
}
const char kLeadSet[] = "*({[=:;\"'|<,.?";
const char kTrailSet[] = "*)}]=:;\"'|>,.?";

// The part after "@" or after a web prefix, from t[i]: its first character
// is no ".", then address characters; "/" once a "." followed by another
// character has occurred (always for a web address), and for a web address
// "~" once a "/" has come after that. Returns the end, or -1 when no "."
// followed by a character occurred.
int HostPart(const char* t, int n, int i, bool web) {
    // A host that starts with "." or is empty is refused here, before the loop, which would accept
    // a leading dot.
    if (i >= n || t[i] == '.' || !IsAddressChar(static_cast<uint8_t>(t[i]))) return -1;
    bool dotSeen = false, tilde = false, prevDot = false;
    int k = i;
    for (; k < n; ++k) {
        uint8_t c = static_cast<uint8_t>(t[k]);
        bool ok = IsAddressChar(c) || (c == '/' && (web || dotSeen)) || (c == '~' && tilde);
        if (!ok) break;
        // The dot counts only once an accepted character follows it: "a.b" gives 3, while "a."
        // ends with dotSeen still false and gives -1.
        if (prevDot) dotSeen = true;
        if (c == '/' && dotSeen && web) tilde = true;
        prevDot = c == '.';
    }
    return dotSeen ? k : -1;
}

// Only the text is folded to lower case, so the prefix p has to be passed in lower case.
bool StartsNoCase(const char* t, int n, const char* p) {
    int len = static_cast<int>(std::strlen(p));
    if (n < len) return false;
    for (int i = 0; i < len; ++i) {
        char c = t[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != p[i]) return false;
    }
    return true;
}

// Whether a token is an e-mail or web address, with leading and trailing
// punctuation around it.
bool IsAddress(const char* t, int n) {
    // Leading punctuation is stepped over first, and from there on positions count from s, not
    // from t. What follows the address must then consist of trailing punctuation up to the end of
    // the token.
    int i = 0;
    while (i < n && InSet(kLeadSet, static_cast<uint8_t>(t[i])))
        ++i;
    const char* s = t + i;
    int m = n - i;
    int end = -1;
    const char* at = static_cast<const char*>(std::memchr(s, '@', static_cast<size_t>(m)));
    // An "@" in first place has no local part, so the token goes on to the web test instead.
    if (at && at > s) {
        int a = static_cast<int>(at - s);
        bool local = true;
        for (int k = 0; k < a && local; ++k)
            local = IsAddressChar(static_cast<uint8_t>(s[k]));
        if (local) end = HostPart(s, m, a + 1, false);
    }
    // Also reached when an "@" was found but the part before or after it did not fit, as with a
    // web address that contains an "@".
    if (end < 0) {
        int p = -1;
        for (const char* scheme : {"http://", "https://", "ftp://"})
            if (StartsNoCase(s, m, scheme)) {
                p = static_cast<int>(std::strlen(scheme));
                break;
            }
        bool host = false;
        for (const char* h : {"www.", "ftp."})
            if (StartsNoCase(s + (p < 0 ? 0 : p), m - (p < 0 ? 0 : p), h)) {
                p = (p < 0 ? 0 : p) + 4;
                host = true;
                break;
            }
        if (p >= 0 && (host || p > 0)) end = HostPart(s, m, p, true);
    }
    if (end < 0) return false;
    // With end equal to m nothing is left over and the token is accepted. One character outside
    // the trailing set makes it an ordinary word again.
    for (int k = end; k < m; ++k)
        if (!InSet(kTrailSet, static_cast<uint8_t>(s[k]))) return false;
    return true;
}

} // namespace

namespace lw {

// The shared utility object has to be set before the first use; there is no fallback for a null
// pointer.
MORVELL_UTIL* Mv() {
    if (!g_pMv) MORVELL_UTIL::FatalExit();
    return g_pMv;
}

// Expects p at a 0xFF byte. Returns the code's length, or 0 for an invalid code. A code cut off by
// the end of the text gives only the bytes present, so a caller adding the result never steps over
// the terminator.
int CodeBytes(const char* p) {
    if (!p[1]) return 1; // the text ends at the code byte
    int n = Mv()->CodeLen(p);
    if (n <= 0) return 0;
    for (int k = 1; k < n; ++k)
        if (!p[k]) return k;
    return n;
}

// The out buffer needs kMaxPath + 1 bytes. A slash is put in only when the folder is not empty and
// does not end in one. A path that is too long leaves out empty and returns false.
bool JoinPath(char* out, const char* folder, const char* name) {
    size_t f = std::strlen(folder), m = std::strlen(name);
    bool slash = f > 0 && folder[f - 1] != '/';
    if (f + (slash ? 1 : 0) + m > static_cast<size_t>(kMaxPath)) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, folder, f);
    if (slash) out[f++] = '/';
    // Copies m + 1 bytes so that the terminator of name comes along.
    std::memcpy(out + f, name, m + 1);
    return true;
}

} // namespace lw

using namespace lw;

// ---- the scan ----------------------------------------------------------------

void LwSession::ResetScan(CProxSpell* s) {
    pspell::CheckReset(&s->m_check);
    s->m_szWord[0] = 0;
    s->m_szEngWord[0] = 0;
    s->m_nScan = s->m_nSkipped = s->m_nWordStart = s->m_nWordLen = 0;
}

// Takes one token from m_nScan on and leaves m_nScan behind it. SCAN_WORD means the word fields
// are filled and a look-up is due, SCAN_PASS that this token needs none, SCAN_END that the text is
// finished. The caller loops on SCAN_PASS.
int LwSession::Scan(CProxSpell* s) {
    char* text = s->m_szText;
    s->m_nWordStart = s->m_nScan;
    s->m_szWord[0] = 0;
    s->m_szEngWord[0] = 0;
    s->m_nSkipped = 0;
    s->m_nWordLen = 0;
    s->m_bNoWord = 1;
    s->m_bMarked = 0;
    s->m_nSuggPos = 0;

    // Separators and whole formatting codes.
    int pos = s->m_nScan;
    for (;;) {
        uint8_t c = static_cast<uint8_t>(text[pos]);
        int n = 0;
        if (c == 0xFF)
            n = CodeBytes(text + pos);
        else if (c && IsSeparator(c))
            n = 1;
        if (n <= 0) break;
        pos += n;
        // Positions are kept in 16 bits, so LW_MAX_TEXT has to stay within the range of int16_t.
        s->m_nWordStart = static_cast<int16_t>(s->m_nWordStart + n);
        s->m_nSkipped = static_cast<int16_t>(s->m_nSkipped + n);
    }
    s->m_nScan = static_cast<int16_t>(pos);
    if (!text[pos] || static_cast<uint8_t>(text[pos]) == 0xFF) {
        // The end, or an invalid code, which ends the text for the scan.
        s->m_nScan = s->m_nWordStart = s->m_nSkipped = 0;
        return SCAN_END;
    }

    // The token, codes inside it passed over. A token of more characters
    // than a word may hold is passed over whole.
    char tok[LW_MAX_WORD + 1];
    int len = 0;
    bool tooLong = false;
    while (text[pos] && !IsSeparator(static_cast<uint8_t>(text[pos]))) {
        if (static_cast<uint8_t>(text[pos]) == 0xFF) {
            int n = CodeBytes(text + pos);
            // An invalid code ends the token but not yet the scan: the characters before it are
            // still checked, and the next call stops at this byte with SCAN_END.
            if (n <= 0) break;
            pos += n;
            continue;
        }
        // A token of exactly LW_MAX_WORD characters still fits. From the next one on only the
        // position moves, so that the following scan starts behind the whole token and not in its
        // middle.
        if (len < LW_MAX_WORD)
            tok[len++] = text[pos];
        else
            tooLong = true;
        ++pos;
    }
    tok[len] = 0;
    s->m_nScan = static_cast<int16_t>(pos);
    if (Pending()) return SCAN_END;
    if (tooLong) return SCAN_PASS;
    if ((s->m_nOptions & LW_OPT_SKIP_ADDRESSES) && IsAddress(tok, len)) return SCAN_PASS;

    char eng[LW_MAX_WORD + 1];
    pspell::ToEngine(tok, eng, 1);
    uint32_t flags = pspell::Check(&s->m_check, eng, static_cast<int>(std::strlen(eng)));
    if (flags & (pspell::kFlagAccepted | pspell::kFlagAcceptedByRule)) return SCAN_PASS;
    // Copies the full size of m_szEngWord, so the engine's word buffer must be at least that
    // large.
    std::memcpy(s->m_szEngWord, s->m_check.word, sizeof s->m_szEngWord);
    if (!s->m_szEngWord[0]) return SCAN_PASS;
    pspell::FromEngine(s->m_szEngWord, s->m_szWord, 1);

    // Characters the engine left out in front, each with the codes before
    // it, belong to the skipped part; then the word's own characters.
    const char* p = text + s->m_nWordStart;
    // The engine's offset and length count characters of tok, which has no formatting codes. The
    // text is therefore walked again with the codes included, to turn them into positions in
    // m_szText that GetRevPtc can use.
    for (int k = 0; k < s->m_check.offset && *p; ++k) {
        int n = Mv()->PtcSkipCodes(&p);
        if (*p) ++p;
        s->m_nWordStart = static_cast<int16_t>(s->m_nWordStart + n);
        s->m_nSkipped = static_cast<int16_t>(s->m_nSkipped + n);
    }
    for (int k = 0; k < s->m_check.length && *p; ++k) {
        int n = Mv()->PtcSkipCodes(&p);
        if (*p) ++p;
        s->m_nWordLen = static_cast<int16_t>(s->m_nWordLen + n);
    }
    s->m_bMarked = (flags & pspell::kFlagMarked) ? 1 : 0;
    return SCAN_WORD;
}

// Returns a slot number from 1, or 0 when the path is not open. m_nAddSlot and m_nEditSlot use the
// same numbering, so the array index is always one less.
int LwSession::FindCustom(const CProxSpell* s, const char* path) {
    for (int i = 0; i < LW_MAX_DICTS; ++i)
        if (s->m_pCustom[i] && MORVELL_UTIL::StrCmpi(s->m_pCustomName[i], path) == 0) return i + 1;
    return 0;
}

// ---- creation ----------------------------------------------------------------

void Lexwarden_SetGlobalMv(MORVELL_UTIL* mv) {
    g_pMv = mv;
}

// Once the session object exists it is handed to the caller, even if a later step fails; it then
// still has to go to Destroy. A refused argument may also give 0, so 0 means success only if
// nothing was reported.
int Create(CProxSpell** out, const char* lexDir, const char* ignorePath) {
    MORVELL_UTIL* mv = Mv();
    if (Pending()) return 0;
    if (!out) {
        Report(SRC_CREATE, ERR_NULL_OUT);
        return 0;
    }
    if (!lexDir || !*lexDir || mv->StrLen(lexDir) > 248) {
        Report(SRC_CREATE, ERR_BAD_ARG);
        return 0;
    }
    void* block = nullptr;
    mv->ShoAlloc(&block, static_cast<int32_t>(sizeof(CProxSpell)));
    if (!block) return 1;
    // The object is built in memory from ShoAlloc, so it must not be released with delete; Destroy
    // calls the destructor and ShoFree itself.
    CProxSpell* s = new (block) CProxSpell();
    s->m_mv.Initialize(mv);
    s->m_pLexDir = lexDir;
    *out = s;

    // Without an ignore-all dictionary there is no session to check with.
    if (!ignorePath || !*ignorePath) {
        Report(SRC_OPEN, ERR_BAD_ARG);
        return 2;
    }
    int err = 0;
    // The environment comes first because the files opened below are opened with it, and the main
    // lexicon also needs the phonetic file.
    s->m_pEnv = pspell::EnvMake(1, 10, &err);
    if (!s->m_pEnv) return 1;
    char path[kMaxPath + 1];
    JoinPath(path, lexDir, "EngPhon.env");
    if (!(s->m_pPhon = pspell::PhonOpen(s->m_pEnv, path, &err))) return OpenResult(err);
    JoinPath(path, lexDir, "Eng32.clx");
    if (!(s->m_pRule = pspell::RuleOpen(s->m_pEnv, path, &err))) return OpenResult(err);
    JoinPath(path, lexDir, "Usa86.lex");
    if (!(s->m_pMainLex = pspell::LexOpen(path, s->m_pEnv, s->m_pPhon, &err)))
        return OpenResult(err);
    if (!(s->m_pIgnDict = LwSession::OpenDict(s, ignorePath, pspell::DictMode::Open, &err)))
        return OpenResult(err);
    mv->ShoStrCpy(&s->m_pIgnName, ignorePath);
    // Counts the rule file, the main lexicon and the ignore-all dictionary. Whoever opens or
    // closes a list must keep this number right, since FinishInit sizes the search list by it.
    s->m_nLists = 3;
    pspell::CheckInit(&s->m_check, 1);
    pspell::CheckSetRule(&s->m_check, pspell::kRuleNoLetters);
    return Pending() ? 1 : 0;
}

void Destroy(CProxSpell** session) {
    if (!session || !*session) return;
    CProxSpell* s = *session;
    MORVELL_UTIL* mv = Mv();
    // The search list refers to the word lists and goes first; the phonetic file and the
    // environment they were opened with go last.
    pspell::SearchFree(s->m_pSearch);
    for (int i = 0; i < LW_MAX_DICTS; ++i) {
        pspell::ListClose(s->m_pCustom[i]);
        mv->ShoFree(&s->m_pCustomName[i]);
    }
    pspell::ListClose(s->m_pEditDict);
    pspell::ListClose(s->m_pIgnDict);
    mv->ShoFree(&s->m_pIgnName);
    pspell::ListClose(s->m_pLexB);
    pspell::ListClose(s->m_pLexA);
    pspell::ListClose(s->m_pMainLex);
    pspell::ListClose(s->m_pRule);
    pspell::PhonClose(s->m_pPhon);
    pspell::EnvFree(s->m_pEnv);
    mv->ShoFree(&s->m_pSavedText);
    s->~CProxSpell();
    void* block = s;
    mv->ShoFree(&block);
    *session = nullptr;
}

// ---- set-up ------------------------------------------------------------------

int CProxSpell::StartInit(uint32_t* options, uint16_t* lexFlags) {
    if (Pending()) return 0;
    if (!options || !lexFlags) {
        Report(SRC_OPEN, ERR_NULL_ARG);
        return 0;
    }
    if (!LwSession::EngineReady(this)) {
        Report(SRC_OPEN, ERR_STATE);
        return 0;
    }
    // Lexicons may be closed below, so the search list that refers to them goes first. Checking is
    // refused until FinishInit has built a new one.
    pspell::SearchFree(m_pSearch);
    m_pSearch = m_pLookList = m_pSuggList = nullptr;

    if (*options == LW_OPT_DEFAULT) *options = LW_OPT_DEFAULTS;
    m_nOptions = *options;
    for (uint32_t code : kOptionRules) {
        // Rules are cleared as well as set, so that nothing remains from the options of an earlier
        // set-up.
        if (m_nOptions & code)
            pspell::CheckSetRule(&m_check, code);
        else
            pspell::CheckClearRule(&m_check, code);
    }
    if (m_nOptions & pspell::kRuleBrackets)
        pspell::CheckSetRule(&m_check, pspell::kRuleBrackets, "()");
    else
        pspell::CheckClearRule(&m_check, pspell::kRuleBrackets);

    if (*lexFlags == LW_LEX_DEFAULT) *lexFlags = 0;
    struct {
        uint16_t flag;
        pspell::WordList** lex;
        const char* name;
    } optional[] = {{LW_LEX_A, &m_pLexA, "Usa8601.lex"}, {LW_LEX_B, &m_pLexB, "Usa8602.lex"}};
    for (auto& o : optional) {
        pspell::WordList* lex; // the field is only 4-byte aligned
        std::memcpy(&lex, o.lex, sizeof lex);
        if ((*lexFlags & o.flag) && !lex) {
            char path[kMaxPath + 1];
            JoinPath(path, m_pLexDir, o.name);
            int err = 0;
            lex = pspell::LexOpen(path, m_pEnv, m_pPhon, &err);
            if (!lex) return OpenResult(err);
            std::memcpy(o.lex, &lex, sizeof lex);
            ++m_nLists;
        } else if (!(*lexFlags & o.flag) && lex) {
            // A lexicon left open by an earlier set-up but no longer asked for is closed, and the
            // count goes down with it.
            pspell::ListClose(lex);
            lex = nullptr;
            std::memcpy(o.lex, &lex, sizeof lex);
            --m_nLists;
        }
    }
    // Custom dictionaries stay open here but lose their claim. Those not named again through
    // OpenClam are closed in FinishInit; the others need not be read again.
    m_bInUse = 0;
    m_nAddSlot = 0;
    return 0;
}

// Claims a custom dictionary for this set-up, opening it only if no slot has it yet. Returns 3
// when no slot is free and 4 when the add target is read-only; in that last case the dictionary
// still stays open and claimed.
int CProxSpell::OpenClam(const char* path, int makeAddTarget) {
    if (!LwSession::PathCall(this, SRC_OPENCLAM, path)) return 0;
    int slot = LwSession::FindCustom(this, path);
    if (!slot) {
        int empty = 0;
        // Stops at the first free slot. Dictionaries of an earlier set-up occupy theirs until
        // FinishInit closes them.
        for (int i = 0; i < LW_MAX_DICTS && !empty; ++i)
            if (!m_pCustom[i]) empty = i + 1;
        if (!empty) return 3;
        int err = 0;
        pspell::WordList* d = LwSession::OpenDict(this, path, pspell::DictMode::Open, &err);
        if (!d) return OpenResult(err);
        m_pCustom[empty - 1] = d;
        Mv()->ShoStrCpy(&m_pCustomName[empty - 1], path);
        ++m_nLists;
        slot = empty;
    }
    // Slot 3 sets bit 2, the value 4. The field has 8 bits, which limits LW_MAX_DICTS to 8.
    m_bInUse = static_cast<uint8_t>(m_bInUse | (1u << (slot - 1)));
    if (makeAddTarget) {
        if (pspell::DictIsReadOnly(m_pCustom[slot - 1])) return 4;
        m_nAddSlot = static_cast<int16_t>(slot);
    }
    return 0;
}

int CProxSpell::FinishInit() {
    if (Pending()) return 0;
    // An existing search list means the set-up is already finished; StartInit has to come before
    // another one.
    if (!LwSession::EngineReady(this) || !m_pRule || !m_pMainLex || m_pSearch) {
        Report(SRC_FINISHINIT, ERR_STATE);
        return 0;
    }
    for (int i = 0; i < LW_MAX_DICTS; ++i) {
        if (m_pCustom[i] && !(m_bInUse & (1u << i))) {
            pspell::ListClose(m_pCustom[i]);
            m_pCustom[i] = nullptr;
            Mv()->ShoFree(&m_pCustomName[i]);
            --m_nLists;
            if (m_nAddSlot == i + 1) m_nAddSlot = 0;
        }
    }
    int err = 0;
    pspell::SearchList* search = pspell::SearchMake(m_nLists, &err);
    if (!search) return 1;
    m_pSearch = search;
    // The order here is the order in the search list, with the ignore-all dictionary in front. The
    // custom slots are written out one by one, so a larger LW_MAX_DICTS needs more entries.
    pspell::WordList* order[] = {m_pIgnDict,   m_pRule,      m_pMainLex,   m_pLexA,
                                 m_pLexB,      m_pCustom[0], m_pCustom[1], m_pCustom[2],
                                 m_pCustom[3], m_pCustom[4]};
    int pos = 0;
    for (pspell::WordList* list : order)
        if (list && !pspell::SearchAdd(search, list, pos++, 31)) return 2;
    // Both are further names for m_pSearch, which alone is freed; they must be set to null
    // together with it.
    m_pLookList = search;
    m_pSuggList = search;
    m_bLookDetail = 0;
    pspell::CheckReset(&m_check);
    return 0;
}

// ---- checking ----------------------------------------------------------------

void CProxSpell::StartString(const char* text) {
    if (Pending()) return;
    if (!LwSession::EngineReady(this) || !m_pSearch) {
        Report(SRC_STARTSTRING, ERR_STATE);
        return;
    }
    LwSession::ResetScan(this);
    int n = text ? static_cast<int>(std::strlen(text)) : 0;
    // The cut may fall inside a word or a formatting code; CodeBytes copes with a code that ends
    // early.
    m_bTextCut = n > LW_MAX_TEXT ? 1 : 0;
    if (n > LW_MAX_TEXT) n = LW_MAX_TEXT;
    if (n > 0) std::memcpy(m_szText, text, static_cast<size_t>(n));
    m_szText[n] = 0;
    m_bNoWord = 1;
    m_nMarkStart = m_nMarkEnd = 0;
}

// Returns 4 for a word not found, 5 for a word that is found but marked by the engine, and 1 at
// the end of the text or when the call is refused. Words needing no attention are passed over
// within the loop.
int CProxSpell::TestString() {
    if (Pending()) return 1;
    if (!m_pSearch) {
        Report(SRC_TESTSTRING, ERR_STATE);
        return 1;
    }
    if (!m_szText[0]) return 1;
    for (;;) {
        int r = LwSession::Scan(this);
        if (Pending() || r == SCAN_END) return 1;
        if (r == SCAN_PASS) continue;
        pspell::LookupCtx ctx;
        pspell::LookupPrepare(&ctx, m_pLookList, 29, 1);
        bool found = pspell::Lookup(&ctx, m_szEngWord);
        m_bLookDetail = ctx.detail ? 1 : 0;
        int result = 4;
        if (found) {
            // A found word is let through if the look-up gave a detail, even when it is marked.
            if (ctx.detail || !m_bMarked) continue;
            result = 5;
        }
        // From here until the next scan the word fields are valid for SuggestionList and
        // GetRevPtc.
        m_bNoWord = 0;
        return result;
    }
}

const char* CProxSpell::CurrentWord() {
    // The text changes with the next TestString or StartString, so a caller that needs it longer
    // must copy it.
    return m_szWord;
}

// Works on local buffers only, so it can be called between two TestString calls without losing the
// current word or the scan position.
int CProxSpell::IsWord(const char* word) {
    if (Pending()) return 0;
    if (!m_pSearch) {
        Report(SRC_ISWORD, ERR_STATE);
        return 0;
    }
    if (!word || !*word) return 0;
    // Checked before the conversion because eng has room for LW_MAX_WORD characters.
    if (Mv()->StrLen(word) > LW_MAX_WORD) {
        Report(SRC_ISWORD, ERR_BAD_ARG);
        return 0;
    }
    char eng[LW_MAX_WORD + 1];
    pspell::ToEngine(word, eng, 1);
    Mv()->Trim(eng);
    if (!eng[0]) return 0;
    pspell::LookupCtx ctx;
    pspell::LookupPrepare(&ctx, m_pLookList, 29, 1);
    return pspell::Lookup(&ctx, eng) ? 1 : 0;
}

int CProxSpell::SuggestionList(CLexListBox* list) {
    if (Pending()) return 0;
    if (!m_pSearch || !list) {
        Report(SRC_SUGGEST, ERR_STATE);
        return 0;
    }
    list->ResetContent();
    int count = 0;
    m_szCorrection[0] = 0;
    // Words are offered only after TestString has stopped at one; otherwise the list gets just the
    // placeholder line.
    if (!m_bNoWord && m_szWord[0]) {
        char word[LW_MAX_WORD + 1];
        pspell::LookupCtx look;
        pspell::LookupPrepare(&look, m_pLookList, 29, 1);
        if (pspell::Correction(&look, m_szEngWord, m_szCorrection)) {
            pspell::FromEngine(m_szCorrection, word, 1);
            list->AddString(word);
            ++count;
        }
        constexpr int kMaxAlternatives = 30;
        char alt[kMaxAlternatives + 1][pspell::kMaxWord + 1];
        pspell::SuggestCtx sugg;
        pspell::SuggestPrepare(&sugg, m_pSuggList, 3, 1);
        int n = pspell::Alternatives(&sugg, m_szEngWord, alt, kMaxAlternatives);
        for (int i = 0; i < n; ++i) {
            // The correction is already the first line, so its repeat among the alternatives is
            // dropped. With correction "their" and alternatives "there", "their" the list shows
            // "their", "there". Both are compared in engine form, before conversion.
            if (m_szCorrection[0] && std::strcmp(alt[i], m_szCorrection) == 0) continue;
            pspell::FromEngine(alt[i], word, 1);
            list->AddString(word);
            ++count;
        }
    }
    int result = count > 0 ? 1 : 0;
    // The placeholder is not a word to pick, so the list is disabled along with it and 0 is
    // returned.
    if (!result) list->AddString("<no suggestions>");
    list->EnableWindow(result == 1);
    return result;
}

void CProxSpell::AddIgnoreAll() {
    // The engine form is empty once the scan has reached the end, which makes a late call do
    // nothing.
    if (Pending() || !m_szEngWord[0]) return;
    if (!m_pIgnDict || !pspell::DictAddWord(m_pIgnDict, m_szEngWord))
        Report(SRC_ADDIGNORE, ERR_STATE);
}

void CProxSpell::AddCustom() {
    if (Pending() || !m_szEngWord[0]) return;
    // Slot 0 means that no add target was chosen; d then stays null and the call is reported as a
    // state error.
    pspell::WordList* d =
        m_nAddSlot >= 1 && m_nAddSlot <= LW_MAX_DICTS ? m_pCustom[m_nAddSlot - 1] : nullptr;
    if (!d || !pspell::DictAddWord(d, m_szEngWord)) Report(SRC_ADDCUSTOM, ERR_STATE);
}

// ---- display marks -----------------------------------------------------------

const char* CProxSpell::GetRevPtc() {
    // A nonzero m_nMarkEnd means the marks are in place already, and a second pair must not go in.
    // m_nMarkStart could not serve as this sign, as a word may start at 0.
    if (!m_szText[0] || m_nMarkEnd || m_bNoWord) return m_szText;
    int len = static_cast<int>(std::strlen(m_szText));
    int start = m_nWordStart;
    int end = start + m_nWordLen;
    // "\xFFI" word "\xFFA": the tail moves by 4, the word by 2.
    std::memmove(m_szText + end + 4, m_szText + end, static_cast<size_t>(len - end + 1));
    std::memmove(m_szText + start + 2, m_szText + start, static_cast<size_t>(end - start));
    m_szText[start] = '\xFF';
    m_szText[start + 1] = 'I';
    m_szText[end + 2] = '\xFF';
    m_szText[end + 3] = 'A';
    m_nMarkStart = static_cast<int16_t>(start);
    m_nMarkEnd = static_cast<int16_t>(end + 2);
    return m_szText;
}

// Has to run before the next TestString: m_nScan counts in the unmarked text and would be 4 bytes
// off while the marks are in.
void CProxSpell::ClearRevPtc() {
    if (!m_nMarkEnd) return;
    int len = static_cast<int>(std::strlen(m_szText));
    // The closing mark goes first, because removing the opening one would shift m_nMarkEnd by 2.
    // The count includes the terminator.
    std::memmove(m_szText + m_nMarkEnd, m_szText + m_nMarkEnd + 2,
                 static_cast<size_t>(len - m_nMarkEnd - 1));
    len -= 2;
    std::memmove(m_szText + m_nMarkStart, m_szText + m_nMarkStart + 2,
                 static_cast<size_t>(len - m_nMarkStart - 1));
    m_nMarkStart = m_nMarkEnd = 0;
}
