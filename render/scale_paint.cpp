// Scale painting: the entry, the shown answer and the painters of each
// entry layout.
#include "render/scale_paint.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/logins.h"
#include "project/websettings.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/scale_edit.h"
#include "render/glyphs.h"
#include "render/scale_columns.h"
#include "render/scale_hooks.h"
#include "render/scale_int.h"
#include "render/scale_labels.h"
#include "render/scale_layout.h"
#include "tiles/tile_access.h"
#include "util/hook_call.h"

namespace {

// One number per painter, passed with each error check or failure so that an error can be traced
// to the painter that met it. kSrcEntry also goes with the skip lookup in Scale_LoadShownAnswer.
enum : uint16_t {
    kSrcEntry = 0x04E0,
    kSrcBoxes = 0x04E1,
    kSrcWritten = 0x04E2,
    kSrcGlyphs = 0x04E3,
    kSrcRowLabels = 0x04E4,
    kSrcRatingLabels = 0x04E5,
    kSrcRuler = 0x04E6,
    kSrcBarGraph = 0x04E7,
    kSrcList = 0x04E8,
    kSrcTicks = 0x04E9,
    kSrcUndefined = 0x04EA,
};

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
// COLORREF keeps blue in the highest of its three bytes, so this value is blue and not red.
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kLightGrey = 0xC0C0C0;
constexpr int kAnswerMax = 8000;
// Limit for the text of a hidden entry. Scale_PaintEntry sizes its buffer as this plus 8, so a
// change here changes both.
constexpr int kHiddenMax = 100;

// The kinds whose answer is loaded as one coded number. A scale of another kind on a tile with a
// box layout gets no coded answer in Scale_LoadShownAnswer.
bool IsBoxKind(const SCALE_RCD* s) {
    int k = Scale_Kind(s);
    return k == SC_CHECKBOX || k == SC_RATING || k == SC_RANK;
}

// The question whose answer is a respondent login's password or PIN.
bool IsLoginSecret(int question, const DOCUMENT* d) {
    const WEB_SETTINGS* w = scl::Web(d);
    // The test for question numbers below 1 keeps a tile without a question from matching a 0 in
    // the settings.
    if (!w || question < 1) return false;
    if (Doc_LoginSessionQst(w) == question) return true;
    return w->login && Login_GetPwdQst(w->login) == question;
}

// The painter's font and colour, put back when painting ends.
class FONT_KEEP {
public:
    // The painter is borrowed and must outlive this object. Scale_PaintAnsArea creates it before
    // any style is selected, so the saved values are those of the caller.
    explicit FONT_KEEP(PRINTPAINT* p) : p_(p) {
        p->SaveFont(&face_, &size_, &bold_, &italic_, &underline_, &colour_, &lh_);
    }
    // Runs on every way out of the painting function, early returns included. A size below 80,
    // such as the 0 the field starts with, is not set back, and nothing is set while an error is
    // pending.
    ~FONT_KEEP() {
        if (size_ >= 80 && !ScErr_Pending())
            p_->SetFont(face_, size_, bold_, italic_, underline_, colour_, lh_, 0);
    }

private:
    PRINTPAINT* p_;
    int face_ = 0, size_ = 0, bold_ = 0, italic_ = 0, underline_ = 0, lh_ = 0;
    COLORREF colour_ = 0;
};

// The painter's current font in another colour.
void TextColour(PRINTPAINT* p, COLORREF c) {
    // Reads the whole current font and sets it again with just the colour changed. Callers select
    // their style first and recolour it afterwards, so the style's face, size and line height stay
    // in force.
    int face, size, bold, italic, underline, lh;
    COLORREF old;
    p->SaveFont(&face, &size, &bold, &italic, &underline, &old, &lh);
    if (old != c && size >= 80) p->SetFont(face, size, bold, italic, underline, c, lh, 0);
}

// The short text on a button or inside a circle. A rating scale is asked by box code and the other
// kinds by the value at the position; the three special boxes replace either number with a marker
// of their own.
std::string Legend(const SCALE_RCD* s, const TILE_REF* t, const scl::POS& q) {
    int v = Qst_AnsPosToValue(t, q.pos, s);
    int n = Scale_Kind(s) == SC_RATING ? q.code : v;
    if (q.code == ANS_BOX_OTHER) n = 0xFFFE;
    if (q.code == ANS_BOX_NA) n = 0xFFFD;
    if (q.code == ANS_BOX_NO_ANSWER) n = 0xFFFF;
    // Room for two characters and the terminator; the zeros make it an empty text if nothing is
    // written.
    char out[3] = {};
    Scale_GetPosLegend(s, n, out);
    return out;
}

// A text wrapped at the width, 180 twips wider per attempt until it wraps.
int WrapGrowing(PRINTPAINT* p, const char* text, TEXTWRAP** wrap, int width) {
    // A width of 0 or less, as from an empty rectangle, is raised to 1 so that the growing can
    // start.
    width = std::max(width, 1);
    // Wrap gives non-zero while the text does not fit. Starting at 1000, two failures give 1180
    // and then 1360, which is returned. The last attempt is made at 32767, so the loop ends even
    // for a text that never fits.
    while (scl::Wrap(p, text, wrap, width) && !ScErr_Pending() && width < 32767)
        width = std::min(32767, width + 180);
    return width;
}

// The answer written into a rectangle in the answer style.
void WriteAnswer(PRINTPAINT* p, const DOCUMENT* doc, const std::string& text, const RECT& r,
                 int align, int firstLineBottom) {
    // Leaves the answer style selected, so a caller that goes on with label text must select its
    // own style again. An empty text returns before the style is touched.
    if (text.empty()) return;
    scl::Select(p, scl::AnswerStyle(p, doc));
    scl::WRAPS w(1);
    int width = WrapGrowing(p, text.c_str(), &w[0], r.right - r.left);
    if (!w[0] || ScErr_Pending()) return;
    // A firstLineBottom of 0 or more puts the bottom of the first line there, as when writing on a
    // ruled line; -1 starts at the top of the rectangle. The line height is that of the answer
    // style, so the style has to be selected before this.
    int y = firstLineBottom >= 0 ? firstLineBottom - p->lineHeight : r.top;
    // Right-aligned text keeps its right edge when the width had to grow: with r.right at 5000 and
    // a width of 1360 it starts at 3640, even if that is left of the rectangle.
    int x = align == 2 ? r.right - width : r.left;
    p->TextOutA(text.c_str(), w[0], POINT{x, y}, width, align, 0, 0, 0);
}

// Walks an answer along the pattern: a literal takes the answer's character
// when it is that literal (answers are kept with or without them); a
// placeholder takes the next character.
class ANS_CURSOR {
public:
    // Keeps a reference and no copy, so the string must live as long as the cursor. Both users
    // hold it in a named local for that reason.
    explicit ANS_CURSOR(const std::string& a) : a_(a) {}
    // For the pattern 99-99, the answer "12-34" steps over its dash here, while "1234" has '3'
    // next and stays where it is. Either way the next placeholder gets '3'. Just the first
    // character of the literal is compared.
    void Literal(const std::string& lit) {
        if (!lit.empty() && i_ < a_.size() && a_[i_] == lit[0]) ++i_;
    }
    // Gives 0 once the answer is used up, which callers take as a cell still to be filled in; a
    // short or empty answer needs no other check.
    char Next() { return i_ < a_.size() ? a_[i_++] : 0; }

private:
    const std::string& a_;
    size_t i_ = 0;
};

// The symbol of a number scale's format and whether it leads the number:
// "%" for a percentage, the currency symbol for a currency.
bool NumberSymbol(const SCALE_RCD* s, std::string* symbol, bool* leads) {
    if (Scale_Kind(s) != SC_NUMBERS) return false;
    int style = Scale_NumFmtStyle(s->numFmt);
    if (style == 3) {
        *symbol = "%";
        *leads = false;
        return true;
    }
    if (style == 2) {
        int c = Scale_NumFmtCurrency(s->numFmt);
        // A currency number outside the table means no symbol, and the table is not read.
        if (c < 0 || c >= kScCurrencyCount) return false;
        *symbol = Scale_Currencies[c].symbol;
        *leads = !(Scale_Currencies[c].flags & 1);
        // A currency with an empty symbol counts as having none, so callers do not draw an empty
        // text.
        return !symbol->empty();
    }
    return false;
}

// Draws with the pen that is current, so the caller chooses the pen first.
void Line(PRINTPAINT* p, int x0, int y0, int x1, int y1) {
    POINT pts[2] = {{x0, y0}, {x1, y1}};
    p->Polyline(pts, 2, 0);
}

// The last argument names the unit of the rectangle: 1 for device pixels, as in the bar graph, and
// 0 for twips, as in the list and the tick cells. Mixing them up misplaces the fill.
void FillColour(PRINTPAINT* p, const RECT& r, COLORREF c, int pixels) {
    HBRUSH b = MvGdi_CreateBrush(LOGBRUSH{0, c, 0});
    // Without a brush the fill is left out and painting goes on. A brush that was made is deleted
    // below, so none is left over.
    if (!b) return;
    p->FillRect(r, pixels, b);
    MvGdi_DeleteObject(b);
}

} // namespace

