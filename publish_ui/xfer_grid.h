// What the advanced upload and download sheets share: the close-only sheet
// with help by page, the list of the survey's server sites, the clock of a
// main page, the control panel of a site, and the mark-and-copy file grid
// (a mark column "Copy" or "Del", the name and the date) filled from a
// folder of this computer or over FTP, sorted by a header click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "project/sites.h"
#include "project/websettings.h"
#include "publish/inet.h"
#include "util/morvell_util.h"

// ---- the sheet and its pages ----

// A sheet with the one "Close" button (OK in Apply's place) and the help
// topic its active page sets.
class CXferSheet : public pui::PropertySheet {
public:
    using pui::PropertySheet::PropertySheet;
    int helpTopic = 0;
    void ShowHelp() const;

protected:
    bool OnInitSheet() override;
};

class CXferPage : public pui::PropertyPage {
public:
    using pui::PropertyPage::PropertyPage;

protected:
    // The sheet's help topic (the page set it when it became active).
    void OnHelp() override;
    // Escape and the window's close box act as the one "Close" button, so
    // that its questions and the download's history entry are not skipped.
    bool OnQueryCancel() override;
};

// ---- send lists, server list, control panel ----

// The send list of a kind (0 survey content, 1 project data) that the last
// publish left, "" when empty; and freeing it once everything went.
std::string Pub_SendList(const SERVER_SITE* site, int kind);
void Pub_FreeSendList(SERVER_SITE* site, int kind);

// Every enabled site of the settings, its name the text and its number the
// data; the given site is chosen, otherwise the latest published one (of
// times within 2 seconds the lowest number). The chosen number, 0 when none.
int Xfer_FillServerCombo(pui::Control& combo, const WEB_SETTINGS* web, int siteNumber);

// The control panel address of a site whose publish paths are prepared:
// the hosting service's control panel page, else the survey content address,
// base name and "-cp.asp"; slashes only, at most 80 characters.
std::string Pub_ControlPanelAddress(const SERVER_SITE* site);
// "Launch": the address is asked for and, when it answers, opened in the
// user's browser; otherwise a warning.
void Xfer_LaunchControlPanel(pui::Wnd* parent, FTP_CONN* ftp, const SERVER_SITE* site);
// Hands an http or https address to the desktop's opener as one argument
// (no shell); false for any other address or when the opener failed.
bool Pub_OpenInBrowser(const std::string& address);
// The same for a "file:///" address of a page on this computer.
bool Pub_OpenFileUrl(const std::string& address);
// Tests replace the opener (null puts back the desktop's).
void Pub_SetBrowserOpener(bool (*open)(const std::string& address));

// ---- the clock of a main page (timer 8, every 2000 ms) ----

class XferClock {
public:
    enum : int { kTimer = 8, kPeriod = 2000 };
    void Attach(pui::Dialog* page, int textId) {
        page_ = page;
        textId_ = textId;
    }
    // Stops the timer, forgets the offset and empties the text.
    void Reset();
    // An offset up to 1440 minutes is shown at once and the timer started;
    // false for an unknown one (nothing runs).
    bool Start(int localToUtcMin);
    void Tick();
    int Offset() const { return offset_; }
    bool Running() const { return running_; }

private:
    pui::Dialog* page_ = nullptr;
    int textId_ = 0;
    int offset_ = 5940;
    bool running_ = false;
    MV_FILETIME last_{0, 0};
};

// ---- the file grid ----

struct XferFile {
    std::string name;
    uint64_t time = 0; // Windows file time
    bool readOnly = false;
};

// A folder caption: from 59 characters on, the head up to the first
// separator at or after the third character, " ... " and the tail, 58 in all.
std::string Xfer_FolderCaption(const std::string& folder);
// The files of a folder of this computer (dot entries and folders skipped);
// false when it cannot be listed.
bool Xfer_ListFolder(const std::string& folder, std::vector<XferFile>* out);
// The files of a server folder over FTP in the server's order.
bool Xfer_ListFtp(FTP_CONN* ftp, const std::string& folder, std::vector<XferFile>* out);
// Whether the name, between bars, is in the bar list (without regard to case).
bool Xfer_InBarList(const std::string& list, const std::string& name);

class XferGrid {
public:
    struct Look {
        const char* markHeader;    // "Copy", "Del"; null: no mark column
        std::vector<uint16_t> pct; // the column widths
        bool shadeReadOnly;        // a read-only file's mark on the button face
    };
    enum Sort : int { kByName = 0, kByDate = 1 };

    void Attach(pui::Dialog* page, int itemId, Look look);
    // Empties the grid and shows the caption; with files, lists them (marked
    // when in the pre-mark list), sorted by the sort state when asked.
    void Fill(int captionId, const std::string& folder, const std::vector<XferFile>* files,
              const std::string& preMark, bool sorted);
    // A header click on a column: the name or date column sorts (the same
    // again turns the direction). false when the click was not for sorting.
    bool HeaderClick(int col);

    int Rows() const;
    const std::string& Name(int row) const;
    bool Marked(int row) const;
    void SetMark(int row, bool on);
    // For tests and the user's clicks: the mark as a click sets it.
    CDlgGridCntl& Cntl() { return cntl_; }
    int NameCol() const { return look_.markHeader ? 2 : 1; }
    Sort SortBy() const { return sort_; }
    bool Descending() const { return descending_; }

private:
    void Write(); // rows_ into the grid, the marks kept by name
    void SortRows();

    pui::Dialog* page_ = nullptr;
    CDlgGridCntl cntl_;
    Look look_{};
    Sort sort_ = kByName;
    bool descending_ = false;
    std::vector<XferFile> rows_;
    std::vector<bool> marks_;
};

// The arrow between the grids: 1346 to the right (upload), 1347 to the left.
const pui::Image& Xfer_ArrowPicture(int bitmapId);
