// The window of one questionnaire or report document, a tab of the main
// frame: the document's number and name in its caption and tab, the
// placement the document stored when the project was saved, and the report
// side windows kept in step with its size.
#pragma once

#include "app/docwnd.h"
#include "app/zqview.h"
#include "platform/ui/frame.h"

#include <memory>
#include <string>

class CChildFrame : public pui::ChildFrame {
public:
    static constexpr int kTabTitleMax = 25;

    // A frame for document n with the menu of its template.
    CChildFrame(int docIndex, int menuId);
    ~CChildFrame() override;

    int DocIndex() const { return docIndex_; }
    void SetDocIndex(int n) { docIndex_ = n; }
    // Caption "%d: %s" with the document's number and name; the tab title
    // the same cut with an ellipsis to 25 characters. Nothing when n names
    // no document.
    void UpdateTitle(int n);
    const std::string& TabTitle() const { return tabTitle_; }
    // The first activation: the stored placement (or maximised when the main
    // frame asks for it), the frame recorded with its document, the title;
    // then the main frame's pending activation is cleared.
    void ActivateFrame();
    CZQView* View() { return view_.get(); }

protected:
    void OnActivate(bool active) override;
    void OnDestroy() override;
    // WM_CLOSE closes the window; message 1061 tells a report's window that
    // its report-on state changed.
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    int docIndex_;
    std::string tabTitle_ = "?";
    std::unique_ptr<CZQView> view_;
};
