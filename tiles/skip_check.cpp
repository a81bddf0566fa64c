// Skip checking and repair, tiles to pages, the page lookups and the answer
// code of a form.
#include "tiles/skip_check.h"

#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_err.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

// These codes go to TErr_Enter, TErr_Report and TErr_Exit to name the routine concerned.
// Skip_GetForPage and Skip_NumForPage share kSrcGetForPage.
constexpr uint16_t kSrcCheck = 0x3A50;
constexpr uint16_t kSrcTilesToPages = 0x3ABF;
constexpr uint16_t kSrcFindForPage = 0x3ABE;
constexpr uint16_t kSrcGetForPage = 0x3ABD;
constexpr uint16_t kSrcAroundPage = 0x3A57;
constexpr uint16_t kSrcItemChanged = 0x3AC2;
constexpr uint16_t kSrcAnswerCode = 0x3AC3;

// The kKind values are compared with what Tile_GetKindAt gives, the kSc values with what
// Scale_Kind gives. Both groups contain a 3, so the two must not be mixed.
constexpr int kKindGrid = 2;
constexpr int kKindInline = 3;
constexpr int kScRating = 3;
constexpr int kScCheckbox = 6;
constexpr int kScRank = 8;

// The array may be null, so the loops over slots test list->skips first. Records sit in it by
// slot, in use or not, which is why callers also ask Skip_InUse.
SKIP_RCD* Slots(TILE_LIST* list) {
    return static_cast<SKIP_RCD*>(list->skips);
}

// Entries are one flat int16_t array: a code and a destination, or for a branch a code and the
// first and last of a range. Entry 2 of a branch thus starts at element 6.
int Width(const SKIP_RCD* r) {
    return Skip_Type(r) == SKIP_TYPE_BRANCH ? 3 : 2;
}

// A questionnaire with neither web-survey nor disk/kiosk settings.
bool IsPaper(int doc) {
    DOCUMENT* d = App_Doc(doc);
    return Doc_Kind(d) == DOC_QSTNR && Doc_IsPaperQstnr(d);
}
// 0 without a page list.
int PageRole(int doc, int n) {
    // Without a page list there is no role to ask for, and 0 matches neither of the roles 4 and 5
    // tested in the check.
    DOCUMENT* d = App_Doc(doc);
    return Doc_GetPageList(d) ? Doc_PageRole(d, n) : 0;
}
const SCALE_RCD* QstScale(int q) {
    return Qst_GetScale(Qst_ProjectStore(), q);
}
// The first and the highest question number of grid g (0 when the slot is
// not in use).
void GridQsts(int g, int* first, int* max) {
    const GRID_RCD* grid = Qst_GridSlot(Qst_ProjectStore(), g);
    const bool used = grid && (grid->flags & GRID_F_IN_USE);
    *first = used ? Grid_GetFirstQstNum(grid) : 0;
    *max = used ? Grid_GetMaxQstNum(grid) : 0;
}

// The slot stays in the array with its in-use bit cleared, so the slot numbers of the other
// records do not shift. This marks the list but not Check::changed, so the check calls Change() as
// well.
void FreeRecord(TILE_LIST* list, SKIP_RCD* r) {
    Skip_FreeBlocks(r);
    r->flags &= ~SKIP_IN_USE;
    list->flags |= SKIP_LF_CHANGED;
}

// The -1 for a number outside the list lets callers compare kinds without a range test of their
// own, even when a walk has reached count + 1.
int KindAt(const TILE_LIST* list, int n) {
    return n >= 1 && n <= list->count ? Tile_GetKindAt(list, n) : -1;
}

// State of one check: the list, its document and the marks of the walk.
struct Check {
    // In a paged survey (d.paged) sources, targets and ranges are page numbers and limit is the
    // page count. Otherwise they are tile numbers and limit is the tile count.
    TILE_LIST* list;
    int doc;
    SKIP_DOC d;
    bool paper;
    bool screen; // a screen questionnaire that is not a paged survey
    int limit;
    bool changed = false;

