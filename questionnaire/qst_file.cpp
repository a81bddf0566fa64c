// The question store section: images, the writer, the reader with the
// conversions of every older revision, and the services the project-file
// reader and writer call around it.
#include "questionnaire/qst_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "pmlformat/pml_uid.h"
#include "project/logins.h"
#include "project/proj_convert20.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "tiles/rcd_block.h"
#include "tiles/textblock.h"
#include "tiles/tile_refs.h"
#include "tiles/txsty.h"
#include "util/packedstr.h"
#include "util/progress.h"

using pbase::LoadI16;
using pbase::LoadU16;
using pbase::LoadU32;
using pbase::StoreI16;
using pbase::StoreI32;
using pbase::StoreU16;
using pbase::StoreU32;

namespace {

// Writes the question store to a project file and reads it back, bringing older revisions to the
// current in-memory form. Records go out as fixed-size images with pointers stored as zero,
// followed by their blocks in an order that writer and reader must share. Qst_WriteStore and
// Qst_ReadStore run the sequence of store record, password record, questions, grids, name sets and
// checksum, handing one running checksum through the calls. The Fields templates describe each
// layout once for both directions. The functions at the end adjust a store's answer map, flags and
// placeholder scale.
constexpr uint16_t kSrcWriteStore = 0x0346;
constexpr uint16_t kSrcReadStore = 0x0347;
constexpr uint16_t kSrcWriteQst = 0x034A;
constexpr uint16_t kSrcReadQst = 0x034B;
constexpr uint16_t kSrcReadOldQst = 0x034C;
constexpr uint16_t kSrcResetAnsMap = 0x034D;
constexpr uint16_t kSrcDropScale = 0x034E;
constexpr uint16_t kSrcWriteGrid = 0x034F;
constexpr uint16_t kSrcReadGrid = 0x0353;
constexpr uint16_t kSrcHasFreeSet = 0x0361;
constexpr uint16_t kSrcClearSet = 0x037C;
constexpr uint16_t kSrcWritePwd = 0x0383;
constexpr uint16_t kSrcReadPwd = 0x0384;
constexpr uint16_t kSrcMarkAnswered = 0x038B;
constexpr uint16_t kSrcMarkUnplaced = 0x03A1;

// The result for data whose size, counts or contents are refused, and also for null arguments,
// failed allocations and an error already pending. Results of io calls are passed on unchanged.
constexpr int kFormat = 3;
constexpr int kCleanMaxSlots = QST_CLEAN_MAX_SLOT + 1;
constexpr uint32_t kPwdKept = 0x7FF; // flag bits 0-10

// Field-name sets inside the store image: 20 x 16 bytes at 36 (at 88 in the
// 412-byte image of revisions 2901-2913).
constexpr int kFldSetsAt = 36;
// Twenty sets of 16 bytes fill 88 to 407, which leaves the web-pages word at 408 within the 412
// bytes.
constexpr int kOldFldSetsAt = 88;
constexpr int kOldStoreMax = 412;

MORVELL_UTIL* U() {
    return ScUtil();
}

int32_t SizeOf(const void* block) {
    return block ? U()->ShoSize(block) : 0;
}

// Blocks go through local holders: record fields sit at 4-byte places.
int ReadRaw(TILE_RCDIO& io, void** block, uint32_t* cs) {
    // A failed read may leave a block behind; it is released here, so callers need only look at
    // the result.
    int rc = io.ReadBlock(block, cs);
    if (rc) U()->ShoFree(block);
    return rc;
}
// A text block must hold its zero.
bool TextOk(const void* b) {
    return TextBlock_IsSound(b);
}
// Gives the block (null for an empty or refused one) and its result in *rc;
// the caller puts it into its field (record fields sit at 4-byte places and
// are never taken by address).
void* ReadChecked(TILE_RCDIO& io, uint32_t* cs, bool (*ok)(const void*), int* rc) {
    void* b = nullptr;
    *rc = ReadRaw(io, &b, cs);
    // The check runs only after a good read, and a refused block is freed here, so it does not
    // reach the caller's field.
    if (!*rc && !ok(b)) {
        U()->ShoFree(&b);
        *rc = kFormat;
    }
    return b;
}
bool AnyBlock(const void*) {
    return true;
}
bool PackedOk(const void* b) {
    return !b || PackedStrIsSound(b, SizeOf(b));
}
// Qst_GetFldName reads the keys in steps of four bytes. An absent block has size 0 and passes.
bool KeysOk(const void* b) {
    return SizeOf(b) % 4 == 0;
}
// The count is held to the slot limit first, which keeps 4 + 4 * count from overflowing. A 12-byte
// block can hold two slots, as 4 + 4 * 2 = 12; bytes beyond the slots are accepted.
bool CleanOk(const void* b) {
    if (!b) return true;
    int32_t n = SizeOf(b);
    if (n < 4) return false;
    uint32_t count = LoadU32(static_cast<const uint8_t*>(b));
    return count <= uint32_t(kCleanMaxSlots) && 4 + 4 * int32_t(count) <= n;
}
// The first byte counts the bytes after it: a 4-byte block may say 3 but not 4.
bool ExpChoicesOk(const void* b) {
    if (!b) return true;
    int32_t n = SizeOf(b);
    return n >= 1 && 1 + int32_t(static_cast<const uint8_t*>(b)[0]) <= n;
}

// Reads past blocks that the current records have no field for. They still go through cs, since
// the checksum at the end of the section runs over the blocks as stored.
int SkipBlocks(TILE_RCDIO& io, int n, uint32_t* cs) {
    for (int i = 0; i < n; ++i) {
        void* b = nullptr;
        int rc = ReadRaw(io, &b, cs);
        U()->ShoFree(&b);
        if (rc) return rc;
    }
    return 0;
}

// The pointer is returned even with a bad result, and callers store it before testing rc, so the
// record owns whatever was made.
LANG_TEXT_SET* ReadText(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    LANG_TEXT_SET* t = nullptr;
    *rc = Lang_ReadTextSet(io, &t, cs);
    return t;
}
LANG_LABEL_SET* ReadLabels(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    LANG_LABEL_SET* l = nullptr;
    *rc = Lang_ReadLabelSet(io, &l, cs);
    return l;
}

void Bump(int n) {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    if (fp && (fp->m_wFlags & FP_STARTED)) fp->DoBump(n);
}

void NewUid(char* uid) {
    GetMorvellUID(uid);
    uid[kQstUidSize - 1] = 0;
}

// The old store image's field-name sets (20 x 16 bytes at in).
void DecodeFldSets(QST_STORE* s, const uint8_t* in) {
    for (int i = 0; i < kQstFldSets; ++i)
        pbase::ReadFields(in + 16 * i, 16, s->fldSets[i]);
}

// The product is taken in int: even 32767 * 32767 is 1073676289 and fits. Zero rows or columns
// pass.
bool GridCountsOk(const GRID_RCD* g) {
    return g->rows >= 0 && g->cols >= 0 && int(g->rows) * int(g->cols) <= kQstMax;
}

// The members of a grid slot in use, by revision.
int ReadGridMembers(GRID_RCD* g, TILE_RCDIO& io, int rev, uint32_t* cs) {
    int rc = 0;
    if (rev >= 2906) {
        g->name = static_cast<char*>(ReadChecked(io, cs, TextOk, &rc));
        if (rc) return rc;
    }
    g->matrix = static_cast<int16_t*>(ReadChecked(io, cs, AnyBlock, &rc));
    if (rc) return rc;
    // The matrix holds every cell the counts name.
    int cells = int(g->rows) * int(g->cols);
    // A 3 by 4 grid has 12 cells of two bytes, so its matrix must hold at least 24 bytes. A larger
    // block passes.
    if (cells > 0 && SizeOf(g->matrix) < 2 * cells) return kFormat;
    g->rowLabels = ReadLabels(io, cs, &rc);
    if (!rc) g->rowRptLabels = ReadLabels(io, cs, &rc);
    if (!rc && rev >= 2908) g->rowMarks = static_cast<uint8_t*>(ReadChecked(io, cs, AnyBlock, &rc));
    if (!rc) g->colHeads = ReadLabels(io, cs, &rc);
    if (!rc) g->colRptLabels = ReadLabels(io, cs, &rc);
    if (!rc && rev >= 2908) g->colMarks = static_cast<uint8_t*>(ReadChecked(io, cs, AnyBlock, &rc));
    if (!rc && rev > 4000) g->colValues = static_cast<float*>(ReadChecked(io, cs, AnyBlock, &rc));
    if (!rc) g->autoGroups = static_cast<int16_t*>(ReadChecked(io, cs, AnyBlock, &rc));
    return rc;
}

void SetRoleTexts(QST_RCD* q, const char* text) {
    q->flags &= ~QST_F_LABEL_FLAG;
    Qst_SetText(q, text, 0);
    Qst_SetRptLabel(q, text, 0);
}

} // namespace

