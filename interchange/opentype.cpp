/*
 * Finds the questions on written scales of sub-kind 0 and moves them to typed written scales.
 * OpenType_Untyped collects their numbers, and the caller hands them to OpenType_Apply with one
 * kind each, so the questions must keep their numbers in between. Typed scales are looked up or
 * added before any question moves, and the untyped ones are deleted last, when no question uses
 * them.
 */
#include "interchange/opentype.h"

#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"

namespace {

bool IsUntyped(const SCALE_RCD* s) {
    return s && Scale_Kind(s) == SC_WRITTEN && OpenType_SubKind(s) == 0;
}
bool IsPlainWritten(const SCALE_RCD* s, int subKind) {
    // Bits 11 to 14 of the flags hold the filter; with a filter or a pattern the scale does not
    // count as plain.
    return s && Scale_Kind(s) == SC_WRITTEN && OpenType_SubKind(s) == subKind &&
           !((s->flags >> 11) & 0xF) && !(s->pattern && *s->pattern);
}

QST_STORE* Store(QST_STORE* s) {
    return s ? s : Qst_ProjectStore();
}

// Deletes the untyped written scales no question uses (the project's list
// only: deleting renumbers through the project's managers).
void DropUntyped(QST_STORE* s) {
    if (!s || s != Qst_ProjectStore() || !s->scales) return;
    // Counting down keeps the numbers of the scales still to be looked at, since a deletion only
    // moves those above it.
    for (int n = s->scales->count; n > s->scales->fixed; --n) {
        const SCALE_RCD* sc = Scale_GetRecord(s->scales, n);
        if (!IsUntyped(sc) || (sc->flags & kScProtected)) continue;
        bool used = false;
        for (int q = 1; q <= Qst_Count(s) && !used; ++q)
            used = Qst_Get(s, q)->scale == n;
        if (!used) Scale_Delete(s->scales, n);
    }
}

} // namespace

int OpenType_SubKind(const SCALE_RCD* s) {
    return int((s->flags >> 7) & 0xF);
}

int OpenType_WrittenScale(QST_STORE* store, int subKind) {
    SCALE_LIST* list = store ? store->scales : nullptr;
    if (!list || subKind < 1 || subKind > 3) return 0;
    for (int n = 1; n <= list->count; ++n)
        if (IsPlainWritten(Scale_GetRecord(list, n), subKind)) return n;
    SCALE_RCD rcd;
    Scale_InitRecord(&rcd, -1, 0);
    Scale_InitRecord(&rcd, SC_WRITTEN, 0);
    rcd.flags |= uint32_t(subKind) << 7;
    static const char* const kNames[] = {"Single written answers", "Multiple written answers",
                                         "Unique/long written answers"};
    Scale_SetName(&rcd, kNames[subKind - 1]);
    const int n = Scale_InsertRecord(list, &rcd, 0, 1);
    // The record's parts are freed here only when the list did not take it.
    if (!n) Scale_FreeParts(&rcd, SC_WRITTEN);
    return n;
}

std::vector<int> OpenType_Untyped(QST_STORE* store) {
    QST_STORE* s = Store(store);
    std::vector<int> questions;
    for (int q = 1; q <= Qst_Count(s); ++q)
        if (IsUntyped(Qst_GetScale(s, q))) questions.push_back(q);
    if (questions.empty()) {
        for (int k = 1; k <= 3; ++k)
            OpenType_WrittenScale(s, k);
        DropUntyped(s);
    }
    return questions;
}

void OpenType_Apply(QST_STORE* store, const std::vector<int>& questions,
                    const std::vector<int>& kinds) {
    QST_STORE* s = Store(store);
    // Indexed by sub-kind, 1 to 3; a 0 left by a failure makes the loop below pass over its
    // questions.
    int scales[4] = {};
    for (int k = 1; k <= 3; ++k)
        scales[k] = OpenType_WrittenScale(s, k);
    for (size_t i = 0; i < kinds.size() && i < questions.size(); ++i) {
        QST_RCD* q = Qst_Get(s, questions[i]);
        if (!q || kinds[i] < 1 || kinds[i] > 3 || !scales[kinds[i]]) continue;
        q->scale = int16_t(scales[kinds[i]]);
        if (s == Qst_ProjectStore()) Proj_NotifyItemChanged(4, questions[i]);
    }
    DropUntyped(s);
}
