// Sample weights of a form select: a weighting list of one to three
// single-answer checkbox questions with a weight (and, in the long form, a
// target percent) per answer position. A form weighs the product of the
// weights of the positions it answered.
//
// FORM_WEIGHTS, one sized heap block held byte for byte in the project file
// and on the clipboard (little-endian):
//   0 4 zero bytes (a pointer place), 4 u16 flags (bit 0 short form: 4-byte
//   boxes of weights only; bit 1 computed; bit 2 check after question
//   edits), 6 u16 entries (0 to 3), 8 three i16 questions, 14 three i16
//   rescales, 20 three u8 box counts, 23 zero, 24 the boxes of entry 1,
//   then of entry 2 and 3: f32 weight (long form: then f32 target).
// Box b of entry i lies at b - 1 + the box counts of the entries before i.
// A list made for n boxes is 32 bytes for n = 0, else 30 + 4n (short) or
// 30 + 8n (long).
#pragma once

#include <cstdint>
#include <string>

struct FORM_SEL;
namespace pui {
class Wnd;
}

constexpr int kWgtHeadSize = 24;
enum : uint16_t { WGT_SHORT = 1, WGT_COMPUTED = 2, WGT_CHECK = 4 };

// The list's head, as its one description reads and writes it.
struct FORMWGT_HEAD {
    uint32_t place; // the pointer place
    uint16_t flags;
    uint16_t entries;
    int16_t question[3];
    int16_t rescale[3];
    uint8_t boxes[3];
    uint8_t spare23;
};
// Takes a list's head as a reader leaves it (the pointer place zero, only
// the known flags), dropping dropFlags too.
void FormWgt_TakeHead(uint8_t* w, uint16_t dropFlags);
std::string FormWgt_Layouts();

uint16_t FormWgt_Flags(const uint8_t* w);
void FormWgt_SetFlags(uint8_t* w, uint16_t flags);
int FormWgt_EntryCount(const uint8_t* w);
int FormWgt_Question(const uint8_t* w, int i); // i from 0 to 2
int FormWgt_Rescale(const uint8_t* w, int i);
int FormWgt_Boxes(const uint8_t* w, int i);
// Sets entry i (0 to 2): its question, rescale and box count (the entry
// count grows to cover it).
void FormWgt_SetEntry(uint8_t* w, int i, int question, int rescale, int boxes);
// Whether a block from a file or the clipboard is a list: 0 to 3 entries
// and room for every box its counts name.
bool FormWgt_IsSound(const uint8_t* w);

int FormWgt_New(uint8_t** out, int shortForm, int boxes);
void FormWgt_Free(uint8_t** holder);
uint8_t* FormWgt_Copy(const uint8_t* w);
float* FormWgt_WeightAt(uint8_t* w, int i, int b);
float* FormWgt_TargetAt(uint8_t* w, int i, int b);
// Answer positions of question q when its scale is a single-answer
// checkbox scale, else 0.
int FormWgt_GetBoxCount(int question, int rescale);
// The answer position of question q's coded answer a (Ans_GetCodedAns) among
// its `positions` answer positions: the boxes keep their numbers, n/a (253)
// comes after them and Other (254) last.
int FormWgt_AnsPosition(int question, int positions, int a);
int FormWgt_GetFormWeight(const uint8_t* w, int n, float* weight);
int FormWgt_Equal(const uint8_t* a, const uint8_t* b);
void FormWgt_RefreshBoxes(uint8_t* w);
void FormWgt_RenumberItems(uint8_t* w, uint32_t kind, int from, int to, int* changed);
int FormWgt_ItemChanged(uint8_t* w, uint32_t kind, int n);
int FormWgt_IsItemInUse(const uint8_t* w, uint32_t kind, int n);
// Whether any entry's stored box count differs from its question's.
bool FormWgt_BoxesChanged(const uint8_t* w);

// The clipboard piece: the block, then per entry its question's and its
// rescale's items. The paste gives 0 with the list in *out, -2 for a
// malformed piece, or a negative rescale result.
int FormWgt_SizeClip(const uint8_t* w, uint32_t format);
void FormWgt_ToClip(const uint8_t* w, uint32_t format, uint8_t** cursor);
int FormWgt_FromClip(uint32_t format, const uint8_t** cursor, const uint8_t* end, pui::Wnd* window,
                     uint8_t** out);

// The weight computation from targets after an evaluation of the select:
// sets the select's result code 86 for a target no passing form chose.
void FormWgt_Compute(FORM_SEL* s);
