#include "answers/ans_write.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "platform/base/bytesum.h"
#include "platform/base/codec.h"
#include "platform/base/mapping.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "util/packedstr.h"
#include "util/progress.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcWriteDb = 0x4301;
constexpr uint16_t kSrcNewLayout = 0x4302;
constexpr uint16_t kSrcMakeFld = 0x4303;
constexpr uint16_t kSrcTextCol = 0x4304;
constexpr uint16_t kSrcCellCol = 0x4305;
constexpr uint16_t kSrcPreload = 0x4306;

constexpr int kRenumberEntries = 1001;
// Offsets gathered before they go into their table.
constexpr int kOffsetBlock = 1 << 14;
constexpr int kFormsPerBump = 400;
constexpr int64_t kMaxOffset = INT32_MAX;

constexpr uint32_t kWrittenSubKindMask = 0x780;

std::vector<uint8_t> gPreloadBytes;

MORVELL_UTIL* U() {
    MORVELL_UTIL* u = Proj_Get()->util;
    return u ? u : MORVELL_UTIL::Registered();
}

QST_STORE* Store() {
    return Qst_ProjectStore();
}

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

uint16_t Flags(int width, int storage, int part, int kind) {
    return uint16_t((width & 0x1F) | (storage << 5) | (part << 7) | ((kind & 0x1F) << 9));
}

const void* LoadPtr(const void* value) {
    const void* p = nullptr;
    std::memcpy(&p, value, sizeof p);
    return p;
}

// Buffered output that keeps the running sum of every byte written and the
// file position, and refuses any position the 32-bit offsets cannot reach.
class Out {
public:
    Out(MORVELL_UTIL* u, MV_HFILE h)
        : u_(u), h_(h), pos_(MORVELL_UTIL::FileGetPos(h)), buf_(kBuf) {}
    int64_t Pos() const { return pos_; }
    uint32_t sum = 0;

    int Write(const void* data, int64_t n) {
        if (n <= 0) return 0;
        if (pos_ + n > kMaxOffset) return MVERR_LIMIT;
        auto* b = static_cast<const uint8_t*>(data);
        sum += pbase::ByteSum(b, size_t(n));
        pos_ += n;
        if (n >= int64_t(kBuf)) {
            if (int rc = Flush()) return rc;
            while (n > 0) {
                const int32_t chunk = int32_t(std::min<int64_t>(n, 1 << 24));
                if (int rc = u_->BlockWrite(h_, chunk, b, nullptr)) return rc;
                b += chunk;
                n -= chunk;
            }
            return 0;
        }
        if (used_ + size_t(n) > kBuf)
            if (int rc = Flush()) return rc;
        std::memcpy(buf_.data() + used_, b, size_t(n));
        used_ += size_t(n);
        return 0;
    }
    int Seek(int64_t pos) {
        if (pos < 0 || pos > kMaxOffset) return MVERR_LIMIT;
        if (int rc = Flush()) return rc;
        pos_ = pos;
        return u_->SetFilePos(h_, pos);
    }
    int Flush() {
        if (!used_) return 0;
        const int rc = u_->BlockWrite(h_, int32_t(used_), buf_.data(), nullptr);
        used_ = 0;
        return rc;
    }
    // The checksum, not itself summed.
    int WriteSum() {
        uint8_t b[4];
        pbase::StoreU32(b, sum);
        const uint32_t keep = sum;
        int rc = Write(b, 4);
        sum = keep;
        return rc ? rc : Flush();
    }

private:
    static constexpr size_t kBuf = 1 << 16;
    MORVELL_UTIL* u_;
    MV_HFILE h_;
    int64_t pos_;
    std::vector<uint8_t> buf_;
    size_t used_ = 0;
};

// The database's old bytes, read from its file a window at a time: the
// pages of its mapping cost a fault each when first touched, which makes a
// pass over a large section through the mapping many times slower than
// reading it. Falls back to the mapping where a read fails.
class OldBytes {
public:
    explicit OldBytes(const ANS_DB* db) : db_(db) {}
    // n bytes at file offset at, which the caller has checked lie in the
    // view; valid until the next call.
    const uint8_t* Span(int64_t at, int64_t n) {
        if (at >= from_ && at + n <= to_) return buf_.get() + (at - from_);
        const int64_t size = int64_t(db_->viewLast) + 1;
        const int64_t len = std::min(std::max<int64_t>(n, kWindow), size - at);
        if (!db_->mapping || n > kWindow || len < n) return db_->view + at;
        // Not zeroed: only what a read filled is handed out.
        if (!buf_) buf_.reset(new uint8_t[size_t(kWindow)]);
        if (!db_->mapping->ReadAt(at, buf_.get(), size_t(len))) {
            from_ = to_ = 0;
            return db_->view + at;
        }
        from_ = at;
        to_ = at + len;
        return buf_.get();
    }
    // Where the zero ending a text at file offset at lies, or -1 when none
    // ends it inside the view.
    int64_t TextEnd(int64_t at) {
        const int64_t size = int64_t(db_->viewLast) + 1;
        if (at >= from_ && at < to_) {
            const uint8_t* p = buf_.get() + (at - from_);
            if (const void* z = std::memchr(p, 0, size_t(to_ - at)))
                return at + (static_cast<const uint8_t*>(z) - p);
        }
        const int64_t n = std::min<int64_t>(kWindow, size - at);
        const uint8_t* p = Span(at, n);
        if (const void* z = std::memchr(p, 0, size_t(n)))
            return at + (static_cast<const uint8_t*>(z) - p);
        if (n == size - at) return -1;
        const void* z = std::memchr(db_->view + at, 0, size_t(size - at));
        return z ? static_cast<const uint8_t*>(z) - db_->view : -1;
    }
    // Writes n old bytes at file offset at.
    int CopyTo(Out& out, int64_t at, int64_t n) {
        while (n > 0) {
            const int64_t chunk = std::min<int64_t>(n, kWindow);
            if (int rc = out.Write(Span(at, chunk), chunk)) return rc;
            at += chunk;
            n -= chunk;
        }
        return 0;
    }

private:
    static constexpr int64_t kWindow = 1 << 20;
    const ANS_DB* db_;
    std::unique_ptr<uint8_t[]> buf_;
    int64_t from_ = 0, to_ = 0;
};

// The state of one section write.
struct Writer {
    MORVELL_UTIL* u;
    ANS_DB* db; // the project's database (block copies), may be null
    ANS_DB* layout;
    QST_STORE* store;
    Out out;
    int mode;
    bool withoutForms;
    std::vector<int16_t> renumber; // empty when no questionnaire moved
    FILE_PROGRESS* progress;
    std::vector<uint8_t> table; // the field descriptors as written
};

// The layout of the section written whole while keeping is on.
bool gKeepWritten = false;
ANS_DB* gWritten = nullptr;

struct FormStatus {
    std::vector<int32_t> deleted, voided; // sorted form numbers
    int sourceCount = 0;
};
FormStatus gStatus;

bool In(const std::vector<int32_t>& v, int n) {
    return std::binary_search(v.begin(), v.end(), n);
}

