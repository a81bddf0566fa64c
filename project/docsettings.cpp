/*
 * Fills the settings records of documents with defaults, frees, detaches, copies and compares
 * them, and turns them into the project file's bytes and back. Each stored record has one Fields
 * template, which its encoder, its decoder and the layout text all run through, so a change of
 * layout is made in one place. Copying a settings record takes its bytes, detaches the copy from
 * the source's blocks without freeing them, then duplicates the blocks one by one. Reading also
 * brings records of older file revisions up to the present defaults. The free, detach and copy
 * calls begin with Refuse, so a pending error stops them before they change anything.
 */
#include "project/docsettings.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/doc.h"
#include "project/docview.h"
#include "project/kiosk.h"
#include "project/projutil.h"
#include "project/websettings.h"
#include "report/rpton.h"
#include "util/packedstr.h"
#include "tiles/textblock.h"

using namespace projutil;

namespace {

// Each code names the function that raises or passes on an error; it goes to Refuse, Fail and
// Leave.
enum : uint16_t {
    kSrcQstnrFree = 0x3421,
    kSrcQstnrDetach = 0x3422,
    kSrcRptFree = 0x3423,
    kSrcRptDetach = 0x3424,
    kSrcAutoNum = 0x3425,
    kSrcQstnrCopy = 0x3426,
    kSrcRptCopy = 0x3427,
};

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// Clearing all n bytes first matters because the encoders store whole text fields: no remains of a
// longer earlier text reach the file. At most n - 1 characters are copied, so the last byte stays
// zero. n must be at least 1.
void SetText(char* dst, const char* text, size_t n) {
    std::memset(dst, 0, n);
    std::strncpy(dst, text, n - 1);
}

// Lengths are in twips, 1440 to the inch: 12240 is 8.5 inches, and the metric margin of 1134 is 2
// cm. Only the last two values are in thousandths of a twip, so 180000 is 180 twips or an eighth
// of an inch.
const DOC_PAPER_DEFAULTS kPaper[2] = {
    {9, 11906, 16838, {1134, 1134, 1134, 1134}, {340, 340, 340}, 567, 56693, 170079},
    {1, 12240, 15840, {1440, 1440, 1440, 1440}, {360, 360, 360}, 720, 45000, 180000},
};

} // namespace

// Any nonzero measure gives the inch row. The pointer leads into a constant table and is not the
// caller's to free.
const DOC_PAPER_DEFAULTS* Doc_GetPaperDefaults(int measure) {
    return &kPaper[measure ? 1 : 0];
}

// ---- Codecs ----

// The stored layouts, one description each for the reader, the writer and
// the layout listing. Texts keep every byte of their fields and end with a
// zero when read; pointer places are zero and a reader leaves the record's
// own (its record starts cleared).
// The questionnaire's flag bit 7 and the numbering's flag bits above 3 are
// kept in the file as the writer had them and cleared when read; so are
// the bits of the report option records above their low byte and above
// bit 6.
template <class IO> void Fields(IO& io, QSTNR_SETTINGS& s) {
    // The calls stand in file order, and each field's offset follows from the sizes before it: 2 +
    // 6 + 26 + 18 bytes bring the first pointer place to 52, four places of 4 bytes bring the
    // prompt to 68, and its 32 bytes end the record at 100. Moving or resizing a call shifts
    // everything behind it.
    io.UnkeptBits("flags", s.flags, uint16_t(0x80));
    io.Array("spacing", s.spacing);
    io.Chars("other", s.other);
    io.Chars("noAnswer", s.noAnswer);
    io.Zero("runtime", 4);
    io.Zero("web", 4);
    io.Zero("kiosk", 4);
    io.Zero("kept", 4);
    io.Chars("comboPrompt", s.comboPrompt);
}

// The file holds a report's flag bits 29-31 and its publishing options' bits
// 11-31 as the writer had them; a reader clears them.
// A pending rebuild of the Executive Summary or the Data Table is the
// program's: every open sets it again. Stored clear, a report saves as the
// bytes it was read from; a reader takes what an older file holds.
constexpr pbase::FlagRules kRptFlagRules = [] {
    pbase::FlagRules r;
    r.unkept = ~uint32_t(0x1FFFFFFF);
    r.readOnly = RPT_EXSUMM_REFRESH | RPT_DATA_TABLE_REFRESH;
    return r;
}();

