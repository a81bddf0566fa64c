/*
 * Fills combos with the project's questions, groups, text styles, forms, banners, rescales and
 * fill sets, and lists the distinct answers to a question. The fillers that return a code share
 * one path: enter an error source, check the arguments, add entries through ComboFill, settle the
 * caller's choice on an entry that exists, and finish with the pending error. That pending error
 * is shared state: one left by any lookup stops the filling. Entries carry the item's number as
 * data, because position and number can differ.
 */
#include "app/dlg_pickers.h"

#include "appstate/dlg_helpers.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "report/item_lookup.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/vc_internal.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

enum : uint16_t {
    kSrcRescale = 0x021B,
    kSrcFormSel = 0x021C,
    kSrcItemRef = 0x021D,
    kSrcTextStyle = 0x0222,
    kSrcBanner = 0x0226,
    kSrcDistinct = 0x0228,
};
constexpr uint16_t kErrNoSpace = 0xD90B;
// What a list or combo of the system answers when it has no room left.
constexpr int kListErrSpace = -2;
constexpr int kWantedLen = 209;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

// Without a registered utility object no error counts as pending and Enter lets the caller go on.
uint16_t Pending() {
    MORVELL_UTIL* u = U();
    return u ? vc::Pending(u) : 0;
}

bool Enter(uint16_t src) {
    MORVELL_UTIL* u = U();
    return !u || vc::Enter(u, src);
}

int Leave(uint16_t src) {
    if (MORVELL_UTIL* u = U()) vc::Leave(u, src);
    return Pending();
}

// Hands back the code it was given, so a caller can report and return in one statement.
int Fail(uint16_t src, uint16_t err) {
    if (MORVELL_UTIL* u = U()) u->_ErrStat_report(src, err);
    return err;
}

bool HasCombo(const pui::Control* c) {
    return c && !c->IsNull();
}

// One filling of a combo: entries are added until one is refused or an
// error is left pending (by a name lookup, say); the choice is settled on
// what is there. A source of 0 reports nothing.
class ComboFill {
public:
    ComboFill(pui::Control* combo, uint16_t src) : c_(combo), src_(src) { c_->ResetContent(); }

    bool Add(const char* text, intptr_t data) {
        // Once stopped, the filling stays stopped, so no later entry can follow a gap. An error
        // pending from a callee stops it too, but does not count as a refusal and is left for
        // Finish.
        if (!stopped_ && Pending()) stopped_ = true;
        if (stopped_) return false;
        int r = c_->AddString(text, data);
        if (r >= 0) return true;
        stopped_ = refused_ = true;
        if (src_) Fail(src_, r == kListErrSpace ? kErrNoSpace : uint16_t(MVERR_DATA));
        return false;
    }
    // The prefix with the number, then the name cut to len characters.
    bool AddNamed(const char* prefix, int n, const char* name, int len, intptr_t data) {
        char text[1100];
        // The limit passed on includes the prefix: "T12: " makes k 5, so a len of 60 allows 65
        // characters in all. With an error pending the name is left off, and Add then turns the
        // entry down.
        int k = std::snprintf(text, 32, prefix, n);
        if (name && *name && !Pending()) U()->StrCatEllipsis(text, name, k + len);
        return Add(text, data);
    }
    // Selects the entry holding the choice, else the first; answers the
    // selected entry's data (the choice itself when the combo is empty).
    intptr_t Settle(intptr_t choice, bool* found = nullptr) {
        // The search goes by data, not position: with entries 0, 3 and 5, a choice of 4 selects
        // the first entry and answers 0. An empty combo gets selection -1.
        int n = c_->GetCount(), sel = -1;
        for (int i = 0; i < n && sel < 0; ++i)
            if (c_->GetItemData(i) == choice) sel = i;
        if (found) *found = sel >= 0;
        if (sel < 0 && n > 0) {
            sel = 0;
            choice = c_->GetItemData(0);
        }
        c_->SetCurSel(sel);
        return choice;
    }
    int Count() const { return c_->GetCount(); }
    // The filler's result: a refusal was reported already, an error left
    // by a callee is reported once more.
    int Finish() const { return refused_ ? Pending() : Leave(src_); }

private:
    pui::Control* c_;
    uint16_t src_;
    bool stopped_ = false;
    // Set when the combo itself turned an entry down; the error is then already reported, so
    // Finish does not leave the source again.
    bool refused_ = false;
};