// The statuses of the source's forms, read once per save.
void ScanStatuses() {
    gStatus = FormStatus{};
    gStatus.sourceCount = Ans_GetFormCount();
    int n = 1;
    // The database's forms, while the source reads them from it, straight
    // from its header column: a deleted form reads as voided there.
    const int mode = Ans_GetSourceMode();
    const ANS_DB* db = Ans_ProjectDb();
    const ANS_FLD* f = db && db->view ? Ans_GetFld(db, 0, 0) : nullptr;
    if (f && (mode == 1 || (mode == 2 && !Ans_SdfChangesDbForms()))) {
        const int w = Ans_FldWidth(f);
        const int m = std::min(db->formCount, gStatus.sourceCount);
        const int64_t at = f->colOffset, viewSize = int64_t(db->viewLast) - db->viewFirst + 1;
        if (w >= 1 && w <= 4 && m > 0 && at >= db->viewFirst && at + int64_t(w) * m <= viewSize) {
            OldBytes old(db);
            for (; n <= m; ++n)
                if (old.Span(at + int64_t(w) * (n - 1), w)[0] & FORM_STATUS_MASK)
                    gStatus.voided.push_back(n);
        }
    }
    for (; n <= gStatus.sourceCount; ++n) {
        const int s = Ans_GetFormStatus(n);
        if (s == 2) gStatus.deleted.push_back(n);
        if (s == 1) gStatus.voided.push_back(n);
    }
}

void Bump(FILE_PROGRESS* p, int n) {
    if (p && n > 0 && p->IsStarted()) p->DoBump(n);
}

bool IsQstnr(const DOCUMENT* d) {
    return d && Doc_Kind(d) == 1;
}

// Entry s of the map holds the present number of the questionnaire that was
// document s at the last save; the map is kept only when one of them moved.
std::vector<int16_t> RenumberMap() {
    std::vector<int16_t> map(kRenumberEntries, 0);
    bool moved = false;
    DOC_LIST* l = Docs();
    for (int n = 1; l && n <= l->count; ++n) {
        const DOCUMENT* d = Proj_GetDoc(l, n);
        if (!IsQstnr(d) || d->numberWhenSaved <= 0 || d->numberWhenSaved >= kRenumberEntries)
            continue;
        map[size_t(d->numberWhenSaved)] = int16_t(n);
        if (d->numberWhenSaved != n) moved = true;
    }
    if (!moved) map.clear();
    return map;
}

// 1-based index of a text in the sorted pool, 0 when empty, -1 not found.
int PoolIndex(const PACKEDSTR* pool, const char* text, size_t len) {
    const std::string key = Ans_PoolKey(text, len);
    if (key.empty()) return 0;
    int found = 0;
    PACKEDSTR::FindSorted(pool, key.c_str(), &found, nullptr);
    return found > 0 ? found : -1;
}

// The pool indexes of the texts met in one field, each looked up once.
class PoolLookup {
public:
    explicit PoolLookup(const PACKEDSTR* pool) : pool_(pool) {}
    int operator()(const char* text, size_t len) {
        auto [at, added] = known_.try_emplace(std::string(text, len), 0);
        if (added) at->second = PoolIndex(pool_, text, len);
        return at->second;
    }

private:
    const PACKEDSTR* pool_;
    std::unordered_map<std::string, int> known_;
};

// The answer of slot k's part p of form n as text (null for none): raw
// texts straight from the source, pooled values through their text.
int AnswerText(int k, int p, int n, const char** text) {
    *text = nullptr;
    uint8_t value[kAnsValueSize];
    int isText = 0;
    int rc = Ans_GetRawAns(k, p, n, value, &isText, 1);
    if (rc > 0) return rc;
    if (rc < 0) return 0;
    if (isText) {
        *text = static_cast<const char*>(LoadPtr(value));
    } else {
        rc = Ans_GetAnsText(k, p, n, -1, text);
        if (rc > 0) return rc;
        if (rc < 0) *text = nullptr;
    }
    if (*text && !**text) *text = nullptr;
    return 0;
}

int Fld(const ANS_DB* layout, int k) {
    return layout->slotIndex[k];
}

} // namespace

int32_t Ans_WriteProgressUnits() {
    QST_STORE* s = Store();
    int64_t fields = 0;
    for (int k = 0; k <= Qst_Count(s); ++k)
        fields += Qst_GetAnsPartCount(s, k);
    const int64_t units = 1 + fields * (1 + Ans_GetFormCount() / kFormsPerBump);
    return int32_t(std::min<int64_t>(units, INT32_MAX / 2));
}

std::string Ans_PoolKey(const char* text, size_t len) {
    // Leading blanks go before the cut: a list reads back with a blank after
    // each ";", and a token of the whole limit keeps its characters.
    size_t a = 0;
    while (a < len && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    size_t b = std::min(len, a + size_t(kAnsPoolTextMax));
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return std::string(text + a, b - a);
}

// ---- layout and fields ----

int Ans_NewDbLayout(ANS_DB** out, int withoutForms) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewLayout)) return TopErr(u);
    if (!out) return Fail(u, kSrcNewLayout, MVERR_NULL_HOLDER);
    if (*out) return Fail(u, kSrcNewLayout, MVERR_RANGE);
    QST_STORE* s = Store();
    const int q = Qst_Count(s);
    if (2 * (q + 1) > 32767) return Fail(u, kSrcNewLayout, MVERR_LIMIT);
    if (int rc = Ans_InitDb(out)) return rc;
    ANS_DB* l = *out;
    l->slotCount = int16_t(q);
    l->slotIndex = AllocBlk<int16_t>(u, 2L * (q + 1));
    if (!l->slotIndex)
        return Pending(u) ? Leave(u, kSrcNewLayout) : Fail(u, kSrcNewLayout, MVERR_NO_MEMORY);
    int f = 0;
    for (int k = 0; k <= q; ++k) {
        const int parts = Qst_GetAnsPartCount(s, k);
        l->slotIndex[k] = int16_t(parts > 0 ? f : -1);
        f += parts;
    }
    if (f > 32767) return Fail(u, kSrcNewLayout, MVERR_LIMIT);
    l->fieldCount = int16_t(f);
    l->fields = AllocBlk<ANS_FLD>(u, long(f + 1) * long(sizeof(ANS_FLD)));
    if (!l->fields)
        return Pending(u) ? Leave(u, kSrcNewLayout) : Fail(u, kSrcNewLayout, MVERR_NO_MEMORY);
    if (withoutForms) {
        l->formCount = 0;
    } else {
        ScanStatuses();
        l->formCount = gStatus.sourceCount - int32_t(gStatus.deleted.size());
    }
    return Leave(u, kSrcNewLayout);
}

