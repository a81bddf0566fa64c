// Answer values for export: one form's answer to one export field as the
// text of a delimited file, or as a database value added to the statement
// being built.
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "interchange/ado_db.h"
#include "interchange/exp_job.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_map.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

using namespace rptutil;

namespace {

// Reads one form's answer to one export field and passes it on in one of two shapes.
// ExpJob_FmtTextValue leaves the value as text in job->ansText with its length in ansLen, where
// the next call overwrites it. ExpJob_PutDbValue picks the reader by scale kind, part, map and
// flags, then sets the typed value in the database object and, depending on mode, adds it to the
// statement. In both, a positive result from a reader is an error and a negative one means that
// there is no answer.
enum : uint16_t {
    kSrcTextValue = 0x6A49,
    kSrcDbValue = 0x6976,
};

bool IsMultiBoxes(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
}

// The text, cut to the buffer (every answer of every form passes here).
void PutText(EXP_JOB* job, const char* t) {
    // strnlen stops one short of the buffer size, which leaves room for the closing zero; a null
    // text counts as empty. memmove lets the source lie in the buffer itself.
    const size_t n = t ? strnlen(t, sizeof job->ansText - 1) : 0;
    if (n) std::memmove(job->ansText, t, n);
    job->ansText[n] = 0;
    job->ansLen = int32_t(n);
}

// Text i of a value map (0 the n/a box, 1.. the positions, box count + 1
// the Other box).
const char* MapText(const SCALE_IMPEXP_MAP* map, int i) {
    const char* t = map ? PACKEDSTR::GetStr(map->texts, i) : nullptr;
    return t ? t : "";
}

// The map index of an answer position.
int MapIndex(const SCALE_RCD* sc, int pos) {
    // With 5 boxes, the n/a box maps to text 0 and the Other box to text 6.
    if (Scale_IsNaPos(sc, pos)) return 0;
    if (Scale_Kind(sc) == SC_CHECKBOX && Scale_IsOtherPos(sc, pos))
        return Scale_GetBoxCount(sc) + 1;
    return pos;
}

// The number a database gets for a coded answer: the n/a and Other codes
// become their positions (a rating's n/a the value after its highest), as
// the answer texts give them in numbers mode; the codes themselves are no
// answer values.
int PositionNumber(const SCALE_RCD* sc, int coded) {
    // With 5 boxes and an n/a box, 253 becomes 6 and 254 becomes 7; without the n/a box, 254
    // becomes 6. A rating with a highest value of 10 gives 11 for n/a.
    if (Scale_Kind(sc) == SC_RATING) return Scale_IsNaPos(sc, coded) ? sc->rateMax + 1 : coded;
    if (coded == 253 && Scale_HasNa(sc)) return Scale_GetBoxCount(sc) + 1;
    if (coded == 254 && Scale_HasOther(sc))
        return Scale_GetBoxCount(sc) + 1 + (Scale_HasNa(sc) ? 1 : 0);
    return coded;
}

// Mode 0 sets the value without adding it to the statement; modes 1 and 2 add it, with the flag of
// Ado_AddValue true for mode 1 alone. Nothing is added when the setter failed.
bool Added(ADO_DB* db, int made, int mode) {
    if (!made) return false;
    if (mode != 0) Ado_AddValue(db, mode == 1);
    return true;
}

} // namespace

