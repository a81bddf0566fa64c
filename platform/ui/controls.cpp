// The controls of dialogs: one Qt widget per control, built from its template
// entry, with the notices a user's action sends routed to the dialog.
#include "platform/ui/internal.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <map>

namespace pui {

namespace {

// Built on first use, so a registration that runs while other static objects are still being set
// up finds the map ready. RegisterControlClass fills it and ControlFactory::Make looks up the
// template's className in it.
std::map<std::string, CustomFactory>& Classes() {
    static std::map<std::string, CustomFactory> m;
    return m;
}

// List entries keep their caller's number under this role, while combos keep theirs under Qt's
// default Qt::UserRole, where insertItem puts it. Code that reads an entry through Qt directly
// must use the role of its kind.
constexpr int kDataRole = Qt::UserRole + 1;
// The number a tree item carries in column 0. The tree's notices send it as their value, and 0
// stands for no item.
constexpr int kHandleRole = Qt::UserRole + 2;

// Case-insensitive order of sorted lists and combos.
bool LessNoCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Paints list entries with tab stops in dialog units.
class TabDelegate : public QStyledItemDelegate {
public:
    // The list is the delegate's parent and frees it with itself. The stops are kept in dialog
    // units and turned into pixels at each paint.
    TabDelegate(QObject* p, std::vector<int> tabs)
        : QStyledItemDelegate(p), tabs_(std::move(tabs)) {}
    // Paints in two passes: the style draws the entry without its text (background, selection,
    // focus), then the text goes on top with the tab stops, which the style's own text drawing
    // would not apply.
    void paint(QPainter* p, const QStyleOptionViewItem& opt,
               const QModelIndex& idx) const override {
        QStyleOptionViewItem o = opt;
        initStyleOption(&o, idx);
        QString text = o.text;
        // The text must leave the option before the style draws, or it would appear twice, once
        // without the stops.
        o.text.clear();
        QStyle* st = o.widget ? o.widget->style() : QApplication::style();
        st->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QTextOption to;
        QList<qreal> stops;
        for (int t : tabs_)
            stops << qreal(DluToPixelsX(t));
        to.setTabArray(stops);
        to.setWrapMode(QTextOption::NoWrap);
        p->save();
        // The style no longer picks the text's colour, so the selected state has to be followed
        // here.
        p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                   : QPalette::Text));
        p->drawText(QRectF(o.rect.adjusted(2, 0, -2, 0)), text, to);
        p->restore();
    }

private:
    std::vector<int> tabs_;
};

// The blank a group box's caption keeps on either side of its text.
int CaptionPad(const QFontMetrics& fm) {
    // Used both to paint the caption and, through GroupCaptionChrome, to measure it, so the two
    // agree. A blank 4 pixels wide gives 4 / 2 + 1 = 3.
    return fm.horizontalAdvance(QLatin1Char(' ')) / 2 + 1;
}

// A group box drawn as dialog templates lay their controls out: the frame's
// top runs through the middle of the caption's line, the caption sits on it
// near the left. The toolkit's styles put the frame below the caption, a
// half line lower, so the first row of controls laid out in it crossed the
// frame's top.
class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    // Draws the frame first and the caption over it. With a font 16 pixels high the frame's top
    // lies at y = 8 and the caption covers y = 0 to 15, so the line meets the middle of the text.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int top = fm.height() / 2;
        const QRect box = rect().adjusted(0, top, -1, -1);
        p.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width. In a box
        // 100 wide the dark frame covers x = 0 to 98 and the light one, shifted by one, x = 1 to
        // 99; together they look etched and stay inside the widget.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(box.adjusted(1, 1, 0, 0));
        const QString t = title();
        if (t.isEmpty()) return;
        const int pad = CaptionPad(fm);
        const int left = fm.averageCharWidth();
        // The caption is cut at the box's right edge. The inner max keeps the room from going
        // negative when the box is narrower than the left indent.
        const int room = std::min(fm.horizontalAdvance(t) + 2 * pad, std::max(0, width() - left));
        const QRect caption(left, 0, room, fm.height());
        // Wipes the piece of frame behind the caption, so it has to come after both rectangles and
        // before the text.
        p.fillRect(caption, palette().brush(backgroundRole()));
        style()->drawItemText(&p, caption.adjusted(pad, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                              palette(), isEnabled(), t, QPalette::WindowText);
    }
};

// The window of a custom control: hands painting, mouse and keys to it.
class CustomWidget : public QWidget {
public:
    // Takes the focus by a click but not by Tab. The widget keeps a bare pointer to its control
    // and passes events straight to it.
    CustomWidget(CustomCtl* c, QWidget* parent) : QWidget(parent), ctl(c) {
        setFocusPolicy(Qt::ClickFocus);
    }
    CustomCtl* ctl;
    QScrollBar* vbar = nullptr;

    // Makes the scroll bar at the first request and leaves it hidden; a null vbar means that the
    // control has not asked for one. The widget is its parent and frees it.
    QScrollBar* Bar() {
        if (!vbar) {
            vbar = new QScrollBar(Qt::Vertical, this);
            vbar->setFocusPolicy(Qt::NoFocus);
            vbar->hide();
            // Qt sends actionTriggered after it has moved the slider position but before it
            // changes the value, which is the moment when the control can still accept, alter or
            // refuse the move.
            QObject::connect(vbar, &QAbstractSlider::actionTriggered, this, [this](int action) {
                int code = -1;
                switch (action) {
                case QAbstractSlider::SliderSingleStepAdd:
                    code = kSbLineDown;
                    break;
                case QAbstractSlider::SliderSingleStepSub:
                    code = kSbLineUp;
                    break;
                case QAbstractSlider::SliderPageStepAdd:
                    code = kSbPageDown;
                    break;
                case QAbstractSlider::SliderPageStepSub:
                    code = kSbPageUp;
                    break;
                case QAbstractSlider::SliderToMinimum:
                    code = kSbTop;
                    break;
                case QAbstractSlider::SliderToMaximum:
                    code = kSbBottom;
                    break;
                case QAbstractSlider::SliderMove:
                    code = kSbThumbTrack;
                    break;
                default:
                    break;
                }
                // Actions without a code of their own are not passed on.
                if (code < 0) return;
                int asked = vbar->sliderPosition();
                // The low 16 bits of the first parameter hold the code and the high 16 bits the
                // position asked for: line down to 300 travels as kSbLineDown | 300 << 16. The
                // message can therefore carry positions from 0 to 65535.
                ctl->SendMessage(kMsgVScroll, uintptr_t(code) | (uintptr_t(asked & 0xFFFF) << 16),
                                 0);
                // The stored pos is what the control last set, for instance by SetVScroll while it
                // handled the message. A control that ignores the message thus sees the thumb go
                // back to where it was.
                vbar->setSliderPosition(WndImpl::Of(ctl)->pos); // the control decides
            });
        }
        return vbar;
    }

protected:
    void paintEvent(QPaintEvent*) override;
    // No layout manages the bar: it lies over the right edge of the control's own area, so each
    // change of size has to move it along.
    void resizeEvent(QResizeEvent* e) override {
        if (vbar) {
            int w = vbar->sizeHint().width();
            vbar->setGeometry(width() - w, 0, w, height());
        }
        QWidget::resizeEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        update(); // the current cell's frame shows the focus
        QWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        update();
        QWidget::focusOutEvent(e);
    }
    // Only the left button reaches the control. The base handler, which would hand the event on to
    // the parent, is not called, so presses of the other buttons end here too.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) ctl->OnMouseDown(e->pos().x(), e->pos().y());
    }
    // Unless mouse tracking is turned on for the widget, Qt sends moves only while a button is
    // down. The last argument tells whether it is the left one.
    void mouseMoveEvent(QMouseEvent* e) override {
        ctl->OnMouseMove(e->pos().x(), e->pos().y(), e->buttons() & Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) ctl->OnMouseUp(e->pos().x(), e->pos().y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        ctl->OnDoubleClick(e->pos().x(), e->pos().y());
    }
    // A key without a code of ours arrives as 0. When the control returns false the base handler
    // lets the key travel on to the parent, which is how a dialog gets the keys its control does
    // not use.
    void keyPressEvent(QKeyEvent* e) override {
        if (!ctl->OnKeyDown(KeyFromQt(e->key()))) QWidget::keyPressEvent(e);
    }
    // Qt sends this also when a parent is enabled or disabled, so the control hears about the
    // state that is in force, not just about its own setting.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::EnabledChange) ctl->OnEnable(isEnabled());
        QWidget::changeEvent(e);
    }
};

