// Vellcore's window calls carried by the user-interface layer. Drawing calls
// (pens, brushes, device contexts, icons) are not offered here: the program
// draws through the painting layer, and the checked wrappers of those report
// a failure.
#include "app/ui_system.h"

#include "platform/ui/ui.h"
#include "util/wins.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

pui::Wnd* W(MV_HWND h) {
    auto* w = static_cast<pui::Wnd*>(h);
    return pui::IsWindow(w) ? w : nullptr;
}

// Cursors are the layer's cursor kinds, counted from 1.
MV_HCURSOR CursorHandle(pui::Cursor c) {
    return reinterpret_cast<MV_HCURSOR>(static_cast<uintptr_t>(c) + 1);
}

// A dialog run for a dialog procedure: initialisation and commands go to it;
// a command it leaves unhandled ends the dialog for OK and Cancel.
class CProcDialog : public pui::Dialog {
public:
    CProcDialog(int id, pui::Wnd* parent, MV_DLGPROC p, intptr_t init)
        : Dialog(id, parent), proc(p), param(init) {}
    MV_DLGPROC proc;
    intptr_t param;

protected:
    bool OnInitDialog() override {
        return !proc || proc(this, 0x0110 /* init dialog */, 0, param) != 0;
    }
    void OnOK() override { Command(pui::kIdOk); }
    void OnCancel() override { Command(pui::kIdCancel); }
    void Command(int id) {
        if (proc && proc(this, 0x0111 /* command */, uintptr_t(id), 0)) return;
        EndDialog(id);
    }
};

int TemplateId(const char* tmpl) {
    return MvIsIntResource(tmpl) ? int(reinterpret_cast<uintptr_t>(tmpl)) : -1;
}

// Modeless dialogs made for procedures; the ones whose window has ended are
// freed when the next is made.
std::vector<std::unique_ptr<CProcDialog>>& Modeless() {
    static std::vector<std::unique_ptr<CProcDialog>> v;
    return v;
}

MV_HWND CreateDialogParam(MV_HINSTANCE, const char* tmpl, MV_HWND parent, MV_DLGPROC proc,
                          intptr_t init) {
    int id = TemplateId(tmpl);
    if (id < 0 || !pui::FindDialogTemplate(id)) return nullptr;
    auto& all = Modeless();
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& d) { return !d->Exists(); }),
              all.end());
    auto d = std::make_unique<CProcDialog>(id, W(parent), proc, init);
    if (!d->Create(W(parent))) return nullptr;
    all.push_back(std::move(d));
    return all.back().get();
}

intptr_t DialogBoxParam(MV_HINSTANCE, const char* tmpl, MV_HWND parent, MV_DLGPROC proc,
                        intptr_t init) {
    int id = TemplateId(tmpl);
    if (id < 0 || !pui::FindDialogTemplate(id)) return -1;
    CProcDialog d(id, W(parent), proc, init);
    return d.DoModal();
}

MV_HWND GetDlgItem(MV_HWND dialog, int id) {
    auto* top = dynamic_cast<pui::TopWnd*>(W(dialog));
    if (!top) return nullptr;
    pui::Control& c = top->Item(id);
    return c.IsNull() ? nullptr : &c;
}

MV_HWND GetParent(MV_HWND h) {
    pui::Wnd* w = W(h);
    return w ? w->Parent() : nullptr;
}

int MoveWindow(MV_HWND h, int x, int y, int w, int ht, int repaint) {
    pui::Wnd* wnd = W(h);
    if (!wnd) return 0;
    wnd->Move({x, y, x + w, y + ht});
    if (repaint) wnd->Invalidate();
    return 1;
}

int SetWindowPos(MV_HWND h, MV_HWND, int x, int y, int w, int ht, uint32_t flags) {
    pui::Wnd* wnd = W(h);
    if (!wnd) return 0;
    pui::Rect r = wnd->GetRect();
    if (!(flags & 0x0002)) r = {x, y, x + r.Width(), y + r.Height()};   // move
    if (!(flags & 0x0001)) r.right = r.left + w, r.bottom = r.top + ht; // size
    wnd->Move(r);
    if (flags & 0x0040) wnd->Show(true);
    if (flags & 0x0080) wnd->Show(false);
    return 1;
}

intptr_t SendMessage(MV_HWND h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    pui::Wnd* w = W(h);
    return w ? w->SendMessage(msg, wParam, lParam) : 0;
}

int SetWindowText(MV_HWND h, const char* text) {
    pui::Wnd* w = W(h);
    if (!w) return 0;
    w->SetText(text ? text : "");
    return 1;
}

int ShowWindow(MV_HWND h, int show) {
    pui::Wnd* w = W(h);
    if (!w) return 0;
    int was = w->IsShown();
    w->Show(show != 0);
    return was;
}

MV_HCURSOR SetCursor(MV_HCURSOR c) {
    auto kind = static_cast<pui::Cursor>(reinterpret_cast<uintptr_t>(c) - 1);
    return CursorHandle(pui::SetCursor(c ? kind : pui::Cursor::Arrow));
}

MV_HCURSOR LoadCursor(MV_HINSTANCE inst, const char* name) {
    if (inst || !MvIsIntResource(name)) return nullptr; // the program has no cursors of its own
    switch (reinterpret_cast<uintptr_t>(name)) {
    case MV_IDC_ARROW:
        return CursorHandle(pui::Cursor::Arrow);
    case MV_IDC_WAIT:
        return CursorHandle(pui::Cursor::Wait);
    default:
        return nullptr;
    }
}

int LoadString(MV_HINSTANCE, unsigned id, char* buffer, int size) {
    std::string s;
    if (!buffer || size < 1 || !pui::LoadString(int(id), s)) return 0;
    size_t n = std::min(s.size(), size_t(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return int(n);
}

} // namespace

void App_InstallWinsSystem() {
    WINS_SYSTEM s{};
    s.CreateDialogParam = CreateDialogParam;
    s.DialogBoxParam = DialogBoxParam;
    s.GetDlgItem = GetDlgItem;
    s.GetParent = GetParent;
    s.MoveWindow = MoveWindow;
    s.SetWindowPos = SetWindowPos;
    s.SendMessage = SendMessage;
    s.SetWindowText = SetWindowText;
    s.ShowWindow = ShowWindow;
    s.SetCursor = SetCursor;
    s.LoadCursor = LoadCursor;
    s.LoadString = LoadString;
    Wins_SetSystem(&s);
}
