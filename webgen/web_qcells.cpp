/*
 * Writes the answer area of a question as HTML table cells with embedded ASP expressions, one
 * table row per call. Web_WriteAnsCells31 hands the row, by its layout, to the check box, list or
 * written-answer writer, and single boxes and options go through Web_WriteBox. Shuffled rows and
 * boxes take two passes through the same writers: a collecting pass adds strings to a line buffer
 * that becomes an ASP array, and a writing pass emits lookups by set, item and index. Both passes
 * must touch the values in the same order. Errors stay pending in the utility object, hence the
 * many Pending and Leave checks.
 */
#include "webgen/web_qcells.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pmlformat/pml_patt.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "webgen/web_class.h"
#include "webgen/web_escape.h"
#include "webgen/web_paths.h"
#include "webgen/web_qint.h"
#include "webgen/web_qtile.h"
#include "webgen/webgen_util.h"

using namespace projutil;
using namespace webq;

namespace {

// Error sources, one for each public writer. Prepare and WriteLabel report under the number they
// are given, while the Impl functions use their own number whichever entry they were reached
// through.
enum : uint16_t {
    kSrcAnsCells = 0xD194,
    kSrcBoxes = 0xD195,
    kSrcBox = 0xD196,
    kSrcSelect = 0xD197,
    kSrcOther = 0xD19C,
    kSrcWritten = 0xD211,
    kSrcPlain = 0xD213,
    kSrcRndGrid = 0xD214,
    kSrcRndSc = 0xD215,
};

// Longest label in characters; the label buffers add one for the closing zero.
constexpr int kLabelMax = 2000;

// Null while no project is open; the caller passes the result on to TxSty_GetRcd as it is.
TXSTY_LIST* TextStyles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

bool IsList(int layout) {
    return layout == ENTRY_LIST || layout == ENTRY_PULLDOWN;
}

// The line count sits in the flag bits from bit 8 up. 0, also the result without an answer record,
// leaves the height to the caller's own rule.
int EntryLines(const TILE_REF* ref) {
    return ref->ans ? (ref->ans->flags & ANS_F_LINES) >> 8 : 0;
}

// The computed answer indent (the text's left indent plus the answer's own).
int AnsIndent(const TILE_REF* ref) {
    return ref->ans ? ref->ans->calcIndent : 0;
}

// Bit p of the laid-out column ends (a box column ends after position p).
bool ColumnEnds(const TILE_REF* ref, int p) {
    const void* bits = ref->box ? ref->box->listBuf : nullptr;
    // The bit array can be shorter than the number of positions, so a position beyond its size
    // ends no column. Position 10 reads byte 1, bit 2.
    if (!bits || p < 0 || p / 8 >= MORVELL_UTIL::Registered()->ShoSize(bits)) return false;
    return (static_cast<const uint8_t*>(bits)[p / 8] >> (p % 8)) & 1;
}

// The label of a position as plain text of at most n characters.
std::string PlainLabel(const TILE_REF* ref, const WEB_QINFO* info, int pos, int n) {
    char label[kLabelMax + 1];
    Qst_AnsPosLabel(ref, pos, info->scale, info->doc, 1, label, sizeof label, nullptr);
    // The string serves as a buffer with room for n characters and the closing zero, and is then
    // cut back to the text it received.
    std::string plain(size_t(n) + 1, '\0');
    Qst_TextToPlainLine(ref->store, &plain[0], label, n);
    plain.resize(std::strlen(plain.c_str()));
    return plain;
}

// Keeps the text formatting that PlainLabel removes, for the writers that turn it into styled
// HTML.
std::string FormattedLabel(const TILE_REF* ref, const WEB_QINFO* info, int pos) {
    char label[kLabelMax + 1];
    Qst_AnsPosLabel(ref, pos, info->scale, info->doc, 1, label, sizeof label, nullptr);
    return label;
}

// What one box or option call works with.
struct BOX {
    WEB_SETTINGS* w;
    MORVELL_UTIL* u;
    WEB_OUT* out;
    TILE_REF* ref;
    const WEB_QINFO* info;
    int pos;
    int code;
    int value;
    // A heading has no input element and no value; value stays 0 for it.
    bool heading;
    bool option;
    bool multi;
    // Set when the input gets an id and its label a matching "for"; dropped in an answer summary,
    // which has no inputs.
    bool ids;
    bool preview;
    bool summary;
    // Written just before the label of a box, usually to close the box's cell and open the
    // label's; may be null.
    const char* prefix;
    // The caller's buffer of WEB_HEAD_TEXT_SIZE characters with the text of the last heading of a
    // list. It lives across the calls for one list, and options cannot be written without it.
    char* headText;
    // The opening of the ASP expression that marks the element as chosen; the arguments and the
    // closing "%>" are added where it is used.
    const char* call;
};

// Fills the box record; 0 or the error (reported under src).
int Prepare(BOX* b, WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos,
            int ids, const char* prefix, char* headText, uint16_t src) {
    // Enter comes first because it is what checks the settings; the utility object is taken from
    // them only after it succeeds.
    if (int rc = Enter(w, src)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !info) return Fail(u, src, MVERR_RANGE);
    *b = BOX{};
    b->w = w;
    b->u = u;
    b->out = out;
    b->ref = ref;
    b->info = info;
    b->pos = pos;
    b->option = IsList(info->layout);
    // WriteLabel and CollectLabel build a string from headText for every option, so a list without
    // that buffer is refused here. Check boxes may pass null.
    if (b->option && !headText) return Fail(u, src, MVERR_NULL_ARG);
    b->code = Qst_AnsPosToBoxCode(ref, pos, info->scale);
    if (Pending(u)) return Leave(u, src);
    b->heading = IsHeading(info->scale, b->code);
    b->value = b->heading ? 0 : BoxValue(info->scale, b->code);
    b->multi = Scale_IsMulti(info->scale);
    b->preview = WebSet_IsStatic(w);
    b->summary = WebSet_IsAnsSummary(w);
    b->ids = ids && !b->summary;
    b->prefix = prefix;
    b->headText = headText;
    b->call = b->option ? "<%=WX_Selected(" : "<%=WX_Checked(";
    return 0;
}

// The third number asks for the bare name, which a script can use as an object; with 0 there the
// result is the whole name attribute for the tag.
std::string BareOtherName(const BOX& b) {
    return Web_InputName(b.w, b.info, 1, 0, 1, nullptr, nullptr);
}

// The browser script of a box; ref stands for the question-and-scale part
// of the name ('Q0012S003' or a lookup call).
std::string Script(const BOX& b, const std::string& ref) {
    // The first case that fits decides, so the n/a and Other boxes are dealt with before the tests
    // on ordinary values. Summaries and headings have no input that could carry a script.
    if (b.summary || b.heading) return "";
    const SCALE_RCD* s = b.info->scale;
    const bool na = Scale_HasNa(s);
    if (b.code == ANS_BOX_NA)
        return Fmt(" onclick=\"if (this.checked) clearques(this.form, '%s')\"", ref.c_str());
    if (b.code == ANS_BOX_OTHER) {
        const std::string other = BareOtherName(b);
        // With an n/a box in the same question, unticking Other also empties its text, and ticking
        // it takes back the n/a answer before the focus moves to the text field.
        if (b.multi && na)
            return Fmt(
                " onclick=\"if (!this.checked) %s.value=''; else {clearexplicitna(this.form, "
                "'%s'); %s.focus( ); }\"",
                other.c_str(), ref.c_str(), other.c_str());
        return Fmt(" onclick=\"if (this.checked) %s.focus( )\"", other.c_str());
    }
    // In a single choice, picking another answer must not leave an Other text behind. The field is
    // named by the reference plus "CO", so 'Q0012S003' gives Q0012S003CO.value=''. In a shuffled
    // grid the reference is a lookup that the server replaces before the browser sees the script.
    if (!b.multi && Scale_HasOther(s) && (b.value <= s->boxCount || b.value == 999))
        return Fmt(" onclick=\"%sCO.value=''\"", ref.c_str());
    if (b.multi && na && b.value != 253)
        return Fmt(" onclick=\"if (this.checked) clearexplicitna(this.form, '%s')\"", ref.c_str());
    return "";
}

// Must have the same form as the "for" value in WriteLabel, or a click on the label no longer
// reaches its box. Position 2 of question 12 gives Q12-2.
std::string Id(const BOX& b) {
    return b.ids ? Fmt(" id=\"Q%d-%d\"", b.info->qstNum, b.pos) : "";
}

// The label part of a box (only beside the boxes); text null writes the
// position's own label, else text as it is (a lookup call).
int WriteLabel(const BOX& b, const char* text, uint16_t src) {
    // With the labels above the boxes nothing is written here, not even the prefix, so such a box
    // stays in the cell its caller opened.
    if (LabelsAbove(b.info)) return 0;
    std::string head;
    // A heading gets no prefix because its cell already spans the box and the label column; the
    // cell break would add a column to the row.
    if (!b.heading) {
        if (b.prefix) head += b.prefix;
        if (b.ids) head += Fmt("<label for=\"Q%d-%d\">", b.info->qstNum, b.pos);
    }
    if (int rc = Put(b.out, head)) return rc;
    int rc = 0;
    if (text) {
        rc = Put(b.out, text);
    } else if (b.option) {
        std::string label = PlainLabel(b.ref, b.info, b.pos, kLabelMax);
        // An option without text would show as an empty line, so it gets a no-break space.
        if (label.empty()) label = "\xA0";
        rc = Web_WriteText(b.info->doc, b.out, (std::string(b.headText) + label).c_str());
    } else {
        rc = Web_WritePtcClass(b.info->doc, b.out, Qst_AnsAreaLabelStyle(b.ref),
                               FormattedLabel(b.ref, b.info, b.pos).c_str(), WebSet_AnsDigits(b.w));
    }
    // A pending error goes first, since the label functions called above may have left one without
    // returning it.
    if (Pending(b.u)) return Leave(b.u, src);
    if (rc) return rc;
    if (b.ids && !b.heading) return Put(b.out, "</label>");
    return 0;
}

// Writes a box in its fixed place: the input or option with its chosen mark and script, then the
// label. In a summary a check mark call takes the place of the input. A static preview has no
// server to run ASP, so it gets no call at all, and a summary preview shows the label alone.
int PlainImpl(BOX& b) {
    if (!b.heading) {
        std::string t;
        if (b.summary) {
            if (!b.preview) {
                t = Fmt("<%%=WX_CheckedAnsSumm(\"%s\",%d)%%>", QRef(b.w, b.info->qstNum).c_str(),
                        b.value);
                if (int rc = Put(b.out, t)) return rc;
            }
        } else {
            if (!b.preview)
                t = b.call + Fmt("\"%s\",%d)%%>", QRef(b.w, b.info->qstNum).c_str(), b.value);
            const std::string script = Script(b, NamePart(b.w, b.info->qstNum, b.info->scaleNum));
            std::string element;
            if (b.option) {
                element = Fmt("<option value=\"%d\"%s%s>", b.value, t.c_str(), script.c_str());
            } else if (b.multi) {
                const std::string name =
                    Web_InputName(b.w, b.info, 0, b.value, 0, nullptr, nullptr);
                element = Fmt("<input type=\"checkbox\" %s value=\"on\"%s%s%s>", name.c_str(),
                              Id(b).c_str(), t.c_str(), script.c_str());
            } else {
                const std::string name = Web_InputName(b.w, b.info, 0, 0, 0, nullptr, nullptr);
                element = Fmt("<input type=\"radio\" %s%s value=\"%d\"%s%s>", name.c_str(),
                              Id(b).c_str(), b.value, t.c_str(), script.c_str());
            }
            // The name and reference helpers return strings and can only report through the
            // pending error, so this is checked before anything built from them is written.
            if (Pending(b.u)) return Leave(b.u, kSrcPlain);
            if (int rc = Put(b.out, element)) return rc;
        }
    }
    if (int rc = WriteLabel(b, nullptr, kSrcPlain)) return rc;
    // The heading text belongs to the first option after the heading. With the heading "Europe",
    // the options read "Europe: France" and then plain "Spain".
    if (!b.heading && b.headText) b.headText[0] = 0;
    return 0;
}

// Handles a box in a grid whose rows are shuffled. The strings that differ from row to row are
// collected into the row's array, and the writing pass puts lookups in their places. Unlike the
// index of a shuffled scale, g->index runs on from box to box, because a whole row shares one
// array.
int RndGridImpl(BOX& b, WEB_RND_STATE* g) {
    if (g->mode == WEB_RND_COLLECT && b.heading) return 0;
    if (g->mode == WEB_RND_PLAIN || b.heading) return PlainImpl(b);
    const std::string qref = QRef(b.w, b.info->qstNum);
    if (g->mode == WEB_RND_COLLECT) {
        // The order here fixes the index of each string: question reference, name part, then the
        // input name for a box that is no option. A summary stores the reference alone. Any change
        // needs the same change in the writing half below.
        if (int rc = LineAddStr(b.u, kSrcRndGrid, g, qref)) return rc;
        if (b.summary) return 0;
        if (int rc =
                LineAddStr(b.u, kSrcRndGrid, g, NamePart(b.w, b.info->qstNum, b.info->scaleNum)))
            return rc;
        if (b.option) return 0;
        const std::string name =
            Web_InputName(b.w, b.info, 0, b.multi ? b.value : 0, 0, g, nullptr);
        if (Pending(b.u)) return Leave(b.u, kSrcRndGrid);
        return LineAddQuoted(b.u, kSrcRndGrid, g, name);
    }
    // The Other text field has no strings in the row's array, so a shuffled row with an Other box
    // is refused.
    if (b.code == ANS_BOX_OTHER) return Fail(b.u, kSrcRndGrid, MVERR_RANGE);
    const int s = g->set - 1, i = g->item;
    if (b.summary) {
        if (int rc = Put(b.out, Fmt("<%%=WX_CheckedAnsSumm(WX_RndGridGetStr(%d,%d,%d),%d)%%>", s, i,
                                    ++g->index, b.value)))
            return rc;
        return WriteLabel(b, nullptr, kSrcRndGrid);
    }
    // This statement and the next each advance g->index and must stay apart and in this order. In
    // set 2, item 3, starting from index 0, the reference is read with WX_RndGridGetStr(1,3,1) and
    // the name part with WX_RndGridGetStr(1,3,2).
    const std::string t =
        b.call + Fmt("WX_RndGridGetStr(%d,%d,%d),%d)%%>", s, i, ++g->index, b.value);
    // The index moves on even when Script returns nothing, because the collecting pass stored the
    // name part for such a box too.
    const std::string script =
        Script(b, Fmt("<%%=WX_RndGridGetStr(%d,%d,%d)%%>", s, i, ++g->index));
    std::string element;
    if (b.option) {
        element = Fmt("<option value=\"%d\"%s%s>", b.value, t.c_str(), script.c_str());
    } else {
        // The name was stored third, so g goes along to Web_InputName after the two lookups above
        // have taken their places.
        const std::string name =
            Web_InputName(b.w, b.info, 0, b.multi ? b.value : 0, 0, g, nullptr);
        element = b.multi ? Fmt("<input type=\"checkbox\" %s value=\"on\"%s%s%s>", name.c_str(),
                                Id(b).c_str(), t.c_str(), script.c_str())
                          : Fmt("<input type=\"radio\" %s%s value=\"%d\"%s%s>", name.c_str(),
                                Id(b).c_str(), b.value, t.c_str(), script.c_str());
    }
    if (Pending(b.u)) return Leave(b.u, kSrcRndGrid);
    if (int rc = Put(b.out, element)) return rc;
    return WriteLabel(b, nullptr, kSrcRndGrid);
}

// The label of a shuffled box as the set array holds it.
int CollectLabel(BOX& b, WEB_RND_STATE* sc) {
    // WriteLabel writes no label in this case either, so no array element is used up for it.
    if (LabelsAbove(b.info)) return 0;
    if (b.option) {
        std::string label = PlainLabel(b.ref, b.info, b.pos, kLabelMax);
        if (label.empty()) label = "\xA0";
        // headText is not cleared here, so each shuffled option carries its heading's text
        // wherever in the set it ends up.
        return LineAddStr(b.u, kSrcRndSc, sc,
                          Web_VbsString(Web_HtmlText(std::string(b.headText) + label)));
    }
    // The label in its ASP-string form: quotes already doubled, no line ends.
    const std::string ptc = FormattedLabel(b.ref, b.info, b.pos);
    std::string html(WEB_OUT_PIECE_MAX, '\0');
    WEB_OUTCUR cur{&html[0], int(html.size()), 0, 0};
    Web_PtcToClassHtml(b.info->doc, ptc.c_str(), &cur, Qst_AnsAreaLabelStyle(b.ref),
                       WebSet_AnsDigits(b.w), 1);
    if (Pending(b.u)) return Leave(b.u, kSrcRndSc);
    // A label cut short could end inside a tag or a doubled quote and break the page's script, so
    // a full buffer is an error.
    if (cur.full) return Fail(b.u, kSrcRndSc, MVERR_LIMIT);
    html.resize(std::strlen(html.c_str()));
    // A VBScript string literal cannot run over a line end, and line ends mean nothing in the
    // HTML.
    html.erase(
        std::remove_if(html.begin(), html.end(), [](char c) { return c == '\r' || c == '\n'; }),
        html.end());
    return LineAddStr(b.u, kSrcRndSc, sc, html);
}

// Handles a box of a shuffled scale. Each item has an array of its own, so the index starts again
// for every box: first the value, then outside a summary the value or name for the input, last the
// label.
int RndScImpl(BOX& b, WEB_RND_STATE* sc) {
    // Headings stay in place; the Other, n/a and no-answer boxes are not
    // among the shuffled items.
    if (sc->mode == WEB_RND_COLLECT && (b.heading || b.code < 1)) return 0;
    if (sc->mode == WEB_RND_PLAIN || b.heading || b.code < 1) return PlainImpl(b);
    // Counts the values of this one item only; the set and item numbers come from Web_RndScStep,
    // which the caller must run before each box.
    sc->index = 0;
    if (sc->mode == WEB_RND_COLLECT) {
        const std::string value = Fmt("%d", b.value);
        if (int rc = LineAddStr(b.u, kSrcRndSc, sc, value)) return rc;
        if (!b.summary) {
            if (b.multi) {
                // The returned name is not used; the call is made for what it does with sc, and
                // only an error is looked for afterwards.
                Web_InputName(b.w, b.info, 0, b.value, 0, nullptr, sc);
                if (Pending(b.u)) return Leave(b.u, kSrcRndSc);
            } else if (int rc = LineAddStr(b.u, kSrcRndSc, sc, value)) {
                return rc;
            }
        }
        return CollectLabel(b, sc);
    }
    const int s = sc->set - 1, i = sc->item;
    const std::string qref = QRef(b.w, b.info->qstNum);
    // Index 1 is the value, read as a number by the call just below, so the later lookups start at
    // 2. For a radio button in set 1, item 2 these are (0,2,1) for the number, (0,2,2) for the
    // quoted value and (0,2,3) for the label. In a summary the label is already at (0,2,2).
    sc->index = 1;
    if (b.summary) {
        if (int rc = Put(b.out, Fmt("<%%=WX_CheckedAnsSumm(\"%s\",WX_RndScGetInt(%d,%d,1))%%>",
                                    qref.c_str(), s, i)))
            return rc;
    } else {
        const std::string t =
            b.call + Fmt("\"%s\",WX_RndScGetInt(%d,%d,1))%%>", qref.c_str(), s, i);
        const std::string script = Script(b, NamePart(b.w, b.info->qstNum, b.info->scaleNum));
        std::string element;
        if (b.option) {
            element = Fmt("<option value=<%%=WX_RndScGetQtStr(%d,%d,%d)%%>%s%s>", s, i, ++sc->index,
                          t.c_str(), script.c_str());
        } else if (b.multi) {
            const std::string name = Web_InputName(b.w, b.info, 0, b.value, 0, nullptr, sc);
            element = Fmt("<input type=\"checkbox\" %s value=\"on\"%s%s%s>", name.c_str(),
                          Id(b).c_str(), t.c_str(), script.c_str());
        } else {
            const std::string name = Web_InputName(b.w, b.info, 0, 0, 0, nullptr, nullptr);
            element =
                Fmt("<input type=\"radio\" %s%s value=<%%=WX_RndScGetQtStr(%d,%d,%d)%%>%s%s>",
                    name.c_str(), Id(b).c_str(), s, i, ++sc->index, t.c_str(), script.c_str());
        }
        if (Pending(b.u)) return Leave(b.u, kSrcRndSc);
        if (int rc = Put(b.out, element)) return rc;
    }
    const std::string label = Fmt("<%%=WX_RndScGetStr(%d,%d,%d)%%>", s, i, ++sc->index);
    // The label is a lookup, since which answer stands at this place is known only when the page
    // runs. The label element still points at this box, whose id depends on the position alone.
    return WriteLabel(b, label.c_str(), kSrcRndSc);
}

// Lets one loop serve both passes: when collecting, table markup is dropped and success returned.
int Cell(WEB_OUT* out, bool write, const std::string& text) {
    return write ? Put(out, text) : 0;
}

} // namespace

