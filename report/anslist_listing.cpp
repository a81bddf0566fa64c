// Answer listings: the answers of a figure cell's forms that the figure does
// not already show as rows.
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "report/anslist.h"
#include "report/rpt_util.h"
#include "report/tally.h"
#include "report/valwalk.h"
#include "util/packedstr.h"

using namespace projutil;

constexpr int kListTokenMax = 200;

#pragma pack(push, 4)
struct ANS_LISTING {
    P_MORVELL_UTIL util;
    uint32_t flags; // bit 0 split answers into tokens; bits 1-2 the walks used
    TALLY_KEY key;
    VAL_WALK col;
    VAL_WALK layer;
    char* text;        // the current form's answer (a heap copy), null when none
    int32_t pendingAt; // where the pending part of it starts; -1 none
    int32_t textCap;   // the bytes the text's block holds
    int32_t given;     // answers given for the current form
    char token[kListTokenMax + 4];
    PACKEDSTR* excluded; // labels the figure shows as rows
    int16_t part;        // 0 the answer, 1 the Other box's text
    int16_t question;
    int32_t form;       // 0 before the first form
    TALLY_FORMS* forms; // the key's forms, looked up at the first form (made with new)
};
#pragma pack(pop)

namespace {

constexpr uint16_t kSrcBegin = 0x660C;
constexpr uint16_t kSrcNext = 0x660D;
constexpr uint32_t kSplit = 1, kColWalk = 2, kLayerWalk = 4;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

bool Excluded(const ANS_LISTING* l, const char* token) {
    return l->excluded && PACKEDSTR::FindUnsorted(l->excluded, token, 1) >= 0;
}

// The next token of the pending text that is not a shown row; 0 with the
// token, 1 none left, 999 a text that cannot be split.
int NextToken(ANS_LISTING* l) {
    while (l->pendingAt >= 0) {
        const char* cursor = l->text + l->pendingAt;
        const int r = Scale_NextAnsToken(&cursor, (l->flags & kSplit) ? 1 : 0, 0, l->token);
        l->pendingAt = r > 0 || !*cursor ? -1 : int32_t(cursor - l->text);
        if (r > 0) break;
        if (r < 0) return 999;
        if (!l->token[0] || Excluded(l, l->token)) continue;
        return 0;
    }
    return 1;
}

} // namespace

int Tally_BeginAnsListing(ANS_LISTING** holder, int q, int rescale, const TALLY_KEY* colKey,
                          TALLY_ENTRY* item, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return 0;
    if (!colKey) return Fail(u, kSrcBegin, 0xD001), 0;
    if (!holder) return Fail(u, kSrcBegin, 0xD002), 0;
    *holder = nullptr;
    auto* l = AllocBlk<ANS_LISTING>(u, sizeof(ANS_LISTING));
    if (!l) return Leave(u, kSrcBegin), 0;
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->util.Initialize(u);
    l->pendingAt = -1;
    l->question = int16_t(q);
    const BIN_SORT none{};
    Tally_MakeItemKey(&l->key, ITEM_REF(q), rescale, &none, colKey, 0, doc);
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    const int kind = Scale_Kind(sc);
    int rc = 0;
    if (kind == SC_WRITTEN || kind == SC_NUMBERS || kind == SC_DATETIME) {
        l->part = 0;
    } else if (kind == SC_CHECKBOX && sc->boxes && (sc->boxes->flags & kBoxOther)) {
        l->part = 1;
    } else {
        rc = TP_SCALE_MISFIT;
    }
    ANS_VALUE_LIST* list = nullptr;
    if (!rc && (kind == SC_WRITTEN || kind == SC_CHECKBOX)) {
        if (Tally_SplitsAnswers(sc)) l->flags |= kSplit;
        // The question's list of distinct answers (collected over every form
        // when first asked for) only decides whether answers are split and
        // which shown rows are left out: it is asked for only then.
        if ((l->flags & kSplit) || (item && !item->problem))
            list = Qst_GetWritAnsList(Qst_Get(s, q), 1);
        if (!list || AnsList_Problem(list)) l->flags &= ~kSplit;
    }
    int weighted = 0;
    if (!rc && !Pending(u)) rc = Tally_CheckSelects(&l->key, &weighted, doc);
    if (!rc && !Pending(u) && colKey->row) {
        rc = ValWalk_Init(&l->col, &colKey->row, colKey->rowRescale, 0, &colKey->rowBins,
                          colKey->selB, doc);
        if (!rc && !Pending(u)) l->flags |= kColWalk;
    }
    if (!rc && !Pending(u) && colKey->col) {
        rc = ValWalk_Init(&l->layer, &colKey->col, colKey->colRescale, 0, &colKey->colBins,
                          colKey->selB, doc);
        if (!rc && !Pending(u)) l->flags |= kLayerWalk;
    }
    if (!rc && !Pending(u) && item && !item->problem && list && !AnsList_Problem(list)) {
        const int rows = item->rows - ((item->flags & TALLY_ROW_OTHER) ? 1 : 0) -
                         ((item->flags & TALLY_ROW_NA) ? 1 : 0);
        PACKEDSTR* labels = nullptr;
        for (int r = 1; r <= rows && !Pending(u); ++r) {
            const char* label = Tally_GetOutputLabel(item, r, 1, doc, nullptr);
            const std::string t = label ? label : "";
            if (!t.empty() && !InsertStrPS(&labels, t.c_str(), PACKEDSTR::Count(labels) + 1))
                rc = TP_SPACE;
        }
        l->excluded = labels;
    }
    if (rc || Pending(u)) {
        Tally_EndAnsListing(&l);
        return Pending(u) ? Leave(u, kSrcBegin) : rc;
    }
    *holder = l;
    return 0;
}

