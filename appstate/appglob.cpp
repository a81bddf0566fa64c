/*
 * Holds the state that the whole program shares: the utility object, options, start record, module
 * handles, main windows and build text. It sits in variables private to this unit, and other code
 * reaches it through small accessor functions. App_SetOptionDefaults clears the whole option
 * record, so it has to come before App_LoadStartupSettings, which works out the folders, checks
 * the fonts and reads the saved preferences into it. App_StartState sets up the utility object
 * that error checks and string copies rely on, and App_ExitState takes it down last. Settings,
 * program path and font checks go through the environment record first, so whatever App_SetEnv
 * supplies replaces the platform's own answer. The rest shows message boxes for internal errors,
 * one-time reminders and help pages.
 */
#include "appstate/appglob.h"

#include "appstate/dlg_helpers.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/runstate.h"
#include "platform/base/timeutil.h"
#include "platform/paint/fonts.h"
#include "util/vc_internal.h"
#include "util/wins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// The child process started in App_DesktopOpen inherits this environment.
extern char** environ;

namespace {

// Source code under which App_LoadStartupSettings reports errors.
enum : uint16_t { kSrcStartup = 0x7000 };

// Also the fallback wherever a caller passes, or an object holds, a null utility pointer.
MORVELL_UTIL g_util;
APP_OPTIONS g_options;
APP_START g_start;
// Overrides for the platform: an empty string or null member means the real source is used.
APP_ENV g_env;
MV_HINSTANCE g_instance = nullptr;
MV_HINSTANCE g_resInstance = nullptr;
MV_HINSTANCE g_strInstance = nullptr;
pui::Wnd* g_mainFrame = nullptr;
void* g_treeImages = nullptr;
pui::Wnd* g_treeCtrl = nullptr;
// Non-null counts as open; App_GetAnsEntryPtr hands out its address, so it can change without a
// setter.
void* g_ansEntry = nullptr;
bool g_hostingExt = false;
bool g_techSupport = false;
// Stays empty when the program file's time cannot be read.
char g_buildText[64] = "";

// The target must have room for APP_DIR_LEN bytes; a longer path is cut to fit and still ends in a
// null.
void CopyDir(char* dst, const std::string& src) {
    std::snprintf(dst, APP_DIR_LEN, "%s", src.c_str());
}

// The override path wins, so the folders, build text and marker files all follow it.
std::string ProgramFile() {
    return g_env.programFile.empty() ? pbase::ProgramPath() : g_env.programFile;
}

// The folder above the program folder, with its trailing "/"; the program
// folder itself when it has no parent part.
std::string BaseFolder() {
    std::string p = g_options.progDir;
    // Without the trailing "/", the last separator found is the one before the program folder's
    // own name: "/opt/zq/bin/" becomes "/opt/zq/bin" and yields "/opt/zq/".
    if (!p.empty() && p.back() == '/') p.pop_back();
    size_t cut = p.find_last_of('/');
    if (cut == std::string::npos) return g_options.progDir;
    return p.substr(0, cut + 1);
}

// Default for the styleInstalled override; it has the same signature, so App_FontStyleMask can
// pick either one as a plain function pointer.
bool RealStyleInstalled(const char* face, bool bold, bool italic) {
    return ppaint::FaceStyleInstalled(face, bold, italic);
}

int RealTrueTypeCount() {
    return int(ppaint::EnumTrueTypeFaces().size());
}

bool RealOpenHelpPage(const std::string& path) {
    return App_DesktopOpen(path);
}

int SettingInt(const char* section, const char* key, int def) {
    return App_GetSettings().GetInt(section, key, def);
}

// Changes just the bits in mask, so preferences can be applied one after another without
// disturbing each other.
void SetFlagBits(uint32_t mask, bool on) {
    g_options.flags = on ? (g_options.flags | mask) : (g_options.flags & ~mask);
}

// The text is cleared first, so every early return leaves an empty string that can still be
// appended to a message.
void MakeBuildText() {
    g_buildText[0] = 0;
    uint64_t ft = 0;
    pbase::LocalTime lt;
    if (!pbase::GetWriteTime(ProgramFile(), ft) || !pbase::FileTimeToLocal(ft, lt)) return;
    // The month is used as an index into MonthAbbrev, so a value outside 1 to 12 must stop here.
    if (lt.month < 1 || lt.month > 12) return;
    std::snprintf(g_buildText, sizeof g_buildText, "Build:  %s %d, %d at %02d:%02d",
                  MonthAbbrev[lt.month], lt.day, lt.year, lt.hour, lt.minute);
}

} // namespace

