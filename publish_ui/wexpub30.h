// The publish sheet of the older (3.0) web survey site, "Publish for
// Wexform": the server settings and folders (dialog 1160), respondent
// passwords (1349), notices (1350) and the server's answer tests (1348).
// The sheet edits a working copy of the questionnaire's web-survey settings,
// a working password record and the fifteen publish texts; its run checks
// the local publish folders, hands the settings to the questionnaire and the
// question store, writes the site (Web_Publish30) and shows the log.
//
// A questionnaire never published in this format gets the sheet as a
// wizard (Back, Next, Finish); afterwards it opens tabbed with OK and Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/websettings.h"
#include "publish_ui/anstest_lines.h"
#include "questionnaire/qst_pwd.h"

class CWexPubDlg_30;

// Flag word A bits the sheet reads and writes (besides WEB30_A_*).
constexpr uint32_t WEXPUB30_A_TESTS_STORED = 1u << 11; // answer tests stored by a publish
constexpr uint32_t WEXPUB30_A_UNIX_NAMES = 1u << 16;   // check Unix file name rules
constexpr uint32_t WEXPUB30_A_PUBLISHED = 1u << 25;    // published once in this format

// What every page of the sheet shares: the sheet, the questionnaire and the
// working settings; help topic 407 and the wizard buttons when shown; its
// check when left; the sheet's check and run on OK and Finish.
class CWexPub30Page : public pui::PropertyPage {
public:
    explicit CWexPub30Page(int templateId) : pui::PropertyPage(templateId) {}
    void Link(CWexPubDlg_30* sheet, DOCUMENT* doc, WEB_SETTINGS* web);
    // false keeps the page (a message was shown).
    virtual bool Validate() { return true; }

protected:
    bool OnSetActive() override;
    bool OnKillActive() override { return Validate(); }
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    bool OnWizardFinish() override;
    void OnHelp() override;
    // A warning with the sheet's check caption ("Publish Wexform").
    void Warn(const std::string& text);

    CWexPubDlg_30* sheet_ = nullptr;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
};

class CWexPub_Server_30 : public CWexPub30Page {
public:
    enum : int {
        kTemplate = 1160,
        kLocalDir = 3042,
        kLocalBrowse = 4250,
        kBaseName = 3043,
        kScriptEdit = 3044, // script URL (Perl) or library sub-directory (ASP)
        kPerl = 3047,
        kAsp = 3048,
        kProjectEdit = 3049, // project sub-directory (Perl) or directory (ASP)
        kContentDir = 3050,
        kSurveyName = 3051,
        kContentUrl = 3052,
        kDoneUrl = 3053,
        kAdminPwd = 3054,
        kHosted = 3055,
        kD1o = 4569,
        kProjectLabel = 4241,
        kScriptLabel = 4242,
        kUnix = 4243,
        kSurveyNameLabel = 4244,
        kBaseNameLabel = 4245,
        kContentUrlLabel = 4246,
        kContentDirLabel = 4247,
        kDoneUrlLabel = 4248,
        kAdminPwdLabel = 4249,
    };
    CWexPub_Server_30();

    // The publish texts from the working settings, with their defaults.
    void LoadTexts();
    void ShowForScripting(bool initial);
    bool Validate() override;
    // In place: the name as converted; true to accept.
    bool CheckUnixName(char* name, const char* label);

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    void Choose(int mode, int hosting);
    void BrowseLocal();
    // The trimmed text of edit id, cut to n characters.
    std::string Field(int id, size_t n);
    // Stores the text into publish text n and shows it back in edit id.
    void Store(int n, int id, const std::string& text);
    // Edit id checked as a URL into publish text n; false keeps the page.
    bool StoreUrl(int n, int id, const char* label, bool required);
    bool Hosted() const;
    int shownScript_ = -1, shownProject_ = -1; // publish texts the shared edits show
};