// ---- Images ----
// The stored layouts, one description each for the reader, the writer and the
// layout listing. The utility holder's place is stored as zero and left as
// the caller set it; the other pointer places are zero and come back null.
// Flag bits a reader does not keep are stored as they stand.

template <class IO> void Fields(IO& io, FLD_NAME_SET& f) {
    // The order and width of these calls are the layout: four flag bytes and three 4-byte pointer
    // places make the 16 bytes DecodeFldSets steps by.
    io.UnkeptBits("flags", f.flags, uint32_t(~uint32_t(FLD_SET_KEPT)));
    ZQ_PTR(io, "name", f.name);
    ZQ_PTR(io, "names", f.names);
    ZQ_PTR(io, "keys", f.keys);
}

template <class IO> void Fields(IO& io, QST_STORE& s) {
    io.Zero("util", 4);
    io.I16("count", s.count);
    io.Zero("spare6", 2);
    ZQ_PTR(io, "qsts", s.qsts);
    io.I16("gridSlots", s.gridSlots);
    io.Zero("spare14", 2);
    ZQ_PTR(io, "grids", s.grids);
    io.I16("screensQst", s.screensQst);
    io.Zero("spare22", 2);
    ZQ_PTR(io, "pwd", s.pwd);
    ZQ_PTR(io, "scales", s.scales);
    ZQ_PTR(io, "edit", s.edit);
    // The members above take exactly 36 bytes. Changing their widths would move the sets away from
    // where existing files have them.
    io.At(kFldSetsAt);
    io.Subs("fldSets", s.fldSets);
    io.I16("webPagesQst", s.webPagesQst);
    io.I16("popupQst", s.popupQst);
    // This falls at byte 360, after the sets end at 356 and two words follow. The 360-byte image
    // that Qst_ReadStore accepts therefore stops just before it.
    io.I16("elapsedQst", s.elapsedQst);
    io.Zero("spare362", 2);
}

// Several places match the 84-byte form that Qst_ReadRcd takes apart by hand: kind at 4, flags at
// 12, scale at 40, grid at 42 and the answer limits at 44 and 45.
template <class IO> void Fields(IO& io, QST_RCD& q) {
    io.Zero("util", 4);
    io.U32("kind", q.kind);
    io.U16("options", q.options);
    io.Zero("spare10", 2);
    io.UnkeptBits("flags", q.flags, uint32_t(QST_F_RUNTIME | QST_F_ANS_MISFIT));
    io.Chars("uid", q.uid);
    io.ZeroTo("spare30", 32);
    ZQ_PTR(io, "text", q.text);
    ZQ_PTR(io, "rptLabel", q.rptLabel);
    io.I16("scale", q.scale);
    io.I16("grid", q.grid);
    io.U8("minAns", q.minAns);
    io.U8("maxAns", q.maxAns);
    io.Zero("spare46", 2);
    ZQ_PTR(io, "clean", q.clean);
    ZQ_PTR(io, "expChoices", q.expChoices);
    // The answer map is the store's: written as the question's place and
    // scale, made so again after reading.
    io.Unkept("ansCol", q.ansCol);
    io.Unkept("ansScale", q.ansScale);
    ZQ_PTR(io, "writList", q.writList);
}

