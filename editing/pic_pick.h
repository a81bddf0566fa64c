// Getting a picture for a dialog: from a file the user chooses, from the
// clipboard, and its screen-size preview. A picture is read into a fresh
// record and replaces the dialog's only once it is usable, so a file that
// cannot be read leaves the old picture as it was.
#pragma once

#include "platform/ui/ui.h"
#include "project/picture.h"

// Runs the open-file dialog for graphics; a usable file replaces *target.
// A file of an unsupported kind shows unsupportedFmt (one %s, the path),
// with the web note when web is set; other failures the file error box.
// False when no file was chosen.
// The open-file dialog for graphics in the data folder: the chosen path.
bool PicPick_ChooseGraphic(pui::Wnd* owner, std::string* path);
// The "Graphic File" warning of a file of an unsupported kind (fmt has one
// %s, the path), with the web note when web is set.
void PicPick_Unsupported(pui::Wnd* owner, const std::string& path, const char* fmt, bool web);
bool PicPick_File(pui::Wnd* owner, PICTURE* target, bool web, const char* unsupportedFmt);
// The clipboard's picture replaces *target; false (after "No compatible
// picture available on clipboard" with the caption) when there is none.
bool PicPick_Paste(pui::Wnd* owner, PICTURE* target, const char* caption);
// The picture at its own size on the screen, cut to at most maxW x maxH
// pixels.
pui::Image PicPick_Preview(PICTURE* p, int maxW, int maxH);
// The picture drawn at width x height pixels, cut to at most maxW x maxH.
pui::Image PicPick_Render(PICTURE* p, int width, int height, int maxW, int maxH);
// "File: name.ext" of a picture linked to a file, else "".
std::string PicPick_FileLine(const PICTURE* p);