// ---- Shown answer ----

namespace {

// Form n's text of the question's answer part in a language slot, at most
// kAnswerMax - 1 characters; false when there is none or it is empty.
bool AnswerText(int question, int part, int form, int language, std::string* out) {
    // Part 0 is the answer itself and part 1 the text that goes with the "other" box. The text is
    // copied into the caller's string, so later calls into the answer layer cannot change it.
    const char* text = nullptr;
    if (Ans_GetAnsText(question, part, form, language, &text) != 0 || !text || !*text) return false;
    out->assign(text, strnlen(text, kAnswerMax - 1));
    return true;
}

} // namespace

// Fills the answer from one of two sources: a text handed in by the caller, or the stored answer
// of a form. The flags tell which fields count, and painters test them before reading a field.
// With form 0, no question or no scale, the result stays empty.
void Scale_LoadShownAnswer(SHOWN_ANS* shown, int question, const SCALE_RCD* scale,
                           const DOCUMENT* doc, int hasBoxLayout, int form, int screen,
                           const char* text) {
    if (!shown) return;
    *shown = SHOWN_ANS();
    if (ScErr_Pending()) return;
    // A text that is given wins over the form, even when it is empty; an empty one just leaves the
    // answer flag off, so the area is painted as unanswered.
    if (text) {
        shown->text = text;
        if (!shown->text.empty()) shown->flags |= SHOWN_ANSWER;
    } else if (form != 0 && question > 0 && scale) {
        // Asked for output other than the screen only. A question skipped on this form keeps the
        // empty answer set above and is painted blank.
        if (!screen && Hook_Call(kSrcEntry, Scale_PaintLookups().skippedByForm, question)) return;
        const int lang = doc ? doc->language : 0;
        // A tile with boxes needs a code or bits to compare its boxes with, while an entry without
        // boxes needs the text. This has to match the tile, which is why the caller passes whether
        // tile->box is set.
        if (hasBoxLayout) {
            const uint8_t* bits = nullptr;
            int v = 0;
            if (Scale_Kind(scale) == SC_CHECKBOX && Scale_IsMulti(scale)) {
                if (!Ans_GetMultiAnsBits(question, 0, form, &bits) && bits) {
                    // The bits live in the answer layer's shared buffer.
                    std::memcpy(shown->bits, bits,
                                std::min(sizeof shown->bits, size_t(kAnsTextBufSize)));
                    // SHOWN_BITS tells Scale_IsPosAnswered to read the bits and leave the coded
                    // number alone; SHOWN_ANSWER alone means the coded number or the text counts.
                    shown->flags |= SHOWN_BITS | SHOWN_ANSWER;
                }
            } else if (IsBoxKind(scale) && !Ans_GetCodedAns(question, 0, form, &v)) {
                shown->coded = v;
                shown->flags |= SHOWN_ANSWER;
            }
        } else if (AnswerText(question, 0, form, lang, &shown->text)) {
            shown->flags |= SHOWN_ANSWER;
        }
        // Loaded whether or not an answer was found above, and under its own flag, since it is
        // painted in a rectangle of its own beside the boxes.
        if (Scale_Kind(scale) == SC_CHECKBOX && Scale_HasOther(scale) &&
            AnswerText(question, 1, form, lang, &shown->other))
            shown->flags |= SHOWN_OTHER;
    }
    // A login's password or PIN is never shown in the clear.
    if (IsLoginSecret(question, doc)) {
        // Comes after both sources, so a text handed in by the caller is masked like a stored one.
        // Each character becomes one star and the length stays the same.
        std::fill(shown->text.begin(), shown->text.end(), '*');
        std::fill(shown->other.begin(), shown->other.end(), '*');
    }
}