int Ans_MakeFld(ANS_FLD* out, int k, int p, int32_t colOffset, const ANS_DB* layout, int* multi) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMakeFld)) return TopErr(u);
    if (!out || !layout) return Fail(u, kSrcMakeFld, MVERR_NULL_ARG);
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    out->colOffset = colOffset;
    if (multi) *multi = 0;
    if (k == 0) {
        static constexpr int kWidth[4] = {4, 13, 5, 14}, kKind[4] = {5, 4, 7, 4};
        if (p < 0 || p > 3) return Fail(u, kSrcMakeFld, MVERR_RANGE);
        out->flags = Flags(kWidth[p], ANS_STORE_CELLS, p, kKind[p]);
        return 0;
    }
    QST_STORE* s = Store();
    const QST_RCD* rec = Qst_Get(s, k);
    if (!rec) return Pending(u) ? Leave(u, kSrcMakeFld) : Fail(u, kSrcMakeFld, MVERR_RANGE);
    const SCALE_RCD* sc = Qst_GetScale(s, k);
    if (!sc) {
        if (p != 0) return Fail(u, kSrcMakeFld, MVERR_RANGE);
        return 0; // kind 0, width 0
    }
    out->scale = rec->scale;
    const int kind = Scale_Kind(sc);
    if (kind == 5 || kind >= 9) return Fail(u, kSrcMakeFld, MVERR_DATA);
    bool many = false;
    if (kind == SC_CHECKBOX && p == 1) {
        if (!Scale_HasOther(sc)) return Fail(u, kSrcMakeFld, MVERR_RANGE);
        many = Scale_IsMulti(sc);
    } else if (p != 0) {
        return Fail(u, kSrcMakeFld, MVERR_RANGE);
    } else if (kind == SC_WRITTEN) {
        const uint32_t sub = sc->flags & kWrittenSubKindMask;
        if (sub != 0x80 && sub != 0x100) {
            out->flags = Flags(4, ANS_STORE_LONG_TEXT, p, SC_WRITTEN);
            return 0;
        }
        many = sub == 0x100;
    } else {
        out->flags = Flags(sc->ansSize, ANS_STORE_CELLS, p, kind);
        return 0;
    }
    if (multi) *multi = many ? 1 : 0;
    // Pooled: the writer gives it its pool, or writes it as long text.
    out->flags =
        many ? Flags(4, ANS_STORE_POOL_LIST, p, kind) : Flags(2, ANS_STORE_POOL_INDEX, p, kind);
    return 0;
}

int Ans_NextWriteForm(int* n, int* written, int qstnrFilter, int* passedOver) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return TopErr(u);
    if (!n || !written) return Fail(u, kSrcWriteDb, MVERR_NULL_ARG);
    const ANS_DB* db = Ans_ProjectDb();
    for (;;) {
        ++*n;
        if (*n > gStatus.sourceCount) return 0;
        bool skip = In(gStatus.deleted, *n);
        if (!skip && qstnrFilter > 0 && (!db || *n > db->formCount)) {
            uint32_t flags = 0;
            if (Ans_GetFormFlags(*n, &flags) == 0 &&
                int((flags >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK) != qstnrFilter)
                skip = true;
        }
        if (passedOver) *passedOver = skip ? 1 : 0;
        if (skip) continue;
        ++*written;
        return 0;
    }
}

int Ans_FormFieldWidth(const ANS_DB* db, int q, int p) {
    const ANS_FLD* f = Ans_GetFld(db, q, p);
    if (!f) return 0;
    return Ans_FldStorage(f) != ANS_STORE_CELLS ? 4 : Ans_FldWidth(f);
}

