/*
 * Holds the sample weights of a form select in one sized heap block and works on that block
 * through small accessors. The head is read and written through a local copy (Head and SetHead),
 * while the boxes behind it are reached by offset, so the box counts in the head decide where a
 * weight lies. A new list gets its questions through FormWgt_SetEntry; FormWgt_Compute then fills
 * the weights from the targets and sets the computed flag, without which FormWgt_GetFormWeight
 * refuses the list. A changed question clears that flag or sets the check flag, and a clipboard
 * block is tested before its counts are used.
 */
#include "answers/formwgt.h"

#include <cstring>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_clip.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "util/renum.h"

using namespace projutil;
using rptutil::U;

namespace {

constexpr uint16_t kSrcNew = 0x4C01;
constexpr uint16_t kSrcWeightAt = 0x4C02;
constexpr uint16_t kSrcFormWeight = 0x4C03;
constexpr uint16_t kSrcEqual = 0x4C04;
constexpr uint16_t kSrcFromClip = 0x4C05;

// A long box is two floats, the weight and then its target; a short box is the weight alone.
int BoxSize(const uint8_t* w) {
    return (FormWgt_Flags(w) & WGT_SHORT) ? 4 : 8;
}

// The byte offset of box b (1-based) of entry i.
long BoxAt(const uint8_t* w, int i, int b) {
    // Long form with box counts 3 and 2: box 2 of entry 1 lies at 24 + (3 + 2 - 1) * 8 = 56. With
    // i equal to the entry count and b = 1 the result is the end of the last box, which
    // FormWgt_IsSound uses.
    long before = 0;
    for (int k = 0; k < i; ++k)
        before += FormWgt_Boxes(w, k);
    return kWgtHeadSize + (before + b - 1) * BoxSize(w);
}

// Copies the bytes, so the read depends neither on the block's alignment nor on the type they were
// stored as.
float LoadF(const float* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// A null list reads as an all-zero head, which is why the getters below answer 0 for it without a
// test of their own.
FORMWGT_HEAD Head(const uint8_t* w) {
    FORMWGT_HEAD h{};
    if (w) pbase::ReadFields(w, kWgtHeadSize, h);
    return h;
}
void SetHead(uint8_t* w, const FORMWGT_HEAD& h) {
    if (w) pbase::WriteFields(w, kWgtHeadSize, h);
}

} // namespace

// The list's head, held in its block: one description for every reader and
// writer of it. A reader drops the flag bits past the three it knows, and
// the first four bytes are a pointer place, zero wherever the block is held.
template <class IO> void Fields(IO& io, FORMWGT_HEAD& h) {
    io.RunTime("place", h.place);
    io.RunTimeBits("flags", h.flags, uint16_t(~uint16_t(WGT_SHORT | WGT_COMPUTED | WGT_CHECK)));
    io.U16("entries", h.entries);
    io.Array("question", h.question);
    io.Array("rescale", h.rescale);
    io.Array("boxes", h.boxes);
    io.U8("spare23", h.spare23);
}

std::string FormWgt_Layouts() {
    return pbase::LayoutText<FORMWGT_HEAD>("FORMWGT_HEAD", kWgtHeadSize);
}

// The tidying is done by the round trip through Head and SetHead, so the call has an effect even
// with dropFlags 0.
void FormWgt_TakeHead(uint8_t* w, uint16_t dropFlags) {
    if (!w) return;
    FORMWGT_HEAD h = Head(w);
    h.flags = uint16_t(h.flags & ~dropFlags);
    SetHead(w, h);
}

uint16_t FormWgt_Flags(const uint8_t* w) {
    return Head(w).flags;
}
void FormWgt_SetFlags(uint8_t* w, uint16_t flags) {
    FORMWGT_HEAD h = Head(w);
    h.flags = flags;
    SetHead(w, h);
}
int FormWgt_EntryCount(const uint8_t* w) {
    return Head(w).entries;
}
int FormWgt_Question(const uint8_t* w, int i) {
    return i >= 0 && i < 3 ? Head(w).question[i] : 0;
}
int FormWgt_Rescale(const uint8_t* w, int i) {
    return i >= 0 && i < 3 ? Head(w).rescale[i] : 0;
}
int FormWgt_Boxes(const uint8_t* w, int i) {
    return i >= 0 && i < 3 ? Head(w).boxes[i] : 0;
}

// Moves no box data and does not check the block's size: a changed box count shifts the place
// where BoxAt finds the boxes of later entries. Counts are kept in 8 bits.
void FormWgt_SetEntry(uint8_t* w, int i, int question, int rescale, int boxes) {
    if (!w || i < 0 || i > 2) return;
    FORMWGT_HEAD h = Head(w);
    h.question[i] = int16_t(question);
    h.rescale[i] = int16_t(rescale);
    h.boxes[i] = uint8_t(boxes);
    // Setting entry 2 of an empty list makes three entries; the two skipped ones keep question 0,
    // which FormWgt_WeightAt treats as having no boxes.
    if (h.entries < i + 1) h.entries = uint16_t(i + 1);
    SetHead(w, h);
}

// An absent list counts as sound. The size test must come first, since reading the entry count
// needs a whole head.
bool FormWgt_IsSound(const uint8_t* w) {
    if (!w) return true;
    const long have = U()->ShoSize(w);
    if (have < kWgtHeadSize) return false;
    const int n = FormWgt_EntryCount(w);
    if (n > 3) return false;
    // Short form with counts 5 and 3: the boxes end at 24 + 8 * 4 = 56, so the block needs at
    // least 56 bytes.
    return BoxAt(w, n, 1) <= have;
}

// boxes is the total over all entries. The new list is zeroed and has no entries yet; on failure
// *out is left alone.
int FormWgt_New(uint8_t** out, int shortForm, int boxes) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return TopErr(u);
    if (!out) return Fail(u, kSrcNew, 0xD002);
    if (boxes < 0) return Fail(u, kSrcNew, 0xD005);
    const long size = boxes == 0 ? 32 : 30 + long(shortForm ? 4 : 8) * boxes;
    auto* w = AllocBlk<uint8_t>(u, size);
    if (!w) return Leave(u, kSrcNew);
    std::memset(w, 0, size_t(size));
    FormWgt_SetFlags(w, shortForm ? WGT_SHORT : 0);
    *out = w;
    return 0;
}

