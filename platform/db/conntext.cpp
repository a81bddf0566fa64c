// Connection texts: their entries, the masking of passwords, and what each
// form opens.
#include "platform/base/cp1252.h"
#include "platform/db/db_p.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pdb {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The result views the caller's characters and must not outlive them; a text of blanks alone gives
// an empty view.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Compares without regard to case. The sizes are compared first, so that std::equal never reads
// past the end of name; the casts keep bytes above 127 from reaching tolower as negative numbers.
bool KeyIs(const std::string& key, const char* name) {
    return key.size() == std::strlen(name) &&
           std::equal(key.begin(), key.end(), name, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// A plain substring search that knows nothing of entries: it also matches inside values.
bool ContainsNoCase(std::string_view hay, std::string_view needle) {
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    return it != hay.end();
}

// The first of several entries with the same key wins. The pointer leads into list and holds only
// while list is unchanged.
const ConnEntry* Find(const std::vector<ConnEntry>& list, const char* key) {
    for (const ConnEntry& e : list)
        if (KeyIs(e.key, key)) return &e;
    return nullptr;
}

// A missing entry and an empty one both give an empty string; where the difference matters, as for
// Port, callers use Find.
std::string Value(const std::vector<ConnEntry>& list, const char* key) {
    const ConnEntry* e = Find(list, key);
    return e ? e->value : std::string();
}

// A file path of a text (Windows-1252) as a native path: stored backslashes
// become '/', a relative path is taken from the base folder (the process's
// own folder is never used).
std::string Resolve(const std::string& path, const std::string& base) {
    std::string p = pbase::Cp1252ToUtf8(pbase::PathFromStored(path));
    // An empty path is returned before joining, so that SqliteTarget sees a missing Data Source as
    // empty and not as the base folder itself.
    if (p.empty() || p[0] == '/' || base.empty()) return p;
    return pbase::PathJoin(base, p);
}

// fmt may hold at most two %s; with one, b goes unused. Messages are cut at 1199 bytes, which
// matters as the values come from the connection text and have no length limit.
std::string Printf(const char* fmt, const std::string& a, const std::string& b = {}) {
    char buf[1200];
    std::snprintf(buf, sizeof buf, fmt, a.c_str(), b.c_str());
    return buf;
}

// Entries a provider form takes beyond its own, harmless where they do not
// apply.
bool IsIgnorable(const std::string& key) {
    return KeyIs(key, "Persist Security Info");
}

// ---- ODBC

// One ODBC entry as the driver manager reads it: a value holding a separator
// or braces stands in braces. A '}' cannot be carried safely (managers
// differ on its escape), so it is refused.
bool AddOdbcEntry(std::string& s, const std::string& key, const std::string& value,
                  std::string& error) {
    // Both checks come before anything is appended, so a refused entry leaves s as it was. A key
    // from ParseConnText can hold neither '=' nor ';', so brackets and braces are what is left to
    // refuse.
    if (key.find_first_of("{}[]") != std::string::npos) {
        error = Printf("The ODBC setting %s is not a setting name.", key);
        return false;
    }
    if (value.find('}') != std::string::npos) {
        error =
            Printf("The ODBC setting %s holds a '}', which a connection text cannot carry.", key);
        return false;
    }
    if (!s.empty()) s += ';';
    s += key;
    s += '=';
    // A value of p;q under PWD becomes PWD={p;q}; without the braces the manager would end the
    // value at p. Blanks at either end need them too, or they could be trimmed away.
    bool brace = value.find_first_of(";={[]() ,?*!@\t") != std::string::npos ||
                 (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
    if (brace) s += '{';
    s += value;
    if (brace) s += '}';
    return true;
}

// The driver name of a DRIVER entry, without the braces it is often given in.
std::string DriverName(const std::string& v) {
    // ParseConnText has already taken the braces off DRIVER={X}; they are still here when the
    // value was quoted as well, as in DRIVER='{X}'.
    std::string_view n = TrimView(v);
    if (n.size() >= 2 && n.front() == '{' && n.back() == '}') n = n.substr(1, n.size() - 2);
    return std::string(n);
}

// The ODBC connection string of a list of entries, each checked.
bool OdbcTarget(const std::vector<ConnEntry>& entries, Target& t, std::string& error) {
    std::string dsn, rest;
    bool haveDriver = false;
    for (const ConnEntry& e : entries) {
        // FILEDSN and SAVEFILE make the driver manager read or write a file named by the text, so
        // they are refused before the entry is looked at further.
        if (KeyIs(e.key, "FILEDSN") || KeyIs(e.key, "SAVEFILE") || KeyIs(e.key, "LoadExt")) {
            error = Printf("The ODBC setting %s is not accepted in a connection text.", e.key);
            return false;
        }
        if (KeyIs(e.key, "DRIVER")) {
            std::string name = DriverName(e.value);
            // A name with a slash would be taken as the path of a library to load; the
            // registration check then limits the rest to drivers known to unixODBC.
            if (name.empty() || name.find('/') != std::string::npos ||
                !odbc::IsRegisteredDriver(name)) {
                error = Printf("The ODBC driver %s is not a driver registered with unixODBC; a "
                               "connection text names a registered driver, never a file.",
                               name);
                return false;
            }
            haveDriver = true;
            if (!AddOdbcEntry(rest, "DRIVER", name, error)) return false;
            continue;
        }
        if (KeyIs(e.key, "DSN")) {
            if (!dsn.empty()) continue; // the manager takes the first
            if (e.value.empty()) {
                error = "The ODBC data source name is empty.";
                return false;
            }
            if (!AddOdbcEntry(dsn, "DSN", e.value, error)) return false;
            continue;
        }
        if (!AddOdbcEntry(rest, e.key, e.value, error)) return false;
    }
    if (dsn.empty() && !haveDriver) {
        error = "An ODBC connection text names a data source (DSN=) or a registered driver "
                "(DRIVER=).";
        return false;
    }
    std::string all = dsn;
    // DSN=sales and UID=joe give DSN=sales;UID=joe; with no DSN the text is rest alone, without a
    // leading separator.
    if (!rest.empty()) all += (all.empty() ? "" : ";") + rest;
    // Qt reads a text naming ".dsn" as a file data source, and puts "DSN="
    // in front of a text without DRIVER= or SERVER=.
    if (ContainsNoCase(all, ".dsn")) {
        error = "ODBC connection texts that name a .dsn file are not accepted.";
        return false;
    }
    // DSN=sales;UID=joe is stored as sales;UID=joe, since Qt would otherwise make it
    // DSN=DSN=sales. With a SERVER= or DRIVER= in it, the text is kept whole because Qt then adds
    // nothing.
    if (!ContainsNoCase(all, "DRIVER=") && !ContainsNoCase(all, "SERVER=")) {
        if (dsn.empty()) {
            error = "An ODBC connection text names a data source (DSN=) or a registered driver "
                    "(DRIVER=).";
            return false;
        }
        all.erase(0, 4); // "DSN="
    }
    t.kind = Kind::Odbc;
    t.driver = "QODBC";
    t.database = ToQ(all);
    return true;
}

// Accepts the common settings but uses only Data Source: user, password and catalog are allowed so
// that a text written for another provider still opens, and have no effect. An unknown setting is
// an error and is not skipped.
bool SqliteTarget(const std::vector<ConnEntry>& entries, const std::string& base, Target& t,
                  std::string& error) {
    for (const ConnEntry& e : entries)
        if (!KeyIs(e.key, "Provider") && !KeyIs(e.key, "Data Source") && !KeyIs(e.key, "User ID") &&
            !KeyIs(e.key, "Password") && !KeyIs(e.key, "Initial Catalog") && !IsIgnorable(e.key)) {
            error = Printf("The connection setting %s is not understood by provider %s.", e.key,
                           "QSQLITE");
            return false;
        }
    std::string path = Resolve(Value(entries, "Data Source"), base);
    if (path.empty()) {
        error = "An SQLite connection text names its database file in Data Source.";
        return false;
    }
    // SQLite creates a missing file when it opens one for writing, so a wrong path has to be
    // caught here or it would give a new, empty database.
    if (!pbase::FileExists(path)) {
        error = "Database file does not exist";
        return false;
    }
    t = SqliteFileTarget(path, false);
    return true;
}

// Takes digits alone, with no sign or blanks, for 1 to 65535. port is written only on success, so
// a caller's earlier value survives a failed try.
bool PortOf(std::string_view s, int& port) {
    // Five digits keep v at 99999 or less, so the sum below cannot overflow.
    if (s.empty() || s.size() > 5) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return false;
    port = v;
    return true;
}

bool PostgresTarget(const std::vector<ConnEntry>& entries, Target& t, std::string& error) {
    for (const ConnEntry& e : entries)
        if (!KeyIs(e.key, "Provider") && !KeyIs(e.key, "Data Source") && !KeyIs(e.key, "User ID") &&
            !KeyIs(e.key, "Password") && !KeyIs(e.key, "Initial Catalog") &&
            !KeyIs(e.key, "Port") && !IsIgnorable(e.key)) {
            error = Printf("The connection setting %s is not understood by provider %s.", e.key,
                           "QPSQL");
            return false;
        }
    std::string host = Value(entries, "Data Source");
    // -1 is Qt's value for a port that is not set, and stays when the text gives none.
    int port = -1;
    size_t colon = host.rfind(':');
    // db1:5433 becomes host db1 and port 5433. When what follows the last colon is no port number,
    // as in db1:abc, the host is left whole.
    if (colon != std::string::npos && PortOf(std::string_view(host).substr(colon + 1), port))
        host.erase(colon);
    // A Port entry overrides a port given with the host. An invalid one fails the whole text, with
    // no return to the host's port.
    if (const ConnEntry* p = Find(entries, "Port")) {
        if (!PortOf(TrimView(p->value), port)) {
            error = Printf("The port %s is not a port number.", p->value);
            return false;
        }
    }
    t.kind = Kind::Postgres;
    t.driver = "QPSQL";
    t.host = ToQ(host);
    t.port = port;
    t.database = ToQ(Value(entries, "Initial Catalog"));
    t.user = ToQ(Value(entries, "User ID"));
    t.password = ToQ(Value(entries, "Password"));
    return true;
}

// Renames the provider form's settings to their ODBC keys and lets OdbcTarget do the checking, so
// both ODBC forms obey the same rules. Provider=QODBC;Data Source=sales;User ID=joe becomes the
// entries DSN=sales and UID=joe. Empty values are left out, so an empty Data Source counts as no
// DSN.
bool OdbcProviderTarget(const std::vector<ConnEntry>& entries, Target& t, std::string& error) {
    std::vector<ConnEntry> odbcEntries;
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        ConnEntry e;
        e.key = key;
        e.value = value;
        odbcEntries.push_back(e);
    };
    // Added before the text's own entries, so a Data Source wins over a DSN entry given beside it:
    // OdbcTarget keeps the first.
    add("DSN", Value(entries, "Data Source"));
    add("UID", Value(entries, "User ID"));
    add("PWD", Value(entries, "Password"));
    add("DATABASE", Value(entries, "Initial Catalog"));
    // Whatever the provider form does not know, DRIVER among it, goes through under its own key.
    for (const ConnEntry& e : entries)
        if (!KeyIs(e.key, "Provider") && !KeyIs(e.key, "Data Source") && !KeyIs(e.key, "User ID") &&
            !KeyIs(e.key, "Password") && !KeyIs(e.key, "Initial Catalog") && !IsIgnorable(e.key))
            odbcEntries.push_back(e);
    return OdbcTarget(odbcEntries, t, error);
}

// The connection text a data link file keeps: the first line after its
// "[oledb]" heading and comment lines. The file is UTF-16 with a byte order
// mark as written by the system's editor, or plain bytes.
bool UdlText(const std::string& path, std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!pbase::ReadFileBytes(path, bytes) || bytes.size() > 65536) {
        error = Printf("The data link file %s cannot be read.", pbase::Utf8ToCp1252(path));
        return false;
    }
    std::string all;
    // FF FE is the byte order mark of little-endian UTF-16, so the low byte of each pair comes
    // first. An odd last byte is dropped.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::u16string u;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            u.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        all = pbase::Utf16ToCp1252(u);
    } else {
        all.assign(bytes.begin(), bytes.end());
    }
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string_view line = TrimView(std::string_view(all).substr(at, end - at));
        // Moved on before the line is judged, so that a skipped line cannot be read again. After a
        // last line without a newline this passes the end and stops the loop.
        at = end + 1;
        if (line.empty() || line[0] == '[' || line[0] == ';') continue;
        text = std::string(line);
        return true;
    }
    error = Printf("The data link file %s holds no connection text.", pbase::Utf8ToCp1252(path));
    return false;
}

