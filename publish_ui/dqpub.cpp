// The Diskvane publish sheet: preparing the working state, the publish
// texts and their defaults, the page set of each operating mode, the pages'
// shared framework behaviour, the checks before a publish and the Run-time
// Operation page.
#include "publish_ui/dqpub.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "platform/base/files.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"

namespace {

// Runs the publish sheet over a working copy of the questionnaire's settings, fifteen fixed-size
// text buffers and a password record, so edits stay apart from the document while the sheet is
// open. Prepare has to succeed before DoModal: it makes the copy, links the pages to it, loads the
// texts and adds the first pages. Choosing a mode rewrites the mode, output and mail bits and has
// SetupPages rebuild the pages after the first two. A page moves its edits into the shared state
// in CheckPage when it is left, OnApply runs the sheet's last checks, and OnOK calls Publish.
constexpr const char* kCheckCaption = "Publish Diskvane";
constexpr const char* kNoticeCaption = "Diskvane Publish";
constexpr const char* kNoMode = "Please select and operating mode to start the publish setup.";
// Equal to the limits of texts 0, 3, 4 and 5, so a path or mail field cut to this length also fits
// its buffer.
constexpr int kPathMax = 260;

// The limit counts characters without the terminator, so each buffer is allocated one byte longer.
struct TextDef {
    int limit;
    const char* fallback;
};
// Publish texts 0 to 14: the limit and the default of an entry that is
// missing or empty (text 0's default is made from the project file).
const TextDef kTextDefs[CDqPubDlg::kTexts] = {
    {260, ""},
    {1000,
     "Contact ____ by email/phone _____ for information about this _____ survey.  Copyright \xA9 "
     "2009 Your Company + other notices like 'Do not reproduce without written permission'..."},
    {1000, "Your answers are in the file _FILE_NAME_.  Please return them to us by ..."},
    {260, ""},
    {260, ""},
    {260, "Survey File Attached"},
    {1000,
     "Your answers are ready to be returned by email.  Click Yes to send them now.  Click No to "
     "do them later by restarting this program."},
    {1000,
     "The system was unable to send your answers by email (problem was _EMAIL_ERR_).\r\n\r\n"
     "Please try again later by re-starting this program, send the file _FILE_NAME_ yourself or "
     "contact your survey administrator."},
    {200, "Touch any key or move the mouse to start"},
    {200, ""},
    {25, ""},
    {1000,
     "There has been no activity on the current survey for some time.  Please click the "
     "Continue button in # seconds to finish the survey, otherwise it will go back to start a "
     "new one.\r\n\r\nFor a fresh survey right away click New."},
    {200, "Please enter your initials, system ID or other source (1 to 12 characters):"},
    {1000, "The password is missing or not valid.  Please re-type it and try again."},
    {200,
     "One or more of the answers to this screen with color outlines are not usable.  Please "
     "correct these to save."},
};

// Zeroes the contents but keeps the size, so a wiped text buffer can be filled again.
void Wipe(std::vector<char>& v) {
    std::fill(v.begin(), v.end(), '\0');
}

// The default template path: the project file's folder and name with
// ".sddt".
std::string DefaultTemplatePath() {
    const char* p = Ans_GetDataFilePath(Ans_ProjectDb());
    std::string path = p ? p : "";
    if (path.empty()) return ".sddt";
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot counts as an extension only after the last slash: "/a.b/poll.dat" gives
    // "/a.b/poll.sddt", while "/a.b/poll" keeps its folder and gives "/a.b/poll.sddt" too.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path + ".sddt";
}

// Case does not matter, so "poll.SDDT" passes. In "a.b/poll" the dot at 1 lies before the slash at
// 3 and belongs to the folder, so the result is false.
bool EndsWithSddt(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(uint8_t(c)));
    return ext == ".sddt";
}

} // namespace

// ---- the settings' fields ----

