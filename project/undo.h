// Undo and redo over whole object managers: at most five snapshots, each a copy
// of the project's managers other than the answer database.
#pragma once

#include <cstdint>

#include "project/project.h"

class MORVELL_UTIL;

constexpr int kUndoLevels = 5;
constexpr int kUndoDescLen = 25;

struct UNDO_LEVEL {
    MORVELL_UTIL* util;
    // Bits 0-19: object-tree kinds changed between the previous level and this
    // one; bit 20: the tree's in-use marks were stale.
    uint32_t tree;
    char desc[28];
    // The managers in PROJECT's order; the answer database's slot stays null.
    // A null pointer is an empty slot.
    void* slot[PS_COUNT];
};

enum : uint32_t {
    UNDO_ENABLED = 0x1,
    UNDO_UNDOING = 0x2,         // the live managers are those of the current level
    UNDO_TREE_KINDS = 0x3FFFFC, // object-tree kinds changed since the last snapshot, << 2
    UNDO_TREE_STALE = 0x400000,
};

struct UNDO_STACK {
    MORVELL_UTIL* util;
    uint32_t flags;
    uint32_t changed;              // item kinds of managers changed since the last snapshot
    int16_t current;               // -1 when empty
    int16_t count;                 // 0 to 5
    UNDO_LEVEL level[kUndoLevels]; // index 0 the oldest
    // A group of pushes that makes one step (Undo_BeginGroup): its depth,
    // whether its snapshot was taken, and its description.
    int16_t groupDepth;
    bool groupPushed;
    char groupDesc[28];
};

UNDO_STACK* Undo_GetStack();
int Undo_Init(UNDO_STACK* s, int enabled);
int Undo_Clear(UNDO_STACK* s);
int Undo_Push(UNDO_STACK* s, const char* desc);
void Undo_MarkChanged(UNDO_STACK* s, uint32_t kinds);
uint32_t Undo_NoteTreeKinds(UNDO_STACK* s, uint32_t kinds, int stale);
// A dialog whose own dialogs commit before it does (the question sheet and
// its scale editor) is one undo step: from Undo_BeginGroup to the matching
// Undo_EndGroup only the first push takes a snapshot, described by the
// group's description.
void Undo_BeginGroup(UNDO_STACK* s, const char* desc);
void Undo_EndGroup(UNDO_STACK* s);
bool Undo_CanUndo(const UNDO_STACK* s);
bool Undo_CanRedo(const UNDO_STACK* s);
int Undo_Undo(UNDO_STACK* s);
int Undo_Redo(UNDO_STACK* s);
// The menu texts (out holds at least 40 bytes); the answer is can-undo or can-redo.
bool Undo_UndoMenuText(const UNDO_STACK* s, char* out);
bool Undo_RedoMenuText(const UNDO_STACK* s, char* out);

int Undo_ClearLevel(UNDO_STACK* s, int i);
int Undo_FreeLevel(UNDO_STACK* s, int i, int j);
int Undo_DropOldest(UNDO_STACK* s);
int Undo_DropNewest(UNDO_STACK* s);
