// Property sheets and wizards: pages built from dialog templates on first
// activation, tabs (or the wizard's Back/Next/Finish), OK, Cancel, Apply, Help.
#include "platform/ui/internal.h"

#include <QFrame>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace pui {

namespace {
// Runs a set of pages inside one window, showing one at a time. BuildWindow creates the frame,
// tabs and buttons and then calls Activate, which builds a page when it is first needed and is the
// way to change pages afterwards. Button clicks, keys and closing meet in OnButton, which asks the
// pages for consent before it moves on or ends the sheet. active_ is the index of the shown page
// or -1, and has to be kept in step with pages_ and the tab bar.
constexpr int kMargin = 7; // dialog units
constexpr int kBtnW = 50, kBtnH = 14, kGap = 4;
} // namespace

PropertySheet::PropertySheet(std::string_view caption, Wnd* parent) : caption_(caption) {
    initialParent_ = parent;
}

// The pages are not owned, so they are detached and not deleted. Clearing sheet_ keeps a page that
// outlives the sheet from calling Forget on it.
PropertySheet::~PropertySheet() {
    for (PropertyPage* p : pages_) {
        if (p->Exists()) p->DestroyWindow();
        p->sheet_ = nullptr;
    }
    buttons_.clear();
    Impl()->Discard();
}

// Out of range gives null, so -1 from active_ or GetPageIndex can be passed without a check.
PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[index] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : int(it - pages_.begin());
}

void PropertySheet::AddPage(PropertyPage* page) {
    if (!page || GetPageIndex(page) >= 0) return;
    page->sheet_ = this;
    pages_.push_back(page);
    WndImpl* d = Impl();
    if (d->tabs) {
        // The first tab added to an empty bar becomes current and emits currentChanged, which
        // would activate the page from within AddPage.
        QSignalBlocker b(d->tabs);
        d->tabs->addTab(ToQ(page->Caption()));
    }
    // A page added to an open sheet that is larger than its pages so far:
    // the sheet grows to it.
    if (d->widget)
        if (const DialogTemplate* t = page->Template()) {
            const Rect fitted = Dialog::FittedRect(*t);
            PageGrew(fitted.Width(), fitted.Height());
        }
}

PropertyPage::~PropertyPage() {
    if (sheet_) sheet_->Forget(this);
}

// Called from the page's destructor, so the pointer is only compared and nothing is called on the
// page. With page 2 active, removing page 0 moves active_ to 1.
void PropertySheet::Forget(PropertyPage* page) {
    int i = GetPageIndex(page);
    if (i < 0) return;
    pages_.erase(pages_.begin() + i);
    if (i < active_)
        --active_;
    else if (i == active_)
        active_ = -1;
}

void PropertySheet::RemovePage(PropertyPage* page) {
    RemovePage(GetPageIndex(page));
}

void PropertySheet::RemovePage(int index) {
    PropertyPage* p = GetPage(index);
    if (!p) return;
    if (p->Exists()) p->DestroyWindow();
    p->sheet_ = nullptr;
    pages_.erase(pages_.begin() + index);
    WndImpl* d = Impl();
    if (d->tabs) {
        // Removing the current tab makes Qt select a neighbour and signal it. That must not reach
        // Activate while active_ still refers to the old numbering.
        QSignalBlocker b(d->tabs);
        d->tabs->removeTab(index);
    }
    if (index < active_) {
        --active_;
    } else if (index == active_) {
        // Reset first, or Activate would take the page that moved into this index for the one
        // being left. The page that follows is shown, or the last one: removing page 2 of three
        // gives min(2, 1) = 1.
        active_ = -1;
        if (!pages_.empty() && Exists()) Activate(std::min(index, int(pages_.size()) - 1), false);
    }
    if (d->tabs && active_ >= 0) {
        QSignalBlocker b(d->tabs);
        d->tabs->setCurrentIndex(active_);
    }
}

// Depends on pageW_ and pageH_ and on the tab bar, so BuildWindow sets these before it asks for
// the rectangle.
Rect PropertySheet::PageRect() const {
    int x = DluToPixelsX(kMargin), y = DluToPixelsY(kMargin);
    if (Impl()->tabs) y += Impl()->tabs->sizeHint().height();
    return Rect{x, y, x + pageW_, y + pageH_};
}

bool PropertySheet::EnsureBuilt(PropertyPage* p) {
    if (p->Exists()) return true;
    return p->BuildAsChild(this, PageRect());
}