template <class IO> void Fields(IO& io, RPT_SETTINGS& s) {
    io.FlagBits("flags", s.flags, kRptFlagRules);
    io.Zero("slideLabel", 4);
    io.I16("value8", s.value8);
    io.I16("value10", s.value10);
    io.Zero("reportOn", 4);
    io.U32("spare16", s.spare16);
    io.I16("fillSet", s.fillSet);
    io.U16("spare22", s.spare22);
    io.U32("spare24", s.spare24);
    io.Zero("block28", 4);
    io.I16("pageWidth", s.pageWidth);
    io.U16("spare34", s.spare34);
    // The number is the offset to reach, not a length: from 36 to 52 lie the four 4-byte pointer
    // places.
    io.ZeroTo("html", 52); // the two page blocks, the last folder and the base name
    io.UnkeptBits("pubOptions", s.pubOptions, ~uint32_t(0x7FF));
}

template <class IO> void Fields(IO& io, AUTONUM& a) {
    static const char* const kLevel[3] = {"level[0]", "level[1]", "level[2]"};
    // The texts take 51 + 3 * 31 = 144 bytes after the 4 flag bytes, so the 16-bit values start at
    // the even offset 148 without padding.
    io.UnkeptBits("flags", a.flags, ~uint32_t(0xF));
    io.Chars("styleName", a.styleName);
    for (int i = 0; i < 3; i++)
        io.Chars(kLevel[i], a.level[i]);
    io.Array("indent", a.indent);
    io.Array("start", a.start);
    io.I16("reserved", a.reserved);
}

template <class IO> void Fields(IO& io, EXSUMM_OPTIONS& x) {
    io.UnkeptBits("bits", x.bits, ~uint32_t(0xFF));
    io.U32("figure", x.figure);
    io.U32("value8", x.value8);
    io.I16("value12", x.value12);
    io.I16("value14", x.value14);
    io.I16("value16", x.value16);
    io.U16("spare18", x.spare18);
}

template <class IO> void Fields(IO& io, DATATABLE_OPTIONS& x) {
    io.UnkeptBits("bits", x.bits, ~uint32_t(0x7F));
    io.U32("value4", x.value4);
    io.U32("value8", x.value8);
    io.I16("value12", x.value12);
    io.U8("flagSet", x.flagSet);
    io.U8("spare15", x.spare15);
}

void Qstnr_EncodeSettings(const QSTNR_SETTINGS& s, uint8_t* o) {
    pbase::WriteFields(o, QSTNR_SETTINGS_SIZE, s);
}

void Qstnr_DecodeSettings(const uint8_t* in, QSTNR_SETTINGS& s) {
    // The field reader skips pointer places, so without this clearing the record would keep stray
    // pointers that a later free would follow. Blocks the record still owned are forgotten here,
    // not released.
    std::memset(&s, 0, sizeof s);
    pbase::ReadFields(in, QSTNR_SETTINGS_SIZE, s);
}

void Rpt_EncodeSettings(const RPT_SETTINGS& s, uint8_t* o) {
    pbase::WriteFields(o, RPT_SETTINGS_SIZE, s);
}

void Rpt_DecodeSettings(const uint8_t* in, RPT_SETTINGS& s) {
    std::memset(&s, 0, sizeof s);
    pbase::ReadFields(in, RPT_SETTINGS_SIZE, s);
}

void Doc_EncodeAutoNum(const AUTONUM& a, uint8_t* o) {
    pbase::WriteFields(o, AUTONUM_SIZE, a);
}

// No clearing is needed here: the record has no pointers, and its fields are all filled from the
// 160 bytes.
void Doc_DecodeAutoNum(const uint8_t* in, AUTONUM& a) {
    pbase::ReadFields(in, AUTONUM_SIZE, a);
}

void Proj_EncodeExSummOptions(const EXSUMM_OPTIONS& x, uint8_t* o) {
    pbase::WriteFields(o, EXSUMM_OPTIONS_SIZE, x);
}

