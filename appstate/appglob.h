// What the whole program reaches through plain global functions: the one
// utility object, the option block, the program, data, web-image and
// library folders, the instance handles, the main frame, the object tree
// and answer-entry pointers, the start and end of the global state, the
// check for the required fonts, the internal-error box, the one-time edit
// reminders and help by topic number.
#pragma once

#include "platform/ui/ui.h"
#include "util/morvell_util.h"

#include <cstdint>
#include <string>

// Bits of APP_OPTIONS::flags.
enum : uint32_t {
    APP_OPT_OBJ_TREE = 0x0001,      // the object-tree window is shown
    APP_OPT_DOC_TABS = 0x0002,      // document tabs in the main frame
    APP_OPT_HISTORY_OPEN = 0x0020,  // project history page after File Open
    APP_OPT_AUTOSAVE_MASK = 0x0FC0, // autosave reminder minutes (0 off), bits 6-11
    APP_OPT_AUTOSAVE_SHIFT = 6,
    APP_OPT_AUTOSAVE_WARN = 0x1000,
    APP_OPT_UNDO = 0x2000,
    APP_OPT_KEEP_DATA_DIR = 0x4000,
    APP_OPT_KEEP_LIB_DIR = 0x8000,
};

// The program's names: the company and the application the user's settings
// are kept under, the product as its windows and pages name it, and its
// release.
constexpr const char* APP_COMPANY = "Morvell Software";
constexpr const char* APP_NAME = "Zentriq5";
constexpr const char* APP_PRODUCT = "Zentriq";
constexpr const char* APP_VERSION = "5.0A";

constexpr int APP_DIR_LEN = 261; // folder names, with the terminator

struct APP_OPTIONS {
    uint32_t flags;
    uint32_t spellOptions;
    uint16_t spellLex;
    int16_t spellAddToDict;
    char* userDicts[5]; // sized heap strings, "Spelling"/"Dict1".."Dict5"
    int32_t copyReminderShown;
    uint32_t remindersShown; // one bit per edit reminder shown this run
    // Each ends in "/" when set.
    char progDir[APP_DIR_LEN];
    char dataDir[APP_DIR_LEN];
    char webImagesDir[APP_DIR_LEN];
    char libDir[APP_DIR_LEN];
    char libFilesDir[APP_DIR_LEN];
};

struct APP_START {
    P_MORVELL_UTIL util;
    uint16_t clipFormatFull;  // "Zentriq 5.0A Full"
    uint16_t clipFormatLocal; // "Zentriq 5.0A Local"
    int32_t started;
};

// What start-up finds on the machine, replaceable so that tests run
// against folders and fonts of their own. Empty or null fields take the real
// ones.
struct APP_ENV {
    std::string programFile;     // the running program's file
    std::string documentsFolder; // the user's documents folder
    pui::Settings* settings = nullptr;
    // Whether a face is installed in that weight and slant, and how many
    // TrueType families are installed.
    bool (*styleInstalled)(const char* face, bool bold, bool italic) = nullptr;
    int (*trueTypeCount)() = nullptr;
    // Opens an installed help page; false when it could not be shown.
    bool (*openHelpPage)(const std::string& path) = nullptr;
};
void App_SetEnv(const APP_ENV* env); // copied; null puts back the real machine

// The settings store: company APP_COMPANY, application APP_NAME.
pui::Settings& App_GetSettings();

MORVELL_UTIL* App_GetUtil();
APP_OPTIONS* App_GetOptions();
APP_START* App_GetStart();
const char* App_GetProgDir();
const char* App_GetDataDir();
const char* App_GetWebImagesDir();
MV_HINSTANCE App_GetInstance();
MV_HINSTANCE App_GetResInstance();
MV_HINSTANCE App_GetStrInstance();
void App_SetStrInstance(MV_HINSTANCE h);
pui::Wnd* App_GetMainFrame(); // null before the main frame exists
void App_SetMainFrame(pui::Wnd* frame);
void* App_GetObjTreeImages(); // the object tree's 16x16 image list
void App_SetObjTreeImages(void* images);
pui::Wnd* App_GetObjTreeCtrl();
void App_SetObjTreeCtrl(pui::Wnd* tree);
void* App_GetAnsEntry(); // the answer-entry session, null when none
void** App_GetAnsEntryPtr();
bool App_IsAnsEntryOpen();
void App_InvalidateObjTree();
bool App_HasHostingExt();       // "_BramwProj.txt" lies in the program folder
bool App_HasTechSupport();      // "_TechSupp.txt" lies in the program folder
const char* App_GetBuildText(); // "Build:  Mon d, yyyy at hh:mm"

// The error code on top of the stack of the utility object (the program's
// when null); 0 when nothing is pending.
uint16_t Util_PendingErr(const MORVELL_UTIL* util = nullptr);
// The same through an object whose first member is its utility holder.
uint16_t Util_PendingErrVia(const void* object);
// MORVELL_UTIL::ShoCopy through the object's holder; no object ends the program.
void* Util_ShoCopyVia(const void* object, void** block, const void* source);

// The global state's part of the program's start (App_Start of app/appstart.h
// runs it first): the utility object, reporting file progress through
// progress, the clipboard formats, the instance handles and the build text.
// 1, or 0 when the utility object cannot start.
int App_StartState(MV_HINSTANCE instance, MV_HINSTANCE resInstance, FILE_PROGRESS* progress,
                   const char* productName, const char* fullFormatName,
                   const char* localFormatName);
// Frees the options' dictionaries and ends the utility object; App_Exit runs
// it last, once.
void App_ExitState();
void App_SetOptionDefaults();
// 1, or 0 after the missing-fonts message.
int App_LoadStartupSettings(pui::Wnd* mainFrame);
// The data, library and third folders into each non-null buffer (261).
void App_GetUserFolders(char* dataOut, char* libOut, char* thirdOut);
// note, when given, is a paragraph of its own after the codes.
int App_ShowInternalError(const char* programName, const char* note = nullptr);

// Bits 0-3 Times New Roman, 4-7 Arial, 8-11 Courier New; each group regular,
// bold, italic, bold italic.
uint16_t App_FontStyleMask();
int App_ShowMissingFonts(pui::Wnd* window, int trueTypeCount, uint16_t mask);

// 1 to go on, 0 to stop; the question comes once per run.
int Edit_RemindObjCopy(APP_OPTIONS* options, int32_t value, pui::Wnd* window);
// The message box result, or the bit when nothing is shown; 0 without options.
int Edit_Remind(APP_OPTIONS* options, uint32_t bit, pui::Wnd* window, int remember);

// Help by number, from the help folder beside the program ("Help/"): pages
// "Zentriq4/<n>.htm", "Wexform4/<n>.htm" and "MorvellZQ5/_<n>.htm". When the
// page is not installed a box says so and names the topic.
void App_HelpTopic(int n);
// Hands a file or address to the desktop's opener as one argument (no
// shell); false when the opener failed.
bool App_DesktopOpen(const std::string& target);
void App_WebHelpTopic(int n);
void App_HelpPage(int n);
// Help > Zentriq Web Site: the makers' users page (setting "Help"/"WebSite")
// in the desktop's browser, or a message naming it when it could not be shown.
void App_OpenWebSite();
