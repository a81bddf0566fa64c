/*
 * Sets up, transfers and closes the record-file context, and reads or skips its size-prefixed
 * blocks. The entry points pass through Ready, directly or by way of Init or Open: a pending error
 * is reported again under the operation's source code and the work is not begun. Failures thus
 * travel on the utility object's error stack, and a 0 result does not by itself prove success. An
 * Init call comes first, since the later operations use the handle it stores.
 */
#include "project/rcd_file.h"

#include <cstring>

#include "platform/base/files.h"

namespace {

constexpr uint16_t kSrcInitRead = 0x310A;
constexpr uint16_t kSrcClose = 0x310B;
constexpr uint16_t kSrcHandOver = 0x310C;
constexpr uint16_t kSrcCloseWrite = 0x310D;
constexpr uint16_t kSrcInitWrite = 0x310E;
constexpr uint16_t kSrcReadBlock = 0x3235;
constexpr uint16_t kSrcSkipBlock = 0x3236;

MORVELL_UTIL* Util() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

// The utility object when no error is pending; null after reporting src
// with the pending code.
MORVELL_UTIL* Ready(uint16_t src) {
    MORVELL_UTIL* u = Util();
    if (uint16_t e = u->ErrStat_GetErr(0)) {
        u->_ErrStat_report(src, e);
        return nullptr;
    }
    return u;
}

bool Init(RCD_FILE* rf, MV_HFILE h, const char* name, uint16_t src) {
    MORVELL_UTIL* u = Ready(src);
    if (!u) return false;
    if (!rf) {
        u->_ErrStat_report(src, MVERR_NULL_OBJECT);
        return false;
    }
    if (!h) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return false;
    }
    // Clearing the whole context leaves nRev and the write time at 0 and the last byte of szName
    // as terminator: strncpy fills at most 260 of the 261 bytes, so a longer name is cut.
    std::memset(rf, 0, sizeof *rf);
    rf->hFile = h;
    if (name) std::strncpy(rf->szName, name, sizeof rf->szName - 1);
    return true;
}

// Checks a context for a block or close operation: reports and returns null
// when it cannot go on.
MORVELL_UTIL* Open(RCD_FILE* rf, uint16_t src) {
    MORVELL_UTIL* u = Ready(src);
    if (!u) return nullptr;
    if (!rf) {
        u->_ErrStat_report(src, MVERR_NULL_OBJECT);
        return nullptr;
    }
    if (!rf->hFile) {
        u->_ErrStat_report(src, MVERR_DATA);
        return nullptr;
    }
    return u;
}

} // namespace

int Proj_RcdFileInitRead(RCD_FILE* rf, MV_HFILE h, const char* name) {
    if (!Init(rf, h, name, kSrcInitRead)) return 0;
    // The time is taken by name: the file behind the handle was opened by
    // that name just before.
    uint64_t t = 0;
    if (pbase::GetWriteTime(rf->szName, t)) {
        rf->ftWrite.dwLowDateTime = uint32_t(t);
        rf->ftWrite.dwHighDateTime = uint32_t(t >> 32);
    }
    return 0;
}

int Proj_RcdFileInitWrite(RCD_FILE* rf, MV_HFILE h, const char* name) {
    Init(rf, h, name, kSrcInitWrite);
    return 0;
}

int Proj_RcdFileClose(RCD_FILE* rf) {
    if (MORVELL_UTIL* u = Open(rf, kSrcClose)) u->FileClose(&rf->hFile);
    return 0;
}

int Proj_RcdFileCloseWrite(RCD_FILE* rf) {
    MORVELL_UTIL* u = Open(rf, kSrcCloseWrite);
    if (!u) return 0;
    bool ok = MORVELL_UTIL::FileFlush(rf->hFile) == 0;
    // FileClose stands left of && so that it runs even after a failed flush; the other order would
    // skip it.
    ok = u->FileClose(&rf->hFile) == 0 && ok;
    return ok ? 0 : pbase::LastErrorIsFull() ? 7 : 1;
}

int Proj_RcdFileHandOver(RCD_FILE* from, RCD_FILE* to) {
    MORVELL_UTIL* u = Ready(kSrcHandOver);
    if (!u) return 0;
    if (!from) {
        u->_ErrStat_report(kSrcHandOver, MVERR_NULL_OBJECT);
    } else if (!to) {
        u->_ErrStat_report(kSrcHandOver, MVERR_NULL_ARG);
    } else if (!from->hFile) {
        u->_ErrStat_report(kSrcHandOver, MVERR_RANGE);
    } else {
        std::memcpy(to, from, sizeof *to);
        // Ownership moves with the copy: with its handle cleared, a later close of from reports
        // MVERR_DATA instead of closing the file that to now holds.
        from->hFile = nullptr;
    }
    return 0;
}

int Proj_RcdFileReadBlock(RCD_FILE* rf, void** block, uint32_t* cs) {
    MORVELL_UTIL* u = Ready(kSrcReadBlock);
    if (!u) return 0;
    if (!rf) {
        u->_ErrStat_report(kSrcReadBlock, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!block) {
        u->_ErrStat_report(kSrcReadBlock, MVERR_NULL_HOLDER);
        return 0;
    }
    // Open repeats the pending-error test but is needed for the handle; coming last, it lets a
    // null holder be reported ahead of a closed file.
    if (!Open(rf, kSrcReadBlock)) return 0;
    return u->FileReadSHOA(rf->hFile, rf->nRev, block, cs);
}

int Proj_RcdFileSkipBlock(RCD_FILE* rf, uint32_t* cs) {
    MORVELL_UTIL* u = Open(rf, kSrcSkipBlock);
    return u ? u->FileSkipSHOA(rf->hFile, rf->nRev, cs) : 0;
}
