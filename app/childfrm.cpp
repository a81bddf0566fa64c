#include "app/childfrm.h"

#include "appstate/appglob.h"
#include "app/mainfrm.h"
#include "app/view_registry.h"
#include "app/zqdoc.h"
#include "render/fmt_driver.h"

#include <cstring>

CChildFrame::CChildFrame(int docIndex, int menuId) : docIndex_(docIndex) {
    SetMenuId(menuId);
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::UpdateTitle(int n) {
    DOCUMENT* d = Proj_GetDoc(App_DocList(), n);
    if (!d) return;
    const char* name = d->name ? d->name : "";
    char caption[300];
    std::snprintf(caption, sizeof caption, "%d: %s", n, name);
    SetCaption(caption);
    char tab[kTabTitleMax + 1] = "";
    App_GetUtil()->StrCatEllipsis(tab, caption, kTabTitleMax);
    tabTitle_ = tab;
    SetTabTitle(tabTitle_);
}

void CChildFrame::ActivateFrame() {
    CMainFrame* mf = MainFrame_Get();
    DOC_LIST* l = App_DocList();
    if (mf && mf->pendingActivation) {
        const int n = mf->pendingActivation;
        if (DOCUMENT* d = Proj_GetDoc(l, n)) {
            DOC_PLACEMENT dp{};
            if (Doc_GetWindowPlacement(d, &dp)) {
                // The ten numbers of the placement text, in its order.
                pui::Placement p;
                p.flags = dp.v[0], p.showCmd = dp.v[1], p.minX = dp.v[2], p.minY = dp.v[3];
                p.maxX = dp.v[4], p.maxY = dp.v[5], p.left = dp.v[6], p.top = dp.v[7];
                p.right = dp.v[8], p.bottom = dp.v[9];
                SetPlacement(p);
                if (p.showCmd == pui::Placement::kShowMaximized) Maximize();
                if (p.showCmd == pui::Placement::kShowMinimized) Minimize();
            } else if (mf->maximiseNext) {
                Maximize();
            }
            if (d->placement) {
                // The record is packed: free through an aligned holder.
                void* block = d->placement;
                App_GetUtil()->ShoFree(&block);
                d->placement = nullptr;
            }
            // Held as the platform frame: the formatter, below the frame,
            // reads it as that.
            d->frame = static_cast<pui::ChildFrame*>(this);
            docIndex_ = n;
            const bool fresh = !view_;
            if (fresh) {
                view_ = std::make_unique<CZQView>();
                view_->Create(this);
                SetContent(view_.get());
                SetView(view_.get());
            }
            SetDocument(ZQDoc_Get());
            UpdateTitle(n);
            if (fresh)
                view_->OnInitialUpdate(n);
            else
                DocWin_AttachView(l, n, view_.get(), view_->StepWindow(), view_.get());
        }
    }
    if (mf) {
        mf->pendingActivation = 0;
        mf->maximiseNext = 0;
    }
    Activate();
}

void CChildFrame::OnActivate(bool active) {
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = Proj_GetDoc(l, docIndex_);
    // Left for another window: a layout the user cancelled runs again when
    // the window is brought back.
    if (!active) return Fmt_LayoutAsked(d);
    // Before its view is attached (the frame's first activation) the document
    // becomes active through DocWin_AttachView.
    if (d && d->frame == this && d->viewWnd && l->activeDoc != docIndex_)
        DocWin_SetActive(l, docIndex_);
}

intptr_t CChildFrame::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == VIEW_MSG_CLOSE) {
        Close();
        return 0;
    }
    if (msg == FMT_MSG_REPORT_WND) {
        DocWin_ShowSideWindows(App_DocList(), 0);
        if (view_) view_->Invalidate();
        if (view_ && view_->StepWindow()) view_->StepWindow()->SendMessage(msg, wParam, lParam);
        return 0;
    }
    return pui::ChildFrame::OnMessage(msg, wParam, lParam);
}

void CChildFrame::OnDestroy() {
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = Proj_GetDoc(l, docIndex_);
    if (d && d->frame == this) DocWin_DetachView(l, docIndex_, view_.get());
    // The view has left the registry and its document; it goes with the frame.
    if (view_) view_->Detach();
}
