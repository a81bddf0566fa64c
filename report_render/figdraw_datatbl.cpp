// Data Table figures: the form list, column headings and cell texts, the
// cell fitting, the grid and form-list layouts, paint and HTML.
#include "report_render/figdraw_datatbl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "answers/ans_access.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "render/fmt_progress.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report/itemref.h"
#include "report/qgroup.h"
#include "report/tally.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_tblbar.h"
#include "report_render/figdraw_text.h"
#include "report_render/line_list.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_number.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

// These codes go as the source argument to Refuse, Fail, Leave and Report, so an error tells which
// step raised it. One layout pass can pass through several of them, since the grid and the list
// call the form, label, answer and fitting steps.
constexpr uint16_t kSrcGrid = 0x62F8;
constexpr uint16_t kSrcPaint = 0x62F2;
constexpr uint16_t kSrcHtml = 0x62FC;
constexpr uint16_t kSrcList = 0x6DD4;
constexpr uint16_t kSrcLabel = 0x6DD5;
constexpr uint16_t kSrcAnswer = 0x6DDC;
constexpr uint16_t kSrcFit = 0x6DDF;
constexpr uint16_t kSrcRows = 0x6DE2;
constexpr uint16_t kSrcForms = 0x6D6E;

// A width setting equal to this takes the automatic greatest width in the grid, just as a setting
// of zero or less does.
constexpr int kAuto = -32767;
constexpr int kLabelMax = 300;
constexpr int kHeadingLines = 6;
constexpr const char* kMoreForms = "More forms -- change limit in Document Properties.";

TILE_FIG_DATATBL* Part(const TILE_REF* ref) {
    return ref ? ref->figDataTbl : nullptr;
}

// The result picks how a choice is shown: 1 gives a code, 2 a label, and 0 a number. A ref without
// a data table part reads as 0, because DataTbl_Options then returns 0.
int Display(const TILE_REF* ref) {
    return int((DataTbl_Options(ref) & DTBL_DISPLAY) >> 1);
}

// The form choice: the filter form select and the range (see fig_tile).
void Choice(const TILE_FIG_DATATBL* d, int* formSel, int32_t* first, int32_t* last) {
    // The choice lies in raw bytes: a 16-bit select at offset 0 and two 32-bit form numbers at
    // offsets 4 and 8. Copying with memcpy avoids reading them through a cast pointer, which could
    // break alignment and aliasing rules.
    int16_t s = 0;
    std::memcpy(&s, d->reserved84, 2);
    std::memcpy(first, d->reserved84 + 4, 4);
    std::memcpy(last, d->reserved84 + 8, 4);
    *formSel = s;
}

// A figure without stubs gives a null pointer with a count of 0, so loops bounded by the count do
// not touch the pointer.
const FIG_ITEM* Items(const FIGURE* fig, int* n) {
    *n = fig->stubs ? fig->stubs->count : 0;
    return fig->stubs ? fig->stubs->items : nullptr;
}

// Three bits give 0 to 7, but just 0 to 4 have names and texts, so callers have to allow for the
// rest.
int Property(const FIG_ITEM* item) {
    return int((item->flags >> 2) & 7);
}

const SCALE_RCD* ScaleOf(const FIG_ITEM* item) {
    const int q = ItemRef_QstNum(item->item);
    QST_STORE* s = Qst_ProjectStore();
    // Question numbers start at 1. A number outside the store gives null, which also covers items
    // that are not questions.
    return q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
}

QGROUP* GroupOf(const FIG_ITEM* item) {
    const int g = ItemRef_GroupNum(item->item);
    return g ? QGroup_Get(QGroup_ProjectList(), g) : nullptr;
}

// The text a display mode gives for output n of a group.
std::string OutputText(QGROUP* g, int n, int display) {
    char buf[32];
    if (display == 1) {
        char code[4] = "";
        QGroup_GetOutputCode(g, n, code);
        return code;
    }
    if (display == 2) {
        const char* l = QGroup_GetOutputLabel(g, n);
        // A std::string must not be built from a null pointer, so a missing label becomes an empty
        // text.
        return l ? l : "";
    }
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

std::string Value(float v) {
    // A tally's empty marker shows as a blank cell; other values get one decimal, so 4 becomes
    // "4.0".
    if (Tally_IsEmptyValue(v)) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%0.1f", double(v));
    return buf;
}

} // namespace

// Builds a text with as many digits as n, to measure a column before its numbers are known: -120
// gives "-888" and 250 gives "888". Classify uses it for counts and for the ends of a rating
// scale.
std::string FigDraw_DigitMask(long n) {
    std::string s = n < 0 ? "-" : "";
    // Negating in unsigned arithmetic keeps the lowest long value defined, where -n would
    // overflow.
    unsigned long m = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    // The body runs before the test so that 0 still gives one digit, "8".
    do {
        s += '8';
        m /= 10;
    } while (m);
    return s;
}

const char* DataTbl_PropertyName(int n) {
    static const char* const kNames[] = {"Form Number", "Form Created By", "Form Created On",
                                         "Questionnaire", "Form Unique ID"};
    return n >= 0 && n <= 4 ? kNames[n] : "???";
}

uint32_t DataTbl_Options(const TILE_REF* ref) {
    const TILE_FIG_DATATBL* d = Part(ref);
    return d ? d->word72 : 0;
}