// Turns the toolkit-free drawing calls of a control into QPainter calls. It holds the painter by
// reference and lives for one paint event. Each drawing call sets the pen it needs, so calls do
// not depend on their order; only the font lasts from one call to the next.
class QtPainter : public Painter {
public:
    explicit QtPainter(QPainter& p) : p_(p) {}
    void FillRect(const Rect& r, Colour c) override {
        p_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(c));
    }
    // drawRect covers one pixel more than the width it is given, hence the minus one: a rectangle
    // 10 wide is drawn with 9 and covers exactly its 10 pixels. Empty rectangles draw nothing.
    void FrameRect(const Rect& r, Colour c) override {
        if (r.Width() <= 0 || r.Height() <= 0) return;
        p_.setPen(ToQColor(c));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
    void Line(int x1, int y1, int x2, int y2, Colour c) override {
        // The end point is not drawn: step back one pixel along the line.
        int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
        // With equal ends there is no direction to step back in, and Qt would still paint one dot.
        // For a real line from (0, 0) to (10, 0) dx is 1 and the last pixel painted is x = 9.
        if (x1 == x2 && y1 == y2) return;
        p_.setPen(ToQColor(c));
        p_.drawLine(x1, y1, x2 - dx, y2 - dy);
    }
    // The align argument is 1 for centred, 2 for right and anything else for left. Text starts at
    // the rectangle's top, and wraps at words only when asked.
    void Text(const Rect& r, std::string_view text, Colour c, bool wrap, int align) override {
        p_.setPen(ToQColor(c));
        p_.setFont(font_);
        int flags = (align == 1   ? Qt::AlignHCenter
                     : align == 2 ? Qt::AlignRight
                                  : Qt::AlignLeft) |
                    Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
        p_.drawText(QRect(r.left, r.top, r.Width(), r.Height()), flags, ToQ(text));
    }
    void DrawImage(int x, int y, const Image& image) override {
        p_.drawImage(x, y, ToQImage(image));
    }
    // Replaces the whole font, so nothing of the former one is kept. Qt refuses a pixel size that
    // is not positive, and such heights become 11.
    void SetFont(std::string_view face, int pixelHeight) override {
        font_ = QFont(ToQ(face));
        font_.setPixelSize(pixelHeight > 0 ? pixelHeight : 11);
    }

private:
    QPainter& p_;
    QFont font_ = DialogFont();
};

// Stands here and not in the class because it needs the complete QtPainter.
void CustomWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QtPainter qp(p);
    ctl->OnPaint(qp);
}

// The up-down control: two arrow buttons stepping a position, shown in its
// buddy edit when it has one.
class UpDownWidget : public QWidget {
public:
    // Only lays out the two arrows; Make connects their clicks to StepUpDown. They take no focus,
    // so clicking them leaves it where it was, for instance in the buddy edit.
    explicit UpDownWidget(QWidget* parent) : QWidget(parent) {
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            b->setFocusPolicy(Qt::NoFocus);
            lay->addWidget(b);
        }
    }
    QToolButton* up;
    QToolButton* down;
};

// Shows the colour as an icon cut to the button's present size, at least 8 by 6: a button of 40 by
// 20 gets a swatch of 30 by 12. The button must therefore have its geometry before this is called.
void FillColourButton(QPushButton* b, Colour c) {
    QPixmap pm(std::max(8, b->width() - 10), std::max(6, b->height() - 8));
    pm.fill(ToQColor(c));
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
}

// The up arrow moves toward high, whichever end is larger. With low 0 and high 10 it takes 5 to 6;
// with low 10 and high 0 it takes 5 to 4. The start comes from GetPos, so a number typed in the
// buddy counts, and the result is clamped to the range. The notice carries the arrow's direction,
// 1 or -1, and is sent even at an end where the position stays put.
void StepUpDown(Control* c, int delta) {
    WndImpl* d = WndImpl::Of(c);
    int lo = std::min(d->low, d->high), hi = std::max(d->low, d->high);
    int step = d->low <= d->high ? delta : -delta;
    int pos = std::clamp(c->GetPos() + step, lo, hi);
    c->SetPos(pos);
    DispatchFrom(c, Notify::DeltaPos, -1, -1, delta);
}

// Trees tell their dialog when the user starts to drag the selection; the
// dialog's code builds the data and runs the drag itself.
class TreeWidget : public QTreeWidget {
public:
    TreeWidget(QWidget* parent, Control* ctl) : QTreeWidget(parent), ctl_(ctl) {}

protected:
    // The base version is not called, so Qt starts no drag of its own beside the dialog's. The
    // notice carries the current item's handle, or 0 without one.
    void startDrag(Qt::DropActions) override {
        QTreeWidgetItem* it = currentItem();
        DispatchFrom(ctl_, Notify::BeginDrag, -1, -1,
                     it ? it->data(0, kHandleRole).toLongLong() : 0);
    }

private:
    Control* ctl_;
};

} // namespace

// The width a caption needs beyond its text: the pad on both sides, plus the left indent of the
// painting and the same again on the right. With a pad of 3 and an average character of 6 pixels
// it is 6 + 12 = 18.
int GroupCaptionChrome(const QFontMetrics& fm) {
    return 2 * CaptionPad(fm) + 2 * fm.averageCharWidth();
}

// The gate through which the notices of these controls reach their dialog. It drops them for a
// control without an owner and while a Quiet is alive. A row or column of -1 means that the notice
// has none.
void DispatchFrom(Control* c, Notify code, int row, int col, intptr_t value) {
    if (!c || !c->Owner()) return;
    if (WndImpl::Of(c)->programmatic) return;
    Event e;
    e.code = code;
    e.id = c->Id();
    e.row = row;
    e.col = col;
    e.value = value;
    c->Owner()->Dispatch(e);
}

void RegisterControlClass(const std::string& name, CustomFactory factory) {
    // Registering a name again replaces its factory for controls made from then on; those already
    // made stay as they are.
    Classes()[name] = std::move(factory);
}
bool IsControlClassRegistered(const std::string& name) {
    return Classes().count(name) != 0;
}

