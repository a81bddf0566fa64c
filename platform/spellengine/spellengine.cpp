// The spell engine over Hunspell. Every Hunspell call and every allocation
// that may throw is caught here and turned into a result.
#include "platform/spellengine/spellengine.h"

#include "platform/base/cp1252.h"
#include "platform/base/files.h"

#include <hunspell/hunspell.hxx>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pspell {

namespace {

// One loaded Hunspell pair with a cache of its answers: ordinary text
// repeats its words, and a hash look-up is far cheaper than Hunspell's
// affix analysis.
struct HunLex {
    std::unique_ptr<Hunspell> hun;
    // Set when the dictionary's own encoding is UTF-8. It decides whether words are converted on
    // the way into Hunspell and suggestions on the way out.
    bool utf8 = false;
    // Keyed by the word as the caller gave it, before any conversion. Refused words are kept as
    // well as accepted ones.
    std::unordered_map<std::string, bool> cache;
};
constexpr size_t kCacheLimit = 200000;

} // namespace

// Holds one reference to each loaded pair so that later openings can share it. Open lexicons hold
// their own reference, so they keep working after the environment is freed.
struct Env {
    std::map<std::string, std::shared_ptr<HunLex>> loaded; // by "aff\ndic"
};

struct PhonFile {
    std::string language;
};

enum class ListKind { Rule, Lexicon, Dictionary };

// One type serves all three kinds. A lexicon uses lex, a dictionary uses the fields from path
// down, and a rule list has no words at all.
struct WordList {
    ListKind kind = ListKind::Rule;
    std::shared_ptr<HunLex> lex;
    // Dictionary: the words in file order and a set of them for look-ups.
    std::string path;
    // words and set must hold the same words, without repeats: look-ups ask the set, while saving
    // and walking use the vector.
    std::vector<std::string> words;
    std::unordered_set<std::string> set;
    bool readOnly = false;
    // Index of the word DictNextWord returns next; deleting an earlier word moves it back.
    size_t next = 0;
};

// The pointers are borrowed, so a list has to stay open for as long as a search list naming it is
// in use. Empty places are null and are skipped by the look-ups.
struct SearchList {
    std::vector<WordList*> lists;
};

namespace {

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(uint8_t c) {
    return pbase::Cp1252IsAlpha(c);
}
bool IsUpper(uint8_t c) {
    // A letter whose lower-case form is itself does not count as upper case, so a letter without
    // case is neither upper nor lower.
    return IsLetter(c) && pbase::Cp1252Lower(c) != c;
}
bool IsLower(uint8_t c) {
    return IsLetter(c) && pbase::Cp1252Upper(c) != c;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(pbase::Cp1252Lower(static_cast<uint8_t>(c)));
    return s;
}
std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(pbase::Cp1252Upper(static_cast<uint8_t>(c)));
    return s;
}
std::string Capitalised(const std::string& s) {
    std::string r = Lower(s);
    if (!r.empty()) r[0] = static_cast<char>(pbase::Cp1252Upper(static_cast<uint8_t>(r[0])));
    return r;
}
// One lower-case letter is enough to refuse, and at least one capital is needed: "R2D2" passes,
// "123" and the empty word do not.
bool AllCaps(const std::string& s) {
    bool any = false;
    for (char c : s) {
        if (IsLower(static_cast<uint8_t>(c))) return false;
        any = any || IsUpper(static_cast<uint8_t>(c));
    }
    return any;
}

