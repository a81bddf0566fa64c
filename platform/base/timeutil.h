// Time: Windows file times, local time and a monotonic clock.
#pragma once

#include <cstdint>

namespace pbase {

// Local broken-down time, as the system's SYSTEMTIME holds it.
struct LocalTime {
    int year = 0;      // e.g. 2003
    int month = 0;     // 1 to 12
    int dayOfWeek = 0; // 0 Sunday to 6 Saturday
    int day = 0;       // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL; // 1970-01-01 as a file time

uint64_t UnixNsToFileTime(int64_t unixNs);
int64_t FileTimeToUnixNs(uint64_t fileTime);

uint64_t NowFileTime(); // UTC
LocalTime LocalNow();
// Conversions between UTC file times and local broken-down time.
bool FileTimeToLocal(uint64_t fileTime, LocalTime& out);
bool LocalToFileTime(const LocalTime& lt, uint64_t& fileTime);

// Monotonic clock, unaffected by changes of the wall clock.
uint64_t MonotonicNs();
inline uint64_t MonotonicMs() {
    return MonotonicNs() / 1000000ULL;
}

// Milliseconds of the monotonic clock since its first reading in this process,
// like the C run-time clock: small enough that a 32-bit float holds whole
// seconds of it exactly for months.
uint64_t ProcessMs();
// Tests steer ProcessMs: a non-null reader answers in its place until it is
// set back to null.
void SetProcessClock(uint64_t (*nowMs)());

} // namespace pbase
