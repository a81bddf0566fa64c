/*
 * Shows the history stored with a project in a sheet of four pages and lets the user delete old
 * entries. The first page sums up the open project, and the other three are one class run with
 * kind 1 for imports, 2 for exports and 3 for publishing. That number selects the list to walk in
 * Next, the wording in FileHist_FmtEntry and the removal call in the edit dialog. List rows carry
 * the entry's position counted from 1, and a selection is resolved by walking the history again.
 * After a removal the page has to be refilled, because its rows and its selected entry refer to
 * the old list.
 */
#include "app/filehist_dlg.h"

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "platform/base/files.h"
#include "project/doclist.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "report/figure.h"
#include "util/vellcore.h"

#include <cstdio>
#include <cstring>

namespace {

// Lives for the session, but opening the project page sets it back to false.
bool gNoDocWindows;
constexpr int kHelpTopic = 254;
// A log longer than this shows its start and a note on the Imports page.
constexpr size_t kLogShown = 9900;

PROJ_HISTORY* History() {
    PROJECT* p = Proj_Get();
    return p ? Proj_History(p) : nullptr;
}

// The 64-bit time is split into its low and high halves, the form the formatter takes.
std::string Time(uint64_t t, int style) {
    MV_FILETIME ft{uint32_t(t), uint32_t(t >> 32)};
    char buf[64] = "";
    FmtFileTime(&ft, style, buf);
    return buf;
}

// Where an export or publish came from: the project as saved then, or (time
// 0) a project that had no file yet.
std::string FromProject(uint64_t saved) {
    return saved ? "from zq3 saved " + Time(saved, 0) : std::string("from a project not saved yet");
}

std::string Str(const char* s) {
    return s ? s : "";
}

// The base name and the extension of a stored path.
void SplitName(const std::string& stored, std::string& base, std::string& ext) {
    // The extension is cut from the end of the name, so base and extension joined give back the
    // whole file name, which is how the entry texts print them.
    std::string name = pbase::PathName(pbase::PathFromStored(stored));
    ext = pbase::PathExtension(name);
    base = name.substr(0, name.size() - ext.size());
}

// The position is the walk's cursor: callers start it at 0 and pass the same variable until the
// result is 0. A number other than 1 or 2 walks the publish list.
int Next(PROJ_HISTORY* h, int list, int* pos, PROJ_HIST_ENTRY** e) {
    switch (list) {
    case 1:
        return Proj_NextHistEntry(h, pos, e);
    case 2:
        return Proj_NextDataExpHist(h, pos, e);
    default:
        return Proj_NextPublishHist(h, pos, e);
    }
}

int ListCount(const PROJ_HISTORY* h, int list) {
    if (!h) return 0;
    return list == 1 ? h->importCount : list == 2 ? h->dataExpCount : h->publishCount;
}

// The text for none, else the format with the count, the count of the
// documents they are in and "s" when there is more than one document.
std::string Counted(const char* fmt, int n, int docs, const char* none) {
    // The format must take two numbers and a string, in that order. With 12 questions in 1
    // questionnaire the plural slot is empty; with 3 questionnaires it is "s". The format's own
    // first noun stays plural even for a count of 1.
    if (n <= 0) return none;
    char buf[100];
    std::snprintf(buf, sizeof buf, fmt, n, docs, docs > 1 ? "s" : "");
    return buf;
}

} // namespace

bool FileHist_NoDocWindows() {
    return gNoDocWindows;
}
void FileHist_SetNoDocWindows(bool on) {
    gNoDocWindows = on;
}

const char* FileHist_ImportKindName(uint32_t flags) {
    static const char* const kNames[] = {
        "Typewell", "Survey Project", "Comma-Delimited", "Fixed-field", "SQL",
        "Access",   "Wexform",        "Pollmark",        "Diskvane",    "Optiread"};
    // The kind is a five-bit number counted from 1, so kind 3 reads the third name; 0 and anything
    // above 10 have no name. The tab bit changes the name of kind 3 alone.
    int kind = int((flags >> HIST_IMP_KIND_SHIFT) & 0x1F);
    if (kind < 1 || kind > 10) return nullptr;
    if (kind == 3 && (flags & HIST_IMP_TAB)) return "Tab-Delimited";
    return kNames[kind - 1];
}

