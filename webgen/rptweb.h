// Publishing a report document outside the program: every figure (or the
// selected ones) as image files or tab-delimited text files for printing,
// and the whole report as static HTML pages with the figures' pictures and
// the support images beside them. Both can repeat the report for every
// report-on step, and each run leaves a log and a publish-history entry
// (kind 5).
//
// File names of a figures publish:
//   folder + base + "_" + document prefix + step text + ("_" after a step
//   text) + "T" + tile + "_", then piece + "_P." + extension for images, or
//   "Tabbed.txt" for text.
// Pages of an HTML publish: folder + document prefix + base + ("_" + step
// text for a page of one step) + ".htm"; the figure pictures are named
// folder + document prefix + step text + ("_") + "T" + tile + "_" + number.
// The document prefix is "D" + the document number + "_" when the project
// has two or more custom reports (1, 2 or 4 digits for up to 9, 99 or more
// reports); the step text is "Step" + the step number in as many digits as
// the step count needs (1 to 5).
//
// Report settings used: flag bits 8-9 page alignment (1 centre, 2 right),
// 21-22 steps mode (0 the current step, 1 every step in one page, 2 a page
// per step), 23-25 the HTML picture format, 26-28 the figure format; the
// HTML folder and base name (html36, html40), the figures folder and base
// name (lastFolder, baseName); publishing options bit 0 text figures as
// tabbed text and bits 1-10 the resolution.
//
// Results are 0, 3 for a report without tiles, or the failing file result;
// the path text names the failing file. A base name that would not stay a
// plain file name (Web_CheckFileName, the publish dialog's rule) is refused
// before anything is written: 1, the name as the path, the message in the
// log.
#pragma once

#include <string>

struct DOCUMENT;
struct TILE_LIST;
struct VSTR;
struct WEB_OUT;

// The report settings' texts of either publish (html: the HTML pages).
const char* RptWeb_Folder(const DOCUMENT* doc, int html);
const char* RptWeb_BaseName(const DOCUMENT* doc, int html);
void RptWeb_SetTexts(DOCUMENT* doc, int html, const char* folder, const char* baseName);
// Steps mode (flag bits 21-22; 3 reads as 0).
int RptWeb_StepsMode(const DOCUMENT* doc);
void RptWeb_SetStepsMode(DOCUMENT* doc, int mode);

// "D%0*d_" by the number of custom reports, or "".
std::string RptWeb_DocPrefix(const DOCUMENT* doc);
// "Step%0*d" with the digits the step count needs.
std::string RptWeb_StepText(int step, int steps);

int RptWeb_PublishFigures(DOCUMENT* doc, std::string* path, VSTR* log, int selectedOnly);
// The files of tile n; path gets the failing file's name.
int RptWeb_PublishFigureTile(DOCUMENT* doc, TILE_LIST* body, int n, const char* stepText,
                             const char* docPrefix, VSTR* log, std::string* path);
void RptWeb_FiguresLogHead(DOCUMENT* doc, VSTR* log);

int RptWeb_PublishHtml(DOCUMENT* doc, std::string* path, VSTR* log);
// Tile *n, or the row of tiles placed beside it; *n is left at the row's
// last tile.
int RptWeb_WriteTileRow(DOCUMENT* doc, WEB_OUT* out, TILE_LIST* body, int* n, const char* stepText,
                        const char* docPrefix, VSTR* log);
int RptWeb_WritePageHead(DOCUMENT* doc, WEB_OUT* out);
int RptWeb_WritePageEnd(DOCUMENT* doc, WEB_OUT* out);
void RptWeb_HtmlLogHead(DOCUMENT* doc, VSTR* log);
