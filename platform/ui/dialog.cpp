// Dialogs built from templates, run modally through the seam or modeless.
#include "platform/ui/internal.h"
#include "platform/ui/toolwnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace pui {

namespace {
// Kinds that show something and take no input.
bool IsStaticKind(CtlKind k) {
    return k == CtlKind::Label || k == CtlKind::Static || k == CtlKind::Icon;
}
} // namespace

// ---- the top-level widget ----

ZqDialog::ZqDialog(TopWnd* w, QWidget* parent) : QDialog(parent), top(w) {
    setFont(DialogFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// Keys held with Ctrl or Alt go straight to QDialog. Any other key is offered to onKey first, and
// goes on to QWidget only when KeyFromQt gives 0 or onKey turns it down.
void ZqDialog::keyPressEvent(QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(e);
        return;
    }
    int key = KeyFromQt(e->key());
    if (key && onKey && onKey(key)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e); // not QDialog's: it would press buttons itself
}

void ZqDialog::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps Qt from hiding the window by itself; it goes only if what onClose
    // sets off ends the dialog.
    e->ignore();
    if (onClose) onClose();
}

void ZqDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!top || WndImpl::FromWidget(this) != top) return; // unbound: the window is going
    intptr_t r = 0;
    // The width takes the low 16 bits and the height starts at bit 16: 300 by 200 arrives as 300 +
    // 200 * 65536 = 13107500.
    WndImpl::CallMessage(top, kMsgSize, 0,
                         intptr_t(e->size().width()) | (intptr_t(e->size().height()) << 16), &r);
}

void ZqDialog::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    if (!top || WndImpl::FromWidget(this) != top) return;
    intptr_t r = 0;
    // The message carries no position, so a handler has to read it from the window.
    WndImpl::CallMessage(top, kMsgMove, 0, 0, &r);
}

// QDialog's own ways of cancelling end up here, so they take the same path as the close box
// instead of hiding the window.
void ZqDialog::reject() {
    if (onClose) onClose();
}

// ---- windows that serve the modal window in front ----

namespace {

struct Follower {
    // Not owned, and FollowModals dereferences it, so the window must be taken off with
    // ServeModalWindows(w, false) before it is destroyed.
    TopWnd* wnd;
    QPointer<QWidget> widget; // its window when it was last moved
    QPointer<QWidget> home;   // that window's own parent
};

std::vector<Follower>& Followers() {
    static std::vector<Follower> v;
    return v;
}

// In the order they were shown, the last being the one in front. An entry turns null when its
// dialog is destroyed elsewhere.
std::vector<QPointer<ZqDialog>>& Modals() {
    static std::vector<QPointer<ZqDialog>> v;
    return v;
}

bool IsFollower(const QWidget* w) {
    for (const Follower& f : Followers())
        if (f.wnd->Impl()->widget == w) return true;
    return false;
}

// Each serving window goes to the modal window in front, or back home.
void FollowModals() {
    auto& m = Modals();
    // Null entries go first, so that back() below is a live dialog whenever the list is not empty.
    m.erase(
        std::remove_if(m.begin(), m.end(), [](const QPointer<ZqDialog>& d) { return d.isNull(); }),
        m.end());
    QWidget* front = m.empty() ? nullptr : m.back().data();
    for (Follower& f : Followers()) {
        QWidget* w = f.wnd->Impl()->widget;
        if (!w) continue;
        // A different widget means the window was built anew since the last pass. Its parent is
        // noted before anything here moves it, so home is never a modal window this loop put it
        // under.
        if (f.widget != w) {
            f.widget = w;
            f.home = w->parentWidget();
        }
        // With no modal window left it returns to home; if home has been destroyed meanwhile this
        // is null and the window becomes parentless.
        QWidget* to = front ? front : f.home.data();
        // A modal window the serving window opened itself (its own
        // character map) stands above it already: the server stays.
        bool own = false;
        // Climbs from the front window through its parents. Moving w below its own descendant
        // would also close the parent chain into a loop.
        for (QWidget* p = front; p && !own; p = p->parentWidget())
            own = p == w;
        if (own || w->parentWidget() == to) continue;
        // setParent hides a widget and resets its position, so both are read before the move and
        // restored after it.
        const bool shown = w->isVisible();
        const QPoint at = w->pos(); // a window's place on the screen
        // The flags are passed along because setParent without them would turn the window into an
        // embedded child.
        w->setParent(to, w->windowFlags());
        w->move(at);
        if (shown) {
            // Shown again without activation, so the modal window keeps the focus.
            w->setAttribute(Qt::WA_ShowWithoutActivating, true);
            w->show();
        }
    }
}

// Does nothing for a dialog that is not listed, so hiding and then destroying the same dialog may
// both call it.
void ForgetModal(ZqDialog* d) {
    auto& m = Modals();
    auto it = std::find(m.begin(), m.end(), d);
    if (it == m.end()) return;
    m.erase(it);
    FollowModals();
}

} // namespace

void ZqDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A serving window that is itself modal stays off the list; as the front window it would be a
    // parent for the others and a candidate for its own.
    if (!isModal() || IsFollower(this)) return;
    // Taken out before being added, so a dialog shown again moves to the end and is never listed
    // twice.
    ForgetModal(this);
    Modals().push_back(this);
    FollowModals();
}

void ZqDialog::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    ForgetModal(this);
}

// The serving windows leave before the children go with the window.
ZqDialog::~ZqDialog() {
    ForgetModal(this);
}

void ServeModalWindows(TopWnd& w, bool on) {
    auto& f = Followers();
    auto it = std::find_if(f.begin(), f.end(), [&w](const Follower& x) { return x.wnd == &w; });
    if (on && it == f.end()) {
        // The null widget makes FollowModals record the current window and its parent on its first
        // pass.
        f.push_back(Follower{&w, nullptr, nullptr});
        FollowModals();
    } else if (!on && it != f.end()) {
        QWidget* widget = w.Impl()->widget;
        // The recorded home belongs to the recorded widget only; a window built since then was
        // never moved and is left where it is.
        if (widget && it->widget == widget && widget->parentWidget() != it->home)
            widget->setParent(it->home, widget->windowFlags());
        f.erase(it);
    }
}

// The point is relative to the dialog's client widget. childAt gives the innermost widget, which
// may be a part of a control, so the search climbs until it meets a control owned by this dialog;
// controls of a dialog nested inside are passed over.
Control* ControlAt(Dialog& d, int x, int y) {
    QWidget* client = d.Impl()->widget;
    for (QWidget* w = client ? client->childAt(x, y) : nullptr; w && w != client;
         w = w->parentWidget())
        if (auto* c = dynamic_cast<Control*>(WndImpl::FromWidget(w)); c && c->Owner() == &d)
            return c;
    return nullptr;
}

bool IsBlockedByModal(const Wnd& w) {
    // Run first so that serving windows already hang below the front modal window and count as
    // unblocked, and so that no null entry is left for back().
    FollowModals();
    // With no dialog of ours listed, Qt's own active modal window is taken, such as a message box.
    QWidget* modal = Modals().empty() ? QApplication::activeModalWidget() : Modals().back().data();
    QWidget* win = w.Impl()->widget ? w.Impl()->widget->window() : nullptr;
    if (!modal || !win) return false;
    // The modal window itself and whatever is parented below it, at any depth, stay usable.
    for (QWidget* p = win; p; p = p->parentWidget())
        if (p == modal) return false;
    return true;
}

// ---- TopWnd ----

TopWnd::TopWnd() = default;

// Returns the value given to EndDialog, or -1 when the window can't be built.
int TopWnd::DoModal() {
    ended_ = false;
    result_ = -1;
    // Set before building, so that an EndDialog called from OnInitDialog records its result and
    // leaves the window for this method to destroy.
    modal_ = true;
    if (!BuildWindow(initialParent_, true)) {
        modal_ = false;
        return -1;
    }
    Request r;
    Describe(r);
    // A dialog that ended itself during OnInitDialog is never run; its result is returned
    // directly.
    int res = ended_ ? result_ : CurrentSeam().RunModal(*this, r);
    modal_ = false;
    DestroyWindow();
    return res;
}