const char* FileHist_ExportKindName(uint32_t flags) {
    static const char* const kNames[] = {"Comma-Delimited", "Fixed-field", "Typewell",
                                         "Pollmark 3.0",    "SQL",         "Access"};
    // The low three bits hold the kind, and the bits above them choose a variant. Flags 0x9 are
    // kind 1 with the tab bit, "Tab-Delimited"; 0x14 is kind 4 with bit 0x10, "Pollmark 2.0",
    // where plain 4 gives "Pollmark 3.0".
    int kind = int(flags & 7);
    if (kind < 1 || kind > 6) return nullptr;
    if (kind == 1 && (flags & 0x8)) return "Tab-Delimited";
    if (kind == 4 && (flags & 0x10)) return "Pollmark 2.0";
    return kNames[kind - 1];
}

const char* FileHist_PublishTargetName(uint32_t flags) {
    static const char* const kNames[] = {"Typewell", "Wexform", "Diskvane", "Optiread",
                                         "Web Report"};
    // The low four bits count from 1, so 5 is "Web Report", while 0 and 6 to 15 answer null.
    int target = int(flags & 0xF);
    return target >= 1 && target <= 5 ? kNames[target - 1] : nullptr;
}

std::string FileHist_FmtEntry(int list, const PROJ_HIST_ENTRY* e) {
    if (!e) return {};
    // Bounds the finished line: snprintf cuts a longer text to 1399 characters. Unknown kinds come
    // through Str as an empty name, so the sentence is still built.
    char buf[1400];
    std::string text = Str(e->text);
    if (list == 1) {
        int kind = int((e->flags >> HIST_IMP_KIND_SHIFT) & 0x1F);
        std::string name = Str(FileHist_ImportKindName(e->flags));
        std::string at = Time(e->opTime, 0);
        // Kinds 5 and 6 are the databases; their text is printed whole, because it is not split as
        // a file path.
        if (kind == 5 || kind == 6) {
            std::snprintf(buf, sizeof buf, "%s Import at %s from database %s", name.c_str(),
                          at.c_str(), text.c_str());
        } else if (kind == 7 && (e->flags & HIST_IMP_WEB_MASK)) {
            // "server|survey"; without a '|' the whole text is the server.
            size_t bar = text.find('|');
            // "host|42" gives server "host" and survey "42". Without a bar, find returns npos and
            // substr takes the whole text, so the survey is left empty.
            std::string server = text.substr(0, bar);
            std::string survey = bar == std::string::npos ? "" : text.substr(bar + 1);
            std::snprintf(buf, sizeof buf,
                          "Wexform at %s downloaded and imported survey %s from server %s",
                          at.c_str(), survey.c_str(), server.c_str());
        } else {
            // For a file import the second time is printed as it is after the file name, whereas
            // exports and publishes read it as the save time of the project they came from.
            std::string base, ext;
            SplitName(text, base, ext);
            std::snprintf(buf, sizeof buf, "%s Import at %s of file %s%s %s", name.c_str(),
                          at.c_str(), base.c_str(), ext.c_str(), Time(e->secondTime, 0).c_str());
        }
    } else if (list == 2) {
        int kind = int(e->flags & 7);
        std::string name = Str(FileHist_ExportKindName(e->flags));
        if (kind == 5 || kind == 6)
            std::snprintf(buf, sizeof buf, "%s export at %s to database %s %s", name.c_str(),
                          Time(e->opTime, 0).c_str(), text.c_str(),
                          FromProject(e->secondTime).c_str());
        else {
            std::string base, ext;
            SplitName(text, base, ext);
            std::snprintf(buf, sizeof buf, "%s export at %s to file %s%s %s", name.c_str(),
                          Time(e->opTime, 0).c_str(), base.c_str(), ext.c_str(),
                          FromProject(e->secondTime).c_str());
        }
    } else {
        std::snprintf(buf, sizeof buf, "To %s %s at %s %s",
                      Str(FileHist_PublishTargetName(e->flags)).c_str(), text.c_str(),
                      Time(e->opTime, 0).c_str(), FromProject(e->secondTime).c_str());
    }
    return buf;
}

