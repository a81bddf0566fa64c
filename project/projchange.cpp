/*
 * Keeps the word of change bits for the open project and passes item changes on to its managers.
 * Proj_SetChanged collects the bits, arms the save reminder and drops cached results when the
 * structure changes. Renumbering and change notices set the change word, then walk one fixed table
 * of managers, stopping at the first that leaves an error pending. The in-use question walks a
 * shorter list and stops at the first nonzero answer. The reminder depends on the change word: it
 * arms only while something is changed, and Proj_ClearChanged disarms it.
 */
#include "project/projchange.h"

#include <cstring>

#include "answers/ans_access.h"
#include "appstate/appglob.h"
#include "platform/base/timeutil.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "report/rpt_suspend.h"

using namespace projutil;

namespace {

uint16_t gChange;
TIMED_SAVE gTimedSave = {kTimedSaveDisarmed};

// The managers that keep references to numbered items, in the order every
// broadcast visits them, with the kind each adds to the undo stack's changed
// mask when its renumber handler altered anything (0: none).
struct BROADCAST_STOP {
    PROJ_SLOT slot;
    uint32_t undoKind;
};
constexpr BROADCAST_STOP kBroadcast[] = {
    {PS_QST_STORE, KIND_QST},    {PS_IMP_SETUPS, KIND_IMP_SETUP}, {PS_EXP_MAPS, KIND_EXP_MAP},
    {PS_FIGURES, KIND_FIGURE},   {PS_DOC_LIST, KIND_DOC},         {PS_BANNERS, KIND_BANNER},
    {PS_RESCALES, KIND_RESCALE}, {PS_QGROUPS, KIND_QGROUP},       {PS_ANS_DB, 0},
    {PS_TALLY, KIND_TALLY},      {PS_FORM_SELS, KIND_FORM_SEL},
};

constexpr PROJ_SLOT kInUseOrder[] = {PS_QST_STORE, PS_DOC_LIST, PS_FORM_SELS, PS_FIGURES,
                                     PS_BANNERS,   PS_RESCALES, PS_QGROUPS};

// Seconds of the clock as the reminder keeps them.
uint32_t NowSeconds() {
    return uint32_t(pbase::ProcessMs() / 1000);
}

// Zero minutes in the option field turns the reminder off.
int AutosaveMinutes() {
    return int((App_GetOptions()->flags & APP_OPT_AUTOSAVE_MASK) >> APP_OPT_AUTOSAVE_SHIFT);
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules.
float WordToFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

uint32_t FloatToWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

} // namespace

void Proj_SetChanged(uint16_t bits) {
    PROJECT* p = Proj_Get();
    // The first structural change makes every report drop its computed state.
    if (!(gChange & PROJ_CHG_STRUCT) && (bits & PROJ_CHG_STRUCT) && p->slot[PS_DOC_LIST] != nullptr)
        Rpt_SuspendAll(static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]));
    gChange |= bits;
    // The bits must be in gChange by now, because TimedSave_Arm asks Proj_IsChanged and would
    // leave the reminder disarmed for an unchanged project. A running reminder is not pushed back
    // by later changes.
    if (AutosaveMinutes() != 0 && gTimedSave.word == kTimedSaveDisarmed)
        TimedSave_Arm(&gTimedSave, 0);
    if ((bits & PROJ_CHG_STRUCT) && !App_IsAnsEntryOpen()) Ans_FreeSharedCache(0);
}

void Proj_ClearChanged() {
    gChange = 0;
    TimedSave_Disarm(&gTimedSave);
}

bool Proj_IsChanged(uint16_t mask) {
    return mask == 0 ? gChange != 0 : (gChange & mask) != 0;
}