// Faces, windows and their texts follow the application's palette, while the edge colours and the
// grey of disabled text are fixed. Highlight is the white of a raised edge here, not the palette's
// selection colour.
Colour GetSysColour(SysColour which) {
    QPalette p = QApplication::palette();
    switch (which) {
    case SysColour::ButtonFace:
        return FromQColor(p.color(QPalette::Button));
    case SysColour::ButtonText:
        return FromQColor(p.color(QPalette::ButtonText));
    case SysColour::Highlight:
        return Rgb(255, 255, 255);
    case SysColour::Shadow:
        return Rgb(128, 128, 128);
    case SysColour::DarkShadow:
        return Rgb(64, 64, 64);
    case SysColour::Light:
        return Rgb(223, 223, 223);
    case SysColour::Window:
        return FromQColor(p.color(QPalette::Base));
    case SysColour::WindowFrame:
        return Rgb(0, 0, 0);
    case SysColour::WindowText:
        return FromQColor(p.color(QPalette::Text));
    case SysColour::GrayText:
        return Rgb(128, 128, 128);
    }
    return 0;
}

// ---- construction ----

Control::Control() = default;
CustomCtl::CustomCtl() = default;

// A control with no widget and no owner. The operations below look for a widget of a fitting
// class, find none and do nothing or return their empty value, so callers need no null check of
// their own.
std::unique_ptr<Control> ControlFactory::MakeNull() {
    return std::unique_ptr<Control>(new Control);
}

// Makes a button that no template describes. Its click runs onClick directly rather than sending a
// notice, and owner_ is left unset. The connection hangs on the control's host object, so it ends
// when that goes.
std::unique_ptr<Control> ControlFactory::MakeButton(TopWnd& owner, int id, const std::string& text,
                                                    QWidget* parent,
                                                    std::function<void()> onClick) {
    std::unique_ptr<Control> c(new Control);
    c->kind_ = CtlKind::Button;
    WndImpl* d = WndImpl::Of(c.get());
    d->id = id;
    d->parent = &owner;
    auto* b = new QPushButton(ToQ(text), parent);
    b->setFont(DialogFont());
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(b, &QPushButton::clicked, &d->host, std::move(onClick));
    d->Attach(b);
    return c;
}