// Writes a box in its fixed place, without regard to any shuffling. An option needs headText,
// which is emptied once its text has been used.
int Web_WriteBoxPlain(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos,
                      int ids, const char* labelPrefix, char* headText) {
    BOX b;
    if (int rc = Prepare(&b, w, out, ref, info, pos, ids, labelPrefix, headText, kSrcPlain))
        return rc;
    return PlainImpl(b);
}

// Writes or collects a box of a shuffled grid row, as the mode in grid says. Plain mode and
// headings fall back to the fixed form.
int Web_WriteBoxRndGrid(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                        int pos, int ids, const char* labelPrefix, char* headText,
                        WEB_RND_STATE* grid) {
    BOX b;
    if (int rc = Prepare(&b, w, out, ref, info, pos, ids, labelPrefix, headText, kSrcRndGrid))
        return rc;
    if (!grid) return Fail(b.u, kSrcRndGrid, MVERR_RANGE);
    return RndGridImpl(b, grid);
}

// Writes or collects a box of a shuffled scale, as the mode in sc says. Headings and codes below 1
// keep their fixed form and are left out when collecting.
int Web_WriteBoxRndSc(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos,
                      int ids, const char* labelPrefix, char* headText, WEB_RND_STATE* sc) {
    BOX b;
    if (int rc = Prepare(&b, w, out, ref, info, pos, ids, labelPrefix, headText, kSrcRndSc))
        return rc;
    if (!sc) return Fail(b.u, kSrcRndSc, MVERR_RANGE);
    return RndScImpl(b, sc);
}

