// The Diskvane publish sheet "Publish for Diskvane": the run-time operation
// (mode, template path, data output and return mail, dialog 1382), the
// password question (1407), the notices of the run-time program (1384), the
// session questions asked at start-up (1045), the kiosk behaviour (1383) and
// the answer tests (1381). The sheet edits a working copy of the
// questionnaire's disk/kiosk settings, a working password record and the
// fifteen publish texts; OK hands them to the questionnaire and the question
// store and writes the .sddt template with its log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/kiosk.h"
#include "publish_ui/anstest_lines.h"
#include "questionnaire/qst_pwd.h"
#include "util/arrays.h"

class CDqPubDlg;

// Flag word A of the disk/kiosk settings.
enum : uint32_t {
    DQ_A_MODE = 7u,                  // 1 self-administered, 2 interviewer, 3 kiosk
    DQ_A_OUTPUT_SHIFT = 18,          // 1 a file per respondent, 2 one shared file
    DQ_A_MAIL_SHIFT = 20,            // 1 off, 2 completed files e-mailed back
    DQ_A_BIT22 = 1u << 22,
    DQ_A_NO_PARTIALS = 1u << 23,     // partial Quit forms are not saved
    DQ_A_PASSWORD = 1u << 24,        // a password is required
};
// Flag word B.
enum : uint32_t {
    DQ_B_EDITED = 1u << 0,    // questionnaire edited since the settings were made
    DQ_B_PUBLISHED = 1u << 1, // published at least once
    DQ_B_HELP_OFF = 1u << 3,  // the Help frame button is off
};
// Per-question check flags.
enum : uint16_t {
    DQ_Q_MUST = 1u << 0,
    DQ_Q_ANSWER = 1u << 1,
    DQ_Q_REQUIRED = 1u << 2,
};
enum : int {
    DQ_MODE_SELF = 1,
    DQ_MODE_INTERVIEWER = 2,
    DQ_MODE_KIOSK = 3,
};

int DqPub_Mode(const KIOSK_SETTINGS* k);
int DqPub_Output(const KIOSK_SETTINGS* k);
int DqPub_Mail(const KIOSK_SETTINGS* k);
// The kiosk popup timeout, warning countdown and session question i (1-3).
int16_t& DqPub_PopupTimeout(KIOSK_SETTINGS* k);
int16_t& DqPub_Countdown(KIOSK_SETTINGS* k);
int16_t& DqPub_SessionQst(KIOSK_SETTINGS* k, int i);
// Publish text n of the settings ("" when missing).
const char* DqPub_Text(const KIOSK_SETTINGS* k, int n);

// What every page shares: the sheet, the questionnaire and the working
// settings; help topic 88; its check when left; the sheet's check and
// publish on OK.
class CDqPubPage : public pui::PropertyPage {
public:
    explicit CDqPubPage(int templateId) : pui::PropertyPage(templateId) {}
    void Link(CDqPubDlg* sheet, DOCUMENT* doc, KIOSK_SETTINGS* k);
    // false keeps the page (a message was shown).
    virtual bool CheckPage() { return true; }

protected:
    bool OnSetActive() override;
    bool OnKillActive() override { return CheckPage(); }
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    void OnHelp() override;
    // A warning with the caption.
    void Warn(const std::string& text, const char* caption = "Publish Diskvane");
    // The text of edit id, at most n characters, blanks and control
    // characters trimmed at both ends (and control characters inside when
    // inner).
    std::string Trimmed(int id, size_t n, bool inner = false);
    // Publish text n of the sheet into edit id with its limit.
    void ShowText(int id, int n);
    void StoreText(int n, const std::string& text);

    CDqPubDlg* sheet_ = nullptr;
    DOCUMENT* doc_ = nullptr;
    KIOSK_SETTINGS* k_ = nullptr;
};

class CDqPub_Files : public CDqPubPage {
public:
    enum : int {
        kTemplate = 1382,
        kSelf = 2151,
        kInterviewer = 2153,
        kKiosk = 2155,
        kPath = 4118,
        kBrowse = 4119,
        kNoPartials = 3039,
        kNewFile = 4088,
        kShared = 4089,
        kMail = 4107,
        kTo = 4111,
        kFrom = 4112,
        kSubject = 4113,
        kToLabel = 4114,
        kFromLabel = 4115,
        kSubjectLabel = 4116,
        kSaveGroup = 4120,
        kOutputGroup = 4121,
        kMailGroup = 4122,
        kPost = 4123,
    };
    CDqPub_Files();
    void ShowControls();
    bool CheckPage() override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void ChooseMode(int mode);
    void Browse();
};

class CDqPub_Pwd : public CDqPubPage {
public:
    enum : int {
        kTemplate = 1407,
        kQstList = 4450,
        kNo = 4451,
        kFixed = 4452,
        kFromFile = 4453,
        kValue = 4454,
        kNoCase = 4455,
        kFile = 4456,
        kOneOnly = 4457,
        kInvalidLabel = 4458,
        kInvalidText = 4459,
        kUsedLabel = 4460,
        kUsedText = 4461,
        kBrowse = 4462,
    };
    CDqPub_Pwd();
    void LoadPwdSettings();
    void ShowControls();
    bool CheckPage() override;
    PWD_QST* Pwd() { return &pwd_; }
    int CurrentQst() const { return current_; }
    // Wipes and frees the working password record.
    void FreePwd();

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    void QuestionChosen();
    void OnKind(int button);
    void ShowFor(bool on, bool fromFile);
    PWD_QST pwd_{};
    int16_t current_ = 0;
};

