// HTML as a browser reads it: text parsed by libxml2's HTML parser in a
// given character set (Windows-1252 for what the program writes, unless a
// page declares otherwise), the parser's complaints, and XPath questions
// about the tree. Tests that link it add LibXml2::LibXml2.
#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <string>
#include <vector>

class HTML_DOC {
public:
    explicit HTML_DOC(const std::string& html, const char* charset = "windows-1252") {
        xmlSetStructuredErrorFunc(&errors, [](void* ctx, xmlErrorPtr e) {
            static_cast<std::vector<std::string>*>(ctx)->push_back(std::to_string(e->line) + ": " +
                                                                   (e->message ? e->message : ""));
        });
        doc_ = htmlReadMemory(html.data(), int(html.size()), nullptr, charset, HTML_PARSE_NONET);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        if (!doc_)
            errors.push_back("not parsed");
        else
            xpath_ = xmlXPathNewContext(doc_);
    }
    ~HTML_DOC() {
        if (xpath_) xmlXPathFreeContext(xpath_);
        if (doc_) xmlFreeDoc(doc_);
    }
    HTML_DOC(const HTML_DOC&) = delete;
    HTML_DOC& operator=(const HTML_DOC&) = delete;

    // Number of nodes the path selects.
    int Count(const std::string& path) const {
        int n = 0;
        Each(path, [&](xmlNodePtr) { ++n; });
        return n;
    }
    // The string value (text, or an attribute's value) of each selected node,
    // converted to UTF-8 by the parser.
    std::vector<std::string> Strings(const std::string& path) const {
        std::vector<std::string> v;
        Each(path, [&](xmlNodePtr node) {
            xmlChar* s = xmlNodeGetContent(node);
            v.emplace_back(s ? reinterpret_cast<const char*>(s) : "");
            xmlFree(s);
        });
        return v;
    }
    // The first selected node's string value; "" when none.
    std::string String(const std::string& path) const {
        const std::vector<std::string> v = Strings(path);
        return v.empty() ? std::string() : v[0];
    }

    std::vector<std::string> errors;

private:
    template <class F> void Each(const std::string& path, F f) const {
        if (!xpath_) return;
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST path.c_str(), xpath_);
        if (r && r->nodesetval)
            for (int i = 0; i < r->nodesetval->nodeNr; ++i)
                f(r->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(r);
    }

    htmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr xpath_ = nullptr;
};