// With leaveCurrent false the current page is not asked, which is for callers that have already
// run its check or have no page to leave. A refusal from either page answers false before the
// shown page or active_ changes.
bool PropertySheet::Activate(int index, bool leaveCurrent) {
    PropertyPage* next = GetPage(index);
    if (!next) return false;
    PropertyPage* cur = GetPage(active_);
    if (leaveCurrent && cur && cur != next && !cur->OnKillActive()) return false;
    // Noted before EnsureBuilt, which would make every page look old.
    const bool fresh = !next->Exists();
    if (!EnsureBuilt(next)) return false;
    // These defaults come before OnSetActive, so a page can override them there. Of three pages,
    // the first gets Next, the second Back and Next, the third Back and Finish.
    if (wizard_) {
        uint32_t f = (index > 0 ? uint32_t(kWizBack) : 0u) |
                     (index + 1 < int(pages_.size()) ? uint32_t(kWizNext) : uint32_t(kWizFinish));
        SetWizardButtons(f);
    }
    if (!next->OnSetActive()) return false;
    if (cur && cur != next) cur->Show(false);
    next->Show(true);
    active_ = index;
    if (Impl()->tabs) {
        QSignalBlocker b(Impl()->tabs);
        Impl()->tabs->setCurrentIndex(index);
    }
    // Initialised and made active: as its user first sees it.
    if (fresh) NotifyDialogBuilt(*next);
    return true;
}

// Before the window exists the index is only remembered in start_, even if no such page has been
// added yet; BuildWindow clamps it later.
bool PropertySheet::SetActivePage(int index) {
    if (!Exists()) {
        start_ = index;
        return GetPage(index) != nullptr;
    }
    if (index == active_) return true;
    return Activate(index, true);
}

void PropertySheet::SetWizardButtons(uint32_t flags) {
    Item(kIdWizBack).Enable(flags & kWizBack);
    // Next and Finish share one place, so exactly one of them is shown. kWizDisabledFinish shows
    // Finish but leaves it greyed, as only kWizFinish enables it.
    bool finish = flags & (kWizFinish | kWizDisabledFinish);
    Item(kIdWizNext).Show(!finish);
    Item(kIdWizNext).Enable(flags & kWizNext);
    Item(kIdWizFinish).Show(finish);
    Item(kIdWizFinish).Enable(flags & kWizFinish);
}

void PropertySheet::ShowFinish(bool show) {
    Item(kIdWizFinish).Show(show);
}

void PropertySheet::HideApplyButton() {
    Control& apply = Item(kIdApply);
    Control& cancel = Item(kIdCancel);
    Control& ok = Item(kIdOk);
    // Both rectangles are read before anything moves: Cancel takes Apply's place and OK takes the
    // one Cancel had.
    Rect ra = apply.GetRect(), rc = cancel.GetRect();
    apply.Show(false);
    cancel.Move(ra);
    ok.Move(rc);
}

void PropertySheet::SetModified(bool changed) {
    Item(kIdApply).Enable(changed);
}

void PropertyPage::SetModified(bool changed) {
    if (sheet_) sheet_->SetModified(changed);
}

std::string PropertyPage::Caption() const {
    const DialogTemplate* t = Template();
    return t ? t->caption : std::string();
}

void PropertySheet::LayoutButtons() {
    int w = DluToPixelsX(kBtnW), h = DluToPixelsY(kBtnH), gap = DluToPixelsX(kGap);
    Rect page = PageRect();
    int y = page.bottom + DluToPixelsY(kMargin);
    std::vector<int> order = wizard_ ? std::vector<int>{kIdWizBack, kIdWizNext, kIdCancel, kIdHelp}
                                     : std::vector<int>{kIdOk, kIdCancel, kIdApply, kIdHelp};
    // Without Apply, OK and Cancel keep the places of Cancel and Apply when
    // the sheet grows.
    if (!wizard_ && !Item(kIdApply).IsShown()) order = {0, kIdOk, kIdCancel, kIdHelp};
    bool help = Item(kIdHelp).IsShown();
    int n = help ? 4 : 3;
    int right = page.right;
    // Aligns the row to the page's right edge. With w = 100, gap = 8, right = 400 and three
    // buttons, x starts at 400 - 300 - 16 = 84 and the buttons stand at 84, 192 and 300. In a
    // wizard Back moves by the gap to 92 and so touches Next.
    int x = right - n * w - (n - 1) * gap;
    for (int i = 0; i < n; ++i) {
        Rect r{x, y, x + w, y + h};
        // Back and Next sit together; Finish takes Next's place.
        if (wizard_ && order[i] == kIdWizBack) r = Rect{x + gap, y, x + gap + w, y + h};
        if (order[i]) Item(order[i]).Move(r);
        if (wizard_ && order[i] == kIdWizNext) Item(kIdWizFinish).Move(r);
        x += w + gap;
    }
    // A hidden Apply keeps the place it would have (Cancel's now), so that
    // what is laid out by it follows the buttons' row.
    if (!wizard_ && !Item(kIdApply).IsShown()) Item(kIdApply).Move(Item(kIdCancel).GetRect());
}