namespace {

// The old field slot k's part p of the database's forms can be taken from
// in the database's mapped view, or null when its forms must be read one by
// one.
const ANS_FLD* OldField(Writer& w, int k, int p) {
    ANS_DB* db = w.db;
    if (!db || !db->view || db->formCount <= 0 || w.mode == 6 || w.mode == 3) return nullptr;
    if (w.layout->formCount < db->formCount) return nullptr;
    // The old forms are written in their order, none passed over.
    if (!gStatus.deleted.empty() && gStatus.deleted.front() <= db->formCount) return nullptr;
    int old = k;
    if (w.mode == 2) {
        if (Ans_SdfChangesDbForms()) return nullptr;
    } else {
        if (k == 0 && p == 3 && Ans_DataRevision(db) < 2911) return nullptr;
        if (k == 0 && p == 0 && !w.renumber.empty()) return nullptr;
        // Unusable values of old data are repaired form by form.
        if (Ans_DataRevision(db) <= 2909) return nullptr;
        if (k > 0) {
            const QST_RCD* rec = Qst_Get(w.store, k);
            if (!rec || (rec->flags & QST_F_ANS_MISFIT) || rec->ansCol <= 0) return nullptr;
            old = rec->ansCol;
        }
    }
    const ANS_FLD* src = Ans_GetFld(db, old, p);
    if (!src) return nullptr;
    const int64_t at = src->colOffset, n = int64_t(Ans_FldWidth(src)) * db->formCount;
    if (at < 0 || at + n > int64_t(db->viewLast) + 1) return nullptr;
    return src;
}

// The old cell column a cell field copies in one block.
const ANS_FLD* CopySource(Writer& w, const ANS_FLD* f, int k, int p) {
    const ANS_FLD* src = OldField(w, k, p);
    if (!src || Ans_FldStorage(src) != ANS_STORE_CELLS || Ans_FldWidth(src) != Ans_FldWidth(f))
        return nullptr;
    if (k > 0 && Ans_FldKind(src) != Ans_FldKind(f)) return nullptr;
    return src;
}

// The old column a long-text field takes its old forms' texts from: a long
// text column, or a pool index column.
const ANS_FLD* TextSource(Writer& w, const ANS_FLD* f, int k, int p) {
    if (k == 0 || Ans_FldStorage(f) != ANS_STORE_LONG_TEXT) return nullptr;
    const ANS_FLD* src = OldField(w, k, p);
    if (!src || Ans_FldKind(src) != Ans_FldKind(f)) return nullptr;
    const int st = Ans_FldStorage(src), width = Ans_FldWidth(src);
    if (st == ANS_STORE_LONG_TEXT && width == 4) return src;
    if (st == ANS_STORE_POOL_INDEX && width >= 1 && width <= 2) return src;
    return nullptr;
}

// The old pooled-index column a pooled-index field's old forms are read
// through: there a form's answer depends on its cell alone, so each cell
// value is looked up once (as CopyOldTexts does).
const ANS_FLD* PoolSource(Writer& w, const ANS_FLD* f, int k, int p) {
    if (k == 0 || Ans_FldStorage(f) != ANS_STORE_POOL_INDEX) return nullptr;
    const ANS_FLD* src = OldField(w, k, p);
    if (!src || Ans_FldKind(src) != Ans_FldKind(f) || Ans_FldStorage(src) != ANS_STORE_POOL_INDEX)
        return nullptr;
    const int width = Ans_FldWidth(src);
    return width >= 1 && width <= 2 ? src : nullptr;
}

// Form n's cell value in a PoolSource column, or -1 for a form past the old
// ones.
class OldCellKeys {
public:
    OldCellKeys(const ANS_DB* db, const ANS_FLD* src)
        : bytes_(db), src_(src), forms_(db->formCount) {}
    int operator()(int n) {
        if (n < 1 || n > forms_) return -1;
        const int width = Ans_FldWidth(src_);
        const uint8_t* c = bytes_.Span(src_->colOffset + int64_t(width) * (n - 1), width);
        return width == 1 ? c[0] : c[0] | c[1] << 8;
    }

private:
    OldBytes bytes_;
    const ANS_FLD* src_;
    int forms_;
};

// The cell of slot k's part p of form n as it is written: the source's
// value with the header's rules or the scale's repair applied, a voided
// form's question cells empty. 0 or an error code.
int FormCell(Writer& w, const SCALE_RCD* sc, int k, int p, int n, bool repair, bool fewDocs,
             uint8_t* value) {
    std::memset(value, 0, kAnsValueSize);
    if (k > 0 && In(gStatus.voided, n)) {
        Scale_ClearAnsValue(sc, value, 0);
        return 0;
    }
    const int rc = Ans_GetRawAns(k, p, n, value, nullptr, 1);
    if (rc > 0) return rc;
    if (k == 0 && p == 0) {
        uint32_t flags = pbase::LoadU32(value) & ~0x8000u;
        if (fewDocs) flags &= ~0x3000u;
        if (!w.renumber.empty()) {
            const uint32_t q = (flags >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK;
            const uint32_t to = q < uint32_t(kRenumberEntries) ? uint32_t(w.renumber[q]) : 0;
            flags = (flags & ~(FORM_QSTNR_MASK << FORM_QSTNR_SHIFT)) |
                    ((to & FORM_QSTNR_MASK) << FORM_QSTNR_SHIFT);
        }
        pbase::StoreU32(value, flags);
    } else if (k > 0 && sc) {
        if (rc < 0)
            Scale_ClearAnsValue(sc, value, 0);
        else if (repair)
            Scale_CheckAnsValue(sc, value, 1);
    }
    return Pending(w.u) ? Leave(w.u, kSrcCellCol) : 0;
}

// Answers as written, by the old cell they come from. Read from the
// project's database, a question's answer depends on nothing but the cell of
// its saved slot (a value, a pool index or a text's offset in the same file)
// as long as that slot has no Other text: each distinct old cell is then
// converted once. Old cells of up to 2 bytes are looked up in a table, wider
// ones in a hash of at most kMaxKeys entries; past that, or past kMaxBytes
// of answers kept, the rest are converted one by one.
class AnswerMemo {
public:
    explicit AnswerMemo(int keyWidth) : direct_(keyWidth <= 2) {
        if (direct_)
            entry_.assign(size_t(1) << (8 * keyWidth), -1);
        else
            hash_.assign(1024, Slot{0, -1});
        at_.push_back(0);
    }
    // Whether an old cell's answer is kept: its bytes (size 0 for none).
    bool Find(uint64_t key, const uint8_t** bytes, int32_t* size) const {
        const int32_t e = direct_ ? entry_[size_t(key)] : hash_[Place(key)].entry;
        if (e < 0) return false;
        *size = int32_t(at_[size_t(e) + 1] - at_[size_t(e)]);
        *bytes = bytes_.data() + at_[size_t(e)];
        return true;
    }
    void Add(uint64_t key, const void* bytes, int32_t size) {
        const size_t count = at_.size() - 1;
        if ((!direct_ && count >= kMaxKeys) || bytes_.size() + size_t(size) > kMaxBytes) return;
        if (!direct_ && 2 * (count + 1) > hash_.size()) Grow();
        if (direct_)
            entry_[size_t(key)] = int32_t(count);
        else
            hash_[Place(key)] = Slot{key, int32_t(count)};
        auto* b = static_cast<const uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), b, b + size);
        at_.push_back(bytes_.size());
    }

private:
    static constexpr size_t kMaxKeys = 1 << 16;
    static constexpr size_t kMaxBytes = 4 << 20;
    struct Slot {
        uint64_t key;
        int32_t entry;
    };
    // The key's slot, or the empty one where it would go.
    size_t Place(uint64_t key) const {
        const size_t mask = hash_.size() - 1;
        size_t at = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (hash_[at].entry >= 0 && hash_[at].key != key)
            at = (at + 1) & mask;
        return at;
    }
    void Grow() {
        std::vector<Slot> old(2 * hash_.size(), Slot{0, -1});
        old.swap(hash_);
        for (const Slot& s : old)
            if (s.entry >= 0) hash_[Place(s.key)] = s;
    }
    bool direct_;
    std::vector<int32_t> entry_;
    std::vector<Slot> hash_;
    std::vector<size_t> at_; // entry e's bytes from at_[e] to at_[e + 1]
    std::vector<uint8_t> bytes_;
};

// The old cells of a memo's key field, read a run at a time.
class OldCells {
public:
    OldCells(const ANS_DB* db, const ANS_FLD* key)
        : old_(db), key_(key), width_(Ans_FldWidth(key)), forms_(db->formCount) {}
    // Old cell of form n, read in order from form 1 on.
    uint64_t Next(int n) {
        if (n > to_) {
            from_ = n;
            to_ = std::min(n + kRun - 1, forms_);
            run_ = old_.Span(key_->colOffset + int64_t(width_) * (n - 1),
                             int64_t(width_) * (to_ - n + 1));
        }
        const uint8_t* c = run_ + int64_t(width_) * (n - from_);
        switch (width_) {
        case 1:
            return c[0];
        case 2:
            return pbase::LoadU16(c);
        case 4:
            return pbase::LoadU32(c);
        default: {
            uint64_t v = 0;
            for (int i = width_ - 1; i >= 0; --i)
                v = v << 8 | c[i];
            return v;
        }
        }
    }

private:
    static constexpr int kRun = 1 << 14;
    OldBytes old_;
    const ANS_FLD* key_;
    int width_, forms_;
    int from_ = 0, to_ = 0;
    const uint8_t* run_ = nullptr;
};

// The old field whose cells slot k's part p of the database's forms are
// converted from through a CellMemo, or null when they are read form by
// form.
const ANS_FLD* MemoKey(Writer& w, int k, int p) {
    const ANS_DB* db = w.db;
    if (w.mode != 1 || !db || !db->view || k <= 0 || p != 0 || db->formCount <= 0) return nullptr;
    const int m = db->formCount;
    if (gStatus.sourceCount != m || w.layout->formCount != m || !gStatus.deleted.empty())
        return nullptr;
    const QST_RCD* rec = Qst_Get(w.store, k);
    if (!rec || rec->ansCol <= 0) return nullptr;
    const ANS_FLD* f = Ans_GetFld(db, rec->ansCol, 0);
    if (!f || Ans_GetFld(db, rec->ansCol, 1)) return nullptr;
    // Text offsets differ from form to form: nothing to gain.
    if (Ans_FldStorage(f) == ANS_STORE_LONG_TEXT || Ans_FldStorage(f) == ANS_STORE_POOL_LIST)
        return nullptr;
    const SCALE_RCD* saved = Ans_GetDbScale(db, f->scale);
    if (Scale_Kind(saved) == SC_CHECKBOX && Scale_HasOther(saved)) return nullptr;
    const int kw = Ans_FldWidth(f);
    const int64_t at = f->colOffset, viewSize = int64_t(db->viewLast) - db->viewFirst + 1;
    if (kw < 1 || kw > 8 || at < db->viewFirst || at + int64_t(kw) * m > viewSize) return nullptr;
    return f;
}

