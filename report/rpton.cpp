// Report On: the record, its stored form and its answers to the project's
// broadcasts. The run is in rpton_run.cpp.
#include "report/rpton.h"

#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "project/projchange.h"
#include "report/banner.h"
#include "report/figure.h"
#include "report/rpt_util.h"
#include "report/fig_calc.h"
#include "report/valwalk.h"
#include "tiles/txsty.h"
#include "util/renum.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcNew = 0x6D01,
    kSrcCopy = 0x6D02,
    kSrcFree = 0x6D03,
    kSrcRead = 0x6D04,
    kSrcWrite = 0x6D05,
    kSrcRenumber = 0x6D06,
    kSrcRefers = 0x6D07,
};

// Block lengths are 4 bytes above this revision, 16-bit word counts up to it.
constexpr int kBlockLengthRevision = 2917;

} // namespace

// ---- the stored image ----

// The stored layout, one description for the reader, the writer and the
// layout listing. The document is the file's record of where the settings
// were made (a reader leaves the record's own); the run state is not stored,
// nor is a record ever stored while it is being prepared.
template <class IO> void Fields(IO& io, REPORT_ON& r) {
    io.Zero("mu", 4);
    io.Unkept("doc", r.doc);
    io.I16("filter", r.filter);
    io.I16("question", r.question);
    io.I16("rescale", r.rescale);
    io.Sub("bins", r.bins);
    io.I16("banner", r.banner);
    io.RunTimeBits("flags", r.flags, uint16_t(RPTON_PREPARING));
    io.RunTime("curStep", r.curStep);
    io.I16("stepCount", r.stepCount);
    io.ZeroTo("runState", kRptOnStoredSize);
}

void RptOn_Encode(const REPORT_ON& r, uint8_t* o) {
    pbase::WriteFields(o, kRptOnStoredSize, r);
}

void RptOn_Decode(const uint8_t* in, REPORT_ON& r) {
    pbase::ReadFields(in, kRptOnStoredSize, r);
}

std::string RptOn_Layouts() {
    return pbase::LayoutText<REPORT_ON>("REPORT_ON", kRptOnStoredSize);
}

// ---- the record ----

int RptOn_New(REPORT_ON** holder, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return TopErr(u);
    if (!holder) return Fail(u, kSrcNew, 0xD002);
    if (*holder) return Fail(u, kSrcNew, 0xD005);
    auto* r = AllocBlk<REPORT_ON>(u, long(sizeof(REPORT_ON)));
    if (!r) return Leave(u, kSrcNew);
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->mu.Initialize(u);
    r->doc = int16_t(doc);
    r->flags = RPTON_RENUMBER_PAGES;
    *holder = r;
    return 0;
}

void RptOn_ClearRun(REPORT_ON* r) {
    if (!r) return;
    r->reserved = 0;
    r->stepBanner = nullptr;
    r->calc = nullptr;
    r->walk1 = nullptr;
    r->walk2 = nullptr;
}

void RptOn_Free(REPORT_ON** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree) || !holder || !*holder) return;
    REPORT_ON* r = *holder;
    RptOn_End(r);
    FreeBlk(u, r);
    *holder = nullptr;
}

int RptOn_Copy(const REPORT_ON* src, REPORT_ON** holder, int withRun) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!src) return Fail(u, kSrcCopy, 0xD003);
    if (!holder) return Fail(u, kSrcCopy, 0xD002);
    auto* r = AllocBlk<REPORT_ON>(u, long(sizeof(REPORT_ON)));
    if (!r) return Leave(u, kSrcCopy);
    std::memcpy(static_cast<void*>(r), src, sizeof *r);
    r->mu.Initialize(u);
    RptOn_ClearRun(r);
    *holder = r;
    if (!withRun) {
        r->curStep = 0;
        return 0;
    }
    if (src->stepBanner) {
        const int n = Banner_Count(src->stepBanner);
        auto* b = AllocBlk<BANNER>(u, Banner_MemSize(n));
        if (b) {
            std::memset(static_cast<void*>(b), 0, size_t(Banner_MemSize(n)));
            if (Banner_CopyTo(src->stepBanner, b))
                Banner_Free(&b);
            else
                r->stepBanner = b;
        }
    }
    VAL_WALK* w = nullptr;
    if (src->walk1 && !Pending(u) && !ValWalk_Dup(src->walk1, &w)) r->walk1 = w;
    w = nullptr;
    if (src->walk2 && !Pending(u) && !ValWalk_Dup(src->walk2, &w)) r->walk2 = w;
    return Leave(u, kSrcCopy);
}

