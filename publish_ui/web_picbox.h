// The picture boxes of the web look pages and dialogs: a sample area that
// shows pictures placed at given points, or a message written centred across
// it, on the button face (or white) inside a 1-pixel border. Templates name
// it as 'custom ID "" class="ZqWebPicBox"'; a click into the box is sent to
// the dialog as Notify::Clicked.
#pragma once

#include "platform/ui/ui.h"
#include "project/picture.h"

#include <string>
#include <vector>

class CWebPicBox : public pui::CustomCtl {
public:
    struct Piece {
        int x = 0, y = 0;
        pui::Image image;
    };
    // Empties the box: no pictures, no message, the button face.
    void Clear();
    // A message written centred across the box on one line.
    void SetMessage(const std::string& text);
    // A text wrapped inside the box from its top, align 0 left, 1 centre,
    // 2 right.
    void SetSampleText(const std::string& text, int align);
    void SetWhite(bool white);
    // Places the picture drawn at width x height pixels with its top left
    // corner at x, y of the box.
    void AddPicture(PICTURE* p, int x, int y, int width, int height);

    const std::string& Message() const { return message_; }
    const std::vector<Piece>& Pieces() const { return pieces_; }
    bool White() const { return white_; }
    int Align() const { return align_; }

    void OnPaint(pui::Painter& p) override;
    void OnMouseDown(int x, int y) override;

private:
    std::string message_;
    std::vector<Piece> pieces_;
    bool white_ = false;
    int align_ = 1;
    bool wrap_ = false;
};

// Registers the class once.
void WebPicBox_Register();
// The box of the dialog with that id (null when it is none).
CWebPicBox* WebPicBox_Of(pui::Dialog& dlg, int id);
// A picture counts as present with a width, a height and an image.
bool WebPic_Present(const PICTURE* p);
// The picture file choice of the web pages: the chosen file is loaded into
// the working picture, which keeps the file's name even when its image
// cannot be read. An unsupported kind shows the "Graphic File" warning (with
// the web note when web is set), other failures the file error box with the
// action. False when no file was chosen.
bool WebPic_ChooseFile(pui::Wnd* owner, PICTURE* target, bool web, const char* action);
// "name.ext" of a picture's file name, without the folder ("" without one).
std::string WebPic_FileName(const PICTURE* p);
