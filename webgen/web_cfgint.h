// Helpers shared by the writers of the survey configuration file and of the
// publish log (web_config*.cpp, web_publog.cpp); not for callers outside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/websettings.h"
#include "tiles/tile_list.h"
#include "util/arrays.h"
#include "webgen/web_escape.h"

struct SCALE_RCD;

namespace webcfg {

// The login method of a login record (bits 11-14 of its flag word).
inline int Method(const LOGIN_REC* l) {
    return l ? int((l->flags >> 11) & 15) : 0;
}
// The method's name in the configuration file ("RID_NONE" ...) and its
// description in the publish log; "" outside 1 to 8 (and for 8 in the log).
const char* MethodName(int m);
const char* MethodText(int m);

// Notice text n of the settings, button caption n and login text n; "" when
// there is none.
const char* Notice(const WEB_SETTINGS* w, int n);
const char* Caption(const WEB_SETTINGS* w, int n);
const char* LoginText(const LOGIN_REC* l, int n);

// A value of the configuration file taken from the project, and one that
// stands inside double quotes (web_escape.h).
inline std::string Value(const char* text) {
    return Web_CfgValue(text);
}
inline std::string Quoted(const char* text) {
    return Web_CfgQuoted(text);
}
inline std::string Quoted(const std::string& text) {
    return Web_CfgQuoted(text);
}

// The ranking rule of a forced-rank scale: its number of ranks, then
// ",ALL_LEVELS" when all levels are required, ",NO_SKIPS" unless skipped
// ranks are allowed and ",NO_TIES" unless ties are allowed.
std::string RankText(const SCALE_RCD* sc);

// Whether the site is one of the hosting service.
bool IsHosted(const SERVER_SITE* site);

// The form-field name of question q (its bare plain-form input name); ""
// for no question.
std::string InputName(WEB_SETTINGS* w, int q);

// The name and extension of a file named by a stored path.
std::string FileNameOf(const char* stored);

// Copies the file named by the stored path into the project folder under
// its own name, unless it lies there already (the folders compared after
// normalising, without regard to case) or its name is already in the
// project upload list; the name is added to the list. A failed copy puts
// what (the step's name) into the error-name buffer and gives the copy's
// result (15 no source file, 1 a failed copy, 3 a path too long). A file
// that Web_UserFileOk refuses, or with pinFile set one that is not a PIN
// file, is not copied: 3, its path in the error-name buffer and the reason
// among the publish's file notes.
int CopyToProject(MORVELL_UTIL* u, const char* stored, char** projectList, char* errName,
                  const char* what, bool pinFile);

// The per-question flag word of question q (0 when none).
uint16_t QstFlags(const WEB_SETTINGS* w, int q);
// The login question: the session question of methods 5 to 7, the
// password question of methods 2 to 4; 0 for none.
int LoginQst(const WEB_SETTINGS* w);

// One question of a run of tiles: a question tile's question (grid 0), or a
// question of a grid tile's grid in the grid's order with its grid number
// and its column (0 for the extra question).
struct CFG_QST {
    int q;
    int grid;
    int col;
};
std::vector<CFG_QST> TileQsts(TILE_LIST* list, int first, int last);

// The embedded-launch fields of the settings that name a question and
// have a kind of 1 (optional), 2 (required) or 3 (a fixed text), in order.
struct LAUNCH_FIELD {
    int q;
    int kind;
    std::string text;
};
std::vector<LAUNCH_FIELD> LaunchFields(const WEB_SETTINGS* w);

// The go-to kind of the completion (which 0, option word bits 5-6) or
// incomplete go-to (1, bits 7-8): 1 by file.
inline int GotoKind(const WEB_SETTINGS* w, int which) {
    return int((w->flagsD >> (which ? 7 : 5)) & 3);
}

// Appends to the log; false when the log refused the text.
bool Log(VSTR* log, const std::string& text);

} // namespace webcfg
