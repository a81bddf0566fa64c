/*
 * Drives a spelling session from creation to teardown against the installed lexicon and checks its
 * results, its texts and the files it writes. A session is created on a lexicon folder and an
 * ignore-all file, set up between StartInit and FinishInit, given a text with StartString and
 * stepped by TestString from stop to stop; corrections, suggestions and added words then act on
 * the current stop. The fixture gives each test its own temporary folder, while one MORVELL_UTIL
 * serves the whole suite as heap and error stack. Errors left on that stack fail the test at
 * teardown, so an expected one has to be consumed with ExpectError.
 */
#include "spell/lexwarden.h"

#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The caller's list box: entries with item data, an enabled state.
class FakeListBox : public CLexListBox {
public:
    // Text and item data sit in one pair, so a test that erases an entry removes both and the
    // remaining entries keep their own data.
    std::vector<std::pair<std::string, intptr_t>> items;
    bool enabled = false;

    void ResetContent() override { items.clear(); }
    int AddString(const char* text) override {
        items.emplace_back(text, 0);
        return static_cast<int>(items.size()) - 1;
    }
    int GetCount() const override { return static_cast<int>(items.size()); }
    // Copies at most size - 1 characters plus the terminator and returns the length copied, or -1
    // for an index outside the list. size must be at least 1.
    int GetText(int i, char* buf, int size) const override {
        if (i < 0 || i >= GetCount()) return -1;
        std::string t = items[i].first.substr(0, size - 1);
        std::memcpy(buf, t.c_str(), t.size() + 1);
        return static_cast<int>(t.size());
    }
    intptr_t GetItemData(int i) const override { return items[i].second; }
    void SetItemData(int i, intptr_t data) override { items[i].second = data; }
    void EnableWindow(bool enable) override { enabled = enable; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (auto& i : items)
            t.push_back(i.first);
        return t;
    }
};

std::string ReadText(const std::string& path) {
    std::string t;
    pbase::ReadFileText(path, t);
    return t;
}

class LexwardenTest : public ::testing::Test {
protected:
    // The utility object has to be initialised and registered before any test runs, because the
    // fixture's helpers and the Lexwarden functions work with it from then on.
    static void SetUpTestSuite() {
        ASSERT_EQ(mv.InitInstance(nullptr, nullptr, nullptr, "Zentriq"), 1);
        Lexwarden_SetGlobalMv(&mv);
    }
    static void TearDownTestSuite() { mv.ExitInstance(); }

    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so the template must be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/zqlexXXXXXX";
        dir = mkdtemp(tmpl);
        // Ignore-all files are created below the cache folder. Pointing it into the test's own
        // folder keeps the user's real cache untouched and makes the file numbers start at 0 in
        // each test.
        setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
        mv.ErrStat_Clear(3);
    }
    void TearDown() override {
        // The session goes before its files are removed, and before the error check, so an error
        // raised while destroying it is caught too. s is still null in tests that create no
        // session.
        Destroy(&s);
        // Prints the code and source of entry 0, which names the call whose error the test did not
        // expect.
        EXPECT_EQ(mv.ErrStat_HowMany(), 0)
            << "error " << std::hex << mv.ErrStat_GetErr(0) << " from " << mv.ErrStat_GetSrc(0);
        mv.ErrStat_Clear(3);
        mv.ShoFree(&ignPath);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // A new empty ignore-all file, its path in ignPath.
    void MakeIgnoreAll() {
        // Lexwarden_IgnoreAllToFile reads the string it is given as the initial word list and
        // replaces it with the file's path. A path left from an earlier call would be taken for
        // words.
        mv.ShoFree(&ignPath);
        ASSERT_EQ(Lexwarden_IgnoreAllToFile(ZQ_LEXICON, &ignPath), 0);
        ASSERT_NE(ignPath, nullptr);
    }
    // A session set up with the given custom dictionaries, the first the
    // add target.
    void Open(std::vector<std::string> dicts = {}, uint32_t options = 0x80000000) {
        MakeIgnoreAll();
        ASSERT_EQ(Create(&s, ZQ_LEXICON, ignPath), 0);
        SetUpSession(dicts, options);
    }
    // Runs one complete set-up round. It can be repeated on a live session, but has to name all
    // wanted dictionaries again, since those left out are closed. StartInit writes the effective
    // options back through the pointer; options is a copy here, so the caller does not see them.
    void SetUpSession(const std::vector<std::string>& dicts, uint32_t options) {
        uint16_t lex = 0x8000;
        ASSERT_EQ(s->StartInit(&options, &lex), 0);
        for (size_t i = 0; i < dicts.size(); ++i)
            ASSERT_EQ(s->OpenClam(dicts[i].c_str(), i == 0), 0);
        ASSERT_EQ(s->FinishInit(), 0);
    }
    // Needs a created session, but works both before StartInit and inside a set-up round. It only
    // makes the file; OpenClam has to add it to the session. EXPECT is used because the ASSERT
    // macros compile only in functions that return void.
    std::string NewDict(const char* name) {
        std::string p = dir + "/" + name;
        EXPECT_EQ(s->NewDict(p.c_str()), 0);
        return p;
    }
    // The words a text stops at, with their results.
    std::vector<std::pair<int, std::string>> Stops(const char* text) {
        // TestString gives 4 for an unknown word, 5 for a doubled one and 1 at the end of the
        // text. As the call after the end starts the text over, the loop must stop at the first 1.
        // The limit of 50 ends a scan that would never get there.
        s->StartString(text);
        std::vector<std::pair<int, std::string>> out;
        for (int r; (r = s->TestString()) != 1 && out.size() < 50;)
            out.emplace_back(r, s->CurrentWord());
        return out;
    }
    // Several calls return 0 both on success and after raising an error, so the stack is what
    // tells the two apart. Clearing it here lets the check in TearDown pass.
    void ExpectError(uint16_t src, uint16_t err) {
        ASSERT_GE(mv.ErrStat_HowMany(), 1);
        EXPECT_EQ(mv.ErrStat_GetSrc(0), src);
        EXPECT_EQ(mv.ErrStat_GetErr(0), err);
        mv.ErrStat_Clear(3);
    }

    static MORVELL_UTIL mv;
    std::string dir;
    // Allocated on the utility object's heap, so it is released with ShoFree and not with free or
    // delete.
    char* ignPath = nullptr;
    // Owned by the fixture. Destroy sets it back to null, so a test may destroy it early and
    // create another.
    CProxSpell* s = nullptr;
};
MORVELL_UTIL LexwardenTest::mv;