void Proj_DecodeExSummOptions(const uint8_t* in, EXSUMM_OPTIONS& x) {
    pbase::ReadFields(in, EXSUMM_OPTIONS_SIZE, x);
}

void Proj_EncodeDataTableOptions(const DATATABLE_OPTIONS& x, uint8_t* o) {
    pbase::WriteFields(o, DATATABLE_OPTIONS_SIZE, x);
}

void Proj_DecodeDataTableOptions(const uint8_t* in, DATATABLE_OPTIONS& x) {
    pbase::ReadFields(in, DATATABLE_OPTIONS_SIZE, x);
}

std::string DocSettings_Layouts() {
    return pbase::LayoutText<QSTNR_SETTINGS>("QSTNR_SETTINGS", QSTNR_SETTINGS_SIZE) +
           pbase::LayoutText<RPT_SETTINGS>("RPT_SETTINGS", RPT_SETTINGS_SIZE) +
           pbase::LayoutText<AUTONUM>("AUTONUM", AUTONUM_SIZE) +
           pbase::LayoutText<EXSUMM_OPTIONS>("EXSUMM_OPTIONS", EXSUMM_OPTIONS_SIZE) +
           pbase::LayoutText<DATATABLE_OPTIONS>("DATATABLE_OPTIONS", DATATABLE_OPTIONS_SIZE);
}

// ---- Block helpers ----

MORVELL_UTIL* DocSet_Util() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

void* DocSet_Dup(const void* block) {
    if (!block) return nullptr;
    void* h = nullptr;
    // The copy's own result is not passed on. Callers see a null pointer, and the settings copies
    // end with Leave to give the outcome.
    DocSet_Util()->ShoCopy(&h, block);
    return h;
}

int DocSet_WriteRecord(TILE_RCDIO& io, const uint8_t* bytes, int n, uint32_t* checksum) {
    MORVELL_UTIL* u = U();
    // The stream writes heap blocks, whose size belongs to the block, so the encoded bytes move
    // from the caller's buffer into a temporary one. It is freed whether or not the write
    // succeeds.
    void* block = AllocBlk<void>(u, n);
    // A pending error is reported in preference to the general code 0xD002.
    if (!block) return Pending(u) ? TopErr(u) : 0xD002;
    std::memcpy(block, bytes, size_t(n));
    int rc = io.WriteBlock(block, checksum);
    FreeBlk(u, block);
    return rc;
}

int DocSet_ReadRecord(TILE_RCDIO& io, void** holder, uint32_t* checksum) {
    return io.ReadBlock(holder, checksum);
}

bool DocSet_ValidPackedStr(const void* block) {
    return !block || PackedStrIsSound(block, int32_t(Size(U(), block)));
}

// ---- Questionnaire settings ----

void Qstnr_InitSettings(QSTNR_SETTINGS* s, const DOC_PAPER_DEFAULTS* paper) {
    // The record must own nothing at this point, as its pointers are overwritten without being
    // freed.
    std::memset(s, 0, sizeof *s);
    // 0x61 sets bits 0, 5 and 6: dot fill, welcome page and thanks page are on, and the checkbox
    // style in bits 1-3 is 0.
    s->flags = 0x61;
    // Without a paper row the inch defaults apply, which makes each of the three spacings 360
    // twips, a quarter of an inch.
    if (!paper) paper = Doc_GetPaperDefaults(1);
    for (int i = 0; i < 3; i++)
        s->spacing[i] = paper->spacing[i];
    SetText(s->other, "Other", sizeof s->other);
    SetText(s->noAnswer, "N/A", sizeof s->noAnswer);
    SetText(s->comboPrompt, "Select One", sizeof s->comboPrompt);
}

int Qstnr_BesideGap(const DOCUMENT* d) {
    return d && d->qstnr ? d->qstnr->spacing[2] : 0;
}

