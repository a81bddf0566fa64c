// Group sets: the compare-groups and line figures' entries (question group,
// rescale, form select), their labels and the statistic compared; stored
// and clipboard forms, comparison, renumbering and references.
#include <cstdio>
#include <cstring>

#include "answers/formsel.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "questionnaire/scale_file.h"
#include "report/fig_items.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"
#include "tiles/txsty.h"
#include "util/renum.h"

using namespace rptutil;

namespace {

// Creates, stores, pastes, compares and renumbers the group sets of figures. An entry is spread
// over three arrays of numbers (question group, rescale, form select) under one index, and the
// flags word holds the number of entries. In mode 0 the entries share the first one's form select,
// in mode 1 its group and rescale, so the mode decides which numbers of the later entries count.
// Reading and pasting both fill a record on the stack, check it and hand it to Adopt, which makes
// the heap set. EachRef fixes the order of the referred objects for sizing, writing and pasting
// alike.
constexpr uint16_t kSrcCopy = 0x6D33;
constexpr uint16_t kSrcWrite = 0x6D34;
constexpr uint16_t kSrcRead = 0x6D35;
constexpr uint16_t kSrcRenumber = 0x6D36;
constexpr uint16_t kSrcRefer = 0x6D37;
constexpr uint16_t kSrcLabel = 0x6D38;
constexpr uint16_t kSrcSizeClip = 0x6D39;
constexpr uint16_t kSrcToClip = 0x6D3A;
constexpr uint16_t kSrcFromClip = 0x6D3B;
constexpr uint16_t kSrcCompare = 0x6D3C;
constexpr uint16_t kSrcNew = 0x6D31;
constexpr uint16_t kSrcFree = 0x6D32;

// Callers pass these same values as the kind of Fig_RenumberGroups and Fig_GroupsRefer, so they
// cannot be changed here alone.
constexpr uint32_t kKindFormSel = 128, kKindRescale = 256, kKindGroup = 1024;

void SetCount(FIG_GROUPS* g, int n) {
    g->flags = (g->flags & ~FIGGRP_COUNT) | (uint32_t(n) << 9);
}

// The clipboard pieces of a set that name other objects, in their order:
// kind and number (the entry's field to store a pasted number in).
template <class F> void EachRef(FIG_GROUPS* g, F f) {
    // With three entries, mode 0 gives three groups, up to three rescales and at most one form
    // select; mode 1 gives one group, at most one rescale and up to three form selects.
    const int n = FigGroups_Count(g), mode = FigGroups_Mode(g);
    for (int e = 0; e < n; ++e) {
        const bool first = e == 0;
        if (first || mode != 1) {
            f(kKindGroup, &g->groups[e], first);
            // A rescale of 0 is left out, whereas the group is passed even when its number is 0.
            // Each field is tested before f gets it, because f may store a new number there.
            if (g->rescales[e]) f(kKindRescale, &g->rescales[e], false);
        }
        if ((first || mode != 0) && g->formSels[e] > 0) f(kKindFormSel, &g->formSels[e], false);
    }
}

// The size has to match what RefToClip writes for the same kind and number, so both switch the
// same way and use the same format.
int SizeRef(uint32_t kind, int n) {
    const uint32_t fmt = Clip_FullFormat();
    switch (kind) {
    case kKindGroup:
        return QGroup_SizeClip(QGroup_ProjectList(), fmt, n);
    case kKindRescale:
        return Rescale_SizeClip(Rescale_ProjectList(), fmt, n);
    default:
        return FormSel_SizeClip(FormSel_ProjectList(), fmt, n);
    }
}

void RefToClip(uint32_t kind, int n, uint8_t** cursor) {
    const uint32_t fmt = Clip_FullFormat();
    switch (kind) {
    case kKindGroup:
        return QGroup_ToClip(QGroup_ProjectList(), fmt, cursor, n);
    case kKindRescale:
        return Rescale_ToClip(Rescale_ProjectList(), fmt, cursor, n);
    default:
        return FormSel_ToClip(FormSel_ProjectList(), fmt, cursor, n);
    }
}

int RefFromClip(uint32_t kind, const uint8_t** cursor, const uint8_t* end, pui::Wnd* window) {
    const uint32_t fmt = Clip_FullFormat();
    switch (kind) {
    case kKindGroup:
        return QGroup_FromClip(QGroup_ProjectList(), fmt, cursor, end, 0, 1, window);
    case kKindRescale:
        return Rescale_FromClip(Rescale_ProjectList(), fmt, cursor, end, 0, 1, window);
    default:
        return FormSel_FromClip(FormSel_ProjectList(), fmt, cursor, end, 0, 1, window);
    }
}

// The blocks a file or the clipboard gives a set: a sound label list, and
// per-label words in whole words.
bool BlocksSound(const FIG_GROUPS& g) {
    if (g.labels && !PackedStrIsSound(g.labels, BlkSize(g.labels))) return false;
    return !g.words || BlkSize(g.words) % 2 == 0;
}

void FreeBlocks(FIG_GROUPS& g) {
    MORVELL_UTIL* u = U();
    // An error may already be pending when a read or paste fails, so it is set aside while the
    // blocks are freed.
    if (Pending(u)) {
        ErrAside aside;
        g.labels = FreeBlk(u, g.labels);
        g.words = FreeBlk(u, g.words);
    } else {
        g.labels = FreeBlk(u, g.labels);
        g.words = FreeBlk(u, g.words);
    }
}

// Moves a working record into a new set of the holder.
int Adopt(FIG_GROUPS& work, FIG_GROUPS** out) {
    MORVELL_UTIL* u = U();
    auto* g = AllocBlk<FIG_GROUPS>(u, sizeof(FIG_GROUPS));
    // On success the new set owns the blocks and the working record must not free them; on failure
    // they are freed here.
    if (!g) return FreeBlocks(work), 1;
    *g = work;
    *out = g;
    return 0;
}

} // namespace

