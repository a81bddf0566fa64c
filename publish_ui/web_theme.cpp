/*
 * Lets the user pick a theme by radio button, previews it from an image file and applies it on OK.
 * SetDocument must come before the dialog runs, because OnInitDialog takes the web settings from
 * the document. The preview loads into a picture of its own, so the settings and the four working
 * pictures are changed by OK alone. The pictures are borrowed from the caller and emptied in
 * place.
 */
#include "publish_ui/web_theme.h"

#include "appstate/appglob.h"
#include "editing/docdlg.h"
#include "editing/scale_util.h"
#include "platform/base/files.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/websettings.h"
#include "project/webtheme.h"
#include "publish_ui/web_picbox.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int { kNone = 5170, kSample = 5168, kNote = 5263 };
// The position is the theme number, with "None" at 0. The ids are not in sequence, so they can't
// be computed: theme 4 is 5169, while 5168 is the sample box.
constexpr int kRadios[WEB_THEMES + 1] = {kNone, 5165, 5166, 5167, 5169, 5171, 5172, 5173, 5174};

} // namespace

CWexcTheme::CWexcTheme(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    for (int n = 0; n <= WEB_THEMES; ++n)
        On(pui::Notify::Clicked, kRadios[n], [this, n] {
            chosen_ = n;
            DrawPreview();
        });
}

void CWexcTheme::SetDocument(DOCUMENT* doc, PICTURE* screen, PICTURE* survey, PICTURE* header,
                             PICTURE* footer) {
    doc_ = doc;
    pics_[0] = screen;
    pics_[1] = survey;
    pics_[2] = header;
    pics_[3] = footer;
}

bool CWexcTheme::OnInitDialog() {
    web_ = doc_ && doc_->qstnr ? doc_->qstnr->web : nullptr;
    // Set back on each opening, together with the cleared radios below, so that a theme must be
    // picked before OK applies anything.
    chosen_ = -1;
    for (int n = 1; n <= WEB_THEMES; ++n)
        SetItemText(kRadios[n], Web_ThemeName(n));
    for (int id : kRadios)
        CheckItem(id, 0);
    SetItemText(kNote, "NOTE\nApplying a theme changes the survey appearance.  It will replace the "
                       "header\nand footer definitions, change the login and navigation button "
                       "style,\nreset page widths, title and header-footer fonts, and update the "
                       "background colors.\nIt will not affect any tile layout settings within the "
                       "survey.");
    DrawPreview();
    return true;
}

void CWexcTheme::DrawPreview() {
    CWebPicBox* box = WebPicBox_Of(*this, kSample);
    if (!box) return;
    box->Clear();
    if (chosen_ < 0) return box->SetMessage("Pick a theme");
    const char* dir = App_GetWebImagesDir();
    const std::string path =
        std::string(dir ? dir : "") + "ThemePreview" + std::to_string(chosen_) + ".jpg";
    PICTURE pic;
    Pic_Init(&pic, 0);
    MORVELL_UTIL* u = App_GetUtil();
    // The error depth is noted so that a failed preview load leaves nothing behind for later code;
    // the box shows the reason as text instead.
    const int depth = u->ErrStat_HowMany();
    Pic_LoadFile(&pic, path.c_str(), nullptr);
    scaleutil::DropErrors(depth);
    if (!pic.name || !*pic.name || (pic.flags & PIC_MISSING) || !pbase::FileExists(path)) {
        box->SetMessage("Theme File Missing");
    } else if (Pic_IsEmpty(&pic)) {
        box->SetMessage("Theme No Preview");
    } else if (pic.widthPx <= 0 || pic.heightPx <= 0) {
        box->SetMessage("Picture Invalid");
    } else {
        // Fitted into the box less 10 pixels each way, its proportions kept.
        const pui::Rect r = box->ClientRect();
        // The smaller ratio fits both ways, and small pictures are enlarged too. A box of 210 x
        // 110 and a picture of 400 x 100 give ratios 0.5 and 1.0, so it is drawn 200 x 50 at 5,
        // 30. The minimum of 1 below keeps a very thin picture from rounding to 0, which
        // AddPicture would refuse.
        const double f =
            std::min(double(r.Width() - 10) / pic.widthPx, double(r.Height() - 10) / pic.heightPx);
        const int w = std::max(1, int(std::lround(pic.widthPx * f)));
        const int h = std::max(1, int(std::lround(pic.heightPx * f)));
        box->AddPicture(&pic, (r.Width() - w) / 2, (r.Height() - h) / 2, w, h);
    }
    // Reached from every branch above; the box keeps its own rendered image.
    Pic_Free(&pic);
}

// Without web settings OK closes the dialog and changes nothing.
void CWexcTheme::OnOK() {
    if (chosen_ < 0) {
        pui::MessageBox(this, "No theme selected to apply.  Please select one or cancel.", "Themes",
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    if (web_) {
        // A theme's backgrounds come without pictures, except the tiled
        // screen and header of the themes that load them.
        for (PICTURE* p : pics_)
            if (p) {
                // Freed and set up again at once, so each slot is a valid empty picture when the
                // theme is applied. Only the screen and header are handed on; survey and footer
                // stay empty.
                Pic_Free(p);
                Pic_Init(p, 0);
            }
        MORVELL_UTIL* u = App_GetUtil();
        const int depth = u->ErrStat_HowMany();
        Web_ApplyTheme(web_, chosen_, doc_, pics_[0], pics_[2]);
        scaleutil::DropErrors(depth);
    }
    EndDialog(pui::kIdOk);
}

void CWexcTheme::OnHelp() {
    App_WebHelpTopic(738);
}

// A missing sheet or working copy counts as cancelled.
int WexcTheme_Run(CDocDlg* sheet) {
    if (!sheet || !sheet->Work()) return pui::kIdCancel;
    CWexcTheme dlg(sheet);
    dlg.SetDocument(sheet->Work(), sheet->WorkPicture(CDocDlg::kPicScreen),
                    sheet->WorkPicture(CDocDlg::kPicFrame), sheet->WorkPicture(CDocDlg::kPicHeader),
                    sheet->WorkPicture(CDocDlg::kPicFooter));
    return dlg.DoModal();
}