// The cells of the database's forms for a field whose old cells MemoKey
// gave, written in runs.
int WriteMemoCells(Writer& w, const ANS_FLD* key, const SCALE_RCD* sc, int k, int p, bool repair,
                   bool fewDocs, int width) {
    const int m = w.db->formCount;
    AnswerMemo memo(Ans_FldWidth(key));
    OldCells old(w.db, key);
    uint8_t empty[kAnsValueSize] = {}, value[kAnsValueSize];
    Scale_ClearAnsValue(sc, empty, 0);
    constexpr int kRun = 1 << 14;
    std::vector<uint8_t> run(size_t(kRun) * size_t(width));
    auto voided = gStatus.voided.begin();
    for (int from = 1; from <= m; from += kRun) {
        const int count = std::min(kRun, m + 1 - from);
        uint8_t* to = run.data();
        for (int n = from; n < from + count; ++n, to += width) {
            const uint8_t* cell = empty;
            const uint64_t v = old.Next(n);
            if (voided != gStatus.voided.end() && *voided == n) {
                ++voided;
            } else {
                int32_t size = 0;
                if (!memo.Find(v, &cell, &size)) {
                    if (int rc = FormCell(w, sc, k, p, n, repair, fewDocs, value)) return rc;
                    memo.Add(v, value, width);
                    cell = value;
                }
            }
            if (width == 1)
                *to = *cell;
            else
                std::memcpy(to, cell, size_t(width));
        }
        if (int rc = w.out.Write(run.data(), int64_t(count) * width)) return rc;
        Bump(w.progress, (from - 1 + count) / kFormsPerBump - (from - 1) / kFormsPerBump);
    }
    return 0;
}

int WriteCellCol(Writer& w, const ANS_FLD* f, int k, int p) {
    MORVELL_UTIL* u = w.u;
    if (Ans_FldStorage(f) != ANS_STORE_CELLS || k > Qst_Count(w.store))
        return Fail(u, kSrcCellCol, MVERR_RANGE);
    const int width = Ans_FldWidth(f);
    const int total = w.layout->formCount;
    int n = 0, written = 0;
    if (width == 0) return 0;
    const SCALE_RCD* sc = k > 0 ? Qst_GetScale(w.store, k) : nullptr;
    if (const ANS_FLD* src = CopySource(w, f, k, p)) {
        // The cells in runs between the voided forms, whose question cells
        // are written empty whatever the old column holds.
        const int m = w.db->formCount;
        const int64_t col = src->colOffset;
        OldBytes old(w.db);
        int from = 1;
        uint8_t empty[kAnsValueSize] = {};
        if (sc) Scale_ClearAnsValue(sc, empty, 0);
        auto it = std::lower_bound(gStatus.voided.begin(), gStatus.voided.end(), 1);
        for (; k > 0 && it != gStatus.voided.end() && *it <= m; ++it) {
            if (int rc = old.CopyTo(w.out, col + int64_t(width) * (from - 1),
                                    int64_t(width) * (*it - from)))
                return rc;
            if (int rc = w.out.Write(empty, width)) return rc;
            from = *it + 1;
        }
        if (int rc = old.CopyTo(w.out, col + int64_t(width) * (from - 1),
                                int64_t(width) * (m + 1 - from)))
            return rc;
        n = written = m;
        Bump(w.progress, m / kFormsPerBump);
    }
    const int rev = Ans_DataRevision(w.db);
    const bool repair = w.mode == 3 || (w.mode == 1 && rev <= 2909);
    DOC_LIST* docs = Docs();
    const bool fewDocs = !docs || docs->count <= 255;
    uint8_t value[kAnsValueSize];
    int bumped = 0;
    if (const ANS_FLD* key = written == 0 ? MemoKey(w, k, p) : nullptr) {
        if (int rc = WriteMemoCells(w, key, sc, k, p, repair, fewDocs, width)) return rc;
        n = written = w.db->formCount;
    }
    while (written < total) {
        if (int rc = Ans_NextWriteForm(&n, &written, 0, nullptr)) return rc;
        if (n > gStatus.sourceCount) return Fail(u, kSrcCellCol, MVERR_DATA);
        if (int rc = FormCell(w, sc, k, p, n, repair, fewDocs, value)) return rc;
        if (int rc = w.out.Write(value, width)) return rc;
        if (++bumped == kFormsPerBump) {
            bumped = 0;
            Bump(w.progress, 1);
        }
    }
    return Leave(u, kSrcCellCol);
}

// Offsets are written into their table a block at a time: seek to the
// table's next free place, write, return to the write position.
struct OffsetTable {
    int64_t next;
    std::vector<uint8_t> buf;
    size_t used = 0;
    int Add(Out& out, int32_t offset) {
        if (buf.size() < size_t(4 * kOffsetBlock)) buf.resize(size_t(4 * kOffsetBlock));
        pbase::StoreI32(&buf[used], offset);
        used += 4;
        return used >= size_t(4 * kOffsetBlock) ? Flush(out) : 0;
    }
    int Flush(Out& out) {
        if (!used) return 0;
        const int64_t back = out.Pos();
        int rc = out.Seek(next);
        if (!rc) rc = out.Write(buf.data(), int64_t(used));
        next += int64_t(used);
        used = 0;
        if (!rc) rc = out.Seek(back);
        return rc;
    }
};

// The texts of the database's forms for a long-text field, from the old
// column src: a long-text column's texts copied in runs as they lie (their
// offsets moved by the run's shift), a pooled column's answers looked up
// once per index. Stops before the first form whose text does not plainly
// read (the form-by-form path reads it and reports it); *n is the last form
// written.
int CopyOldTexts(Writer& w, const ANS_FLD* src, int k, int p, OffsetTable& table, int* n) {
    ANS_DB* db = w.db;
    const int m = db->formCount, width = Ans_FldWidth(src);
    const bool pooled = Ans_FldStorage(src) != ANS_STORE_LONG_TEXT;
    const int64_t viewSize = int64_t(db->viewLast) - db->viewFirst + 1;
    const int64_t col = src->colOffset;
    OldBytes cells(db), bytes(db);
    // Pooled: per cell value, -1 not looked up, else an index into texts
    // (0 for none).
    std::vector<int32_t> known(pooled ? size_t(1) << (8 * width) : 0, -1);
    std::vector<std::string> texts(pooled ? 1 : 0);
    int64_t runFrom = 0, runTo = 0; // old bytes not yet written
    auto flushRun = [&]() {
        const int rc = bytes.CopyTo(w.out, runFrom, runTo - runFrom);
        runFrom = runTo = 0;
        return rc;
    };
    auto voided = std::lower_bound(gStatus.voided.begin(), gStatus.voided.end(), 1);
    int rc = 0;
    for (int i = 1; i <= m && !rc; ++i) {
        const uint8_t* cell = cells.Span(col + int64_t(width) * (i - 1), width);
        int32_t offset = 0;
        if (voided != gStatus.voided.end() && *voided == i) {
            ++voided;
        } else if (pooled) {
            const uint32_t key = width == 1 ? cell[0] : pbase::LoadU16(cell);
            if (known[key] < 0) {
                const char* text = nullptr;
                if (AnswerText(k, p, i, &text) || Pending(w.u)) break;
                known[key] = text ? int32_t(texts.size()) : 0;
                if (text) texts.emplace_back(text);
            }
            if (known[key] > 0) {
                const std::string& t = texts[size_t(known[key])];
                offset = int32_t(w.out.Pos());
                rc = w.out.Write(t.c_str(), int64_t(t.size()) + 1);
            }
        } else if (const int32_t at = pbase::LoadI32(cell)) {
            if (at < db->viewFirst || at >= viewSize) break;
            const int64_t end = bytes.TextEnd(at);
            if (end < 0) break;
            const int64_t len = end - at;
            if (len > 0) {
                if (at != runTo && runTo > runFrom) rc = flushRun();
                if (runTo == runFrom) runFrom = runTo = at;
                offset = int32_t(w.out.Pos() + (at - runFrom));
                runTo = at + len + 1;
            }
        }
        if (!rc) rc = table.Add(w.out, offset);
        if (!rc) *n = i;
    }
    if (!rc && runTo > runFrom) rc = flushRun();
    if (!rc) rc = table.Flush(w.out);
    return rc;
}

