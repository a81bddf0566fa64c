// The Import Method dialog (what was found, how to import it, the check of
// every file against the open project) and the Batch Import dialog (the
// list, the key and the import of each chosen file with its own run).
#include "interchange_ui/batch_imp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "interchange_ui/imp_sheet.h"
#include "platform/base/files.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/projfile.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_refs.h"

using namespace rptutil;

namespace {

constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;

// An unlisted kind gets an empty string. Page sets take that path, since their file names are
// built with SetPrefix and a page number instead.
const char* Extension(int kind) {
    switch (kind) {
    case IMP_KIND_TYPEWELL:
        return ".sde";
    case IMP_KIND_POLLMARK:
        return ".pm3";
    case IMP_KIND_DISKVANE:
        return ".sdd";
    case IMP_KIND_OPTIREAD:
        return ".sds";
    default:
        return "";
    }
}

// A file of the batch that failed leaves its error status behind; the next
// file starts clean (the failure is counted in the report).
void ClearFailure() {
    if (Pending(U())) U()->ErrStat_Clear(3);
}

// One set can carry both flags, for instance when it lacks page 2 but has a page beyond the
// expected range.
bool Irregular(const BATCH_FILE_ENTRY& e) {
    return (e.flags & (BATCH_EXTRA_PAGES | BATCH_MISSING_PAGES)) != 0;
}

// The set's page-file prefix: its name less " Set", then "_".
std::string SetPrefix(const std::string& folder, const BATCH_FILE_ENTRY& e) {
    std::string name = e.name;
    // The four characters are the length of " Set"; the length test keeps the subtraction from
    // wrapping round on a shorter name. "Visit_20240105_093000 Set" becomes
    // "Visit_20240105_093000_", and page 3 is then read from "Visit_20240105_093000_3.sdh".
    if (name.size() >= 4) name.resize(name.size() - 4);
    return pbase::PathJoin(folder, name + "_");
}

// The page of the questionnaire on which the question's tile lies (0 when
// it has none there).
int QstPage(int doc, int q) {
    // A document that is not there or has no body also gives 0. Callers compare the result with 1,
    // so these cases count as "not on page 1".
    DOCUMENT* d = Proj_GetDoc(App_DocList(), doc);
    if (!d || !d->body) return 0;
    const int n = Tile_FindQst(d->body, q);
    if (n < 1) return 0;
    TILE_REF r{};
    if (!Tile_GetRef(d->body, &r, n, Qst_ProjectStore())) return 0;
    TILE_POS pos{};
    Tile_GetPos(&r, &pos);
    return pos.page;
}

} // namespace

// ---- Import Method ----

CAskBatch::CAskBatch(pui::Wnd* parent) : pui::Dialog(kTemplate, parent), owner_(parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kBatchAll, [this] { ScanFiles(0); });
    On(pui::Notify::Clicked, kBatchNew, [this] { ScanFiles(1); });
    // Closes with its own id and no scan, so the batch dialog gets no list and Batch_Offer lets
    // the sheet go on with the picked file.
    On(pui::Notify::Clicked, kThisFile, [this] { EndDialog(kThisFile); });
}

int CAskBatch::PagesPerSet() const {
    // When irregular sets are accepted, the page loop runs up to the largest page count instead of
    // the expected one, so extra pages are reached; shorter sets then have gaps, which FileMatches
    // lets pass.
    return acceptIrregular_ ? mostPages_ : expectedPages_;
}

std::string CAskBatch::EntryPath(const BATCH_FILE_ENTRY& e) const {
    return pbase::PathJoin(folder_, std::string(e.name) + Extension(kind_));
}

bool CAskBatch::OnInitDialog() {
    const std::string name = pbase::PathName(path_);
    const int count = EntryCount();
    // Sets are counted in full, while for single files the picked one is taken off: five listed
    // files read as "4 more files".
    std::string text = kind_ == IMP_KIND_WEBFORM
                           ? logtext::Fmt("Found %d file sets in %s\r\n   like %s.\r\n\r\n", count,
                                          folder_.c_str(), name.c_str())
                           : logtext::Fmt("Found %d more files in %s\r\n   like %s.\r\n\r\n",
                                          count - 1, folder_.c_str(), name.c_str());
    if (before_ == 0)
        text += "All are apparently new imports; none were found in the File History as imported "
                "before.";
    else if (before_ == count)
        text += "All were found in the File History as apparently imported before.";
    else
        text += logtext::Fmt("%d are in the File History as apparently imported before and %d "
                             "are new ones.",
                             before_, count - before_);
    text += "\r\n\r\nHow would you like to import them?";
    SetItemText(kSummary, text);
    // Offered just for a mixed list. With 5 entries and 2 imported before, it would take the other
    // 3; with 0 or 5 before, it would equal the full batch or be empty.
    EnableItem(kBatchNew, before_ > 0 && before_ < count);
    Item(kProgress).SetRange(0, 1);
    ShowItem(kProgress, false);
    ShowItem(kProgressLabel, false);
    SetText(Batch_Caption(kind_));
    return true;
}