// Here flags is at 22, rows at 24, cols at 40 and extra at 60. The 60-byte form in Grid_ReadRcd
// lacks the two 4-byte mark places, which puts cols at 36 and extra at 52.
template <class IO> void Fields(IO& io, GRID_RCD& g) {
    io.Zero("util", 4);
    ZQ_PTR(io, "name", g.name);
    io.Chars("uid", g.uid);
    io.UnkeptBits("flags", g.flags, uint16_t(GRID_F_RUNTIME));
    io.I16("rows", g.rows);
    io.Zero("spare26", 2);
    ZQ_PTR(io, "rowLabels", g.rowLabels);
    ZQ_PTR(io, "rowRptLabels", g.rowRptLabels);
    ZQ_PTR(io, "rowMarks", g.rowMarks);
    io.I16("cols", g.cols);
    io.Zero("spare42", 2);
    ZQ_PTR(io, "colHeads", g.colHeads);
    ZQ_PTR(io, "colRptLabels", g.colRptLabels);
    ZQ_PTR(io, "colMarks", g.colMarks);
    ZQ_PTR(io, "matrix", g.matrix);
    io.I16("extra", g.extra);
    io.Zero("spare62", 2);
    ZQ_PTR(io, "autoGroups", g.autoGroups);
    ZQ_PTR(io, "colValues", g.colValues); // not in the 68-byte form
}

// The value tables and their counts are the open value list's: the file
// holds the counts as the writer had them, and a reader leaves them as the
// new record it reads into has them.
template <class IO> void Fields(IO& io, PWD_QST& p) {
    io.Zero("util", 4);
    io.UnkeptBits("flags", p.flags, ~kPwdKept);
    io.I16("question", p.question);
    io.Unkept("cleared10", p.cleared10);
    ZQ_PTR(io, "text", p.text);
    io.Bytes("ignore", p.ignore);
    io.Zero("spare33", 1);
    io.I16("valueCol", p.valueCol);
    ZQ_PTR(io, "file", p.file);
    ZQ_PTR(io, "map", p.map);
    ZQ_PTR(io, "view", p.view);
    io.Unkept("shortest", p.shortest);
    io.Unkept("longest", p.longest);
    io.Unkept("duplicates", p.duplicates);
    io.Unkept("reserved", p.reserved);
    io.Unkept("count", p.count);
    ZQ_PTR(io, "values", p.values);
    ZQ_PTR(io, "status", p.status);
    io.RunTime("cleared72", p.cleared72);
    // The 76-byte form ends just before this place, so Qst_ReadPwdQst supplies the separator and
    // the column settings after it.
    io.I8("separator", p.separator);
    io.Zero("spare77", 1);
    io.I16("secondCol", p.secondCol);
    io.Unkept("secondLongest", p.secondLongest);
    io.Zero("spare82", 2);
    ZQ_PTR(io, "second", p.second);
    io.I16("thirdCol", p.thirdCol);
    io.Unkept("thirdLongest", p.thirdLongest);
    ZQ_PTR(io, "third", p.third);
}

// out must have room for kQstStoreImageSize bytes. The blocks behind the pointers are not part of
// the image and are written separately.
void Qst_EncodeStore(const QST_STORE& s, uint8_t* out) {
    pbase::WriteFields(out, kQstStoreImageSize, s);
}

void Qst_EncodeRcd(const QST_RCD& q, uint8_t* out) {
    pbase::WriteFields(out, kQstRcdImageSize, q);
}

void Qst_DecodeRcd(const uint8_t* in, QST_RCD& q) {
    pbase::ReadFields(in, kQstRcdImageSize, q);
}

void Grid_EncodeRcd(const GRID_RCD& g, uint8_t* out) {
    pbase::WriteFields(out, kGridRcdImageSize, g);
}

// len may be less than the full size, as with the 68-byte form that lacks the colValues place.
void Grid_DecodeRcd(const uint8_t* in, size_t len, GRID_RCD& g) {
    pbase::ReadFieldsPrefix(in, len, g);
}

void Qst_EncodePwdQst(const PWD_QST& p, uint8_t* out) {
    pbase::WriteFields(out, kPwdQstImageSize, p);
}

namespace {
// A question's cleaning settings as stored: the slot count, then a word a
// slot (its high bits run-time) and any bytes the block holds after them,
// kept as they stand. A block read was checked against its count (CleanOk)
// first.
using QST_CLEAN_WORDS = RcdFlagWords<uint32_t, pbase::FlagRules{.runTime = QST_CLEAN_RUNTIME_BITS}>;
// A view over a block owned elsewhere, so it must not outlive that block.
struct QST_CLEAN_BLOCK {
    uint32_t* count = nullptr;
    QST_CLEAN_WORDS slots;
    static QST_CLEAN_BLOCK Over(void* block, size_t size) {
        auto* b = static_cast<uint8_t*>(block);
        // Too short even for a count, so all its bytes are treated as the tail.
        if (size < 4) return {nullptr, {nullptr, 0, b, size}};
        auto* c = static_cast<QST_CLEAN_SLOTS*>(block);
        // Both the stated count and the space limit the slots: 14 bytes with a count of 5 give (14
        // - 4) / 4 = 2 slots and a tail of 2 bytes.
        const size_t n = std::min<size_t>(c->count, (size - 4) / 4);
        return {&c->count, {reinterpret_cast<uint32_t*>(b + 4), n, b + 4 + 4 * n, size - 4 - 4 * n}};
    }
};
template <class IO> void Fields(IO& io, QST_CLEAN_BLOCK& c) {
    uint32_t none = 0;
    io.U32("count", c.count ? *c.count : none);
    Fields(io, c.slots);
}
} // namespace

std::string Qst_FileLayouts() {
    return pbase::LayoutText<FLD_NAME_SET>("FLD_NAME_SET", 16) +
           pbase::LayoutText<QST_STORE>("QST_STORE", kQstStoreImageSize) +
           pbase::LayoutText<QST_RCD>("QST_RCD", kQstRcdImageSize) +
           pbase::LayoutText<GRID_RCD>("GRID_RCD", kGridRcdImageSize) +
           pbase::LayoutText<PWD_QST>("PWD_QST", kPwdQstImageSize) +
           pbase::LayoutText<QST_CLEAN_BLOCK>("QST_CLEAN_BLOCK");
}

// Drops the pointers without freeing anything, so the blocks must have another owner or be
// released already. The counts and the scales pointer stay, so nothing may walk the questions or
// grids until arrays are attached again.
void Qst_ClearStorePtrs(QST_STORE* s) {
    if (!s) return;
    s->qsts = nullptr;
    s->grids = nullptr;
    s->edit = nullptr;
    s->pwd = nullptr;
    for (FLD_NAME_SET& f : s->fldSets)
        FldSet_ClearPtrs(&f);
}

// ---- Field-name sets ----

void FldSet_Clear(FLD_NAME_SET* set) {
    // The set is overwritten without freeing its blocks, which must be released or handed on
    // before.
    if (QErr_Enter(kSrcClearSet)) return;
    if (!set) return QErr_Report(kSrcClearSet, MVERR_NULL_OBJECT);
    *set = FLD_NAME_SET{};
}

