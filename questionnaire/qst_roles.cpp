// Role questions of collection.
#include "questionnaire/qst_roles.h"

#include <cstring>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

// Makes, checks and converts the hidden questions that hold facts about collection, and keeps
// their numbers in the store's screensQst, webPagesQst and elapsedQst, where 0 stands for no
// question. New questions go through MakeRoleQst, which builds a record on a given scale and hands
// it to the store; RoleScaleUsable has to pass before a question is put on scale 2. A number
// enters its field after a successful add, so a failed add leaves the field as it was. The upgrade
// depends on its order: the pages question changes scale first, then unused old scales go, then
// old frame tiles, and the screens question is made last.
constexpr uint16_t kSrcScreens = 0x0393;
constexpr uint16_t kSrcWeb = 0x0381;
constexpr uint16_t kSrcUpgrade = 0x0394;
constexpr int kRoleScale = 2;
constexpr uint32_t kRoleMark = 0x20000; // bit 17 of a scale's flag word
constexpr uint32_t kKindQst = 4;
constexpr int kUpgradeRev = 2918;
constexpr const char* kScreens = "Diskvane Screens";
constexpr const char* kPages = "Wexform Pages";
constexpr const char* kElapsed = "Wexform Respondent Elapsed Time";
constexpr const char* kNumberName = "Number, no fraction";

// Kind 1 in bits 0-3 and the written sub-kind 0x100 in bits 7-10.
bool IsShortMultiWritten(const SCALE_RCD* sc) {
    // A null record fails the test, so a lookup result can be passed in unchecked. The role mark
    // lies outside both masks: 0x20101 passes, while 0x181 fails because its sub-kind bits give
    // 0x180.
    return sc && (sc->flags & 0xF) == 1 && (sc->flags & 0x780) == 0x100;
}
bool IsWholeNumber(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_NUMBERS && (sc->numFmt & 0x7F) == 0;
}
// Compares bit patterns, so that just the exact marker written by Grid_NoValue counts, whatever
// the rules of float comparison say about it.
bool IsNoValue(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return bits == kGridNoValueBits;
}

void SetTexts(QST_RCD* q, const char* text) {
    Qst_SetText(q, text, 0);
    Qst_SetRptLabel(q, text, 0);
}

// A new question on scale sc with the text as question text and report
// label, added to the store; its number, or 0.
int MakeRoleQst(QST_STORE* s, int sc, const char* text, uint16_t src) {
    // The record lives on the stack, but its two text sets are heap blocks and need an owner on
    // every way out.
    QST_RCD q;
    Qst_Init(&q);
    // The record has no number yet, so 0 is passed and a question already holding this ID is a
    // clash.
    Qst_CheckUniqueId(s, &q, nullptr, 0);
    if (QErr_Exit(src)) {
        Qst_FreeMembers(&q);
        return 0;
    }
    q.scale = int16_t(sc);
    SetTexts(&q, text);
    int n = Qst_Add(s, &q, 0);
    // The store copies the record byte for byte, pointers included. After a successful add the
    // text sets are the store's; with 0 nobody took them over and they are freed here.
    if (!n) Qst_FreeMembers(&q);
    QErr_Exit(src);
    return n;
}

// Checks the role scale 2 of the store's list; false with 0xD011 otherwise.
bool RoleScaleUsable(QST_STORE* s, uint16_t src) {
    if (IsShortMultiWritten(Scale_GetRecord(s->scales, kRoleScale))) return true;
    QErr_Report(src, 0xD011);
    return false;
}

bool NameHasWexform(const SCALE_RCD* sc) {
    if (!sc || !sc->name) return false;
    char plain[256];
    ScUtil()->PtcToAnsi(plain, sc->name, 255);
    plain[255] = 0;
    return ScUtil()->StrStr(plain, "Wexform", 1) != nullptr;
}

// Deletes scale n when no question uses it and its name names the web
// collection; gives whether it was deleted.
bool DropOldWebScale(QST_STORE* s, int n) {
    SCALE_RCD* sc = Scale_GetRecord(s->scales, n);
    if (!sc || Qst_IsItemInUse(s, 8, n) || !NameHasWexform(sc)) return false;
    sc->flags &= ~kRoleMark;
    Scale_Delete(s->scales, n);
    // A pending error counts as not deleted, which keeps the sweep in the upgrade from stepping
    // back to the same scale again.
    return !ScErr_Pending();
}

} // namespace

int Qst_GetScreensQst(QST_STORE* s) {
    if (QErr_Enter(kSrcScreens)) return 0;
    if (!s) {
        QErr_Report(kSrcScreens, 0xD003);
        return 0;
    }
    // A number already held is checked, not replaced: a missing question or a scale of another
    // form gives 0xD011, and the field keeps its number.
    if (s->screensQst > 0) {
        QST_RCD* q = Qst_Get(s, s->screensQst);
        if (!q || !s->scales || !IsShortMultiWritten(Scale_GetRecord(s->scales, q->scale))) {
            QErr_Report(kSrcScreens, 0xD011);
            return 0;
        }
        return s->screensQst;
    }
    if (!RoleScaleUsable(s, kSrcScreens)) return 0;
    int n = MakeRoleQst(s, kRoleScale, kScreens, kSrcScreens);
    if (n) s->screensQst = int16_t(n);
    return n;
}