// ---- Project ----

bool CHistProj::OnInitDialog() {
    PROJ_HISTORY* h = History();
    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    // Both a data file path and a history are needed; a project that has never been saved shows as
    // untitled with the details hidden.
    if (path && *path && h) {
        SetItemText(2647, std::string("Open Survey: ") + path);
        long all = 0, system = 0, small = 0;
        int chunks = 0, entries = 0;
        App_GetUtil()->HeapUsage(&small, &all, &system, &chunks, &entries);
        int64_t size = pbase::FileSize(path);
        char buf[600];
        // Sizes are rounded to the nearest kilobyte by adding 512 first: 1535 bytes give 1 and
        // 1536 give 2. A file size that could not be read comes back negative and counts as 0.
        std::snprintf(buf, sizeof buf,
                      "Created %s\r\n      %s\r\n\r\nLast saved %s; file size was %d kb\r\n\r\nRAM "
                      "used for this project %d kb; allocated for this session %d kb",
                      Time(h->created, 1).c_str(), Str(h->createdAs).c_str(),
                      Time(h->saved, 1).c_str(), int(((size < 0 ? 0 : size) + 512) / 1024),
                      int((all + 512) / 1024), int((system + 512) / 1024));
        SetItemText(2649, buf);
    } else {
        SetItemText(2647, "Open Survey: [Untitled]");
        ShowItem(2649, false);
    }
    PROJECT* p = Proj_Get();
    auto* l = p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    // Without a document list the three count items keep the text of the dialog resource.
    if (l) {
        PROJ_ACCESS* a = Proj_Access(p);
        auto* store = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
        int qsts = store ? Qst_Count(store) : 0;
        int qstnrs = Proj_CountQstnrs(l);
        int rpts = Proj_CountRpts(l, 0);
        std::string q =
            Counted("%d Questions in\r\n%d Questionnaire%s", qsts, qstnrs, "No Questions");
        int forms = Ans_GetFormCount();
        std::string f = forms > 0
                            ? std::to_string(forms) + " Respondent Form" + (forms > 1 ? "s" : "")
                            : "No Respondents";
        int figs = Fig_Count(Fig_ProjectList());
        std::string r = Counted("%d Figures in\r\n%d Report%s", figs, rpts, "No Figures");
        // The lock numbers 1, 2 and 3 stand for questions, forms and reports here, and each note
        // goes under the count it concerns.
        if (Proj_IsChangeLocked(a, 1)) q += "\r\n[Locked]";
        if (Proj_IsChangeLocked(a, 2)) f += "\r\n[Locked]";
        if (Proj_IsChangeLocked(a, 3)) r += "\r\n[Locked]";
        SetItemText(3713, q);
        SetItemText(3714, f);
        SetItemText(3715, r);
    }
    CheckItem(2653, (App_GetOptions()->flags & APP_OPT_HISTORY_OPEN) ? 1 : 0);
    // The option is written at the click, not when the sheet closes, so there is nothing to
    // confirm or undo.
    On(pui::Notify::Clicked, 2653, [this] {
        APP_OPTIONS* o = App_GetOptions();
        o->flags = IsItemChecked(2653) ? (o->flags | APP_OPT_HISTORY_OPEN)
                                       : (o->flags & ~uint32_t(APP_OPT_HISTORY_OPEN));
    });
    // Cleared together with the check box below, so the box and the variable agree at the start
    // and the choice has to be made anew each time.
    gNoDocWindows = false;
    ShowItem(4627, App_HasTechSupport());
    CheckItem(4627, 0);
    On(pui::Notify::Clicked, 4627, [this] { gNoDocWindows = IsItemChecked(4627) != 0; });
    // The five pictures (bitmaps 1341, 1339, 1345, 1339 and 1343 in items
    // 3718, 3721, 3719, 3722 and 3720) are not among the resources: the
    // items stay empty.
    return true;
}