// Answers false without pages or when OnInitSheet refuses. The order matters: page sizes first,
// then tabs, then the page rectangle, which needs both, and the buttons below it.
bool PropertySheet::BuildWindow(Wnd* parent, bool modal) {
    if (pages_.empty()) return false;
    QWidget* pw = parent && parent->Impl()->widget ? parent->Impl()->widget->window() : nullptr;
    auto* dlg = new ZqDialog(this, pw);
    dlg->setWindowTitle(ToQ(caption_));
    dlg->setModal(modal);
    dlg->onKey = [this](int key) { return PressKey(key); };
    // Closing the window takes the same path as Cancel, so the page can refuse it in
    // OnQueryCancel.
    dlg->onClose = [this] { OnButton(kIdCancel); };
    WndImpl* d = Impl();
    d->Attach(dlg);
    d->parent = parent;
    ended_ = false;
    pageW_ = pageH_ = 0;
    bool anyHelp = false;
    // As large as the largest page with its own texts fitted, whichever page
    // is shown first: its buttons stay where they are as the pages are shown.
    for (PropertyPage* p : pages_) {
        if (const DialogTemplate* t = p->Template()) {
            const Rect fitted = Dialog::FittedRect(*t);
            pageW_ = std::max(pageW_, fitted.Width());
            pageH_ = std::max(pageH_, fitted.Height());
            anyHelp |= t->helpTopic != 0;
        }
        anyHelp |= p->HelpTopic() != 0;
    }
    if (!wizard_) {
        d->tabs = new QTabBar(dlg);
        d->tabs->setFont(DialogFont());
        d->tabs->setDrawBase(false);
        for (PropertyPage* p : pages_)
            d->tabs->addTab(ToQ(p->Caption()));
        d->tabs->move(DluToPixelsX(kMargin), DluToPixelsY(kMargin));
        d->tabs->resize(pageW_, d->tabs->sizeHint().height());
        // Connected after the tabs are added, so the signal for the first tab does not activate a
        // page in a half-built sheet.
        QObject::connect(d->tabs, &QTabBar::currentChanged, &d->host, [this](int i) {
            if (i == active_) return;
            if (!Activate(i, true)) {
                // The bar has already moved to the new tab, so a refused change puts it back.
                // Blocking the signal keeps this from starting another change.
                QSignalBlocker b(Impl()->tabs);
                Impl()->tabs->setCurrentIndex(active_);
            }
        });
    } else {
        d->tabs = nullptr;
    }
    Rect page = PageRect();
    auto* frame = new QFrame(dlg);
    frame->setFrameStyle(wizard_ ? QFrame::NoFrame : QFrame::StyledPanel | QFrame::Raised);
    frame->setGeometry(page.left - 1, page.top - 1, page.Width() + 2, page.Height() + 2);
    d->pageFrame = frame;

    buttons_.clear();
    buttonById_.clear();
    auto add = [&](int id, const char* text) {
        auto b = ControlFactory::MakeButton(*this, id, text, dlg, [this, id] { OnButton(id); });
        // buttonById_ holds plain pointers to controls owned by buttons_, which is why the two are
        // cleared together.
        buttonById_[id] = b.get();
        buttons_.push_back(std::move(b));
    };
    if (wizard_) {
        add(kIdWizBack, "< &Back");
        add(kIdWizNext, "&Next >");
        add(kIdWizFinish, "Finish");
        add(kIdCancel, "Cancel");
        add(kIdHelp, "&Help");
    } else {
        add(kIdOk, "OK");
        add(kIdCancel, "Cancel");
        add(kIdApply, "&Apply");
        add(kIdHelp, "&Help");
        Item(kIdApply).Enable(false);
    }
    // Has to come before LayoutButtons, which leaves out Help's slot when the button is hidden.
    if (!anyHelp) Item(kIdHelp).Show(false);
    LayoutButtons();
    if (wizard_) Item(kIdWizFinish).Show(false);
    int width = std::max(page.right, Item(kIdCancel).GetRect().right) + DluToPixelsX(kMargin);
    int height = Item(kIdCancel).GetRect().bottom + DluToPixelsY(kMargin);
    dlg->setFixedSize(width, height);

    // No page is active while OnInitSheet runs, and the first Activate has none to leave.
    active_ = -1;
    if (!OnInitSheet()) return false;
    // The remembered index may be out of range: 5 with three pages becomes 2. If that page
    // refuses, the first one that accepts is shown instead.
    int start = std::clamp(start_, 0, int(pages_.size()) - 1);
    if (!Activate(start, false)) {
        for (int i = 0; i < int(pages_.size()) && active_ < 0; ++i)
            Activate(i, false);
    }
    return true;
}

