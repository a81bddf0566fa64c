// What the pages of the respondent management sheet share among themselves.
#pragma once

#include <functional>
#include <string>

#include "publish_ui/rspmgmt.h"

namespace rspmgmt {

// Clears a secret's bytes before its block goes.
void WipeText(char* text);
void WipeLoginPwd(LOGIN_REC* l);
// The settings' value or file name becomes text (the old one wiped).
void SetPwdText(PWD_QST* p, const std::string& text);
// Text n of the login's texts ("" without one).
std::string LoginText(const LOGIN_REC* l, int n);

// The label buffers and the two label edits by method: buffer 1 the
// password label (text 1; shared passwords), 2 the ID label (text 2;
// methods above 2), 3 the name label (text 3; name and password), 4 the
// no-password label (text 0; method 1).
void FillLabels(CRspMgmtWX* sheet, const LOGIN_REC* l, int method);
void TakeLabels(pui::Dialog* page, CRspMgmtWX* sheet, int method, int left, int right);
void PutLabels(pui::Dialog* page, CRspMgmtWX* sheet, int method, int left, int right);
void StoreLabels(CRspMgmtWX* sheet, LOGIN_REC* l, int method);

// Make File: the Make PIN File dialog preset for the login; for a name and
// password login the login's uniqueness follows the structure chosen. True
// when a file was written (its path in the edit).
bool RunMakePin(pui::Dialog* page, LOGIN_REC* l, bool namePwd, int pinEdit);
void BrowsePinFile(pui::Dialog* page, int pinEdit);

// What the respondent and report login pages share: the uniqueness radios
// (5036 to 5038) and the value-source radios (5169 typed, 5170 a file),
// whose handlers change the login or its settings, unless filling, and
// then run after; the radios shown from the login; the typed-values edit
// (4978) put over the PIN file edit (5083), only one of them showing.
void ConnectLoginChoices(pui::Dialog* page, CRspMgmtWX* sheet, const bool* filling,
                         std::function<void()> before, std::function<void()> after);
void CheckUniqueness(pui::Dialog* page, const LOGIN_REC* l);
void PlaceValuesEdit(pui::Dialog* page);

} // namespace rspmgmt
