// The shared components of a project as the edit operations of the object
// tree reach them: one registration entry per object kind, holding what the
// kind's manager does (its count, its built-in objects, its private
// clipboard record, delete and move) and the kind's editor.
//
// The edit rules that belong to the kind itself (the word in undo
// descriptions, the Lock Changes kinds that keep it) are fixed here; the
// entry supplies only the manager's operations:
//
//   kind     objects          undo word         locked by
//   0x2      text styles      "Text Style"      questionnaires, then reports
//   0x8      scales           "Scale"           questionnaires
//   0x40     banners          "Banner"          reports
//   0x80     form selects     "Form Selection"  reports
//   0x100    rescales         "Rescale"         reports
//   0x400    question groups  "Question Group"  reports
//   0x40000  fill sets        "Color Fills"     reports
//
// Text styles, scales, rescales and fill sets (set 1 built in) are
// registered here. Every other kind joins with one Edit_RegisterKind call
// from its manager's install function (question groups: Rpt_InstallEditKinds,
// report/rpt_mgr.h, whose deleteRefusal answers 512 for an automatic group
// of a grid); until it does, the kind counts no objects and none of them
// passes a test: banners (Banner_*), form selects (FormSel_*).
// The editors of every kind join with Edit_SetKindEditor from the windows
// above the model (Style_InstallEditor, Scale_InstallEditor and the
// others), installed at start-up.
// Documents, questions and question grids are not components: the edit
// operations handle them themselves.
#pragma once

#include <cstdint>

namespace pui {
class Wnd;
}

// Lock Changes kinds that keep a component kind, tested in this order.
enum : uint8_t { EDIT_LOCK_QSTNR = 1, EDIT_LOCK_RPT = 2 };

// The operations of one kind's manager. A null member answers as said in
// brackets.
struct EDIT_KIND_OPS {
    // The number of objects [0].
    int (*count)();
    // Whether object n is one of the built-in objects at the head of the list
    // that keep their places: it is not dragged, and nothing is inserted,
    // pasted or dropped onto it [no].
    bool (*builtIn)(int n);
    // The edit reminder that refuses Delete and Cut of object n (16 built in
    // or protected, 512 an automatic group), 0 when it may go [0].
    uint32_t (*deleteRefusal)(int n);
    // The edit reminder that refuses Edit of object n (16), 0 [0].
    uint32_t (*editRefusal)(int n);
    // The private record of object n in the full clipboard format: its size,
    // and the record written at the cursor (which moves past it).
    int (*clipSize)(int n);
    void (*toClip)(uint8_t** cursor, int n);
    // Reads one record at the cursor, never past end, and inserts its object
    // before position at (count + 1: at the end), named "Copy of " and its
    // name next to an identical object. The new number; -1 when the project's
    // limit is reached (the limit text in msg, 80 bytes); -2 when the record
    // is not an object of the kind or is malformed (nothing changed, no error
    // left on the stack). owner is the window of any message.
    int (*fromClip)(const uint8_t** cursor, const uint8_t* end, int at, char* msg, pui::Wnd* owner);
    // Deletes object n; moves object from to before position to (count + 1:
    // to the end). Each broadcasts its renumbering.
    void (*remove)(int n);
    void (*move)(int to, int from);
    // The kind's editor: mode 1 inserts a new object before n (0: at the
    // end), 2 edits n, 5 copies n; caption for the sheets that take one. The
    // new or edited object's number, 0 when cancelled [the kind has no
    // editor yet: its Edit, Add Copy and Insert New stay disabled].
    int (*runEditor)(pui::Wnd* parent, int mode, int n, const char* caption);
};

// Registers (or replaces) the manager's operations of a component kind of
// the table above; copied. Another kind reports 0xD005.
void Edit_RegisterKind(uint32_t kind, const EDIT_KIND_OPS& ops);
// Sets the editor of a registered kind (the editors of some kinds come
// after their managers).
void Edit_SetKindEditor(uint32_t kind,
                        int (*runEditor)(pui::Wnd* parent, int mode, int n, const char* caption));
// The operations of a component kind; null for other kinds. An unregistered
// component kind answers an entry of null members.
const EDIT_KIND_OPS* Edit_KindOps(uint32_t kind);
// Its undo word and its locks (0 and null for other kinds).
const char* Edit_KindUndoWord(uint32_t kind);
uint8_t Edit_KindLocks(uint32_t kind);
// The component's count through its entry (0 for other kinds).
int Edit_KindCount(uint32_t kind);
// Puts back the entries this module registers itself and clears the others.
void Edit_ResetKinds();
