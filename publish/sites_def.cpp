/*
 * Stores web site definitions in the program's settings, one section per numbered slot, and loads
 * them into a SERVER_SITE. A slot is taken while its Name is not empty, and the number under
 * Highest bounds the searches by name and for free slots. Site_WriteDefinition picks the slot of a
 * new definition; Site_WriteFtp then needs that section name for the login values.
 * Site_LoadDefinition packs the texts into one list, from which the revision checks and
 * Site_DefinitionPassword read, so it has to run before them. Passwords are stored protected and
 * opened on reading.
 */
#include "publish/sites_def.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "appstate/appglob.h"
#include "platform/net/net.h"
#include "platform/ui/ui.h"
#include "project/projutil.h"
#include "util/packedstr.h"
#include "webgen/web_page.h"

// The pages include the library files of the revision the site definitions
// name.
static_assert(std::string_view(SITE_PROGRAM_REVISION) == WEB_LIBRARY_REVISION);

using namespace projutil;

// The order is a contract: Site_LoadDefinition packs the values in this order, and SITE_T_REVISION
// and SITE_T_FTP_PWD pick them out by position. A key moved here without its index makes those
// readers take the wrong text.
const char* const SITE_TEXT_KEYS[SITE_TEXT_COUNT] = {
    "FtpAddr",   "FtpUserID",    "FtpPwd",        "SiteURL",    "Revision",   "SvySubURL",
    "LibSubURL", "SvyScriptDir", "ProjScriptDir", "SvyLoadDir", "ProjLoadDir"};

namespace {

enum : uint16_t { kSrcLoad = 0xD17B };

const char kSites[] = "WX31_Sites";

pui::Settings& Store() {
    return App_GetSettings();
}

std::string Section(int n) {
    char s[SITE_SECTION_SIZE];
    Site_SectionName(n, s);
    return s;
}

// The default size fits a section name; a target of another size must pass its own. A null target
// is allowed, which makes the callers' output arguments optional.
void Out(char* target, const std::string& text, size_t size = SITE_SECTION_SIZE) {
    if (target) std::snprintf(target, size, "%s", text.c_str());
}

// Blanks off both ends and every control character out.
std::string Clean(std::string_view text, size_t readMax, size_t keepMax) {
    // readMax limits the raw input, before control characters and blanks go; keepMax limits what
    // is left after that.
    text = text.substr(0, readMax);
    std::string t;
    // The unsigned cast keeps letters above 127, which a signed char would make negative and drop
    // as control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= ' ') t += c;
    size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    t = t.substr(a, t.find_last_not_of(' ') - a + 1);
    if (t.size() > keepMax) t.resize(keepMax);
    return t;
}

int Number(const SERVER_SITE* site) {
    const char* rev = site ? PACKEDSTR::GetStr(site->definition, SITE_T_REVISION) : nullptr;
    return Site_RevisionCode(rev);
}

uint32_t Access(const SERVER_SITE* site) {
    return site ? site->flags & SITE_ACCESS_MASK : 0;
}

// A stored text that opens to exactly itself is taken to be an unprotected value.
bool IsClear(const std::string& stored) {
    std::string open;
    return Site_OpenPassword(stored.c_str(), &open) && open == stored;
}

} // namespace

// Three digits with leading zeros: slot 7 is WX31_Site_007. The buffer must hold SITE_SECTION_SIZE
// bytes.
void Site_SectionName(int n, char* out) {
    std::snprintf(out, SITE_SECTION_SIZE, "WX31_Site_%03d", n);
}

int Site_Highest() {
    return Store().GetInt(kSites, "Highest", 0);
}