    // Two marks are kept apart: changed makes Skip_Check notify the owner, while listBit also
    // raises SKIP_LF_CHANGED on the list.
    void Change(bool listBit = false) {
        changed = true;
        if (listBit) list->flags |= SKIP_LF_CHANGED;
    }

    // Whether tile t holds question q (a grid tile: within its grid's
    // questions).
    bool TileHoldsQst(int t, int q) {
        int kind = KindAt(list, t);
        if (kind == kKindGrid) {
            TILE_REF ref{};
            Tile_GetRef(list, &ref, t, nullptr);
            if (!Tile_RefRcd(&ref) || !ref.grid) return false;
            int first = 0, max = 0;
            GridQsts(ref.grid->gridNum, &first, &max);
            // GridQsts gives first 0 for a slot not in use, so such a grid holds nothing. With
            // first 5 and max 9, question 7 is held and question 10 is not.
            return first > 0 && q >= first && q <= max;
        }
        if (kind < 1) return false;
        TILE_REF ref{};
        Tile_GetRef(list, &ref, t, nullptr);
        return Tile_RefRcd(&ref) && Tile_GetQstNum(&ref) == q;
    }

    // Step 5: the question and the tile that asks it, walking back from the
    // start tile. May move the source of a screen questionnaire to the last
    // tile of its page.
    bool QuestionUsable(SKIP_RCD* r) {
        // The question must exist, have a rating, checkbox or rank scale, and be asked on a tile
        // at or before the source. A false makes One clear the question number but keep the
        // record.
        int q = r->question;
        if (q < 1 || q > d.qstCount) return false;
        const SCALE_RCD* sc = QstScale(q);
        if (!sc) return false;
        int kind = Scale_Kind(sc);
        if (kind != kScRating && kind != kScCheckbox && kind != kScRank) return false;
        // A multi-answer checkbox question can steer a branch but not a skip.
        if (Skip_Type(r) == SKIP_TYPE_SKIP && kind == kScCheckbox && Scale_IsMulti(sc))
            return false;
        int start = r->source;
        if (d.paged) {
            int pages = 0;
            PAGE_ENTRY* pl = Tile_DocPageList(doc, &pages);
            // The walk starts at the last tile of the source page: a page with firstTile 12 and 4
            // tiles gives 15. A page outside the list or without tiles gives 0, so the loop below
            // does not run and the question counts as unusable.
            start = pl && r->source >= 1 && r->source <= pages
                        ? pl[r->source - 1].firstTile + pl[r->source - 1].tileCount - 1
                        : 0;
            if (pl && r->source >= 1 && r->source <= pages && pl[r->source - 1].tileCount < 1)
                start = 0;
        } else if (screen) {
            // The source has to move before CheckEntries runs, because that compares the
            // destinations with r->source. Were it left in mid-page, a tile later on the same page
            // could pass as a destination.
            int last = Tile_LastOnPage(list, r->source);
            if (TErr_Pending()) return false;
            if (last != r->source) {
                r->source = int16_t(last);
                Change();
            }
            start = r->source;
        }
        // The stored source may lie beyond the present end of the list.
        if (start > list->count) start = list->count;
        // The question need not be on the source tile itself; a tile further back will do. Inline
        // tiles are passed over, even if they hold the question.
        for (int t = start; t >= 1; --t) {
            if (KindAt(list, t) == kKindInline) continue;
            if (TileHoldsQst(t, q)) return true;
            // TileHoldsQst also gives false after an error, so the pending error has to be told
            // apart from a plain no.
            if (TErr_Pending()) return false;
        }
        return false;
    }