using Stop = std::pair<int, std::string>;
using StopList = std::vector<Stop>;

// The second text is written as two literals because a hex escape takes all hex digits that
// follow: joined, \x83 would swallow "120C". The digits belong to the code and not to the word,
// which is why the stop is "Colour" and not "120Colour".
TEST_F(LexwardenTest, FindsUnknownWordsWithTheInstalledDictionary) {
    Open();
    EXPECT_EQ(Stops("The quick brown fox jumpd over teh lazy dog."),
              (StopList{{4, "jumpd"}, {4, "teh"}}));
    // Codes inside a word do not split it; the end starts the text over.
    EXPECT_EQ(Stops("A mispe\xFF\x19lled word, (hello) and \xFF\x83"
                    "120Colour."),
              (StopList{{4, "mispelled"}, {4, "Colour"}}));
    EXPECT_EQ(s->TestString(), 4);
    EXPECT_STREQ(s->CurrentWord(), "mispelled");
    EXPECT_EQ(Stops(""), StopList{});
    EXPECT_EQ(Stops("  \xFF\x19 \xA0\r\n\xFF\x11"), StopList{});
    // Default rules: capitals, digits and single letters pass; doubled words stop.
    EXPECT_EQ(Stops("NASA B52 a) 1999 the the end"), (StopList{{5, "the"}}));
    EXPECT_EQ(s->IsWord("house"), 1);
    // Blanks around the word are trimmed before the lookup.
    EXPECT_EQ(s->IsWord(" house "), 1);
    EXPECT_EQ(s->IsWord("hosue"), 0);
    // Words may have up to 64 characters. One more gives the same 0 as an unknown word, but with
    // an error raised.
    EXPECT_EQ(s->IsWord(std::string(65, 'a').c_str()), 0);
    ExpectError(0x580E, 0xD005);
}