namespace {

// Reads form's answer and gives its first answer to list: 0 with *text, 1
// none (no answer, only shown rows or empty tokens, a number shown as a
// row), 3 a number row item that is sorted or cut, else the answer access's
// code. item: the figure's entry whose rows a number or date is looked up
// in (null: every value is listed).
int StartForm(ANS_LISTING* l, int kind, const SCALE_RCD* sc, TALLY_ENTRY* item, int form,
              const char** text) {
    MORVELL_UTIL* u = U();
    if (kind == SC_WRITTEN || kind == SC_CHECKBOX) {
        const char* t = nullptr;
        const int rc = Ans_GetAnsText(l->question, l->part, form, 0, &t);
        if (rc > 0) return rc;
        if (rc < 0 || !t || !*t) return 1;
        const int32_t n = int32_t(std::strlen(t)) + 1;
        if (n > l->textCap) {
            char* grown = ReSizeBlk(u, l->text, long(n) + 64);
            if (!grown) return Leave(u, kSrcNext), 1;
            l->text = grown;
            l->textCap = n + 64;
        }
        std::memcpy(l->text, t, size_t(n));
        l->pendingAt = 0;
        const int r = NextToken(l);
        if (r == 999) {
            // Not splittable: the whole text is the answer.
            l->pendingAt = -1;
            *text = l->text;
            return 0;
        }
        if (r == 0) {
            *text = l->token;
            return 0;
        }
        return 1;
    }
    if (kind != SC_NUMBERS && kind != SC_DATETIME) return 1;
    QST_RCD* rcd = Qst_Get(Qst_ProjectStore(), l->question);
    ANS_VALUE_LIST* list = item && !item->problem ? Qst_GetWritAnsList(rcd, 1) : nullptr;
    float v = 0;
    DATETIME_ANS d{};
    const int rc = kind == SC_NUMBERS ? Ans_GetNumberAns(l->question, 0, form, &v)
                                      : Ans_GetDateTimeAns(l->question, 0, form, &d);
    if (rc > 0) return rc;
    if (rc < 0) return 1;
    if (list && !AnsList_Problem(list)) {
        int found = 0;
        Tally_FindAnsListValue(list, kind == SC_NUMBERS ? static_cast<const void*>(&v) : &d, &found,
                               nullptr);
        if (found && item->key.rowBins.sort != 0) return 3;
        if (found) return 1; // shown as a row
    }
    l->token[0] = 0;
    if (kind == SC_NUMBERS)
        Scale_FmtNumber(l->token, v, sc->numFmt);
    else
        Scale_FmtDateTimeAns(&sc->dtFmt, &d, l->token);
    if (!l->token[0]) return 1;
    *text = l->token;
    return 0;
}

} // namespace

