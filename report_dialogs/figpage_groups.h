// What the pages that compare question groups share (compare groups, line
// graph of groups): the one statistic all groups are compared on with its
// box counts, the label boxes on the text palette, and the label list of a
// group set.
#pragma once

#include "platform/ui/ui.h"
#include "report/figure.h"

#include <cstdint>
#include <string>
#include <vector>

struct DOCUMENT;
class CFigDlg;

namespace figgrp {
enum : int {
    kMeans = 2398,
    kMedians = 3351,
    kTop = 3370,
    kTopCombo = 3372,
    kBottom = 3375,
    kBottomCombo = 3377,
};
// The statistics groups can be compared on.
constexpr uint32_t kComparable = 0x20 | 0x40 | 0x800 | 0x1000;

// The comparable statistics question group g offers with the rescale.
uint32_t GroupStats(int g, int rescale);
// The statistic kept from *stat given the common statistics: the chosen
// one when common, else means, else top boxes, else none.
uint32_t KeepStat(uint32_t chosen, uint32_t common);
// Enables and ticks the four radios and the box combos for the chosen
// statistic; a box count is 1 unless its statistic is chosen with a count.
void ShowStats(pui::Dialog* page, uint32_t common, STAT_SEL* sel);
// The statistic bit of a radio, 0 for another control.
uint32_t StatOf(int id);
// The box counts of the chosen statistic read from the combos.
void ReadBoxes(pui::Dialog* page, STAT_SEL* sel);

// The document number of the sheet's report (for the text palette).
int DocNumber(const CFigDlg* sheet);
// A label box replacing the edit id: a rich text box on the text palette,
// at most kFigGroupLabelMax characters.
pui::RichCtl* MakeLabelBox(pui::Dialog* page, int id);
// The box's formatted text, without a trailing line end.
std::string LabelText(pui::RichCtl* box, const CFigDlg* sheet);

// The group set's label list becomes these strings (freed when labels is
// empty); the per-label words go with the old list.
void SetLabels(FIG_GROUPS* g, const std::vector<std::string>& labels);
} // namespace figgrp
