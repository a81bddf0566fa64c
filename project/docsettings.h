// Settings records of documents: the questionnaire settings, the report
// settings, automatic numbering, and the two report option records that the
// document list holds inline.
//
// Stored forms (little-endian, 32-bit layout; pointers are 4 zero bytes):
//  QSTNR_SETTINGS, 100 bytes, one block: 0 flags (bit 0 dot fill, bits 1-3
//    checkbox style, bit 5 welcome page, bit 6 thanks page), 2/4/6 spacing
//    values in twips, 8 "Other" label [26], 34 no-answer label [18],
//    52 run-time pointer, 56 web settings, 60 disk/kiosk settings, 64 a kept
//    block, 68 drop-down prompt [32].
//  RPT_SETTINGS, 56 bytes, one block: 0 flags, 4 slide label, 8 (9),
//    10 (720), 12 report-on record, 16 spare, 20 colour fill set, 22 spare,
//    28 block, 32 page width in pixels, 34 spare, 36/40 HTML publishing
//    blocks, 44 last publishing folder, 48 base file name, 52 publishing
//    options (bit 0 tabbed text, bits 1-10 dots per inch).
//  AUTONUM, 160 bytes: 0 flags, 4 style name [51], 55/86/117 level
//    templates [31], 148/150 indents, 152-156 start numbers, 158 reserved.
//  EXSUMM_OPTIONS, 20 bytes: 0 bits, 4 figure word, 8, 12, 14, 16, 18 spare.
//  DATATABLE_OPTIONS, 16 bytes: 0 bits, 4, 8, 12, 14 flag set, 15 spare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/projutil.h"
#include "tiles/txsty.h"
#include "util/morvell_util.h"

struct DOCUMENT;
struct WEB_SETTINGS;
struct KIOSK_SETTINGS;

enum : size_t {
    QSTNR_SETTINGS_SIZE = 100,
    RPT_SETTINGS_SIZE = 56,
    AUTONUM_SIZE = 160,
    EXSUMM_OPTIONS_SIZE = 20,
    DATATABLE_OPTIONS_SIZE = 16,
};

// One row of the paper defaults, by the measure system of the project.
struct DOC_PAPER_DEFAULTS {
    int16_t paperCode;
    int16_t width, height;
    int16_t margin[4]; // left, right, top, bottom
    int16_t spacing[3];
    int16_t columnGap;
    int32_t fineUnit, snapGrid; // thousandths of a twip
};
// measure 0 metric (A4), 1 inches (Letter).
const DOC_PAPER_DEFAULTS* Doc_GetPaperDefaults(int measure);

// Heap blocks are 4-byte aligned: records are packed to 4, and their pointer
// fields are passed by value, never by address.
#pragma pack(push, 4)
struct QSTNR_SETTINGS {
    uint16_t flags;
    int16_t spacing[3];
    char other[26];
    char noAnswer[18];
    void* runtime;
    WEB_SETTINGS* web;
    KIOSK_SETTINGS* kiosk;
    void* kept; // sized heap block
    char comboPrompt[32];
};

struct RPT_SETTINGS {
    uint32_t flags;
    char* slideLabel;
    int16_t value8;
    int16_t value10;
    void* reportOn;
    uint32_t spare16;
    int16_t fillSet;
    uint16_t spare22;
    uint32_t spare24;
    void* block28;
    int16_t pageWidth;
    uint16_t spare34;
    void* html36;
    void* html40;
    char* lastFolder;
    char* baseName;
    uint32_t pubOptions;
};

struct AUTONUM {
    uint32_t flags;
    char styleName[51];
    char level[3][31];
    int16_t indent[2];
    int16_t start[3];
    int16_t reserved;
};

struct EXSUMM_OPTIONS {
    uint32_t bits;
    uint32_t figure;
    uint32_t value8;
    int16_t value12;
    int16_t value14;
    int16_t value16;
    uint16_t spare18;
};

struct DATATABLE_OPTIONS {
    uint32_t bits;
    uint32_t value4;
    uint32_t value8;
    int16_t value12;
    uint8_t flagSet;
    uint8_t spare15;
};

#pragma pack(pop)