int FitLen(int count) {
    return Dlg_FitItemTextLen(count, kWantedLen);
}

// The questions and groups of the item-reference fillers.
void AddRefs(ComboFill& f, int content, bool pickOne) {
    QST_STORE* s = (content & DLG_REF_QSTS) ? Qst_ProjectStore() : nullptr;
    int questions = Qst_Count(s);
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    int groups = (content & DLG_REF_GROUPS) ? look.qgroupCount() : 0;
    // Questions and groups share one combo, so the text length is fitted to their joint count.
    int fit = FitLen(questions + groups);
    if (pickOne && !f.Add("<Pick One>", 0)) return;
    char text[1100];
    for (int q = 1; q <= questions; ++q) {
        const QST_RCD* r = Qst_Get(s, q);
        // A missing record ends the whole filling, groups included.
        if (!r) return;
        int k = std::snprintf(text, 32, "Q%d: ", q);
        Qst_CatRptLabelAnsi(r, text, k + fit);
        if (!f.Add(text, q)) return;
    }
    // The flag in the data keeps group 2 apart from question 2 when the choice is looked up.
    for (int g = 1; g <= groups; ++g) {
        text[0] = 0;
        look.qgroupLabel(g, text, fit);
        if (!f.Add(text, g | ITEM_REF_QGROUP)) return;
    }
}

const SCALE_RCD* ScaleRcd(int n) {
    QST_STORE* s = Qst_ProjectStore();
    return s ? Scale_GetRecord(s->scales, n) : nullptr;
}

// A cells tile for answer n, inserted as tile n of the list.
void AddAnswerTile(TILE_LIST* tiles, const char* text, int n) {
    TILE_REF ref;
    Tile_NewRef(&ref, TILE_KIND_SMALL, 1, nullptr, nullptr);
    Tile_SetCellByteB(&ref, 1); // column
    Tile_SetCellOptA(&ref, 1);
    Tile_SetCellOptB(&ref, 1); // selectable
    Tile_SetCellOptC(&ref, 1); // movable
    Tile_SetCellOpt2(&ref, 0); // left aligned
    Tile_SetCellText(&ref, text);
    // The answer's number travels with the tile, so it can still be told after the tile is moved.
    Tile_SetCellValue32(&ref, uint32_t(n));
    if (!Pending()) Tile_Insert(tiles, &ref, n, 0, nullptr, 0, 0, 0);
    // On an error, from the set-up or the insertion, the tile is cleared here; otherwise it is
    // left to the list.
    if (Pending()) Tile_ClearRef(&ref, 1);
}

} // namespace

int Dlg_FillItemRefCombo(pui::Control* combo, ITEM_REF* ref, int content, int pickOne) {
    const uint16_t src = kSrcItemRef;
    if (!Enter(src)) return Pending();
    if (!HasCombo(combo) || !ref) return Fail(src, MVERR_RANGE);
    ComboFill f(combo, src);
    // "<Pick One>" is offered while nothing is chosen; a caller that already has a reference does
    // not see it.
    AddRefs(f, content, pickOne && *ref == 0);
    bool groupsOnly = (content & DLG_REF_GROUPS) && !(content & DLG_REF_QSTS);
    // For a list of groups alone, "None" keeps the group flag, so the reference still reads as a
    // group, with number 0.
    if (f.Count() == 0) f.Add("None", groupsOnly ? ITEM_REF_QGROUP : 0);
    *ref = ITEM_REF(f.Settle(*ref));
    return f.Finish();
}

int Dlg_FillQstCombo(pui::Control* combo, uint16_t* qst) {
    const uint16_t src = kSrcItemRef;
    if (!Enter(src)) return Pending();
    if (!HasCombo(combo) || !qst) return Fail(src, MVERR_RANGE);
    ComboFill f(combo, src);
    AddRefs(f, DLG_REF_QSTS, false);
    if (f.Count() == 0) f.Add("None", 0);
    bool found = false;
    f.Settle(*qst, &found);
    // Unlike the item filler, a question not found becomes 0 even though the first entry is shown:
    // choice 9 among 5 questions shows question 1 and stores 0.
    if (!found) *qst = 0;
    return f.Finish();
}

