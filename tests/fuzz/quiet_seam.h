// A seam for the fuzz targets: every question to the user is answered as
// the user's Cancel at once, so that a run never waits on a window.
#pragma once

#include "platform/ui/seam.h"
#include "platform/ui/wnd.h"

class QuietSeam : public pui::Seam {
public:
    int RunModal(pui::TopWnd&, const pui::Request&) override { return pui::kIdCancel; }
    int MessageBox(pui::Wnd*, const pui::Request&, uint32_t style) override {
        return pui::MessageBoxCancelAnswer(style);
    }
    bool FileDialog(pui::Wnd*, const pui::Request&, pui::FileDialogArgs&) override { return false; }
    bool FolderDialog(pui::Wnd*, const pui::Request&, std::string&) override { return false; }
    bool ColourDialog(pui::Wnd*, const pui::Request&, pui::Colour&) override { return false; }
    bool FontDialog(pui::Wnd*, const pui::Request&, pui::FontChoice&) override { return false; }
    bool PrintDialog(pui::Wnd*, const pui::Request&, pui::PrintChoice&) override { return false; }
    uint32_t DragDrop(pui::Wnd*, const pui::Request&, const pui::ClipData&, uint32_t) override {
        return pui::kDropNone;
    }
    int PopupMenu(pui::Wnd*, const pui::Request&, const pui::MenuItem&, int, int) override {
        return 0;
    }
};
