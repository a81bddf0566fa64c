// The label and two-character legend of each row, column and layer
// position of a computed tally entry.
#include <cstdio>
#include <cstring>

#include "project/doc.h"
#include "project/docsettings.h"
#include "project/doclist.h"
#include "questionnaire/calendar.h"
#include "questionnaire/languages.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "report/rpt_util.h"
#include "report/tally.h"

using namespace rptutil;

namespace {

// Turns a position along one dimension of an entry into text. Both public functions read the
// dimension through DimOf and have Tally_MapPosition translate ordinary positions, after which a
// rescale, a question group or a question's scale supplies the words, in that order of preference.
// Label text ends up in one shared buffer, so a caller must use or copy it before asking for the
// next; legends go to the caller's own array. A refusal or failure gives a null label or an empty
// legend.
constexpr uint16_t kSrcLabel = 0x6D62;

char gLabel[kRptLblTextSize + 64];

// What a dimension of the entry shows.
struct Dim {
    ITEM_REF item = 0;
    int rescale = 0;
    // Includes the other and NA positions, which sit at the end in that order.
    int count = 0;
    bool other = false, na = false;
};

// False for a null entry or a d outside 1 (rows), 2 (columns) and 3 (layers); out is then left as
// it was.
bool DimOf(const TALLY_ENTRY* e, int d, Dim* out) {
    if (!e || d < 1 || d > 3) return false;
    const TALLY_KEY& k = e->key;
    if (d == 1) {
        *out = {k.row, k.rowRescale, e->rows, (e->flags & TALLY_ROW_OTHER) != 0,
                (e->flags & TALLY_ROW_NA) != 0};
    } else if (d == 2) {
        *out = {k.col, k.colRescale, e->cols, (e->flags & TALLY_COL_OTHER) != 0,
                (e->flags & TALLY_COL_NA) != 0};
    } else {
        *out = {k.layer, k.layerRescale, e->layers, (e->flags & TALLY_LAYER_OTHER) != 0,
                (e->flags & TALLY_LAYER_NA) != 0};
    }
    return true;
}

const char* ReportLabel(int n, uint8_t* notes) {
    RptLbl_GetText(RptLbl_ProjectSet(), n, gLabel, 1, notes);
    return gLabel;
}

// A doc of 0 or less means no document; QuestionLabel then uses language slot 0 and its built-in
// word for other.
const DOCUMENT* DocOf(int doc) {
    DOC_LIST* l = doc > 0 ? App_DocList() : nullptr;
    return l ? Proj_GetDoc(l, doc) : nullptr;
}

const char* Copy(const char* text) {
    if (!text) return nullptr;
    std::snprintf(gLabel, sizeof gLabel, "%s", text);
    return gLabel;
}

// m counts from 1 but the strings from 0. Without labels, or with m outside them, the result is
// null.
const char* BinLabel(const TALLY_ENTRY* e, int d, int m) {
    const PACKEDSTR* l = e->labels[d - 1];
    return l && m >= 1 && m <= PACKEDSTR::Count(l) ? PACKEDSTR::GetStr(l, m - 1) : nullptr;
}

// m and w are the output and written numbers from Tally_MapPosition; w matters only for
// checkboxes.
const char* QuestionLabel(const TALLY_ENTRY* e, int d, int q, int m, int w, int doc,
                          uint8_t* notes) {
    QST_STORE* s = Qst_ProjectStore();
    QST_RCD* r = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
    const SCALE_RCD* sc = r ? Qst_GetScale(s, q) : nullptr;
    if (!sc) return nullptr;
    const DOCUMENT* dp = DocOf(doc);
    const int slot = dp ? dp->language : 0;
    auto list = [&] { return Qst_GetWritAnsList(r, 1); };
    switch (Scale_Kind(sc)) {
    case SC_WRITTEN: {
        const ANS_VALUE_LIST* l = list();
        return l && m >= 1 && m <= Tally_AnsListCount(l) ? Copy(Tally_GetAnsListText(l, m))
                                                         : nullptr;
    }
    case SC_NUMBERS: {
        // Once the dimension has bin labels they are the only source: an m outside them gives null
        // and does not fall through to the answer list.
        if (e->labels[d - 1]) return Copy(BinLabel(e, d, m));
        const ANS_VALUE_LIST* l = list();
        if (!l || m < 1 || m > Tally_AnsListCount(l)) return nullptr;
        Scale_FmtNumber(gLabel, Tally_GetAnsListNum(l, m), sc->numFmt);
        return gLabel;
    }
    case SC_RATING: {
        // The NA point follows the last rating: with ratings 1 to 5 it is m = 5 - 1 + 2 = 6, while
        // m 1 to 5 show the values 1 to 5.
        if ((sc->flags & kScHasNa) && m == sc->rateMax - sc->rateMin + 2)
            return Copy(Lang_GetLabel(sc->endLabels, slot, 3, 0));
        // The format needs a buffer of its own because the formatted value is written to gLabel.
        char format[kRptLblTextSize];
        RptLbl_GetText(RptLbl_ProjectSet(), 24, format, 1, notes);
        RptLbl_FormatValue(24, 1, format, sc->rateMin + m - 1, gLabel, int(sizeof gLabel));
        return gLabel;
    }
    case SC_CHECKBOX:
        // Other comes straight after the boxes, so with 4 boxes it is m 5. The document's own
        // wording is preferred when it is not empty.
        if (Scale_HasOther(sc) && m == sc->boxCount + 1) {
            const char* own = dp && dp->qstnr && dp->qstnr->other[0] ? dp->qstnr->other : "Other";
            return Copy(own);
        }
        // A written answer arrives with m 0, and its text is found by w in the answer list.
        if (m == 0) {
            const ANS_VALUE_LIST* l = list();
            return l && w >= 1 && w <= Tally_AnsListCount(l) ? Copy(Tally_GetAnsListText(l, w))
                                                             : nullptr;
        }
        return Copy(Scale_GetBoxLabel(sc, m, slot, nullptr));
    case SC_DATETIME: {
        if (e->labels[d - 1]) return Copy(BinLabel(e, d, m));
        const ANS_VALUE_LIST* l = list();
        if (!l || m < 1 || m > Tally_AnsListCount(l)) return nullptr;
        DATETIME_ANS v{};
        Tally_GetAnsListDateTime(l, &v, m);
        Scale_FmtDateTimeAns(&sc->dtFmt, &v, gLabel);
        return gLabel;
    }
    case SC_RANK:
        return Copy(Scale_GetBoxLabel(sc, m, slot, nullptr));
    }
    return nullptr;
}

// Kinds whose answers come from a list. Without a rescale, their legend is made from the position
// itself, not from a mapped output.
bool ListedKind(const SCALE_RCD* sc) {
    const int k = Scale_Kind(sc);
    return k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME;
}

} // namespace

