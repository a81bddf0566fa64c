// The page header and page footer of a paged survey page, inside the
// page-sizing table of web_page.h. A header or footer is nothing, the
// author's own HTML (copied unchanged), or a small table: a title cell over
// a row of up to three cells (text or picture) with spacer rows, a border
// and a background. The header of a middle survey page can show the
// progress bar, the footer the page number and the credit row. The header
// ends by opening the contents cell into which the tiles go; the footer
// ends the page-sizing table.
//
// Returns as for the page writers (web_page.h).
#pragma once

#include <string>

#include "project/hdrftr.h"
#include "project/websettings.h"
#include "webgen/web_out.h"

// The values the header and footer layout (render/web_furniture.h) keeps at
// record offset 156 of a header or footer record: the widths of the title, left, centre and right
// cells (pixels; 0 or less gives no width attribute), the progress bar's
// width (pixels; 2 or less means 80), its height and the widths of its
// start, slider and end pictures (pixels).
struct WEB_HDRFTR_LAYOUT {
    int cellWidth[4];
    int barWidth;
    int barHeight, startWidth, sliderWidth, endWidth;
};
WEB_HDRFTR_LAYOUT Web_HdrFtrLayout(const WEB_HDRFTR* h);
void Web_SetHdrFtrLayout(WEB_HDRFTR* h, const WEB_HDRFTR_LAYOUT& v);

// The header (part 0) or footer (part 1) of page p. rptIndex is 0 for
// survey and frame pages (p neither 0 nor -8) and 1..40 for online-report
// pages (p 0 or -8); other pairs are 0xD005. hosted: the page belongs to a
// site of the hosting service (no credit row). Source 0xD1CD.
int Web_WriteHeaderFooter31(WEB_SETTINGS* w, WEB_OUT* out, int rptIndex, int page, int part,
                            int hosted);

// One cell of a header or footer at indentation level with a column span
// and a width (pixels; below 1 none); nothing for a cleared cell. A missing
// cell is 0xD005. Source 0xD1CE.
int Web_WriteHdrFtrCell31(WEB_SETTINGS* w, WEB_OUT* out, const WEB_HDRFTR_CELL* cell, int level,
                          int span, int width);

// The credit line of the footer: the program and its makers, with a link to
// the program's web page (the settings store's "Settings"/"WebCreditLink";
// none while it is empty) that opens in a new window.
std::string Web_CreditLine();
