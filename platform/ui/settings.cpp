// The user's settings store. The file is plain text in UTF-8:
//
//   [Section]
//   Key=Value
//
// with backslash escapes in names and values (\\ \n \r and \xHH for '=',
// '[' and ']'). Names compare without case, as the registry's do. Every
// change rewrites the file atomically.
#include "platform/ui/system.h"

#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace pui {

// Keeps settings in memory as sections of key and value pairs in UTF-8 (data_), loaded by Reload
// from the constructor and written back whole by Save. Reading touches only memory. WriteString,
// DeleteKey and DeleteSection change the memory first and then save, so a false answer means the
// file was not written although the change is held. Callers pass Windows-1252 text, which is
// converted on the way in and out.
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char matters, because tolower is undefined for negative values, which
    // accented bytes have where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// A linear scan, since the map's own lookup would tell "Key" from "key". Taking M by deduction
// lets it serve const and non-const maps alike, each with its matching iterator.
template <class M> auto FindNoCase(M& m, std::string_view key) {
    for (auto it = m.begin(); it != m.end(); ++it)
        if (SameNoCase(it->first, key)) return it;
    return m.end();
}

// The name flag adds '=', '[' and ']' to what is escaped: the name "a=b" is stored as a\x3Db, so
// the line still splits at the right place. Values may hold these characters as they are, because
// only the first '=' splits.
std::string Escape(std::string_view s, bool name) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (name && (c == '=' || c == '[' || c == ']')) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", static_cast<unsigned char>(c));
            out += b;
        } else
            out += c;
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char e = s[++i];
        if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e == 'x' && i + 2 < s.size()) {
            // Reached only when two characters follow the x, so \x3D gives '='. With fewer, the x
            // is taken literally, like any other character after a backslash.
            std::string hex(s.substr(i + 1, 2));
            out += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
            i += 2;
        } else
            out += e;
    }
    return out;
}

// Position of the first '=' that is not escaped.
size_t SplitAt(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Skips the character after the backslash as well, so an escaped '=' is not taken for the
        // separator.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string_view::npos;
}

} // namespace

Settings::Settings(std::string company, std::string application)
    : Settings(std::move(company), std::move(application), pbase::ConfigFolder()) {}

Settings::Settings(std::string company, std::string application, std::string configFolder) {
    path_ = pbase::PathJoin(pbase::PathJoin(configFolder, company), application + ".conf");
    // The answer is ignored: a file that cannot be read just means an empty store.
    Reload();
}

bool Settings::Reload() {
    // Cleared before reading, so after a failed read the old values are gone too.
    data_.clear();
    std::string text;
    if (!pbase::ReadFileText(path_, text)) return false;
    std::map<std::string, std::string>* sec = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find('\n', pos);
        // The last line may lack its line break.
        if (e == std::string::npos) e = text.size();
        std::string_view line(text.data() + pos, e - pos);
        pos = e + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // One character cannot be both brackets, so the line has at least two and size() - 2
        // cannot wrap.
        if (line.front() == '[' && line.back() == ']') {
            std::string name = Unescape(line.substr(1, line.size() - 2));
            // Sections that differ only in case are merged under the first spelling.
            auto it = FindNoCase(data_, name);
            sec = it != data_.end() ? &it->second : &data_[name];
            continue;
        }
        // The value runs to the end of the line: "a=b=c" gives the key a and the value b=c.
        size_t eq = SplitAt(line);
        if (!sec || eq == std::string_view::npos) continue; // not ours: skipped
        (*sec)[Unescape(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
    }
    return true;
}

// The text is built from data_ alone, so lines that Reload skipped do not survive a save.
bool Settings::Save() {
    std::string out;
    for (const auto& s : data_) {
        out += "[" + Escape(s.first, true) + "]\n";
        for (const auto& kv : s.second)
            out += Escape(kv.first, true) + "=" + Escape(kv.second, false) + "\n";
        out += "\n";
    }
    std::string folder = pbase::PathFolder(path_);
    if (!pbase::DirExists(folder) && !pbase::CreateDir(folder, true)) return false;
    return pbase::WriteFileAtomic(path_, out);
}

std::string Settings::GetString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    std::string sec = pbase::Cp1252ToUtf8(section), k = pbase::Cp1252ToUtf8(key);
    auto s = FindNoCase(data_, sec);
    // The default is returned as given, without conversion, so it must already be in the caller's
    // encoding.
    if (s == data_.end()) return std::string(def);
    auto v = FindNoCase(s->second, k);
    if (v == s->second.end()) return std::string(def);
    return pbase::Utf8ToCp1252(v->second);
}

int Settings::GetInt(std::string_view section, std::string_view key, int def) const {
    // The default "\x01" marks a missing key. Missing and empty values both give def, and so does
    // a number with trailing text: "12" reads as 12, "12px" as def.
    std::string v = GetString(section, key, "\x01");
    if (v == "\x01" || v.empty()) return def;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    return end && *end == 0 ? int(n) : def;
}

bool Settings::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string sec = pbase::Cp1252ToUtf8(section), k = pbase::Cp1252ToUtf8(key);
    auto s = FindNoCase(data_, sec);
    // An existing section or key keeps its spelling; the caller's is used only for a new one.
    auto& m = s != data_.end() ? s->second : data_[sec];
    auto v = FindNoCase(m, k);
    if (v != m.end())
        v->second = pbase::Cp1252ToUtf8(value);
    else
        m[k] = pbase::Cp1252ToUtf8(value);
    return Save();
}

bool Settings::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

// Deleting what is not there counts as success and does not rewrite the file. A section that loses
// its last key stays as an empty one.
bool Settings::DeleteKey(std::string_view section, std::string_view key) {
    auto s = FindNoCase(data_, pbase::Cp1252ToUtf8(section));
    if (s == data_.end()) return true;
    auto v = FindNoCase(s->second, pbase::Cp1252ToUtf8(key));
    if (v == s->second.end()) return true;
    s->second.erase(v);
    return Save();
}

bool Settings::DeleteSection(std::string_view section) {
    auto s = FindNoCase(data_, pbase::Cp1252ToUtf8(section));
    if (s == data_.end()) return true;
    data_.erase(s);
    return Save();
}

// Names come in the map's sorted order, not in that of the file; an unknown section gives an empty
// list.
std::vector<std::string> Settings::Keys(std::string_view section) const {
    std::vector<std::string> out;
    auto s = FindNoCase(data_, pbase::Cp1252ToUtf8(section));
    if (s != data_.end())
        for (const auto& kv : s->second)
            out.push_back(pbase::Utf8ToCp1252(kv.first));
    return out;
}

} // namespace pui