int Dlg_FillTextStyleCombo(pui::Control* combo, int16_t* style) {
    const uint16_t src = kSrcTextStyle;
    if (!Enter(src)) return Pending();
    if (!HasCombo(combo) || !style) return Fail(src, MVERR_RANGE);
    PROJECT* p = Proj_Get();
    auto* list = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    int n = list ? list->count : 0;
    ComboFill f(combo, src);
    int fit = FitLen(n);
    for (int i = 1; i <= n; ++i)
        if (!f.AddNamed("T%d: ", i, TxSty_GetName(list, i), fit, i)) break;
    *style = f.Count() ? int16_t(f.Settle(*style)) : 0;
    return f.Finish();
}

int Dlg_FillFormSelCombo(pui::Control* combo, int16_t* choice, int reportOn) {
    const uint16_t src = kSrcFormSel;
    if (!Enter(src)) return Pending();
    if (!HasCombo(combo) || !choice) return Fail(src, MVERR_RANGE);
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    int n = look.formSelCount();
    ComboFill f(combo, src);
    // The -1 entry exists only with reportOn; without it a stored -1 falls back to "All Forms", 0.
    // A refused entry clears ok and keeps the loop from starting.
    bool ok = f.Add("All Forms", 0) && (!reportOn || f.Add("Report-On Value", -1));
    int fit = FitLen(n);
    for (int i = 1; ok && i <= n; ++i)
        ok = f.AddNamed("F%d: ", i, look.formSelName(i), fit, i);
    *choice = int16_t(f.Settle(*choice));
    return f.Finish();
}

int Dlg_FillBannerCombo(pui::Control* combo, int16_t* banner, int pickOne) {
    const uint16_t src = kSrcBanner;
    if (!Enter(src)) return Pending();
    if (!HasCombo(combo) || !banner) return Fail(src, MVERR_RANGE);
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    int n = look.bannerCount();
    ComboFill f(combo, src);
    // Without "<Pick One>" a banner of 0 settles on the first banner listed.
    bool ok = !(pickOne && *banner == 0) || f.Add("<Pick One>", 0);
    int fit = FitLen(n);
    for (int i = 1; ok && i <= n; ++i)
        ok = f.AddNamed("B%d: ", i, look.bannerName(i), fit, i);
    if (f.Count() == 0) f.Add("None", 0);
    *banner = int16_t(f.Settle(*banner));
    return f.Finish();
}

int Dlg_FillRescaleCombo(pui::Control* combo, int16_t* rescale, ITEM_REF item) {
    const uint16_t src = kSrcRescale;
    if (!Enter(src)) return Pending();
    if (!HasCombo(combo) || !rescale) return Fail(src, MVERR_RANGE);
    ComboFill f(combo, src);
    f.Add("None", 0);
    int scale = Qst_GetRefScale(item);
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    // A rescale that does not fit the item's scale is dropped before listing. An item without a
    // scale gets "None" alone, which also brings the choice to 0.
    if (scale && *rescale && !look.rescaleFitsScale(*rescale, scale)) *rescale = 0;
    int n = scale ? look.rescaleCount() : 0;
    int fit = FitLen(n);
    // Rescales that do not fit are skipped, so positions and numbers part: if 2 and 5 fit, they
    // stand at positions 1 and 2.
    for (int r = 1; r <= n; ++r)
        if (look.rescaleFitsScale(r, scale) && !f.AddNamed("R%d: ", r, look.rescaleName(r), fit, r))
            break;
    // The first entry is "None": a choice not listed becomes 0.
    *rescale = int16_t(f.Settle(*rescale));
    return f.Finish();
}

void Dlg_FillFillSetCombo(pui::Dialog* page, int comboId, int16_t* set, int reportSet) {
    if (!page || !set || Pending()) return;
    pui::Control* combo = page->FindItem(comboId);
    if (!HasCombo(combo)) return;
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    int n = look.fillSetCount();
    // Source 0 keeps a refused entry from being reported.
    ComboFill f(combo, 0);
    bool ok = !reportSet || f.Add("Use Report's Set", 0);
    for (int i = 1; ok && i <= n; ++i)
        ok = f.AddNamed("%d: ", i, look.fillSetName(i), 100, i);
    // Here the selection is worked out by position. With the report's entry at the top, set 3
    // stands at position 3; without it, at position 2. A number below 0 or above n falls back to
    // the first entry, stored as 0 or 1.
    int v = *set, sel;
    if (v < 0 || v > n) {
        sel = 0;
        v = reportSet ? 0 : 1;
    } else if (reportSet) {
        sel = v;
    } else {
        if (v == 0) v = 1;
        sel = v - 1;
    }
    combo->SetCurSel(sel);
    *set = int16_t(v);
}

