// Formatted text: zero-terminated Windows-1252 text in which the byte 0xFF
// starts a formatting code (bold, underline, italic, inverse, strike-out, face,
// size, colour, text variable). The operations on it are members of
// MORVELL_UTIL (declared in util/ptc_members.h); this header holds the types,
// the variable-name table and the free helpers.
//
// Code layout: 0xFF, the code byte, then its payload. The code byte's low three
// bits are its class, its high four bits its kind; in class 1 bit 3 is the
// on/off flag. Lengths count the 0xFF byte:
//   class 1 (any kind)              2   bold 0x19/0x11, underline 0x29/0x21,
//                                       italic 0x39/0x31, inverse 0x49/0x41,
//                                       strike-out 0x69/0x61
//   class 2, kinds 1-4              4   reserved, two payload bytes
//   class 2, kinds 9-C              2   reserved
//   class 3, kinds 1, 2, 3, F       2   reserved
//   class 3, kinds 7 and 8          5   face 0x73 "%03X", size 0x83 "%03d" percent
//   class 3, kinds B and C          8   reserved 0xB3, colour 0xC3 "%06X" 0x00BBGGRR
//   class 3, kind D                 3   text variable 0xD3 and the variable number
// Every other kind of classes 2 and 3 is an invalid code (reported as 0xEF01);
// classes 0 and 4 to 7 are invalid without a report. No reader goes past the
// terminating zero: a zero inside a code ends the text there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/vellcore_export.h"

// Code bytes.
enum : unsigned char {
    kPtcLead = 0xFF,
    kPtcBoldOn = 0x19,
    kPtcBoldOff = 0x11,
    kPtcUnderOn = 0x29,
    kPtcUnderOff = 0x21,
    kPtcItalOn = 0x39,
    kPtcItalOff = 0x31,
    kPtcInvOn = 0x49,
    kPtcInvOff = 0x41,
    kPtcStrikeOn = 0x69,
    kPtcStrikeOff = 0x61,
    kPtcFace = 0x73,
    kPtcSize = 0x83,
    kPtcColour = 0xC3,
    kPtcVar = 0xD3,
};

// Attributes of PtcOutBIU and of the user-form tags.
enum { kPtcAttrBold = 0x10, kPtcAttrUnder = 0x20, kPtcAttrItal = 0x30 };

// Text variables 0 to 23; 11 to 15 are the auto-numbers.
enum { kPtcNumVars = 24, kPtcVarAutoFirst = 11, kPtcVarAutoLast = 15 };

// The variable names, one 17-byte zero-padded row per variable number.
extern "C" VELLCORE_API const char sPtcVarNames[kPtcNumVars][17];

// A character a user typed, as formatted text keeps it. 0xFF (y with
// diaeresis in Windows-1252) is never a character there: kept as it is, it
// would start a code, and the painter refuses the text at the first code it
// does not know. It becomes a space, as the tagged files' decoders write a
// decoded 0xFF.
constexpr char PtcTextChar(char c) {
    return static_cast<unsigned char>(c) == kPtcLead ? ' ' : c;
}

// A text a user typed into a plain box, as formatted text keeps it (a
// name the object tree and the figures show through the formatter).
inline std::string PtcTypedText(std::string text) {
    for (char& c : text)
        c = PtcTextChar(c);
    return text;
}

// The code-length rule, judged from the code byte alone: the length of a code
// with this code byte, -1 for a code byte of class 0 or 4 to 7, -2 for an
// invalid kind of class 2 or 3 (the codes CodeLen reports).
VELLCORE_API int PtcCodeByteLen(unsigned char codeByte);

// The length of the code whose 0xFF byte is at p, for walking a text: the
// code's length when the whole code lies before the terminator, 0 when the
// terminator falls inside it (the text ends at the code), -1 or -2 for an
// invalid code as PtcCodeByteLen gives. p must point at a 0xFF byte.
VELLCORE_API int PtcCodeSpan(const char* p);

// 1 when the two texts have the same characters in the same order, codes
// ignored; with ignoreCase the characters are compared upper-cased by the C
// library. A null or empty text equals only another null or empty text.
VELLCORE_API int PtcEqualOnAnsi(const char* a, const char* b, int ignoreCase);

// The values of the text variables for one expansion. The labels are sized
// heap blocks owned by the context; the file path is not owned.
struct VELLCORE_API PTCVARCONTEXT {
    int16_t page = 0;  // 1-based page number
    int16_t pages = 0; // number of pages
    const char* filePath = nullptr;
    uint64_t fileTime = 0; // Windows file time, UTC
    int32_t formNum = 0;
    int32_t totalForms = 0;
    char* rptOnLabels[6] = {}; // variables 16 to 21 in order; null: not available

    // Frees the six labels through the library's utility object.
    void DeAlloc();
};

// Local broken-down time of a UTC file time, as the date and time variables
// use it. The conversion is injectable so that the expansion does not depend
// on the machine's clock settings; true on success.
struct PTC_LOCALTIME {
    int year, month, day, hour, minute, second;
};
using PTC_LOCALTIME_FN = bool (*)(uint64_t fileTime, PTC_LOCALTIME& out);
// Replaces the conversion; null puts the system's local time back.
VELLCORE_API void PtcSetLocalTimeFn(PTC_LOCALTIME_FN fn);

// What PtcChange needs of a plain edit control that holds user-form text
// (Windows-1252 bytes); PtcEditOf adapts a control of the user-interface layer.
struct PTC_EDIT {
    virtual ~PTC_EDIT() = default;
    virtual std::string GetText() const = 0;
    virtual void GetSel(int& start, int& end) const = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual void SetSel(int start, int end) = 0;
};

template <class Ctl> struct PtcEditOf : PTC_EDIT {
    explicit PtcEditOf(Ctl& c) : ctl(c) {}
    std::string GetText() const override { return ctl.GetText(); }
    void GetSel(int& start, int& end) const override { ctl.GetSel(start, end); }
    void SetText(std::string_view text) override { ctl.SetText(text); }
    void SetSel(int start, int end) override { ctl.SetSel(start, end); }
    Ctl& ctl;
};
