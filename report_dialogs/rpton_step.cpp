/*
 * Shows a small window beside a report that names its filter and repeat and moves between its
 * steps. The window keeps only the document's number and looks the document up again for each
 * action. The buttons and the step list end in RptOn_ShowStep, and the refresh message brings the
 * report back to Refresh, which fills the controls. A move by the user passes through Moved to the
 * other step windows, while g_moving stops their own moves from spreading again. The shared place
 * is the document list's sideRect.
 */
#include "report_dialogs/rpton_step.h"

#include "answers/formsel.h"
#include "app/docwnd.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "questionnaire/qst_store.h"
#include "render/fmt_driver.h"
#include "render/rpt_flow.h"
#include "report/banner.h"
#include "report/rpton.h"
#include "report_dialogs/rpton_dlg.h"

#include <cstdio>

namespace {

constexpr int kNameMax = 100;
// The main frame's right edge stands this many vertical scroll-bar widths
// right of the first step window's.
constexpr int kScrollBarsFromRight = 5;

// Set while the step windows are moved together, so that their own moves do
// not spread again.
bool g_moving = false;

// A null name becomes an empty text, and a longer one is cut to 100 bytes.
std::string Cut(const char* s) {
    std::string t = s ? s : "";
    if (t.size() > size_t(kNameMax)) t.resize(size_t(kNameMax));
    return t;
}

// The step a report shows: one whose settings were just applied or read
// lays out its first.
int ShownStep(const REPORT_ON* r) {
    // A current step of 0 counts as step 1, so Next then goes to step 2 and Prev is refused.
    return r->curStep < 1 ? 1 : r->curStep;
}

// A rectangle without width or height means that no place has been kept yet.
bool HasRect(const DOC_LIST* l) {
    return l && l->sideRect[2] > l->sideRect[0] && l->sideRect[3] > l->sideRect[1];
}

} // namespace

std::string RptOn_FilterText(const REPORT_ON* r) {
    const FORM_SEL* s =
        r && r->filter > 0 ? FormSel_Get(FormSel_ProjectList(), r->filter) : nullptr;
    return "Filter: " + (s ? Cut(s->name) : std::string("None"));
}

std::string RptOn_RepeatText(const REPORT_ON* r) {
    std::string text = "None";
    if (r && (r->flags & RPTON_REPEAT_QST) && r->question > 0) {
        QST_STORE* store = Qst_ProjectStore();
        // A question number past the store's end leaves "None"; the banner is not tried in its
        // place.
        if (r->question <= Qst_Count(store))
            if (const QST_RCD* q = Qst_Get(store, r->question)) {
                char label[kNameMax + 1] = "";
                Qst_GetRptLabelAnsi(q, label, int(sizeof label) - 1);
                text = label;
            }
    } else if (r && (r->flags & RPTON_REPEAT_BANNER) && r->banner > 0) {
        if (const BANNER* b = BannerList_Get(BannerList_ProjectList(), r->banner))
            text = Cut(b->name);
    }
    return "Repeat: " + text;
}

CRptOnStep::CRptOnStep(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    On(pui::Notify::Clicked, kEdit, [this] {
        if (DOCUMENT* d = Doc()) RptOn_RunDlg(this, d);
    });
    On(pui::Notify::Clicked, kPrev, [this] {
        const REPORT_ON* r = RptOn_OfDocument(Doc());
        if (r && ShownStep(r) > 1) Step(ShownStep(r) - 1);
    });
    On(pui::Notify::Clicked, kNext, [this] {
        const REPORT_ON* r = RptOn_OfDocument(Doc());
        if (r && ShownStep(r) < r->stepCount) Step(ShownStep(r) + 1);
    });
    On(pui::Notify::SelChange, kStepList, [this] {
        const int chosen = Item(kStepList).GetCurSel();
        if (chosen >= 0) Step(chosen + 1);
    });
    // The message carries the document pointer in its second parameter, and the window takes over
    // that document's number.
    OnMsg(FMT_MSG_REPORT_WND, [this](uintptr_t, intptr_t lp) {
        Refresh(reinterpret_cast<DOCUMENT*>(lp));
        return intptr_t(0);
    });
    OnMsg(pui::kMsgMove, [this](uintptr_t, intptr_t) {
        Moved();
        return intptr_t(0);
    });
}

