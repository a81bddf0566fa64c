// MORVELL_UTIL, the per-process utility object of Vellcore, and the holder
// P_MORVELL_UTIL through which records reach it.
//
// The program creates one instance, starts it with InitInstance and ends it
// with ExitInstance. From then on the library reports every error to that
// registered instance. The members are grouped by area; each area lives in a
// source file of its own (utilobj.cpp, sho_heap.cpp, strmem.cpp, ...).
//
// Sized heap blocks are 4-byte aligned (the heap's layout has a 4-byte
// overhead per block). A record kept inside a heap block must therefore have
// an alignment of 4 at most: declare such records between
// `#pragma pack(push, 4)` and `#pragma pack(pop)` as P_MORVELL_UTIL is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/gmem.h"
#include "util/paint_types.h"
#include "util/vellcore_export.h"

class MORVELL_UTIL;
class FILE_PROGRESS;
struct PACKEDSTR;
namespace pbase {
class File;
}

// An open file of the record-file operations, made by FileOpen and ended by
// FileClose. Reads go through a read-ahead buffer, so its position is only
// reached through these operations (FileGetPos, SetFilePos).
struct MV_FILE;
typedef MV_FILE* MV_HFILE;

// Access bits of FileOpen.
enum : uint32_t { MV_GENERIC_READ = 0x80000000u, MV_GENERIC_WRITE = 0x40000000u };

// A 64-bit Windows file time (100 ns units since 1601, UTC) in two halves.
struct MV_FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

// Instance handles of the program and of its resources.
typedef void* MV_HINSTANCE;

// Shows the fatal message (caption, text) to the user; installed by the
// program once its user interface exists.
typedef void (*MV_FATAL_HOOK)(const char* caption, const char* text);

// Error codes of the library.
enum : uint16_t {
    MVERR_NULL_ARG = 0xD001,          // a required pointer argument is null
    MVERR_NULL_HOLDER = 0xD002,       // a required holder is null
    MVERR_NULL_OBJECT = 0xD003,       // the object of the operation is null
    MVERR_CALL_FAILED = 0xD004,       // an operation called on the way failed
    MVERR_RANGE = 0xD005,             // argument out of range or inconsistent
    MVERR_LIMIT = 0xD006,             // a size or count limit would be exceeded
    MVERR_DATA = 0xD011,              // the data is not as expected
    MVERR_MISSING_BLOCK = 0xD012,     // a block just allocated is missing
    MVERR_NO_OPERATION = 0xD013,      // an operation installed at start-up is missing
    MVERR_NULL_DEST = 0x5001,         // two-argument copy or append without destination
    MVERR_NO_MEMORY = 0x5901,         // out of memory
    MVERR_RELEASE_REFUSED = 0x590A,   // memory not released while resizing
    MVERR_SHO_NOT_IN_USE = 0xD904,    // freeing a block that is not in use
    MVERR_SHO_HOLDER_FULL = 0xD905,   // allocating into a holder that holds a block
    MVERR_SHO_DAMAGED = 0xD906,       // guard values of a block do not match
    MVERR_SHO_DAMAGED_ALLOC = 0xD907, // the same, found while allocating
    MVERR_SHO_FOREIGN = 0xD909,       // the handle belongs to no chunk
    MVERR_SHO_RELEASE = 0xD90A,       // the system refused to release a large block
    MVERR_ZERO_CODE = 10000,          // stored in place of an error code of 0
    MVERR_STACK_FULL = 10001,         // the stack was full; stored in the last entry
};

// One entry of the error-status stack.
struct MV_ERRENTRY {
    uint16_t wSrc; // module number * 256 + function number
    uint16_t wErr;
};

// One entry of the sized heap's chunk table.
struct _SHO_CHUNK {
    // Bits 0-13 the rover (word position of the header to try first),
    // bit 14 merged, bit 15 large block.
    uint16_t wCtl;
    uint16_t wReserved;
    uint8_t* pMem; // the chunk's memory, or the large block's allocation
};

struct SHO_INDEX; // the heap's private lookup tables (sho_heap.cpp)

#pragma pack(push, 4)
// The holder of the utility pointer that records embed as their first field.
struct VELLCORE_API P_MORVELL_UTIL {
    MORVELL_UTIL* m_pUtil;

    // Stores the pointer; a null pointer ends the program (FatalExit).
    void Initialize(MORVELL_UTIL* util);
    // The utility object to use for this record: the held one, else the
    // registered instance; ends the program when there is neither.
    MORVELL_UTIL* GetUtil() const;
};
#pragma pack(pop)

class VELLCORE_API MORVELL_UTIL {
public:
    // ---- Start, end, fatal exit (utilobj.cpp) ----
    int InitInstance(MV_HINSTANCE hProgram, MV_HINSTANCE hResource, FILE_PROGRESS* progress,
                     const char* product);
    void ExitInstance();
    [[noreturn]] static void FatalExit();
    static void SetFatalExitHook(MV_FATAL_HOOK hook);
    // The instance started last by InitInstance (null before, and after its
    // ExitInstance), and the progress object it was given.
    static MORVELL_UTIL* Registered();
    static FILE_PROGRESS* Progress();

