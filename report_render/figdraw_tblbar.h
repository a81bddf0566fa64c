// Table + Bar figures (type 3): a report table of one item against the
// crosstab columns with one statistic drawn as a bar in its last column.
// What the percent-bar and statistic-bar builds share: the bar scale and
// the bar value of a row.
#pragma once

#include <cstdint>

struct SCALE_RCD;
struct RESCALE;

// The bar statistics.
constexpr uint32_t kTblBarPercent = 0x40000;
constexpr uint32_t kTblBarMean = 32, kTblBarMedian = 64, kTblBarMin = 256, kTblBarMax = 512;
constexpr uint32_t kTblBarTopBox = 2048, kTblBarBottomBox = 4096;

// The bar scale [*left, *right] of statistic stat: the stored ends where
// both are set; percents 0 to 100; Mean, Median, Minimum and Maximum the
// value range of the rescale, else of the scale (reversed for one that
// runs best first); Top and Bottom Box 0 to 100. Else, from the row values
// (n of them, the no-value marker for none): their least to their greatest,
// from 0 when all are above 0, and 0 to 0 when none has a value.
void FigDraw_TblBarRange(uint32_t stat, float storedLeft, float storedRight, const RESCALE* rescale,
                         const SCALE_RCD* scale, bool reversed, const float* values, int n,
                         float* left, float* right);
// A row's bar: (value - left) x 1000 / (right - left), truncated; value
// itself in place of (value - left) when the grid has a zero position.
// false (an empty bar cell) for the no-value marker or an empty scale.
bool FigDraw_TblBarValue(float value, float left, float right, bool zeroPosition, int* bar);