class CDqPub_Notices : public CDqPubPage {
public:
    enum : int {
        kTemplate = 1384,
        kHelpAbout = 3333,
        kHelpAboutLabel = 3334,
        kIntent = 3335,
        kIntentLabel = 3337,
        kManual = 3336,
        kManualLabel = 3338,
        kUnable = 3340,
        kUnableLabel = 3341,
        kAnswers = 4102,
        kAnswersLabel = 4104,
    };
    CDqPub_Notices();
    void TakeTexts();
    bool CheckPage() override {
        TakeTexts();
        return true;
    }

protected:
    bool OnInitDialog() override;

private:
    // Which boxes apply: Help About, manual return, the two mail notices.
    bool HelpShown() const;
    bool SelfMode() const;
    bool MailShown() const;
};

class CDqPub_Startup : public CDqPubPage {
public:
    enum : int {
        kTemplate = 1045,
        kSessionId = 4119,
        kLabel1 = 3316,
        kLabel2 = 3346,
        kLabel3 = 3331,
        kLink1 = 2303,
        kLink2 = 2305,
        kLink3 = 2307,
        kLabelMax = 2000,
        kLabelKept = 200,
    };
    struct Row {
        int16_t question = 0;
        int16_t scale = 0;
        std::string label;
    };
    CDqPub_Startup();
    void LoadLinks();
    bool CheckRow(int n);
    bool CheckPage() override;
    Row& GetRow(int n) { return rows_[n - 1]; }

protected:
    bool OnInitDialog() override;

private:
    void Link(int n);
    static int LabelId(int n);
    Row rows_[3];
};

class CDqPub_Kiosk : public CDqPubPage {
public:
    enum : int {
        kTemplate = 1383,
        kTimeout = 3038,
        kPassword = 3040,
        kCountdown = 3041,
        kWarning = 4605,
    };
    CDqPub_Kiosk();
    bool CheckPage() override;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
};

// The list and its controls are the shared answer-test pane in its Diskvane
// reading; the answer counts it sets go straight into the question store.
class CDqPub_AnsTest : public CDqPubPage {
public:
    enum : int {
        kTemplate = 1381,
        kList = 4100,
        kMustBox = 4095,
        kMinLabel = 4091,
        kMin = 4092,
        kMaxLabel = 4093,
        kMax = 4094,
        kMustOn = 4097,
        kMustLine = 4103,
        kGroup = 4101,
        kAnswerOn = 4099,
        kAnswerLine = 4090,
    };
    CDqPub_AnsTest();
    void LoadPrompts();
    static int IsTestRequired(int q, int plainTile);
    bool CheckPage() override;
    CAnsTestPane& Pane() { return pane_; }

protected:
    bool OnInitDialog() override;

private:
    CAnsTestPane pane_;
};

class CDqPubDlg : public pui::PropertySheet {
public:
    enum : int {
        kHelpTopic = 88,
        kResultsHelp = 294,
        kTexts = 15,
        kPromptMax = 200,
    };
    explicit CDqPubDlg(pui::Wnd* parent = nullptr);
    ~CDqPubDlg() override;

    bool Prepare(DOCUMENT* doc);
    // Publish text n (0 to 14) and its limit; null and 0 outside.
    char* GetTextBuf(int n, int* limit);
    void LoadText(int n);
    void SetupPages();
    bool CheckBeforePublish(pui::PropertyPage* page);
    void Publish(pui::PropertyPage* page);
    void NoteCancel(pui::PropertyPage* page);

    DOCUMENT* Doc() const { return doc_; }
    KIOSK_SETTINGS* Settings() const { return k_; }
    int Mode() const { return self_ ? 1 : interviewer_ ? 2 : kiosk_ ? 3 : 0; }
    bool Cancelled() const { return cancelled_; }
    std::vector<std::string>* MustPrompts() { return &mustPrompts_; }
    std::vector<std::string>* TestWarnings() { return &testWarnings_; }

    int helpTopic = 0;

    CDqPub_Files files;
    CDqPub_Pwd password;
    CDqPub_Notices notices;
    CDqPub_Startup startup;
    CDqPub_Kiosk kiosk;
    CDqPub_AnsTest ansTests;

protected:
    bool OnInitSheet() override;

private:
    void FreeOwned();

    DOCUMENT* doc_ = nullptr;
    KIOSK_SETTINGS* k_ = nullptr; // owned until Publish hands it over
    int self_ = 0, interviewer_ = 0, kiosk_ = 0;
    int pwdLoaded_ = 0, linksLoaded_ = 0, kioskReady_ = 0;
    bool cancelled_ = false;
    std::vector<char> texts_[kTexts];
    std::vector<std::string> mustPrompts_;
    std::vector<std::string> testWarnings_;
};

// Document > Publish Questionnaire > Diskvane Template: the sheet for the
// questionnaire, inside an update bracket.
void Pub_RunDiskvanePublish(pui::Wnd* parent, DOCUMENT* doc);
// The template (a survey data file of kind 4) at publish text 0 with its
// log and history entry: 0 or the writer's code (the path in errPath,
// MAX_PATH bytes).
int Pub_WriteDiskvaneTemplate(KIOSK_SETTINGS* k, DOCUMENT* doc, char* errPath, VSTR* log);
void Pub_LogDiskvanePublish(KIOSK_SETTINGS* k, DOCUMENT* doc, VSTR* log);
void Pub_LogDiskvaneScreen(KIOSK_SETTINGS* k, int screen, DOCUMENT* doc, VSTR* log);
