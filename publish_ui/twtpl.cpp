/*
 * Publishes the project's template to an .sdt file chosen in a dialog and records the attempt in
 * the project's export history. OnOK turns the typed text into a usable path, settles the folder
 * and overwrite questions, stores the path in the document list and then calls
 * Pub_WriteTypewellTemplate, which reads it back from there. The writing itself goes through a
 * replaceable function pointer. Errors travel on the utility object's error stack, which must be
 * empty when the write starts, and the log text built along the way feeds both the history entry
 * and the results window.
 */
#include "publish_ui/twtpl.h"

#include "publish_ui/pubresults.h"

#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/sdfile.h"
#include "util/arrays.h"

#include <cctype>

namespace {

constexpr uint16_t kSrcWrite = 0xD132;
constexpr int kResultsHelp = 294;
constexpr const char* kCaption = "Publish Typewell";
constexpr const char* kIncomplete = "\r\n\r\n****** Publishing incomplete due to error.";

PUB_SDF_WRITER gWriter = nullptr;

// The project's utility object (the one started last; the program's own).
MORVELL_UTIL* U() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    return u ? u : App_GetUtil();
}

// Takes the entries above depth off the stack.
void DropTo(MORVELL_UTIL* u, int depth) {
    while (u->ErrStat_HowMany() > depth)
        u->ErrStat_Clear(0);
}

int Fail(MORVELL_UTIL* u, uint16_t err) {
    u->_ErrStat_report(kSrcWrite, err);
    return err;
}

// "/data/x.sdt" gives "/data" and "/x.sdt" gives "/". A bare "x.sdt" gives an empty string, for
// which OnOK skips the folder check.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    std::string f = path.substr(0, slash);
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return f.empty() ? "/" : f;
}

// The remembered path, or the project file's folder and name with ".sdt".
std::string StartPath() {
    const DOC_LIST* l = App_DocList();
    if (l && l->twPath && *l->twPath) return l->twPath;
    const ANS_DB* db = Ans_ProjectDb();
    const char* folder = Ans_GetDataFileFolder(db);
    std::string f = folder ? folder : "";
    if (!f.empty() && f.back() != '/') f += '/';
    const char* base = Ans_GetDataFileBase(db);
    return f + (base ? base : "") + ".sdt";
}

} // namespace

// Passing null brings back the default, Proj_WriteSurveyDataFile.
void Pub_SetTypewellWriter(PUB_SDF_WRITER writer) {
    gWriter = writer;
}

// Returns an empty string when nothing printable is left. For example, " C:\data\form.v2 " becomes
// "C:/data/form.v2.sdt", while "form.SDT" stays as it is because the extension is compared in
// lower case.
std::string Pub_TypewellPathOf(const std::string& typed) {
    std::string t = typed.substr(0, CTwPubDlg::kPathMax);
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ')
        --e;
    std::string path;
    for (size_t i = b; i < e; ++i) {
        // Unsigned, so that bytes of 0x80 and above are kept rather than taken for control
        // characters.
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < ' ' || c == 0x7F) continue;
        path += c == '\\' ? '/' : char(c);
    }
    if (path.empty()) return path;
    const size_t slash = path.find_last_of('/');
    // The dot is looked for in the last path part only: "a.b/form" has no extension and becomes
    // "a.b/form.sdt".
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".sdt") path += ".sdt";
    return path;
}

