// Login records of a web survey: the respondent login, the second login
// area and the report-viewer logins.
//
// LOGIN_REC, 152 bytes (little-endian; pointers are 4 zero bytes): 0
// utility, 4 flags (bit 9 respondent, bit 10 report viewer, bits 11-14
// access kind, bit 16 strict match, bits 21-31 run-time), 8 space above,
// 12 background colour, 18 text style, 20 login texts (PACKEDSTR), 26 border
// weight, 28 border colour, 136 password setting, 140 description, 144 name,
// 148 name question, 150 ID question. Bytes not named are kept as read.
// File form: the record block; the texts block; for the two kinds the
// password setting; for a report login the description and name blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiles/txsty.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

enum : size_t { LOGIN_REC_SIZE = 152, LOGIN_REC_SIZE_OLD = 148, LOGIN_PWD_SIZE = 96 };
enum : uint32_t {
    LOGIN_RESPONDENT = 1u << 9,
    LOGIN_REPORT = 1u << 10,
    LOGIN_STRICT = 1u << 16,
    LOGIN_SHOW_CODE = 1u << 19,
};

#pragma pack(push, 4)
struct LOGIN_REC {
    MORVELL_UTIL* util;
    uint32_t flags;
    int16_t spaceAbove;
    uint16_t spare10;
    uint32_t background;
    uint16_t spare16;
    int16_t textStyle;
    PACKEDSTR* texts;
    uint16_t spare24;
    int16_t borderWeight;
    uint32_t borderColour;
    uint8_t spare32[104];
    void* pwd; // PWD_QST, the question model's password question
    char* description;
    char* name;
    int16_t nameQuestion;
    int16_t idQuestion;
};
#pragma pack(pop)

void Login_Encode(const LOGIN_REC& l, uint8_t* out);
void Login_Decode(const uint8_t* in, LOGIN_REC& l);
// The record's layout, as the layout listing keeps it.
std::string Login_Layouts();

// The button pictures a paged survey's login keeps in its spare bytes at 32:
// each button's picture width and height, then the picture set's name.
enum : int { LOGIN_BUTTONS_KEPT = 13 };
constexpr size_t kLoginButtonSetAt = 4 * LOGIN_BUTTONS_KEPT; // in spare32
struct LOGIN_BTN_SIZE {
    int16_t width, height;
};
struct LOGIN_BUTTONS {
    LOGIN_BTN_SIZE size[LOGIN_BUTTONS_KEPT];
    char set[52]; // the name, to a zero when shorter
};
// The login's buttons (zero for a null login).
LOGIN_BUTTONS Login_Buttons(const LOGIN_REC* l);
void Login_SetButtons(LOGIN_REC* l, const LOGIN_BUTTONS& b);
std::string Login_ButtonsLayouts();

int Doc_NewLoginRec(LOGIN_REC** holder, int respondent, int report);
int Login_Free(LOGIN_REC** holder);
int Login_Detach(LOGIN_REC* l);
// A deep copy into a new record (null for a null source): texts, the
// password setting as a record of its own, description and name.
int Login_Copy(const LOGIN_REC* src, LOGIN_REC** holder);
int Login_Write(const LOGIN_REC* l, TILE_RCDIO& io, uint32_t* checksum);
int Login_Read(TILE_RCDIO& io, LOGIN_REC** holder, uint32_t* checksum);

// Gives the login's password setting (made when missing) the flags (added)
// and, unless null, the value.
int Login_SetPwdValue(LOGIN_REC* l, uint32_t flags, const char* value);
// The value of the login's password setting (null without one), as held.
// A report login's typed password (its setting not on a file) is held and
// stored protected, as a server site's administrative password is
// (Site_ProtectPassword, project/sites.h): Login_SetPwdValue and the reader
// protect one that is clear (an older file keeps it clear), and the writer
// protects one that code left clear.
const char* Login_GetPwdValue(const LOGIN_REC* l);
// The value as typed: a report login's typed password opened ("" when it
// cannot be), any other value as it is.
std::string Login_PwdText(const LOGIN_REC* l);
// Protects a report login's typed password while it is clear; false when
// the key cannot be had (the text then stays clear).
bool Login_ProtectPwd(LOGIN_REC* l);
// The password setting's flag word (bit 0 active) and question number (0
// and null without one).
uint32_t Login_GetPwdFlags(const LOGIN_REC* l);
int16_t* Login_PwdQstRef(LOGIN_REC* l);
int Login_GetPwdQst(const LOGIN_REC* l);
// Makes the setting when missing, sets its question and marks it active.
int Login_SetPwdQst(LOGIN_REC* l, int question);
// The login's password setting becomes a copy of the question model's
// setting pwdQst (a PWD_QST).
int Login_TakePwdQst(LOGIN_REC* l, const void* pwdQst);
// The default report login's password: 5 letters drawn with the secure
// random source from the 18 consonants other than D, L and Q.
bool Login_MakeReportPassword(char out[6]);
// A fresh random 4-character placeholder value of a new password setting.
bool Login_MakePlaceholder(char out[5]);