int Qstnr_FreeSettings(QSTNR_SETTINGS* s) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcQstnrFree)) return TopErr(u);
    if (!s) return Fail(u, kSrcQstnrFree, 0xD003);
    // A local carries the pointer because a field of this packed record must not be passed by
    // address; what the call leaves in it is stored back. The disk/kiosk settings go the same way.
    WEB_SETTINGS* web = s->web;
    if (web) Doc_FreeWebSettings(&web);
    s->web = web;
    KIOSK_SETTINGS* kiosk = s->kiosk;
    if (kiosk) Kiosk_FreeSettings(&kiosk);
    s->kiosk = kiosk;
    s->kept = FreeBlk(u, s->kept);
    return Leave(u, kSrcQstnrFree);
}

int Qstnr_DetachSettings(QSTNR_SETTINGS* s) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcQstnrDetach)) return TopErr(u);
    if (!s) return Fail(u, kSrcQstnrDetach, 0xD003);
    // Nothing is freed here. The call is meant for a record whose bytes were copied from another
    // one that still owns the blocks; used on the owner itself it would lose them.
    pbase::ClearRunTime(*s);
    s->runtime = nullptr;
    s->web = nullptr;
    s->kiosk = nullptr;
    s->kept = nullptr;
    return 0;
}

int Qstnr_CopySettings(const QSTNR_SETTINGS* src, QSTNR_SETTINGS* dst, int keep) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcQstnrCopy)) return TopErr(u);
    // This test comes before the one for dst, so two null pointers give 0 and not an error.
    if (!src) return 0;
    if (!dst) return Fail(u, kSrcQstnrCopy, 0xD001);
    // The kiosk screen list is run-time layout: the copy goes without it
    // (Kiosk_CopySettings) and its own layout makes one.
    *dst = *src;
    // Detaching must follow the byte copy at once. Until then both records point to the same
    // blocks, and freeing both would free those blocks twice.
    Qstnr_DetachSettings(dst);
    // The locals start null, so a copy that produces nothing leaves a null field. The results of
    // the separate copies are not tested; the closing Leave gives the outcome, and dst may then be
    // only partly filled.
    KIOSK_SETTINGS* k = nullptr;
    if (src->kiosk) Kiosk_CopySettings(&k, src->kiosk);
    dst->kiosk = k;
    WEB_SETTINGS* w = nullptr;
    if (src->web) Doc_CopyWebSettings(src->web, &w, keep);
    dst->web = w;
    dst->kept = DocSet_Dup(src->kept);
    return Leave(u, kSrcQstnrCopy);
}

int Qstnr_WriteSettingsRecord(const QSTNR_SETTINGS* s, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t b[QSTNR_SETTINGS_SIZE];
    Qstnr_EncodeSettings(*s, b);
    return DocSet_WriteRecord(io, b, int(sizeof b), cs);
}

int Qstnr_ReadSettingsRecord(QSTNR_SETTINGS* s, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    void* block = nullptr;
    int rc = DocSet_ReadRecord(io, &block, cs);
    // The decoder takes exactly 100 bytes from the block, so a shorter one would be read past its
    // end. s is changed only after this test has passed.
    if (!rc && Size(u, block) != long(QSTNR_SETTINGS_SIZE)) rc = 3;
    if (!rc) {
        Qstnr_DecodeSettings(static_cast<const uint8_t*>(block), *s);
    }
    FreeBlk(u, block);
    return rc;
}

// ---- Report settings ----

void Rpt_InitSettings(RPT_SETTINGS* s) {
    std::memset(s, 0, sizeof *s);
    // The label has to be a heap block, not the literal, because Rpt_FreeSettings frees it.
    s->slideLabel = DupStr(U(), "Slide #");
    s->value8 = 9;
    s->value10 = 720;
    s->fillSet = 1;
    s->pageWidth = 760;
    // 601 is 1 + (300 << 1): bit 0 for tabbed text and 300 dots per inch in bits 1-10.
    s->pubOptions = 601;
}

int Rpt_FreeSettings(RPT_SETTINGS* s) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRptFree)) return TopErr(u);
    if (!s) return Fail(u, kSrcRptFree, 0xD003);
    if (s->reportOn) {
        auto* r = static_cast<REPORT_ON*>(s->reportOn);
        RptOn_Free(&r);
        s->reportOn = r;
    }
    s->slideLabel = FreeBlk(u, s->slideLabel);
    s->block28 = FreeBlk(u, s->block28);
    s->html36 = FreeBlk(u, s->html36);
    s->html40 = FreeBlk(u, s->html40);
    s->lastFolder = FreeBlk(u, s->lastFolder);
    s->baseName = FreeBlk(u, s->baseName);
    return Leave(u, kSrcRptFree);
}

