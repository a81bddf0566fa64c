/*
 * Exercises the spelling engine in two groups. The fixture tests open a phonetic file, a rule list
 * and a lexicon from disk, chain them into a search list, and run lookups, suggestions and
 * corrections through contexts prepared from that list. Some also put a user dictionary, kept in a
 * temporary folder, at the head of the list. The remaining tests need no files: they drive the
 * token checker, which carries state from one call to the next, and the character conversion.
 */
#include "platform/spellengine/spellengine.h"

#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace pspell;

namespace {

// No separator is added between the two parts, so ZQ_LEXICON has to end with one.
std::string Lex(const char* name) {
    return std::string(ZQ_LEXICON) + name;
}

// Owns a fresh folder for one test. As a member of the fixture it is destroyed after TearDown, so
// the lists are closed before their files go.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the unique name over the X's, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/zqspellXXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The engine opened over the program's lexicon folder, as the library uses it.
class EngineTest : public ::testing::Test {
protected:
    // The order matters: the phonetic file and the rules need the environment, and the lexicon
    // needs both the environment and the phonetic file. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        int err = -1;
        env = EnvMake(1, 10, &err);
        ASSERT_NE(env, nullptr);
        phon = PhonOpen(env, Lex("EngPhon.env").c_str(), &err);
        ASSERT_NE(phon, nullptr);
        rule = RuleOpen(env, Lex("Eng32.clx").c_str(), &err);
        ASSERT_NE(rule, nullptr);
        lex = LexOpen(Lex("Usa86.lex").c_str(), env, phon, &err);
        ASSERT_NE(lex, nullptr) << err;
    }
    // Releases in reverse order of use: the search list before the lists it refers to, the
    // environment last. It also runs after a failed SetUp and in tests that open no dictionary or
    // search, so these calls have to accept null.
    void TearDown() override {
        SearchFree(search);
        ListClose(dict);
        ListClose(lex);
        ListClose(rule);
        PhonClose(phon);
        EnvFree(env);
    }
    // Positions follow search order. With a dictionary the slots are 0 dictionary, 1 rules, 2
    // lexicon; without one, 0 rules and 1 lexicon, which is why the size is 3 or 2. The dictionary
    // must already be open when withDict is true.
    void BuildSearch(bool withDict) {
        int err = -1;
        search = SearchMake(withDict ? 3 : 2, &err);
        ASSERT_NE(search, nullptr);
        int pos = 0;
        if (withDict) {
            ASSERT_TRUE(SearchAdd(search, dict, pos++, 31));
        }
        ASSERT_TRUE(SearchAdd(search, rule, pos++, 31));
        ASSERT_TRUE(SearchAdd(search, lex, pos++, 31));
        LookupPrepare(&look, search, 29, 1);
        SuggestPrepare(&sugg, search, 3, 1);
    }

    Env* env = nullptr;
    PhonFile* phon = nullptr;
    WordList* rule = nullptr;
    WordList* lex = nullptr;
    WordList* dict = nullptr;
    SearchList* search = nullptr;
    LookupCtx look;
    SuggestCtx sugg;
    TempDir tmp;
};

TEST_F(EngineTest, LooksUpWordsOfTheInstalledDictionary) {
    BuildSearch(false);
    struct Case {
        const char* word;
        bool found;
    } cases[] = {{"house", true},  {"House", true},      {"HOUSE", true},  {"houses", true},
                 {"Monday", true}, {"monday", false},    {"hosue", false}, {"qwzxv", false},
                 {"don't", true},  {"well-known", true}, {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Lookup(&look, c.word), c.found) << c.word;
        // No user dictionary is in the list here, and detail is set only for hits that come from
        // one, as the dictionary test below shows.
        EXPECT_FALSE(look.detail) << c.word;
    }
}

TEST_F(EngineTest, SuggestsTheCorrectionAndFixesLetterCase) {
    BuildSearch(false);
    // One row more than the 20 suggestions asked for: an empty string follows the last one, so a
    // full result puts it in words[20].
    char words[21][kMaxWord + 1];
    int n = Alternatives(&sugg, "recieve", words, 20);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(words[n], "");
    bool hit = false;
    for (int i = 0; i < n; ++i)
        hit = hit || std::string(words[i]) == "receive";
    EXPECT_TRUE(hit);

    char fix[kMaxWord + 1];
    EXPECT_TRUE(Correction(&look, "monday", fix));
    EXPECT_STREQ(fix, "Monday");
    // The buffer still holds "Monday" from the call before, so the empty result shows that a
    // failed correction clears it.
    EXPECT_FALSE(Correction(&look, "hosue", fix));
    EXPECT_STREQ(fix, "");
}