// The change word is set before the checks, so even a refused call or one with kind 0 marks the
// project changed. Negative numbers and the pair (0, 0) are rejected.
int Proj_RenumberItems(uint32_t kind, int from, int to) {
    Proj_SetChanged(PROJ_CHG_OTHER);
    PROJECT* p = Proj_Get();
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x4900)) return TopErr(u);
    if (from < 0 || to < 0 || (from == 0 && to == 0)) return Fail(u, 0x4900, 0xD005);
    if (kind == 0) return 0;
    for (const BROADCAST_STOP& b : kBroadcast) {
        void* mgr = p->slot[b.slot];
        if (mgr == nullptr) continue;
        int changed = 0;
        Proj_GetManagerOps(b.slot)->renumber(mgr, kind, from, to, &changed);
        // Managers already visited keep their new numbers when a later one fails; nothing is
        // rolled back here.
        if (Pending(u)) return Leave(u, 0x4900);
        if (changed && b.undoKind != 0) Undo_MarkChanged(Undo_GetStack(), b.undoKind);
    }
    return 0;
}

int Proj_NotifyItemChanged(uint32_t kind, int n) {
    PROJECT* p = Proj_Get();
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x4901)) return TopErr(u);
    if ((kind == KIND_QST || kind == KIND_GRID) && n > 0)
        Proj_SetChanged(PROJ_CHG_CONTENT);
    else if (kind == KIND_RELAYOUT)
        Proj_SetChanged(PROJ_CHG_STRUCT);
    else
        Proj_SetChanged(PROJ_CHG_OTHER);
    Undo_MarkChanged(Undo_GetStack(), kind);
    // History, lock-state and tally-cache notices end here.
    kind &= ~uint32_t(KIND_HISTORY | KIND_ACCESS | KIND_TALLY);
    // Only a relayout may go out without an item number; for other kinds n of 0 or less has
    // already marked the project and the undo stack, and needs no broadcast.
    if (kind == 0 || (n <= 0 && kind != KIND_RELAYOUT)) return 0;
    for (const BROADCAST_STOP& b : kBroadcast) {
        void* mgr = p->slot[b.slot];
        if (mgr == nullptr) continue;
        Proj_GetManagerOps(b.slot)->itemChanged(mgr, kind, n);
        if (Pending(u)) return Leave(u, 0x4901);
    }
    return 0;
}

// Returns 0 also when refused or when a manager fails, so a caller must look at the error stack
// before taking 0 to mean unused.
int Proj_IsItemInUse(uint32_t kind, int n) {
    PROJECT* p = Proj_Get();
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x4902)) return 0;
    for (PROJ_SLOT s : kInUseOrder) {
        void* mgr = p->slot[s];
        if (mgr == nullptr) continue;
        int answer = Proj_GetManagerOps(s)->inUse(mgr, kind, n);
        if (Pending(u)) return Leave(u, 0x4902), 0;
        if (answer != 0) return answer;
    }
    return 0;
}

TIMED_SAVE* Proj_GetTimedSave() {
    return &gTimedSave;
}

void TimedSave_Reset(TIMED_SAVE* ts) {
    ts->word = kTimedSaveDisarmed;
}

void TimedSave_Disarm(TIMED_SAVE* ts) {
    ts->word = kTimedSaveDisarmed;
}

void TimedSave_Arm(TIMED_SAVE* ts, int snooze) {
    int minutes = AutosaveMinutes();
    // Gives the full interval, or a third of it when snoozed: 15 minutes is 900 seconds from now,
    // or 300.
    if (minutes != 0 && Proj_IsChanged(0))
        ts->word = FloatToWord(float(NowSeconds()) + float(minutes * (snooze ? 20 : 60)));
    else
        ts->word = kTimedSaveDisarmed;
}

bool TimedSave_IsDue(TIMED_SAVE* ts) {
    if (App_IsAnsEntryOpen()) return false;
    // A disarmed word must be caught before the float comparison: read as a float, the marker is a
    // tiny positive number and would soon count as overdue. Arming here starts a full interval,
    // for instance after the option was switched on with changes already pending.
    if (ts->word == kTimedSaveDisarmed) {
        TimedSave_Arm(ts, 0);
        return false;
    }
    return float(NowSeconds()) > WordToFloat(ts->word);
}

float TimedSave_DueSeconds(const TIMED_SAVE* ts) {
    return ts->word == kTimedSaveDisarmed ? -1.0f : WordToFloat(ts->word);
}