// Joins a form's outputs with semicolons, writing a share in front unless it is exactly 1. The
// parts (1, "A") and (0.5, "B") give "A;0.50@B".
std::string DataTbl_JoinComponents(const std::vector<std::pair<float, std::string>>& parts) {
    std::string out;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += ";";
        if (parts[k].first != 1.0f) {
            char w[48];
            std::snprintf(w, sizeof w, "%0.2f@", double(parts[k].first));
            out += w;
        }
        out += parts[k].second;
    }
    return out;
}

// ---- The forms listed ----

int DataTbl_ListForms(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, std::vector<int32_t>* forms) {
    // Fills forms with the form numbers that pass the selection, in number order or by the sort
    // keys, and records in word72 whether the limit applied. The vector is cleared first, and an
    // error part way can leave it partly filled, so callers must test the result before using it.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcForms)) return TopErr(u);
    if (!fig) return Fail(u, kSrcForms, 0xD003);
    if (!forms) return Fail(u, kSrcForms, 0xD001);
    TILE_FIG_DATATBL* d = Part(ref);
    if (!d) return Fail(u, kSrcForms, 0xD005);
    forms->clear();
    const int n = Ans_GetFormCount();
    int filter = 0;
    int32_t first = 0, last = 0;
    Choice(d, &filter, &first, &last);
    bool cut = false;
    // A filter replaces the stored range: all forms are candidates and the selection decides.
    // Otherwise the range applies, with a last form of zero or less meaning an open end, and the
    // form limit is considered just in that case.
    if (filter) {
        first = 1;
        last = n;
    } else {
        // The inner max keeps the clamp's bounds in order when there are no forms. With 50 forms,
        // a stored range of 0 to 80 becomes 1 to 50.
        first = std::clamp<int32_t>(first, 1, std::max(1, n));
        if (last <= 0) {
            cut = (d->word72 & DTBL_LIMIT_200) && n > kDataTblFormLimit;
            last = cut ? kDataTblFormLimit : n;
        }
        last = std::clamp<int32_t>(last, first, std::max<int32_t>(first, n));
    }
    // The filter as the tally's selection: a form select, or the report's
    // Report On value of its current step. Under Report On every figure
    // lists the step's forms only, as every other figure counts them.
    TALLY_KEY key{};
    const int docNum = FigCalc_DocNumber(doc);
    // A positive filter is a form select and a negative one stands for the Report On step. The
    // step also goes into selC whatever the filter is, so the two conditions are set side by side.
    if (filter > 0) Tally_SelFormSel(&key.selA, filter);
    if (filter < 0) key.selA = Tally_RptOnStepWord(docNum);
    key.selC = Tally_RptOnStepWord(docNum);
    int weighted = 0;
    if (int p = Tally_CheckSelects(&key, &weighted, docNum)) return p;
    SORT_KEYS keys{};
    bool sorted = false;
    // Bits 5, 6 and 7 of word72 give the direction of the three sort keys in turn. One key that is
    // not zero is enough to turn sorting on.
    for (int k = 0; k < 3; ++k) {
        keys.key[k] = d->dtValue[k];
        keys.descending[k] = int((d->word72 >> (5 + k)) & 1);
        sorted |= keys.key[k] != 0;
    }
    // Tally_NextForm moves form on from the number it is given, so the walk starts one below the
    // first wanted form. Stopping at the first number past last relies on the forms coming in
    // rising order.
    int form = first - 1;
    float weight = 0;
    for (;;) {
        const int r = Tally_NextForm(&key, &form, &weight, docNum);
        // A pending error is looked at before r, so that a failed step is not taken for the normal
        // end of the forms.
        if (Pending(u)) return Leave(u, kSrcForms);
        if (r < 0 || form > last) break;
        if (r > 0) return r;
        if (form < first) continue;
        if (!sorted) {
            forms->push_back(form);
            continue;
        }
        // Sorting is by insertion: the position is looked up among the forms already placed, so
        // the vector must stay sorted between steps. With found 0 and insert 1 the form goes to
        // the front; with found 3 it goes in after the first three. The clamp keeps the iterator
        // within the vector.
        int found = 0, insert = 0;
        Ans_FindSortPos(&keys, form, forms->data(), int(forms->size()), &found, &insert);
        if (Pending(u)) return Fail(u, kSrcForms, 0xD011);
        const int at = found ? found : insert - 1;
        forms->insert(forms->begin() + std::clamp(at, 0, int(forms->size())), form);
    }
    // The flag is cleared as well as set, so a list that no longer reaches the limit drops its
    // note. The grid layout reads it to reserve a line and the paint to write the note, so both
    // depend on this call having run.
    d->word72 = cut ? d->word72 | DTBL_CUT : d->word72 & ~DTBL_CUT;
    return 0;
}

// ---- Headings and cells ----