TEST_F(EngineTest, DictionaryTakesWordsIntoItsFileAndSearchOrder) {
    std::string path = tmp.File("Custom.dic");
    int err = -1;
    dict = DictOpen(path.c_str(), DictMode::Create, env, phon, &err);
    ASSERT_NE(dict, nullptr);
    EXPECT_FALSE(DictIsReadOnly(dict));
    EXPECT_TRUE(DictAddWord(dict, "zentriq"));
    EXPECT_TRUE(DictAddWord(dict, "Kestrova"));
    EXPECT_TRUE(DictAddWord(dict, "zentriq")); // already there: no second copy
    EXPECT_TRUE(DictAddWord(dict, "house"));
    EXPECT_FALSE(DictAddWord(dict, std::string(65, 'a').c_str()));
    std::string text;
    // Read while the dictionary is still open, so each addition must reach the file without
    // waiting for ListClose. Words stay in the order they were added.
    ASSERT_TRUE(pbase::ReadFileText(path, text));
    EXPECT_EQ(text, "zentriq\nKestrova\nhouse\n");

    BuildSearch(true);
    EXPECT_TRUE(Lookup(&look, "Zentriq")); // a lower-case entry stands for its capitals
    EXPECT_TRUE(look.detail);
    EXPECT_TRUE(Lookup(&look, "KESTROVA"));
    EXPECT_FALSE(Lookup(&look, "kestrova"));
    EXPECT_TRUE(Lookup(&look, "house")); // the dictionary comes first in the list
    EXPECT_TRUE(look.detail);
    EXPECT_TRUE(Lookup(&look, "table"));
    EXPECT_FALSE(look.detail);
    char fix[kMaxWord + 1];
    EXPECT_TRUE(Correction(&look, "kestrova", fix));
    EXPECT_STREQ(fix, "Kestrova");

    EXPECT_TRUE(DictDeleteWord(dict, "Kestrova"));
    EXPECT_FALSE(Lookup(&look, "Kestrova"));
    // The search list refers to the dictionary, so it goes first. Clearing the pointer keeps
    // TearDown from freeing it twice; dict needs no clearing because the reopening below
    // overwrites it.
    SearchFree(search);
    search = nullptr;
    ListClose(dict);

    dict = DictOpen(path.c_str(), DictMode::Open, env, phon, &err);
    ASSERT_NE(dict, nullptr);
    char w[kMaxWord + 1];
    DictRewind(dict);
    ASSERT_TRUE(DictNextWord(dict, w));
    EXPECT_STREQ(w, "zentriq");
    ASSERT_TRUE(DictNextWord(dict, w));
    EXPECT_STREQ(w, "house");
    EXPECT_FALSE(DictNextWord(dict, w));
}

TEST_F(EngineTest, DictionaryFilesThatCannotServe) {
    int err = -1;
    EXPECT_EQ(DictOpen(tmp.File("none.dic").c_str(), DictMode::Open, env, phon, &err), nullptr);
    EXPECT_EQ(err, kErrOpen);
    EXPECT_EQ(DictOpen(tmp.File("no/such/folder.dic").c_str(), DictMode::Create, env, phon, &err),
              nullptr);
    EXPECT_EQ(err, kErrOpen);

    std::string bad = tmp.File("bad.dic");
    // A line of 70 letters is over the engine's word limit, and one such line makes the whole file
    // unusable.
    ASSERT_TRUE(pbase::WriteFileAtomic(bad, std::string(70, 'x') + "\n"));
    EXPECT_EQ(DictOpen(bad.c_str(), DictMode::Open, env, phon, &err), nullptr);
    EXPECT_EQ(err, kErrUnusable);
    // The explicit length 6 keeps the embedded NUL; without it the string would end after "ab".
    ASSERT_TRUE(pbase::WriteFileAtomic(bad, std::string("ab\0cd\n", 6)));
    EXPECT_EQ(DictOpen(bad.c_str(), DictMode::Open, env, phon, &err), nullptr);

    // A read-only file opens with its flag and refuses changes; CR LF lines read.
    std::string ro = tmp.File("ro.dic");
    ASSERT_TRUE(pbase::WriteFileAtomic(ro, "alpha\r\nbeta\r\n"));
    ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
    dict = DictOpen(ro.c_str(), DictMode::Open, env, phon, &err);
    ASSERT_NE(dict, nullptr);
    EXPECT_TRUE(DictIsReadOnly(dict));
    EXPECT_FALSE(DictAddWord(dict, "gamma"));
    EXPECT_FALSE(DictDeleteWord(dict, "alpha"));
    char w[kMaxWord + 1];
    // A newly opened dictionary starts at its first word, so no DictRewind is needed.
    ASSERT_TRUE(DictNextWord(dict, w));
    EXPECT_STREQ(w, "alpha");
    EXPECT_EQ(DictOpen(ro.c_str(), DictMode::Create, env, phon, &err), nullptr);
}

