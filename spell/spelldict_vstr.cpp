// Reading an ignore-all dictionary's words back into a text buffer.
#include "spell/lw_internal.h"

using namespace lw;

// Reads an ignore-all dictionary without needing a session: it sets up its own engine environment,
// converts the stored words back from engine form and adds them to the caller's buffer, one per
// line.
int Lexwarden_GetIgnoreAllWords(const char* lexDir, const char* path, VSTR* words) {
    if (Pending()) return 0;
    if (!words) {
        Report(SRC_GETIGNWORDS, ERR_BAD_ARG);
        return 0;
    }
    // No path counts as nothing to read, so the buffer stays untouched and the result is 0.
    if (!path || !*path) return 0;
    EngineFiles ef;
    int err = 0;
    if (!(ef.env = pspell::EnvMake(1, 10, &err))) return 1;
    char file[kMaxPath + 1];
    JoinPath(file, lexDir ? lexDir : "", "EngPhon.env");
    if (!(ef.phon = pspell::PhonOpen(ef.env, file, &err))) return err == pspell::kErrMemory ? 1 : 2;
    pspell::WordList* dict = pspell::DictOpen(path, pspell::DictMode::Open, ef.env, ef.phon, &err);
    if (!dict) return err == pspell::kErrMemory ? 13 : 1;
    char eng[LW_MAX_WORD + 1], word[LW_MAX_WORD + 1];
    pspell::DictRewind(dict);
    while (pspell::DictNextWord(dict, eng)) {
        Mv()->Trim(eng);
        if (!eng[0]) continue;
        pspell::FromEngine(eng, word, 1);
        if (words->AddStrs(word, "\r\n", nullptr)) break;
    }
    pspell::ListClose(dict);
    return 0;
}
