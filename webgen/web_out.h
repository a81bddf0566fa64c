// The output of every web writer: one buffered file per page, style sheet,
// configuration file or log, and the output cursor through which the text
// converters write into a caller's memory.
//
// WEB_OUT gathers what the writers give it (fragment by fragment, thousands
// per page) in a write buffer of WEB_OUT_BUF_SIZE bytes and hands it to the
// system in blocks of that size. The text goes into a temporary file beside
// the target, which replaces the target when the output is closed; an output
// that fails or is discarded leaves the old target as it was.
//
// Results are the utility library's file results: 0 success, 1 the name is
// unusable or the system refused, 3 a fragment too long for one call, 7 a
// short write (the disk is full). The first failure sticks: every later call
// returns it and writes nothing, and so does WebOut_Close. A failure that
// happens while the buffer is handed over is the result of the write that
// caused the hand-over. Nothing here touches the error-status stack; the
// writers test it before they write.
//
// A writer of a whole site sets a sync batch for its run: the outputs opened
// while it is set replace their targets through the batch (no sync per
// file, each folder synced once when the batch finishes), and so do the
// copies made with WebOut_CopyFile.
#pragma once

#include <cstdint>
#include <string>

class MORVELL_UTIL;
namespace pbase {
class SyncBatch;
}

struct WEB_OUT;

enum : int {
    WEB_OUT_BUF_SIZE = 1 << 20,
    // The longest piece a single call takes: the size of the publish line
    // buffer (Web_LineBuf), terminator included.
    WEB_OUT_PIECE_MAX = 200000,
};

// Opens an output on path (an absolute native path of at most 260
// characters; an existing file is replaced at WebOut_Close). The holder must
// be null; it receives the output. 0 or 1.
int WebOut_Open(const char* path, WEB_OUT** holder);
// Appends a zero-terminated text (nothing for null or empty); 0 or a result.
int WebOut_Write(WEB_OUT* out, const char* text);
// Appends n bytes (zero bytes included).
int WebOut_WriteN(WEB_OUT* out, const char* data, int n);
// Appends a printf-style fragment, formatted straight into the write buffer.
// A fragment of WEB_OUT_PIECE_MAX bytes or more is refused with 3 (nothing
// written).
int WebOut_Printf(WEB_OUT* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Room for a converter to write into: n (1 to WEB_OUT_PIECE_MAX) contiguous
// bytes at the end of the buffered text, valid until the next call on the
// output. Null when the output has failed (result out, when given, holds the
// result). WebOut_Commit then takes the first k bytes written there (k not
// above n); not committing leaves the output unchanged.
char* WebOut_Room(WEB_OUT* out, int n, int* result);
void WebOut_Commit(WEB_OUT* out, int k);

// Hands the rest to the file, closes it and replaces the target with it;
// the holder is cleared. 0, or the first failure (the target is then left
// as it was). A null holder or output does nothing and gives 0.
int WebOut_Close(WEB_OUT** holder);
// Drops the output without touching the target; the holder is cleared.
void WebOut_Discard(WEB_OUT** holder);

// The batch outputs opened from now on replace their targets through (null:
// each output syncs its own replacement); the caller finishes it.
void WebOut_SetBatch(pbase::SyncBatch* batch);
pbase::SyncBatch* WebOut_Batch();
// Copies as MORVELL_UTIL::CopyFileAsNormal does (0, 1, 15 when there is no
// source), the copy replacing its target through the batch when one is set.
int WebOut_CopyFile(MORVELL_UTIL* u, const char* from, const char* to);
// Removes the file, through the batch when one is set (so that the batch
// can put it back).
void WebOut_Delete(const char* path);
// Where the file placed for path is read until the batch commits (see
// pbase::SyncBatch::Where): path itself without a batch.
std::string WebOut_Where(const std::string& path);

// The first failure so far (0 when none), the bytes taken so far, and the
// target path.
int WebOut_Result(const WEB_OUT* out);
int64_t WebOut_Bytes(const WEB_OUT* out);
const char* WebOut_Path(const WEB_OUT* out);

// The output cursor of the text converters: the position to write at (null:
// measure only, nothing is written and only the count grows), the room left
// there in bytes, and the count of what was written (callers use it to tell
// whether anything was). Full is set once a piece did not fit; the
// converters then stop, and the writers built on them write nothing.
struct WEB_OUTCUR {
    char* pos;
    int room;
    int count;
    int full;
};

// Appends a string (nothing for a null or empty string). With a null
// position only the count grows by its length. Otherwise the string must
// leave at least one byte of room (for a terminating zero): then its bytes
// are copied without a terminator, the position advances, the room shrinks
// and the count grows by the length, and the result is 0; else nothing is
// written, full is set and the result is 1.
int Web_OutAppend(WEB_OUTCUR* cur, const char* text);
// The same for n bytes of data.
int Web_OutAppendN(WEB_OUTCUR* cur, const char* data, int n);
// Ends the text at the position with a zero when there is room.
void Web_OutEnd(WEB_OUTCUR* cur);