// A trial opening: the file gets a run of its own, is opened and compared with the project, and
// the run is freed without importing anything.
int CAskBatch::FileMatches(const char* path, int* fault) {
    if (fault) *fault = 0;
    // A gap in an accepted irregular set must not make the whole set a mismatch. CBatchImp::OnOK
    // later counts such pages as missing.
    if (acceptIrregular_ && !pbase::FileExists(path ? path : "")) return 1;
    IMPORT_RUN* run = nullptr;
    Imp_NewRun(&run, kind_, 0);
    if (!run) return 0;
    Imp_SetSourcePath(run, path);
    const int rc = Imp_OpenSource(run, App_GetMainFrame(), 1);
    // These two results pass as a match although nothing can be compared. ImportOneFile counts a
    // negative result as an empty file, so the file stays selectable and is reported there.
    bool matches = rc == -1 || rc == -2;
    if (rc == 0)
        matches = run->sameQsts && run->sameLayout &&
                  (kind_ != IMP_KIND_WEBFORM || (run->flags & IMP_RUN_WEB_PAGES));
    // A file error the File Error box has words for is the cause; other
    // results are a survey that does not fit.
    if (rc > 0 && fault && Proj_FileErrorReason(int(rc))) *fault = int(rc);
    ImpSheet_FreeRun(&run);
    // A file that cannot be read is a mismatch, not an error of the dialog.
    ClearFailure();
    return matches ? 1 : 0;
}

// Checks the listed files in place, records the outcome in each entry's flags, moves the list to
// the batch dialog and closes with 1, which makes Batch_Offer open that dialog.
void CAskBatch::ScanFiles(int newOnly) {
    const bool web = kind_ == IMP_KIND_WEBFORM;
    const int perSet = PagesPerSet();
    // The bar counts files, or pages for sets: 10 sets with 4 imported before and 3 pages each
    // give (10 - 4) * 3 = 18 steps for a new-only scan.
    int steps = EntryCount() - (newOnly ? before_ : 0);
    if (web) steps *= perSet;
    pui::Control& bar = Item(kProgress);
    bar.SetRange(0, steps > 0 ? steps : 1);
    bar.SetPos(0);
    ShowItem(kProgress, true);
    ShowItem(kProgressLabel, true);
    // The check runs inside the button's handler, so the buttons are switched off until the dialog
    // closes.
    for (int id : {int(kBatchNew), int(kBatchAll), int(kThisFile), int(pui::kIdCancel), 9})
        EnableItem(id, false);
    ShowItem(kReminder, false);
    int done = 0;
    auto step = [&](int n) { bar.SetPos(done += n); };
    for (BATCH_FILE_ENTRY& e : entries_) {
        if (newOnly && (e.flags & BATCH_IN_HISTORY)) continue;
        // An irregular set that is not accepted is not opened. It still uses up its full share of
        // the bar, and its page flags make CBatchImp::Usable reject it.
        if (web && Irregular(e) && !acceptIrregular_) {
            step(perSet);
            continue;
        }
        // Counts the single file or page 1 of a set, which is why the page loop below adds a step
        // from page 2 on.
        step(1);
        if (!web) {
            const std::string path = EntryPath(e);
            int fault = 0;
            const int fits = FileMatches(path.c_str(), &fault);
            // Stored even when it is 0, so a code left by an earlier check cannot stay in the
            // entry.
            e.fault = int16_t(fault);
            if (fits)
                e.flags &= ~BATCH_MISMATCH;
            else
                e.flags |= BATCH_MISMATCH;
            continue;
        }
        // The set starts as matching, and the first page that does not fit marks the whole set.
        e.flags &= ~BATCH_MISMATCH;
        const std::string prefix = SetPrefix(folder_, e);
        for (int page = 1; page <= perSet; ++page) {
            if (page > 1) step(1);
            const std::string path = prefix + std::to_string(page) + ".sdh";
            if (!FileMatches(path.c_str())) {
                e.flags |= BATCH_MISMATCH;
                // Adds the pages that are not looked at. With 5 pages and a failure at page 2, two
                // steps are already counted and 3 more complete the set's share.
                step(perSet - page);
                break;
            }
        }
    }
    // The list is moved, not copied, so this dialog's entries must not be used afterwards; the
    // clear below gives the vector a known empty state.
    if (batch_)
        batch_->TakeList(std::move(entries_), kind_, path_, newOnly, perSet, acceptIrregular_,
                         targetQstnr_, before_, folder_);
    entries_.clear();
    EndDialog(1);
}

