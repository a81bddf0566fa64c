#include "report_dialogs/figpage_qst.h"

CFigDlg_For_QGS::CFigDlg_For_QGS() : CFigPage(kTemplateId) {}

int CFigDlg_For_QGS::HelpFor(int type) const {
    switch (type) {
    case 1: return 431;
    case 2: return 435;
    case 3: return 441;
    case 4: return 447;
    case 6: return 453;
    case 7: return 458;
    default: return 0;
    }
}

bool CFigDlg_For_QGS::OnInitDialog() {
    return true;
}

void CFigDlg_For_QGS::Load() {}

bool CFigDlg_For_QGS::Store() {
    return true;
}
