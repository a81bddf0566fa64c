// Report On: preparing and testing the current step, the step's selection
// word and the form selects it brings, the report-on labels, and making
// edited settings a report's own.
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "appstate/appglob.h"
#include "project/docformat.h"
#include "project/doclist.h"
#include "project/docvars.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "report/banner.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "report/rptlbl.h"
#include "report/rpton.h"
#include "report/fig_calc.h"
#include "report/valwalk.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcApply = 0xD101,
    kSrcTestForm = 0xD105,
    kSrcStepSel = 0xD106,
    kSrcFormSel = 0xD107,
    kSrcBegin = 0xD109,
    kSrcLabels = 0xD10B,
    kSrcFirstForm = 0xD10C,
    kSrcEnd = 0xD10D,
};

constexpr int kWalkBlockSize = 8320;

// Problems of the preparation.
enum : int {
    kNoQuestion = 37,
    kRescaleCheck = 53,
    kFormSelCheck = 54,
    kRptOnRescaleCheck = 55,
    kRptOnFormSelCheck = 56,
    kNoSteps = 67,
};

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

DOCUMENT* ReportDoc(int n) {
    DOCUMENT* d = Proj_GetDoc(Docs(), n);
    return d && Doc_Kind(d) == DOC_RPT && d->rpt ? d : nullptr;
}

FORM_SEL* SelectOf(int n) {
    FORM_SEL_LIST* l = FormSel_ProjectList();
    return n > 0 && l && n <= l->count ? FormSel_Get(l, n) : nullptr;
}

// A select with a sample-weight list.
bool Weighted(const FORM_SEL* s) {
    return s && s->weights;
}

int RepeatScope(const REPORT_ON* r) {
    return (r->flags & RPTON_REPEAT_SCOPE) ? 1 : 0;
}
int FilterScope(const REPORT_ON* r) {
    return (r->flags & RPTON_FILTER_SCOPE) ? 1 : 0;
}

// The form select of the banner item being stepped (negative numbers name
// no select).
int StepItemSelect(const REPORT_ON* r) {
    const int n = FigCalc_ItemSelect(r->calc);
    return n > 0 ? n : 0;
}

// The record's pointer fields are only 4-byte aligned: they are freed
// through locals.
void FreeStepBanner(REPORT_ON* r) {
    BANNER* b = r->stepBanner;
    if (b) Banner_Free(&b);
    r->stepBanner = b;
}
void FreeCalc(REPORT_ON* r) {
    FIG_CALC* c = r->calc;
    Tally_FreeFigCalc(&c);
    r->calc = c;
}

// The private banner of a question repeat: an optional Overall column, then
// the question with every position kept.
int MakeStepBanner(REPORT_ON* r) {
    MORVELL_UTIL* u = U();
    FreeStepBanner(r);
    const bool overall = (r->flags & RPTON_OVERALL) != 0;
    const int n = overall ? 2 : 1;
    BANNER* b = nullptr;
    if (Banner_Resize(&b, n)) return 0;
    r->stepBanner = b;
    if (overall) {
        BANNER_ITEM& o = b->items[0];
        o.flags = BANNER_KIND_FILTER | BNI_SHOW_EMPTY;
        char text[kRptLblTextSize] = {};
        RptLbl_GetText(RptLbl_ProjectSet(), 7, text, 1, nullptr);
        o.colLabel = DupStr(u, text);
    }
    BANNER_ITEM& q = b->items[n - 1];
    q.flags = BANNER_KIND_2D | BNI_SHOW_EMPTY;
    q.part1 = ITEM_REF(r->question & ITEM_REF_NUMBER);
    // A rescale number outside the list names no rescale.
    q.rescale1 = Rescale_Get(Rescale_ProjectList(), r->rescale) ? r->rescale : 0;
    q.bins1 = r->bins;
    b->flags = (b->flags & ~BANNER_COUNT) | uint32_t(n);
    b->sortOn = 1;
    return Leave(u, kSrcBegin);
}

