/*
 * Stores, loads, copies and frees the eight server site records with the blocks they own, joins
 * their entries into upload and download folders, and encrypts the administrative password. Saving
 * encodes the records into one block and then writes the blocks of each site in use; loading
 * follows the same order and brings older revisions to the present form. Both directions pass the
 * password through the ChaCha20 helpers, with a key that GetKey reads from a file or makes. The
 * key folder is shared state, so Site_SetKeyFolder has to come before the first password call that
 * should use another folder.
 */
#include "project/sites.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/random.h"
#include "project/docsettings.h"
#include "project/projutil.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcInit = 0x3451,
    kSrcFree = 0x3452,
    kSrcDetach = 0x3453,
    kSrcPath = 0x3454,
    kSrcWrite = 0x3455,
    kSrcCopy = 0x3456,
};

// The blank at the end is part of the mark: Site_OpenPassword skips sizeof kMark - 1 = 5
// characters and takes the rest as hexadecimal.
const char kMark[] = "ZQ$1 ";
// Empty means the default folder; KeyPath looks at it on each call, so a change takes effect at
// once.
std::string gKeyFolder;

// Turns a missing entry into "", because the callers build a std::string from the result and a
// null pointer would be undefined there.
const char* Entry(const PACKEDSTR* list, int pos) {
    const char* s = PACKEDSTR::GetStr(list, pos);
    return s ? s : "";
}