    // Step 6: the entries; gives the largest kept last (branches) through
    // maxLast and whether any entry is left.
    bool CheckEntries(SKIP_RCD* r, bool role4, int* maxLast) {
        // Entries are repaired one by one and the kept ones moved to the front of the same block.
        // The write place never runs ahead of the entry being read, so nothing unread is
        // overwritten.
        int w = Width(r), kept = 0, src = r->source;
        bool branch = w == 3, dropped = false;
        *maxLast = 0;
        for (int i = 0; r->entries && i < r->count; ++i) {
            int16_t* e = r->entries + w * i;
            int t = e[1], l = branch ? e[2] : 0;
            bool keep = true;
            if (role4) {
                // From a page of role 4 an entry may lead to -1 or to a page of role 5. Order and
                // limit are not tested here, and a range end stays as stored.
                keep = t == -1 || PageRole(doc, t) == 5;
            } else {
                // Destinations must lie after the source, and -1 is accepted in a paged survey
                // alone. With source 5 and limit 20, a destination of 25 becomes 20, and one of 4
                // is dropped.
                keep = t > src || (t == -1 && d.paged);
                if (keep && t > limit) {
                    t = limit;
                    Change(true);
                }
                if (keep && t != -1 && paper) {
                    // The destination steps back to a tile that is not inline, but no further than
                    // the source. With source 5 and inline tiles 6 and 7, destination 7 ends at 5
                    // and the entry is dropped.
                    while (t > src && KindAt(list, t) == kKindInline) {
                        --t;
                        Change();
                    }
                    keep = t > src;
                } else if (keep && screen) {
                    // A screen destination is the first tile of its page. As the source is already
                    // the last tile of its own page, a destination on that same page now falls
                    // before it and is dropped.
                    int f = Tile_FirstOnPage(list, t);
                    if (f != t) {
                        t = f;
                        Change();
                    }
                    keep = t > src;
                }
                if (keep && branch) {
                    // A range must not end before it begins: first 9 with last 7 becomes 9 to 9.
                    // This comes after the repair of the destination, which may have moved the
                    // beginning.
                    if (l < t) {
                        l = t;
                        Change(true);
                    }
                    if (paper) {
                        // The range end moves forward, not back, over inline tiles. If it runs off
                        // the list, the entry is dropped.
                        while (l <= list->count && KindAt(list, l) == kKindInline) {
                            ++l;
                            Change();
                        }
                        keep = l <= list->count;
                    } else if (screen) {
                        int last = Tile_LastOnPage(list, l);
                        if (last != l) {
                            l = last;
                            Change();
                        }
                    }
                }
            }
            // The true says nothing about the entries here; One asks TErr_Pending before it goes
            // on.
            if (TErr_Pending()) return true;
            if (!keep) {
                dropped = true;
                Change(true);
                continue;
            }
            // The code in the first element is carried over untouched; the repair concerns
            // destinations and range ends.
            int16_t* to = r->entries + w * kept++;
            to[0] = e[0];
            to[1] = int16_t(t);
            if (branch) {
                to[2] = int16_t(l);
                if (l > *maxLast) *maxLast = l;
            }
        }
        r->count = int16_t(kept);
        // The record stays in use without entries. The null pointer tells One to leave out the
        // rejoin check, as there are no ranges left to check against.
        if (kept == 0) {
            r->entries = TSho_Free(r->entries);
            list->flags |= SKIP_LF_DEST;
            Change();
            return false;
        }
        if (dropped) Change(true);
        return true;
    }

    // Step 7: the rejoin of a branch against the largest range end m; gives
    // whether the record has a problem.
    bool CheckRejoin(SKIP_RCD* r, int m) {
        // The rejoin must lie after m. With m 8 and limit 12, a target of 6 becomes 9 and a target
        // of 15 becomes 12; a target of 10 stands.
        int rj = r->target;
        if (rj <= m) {
            rj = m + 1;
            Change();
            if (paper)
                while (rj <= list->count && KindAt(list, rj) == kKindInline) {
                    ++rj;
                    Change();
                }
        } else if (rj > limit) {
            // Brought back to the last tile or page when the ranges end
            // before it; otherwise no usable rejoin is left.
            if (m >= limit) {
                r->target = 0;
                // A target of 0 marks the missing rejoin. It also keeps the branch out of
                // Skip_BranchAroundPage, which wants a target beyond the page.
                list->flags |= SKIP_LF_REJOIN;
                Change();
                return true;
            }
            rj = limit;
            Change(true);
        }
        r->target = int16_t(rj);
        return false;
    }