VAL_WALK* FreeWalkBlock(MORVELL_UTIL* u, VAL_WALK* w) {
    if (!w) return nullptr;
    ValWalk_End(w);
    return FreeBlk(u, w);
}

// A walk block for the step's part: a new one or the old one emptied.
VAL_WALK* WalkBlock(MORVELL_UTIL* u, VAL_WALK* w) {
    if (w) {
        ValWalk_End(w);
    } else {
        const long size =
            long(sizeof(VAL_WALK)) > kWalkBlockSize ? long(sizeof(VAL_WALK)) : long(kWalkBlockSize);
        w = AllocBlk<VAL_WALK>(u, size);
        if (w) std::memset(static_cast<void*>(w), 0, size_t(size));
    }
    return w;
}

int BeginWalks(REPORT_ON* r) {
    MORVELL_UTIL* u = U();
    FIG_CALC* c = r->calc;
    if (!c || !c->banner || c->curItem < 1 || c->curItem > Banner_Count(c->banner)) return 0;
    const TALLY_KEY& k = c->colKey;
    int rc = 0;
    if (ItemRef_QstNum(k.row)) {
        VAL_WALK* w = r->walk1 = WalkBlock(u, r->walk1);
        if (!w) return Leave(u, kSrcBegin);
        rc = ValWalk_Begin(w, &k.row, k.rowRescale, 1, &k.rowBins, 0, 0);
    }
    if (!rc && !Pending(u) && k.col) {
        VAL_WALK* w = r->walk2 = WalkBlock(u, r->walk2);
        if (!w) return Leave(u, kSrcBegin);
        rc = ValWalk_Begin(w, &k.col, k.colRescale, 1, &k.colBins, 0, 0);
    }
    return rc;
}

// Steps 5 to 8 of the preparation, with the record marked as being prepared.
int Prepare(REPORT_ON* r, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    BANNER* banner = nullptr;
    if (r->flags & RPTON_REPEAT_BANNER) {
        banner = BannerList_Get(BannerList_ProjectList(), r->banner);
        r->flags |= RPTON_PRINT_EMPTY;
    } else if (r->flags & RPTON_REPEAT_QST) {
        QST_STORE* s = Qst_ProjectStore();
        if (!s || r->question > Qst_Count(s) || !Qst_Get(s, r->question)) return kNoQuestion;
        MakeStepBanner(r);
        if (Pending(u)) return 0;
        banner = r->stepBanner;
    }
    if (r->filter) {
        FORM_SEL* s = SelectOf(r->filter);
        if (!s) return Fail(u, kSrcBegin, 0xD011), 0;
        if (!(s->flags & FORMSEL_EVALUATED)) {
            if (s->flags & FORMSEL_RECHECK) return kRptOnFormSelCheck;
            if (int rc = FormSel_Update(s)) return rc;
            if (Pending(u)) return Leave(u, kSrcBegin), 0;
        }
    }
    if (!banner) {
        r->stepCount = 1;
        r->curStep = 1;
        return 0;
    }
    FreeCalc(r);
    FIG_CALC* c = nullptr;
    int rc = Tally_NewBannerCalc(&c, nullptr, banner, d, nullptr, 0, 1);
    r->calc = c;
    if (Pending(u)) return Leave(u, kSrcBegin), 0;
    if (!c || c->colCount == 0) return kNoSteps;
    if (rc) return rc;
    r->stepCount = int16_t(c->colCount);
    if (r->curStep < 1) r->curStep = 1;
    if (r->curStep > r->stepCount) r->curStep = r->stepCount;
    while (c->curCol < r->curStep) {
        rc = Tally_NextFigColumn(c);
        if (rc > 0) return rc;
        if (rc < 0 || Pending(u)) break;
    }
    if (Pending(u)) return Leave(u, kSrcBegin), 0;
    return BeginWalks(r);
}