int Rpt_DetachSettings(RPT_SETTINGS* s) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRptDetach)) return TopErr(u);
    if (!s) return Fail(u, kSrcRptDetach, 0xD003);
    // These are the flag bits 29-31 that a reader of the stored record clears as well; the mask on
    // the publishing options below likewise keeps only bits 0-10.
    s->flags &= 0x1FFFFFFF;
    s->slideLabel = nullptr;
    s->reportOn = nullptr;
    s->block28 = nullptr;
    s->html36 = nullptr;
    s->html40 = nullptr;
    s->lastFolder = nullptr;
    s->baseName = nullptr;
    s->pubOptions &= 0x7FF;
    return 0;
}

int Rpt_CopySettings(const RPT_SETTINGS* src, RPT_SETTINGS* dst, int keep) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRptCopy)) return TopErr(u);
    if (!src) return 0;
    if (!dst) return Fail(u, kSrcRptCopy, 0xD001);
    *dst = *src;
    Rpt_DetachSettings(dst);
    // Detaching has just cut the upper bits of both words. They are taken from the source again,
    // so a copy in memory keeps what a stored record would lose.
    dst->flags = src->flags;
    dst->pubOptions = src->pubOptions;
    dst->slideLabel = static_cast<char*>(DocSet_Dup(src->slideLabel));
    if (src->reportOn) {
        REPORT_ON* h = nullptr;
        RptOn_Copy(static_cast<const REPORT_ON*>(src->reportOn), &h, keep);
        dst->reportOn = h;
    }
    if (keep) dst->block28 = DocSet_Dup(src->block28);
    dst->html36 = DocSet_Dup(src->html36);
    dst->html40 = DocSet_Dup(src->html40);
    dst->lastFolder = static_cast<char*>(DocSet_Dup(src->lastFolder));
    dst->baseName = static_cast<char*>(DocSet_Dup(src->baseName));
    return Leave(u, kSrcRptCopy);
}

int Rpt_WriteSettings(const RPT_SETTINGS* s, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t b[RPT_SETTINGS_SIZE];
    Rpt_EncodeSettings(*s, b);
    // The record's pointer places are stored as zeros, so the blocks behind it are told apart by
    // their order alone. Each call is made even for a null pointer, because Rpt_ReadSettings reads
    // by position. The block at 28 is not written.
    if (int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs)) return rc;
    if (int rc = TextBlock_Write(io, s->slideLabel, cs)) return rc;
    int rc = RptOn_Write(static_cast<const REPORT_ON*>(s->reportOn), io, cs);
    if (rc) return rc;
    for (const void* p : {s->html36, s->html40})
        if ((rc = io.WriteBlock(p, cs))) return rc;
    for (const char* p : {s->lastFolder, s->baseName})
        if ((rc = TextBlock_Write(io, p, cs))) return rc;
    return 0;
}