// Unlike FldSet_Clear, this leaves the flag bits in FLD_SET_KEPT standing. It frees nothing
// either.
void FldSet_ClearPtrs(FLD_NAME_SET* set) {
    if (!set) return;
    set->name = nullptr;
    set->names = nullptr;
    set->keys = nullptr;
    set->flags &= FLD_SET_KEPT;
}

// Makes the same in-use test as FldSet_New, so 1 means that call has a slot to take.
int Qst_HasFreeFldNameSet(const QST_STORE* s) {
    if (QErr_Enter(kSrcHasFreeSet)) return 0;
    if (!s) {
        QErr_Report(kSrcHasFreeSet, MVERR_NULL_OBJECT);
        return 0;
    }
    for (const FLD_NAME_SET& f : s->fldSets)
        if (!(f.flags & FLD_SET_IN_USE)) return 1;
    return 0;
}

// ---- Writing ----

int Qst_WritePwdQst(const PWD_QST* p, TILE_RCDIO& io, uint32_t* cs) {
    if (QErr_Enter(kSrcWritePwd)) return kFormat;
    if (!p) {
        QErr_Report(kSrcWritePwd, MVERR_NULL_OBJECT);
        return kFormat;
    }
    uint8_t img[kPwdQstImageSize];
    Qst_EncodePwdQst(*p, img);
    if (int rc = io.WriteSized(img, kPwdQstImageSize, cs)) return rc;
    // Only the text follows the image. The file, map, view and value tables are not saved here.
    return TextBlock_Write(io, p->text, cs);
}

int Qst_WriteRcd(const QST_RCD* q, TILE_RCDIO& io, uint32_t* cs) {
    if (QErr_Enter(kSrcWriteQst)) return kFormat;
    if (!q) {
        QErr_Report(kSrcWriteQst, MVERR_NULL_OBJECT);
        return kFormat;
    }
    uint8_t img[kQstRcdImageSize];
    Qst_EncodeRcd(*q, img);
    int rc = io.WriteSized(img, kQstRcdImageSize, cs);
    // The report label goes out before the text, and Qst_ReadRcd relies on that, since both are
    // text sets and a swap would go unnoticed. After a failure the remaining steps are passed over
    // and the first bad result is returned.
    if (!rc) rc = Lang_WriteTextSet(q->rptLabel, io, cs);
    if (!rc) rc = Lang_WriteTextSet(q->text, io, cs);
    if (!rc) rc = RcdBlock_Write<QST_CLEAN_BLOCK>(U(), io, q->clean, cs);
    if (!rc) rc = io.WriteBlock(q->expChoices, cs);
    return rc;
}

int Grid_WriteRcd(const GRID_RCD* g, TILE_RCDIO& io, uint32_t* cs) {
    if (QErr_Enter(kSrcWriteGrid)) return kFormat;
    if (!g) {
        QErr_Report(kSrcWriteGrid, MVERR_NULL_OBJECT);
        return kFormat;
    }
    uint8_t img[kGridRcdImageSize];
    Grid_EncodeRcd(*g, img);
    int rc = io.WriteSized(img, kGridRcdImageSize, cs);
    // An unused slot is its image alone. Grid_ReadRcd tests the same flag after reading, so both
    // sides agree on whether blocks follow.
    if (rc || !(g->flags & GRID_F_IN_USE)) return rc;
    if (!rc) rc = TextBlock_Write(io, g->name, cs);
    if (!rc) rc = io.WriteBlock(g->matrix, cs);
    if (!rc) rc = Lang_WriteLabelSet(g->rowLabels, io, cs);
    if (!rc) rc = Lang_WriteLabelSet(g->rowRptLabels, io, cs);
    if (!rc) rc = io.WriteBlock(g->rowMarks, cs);
    if (!rc) rc = Lang_WriteLabelSet(g->colHeads, io, cs);
    if (!rc) rc = Lang_WriteLabelSet(g->colRptLabels, io, cs);
    if (!rc) rc = io.WriteBlock(g->colMarks, cs);
    // The column values go before the automatic groups, although the image has their places the
    // other way round.
    if (!rc) rc = io.WriteBlock(g->colValues, cs);
    if (!rc) rc = io.WriteBlock(g->autoGroups, cs);
    return rc;
}

int Qst_WriteStore(const QST_STORE* s, TILE_RCDIO& io) {
    if (QErr_Enter(kSrcWriteStore)) return kFormat;
    // The password record is required even for an empty store, because the reader expects it after
    // the store image. An array may be null only when its count is 0, and each question slot
    // within the count must hold a record.
    if (!s || !s->pwd || (s->count > 0 && !s->qsts) || (s->gridSlots > 0 && !s->grids)) {
        QErr_Report(kSrcWriteStore, MVERR_NULL_OBJECT);
        return kFormat;
    }
    uint32_t cs = 0;
    uint8_t img[kQstStoreImageSize];
    Qst_EncodeStore(*s, img);
    int rc = io.WriteSized(img, kQstStoreImageSize, &cs);
    Bump(1);
    if (!rc) rc = Qst_WritePwdQst(s->pwd, io, &cs);
    for (int i = 0; !rc && i < s->count; ++i) {
        // The answers that follow the store are written in question order:
        // the stored answer map is the one they have (what the reader and
        // Qst_ResetAnsMap make of it), not that of the last save's answers.
        QST_RCD q = *s->qsts[i].rcd;
        q.ansCol = int16_t(i + 1);
        q.ansScale = q.scale;
        rc = Qst_WriteRcd(&q, io, &cs);
        // Progress moves once for every ten questions, so 25 questions give two steps here.
        if ((i + 1) % 10 == 0) Bump(1);
    }
    for (int j = 0; !rc && j < s->gridSlots; ++j)
        rc = Grid_WriteRcd(&s->grids[j], io, &cs);
    // All sets write their three blocks, in use or not, because the reader takes them without
    // looking at the flags.
    for (int k = 0; !rc && k < kQstFldSets; ++k) {
        const FLD_NAME_SET& f = s->fldSets[k];
        rc = TextBlock_Write(io, f.name, &cs);
        if (!rc) rc = io.WriteBlock(f.names, &cs);
        if (!rc) rc = io.WriteBlock(f.keys, &cs);
    }
    // Must come last, when cs has been through all the writes above.
    if (!rc) rc = io.WriteCS(cs);
    QErr_Exit(kSrcWriteStore);
    return rc;
}

