// A project-file section built byte by byte as the record file writes it:
// sized records (16-bit length), blocks (32-bit length, or before revision
// 2918 a 16-bit word count) and the byte sum of both, lengths included.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "project/rcd_file.h"
#include "project/rcdio.h"
#include "tests/answers/ans_fixture.h"

struct SectionBytes {
    Bytes b;
    uint32_t cs = 0;
    bool wordBlocks = false; // revisions up to 2917: a 16-bit word count
    void Sum(const Bytes& part) {
        for (uint8_t c : part)
            cs += c;
        b.insert(b.end(), part.begin(), part.end());
    }
    void Sized(const Bytes& rec) {
        Bytes p;
        PutU16(p, uint16_t(rec.size()));
        p.insert(p.end(), rec.begin(), rec.end());
        Sum(p);
    }
    void Block(Bytes data) {
        Bytes p;
        if (wordBlocks) {
            if (data.size() % 2) data.push_back(0);
            PutU16(p, uint16_t(data.size() / 2));
        } else {
            PutU32(p, uint32_t(data.size()));
        }
        p.insert(p.end(), data.begin(), data.end());
        Sum(p);
    }
    Bytes Done() const {
        Bytes out = b;
        PutU32(out, cs);
        return out;
    }
};

// A text block: the text and its zero.
inline Bytes Text(const char* t) {
    return Bytes(t, t + std::strlen(t) + 1);
}

// A block of 4-byte field entries (16-bit target, 16-bit flags).
inline Bytes Fields(std::initializer_list<std::pair<int16_t, uint16_t>> f) {
    Bytes b;
    for (auto& e : f) {
        PutU16(b, uint16_t(e.first));
        PutU16(b, e.second);
    }
    return b;
}

// The 12-byte list header record with its 16-bit count at offset 4.
inline Bytes Header(int16_t count) {
    Bytes h(12, 0);
    h[4] = uint8_t(count & 0xFF);
    h[5] = uint8_t((count >> 8) & 0xFF);
    return h;
}

// A list section of these bytes read from a file (at path) of the revision
// by read, into *holder; the reader's result.
template <class L>
int ReadListSection(MORVELL_UTIL& mu, const std::string& path, const Bytes& section, int rev,
                    int (*read)(TILE_RCDIO&, L**), L** holder) {
    EXPECT_TRUE(pbase::WriteFileAtomic(path, section.data(), section.size()));
    MV_HFILE h = nullptr;
    EXPECT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_READ, &h, 0), 0);
    RCD_FILE rf{};
    Proj_RcdFileInitRead(&rf, h, path.c_str());
    rf.nRev = rev;
    PROJ_RCDFILE_IO io(&mu, &rf);
    const int rc = read(io, holder);
    Proj_RcdFileClose(&rf);
    return rc;
}

// The bytes write gives for the list, written into a file at path.
template <class L>
Bytes WriteListSection(MORVELL_UTIL& mu, const std::string& path, const L* list,
                       int (*write)(const L*, TILE_RCDIO&)) {
    MV_HFILE h = nullptr;
    EXPECT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 1), 0);
    RCD_FILE rf{};
    Proj_RcdFileInitWrite(&rf, h, path.c_str());
    PROJ_RCDFILE_IO io(&mu, &rf);
    EXPECT_EQ(write(list, io), 0);
    Proj_RcdFileCloseWrite(&rf);
    Bytes b;
    pbase::ReadFileBytes(path, b);
    return b;
}