int Rpt_ReadSettings(RPT_SETTINGS* s, TILE_RCDIO& io, uint32_t* cs, int doc) {
    MORVELL_UTIL* u = U();
    const int rev = io.Revision();
    void* block = nullptr;
    int rc = DocSet_ReadRecord(io, &block, cs);
    const long size = Size(u, block);
    // A longer block would overrun the 56-byte buffer below, so it is refused with code 3, as is a
    // missing one.
    if (!rc && (!block || size > long(RPT_SETTINGS_SIZE))) rc = 3;
    if (rc) {
        FreeBlk(u, block);
        return rc;
    }
    // Records of older revisions are shorter; they are zero-filled to 56.
    uint8_t rec[RPT_SETTINGS_SIZE] = {};
    std::memcpy(rec, block, size_t(size));
    FreeBlk(u, block);
    Rpt_DecodeSettings(rec, *s);
    // A short record means that the fields at its end hold only filler zeros, and the revision
    // decides which of them get a default. For revisions 2914 to 3003 the publishing options
    // become 601, the same value that Rpt_InitSettings gives.
    const bool grown = size < long(RPT_SETTINGS_SIZE);
    if (grown && rev <= 2913) {
        s->flags &= ~(3u << 8);
        s->pageWidth = 760;
    } else if (grown && rev <= 3003) {
        // Figures as tabbed text, 300 dots per inch.
        s->pubOptions = (s->pubOptions & ~0x7FFu) | 1u | (300u << 1);
    }
    void* h = nullptr;
    if ((rc = io.ReadBlock(&h, cs))) return rc;
    s->slideLabel = static_cast<char*>(h);
    // Files before revision 3000 have one more block after the label. It is read and dropped only
    // to bring the stream to the report-on record.
    if (rev < 3000) {
        h = nullptr;
        rc = io.ReadBlock(&h, cs);
        FreeBlk(u, h);
        if (rc) return rc;
        s->fillSet = 1;
    }
    REPORT_ON* r = nullptr;
    rc = RptOn_Read(io, &r, doc, cs);
    // Stored before the result is tested, so that whatever was read belongs to s and goes when the
    // caller frees the settings.
    s->reportOn = r;
    if (rc) return rc;
    void* tail[4] = {};
    int first = 0, last = -1;
    // The indexes 0-3 stand for the blocks at 36, 40, 44 and 48. Revisions 2914 to 3002 hold only
    // the one at 40, and so does 3003 when its record was short; a full 3003 record and later
    // revisions have all four. Before 2914 last stays -1 and nothing is read.
    if ((rev >= 2914 && rev <= 3002) || (rev == 3003 && grown))
        first = last = 1;
    else if (rev >= 3003)
        last = 3;
    for (int i = first; i <= last && !rc; i++)
        rc = io.ReadBlock(&tail[i], cs);
    // All four are stored even after a failed read, so the blocks already taken are not lost.
    s->html36 = tail[0];
    s->html40 = tail[1];
    s->lastFolder = static_cast<char*>(tail[2]);
    s->baseName = static_cast<char*>(tail[3]);
    if (rc) return rc;
    // Clears flag bits 10-20, eleven bits, for files up to revision 3001.
    if (rev <= 3001) s->flags &= ~(0x7FFu << 10);
    return 0;
}

// ---- Automatic numbering ----

namespace {

// A marker of 'C' becomes the cumulative flag in Doc_InitAutoNum. The style text shows a sample of
// the three levels separated by tabs, while level holds the templates that are stored.
struct PRESET {
    char marker;
    const char* style;
    const char* level[3];
};

// Variables of formatted text: 0xFF 0xD3 n (11 decimal, 12 capital roman,
// 13 small roman, 14 capital letter, 15 small letter).
#define AN_DEC "\xFF\xD3\x0B"
// Text after one of these codes needs a string literal of its own. A hex escape runs on over every
// hex digit that follows, so a B typed directly behind \x0C would become part of the number.
#define AN_ROM "\xFF\xD3\x0C"
#define AN_rom "\xFF\xD3\x0D"
#define AN_LET "\xFF\xD3\x0E"

// Row 0 is the default that Doc_InitAutoNum takes, so the order matters. A template must fit 30
// characters and a style text 50, or SetText cuts it off.
const PRESET kQstnrPresets[4] = {
    {' ', "(1)\t(B)\t(iii)", {"(" AN_DEC ")  ", "(" AN_LET ")  ", "(" AN_rom ")  "}},
    {'C',
     "[1]\t[1.2]\t[1.2.3]",
     {"[" AN_DEC "]  ", "[" AN_DEC "." AN_DEC "]  ", "[" AN_DEC "." AN_DEC "." AN_DEC "]  "}},
    {'C',
     "I:\tI-B:\tI-B-3:",
     {AN_ROM ":  ", AN_ROM "-" AN_LET ":  ", AN_ROM "-" AN_LET "-" AN_DEC ":  "}},
    {' ', "I.\tB.\tiii.", {AN_ROM ".  ", AN_LET ".  ", AN_rom ".  "}},
};

const PRESET kRptPresets[2] = {
    {'C',
     "Figure 1:\tFigure 1-B:\t Figure 1-B-iii:",
     {"Figure " AN_DEC ":  ", "Figure " AN_DEC "-" AN_LET ":  ",
      "Figure " AN_DEC "-" AN_LET "-" AN_rom ":  "}},
    {'C',
     "[1]\t[1.2]\t[1.2.3]",
     {"[" AN_DEC "]  ", "[" AN_DEC "." AN_DEC "]  ", "[" AN_DEC "." AN_DEC "." AN_DEC "]  "}},
};

// An unknown kind gives null and a count of 0, so the count is set in every case and a row test
// against it fails.
const PRESET* Presets(int kind, int* count) {
    *count = kind == 1 ? 4 : kind == 2 ? 2 : 0;
    return kind == 1 ? kQstnrPresets : kind == 2 ? kRptPresets : nullptr;
}

} // namespace

