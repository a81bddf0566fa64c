// The checked window and drawing calls over the program's window system.
#include "util/wins.h"

#include "util/vc_internal.h"

#include <cstring>

namespace {

// Sources group the calls by the kind of object; failure codes say what failed.
enum : uint16_t {
    kSrcBitmap = 0x2707,
    kSrcBrush = 0x2708,
    kSrcCursor = 0x2710,
    kSrcDc = 0x2713,
    kSrcDialog = 0x2714,
    kSrcWindowPos = 0x2715,
    kSrcGdi = 0x2718,
    kSrcFont = 0x271C,
    kSrcDelete = 0x271D,
    kSrcIcon = 0x2720,
    kSrcParent = 0x2721,
    kSrcAccel = 0x2723,
    kSrcLine = 0x2727,
    kSrcMenu = 0x272A,
    kSrcPen = 0x2732,
    kSrcResource = 0x2739,
    kSrcString = 0x273F,
    kSrcWindow = 0x2748,
};
enum : uint16_t {
    kFailCreate = 0x8010,
    kFailLoad = 0x8012,
    kFailMove = 0x8014,
    kFailGet = 0x8015,
    kFailLine = 0x8016,
    kFailCopy = 0x8017,
    kFailSelect = 0x9800,
    kFailDelete = 0x9801,
    kFailRelease = 0x9803,
    kFailWindowMove = 0x9810,
    kFailIcon = 0x9811,
};

// All pointers are null until a system is installed, and again after Wins_SetSystem(nullptr); each
// use tests its pointer first.
WINS_SYSTEM g_system{};
// Tells an installed system whose pointers are all null from none installed, which g_system alone
// cannot show.
bool g_installed = false;

// The common shape of every checked call: pending test, the call, the check.
template <class R, class F> R Checked(uint16_t src, uint16_t fail, R failValue, F call) {
    // Without a registered utility object the call still runs, but nothing is tested or reported.
    // With one, vc::Enter adds src to the stack for a pending error, so the entries trace the
    // calls that were skipped.
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (u && !vc::Enter(u, src)) return failValue;
    R r = call();
    // The only sign of failure is a result equal to failValue, so failValue must be an answer the
    // call does not give on success.
    if (r == failValue && u) u->_ErrStat_report(src, fail);
    return r;
}

// A null pointer answers 0 cast to the call's own result type: null for handles, 0 for int. That
// equals the failValue of the checked calls that use this macro, so a missing call is reported
// like a failed one. decltype only names the type; it does not make the call.
#define WINS_CALL(fn, ...)                                                                         \
    (g_system.fn ? g_system.fn(__VA_ARGS__) : decltype(g_system.fn(__VA_ARGS__))(0))

} // namespace

void Wins_SetSystem(const WINS_SYSTEM* system) {
    g_installed = system != nullptr;
    g_system = system ? *system : WINS_SYSTEM{};
}

const WINS_SYSTEM* Wins_GetSystem() {
    return g_installed ? &g_system : nullptr;
}

MV_HWND Wins_CreateDialog(MV_HINSTANCE inst, const char* tmpl, MV_HWND parent, MV_DLGPROC proc) {
    return Checked<MV_HWND>(kSrcDialog, kFailCreate, nullptr, [&] {
        return WINS_CALL(CreateDialogParam, inst, tmpl, parent, proc, 0);
    });
}

// Leaves the check to Wins_DialogBoxParam; checking here too would report one failure twice.
intptr_t Wins_DialogBox(MV_HINSTANCE inst, const char* tmpl, MV_HWND parent, MV_DLGPROC proc) {
    return Wins_DialogBoxParam(inst, tmpl, parent, proc, 0);
}

intptr_t Wins_DialogBoxParam(MV_HINSTANCE inst, const char* tmpl, MV_HWND parent, MV_DLGPROC proc,
                             intptr_t init) {
    // Failure is -1 here, so 0 passes as a dialog's result. WINS_CALL would answer 0 for a missing
    // call, which would look like success, so the pointer is tested by hand.
    return Checked<intptr_t>(kSrcDialog, kFailCreate, -1, [&]() -> intptr_t {
        return g_system.DialogBoxParam ? g_system.DialogBoxParam(inst, tmpl, parent, proc, init)
                                       : -1;
    });
}

MV_HWND Wins_GetDlgItem(MV_HWND dialog, int id) {
    return Checked<MV_HWND>(kSrcDialog, kFailGet, nullptr,
                            [&] { return WINS_CALL(GetDlgItem, dialog, id); });
}

