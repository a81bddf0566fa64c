// Pages from the system's virtual memory, for the sized heap's chunks and
// large blocks.
#pragma once

#include <cstddef>

namespace pbase {

// Committed, zeroed, read-write memory of at least n bytes; null on failure.
void* VmAlloc(size_t n);
bool VmFree(void* p, size_t n);
size_t VmPageSize();

} // namespace pbase
