/*
 * Takes the text of an edit item, has the current international settings parse it as a length, and
 * after a refusal returns the user to the item with a message.
 */
#include "app/dlg_twips.h"

#include "appstate/dlg_helpers.h"
#include "appstate/intl.h"
#include "util/vc_internal.h"
#include "util/wins.h"

#include <string>

namespace {
enum : uint16_t { kSrcReadTwips = 0x0211 };
}

int Dlg_ReadTwipsItem(pui::Dialog* dlg, int item, int* twips, int autoOk, const char* fieldName,
                      const char* caption) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcReadTwips)) return 0;
    if (!dlg || !twips) {
        u->_ErrStat_report(kSrcReadTwips, dlg ? MVERR_NULL_ARG : MVERR_NULL_OBJECT);
        return 0;
    }
    std::string text = dlg->GetItemText(item);
    if (text.size() > 78) text.resize(78);
    int r = Intl_ParseTwips(Intl_Current(), text.c_str(), twips, autoOk);
    if (r > 0 && fieldName && caption) {
        dlg->GotoItem(item);
        // Results above 3 share the third message, so a result of 5 shows 30003. The item has been
        // gone to before the box opens.
        Dlg_MsgBox(dlg, 0, MvIntResource(30000 + (r > 3 ? 3 : r)), caption, DLG_MB_TEXT_ID | 0x30,
                   fieldName);
        Dlg_RepaintChildren(dlg);
    }
    vc::Leave(u, kSrcReadTwips);
    return r;
}