// out must have room for kMaxWord + 1 characters. A longer word is cut, and the end mark is
// written in either case.
void CopyWord(char* out, const std::string& s) {
    size_t n = std::min(s.size(), static_cast<size_t>(kMaxWord));
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

void SetErr(int* err, int v) {
    if (err) *err = v;
}

// The lines of one of our pointer files after its "ZQSPELL <kind>" line.
// Returns kOk, kErrOpen or kErrUnusable.
int ReadPointerFile(const char* path, const char* kind,
                    std::vector<std::pair<std::string, std::string>>& out) {
    if (!path || !*path) return kErrOpen;
    std::string text;
    if (!pbase::ReadFileText(path, text)) return kErrOpen;
    bool signed_ = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its newline. pos then ends up past the text and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t lead = line.find_first_not_of(" \t");
        // Blank lines and # lines are skipped even before the signature, so a file may open with
        // remarks.
        if (lead == std::string::npos || line[lead] == '#') continue;
        line.erase(0, lead);
        // The line is split at its first blank only, so a value may itself hold spaces: "aff my
        // words.aff" gives the value "my words.aff". A line with a single word has an empty value.
        size_t sp = line.find_first_of(" \t");
        std::string key = line.substr(0, sp);
        std::string value;
        if (sp != std::string::npos) {
            size_t v = line.find_first_not_of(" \t", sp);
            if (v != std::string::npos) value = line.substr(v);
        }
        // The first line that counts must name the expected kind. A lexicon file passed to
        // RuleOpen is therefore refused as unusable.
        if (!signed_) {
            if (key != "ZQSPELL" || value != kind) return kErrUnusable;
            signed_ = true;
            continue;
        }
        out.emplace_back(key, value);
    }
    return signed_ ? kOk : kErrUnusable;
}

// Relative names are taken from the pointer file's folder, not the working directory: "en.aff"
// named in /d/en.lex becomes /d/en.aff.
std::string ResolveFrom(const char* file, const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    std::string folder = pbase::PathFolder(file);
    return folder.empty() ? p : pbase::PathJoin(folder, p);
}

bool Readable(const std::string& path) {
    return pbase::FileExists(path) && access(path.c_str(), R_OK) == 0;
}

// A file we may not write: its mode has no write bit (the read-only
// attribute; checked by mode because the superuser may write anything), or
// the system refuses writing it or replacing it in its folder.
bool CannotWrite(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) return true;
    if (access(path.c_str(), W_OK) != 0) return true;
    std::string folder = pbase::PathFolder(path);
    return access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
}

// Parses a dictionary file; false when it is no dictionary.
bool ParseDict(const std::vector<uint8_t>& bytes, std::vector<std::string>& words) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\n') {
            // A zero byte marks the file as something other than a word list, and the whole file
            // is refused. A line longer than kMaxWord has the same effect.
            if (bytes[end] == 0) return false;
            ++end;
        }
        size_t stop = end;
        if (stop > pos && bytes[stop - 1] == '\r') --stop;
        std::string w(reinterpret_cast<const char*>(bytes.data()) + pos, stop - pos);
        if (w.size() > static_cast<size_t>(kMaxWord)) return false;
        if (!w.empty()) words.push_back(std::move(w));
        pos = end + 1;
    }
    return true;
}

// Writes the list it is given rather than d->words, so callers can save a changed copy first and
// take it over only once the file is in place.
bool WriteDict(WordList* d, const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        text += w;
        text += '\n';
    }
    return pbase::WriteFileAtomic(d->path, text);
}

bool DictHasExact(const WordList* d, const std::string& w) {
    return d->set.count(w) != 0;
}

// A dictionary word in lower case also stands for its capitalised and
// all-capitals forms, a capitalised one for its all-capitals form, as the
// lexicons treat their words.
bool DictHas(const WordList* d, const std::string& w) {
    if (DictHasExact(d, w)) return true;
    // "PARIS" is found through "paris" or "Paris". The reverse does not hold: "paris" is not found
    // through "Paris".
    if (AllCaps(w)) return DictHasExact(d, Lower(w)) || DictHasExact(d, Capitalised(w));
    // Only a plain capitalised word falls back to lower case. "McDonald" differs from its
    // capitalised form "Mcdonald" and so needs an exact entry.
    if (!w.empty() && IsUpper(static_cast<uint8_t>(w[0])) && Capitalised(w) == w)
        return DictHasExact(d, Lower(w));
    return false;
}

