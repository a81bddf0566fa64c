// Small text helpers of the import and export logs.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "util/morvell_util.h"

namespace logtext {

// A printf-style text (at most 1400 characters).
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string Fmt(const char* fmt, ...) {
    char buf[1400];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A file time in the long form of FmtFileTime ("Mar 4, 2026 09:30").
inline std::string FileTimeText(uint64_t t) {
    MV_FILETIME ft{uint32_t(t), uint32_t(t >> 32)};
    char out[40] = {};
    FmtFileTime(&ft, 1, out);
    return out;
}

// The project's file and the time it was last saved: no path for a project
// that has no file yet, and time 0 for it and while its file is kept under a
// name that is not its own (an older file not saved again yet), which tells
// nothing of the project's save. Every text that names when the project was
// saved takes it from here, so that none shows the year 1980 of a time of no
// file.
struct PROJECT_SAVED {
    std::string path;
    uint64_t time = 0;
};
PROJECT_SAVED ProjectSaved();

// The time in the long form, "" for 0.
std::string SavedTimeText(const PROJECT_SAVED& p);

// The lines of a log head that name the project the work came from: its
// path and the time it was last saved, or that it is not saved yet.
std::string ProjectLines();

// A text cut to n characters, its last three "..." when it was longer.
inline std::string Cut(std::string s, size_t n) {
    if (s.size() > n) s = s.substr(0, n - 3) + "...";
    return s;
}

// Without blanks and line ends at either end, at most max characters.
inline std::string Trimmed(std::string s, size_t max = std::string::npos) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    size_t b = 0;
    while (b < s.size() && blank(s[b]))
        ++b;
    s = s.substr(b);
    if (s.size() > max) s.resize(max);
    return s;
}

// The name of a map's key: a form header part or the form number (-5 to
// -1), or "Question %d".
inline std::string KeyName(int key) {
    switch (key) {
    case -5:
        return "Form Unique ID";
    case -4:
        return "Form Creation Date";
    case -3:
        return "Form's Creator";
    case -2:
        return "Form's Document";
    case -1:
        return "Form Number";
    default:
        return Fmt("Question %d", key);
    }
}

} // namespace logtext
