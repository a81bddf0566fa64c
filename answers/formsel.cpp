// The project's form selects: records, the list and its broadcasts, the
// object tree's folder, the project-file section, the clipboard item, the
// edit set of the Form Selects dialog and the project manager.
#include "answers/formsel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "answers/formwgt.h"
#include "answers/rule.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_edit.h"
#include "report/edit_kinds.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"
#include "tiles/txsty.h"
#include "util/renum.h"
#include "tiles/textblock.h"

using namespace rptutil;

namespace {

// Each entry point below hands its own code to Refuse, Fail and Leave, so that an error can be
// traced to the operation that raised or passed it on. Keep them distinct.
constexpr uint16_t kSrcNewList = 0x4A01;
constexpr uint16_t kSrcFreeList = 0x4A02;
constexpr uint16_t kSrcGet = 0x4A03;
constexpr uint16_t kSrcCopyRecord = 0x4A04;
constexpr uint16_t kSrcCopyList = 0x4A05;
constexpr uint16_t kSrcInsert = 0x4A06;
constexpr uint16_t kSrcDelete = 0x4A07;
constexpr uint16_t kSrcMove = 0x4A08;
constexpr uint16_t kSrcTestForm = 0x4A09;
constexpr uint16_t kSrcWrite = 0x4A0A;
constexpr uint16_t kSrcRead = 0x4A0B;
constexpr uint16_t kSrcSizeClip = 0x4A0C;
constexpr uint16_t kSrcToClip = 0x4A0D;
constexpr uint16_t kSrcFromClip = 0x4A0E;
constexpr uint16_t kSrcRenumber = 0x4A0F;
constexpr uint16_t kSrcTreeText = 0x4A10;
constexpr uint16_t kSrcBeginEdit = 0x4A12;
constexpr uint16_t kSrcCheckEdit = 0x4A13;
constexpr uint16_t kSrcCommitEdit = 0x4A14;
constexpr uint16_t kSrcSetWeights = 0x4A15;
// What the section reader answers for a record that was read but whose contents do not hold
// together.
constexpr int kBad = 3;

// The FS, Q or R references of a rule with their numbers, in text order:
// calls fn(kind, number, offset just after the digits) until it answers true.
template <class F> bool EachRef(const char* rule, F fn) {
    const char* c = rule;
    uint32_t kind = 0;
    char digits[16];
    while (c && FormSel_NextRef(&c, nullptr, &kind, digits)) {
        // Ten or more digits become -1, which no caller looks for, so the conversion cannot
        // overflow a 32-bit long.
        const long n = std::strlen(digits) > 9 ? -1 : std::atol(digits);
        if (fn(kind, n, int(c - rule))) return true;
    }
    return false;
}

bool RuleRefers(const char* rule, uint32_t kind, int n) {
    // Compares numbers, not text: the digits 12 do not match item 1, while 07 does match item 7.
    return EachRef(rule, [&](uint32_t k, long v, int) { return k == kind && v == n; });
}

void FreeParts(FORM_SEL* s) {
    MORVELL_UTIL* u = U();
    s->name = FreeBlk(u, s->name);
    s->rule = FreeBlk(u, s->rule);
    s->weights = FreeBlk(u, s->weights);
    s->bits = FreeBlk(u, s->bits);
}

// The select's parts freed with the error stack put aside (the heap frees
// nothing while an error is pending).
void DropParts(FORM_SEL* s) {
    if (!Pending(U())) return FreeParts(s);
    ErrAside aside;
    FreeParts(s);
}

} // namespace

// ---- records ----

void FormSel_InitRecord(FORM_SEL* s) {
    // For raw memory or a record that owns nothing: the parts are zeroed, not freed. The mu member
    // is set up after the clearing, which would wipe it.
    if (!s) return;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->mu.Initialize(U());
}

// Drops what an evaluation left behind and keeps the name, rule and weights. With formsEval back
// at 0, FormSel_TestForm refuses every form number until the select is evaluated again. It has to
// be called wherever the rule, or an item the rule names, changes.
void FormSel_Invalidate(FORM_SEL* s) {
    if (!s) return;
    s->bits = FreeBlk(U(), s->bits);
    s->flags &= uint16_t(~FORMSEL_EVALUATED);
    s->result = 0;
    s->formsEval = s->formsPass = 0;
    if (s->weights)
        FormWgt_SetFlags(s->weights, FormWgt_Flags(s->weights) & uint16_t(~WGT_COMPUTED));
}

void FormSel_FreeRecord(FORM_SEL* s) {
    if (!s) return;
    MORVELL_UTIL* u = U();
    s->name = FreeBlk(u, s->name);
    s->rule = FreeBlk(u, s->rule);
    s->weights = FreeBlk(u, s->weights);
    // Besides the bits this resets the flag and the counters, so a freed record cannot pass for an
    // evaluated one.
    FormSel_Invalidate(s);
}

// Forgets the parts without freeing them, for a record whose parts have just moved into a list. On
// a record that still owns its parts this would lose them. Only the low five flag bits stay.
void FormSel_ClearRecord(FORM_SEL* s) {
    if (!s) return;
    s->name = s->rule = nullptr;
    s->weights = s->bits = nullptr;
    s->flags &= 0x1F;
}

