// The survey data file writer (.sde): the questionnaire parts that a
// collection program or answer entry needs, and the answers, in the record
// format of the project file.
//
// File layout:
//   0    sized record of 432 bytes: the header (SDF_HEADER, below)
//   434  4-byte checksum of the header record (its two length bytes and its
//        432 bytes)
//   438  sized record of 31 bytes: the build text
//   then the text styles, the language texts, the pictures, the scales, the
//   question store, the document list, the answers and the preload form
//   record (the trailer).
// SDF_HEADER: 0 text styles, 4 pictures, 8 scales, 12 question store,
//   16 documents, 20 answers, 24 trailer (positions, i32); 28 form count
//   (kind 3 only); 36 the 392-byte project header that the answer database
//   keeps; 428 flag word: bits 0-2 the kind's code (kind - 1), for kind 4 also
//   bit 3 (frame mode 2) and bits 6-15 the document's number.
// Trailer: a 20-byte sized record (0x12345678, the record's length S + 26,
//   form number -1, the 4 option bytes and the 2-byte companion value of the
//   answer-entry settings, 2 zero bytes), the S bytes of the preload form and
//   the 4-byte sum of everything before it in the record, length included.
#pragma once

#include <cstdint>
#include <string>

#include "project/projfile_hdr.h"
#include "util/vellcore.h"

class TILE_RCDIO;
struct PROJECT;
struct DOCUMENT;

constexpr int kSdfHeaderSize = 432;
constexpr uint32_t kSdfFormMagic = 0x12345678;

enum : int {
    SDF_KIND_TEMPLATE = 1, // data file of a published keyed-entry template
    SDF_KIND_EXPORT = 2,   // export of answers
    SDF_KIND_SESSION = 3,  // answer-entry session file
    SDF_KIND_KIOSK = 4,    // data file of a published disk/kiosk document
    SDF_KIND_OTHER = 5,
};

// The header fields this writer fills.
struct SDF_HEADER {
    int32_t pos[7]; // styles, pictures, scales, question store, documents, answers, trailer
    int32_t formCount;
    uint8_t projHeader[kProjHdrSize];
    uint32_t flags;
};
void Sdf_EncodeHeader(const SDF_HEADER& h, uint8_t out[kSdfHeaderSize]);
void Sdf_DecodeHeader(const uint8_t in[kSdfHeaderSize], SDF_HEADER& h);
// The header's layout, as the layout listing keeps it.
std::string Sdf_HeaderLayouts();
// The flag word of a kind (for kind 4 with the document's number and frame
// mode).
uint32_t Sdf_KindFlags(int kind, int docNumber, int frameMode);

// What the writer needs of the layout: the pictures section in its
// survey-data-file form, written at the file position given.
struct SDF_WRITE_HOOKS {
    int (*writePictures)(TILE_RCDIO& io, int64_t position);
};
void Sdf_SetWriteHooks(const SDF_WRITE_HOOKS* hooks); // copied; null clears
const SDF_WRITE_HOOKS& Sdf_WriteHooks();

// Writes the survey data file of the kind at path from the project: 0, or
// an error code (0xD011 for a set reserved flag or kind 4 without a
// document, 0xD005 for a kind outside 1..5, 1 when the file cannot be made,
// MVERR_NO_OPERATION without the pictures' writer, or the first failing
// section's result). The file is written under a
// temporary name in the same folder and put in place when whole: a failure
// leaves no file behind and an older file at path as it was. writeTime,
// when given, receives the file's last-write time. The undo stack is
// emptied. Errors report with source 0x660D.
int Proj_WriteSurveyDataFile(PROJECT* p, void* window, int kind, const char* path, int reserved,
                             DOCUMENT* doc, MV_FILETIME* writeTime);