enum : uint32_t {
    AUTONUM_HANG = 1,
    AUTONUM_CUMULATIVE = 2,
    AUTONUM_ON = 4,
    AUTONUM_CUSTOM = 8,
};

// ---- Codecs (pointers are written as zero and read as null) ----
void Qstnr_EncodeSettings(const QSTNR_SETTINGS& s, uint8_t* out);
void Qstnr_DecodeSettings(const uint8_t* in, QSTNR_SETTINGS& s);
void Rpt_EncodeSettings(const RPT_SETTINGS& s, uint8_t* out);
void Rpt_DecodeSettings(const uint8_t* in, RPT_SETTINGS& s);
void Doc_EncodeAutoNum(const AUTONUM& a, uint8_t* out);
void Doc_DecodeAutoNum(const uint8_t* in, AUTONUM& a);
void Proj_EncodeExSummOptions(const EXSUMM_OPTIONS& o, uint8_t* out);
void Proj_DecodeExSummOptions(const uint8_t* in, EXSUMM_OPTIONS& o);
void Proj_EncodeDataTableOptions(const DATATABLE_OPTIONS& o, uint8_t* out);
void Proj_DecodeDataTableOptions(const uint8_t* in, DATATABLE_OPTIONS& o);
// The records' layouts, as the layout listing keeps them.
std::string DocSettings_Layouts();

// ---- Questionnaire settings ----
void Qstnr_InitSettings(QSTNR_SETTINGS* s, const DOC_PAPER_DEFAULTS* paper);
// Frees the web and disk/kiosk settings and the kept block; the record stays.
int Qstnr_FreeSettings(QSTNR_SETTINGS* s);
int Qstnr_DetachSettings(QSTNR_SETTINGS* s);
// Deep copy into dst (overwritten, not freed): the record, then its
// disk/kiosk and web settings; keep is passed on. A disk/kiosk record with a
// link word is not copied (0xD011). A null source leaves dst untouched.
int Qstnr_CopySettings(const QSTNR_SETTINGS* src, QSTNR_SETTINGS* dst, int keep);
// The 100-byte record block alone (the disk/kiosk and web settings and the
// kept block follow it in the document's section). Reading leaves the
// pointers null; a block of another size is 3.
int Qstnr_WriteSettingsRecord(const QSTNR_SETTINGS* s, TILE_RCDIO& io, uint32_t* checksum);
int Qstnr_ReadSettingsRecord(QSTNR_SETTINGS* s, TILE_RCDIO& io, uint32_t* checksum);
// The questionnaire's gap between tiles placed beside each other, in twips
// (its third spacing value); 0 for a document without questionnaire
// settings.
int Qstnr_BesideGap(const DOCUMENT* d);

// ---- Report settings ----
void Rpt_InitSettings(RPT_SETTINGS* s);
int Rpt_FreeSettings(RPT_SETTINGS* s);
int Rpt_DetachSettings(RPT_SETTINGS* s);
// Deep copy into dst (overwritten, not freed): the record, the slide label,
// the report-on record (keep passed on), the four publishing texts, and with
// keep the block at 28. A null source leaves dst untouched.
int Rpt_CopySettings(const RPT_SETTINGS* src, RPT_SETTINGS* dst, int keep);
// The report document's settings in the file: the record block, the slide
// label, the report-on record, the blocks at 36, 40, 44 and 48. File codes.
// doc is the number of the report the settings are read for.
int Rpt_WriteSettings(const RPT_SETTINGS* s, TILE_RCDIO& io, uint32_t* checksum);
int Rpt_ReadSettings(RPT_SETTINGS* s, TILE_RCDIO& io, uint32_t* checksum, int doc = 0);

// ---- Automatic numbering ----
// kind 1 questionnaire, 2 report; 0 or 0xD005.
int Doc_InitAutoNum(AUTONUM* a, int kind);
int Doc_SameAutoNum(const AUTONUM* a, const AUTONUM* b);
// The preset rows of a kind: count, and a row's marker, style name and
// templates (null past the end).
int Doc_AutoNumPresetCount(int kind);
bool Doc_AutoNumPreset(int kind, int row, char* marker, const char** styleName,
                       const char* const** templates);