// ---- Batch Import ----

CBatchImp::CBatchImp(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kClearAll, [this] { SetChecks(0); });
    On(pui::Notify::Clicked, kSetAll, [this] { SetChecks(1); });
    On(pui::Notify::Clicked, kSetNotImported, [this] { SetChecks(2); });
    On(pui::Notify::SelChange, kKeyList, [this] { OnKeyChange(); });
    // The choice is kept in a member, so OnKeyChange can show it again after the user has switched
    // to another key and back.
    On(pui::Notify::Clicked, kPinTest, [this] { pinTest_ = IsItemChecked(kPinTest) == 1; });
}

// Must run before DoModal, because OnInitDialog fills the grid and the key list from these values.
void CBatchImp::TakeList(BATCH_FILE_LIST&& entries, int kind, const std::string& path, int newOnly,
                         int pagesPerSet, int acceptIrregular, int targetQstnr, int before,
                         const std::string& folder) {
    entries_ = std::move(entries);
    kind_ = kind;
    path_ = path;
    newOnly_ = newOnly;
    pagesPerSet_ = pagesPerSet;
    acceptIrregular_ = acceptIrregular;
    targetQstnr_ = targetQstnr;
    before_ = before;
    folder_ = folder;
}

// The one test for what may be imported, shared by the grid's first fill and SetChecks so that
// both leave the same rows unchecked.
bool CBatchImp::Usable(const BATCH_FILE_ENTRY& e) const {
    if (e.flags & BATCH_MISMATCH) return false;
    return !(kind_ == IMP_KIND_WEBFORM && Irregular(e) && !acceptIrregular_);
}

bool CBatchImp::OnInitDialog() {
    const bool web = kind_ == IMP_KIND_WEBFORM;
    SetText(Batch_Caption(kind_));
    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(5);
    grid_.SetColumn(kColImport, "Import", 1, GRID_KIND_CHECK);
    grid_.SetColumn(kColDone, "Done", 1, -1);
    grid_.SetColumn(kColFiles, "Files", 0, -1);
    grid_.SetColumn(kColTime, "Last Written", 0, -1);
    grid_.SetColumn(kColIndex, "", 0, -1);
    // The hidden column holds the entry's index in entries_. Rows and indexes differ when entries
    // are skipped: if entry 0 is left out as already imported, row 1 carries index 1.
    g.HideCol(kColIndex, true);
    if (web) g.HideCol(kColTime, true);
    SetItemText(kFilesLike, logtext::Fmt("Files like %s", path_.c_str()));
    Item(kProgress).SetRange(0, 1);
    ShowItem(kProgress, false);

    const pui::Colour face = pui::GetSysColour(pui::SysColour::ButtonFace);
    const pui::Colour text = pui::GetSysColour(pui::SysColour::ButtonText);
    g.BeginUpdate();
    int row = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const BATCH_FILE_ENTRY& e = entries_[i];
        if (newOnly_ && (e.flags & BATCH_IN_HISTORY)) continue;
        g.SetRowCount(++row);
        const bool usable = Usable(e);
        // A check needs both a usable entry and its selected flag; an unusable row shows "0" and
        // is made read-only below.
        g.SetValue(row, kColImport, usable && (e.flags & BATCH_SELECTED) ? "1" : "0");
        g.SetCellColours(row, kColImport, text, face);
        if (!usable) g.SetCellKind(row, kColImport, pui::GridCtl::CellKind::ReadOnly);
        g.SetValue(row, kColDone, (e.flags & BATCH_IN_HISTORY) ? "Yes" : "");
        std::string name = e.name;
        const bool extra = e.flags & BATCH_EXTRA_PAGES, missing = e.flags & BATCH_MISSING_PAGES;
        const char* fault = e.fault ? Proj_FileErrorReason(e.fault) : nullptr;
        // A mismatch takes precedence over the page notes, and a known read error over the general
        // mismatch text, so a row shows one reason at most.
        if ((e.flags & BATCH_MISMATCH) && fault)
            name += logtext::Fmt("--cannot be read: %s", fault).c_str();
        else if (e.flags & BATCH_MISMATCH)
            name += "--open survey mismatch";
        else if (extra && missing)
            name += "--extra/missing pages";
        else if (extra)
            name += "--extra pages";
        else if (missing)
            name += "--missing pages";
        g.SetValue(row, kColFiles, name);
        g.SetValue(row, kColTime, e.timeText);
        g.SetValue(row, kColIndex, std::to_string(i));
    }
    g.EndUpdate();
    // The widths once the rows (and so the row headers) are there.
    static const uint16_t kPct[] = {10, 10, 60, 20, 0};
    static const uint16_t kWebPct[] = {10, 10, 80, 0, 0};
    grid_.SetColWidthsPct(web ? kWebPct : kPct, 5);

    // The password question whose values come from a file.
    QST_STORE* s = Qst_ProjectStore();
    pwdFileQst_ = 0;
    // Three outcomes: a question number when active passwords come from a file, -1 when they do
    // but no question is set, and 0 otherwise. The tests on this member require a positive number,
    // so -1 never selects a key.
    if (s && s->pwd && (s->pwd->flags & PWD_ACTIVE) && (s->pwd->flags & PWD_FROM_FILE))
        pwdFileQst_ = s->pwd->question >= 1 ? s->pwd->question : -1;
    // For sets the key is applied to page 1 alone, so a password question on another page cannot
    // serve as key.
    if (web && pwdFileQst_ > 0 && QstPage(targetQstnr_, pwdFileQst_) != 1) pwdFileQst_ = 0;
    if (web) SetItemText(kKeyGroup, "Key on Unique Respondent ID (page 1 only)");
    // Needs pwdFileQst_ settled first, because it preselects that question and sets key_, which
    // decides below whether the password box is enabled.
    FillKeys();
    pinTest_ = pwdFileQst_ > 0;
    CheckItem(kPinTest, pinTest_);
    EnableItem(kPinTest, key_ > 0 && key_ == pwdFileQst_);
    return true;
}

