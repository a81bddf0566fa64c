// Texts that show whole. A template sizes a label for the text it holds; a
// dialog often sets another text at run time, which Windows wrapped within
// the static's rectangle. Here a label, check box or radio button whose text
// needs more room than its place first widens up to its neighbour on the
// right (or the dialog's margin), then, being a label, takes the lines it
// needs: the controls below it move down and the dialog (or the sheet that
// holds the page) grows. A text that still cannot fit is shown elided, with
// the whole text as its tool tip.
#include "platform/ui/internal.h"
#include "platform/ui/toolwnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <vector>

namespace pui {

namespace {

constexpr const char* kFullText = "zqFullText"; // the whole text of an elided control
constexpr int kMarginDlu = 7;
constexpr int kGapDlu = 4;
constexpr int kHuge = INT_MAX / 4;
// A pixel more than the place gives is not worth moving anything for: the
// template's line height and the font's may differ by one.
constexpr int kSlack = 1;

bool IsTextKind(CtlKind k) {
    return k == CtlKind::Label || k == CtlKind::Static || k == CtlKind::Check ||
           k == CtlKind::Radio;
}

// The room a check box or radio button gives before its text.
int IndicatorWidth(QAbstractButton* b) {
    QStyleOptionButton o;
    o.initFrom(b);
    QStyle* s = b->style();
    if (qobject_cast<QRadioButton*>(b))
        return s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &o, b) +
               s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &o, b) + 2;
    return s->pixelMetric(QStyle::PM_IndicatorWidth, &o, b) +
           s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, b) + 2;
}

// A button's text as drawn: "&&" is one "&", a single "&" marks the mnemonic.
QString ButtonShownText(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        else if (s[i] == '&')
            continue;
        out += s[i];
    }
    return out;
}

int LabelFlags(const QLabel* l) {
    return Qt::TextWordWrap | int(l->alignment());
}

// The room a label's text has: its rectangle less its frame.
int LabelInset(const QLabel* l) {
    return 2 * l->frameWidth() + l->contentsMargins().left() + l->contentsMargins().right();
}

bool IsElided(const QWidget* w) {
    return w->property(kFullText).isValid();
}

// The text of the control in full, as it is shown (labels without their
// mnemonic marks, buttons with theirs).
QString WholeText(const QWidget* w) {
    QVariant v = w->property(kFullText);
    if (v.isValid()) return v.toString();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

void ShowWhole(QWidget* w, const QString& text) {
    if (!IsElided(w)) return;
    w->setProperty(kFullText, QVariant());
    w->setToolTip(QString());
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
}

void ShowElided(QWidget* w, const QString& whole, const QString& shown, const QString& tip) {
    w->setProperty(kFullText, whole);
    w->setToolTip(tip);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(shown);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(shown);
}

bool Overlaps(int a0, int a1, int b0, int b1) {
    return a0 < b1 && b0 < a1;
}

// A group box or frame, which holds other controls within its rectangle.
bool IsContainer(const QWidget* o) {
    return (qobject_cast<const QGroupBox*>(o) || qobject_cast<const QFrame*>(o)) &&
           !qobject_cast<const QLabel*>(o);
}

bool Encloses(const QWidget* o, const QRect& g, const QRect& r) {
    return IsContainer(o) && g.contains(r);
}

// How far right the control may reach: the nearest sibling on its right that
// shares its rows, else the margin of its window.
int RightLimit(const QWidget* w, const QRect& r) {
    const QWidget* parent = w->parentWidget();
    int limit = parent->width() - DluToPixelsX(kMarginDlu);
    for (const QWidget* o : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (o == w || o->isHidden()) continue;
        QRect g = o->geometry();
        if (Encloses(o, g, r)) {
            limit = std::min(limit, g.right() - DluToPixelsX(kGapDlu));
            continue;
        }
        if (g.left() >= r.right() && Overlaps(g.top(), g.bottom() + 1, r.top(), r.bottom() + 1))
            limit = std::min(limit, g.left() - DluToPixelsX(kGapDlu) / 2);
    }
    return std::max(limit, r.right() + 1);
}

} // namespace

void ForgetElision(QWidget* w) {
    if (!w || !IsElided(w)) return;
    w->setProperty(kFullText, QVariant());
    w->setToolTip(QString());
}

QString ElidedWholeText(const QWidget* w) {
    QVariant v = w ? w->property(kFullText) : QVariant();
    return v.isValid() ? v.toString() : QString();
}

bool TextNeedsMoreRoom(const QWidget* w) {
    if (!w || IsElided(w)) return false;
    const QRect r = w->geometry();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty()) return false;
        const int inset = LabelInset(l);
        const QRect br = QFontMetrics(l->font()).boundingRect(
            QRect(0, 0, std::max(1, r.width() - inset), kHuge), LabelFlags(l), l->text());
        return br.height() > r.height() - inset + kSlack || br.width() > r.width() - inset + kSlack;
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        auto* mb = const_cast<QAbstractButton*>(b);
        const int need = IndicatorWidth(mb) +
                         QFontMetrics(b->font()).horizontalAdvance(ButtonShownText(b->text()));
        return need > r.width() + kSlack;
    }
    return false;
}