TEST_F(LexwardenTest, OptionsDefaultsAndRules) {
    MakeIgnoreAll();
    ASSERT_EQ(Create(&s, ZQ_LEXICON, ignPath), 0);
    // These two values ask for the defaults; StartInit replaces them with the settings it really
    // uses, checked below.
    uint32_t options = 0x80000000;
    uint16_t lex = 0x8000;
    ASSERT_EQ(s->StartInit(&options, &lex), 0);
    EXPECT_EQ(options, 0x40009480u);
    EXPECT_EQ(lex, 0);
    ASSERT_EQ(s->FinishInit(), 0);
    EXPECT_EQ(s->FinishInit(), 0); // set-up already finished
    ExpectError(0x5804, 0xD011);

    // All rules off: capitals and digits are checked, doubled words pass.
    options = 0;
    lex = LW_LEX_A | LW_LEX_B; // the optional lexicons join the search
    ASSERT_EQ(s->StartInit(&options, &lex), 0);
    // StartInit takes the old search list out of use, so even a session that was set up before
    // cannot take a text until FinishInit has run again.
    s->StartString("text");
    ExpectError(0x5805, 0xD011); // no search list before FinishInit
    ASSERT_EQ(s->FinishInit(), 0);
    EXPECT_EQ(Stops("ZZQX B52 the the"), (StopList{{4, "ZZQX"}, {4, "B52"}}));
    EXPECT_EQ(s->StartInit(nullptr, &lex), 0);
    ExpectError(0x5802, 0xD001);
}

TEST_F(LexwardenTest, AddressesAreSkippedUnderTheOption) {
    Open();
    struct Case {
        const char* token;
        bool skipped;
    } cases[] = {
        {"(a.b@c.org),", true},         {"jo_e+x@mail.example.com.", true},
        {"www.exmpl.com/~jo/pg", true}, {"HTTPS://qzx.exmpl.org/a?", true},
        {"ftp.qzx.org", true},          {"@xqz", false},
        {"qzx.exmpl", false},           {"a@qzxb", false},
        {"qz@.exmpl.com", false},       {"http://qzxlocal", false},
        {"qz@exmpl.com!", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stops(c.token).empty(), c.skipped) << c.token;
    // The defaults are 0x40009480, so the bit that turns address skipping on is 0x40000000. The
    // address checked below has "cqz" in it to be sure of an unknown piece.
    uint32_t options = 0x00009480; // the same without address skipping
    uint16_t lex = 0;
    ASSERT_EQ(s->StartInit(&options, &lex), 0);
    ASSERT_EQ(s->FinishInit(), 0);
    EXPECT_FALSE(Stops("(a.b@cqz.org),").empty());
}

TEST_F(LexwardenTest, SuggestionsAndDisplayMarks) {
    Open();
    FakeListBox list;
    // With no current word the list gets a placeholder line and is disabled, and the result is 0.
    EXPECT_EQ(s->SuggestionList(&list), 0); // before any stop
    EXPECT_EQ(list.Texts(), std::vector<std::string>{"<no suggestions>"});
    EXPECT_FALSE(list.enabled);

    s->StartString("It was \xFF\x19recieved today by monday");
    ASSERT_EQ(s->TestString(), 4);
    EXPECT_EQ(s->SuggestionList(&list), 1);
    EXPECT_TRUE(list.enabled);
    auto t = list.Texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "received"), t.end());

    EXPECT_STREQ(s->GetRevPtc(), "It was \xFF\x19\xFFIrecieved\xFF\x41 today by monday");
    EXPECT_STREQ(s->GetRevPtc(), "It was \xFF\x19\xFFIrecieved\xFF\x41 today by monday");
    s->ClearRevPtc();
    EXPECT_STREQ(s->GetRevPtc() + 0, "It was \xFF\x19\xFFIrecieved\xFF\x41 today by monday");
    s->ClearRevPtc();

    ASSERT_EQ(s->TestString(), 4);
    EXPECT_STREQ(s->CurrentWord(), "monday");
    EXPECT_EQ(s->SuggestionList(&list), 1);
    EXPECT_EQ(list.items.at(0).first, "Monday"); // the engine's correction comes first
    EXPECT_EQ(s->TestString(), 1);
    EXPECT_EQ(s->SuggestionList(&list), 0); // after the end
    EXPECT_EQ(s->SuggestionList(nullptr), 0);
    ExpectError(0x5808, 0xD011);
}