// Tells whether the box with this code is part of the answer. Ordinary boxes have codes from 1 up;
// the special boxes have named codes and are tested apart. An answer without SHOWN_ANSWER marks no
// box, not even the one for no answer.
int Scale_IsPosAnswered(const SHOWN_ANS* shown, int code, const SCALE_RCD* scale) {
    if (!shown || !scale || !(shown->flags & SHOWN_ANSWER)) return 0;
    if (shown->flags & SHOWN_BITS) {
        const uint8_t* b = shown->bits;
        switch (code) {
        case ANS_BOX_NA:
            return Scale_AnsIsNa(scale, b);
        case ANS_BOX_NO_ANSWER:
            return Scale_IsAnsEmpty(scale, b, 0);
        case ANS_BOX_OTHER:
            return Scale_AnsHasOther(scale, b);
        default:
            // Box codes count from 1 and bits from 0. Code 10 gives index 9, which is bit 1 of
            // byte 1. The range test keeps the index within 32 bytes.
            return code >= 1 && code <= 256 && ((b[(code - 1) / 8] >> ((code - 1) % 8)) & 1);
        }
    }
    // The coded value as the scale stores it: ratings in tenths, the others
    // in one byte.
    uint8_t value[4] = {};
    if (Scale_Kind(scale) == SC_RATING) {
        // A rating of 7 becomes 70 in two bytes, the form Scale_AnsIsNa and Scale_AnsHasOther are
        // given below.
        int16_t r = int16_t(shown->coded * 10);
        std::memcpy(value, &r, 2);
    } else {
        value[0] = uint8_t(shown->coded);
    }
    switch (code) {
    case ANS_BOX_NA:
        // The codes 253 here and 254 below are also compared directly, as the converted value of a
        // rating no longer holds them: 253 would have become 2530.
        return Scale_AnsIsNa(scale, value) || shown->coded == 253;
    case ANS_BOX_NO_ANSWER:
        return shown->coded == 0;
    case ANS_BOX_OTHER:
        return Scale_AnsHasOther(scale, value) || shown->coded == 254;
    default:
        if (code < 1) return 0;
        // Rating boxes are numbered from 1 whatever the lowest rating is. With rateMin 5, box 3
        // stands for 3 + 5 - 1 = 7.
        if (Scale_Kind(scale) == SC_RATING) return shown->coded == code + scale->rateMin - 1;
        return shown->coded == code;
    }
}

// ---- The entry ----

void Scale_PaintAnsArea(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                        int form, int boxesOnly, int pressedBox, const char* text) {
    const uint16_t src = kSrcEntry;
    // With an error already pending nothing is painted, so the first error is the one that gets
    // reported.
    if (scl::Stop(src)) return;
    if (!p || !tile || !(tile->kindWord & TILE_REF_VALID)) return scl::Fail(src, 0xD001);
    // A grid cell stands for a question of its own, so its number comes from the cell; a plain
    // tile is one question and must have a number.
    const bool grid = scl::IsGrid(tile);
    const int question = grid ? Grid_TileCellQstNum(tile) : Tile_GetQstNum(tile);
    if (!doc || (!grid && question < 1)) return scl::Fail(src, 0xD005);
    // Painting uses the rectangles the layout stored. While the tile has updates pending these may
    // be out of date, so the caller has to bring the layout up to date first.
    if (Tile_GetUpdFlags(tile)) return scl::Fail(src, 0xF200);
    if (scl::Stop(src)) return;
    // Must stay alive to the end of the function, since the painters below change the font and do
    // not put the caller's font back.
    FONT_KEEP keep(p);
    SHOWN_ANS shown;
    if (scale)
        Scale_LoadShownAnswer(&shown, question, scale, doc, tile->box != nullptr, form,
                              p->kind == 1, text);
    const TXSTY_RCD* ls = scl::LabelStyleOf(tile);
    scl::Select(p, ls);
    const COLORREF colour = ls ? ls->colour : 0;
    RECT area;
    if (grid) {
        // The cell rectangle is used as it comes. The rectangle of a question tile is relative to
        // the tile and needs the shift below: an area from 100 to 900 in a tile at 1440 becomes
        // 1540 to 2340.
        area = Grid_TileCellAnsRect(tile);
    } else {
        area = Qst_AnsAreaRect(tile);
        TILE_POS pos{};
        Tile_GetPos(tile, &pos);
        area.left += pos.left;
        area.right += pos.left;
        area.top += pos.top;
        area.bottom += pos.top;
    }
    if (scl::Stop(src)) return;
    if (!scale) {
        // In a grid the message goes just to rows that hold an item, so heading and blank rows
        // stay free of it.
        if (!grid || Grid_TileRowHasItem(tile))
            Scale_PaintUndefined(p, doc, ls, tile, area.left, area.top);
    } else if (tile->box) {
        Scale_PaintBoxes(scale, p, doc, ls, tile, area.left, area.top, area.right, area.bottom,
                         &shown, colour, colour, boxesOnly, pressedBox);
    } else {
        Scale_PaintEntry(scale, p, doc, ls, tile, area.left, area.top, area.right, area.bottom,
                         &shown, colour, boxesOnly);
    }
    scl::Stop(src);
}

void Scale_PaintUndefined(PRINTPAINT* p, const DOCUMENT* doc, const TXSTY_RCD* labelStyle,
                          const TILE_REF* tile, int x, int y) {
    const uint16_t src = kSrcUndefined;
    // The scale is missing here by definition, so null is passed, with false as the last argument,
    // unlike the painters that work from a scale.
    if (!scl::Begin(src, p, doc, tile, nullptr, false)) return;
    scl::Select(p, labelStyle);
    p->TextOutA("[Scale Undefined]", POINT{x, y}, 0);
    scl::Stop(src);
}

// ---- Areas with boxes ----

void Scale_PaintBoxes(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                      const TXSTY_RCD* labelStyle, TILE_REF* tile, int left, int top, int right,
                      int bottom, const SHOWN_ANS* shown, COLORREF labelColour, COLORREF boxColour,
                      int boxesOnly, int pressedBox) {
    // Paints in two steps, labels first and boxes over them, both from the rectangles stored in
    // the tile's box layout. boxesOnly leaves out the first step, for repainting boxes whose
    // labels are already there.
    const uint16_t src = kSrcBoxes;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    if (!tile->box) return scl::Fail(src, 0xD011);
    const bool grid = scl::IsGrid(tile);
    const int layout = Qst_AnsAreaLayout(tile);
    const int style = scl::LabelStyle(tile->box);
    const bool list = layout == ENTRY_LIST || layout == ENTRY_PULLDOWN;
    if (!boxesOnly) {
        // The test relies on the styles with labels above having consecutive numbers, from the
        // first to the last named here. A new style of that sort has to be numbered between them.
        if (style >= LABEL_HORIZONTAL_ABOVE && style <= LABEL_LISTED_ABOVE) {
            // In a grid the labels above belong to the blank row that serves as heading, and rows
            // with items do not repeat them. A question tile paints them unless its box layout
            // turns them off.
            bool paint = grid ? Grid_TileRowIsBlank(tile) != 0 : !scl::NoLabelsAbove(tile->box);
            if (paint)
                Scale_PaintLabelsAbove(scale, p, doc, labelStyle, tile, left, top, right, bottom);
        } else {
            switch (layout) {
            case ENTRY_CIRCLE:
            case ENTRY_NUMBERED_RULER:
            case ENTRY_RULER:
                // Circles of other scales carry their labels themselves.
                if (Scale_Kind(scale) == SC_RATING)
                    Scale_PaintRatingLabels(scale, p, doc, labelStyle, tile, left, top, right,
                                            bottom, labelColour);
                break;
            case ENTRY_CHECKBOXES:
            case ENTRY_BUTTONS:
                // The layout stores a row width when all boxes stand in one row; 0 means columns,
                // which place their labels differently.
                if (scl::RowWidth(tile->box))
                    Scale_PaintRowLabels(scale, p, doc, labelStyle, tile, left, top, right, bottom,
                                         labelColour);
                else
                    Scale_PaintColumnLabels(scale, p, doc, labelStyle, tile, left, top, right,
                                            bottom, shown, labelColour);
                break;
            case ENTRY_LIST:
            case ENTRY_PULLDOWN:
                // A list draws its frame, items and answer in one go, so there is no box step
                // after it.
                Scale_PaintList(scale, p, doc, labelStyle, tile, left, top, right, bottom, shown);
                return;
            default:
                return scl::Fail(src, 0xD011);
            }
        }
    }
    if (scl::Stop(src)) return;
    // A grid row without an item can have labels but has nothing to answer, so it gets no boxes.
    if (grid && !Grid_TileRowHasItem(tile)) return;
    if (list) return;
    if (layout == ENTRY_BAR_GRAPH)
        Scale_PaintBarGraph(scale, p, doc, labelStyle, tile, left, top, right, bottom, shown,
                            pressedBox);
    else if (layout == ENTRY_NUMBERED_RULER || layout == ENTRY_RULER)
        Scale_PaintRuler(scale, p, doc, labelStyle, tile, left, top, right, bottom, shown,
                         boxColour);
    else
        Scale_PaintBoxGlyphs(scale, p, doc, labelStyle, tile, left, top, right, bottom, shown,
                             boxColour, pressedBox);
    scl::Stop(src);
}