int ExpJob_FmtTextValue(EXP_JOB* job, int question, int part, int box, int form) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTextValue)) return TopErr(u);
    if (!job) return Fail(u, kSrcTextValue, 0xD003);
    // The text is cleared before the checks, so that a refused call or an unanswered box question
    // leaves it empty.
    job->ansText[0] = 0;
    job->ansLen = 0;
    const SCALE_RCD* sc = question > 0 ? Qst_GetScale(Qst_ProjectStore(), question) : nullptr;
    if (form < 0 || (question > 0 && !sc) || (part && box) || part < 0 || box < 0)
        return Fail(u, kSrcTextValue, 0xD005);
    if (question < 0) {
        job->ansLen = std::snprintf(job->ansText, sizeof job->ansText, "%d", form);
        return 0;
    }
    if (box == 0) {
        const int kind = sc ? Scale_Kind(sc) : 0;
        const bool labels = (job->working.flags & EXP_MAP_LABELS) && part == 0 &&
                            (kind == SC_CHECKBOX || kind == SC_RANK);
        const char* t = nullptr;
        const int rc = Ans_GetAnsText(question, part, form, labels ? 0 : -2, &t);
        if (rc > 0) return rc;
        if (rc < 0) {
            const bool blank =
                (job->flags & EXP_JOB_TEXT_OPTIONS) && (job->working.flags & EXP_MAP_BLANK_EMPTY);
            PutText(job, blank ? " " : "");
        } else {
            PutText(job, t);
            // The date text of a format without a time half ends in the
            // blank that joins the halves: the field holds the date alone.
            if ((kind == SC_DATETIME && part == 0) || (question == 0 && part == 2))
                while (job->ansLen > 0 && job->ansText[job->ansLen - 1] == ' ')
                    job->ansText[--job->ansLen] = 0;
        }
        return Leave(u, kSrcTextValue);
    }
    if (!IsMultiBoxes(sc)) return Fail(u, kSrcTextValue, 0xD005);
    const uint8_t* bits = nullptr;
    const int rc = Ans_GetMultiAnsBits(question, 0, form, &bits);
    if (rc > 0) return rc;
    // Eight positions share a byte, lowest bit first: box 10 is bit 1 of byte 1. Without an answer
    // the text stays empty, which keeps an unanswered question apart from a box left unticked,
    // which gives 0.
    if (rc == 0 && bits) PutText(job, (bits[(box - 1) / 8] >> ((box - 1) % 8)) & 1 ? "1" : "0");
    return Leave(u, kSrcTextValue);
}