TEST_F(LexwardenTest, LearnedWordsStayInTheCustomDictionary) {
    MakeIgnoreAll();
    // Open() does not fit here: NewDict needs a live session, and the dictionary has to exist
    // before the set-up round names it.
    ASSERT_EQ(Create(&s, ZQ_LEXICON, ignPath), 0);
    std::string custom = NewDict("Mine.dic");
    SetUpSession({custom}, 0x80000000);
    EXPECT_EQ(Stops("Qzentriq and Kestrovax"), (StopList{{4, "Qzentriq"}, {4, "Kestrovax"}}));
    s->StartString("Qzentriq and Kestrovax");
    ASSERT_EQ(s->TestString(), 4);
    // Both add calls take the current word: this one writes "Qzentriq" to the add target, the
    // later AddIgnoreAll writes "Kestrovax" to the ignore-all file.
    s->AddCustom();
    ASSERT_EQ(s->TestString(), 4);
    s->AddIgnoreAll();
    EXPECT_EQ(s->TestString(), 1);
    EXPECT_EQ(Stops("Qzentriq and Kestrovax"), StopList{});
    // A doubled word that the user chose to ignore everywhere stops no more.
    s->StartString("so the the end");
    ASSERT_EQ(s->TestString(), 5);
    EXPECT_STREQ(s->CurrentWord(), "the");
    s->AddIgnoreAll();
    EXPECT_EQ(Stops("so the the end"), StopList{});
    // The files are read while the session is still open, so added words must have reached the
    // disk without waiting for Destroy.
    EXPECT_EQ(ReadText(custom), "Qzentriq\n");
    EXPECT_EQ(ReadText(ignPath), "Kestrovax\nthe\n");

    // A new session over the same files finds both again.
    Destroy(&s);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(Create(&s, ZQ_LEXICON, ignPath), 0);
    SetUpSession({custom}, 0x80000000);
    EXPECT_EQ(s->IsWord("Qzentriq"), 1);
    EXPECT_EQ(s->IsWord("Kestrovax"), 1);
}

TEST_F(LexwardenTest, CustomDictionarySlots) {
    MakeIgnoreAll();
    ASSERT_EQ(Create(&s, ZQ_LEXICON, ignPath), 0);
    uint32_t options = 0x80000000;
    uint16_t lex = 0;
    ASSERT_EQ(s->StartInit(&options, &lex), 0);
    std::vector<std::string> paths;
    for (int i = 1; i <= 6; ++i)
        paths.push_back(NewDict(("D" + std::to_string(i) + ".dic").c_str()));
    // Five custom dictionaries can be open at once; the sixth is refused with 3.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s->OpenClam(paths[i].c_str(), 0), 0);
    EXPECT_EQ(s->OpenClam(paths[5].c_str(), 0), 3);
    std::string upper = dir + "/d2.DIC"; // the same name in another case: its own slot
    EXPECT_EQ(s->OpenClam(upper.c_str(), 1), 0);
    EXPECT_EQ(s->OpenClam((dir + "/none.dic").c_str(), 0), 3);

    // Dictionaries not named again close at FinishInit. A read-only
    // dictionary joins the search but cannot take words.
    ASSERT_EQ(s->StartInit(&options, &lex), 0);
    // A round that names no dictionary closes the five opened above, which frees a slot for
    // paths[5] in the next round.
    ASSERT_EQ(s->FinishInit(), 0);
    ASSERT_EQ(s->StartInit(&options, &lex), 0);
    ASSERT_TRUE(pbase::WriteFileAtomic(paths[5], "Qzentriq\n"));
    ASSERT_EQ(chmod(paths[5].c_str(), 0444), 0);
    // 4 means opened, but not as the add target that was asked for.
    EXPECT_EQ(s->OpenClam(paths[5].c_str(), 1), 4);
    // 3 stands for the read-only dictionary, 0 for one that can be edited and 2 for a missing
    // file. StartDictEdit below refuses the read-only one with the same 3.
    EXPECT_EQ(s->IsDict(paths[5].c_str()), 3);
    EXPECT_EQ(s->IsDict(paths[0].c_str()), 0);
    EXPECT_EQ(s->IsDict((dir + "/none.dic").c_str()), 2);
    ASSERT_EQ(s->FinishInit(), 0);
    EXPECT_EQ(Stops("Qzentriq"), StopList{});
    s->StartString("Zqxwv");
    ASSERT_EQ(s->TestString(), 4);
    s->AddCustom(); // no add target
    ExpectError(0x5818, 0xD011);
    EXPECT_EQ(s->StartDictEdit(paths[5].c_str()), 3);
    EXPECT_EQ(s->StartDictEdit(paths[0].c_str()), 0);
    // Ending an edit without saving needs no list box. The refused edit of paths[5] opened
    // nothing, so there is one edit to end.
    EXPECT_EQ(s->EndDictEdit(nullptr, 0), 0);
}

