/*
 * Backs the file grids, server list, clock and control panel launch of the transfer sheets.
 * Xfer_ListFolder and Xfer_ListFtp both turn a folder into XferFile entries; XferGrid::Fill copies
 * them into rows_ with a parallel marks_, SortRows reorders the two together, and Write puts them
 * on the screen. A user's click changes the mark in the grid cell alone, so Marked reads the cell,
 * and a header click brings marks_ up to date before it sorts. XferGrid needs Attach before Fill,
 * and XferClock needs it before Start.
 */
#include "publish_ui/xfer_grid.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "publish/sites_def.h"
#include "publish/svr_status.h"
#include "webgen/web_paths.h"

using logtext::Fmt;

// ---- the sheet ----

void CXferSheet::ShowHelp() const {
    if (helpTopic) App_WebHelpTopic(helpTopic);
}

bool CXferSheet::OnInitSheet() {
    Dlg_MakeCloseOnly(this);
    return true;
}

void CXferPage::OnHelp() {
    // In a sheet of another class the cast gives null and the help request does nothing.
    if (auto* s = dynamic_cast<CXferSheet*>(Sheet())) s->ShowHelp();
}

bool CXferPage::OnQueryCancel() {
    // The click takes the OK path; returning false then refuses the cancel itself, so the sheet is
    // not closed a second way.
    if (pui::PropertySheet* s = Sheet()) s->Item(pui::kIdOk).Click();
    return false;
}

// ---- send lists ----

std::string Pub_SendList(const SERVER_SITE* site, int kind) {
    if (!site) return {};
    const char* list = static_cast<const char*>(kind == 0 ? site->pending1 : site->pending2);
    return list ? list : "";
}

void Pub_FreeSendList(SERVER_SITE* site, int kind) {
    if (!site) return;
    void* list = kind == 0 ? site->pending1 : site->pending2;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
    // ShoFree gets the address of a local copy, so the site's own field has to be nulled below;
    // otherwise a later Pub_SendList would read freed memory.
    u->ShoFree(&list);
    if (kind == 0)
        site->pending1 = nullptr;
    else
        site->pending2 = nullptr;
}

// ---- server list ----

int Xfer_FillServerCombo(pui::Control& combo, const WEB_SETTINGS* web, int siteNumber) {
    combo.ResetContent();
    int chosen = -1, chosenNumber = 0;
    MV_FILETIME best{0, 0};
    for (int n = 1; n <= int(SERVER_SITE_COUNT); ++n) {
        const SERVER_SITE* s = web ? Proj_GetServerSite(web, n, 1) : nullptr;
        if (!s) continue;
        // Skipped sites leave gaps in the numbers, so the list index differs from the site number,
        // which travels as the item's data.
        const int i = combo.AddString(s->name, n);
        const MV_FILETIME t{s->lastPublish[0], s->lastPublish[1]};
        if (siteNumber >= 1) {
            // A given site that is not in the list leaves nothing chosen and 0 returned; there is
            // no fallback to the latest published one.
            if (n == siteNumber) chosen = i, chosenNumber = n;
        } else if (chosen < 0 || CompFileTimeToSec(&t, &best) > 0) {
            // Equal times (at the 2-second resolution) keep the lower number.
            chosen = i, chosenNumber = n, best = t;
        }
    }
    if (chosen >= 0) combo.SetCurSel(chosen);
    return chosenNumber;
}

// ---- control panel ----

namespace {

// A test seam: the desktop's own opener unless a test puts in its own.
bool (*g_opener)(const std::string&) = App_DesktopOpen;

} // namespace

void Pub_SetBrowserOpener(bool (*open)(const std::string&)) {
    g_opener = open ? open : App_DesktopOpen;
}

bool Pub_OpenInBrowser(const std::string& address) {
    // Only web addresses: anything else would make the opener run a file.
    if (strncasecmp(address.c_str(), "http://", 7) != 0 &&
        strncasecmp(address.c_str(), "https://", 8) != 0)
        return false;
    // The bytes are taken as unsigned so that those above 0x7F pass; as signed characters they
    // would be negative and count as control characters.
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return false;
    return g_opener(address);
}

bool Pub_OpenFileUrl(const std::string& address) {
    if (address.compare(0, 8, "file:///") != 0) return false;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return false;
    return g_opener(address);
}

