// Private to platform/paint: the Qt side of the layer.
#pragma once

#include "platform/paint/dib.h"
#include "platform/paint/paint.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <string_view>

namespace ppaint {

// Makes sure a Qt GUI application object exists (the fonts and the image
// plugins need one). platform/ui makes the program's own before anything is
// drawn; tests and tools that use this layer alone get a private one here,
// on the offscreen platform when no display is set.
void EnsureGuiApp();

inline QColor ToQColor(Colour c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline Colour FromQRgb(QRgb c) {
    return Rgb(qRed(c), qGreen(c), qBlue(c));
}

QString Cp1252ToQString(std::string_view s);
std::string QStringToCp1252(const QString& s);

// A checked DIB as an RGB32 image, top row first; a null image when its
// compressed data is damaged.
QImage DibToImage(const DibView& v);
// An image (any format) as a packed DIB of bitCount 1, 4, 8 or 24 with the
// standard palette of that depth; 4 bits may be run-length encoded.
std::vector<uint8_t> ImageToDib(const QImage& image, int bitCount, bool rle4, int dpiX, int dpiY);

// The standard palettes of 1-bit (black, white), 4-bit (the 16 system
// colours) and 8-bit (6x6x6 cube then greys) memory bitmaps.
const std::vector<uint32_t>& StandardPalette(int bitCount);

} // namespace ppaint