// Chooses the form of a text: a data link file, a bare ODBC text, or one that names its provider.
// On failure error is set and t may be partly filled, so callers may use t only after true.
bool FromText(std::string_view text, const std::string& base, Target& t, std::string& error,
              int depth) {
    std::vector<ConnEntry> entries;
    if (!ParseConnText(text, entries, &error)) return false;
    if (entries.empty()) {
        error = "The connection text is empty.";
        return false;
    }
    if (const ConnEntry* f = Find(entries, "File Name")) {
        // depth is above 0 when the text itself came from a data link file. Such a text may not
        // name another file, so the recursion ends after one step and files naming each other
        // cannot loop.
        if (entries.size() > 1 || depth > 0) {
            error = "A connection text naming a data link file (File Name=) holds nothing else.";
            return false;
        }
        std::string inner;
        if (!UdlText(Resolve(f->value, base), inner, error)) return false;
        return FromText(inner, base, t, error, depth + 1);
    }
    const ConnEntry* provider = Find(entries, "Provider");
    if (!provider) {
        // Without a provider, one of these keys marks an ODBC text. FILEDSN and SAVEFILE count
        // too, so that OdbcTarget can refuse them by name where the message about a missing
        // provider would mislead.
        if (Find(entries, "DSN") || Find(entries, "DRIVER") || Find(entries, "FILEDSN") ||
            Find(entries, "SAVEFILE"))
            return OdbcTarget(entries, t, error);
        error = ProviderMessage("");
        return false;
    }
    // A quoted value keeps its inner blanks, so the name is trimmed again before it is compared.
    std::string p(TrimView(provider->value));
    bool ok;
    if (KeyIs(p, "QSQLITE"))
        ok = SqliteTarget(entries, base, t, error);
    else if (KeyIs(p, "QPSQL"))
        ok = PostgresTarget(entries, t, error);
    else if (KeyIs(p, "QODBC"))
        ok = OdbcProviderTarget(entries, t, error);
    else {
        error = ProviderMessage(p);
        return false;
    }
    // A known provider can still lack its Qt plugin; the message then lists those that are
    // present. When ok is false, the error already set is kept.
    if (ok && !QSqlDatabase::isDriverAvailable(t.driver)) {
        error = ProviderMessage(p);
        return false;
    }
    return ok;
}

} // namespace

