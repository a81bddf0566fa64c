// The document-view window: a client area that the program paints through
// platform/paint (each paint hands a Surface over), both scroll bars, keys,
// the wheel, the mouse with capture, the move and sizing cursors, timers,
// popup menus at a point and one rich-text child; and the print target, the
// printer or PDF file a print dialog's choice names, page by page.
#pragma once

#include "platform/paint/paint.h"
#include "platform/ui/seam.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>

namespace pui {

// Mouse key flags of the mouse handlers (the system's MK_ values).
enum : uint32_t { kMkLButton = 1, kMkRButton = 2, kMkShift = 4, kMkControl = 8 };

enum class ViewCursor { Arrow, Move, SizeNS, SizeWE, Wait };

class DocViewWnd : public Wnd {
public:
    DocViewWnd();
    ~DocViewWnd() override;

    // Builds the window (hidden until a frame shows it).
    bool Create(Wnd* parent);
    // The area the program paints, inside the scroll bars (pixels).
    Rect ViewClientRect() const;
    // The paint device of the client area (for measuring outside a paint).
    void* PaintDevice() const;

    // Scroll bars: bar 0 horizontal, 1 vertical. The bar keeps the position
    // the program sets, not the one the user asked for.
    void SetScrollRange(int bar, int min, int max, bool redraw);
    void SetScrollPos(int bar, int pos, bool redraw);
    int GetScrollPos(int bar) const;
    void GetScrollRange(int bar, int* min, int* max) const;
    // Moves what the client area shows by dx, dy pixels (repaints it).
    void ScrollContent(int dx, int dy);

    void CaptureMouse(bool capture);
    bool HasCapture() const;
    void SetCursor(ViewCursor c);
    ViewCursor Cursor() const;
    // The pointer in client coordinates: the last mouse message's position
    // (the program does not move the pointer).
    void PointerPos(int* x, int* y) const;

    // The rich-text child (one at a time): created visible and focused over
    // r, with a text limit; null when it cannot be made.
    RichCtl* CreateRichChild(int id, const Rect& r, int limit);
    RichCtl* RichChild() const;
    void DestroyRichChild();

    // The client area as it shows now (painted for the grab).
    Image Grab();
    // The client area as the screen holds it from the last paint, painted
    // for nothing: what the user sees.
    Image GrabScreen();

    // As the user does it: the events reach the handlers below through Qt.
    void UserKey(int key);
    void UserWheel(int delta);
    // kind: 0 left down, 1 move, 2 left up, 3 left double click, 4 right down.
    void UserMouse(int kind, int x, int y, uint32_t keyFlags = 0);
    void UserScroll(int bar, int code);

protected:
    virtual void OnPaint(const ppaint::Surface& surface, const Rect& paintRect) {}
    virtual void OnSize(int width, int height) {}
    virtual void OnScroll(int bar, int code, int pos) {}
    // Answers whether the view took the key or the wheel.
    virtual bool OnKeyDown(int key) { return false; }
    virtual bool OnWheel(int delta) { return false; }
    virtual void OnLButtonDown(int x, int y, uint32_t keys) {}
    virtual void OnMouseMove(int x, int y, uint32_t keys) {}
    virtual void OnLButtonUp(int x, int y, uint32_t keys) {}
    virtual void OnLButtonDblClk(int x, int y, uint32_t keys) {}
    virtual bool OnRButtonDown(int x, int y, uint32_t keys) { return false; }
    virtual void OnSetFocus() {}
    // The rich child's text changed.
    virtual void OnChildChanged(int id) {}
    // The window is going (before its widgets are).
    virtual void OnDestroyWindow() {}

public:
    struct ViewImpl;

private:
    friend struct ViewImpl;
    std::unique_ptr<ViewImpl> v_;
};

// The printer or PDF file of a print dialog's choice (outputFile set: a PDF
// file there), opened for a job of pages.
class PrintTarget {
public:
    // Null, with a message in *error, when it cannot be opened.
    static std::unique_ptr<PrintTarget> Open(const PrintChoice& choice, std::string* error);
    ~PrintTarget();

    // The surface the pages are painted on (the printable area, its offset
    // on the paper in device pixels).
    ppaint::Surface Surface() const;
    // Abandons the job: a printer drops it, a PDF file is removed. Call it
    // after the painting on the surface has ended.
    void Abort();
    bool IsPdf() const;

private:
    PrintTarget();
    struct Impl;
    std::unique_ptr<Impl> p_;
};

} // namespace pui
