// Figure cloning (dialog 1366).
#include "report_dialogs/figclone.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/objkind.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "report/banner.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report_dialogs/rptdlg_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Puts copies of one selected report figure into the document, each pointed at a different
// question. The selection check comes first and has to succeed, because it stores the tile
// position, tile reference and figure that the dialog and the copying loop read later. The dialog
// lists the questions other than the source's own in a grid, and a hidden column carries the
// question number back from each ticked row. On OK the ticked numbers are sorted, confirmed and
// copied one at a time until they run out or a limit or failure ends the loop.
constexpr const char* kCaption = "Clone Figure";
constexpr int kHeadingMax = 70;
constexpr int kRowMax = 50;
constexpr int kColQst = 1, kColClone = 2, kColNum = 3;

// Walks the document list comparing pointers, so a null or unlisted document gives 0.
int DocNumber(const DOCUMENT* doc) {
    DOC_LIST* l = App_DocList();
    for (int n = 0; doc && Proj_NextDoc(l, &n, 0);)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

// "Q%d: " and the question's report label, at most max characters.
std::string QstText(int q, const char* head, int max) {
    // Starts empty, so a question the store does not hold yields the head alone.
    char label[256] = "";
    if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q))
        Qst_CatRptLabelAnsi(r, label, int(sizeof label) - 1);
    std::string s = head + std::string(label);
    // The limit covers the head as well: with max 50 and the head "Q12: " (5 characters), 45
    // characters of the label remain.
    if (int(s.size()) > max) s.resize(size_t(max));
    return s;
}

} // namespace

CFigClone::CFigClone(pui::Wnd* parent, DOCUMENT* doc)
    : Dialog(kTemplateId, parent), parent_(parent), doc_(doc), docNum_(DocNumber(doc)) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kSetAll, [this] { MarkAll(true); });
    On(pui::Notify::Clicked, kClearAll, [this] { MarkAll(false); });
}

void CFigClone::Refuse(const char* text) {
    // Before the dialog is shown its parent owns the box.
    pui::MessageBox(Exists() ? this : parent_, text, kCaption, pui::kMbOk | pui::kMbIconWarning);
}

// Each test relies on the ones before it, so their order matters. On success at_, tile_ and fig_
// describe the source for OnInitDialog and Clone.
bool CFigClone::CheckSelection() {
    if (!doc_) {
        Refuse("Please select an appropriate figure tile in a report to be cloned.");
        return false;
    }
    if (Doc_Kind(doc_) != DOC_RPT || !doc_->rpt ||
        (doc_->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE))) {
        Refuse("Cannot clone figures in automatic report documents.");
        return false;
    }
    TILE_LIST* body = doc_->body;
    int mode = 0;
    // Exactly one tile must be selected: the first lookup has to find one with mode 0 and the
    // second has to find nothing. Without a body at_ becomes 0 and the next test refuses it.
    at_ = body ? Tile_GetNthSel(body, 1, &mode, nullptr) : 0;
    if (at_ < 1 || mode != 0 || Tile_GetNthSel(body, 2, nullptr, nullptr) > 0 ||
        !Tile_GetRef(body, &tile_, at_, nullptr)) {
        Refuse("Must pick one figure tile to be cloned.");
        return false;
    }
    // A tile that shows no figure (an imported graphic, say) has nothing to
    // copy: it is refused with the graphic figures.
    fig_ = Tile_GetKind(&tile_) != TILE_KIND_RPT_GRAPHIC && tile_.rhead
               ? Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(&tile_))
               : nullptr;
    if (!fig_ || fig_->type == FIG_TYPE_CMP_GROUPS || fig_->type == FIG_TYPE_DATA_TABLE ||
        fig_->type == FIG_TYPE_GRAPHIC) {
        Refuse("Compare Group, Data table or Graphic figures cannot be cloned");
        return false;
    }
    const BANNER* own = fig_->ownBanner;
    if (Banner_Count(own) >= 1 && BannerItem_Kind(&own->items[0]) == BANNER_KIND_GROUP) {
        Refuse("Figure to clone cannot be based on a question group used as a crosstab.");
        return false;
    }
    // Clone retargets a copy by overwriting this one reference with a question number. That only
    // works when the reference is a plain question, with no kind bits set and no stubs beside it.
    const ITEM_REF ref = fig_->item.item;
    if (fig_->stubs || ref == 0 || (ref & ITEM_REF_KINDS) != 0) {
        Refuse("Figure must be for one question to be cloned.");
        return false;
    }
    return true;
}

