/*
 * Converts between Unix nanoseconds, file times (100 ns ticks since 1601) and local broken-down
 * time, and reads the wall and monotonic clocks. Conversions to and from local time pass through
 * Unix nanoseconds, with the C library applying the time zone. ProcessMs counts from its own first
 * reading unless a replacement clock is set.
 */
#include "platform/base/timeutil.h"

#include <cstdint>
#include <ctime>

namespace pbase {

uint64_t UnixNsToFileTime(int64_t unixNs) {
    // Floor division keeps times before 1970 right.
    int64_t ticks = unixNs / 100;
    // -150 ns divides to -1 with remainder -50, so the tick becomes -2.
    if (unixNs % 100 < 0) --ticks;
    return uint64_t(int64_t(kFileTimeUnixEpoch) + ticks);
}

int64_t FileTimeToUnixNs(uint64_t fileTime) {
    // File times span far more than 64-bit nanoseconds since 1970 can hold:
    // the ends saturate.
    const int64_t ticks = int64_t(fileTime > uint64_t(INT64_MAX) ? uint64_t(INT64_MAX) : fileTime) -
                          int64_t(kFileTimeUnixEpoch);
    if (ticks > INT64_MAX / 100) return INT64_MAX;
    // File time 0 ends here: its ticks, -116444736000000000, lie below -92233720368547758.
    if (ticks < INT64_MIN / 100) return INT64_MIN;
    return ticks * 100;
}

uint64_t NowFileTime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixNsToFileTime(int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

static void FromTm(const struct tm& t, int ms, LocalTime& out) {
    out.year = t.tm_year + 1900;
    out.month = t.tm_mon + 1;
    out.dayOfWeek = t.tm_wday;
    out.day = t.tm_mday;
    out.hour = t.tm_hour;
    out.minute = t.tm_min;
    out.second = t.tm_sec;
    out.millisecond = ms;
}

LocalTime LocalNow() {
    LocalTime lt;
    FileTimeToLocal(NowFileTime(), lt);
    return lt;
}

bool FileTimeToLocal(uint64_t fileTime, LocalTime& out) {
    int64_t ns = FileTimeToUnixNs(fileTime);
    int64_t sec = ns / 1000000000LL;
    int64_t rem = ns % 1000000000LL;
    // For -1 ns this turns second 0 with remainder -1 into second -1 with 999999999 ns, so the
    // milliseconds are 999 and not negative.
    if (rem < 0) {
        rem += 1000000000LL;
        --sec;
    }
    time_t tt = time_t(sec);
    struct tm t;
    if (!localtime_r(&tt, &t)) return false;
    FromTm(t, int(rem / 1000000), out);
    return true;
}

bool LocalToFileTime(const LocalTime& lt, uint64_t& fileTime) {
    struct tm t = {};
    t.tm_year = lt.year - 1900;
    t.tm_mon = lt.month - 1;
    t.tm_mday = lt.day;
    t.tm_hour = lt.hour;
    t.tm_min = lt.minute;
    t.tm_sec = lt.second;
    // -1 lets mktime decide whether daylight saving time applies.
    t.tm_isdst = -1;
    time_t tt = mktime(&t);
    if (tt == time_t(-1) && !(lt.year == 1969 && lt.month == 12 && lt.day == 31)) return false;
    fileTime = UnixNsToFileTime(int64_t(tt) * 1000000000LL + int64_t(lt.millisecond) * 1000000LL);
    return true;
}

uint64_t MonotonicNs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ULL + uint64_t(ts.tv_nsec);
}

namespace {
uint64_t (*gProcessClock)() = nullptr;
}

uint64_t ProcessMs() {
    if (gProcessClock != nullptr) return gProcessClock();
    // Fixed at the first call that gets here; calls answered by gProcessClock do not start the
    // count.
    static const uint64_t start = MonotonicMs();
    return MonotonicMs() - start;
}

void SetProcessClock(uint64_t (*nowMs)()) {
    gProcessClock = nowMs;
}

} // namespace pbase