// Picks the form by the states given: the grid's when there is one, else the scale's, else plain.
// Headings inside lists are settled here and never reach those forms.
int Web_WriteBox(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos,
                 int ids, const char* labelPrefix, char* headText, WEB_RND_STATE* grid,
                 WEB_RND_STATE* sc) {
    BOX b;
    if (int rc = Prepare(&b, w, out, ref, info, pos, ids, labelPrefix, headText, kSrcBox))
        return rc;
    // A heading must not become an option that can be chosen. Its text, at most 200 characters
    // plus ": ", is kept in headText for the options that follow and nothing is written, in either
    // pass.
    if (b.option && b.heading) {
        const std::string label = PlainLabel(ref, info, pos, 200) + ": ";
        std::snprintf(headText, WEB_HEAD_TEXT_SIZE, "%s", label.c_str());
        return Leave(b.u, kSrcBox);
    }
    int rc = grid ? RndGridImpl(b, grid) : sc ? RndScImpl(b, sc) : PlainImpl(b);
    if (!rc) rc = Leave(b.u, kSrcBox);
    return rc;
}

// Writes the single cell of a written answer: a hidden field, a text field, a text area or, in a
// summary, the answer as text. Lists also come here in a summary, where the chosen answer shows as
// text in place of a list.
int Web_WriteWrittenAns(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                        const char* attr, int level, WEB_RND_STATE* grid) {
    if (int rc = Enter(w, kSrcWritten)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !info || !attr) return Fail(u, kSrcWritten, MVERR_RANGE);
    const bool summary = WebSet_IsAnsSummary(w), preview = WebSet_IsStatic(w);
    const int r = ModeOf(grid);
    const SCALE_RCD* s = info->scale;
    const bool written = info->scaleKind == SC_WRITTEN;
    const std::string qref = QRef(w, info->qstNum);
    const int layout = info->layout;
    // A question that is not visible still sends its answer in a hidden field. When the row is
    // shuffled, the reference is stored first and the name second, and the lookups below read them
    // as k + 1 and k + 2.
    if (layout == ENTRY_NO_VISIBLE) {
        if (summary) return 0;
        if (r == WEB_RND_COLLECT) {
            if (int rc = LineAddStr(u, kSrcWritten, grid, qref)) return rc;
            const std::string name = Web_InputName(w, info, 0, 0, 1, grid, nullptr);
            return Pending(u) ? Leave(u, kSrcWritten) : LineAddQuoted(u, kSrcWritten, grid, name);
        }
        std::string cell = std::string(Ind(level)) + "<td>";
        if (r == WEB_RND_WRITE) {
            const int s0 = grid->set - 1, i = grid->item, k = grid->index;
            cell += Fmt("<input name=\"<%%=WX_RndGridGetStr(%d,%d,%d)%%>\" type=\"hidden\""
                        "<%%=WX_TextHidden(WX_RndGridGetStr(%d,%d,%d))%%>></td>\r\n",
                        s0, i, k + 2, s0, i, k + 1);
            grid->index = k + 2;
        } else {
            const std::string name = Web_InputName(w, info, 0, 0, 0, nullptr, nullptr);
            cell += Fmt("<input %s type=\"hidden\"%s></td>\r\n", name.c_str(),
                        preview ? "" : Fmt("<%%=WX_TextHidden(\"%s\")%%>", qref.c_str()).c_str());
        }
        if (Pending(u)) return Leave(u, kSrcWritten);
        return Put(out, cell);
    }
    // Layouts with boxes are written elsewhere, so they end here without an error.
    if (layout != ENTRY_WRITE_IN && !(summary && IsList(layout))) return 0;
    // A line count set for the question wins. Otherwise a written scale with sub 3 gets three
    // lines if it has neither filter nor pattern, and anything else gets one.
    int rows = 1;
    if (!summary) {
        const int lines = EntryLines(ref);
        const int sub = s ? int((s->flags >> 7) & 15) : 0,
                  filter = s ? int((s->flags >> 11) & 15) : 0;
        if (lines)
            rows = lines;
        else if (written && sub == 3 && !filter && !(s->pattern && s->pattern[0]))
            rows = 3;
    }
    // Only a written scale becomes a text area; another kind with several lines set still gets a
    // one-line field.
    const bool area = written && rows > 1 && !summary;
    const int wpx = Pix(info->doc, info->width);
    const char* right = Qst_AnsAreaIsRightOfText(ref) ? " align=\"right\" valign=\"bottom\"" : "";
    // Turns the cell width in pixels into a field width in characters, less an allowance that is
    // larger for several lines. 300 pixels give 42.75, so 38 for one line and 36 for several.
    // Narrow cells would go below zero, hence the floor of 1.
    const int size = std::max(1, int(wpx * 0.1425 - (written && rows > 1 ? 6.0 : 4.5)));
    // A pattern limits the input to the characters it can take, at least one. This limit is used
    // by the one-line field; a text area has no maxlength here and is held to 10000 by its script.
    int maxLen = 50;
    if (s && s->pattern && s->pattern[0])
        maxLen = std::max(1, GetPatternChars(s->pattern, 0, nullptr));
    else if (written)
        maxLen = info->scaleNum == 1 || info->scaleNum == 2 ? 200 : 10000;
    const bool gridTile = ref->grid != nullptr;
    if (r == WEB_RND_COLLECT) {
        // Stored as reference, then for a text area the script's "this.form." expression, then the
        // bare name. The writing branch reads them as get(1), get(2) and get(3), or get(1) and
        // get(2) for a one-line field, so both places must decide "area" alike.
        if (int rc = LineAddStr(u, kSrcWritten, grid, qref)) return rc;
        if (summary) return 0;
        const std::string bare = Web_InputName(w, info, 0, 0, 1, nullptr, nullptr);
        if (area)
            if (int rc = LineAddStr(u, kSrcWritten, grid, "this.form." + bare)) return rc;
        return LineAddStr(u, kSrcWritten, grid, bare);
    }
    std::string cell;
    cell.reserve(320); // the cell grows piece by piece
    cell = Ind(level);
    if (summary && gridTile)
        cell += Fmt("<td width=\"%d\" align=\"center\"%s>", wpx, attr);
    else if (summary)
        cell += Fmt("<td width=\"%d\"%s class=\"wxauto-ans-summ-box\">", wpx, right);
    else {
        cell.append("<td width=\"").append(std::to_string(wpx)).append("\"");
        cell.append(right).append(attr) += '>';
    }
    // The state is null outside a grid; the zeros then stand unused, as lookups are written in
    // writing mode only.
    const int s0 = grid ? grid->set - 1 : 0, i = grid ? grid->item : 0, k = grid ? grid->index : 0;
    const auto get = [&](int n) { return Fmt("WX_RndGridGetStr(%d,%d,%d)", s0, i, k + n); };
    if (summary) {
        if (preview) {
            cell += "&nbsp;";
        } else {
            if (gridTile) cell += "<span class=\"wxauto-input-text\">";
            const std::string arg = r == WEB_RND_WRITE ? get(1) : "\"" + qref + "\"";
            if (IsList(layout))
                cell += Fmt("<%%=WX_CheckedStrAnsSumm(%s,%d)%%>", arg.c_str(), info->scaleNum);
            else
                cell += Fmt("<%%=WX_TextAnsSumm(%s)%%>", arg.c_str());
            if (gridTile) cell += "</span>";
        }
        // Moves past the one string a summary stored, also when the preview wrote no lookup, so
        // that the next question of the row reads its own strings.
        if (r == WEB_RND_WRITE) grid->index = k + 1;
    } else if (r == WEB_RND_WRITE) {
        if (area) {
            cell += Fmt("<textarea name=\"<%%=%s%%>\" wrap=\"virtual\" rows=\"%d\" cols=\"%d\" "
                        "class=\"wxauto-input-text\" onKeyUp=\"textlimit(<%%=%s%%>,10000);\">"
                        "<%%=WX_Textarea(%s)%%></textarea>",
                        get(3).c_str(), rows, size, get(2).c_str(), get(1).c_str());
            grid->index = k + 3;
        } else {
            cell += Fmt("<input name=\"<%%=%s%%>\" type=\"text\" size=\"%d\" maxlength=\"%d\" "
                        "class=\"wxauto-input-text\"<%%=WX_TextHidden(%s)%%>>",
                        get(2).c_str(), size, maxLen, get(1).c_str());
            grid->index = k + 2;
        }
    } else {
        const std::string name = Web_InputName(w, info, 0, 0, 0, nullptr, nullptr);
        if (area) {
            const std::string bare = Web_InputName(w, info, 0, 0, 1, nullptr, nullptr);
            cell += Fmt(
                "<textarea %s wrap=\"virtual\" rows=\"%d\" cols=\"%d\" "
                "class=\"wxauto-input-text\"%s>%s</textarea>",
                name.c_str(), rows, size,
                preview ? ""
                        : Fmt(" onKeyUp=\"textlimit(this.form.%s,10000);\"", bare.c_str()).c_str(),
                preview ? "" : Fmt("<%%=WX_Textarea(\"%s\")%%>", qref.c_str()).c_str());
        } else {
            // Every written question of a page has one: put together in place.
            cell.append("<input ").append(name.c_str()).append(" type=\"text\" size=\"");
            cell.append(std::to_string(size))
                .append("\" maxlength=\"")
                .append(std::to_string(maxLen));
            cell.append("\" class=\"wxauto-input-text\"");
            if (!preview) cell.append("<%=WX_TextHidden(\"").append(qref.c_str()).append("\")%>");
            cell += '>';
        }
    }
    if (Pending(u)) return Leave(u, kSrcWritten);
    cell += "</td>\r\n";
    return Put(out, cell);
}