int RptOn_Write(const REPORT_ON* r, TILE_RCDIO& io, uint32_t* checksum) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!r) return io.WriteBlock(nullptr, checksum);
    auto* block = AllocBlk<uint8_t>(u, kRptOnStoredSize);
    if (!block) return Leave(u, kSrcWrite);
    RptOn_Encode(*r, block);
    const int rc = io.WriteBlock(block, checksum);
    FreeBlk(u, block);
    return rc;
}

int RptOn_Read(TILE_RCDIO& io, REPORT_ON** holder, int doc, uint32_t* checksum) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!holder) return Fail(u, kSrcRead, 0xD001);
    // The block's own length decides, not the heap's rounded size: files
    // above revision 2917 give it in bytes, older ones in 16-bit words.
    const bool wide = io.Revision() > kBlockLengthRevision;
    uint8_t len[4] = {};
    int rc = io.ReadBytes(len, wide ? 4 : 2, checksum);
    if (rc) return rc;
    const int32_t n = wide ? pbase::LoadI32(len) : int32_t(pbase::LoadU16(len) & 0x3FFF) * 2;
    if (n == 0) return 0; // the report has no report-on settings
    const bool old = io.Revision() <= kRptOnOldRevision;
    if (old ? n < kRptOnOldMinSize : n != kRptOnStoredSize) return 3;
    std::vector<uint8_t> b(static_cast<size_t>(n));
    if ((rc = io.ReadBytes(b.data(), n, checksum))) return rc;
    REPORT_ON* r = nullptr;
    if (RptOn_New(&r, doc)) return Leave(u, kSrcRead);
    if (old) {
        r->filter = pbase::LoadI16(b.data());
        r->question = pbase::LoadI16(b.data() + 2);
        r->rescale = pbase::LoadI16(b.data() + 4);
        r->banner = pbase::LoadI16(b.data() + 6);
        r->flags = uint16_t(b[8] & 0x7F);
    } else {
        RptOn_Decode(b.data(), *r);
    }
    *holder = r;
    return Leave(u, kSrcRead);
}

int RptOn_Renumber(REPORT_ON* r, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!r) return Fail(u, kSrcRenumber, 0xD003);
    if (from == to || (from <= 0 && to <= 0)) return 0;
    auto renum = [&](int16_t* ref) {
        if (*ref) RenumberAnItem(ref, from, to, changed);
    };
    switch (kind) {
    case KIND_DOC:
        renum(&r->doc);
        break;
    case KIND_QST:
        if (r->flags & RPTON_REPEAT_QST) renum(&r->question);
        break;
    case KIND_BANNER:
        if (r->flags & RPTON_REPEAT_BANNER) renum(&r->banner);
        break;
    case KIND_FORM_SEL:
        renum(&r->filter);
        break;
    case KIND_RESCALE:
        if (r->flags & RPTON_REPEAT_QST) renum(&r->rescale);
        break;
    default:
        break;
    }
    return Leave(u, kSrcRenumber);
}

int RptOn_RefersToItem(const REPORT_ON* r, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRefers)) return 0;
    if (!r || n <= 0) return 0;
    switch (kind) {
    case KIND_QST:
        return (r->flags & RPTON_REPEAT_QST) && r->question == n;
    case KIND_BANNER:
        return (r->flags & RPTON_REPEAT_BANNER) && r->banner == n;
    case KIND_FORM_SEL:
        return r->filter == n;
    case KIND_RESCALE:
        return (r->flags & RPTON_REPEAT_QST) && r->rescale == n;
    default:
        return 0;
    }
}

int RptOn_IsEqual(const REPORT_ON* a, const REPORT_ON* b) {
    if (!a || !b) return !a && !b;
    if (a->filter != b->filter) return 0;
    if (a->filter && (a->flags & RPTON_FILTER_SCOPE) != (b->flags & RPTON_FILTER_SCOPE)) return 0;
    constexpr uint16_t kRepeat = RPTON_REPEAT_QST | RPTON_REPEAT_BANNER;
    if ((a->flags & kRepeat) != (b->flags & kRepeat)) return 0;
    if ((a->flags & kRepeat) && (a->flags & 0x78) != (b->flags & 0x78)) return 0;
    if ((a->flags & RPTON_REPEAT_QST) && (a->question != b->question || a->rescale != b->rescale ||
                                          !Tally_SameBins(&a->bins, &b->bins)))
        return 0;
    if ((a->flags & RPTON_REPEAT_BANNER) && a->banner != b->banner) return 0;
    return 1;
}

void RptOn_Reset(REPORT_ON* r) {
    if (!r) return;
    r->curStep = -1;
    r->stepCount = 0;
}

int RptOn_HasSettings(const REPORT_ON* r) {
    if (!r) return 0;
    return r->filter != 0 || ((r->flags & RPTON_REPEAT_QST) && r->question) ||
           ((r->flags & RPTON_REPEAT_BANNER) && r->banner);
}
