// Change tracking: the project's change word, the item broadcast to the object
// managers, the in-use question, and the timed-save reminder.
#pragma once

#include <cstdint>

// Change-word values.
enum : uint16_t {
    PROJ_CHG_STRUCT = 1,  // structure changed: computed reports and cached answers invalid
    PROJ_CHG_CONTENT = 2, // question, grid, tile or document content
    PROJ_CHG_OTHER = 4,   // renumbering, pictures, layout, names
    PROJ_CHG_OLD_REV = 8, // read from an older revision: must be saved in the current one
};

// Item-kind codes (the object kinds) used by the broadcast and the undo stack.
enum : uint32_t {
    KIND_DOC = 0x1,
    KIND_TXSTY = 0x2,
    KIND_QST = 0x4,
    KIND_SCALE = 0x8,
    KIND_BANNER = 0x40,
    KIND_FORM_SEL = 0x80,
    KIND_RESCALE = 0x100,
    KIND_RPT_LABEL = 0x200,
    KIND_QGROUP = 0x400,
    KIND_GRID = 0x800,
    KIND_LANG = 0x1000,
    KIND_TILE = 0x20000,
    KIND_FILL_SET = 0x40000,
    KIND_PICTURE = 0x100000,
    KIND_FIGURE = 0x200000,
    KIND_HISTORY = 0x400000,
    KIND_ACCESS = 0x800000,
    KIND_IMP_SETUP = 0x1000000,
    KIND_EXP_MAP = 0x2000000,
    KIND_RELAYOUT = 0x4000000,
    KIND_TALLY = 0x8000000,
};

void Proj_SetChanged(uint16_t bits);
void Proj_ClearChanged();
// mask 0: any change; else whether a bit of the mask is set.
bool Proj_IsChanged(uint16_t mask);

// Work the user did not ask for (a layout, a rebuild from the answers, the end
// of an import run) may set the change word: taken before such work, Keep()
// after it leaves a project that was unchanged unchanged.
class ProjUnchanged {
public:
    ProjUnchanged() : clean_(!Proj_IsChanged(0)) {}
    void Keep() const {
        if (clean_) Proj_ClearChanged();
    }

private:
    bool clean_;
};

// Insertion (0, n), deletion (n, 0) or move (n, m) of items of a kind.
int Proj_RenumberItems(uint32_t kind, int from, int to);
int Proj_NotifyItemChanged(uint32_t kind, int n);
int Proj_IsItemInUse(uint32_t kind, int n);

// The reminder word: the due time as a 32-bit float of whole seconds of the
// clock, or the disarmed marker compared as an integer.
struct TIMED_SAVE {
    uint32_t word;
};
constexpr uint32_t kTimedSaveDisarmed = 0x013E8EE5;

TIMED_SAVE* Proj_GetTimedSave();
void TimedSave_Reset(TIMED_SAVE* ts);
void TimedSave_Disarm(TIMED_SAVE* ts);
void TimedSave_Arm(TIMED_SAVE* ts, int snooze);
bool TimedSave_IsDue(TIMED_SAVE* ts);
// The due time in seconds; negative while disarmed.
float TimedSave_DueSeconds(const TIMED_SAVE* ts);