int Tally_NextListedAnswer(ANS_LISTING* l, TALLY_ENTRY* item, int colOutput, int layerOutput,
                           const char** text, int doc) {
    MORVELL_UTIL* u = U();
    if (text) *text = nullptr;
    if (Refuse(u, kSrcNext)) return 0;
    if (!l || !text) return Fail(u, kSrcNext, 0xD001), 0;
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), l->question);
    const int kind = Scale_Kind(sc);
    for (;;) {
        if (l->pendingAt >= 0) {
            const int r = NextToken(l);
            if (r == 999) return 999;
            if (r == 0) {
                ++l->given;
                *text = l->token;
                return 0;
            }
        }
        float weight = 0;
        int form = l->form;
        if (!l->forms) {
            l->forms = new TALLY_FORMS;
            Tally_BeginForms(l->forms, &l->key, doc);
        }
        const int next = Tally_NextFormOf(l->forms, &form, &weight);
        if (next > 0) return next;
        if (next < 0) {
            l->form = 0;
            return -1;
        }
        l->form = form;
        l->given = 0;
        int in = 1;
        if (int rc = ValWalk_FormHasOutput(&in, form, colOutput,
                                           (l->flags & kColWalk) ? &l->col : nullptr, layerOutput,
                                           (l->flags & kLayerWalk) ? &l->layer : nullptr))
            return rc;
        if (!in) continue;
        const int r = StartForm(l, kind, sc, item, form, text);
        if (Pending(u)) return Leave(u, kSrcNext), 0;
        if (r == 1) continue;
        if (r == 0) ++l->given;
        return r;
    }
}

void Tally_ListedAnswerAt(const ANS_LISTING* l, int* form, int* k) {
    if (form) *form = l ? l->form : 0;
    if (k) *k = l && l->given > 0 ? l->given - 1 : 0;
}

ANS_LISTING* Tally_ListingReader(const ANS_LISTING* l) {
    MORVELL_UTIL* u = U();
    if (!l || Pending(u)) return nullptr;
    auto* r = AllocBlk<ANS_LISTING>(u, sizeof(ANS_LISTING));
    if (!r) return nullptr;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->util.Initialize(u);
    // Only what reads a form's answers again: no key, no walks.
    r->flags = l->flags & kSplit;
    r->pendingAt = -1;
    r->part = l->part;
    r->question = l->question;
    if (l->excluded) {
        r->excluded = static_cast<PACKEDSTR*>(rptutil::DupBlk(l->excluded));
        if (!r->excluded) Tally_EndAnsListing(&r);
    }
    return r;
}

int Tally_ReadListedAnswer(ANS_LISTING* r, int form, int k, const char** text) {
    MORVELL_UTIL* u = U();
    if (text) *text = nullptr;
    if (Refuse(u, kSrcNext)) return 0;
    if (!r || !text || k < 0) return Fail(u, kSrcNext, 0xD001), 0;
    // Answers read again after the forms or questions changed: a place no
    // longer there gives nothing.
    QST_STORE* s = Qst_ProjectStore();
    if (form < 1 || form > Ans_GetFormCount() || r->question < 1 || r->question > Qst_Count(s))
        return 1;
    const SCALE_RCD* sc = Qst_GetScale(s, r->question);
    r->pendingAt = -1;
    int rc = StartForm(r, Scale_Kind(sc), sc, nullptr, form, text);
    for (int n = 0; rc == 0 && n < k; ++n) {
        rc = r->pendingAt >= 0 ? NextToken(r) : 1;
        if (rc == 0) *text = r->token;
    }
    if (Pending(u)) return Leave(u, kSrcNext), 0;
    if (rc != 0) *text = nullptr;
    return rc;
}

void Tally_EndAnsListing(ANS_LISTING** holder) {
    if (!holder || !*holder) return;
    MORVELL_UTIL* u = U();
    rptutil::ErrAside aside;
    ANS_LISTING* l = *holder;
    if (l->flags & kColWalk) ValWalk_End(&l->col);
    if (l->flags & kLayerWalk) ValWalk_End(&l->layer);
    l->excluded = FreeBlk(u, l->excluded);
    l->text = FreeBlk(u, l->text);
    delete l->forms;
    u->ShoFree(holder);
}