// Writes the row with the Other answer: with withBox the box and its label, else a caption alone,
// and then a colon and the text field or, in a summary, the text given.
int Web_WriteOtherSpecify(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                          int withBox, int cols, int level, WEB_RND_STATE* grid) {
    if (int rc = Enter(w, kSrcOther)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !info) return Fail(u, kSrcOther, MVERR_RANGE);
    // Rows with an Other box cannot be shuffled: refused when written.
    if (ModeOf(grid) == WEB_RND_COLLECT) return 0;
    if (ModeOf(grid) == WEB_RND_WRITE) return Fail(u, kSrcOther, MVERR_RANGE);
    const bool summary = WebSet_IsAnsSummary(w), preview = WebSet_IsStatic(w);
    RECT r{};
    Qst_GetAnsBoxRect(ref, &r, ANS_BOX_EXTRA, 0, 0);
    if (Pending(u)) return Leave(u, kSrcOther);
    // The same conversion from pixels to characters as for a one-line written answer, here from
    // the width of the Other field's rectangle.
    const int size = std::max(1, int(Pix(info->doc, r.right - r.left) * 0.1425 - 4.5));
    if (int rc = Put(out, std::string(Ind(level)) + "<td>")) return rc;
    if (withBox) {
        char head[WEB_HEAD_TEXT_SIZE] = "";
        // The box takes the first column, and its label and text field share a cell over the rest;
        // with 5 columns that cell spans 4. With a single column everything stays in one cell.
        const std::string prefix = cols > 1 ? Fmt("</td><td colspan=\"%d\">", cols - 1) : "";
        const int pos = ref->box ? ref->box->otherPlace : -1;
        if (int rc =
                Web_WriteBox(w, out, ref, info, pos, 1, prefix.c_str(), head, nullptr, nullptr))
            return rc;
    } else {
        const QSTNR_SETTINGS* q = info->doc ? info->doc->qstnr : nullptr;
        // Without its box the field needs a caption of its own: the questionnaire's Other text, or
        // "Other" if that is empty.
        const char* caption = q && q->other[0] ? q->other : "Other";
        if (int rc = Web_WriteText(info->doc, out, caption)) return rc;
        if (Pending(u)) return Leave(u, kSrcOther);
    }
    const std::string qref = QRef(w, info->qstNum);
    std::string tail = std::string(":\r\n") + Ind(level + 2);
    if (summary) {
        tail += "&nbsp;";
        if (!preview) tail += Fmt("<%%=WX_OtherAnsSumm(\"%s\")%%>", qref.c_str());
        tail += "</td>\r\n";
    } else {
        const std::string name = Web_InputName(w, info, 1, 0, 0, nullptr, nullptr);
        const std::string part = NamePart(w, info->qstNum, info->scaleNum);
        std::string key;
        if (Scale_IsMulti(info->scale))
            key = Fmt(" onkeypress=\"%s.checked=true; clearexplicitna(this.form, '%s')\"",
                      Web_InputName(w, info, 0, 254, 1, nullptr, nullptr), part.c_str());
        else
            key = Fmt(" onkeypress=\"setradio(this.form, '%s', '%d')\"", part.c_str(), 254);
        tail +=
            Fmt("&nbsp;<input %s type=\"text\" size=\"%d\" maxlength=\"%d\"%s%s></td>\r\n",
                name.c_str(), size, 200,
                preview ? "" : Fmt("<%%=WX_Other(\"%s\")%%>", qref.c_str()).c_str(), key.c_str());
    }
    if (Pending(u)) return Leave(u, kSrcOther);
    return Put(out, tail);
}

