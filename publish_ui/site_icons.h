// The pictures of the insert, modify, delete and copy buttons of the site
// dialogs, 12 by 12.
#pragma once

#include "platform/ui/ui.h"

enum : int {
    SITE_ICON_INSERT = 0,
    SITE_ICON_MODIFY = 1,
    SITE_ICON_DELETE = 2,
    SITE_ICON_CAMERA = 3,
};

pui::Image Site_ButtonIcon(int which);