void FormWgt_Free(uint8_t** holder) {
    if (holder && *holder) *holder = FreeBlk(U(), *holder);
}

uint8_t* FormWgt_Copy(const uint8_t* w) {
    return static_cast<uint8_t*>(rptutil::DupBlk(w));
}

// Gives a pointer into the block itself, good as long as the block lives. An index outside 0 to 2
// raises an error, while a missing entry, an entry without a question or a box outside the count
// gives a quiet null.
float* FormWgt_WeightAt(uint8_t* w, int i, int b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWeightAt)) return nullptr;
    if (i < 0 || i > 2) return Fail(u, kSrcWeightAt, 0xD005), nullptr;
    if (!w || i >= FormWgt_EntryCount(w) || FormWgt_Question(w, i) == 0 || b < 1 ||
        b > FormWgt_Boxes(w, i))
        return nullptr;
    const long at = BoxAt(w, i, b);
    // The counts may promise more than the block holds, so the box's end is compared with the real
    // size.
    if (at + BoxSize(w) > u->ShoSize(w)) return nullptr;
    return reinterpret_cast<float*>(w + at);
}

float* FormWgt_TargetAt(uint8_t* w, int i, int b) {
    float* p = FormWgt_WeightAt(w, i, b);
    return p && !(FormWgt_Flags(w) & WGT_SHORT) ? p + 1 : nullptr;
}

// A number outside the project also gives 0, so a stored entry whose question is gone shows up as
// changed when the counts are compared. The rescale is not looked at.
int FormWgt_GetBoxCount(int question, int) {
    QST_STORE* store = Qst_ProjectStore();
    if (!store || question < 1 || question > Qst_Count(store)) return 0;
    const SCALE_RCD* s = Qst_GetScale(store, question);
    if (Scale_Kind(s) != SC_CHECKBOX || Scale_IsMulti(s)) return 0;
    return Scale_GetAnsPosCount(s);
}