// Works in a fixed order: pick the class for the kind, fill in identity and styles, build and
// connect the widget, attach it, then set font, place and state. The handlers capture the bare
// pointer self, which stays valid as the unique_ptr is handed on, because the object itself does
// not move.
std::unique_ptr<Control> ControlFactory::Make(Dialog& owner, const TemplateControl& t,
                                              QWidget* parent, const Rect& place) {
    std::unique_ptr<Control> c;
    switch (t.kind) {
    case CtlKind::Tree:
        c.reset(new TreeCtl);
        break;
    case CtlKind::Rich:
        c.reset(new RichCtl);
        break;
    case CtlKind::Grid:
        c.reset(new GridCtl);
        break;
    case CtlKind::Custom: {
        auto it = Classes().find(t.className);
        // A factory may also return null; the next line treats that like an unknown class.
        if (it != Classes().end()) c = it->second();
        if (!c) c.reset(new CustomCtl); // an unregistered class: an empty window
        break;
    }
    default:
        c.reset(new Control);
        break;
    }
    c->kind_ = t.kind;
    c->styles_ = t.styles;
    c->owner_ = &owner;
    WndImpl* d = WndImpl::Of(c.get());
    d->id = t.id;
    d->parent = &owner;
    Control* self = c.get();
    QString text = ToQ(t.text);
    QWidget* w = nullptr;
    const uint32_t st = t.styles;
    // Centred wins when a template sets both centred and right.
    Qt::Alignment halign = (st & kStyleCenter)  ? Qt::AlignHCenter
                           : (st & kStyleRight) ? Qt::AlignRight
                                                : Qt::AlignLeft;

    switch (t.kind) {
    case CtlKind::Label:
    case CtlKind::Static: {
        auto* l = new QLabel(StripMnemonic(text), parent);
        l->setWordWrap(true);
        l->setAlignment(halign | Qt::AlignTop);
        // Without this Qt guesses the format, and a text that looks like markup would be rendered
        // as such.
        l->setTextFormat(Qt::PlainText);
        if (st & kStyleBorder) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // An empty static that no code reaches only makes room in the
        // layout: clicks go through it to what it stands over.
        if (t.id == -1 && t.text.empty()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = l;
        break;
    }
    case CtlKind::Icon: {
        auto* l = new QLabel(parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = l;
        break;
    }
    case CtlKind::Frame: {
        auto* f = new QFrame(parent);
        f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w = f;
        break;
    }
    case CtlKind::Edit: {
        if (st & kStyleMultiLine) {
            auto* e = new QPlainTextEdit(text, parent);
            e->setReadOnly(st & kStyleReadOnly);
            // Tab moves on to the next control instead of entering a tab character.
            e->setTabChangesFocus(true);
            e->setLineWrapMode((st & kStyleHScroll) ? QPlainTextEdit::NoWrap
                                                    : QPlainTextEdit::WidgetWidth);
            // QPlainTextEdit has no length limit of its own, so the text is cut after the change:
            // with a limit of 5, pasting abcdefg leaves abcde and the cursor at the end. The limit
            // is read at each change, so a later SetLimit takes effect; 0 means no limit.
            QObject::connect(e, &QPlainTextEdit::textChanged, &d->host, [self, e] {
                WndImpl* dd = WndImpl::Of(self);
                if (dd->low > 0 && e->toPlainText().size() > dd->low) {
                    QString cut = e->toPlainText().left(dd->low);
                    // Putting the cut text back is itself a change. Blocking the edit's signals
                    // keeps this handler from running inside itself, and the dialog gets one
                    // notice.
                    QSignalBlocker b(e);
                    e->setPlainText(cut);
                    e->moveCursor(QTextCursor::End);
                }
                DispatchFrom(self, Notify::Changed);
            });
            d->low = t.limit; // the limit of a multi-line edit
            w = e;
        } else {
            auto* e = new QLineEdit(text, parent);
            e->setReadOnly(st & kStyleReadOnly);
            e->setAlignment(halign);
            if (st & kStylePassword) e->setEchoMode(QLineEdit::Password);
            // Lets the user enter digits only, so no sign either; an empty text is accepted. Qt
            // does not apply a validator to setText, so text set by the program goes in unchecked.
            if (st & kStyleNumber)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
            if (t.limit > 0) e->setMaxLength(t.limit);
            QObject::connect(e, &QLineEdit::textChanged, &d->host,
                             [self] { DispatchFrom(self, Notify::Changed); });
            w = e;
        }
        break;
    }
    case CtlKind::Check: {
        auto* b = new QCheckBox(text, parent);
        b->setTristate(st & kStyleThreeState);
        // Qt sends clicked for a user's click but not when code changes the state, so SetCheck
        // sends no notice even without a Quiet.
        QObject::connect(b, &QCheckBox::clicked, &d->host,
                         [self] { DispatchFrom(self, Notify::Clicked); });
        w = b;
        break;
    }
    case CtlKind::Radio: {
        auto* b = new QRadioButton(text, parent);
        // Qt would make all radio buttons with the same parent exclude one another. The groups
        // here are those of radioGroup, so the handler below does that work.
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, &d->host, [self, b] {
            // Without Qt's exclusion a click on a checked button would uncheck it; this keeps it
            // on. The others of the group are cleared before the notice, so the dialog's handler
            // finds exactly the clicked one set.
            b->setChecked(true);
            Dialog* o = self->Owner();
            int group = WndImpl::Of(self)->radioGroup;
            for (Control* other : o->Controls())
                if (other != self && other->Kind() == CtlKind::Radio &&
                    WndImpl::Of(other)->radioGroup == group)
                    other->SetCheck(0);
            DispatchFrom(self, Notify::Clicked);
        });
        w = b;
        break;
    }
    case CtlKind::Button:
    case CtlKind::IconButton: {
        auto* b = new QPushButton(t.kind == CtlKind::Button ? text : QString(), parent);
        // Otherwise Qt would make a button the default as soon as it got the focus, and Enter
        // would press it instead of the button the template names.
        b->setAutoDefault(false);
        if (st & kStyleDefault) b->setDefault(true);
        QObject::connect(b, &QPushButton::clicked, &d->host,
                         [self] { DispatchFrom(self, Notify::Clicked); });
        w = b;
        break;
    }
    case CtlKind::GroupBox: {
        auto* g = new GroupFrame(StripMnemonic(text), parent);
        // The box covers the area it frames, so clicks have to pass through to what lies there.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        g->setFocusPolicy(Qt::NoFocus);
        w = g;
        break;
    }
    case CtlKind::Combo: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(st & kStyleEditable);
        cb->setMaxVisibleItems(12);
        // Qt sends activated when the user picks an entry, even the one already current, and not
        // when code changes the index.
        QObject::connect(cb, qOverload<int>(&QComboBox::activated), &d->host,
                         [self] { DispatchFrom(self, Notify::SelChange); });
        if (cb->isEditable())
            QObject::connect(cb, &QComboBox::editTextChanged, &d->host,
                             [self] { DispatchFrom(self, Notify::Changed); });
        w = cb;
        break;
    }
    case CtlKind::List: {
        auto* l = new QListWidget(parent);
        l->setSelectionMode((st & kStyleMulti) ? QAbstractItemView::MultiSelection
                                               : QAbstractItemView::SingleSelection);
        l->setUniformItemSizes(true);
        if (!t.tabs.empty()) l->setItemDelegate(new TabDelegate(l, t.tabs));
        // This signal comes for the program's changes as well as the user's. The operations that
        // change entries or selection therefore hold a Quiet, and DispatchFrom drops the notice.
        QObject::connect(l, &QListWidget::itemSelectionChanged, &d->host,
                         [self] { DispatchFrom(self, Notify::SelChange); });
        QObject::connect(
            l, &QListWidget::itemDoubleClicked, &d->host,
            [self, l](QListWidgetItem* it) { DispatchFrom(self, Notify::DblClick, l->row(it)); });
        w = l;
        break;
    }
    case CtlKind::Tree: {
        auto* tr = new TreeWidget(parent, self);
        tr->setHeaderHidden(true);
        tr->setColumnCount(1);
        tr->setRootIsDecorated(st & kStyleLines);
        tr->setDragDropMode(QAbstractItemView::DragOnly);
        tr->setContextMenuPolicy(Qt::CustomContextMenu);
        // With several items selectable the notice follows the selection, and its value is the
        // current item alone, not the whole selection. With a single selection it follows the
        // current item, which is null when the tree runs empty; the value is then 0.
        if (st & kStyleMulti) {
            tr->setSelectionMode(QAbstractItemView::ExtendedSelection);
            QObject::connect(tr, &QTreeWidget::itemSelectionChanged, &d->host, [self, tr] {
                QTreeWidgetItem* it = tr->currentItem();
                DispatchFrom(self, Notify::SelChange, -1, -1,
                             it ? it->data(0, kHandleRole).toLongLong() : 0);
            });
        } else {
            QObject::connect(tr, &QTreeWidget::currentItemChanged, &d->host,
                             [self](QTreeWidgetItem* it) {
                                 DispatchFrom(self, Notify::SelChange, -1, -1,
                                              it ? it->data(0, kHandleRole).toLongLong() : 0);
                             });
        }
        // Qt gives the point in coordinates of the tree's inside, the ones itemAt expects. A right
        // click on the empty part sends 0 as its value.
        QObject::connect(tr, &QWidget::customContextMenuRequested, &d->host,
                         [self, tr](const QPoint& at) {
                             QTreeWidgetItem* it = tr->itemAt(at);
                             DispatchFrom(self, Notify::RClick, -1, -1,
                                          it ? it->data(0, kHandleRole).toLongLong() : 0);
                         });
        QObject::connect(tr, &QTreeWidget::itemExpanded, &d->host, [self](QTreeWidgetItem* it) {
            DispatchFrom(self, Notify::Expanded, -1, -1, it->data(0, kHandleRole).toLongLong());
        });
        QObject::connect(
            tr, &QTreeWidget::itemDoubleClicked, &d->host, [self](QTreeWidgetItem* it) {
                DispatchFrom(self, Notify::DblClick, -1, -1, it->data(0, kHandleRole).toLongLong());
            });
        w = tr;
        break;
    }
    case CtlKind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setTextVisible(false);
        p->setRange(0, 100);
        p->setValue(0);
        w = p;
        break;
    }
    case CtlKind::UpDown: {
        auto* u = new UpDownWidget(parent);
        QObject::connect(u->up, &QToolButton::clicked, &d->host, [self] { StepUpDown(self, 1); });
        QObject::connect(u->down, &QToolButton::clicked, &d->host,
                         [self] { StepUpDown(self, -1); });
        // The edit created just before it is its buddy.
        const auto& all = owner.Controls();
        // The control being made is not yet in the owner's list, so the last entry is the one made
        // just before. The order in the template therefore matters: an edit placed anywhere else
        // is not linked.
        if (!all.empty() && all.back()->Kind() == CtlKind::Edit) d->buddy = all.back();
        w = u;
        break;
    }
    case CtlKind::ColourWell: {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        // The picker starts from the present colour and writes its choice into col. The colour is
        // stored before the notice goes out, so a handler that calls GetColour gets the new one.
        QObject::connect(b, &QPushButton::clicked, &d->host, [self] {
            Colour col = self->GetColour();
            if (ColourDialog(self->Owner(), col)) {
                self->SetColour(col);
                DispatchFrom(self, Notify::SelChange);
            }
        });
        w = b;
        break;
    }
    case CtlKind::Rich: {
        auto* e = new QTextEdit(parent);
        // Pasted text loses its formatting.
        e->setAcceptRichText(false);
        e->setTabChangesFocus(true);
        // QTextEdit has no single-line form, so one is imitated by turning off wrapping and both
        // scroll bars.
        if (!(st & kStyleMultiLine)) {
            e->setLineWrapMode(QTextEdit::NoWrap);
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        e->setReadOnly(st & kStyleReadOnly);
        // Set before the connection below is made, so the first text sends no notice.
        e->setPlainText(text);
        QObject::connect(e, &QTextEdit::textChanged, &d->host,
                         [self] { DispatchFrom(self, Notify::Changed); });
        w = e;
        break;
    }
    case CtlKind::Grid:
        GridInit(static_cast<GridCtl&>(*c), parent, place);
        w = d->widget;
        break;
    case CtlKind::Custom: {
        auto* cw = new CustomWidget(static_cast<CustomCtl*>(self), parent);
        // Style and text are stored before OnCreate runs at the end, so that it can already use
        // them.
        d->classStyle = t.classStyle;
        d->customText = text;
        w = cw;
        break;
    }
    }
    // GridInit has set the grid's widget itself.
    if (t.kind != CtlKind::Grid) d->Attach(w);
    w->setFont(DialogFont());
    w->setGeometry(place.left, place.top, place.Width(), place.Height());
    // For a custom control this calls OnEnable(false) at once, through changeEvent, and so before
    // its OnCreate.
    if (st & kStyleDisabled) w->setEnabled(false);
    if (st & kStyleHidden) w->hide();
    // Has to wait for setGeometry, because the swatch is sized from the button.
    if (t.kind == CtlKind::ColourWell) FillColourButton(static_cast<QPushButton*>(w), 0);
    // Comes last so that the control finds its widget attached, placed and in its first state.
    if (t.kind == CtlKind::Custom) static_cast<CustomCtl*>(self)->OnCreate();
    return c;
}