int Qst_GetRefScale(ITEM_REF ref) {
    if (Pending()) return 0;
    // A group answers the scale its questions share. 0 stands for no scale, a number out of range
    // or an error already pending, so callers can test the result alone.
    if (int g = ItemRef_GroupNum(ref)) {
        ITEM_LOOKUP& look = Rpt_ItemLookup();
        return g <= look.qgroupCount() ? look.qgroupSharedScale(g) : 0;
    }
    QST_STORE* s = Qst_ProjectStore();
    int q = ItemRef_QstNum(ref);
    if (q < 1 || q > Qst_Count(s)) return 0;
    const QST_RCD* r = Qst_Get(s, q);
    return r ? r->scale : 0;
}

const SCALE_RCD* Qst_GetRefScaleRcd(ITEM_REF ref) {
    int n = Qst_GetRefScale(ref);
    return n ? ScaleRcd(n) : nullptr;
}

int Dlg_FillDistinctAnsList(int q, int wordMode, int size1, int size2, TILE_LIST* tiles,
                            pui::Control* list) {
    const uint16_t src = kSrcDistinct;
    if (!Enter(src)) return Pending();
    QST_STORE* s = Qst_ProjectStore();
    const QST_RCD* r = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
    if (Pending()) return Leave(src);
    const SCALE_RCD* sc = r ? ScaleRcd(r->scale) : nullptr;
    int kind = Scale_Kind(sc);
    bool toList = HasCombo(list);
    // Tiles take written answers only; a list box also takes numbers and dates.
    bool kindFits = kind == SC_WRITTEN || (toList && (kind == SC_NUMBERS || kind == SC_DATETIME));
    // The first test refuses both targets at once as well as neither. The two sizes are merely
    // range-checked here.
    if ((tiles != nullptr) == toList || !kindFits || size1 < 2 || size2 < 2 || size2 > 200)
        return Fail(src, MVERR_RANGE);

    ITEM_LOOKUP& look = Rpt_ItemLookup();
    ANS_VALUE_LIST* answers = nullptr;
    // A nonzero result leaves n at 0, so the loop is passed over while the freeing and Leave below
    // still run.
    int result = look.collectAnsList(&answers, q, wordMode, 0);
    int n = !result && answers ? Tally_AnsListCount(answers) : 0;
    // A list box keeps each text once, counting what it held before.
    std::set<std::string> held;
    // Texts already in the list box count as held, so a second call for another question adds only
    // what is new.
    for (int i = 0; toList && i < list->GetCount(); ++i)
        held.insert(list->GetItemText(i));
    for (int i = 1; i <= n && !Pending(); ++i) {
        char text[256] = "";
        std::string written;
        if (kind == SC_NUMBERS) {
            Scale_FmtNumber(text, look.ansListNum(answers, i), sc->numFmt);
        } else if (kind == SC_DATETIME) {
            DATETIME_ANS v{};
            look.ansListDateTime(answers, &v, i);
            Scale_FmtDateTimeAns(&sc->dtFmt, &v, text);
        } else if (const char* t = look.ansListText(answers, i)) {
            // Written answers go through a string and so are not bound by the 256 characters of
            // the formatting buffer.
            written = t;
        }
        const std::string shown = kind == SC_WRITTEN ? written : std::string(text);
        if (!toList) {
            // Tiles are neither merged nor skipped when empty: each goes in at position i, and a
            // gap would upset the numbering.
            AddAnswerTile(tiles, shown.c_str(), i);
        } else if (!shown.empty() && held.insert(shown).second && list->AddString(shown) < 0) {
            // The loop is left by break, not return, so the answer list is still freed and the
            // source left.
            result = -1;
            break;
        }
    }
    Tally_FreeAnsList(&answers);
    // A pending error takes precedence over the result of collecting or listing.
    if (int err = Leave(src)) return err;
    return result;
}