// The record is copied; null puts back the empty one and with it the platform's own behaviour.
void App_SetEnv(const APP_ENV* env) {
    g_env = env ? *env : APP_ENV{};
}

// The override is looked up on each call, so it takes effect even after the program's own settings
// object exists. That object is made on first need and kept until the process ends.
pui::Settings& App_GetSettings() {
    if (g_env.settings) return *g_env.settings;
    static std::unique_ptr<pui::Settings> own;
    if (!own) own = std::make_unique<pui::Settings>(APP_COMPANY, APP_NAME);
    return *own;
}

MORVELL_UTIL* App_GetUtil() {
    return &g_util;
}
APP_OPTIONS* App_GetOptions() {
    return &g_options;
}
APP_START* App_GetStart() {
    return &g_start;
}
const char* App_GetProgDir() {
    return g_options.progDir;
}
const char* App_GetDataDir() {
    return g_options.dataDir;
}
const char* App_GetWebImagesDir() {
    return g_options.webImagesDir;
}
MV_HINSTANCE App_GetInstance() {
    return g_instance;
}
MV_HINSTANCE App_GetResInstance() {
    return g_resInstance;
}
MV_HINSTANCE App_GetStrInstance() {
    return g_strInstance;
}
void App_SetStrInstance(MV_HINSTANCE h) {
    g_strInstance = h;
}
pui::Wnd* App_GetMainFrame() {
    return g_mainFrame;
}
void App_SetMainFrame(pui::Wnd* frame) {
    g_mainFrame = frame;
}
void* App_GetObjTreeImages() {
    return g_treeImages;
}
void App_SetObjTreeImages(void* images) {
    g_treeImages = images;
}
pui::Wnd* App_GetObjTreeCtrl() {
    return g_treeCtrl;
}
void App_SetObjTreeCtrl(pui::Wnd* tree) {
    g_treeCtrl = tree;
}
void* App_GetAnsEntry() {
    return g_ansEntry;
}
// Gives the address of the shared slot, so a write through it changes what App_GetAnsEntry and
// App_IsAnsEntryOpen report.
void** App_GetAnsEntryPtr() {
    return &g_ansEntry;
}
bool App_IsAnsEntryOpen() {
    return g_ansEntry != nullptr;
}
void App_InvalidateObjTree() {
    if (g_treeCtrl) g_treeCtrl->Invalidate();
}
bool App_HasHostingExt() {
    return g_hostingExt;
}
bool App_HasTechSupport() {
    return g_techSupport;
}
const char* App_GetBuildText() {
    return g_buildText;
}

uint16_t Util_PendingErr(const MORVELL_UTIL* util) {
    return vc::Pending(util ? util : &g_util);
}

// Reads the first bytes of the object as a utility pointer, so the object must begin with one. A
// null object, or a null pointer in it, falls through to the shared utility object. The memcpy
// avoids assuming the object's type or alignment.
uint16_t Util_PendingErrVia(const void* object) {
    const MORVELL_UTIL* u = nullptr;
    if (object) std::memcpy(&u, object, sizeof u);
    return Util_PendingErr(u);
}

// Unlike Util_PendingErrVia, a null object is fatal here, and the copy below relies on FatalExit
// not returning. A null pointer inside the object still falls back to the shared utility object.
void* Util_ShoCopyVia(const void* object, void** block, const void* source) {
    if (!object) MORVELL_UTIL::FatalExit();
    MORVELL_UTIL* u = nullptr;
    std::memcpy(&u, object, sizeof u);
    return (u ? u : &g_util)->ShoCopy(block, source);
}