int DqPub_Mode(const KIOSK_SETTINGS* k) {
    return k ? int(k->flagsA & DQ_A_MODE) : 0;
}
int DqPub_Output(const KIOSK_SETTINGS* k) {
    // Output sits in bits 18-19 and mail in bits 20-21. For flagsA 0x240001 the mode is 1, the
    // output is 1 and the mail is 2. Zero in either field means that nothing has been chosen yet.
    return k ? int((k->flagsA >> DQ_A_OUTPUT_SHIFT) & 3) : 0;
}
int DqPub_Mail(const KIOSK_SETTINGS* k) {
    return k ? int((k->flagsA >> DQ_A_MAIL_SHIFT) & 3) : 0;
}
int16_t& DqPub_PopupTimeout(KIOSK_SETTINGS* k) {
    return k->value96[3];
}
int16_t& DqPub_Countdown(KIOSK_SETTINGS* k) {
    return k->value144;
}
int16_t& DqPub_SessionQst(KIOSK_SETTINGS* k, int i) {
    // The three session questions follow the popup timeout in the same array, in slots 4 to 6.
    // Other values of i are clamped: 0 uses slot 4 and 7 uses slot 6. The reference points into
    // the settings, so k must not be null and an assignment changes them directly.
    return k->value96[3 + (i < 1 ? 1 : i > 3 ? 3 : i)];
}
const char* DqPub_Text(const KIOSK_SETTINGS* k, int n) {
    const PACKEDSTR* l = k ? k->moreTexts : nullptr;
    const char* t = l && n >= 0 && n < PACKEDSTR::Count(l) ? PACKEDSTR::GetStr(l, n) : nullptr;
    return t ? t : "";
}

namespace {
void SetOutput(KIOSK_SETTINGS* k, int v) {
    // Clears the two-bit field before setting it, since or-ing 2 onto an old 1 would give 3. The
    // mask on v keeps a larger value from spilling into the mail bits next to it.
    k->flagsA = (k->flagsA & ~(3u << DQ_A_OUTPUT_SHIFT)) | (uint32_t(v & 3) << DQ_A_OUTPUT_SHIFT);
}
void SetMail(KIOSK_SETTINGS* k, int v) {
    k->flagsA = (k->flagsA & ~(3u << DQ_A_MAIL_SHIFT)) | (uint32_t(v & 3) << DQ_A_MAIL_SHIFT);
}
} // namespace

// ---- the pages' shared behaviour ----

void CDqPubPage::Link(CDqPubDlg* sheet, DOCUMENT* doc, KIOSK_SETTINGS* k) {
    // The page borrows these pointers; the sheet owns the settings. They have to be linked again
    // whenever Prepare makes a new copy, because FreeOwned releases the old one.
    sheet_ = sheet;
    doc_ = doc;
    k_ = k;
    SetHelpTopic(CDqPubDlg::kHelpTopic);
}

bool CDqPubPage::OnSetActive() {
    if (sheet_) sheet_->helpTopic = CDqPubDlg::kHelpTopic;
    return true;
}

bool CDqPubPage::OnApply() {
    return !sheet_ || sheet_->CheckBeforePublish(this);
}

void CDqPubPage::OnOK() {
    if (sheet_) sheet_->Publish(this);
}

void CDqPubPage::OnReset() {
    if (sheet_) sheet_->NoteCancel(this);
}

void CDqPubPage::OnHelp() {
    if (sheet_ && sheet_->helpTopic) App_HelpTopic(sheet_->helpTopic);
}

