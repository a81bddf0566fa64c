/*
 * Publishes one report either as web pages (mode 0) or as figure files for printing (other modes).
 * Pub_RunReportWebPub calls SetReport before the dialog runs, because OnInitDialog and OnOK both
 * work from the document and mode it stores. OnInitDialog fills the controls from the document's
 * report settings; OnOK checks them, writes them back and calls the matching publisher.
 * Initialization also sets rpton_, which decides whether the choice of steps counts. The
 * publisher's log feeds the failure message and the closing summary.
 */
#include "publish_ui/rptwebpub.h"

#include "publish_ui/pubresults.h"

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/projfile.h"
#include "report/rpton.h"
#include "tiles/tile_listops.h"
#include "util/arrays.h"
#include "webgen/rptweb.h"
#include "webgen/web_figimage.h"
#include "webgen/web_paths.h"

namespace {

// Limits the folder and the base name separately, and in OnOK also their sum.
constexpr int kNameMax = 260;
constexpr const char* kCaption = "Publish Report";

// Without blanks and control characters at either end.
std::string Trimmed(std::string s) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters at the ends would be stripped as blanks.
    auto blank = [](char c) { return uint8_t(c) <= ' '; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(s[i]))
        ++i;
    return s.substr(i);
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    // Sizes are unsigned: a text shorter than the tail would make the index below wrap round to a
    // huge number.
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(s[s.size() - n + i])) != std::tolower(uint8_t(tail[i])))
            return false;
    return true;
}

std::string Underscored(std::string s) {
    for (char& c : s)
        if (c == ' ') c = '_';
    return s;
}

} // namespace