int DataTbl_ColumnLabel(FIGURE* fig, const FIG_ITEM* item, DOCUMENT* doc, TILE_REF* ref,
                        std::string* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLabel)) return TopErr(u);
    if (!fig || !item) return Fail(u, kSrcLabel, 0xD003);
    if (!out) return Fail(u, kSrcLabel, 0xD001);
    out->clear();
    // An own label needs both the flag and a text. Under full control it stands alone for any kind
    // of item; without full control it replaces just a question's report label and keeps the
    // number prefix.
    const bool own = (item->flags & FIGITEM_OWN_LABEL) && item->label;
    if ((DataTbl_Options(ref) & DTBL_FULL_CONTROL) && own) {
        // The length is bounded rather than taken with strlen, so reading stops after 300
        // characters even if no terminator has come by then.
        out->assign(item->label, strnlen(item->label, kLabelMax));
        return 0;
    }
    // Groups are tested before questions and properties. Their text is turned into plain text in a
    // local buffer first, and the 300 character limit then applies to the result.
    if (ItemRef_GroupNum(item->item)) {
        const char* t = ItemRef_GetText(&item->item);
        char plain[10001];
        PlainText(u, t ? t : "", plain);
        out->assign(plain, strnlen(plain, kLabelMax));
        return Pending(u) ? Leave(u, kSrcLabel) : 0;
    }
    const int q = ItemRef_QstNum(item->item);
    if (q <= 0) {
        *out = DataTbl_PropertyName(Property(item));
        return 0;
    }
    // The number prefix (at most 30 characters) in the figure's numbering
    // style, then the item's own label or the question's report label.
    char number[31] = "", prefix[31] = "";
    // Without a document the number stays empty and the heading is the label alone.
    if (doc) Tile_FmtQstLabel(doc->body, q, Fig_GetQstNumStyle(ref), doc->owner, number, 31);
    u->PtcToAnsi(prefix, number, 30);
    if (Pending(u)) return Leave(u, kSrcLabel);
    char report[kLabelMax + 1] = "";
    // A question that is not in the store leaves report empty, so the heading may be just the
    // number prefix.
    if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q))
        Qst_GetRptLabelAnsi(r, report, kLabelMax);
    *out = std::string(prefix) +
           (own ? std::string(item->label, strnlen(item->label, kLabelMax)) : report);
    return Pending(u) ? Leave(u, kSrcLabel) : 0;
}

int DataTbl_AnswerText(FIGURE* fig, TILE_REF* ref, const FIG_ITEM* item, int form,
                       std::string* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAnswer)) return TopErr(u);
    if (!fig || !item) return Fail(u, kSrcAnswer, 0xD003);
    if (!out) return Fail(u, kSrcAnswer, 0xD001);
    out->clear();
    const int display = Display(ref);
    const char* t = nullptr;
    const int q = ItemRef_QstNum(item->item);
    // Groups come first, then form properties, then questions. In each branch, an answer that is
    // missing without an error leaves an empty text, which the caller shows as an empty cell.
    if (QGROUP* g = GroupOf(item)) {
        if (QGroup_Kind(g) == QG_KIND_SCALES) {
            float mean = 0;
            QGROUP_SHARE* shares = nullptr;
            const int r = QGroup_GetFormComponents(g, item->rescale, form, &mean, &shares);
            // The number of shares is not returned separately; it comes from the size of the
            // block. This function owns the block and frees it before acting on r, so an error
            // does not leak it.
            const int n = shares ? int(Size(u, shares) / long(sizeof(QGROUP_SHARE))) : 0;
            std::vector<std::pair<float, std::string>> parts;
            for (int k = 0; r == 0 && k < n; ++k)
                if (shares[k].output > 0)
                    parts.emplace_back(shares[k].share, OutputText(g, shares[k].output, display));
            *out = DataTbl_JoinComponents(parts);
            const bool any = !parts.empty();
            if (shares) FreeBlk(u, shares);
            if (r > 0) return r;
            // A form that falls in no output shows its mean instead. A negative r leaves the text
            // empty.
            if (!any && r == 0) *out = Value(mean);
        } else {
            float score = 0;
            // 0xFFFF marks that no output was found. Such a form, or one with bin 0, shows its
            // score with one decimal instead of an output.
            int bin = 0xFFFF;
            const int r = QGroup_GetFormOutput(g, form, &score, &bin);
            if (r > 0) return r;
            if (r == 0 && bin > 0 && bin != 0xFFFF)
                *out = OutputText(g, bin, display);
            else if (r == 0)
                *out = Value(score);
        }
        return Pending(u) ? Leave(u, kSrcAnswer) : 0;
    }
    if (q <= 0) {
        const int p = Property(item);
        if (p == 0) {
            *out = std::to_string(form);
            return 0;
        }
        // Maps a property number to the code Ans_GetAnsText takes with question 0: property 3 uses
        // code 0 and property 4 code 3. Entry 0 is a filler, since the form number was handled
        // above, and numbers above 4 are turned away before the table is read.
        static const int kCode[] = {0, 1, 2, 0, 3};
        if (p <= 4 && Ans_GetAnsText(0, kCode[p], form, 0, &t) == 0 && t) *out = t;
        return Pending(u) ? Leave(u, kSrcAnswer) : 0;
    }
    const SCALE_RCD* sc = ScaleOf(item);
    const int kind = Scale_Kind(sc);
    int mode = 0;
    // The display choice changes the mode for rating, checkbox and rank scales. Other kinds keep
    // mode 0, whatever the figure's setting.
    if (kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK)
        mode = display == 0 ? -2 : display == 1 ? -3 : 0;
    if (Ans_GetAnsText(q, 0, form, mode, &t) == 0 && t) *out = t;
    // Written text for the "other" box follows the answer after a colon, or stands alone if there
    // is no answer: "5" and "Bus" give "5: Bus". The first text has already been copied into out
    // before the second call is made.
    if ((DataTbl_Options(ref) & DTBL_OTHER_TEXT) && kind == SC_CHECKBOX && Scale_HasOther(sc)) {
        const char* other = nullptr;
        if (Ans_GetAnsText(q, 1, form, 0, &other) == 0 && other && *other)
            *out += std::string(out->empty() ? "" : ": ") + other;
    }
    return Pending(u) ? Leave(u, kSrcAnswer) : 0;
}

