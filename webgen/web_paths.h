// The shared state of a web publish and its preparation: the paths and names
// of the current publish (PUBLISH_PATHS), the line buffer in which writers
// format their lines, the publish time stamp and the two upload lists.
//
// Everything here is process-wide: one publish (paged site, older site,
// preview or HTML report) runs at a time, on the GUI thread. Local folders
// are native paths ending with '/'. Every later writer takes the site's
// folders from PUBLISH_PATHS and never spells the sub-folder names again.
#pragma once

#include <cstdint>

#include "project/sites.h"
#include "project/websettings.h"
#include "util/morvell_util.h"

// The sub-folders of a paged site's publish folder.
#define WEB_CONTENT_SUBDIR "Content/"
#define WEB_PROJECT_SUBDIR "Project/"
#define WEB_ARCHIVE_SUBDIR "Project/DataArchive/"
#define WEB_BACKUP_SUBDIR "Project/Backup/"

// Texts that stand in place of the server-dependent texts for a site of the
// hosting service, which replaces them.
#define WEB_KV_ADMINPWD "_KV_ADMINPWD_"
#define WEB_KV_CONTURL "_KV_CONTURL_"
#define WEB_KV_CONTDIR "_KV_CONTDIR_"
#define WEB_KV_PROJDIR "_KV_PROJDIR_"

enum : int {
    WEB_PATH_MAX = 260,
    WEB_PUBLISH_FOLDER_MAX = 246,
    WEB_BASE_NAME_MAX = 30,
    WEB_CONTENT_URL_MAX = 80,
    WEB_ADMIN_PWD_MAX = 25,
    WEB_LINEBUF_SIZE = 200000,
    WEB_UPLOAD_NAME_MAX = 260,
    WEB_MSG_SIZE = 256, // a message buffer of this size holds every message here
};

// Bit 31 of the web-survey settings' flag word: the static form of the
// browser preview (pages without server calls or random order).
constexpr uint32_t WEB_A_STATIC_FORM = 1u << 31;

struct PUBLISH_PATHS {
    int sameFolder;                       // the two script folders are one (never for hosting)
    char publishFolder[WEB_PATH_MAX + 1]; // local folder receiving the site
    char contentFolder[WEB_PATH_MAX + 1]; // publish folder + "Content/"
    char projectFolder[WEB_PATH_MAX + 1]; // publish folder + "Project/"
    char previewFolder[WEB_PATH_MAX + 1]; // folder of a preview publish (set by its dialog)
    char baseName[WEB_BASE_NAME_MAX + 1]; // file base name of the survey
    char contentUrl[WEB_CONTENT_URL_MAX + 1];
    char libraryUrl[WEB_PATH_MAX + 1];          // virtual sub-URL of the server's script library
    char contentScriptFolder[WEB_PATH_MAX + 1]; // content folder as the server scripts see it
    char projectScriptFolder[WEB_PATH_MAX + 1]; // project data folder as the server scripts see it
    // The control-panel administrative password, clear, for this publish
    // only: it is never logged and is wiped when the block is cleared.
    char adminPassword[WEB_ADMIN_PWD_MAX + 1];
    char archiveFolder[WEB_PATH_MAX + 24]; // publish folder + "Project/DataArchive/"
    char backupFolder[WEB_PATH_MAX + 24];  // publish folder + "Project/Backup/"
};

// The block of the process.
PUBLISH_PATHS* Web_Paths();
// Clears the block (the password wiped).
void Web_ClearPublishPaths();