// ---- Codec ----

// The stored layout, one description for the reader, the writer and the
// layout listing: the blocks come back null, the run-time bits clear (the
// file holds them as the writer had them).
template <class IO> void Fields(IO& io, FIG_GROUPS& g) {
    ZQ_PTR(io, "util", g.util);
    io.UnkeptBits("flags", g.flags, uint32_t(FIGGRP_RUNTIME));
    io.Sub("stat", g.stat);
    io.Array("groups", g.groups);
    io.Array("rescales", g.rescales);
    io.Array("formSels", g.formSels);
    ZQ_PTR(io, "labels", g.labels);
    ZQ_PTR(io, "words", g.words);
}

void FigGroups_Encode(const FIG_GROUPS& g, uint8_t* out) {
    pbase::WriteFields(out, FIG_GROUPS_SIZE, g);
}

void FigGroups_Decode(const uint8_t* in, FIG_GROUPS& g) {
    pbase::ReadFields(in, FIG_GROUPS_SIZE, g);
}

std::string FigGroups_Layouts() {
    return pbase::LayoutText<FIG_GROUPS>("FIG_GROUPS", FIG_GROUPS_SIZE);
}

// ---- Records ----

void Fig_NewStubs(FIG_GROUPS** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return;
    if (!holder) return Report(u, kSrcNew, 0xD002);
    auto* g = AllocBlk<FIG_GROUPS>(u, sizeof(FIG_GROUPS));
    if (!g) return (void)Leave(u, kSrcNew);
    *g = {};
    g->util.m_pUtil = u;
    g->flags = FIGGRP_QUADRANTS | (2u << 9);
    *holder = g;
}

void Fig_FreeGroups(FIG_GROUPS** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree) || !holder || !*holder) return;
    FreeBlocks(**holder);
    *holder = FreeBlk(u, *holder);
}

// Meant for a record copied byte for byte: it drops the pointers without freeing, because the
// blocks still belong to the source.
void Fig_DetachGroups(FIG_GROUPS* g) {
    if (!g) return;
    g->labels = nullptr;
    g->words = nullptr;
    // Bits 0 to 13 stay, so a count of 2, stored as 2 << 9 = 0x400, survives.
    g->flags &= 0x3FFFu;
}

void Fig_CopyGroups(const FIG_GROUPS* src, FIG_GROUPS* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return;
    if (!src) return Report(u, kSrcCopy, 0xD003);
    if (!dst) return Report(u, kSrcCopy, 0xD001);
    *dst = *src;
    dst->util.m_pUtil = u;
    // Both records point to the same blocks until here. Besides dropping the pointers, this clears
    // the high flag bits, which a copy does not take over.
    Fig_DetachGroups(dst);
    dst->labels = static_cast<PACKEDSTR*>(DupBlk(src->labels));
    dst->words = static_cast<uint16_t*>(DupBlk(src->words));
    Leave(u, kSrcCopy);
}