bool FormWgt_BoxesChanged(const uint8_t* w) {
    for (int i = 0; i < FormWgt_EntryCount(w); ++i)
        if (FormWgt_GetBoxCount(FormWgt_Question(w, i), FormWgt_Rescale(w, i)) !=
            FormWgt_Boxes(w, i))
            return true;
    return false;
}

// With 7 positions and an Other answer, n/a becomes 6 and Other 7; without Other, n/a becomes 7.
// Any other code passes through unchanged, even 0 or one too large, so callers test the range.
int FormWgt_AnsPosition(int question, int positions, int a) {
    if (a == 253)
        return Scale_HasOther(Qst_GetScale(Qst_ProjectStore(), question)) ? positions - 1
                                                                          : positions;
    return a == 254 ? positions : a;
}

// Multiplies one weight per entry. The result is 0 or a positive code that says why the form could
// not be weighed; errors go to the error state instead.
int FormWgt_GetFormWeight(const uint8_t* w, int n, float* weight) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFormWeight)) return 0;
    if (!w || !weight) return Fail(u, kSrcFormWeight, 0xD001), 0;
    *weight = 1;
    const uint16_t f = FormWgt_Flags(w);
    if (!(f & WGT_COMPUTED)) return Fail(u, kSrcFormWeight, 0xD011), 0;
    // The boxes may no longer fit their questions, so nothing is looked up and the weight stays 1.
    if (f & WGT_CHECK) return FSP_WGT_CHECK;
    auto* list = const_cast<uint8_t*>(w);
    float wt = 1;
    int rc = 0;
    for (int i = 0; i < FormWgt_EntryCount(w); ++i) {
        if (FormWgt_Rescale(w, i) != 0) {
            rc = FSP_WGT_RESCALE;
            break;
        }
        const int q = FormWgt_Question(w, i), boxes = FormWgt_Boxes(w, i);
        // Compared again with the live question, because the position worked out below is an index
        // into the stored boxes.
        if (FormWgt_GetBoxCount(q, 0) != boxes) {
            Fail(u, kSrcFormWeight, 0xD011);
            break;
        }
        int a = 0;
        const int r = Ans_GetCodedAns(q, 0, n, &a);
        if (r > 0) {
            rc = r;
            break;
        }
        a = FormWgt_AnsPosition(q, boxes, a);
        // One question without a usable answer makes the whole form weigh 0, whatever the other
        // entries say.
        const float* box = r == 0 && a >= 1 && a <= boxes ? FormWgt_WeightAt(list, i, a) : nullptr;
        if (!box) {
            wt = 0;
            break;
        }
        // Weights 1.5 and 0.5 in two entries give the form 0.75.
        wt *= LoadF(box);
    }
    *weight = wt;
    return rc;
}

int FormWgt_Equal(const uint8_t* a, const uint8_t* b) {
    if (!a && !b) return 1;
    if (!a || !b) return 0;
    const uint16_t fa = FormWgt_Flags(a), fb = FormWgt_Flags(b);
    const int n = FormWgt_EntryCount(a);
    // Of the flags, just the form of the boxes matters; lists that differ in the computed or check
    // flag can still be equal.
    if ((fa & WGT_SHORT) != (fb & WGT_SHORT) || n != FormWgt_EntryCount(b)) return 0;
    for (int i = 0; i < n; ++i)
        if (FormWgt_Question(a, i) != FormWgt_Question(b, i) ||
            FormWgt_Rescale(a, i) != FormWgt_Rescale(b, i) ||
            FormWgt_Boxes(a, i) != FormWgt_Boxes(b, i))
            return 0;
    // In the long form the weights are derived from the targets, so the targets are compared and a
    // list equals its computed copy.
    const bool shortForm = fa & WGT_SHORT;
    for (int i = 0; i < n; ++i) {
        for (int k = 1; k <= FormWgt_Boxes(a, i); ++k) {
            const float* x = shortForm ? FormWgt_WeightAt(const_cast<uint8_t*>(a), i, k)
                                       : FormWgt_TargetAt(const_cast<uint8_t*>(a), i, k);
            const float* y = shortForm ? FormWgt_WeightAt(const_cast<uint8_t*>(b), i, k)
                                       : FormWgt_TargetAt(const_cast<uint8_t*>(b), i, k);
            if (!x || !y) {
                // An entry without a question has no reachable boxes, so there is nothing to
                // compare; for other entries a missing box is an error.
                if (FormWgt_Question(a, i) == 0) continue;
                Fail(U(), kSrcEqual, 0xD011);
                return 0;
            }
            if (std::memcmp(x, y, 4) != 0) return 0;
        }
    }
    return 1;
}

