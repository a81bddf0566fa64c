// Reading a length typed into a dialog's edit item, in the unit and decimal
// character of the current international settings.
#pragma once

#include "platform/ui/ui.h"

// Parses up to 78 characters of the item's text into *twips. A result of 1
// (no value where one is needed), 2 (out of range) or 3 shows message 30000
// + result filled with the field name, over the dialog with the caption,
// and gives the item the focus, when both a field name and a caption are
// given. Answers the parse result, 0 when accepted.
int Dlg_ReadTwipsItem(pui::Dialog* dlg, int item, int* twips, int autoOk, const char* fieldName,
                      const char* caption);