// ---- ChaCha20 keystream (RFC 8439) ----
uint32_t Rotl(uint32_t v, int n) {
    // n has to lie in 1..31, since a shift by 32 is undefined for a 32-bit value; the callers use
    // 16, 12, 8 and 7.
    return (v << n) | (v >> (32 - n));
}
void QuarterRound(uint32_t* x, int a, int b, int c, int d) {
    // The order inside each line matters: the second half works with the sum that the first half
    // has just stored.
    x[a] += x[b], x[d] = Rotl(x[d] ^ x[a], 16);
    x[c] += x[d], x[b] = Rotl(x[b] ^ x[c], 12);
    x[a] += x[b], x[d] = Rotl(x[d] ^ x[a], 8);
    x[c] += x[d], x[b] = Rotl(x[b] ^ x[c], 7);
}
// Encrypts and decrypts alike, since a second XOR with the same keystream restores the data. Each
// pass covers up to 64 bytes with its own counter: 70 bytes take 64 under counter 1 and 6 under
// counter 2. With n = 0 nothing is touched.
void ChaChaXor(const uint8_t key[32], const uint8_t nonce[12], uint8_t* data, size_t n) {
    for (uint32_t counter = 1; n; counter++) {
        uint32_t s[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
        for (int i = 0; i < 8; i++)
            s[4 + i] = pbase::LoadU32(key + 4 * i);
        // The state holds four constants in words 0-3, the key in 4-11, the counter in 12 and the
        // nonce in 13-15. Only word 12 differs between the blocks of one call.
        s[12] = counter;
        for (int i = 0; i < 3; i++)
            s[13 + i] = pbase::LoadU32(nonce + 4 * i);
        uint32_t x[16];
        std::memcpy(x, s, sizeof x);
        // Ten passes of a column round and a diagonal round make the 20 rounds of the cipher.
        for (int r = 0; r < 10; r++) {
            QuarterRound(x, 0, 4, 8, 12), QuarterRound(x, 1, 5, 9, 13);
            QuarterRound(x, 2, 6, 10, 14), QuarterRound(x, 3, 7, 11, 15);
            QuarterRound(x, 0, 5, 10, 15), QuarterRound(x, 1, 6, 11, 12);
            QuarterRound(x, 2, 7, 8, 13), QuarterRound(x, 3, 4, 9, 14);
        }
        uint8_t block[64];
        // Adding the start state keeps the rounds from being run backwards from a known block to
        // the key. The words are stored low byte first, so the stream is the same on each
        // platform.
        for (int i = 0; i < 16; i++)
            pbase::StoreU32(block + 4 * i, x[i] + s[i]);
        size_t take = n < 64 ? n : 64;
        for (size_t i = 0; i < take; i++)
            data[i] ^= block[i];
        data += take;
        n -= take;
    }
}

std::string KeyPath() {
    std::string folder = gKeyFolder.empty()
                             ? pbase::PathJoin(pbase::ConfigFolder(), "Morvell Software")
                             : gKeyFolder;
    return pbase::PathJoin(folder, "Zentriq5.sitekey");
}

// The key of the user's settings folder, made on first need. The new file is
// restricted to its owner before the key is written into it.
bool GetKey(uint8_t key[32]) {
    std::string path = KeyPath();
    pbase::File f;
    // A key file that opens but does not hold 32 bytes is a failure and is not replaced: a new key
    // could not open the passwords stored under the old one.
    if (f.Open(path, pbase::OpenMode::Read)) return f.Size() == 32 && f.ReadAll(key, 32);
    std::string folder = path.substr(0, path.rfind('/'));
    if (!pbase::DirExists(folder) && !pbase::CreateDir(folder, true)) return false;
    if (!pbase::SecureRandomBytes(key, 32)) return false;
    std::string temp = path + ".new";
    // A temporary file left by an interrupted run would make CreateNew fail.
    pbase::DeleteFile(temp);
    if (!f.OpenPrivate(temp, pbase::OpenMode::CreateNew)) return false;
    bool ok = f.Write(key, 32) && f.Flush();
    // Close stands on the left of && so that it runs even after a failed write.
    ok = f.Close() && ok;
    // Another process may have made the key meanwhile: the first one stays.
    ok = ok && pbase::RenameFile(temp, path, false);
    pbase::DeleteFile(temp);
    if (!ok) {
        // Whatever went wrong above, a key that now stands under the final name is the one to use.
        // It overwrites the random bytes already in the buffer, which no stored password depends
        // on.
        pbase::File again;
        return again.Open(path, pbase::OpenMode::Read) && again.Size() == 32 &&
               again.ReadAll(key, 32);
    }
    return true;
}

// Takes lower-case digits only, the form Site_ProtectPassword writes; -1 makes Site_OpenPassword
// refuse the text.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// True means refuse. "/x", "C:x" and "a/../b" are refused, while "..a" passes because only a whole
// component equal to ".." counts. An empty part is accepted.
bool BadPart(const std::string& part, bool noSeparators) {
    if (part.empty()) return false;
    if (part[0] == '/' || part[0] == '\\' || (part.size() > 1 && part[1] == ':')) return true;
    if (noSeparators && part.find_first_of("/\\") != std::string::npos) return true;
    // A ".." component between separators (or at either end).
    size_t start = 0;
    // The <= admits start == size, which a closing separator produces; the component is then empty
    // and compares unequal to "..".
    while (start <= part.size()) {
        size_t end = part.find_first_of("/\\", start);
        if (end == std::string::npos) end = part.size();
        if (part.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// A hosted site uses its upload folder in both directions and ignores connFolder. The other kinds
// join connection folder (FTP only), definition entry and project folder without adding
// separators, so the parts must bring their own. The access bits and the definition must be set
// beforehand: Site_ReadFrom leaves the access bits clear.
int BuildPath(const SERVER_SITE* s, const char* connFolder, std::string* out, bool upload) {
    if (!out) return 0;
    out->clear();
    if (!s) return 0;
    uint32_t access = s->flags & SITE_ACCESS_MASK;
    std::string user = Entry(s->definition, SITE_DEF_USER);
    std::string uploadFolder = Entry(s->settings, SITE_UPLOAD_FOLDER);
    if (access == SITE_HOSTED) {
        // Both parts become single components of the path, so a separator in either is refused.
        // With user "ann", upload folder "s1" and a load entry of "/srv" the result is
        // "/srv/users/ann/s1/".
        if (BadPart(user, true) || BadPart(uploadFolder, true)) return 0xD005;
        *out = std::string(Entry(s->definition, SITE_DEF_SURVEY_LOAD)) + "/users/" + user + "/" +
               uploadFolder + "/";
        return 0;
    }
    std::string folder = Entry(s->settings, upload ? SITE_UPLOAD_FOLDER : SITE_DOWNLOAD_FOLDER);
    if (BadPart(folder, false)) return 0xD005;
    if (access == SITE_FTP && connFolder) *out = connFolder;
    *out += Entry(s->definition, upload ? SITE_DEF_SURVEY_LOAD : SITE_DEF_PROJECT_LOAD);
    *out += folder;
    return 0;
}

} // namespace

// The stored layout, one description for the reader, the writer and the
// layout listing. The pointer places are zero and a reader leaves the
// record's own (its record starts cleared); flag bits 8-31 are run-time. The
// access kind follows the site definition, which the publishing pages load
// on use: stored clear, it is the reader's of an older file, which takes it
// and clears it once the site is whole.
constexpr pbase::FlagRules kSiteFlagRules = [] {
    pbase::FlagRules r;
    r.runTime = ~uint32_t(0xFF);
    r.readOnly = SITE_ACCESS_MASK;
    return r;
}();

template <class IO> void Fields(IO& io, SERVER_SITE& s) {
    // The order and widths here are the file format: 4 + 4 + 104 + 4 + 4 + 16 + 4 + 4 = 144, which
    // is SERVER_SITE_SIZE.
    io.Zero("util", 4);
    io.FlagBits("flags", s.flags, kSiteFlagRules);
    io.Text("name", s.name);
    io.Zero("settings", 4);
    io.Zero("definition", 4);
    io.Array("lastPublish", s.lastPublish);
    io.Zero("pending1", 4);
    io.Zero("pending2", 4);
}

void Site_Encode(const SERVER_SITE& s, uint8_t* o) {
    pbase::WriteFields(o, SERVER_SITE_SIZE, s);
}

// Clears the whole record first and frees nothing, so a record that still owns blocks must go
// through Doc_FreeSite before it is decoded into.
void Site_Decode(const uint8_t* in, SERVER_SITE& s) {
    std::memset(&s, 0, sizeof s);
    pbase::ReadFields(in, SERVER_SITE_SIZE, s);
}

std::string Site_Layouts() {
    return pbase::LayoutText<SERVER_SITE>("SERVER_SITE", SERVER_SITE_SIZE);
}

// Overwrites the record without freeing its blocks; it is meant for a new record, not for emptying
// a used one.
int Doc_InitSite(SERVER_SITE* s) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcInit)) return TopErr(u);
    if (!s) return Fail(u, kSrcInit, 0xD003);
    std::memset(s, 0, sizeof *s);
    s->util = u;
    return 0;
}

