// Texts that show whole. A template sizes a label for the text it holds; a
// dialog often sets another text at run time, which Windows wrapped within
// the static's rectangle. Our dialog font is wider than the one the templates
// were measured with, so a text that fitted its control there may not fit it
// here. A label, check box, radio button, push button, group box or combo box
// whose text needs more room than its place first widens up to its neighbour
// on the right (or the dialog's margin), then, being a label, takes the lines
// it needs: the controls below it move down and the dialog (or the sheet that
// holds the page) grows. A combo box widens for the widest of its entries,
// which it may show once chosen. A text that still cannot fit is shown
// elided, with the whole text as its tool tip (a combo box's drop-down list
// shows its entries whole; its box gives the chosen one as its tip).
#include "platform/ui/internal.h"
#include "platform/ui/toolwnd.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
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
#include <cstdlib>
#include <vector>

namespace pui {

namespace {

constexpr const char* kFullText = "zqFullText";  // the whole text of an elided control
constexpr const char* kClipped = "zqClipped";    // a combo box too narrow for an entry
constexpr const char* kWidest = "zqWidest";      // the width of a combo box's widest entry
constexpr const char* kTipWatch = "zqTipWatch";  // its tip follows the chosen entry
constexpr const char* kPlacedWidth = "zqPlaced"; // its width as the template placed it
constexpr int kMarginDlu = 7;
constexpr int kGapDlu = 4;
constexpr int kHuge = INT_MAX / 4;
// Of a text's width in our dialog font, up to a quarter is what it takes
// more than in the font the templates were measured with (a room for text
// a third wider holds what that font set in it).
constexpr int kFontSurplus = 4;
// A pixel more than the place gives is not worth moving anything for: the
// template's line height and the font's may differ by one.
constexpr int kSlack = 1;

// Labels, check boxes and radio buttons: their text is what names them.
bool IsNamedByText(CtlKind k) {
    return k == CtlKind::Label || k == CtlKind::Static || k == CtlKind::Check ||
           k == CtlKind::Radio;
}

bool IsTextKind(CtlKind k) {
    return IsNamedByText(k) || k == CtlKind::Button || k == CtlKind::GroupBox ||
           k == CtlKind::Combo;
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

bool IsClipped(const QWidget* w) {
    return w->property(kClipped).isValid();
}

// The widest of a combo box's entries, and which one it is when asked.
int WidestEntry(const QComboBox* cb, QString* which = nullptr) {
    const QFontMetrics fm(cb->font());
    int widest = 0;
    for (int i = 0; i < cb->count(); ++i) {
        const int w = fm.horizontalAdvance(cb->itemText(i));
        if (w <= widest) continue;
        widest = w;
        if (which) *which = cb->itemText(i);
    }
    return widest;
}

// The same, kept as entries come (the box is fitted for the widest it held).
int KeptWidestEntry(QComboBox* cb) {
    const QVariant v = cb->property(kWidest);
    if (v.isValid()) return v.toInt();
    const int widest = WidestEntry(cb);
    cb->setProperty(kWidest, widest);
    return widest;
}

// The room a combo box keeps for other than its text: its frame and arrow,
// and an editable box's edit margins.
int ComboChrome(const QComboBox* cb) {
    QStyleOptionComboBox o;
    o.initFrom(cb);
    o.editable = cb->isEditable();
    o.frame = cb->hasFrame();
    const QRect field =
        cb->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, cb);
    return cb->width() - field.width() + (cb->isEditable() ? 4 : 2);
}

// A push button's frame and the blank it keeps beside its text.
int PushButtonChrome(const QAbstractButton* b) {
    return 2 * (b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) + 3);
}

bool IsTick(const QWidget* w) {
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// A control that shows its text on one line: the text as drawn, its width,
// and the width the control keeps for other than the text (a box's
// indicator, a button's frame, a group's caption margins, a combo's frame and
// arrow). False for a control with no such text.
struct OneLine {
    QString text;
    int width = 0;
    int chrome = 0;
};

bool OneLineText(QWidget* w, OneLine& out) {
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        out.width = KeptWidestEntry(cb);
        out.chrome = ComboChrome(cb);
        return cb->count() > 0;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        out.text = ButtonShownText(b->text());
        out.chrome = IsTick(b) ? IndicatorWidth(b) : PushButtonChrome(b);
        if (!IsTick(b) && out.text.isEmpty()) return false; // a picture or a colour
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        out.text = g->title();
        out.chrome = GroupCaptionChrome(QFontMetrics(g->font()));
        if (out.text.isEmpty()) return false;
    } else {
        return false;
    }
    out.width = QFontMetrics(w->font()).horizontalAdvance(out.text);
    return true;
}

// The text of the control in full, as it is shown (labels and group boxes
// without their mnemonic marks, buttons with theirs).
QString WholeText(const QWidget* w) {
    QVariant v = w->property(kFullText);
    if (v.isValid()) return v.toString();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* cb = qobject_cast<const QComboBox*>(w)) {
        QString widest;
        WidestEntry(cb, &widest);
        return widest;
    }
    return {};
}

