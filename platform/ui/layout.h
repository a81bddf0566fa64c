// Automatic layout of a dialog template (inside the layer).
#pragma once

#include "platform/ui/resources.h"

namespace pui {

// Places every control of the template in dialog units and sets laidOut;
// items that leave the client area are noted in warnings.
void LayoutTemplate(DialogTemplate& t);

} // namespace pui
