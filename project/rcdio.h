// The record-file operations of the utility library on an open RCD_FILE, as
// the section readers and writers take them.
#pragma once

#include "project/rcd_file.h"
#include "tiles/txsty.h"

class PROJ_RCDFILE_IO : public TILE_RCDIO {
public:
    PROJ_RCDFILE_IO(MORVELL_UTIL* util, RCD_FILE* file) : u_(util), f_(file) {}
    // A context with an open file; the operations need one.
    bool IsOpen() const { return u_ != nullptr && f_ != nullptr && f_->hFile != nullptr; }
    RCD_FILE* File() const { return f_; }

    int Revision() const override;
    int ReadSized(void* buf, int* len, int max, uint32_t* checksum) override;
    int WriteSized(const void* data, int len, uint32_t* checksum) override;
    int ReadBlock(void** holder, uint32_t* checksum) override;
    int WriteBlock(const void* block, uint32_t* checksum) override;
    int ReadBytes(void* buf, int n, uint32_t* checksum) override;
    int WriteBytes(const void* data, int n, uint32_t* checksum) override;
    int ReadCS(uint32_t expected) override;
    int WriteCS(uint32_t checksum) override;
    int64_t Position() const override;

private:
    MORVELL_UTIL* u_;
    RCD_FILE* f_;
};