// Returns 1 on success. If the utility object fails to initialise it returns 0, with the start
// record zeroed and the module handles unchanged.
int App_StartState(MV_HINSTANCE instance, MV_HINSTANCE resInstance, FILE_PROGRESS* progress,
                   const char* productName, const char* fullFormatName,
                   const char* localFormatName) {
    // This must come before Initialize below, because clearing the record later would wipe the
    // link to the utility object.
    std::memset(&g_start, 0, sizeof g_start);
    // A run in the same process as an earlier one begins as the first did.
    pbase::RunState_Forget();
    if (g_util.InitInstance(instance, resInstance, progress, productName) != 1) return 0;
    g_start.util.Initialize(&g_util);
    std::srand(unsigned(std::time(nullptr)));
    g_start.clipFormatFull = uint16_t(pui::RegisterClipboardFormat(fullFormatName));
    g_start.clipFormatLocal = uint16_t(pui::RegisterClipboardFormat(localFormatName));
    g_start.started = 1;
    g_instance = instance;
    g_resInstance = resInstance;
    // Strings come from the resource module until App_SetStrInstance names another.
    g_strInstance = resInstance;
    MakeBuildText();
    const std::string prog = ProgramFile();
    // Keeps the trailing "/". With no "/" in the path, npos + 1 wraps to 0 and the folder is
    // empty, so the names below are relative to the current directory.
    const std::string folder = prog.substr(0, prog.find_last_of('/') + 1);
    // Removes temporary files left in the program folder by an earlier run.
    for (const char* stale : {"RF.tmp", "RS.tmp"})
        if (pbase::FileExists(folder + stale)) pbase::DeleteFile(folder + stale);
    return 1;
}

// The dictionary names were allocated through the utility object, so they are freed before it is
// shut down.
void App_ExitState() {
    for (char*& d : g_options.userDicts)
        if (d) g_util.ShoFree(&d);
    g_util.ExitInstance();
}

// Clears the folders and dictionary pointers too, so calling it after App_LoadStartupSettings
// would drop what that loaded.
void App_SetOptionDefaults() {
    std::memset(&g_options, 0, sizeof g_options);
    g_options.spellOptions = 0x80000000u;
    g_options.spellLex = 0x8000;
    g_options.spellAddToDict = 0;
    g_options.flags = 0x302F;
}

// Builds one bit per face and style, at face * 4 + style, where style bit 0 is bold and bit 1 is
// italic. Arial bold italic is face 1, style 3, hence bit 7; a full set gives 0xFFF.
uint16_t App_FontStyleMask() {
    auto installed = g_env.styleInstalled ? g_env.styleInstalled : RealStyleInstalled;
    static const char* const kFaces[] = {"Times New Roman", "Arial", "Courier New"};
    uint16_t mask = 0;
    for (int f = 0; f < 3; ++f)
        for (int style = 0; style < 4; ++style)
            if (installed(kFaces[f], style & 1, style & 2)) mask |= uint16_t(1u << (f * 4 + style));
    return mask;
}

// The mask has the layout of App_FontStyleMask, and its clear bits are the missing styles. With no
// TrueType fonts at all, a general text replaces the list.
int App_ShowMissingFonts(pui::Wnd* window, int trueTypeCount, uint16_t mask) {
    std::string text = pui::LoadString(23615);
    if (trueTypeCount == 0) {
        text += pui::LoadString(23616);
    } else {
        bool first = true;
        for (int bit = 0; bit < 12; ++bit) {
            if (mask & (1u << bit)) continue;
            if (!first) text += ", ";
            // The twelve style names lie in bit order from 23617 to 23628, so a clear bit 7 loads
            // string 23624. Their order must match the mask.
            text += pui::LoadString(23617 + bit);
            first = false;
        }
        text += pui::LoadString(23629);
    }
    text += pui::LoadString(23630);
    if (text.size() > 500) text.resize(500);
    // Start-up checks the fonts before the main frame exists, and the
    // program's box refuses to show without an owner: the desktop's box
    // then tells the user why the program does not start.
    if (!window) return pui::MessageBox(nullptr, text, "Fonts", pui::kMbOk | pui::kMbIconWarning);
    return Dlg_MsgBox(window, 0, "%s", "Fonts", 0x30, text.c_str());
}

