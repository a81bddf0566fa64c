// Lexwarden, the spell-check library. CProxSpell is one spell-check session
// over the spell engine: it opens the lexicons of a lexicon folder, an
// ignore-all dictionary and up to five custom dictionaries, walks through a
// formatted text word by word, offers suggestions, learns words, marks the
// current word for display and corrects it.
//
// Calling order: Lexwarden_SetGlobalMv once; Create; set-up (StartInit,
// OpenClam for each custom dictionary, FinishInit), repeated whenever the
// options or dictionaries change; per text StartString, then TestString
// until it returns 1; Destroy. Every operation does nothing while an error is
// pending on the utility object's stack, and reports its failures there.
#pragma once

#include <cstdint>

#include "platform/spellengine/spellengine.h"
#include "spell/lexlistbox.h"
#include "spell/lexwarden_export.h"
#include "util/vellcore.h"

struct PACKEDSTR;
struct VSTR;

// Options of StartInit.
enum : uint32_t {
    LW_OPT_SKIP_ADDRESSES = 0x40000000, // e-mail and web addresses are passed over
    LW_OPT_DEFAULT = 0x80000000,        // stands for LW_OPT_DEFAULTS
    LW_OPT_DEFAULTS = 0x40009480,
};
// Lexicon flags of StartInit.
enum : uint16_t {
    LW_LEX_B = 0x0001,       // optional lexicon B ("Usa8602.lex")
    LW_LEX_A = 0x0002,       // optional lexicon A ("Usa8601.lex")
    LW_LEX_DEFAULT = 0x8000, // stands for none
};

constexpr int LW_MAX_TEXT = 10000; // characters of a checked text
constexpr int LW_MAX_WORD = 64;
constexpr int LW_MAX_DICTS = 5;

// Actions of the change operations.
enum : int {
    LW_CHANGE = 0,      // replace the current word
    LW_CHANGE_ALL = 1,  // replace it everywhere in the text, and remember
    LW_CHANGE_MORE = 2, // apply the pending change all to another text
    LW_DELETE = 3,      // delete the current word
};

#pragma pack(push, 4)
// Lives in a zero-filled sized heap block made by Create; plain data only.
class LEXWARDEN_API CProxSpell {
public:
    // ---- set-up ----
    int StartInit(uint32_t* options, uint16_t* lexFlags);
    int OpenClam(const char* path, int makeAddTarget);
    int FinishInit();

    // ---- checking ----
    void StartString(const char* text);
    // 1 the end of the text (or nothing to check); 4 the current word is in
    // no word list; 5 it is in one but the engine marked it.
    int TestString();
    const char* CurrentWord();
    int IsWord(const char* word);
    int SuggestionList(CLexListBox* list);
    void AddIgnoreAll();
    void AddCustom();
    // The text with the current word between 0xFF 'I' and 0xFF 'A';
    // ClearRevPtc takes the marks out again.
    const char* GetRevPtc();
    void ClearRevPtc();

    // ---- dictionaries ----
    int StartDictEdit(const char* path);
    int ListDictEdit(CLexListBox* list);
    int EndDictEdit(CLexListBox* list, int save);
    int NewDict(const char* path);
    int IsDict(const char* path);

    // ---- corrections ----
    // Non-zero when the text changed. A correction that would make the text
    // longer than LW_MAX_TEXT or than the holder's size, or a replacement
    // longer than LW_MAX_WORD, is refused (0xD005) and changes nothing.
    int ChangePS(int action, PACKEDSTR** list, int entry, int size, const char* replacement);
    int ChangeSHO(int action, char** text, int size, const char* replacement);
    int ChangeStr(int action, char* buffer, int size, const char* replacement);
    void EndChangeAll();

private:
    friend int Create(CProxSpell** out, const char* lexDir, const char* ignorePath);
    friend void Destroy(CProxSpell** session);
    friend struct LwSession;

    P_MORVELL_UTIL m_mv;
    const char* m_pLexDir; // the caller's text, kept alive by the caller
    pspell::Env* m_pEnv;
    pspell::PhonFile* m_pPhon;
    pspell::WordList* m_pRule;
    pspell::WordList* m_pMainLex;
    pspell::WordList* m_pLexA;
    pspell::WordList* m_pLexB;
    char* m_pIgnName; // heap text
    pspell::WordList* m_pIgnDict;
    pspell::WordList* m_pCustom[LW_MAX_DICTS];
    char* m_pCustomName[LW_MAX_DICTS]; // heap texts
    int16_t m_nAddSlot;                // 1 to 5, 0 none
    uint8_t m_bInUse;                  // bit n-1: slot n named since StartInit
    int16_t m_nLists;
    pspell::SearchList* m_pSearch;
    pspell::CheckState m_check;
    uint32_t m_nOptions;
    pspell::SearchList* m_pLookList; // the look-up and suggestion contexts
    uint8_t m_bLookDetail;
    pspell::SearchList* m_pSuggList;
    char m_szText[LW_MAX_TEXT + 5]; // room for the display marks
    uint8_t m_bTextCut;             // StartString had to cut the caller's text
    int16_t m_nScan, m_nSkipped, m_nWordStart, m_nWordLen;
    char m_szWord[LW_MAX_WORD + 1];
    char m_szEngWord[LW_MAX_WORD + 1];
    uint8_t m_bNoWord;
    uint8_t m_bMarked; // the engine marked the current word
    char m_szCorrection[LW_MAX_WORD + 1];
    int16_t m_nSuggPos;
    char m_szRepl[LW_MAX_WORD + 1];
    int16_t m_nLenDiff;
    char m_szChangeAll[LW_MAX_WORD + 1];
    int16_t m_nChangeAllPos;
    char* m_pSavedText; // heap text
    const char* m_pEditName;
    pspell::WordList* m_pEditDict;
    int16_t m_nEditSlot;
    int16_t m_nMarkStart, m_nMarkEnd;
};
#pragma pack(pop)

// Makes a session over the lexicon folder (at most 248 characters) with the
// ignore-all dictionary at ignorePath. 0 success; 1 the environment could
// not be made or memory ran short; 2 another failure to open a file (the
// caller then calls Destroy).
LEXWARDEN_API int Create(CProxSpell** out, const char* lexDir, const char* ignorePath);
LEXWARDEN_API void Destroy(CProxSpell** session);

// The utility object every function of the library uses; set once per
// process before any other call.
LEXWARDEN_API void Lexwarden_SetGlobalMv(MORVELL_UTIL* mv);
// Writes the words of the heap text *words (split at blanks and control
// characters) into a new ignore-all file "IgnAll<n>.tmp" and puts its path
// into *words as a new heap text. The files lie in the user's own folder of
// them, "Zentriq/Spelling/" under $XDG_CACHE_HOME (else ~/.cache), not in
// the lexicon folder, which the user may not be able to write. 0 success;
// 1 failure; 13 memory shortage.
LEXWARDEN_API int Lexwarden_IgnoreAllToFile(const char* lexDir, char** words);
// Appends the words of a dictionary, each followed by CR LF, to the VSTR.
LEXWARDEN_API int Lexwarden_GetIgnoreAllWords(const char* lexDir, const char* path, VSTR* words);
// Deletes the ignore-all files of the user's folder of them.
LEXWARDEN_API void Lexwarden_EraseIgnoreAllFiles(const char* lexDir);
