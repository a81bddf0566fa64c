// Every hook table start-up fills, read as the program left it: an entry
// that is still null is an operation the program lacks. The entries are
// named from the tables' declarations in their headers.
#include "../app_frame/app_fixture.h"
#include "app/startup_hooks.h"
#include "project/proj_kinds.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pui::testing::Script;

struct MEMBER {
    std::string name;
    size_t offset;
    bool function;
};

std::string Source(const std::string& header) {
    std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/" + header);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The size and alignment of a member's declared type (0: not known).
size_t SizeOf(const std::string& decl) {
    if (decl.find('*') != std::string::npos) return sizeof(void*);
    static const std::vector<std::pair<std::string, size_t>> kTypes = {
        {"uint64_t", 8}, {"int64_t", 8},  {"size_t", 8},   {"double", 8},
        {"uint32_t", 4}, {"int32_t", 4},  {"unsigned", 4}, {"float", 4},
        {"int", 4},      {"uint16_t", 2}, {"int16_t", 2},  {"short", 2},
        {"uint8_t", 1},  {"int8_t", 1},   {"bool", 1},     {"char", 1}};
    for (const auto& [type, size] : kTypes)
        if (std::regex_search(decl, std::regex("(^|\\s)" + type + "\\s"))) return size;
    return 0;
}

// The members of struct name as its header declares them, with their
// offsets; empty when the declaration was not understood.
std::vector<MEMBER> Members(const std::string& header, const std::string& name, size_t size) {
    std::string text = Source(header);
    const size_t at = text.find("struct " + name + " {");
    if (at == std::string::npos) return {};
    const size_t end = text.find("\n};", at);
    std::string body = text.substr(at, end - at);
    body = body.substr(body.find('{') + 1);
    body = std::regex_replace(body, std::regex("//[^\n]*"), "");
    std::vector<MEMBER> out;
    size_t offset = 0;
    std::stringstream s(body);
    for (std::string decl; std::getline(s, decl, ';');) {
        decl = std::regex_replace(decl, std::regex("\\s+"), " ");
        decl = std::regex_replace(decl, std::regex("\\s*=.*$"), "");
        std::smatch m;
        size_t bytes = 0;
        MEMBER member;
        // A function pointer, declared as such or through a type named *_FN.
        if (std::regex_search(decl, m, std::regex("\\(\\s*\\*\\s*(\\w+)\\s*\\)")) ||
            std::regex_search(decl, m, std::regex("\\w+_FN\\s+(\\w+)\\s*$"))) {
            member = {m[1], 0, true};
            bytes = sizeof(void*);
        } else if (std::regex_search(decl, m, std::regex("(\\w+)\\s*$"))) {
            member = {m[1], 0, false};
            bytes = SizeOf(" " + decl);
        } else {
            continue;
        }
        if (bytes == 0) return {};
        offset = (offset + bytes - 1) / bytes * bytes;
        member.offset = offset;
        offset += bytes;
        out.push_back(member);
    }
    offset = (offset + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
    return offset == size ? out : std::vector<MEMBER>{};
}

class StartupTablesTest : public AppFrameTest {
protected:
    void SetUp() override {
        AppFrameTest::SetUp();
        Script s;
        ASSERT_TRUE(Start());
    }
};

// Entries that stay null: the first stands for the module's own real
// operation; the others wait for parts of the program that are not built.
const std::set<std::string> kNullByDesign = {};

TEST_F(StartupTablesTest, NoEntryOfATableStartUpFillsIsNull) {
    std::vector<std::string> missing;
    for (const STARTUP_TABLE& t : StartupHooks_Tables()) {
        const std::vector<MEMBER> members = Members(t.header, t.name, t.size);
        EXPECT_FALSE(members.empty()) << t.name << " is not read from " << t.header;
        const auto* bytes = static_cast<const unsigned char*>(t.installed());
        for (const MEMBER& m : members) {
            void* p = nullptr;
            std::memcpy(&p, bytes + m.offset, sizeof p);
            const std::string entry = std::string(t.name) + "." + m.name;
            if (m.function && !p && !kNullByDesign.count(entry)) missing.push_back(entry);
        }
    }
    std::string list;
    for (const std::string& m : missing)
        list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " entries are null:" << list;
}

// Start-up registers a manager in every slot of the project, and each saved
// manager names a section of the project file of its own, with its reader
// and writer; every section between the build record and the closing
// checksum but the preference bits holds a manager's contents.
TEST_F(StartupTablesTest, EverySlotHoldsARegisteredManagerAndItsSection) {
    std::set<int> sections;
    for (int s = 0; s < PS_COUNT; ++s) {
        const PROJ_MGR_KIND& k = Proj_SlotKind(PROJ_SLOT(s));
        ASSERT_NE(k.ops, nullptr) << "slot " << s;
        EXPECT_EQ(k.slot, s);
        EXPECT_TRUE(k.ops->create && k.ops->free && k.ops->renumber && k.ops->itemChanged &&
                    k.ops->inUse)
            << "slot " << s;
        if (s == PS_TALLY) {
            EXPECT_EQ(k.section, PROJ_SEC_BUILD) << "the tally cache is not saved";
            continue;
        }
        EXPECT_TRUE(k.readSection && k.writeSection) << "slot " << s;
        EXPECT_TRUE(sections.insert(k.section).second) << "two slots save section " << k.section;
        EXPECT_EQ(Proj_SectionKind(k.section), &k) << "slot " << s;
    }
    for (int sec = PROJ_SEC_IMPORTS; sec < PROJ_SEC_CHECKSUM; ++sec)
        if (sec != PROJ_SEC_PREFBITS) EXPECT_TRUE(sections.count(sec)) << "section " << sec;
}

} // namespace