// The target's old parts are overwritten, not freed, so it must own nothing when it comes in.
// Right after the block copy both records share their pointers; each is then replaced by a
// duplicate, so the copy can be freed on its own.
int FormSel_CopySelect(const FORM_SEL* from, FORM_SEL* to, int keepBits) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyRecord)) return TopErr(u);
    if (!from || !to) return Fail(u, kSrcCopyRecord, 0xD003);
    std::memcpy(static_cast<void*>(to), from, sizeof *to);
    to->mu.Initialize(u);
    to->name = static_cast<char*>(DupBlk(from->name));
    to->rule = static_cast<char*>(DupBlk(from->rule));
    to->weights = FormWgt_Copy(from->weights);
    to->bits = keepBits ? static_cast<uint8_t*>(DupBlk(from->bits)) : nullptr;
    // Without the bits the counters would describe a form map that is not there, so the whole
    // evaluation goes, the computed mark of the weights included.
    if (!keepBits) FormSel_Invalidate(to);
    // An evaluation under way belongs to the original, not to the copy.
    to->flags &= uint16_t(~FORMSEL_BUSY);
    return Leave(u, kSrcCopyRecord);
}

// Numbers count from 1. A null argument gives 0xD003 and a number outside the list 0xD005.
int FormSel_CopyRecord(const FORM_SEL_LIST* list, FORM_SEL* target, int n, int keepBits) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyRecord)) return TopErr(u);
    if (!list || !target) return Fail(u, kSrcCopyRecord, 0xD003);
    if (n < 1 || n > list->count) return Fail(u, kSrcCopyRecord, 0xD005);
    return FormSel_CopySelect(&list->recs[n - 1], target, keepBits);
}

// Compares what the user entered: name, rule and weights. Flags and evaluation are left out, and a
// null text equals an empty one. Pasting relies on this to find a select that is already there.
int FormSel_Equal(const FORM_SEL* a, const FORM_SEL* b) {
    if (!a && !b) return 1;
    if (!a || !b) return 0;
    auto same = [](const char* x, const char* y) {
        return std::strcmp(x ? x : "", y ? y : "") == 0;
    };
    return same(a->name, b->name) && same(a->rule, b->rule) &&
           FormWgt_Equal(a->weights, b->weights);
}

// The select gets its own copy and the caller keeps w, which must not be the select's own block,
// as that is freed before the copy is made. Null takes the weights away.
int FormSel_SetWeights(FORM_SEL* s, const uint8_t* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetWeights)) return TopErr(u);
    if (!s) return Fail(u, kSrcSetWeights, 0xD003);
    s->weights = FreeBlk(u, s->weights);
    if (w) {
        s->weights = FormWgt_Copy(w);
        if (s->weights) FormWgt_TakeHead(s->weights, WGT_COMPUTED);
    }
    s->flags &= uint16_t(~FORMSEL_EVALUATED);
    return Leave(u, kSrcSetWeights);
}

// Answers 0 for a form that passes, -1 for one that does not, and the evaluation's own result when
// it ended in a problem. Errors answer 0 as well, so a caller must look at the error stack before
// it takes 0 for a pass.
int FormSel_TestForm(FORM_SEL* s, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTestForm)) return 0;
    if (!s) return Fail(u, kSrcTestForm, 0xD003), 0;
    // An evaluation that ended in a problem answers it for every form, also
    // when it ended before the forms were counted.
    if ((s->flags & FORMSEL_EVALUATED) && s->result && n >= 1) return s->result;
    if (n < 1 || n > s->formsEval) return Fail(u, kSrcTestForm, 0xD005), 0;
    if (s->rule && s->rule[0]) {
        // For a select with a rule the counters must fit together: 100 of 100 passing needs no
        // bits, but 40 of 100 without bits and without a result is refused with 0xD011.
        const bool sound = (s->flags & FORMSEL_EVALUATED) && s->formsPass >= 0 &&
                           s->formsEval > 0 && s->formsEval >= s->formsPass &&
                           (s->bits || s->formsPass == s->formsEval || s->result);
        if (!sound) return Fail(u, kSrcTestForm, 0xD011), 0;
    }
    if (s->result) return s->result;
    // The bits are looked at only when some form failed. Form 10 is index 9: byte 1, mask 1 << 1 =
    // 2.
    if (s->formsPass < s->formsEval)
        return s->bits && (s->bits[(n - 1) / 8] & (1 << ((n - 1) % 8))) ? 0 : -1;
    return 0;
}

// ---- the list ----

int FormSel_NewList(FORM_SEL_LIST** out) {
    return ListNew(out, kSrcNewList);
}

void FormSel_FreeList(FORM_SEL_LIST** holder) {
    ListFree(holder, FormSel_FreeRecord, kSrcFreeList);
}