// Writes a list or pull-down: row kind 1 holds the select element, row kind 2 the Other text
// field, and other rows write nothing. A multiple choice is refused, and so is shuffling by grid
// and scale at once, since an option can be looked up through one state only.
int Web_WriteSelect(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                    int rowKind, int cols, int level, WEB_RND_STATE* grid, WEB_RND_STATE* sc) {
    if (int rc = Enter(w, kSrcSelect)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !info || Scale_IsMulti(info->scale) || (Active(grid) && Active(sc)))
        return Fail(u, kSrcSelect, MVERR_RANGE);
    if (rowKind == 2) {
        if (!Scale_HasOther(info->scale)) return 0;
        return Web_WriteOtherSpecify(w, out, ref, info, 0, cols, level, grid);
    }
    if (rowKind != 1) return 0;
    const bool preview = WebSet_IsStatic(w);
    const int r = ModeOf(grid), n = PosCount(ref);
    if (Pending(u)) return Leave(u, kSrcSelect);
    const int lines = EntryLines(ref);
    // A set line count wins; otherwise up to 9 options all show, and longer lists show a third of
    // them, between 4 and 15. So 10 options give 4 lines, 30 give 10 and 60 give 15. A pull-down
    // ignores the size.
    const int size = lines ? lines : n > 9 ? std::clamp(n / 3, 4, 15) : n;
    const bool pull = info->layout == ENTRY_PULLDOWN;
    const std::string qref = QRef(w, info->qstNum);
    if (r == WEB_RND_COLLECT) {
        // The name comes before the question reference here, the reverse of the order for boxes.
        // The writing branch follows it: Web_InputName gets the state first, and the reference
        // takes the next index.
        const std::string name = Web_InputName(w, info, 0, 0, 0, grid, nullptr);
        if (Pending(u)) return Leave(u, kSrcSelect);
        if (int rc = LineAddQuoted(u, kSrcSelect, grid, name)) return rc;
        if (int rc = LineAddStr(u, kSrcSelect, grid, qref)) return rc;
    } else {
        const std::string name = Web_InputName(w, info, 0, 0, 0, grid, nullptr);
        std::string head = std::string(Ind(level)) + "<td>";
        head +=
            pull ? Fmt("<select %s class=\"wxauto-input-select\">", name.c_str())
                 : Fmt("<select %s size=\"%d\" class=\"wxauto-input-select\">", name.c_str(), size);
        head += std::string("\r\n") + Ind(level + 1) + "<option value=\"999\"";
        // The question reference is an argument of a call: the lookup that
        // gives the string itself, not the quoted form.
        if (r == WEB_RND_WRITE)
            head += Fmt("<%%=WX_Selected(WX_RndGridGetStr(%d,%d,%d),999)%%>", grid->set - 1,
                        grid->item, ++grid->index);
        else if (!preview)
            head += Fmt("<%%=WX_Selected(\"%s\",999)%%>", qref.c_str());
        head += ">";
        if (Pending(u)) return Leave(u, kSrcSelect);
        if (int rc = Put(out, head)) return rc;
        const QSTNR_SETTINGS* q = info->doc ? info->doc->qstnr : nullptr;
        const char* first =
            pull ? (q && q->comboPrompt[0] ? q->comboPrompt : "Select One") : "\xA0";
        // The first entry, with value 999, stands for no choice yet: a pull-down shows the prompt
        // there, a list an empty line.
        if (int rc = Web_WriteText(info->doc, out, first)) return rc;
        if (Pending(u)) return Leave(u, kSrcSelect);
    }
    // Shared by all options of the list, so that a heading's text reaches the options after it.
    char head[WEB_HEAD_TEXT_SIZE] = "";
    for (int p = 0; p < n; ++p) {
        if (int rc = Cell(out, r != WEB_RND_COLLECT, std::string("\r\n") + Ind(level + 1)))
            return rc;
        const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
        if (Pending(u)) return Leave(u, kSrcSelect);
        // Must run before the box is written, for every position in turn: the box reads its set
        // and item from the state.
        Web_RndScStep(code, sc, info);
        if (int rc =
                Web_WriteBox(w, out, ref, info, p, 0, nullptr, head, grid, grid ? nullptr : sc))
            return rc;
        if (int rc = Cell(out, r != WEB_RND_COLLECT, Ind(level + 1))) return rc;
    }
    return Cell(out, r != WEB_RND_COLLECT, std::string("\r\n") + Ind(level) + "</select></td>\r\n");
}