void CHistProj::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// ---- the list pages ----

CHistList::CHistList(int kind)
    : PropertyPage(kind == 1   ? 1100
                   : kind == 2 ? 1102
                               : 1104),
      kind_(kind), listId_(kind == 1   ? 2933
                           : kind == 2 ? 3003
                                       : 4029),
      logId_(kind == 1   ? 2934
             : kind == 2 ? 3004
                         : 4030) {
    // The handlers are bound once in the constructor, using the item numbers picked for this kind.
    On(pui::Notify::SelChange, listId_, [this] { ShowSelected(); });
    On(pui::Notify::Clicked, 2943, [this] {
        // The copy takes the entry's full log, including what the page leaves out of a long import
        // log. The same test enables the button in ShowSelected.
        if (selected_ && selected_->log && *selected_->log) {
            pui::ClipData d;
            d.SetText(selected_->log);
            pui::ClipboardSet(d);
        }
    });
    On(pui::Notify::Clicked, 4031, [this] {
        CEditHist dlg(this);
        dlg.kind = kind_;
        // The edit dialog ends with OK after a removal has been carried out, so a cancelled one
        // leaves the list and its selection alone.
        if (dlg.DoModal() == pui::kIdOk) Fill();
    });
}

bool CHistList::OnInitDialog() {
    Fill();
    return true;
}

void CHistList::Fill() {
    pui::Control& list = Item(listId_);
    list.ResetContent();
    PROJ_HISTORY* h = History();
    PROJ_HIST_ENTRY* e = nullptr;
    int index = 0;
    // Each row stores the entry's position, 1 for the first, as item data. ShowSelected looks
    // entries up by that number and so does not depend on the row order. A missing history leaves
    // the list empty.
    for (int pos = 0; h && Next(h, kind_, &pos, &e);)
        list.AddString(FileHist_FmtEntry(kind_, e), ++index);
    if (list.GetCount() > 0) list.SetCurSel(0);
    EnableItem(4031, list.GetCount() > 0);
    // Called outright to bring the log and the copy button in line with the new list, also when it
    // is empty.
    ShowSelected();
}

void CHistList::ShowSelected() {
    pui::Control& list = Item(listId_);
    // Dropped before the search, because the entry it pointed to may have been removed since.
    selected_ = nullptr;
    int sel = list.GetCurSel();
    PROJ_HISTORY* h = History();
    if (sel >= 0 && h) {
        int want = int(list.GetItemData(sel));
        PROJ_HIST_ENTRY* e = nullptr;
        int index = 0;
        // The walk numbers entries exactly as Fill did, so the history must not change between the
        // two without a refill.
        for (int pos = 0; Next(h, kind_, &pos, &e);)
            if (++index == want) selected_ = e;
    }
    std::string log = selected_ ? Str(selected_->log) : "";
    // A log of exactly 9900 characters is shown whole; one more and it is cut to 9900 with the
    // note added. Export and publish logs are not cut.
    if (kind_ == 1 && log.size() > kLogShown) {
        log.resize(kLogShown);
        log += "\r\n\r\n... MORE -- Copy to clipboard and display elsewhere to see all ...";
    }
    SetItemText(logId_, log);
    EnableItem(2943, selected_ && selected_->log && *selected_->log);
}

void CHistList::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// ---- the sheet ----

