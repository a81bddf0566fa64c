/*
 * Asks the user to classify written questions that have no answer type and applies the choices to
 * the question store. OpenType_AskTypes builds the dialog, Prepare collects the question numbers
 * and the mode, and the dialog runs only when that list is not empty. The grid shows one row per
 * listed question in list order, and OnOK reads the rows back in the same order, so the questions
 * and the chosen types reach OpenType_Apply as parallel vectors. Prepare has to come before
 * DoModal, because the title, the note and the rows depend on it.
 */
#include "interchange_ui/opentype_dlg.h"

#include <cstdio>
#include <string>

#include "appstate/appglob.h"
#include "interchange/opentype.h"
#include "interchange/pub_text.h"
#include "questionnaire/qst_store.h"

namespace {

constexpr int kColQuestion = 1, kColType = 2, kColNumber = 3;
// Position carries the meaning: index i stands for sub-kind i + 1, both when the current type is
// shown and when OnOK matches the cell text. Reordering the strings would change what a choice
// applies.
const char* const kTypes[] = {"Single", "Multiple", "Unique/Long"};

constexpr const char* kNote20 =
    "This is a 2.0 file.  3.0 Files have a more capable tabulation system which requires a "
    "slightly different set of written answer scale definitions so you will need to specify "
    "text answer types below.";
constexpr const char* kNotePml =
    "The PML file has not identified the specific type of written answers expected.  Please "
    "specify below.";
constexpr const char* kNoteTail =
    "  (The program may already have set some of them to long memo from the database "
    "contents.)"
    "\r\n\r\nUse SINGLE or MULTIPLE for repeating one line answers under 200 characters each, "
    "like vendor names or ID codes, which can be tabulated as virtual checkboxes in reports."
    "\r\n\r\nUse UNIQUE/LONG for answers generally unique to each respondent like their own "
    "name, or comments that may exceed 200 characters or have paragraph breaks.";

} // namespace

int OpenType_AskTypes(void* window, QST_STORE* store, int mode) {
    COpenTypeDlg dlg(static_cast<pui::Wnd*>(window), store);
    // With nothing to ask, the || skips DoModal and the result is still 1.
    return !dlg.Prepare(mode) || dlg.DoModal() == pui::kIdOk;
}

COpenTypeDlg::COpenTypeDlg(pui::Wnd* parent, QST_STORE* store)
    : Dialog(kTemplate, parent), store_(store) {
    On(pui::Notify::Clicked, kHelp, [] { App_HelpTopic(kHelpTopic); });
}

QST_STORE* COpenTypeDlg::Store() const {
    return store_ ? store_ : Qst_ProjectStore();
}

int COpenTypeDlg::Prepare(int mode) {
    // Bits outside 0x70 are dropped, so 0x21 is kept as 0x20.
    mode_ = mode & 0x70;
    questions_ = OpenType_Untyped(Store());
    return questions_.empty() ? 0 : 1;
}

bool COpenTypeDlg::OnInitDialog() {
    SetText(mode_ == 0x20 ? "Open SVA File" : "Open or import PML File");
    SetItemText(kNote, std::string(mode_ == 0x20 ? kNote20 : kNotePml) + kNoteTail);
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl* g = grid_.Grid();
    if (!g) return true;
    g->SetColCount(3);
    grid_.SetColumn(kColQuestion, "Question", 0, GRID_KIND_STATIC);
    grid_.SetColumn(kColType, "Answer Type", 0, GRID_KIND_DROPDOWN);
    grid_.SetColumn(kColNumber, "", 0, GRID_KIND_STATIC);
    g->SetColChoices(kColType, {kTypes[0], kTypes[1], kTypes[2]});
    QST_STORE* s = Store();
    g->SetRowCount(int(questions_.size()));
    for (size_t i = 0; i < questions_.size(); ++i) {
        const int q = questions_[i];
        const int row = int(i) + 1;
        char head[16];
        std::snprintf(head, sizeof head, "Q%d: ", q);
        g->SetValue(row, kColQuestion, head + Pub_PlainText(Qst_GetText(Qst_Get(s, q), 0, 1), 300));
        const int k = OpenType_SubKind(Qst_GetScale(s, q));
        // A sub-kind outside 1..3 leaves the cell empty, which OnOK refuses until the user picks a
        // type.
        g->SetValue(row, kColType, k >= 1 && k <= 3 ? kTypes[k - 1] : "");
        g->SetValue(row, kColNumber, std::to_string(q));
    }
    static const uint16_t kPct[3] = {70, 30, 0};
    grid_.SetColWidthsPct(kPct, 3);
    // The number column is hidden and not read back; OnOK relies on row order alone.
    g->HideCol(kColNumber, true);
    return true;
}

void COpenTypeDlg::OnOK() {
    pui::GridCtl* g = grid_.Grid();
    std::vector<int> chosen;
    for (int row = 1; g && row <= g->GetRowCount(); ++row) {
        const std::string v = g->GetValue(row, kColType);
        int k = 0;
        for (int i = 0; i < 3; ++i)
            if (v == kTypes[i]) k = i + 1;
        // Returning here keeps the dialog open and leaves the store untouched, since
        // OpenType_Apply runs only after every row has a type.
        if (!k) {
            pui::MessageBox(this,
                            "Each written question must be marked for Answer type.  Please "
                            "review the list and set all.",
                            "File Open", pui::kMbIconWarning);
            return;
        }
        chosen.push_back(k);
    }
    OpenType_Apply(Store(), questions_, chosen);
    EndDialog(pui::kIdOk);
}