// Returns 0 or the error code. An entry already on the error stack ends the call before anything
// is written, so callers must clear errors they have dealt with.
int Pub_WriteTypewellTemplate(DOC_LIST* l, VSTR* log) {
    MORVELL_UTIL* u = U();
    if (u->ErrStat_HowMany()) return u->ErrStat_GetErr(0);
    if (!l) return Fail(u, 0xD003);
    const char* path = l->twPath;
    if (!path || !*path || !log) return Fail(u, 0xD005);
    const std::string target = path;

    PROJ_HIST_ENTRY hist{};
    if (Proj_InitExportHist(u, &hist, 1)) return u->ErrStat_GetErr(0);
    log->AddStrs("Log of Typewell publish of template:\r\n    published to ", target.c_str());
    log->AddStrs("\r\n        written at ", logtext::FileTimeText(pbase::NowFileTime()).c_str());
    log->AddStrs(logtext::ProjectLines().c_str(), "\r\n");
    if (u->ErrStat_HowMany()) return u->ErrStat_GetErr(0);

    // The writer's failure is the caller's to show: what it stacked is
    // cleared so that the attempt still goes into the history.
    const int depth = u->ErrStat_HowMany();
    MV_FILETIME written{};
    PUB_SDF_WRITER write = gWriter ? gWriter : Proj_WriteSurveyDataFile;
    int rc = write(Proj_Get(), App_GetMainFrame(), 1, target.c_str(), 0, nullptr, &written);
    // A writer that returns 0 but stacked an error still counts as failed.
    if (u->ErrStat_HowMany() > depth && !rc) rc = u->ErrStat_GetErr(0);
    DropTo(u, depth);
    if (rc) log->AddStrs(kIncomplete);

    // The two 32-bit halves form one 64-bit time: high 1 and low 5 give 0x100000005. The cast must
    // come before the shift, which would otherwise exceed the width of the type. A failed write is
    // recorded with time 0.
    hist.opTime = rc ? 0 : (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    hist.secondTime = logtext::ProjectSaved().time;
    u->ShoStrCpy(&hist.text, target.c_str());
    const char* text = log->GetTxt(0);
    u->ShoStrCpy(&hist.log, text ? text : "");
    PROJECT* p = Proj_Get();
    if (!u->ErrStat_HowMany() && p && Proj_History(p)) {
        // On a zero return the history entry owns both strings, so the pointers are cleared to
        // keep the frees below from releasing them. In every other case they are freed here.
        if (!Proj_AddExportHist(Proj_History(p), &hist)) hist.text = hist.log = nullptr;
    }
    u->ShoFree(&hist.text);
    u->ShoFree(&hist.log);
    return rc;
}

// ==== Dialog ====

CTwPubDlg::CTwPubDlg(pui::Wnd* parent) : Dialog(kTemplate, parent) {
    On(pui::Notify::Clicked, kBrowse, [this] { Browse(); });
}

bool CTwPubDlg::OnInitDialog() {
    Item(kPath).SetLimit(kPathMax);
    SetItemText(kPath, StartPath());
    return true;
}

void CTwPubDlg::Browse() {
    pui::FileDialogArgs a;
    a.save = true;
    a.title = "Typewell Template File";
    a.defaultExt = "sdt";
    a.filter = "Template (.sdt)|*.sdt||";
    a.fileName = GetItemText(kPath);
    a.flags = pui::kHideReadOnly;
    // Cancelling leaves the typed path untouched.
    if (pui::FileDialog(this, a)) SetItemText(kPath, a.fileName);
}

// Each return before the write leaves the dialog open for another try; once the write has been
// attempted the dialog closes, even on failure.
void CTwPubDlg::OnOK() {
    const std::string path = Pub_TypewellPathOf(GetItemText(kPath));
    if (path.empty()) {
        pui::MessageBox(this, "Template file name is empty.", kCaption,
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    if (path != GetItemText(kPath)) SetItemText(kPath, path);
    MORVELL_UTIL* u = U();
    const std::string folder = FolderOf(path);
    if (!folder.empty() && !pbase::DirExists(folder)) {
        if (pui::MessageBox(
                this,
                logtext::Fmt(".sdt publish-to directory %s does not exist -- create it?",
                             folder.c_str()),
                kCaption, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return;
        const int depth = u->ErrStat_HowMany();
        const int made = u->MakeNewDir(folder.c_str());
        // Leftover errors from creating the folder would make Pub_WriteTypewellTemplate return at
        // once.
        DropTo(u, depth);
        if (made != 0 || !pbase::DirExists(folder)) {
            pui::MessageBox(this, logtext::Fmt("Unable to create directory %s.", folder.c_str()),
                            kCaption, pui::kMbOk | pui::kMbIconWarning);
            return;
        }
    }
    if (pbase::FileExists(path) &&
        pui::MessageBox(this, logtext::Fmt("File %s exists already -- overwrite?", path.c_str()),
                        kCaption, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return;

    DOC_LIST* l = App_DocList();
    // Must precede the write, which takes its target from the list. The path is kept even if the
    // write fails, and StartPath offers it next time.
    Proj_SetTwTemplatePath(l, path.c_str());
    VSTR log{};
    log.Initialize(0);
    int rc = 0;
    {
        // The inner block ends the wait cursor before the result windows open.
        pui::WaitCursor wait;
        rc = Pub_WriteTypewellTemplate(l, &log);
    }
    if (rc != 0) Pub_ReportPublishFailure(this, &log, rc, path.c_str());
    ImpExp_ShowPublishResults(this, log.GetTxt(0), rc == 0, "a Typewell publish",
                              "Send this template to any Typewell users for them to create new "
                              "data entry working files from.",
                              kResultsHelp);
    // Released only now, since both result windows use the log.
    log.DeAlloc();
    EndDialog(pui::kIdOk);
}

void Pub_RunTypewellPublish(pui::Wnd* owner) {
    CTwPubDlg dlg(owner);
    dlg.DoModal();
}