bool PropertySheet::Create(Wnd* parent) {
    modal_ = false;
    if (!BuildWindow(parent, false)) return false;
    Impl()->widget->show();
    return true;
}

// Looks among the sheet's own buttons first, then on the active page. An unknown id gives a shared
// null control, so callers can use the result without a check.
Control& PropertySheet::Item(int id) {
    auto it = buttonById_.find(id);
    if (it != buttonById_.end()) return *it->second;
    if (PropertyPage* p = GetActivePage()) return p->Item(id);
    static std::unique_ptr<Control> null = ControlFactory::MakeNull();
    return *null;
}

void PropertySheet::OnButton(int id) {
    PropertyPage* cur = GetActivePage();
    // Only built pages take part, so one the user never opened is not asked to apply or reset. The
    // list is a copy, so a handler that adds a page does not disturb the loop.
    auto built = [this] {
        std::vector<PropertyPage*> v;
        for (PropertyPage* p : pages_)
            if (p->Exists()) v.push_back(p);
        return v;
    };
    switch (id) {
    case kIdOk:
    case kIdApply: {
        if (cur && !cur->OnKillActive()) return;
        // The first page to refuse is brought to the front and the sheet stays open. Pages before
        // it have already applied their changes by then.
        for (PropertyPage* p : built())
            if (!p->OnApply()) {
                SetActivePage(p);
                return;
            }
        if (id == kIdApply) {
            SetModified(false);
            return;
        }
        // Runs only after every built page has applied without refusing.
        for (PropertyPage* p : built())
            static_cast<Dialog*>(p)->OnOK();
        EndDialog(kIdOk);
        return;
    }
    case kIdCancel:
        if (cur && !cur->OnQueryCancel()) return;
        for (PropertyPage* p : built())
            p->OnReset();
        EndDialog(kIdCancel);
        return;
    case kIdHelp:
        if (cur) static_cast<Dialog*>(cur)->OnHelp();
        return;
    case kIdWizBack:
    case kIdWizNext: {
        if (!cur) return;
        // The page answers -1 to stay, 0 for the neighbouring page, or a template id to jump to.
        // An id that matches no page leaves the neighbour as the target.
        int r = id == kIdWizBack ? cur->OnWizardBack() : cur->OnWizardNext();
        if (r == -1) return;
        // The page's check runs whether or not a page follows (it may add
        // the pages that do).
        if (!cur->OnKillActive()) return;
        int target = active_ + (id == kIdWizBack ? -1 : 1);
        if (r != 0)
            for (int i = 0; i < int(pages_.size()); ++i)
                if (pages_[i]->TemplateId() == r) target = i;
        // OnKillActive has already run above, so leaveCurrent is false to avoid a second check. A
        // target beyond either end makes Activate answer false and the page stays.
        Activate(target, false);
        return;
    }
    case kIdWizFinish:
        // The page's check first, as Next runs it.
        if (cur && (!cur->OnKillActive() || !cur->OnWizardFinish())) return;
        // A finished wizard ends with kIdWizFinish, not kIdOk, and OnApply is not called on this
        // path.
        EndDialog(kIdWizFinish);
        return;
    }
}

// True means the key was used up. Enter stands for OK, or in a wizard for Finish when it is shown
// and Next otherwise; if that button is hidden or disabled it beeps and the key still counts as
// used.
bool PropertySheet::PressKey(int key) {
    if (!Exists()) return false;
    switch (key) {
    case kKeyEscape:
        OnButton(kIdCancel);
        return true;
    case kKeyF1:
        OnButton(kIdHelp);
        return true;
    case kKeyEnter: {
        int id = kIdOk;
        if (wizard_) id = Item(kIdWizFinish).IsShown() ? kIdWizFinish : kIdWizNext;
        Control& c = Item(id);
        if (c.IsShown() && c.IsEnabled())
            OnButton(id);
        else
            Beep();
        return true;
    }
    default:
        return false;
    }
}

void PropertySheet::Describe(Request& r) const {
    r.kind = RequestKind::Sheet;
    r.caption = GetText();
    PropertyPage* p = GetActivePage();
    r.templateId = p ? p->TemplateId() : 0;
    r.text = p ? p->Caption() : std::string();
    // The lists are cleared first, so a Request that is filled again does not collect old entries.
    r.pages.clear();
    for (PropertyPage* pg : pages_)
        r.pages.push_back(pg->TemplateId());
    r.buttons.clear();
    // Lists the sheet's own buttons only; those on the active page are not included.
    for (const auto& b : buttons_)
        if (b->IsShown() && b->IsEnabled()) r.buttons.push_back(b->Id());
}

intptr_t PropertySheet::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return Wnd::OnMessage(msg, wParam, lParam);
}

} // namespace pui