void SetShownText(QWidget* w, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
}

void ShowWhole(QWidget* w, const QString& text) {
    if (!IsElided(w)) return;
    w->setProperty(kFullText, QVariant());
    w->setToolTip(QString());
    SetShownText(w, text);
}

void ShowElided(QWidget* w, const QString& whole, const QString& shown, const QString& tip) {
    w->setProperty(kFullText, whole);
    w->setToolTip(tip);
    SetShownText(w, shown);
}

// A combo box that cannot widen enough for its widest entry: while the
// chosen entry shows cut, its tool tip gives it whole.
void TipChosenEntry(QComboBox* cb) {
    const int room = cb->width() - ComboChrome(cb);
    const QString text = cb->currentText();
    cb->setToolTip(QFontMetrics(cb->font()).horizontalAdvance(text) > room ? text : QString());
}

void MarkClipped(QComboBox* cb, bool clipped) {
    if (clipped && !cb->property(kTipWatch).isValid()) {
        cb->setProperty(kTipWatch, true);
        QObject::connect(cb, &QComboBox::currentTextChanged, cb, [cb] {
            if (IsClipped(cb)) TipChosenEntry(cb);
        });
    }
    if (!clipped && !IsClipped(cb)) return;
    cb->setProperty(kClipped, clipped ? QVariant(true) : QVariant());
    if (clipped)
        TipChosenEntry(cb);
    else
        cb->setToolTip(QString());
}

bool Overlaps(int a0, int a1, int b0, int b1) {
    return a0 < b1 && b0 < a1;
}

// The kinds of control that hold others within their rectangles: group
// boxes, frames and the panels drawn behind controls.
bool HoldsOthers(CtlKind k) {
    return k == CtlKind::GroupBox || k == CtlKind::Frame || k == CtlKind::Custom;
}

