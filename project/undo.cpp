/*
 * Keeps a bounded row of project snapshots and moves the project back and forth along it.
 * Undo_Push copies the live managers into a level before an edit, and Undo_MarkChanged records
 * that they have since moved away from that copy. Outside an undo the project owns its managers
 * and the levels hold copies; while UNDO_UNDOING is set the live managers are the very objects of
 * the current level. Neighbouring levels may share an object, so freeing compares pointers first.
 * The next Undo_Push ends the undoing state and drops the levels that Redo could have reached.
 */
#include "project/undo.h"

#include <cstdio>
#include <cstring>

#include "project/projutil.h"
#include "util/hook_call.h"

using namespace projutil;

namespace {

UNDO_STACK gStack;

// Snapshots copy the managers in this order (the scale list before the question
// store, which links to the level's scale-list copy) and levels free them in it.
constexpr PROJ_SLOT kSnapOrder[] = {
    PS_TXSTY,    PS_SCALES,     PS_QST_STORE,  PS_QGROUPS,  PS_BANNERS,  PS_FORM_SELS,
    PS_RESCALES, PS_RPT_LABELS, PS_FILL_SETS,  PS_FIGURES,  PS_DOC_LIST, PS_TALLY,
    PS_HISTORY,  PS_ACCESS,     PS_IMP_SETUPS, PS_EXP_MAPS, PS_LANG,     PS_PICTURES,
};
// A new slot that is not given a place in the order above stops the build here.
static_assert(sizeof(kSnapOrder) / sizeof(kSnapOrder[0]) == PS_COUNT - 1);

// Kinds outside this mask do not count as a change in Undo_MarkChanged.
constexpr uint32_t kMarkableKinds = 0xBF61FCF;
constexpr uint32_t kTreeFlagBits = UNDO_TREE_KINDS | UNDO_TREE_STALE; // flag bits 2-22

// Falls back to the project's utility so that an error can be reported for a null stack or one not
// yet set up.
MORVELL_UTIL* UtilOf(const UNDO_STACK* s) {
    return s != nullptr && s->util != nullptr ? s->util : Proj_Get()->util;
}

// Moves flag bits 2-21 to bits 0-19 and bit 22 to bit 20: 0x400004 becomes 0x100001. Refresh takes
// the word apart again.
uint32_t TreeWordFromFlags(uint32_t flags) {
    return ((flags >> 2) & 0xFFFFF) | (((flags >> 22) & 1) << 20);
}

// The project's live managers become those of a level, and the windows follow.
void MakeLive(const UNDO_LEVEL& lv) {
    // Only pointers are copied, and the old ones are overwritten. The live managers must already
    // be held by a level or have been freed.
    PROJECT* p = Proj_Get();
    for (PROJ_SLOT s : kSnapOrder)
        p->slot[s] = lv.slot[s];
}

void Refresh(uint16_t src, uint32_t tree) {
    const PROJ_HOOKS& h = Proj_Hooks();
    Hook_Call(src, h.refreshAfterUndo, Proj_Get()->slot[PS_DOC_LIST], tree & 0xFFFFF,
              (tree >> 20) & 1);
}

// The out buffer needs 40 bytes; a longer text is cut there, its key name first.
void MenuText(char* out, const char* verb, const char* desc, const char* key) {
    if (desc != nullptr)
        std::snprintf(out, 40, "%s %s\t%s", verb, desc, key);
    else
        std::snprintf(out, 40, "%s\t%s", verb, key);
}

} // namespace

UNDO_STACK* Undo_GetStack() {
    return &gStack;
}

// Forgets the levels without freeing them, so a stack in use goes through Undo_Clear. A current of
// -1 means no level, and an open group is closed as well.
int Undo_Init(UNDO_STACK* s, int enabled) {
    if (s == nullptr) return Fail(UtilOf(s), 0x323B, 0xD003);
    std::memset(s, 0, sizeof(*s));
    s->util = Proj_Get()->util;
    s->current = -1;
    if (enabled) s->flags |= UNDO_ENABLED;
    for (int i = 0; i < kUndoLevels; ++i)
        Undo_ClearLevel(s, i);
    return 0;
}

