// Checking 1 MB of English text with the dictionary loaded once.
//
// The text is made from the words of the installed dictionary: a fixed
// random order of its plain lower-case stems, drawn with Zipf frequencies
// (as words occur in running text), in sentences of 6 to 20 words with a
// capital first word, commas and full stops; one word in 150 is misspelt
// by swapping two letters, so that the check stops as it does in real text.
#include "spell/lexwarden.h"

#include "platform/base/files.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::string MakeText(size_t bytes) {
    std::string dic;
    pbase::ReadFileText("/usr/share/hunspell/en_US.dic", dic);
    std::vector<std::string> words;
    size_t pos = dic.find('\n') + 1;
    while (pos < dic.size()) {
        size_t end = dic.find('\n', pos);
        if (end == std::string::npos) end = dic.size();
        std::string w = dic.substr(pos, end - pos);
        w = w.substr(0, w.find('/'));
        bool plain = w.size() >= 1 && w.size() <= 14;
        for (char c : w)
            plain = plain && c >= 'a' && c <= 'z';
        if (plain) words.push_back(w);
        pos = end + 1;
    }
    std::mt19937 rng(1234);
    std::shuffle(words.begin(), words.end(), rng);
    // Zipf weights 1/rank over the vocabulary.
    std::vector<double> cumulative(words.size());
    double sum = 0;
    for (size_t i = 0; i < words.size(); ++i)
        cumulative[i] = sum += 1.0 / static_cast<double>(i + 1);
    std::uniform_real_distribution<double> pick(0, sum);
    std::uniform_int_distribution<int> len(6, 20), chance(0, 149);

    std::string text;
    while (text.size() < bytes) {
        int n = len(rng);
        for (int k = 0; k < n; ++k) {
            size_t i = std::lower_bound(cumulative.begin(), cumulative.end(), pick(rng)) -
                       cumulative.begin();
            std::string w = words[std::min(i, words.size() - 1)];
            if (chance(rng) == 0 && w.size() > 3) std::swap(w[1], w[2]);
            if (k == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
            text += w;
            text += k == n - 1 ? ". " : (chance(rng) < 10 ? ", " : " ");
        }
    }
    text.resize(bytes);
    return text;
}

// Texts of at most 10000 characters, cut at blanks, as the program hands
// them over (one tile or answer text at a time).
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = std::min(pos + 8000, text.size());
        if (end < text.size()) end = text.rfind(' ', end) + 1;
        parts.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return parts;
}

void BM_CheckEnglishText(benchmark::State& state) {
    static MORVELL_UTIL mv;
    mv.InitInstance(nullptr, nullptr, nullptr, "Zentriq");
    Lexwarden_SetGlobalMv(&mv);
    char tmpl[] = "/tmp/zqbenchXXXXXX";
    std::string dir = mkdtemp(tmpl);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    char* ign = nullptr;
    Lexwarden_IgnoreAllToFile(ZQ_LEXICON, &ign);
    CProxSpell* s = nullptr;
    if (Create(&s, ZQ_LEXICON, ign) != 0) {
        state.SkipWithError("no session");
        return;
    }
    uint32_t options = 0x80000000;
    uint16_t lex = 0x8000;
    s->StartInit(&options, &lex);
    s->FinishInit();

    const std::string text = MakeText(1 << 20);
    const std::vector<std::string> parts = Split(text);
    long stops = 0;
    for (auto _ : state) {
        for (const std::string& p : parts) {
            s->StartString(p.c_str());
            while (s->TestString() != 1)
                ++stops;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["stops_per_MB"] =
        static_cast<double>(stops) / static_cast<double>(state.iterations());
    Destroy(&s);
    mv.ShoFree(&ign);
    Lexwarden_EraseIgnoreAllFiles(ZQ_LEXICON);
    std::system(("rm -rf '" + dir + "'").c_str());
    mv.ExitInstance();
}
BENCHMARK(BM_CheckEnglishText)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