// Compares without regard to case, and the lowest matching slot wins. The section is emptied
// first, so a miss gives 0 and "".
int Site_FindByName(const char* name, char* section) {
    Out(section, "");
    if (!name || !*name) return 0;
    int highest = std::min(Site_Highest(), int(SITE_MAX_SLOTS));
    for (int n = 1; n <= highest; ++n) {
        std::string s = Section(n);
        std::string have = Store().GetString(s, "Name");
        if (!have.empty() && MORVELL_UTIL::StrCmpi(have.c_str(), name) == 0) {
            Out(section, s);
            return n;
        }
    }
    return 0;
}

// Reuses the lowest slot without a name before extending the range: with Highest 3 and slot 2
// unnamed it gives 2, with all three named it gives 4, and 0 when every slot is taken. Nothing is
// reserved; the slot stays free until a Name is written.
int Site_NextFreeSlot(char* section, int* highest) {
    int h = Site_Highest();
    if (highest) *highest = h;
    Out(section, "");
    int limit = std::min(h, int(SITE_MAX_SLOTS));
    int slot = 0;
    for (int n = 1; n <= limit && !slot; ++n)
        if (Store().GetString(Section(n), "Name").empty()) slot = n;
    if (!slot) slot = h < 1 ? 1 : (h + 1 <= SITE_MAX_SLOTS ? h + 1 : 0);
    if (slot) Out(section, Section(slot));
    return slot;
}

// The program's own revision text has a fixed number. Other codes are A2 and a letter, counted
// from 1 in either case, so A2c is 3. Anything else is 0, which the revision checks refuse.
int Site_RevisionCode(const char* code) {
    if (!code || std::strlen(code) != 3) return 0;
    if (strcasecmp(code, SITE_PROGRAM_REVISION) == 0) return SITE_PROGRAM_REVISION_NUMBER;
    if ((code[0] != 'A' && code[0] != 'a') || code[1] != '2') return 0;
    char c = code[2];
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    return 0;
}

// A hosted definition passes with any known revision up to the program's; the other kinds must
// match the program's number exactly.
int Site_IsCurrentRevision(const SERVER_SITE* site) {
    uint32_t kind = Access(site);
    int n = Number(site);
    if (!kind || n < 1 || n > SITE_PROGRAM_REVISION_NUMBER) return 0;
    return kind == SITE_HOSTED || n == SITE_PROGRAM_REVISION_NUMBER ? 1 : 0;
}

// Location 3 accepts revisions from 1, locations 1 and 2 from 7, so number 6 is too low for those
// two. A revision newer than the program's is refused everywhere.
int Site_RevisionUsable(int number, int location) {
    if (location < 1 || location > 3 || number > SITE_PROGRAM_REVISION_NUMBER) return 0;
    return number >= (location == 3 ? 1 : 7) ? 1 : 0;
}

// The shift undoes the one in Site_LoadDefinition, where the location is stored one bit up in the
// flags.
int Site_IsCompatible(const SERVER_SITE* site) {
    return Site_RevisionUsable(Number(site), int(Access(site) >> 1));
}