CHistDlg::CHistDlg(const char* title, pui::Wnd* parent, int firstPage)
    : PropertySheet(title ? title : "File History", parent) {
    // The order of these calls fixes the page numbers 0 to 3 that firstPage refers to; a number
    // outside them starts on the project page.
    AddPage(&proj);
    AddPage(&data);
    AddPage(&exp);
    AddPage(&pub);
    SetStartPage(firstPage >= 0 && firstPage < 4 ? firstPage : 0);
}

bool CHistDlg::OnInitSheet() {
    Dlg_HideApplyButton(this);
    // Options and removals take effect as they are made, so the sheet needs just one button, and
    // Cancel serves as Close.
    Item(pui::kIdCancel).SetText("Close");
    Item(pui::kIdOk).Show(false);
    return true;
}

// ---- Edit History ----

int CEditHist::Count() const {
    return ListCount(History(), kind);
}

bool CEditHist::OnInitDialog() {
    static const char* const kCaptions[] = {"Edit Import History", "Edit Export History",
                                            "Edit Publish History"};
    static const char* const kWords[] = {"IMPORT", "EXPORT", "PUBLISH"};
    // The caller sets kind before DoModal. A value outside 1 to 3 would index past the caption
    // tables, so the dialog ends as cancelled.
    if (kind < 1 || kind > 3) {
        EndDialog(pui::kIdCancel);
        return false;
    }
    SetText(kCaptions[kind - 1]);
    char buf[80];
    std::snprintf(buf, sizeof buf, "Remove all %d %s items", Count(), kWords[kind - 1]);
    SetItemText(4034, buf);
    pui::Control& drop = Item(4032);
    // The prompt takes row 0, which puts history entry n in row n; OnOK relies on this.
    drop.AddString("Pick One", 0);
    PROJ_HIST_ENTRY* e = nullptr;
    int index = 0;
    for (int pos = 0; Next(History(), kind, &pos, &e);)
        drop.AddString(Time(e->opTime, 0), ++index);
    drop.SetCurSel(0);
    // The date list can be used just while the selection button is checked. Both buttons call
    // this, and one direct call sets the opening state.
    auto follow = [this] { EnableItem(4032, IsItemChecked(4033) != 0); };
    On(pui::Notify::Clicked, 4033, follow);
    On(pui::Notify::Clicked, 4034, follow);
    follow();
    return true;
}

void CEditHist::OnOK() {
    int radio = IsItemChecked(4034) ? 4034 : IsItemChecked(4033) ? 4033 : 0;
    int n = 0;
    char buf[200];
    if (radio == 0) {
        pui::MessageBox(this, "Need to pick whether to remove all or a selection.", "History",
                        pui::kMbIconWarning);
        return;
    }
    if (radio == 4034) {
        n = Count();
        std::snprintf(buf, sizeof buf,
                      "You have asked to remove all %d items.\r\n\r\nOk to remove them?", n);
    } else {
        pui::Control& drop = Item(4032);
        // The row number doubles as the number of items: picking row 3 asks for 3 items, that date
        // and the two before it in the list. This needs the history to run from oldest to newest
        // and the combo to keep the order of adding. Row 0 is the prompt and -1 means no
        // selection, so both are turned away.
        n = drop.GetCurSel();
        if (n <= 0) {
            pui::MessageBox(this, "Need to pick a date to set removal limit.", "History",
                            pui::kMbIconWarning);
            return;
        }
        std::snprintf(buf, sizeof buf,
                      "You have selected the %d items at and before %s to be "
                      "removed.\r\n\r\nOk to remove them?",
                      n, drop.GetItemText(n).c_str());
    }
    // An answer other than Yes leaves the dialog open with the choices intact.
    if (pui::MessageBox(this, buf, "History", pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return;
    PROJ_HISTORY* h = History();
    // The kind was checked when the dialog opened, so the last branch stands for 3, publishing.
    if (kind == 1)
        Proj_RemoveImportHist(h, n);
    else if (kind == 2)
        Proj_RemoveDataExpHist(h, n);
    else
        Proj_RemovePublishHist(h, n);
    // OK is the signal for the list page to refill itself.
    EndDialog(pui::kIdOk);
}