void TopWnd::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (modal_) {
        // done() ends the modal run; the window and its controls stay until DoModal destroys them,
        // so they can still be read after this call.
        if (auto* d = qobject_cast<QDialog*>(Impl()->widget.data())) d->done(result);
    } else {
        DestroyWindow();
    }
}

// ---- Dialog ----

Dialog::Dialog(int templateId, Wnd* parent) : templateId_(templateId) {
    initialParent_ = parent;
}

Dialog::~Dialog() {
    // Emptied before the controls go, so a notice raised on the way finds no registered handler to
    // call.
    handlers_.clear();
    msgHandlers_.clear();
    ClearControls();
    Impl()->Discard();
}

const DialogTemplate* Dialog::Template() const {
    return FindDialogTemplate(templateId_);
}

void TopWnd::DestroyWindow() {
    WndImpl* d = Impl();
    // Without a window there is nothing to do, which lets the build methods call this
    // unconditionally.
    if (!d->widget) return;
    if (Dialog* dlg = AsDialog()) {
        // Runs while the controls still exist, so an override can read their last values.
        dlg->OnDestroy();
        dlg->ClearControls();
    }
    if (PropertySheet* s = AsSheet()) {
        for (int i = 0; i < s->GetPageCount(); ++i)
            s->GetPage(i)->DestroyWindow();
    }
    d->Discard();
}

void Dialog::ClearControls() {
    WndImpl* d = Impl();
    // Going away sends no notices (hiding moves the focus, for one).
    for (auto& c : controls_)
        WndImpl::Of(c.get())->programmatic = true;
    // A separate pass, since discarding one control can move the focus to another, which must
    // already be marked by then.
    for (auto& c : controls_)
        WndImpl::Of(c.get())->Discard();
    controls_.clear();
    retired_.clear();
    // order_ and byId_ hold plain pointers into controls_, so they are emptied together with it.
    order_.clear();
    byId_.clear();
    (void)d;
}

// Puts a control of another kind in this one's place, keeping id, text, rectangle, and shown and
// enabled state. Callers should go on with the returned reference; without an owner or a window
// that is this same control.
Control& Control::ReplaceWith(CtlKind kind, uint32_t styles) {
    Dialog* o = owner_;
    WndImpl* d = WndImpl::Of(this);
    if (!o || !d->widget) return *this;
    TemplateControl t;
    t.kind = kind;
    t.id = Id();
    t.text = GetText();
    t.styles = styles;
    if (!IsShown()) t.styles |= kStyleHidden;
    if (!IsEnabled()) t.styles |= kStyleDisabled;
    QWidget* old = d->widget;
    auto fresh = ControlFactory::Make(*o, t, old->parentWidget(), GetRect());
    Control* nc = fresh.get();
    // The old widget is still alive here and serves as the mark for the new one's place in the
    // stacking and the tab order, which is why it is discarded last.
    WndImpl::Of(nc)->widget->stackUnder(old);
    QWidget::setTabOrder(old, WndImpl::Of(nc)->widget);
    for (auto& c : o->controls_)
        if (c.get() == this) {
            // Kept until ClearControls rather than deleted: this method is running on the object,
            // and callers may still hold a reference to it.
            o->retired_.push_back(std::move(c));
            c = std::move(fresh);
            break;
        }
    std::replace(o->order_.begin(), o->order_.end(), static_cast<Control*>(this), nc);
    if (t.id != -1) o->byId_[t.id] = nc;
    d->Discard();
    return *nc;
}