// Each output may be null and is then skipped, which lets a caller fetch one folder at a time. The
// program folder must already be set in the options, since the base folder is derived from it.
void App_GetUserFolders(char* dataOut, char* libOut, char* thirdOut) {
    const std::string base = BaseFolder();
    if (dataOut) {
        std::string data = App_GetSettings().GetString("Files", "DataPath4");
        if (data.size() > 260) data.resize(260);
        // No saved path means a first run: a project folder is set up under the user's documents
        // and filled with samples.
        if (data.empty()) {
            std::string docs =
                g_env.documentsFolder.empty() ? pbase::DocumentsFolder() : g_env.documentsFolder;
            if (!docs.empty()) {
                if (docs.back() != '/') docs += '/';
                data = docs + "Zentriq Projects/";
                // A result of 1 drops the new path and leads to the fallback below; any other
                // result accepts the folder.
                if (g_util.MakeNewDir(data.c_str()) != 1) {
                    // Saved so that the next run finds the path and skips this set-up.
                    App_GetSettings().WriteString("Files", "DataPath4", data);
                    const std::string samples = data + "Samples/";
                    // Samples are copied for a result of 0 alone, so any other result leaves the
                    // samples folder as it is.
                    if (g_util.MakeNewDir(samples.c_str()) == 0) {
                        const std::string from = base + "Zentriq Samples/";
                        std::vector<pbase::DirEntry> files;
                        if (pbase::ListDir(from, "*", files))
                            for (const pbase::DirEntry& e : files) {
                                // Subfolders are not copied, just the files directly in the
                                // samples folder.
                                if (e.isDir) continue;
                                if (pbase::CopyFile(from + e.name, samples + e.name, true))
                                    pbase::SetReadOnly(samples + e.name, true);
                            }
                    }
                } else {
                    data.clear();
                }
            }
        }
        if (!data.empty() && data.back() != '/') data += '/';
        // Catches a saved folder that has since gone as well as a failed set-up. The choice falls
        // to "My Surveys/" beside the program folder, then to the base folder itself; the saved
        // setting is not changed.
        if (data.empty() || !pbase::DirExists(data)) {
            data = base + "My Surveys/";
            if (!pbase::DirExists(data)) data = base;
        }
        CopyDir(dataOut, data);
    }
    if (libOut) {
        const std::string lib = base + "Libraries/";
        // A missing library folder gives an empty string rather than a path that does not exist.
        CopyDir(libOut, pbase::DirExists(lib) ? lib : std::string());
    }
    if (thirdOut) thirdOut[0] = 0;
}