    // ---- Error status (utilobj.cpp) ----
    void _ErrStat_report(uint16_t src, uint16_t err);
    void ErrStat_Clear(uint16_t mode);
    uint16_t ErrStat_GetErr(int depth) const;
    uint16_t ErrStat_GetSrc(int depth) const;
    int ErrStat_HowMany() const;

    // ---- Sized heap (sho_heap.cpp) ----
    // Each returns the holder's value after the operation.
    void* ShoAlloc(void** holder, int32_t n);
    void ShoFree(void** holder);
    int32_t ShoSize(const void* block);
    void* ShoReSize(void** holder, int32_t n);
    void* ShoCopy(void** holder, const void* source);
    void* HeapWalk(int n, long* size, int* large);
    // Walk position: table entry and the address of the current block's
    // header (small) or allocation (large); a null address means "at the
    // first block of the entry".
    int NextHeap(int* chunk, uint8_t** pos);
    int HeapUsage(long* smallBytes, long* allBytes, long* systemBytes, int* smallChunks,
                  int* entries);
    // Makes room for the utility holder in front of a record read from a
    // 2.0 file and fills it: the block grows, or the record's first n bytes
    // move up, by sizeof(P_MORVELL_UTIL).
    void InsertBaseMvIn20(void** holder);
    void InsertBaseMvIn20(void* record, int32_t n);

    template <class T> void* ShoAlloc(T** holder, int32_t n) {
        return ShoAlloc(reinterpret_cast<void**>(holder), n);
    }
    template <class T> void ShoFree(T** holder) { ShoFree(reinterpret_cast<void**>(holder)); }
    template <class T> void* ShoReSize(T** holder, int32_t n) {
        return ShoReSize(reinterpret_cast<void**>(holder), n);
    }
    template <class T> void* ShoCopy(T** holder, const void* source) {
        return ShoCopy(reinterpret_cast<void**>(holder), source);
    }

    // ---- Strings and memory (strmem.cpp) ----
    // Lengths and limits count characters without the terminator.
    void StrCpy(char* dst, const char* src);
    int StrCpy(char* dst, const char* src, int n);
    void StrCat(char* dst, const char* src);
    int StrCat(char* dst, const char* src, int n);
    int StrCatEllipsis(char* dst, const char* ptc, int n);
    int StrLen(const char* text) const;
    int StrCmp(const char* a, const char* b) const;
    static int StrCmpi(const char* a, const char* b);
    char* StrChr(const char* text, int ch) const;
    char* StrStr(const char* text, const char* pattern, int ignoreCase) const;
    void Trim(char* text);
    void TrimAnsiCrLf(char* text, int controls);
    void TrimPtcCrLf(char* ptc, int controls);
    void PtcCpyEllipsis(char* dst, const char* ptc, int n);
    void PadStr(char* text, int n);
    void MemMove(void* dst, const void* src, int32_t n);
    void MemSet(void* dst, int value, int32_t n);
    int MemCmp(const void* a, const void* b, int32_t n);
    void GlobalCpy(HGMEM* holder, HGMEM source);
    void GlobalCpy(HGMEM* holder, const void* source, int32_t n);
    int GlobalCmp(HGMEM a, HGMEM b);
    void ShoStrCpy(char** holder, const char* text);
    void ShoStrCat(char** holder, const char* text);

    // ---- Record files (rcdfile.cpp) ----
    // Results: 0 success, 1 refused by the system or a name not acceptable,
    // 2 (MakeNewDir) nothing created, 3 a stored length out of range or a
    // checksum mismatch, 5 the file ended early, 7 a short write, 13 no
    // global memory, 15 (CopyFileAsNormal) no source file. The optional
    // checksum is a running byte sum of everything read or written,
    // length fields included.
    int FileOpen(const char* name, uint32_t access, MV_HFILE* holder, int create);
    int FileClose(MV_HFILE* holder);
    int FileReadSizedRcd(MV_HFILE h, void* buf, int* outLen, int16_t max, uint32_t* cs);
    int FileWriteSizedRcd(MV_HFILE h, const void* data, int16_t len, uint32_t* cs);
    int FileSkipSizedRcd(MV_HFILE h, int n, uint32_t* cs);
    int BlockRead(MV_HFILE h, int32_t n, void* buf, uint32_t* cs);
    int BlockWrite(MV_HFILE h, int32_t n, const void* data, uint32_t* cs);
    int SkipBlock(MV_HFILE h, int32_t n, uint32_t* cs);
    int AsciiWrite(MV_HFILE h, const char* text, int terminator);
    int SetFilePos(MV_HFILE h, int64_t pos);
    static int64_t FileGetPos(MV_HFILE h); // -1 for null
    static int FileFlush(MV_HFILE h);      // pushes the written bytes to the disk; 0 or 1
    // The platform's file behind a handle, for the services that work on the
    // open file itself (mapping it); null for null.
    static const pbase::File* FileObject(MV_HFILE h);
    // From now on the writes of h gather in a 64 KB buffer and reach the
    // file at a flush, a seek, a read or the close (for a file written
    // anew); a failure is reported there, and by every write after it.
    static void FileGatherWrites(MV_HFILE h);
    int FileWriteCS(MV_HFILE h, uint32_t cs);
    int FileReadCS(MV_HFILE h, uint32_t expected);
    static uint32_t ChecksumStr(const char* text);
    static uint32_t ChecksumBlk(const void* data, int32_t n);
    // Size-prefixed heap blocks: a 4-byte length (revision numbers above
    // 2917), or a 16-bit word count (1000 to 2917, read only).
    int FileWriteSHOA(MV_HFILE h, const void* block, uint32_t* cs);
    int FileReadSHOA(MV_HFILE h, int rev, void** holder, uint32_t* cs);
    int FileSkipSHOA(MV_HFILE h, int rev, uint32_t* cs);
    int FileWriteGlobal(MV_HFILE h, HGMEM g, uint32_t* cs);
    int FileReadGlobal(MV_HFILE h, HGMEM* holder, uint32_t* cs);
    int ParseFileName(const char* path, char* folder, char* name, char* ext);
    static int FileExists(const char* name);
    int MakeNewDir(const char* path);
    static int RevToInt(const char* rev);
    int CopyFileAsNormal(const char* from, const char* to);
    int EraseFile(const char* name);
    int RenameFile(const char* from, const char* to);
    static void TempFileName(const char* folder, const char* prefix, const char* ext, char* out);
    // A packed string list in the 2.0 layout, converted (packedstr.cpp).
    int FileReadPkStr20(MV_HFILE h, PACKEDSTR** holder, uint32_t* cs);