// Writes one table row of check boxes or radio buttons. The boxes can stand across under their
// labels, in one line inside a single cell, or in columns; the first two forms have their boxes in
// row 1 and nothing in later rows except the Other text.
int Web_WriteBoxes(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int row,
                   int cols, const char* attr, int level, WEB_RND_STATE* grid, WEB_RND_STATE* sc) {
    if (int rc = Enter(w, kSrcBoxes)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !info || !attr || (Active(grid) && Active(sc)))
        return Fail(u, kSrcBoxes, MVERR_RANGE);
    // Either state may be collecting; then the loops below run for their strings alone and no
    // markup is written.
    const bool write = ModeOf(grid) != WEB_RND_COLLECT && ModeOf(sc) != WEB_RND_COLLECT;
    const bool oneLine = ref->box && ref->box->layout24 > 0, above = LabelsAbove(info);
    const int n = PosCount(ref);
    if (Pending(u)) return Leave(u, kSrcBoxes);
    const DOCUMENT* doc = info->doc;
    if (info->hasOther && row == info->otherRow)
        // Across and in one line the Other box stands with the others; its
        // row holds the Other text only.
        return Web_WriteOtherSpecify(w, out, ref, info, !(oneLine || above), cols, level, grid);
    if (!oneLine && above) {
        if (row != 1) return 0;
        // Each column gets an equal share of the width; the floor of 1 guards the division when no
        // columns are set.
        const int width = Pix(doc, info->width / std::max<int>(1, info->columns));
        for (int p = 0; p < n; ++p) {
            if (int rc = Cell(
                    out, write,
                    std::string(Ind(level)) +
                        Fmt("<td align=\"center\" valign=\"middle\" width=\"%d\"%s>", width, attr)))
                return rc;
            if (int rc = Web_WriteBox(w, out, ref, info, p, 0, nullptr, nullptr, grid, nullptr))
                return rc;
            if (int rc = Cell(out, write, "</td>\r\n")) return rc;
        }
        return 0;
    }
    int textW = 0, ansW = 0;
    Web_QstTileWidths(w, ref, &textW, &ansW);
    if (Pending(u)) return Leave(u, kSrcBoxes);
    if (oneLine) {
        if (row != 1) return 0;
        std::string open = Ind(level);
        if (Qst_AnsAreaIsRightOfText(ref))
            open += Fmt("<td nowrap width=\"%d\" align=\"right\" valign=\"middle\"%s>", ansW, attr);
        else
            open += Fmt("<td width=\"%d\"%s>", textW - Pix(doc, AnsIndent(ref)), attr);
        if (int rc = Cell(out, write, open)) return rc;
        // All boxes share this cell, so no prefix is passed and the label follows its box
        // directly.
        for (int p = 0; p < n; ++p) {
            if (p > 0)
                if (int rc = Cell(out, write, "&nbsp;&nbsp;")) return rc;
            const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
            if (Pending(u)) return Leave(u, kSrcBoxes);
            Web_RndScStep(code, sc, info);
            if (int rc = Web_WriteBox(w, out, ref, info, p, 1, nullptr, nullptr, grid, sc))
                return rc;
        }
        return Cell(out, write, std::string("\r\n") + Ind(level) + "</td>\r\n");
    }
    int f = 0;
    if (const TXSTY_RCD* st = TxSty_GetRcd(TextStyles(), Qst_AnsAreaLabelStyle(ref)))
        f = WebPixels(st->size);
    f = std::max(f, 13);
    // The gap between columns is the label's font size, at least 13 pixels, and the box cell 1.3
    // times that, at least 26. A font of 24 pixels gives a box cell of 31.
    const int z = std::max(26, int(f * 1.3 + 0.5));
    const int v = std::max<int>(1, info->columns);
    const int a = ref->grid ? Pix(doc, info->width) : ansW;
    // What the gaps and box cells leave is shared among the label cells. With 400 pixels, 2
    // columns, a gap of 13 and box cells of 26, each label gets (400 - 13 - 52) / 2 = 167.
    const int lw = (a - f * (v - 1) - v * z) / v;
    const std::string prefix =
        std::string("</td>\r\n") + Ind(level) +
        Fmt("<td width=\"%d\" valign=\"top\" style=\"padding-top: 2px;\"%s>", lw, attr);
    // Positions run down the columns but HTML needs them by row, so each call walks all positions,
    // counts the row in m and writes those that fall in the wanted one. With a column end after
    // position 2, row 2 takes positions 1 and 4.
    int m = 0;
    bool firstCol = true;
    const bool collect = ModeOf(sc) == WEB_RND_COLLECT;
    for (int p = 0; p < n; ++p) {
        const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
        if (Pending(u)) return Leave(u, kSrcBoxes);
        // The Other box has a row of its own, written above through Web_WriteOtherSpecify, and
        // must not count as a row here.
        if (code == ANS_BOX_OTHER) continue;
        const bool naAlone = code == ANS_BOX_NA && info->hasOther;
        // Next to an Other box, n/a goes to the last row of the table whatever its column's count,
        // so that it does not end up above the Other row.
        m = naAlone ? info->rows : m + 1;
        Web_RndScStep(code, sc, info);
        // When the scale is collecting, every box counts, not just those of one row.
        if (m == row || collect) {
            std::string open;
            if (!firstCol && !naAlone)
                open += std::string("\r\n") + Ind(level) +
                        Fmt("<td width=\"%d\"%s>&nbsp;</td>", f, attr);
            open += std::string("\r\n") + Ind(level);
            open += IsHeading(info->scale, code)
                        ? Fmt("<td colspan=\"2\" valign=\"top\"%s>", attr)
                        : Fmt("<td width=\"%d\" valign=\"top\"%s>", z, attr);
            if (int rc = Cell(out, write, open)) return rc;
            if (int rc = Web_WriteBox(w, out, ref, info, p, 1, prefix.c_str(), nullptr, grid, sc))
                return rc;
            if (int rc = Cell(out, write, "</td>\r\n")) return rc;
        }
        if (ColumnEnds(ref, p)) {
            // A column shorter than the wanted row gets an empty cell, or the columns to its right
            // would slide left. It spans box and label in the first column, and the gap as well in
            // later ones. The Other row and those after it need no filling.
            const int last = info->hasOther ? info->otherRow - 1 : info->rows;
            if (m < row && last >= row)
                if (int rc = Cell(
                        out, write,
                        std::string("\r\n") + Ind(level) +
                            Fmt("<td colspan=\"%d\"%s>&nbsp;</td>\r\n", firstCol ? 2 : 3, attr)))
                    return rc;
            m = 0;
            firstCol = false;
        }
    }
    return 0;
}

