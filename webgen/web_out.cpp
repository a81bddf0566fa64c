#include "webgen/web_out.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/files.h"
#include "platform/base/random.h"
#include "project/projutil.h"

struct WEB_OUT {
    std::string path;
    std::string temp;
    pbase::File file;
    pbase::SyncBatch* batch = nullptr;
    // The write buffer grows as the text does, up to WEB_OUT_BUF_SIZE: most
    // pages are a few kilobytes, and a buffer of the full size for each
    // made the allocator map and give back a megabyte for every page.
    std::unique_ptr<char[]> buf;
    int size = 0;
    int used = 0;
    int result = 0;
    int64_t bytes = 0;
};

namespace {

constexpr size_t kMaxPath = 260;

pbase::SyncBatch* g_batch = nullptr;

int WriteResult() {
    return pbase::LastErrorIsFull() ? 7 : 1;
}

constexpr int kFirstBuffer = 32 << 10;

// Room in the buffer for n more bytes (used + n at most WEB_OUT_BUF_SIZE).
char* Reserve(WEB_OUT* out, int n) {
    const int need = out->used + n;
    if (need > out->size) {
        int size = out->size ? out->size : kFirstBuffer;
        while (size < need)
            size = size > WEB_OUT_BUF_SIZE / 2 ? WEB_OUT_BUF_SIZE : size * 2;
        std::unique_ptr<char[]> grown(new char[size_t(size)]);
        if (out->used) std::memcpy(grown.get(), out->buf.get(), size_t(out->used));
        out->buf = std::move(grown);
        out->size = size;
    }
    return out->buf.get() + out->used;
}

// Hands the buffered text to the file; the first failure sticks.
int Drain(WEB_OUT* out) {
    if (out->result) return out->result;
    if (out->used && !out->file.Write(out->buf.get(), size_t(out->used)))
        out->result = WriteResult();
    out->used = 0;
    return out->result;
}

// The file the text goes into: in a staging folder of the batch, the
// target's own name there; else (or when the batch placed that name
// already) a name beside it that no other file holds:
// ".<name>.<8 hex>.zqw~".
bool OpenTemp(WEB_OUT* out) {
    const std::string at = out->batch ? out->batch->Where(out->path) : out->path;
    if (at != out->path) {
        out->temp = at;
        if (out->file.Open(at, pbase::OpenMode::CreateNew)) return true;
        if (pbase::LastError() != EEXIST) return false;
    }
    size_t slash = at.rfind('/');
    std::string folder = at.substr(0, slash + 1), name = at.substr(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint32_t r = 0;
        if (!pbase::SecureRandomBytes(&r, sizeof r))
            r = uint32_t(pbase::CRand()) * 65599u + attempt;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.zqw~", r);
        out->temp = folder + "." + name + suffix;
        if (out->file.Open(out->temp, pbase::OpenMode::CreateNew)) return true;
        if (pbase::LastError() != EEXIST) break;
    }
    out->temp.clear();
    return false;
}

} // namespace

int WebOut_Open(const char* path, WEB_OUT** holder) {
    if (!holder || *holder || !path) return 1;
    size_t n = std::strlen(path);
    if (n < 2 || n > kMaxPath || path[0] != '/' || path[n - 1] == '/') return 1;
    auto* out = new WEB_OUT;
    out->path = path;
    out->batch = g_batch;
    if (!OpenTemp(out)) {
        delete out;
        return 1;
    }
    *holder = out;
    return 0;
}

int WebOut_WriteN(WEB_OUT* out, const char* data, int n) {
    if (!out) return 1;
    if (out->result) return out->result;
    if (n <= 0 || !data) return 0;
    if (out->used + n > WEB_OUT_BUF_SIZE) {
        if (Drain(out)) return out->result;
        if (n >= WEB_OUT_BUF_SIZE) {
            if (!out->file.Write(data, size_t(n))) return out->result = WriteResult();
            out->bytes += n;
            return 0;
        }
    }
    std::memcpy(Reserve(out, n), data, size_t(n));
    out->used += n;
    out->bytes += n;
    return 0;
}

int WebOut_Write(WEB_OUT* out, const char* text) {
    return WebOut_WriteN(out, text, text ? int(std::strlen(text)) : 0);
}