// ---- the operations of every control ----

namespace {
// Gives the control's widget when it is of class T, else null, also when there is no widget. The
// operations below choose their branch with it, which is why a call that does not suit the kind
// has no effect.
template <class T> T* As(const Control* c) {
    return qobject_cast<T*>(WndImpl::Of(c)->widget.data());
}

// Works because Qt runs these handlers inside the call that causes the change, while the flag is
// up. The old value is put back rather than false, so an operation that uses another one inside
// itself stays quiet to its end.
struct Quiet { // changes made by the program send no user notices
    explicit Quiet(const Control* c) : d(WndImpl::Of(c)), old(d->programmatic) {
        d->programmatic = true;
    }
    ~Quiet() { d->programmatic = old; }
    WndImpl* d;
    bool old;
};
} // namespace

// Handles the two text messages and leaves the rest to Wnd. For setting, lParam points to a
// string_view, for getting, to the std::string that takes the answer; both are used only during
// the call. The result is 1 when handled and 0 without a widget.
intptr_t Control::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    WndImpl* d = WndImpl::Of(this);
    QWidget* w = d->widget;
    if (!w) return 0;
    if (msg != kMsgSetText && msg != kMsgGetText) return Wnd::OnMessage(msg, wParam, lParam);
    if (msg == kMsgSetText) {
        QString s = ToQ(*reinterpret_cast<const std::string_view*>(lParam));
        // The reading branch below prefers a remembered whole text to the widget's own, so the old
        // one has to go before a new text is set.
        ForgetElision(w);
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(StripMnemonic(s));
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(s);
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
            pe->setPlainText(s);
        else if (auto* te = qobject_cast<QTextEdit*>(w))
            te->setPlainText(s);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(s);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(StripMnemonic(s));
        else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // A combo that cannot be edited shows its chosen entry, so setting a text leaves it
            // unchanged.
            if (cb->isEditable()) cb->setEditText(s);
        } else if (kind_ == CtlKind::Custom) {
            d->customText = s;
            static_cast<CustomCtl*>(this)->OnTextChanged();
            w->update();
        } else
            w->setWindowTitle(s);
        // Comes after the widget has its new text, since the fit depends on it.
        if (owner_) owner_->FitText(*this);
        return 1;
    }
    // When the widget shows a shortened text the whole one is returned, so callers do not read
    // back what was cut for display. Labels and group boxes return their text without mnemonic
    // marks, which were stripped when it was set.
    QString s;
    if (QString whole = ElidedWholeText(w); !whole.isEmpty())
        s = whole;
    else if (auto* l = qobject_cast<QLabel*>(w))
        s = l->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        s = e->text();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        s = pe->toPlainText();
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        s = te->toPlainText();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        s = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        s = g->title();
    else if (auto* cb = qobject_cast<QComboBox*>(w))
        s = cb->currentText();
    else if (kind_ == CtlKind::Custom)
        s = d->customText;
    else
        s = w->windowTitle();
    *reinterpret_cast<std::string*>(lParam) = FromQ(s);
    return 1;
}

// State 2 gives the partial mark only on a three-state box; elsewhere any value but 0 means
// checked. On a radio button it changes this button alone, so code that sets one must clear the
// rest of its group itself.
void Control::SetCheck(int state) {
    if (auto* b = As<QCheckBox>(this)) {
        b->setCheckState(state == 2 && b->isTristate() ? Qt::PartiallyChecked
                         : state                       ? Qt::Checked
                                                       : Qt::Unchecked);
    } else if (auto* r = As<QRadioButton>(this)) {
        r->setChecked(state != 0);
    }
}

int Control::GetCheck() const {
    if (auto* b = As<QCheckBox>(this))
        return b->checkState() == Qt::PartiallyChecked ? 2 : b->isChecked() ? 1 : 0;
    if (auto* r = As<QRadioButton>(this)) return r->isChecked() ? 1 : 0;
    return 0;
}

void Control::SetInt(long value) {
    SetText(std::to_string(value));
}

// Accepts one decimal number with blanks or tabs before it and blanks after it. " 42 " gives 42;
// "42x", "4 2" and an empty text fail and give 0. Since 0 is also a valid number, callers that
// care must look at ok.
long Control::GetInt(bool* ok) const {
    std::string s = GetText();
    size_t b = s.find_first_not_of(" \t");
    bool good = false;
    long v = 0;
    if (b != std::string::npos) {
        char* end = nullptr;
        v = std::strtol(s.c_str() + b, &end, 10);
        good = end != s.c_str() + b;
        while (good && *end == ' ')
            ++end;
        good = good && *end == 0;
    }
    if (ok) *ok = good;
    return good ? v : 0;
}

// A line edit takes the limit at once and cuts a longer text; 0 or less restores Qt's default of
// 32767. A multi-line edit keeps it in low, where its change handler applies it at the next
// change.
void Control::SetLimit(int chars) {
    if (auto* e = As<QLineEdit>(this))
        e->setMaxLength(chars > 0 ? chars : 32767);
    else if (kind_ == CtlKind::Edit)
        WndImpl::Of(this)->low = chars;
}

void Control::SetReadOnly(bool readOnly) {
    if (auto* e = As<QLineEdit>(this))
        e->setReadOnly(readOnly);
    else if (auto* pe = As<QPlainTextEdit>(this))
        pe->setReadOnly(readOnly);
    else if (auto* te = As<QTextEdit>(this))
        te->setReadOnly(readOnly);
}

namespace {
template <class E> void SelectText(E* e, int start, int end) {
    QTextCursor c = e->textCursor();
    // Qt counts the mark that ends the last paragraph as a character. For hello it reports 6, and
    // the last valid position is 5.
    int len = e->document()->characterCount() - 1;
    if (end < 0 || end > len) end = len;
    start = std::clamp(start, 0, len);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}
} // namespace

// A negative end, or one past the text, means the end, so SetSel(0, -1) selects everything. A line
// edit wants a length instead of an end position, hence the subtraction.
void Control::SetSel(int start, int end) {
    if (auto* e = As<QLineEdit>(this)) {
        int len = int(e->text().size());
        if (end < 0 || end > len) end = len;
        start = std::clamp(start, 0, len);
        e->setSelection(start, end - start);
    } else if (auto* pe = As<QPlainTextEdit>(this)) {
        SelectText(pe, start, end);
    } else if (auto* te = As<QTextEdit>(this)) {
        SelectText(te, start, end);
    }
}

// Without a selection both ends are the cursor's position. The line edit needs the check because
// Qt gives -1 as the start when nothing is selected. Controls without editable text give 0 and 0.
void Control::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* e = As<QLineEdit>(this)) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = start + int(e->selectedText().size());
        } else {
            start = end = e->cursorPosition();
        }
        return;
    }
    QTextCursor c;
    if (auto* pe = As<QPlainTextEdit>(this))
        c = pe->textCursor();
    else if (auto* te = As<QTextEdit>(this))
        c = te->textCursor();
    else
        return;
    start = c.selectionStart();
    end = c.selectionEnd();
}