std::string ToHun(const HunLex& h, const std::string& w) {
    return h.utf8 ? pbase::Cp1252ToUtf8(w) : w;
}

bool LexHas(HunLex& h, const std::string& w) {
    auto it = h.cache.find(w);
    if (it != h.cache.end()) return it->second;
    bool ok = h.hun->spell(ToHun(h, w));
    // At the limit the whole cache is dropped rather than single entries. That bounds its memory
    // and costs no more than asking Hunspell again.
    if (h.cache.size() >= kCacheLimit) h.cache.clear();
    h.cache.emplace(w, ok);
    return ok;
}

// Looks the word up in one list; *inDict tells a dictionary hit.
bool ListHas(WordList* l, const std::string& w, bool* inDict) {
    switch (l->kind) {
    case ListKind::Lexicon:
        return l->lex && LexHas(*l->lex, w);
    case ListKind::Dictionary:
        if (DictHas(l, w)) {
            *inDict = true;
            return true;
        }
        return false;
    case ListKind::Rule:
        // A rule list holds no words, so it may stand in a search list without ever accepting one.
        return false;
    }
    return false;
}

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (pbase::Cp1252Lower(static_cast<uint8_t>(*a)) !=
            pbase::Cp1252Lower(static_cast<uint8_t>(*b)))
            return false;
    // The loop ends when either word does; the two are equal only if both ended together, so "the"
    // and "then" differ.
    return *a == *b;
}

} // namespace

// ---- environment and files -------------------------------------------------

Env* EnvMake(int a, int b, int* err) {
    try {
        SetErr(err, kOk);
        return new Env;
    } catch (...) {
        SetErr(err, kErrMemory);
        return nullptr;
    }
}

void EnvFree(Env* env) {
    delete env;
}

// Runs an opening step; the step returns the new object or null with its
// error class in *e. Throws become the memory or the not-usable class.
template <class T, class F> T* Opening(int* err, F step) {
    int e = kOk;
    T* r = nullptr;
    try {
        r = step(&e);
    } catch (const std::bad_alloc&) {
        r = nullptr;
        e = kErrMemory;
    } catch (...) {
        r = nullptr;
        e = kErrUnusable;
    }
    // The object decides the result: whenever one came back, the caller sees kOk whatever the step
    // left in e.
    SetErr(err, r ? kOk : e);
    return r;
}

PhonFile* PhonOpen(Env* env, const char* path, int* err) {
    return Opening<PhonFile>(err, [&](int* e) -> PhonFile* {
        std::vector<std::pair<std::string, std::string>> lines;
        if ((*e = ReadPointerFile(path, "phonetic", lines)) != kOk) return nullptr;
        auto p = std::make_unique<PhonFile>();
        // Other keys are ignored, and the last line wins if the language is given twice.
        for (auto& [k, v] : lines)
            if (k == "language") p->language = v;
        // The unique_ptr frees a half-built object if a step throws. Past this point the caller
        // owns it and gives it back through PhonClose.
        return p.release();
    });
}

void PhonClose(PhonFile* phon) {
    delete phon;
}

WordList* RuleOpen(Env* env, const char* path, int* err) {
    // The file has to carry the right signature, but the lines after it are not kept.
    return Opening<WordList>(err, [&](int* e) -> WordList* {
        std::vector<std::pair<std::string, std::string>> lines;
        if ((*e = ReadPointerFile(path, "rules", lines)) != kOk) return nullptr;
        auto l = std::make_unique<WordList>();
        l->kind = ListKind::Rule;
        return l.release();
    });
}

