// The spell engine: word lists, word checks, look-ups and suggestions, in
// place of the linked engine the spell-check library was written for. Built
// on Hunspell; no Hunspell type appears here.
//
// Words cross this interface in engine coding: Windows-1252 bytes with the
// typographic apostrophes 0x91 and 0x92 folded to "'" (ToEngine). Hunspell's
// own coding stays inside the engine.
//
// Files of the lexicon folder. They are small text files of our own that point
// the engine at installed dictionaries; every line is "keyword value", blank
// lines and lines starting with "#" are passed over, and a relative path is
// taken from the folder of the file that names it:
//   EngPhon.env  phonetic file:  "ZQSPELL phonetic", "language en_US"
//   Eng32.clx    rule file:      "ZQSPELL rules" (the check rules are the
//                                engine's own; the file is an empty word list)
//   *.lex        lexicon:        "ZQSPELL lexicon", "aff <path>", "dic <path>"
//                                (one aff and one dic line: a Hunspell pair)
// Dictionary files (custom and ignore-all): one word per line in engine
// coding, at most 64 characters each, CR LF or LF line ends; a file holding a
// zero byte or a longer line is not a dictionary. Every change is written
// through at once (atomic replace of the file).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pspell {

constexpr int kMaxWord = 64; // characters of a word, without the zero

// Error classes of the opening operations.
enum : int {
    kOk = 0,
    kErrMemory = 1,   // memory shortage
    kErrOpen = 2,     // the file cannot be opened (missing, unreadable)
    kErrUnusable = 3, // the file is not usable (wrong content, or a
                      // dictionary it points at is missing)
};

// Check rules (CheckSetRule / CheckClearRule) and the result flags of Check.
// An accepting rule that applies sets the flag of its own code.
enum : uint32_t {
    kRuleNoLetters = 0x0002,    // a token without letters is accepted
    kRuleBrackets = 0x0010,     // the rule's characters are left out of a word
                                // before it is looked up ("colo(u)r")
    kRuleSingleLetter = 0x0080, // a word of one letter is accepted
    kRuleCapital = 0x0100,      // a word with a capital first letter is accepted
    kRuleMixedCase = 0x0200,    // a word with a capital after its first letter,
                                // not all capitals, is accepted
    kRuleDigits = 0x0400,       // a word with letters and digits is accepted
    kRuleAllCaps = 0x1000,      // a word of two or more letters, all capitals,
                                // is accepted
    kRuleDoubled = 0x8000,      // a word equal to the word before it (letter
                                // case ignored) is marked
};
constexpr uint32_t kFlagAccepted = 0x0002;
constexpr uint32_t kFlagAcceptedByRule = 0x1780;
constexpr uint32_t kFlagMarked = 0x8000;

struct Env;
struct PhonFile;
struct WordList; // rule file, lexicon or dictionary
struct SearchList;

// ---- environment and files -------------------------------------------------
// The environment keeps the Hunspell pairs loaded once for all its lexicons.
Env* EnvMake(int a, int b, int* err);
void EnvFree(Env* env);

PhonFile* PhonOpen(Env* env, const char* path, int* err);
void PhonClose(PhonFile* phon);

WordList* RuleOpen(Env* env, const char* path, int* err);
WordList* LexOpen(const char* path, Env* env, PhonFile* phon, int* err);

enum class DictMode { Open, Create };
// Opens a dictionary file, or creates it empty (replacing a file of that
// name). A file that cannot be written is opened read-only.
WordList* DictOpen(const char* path, DictMode mode, Env* env, PhonFile* phon, int* err);
bool DictIsReadOnly(const WordList* dict);
// Add and delete change the list and its file; false when the dictionary is
// read-only, the word is empty or too long, or the file cannot be written
// (the list then stays as it was). Adding a word already there (exactly)
// and deleting one that is not there succeed without change.
bool DictAddWord(WordList* dict, const char* word);
bool DictDeleteWord(WordList* dict, const char* word);
void DictRewind(WordList* dict);
// Copies the next word into buf (kMaxWord + 1 bytes); false at the end.
bool DictNextWord(WordList* dict, char* buf);

// Closes a rule file, lexicon or dictionary.
void ListClose(WordList* list);

// ---- search list -----------------------------------------------------------
SearchList* SearchMake(int count, int* err);
void SearchFree(SearchList* search);
// Puts the list at position pos (0 to count - 1); false when the position is
// out of range or taken.
bool SearchAdd(SearchList* search, WordList* list, int pos, int mode);

// ---- check state -----------------------------------------------------------
struct CheckState {
    int language = 0;
    uint32_t rules = 0;
    char ruleChars[16] = {};          // characters of kRuleBrackets
    char prevWord[kMaxWord + 1] = {}; // context between words
    // Result of the last Check.
    uint32_t flags = 0;
    char word[kMaxWord + 1] = {}; // the engine's form of the word
    int offset = 0;               // characters left out in front of it
    int length = 0;               // characters of the token it covers
};
void CheckInit(CheckState* cs, int language);
void CheckSetRule(CheckState* cs, uint32_t code, const char* chars = nullptr);
void CheckClearRule(CheckState* cs, uint32_t code);
// A new text starts: the context between words is forgotten.
void CheckReset(CheckState* cs);
// The last checked word was removed from the text.
void CheckNoteDeletion(CheckState* cs);
// Checks one token (engine coding, len bytes, no formatting codes) and fills
// the result fields; returns the result flags. A token whose word would be
// longer than kMaxWord characters is accepted (kFlagAccepted).
uint32_t Check(CheckState* cs, const char* token, int len);

// ---- look-up and suggestions ------------------------------------------------
struct LookupCtx {
    SearchList* search = nullptr;
    bool detail = false; // set by Lookup when the word was found in a
                         // dictionary (the user's lists), not a lexicon
};
struct SuggestCtx {
    SearchList* search = nullptr;
};
void LookupPrepare(LookupCtx* ctx, SearchList* search, int a, int b);
void SuggestPrepare(SuggestCtx* ctx, SearchList* search, int a, int b);

// Whether the word is in a list of the search list, searched in position
// order; sets ctx->detail.
bool Lookup(LookupCtx* ctx, const char* word);
// One correction: the form of the word in other letter case that the lists
// hold (a capitalised name typed in lower case, say). False when none.
bool Correction(LookupCtx* ctx, const char* word, char* out);
// Alternatives from the lexicons, best first, each at most kMaxWord
// characters; words[n] for n from 0 until an empty entry. Returns the
// number of words (at most max, the array holds max + 1 entries).
int Alternatives(SuggestCtx* ctx, const char* word, char (*words)[kMaxWord + 1], int max);

// ---- coding ----------------------------------------------------------------
// Program characters to engine coding and back; out holds kMaxWord + 1 bytes
// and the word is cut there.
void ToEngine(const char* in, char* out, int language);
void FromEngine(const char* in, char* out, int language);

} // namespace pspell