// Gives up the four blocks only. Flags, name and publish times stay, so the site still counts as
// in use afterwards.
int Doc_FreeSite(SERVER_SITE* s) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!s) return Fail(u, kSrcFree, 0xD003);
    s->settings = FreeBlk(u, s->settings);
    s->definition = FreeBlk(u, s->definition);
    s->pending1 = FreeBlk(u, s->pending1);
    s->pending2 = FreeBlk(u, s->pending2);
    return Leave(u, kSrcFree);
}

// Forgets the blocks without freeing them, for a bytewise copy whose pointers still belong to the
// source record. Bits 0-7 of the flags survive; the run-time bits above them are dropped.
int Site_Detach(SERVER_SITE* s) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcDetach)) return TopErr(u);
    if (!s) return Fail(u, kSrcDetach, 0xD003);
    s->settings = nullptr;
    s->definition = nullptr;
    s->pending1 = nullptr;
    s->pending2 = nullptr;
    s->flags &= 0xFF;
    return 0;
}

int Doc_SiteUploadPath(const SERVER_SITE* s, const char* connFolder, std::string* out) {
    return BuildPath(s, connFolder, out, true);
}

int Doc_SiteDownloadPath(const SERVER_SITE* s, const char* connFolder, std::string* out) {
    return BuildPath(s, connFolder, out, false);
}

void Site_ChaCha20Xor(const uint8_t key[32], const uint8_t nonce[12], uint8_t* data, size_t n) {
    ChaChaXor(key, nonce, data, n);
}

// Null or an empty text goes back to the default folder.
void Site_SetKeyFolder(const char* folder) {
    gKeyFolder = folder ? folder : "";
}

std::string Site_KeyPath() {
    return KeyPath();
}

// A new nonce is drawn for each call, so the same password gives a different text every time and
// no keystream is used twice on purpose. An 8-character password becomes 5 + 24 + 16 = 45
// characters. An empty password stays empty and needs no key; on failure the out text is empty.
bool Site_ProtectPassword(const char* clear, std::string* out) {
    out->clear();
    if (!clear || !*clear) return true;
    uint8_t key[32], nonce[12];
    if (!GetKey(key) || !pbase::SecureRandomBytes(nonce, sizeof nonce)) return false;
    std::string data(clear);
    ChaChaXor(key, nonce, reinterpret_cast<uint8_t*>(data.data()), data.size());
    static const char kDigits[] = "0123456789abcdef";
    *out = kMark;
    auto put = [&](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; i++)
            *out += kDigits[p[i] >> 4], *out += kDigits[p[i] & 15];
    };
    put(nonce, sizeof nonce);
    put(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::memset(key, 0, sizeof key);
    return true;
}

bool Site_IsProtected(const char* text) {
    std::string open;
    // A clear text opens to itself, so a different result means the text was protected. One with
    // the mark that fails to open counts as protected too, which keeps Site_WriteAll from
    // encrypting it a second time.
    const bool prot = text && *text && (!Site_OpenPassword(text, &open) || open != text);
    open.assign(open.size(), '\0');
    return prot;
}

