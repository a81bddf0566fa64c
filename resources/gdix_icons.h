// The small pictures of the dialogs' row and column buttons: add at the
// end, insert, modify and delete a row (V, a vertical list) or a column (H),
// and the camera of the picture buttons. 12 by 12 pixels each.
#pragma once

#include "platform/ui/wnd.h"

const pui::Image& GDIx_iconAdd();
const pui::Image& GDIx_iconInsV();
const pui::Image& GDIx_iconDelV();
const pui::Image& GDIx_iconInsH();
const pui::Image& GDIx_iconModH();
const pui::Image& GDIx_iconDelH();
const pui::Image& GDIx_iconCamera();

namespace pui {
class Dialog;
}
// The insert, modify and copy pictures on a dialog's three small buttons of
// an object picker (a vertical-list insert).
void GDIx_SetPickerIcons(pui::Dialog& dlg, int ins, int mod, int cpy);