// Fits one text into a column, shortening it in place where needed. colWidth goes in as the width
// reached so far and comes out the same or larger, so calling this cell after cell gives the width
// of the whole column. An empty text changes nothing.
int DataTbl_FitCell(PRINTPAINT* pp, std::string* text, int greatest, int lines, int* colWidth) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFit)) return TopErr(u);
    if (!pp || !text || !colWidth) return Fail(u, kSrcFit, 0xD001);
    if (lines < 1 || greatest < 0 || *colWidth < 0) return Fail(u, kSrcFit, 0xD005);
    if (text->empty()) return 0;
    TEXTWRAP* wrap = nullptr;
    // The wrap is reused by the TextWrap calls below and freed here on whichever return is taken.
    struct FreeWrap {
        TEXTWRAP** w;
        ~FreeWrap() {
            if (*w) {
                ErrAside aside;
                *w = FreeBlk(U(), *w);
            }
        }
    } fw{&wrap};
    // Cuts the text at line n of the wrap with suffix, in a buffer with room.
    auto cut = [&](int width, int n, const char* suffix) {
        // The buffer has room for the whole text, the suffix and a terminator, because the cut
        // writes the suffix into the same buffer. The zero fill ends the text that memcpy copies
        // without its terminator.
        std::vector<char> buf(text->size() + std::strlen(suffix) + 1, 0);
        std::memcpy(buf.data(), text->data(), text->size());
        pp->TruncateAnsiAtLine(buf.data(), wrap, width, n, suffix);
        *text = buf.data();
    };
    if (lines == 1) {
        // Line breaks would start new lines in a cell meant to have one, so they become spaces
        // before the text is measured.
        std::replace(text->begin(), text->end(), '\r', ' ');
        std::replace(text->begin(), text->end(), '\n', ' ');
        int w = pp->TextLineLen(text->c_str());
        if (w > greatest) {
            POINT ext{0, 0};
            pp->TextWrap(text->c_str(), &wrap, &ext, 32000, 0, 0, 0, 0, nullptr, nullptr, nullptr);
            if (wrap && wrap->count >= 1) cut(greatest, 1, "...");
            w = std::min(greatest, pp->TextLineLen(text->c_str()));
        }
        if (Pending(u)) return Leave(u, kSrcFit);
        *colWidth = std::max(*colWidth, w);
        return 0;
    }
    // The search starts from the width the column already has, since a narrower try could not make
    // the column smaller. It is at least one line height, even where greatest is less.
    int d = std::max(std::min(*colWidth, greatest), pp->lineHeight);
    POINT ext{0, 0};
    for (;;) {
        const int refused =
            pp->TextWrap(text->c_str(), &wrap, &ext, d, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        if (Pending(u)) return Leave(u, kSrcFit);
        const int n = wrap ? wrap->count : 1;
        // One line is good at any width. More lines need a width of 1440 and a block not too tall
        // for its width, and three or more need 2160. Three lines at 1440 are therefore tried
        // again at 1680, 1920 and 2160, even if three lines are allowed.
        const bool shape = n == 1 || (d >= 1440 && ext.x * 3 / 2 >= ext.y && (n < 3 || d >= 2160));
        if (!refused && n <= lines && shape) break;
        // No wider try is left, so the text has to be accepted at this width, with long words
        // broken and extra lines cut.
        if (d >= greatest) {
            if (refused) {
                // A word wider than the greatest width (a long written
                // answer) shows broken where the column ends, as the table
                // paints it, and the lines are counted so.
                *text = RptTbl_BreakLongWords(pp, text->c_str(), d);
                if (pp->TextWrap(text->c_str(), &wrap, &ext, d, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr) ||
                    Pending(u))
                    break;
            }
            // The count is tested after any breaking of long words, since that can add lines.
            if (wrap && wrap->count > lines) cut(d, lines, "[more]...");
            break;
        }
        // Steps grow with the width to limit the number of wraps: 1320 goes to 1440, then to 1680.
        // The min lands exactly on greatest, which ends the loop.
        d = std::min(greatest, d + (d < 1440 ? 120 : d < 2880 ? 240 : 360));
    }
    // The column below takes the width used for wrapping, not the measured width of the text, so
    // the lines counted here still fit when the cell is painted.
    if (Pending(u)) return Leave(u, kSrcFit);
    *colWidth = std::max(*colWidth, d);
    return 0;
}

// ---- The grid ----