char* WebOut_Room(WEB_OUT* out, int n, int* result) {
    int rc = 1;
    char* room = nullptr;
    if (out && n > 0 && n <= WEB_OUT_PIECE_MAX) {
        rc = out->result;
        if (!rc && out->used + n > WEB_OUT_BUF_SIZE) rc = Drain(out);
        if (!rc) room = Reserve(out, n);
    }
    if (result) *result = rc;
    return room;
}

void WebOut_Commit(WEB_OUT* out, int k) {
    if (!out || out->result || k <= 0 || out->used + k > out->size) return;
    out->used += k;
    out->bytes += k;
}

int WebOut_Printf(WEB_OUT* out, const char* format, ...) {
    if (!out) return 1;
    if (out->result) return out->result;
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    // Into the free part of the buffer; a fragment that does not fit there
    // is formatted again into a grown buffer, or once the buffer is handed
    // over when even the full buffer could not take it.
    const int room = out->size - out->used;
    int n = std::vsnprintf(room ? out->buf.get() + out->used : nullptr, size_t(room), format, args);
    va_end(args);
    if (n >= room && n < WEB_OUT_PIECE_MAX &&
        (out->used + n + 1 <= WEB_OUT_BUF_SIZE || !Drain(out)))
        n = std::vsnprintf(Reserve(out, n + 1), size_t(n) + 1, format, again);
    va_end(again);
    if (out->result) return out->result;
    if (n < 0 || n >= WEB_OUT_PIECE_MAX) return 3;
    out->used += n;
    out->bytes += n;
    return 0;
}

int WebOut_Close(WEB_OUT** holder) {
    if (!holder || !*holder) return 0;
    WEB_OUT* out = *holder;
    *holder = nullptr;
    int rc = Drain(out);
    if (!out->file.Close() && !rc) rc = WriteResult();
    if (!rc && !(out->batch ? out->batch->Replace(out->temp, out->path)
                            : pbase::RenameFile(out->temp, out->path, true)))
        rc = 1;
    if (rc) pbase::DeleteFile(out->temp);
    delete out;
    return rc;
}

void WebOut_Discard(WEB_OUT** holder) {
    if (!holder || !*holder) return;
    WEB_OUT* out = *holder;
    *holder = nullptr;
    out->file.Close();
    pbase::DeleteFile(out->temp);
    delete out;
}

void WebOut_SetBatch(pbase::SyncBatch* batch) {
    g_batch = batch;
}

pbase::SyncBatch* WebOut_Batch() {
    return g_batch;
}

int WebOut_CopyFile(MORVELL_UTIL* u, const char* from, const char* to) {
    if (!g_batch || !from || !*from || !to || !*to || projutil::Pending(u))
        return u->CopyFileAsNormal(from, to);
    // The copy opens the source before it touches the target: a missing
    // source is told from the failure.
    if (!pbase::CopyFileWritableKept(from, to, g_batch)) return pbase::FileExists(from) ? 1 : 15;
    return 0;
}

void WebOut_Delete(const char* path) {
    if (!path) return;
    if (g_batch)
        g_batch->Remove(path);
    else if (pbase::FileExists(path))
        pbase::DeleteFile(path);
}

std::string WebOut_Where(const std::string& path) {
    return g_batch ? g_batch->Where(path) : path;
}

int WebOut_Result(const WEB_OUT* out) {
    return out ? out->result : 1;
}

int64_t WebOut_Bytes(const WEB_OUT* out) {
    return out ? out->bytes : 0;
}

const char* WebOut_Path(const WEB_OUT* out) {
    return out ? out->path.c_str() : "";
}

// ---- output cursor ----

int Web_OutAppendN(WEB_OUTCUR* cur, const char* data, int n) {
    if (!cur || !data || n <= 0) return 0;
    if (!cur->pos) {
        cur->count += n;
        return 0;
    }
    if (cur->full || cur->room - n <= 0) {
        cur->full = 1;
        return 1;
    }
    std::memcpy(cur->pos, data, size_t(n));
    cur->pos += n;
    cur->room -= n;
    cur->count += n;
    return 0;
}

int Web_OutAppend(WEB_OUTCUR* cur, const char* text) {
    return Web_OutAppendN(cur, text, text ? int(std::strlen(text)) : 0);
}

void Web_OutEnd(WEB_OUTCUR* cur) {
    if (cur && cur->pos && cur->room > 0) *cur->pos = 0;
}