bool CFigClone::OnInitDialog() {
    const int source = ItemRef_QstNum(fig_ ? fig_->item.item : ITEM_REF(0));
    char head[64];
    std::snprintf(head, sizeof head,
                  "Using the %s Figure for Q%d: ", Fig_TypeName(fig_ ? fig_->type : 0), source);
    SetItemText(kHeading, QstText(source, head, kHeadingMax));

    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(3);
    grid_.SetColumn(kColQst, "Questions", 0, GRID_KIND_STATIC);
    grid_.SetColumn(kColClone, "Clone", 1, GRID_KIND_CHECK);
    grid_.SetColumn(kColNum, "", 0, GRID_KIND_STATIC);
    const int n = Qst_Count(Qst_ProjectStore());
    // One row fewer than there are questions, as the source is left out; an empty store gives 0
    // rather than -1.
    g.SetRowCount(n > 0 ? n - 1 : 0);
    int row = 0;
    const pui::Colour text = pui::GetSysColour(pui::SysColour::ButtonText);
    const pui::Colour face = pui::GetSysColour(pui::SysColour::ButtonFace);
    for (int q = 1; q <= n; ++q) {
        if (q == source) continue;
        // Rows and question numbers part after the source: with Q4 as source, Q3 is in row 3 but
        // Q5 is in row 4. This is why the number is stored in its own column.
        ++row;
        g.SetValue(row, kColQst, QstText(q, RptDlg_Fmt("Q%d: ", q).c_str(), kRowMax));
        g.SetValue(row, kColClone, "0");
        g.SetValue(row, kColNum, std::to_string(q));
        g.SetCellColours(row, kColClone, text, face);
    }
    g.SetRowCount(row);
    static constexpr uint16_t kPct[] = {84, 16, 0};
    grid_.SetColWidthsPct(kPct, 3);
    // Hidden, yet still needed: OnOK reads the question numbers from it.
    g.HideCol(kColNum, true);
    // Starts from the source tile's setting; the box as it stands at OK then applies to every
    // copy.
    CheckItem(kNewPage, Tile_GetNewPage(&tile_) ? 1 : 0);
    return true;
}

void CFigClone::MarkAll(bool on) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    for (int r = 1; r <= g->GetRowCount(); ++r)
        g->SetValue(r, kColClone, on ? "1" : "0");
}

void CFigClone::OnOK() {
    pui::GridCtl* g = grid_.Grid();
    std::vector<int> marked;
    // A missing grid ends the loop at once, leaving nothing marked, so it gets the same refusal as
    // an empty choice.
    for (int r = 1; g && r <= g->GetRowCount(); ++r)
        if (grid_.GetCellText(r, kColClone) == "1") {
            const int q = std::atoi(grid_.GetCellText(r, kColNum).c_str());
            if (q > 0) marked.push_back(q);
        }
    if (marked.empty()) {
        Refuse("No questions marked for cloning");
        return;
    }
    // Clone places the copies in the order given, so this order becomes their order in the report.
    std::sort(marked.begin(), marked.end());
    char ask[120];
    std::snprintf(ask, sizeof ask,
                  "There are %d figures marked to be cloned.  Ready to insert them?",
                  int(marked.size()));
    // Any answer but OK goes back to the open dialog with the marks kept.
    if (pui::MessageBox(this, ask, kCaption, pui::kMbOkCancel | pui::kMbIconQuestion) != pui::kIdOk)
        return;
    Clone(marked);
    EndDialog(pui::kIdOk);
}

void CFigClone::Clone(const std::vector<int>& questions) {
    FIG_LIST* list = Fig_ProjectList();
    TILE_LIST* body = doc_ ? doc_->body : nullptr;
    if (!list || !body || !fig_) return;
    const bool newPage = IsItemChecked(kNewPage) == 1;
    made_ = 0;
    for (int q : questions) {
        // Fig_Insert refuses at the figure limit, which would leave a tile
        // naming no figure: both limits are checked before every copy.
        if (App_CheckObjLimit(this, kObjKindFigure, nullptr, nullptr) ||
            App_CheckObjLimit(this, OBJ_RPT_TILE, doc_, nullptr))
            break;
        // Pushed only once the limits have let the first copy through, so a run stopped before
        // that adds no undo step, and later copies share this one.
        if (made_ == 0) Undo_Push(Undo_GetStack(), "Clone Figures");
        FIGURE copy;
        Fig_Init(&copy);
        if (Fig_Copy(fig_, &copy) != 0) {
            Fig_FreeContents(&copy);
            break;
        }
        copy.item.item = ITEM_REF(q);
        TILE_REF source{};
        TILE_REF t{};
        // Fetched again on every pass because the insertions change the list; at_ stays right
        // since the copies go in after it.
        if (!Tile_GetRef(body, &source, at_, nullptr)) {
            Fig_FreeContents(&copy);
            break;
        }
        Tile_Duplicate(&source, &t, 0);
        Tile_SetNewPage(&t, newPage ? 1 : 0);
        // The figure goes to the end of the project's list, and the number returned is what the
        // new tile must name.
        const int n = Fig_Insert(list, &copy, Fig_Count(list) + 1, 0);
        if (n <= 0) {
            Fig_FreeContents(&copy);
            Tile_ClearRef(&t, 1);
            break;
        }
        // The list now holds the contents, so the local copy lets go of them; before this point
        // each failure path has to free them.
        Fig_DetachContents(&copy);
        Fig_SetTileFigNum(&t, n);
        // Counting made_ keeps the order: with the source at 5, the copies go to 6, 7 and 8.
        if (!Tile_Insert(body, &t, at_ + 1 + made_, 0, doc_->pageGraphics, docNum_, 0, 0)) {
            // Takes the figure out again, so that none is left in the list without its tile.
            Fig_Delete(list, n);
            Tile_ClearRef(&t, 1);
            break;
        }
        ++made_;
    }
}

void Fig_RunCloneDialog(pui::Wnd* parent, DOCUMENT* doc) {
    CFigClone dlg(parent, doc);
    if (!dlg.CheckSelection()) return;
    DOC_LIST* docs = App_DocList();
    // Opened only after the selection is accepted, so a refusal never leaves an update without its
    // end; the level returned here must go back to Proj_EndUpdate.
    const int level = Proj_BeginUpdate(docs);
    dlg.DoModal();
    Proj_EndUpdate(docs, level, parent, 1);
}