// Sets the check flag and leaves clearing it to others; until then FormWgt_GetFormWeight gives
// FSP_WGT_CHECK.
void FormWgt_RefreshBoxes(uint8_t* w) {
    if (w && FormWgt_BoxesChanged(w)) FormWgt_SetFlags(w, FormWgt_Flags(w) | WGT_CHECK);
}

// Kind 4 means questions and 256 rescales, the same kinds FormSel_NextRef reports for Q and R.
void FormWgt_RenumberItems(uint8_t* w, uint32_t kind, int from, int to, int* changed) {
    if (!w || (kind != 4 && kind != 256)) return;
    FORMWGT_HEAD h = Head(w);
    for (int i = 0; i < h.entries && i < 3; ++i) {
        int16_t& v = kind == 4 ? h.question[i] : h.rescale[i];
        // 0 stands for no item and must not take part in the renumbering.
        if (v == 0) continue;
        short n = v;
        RenumberAnItem(&n, from, to, changed);
        v = n;
    }
    SetHead(w, h);
}

int FormWgt_IsItemInUse(const uint8_t* w, uint32_t kind, int n) {
    if (!w || (kind != 4 && kind != 256)) return 0;
    for (int i = 0; i < FormWgt_EntryCount(w); ++i)
        if ((kind == 4 ? FormWgt_Question(w, i) : FormWgt_Rescale(w, i)) == n) return 1;
    return 0;
}

// Clearing the computed flag makes FormWgt_GetFormWeight refuse the list until FormWgt_Compute has
// run again. The result tells whether the list uses the item.
int FormWgt_ItemChanged(uint8_t* w, uint32_t kind, int n) {
    if (!FormWgt_IsItemInUse(w, kind, n)) return 0;
    FormWgt_SetFlags(w, FormWgt_Flags(w) & uint16_t(~WGT_COMPUTED));
    return 1;
}

// Must add up the same pieces that FormWgt_ToClip writes.
int FormWgt_SizeClip(const uint8_t* w, uint32_t format) {
    MORVELL_UTIL* u = U();
    int size = u->SizeClipSHOA(w);
    for (int i = 0; i < FormWgt_EntryCount(w); ++i) {
        size += Qst_SizeClip(Qst_ProjectStore(), format, FormWgt_Question(w, i));
        size += Rescale_SizeClip(Rescale_ProjectList(), format, FormWgt_Rescale(w, i));
    }
    return size;
}

void FormWgt_ToClip(const uint8_t* w, uint32_t format, uint8_t** cursor) {
    MORVELL_UTIL* u = U();
    u->ToClipSHOA(cursor, w);
    // The order, question and then rescale for each entry, is the one FormWgt_FromClip reads back.
    for (int i = 0; i < FormWgt_EntryCount(w) && !Pending(u); ++i) {
        Qst_ToClip(Qst_ProjectStore(), format, cursor, FormWgt_Question(w, i));
        Rescale_ToClip(Rescale_ProjectList(), format, cursor, FormWgt_Rescale(w, i));
    }
}