// What a text field's cell points to (a text with its zero, or an index
// list; size 0 for none) at the write position, its offset into the table.
int PutPointed(Writer& w, OffsetTable& table, const void* text, int64_t size) {
    if (size <= 0) return table.Add(w.out, 0);
    const int64_t at = w.out.Pos();
    if (at > kMaxOffset) return MVERR_LIMIT;
    if (int rc = w.out.Write(text, size)) return rc;
    return table.Add(w.out, int32_t(at));
}

// The long texts of the database's forms for a field whose old cells
// MemoKey gave.
int WriteMemoTexts(Writer& w, const ANS_FLD* key, int k, int p, OffsetTable& table) {
    const int m = w.db->formCount;
    AnswerMemo memo(Ans_FldWidth(key));
    OldCells old(w.db, key);
    auto voided = gStatus.voided.begin();
    for (int n = 1; n <= m; ++n) {
        const uint64_t v = old.Next(n);
        const uint8_t* text = nullptr;
        int32_t size = 0;
        if (voided != gStatus.voided.end() && *voided == n) {
            ++voided;
        } else if (!memo.Find(v, &text, &size)) {
            const char* t = nullptr;
            if (int rc = AnswerText(k, p, n, &t)) return rc;
            if (Pending(w.u)) return Leave(w.u, kSrcTextCol);
            size = t ? int32_t(std::strlen(t)) + 1 : 0;
            memo.Add(v, t, size);
            text = reinterpret_cast<const uint8_t*>(t);
        }
        if (int rc = PutPointed(w, table, text, size)) return rc;
        if (n % kFormsPerBump == 0) Bump(w.progress, 1);
    }
    return 0;
}

// The forms written are the old ones, every one in its order (none deleted,
// none new): form n is the n-th written.
bool OldFormsOnly(const Writer& w) {
    return w.db && gStatus.deleted.empty() && w.layout->formCount == w.db->formCount &&
           gStatus.sourceCount >= w.db->formCount;
}

// The old cells of a PoolSource column in pieces, form by form: key(n,
// cell) for forms 1 to the old form count, in order; false stops.
template <class Key> bool EachOldCell(const Writer& w, const ANS_FLD* src, Key key) {
    const int m = w.db->formCount, width = Ans_FldWidth(src);
    constexpr int kPiece = 1 << 15;
    OldBytes bytes(w.db);
    for (int from = 1; from <= m; from += kPiece) {
        const int count = std::min(kPiece, m + 1 - from);
        const uint8_t* c =
            bytes.Span(src->colOffset + int64_t(width) * (from - 1), int64_t(width) * count);
        for (int j = 0; j < count; ++j, c += width)
            if (!key(from + j, width == 1 ? c[0] : c[0] | c[1] << 8)) return false;
    }
    return true;
}

// The forms whose answers make a PoolSource column's pool, in form order:
// the first form not voided of each old cell value (the others add nothing
// to it).
std::vector<int> FirstFormsOfCells(const Writer& w, const ANS_FLD* src) {
    std::vector<int> forms;
    std::vector<uint8_t> seen(size_t(1) << 16);
    EachOldCell(w, src, [&](int n, int key) {
        if (!seen[size_t(key)] && Ans_GetFormStatus(n) == 0) {
            seen[size_t(key)] = 1;
            forms.push_back(n);
        }
        return true;
    });
    return forms;
}

// The index column of a pooled field whose old forms are all written in
// order, from their old pool indexes: each old index's answer looked up once.
int WriteOldPoolIndexes(Writer& w, const ANS_FLD* src, int k, int p, std::vector<int32_t>& indexOf,
                        PoolLookup& lookUp) {
    MORVELL_UTIL* u = w.u;
    std::vector<uint8_t> run;
    run.reserve(size_t(1) << 16);
    auto voided = gStatus.voided.begin();
    int rc = 0;
    EachOldCell(w, src, [&](int n, int key) {
        while (voided != gStatus.voided.end() && *voided < n)
            ++voided;
        int idx = 0;
        if (voided == gStatus.voided.end() || *voided != n) {
            idx = indexOf[size_t(key)];
            if (idx < 0) {
                const char* text = nullptr;
                if ((rc = AnswerText(k, p, n, &text))) return false;
                if (Pending(u)) {
                    rc = Leave(u, kSrcTextCol);
                    return false;
                }
                idx = text ? lookUp(text, std::strlen(text)) : 0;
                if (idx < 0) {
                    rc = Fail(u, kSrcTextCol, MVERR_DATA);
                    return false;
                }
                indexOf[size_t(key)] = idx;
            }
        }
        run.push_back(uint8_t(idx));
        run.push_back(uint8_t(idx >> 8));
        if (n % kFormsPerBump == 0) Bump(w.progress, 1);
        if (run.size() == run.capacity()) {
            rc = w.out.Write(run.data(), int64_t(run.size()));
            run.clear();
        }
        return rc == 0;
    });
    if (!rc && !run.empty()) rc = w.out.Write(run.data(), int64_t(run.size()));
    return rc;
}