FORM_SEL* FormSel_Get(const FORM_SEL_LIST* list, int n) {
    MORVELL_UTIL* u = U();
    // Number 0 means no select and is not an error, unlike any other number outside the list.
    if (n == 0) return nullptr;
    if (Refuse(u, kSrcGet)) return nullptr;
    if (!list) return Fail(u, kSrcGet, 0xD003), nullptr;
    if (n < 1 || n > list->count || !list->recs) return Fail(u, kSrcGet, 0xD005), nullptr;
    // Points into the list's own array, so it should not be held across an insert, delete or move.
    return &list->recs[n - 1];
}

FORM_SEL_LIST* FormSel_ProjectList() {
    return static_cast<FORM_SEL_LIST*>(Proj_Get()->slot[PS_FORM_SELS]);
}

int FormSel_CopyList(const FORM_SEL_LIST* list, FORM_SEL_LIST** out) {
    // Copies keep their bits, so a select evaluated in the source list is still evaluated in the
    // copy.
    return ListCopy(list, out, FormSel_NewList, FormSel_FreeList, kSrcCopyList,
                    [](const FORM_SEL* from, FORM_SEL* to) { FormSel_CopySelect(from, to, 1); });
}

int FormSel_Insert(FORM_SEL_LIST* list, FORM_SEL* s, int position, int quiet) {
    if (s) s->mu.Initialize(U());
    // On success the parts belong to the list and s is cleared, so freeing s afterwards does not
    // touch them. When 0 comes back s still owns its parts and the caller has to free them.
    int at = ListInsert(list, s, position, kFormSelMax, kSrcInsert, KIND_FORM_SEL, quiet);
    if (at) FormSel_ClearRecord(s);
    return at;
}

int FormSel_Delete(FORM_SEL_LIST* list, int n) {
    return ListDelete(list, n, kSrcDelete, KIND_FORM_SEL, FormSel_FreeRecord);
}

int FormSel_Move(FORM_SEL_LIST* list, int to, int from) {
    if (list && to == from) return 0;
    return ListMove(list, to, from, kSrcMove, KIND_FORM_SEL);
}

void FormSel_InvalidateAll(FORM_SEL_LIST* list) {
    for (int i = 0; list && i < list->count; ++i)
        FormSel_Invalidate(&list->recs[i]);
}

// ---- the broadcasts ----

int FormSel_RenumberItems(FORM_SEL_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!list) return Fail(u, kSrcRenumber, 0xD003);
    // Other kinds of item cannot appear in a rule or in weights as far as this broadcast goes, so
    // they end it at once.
    if (from == to || (kind != KIND_QST && kind != KIND_FORM_SEL && kind != KIND_RESCALE)) return 0;
    for (int i = 0; i < list->count; ++i) {
        FORM_SEL& s = list->recs[i];
        if (s.rule && s.rule[0]) {
            // The whole rebuilt text is kept: a number that gains a digit
            // lengthens the rule.
            std::string out;
            // The scanner fills out with the text as it goes, and the loop adds each number after
            // it, changed or as it was.
            const char* c = s.rule;
            uint32_t k = 0;
            char digits[16];
            bool any = false;
            while (FormSel_NextRef(&c, &out, &k, digits)) {
                const long v = std::strlen(digits) > 5 ? -1 : std::atol(digits);
                // Numbers of another kind, and those that do not fit a short, go back digit for
                // digit.
                if (k != kind || v < 0 || v > 32767) {
                    out += digits;
                    continue;
                }
                short ref = short(v);
                int one = 0;
                RenumberAnItem(&ref, from, to, &one);
                if (one) any = true;
                out += std::to_string(ref);
            }
            // The text is replaced only when a number did change; otherwise the user's spelling
            // stays, leading zeros included.
            if (any) {
                char* rule = DupStr(u, out.c_str());
                // The new text is made before the old one is freed, so running out of memory
                // leaves the select with its old rule.
                if (!rule) return Leave(u, kSrcRenumber);
                s.rule = FreeBlk(u, s.rule);
                s.rule = rule;
                FormSel_Invalidate(&s);
                if (changed) *changed = 1;
            }
        }
        // Weights name questions and rescales of their own, so they are renumbered even when the
        // select has no rule.
        FormWgt_RenumberItems(s.weights, kind, from, to, changed);
    }
    return Leave(u, kSrcRenumber);
}

int FormSel_ItemChanged(FORM_SEL_LIST* list, uint32_t kind, int n) {
    if (!list || n <= 0 || (kind != KIND_QST && kind != KIND_FORM_SEL && kind != KIND_RESCALE))
        return 0;
    // The selects whose own notice is under way: a circle of FS references
    // tells each select once.
    static std::vector<uint8_t> telling;
    // Indexed by select number from 1, hence the extra element. The array is shared by nested
    // calls, which is what lets an inner call see the selects an outer one is still telling.
    if (telling.size() < size_t(kFormSelMax) + 1) telling.assign(size_t(kFormSelMax) + 1, 0);
    for (int i = 1; i <= list->count; ++i) {
        FORM_SEL& s = list->recs[i - 1];
        const bool inRule = RuleRefers(s.rule, kind, n);
        // Dropped before the notice goes out, so whoever is told does not find the old evaluation.
        // If selects 1 and 2 name each other, a change of 1 tells 2, that tells 1, and the mark on
        // 2 stops the round there.
        if (inRule) FormSel_Invalidate(&s);
        // Asked even when the rule already refers to the item, because the weights have to react
        // to the change themselves.
        const bool inWeights = FormWgt_ItemChanged(s.weights, kind, n) != 0;
        if ((inRule || inWeights) && !telling[size_t(i)]) {
            telling[size_t(i)] = 1;
            Proj_NotifyItemChanged(KIND_FORM_SEL, i);
            telling[size_t(i)] = 0;
        }
    }
    return 0;
}