// Draws one mark for each position that has a box, in one of three ways: a circled text, a control
// drawn in pixels, or a box in the questionnaire's checkbox style. The text of the "other" answer
// comes last.
void Scale_PaintBoxGlyphs(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                          const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                          int right, int bottom, const SHOWN_ANS* shown, COLORREF boxColour,
                          int pressedBox) {
    const uint16_t src = kSrcGlyphs;
    (void)right;
    (void)bottom;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    const int layout = Qst_AnsAreaLayout(tile);
    const int style = scl::LabelStyle(tile->box);
    const bool numbered = scl::CheckboxStyle(doc) == 1;
    const bool touch = scl::TouchStyle(doc);
    const uint32_t* colours = scl::TouchColours(doc);
    for (const scl::POS& q : scl::Positions(tile, scale)) {
        // Heading positions have a label but cannot be chosen, so no box is drawn for them.
        if (scl::IsLabelOnly(scale, q.code)) continue;
        RECT r = scl::BoxRect(tile, q.code, left, top);
        const int answered = Scale_IsPosAnswered(shown, q.code, scale);
        if (layout == ENTRY_CIRCLE) {
            TextColour(p, boxColour);
            // A rating, or a scale whose labels stand elsewhere, shows a short number or legend in
            // the middle of its rectangle. Otherwise the whole label is itself what gets circled,
            // and it starts at the left edge.
            if (Scale_Kind(scale) == SC_RATING || style != LABEL_RIGHT_OF_BOXES) {
                std::string t;
                if (q.code == ANS_BOX_NA)
                    t = scl::PosLabel(tile, q.pos, scale, doc, 4);
                else if (Scale_Kind(scale) == SC_CHECKBOX)
                    t = Legend(scale, tile, q);
                else
                    t = std::to_string(Qst_AnsPosToValue(tile, q.pos, scale));
                // The last argument of this TextOutA is the alignment about the given point: 0
                // left, 1 centred, 2 right.
                p->TextOutA(t.c_str(), POINT{(r.left + r.right) / 2, (r.top + r.bottom - h) / 2},
                            1);
            } else {
                p->TextOutA(scl::PosLabel(tile, q.pos, scale, doc, 1).c_str(), POINT{r.left, r.top},
                            0);
            }
            if (answered) {
                scl::UsePenTw(p, 10, boxColour);
                // Reaches an eighth of a line height past the text on each side, 30 twips for a
                // line of 240, so that the frame does not touch the characters.
                p->Rectangle(RECT{r.left - h / 8, r.top, r.right + h / 8, r.bottom}, 0);
            }
        } else if (layout == ENTRY_BUTTONS || touch) {
            RECT px;
            // Gfx_DrawControl is given pixels, while the stored rectangles are in twips.
            p->TwipToPix(&px, r);
            std::string legend = layout == ENTRY_BUTTONS ? Legend(scale, tile, q) : std::string();
            Gfx_DrawControl(p, layout == ENTRY_BUTTONS ? GFX_LEGEND_BUTTON : GFX_TOUCH_BUTTON,
                            px.left, px.top, px.right, px.bottom, 0, answered,
                            pressedBox && pressedBox == q.code, 0, legend.c_str(), nullptr,
                            POINT{0, 0}, colours);
        } else {
            Scale_DrawBox(scale, p, r.left, r.top, doc, BOX_ALIGN_LEFT, answered, boxColour,
                          numbered ? q.pos + 1 : q.code, scl::FormStart(tile->box));
        }
        if (scl::Stop(src)) return;
    }
    if (shown && (shown->flags & SHOWN_OTHER) && !shown->other.empty()) {
        // The layout leaves this rectangle empty when the "other" text has no room of its own, and
        // then the text is not painted.
        RECT r1 = scl::BoxRect(tile, ANS_BOX_EXTRA, left, top);
        if (!scl::Empty(r1)) WriteAnswer(p, doc, shown->other, r1, 0, -1);
        // WriteAnswer has switched to the answer style.
        scl::Select(p, labelStyle);
    }
    scl::Stop(src);
}

void Scale_PaintRowLabels(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                          const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                          int right, int bottom, COLORREF colour) {
    const uint16_t src = kSrcRowLabels;
    (void)right;
    (void)bottom;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    scl::Select(p, labelStyle);
    TextColour(p, colour);
    int cell = 0;
    // Gives the distance from the left edge of a box to its label. The glyph painter starts the
    // box at r.left, so the label starts one such cell further on.
    Scale_BoxCellMetrics(scale, p, doc, &cell, nullptr, nullptr);
    for (const scl::POS& q : scl::Positions(tile, scale)) {
        RECT r = scl::BoxRect(tile, q.code, left, top);
        // A heading has no box and takes the place where the box would be: with r.left 500 and a
        // cell of 300 it starts at 500 and not at 800.
        int x = scl::IsLabelOnly(scale, q.code) ? r.left : r.left + cell;
        p->TextOutA(scl::PosLabel(tile, q.pos, scale, doc, 1).c_str(), POINT{x, r.top}, 0);
    }
    scl::Stop(src);
}

