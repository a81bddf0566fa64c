// Server sites of a paged web survey: eight SERVER_SITE records, each the
// project's own settings for one site definition of the user's profile.
//
// SERVER_SITE, 144 bytes (little-endian; pointers are 4 zero bytes): 0
// utility, 4 flags (bit 0 in use, bits 1-3 access kind: 2 local disk, 4
// remote FTP, 6 hosting service), 8 site name [104], 112 project settings
// (PACKEDSTR), 116 site definition (PACKEDSTR, run time only), 120 two file
// times of the last publish, 136 and 140 pending-upload blocks.
// The eight records are one 1152-byte block in the file, followed, for each
// record in use, by its blocks 112, 136 and 140.
//
// The administrative password (settings entry 6) is stored protected: "ZQ$1 "
// (a blank, which no password holds), then in hexadecimal a 12-byte nonce
// and the password under the ChaCha20 keystream of a 32-byte key kept in the
// user's settings folder (mode 0600). It is held in memory as stored; a clear
// value of an older file is protected as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiles/txsty.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

enum : size_t { SERVER_SITE_SIZE = 144, SERVER_SITE_COUNT = 8 };
enum : uint32_t {
    SITE_IN_USE = 1,
    SITE_ACCESS_MASK = 0xE,
    SITE_LOCAL = 2,
    SITE_FTP = 4,
    SITE_HOSTED = 6,
};
// Positions in the project settings and in the site definition.
enum : int {
    SITE_PUBLISH_FOLDER = 0,
    SITE_BASE_NAME = 1,
    SITE_UPLOAD_FOLDER = 2,
    SITE_DOWNLOAD_FOLDER = 3,
    SITE_ADMIN_PASSWORD = 6,
    SITE_DEF_USER = 1,
    SITE_DEF_SURVEY_LOAD = 9,
    SITE_DEF_PROJECT_LOAD = 10,
};

#pragma pack(push, 4)
struct SERVER_SITE {
    MORVELL_UTIL* util;
    uint32_t flags;
    char name[104];
    PACKEDSTR* settings;
    PACKEDSTR* definition;
    uint32_t lastPublish[4]; // two FILETIMEs, low word first
    void* pending1;
    void* pending2;
};
#pragma pack(pop)

void Site_Encode(const SERVER_SITE& s, uint8_t* out);
void Site_Decode(const uint8_t* in, SERVER_SITE& s);
// The record's layout, as the layout listing keeps it.
std::string Site_Layouts();

int Doc_InitSite(SERVER_SITE* s);
int Doc_FreeSite(SERVER_SITE* s);
int Site_Detach(SERVER_SITE* s);
// Copies the eight records into a new block (null for a null source); each
// site in use gets its own copies of its blocks.
int Site_CopyAll(const SERVER_SITE* src, SERVER_SITE** holder);
// Frees each site's blocks, then the block, and clears the holder.
int Site_FreeAll(SERVER_SITE** holder);

// The folders the upload and download pages use; connFolder is the folder
// the FTP connection reported (null without a connection). The out text is
// emptied first. A folder part from the project file that is absolute or
// holds "..", and for the hosting service a user name or upload folder with
// a separator, is refused: 0xD005 and an empty text. 0 otherwise.
int Doc_SiteUploadPath(const SERVER_SITE* s, const char* connFolder, std::string* out);
int Doc_SiteDownloadPath(const SERVER_SITE* s, const char* connFolder, std::string* out);

// The folder of the key file (the user's settings folder by default).
void Site_SetKeyFolder(const char* folder);
// The file that holds the key.
std::string Site_KeyPath();
// Protects or opens an administrative password; false when the key cannot be
// had or the protected text is malformed. A text without the mark is clear.
bool Site_ProtectPassword(const char* clear, std::string* out);
bool Site_OpenPassword(const char* stored, std::string* out);
// Whether a non-empty text is in the protected form (or cannot be opened).
bool Site_IsProtected(const char* text);

// The ChaCha20 keystream (RFC 8439, block counter from 1) over data.
void Site_ChaCha20Xor(const uint8_t key[32], const uint8_t nonce[12], uint8_t* data, size_t n);

// The eight records (sites holds SERVER_SITE_COUNT). File codes.
int Site_WriteAll(const SERVER_SITE* sites, TILE_RCDIO& io, uint32_t* checksum);
int Site_ReadAll(SERVER_SITE* sites, TILE_RCDIO& io, uint32_t* checksum);
// A block of length 0 gives a null holder; otherwise a new block of the
// eight records, read as Site_ReadAll.
int Site_ReadBlock(SERVER_SITE** holder, TILE_RCDIO& io, uint32_t* checksum);
// The eight records from a block already read (freed here), then the blocks
// of the sites in use.
int Site_ReadFrom(SERVER_SITE* sites, void* block, TILE_RCDIO& io, uint32_t* checksum);