    // Step 8: a goto; gives false when the record was freed.
    bool CheckGoto(SKIP_RCD* r, bool* problem) {
        const DOCUMENT* dd = App_Doc(doc);
        int n = d.paged ? d.pageCount : (dd ? int(dd->pageCount) : 0);
        int s = r->source;
        // In a survey of 10 pages a goto from page 9 is freed, since page 10 follows anyway. One
        // from page 8 to 12 is kept and its target brought back to 10.
        if (s >= n - 1) {
            FreeRecord(list, r);
            Change();
            return false;
        }
        int t = r->target;
        // A target of -1 stands as it is; the comparison with the source does not apply to it.
        if (t > s || t == -1) {
            if (t > n) {
                r->target = int16_t(n);
                Change(true);
            }
        } else {
            r->target = 0;
            list->flags |= SKIP_LF_DEST;
            *problem = true;
            Change();
        }
        return true;
    }

    // Used when the question is unusable: CheckEntries has not run then, so the rejoin is checked
    // against the range ends as stored. The stride of 3 makes it fit for branches alone.
    int MaxStoredLast(const SKIP_RCD* r) {
        int m = 0;
        for (int i = 0; r->entries && i < r->count; ++i)
            if (r->entries[3 * i + 2] > m) m = r->entries[3 * i + 2];
        return m;
    }

    // Phase 1 for one record: kGoOn, or the reason the check stops (a record
    // of the wrong source kind, reported here; an error left by a callee).
    enum Outcome { kGoOn, kWrongKind, kCalleeError };
    Outcome One(SKIP_RCD* r, int index, int dedupe, int gotos, bool* allDropped) {
        if (Skip_SourceKind(r) != int(d.paged ? SKIP_FROM_PAGE : SKIP_FROM_TILE)) {
            TErr_Report(kSrcCheck, 0xD011);
            return kWrongKind;
        }
        // Later records from the same source get source 0 and are freed when the walk reaches
        // their slots. If slots 2 and 5 both start from 14, slot 2 stays and slot 5 goes.
        if (dedupe)
            for (int j = index + 1; j < list->skipSlots; ++j) {
                SKIP_RCD* o = &Slots(list)[j];
                if (Skip_InUse(o) && o->source == r->source) {
                    o->source = 0;
                    Change();
                }
            }
        // Source 0 comes from the step above, or from a record that already had no source.
        if (r->source == 0) {
            FreeRecord(list, r);
            Change();
            return kGoOn;
        }
        bool problem = false;
        if (Skip_Type(r) == SKIP_TYPE_GOTO) {
            // The goto is flagged but kept, and still goes through CheckGoto.
            if (!gotos) list->flags |= SKIP_LF_GOTO;
            if (!CheckGoto(r, &problem)) return TErr_Pending() ? kCalleeError : kGoOn;
        } else {
            // The role is read before QuestionUsable, whose move of the source applies to screen
            // questionnaires and not to paged surveys.
            bool role4 = d.paged && PageRole(doc, r->source) == 4;
            bool usable = QuestionUsable(r);
            if (TErr_Pending()) return kCalleeError;
            int m = 0;
            if (!usable) {
                // The entries are left alone, so the destinations are still there when the record
                // is given another question.
                r->question = 0;
                list->flags |= SKIP_LF_QUESTION;
                problem = true;
                if (Skip_Type(r) == SKIP_TYPE_BRANCH) m = MaxStoredLast(r);
            } else if (!CheckEntries(r, role4, &m)) {
                problem = true;
            }
            if (TErr_Pending()) return kCalleeError;
            // The rejoin is checked when entries are left or when they were not checked at all. A
            // branch that has just lost its last entry is passed over.
            if (Skip_Type(r) == SKIP_TYPE_BRANCH && (r->entries || !usable) && CheckRejoin(r, m))
                problem = true;
        }
        *allDropped = false;
        if (problem) Change();
        return kGoOn;
    }

