// Data pipes and online reports of a web survey.
//
// DATA_PIPE, 64 bytes (little-endian; pointers are 4 zero bytes): 0 utility,
// 4 flags (bits 0-3 kind, bits 16-31 run-time), 8 text file name, 12 SQL
// connection, 16 SQL table, 20 page, 22 delimiter, 24 key question, 26 key
// part, 28 item count, 32 items, 36 name [28]. Field item, 16 bytes: 0
// flags (bits 0-3 kept), 4 question, 6 and 8 sub-numbers, 10 value, 12 text.
// File form: the record; blocks 8, 12, 16 and the items; each item's text.
//
// WEB_RPT, 48 bytes: 0 utility, 4 flags (bits 0-2 content kind, bits 20-31
// run-time), 8 name, 12 report kind, 20 heading, 24 entry count, 28 entries,
// 32 and 36 the items' default values, 40, 42. Entry, 20 bytes: 0 flags, 4
// and 8 values, 12 caption, 16 item reference, 18 unused.
// File form: the record; blocks 8, 20 and the entries; each entry's caption.
// An empty slot of either kind is a block of length 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiles/txsty.h"
#include "util/morvell_util.h"

enum : uint32_t {
    PIPE_UPDATE_ALL = 1u << 11,
    PIPE_REPLACE_IF_EMPTY = 1u << 12,
};

enum : size_t {
    DATA_PIPE_SIZE = 64,
    DATA_PIPE_SIZE_OLD = 60,
    PIPE_ITEM_SIZE = 16,
    WEB_RPT_SIZE = 48,
    WEB_RPT_ENTRY_SIZE = 20,
};

#pragma pack(push, 4)
struct PIPE_ITEM {
    uint32_t flags;
    int16_t question;
    int16_t sub[2];
    int16_t value;
    char* text;
};

struct DATA_PIPE {
    MORVELL_UTIL* util;
    uint32_t flags;
    char* fileName;
    char* connection;
    char* table;
    int16_t page;
    int16_t delimiter;
    int16_t keyQuestion;
    int16_t keyPart;
    int16_t itemCount;
    uint16_t spare30;
    PIPE_ITEM* items; // sized heap block of itemCount items
    char name[28];
};

struct WEB_RPT_ENTRY {
    uint32_t flags;
    uint32_t value4;
    uint32_t value8;
    char* caption;
    uint16_t item;
    uint16_t spare18;
};

struct WEB_RPT {
    MORVELL_UTIL* util;
    uint32_t flags;
    char* name;
    int16_t kind;
    uint16_t spare14;
    uint32_t spare16;
    char* heading;
    int32_t count;
    WEB_RPT_ENTRY* entries; // sized heap block of count entries
    uint32_t value32;
    uint32_t value36;
    int16_t value40;
    int16_t value42;
    uint32_t spare44;
};
#pragma pack(pop)

void Pipe_Encode(const DATA_PIPE& p, uint8_t* out);
void Pipe_Decode(const uint8_t* in, DATA_PIPE& p);
void WebRpt_Encode(const WEB_RPT& r, uint8_t* out);
void WebRpt_Decode(const uint8_t* in, WEB_RPT& r);
// The records' layouts, as the layout listing keeps them.
std::string Pipe_Layouts();

int Pipe_Init(DATA_PIPE* p, int kind);

// The SQL connection text may hold a database password: it is kept in the
// protected form of the administrative password (project/sites.h) in memory
// and in the file, and opened only where the text is used (the pipe sheet,
// the survey configuration). A clear text of an older file is taken as it
// is and written protected.
bool Pipe_ConnIsProtected(const char* text);
// Sets the text protected: 0, or 1 when the key cannot be had.
int Pipe_SetConnection(DATA_PIPE* p, const char* clear);
// false when the stored text cannot be opened (out then empty).
bool Pipe_OpenConnection(const DATA_PIPE* p, std::string* out);
int Doc_FreePipe(DATA_PIPE* p);
int Pipe_Detach(DATA_PIPE* p);
// A null pipe writes a block of length 0.
int Pipe_Write(const DATA_PIPE* p, TILE_RCDIO& io, uint32_t* checksum);
// The record block into a new pipe in the holder (null for an empty slot),
// then its parts. File codes.
int Pipe_Read(DATA_PIPE** holder, TILE_RCDIO& io, uint32_t* checksum);
// The blocks after a record already read and detached.
int Pipe_ReadParts(DATA_PIPE* p, TILE_RCDIO& io, uint32_t* checksum);
int Pipe_FreeHeld(DATA_PIPE** holder);

int WebRpt_New(WEB_RPT** holder);
int WebRpt_SetDefaults(WEB_RPT* r, int keep);
int Doc_FreeWebRpt(WEB_RPT** holder);
int WebRpt_FreeEntries(int32_t* count, WEB_RPT_ENTRY** entries);
int WebRpt_Detach(WEB_RPT* r);
int WebRpt_Write(const WEB_RPT* r, TILE_RCDIO& io, uint32_t* checksum);
int WebRpt_Read(WEB_RPT** holder, TILE_RCDIO& io, uint32_t* checksum);
// Deep copies into a new record in the holder (null for a null source):
// every text block and item or entry, each entry's caption only when its
// bits 0-1 say it has one.
int Pipe_Copy(const DATA_PIPE* src, DATA_PIPE** holder);
int WebRpt_Copy(const WEB_RPT* src, WEB_RPT** holder);
