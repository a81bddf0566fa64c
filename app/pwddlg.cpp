/*
 * Runs the dialogs that set a project password, ask for one, and open a view on a document. Both
 * password dialogs read their entries through ReadTrimmed into local buffers, wipe those before
 * closing or asking again, and leave the password rule and the comparison to the project's
 * functions. Proj_AskPassword shows the entry dialog only when the level is not already granted.
 */
#include "app/pwddlg.h"

#include "appstate/appglob.h"
#include "project/doclist.h"
#include "project/projhist.h"
#include "project/project.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kText = 2809;
constexpr int kPassword = 2800;
constexpr int kConfirm = 2801;
constexpr int kFit = 2813;
constexpr int kHelpTopic = 247;

// The first 17 characters of the entry, blanks trimmed at both ends. The
// copy is wiped by the caller.
void ReadTrimmed(pui::Dialog* d, int id, char out[18]) {
    std::string s = d->GetItemText(id);
    // Seventeen is one more than the longest password, so an unbroken entry of 17 or more is still
    // seen as too long instead of being cut to a valid 16. The cut comes before the trim, so
    // leading blanks count towards the 17.
    if (s.size() > 17) s.resize(17);
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    std::string t = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    std::snprintf(out, 18, "%s", t.c_str());
    std::fill(s.begin(), s.end(), '\0');
    std::fill(t.begin(), t.end(), '\0');
}

void Wipe(char* p, size_t n) {
    // Stores through a volatile pointer must be carried out; plain stores to a buffer that is not
    // read again could be dropped by the compiler.
    volatile char* v = p;
    for (size_t i = 0; i < n; ++i)
        v[i] = 0;
}

} // namespace

CPassWdSet::~CPassWdSet() {
    Wipe(password, sizeof password);
}

bool CPassWdSet::OnInitDialog() {
    static const char* const kFirst[] = {
        "Setting Project Supervisor's password unlocking all functionality.",
        "Setting Data entry and import access password.", "Setting Report design access password."};
    std::string text = level >= 1 && level <= 3 ? kFirst[level - 1] : "ERROR!!!";
    text += "\r\n\r\nThe password should be 6 to 16 characters and have no blanks.";
    text += "  Otherwise all characters are permitted.  Leave empty to clear password.";
    SetItemText(kText, text);
    if (level < 1 || level > 3) EnableItem(pui::kIdOk, false);
    return true;
}

void CPassWdSet::OnOK() {
    char typed[18], confirm[18];
    ReadTrimmed(this, kPassword, typed);
    ReadTrimmed(this, kConfirm, confirm);
    const char* problem = Proj_NewPasswordProblem(typed, confirm);
    // A non-null result is the message to show. Returning without EndDialog keeps the dialog up,
    // and password and fit keep their earlier values.
    if (problem) {
        Wipe(typed, sizeof typed);
        Wipe(confirm, sizeof confirm);
        pui::MessageBox(this, problem, "Password", pui::kMbIconWarning);
        SetItemText(kPassword, "");
        SetItemText(kConfirm, "");
        GotoItem(kPassword);
        return;
    }
    // Takes 17 of the 18 bytes: an accepted entry has at most 16 characters, so its terminator is
    // at index 16 or before.
    std::memcpy(password, typed, sizeof password);
    password[16] = 0;
    fit = IsItemChecked(kFit) ? 1 : 0;
    Wipe(typed, sizeof typed);
    Wipe(confirm, sizeof confirm);
    EndDialog(pui::kIdOk);
}

void CPassWdSet::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

bool CPassWdTo::OnInitDialog() {
    static const char* const kLevel[] = {"Project Supervisor's password.",
                                         "Project Supervisor's or Data Entry password.",
                                         "Project Supervisor's or Report Editing password."};
    if (level_ < 1 || level_ > 3) {
        SetItemText(kText, "ERROR!!!");
        EnableItem(pui::kIdOk, false);
    } else {
        SetItemText(kText, std::string("This operation requires ") + kLevel[level_ - 1]);
    }
    return true;
}

void CPassWdTo::OnOK() {
    char typed[18];
    ReadTrimmed(this, kPassword, typed);
    bool ok = Proj_CheckPassword(access_, level_, typed);
    Wipe(typed, sizeof typed);
    if (ok) {
        EndDialog(pui::kIdOk);
        return;
    }
    pui::MessageBox(this, "Password does not match.  Try again", "Password", pui::kMbIconWarning);
    SetItemText(kPassword, "");
    GotoItem(kPassword);
}

void CPassWdTo::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

int Proj_AskPassword(int level) {
    PROJECT* p = Proj_Get();
    PROJ_ACCESS* a = p ? Proj_Access(p) : nullptr;
    // Without a project or its access object the result is 0, the same as Cancel.
    if (!a) return 0;
    if (Proj_HasAccess(a, level)) return 1;
    CPassWdTo dlg(a, level, App_GetMainFrame());
    return dlg.DoModal() == pui::kIdOk ? 1 : 0;
}

bool OpenViewDlg::OnInitDialog() {
    pui::Control& list = Item(3417);
    char line[320];
    for (int n = 0; Proj_NextDoc(list_, &n, 0);) {
        const DOCUMENT* d = Proj_GetDoc(list_, n);
        std::snprintf(line, sizeof line, "[%c] %d: %s", Doc_Kind(d) == DOC_RPT ? 'R' : 'Q', n,
                      d && d->name ? d->name : "");
        list.AddString(line, n);
    }
    return true;
}

void OpenViewDlg::OnOK() {
    int sel = Item(3417).GetCurSel();
    // The position counts from 0, so the first line opens document 1. This relies on OnInitDialog
    // adding the documents in number order without gaps.
    if (sel >= 0 && open_) open_(sel + 1);
    EndDialog(pui::kIdOk);
}
