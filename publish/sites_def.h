// Web site definitions: the user's descriptions of the servers they publish
// to, kept in the settings store and shared by every project.
//
// Section "WX31_Sites": "Highest", the highest definition number ever used
// (1 to 999, never lowered). Sections "WX31_Site_001" to "WX31_Site_999":
// "Name" (empty: a free slot), "Location" (1 local or network folder, 2
// remote FTP server, 3 the hosting service), "Revision", "SiteURL",
// "SvySubURL", "LibSubURL", "SvyScriptDir", "ProjScriptDir", "SvyLoadDir",
// "ProjLoadDir", "FtpAddr", "FtpUserID", "FtpPwd", "FtpPassive",
// "FtpSavePwd", and the answers "FtpPlainOk" and "HttpPlainOk" to the
// questions about unencrypted connections.
//
// "FtpPwd" is only ever written protected (Site_ProtectPassword); a clear
// value of older settings is read as the password and written back
// protected. A definition loaded into a server site keeps it protected.
// Server folders are kept with "/" and a final "/".
#pragma once

#include <string>
#include <vector>

#include "project/sites.h"

namespace pui {
class Wnd;
}

// The server application revision of this program, the name its library
// files carry (the pages include them, Test URLs looks for them). Its
// number is 15, the place of "A2O" among the codes "A2" and a letter, which
// counts as the same revision.
inline constexpr char SITE_PROGRAM_REVISION[] = "V2A";
enum : int {
    SITE_PROGRAM_REVISION_NUMBER = 15,
    SITE_MAX_SLOTS = 999,
    SITE_NAME_MAX = 100,
    SITE_URL_MAX = 80,
    SITE_FOLDER_MAX = 260,
    SITE_SECTION_SIZE = 20,
    SITE_TEXT_COUNT = 11,
};

// Positions of the definition's text list.
enum : int {
    SITE_T_FTP_ADDR = 0,
    SITE_T_FTP_USER = 1,
    SITE_T_FTP_PWD = 2,
    SITE_T_SITE_URL = 3,
    SITE_T_REVISION = 4,
    SITE_T_SVY_SUB_URL = 5,
    SITE_T_LIB_SUB_URL = 6,
    SITE_T_SVY_SCRIPT_DIR = 7,
    SITE_T_PROJ_SCRIPT_DIR = 8,
    SITE_T_SVY_LOAD_DIR = 9,
    SITE_T_PROJ_LOAD_DIR = 10,
};
extern const char* const SITE_TEXT_KEYS[SITE_TEXT_COUNT];

// "WX31_Site_%03d" into out (SITE_SECTION_SIZE bytes).
void Site_SectionName(int n, char* out);
int Site_Highest();

// The first definition 1..Highest named so (without regard to case), its
// section in out; 0 and an empty out when none or the name is empty.
int Site_FindByName(const char* name, char* section);
// The first free slot, else Highest + 1 up to 999, else 0 (out empty).
int Site_NextFreeSlot(char* section, int* highest);

// 1 to 26 for "A2" and a letter (either case), 0 for anything else.
int Site_RevisionCode(const char* code);
// A definition of revision number n and location (1 local or network, 2
// FTP, 3 hosting service) that transfers can use: n at most the program's,
// and at least 1 for the hosting service, 7 (G) for the other locations.
// Lists show any other definition as incompatible.
int Site_RevisionUsable(int number, int location);
// Own servers need exactly the program's revision, the hosting service any
// revision up to it; 0 without a site or an access kind.
int Site_IsCurrentRevision(const SERVER_SITE* site);
inline int WebSite_IsUsable(const SERVER_SITE* site) {
    return Site_IsCurrentRevision(site);
}
// The revision no later than the program's, and at least "A2A" for the
// hosting service or "A2G" for the others.
int Site_IsCompatible(const SERVER_SITE* site);

// Refreshes the site's access kind and definition texts: by section (text
// is the section name) or by the site's name (text, when given, receives the
// section; 20 bytes). 1 when a definition with a location was found.
int Site_LoadDefinition(SERVER_SITE* site, int bySection, char* text);

// 0 usable, 1 empty, 2 no usable http or https address, 3 (page) no file
// named. target holds 81 bytes; the control, when given, gets the result.
int Site_NormaliseUrl(pui::Wnd* edit, char* target, const char* base, int page);
// 0 done, 1 empty. target holds 261 bytes.
int Site_NormaliseFolder(pui::Wnd* edit, const char* text, char* target, int strip);

// The FTP keys of a definition. The password is "" when "FtpSavePwd" is
// not 1; a clear stored value is rewritten protected on reading.
struct SITE_FTP_KEYS {
    std::string address, user, password;
    int passive = 0;
    int savePassword = 0;
};
void Site_ReadFtp(const char* section, SITE_FTP_KEYS* out);
// Writes the five keys; "FtpPwd" protected when saved, else empty. A new
// address drops the earlier answer about plain FTP.
bool Site_WriteFtp(const char* section, const SITE_FTP_KEYS& ftp);
// The password of a loaded definition in the clear ("" when none).
std::string Site_DefinitionPassword(const SERVER_SITE* site);

// A whole definition as the definition dialog writes it.
struct SITE_DEF {
    std::string name;
    int location = 0;
    std::string revision; // ignored for the hosting service (the program's)
    std::string siteUrl, svySubUrl, libSubUrl, svyScriptDir, projScriptDir, svyLoadDir, projLoadDir;
};
// Writes into the section given, or (empty section) into the next free slot,
// whose section is then written into section. false when no slot is left.
bool Site_WriteDefinition(char* section, const SITE_DEF& def);
void Site_DeleteDefinition(const char* section);

// "Local/LAN    ", "Remote FTP   ", "Kestrova     " (13 characters), "" else.
const char* Site_LocationWord(int location);
// The site list: each definition in slot order.
struct SITE_LIST_ENTRY {
    int slot;
    std::string text;
};
std::vector<SITE_LIST_ENTRY> Site_ListEntries();
std::string Site_ListText(const char* section);

// The hosting service's addresses (settings "Hosting": "WebHost",
// "FtpAddr", "ControlPanel"; empty by default).
std::string Site_HostingWebHost();
std::string Site_HostingFtpAddr();
std::string Site_HostingControlPanel();