// Inserting replaces the selection, or goes in at the cursor when there is none. No Quiet is held,
// so the change sends its notice as a user's would.
void Control::ReplaceSel(std::string_view text) {
    if (auto* e = As<QLineEdit>(this))
        e->insert(ToQ(text));
    else if (auto* pe = As<QPlainTextEdit>(this))
        pe->insertPlainText(ToQ(text));
    else if (auto* te = As<QTextEdit>(this))
        te->insertPlainText(ToQ(text));
}

// ---- lists and combos ----

namespace {
// Binary search for the first entry greater than s, so equal ones stay in the order they came:
// with Apple and pear in the list, Pear gets index 2. It relies on the entries already being in
// order, which InsertString at a chosen index and SetItemText do not check.
int SortedPos(const Control* c, const QString& s) {
    int n = c->GetCount();
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (LessNoCase(s, ToQ(c->GetItemText(mid))))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}
} // namespace

int Control::AddString(std::string_view text, intptr_t data) {
    return InsertString((styles_ & kStyleSorted) ? SortedPos(this, ToQ(text)) : GetCount(), text,
                        data);
}

// An index outside 0 to the count appends. Returns where the entry went, or -1 when the control is
// neither a combo nor a list.
int Control::InsertString(int index, std::string_view text, intptr_t data) {
    Quiet q(this);
    int n = GetCount();
    if (index < 0 || index > n) index = n;
    if (auto* cb = As<QComboBox>(this)) {
        const QString s = ToQ(text);
        cb->insertItem(index, s, QVariant(qlonglong(data)));
        // Qt selects the first entry put into an empty combo that is not editable. This undoes it,
        // so nothing is chosen until the program or the user does so.
        if (cb->count() == 1 && !cb->isEditable()) cb->setCurrentIndex(-1);
        if (owner_ && ComboEntryWidens(cb, s)) owner_->FitText(*this);
        return index;
    }
    if (auto* l = As<QListWidget>(this)) {
        auto* it = new QListWidgetItem(ToQ(text));
        it->setData(kDataRole, qlonglong(data));
        l->insertItem(index, it);
        return index;
    }
    return -1;
}

// takeItem hands the list's item over to the caller, who has to delete it. The Quiet covers the
// change of selection that removing a selected entry brings.
bool Control::DeleteString(int index) {
    Quiet q(this);
    if (index < 0 || index >= GetCount()) return false;
    if (auto* cb = As<QComboBox>(this))
        cb->removeItem(index);
    else if (auto* l = As<QListWidget>(this))
        delete l->takeItem(index);
    return true;
}

void Control::ResetContent() {
    Quiet q(this);
    if (auto* cb = As<QComboBox>(this)) {
        cb->clear();
        ComboEntriesRemoved(cb);
    } else if (auto* l = As<QListWidget>(this)) {
        l->clear();
    }
}

int Control::GetCount() const {
    if (auto* cb = As<QComboBox>(this)) return cb->count();
    if (auto* l = As<QListWidget>(this)) return l->count();
    return 0;
}

// In a multiple-selection list this is the current row, whether selected or not; GetSelItems gives
// the selected ones. In a single-selection list the selection itself is asked, because a row can
// be current without being selected.
int Control::GetCurSel() const {
    if (auto* cb = As<QComboBox>(this)) return cb->currentIndex();
    if (auto* l = As<QListWidget>(this)) {
        if (l->selectionMode() == QAbstractItemView::MultiSelection) return l->currentRow();
        auto sel = l->selectedItems();
        return sel.isEmpty() ? -1 : l->row(sel.front());
    }
    return -1;
}

// An index out of range clears the choice. In a list both the selection and the current row have
// to go, since GetCurSel reads one or the other depending on the mode.
void Control::SetCurSel(int index) {
    Quiet q(this);
    if (auto* cb = As<QComboBox>(this)) {
        cb->setCurrentIndex(index >= 0 && index < cb->count() ? index : -1);
    } else if (auto* l = As<QListWidget>(this)) {
        if (index < 0 || index >= l->count()) {
            l->clearSelection();
            l->setCurrentRow(-1);
        } else {
            // Drops any other selected rows, in a multiple-selection list too.
            l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            l->scrollToItem(l->item(index));
        }
    }
}

std::string Control::GetItemText(int index) const {
    if (auto* cb = As<QComboBox>(this))
        return index >= 0 && index < cb->count() ? FromQ(cb->itemText(index)) : std::string();
    if (auto* l = As<QListWidget>(this))
        return index >= 0 && index < l->count() ? FromQ(l->item(index)->text()) : std::string();
    return {};
}

void Control::SetItemText(int index, std::string_view text) {
    Quiet q(this);
    if (auto* cb = As<QComboBox>(this)) {
        if (index < 0 || index >= cb->count()) return;
        const QString s = ToQ(text);
        cb->setItemText(index, s);
        if (owner_ && ComboEntryWidens(cb, s)) owner_->FitText(*this);
    } else if (auto* l = As<QListWidget>(this)) {
        if (index >= 0 && index < l->count()) l->item(index)->setText(ToQ(text));
    }
}

// Returns -1 for a bad index, which looks the same as an entry whose number is -1.
intptr_t Control::GetItemData(int index) const {
    if (auto* cb = As<QComboBox>(this))
        return index >= 0 && index < cb->count() ? intptr_t(cb->itemData(index).toLongLong()) : -1;
    if (auto* l = As<QListWidget>(this))
        return index >= 0 && index < l->count()
                   ? intptr_t(l->item(index)->data(kDataRole).toLongLong())
                   : -1;
    return -1;
}

void Control::SetItemData(int index, intptr_t data) {
    if (auto* cb = As<QComboBox>(this)) {
        if (index >= 0 && index < cb->count()) cb->setItemData(index, qlonglong(data));
    } else if (auto* l = As<QListWidget>(this)) {
        if (index >= 0 && index < l->count()) l->item(index)->setData(kDataRole, qlonglong(data));
    }
}