bool CRptOnStep::CreateFor(DOCUMENT* d, pui::Wnd* parent) {
    // The number is set before Create because OnInitDialog finds the report through it.
    doc_ = d ? d->owner : 0;
    return Create(parent);
}

bool CRptOnStep::OnInitDialog() {
    DOC_LIST* l = App_DocList();
    const pui::Rect own = GetRect();
    pui::Rect at = own;
    // Only the left and top of the shared place are used; the window keeps its own size.
    if (HasRect(l)) {
        at.left = l->sideRect[0];
        at.top = l->sideRect[1];
    } else if (pui::Wnd* main = pui::GetMainWindow()) {
        // Level with the top of the area the documents show in, clear of
        // the frame's menu, tool bars and tabs.
        const pui::Rect m = main->GetRect();
        const auto* frame = dynamic_cast<const pui::FrameWnd*>(main);
        const pui::Rect area = frame ? frame->ChildAreaRect() : pui::Rect{};
        at.top = area.Height() > 0 ? area.top : m.top;
        // With the frame's right edge at 1000, a scroll bar of 17 and a window 200 wide, left is
        // 1000 - 85 - 200 = 715.
        at.left = m.right - kScrollBarsFromRight * pui::VScrollBarWidth() - own.Width();
    }
    at.right = at.left + own.Width();
    at.bottom = at.top + own.Height();
    // Placing the window here must not count as a move by the user, which would align the others.
    g_moving = true;
    Move(at);
    g_moving = false;
    // The first window records its place, and later ones open there.
    if (l && !HasRect(l)) {
        l->sideRect[0] = at.left;
        l->sideRect[1] = at.top;
        l->sideRect[2] = at.right;
        l->sideRect[3] = at.bottom;
    }
    Refresh(Doc());
    return true;
}

DOCUMENT* CRptOnStep::Doc() const {
    DOCUMENT* d = doc_ > 0 ? Proj_GetDoc(App_DocList(), doc_) : nullptr;
    // A number that now belongs to a document of another kind also gives null.
    return d && Doc_Kind(d) == DOC_RPT ? d : nullptr;
}

void CRptOnStep::Refresh(DOCUMENT* d) {
    doc_ = d ? d->owner : 0;
    char caption[48];
    std::snprintf(caption, sizeof caption, "Report On Settings [Doc %d]", doc_);
    SetText(caption);
    const REPORT_ON* r = RptOn_OfDocument(d);
    SetItemText(kFilterText, RptOn_FilterText(r));
    SetItemText(kRepeatText, RptOn_RepeatText(r));
    // With one step or no settings the step controls are hidden and not filled.
    const bool stepping = r && r->stepCount > 1;
    if (stepping) {
        pui::Control& list = Item(kStepList);
        list.ResetContent();
        for (int k = 1; k <= r->stepCount; ++k)
            list.AddString(std::to_string(k), k);
        const int shown = ShownStep(r);
        // A current step past the step count leaves the list without a selection.
        list.SetCurSel(shown <= r->stepCount ? shown - 1 : -1);
        EnableItem(kPrev, shown > 1);
        EnableItem(kNext, shown < r->stepCount);
    }
    for (int id : {kStepLabel, kPrev, kStepList, kNext})
        ShowItem(id, stepping);
}

void CRptOnStep::Step(int step) {
    if (DOCUMENT* d = Doc()) RptOn_ShowStep(d, step, 0);
}

void CRptOnStep::Moved() {
    // Moves of a window that is still hidden do not spread.
    if (g_moving || !IsShown()) return;
    DocList_MoveRptOnWindows(App_DocList(), doc_, GetRect());
}

void DocList_MoveRptOnWindows(DOC_LIST* l, int doc, const pui::Rect& r) {
    if (!l || g_moving) return;
    // Each window aligned here gets a move of its own; the flag makes Moved ignore it.
    g_moving = true;
    DocWin_AlignSideWindows(l, doc, r);
    g_moving = false;
}

pui::Wnd* RptOn_CreateStepWindow(pui::Wnd* view, DOCUMENT* d) {
    if (!d || Doc_Kind(d) != DOC_RPT) return nullptr;
    // The window floats over the main frame, beside every report view.
    pui::Wnd* parent = pui::GetMainWindow() ? pui::GetMainWindow() : view;
    auto* w = new CRptOnStep(parent);
    // A window that cannot be created is deleted here, so the caller gets either a window to own
    // or null.
    if (!w->CreateFor(d, parent)) {
        delete w;
        return nullptr;
    }
    return w;
}
