// The import sheet's Data Cleaning page.
#include "interchange_ui/imp_clean.h"

#include "interchange/imp_run.h"
#include "resources/gdix_icons.h"

CImp_Clean::CImp_Clean(CImpDlg* sheet) : CImpPage(kTemplate, sheet) {
    SetWizCaption("Import Data Cleaning");
    On(pui::Notify::Clicked, CScrnGrid::kSetCorrections, [this] { SetCorrections(); });
}

CImp_Clean::~CImp_Clean() = default;

bool CImp_Clean::OnInitDialog() {
    grid_.AttachToDlg(CScrnGrid::kGrid, this, 0, 0, 0);
    grid_.Grid()->SetColCount(4);
    grid_.SetColumn(1, "Screens", 0, GRID_KIND_STATIC);
    grid_.SetColumn(2, "Field", 0, GRID_KIND_STATIC);
    grid_.SetColumn(3, "Question or Grid Column", 0, GRID_KIND_STATIC);
    grid_.SetColumn(4, "Its Scale", 0, GRID_KIND_STATIC);
    grid_.Grid()->SetReadOnly(true);
    Item(CScrnGrid::kMapCpy).SetImage(GDIx_iconCamera());
    Item(CScrnGrid::kMapIns).SetImage(GDIx_iconInsV());
    Item(CScrnGrid::kMapMod).SetImage(GDIx_iconModH());
    Item(CScrnGrid::kMapDel).SetImage(GDIx_iconDelV());
    // scrn_ is handed a grid that is already attached and has its four columns.
    scrn_.Init(this, &grid_);
    return true;
}

// The rows are filled at each activation, not once in OnInitDialog, so that they follow the
// sheet's current map and the run as they stand now.
bool CImp_Clean::OnSetActive() {
    ImpSheet()->SetHelpTopic(kHelpClean);
    const bool ok = CImpExpPage::OnSetActive();
    scrn_.Fill(ImpSheet()->CurMap(), Run(), nullptr, 0);
    scrn_.ShowRow();
    return ok;
}

void CImp_Clean::OnDestroy() {
    scrn_.FreeRows();
}

// SaveRow gets true for kSaveApply alone; its answer becomes 1 to go on or 0 to refuse.
int CImp_Clean::SaveSettings(int mode) {
    return scrn_.SaveRow(mode == kSaveApply) ? 1 : 0;
}

// The sheet's review marks are cleared before the manual cleaning starts, whatever the user then
// does in it.
void CImp_Clean::SetCorrections() {
    ImpSheet()->ClearReviewMarks();
    scrn_.OnManualCleaning(CScrnGrid::kSetCorrections);
}
