/*
 * Tests a question tile in stages, cheapest first: its kind, then its answer area layout, then the
 * text of its question.
 */
#include "tiles/tile_blankq.h"

#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"

int Tile_IsBlankQuestion(const TILE_REF* ref) {
    if (!ref || !(ref->kindWord & TILE_REF_VALID)) return 0;
    const int kind = Tile_GetKind(ref);
    if (kind != TILE_KIND_QST && kind != TILE_KIND_QST_BOXES) return 0;
    if (Qst_AnsAreaLayout(ref) != ENTRY_NO_VISIBLE) return 0;
    // The reference's own store wins; the project's store is only the fallback, and q is checked
    // against whichever was chosen.
    QST_STORE* store = ref->store ? ref->store : Qst_ProjectStore();
    const int q = Tile_GetQstNum(ref);
    if (!store || q < 1 || q > Qst_Count(store) || !store->qsts[q - 1].rcd) return 1;
    const char* text = Lang_GetText(store->qsts[q - 1].rcd->text, 0, 1);
    return !text || !*text || Lang_IsNoTextMark(text) ? 1 : 0;
}