namespace {

enum ColKind {
    CK_ROWNUM,
    CK_FORMNUM,
    CK_CREATED_ON,
    CK_QSTNR,
    CK_TEXTPROP,
    CK_WRITTEN,
    CK_NUMBERS,
    CK_RATING,
    CK_CHECKBOX,
    CK_DATETIME,
    CK_RANK,
    CK_GROUP,
};

// What the grid knows of a column while it is built. The width starts from Classify and grows with
// the heading and the cells. The item points into the figure's own stubs, which must stay in place
// until the layout is done.
struct Column {
    const FIG_ITEM* item = nullptr; // null: Row Number
    ColKind kind = CK_ROWNUM;
    bool right = false;
    int rule = 0; // 0 none, 1 one line, 2 up to the lines per cell
    int width = 0;
};

// A column's alignment, starting width and fitting rule by its content.
Column Classify(PRINTPAINT* pp, const FIG_ITEM* item, int display, bool other, int greatest,
                int listed) {
    // A width left at 0 means the content gives no size in advance, so the heading and the cells
    // decide it.
    Column c;
    c.item = item;
    auto len = [&](const std::string& s) { return pp->TextLineLen(s.c_str()); };
    if (!item) {
        c.right = true;
        c.width = len(FigDraw_DigitMask(listed));
        return c;
    }
    if (QGROUP* g = GroupOf(item)) {
        c.kind = CK_GROUP;
        // A group that is not of scales and has no outputs shows scores, so it aligns right like
        // numbers.
        c.right = QGroup_Kind(g) != QG_KIND_SCALES && QGroup_GetOutputCount(g) == 0;
        c.rule = 2;
        return c;
    }
    const int q = ItemRef_QstNum(item->item);
    if (q <= 0) {
        switch (Property(item)) {
        case 0:
            c.kind = CK_FORMNUM;
            c.right = true;
            c.width = len(FigDraw_DigitMask(Ans_GetFormCount()));
            break;
        case 2: {
            // The widest date and time of the answers' header format.
            c.kind = CK_CREATED_ON;
            c.right = true;
            DATETIME_FMT fmt{};
            Ans_SetDefDateTimeFmt(&fmt);
            char sample[96] = "";
            Scale_FmtDateTimeSample(&fmt, sample, 1);
            c.width = len(sample);
            // A sample that fits settles the width and needs no fitting. A wider one switches to
            // rule 1, which cuts the texts to one line.
            if (c.width > greatest) c.rule = 1;
            break;
        }
        case 3: {
            c.kind = CK_QSTNR;
            c.right = true;
            const DOC_LIST* docs = static_cast<const DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
            c.width = len(FigDraw_DigitMask(docs ? docs->count : 1));
            break;
        }
        default:
            c.kind = CK_TEXTPROP;
            c.rule = 1;
        }
        return c;
    }
    const SCALE_RCD* sc = ScaleOf(item);
    const int kind = Scale_Kind(sc);
    c.right = kind != SC_WRITTEN;
    switch (kind) {
    case SC_WRITTEN:
        c.kind = CK_WRITTEN;
        c.rule = 2;
        break;
    case SC_NUMBERS:
        c.kind = CK_NUMBERS;
        c.rule = 1;
        break;
    case SC_RATING:
        c.kind = CK_RATING;
        if (display == 1) {
            c.width = len("WW");
        } else if (display == 0) {
            // Both ends are measured because the lower one can be the longer: a scale from -10 to
            // 5 needs "-88", not "8".
            c.width =
                std::max(len(FigDraw_DigitMask(sc->rateMin)), len(FigDraw_DigitMask(sc->rateMax)));
            if (Scale_HasNa(sc)) c.width = std::max(c.width, len("na"));
        } else {
            c.rule = 2;
        }
        break;
    case SC_RANK:
        c.kind = CK_RANK;
        if (display == 1) {
            c.width = len("WW");
        } else if (display == 0) {
            c.width = std::max(len(FigDraw_DigitMask(Scale_RankCount(sc))),
                               Scale_HasNa(sc) ? len("na") : 0);
        } else {
            c.rule = 2;
        }
        break;
    case SC_CHECKBOX: {
        c.kind = CK_CHECKBOX;
        const bool withOther = other && Scale_HasOther(sc);
        if (display == 1) {
            c.width = len("WW");
        } else if (display == 0) {
            c.width = len(FigDraw_DigitMask(sc->boxCount));
            if (Scale_HasNa(sc)) c.width = std::max(c.width, len("na"));
            if (Scale_HasOther(sc)) c.width = std::max(c.width, len("ot"));
        } else {
            int widest = 0;
            for (int b = 1; b <= sc->boxCount; ++b)
                if (const char* l = Scale_GetBoxLabel(sc, b, 0, nullptr))
                    widest = std::max(widest, len(l));
            // If the widest label fits, the column starts at that width and a single label stays
            // on one line. If not, rule 1 cuts labels to one line.
            if (widest <= greatest) c.width = widest;
            c.rule = widest > greatest ? 1 : 2;
        }
        // Several boxes or written text can run past a width measured for one box, so a column
        // without a rule gets rule 2 and may wrap. A column already held to one line stays so.
        if (withOther || Scale_IsMulti(sc)) c.rule = c.rule == 1 ? 1 : 2;
        break;
    }
    case SC_DATETIME: {
        // The scale's own format applied to its widest sample.
        c.kind = CK_DATETIME;
        char sample[96] = "";
        Scale_FmtDateTimeSample(&sc->dtFmt, sample, 1);
        c.width = len(sample);
        if (c.width > greatest) c.rule = 1;
        break;
    }
    default:
        c.rule = 1;
    }
    return c;
}

// The body's page geometry: top margin and page body height, less 20.
void PageBody(const DOCUMENT* doc, int* top, int* height) {
    *top = doc->margin[2];
    *height = doc->paperHeight - doc->margin[3] - doc->margin[2] - 20;
}

int CheckLayout(MORVELL_UTIL* u, uint16_t src, FIGURE* fig, PRINTPAINT* pp, TILE_REF* ref,
                DOCUMENT* doc) {
    if (!fig) return Fail(u, src, 0xD003);
    if (!pp || !doc) return Fail(u, src, 0xD001);
    // Both layouts require the table and the line list, though each fills just one of them.
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !Part(ref) || !ref->rptTable ||
        !ref->lineList || !ref->rhead || !ref->rhead->layouts)
        return Fail(u, src, 0xD005);
    return 0;
}

} // namespace

