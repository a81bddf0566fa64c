// Desktop services: main window, cursor, beep, focus tracking, help topics,
// clipboard formats, drop targets and pictures of windows.
#include "platform/ui/internal.h"

#include "platform/paint/dib.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QStyle>

#include <cstring>

#include <algorithm>

namespace pui {

namespace {

// Keeps the desktop services' shared data in one process-wide State, reached through S(). Qt's
// focus and activation signals enter through InstallAppHooks and go on to the listener maps.
// Clipboard and drag data cross between Qt and the program as ClipData, converted by ToMime and
// FromMime, so both routes carry the same formats. A DropFilter on a widget turns its drag events
// into DropTarget calls, and SimulateDrop drives the same target without Qt events. Functions that
// need a running toolkit mostly call EnsureApp first. State has no lock.
struct State {
    Wnd* mainWindow = nullptr;
    Cursor cursor = Cursor::Arrow;
    int beeps = 0;
    // One counter serves all three listener maps, so a focus handle and a destroy handle differ.
    // It starts at 1, which leaves 0 free to mean no listener.
    int nextListener = 1;
    std::map<int, FocusListener> listeners;
    std::map<int, DestroyListener> destroyListeners;
    std::map<int, ActivationListener> activationListeners;
    std::function<void(int)> help;
    // The index is part of the id: entry i has id 0xC000 + i. Names are only appended, because
    // removing or reordering one would change the ids already handed out.
    std::vector<std::string> formats; // private formats, 0xC000 up
};

// Lives for the process, as the window registry does: a window destroyed
// while the process ends still finds the listeners to tell.
State& S() {
    static auto* s = new State;
    return *s;
}

Qt::CursorShape Shape(Cursor c) {
    switch (c) {
    case Cursor::Wait:
        return Qt::WaitCursor;
    case Cursor::Move:
        return Qt::SizeAllCursor;
    case Cursor::Cross:
        return Qt::CrossCursor;
    case Cursor::SizeAll:
        return Qt::SizeAllCursor;
    case Cursor::No:
        return Qt::ForbiddenCursor;
    default:
        return Qt::ArrowCursor;
    }
}

const char* kDibMime = "application/x-zentriq-dib";

// Private formats are labelled by the hex of their name, not by their id, since ids depend on the
// order of registration in each process. A format named "AB" ends in 4142; hex also keeps spaces
// and other odd characters out of the MIME type.
QString MimeOf(uint32_t format) {
    if (format == kClipText) return QStringLiteral("text/plain");
    if (format == kClipDib) return QString::fromLatin1(kDibMime);
    QByteArray name = QByteArray::fromStdString(ClipboardFormatName(format));
    return QStringLiteral("application/x-zentriq.") + QString::fromLatin1(name.toHex());
}

// A packed DIB (BITMAPINFOHEADER, 24 bits, bottom-up rows padded to 4 bytes).
std::vector<uint8_t> DibFromImage(const QImage& in) {
    // Fixes the layout at three bytes per pixel in the order R, G, B, which the indexing below
    // relies on.
    QImage img = in.convertToFormat(QImage::Format_RGB888);
    int w = img.width(), h = img.height();
    // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes, (15 + 3) & ~3 = 16, so
    // one padding byte; a width of 4 stays at 12.
    int stride = (w * 3 + 3) & ~3;
    ppaint::DibHeader head;
    head.width = w;
    head.height = h;
    head.bitCount = 24;
    head.imageSize = uint32_t(stride * h);
    head.xPelsPerMeter = head.yPelsPerMeter = 2835;
    std::vector<uint8_t> b(ppaint::kDibHeaderSize);
    // The vector starts at header size, so the pixels pushed below land right after the header.
    b.reserve(40 + size_t(stride) * h);
    ppaint::WriteDibHeader(b.data(), head);
    // A positive height in the header means the bottom row comes first, hence the walk from h - 1
    // down to 0.
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* s = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // A DIB stores blue, green, red, so the three bytes are pushed in reverse.
            b.push_back(s[3 * x + 2]);
            b.push_back(s[3 * x + 1]);
            b.push_back(s[3 * x]);
        }
        for (int p = w * 3; p < stride; ++p)
            b.push_back(0);
    }
    return b;
}