// The rule is searched for the three kinds it can name, while the weights are asked about any
// kind. One user is enough to answer 1.
int FormSel_IsItemInUse(const FORM_SEL_LIST* list, uint32_t kind, int n) {
    if (!list || n <= 0) return 0;
    for (int i = 0; i < list->count; ++i) {
        const FORM_SEL& s = list->recs[i];
        if ((kind == KIND_QST || kind == KIND_FORM_SEL || kind == KIND_RESCALE) &&
            RuleRefers(s.rule, kind, n))
            return 1;
        if (FormWgt_IsItemInUse(s.weights, kind, n)) return 1;
    }
    return 0;
}

// Marks selects to be looked at again and, unlike FormSel_ItemChanged, drops no evaluation and
// sends no notice. A rule and its weights carry separate marks, and one that is already set is not
// worked out again.
void FormSel_MarkItemUsers(FORM_SEL_LIST* list, uint32_t kind, int n) {
    if (!list || n <= 0) return;
    QST_STORE* store = Qst_ProjectStore();
    auto answered = [&](int q) {
        const QST_RCD* r = store && q >= 1 && q <= Qst_Count(store) ? Qst_Get(store, q) : nullptr;
        // A question counts only when its record carries both flag bits; a number outside the
        // store never does.
        return r && (r->flags & 0x08) && (r->flags & 0x40);
    };
    for (int i = 0; i < list->count; ++i) {
        FORM_SEL& s = list->recs[i];
        if (!(s.flags & FORMSEL_RECHECK) && (kind == KIND_RESCALE || kind == KIND_QST) &&
            RuleRefers(s.rule, kind, n) && (kind == KIND_RESCALE || answered(n)))
            s.flags |= FORMSEL_RECHECK;
        uint8_t* w = s.weights;
        if (!w || (FormWgt_Flags(w) & WGT_CHECK)) continue;
        for (int e = 0; e < FormWgt_EntryCount(w); ++e) {
            const int q = FormWgt_Question(w, e);
            // An entry whose stored number of boxes no longer agrees with its question and rescale
            // marks the weights whatever item was passed in. One such entry settles it.
            if (FormWgt_GetBoxCount(q, FormWgt_Rescale(w, e)) != FormWgt_Boxes(w, e) ||
                (kind == KIND_RESCALE && FormWgt_Rescale(w, e) == n) ||
                (kind == KIND_QST && q == n && answered(n))) {
                FormWgt_SetFlags(w, FormWgt_Flags(w) | WGT_CHECK);
                break;
            }
        }
    }
}

// ---- the object tree ----

void FormSel_GetTreeText(const FORM_SEL_LIST* list, int n, char* out) {
    ListTreeText(list, n, out, "Add New Filter", kSrcTreeText);
}

// ---- the project file ----

int FormSel_WriteSection(const FORM_SEL_LIST* list, TILE_RCDIO& io) {
    // Name, rule and weights go out in this order under one running checksum, and
    // FormSel_ReadSection takes them back in the same order. Change both together; the first
    // failing write ends the record.
    return ListWriteSection(list, io, 30, kSrcWrite, [&](const FORM_SEL& s, int, uint32_t* cs) {
        int rc = TextBlock_Write(io, s.name, cs);
        if (!rc) rc = TextBlock_Write(io, s.rule, cs);
        if (!rc) rc = io.WriteBlock(s.weights, cs);
        return rc;
    });
}