    // In a paged survey that allows gotos, branches may lie inside one another as long as they do
    // not cross, so they are compared in pairs. Elsewhere a record whose source lies inside a
    // branch is enough to raise the flag.
    void Nesting(int gotos) {
        int cur = 0;
        SKIP_RCD* r = nullptr;
        if (!d.paged || !gotos) {
            while (Skip_Next(list, &cur, &r)) {
                SKIP_RCD* around = nullptr;
                if (!d.paged && r->source >= 1 && r->source <= list->count)
                    around = Skip_BranchAroundTile(list, r->source);
                else if (d.paged)
                    around = Skip_BranchAroundPage(list, r->source);
                if (TErr_Pending()) return;
                if (around) {
                    list->flags |= SKIP_LF_NESTED;
                    return;
                }
            }
            return;
        }
        std::vector<SKIP_RCD*> br;
        while (Skip_Next(list, &cur, &r))
            if (Skip_Type(r) == SKIP_TYPE_BRANCH) br.push_back(r);
        for (SKIP_RCD* x : br)
            for (SKIP_RCD* y : br) {
                // Branches that follow one another cannot clash. One from 2 to 10 and one from 10
                // to 14 merely touch and are passed over.
                if (x == y || y->target <= x->source || y->source >= x->target) continue;
                // Two branches clash when they share a source, or when one starts inside the other
                // and rejoins at or beyond its rejoin. For example, 3 to 10 and 5 to 12 cross.
                bool found =
                    x->source == y->source ||
                    (x->source > y->source && x->source < y->target && x->target >= y->target) ||
                    (y->source > x->source && y->source < x->target && y->target >= x->target);
                // A branch wholly inside another must also stay within the range it starts in. If
                // the outer one runs from 2 to 20 with a range 4 to 8, an inner branch 5 to 7 is
                // fine, but 5 to 9 is flagged.
                if (!found && y->source > x->source && y->target < x->target)
                    for (int i = 0; x->entries && i < x->count; ++i) {
                        int f = x->entries[3 * i + 1], l = x->entries[3 * i + 2];
                        if (y->source >= f && y->source <= l && (y->target < f || y->target > l))
                            found = true;
                    }
                if (found) {
                    list->flags |= SKIP_LF_NESTED;
                    break;
                }
            }
    }
};

// The first and last tile of page p of a list that is not a paged survey:
// false with 0xD005 when p lies beyond the last tile's page; first 0 when no
// tile lies on it.
bool TilesOfPage(const TILE_LIST* list, int p, int* first, int* last, uint16_t src) {
    *first = *last = 0;
    // The walk stops at the first tile of a later page, so it counts on page numbers that do not
    // fall along the list. With pages 1, 1, 3, page 1 gives tiles 1 to 2, page 2 gives first 0,
    // and page 4 gives the error.
    int code = 0;
    for (int t = 1; t <= list->count; ++t) {
        code = Tile_GetPageOf(list, t);
        if (TErr_Pending()) return false;
        if (code > p) return true;
        if (code == p) {
            if (!*first) *first = t;
            *last = t;
        }
    }
    if (code < p) {
        TErr_Report(src, 0xD005);
        return false;
    }
    return true;
}

