// The results, map name, imported-before and table dialogs of the import
// and export sheets.
#include "interchange_ui/impexp_done.h"

#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/ado_db.h"
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "project/project.h"
#include "project/projhist.h"
#include "report/rpt_util.h"

using namespace rptutil;

// ---- results ----

CImpExpDone::CImpExpDone(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {
    // The handler reads log_ when the button is clicked, so the copy is taken from the full log
    // and not from the edit, which may hold only a shortened part.
    On(pui::Notify::Clicked, kCopy, [this] { App_CopyTextToClip(log_); });
}

// The lock offer is decided once, before the dialog opens, and the same flag guards the answer
// afterwards. A failed publish drops the caller's note, and a null log becomes an empty one.
void ImpExp_ShowPublishResults(pui::Wnd* owner, const char* log, int success, const char* operation,
                               const char* note, int helpTopic) {
    PROJ_ACCESS* access = Proj_Get() ? Proj_Access(Proj_Get()) : nullptr;
    const int offerLock = success && !Proj_IsChangeLocked(access, 1) ? 1 : 0;
    CImpExpDone done(owner);
    done.SetResults(log ? log : "", success, 0, operation, success ? note : "", offerLock,
                    helpTopic);
    done.DoModal();
    if (offerLock && done.LockResult()) Proj_SetLock(access, 1, 1);
}

// Call this before DoModal, since OnInitDialog builds everything from these fields. Log, operation
// and note are kept as pointers, not copied, so the caller's text must outlive the dialog.
// Clearing lock_ keeps an earlier answer from carrying over.
void CImpExpDone::SetResults(const char* log, int success, int test, const char* operation,
                             const char* note, int offerLock, int helpTopic) {
    log_ = log;
    success_ = success;
    test_ = test;
    operation_ = operation;
    note_ = note;
    offerLock_ = offerLock;
    SetHelpTopic(helpTopic);
    lock_ = 0;
}

bool CImpExpDone::OnInitDialog() {
    // A test outranks success: with test_ set, the heading is the same whether success_ is 0 or 1.
    std::string head = test_      ? "Test results on "
                       : success_ ? "Successfully completed "
                                  : "UNsuccessfully attempted ";
    head += operation_ ? operation_ : "";
    head += ".\r\n";
    head += test_ || !success_
                ? "This log will not be kept unless you copy it to the clipboard now."
                : "A copy of the log below will be attached to the File History.";
    if (note_ && *note_) {
        head += "\r\n";
        head += note_;
    }
    SetItemText(kHeader, head);
    // The log stays Windows-1252 bytes; the edit converts what it shows.
    const char* log = log_ ? log_ : "";
    pui::Control& edit = Item(kLog);
    edit.SetLimit(kLogLimit);
    // A log of exactly 32767 bytes is still shown whole; one of 32768 is cut to its first 9900
    // plus the marker line.
    if (std::strlen(log) > size_t(kLogLimit)) {
        std::string part(log, kLogShown);
        part += "\r\n\r\n... MORE -- Copy to clipboard and display elsewhere to see all ...";
        edit.SetText(part);
    } else {
        edit.SetText(log);
    }
    SetItemText(pui::kIdOk, test_ ? "Back" : "Ok");
    const bool lock = offerLock_ && success_ && !test_;
    ShowItem(kLock, lock);
    // The box starts ticked when offered, so pressing Ok without touching it answers yes.
    CheckItem(kLock, lock ? 1 : 0);
    return true;
}

void CImpExpDone::OnOK() {
    pui::Control& box = Item(kLock);
    // lock_ is set only here, so closing the dialog without OnOK leaves the 0 from SetResults. A
    // hidden box counts as no.
    lock_ = box.IsShown() && box.GetCheck() == 1 ? 1 : 0;
    EndDialog(pui::kIdOk);
}

// ---- the map's name ----

CImpExpSaveDlg::CImpExpSaveDlg(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {
    // Yes goes through OnOK so that the name is checked before it is stored; No ends at once and
    // leaves the map's name alone.
    On(pui::Notify::Clicked, pui::kIdYes, [this] { OnOK(); });
    On(pui::Notify::Clicked, pui::kIdNo, [this] { EndDialog(pui::kIdNo); });
}

// Setting one map clears the other, because Name and SetName look at imp_ first and would
// otherwise pick a leftover import map.
void CImpExpSaveDlg::SetImportMap(IMPORT_MAP* map) {
    imp_ = map;
    exp_ = nullptr;
}

void CImpExpSaveDlg::SetExportMap(EXP_MAP* map) {
    exp_ = map;
    imp_ = nullptr;
}

// The maps are packed records: their name is read and set in place, never
// through a pointer to the member.
const char* CImpExpSaveDlg::Name() const {
    return imp_ ? imp_->name : exp_ ? exp_->name : nullptr;
}

// The old name is freed before the new one is duplicated, so text must not point into the map's
// own name. OnOK passes its own string.
void CImpExpSaveDlg::SetName(const char* text) {
    MORVELL_UTIL* u = U();
    if (imp_) {
        imp_->name = FreeBlk(u, imp_->name);
        imp_->name = DupStr(u, text);
    } else if (exp_) {
        exp_->name = FreeBlk(u, exp_->name);
        exp_->name = DupStr(u, text);
    }
}

bool CImpExpSaveDlg::OnInitDialog() {
    SetText(imp_ ? "Save Import Map" : "Save Export Map");
    const char* name = Name();
    SetItemText(kName, name ? name : "");
    GotoItem(kName);
    return true;
}

void CImpExpSaveDlg::OnOK() {
    const std::string text = logtext::Trimmed(GetItemText(kName), kNameMax);
    // An empty name keeps the dialog open and the map unchanged.
    if (text.empty()) {
        pui::MessageBox(this, "A name is required to save the mapping.", "Save Map",
                        pui::kMbOk | pui::kMbIconWarning);
        GotoItem(kName);
        return;
    }
    SetName(text.c_str());
    EndDialog(pui::kIdYes);
}

// ---- files imported before ----

CImpPriors::CImpPriors(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {}

// The bitmap is copied with its explicit length, so zero bytes inside it survive. The size rounds
// up: 9 entries take (9 + 7) / 8 = 2 bytes. Null bits leave nothing to list.
void CImpPriors::SetPriors(const uint8_t* bits, int count, const char* fileName) {
    bits_.assign(bits ? reinterpret_cast<const char*>(bits) : "", bits ? (count + 7) / 8 : 0);
    fileName_ = fileName ? fileName : "";
}

namespace {

std::string ShortTime(uint64_t t) {
    MV_FILETIME ft{uint32_t(t), uint32_t(t >> 32)};
    char out[40] = {};
    FmtFileTime(&ft, 0, out);
    return out;
}

// The name and extension of a path stored with either separator.
std::string NameExt(const char* path) {
    std::string p = path ? path : "";
    const size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

} // namespace

bool CImpPriors::OnInitDialog() {
    SetItemText(kHeader,
                logtext::Fmt("File(s) named %s have been imported before:", fileName_.c_str()));
    pui::Control& list = Item(kList);
    PROJ_HISTORY* h = Proj_History(Proj_Get());
    PROJ_HIST_ENTRY* e = nullptr;
    int pos = 0;
    // i advances for skipped entries too, which keeps it in step with the bitmap.
    for (int i = 1; h && Proj_NextHistEntry(h, &pos, &e) == 1; ++i) {
        const size_t byte = size_t(i - 1) / 8;
        // Entry 10 is byte 1, mask 1 << 1. Entries beyond the bitmap count as unmarked.
        if (byte >= bits_.size() || !(uint8_t(bits_[byte]) & (1u << ((i - 1) % 8)))) continue;
        const int kind = int((e->flags >> HIST_IMP_KIND_SHIFT) & 0x1F);
        const char* shortName = Imp_KindShortName(kind, (e->flags & HIST_IMP_TAB) != 0);
        const std::string when = ShortTime(e->opTime);
        if (kind == IMP_KIND_SQL || kind == IMP_KIND_MDB)
            list.AddString(logtext::Fmt("%s Import at %s from database %s", shortName, when.c_str(),
                                        e->text ? e->text : ""));
        else
            list.AddString(logtext::Fmt("%s Import at %s of file %s %s", shortName, when.c_str(),
                                        NameExt(e->text).c_str(),
                                        ShortTime(e->secondTime).c_str()));
    }
    return true;
}

// ---- tables ----

CDbTables::CDbTables(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {
    On(pui::Notify::DblClick, kList, [this] { OnOK(); });
}

bool CDbTables::OnInitDialog() {
    Ado_FillTableList(db_, &Item(kList));
    return true;
}

// Without a selection the dialog stays open.
void CDbTables::OnOK() {
    const int sel = Item(kList).GetCurSel();
    if (sel >= 0) EndDialog(sel);
}

void CDbTables::OnCancel() {
    // Index 0 is a valid table, so cancelling needs a negative result.
    EndDialog(-1);
}