// ---- Reading ----

int Qst_ReadPwdQst(PWD_QST* p, TILE_RCDIO& io, uint32_t* cs) {
    if (QErr_Enter(kSrcReadPwd)) return kFormat;
    if (!p) {
        QErr_Report(kSrcReadPwd, MVERR_NULL_OBJECT);
        return kFormat;
    }
    const int rev = io.Revision();
    uint8_t img[kPwdQstImageSize] = {};
    int len = 0;
    if (int rc = io.ReadSized(img, &len, kPwdQstImageSize, cs)) return rc;
    // The 76-byte form is accepted up to revision 3005 and the 64-byte form at 2913 only; any
    // other short image is refused.
    bool shortOld = len == 76 && rev <= 3005;
    if (len != kPwdQstImageSize && !(len == 64 && rev == 2913) && !shortOld) return kFormat;
    // The old contents go only after the size is accepted, so a refused image leaves the record as
    // it was. The defaults are set before the read because a short image does not reach all the
    // fields.
    Qst_FreePwdQst(p);
    Qst_InitPwdQst(p);
    pbase::ReadFieldsPrefix(img, size_t(len), *p);
    // Before these revisions the ignore bytes and the no-case bit are cleared whatever the image
    // held.
    if (rev < 2918) std::memset(p->ignore, 0, sizeof p->ignore);
    if (rev < 2917) p->flags &= ~PWD_NO_CASE;
    if (shortOld) {
        // The fields beyond the 76 bytes get definite values: no second or third column, no column
        // mode and a comma as separator.
        p->secondCol = p->secondLongest = 0;
        p->thirdCol = p->thirdLongest = 0;
        p->flags &= ~PWD_COLMODE_MASK;
        p->separator = ',';
    }
    int rc = 0;
    p->text = static_cast<char*>(ReadChecked(io, cs, TextOk, &rc));
    return rc;
}

int Qst_ReadRcd(QST_RCD* q, TILE_RCDIO& io, uint32_t* cs) {
    if (QErr_Enter(kSrcReadQst)) return kFormat;
    if (!q) {
        QErr_Report(kSrcReadQst, MVERR_NULL_OBJECT);
        return kFormat;
    }
    const int rev = io.Revision();
    // Sized for the 84-byte form and zeroed, so a shorter image leaves no stray bytes behind it.
    uint8_t img[84] = {};
    int len = 0;
    // The memset wipes util, so it is set up again. Pointers are overwritten without a free, so
    // the record must own no blocks when it is passed in.
    auto zero = [q] {
        std::memset(static_cast<void*>(q), 0, sizeof *q);
        q->util.Initialize(U());
    };
    if (rev <= 2908) {
        zero();
        if (int rc = io.ReadSized(img, &len, 72, cs)) return rc;
        // The size must fit the revision: 56 bytes before 2903, 72 from there to 2908.
        if (len != (rev < 2903 ? 56 : 72)) return kFormat;
        uint32_t k = LoadU32(img + 4);
        q->kind = k & 0xFFF;
        q->minAns = (k >> 12) & 1;
        // Bytes 6 and 7 also belong to the word loaded from 4, which is why the kind above is
        // masked to 12 bits.
        q->scale = LoadI16(img + 6);
        q->grid = LoadI16(img + 16);
        q->flags = LoadU16(img + 18) & QST_F_LABEL_FLAG;
        NewUid(q->uid);
    } else if (rev <= 2911) {
        zero();
        if (int rc = io.ReadSized(img, &len, 84, cs)) return rc;
        // The 80-byte form holds the minimum as bit 0 of byte 8 and gives no maximum; the 84-byte
        // form has a byte for each.
        if (rev == 2909 && len == 80) {
            q->minAns = img[8] & 1;
            q->maxAns = 0;
        } else if (len == 84) {
            q->minAns = img[44];
            q->maxAns = img[45];
        } else {
            return kFormat;
        }
        q->kind = LoadU32(img + 4) & 0xFFF;
        q->flags = LoadU32(img + 12) & QST_F_LABEL_FLAG;
        // The shift drops bit 0, which the 80-byte form uses for the minimum, and brings the
        // multiline option to its present place.
        q->options = (LoadU32(img + 8) >> 1) & QST_OPT_MULTILINE;
        q->scale = LoadI16(img + 40);
        q->grid = LoadI16(img + 42);
        NewUid(q->uid);
        q->ansCol = 0;
    } else {
        if (int rc = io.ReadSized(img, &len, kQstRcdImageSize, cs)) return rc;
        // The size is checked before the record is zeroed, so a refused image of this form leaves
        // q untouched, unlike in the older branches.
        if (len != kQstRcdImageSize) return kFormat;
        zero();
        Qst_DecodeRcd(img, *q);
        if (rev <= 2913) q->flags &= ~(QST_F_ANS_A | QST_F_ANS_B);
    }
    int rc = 0;
    q->rptLabel = ReadText(io, cs, &rc);
    if (rc) return rc;
    // Replaces the stored map value with the question's own scale. Qst_ReadStore sets ansCol to
    // the question's place in the same way.
    q->ansScale = q->scale;
    q->text = ReadText(io, cs, &rc);
    if (rc) return rc;
    // Before 2912 five more blocks follow the texts. They must be read past to reach the cleaning
    // block of revisions 2909 to 2911.
    if (rev < 2912 && (rc = SkipBlocks(io, 5, cs))) return rc;
    if (rev >= 2909) {
        q->clean = static_cast<QST_CLEAN_SLOTS*>(ReadChecked(io, cs, CleanOk, &rc));
        if (rc) return rc;
        if (!RcdBlock_Take<QST_CLEAN_BLOCK>(U(), q->clean)) return kFormat;
        q->expChoices = static_cast<uint8_t*>(ReadChecked(io, cs, ExpChoicesOk, &rc));
        if (rc) return rc;
    }
    return 0;
}