// With bySection set, text is the input and names the section. Otherwise site->name is looked up
// and text, if given, receives the section found, or "" on a miss.
int Site_LoadDefinition(SERVER_SITE* site, int bySection, char* text) {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
    if (Refuse(u, kSrcLoad)) return 0;
    if (!site) return Fail(u, kSrcLoad, 0xD003), 0;
    if (bySection && !text) return Fail(u, kSrcLoad, 0xD011), 0;
    // The old list and access bits go before the lookup, so an unknown name does not leave the
    // previous site's data behind.
    site->definition = FreeBlk(u, site->definition);
    site->flags &= ~SITE_ACCESS_MASK;
    std::string section;
    if (bySection) {
        section = Clean(text, 360, 260);
        if (section.empty()) return 0;
    } else {
        char s[SITE_SECTION_SIZE];
        if (!site->name[0] || !Site_FindByName(site->name, s)) {
            if (text) text[0] = 0;
            return 0;
        }
        section = s;
    }
    // Location 3 becomes 6 in the flags. Location 0, which Site_DeleteDefinition leaves, ends the
    // load here.
    int location = Store().GetInt(section, "Location", 0);
    uint32_t kind = uint32_t(location & 7) << 1;
    if (!kind) return 0;
    site->flags |= kind & SITE_ACCESS_MASK;
    // The clear value of older settings is rewritten protected on the way.
    SITE_FTP_KEYS ftp;
    // Must come before the texts are read: it may rewrite or empty FtpPwd, and the list has to get
    // the value as it then stands.
    Site_ReadFtp(section.c_str(), &ftp);
    std::string texts[SITE_TEXT_COUNT];
    long total = 0;
    int count = 0;
    for (int i = 0; i < SITE_TEXT_COUNT; ++i) {
        texts[i] = Store().GetString(section, SITE_TEXT_KEYS[i]);
        // The sizes are summed first because the list is created with its count and total length.
        PackedStrAccumSizes(int(texts[i].size()), &count, &total);
    }
    ftp.password.assign(ftp.password.size(), '\0');
    PACKEDSTR* list = nullptr;
    Create(&list, count, total);
    if (!list) return Leave(u, kSrcLoad), 0;
    for (const std::string& t : texts)
        PACKEDSTR::AddStr(list, t.c_str());
    site->definition = list;
    if (!bySection && text) Out(text, section);
    // An error raised while the list was filled still turns the result into 0.
    return Pending(u) ? (Leave(u, kSrcLoad), 0) : 1;
}

// Returns 0 when accepted, 1 for empty input, 2 for no usable http or https address, 3 for a page
// whose last part has no dot. Codes 1 and 2 leave target and edit alone; 3 still writes the
// result. A base makes the input relative: typed /forms is checked as base plus forms and kept as
// forms/.
int Site_NormaliseUrl(pui::Wnd* edit, char* target, const char* base, int page) {
    std::string typed = edit ? edit->GetText() : std::string(target ? target : "");
    std::string t = Clean(typed, 180, SITE_URL_MAX);
    if (t.empty()) return 1;
    std::string b = base ? base : "";
    if (!b.empty()) {
        size_t skip = t.find_first_not_of("/\\");
        t = skip == std::string::npos ? std::string() : t.substr(skip);
    }
    pnet::Url url;
    if (!pnet::ParseUrl(b + t, &url) || url.host.empty() ||
        (url.scheme != "http" && url.scheme != "https"))
        return 2;
    std::string object = url.path + (url.query.empty() ? "" : "?" + url.query);
    std::string built = url.scheme + "://";
    // Cuts the part to the room left, so the address cannot outgrow SITE_URL_MAX and the target
    // buffer.
    auto add = [&](const std::string& part) {
        size_t room = built.size() < SITE_URL_MAX ? SITE_URL_MAX - built.size() : 0;
        built += part.substr(0, room);
    };
    add(url.host);
    if (!page && url.port != 0 && url.port != url.DefaultPort())
        add(":" + std::to_string(url.port));
    add(object);
    std::string result;
    // The base is taken off again. If the rebuilt address no longer begins with it, the cleaned
    // input is used.
    if (!b.empty())
        result = built.compare(0, b.size(), b) == 0 ? built.substr(b.size()) : t;
    else
        result = built;
    int rc = 0;
    if (page) {
        size_t slash = object.rfind('/');
        if (object.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) rc = 3;
    } else if (result.empty() || result.back() != '/') {
        if (result.size() < SITE_URL_MAX) result += '/';
    }
    Out(target, result, SITE_URL_MAX + 1);
    if (edit) edit->SetText(result);
    return rc;
}