// Qt reads a packed DIB as a BMP file once the 14-byte file header is put
// before it; the bits start after the info header and the colour table.
QImage ImageFromDib(const std::vector<uint8_t>& dib) {
    // ReadDibHeader gets a bare pointer with no length, so the size has to be checked before it.
    // Each rejected input gives a null image, which ToMime tests for.
    if (dib.size() < ppaint::kDibHeaderSize) return {};
    ppaint::DibHeader head;
    ppaint::ReadDibHeader(dib.data(), &head);
    uint32_t hdr = head.size;
    if (hdr < 40 || hdr > dib.size()) return {};
    uint16_t bits = head.bitCount;
    uint32_t used = head.coloursUsed;
    // A count of 0 means the full palette for the depth: 8 bits gives 256 entries, 24 bits gives
    // none.
    uint32_t colours = used ? used : (bits <= 8 ? 1u << bits : 0);
    // With a 40-byte header, 8 bits and a full palette the bits start at 40 + 256 * 4 = 1064.
    // Compression 3 (bit fields) puts three 4-byte colour masks before them. The sum is 64-bit so
    // that a huge colour count cannot wrap round and pass the check below.
    uint64_t offset = uint64_t(hdr) + uint64_t(colours) * 4 + (head.compression == 3 ? 12 : 0);
    if (offset > dib.size()) return {};
    char fileHead[ppaint::kBmpFileHeaderSize];
    ppaint::WriteBmpFileHeader(reinterpret_cast<uint8_t*>(fileHead),
                               ppaint::BmpFileHeaderFor(dib.size(), size_t(offset)));
    QByteArray file;
    file.reserve(int(dib.size()) + 14);
    file.append(fileHead, qsizetype(sizeof fileHead));
    file.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
    QImage img;
    img.loadFromData(file, "BMP");
    return img;
}

// Delivers drag events of a window to its drop target.
class DropFilter : public QObject {
public:
    // The parent is the widget being watched, so the filter is deleted with it. The shared pointer
    // keeps the target alive as long as the filter.
    DropFilter(QObject* parent, Wnd* w, std::shared_ptr<DropTarget> t, std::vector<uint32_t> f)
        : QObject(parent), wnd(w), target(std::move(t)), formats(std::move(f)) {}
    Wnd* wnd;
    std::shared_ptr<DropTarget> target;
    std::vector<uint32_t> formats;

    // One matching format is enough. An empty list accepts whatever is dragged.
    bool Wanted(const ClipData& d) const {
        for (uint32_t f : formats)
            if (d.Has(f)) return true;
        return formats.empty();
    }
    // Keeps only copy and move; other Qt actions, such as link, are dropped.
    static uint32_t Allowed(Qt::DropActions a) {
        return (a & Qt::CopyAction ? uint32_t(kDropCopy) : 0u) |
               (a & Qt::MoveAction ? uint32_t(kDropMove) : 0u);
    }
    // Move wins when both bits are set, the same choice SimulateDrop makes.
    static Qt::DropAction Action(uint32_t e) {
        return e & kDropMove ? Qt::MoveAction : e & kDropCopy ? Qt::CopyAction : Qt::IgnoreAction;
    }

protected:
    // Returning true ends the event here, so the widget's own drag handlers do not see it. Other
    // events pass through untouched.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* de = static_cast<QDragMoveEvent*>(e);
            ClipData d;
            FromMime(de->mimeData(), d);
            uint32_t eff = Wanted(d) ? target->OnDragOver(d, de->position().toPoint().x(),
                                                          de->position().toPoint().y(),
                                                          Allowed(de->possibleActions()))
                                     : kDropNone;
            if (eff) {
                de->setDropAction(Action(eff));
                // accept() keeps the action just set, whereas acceptProposedAction() would put the
                // proposed one back.
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            target->OnDragLeave();
            return true;
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            ClipData d;
            FromMime(de->mimeData(), d);
            // The action was settled while dragging; anything but a move is delivered as a copy.
            uint32_t eff = de->dropAction() == Qt::MoveAction ? kDropMove : kDropCopy;
            if (Wanted(d) && target->OnDrop(d, de->position().toPoint().x(),
                                            de->position().toPoint().y(), eff)) {
                de->setDropAction(Action(eff));
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

// Needs the QApplication to exist already. Call it once: a second call would connect again and
// report each focus change twice.
void InstallAppHooks() {
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState state) {
                         // Starting at -1 lets the first state through whichever it is. Inactive,
                         // hidden and suspended all count as 0, so changes among them are not
                         // reported.
                         static int last = -1;
                         const int active = state == Qt::ApplicationActive ? 1 : 0;
                         if (active == last) return;
                         last = active;
                         NotifyAppActivation(active != 0);
                     });
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        Wnd* lost = WndImpl::FromWidget(old);
        Wnd* gained = WndImpl::FromWidget(now);
        // Focus can move between widgets that belong to the same Wnd, or to none; that is no
        // change for the program.
        if (lost == gained) return;
        // The order is fixed: the loser hears KillFocus, then the gainer SetFocus, and the general
        // listeners come last.
        if (auto* c = dynamic_cast<Control*>(lost)) DispatchFrom(c, Notify::KillFocus);
        if (auto* c = dynamic_cast<Control*>(gained)) DispatchFrom(c, Notify::SetFocus);
        NotifyFocusListeners(lost, gained);
    });
}