// A rating row names just its two ends. The label of the lowest box starts at the left edge and
// that of the highest one ends at the right, and both stand on the top line of the area.
void Scale_PaintRatingLabels(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                             const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                             int right, int bottom, COLORREF colour) {
    const uint16_t src = kSrcRatingLabels;
    (void)bottom;
    if (!scl::Begin(src, p, doc, tile, nullptr, false)) return;
    const int layout = Qst_AnsAreaLayout(tile);
    if (Scale_Kind(scale) != SC_RATING ||
        (layout != ENTRY_CIRCLE && layout != ENTRY_NUMBERED_RULER && layout != ENTRY_RULER))
        return scl::Fail(src, 0xD011);
    scl::Select(p, labelStyle);
    TextColour(p, colour);
    const int h = p->lineHeight;
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    // These point into the vector above, which must not be changed while they are in use.
    const scl::POS* first = nullptr;
    const scl::POS* last = nullptr;
    const scl::POS* na = nullptr;
    for (const scl::POS& q : positions) {
        if (q.code == ANS_BOX_NA) {
            na = &q;
        } else if (q.code > 0) {
            if (!first) first = &q;
            last = &q;
        }
    }
    if (!first) return;
    int v0 = 0, v1 = 0;
    std::string l = scl::PosLabel(tile, first->pos, scale, doc, 4, &v0);
    std::string r = scl::PosLabel(tile, last->pos, scale, doc, 4, &v1);
    if (layout == ENTRY_NUMBERED_RULER) {
        // The numbers stand on the inner side of both labels, next to the ruler: "Poor 1" on the
        // left and "7 Good" on the right for a scale from 1 to 7.
        l += " " + std::to_string(v0);
        r = std::to_string(v1) + " " + r;
    }
    p->TextOutA(l.c_str(), POINT{left, top}, 0);
    int x = right;
    // An ANS_BOX_NA box takes the right end of the row, so the label has to end one line height
    // before it. With the box at 6000 and a line of 240 the label ends at 5760.
    if (na) x = scl::BoxRect(tile, ANS_BOX_NA, left, top).left - h;
    p->TextOutA(r.c_str(), POINT{x, top}, 2);
    scl::Stop(src);
}