// Reads a question from before revision 2901: a 37-byte image, a plain label, a plain text and one
// block to pass over. The plain strings are put into text sets, the form the current record keeps.
int Qst_ReadOldRcd(QST_RCD* q, TILE_RCDIO& io, uint32_t* cs) {
    if (QErr_Enter(kSrcReadOldQst)) return kFormat;
    if (!q) {
        QErr_Report(kSrcReadOldQst, MVERR_NULL_OBJECT);
        return kFormat;
    }
    std::memset(static_cast<void*>(q), 0, sizeof *q);
    q->util.Initialize(U());
    uint8_t img[37];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, 37, cs)) return rc;
    if (len != 37) return kFormat;
    // One word packs four values. 0x00051006 gives kind 6, minimum 1 and scale 5, and it turns the
    // multiline option on because bit 13 is clear: that bit works in reverse.
    uint32_t k = LoadU32(img);
    q->kind = k & 0xFFF;
    q->minAns = (k >> 12) & 1;
    q->options = (k >> 13) & 1 ? 0 : QST_OPT_MULTILINE;
    q->scale = q->ansScale = int16_t(k >> 16);
    q->flags = img[16] & QST_F_LABEL_FLAG;
    NewUid(q->uid);
    int rc = 0;
    char* label = static_cast<char*>(ReadChecked(io, cs, TextOk, &rc));
    if (!rc) {
        LANG_TEXT_SET* t = nullptr;
        // The set is created even without a label, so an empty label still has a set to be filled
        // later.
        Qst_TextSetNew(&t, Qst_LangCount(), 0);
        q->rptLabel = t;
        if (label) Qst_SetRptLabel(q, label, 0);
    }
    // The raw block is released whether or not the read succeeded, so rc is tested only
    // afterwards.
    QSho_Free(label);
    if (rc) return rc;
    char* text = static_cast<char*>(ReadChecked(io, cs, TextOk, &rc));
    if (rc) return rc;
    // Early question texts carry the old text-variable escapes.
    if (text) Proj_ConvertOldVarCodes(&text);
    LANG_TEXT_SET* t = nullptr;
    Qst_TextSetNew(&t, Qst_LangCount(), 0);
    q->text = t;
    if (text) Qst_SetText(q, text, 0);
    QSho_Free(text);
    return SkipBlocks(io, 1, cs);
}

int Grid_ReadRcd(GRID_RCD* g, TILE_RCDIO& io, uint32_t* cs) {
    if (QErr_Enter(kSrcReadGrid)) return kFormat;
    if (!g) {
        QErr_Report(kSrcReadGrid, MVERR_NULL_OBJECT);
        return kFormat;
    }
    const int rev = io.Revision();
    uint8_t img[kGridRcdImageSize] = {};
    int len = 0;
    // The largest image allowed by revision: 40 bytes up to 2905, 60 for 2906 and 2907, the full
    // size after that.
    int want = rev <= 2905 ? 40 : rev <= 2907 ? 60 : kGridRcdImageSize;
    if (int rc = io.ReadSized(img, &len, want, cs)) return rc;
    // The slot is overwritten without freeing, so it must hold no blocks yet.
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    g->util.Initialize(U());
    if (rev <= 2905) {
        if (len != 40) return kFormat;
        g->flags = LoadU16(img + 4) & GRID_F_IN_USE;
        g->rows = LoadI16(img + 6);
        g->cols = LoadI16(img + 16);
        g->extra = LoadI16(img + 32);
        NewUid(g->uid);
    } else if (rev <= 2907) {
        if (len != 60) return kFormat;
        g->flags = LoadU16(img + 22) & GRID_F_IN_USE;
        g->rows = LoadI16(img + 24);
        g->cols = LoadI16(img + 36);
        g->extra = LoadI16(img + 52);
        NewUid(g->uid);
    } else {
        // A 68-byte image has no column-values place.
        if (len != kGridRcdImageSize && len != 68) return kFormat;
        Grid_DecodeRcd(img, size_t(len), *g);
        if (rev <= 2910) NewUid(g->uid);
    }
    if (!(g->flags & GRID_F_IN_USE)) return 0;
    // Must come before the members, because the product of the counts decides how large the matrix
    // has to be.
    if (!GridCountsOk(g)) return kFormat;
    int rc = ReadGridMembers(g, io, rev, cs);
    QErr_Exit(kSrcReadGrid);
    return rc;
}

