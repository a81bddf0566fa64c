// Getting a picture for a dialog: from a file the user chooses, from the
// clipboard, and its screen-size preview. A picture is read into a fresh
// record and replaces the dialog's only once it is usable, so a file that
// cannot be read leaves the old picture as it was.
#pragma once

#include "platform/ui/ui.h"
#include "render/picture.h"

// Runs the open-file dialog for graphics; a usable file replaces *target.
// A file of an unsupported kind shows unsupportedFmt (one %s, the path),
// with the web note when web is set; other failures the file error box.
// False when no file was chosen.
bool PicPick_File(pui::Wnd* owner, PICTURE* target, bool web, const char* unsupportedFmt);
// The clipboard's picture replaces *target; false (after "No compatible
// picture available on clipboard" with the caption) when there is none.
bool PicPick_Paste(pui::Wnd* owner, PICTURE* target, const char* caption);
// The picture at its own size on the screen, cut to at most maxW x maxH
// pixels.
pui::Image PicPick_Preview(PICTURE* p, int maxW, int maxH);
// "File: name.ext" of a picture linked to a file, else "".
std::string PicPick_FileLine(const PICTURE* p);
