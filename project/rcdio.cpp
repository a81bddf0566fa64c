/*
 * Forwards record operations to the utility object, supplying the context's open handle. Neither
 * pointer is tested here, so IsOpen has to hold before an operation on the file is called.
 */
#include "project/rcdio.h"

int PROJ_RCDFILE_IO::Revision() const {
    return f_->nRev;
}

int PROJ_RCDFILE_IO::ReadSized(void* buf, int* len, int max, uint32_t* checksum) {
    // A sized record holds at most 32767 bytes: a larger buffer is that limit.
    return u_->FileReadSizedRcd(f_->hFile, buf, len, int16_t(max < 32767 ? max : 32767), checksum);
}

int PROJ_RCDFILE_IO::WriteSized(const void* data, int len, uint32_t* checksum) {
    // len has to fit int16_t: 32767 is the longest record this call can describe.
    return u_->FileWriteSizedRcd(f_->hFile, data, int16_t(len), checksum);
}

int PROJ_RCDFILE_IO::ReadBlock(void** holder, uint32_t* checksum) {
    // Goes through the context's function because reading a block needs nRev as well as the
    // handle; writing one takes no revision.
    return Proj_RcdFileReadBlock(f_, holder, checksum);
}

int PROJ_RCDFILE_IO::WriteBlock(const void* block, uint32_t* checksum) {
    return u_->FileWriteSHOA(f_->hFile, block, checksum);
}

int PROJ_RCDFILE_IO::ReadBytes(void* buf, int n, uint32_t* checksum) {
    return u_->BlockRead(f_->hFile, n, buf, checksum);
}

int PROJ_RCDFILE_IO::WriteBytes(const void* data, int n, uint32_t* checksum) {
    return u_->BlockWrite(f_->hFile, n, data, checksum);
}

int PROJ_RCDFILE_IO::ReadCS(uint32_t expected) {
    return u_->FileReadCS(f_->hFile, expected);
}

int PROJ_RCDFILE_IO::WriteCS(uint32_t checksum) {
    return u_->FileWriteCS(f_->hFile, checksum);
}

int64_t PROJ_RCDFILE_IO::Position() const {
    return MORVELL_UTIL::FileGetPos(f_->hFile);
}
