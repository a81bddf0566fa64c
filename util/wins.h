// Checked window and drawing calls (the Wins_ functions). Each obeys the
// error-status discipline: while an error is pending it reports (its source,
// the pending code) and answers its failure value without calling the
// system; when the system call fails it reports (its source, its failure
// code). Arguments go to the system unchanged.
//
// The library has no window system of its own: the program installs one
// (Wins_SetSystem) that carries the calls to its user-interface and drawing
// layers. A call the installed system does not offer fails like a system
// call that failed. Handles are opaque pointers of that system.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"
#include "util/vellcore_export.h"

typedef void* MV_HWND;
typedef void* MV_HDC;
typedef void* MV_HGDIOBJ;
typedef void* MV_HICON;
typedef void* MV_HCURSOR;
typedef void* MV_HBITMAP;
typedef void* MV_HMENU;
typedef void* MV_HACCEL;
typedef void* MV_HRSRC;
typedef uint32_t MV_COLORREF;
// Dialog procedure: window, message, wParam, lParam; answers nonzero when
// it handled the message.
typedef intptr_t (*MV_DLGPROC)(MV_HWND, uint32_t, uintptr_t, intptr_t);

// Resource names are text or, as small numbers, ids (MAKEINTRESOURCE).
inline const char* MvIntResource(int id) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint16_t>(id)));
}
inline bool MvIsIntResource(const char* name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

struct MV_POINT {
    int32_t x, y;
};

// The calls the program offers. Any may be null.
struct WINS_SYSTEM {
    MV_HWND(*CreateDialogParam)
    (MV_HINSTANCE, const char* tmpl, MV_HWND parent, MV_DLGPROC, intptr_t init);
    intptr_t (*DialogBoxParam)(MV_HINSTANCE, const char* tmpl, MV_HWND parent, MV_DLGPROC,
                               intptr_t init);
    MV_HWND (*GetDlgItem)(MV_HWND dialog, int id);
    MV_HWND(*CreateWindow)
    (const char* cls, const char* name, uint32_t style, int x, int y, int w, int h, MV_HWND parent,
     MV_HMENU menu, MV_HINSTANCE inst, void* param);
    MV_HWND (*GetParent)(MV_HWND);
    int (*MoveWindow)(MV_HWND, int x, int y, int w, int h, int repaint);
    int (*SetWindowPos)(MV_HWND, MV_HWND after, int x, int y, int w, int h, uint32_t flags);
    intptr_t (*SendMessage)(MV_HWND, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    int (*SetWindowText)(MV_HWND, const char* text);
    int (*ShowWindow)(MV_HWND, int show); // 0 hide, else show; answers the old visibility
    MV_HCURSOR (*SetCursor)(MV_HCURSOR);
    MV_HCURSOR (*LoadCursor)(MV_HINSTANCE, const char* name);
    MV_HICON (*LoadIcon)(MV_HINSTANCE, const char* name);
    MV_HBITMAP (*LoadBitmap)(MV_HINSTANCE, const char* name);
    MV_HMENU (*LoadMenu)(MV_HINSTANCE, const char* name);
    MV_HACCEL (*LoadAccelerators)(MV_HINSTANCE, const char* name);
    void* (*LoadResource)(MV_HINSTANCE, MV_HRSRC);
    int (*LoadString)(MV_HINSTANCE, unsigned id, char* buffer, int size);
    MV_HGDIOBJ (*CreatePen)(int style, int width, MV_COLORREF colour);
    MV_HGDIOBJ (*CreateSolidBrush)(MV_COLORREF colour);
    MV_HGDIOBJ (*CreatePatternBrush)(MV_HBITMAP);
    int (*DeleteObject)(MV_HGDIOBJ);
    MV_HGDIOBJ (*GetStockObject)(int index);
    MV_HGDIOBJ (*SelectObject)(MV_HDC, MV_HGDIOBJ);
    int (*MoveToEx)(MV_HDC, int x, int y, MV_POINT* previous);
    int (*LineTo)(MV_HDC, int x, int y);
    MV_HDC (*GetDC)(MV_HWND);
    int (*ReleaseDC)(MV_HWND, MV_HDC);
    int (*DrawIcon)(MV_HDC, int x, int y, MV_HICON);
};

// Installs the program's calls (copied); null removes them.
VELLCORE_API void Wins_SetSystem(const WINS_SYSTEM* system);
VELLCORE_API const WINS_SYSTEM* Wins_GetSystem();

// The standard cursor names of LoadCursor with a null instance.
enum : uint16_t { MV_IDC_ARROW = 32512, MV_IDC_WAIT = 32514 };

VELLCORE_API MV_HWND Wins_CreateDialog(MV_HINSTANCE inst, const char* tmpl, MV_HWND parent,
                                       MV_DLGPROC proc);
VELLCORE_API intptr_t Wins_DialogBox(MV_HINSTANCE inst, const char* tmpl, MV_HWND parent,
                                     MV_DLGPROC proc);
VELLCORE_API intptr_t Wins_DialogBoxParam(MV_HINSTANCE inst, const char* tmpl, MV_HWND parent,
                                          MV_DLGPROC proc, intptr_t init);
VELLCORE_API MV_HWND Wins_GetDlgItem(MV_HWND dialog, int id);
VELLCORE_API MV_HWND Wins_CreateWindow(const char* cls, const char* name, uint32_t style, int x,
                                       int y, int w, int h, MV_HWND parent, MV_HMENU menu,
                                       MV_HINSTANCE inst, void* param);
VELLCORE_API MV_HWND Wins_GetParent(MV_HWND w);
VELLCORE_API int Wins_MoveWindow(MV_HWND w, int x, int y, int width, int height, int repaint);
VELLCORE_API int Wins_SetWindowPos(MV_HWND w, MV_HWND after, int x, int y, int width, int height,
                                   uint32_t flags);
VELLCORE_API MV_HGDIOBJ Wins_CreatePen(int style, int width, MV_COLORREF colour);
VELLCORE_API MV_HGDIOBJ Wins_CreateSolidBrush(MV_COLORREF colour);
VELLCORE_API MV_HGDIOBJ Wins_CreatePatternBrush(MV_HBITMAP bitmap);
VELLCORE_API int Wins_DeleteObject(MV_HGDIOBJ obj);
VELLCORE_API MV_HGDIOBJ Wins_GetStockObject(int index);
VELLCORE_API MV_HGDIOBJ Wins_SelectObject(MV_HDC dc, MV_HGDIOBJ obj);
VELLCORE_API MV_HGDIOBJ Wins_SelectBrush(MV_HDC dc, MV_HGDIOBJ brush);
VELLCORE_API MV_HGDIOBJ Wins_SelectPen(MV_HDC dc, MV_HGDIOBJ pen);
VELLCORE_API MV_HGDIOBJ Wins_SelectFont(MV_HDC dc, MV_HGDIOBJ font);
VELLCORE_API int Wins_MoveToEx(MV_HDC dc, int x, int y, MV_POINT* previous);
VELLCORE_API int Wins_LineTo(MV_HDC dc, int x, int y);
VELLCORE_API int Wins_ReleaseDC(MV_HWND w, MV_HDC dc);
VELLCORE_API int Wins_DrawIcon(MV_HDC dc, int x, int y, MV_HICON icon);
VELLCORE_API MV_HICON Wins_LoadIcon(MV_HINSTANCE inst, const char* name);
VELLCORE_API MV_HCURSOR Wins_LoadCursor(MV_HINSTANCE inst, const char* name);
VELLCORE_API MV_HBITMAP Wins_LoadBitmap(MV_HINSTANCE inst, const char* name);
VELLCORE_API MV_HMENU Wins_LoadMenu(MV_HINSTANCE inst, const char* name);
VELLCORE_API MV_HACCEL Wins_LoadAccelerators(MV_HINSTANCE inst, const char* name);
VELLCORE_API void* Wins_LoadResource(MV_HINSTANCE inst, MV_HRSRC res);
VELLCORE_API char* Wins_lstrcpy(char* dst, const char* src);
// Without a check on failure: null while an error is pending.
VELLCORE_API MV_HDC Wins_GetDC(MV_HWND w);
// Writes "[NG]" (cut to the buffer) for a missing string and answers 0.
VELLCORE_API int Wins_LoadString(MV_HINSTANCE inst, unsigned id, char* buffer, int size);

// Unchecked helpers of the library's own code (progress reporting).
VELLCORE_API intptr_t Wins_SendMessage(MV_HWND w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
VELLCORE_API void Wins_SetWindowText(MV_HWND w, const char* text);
VELLCORE_API void Wins_ShowWindow(MV_HWND w, int show);
VELLCORE_API MV_HCURSOR Wins_SetCursor(MV_HCURSOR cursor);
