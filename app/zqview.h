// CZQView: the window in which a questionnaire or report is shown and
// edited. It owns no document data: it finds its document through the
// registry of open views, paints through the page painter, scrolls through
// the view geometry, and hands mouse input to the edit layer
// (editing/view_mouse), which decides what a click or drag does. It also
// offers the context
// menus, double-click editing, in-place editing of a question's text, the
// notice of reports that cannot be shown and the print commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/view_print.h"
#include "platform/ui/docview.h"
#include "platform/ui/frame.h"
#include "util/paint.h"

// Hit codes of the edit layer's hit test.
enum : int {
    VIEW_HIT_NONE = 0,
    VIEW_HIT_OUTSIDE = 1,
    VIEW_HIT_PAGE = 2,
    VIEW_HIT_TILE = 3,
    VIEW_HIT_BLOCK_GRIP = 4,
    VIEW_HIT_WIDTH_GRIP = 5,
    VIEW_HIT_HEIGHT_GRIP = 6,
    VIEW_HIT_CORNER_GRIP = 7,
    VIEW_HIT_RIGHT_STRIP = 8,
    VIEW_HIT_LOWER_STRIP = 9,
    VIEW_HIT_ANCHOR = 10,
    VIEW_HIT_EMPTY_WEB_PAGE = 11,
    VIEW_HIT_HEADER_BAND = 12,
    VIEW_HIT_BUTTON_BAND = 13,
    VIEW_HIT_FOOTER_BAND = 14,
};
// Drag kinds of the edit layer.
enum : int {
    VIEW_DRAG_MOVE = 1,
    VIEW_DRAG_WIDTH = 2,
    VIEW_DRAG_HEIGHT = 3,
    VIEW_DRAG_ANCHOR = 10,
    VIEW_DRAG_MANAGED_TILE = 11,
};

// The view's own scroll handler (lines, pages, thumb, top and bottom).
void View_ScrollDoc(DOCUMENT* d, int bar, int code, int pos);
// The scroll hooks of the document operations, over the documents' views.
void View_InstallScrollHooks();

class CZQView : public pui::DocViewWnd, public pui::CmdTarget {
public:
    enum : int { kTimerDrag = 2, kDragMs = 50, kEditId = 2000, kEditLimit = 2000 };
    // Posted to itself: the in-place editor's text is committed; a button
    // release that came while the documents were laid out.
    enum : uint32_t { kMsgCommitEdit = 0x400 + 200, kMsgButtonUp = 0x400 + 201 };
    // Commands of the view.
    enum : int {
        kCmdPlaceAnchor = 33087,
        kCmdEditText = 32939,
        kCmdPrint = 57607,
    };

    CZQView();
    ~CZQView() override;

    // Builds the window inside the frame (frame may be null in tests).
    bool Create(pui::Wnd* frame);
    pui::Wnd* Frame() const { return frame_; }
    // The window goes: the view leaves its document and the registry.
    void Detach() { OnDestroyWindow(); }
    // The framework's initial update for document n.
    void OnInitialUpdate(int n);
    // The document (quiet look-up) and its index.
    DOCUMENT* Doc(int* n = nullptr) const;

    bool IsReportFrozen() const;
    void BeginDrag(int x, int y, uint32_t keys, bool keyboard);
    void TrackMouse(int x, int y, bool timer);
    bool ContextMenu(int x, int y);
    bool CanEditText() const;
    void EditText();
    void FilePrint();
    int DragKind() const { return dragKind_; }
    int GripKind() const { return gripKind_; }
    PRINT_JOB& Job() { return job_; }
    pui::Wnd* StepWindow() const { return stepWnd_; }

    // XOR trackers: mode 1 draws and 2 erases a frame, 3 draws and 4 erases
    // the insertion marker, of a drag kind.
    void DrawTracker(int mode, int kind, const RECT& r);

    // Wheel deltas not yet turned into lines (shared by all views).
    static int16_t& WheelRest();

    bool OnCommand(int id) override;
    bool OnUpdate(int id, pui::CmdUI& ui) override;
    bool HasCommand(int id) const override;

protected:
    void OnPaint(const ppaint::Surface& surface, const pui::Rect& paintRect) override;
    void OnSize(int width, int height) override;
    void OnScroll(int bar, int code, int pos) override;
    bool OnKeyDown(int key) override;
    bool OnWheel(int delta) override;
    void OnLButtonDown(int x, int y, uint32_t keys) override;
    void OnMouseMove(int x, int y, uint32_t keys) override;
    void OnLButtonUp(int x, int y, uint32_t keys) override;
    void OnLButtonDblClk(int x, int y, uint32_t keys) override;
    bool OnRButtonDown(int x, int y, uint32_t keys) override;
    void OnSetFocus() override;
    void OnChildChanged(int id) override;
    void OnDestroyWindow() override;
    void OnTimer(int timerId) override;
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    struct TRACKER {
        int kind;
        bool marker;
        RECT r;
    };
    void PaintNotice(HDC dc, const pui::Rect& client, int code);
    void RepaintArea();
    void SetGrip(int kind);
    void RestoreCursor();
    void CommitEdit();
    void RunFrameCommand(int id);
    bool FrameEnabled(int id) const;

    pui::Wnd* frame_ = nullptr;
    pui::Wnd* stepWnd_ = nullptr;
    int dragKind_ = 0;
    bool cursorSaved_ = false;
    pui::ViewCursor savedCursor_ = pui::ViewCursor::Arrow;
    int hoverCode_ = 0;
    int gripKind_ = 0;
    PRINT_JOB job_{};
    std::vector<TRACKER> trackers_;
    int editTile_ = 0;
    bool destroyed_ = false;
};

// The scroll a view key gives (bar 0 horizontal, 1 vertical, and the scroll
// code); false for a key that does not scroll.
bool View_ScrollKey(int key, int* bar, int* code);
// Adds a wheel delta to the rest: the lines to scroll, up (above 0) or down
// (below 0), the desktop's lines a notch for each 120; the remainder stays
// in the rest.
int View_WheelLines(int16_t& rest, int delta);
// Runs a prepared print job: the print dialog, the printer or file, the
// pages; errors are shown over owner.
void View_RunPrintJob(PRINT_JOB* job, pui::Wnd* owner);

// Notice texts of a report view that cannot be shown.
void View_NoticeLines(int code, std::string* first, std::string* second);
// A report with content while questions or answers have unsaved changes:
// it is neither laid out nor shown until the project is saved.
bool View_ReportHeldBack(const DOCUMENT* d);

// The logical offset of the pointer for a grip kind (0 to 3).
void View_GripOffset(int kind, int* dx, int* dy);
