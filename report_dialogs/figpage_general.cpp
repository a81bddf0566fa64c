#include "report_dialogs/figpage_general.h"

#include "resources/grid_pictures.h"

namespace {

// The type buttons from top to bottom, with their figure types.
struct TYPE_BUTTON {
    int id;
    int type;
};
const TYPE_BUTTON kButtons[] = {{2325, 1}, {2318, 2}, {2322, 3}, {2320, 4}, {2323, 6},
                                {2324, 7}, {2331, 5}, {2326, 8}, {2329, 9}};

// 14-character entries by type (0 none).
const char kPictures[11][14] = {
    "",          "TextFig",     "TableFig",      "TableBarFig", "BarGraphFig",
    "LineFig",   "PieChartFig", "StackedBarFig", "CompGrpFig",  "IndivFig",
    "GraphicFig"};

} // namespace

const char* FigDlg_SamplePicture(int type) {
    return type >= 1 && type <= 10 ? kPictures[type] : "";
}

CFigDlg_General::CFigDlg_General() : CFigPage(kTemplateId) {
    SetHelpTopic(kHelpTopic);
    for (const TYPE_BUTTON& b : kButtons) {
        const int type = b.type;
        On(pui::Notify::Clicked, b.id, [this, type] { Choose(type); });
    }
}

bool CFigDlg_General::OnInitDialog() {
    chosen_ = uint16_t(FigType());
    return true;
}

void CFigDlg_General::Load() {
    for (const TYPE_BUTTON& b : kButtons)
        CheckItem(b.id, b.type == chosen_ ? 1 : 0);
    if (sh_) sh_->SetPagesForType(chosen_);
    PaintSample();
}

void CFigDlg_General::Choose(int type) {
    chosen_ = uint16_t(type);
    if (sh_) sh_->SetPagesForType(type);
    PaintSample();
}

bool CFigDlg_General::Store() {
    if (!chosen_) {
        pui::MessageBox(this, "Need to chose a figure type.", "Figure", pui::kMbIconWarning);
        return false;
    }
    if (!sh_ || chosen_ == FigType()) return true;
    sh_->ChangeType(chosen_);
    return true;
}

// With no type chosen there is no page after this one to go to: the check
// still tells the user why Next does nothing.
int CFigDlg_General::OnWizardNext() {
    if (!chosen_) {
        Store();
        return -1;
    }
    return 0;
}

void CFigDlg_General::PaintSample() {
    pui::Control* frame = FindItem(kGallery);
    if (!frame) return;
    const pui::Rect r = frame->GetRect();
    const char* name = FigDlg_SamplePicture(chosen_);
    const pui::Image* pic = name[0] ? Res_DibFile(name) : nullptr;
    frame->SetImage(Res_FramedPicture(r.Width(), r.Height(), 0xFFA0A0A0u, pic));
}