int Doc_AutoNumPresetCount(int kind) {
    int n;
    Presets(kind, &n);
    return n;
}

// Each output may be null when it is not wanted, and none is touched when the row does not exist.
// The texts handed out belong to the constant tables.
bool Doc_AutoNumPreset(int kind, int row, char* marker, const char** styleName,
                       const char* const** templates) {
    int n;
    const PRESET* p = Presets(kind, &n);
    if (row < 0 || row >= n) return false;
    if (marker) *marker = p[row].marker;
    if (styleName) *styleName = p[row].style;
    if (templates) *templates = p[row].level;
    return true;
}

int Doc_InitAutoNum(AUTONUM* a, int kind) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAutoNum)) return TopErr(u);
    int n;
    const PRESET* p = Presets(kind, &n);
    if (!a || !p) return Fail(u, kSrcAutoNum, 0xD005);
    a->indent[0] = a->indent[1] = -32767;
    for (int16_t& s : a->start)
        s = 1;
    // The flag word is changed bit by bit, not set anew: AUTONUM_ON and the bits above 3 keep what
    // the caller had. The record must therefore hold valid flags before the call.
    a->flags &= ~AUTONUM_CUSTOM;
    SetText(a->styleName, p[0].style, sizeof a->styleName);
    for (int i = 0; i < 3; i++)
        SetText(a->level[i], p[0].level[i], sizeof a->level[i]);
    uint32_t cumulative = p[0].marker == 'C' ? uint32_t(AUTONUM_CUMULATIVE) : 0u;
    // A questionnaire also gets the hanging indent, while a report keeps its present setting. With
    // the first rows as they are, kind 1 ends with HANG set and CUMULATIVE clear, and kind 2 with
    // CUMULATIVE set.
    if (kind == 1)
        a->flags = (a->flags & ~(AUTONUM_HANG | AUTONUM_CUMULATIVE)) | AUTONUM_HANG | cumulative;
    else
        a->flags = (a->flags & ~AUTONUM_CUMULATIVE) | cumulative;
    return 0;
}

int Doc_SameAutoNum(const AUTONUM* a, const AUTONUM* b) {
    // Two null pointers count as equal, one null pointer does not.
    if (!a || !b) return a == b;
    if ((a->flags & 0xF) != (b->flags & 0xF)) return 0;
    if (a->indent[0] != b->indent[0] || a->indent[1] != b->indent[1]) return 0;
    if (std::strncmp(a->styleName, b->styleName, sizeof a->styleName)) return 0;
    for (int i = 0; i < 3; i++)
        if (a->start[i] != b->start[i]) return 0;
    // The flags are already known to agree, so either both are custom or neither is. Without the
    // custom bit the style name decides and differing templates are ignored.
    if (a->flags & AUTONUM_CUSTOM)
        for (int i = 0; i < 3; i++)
            if (std::strncmp(a->level[i], b->level[i], sizeof a->level[i])) return 0;
    return 1;
}

// ---- Report option records ----

void Proj_InitExSummOptions(EXSUMM_OPTIONS* o) {
    *o = EXSUMM_OPTIONS{0x38, 0x000C0021, 32, 4, 15, 0, 0};
}

