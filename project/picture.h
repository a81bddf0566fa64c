// Pictures: the project's picture list and its pictures. A picture is
// linked (it names an image file; the project file keeps the name) or
// embedded (the project file keeps its image as a packed DIB). Everything
// else refers to a picture by its 1-based number in the list.
//
// PICTURE, stored as 36 bytes (little-endian; pointer places are 4 bytes
// that readers ignore): 0 utility, 4 flags, 8 reserved word, 12 name,
// 16 image, 20 height and 24 width in twips, 28 height and 32 width in
// pixels.
//
// Errors go to the utility object's stack under module 5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/vellcore.h"

// Flag bits of a picture.
enum : uint32_t {
    PIC_USED = 0x01,      // the list slot holds a picture
    PIC_LINKED = 0x02,    // loaded from the file its name names
    PIC_RAW = 0x04,       // the image is a plain heap block (file record: no name block)
    PIC_MISSING = 0x08,   // the linked file was not found
    PIC_BAD = 0x10,       // file or bytes exist but no reader accepts them
    PIC_BUSY = 0x20,      // being loaded or read; not drawn
    PIC_FROM_GIF = 0x40,  // loaded from a GIF, or a TIFF of compression 5
    PIC_FROM_JPEG = 0x80, // loaded from a JPEG
};

constexpr int kPicRcdSize = 36;
constexpr int kPicNameMax = 260;

// The picture's image: a packed DIB (header, colour table, pixel bits) that
// the picture readers made (render/pic_draw draws it).
class MV_SECDIB {
public:
    // Takes a packed DIB; false (and empty) when it is not a usable one.
    bool SetPacked(std::vector<uint8_t> dib);
    // Reads the bytes of a picture file with one reader; the readers' result
    // (0 when taken). tiffCompression receives the TIFF compression code.
    int LoadAs(const uint8_t* data, size_t size, int kind, int* tiffCompression);
    void TakeOver(MV_SECDIB& other); // other is left empty
    void Clear();

    bool Empty() const { return dib_.empty(); }
    const uint8_t* Header() const { return dib_.empty() ? nullptr : dib_.data(); }
    const uint8_t* Bits() const { return dib_.empty() ? nullptr : dib_.data() + headBytes_; }
    size_t HeaderBytes() const { return headBytes_; } // header and colour table
    size_t BitsBytes() const { return dib_.size() - headBytes_; }
    const std::vector<uint8_t>& Packed() const { return dib_; }
    int Width() const;
    int Height() const;
    int BitCount() const;
    // The row width of the pixel bits in pixels, padded as the rows are.
    int PaddedWidth() const;
    // The header's image size, resolution (pixels per metre).
    int32_t ImageSize() const;
    int32_t XPelsPerMeter() const;
    int32_t YPelsPerMeter() const;

private:
    std::vector<uint8_t> dib_;
    size_t headBytes_ = 0;
};

#pragma pack(push, 4)
struct PICTURE {
    P_MORVELL_UTIL util;
    uint32_t flags;
    uint32_t reserved;
    char* name;  // heap string
    void* image; // MV_SECDIB, or with PIC_RAW a heap block of bytes
    int32_t heightTw;
    int32_t widthTw;
    int32_t heightPx;
    int32_t widthPx;
};

struct PIC_LIST {
    P_MORVELL_UTIL util;
    int16_t count;
    PICTURE* slots; // heap block of count pictures; picture n is slot n - 1
};
#pragma pack(pop)

void Pic_EncodeRcd(const PICTURE& p, uint8_t out[kPicRcdSize]);
// Reads flags, reserved word and sizes; the pointer places come back null.
void Pic_DecodeRcd(const uint8_t in[kPicRcdSize], PICTURE& p);
// The record's layout, as the layout listing keeps it.
std::string Pic_Layouts();

MV_SECDIB* Pic_Image(const PICTURE* p); // null for a raw picture or none

// ---- One picture ----
void Pic_Init(PICTURE* p, int raw);
void Pic_Free(PICTURE* p);
void Pic_Clear(PICTURE* p);
// Lets go of the record's blocks (a copy of it holds them now) and clears
// what a reader clears.
void Pic_Detach(PICTURE* p);
void Pic_Copy(const PICTURE* source, PICTURE* target);
int Pic_IsEmpty(const PICTURE* p);
void Pic_GetPixelSize(const PICTURE* p, int* width, int* height);
MV_SECDIB* Pic_GetImage(PICTURE* p);
void Pic_FreeImage(PICTURE* p);
void Pic_CalcSize(PICTURE* p, int fallbackDpi);
// out holds kPicNameMax + 1 bytes.
int Pic_FindFile(PICTURE* p, char* out, const char* name, const char* folderPath);
int Pic_LoadFile(PICTURE* p, const char* name, const char* folderPath);
int Pic_SetDib(PICTURE* p, const void* dib, int32_t length);
int Pic_IsEqual(const PICTURE* listPic, const PICTURE* other);

// ---- Image objects ----
// block: 14 spare bytes, then length bytes of a packed DIB.
int Pic_DibFromMem(MV_SECDIB* image, uint8_t* block, int32_t length);
// The packed DIB in a new heap block (*block must be null); the length.
int32_t Pic_PackDib(const MV_SECDIB* image, void** block, int jpegRule, int32_t* length);
int Pic_DibEqual(const MV_SECDIB* a, const MV_SECDIB* b);

// ---- The list ----
void Pic_NewList(PIC_LIST** out, int count, int raw);
void Pic_FreeList(PIC_LIST** list);
void Pic_CopyList(const PIC_LIST* source, PIC_LIST** out);
PICTURE* Pic_Get(PIC_LIST* list, int n); // null outside 1..count
int Pic_AddToList(PIC_LIST* list, PICTURE* p);
void Pic_PurgeUnused(PIC_LIST* list);
// folder: the project file's path or folder; null takes the open project's.
int Pic_ReloadLinked(PIC_LIST* list, const char* folder = nullptr);

// The open project's list, and the folder its linked names are relative to
// (the project file's path; empty without one).
PIC_LIST* Pic_ProjectList();
const char* Pic_ProjectPath();

struct PROJ_MGR_OPS;
extern const PROJ_MGR_OPS Pic_ListMgrOps;