// Adds to the lists without emptying them, so the window must be fresh. With templateOnly, custom
// controls are built as frames.
bool Dialog::BuildControls(bool templateOnly) {
    const DialogTemplate* t = Template();
    QWidget* client = Impl()->widget;
    if (!t || !client) return false;
    // A radio group runs from its first radio to the next radio marked as a
    // group start, or to the first control that is neither a radio nor static
    // (a label or a picture beside a radio, as in a row that names the
    // choice, does not end it).
    int groupStart = -1;
    bool inGroup = false;
    defId_ = 0;
    for (const TemplateControl& tc : t->controls) {
        // Built for its layout alone, a control of the program's own class
        // is the panel it stands in.
        TemplateControl plain;
        if (templateOnly && tc.kind == CtlKind::Custom) {
            plain = tc;
            plain.kind = CtlKind::Frame;
        }
        const TemplateControl& made = templateOnly && tc.kind == CtlKind::Custom ? plain : tc;
        auto c = ControlFactory::Make(*this, made, client, DluToPixels(tc.rect));
        if (tc.kind == CtlKind::Radio) {
            // The group number is the index in order_ of its first radio. For radio, label, radio,
            // button, radio at indexes 3 to 7, without group marks, the radios get 3, 3 and 7: the
            // label keeps the group open and the button ends it.
            if (!inGroup || (tc.styles & kStyleGroup)) groupStart = int(order_.size());
            WndImpl::Of(c.get())->radioGroup = groupStart;
            inGroup = true;
        } else if (!IsStaticKind(tc.kind)) {
            inGroup = false;
        }
        if (tc.styles & kStyleDefault) defId_ = tc.id;
        order_.push_back(c.get());
        // Controls with id -1 can be reached through order_ but not by id. Where an id is
        // repeated, the later control is the one found.
        if (tc.id != -1) byId_[tc.id] = c.get();
        controls_.push_back(std::move(c));
    }
    // A topic set before the window is built wins over the template's.
    if (!helpTopic_) helpTopic_ = t->helpTopic;
    return true;
}