WordList* LexOpen(const char* path, Env* env, PhonFile* phon, int* err) {
    return Opening<WordList>(err, [&](int* e) -> WordList* {
        std::vector<std::pair<std::string, std::string>> lines;
        if (!env || !phon)
            *e = kErrUnusable;
        else
            *e = ReadPointerFile(path, "lexicon", lines);
        if (*e != kOk) return nullptr;
        std::string aff, dic;
        for (auto& [k, v] : lines) {
            if (k == "aff")
                aff = ResolveFrom(path, v);
            else if (k == "dic")
                dic = ResolveFrom(path, v);
        }
        // Hunspell prints a complaint and builds an empty checker for a
        // missing file, so the pair is checked first.
        if (aff.empty() || dic.empty() || !Readable(aff) || !Readable(dic)) {
            *e = kErrUnusable;
            return nullptr;
        }
        // The look-up puts an empty entry in the map when the pair is new. If loading Hunspell
        // then throws, that entry stays empty and the next opening tries again.
        std::shared_ptr<HunLex>& slot = env->loaded[aff + "\n" + dic];
        if (!slot) {
            auto h = std::make_shared<HunLex>();
            h->hun = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
            h->utf8 = h->hun->get_dict_encoding() == "UTF-8";
            slot = std::move(h);
        }
        auto l = std::make_unique<WordList>();
        l->kind = ListKind::Lexicon;
        // Lists opened on the same pair share one checker and one cache. Alternatives relies on
        // this to recognise a lexicon it has already asked.
        l->lex = slot;
        return l.release();
    });
}

WordList* DictOpen(const char* path, DictMode mode, Env* env, PhonFile* phon, int* err) {
    return Opening<WordList>(err, [&](int* e) -> WordList* {
        *e = kErrOpen;
        // The error is preset to kErrOpen, so each plain return of null in this step reports a
        // file that cannot be opened; other causes set their own class first.
        if (!path || !*path) return nullptr;
        if (!env || !phon) {
            *e = kErrUnusable;
            return nullptr;
        }
        auto d = std::make_unique<WordList>();
        d->kind = ListKind::Dictionary;
        d->path = path;
        if (mode == DictMode::Create) {
            // Creating replaces an existing file with an empty one, but not when that file is
            // write-protected. The new list starts without words and can be changed.
            if (pbase::FileExists(d->path) && CannotWrite(d->path)) return nullptr;
            if (!pbase::WriteFileAtomic(d->path, "", 0)) return nullptr;
            return d.release();
        }
        std::vector<uint8_t> bytes;
        if (!pbase::FileExists(d->path) || !pbase::ReadFileBytes(d->path, bytes)) return nullptr;
        if (!ParseDict(bytes, d->words)) {
            *e = kErrUnusable;
            return nullptr;
        }
        // A file that repeats a word keeps its first place only.
        std::vector<std::string> unique;
        // insert copies the word and reports whether it was new; only after that is the word moved
        // into the list, so the order of these two steps matters.
        for (std::string& w : d->words)
            if (d->set.insert(w).second) unique.push_back(std::move(w));
        d->words = std::move(unique);
        // Found out once, at opening. A later change of the file's permissions does not alter it,
        // but a write that fails is still reported by the add and delete calls.
        d->readOnly = CannotWrite(d->path);
        return d.release();
    });
}

bool DictIsReadOnly(const WordList* dict) {
    return dict && dict->kind == ListKind::Dictionary && dict->readOnly;
}

bool DictAddWord(WordList* d, const char* word) {
    if (!d || d->kind != ListKind::Dictionary || d->readOnly || !word || !*word ||
        std::strlen(word) > static_cast<size_t>(kMaxWord))
        return false;
    try {
        std::string w(word);
        // A word already present counts as success and the file is not written again. The test is
        // exact, so "Paris" can be added beside "paris".
        if (DictHasExact(d, w)) return true;
        // The change is made on a copy and saved first. If the write fails, the list in memory
        // still matches the file.
        std::vector<std::string> words = d->words;
        words.push_back(w);
        if (!WriteDict(d, words)) return false;
        d->words = std::move(words);
        d->set.insert(std::move(w));
        return true;
    } catch (...) {
        return false;
    }
}

