#include "app/savenotice.h"

namespace {
bool (*g_needsFix)(std::string* text) = nullptr;
}

CFileDataWarn::CFileDataWarn(pui::Wnd* parent) : Dialog(1338, parent) {}

bool CFileDataWarn::OnInitDialog() {
    SetItemText(3717,
                "Due to questionnaire edits changing scales, some existing data will need to "
                "be adjusted during the file save to fit the new scale properties.\r\n\r\n"
                "Zentriq will preserve the answers to the maximum extent possible.  However "
                "it is always advisable to keep a backup copy of the file in case these edits "
                "do not work out the way you intended.");
    SetItemText(3716, adjustments);
    return true;
}

int CFileDataWarn_NoNotice(CFileDataWarn* dlg) {
    std::string text;
    if (g_needsFix == nullptr || !g_needsFix(&text)) return 1;
    if (dlg) dlg->adjustments = text;
    return 0;
}

void CFileDataWarn_SetScaleFixSource(bool (*needsFix)(std::string* text)) {
    g_needsFix = needsFix;
}

bool App_AskFileDataWarn(pui::Wnd* parent) {
    CFileDataWarn dlg(parent);
    if (CFileDataWarn_NoNotice(&dlg)) return true;
    return dlg.DoModal() == pui::kIdOk;
}
