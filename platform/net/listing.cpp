// Listing lines of FTP servers: MLSD facts, and the two LIST forms servers
// send, Unix ("drwxr-xr-x 2 own grp 4096 Jan  5 12:00 name") and DOS
// ("01-05-24  03:04PM       <DIR>          name").
#include "platform/net/net.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/base/timeutil.h"

namespace pnet {

namespace {

// Reads the fields as UTC and gives 0 when one is out of range, so an odd date costs an entry its
// time but not its place in the listing. The day is checked only against 31: timegm carries the
// surplus, so 31 April becomes 1 May.
uint64_t FileTimeOf(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return 0;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    time_t secs = timegm(&t);
    return pbase::UnixNsToFileTime(int64_t(secs) * 1000000000LL);
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Gives -1 for an empty text, for a character that is not a digit and for a value too large. The
// test against 100000000 comes before the multiplication, so the largest result is 1000000009 and
// the int cannot overflow.
int Number(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || v > 100000000) return -1;
        v = v * 10 + (c - '0');
    }
    return s.empty() ? -1 : v;
}

int64_t Size(std::string_view s) {
    if (!AllDigits(s) || s.size() > 18) return -1;
    return std::strtoll(std::string(s).c_str(), nullptr, 10);
}

// Returns 1 to 12 for an English three-letter month name in upper or lower case, and 0 for other
// words.
int MonthOf(std::string_view s) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (s.size() != 3) return 0;
    for (int m = 0; m < 12; ++m) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != kMonths[m][i]) same = false;
        if (same) return m + 1;
    }
    return 0;
}

// The blank-separated words of a line with the place each starts at.
struct Word {
    std::string_view text;
    size_t at;
};
// The texts are views into the line and last only as long as its storage. The offsets let
// RestAfter cut the name from the line itself; joining the words again would lose runs of blanks
// inside a name.
std::vector<Word> Words(std::string_view line) {
    std::vector<Word> v;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) v.push_back({line.substr(start, i - start), start});
    }
    return v;
}

// The rest of the line after word k and the blanks that follow it.
std::string_view RestAfter(std::string_view line, const Word& w) {
    size_t i = w.at + w.text.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return line.substr(i);
}

// Both outputs may be written even when the result is false. Ranges are not checked here: "25:00"
// passes, and FileTimeOf then gives 0 for it.
bool ClockOf(std::string_view s, int* hour, int* minute) {
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) return false;
    *hour = Number(s.substr(0, colon));
    *minute = Number(s.substr(colon + 1));
    return *hour >= 0 && *minute >= 0;
}

bool Dots(std::string_view name) {
    return name == "." || name == "..";
}

bool ParseUnix(std::string_view line, uint64_t now, FtpEntry* out) {
    std::vector<Word> w = Words(line);
    if (w.size() < 6) return false;
    std::string_view perms = w[0].text;
    if (perms.size() < 10 || std::strchr("-dlbcps", perms[0]) == nullptr) return false;
    // The date is the first month name followed by a day and a clock or year;
    // the size is the word before it.
    for (size_t m = 2; m + 2 < w.size(); ++m) {
        int month = MonthOf(w[m].text);
        int day = Number(w[m + 1].text);
        if (!month || day < 1 || day > 31) continue;
        std::string_view when = w[m + 2].text;
        int year = 0, hour = 0, minute = 0;
        // The clock form has no year, so it is taken from now. With now at 2 January 2024, "Dec 31
        // 12:00" is first guessed as 31 December 2024, which is more than a day ahead, and becomes
        // 2023.
        if (ClockOf(when, &hour, &minute)) {
            std::time_t secs = std::time_t(pbase::FileTimeToUnixNs(now) / 1000000000LL);
            std::tm t{};
            gmtime_r(&secs, &t);
            year = t.tm_year + 1900;
            // A date more than a day ahead belongs to the year before.
            uint64_t guess = FileTimeOf(year, month, day, hour, minute, 0);
            if (guess > now + 864000000000ULL) year--;
        } else if (AllDigits(when) && when.size() == 4) {
            year = Number(when);
        } else {
            continue;
        }
        if (m + 3 >= w.size()) return false;
        std::string_view name = RestAfter(line, w[m + 2]);
        // A link is listed as "name -> target" and keeps only its name; isDir is false for it even
        // if it leads to a folder.
        if (perms[0] == 'l') {
            size_t arrow = name.find(" -> ");
            if (arrow != std::string_view::npos) name = name.substr(0, arrow);
        }
        if (name.empty() || Dots(name)) return false;
        out->name = std::string(name);
        out->isDir = perms[0] == 'd';
        out->readOnly = perms[2] != 'w';
        out->size = Size(w[m - 1].text);
        out->writeTime = FileTimeOf(year, month, day, hour, minute, 0);
        return true;
    }
    return false;
}