// Builds the grid if needed, then splits it into pages and moves the figure's end position. It
// returns 0 when placed, 61 without columns and 60 without forms; other results come from the
// steps it calls. The order matters: all cells are fitted before the column widths are set, and
// the widths are set before the split.
int DataTbl_GridLayout(FIGURE* fig, PRINTPAINT* pp, int width, int, TILE_REF* ref, DOCUMENT* doc,
                       int* needWidth) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGrid)) return TopErr(u);
    if (int e = CheckLayout(u, kSrcGrid, fig, pp, ref, doc)) return e;
    TILE_FIG_DATATBL* d = Part(ref);
    const TXSTY_RCD* style = FigDraw_TileTextStyle(ref);
    if (!style) return Fail(u, kSrcGrid, 0xD005);
    const int lh = FigCols_SelectStyle(pp, ref);
    RPT_TABLE* t = ref->rptTable;
    int top = 0, page = 0;
    PageBody(doc, &top, &page);
    // The costly part, reading and fitting every listed form, runs just when something changed or
    // no grid exists. The split below runs on each call, as the starting position may have moved.
    if (Tile_GetUpdFlags(ref) || !RptTbl_Grid(t)) {
        int nItems = 0;
        const FIG_ITEM* items = Items(fig, &nItems);
        const bool rowNum = d->word72 & DTBL_ROW_NUMBER;
        const int cols = nItems + (rowNum ? 1 : 0);
        if (cols == 0) return 61;
        int repeat = int((d->word72 & DTBL_REPEAT) >> 13);
        // Without full control the repeated columns are not the user's choice: a leading Form
        // Number is repeated, anything else is not. The result is written back to the options, so
        // they match the grid.
        if (!(d->word72 & DTBL_FULL_CONTROL)) {
            repeat = nItems > 0 && items[0].item == 0 && Property(&items[0]) == 0 ? 1 : 0;
            d->word72 = (d->word72 & ~uint32_t(DTBL_REPEAT)) | (uint32_t(repeat) << 13);
        }
        std::vector<int32_t> forms;
        if (int p = DataTbl_ListForms(fig, ref, doc, &forms)) return p;
        if (forms.empty()) return 60;
        const int rows = int(forms.size()) + 1;
        // The Row Number column comes first and is repeated too. With it and a leading Form
        // Number, two columns repeat; the min covers a count larger than the table.
        const int stub = std::min(cols, repeat + (rowNum ? 1 : 0));
        if (!RptTbl_Grid(t)) RptTbl_InitGrid(t, 9, 0, 0, 0, 0);
        RptTbl_SetupGrid(t, rows, cols, 1, stub, lh);
        if (Pending(u)) return Leave(u, kSrcGrid);
        const int pad = t->padding;
        const int display = Display(ref);
        const bool other = d->word72 & DTBL_OTHER_TEXT;
        // The greatest width and lines of the columns, repeated ones apart.
        auto greatestOf = [&](int set) {
            // A set width includes the padding on both sides, so the text gets less. The automatic
            // one is a quarter of the figure but at least 2160: a width of 10800 gives 2700.
            return set != kAuto && set > 0 ? std::max(lh, set - 2 * pad)
                                           : std::max(2160, width / 4);
        };
        const int greatest = greatestOf(d->value110), greatestRep = greatestOf(d->value116);
        const int pageLines = lh > 0 ? page / lh : 6;
        // A last column without a set line count may take a third of the page: 60 lines give 20,
        // while 12 would give 4 and is raised to 6.
        const int autoLines = std::max(6, pageLines > 6 ? pageLines / 3 : pageLines);
        // A cell is cut at the lines a page holds below a heading of its
        // most lines and the continuation label, so every row finds a page.
        const int pageFit =
            std::max(1, lh > 0 ? (page - 4 * pad) / lh - kHeadingLines - 2 : kHeadingLines);
        std::vector<Column> columns;
        if (rowNum) columns.push_back(Classify(pp, nullptr, display, other, greatest, rows - 1));
        for (int k = 0; k < nItems; ++k)
            columns.push_back(Classify(pp, &items[k], display, other, greatest, rows - 1));
        // Headings: fitted like cells of at most 6 lines; upright ones at the
        // bottom of their cells when the labels stand vertical.
        const bool vert = Fig_GetOptBits0(ref) == 1;
        int headLines = kHeadingLines;
        if (vert && d->value110 != kAuto && d->value110 > 0 && lh > 0) {
            const int n = (d->value110 - 2 * pad + lh - 1) / lh;
            if (n >= 1 && n <= 5) headLines = n;
        }
        int headHeight = 0;
        for (int c = 0; c < cols && !Pending(u); ++c) {
            Column& col = columns[size_t(c)];
            std::string label = "Row Number";
            if (col.item)
                if (int p = DataTbl_ColumnLabel(fig, col.item, doc, ref, &label)) return p;
            const int g = c < stub ? greatestRep : greatest;
            // For vertical labels the text length becomes the height of the heading row, and the
            // column needs no more than one line height for it.
            if (vert) {
                headHeight = std::max(headHeight, pp->TextLineLen(label.c_str()));
                col.width = std::max(col.width, lh);
                FigDraw_PutTextCell(t, 0, c, label, TBLCELL_VERT | (2u << 13) | (1u << 10));
            } else {
                int w = col.width;
                if (int e = DataTbl_FitCell(pp, &label, g, headLines, &w)) return e;
                col.width = std::max(col.width, w);
                FigDraw_PutTextCell(t, 0, c, label, TBLCELL_WRAP | (1u << 10));
            }
        }
        if (vert) RptTbl_SetHeadHeight(t, 0, std::min(headHeight, int(kRptTblMaxHeadHeight)));
        // Rows: a row per form, each cell fitted by its column's rule; the
        // progress window tells the form.
        CFmtProgressLines* progress = FmtProg_Running();
        // Resets the form number in the progress window on every way out, including the error
        // returns inside the loop.
        struct ClearForm {
            CFmtProgressLines* p;
            ~ClearForm() { CFmtProgress::ShowFormNumber(p, 0); }
        } clearForm{progress};
        for (size_t i = 0; i < forms.size() && !Pending(u); ++i) {
            const int row = int(i) + 1;
            CFmtProgress::ShowFormNumber(progress, forms[i]);
            // The break list is matched against the row's position in the table, not against the
            // form number.
            if (Fig_IsInValueList(ref, row, 1)) RptTbl_SetRowBreak(t, row, 1);
            for (int c = 0; c < cols; ++c) {
                Column& col = columns[size_t(c)];
                std::string text;
                if (!col.item)
                    text = std::to_string(row);
                else if (int p = DataTbl_AnswerText(fig, ref, col.item, forms[i], &text))
                    return p;
                const bool rep = c < stub;
                const int g = rep ? greatestRep : greatest;
                int lines = rep ? d->field112 : d->field76;
                // A count of zero or less means automatic: the last column may grow tall, the
                // others keep to one line.
                if (lines <= 0) lines = c == cols - 1 ? autoLines : 1;
                // Even a set count is held to what a page can take. With a page of 14400, padding
                // 40 and line height 240, pageFit is 59 - 6 - 2 = 51, so 80 lines become 51.
                lines = std::min(lines, pageFit);
                int w = col.width;
                if (col.rule == 1)
                    DataTbl_FitCell(pp, &text, g, 1, &w);
                else if (col.rule == 2)
                    DataTbl_FitCell(pp, &text, g, lines, &w);
                else
                    w = std::max(w, std::min(g, pp->TextLineLen(text.c_str())));
                // The fitting results are not read above, so an error raised there is picked up
                // here before the cell is stored.
                if (Pending(u)) return Fail(u, kSrcRows, 0xD011);
                // The next row starts fitting from this width. Cells placed earlier can end up in
                // a wider column than they were fitted to, but not a narrower one, unless the cap
                // below applies.
                col.width = std::max(col.width, w);
                FigDraw_PutTextCell(t, row, c, text,
                                    (col.right ? (2u << 3) : 0u) |
                                        (col.rule == 2 ? uint32_t(TBLCELL_WRAP) : 0u));
            }
        }
        for (int c = 0; c < cols; ++c)
            RptTbl_FitColWidth(t, c, std::min(columns[size_t(c)].width, kRptTblMaxWidth));
        if (Pending(u)) return Leave(u, kSrcGrid);
    }
    FIG_LAYOUT* lay = ref->rhead->layouts;
    int end = 0;
    // The split counts from the top of the page body, while endBottom counts from the top of the
    // paper, hence the subtraction here and the addition below. With top 1440 and endBottom 3000,
    // the table starts at 1560.
    const int r = RptTbl_Split(t, pp, style, Tile_GetPageTop(ref), width - 20, page,
                               lay->endBottom - top, &end);
    if (Pending(u)) return Leave(u, kSrcGrid);
    // For this result the caller learns a width to try. Repeated columns of 680 and 980 with
    // padding, a widest other of 2080 and the spare 100 give 3840. One other column is enough, as
    // the rest can go on further pieces.
    if (r == -1 && needWidth) {
        // What the grid needs: the repeated columns and the widest other.
        const TABLE_GRID* g = RptTbl_Grid(t);
        int need = 0, widest = 0;
        for (int c = 0; c < g->cols; ++c) {
            const int w = g->colEntries[c].width + 2 * t->padding;
            if (c < g->stubCols)
                need += w;
            else
                widest = std::max(widest, w);
        }
        *needWidth = need + widest + 100;
    }
    if (r) return r;
    const TABLE_GRID* g = RptTbl_Grid(t);
    // The end page is advanced from its old value, so the layout must hold the figure's starting
    // position before each call.
    const int lastPage = g && g->pieceCount > 0 ? g->pieces[g->pieceCount - 1].page : 0;
    lay->endPage = int16_t(lay->endPage + lastPage);
    // A list cut at the limit gets one more line, which DataTbl_Paint fills with its note.
    lay->endBottom = top + end + ((d->word72 & DTBL_CUT) ? lh : 0);
    return 0;
}

