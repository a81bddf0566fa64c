/*
 * Edits the online reports and their login pages on a private copy of the document's web settings,
 * which reaches the document only on OK. A report points to its login by one-based position, with
 * 0 for none, while the grid shows the login's name. Each action therefore first turns the grid's
 * names back into positions, then changes the copy, then refills the controls from it. Prepare has
 * to succeed before the dialog is run, because the other methods read the copy without checking
 * it.
 */
#include "publish_ui/reports_wx.h"

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "editing/workdoc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/pipes.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "project/webrpt_help.h"
#include "publish_ui/rspmgmt.h"
#include "report_dialogs/instrpt.h"
#include "resources/gdix_icons.h"
#include "util/morvell_util.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

enum : int {
    kLogins = 4690,
    kLoginIns = 4691,
    kLoginMod = 4692,
    kLoginDel = 4693,
    kLoginCopy = 4694,
    kGrid = 4681,
    kRptIns = 4682,
    kRptMod = 4683,
    kRptDel = 4684,
    kRptCopy = 4685,
};
constexpr const char* kNoLogin = "<Pick a Login page>";
constexpr size_t kChoicesMax = 200;

// Gives an empty string for a missing login or description. The pointer otherwise belongs to the
// record and lasts only as long as its description does.
const char* Name(const LOGIN_REC* l) {
    return l && l->description ? l->description : "";
}

} // namespace

CReportsWX::CReportsWX(pui::Wnd* parent) : pui::Dialog(1455, parent) {
    SetHelpTopic(748);
    On(pui::Notify::Clicked, kRptIns, [this] { OnReport(1); });
    On(pui::Notify::Clicked, kRptMod, [this] { OnReport(2); });
    On(pui::Notify::Clicked, kRptCopy, [this] { OnReport(5); });
    On(pui::Notify::Clicked, kRptDel, [this] { OnDeleteReport(); });
    On(pui::Notify::Clicked, kLoginIns, [this] { OnLogin(1); });
    On(pui::Notify::Clicked, kLoginMod, [this] { OnLogin(2); });
    On(pui::Notify::Clicked, kLoginCopy, [this] { OnLogin(5); });
    On(pui::Notify::Clicked, kLoginDel, [this] { OnDeleteLogin(); });
    // The row is in the low 16 bits and the column in the next 16, so 0x00010003 means row 3,
    // column 1. Messages raised while the grid is being filled are ignored, as FillReportGrid sets
    // the buttons itself at the end.
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t rowCol) {
        if (filling_ || !grid_.Grid()) return intptr_t(0);
        const int row = int(rowCol & 0xFFFF), col = int((rowCol >> 16) & 0xFFFF);
        EnableReportButtons(col == 1, col == 1 && row >= 1);
        return intptr_t(0);
    });
}

// After a successful OK the pointer is null, so the settings handed to the document are not freed
// here.
CReportsWX::~CReportsWX() {
    Doc_FreeWebSettings(&work_);
}

// Frees a copy left from an earlier call, so it can be called again. Returns 0 when there is
// nothing to edit or the copy fails.
int CReportsWX::Prepare(DOCUMENT* doc) {
    Doc_FreeWebSettings(&work_);
    WEB_SETTINGS* w = Doc_WebSettings(doc);
    if (!doc || !w) return 0;
    doc_ = doc;
    if (Doc_CopyWebSettings(w, &work_, 1) != 0 || !work_) return 0;
    return 1;
}

// Stops at the first empty slot, so the array must be kept without gaps; OnDeleteReport closes the
// one it makes.
int CReportsWX::CountReports() const {
    int n = 0;
    while (n < WEB_REPORTS && work_->reports[n])
        n++;
    return n;
}

int CReportsWX::CountLogins() const {
    int n = 0;
    while (n < WEB_RPT_LOGINS && work_->rptLogins[n])
        n++;
    return n;
}

bool CReportsWX::OnInitDialog() {
    if (!work_) return false;
    struct {
        int id;
        const pui::Image& (*icon)();
    } const icons[] = {{kLoginIns, GDIx_iconInsV}, {kLoginMod, GDIx_iconModH},
                       {kLoginDel, GDIx_iconDelV}, {kLoginCopy, GDIx_iconCamera},
                       {kRptIns, GDIx_iconInsV},   {kRptMod, GDIx_iconModH},
                       {kRptDel, GDIx_iconDelV},   {kRptCopy, GDIx_iconCamera}};
    for (const auto& i : icons)
        Item(i.id).SetImage(i.icon());
    // The grid must be attached and its columns set up before FillReportGrid writes to it. The
    // single choice set here is replaced there by the full list.
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    grid_.Grid()->SetColCount(2);
    grid_.SetColumn(1, "Name", 0, -1);
    grid_.SetColumn(2, "Login", 1, GRID_KIND_DROPDOWN);
    grid_.Grid()->SetColChoices(2, {kNoLogin});
    FillLoginList(1);
    FillReportGrid(1);
    return true;
}