// Returns 0 just when a required font style is missing. Errors do not change the result: it is 1
// even when one was already pending on entry and loading was skipped.
int App_LoadStartupSettings(pui::Wnd* mainFrame) {
    if (uint16_t e = Util_PendingErr()) {
        g_util._ErrStat_report(kSrcStartup, e);
        return 1;
    }
    const std::string prog = ProgramFile();
    // Must come first: the marker files, the web images folder and App_GetUserFolders all build on
    // this path.
    CopyDir(g_options.progDir, prog.substr(0, prog.find_last_of('/') + 1));
    {
        // The parent of the program folder; none with fewer than two "/".
        std::string p = g_options.progDir;
        g_options.webImagesDir[0] = 0;
        // For "/opt/zq/" the count is 3, the shortened path is "/opt/zq", and the result is
        // "/opt/Web Images/".
        if (std::count(p.begin(), p.end(), '/') >= 2) {
            p.pop_back();
            CopyDir(g_options.webImagesDir, p.substr(0, p.find_last_of('/')) + "/Web Images/");
        }
    }
    // The mere presence of these marker files switches the features on; their content is not read.
    g_hostingExt = pbase::FileExists(std::string(g_options.progDir) + "_BramwProj.txt");
    g_techSupport = pbase::FileExists(std::string(g_options.progDir) + "_TechSupp.txt");

    const uint16_t mask = App_FontStyleMask();
    const int trueType = (g_env.trueTypeCount ? g_env.trueTypeCount : RealTrueTypeCount)();
    if (Util_PendingErr()) return 1;
    int result = 1;
    // Together the two tests require all twelve styles. Without Courier New italic, bit 10, the
    // mask is 0xBFF and the second test fails.
    if ((mask & 0xFF) != 0xFF || (mask & 0xF00) != 0xF00) {
        App_ShowMissingFonts(mainFrame ? mainFrame : g_mainFrame, trueType, mask);
        result = 0;
    } else {
        // Three separate calls, so that an error raised by one keeps the next from running.
        App_GetUserFolders(g_options.dataDir, nullptr, nullptr);
        if (!Util_PendingErr()) App_GetUserFolders(nullptr, g_options.libDir, nullptr);
        if (!Util_PendingErr()) App_GetUserFolders(nullptr, nullptr, g_options.libFilesDir);
        // Resets the low 16 bits to a fixed start and keeps the upper half; the saved preferences
        // then set or clear their own bits on top.
        g_options.flags = (g_options.flags & 0xFFFF0000u) | 0x200B;
        // The preferences the preferences dialog saved, read back so that
        // they last from one run to the next.
        const int minutes = SettingInt("Files", "AutosaveMin", 0);
        // The minutes share the flag word and get six bits, so 0 to 63 can be held; a saved 70
        // would come back as 6.
        g_options.flags = (g_options.flags & ~uint32_t(APP_OPT_AUTOSAVE_MASK)) |
                          ((uint32_t(minutes) & 63u) << APP_OPT_AUTOSAVE_SHIFT);
        SetFlagBits(APP_OPT_AUTOSAVE_WARN, SettingInt("Files", "AutosaveWarn", 0) != 0);
        SetFlagBits(APP_OPT_UNDO, SettingInt("Edits", "EnableUndo", 1) != 0);
        SetFlagBits(APP_OPT_KEEP_DATA_DIR, SettingInt("Files", "DataPathNoChg", 0) != 0);
        SetFlagBits(APP_OPT_KEEP_LIB_DIR, SettingInt("Files", "LibPathNoChg", 0) != 0);

        // The settings store signed integers, so the default goes in as int and is cast back; the
        // bit pattern is the same.
        g_options.spellOptions = uint32_t(SettingInt("Spelling", "Options", int(0x80000000u)));
        g_options.spellLex = uint16_t(SettingInt("Spelling", "Lex", 0x8000));
        g_options.spellAddToDict = int16_t(SettingInt("Spelling", "AddToDict", 0));
        // Keys Dict1 to Dict5 fill slots 0 to 4. An empty setting leaves its slot alone, and
        // App_ExitState frees the filled ones.
        for (int i = 0; i < 5; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "Dict%d", i + 1);
            const std::string dict = App_GetSettings().GetString("Spelling", key);
            if (!dict.empty()) g_util.ShoStrCpy(&g_options.userDicts[i], dict.c_str());
        }
    }
    // Reports an error raised during the font message or the loading above.
    if (uint16_t e = Util_PendingErr()) g_util._ErrStat_report(kSrcStartup, e);
    return result;
}