// Splits a text into key=value entries parted by ';'. A value that starts with a quote or '{' runs
// to its closing mark and may hold ';', with the mark doubled to stand for itself; other values
// end at the next ';' and lose outer blanks. For PWD='a''b' the value is a'b, valueAt is 4 and
// valueLen is 6: they describe the raw text, marks included, as MaskPasswords needs.
bool ParseConnText(std::string_view text, std::vector<ConnEntry>& out, std::string* error) {
    out.clear();
    size_t i = 0, n = text.size();
    // Gives the position counted from 1 and empties out, so a failed parse leaves no entries
    // behind.
    auto fail = [&](const char* what) {
        if (error) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "The connection text is not understood at %s %d.", what,
                          int(i + 1));
            *error = buf;
        }
        out.clear();
        return false;
    };
    while (i < n) {
        while (i < n && (IsBlank(text[i]) || text[i] == ';'))
            ++i;
        if (i >= n) break;
        size_t eq = text.find('=', i);
        size_t semi = text.find(';', i);
        // Each entry needs its '=' before the next ';': DSN;UID=a fails at character 1, where
        // otherwise the key would become "DSN;UID".
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq))
            return fail("character");
        ConnEntry e;
        e.key = std::string(TrimView(text.substr(i, eq - i)));
        if (e.key.empty()) return fail("character");
        i = eq + 1;
        while (i < n && IsBlank(text[i]))
            ++i;
        e.valueAt = i;
        if (i < n && (text[i] == '\'' || text[i] == '"' || text[i] == '{')) {
            char close = text[i] == '{' ? '}' : text[i];
            ++i;
            for (;;) {
                // A value with no closing mark is reported one past the end of the text.
                if (i >= n) return fail("character");
                if (text[i] == close) {
                    // Two closing marks in a row give one in the value and do not end it.
                    if (i + 1 < n && text[i + 1] == close) {
                        e.value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                e.value += text[i++];
            }
            // Taken before the blanks are skipped, so that they do not count as part of the value.
            e.valueLen = i - e.valueAt;
            while (i < n && IsBlank(text[i]))
                ++i;
            // Text after the closing mark, as in 'a'b, is an error and is not joined to the value.
            if (i < n && text[i] != ';') return fail("character");
        } else {
            size_t end = text.find(';', i);
            if (end == std::string_view::npos) end = n;
            std::string_view v = TrimView(text.substr(i, end - i));
            e.value = std::string(v);
            e.valueLen = v.size();
            i = end;
        }
        out.push_back(std::move(e));
    }
    return true;
}