void CReportsWX::FillLoginList(int select) {
    pui::Control& list = Item(kLogins);
    list.ResetContent();
    const int n = CountLogins();
    for (int i = 1; i <= n; i++) {
        const LOGIN_REC* l = work_->rptLogins[i - 1];
        const std::string page = l->name ? l->name : "";
        std::string line = Name(l);
        // The cut to 300 characters comes before the bracket is added, so a long line still ends
        // with it, at 301 characters at most.
        line = (line + " [file: " + page).substr(0, 300) + "]";
        list.AddString(line, i);
    }
    EnableItem(kLoginIns, true);
    for (int id : {kLoginMod, kLoginDel, kLoginCopy})
        EnableItem(id, n > 0);
    // Logins are numbered from 1 but list lines from 0. A number outside the list, as after
    // deleting the last login, leaves nothing selected.
    list.SetCurSel(select >= 1 && select <= n ? select - 1 : -1);
}

void CReportsWX::EnableReportButtons(bool insert, bool others) {
    EnableItem(kRptIns, insert);
    for (int id : {kRptMod, kRptDel, kRptCopy})
        EnableItem(id, others);
}

// Returns row 0 and column 0 when there is no current cell; callers treat those as no selection.
int CReportsWX::CurrentRow(int* col) const {
    int r = 0, c = 0;
    if (!grid_.Grid() || !grid_.Grid()->GetCurrentCell(r, c)) r = c = 0;
    if (col) *col = c;
    return r;
}

void CReportsWX::FillReportGrid(int row) {
    pui::GridCtl* g = grid_.Grid();
    // A row of -1 keeps the current one, which is read before the row count is reset.
    if (row == -1) row = CurrentRow(nullptr);
    filling_ = true;
    const int saved = grid_.UnlockReadOnly();
    // The choices: no login, then the logins' names while the list holds
    // at most 200 characters.
    std::vector<std::string> choices{kNoLogin};
    // Each name counts one character extra. The placeholder takes 20, so six names of 29
    // characters fill the 200 exactly and a seventh ends the list.
    size_t used = std::strlen(kNoLogin) + 1;
    for (int i = 1; i <= CountLogins(); i++) {
        const std::string n = Name(work_->rptLogins[i - 1]);
        if (used + n.size() + 1 > kChoicesMax) break;
        choices.push_back(n);
        used += n.size() + 1;
    }
    g->SetColChoices(2, choices);
    const int n = CountReports();
    g->SetRowCount(n);
    for (int r = 1; r <= n; r++) {
        const WEB_RPT* rpt = work_->reports[r - 1];
        g->SetValue(r, 1, rpt->name ? rpt->name : "");
        // A position out of range or pointing to an empty slot shows the placeholder.
        const int k = rpt->kind;
        const LOGIN_REC* l = k >= 1 && k <= WEB_RPT_LOGINS ? work_->rptLogins[k - 1] : nullptr;
        g->SetValue(r, 2, l ? Name(l) : kNoLogin);
    }
    grid_.RestoreReadOnly(saved);
    if (row < 1 || row > n) {
        EnableReportButtons(true, false);
    } else {
        g->SetCurrentCell(row, 1);
        EnableReportButtons(true, true);
    }
    const uint16_t pct[] = {65, 35};
    grid_.SetColWidthsPct(pct, 2);
    filling_ = false;
}

// Matches each row's text to the login names without regard to case, the first match winning. Text
// that matches none stores 0 and makes the result 1. Grid rows and reports must still correspond,
// so call it before reports or logins are changed.
int CReportsWX::StoreReportLogins() {
    int missing = 0;
    for (int r = 1; r <= CountReports(); r++) {
        const std::string t = grid_.GetCellText(r, 2);
        int k = 0;
        for (int i = 1; i <= CountLogins() && !k; i++)
            if (MORVELL_UTIL::StrCmpi(Name(work_->rptLogins[i - 1]), t.c_str()) == 0) k = i;
        work_->reports[r - 1]->kind = int16_t(k);
        if (!k) missing = 1;
    }
    return missing;
}

// Mode 1 inserts, 2 edits and 5 copies. The sheet's positive result is the row to select, except
// after an edit, which stays on its row; any other result leaves the grid alone.
void CReportsWX::OnReport(int mode) {
    StoreReportLogins();
    int col = 0;
    const int row = CurrentRow(&col);
    if (mode == 2 && (col != 1 || row < 1)) return;
    if (mode == 5 && row < 1) return;
    const char* caption = mode == 1 ? "Insert Report" : mode == 2 ? "Edit Report" : "Copy Report";
    const int got = Rpt_RunOnlineRptSheet(this, mode, caption, mode == 1 ? 0 : row, work_, doc_);
    if (got > 0) FillReportGrid(mode == 2 ? row : got);
}