CRptWebPubDlg::CRptWebPubDlg(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {
    On(pui::Notify::Clicked, kBrowse, [this] {
        std::string folder = GetItemText(kFolder);
        if (pui::FolderDialog(this, "Select Directory", folder)) SetItemText(kFolder, folder);
    });
}

// On failure the dialog has no document and must not be run. Any non-zero mode becomes 1.
bool CRptWebPubDlg::SetReport(DOCUMENT* doc, int mode) {
    if (!doc || !doc->rpt) return false;
    doc_ = doc;
    mode_ = mode ? 1 : 0;
    return true;
}

bool CRptWebPubDlg::OnInitDialog() {
    if (!doc_) return true;
    RPT_SETTINGS* s = doc_->rpt;
    const int html = mode_ == 0;
    SetHelpTopic(html ? 4 : 777);
    const ANS_DB* db = Ans_ProjectDb();
    const std::string projFolder = db && Ans_GetDataFileFolder(db) ? Ans_GetDataFileFolder(db) : "";
    const std::string projBase = db && Ans_GetDataFileBase(db) ? Ans_GetDataFileBase(db) : "";
    // Folders stored by the older program hold backslashes.
    std::string folder = RptWeb_Folder(doc_, html);
    for (char& c : folder)
        if (c == '\\') c = '/';
    // The default joins the parts as they stand: folder "/jobs/" and base "S12" give "/jobs/S12
    // Web Report/".
    if (folder.empty())
        folder = projFolder + projBase + (html ? " Web Report/" : " Report Figures/");
    SetItemText(kFolder, folder);
    std::string base = RptWeb_BaseName(doc_, html);
    // The extension depends on the output, so the stored one is dropped: "q1.HTM" is shown as
    // "q1".
    if (EndsWithNoCase(base, ".htm")) base.resize(base.size() - 4);
    // Project "S12" with report "Age Groups" proposes "S12_Age_Groups".
    if (base.empty()) base = Underscored(projBase + "_" + (doc_->name ? doc_->name : ""));
    SetItemText(kBase, base);

    for (int id : std::initializer_list<int>{4591, 4592, kWidth, 4593, kLeft, kCenter, kRight, 4583,
                                             kForSize, kForQuality})
        ShowItem(id, html);
    for (int id : std::initializer_list<int>{4588, kTabbed, kImages, 4585, kDpi300, kDpi600, 4584,
                                             kJpeg, kTiff, kDib, 4594, kAllTiles, kSelectedTiles})
        ShowItem(id, !html);
    if (!html) {
        SetText("Publish Report Figures for Printing");
        CheckItem((s->pubOptions & 1u) ? kTabbed : kImages, 1);
        CheckItem(Web_FigureResolution(doc_) == 600 ? kDpi600 : kDpi300, 1);
        const int format = Web_FigureImageFormat(doc_, 1);
        // Formats without a button of their own, such as GIF, are shown as JPEG, and OnOK then
        // stores JPEG.
        CheckItem(format == WEBIMG_TIFF ? kTiff : format == WEBIMG_DIB ? kDib : kJpeg, 1);
        int selMode = 0, page = 0;
        const int first = doc_->body ? Tile_GetNthSel(doc_->body, 1, &selMode, &page) : 0;
        // Without a usable selection, all tiles is the one choice and both buttons are locked.
        // With one, neither is checked here, and OnOK asks the user to decide.
        if (first < 1 || page) {
            CheckItem(kAllTiles, 1);
            EnableItem(kAllTiles, false);
            EnableItem(kSelectedTiles, false);
        }
    } else {
        CheckItem(Web_FigureImageFormat(doc_, 0) == 2 ? kForQuality : kForSize, 1);
        // Widths under 200, which OnOK would refuse, are replaced by 760: a stored 0 shows 760, a
        // stored 640 stays.
        SetItemText(kWidth, std::to_string(s->pageWidth >= 200 ? int(s->pageWidth) : 760));
        // Bits 8-9 hold the alignment: 0 left, 1 center, 2 right. The unused value 3 is shown as
        // left.
        const int align = int((s->flags >> 8) & 3u);
        CheckRadio(kLeft, kRight, align == 1 ? kCenter : align == 2 ? kRight : kLeft);
    }
    REPORT_ON* r = RptOn_OfDocument(doc_);
    // A report with a single step leaves rpton_ null, which hides the step buttons and makes OnOK
    // store mode 0.
    rpton_ = r && r->stepCount > 1 ? r : nullptr;
    for (int id : std::initializer_list<int>{kStepsGroup, kStepCurrent, kStepsOnePage, kStepsPages})
        ShowItem(id, rpton_ != nullptr);
    if (rpton_) {
        SetItemText(kStepCurrent, "Current step " + std::to_string(rpton_->curStep) + " only");
        const int m = RptWeb_StepsMode(doc_);
        CheckRadio(kStepCurrent, kStepsPages,
                   m == 1   ? kStepsOnePage
                   : m == 2 ? kStepsPages
                            : kStepCurrent);
    }
    return true;
}

// The result is always false; OnOK discards it and returns, which keeps the dialog open for a
// correction. A focus of 0 leaves the cursor where it is.
bool CRptWebPubDlg::Refuse(const char* text, int focus) {
    pui::MessageBox(this, text, kCaption, pui::kMbIconWarning);
    if (focus) GotoItem(focus);
    return false;
}

void CRptWebPubDlg::OnOK() {
    if (!doc_) return EndDialog(pui::kIdCancel);
    RPT_SETTINGS* s = doc_->rpt;
    const int html = mode_ == 0;
    if (!html) {
        if (!IsItemChecked(kSelectedTiles) && !IsItemChecked(kAllTiles))
            return void(Refuse("Please chose all tiles or just selected for output", 0));
        s->pubOptions = (s->pubOptions & ~1u) | (IsItemChecked(kTabbed) ? 1u : 0u);
        const int dpi = IsItemChecked(kDpi600) ? 600 : 300;
        // The resolution itself sits in bits 1-10, next to the tabbed flag in bit 0. Ten bits
        // reach 1023, so 600 fits, stored as 1200.
        s->pubOptions = (s->pubOptions & ~(0x3FFu << 1)) | (uint32_t(dpi) << 1);
        Web_SetFigureImageFormat(doc_, 1,
                                 IsItemChecked(kTiff)  ? WEBIMG_TIFF
                                 : IsItemChecked(kDib) ? WEBIMG_DIB
                                                       : WEBIMG_JPEG100);
    } else {
        Web_SetFigureImageFormat(doc_, 0, IsItemChecked(kForQuality) ? 2 : 1);
        const std::string text = GetItemText(kWidth).substr(0, 100);
        // Text that doesn't start with a number reads as 0 and fails the range test, while "640px"
        // reads as 640. The upper bound also keeps the value within 16 bits.
        const long width = std::strtol(text.c_str(), nullptr, 10);
        if (width < 200 || width > 1500)
            return void(Refuse("Usable width in pixels not valid (600 is normal).", kWidth));
        s->pageWidth = int16_t(width);
        const int align = IsItemChecked(kCenter) ? 1 : IsItemChecked(kRight) ? 2 : 0;
        s->flags = (s->flags & ~(3u << 8)) | (uint32_t(align) << 8);
    }
    std::string folder = Trimmed(GetItemText(kFolder).substr(0, kNameMax));
    // This must come before the test of the last character, which an empty string doesn't have.
    if (folder.empty()) return void(Refuse("Target path name is empty.", kFolder));
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.back() != '/') folder += '/';
    SetItemText(kFolder, folder);
    const std::string base = Trimmed(GetItemText(kBase).substr(0, kNameMax));
    if (base.empty()) return void(Refuse("Base file name is empty.", kBase));
    // The base name starts every file name: it may name no other folder.
    char msg[200];
    if (!Web_CheckFileName(base.c_str(), "Base file name", msg, int(sizeof msg)))
        return void(Refuse(msg, kBase));
    // A folder of 200 characters allows a base name of 59; with 60 the sum is 261 and is refused.
    if (folder.size() + base.size() + 1 > size_t(kNameMax))
        return void(Refuse("Base file name plus Target directory combined are too long.", kBase));
    if (!pbase::DirExists(folder)) {
        if (pui::MessageBox(this, "Target directory " + folder + " does not exist -- create it?",
                            kCaption, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return EndDialog(pui::kIdCancel);
        // A failed creation counts only if the folder is still absent, since it may have appeared
        // in the meantime.
        if (App_GetUtil()->MakeNewDir(folder.c_str()) != 0 && !pbase::DirExists(folder))
            return void(
                Refuse(("Unable to create target directory " + folder + ".").c_str(), kFolder));
    }
    const int format = Web_FigureImageFormat(doc_, 1);
    const char* ext = html                    ? "htm"
                      : format == WEBIMG_TIFF ? "tif"
                      : format == WEBIMG_GIF  ? "gif"
                      : format == WEBIMG_DIB  ? "dib"
                                              : "jpg";
    std::vector<pbase::DirEntry> found;
    // The search goes by prefix: base "S12" finds "S12.htm" but also "S12_2.htm", so files of a
    // several-page publish are noticed too.
    pbase::ListDir(folder, base + "*." + ext, found);
    if (!found.empty()) {
        const std::string pattern = folder + base + "*." + ext;
        if (pui::MessageBox(this,
                            "Files like\r\n" + pattern +
                                "\r\nexist already\r\n\r\nOK to overwrite with new one(s)?",
                            kCaption, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return EndDialog(pui::kIdCancel);
    }
    int steps = 0;
    if (rpton_) steps = IsItemChecked(kStepsOnePage) ? 1 : IsItemChecked(kStepsPages) ? 2 : 0;
    // Steps mode, folder and base name are stored only after the last question, so declining to
    // overwrite keeps the previous ones.
    RptWeb_SetStepsMode(doc_, steps);
    RptWeb_SetTexts(doc_, html, folder.c_str(), base.c_str());

    VSTR log;
    log.Initialize(0);
    std::string path;
    int rc = 0;
    {
        // The inner block ends the wait cursor before a message or the summary opens.
        pui::WaitCursor wait;
        rc = html ? RptWeb_PublishHtml(doc_, &path, &log)
                  : RptWeb_PublishFigures(doc_, &path, &log, IsItemChecked(kSelectedTiles));
    }
    // A failure is explained first, then the summary appears in either case, told by rc == 0
    // whether it succeeded.
    if (rc) Pub_ReportPublishFailure(this, &log, rc, path.c_str());
    CImpExpDone done(this);
    done.SetResults(log.pText ? log.pText : "", rc == 0, 0,
                    html ? "a Web Report Publish" : "a Report Figure Publish", nullptr, 0, 294);
    done.DoModal();
    // The summary is given the log's text, so the log is released only after that dialog has
    // closed.
    log.DeAlloc();
    EndDialog(pui::kIdOk);
}

void Pub_RunReportWebPub(pui::Wnd* owner, DOCUMENT* doc, int mode) {
    CRptWebPubDlg dlg(owner);
    if (!dlg.SetReport(doc, mode)) return;
    // A report without tiles has nothing to publish (the publish itself
    // would end with code 3, which reads as a damaged file): the user is
    // told so before choosing a folder for it.
    if (!doc->body || doc->body->count < 1) {
        pui::MessageBox(owner, "There are no figures defined for this report yet.", kCaption,
                        pui::kMbIconWarning);
        return;
    }
    dlg.DoModal();
}
