// Dictionary files: ignore-all files, custom dictionaries, and the editing
// of a dictionary's words through the caller's list box.
#include "spell/lw_internal.h"

#include "platform/base/files.h"
#include "platform/base/folders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace lw;

namespace {

// The user's folder of ignore-all files. They used to lie in the lexicon
// folder, which belongs to the installation and which the user may not be
// allowed to write.
std::string IgnoreAllFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base = cache && *cache ? cache : pbase::PathJoin(pbase::HomeFolder(), ".cache");
    return pbase::PathJoin(pbase::PathJoin(base, "Zentriq"), "Spelling");
}

// "IgnAll" followed by 1 to 5 digits and ".tmp".
bool IsIgnoreAllName(const std::string& name) {
    if (name.size() < 11 || name.compare(0, 6, "IgnAll") != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    size_t digits = name.size() - 10;
    if (digits > 5) return false;
    for (size_t i = 6; i < 6 + digits; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

void CopyEntry(CLexListBox* list, int i, char* buf, int size) {
    if (list->GetText(i, buf, size) < 0) buf[0] = 0;
    Mv()->Trim(buf);
}

} // namespace

// ---- ignore-all files -----------------------------------------------------------

int Lexwarden_IgnoreAllToFile(const char* lexDir, char** words) {
    if (Pending()) return 0;
    if (!lexDir || !*lexDir || !words) {
        Report(SRC_IGNTOFILE, ERR_BAD_ARG);
        return 0;
    }
    MORVELL_UTIL* mv = Mv();
    EngineFiles ef;
    int err = 0;
    if (!(ef.env = pspell::EnvMake(1, 10, &err))) return 1;
    char path[kMaxPath + 1];
    JoinPath(path, lexDir, "EngPhon.env");
    if (!(ef.phon = pspell::PhonOpen(ef.env, path, &err)))
        return err == pspell::kErrMemory ? 13 : 1;

    std::string folder = IgnoreAllFolder();
    if (!pbase::DirExists(folder) && !pbase::CreateDir(folder, true)) return 1;
    char name[kMaxPath + 1] = "";
    MORVELL_UTIL::TempFileName(folder.c_str(), "IgnAll", ".tmp", name);
    if (!name[0]) return 1;

    char* text = *words;
    *words = nullptr;
    mv->ShoStrCpy(words, name);
    pspell::WordList* dict =
        pspell::DictOpen(name, pspell::DictMode::Create, ef.env, ef.phon, &err);
    int result = 0;
    if (!dict) {
        result = err == pspell::kErrMemory ? 13 : 1;
    } else if (text) {
        const char* p = text;
        while (*p) {
            while (*p && static_cast<uint8_t>(*p) <= 32)
                ++p;
            const char* start = p;
            while (*p && static_cast<uint8_t>(*p) > 32)
                ++p;
            int len = static_cast<int>(p - start);
            // A word longer than a dictionary word can be is left out, not cut.
            if (len > 0 && len <= LW_MAX_WORD) {
                char word[LW_MAX_WORD + 1], eng[LW_MAX_WORD + 1];
                std::memcpy(word, start, static_cast<size_t>(len));
                word[len] = 0;
                pspell::ToEngine(word, eng, 1);
                pspell::DictAddWord(dict, eng);
            }
        }
    }
    mv->ShoFree(&text);
    pspell::ListClose(dict);
    return result;
}

void Lexwarden_EraseIgnoreAllFiles(const char* lexDir) {
    if (Pending()) return;
    std::string folder = IgnoreAllFolder();
    std::vector<pbase::DirEntry> entries;
    if (!pbase::ListDir(folder, "IgnAll*.tmp", entries)) return;
    for (const pbase::DirEntry& e : entries)
        if (!e.isDir && IsIgnoreAllName(e.name)) pbase::DeleteFile(pbase::PathJoin(folder, e.name));
}

// ---- dictionary editing ----------------------------------------------------------

// The dictionary an edit works on, when the edit state is consistent.
pspell::WordList* LwSession::EditTarget(CProxSpell* s) {
    if (!s->m_pEditName) return nullptr;
    if (s->m_pEditDict) return s->m_nEditSlot == 0 ? s->m_pEditDict : nullptr;
    if (s->m_nEditSlot == -1) return s->m_pIgnDict;
    if (s->m_nEditSlot >= 1 && s->m_nEditSlot <= LW_MAX_DICTS)
        return s->m_pCustom[s->m_nEditSlot - 1];
    return nullptr;
}

int CProxSpell::StartDictEdit(const char* path) {
    if (Pending()) return 0;
    if (m_pEditDict) {
        Report(SRC_STARTEDIT, ERR_STATE);
        return 0;
    }
    if (!LwSession::PathCall(this, SRC_STARTEDIT, path)) return 0;
    m_pEditName = path;
    m_nEditSlot = 0;
    if (m_pIgnDict && MORVELL_UTIL::StrCmpi(m_pIgnName, path) == 0) {
        m_nEditSlot = -1;
        return 0;
    }
    if (int slot = LwSession::FindCustom(this, path)) {
        if (pspell::DictIsReadOnly(m_pCustom[slot - 1])) {
            m_pEditName = nullptr;
            return 3;
        }
        m_nEditSlot = static_cast<int16_t>(slot);
        return 0;
    }
    int err = 0;
    pspell::WordList* d = LwSession::OpenDict(this, path, pspell::DictMode::Open, &err);
    if (!d) {
        m_pEditName = nullptr;
        return OpenResult(err);
    }
    if (pspell::DictIsReadOnly(d)) {
        pspell::ListClose(d);
        m_pEditName = nullptr;
        return 3;
    }
    m_pEditDict = d;
    return 0;
}

int CProxSpell::ListDictEdit(CLexListBox* list) {
    if (Pending()) return 0;
    pspell::WordList* d = LwSession::EditTarget(this);
    if (!d) {
        Report(SRC_LISTEDIT, ERR_STATE);
        return 0;
    }
    if (!list) {
        Report(SRC_LISTEDIT, ERR_BAD_ARG);
        return 0;
    }
    list->ResetContent();
    char eng[LW_MAX_WORD + 1], word[LW_MAX_WORD + 1];
    pspell::DictRewind(d);
    while (pspell::DictNextWord(d, eng)) {
        pspell::FromEngine(eng, word, 1);
        list->AddString(word);
    }
    return 0;
}

int CProxSpell::EndDictEdit(CLexListBox* list, int save) {
    if (Pending()) return 0;
    pspell::WordList* d = LwSession::EditTarget(this);
    if (!d) {
        Report(SRC_ENDEDIT, ERR_STATE);
    } else if (save && !list) {
        Report(SRC_ENDEDIT, ERR_BAD_ARG);
    } else if (save) {
        char buf[256], eng[LW_MAX_WORD + 1], word[LW_MAX_WORD + 1];
        // Entries longer than a dictionary word can be are left out.
        int n = list->GetCount();
        for (int i = 0; i < n; ++i) {
            CopyEntry(list, i, buf, sizeof buf);
            list->SetItemData(i, 0);
            if (buf[0] && std::strlen(buf) <= static_cast<size_t>(LW_MAX_WORD)) {
                pspell::ToEngine(buf, eng, 1);
                pspell::DictAddWord(d, eng);
            }
        }
        // Every entry equal to a dictionary word (blanks trimmed, letter case
        // ignored) is kept; a dictionary word without an entry gets one, to
        // be deleted. All equal entries are marked, so that two entries
        // differing only in letter case both stay, and an entry typed with
        // blanks around it is not taken for a missing word.
        pspell::DictRewind(d);
        while (pspell::DictNextWord(d, eng)) {
            pspell::FromEngine(eng, word, 1);
            bool found = false;
            for (int i = 0; i < n; ++i) {
                CopyEntry(list, i, buf, sizeof buf);
                if (MORVELL_UTIL::StrCmpi(buf, word) == 0) {
                    list->SetItemData(i, 1);
                    found = true;
                }
            }
            if (!found) {
                int at = list->AddString(word);
                if (at >= 0) list->SetItemData(at, 0);
            }
        }
        n = list->GetCount();
        for (int i = 0; i < n; ++i) {
            if (list->GetItemData(i) != 0) continue;
            CopyEntry(list, i, buf, sizeof buf);
            if (buf[0] && std::strlen(buf) <= static_cast<size_t>(LW_MAX_WORD)) {
                pspell::ToEngine(buf, eng, 1);
                pspell::DictDeleteWord(d, eng);
            }
        }
        // The session's own dictionary is read again from its file. The
        // search list referred to the closed one, so it is dropped: checking
        // needs a new set-up, as after every change of dictionaries.
        if (!m_pEditDict) {
            pspell::ListClose(d);
            int err = 0;
            pspell::SearchFree(m_pSearch);
            m_pSearch = m_pLookList = m_pSuggList = nullptr;
            if (m_nEditSlot == -1) {
                m_pIgnDict = LwSession::OpenDict(this, m_pIgnName, pspell::DictMode::Open, &err);
            } else {
                int i = m_nEditSlot - 1;
                m_pCustom[i] =
                    LwSession::OpenDict(this, m_pCustomName[i], pspell::DictMode::Open, &err);
                if (!m_pCustom[i]) {
                    Mv()->ShoFree(&m_pCustomName[i]);
                    --m_nLists;
                }
            }
        }
    }
    pspell::ListClose(m_pEditDict);
    m_pEditDict = nullptr;
    m_pEditName = nullptr;
    m_nEditSlot = 0;
    return 0;
}

int CProxSpell::NewDict(const char* path) {
    if (!LwSession::PathCall(this, SRC_NEWDICT, path)) return 0;
    int slot = LwSession::FindCustom(this, path);
    if (slot) {
        if (m_nEditSlot == slot) {
            Report(SRC_NEWDICT, ERR_STATE); // that dictionary is being edited
            return 0;
        }
        pspell::ListClose(m_pCustom[slot - 1]);
        m_pCustom[slot - 1] = nullptr;
        Mv()->ShoFree(&m_pCustomName[slot - 1]);
        --m_nLists;
        pspell::SearchFree(m_pSearch);
        m_pSearch = m_pLookList = m_pSuggList = nullptr;
    }
    int err = 0;
    pspell::WordList* d = LwSession::OpenDict(this, path, pspell::DictMode::Create, &err);
    if (!d) {
        if (slot && m_nAddSlot == slot) m_nAddSlot = 0;
        return OpenResult(err);
    }
    if (slot) {
        m_pCustom[slot - 1] = d;
        Mv()->ShoStrCpy(&m_pCustomName[slot - 1], path);
        ++m_nLists;
    } else {
        pspell::ListClose(d);
    }
    return 0;
}

int CProxSpell::IsDict(const char* path) {
    if (!LwSession::PathCall(this, SRC_ISDICT, path)) return 0;
    if (int slot = LwSession::FindCustom(this, path))
        return pspell::DictIsReadOnly(m_pCustom[slot - 1]) ? 3 : 0;
    int err = 0;
    pspell::WordList* d = LwSession::OpenDict(this, path, pspell::DictMode::Open, &err);
    if (!d) return OpenResult(err);
    bool ro = pspell::DictIsReadOnly(d);
    pspell::ListClose(d);
    return ro ? 3 : 0;
}
