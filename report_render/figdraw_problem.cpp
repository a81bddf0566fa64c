// The texts a figure shows of itself: its problem, and one statistic value
// as tables and charts print it; and whether its counts can be fractional.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appstate/intl.h"
#include "project/projutil.h"
#include "project/project.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale.h"
#include "report/banner.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/rpton.h"
#include "report/rptlbl.h"
#include "report_render/figdraw.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcFmtStat = 0x6463;

MORVELL_UTIL* Util() {
    return Proj_Get()->util ? Proj_Get()->util : MORVELL_UTIL::Registered();
}

// Compares the bit pattern, not the float value, so just this one pattern matches; a value
// comparison would fail if the pattern were a NaN, which never equals itself.
bool IsNoValue(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits == kScNoValueBits;
}

// Chi-square significance: labels 28 ("NA"), 26 ("Yes at %.1f%%") and 27
// ("Under %.0f%%"), whose texts the user may have changed.
int ChiSqText(double value, char* out, uint8_t* notes) {
    // The sign of the value picks the text: above 0 takes label 26, 0 or below takes 27. For 27
    // the sign is dropped before printing, so -5 fills "Under %.0f%%" as "Under 5%".
    const int label = IsNoValue(float(value)) ? 28 : value > 0 ? 26 : 27;
    char text[kRptLblTextSize];
    const int rc = RptLbl_GetText(RptLbl_ProjectSet(), label, text, 1, notes);
    RptLbl_FormatValue(label, 1, text, label == 27 ? -double(value) : double(value), out,
                       kFigStatTextSize);
    return rc;
}

// Seconds as h:mm:ss.s, m:ss.s or ss.s, rounded to the tenth first.
void TimeText(double seconds, char* out, size_t size) {
    // Rounding the whole time before splitting it lets a carry reach the minutes: 59.96 s becomes
    // 600 tenths and prints "1:00.0", not "60.0".
    const long long tenths =
        std::llround(std::strtod(Intl_FixedText(std::fabs(seconds) * 10, 0).c_str(), nullptr));
    // A negative time that rounds to nothing, such as -0.04 s, prints without a sign.
    const char* sign = seconds < 0 && tenths > 0 ? "-" : "";
    // For 3725.5 s the 37255 tenths give h = 1, m = 62 % 60 = 2 and s = 55 tenths, printed as
    // "1:02:05.5".
    const long long h = tenths / 36000, m = tenths / 600 % 60, s = tenths % 600;
    char head[32] = "";
    if (h >= 1)
        std::snprintf(head, sizeof head, "%lld:%02lld:", h, m);
    else if (m >= 1)
        std::snprintf(head, sizeof head, "%lld:", m);
    std::snprintf(out, size, "%s%s%02lld.%lld", sign, head, s / 10, s % 10);
}

} // namespace

void FigDraw_CodeText(int code, char* text, int size) {
    if (!text || size < 1) return;
    text[0] = 0;
    if (code >= kFigProblemFirst && code <= kFigProblemLast)
        Fig_LoadProblemText(code - kFigProblemFirst, text, size);
    else
        std::snprintf(text, size_t(size), "Error %d", code);
}

// The text is emptied before the checks, so a figure without a layout yields an empty string. The
// buffer must hold kFigProblemTextSize bytes.
void FigDraw_ProblemText(const FIGURE* fig, const TILE_REF* ref, char* text) {
    if (!text) return;
    text[0] = 0;
    if (!fig || !ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rhead || !ref->rhead->layouts)
        return;
    FigDraw_CodeText(ref->rhead->layouts->problem, text, kFigProblemTextSize);
}

int FigDraw_FmtStat(uint32_t stat, double value, int countDec, int pctDec, int statDec,
                    const SCALE_RCD* scale, char* out, uint8_t* notes) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcFmtStat)) return TopErr(u);
    if (!out) return Fail(u, kSrcFmtStat, 0xD001);
    out[0] = 0;
    // Chi-square takes its own path: the decimals and the scale play no part in it, and a pending
    // error wins over the label's return code.
    if (stat & 0x1000000) {
        const int rc = ChiSqText(value, out, notes);
        if (Pending(u)) return Leave(u, kSrcFmtStat);
        return rc;
    }
    size_t len = 0;
    // The prefix byte is written before the value is looked at, so a missing value prints it in
    // front of the dash too.
    if (stat & 0x3C000) out[len++] = char(0xB1);
    char* at = out + len;
    const size_t room = size_t(kFigStatTextSize) - len;
    const double v = value;
    // The first match wins, so the order of these tests matters: on a date/time scale the
    // statistics of mask 0x29C00 print as times, while those of 0x28000B keep their countDec
    // format.
    if (IsNoValue(float(value)))
        std::snprintf(at, room, "-");
    else if (stat & 0x28000B)
        Intl_FmtFixed(at, room, v, countDec);
    else if (scale && Scale_Kind(scale) == SC_DATETIME)
        TimeText(v, at, room);
    else if (stat & 0x29C00)
        std::snprintf(at, room, "%s%%", Intl_FixedText(v, pctDec).c_str());
    else
        Intl_FmtFixed(at, room, v, statDec);
    return 0;
}

int FigDraw_NeedsCountDecimal(const FIGURE* fig, const REPORT_ON* reportOn) {
    if (!fig) return 0;
    const int type = fig->type;
    if (type == FIG_TYPE_CMP_GROUPS || (type == FIG_TYPE_LINE && (fig->flags & FIG_LINE_GROUPS)))
        return Fig_GroupsNeedCountDecimal(fig->groups, reportOn && RptOn_UsesWeights(reportOn));
    if (type == FIG_TYPE_DATA_TABLE || type == FIG_TYPE_GRAPHIC) return 0;
    if (fig->stubs ? Fig_ItemsNeedCountDecimal(fig->stubs) : Fig_ItemNeedsCountDecimal(&fig->item))
        return 1;
    // The banner is looked at last, and just for a crosstab whose items did not already call for
    // decimals.
    if (!(fig->flags & FIG_XTAB)) return 0;
    const BANNER* b =
        fig->banner ? BannerList_Get(BannerList_ProjectList(), fig->banner) : fig->ownBanner;
    return b && Banner_UsesWeightsOrScaleGroups(b, reportOn) ? 1 : 0;
}