// A control of such a kind (or a window's own group box or frame): what it
// holds grows and moves within it.
bool IsContainer(const QWidget* o) {
    if (auto* c = dynamic_cast<const Control*>(WndImpl::FromWidget(const_cast<QWidget*>(o))))
        return HoldsOthers(c->Kind());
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

// Makes the control delta pixels wider: what encloses it widens with it, and
// so do the groups that line up with the outermost of those (its column);
// what lies on its right in its row, and what lies on the right of its
// column in the rows the column spans, moves over. Answers how much wider
// the window must grow to keep its margin.
int MakeRoomOnRight(QWidget* w, int delta) {
    QWidget* parent = w->parentWidget();
    const auto siblings = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto reach = [&siblings] {
        int right = 0;
        for (QWidget* o : siblings)
            if (!o->isHidden()) right = std::max(right, o->geometry().right() + 1);
        return right;
    };
    const int before = std::max(reach(), parent->width() - DluToPixelsX(kMarginDlu));
    const QRect r = w->geometry();
    w->resize(r.width() + delta, r.height());
    QRect column = r;
    for (QWidget* o : siblings)
        if (o != w && Encloses(o, o->geometry(), r)) column |= o->geometry();
    auto linedUp = [&](const QWidget* o, const QRect& g) {
        return column != r && IsContainer(o) && std::abs(g.right() - column.right()) <= 1;
    };
    // The rows the column spans, with the groups that line up with it.
    QRect band = column;
    for (QWidget* o : siblings)
        if (o != w && linedUp(o, o->geometry())) band |= o->geometry();
    std::vector<QWidget*> movers;
    for (QWidget* o : siblings) {
        if (o == w) continue;
        const QRect g = o->geometry();
        const bool inRow = g.left() > r.right() && column.contains(g) &&
                           Overlaps(g.top(), g.bottom() + 1, r.top(), r.bottom() + 1);
        const bool beyond = g.left() > column.right() &&
                            Overlaps(g.top(), g.bottom() + 1, band.top(), band.bottom() + 1);
        if (Encloses(o, g, r) || linedUp(o, g))
            o->resize(g.width() + delta, g.height());
        else if (inRow || beyond)
            movers.push_back(o);
    }
    // A group that moves takes all it holds along.
    for (QWidget* o : siblings) {
        const QRect g = o->geometry();
        if (o != w && std::find(movers.begin(), movers.end(), o) == movers.end() &&
            std::any_of(movers.begin(), movers.end(),
                        [&g](QWidget* m) { return Encloses(m, m->geometry(), g); }))
            movers.push_back(o);
    }
    for (QWidget* o : movers)
        o->move(o->x() + delta, o->y());
    return std::max(0, reach() - before);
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

bool ComboEntryWidens(QWidget* combo, const QString& text) {
    const QVariant v = combo->property(kWidest);
    if (!v.isValid()) return true;
    const int width = QFontMetrics(combo->font()).horizontalAdvance(text);
    if (width <= v.toInt()) return false;
    combo->setProperty(kWidest, width);
    return true;
}

void ComboEntriesRemoved(QWidget* combo) {
    combo->setProperty(kWidest, QVariant());
}

bool TextNeedsMoreRoom(const QWidget* w) {
    if (!w || IsElided(w) || IsClipped(w)) return false;
    const QRect r = w->geometry();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty()) return false;
        const int inset = LabelInset(l);
        const QRect br = QFontMetrics(l->font()).boundingRect(
            QRect(0, 0, std::max(1, r.width() - inset), kHuge), LabelFlags(l), l->text());
        return br.height() > r.height() - inset + kSlack || br.width() > r.width() - inset + kSlack;
    }
    OneLine t;
    if (auto* cb = qobject_cast<const QComboBox*>(w)) {
        // Measured afresh: an entry may have come past the program's calls.
        if (cb->count() == 0) return false;
        return WidestEntry(cb) + ComboChrome(cb) > r.width() + kSlack;
    }
    if (!OneLineText(const_cast<QWidget*>(w), t)) return false;
    return t.width + t.chrome > r.width() + kSlack;
}