// Checks shared by the page lookups; false (error reported) when they fail.
bool PageLookupArgs(TILE_LIST* list, int n, uint16_t src, SKIP_DOC* d) {
    // The tests go from the list to its document to the number, so a missing list is reported as
    // 0xD003 before Skip_DocOf reads it.
    if (!list) {
        TErr_Report(src, 0xD003);
        return false;
    }
    *d = Skip_DocOf(list);
    if (!d->hasDoc) {
        TErr_Report(src, 0xD011);
        return false;
    }
    if (n <= 0) {
        TErr_Report(src, 0xD005);
        return false;
    }
    return true;
}

// The page code of tile t (false for an invalid tile).
bool PageCodeOf(TILE_LIST* list, int t, int16_t* out) {
    // The position is read straight from the record. The cast for kinds 2 to 5 needs their records
    // to begin with a TILE_QHEAD. On false, out is left untouched.
    TILE_REF ref{};
    Tile_GetRef(list, &ref, t, nullptr);
    void* rcd = Tile_RefRcd(&ref);
    int kind = Tile_GetKind(&ref);
    const TILE_POS* pos = nullptr;
    if (rcd && kind == 1)
        pos = &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->pos;
    else if (rcd && kind >= 2 && kind <= 5)
        pos = &static_cast<TILE_QHEAD*>(rcd)->pos;
    if (!pos) return false;
    *out = int16_t(pos->page);
    return true;
}

} // namespace

void Skip_Check(TILE_LIST* list, int doc, int dedupe, int gotosAllowed) {
    if (TErr_Enter(kSrcCheck)) return;
    if (!list || doc < 1 || Tile_ListType(list) != TILE_LIST_QST) {
        TErr_Report(kSrcCheck, 0xD003);
        return;
    }
    if (list->skipSlots <= 0) return;
    // The flags must describe this run alone, so the old ones go before the first record is looked
    // at.
    list->flags &= uint16_t(~SKIP_LF_ALL);
    Check c{list, doc, Skip_DocOf(list), false, false, 0};
    c.paper = IsPaper(doc);
    c.screen = !c.paper && !c.d.paged;
    c.limit = c.d.paged ? c.d.pageCount : list->count;
    bool allDropped = true;
    for (int i = 0; list->skips && i < list->skipSlots; ++i) {
        SKIP_RCD* r = &Slots(list)[i];
        if (!Skip_InUse(r)) continue;
        Check::Outcome o = c.One(r, i, dedupe, gotosAllowed, &allDropped);
        // A wrong source kind has been reported by One itself, while a callee's error still has to
        // pass through TErr_Exit. Either way the nesting test and the notice to the owner are left
        // out.
        if (o == Check::kCalleeError) TErr_Exit(kSrcCheck);
        if (o != Check::kGoOn) return;
    }
    // When no record survived, the whole array goes, and pointers to its slots go stale with it.
    if (allDropped) {
        list->skips = TSho_Free(list->skips);
        list->skipSlots = 0;
    } else {
        c.Nesting(gotosAllowed);
    }
    if (TErr_Exit(kSrcCheck)) return;
    // The owner hears of a standing problem even if this run altered nothing. The nesting test,
    // for one, raises its flag without touching changed.
    if (c.changed || (list->flags & (SKIP_LF_ALL & ~SKIP_LF_CHANGED))) Skip_NotifyOwner(list);
    TErr_Exit(kSrcCheck);
}