namespace {

// The weighting block of revisions up to 2900: byte 0 bit 0 the 4-byte kind,
// i16 questions at 4, 6 and 8, u8 box counts at 16, 17 and 18; box d of old
// entry k at 12 + 4(d + c) (4-byte kind) or 8 + 8(d + c), c the boxes of the
// entries before k.
int ConvertOldWeights(const uint8_t* old, uint8_t** out) {
    *out = nullptr;
    // A select without weights converts to none, which is a success.
    if (!old) return 0;
    const long have = BlkSize(old);
    // The last box count sits at byte 18, so a shorter block cannot even be sized.
    if (have < 19) return kBad;
    const bool shortForm = old[0] & 1;
    // Only entries with a question and at least one box take room in the new block; the loop below
    // must skip by the same test.
    int total = 0;
    for (int k = 0; k < 3; ++k)
        if (pbase::LoadI16(old + 4 + 2 * k) > 0 && old[16 + k] > 0) total += old[16 + k];
    uint8_t* w = nullptr;
    if (FormWgt_New(&w, shortForm, total)) return Leave(U(), kSrcRead);
    int entry = 0, before = 0;
    for (int k = 0; k < 3; ++k) {
        const int q = pbase::LoadI16(old + 4 + 2 * k), boxes = old[16 + k];
        if (q > 0 && boxes > 0) {
            // Entries are closed up in the new block: if the first old entry is empty, the second
            // becomes entry 0. The old form knew no rescales, so that number is 0.
            FormWgt_SetEntry(w, entry, q, 0, boxes);
            for (int d = 1; d <= boxes; ++d) {
                const long at = shortForm ? 12 + 4L * (d + before) : 8 + 8L * (d + before);
                // The box counts come from the file, so each value is checked against the real
                // size of the block before it is read.
                if (at + 4 > have) {
                    FreeBlk(U(), w);
                    return kBad;
                }
                float* to =
                    shortForm ? FormWgt_WeightAt(w, entry, d) : FormWgt_TargetAt(w, entry, d);
                if (to) std::memcpy(to, old + at, 4);
            }
            ++entry;
        }
        // A skipped entry still takes its place in the old block, so its boxes count in the offset
        // although entry does not advance.
        before += boxes;
    }
    FormWgt_RefreshBoxes(w);
    *out = w;
    return 0;
}

} // namespace

int FormSel_ReadSection(TILE_RCDIO& io, FORM_SEL_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    // The holder must come in empty, so that no list is overwritten and lost.
    if (!out || *out) return Fail(u, kSrcRead, 0xD005);
    const int rev = io.Revision();
    uint32_t cs = 0;
    int count = 0;
    if (int rc = ReadCountRcd(io, &cs, kFormSelMax, &count)) return rc;
    FORM_SEL_LIST* l = nullptr;
    if (FormSel_NewList(&l)) return Leave(u, kSrcRead);
    int rc = 0;
    if (count > 0) {
        l->recs = AllocBlk<FORM_SEL>(u, long(count) * long(sizeof(FORM_SEL)));
        if (!l->recs)
            rc = 13;
        else
            std::memset(static_cast<void*>(l->recs), 0, size_t(count) * sizeof(FORM_SEL));
    }
    for (int i = 0; !rc && i < count; ++i) {
        FORM_SEL* s = &l->recs[i];
        // The count grows before the record is filled, so that freeing the list after a failure
        // also reaches the parts of a half-read select. The array was zeroed above, so parts not
        // yet read are null.
        l->count = int16_t(i + 1);
        s->mu.Initialize(u);
        s->name = TakeBlk<char>(io, &cs, &rc);
        s->rule = TakeBlk<char>(io, &cs, &rc);
        uint8_t* w = TakeBlk<uint8_t>(io, &cs, &rc);
        // Both texts are checked before anything uses them as strings.
        if (!rc && (!TextBlockOk(s->name) || !TextBlockOk(s->rule))) rc = kBad;
        // Up to revision 2900 the weights have the old shape. The block read is only the source of
        // the conversion and is freed whether that worked or not.
        if (rev <= 2900) {
            uint8_t* converted = nullptr;
            if (!rc) rc = ConvertOldWeights(w, &converted);
            s->weights = converted;
            w = FreeBlk(u, w);
        } else {
            s->weights = w;
            // The weights' inner layout is checked before any of their entries is used.
            if (!rc && w && !FormWgt_IsSound(w)) rc = kBad;
            if (!rc && w) FormWgt_TakeHead(w, 0);
        }
    }
    // The checksum covers all records, so it can be compared only once every one of them was read.
    if (!rc) rc = io.ReadCS(cs);
    return ListEndRead(rc, l, out, FormSel_FreeList, kSrcRead);
}

// ---- the clipboard ----

namespace {

const FORM_SEL* ClipSelect(const FORM_SEL_LIST* list, int n) {
    const FORM_SEL* s = list && n >= 1 && n <= list->count ? &list->recs[n - 1] : nullptr;
    // A select without a rule is not put on the clipboard, even if it has weights. Both
    // FormSel_SizeClip and FormSel_ToClip ask this, so the size and the bytes written agree.
    return s && s->rule && s->rule[0] ? s : nullptr;
}

} // namespace

int FormSel_SizeClip(const FORM_SEL_LIST* list, uint32_t format, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClip)) return 0;
    if (format != Clip_FullFormat()) return Fail(u, kSrcSizeClip, 0xD005), 0;
    const FORM_SEL* s = ClipSelect(list, n);
    // The tagged head alone takes 6 bytes; that is the empty item FormSel_ToClip writes with
    // number 0.
    if (!s) return 6;
    // Must add up the same parts that FormSel_ToClip writes, since the caller sizes its buffer by
    // it.
    int size = 6 + u->SizeClipStr(s->name, CLIP_TERM) + u->SizeClipStr(s->rule, CLIP_TERM) +
               FormWgt_SizeClip(s->weights, format);
    return Leave(u, kSrcSizeClip) ? 0 : size;
}

