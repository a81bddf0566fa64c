// The PIN file: one header line and count records of one fixed length, each
// ending in CR LF. Numbers are decimal, zero-padded.
//
// Revision 1 header (29 bytes): "PIN rev 1," minimum length (3) ',' width w
// (3) ',' count (8) ',' CR LF.
// Revision 2 header (37 bytes): "PIN rev 2," minimum (3) ',' w (3) ',' second
// width m (3) ',' third width t (3) ',' count (8) ',' CR LF.
//
// Record: done flag, ',', invalid flag, ',', 13-character form ID, ',', the
// value padded with blanks to w, ','; in revision 2 then the second field
// padded to m, ',', the third padded to t, ','; then CR LF. So a record is
// w + 21 bytes (revision 1) or w + m + t + 23 bytes (revision 2).
//
// A file is valid only when its header parses, 1 <= minimum <= w <= 200,
// 0 <= m, t <= 200, count >= 1 and the size is exactly header + count
// records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pbase {
class File;
}

constexpr int PIN_MAX_WIDTH = 200;
constexpr int PIN_STATUS_SIZE = 15; // done flag, invalid flag, 13-character form ID
constexpr int PIN_FORM_ID_SIZE = 13;
constexpr size_t PIN_HDR_PROBE = 38; // bytes examined to recognise a header

struct PIN_FILE_HDR {
    int revision = 0; // 1 or 2
    int minLength = 0;
    int width = 0;
    int secondWidth = 0;
    int thirdWidth = 0;
    int32_t count = 0;
};

size_t PinHdr_Length(const PIN_FILE_HDR& h);       // 29 or 37
size_t PinHdr_RecordLength(const PIN_FILE_HDR& h); // with its CR LF
// Reads the header at the start of data (n bytes there): 1 or 2 with h
// filled when it parses and its numbers pass the checks, else 0.
int PinHdr_Parse(const uint8_t* data, size_t n, PIN_FILE_HDR* h);
// As PinHdr_Parse, and the file size must be header + count records.
int PinHdr_Check(const uint8_t* data, size_t n, int64_t fileSize, PIN_FILE_HDR* h);
// The header line for h; revision 2 whenever a second or third width is set.
std::string PinHdr_Format(const PIN_FILE_HDR& h);

// A record with '0' flags, a blank form ID and blank fields.
std::string PinRcd_Template(const PIN_FILE_HDR& h);
// Fills a copy of the template: the status entry (null keeps the template's;
// a blank flag is written '0'), the value and, in revision 2, the second and
// third fields (null or longer texts are cut at their widths).
void PinRcd_Fill(const PIN_FILE_HDR& h, char* rec, const char* status, const char* value,
                 const char* second, const char* third);
// Takes one record apart: status (15 bytes), and the value, second and third
// fields as zero-ended texts without their trailing blanks (buffers of w + 1,
// m + 1 and t + 1 bytes; null skips a field).
void PinRcd_Read(const PIN_FILE_HDR& h, const uint8_t* rec, char* status, char* value, char* second,
                 char* third);

// Reads the first 38 bytes of an open file and checks the header against
// the file's size: 1, 2 or 0. The position is left at the file's start.
int PinFile_TestHeader(pbase::File* f);