void NotifyFocusListeners(Wnd* lost, Wnd* gained) {
    // Iterating a copy lets a listener add or remove listeners while it runs. One removed during
    // the round is still called in it; one added waits for the next.
    auto copy = S().listeners;
    for (auto& l : copy)
        l.second(lost, gained);
}

void SetMainWindow(Wnd* w) {
    S().mainWindow = w;
}
Wnd* GetMainWindow() {
    // The stored pointer is checked at each call, so a main window that IsWindow no longer knows
    // is answered as null.
    return IsWindow(S().mainWindow) ? S().mainWindow : nullptr;
}
bool IsAppActive() {
    EnsureApp();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// Keeps at most one entry on Qt's override cursor stack. Arrow to Wait pushes, Wait to Cross pops
// and pushes, Cross to Arrow pops. The old value is returned so that WaitCursor can put it back; a
// nested WaitCursor gets Wait and changes nothing.
Cursor SetCursor(Cursor c) {
    EnsureApp();
    Cursor old = S().cursor;
    if (c == old) return old;
    if (old != Cursor::Arrow) QGuiApplication::restoreOverrideCursor();
    if (c != Cursor::Arrow) QGuiApplication::setOverrideCursor(QCursor(Shape(c)));
    S().cursor = c;
    return old;
}
Cursor GetCursor() {
    return S().cursor;
}

int VScrollBarWidth() {
    EnsureApp();
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int WheelScrollLines() {
    EnsureApp();
    // A desktop setting of 0 is raised to 1, so callers get a positive step.
    return std::max(1, QApplication::wheelScrollLines());
}

void Beep() {
    EnsureApp();
    ++S().beeps;
    QApplication::beep();
}
int BeepCount() {
    return S().beeps;
}

namespace {
// Negative means ask the keyboard. 0 is a real answer, no keys held, which is why KeyModifiers
// tests for >= 0.
int gTestMods = -1;
}

uint8_t KeyModifiers() {
    if (gTestMods >= 0) return uint8_t(gTestMods);
    EnsureApp();
    // Asks the window system for the present state; keyboardModifiers() would give the state as of
    // the last event handled. Ctrl with Alt answers 1 | 4 = 5.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return uint8_t(((m & Qt::ControlModifier) ? 1 : 0) | ((m & Qt::ShiftModifier) ? 2 : 0) |
                   ((m & Qt::AltModifier) ? 4 : 0));
}

void SetKeyModifiersForTest(int mods) {
    gTestMods = mods;
}

int AddFocusListener(FocusListener l) {
    EnsureApp();
    int h = S().nextListener++;
    S().listeners[h] = std::move(l);
    return h;
}
void RemoveFocusListener(int handle) {
    S().listeners.erase(handle);
}

// Unlike the other two kinds of listener, this one does not start the toolkit.
int AddDestroyListener(DestroyListener l) {
    int h = S().nextListener++;
    S().destroyListeners[h] = std::move(l);
    return h;
}
void RemoveDestroyListener(int handle) {
    S().destroyListeners.erase(handle);
}
void NotifyWindowDestroyed(Wnd* w) {
    // A copy again, so a listener may remove itself when its window goes.
    auto copy = S().destroyListeners;
    for (auto& l : copy)
        l.second(w);
}

int AddActivationListener(ActivationListener l) {
    EnsureApp();
    int h = S().nextListener++;
    S().activationListeners[h] = std::move(l);
    return h;
}
void RemoveActivationListener(int handle) {
    S().activationListeners.erase(handle);
}
void NotifyAppActivation(bool active) {
    auto copy = S().activationListeners;
    for (auto& l : copy)
        l.second(active);
}
Wnd* GetFocus() {
    return WndImpl::FromWidget(QApplication::focusWidget());
}

void SetHelpHandler(std::function<void(int)> h) {
    S().help = std::move(h);
}
void ShowHelpTopic(int topic) {
    if (S().help) S().help(topic);
}

// ---- clipboard ----

uint32_t RegisterClipboardFormat(const std::string& name) {
    // The first name gets 0xC000, the second 0xC001; registering the first again finds it and
    // answers 0xC000.
    auto& f = S().formats;
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i] == name) return uint32_t(0xC000 + i);
    f.push_back(name);
    return uint32_t(0xC000 + f.size() - 1);
}

