/*
 * Edits one data pipe on a working copy and writes it back to the web-survey settings when the
 * user accepts it. Pub_EditPipe binds the sheet to a new, existing or copied pipe and runs it
 * inside an update bracket. The pages share one DATA_PIPE record: a source page loads its controls
 * from it when it becomes active and stores them when it is left. The checks and the final store
 * read that record, not the controls, so the controls must be stored first. Switching between text
 * file and database changes the kind in the record and swaps the first page, through a posted
 * message.
 */
#include "publish_ui/pipe_dlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/log_text.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"

namespace {

// The low four bits of the pipe's flags hold its kind, so the option bits begin at bit 4. Code
// that changes the kind must mask with 0xF to leave these alone.
enum : uint32_t {
    kSeparate = 1u << 4,
    kLabels = 1u << 5,
    kFieldNames = 1u << 6,
    kNoBlank = 1u << 7,
    kAllQuotes = 1u << 8,
    kAddIfMissingSql = 1u << 9,
    kAddIfMissingSvy = 1u << 10,
    kUpdateAll = PIPE_UPDATE_ALL,
    kReplaceIfEmpty = PIPE_REPLACE_IF_EMPTY,
    kApplyIfNotEmpty = 1u << 13,
    kNoArchive = 1u << 14,
    kNoPartials = 1u << 15,
};

// Both source pages use the ids for the name, the kind radios, the page list and the layout
// radios, so a change to one of those touches two dialog templates.
enum : int {
    kName = 5041,
    kNameLabel = 5042,
    kAsciiRadio = 4752,
    kSqlRadio = 4753,
    kPageList = 4758,
    kPageLabel = 4766,
    kSeparateRadio = 4754,
    kCombinedRadio = 4755,
    kNumbersRadio = 4756,
    kLabelsRadio = 4757,
    kExportAsLabel = 4768,
    // Text-file page.
    kFile = 4759,
    kBrowse = 4780,
    kNoArchiveBox = 5040,
    kNoPartialsBox = 5043,
    kDelimiters = 4744,
    kCheckboxLabel = 4777,
    kFirstLabel = 4778,
    kNormalRadio = 4760,
    kNamesRadio = 4761,
    kQuotesLabel = 4779,
    kAsNeededRadio = 4762,
    kAllQuotesRadio = 4763,
    kBlankBox = 4764,
    // Database page.
    kTable = 4639,
    kConn = 4638,
    kSqlCheckboxLabel = 2985,
    kMissSqlLabel = 4769,
    kMissSqlAdd = 2076,
    kMissSqlSkip = 2344,
    kMissSvyLabel = 4770,
    kMissSvyAdd = 4771,
    kMissSvySkip = 4772,
    kDupLabel = 4773,
    kUpdateAllRadio = 4748,
    kSkipAllRadio = 4750,
    kReplaceLabel = 4774,
    kReplaceAlways = 4775,
    kReplaceIfEmptyRadio = 3388,
    kApplyLabel = 4776,
    kApplyAlways = 3390,
    kApplyIfNotEmptyRadio = 4746,
};

// The sheet's own notices, posted so that no page is removed while one of
// its handlers runs.
enum : uint32_t { kMsgSwitchKind = 0x0400 + 60, kMsgTurnPage = 0x0400 + 61 };

// The position in the delimiter list is the index into both arrays, so they must keep the same
// order and length.
const char kDelimChars[4] = {',', '\t', '|', ';'};
const char* const kDelimNames[4] = {"Comma", "Tab", "| pipe", "Semicolon"};

MORVELL_UTIL* U() {
    return App_GetUtil();
}

// Replaces a text block owned by the pipe. The old block is released first; an empty text gets no
// new one, and ValidatePipe counts that as missing.
void SetBlock(char** holder, const std::string& text) {
    MORVELL_UTIL* u = U();
    if (*holder) u->ShoFree(reinterpret_cast<void**>(holder));
    if (!text.empty()) u->ShoStrCpy(holder, text.c_str());
}

std::string Text(const char* t) {
    return t ? t : "";
}

// The 26 bytes include the terminator, so a longer name is cut to 25 characters.
void PipeName(char* name, const std::string& text) {
    std::snprintf(name, 26, "%s", text.c_str());
}

bool IsPipeIn(int kind) {
    return kind == 0 || kind == 2;
}

// The radio pair shows a flag: the second button when it is set. (The ids
// of a pair are not in order, so no id range is used.)
void ShowPair(pui::Dialog& d, int off, int on, bool set) {
    d.CheckItem(off, set ? 0 : 1);
    d.CheckItem(on, set ? 1 : 0);
}

} // namespace

