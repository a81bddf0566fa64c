// The advanced download sheet CWexDownload: the server selection with the
// project's status on its server, four logs, the archive and control panel
// buttons and the clock (CDownloadMain, dialog 1472), and, for the user's
// own servers, the file pages of the archived data (CDownloadAdvD, 1474),
// the backups (CDownloadAdvB, 1475) and the project data (CDownloadAdvP,
// 1473): marked server files are copied into the publish folder's
// "Project/" and the new data files imported. What was copied and imported
// is the sheet's download log, kept in the import history when it closes.
#pragma once

#include <string>

#include "project/doc.h"
#include "project/projhist.h"
#include "publish/svr_status.h"
#include "publish_ui/xfer_grid.h"

class CWexDownload;

class CDownloadMain : public CXferPage {
public:
    enum : int {
        kTemplate = 1472,
        kServer = 5276,
        kArchive = 5278,
        kLaunch = 5277,
        kClock = 5296,
        kStatusView = 5291,
        kThisLog = 5294,
        kLastDownload = 5292,
        kLastImport = 5295,
        kOnlineLog = 5293,
        kView = 5275,
        kCopy = 5290,
        kHelpTopic = 775,
    };
    enum View : int { kNone = 0, kStatus, kThis, kLastDl, kLastImp, kOnline };
    CDownloadMain();
    void Link(CWexDownload* sheet) { sheet_ = sheet; }
    void SelectServer();
    void ShowStatus();
    void ShowView(int view);
    const std::string& ViewText() const { return viewText_; }
    XferClock& Clock() { return clock_; }
    void FireTimer(int id) { OnTimer(id); }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    void OnDestroy() override;
    void OnTimer(int id) override;

private:
    void ArchiveNow();
    void SetView(const std::string& text);

    CWexDownload* sheet_ = nullptr;
    bool firstActivation_ = true;
    int view_ = kNone;
    std::string viewText_;
    XferClock clock_;
};

// One file page: kind 1 the archived data, 2 the backups, 0 the project data.
class CDownloadAdvPage : public CXferPage {
public:
    enum : int {
        kLocalCaption = 5284,
        kServerCaption = 5285,
        kLocalGrid = 5286,
        kServerGrid = 5287,
        kArrow = 5283,
        kStatus = 5288,
        kDownload = 5280,
        kRefresh = 5282,
        kCompleted = 5289,
        kPartials = 5290,
        kHelpTopic = 760,
    };
    CDownloadAdvPage(int templateId, int kind);
    void Link(CWexDownload* sheet) { sheet_ = sheet; }
    int Kind() const { return kind_; }
    XferGrid& LocalGrid() { return local_; }
    XferGrid& ServerGrid() { return server_; }
    void RefreshServer();
    void RefreshLocal();
    // "Download": the copy, the import (not for backups) and the summary.
    void Download();
    bool refresh = true;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;

private:
    CWexDownload* sheet_ = nullptr;
    int kind_;
    XferGrid local_, server_;
};

class CDownloadAdvP : public CDownloadAdvPage {
public:
    CDownloadAdvP() : CDownloadAdvPage(1473, 0) {}
};
class CDownloadAdvD : public CDownloadAdvPage {
public:
    CDownloadAdvD() : CDownloadAdvPage(1474, 1) {}
};
class CDownloadAdvB : public CDownloadAdvPage {
public:
    CDownloadAdvB() : CDownloadAdvPage(1475, 2) {}
};

class CWexDownload : public CXferSheet {
public:
    CWexDownload(const char* caption, pui::Wnd* parent = nullptr);
    ~CWexDownload() override;

    int SetUp(DOCUMENT* doc, int siteNumber, FTP_CONN* ftp);
    // Adds the run's entry to the import history when the download log has
    // text (asked on the active page only). Never refuses.
    bool SaveLogToHistory(pui::PropertyPage* page);
    int FillServerCombo(pui::Control& combo) {
        return Xfer_FillServerCombo(combo, web_, siteNumber_);
    }
    void FillFileGrid(XferGrid& grid, int captionId, const std::string& folder,
                      const std::string& preMark, bool serverSide);
    void ShowPageStatus(CDownloadAdvPage* page, bool preMarked);
    // 0 no file marked, 1 all copied, 2 some not copied.
    int DownloadMarked(CDownloadAdvPage* page);
    // 0 not asked for, 1 no new files, 2 new files imported, 3 not all.
    int ImportDownloaded(CDownloadAdvPage* page);
    void ShowDownloadSummary(int copied, int imported, const char* folderWord, bool withImport);

    std::string LocalFolder(int kind) const;
    std::string ServerFolder(int kind) const;
    std::string& NewFiles(int kind) { return newFiles_[kind]; }
    const std::string& Log() const { return log_; }
    SERVER_STATUS& Status() { return status_; }
    CDownloadMain& MainPage() { return main_; }
    CDownloadAdvPage& FilePage(int kind);
    int Unusable() const { return unusable_; }

private:
    friend class CDownloadMain;
    friend class CDownloadAdvPage;
    uint32_t Access() const { return status_.site ? status_.site->flags & SITE_ACCESS_MASK : 0; }
    // The file pages follow the site kind (none for the hosting service).
    void ShowFilePages(bool on);

    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    int siteNumber_ = 0;
    SERVER_STATUS status_{};
    std::string log_;
    PROJ_HIST_ENTRY entry_{};
    std::string newFiles_[3];
    int unusable_ = 0;
    CDownloadMain main_;
    CDownloadAdvP project_;
    CDownloadAdvD data_;
    CDownloadAdvB backup_;
};
