// Private to platform/paint: resolved fonts shared by the metrics and the
// device contexts.
#pragma once

#include "platform/paint/fonts.h"

#include <QRawFont>
#include <QString>
#include <array>
#include <memory>

namespace ppaint {

// One installed face in one weight and slant, with its glyph for each
// Windows-1252 byte (or each byte of the symbol encoding) and its design
// metrics. Made once per family, weight, slant and encoding; never freed.
struct ResolvedFace {
    QRawFont raw; // at a pixel size of one em square
    std::array<quint32, 256> glyph{};
    DesignMetrics metrics;
};

// Null when the face does not resolve.
const ResolvedFace* GetResolvedFace(std::string_view face, bool bold, bool italic, bool symbol);

} // namespace ppaint
