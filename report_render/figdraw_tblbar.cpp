// Table + Bar figures: the bar scale and bar values.
#include "report_render/figdraw_tblbar.h"

#include <algorithm>

#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/rescale.h"

void FigDraw_TblBarRange(uint32_t stat, float storedLeft, float storedRight, const RESCALE* rescale,
                         const SCALE_RCD* scale, bool reversed, const float* values, int n,
                         float* left, float* right) {
    if (!Tally_IsEmptyValue(storedLeft) && !Tally_IsEmptyValue(storedRight)) {
        *left = storedLeft;
        *right = storedRight;
        return;
    }
    *left = *right = Tally_EmptyValue();
    if (stat == kTblBarPercent || stat == kTblBarTopBox || stat == kTblBarBottomBox) {
        *left = 0;
        *right = 100;
        return;
    }
    if (stat == kTblBarMean || stat == kTblBarMedian || stat == kTblBarMin || stat == kTblBarMax) {
        float lo = 0, hi = 0;
        const int ok = rescale ? Rescale_GetValueRange(rescale, &lo, &hi)
                               : Scale_GetStatValueRange(scale, &lo, &hi);
        if (ok && !Tally_IsEmptyValue(lo) && !Tally_IsEmptyValue(hi) && lo != hi) {
            *left = reversed ? hi : lo;
            *right = reversed ? lo : hi;
            return;
        }
    }
    bool any = false;
    float lo = 0, hi = 0;
    for (int k = 0; k < n; ++k) {
        if (Tally_IsEmptyValue(values[k])) continue;
        lo = any ? std::min(lo, values[k]) : values[k];
        hi = any ? std::max(hi, values[k]) : values[k];
        any = true;
    }
    if (!any) lo = hi = 0;
    if (lo > 0) lo = 0;
    *left = lo;
    *right = hi;
}

bool FigDraw_TblBarValue(float value, float left, float right, bool zeroPosition, int* bar) {
    *bar = 0;
    if (Tally_IsEmptyValue(value) || Tally_IsEmptyValue(left) || Tally_IsEmptyValue(right) ||
        right == left)
        return false;
    const float from = zeroPosition ? value : value - left;
    *bar = int(from * 1000.0f / (right - left));
    return true;
}
