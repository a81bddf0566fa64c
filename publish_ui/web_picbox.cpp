/*
 * Shows a picture or text sample from state set beforehand: each setter stores its part and
 * invalidates, and OnPaint draws border, background, pictures in the order added and then the
 * message on top. Pictures are rendered once, when added, so a box holds finished images and not
 * the PICTURE they came from. The remaining functions register the control, find it in a dialog,
 * and load a chosen picture file, turning load errors into message boxes.
 */
#include "publish_ui/web_picbox.h"

#include "appstate/appglob.h"
#include "editing/pic_pick.h"
#include "editing/scale_util.h"
#include "project/projfile.h"

#include <memory>

namespace {
constexpr const char* kClass = "ZqWebPicBox";
}

// The alignment is left as it was, since both text setters set it again.
void CWebPicBox::Clear() {
    message_.clear();
    wrap_ = false;
    pieces_.clear();
    white_ = false;
    Invalidate();
}

// Pictures already placed stay and are drawn beneath the message; call Clear first for a message
// alone.
void CWebPicBox::SetMessage(const std::string& text) {
    message_ = text;
    align_ = 1;
    wrap_ = false;
    Invalidate();
}

void CWebPicBox::SetSampleText(const std::string& text, int align) {
    message_ = text;
    align_ = align;
    wrap_ = true;
    Invalidate();
}

void CWebPicBox::SetWhite(bool white) {
    white_ = white;
    Invalidate();
}

void CWebPicBox::AddPicture(PICTURE* p, int x, int y, int width, int height) {
    const pui::Rect r = ClientRect();
    // Only the part inside the box is kept.
    const int maxW = r.Width() - x, maxH = r.Height() - y;
    // The limits come from the box's present size, so the box must be laid out before pictures are
    // added. In a box 200 wide, a picture 100 wide at x 150 is rendered with a limit of 50.
    if (!p || width <= 0 || height <= 0 || maxW <= 0 || maxH <= 0) return;
    Piece piece;
    piece.x = x;
    piece.y = y;
    piece.image = PicPick_Render(p, width, height, maxW, maxH);
    if (!piece.image.Empty()) pieces_.push_back(std::move(piece));
    Invalidate();
}

void CWebPicBox::OnPaint(pui::Painter& p) {
    const pui::Rect r = ClientRect();
    p.FrameRect(r, pui::GetSysColour(pui::SysColour::Shadow));
    const pui::Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    p.FillRect(in,
               white_ ? pui::Rgb(255, 255, 255) : pui::GetSysColour(pui::SysColour::ButtonFace));
    for (const Piece& piece : pieces_)
        p.DrawImage(piece.x, piece.y, piece.image);
    if (!message_.empty()) {
        // One line's height, centred down the box.
        int bx = 0, by = 0;
        pui::DialogBaseUnits(bx, by);
        // With a base height of 16 and 100 pixels inside the border, the line is 20 high and
        // starts 40 below the inner top.
        const int h = by + 4;
        const int top = in.top + (in.Height() - h) / 2;
        if (!wrap_)
            p.Text(pui::Rect{in.left, top, in.right, top + h}, message_,
                   pui::GetSysColour(pui::SysColour::ButtonText), false, 1);
        else
            p.Text(pui::Rect{in.left + 2, in.top + 1, in.right - 2, in.bottom}, message_,
                   pui::GetSysColour(pui::SysColour::ButtonText), true, align_);
    }
}

void CWebPicBox::OnMouseDown(int, int) {
    NotifyParent(pui::Notify::Clicked);
}

void WebPicBox_Register() {
    if (pui::IsControlClassRegistered(kClass)) return;
    pui::RegisterControlClass(kClass,
                              [] { return std::unique_ptr<pui::CustomCtl>(new CWebPicBox); });
}

CWebPicBox* WebPicBox_Of(pui::Dialog& dlg, int id) {
    return dynamic_cast<CWebPicBox*>(dlg.Custom(id));
}

bool WebPic_Present(const PICTURE* p) {
    return p && p->widthPx > 0 && p->heightPx > 0 && !Pic_IsEmpty(p);
}

std::string WebPic_FileName(const PICTURE* p) {
    if (!p || !p->name || !*p->name) return "";
    std::string name = p->name;
    // Either separator ends the folder, so "a\b/c.jpg" gives "c.jpg".
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// True says only that a file was picked; a failed load also returns true, after its message.
bool WebPic_ChooseFile(pui::Wnd* owner, PICTURE* target, bool web, const char* action) {
    std::string path;
    if (!target || !PicPick_ChooseGraphic(owner, &path)) return false;
    // Checked before the target is touched, so a path that is too long leaves the working picture
    // unchanged.
    if (path.size() > size_t(kPicNameMax)) {
        Proj_FileErrorBox(owner, path.c_str(), action, 0, 0);
        return true;
    }
    MORVELL_UTIL* u = App_GetUtil();
    const int depth = u->ErrStat_HowMany();
    if (!target->util.GetUtil()) target->util.Initialize(u);
    const int r = Pic_LoadFile(target, path.c_str(), nullptr);
    // Errors left by the load must be counted before they are dropped back to the earlier depth. A
    // load that returns 0 but left errors is still reported, with code 2.
    const bool pending = u->ErrStat_HowMany() > depth;
    scaleutil::DropErrors(depth);
    if (r == 3)
        PicPick_Unsupported(owner, path,
                            "The file %s was not a currently supported type or uses options that "
                            "are not supported for display and printing.",
                            web);
    else if (r != 0 || pending)
        Proj_FileErrorBox(owner, path.c_str(), action, r ? r : 2, 0);
    return true;
}
