// The answer types of written questions that a converted 2.0 file or a
// tagged survey file leaves untyped (written scale, sub-kind 0): each such
// question moves to the first written scale of its sub-kind (1 Single,
// 2 Multiple, 3 Unique/Long), which the user chooses in dialog 1165
// (interchange_ui/opentype_dlg.h, reached through the project file's hook
// askWrittenTypes).
#pragma once

#include <vector>

struct QST_STORE;
struct SCALE_RCD;

// The questions of the store (the project's when null) on an untyped
// written scale. With none, the written scales of the three sub-kinds are
// made sure of and the untyped written scales no question uses deleted.
std::vector<int> OpenType_Untyped(QST_STORE* store);
// Moves questions[i] to the first written scale of sub-kind kinds[i], then
// deletes the untyped written scales no question uses.
void OpenType_Apply(QST_STORE* store, const std::vector<int>& questions,
                    const std::vector<int>& kinds);
// The first written scale of sub-kind 1, 2 or 3 without pattern or filter,
// appended when there is none; 0 after a failure.
int OpenType_WrittenScale(QST_STORE* store, int subKind);
// The written-answer sub-kind of a scale (0 untyped).
int OpenType_SubKind(const SCALE_RCD* scale);