// Lists up to 13 entries of the error stack, then the build text, an optional note and the support
// contact. Both arguments may be null.
int App_ShowInternalError(const char* programName, const char* note) {
    std::string text = programName ? programName : "";
    text += " encountered an internal error from which it could not recover.\r\nThe following "
            "codes may be useful for Technical Support to diagnose the problem:\r\n";
    const int n = g_util.ErrStat_HowMany();
    char item[48];
    for (int i = 0; i < n && i < 13; ++i) {
        // Depths run from -(n - 1) up to 0: with three entries they are -2, -1 and 0.
        const int depth = -(n - 1) + i;
        const unsigned src = g_util.ErrStat_GetSrc(depth);
        // Entry 0 stands on its own line with its error code, whose top bit is masked off. Entries
        // 1 to 6 fill the second line and 7 to 12 the third.
        if (i == 0)
            std::snprintf(item, sizeof item, "\r\n      0x%04X-0x%04X", src,
                          unsigned(g_util.ErrStat_GetErr(depth) & 0x7FFF));
        else if (i == 1)
            std::snprintf(item, sizeof item, "\r\n      0x%04X", src);
        else if (i == 7)
            std::snprintf(item, sizeof item, ",\r\n      0x%04X", src);
        else
            std::snprintf(item, sizeof item, ", 0x%04X", src);
        text += item;
    }
    if (n > 13) text += ", ...";
    text += "\r\n      ";
    text += g_buildText;
    if (note && *note) {
        text += "\r\n\r\n";
        text += note;
    }
    text += "\r\n\r\nUse Alt-Print Screen to copy this message and paste it into Word to record "
            "it for Support.\r\n";
    // The Contact setting can replace this default wording.
    text += App_GetSettings().GetString(
        "Support", "Contact",
        "Please e-mail or phone Morvell Software support and describe what you were working "
        "on when the error happened.");
    return pui::MessageBox(nullptr, text, "Internal Error", pui::kMbOk | pui::kMbIconStop);
}

// Returns 1 to go on with the copy and 0 when the user cancels. Null options, or a reminder
// already shown, count as consent.
int Edit_RemindObjCopy(APP_OPTIONS* options, int32_t value, pui::Wnd* window) {
    if (!options || options->copyReminderShown) return 1;
    // Marked before the box appears, so even a cancelled copy uses up the reminder. The value must
    // not be 0, or the box would return each time.
    options->copyReminderShown = value;
    const int r = pui::MessageBox(
        window,
        "Objects like scales, text styles, form selects and rescales are re-usable and "
        "modifiable.  You only need a copy if you need a new one with some edits.\r\n\r\nOk to "
        "copy?",
        "Copy", pui::kMbOkCancel | pui::kMbIconWarning);
    return r == pui::kIdOk ? 1 : 0;
}