// ---- What the pages share ----

bool CWexPipePage::OnApply() {
    return sheet_->ValidatePipe(this);
}

void CWexPipePage::OnOK() {
    sheet_->StorePipe(this);
}

void CWexPipePage::OnHelp() {
    App_WebHelpTopic(sheet_->Help());
}

// Entry 0 stands before the pages, so the selected index is the page number itself and can be
// stored in the pipe unchanged. Without a page list the document's own page count is used, and
// without a document entry 0 stands alone.
void CWexPipePage::FillPageList(int id) {
    pui::Control& c = Item(id);
    c.ResetContent();
    c.AddString("0=EL");
    const PAGE_LIST* l = Doc_GetPageList(sheet_->Doc());
    const int pages = l ? l->pages : (sheet_->Doc() ? sheet_->Doc()->pageCount : 0);
    for (int p = 1; p <= pages; p++)
        c.AddString(std::to_string(p));
}

// ---- Text-file page ----

bool CWexPipeAscii::OnInitDialog() {
    const bool in = Kind() == 0;
    if (in) {
        FillPageList(kPageList);
        for (int id : {kExportAsLabel, kNumbersRadio, kLabelsRadio, kQuotesLabel, kAsNeededRadio,
                       kAllQuotesRadio, kBlankBox})
            ShowItem(id, false);
    } else {
        ShowItem(kPageLabel, false);
        ShowItem(kPageList, false);
        ShowItem(kBrowse, false);
    }
    pui::Control& d = Item(kDelimiters);
    d.ResetContent();
    for (const char* n : kDelimNames)
        d.AddString(n);
    // The lists and the visibility above are set up again whenever the dialog is rebuilt, but the
    // handlers are registered on the first build alone.
    if (!FirstBuild()) return true;
    On(pui::Notify::Clicked, kBrowse, [this] { Browse(); });
    // The fields are stored while the kind still matches this page. SwitchKind changes the kind
    // and then removes the page without storing anything from it.
    On(pui::Notify::Clicked, kSqlRadio, [this] {
        StoreFields();
        sheet_->PostMessage(kMsgSwitchKind);
    });
    for (int id : {kSeparateRadio, kCombinedRadio, kNormalRadio, kNamesRadio})
        On(pui::Notify::Clicked, id, [this] { sheet_->FieldsPage().DiscardGrid(); });
    return true;
}

bool CWexPipeAscii::OnSetActive() {
    const bool in = Kind() == 0;
    sheet_->SetHelp(in ? 744 : 763);
    // The click that switched away from this page left the other radio marked, so the right one is
    // set again each time the page comes up.
    CheckRadio(kAsciiRadio, kSqlRadio, kAsciiRadio);
    SetItemText(kName, pipe_->name);
    SetItemText(kFile, Text(pipe_->fileName));
    ShowItem(kNoArchiveBox, !in);
    ShowItem(kNoPartialsBox, !in);
    if (!in) {
        CheckItem(kNoArchiveBox, Flag(kNoArchive));
        CheckItem(kNoPartialsBox, Flag(kNoPartials));
    }
    ShowPair(*this, kNormalRadio, kNamesRadio, Flag(kFieldNames));
    ShowPair(*this, kCombinedRadio, kSeparateRadio, Flag(kSeparate));
    // With no match the index stays -1 and no entry is selected; StoreFields then leaves the
    // delimiter alone.
    int sel = -1;
    for (int i = 0; i < 4; i++)
        if (pipe_->delimiter == kDelimChars[i]) sel = i;
    Item(kDelimiters).SetCurSel(sel);
    if (in) {
        Item(kPageList).SetCurSel(pipe_->page);
    } else {
        ShowPair(*this, kNumbersRadio, kLabelsRadio, Flag(kLabels));
        ShowPair(*this, kAsNeededRadio, kAllQuotesRadio, Flag(kAllQuotes));
        // The box shows the opposite of the flag: checked means kNoBlank is clear. StoreFields
        // turns it round again.
        CheckItem(kBlankBox, !Flag(kNoBlank));
    }
    return true;
}