// Starts behind the entry after and wraps round, ending with that entry itself: with 5 entries and
// after 3 the order is 4, 0, 1, 2, 3. Passing -1 searches from the top. In an empty control the
// loop does not run, so there is no division by zero. Case is ignored.
int Control::FindStringExact(std::string_view text, int after) const {
    QString s = ToQ(text);
    int n = GetCount();
    for (int k = 0; k < n; ++k) {
        int i = (after + 1 + k) % n;
        if (i < 0) i += n;
        if (QString::compare(ToQ(GetItemText(i)), s, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool Control::IsSelected(int index) const {
    if (auto* l = As<QListWidget>(this))
        return index >= 0 && index < l->count() && l->item(index)->isSelected();
    return GetCurSel() == index && index >= 0;
}

// An index of -1 stands for all entries. Only lists are affected, and no notice is sent.
void Control::SetSelected(int index, bool selected) {
    Quiet q(this);
    if (auto* l = As<QListWidget>(this)) {
        if (index >= 0 && index < l->count())
            l->item(index)->setSelected(selected);
        else if (index == -1)
            for (int i = 0; i < l->count(); ++i)
                l->item(i)->setSelected(selected);
    }
}

std::vector<int> Control::GetSelItems() const {
    std::vector<int> out;
    if (auto* l = As<QListWidget>(this))
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) out.push_back(i);
    return out;
}

void Control::SetTabStops(const std::vector<int>& dlu) {
    if (auto* l = As<QListWidget>(this)) {
        // A Qt view does not own its delegate, so setting a new one would leave the old one around
        // as long as the list.
        delete l->itemDelegate();
        l->setItemDelegate(new TabDelegate(l, dlu));
    }
}

// ---- progress, up-down, colour well, pictures ----

void Control::SetRange(int low, int high) {
    // The fields low, high and pos are shared by several kinds: the range of a progress bar or
    // up-down, the scroll range of a custom control, and, in low alone, the limit of a multi-line
    // edit. An up-down may have low above high, which turns its direction round.
    WndImpl* d = WndImpl::Of(this);
    d->low = low;
    d->high = high;
    if (auto* p = As<QProgressBar>(this)) p->setRange(low, high);
}

void Control::SetPos(int pos) {
    WndImpl* d = WndImpl::Of(this);
    d->pos = pos;
    // QProgressBar ignores a value outside its range, so the value is clamped first: 120 in a
    // range of 0 to 100 shows a full bar. The stored pos keeps the number as given.
    if (auto* p = As<QProgressBar>(this)) p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    if (kind_ == CtlKind::UpDown && d->buddy) d->buddy->SetInt(pos);
}

// For an up-down the buddy's text wins as long as it is a number, so what the user typed counts:
// after SetPos(3) and a typed 7 it returns 7, but with abc in the edit it returns 3. The typed
// number is not held to the range here; StepUpDown does that.
int Control::GetPos() const {
    WndImpl* d = WndImpl::Of(this);
    if (auto* p = As<QProgressBar>(this)) return p->value();
    if (kind_ == CtlKind::UpDown && d->buddy) {
        bool ok;
        long v = d->buddy->GetInt(&ok);
        if (ok) return int(v);
    }
    return d->pos;
}

// The colour is kept for a control of any kind, but only a colour well shows it. No notice is
// sent.
void Control::SetColour(Colour c) {
    WndImpl::Of(this)->colour = c;
    if (kind_ == CtlKind::ColourWell)
        if (auto* b = As<QPushButton>(this)) FillColourButton(b, c);
}

Colour Control::GetColour() const {
    return WndImpl::Of(this)->colour;
}

void Control::SetImage(const Image& image) {
    QImage q = ToQImage(image);
    if (auto* l = As<QLabel>(this))
        l->setPixmap(QPixmap::fromImage(q));
    else if (auto* b = As<QPushButton>(this)) {
        b->setIcon(QIcon(QPixmap::fromImage(q)));
        // Qt would otherwise shrink the picture to its usual icon size.
        b->setIconSize(q.size());
    }
}

// ---- what a user does ----

namespace {
// The methods below that act for the user refuse a control the user could not reach, and then
// return false.
bool Usable(const Control* c) {
    return c->Exists() && c->IsShown() && c->IsEnabled();
}
} // namespace

// Presses the button through Qt, so the same signals and notices follow as from a real click. A
// custom control gets a press and a release in the middle of its area.
bool Control::Click() {
    if (!Usable(this)) return false;
    if (auto* b = As<QAbstractButton>(this)) {
        b->click();
        return true;
    }
    if (kind_ == CtlKind::Custom) {
        auto* cc = static_cast<CustomCtl*>(this);
        Rect r = ClientRect();
        cc->OnMouseDown(r.Width() / 2, r.Height() / 2);
        cc->OnMouseUp(r.Width() / 2, r.Height() / 2);
        return true;
    }
    return false;
}

// Replaces the whole text, as if the user had selected it all and typed. No Quiet is held, so the
// dialog gets its notices. Read-only edits and combos without an edit field return false.
bool Control::Type(std::string_view text) {
    if (!Usable(this)) return false;
    SetFocus();
    if (auto* e = As<QLineEdit>(this)) {
        if (e->isReadOnly()) return false;
        e->selectAll();
        e->insert(ToQ(text)); // as typed: the validator and the limit apply
        return true;
    }
    if (auto* pe = As<QPlainTextEdit>(this)) {
        if (pe->isReadOnly()) return false;
        pe->selectAll();
        pe->insertPlainText(ToQ(text));
        return true;
    }
    if (auto* te = As<QTextEdit>(this)) {
        if (te->isReadOnly()) return false;
        te->selectAll();
        te->insertPlainText(ToQ(text));
        return true;
    }
    if (auto* cb = As<QComboBox>(this)) {
        if (!cb->isEditable()) return false;
        cb->setEditText(ToQ(text));
        return true;
    }
    return false;
}

bool Control::Choose(int index) {
    if (!Usable(this) || index < 0 || index >= GetCount()) return false;
    if (auto* cb = As<QComboBox>(this)) {
        {
            // Setting the index does not make Qt send activated, so the notice is sent by hand.
            // The inner braces matter: the Quiet must be gone before DispatchFrom, which would
            // drop the notice. While alive it holds back the Changed notice an editable combo
            // would send for its new text.
            Quiet q(this);
            cb->setCurrentIndex(index);
        }
        DispatchFrom(this, Notify::SelChange);
        return true;
    }
    if (auto* l = As<QListWidget>(this)) {
        if (l->selectionMode() == QAbstractItemView::MultiSelection) {
            l->setCurrentRow(index, QItemSelectionModel::Toggle); // a click toggles
        } else {
            l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
        return true; // itemSelectionChanged sent the notice
    }
    return false;
}

bool Control::ChooseText(std::string_view text) {
    // A text that is not found gives -1, which Choose refuses.
    return Choose(FindStringExact(text));
}

bool Control::DoubleClick(int index) {
    if (!Usable(this)) return false;
    if (auto* l = As<QListWidget>(this)) {
        if (index < 0 || index >= l->count()) return false;
        // Selects first and then signals the double click, the order a user's clicks produce. In a
        // multiple-selection list this choice toggles the entry.
        Choose(index);
        emit l->itemDoubleClicked(l->item(index));
        return true;
    }
    if (kind_ == CtlKind::Custom) {
        Rect r = ClientRect();
        static_cast<CustomCtl*>(this)->OnDoubleClick(r.Width() / 2, r.Height() / 2);
        return true;
    }
    DispatchFrom(this, Notify::DblClick, index);
    return true;
}

// The bits of mods are 1 for Ctrl, 2 for Shift and 4 for Alt, the same as key filters receive.
// sendEvent returns after the key has been handled, so its effect can be checked at once. The
// events carry no text, so a letter works as a key but is not entered in an edit; Type is for
// that.
bool Control::PressKey(int key, int mods) {
    if (!Usable(this)) return false;
    QWidget* w = WndImpl::Of(this)->widget;
    SetFocus();
    Qt::KeyboardModifiers m = Qt::NoModifier;
    if (mods & 1) m |= Qt::ControlModifier;
    if (mods & 2) m |= Qt::ShiftModifier;
    if (mods & 4) m |= Qt::AltModifier;
    // Qt names Shift+Tab a key of its own.
    const int qk = key == kKeyTab && (mods & 2) ? int(Qt::Key_Backtab) : QtKeyFromKey(key);
    QKeyEvent press(QEvent::KeyPress, qk, m);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qk, m);
    QApplication::sendEvent(w, &release);
    return true;
}

namespace {

// Hands keys and wheel turns to the program's filters before the widget
// sees them (Tab included, which a widget otherwise spends on the focus).
class InputFilter : public QObject {
public:
    explicit InputFilter(WndImpl* d) : d_(d) {}

protected:
    // Returning true ends the event here and the widget does not see it. Keys without a code of
    // ours and wheel turns without a vertical part skip the program's filter and go on to the
    // widget.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && d_->keyFilter) {
            auto* k = static_cast<QKeyEvent*>(e);
            const Qt::KeyboardModifiers m = k->modifiers();
            int mods = ((m & Qt::ControlModifier) ? 1 : 0) | ((m & Qt::ShiftModifier) ? 2 : 0) |
                       ((m & Qt::AltModifier) ? 4 : 0);
            int key = KeyFromQt(k->key());
            // Undoes Qt's separate name for Shift+Tab, so a filter sees Tab with the Shift bit,
            // just as PressKey takes it.
            if (k->key() == Qt::Key_Backtab) key = kKeyTab, mods |= 2;
            if (key && d_->keyFilter(key, mods)) return true;
        } else if (e->type() == QEvent::Wheel && d_->wheelFilter) {
            const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
            if (delta && d_->wheelFilter(delta)) return true;
        }
        return false;
    }

private:
    WndImpl* d_;
};

// Installs one filter object per control, at the first request. It looks up the functions at each
// event, so setting another one later needs no new installation, and an empty function switches
// its kind of filtering off. Without a widget nothing is installed.
void EnsureInputFilter(WndImpl* d) {
    if (d->inputFilter || !d->widget) return;
    d->inputFilter = std::make_unique<InputFilter>(d);
    d->widget->installEventFilter(d->inputFilter.get());
    // Scrolling widgets take the wheel on their inside.
    if (auto* a = qobject_cast<QAbstractScrollArea*>(d->widget.data()))
        a->viewport()->installEventFilter(d->inputFilter.get());
}

} // namespace

void Control::SetKeyFilter(std::function<bool(int key, int mods)> filter) {
    WndImpl* d = WndImpl::Of(this);
    d->keyFilter = std::move(filter);
    EnsureInputFilter(d);
}

void Control::SetWheelFilter(std::function<bool(int delta)> filter) {
    WndImpl* d = WndImpl::Of(this);
    d->wheelFilter = std::move(filter);
    EnsureInputFilter(d);
}

// Sends a turn at the middle of the widget, to the inside of a scrolling one, where real wheel
// events land. The delta is in Qt's eighths of a degree, so a common wheel's notch of 15 degrees
// is 120.
bool Control::Wheel(int delta) {
    if (!Usable(this)) return false;
    QWidget* w = WndImpl::Of(this)->widget;
    if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) w = a->viewport();
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    return true;
}

