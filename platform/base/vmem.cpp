#include "platform/base/vmem.h"

#include <sys/mman.h>
#include <unistd.h>

#ifdef ZQ_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace pbase {

void* VmAlloc(size_t n) {
    if (n == 0) return nullptr;
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef ZQ_ASAN
    // The leak checker looks for pointers in these pages too: the objects
    // that blocks of the sized heap point at are not leaked.
    __lsan_register_root_region(p, n);
#endif
    return p;
}

bool VmFree(void* p, size_t n) {
    if (!p) return true;
#ifdef ZQ_ASAN
    __lsan_unregister_root_region(p, n);
#endif
    return ::munmap(p, n) == 0;
}

size_t VmPageSize() {
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace pbase