int ExpJob_PutDbValue(EXP_JOB* job, int form, int test, int question, int part, int* field,
                      int mode, int running) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDbValue)) return TopErr(u);
    if (!job) return Fail(u, kSrcDbValue, 0xD003);
    // The field number comes in as the first database field to fill, counted from 1, and goes back
    // as the last one belonging to the question. A split question with 4 positions that starts at
    // 7 leaves 10.
    if (!field || *field < 1 || mode < 0 || mode > 2) return Fail(u, kSrcDbValue, 0xD005);
    ADO_DB* db = job->db;
    const int f = *field;
    if (!test && (!db || !(db->flags & ADO_OPEN) || db->fieldCount < f))
        return Fail(u, kSrcDbValue, 0xD005);
    const SCALE_RCD* sc = question > 0 ? Qst_GetScale(Qst_ProjectStore(), question) : nullptr;
    if (question > 0 && !sc) return Fail(u, kSrcDbValue, 0xD011);
    const EXP_MAP& m = job->working;
    if (question < 0) {
        if (test) return 0;
        return Added(db, Ado_SetInt(db, f, form, form), mode) ? 0 : ADO_FAILED;
    }
    const int kind = sc ? Scale_Kind(sc) : 0;
    const bool multi = IsMultiBoxes(sc);
    const bool split = part == 0 && multi && (m.flags & EXP_MAP_SPLIT_BOXES);
    const SCALE_IMPEXP_MAP* map = nullptr;
    // The question number is checked against the bound before it indexes slm. A map not marked as
    // defined counts as no map, so the answer falls back to its label or number.
    if (question > 0 && question <= kExpQuestionsMax && job->slm[question]) {
        map = Scale_GetImpExpMap(sc, job->slm[question]);
        if (map && !(map->flags & kScMapDefined)) map = nullptr;
    }
    if (mode == 0 && split) return Fail(u, kSrcDbValue, 0xD005);
    const bool labels = (m.flags & EXP_MAP_LABELS) != 0;
    // Plain answers are read without regard to the label setting. Of these only a rating can still
    // use a value map, since maps are applied to coded answers and to box bits.
    const bool plain = question == 0 || part == 1 || (kind != SC_CHECKBOX && kind != SC_RANK);

    // Reading the answer.
    int rc = 0, coded = 0;
    float number = 0;
    DATETIME_ANS when{};
    const char* text = nullptr;
    const uint8_t* bits = nullptr;
    enum { kText, kCoded, kNumber, kWhen, kBits } got = kText;
    if (plain) {
        if (kind == SC_RATING && part == 0) {
            rc = Ans_GetCodedAns(question, 0, form, &coded), got = kCoded;
        } else if ((kind == SC_DATETIME && part == 0) || (question == 0 && part == 2)) {
            rc = Ans_GetDateTimeAns(question, part, form, &when), got = kWhen;
        } else if (kind == SC_NUMBERS && part == 0) {
            rc = Ans_GetNumberAns(question, 0, form, &number), got = kNumber;
        } else {
            rc = Ans_GetAnsText(question, part, form, 0, &text);
        }
    } else if (multi && (split || map)) {
        // The bits are needed for split fields and for a mapped list; with neither, several
        // answers come as one ready text.
        rc = Ans_GetMultiAnsBits(question, 0, form, &bits), got = kBits;
    } else if (multi) {
        rc = Ans_GetAnsText(question, 0, form, labels ? 0 : -1, &text);
    } else if (!map && labels) {
        rc = Ans_GetAnsText(question, 0, form, 0, &text);
    } else {
        rc = Ans_GetCodedAns(question, 0, form, &coded), got = kCoded;
    }
    if (rc > 0) return rc;
    if (Pending(u)) return Leave(u, kSrcDbValue);
    if (rc < 0) {
        if (split) {
            // None of the question's box fields is touched.
            *field = f + Scale_GetAnsPosCount(sc) - 1;
            return 0;
        }
        if (test) return 0;
        return Added(db, Ado_SetEmpty(db, f, form), mode) ? 0 : ADO_FAILED;
    }
    // Only written answers are cut here. The text then points into the job's buffer, which must
    // stay unchanged until the value is set below. The cut is counted in a test run too, because
    // the test return comes later.
    if (got == kText && text && question > 0 && part == 0 && kind == SC_WRITTEN && m.ansLimit > 0 &&
        int(std::strlen(text)) > m.ansLimit) {
        std::snprintf(job->ansText, size_t(m.ansLimit) + 1, "%s", text);
        text = job->ansText;
        const int total = int(BlkSize(job->truncations) / 4);
        if (running > 0 && running <= total) ++job->truncations[running - 1];
    }
    if (test) {
        if (split) *field = f + Scale_GetAnsPosCount(sc) - 1;
        return 0;
    }
    int made = 0;
    if (split) {
        const int n = Scale_GetAnsPosCount(sc);
        for (int i = 1; i <= n; ++i) {
            const int yes = bits ? (bits[(i - 1) / 8] >> ((i - 1) % 8)) & 1 : 0;
            if (!Added(db, Ado_SetBool(db, f + i - 1, yes, form), mode)) return ADO_FAILED;
            *field = f + i - 1;
        }
        return 0;
    }
    switch (got) {
    case kWhen:
        if (question == 0) {
            DATETIME_FMT fmt;
            Ans_SetDefDateTimeFmt(&fmt);
            made = Ado_SetDateTime(db, f, &when, &fmt, form);
        } else {
            made = Ado_SetDateTime(db, f, &when, &sc->dtFmt, form);
        }
        break;
    case kNumber:
        made = Ado_SetNumber(db, f, number, &sc->numFmt, form);
        break;
    case kCoded:
        if (map)
            made = Ado_SetText(db, f, MapText(map, MapIndex(sc, coded)), form);
        else
            made = Ado_SetInt(db, f, PositionNumber(sc, coded), form);
        break;
    case kBits: {
        std::string joined;
        const int n = Scale_GetAnsPosCount(sc);
        for (int i = 1; i <= n; ++i) {
            // Ticked positions are joined in position order: texts A, B and C with the first and
            // third ticked give A;C. The whole is cut to kExpAnsTextMax only afterwards, which can
            // shorten the last text.
            if (!((bits[(i - 1) / 8] >> ((i - 1) % 8)) & 1)) continue;
            if (!joined.empty()) joined += ";";
            joined += MapText(map, MapIndex(sc, ExpJob_PosToBox(sc, i)));
        }
        if (joined.size() > size_t(kExpAnsTextMax)) joined.resize(kExpAnsTextMax);
        made = Ado_SetText(db, f, joined.c_str(), form);
        break;
    }
    case kText:
        made = Ado_SetText(db, f, text, form);
        break;
    }
    return Added(db, made, mode) ? 0 : ADO_FAILED;
}