void CWexPipeAscii::StoreFields() {
    const bool in = Kind() == 0;
    PipeName(pipe_->name, GetItemText(kName));
    // A stored delimiter that is none of the four stays as it was.
    int sel = Item(kDelimiters).GetCurSel();
    // The delimiter is stored before the file name because the default extension below depends on
    // it.
    if (sel >= 0 && sel < 4) pipe_->delimiter = kDelimChars[sel];
    if (!in) {
        std::string f = logtext::Trimmed(GetItemText(kFile).substr(0, 1000));
        if (!f.empty()) {
            // A dot counts as an extension only after the last separator. In "out.d/answers" the
            // dot is at 3 and the separator at 5, so a comma-delimited pipe gets
            // "out.d/answers.csv"; other delimiters give ".asc". An empty name gets no extension,
            // so ValidatePipe can still see that it is missing.
            size_t sep = f.find_last_of("/\\");
            size_t dot = f.rfind('.');
            if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
                f += pipe_->delimiter == ',' ? ".csv" : ".asc";
        }
        SetBlock(&pipe_->fileName, f);
    } else {
        // A pipe-in names a file that is to be read, so the text is kept as typed, up to 260
        // characters, with no trimming and no added extension.
        SetBlock(&pipe_->fileName, GetItemText(kFile).substr(0, 260));
    }
    SetFlag(kFieldNames, IsItemChecked(kNamesRadio) != 0);
    SetFlag(kSeparate, IsItemChecked(kSeparateRadio) != 0);
    if (!in) {
        SetFlag(kLabels, IsItemChecked(kLabelsRadio) != 0);
        SetFlag(kAllQuotes, IsItemChecked(kAllQuotesRadio) != 0);
        SetFlag(kNoBlank, IsItemChecked(kBlankBox) == 0);
        SetFlag(kNoArchive, IsItemChecked(kNoArchiveBox) != 0);
        SetFlag(kNoPartials, IsItemChecked(kNoPartialsBox) != 0);
    } else {
        int page = Item(kPageList).GetCurSel();
        if (page >= 0) pipe_->page = int16_t(page);
    }
}

void CWexPipeAscii::Browse() {
    pui::FileDialogArgs a;
    a.title = "ASCII Pipe-In File";
    a.defaultExt = "csv";
    a.filter = "CSV Files (.csv)|*.csv|Tab Files (.tab)|*.tab;|Text Files (.txt .asc)|*.txt;*.asc|"
               "All files (*.*)|*.*||";
    a.fileName = GetItemText(kFile);
    a.flags = pui::kHideReadOnly;
    // The chosen name goes into the control alone; it reaches the working pipe at the next
    // StoreFields.
    if (pui::FileDialog(this, a)) SetItemText(kFile, a.fileName);
}

// ---- Database page ----

bool CWexPipeSQL::OnInitDialog() {
    // One template serves three kinds: 2 pipe-in, 3 pipe-out and 4 status. The status pipe shows
    // no name, no layout choice and no kind radios, as SwitchKind has no text-file counterpart for
    // it.
    const int k = Kind();
    const bool status = k == 4;
    for (int id : {kAsciiRadio, kSqlRadio, kNameLabel, kName, kSqlCheckboxLabel, kSeparateRadio,
                   kCombinedRadio})
        ShowItem(id, !status);
    for (int id : {kPageLabel, kPageList})
        ShowItem(id, k == 2);
    for (int id : {kMissSqlLabel, kMissSqlAdd, kMissSqlSkip})
        ShowItem(id, k != 2);
    for (int id :
         {kExportAsLabel, kNumbersRadio, kLabelsRadio, kMissSvyLabel, kMissSvyAdd, kMissSvySkip,
          kDupLabel, kUpdateAllRadio, kSkipAllRadio, kReplaceLabel, kReplaceAlways,
          kReplaceIfEmptyRadio, kApplyLabel, kApplyAlways, kApplyIfNotEmptyRadio})
        ShowItem(id, k == 3);
    if (k == 2) FillPageList(kPageList);
    if (!FirstBuild()) return true;
    On(pui::Notify::Clicked, kAsciiRadio, [this] {
        StoreFields();
        sheet_->PostMessage(kMsgSwitchKind);
    });
    On(pui::Notify::Clicked, kUpdateAllRadio, [this] { ShowUpdateAll(); });
    On(pui::Notify::Clicked, kSkipAllRadio, [this] { ShowUpdateAll(); });
    for (int id : {kSeparateRadio, kCombinedRadio})
        On(pui::Notify::Clicked, id, [this] { sheet_->FieldsPage().DiscardGrid(); });
    return true;
}

