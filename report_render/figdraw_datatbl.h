// Data Table figures (type 9): individual answers form by form, one column
// per item of the figure's stub list (a question, a question group or a
// form property). Two layouts by bit 0 of the tile's data-table options:
// a grid (a report table of a heading row and a row per form, split into
// page pieces) or a form list (a line list of a "Form n" heading per form
// and a line per column). Paint and HTML read what the layout kept.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FIGURE;
struct FIG_ITEM;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct WEB_OUT;

// Data-table option bits (the tile's kind-12 option word).
enum : uint32_t {
    DTBL_FORM_LIST = 1u << 0,
    DTBL_DISPLAY = 3u << 1, // 0 numbers, 1 two-character codes, 2 labels
    DTBL_OTHER_TEXT = 1u << 3,
    DTBL_ROW_NUMBER = 1u << 4,
    DTBL_LIMIT_200 = 1u << 10,
    DTBL_FULL_CONTROL = 1u << 11,
    DTBL_CUT = 1u << 12, // run-time: the list was cut at 200 forms
    DTBL_REPEAT = 3u << 13,
};
constexpr int kDataTblFormLimit = 200;

// "8" for each decimal digit of n, after "-" for a negative n: the widest
// text a number of that size takes.
std::string FigDraw_DigitMask(long n);
// "Form Number", "Form Created By", "Form Created On", "Questionnaire",
// "Form Unique ID"; "???" for any other n.
const char* DataTbl_PropertyName(int n);
uint32_t DataTbl_Options(const TILE_REF* ref);
// The components of a form's group answer: (weight, component text) in
// order, each after ";" but the first, a weight other than 1 as "%0.2f@"
// before its component.
std::string DataTbl_JoinComponents(const std::vector<std::pair<float, std::string>>& parts);

// The forms listed, in listing order: the range (or, with a filter, every
// form) passing the filter, sorted by the tile's keys as the answer
// database compares forms; option bit 12 tells whether the list was cut at
// 200 forms. 0 or a tallying problem (an empty list is the caller's).
int DataTbl_ListForms(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, std::vector<int32_t>* forms);
// A column's heading (at most 300 characters of label).
int DataTbl_ColumnLabel(FIGURE* fig, const FIG_ITEM* item, DOCUMENT* doc, TILE_REF* ref,
                        std::string* out);
// A cell's text for form f; 0 or a problem.
int DataTbl_AnswerText(FIGURE* fig, TILE_REF* ref, const FIG_ITEM* item, int form,
                       std::string* out);
// Fits a cell's text into its column: with lines 1 one line, cut to the
// greatest width with "..."; else wrapped, the column widened in steps up
// to the greatest width while the shape needs more lines or is too tall,
// and at the greatest width cut at the last line with "[more]...".
// *colWidth is raised to the width the text takes; *text is what the cell
// shows. 0, or 0xD005 for no lines or a negative width.
int DataTbl_FitCell(PRINTPAINT* pp, std::string* text, int greatest, int lines, int* colWidth);

// The layouts (the frame's contract): 0, a problem, -1 (needWidth set to
// what the grid needs) or -2.
int DataTbl_GridLayout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                       DOCUMENT* doc, int* needWidth);
int DataTbl_ListLayout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                       DOCUMENT* doc);
// The layout by the tile's option bit 0.
int DataTbl_Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                   DOCUMENT* doc, int* needWidth);
// Paints the kept pieces on the painter's page; under a grid cut at 200
// forms, "More forms -- change limit in Document Properties." below it on
// its last page.
void DataTbl_Paint(FIGURE* fig, PRINTPAINT* pp, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc);
// Refused with 0xD011 while the tile has pending updates.
int DataTbl_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level);