namespace {

// One reminder; bit is both its key in the table and its mark in remindersShown.
struct REMINDER {
    uint32_t bit;
    const char* caption;
    const char* text;
};

// Each bit must be a distinct power of two, because it is remembered in a shared mask. Bit 8 has
// no entry, so Edit_Remind shows nothing for it.
constexpr REMINDER kReminders[] = {
    {1, "Edit Reminder", "Unable to edit this because Questionnaires are locked"},
    {2, "Edit Reminder", "Unable to edit this because Reports are locked"},
    {4, "Edit Reminder",
     "Cannot Cut or Delete an object like a scale or form select which is being used (colored "
     "squares).  Use Drag-Drop to rearrange them."},
    {16, "Edit Reminder", "Cannot edit, cut or delete certain built-in scales."},
    {32, "Edit Reminder",
     "Cannot insert, paste or drop into the first built-in scales or text styles."},
    {64, "Import",
     "Reminders:\r\n\r\nPlease back up this survey project file before importing, and use the "
     "Test buttons freely before doing the imports.\r\n\r\nUse a keyed import on Password "
     "files.  For Wexform, import each batch in page order.  Passwords are on the welcome page 1 "
     "only; use the default form ID key for later pages.\r\n\r\nSee Help for more info."},
    {128, "Edit Reminder",
     "Web questionnaires do not have page objects.  HTML requires that all graphics be in-line."},
    {256, "Edit Reminder",
     "Cannot cut or delete the automatic reports or edit their figures directly.  If you wish to "
     "customize the contents beyond what the Document Properties allows, please make a copy of "
     "the whole document to start from."},
    {512, "Edit Reminder",
     "Cannot edit or delete an automatic Group maintained for the executive summary report.  If "
     "you want to customize one for your reports, make a copy of it."},
    {1024, "Edit Reminder",
     "This is the only questionnaire for this project and cannot be deleted."},
    {2048, "Edit Reminder",
     "This is the Master questionnaire which cannot be deleted.  Please make another "
     "questionnaire the Master first in order to delete this one.  You will find this in the "
     "Tools, Options dialog."},
    {4096, "Edit Reminder",
     "Cannot drag width of data table figures.\r\n\r\nThis message will not be repeated; the "
     "option will just be disabled."},
    {8192, "Edit Reminder",
     "Cannot place a question or grid onto a web page you have designated as a questionless "
     "done-thanks page."},
};

// Opens help page path of the help folder beside the program, or says that
// help is not installed, naming the topic.
void OpenHelp(const std::string& page, const char* failText, int n) {
    // Depends on the program folder in the options, which App_LoadStartupSettings sets.
    const std::string path = std::string(g_options.progDir) + "Help/" + page;
    auto open = g_env.openHelpPage ? g_env.openHelpPage : RealOpenHelpPage;
    // The file is checked first, so the opener is never started for a missing page; a missing page
    // and a failed opener end in the same message.
    if (pbase::FileExists(path) && open(path)) return;
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s\r\n\r\nHelp is not installed with this program (topic %d).", failText, n);
    pui::MessageBox(g_mainFrame, text, "Help", pui::kMbOk);
}

} // namespace

// Returns 0 for null options, the bit itself when no box is shown, and otherwise the box's answer.
// With remember at 0 the reminder appears again next time.
int Edit_Remind(APP_OPTIONS* options, uint32_t bit, pui::Wnd* window, int remember) {
    if (!options) return 0;
    if (options->remindersShown & bit) return int(bit);
    for (const REMINDER& r : kReminders) {
        // Exact comparison: a combination of several bits matches no entry and shows no box.
        if (r.bit != bit) continue;
        if (remember) options->remindersShown |= bit;
        return pui::MessageBox(window, r.text, r.caption, pui::kMbOk);
    }
    return int(bit);
}

void App_HelpTopic(int n) {
    OpenHelp("Zentriq4/" + std::to_string(n) + ".htm",
             "Help on this Zentriq topic is not available.", n);
}

void App_WebHelpTopic(int n) {
    OpenHelp("Wexform4/" + std::to_string(n) + ".htm",
             "Help on this Wexform topic is not available.", n);
}

// These page names carry an underscore: topic 12 is "Help/MorvellZQ5/_12.htm" under the program
// folder.
void App_HelpPage(int n) {
    OpenHelp("MorvellZQ5/_" + std::to_string(n) + ".htm",
             "Help on this Zentriq 5 topic is not available.", n);
}

// The path is one argument, never a command line.
void App_OpenWebSite() {
    const std::string url =
        App_GetSettings().GetString("Help", "WebSite", "https://www.morvell.com/zentriq/users/");
    // The opener of help pages opens any address in the desktop's browser.
    auto open = g_env.openHelpPage ? g_env.openHelpPage : RealOpenHelpPage;
    // An empty address skips the opener and goes straight to the message.
    if (!url.empty() && open(url)) return;
    pui::MessageBox(g_mainFrame, "The web site " + url + " could not be opened in a browser.",
                    "Zentriq Web Site", pui::kMbOk | pui::kMbIconWarning);
}

// Opens a file or address with the desktop's default program, and returns true just when xdg-open
// could be started and ended with code 0.
bool App_DesktopOpen(const std::string& target) {
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    pid_t pid;
    // The program is found through PATH and started without a shell, so spaces or quotes in the
    // target need no escaping.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    // Blocks until xdg-open exits, which gives its exit code and also clears the finished child
    // from the process table.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
