#include "platform/base/vmem.h"

#include <sys/mman.h>
#include <unistd.h>

namespace pbase {

void* VmAlloc(size_t n) {
    if (n == 0) return nullptr;
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool VmFree(void* p, size_t n) {
    if (!p) return true;
    return ::munmap(p, n) == 0;
}

size_t VmPageSize() {
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace pbase