// Here text takes precedence over the edit field. With strip, \data\in becomes data/in/; without
// it the leading slash stays. Empty input returns 1 and changes nothing.
int Site_NormaliseFolder(pui::Wnd* edit, const char* text, char* target, int strip) {
    std::string typed = text ? std::string(text) : edit ? edit->GetText() : std::string();
    std::string t = Clean(typed, 360, SITE_FOLDER_MAX);
    if (t.empty()) return 1;
    if (strip) {
        size_t skip = t.find_first_not_of("/\\");
        t = skip == std::string::npos ? std::string() : t.substr(skip);
    }
    for (char& c : t)
        if (c == '\\') c = '/';
    if (t.empty() || t.back() != '/') {
        // Gives up the last character of a full-length folder, so the closing slash fits within
        // SITE_FOLDER_MAX.
        if (t.size() >= SITE_FOLDER_MAX) t.resize(SITE_FOLDER_MAX - 1);
        t += '/';
    }
    Out(target, t, SITE_FOLDER_MAX + 1);
    if (edit) edit->SetText(t);
    return 0;
}

// Reading can also write: a password stored without FtpSavePwd 1 is emptied in the settings, and a
// clear one is replaced by its protected form. out is reset first, so a missing section gives
// empty values.
void Site_ReadFtp(const char* section, SITE_FTP_KEYS* out) {
    *out = SITE_FTP_KEYS{};
    if (!section || !*section) return;
    pui::Settings& st = Store();
    out->address = st.GetString(section, "FtpAddr");
    out->user = st.GetString(section, "FtpUserID");
    out->passive = st.GetInt(section, "FtpPassive", 0);
    out->savePassword = st.GetInt(section, "FtpSavePwd", 0);
    std::string stored = st.GetString(section, "FtpPwd");
    if (stored.empty()) return;
    if (out->savePassword != 1) {
        // A password that was not to be saved has no business there.
        st.WriteString(section, "FtpPwd", "");
        return;
    }
    if (!Site_OpenPassword(stored.c_str(), &out->password)) {
        out->password.clear();
        return;
    }
    if (IsClear(stored)) {
        std::string prot;
        if (Site_ProtectPassword(out->password.c_str(), &prot))
            st.WriteString(section, "FtpPwd", prot);
    }
    stored.assign(stored.size(), '\0');
}

// Protection comes first, so its failure returns before any key has changed.
bool Site_WriteFtp(const char* section, const SITE_FTP_KEYS& ftp) {
    if (!section || !*section) return false;
    pui::Settings& st = Store();
    std::string prot;
    if (ftp.savePassword == 1 && !Site_ProtectPassword(ftp.password.c_str(), &prot)) return false;
    // The plain FTP permission was given for the former server, so a new address withdraws it. The
    // comparison has to precede the write of FtpAddr below, or the change would go unnoticed.
    if (st.GetString(section, "FtpAddr") != ftp.address) st.DeleteKey(section, "FtpPlainOk");
    bool ok = st.WriteInt(section, "FtpPassive", ftp.passive);
    // ok stands on the right of && so that the remaining keys are still written after one has
    // failed.
    ok = st.WriteInt(section, "FtpSavePwd", ftp.savePassword == 1 ? 1 : 0) && ok;
    ok = st.WriteString(section, "FtpAddr", ftp.address) && ok;
    ok = st.WriteString(section, "FtpUserID", ftp.user) && ok;
    ok = st.WriteString(section, "FtpPwd", ftp.savePassword == 1 ? prot : std::string()) && ok;
    return ok;
}

// Reads the loaded list, not the settings, and gives "" when there is no site or the stored text
// cannot be opened.
std::string Site_DefinitionPassword(const SERVER_SITE* site) {
    const char* stored = site ? PACKEDSTR::GetStr(site->definition, SITE_T_FTP_PWD) : nullptr;
    std::string open;
    if (!stored || !Site_OpenPassword(stored, &open)) open.clear();
    return open;
}

