// Inside Report On: the step calculation, which walks the columns of the
// stepping banner (a FIG_CALC over the banner without a figure, its column
// keys marked for report-on) and gives each step's tally key, its part
// positions and its column label (header slot 0).
#pragma once

#include "report/fig_calc.h"

struct DOCUMENT;

// A problem code (0 for none); a record is made even with a problem.
int RptOn_NewStepCalc(FIG_CALC** out, BANNER* banner, DOCUMENT* d, int doc);
// 0 when the next step is ready, -1 after the last, or a problem code.
int RptOn_NextStep(FIG_CALC* c);
void RptOn_FreeStepCalc(FIG_CALC** holder);