TEST_F(EngineTest, MissingDictionariesFailInsteadOfCrashing) {
    int err = -1;
    EXPECT_EQ(LexOpen(tmp.File("Usa86.lex").c_str(), env, phon, &err), nullptr);
    EXPECT_EQ(err, kErrOpen);
    std::string p = tmp.File("Gone.lex");
    // The lexicon file itself opens, but the two files it names do not exist, hence kErrUnusable
    // and not kErrOpen.
    ASSERT_TRUE(pbase::WriteFileAtomic(p, "ZQSPELL lexicon\naff gone.aff\ndic gone.dic\n"));
    EXPECT_EQ(LexOpen(p.c_str(), env, phon, &err), nullptr);
    EXPECT_EQ(err, kErrUnusable);
    ASSERT_TRUE(pbase::WriteFileAtomic(p, "ZQSPELL phonetic\n"));
    EXPECT_EQ(LexOpen(p.c_str(), env, phon, &err), nullptr);
    EXPECT_EQ(err, kErrUnusable);
    EXPECT_EQ(PhonOpen(env, tmp.File("EngPhon.env").c_str(), &err), nullptr);
    EXPECT_EQ(err, kErrOpen);
    EXPECT_EQ(RuleOpen(env, p.c_str(), &err), nullptr);
    EXPECT_EQ(err, kErrUnusable);
}

TEST(SpellCheck, RulesOfTheCheck) {
    // Offset and length locate the word within the token: "(hello)," gives offset 1, length 5.
    // Length counts token characters, not letters of the result: "colo(u)r" yields the six-letter
    // "colour" but spans 8.
    struct Case {
        const char* token;
        uint32_t rules;
        uint32_t flags;
        const char* word;
        int offset, length;
    } cases[] = {
        {"(hello),", 0, 0, "hello", 1, 5},
        {"1999", kRuleNoLetters, kFlagAccepted, "1999", 0, 4},
        {"1999", 0, 0, "1999", 0, 4},
        {"--", kRuleNoLetters, kFlagAccepted, "", 2, 0},
        {"B52", kRuleDigits, kRuleDigits, "B52", 0, 3},
        {"B52", 0, 0, "B52", 0, 3},
        {"a)", kRuleSingleLetter, kRuleSingleLetter, "a", 0, 1},
        {"NASA", kRuleAllCaps, kRuleAllCaps, "NASA", 0, 4},
        {"Smith", kRuleCapital, kRuleCapital, "Smith", 0, 5},
        {"McIntosh", kRuleMixedCase, kRuleMixedCase, "McIntosh", 0, 8},
        {"NASA", kRuleMixedCase, 0, "NASA", 0, 4},
        {"e.g.,", 0, 0, "e.g.", 0, 4},
        {"colo(u)r", kRuleBrackets, 0, "colour", 0, 8},
        {"\"quoted\"", 0, 0, "quoted", 1, 6},
    };
    for (const Case& c : cases) {
        CheckState cs;
        // A new state for each row, so that no rule or previous word carries over.
        CheckInit(&cs, 1);
        if (c.rules) CheckSetRule(&cs, c.rules, "()");
        EXPECT_EQ(Check(&cs, c.token, static_cast<int>(strlen(c.token))), c.flags) << c.token;
        EXPECT_STREQ(cs.word, c.word) << c.token;
        EXPECT_EQ(cs.offset, c.offset) << c.token;
        EXPECT_EQ(cs.length, c.length) << c.token;
    }
    CheckState cs;
    CheckInit(&cs, 1);
    // One letter past the 64 the engine holds: such a token is accepted unchecked, even with no
    // rule set.
    std::string longWord(65, 'a');
    EXPECT_EQ(Check(&cs, longWord.c_str(), 65), kFlagAccepted);
}

TEST(SpellCheck, DoubledWordsAreMarkedUntilTheContextBreaks) {
    CheckState cs;
    CheckInit(&cs, 1);
    CheckSetRule(&cs, kRuleDoubled);
    EXPECT_EQ(Check(&cs, "the", 3), 0u);
    EXPECT_EQ(Check(&cs, "The", 3), kFlagMarked);
    // Case and the trailing comma are ignored in the comparison, so this is still a repeat; the
    // comma takes effect only for the next word.
    EXPECT_EQ(Check(&cs, "the,", 4), kFlagMarked);
    EXPECT_EQ(Check(&cs, "the", 3), 0u); // the comma ended the context
    // The previous call left "the" as the last word, so the next one would be marked if the noted
    // deletion did not break the context. CheckReset below is tested the same way.
    CheckNoteDeletion(&cs);
    EXPECT_EQ(Check(&cs, "the", 3), 0u);
    CheckReset(&cs);
    EXPECT_EQ(Check(&cs, "the", 3), 0u);
    CheckClearRule(&cs, kRuleDoubled);
    EXPECT_EQ(Check(&cs, "the", 3), 0u);
}

TEST(SpellCheck, CodingFoldsTypographicApostrophes) {
    char out[kMaxWord + 1];
    // 0x92 is the right single quotation mark in Windows-1252.
    ToEngine("don\x92t", out, 1);
    EXPECT_STREQ(out, "don't");
    // Overlong input is cut to 64 characters, which with the terminator still fits the buffer.
    ToEngine(std::string(70, 'x').c_str(), out, 1);
    EXPECT_EQ(strlen(out), 64u);
    FromEngine("caf\xe9", out, 1);
    EXPECT_STREQ(out, "caf\xe9");
}

} // namespace