// Drops the pointers without freeing; the objects must have been freed or moved to another level
// before.
int Undo_ClearLevel(UNDO_STACK* s, int i) {
    if (s == nullptr) return Fail(UtilOf(s), 0x3244, 0xD003);
    if (i < 0 || i >= kUndoLevels) return Fail(s->util, 0x3244, 0xD011);
    std::memset(&s->level[i], 0, sizeof(UNDO_LEVEL));
    s->level[i].util = s->util;
    return 0;
}

// Level j is the neighbour that may share objects with level i. For the last level left, i = 0 and
// j = -1, and everything is freed. One neighbour is enough to check because levels are freed from
// the ends and sharing runs through adjacent levels.
int Undo_FreeLevel(UNDO_STACK* s, int i, int j) {
    MORVELL_UTIL* u = UtilOf(s);
    if (s == nullptr) return Fail(u, 0x3241, 0xD003);
    if (Refuse(u, 0x3241)) return TopErr(u);
    int d = i - j;
    if (i < 0 || i >= s->count || j >= s->count || (d != 1 && d != -1))
        return Fail(u, 0x3241, 0xD011);
    PROJECT* p = Proj_Get();
    UNDO_LEVEL& lv = s->level[i];
    for (PROJ_SLOT slot : kSnapOrder) {
        // A neighbour holding the same object keeps it.
        if (lv.slot[slot] == nullptr || (j >= 0 && s->level[j].slot[slot] == lv.slot[slot]))
            continue;
        Proj_GetManagerOps(slot)->free(p, &lv.slot[slot], 0);
    }
    return Leave(u, 0x3241);
}

int Undo_DropOldest(UNDO_STACK* s) {
    MORVELL_UTIL* u = UtilOf(s);
    if (s == nullptr) return Fail(u, 0x3241, 0xD003);
    if (s->count < 1 || s->count > kUndoLevels) return Fail(u, 0x3241, 0xD011);
    if (Undo_FreeLevel(s, 0, 1) != 0) return Leave(u, 0x3241);
    s->count--;
    for (int k = 1; k <= s->count; ++k)
        s->level[k - 1] = s->level[k];
    // After the shift the last place repeats the pointers of the level below it, so it is cleared
    // and not freed. The index current is left to the caller.
    Undo_ClearLevel(s, s->count);
    return 0;
}

int Undo_DropNewest(UNDO_STACK* s) {
    MORVELL_UTIL* u = UtilOf(s);
    if (s == nullptr) return Fail(u, 0x3242, 0xD003);
    if (s->count < 1 || s->count > kUndoLevels) return Fail(u, 0x3242, 0xD011);
    if (Undo_FreeLevel(s, s->count - 1, s->count - 2) != 0) return Leave(u, 0x3242);
    s->count--;
    Undo_ClearLevel(s, s->count);
    return 0;
}

int Undo_Clear(UNDO_STACK* s) {
    MORVELL_UTIL* u = UtilOf(s);
    if (s == nullptr) return Fail(u, 0x323F, 0xD003);
    if (Refuse(u, 0x323F)) return TopErr(u);
    if (s->count < 0 || s->count > kUndoLevels) return Fail(u, 0x323F, 0xD011);
    if (!(s->flags & UNDO_ENABLED)) return 0;
    if (s->flags & UNDO_UNDOING) {
        // The live managers belong to the project and survive the clear.
        PROJECT* p = Proj_Get();
        // Every level is searched, since several may share one live object.
        for (int k = 0; k < s->count; ++k)
            for (PROJ_SLOT slot : kSnapOrder)
                if (s->level[k].slot[slot] == p->slot[slot]) s->level[k].slot[slot] = nullptr;
        s->flags &= ~UNDO_UNDOING;
    }
    while (s->count > 0)
        if (Undo_DropNewest(s) != 0) return Leave(u, 0x323F);
    // Also resets the group depth; an Undo_EndGroup that follows is ignored.
    return Undo_Init(s, 1);
}