void SetSlot(PTCVARCONTEXT* vars, int slot, const char* text) {
    MORVELL_UTIL* u = U();
    char*& label = vars->rptOnLabels[slot - 1];
    if (!text) {
        label = FreeBlk(u, label);
        return;
    }
    if (label && std::strcmp(label, text) == 0) return;
    FreeBlk(u, label);
    label = DupStr(u, text);
}

} // namespace

REPORT_ON* RptOn_OfDocument(const DOCUMENT* d) {
    if (!d || Doc_Kind(d) != DOC_RPT || !d->rpt) return nullptr;
    auto* r = static_cast<REPORT_ON*>(d->rpt->reportOn);
    return r && !(r->flags & RPTON_PREPARING) ? r : nullptr;
}

REPORT_ON* RptOn_OfDoc(int doc) {
    return doc > 0 ? RptOn_OfDocument(Proj_GetDoc(Docs(), doc)) : nullptr;
}

bool RptOn_InUse(const DOCUMENT* d) {
    return d && Doc_Kind(d) == DOC_RPT && d->rpt &&
           RptOn_HasSettings(static_cast<const REPORT_ON*>(d->rpt->reportOn));
}

int RptOn_Begin(REPORT_ON* r) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return 0;
    if (!r) return Fail(u, kSrcBegin, 0xD003), 0;
    DOCUMENT* d = ReportDoc(r->doc);
    if (!d) return Fail(u, kSrcBegin, 0xD011), 0;
    if (!r->question) r->flags &= uint16_t(~RPTON_REPEAT_QST);
    if (!r->banner) r->flags &= uint16_t(~RPTON_REPEAT_BANNER);
    if (!r->filter && !(r->flags & (RPTON_REPEAT_QST | RPTON_REPEAT_BANNER))) {
        r->stepCount = 0;
        r->curStep = 0;
        return 0;
    }
    r->flags |= RPTON_PREPARING;
    int rc = Prepare(r, d);
    r->flags &= uint16_t(~RPTON_PREPARING);
    if (rc == kRescaleCheck) rc = kRptOnRescaleCheck;
    if (rc == kFormSelCheck) rc = kRptOnFormSelCheck;
    return rc;
}

void RptOn_BeginLayout(DOCUMENT* d) {
    REPORT_ON* r = RptOn_OfDocument(d);
    if (!RptOn_HasSettings(r)) return;
    if (Proj_IsChanged(PROJ_CHG_STRUCT) || Ans_GetSourceMode() != 1 || !Ans_ProjectDb()) return;
    const int rc = RptOn_Begin(r);
    r->problem = int16_t(rc > 0 ? rc : 0);
}

void RptOn_EndLayout(DOCUMENT* d) {
    RptOn_End(RptOn_OfDocument(d));
}

void RptOn_End(REPORT_ON* r) {
    if (!r) return;
    MORVELL_UTIL* u = U();
    if (Pending(u)) {
        // Freeing does nothing while an error is pending.
        ErrAside aside;
        RptOn_End(r);
        return;
    }
    FreeStepBanner(r);
    FreeCalc(r);
    r->walk1 = FreeWalkBlock(u, r->walk1);
    r->walk2 = FreeWalkBlock(u, r->walk2);
    r->reserved = 0;
}

int RptOn_TestForm(REPORT_ON* r, int form, int scope) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTestForm)) return 0;
    if (!r || !r->calc || r->calc->colCount == 0) return 0;
    if (form < 1) return Fail(u, kSrcTestForm, 0xD005), 0;
    if (Ans_GetFormStatus(form) != 0) return -1;
    const FIG_CALC* c = r->calc;
    const int kind = c->itemKind;
    if (!(r->flags & (RPTON_REPEAT_QST | RPTON_REPEAT_BANNER)) || RepeatScope(r) != scope ||
        (kind != BANNER_KIND_2D && kind != BANNER_KIND_3D))
        return 0;
    const BANNER_ITEM* it = Banner_GetItem(c->banner, c->curItem);
    if (!it) return 0;
    // The n/a position is the walk's last output.
    auto position = [](uint16_t p, const VAL_WALK* w) {
        return p == 0xFFFD && w ? int(w->outputs) : int(p);
    };
    VAL_WALK* w1 = it->part1 ? r->walk1 : nullptr;
    VAL_WALK* w2 = it->part2 && kind == BANNER_KIND_3D ? r->walk2 : nullptr;
    int has = 0;
    int rc = 0;
    if (w1)
        rc = ValWalk_FormHasOutput(&has, form, position(c->part1Pos, w1), w1,
                                   position(c->part2Pos, w2), w2);
    else if (w2)
        rc = ValWalk_FormHasOutput(&has, form, position(c->part2Pos, w2), w2, 0, nullptr);
    else
        has = 1;
    if (Pending(u)) return Leave(u, kSrcTestForm), 0;
    if (rc > 0) return rc;
    return has ? 0 : -1;
}