int DataTbl_ListLayout(FIGURE* fig, PRINTPAINT* pp, int width, int, TILE_REF* ref, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcList)) return TopErr(u);
    if (int e = CheckLayout(u, kSrcList, fig, pp, ref, doc)) return e;
    LINE_LIST* list = ref->lineList;
    // The list needs a block before the reset and the added items below can use it.
    if (LineList_BlockCount(list) == 0 || !LineList_Block(list)) LineList_InitBlock(list);
    const int lh = FigCols_SelectStyle(pp, ref);
    // As in the grid, the items are rebuilt only after a change, while the paging at the end runs
    // on each call.
    if (Tile_GetUpdFlags(ref)) {
        LineList_Reset(list, int((ref->rhead->flags >> 9) & 1));
        std::vector<int32_t> forms;
        if (int p = DataTbl_ListForms(fig, ref, doc, &forms)) return p;
        // The list reports an empty selection as 42, where the grid returns 60.
        if (forms.empty()) return 42;
        TEXT_CTX c = FigDraw_TextContext(pp, ref, doc, list, width);
        // Answers are indented by two thirds of a line, 160 for a line height of 240, and their
        // width shrinks by the same amount so that they end at the same right edge.
        const int indent = 2 * lh / 3;
        int nItems = 0;
        const FIG_ITEM* items = Items(fig, &nItems);
        for (size_t i = 0; i < forms.size() && !Pending(u); ++i) {
            char head[48];
            std::snprintf(head, sizeof head, "Form %ld", long(forms[i]));
            const uint32_t headFlags =
                (1u << 3) | LINEITEM_LEADERS | (1u << 9) | (i > 0 ? (1u << 17) : 0u);
            FigDraw_TextAddItem(&c, head, headFlags, 0, 0);
            bool first = true;
            for (int k = 0; k < nItems; ++k) {
                std::string label, answer;
                if (int p = DataTbl_ColumnLabel(fig, &items[k], doc, ref, &label)) return p;
                if (int p = DataTbl_AnswerText(fig, ref, &items[k], forms[i], &answer)) return p;
                // Label and answer form one item, such as "Age = 34", so they wrap together. An
                // empty answer still leaves the label and the equals sign.
                const std::string line = label + " = " + answer;
                const uint32_t flags = LINEITEM_BULLET | (first ? (1u << 17) : 0u);
                if (FigDraw_TextAddItem(&c, line.c_str(), flags, indent,
                                        std::max(lh, width - indent)))
                    return -1;
                first = false;
            }
        }
        if (Pending(u)) return Leave(u, kSrcList);
    }
    const int r = FigDraw_PaginateList(list, ref, doc, lh);
    return Pending(u) ? Leave(u, kSrcList) : r;
}