    // ---- Clipboard buffers (clipbuf.cpp) ----
    // Items are written and read through a cursor that each call advances.
    // The readers take the end of the buffer: an item that runs past it is
    // not read (0xD011) and the cursor stays.
    int SizeClipStr(const char* text, uint16_t flags);
    void ToClipStr(unsigned char** cursor, const char* text, uint16_t flags);
    void FromClipStr(unsigned char** cursor, const unsigned char* end, char* out, int n);
    void FromClipShoStr(unsigned char** cursor, const unsigned char* end, char** holder, int n);
    int32_t SizeClipSHOA(const void* block);
    void ToClipSHOA(unsigned char** cursor, const void* block);
    void FromClipSHOA(unsigned char** cursor, const unsigned char* end, void** holder);

    // ---- Counted arrays (arrays.cpp) ----
    // A block of elements of size bytes, 1-based positions; the count is the
    // caller's.
    void ArrayInsert(void** holder, const void* elem, int pos, int size, short* count);
    void ArrayDelete(void** holder, void* out, int pos, int size, short* count);
    void ArrayReplace(void* block, void* elem, int pos, int size, short count);

    // ---- Formatted-text codes (ptc.cpp) ----
    int CodeLen(const char* code);
    int PtcToAnsi(char* out, const char* ptc, int limit);
    int NumPlainTextChars(const char* ptc);
#include "util/ptc_members.h" // formatted text and web-form names (ptc.cpp, scanhtml.cpp)

    // ---- Data ----
    char m_szProduct[50];
    MV_HINSTANCE m_hProgram;
    MV_HINSTANCE m_hResource;
    MV_ERRENTRY m_ErrStack[256];
    int16_t m_nErrTop; // -1 when empty, at most 255
    _SHO_CHUNK* m_pShoChunks;
    int16_t m_nShoChunks;
    SHO_INDEX* m_pShoIndex;

#include "util/paint_members.inc"
};

// Walks the whole heap so that any damaged block is reported on the stack.
VELLCORE_API void HeapCheck();

// Conversions between the ANSI code page (Windows-1252) and UTF-16; size is
// the destination's size in characters (bytes for ANSI), terminator
// included; a longer text is cut.
VELLCORE_API void AnsiToUnicode(char16_t* dst, const char* src, int size);
VELLCORE_API void UnicodeToAnsi(char* dst, const char16_t* src, int size);

// Flags of the clipboard string items.
enum : uint16_t { CLIP_TAB = 1, CLIP_CRLF = 2, CLIP_TERM = 4, CLIP_PTC = 8 };

// File times: split into local (or, with asIs, the time as given) date and
// time fields at the DOS resolution of 2 seconds; compare; format.
VELLCORE_API void SplitFileTime(const MV_FILETIME* ft, int* day, int* month, int* year, int* hour,
                                int* minute, int* second, int asIs);
VELLCORE_API int IsFileTimeEmpty(const MV_FILETIME* ft);
VELLCORE_API int IsFileTimeEqual(const MV_FILETIME* a, const MV_FILETIME* b);
VELLCORE_API int CompFileTimeToSec(const MV_FILETIME* a, const MV_FILETIME* b);
VELLCORE_API void FmtFileTime(const MV_FILETIME* ft, int style, char* out);

// Calendar tables; entry 0 of the month tables is empty.
VELLCORE_API extern const char MonthAbbrev[13][4];
VELLCORE_API extern const char MonthFullName[13][10];
VELLCORE_API extern const int16_t MonthDays[13];
VELLCORE_API extern const char WeekdayName[7][4];