void Skip_TilesToPages(TILE_LIST* list, int doc) {
    if (TErr_Enter(kSrcTilesToPages)) return;
    if (!list) {
        TErr_Report(kSrcTilesToPages, 0xD003);
        return;
    }
    if (doc < 1 || !Skip_DocOf(list).paged) {
        TErr_Report(kSrcTilesToPages, 0xD011);
        return;
    }
    // A tile that is not valid becomes page 0. Such a destination does not lie after a source page
    // of 1 or more, so the check that follows drops it from an ordinary page's entries.
    auto toPage = [&](int16_t& v) {
        int16_t page = 0;
        if (!PageCodeOf(list, v, &page)) {
            page = 0;
            list->flags |= SKIP_LF_CHANGED;
        }
        v = page;
    };
    for (int i = 0; list->skips && i < list->skipSlots; ++i) {
        SKIP_RCD* r = &Slots(list)[i];
        // Records that already start from pages are passed over; their numbers must not be taken
        // for tile numbers.
        if (!Skip_InUse(r) || Skip_SourceKind(r) != SKIP_FROM_TILE) continue;
        int16_t page = 0;
        if (!PageCodeOf(list, r->source, &page)) {
            FreeRecord(list, r);
            continue;
        }
        r->source = page;
        int type = Skip_Type(r);
        // The value -1 is no tile number and has to survive the conversion unchanged.
        if ((type == SKIP_TYPE_BRANCH || type == SKIP_TYPE_GOTO) && r->target != -1) {
            int16_t t = r->target;
            toPage(t);
            r->target = t;
        }
        if (type != SKIP_TYPE_GOTO) {
            int w = Width(r);
            for (int k = 0; r->entries && k < r->count; ++k) {
                int16_t* e = r->entries + w * k;
                if (e[1] != -1) toPage(e[1]);
                if (w == 3) toPage(e[2]);
            }
        }
        // The source kind takes bits 3 to 5, the mask 0x38. The other flags, such as type and
        // in-use, stay.
        r->flags = (r->flags & ~0x38u) | (uint32_t(SKIP_FROM_PAGE) << 3);
    }
    if (TErr_Exit(kSrcTilesToPages)) return;
    // Dedupe is off, so records from several tiles of one page, which now share a source, are
    // kept.
    Skip_Check(list, doc, 0, 1);
    TErr_Exit(kSrcTilesToPages);
}

SKIP_RCD* Skip_FindForPage(TILE_LIST* list, int n, int* num) {
    // The number is cleared before the first return, so a caller reads 0 whenever no record is
    // given.
    if (num) *num = 0;
    if (TErr_Enter(kSrcFindForPage)) return nullptr;
    SKIP_DOC d{};
    if (!PageLookupArgs(list, n, kSrcFindForPage, &d)) return nullptr;
    if (list->skipSlots > 0 && !list->skips) {
        TErr_Report(kSrcFindForPage, 0xD005);
        return nullptr;
    }
    // A list without slots is a plain "none", whereas slots without an array are reported above.
    if (list->skipSlots <= 0) return nullptr;
    int index = -1;
    if (d.paged) {
        index = Skip_FindIndex(list, 0, n, nullptr);
    } else {
        int first = 0, last = 0;
        // A page without tiles gives null without an error of its own; a page beyond the last one
        // has been reported by TilesOfPage.
        if (!TilesOfPage(list, n, &first, &last, kSrcFindForPage) || !first) {
            TErr_Exit(kSrcFindForPage);
            return nullptr;
        }
        int cur = 0;
        SKIP_RCD* r = nullptr;
        // Skip_Next leaves cur one past the index of the record it gave, hence cur - 1.
        while (index < 0 && Skip_Next(list, &cur, &r))
            if (Skip_SourceKind(r) == SKIP_FROM_TILE && r->source >= first && r->source <= last)
                index = cur - 1;
    }
    if (TErr_Exit(kSrcFindForPage) || index < 0) return nullptr;
    if (num) *num = index + 1;
    return &Slots(list)[index];
}

SKIP_RCD* Skip_GetForPage(TILE_LIST* list, int n) {
    if (TErr_Enter(kSrcGetForPage)) return nullptr;
    SKIP_RCD* r = Skip_FindForPage(list, n, nullptr);
    TErr_Exit(kSrcGetForPage);
    return r;
}

int Skip_NumForPage(TILE_LIST* list, int n) {
    if (TErr_Enter(kSrcGetForPage)) return 0;
    int num = 0;
    Skip_FindForPage(list, n, &num);
    TErr_Exit(kSrcGetForPage);
    return num;
}