// Stars out the values of Password and PWD in a copy of the text. The length and everything else
// stay the same, so the offsets from ParseConnText fit the copy.
std::string MaskPasswords(std::string_view text) {
    std::vector<ConnEntry> entries;
    std::string out(text);
    if (!ParseConnText(text, entries, nullptr)) return out;
    for (const ConnEntry& e : entries) {
        if (!KeyIs(e.key, "Password") && !KeyIs(e.key, "PWD")) continue;
        // The quotes or braces are left standing. A doubled mark counts as two characters, so
        // 'a''b' becomes '****'. The length test comes first because an empty value may lie at the
        // very end of the text.
        bool quoted = e.valueLen >= 2 &&
                      (text[e.valueAt] == '\'' || text[e.valueAt] == '"' || text[e.valueAt] == '{');
        size_t from = e.valueAt + (quoted ? 1 : 0);
        size_t len = e.valueLen - (quoted ? 2 : 0);
        for (size_t k = 0; k < len; ++k)
            out[from + k] = '*';
    }
    return out;
}

// The order here is the order in which messages name the providers.
std::vector<std::string> Providers() {
    std::vector<std::string> out;
    for (const char* p : {"QSQLITE", "QPSQL", "QODBC"})
        if (QSqlDatabase::isDriverAvailable(QString::fromLatin1(p))) out.push_back(p);
    return out;
}

