// The history and access sections bound to an open record file.
#include "project/projhist.h"
#include "project/rcd_file.h"

namespace {

struct RCD_IO {
    MORVELL_UTIL* u;
    RCD_FILE* file;
};

RCD_IO& Of(void* c) {
    return *static_cast<RCD_IO*>(c);
}

int WriteRcd(void* c, const uint8_t* data, int len, uint32_t* cs) {
    return Of(c).u->FileWriteSizedRcd(Of(c).file->hFile, data, int16_t(len), cs);
}
int WriteBlock(void* c, const void* block, uint32_t* cs) {
    return Of(c).u->FileWriteSHOA(Of(c).file->hFile, block, cs);
}
int WriteCS(void* c, uint32_t cs) {
    return Of(c).u->FileWriteCS(Of(c).file->hFile, cs);
}
int ReadRcd(void* c, uint8_t* buf, int* len, int max, uint32_t* cs) {
    return Of(c).u->FileReadSizedRcd(Of(c).file->hFile, buf, len, int16_t(max), cs);
}
int ReadBlock(void* c, void** block, uint32_t* cs) {
    return Proj_RcdFileReadBlock(Of(c).file, block, cs);
}
int ReadCS(void* c, uint32_t cs) {
    return Of(c).u->FileReadCS(Of(c).file->hFile, cs);
}

// The primitives over the file; a context without an open file gives none, and
// the section functions report it.
PROJ_REC_IO BindIo(RCD_IO* ctx) {
    bool open = ctx->u != nullptr && ctx->file != nullptr && ctx->file->hFile != nullptr;
    return {open ? ctx : nullptr,
            open ? int(ctx->file->nRev) : 0,
            WriteRcd,
            WriteBlock,
            WriteCS,
            ReadRcd,
            ReadBlock,
            ReadCS};
}

} // namespace

int Proj_WriteHistory(PROJ_HISTORY* h, RCD_FILE* file) {
    RCD_IO ctx{h != nullptr ? h->util : nullptr, file};
    PROJ_REC_IO io = BindIo(&ctx);
    return Proj_WriteHistoryIo(h, &io);
}

int Proj_ReadHistory(PROJ_HISTORY* h, RCD_FILE* file) {
    RCD_IO ctx{h != nullptr ? h->util : nullptr, file};
    PROJ_REC_IO io = BindIo(&ctx);
    return Proj_ReadHistoryIo(h, &io);
}

int Proj_WriteAccess(PROJ_ACCESS* a, RCD_FILE* file) {
    RCD_IO ctx{a != nullptr ? a->util : nullptr, file};
    PROJ_REC_IO io = BindIo(&ctx);
    return Proj_WriteAccessIo(a, &io);
}

int Proj_ReadAccess(PROJ_ACCESS* a, RCD_FILE* file) {
    RCD_IO ctx{a != nullptr ? a->util : nullptr, file};
    PROJ_REC_IO io = BindIo(&ctx);
    return Proj_ReadAccessIo(a, &io);
}