bool DictDeleteWord(WordList* d, const char* word) {
    if (!d || d->kind != ListKind::Dictionary || d->readOnly || !word || !*word) return false;
    try {
        std::string w(word);
        if (!DictHasExact(d, w)) return true;
        std::vector<std::string> words = d->words;
        // The word is sure to be found, because the set and the vector hold the same words and the
        // set has just confirmed it.
        auto it = std::find(words.begin(), words.end(), w);
        size_t at = static_cast<size_t>(it - words.begin());
        words.erase(it);
        if (!WriteDict(d, words)) return false;
        d->words = std::move(words);
        d->set.erase(w);
        // Keeps a walk with DictNextWord in step. With three words read, next is 3; deleting index
        // 1 makes it 2, which is where the next unread word now stands. Deleting an unread word
        // changes nothing.
        if (d->next > at) --d->next;
        return true;
    } catch (...) {
        return false;
    }
}

void DictRewind(WordList* dict) {
    if (dict) dict->next = 0;
}

bool DictNextWord(WordList* d, char* buf) {
    // At the end the buffer gets an empty word, and further calls go on returning false until
    // DictRewind.
    if (!d || d->kind != ListKind::Dictionary || d->next >= d->words.size()) {
        if (buf) buf[0] = 0;
        return false;
    }
    CopyWord(buf, d->words[d->next++]);
    return true;
}

void ListClose(WordList* list) {
    // For a lexicon this drops only the list's reference; the loaded Hunspell pair stays while the
    // environment or another list holds it.
    delete list;
}

// ---- search list -----------------------------------------------------------

SearchList* SearchMake(int count, int* err) {
    if (count < 0) {
        SetErr(err, kErrUnusable);
        return nullptr;
    }
    try {
        auto* s = new SearchList;
        // The number of places is fixed here, and SearchAdd fills them but never adds more.
        s->lists.assign(static_cast<size_t>(count), nullptr);
        SetErr(err, kOk);
        return s;
    } catch (...) {
        SetErr(err, kErrMemory);
        return nullptr;
    }
}

void SearchFree(SearchList* search) {
    delete search;
}

// A place can be filled once and is not replaced; a taken or missing position gives false. The
// position also sets the order in which Lookup asks the lists.
bool SearchAdd(SearchList* s, WordList* list, int pos, int mode) {
    if (!s || !list || pos < 0 || static_cast<size_t>(pos) >= s->lists.size() || s->lists[pos])
        return false;
    s->lists[pos] = list;
    return true;
}

// ---- check state -----------------------------------------------------------

void CheckInit(CheckState* cs, int language) {
    *cs = CheckState{};
    cs->language = language;
}

void CheckSetRule(CheckState* cs, uint32_t code, const char* chars) {
    cs->rules |= code;
    if (code == kRuleBrackets) {
        // The old set is cleared first so that nothing of a longer one remains, and copying one
        // character fewer than the array holds keeps its last byte zero.
        std::memset(cs->ruleChars, 0, sizeof cs->ruleChars);
        if (chars) std::strncpy(cs->ruleChars, chars, sizeof cs->ruleChars - 1);
    }
}

void CheckClearRule(CheckState* cs, uint32_t code) {
    cs->rules &= ~code;
    if (code == kRuleBrackets) std::memset(cs->ruleChars, 0, sizeof cs->ruleChars);
}

// Forgets the last word and its result but keeps the rules and the language, so checking can go on
// elsewhere in the text without being set up again.
void CheckReset(CheckState* cs) {
    cs->prevWord[0] = 0;
    cs->flags = 0;
    cs->word[0] = 0;
    cs->offset = 0;
    cs->length = 0;
}

void CheckNoteDeletion(CheckState* cs) {
    // Without this, the word after the deleted text could be marked as a repeat of one checked
    // before it.
    cs->prevWord[0] = 0;
}

