/*
 * Draws shapes, text and pictures on a bitmap, PDF, printer or window through one QPainter, and
 * does the pixel-exact region arithmetic behind clipping. The Create functions fill an Impl, start
 * its painter and wrap it in a DeviceContext, or return null. Setters store state without touching
 * the painter; a drawing call hands over clip, raster operation, pen and brush just before it
 * draws, so setters may come in any order. A changed font is looked up when text or metrics first
 * need it. Once Finish has ended the painter, drawing calls draw nothing, and a bitmap's pixels
 * can still be read.
 */
#include "platform/paint/paint.h"

#include "platform/paint/fonts_p.h"
#include "platform/paint/paint_p.h"

#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace ppaint {

// ---- stock objects ----

BrushSpec StockBrushSpec(int32_t stock) {
    // An unknown stock number yields the null brush, so nothing is filled, whereas StockPenSpec
    // answers one with the black pen.
    switch (stock) {
    case kWhiteBrush:
        return {kBrushSolid, Rgb(255, 255, 255), 0};
    case kLtGrayBrush:
        return {kBrushSolid, Rgb(192, 192, 192), 0};
    case kGrayBrush:
        return {kBrushSolid, Rgb(128, 128, 128), 0};
    case kDkGrayBrush:
        return {kBrushSolid, Rgb(64, 64, 64), 0};
    case kBlackBrush:
        return {kBrushSolid, Rgb(0, 0, 0), 0};
    default:
        return {kBrushNull, 0, 0};
    }
}

PenSpec StockPenSpec(int32_t stock) {
    switch (stock) {
    case kWhitePen:
        return {kPenSolid, 1, Rgb(255, 255, 255)};
    case kNullPen:
        return {kPenNull, 1, 0};
    default:
        return {kPenSolid, 1, Rgb(0, 0, 0)};
    }
}

// ---- regions ----