void Dialog::FitText(Control& c) {
    if (!IsTextKind(c.Kind())) return;
    QWidget* w = WndImpl::Of(&c)->widget;
    QWidget* parent = w ? w->parentWidget() : nullptr;
    if (!w || !parent) return;
    const QString whole = WholeText(w);
    ShowWhole(w, whole);
    if (!TextNeedsMoreRoom(w)) return;

    const QRect r = w->geometry();
    const int room = RightLimit(w, r) - r.left();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        const int ind = IndicatorWidth(b);
        const QFontMetrics fm(b->font());
        const QString shown = ButtonShownText(whole);
        const int need = ind + fm.horizontalAdvance(shown) + 1;
        const int width = std::max(r.width(), std::min(need, room));
        w->resize(width, r.height());
        if (need > width) {
            // An elided text loses its mnemonic mark with its end.
            ShowElided(w, whole, fm.elidedText(shown, Qt::ElideRight, width - ind), shown);
        }
        return;
    }
    auto* l = qobject_cast<QLabel*>(w);
    if (!l) return;
    const QFontMetrics fm(l->font());
    const int inset = LabelInset(l);
    const int oneLine =
        fm.boundingRect(QRect(0, 0, kHuge, kHuge), int(l->alignment()), whole).width();
    int width = r.width();
    if (oneLine + inset > width + kSlack)
        width = std::max(width, std::min(oneLine + inset + 1, room));
    QRect br = fm.boundingRect(QRect(0, 0, width - inset, kHuge), LabelFlags(l), whole);
    int height = br.height() + inset > r.height() + kSlack ? br.height() + inset : r.height();
    if (br.width() > width - inset + kSlack) {
        // A word longer than the whole width: one line, elided.
        height = std::max(r.height(), fm.height() + inset - kSlack);
        ShowElided(w, whole,
                   fm.elidedText(QString(whole).replace('\n', ' '), Qt::ElideRight, width - inset),
                   whole);
    }
    const int delta = height - r.height();
    w->setGeometry(r.left(), r.top(), width, height);
    if (delta <= 0) return;

    // What encloses the label grows and what lies below it moves down, but
    // for the contents of a group standing beside it (a column of its own).
    const int middle = r.top() + r.height() / 2;
    std::vector<QRect> beside;
    std::vector<QWidget*> below;
    const auto siblings = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* o : siblings) {
        if (o == w) continue;
        QRect g = o->geometry();
        if (Encloses(o, g, r))
            o->resize(g.width(), g.height() + delta);
        else if (g.top() > middle)
            below.push_back(o);
        else if (IsContainer(o) && g.bottom() > middle)
            beside.push_back(g);
    }
    for (QWidget* o : below) {
        QRect g = o->geometry();
        if (std::none_of(beside.begin(), beside.end(),
                         [&g](const QRect& b) { return b.contains(g); }))
            o->move(g.left(), g.top() + delta);
    }
    if (dynamic_cast<ZqDialog*>(parent)) {
        parent->setFixedSize(parent->width(), parent->height() + delta);
    } else {
        parent->resize(parent->width(), parent->height() + delta);
        if (auto* page = dynamic_cast<PropertyPage*>(this))
            if (PropertySheet* s = page->Sheet()) s->PageGrew(parent->height());
    }
}

void Dialog::FitTexts() {
    for (Control* c : order_)
        FitText(*c);
}

void PropertySheet::PageGrew(int height) {
    if (height <= pageH_) return;
    pageH_ = height;
    const Rect page = PageRect();
    if (QWidget* f = Impl()->pageFrame)
        f->setGeometry(page.left - 1, page.top - 1, page.Width() + 2, page.Height() + 2);
    LayoutButtons();
    if (QWidget* dlg = Impl()->widget) {
        const int width =
            std::max(page.right, Item(kIdCancel).GetRect().right) + DluToPixelsX(kMarginDlu);
        dlg->setFixedSize(width, Item(kIdCancel).GetRect().bottom + DluToPixelsY(kMarginDlu));
    }
}

std::vector<TextMisfit> FindTextMisfits(TopWnd& w) {
    std::vector<TextMisfit> out;
    auto scan = [&out](Dialog& d, int id) {
        QWidget* client = d.Impl()->widget;
        if (!client) return;
        for (Control* c : d.Controls()) {
            if (!IsTextKind(c->Kind())) continue;
            QWidget* cw = WndImpl::Of(c)->widget;
            if (!cw || !cw->isVisibleTo(client) || !TextNeedsMoreRoom(cw)) continue;
            out.push_back({id, c->Id(), FromQ(WholeText(cw))});
        }
    };
    if (Dialog* d = w.AsDialog()) scan(*d, d->TemplateId());
    if (PropertySheet* s = w.AsSheet())
        for (int i = 0; i < s->GetPageCount(); ++i)
            if (PropertyPage* p = s->GetPage(i); p && p->Exists()) scan(*p, p->TemplateId());
    return out;
}