void Dialog::FitText(Control& c) {
    if (!IsTextKind(c.Kind())) return;
    QWidget* w = WndImpl::Of(&c)->widget;
    QWidget* parent = w ? w->parentWidget() : nullptr;
    if (!w || !parent) return;
    const QRect r = w->geometry();
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // The entries it has held, not only those it holds: a box does not
        // narrow again as its list is refilled.
        OneLine t;
        if (!OneLineText(cb, t)) return;
        // The drop-down list is as wide as its widest entry needs.
        QAbstractItemView* list = cb->view();
        const QStyle* ls = list->style();
        list->setMinimumWidth(t.width + 2 * list->frameWidth() +
                              2 * (ls->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) +
                              ls->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
        if (t.width + t.chrome <= r.width() + kSlack) {
            MarkClipped(cb, false);
            return;
        }
        const int need = t.chrome + t.width + 1;
        const int width = std::max(r.width(), std::min(need, RightLimit(w, r) - r.left()));
        w->resize(width, r.height());
        // What the wider font takes, the box takes from the dialog: what lies
        // on its right moves over and the dialog widens. Its room for text
        // grows by as much as the font's surplus, once: an entry wider still
        // would have shown cut with the templates' font as well.
        if (!cb->property(kPlacedWidth).isValid()) cb->setProperty(kPlacedWidth, r.width());
        const int placed = cb->property(kPlacedWidth).toInt();
        const int most = placed + std::max(0, placed - t.chrome) / (kFontSurplus - 1);
        const int wanted = std::min(need, most);
        if (wanted > width + kSlack) GrowWindow(MakeRoomOnRight(w, wanted - width), 0);
        MarkClipped(cb, need > std::max(width, wanted) + kSlack);
        return;
    }
    const QString whole = WholeText(w);
    ShowWhole(w, whole);
    if (!TextNeedsMoreRoom(w)) return;

    const int room = RightLimit(w, r) - r.left();
    if (OneLine t; OneLineText(w, t)) {
        const int need = t.chrome + t.width + 1;
        const int width = std::max(r.width(), std::min(need, room));
        w->resize(width, r.height());
        if (need > width) {
            // An elided text loses its mnemonic mark with its end.
            ShowElided(w, whole,
                       QFontMetrics(w->font()).elidedText(t.text, Qt::ElideRight, width - t.chrome),
                       t.text);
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
    GrowWindow(0, delta);
}

void Dialog::GrowWindow(int dw, int dh) {
    QWidget* client = Impl()->widget;
    if (!client) return;
    if (dynamic_cast<ZqDialog*>(client)) {
        client->setFixedSize(client->width() + dw, client->height() + dh);
    } else {
        client->resize(client->width() + dw, client->height() + dh);
        if (auto* page = dynamic_cast<PropertyPage*>(this))
            if (PropertySheet* s = page->Sheet()) s->PageGrew(client->width(), client->height());
    }
}

void Dialog::FitTexts() {
    for (Control* c : order_)
        FitText(*c);
}

void PropertySheet::PageGrew(int width, int height) {
    if (width <= pageW_ && height <= pageH_) return;
    const Rect before = PageRect();
    pageW_ = std::max(pageW_, width);
    pageH_ = std::max(pageH_, height);
    const Rect page = PageRect();
    if (QWidget* f = Impl()->pageFrame)
        f->setGeometry(page.left - 1, page.top - 1, page.Width() + 2, page.Height() + 2);
    if (QTabBar* tabs = Impl()->tabs) tabs->resize(pageW_, tabs->height());
    // The buttons keep the places the program gave them along the page's
    // bottom right (a wizard's Finish beside Next, say): they move with it.
    const int dx = page.right - before.right, dy = page.bottom - before.bottom;
    for (const auto& b : buttons_) {
        const Rect r = b->GetRect();
        b->Move(Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    }
    if (QWidget* dlg = Impl()->widget) {
        const int width =
            std::max(page.right, Item(kIdCancel).GetRect().right) + DluToPixelsX(kMarginDlu);
        dlg->setFixedSize(width, Item(kIdCancel).GetRect().bottom + DluToPixelsY(kMarginDlu));
    }
}

std::string ToolTipText(const Control& c) {
    const QWidget* w = WndImpl::Of(&c)->widget;
    return w ? FromQ(w->toolTip()) : std::string();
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
std::string Place(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

std::string Describe(const Control* c) {
    std::string s = "control " + std::to_string(c->Id());
    const std::string text = c->GetText();
    if (!text.empty() && IsNamedByText(c->Kind())) s += " \"" + text + "\"";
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