namespace {

// Rect keeps its right and bottom edges exclusive, so the differences are the true width and
// height.
QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::vector<Rect> FromQRegion(const QRegion& q) {
    std::vector<Rect> out;
    // QRect::right() is the last column inside, hence the + 1: edges 10 and 20 become a width of
    // 10 with right() 19, and come back as 20.
    for (const QRect& r : q)
        out.push_back(Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return out;
}

QRegion ToQRegion(const std::vector<Rect>& rects) {
    QRegion q;
    std::vector<QRect> qr;
    for (const Rect& r : rects)
        qr.push_back(ToQRect(r));
    // setRects takes the list as it stands and needs it free of overlaps and in Qt's
    // top-to-bottom, left-to-right band order. Lists made by FromQRegion and lists of one
    // rectangle satisfy this; a list put together by hand may not.
    q.setRects(qr.data(), int(qr.size()));
    return q;
}

} // namespace

Region::Region(const Rect& r) {
    if (!r.IsEmpty()) rects_.push_back(r);
}

Region Region::Ellipse(const Rect& r) {
    Region out;
    if (!r.IsEmpty()) out.rects_ = FromQRegion(QRegion(ToQRect(r), QRegion::Ellipse));
    return out;
}

// The fill rule decides about areas the outline goes round twice: the middle of a five-pointed
// star drawn in one stroke is inside with winding and outside without.
Region Region::Polygon(const std::vector<Point>& points, bool winding) {
    QPolygon poly;
    for (const Point& p : points)
        poly << QPoint(p.x, p.y);
    Region out;
    out.rects_ = FromQRegion(QRegion(poly, winding ? Qt::WindingFill : Qt::OddEvenFill));
    return out;
}

// Like the two operations below, this goes through QRegion and back, which keeps rects_ in the
// order ToQRegion needs.
Region Region::United(const Region& o) const {
    Region out;
    out.rects_ = FromQRegion(ToQRegion(rects_).united(ToQRegion(o.rects_)));
    return out;
}
Region Region::Intersected(const Region& o) const {
    Region out;
    out.rects_ = FromQRegion(ToQRegion(rects_).intersected(ToQRegion(o.rects_)));
    return out;
}
Region Region::Subtracted(const Region& o) const {
    Region out;
    out.rects_ = FromQRegion(ToQRegion(rects_).subtracted(ToQRegion(o.rects_)));
    return out;
}
// Edges are half open: a region of 0, 0, 10, 10 holds (9, 9) but not (10, 10), so touching
// rectangles share no point.
bool Region::Contains(Point p) const {
    for (const Rect& r : rects_)
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
    return false;
}
Rect Region::BoundingBox() const {
    // Without this, an empty region would read rects_[0]; the answer is a default Rect.
    if (rects_.empty()) return {};
    Rect b = rects_[0];
    for (const Rect& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// ---- device contexts ----

struct DeviceContext::Impl {
    DeviceKind kind = DeviceKind::Bitmap;
    std::unique_ptr<QImage> image;
    std::unique_ptr<QPdfWriter> pdf;
    // The target of the painter: the image or the PDF writer owned above, or a surface's device
    // that belongs to the caller.
    QPaintDevice* device = nullptr;
    // Declared after image and pdf so that it is destroyed before them; a painter must not outlive
    // the device it paints on.
    QPainter painter;
    bool finished = false;
    int dpiX = 96, dpiY = 96;
    int width = 0, height = 0;
    Point printOffset;
    bool mono = false;

    PenSpec pen;
    // White brush, black text and an opaque white background are what a fresh Windows device
    // context starts with.
    BrushSpec brush{kBrushSolid, Rgb(255, 255, 255), 0};
    FontSpec font;
    // Borrowed from GetResolvedFace, whose faces are never freed, so it needs no release.
    const ResolvedFace* face = nullptr;
    QRawFont raw; // the face at the font's pixel size
    // Says that the lookup for the current font has been made, not that it found a face.
    bool fontReady = false;
    Colour textColour = 0;
    Colour bkColour = Rgb(255, 255, 255);
    BkMode bkMode = BkMode::Opaque;
    Rop rop = Rop::Copy;
    StretchMode stretch = StretchMode::BlackOnWhite;
    // Kept apart from clip because an empty clip region and no clip region at all are different
    // states.
    bool hasClip = false;
    QRegion clip;

    bool Begin() {
        if (!painter.begin(device)) return false;
        // With smoothing off, the edge of a shape carries the plain pen or brush colour; text does
        // get blended edge pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        if (kind == DeviceKind::Pdf) {
            // QPdfWriter paints at its resolution from the page's corner.
            width = device->width();
            height = device->height();
        }
        return true;
    }

    QPainter::CompositionMode Mode(Rop r) const {
        // Bitwise operations combine with the pixels already there and depend on the paint engine.
        // A PDF or printer therefore draws everything source-over, whatever the operation asked
        // for.
        if (kind != DeviceKind::Bitmap && kind != DeviceKind::Window)
            return QPainter::CompositionMode_SourceOver;
        switch (r) {
        case Rop::Xor:
            return QPainter::RasterOp_SourceXorDestination;
        case Rop::And:
            return QPainter::RasterOp_SourceAndDestination;
        case Rop::Or:
            return QPainter::RasterOp_SourceOrDestination;
        case Rop::Invert:
            return QPainter::RasterOp_NotDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
        }
    }

    void ApplyClip() {
        // Clipping is switched off explicitly, since the painter would otherwise keep the clip of
        // an earlier call.
        if (hasClip)
            painter.setClipRegion(clip);
        else
            painter.setClipping(false);
    }

    QPen MakePen() const {
        if (pen.style == kPenNull) return QPen(Qt::NoPen);
        int w = pen.width < 1 ? 1 : pen.width;
        QPen p(ToQColor(pen.colour));
        p.setWidth(w);
        switch (pen.style) {
        case kPenDash:
            // Qt counts dash lengths in pen widths: at width 1 this is 6 pixels on and 2 off, at
            // width 3 it is 18 and 6.
            p.setDashPattern({6, 2});
            break;
        case kPenDot:
            p.setDashPattern({1, 1});
            break;
        case kPenDashDot:
            p.setDashPattern({6, 2, 1, 2});
            break;
        case kPenDashDotDot:
            p.setDashPattern({6, 2, 1, 2, 1, 2});
            break;
        default:
            break;
        }
        // Caps apply to each dash as well. Round or square ones would stick out into the gaps and
        // close those of the dotted pattern, so styled pens get flat caps.
        p.setCapStyle(w > 1 && pen.style == kPenSolid ? Qt::RoundCap : Qt::FlatCap);
        p.setJoinStyle(w > 1 ? Qt::RoundJoin : Qt::MiterJoin);
        return p;
    }

    QBrush MakeBrush(const BrushSpec& b) const {
        if (b.style == kBrushNull) return QBrush(Qt::NoBrush);
        if (b.style == kBrushHatched) {
            // An unknown hatch value falls back to horizontal lines.
            Qt::BrushStyle s = Qt::HorPattern;
            switch (b.hatch) {
            case kHatchVertical:
                s = Qt::VerPattern;
                break;
            case kHatchFDiagonal:
                s = Qt::FDiagPattern;
                break;
            case kHatchBDiagonal:
                s = Qt::BDiagPattern;
                break;
            case kHatchCross:
                s = Qt::CrossPattern;
                break;
            case kHatchDiagCross:
                s = Qt::DiagCrossPattern;
                break;
            default:
                break;
            }
            return QBrush(ToQColor(b.colour), s);
        }
        return QBrush(ToQColor(b.colour));
    }

    // State for a shape: pen, brush (with the hatch ground), operation, clip.
    void ShapeState(bool withBrush) {
        ApplyClip();
        painter.setCompositionMode(Mode(rop));
        QPen p = MakePen();
        // NotDestination turns over what is already there, whatever the pen colour, so drawing the
        // same line twice on a bitmap restores it.
        if (rop == Rop::Invert && p.style() != Qt::NoPen) p.setColor(Qt::white);
        painter.setPen(p);
        painter.setBrush(withBrush ? MakeBrush(brush) : QBrush(Qt::NoBrush));
        // In opaque mode Qt paints the gaps of hatches and dashes in this colour; in transparent
        // mode the picture shows through.
        painter.setBackground(QBrush(ToQColor(bkColour)));
        painter.setBackgroundMode(bkMode == BkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    }

    bool RealiseFont() {
        if (fontReady) return face != nullptr;
        // Set before the lookup, so a font that fails is not looked up again on every call until
        // SetFont brings another.
        fontReady = true;
        face = GetResolvedFace(font.face, font.weight >= 600, font.italic, font.charSet == 2);
        // The fallback is read in the normal encoding even when a symbol font was asked for.
        if (!face) face = GetResolvedFace("Arial", font.weight >= 600, font.italic, false);
        if (!face) return false;
        const DesignMetrics& m = face->metrics;
        double px;
        // As in LOGFONT, a negative height is the em size and a positive one the whole cell.
        // Height 20 with em 2048, ascent 1854 and descent 434 gives 20 * 2048 / 2288 = 17.9
        // pixels. Zero means 12 points, which is 16 pixels at 96 dpi.
        if (font.height < 0)
            px = -font.height;
        else if (font.height > 0)
            px = double(font.height) * m.emSquare / std::max(1, m.ascent + m.descent);
        else
            px = dpiY * 12.0 / 72.0;
        // The size is set on a copy, because the shared face stays at one em square for other
        // contexts.
        raw = face->raw;
        raw.setPixelSize(px > 0 ? px : 1);
        return true;
    }

    // Pixels per design unit. RealiseFont must have returned true first, as face is used without a
    // test.
    double Scale() const { return raw.pixelSize() / double(face->metrics.emSquare); }
};

DeviceContext::DeviceContext(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}

namespace {

// The pixels of the last memory bitmap that ended, kept for the next one of
// the same size: page bitmaps are made and ended one after the other, and
// fresh memory costs more to touch than to reuse.
std::unique_ptr<QImage>& SpareImage() {
    static std::unique_ptr<QImage> spare;
    return spare;
}
// At four bytes a pixel this is just enough for 4096 by 4096; larger bitmaps are released when
// their context ends.
constexpr qsizetype kSpareMaxBytes = 64 * 1024 * 1024;

std::unique_ptr<QImage> TakeImage(int w, int h) {
    std::unique_ptr<QImage>& spare = SpareImage();
    // Moving out empties the slot, so two contexts cannot get the same pixels. The image still
    // holds its old drawing, which the caller has to paint over.
    if (spare && spare->width() == w && spare->height() == h) return std::move(spare);
    return std::make_unique<QImage>(w, h, QImage::Format_RGB32);
}

} // namespace

DeviceContext::~DeviceContext() {
    // The painter has to let go of the image before the image is handed on. It is kept only if no
    // other QImage shares its pixels, because reusing shared pixels would first force a deep copy.
    Finish();
    if (d_->image && !d_->image->isNull() && d_->image->sizeInBytes() <= kSpareMaxBytes &&
        d_->image->isDetached())
        SpareImage() = std::move(d_->image);
}

std::unique_ptr<DeviceContext> DeviceContext::CreateBitmap(int width, int height, int dpiX,
                                                           int dpiY, bool mono) {
    EnsureGuiApp();
    // The product is taken in 64 bits, as two large int sizes would overflow. The limit of 2^28
    // pixels comes to 1 GiB at four bytes each.
    if (width < 1 || height < 1 || int64_t(width) * height > (int64_t(1) << 28)) return nullptr;
    auto d = std::make_unique<Impl>();
    d->kind = DeviceKind::Bitmap;
    d->image = TakeImage(width, height);
    if (d->image->isNull()) return nullptr;
    // Needed for fresh and reused memory alike: the first is uninitialised, the second shows the
    // previous page.
    d->image->fill(Qt::white);
    d->dpiX = dpiX > 0 ? dpiX : 96;
    d->dpiY = dpiY > 0 ? dpiY : 96;
    d->image->setDotsPerMeterX(int(d->dpiX * 39.37 + 0.5));
    d->image->setDotsPerMeterY(int(d->dpiY * 39.37 + 0.5));
    d->width = width;
    d->height = height;
    d->mono = mono;
    d->device = d->image.get();
    if (!d->Begin()) return nullptr;
    return std::unique_ptr<DeviceContext>(new DeviceContext(std::move(d)));
}

std::unique_ptr<DeviceContext> DeviceContext::CreateScreen() {
    ScreenInfo s = GetScreenInfo();
    // A single pixel at the screen's resolution: enough for measuring text, while anything drawn
    // lands in this bitmap and not on the screen.
    auto dc = CreateBitmap(1, 1, s.dpiX, s.dpiY);
    return dc;
}

std::unique_ptr<DeviceContext> DeviceContext::CreatePdf(const std::string& path, int widthTw,
                                                        int heightTw, int dpi) {
    EnsureGuiApp();
    if (widthTw < 1 || heightTw < 1 || dpi < 1) return nullptr;
    auto d = std::make_unique<Impl>();
    d->kind = DeviceKind::Pdf;
    d->pdf = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    d->pdf->setResolution(dpi);
    // Sizes come in twips, 1440 to the inch, so 11906 is about 8.27 inches. ExactMatch keeps Qt
    // from snapping a near size to a standard one.
    d->pdf->setPageSize(QPageSize(QSizeF(widthTw / 1440.0, heightTw / 1440.0), QPageSize::Inch,
                                  QString(), QPageSize::ExactMatch));
    // Without margins the painter's origin is the corner of the page. All page settings come
    // before Begin, because starting the painter opens the first page with them.
    d->pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    d->dpiX = d->dpiY = dpi;
    d->device = d->pdf.get();
    if (!d->Begin()) return nullptr;
    return std::unique_ptr<DeviceContext>(new DeviceContext(std::move(d)));
}

std::unique_ptr<DeviceContext> DeviceContext::CreateOnSurface(const Surface& s) {
    if (!s.paintDevice) return nullptr;
    EnsureGuiApp();
    auto d = std::make_unique<Impl>();
    d->kind = s.kind == DeviceKind::Printer ? DeviceKind::Printer : DeviceKind::Window;
    // The context holds just a pointer here, so the caller must keep the device alive until the
    // context has finished.
    d->device = static_cast<QPaintDevice*>(s.paintDevice);
    d->dpiX = d->device->logicalDpiX();
    d->dpiY = d->device->logicalDpiY();
    d->width = d->device->width();
    d->height = d->device->height();
    if (d->kind == DeviceKind::Printer) d->printOffset = Point{s.printOffsetX, s.printOffsetY};
    if (!d->Begin()) return nullptr;
    return std::unique_ptr<DeviceContext>(new DeviceContext(std::move(d)));
}

DeviceKind DeviceContext::Kind() const {
    return d_->kind;
}
int DeviceContext::DpiX() const {
    return d_->dpiX;
}
int DeviceContext::DpiY() const {
    return d_->dpiY;
}
int DeviceContext::Width() const {
    return d_->width;
}
int DeviceContext::Height() const {
    return d_->height;
}
Point DeviceContext::PrintOffset() const {
    return d_->printOffset;
}
bool DeviceContext::IsMono() const {
    return d_->mono;
}

int DeviceContext::NewPage() {
    if (d_->finished) return 1;
    // The result is 0 for a new page and 1 for a failure. Bitmaps and windows have no pages and
    // end at the last return.
    if (d_->pdf) return d_->pdf->newPage() ? 0 : 1;
    if (d_->kind == DeviceKind::Printer) {
        auto* paged = dynamic_cast<QPagedPaintDevice*>(d_->device);
        return paged && paged->newPage() ? 0 : 1;
    }
    return 1;
}

int DeviceContext::Finish() {
    if (!d_ || d_->finished) return 0;
    // Marked before the painter ends, so a repeated call, such as the destructor's, returns 0. A
    // failure is therefore reported once, to the first caller; for a PDF, ending the painter is
    // what completes the file.
    d_->finished = true;
    bool ok = !d_->painter.isActive() || d_->painter.end();
    return ok ? 0 : 1;
}

void DeviceContext::SetPen(const PenSpec& pen) {
    d_->pen = pen;
}
PenSpec DeviceContext::Pen() const {
    return d_->pen;
}
void DeviceContext::SetBrush(const BrushSpec& brush) {
    d_->brush = brush;
}
BrushSpec DeviceContext::Brush() const {
    return d_->brush;
}
void DeviceContext::SetFont(const FontSpec& font) {
    const FontSpec& f = d_->font;
    // Realising a font costs; an unchanged one is kept.
    if (f.face == font.face && f.height == font.height && f.escapement == font.escapement &&
        f.weight == font.weight && f.italic == font.italic && f.underline == font.underline &&
        f.strikeOut == font.strikeOut && f.charSet == font.charSet &&
        f.pitchFamily == font.pitchFamily)
        return;
    d_->font = font;
    // The old face stays in place until RealiseFont replaces it, so code that reads face must go
    // through RealiseFont first.
    d_->fontReady = false;
}
const FontSpec& DeviceContext::Font() const {
    return d_->font;
}
TextMetricsPx DeviceContext::FontMetrics() const {
    TextMetricsPx m;
    if (!d_->RealiseFont()) return m;
    double s = d_->Scale();
    m.ascent = int(std::lround(d_->face->metrics.ascent * s));
    m.descent = int(std::lround(d_->face->metrics.descent * s));
    // The height is the sum of the rounded parts, so that the three agree. At 16 pixels, em 2048,
    // ascent 1854 and descent 434 give 14 + 3 = 17, although 17.875 would round to 18.
    m.height = m.ascent + m.descent;
    return m;
}
void DeviceContext::SetTextColour(Colour c) {
    d_->textColour = c;
}
Colour DeviceContext::TextColour() const {
    return d_->textColour;
}
void DeviceContext::SetBkColour(Colour c) {
    d_->bkColour = c;
}
Colour DeviceContext::BkColour() const {
    return d_->bkColour;
}
void DeviceContext::SetBkMode(BkMode mode) {
    d_->bkMode = mode;
}
BkMode DeviceContext::GetBkMode() const {
    return d_->bkMode;
}
void DeviceContext::SetRop(Rop rop) {
    d_->rop = rop;
}
Rop DeviceContext::GetRop() const {
    return d_->rop;
}
void DeviceContext::SetStretchMode(StretchMode mode) {
    d_->stretch = mode;
}
StretchMode DeviceContext::GetStretchMode() const {
    return d_->stretch;
}

void DeviceContext::SetClipRegion(const Region* region) {
    // Null removes the clip. A region without rectangles is different: hasClip becomes true and
    // ClipBox then returns an empty box.
    if (!region) {
        d_->hasClip = false;
        d_->clip = QRegion();
        return;
    }
    d_->hasClip = true;
    d_->clip = ToQRegion(region->Rects());
}

void DeviceContext::IntersectClipRect(const Rect& r) {
    QRegion q(ToQRect(r));
    // With no clip set, the whole device area is the starting point, so the new clip cannot reach
    // beyond the device.
    d_->clip =
        d_->hasClip ? d_->clip.intersected(q) : q.intersected(QRegion(0, 0, d_->width, d_->height));
    d_->hasClip = true;
}

Rect DeviceContext::ClipBox() const {
    if (!d_->hasClip) return Rect{0, 0, d_->width, d_->height};
    QRect b = d_->clip.boundingRect();
    if (b.isEmpty()) return {};
    return Rect{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
}

void DeviceContext::Polyline(const Point* points, int count) {
    if (!points || count < 2 || d_->finished) return;
    d_->ShapeState(false);
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    d_->painter.drawPolyline(poly);
}

void DeviceContext::Polygon(const Point* points, int count) {
    if (!points || count < 2 || d_->finished) return;
    d_->ShapeState(true);
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    d_->painter.drawPolygon(poly, Qt::OddEvenFill);
}

void DeviceContext::Rectangle(const Rect& r) {
    if (r.IsEmpty() || d_->finished) return;
    d_->ShapeState(true);
    QBrush b = d_->MakeBrush(d_->brush);
    // The fill covers the whole rectangle, edges included, and the outline is then drawn on top.
    if (b.style() != Qt::NoBrush) d_->painter.fillRect(ToQRect(r), b);
    // The brush set by ShapeState has to go, or drawRect would fill a second time; under Xor that
    // would undo the first fill inside the outline.
    d_->painter.setBrush(Qt::NoBrush);
    if (d_->pen.style != kPenNull)
        d_->painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void DeviceContext::Ellipse(const Rect& r) {
    if (r.IsEmpty() || d_->finished) return;
    d_->ShapeState(true);
    // With a one-pixel pen Qt draws one pixel further than the given width and height, so both are
    // reduced by one: for edges 0 and 10 the outline runs from 0 to 9.
    d_->painter.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void DeviceContext::Arc(const Rect& r, Point start, Point end) {
    if (r.IsEmpty() || d_->finished) return;
    d_->ShapeState(false);
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // Qt measures angles counter-clockwise from three o'clock, while y grows downwards, hence cy -
    // y. In a box of 0, 0, 100, 100 the point (100, 50) is at 0 degrees and (50, 0) at 90.
    double a0 = std::atan2(cy - start.y, start.x - cx) * 180.0 / M_PI;
    double a1 = std::atan2(cy - end.y, end.x - cx) * 180.0 / M_PI;
    double span = a1 - a0;
    // Keeps the sweep counter-clockwise: from 90 to 0 degrees it is 270, not -90. Equal start and
    // end angles give the full ellipse. drawArc takes sixteenths of a degree.
    while (span <= 0)
        span += 360.0;
    d_->painter.drawArc(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1),
                        int(std::lround(a0 * 16)), int(std::lround(span * 16)));
}

void DeviceContext::FillRect(const Rect& r, const BrushSpec& brush) {
    if (r.IsEmpty() || d_->finished) return;
    // The brush comes from the caller and no pen takes part, so the painter's state is set here
    // instead of through ShapeState.
    d_->ApplyClip();
    d_->painter.setCompositionMode(d_->Mode(d_->rop));
    d_->painter.setBackground(QBrush(ToQColor(d_->bkColour)));
    d_->painter.setBackgroundMode(d_->bkMode == BkMode::Opaque ? Qt::OpaqueMode
                                                               : Qt::TransparentMode);
    d_->painter.fillRect(ToQRect(r), d_->MakeBrush(brush));
}

void DeviceContext::FillRegion(const Region& region, const BrushSpec& brush) {
    // A region's rectangles do not overlap, so each pixel is filled once, which matters for Xor
    // and Invert.
    for (const Rect& r : region.Rects())
        FillRect(r, brush);
}

void DeviceContext::TextOut(int x, int y, const char* text, int count, const int* advances) {
    if (!text || count <= 0 || d_->finished || !d_->RealiseFont()) return;
    Impl& d = *d_;
    const ResolvedFace& f = *d.face;
    double scale = d.Scale();
    QList<quint32> glyphs;
    QList<QPointF> pos;
    glyphs.reserve(count);
    pos.reserve(count);
    double ascent = f.metrics.ascent * scale;
    double pen = 0;
    for (int i = 0; i < count; ++i) {
        // char may be signed; without the cast, bytes from 0x80 up would become negative indexes.
        uint8_t b = uint8_t(text[i]);
        glyphs.append(f.glyph[b]);
        // The point passed in is the top left of the text cell, so glyphs are placed on a baseline
        // one ascent below it.
        pos.append(QPointF(pen, ascent));
        // Advances given by the caller are in pixels and must number count. Otherwise the design
        // advances are scaled and summed unrounded, so rounding errors do not add up along the
        // line.
        pen += advances ? advances[i] : f.metrics.advance[b] * scale;
    }
    d.ApplyClip();
    d.painter.save();
    // Moving before turning makes (x, y) the pivot; the other way round, the text would swing
    // about the device's origin.
    d.painter.translate(x, y);
    // Escapement counts tenths of a degree counter-clockwise, while Qt turns clockwise: 900
    // becomes -90.
    if (d.font.escapement) d.painter.rotate(-d.font.escapement / 10.0);
    d.painter.setCompositionMode(d.Mode(d.rop));
    if (d.bkMode == BkMode::Opaque)
        d.painter.fillRect(QRectF(0, 0, pen, (f.metrics.ascent + f.metrics.descent) * scale),
                           ToQColor(d.bkColour));
    QGlyphRun run;
    run.setRawFont(d.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(pos);
    run.setUnderline(d.font.underline);
    run.setStrikeOut(d.font.strikeOut);
    d.painter.setPen(ToQColor(d.textColour));
    // The opaque cell is filled above; an opaque background mode left by an
    // earlier fill would make the glyph run lose its place.
    d.painter.setBackgroundMode(Qt::TransparentMode);
    d.painter.drawGlyphRun(QPointF(0, 0), run);
    d.painter.restore();
}

namespace {

// Shrinks a picture keeping every dark pixel: each target pixel takes the
// darkest (bitwise AND of) the source pixels it covers. Enlarging, or
// shrinking with the delete mode, samples the nearest pixel.
QImage Stretch(const QImage& src, int w, int h, StretchMode mode) {
    if (w == src.width() && h == src.height()) return src;
    if (mode == StretchMode::Halftone)
        return src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Shrinking along just one axis is enough to need the loop below.
    if (mode != StretchMode::BlackOnWhite || (w >= src.width() && h >= src.height()))
        return src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(w, h, QImage::Format_RGB32);
    int sw = src.width(), sh = src.height();
    for (int y = 0; y < h; ++y) {
        // Shrinking 10 rows to 4 makes target row 1 cover source rows 2 to 4. The max keeps at
        // least one source row when this axis is enlarged.
        int y0 = int(int64_t(y) * sh / h), y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / h));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int x0 = int(int64_t(x) * sw / w), x1 = std::max(x0 + 1, int(int64_t(x + 1) * sw / w));
            // All ones leave the first AND unchanged. The AND works bit by bit, so red and blue
            // under one target pixel give black.
            QRgb acc = 0xFFFFFFFF;
            for (int yy = y0; yy < y1 && yy < sh; ++yy) {
                const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(yy));
                for (int xx = x0; xx < x1 && xx < sw; ++xx)
                    acc &= s[xx];
            }
            o[x] = acc | 0xFF000000;
        }
    }
    return out;
}

QImage MonoOf(const QImage& img) {
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            p[x] = qGray(p[x]) >= 128 ? 0xFFFFFFFF : 0xFF000000;
    }
    return out;
}

} // namespace

int DeviceContext::StretchDib(const Rect& dst, const Rect& src, const uint8_t* dib, size_t size,
                              Rop rop) {
    DibView v;
    // A DIB that cannot be read gives 3 even if nothing would be drawn; an empty target or a
    // source outside the picture gives 0.
    if (CheckDib(dib, size, &v) != 0) return 3;
    QImage img = DibToImage(v);
    if (img.isNull()) return 3;
    if (d_->finished || dst.IsEmpty()) return 0;
    QRect s = ToQRect(src).intersected(img.rect());
    if (s.isEmpty()) return 0;
    QImage part = Stretch(img.copy(s), dst.Width(), dst.Height(), d_->stretch);
    d_->ApplyClip();
    d_->painter.setCompositionMode(d_->Mode(rop));
    d_->painter.drawImage(QPoint(dst.left, dst.top), part);
    return 0;
}

int DeviceContext::StretchBlt(const Rect& dst, const DeviceContext& from, const Rect& src,
                              Rop rop) {
    // Only a bitmap context owns pixels to read, so another kind of source gives 1.
    if (!from.d_->image || d_->finished || dst.IsEmpty()) return 1;
    const QImage& img = *from.d_->image;
    QRect s = ToQRect(src).intersected(img.rect());
    if (s.isEmpty()) return 0;
    // The cut is a copy of its own, so a context can be drawn onto itself without reading pixels
    // it has just written.
    QImage cut = img.copy(s);
    if (from.d_->mono) cut = MonoOf(cut);
    QImage part = Stretch(cut, dst.Width(), dst.Height(), d_->stretch);
    // Reduced again after scaling, as the halftone mode blends black and white into greys.
    if (d_->mono) part = MonoOf(part);
    d_->ApplyClip();
    d_->painter.setCompositionMode(d_->Mode(rop));
    d_->painter.drawImage(QPoint(dst.left, dst.top), part);
    return 0;
}

Colour DeviceContext::Pixel(int x, int y) const {
    // All bits set stands for no pixel: the point is outside, or the context has no image of its
    // own.
    if (!d_->image || x < 0 || y < 0 || x >= d_->width || y >= d_->height) return 0xFFFFFFFF;
    QRgb c = d_->image->pixel(x, y);
    if (d_->mono) return qGray(c) >= 128 ? Rgb(255, 255, 255) : 0;
    return FromQRgb(c);
}

int DeviceContext::ToPackedDib(int bitCount, bool rle4, std::vector<uint8_t>* out) const {
    if (!out || !d_->image) return 1;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return 1;
    // A mono context keeps full colours in its image; they are reduced to black and white on the
    // way out, as in Pixel and StretchBlt.
    if (d_->mono)
        *out = ImageToDib(MonoOf(*d_->image), bitCount, rle4 && bitCount == 4, d_->dpiX, d_->dpiY);
    else
        *out = ImageToDib(*d_->image, bitCount, rle4 && bitCount == 4, d_->dpiX, d_->dpiY);
    return out->empty() ? 1 : 0;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels) {
    // Surplus pixels are allowed and ignored, but too few would be read past the end.
    if (w <= 0 || h <= 0 || pixels.size() < size_t(w) * size_t(h)) return false;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | pixels[size_t(y) * size_t(w) + size_t(x)];
    }
    return img.save(QString::fromStdString(path), "PNG");
}

bool ReadPng(const std::string& path, int* w, int* h, std::vector<uint32_t>* pixels) {
    QImage img;
    // On failure none of the three outputs has been written.
    if (!w || !h || !pixels || !img.load(QString::fromStdString(path), "PNG")) return false;
    img = img.convertToFormat(QImage::Format_RGB32);
    *w = img.width();
    *h = img.height();
    pixels->assign(size_t(*w) * size_t(*h), 0);
    for (int y = 0; y < *h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < *w; ++x)
            (*pixels)[size_t(y) * size_t(*w) + size_t(x)] = row[x] & 0xFFFFFFu;
    }
    return true;
}

} // namespace ppaint