// Returns 1 for equal sets and passes over differences in values that the mode does not use. A
// refused call returns 0, the same as for different sets.
int Fig_CompareGroups(const FIG_GROUPS* a, const FIG_GROUPS* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCompare)) return 0;
    if (!a || !b) return !a && !b;
    // Quadrants count only when bits 2 to 4 hold the value 1. Testing just a is enough, as these
    // bits are in the mask and must agree in b.
    const uint32_t mask = 0x1Fu | FIGGRP_HIDE_NUMBERS | FIGGRP_COUNT |
                          (((a->flags >> 2) & 7) == 1 ? uint32_t(FIGGRP_QUADRANTS) : 0u);
    if ((a->flags & mask) != (b->flags & mask)) return 0;
    if (!StatSel_IsEqual(a->stat, b->stat)) return 0;
    if (a->groups[0] != b->groups[0] || a->rescales[0] != b->rescales[0] ||
        a->formSels[0] != b->formSels[0])
        return 0;
    const int mode = FigGroups_Mode(a);
    if (mode == 2) {
        if (!PACKEDSTR::IsEqual(a->labels, b->labels)) return 0;
        // Two bytes per label; the label count of a serves for both, because the lists have just
        // been found equal.
        if (!SameBytes(a->words, b->words, 2 * PACKEDSTR::Count(a->labels))) return 0;
    }
    const int n = std::min(FigGroups_Count(a), kFigGroupsMax);
    for (int e = 1; e < n; ++e) {
        // In mode 1 a different groups[1] is no difference, and in mode 0 a different formSels[1]
        // is none.
        if (mode != 1 && (a->groups[e] != b->groups[e] || a->rescales[e] != b->rescales[e]))
            return 0;
        if (mode != 0 && a->formSels[e] != b->formSels[e]) return 0;
    }
    return 1;
}

// ---- Stored form ----

int Fig_WriteGroups(const FIG_GROUPS* g, TILE_RCDIO* io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!io) return Fail(u, kSrcWrite, 0xD005);
    if (!g) return io->WriteBlock(nullptr, cs);
    uint8_t* block = AllocBlk<uint8_t>(u, FIG_GROUPS_SIZE);
    if (!block) return Leave(u, kSrcWrite);
    FigGroups_Encode(*g, block);
    int rc = io->WriteBlock(block, cs);
    FreeBlk(u, block);
    if (!rc) rc = io->WriteBlock(g->labels, cs);
    if (!rc) rc = io->WriteBlock(g->words, cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWrite);
    return rc;
}

int Fig_ReadGroups(TILE_RCDIO* io, FIG_GROUPS** out, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!io || !out) return Fail(u, kSrcRead, 0xD005);
    *out = nullptr;
    int rc = 0;
    void* rec = ReadBlk(*io, cs, &rc);
    if (rc || !rec) {
        FreeBlk(u, rec);
        return rc;
    }
    const long size = BlkSize(rec);
    const auto* b = static_cast<const uint8_t*>(rec);
    FIG_GROUPS work{};
    if (io->Revision() > 2900) {
        if (size != long(FIG_GROUPS_SIZE))
            rc = 3;
        else {
            FigGroups_Decode(b, work);
            // A larger count means a damaged record: loops over the entries would run past the
            // limit.
            if (FigGroups_Count(&work) > kFigGroupsMax) rc = 3;
        }
        FreeBlk(u, rec);
        if (rc) return rc;
        work.util.m_pUtil = u;
        work.labels = TakeBlk<PACKEDSTR>(*io, cs, &rc);
        work.words = TakeBlk<uint16_t>(*io, cs, &rc);
    } else {
        // The older layout: at most 8 entries.
        const int n = size >= 2 ? int((pbase::LoadU16(b) >> 6) & 0xF) : 0;
        if (size != long(FIG_GROUPS_OLD_SIZE) || n > 8)
            rc = 3;
        else {
            const uint16_t old = pbase::LoadU16(b);
            work.util.m_pUtil = u;
            // The count moves from bit 6 to bit 9, and old bit 10 becomes the quadrants flag. An
            // old word of 0x04C1 gives n = 3, so the new flags are 0x0001 | 0x0600 with
            // FIGGRP_QUADRANTS added.
            work.flags = (old & 0x3Fu) | (uint32_t(n) << 9) |
                         ((old & 0x400u) ? uint32_t(FIGGRP_QUADRANTS) : 0u);
            work.stat.stats = pbase::LoadU32(b + 2);
            work.stat.boxes = b[6];
            for (int e = 0; e < 8; ++e) {
                work.groups[e] = pbase::LoadI16(b + 8 + 2 * e);
                work.rescales[e] = pbase::LoadI16(b + 24 + 2 * e);
                const int16_t fs = pbase::LoadI16(b + 40 + 2 * e);
                // Any negative form select becomes -1, so that Fig_CompareGroups, which compares
                // the plain numbers, finds two such entries equal.
                work.formSels[e] = fs < 0 ? int16_t(-1) : fs;
            }
        }
        FreeBlk(u, rec);
        if (rc) return rc;
        PACKEDSTR* labels = nullptr; // the record's field is 4-byte aligned only
        rc = RcdIo_ReadPkStr20(&labels, *io, cs);
        work.labels = labels;
    }
    if (!rc && !BlocksSound(work)) rc = 3;
    if (!rc && Pending(u)) rc = Leave(u, kSrcRead);
    if (!rc) rc = Adopt(work, out);
    // After a failed Adopt this frees a second time, which works because FreeBlocks resets the
    // pointers it frees.
    if (rc) FreeBlocks(work);
    return rc;
}