std::string ProviderMessage(std::string_view provider) {
    std::vector<std::string> have = Providers();
    std::string list;
    for (size_t i = 0; i < have.size(); ++i) {
        // Three names read "A, B and C", two read "A and B": the last gap gets the word.
        if (i) list += i + 1 == have.size() ? " and " : ", ";
        list += have[i];
    }
    bool odbc = std::find(have.begin(), have.end(), "QODBC") != have.end();
    if (odbc) list += " (and ODBC texts with DSN= or DRIVER=)";
    // Tested after the ODBC addition, so it is reached only when no provider is available.
    if (list.empty()) list = "none";
    if (provider.empty())
        return "The connection text names no provider; the providers of this system are " + list +
               ".";
    return "Provider " + std::string(provider) +
           " is not available on this system; its providers are " + list + ".";
}

// path is UTF-8. The option makes Qt open the file without write access; SqliteTarget leaves it
// out, TargetFromFile sets it.
Target SqliteFileTarget(const std::string& path, bool readOnly) {
    Target t;
    t.kind = Kind::Sqlite;
    t.driver = "QSQLITE";
    t.database = QString::fromStdString(path);
    if (readOnly) t.options = "QSQLITE_OPEN_READONLY";
    t.filePath = path;
    return t;
}

bool TargetFromText(std::string_view text, const std::string& baseFolder, Target& t,
                    std::string& error) {
    // Clears what an earlier use left in t, since the PostgreSQL and ODBC forms assign only some
    // of its fields.
    t = Target{};
    return FromText(text, baseFolder, t, error, 0);
}

// Opens a database file picked by path, not by a connection text. The kind is told from the
// leading bytes, so the file's extension plays no part, and both kinds are set to open read-only.
bool TargetFromFile(const std::string& path, Target& t, std::string& error) {
    t = Target{};
    pbase::File f;
    uint8_t head[32] = {};
    if (!pbase::FileExists(path) || !f.Open(path, pbase::OpenMode::Read)) {
        error = "Database file does not exist";
        return false;
    }
    int64_t got = f.Read(head, sizeof head);
    f.Close();
    // SQLite: "SQLite format 3" and a zero. Access: "Standard Jet DB" (or
    // "Standard ACE DB") and a zero at offset 4.
    if (got >= 16 && std::memcmp(head, "SQLite format 3", 16) == 0) {
        t = SqliteFileTarget(path, true);
        return true;
    }
    // 20 is the 4 bytes skipped plus the 16 compared.
    if (got >= 20 && (std::memcmp(head + 4, "Standard Jet DB", 16) == 0 ||
                      std::memcmp(head + 4, "Standard ACE DB", 16) == 0)) {
        static const char* const kMdbDriver = "MDBTools";
        if (!odbc::IsRegisteredDriver(kMdbDriver)) {
            error = "No ODBC driver for Access files (MDBTools) is registered with unixODBC.";
            return false;
        }
        // The path is native (UTF-8), so this text is built in UTF-8.
        std::string s;
        // Goes through the same quoting as other ODBC texts: a path with blanks is put in braces,
        // and one holding a '}' is refused with an error.
        if (!AddOdbcEntry(s, "DRIVER", kMdbDriver, error) || !AddOdbcEntry(s, "DBQ", path, error))
            return false;
        t.kind = Kind::Odbc;
        t.driver = "QODBC";
        t.database = QString::fromStdString(s);
        t.options = "SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY";
        t.filePath = path;
        return true;
    }
    error = "The file is neither an SQLite nor an Access database.";
    return false;
}

} // namespace pdb