// Trims the token to its word, drops the bracket characters, counts letters, digits and capitals,
// and turns the active rules into flags. The word, its place in the token and the flags are also
// left in cs, and prevWord carries the word over to the next call for the repeat test.
uint32_t Check(CheckState* cs, const char* token, int len) {
    cs->flags = 0;
    cs->word[0] = 0;
    cs->offset = 0;
    cs->length = 0;
    const auto* t = reinterpret_cast<const uint8_t*>(token);
    auto wordChar = [](uint8_t c) { return IsLetter(c) || IsDigit(c); };
    int i = 0;
    while (i < len && !wordChar(t[i]))
        ++i;
    // Together the two loops trim the ends: "(hello)," gives i = 1 and j = 6, so the offset is 1
    // and the length 5.
    int j = len;
    while (j > i && !wordChar(t[j - 1]))
        --j;
    if (i >= j) { // nothing but punctuation
        cs->prevWord[0] = 0;
        cs->offset = len;
        if (cs->rules & kRuleNoLetters) cs->flags = kFlagAccepted;
        return cs->flags;
    }
    // An abbreviation with inner full stops keeps its last one ("e.g.").
    if (j < len && t[j] == '.' && std::memchr(t + i, '.', static_cast<size_t>(j - i))) ++j;
    std::string form;
    for (int k = i; k < j; ++k) {
        char c = static_cast<char>(t[k]);
        // c is tested for zero because strchr also finds the end mark of ruleChars. With "()" as
        // the set, "colo(u)r" is checked as "colour".
        if ((cs->rules & kRuleBrackets) && c && std::strchr(cs->ruleChars, c)) continue;
        form += c;
    }
    cs->offset = i;
    // Counts the characters in the token, including the brackets left out of form, so that the
    // caller can mark or replace the right stretch of text: 8 for "colo(u)r".
    cs->length = j - i;
    bool trailing = j < len; // punctuation after the word ends the context
    // Too long for the word buffers, so it is accepted unchecked with an empty word. It also
    // breaks the chain for the repeat test.
    if (form.size() > static_cast<size_t>(kMaxWord)) {
        cs->prevWord[0] = 0;
        cs->flags = kFlagAccepted;
        return cs->flags;
    }
    int letters = 0, digits = 0, uppers = 0;
    bool upperAfterFirst = false;
    for (size_t k = 0; k < form.size(); ++k) {
        uint8_t c = static_cast<uint8_t>(form[k]);
        if (IsLetter(c)) {
            ++letters;
            if (IsUpper(c)) {
                ++uppers;
                // A capital in first place is left out, so "Hello" is not mixed case while
                // "iPhone" is.
                if (k > 0) upperAfterFirst = true;
            }
        } else if (IsDigit(c)) {
            ++digits;
        }
    }
    CopyWord(cs->word, form);
    uint32_t f = 0;
    uint32_t r = cs->rules;
    bool allCaps = letters > 0 && AllCaps(form);
    if (letters == 0) {
        if (r & kRuleNoLetters) f |= kFlagAccepted;
    } else {
        if (digits > 0 && (r & kRuleDigits)) f |= kRuleDigits;
        if (letters == 1 && form.size() == 1 && (r & kRuleSingleLetter)) f |= kRuleSingleLetter;
        // Needs two letters, so a lone "A" is no all-capitals word. "USA" can get this flag and
        // the capital one, but not the mixed-case one.
        if (letters >= 2 && allCaps && (r & kRuleAllCaps)) f |= kRuleAllCaps;
        if (IsUpper(static_cast<uint8_t>(form[0])) && (r & kRuleCapital)) f |= kRuleCapital;
        if (upperAfterFirst && !allCaps && (r & kRuleMixedCase)) f |= kRuleMixedCase;
        // Has to come before prevWord is replaced below. Case is ignored, so "The the" is marked.
        if ((r & kRuleDoubled) && cs->prevWord[0] && SameNoCase(cs->prevWord, cs->word))
            f |= kFlagMarked;
    }
    // In "the, the" the comma clears the memory and the second word is not marked. Tokens without
    // letters clear it as well.
    if (letters == 0 || trailing)
        cs->prevWord[0] = 0;
    else
        CopyWord(cs->prevWord, form);
    cs->flags = f;
    return f;
}

// ---- look-up and suggestions ------------------------------------------------

