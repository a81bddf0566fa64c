// Respondent management of a paged web survey (the sheet "Wexform Respondent
// Management"): the login method and its password or PIN file, the
// questions that take the login entries, how a returning respondent is
// met, the look of the login button area, the respondent's notices and the
// hosting service's settings. In its report mode the same sheet edits one
// report login of the survey's online reports.
//
// Every page edits the sheet's working copy of the questionnaire (or, in
// report mode, a private copy of the report login); OK commits it as one
// undo step, Cancel drops it.
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/newdoc.h"
#include "project/websettings.h"
#include "questionnaire/qst_pwd.h"

class CRspMgmtWX;

// Login methods of the respondent login (bits 11-14 of its flags).
enum : int {
    RSP_NONE = 0,
    RSP_OPEN = 1,       // no password required
    RSP_SHARED = 2,     // shared password(s)
    RSP_ID_FILE = 3,    // unique respondent ID file
    RSP_NAME_PWD = 4,   // respondent name and password file
    RSP_OPEN_RID = 5,   // no password, server-assigned return ID
    RSP_SHARED_RID = 6, // shared password and a return ID
    RSP_LAUNCH_ID = 7,  // the launching application passes the ID
};

// Login flag bits the pages edit.
enum : uint32_t {
    LOGIN_ACROSS = 1u << 0,
    LOGIN_COLOURED = 2u << 1,
    LOGIN_BG_MASK = 3u << 1,
    LOGIN_TOP_LINE = 1u << 3,
    LOGIN_BOTTOM_LINE = 1u << 4,
    LOGIN_SIDE_LINES = 1u << 5,
    LOGIN_LINES_SHIFT = 6,
    LOGIN_LINES_MASK = 7u << 6,
    LOGIN_SAME_AS_SURVEY = 1u << 15,
    LOGIN_UNIQUE_MASK = 3u << 17,
    LOGIN_PWD_UNIQUE = 1u << 17,
    LOGIN_PAIR_UNIQUE = 2u << 17,
    LOGIN_REMEMBER = 1u << 20,
};

int Login_Method(const LOGIN_REC* l);

// What the pages share: the sheet, help by the page's topic, and the
// sheet's services run from the page's apply, OK and cancel.
class CRspPage : public pui::PropertyPage {
public:
    CRspPage(int templateId, CRspMgmtWX* sheet, int helpTopic);
    CRspMgmtWX* Mgmt() const { return mgmt_; }

protected:
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    void OnHelp() override;
    bool Refuse(const char* text, const char* caption, int control);

    CRspMgmtWX* mgmt_;
    int help_;
};

// Login-Resume Rules (1459).
class CRspLoginWX : public CRspPage {
public:
    explicit CRspLoginWX(CRspMgmtWX* sheet);
    ~CRspLoginWX() override;
    void SetMethod(int method);
    void ShowControls();
    void StoreSettings();
    DOC_AUTO_CONTENT& Links() { return links_; }
    int Method() const;

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnDestroy() override;

private:
    struct MEMORY {
        uint16_t links = 0;
        int16_t qst[3] = {}, scale[3] = {};
    };
    void Remember(int method);
    void Recall(int method);
    void DefaultScales(int method);
    void ChooseMethod();
    void ShowLinkText(int text, int slot);
    void LinkQuestion(int kind);
    void MakeFile();
    void BrowsePin();
    void SaveLabels();
    void LoadLabels();
    // The login questions record's slot that a box describes.
    int LeftSlot() const;
    int RightSlot() const;
    bool PwdUnique() const;

    DOC_AUTO_CONTENT links_{};
    bool linksMade_ = false;
    MEMORY memory_[8];
    bool filling_ = false;
};

// Layout (1462): the login button area and, in respondent mode, the button
// area of the other pages.
class CRspLayoutWX : public CRspPage {
public:
    explicit CRspLayoutWX(CRspMgmtWX* sheet);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    void ShowArea(const LOGIN_REC* l, int first);
    void StoreArea(LOGIN_REC* l, int first);
    void ShowColourWells();
    void RunStyle(int mode);
    int16_t style_ = 0;
};