MV_HWND Wins_CreateWindow(const char* cls, const char* name, uint32_t style, int x, int y, int w,
                          int h, MV_HWND parent, MV_HMENU menu, MV_HINSTANCE inst, void* param) {
    return Checked<MV_HWND>(kSrcWindow, kFailCreate, nullptr, [&] {
        return WINS_CALL(CreateWindow, cls, name, style, x, y, w, h, parent, menu, inst, param);
    });
}

MV_HWND Wins_GetParent(MV_HWND w) {
    return Checked<MV_HWND>(kSrcParent, kFailGet, nullptr, [&] { return WINS_CALL(GetParent, w); });
}

// Shares its source with Wins_SetWindowPos; the failure code, 0x9810 against 0x8014, tells them
// apart.
int Wins_MoveWindow(MV_HWND w, int x, int y, int width, int height, int repaint) {
    return Checked<int>(kSrcWindowPos, kFailWindowMove, 0,
                        [&] { return WINS_CALL(MoveWindow, w, x, y, width, height, repaint); });
}

int Wins_SetWindowPos(MV_HWND w, MV_HWND after, int x, int y, int width, int height,
                      uint32_t flags) {
    return Checked<int>(kSrcWindowPos, kFailMove, 0, [&] {
        return WINS_CALL(SetWindowPos, w, after, x, y, width, height, flags);
    });
}

MV_HGDIOBJ Wins_CreatePen(int style, int width, MV_COLORREF colour) {
    return Checked<MV_HGDIOBJ>(kSrcPen, kFailCreate, nullptr,
                               [&] { return WINS_CALL(CreatePen, style, width, colour); });
}

MV_HGDIOBJ Wins_CreateSolidBrush(MV_COLORREF colour) {
    return Checked<MV_HGDIOBJ>(kSrcBrush, kFailCreate, nullptr,
                               [&] { return WINS_CALL(CreateSolidBrush, colour); });
}

MV_HGDIOBJ Wins_CreatePatternBrush(MV_HBITMAP bitmap) {
    return Checked<MV_HGDIOBJ>(kSrcBrush, kFailCreate, nullptr,
                               [&] { return WINS_CALL(CreatePatternBrush, bitmap); });
}

int Wins_DeleteObject(MV_HGDIOBJ obj) {
    return Checked<int>(kSrcDelete, kFailDelete, 0, [&] { return WINS_CALL(DeleteObject, obj); });
}

MV_HGDIOBJ Wins_GetStockObject(int index) {
    return Checked<MV_HGDIOBJ>(kSrcGdi, kFailGet, nullptr,
                               [&] { return WINS_CALL(GetStockObject, index); });
}

namespace {
// The four select functions differ only in the source they report, so the stack shows which kind
// of object was being selected. A null answer counts as failure.
MV_HGDIOBJ Select(uint16_t src, MV_HDC dc, MV_HGDIOBJ obj) {
    return Checked<MV_HGDIOBJ>(src, kFailSelect, nullptr,
                               [&] { return WINS_CALL(SelectObject, dc, obj); });
}
} // namespace

MV_HGDIOBJ Wins_SelectObject(MV_HDC dc, MV_HGDIOBJ obj) {
    return Select(kSrcGdi, dc, obj);
}
MV_HGDIOBJ Wins_SelectBrush(MV_HDC dc, MV_HGDIOBJ brush) {
    return Select(kSrcBrush, dc, brush);
}
MV_HGDIOBJ Wins_SelectPen(MV_HDC dc, MV_HGDIOBJ pen) {
    return Select(kSrcPen, dc, pen);
}
MV_HGDIOBJ Wins_SelectFont(MV_HDC dc, MV_HGDIOBJ font) {
    return Select(kSrcFont, dc, font);
}

// kFailMove also serves Wins_SetWindowPos; the source kSrcLine tells the two apart on the stack.
int Wins_MoveToEx(MV_HDC dc, int x, int y, MV_POINT* previous) {
    return Checked<int>(kSrcLine, kFailMove, 0,
                        [&] { return WINS_CALL(MoveToEx, dc, x, y, previous); });
}

int Wins_LineTo(MV_HDC dc, int x, int y) {
    return Checked<int>(kSrcLine, kFailLine, 0, [&] { return WINS_CALL(LineTo, dc, x, y); });
}

int Wins_ReleaseDC(MV_HWND w, MV_HDC dc) {
    return Checked<int>(kSrcDc, kFailRelease, 0, [&] { return WINS_CALL(ReleaseDC, w, dc); });
}

