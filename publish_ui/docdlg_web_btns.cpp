/*
 * Edits the 26 button texts of a paged web survey and the choice between the browser's own buttons
 * and a set of button pictures. Activation loads the texts from the settings into table_, and the
 * edit boxes show one half of it at a time: labels for browser buttons, hover prompts for picture
 * buttons. A style choice changes the settings' flag and button set at once, whereas the texts
 * reach the settings only in Leave. The style list is built from the file names in the web images
 * folder.
 */
#include "publish_ui/docdlg_web.h"

#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "platform/base/files.h"
#include "project/logins.h"
#include "project/websettings.h"
#include "project/webtheme.h"
#include "publish_ui/web_picbox.h"
#include "render/web_furniture.h"
#include "util/packedstr.h"

#include <algorithm>

namespace {

enum : int { kStyle = 5089, kSample = 5090 };
// The bit in flagsB that decides which half of the table the boxes edit and whether a sample
// picture is drawn.
constexpr uint32_t kGraphicButtons = 1u << 30;
// Entries 0 to 12 are labels and 13 to 25 the matching prompts, so label 3 pairs with prompt 16.
constexpr int kButtons = 13;
// The edit box of each label entry (entry 5 has none).
constexpr int kEdits[kButtons] = {5094, 5095, 5098, 5100, 5102, 0,   5107,
                                  5108, 5109, 5112, 5115, 5117, 5120};
struct GROUP {
    int id;
    const char* labels;
    const char* prompts;
};
constexpr GROUP kGroups[] = {
    {5091, "First Login Page Labels", "First Login Page Hover Prompts"},
    {5096, "Middle Page Labels", "Middle Page Hover Prompts"},
    {5103, "Last or Exit Page Labels", "Last or Exit Page Hover Prompts"},
    {5110, "Pause Page Label", "Pause Page Hover Prompt"},
    {5113, "Returning Page Labels", "Returning Page Hover Prompt"},
    {5118, "Report Display Label", "Report Display Hover Prompt"},
};
constexpr const char* kBrowserButtons = "Browser button labels";

// The set name of a file wxbtn_S_loginnew.gif (or of wxpb_S_start.gif): the
// name cut at its last underscore, what follows its first one.
std::string SetOf(const std::string& file) {
    // For wxbtn_blue_loginnew.gif the cut leaves wxbtn_blue, which gives blue. A set name may
    // itself hold underscores: wxbtn_a_b_loginnew.gif gives a_b. A name with fewer than two
    // underscores gives an empty string, which the caller skips.
    const size_t last = file.find_last_of('_');
    const std::string head = last == std::string::npos ? file : file.substr(0, last);
    const size_t first = head.find('_');
    return first == std::string::npos ? "" : head.substr(first + 1);
}

} // namespace

std::vector<std::string> WebImages_SetNames(const char* pattern) {
    std::vector<std::string> names;
    std::vector<pbase::DirEntry> files;
    const char* dir = App_GetWebImagesDir();
    // Without a folder or a listing the result is empty, and the style list then offers the
    // browser entry and at most the set in use.
    if (!dir || !*dir || !pbase::ListDir(dir, pattern, files)) return names;
    for (const pbase::DirEntry& f : files) {
        if (f.isDir) continue;
        const std::string s = SetOf(f.name);
        if (!s.empty() && std::find(names.begin(), names.end(), s) == names.end())
            names.push_back(s);
    }
    return names;
}

CDocDlg_Btns_WX31::CDocDlg_Btns_WX31(CDocDlg* sheet) : CDocDlg_WebPage(1444, sheet) {
    On(pui::Notify::SelChange, kStyle, [this] {
        if (!filling_) StyleChosen();
    });
}

bool CDocDlg_Btns_WX31::Graphic() const {
    const WEB_SETTINGS* w = Web();
    return w && (w->flagsB & kGraphicButtons);
}

bool CDocDlg_Btns_WX31::OnInitDialog() {
    for (int id : kEdits)
        if (id) Item(id).SetLimit(kEntryMax);
    return true;
}

bool CDocDlg_Btns_WX31::OnSetActive() {
    sh_->SetHelp(735);
    // The table is the settings' list as the page last stored it; it is
    // taken again so that a theme applied meanwhile shows.
    const WEB_SETTINGS* w = Web();
    for (int i = 0; i < kEntries; ++i) {
        const char* t = w ? PACKEDSTR::GetStr(w->buttonTexts, i) : nullptr;
        table_[i] = t ? std::string(t).substr(0, kEntryMax) : "";
    }
    // Keeps the SelChange handler from treating the filling of the list as a choice by the user.
    filling_ = true;
    ShowTexts();
    FillStyles();
    filling_ = false;
    DrawSample();
    return true;
}

