// What the question sheet's pages share among themselves: the property
// items of the edit set, the control ids of the four pages and the tests of
// the scale kinds that decide which controls a page shows. Not for other
// modules.
#pragma once

#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"

#include <cstdint>

namespace qsheet {

// ---- Property items ----
enum : int {
    kItemWidth = 1,
    kItemDown = 2,
    kItemNumbering = 3,
    kItemDotFill = 24,
    kItemLayout = 32,
    kItemEntryWidth = 33,
    kItemBoxOfs = 34,
    kItemScaleIndent = 35,
    kItemOther = 36,
    kItemOrdering = 37,
    kItemHidden = 38,
    kItemBreaks = 39,
    kItemNaBox = 40,
    kItemRightIndent = 45,
    kItemTextStyle = 47,
    kItemLabelStyle = 48,
    kItemAlign = 49,
    kItemIndents = 50,
};

// ---- Controls ----
enum : int {
    kNote = 4923,
    // Question
    kText = 2000,
    kAlignLeft = 2007,
    kAlignCenter = 2008,
    kAlignRight = 2009,
    kAlignJustify = 2010,
    kNumNone = 3100,
    kNum1 = 3101,
    kNum2 = 2100,
    kNum3 = 2101,
    kLabel = 2033,
    kScopeGroup = 4250,
    kScopeSel = 2116,
    kScopeAll = 2108,
    kScopeMedium = 4251,
    kStyleCombo = 4258,
    kStyleCpy = 4259,
    kStyleIns = 4260,
    kStyleMod = 4261,
    // Scaled Entry
    kScaleCombo = 2017,
    kScaleCpy = 2030,
    kScaleIns = 2025,
    kScaleMod = 2028,
    kPeek = 2041,
    kLblCombo = 2035,
    kLblCpy = 2038,
    kLblIns = 2037,
    kLblMod = 2036,
    kLayoutGroup = 2113,
    kPlaceLabel = 2114,
    kBelow = 2040,
    kRight = 2039,
    kStyleLabel = 2112,
    kLinesLabel = 2121,
    kLines = 2122,
    kColsLabel = 2123,
    kCols = 2124,
    kLblLinesLabel = 2126,
    kLblLines = 2128,
    // Advanced Options
    kBoxGroup = 2771,
    kBoxGrid = 2774,
    kOrderGroup = 2789,
    kPerScale = 2790,
    kReversed = 2791,
    kRandom = 2792,
    kDrag = 2794,
    kOrderNote = 3526,
    kMinCaption = 3666,
    kMinCombo = 3667,
    kMaxCaption = 3668,
    kMaxCombo = 3669,
    kMustAnswer = 3545,
    kOtherFull = 3665,
    kNaLabel = 5273,
    kNaAuto = 5272,
    kNaNo = 5271,
    kNaYes = 5270,
    kSingleLine = 4293,
    kDotLabel = 4597,
    kDotDoc = 4598,
    kDotOn = 4599,
    kDotOff = 4600,
    // Dimensions
    kHtml = 3780,
    kWidth = 2044,
    kLeft = 2048,
    kFirstLabel = 3782,
    kAligned = 2780,
    kIndent = 2781,
    kHanging = 2782,
    kFirst = 2052,
    kRightLabel = 3781,
    kRightIndent = 2055,
    kDown = 2057,
    kScIndentLabel = 2784,
    kScIndent = 2059,
    kEntryLabel = 2785,
    kEntry = 2062,
    kSpaceLabel = 2786,
    kSpace = 2040,
    kBoxOfsLabel = 2787,
    kBoxOfs = 2778,
    kStepLabel = 2788,
    kStep = 2783,
};

constexpr int kAuto = -32767;
// Scale flag word: written sub-kind (bits 7-10), input filter (bits 11-14),
// a scale that can only be copied (bit 17).
constexpr uint32_t kScSubKind = 0x780;
constexpr uint32_t kScLongUnique = 0x180;
constexpr uint32_t kScShortMulti = 0x100;
constexpr uint32_t kScFilter = 0xFu << 11;
constexpr uint32_t kScNoMod = 0x20000;

// Scale n of the project, null when there is none.
inline const SCALE_RCD* ScaleRcd(int n) {
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_LIST* l = s ? s->scales : nullptr;
    return l && n >= 1 && n <= l->count ? Scale_GetRecord(l, n) : nullptr;
}
inline bool IsWritten(const SCALE_RCD* s) {
    return s && Scale_Kind(s) == SC_WRITTEN;
}
inline bool IsLongUnique(const SCALE_RCD* s) {
    return IsWritten(s) && (s->flags & kScSubKind) == kScLongUnique;
}
// A written scale of unique long answers with no input filter and no pattern.
inline bool IsLongPlain(const SCALE_RCD* s) {
    return IsLongUnique(s) && !(s->flags & kScFilter) && !(s->pattern && *s->pattern);
}
inline bool IsShortMulti(const SCALE_RCD* s) {
    return IsWritten(s) && (s->flags & kScSubKind) == kScShortMulti;
}
inline bool IsMultiBox(const SCALE_RCD* s) {
    return s && Scale_Kind(s) == SC_CHECKBOX && Scale_IsMulti(s);
}
inline bool IsBoxWithOther(const SCALE_RCD* s) {
    return s && Scale_Kind(s) == SC_CHECKBOX && Scale_HasOther(s);
}

} // namespace qsheet