std::string ClipboardFormatName(uint32_t format) {
    if (format == kClipText) return "text";
    if (format == kClipDib) return "DIB";
    auto& f = S().formats;
    // The lower bound is tested first because the subtraction is unsigned and would wrap for
    // smaller ids. Unregistered ids give an empty name.
    if (format >= 0xC000 && format - 0xC000 < f.size()) return f[format - 0xC000];
    return {};
}

void ClipData::SetText(std::string_view cp1252) {
    data_[kClipText] = std::vector<uint8_t>(cp1252.begin(), cp1252.end());
}
// Absent text and empty text both come back as an empty string; HasText tells them apart.
std::string ClipData::Text() const {
    const auto* b = Get(kClipText);
    return b ? std::string(b->begin(), b->end()) : std::string();
}
void ClipData::SetDib(std::vector<uint8_t> packedDib) {
    data_[kClipDib] = std::move(packedDib);
}
std::vector<uint8_t> ClipData::Dib() const {
    const auto* b = Get(kClipDib);
    return b ? *b : std::vector<uint8_t>();
}
void ClipData::Set(uint32_t format, std::vector<uint8_t> bytes) {
    data_[format] = std::move(bytes);
}
// The pointer leads into the map and holds until Clear or the end of this ClipData. Adding other
// formats does not move it.
const std::vector<uint8_t>* ClipData::Get(uint32_t format) const {
    auto it = data_.find(format);
    return it == data_.end() ? nullptr : &it->second;
}
// Ids come out in ascending order, as the map keeps them: text, DIB, then private formats.
std::vector<uint32_t> ClipData::Formats() const {
    std::vector<uint32_t> v;
    for (auto& d : data_)
        v.push_back(d.first);
    return v;
}

QMimeData* ToMime(const ClipData& d) {
    auto* m = new QMimeData;
    for (uint32_t f : d.Formats()) {
        // Not null, since f comes from Formats() of the same object.
        const auto* b = d.Get(f);
        if (f == kClipText) {
            m->setText(ToQ(std::string(b->begin(), b->end())));
        } else {
            m->setData(MimeOf(f),
                       QByteArray(reinterpret_cast<const char*>(b->data()), qsizetype(b->size())));
            // A DIB is offered twice: as its exact bytes, and as an image that other programs can
            // paste. If it cannot be decoded, only the bytes go out.
            if (f == kClipDib) {
                QImage img = ImageFromDib(*b);
                if (!img.isNull()) m->setImageData(img);
            }
        }
    }
    return m;
}

void FromMime(const QMimeData* m, ClipData& out) {
    // Cleared first, so old contents do not mix with the new and a null source leaves it empty.
    out.Clear();
    if (!m) return;
    if (m->hasText()) out.SetText(FromQ(m->text()));
    // The exact bytes are preferred to the image, because DibFromImage would turn any depth into
    // 24 bits.
    if (m->hasFormat(QString::fromLatin1(kDibMime))) {
        QByteArray b = m->data(QString::fromLatin1(kDibMime));
        out.SetDib(std::vector<uint8_t>(b.begin(), b.end()));
    } else if (m->hasImage()) {
        QImage img = qvariant_cast<QImage>(m->imageData());
        if (!img.isNull()) out.SetDib(DibFromImage(img));
    }
    // Only private formats registered in this process are looked for, so register a format before
    // reading it.
    auto& f = S().formats;
    for (size_t i = 0; i < f.size(); ++i) {
        uint32_t id = uint32_t(0xC000 + i);
        QString mime = MimeOf(id);
        if (m->hasFormat(mime)) {
            QByteArray b = m->data(mime);
            out.Set(id, std::vector<uint8_t>(b.begin(), b.end()));
        }
    }
}

bool ClipboardSet(const ClipData& data) {
    EnsureApp();
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return false;
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    c->setMimeData(ToMime(data));
    return true;
}