int WriteTextCol(Writer& w, const ANS_FLD* f, int k, int p, const PACKEDSTR* pool) {
    MORVELL_UTIL* u = w.u;
    const int st = Ans_FldStorage(f);
    const SCALE_RCD* sc = Qst_GetScale(w.store, k);
    if (!sc || (st == ANS_STORE_LONG_TEXT) != (pool == nullptr) ||
        (Scale_Kind(sc) == SC_WRITTEN && p != 0) ||
        (Scale_Kind(sc) == SC_CHECKBOX && (p != 1 || !Scale_HasOther(sc))))
        return Fail(u, kSrcTextCol, MVERR_RANGE);
    const int total = w.layout->formCount;
    const int64_t c = f->colOffset;
    const int width = st == ANS_STORE_POOL_INDEX ? 2 : 4;
    int rc = 0;
    int32_t poolSize = 0;
    if (pool) {
        poolSize = pbase::LoadI32(reinterpret_cast<const uint8_t*>(pool) + 4);
        rc = w.out.Seek(c + int64_t(width) * total);
        if (!rc) rc = w.out.Write(pool, poolSize);
        if (!rc && st == ANS_STORE_POOL_INDEX) rc = w.out.Seek(c);
    } else {
        rc = w.out.Seek(c + 4LL * total);
    }
    if (rc) return rc;
    OffsetTable table{c, {}};
    int n = 0, written = 0, bumped = 0;
    // The index each old cell value's answer takes, looked up once.
    const ANS_FLD* oldPool = pool ? PoolSource(w, f, k, p) : nullptr;
    std::optional<OldCellKeys> keys;
    if (oldPool) keys.emplace(w.db, oldPool);
    std::vector<int32_t> indexOf(oldPool ? size_t(1) << 16 : 0, -1);
    PoolLookup lookUp(pool);
    if (const ANS_FLD* src = pool ? nullptr : TextSource(w, f, k, p)) {
        if ((rc = CopyOldTexts(w, src, k, p, table, &n))) return rc;
        written = n;
        Bump(w.progress, n / kFormsPerBump);
    } else if (const ANS_FLD* key = pool ? nullptr : MemoKey(w, k, p)) {
        if ((rc = WriteMemoTexts(w, key, k, p, table))) return rc;
        n = written = w.db->formCount;
    } else if (oldPool && OldFormsOnly(w)) {
        if ((rc = WriteOldPoolIndexes(w, oldPool, k, p, indexOf, lookUp))) return rc;
        n = written = total;
    }
    while (written < total) {
        if ((rc = Ans_NextWriteForm(&n, &written, 0, nullptr))) return rc;
        if (n > gStatus.sourceCount) return Fail(u, kSrcTextCol, MVERR_DATA);
        const int key = keys && !In(gStatus.voided, n) ? (*keys)(n) : -1;
        if (key >= 0 && indexOf[size_t(key)] >= 0) {
            uint8_t b[2];
            pbase::StoreU16(b, uint16_t(indexOf[size_t(key)]));
            if ((rc = w.out.Write(b, 2))) return rc;
            if (++bumped == kFormsPerBump) {
                bumped = 0;
                Bump(w.progress, 1);
            }
            continue;
        }
        const char* text = nullptr;
        if (!In(gStatus.voided, n) && (rc = AnswerText(k, p, n, &text))) return rc;
        if (Pending(u)) return Leave(u, kSrcTextCol);
        if (st == ANS_STORE_POOL_INDEX) {
            const int idx = text ? lookUp(text, std::strlen(text)) : 0;
            if (idx < 0) return Fail(u, kSrcTextCol, MVERR_DATA);
            if (key >= 0) indexOf[size_t(key)] = idx;
            uint8_t b[2];
            pbase::StoreU16(b, uint16_t(idx));
            rc = w.out.Write(b, 2);
        } else if (!text || st == ANS_STORE_LONG_TEXT) {
            rc = PutPointed(w, table, text, text ? int64_t(std::strlen(text)) + 1 : 0);
        } else {
            // Each ";"-separated answer as its index, then 0.
            std::vector<uint8_t> list;
            for (const char* t = text;;) {
                const char* end = std::strchr(t, ';');
                const size_t len = end ? size_t(end - t) : std::strlen(t);
                const int idx = lookUp(t, len);
                if (idx < 0) return Fail(u, kSrcTextCol, MVERR_DATA);
                if (idx > 0) {
                    list.push_back(uint8_t(idx));
                    list.push_back(uint8_t(idx >> 8));
                }
                if (!end) break;
                t = end + 1;
            }
            list.push_back(0);
            list.push_back(0);
            rc = PutPointed(w, table, list.data(), int64_t(list.size()));
        }
        if (rc) return rc;
        if (++bumped == kFormsPerBump) {
            bumped = 0;
            Bump(w.progress, 1);
        }
    }
    if (st != ANS_STORE_POOL_INDEX) rc = table.Flush(w.out);
    if (!rc && st == ANS_STORE_POOL_INDEX) rc = w.out.Seek(c + 2LL * total + poolSize);
    if (rc) return rc;
    return Leave(u, kSrcTextCol);
}

int WriteDescriptors(Writer& w, int64_t* tableNext, const std::vector<ANS_FLD>& buf, bool last) {
    std::vector<uint8_t> bytes;
    auto put = [&](const ANS_FLD& f) {
        uint8_t b[kAnsFldSize];
        Ans_EncodeFld(f, b);
        bytes.insert(bytes.end(), b, b + kAnsFldSize);
    };
    for (const ANS_FLD& f : buf)
        put(f);
    const int64_t back = w.out.Pos();
    if (last) {
        // The closing descriptor: the place where the columns end.
        ANS_FLD end{};
        end.colOffset = int32_t(back);
        put(end);
    }
    int rc = w.out.Seek(*tableNext);
    if (!rc) rc = w.out.Write(bytes.data(), int64_t(bytes.size()));
    *tableNext += int64_t(bytes.size());
    w.table.insert(w.table.end(), bytes.begin(), bytes.end());
    if (!rc) rc = w.out.Seek(back);
    return rc;
}