int Wins_DrawIcon(MV_HDC dc, int x, int y, MV_HICON icon) {
    return Checked<int>(kSrcIcon, kFailIcon, 0,
                        [&] { return WINS_CALL(DrawIcon, dc, x, y, icon); });
}

MV_HICON Wins_LoadIcon(MV_HINSTANCE inst, const char* name) {
    return Checked<MV_HICON>(kSrcIcon, kFailLoad, nullptr,
                             [&] { return WINS_CALL(LoadIcon, inst, name); });
}

MV_HCURSOR Wins_LoadCursor(MV_HINSTANCE inst, const char* name) {
    return Checked<MV_HCURSOR>(kSrcCursor, kFailLoad, nullptr,
                               [&] { return WINS_CALL(LoadCursor, inst, name); });
}

MV_HBITMAP Wins_LoadBitmap(MV_HINSTANCE inst, const char* name) {
    return Checked<MV_HBITMAP>(kSrcBitmap, kFailLoad, nullptr,
                               [&] { return WINS_CALL(LoadBitmap, inst, name); });
}

MV_HMENU Wins_LoadMenu(MV_HINSTANCE inst, const char* name) {
    return Checked<MV_HMENU>(kSrcMenu, kFailLoad, nullptr,
                             [&] { return WINS_CALL(LoadMenu, inst, name); });
}

MV_HACCEL Wins_LoadAccelerators(MV_HINSTANCE inst, const char* name) {
    return Checked<MV_HACCEL>(kSrcAccel, kFailLoad, nullptr,
                              [&] { return WINS_CALL(LoadAccelerators, inst, name); });
}

void* Wins_LoadResource(MV_HINSTANCE inst, MV_HRSRC res) {
    return Checked<void*>(kSrcResource, kFailLoad, nullptr,
                          [&] { return WINS_CALL(LoadResource, inst, res); });
}

// The copy is done here, without the window system. The caller must give dst room for src and its
// terminator. While an error is pending dst is left as it was, so test the result before reading
// it.
char* Wins_lstrcpy(char* dst, const char* src) {
    return Checked<char*>(kSrcString, kFailCopy, nullptr, [&]() -> char* {
        if (!dst || !src) return nullptr;
        return std::strcpy(dst, src);
    });
}

MV_HDC Wins_GetDC(MV_HWND w) {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    // Not built on Checked: neither the pending error nor a null answer is reported, so the caller
    // must test the handle.
    if (u && vc::Pending(u)) return nullptr;
    return WINS_CALL(GetDC, w);
}

int Wins_LoadString(MV_HINSTANCE inst, unsigned id, char* buffer, int size) {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    // No room even for the terminator: refused before the system is called, with buffer left
    // untouched.
    if (!buffer || size < 1) {
        if (u) u->_ErrStat_report(kSrcString, MVERR_RANGE);
        return 0;
    }
    // Read before the call, so the report at the end carries the error that was waiting, not one
    // raised meanwhile.
    uint16_t pending = u ? vc::Pending(u) : 0;
    // Called even while an error is pending: the text is still wanted.
    int n = g_system.LoadString ? g_system.LoadString(inst, id, buffer, size) : 0;
    if (n <= 0) {
        static const char kMarker[] = "[NG]";
        // Room for the marker is size - 1: a size of 3 gives "[N", a size of 1 an empty string,
        // and 5 or more the whole marker.
        int len = size - 1 < 4 ? size - 1 : 4;
        std::memcpy(buffer, kMarker, size_t(len));
        buffer[len] = 0;
        // Negative answers become 0. A missing string is not itself reported; only the marker in
        // the text shows it.
        n = 0;
    }
    // A nonzero pending implies that u is not null.
    if (pending) u->_ErrStat_report(kSrcString, pending);
    return n;
}

// Neither tests nor reports errors, so a message goes out even while an error is pending; a
// missing call answers 0.
intptr_t Wins_SendMessage(MV_HWND w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return g_system.SendMessage ? g_system.SendMessage(w, msg, wParam, lParam) : 0;
}

void Wins_SetWindowText(MV_HWND w, const char* text) {
    if (g_system.SetWindowText) g_system.SetWindowText(w, text);
}

void Wins_ShowWindow(MV_HWND w, int show) {
    if (g_system.ShowWindow) g_system.ShowWindow(w, show);
}

MV_HCURSOR Wins_SetCursor(MV_HCURSOR cursor) {
    return g_system.SetCursor ? g_system.SetCursor(cursor) : nullptr;
}