// Notice Text (1461) of the respondent login.
class CRspNoticesWX : public CRspPage {
public:
    explicit CRspNoticesWX(CRspMgmtWX* sheet);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    void EditPage(int which);
};

// Bramwick (1478): the hosting service's settings.
class CRspBramw : public CRspPage {
public:
    explicit CRspBramw(CRspMgmtWX* sheet);

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;
};

// Login Rules (1468) of a report login.
class CRptLoginWX : public CRspPage {
public:
    explicit CRptLoginWX(CRspMgmtWX* sheet);
    void ShowControls();
    bool StoreSettings();

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnDestroy() override;

private:
    void SetMethod(int method, bool sameAsSurvey);
    void MakeFile();
    void SaveLabels();
    void LoadLabels();
    bool filling_ = false;
};

// Notice Text (1469) of a report login.
class CRptNoticesWX : public CRspPage {
public:
    explicit CRptNoticesWX(CRspMgmtWX* sheet);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    bool InvalidApplies() const;
};

class CRspMgmtWX : public pui::PropertySheet {
public:
    explicit CRspMgmtWX(pui::Wnd* parent, const char* caption = "Wexform Respondent Management");
    ~CRspMgmtWX() override;

    // Respondent mode: questionnaire n of the project (n >= 1, no holder) or
    // the caller's working copy (n 0 and a holder). False when it cannot be
    // edited.
    bool InitForDocument(int n, DOCUMENT* holder);
    // Report mode: operation 1 new, 2 edit login n, 5 copy login n, on the
    // caller's web settings. False (after its message) when nothing opens.
    bool InitForReportLogin(int op, int n, WEB_SETTINGS* w);
    void UpdatePages();
    bool ValidateApply(CRspPage* page);
    void CommitOK(CRspPage* page);
    void CancelEdits(CRspPage* page);

    bool ReportMode() const { return report_; }
    DOCUMENT* Work() { return report_ ? nullptr : &work_; }
    // The pages edit a copy of a Document Properties sheet's working copy
    // (not a project document).
    bool OnSheetsCopy() const { return !report_ && docN_ < 1; }
    WEB_SETTINGS* Web() const { return web_; }
    // The login the pages edit: the respondent login, or the report login.
    LOGIN_REC* Login() const;
    // The working password settings (respondent mode) or the report login's
    // own.
    PWD_QST* Pwd();
    char* Label(int n) { return labels_[n - 1]; }
    int ResultSlot() const { return resultSlot_; }
    CRspLoginWX& LoginPage() { return login_; }
    int& HelpTopic() { return help_; }

protected:
    bool OnInitSheet() override;

private:
    bool IsFirst(const CRspPage* page) const { return GetPage(0) == page; }
    void AddIfMissing(pui::PropertyPage* page, int at);
    void WipePwd();
    bool ValidateReportLogin();
    void CommitReportLogin();

    bool report_ = false;
    DOCUMENT work_{};
    bool held_ = false;
    int docN_ = 0;
    DOCUMENT* holder_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    PWD_QST pwd_{};
    char labels_[4][1001] = {};
    // Report mode: the login being edited, its operation and slots.
    LOGIN_REC* rpt_ = nullptr;
    int op_ = 0, slot_ = 0, resultSlot_ = 0;
    int help_ = 754;
    CRspLoginWX login_;
    CRspLayoutWX layout_;
    CRspNoticesWX notices_;
    CRspBramw bramw_;
    CRptLoginWX rptLogin_;
    CRptNoticesWX rptNotices_;
};

// The sheet for questionnaire n (n >= 1, no holder) or for a caller's
// working copy (n 0 and the holder).
void Pub_RunRespondentMgmt(pui::Wnd* owner, int n, DOCUMENT* holder);
// Report login n (1 to 12) of the settings: operation 1 new, 2 edit, 5
// copy. The slot stored after OK, 0 otherwise.
int Pub_RunReportLoginEdit(pui::Wnd* owner, int op, int n, WEB_SETTINGS* w, const char* caption);