TEST_F(LexwardenTest, CreateFailsInsteadOfCrashing) {
    EXPECT_EQ(Create(nullptr, ZQ_LEXICON, "x"), 0);
    ExpectError(0x5801, 0xD002);
    EXPECT_EQ(Create(&s, "", "x"), 0);
    ExpectError(0x5801, 0xD005);
    EXPECT_EQ(Create(&s, std::string(249, 'a').c_str(), "x"), 0);
    ExpectError(0x5801, 0xD005);
    EXPECT_EQ(s, nullptr);

    // No ignore-all dictionary: a failure, not a session that cannot check.
    EXPECT_EQ(Create(&s, ZQ_LEXICON, nullptr), 2);
    ExpectError(0x5802, 0xD005);
    Destroy(&s);

    // A lexicon folder whose main lexicon points at a missing dictionary.
    std::string lexDir = dir + "/lex/";
    ASSERT_TRUE(pbase::CreateDir(lexDir));
    // The other lexicon files are real copies, so the missing dictionary named in Usa86.lex is the
    // one thing that can make Create fail. Folder paths end in a slash because file names are
    // appended directly.
    for (const char* f : {"EngPhon.env", "Eng32.clx"})
        ASSERT_TRUE(pbase::CopyFile(std::string(ZQ_LEXICON) + f, lexDir + f, true));
    ASSERT_TRUE(pbase::WriteFileAtomic(lexDir + "Usa86.lex",
                                       "ZQSPELL lexicon\naff /nonexistent/en_US.aff\n"
                                       "dic /nonexistent/en_US.dic\n"));
    MakeIgnoreAll();
    EXPECT_EQ(Create(&s, lexDir.c_str(), ignPath), 2);
    uint32_t options = 0x80000000;
    uint16_t lex = 0;
    EXPECT_EQ(s->StartInit(&options, &lex), 0);
    // Returns 0 like a successful call; the error is what shows that a session whose main lexicon
    // did not load cannot finish its set-up.
    EXPECT_EQ(s->FinishInit(), 0);
    ExpectError(0x5804, 0xD011);
    Destroy(&s);
    // A missing folder or ignore-all file is reported by the result alone. An error raised as well
    // would fail TearDown.
    EXPECT_EQ(Create(&s, (dir + "/nolex/").c_str(), ignPath), 2);
    Destroy(&s);
    EXPECT_EQ(Create(&s, ZQ_LEXICON, (dir + "/none.tmp").c_str()), 2);
}

TEST_F(LexwardenTest, ReplaceKeepsCodesInsideTheWord) {
    Open();
    char buf[200] = "A mispe\xFF\x19lled word";
    s->StartString(buf);
    ASSERT_EQ(s->TestString(), 4);
    // The size passed leaves out the terminator, hence 199 for 200 bytes. A code keeps its letter
    // position: it stood after the five letters "mispe" and now stands after "missp". The expected
    // text is split there because the "e" would be read as part of the hex escape.
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, buf, 199, "misspelled"), 1);
    EXPECT_STREQ(buf, "A missp\xFF\x19"
                      "elled word");
    EXPECT_EQ(s->TestString(), 1); // the scan goes on after the new word

    std::strcpy(buf, "bo\xFF\x19ld\xFF\x11xq text");
    s->StartString(buf);
    ASSERT_EQ(s->TestString(), 4);
    EXPECT_STREQ(s->CurrentWord(), "boldxq");
    // The codes stood after two and four letters. With three letters left, the first keeps its
    // place and the second moves up to the end of the word, behind the "d". \x64 is that "d",
    // written as an escape so that \x19 does not swallow it.
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, buf, 199, "bod"), 1); // shorter: codes stay
    EXPECT_STREQ(buf, "bo\xFF\x19\x64\xFF\x11 text");

    // The same word: nothing changes, the text is still copied out.
    s->StartString("teh end");
    ASSERT_EQ(s->TestString(), 4);
    // The buffer is given other contents on purpose: the text written out comes from the session,
    // even when the result is 0.
    std::strcpy(buf, "other");
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, buf, 199, "teh"), 0);
    EXPECT_STREQ(buf, "teh end");

    // A heap text.
    char* sho = nullptr;
    mv.ShoStrCpy(&sho, "teh end");
    s->StartString(sho);
    ASSERT_EQ(s->TestString(), 4);
    EXPECT_EQ(s->ChangeSHO(LW_CHANGE, &sho, 100, "the"), 1);
    EXPECT_STREQ(sho, "the end");
    mv.ShoFree(&sho);
}