int FormWgt_FromClip(uint32_t format, const uint8_t** cursor, const uint8_t* end, pui::Wnd* window,
                     uint8_t** out) {
    MORVELL_UTIL* u = U();
    *out = nullptr;
    rptutil::ClipIn in{*cursor, end};
    auto* w = static_cast<uint8_t*>(in.Block());
    // Tested before the entries are walked, since the counts come from outside. The cursor has not
    // moved yet.
    if (!in.ok || !FormWgt_IsSound(w)) {
        if (w) FreeBlk(u, w);
        return -2;
    }
    *cursor = in.p;
    if (!w) return 0;
    // Dropped while the entries still carry the numbers of the copied list, and set again once the
    // pasted numbers are in place; the weights travel in the block.
    FormWgt_TakeHead(w, WGT_COMPUTED);
    for (int i = 0; i < FormWgt_EntryCount(w); ++i) {
        const uint8_t* before = *cursor;
        int q = Qst_PasteFromClip(Qst_ProjectStore(), format, cursor, end, nullptr, 0, 3, window);
        if (q == -2 || Pending(u)) {
            *cursor = before;
            FreeBlk(u, w);
            return -2;
        }
        int r = Rescale_FromClip(Rescale_ProjectList(), format, cursor, end, 0, 1, window);
        if (r < 0 || Pending(u)) {
            FreeBlk(u, w);
            return r < 0 ? r : -2;
        }
        // Keeps the box count, so the pasted weights stay at their offsets while the question and
        // rescale get their new numbers.
        FormWgt_SetEntry(w, i, q, r, FormWgt_Boxes(w, i));
    }
    FormWgt_SetFlags(w, FormWgt_Flags(w) | WGT_COMPUTED);
    *out = w;
    return 0;
}

// Counts the passing forms per position, then sets weight = target percent / actual percent. Each
// early return leaves the computed flag as it was.
void FormWgt_Compute(FORM_SEL* s) {
    uint8_t* w = s ? s->weights : nullptr;
    if (!w) return;
    MORVELL_UTIL* u = U();
    if (!(FormWgt_Flags(w) & WGT_SHORT)) {
        // Static, hence shared between calls and cleared at each start; the extra slot lets
        // positions index from 1.
        static int counts[3][kScMaxPositions + 1];
        std::memset(counts, 0, sizeof counts);
        long total = 0;
        const int entries = FormWgt_EntryCount(w);
        for (int n = 1; n <= Ans_GetFormCount() && !Pending(u); ++n) {
            // Form 10 is bit 1 of byte 1. Without a bit array all forms count.
            if (s->bits && !(s->bits[(n - 1) / 8] & (1 << ((n - 1) % 8)))) continue;
            for (int k = 0; k < entries; ++k) {
                uint8_t v[kAnsValueSize] = {};
                int r = Ans_GetRawAns(FormWgt_Question(w, k), 0, n, v, nullptr, 0);
                if (r > 0) {
                    s->result = int16_t(r);
                    return;
                }
                if (r < 0) continue;
                // The n/a and Other answers count at their positions.
                const int p =
                    FormWgt_AnsPosition(FormWgt_Question(w, k), FormWgt_Boxes(w, k), v[0]);
                // Keeps the index inside counts; an answer outside the boxes is left out.
                if (p < 1 || p > FormWgt_Boxes(w, k) || p > kScMaxPositions) continue;
                ++counts[k][p];
                // The base for the percents of all entries is the number of forms counted for the
                // first one.
                if (k == 0) ++total;
            }
        }
        if (Pending(u)) return;
        if (total > 0) {
            for (int k = 0; k < entries; ++k) {
                for (int p = 1; p <= FormWgt_Boxes(w, k); ++p) {
                    float* wt = FormWgt_WeightAt(w, k, p);
                    float* tg = FormWgt_TargetAt(w, k, p);
                    if (!wt || !tg) continue;
                    const double t = LoadF(tg);
                    const long c = p <= kScMaxPositions ? counts[k][p] : 0;
                    // No weight could bring a position nobody chose up to a positive target, so
                    // the select gets a result code instead.
                    if (t > 0 && c == 0) {
                        s->result = FSP_WGT_NO_ANSWERS;
                        return;
                    }
                    // Target 50 with 30 of 120 forms: the actual share is 25 percent, so the
                    // weight is 2. A target of 0 gives weight 0.
                    const float value =
                        c > 0 ? float(t / (double(c) * 100.0 / double(total))) : 0.f;
                    std::memcpy(wt, &value, 4);
                }
            }
        }
    }
    // A short list comes straight here: its weights are given, not derived.
    FormWgt_SetFlags(w, FormWgt_Flags(w) | WGT_COMPUTED);
}