void LookupPrepare(LookupCtx* ctx, SearchList* search, int a, int b) {
    ctx->search = search;
    ctx->detail = false;
}

void SuggestPrepare(SuggestCtx* ctx, SearchList* search, int a, int b) {
    ctx->search = search;
}

bool Lookup(LookupCtx* ctx, const char* word) {
    // The first list that accepts the word ends the search, so detail tells whether that list was
    // a dictionary. If a lexicon with the same word comes earlier, detail stays false.
    ctx->detail = false;
    if (!ctx->search || !word || !*word) return false;
    try {
        std::string w(word);
        for (WordList* l : ctx->search->lists) {
            bool inDict = false;
            if (l && ListHas(l, w, &inDict)) {
                ctx->detail = inDict;
                return true;
            }
        }
    } catch (...) {
    }
    return false;
}

bool Correction(LookupCtx* ctx, const char* word, char* out) {
    out[0] = 0;
    if (!ctx->search || !word || !*word) return false;
    try {
        std::string w(word);
        // Tried in this order: "paris" gives "Paris" when that is known, and "usa" gets as far as
        // "USA" if "Usa" is not. A form equal to the word itself is skipped.
        std::string tries[2] = {Capitalised(w), Upper(w)};
        for (const std::string& t : tries) {
            if (t == w) continue;
            // Lookup overwrites detail, so the answer for the caller's own word is put aside and
            // restored.
            bool detail = ctx->detail;
            bool found = Lookup(ctx, t.c_str());
            ctx->detail = detail;
            if (found) {
                CopyWord(out, t);
                return true;
            }
        }
    } catch (...) {
    }
    return false;
}

int Alternatives(SuggestCtx* ctx, const char* word, char (*words)[kMaxWord + 1], int max) {
    int n = 0;
    if (ctx->search && word && *word) {
        try {
            std::string w(word);
            std::vector<const HunLex*> asked;
            // Starts with the word itself, so it is never offered as its own replacement. Later
            // entries keep two lexicons from giving the same suggestion twice.
            std::unordered_set<std::string> seen{w};
            for (WordList* l : ctx->search->lists) {
                if (!l || l->kind != ListKind::Lexicon || !l->lex ||
                    std::find(asked.begin(), asked.end(), l->lex.get()) != asked.end())
                    continue;
                asked.push_back(l->lex.get());
                for (const std::string& s : l->lex->hun->suggest(ToHun(*l->lex, w))) {
                    if (n >= max) break;
                    // '\x01' marks a character the code page lacks: such a
                    // suggestion cannot be written into the text.
                    std::string c = l->lex->utf8 ? pbase::Utf8ToCp1252(s, '\x01') : s;
                    if (c.empty() || c.size() > static_cast<size_t>(kMaxWord) ||
                        c.find('\x01') != std::string::npos || !seen.insert(c).second)
                        continue;
                    CopyWord(words[n++], c);
                }
            }
        } catch (...) {
        }
    }
    // An empty word closes the list, so the array needs max + 1 rows. If Hunspell throws, the
    // suggestions gathered so far are still returned.
    words[n][0] = 0;
    return n;
}

// ---- coding ----------------------------------------------------------------

void ToEngine(const char* in, char* out, int language) {
    int n = 0;
    for (; in && in[n] && n < kMaxWord; ++n) {
        uint8_t c = static_cast<uint8_t>(in[n]);
        // 0x91 and 0x92 are the curly single quotes of CP1252. They become the plain apostrophe,
        // so "don’t" and "don't" are looked up alike.
        out[n] = (c == 0x91 || c == 0x92) ? '\'' : static_cast<char>(c);
    }
    out[n] = 0;
}

// A plain copy cut at kMaxWord; apostrophes straightened by ToEngine stay straight. A null input
// gives an empty word.
void FromEngine(const char* in, char* out, int language) {
    int n = 0;
    for (; in && in[n] && n < kMaxWord; ++n)
        out[n] = in[n];
    out[n] = 0;
}

} // namespace pspell