void Dialog::RunInit() {
    // A false return means OnInitDialog has placed the focus itself, or wants it left alone.
    if (OnInitDialog()) {
        // The focus goes to the first control that takes it.
        for (Control* c : order_) {
            QWidget* w = WndImpl::Of(c)->widget;
            // isHidden is asked rather than isVisible, because the dialog is not on screen yet and
            // every child would count as not visible.
            if (w && !w->isHidden() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

bool Dialog::BuildWindow(Wnd* parent, bool modal) {
    DestroyWindow();
    const DialogTemplate* t = Template();
    if (!t) return false;
    QWidget* pw = parent && parent->Impl()->widget ? parent->Impl()->widget->window() : nullptr;
    auto* dlg = new ZqDialog(this, pw);
    dlg->setWindowTitle(ToQ(t->caption));
    dlg->setFixedSize(DluToPixelsX(t->width), DluToPixelsY(t->height));
    dlg->setModal(modal);
    dlg->onKey = [this](int key) { return PressKey(key); };
    // Closing the window is dispatched as a click on Cancel, so a handler for that id, or
    // OnCancel, decides what happens.
    dlg->onClose = [this] {
        Event e;
        e.code = Notify::Clicked;
        e.id = kIdCancel;
        e.value = kFromKeyboard;
        Dispatch(e);
    };
    Impl()->Attach(dlg);
    Impl()->parent = parent;
    Impl()->id = templateId_;
    // Cleared before RunInit and not after it, so an EndDialog made in OnInitDialog is still seen
    // by DoModal.
    ended_ = false;
    BuildControls();
    // The controls must exist before OnInitDialog runs, and the texts it sets must be in place
    // before FitTexts.
    RunInit();
    FitTexts();
    NotifyDialogBuilt(*this);
    return true;
}

namespace {

// The window of a dialog built inside another: its new sizes arrive as
// kMsgSize, as a resizable dialog's do.
class ChildFormWidget : public QWidget {
public:
    ChildFormWidget(Dialog* d, QWidget* parent) : QWidget(parent), dlg(d) {}
    Dialog* dlg;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (WndImpl::FromWidget(this) != dlg) return; // unbound: the window is going
        intptr_t r = 0;
        WndImpl::CallMessage(dlg, kMsgSize, 0,
                             intptr_t(e->size().width()) | (intptr_t(e->size().height()) << 16),
                             &r);
    }
};

} // namespace

// The place is in pixels within the parent's own widget. The form is left hidden, so whoever
// builds it has to show it.
bool Dialog::BuildAsChild(Wnd* parent, const Rect& place) {
    DestroyWindow();
    const DialogTemplate* t = Template();
    if (!t || !parent || !parent->Impl()->widget) return false;
    auto* w = new ChildFormWidget(this, parent->Impl()->widget);
    w->setFont(DialogFont());
    w->setGeometry(place.left, place.top, place.Width(), place.Height());
    w->hide();
    Impl()->Attach(w);
    Impl()->parent = parent;
    Impl()->id = templateId_;
    BuildControls();
    RunInit();
    FitTexts();
    // A page is first seen once its sheet has made it active (see Activate).
    if (!dynamic_cast<PropertyPage*>(this)) NotifyDialogBuilt(*this);
    return true;
}

Rect Dialog::FittedRect(const DialogTemplate& t) {
    // A width of 0 means not measured yet. The size is kept in the template, so the probe is built
    // once and later calls only read it.
    if (!t.fittedWidth) {
        Dialog probe(t.id);
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->setFont(DialogFont());
        w->resize(DluToPixelsX(t.width), DluToPixelsY(t.height));
        probe.Impl()->Attach(w);
        // RunInit is not called, so the size comes from the template alone and no OnInitDialog
        // code runs.
        probe.BuildControls(true);
        probe.FitTexts();
        t.fittedWidth = w->width();
        t.fittedHeight = w->height();
        probe.DestroyWindow();
    }
    return Rect{0, 0, t.fittedWidth, t.fittedHeight};
}

void Dialog::AllowResize() {
    if (QWidget* w = Impl()->widget) {
        // Lifts the fixed size that BuildWindow sets.
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

bool Dialog::Create(Wnd* parent) {
    // Tells EndDialog to destroy the window at once, as no modal run is waiting for it.
    modal_ = false;
    if (!BuildWindow(parent, false)) return false;
    if (Template()->styles & kStyleVisible) Impl()->widget->show();
    return true;
}

// Never fails: an unknown id gives one null control shared by all dialogs, so calls can be chained
// without a check. Use FindItem where it matters whether the control exists.
Control& Dialog::Item(int id) {
    if (Control* c = FindItem(id)) return *c;
    static std::unique_ptr<Control> null = ControlFactory::MakeNull();
    return *null;
}

Control* Dialog::FindItem(int id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

namespace {
// The control of that id when it is of the kind, else a stand-in.
template <class T> T& Typed(Control* c, CtlKind kind) {
    // The kind is compared first because static_cast checks nothing itself.
    if (c && c->Kind() == kind) return static_cast<T&>(*c);
    struct Stand : T {};
    // One per control type, shared by every miss and never deleted, so references to it stay valid
    // until the program ends.
    static Stand* stand = new Stand;
    return *stand;
}
} // namespace

TreeCtl& Dialog::Tree(int id) {
    return Typed<TreeCtl>(FindItem(id), CtlKind::Tree);
}
RichCtl& Dialog::Rich(int id) {
    return Typed<RichCtl>(FindItem(id), CtlKind::Rich);
}
GridCtl& Dialog::Grid(int id) {
    return Typed<GridCtl>(FindItem(id), CtlKind::Grid);
}

// Unlike Tree, Rich and Grid this gives null on a miss, so callers must test it.
CustomCtl* Dialog::Custom(int id) {
    Control* c = FindItem(id);
    return c && c->Kind() == CtlKind::Custom ? static_cast<CustomCtl*>(c) : nullptr;
}

// Both ends of the range count, and controls outside it are untouched. A checkId outside the range
// clears every button in it.
void Dialog::CheckRadio(int firstId, int lastId, int checkId) {
    for (Control* c : order_)
        if (c->Id() >= firstId && c->Id() <= lastId) c->SetCheck(c->Id() == checkId ? 1 : 0);
}

// Gives the first checked one in template order, or 0 when none is.
int Dialog::GetCheckedRadio(int firstId, int lastId) {
    for (Control* c : order_)
        if (c->Id() >= firstId && c->Id() <= lastId && c->GetCheck()) return c->Id();
    return 0;
}

void Dialog::SetDefID(int id) {
    // With no default yet, defId_ is 0. A control that is not a push button gets no default look,
    // but its id still becomes the one Enter uses.
    if (auto* old = qobject_cast<QPushButton*>(Item(defId_).Impl()->widget.data()))
        old->setDefault(false);
    defId_ = id;
    if (auto* b = qobject_cast<QPushButton*>(Item(id).Impl()->widget.data())) b->setDefault(true);
}

void Dialog::On(Notify code, int id, Handler h) {
    // Wrapped to fit the common handler form: the event is dropped and the result is 0.
    handlers_.push_back(Entry{code, id, id, [h = std::move(h)](const Event&) {
                                  h();
                                  return intptr_t(0);
                              }});
}

void Dialog::OnEvent(Notify code, int id, EventHandler h) {
    handlers_.push_back(Entry{code, id, id, std::move(h)});
}

void Dialog::OnRange(Notify code, int firstId, int lastId, EventHandler h) {
    handlers_.push_back(Entry{code, firstId, lastId, std::move(h)});
}

void Dialog::OnMsg(uint32_t msg, MsgHandler h) {
    // A second handler for the same message replaces the first, whereas in handlers_ the earlier
    // entry wins.
    msgHandlers_[msg] = std::move(h);
}

intptr_t Dialog::Dispatch(const Event& e) {
    // The first match in order of registration takes the event alone. A handler for kIdOk
    // therefore runs instead of OnOK and must call it if the usual action is still wanted.
    for (const Entry& en : handlers_)
        if (en.code == e.code && e.id >= en.first && e.id <= en.last) return en.h(e);
    if (e.code == Notify::Clicked) {
        if (e.id == kIdOk)
            OnOK();
        else if (e.id == kIdCancel)
            OnCancel();
        else if (e.id == kIdHelp)
            OnHelp();
    }
    return 0;
}

void Dialog::OnHelp() {
    if (helpTopic_) ShowHelpTopic(helpTopic_);
}

intptr_t Dialog::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto it = msgHandlers_.find(msg);
    if (it != msgHandlers_.end()) return it->second(wParam, lParam);
    return Wnd::OnMessage(msg, wParam, lParam);
}

// Returns true when the key is used up; false lets ZqDialog pass it on to Qt.
bool Dialog::PressKey(int key) {
    if (!Exists()) return false;
    Event e;
    e.code = Notify::Clicked;
    e.value = kFromKeyboard;
    switch (key) {
    case kKeyEscape:
        e.id = kIdCancel;
        break;
    case kKeyEnter: {
        // Without a default button Enter means OK, even if the dialog has no control with that id.
        int id = defId_ ? defId_ : kIdOk;
        Control* c = FindItem(id);
        // A disabled or hidden default button can't be pressed by Enter; the key is still used up,
        // so nothing else acts on it.
        if (c && (!c->IsEnabled() || !c->IsShown())) {
            Beep();
            return true;
        }
        e.id = id;
        break;
    }
    case kKeyF1:
        // Called directly and not dispatched, so a click handler registered for kIdHelp does not
        // run on F1.
        OnHelp();
        return true;
    default:
        return false;
    }
    Dispatch(e);
    return true;
}

// Sums up the dialog as it stands now, so DoModal calls it after building. Shown labels are joined
// by line breaks, "Name" and "Size" giving "Name\nSize", and only buttons that are shown and
// enabled are listed.
void Dialog::Describe(Request& r) const {
    r.kind = RequestKind::Dialog;
    r.templateId = templateId_;
    r.caption = GetText();
    r.text.clear();
    r.buttons.clear();
    for (Control* c : order_) {
        if (!c->IsShown()) continue;
        CtlKind k = c->Kind();
        if ((k == CtlKind::Label || k == CtlKind::Static) && !c->GetText().empty()) {
            if (!r.text.empty()) r.text += "\n";
            r.text += c->GetText();
        }
        if ((k == CtlKind::Button || k == CtlKind::IconButton) && c->IsEnabled())
            r.buttons.push_back(c->Id());
    }
    r.defaultButton = defId_;
}

} // namespace pui