int RptOn_FindFirstForm(REPORT_ON* r) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFirstForm)) return 0;
    if (!r || !r->calc) return -1;
    FORM_SEL* filter = nullptr;
    if (r->filter && !(r->flags & RPTON_FILTER_SCOPE)) {
        filter = SelectOf(r->filter);
        if (!filter) return Fail(u, kSrcFirstForm, 0xD011), -1;
    }
    FORM_SEL* item = nullptr;
    if (const int n = StepItemSelect(r)) {
        item = SelectOf(n);
        if (!item) return Fail(u, kSrcFirstForm, 0xD011), -1;
    }
    const int forms = Ans_GetFormCount();
    for (int f = 1; f <= forms; ++f) {
        bool skip = false;
        for (FORM_SEL* s : {filter, item}) {
            if (!s || skip) continue;
            const int t = FormSel_TestForm(s, f);
            if (t > 0) return t;
            if (t < 0) skip = true;
        }
        if (Pending(u)) return Leave(u, kSrcFirstForm), -1;
        if (skip) continue;
        const int t = RptOn_TestForm(r, f, 0);
        if (t >= 0) return t;
        if (Pending(u)) return Leave(u, kSrcFirstForm), -1;
    }
    return -1;
}

TALLY_SEL RptOn_GetStepSel(const REPORT_ON* r) {
    MORVELL_UTIL* u = U();
    if (!r || Pending(u)) return 0;
    // Between runs the step count of the last preparation holds.
    const int steps = r->calc ? r->calc->colCount : r->stepCount;
    const bool settings = r->filter || (r->flags & (RPTON_REPEAT_QST | RPTON_REPEAT_BANNER));
    if ((!settings && steps != 0) || r->curStep > (steps > 0 ? steps : 1))
        return Fail(u, kSrcStepSel, 0xD011), 0;
    TALLY_SEL w = 0;
    Tally_SelRptOnStep(&w, r->curStep, r->doc);
    return w;
}

int RptOn_GetFormSel(const REPORT_ON* r, TALLY_SEL word, int scope, int slot) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFormSel)) return 0;
    if (!r) return Fail(u, kSrcFormSel, 0xD003), 0;
    const int step = int(int32_t(word) >> 15);
    if (Tally_SelNumber(word) != (r->doc & 0xFFF) || step != r->curStep)
        return Fail(u, kSrcFormSel, 0xD011), 0;
    if (slot == 1) {
        if (!(r->flags & RPTON_REPEAT_BANNER) || RepeatScope(r) != scope) return 0;
        if (!r->calc || !Banner_GetItem(r->calc->banner, r->calc->curItem))
            return Fail(u, kSrcFormSel, 0xD011), 0;
        return StepItemSelect(r);
    }
    return r->filter && FilterScope(r) == scope ? r->filter : 0;
}

int RptOn_UsesWeights(const REPORT_ON* r) {
    if (!r) return 0;
    if (r->filter > 0 && Weighted(SelectOf(r->filter))) return 1;
    if ((r->flags & RPTON_REPEAT_BANNER) && StepItemSelect(r) > 0 &&
        Weighted(SelectOf(StepItemSelect(r))))
        return 1;
    return 0;
}