bool ParseDos(std::string_view line, FtpEntry* out) {
    std::vector<Word> w = Words(line);
    if (w.size() < 4) return false;
    std::string_view date = w[0].text, clock = w[1].text;
    if (date.size() < 8 || (date[2] != '-' && date[2] != '/') || date[5] != date[2]) return false;
    int month = Number(date.substr(0, 2)), day = Number(date.substr(3, 2));
    int year = Number(date.substr(6));
    if (month < 0 || day < 0 || year < 0) return false;
    // Two-digit years below 70 count from 2000, the others from 1900: 24 gives 2024 and 99 gives
    // 1999. A four-digit year makes the date longer than 8 and is taken as it stands.
    if (date.size() == 8) year += year < 70 ? 2000 : 1900;
    int hour = 0, minute = 0;
    if (clock.size() < 5 || !ClockOf(clock.substr(0, 5), &hour, &minute)) return false;
    std::string_view half = clock.substr(5);
    // "03:04PM" gives 15:04, "12:30PM" stays 12:30 and "12:30AM" becomes 0:30. Without a suffix
    // the clock counts as a 24-hour one.
    if (half.size() == 2 && (half[0] == 'P' || half[0] == 'p') && hour < 12) hour += 12;
    if (half.size() == 2 && (half[0] == 'A' || half[0] == 'a') && hour == 12) hour = 0;
    bool dir = w[2].text == "<DIR>";
    if (!dir && !AllDigits(w[2].text)) return false;
    std::string_view name = RestAfter(line, w[2]);
    if (name.empty() || Dots(name)) return false;
    out->name = std::string(name);
    out->isDir = dir;
    out->readOnly = false;
    out->size = dir ? -1 : Size(w[2].text);
    out->writeTime = FileTimeOf(year, month, day, hour, minute, 0);
    return true;
}

} // namespace

// The first blank alone parts facts from name, so further blanks, leading ones included, stay in
// the name. The entry is built in a local, so a refused line leaves *out as it was.
bool ParseMlsdLine(std::string_view line, FtpEntry* out) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    std::string_view facts = line.substr(0, blank), name = line.substr(blank + 1);
    if (name.empty()) return false;
    FtpEntry e;
    e.name = std::string(name);
    std::string perm;
    bool havePerm = false, typed = false;
    while (!facts.empty()) {
        size_t semi = facts.find(';');
        std::string_view fact = facts.substr(0, semi);
        facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
        size_t eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key(fact.substr(0, eq));
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string_view value = fact.substr(eq + 1);
        if (key == "type") {
            std::string v(value);
            for (char& c : v)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (v == "cdir" || v == "pdir") return false;
            e.isDir = v == "dir";
            typed = true;
        } else if (key == "modify" && value.size() >= 14 && AllDigits(value.substr(0, 14))) {
            // The first fourteen digits are year, month, day, hour, minute and second:
            // 20240105120000 is noon on 5 January 2024. A fraction of a second after them is
            // dropped.
            e.writeTime = FileTimeOf(Number(value.substr(0, 4)), Number(value.substr(4, 2)),
                                     Number(value.substr(6, 2)), Number(value.substr(8, 2)),
                                     Number(value.substr(10, 2)), Number(value.substr(12, 2)));
        } else if (key == "size") {
            e.size = Size(value);
        } else if (key == "perm") {
            perm = std::string(value);
            havePerm = true;
        }
    }
    // Without a type fact a file and a folder could not be told apart, so the line is refused.
    if (!typed || Dots(e.name)) return false;
    if (havePerm) {
        auto has = [&](char c) { return perm.find(c) != std::string::npos; };
        // A folder counts as read-only when neither creating files (c) nor making folders (m) is
        // allowed in it, a file when it may not be written (w).
        e.readOnly = e.isDir ? !has('c') && !has('m') : !has('w');
    }
    *out = std::move(e);
    return true;
}

bool ParseListLine(std::string_view line, uint64_t now, FtpEntry* out) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.empty()) return false;
    // DOS lines start with a digit of the month, Unix ones with a type character. A line such as
    // "total 12" goes to ParseUnix and fails there for having too few words.
    if (std::isdigit(static_cast<unsigned char>(line[0]))) return ParseDos(line, out);
    return ParseUnix(line, now, out);
}

} // namespace pnet