void CBatchImp::FillKeys() {
    const bool web = kind_ == IMP_KIND_WEBFORM;
    pui::Control& list = Item(kKeyList);
    list.ResetContent();
    list.AddString("<None>", 0);
    int pick = 0;
    key_ = 0;
    QST_STORE* s = Qst_ProjectStore();
    for (int q = 1; q <= Qst_Count(s); ++q) {
        const SCALE_RCD* sc = Qst_GetScale(s, q);
        // Written questions qualify, except those whose flags have 0x100 set and 0x80 clear.
        if (Scale_Kind(sc) != SC_WRITTEN || (sc->flags & 0x180) == 0x100) continue;
        // The password question is spared the page lookup because OnInitDialog has already set it
        // to 0 if it is not on page 1.
        if (web && q != pwdFileQst_ && QstPage(targetQstnr_, q) != 1) continue;
        // Zeroed so that the label is an empty string when the question has no record.
        char label[91] = {};
        if (const QST_RCD* r = Qst_Get(s, q)) Qst_CatRptLabelAnsi(r, label, 90);
        // The question number travels as item data because list positions do not follow it: if Q2
        // and Q7 qualify, they stand at different positions from their numbers. "<None>" carries
        // 0.
        const int at = list.AddString(logtext::Fmt("Q%d: %s", q, label), q);
        if (q == pwdFileQst_) {
            pick = at;
            key_ = q;
        }
    }
    list.SetCurSel(pick);
}

void CBatchImp::OnKeyChange() {
    pui::Control& list = Item(kKeyList);
    const int sel = list.GetCurSel();
    // No selection counts as no key, the same as "<None>".
    key_ = sel >= 0 ? int(list.GetItemData(sel)) : 0;
    const bool on = key_ > 0 && key_ == pwdFileQst_;
    EnableItem(kPinTest, on);
    // Restores the remembered choice; while another key is selected the box is just disabled and
    // pinTest_ keeps its value.
    if (on) CheckItem(kPinTest, pinTest_ ? 1 : 0);
}

