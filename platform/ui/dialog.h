// Dialogs, property pages and property sheets (with the wizard mode).
//
// A dialog class names its template by number and handles its controls by
// numeric id; see the guide in platform/ui/ui.h.
#pragma once

#include "platform/ui/wnd.h"

#include <functional>
#include <map>

namespace pui {

class Dialog;
class PropertySheet;
class GridCtl;
struct Request;

// A window that runs modally through the interaction seam (Dialog and
// PropertySheet).
class TopWnd : public Wnd {
public:
    virtual Dialog* AsDialog() { return nullptr; }
    virtual PropertySheet* AsSheet() { return nullptr; }

    // Builds the window, initialises it and runs it through the seam; answers
    // the id it ended with (kIdCancel when the window could not be built: -1).
    int DoModal();
    bool InModalRun() const { return modal_; }
    // Ends a modal run with the result, or destroys a modeless window.
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int Result() const { return result_; }
    void DestroyWindow();

    // A control (for sheets: the sheet's own buttons) by id.
    virtual Control& Item(int id) = 0;
    // The user presses the button (or ticks the box) with that id.
    bool Press(int id) { return Item(id).Click(); }
    // The user presses a key in the window: Enter, Escape, F1, ...
    virtual bool PressKey(int key) = 0;
    // What the seam records of this window.
    virtual void Describe(Request& r) const = 0;

protected:
    TopWnd();
    virtual bool BuildWindow(Wnd* parent, bool modal) = 0;
    Wnd* initialParent_ = nullptr;
    bool modal_ = false;
    bool ended_ = false;
    int result_ = 0;
};

class Dialog : public TopWnd {
public:
    explicit Dialog(int templateId, Wnd* parent = nullptr);
    ~Dialog() override;
    Dialog* AsDialog() override { return this; }

    int TemplateId() const { return templateId_; }
    const DialogTemplate* Template() const;

    // Creates the dialog modeless (shown when its template says 'visible').
    bool Create(Wnd* parent = nullptr);
    // Lets a built dialog take any size (the window that holds it decides);
    // each new size arrives as kMsgSize.
    void AllowResize();

    Control& Item(int id) override;
    Control* FindItem(int id); // null when the dialog has no such control
    TreeCtl& Tree(int id);
    RichCtl& Rich(int id);
    GridCtl& Grid(int id);
    CustomCtl* Custom(int id);
    const std::vector<Control*>& Controls() const { return order_; }

    void SetItemText(int id, std::string_view text) { Item(id).SetText(text); }
    std::string GetItemText(int id) { return Item(id).GetText(); }
    void SetItemInt(int id, long v) { Item(id).SetInt(v); }
    long GetItemInt(int id, bool* ok = nullptr) { return Item(id).GetInt(ok); }
    void CheckItem(int id, int state) { Item(id).SetCheck(state); }
    int IsItemChecked(int id) { return Item(id).GetCheck(); }
    void EnableItem(int id, bool on) { Item(id).Enable(on); }
    void ShowItem(int id, bool on) { Item(id).Show(on); }
    void GotoItem(int id) { Item(id).SetFocus(); }
    void CheckRadio(int firstId, int lastId, int checkId);
    int GetCheckedRadio(int firstId, int lastId); // 0 when none

    void SetDefID(int id);
    int GetDefID() const { return defId_; }
    void SetHelpTopic(int topic) { helpTopic_ = topic; }
    int HelpTopic() const { return helpTopic_; }

    // Handlers by (notification, control id).
    using Handler = std::function<void()>;
    using EventHandler = std::function<intptr_t(const Event&)>;
    using MsgHandler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;
    void On(Notify code, int id, Handler h);
    void OnEvent(Notify code, int id, EventHandler h);
    void OnRange(Notify code, int firstId, int lastId, EventHandler h);
    void OnMsg(uint32_t msg, MsgHandler h);
    // Runs the handler of the notice, or the default of OK, Cancel and Help.
    intptr_t Dispatch(const Event& e);

    bool PressKey(int key) override;
    void Describe(Request& r) const override;

    // Builds the controls as a child of another window (property pages).
    bool BuildAsChild(Wnd* parent, const Rect& place);
    // The client rectangle, in pixels, that the template takes with its own
    // texts fitted to the dialog font: the least its dialog or page needs
    // before its code sets any text. Measured once for each template.
    static Rect FittedRect(const DialogTemplate& t);

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }
    virtual void OnHelp();
    virtual void OnDestroy() {}
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool BuildWindow(Wnd* parent, bool modal) override;

private:
    friend struct WndImpl;
    friend class Control;
    friend class TopWnd;
    friend class PropertySheet;
    bool BuildControls(bool templateOnly = false);
    void ClearControls();
    void RunInit();
    // Gives a text control the room its text needs (see textfit.cpp).
    void FitText(Control& c);
    void FitTexts();
    // Widens and heightens the dialog, or the page and the sheet holding it.
    void GrowWindow(int dw, int dh);