std::string Pub_ControlPanelAddress(const SERVER_SITE* site) {
    std::string address;
    if (site && (site->flags & SITE_ACCESS_MASK) == SITE_HOSTED) {
        address = Site_HostingControlPanel();
        if (!address.empty() && address.back() != '/') address += '/';
        address += "controlpanel/index.asp";
    } else {
        // The address comes from the shared web paths and not from the site argument, so those
        // paths must belong to the same site when this runs.
        address = std::string(Web_Paths()->contentUrl) + Web_Paths()->baseName + "-cp.asp";
    }
    std::replace(address.begin(), address.end(), '\\', '/');
    return address.substr(0, 80);
}

void Xfer_LaunchControlPanel(pui::Wnd* parent, FTP_CONN* ftp, const SERVER_SITE* site) {
    const std::string address = Pub_ControlPanelAddress(site);
    char fail[INET_MSG_SIZE] = "";
    int status = 0;
    {
        // The inner block ends the wait cursor before the browser is opened or the warning is
        // shown.
        pui::WaitCursor wait;
        status = Inet_GetPage(ftp, address.c_str(), nullptr, 0, fail, sizeof fail);
    }
    // Redirects (300 to 399) count as an answer too. When the page answers but the opener fails,
    // control falls through to the same warning.
    if (status >= 200 && status < 400 && Pub_OpenInBrowser(address)) return;
    pui::MessageBox(parent,
                    Fmt("Unable to launch the control panel at %s.\r\n\r\nInternet connection may "
                        "not be available, file or server scripts may not be uploaded, or typo in "
                        "URL setup?",
                        address.c_str()),
                    "Launch Control Panel", pui::kMbOk | pui::kMbIconWarning);
}

// ---- clock ----

void XferClock::Reset() {
    if (page_ && running_) page_->KillTimer(kTimer);
    running_ = false;
    offset_ = SVR_OFFSET_UNKNOWN;
    last_ = MV_FILETIME{0, 0};
    if (page_ && pui::IsWindow(page_)) page_->SetItemText(textId_, "");
}

bool XferClock::Start(int localToUtcMin) {
    // The limit is 24 hours either way. A refusal changes nothing, so a clock that is already
    // running goes on with its old offset until Reset.
    if (!page_ || localToUtcMin > 1440 || localToUtcMin < -1440) return false;
    offset_ = localToUtcMin;
    last_ = MV_FILETIME{0, 0};
    Tick();
    page_->SetTimer(kTimer, kPeriod);
    running_ = true;
    return true;
}

void XferClock::Tick() {
    // An offset above 1440, such as the 5940 the field starts with, draws nothing.
    if (page_ && offset_ <= 1440 && pui::IsWindow(page_))
        Svr_ShowClock(offset_, &page_->Item(textId_), &last_);
}

// ---- grid ----

std::string Xfer_FolderCaption(const std::string& folder) {
    if (folder.size() < 59) return folder;
    // The search starts at the third character to pass the two leading separators of a network
    // path. For "C:\..." the cut is at 2, so the head is 3 long, the tail 50, and with the 5 of "
    // ... " the caption has 58.
    size_t cut = folder.find_first_of("\\/", 2);
    // The head is kept within 53 characters so that the caption is 58 long.
    const size_t head = cut == std::string::npos ? 53 : std::min<size_t>(cut + 1, 53);
    const size_t tail = 53 - head;
    return folder.substr(0, head) + " ... " + folder.substr(folder.size() - tail);
}