// The store is handed out through out as soon as it is allocated, so a failure after that leaves a
// partly read store for the caller to free. Counts and null slots are kept in step on the way to
// make that possible. The scale list is attached, not copied.
int Qst_ReadStore(TILE_RCDIO& io, SCALE_LIST* scales, QST_STORE** out) {
    if (QErr_Enter(kSrcReadStore)) return kFormat;
    if (!out) {
        QErr_Report(kSrcReadStore, MVERR_NULL_HOLDER);
        return kFormat;
    }
    if (!scales) {
        QErr_Report(kSrcReadStore, MVERR_RANGE);
        return kFormat;
    }
    const int rev = io.Revision();
    QST_STORE* s = QSho_Alloc<QST_STORE>(int32_t(sizeof(QST_STORE)));
    if (!s) {
        QErr_Exit(kSrcReadStore);
        return kFormat;
    }
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->util.Initialize(U());
    *out = s;
    uint32_t cs = 0;
    int len = 0;
    int rc = 0;
    bool embeddedPwd = false;
    auto newPwd = [s] {
        s->pwd = QSho_Alloc<PWD_QST>(int32_t(sizeof(PWD_QST)));
        if (s->pwd) Qst_InitPwdQst(s->pwd);
        return s->pwd != nullptr;
    };

    // 1. The store record.
    uint8_t buf[kOldStoreMax] = {};
    if (rev < 2901) {
        if ((rc = io.ReadSized(buf, &len, 4, &cs))) return rc;
        if (len != 4 || LoadI16(buf) > kQstMax || LoadI16(buf) < 0) return kFormat;
        s->count = LoadI16(buf);
    } else if (rev <= 2913) {
        if ((rc = io.ReadSized(buf, &len, kOldStoreMax, &cs))) return rc;
        // Revision 2913 occurs with both layouts, and the image size tells them apart.
        if (rev == 2913 && len == kQstStoreImageSize) {
            pbase::ReadFields(buf, kQstStoreImageSize, *s);
        } else {
            embeddedPwd = true;
            // The password record must exist before the fields below are taken from buf, since
            // some of them belong to it. Its text comes later, after the grids.
            if (!newPwd()) return kFormat;
            if (len == 408 && rev == 2912) {
                StoreI16(buf + 408, 0);
            } else if (len == 148 && rev == 2911) {
            } else if (len == 128 && rev <= 2910) {
                // In this form the sets start at 68. Moving 320 bytes up by 20 puts them at 88,
                // where the shared code below looks, and they end at 408 within the 412 bytes. The
                // two ranges overlap, so memcpy would not do.
                std::memmove(buf + 88, buf + 68, 320);
                std::memset(buf + 32, 0, 17);
            } else if (len == 112 && rev <= 2909) {
                std::memset(buf + 24, 0, 56);
            } else if (len != kOldStoreMax) {
                return kFormat;
            }
            if (rev < 2912) StoreI16(buf + 408, 0);
            s->count = LoadI16(buf + 4);
            s->gridSlots = LoadI16(buf + 12);
            s->screensQst = LoadI16(buf + 20);
            DecodeFldSets(s, buf + kOldFldSetsAt);
            s->webPagesQst = LoadI16(buf + 408);
            s->elapsedQst = 0;
            // The word at 24 holds seven flag bits at its low end and the question number in bytes
            // 26 and 27; the mask keeps that number out of the flags.
            s->pwd->flags = (s->pwd->flags & ~0x7Fu) | (LoadU32(buf + 24) & 0x7F);
            s->pwd->question = LoadI16(buf + 26);
        }
    } else {
        if ((rc = io.ReadSized(buf, &len, kQstStoreImageSize, &cs))) return rc;
        if (len == kQstStoreImageSize) {
            pbase::ReadFields(buf, kQstStoreImageSize, *s);
        } else if (len == 360 && rev < 5001) {
            // buf was zeroed at the start, so the places missing from the 360-byte form read as 0.
            pbase::ReadFields(buf, kQstStoreImageSize, *s);
            s->elapsedQst = 0;
        } else {
            return kFormat;
        }
    }
    // Counts from the file bound every walk that follows.
    if (s->count < 0 || s->count > kQstMax || s->gridSlots < 0) {
        // No arrays exist yet, so the counts go back to 0 to keep clean-up from walking slots that
        // are not there.
        s->count = s->gridSlots = 0;
        return kFormat;
    }
    // 2. Pop-up comments question.
    if (rev < 3005) s->popupQst = 0;
    // 3. The password record.
    if (!embeddedPwd) {
        if (!newPwd()) return kFormat;
        // Files from before 2901 have no such record and keep the values of Qst_InitPwdQst.
        if (rev >= 2901 && (rc = Qst_ReadPwdQst(s->pwd, io, &cs))) return rc;
    }
    // 4. The questions.
    s->scales = scales;
    const int n = s->count;
    if (n > 0) {
        s->qsts = QSho_Alloc<QST_SLOT>(int32_t(n * sizeof(QST_SLOT)));
        if (!s->qsts) {
            s->count = 0;
            QErr_Exit(kSrcReadStore);
            return kFormat;
        }
        // count already has its full value, so a null slot is what marks a question not yet read.
        std::memset(static_cast<void*>(s->qsts), 0, size_t(n) * sizeof(QST_SLOT));
    }
    // Each ID is checked against those read before it.
    QST_UID_SET seen;
    seen.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) {
        QST_RCD* q = QSho_Alloc<QST_RCD>(int32_t(sizeof(QST_RCD)));
        if (!q) {
            QErr_Report(kSrcReadStore, MVERR_MISSING_BLOCK);
            return kFormat;
        }
        std::memset(static_cast<void*>(q), 0, sizeof *q);
        q->util.Initialize(U());
        // Attached before reading, so a question that fails halfway still belongs to the store.
        s->qsts[i - 1].rcd = q;
        rc = rev >= 2901 ? Qst_ReadRcd(q, io, &cs) : Qst_ReadOldRcd(q, io, &cs);
        if (rc) return rc;
        q->ansCol = int16_t(i);
        Qst_CheckUniqueIdRead(seen, q->uid);
        if (QErr_Exit(kSrcReadStore)) return kFormat;
        // Cleaning settings from before 2918 are read to stay in step with the file and then
        // dropped. If a project is open, it is told that the question changed.
        if (q->clean && rev < 2918) {
            if (Proj_Get()) Proj_NotifyItemChanged(KIND_QST, i);
            q->clean = QSho_Free(q->clean);
        }
        if (rev < 3001) {
            // Comes after the record is read, because it replaces the texts that came with it.
            if (i == s->webPagesQst)
                SetRoleTexts(q, "Wexform Pages");
            else if (i == s->screensQst)
                SetRoleTexts(q, "Diskvane Screens");
        }
        if (QErr_Exit(kSrcReadStore)) return kFormat;
    }
    if (rev < 2901) {
        s->gridSlots = 0;
    } else {
        // 5. The grid slots.
        const int g = s->gridSlots;
        // Grid IDs are compared among themselves, apart from the question IDs.
        seen.clear();
        if (g > 0) {
            // Held at 0 until the array exists, so a failed allocation leaves no count without
            // slots.
            s->gridSlots = 0;
            s->grids = QSho_Alloc<GRID_RCD>(int32_t(g * sizeof(GRID_RCD)));
            if (!s->grids) {
                QErr_Exit(kSrcReadStore);
                return kFormat;
            }
            std::memset(static_cast<void*>(s->grids), 0, size_t(g) * sizeof(GRID_RCD));
            s->gridSlots = int16_t(g);
        }
        for (int j = 1; j <= g; ++j) {
            GRID_RCD* gr = &s->grids[j - 1];
            if ((rc = Grid_ReadRcd(gr, io, &cs))) return rc;
            if (!(gr->flags & GRID_F_IN_USE)) continue;
            // A nameless grid in slot 3 becomes Untitled3.
            if (rev <= 2908 && !gr->name) {
                char name[32];
                std::snprintf(name, sizeof name, "Untitled%d", j);
                char* t = nullptr;
                U()->ShoStrCpy(&t, name);
                gr->name = t;
            }
            if (rev <= 2912) Grid_LinkQsts(s, j);
            Qst_CheckUniqueIdRead(seen, gr->uid);
            if (QErr_Exit(kSrcReadStore)) return kFormat;
        }
        // 6. The embedded password text, then the field-name sets.
        if (embeddedPwd) {
            s->pwd->text = static_cast<char*>(ReadChecked(io, &cs, TextOk, &rc));
            if (rc) return rc;
        }
        for (int k = 0; k < kQstFldSets; ++k) {
            FLD_NAME_SET& f = s->fldSets[k];
            if (rev < 2912) {
                // Names from before 2912 are not kept. All sets are cleared, and two blocks for
                // each of the first five are read past, ten in all.
                f = FLD_NAME_SET{};
                if (k < 5 && (rc = SkipBlocks(io, 2, &cs))) return rc;
                continue;
            }
            f.name = static_cast<char*>(ReadChecked(io, &cs, TextOk, &rc));
            if (!rc) f.names = static_cast<PACKEDSTR*>(ReadChecked(io, &cs, PackedOk, &rc));
            if (!rc) f.keys = static_cast<uint8_t*>(ReadChecked(io, &cs, KeysOk, &rc));
            if (rc) return rc;
        }
    }
    // 7. The checksum.
    rc = io.ReadCS(cs);
    QErr_Exit(kSrcReadStore);
    return rc;
}

