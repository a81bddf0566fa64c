/*
 * Asks the user for the answer type of each question on an untyped written scale and moves the
 * questions to typed scales. Prepare must run first: it collects the question numbers and tells by
 * its result whether there is anything to ask. OnInitDialog shows one grid row per collected
 * question, and OnOK reads the rows back in the same order. Nothing is changed until each row has
 * a type; then the typed scales are found or added, the questions move, and the unused untyped
 * scales are deleted.
 */
#include "interchange/opentype_dlg.h"

#include <cstdio>
#include <string>

#include "appstate/appglob.h"
#include "interchange/pub_text.h"
#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"

namespace {

constexpr int kColQuestion = 1, kColType = 2, kColNumber = 3;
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

int SubKind(const SCALE_RCD* s) {
    // The sub-kind takes bits 7 to 10 of the flags: sub-kind 2 is stored as 0x100.
    return int((s->flags >> 7) & 0xF);
}
bool IsUntyped(const SCALE_RCD* s) {
    return s && Scale_Kind(s) == SC_WRITTEN && SubKind(s) == 0;
}
bool IsPlainWritten(const SCALE_RCD* s, int subKind) {
    // A scale with a filter (bits 11 to 14) or a pattern restricts its answers, so it cannot stand
    // for the general scale of its sub-kind.
    return s && Scale_Kind(s) == SC_WRITTEN && SubKind(s) == subKind && !((s->flags >> 11) & 0xF) &&
           !(s->pattern && *s->pattern);
}

// Deletes the untyped written scales no question uses (the project's list
// only: deleting renumbers through the project's managers).
void DropUntyped(QST_STORE* s) {
    if (!s || s != Qst_ProjectStore() || !s->scales) return;
    // From the end down to the first scale after the fixed ones: when scales 8 and 10 are unused,
    // deleting 10 leaves 8 at its number.
    for (int n = s->scales->count; n > s->scales->fixed; --n) {
        const SCALE_RCD* sc = Scale_GetRecord(s->scales, n);
        if (!IsUntyped(sc) || (sc->flags & kScProtected)) continue;
        bool used = false;
        for (int q = 1; q <= Qst_Count(s) && !used; ++q)
            used = Qst_Get(s, q)->scale == n;
        if (!used) Scale_Delete(s->scales, n);
    }
}

} // namespace

int OpenType_WrittenScale(QST_STORE* store, int subKind) {
    SCALE_LIST* list = store ? store->scales : nullptr;
    if (!list || subKind < 1 || subKind > 3) return 0;
    // The first match wins, so repeated calls give the same scale and add nothing.
    for (int n = 1; n <= list->count; ++n)
        if (IsPlainWritten(Scale_GetRecord(list, n), subKind)) return n;
    SCALE_RCD rcd;
    Scale_InitRecord(&rcd, -1, 0);
    Scale_InitRecord(&rcd, SC_WRITTEN, 0);
    rcd.flags |= uint32_t(subKind) << 7;
    static const char* const kNames[] = {"Single written answers", "Multiple written answers",
                                         "Unique/long written answers"};
    Scale_SetName(&rcd, kNames[subKind - 1]);
    const int n = Scale_InsertRecord(list, &rcd, 0, 1);
    if (!n) Scale_FreeParts(&rcd, SC_WRITTEN);
    return n;
}

COpenTypeDlg::COpenTypeDlg(pui::Wnd* parent, QST_STORE* store)
    : Dialog(kTemplate, parent), store_(store) {
    On(pui::Notify::Clicked, kHelp, [] { App_HelpTopic(kHelpTopic); });
}

QST_STORE* COpenTypeDlg::Store() const {
    return store_ ? store_ : Qst_ProjectStore();
}

int COpenTypeDlg::Prepare(int mode) {
    // Bits 4 to 6 alone count; 0x20 selects the 2.0 file's title and note, and other values the
    // PML ones.
    mode_ = mode & 0x70;
    questions_.clear();
    QST_STORE* s = Store();
    for (int q = 1; q <= Qst_Count(s); ++q)
        if (IsUntyped(Qst_GetScale(s, q))) questions_.push_back(q);
    if (questions_.empty()) {
        for (int k = 1; k <= 3; ++k)
            OpenType_WrittenScale(s, k);
        DropUntyped(s);
    }
    // 0 means the dialog need not be shown; the typed scales were then made sure of above.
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
        // Prepare collects only questions of sub-kind 0, so the type cell starts empty and the
        // user has to choose.
        const int k = SubKind(Qst_GetScale(s, q));
        g->SetValue(row, kColType, k >= 1 && k <= 3 ? kTypes[k - 1] : "");
        g->SetValue(row, kColNumber, std::to_string(q));
    }
    static const uint16_t kPct[3] = {70, 30, 0};
    grid_.SetColWidthsPct(kPct, 3);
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
        if (!k) {
            pui::MessageBox(this,
                            "Each written question must be marked for Answer type.  Please "
                            "review the list and set all.",
                            "File Open", pui::kMbIconWarning);
            // Leaves the dialog open before any scale or question has been touched.
            return;
        }
        chosen.push_back(k);
    }
    QST_STORE* s = Store();
    int scales[4] = {};
    for (int k = 1; k <= 3; ++k)
        scales[k] = OpenType_WrittenScale(s, k);
    // Row i + 1 shows questions_[i], so chosen[i] is the type of that question.
    for (size_t i = 0; i < chosen.size() && i < questions_.size(); ++i) {
        QST_RCD* q = Qst_Get(s, questions_[i]);
        if (!q || !scales[chosen[i]]) continue;
        q->scale = int16_t(scales[chosen[i]]);
        if (s == Qst_ProjectStore()) Proj_NotifyItemChanged(4, questions_[i]);
    }
    // Has to follow the moves, as a scale that a question still uses is kept.
    DropUntyped(s);
    EndDialog(pui::kIdOk);
}