const char* Tally_GetOutputLabel(TALLY_ENTRY* e, int position, int d, int doc, uint8_t* notes) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLabel)) return nullptr;
    Dim dim;
    if (!DimOf(e, d, &dim)) return Fail(u, kSrcLabel, 0xD005), nullptr;
    const int gn = ItemRef_GroupNum(dim.item);
    const int q = gn || (dim.item & ITEM_REF_KINDS) ? 0 : ItemRef_QstNum(dim.item);
    // Without a rescale, group or question number there is nothing to take a label from.
    if (!dim.rescale && !gn && !q) return Fail(u, kSrcLabel, 0xD005), nullptr;
    const int c = dim.count;
    // These codes ask for other or NA without knowing where they sit; asking for one the dimension
    // lacks is a failure, not a blank.
    if (position == 0xFFFE)
        return dim.other ? ReportLabel(21, notes) : (Fail(u, kSrcLabel, 0xD005), nullptr);
    if (position == 0xFFFD)
        return dim.na ? ReportLabel(23, notes) : (Fail(u, kSrcLabel, 0xD005), nullptr);
    // With 7 positions including both, 6 is other and 7 is NA; without NA, other is 7. This must
    // precede the mapping, which is meant for ordinary answers.
    if (dim.other && position == c - (dim.na ? 1 : 0)) return ReportLabel(21, notes);
    if (dim.na && position == c) return ReportLabel(23, notes);
    // Any position outside 1 to count gets the same label as 0xFFFF, so a bad position does not
    // show up as an error.
    if (position == 0xFFFF || position > c || position <= 0) return ReportLabel(20, notes);
    int m = 0, w = 0;
    Tally_MapPosition(e, position, &m, &w, d, 1);
    if (!m && !w) return nullptr;
    const char* text = nullptr;
    if (dim.rescale) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), dim.rescale);
        // The rescale's strings are read at m itself, where BinLabel reads at m - 1.
        text = r && r->labels && m < PACKEDSTR::Count(r->labels)
                   ? Copy(PACKEDSTR::GetStr(r->labels, m))
                   : nullptr;
    } else if (gn) {
        text = Copy(QGroup_GetOutputLabel(QGroup_Get(QGroup_ProjectList(), gn), m));
    } else {
        text = QuestionLabel(e, d, q, m, w, doc, notes);
    }
    // A failure raised while the text was looked up overrides it, so a half-made label is not
    // returned.
    return Pending(u) ? (Leave(u, kSrcLabel), nullptr) : text;
}

void Tally_GetOutputLegend(TALLY_ENTRY* e, int position, char* out, int d) {
    MORVELL_UTIL* u = U();
    if (!out) return;
    // out must hold three characters. It is cleared before the checks so that each early return
    // leaves an empty string.
    out[0] = out[1] = out[2] = 0;
    if (Refuse(u, kSrcLabel)) return;
    Dim dim;
    if (!DimOf(e, d, &dim)) {
        Fail(u, kSrcLabel, 0xD005);
        return;
    }
    const int gn = ItemRef_GroupNum(dim.item);
    const int q = gn || (dim.item & ITEM_REF_KINDS) ? 0 : ItemRef_QstNum(dim.item);
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    const int c = dim.count;
    int code;
    if (dim.other && position == c - (dim.na ? 1 : 0))
        code = 0xFFFE;
    else if (dim.na && position == c)
        code = 0xFFFD;
    else if (position <= 0 || position > c)
        code = 0xFFFF;
    else if (!dim.rescale && !gn && ListedKind(sc))
        code = position;
    else {
        int w = 0;
        // Tally_MapPosition sets code on every path, 0 when nothing maps, so code needs no
        // starting value.
        Tally_MapPosition(e, position, &code, &w, d, 1);
    }
    if (dim.rescale)
        Rescale_GetOutputLegend(Rescale_Get(Rescale_ProjectList(), dim.rescale), code, out);
    else if (gn)
        QGroup_GetOutputCode(QGroup_Get(QGroup_ProjectList(), gn), code, out);
    else if (ListedKind(sc))
        Scale_MakeDefLegend(code, nullptr, out);
    else
        Scale_GetPosLegend(sc, code, out);
}