bool Site_OpenPassword(const char* stored, std::string* out) {
    out->clear();
    if (!stored) return true;
    size_t mark = sizeof kMark - 1;
    if (std::strncmp(stored, kMark, mark) != 0) {
        *out = stored; // clear, from an older file
        return true;
    }
    std::string hex(stored + mark);
    // Two digits make a byte, and the 12-byte nonce alone takes 24 digits. The 45-character
    // example has 40 digits after the mark: 20 bytes, of which 12 are nonce and 8 password.
    if (hex.size() % 2 || hex.size() < 24) return false;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = Hex(hex[i]), lo = Hex(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes += char(hi * 16 + lo);
    }
    uint8_t key[32];
    if (!GetKey(key)) return false;
    *out = bytes.substr(12);
    ChaChaXor(key, reinterpret_cast<const uint8_t*>(bytes.data()),
              reinterpret_cast<uint8_t*>(out->data()), out->size());
    std::memset(key, 0, sizeof key);
    // The password came from a C string and cannot hold a zero byte, so one here shows a wrong key
    // or altered text. The out text still holds the bytes then, so callers must go by the result.
    return out->find('\0') == std::string::npos;
}

int Site_WriteAll(const SERVER_SITE* sites, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    uint8_t all[SERVER_SITE_SIZE * SERVER_SITE_COUNT];
    for (size_t i = 0; i < SERVER_SITE_COUNT; i++)
        Site_Encode(sites[i], all + SERVER_SITE_SIZE * i);
    // All eight records go out, used or not, because Site_ReadFrom expects exactly 8 * 144 = 1152
    // bytes.
    if (int rc = DocSet_WriteRecord(io, all, int(sizeof all), cs)) return rc;
    for (size_t i = 0; i < SERVER_SITE_COUNT; i++) {
        const SERVER_SITE& s = sites[i];
        if (!(s.flags & SITE_IN_USE)) continue;
        // The password goes out as it is held, protected; one still clear
        // (set by code, not read) is protected here.
        PACKEDSTR* copy = static_cast<PACKEDSTR*>(DocSet_Dup(s.settings));
        const char* pwd = PACKEDSTR::GetStr(copy, SITE_ADMIN_PASSWORD);
        // The replacement is made in the duplicate, so the caller's record is unchanged by a save.
        if (pwd && *pwd && !Site_IsProtected(pwd)) {
            std::string prot;
            // Without a key the save stops here instead of writing the password in clear.
            if (!Site_ProtectPassword(pwd, &prot)) {
                FreeBlk(u, copy);
                return Fail(u, kSrcWrite, 0xD005);
            }
            ReplaceStrIdxPS(&copy, prot.c_str(), SITE_ADMIN_PASSWORD);
        }
        int rc = io.WriteBlock(copy, cs);
        FreeBlk(u, copy);
        // Both calls are made even for a null block, since the reader takes settings, pending1 and
        // pending2 for each site in use. The definition is not written.
        if (rc || (rc = io.WriteBlock(s.pending1, cs)) || (rc = io.WriteBlock(s.pending2, cs)))
            return rc;
    }
    return 0;
}

int Site_ReadAll(SERVER_SITE* sites, TILE_RCDIO& io, uint32_t* cs) {
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    if (rc) {
        FreeBlk(DocSet_Util(), block);
        return rc;
    }
    // Site_ReadFrom takes over the block and frees it on every path.
    return Site_ReadFrom(sites, block, io, cs);
}

int Site_ReadBlock(SERVER_SITE** holder, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    *holder = nullptr;
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    if (rc || !block) {
        FreeBlk(u, block);
        return rc;
    }
    // Memory is counted in sizeof(SERVER_SITE), not in the file's 144 bytes: with 8-byte pointers
    // the packed record takes 164.
    SERVER_SITE* sites = AllocBlk<SERVER_SITE>(u, long(sizeof(SERVER_SITE) * SERVER_SITE_COUNT));
    if (!sites) {
        FreeBlk(u, block);
        return 13;
    }
    *holder = sites;
    // The holder is set before this call, so after a failure the caller still owns the new block.
    return Site_ReadFrom(sites, block, io, cs);
}

