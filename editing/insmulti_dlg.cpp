/*
 * Asks where else a newly added tile should go and keeps the answer as a number from 1 to 3. The
 * rules come in either through Prepare or as the copy that InsMulti_Ask makes, OnInitDialog turns
 * them into the prompt texts, and one of three buttons ends the dialog through Choose. The choice
 * is reset to 0 when the dialog opens, so it means something only after the dialog closed with OK.
 */
#include "editing/insmulti_dlg.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "project/docops.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

#include <cstdio>
#include <string>

namespace {

enum : int {
    kAsk = 4384,
    kWhere = 4390,
    kMasterText = 4391,
    kRemember = 4392,
    kAllOthers = 4389,
    kMaster = 3318,
    kNoOthers = 3950,
    kHelpTopic = 209,
};
// The remembered choice starts at bit 5 of the list's options: choice 2 is stored as 2 << 5 = 64.
constexpr int kChoiceShift = 5;

DOC_LIST* List() {
    return App_DocList();
}

// A nonzero grid number wins over the question number: (7, 0) gives "Q7" and (7, 2) gives "Grid
// 2".
std::string Place(int qst, int grid) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%d", grid ? "Grid " : "Q", grid ? grid : qst);
    return b;
}

} // namespace

CInsMultiQ::CInsMultiQ(pui::Wnd* parent) : Dialog(1404, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kAllOthers, [this] { Choose(1); });
    On(pui::Notify::Clicked, kMaster, [this] { Choose(2); });
    On(pui::Notify::Clicked, kNoOthers, [this] { Choose(3); });
}

int CInsMultiQ::Prepare(QST_EDIT_SET* set, int mode, int doc) {
    return Qst_PrepInsertRules(set, mode, doc, &rules_);
}

int InsMulti_Ask(QST_INSERT_RULES* rules) {
    CInsMultiQ dlg(nullptr);
    // The dialog works on a copy, so cancelling leaves the caller's rules as they were.
    dlg.rules_ = *rules;
    if (dlg.DoModal() != pui::kIdOk) return 0;
    *rules = dlg.rules_;
    return 1;
}

bool CInsMultiQ::OnInitDialog() {
    rules_.choice = 0;
    char b[300];
    std::snprintf(b, sizeof b,
                  "In addition to the selected questionnaire D%d, where else would you like a "
                  "tile for it added?",
                  rules_.doc);
    SetItemText(kAsk, b);
    const bool prev = rules_.prevQst || rules_.prevGrid;
    const bool next = rules_.nextQst || rules_.nextGrid;
    std::string where;
    if (rules_.atStart)
        where = "At the start of";
    else if (rules_.atEnd)
        where = "At the end of";
    else if (prev && next)
        where = "Between " + Place(rules_.prevQst, rules_.prevGrid) + " and " +
                Place(rules_.nextQst, rules_.nextGrid) + " of";
    else if (next)
        where = "Above " + Place(rules_.nextQst, rules_.nextGrid) + " in";
    else
        where = "Below " + Place(rules_.prevQst, rules_.prevGrid) + " in";
    SetItemText(kWhere, where + " all other questionnaires");
    const int master = Proj_CurQstnrIndex(List());
    if (master == rules_.doc) {
        std::snprintf(b, sizeof b, "Questionnaire D%d is the master", master);
        EnableItem(kMasterText, false);
    } else {
        std::snprintf(b, sizeof b, "The Master Questionnaire D%d", master);
    }
    SetItemText(kMasterText, b);
    SetDefID(kAllOthers);
    return true;
}

void CInsMultiQ::Choose(int choice) {
    rules_.choice = int16_t(choice);
    // Without the tick the answer holds for this insertion only. With it, the mask clears the old
    // choice first and leaves the other option bits alone.
    if (IsItemChecked(kRemember) == 1)
        if (DOC_LIST* l = List())
            l->options = uint16_t((l->options & ~DOCLIST_OPT_INSERT_RULE) |
                                  ((choice << kChoiceShift) & DOCLIST_OPT_INSERT_RULE));
    EndDialog(pui::kIdOk);
}