TEST_F(LexwardenTest, CorrectionsThatWouldNotFitAreRefused) {
    Open();
    // A text at the session's limit, ending in a misspelt word.
    std::string text(9996, 'a');
    // Blanks at 4, 9 and so on up to 9994 make 1999 words "aaaa" and a single last "a". With "
    // teh" the text is exactly 10000 characters long.
    for (size_t i = 4; i < text.size(); i += 5)
        text[i] = ' ';
    text += " teh";
    s->StartString(text.c_str());
    int r;
    // Passes the "aaaa" stops until the word at the very end is current.
    while ((r = s->TestString()) == 4 && std::string(s->CurrentWord()) != "teh") {
    }
    ASSERT_EQ(r, 4);
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    // "thee" would make 10001 characters. The session's own limit is checked before the holder's,
    // which shows in the error source: 0x580F here, 0x5814 for a holder that is too small.
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, buf.data(), 10000, "thee"), 0);
    ExpectError(0x580F, 0xD005);
    EXPECT_EQ(std::string(buf.data()), text);
    // Compared only up to the blank before "teh", because the marks around the current word come
    // after it.
    EXPECT_EQ(std::string(s->GetRevPtc()).substr(0, 9996), text.substr(0, 9996));
    s->ClearRevPtc();

    // Longer than the holder, or a replacement over 64 characters.
    s->StartString("teh end");
    ASSERT_EQ(s->TestString(), 4);
    char small[8] = "teh end";
    // "thee end" has 8 characters and the array holds 7 and the terminator. A refused change
    // leaves buffer and current word alone, so the shorter "the" still succeeds further down.
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, small, 7, "thee"), 0);
    ExpectError(0x5814, 0xD005);
    EXPECT_STREQ(small, "teh end");
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, small, 7, std::string(65, 'x').c_str()), 0);
    ExpectError(0x580F, 0xD005);
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, small, 7, "the"), 1);
    EXPECT_STREQ(small, "the end");
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, small, 1, "the"), 0);
    ExpectError(0x5814, 0xD005);

    // A text StartString had to cut cannot be written back.
    std::string longText = text + " more";
    s->StartString(longText.c_str());
    while ((r = s->TestString()) == 4 && std::string(s->CurrentWord()) != "teh") {
    }
    ASSERT_EQ(r, 4);
    std::vector<char> lbuf(longText.begin(), longText.end());
    lbuf.push_back(0);
    EXPECT_EQ(s->ChangeStr(LW_CHANGE, lbuf.data(), 20000, "the"), 0);
    ExpectError(0x5814, 0xD005);
    EXPECT_EQ(std::string(lbuf.data()), longText);
}

TEST_F(LexwardenTest, DeleteTakesTheBlanksBeforeAndPunctuationAfter) {
    Open();
    char buf[100] = "One  teh, two";
    s->StartString(buf);
    ASSERT_EQ(s->TestString(), 4);
    // Takes out both blanks, the word and the comma; the blank after the comma stays and separates
    // "One" from "two". No replacement is needed, so null is passed.
    EXPECT_EQ(s->ChangeStr(LW_DELETE, buf, 99, nullptr), 1);
    EXPECT_STREQ(buf, "One two");
    EXPECT_EQ(s->TestString(), 1);
}

TEST_F(LexwardenTest, ChangeAllAcrossTextsAndBackToWhereItBegan) {
    Open();
    char first[100] = "Teh start teh middle teh, end xqzw teh";
    s->StartString(first);
    ASSERT_EQ(s->TestString(), 4); // "Teh": another case, not changed with "teh"
    ASSERT_EQ(s->TestString(), 4);
    EXPECT_STREQ(s->CurrentWord(), "teh");
    // Replaces the current word and the later ones spelt exactly the same. Three words change and
    // the result is still 1: it tells whether something changed, not how often.
    EXPECT_EQ(s->ChangeStr(LW_CHANGE_ALL, first, 99, "thee"), 1);
    EXPECT_STREQ(first, "Teh start thee middle thee, end xqzw thee");

    char second[100] = "and teh \xFF\x19teh";
    // LW_CHANGE_MORE goes on with the word and replacement kept from LW_CHANGE_ALL, so it takes
    // null and needs no StartString for the new text.
    EXPECT_EQ(s->ChangeStr(LW_CHANGE_MORE, second, 99, nullptr), 1);
    EXPECT_STREQ(second, "and thee \xFF\x19thee");
    char third[100] = "nothing here";
    EXPECT_EQ(s->ChangeStr(LW_CHANGE_MORE, third, 99, nullptr), 0);
    EXPECT_STREQ(third, "nothing here");

    // Brings back the text and position where the change began. The scan then continues after the
    // first "thee" and stops at "xqzw", which it had not reached before.
    s->EndChangeAll();
    EXPECT_STREQ(s->GetRevPtc(), first); // the first text, unmarked: no current word
    ASSERT_EQ(s->TestString(), 4);
    EXPECT_STREQ(s->CurrentWord(), "xqzw");
    EXPECT_EQ(s->TestString(), 1);
}

