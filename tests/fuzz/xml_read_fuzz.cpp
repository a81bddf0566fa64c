// Feeds arbitrary bytes as a questionnaire XML file to the element reader:
// the file text converted when it is declared as UTF-8, then every element
// read one after the other, each element's children read again down to a
// few levels, its children looked up by the names the import asks for, its
// text and attribute values split as lists, and error excerpts taken around
// it. The reader reports bad input by its results, never on the error
// stack, so any error left there stops the fuzzer too.
#include <cstdint>
#include <cstring>
#include <string>

#include "interchange/qstnr_import.h"
#include "interchange/xml_elem.h"
#include "util/vellcore.h"

namespace {

MORVELL_UTIL gUtil;
QSTNR_IMPORT gCtx;
std::string gFile; // the whole file text, for the excerpts

constexpr int kMaxDepth = 6;
constexpr int kMaxElements = 2000; // per level

const char* const kChildNames[] = {"L",       "Name", "Row",       "Column", "Heading",
                                   "Legends", "Min",  "SetValues", "Was"};

void Check() {
    if (gUtil.ErrStat_HowMany()) __builtin_trap();
}

void SplitAndFree(const char* text, bool attrs) {
    char** list = nullptr;
    int n = 0;
    if (attrs)
        Xml_AttrValues(&gCtx, text, &list, &n);
    else
        Xml_SplitList(&gCtx, text, &list, &n);
    for (int i = 0; i < n; ++i)
        if (!Xml_ListItem(list, i)) __builtin_trap();
    Xml_FreeList(&gCtx, &list);
    Check();
}

void ReadLevel(const char* text, int depth) {
    const char* p = text;
    for (int k = 0; p && *p && k < kMaxElements; ++k) {
        XML_ELEMENT e;
        const int ok = Xml_ReadElement(&gCtx, p, &e);
        Check();
        char excerpt[kXmlExcerptMax + 1];
        if (!depth)
            Xml_ErrorExcerpt(gFile.c_str(), p, "This XML element is not usable:", 39, excerpt);
        if (ok != 1 || !e.name[0]) {
            Xml_FreeElement(&gCtx, &e);
            break;
        }
        SplitAndFree(e.attrs, true);
        if (e.text) {
            SplitAndFree(e.text, false);
            std::string decoded(e.text);
            Xml_Unescape(&gCtx, decoded.c_str(), decoded.data(), 200, 1);
        }
        if (e.children) {
            char attrs[kXmlNameMax + 1], found[201], kids[1001];
            for (const char* name : kChildNames) {
                const char* at = e.children;
                for (int i = 0; at && i < 50; ++i)
                    if (Xml_ChildText(&gCtx, at, name, attrs, found, 200, &at) != 1) break;
                Xml_FindChild(&gCtx, e.children, name, attrs, found, 200, kids, 1000, nullptr);
                Check();
            }
            if (depth < kMaxDepth) ReadLevel(e.children, depth + 1);
        }
        if (e.after && (e.after <= p || e.after > p + std::strlen(p))) __builtin_trap();
        p = e.after;
        Xml_FreeElement(&gCtx, &e);
    }
}

bool Start() {
    if (gUtil.InitInstance(nullptr, nullptr, nullptr, "Zentriq") != 1) return false;
    Imp_InitQstnrImportOpts(&gCtx);
    return gUtil.ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Start();
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    gFile.assign(reinterpret_cast<const char*>(data), size);
    gFile.resize(std::strlen(gFile.c_str()));
    Xml_FileTextToAnsi(gFile.data());
    gFile.resize(std::strlen(gFile.c_str()));
    const size_t root = gFile.find("<ZentriqQuestionnaire_1>");
    ReadLevel(gFile.c_str() + (root == std::string::npos ? 0 : root), 0);
    gUtil.ErrStat_Clear(3);
    return 0;
}