void Scale_PaintRuler(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                      const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                      int right, int bottom, const SHOWN_ANS* shown, COLORREF colour) {
    const uint16_t src = kSrcRuler;
    (void)right;
    (void)bottom;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    scl::UsePenTw(p, 10, colour);
    // The answered step is filled without a brush of its own, so the brush has to be chosen here.
    p->UseBrush(LOGBRUSH{0, colour, 0});
    std::vector<RECT> steps;
    // Runs parallel to steps: entry i of both is the same box. ANS_BOX_NA is kept out, since it is
    // no point on the line.
    std::vector<scl::POS> stepPos;
    const scl::POS* na = nullptr;
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    for (const scl::POS& q : positions) {
        if (q.code == ANS_BOX_NA) {
            na = &q;
        } else if (q.code > 0) {
            steps.push_back(scl::BoxRect(tile, q.code, left, top));
            stepPos.push_back(q);
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const RECT& r = steps[i];
        const int cx = (r.left + r.right) / 2;
        if (Scale_IsPosAnswered(shown, stepPos[i].code, scale)) {
            // The answered step is a filled block in place of its tick, at the ends as well.
            p->FillRect(r, 0);
        } else if (i == 0 || i + 1 == steps.size()) {
            Line(p, cx, r.top, cx, r.bottom);
        } else {
            // Inner ticks are shorter than the end ticks, a third of the height up and down from
            // the middle. For a height of 300 the reach is 99 and the tick 198 long.
            const int mid = (r.top + r.bottom) / 2, reach = int(0.33 * (r.bottom - r.top));
            Line(p, cx, mid - reach, cx, mid + reach);
        }
    }
    if (!steps.empty()) {
        const int mid = (steps.front().top + steps.front().bottom) / 2;
        // The base line runs between the centres of the first and last step, so that it meets the
        // end ticks and does not stick out past them.
        Line(p, (steps.front().left + steps.front().right) / 2, mid,
             (steps.back().left + steps.back().right) / 2, mid);
    }
    if (na) {
        RECT r = scl::BoxRect(tile, ANS_BOX_NA, left, top);
        // Nothing has selected a font in this function so far, and the label below needs one.
        scl::Select(p, labelStyle);
        p->TextOutA(scl::PosLabel(tile, na->pos, scale, doc, 4).c_str(),
                    POINT{(r.left + r.right) / 2, r.top}, 1);
        if (Scale_IsPosAnswered(shown, ANS_BOX_NA, scale)) p->Rectangle(r, 0);
    }
    scl::Stop(src);
}

void Scale_PaintBarGraph(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                         const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                         int right, int bottom, const SHOWN_ANS* shown, int pressedBox) {
    const uint16_t src = kSrcBarGraph;
    if (!scl::Begin(src, p, doc, tile, nullptr, false)) return;
    scl::Select(p, labelStyle);
    // The controls and the bar have to meet without gaps in pixels, so sizes are fetched in twips
    // and converted once, and the controls are then placed by pixel arithmetic.
    int bh = 0, bw = 0, gap = 0;
    Scale_EntryBoxMetrics(scale, p, tile, doc, &bh, &bw, nullptr, nullptr, &gap, nullptr);
    if (scl::Stop(src)) return;
    POINT o;
    p->TwipToPix(&o, POINT{left, top});
    const int bwp = int(p->TwipToPixWd(bw)), bhp = int(p->TwipToPixHt(bh));
    const int gapPx = int(p->TwipToPixWd(gap));
    // The two arrays go together by index: control i is drawn pressed when pressedBox is code i.
    // Their order is also the order from left to right.
    static const int kTypes[3] = {GFX_TRACK, GFX_ARROW_UP, GFX_ARROW_DOWN};
    static const int kCodes[3] = {ANS_BOX_BAR3, ANS_BOX_BAR1, ANS_BOX_BAR2};
    int x = o.x;
    for (int i = 0; i < 3; ++i) {
        Gfx_DrawControl(p, kTypes[i], x, o.y, x + bwp, o.y + bhp, 0, 0,
                        pressedBox && pressedBox == kCodes[i], 0, nullptr, nullptr, POINT{0, 0},
                        scl::TouchColours(doc));
        // The extra pixel keeps neighbouring controls apart even when the gap rounds to 0. With a
        // width of 20 and a gap of 3 each starts 24 pixels after the one before.
        x += bwp + 1 + gapPx;
    }
    RECT bar;
    // The bar begins just past three box widths, where the controls are: a width of 250 gives an
    // offset of 752 twips. From here on the rectangle is in pixels.
    p->TwipToPix(&bar, RECT{left + int(3.01 * bw), top, right, bottom});
    if (shown && (shown->flags & SHOWN_ANSWER) && scale) {
        // Turns the answer into a box number counted from 1. With rateMin 0 a rating of 4 is box
        // 5; the other kinds already use box numbers.
        int k = Scale_Kind(scale) == SC_RATING ? shown->coded - scale->rateMin + 1 : shown->coded;
        POINT end;
        // The bar ends at the centre of the answered box. With a step of 300 and the first centre
        // at 150, box 3 gives 300 * 2 + 150 = 750 twips from the left.
        p->TwipToPix(&end, POINT{left + Qst_AnsAreaUsedBoxStep(tile) * (k - 1) +
                                     Qst_AnsAreaFirstBoxCentre(tile),
                                 top});
        // Keeps the end within the bar, so a number below the first or beyond the last box cannot
        // paint over the controls or past the right edge.
        int stop = std::max(bar.left + 2, std::min(int(end.x), int(bar.right)));
        FillColour(p, RECT{bar.left + 2, bar.top, stop, bar.bottom}, kBlue, 1);
        // The rest of the bar is painted in the background colour, which clears a longer bar left
        // from an earlier answer. The other branch clears all of it.
        FillColour(p, RECT{stop, bar.top, bar.right, bar.bottom}, p->bkColour, 1);
    } else {
        FillColour(p, bar, p->bkColour, 1);
    }
    scl::Stop(src);
}

void Scale_PaintList(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                     const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                     int right, int bottom, const SHOWN_ANS* shown) {
    const uint16_t src = kSrcList;
    (void)right;
    (void)bottom;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    // The items are drawn in this text style, not in the label style, so the line height has to be
    // taken after the selection.
    scl::Select(p, Scale_GetTextStyle(0));
    const int lh = p->lineHeight;
    // Box 1 is the frame of the whole list here and not the box of the first answer; the items are
    // placed by counting lines inside it.
    RECT r = scl::BoxRect(tile, 1, left, top);
    if (!scl::Empty(r)) {
        scl::UsePenTw(p, 10, kBlack);
        p->UseBrush(LOGBRUSH{0, kWhite, 0});
        p->Rectangle(r, 1);
        FillColour(
            p,
            RECT{std::max(r.left, r.right - 240), r.top, r.right, std::min(r.bottom, r.top + 240)},
            kLightGrey, 0);
        const int x = r.left + 60;
        int y = r.top + 40;
        const std::vector<scl::POS> positions = scl::Positions(tile, scale);
        // A closed pull-down list shows the current answer alone, and an empty frame without one.
        if (Qst_AnsAreaLayout(tile) == ENTRY_PULLDOWN) {
            if (shown && (shown->flags & SHOWN_ANSWER)) {
                std::string t;
                if (Scale_Kind(scale) == SC_RATING) {
                    t = std::to_string(shown->coded);
                } else {
                    for (const scl::POS& q : positions)
                        if (Scale_IsPosAnswered(shown, q.code, scale)) {
                            t = scl::PosLabel(tile, q.pos, scale, doc, 1);
                            // There is room for one line, so the first answered position is shown
                            // even if several are marked.
                            break;
                        }
                }
                p->TextOutA(t.c_str(), POINT{x, y}, 0);
            }
        } else {
            // Collects headings until the next item and puts them in front of it, as headings get
            // no line of their own: "Fruit" before an answered "Apple" gives "Fruit: *Apple".
            // Several headings in a row are joined, and headings after the last item are not
            // shown.
            std::string pending;
            for (const scl::POS& q : positions) {
                std::string label = scl::PosLabel(tile, q.pos, scale, doc, 1);
                if (scl::IsLabelOnly(scale, q.code)) {
                    pending += label + ": ";
                    continue;
                }
                // Stops at the first line that would not fit whole. With the bottom at 1000, a
                // line of 240 at 800 would end at 1040, so it and the items after it are left out.
                if (y + lh > r.bottom) break;
                std::string line =
                    pending + (Scale_IsPosAnswered(shown, q.code, scale) ? "*" : "") + label;
                pending.clear();
                p->TextOutA(line.c_str(), POINT{x, y}, 0);
                y += lh;
            }
        }
    }
    // The second frame is for the "other" text. It is drawn even when there is no such text, as a
    // place to write in.
    RECT r1 = scl::BoxRect(tile, ANS_BOX_EXTRA, left, top);
    if (!scl::Empty(r1)) {
        scl::UsePenTw(p, 10, kBlack);
        p->UseBrush(LOGBRUSH{0, kWhite, 0});
        p->Rectangle(r1, 1);
        if (shown && (shown->flags & SHOWN_OTHER)) {
            scl::Select(p, scl::AnswerStyle(p, doc));
            p->TextOutA(shown->other.c_str(), POINT{r1.left + 60, r1.top + 40}, 0);
        }
    }
    // Both the list and the answer style may have been selected above; callers go on with the
    // label style.
    scl::Select(p, labelStyle);
    scl::Stop(src);
}

// Draws n joined cells to write in: a full line at the top, bottom and left, and short ticks
// between the cells, so that the characters are not shut in by full walls.
void Scale_PaintTickCells(PRINTPAINT* p, RECT cells, int n, COLORREF colour) {
    const uint16_t src = kSrcTicks;
    if (scl::Stop(src)) return;
    if (!p) return scl::Fail(src, 0xD001);
    // Also guards the division by n below.
    if (n < 1 || cells.right <= cells.left) return;
    // The white fill covers whatever is under the cells, so characters have to be written after
    // this call.
    FillColour(p, cells, kWhite, 0);
    scl::UsePenTw(p, 10, colour);
    Line(p, cells.left, cells.top, cells.right, cells.top);
    Line(p, cells.left, cells.bottom, cells.right, cells.bottom);
    Line(p, cells.left, cells.top, cells.left, cells.bottom);
    // The division drops a remainder, so the last tick meets the right edge when the width is a
    // multiple of n, as both callers pass it. Cells of 300 get ticks of 60.
    const int w = (cells.right - cells.left) / n, tick = w / 5;
    for (int i = 1; i <= n; ++i) {
        const int x = cells.left + i * w;
        Line(p, x, cells.top, x, cells.top + tick);
        Line(p, x, cells.bottom - tick, x, cells.bottom);
    }
    scl::Stop(src);
}

// ---- Written entries ----

namespace {

// Draws one column for each pattern element and one row for each digit or letter. The top row
// holds the written character and the rows under it the bubbles, with the matching one filled.
void PaintBubbles(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, const RECT& a,
                  const SHOWN_ANS* shown, COLORREF colour) {
    const int h = p->lineHeight;
    const std::vector<scl::PATT_ELEMENT> els = scl::PatternElements(scale);
    bool digits = false, letters = false;
    // A pattern that cannot be shown as bubbles gets a notice at mid-height instead. Otherwise the
    // two flags tell which sets of rows are needed.
    if (!scl::BubbleRows(els, &digits, &letters)) {
        p->TextOutA(" Pattern? ", POINT{a.left, (a.top + a.bottom - h) / 2}, 0);
        return;
    }
    int bh = 0, bw = 0;
    Scale_BoxSize(p, doc, &bh, &bw);
    // Rows and columns are set two thirds of a box apart: a box height of 180 gives a row pitch of
    // 300.
    const int rp = bh * 5 / 3, cp = bw * 5 / 3;
    std::string names;
    if (digits) names += "0123456789";
    if (letters) names += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The row names stand level with their bubbles, both ends of the rows.
    for (size_t r = 0; r < names.size(); ++r) {
        // Row 0 is kept for the written characters, hence r + 1.
        const int y = a.top + int(r + 1) * rp + (rp - h) / 2;
        const char name[2] = {names[r], 0};
        p->TextOutA(name, POINT{a.left, y}, 0);
        p->TextOutA(name, POINT{a.right, y}, 2);
    }
    const std::string answer = shown && (shown->flags & SHOWN_ANSWER) ? shown->text : "";
    ANS_CURSOR cursor(answer);
    // Centre of the first column. The one pitch before it is for the row names: with a pitch of
    // 300 the centre is at 450, and the column runs from 300 to 600.
    int cx = a.left + cp * 3 / 2;
    for (const scl::PATT_ELEMENT& e : els) {
        const int textY = a.top + (rp - h) / 2;
        // A literal has a column of its own with no bubbles, which keeps the columns in step with
        // the pattern.
        if (!e.placeholder) {
            cursor.Literal(e.literal);
            p->TextOutA(e.literal.c_str(), POINT{cx, textY}, 1);
            cx += cp;
            continue;
        }
        // The rows are named in capitals, so a small letter in the answer must be raised to match.
        // The cast matters because toupper is undefined for negative characters.
        char c = char(std::toupper(static_cast<unsigned char>(cursor.Next())));
        if (c) {
            const char t[2] = {c, 0};
            p->TextOutA(t, POINT{cx, textY}, 1);
        } else {
            scl::UsePenTw(p, 10, colour);
            // Goes down the left side, along the bottom and up the right side, which leaves a box
            // open at the top to write in.
            POINT box[4] = {{cx - bw / 2, a.top + rp / 4},
                            {cx - bw / 2, a.top + rp - rp / 8},
                            {cx + bw / 2, a.top + rp - rp / 8},
                            {cx + bw / 2, a.top + rp / 4}};
            p->Polyline(box, 4, 0);
        }
        // '?' and 'L' columns get no digit bubbles and '0' and '9' columns no letter bubbles;
        // other placeholders get both.
        const bool digitRows = e.placeholder != '?' && e.placeholder != 'L';
        const bool letterRows = e.placeholder != '0' && e.placeholder != '9';
        for (size_t r = 0; r < names.size(); ++r) {
            const bool isDigit = names[r] >= '0' && names[r] <= '9';
            // The row is passed over but still counted, so in a pattern of digits and letters the
            // letters stay level with their names.
            if ((isDigit && !digitRows) || (!isDigit && !letterRows)) continue;
            const int y = a.top + int(r + 1) * rp + (rp - bh) / 2 - h / 8;
            Scale_DrawBox(scale, p, cx, y, doc, BOX_ALIGN_CENTRE, c == names[r], colour, 0, 0);
        }
        cx += cp;
    }
}

void PaintTickBox(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, const TILE_REF* tile,
                  const RECT& a, const SHOWN_ANS* shown, COLORREF colour) {
    scl::Select(p, scl::Style(-3));
    const int h = p->lineHeight;
    const int cell = scl::CellPitch(doc);
    // The cell width is a divisor below and the step from cell to cell.
    if (cell < 1) return;
    RECT r1 = scl::BoxRect(tile, 1, a.left, a.top);
    const int two = int(p->PixToTwipHt(2));
    // Takes the height from the stored rectangle, or the standard box height if there is none,
    // less two pixels, and never below 0.
    const int cellH =
        std::max(0, (scl::Empty(r1) ? scl::BoxHeight(doc) : r1.bottom - r1.top) - two);
    const std::string answer = shown && (shown->flags & SHOWN_ANSWER) ? shown->text : "";
    ANS_CURSOR cursor(answer);
    // Centres a character in the cell that starts at x. A 0 from the cursor leaves the cell blank.
    auto writeIn = [&](int x, char c) {
        if (!c) return;
        const char t[2] = {c, 0};
        p->TextOutA(t, POINT{x + cell / 2, a.top + (cellH - h) / 2}, 1);
    };
    int x = a.left;
    if (Qst_AnsAreaLayout(tile) == ENTRY_PATTERN_BOX) {
        // Neighbouring placeholders share one strip of cells and a literal breaks it. For 99-99
        // the strips cover cells 1 to 2 and 4 to 5, and the dash stands in cell 3.
        int runStart = x, run = 0;
        // Characters are collected and written after the strips, because Scale_PaintTickCells
        // fills its cells white and would cover them.
        std::vector<std::pair<int, char>> chars;
        auto flush = [&]() {
            if (run)
                Scale_PaintTickCells(p, RECT{runStart, a.top, runStart + run * cell, a.top + cellH},
                                     run, colour);
            run = 0;
        };
        std::vector<std::pair<int, std::string>> literals;
        for (const scl::PATT_ELEMENT& e : scl::PatternElements(scale)) {
            if (e.placeholder) {
                if (!run) runStart = x;
                ++run;
                chars.push_back({x, cursor.Next()});
            } else {
                flush();
                cursor.Literal(e.literal);
                literals.push_back({x, e.literal});
            }
            x += cell;
        }
        // Draws the last strip when the pattern ends in a placeholder.
        flush();
        for (const auto& l : literals)
            p->TextOutA(l.second.c_str(), POINT{l.first + cell / 2, a.top + cellH - h}, 1);
        for (const auto& c : chars)
            writeIn(c.first, c.second);
    } else {
        // The added 1 makes up for an area one twip short: 1199 twips still hold four cells of
        // 300. Answer characters beyond the last cell are not shown.
        const int n = (a.right - a.left + 1) / cell;
        Scale_PaintTickCells(p, RECT{x, a.top, x + n * cell, a.top + cellH}, n, colour);
        for (int i = 0; i < n; ++i)
            writeIn(x + i * cell, cursor.Next());
    }
}

void PaintBarCode(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, const TILE_REF* tile,
                  const TXSTY_RCD* labelStyle, const RECT& a, const SHOWN_ANS* shown) {
    (void)doc;
    const bool font = Scale_SetBarcodeStyle() > 0;
    // The placeholders without the literals serve as sample data, so that an unanswered question
    // still shows where the bar code goes.
    std::string holders;
    for (const scl::PATT_ELEMENT& e : scl::PatternElements(scale))
        if (e.placeholder) holders += e.placeholder;
    const bool answered = shown && (shown->flags & SHOWN_ANSWER) && !shown->text.empty();
    const std::string data = answered ? shown->text : holders;
    RECT r1 = scl::BoxRect(tile, 1, a.left, a.top);
    POINT at = scl::Empty(r1) ? POINT{a.left, a.top} : POINT{r1.left, r1.top};
    if (font) {
        // A bar code of no data would be its start and stop characters alone.
        if (!data.empty()) {
            scl::Select(p, Scale_GetTextStyle(2));
            p->TextOutA(("*" + data + "*").c_str(), at, 0);
            // Moves down by the line height of the bar code style, so this has to come before the
            // label style is selected again.
            at.y += p->lineHeight;
            scl::Select(p, labelStyle);
        }
    } else {
        p->TextOutA("3/9 Barcode Font?", at, 0);
        at.y += p->lineHeight;
    }
    // The readable line under the bars shows the same data, or a notice when there is neither an
    // answer nor a pattern.
    const std::string human = answered || !holders.empty() ? data : "Barcode Pattern?";
    p->TextOutA(human.c_str(), at, 0);
}

} // namespace

// Paints entries that have no boxes to choose from. In the line and write-in layouts an answer
// takes the place of the lines or box, while the bubble, tick and bar code layouts put it into the
// form they draw.
void Scale_PaintEntry(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                      const TXSTY_RCD* labelStyle, TILE_REF* tile, int left, int top, int right,
                      int bottom, const SHOWN_ANS* shown, COLORREF colour, int boxesOnly) {
    const uint16_t src = kSrcWritten;
    (void)boxesOnly;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    scl::Select(p, labelStyle);
    TextColour(p, colour);
    const int h = p->lineHeight;
    const RECT a{left, top, right, bottom};
    const int layout = Qst_AnsAreaLayout(tile);
    // Grid cells are excluded, so in a grid the entry is laid out from the top left.
    const bool right_ = scl::RightOfText(tile) && !scl::IsGrid(tile);
    const bool answered = shown && (shown->flags & SHOWN_ANSWER) && !shown->text.empty();
    const int spacing = scl::LineSpacing(doc);
    std::string symbol;
    bool leads = false;
    const bool hasSymbol = NumberSymbol(scale, &symbol, &leads);
    switch (layout) {
    case ENTRY_LINE_TO_MARGIN:
    case ENTRY_SHORT_LINE: {
        // Beside the text the line is placed up from the bottom, otherwise one line spacing down
        // from the top; both lie a quarter of a line height higher to leave room below. With top
        // 0, h 240 and a spacing of 400 the line is at 340.
        const int firstLine = right_ ? bottom - h / 4 : top - h / 4 + spacing;
        if (answered) {
            WriteAnswer(p, doc, shown->text, a, right_ ? 2 : 0, right_ ? -1 : firstLine);
            break;
        }
        if (hasSymbol)
            p->TextOutA(symbol.c_str(), POINT{leads ? left : right, firstLine - h}, leads ? 0 : 2);
        scl::UsePenTw(p, 20, colour);
        if (right_) {
            Line(p, left + h / 3, firstLine, right, firstLine);
        } else {
            const int lines = Scale_Kind(scale) == SC_WRITTEN && layout == ENTRY_LINE_TO_MARGIN
                                  ? std::max(1, scl::EntryLines(tile->ans))
                                  : 1;
            for (int k = 1; k <= lines; ++k) {
                const int y = top - h / 4 + k * spacing;
                Line(p, left, y, right, y);
            }
        }
        break;
    }
    case ENTRY_WRITE_IN: {
        if (answered) {
            WriteAnswer(p, doc, shown->text, a, right_ ? 2 : 0, -1);
            break;
        }
        const int ebh = scl::BoxHeight(doc);
        const int lines = std::max(1, scl::EntryLines(tile->ans));
        // The box is lower than its lines by an eighth of a line, but by two pixels at least, to
        // stay clear of what follows. Two lines of 320 give 640 - 40 = 600.
        const int less = std::max(int(p->PixToTwipHt(2)), ebh / 8);
        const RECT box{left, top, right, top + ebh * lines - less};
        if (scl::Web(doc)) {
            p->UseHalfPtPen();
            p->UseBrush(LOGBRUSH{0, kWhite, 0});
            p->Rectangle(box, 1);
            // With several lines a strip of 240 twips is marked off at the right, like the scroll
            // bar of a text field.
            if (lines > 1) Line(p, right - 240, box.top, right - 240, box.bottom);
        } else if (scl::Kiosk(doc)) {
            scl::UsePenTw(p, 10, colour);
            p->UseBrush(LOGBRUSH{0, kWhite, 0});
            // Uses the whole area, while the other two forms use the box worked out from the
            // number of lines.
            p->Rectangle(RECT{left, top, right, bottom}, 1);
        } else {
            scl::UsePenTw(p, 10, colour);
            p->UseBrush(LOGBRUSH{0, colour, 0});
            p->ShadowBox(box, ebh / 10, 0);
        }
        if (hasSymbol) {
            // Centres the symbol in the height of the box. It comes after the box, whose fill
            // would cover it.
            const int y = box.top + (box.bottom - box.top - h) / 2;
            if (leads)
                p->TextOutA(symbol.c_str(), POINT{box.left + h / 8, y}, 0);
            else
                p->TextOutA(symbol.c_str(), POINT{box.right - ebh / 5, y}, 2);
        }
        break;
    }
    case ENTRY_NO_VISIBLE:
        if (answered) {
            // The 8 extra bytes go with the 8 characters of the opening mark; the closing bracket
            // is added after the text has been cut to the limit.
            std::vector<char> text(kHiddenMax + 8, 0);
            std::strcpy(text.data(), "[HIDDEN=");
            ScUtil()->StrCatEllipsis(text.data(), shown->text.c_str(), kHiddenMax);
            std::strcat(text.data(), "]");
            p->TextOutA(text.data(), POINT{left, top}, 0);
        } else if (scl::Web(doc)) {
            p->TextOutA("[HIDDEN]", POINT{left, top}, 0);
        }
        break;
    case ENTRY_BUBBLES:
        PaintBubbles(scale, p, doc, a, shown, colour);
        break;
    case ENTRY_PATTERN_BOX:
    case ENTRY_TICK_BOX:
        PaintTickBox(scale, p, doc, tile, a, shown, colour);
        break;
    case ENTRY_BAR_CODE:
        PaintBarCode(scale, p, doc, tile, labelStyle, a, shown);
        break;
    default:
        return scl::Fail(src, 0xD011);
    }
    // The answer, tick and bar code painters may have selected other styles, so the label style is
    // set again for whatever follows.
    scl::Select(p, labelStyle);
    scl::Stop(src);
}