void CBatchImp::SetChecks(int mode) {
    pui::GridCtl& g = *grid_.Grid();
    // Import cells of unusable rows are read-only, so the lock is lifted for the writes and put
    // back at the end.
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    for (int r = 1; r <= g.GetRowCount(); ++r) {
        const size_t i = size_t(std::atoi(g.GetValue(r, kColIndex).c_str()));
        // A row whose index lies outside the list is left as it is.
        if (i >= entries_.size()) continue;
        const BATCH_FILE_ENTRY& e = entries_[i];
        // Unusable rows are cleared in each mode. With mode 2, a usable row already in the history
        // is cleared and the other usable rows are set.
        const bool off = !Usable(e) || mode == 0 || (mode == 2 && (e.flags & BATCH_IN_HISTORY));
        g.SetValue(r, kColImport, off ? "0" : "1");
    }
    g.EndUpdate();
    grid_.RestoreReadOnly(saved);
}

// Carries one file from opening through matching and import to the project save. It raises at most
// one of the three counters, and a failure ends with the error status cleared so the next file can
// run.
void CBatchImp::ImportOneFile(const char* path, int* errors, int* empty, int* mismatches,
                              int firstPage) {
    MORVELL_UTIL* u = U();
    IMPORT_RUN* run = nullptr;
    Imp_NewRun(&run, kind_, 0);
    if (!run) {
        ++*errors;
        ClearFailure();
        return;
    }
    Imp_SetSourcePath(run, path);
    pui::Wnd* frame = App_GetMainFrame();
    const int open = Imp_OpenSource(run, frame, 1);
    if (open != 0) {
        // Negative results count as empty and positive ones as errors.
        ++*(open < 0 ? empty : errors);
        ImpSheet_FreeRun(&run);
        ClearFailure();
        return;
    }
    ImpMaps_Load(ImpMaps_Project(), run, 0, 0);
    ImpMap_SetKeyDefaults(&run->working, run);
    QST_STORE* s = Qst_ProjectStore();
    // The password test runs only when asked for on the key's password
    // file.
    const bool pin = firstPage && key_ > 0 && pinTest_ && pwdFileQst_ > 0;
    // Written after the maps and key defaults are in place, so the user's key has the last word.
    // Later pages of a set are not given this key.
    if (firstPage && key_ > 0) {
        run->working.keyQst = int16_t(key_);
        run->working.flags |= IMP_MAP_KEYED;
    }
    // The run's own password data is released and reset first, so without the test it stays at its
    // initial state; with the test it gets a copy of the project's settings.
    if (pwdFileQst_ > 0) {
        Qst_FreePwdQst(&run->pwd);
        Qst_InitPwdQst(&run->pwd);
        if (pin && s && s->pwd) Qst_CopyPwdQst(s->pwd, &run->pwd);
    }
    // Page files go into the questionnaire whose page 1 was used to choose the possible keys.
    if (kind_ == IMP_KIND_WEBFORM) run->working.intoQstnr = int16_t(targetQstnr_);
    // If an error is already pending from the preparation, the import is not started. The code
    // just has to be nonzero, so that the file is counted as an error below.
    int rc = Pending(u) ? 0xD011 : 0;
    if (rc == 0) {
        std::string scan, file;
        rc = Imp_Run(run, frame, 0, &scan, &file);
    }
    if (rc != 0) {
        ++*errors;
    } else if (!ImpSheet_SaveImported(frame)) {
        // The save transfers the answers; a failed one took the run's
        // history entry back and left the project file as it was.
        ++*errors;
    } else if (run->mismatchCount > 0) {
        ++*mismatches;
    }
    // Freed last because the branches above still read the run's mismatch count.
    ImpSheet_FreeRun(&run);
    ClearFailure();
}