    int templateId_;
    int defId_ = 0;
    int helpTopic_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<Control>> retired_; // swapped out by ReplaceWith
    std::vector<Control*> order_;
    std::map<int, Control*> byId_;
    struct Entry {
        Notify code;
        int first, last;
        EventHandler h;
    };
    std::vector<Entry> handlers_;
    std::map<uint32_t, MsgHandler> msgHandlers_;
};

// Wizard button flags of SetWizardButtons.
enum : uint32_t {
    kWizBack = 1,
    kWizNext = 2,
    kWizFinish = 4,
    kWizDisabledFinish = 8,
};

class PropertyPage : public Dialog {
public:
    explicit PropertyPage(int templateId) : Dialog(templateId) {}
    ~PropertyPage() override;
    PropertySheet* Sheet() const { return sheet_; }
    void SetModified(bool changed = true); // enables Apply
    std::string Caption() const;           // the template's caption

    // Return false to refuse: the page stays.
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    virtual bool OnApply() { return true; }
    virtual void OnReset() {}
    virtual bool OnQueryCancel() { return true; }
    // 0 goes to the previous or next page, -1 stays, a template id goes to that page.
    virtual int OnWizardBack() { return 0; }
    virtual int OnWizardNext() { return 0; }
    virtual bool OnWizardFinish() { return true; }

protected:
    void OnOK() override {}
    void OnCancel() override {}

private:
    friend class PropertySheet;
    PropertySheet* sheet_ = nullptr;
};

class PropertySheet : public TopWnd {
public:
    explicit PropertySheet(std::string_view caption, Wnd* parent = nullptr);
    ~PropertySheet() override;
    PropertySheet* AsSheet() override { return this; }

    void SetWizardMode(bool wizard = true) { wizard_ = wizard; }
    bool IsWizard() const { return wizard_; }
    // Pages are not owned; they may be added and removed while the sheet is open.
    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return int(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(const PropertyPage* page) const;
    int GetActiveIndex() const { return active_; }
    PropertyPage* GetActivePage() const { return GetPage(active_); }
    void SetStartPage(int index) { start_ = index; }
    // Leaves the active page (which may refuse) and enters the other (which may too).
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

    void SetWizardButtons(uint32_t flags);
    void ShowFinish(bool show);     // Finish beside Next, without hiding it
    void HideApplyButton();         // Cancel takes Apply's place and OK Cancel's
    void SetModified(bool changed); // enables or disables Apply

    bool Create(Wnd* parent = nullptr); // modeless
    Control& Item(int id) override;     // the sheet's buttons
    bool PressKey(int key) override;
    void Describe(Request& r) const override;

protected:
    virtual bool OnInitSheet() { return true; }
    bool BuildWindow(Wnd* parent, bool modal) override;
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    friend class PropertyPage;
    friend class Dialog;
    void OnButton(int id);
    void PageGrew(int width, int height); // a page's texts made it that large
    void Forget(PropertyPage* page);      // a page that is being destroyed
    bool Activate(int index, bool leaveCurrent);
    void LayoutButtons();
    Rect PageRect() const;
    bool EnsureBuilt(PropertyPage* p);

    std::string caption_;
    std::vector<PropertyPage*> pages_;
    bool wizard_ = false;
    int active_ = -1;
    int start_ = 0;
    std::vector<std::unique_ptr<Control>> buttons_;
    std::map<int, Control*> buttonById_;
    int pageW_ = 0, pageH_ = 0; // pixels
};

// A visible label, check box, radio button, push button or group box whose
// text needs more lines or width than its place gives, or a combo box too
// narrow for its widest entry (a text shown elided with its whole text as its
// tool tip is not one, nor a box that gives its chosen entry as its tip), in a
// built dialog or in the built pages of a sheet.
struct TextMisfit {
    int dialogId = 0;
    int controlId = 0;
    std::string text;
};
std::vector<TextMisfit> FindTextMisfits(TopWnd& w);

// Called with every dialog once it is built and initialised, and with every
// property page once it is also first made active (the test support checks
// their layout); null for none.
void SetDialogBuiltObserver(std::function<void(TopWnd&)> observer);

} // namespace pui