// ---- Renumbering, references, labels ----

void Fig_RenumberGroups(FIG_GROUPS* g, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return;
    if (!g) return Report(u, kSrcRenumber, 0xD003);
    int16_t* field = kind == kKindFormSel   ? g->formSels
                     : kind == kKindRescale ? g->rescales
                     : kind == kKindGroup   ? g->groups
                                            : nullptr;
    if (!field) return;
    const int n = std::min(FigGroups_Count(g), kFigGroupsMax);
    // Entries of 0 or below are passed over, since they stand for no object. Later entries are
    // renumbered whatever the mode.
    for (int e = 0; e < n; ++e)
        if (field[e] > 0) RenumberAnItem(&field[e], from, to, changed);
}

int Fig_GroupsRefer(const FIG_GROUPS* g, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRefer)) return 0;
    if (!g) return Report(u, kSrcRefer, 0xD003), 0;
    const int count = std::min(FigGroups_Count(g), kFigGroupsMax);
    for (int e = 0; e < count; ++e) {
        if (kind == kKindFormSel && g->formSels[e] == n) return 1;
        if (kind == kKindRescale && g->rescales[e] == n) return 1;
        if (kind == kKindGroup) {
            if (g->groups[e] == n) return 1;
            // A group can itself refer to other groups, so the set also refers to n when one of
            // its groups does.
            const QGROUP* q =
                g->groups[e] ? QGroup_Get(QGroup_ProjectList(), g->groups[e]) : nullptr;
            if (q && QGroup_RefersTo(q, kKindGroup, n)) return 1;
        }
    }
    return 0;
}

void Fig_DefaultGroupLabel(char* out, int mode, int group, int rescale, int formSel) {
    (void)rescale;
    if (!out) return;
    out[0] = 0;
    const char* name = nullptr;
    // Mode 1 entries differ by form select, so that gives the label: below 0 "Report On", and for
    // 0 or one without a name "All". Other modes use the group's name, or an empty text if there
    // is none.
    if (mode == 1) {
        const FORM_SEL* s = formSel > 0 ? FormSel_Get(FormSel_ProjectList(), formSel) : nullptr;
        name = formSel < 0 ? "Report On" : s && s->name ? s->name : "All";
    } else {
        const QGROUP* q = group > 0 ? QGroup_Get(QGroup_ProjectList(), group) : nullptr;
        name = q && q->name ? q->name : "";
    }
    std::snprintf(out, kFigGroupLabelMax + 1, "%s", name);
}

// Returns 1 if the label was made from the defaults, and 0 both for a label of the entry's own and
// when the call is refused or the entry is out of range.
int Fig_GetGroupLabel(const FIG_GROUPS* g, int entry, char* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLabel)) return 0;
    if (!g) return Report(u, kSrcLabel, 0xD003), 0;
    if (!out || entry < 1 || entry > std::min(FigGroups_Count(g), kFigGroupsMax)) return 0;
    // Entries count from 1 and labels from 0, and the label list may be shorter than the set;
    // then, as with an empty label, the default is used.
    const char* own =
        entry <= PACKEDSTR::Count(g->labels) ? PACKEDSTR::GetStr(g->labels, entry - 1) : nullptr;
    if (own && *own) {
        std::snprintf(out, kFigGroupLabelMax + 1, "%s", own);
        return 0;
    }
    // In mode 0 every entry carries entry 1's form select; in mode 1 entry
    // 1's group and rescale.
    const int mode = FigGroups_Mode(g), e = entry - 1;
    Fig_DefaultGroupLabel(out, mode, mode == 1 ? g->groups[0] : g->groups[e],
                          mode == 1 ? g->rescales[0] : g->rescales[e],
                          mode == 0 ? g->formSels[0] : g->formSels[e]);
    return 1;
}