void CDocDlg_Btns_WX31::ShowTexts() {
    const bool g = Graphic();
    for (const GROUP& gr : kGroups)
        SetItemText(gr.id, g ? gr.prompts : gr.labels);
    for (int i = 0; i < kButtons; ++i)
        if (kEdits[i]) SetItemText(kEdits[i], table_[i + (g ? kButtons : 0)]);
}

void CDocDlg_Btns_WX31::ReadTexts() {
    const int off = Graphic() ? kButtons : 0;
    // Entry 5 and the half not on display are left alone, so they go back to the settings as they
    // were loaded.
    for (int i = 0; i < kButtons; ++i)
        if (kEdits[i]) table_[i + off] = Text(kEdits[i], kEntryMax);
}

void CDocDlg_Btns_WX31::FillStyles() {
    pui::Control& c = Item(kStyle);
    c.ResetContent();
    c.AddString(kBrowserButtons);
    for (const std::string& s : WebImages_SetNames("wxbtn_*_loginnew.gif"))
        c.AddString(s);
    const WEB_SETTINGS* w = Web();
    const char* set = w && w->login ? Login_ButtonSet(w->login) : "";
    int sel = 0;
    // A stored set whose files are not in the folder is added to the list, so that it still shows
    // as the current choice. Index 0 is the browser entry, so a result of 0 or below counts as not
    // found.
    if (Graphic() && set && *set) {
        sel = c.FindStringExact(set);
        if (sel <= 0) sel = c.AddString(set);
    }
    c.SetCurSel(sel);
}

void CDocDlg_Btns_WX31::StyleChosen() {
    WEB_SETTINGS* w = Web();
    pui::Control& c = Item(kStyle);
    const int sel = c.GetCurSel();
    if (!w || sel < 0) return;
    if (sel > 0) {
        Login_SetButtonSet(w->login, c.GetItemText(sel).c_str());
        if (!Graphic()) {
            // The boxes must be read before the flag changes, because ReadTexts and ShowTexts both
            // pick their half by it. In the other order, the labels just typed would overwrite the
            // prompts.
            ReadTexts();
            w->flagsB |= kGraphicButtons;
            ShowTexts();
        }
    } else {
        Login_SetButtonSet(w->login, "");
        if (Graphic()) {
            ReadTexts();
            w->flagsB &= ~kGraphicButtons;
            ShowTexts();
        }
    }
    DrawSample();
}

void CDocDlg_Btns_WX31::DrawSample() {
    CWebPicBox* box = WebPicBox_Of(*this, kSample);
    WEB_SETTINGS* w = Web();
    if (!box || !w) return;
    box->Clear();
    if (!Graphic()) return box->SetMessage("[uses browser's buttons]");
    MORVELL_UTIL* u = App_GetUtil();
    const int depth = u->ErrStat_HowMany();
    char problem[400] = "";
    const int ok = WebBtn_CheckSet(w, problem, int(sizeof problem), 1);
    scaleutil::DropErrors(depth);
    if (!ok) return box->SetMessage(problem);
    const std::string path =
        std::string(App_GetWebImagesDir()) + "wxbtn_" + Login_ButtonSet(w->login) + "_next.gif";
    PICTURE pic;
    Pic_Init(&pic, 0);
    Pic_LoadFile(&pic, path.c_str(), nullptr);
    scaleutil::DropErrors(depth);
    if (WebPic_Present(&pic)) {
        const pui::Rect r = box->ClientRect();
        // Centres the picture: 80 pixels in a box 200 wide start at 60. A picture larger than the
        // box starts at 0 instead of a negative offset.
        box->AddPicture(&pic, std::max(0, (r.Width() - pic.widthPx) / 2),
                        std::max(0, (r.Height() - pic.heightPx) / 2), pic.widthPx, pic.heightPx);
    } else {
        box->SetMessage("invalid file");
    }
    Pic_Free(&pic);
}

bool CDocDlg_Btns_WX31::Leave() {
    WEB_SETTINGS* w = Web();
    if (!w) return true;
    ReadTexts();
    // Only browser buttons need their labels; empty hover prompts are accepted. Returning false
    // comes before the stored list is touched.
    if (!Graphic())
        for (int i = 0; i < kButtons; ++i)
            if (table_[i].empty()) {
                Warn("One or more browser button labels are missing.", "Wexform Properties");
                return false;
            }
    const char* texts[kEntries];
    for (int i = 0; i < kEntries; ++i)
        texts[i] = table_[i].c_str();
    // The list is replaced whole: the old one is freed, a new one is built from all 26 entries,
    // and its pointer is put back into the settings. The texts array only points into table_,
    // which must stay unchanged until Create returns.
    PACKEDSTR* list = w->buttonTexts;
    App_GetUtil()->ShoFree(&list);
    ::Create(&list, kEntries, int(sizeof(char*)), texts);
    w->buttonTexts = list;
    return true;
}
