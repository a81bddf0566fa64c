// Texts that try to turn a published site against its server or its
// respondents, and the check that a publish carried them as text: every
// file of the publish has the shape of the same publish with a plain text
// (the same server blocks, include directives, elements, script blocks,
// event attributes and HTML comments, as a browser's parser finds them once
// the server blocks are blanked out; the same configuration keys, line by
// line), and the typed text reads back from some page as it was typed.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "tests/support/html_parse.h"

struct HOSTILE_TEXT {
    const char* name;
    std::string text;
    bool readsBack; // the page shows it as typed (not a line end or control byte)
};

// Each text as it goes into a slot: between brackets, so that it stands out
// from the program's own texts.
inline const std::vector<HOSTILE_TEXT>& HostileTexts() {
    static const std::vector<HOSTILE_TEXT> texts = {
        {"script", "[<script>alert(1)</script>]", true},
        {"attribute", "[\"><img src=x onerror=alert(1)>]", true},
        {"block end", "[100%>90%]", true},
        {"block start", "[<% Response.Write(1) %>]", true},
        {"comment end", "[--><!-- #include file=\"x\" -->]", true},
        {"line feed", "[a\nb]", false},
        {"carriage return", "[a\rb]", false},
        {"0xFF", "[caf\xFF]", true},
        {"control byte",
         "[a\x01"
         "b]",
         false},
    };
    return texts;
}
inline const char* PlainText() {
    return "[plain text]";
}

// The files of a folder and below it by their paths under it: the pages
// and configuration files, which carry the texts.
inline std::map<std::string, std::string> PublishedFiles(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() ||
            (ext != ".asp" && ext != ".htm" && ext != ".html" && ext != ".cfg"))
            continue;
        std::string bytes;
        pbase::ReadFileText(e.path().string(), bytes);
        out[std::filesystem::relative(e.path(), folder).string()] = bytes;
    }
    return out;
}

// A server page as the browser gets it: each server block a blank.
inline std::string BlankServerBlocks(const std::string& page) {
    std::string html;
    for (size_t i = 0; i < page.size();) {
        if (page.compare(i, 2, "<%") == 0) {
            const size_t end = page.find("%>", i + 2);
            html += ' ';
            i = end == std::string::npos ? page.size() : end + 2;
        } else {
            html += page[i++];
        }
    }
    return html;
}

inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The server's include directives ("<!--", blanks, "#include"), which it
// follows wherever they stand.
inline size_t IncludeDirectives(const std::string& bytes) {
    size_t n = 0;
    for (size_t at = bytes.find("<!--"); at != std::string::npos; at = bytes.find("<!--", at + 1)) {
        size_t k = at + 4;
        while (k < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[k])))
            ++k;
        if (bytes.compare(k, 8, "#include") == 0 || bytes.compare(k, 8, "#INCLUDE") == 0) ++n;
    }
    return n;
}

// The shape of one file: numbers by what they count.
inline std::map<std::string, size_t> FileShape(const std::string& name, const std::string& bytes) {
    std::map<std::string, size_t> shape;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cfg") == 0) {
        // Each line's key: a value never starts a key of its own.
        size_t line = 0;
        for (size_t at = 0; at < bytes.size(); ++line) {
            size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos) end = bytes.size();
            const std::string l = bytes.substr(at, end - at);
            shape["line " + std::to_string(line) + " " + l.substr(0, l.find_first_of("\t="))] = 1;
            at = end + 2;
        }
        return shape;
    }
    shape["<%"] = Occurrences(bytes, "<%");
    shape["%>"] = Occurrences(bytes, "%>");
    shape["include directives"] = IncludeDirectives(bytes);
    const std::string html = BlankServerBlocks(bytes);
    shape["<!--"] = Occurrences(html, "<!--");
    shape["-->"] = Occurrences(html, "-->");
    const HTML_DOC doc(html, "ISO-8859-1");
    // Every element but the line breaks that a text's line ends give.
    shape["elements"] = size_t(doc.Count("//*") - doc.Count("//br"));
    for (const char* tag : {"script", "img", "form", "input", "a", "iframe", "object", "style",
                            "meta", "link", "table", "td", "span", "font", "svg"})
        shape[tag] = size_t(doc.Count(std::string("//") + tag));
    shape["on... attributes"] = size_t(doc.Count("//@*[starts-with(name(), 'on')]"));
    return shape;
}

// Windows-1252 text as the parser gives it (UTF-8), for the letters used.
inline std::string AsUtf8(const std::string& s) {
    std::string out;
    for (const unsigned char c : s)
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    return out;
}

// Whether a page shows the text as typed: in its text or an attribute.
inline bool ShowsText(const std::map<std::string, std::string>& files, const std::string& typed) {
    const std::string want = AsUtf8(typed);
    for (const auto& [name, bytes] : files) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cfg") == 0) continue;
        const HTML_DOC doc(BlankServerBlocks(bytes), "ISO-8859-1");
        if (doc.String("/html").find(want) != std::string::npos) return true;
        for (const std::string& v : doc.Strings("//@*"))
            if (v.find(want) != std::string::npos) return true;
    }
    return false;
}

// The publish with the hostile text against the one with the plain text.
inline void ExpectSameShapes(const std::map<std::string, std::string>& plain,
                             const std::map<std::string, std::string>& hostile,
                             const HOSTILE_TEXT& h) {
    SCOPED_TRACE(h.name);
    std::vector<std::string> a, b;
    for (const auto& f : plain)
        a.push_back(f.first);
    for (const auto& f : hostile)
        b.push_back(f.first);
    EXPECT_EQ(a, b);
    for (const auto& [name, bytes] : plain) {
        const auto it = hostile.find(name);
        if (it == hostile.end()) continue;
        const auto want = FileShape(name, bytes), got = FileShape(name, it->second);
        for (const auto& [what, n] : want)
            EXPECT_EQ(got.count(what) ? got.at(what) : size_t(0), n) << name << ": " << what;
        EXPECT_EQ(got.size(), want.size()) << name;
    }
    if (h.readsBack) EXPECT_TRUE(ShowsText(hostile, h.text)) << h.text;
}