void CReportsWX::OnDeleteReport() {
    StoreReportLogins();
    int col = 0;
    const int row = CurrentRow(&col);
    if (col != 1 || row < 1 || row > WEB_REPORTS || !work_->reports[row - 1]) return;
    DOCSET_VIA(work_->reports[row - 1], Doc_FreeWebRpt(&via_));
    // Moves the later reports up one place; deleting row 2 of 4 puts the old 3 and 4 in rows 2 and
    // 3. Clearing the last slot keeps a full array from holding the same pointer twice.
    for (int i = row; i < WEB_REPORTS; i++)
        work_->reports[i - 1] = work_->reports[i];
    work_->reports[WEB_REPORTS - 1] = nullptr;
    FillReportGrid(row);
}

void CReportsWX::OnLogin(int mode) {
    // The grid still shows the old login names, so they must be resolved before an edit can rename
    // one.
    StoreReportLogins();
    const int sel = Item(kLogins).GetCurSel() + 1;
    if (mode != 1 && sel < 1) return;
    const char* caption = mode == 1   ? "Insert Report Login"
                          : mode == 2 ? "Edit Report Login"
                                      : "Copy Report Login";
    const int got = Pub_RunReportLoginEdit(this, mode, mode == 1 ? 0 : sel, work_, caption);
    if (got <= 0) return;
    FillLoginList(mode == 2 ? sel : got);
    FillReportGrid(-1);
}

void CReportsWX::OnDeleteLogin() {
    StoreReportLogins();
    const int n = Item(kLogins).GetCurSel() + 1;
    if (n < 1 || !work_->rptLogins[n - 1]) return;
    DOCSET_VIA(work_->rptLogins[n - 1], Login_Free(&via_));
    for (int i = n; i < WEB_RPT_LOGINS; i++)
        work_->rptLogins[i - 1] = work_->rptLogins[i];
    work_->rptLogins[WEB_RPT_LOGINS - 1] = nullptr;
    // Positions follow the shifted logins: when login 2 is deleted, reports using 2 get 0, those
    // using 3 get 2, and those using 1 keep it.
    for (int i = 0; i < WEB_REPORTS; i++)
        if (WEB_RPT* r = work_->reports[i])
            r->kind = int16_t(r->kind == n ? 0 : r->kind > n ? r->kind - 1 : r->kind);
    FillLoginList(n);
    FillReportGrid(-1);
}

void CReportsWX::OnHelp() {
    App_WebHelpTopic(748);
}

void CReportsWX::OnOK() {
    if (StoreReportLogins() &&
        pui::MessageBox(this,
                        "One or more reports do not specify a login page to launch them.\r\n\r\n"
                        "Yes to save anyway, No to set the login.",
                        "Reports", pui::kMbYesNo | pui::kMbIconWarning) != pui::kIdYes)
        return;
    // A clash needs two logins that both have reports, so fewer than two reports cannot cause one.
    // Page names are compared without regard to case, and a missing name counts as empty.
    if (CountReports() >= 2) {
        for (int i = 1; i <= WEB_RPT_LOGINS; i++)
            for (int j = i + 1; j <= WEB_RPT_LOGINS; j++) {
                const LOGIN_REC* a = work_->rptLogins[i - 1];
                const LOGIN_REC* b = work_->rptLogins[j - 1];
                if (!a || !b || Doc_CountWebRpts(work_, i) <= 0 || Doc_CountWebRpts(work_, j) <= 0)
                    continue;
                if (MORVELL_UTIL::StrCmpi(a->name ? a->name : "", b->name ? b->name : "") != 0)
                    continue;
                const std::string text = "Report logins " + std::string(Name(a)) + " and " +
                                         Name(b) + " cannot use the same web page name.";
                pui::MessageBox(this, text, "Online Reports", pui::kMbOk | pui::kMbIconWarning);
                return;
            }
    }
    Undo_Push(Undo_GetStack(), "Online Reports Edit");
    // On failure the dialog stays open and still owns the copy. On success the pointer must be
    // cleared, or the destructor would free settings the document now uses.
    if (Doc_SetWebSettings(doc_, work_) != 0) return;
    work_ = nullptr;
    Undo_MarkChanged(Undo_GetStack(), KIND_DOC);
    EndDialog(pui::kIdOk);
}

// The dialog does not open when Prepare finds no web settings or cannot copy them.
void Pub_RunOnlineReports(pui::Wnd* parent, int doc) {
    DOC_LIST* list = App_DocList();
    CReportsWX dlg(parent);
    if (dlg.Prepare(Proj_GetDoc(list, doc))) Edit_RunInUpdate(dlg, parent, 0);
}
