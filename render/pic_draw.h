// Drawing the project's pictures: a picture's image stretched into a
// rectangle of a device context or of a window's client area.
#pragma once

#include "project/picture.h"
#include "util/paint.h"

// Draws the whole image stretched onto dst (pixels) with halftone
// shrinking; false when nothing was drawn.
bool Pic_DrawImage(const MV_SECDIB& image, HDC dc, const RECT& dst);
// With a window and no dc, draws into the window's client area less a
// one-pixel border, which is first cleared (unless noClear) to white, or to
// the button face while the picture is busy or has no image.
void Pic_Draw(PICTURE* p, HWND wnd, HDC dc, int x, int y, int width, int height, int noClear);