int WriteSection(Writer& w) {
    MORVELL_UTIL* u = w.u;
    ANS_DB* l = w.layout;
    const int q = l->slotCount, fields = l->fieldCount;
    // 1 and 2: the header record and the slot index record.
    uint8_t rec[2 + kAnsDbRcdSize] = {};
    pbase::StoreI16(rec, kAnsDbRcdSize);
    Ans_EncodeDbRcd(ANS_DB_RCD{0, l->fieldCount, l->formCount, l->slotCount}, rec + 2);
    int rc = w.out.Write(rec, sizeof rec);
    std::vector<uint8_t> index(2 + 2 * size_t(q + 1));
    pbase::StoreI16(index.data(), int16_t(2 * (q + 1)));
    Ans_EncodeSlotIndex(ANS_SLOT_INDEX{l->slotIndex, q + 1}, index.data() + 2);
    if (!rc) rc = w.out.Write(index.data(), int64_t(index.size()));
    if (rc) return rc;
    Bump(w.progress, 1);
    // 3: the field table's place; the columns follow it.
    int64_t tableNext = w.out.Pos();
    if ((rc = w.out.Seek(tableNext + int64_t(kAnsFldSize) * (fields + 1)))) return rc;
    w.renumber = w.withoutForms ? std::vector<int16_t>{} : RenumberMap();
    void* importSrc = nullptr;
    const ANS_SOURCE_OPS* imp = w.withoutForms ? nullptr : Ans_ImportOps(&importSrc);
    std::vector<ANS_FLD> buf;
    int made = 0;
    for (int k = 0; k <= q && !rc; ++k) {
        const int parts = Fld(l, k) < 0 ? 0 : Qst_GetAnsPartCount(w.store, k);
        for (int p = 0; p < parts && !rc; ++p) {
            if (imp && imp->beginField) imp->beginField(importSrc, k, p);
            ANS_FLD f;
            int multi = 0;
            if ((rc = Ans_MakeFld(&f, k, p, int32_t(w.out.Pos()), l, &multi))) break;
            void* pool = nullptr;
            const int st = Ans_FldStorage(&f);
            if (st == ANS_STORE_POOL_INDEX || st == ANS_STORE_POOL_LIST) {
                const ANS_FLD* src = l->formCount > 0 ? PoolSource(w, &f, k, p) : nullptr;
                if (src && OldFormsOnly(w)) {
                    const std::vector<int> forms = FirstFormsOfCells(w, src);
                    pool = Tally_MakeAnsPool(k, p, multi, &forms);
                } else if (l->formCount > 0) {
                    pool = Tally_MakeAnsPool(k, p, multi);
                }
                if (!pool) f.flags = Flags(4, ANS_STORE_LONG_TEXT, p, Ans_FldKind(&f));
            }
            Bump(w.progress, 1);
            if (l->formCount > 0) {
                if (Ans_FldStorage(&f) == ANS_STORE_CELLS)
                    rc = WriteCellCol(w, &f, k, p);
                else
                    rc = WriteTextCol(w, &f, k, p, static_cast<const PACKEDSTR*>(pool));
            }
            if (pool) u->ShoFree(&pool);
            if (imp && imp->endField) imp->endField(importSrc, k, p);
            if (rc) break;
            l->fields[Fld(l, k) + p] = f;
            buf.push_back(f);
            ++made;
        }
    }
    // The field table, written once after its columns (one seek back and
    // one write, not one of each for every few fields).
    if (!rc && made == fields) rc = WriteDescriptors(w, &tableNext, buf, true);
    if (!rc && Pending(u)) rc = TopErr(u);
    if (!rc) rc = w.out.WriteSum();
    // The layout as a reader of the file would make it: the descriptors
    // decoded from the bytes written.
    if (!rc && w.table.size() == size_t(kAnsFldSize) * size_t(fields + 1)) {
        l->reserved = 0;
        for (int i = 0; i <= fields; ++i)
            Ans_DecodeFld(w.table.data() + size_t(kAnsFldSize) * size_t(i), kProjRevision,
                          &l->fields[i]);
    } else if (!rc) {
        rc = MVERR_DATA;
    }
    return rc;
}

} // namespace

int Ans_WriteDb(ANS_DB* db, RCD_FILE* file, int withoutForms) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteDb)) return TopErr(u);
    if (!file || !file->hFile) return Fail(u, kSrcWriteDb, MVERR_NULL_ARG);
    Ans_FreeDb(&gWritten);
    ANS_DB* layout = nullptr;
    int rc = Ans_NewDbLayout(&layout, withoutForms);
    if (!rc) {
        Writer w{u,
                 db,
                 layout,
                 Store(),
                 Out(u, file->hFile),
                 Ans_GetSourceMode(),
                 withoutForms != 0,
                 {},
                 Proj_GetFileProgress()};
        rc = WriteSection(w);
        if (rc == MVERR_LIMIT && !Pending(u)) u->_ErrStat_report(kSrcWriteDb, MVERR_LIMIT);
    }
    if (!rc && !Pending(u) && gKeepWritten) std::swap(gWritten, layout);
    Ans_FreeDb(&layout);
    gStatus = FormStatus{};
    if (!rc && Pending(u)) rc = TopErr(u);
    if (rc && Pending(u)) Leave(u, kSrcWriteDb);
    return rc;
}

void Ans_KeepWrittenDb(int keep) {
    gKeepWritten = keep != 0;
    Ans_FreeDb(&gWritten);
}

ANS_DB* Ans_TakeWrittenDb() {
    ANS_DB* db = gWritten;
    gWritten = nullptr;
    gKeepWritten = false;
    return db;
}

// ---- the preload form ----

void Ans_PreloadFormBytes(int64_t at, const uint8_t** form, int32_t* size, PROJ_PREFS* settings) {
    MORVELL_UTIL* u = U();
    gPreloadBytes.clear();
    if (settings) *settings = Proj_Prefs();
    const ANS_DB* db = Ans_ProjectDb();
    QST_STORE* s = Store();
    const void* pre = Ans_GetPreloadForm();
    if (pre) {
        const int32_t n = u->ShoSize(pre);
        auto* b = static_cast<const uint8_t*>(pre);
        gPreloadBytes.assign(b, b + (n > 0 ? n : 0));
        // Text offsets, relative to the form, become file positions.
        int32_t off = 0;
        for (int i = 0; db && i < db->fieldCount; ++i) {
            const ANS_FLD* f = &db->fields[i];
            if (f->colOffset == 0) continue;
            const bool text = Ans_FldStorage(f) != ANS_STORE_CELLS;
            const int w = text ? 4 : Ans_FldWidth(f);
            if (text && off + 4 <= int32_t(gPreloadBytes.size())) {
                const int32_t rel = pbase::LoadI32(&gPreloadBytes[size_t(off)]);
                if (rel > 0) pbase::StoreI32(&gPreloadBytes[size_t(off)], int32_t(rel + 22 + at));
            }
            off += w;
        }
    } else if (db && db->slotIndex && db->fields) {
        // An empty form: header cells 0, each question its scale's empty
        // value for the part.
        for (int k = 0; k <= db->slotCount; ++k) {
            const int first = db->slotIndex[k];
            if (first < 0 || first >= db->fieldCount) continue;
            const SCALE_RCD* sc = k > 0 ? Qst_GetScale(s, k) : nullptr;
            for (int i = first;
                 i < db->fieldCount && (i == first || Ans_FldPart(&db->fields[i]) != 0); ++i) {
                const ANS_FLD* f = &db->fields[i];
                if (f->colOffset == 0) continue;
                const bool text = Ans_FldStorage(f) != ANS_STORE_CELLS;
                uint8_t v[kAnsValueSize] = {};
                if (sc && !text && Ans_FldPart(f) == 0) Scale_ClearAnsValue(sc, v, 0);
                const int w = text ? 4 : Ans_FldWidth(f);
                gPreloadBytes.insert(gPreloadBytes.end(), v, v + w);
            }
        }
    }
    if (Pending(u)) gPreloadBytes.clear();
    *form = gPreloadBytes.empty() ? nullptr : gPreloadBytes.data();
    *size = int32_t(gPreloadBytes.size());
}

int Ans_WritePreloadForm(MV_HFILE h, int64_t at) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPreload)) return TopErr(u);
    if (!h) return Fail(u, kSrcPreload, MVERR_NULL_ARG);
    const uint8_t* form = nullptr;
    int32_t size = 0;
    PROJ_PREFS settings{};
    Ans_PreloadFormBytes(at, &form, &size, &settings);
    SDF_RCD_HEAD rh{20, kSdfRcdMark, size + 26, -1, settings};
    uint8_t head[kSdfRecordHead];
    Sdf_EncodeRcdHead(rh, head);
    Out out(u, h);
    int rc = out.Write(head, sizeof head);
    if (!rc && size > 0) rc = out.Write(form, size);
    if (!rc) rc = out.WriteSum();
    return rc;
}