// The form-list option picks the layout, and the paint and HTML make the same choice. Changing the
// option therefore needs a new layout first. needWidth is left untouched for a form list.
int DataTbl_Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                   DOCUMENT* doc, int* needWidth) {
    if (DataTbl_Options(ref) & DTBL_FORM_LIST)
        return DataTbl_ListLayout(fig, pp, width, columns, ref, doc);
    return DataTbl_GridLayout(fig, pp, width, columns, ref, doc, needWidth);
}

// Draws what the last layout left in the table or the line list and reads no answers itself, so a
// layout must have run before it.
void DataTbl_Paint(FIGURE* fig, PRINTPAINT* pp, int, int, TILE_REF* ref, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return;
    if (!fig) return Report(u, kSrcPaint, 0xD003);
    if (!pp || !doc) return Report(u, kSrcPaint, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !Part(ref) || !ref->rhead ||
        !ref->rhead->layouts)
        return Report(u, kSrcPaint, 0xD005);
    const TXSTY_RCD* style = FigDraw_TileTextStyle(ref);
    const uint32_t options = DataTbl_Options(ref);
    if (options & DTBL_FORM_LIST) {
        LineList_Paint(ref->lineList, pp, style, ref, doc);
        return;
    }
    RptTbl_Paint(ref->rptTable, pp, style, ref, doc, 0);
    const FIG_LAYOUT* lay = ref->rhead->layouts;
    // The note belongs below the last row, so it waits for the page where the layout ended.
    if ((options & DTBL_CUT) && pp->page == lay->endPage && !Pending(u)) {
        const int lh = FigCols_SelectStyle(pp, ref);
        // The layout added one line to endBottom for the note, so going back one line height gives
        // its top. With endBottom 6680 and a line height of 240 it starts at 6440.
        pp->TextOutA(kMoreForms, POINT{lay->startX + lay->indentLeft, lay->endBottom - lh}, 0);
    }
}

int DataTbl_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    if (!fig) return Fail(u, kSrcHtml, 0xD003);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !Part(ref)) return Fail(u, kSrcHtml, 0xD005);
    // The HTML is written from the table or list the layout built. Pending updates mean these may
    // no longer match the figure, so the call fails instead of writing old content.
    if (Tile_GetUpdFlags(ref)) return Fail(u, kSrcHtml, 0xD011);
    const TXSTY_RCD* style = FigDraw_TileTextStyle(ref);
    if (DataTbl_Options(ref) & DTBL_FORM_LIST)
        return LineList_WriteHtml(ref->lineList, out, style, ref, doc, level);
    return RptTbl_WriteHtml(ref->rptTable, out, style, ref, doc, level);
}
