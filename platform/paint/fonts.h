// Fonts of the drawing layer: the installed TrueType families, the one
// table that maps the Windows face names the system's documents use onto
// them, and font metrics in font design units. Design metrics come from the
// font file itself, so they are the same whatever device the text is drawn
// on, and line breaks are the same on screen, printer and PDF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ppaint {

// Pitch and family byte as the system's LOGFONT holds it.
enum : uint8_t {
    kDefaultPitch = 0,
    kFixedPitch = 1,
    kVariablePitch = 2,
    kFamilyDontCare = 0x00,
    kFamilyRoman = 0x10,
    kFamilySwiss = 0x20,
    kFamilyModern = 0x30,
    kFamilyScript = 0x40,
    kFamilyDecorative = 0x50,
};
enum : uint8_t { kAnsiCharSet = 0, kDefaultCharSet = 1, kSymbolCharSet = 2 };

struct FaceInfo {
    std::string name; // Windows-1252
    uint8_t pitchFamily = 0;
    uint8_t charSet = 0;
};

// Every TrueType family installed, then each Windows face name of the alias
// table whose family is installed, under the Windows name; sorted by name
// without regard to case.
std::vector<FaceInfo> EnumTrueTypeFaces();

// The installed family that draws a face name: the alias table's family
// for a Windows name, the name itself for an installed family (both without
// regard to case); empty when none answers.
std::string ResolveFace(std::string_view face);

// True when a face of that name can be drawn in that weight and slant by a
// face of its own (not synthesised).
bool FaceStyleInstalled(std::string_view face, bool bold, bool italic);

// The Windows face names of the alias table, in its order.
std::vector<std::string> AliasedFaceNames();

// Metrics in design units: em square, ascent and descent (positive), and
// the advance width of each Windows-1252 character.
struct DesignMetrics {
    int32_t emSquare = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t advance[256] = {};
};

// 0 on success; 1 when the face does not resolve or its file cannot be read.
// weight is 400 (regular) or 700 (bold), as in LOGFONT; 600 and above count
// as bold. Fonts of the symbol character set are read in their own encoding.
int GetDesignMetrics(std::string_view face, int weight, bool italic, uint8_t charSet,
                     DesignMetrics* out);

} // namespace ppaint
