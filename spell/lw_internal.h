// What the library's sources share: the utility object, the source codes of
// its error reports and the scan of a session's text.
#pragma once

#include "spell/lexwarden.h"

namespace lw {

// Source codes: module 0x58, then the function number.
enum : uint16_t {
    SRC_CREATE = 0x5801,
    SRC_OPEN = 0x5802, // opening in Create, and StartInit
    SRC_OPENCLAM = 0x5803,
    SRC_FINISHINIT = 0x5804,
    SRC_STARTSTRING = 0x5805,
    SRC_TESTSTRING = 0x5806,
    SRC_SCAN = 0x5807,
    SRC_SUGGEST = 0x5808,
    SRC_STARTEDIT = 0x5809,
    SRC_LISTEDIT = 0x580A,
    SRC_ENDEDIT = 0x580B,
    SRC_NEWDICT = 0x580C,
    SRC_ISDICT = 0x580D,
    SRC_ISWORD = 0x580E,
    SRC_CORRECT = 0x580F,
    SRC_CHANGEPS = 0x5811,
    SRC_CHANGESHO = 0x5812,
    SRC_CHANGESTR = 0x5814,
    SRC_GETIGNWORDS = 0x5815,
    SRC_IGNTOFILE = 0x5816,
    SRC_ADDIGNORE = 0x5817,
    SRC_ADDCUSTOM = 0x5818,
    SRC_ENDCHANGEALL = 0x5819,
};

enum : uint16_t {
    ERR_NULL_ARG = 0xD001,
    ERR_NULL_OUT = 0xD002,
    ERR_NULL_SESSION = 0xD003,
    ERR_BAD_ARG = 0xD005,
    ERR_STATE = 0xD011,
};

// Results of the scan of one token.
enum : int { SCAN_WORD = 0, SCAN_PASS = 1, SCAN_END = 2 };

// The utility object set by Lexwarden_SetGlobalMv; the program ends through
// the fatal exit when there is none.
MORVELL_UTIL* Mv();
inline bool Pending() {
    return Mv()->ErrStat_HowMany() > 0;
}
inline void Report(uint16_t src, uint16_t err) {
    Mv()->_ErrStat_report(src, err);
}

// Length of the formatting code at p (p[0] is 0xFF), cut short where the
// text ends inside it; 0 for an invalid code.
int CodeBytes(const char* p);
// folder + name into out (260 bytes and a zero); a "/" is put between them
// when the folder lacks one. False when the path would be too long.
bool JoinPath(char* out, const char* folder, const char* name);
constexpr int kMaxPath = 260;

// The environment and phonetic file that the free functions open for
// themselves.
struct EngineFiles {
    pspell::Env* env = nullptr;
    pspell::PhonFile* phon = nullptr;
    EngineFiles() = default;
    EngineFiles(const EngineFiles&) = delete;
    EngineFiles& operator=(const EngineFiles&) = delete;
    ~EngineFiles() {
        pspell::PhonClose(phon);
        pspell::EnvFree(env);
    }
};

// An engine failure to open as the library's result: 1 memory, else 2.
inline int OpenResult(int engineErr) {
    return engineErr == pspell::kErrMemory ? 1 : 2;
}

} // namespace lw

// The session's inner steps, shared by the sources of the library.
struct LwSession {
    static int Scan(CProxSpell* s);
    static void ResetScan(CProxSpell* s);
    static bool EngineReady(const CProxSpell* s) { return s->m_pEnv && s->m_pPhon; }
    // The checks of a call that names a dictionary file: nothing pending, a
    // path (else 0xD005) and open engine files (else 0xD011).
    static bool PathCall(const CProxSpell* s, uint16_t src, const char* path) {
        if (lw::Pending()) return false;
        if (!path || !*path) {
            lw::Report(src, lw::ERR_BAD_ARG);
            return false;
        }
        if (!EngineReady(s)) {
            lw::Report(src, lw::ERR_STATE);
            return false;
        }
        return true;
    }
    static pspell::WordList* OpenDict(CProxSpell* s, const char* path, pspell::DictMode mode,
                                      int* err) {
        return pspell::DictOpen(path, mode, s->m_pEnv, s->m_pPhon, err);
    }
    // The custom slot (1 to 5) whose dictionary has this name, else 0.
    static int FindCustom(const CProxSpell* s, const char* path);
    static pspell::WordList* EditTarget(CProxSpell* s);
    static int Correct(CProxSpell* s, int action, const char* replacement);
    // Loads a caller's text for action 2; false (reported) when it is too long.
    static bool LoadText(CProxSpell* s, uint16_t src, const char* text);
    // A correction for a holder of the given size: 1 changed, 0 not, -1 refused.
    static int Apply(CProxSpell* s, uint16_t src, int action, int size, const char* replacement);
};