int Fig_GroupsNeedCountDecimal(const FIG_GROUPS* g, int reportOnWeighted) {
    if (!g) return 0;
    const int n = std::min(FigGroups_Count(g), kFigGroupsMax), mode = FigGroups_Mode(g);
    for (int e = 0; e < n; ++e) {
        const int fs = g->formSels[e];
        if (fs > 0) {
            const FORM_SEL* s = FormSel_Get(FormSel_ProjectList(), fs);
            if (s && s->weights) return 1;
        } else if (fs < 0 && reportOnWeighted) {
            return 1;
        }
        // In mode 1 only the first group is in use, and an entry with a rescale is not tested for
        // scales.
        if ((e == 0 || mode != 1) && !g->rescales[e]) {
            const QGROUP* q =
                g->groups[e] ? QGroup_Get(QGroup_ProjectList(), g->groups[e]) : nullptr;
            if (q && QGroup_Kind(q) == QG_KIND_SCALES) return 1;
        }
    }
    return 0;
}

// ---- Clipboard ----

int Fig_SizeClipGroups(const FIG_GROUPS* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClip)) return 0;
    if (!g || FigGroups_Count(g) == 0) return int(FIG_GROUPS_SIZE);
    int n = int(FIG_GROUPS_SIZE) + 8 + BlkSize(g->labels) + BlkSize(g->words);
    // EachRef hands out pointers that can be written through, so it gets a copy and the caller's
    // set stays const.
    FIG_GROUPS copy = *g;
    EachRef(&copy, [&](uint32_t kind, int16_t* num, bool) { n += SizeRef(kind, *num); });
    return Leave(u, kSrcSizeClip) ? 0 : n;
}

void Fig_GroupsToClip(const FIG_GROUPS* g, uint8_t** cursor) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClip)) return;
    if (!cursor || !*cursor) return Report(u, kSrcToClip, 0xD002);
    if (!g) {
        // A zeroed record has a count of 0, which pasting turns back into a null set.
        std::memset(*cursor, 0, FIG_GROUPS_SIZE);
        *cursor += FIG_GROUPS_SIZE;
        return;
    }
    FigGroups_Encode(*g, *cursor);
    *cursor += FIG_GROUPS_SIZE;
    if (FigGroups_Count(g) == 0) return;
    u->ToClipSHOA(cursor, g->labels);
    u->ToClipSHOA(cursor, g->words);
    FIG_GROUPS copy = *g;
    EachRef(&copy, [&](uint32_t kind, int16_t* num, bool) { RefToClip(kind, *num, cursor); });
    Leave(u, kSrcToClip);
}

int Fig_GroupsFromClip(const uint8_t** cursor, FIG_GROUPS** out, const FIG_PASTE_CTX* ctx) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromClip)) return 0;
    if (!ctx || !ctx->window) return Report(u, kSrcFromClip, 0xD001), 0;
    if (!cursor || !*cursor || !out || !ctx->end) return Report(u, kSrcFromClip, 0xD002), 0;
    // Pasting moves a cursor of its own, so a failed paste leaves the caller's cursor and *out as
    // they were.
    ClipIn in{*cursor, ctx->end};
    if (in.end - in.p < long(FIG_GROUPS_SIZE)) return -2;
    FIG_GROUPS work;
    FigGroups_Decode(in.p, work);
    in.p += FIG_GROUPS_SIZE;
    work.util.m_pUtil = u;
    const int n = FigGroups_Count(&work);
    if (n > kFigGroupsMax) return -2;
    if (n == 0) {
        *cursor = in.p;
        *out = nullptr;
        return 0;
    }
    work.labels = static_cast<PACKEDSTR*>(in.Block());
    work.words = static_cast<uint16_t*>(in.Block());
    if (!in.ok || !BlocksSound(work)) {
        FreeBlocks(work);
        return -2;
    }
    int rc = 0;
    EachRef(&work, [&](uint32_t kind, int16_t* num, bool) {
        // After the first failure the remaining pieces are skipped, as the cursor is no longer
        // known to stand at the start of one.
        if (rc) return;
        // The pasted object may get another number in this project, so the result replaces the one
        // in the record.
        const int r = RefFromClip(kind, &in.p, in.end, ctx->window);
        if (r < 0 || Pending(u))
            rc = r < 0 ? r : -2;
        else
            *num = int16_t(r);
    });
    if (!rc && Adopt(work, out)) rc = -2;
    if (rc) {
        FreeBlocks(work);
        if (Pending(u)) Leave(u, kSrcFromClip);
        return rc;
    }
    *cursor = in.p;
    return 0;
}