// Fills the block for a server site of the settings and writes the first
// problem into msg (msgSize bytes; empty when the paths are usable). The
// site is the given record (the settings' site as refreshed by the caller),
// or without one the settings' current site (the site number in bits 9-12 of
// the publish word). Nothing happens while an error is pending; 0xD003
// without settings, 0xD001 without a message buffer, 0xD011 when the
// settings have no sites or the site number is not 1 to 8 (source 0xD17E).
// Steps, the first failing one writing its message and ending the
// preparation (the fields filled so far stay):
//  publish folder (project text 0): "Publish to directory is over %d
//    characters" (246), "Publish to directory is missing" (also for a folder
//    that is not an absolute path); a stored folder with backslashes is
//    converted; content, project, archive and backup folders follow from it;
//  base name (project text 1): by the site dialog's rule
//    (Web_CheckBaseName) with its messages;
//  hosting service (access kind 6): the four placeholders; done;
//  administrative password (project text 6, taken from the site's protected
//    form): "Control Panel Administrative password is over 25 characters",
//    "Control Panel administrative password is missing";
//  sub-paths (project texts 2 and 3, Web_CheckSubPath): "Survey Content
//    Sub-path ..." and "Project Data Sub-path ...";
//  content URL = server texts 3 and 5 and project text 2 joined, at most 80
//    ("Combined URL for survey contents is over %d characters"), every
//    backslash a slash;
//  library URL = server text 6 ("Library virtual sub-URL is over %d
//    characters", 260);
//  content script folder = server text 7 + project text 2 ("Combined folder
//    path for survey content is over %d characters", 260); project script
//    folder = server text 8 + project text 3 ("Combined folder path for
//    project data is over %d characters", 260);
//  same folder: the two script folders equal without regard to case.
void Web_PreparePublishPaths(WEB_SETTINGS* w, const SERVER_SITE* site, char* msg, int msgSize);

// Whether a name that becomes the name of an output file stays a plain file
// name: not empty, and without a path separator, "..", ":" or a control
// character. When it does not, msg (msgSize bytes; may be null) receives
// "<field> is missing" or "<field> may not hold a folder separator, \"..\",
// \":\" or a control character" and the result is 0; else 1.
int Web_CheckFileName(const char* name, const char* field, char* msg, int msgSize);

// The rule of the site dialog for the survey's file base name (project text
// 1), which the publish applies as well to a name read from a project file:
// not empty, at most 30 characters, not ending in "_TEST", "_WIP" or
// "_PARTIALS" (with or without a final "_", in any case), only letters,
// digits, '-' and '_', and with the local folder (may be null) short enough
// for the site's longest file name. 1 when it passes, else 0 with the
// dialog's message in msg (msgSize bytes; may be null).
int Web_CheckBaseName(const char* name, const char* folder, char* msg, int msgSize);
// The rule of the report login dialog for a login's html file name, which
// names its pages: not empty, at most 50 characters, only letters, digits,
// '-' and '_'. 1 when it passes, else 0 with the dialog's message.
int Web_CheckHtmlFileName(const char* name, char* msg, int msgSize);
// A sub-path of the site's folders on the server (project texts 2 and 3)
// as it may stand in the survey's addresses and the server's folders: no
// ".." folder, no folder separator at its start and no control character.
// 1 when it passes, else 0 with "<field> may not start with a folder
// separator or hold a \"..\" folder or a control character" in msg.
int Web_CheckSubPath(const char* path, const char* field, char* msg, int msgSize);

// The line buffer: WEB_LINEBUF_SIZE bytes allocated at the start of a publish
// and freed at its end; null between publishes. Writers format one or more
// lines into it before writing them; it is never used across calls.
extern char* Web_LineBuf;
// 0, or the error left on the stack (source 0x52BD).
int Web_AllocLineBuf(MORVELL_UTIL* u);
void Web_FreeLineBuf();

// The publish time stamp: the publish's UTC time as "%04d%02d%02d%02d%02d%02d"
// (year first, seconds in steps of two), set by the publish driver before
// anything is written; kept until the next publish.
extern char Web_PublishStamp[15];
void Web_SetPublishStamp(const MV_FILETIME* utc);

// Upload lists: each name followed by a bar and the first also preceded by
// one ("|a|b|"), held in heap texts (null when empty). The content list
// names the files written into the content folder, the project list those
// written into the project folder. On success of a publish both go to the
// server site (Web_HandUploadsToSite); on failure they are dropped.
extern char* Web_ContentUploads;
extern char* Web_ProjectUploads;
// Adds first + second to the list unless that name already stands between
// two bars (compared without regard to case). 1 when added; 0 when already
// there, when there is nothing to add (no list holder, both parts empty) or
// the name is over 260 characters.
int Web_AddUploadName(char** list, const char* first, const char* second);
// The site takes over both lists (its old ones are freed); the globals are
// left empty.
void Web_HandUploadsToSite(SERVER_SITE* site);
void Web_DropUploads();