void FormSel_ToClip(const FORM_SEL_LIST* list, uint32_t format, uint8_t** cursor, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClip)) return;
    if (format != Clip_FullFormat()) return void(Fail(u, kSrcToClip, 0xD005));
    if (!cursor || !*cursor) return void(Fail(u, kSrcToClip, 0xD002));
    const FORM_SEL* s = ClipSelect(list, n);
    // The select's number travels along so that a paste can try the same place first.
    Clip_WriteTagged(cursor, kClipTagFormSel, int16_t(s ? n : 0), 0, nullptr);
    if (s) {
        u->ToClipStr(cursor, s->name, CLIP_TERM);
        u->ToClipStr(cursor, s->rule, CLIP_TERM);
        FormWgt_ToClip(s->weights, format, cursor);
    }
    Leave(u, kSrcToClip);
}

// Answers the number of the select found or inserted, 0 for an empty item or an error, -1 when
// nothing was found or inserted, and -2 for data that cannot be read. Mode 1 reuses an equal
// select and inserts otherwise, mode 2 always inserts, and mode 3 only looks. Reading goes through
// local pointers, so the caller's cursor stays put on an error, an unreadable item or a failed
// insert.
int FormSel_FromClip(FORM_SEL_LIST* list, uint32_t format, const uint8_t** cursor,
                     const uint8_t* end, int position, int mode, pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromClip)) return 0;
    if (format != Clip_FullFormat() || mode < 1 || mode > 3)
        return Fail(u, kSrcFromClip, 0xD005), 0;
    if (!cursor || !*cursor || !end) return Fail(u, kSrcFromClip, 0xD002), 0;
    if (!list) return Fail(u, kSrcFromClip, 0xD003), 0;
    const uint8_t* p = *cursor;
    int16_t n = 0;
    if (!Clip_ReadTagged(&p, end, kClipTagFormSel, &n, 0, nullptr)) return -2;
    if (n < 0) return Fail(u, kSrcFromClip, 0xD011), 0;
    if (n == 0) {
        *cursor = p;
        return 0;
    }
    // Until the insert succeeds this local record owns its parts, so every way out has to drop
    // them.
    FORM_SEL s;
    FormSel_InitRecord(&s);
    ClipIn in{p, end};
    s.name = in.Str(kFormSelNameMax);
    s.rule = in.Str(kFormSelRuleMax);
    if (!in.ok || Pending(u) || !s.rule) {
        DropParts(&s);
        Leave(u, kSrcFromClip);
        return -2;
    }
    const uint8_t* q = in.p;
    const int w = FormWgt_FromClip(format, &q, end, window, &s.weights);
    if (w < 0 || Pending(u)) {
        DropParts(&s);
        Leave(u, kSrcFromClip);
        return w == -2 || Pending(u) ? -2 : w;
    }
    int found = 0;
    // The number from the clipboard is tried first: if selects 1 and 3 are equal and 3 was copied,
    // the answer is 3 and not 1.
    if (n <= list->count && FormSel_Equal(&list->recs[n - 1], &s)) found = n;
    for (int i = 1; !found && i <= list->count; ++i)
        if (i != n && FormSel_Equal(&list->recs[i - 1], &s)) found = i;
    if (Pending(u)) {
        DropParts(&s);
        return -2;
    }
    // An item that was only looked up has still been read to its end, so the cursor moves on even
    // when the answer is -1.
    if (mode == 3 || (mode == 1 && found)) {
        DropParts(&s);
        *cursor = q;
        return found ? found : -1;
    }
    if (mode == 2 && found) {
        // An equal select exists already, so the new one gets a copy's name. That name is built
        // from the old one, which is freed only afterwards.
        char* copy = CopyOfName(s.name);
        s.name = FreeBlk(u, s.name);
        s.name = copy;
    }
    // Asked only when a select will be added, so reusing an equal one works even with a full list.
    if (App_CheckObjLimit(window, OBJ_FORM_SEL, nullptr, nullptr) || Pending(u)) {
        DropParts(&s);
        return -1;
    }
    const int at = FormSel_Insert(list, &s, position, 0);
    if (!at) {
        DropParts(&s);
        return -1;
    }
    *cursor = q;
    return at;
}

// ---- the edit set ----

namespace {

FORM_SEL* Work(RPT_EDIT_SET* set) {
    return set ? static_cast<FORM_SEL*>(set->work) : nullptr;
}

// Frees the parts of the working select, then the select, then the set, and empties the holder.
// With an error pending the stack is put aside first, or nothing would be freed.
void FreeEditSet(RPT_EDIT_SET** holder) {
    if (!holder || !*holder) return;
    MORVELL_UTIL* u = U();
    auto free = [&] {
        RPT_EDIT_SET* set = *holder;
        if (FORM_SEL* w = Work(set)) {
            FormSel_FreeRecord(w);
            set->work = FreeBlk(u, w);
        }
        *holder = FreeBlk(u, set);
    };
    if (!Pending(u)) return free();
    ErrAside aside;
    free();
}

} // namespace