void CDqPubPage::Warn(const std::string& text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

std::string CDqPubPage::Trimmed(int id, size_t n, bool inner) {
    // The cut comes before the trim, so leading blanks count towards n.
    std::string t = GetItemText(id);
    if (t.size() > n) t.resize(n);
    DocSet_Util()->TrimAnsiCrLf(t.data(), 1);
    // The trim shortens the text in place as a C string, so the string's own size has to be
    // brought back to the terminator.
    t.resize(std::strlen(t.c_str()));
    // Drops every byte below 32, so "ab", a tab and "c" become "abc". The unsigned cast keeps
    // characters above 127, which would be negative in a signed char and be lost.
    if (inner) {
        std::string kept;
        for (char c : t)
            if (uint8_t(c) >= 32) kept += c;
        t = kept;
    }
    return t;
}

void CDqPubPage::ShowText(int id, int n) {
    int limit = 0;
    // Without a sheet, or with a number outside the table, the limit stays 0 and the edit is
    // emptied.
    const char* t = sheet_ ? sheet_->GetTextBuf(n, &limit) : nullptr;
    Item(id).SetLimit(limit);
    SetItemText(id, t ? t : "");
}

void CDqPubPage::StoreText(int n, const std::string& text) {
    int limit = 0;
    char* b = sheet_ ? sheet_->GetTextBuf(n, &limit) : nullptr;
    // Text over the limit is cut and still terminated. The "%s" format keeps percent signs typed
    // by the user from being read as format codes.
    if (b) std::snprintf(b, size_t(limit + 1), "%s", text.c_str());
}

// ---- the sheet ----

CDqPubDlg::CDqPubDlg(pui::Wnd* parent) : pui::PropertySheet("Publish for Diskvane", parent) {
    // The zero fill makes each buffer a valid empty string even before LoadText runs, and the
    // extra byte is for the terminator.
    for (int n = 0; n < kTexts; ++n)
        texts_[n].assign(size_t(kTextDefs[n].limit + 1), '\0');
}

CDqPubDlg::~CDqPubDlg() {
    // Runs in the destructor's body, while the password page is still alive for FreePwd to be
    // called on it.
    FreeOwned();
}

void CDqPubDlg::FreeOwned() {
    Kiosk_FreeSettings(&k_);
    password.FreePwd();
    // Text 10 is the kiosk's administration password, so the buffers are overwritten here along
    // with the password record.
    for (std::vector<char>& t : texts_)
        Wipe(t);
    mustPrompts_.clear();
    testWarnings_.clear();
}

char* CDqPubDlg::GetTextBuf(int n, int* limit) {
    if (n < 0 || n >= kTexts) {
        if (limit) *limit = 0;
        return nullptr;
    }
    if (limit) *limit = kTextDefs[n].limit;
    return texts_[n].data();
}

void CDqPubDlg::LoadText(int n) {
    int limit = 0;
    char* b = GetTextBuf(n, &limit);
    if (!b) return;
    const char* t = DqPub_Text(k_, n);
    // An entry stored as empty is treated like a missing one: a blank text 5 comes back as "Survey
    // File Attached". The template path has to be worked out here because it depends on the open
    // project.
    const std::string fallback = n == 0 ? DefaultTemplatePath() : kTextDefs[n].fallback;
    std::snprintf(b, size_t(limit + 1), "%s", *t ? t : fallback.c_str());
}

bool CDqPubDlg::Prepare(DOCUMENT* doc) {
    if (!doc || !doc->qstnr || !doc->qstnr->kiosk) return false;
    FreeOwned();
    doc_ = nullptr;
    // This test comes after the old state is released and doc_ is cleared, so a refusal leaves the
    // sheet without a document. The message uses the parent window because the sheet has none of
    // its own yet.
    if (!doc->body || doc->body->count <= 0) {
        pui::MessageBox(initialParent_, "No question tiles in survey to publish.", "Publish",
                        pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    // A non-zero result or a null copy both count as failure, and whatever was allocated is
    // released before returning.
    if (Kiosk_CopySettings(&k_, doc->qstnr->kiosk) != 0 || !k_) {
        Kiosk_FreeSettings(&k_);
        return false;
    }
    doc_ = doc;
    for (CDqPubPage* p : std::initializer_list<CDqPubPage*>{&files, &password, &notices, &startup,
                                                           &kiosk, &ansTests})
        p->Link(this, doc, k_);
    // Clears the load-once marks so that SetupPages reads the password, prompts and links of this
    // document.
    pwdLoaded_ = linksLoaded_ = kioskReady_ = 0;
    cancelled_ = false;
    for (int n = 0; n < kTexts; ++n)
        LoadText(n);
    // These two pages always stand first; SetupPages relies on that when it removes everything
    // past the second page.
    AddPage(&files);
    AddPage(&password);
    SetupPages();
    return true;
}

bool CDqPubDlg::OnInitSheet() {
    Dlg_HideApplyButton(this);
    // Both bits are needed, so settings that were never published raise no notice. LoadPrompts may
    // have set the edited bit during Prepare when it dropped question flags, and that also leads
    // to this message.
    if (k_ && (k_->flagsB & DQ_B_PUBLISHED) && (k_->flagsB & DQ_B_EDITED))
        pui::MessageBox(this,
                        "Questionnaire edits may have affected the previous publishing settings.  "
                        "A check of all tabs is recommended before clicking Ok.",
                        kNoticeCaption, pui::kMbOk | pui::kMbIconWarning);
    // Cleared in the working copy only; the document's own settings keep their bit.
    if (k_) k_->flagsB &= ~DQ_B_EDITED;
    return true;
}

void CDqPubDlg::SetupPages() {
    if (!k_) return;
    const int mode = DqPub_Mode(k_);
    self_ = mode == DQ_MODE_SELF;
    interviewer_ = mode == DQ_MODE_INTERVIEWER;
    kiosk_ = mode == DQ_MODE_KIOSK;
    // Has to run before the defaults below, which turn both zeros into real choices. A
    // self-administered survey then gets mail 2 and output 1, the others mail 1 and output 2.
    if (DqPub_Mail(k_) == 0 || DqPub_Output(k_) == 0) k_->flagsA &= ~(DQ_A_BIT22 | DQ_A_NO_PARTIALS);
    if (DqPub_Mail(k_) == 0) SetMail(k_, self_ ? 2 : 1);
    if (DqPub_Output(k_) == 0) SetOutput(k_, self_ ? 1 : 2);
    if (!self_ && !interviewer_ && !kiosk_) return;
    // Loaded once per Prepare. A second load on a later change of mode would overwrite the
    // password and prompts already edited in the sheet.
    if (!pwdLoaded_) {
        pwdLoaded_ = 1;
        password.LoadPwdSettings();
        ansTests.LoadPrompts();
    }
    if ((interviewer_ || kiosk_) && !linksLoaded_) {
        linksLoaded_ = 1;
        startup.LoadLinks();
    }
    // Removing from the end keeps the first two pages in place. The page objects are members of
    // the sheet, so their data outlives the removal. Going from kiosk to self-administered takes
    // the count from six to two and back up to four.
    while (GetPageCount() > 2)
        RemovePage(GetPageCount() - 1);
    AddPage(&notices);
    if (interviewer_ || kiosk_) AddPage(&startup);
    if (kiosk_) AddPage(&kiosk);
    AddPage(&ansTests);
}

bool CDqPubDlg::CheckBeforePublish(pui::PropertyPage* page) {
    // Any page but the active one passes at once, so the questions below are asked a single time
    // even if several pages are applied.
    if (page != GetActivePage() || !k_) return true;
    if (!Mode()) {
        pui::MessageBox(this, kNoMode, kCheckCaption, pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    // The Kiosk page checks its password only when it is left, and the user may never have opened
    // it, so the stored text is tested here as well.
    if (kiosk_ && std::strlen(texts_[10].data()) < 4) {
        pui::MessageBox(this, "A password for administration must be set in the Kiosk tab.",
                        kNoticeCaption, pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    const std::string path = texts_[0].data();
    const size_t slash = path.find_last_of("/\\");
    // For "C:/x/poll.sddt" the folder is "C:/x". A bare file name or a file directly under "/"
    // gives an empty folder, and the directory test is skipped.
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const std::string nativeFolder = pbase::PathFromStored(folder);
    if (!folder.empty() && !pbase::DirExists(nativeFolder)) {
        if (pui::MessageBox(this,
                            ".sddt publish-to directory " + folder +
                                " does not exist -- create it?",
                            kCheckCaption, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return false;
        // A result of 1 is a failure, but other results are not taken on trust: the folder also
        // has to exist afterwards.
        if (DocSet_Util()->MakeNewDir(nativeFolder.c_str()) == 1 ||
            !pbase::DirExists(nativeFolder)) {
            pui::MessageBox(this, "Unable to create directory " + folder + ".", kNoticeCaption,
                            pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
    }
    if (pbase::PathExists(pbase::PathFromStored(path)) &&
        pui::MessageBox(this, "File " + path + " exists already -- overwrite?", kCheckCaption,
                        pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return false;
    return true;
}

void CDqPubDlg::NoteCancel(pui::PropertyPage* page) {
    // Nothing was stored: the working state goes with the sheet.
    if (page == GetActivePage()) cancelled_ = true;
}

void Pub_RunDiskvanePublish(pui::Wnd* parent, DOCUMENT* doc) {
    CDqPubDlg sheet(parent);
    // Prepare comes before the update bracket, so this early return leaves no bracket open. The
    // result of DoModal is not needed because OnOK has already called Publish.
    if (!sheet.Prepare(doc)) return;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, parent, 0);
}

// ---- Run-time Operation ----

CDqPub_Files::CDqPub_Files() : CDqPubPage(kTemplate) {
    On(pui::Notify::Clicked, kSelf, [this] { ChooseMode(DQ_MODE_SELF); });
    On(pui::Notify::Clicked, kInterviewer, [this] { ChooseMode(DQ_MODE_INTERVIEWER); });
    On(pui::Notify::Clicked, kKiosk, [this] { ChooseMode(DQ_MODE_KIOSK); });
    // The output and mail buttons write to the settings at once, unlike the partials box, which is
    // read in CheckPage.
    On(pui::Notify::Clicked, kNewFile, [this] {
        if (k_) SetOutput(k_, 1);
    });
    On(pui::Notify::Clicked, kShared, [this] {
        if (k_) SetOutput(k_, 2);
    });
    On(pui::Notify::Clicked, kMail, [this] {
        if (!k_) return;
        SetMail(k_, IsItemChecked(kMail) == 1 ? 2 : 1);
        ShowControls();
    });
    On(pui::Notify::Clicked, kBrowse, [this] { Browse(); });
}

bool CDqPub_Files::OnInitDialog() {
    if (!sheet_) return true;
    ShowText(kPath, 0);
    return true;
}

bool CDqPub_Files::OnSetActive() {
    CDqPubPage::OnSetActive();
    if (!k_) return true;
    const int mode = DqPub_Mode(k_);
    CheckItem(kSelf, mode == DQ_MODE_SELF ? 1 : 0);
    CheckItem(kInterviewer, mode == DQ_MODE_INTERVIEWER ? 1 : 0);
    CheckItem(kKiosk, mode == DQ_MODE_KIOSK ? 1 : 0);
    if (mode) {
        ShowText(kTo, 3);
        ShowText(kFrom, 4);
        ShowText(kSubject, 5);
        CheckItem(kNoPartials, (k_->flagsA & DQ_A_NO_PARTIALS) ? 1 : 0);
    }
    ShowControls();
    return true;
}

void CDqPub_Files::ChooseMode(int mode) {
    // Clicking the current mode again must do nothing, or the output and mail choices would be
    // reset.
    if (!k_ || !sheet_ || DqPub_Mode(k_) == mode) return;
    // The zeros tell SetupPages to fill in the new mode's defaults. Kiosk mode sets its fixed pair
    // itself a few lines down.
    SetMail(k_, 0);
    SetOutput(k_, 0);
    k_->flagsA = (k_->flagsA & ~DQ_A_MODE) | uint32_t(mode);
    if (mode == DQ_MODE_KIOSK) {
        SetMail(k_, 1);
        SetOutput(k_, 2);
    }
    sheet_->SetupPages();
    if (Exists()) {
        ShowText(kTo, 3);
        ShowText(kFrom, 4);
        ShowText(kSubject, 5);
        CheckItem(kNoPartials, (k_->flagsA & DQ_A_NO_PARTIALS) ? 1 : 0);
    }
    ShowControls();
}

void CDqPub_Files::ShowControls() {
    if (!k_ || !Exists()) return;
    const int mode = DqPub_Mode(k_);
    // Interviewer and kiosk modes are held to one shared file and no return mail, since the
    // controls for changing them are hidden in those modes.
    if (mode && mode != DQ_MODE_SELF) {
        SetOutput(k_, 2);
        SetMail(k_, 1);
    }
    CheckItem(kNewFile, DqPub_Output(k_) == 1 ? 1 : 0);
    CheckItem(kShared, DqPub_Output(k_) == 2 ? 1 : 0);
    CheckItem(kMail, DqPub_Mail(k_) == 2 ? 1 : 0);
    // Visibility has three levels: any mode, self-administered, and self-administered with mail
    // on. With mode 1 and mail 1 the output buttons and mail box show, but the address fields do
    // not.
    const bool any = mode != 0, self = mode == DQ_MODE_SELF;
    const bool mail = self && DqPub_Mail(k_) == 2;
    for (int id : {kSaveGroup, kOutputGroup, kPath, kBrowse, kNoPartials})
        ShowItem(id, any);
    for (int id : {kNewFile, kShared, kMailGroup, kMail})
        ShowItem(id, self);
    for (int id : {kToLabel, kTo, kFromLabel, kFrom, kSubjectLabel, kSubject})
        ShowItem(id, mail);
    ShowItem(kPost, false);
}

void CDqPub_Files::Browse() {
    pui::FileDialogArgs a;
    a.save = true;
    a.title = "Diskvane Template File";
    a.defaultExt = "sddt";
    a.filter = "Template (.sddt)|*.sddt||";
    a.fileName = GetItemText(kPath);
    // The chosen name goes only into the edit; CheckPage later adds a missing extension and stores
    // it.
    if (pui::FileDialog(this, a)) SetItemText(kPath, a.fileName);
}

bool CDqPub_Files::CheckPage() {
    if (!k_ || !sheet_) return true;
    if (!DqPub_Mode(k_)) {
        Warn(kNoMode);
        return false;
    }
    std::string path = Trimmed(kPath, kPathMax, true);
    // An empty path is left alone, as adding the extension would turn it into ".sddt" and let it
    // pass the test for an empty name.
    if (!path.empty() && !EndsWithSddt(path)) {
        path += ".sddt";
        SetItemText(kPath, path);
    }
    if (path.empty()) {
        Warn("Template file name is empty.");
        return false;
    }
    // The entry was cut to 260 before the extension was added, so this catches the growth: 258
    // characters without an extension become 263.
    if (path.size() > size_t(kPathMax)) {
        Warn("Template file name is more than " + std::to_string(kPathMax) + " characters.");
        return false;
    }
    StoreText(0, path);
    if (IsItemChecked(kNoPartials) == 1)
        k_->flagsA |= DQ_A_NO_PARTIALS;
    else
        k_->flagsA &= ~DQ_A_NO_PARTIALS;
    if (DqPub_Mail(k_) == 2) {
        static const char* const kMissing[] = {"Required email To: address missing",
                                               "Required email From: address missing",
                                               "Required email Subject: address missing"};
        const int ids[] = {kTo, kFrom, kSubject};
        // All three fields are stored before any is tested, so a missing To address does not cost
        // the user the other two entries.
        for (int i = 0; i < 3; ++i) {
            std::string t = GetItemText(ids[i]);
            if (t.size() > size_t(kPathMax)) t.resize(size_t(kPathMax));
            DocSet_Util()->Trim(t.data());
            t.resize(std::strlen(t.c_str()));
            StoreText(3 + i, t);
        }
        for (int i = 0; i < 3; ++i)
            if (!*sheet_->GetTextBuf(3 + i, nullptr)) {
                Warn(kMissing[i]);
                return false;
            }
    }
    return true;
}
