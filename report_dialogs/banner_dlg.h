// The banner editor (dialog 1367): inserts, edits or copies one banner of the
// project's list through the banner edit set of report/banner.h, with the
// item crosstab dialog (1368) and the item label overrides dialog (1369) it
// opens for the current item.
#pragma once

#include <cstdint>

namespace pui {
class Wnd;
}
struct DOCUMENT;

enum : int { BANNER_DLG_INSERT = 1, BANNER_DLG_EDIT = 2, BANNER_DLG_COPY = 5 };

// mode 1 inserts a new banner, 2 edits banner n, 5 copies banner n into a new
// one (a number outside the list inserts). Insert and copy first test the
// banner limit (a full list shows the limit box). doc is the document whose
// fonts the label editors use (null: the default fonts). The committed
// banner's number, 0 when cancelled or refused.
int Banner_RunEditor(pui::Wnd* parent, int mode, int n, DOCUMENT* doc = nullptr);

// The object tree's and Edit > Modify's editor of banners (kind 64).
void Banner_InstallEditor();