bool CWexPipeSQL::OnSetActive() {
    const int k = Kind();
    sheet_->SetHelp(k == 2 ? 745 : 772);
    CheckRadio(kAsciiRadio, kSqlRadio, kSqlRadio);
    SetItemText(kName, pipe_->name);
    // The connection text is shown open to the user who edits it.
    std::string conn;
    if (!Pipe_OpenConnection(pipe_, &conn)) conn.clear();
    SetItemText(kConn, conn);
    SetItemText(kTable, Text(pipe_->table));
    if (k != 4) ShowPair(*this, kCombinedRadio, kSeparateRadio, Flag(kSeparate));
    if (k == 2) Item(kPageList).SetCurSel(pipe_->page);
    if (k == 3 || k == 4) ShowPair(*this, kMissSqlSkip, kMissSqlAdd, Flag(kAddIfMissingSql));
    if (k == 3) {
        ShowPair(*this, kMissSvySkip, kMissSvyAdd, Flag(kAddIfMissingSvy));
        ShowPair(*this, kSkipAllRadio, kUpdateAllRadio, Flag(kUpdateAll));
        ShowPair(*this, kReplaceAlways, kReplaceIfEmptyRadio, Flag(kReplaceIfEmpty));
        ShowPair(*this, kApplyAlways, kApplyIfNotEmptyRadio, Flag(kApplyIfNotEmpty));
        ShowPair(*this, kNumbersRadio, kLabelsRadio, Flag(kLabels));
        // This reads the update-all radio, so it has to follow the ShowPair that sets it.
        ShowUpdateAll();
    }
    return true;
}

// Updating all leaves no choice about replacing, so the pair is put on "always" and disabled.
// StoreFields applies the same rule by clearing kReplaceIfEmpty whenever update-all is set.
void CWexPipeSQL::ShowUpdateAll() {
    const bool all = IsItemChecked(kUpdateAllRadio) != 0;
    if (all) ShowPair(*this, kReplaceAlways, kReplaceIfEmptyRadio, false);
    EnableItem(kReplaceAlways, !all);
    EnableItem(kReplaceIfEmptyRadio, !all);
}

void CWexPipeSQL::StoreFields() {
    const int k = Kind();
    // If the new text cannot be stored, the former connection is dropped too, so that the pipe
    // does not go on using one the user has replaced.
    if (Pipe_SetConnection(pipe_, logtext::Trimmed(GetItemText(kConn).substr(0, 1000)).c_str()) !=
        0)
        SetBlock(&pipe_->connection, "");
    SetBlock(&pipe_->table, logtext::Trimmed(GetItemText(kTable).substr(0, 1000)));
    // A status pipe has these controls hidden, so its name and layout flag are left as they were.
    if (k != 4) {
        SetFlag(kSeparate, IsItemChecked(kSeparateRadio) != 0);
        PipeName(pipe_->name, GetItemText(kName));
    }
    if (k == 2) {
        int page = Item(kPageList).GetCurSel();
        if (page >= 0) pipe_->page = int16_t(page);
    }
    if (k == 3 || k == 4) SetFlag(kAddIfMissingSql, IsItemChecked(kMissSqlAdd) != 0);
    if (k == 3) {
        SetFlag(kAddIfMissingSvy, IsItemChecked(kMissSvyAdd) != 0);
        const bool all = IsItemChecked(kUpdateAllRadio) != 0;
        SetFlag(kUpdateAll, all);
        SetFlag(kReplaceIfEmpty, !all && IsItemChecked(kReplaceIfEmptyRadio) != 0);
        SetFlag(kApplyIfNotEmpty, IsItemChecked(kApplyIfNotEmptyRadio) != 0);
        SetFlag(kLabels, IsItemChecked(kLabelsRadio) != 0);
    }
}