class CWexPub_Pwd_30 : public CWexPub30Page {
public:
    enum : int {
        kTemplate = 1349,
        kQstList = 3733,
        kOneOnly = 3736,
        kInvalidText = 3737,
        kUsedText = 3738,
        kFixed = 3739,
        kFixedValue = 3740,
        kFromFile = 3741,
        kPinFile = 3742,
        kNo = 3743,
        kInvalidLabel = 3744,
        kUsedLabel = 3745,
        kNoCase = 4055,
        kPinBrowse = 4251,
    };
    CWexPub_Pwd_30();

    void LoadTexts();
    void ShowForChoice();
    void OnPasswordKind(int button);
    bool Validate() override;
    int CurrentQst() const { return current_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    void QuestionChosen();
    void ShowFor(bool active, bool fromFile);
    void BrowsePin();
    int16_t current_ = 0;
};

class CWexPub_Notices_30 : public CWexPub30Page {
public:
    enum : int { kTemplate = 1350, kConfigText = 3734, kAnswerText = 3735 };
    CWexPub_Notices_30();
    void LoadTexts();
    bool Validate() override;

protected:
    bool OnInitDialog() override;
};

// The list and its controls are the web surveys' shared answer-test pane
// in its 3.0 reading; the answer counts it sets go straight into the
// question store.
class CWexPub_AnsTest_30 : public CWexPub30Page {
public:
    enum : int { kTemplate = 1348 };
    CWexPub_AnsTest_30();
    // The sheet's prompt lists from the working settings; the answer-test
    // flags cleared when the question count changed.
    void LoadPrompts();
    bool Validate() override;
    CAnsTestPane& Pane() { return pane_; }

protected:
    bool OnInitDialog() override;

private:
    CAnsTestPane pane_;
};

class CWexPubDlg_30 : public pui::PropertySheet {
public:
    enum : int {
        kHelpTopic = 407,
        kResultsHelp = 294,
        kTexts = 15,
        kPromptMax = 200,
    };
    explicit CWexPubDlg_30(pui::Wnd* parent = nullptr);
    ~CWexPubDlg_30() override;

    bool Prepare(DOCUMENT* doc);
    // Publish text n (0 to 14) and its width; null and 0 outside.
    char* GetPubText(int n, int* width);
    void AddLaterPages();
    // In place, the buffer holding width + 1 bytes; true to accept.
    bool CheckUrl(char* text, const char* label, bool required, int width, bool addSlash);
    bool CheckBeforeRun(pui::PropertyPage* page);
    void RunPublish(pui::PropertyPage* page);
    void NoteCancel(pui::PropertyPage* page);

    DOCUMENT* Doc() const { return doc_; }
    WEB_SETTINGS* Web() const { return web_; }
    PWD_QST* Pwd() { return &pwd_; }
    bool IsWizardRun() const { return wizard_ != 0; }
    // Prompts of question q (1-based): must-answer and answer correction.
    std::string& MustPrompt(int q) { return mustPrompts_[size_t(q - 1)]; }
    std::string& FixPrompt(int q) { return fixPrompts_[size_t(q - 1)]; }
    int PromptCount() const { return int(mustPrompts_.size()); }
    std::vector<std::string>* MustPrompts() { return &mustPrompts_; }
    std::vector<std::string>* FixPrompts() { return &fixPrompts_; }
    // n empty prompts of each kind in place of what was held.
    void ResetPrompts(int n);

    int helpTopic = 0;
    int finishEnabled = 0;

    CWexPub_Server_30 server;
    CWexPub_Pwd_30 password;
    CWexPub_Notices_30 notices;
    CWexPub_AnsTest_30 ansTests;

protected:
    bool OnInitSheet() override;

private:
    void Clear();
    void FreeOwned();
    // The folder check of CheckBeforeRun; false to stop.
    bool MakeFolders(bool hosted);
    bool AskOverwrite(bool hosted);

    int wizard_ = 0;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr; // owned until the run hands it over
    PWD_QST pwd_{};
    bool pwdOwned_ = false;
    std::vector<char> texts_[kTexts];
    std::vector<std::string> mustPrompts_;
    std::vector<std::string> fixPrompts_;
};

// Document > Publish Questionnaire for the 3.0 site: the sheet for the
// questionnaire, inside an update bracket.
void Pub_RunWexPublish30(pui::Wnd* parent, DOCUMENT* doc);