bool Xfer_ListFolder(const std::string& folder, std::vector<XferFile>* out) {
    out->clear();
    std::vector<pbase::DirEntry> entries;
    if (!pbase::ListDir(folder.substr(0, 256), "*.*", entries)) return false;
    for (const pbase::DirEntry& e : entries) {
        if (e.isDir || e.name.empty() || e.name[0] == '.') continue;
        XferFile f;
        f.name = e.name;
        f.time = e.writeTime;
        struct stat st;
        // The folder must end in a separator, because the name is appended directly. A file whose
        // status cannot be read counts as writable.
        f.readOnly = ::stat((folder + e.name).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
        out->push_back(std::move(f));
    }
    return true;
}

bool Xfer_ListFtp(FTP_CONN* ftp, const std::string& folder, std::vector<XferFile>* out) {
    out->clear();
    pui::WaitCursor wait;
    const int rc = Inet_FtpFindFirst(ftp, (folder + "*.*").substr(0, 260).c_str());
    for (bool more = rc == 0; more;) {
        // The loop advances before it reads the entry, and still reads it when FindNext gives 0:
        // that result ends the loop after this entry. Setting it first also lets the continue
        // below work.
        more = Inet_FtpFindNext(ftp) != 0;
        char name[INET_PATH_SIZE] = "";
        Inet_FtpFoundName(ftp, name);
        const uint32_t attributes = Inet_FtpFoundAttributes(ftp);
        if (!name[0] || name[0] == '.' || (attributes & INET_ATTR_DIRECTORY)) continue;
        XferFile f;
        f.name = name;
        MV_FILETIME t{0, 0};
        Inet_FtpFoundTime(ftp, &t);
        // Low and high halves are joined into one number so that SortRows can compare times
        // directly; Write splits them again.
        f.time = uint64_t(t.dwLowDateTime) | (uint64_t(t.dwHighDateTime) << 32);
        f.readOnly = (attributes & INET_ATTR_READONLY) != 0;
        out->push_back(std::move(f));
    }
    Inet_FtpFindEnd(ftp);
    return rc == 0;
}

bool Xfer_InBarList(const std::string& list, const std::string& name) {
    if (list.empty() || name.empty()) return false;
    // A missing leading bar is added, but a closing one is not, so the last name needs its own. In
    // "a.htm|b.htm|" the name "B.HTM" is found as "|B.HTM|" at position 6, while "htm" is not
    // found, since bars must enclose the whole name.
    const std::string l = (list[0] == '|' ? "" : "|") + list;
    const std::string key = "|" + name + "|";
    if (l.size() < key.size()) return false;
    for (size_t i = 0; i + key.size() <= l.size(); ++i)
        if (strncasecmp(l.c_str() + i, key.c_str(), key.size()) == 0) return true;
    return false;
}

void XferGrid::Attach(pui::Dialog* page, int itemId, Look look) {
    page_ = page;
    // The look keeps markHeader as a plain pointer, so that text must outlive the grid.
    look_ = std::move(look);
    cntl_.AttachToDlg(itemId, page, 2, 0, 0);
}

void XferGrid::Fill(int captionId, const std::string& folder, const std::vector<XferFile>* files,
                    const std::string& preMark, bool sorted) {
    pui::GridCtl* g = cntl_.Grid();
    if (!g) return;
    // The grid is unlocked for the program's own writing; the saved state must be put back at the
    // end, or the user's lock would be lost.
    const int saved = cntl_.UnlockReadOnly();
    const int cols = look_.markHeader ? 3 : 2;
    // The columns are set up once, when the count does not fit yet; later fills keep them.
    if (g->GetColCount() != cols) {
        g->SetColCount(cols);
        int c = 1;
        if (look_.markHeader) cntl_.SetColumn(c++, look_.markHeader, 1, GRID_KIND_CHECK);
        cntl_.SetColumn(c++, "Name", 0, -1);
        cntl_.SetColumn(c, "Date", 0, -1);
    }
    rows_.clear();
    marks_.clear();
    page_->SetItemText(captionId, Xfer_FolderCaption(folder));
    if (files) {
        rows_ = *files;
        // Marks are worked out in the order of the given files, before sorting, so that index i
        // means the same file in both lists.
        for (const XferFile& f : rows_)
            marks_.push_back(look_.markHeader && Xfer_InBarList(preMark, f.name));
        if (sorted) SortRows();
    }
    Write();
    cntl_.SetColWidthsPct(look_.pct.data(), int(look_.pct.size()));
    cntl_.RestoreReadOnly(saved);
}

void XferGrid::SortRows() {
    // Sorting an index list instead of the rows lets the same order be applied to rows_ and
    // marks_.
    std::vector<size_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto less = [this](size_t a, size_t b) {
        const XferFile &x = rows_[a], &y = rows_[b];
        if (sort_ == kByDate && x.time != y.time) return x.time < y.time;
        return strcasecmp(x.name.c_str(), y.name.c_str()) < 0;
    };
    // Descending order swaps the arguments rather than negating the result, which would make equal
    // entries each come before the other and break the sort's rules.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return descending_ ? less(b, a) : less(a, b); });
    std::vector<XferFile> rows;
    std::vector<bool> marks;
    for (size_t i : order) {
        rows.push_back(rows_[i]);
        marks.push_back(marks_[i]);
    }
    rows_.swap(rows);
    marks_.swap(marks);
}

void XferGrid::Write() {
    pui::GridCtl* g = cntl_.Grid();
    g->BeginUpdate();
    g->SetRowCount(int(rows_.size()));
    const int n = NameCol();
    const pui::Colour face = pui::GetSysColour(pui::SysColour::ButtonFace);
    const pui::Colour text = pui::GetSysColour(pui::SysColour::ButtonText);
    for (int r = 1; r <= int(rows_.size()); ++r) {
        const XferFile& f = rows_[size_t(r - 1)];
        if (look_.markHeader) {
            g->SetValue(r, 1, marks_[size_t(r - 1)] ? "1" : "0");
            // The colours are also cleared for other files, since after a sort the same grid row
            // may have held a read-only file.
            if (look_.shadeReadOnly && f.readOnly)
                g->SetCellColours(r, 1, text, face);
            else
                g->ClearCellColours(r, 1);
        }
        g->SetValue(r, n, f.name);
        char date[40] = "";
        const MV_FILETIME t{uint32_t(f.time), uint32_t(f.time >> 32)};
        FmtFileTime(&t, 0, date);
        g->SetValue(r, n + 1, date);
    }
    g->EndUpdate();
}

bool XferGrid::HeaderClick(int col) {
    if (cntl_.IsReadOnlyLocked() || (col != NameCol() && col != NameCol() + 1)) return false;
    const Sort by = col == NameCol() ? kByName : kByDate;
    if (by == sort_) {
        descending_ = !descending_;
    } else {
        sort_ = by;
        descending_ = false;
    }
    // The user's clicks are still only in the cells, so they are read back here; without this,
    // Write would overwrite them with old marks.
    for (int r = 1; r <= Rows(); ++r)
        marks_[size_t(r - 1)] = Marked(r);
    SortRows();
    const int saved = cntl_.UnlockReadOnly();
    Write();
    cntl_.RestoreReadOnly(saved);
    return true;
}

int XferGrid::Rows() const {
    return int(rows_.size());
}

const std::string& XferGrid::Name(int row) const {
    static const std::string none;
    // A row out of range gives a shared empty string. The returned reference holds until the next
    // Fill or sort replaces the rows.
    return row >= 1 && row <= Rows() ? rows_[size_t(row - 1)].name : none;
}

bool XferGrid::Marked(int row) const {
    return look_.markHeader && row >= 1 && row <= Rows() && cntl_.GetCellText(row, 1) == "1";
}

void XferGrid::SetMark(int row, bool on) {
    // The range check also covers a grid that does not exist, because Fill adds no rows without
    // one.
    if (!look_.markHeader || row < 1 || row > Rows()) return;
    marks_[size_t(row - 1)] = on;
    const int saved = cntl_.UnlockReadOnly();
    cntl_.Grid()->SetValue(row, 1, on ? "1" : "0");
    cntl_.RestoreReadOnly(saved);
}

// ---- the arrows ----

namespace {

// A 32 by 24 arrow in the window text colour on a clear ground.
pui::Image Arrow(bool right) {
    pui::Image img;
    img.width = 32;
    img.height = 24;
    img.argb.assign(size_t(img.width * img.height), 0);
    const uint32_t ink = 0xFF000080;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int fromTip = right ? img.width - 1 - x : x; // 0 at the tip
            // Rows 11 and 12 both have distance 0, which makes the arrow symmetrical in 24 rows.
            // The head grows from 2 rows at the tip to all 24 at its twelfth column; the shaft is
            // 8 rows high.
            const int dy = y < 12 ? 11 - y : y - 12;           // distance from the middle
            const bool head = fromTip < 12 && dy <= fromTip;
            const bool shaft = fromTip >= 12 && fromTip < 30 && dy < 4;
            if (head || shaft) img.argb[size_t(y * img.width + x)] = ink;
        }
    return img;
}

} // namespace

const pui::Image& Xfer_ArrowPicture(int bitmapId) {
    static const pui::Image right = Arrow(true), left = Arrow(false);
    // Any number other than 1347 gives the right arrow.
    return bitmapId == 1347 ? left : right;
}