// ---- The sheet ----

CWexPipeDlg::CWexPipeDlg(const char* caption, pui::Wnd* parent)
    : pui::PropertySheet(caption ? caption : "", parent) {}

CWexPipeDlg::~CWexPipeDlg() {
    // Whatever the working pipe still owns (nothing after OK).
    if (U()) Doc_FreePipe(&work_);
}

// A new pipe is initialised in place; otherwise the source is duplicated, so edits and Cancel do
// not touch the settings. The status pipe can be bound for editing but not for a renamed copy. On
// a result of 0 no pages have been added and the sheet must not be run.
int CWexPipeDlg::BindPipe(int mode, DOCUMENT* doc, WEB_SETTINGS* w, int list, int index, int kind) {
    mode_ = mode;
    doc_ = doc;
    web_ = w;
    list_ = list;
    index_ = index;
    if (mode == PIPE_MODE_INSERT) {
        if (Pipe_Init(&work_, kind) != 0) return 0;
    } else {
        const DATA_PIPE* src = nullptr;
        if (list == PIPE_LIST_STATUS && mode == PIPE_MODE_EDIT)
            src = Pipe_Status(w);
        else if (list == PIPE_LIST_IN && index >= 0 && index < w->pipeInCount)
            src = Pipe_Slot(w->pipeIn, index);
        else if (list == PIPE_LIST_OUT && index >= 0 && index < w->pipeOutCount)
            src = Pipe_Slot(w->pipeOut, index);
        if (!src) return 0;
        DATA_PIPE* copy = nullptr;
        if (Pipe_Copy(src, &copy) != 0 || !copy) return 0;
        // The bytes move to work_, which thereby takes over the blocks the copy points to. Just
        // the copy's outer record is freed; Doc_FreePipe here would release blocks work_ still
        // uses.
        std::memcpy(&work_, copy, sizeof work_);
        U()->ShoFree(reinterpret_cast<void**>(&copy));
        if (mode == PIPE_MODE_COPY) {
            // The prefix takes 8 of the 25 characters, so at most 17 of the old name remain.
            std::string name = std::string("Copy of ") + src->name;
            PipeName(work_.name, name);
        }
    }
    ascii_.Bind(this, &work_);
    sql_.Bind(this, &work_);
    fields_.Bind(this, &work_);
    ArrangePages();
    return 1;
}

// An empty sheet simply receives its two pages. On a filled one the field page is taken out and
// added again behind the new source page, and the new page is made active before the old one is
// removed.
void CWexPipeDlg::ArrangePages() {
    const int kind = int(work_.flags & 0xF);
    pui::PropertyPage* now = kind <= 1 ? static_cast<pui::PropertyPage*>(&ascii_) : &sql_;
    pui::PropertyPage* old = now == &ascii_ ? static_cast<pui::PropertyPage*>(&sql_) : &ascii_;
    const bool hadTwo = GetPageCount() > 1;
    if (hadTwo) RemovePage(&fields_);
    AddPage(now);
    AddPage(&fields_);
    if (hadTwo) {
        SetActivePage(now);
        RemovePage(old);
        SetActivePage(now);
    }
}

// Kinds 0 and 2 change places, as do 1 and 3, so the direction of the pipe is kept. Any other kind
// is left alone.
void CWexPipeDlg::SwitchKind() {
    uint32_t kind = work_.flags & 0xF;
    if (kind == 0 || kind == 1)
        kind += 2;
    else if (kind == 2 || kind == 3)
        kind -= 2;
    else
        return;
    // The options survive the switch: flags 0x51, a text pipe-out with kSeparate and kFieldNames
    // set, become 0x53.
    work_.flags = (work_.flags & ~0xFu) | kind;
    fields_.DiscardGrid();
    // The page left has stored its fields already.
    pui::PropertyPage* old = kind <= 1 ? static_cast<pui::PropertyPage*>(&sql_) : &ascii_;
    pui::PropertyPage* now = kind <= 1 ? static_cast<pui::PropertyPage*>(&ascii_) : &sql_;
    // The pages go from old, fields to old, new, fields and end as new, fields. The source page
    // must come first because kMsgTurnPage finds it as page 0.
    RemovePage(&fields_);
    AddPage(now);
    AddPage(&fields_);
    // The old page has nothing more to store: it goes without being left.
    RemovePage(old);
    SetActivePage(now);
}