void Qst_MakeWebRoleQsts(QST_STORE* s) {
    if (QErr_Enter(kSrcWeb)) return;
    if (!s) {
        QErr_Report(kSrcWeb, 0xD003);
        return;
    }
    // Remembered and reported at the very end. An error raised here would still be pending when
    // MakeRoleQst runs, which then gives up, and the elapsed-time question would not be made.
    bool pagesWrong = false;
    if (s->webPagesQst <= 0) {
        if (!RoleScaleUsable(s, kSrcWeb)) return;
        int n = MakeRoleQst(s, kRoleScale, kPages, kSrcWeb);
        if (!n) return;
        s->webPagesQst = int16_t(n);
    } else {
        QST_RCD* q = Qst_Get(s, s->webPagesQst);
        pagesWrong = !q || !IsShortMultiWritten(Scale_GetRecord(s->scales, q->scale));
    }
    if (s->elapsedQst > 0) {
        QST_RCD* q = Qst_Get(s, s->elapsedQst);
        SCALE_RCD* sc = q ? Scale_GetRecord(s->scales, q->scale) : nullptr;
        if (!IsWholeNumber(sc)) {
            QErr_Report(kSrcWeb, 0xD011);
            return;
        }
        sc->flags |= kRoleMark;
    } else {
        // An existing scale is reused when it has no decimals, neither limit set and the expected
        // name, regardless of case; otherwise a new one is appended.
        int found = 0;
        for (int i = 1; s->scales && i <= s->scales->count && !found; ++i) {
            SCALE_RCD* sc = Scale_GetRecord(s->scales, i);
            if (IsWholeNumber(sc) && IsNoValue(sc->numMin) && IsNoValue(sc->numMax) && sc->name &&
                MORVELL_UTIL::StrCmpi(sc->name, kNumberName) == 0)
                found = i;
        }
        if (!found) {
            SCALE_RCD r;
            Scale_InitRecord(&r, -1, 0);
            Scale_InitRecord(&r, SC_NUMBERS, 0);
            r.numFmt &= uint16_t(~0x7F);
            r.numMin = r.numMax = Grid_NoValue();
            char* name = nullptr;
            ScUtil()->ShoStrCpy(&name, kNumberName);
            r.name = name;
            // Appending puts the scale last, so its number is the new count.
            if (Scale_AppendRecord(s->scales, &r)) found = s->scales->count;
            if (QErr_Exit(kSrcWeb) || !found) return;
        }
        Scale_GetRecord(s->scales, found)->flags |= kRoleMark;
        int n = MakeRoleQst(s, found, kElapsed, kSrcWeb);
        if (!n) return;
        s->elapsedQst = int16_t(n);
    }
    if (pagesWrong) QErr_Report(kSrcWeb, 0xD011);
}

void Qst_UpgradeRoleQsts(QST_STORE* s, int revision) {
    if (QErr_Enter(kSrcUpgrade)) return;
    if (!s) {
        QErr_Report(kSrcUpgrade, 0xD003);
        return;
    }
    if (revision >= kUpgradeRev) return;
    if (!RoleScaleUsable(s, kSrcUpgrade)) return;
    if (s->webPagesQst > 0) {
        int p = s->webPagesQst;
        QST_RCD* q = Qst_Get(s, p);
        if (!q) {
            QErr_Report(kSrcUpgrade, 0xD011);
            return;
        }
        q->flags &= ~1u;
        SetTexts(q, kPages);
        // The old number is kept because the scale can go only after the question has left it;
        // until then Qst_IsItemInUse holds it.
        int old = q->scale;
        q->scale = kRoleScale;
        Proj_NotifyItemChanged(kKindQst, p);
        Proj_SetChanged(PROJ_CHG_CONTENT);
        if (QErr_Exit(kSrcUpgrade)) return;
        DropOldWebScale(s, old);
        for (int i = 1; s->scales && i <= s->scales->count; ++i)
            if (DropOldWebScale(s, i)) --i; // the next scale moved to this place
        if (QErr_Exit(kSrcUpgrade)) return;
    }
    int docs = Qst_DocCount();
    bool kiosk = false;
    for (int d = 1; d <= docs; ++d) {
        if (!Qst_IsQstnrDoc(d)) continue;
        const DOCUMENT* doc = Proj_GetDoc(App_DocList(), d);
        if (!doc || !doc->qstnr || !doc->qstnr->kiosk) continue;
        kiosk = true;
        TILE_LIST* list = Qst_DocBody(d);
        // Runs from the last tile down, so that deleting tile t does not shift the tiles still to
        // be looked at.
        for (int t = list ? list->count : 0; t >= 1; --t) {
            TILE_REF ref{};
            Tile_GetRef(list, &ref, t, nullptr);
            if (!Tile_RefRcd(&ref) || !ref.qhead) continue;
            // Automatic tile types 18-22: the disk/kiosk frame tiles of
            // older files.
            int type = ref.qhead->flags2 & 0x1F;
            if (type < 18 || type > 22) continue;
            // Read before the deletion, since the reference points into the tile.
            int shown = Tile_GetQstNum(&ref);
            Tile_Delete(list, t, Qst_DocPageGraphics(d), d, 0);
            if (QErr_Exit(kSrcUpgrade)) return;
            if (type == 22 && shown > 0 && shown == s->screensQst) {
                // Cleared before the deletion, so that the renumbering it sets off finds no
                // screens question to adjust.
                s->screensQst = 0;
                Qst_Delete(s, shown);
                if (QErr_Exit(kSrcUpgrade)) return;
            }
        }
    }
    // With the field at 0, Qst_GetScreensQst makes a new question instead of checking the old
    // number.
    s->screensQst = 0;
    if (kiosk) Qst_GetScreensQst(s);
    QErr_Exit(kSrcUpgrade);
}