// Entry for one row of a question's answer cells. For a shuffled scale, row 1 first writes an ASP
// block that declares the sets and fills their arrays, and then the cells of each row look their
// values up. So row 1 has to be written before the other rows.
int Web_WriteAnsCells31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, WEB_QINFO* info, int row,
                        int cols, const char* attr, int level, WEB_RND_STATE* grid, int* scSets) {
    if (int rc = Enter(w, kSrcAnsCells)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !info || !attr) return Fail(u, kSrcAnsCells, MVERR_RANGE);
    const int layout = info->layout;
    const int order = Scale_BoxOrder(info->scale);
    // A static preview keeps the fixed order, as no server would run the shuffling calls.
    bool shuffled = !WebSet_IsStatic(w) && info->scaleKind == SC_CHECKBOX &&
                    (order == 0 || order == 3) && ref->box &&
                    int((ref->box->flags & BOX_F_ORDERING) >> 21) == BOX_ORDER_RANDOM &&
                    (layout == ENTRY_CHECKBOXES || IsList(layout));
    // Boxes cannot be shuffled inside a shuffled grid row, because a box takes its strings from
    // one state only. The writing pass refuses the combination; the collecting pass just turns the
    // scale's shuffling off.
    if (shuffled && ModeOf(grid) == WEB_RND_WRITE) return Fail(u, kSrcAnsCells, MVERR_RANGE);
    if (ModeOf(grid) == WEB_RND_COLLECT) shuffled = false;
    if (shuffled && row == 1) {
        const int n = PosCount(ref);
        bool opened = false;
        int set = 1, items = 0;
        // The headings split the boxes into sets that are shuffled separately. The extra turn at p
        // == n closes the last set. Three boxes, a heading and two boxes give "WX_RndScSetNumSets
        // 0, 3" and "WX_RndScSetNumSets 1, 2". Codes below 1 neither count nor end a set, and a
        // heading with no boxes before it opens none.
        for (int p = 0; p <= n; ++p) {
            if (p < n) {
                const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
                if (Pending(u)) return Leave(u, kSrcAnsCells);
                if (code < 1) continue;
                if (!IsHeading(info->scale, code)) {
                    ++items;
                    continue;
                }
            }
            if (items > 0) {
                const std::string line = std::string(Ind(level)) + (opened ? "   " : "<% ") +
                                         Fmt("WX_RndScSetNumSets %d, %d\r\n", set - 1, items);
                if (int rc = Put(out, line)) return rc;
                opened = true;
                // Keeps the largest set count seen, so one variable can be passed along for
                // several questions.
                if (scSets) *scSets = std::max(*scSets, set);
                ++set;
                items = 0;
            }
        }
        // A second walk fills the sets declared above, again from set 1 and before the first item.
        WEB_RND_STATE st{WEB_RND_COLLECT, 1, 0, 0};
        char head[WEB_HEAD_TEXT_SIZE] = "";
        for (int p = 0; p < n; ++p) {
            const int code = Qst_AnsPosToBoxCode(ref, p, info->scale);
            if (Pending(u)) return Leave(u, kSrcAnsCells);
            Web_RndScStep(code, &st, info);
            const bool heading = IsHeading(info->scale, code);
            if (code >= 1 && !heading) {
                if (int rc =
                        LineBegin(u, kSrcAnsCells,
                                  std::string(Ind(level)) +
                                      Fmt("   WX_RndScSetSet %d, %d, Array(", st.set - 1, st.item)))
                    return rc;
                // In collecting mode this writes nothing to out but adds the item's values to the
                // line begun above. That line sits in the shared Web_LineBuf, so it must be closed
                // and written before the next one begins.
                if (int rc = Web_WriteBox(w, out, ref, info, p, 0, nullptr, head, nullptr, &st))
                    return rc;
                if (int rc = LineAppend(u, kSrcAnsCells, ")\r\n")) return rc;
                // A heading in a list is passed on for its text alone, which Web_WriteBox puts
                // into head for the items that follow; no array line is written for it.
                if (int rc = WebOut_Write(out, Web_LineBuf)) return rc;
            } else if (heading && IsList(layout)) {
                if (int rc = Web_WriteBox(w, out, ref, info, p, 0, nullptr, head, nullptr, &st))
                    return rc;
            }
        }
        if (opened)
            if (int rc = Put(out, std::string(Ind(level)) + "%>\r\n")) return rc;
    }
    // Starts afresh for every row. The writers step through the positions from the beginning each
    // time, so a box gets the same set and item number whichever row is being written.
    WEB_RND_STATE sc{shuffled ? WEB_RND_WRITE : WEB_RND_PLAIN, 1, 0, 0};
    // A row of a shuffled grid goes through the grid's state, any other row
    // through the scale's (plain when the boxes keep their order).
    WEB_RND_STATE* g = Active(grid) ? grid : nullptr;
    WEB_RND_STATE* s = g ? nullptr : &sc;
    int rc = 0;
    // In a summary, row 1 of a list goes to the written-answer writer, which shows the choice as
    // text. Its later rows still go to Web_WriteSelect, for the Other text.
    if (layout == ENTRY_CHECKBOXES)
        rc = Web_WriteBoxes(w, out, ref, info, row, cols, attr, level, g, s);
    else if (IsList(layout) && !(WebSet_IsAnsSummary(w) && row == 1))
        rc = Web_WriteSelect(w, out, ref, info, row, cols, level, g, s);
    else if (row == 1 && (IsList(layout) || layout == ENTRY_WRITE_IN || layout == ENTRY_NO_VISIBLE))
        rc = Web_WriteWrittenAns(w, out, ref, info, attr, level, g);
    // Picks up an error that a writer left pending while returning 0.
    if (!rc) rc = Leave(u, kSrcAnsCells);
    return rc;
}