// True means the clipboard could be reached, not that it held something; out may still be empty.
bool ClipboardGet(ClipData& out) {
    EnsureApp();
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return false;
    FromMime(c->mimeData(), out);
    return true;
}

// Asks the same questions as FromMime but copies and decodes nothing.
bool ClipboardHas(uint32_t format) {
    EnsureApp();
    QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    if (!m) return false;
    if (format == kClipText) return m->hasText();
    if (format == kClipDib) return m->hasFormat(QString::fromLatin1(kDibMime)) || m->hasImage();
    return m->hasFormat(MimeOf(format));
}

void ClipboardClear() {
    EnsureApp();
    if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

// ---- drag and drop ----

void SetDropTarget(Wnd* w, std::shared_ptr<DropTarget> target, std::vector<uint32_t> formats) {
    QWidget* qw = w ? w->Impl()->widget.data() : nullptr;
    if (!qw) return;
    for (QObject* o : qw->children())
        if (auto* f = dynamic_cast<DropFilter*>(o)) {
            qw->removeEventFilter(f);
            delete f;
        }
    // A null target is how a window stops accepting drops.
    if (!target) {
        qw->setAcceptDrops(false);
        return;
    }
    auto* f = new DropFilter(qw, w, std::move(target), std::move(formats));
    qw->installEventFilter(f);
    qw->setAcceptDrops(true);
}

// Runs a whole drag in one call: OnDragOver, then either OnDrop or OnDragLeave. The answer is
// kDropNone when the window has no filter, the formats do not match or the target refuses.
uint32_t SimulateDrop(Wnd* w, const ClipData& data, int x, int y, uint32_t allowed) {
    QWidget* qw = w ? w->Impl()->widget.data() : nullptr;
    if (!qw) return kDropNone;
    DropFilter* f = nullptr;
    for (QObject* o : qw->children())
        if ((f = dynamic_cast<DropFilter*>(o))) break;
    if (!f || !f->Wanted(data)) return kDropNone;
    uint32_t eff = f->target->OnDragOver(data, x, y, allowed);
    // Cuts the target's answer down to what the source allows: a move answered where only copy is
    // allowed becomes 0 and ends as a leave.
    eff &= allowed;
    if (!eff) {
        f->target->OnDragLeave();
        return kDropNone;
    }
    // OnDrop gets a single effect, so move is taken when both remain.
    if (eff == (kDropCopy | kDropMove)) eff = kDropMove;
    return f->target->OnDrop(data, x, y, eff) ? eff : kDropNone;
}

Image StandardIcon(uint32_t mbIcon) {
    EnsureApp();
    QStyle::StandardPixmap sp;
    // Only bits 4 to 7 choose the icon, so other flags in the value do no harm. No icon bits gives
    // an empty image.
    switch (mbIcon & 0xF0) {
    case kMbIconStop:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    case kMbIconQuestion:
        sp = QStyle::SP_MessageBoxQuestion;
        break;
    case kMbIconWarning:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case kMbIconInformation:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    default:
        return {};
    }
    // ARGB32 holds one 32-bit value per pixel, as the copy below needs. The size is read from the
    // result, since an icon may come out other than 32 by 32.
    QImage q = QApplication::style()->standardIcon(sp).pixmap(32, 32).toImage().convertToFormat(
        QImage::Format_ARGB32);
    Image img;
    img.width = q.width();
    img.height = q.height();
    img.argb.resize(size_t(img.width) * img.height);
    // Copies by row, because QImage finds its rows by its own stride while argb is packed at the
    // width.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.argb.data() + size_t(y) * img.width, q.constScanLine(y),
                    size_t(img.width) * 4);
    return img;
}

int ChildWindowCount(const Wnd& w) {
    QWidget* qw = w.Impl()->widget;
    // findChildren searches the whole tree, so nested widgets count too, not just direct children.
    return qw ? int(qw->findChildren<QWidget*>().size()) : 0;
}

Image GrabWindow(Wnd& w) {
    QWidget* qw = w.Impl()->widget;
    return qw ? ToImage(qw->grab()) : Image{};
}

bool SaveWindowPng(Wnd& w, const std::string& path) {
    QWidget* qw = w.Impl()->widget;
    if (!qw) return false;
    // False also when the file cannot be written.
    return qw->grab().save(QString::fromStdString(path), "PNG");
}

} // namespace pui
