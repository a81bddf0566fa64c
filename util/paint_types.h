// Records of the painter that the utility object holds: the device-context
// tracker, a FastPaint cache entry, a face entry and the face preferences.
// Included by morvell_util.h ahead of the utility object.
#pragma once

#include <cstdint>
#include <string>
#include <cstddef>

#include "util/paint_win.h"
#include "util/vellcore_export.h"

class MORVELL_UTIL;
struct MV_FILE; // an open record file (morvell_util.h)

#pragma pack(push, 4)

// Face entry, 34 bytes, the same in memory and in files: the NUL-terminated
// face name (empty for a free entry), the pitch-and-family byte and the
// character-set byte of LOGFONT.
struct MV_FACE {
    char name[32];
    uint8_t pitchFamily;
    uint8_t charSet;
};
static_assert(sizeof(MV_FACE) == 34, "face entry layout");

// The tracker of open device contexts, at most 6.
struct VELLCORE_API HDC_TRACK {
    MORVELL_UTIL* util;
    HDC contexts[6];
    HWND windows[6];
    uint32_t createdBits; // bit i: slot i holds a created (not obtained) context
    int32_t peak;

    void Create(const char* driver, const char* device, const char* output, const void* initData,
                HDC* dc);
    void CreateCompatible(HDC like, HDC* dc);
    void Get(HWND wnd, HDC* dc);
    void ReleaseDelete(HWND wnd, HDC* dc, int created);
    void Tracking(int* peak, int* now);
};

// One entry of the FastPaint cache of ready-made picture bitmaps.
struct MV_FASTPAINT {
    int16_t item;
    int16_t width;
    int16_t height;
    HBITMAP bitmap;
};
constexpr int kFastPaintEntries = 13;

// A document's font-face preferences. It owns its five blocks (sized heap
// blocks); renderAs is derived and never stored.
struct VELLCORE_API MV_FACE_PREFS {
    int16_t bestCount[2];
    MV_FACE* bestList[2];
    int16_t targetCount;
    MV_FACE* targetList;
    uint8_t* targetFlags;
    int16_t renderCount;
    int16_t* renderAs;

    void Initialize();
    void DeAlloc();
    void NullPtrs();
    void Copy(MV_FACE_PREFS* dst);
    void SetBest(int list, int n, const char* names, const unsigned char* pitchFamilies,
                 const unsigned char* charSets);
    char* EnumBestNames(int list, int* pos, int skipFirst);
    void SetDesTgt(int n, const char* names, const unsigned char* pitchFamilies,
                   const unsigned char* charSets, const unsigned char* flags);
    // Record-file results (0, or the codes of the record and block
    // readers and writers); the checksum is the running byte sum.
    int FileWrite(MV_FILE* file, uint32_t* checksum);
    int FileRead(MV_FILE* file, int revision, uint32_t* checksum);
};
// The preferences' stored record: the counts (the lists follow it as blocks;
// a reader leaves the record's list pointers and its render count as they
// were). Its layout, as the layout listing keeps it.
constexpr int MV_FACE_PREFS_SIZE = 32;
VELLCORE_API void FacePrefs_Encode(const MV_FACE_PREFS& p, uint8_t out[MV_FACE_PREFS_SIZE]);
VELLCORE_API void FacePrefs_Decode(const uint8_t in[MV_FACE_PREFS_SIZE], MV_FACE_PREFS& p);
VELLCORE_API std::string FacePrefs_Layouts();

#pragma pack(pop)

// A list box or combo box of the caller's (a dialog control of platform/ui
// behind an adapter), filled by the face-list fillers.
class VELLCORE_API MV_LISTCTL {
public:
    virtual ~MV_LISTCTL();
    virtual void ResetContent() = 0;
    virtual int AddString(const char* text, intptr_t data) = 0; // the new item's index
    // The first item whose text starts with text, without regard to case; -1.
    virtual int FindStringPrefix(const char* text) = 0;
    virtual int GetCount() = 0;
    virtual intptr_t GetItemData(int index) = 0;
    virtual void SetCurSel(int index) = 0;
};
typedef MV_LISTCTL CListBox;
typedef MV_LISTCTL CComboBox;

// The font-width cache: 13 slots of a 60-byte LOGFONT key, then 13 tables
// of 256 int32 widths, in one sized heap block.
constexpr int kWidthSlots = 13;
constexpr int kWidthCacheBytes = kWidthSlots * 60 + kWidthSlots * 256 * 4;