// Opens a working copy; the list is not touched until FormSel_CommitEdit. Mode 1 starts an empty
// select, 2 edits number n and 5 starts a new one from a copy of n. With 4 selects and n = 2, mode
// 2 aims at 2 and mode 5 at 5.
int FormSel_BeginEdit(FORM_SEL_LIST* list, RPT_EDIT_SET** out, int* mode, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBeginEdit)) return TopErr(u);
    if (!list || !out || !mode) return Fail(u, kSrcBeginEdit, 0xD003);
    if (*mode != 1 && *mode != 2 && *mode != 5) return Fail(u, kSrcBeginEdit, 0xD005);
    auto* set = AllocBlk<RPT_EDIT_SET>(u, sizeof(RPT_EDIT_SET));
    auto* w = AllocBlk<FORM_SEL>(u, sizeof(FORM_SEL));
    if (!set || !w) {
        if (set) {
            std::memset(static_cast<void*>(set), 0, sizeof *set);
            set->work = w;
        }
        FreeEditSet(&set);
        return Leave(u, kSrcBeginEdit);
    }
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->mu.Initialize(u);
    set->objKind = OBJ_FORM_SEL;
    FormSel_InitRecord(w);
    set->work = w;
    // A number outside the list turns the edit into a new select, and the caller learns of it
    // through *mode.
    if (n < 1 || n > list->count || *mode == 1) {
        *mode = 1;
        set->target = int16_t(list->count + 1);
        set->flags |= kRptEditNew;
    } else {
        // The bits stay behind, because the rule is about to be edited; the working record owns
        // nothing yet, as the copy requires.
        FormSel_CopyRecord(list, w, n, 0);
        set->target = int16_t(n);
        if (*mode == 5) {
            set->flags |= kRptEditNew;
            set->target = int16_t(list->count + 1);
            char* copy = CopyOfName(w->name);
            w->name = FreeBlk(u, w->name);
            w->name = copy;
        }
    }
    if (Pending(u)) {
        // The code is taken before the set is freed, so the caller gets the error that stopped the
        // edit.
        int e = Leave(u, kSrcBeginEdit);
        FreeEditSet(&set);
        return e;
    }
    *out = set;
    return 0;
}

// Answers 0 when the edit can be stored, otherwise the kind of problem, with its place in the
// trimmed rule where there is one. An error on the stack also answers 0, so the caller has to test
// for that as FormSel_CommitEdit does.
int FormSel_CheckEdit(FORM_SEL_LIST* list, RPT_EDIT_SET* set, int* position) {
    MORVELL_UTIL* u = U();
    if (position) *position = 0;
    if (Refuse(u, kSrcCheckEdit)) return 0;
    if (!list || !set || !Work(set)) return Fail(u, kSrcCheckEdit, 0xD003), 0;
    if (set->objKind != OBJ_FORM_SEL) return Fail(u, kSrcCheckEdit, 0xD011), 0;
    FORM_SEL* w = Work(set);
    // The rule without its leading and trailing blanks.
    if (w->rule) {
        const char* a = w->rule;
        // Every byte up to 32 counts as blank, tabs and line ends included. A rule of nothing but
        // blanks becomes null, the same as no rule.
        while (*a && uint8_t(*a) <= 32)
            ++a;
        std::string t(a);
        while (!t.empty() && uint8_t(t.back()) <= 32)
            t.pop_back();
        if (t != w->rule) {
            char* r = t.empty() ? nullptr : DupStr(u, t.c_str());
            w->rule = FreeBlk(u, w->rule);
            w->rule = r;
        }
    }
    // Weights alone make a select; with neither rule nor weights the code is 12.
    if (!w->rule || !w->rule[0]) return w->weights ? 0 : 12;
    int code = 0;
    // An existing select must not name its own number; this is tested first, so such a rule is not
    // compiled.
    if (!(set->flags & kRptEditNew)) {
        if (int at = FormSel_FindSelfRef(w, set->target)) {
            code = 10;
            if (position) *position = at;
        }
    }
    if (!code) {
        RULE_PROGRAM* prog = nullptr;
        const int32_t c = Rule_Compile(w, w->rule, &prog);
        // Compiling serves only to find errors, so the program is freed at once.
        Rule_FreeProgram(w, &prog);
        if (c) {
            code = Rule_ErrKind(c);
            if (position) *position = Rule_ErrPos(c);
        }
    }
    if (code) FormSel_Invalidate(w);
    return code;
}