// Call it before the edit that desc names. The snapshot reuses the current level after an undo,
// replaces the oldest one when the stack is full, and otherwise goes on top.
int Undo_Push(UNDO_STACK* s, const char* desc) {
    MORVELL_UTIL* u = UtilOf(s);
    if (s == nullptr) return Fail(u, 0x323E, 0xD003);
    if (Refuse(u, 0x323E)) return TopErr(u);
    if (!(s->flags & UNDO_ENABLED)) return 0;
    // Only the first push inside a group takes a snapshot, under the group's description, so the
    // whole group is undone in one step.
    if (s->groupDepth > 0) {
        if (s->groupPushed) return 0;
        s->groupPushed = true;
        desc = s->groupDesc;
    }
    bool undoing = (s->flags & UNDO_UNDOING) != 0;
    s->flags &= ~UNDO_UNDOING;
    void* old[PS_COUNT] = {};
    if (undoing) {
        // The redo levels go; the current level's objects are the live managers,
        // which the project keeps, and the snapshot goes into that level.
        while (s->current != s->count - 1)
            if (Undo_DropNewest(s) != 0) return Leave(u, 0x323E);
        UNDO_LEVEL& lv = s->level[s->current];
        for (PROJ_SLOT slot : kSnapOrder) {
            old[slot] = lv.slot[slot];
            lv.slot[slot] = nullptr;
        }
    } else if (s->count == kUndoLevels) {
        if (Undo_DropOldest(s) != 0) return Leave(u, 0x323E);
        // The top place is free again, and current already points to it.
        s->count = kUndoLevels;
    } else if (s->count > 0) {
        s->current++;
        s->count++;
    } else {
        Undo_ClearLevel(s, 0);
        s->current = 0;
        s->changed = 0;
        s->flags &= ~kTreeFlagBits;
        s->count = 1;
    }
    // The level being filled must be the top one.
    if (s->count != s->current + 1) return Fail(u, 0x323E, 0xD011);
    UNDO_LEVEL& lv = s->level[s->current];
    lv.tree = TreeWordFromFlags(s->flags);
    std::memset(lv.desc, 0, sizeof(lv.desc));
    if (desc != nullptr) std::strncpy(lv.desc, desc, kUndoDescLen);
    PROJECT* p = Proj_Get();
    for (PROJ_SLOT slot : kSnapOrder) {
        void* live = p->slot[slot];
        if (live == nullptr) continue;
        Proj_GetManagerOps(slot)->copy(p, live, &lv.slot[slot], lv.slot);
        if (Pending(u)) return Leave(u, 0x323E);
        if (!undoing) continue;
        // The old object now belongs to the project alone and will be edited. Levels below that
        // held it, or held none, are pointed to the new copy; the first with an object of its own
        // ends the run.
        for (int k = s->current - 1; k >= 0; --k) {
            void*& below = s->level[k].slot[slot];
            if (below != nullptr && below != old[slot]) break;
            below = lv.slot[slot];
        }
    }
    s->changed = 0;
    return 0;
}

void Undo_BeginGroup(UNDO_STACK* s, const char* desc) {
    if (s == nullptr) return;
    // Nested groups join the outermost one, whose description counts.
    if (s->groupDepth++ > 0) return;
    s->groupPushed = false;
    std::memset(s->groupDesc, 0, sizeof(s->groupDesc));
    if (desc != nullptr) std::strncpy(s->groupDesc, desc, kUndoDescLen);
}

void Undo_EndGroup(UNDO_STACK* s) {
    if (s != nullptr && s->groupDepth > 0) --s->groupDepth;
}

void Undo_MarkChanged(UNDO_STACK* s, uint32_t kinds) {
    if (s != nullptr && (s->flags & UNDO_ENABLED)) s->changed |= kinds & kMarkableKinds;
}