// Collects the checked rows, tests the password file, then imports the entries in grid order and
// reports the totals. The two early returns leave the dialog open for a correction.
void CBatchImp::OnOK() {
    pui::GridCtl& g = *grid_.Grid();
    int selected = 0;
    std::vector<size_t> order;
    for (int r = 1; r <= g.GetRowCount(); ++r) {
        const size_t i = size_t(std::atoi(g.GetValue(r, kColIndex).c_str()));
        if (i >= entries_.size()) continue;
        BATCH_FILE_ENTRY& e = entries_[i];
        if (grid_.GetCellText(r, kColImport) == "1") {
            // The flag follows the grid, so the entries returned by Entries() show what was
            // chosen.
            e.flags |= BATCH_SELECTED;
            order.push_back(i);
            ++selected;
        } else {
            e.flags &= ~BATCH_SELECTED;
        }
    }
    if (selected == 0) {
        pui::MessageBox(this, "No files selected to be imported", "Batch Import", kWarn);
        return;
    }
    QST_STORE* s = Qst_ProjectStore();
    // Tested once before any import starts, so a missing password file stops the batch instead of
    // affecting each file in turn.
    if (key_ > 0 && pinTest_ && key_ == pwdFileQst_) {
        const char* file = s && s->pwd && s->pwd->text ? s->pwd->text : "";
        if (!pbase::FileExists(file)) {
            pui::MessageBox(
                this,
                logtext::Fmt("The password file %s for Q%d does not exist or has been moved.", file,
                             key_),
                "Batch Import", kWarn);
            return;
        }
    }
    const bool web = kind_ == IMP_KIND_WEBFORM;
    pui::Control& bar = Item(kProgress);
    // Three chosen sets of 4 pages give 12 steps; three single files give 3.
    bar.SetRange(0, web ? selected * pagesPerSet_ : selected);
    bar.SetPos(0);
    ShowItem(kProgress, true);
    for (int id : {int(kClearAll), int(kSetNotImported), int(kSetAll)})
        ShowItem(id, false);
    for (int id :
         {int(kGrid), int(kKeyList), int(kPinTest), int(pui::kIdOk), int(pui::kIdCancel), 9})
        EnableItem(id, false);
    int errors = 0, empty = 0, mismatches = 0, missing = 0, done = 0;
    for (size_t i : order) {
        const BATCH_FILE_ENTRY& e = entries_[i];
        bar.SetPos(++done);
        if (!web) {
            const std::string path =
                pbase::PathJoin(folder_, std::string(e.name) + Extension(kind_));
            // A single file always counts as a first page, so the chosen key applies to each one.
            ImportOneFile(path.c_str(), &errors, &empty, &mismatches, 1);
            continue;
        }
        const std::string prefix = SetPrefix(folder_, e);
        for (int page = 1; page <= pagesPerSet_; ++page) {
            // Page 1 was counted at the top of the outer loop.
            if (page > 1) bar.SetPos(++done);
            const std::string path = prefix + std::to_string(page) + ".sdh";
            // With irregular sets accepted, an absent page is counted as missing and not opened.
            // Otherwise each page is passed on, and one that fails to open is counted by
            // ImportOneFile.
            if (!acceptIrregular_ || pbase::FileExists(path))
                ImportOneFile(path.c_str(), &errors, &empty, &mismatches, page == 1);
            else
                ++missing;
        }
    }
    // For sets, the number here is the count of sets, while the counts in the note go by page
    // file; one set with two bad pages adds 2 to the errors.
    std::string text = logtext::Fmt("Batch Import completed on %d files.  See File History for "
                                    "logs on details for each imported file.",
                                    selected);
    if (errors > 0 || empty > 0 || missing > 0 || mismatches > 0) {
        text += "\r\n\r\nNOTE:  ";
        if (errors > 0)
            text += logtext::Fmt("%d files had errors so they could not be imported.  ", errors);
        if (empty > 0) text += logtext::Fmt("%d files were empty and skipped.  ", empty);
        if (missing > 0)
            text += logtext::Fmt("%d page files were missing from the 1 to %d range.  ", missing,
                                 pagesPerSet_);
        if (mismatches > 0)
            text +=
                logtext::Fmt("%d files imported with some answer-scale mismatches.", mismatches);
    }
    pui::MessageBox(this, text, "Batch Import", pui::kMbOk | pui::kMbIconInformation);
    EndDialog(pui::kIdOk);
}

// ---- the sheet's batch step ----

int Batch_Offer(int kind, const char* path, pui::Wnd* parent) {
    // Both dialogs exist before the search because FindBatchFiles is given the batch dialog, into
    // which ScanFiles later puts its list.
    CAskBatch ask(parent);
    CBatchImp batch(parent);
    std::string message;
    if (!ask.FindBatchFiles(kind, path, &batch, &message)) {
        // No batch and nothing to say means an ordinary single import, so the sheet goes on
        // without a question.
        if (message.empty()) return 1;
        return pui::MessageBox(parent,
                               message + "\r\n\r\nDo you want to proceed with this one file?",
                               "Batch Import", pui::kMbYesNo | pui::kMbIconWarning) == pui::kIdYes
                   ? 1
                   : 0;
    }
    const int how = ask.DoModal();
    if (how == CAskBatch::kThisFile) return 1;
    // Any result other than 1 or "This File Only" is a cancel and ends the import.
    if (how != 1) return 0;
    batch.DoModal();
    // The batch dialog's own result does not matter: whether it imported or was cancelled, the
    // sheet must not import the picked file as well.
    return 0;
}