// ---- Report option records ----
void Proj_InitExSummOptions(EXSUMM_OPTIONS* o);
void Proj_InitDataTableOptions(DATATABLE_OPTIONS* o);
int Proj_SameExSummOptions(const EXSUMM_OPTIONS* a, const EXSUMM_OPTIONS* b);
int Proj_SameDataTableOptions(const DATATABLE_OPTIONS* a, const DATATABLE_OPTIONS* b);
// Sized records of 20 and 16 bytes; reading follows the file's revision
// (before 2914 the defaults, without reading). File codes.
int Proj_WriteReportOptions(const EXSUMM_OPTIONS* ex, const DATATABLE_OPTIONS* dt, TILE_RCDIO& io,
                            uint32_t* checksum);
int Proj_ReadReportOptions(EXSUMM_OPTIONS* ex, DATATABLE_OPTIONS* dt, TILE_RCDIO& io,
                           uint32_t* checksum);

// ---- Block helpers shared by the settings records ----
// Records in heap blocks are packed to 4 bytes, so the address of a pointer
// field is never handed to a function that stores through it: the field's
// value goes through the local via_, which the call names, and is stored
// back. DOCSET_VIA gives the call's result.
#define DOCSET_VIA(field, ...)                                                                     \
    ([&]() {                                                                                       \
        auto* via_ = (field);                                                                      \
        auto rc_ = (__VA_ARGS__);                                                                  \
        (field) = via_;                                                                            \
        return rc_;                                                                                \
    }())
#define DOCSET_VIA_V(field, ...)                                                                   \
    do {                                                                                           \
        auto* via_ = (field);                                                                      \
        __VA_ARGS__;                                                                               \
        (field) = via_;                                                                            \
    } while (0)

// The registered utility object (the program ends without one).
MORVELL_UTIL* DocSet_Util();
// An exact copy of a sized heap block (null for null).
void* DocSet_Dup(const void* block);

// The start that the settings records' constructors share: the pending-error
// rule, the holder, the constructor's own argument check (bad: its error
// code, 0 when the arguments are good), then a zeroed record attached to the
// utility object and put into the holder. Gives the record, or null with the
// constructor's result in *rc.
template <class T> T* DocSet_NewRecord(uint16_t src, T** holder, uint16_t bad, int* rc) {
    MORVELL_UTIL* u = DocSet_Util();
    *rc = 0;
    if (projutil::Refuse(u, src)) {
        *rc = projutil::TopErr(u);
        return nullptr;
    }
    if (!holder || bad) {
        *rc = projutil::Fail(u, src, holder ? bad : uint16_t(0xD002));
        return nullptr;
    }
    T* r = projutil::AllocBlk<T>(u, long(sizeof(T)));
    if (!r) {
        *rc = projutil::Leave(u, src);
        return nullptr;
    }
    r->util = u;
    *holder = r;
    return r;
}

// The start of their deep copies: the same rule and holder check, a null
// source giving a null copy, then the source's bytes as a record of their
// own, detached from the source's blocks, attached and put into the holder.
// Gives the record (its blocks still to be copied), or null with the
// result in *rc.
template <class T>
T* DocSet_CopyRecord(uint16_t src, const T* from, T** holder, int (*detach)(T*), int* rc) {
    MORVELL_UTIL* u = DocSet_Util();
    *rc = 0;
    if (projutil::Refuse(u, src)) {
        *rc = projutil::TopErr(u);
        return nullptr;
    }
    if (!holder) {
        *rc = projutil::Fail(u, src, 0xD002);
        return nullptr;
    }
    *holder = nullptr;
    if (!from) return nullptr;
    T* r = static_cast<T*>(DocSet_Dup(from));
    if (!r) {
        *rc = projutil::Leave(u, src);
        return nullptr;
    }
    detach(r);
    r->util = u;
    *holder = r;
    return r;
}
// Writes a sized heap block of n bytes built by the encoder.
int DocSet_WriteRecord(TILE_RCDIO& io, const uint8_t* bytes, int n, uint32_t* checksum);
// Reads one block into a holder; the caller frees it.
int DocSet_ReadRecord(TILE_RCDIO& io, void** holder, uint32_t* checksum);
// Whether a block read from outside holds a well-formed packed string list
// (every offset and string inside the block); a null block is an empty list.
bool DocSet_ValidPackedStr(const void* block);