// The kinds pile up until a snapshot or an undo stores them in a level. With no kinds and stale =
// 0 it just returns the flags.
uint32_t Undo_NoteTreeKinds(UNDO_STACK* s, uint32_t kinds, int stale) {
    if (s == nullptr) return 0;
    if (s->flags & UNDO_ENABLED) {
        s->flags |= (kinds & 0xFFFFF) << 2;
        if (stale) s->flags |= UNDO_TREE_STALE;
    }
    return s->flags;
}

bool Undo_CanUndo(const UNDO_STACK* s) {
    if (s == nullptr || !(s->flags & UNDO_ENABLED)) return false;
    if (s->flags & UNDO_UNDOING) return s->current > 0;
    // With nothing changed since the last snapshot the live managers equal it,
    // so undoing needs the level before it.
    return s->changed != 0 ? s->count > 0 : s->count >= 2;
}

bool Undo_CanRedo(const UNDO_STACK* s) {
    return s != nullptr && (s->flags & UNDO_ENABLED) && (s->flags & UNDO_UNDOING) &&
           s->current < s->count - 1;
}

// With three levels and a change pending, the live managers become level 3 and level 2 goes live,
// so Redo can return to 3. With no change they equal level 2, so they are freed and level 1 goes
// live.
int Undo_Undo(UNDO_STACK* s) {
    MORVELL_UTIL* u = UtilOf(s);
    if (s == nullptr) return Fail(u, 0x323C, 0xD003);
    if (Refuse(u, 0x323C)) return TopErr(u);
    if (!Undo_CanUndo(s)) return Fail(u, 0x323C, 0xD011);
    PROJECT* p = Proj_Get();
    if (!(s->flags & UNDO_UNDOING)) {
        if (s->changed != 0) {
            // The live managers themselves become a new top level, kept for Redo.
            if (s->count == kUndoLevels && Undo_DropOldest(s) != 0) return Leave(u, 0x323C);
            int top = s->count;
            Undo_ClearLevel(s, top);
            for (PROJ_SLOT slot : kSnapOrder)
                s->level[top].slot[slot] = p->slot[slot];
            s->level[top].tree = TreeWordFromFlags(s->flags);
            s->count++;
            s->current = int16_t(top);
        } else {
            for (PROJ_SLOT slot : kSnapOrder)
                Proj_GetManagerOps(slot)->free(p, &p->slot[slot], 0);
            if (Pending(u)) return Leave(u, 0x323C);
        }
        s->changed = 0;
        s->flags |= UNDO_UNDOING;
        s->flags &= ~kTreeFlagBits;
    }
    s->current--;
    MakeLive(s->level[s->current]);
    // The word of the level being left covers this step; Undo_Redo uses the same word when it
    // returns to that level.
    Refresh(0x323C, s->level[s->current + 1].tree);
    return Leave(u, 0x323C);
}

int Undo_Redo(UNDO_STACK* s) {
    MORVELL_UTIL* u = UtilOf(s);
    if (s == nullptr) return Fail(u, 0x323D, 0xD003);
    if (Refuse(u, 0x323D)) return TopErr(u);
    if (!Undo_CanRedo(s)) return Fail(u, 0x323D, 0xD011);
    s->current++;
    MakeLive(s->level[s->current]);
    Refresh(0x323D, s->level[s->current].tree);
    return Leave(u, 0x323D);
}

bool Undo_UndoMenuText(const UNDO_STACK* s, char* out) {
    bool can = Undo_CanUndo(s);
    // A level's description names the edit made after its snapshot, so the text comes from the
    // level that Undo would return to. For Redo it is the current level's own.
    int i = can ? ((s->flags & UNDO_UNDOING) ? s->current : s->count) - 1 : -1;
    MenuText(out, "&Undo", can ? s->level[i].desc : nullptr, "Ctrl+Z");
    return can;
}

bool Undo_RedoMenuText(const UNDO_STACK* s, char* out) {
    bool can = Undo_CanRedo(s);
    MenuText(out, "&Redo", can ? s->level[s->current].desc : nullptr, "Ctrl+Y");
    return can;
}
