/*
 * Finds the program's path through /proc and the user's folders through environment variables,
 * with defaults behind them. Nothing is cached, created or checked for existence. The documents
 * lookup falls back on the configuration folder, and both on the home folder.
 */
#include "platform/base/folders.h"

#include "platform/base/files.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace pbase {

std::string ProgramPath() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for the zero.
    ssize_t k = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (k <= 0) return "";
    buf[k] = 0;
    return buf;
}

std::string ProgramFolder() {
    return PathFolder(ProgramPath());
}

std::string HomeFolder() {
    const char* h = std::getenv("HOME");
    if (h && *h) return h;
    struct passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string ConfigFolder() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    if (x && *x == '/') return x;
    return PathJoin(HomeFolder(), ".config");
}

std::string DocumentsFolder() {
    const char* x = std::getenv("XDG_DOCUMENTS_DIR");
    if (x && *x == '/') return x;
    // user-dirs.dirs holds lines such as XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::string text;
    if (ReadFileText(PathJoin(ConfigFolder(), "user-dirs.dirs"), text)) {
        size_t k = text.find("XDG_DOCUMENTS_DIR=");
        if (k != std::string::npos) {
            size_t b = text.find('"', k);
            // Without an opening quote e is npos too, so one test covers both quotes.
            size_t e = b == std::string::npos ? b : text.find('"', b + 1);
            if (e != std::string::npos) {
                std::string v = text.substr(b + 1, e - b - 1);
                // With home /home/u, $HOME/Docs becomes /home/u/Docs.
                if (v.rfind("$HOME", 0) == 0) v = HomeFolder() + v.substr(5);
                if (!v.empty() && v[0] == '/') return v;
            }
        }
    }
    return PathJoin(HomeFolder(), "Documents");
}

std::string TempFolder() {
    const char* t = std::getenv("TMPDIR");
    // A relative value is passed over, since it would depend on the working directory.
    if (t && *t == '/') return t;
    return "/tmp";
}

} // namespace pbase