// ---- Password settings of the web-survey logins ----

PWD_QST* Qst_NewPwdQst() {
    PWD_QST* p = QSho_Alloc<PWD_QST>(int32_t(sizeof(PWD_QST)));
    if (p) Qst_InitPwdQst(p);
    return p;
}

// The contents go first, since they can be reached only through the record that the second call
// frees.
void Qst_DeletePwdQst(void** holder) {
    if (!holder || !*holder) return;
    Qst_FreePwdQst(static_cast<PWD_QST*>(*holder));
    U()->ShoFree(holder);
}

// Gives null for a null source or a failed allocation. The caller owns the copy and releases it
// with Qst_DeletePwdQst.
PWD_QST* Qst_CopyPwdQst(const PWD_QST* src) {
    PWD_QST* p = src ? Qst_NewPwdQst() : nullptr;
    if (p) Qst_DupPwdQst(src, p);
    return p;
}

// Flags are added, so this cannot clear one. A null value leaves the text alone, while an empty
// one replaces it. value must not point into p->text, which is freed before the copy is made.
void Qst_SetPwdQstValue(PWD_QST* p, uint32_t flags, const char* value) {
    if (!p) return;
    p->flags |= flags;
    if (!value) return;
    p->text = QSho_Free(p->text);
    char* t = nullptr;
    U()->ShoStrCpy(&t, value);
    p->text = t;
}

// ---- Services around the section ----

void Qst_MarkAnswered(QST_STORE* s) {
    if (QErr_Enter(kSrcMarkAnswered)) return;
    if (!s) return QErr_Report(kSrcMarkAnswered, MVERR_NULL_OBJECT);
    for (int i = 1; i <= s->count; ++i) {
        QST_RCD* q = s->qsts ? s->qsts[i - 1].rcd : nullptr;
        if (!q) continue;
        // Cleared before asking, so a question whose answers are gone loses its mark. An error
        // ends the loop with the later questions as they were.
        q->flags &= ~QST_F_ANSWERED;
        if (Ans_HasAnswers(i, 0)) q->flags |= QST_F_ANSWERED;
        if (QErr_Exit(kSrcMarkAnswered)) return;
    }
}

void Qst_ResetAnsMap(QST_STORE* s) {
    if (QErr_Enter(kSrcResetAnsMap)) return;
    if (!s) return QErr_Report(kSrcResetAnsMap, MVERR_NULL_OBJECT);
    for (int i = 1; i <= s->count; ++i) {
        QST_RCD* q = s->qsts ? s->qsts[i - 1].rcd : nullptr;
        if (!q) continue;
        // Each question is mapped to its own place and present scale, so the misfit and answered
        // marks of the earlier map are dropped. Qst_MarkAnswered can set the answered mark anew.
        q->ansCol = int16_t(i);
        q->ansScale = q->scale;
        q->flags &= ~(QST_F_ANS_MISFIT | QST_F_ANSWERED);
        if (q->writList) {
            ANS_VALUE_LIST* l = q->writList;
            Tally_FreeAnsList(&l);
            q->writList = l;
        }
    }
    QErr_Exit(kSrcResetAnsMap);
}

void Qst_MarkUnplacedQsts(QST_STORE* s) {
    if (QErr_Enter(kSrcMarkUnplaced)) return;
    if (!s) return QErr_Report(kSrcMarkUnplaced, MVERR_NULL_OBJECT);
    int cur = Qst_CurQstnr();
    if (cur <= 0) return QErr_Report(kSrcMarkUnplaced, MVERR_DATA);
    int qstnrs = 0;
    for (int d = 1; d <= Qst_DocCount(); ++d)
        if (Qst_IsQstnrDoc(d)) ++qstnrs;
    // With one questionnaire or none, no question is marked.
    if (qstnrs <= 1) return;
    TILE_LIST* body = Qst_DocBody(cur);
    for (int i = 1; i <= s->count; ++i) {
        QST_RCD* q = s->qsts ? s->qsts[i - 1].rcd : nullptr;
        // The flag is only added here, not cleared. Without a document body, each question counts
        // as unplaced.
        if (q && (!body || Tile_FindQst(body, i) == 0)) q->flags |= QST_F_ANS_A;
    }
    QErr_Exit(kSrcMarkUnplaced);
}

void Qst_DropPlaceholderScale(QST_STORE* s) {
    if (QErr_Enter(kSrcDropScale)) return;
    if (!s) return QErr_Report(kSrcDropScale, MVERR_NULL_OBJECT);
    SCALE_LIST* l = s->scales;
    // Goes on only when the first scale is of kind 0, because the questions on scale 1 and then
    // that scale itself are deleted below.
    if (l && l->count > 0 && l->recs && Scale_Kind(&l->recs[0]) != 0)
        return QErr_Report(kSrcDropScale, MVERR_DATA);
    if (Proj_Get()) Proj_SetChanged(1);
    // Runs from the last question down, so a deletion does not renumber those still to be visited:
    // with 4 and 6 on scale 1, 6 goes first and 4 keeps its number.
    for (int i = s->count; i >= 1; --i) {
        QST_RCD* q = s->qsts ? s->qsts[i - 1].rcd : nullptr;
        if (!q || q->scale != 1) continue;
        // A question in use stops the run, and those deleted before it stay deleted.
        if (Proj_IsItemInUse(KIND_QST, i)) return QErr_Report(kSrcDropScale, MVERR_DATA);
        Qst_Delete(s, i);
        if (QErr_Exit(kSrcDropScale)) return;
    }
    // The scale goes only after its questions, so none of them is left naming scale 1 once the
    // first scale is removed.
    if (l && l->count > 0) Scale_DeleteFirst(l);
    QErr_Exit(kSrcDropScale);
}