SKIP_RCD* Skip_BranchAroundPage(TILE_LIST* list, int n) {
    if (TErr_Enter(kSrcAroundPage)) return nullptr;
    SKIP_DOC d{};
    if (!PageLookupArgs(list, n, kSrcAroundPage, &d)) return nullptr;
    // Outside a paged survey the page is replaced by its first and last tile. If page 3 holds
    // tiles 9 to 12, a branch from 8 to 13 lies around it, but one from 9 or one rejoining at 12
    // does not.
    int before = n, after = n;
    if (!d.paged) {
        // An empty list has to return here, since TilesOfPage would report 0xD005 for it.
        if (list->skipSlots <= 0 || !list->skips || list->count <= 0) return nullptr;
        if (!TilesOfPage(list, n, &before, &after, kSrcAroundPage) || !before) {
            TErr_Exit(kSrcAroundPage);
            return nullptr;
        }
    }
    int cur = 0;
    SKIP_RCD* r = nullptr;
    while (Skip_Next(list, &cur, &r))
        if (Skip_Type(r) == SKIP_TYPE_BRANCH && r->source > 0 && r->source < before &&
            r->target > after)
            return r;
    TErr_Exit(kSrcAroundPage);
    return nullptr;
}

void Skip_ItemChanged(TILE_LIST* list, int cls, int n) {
    (void)cls;
    (void)n;
    if (TErr_Enter(kSrcItemChanged) || !list) return;
    int cur = 0;
    while (Skip_Next(list, &cur, nullptr)) {
    }
    TErr_Exit(kSrcItemChanged);
}

int Skip_GetAnswerCode(const SKIP_RCD* r, int form, const SCALE_RCD** scale, int* code,
                       uint8_t* bits) {
    if (scale) *scale = nullptr;
    if (TErr_Enter(kSrcAnswerCode)) return 0;
    int q = Skip_InUse(r) ? r->question : 0;
    const SCALE_RCD* sc = q > 0 ? QstScale(q) : nullptr;
    // At least one of code and bits must be given; a multi-answer question further on insists on
    // bits.
    if ((!code && !bits) || !sc) {
        TErr_Report(kSrcAnswerCode, 0xD011);
        return 0;
    }
    int kind = Scale_Kind(sc);
    bool multi = kind == kScCheckbox && Scale_IsMulti(sc);
    if (!multi && kind != kScRating && kind != kScCheckbox && kind != kScRank) {
        TErr_Report(kSrcAnswerCode, 0xD011);
        return 0;
    }
    if (scale) *scale = sc;
    // Both results are cleared before the reader runs, so a form without an answer leaves code 0
    // and clear bits.
    if (bits) std::memset(bits, 0, 32);
    if (code) *code = 0;
    int result = 0, value = 0;
    if (multi) {
        if (!bits) {
            TErr_Report(kSrcAnswerCode, 0xD011);
            return 0;
        }
        const uint8_t* got = nullptr;
        // The bits are copied out of the reader's memory. Success without a pointer is treated
        // like no answer, by way of -1.
        result = Ans_GetMultiAnsBits(q, 0, form, &got);
        if (result == 0 && got) std::memcpy(bits, got, 32);
        if (result == 0 && !got) result = -1;
    } else {
        result = Ans_GetCodedAns(q, 0, form, &value);
    }
    // A reader that refused with an error already pending.
    if (result == 0 && TErr_Pending()) return TErr_PendingCode();
    // A positive result is an error code and goes to the caller; a negative one means no answer
    // and gives 0.
    if (result > 0) return result;
    if (result < 0) {
        if (bits) std::memset(bits, 0, 32);
        return 0;
    }
    // With rateMin 1 a coded answer of 5 becomes 5 - 2 = 3. The codes 0 and 253 are passed on
    // unshifted.
    if (!multi && kind == kScRating && value != 0 && value != 253) value -= sc->rateMin + 1;
    if (!multi && code) *code = value;
    return 0;
}
