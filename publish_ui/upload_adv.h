// The advanced upload sheet CWexUpload: the server selection with the log
// of the last publish to it, the archive and control panel buttons and the
// clock (CUploadMain, dialog 1434), and the two file pages for the survey
// content (CUploadAdvC, 1435) and the project data (CUploadAdvP, 1436) with
// the published files on this computer beside the server folder: marked
// files are sent or deleted, a missing server folder made. What a publish
// left to send is the site's two send lists; a list is emptied once its
// marked files all went.
#pragma once

#include <string>

#include "project/doc.h"
#include "project/projhist.h"
#include "publish_ui/xfer_grid.h"

class CWexUpload;

class CUploadMain : public CXferPage {
public:
    enum : int {
        kTemplate = 1434,
        kServer = 4789,
        kArchive = 5292,
        kLaunch = 4877,
        kClock = 5293,
        kLog = 4873,
        kLock = 4872,
        kCopy = 4875,
        kHelpTopic = 762,
    };
    CUploadMain();
    void Link(CWexUpload* sheet) { sheet_ = sheet; }
    void SelectServer();
    XferClock& Clock() { return clock_; }
    // What timer 8 does (tests fire it).
    void FireTimer(int id) { OnTimer(id); }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    void OnDestroy() override;
    void OnTimer(int id) override;

private:
    void ArchiveNow();

    CWexUpload* sheet_ = nullptr;
    XferClock clock_;
};

// One file page: kind 0 the survey content, 1 the project data.
class CUploadAdvPage : public CXferPage {
public:
    enum : int {
        kLocalGrid = 4876,
        kServerGrid = 4877,
        kLocalCaption = 4885,
        kServerCaption = 4886,
        kArrow = 4882,
        kUploadStatus = 4878,
        kDeleteStatus = 4879,
        kUpload = 4871,
        kRefresh = 4884,
        kMakeFolder = 4883,
        kConnect = 4881,
        kDelete = 4872,
        kHelpTopic = 773,
    };
    CUploadAdvPage(int templateId, int kind);
    void Link(CWexUpload* sheet) { sheet_ = sheet; }
    int Kind() const { return kind_; }
    XferGrid& LocalGrid() { return local_; }
    XferGrid& ServerGrid() { return server_; }
    void RefreshLocal();
    void RefreshServer();
    // The server grid listed again (after a send or a delete).
    void FillServer();
    bool refresh = true; // refresh at the next activation

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;

private:
    CWexUpload* sheet_ = nullptr;
    int kind_;
    XferGrid local_, server_;
};

class CUploadAdvC : public CUploadAdvPage {
public:
    CUploadAdvC() : CUploadAdvPage(1435, 0) {}
};
class CUploadAdvP : public CUploadAdvPage {
public:
    CUploadAdvP() : CUploadAdvPage(1436, 1) {}
};

// "Confirm Delete" (dialog 1440): 1 delete this file, 2 keep it, 3 delete
// it and the rest without asking, 0 stop.
class CUpldDelConfirm : public pui::Dialog {
public:
    enum : int { kTemplate = 1440, kFile = 4888, kDeleteThis = 4896, kKeep = 4901, kRest = 4904 };
    CUpldDelConfirm(pui::Wnd* parent, std::string file);

protected:
    bool OnInitDialog() override;
    void OnCancel() override { EndDialog(0); }

private:
    std::string file_;
};

class CWexUpload : public CXferSheet {
public:
    CWexUpload(const char* caption, pui::Wnd* parent = nullptr);
    ~CWexUpload() override;

    int SetUp(DOCUMENT* doc, int siteNumber, int offerLock, FTP_CONN* ftp);
    int LockChecked() const { return lockChecked_; }

    // false keeps the sheet open (asked on the active page only).
    bool ConfirmClose(pui::PropertyPage* page);
    int FillServerCombo(pui::Control& combo) {
        return Xfer_FillServerCombo(combo, web_, siteNumber_);
    }
    // Lists the folder into the grid when the side may be listed now.
    void FillFileGrid(XferGrid& grid, int captionId, const std::string& folder,
                      const std::string& preMark, bool serverSide);
    void CheckPublishSet();
    void CheckServerFolder(CUploadAdvPage* page);
    void ShowUploadStatus(CUploadAdvPage* page);
    void ShowDeleteStatus(CUploadAdvPage* page);
    void UploadMarked(CUploadAdvPage* page);
    void DeleteMarked(CUploadAdvPage* page);
    // 1 when the folder was made.
    int MakeServerFolder(CUploadAdvPage* page);

    // The send list of a kind ("" when empty).
    std::string SendList(int kind) const;
    // The local folder of a kind, the server folder it is sent to, and the
    // folder listed and deleted in (the hosting folder for the service).
    std::string LocalFolder(int kind) const;
    std::string ServerFolder(int kind) const;
    std::string ListFolder(int kind) const;

    CUploadMain& MainPage() { return main_; }
    CUploadAdvPage& FilePage(int kind) {
        return kind == 0 ? static_cast<CUploadAdvPage&>(content_) : project_;
    }
    PROJ_HIST_ENTRY* PublishEntry() const { return publishEntry_; }
    int LocalFailed() const { return localFailed_; }
    int ServerFailed() const { return serverFailed_; }
    int Unusable() const { return unusable_; }

private:
    friend class CUploadMain;
    friend class CUploadAdvPage;
    uint32_t Access() const { return site_ ? site_->flags & SITE_ACCESS_MASK : 0; }
    bool Connected() const;
    void FreeSendList(int kind);

    FTP_CONN* ftp_ = nullptr;
    int offerLock_ = 0;
    int lockChecked_ = 0;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    int siteNumber_ = 0;
    SERVER_SITE* site_ = nullptr;
    PROJ_HIST_ENTRY* publishEntry_ = nullptr;
    int localFailed_ = 0;
    int serverFailed_ = 0;
    int live_ = 0;
    int targetMissing_[2] = {0, 0};
    int localShown_ = 0;
    int serverShown_ = 0;
    int unusable_ = 0;
    CUploadMain main_;
    CUploadAdvC content_;
    CUploadAdvP project_;
};