namespace {

// Controls that stand around others: group boxes, frames and panels.
bool HoldsOthers(CtlKind k) {
    return k == CtlKind::GroupBox || k == CtlKind::Frame || k == CtlKind::Custom;
}

std::string Place(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

std::string Describe(const Control* c) {
    std::string s = "control " + std::to_string(c->Id());
    const std::string text = c->GetText();
    if (!text.empty() && IsTextKind(c->Kind())) s += " \"" + text + "\"";
    return s;
}

} // namespace

namespace {

// A pixel of overlap is rounding, not a fault.
bool Overlap(const QRect& a, const QRect& b) {
    const QRect i = a.intersected(b);
    return i.width() > 1 && i.height() > 1;
}

// An empty static that only makes room in the layout: it draws nothing and
// clicks go through it.
bool IsSpacer(const QWidget* w) {
    auto* l = qobject_cast<const QLabel*>(w);
    return l && l->text().isEmpty() && l->frameShape() == QFrame::NoFrame &&
           l->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScanOverlaps(Dialog& d, std::vector<std::string>& out) {
    QWidget* client = d.Impl()->widget;
    if (!client) return;
    const std::string where = "dialog " + std::to_string(d.TemplateId()) + ": ";
    std::vector<std::pair<Control*, QRect>> shown;
    for (Control* c : d.Controls()) {
        QWidget* cw = WndImpl::Of(c)->widget;
        if (!cw || cw->parentWidget() != client || !cw->isVisibleTo(client) || IsSpacer(cw))
            continue;
        shown.push_back({c, cw->geometry()});
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const auto& [a, ra] = shown[i];
            const auto& [b, rb] = shown[j];
            if (!Overlap(ra, rb)) continue;
            if ((HoldsOthers(a->Kind()) && ra.contains(rb)) ||
                (HoldsOthers(b->Kind()) && rb.contains(ra)))
                continue;
            out.push_back(where + Describe(a) + " and " + Describe(b) + " overlap (" + Place(ra) +
                          " and " + Place(rb) + ")");
        }
}

} // namespace

std::vector<std::string> FindOverlaps(TopWnd& w) {
    std::vector<std::string> out;
    if (Dialog* d = w.AsDialog()) ScanOverlaps(*d, out);
    if (PropertySheet* s = w.AsSheet())
        for (int i = 0; i < s->GetPageCount(); ++i)
            if (PropertyPage* p = s->GetPage(i); p && p->Exists()) ScanOverlaps(*p, out);
    return out;
}

std::vector<std::string> FindSheetFaults(TopWnd& w) {
    std::vector<std::string> out;
    PropertySheet* s = w.AsSheet();
    if (!s || !s->Impl()->widget) return out;
    const QRect inside = s->Impl()->widget->rect();
    std::vector<std::pair<int, QRect>> buttons;
    for (int id : {kIdOk, kIdCancel, kIdApply, kIdHelp, kIdWizBack, kIdWizNext, kIdWizFinish}) {
        Control& b = s->Item(id);
        QWidget* bw = WndImpl::Of(&b)->widget;
        if (!bw || !b.IsShown() || bw->parentWidget() != s->Impl()->widget) continue;
        buttons.push_back({id, bw->geometry()});
        if (!inside.contains(bw->geometry()))
            out.push_back("sheet \"" + s->GetText() + "\": button " + std::to_string(id) +
                          " is not wholly inside the sheet");
    }
    for (int i = 0; i < s->GetPageCount(); ++i) {
        PropertyPage* p = s->GetPage(i);
        if (!p || !p->Exists()) continue;
        QWidget* pw = p->Impl()->widget;
        const std::string where = "dialog " + std::to_string(p->TemplateId()) + ": ";
        auto text = [](const QRect& r) { return "(" + Place(r) + ")"; };
        for (const auto& [id, r] : buttons)
            if (Overlap(pw->geometry(), r))
                out.push_back(where + "the page " + text(pw->geometry()) +
                              " reaches over the sheet's button " + std::to_string(id) + " " +
                              text(r));
        // A control below the page's bottom is cut off, or stands where the
        // buttons are.
        const QRect room = pw->rect();
        for (Control* c : p->Controls()) {
            QWidget* cw = WndImpl::Of(c)->widget;
            if (!cw || cw->parentWidget() != pw || !cw->isVisibleTo(pw)) continue;
            if (!room.contains(cw->geometry()))
                out.push_back(where + Describe(c) + " lies outside its page");
        }
    }
    return out;
}

namespace {
std::function<void(TopWnd&)>& BuiltObserver() {
    static std::function<void(TopWnd&)> f;
    return f;
}
} // namespace

void SetDialogBuiltObserver(std::function<void(TopWnd&)> observer) {
    BuiltObserver() = std::move(observer);
}

void NotifyDialogBuilt(TopWnd& w) {
    if (BuiltObserver()) BuiltObserver()(w);
}

} // namespace pui