void Proj_InitDataTableOptions(DATATABLE_OPTIONS* o) {
    *o = DATATABLE_OPTIONS{8, 0, 0, 4, 0xFF, 0};
}

int Proj_SameExSummOptions(const EXSUMM_OPTIONS* a, const EXSUMM_OPTIONS* b) {
    if (!a || !b) return a == b;
    return a->bits == b->bits && a->figure == b->figure && a->value8 == b->value8 &&
           a->value12 == b->value12 && a->value14 == b->value14 && a->value16 == b->value16;
}

int Proj_SameDataTableOptions(const DATATABLE_OPTIONS* a, const DATATABLE_OPTIONS* b) {
    if (!a || !b) return a == b;
    // Only the low four bits of the flag set count, so 0xFF and 0x0F are equal. The spare byte is
    // left out too.
    return a->bits == b->bits && a->value4 == b->value4 && a->value8 == b->value8 &&
           a->value12 == b->value12 && ((a->flagSet ^ b->flagSet) & 0x0F) == 0;
}

int Proj_WriteReportOptions(const EXSUMM_OPTIONS* ex, const DATATABLE_OPTIONS* dt, TILE_RCDIO& io,
                            uint32_t* cs) {
    uint8_t a[EXSUMM_OPTIONS_SIZE], b[DATATABLE_OPTIONS_SIZE];
    Proj_EncodeExSummOptions(*ex, a);
    Proj_EncodeDataTableOptions(*dt, b);
    // The Executive Summary record goes first; the reader depends on this order. Neither pointer
    // may be null.
    if (int rc = io.WriteSized(a, int(sizeof a), cs)) return rc;
    return io.WriteSized(b, int(sizeof b), cs);
}

int Proj_ReadReportOptions(EXSUMM_OPTIONS* ex, DATATABLE_OPTIONS* dt, TILE_RCDIO& io,
                           uint32_t* cs) {
    // Both records get their defaults before anything is read, so an early return or a record of
    // unexpected size still leaves usable values.
    Proj_InitExSummOptions(ex);
    Proj_InitDataTableOptions(dt);
    int rev = io.Revision();
    if (rev < 2914) return 0;
    // Records of other sizes (up to what a sized record holds) give the defaults.
    uint8_t buf[0x10000];
    int len = 0;
    if (int rc = io.ReadSized(buf, &len, int(sizeof buf), cs)) return rc;
    if (len == int(EXSUMM_OPTIONS_SIZE)) {
        Proj_DecodeExSummOptions(buf, *ex);
    } else if (len == 16 && rev <= 2915) {
        // A 16-byte record ends before value16. The buffer is not cleared, so the 4 missing bytes
        // are zeroed before 20 are decoded. The value14 that was read is then replaced by its
        // default.
        std::memset(buf + 16, 0, 4);
        Proj_DecodeExSummOptions(buf, *ex);
        ex->value14 = 15;
        ex->value16 = 0;
    }
    // Bits 5-7 form one number, and older files with a value above 4 get 1 instead: bits of 0xE0
    // (7) become 0x20.
    if (rev <= 2915 && ((ex->bits >> 5) & 7) > 4) ex->bits = (ex->bits & ~0xE0u) | (1u << 5);

    if (int rc = io.ReadSized(buf, &len, int(sizeof buf), cs)) return rc;
    if (len == int(DATATABLE_OPTIONS_SIZE)) {
        Proj_DecodeDataTableOptions(buf, *dt);
    }
    // This must come before the next test: with bit 6 cleared, every file of revision 2914 has its
    // bits 4-6 set anew there.
    if (rev <= 2914) dt->bits &= ~0x40u;
    // Unless bit 6 is set and bit 5 clear, bits 4-6 are rewritten together to follow bit 3. A
    // value of 0x08 becomes 0x78, and 0x20 becomes 0, while 0x48 from revision 2915 stays as it
    // is.
    if (rev <= 2915 && (!(dt->bits & 0x40) || (dt->bits & 0x20)))
        dt->bits = (dt->bits & ~0x70u) | ((dt->bits & 0x08) ? 0x70u : 0u);
    return 0;
}
