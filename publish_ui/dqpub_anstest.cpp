// The answer tests page of the Diskvane publish sheet (dialog 1381): per
// question, the run-time program's must-answer and answer checks with
// their prompts; tests the scale requires are always on.
#include <cstring>

#include "project/docsettings.h"
#include "publish_ui/dqpub.h"
#include "publish_ui/pubresults.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

namespace {

// Feeds the shared answer-test pane with the questionnaire's questions and the publish settings.
// LoadPrompts, called from SetupPages, unpacks the stored prompts into the sheet's two lists and
// fits the flag block to the current question count. OnInitDialog then walks the tiles, refreshes
// each question's required bit and hands the pane its data and question list. Question q sits at
// index q - 1 in the lists and the flag block.
constexpr AnsTestIds kIds = {
    CDqPub_AnsTest::kList,     CDqPub_AnsTest::kMustBox,  CDqPub_AnsTest::kMinLabel,
    CDqPub_AnsTest::kMin,      CDqPub_AnsTest::kMaxLabel, CDqPub_AnsTest::kMax,
    CDqPub_AnsTest::kMustOn,   CDqPub_AnsTest::kMustLine, CDqPub_AnsTest::kGroup,
    CDqPub_AnsTest::kAnswerOn, CDqPub_AnsTest::kAnswerLine, -1};

// Entry i of a packed list ("" when missing).
const char* ListText(const PACKEDSTR* list, int i) {
    const char* t = list && i < PACKEDSTR::Count(list) ? PACKEDSTR::GetStr(list, i) : nullptr;
    return t ? t : "";
}

} // namespace

CDqPub_AnsTest::CDqPub_AnsTest() : CDqPubPage(kTemplate), pane_(this, AnsTestFormat::Diskvane, kIds) {
    pane_.Connect();
}

int CDqPub_AnsTest::IsTestRequired(int q, int plainTile) {
    QST_STORE* store = Qst_ProjectStore();
    if (q < 1 || q > Qst_Count(store) || !Qst_Get(store, q)) return 0;
    switch (Scale_Kind(Qst_GetScale(store, q))) {
    case SC_NUMBERS:
    case SC_DATETIME:
        return 1;
    // These kinds are required only on a plain question tile; in a grid or a boxes tile the test
    // stays optional.
    case SC_RATING:
    case SC_CHECKBOX:
    case SC_RANK:
        return plainTile ? 1 : 0;
    default:
        return 0;
    }
}

void CDqPub_AnsTest::LoadPrompts() {
    if (!sheet_ || !k_) return;
    const int n = Qst_Count(Qst_ProjectStore());
    std::vector<std::string>& must = *sheet_->MustPrompts();
    std::vector<std::string>& warn = *sheet_->TestWarnings();
    // Both lists get one entry per question, and a packed list that is shorter leaves the rest
    // empty.
    must.assign(size_t(n > 0 ? n : 0), std::string());
    warn.assign(size_t(n > 0 ? n : 0), std::string());
    for (int i = 0; i < n; ++i) {
        must[size_t(i)] = ListText(k_->questionTexts1, i);
        warn[size_t(i)] = ListText(k_->questionTexts2, i);
    }
    // The settings are a packed record: the block pointer is set by value.
    bool dropped = false;
    k_->questionFlags = Pub_QstFlagBlock(k_->questionFlags, k_->questionCount, n, &dropped);
    // Has to change together with the block, because the page uses this count as a bound when it
    // writes flags.
    k_->questionCount = int16_t(n);
    if (dropped) k_->flagsB |= DQ_B_EDITED;
}

bool CDqPub_AnsTest::OnInitDialog() {
    if (!sheet_ || !k_) return true;
    QST_STORE* store = Qst_ProjectStore();
    // The block holds 16-bit words, so 24 bytes make 12 entries. With no block the count is 0 and
    // mark writes nothing.
    const long held =
        k_->questionFlags ? long(DocSet_Util()->ShoSize(k_->questionFlags)) / 2 : 0;
    auto mark = [&](int q, int plain) {
        if (q < 1 || q > k_->questionCount || q > held) return;
        uint16_t& w = k_->questionFlags[q - 1];
        // Touches the required bit alone: 0x3 becomes 0x7 when required, and the must and answer
        // choices stay.
        w = uint16_t(IsTestRequired(q, plain) ? (w | DQ_Q_REQUIRED) : (w & ~DQ_Q_REQUIRED));
    };
    std::vector<int> qsts;
    TILE_LIST* body = doc_ ? doc_->body : nullptr;
    for (int i = 1; body && i <= body->count; ++i) {
        TILE_REF r{};
        if (!Tile_GetRef(body, &r, i, store)) continue;
        const int kind = Tile_GetKind(&r);
        if (kind == TILE_KIND_INLINE) continue;
        if (kind == TILE_KIND_GRID) {
            const GRID_RCD* g = Grid_TileGetGrid(&r);
            // Grid questions are marked as not plain, so a number scale is required there but a
            // rating scale is not.
            for (int pos = 0, q = 0; g && Grid_NextQst(g, &pos, &q, 0);)
                if (q > 0) {
                    mark(q, 0);
                    qsts.push_back(q);
                }
            continue;
        }
        if (kind != TILE_KIND_QST && kind != TILE_KIND_QST_BOXES) continue;
        const int q = Tile_GetQstNum(&r);
        if (q <= 0) continue;
        mark(q, kind == TILE_KIND_QST);
        // A question on several tiles is added once for each, and its last tile decides the
        // required bit.
        qsts.push_back(q);
    }
    pane_.Bind(doc_, k_, sheet_->MustPrompts(), sheet_->TestWarnings());
    pane_.Init(qsts);
    return true;
}

bool CDqPub_AnsTest::CheckPage() {
    pane_.StoreErrorLines();
    return true;
}