// An empty section asks for a new slot, whose name is written back, so the buffer must hold
// SITE_SECTION_SIZE bytes even when it comes in empty.
bool Site_WriteDefinition(char* section, const SITE_DEF& def) {
    if (!section) return false;
    pui::Settings& st = Store();
    std::string s = section;
    if (s.empty()) {
        int highest = 0;
        char free[SITE_SECTION_SIZE];
        int slot = Site_NextFreeSlot(free, &highest);
        if (!slot) return false;
        // Searches stop at Highest, so a slot beyond it would not be found without this.
        if (slot > highest) st.WriteInt(kSites, "Highest", slot);
        s = free;
        Out(section, s);
    }
    bool ok = st.WriteString(s, "Name", def.name.substr(0, SITE_NAME_MAX));
    // Location 3 is stored with the program's own revision, whatever def carries.
    ok = st.WriteString(s, "Revision", def.location == 3 ? SITE_PROGRAM_REVISION : def.revision) &&
         ok;
    ok = st.WriteInt(s, "Location", def.location) && ok;
    const std::pair<const char*, const std::string*> texts[] = {
        {"SiteURL", &def.siteUrl},
        {"SvySubURL", &def.svySubUrl},
        {"LibSubURL", &def.libSubUrl},
        {"SvyScriptDir", &def.svyScriptDir},
        {"ProjScriptDir", &def.projScriptDir},
        {"SvyLoadDir", &def.svyLoadDir},
        {"ProjLoadDir", &def.projLoadDir}};
    for (const auto& t : texts)
        ok = st.WriteString(s, t.first, *t.second) && ok;
    return ok;
}

// Clears the values but leaves Highest as it is; the missing Name is what lets Site_NextFreeSlot
// hand the slot out again.
void Site_DeleteDefinition(const char* section) {
    if (!section || !*section) return;
    pui::Settings& st = Store();
    st.DeleteKey(section, "Name");
    for (const char* key : SITE_TEXT_KEYS)
        st.DeleteKey(section, key);
    // A later definition in this slot must not inherit the answers.
    st.DeleteKey(section, "FtpPlainOk");
    st.DeleteKey(section, "HttpPlainOk");
    st.WriteInt(section, "Location", 0);
    st.WriteInt(section, "FtpSavePwd", 0);
    st.WriteInt(section, "FtpPassive", 0);
}

// The words are padded to 13 characters, so the text after them starts equally far from the
// bracket in each list line.
const char* Site_LocationWord(int location) {
    switch (location) {
    case 1:
        return "Local/LAN    ";
    case 2:
        return "Remote FTP   ";
    case 3:
        return "Kestrova     ";
    default:
        return "";
    }
}

std::string Site_ListText(const char* section) {
    pui::Settings& st = Store();
    std::string name = st.GetString(section, "Name");
    if (name.empty()) return std::string();
    int location = st.GetInt(section, "Location", 0);
    std::string rev = st.GetString(section, "Revision");
    int n = Site_RevisionCode(rev.c_str());
    if (!Site_RevisionUsable(n, location)) return name + "   [incompatible]";
    std::string what = rev;
    if (location == 3) {
        std::string user = st.GetString(section, "FtpUserID");
        what = "user=" + (user.empty() ? std::string("???") : user);
    }
    return name + "   [" + Site_LocationWord(location) + " " + what + "]";
}

// Entries carry their slot number because deleted slots leave gaps: with slots 1 and 3 in use, the
// second entry has number 3.
std::vector<SITE_LIST_ENTRY> Site_ListEntries() {
    std::vector<SITE_LIST_ENTRY> v;
    int highest = std::min(Site_Highest(), int(SITE_MAX_SLOTS));
    for (int n = 1; n <= highest; ++n) {
        std::string text = Site_ListText(Section(n).c_str());
        if (!text.empty()) v.push_back({n, text});
    }
    return v;
}

// The hosting values sit once in the section Hosting, shared by the site definitions.
std::string Site_HostingWebHost() {
    return Store().GetString("Hosting", "WebHost");
}

std::string Site_HostingFtpAddr() {
    return Store().GetString("Hosting", "FtpAddr");
}

std::string Site_HostingControlPanel() {
    return Store().GetString("Hosting", "ControlPanel");
}