// Checks the edit once more and stores it. Past the first argument tests the set is freed whatever
// the outcome, so the caller cannot go on with it after an error.
int FormSel_CommitEdit(FORM_SEL_LIST* list, RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCommitEdit)) return TopErr(u);
    if (!list || !holder || !*holder) return Fail(u, kSrcCommitEdit, 0xD003);
    RPT_EDIT_SET* set = *holder;
    int pos = 0;
    const int check = FormSel_CheckEdit(list, set, &pos);
    int rc = 0;
    if (Pending(u)) {
        rc = Leave(u, kSrcCommitEdit);
    } else if (check != 0) {
        rc = Fail(u, kSrcCommitEdit, 0xD011);
    } else {
        FORM_SEL* w = Work(set);
        if (set->flags & kRptEditNew) {
            // A successful insert clears the working record, so freeing the set below leaves the
            // list's parts alone; after a failed one the same step frees them.
            FormSel_Insert(list, w, set->target, 0);
        } else if (set->target >= 1 && set->target <= list->count) {
            FORM_SEL* old = &list->recs[set->target - 1];
            // The old parts go first, then the working record moves in byte by byte, parts
            // included. It has to be cleared before the set is freed, or the stored select would
            // lose its texts.
            FormSel_FreeRecord(old);
            std::memcpy(static_cast<void*>(old), w, sizeof *old);
            FormSel_ClearRecord(w);
            // Told only when the new contents are in place, so that selects naming this one drop
            // their evaluation and look at the new rule next time.
            Proj_NotifyItemChanged(KIND_FORM_SEL, set->target);
        } else {
            Fail(u, kSrcCommitEdit, 0xD005);
        }
        // Taken before the set is freed, as the answer must reflect the insert or replacement.
        rc = Leave(u, kSrcCommitEdit);
    }
    FreeEditSet(holder);
    return rc;
}

void FormSel_EndEdit(FORM_SEL_LIST*, RPT_EDIT_SET** holder) {
    // Gives the edit up: the working copy goes and the list stays as it was.
    FreeEditSet(holder);
}

// ---- the project's manager ----

namespace {

int Result() {
    MORVELL_UTIL* u = U();
    // The list functions report through the error stack; this turns its top into the return code
    // the manager expects and leaves the error there.
    return Pending(u) ? TopErr(u) : 0;
}
int MgrCreate(PROJECT*, void** holder) {
    FORM_SEL_LIST* l = nullptr;
    FormSel_NewList(&l);
    *holder = l;
    return Result();
}
void MgrFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<FORM_SEL_LIST*>(*holder);
    FormSel_FreeList(&l);
    *holder = l;
}
int MgrCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    FORM_SEL_LIST* l = nullptr;
    FormSel_CopyList(static_cast<const FORM_SEL_LIST*>(mgr), &l);
    *out = l;
    return Result();
}
int MgrRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return FormSel_RenumberItems(static_cast<FORM_SEL_LIST*>(mgr), kind, from, to, changed);
}
int MgrChanged(void* mgr, uint32_t kind, int n) {
    return FormSel_ItemChanged(static_cast<FORM_SEL_LIST*>(mgr), kind, n);
}
int MgrInUse(void* mgr, uint32_t kind, int n) {
    return FormSel_IsItemInUse(static_cast<const FORM_SEL_LIST*>(mgr), kind, n);
}

} // namespace

// Filled by position, so the order must follow the fields of PROJ_MGR_OPS; the null is an
// operation this manager does not supply.
const PROJ_MGR_OPS FormSel_MgrOps = {MgrCreate,   nullptr,    MgrFree, MgrCopy,
                                     MgrRenumber, MgrChanged, MgrInUse};

bool FormSel_ManagerCount(uint32_t kind, int* count) {
    const FORM_SEL_LIST* l = FormSel_ProjectList();
    // For any other kind, or without a list, *count is left as it was.
    if (kind != OBJ_FORM_SEL || !count || !l) return false;
    *count = l->count;
    return true;
}

// Every hook asks for the project's list when it runs and does not hold on to one, so the hooks
// stay valid when the project's list is replaced.
void FormSel_InstallHooks() {
    EDIT_KIND_OPS e{};
    e.count = [] {
        const FORM_SEL_LIST* l = FormSel_ProjectList();
        return l ? int(l->count) : 0;
    };
    e.clipSize = [](int n) {
        return FormSel_SizeClip(FormSel_ProjectList(), Clip_FullFormat(), n);
    };
    e.toClip = [](uint8_t** cursor, int n) {
        FormSel_ToClip(FormSel_ProjectList(), Clip_FullFormat(), cursor, n);
    };
    // The limit is asked first so that its text goes into the caller's
    // message.
    e.fromClip = [](const uint8_t** cursor, const uint8_t* end, int at, char* msg,
                    pui::Wnd* owner) {
        if (App_CheckObjLimit(nullptr, OBJ_FORM_SEL, nullptr, msg)) return -1;
        const uint8_t* before = *cursor;
        // Mode 2: a paste always makes a new select, under a copy's name if an equal one exists.
        int r = FormSel_FromClip(FormSel_ProjectList(), Clip_FullFormat(), cursor, end, at, 2,
                                 owner ? owner : App_GetMainFrame());
        // FormSel_FromClip answers 0 both for an empty item and for an error. Only the empty item
        // moves the cursor, so a 0 with the cursor unmoved is passed on as unreadable.
        return r == 0 && *cursor == before ? -2 : r;
    };
    e.remove = [](int n) { FormSel_Delete(FormSel_ProjectList(), n); };
    e.move = [](int to, int from) { FormSel_Move(FormSel_ProjectList(), to, from); };
    Edit_RegisterKind(OBJ_FORM_SEL, e);
}