int RptOn_SetLabels(REPORT_ON* r) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLabels)) return TopErr(u);
    if (!r) return Fail(u, kSrcLabels, 0xD003);
    DOCUMENT* d = ReportDoc(r->doc);
    if (!d) return Fail(u, kSrcLabels, 0xD001);
    PTCVARCONTEXT* vars = Doc_VarContext(d);
    if (!vars) return Fail(u, kSrcLabels, 0xD001);
    std::string filter = "All Forms";
    if (r->filter) {
        const FORM_SEL* s = SelectOf(r->filter);
        filter = s && s->name ? s->name : "";
    }
    const bool filterOnly = (r->flags & RPTON_FILTER_SCOPE) != 0;
    SetSlot(vars, 1, filterOnly ? nullptr : filter.c_str());
    SetSlot(vars, 2, filterOnly ? filter.c_str() : nullptr);

    bool repeat = false;
    std::string text;
    if (r->flags & RPTON_REPEAT_BANNER) {
        const BANNER* b = BannerList_Get(BannerList_ProjectList(), r->banner);
        repeat = true;
        text = b && b->name ? b->name : "";
    } else if (r->flags & RPTON_REPEAT_QST) {
        repeat = true;
        char label[251] = {};
        QST_STORE* s = Qst_ProjectStore();
        if (QST_RCD* q = s && r->question <= Qst_Count(s) ? Qst_Get(s, r->question) : nullptr)
            Qst_GetRptLabelAnsi(q, label, int(sizeof label) - 1);
        const RESCALE* rs = Rescale_Get(Rescale_ProjectList(), r->rescale);
        text = rs ? std::string(rs->name ? rs->name : "") + "(" + label + ")" : label;
    }
    const bool repeatOnly = (r->flags & RPTON_REPEAT_SCOPE) != 0;
    SetSlot(vars, 3, repeat && !repeatOnly ? text.c_str() : nullptr);
    SetSlot(vars, 4, repeat && repeatOnly ? text.c_str() : nullptr);
    const char* step = r->calc ? r->calc->headTexts[0] : nullptr;
    SetSlot(vars, 5, step && !repeatOnly ? step : nullptr);
    SetSlot(vars, 6, step && repeatOnly ? step : nullptr);
    return Leave(u, kSrcLabels);
}

int RptOn_Apply(DOCUMENT* d, const REPORT_ON* edited) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApply)) return TopErr(u);
    if (!d || d->owner <= 0 || Doc_Kind(d) != DOC_RPT || !d->rpt) return Fail(u, kSrcApply, 0xD011);
    if (!edited) return Fail(u, kSrcApply, 0xD001);
    const int doc = d->owner;
    auto* own = static_cast<REPORT_ON*>(d->rpt->reportOn);
    if (!RptOn_IsEqual(own, edited)) {
        if (edited->filter || (edited->flags & (RPTON_REPEAT_QST | RPTON_REPEAT_BANNER))) {
            if (!own) {
                RptOn_New(&own, doc);
                d->rpt->reportOn = own;
            }
            if (own) {
                // The settings of the edited record; the report's own run
                // state is ended, never taken over from the edited copy.
                RptOn_End(own);
                own->filter = edited->filter;
                own->question = edited->question;
                own->rescale = edited->rescale;
                own->bins = edited->bins;
                own->banner = edited->banner;
                own->doc = int16_t(doc);
                own->curStep = -1;
                own->flags = uint16_t(edited->flags & RPTON_KEPT & ~RPTON_PREPARING);
                own->stepCount = 0;
                own->problem = 0;
            }
        } else if (own) {
            RptOn_Free(&own);
            d->rpt->reportOn = nullptr;
        }
        if (!Pending(u)) {
            Tally_DropRptOnEntries(Tally_ProjectCache(), doc, 0);
            Proj_NotifyItemChanged(KIND_DOC, doc);
        }
    }
    return Leave(u, kSrcApply);
}