bool CWexPipeDlg::OnInitSheet() {
    Dlg_HideApplyButton(this);
    Doc_GetLoginQsts(Doc_WebSettings(doc_), loginQsts_);
    return true;
}

intptr_t CWexPipeDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == kMsgSwitchKind) {
        SwitchKind();
        return 0;
    }
    if (msg == kMsgTurnPage) {
        pui::PropertyPage* p = wParam ? static_cast<pui::PropertyPage*>(&fields_) : GetPage(0);
        SetActivePage(p);
        return 0;
    }
    return pui::PropertySheet::OnMessage(msg, wParam, lParam);
}

// Shows the reason, then turns to the page where the fault can be mended unless it is already
// active. The turn is posted because this runs inside a page's own handler. The result is false so
// that a check can return it directly.
bool CWexPipeDlg::Refuse(const char* text, bool sourceFault) {
    pui::MessageBox(this, text, "Piping", pui::kMbOk | pui::kMbIconWarning);
    const bool fieldsActive = GetActivePage() == &fields_;
    if (sourceFault && fieldsActive) PostMessage(kMsgTurnPage, 0);
    if (!sourceFault && !fieldsActive) PostMessage(kMsgTurnPage, 1);
    return false;
}

bool CWexPipeDlg::ValidatePipe(pui::PropertyPage* caller) {
    // Each page passes its OnApply here; answering for the active one alone keeps a fault from
    // being reported twice.
    if (caller != GetActivePage()) return true;
    const DATA_PIPE& p = work_;
    const int kind = int(p.flags & 0xF);
    auto empty = [](const char* t) { return !t || !*t; };
    if (kind == 4) {
        if (empty(p.connection))
            return Refuse("A server Connection String is required for Status Out", true);
        if (empty(p.table)) return Refuse("A Table Name is required for Status Out", true);
    } else if (kind == 2 || kind == 3) {
        if (empty(p.connection))
            return Refuse("A server Connection String is required for SQL", true);
        if (empty(p.table)) return Refuse("A Table Name is required for SQL", true);
    } else {
        if (empty(p.fileName)) return Refuse("A server File name is required for ASCII", true);
        if (kind == 1) {
            // Either separator names a folder: the name may come from
            // either system.
            if (std::strpbrk(p.fileName, "/\\"))
                return Refuse(
                    "Pipe Out files are always in the project folder, so specify name only.", true);
        }
    }
    // The key test comes first, so a key with a negative question number counts as key, not
    // status. With key question 3, part 0, the items 3/0, 5/0 and -2 give one key, one field and
    // one status; kind 3 accepts that, kind 4 refuses it for the field.
    int keys = 0, status = 0, fields = 0;
    const int n = p.items ? p.itemCount : 0;
    for (int i = 0; i < n; i++) {
        const PIPE_ITEM& it = p.items[i];
        if (it.question == p.keyQuestion && it.sub[0] == p.keyPart)
            keys++;
        else if (it.question < 0)
            status++;
        else
            fields++;
    }
    // Kind 1, the text-file pipe-out, is the one kind that may go without a key.
    if (!keys && kind >= 2)
        return Refuse("Key is required to be designated and a SQL field name supplied for it",
                      false);
    if (!keys && kind == 0)
        return Refuse("Key is required to be designated and a number supplied for it", false);
    if (kind == 4 && !status) return Refuse("Page Status field name must be set", false);
    if (kind == 4 && fields)
        return Refuse("Page Status should only have names for Key and Status fields", false);
    if (kind != 4 && !fields)
        return Refuse("No question-fields are designated to be piped.", false);
    // A key question of 1 or more has to use part 0; for a question of 0 or less the part is not
    // looked at.
    if (p.keyQuestion >= 1 && p.keyPart >= 1)
        return Refuse("Cannot key on other blank text.", false);
    return true;
}