TEST_F(LexwardenTest, IgnoreAllFilesLiveInTheUsersFolder) {
    char* a = nullptr;
    char* b = nullptr;
    // Blanks, tabs and line ends all separate words, and the repeated "qzxa" is written once.
    mv.ShoStrCpy(&a, "  qzxa\tqzxb\r\nqzxa  ");
    ASSERT_EQ(Lexwarden_IgnoreAllToFile(ZQ_LEXICON, &a), 0);
    ASSERT_EQ(Lexwarden_IgnoreAllToFile(ZQ_LEXICON, &b), 0);
    std::string folder = dir + "/cache/Zentriq/Spelling/";
    EXPECT_STREQ(a, (folder + "IgnAll0.tmp").c_str());
    EXPECT_STREQ(b, (folder + "IgnAll1.tmp").c_str());
    EXPECT_EQ(ReadText(a), "qzxa\nqzxb\n");
    EXPECT_EQ(ReadText(b), "");
    // Shares the folder and the extension, but not the IgnAll name, so the erase below must leave
    // it alone.
    ASSERT_TRUE(pbase::WriteFileAtomic(folder + "Other.tmp", "keep"));

    Lexwarden_EraseIgnoreAllFiles(ZQ_LEXICON);
    EXPECT_FALSE(pbase::FileExists(a));
    EXPECT_FALSE(pbase::FileExists(b));
    EXPECT_TRUE(pbase::FileExists(folder + "Other.tmp"));
    mv.ShoFree(&a);
    mv.ShoFree(&b);
    EXPECT_EQ(Lexwarden_IgnoreAllToFile("", &a), 0);
    ExpectError(0x5816, 0xD005);
    EXPECT_EQ(Lexwarden_IgnoreAllToFile((dir + "/nolex/").c_str(), &a), 1);
}

TEST_F(LexwardenTest, EditingADictionaryThroughTheListBox) {
    MakeIgnoreAll();
    ASSERT_EQ(Create(&s, ZQ_LEXICON, ignPath), 0);
    std::string custom = NewDict("Edit.dic");
    // Filled after NewDict made it and before the set-up round opens it, so the session loads
    // these three words.
    ASSERT_TRUE(pbase::WriteFileAtomic(custom, "alpha\nbeta\ngamma\n"));
    SetUpSession({custom}, 0x80000000);

    FakeListBox list;
    ASSERT_EQ(s->StartDictEdit(custom.c_str()), 0);
    EXPECT_EQ(s->StartDictEdit(custom.c_str()), 0); // an edit of a session dictionary
    ASSERT_EQ(s->ListDictEdit(&list), 0);
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    // Saving compares the list with the dictionary. "beta" is gone and is removed; "Gamma" counts
    // as a new word while the old "gamma" stays; " delta " is trimmed. New words go to the end in
    // list order.
    list.items.erase(list.items.begin() + 1); // beta deleted
    list.items[1].first = "Gamma";            // only the case changed
    list.AddString(" delta ");
    EXPECT_EQ(s->EndDictEdit(&list, 1), 0);
    EXPECT_EQ(ReadText(custom), "alpha\ngamma\nGamma\ndelta\n");

    // Without save a session dictionary stays as it was.
    ASSERT_EQ(s->StartDictEdit(custom.c_str()), 0);
    ASSERT_EQ(s->ListDictEdit(&list), 0);
    list.items.clear();
    EXPECT_EQ(s->EndDictEdit(&list, 0), 0);
    EXPECT_EQ(ReadText(custom), "alpha\ngamma\nGamma\ndelta\n");

    // The search list referred to the reopened dictionary: set up again.
    s->StartString("delta");
    ExpectError(0x5805, 0xD011);
    SetUpSession({custom}, 0x80000000);
    EXPECT_EQ(s->IsWord("delta"), 1);

    // A file of no session dictionary, opened for the edit.
    std::string other = dir + "/Other.dic";
    ASSERT_TRUE(pbase::WriteFileAtomic(other, "one\ntwo\n"));
    ASSERT_EQ(s->StartDictEdit(other.c_str()), 0);
    // A dictionary opened just for editing cannot be opened a second time while that edit runs,
    // whereas repeating the call for a session dictionary above raised no error.
    EXPECT_EQ(s->StartDictEdit(other.c_str()), 0);
    ExpectError(0x5809, 0xD011);
    ASSERT_EQ(s->ListDictEdit(&list), 0);
    list.items.erase(list.items.begin());
    EXPECT_EQ(s->EndDictEdit(&list, 1), 0);
    EXPECT_EQ(ReadText(other), "two\n");
    // EndDictEdit closed the edit, so listing or ending it again raises an error although both
    // calls return 0.
    EXPECT_EQ(s->ListDictEdit(&list), 0);
    ExpectError(0x580A, 0xD011);
    EXPECT_EQ(s->EndDictEdit(&list, 1), 0);
    ExpectError(0x580B, 0xD011);

    // The ignore-all dictionary is edited in place too.
    ASSERT_EQ(s->StartDictEdit(ignPath), 0);
    list.items.clear();
    list.AddString("qzxign");
    EXPECT_EQ(s->EndDictEdit(&list, 1), 0);
    EXPECT_EQ(ReadText(ignPath), "qzxign\n");
}