int Site_ReadFrom(SERVER_SITE* sites, void* block, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    const int rev = io.Revision();
    int rc = 0;
    // Checked before decoding, which would otherwise read past the end of a short block.
    if (Size(u, block) != long(SERVER_SITE_SIZE * SERVER_SITE_COUNT)) rc = 3;
    for (size_t i = 0; i < SERVER_SITE_COUNT && !rc; i++) {
        Site_Decode(static_cast<const uint8_t*>(block) + SERVER_SITE_SIZE * i, sites[i]);
        sites[i].util = u;
    }
    FreeBlk(u, block);
    if (rc) return rc;
    for (size_t i = 0; i < SERVER_SITE_COUNT; i++) {
        SERVER_SITE& s = sites[i];
        if (!(s.flags & SITE_IN_USE)) continue;
        void* h = nullptr;
        rc = io.ReadBlock(&h, cs);
        // Stored before rc is looked at, so that whatever ReadBlock handed over belongs to the
        // site.
        s.settings = static_cast<PACKEDSTR*>(h);
        // Revision 3005 has one more block between settings and pending1; it is read and dropped
        // to keep the file position and the checksum in step.
        if (!rc && rev == 3005) {
            void* skip = nullptr;
            rc = io.ReadBlock(&skip, cs);
            FreeBlk(u, skip);
        }
        if (!rc) {
            h = nullptr;
            rc = io.ReadBlock(&h, cs);
            s.pending1 = h;
        }
        if (!rc) {
            h = nullptr;
            rc = io.ReadBlock(&h, cs);
            s.pending2 = h;
        }
        if (rc) return rc;
        // The password is held as it is stored, protected (so that a save
        // stores the bytes it read); the clear value of an older file is
        // protected here, once. A value that cannot be opened (another
        // user's key) is dropped.
        PACKEDSTR* list = s.settings;
        const char* pwd = PACKEDSTR::GetStr(list, SITE_ADMIN_PASSWORD);
        std::string open, prot;
        if (pwd && *pwd) {
            if (!Site_OpenPassword(pwd, &open))
                ReplaceStrIdxPS(&list, "", SITE_ADMIN_PASSWORD);
            else if (open == pwd && Site_ProtectPassword(pwd, &prot))
                ReplaceStrIdxPS(&list, prot.c_str(), SITE_ADMIN_PASSWORD);
        }
        open.assign(open.size(), '\0');
        // Up to revision 3008 the hosted upload folder may end in a separator. BuildPath adds its
        // own and refuses one in the part, so "s1/" becomes "s1". This test needs the access bits
        // and so comes before they are cleared.
        if (rev <= 3008 && (s.flags & SITE_ACCESS_MASK) == SITE_HOSTED) {
            std::string up = Entry(list, SITE_UPLOAD_FOLDER);
            if (!up.empty() && (up.back() == '\\' || up.back() == '/')) {
                up.pop_back();
                ReplaceStrIdxPS(&list, up.c_str(), SITE_UPLOAD_FOLDER);
            }
        }
        // ReplaceStrIdxPS takes the address of the pointer and may change it, so the site gets the
        // list back only after the last replacement.
        s.settings = list;
        s.flags &= ~SITE_ACCESS_MASK;
    }
    return Leave(u, kSrcDetach);
}

int Site_CopyAll(const SERVER_SITE* src, SERVER_SITE** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!holder) return Fail(u, kSrcCopy, 0xD002);
    *holder = nullptr;
    if (!src) return 0;
    SERVER_SITE* d = static_cast<SERVER_SITE*>(DocSet_Dup(src));
    if (!d) return Leave(u, kSrcCopy);
    long n = Size(u, d) / long(sizeof(SERVER_SITE));
    // The duplicate still carries the source's pointers. All records are detached before the first
    // block is copied, so that stopping halfway leaves null pointers and not blocks owned by the
    // source.
    for (long i = 0; i < n; i++) {
        Site_Detach(&d[i]);
        d[i].util = u;
    }
    *holder = d;
    for (long i = 0; i < n && !Pending(u); i++) {
        if (!(src[i].flags & SITE_IN_USE)) continue;
        d[i].settings = static_cast<PACKEDSTR*>(DocSet_Dup(src[i].settings));
        d[i].definition = static_cast<PACKEDSTR*>(DocSet_Dup(src[i].definition));
        d[i].pending1 = DocSet_Dup(src[i].pending1);
        d[i].pending2 = DocSet_Dup(src[i].pending2);
    }
    return Leave(u, kSrcCopy);
}

// The number of sites comes from the size of the block, so the holder must point to a block of the
// utility, not to an ordinary array.
int Site_FreeAll(SERVER_SITE** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    SERVER_SITE* s = *holder;
    if (!s) return 0;
    long n = Size(u, s) / long(sizeof(SERVER_SITE));
    for (long i = 0; i < n && !Pending(u); i++)
        Doc_FreeSite(&s[i]);
    // With an error pending the block and the holder are kept, because some sites may still own
    // blocks.
    if (Pending(u)) return Leave(u, kSrcFree);
    *holder = FreeBlk(u, s);
    return Leave(u, kSrcFree);
}