void CWexPipeDlg::StorePipe(pui::PropertyPage* caller) {
    // A second pass from another page would store a working pipe that has already been handed over
    // and emptied.
    if (caller != GetActivePage() || !web_) return;
    MORVELL_UTIL* u = U();
    // For the status list these point at the pipe-outs but stay unused, since that pipe has its
    // own branch in both cases below.
    DATA_PIPE** slots = list_ == PIPE_LIST_IN ? web_->pipeIn : web_->pipeOut;
    int16_t* count = list_ == PIPE_LIST_IN ? &web_->pipeInCount : &web_->pipeOutCount;
    int pos = 0;
    if (mode_ == PIPE_MODE_EDIT) {
        DATA_PIPE* target = nullptr;
        if (list_ == PIPE_LIST_STATUS) {
            target = Pipe_Status(web_);
            pos = 1;
        } else if (index_ >= 0 && index_ < *count) {
            target = Pipe_Slot(slots, index_);
            pos = index_ + 1;
        }
        if (!target) return;
        // Frees what the old pipe owned but keeps its record, which is then filled with the
        // working pipe.
        Doc_FreePipe(target);
        std::memcpy(target, &work_, sizeof work_);
    } else if (list_ == PIPE_LIST_STATUS) {
        DATA_PIPE* target = Pipe_Status(web_);
        if (target)
            Doc_FreePipe(target);
        else
            u->ShoAlloc(reinterpret_cast<void**>(&target), int32_t(sizeof(DATA_PIPE)));
        if (!target) return;
        std::memcpy(target, &work_, sizeof work_);
        Pipe_SetStatus(web_, target);
        pos = 1;
    } else {
        if (*count >= PIPE_LIMIT) return;
        // An insert goes before the given index; an index out of range, or a copy, goes to the
        // end.
        int at = mode_ == PIPE_MODE_INSERT && index_ >= 0 && index_ < *count ? index_ : *count;
        DATA_PIPE* rec = nullptr;
        u->ShoAlloc(reinterpret_cast<void**>(&rec), int32_t(sizeof(DATA_PIPE)));
        // The record is allocated before any slot moves, so a failure leaves the list as it was
        // and stored_ at 0.
        if (!rec) return;
        // Slots shift from the top down so that none is overwritten before it has moved. With 3
        // pipes and at = 1, slot 3 takes slot 2 and slot 2 takes slot 1; the new pipe goes into
        // slot 1, the count becomes 4 and the position given is 2.
        for (int i = *count; i > at; i--)
            Pipe_SetSlot(slots, i, Pipe_Slot(slots, i - 1));
        std::memcpy(rec, &work_, sizeof work_);
        Pipe_SetSlot(slots, at, rec);
        ++*count;
        pos = at + 1;
    }
    // The stored record now owns the blocks. Without this the sheet's destructor would free them
    // while the settings still point to them.
    Pipe_Detach(&work_);
    work_.itemCount = 0;
    stored_ = pos;
}

int Pub_EditPipe(pui::Wnd* page, int mode, DOCUMENT* doc, WEB_SETTINGS* w, const char* caption,
                 int list, int index, int kind) {
    if (list < 0 || list > 2 || !doc || !w) return 0;
    // Editing, and anything done to the status pipe, takes no new slot, so the limit does not
    // apply there.
    if (list != PIPE_LIST_STATUS && mode != PIPE_MODE_EDIT) {
        const int count = list == PIPE_LIST_IN ? w->pipeInCount : w->pipeOutCount;
        if (count >= PIPE_LIMIT) {
            char text[64];
            std::snprintf(text, sizeof text, "Unable to add more than %d pipes", int(PIPE_LIMIT));
            pui::MessageBox(page, text, "Pipes", pui::kMbOk | pui::kMbIconWarning);
            return 0;
        }
    }
    CWexPipeDlg sheet(caption, page);
    // A failed bind returns before the update bracket is opened, so there is nothing to close.
    if (!sheet.BindPipe(mode, doc, w, list, index, kind)) return 0;
    DOC_LIST* l = App_DocList();
    // The level returned here must go back to Proj_EndUpdate, which runs after Cancel as well as
    // after OK.
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, page, 0);
    return sheet.Stored();
}