TEST_F(LexwardenTest, CorrectionsOfPackedListEntries) {
    Open();
    const char* texts[] = {"first teh", "second teh, teh", "third"};
    PACKEDSTR* ps = nullptr;
    Create(&ps, 3, static_cast<int>(sizeof(const char*)), texts);
    ASSERT_NE(ps, nullptr);
    s->StartString(PACKEDSTR::GetStr(ps, 0));
    ASSERT_EQ(s->TestString(), 4);
    EXPECT_EQ(s->ChangePS(LW_CHANGE_ALL, &ps, 0, 100, "the"), 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(ps, 0), "first the");
    // The change carries over from entry to entry as it does between plain texts, each entry being
    // addressed by its index.
    EXPECT_EQ(s->ChangePS(LW_CHANGE_MORE, &ps, 1, 100, nullptr), 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(ps, 1), "second the, the");
    EXPECT_EQ(s->ChangePS(LW_CHANGE_MORE, &ps, 2, 100, nullptr), 0);
    EXPECT_STREQ(PACKEDSTR::GetStr(ps, 2), "third");
    s->EndChangeAll();
    // The scan is back in entry 0, now "first the", behind its last word.
    EXPECT_EQ(s->TestString(), 1);

    // One over the session's limit of 10000 characters. A negative index and a null list are
    // refused with the same error.
    EXPECT_EQ(s->ChangePS(LW_CHANGE, &ps, 0, 10001, "x"), 0);
    ExpectError(0x5811, 0xD005);
    EXPECT_EQ(s->ChangePS(LW_CHANGE, &ps, -1, 100, "x"), 0);
    ExpectError(0x5811, 0xD005);
    EXPECT_EQ(s->ChangePS(LW_CHANGE, nullptr, 0, 100, "x"), 0);
    ExpectError(0x5811, 0xD005);
    mv.ShoFree(&ps);
}

TEST_F(LexwardenTest, IgnoreAllWordsBackIntoATextBuffer) {
    char* words = nullptr;
    mv.ShoStrCpy(&words, "alpha beta\r\ngamma");
    ASSERT_EQ(Lexwarden_IgnoreAllToFile(ZQ_LEXICON, &words), 0);
    VSTR v;
    v.Initialize(0);
    EXPECT_EQ(Lexwarden_GetIgnoreAllWords(ZQ_LEXICON, words, &v), 0);
    // The file separates words with a line feed; the text buffer gets a carriage return and line
    // feed after each word, the last one included.
    EXPECT_STREQ(v.GetTxt(0), "alpha\r\nbeta\r\ngamma\r\n");
    v.DeAlloc();
    EXPECT_EQ(Lexwarden_GetIgnoreAllWords(ZQ_LEXICON, "", &v), 0);
    EXPECT_EQ(v.GetTxt(0), nullptr);
    // 1 reports a missing word file and 2 a missing lexicon folder, both without an error on the
    // stack. A null buffer gives 0 and raises one.
    EXPECT_EQ(Lexwarden_GetIgnoreAllWords(ZQ_LEXICON, (dir + "/none.tmp").c_str(), &v), 1);
    EXPECT_EQ(Lexwarden_GetIgnoreAllWords((dir + "/nolex/").c_str(), words, &v), 2);
    EXPECT_EQ(Lexwarden_GetIgnoreAllWords(ZQ_LEXICON, words, nullptr), 0);
    ExpectError(0x5815, 0xD005);
    v.DeAlloc();
    mv.ShoFree(&words);
}

} // namespace