// ---- custom controls ----

uint32_t CustomCtl::ClassStyle() const {
    return WndImpl::Of(this)->classStyle;
}
void CustomCtl::SetClassStyle(uint32_t style) {
    WndImpl::Of(this)->classStyle = style;
    Invalidate();
}
void CustomCtl::NotifyParent(Notify code, intptr_t value) {
    DispatchFrom(this, code, -1, -1, value);
}
// While grabbed, the mouse's events go to this control even outside its area, so every capture
// needs its release.
void CustomCtl::CaptureMouse(bool capture) {
    QWidget* w = WndImpl::Of(this)->widget;
    // The offscreen platform of the tests has no mouse to grab.
    if (!w || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    if (capture)
        w->grabMouse();
    else
        w->releaseMouse();
}

// The numbers are stored even when there is no widget to show them. The stored pos is also what
// the bar's handler in CustomWidget::Bar returns to, so a control that scrolls has to report its
// new position here.
void CustomCtl::SetVScroll(int min, int max, int pos) {
    WndImpl* d = WndImpl::Of(this);
    d->low = min;
    d->high = max;
    d->pos = pos;
    auto* cw = dynamic_cast<CustomWidget*>(d->widget.data());
    if (!cw) return;
    QScrollBar* b = cw->Bar();
    QSignalBlocker quiet(b);
    // The range goes first, or the new position would be clamped to the old one.
    b->setRange(min, max);
    b->setValue(pos);
}
void CustomCtl::ShowVScroll(bool show) {
    auto* cw = dynamic_cast<CustomWidget*>(WndImpl::Of(this)->widget.data());
    if (!cw) return;
    QScrollBar* b = cw->Bar();
    // Asks whether the bar would show once its parent does. Plain visibility is false until the
    // dialog is open, and hiding the bar before that would be skipped.
    if (show == b->isVisibleTo(cw)) return;
    int w = b->sizeHint().width();
    // The bar may never have been placed, since the resize handler does so only for one that
    // already exists.
    b->setGeometry(cw->width() - w, 0, w, cw->height());
    b->setVisible(show);
}
// Reads vbar directly, so that asking for the width does not create the bar. Without a bar, or
// with a hidden one, the width is 0.
int CustomCtl::VScrollWidth() const {
    auto* cw = dynamic_cast<CustomWidget*>(WndImpl::Of(this)->widget.data());
    if (!cw || !cw->vbar || !cw->vbar->isVisibleTo(cw)) return 0;
    return cw->vbar->width();
}

// ---- key codes ----

int KeyFromQt(int k) {
    switch (k) {
    case Qt::Key_Backspace:
        return kKeyBack;
    case Qt::Key_Tab:
        return kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kKeyEnter;
    case Qt::Key_Escape:
        return kKeyEscape;
    case Qt::Key_PageUp:
        return kKeyPageUp;
    case Qt::Key_PageDown:
        return kKeyPageDown;
    case Qt::Key_End:
        return kKeyEnd;
    case Qt::Key_Home:
        return kKeyHome;
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Down:
        return kKeyDown;
    case Qt::Key_Insert:
        return kKeyInsert;
    case Qt::Key_Delete:
        return kKeyDelete;
    case Qt::Key_F1:
        return kKeyF1;
    default:
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
        if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
        // The function keys follow one another on both sides: F5 is Key_F2 + 3, which gives kKeyF1
        // + 4.
        if (k >= Qt::Key_F2 && k <= Qt::Key_F12) return kKeyF1 + 1 + (k - Qt::Key_F2);
        return 0;
    }
}

// The reverse of KeyFromQt, used by PressKey; Enter comes back as the main Return key. A key added
// to one of the two needs its line in the other.
int QtKeyFromKey(int key) {
    switch (key) {
    case kKeyBack:
        return Qt::Key_Backspace;
    case kKeyTab:
        return Qt::Key_Tab;
    case kKeyEnter:
        return Qt::Key_Return;
    case kKeyEscape:
        return Qt::Key_Escape;
    case kKeyPageUp:
        return Qt::Key_PageUp;
    case kKeyPageDown:
        return Qt::Key_PageDown;
    case kKeyEnd:
        return Qt::Key_End;
    case kKeyHome:
        return Qt::Key_Home;
    case kKeyLeft:
        return Qt::Key_Left;
    case kKeyUp:
        return Qt::Key_Up;
    case kKeyRight:
        return Qt::Key_Right;
    case kKeyDown:
        return Qt::Key_Down;
    case kKeyInsert:
        return Qt::Key_Insert;
    case kKeyDelete:
        return Qt::Key_Delete;
    case kKeyF1:
        return Qt::Key_F1;
    default:
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return key;
        // Covers F2 to F12: kKeyF1 + 4 gives Key_F2 + 3, which is F5.
        if (key > kKeyF1 && key <= kKeyF1 + 11) return Qt::Key_F2 + (key - kKeyF1 - 1);
        return 0;
    }
}

} // namespace pui
